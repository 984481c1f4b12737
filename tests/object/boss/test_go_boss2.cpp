#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const D3DXVECTOR3 k_home(0.0f, 6.0f, 0.0f);
constexpr std::int32_t k_footstep = 118;
constexpr std::int32_t k_quake = 193;
constexpr std::int32_t k_stamp_sound = 229;

class GoBoss2Test : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS2);
        for (std::int32_t id : {k_quake, k_stamp_sound, 292, 113})
            add_sound(id);
        for (std::int32_t effect : {91, 94, 95})
            lasting_effect(effect);
        hero_pose({.position = {8.0f, 0.0f, 0.0f}});
    }

    static GoBoss2& make()
    {
        GoBoss* boss = make_boss(k_home);
        if (!boss) throw std::runtime_error("no GoBoss2 was made");
        return static_cast<GoBoss2&>(*boss);
    }
    static void remove(GoBoss& boss)
    {
        go_kill(boss);
        obj_sweep_dead();
    }
    // The boss plays the range from its start in script mode.
    static void play(GoBoss2& boss, std::int32_t range)
    {
        command({BOSS_CMD_SCRIPT_MODE, 1});
        command({BOSS_CMD_ANIM, range, 0});
        boss.body.event_frame = 0;
    }
    static std::int32_t count(const std::vector<std::int32_t>& sounds, std::int32_t id)
    {
        return static_cast<std::int32_t>(std::count(sounds.begin(), sounds.end(), id));
    }
};

// ---- Init --------------------------------------------------------------------------------------------
TEST_F(GoBoss2Test, InitTakesItsRowShapesPartsAndNodes)
{
    g_play_state.game_flags[GF_DIFFICULTY] = 2;
    GoBoss2& boss = make();
    EXPECT_EQ(boss.body.state, 1);
    EXPECT_EQ(boss.body.prev_state, 1);
    EXPECT_EQ(boss.difficulty, 2);
    for (const ModelNode* node : {boss.foot, boss.mouth_back, boss.mouth, boss.eyes[0], boss.eyes[1]})
        EXPECT_NE(node, nullptr);

    const BossShapes& shapes = boss.body.shapes;
    ASSERT_EQ(shapes.count, DEMO_BOSS2_POINTS);
    for (std::uint32_t i = 0; i < shapes.count; ++i)
        EXPECT_FLOAT_EQ(shapes.at(i)->radius, boss.models[0]->points[i].radius * 0.66f) << i;

    struct Case {
        std::uint32_t nodes;
        std::int32_t notify;
        float def;
        std::array<float, 4> resist;
    };
    const Case cases[] = {{31, 0, BOSS_WORLD_DEF + 5.0f, {-0.5f, 0.1f, 0.0f, 0.0f}},
                          {8, 1, 999.0f, {0.0f, 0.0f, 0.0f, 0.0f}}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        GoXx* part = boss.Parts()[i].get();
        ASSERT_NE(part, nullptr);
        const HitChain& chain = part->area<HitChain>();
        EXPECT_EQ(chain.owner_kind, 1);
        EXPECT_EQ(chain.node_count, cases[i].nodes);
        EXPECT_EQ(chain.notify, cases[i].notify);
        EXPECT_EQ(part->status.def, cases[i].def);
        for (std::size_t e = 0; e < 4; ++e)
            EXPECT_EQ(part->status.resist[e], cases[i].resist[e]);
    }
    run(1);
    EXPECT_EQ(matrix_position(boss.Parts()[1].get()->world), D3DXVECTOR3(shapes.at(32)->centre))
        << "part 1 sits on shape 32";
}

