// The time attack played as a player plays it: each of the fifteen stages chosen from the title's
// arena list on Normal, its cue said in the message window as its fight opens, fought by the
// player's bot (which sees the screen twelve ticks late) on the hero its arena sets up, and won within
// the stage's time without the test touching the hero's HP; the nine mid-boss stages each a different
// mid-boss; the boss rush going on from stage to stage, each arena setting up its own hero; and Retry
// after a defeat restarting the stage.
#include "game/g_game_flags.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "lib/demo_enemies.h"
#include "lib/demo_road.h"
#include "lib/demo_time_attack.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndzzz.h"
#include "platform/dinput.h"

#include "demo_road_bot.h"
#include "frame_patch.h"
#include "player_bot.h"
#include "player_keys.h"
#include "player_view.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int k_frames_per_second = 60;
constexpr int k_normal = 0;
constexpr int k_boss_rush_row = 0;
// How long after the arena is entered its cue stands in the message window at the latest.
constexpr int k_cue_frames = 300;

// A stage's run: the time to win it, and the rules the player's bot plays it by.
struct StageRun {
    int row;
    int seconds;
    PlayerBotRules rules{};
    // The foe's gauge, as the screen shows it, falls blow by blow and never fills again, and each
    // blow that lowers it flashes what it struck: a foe that takes many blows shows the player
    // where they bite and how far the fight has come.
    bool gauge_falls = false;
};

// Each row's time is about half as long again as the old bot's win took.
const StageRun k_runs[] = {
    {.row = 1, .seconds = 15},
    {.row = 2, .seconds = 25},
    {.row = 3, .seconds = 20, .gauge_falls = true},
    {.row = 4, .seconds = 15},
    {.row = 5, .seconds = 40},
    {.row = 6, .seconds = 40},
    // The burrower's plates fall one a blow to this hero, but mostly as the coil rears to strike and
    // piles them up behind its head near him, lifted over a swing from the floor: the bot leaps at
    // them. The coil dives twice or so within the stage's time, which the win nearly uses up; a few
    // of the start-up streams outlast it.
    {.row = 7, .seconds = 50},
    {.row = 8, .seconds = 20},
    // The trio last the road's hero of 16 long enough to land their blows, which keeps this hero,
    // whose level and blade barely shorten it, a turn of their pattern longer: 14 to 20 seconds.
    {.row = 9, .seconds = 25},
    // The sentinel's shots graze this hero (a point or two of its 776 HP a hit), and every blow of
    // the hero's takes a point of its 111 once it is the last foe: the bot stands its ground and
    // keeps swinging rather than stepping aside from each graze.
    {.row = 10, .seconds = 105, .rules = {.evade_ticks = 0}},
    {.row = 11, .seconds = 55},
    // The lane champion lasts some five of this hero's blows, struck as it lands: some 16 seconds.
    {.row = 12, .seconds = 26},
    {.row = 13, .seconds = 20},
    {.row = 14, .seconds = 60, .gauge_falls = true},
    {.row = 15, .seconds = 40},
};

// The player's bot plays, a frame at a time, until `step` (which runs the frame) says the run is
// over, or `frames` have run; the frames until then, or -1.
template <typename Step> int bot_plays(const PlayerBotRules& rules, int frames, Step step)
{
    PlayerBot bot(rules);
    for (int frame = 0; frame < frames; ++frame) {
        bot.play();
        if (step()) return frame;
    }
    return -1;
}

// The falls and rises of the foe's gauge, screen by screen, and the falls the screen showed on a
// figure as the flash of the blow that struck it.
struct GaugeWatch {
    std::optional<std::int32_t> last;
    int falls = 0, flashed_falls = 0, rises = 0;

    void see(const SeenFrame& frame)
    {
        const SeenGauge& gauge = frame.foe;
        if (!gauge.value) return;
        const bool flashed =
            std::ranges::any_of(frame.figures, [](const SeenFigure& figure) { return figure.glow != 0; });
        if (last && *gauge.value < *last) {
            ++falls;
            if (flashed) ++flashed_falls;
        }
        if (last && *gauge.value > *last) ++rises;
        last = gauge.value;
    }
};
// A fight that shows its progress lowers its gauge at least this often.
constexpr int k_falls_seen = 3;

