#include "core/maths.h"
#include "doubles/boss5_bench.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "lowlv/audio/audio_fixture.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss5_local.h"

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The pick the think made: pattern, state, queue and waits.
struct Pick {
    std::int32_t pattern, state, next_pattern, next_state;
    std::uint32_t waits;
    bool operator==(const Pick&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pick& p)
{
    return out << p.pattern << "/" << p.state << " next " << p.next_pattern << "/" << p.next_state
               << " waits " << p.waits;
}
Pick pick_of(const GoBoss5& boss)
{
    return {boss.pattern, boss.body.state, boss.next_pattern, boss.next_state, boss.wait_loops};
}

constexpr std::int32_t N = BOSS5_NONE;

class GoBoss5ThinkTest : public GoBoss5Test {
protected:
    // The current range ended, so that the next think chooses.
    static void end_range(GoBoss5& boss) { boss.body.instance.state |= MODEL_STATE_ENDED; }
    static void think(GoBoss5& boss) { hook(hooks().think, boss); }
};

std::vector<std::int32_t> faded_sounds(std::int32_t time_ms)
{
    std::vector<std::int32_t> ids;
    for (const AudioCommand& command : posted_commands())
        if (command.type == AUDIO_CMD_GROUP_FADE_OUT && command.param1 == time_ms)
            ids.push_back(static_cast<std::int32_t>(command.target));
    return ids;
}

} // namespace

// Below 1 HP the defeat starts once, mid-range: range 14 queueing 21, HP held at 1, the fade back
// from white, the lasting sounds fading over a second.
TEST_F(GoBoss5ThinkTest, TheDefeatStartsOnceMidRange)
{
    GoBoss5& boss = make();
    boss.rage = 300;
    boss.stage = 2;
    boss.anim_frozen = 1;
    boss.status.hp = 0.0f;
    think(boss);
    EXPECT_EQ(pick_of(boss), (Pick{6, 14, 6, 21, 0}));
    EXPECT_EQ(boss.body.prev_state, 14);
    EXPECT_EQ(boss.status.hp, 1.0f);
    EXPECT_EQ(boss.defeat_begun, 1);
    EXPECT_EQ(boss.rage, 0u);
    EXPECT_EQ(boss.stage, 0u);
    EXPECT_EQ(boss.anim_frozen, 0);
    EXPECT_EQ(boss.control.alpha_rate, 0.05f);
    EXPECT_EQ(boss.control.alpha_target, 1.0f);
    EXPECT_EQ(g_fade.target, 0.0f);
    EXPECT_EQ(g_fade.rate, 0.01f);
    EXPECT_EQ(g_fade.color, FADE_WHITE);
    EXPECT_EQ(faded_sounds(1000), (std::vector<std::int32_t>{196, 195, 187}));
    const std::uint32_t attack = boss.attack_id;
    think(boss);
    EXPECT_EQ(boss.attack_id, attack) << "not started again";
    EXPECT_EQ(faded_sounds(1000).size(), 3u);
}