// Without Easy the boss is 5 stronger; with it, on Normal only, it weakens from ten retries on,
// by at most 50, and never in a time attack.
TEST_F(GoBoss2Test, TheEasyTableFollowsTheDifficultyAndTheRetries)
{
    struct Case {
        std::uint8_t difficulty;
        std::uint8_t easy;
        std::uint8_t time_attack;
        std::uint8_t retries;
        float change;
    };
    const Case cases[] = {{0, 1, 0, 9, 0.0f},  {0, 1, 0, 10, -5.0f}, {0, 1, 0, 60, -50.0f},
                          {0, 1, 1, 60, 0.0f}, {1, 1, 0, 60, 0.0f},  {0, 0, 0, 0, 5.0f},
                          {2, 0, 0, 60, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.easy) + " " +
                     std::to_string(c.time_attack) + " " + std::to_string(c.retries));
        auto& flags = g_play_state.game_flags;
        flags[GF_DIFFICULTY] = c.difficulty;
        flags[GF_EASY] = c.easy;
        flags[GF_TIME_ATTACK] = c.time_attack;
        flags[GF_RETRY_COUNT] = c.retries;
        GoBoss2& boss = make();
        EXPECT_EQ(boss.status.atk, BOSS_WORLD_ATK + c.change);
        EXPECT_EQ(boss.status.def, BOSS_WORLD_DEF + c.change);
        remove(boss);
    }
}

// ---- Its steps on the frame ----------------------------------------------------------------------------
// The slow count steps once every third whole step; a part's damage counts its tick.
TEST_F(GoBoss2Test, TheSlowCountAndThePartHitsCount)
{
    GoBoss2& boss = make();
    const int wanted[] = {0, 1, 1, 1, 2, 2, 2, 3};
    for (int tick = 0; tick < 8; ++tick) {
        run(1);
        EXPECT_EQ(boss.slow_count, wanted[tick]) << tick;
    }
    boss.Parts()[0].get()->area<HitChain>().damage_taken = 1.0f;
    boss.Parts()[1].get()->area<HitChain>().damage_taken = 1.0f;
    run(1);
    EXPECT_EQ(boss.part_hits, 2);
    run(3);
    EXPECT_EQ(boss.part_hits, 2) << "only ticks with damage count";
}

// ---- Frame events ---------------------------------------------------------------------------------------
// Each range's footsteps sound once on their frames; state 7's first only after a rock was picked up.
TEST_F(GoBoss2Test, FootstepsSoundOnTheirFramesOnce)
{
    struct Case {
        std::int32_t state;
        std::int32_t step_extra;
        int ticks;
        std::int32_t steps;
    };
    const Case cases[] = {{0, 0, 12, 1}, {1, 0, 22, 1}, {2, 0, 32, 2},  {7, 0, 27, 1},
                          {7, 1, 27, 2}, {8, 0, 77, 4}, {11, 0, 62, 6}, {12, 0, 82, 0}};
    GoBoss2& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        play(boss, c.state);
        boss.step_extra = c.step_extra;
        take_sounds();
        run(c.ticks);
        EXPECT_EQ(count(take_sounds(), k_footstep), c.steps);
        EXPECT_EQ(boss.step_extra, 0);
    }
}

// Seven shots on the even frames 32-44, all with the volley's values: along the head in script
// mode, mostly toward the hero in think mode, always at unit length.
TEST_F(GoBoss2Test, TheVolleyFiresSevenShotsAlongTheHeadOrTowardTheHero)
{
    hero_pose({.position = {40.0f, 0.0f, 0.0f}}); // out of the shots' reach
    GoBoss2& boss = make();
    for (std::int32_t mode : {1, 0}) {
        SCOPED_TRACE(mode);
        command({BOSS_CMD_SCRIPT_MODE, mode});
        boss_start_range(boss, boss.body, 2, false);
        boss.attack_step = 0;
        const std::size_t before = shots().size();
        take_sounds();
        run(31);
        const std::vector<EnemyWorldShot> fired = shots();
        ASSERT_EQ(fired.size(), before + 7);
        EXPECT_EQ(count(take_sounds(), 125), 7);
        EXPECT_EQ(boss.attack_step, 14);
        const D3DXVECTOR3 head =
            matrix_position(boss.mouth->pose.world) - matrix_position(boss.mouth_back->pose.world);
        for (std::size_t i = before; i < fired.size(); ++i) {
            const ShotParams& shot = *fired[i].params;
            EXPECT_EQ(shot.effect_id, 91);
            EXPECT_EQ(shot.motion, 2);
            EXPECT_EQ(shot.owner.get(), static_cast<GoBase*>(&boss));
            EXPECT_FLOAT_EQ(D3DXVec3Length(&shot.dir), 1.0f);
            EXPECT_EQ(shot.effect_time, 8.0f);
            EXPECT_EQ(shot.effect_speed, 1.0f);
            EXPECT_EQ(shot.trail_period, 0);
            EXPECT_EQ(shot.turn_rate, 0.0218166f);
            EXPECT_EQ(shot.motion_b, 80.0f);
            EXPECT_EQ(shot.motion_c, 300.0f);
            EXPECT_EQ(shot.motion_d, 1.0f);
        }
        const D3DXVECTOR3 dir = fired.back().params->dir;
        D3DXVECTOR3 along;
        D3DXVec3Normalize(&along, &head);
        if (mode == 1)
            EXPECT_NEAR(D3DXVec3Dot(&dir, &along), 1.0f, 1e-4f);
        else
            EXPECT_LT(D3DXVec3Dot(&dir, &along), 0.99f) << "turned toward the hero";
        run(20);
        EXPECT_EQ(boss.attack_step, 14) << "one pass, seven shots";
        EXPECT_EQ(count(take_sounds(), 125), 0);
    }
}