const DemoTimeAttackStage& stage_of_row(int row)
{
    return demo_time_attack_stages()[static_cast<std::size_t>(row - 1)];
}

GoWndZzz* arena_window()
{
    if (g_pool_wndzzz.count == 0) return nullptr;
    auto* window = static_cast<GoWndZzz*>(g_pool_wndzzz.active[0]);
    return window->flags & GO_FLAG_DEAD ? nullptr : window;
}

class DemoRoadStages : public SceneRoadPass {
public:
    explicit DemoRoadStages(const StageRun* run = nullptr) : m_run(run) { pick_stream(); }

    void TestBody() override { play_stage(*m_run); }

protected:
    void SetUp() override
    {
        SceneRoadPass::SetUp();
        if (!HasFatalFailure()) play_unrasterised();
        m_saved_clears = g_game_clear_flag;
        g_game_clear_flag = 1; // the title offers the time attack after a story clear
    }
    void TearDown() override
    {
        g_game_clear_flag = m_saved_clears;
        SceneRoadPass::TearDown();
    }

    // Half a second of play, in which an arena's start sets its hero up.
    void run_half_a_second()
    {
        for (int frame = 0; frame < k_frames_per_second / 2; ++frame)
            run_frame(k_tick);
    }

    // From the title, the time attack on Normal, the row chosen with the arrow keys and Z, and the
    // stage's arena entered.
    void start_from_title(int row, int scene)
    {
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
        ASSERT_NO_FATAL_FAILURE(choose_title_row("Time Attack"));
        ASSERT_NO_FATAL_FAILURE(choose_title_row("Normal"));
        settle();
        ASSERT_NE(arena_window(), nullptr);
        for (int step = 0; step < 20 && arena_window()->cursor != row; ++step)
            key(arena_window()->cursor < row ? DIK_DOWN : DIK_UP);
        ASSERT_EQ(arena_window()->cursor, row);
        key(k_key_z);
        ASSERT_TRUE(run_until_scene(scene, 600)) << "the arena is entered";
        run_half_a_second();
    }

    // The arena set the stage's hero up: its level, its weapon worn at its level, its HP full.
    static void expect_stage_hero(const DemoTimeAttackStage& stage)
    {
        SCOPED_TRACE(stage.boss);
        const PlayState& ps = g_play_state;
        ASSERT_NE(g_player, nullptr);
        EXPECT_EQ(ps.status.level, stage.hero.level);
        EXPECT_EQ(play_flag(GF_WEAPON), stage.hero.weapon);
        EXPECT_EQ(play_flag(GF_ITEM_COUNT + stage.hero.weapon), 1) << "the weapon is held";
        EXPECT_EQ(play_flag(GF_SHIELD), stage.hero.shield);
        EXPECT_EQ(play_flag(GF_ARMOUR), stage.hero.armour);
        EXPECT_EQ(g_player->status.hp, ps.status.max_hp);
        EXPECT_GT(ps.status.max_hp, 60.0f) << "more than a new hero's";
    }

    static const TimeAttackEntry& record_of(int row) { return g_ta_records.entries[ta_index(k_normal, row)]; }

    // The bot plays until the stage's time is recorded, the hero falls or the time is up; the
    // frames it took, or -1. The frames and the hero's lowest HP are printed; where the run asks,
    // the foe's gauge is watched as the screen shows it.
    int bot_wins(const StageRun& run)
    {
        PlayerBotRules rules = run.rules;
        rules.cue = stage_of_row(run.row).cue;
        const int limit = run.seconds * k_frames_per_second;
        float lowest_hp = g_play_state.status.hp;
        PlayerView view;
        GaugeWatch gauge;
        const int frames = bot_plays(rules, limit, [&] {
            run_frame(k_tick);
            lowest_hp = std::min(lowest_hp, g_play_state.status.hp);
            if (run.gauge_falls) {
                view.look();
                gauge.see(view.seen());
            }
            return record_of(run.row).new_record == 1 || g_game_over;
        });
        if (run.gauge_falls) {
            const char* boss = stage_of_row(run.row).boss;
            EXPECT_GE(gauge.falls, k_falls_seen)
                << boss << "'s gauge fell too seldom to show the fight's progress";
            EXPECT_EQ(gauge.rises, 0) << boss << "'s gauge filled again";
            EXPECT_EQ(gauge.flashed_falls, gauge.falls)
                << boss << ": a blow that lowered the gauge flashed nothing";
        }
        std::printf("[stage] %s: %d of %d frames, lowest HP %.0f of %.0f\n", stage_of_row(run.row).boss,
                    frames, limit, lowest_hp, g_play_state.status.max_hp);
        return g_game_over ? -1 : frames;
    }