// A defeat during the hold first sets the hero down, free, and the boss back on its floor.
TEST_F(GoBoss5ThinkTest, ADefeatDuringTheHoldReleasesTheHeroFirst)
{
    GoBoss5& boss = make({0.0f, 1000.0f, 0.0f});
    boss.pattern = 19;
    player_set_held(*g_player, true);
    boss.status.hp = 0.0f;
    think(boss);
    EXPECT_FALSE(g_player->cast_flags & ACTOR_CAST_NO_COLLISION);
    EXPECT_EQ(hero_at().x, 5.0f);
    EXPECT_EQ(hero_at().z, 0.0f);
    EXPECT_EQ(boss5_position(boss), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(boss.body.state, 14);
    EXPECT_EQ(effects_of(82).size(), 1u);
}

// At a range's end the queue wins; a queued state without a pattern keeps the pattern and its
// clock; otherwise the waits replay the state.
TEST_F(GoBoss5ThinkTest, TheQueueThenTheWaitsDecideAtARangesEnd)
{
    const struct {
        const char* name;
        std::int32_t next_pattern, next_state;
        std::uint32_t waits;
        Pick after;
        std::uint32_t stage_after;
    } cases[] = {{"queued pair", 12, 13, 0, {12, 13, N, N, 0}, 0},
                 {"queued state", N, 0, 0, {3, 0, N, N, 0}, 2},
                 {"waits", N, N, 2, {3, 10, N, N, 1}, 2}};
    GoBoss5& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boss.pattern = 3;
        boss5_start(boss, 10, false);
        boss.stage = 2;
        boss.state_tick = 50;
        boss.next_pattern = c.next_pattern;
        boss.next_state = c.next_state;
        boss.wait_loops = c.waits;
        end_range(boss);
        const std::uint32_t attack = boss.attack_id;
        think(boss);
        EXPECT_EQ(pick_of(boss), c.after);
        EXPECT_EQ(boss.stage, c.stage_after);
        EXPECT_EQ(boss.state_tick, c.stage_after == 0 ? 0u : 50u);
        EXPECT_NE(boss.attack_id, attack);
        EXPECT_EQ(boss.body.prev_state, c.after.state);
        EXPECT_FALSE(boss_range_ended(boss.body));
    }
}

// Phases 0 and 1: far (beyond 13) by r mod 3; near the rage shots on an even r, else the spread;
// the small arena by the gap since the last counted hit.
TEST_F(GoBoss5ThinkTest, TheFirstPhaseChoosesByDistanceRageAndTheGap)
{
    const struct {
        const char* name;
        float d;
        std::uint32_t rage;
        std::int32_t pattern;
        std::uint8_t small;
        std::uint32_t gap;
        std::vector<EnemyWorldDraw> draws;
        Pick pick;
    } cases[] = {
        {"far, 0", 13.5f, 0, 3, 0, 0, {{3, 0, 1}}, {0, 11, N, 0, 1}},
        {"far, 1", 13.5f, 0, 3, 0, 0, {{3, 1, 2}}, {1, 0, N, N, 0}},
        {"far, 2", 13.5f, 0, 3, 0, 0, {{3, 2, 3}}, {2, 10, N, N, 0}},
        {"13 is near: rage", 13.0f, 10, 3, 0, 0, {{2, 0, 1}}, {5, 0, N, N, 1}},
        {"rage, odd", 13.0f, 10, 3, 0, 0, {{2, 1, 2}}, {3, 10, N, N, 0}},
        {"rage after rage", 5.0f, 10, 5, 0, 0, {{2, 0, 1}}, {3, 10, N, N, 0}},
        {"no rage", 5.0f, 0, 3, 0, 0, {{2, 0, 1}}, {3, 10, N, N, 0}},
        {"small, gap 399", 5.0f, 0, 3, 1, 399, {{2, 0, 1}}, {6, 0, N, N, 0}},
        {"small, gap 400 even", 5.0f, 0, 3, 1, 400, {{2, 0, 1}, {2, 0, 1}}, {5, 0, N, N, 1}},
        {"small, gap 1400 odd", 5.0f, 0, 3, 1, 1400, {{2, 0, 1}, {2, 1, 2}}, {1, 0, N, N, 0}},
        {"small, gap 1401", 5.0f, 0, 3, 1, 1401, {{2, 0, 1}}, {3, 10, N, N, 0}},
    };
    GoBoss5& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boss.phase = BOSS5_PHASE_FIRST;
        boss.rage = c.rage;
        boss.pattern = c.pattern;
        boss.small_arena = c.small;
        boss.hit_gap = c.gap;
        boss.stage = 4;
        boss.next_state = boss.next_pattern = N;
        boss.wait_loops = 0;
        hero_to({0.0f, 0.0f, -c.d});
        end_range(boss);
        arrange_draws(c.draws);
        think(boss);
        EXPECT_EQ(pick_of(boss), c.pick);
        EXPECT_EQ(boss.stage, 0u);
    }
}