// The stamp's ring rides the foot at 209, the step closes at 219 with the footstep on the same
// frame, and its hum sounds on each whole tick of frames 240-270.
TEST_F(GoBoss2Test, TheStampStrikesFromTheFootAndHums)
{
    g_play_state.game_flags[GF_BATTLE] = 1;
    GoBoss2& boss = make();
    play(boss, 8);
    boss.attack_step = 0;
    take_sounds();
    run(5);
    EXPECT_EQ(boss.attack_step, 1);
    const std::vector<GoEffect*> rings = effects_of(95);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0]->parent_matrix, &boss.foot->pose.world);
    EXPECT_EQ(rings[0]->follow, EFFECT_FOLLOW_PARENT);
    EXPECT_EQ(count(take_sounds(), k_stamp_sound), 1);
    run(10);
    EXPECT_EQ(boss.attack_step, 2);
    EXPECT_EQ(count(take_sounds(), k_footstep), 2) << "213 and 219";
    run(70);
    EXPECT_EQ(count(take_sounds(), 247), 31);
}

// A change of the slow count lights both eyes, at the glow's size plus one, or 0.5 in state 9.
TEST_F(GoBoss2Test, TheEyesGlowOnEachSlowCountChange)
{
    struct Case {
        std::int32_t state;
        float glow;
        float scale;
    };
    const Case cases[] = {{1, 0.0f, 1.0f}, {1, 2.0f, 3.0f}, {9, 2.0f, 0.5f}};
    GoBoss2& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        play(boss, c.state);
        run(1);
        for (GoEffect* glow : effects_of(94))
            go_kill(*glow);
        obj_sweep_dead();
        boss.glow = c.glow;
        boss.glow_max = 0.0f;
        boss.slow_count = boss.slow_seen + 1;
        g_whole_tick = 1;
        boss_class(GO_CLASS_BOSS2)->hooks.frame_events(boss);
        g_whole_tick = 0;
        const std::vector<GoEffect*> glows = effects_of(94);
        ASSERT_EQ(glows.size(), 2u);
        for (GoEffect* glow : glows)
            EXPECT_EQ(glow->scale.x, c.scale);
        EXPECT_EQ(glows[0]->parent_matrix, &boss.eyes[0]->pose.world);
        EXPECT_EQ(glows[1]->parent_matrix, &boss.eyes[1]->pose.world);
        boss_class(GO_CLASS_BOSS2)->hooks.frame_events(boss);
        EXPECT_EQ(effects_of(94).size(), 2u) << "no change, no glow";
    }
}