    void play_stage(const StageRun& run)
    {
        const DemoTimeAttackStage& stage = stage_of_row(run.row);
        ASSERT_NO_FATAL_FAILURE(start_from_title(run.row, stage.id));
        ASSERT_NO_FATAL_FAILURE(expect_stage_hero(stage));
        EXPECT_TRUE(message_window_shows(stage.cue, k_cue_frames)) << stage.boss << " says its cue";
        const int frames = bot_wins(run);
        EXPECT_GE(frames, 0) << stage.boss << ": " << (g_game_over ? "the hero fell" : "the time ran out")
                             << ", the foe fought: " << stage.foe;
        EXPECT_GT(record_of(run.row).best_ms, 0u);
    }

    const StageRun* m_run;
    std::uint8_t m_saved_clears = 0;
};

// In the boss rush the bot's win of the first stage records its time and the rush goes on to the
// second stage, whose arena sets up its own hero over the one the rush reset between the stages.
TEST_F(DemoRoadStages, TheBossRushGoesOnToTheNextStageWithItsHero)
{
    const StageRun& first = k_runs[0];
    ASSERT_NO_FATAL_FAILURE(start_from_title(k_boss_rush_row, stage_of_row(first.row).id));
    EXPECT_EQ(play_flag(GF_TA_STAGE), first.row);
    ASSERT_NO_FATAL_FAILURE(expect_stage_hero(stage_of_row(first.row)));
    EXPECT_GE(bot_wins(first), 0) << "the first stage is won";
    const DemoTimeAttackStage& next = stage_of_row(first.row + 1);
    ASSERT_TRUE(run_until_scene(next.id, 600)) << "the rush goes on";
    run_half_a_second();
    EXPECT_EQ(play_flag(GF_TA_STAGE), next.row);
    ASSERT_NO_FATAL_FAILURE(expect_stage_hero(next));
    EXPECT_GT(g_timeattack_total_ticks, g_timeattack_stage_ticks) << "the rush's clock runs on";
}

// A fallen hero's Retry restarts the stage: the arena entered again, not the title, with the stage's
// hero whole and its fight and clock begun again.
TEST_F(DemoRoadStages, RetryAfterATimeAttackDefeatRestartsTheStage)
{
    const DemoTimeAttackStage& stage = stage_of_row(1);
    ASSERT_NO_FATAL_FAILURE(start_from_title(stage.row, stage.id));
    for (int frame = 0; frame < 120; ++frame)
        run_frame(k_tick);
    ASSERT_EQ(play_flag(GF_BATTLE), 1);
    ASSERT_GT(g_timeattack_stage_ticks, 60);
    ASSERT_NO_FATAL_FAILURE(fall_and_retry());
    EXPECT_EQ(g_play_state.scene_id, stage.id) << "the stage's arena, not the title";
    EXPECT_EQ(play_flag(GF_RETRY_COUNT), 1);
    run_half_a_second();
    ASSERT_NO_FATAL_FAILURE(expect_stage_hero(stage));
    EXPECT_EQ(play_flag(GF_TIME_ATTACK), 1);
    EXPECT_EQ(play_flag(GF_BATTLE), 1) << "the fight is on again";
    EXPECT_FALSE(demo_road_live_foes().empty());
    EXPECT_LE(g_timeattack_stage_ticks, 30) << "the stage's clock starts again";
}