// Phase 2: far (beyond 20) by r2(13); near, beyond 25 from the origin, the charge or the glide;
// within it the rage shots on a fresh draw, else by r2(14). r2(n) is r mod 2 right after pattern n.
TEST_F(GoBoss5ThinkTest, TheSecondPhaseChoosesByDistanceThePlaceAndTheLastPattern)
{
    const struct {
        const char* name;
        float d, x;
        std::uint32_t rage;
        std::int32_t pattern;
        std::vector<EnemyWorldDraw> draws;
        Pick pick;
    } cases[] = {
        {"far 0 after the lightning", 20.5f, 0.0f, 0, 0, {{3, 0, 1}}, {14, 0, 12, 13, 0}},
        {"far 0", 20.5f, 0.0f, 0, 3, {{3, 0, 1}}, {0, 11, N, 0, 2}},
        {"far 1", 20.5f, 0.0f, 0, 3, {{3, 1, 2}}, {11, 12, N, N, 0}},
        {"far 2", 20.5f, 0.0f, 0, 3, {{3, 2, 3}}, {14, 0, 12, 13, 0}},
        {"far after the glide, even", 20.5f, 0.0f, 0, 13, {{6, 0, 1}}, {0, 11, N, 0, 2}},
        {"far after the glide, odd", 20.5f, 0.0f, 0, 13, {{6, 5, 6}}, {11, 12, N, N, 0}},
        {"20 is near, off the middle", 20.0f, 25.5f, 0, 3, {{3, 0, 1}}, {13, 0, N, N, 0}},
        {"off the middle after the glide", 10.0f, 25.5f, 0, 13, {{3, 0, 1}}, {11, 12, N, N, 0}},
        {"25 is within: leap", 10.0f, 25.0f, 0, 3, {{3, 0, 1}}, {12, 13, N, N, 0}},
        {"approach and fan", 10.0f, 0.0f, 0, 3, {{3, 1, 2}}, {16, 10, 6, 0, 0}},
        {"glide", 10.0f, 0.0f, 0, 3, {{3, 2, 3}}, {13, 0, N, N, 0}},
        {"rage", 10.0f, 0.0f, 10, 3, {{3, 1, 2}, {3, 0, 1}}, {5, 0, N, N, 1}},
        {"rage missed", 10.0f, 0.0f, 10, 3, {{3, 1, 2}, {3, 1, 3}}, {16, 10, 6, 0, 0}},
        {"after the dash, odd", 10.0f, 0.0f, 0, 14, {{6, 1, 2}}, {16, 10, 6, 0, 0}},
        {"after the dash, even", 10.0f, 0.0f, 0, 14, {{6, 2, 3}}, {12, 13, N, N, 0}},
    };
    GoBoss5& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boss.phase = BOSS5_PHASE_SECOND;
        boss.rage = c.rage;
        boss.pattern = c.pattern;
        boss.next_state = boss.next_pattern = N;
        boss.wait_loops = 0;
        boss5_place(boss, {c.x, 0.0f, 0.0f});
        hero_to({c.x, 0.0f, -c.d});
        end_range(boss);
        arrange_draws(c.draws);
        think(boss);
        EXPECT_EQ(pick_of(boss), c.pick);
    }
}

// Without a hero nothing is chosen: the range plays again; the queue still runs.
TEST_F(GoBoss5ThinkTest, WithoutAHeroTheRangePlaysAgain)
{
    GoBoss5& boss = make();
    GoActor* hero = g_player;
    g_player = nullptr;
    boss.pattern = 3;
    boss5_start(boss, 10, false);
    end_range(boss);
    think(boss);
    EXPECT_EQ(pick_of(boss), (Pick{3, 10, N, N, 0}));
    boss.next_state = 0;
    end_range(boss);
    think(boss);
    EXPECT_EQ(boss.body.state, 0);
    g_player = hero;
}

// The frame shows the HP on the gauge whenever they changed.
TEST_F(GoBoss5ThinkTest, TheGaugeFollowsTheHitPoints)
{
    GoBoss5& boss = make();
    boss.status.hp = 1234.0f;
    run(1);
    EXPECT_EQ(gauge().owner, boss.object_id);
    EXPECT_EQ(gauge().target, 1234.0f);
}