// The glow rises to its peak, then falls, and all four values clear once it drops below 0.
TEST_F(GoBoss2Test, TheGlowCurveRisesFallsAndClears)
{
    GoBoss2& boss = make();
    const auto events = boss_class(GO_CLASS_BOSS2)->hooks.frame_events;
    boss.glow_max = 0.2f;
    boss.glow = 0.0f;
    boss.glow_rise = 0.09f;
    boss.glow_fall = 0.07f;
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        events(boss);
        seen.push_back(boss.glow);
    }
    const std::vector<float> wanted = {0.09f, 0.18f, 0.27f, 0.2f, 0.13f, 0.06f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_NEAR(seen[i], wanted[i], 1e-5f) << i;
    EXPECT_EQ(boss.glow_max, 0.0f);
    EXPECT_EQ(boss.glow_rise, 0.0f);
    EXPECT_EQ(boss.glow_fall, 0.0f);
}

// A landing after a quiet tick quakes in battle, then rests 10 ticks.
TEST_F(GoBoss2Test, ALandingQuakesOnceItsRestIsOver)
{
    struct Case {
        const char* name;
        std::uint8_t battle;
        std::int32_t cooldown;
        std::int32_t latch;
        std::int32_t quakes;
    };
    const Case cases[] = {{"a fresh landing", 1, 0, 0, 1},
                          {"no battle", 0, 0, 0, 0},
                          {"resting", 1, 3, 0, 0},
                          {"landed the tick before", 1, 0, 1, 0}};
    GoBoss2& boss = make();
    const auto events = boss_class(GO_CLASS_BOSS2)->hooks.frame_events;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_play_state.game_flags[GF_BATTLE] = c.battle;
        boss.quake_cooldown = c.cooldown;
        boss.quake_latch = c.latch;
        boss.landing = 1;
        take_sounds();
        events(boss);
        EXPECT_EQ(count(take_sounds(), k_quake), c.quakes);
        EXPECT_EQ(boss.quake_cooldown, 10);
        events(boss);
        EXPECT_EQ(boss.quake_cooldown, 9) << "counted down without a landing";
    }
}

// ---- Death --------------------------------------------------------------------------------------------
// Fallen, it counts the frames it plays: 292 at 6, 113 at 9, and at 60 the story's flag and topic,
// the other foes stopped and the screen's effects cleared; no footstep sounds on the way.
TEST_F(GoBoss2Test, ItsDeathCountsFramesToItsSoundsAndItsEnd)
{
    GoBoss2& boss = make();
    play(boss, 12);
    run(1);
    g_play_state.afterimage_alpha = 0.5f;
    g_play_state.zoom_blur_rate = 0.25f;
    boss.status.hp = 0.0f;
    take_sounds();
    std::vector<std::int32_t> heard;
    for (int tick = 0; tick < 59; ++tick) {
        run(1);
        for (std::int32_t id : take_sounds())
            heard.push_back(id);
    }
    EXPECT_EQ(boss.death_frames, 59);
    EXPECT_EQ(count(heard, 292), 1);
    EXPECT_EQ(count(heard, 113), 1);
    EXPECT_EQ(count(heard, k_footstep), 0);
    EXPECT_EQ(g_play_state.game_flags[197], 0);
    run(1);
    EXPECT_EQ(g_play_state.game_flags[197], 1);
    EXPECT_EQ(g_play_state.topics[8].known, 1);
    EXPECT_EQ(g_play_state.afterimage_alpha, 0.0f);
    EXPECT_EQ(g_play_state.zoom_blur_rate, 0.0f);
    EXPECT_GT(std::count_if(std::begin(boss.exploded), std::end(boss.exploded),
                            [](std::uint8_t n) { return n > 0; }),
              0);
    EXPECT_LE(*std::max_element(std::begin(boss.exploded), std::end(boss.exploded)), 3);
}

TEST_F(GoBoss2Test, ATimeAttackDeathOnlyEndsTheBattle)
{
    g_play_state.game_flags[GF_TIME_ATTACK] = 1;
    g_play_state.game_flags[GF_BATTLE] = 1;
    GoBoss2& boss = make();
    play(boss, 12);
    run(1);
    boss.status.hp = 0.0f;
    run(70);
    EXPECT_EQ(g_play_state.game_flags[GF_BATTLE], 0);
    EXPECT_EQ(g_play_state.game_flags[197], 0);
}

} // namespace