// The view hands a player's bot the screen twelve ticks late: a bot that leaps on the first screen
// that shows the hero's swing cannot leap sooner than twelve ticks after the swing began.
TEST_F(DemoRoadStages, ABotSeesTheSwingTwelveTicksAfterItBegins)
{
    const DemoTimeAttackStage& stage = stage_of_row(1);
    ASSERT_NO_FATAL_FAILURE(start_from_title(stage.row, stage.id));
    PlayerView view;
    PlayerKeys keys;
    for (int tick = 0; tick <= PLAYER_VIEW_DELAY; ++tick) {
        view.look();
        keys.press({});
        run_frame(k_tick);
    }
    ASSERT_TRUE(view.seen().hero.has_value());
    const std::int32_t before = g_player->script.current_action;
    ASSERT_EQ(view.seen().hero->animation, before);
    int began = -1, leapt = -1;
    for (int tick = 0; tick < 4 * PLAYER_VIEW_DELAY && leapt < 0; ++tick) {
        view.look();
        if (began < 0 && g_player->script.current_action != before) began = tick;
        const std::optional<SeenFigure>& hero = view.seen().hero;
        const bool swing_seen = hero && hero->animation != before;
        keys.press(tick == 0    ? std::vector<PlayerKey>{PlayerKey::swing}
                   : swing_seen ? std::vector<PlayerKey>{PlayerKey::leap}
                                : std::vector<PlayerKey>{});
        if (keys.down(PlayerKey::leap)) leapt = tick;
        run_frame(k_tick);
    }
    ASSERT_GE(began, 0) << "the swing began";
    ASSERT_GE(leapt, 0) << "the bot saw it";
    EXPECT_GE(leapt - began, PLAYER_VIEW_DELAY);
}

// Whether the point stands over the triangle, heights left out.
bool over(const SeenSurface& surface, const SeenPoint& at)
{
    const auto side = [&at](const SeenPoint& a, const SeenPoint& b) {
        return (b.x - a.x) * (at.z - a.z) - (b.z - a.z) * (at.x - a.x);
    };
    const auto& [a, b, c] = surface.corners;
    const float ab = side(a, b), bc = side(b, c), ca = side(c, a);
    return (ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0);
}

// A view that looks at the ground sees the floor the hero stands on and the arena's walls; one
// that does not is handed no ground at all.
TEST_F(DemoRoadStages, AViewThatLooksAtTheGroundSeesTheFloorUnderTheHeroAndTheWalls)
{
    const DemoTimeAttackStage& stage = stage_of_row(1);
    ASSERT_NO_FATAL_FAILURE(start_from_title(stage.row, stage.id));
    PlayerView ground_view(PlayerSight::with_ground), plain_view;
    for (int tick = 0; tick <= PLAYER_VIEW_DELAY; ++tick) {
        run_frame(k_tick);
        ground_view.look();
        plain_view.look();
    }
    const SeenFrame& seen = ground_view.seen();
    ASSERT_TRUE(seen.hero.has_value());
    EXPECT_TRUE(std::ranges::any_of(seen.ground, [&](const SeenSurface& surface) {
        return surface.floor && over(surface, seen.hero->place);
    })) << "the floor under the hero";
    EXPECT_TRUE(std::ranges::any_of(seen.ground, [](const SeenSurface& surface) { return !surface.floor; }))
        << "a wall";
    EXPECT_TRUE(plain_view.seen().ground.empty());
}

// The colour a figure glows in, as a player names it: the brute's stamps light it in the colour of
// its weakness (cyan, red, yellow or white), which pulses down to nothing and back.
enum class SeenGlow { none, cyan, red, yellow, white, other };

SeenGlow glow_of(std::uint32_t rgb)
{
    const std::uint32_t r = rgb >> 16 & 0xFFu, g = rgb >> 8 & 0xFFu, b = rgb & 0xFFu;
    constexpr std::uint32_t k_faint = 16;
    if (std::max({r, g, b}) < k_faint) return SeenGlow::none;
    if (r == g && g == b) return SeenGlow::white;
    if (r == 0 && g > 0 && b > g) return SeenGlow::cyan;
    if (g == 0 && r > b) return SeenGlow::red;
    if (b == 0 && r == g) return SeenGlow::yellow;
    return SeenGlow::other;
}

// The strongest glow of the figures on the screen: the brute's, the only foe of the stage.
SeenGlow foe_glow(const SeenFrame& frame)
{
    SeenGlow seen = SeenGlow::none;
    for (const SeenFigure& figure : frame.figures)
        if (const SeenGlow glow = glow_of(figure.glow); glow != SeenGlow::none) seen = glow;
    return seen;
}

// Pomrel 1's brute, as a player sees it: left alone by a hero who stands at its feet, it stamps
// after every fourth attack and glows in turn cyan, red, yellow and white, its gauge full all the
// while; the hero's blows then bite while it glows white.
TEST_F(DemoRoadStages, PomrelsBruteGlowsItsWeaknessInTurnAndFallsWhileWhite)
{
    const StageRun& run = k_runs[0];
    const DemoTimeAttackStage& stage = stage_of_row(run.row);
    ASSERT_NO_FATAL_FAILURE(start_from_title(run.row, stage.id));
    ASSERT_TRUE(message_window_shows(stage.cue, k_cue_frames));
    put_messages_away();

    PlayerView view;
    PlayerKeys keys;
    std::vector<SeenGlow> glows;
    std::optional<std::int32_t> full;
    constexpr int k_idle_limit = 60 * k_frames_per_second;
    for (int tick = 0; tick < k_idle_limit && (glows.empty() || glows.back() != SeenGlow::white); ++tick) {
        keys.press({});
        run_frame(k_tick);
        view.look();
        const SeenFrame& seen = view.seen();
        if (!full) full = seen.foe.max;
        if (seen.foe.value) {
            ASSERT_EQ(seen.foe.value, full) << "struck by no one at tick " << tick;
        }
        const SeenGlow glow = foe_glow(seen);
        if (glow != SeenGlow::none && (glows.empty() || glows.back() != glow)) glows.push_back(glow);
    }
    ASSERT_FALSE(g_game_over);
    const std::vector<SeenGlow> in_turn = {SeenGlow::cyan, SeenGlow::red, SeenGlow::yellow, SeenGlow::white};
    ASSERT_EQ(glows, in_turn);

    // The first harm a blow of the hero's shows on the screen, and the colour the brute glowed in
    // last before it (the blow's own flash whitens it over its colour).
    PlayerBotRules rules = run.rules;
    rules.cue = stage.cue;
    SeenGlow last_colour = glows.back();
    std::optional<SeenGlow> glow_at_harm;
    const int frames = bot_plays(rules, 10 * k_frames_per_second, [&] {
        run_frame(k_tick);
        view.look();
        const SeenFrame& seen = view.seen();
        const bool harmed = std::ranges::any_of(
            seen.popups, [](const SeenPopup& popup) { return player_blow_number(popup).value_or(0) > 0; });
        if (harmed) glow_at_harm = last_colour;
        if (const SeenGlow glow = foe_glow(seen); glow != SeenGlow::none && glow != SeenGlow::other)
            last_colour = glow;
        return glow_at_harm.has_value();
    });
    ASSERT_GE(frames, 0) << "a blow bit";
    EXPECT_EQ(glow_at_harm, SeenGlow::white);
}

// The nine stages that fight a mid-boss of the halls each fight a different one, the guarded sentinel
// among them: the mid-boss is the one the hall whose fight the stage copies first meets.
TEST(DemoRoadStageTable, EachMidBossStageFightsADifferentMidBoss)
{
    std::set<int> mid_bosses;
    for (const DemoTimeAttackStage& stage : demo_time_attack_stages()) {
        if (stage.hall == 0) continue;
        const DemoRoadStage* hall = demo_road_stage(stage.hall);
        ASSERT_NE(hall, nullptr) << stage.boss;
        ASSERT_FALSE(hall->foes.empty()) << stage.boss << ": its hall meets no mid-boss first";
        mid_bosses.insert(hall->foes.front().kind);
    }
    EXPECT_EQ(mid_bosses.size(), 9u);
    EXPECT_TRUE(mid_bosses.contains(84)) << "the guarded sentinel";
}

std::string test_name(const DemoTimeAttackStage& stage)
{
    std::string name = "TheBotWinsTheTimeAttackStage";
    for (const char* c = stage.boss; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

// One entry per stage, so that each runs, and costs, on its own.
const bool k_registered = [] {
    for (const StageRun& run : k_runs)
        testing::RegisterTest("DemoRoadStages", test_name(stage_of_row(run.row)).c_str(), nullptr, nullptr,
                              __FILE__, __LINE__,
                              [&run]() -> DemoRoadStages* { return new DemoRoadStages(&run); });
    return true;
}();

} // namespace
