/*
 * Tests the boss-8 object in the boss bench world. SetUp enters its arena, make() builds it at
 * k_home, and then commands and whole ticks drive it. The tests check its start-up (two models,
 * full HP, one chained hit shape per point), its Easy cuts, how its range replays in think mode
 * but holds in script mode, a pose frozen while faint, an enemy gauge that follows HP only in
 * think mode, its request for the pre-pass, and its bursts below one HP.
 */
#include "doubles/boss_world.h"
#include "game/g_hud.h"
#include "object/boss/go_boss8_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The init test expects the world matrix to sit at this point.
const D3DXVECTOR3 k_home(0.0f, 0.0f, 4.0f);
// The range length as whole ticks, so run(k_range_ticks + 2) steps just past one full play of the
// range.
constexpr std::int32_t k_range_ticks = static_cast<std::int32_t>(DEMO_BOSS8_RANGE_LENGTH);

class GoBoss8Test : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        // Entering the arena after a fatal failure in the base setup would act on a broken world.
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS8);
    }

    static GoBoss8& make() { return boss_as<GoBoss8>(made_boss(k_home)); }
    // The animation time of the body; an unchanged value means the pose did not advance.
    static float time_of(const GoBoss& boss) { return boss.body.instance.time; }
};

TEST_F(GoBoss8Test, InitLoadsBothModelsTheStatusAndAShapePerPoint)
{
    GoBoss8& boss = make();
    EXPECT_NE(boss.models[0], nullptr);
    EXPECT_NE(boss.models[1], nullptr);
    // Only two model slots are filled.
    EXPECT_EQ(boss.models[2], nullptr);
    EXPECT_EQ(boss.status.max_hp, BOSS_WORLD_HP);
    EXPECT_EQ(boss.status.hp, BOSS_WORLD_HP);
    EXPECT_EQ(boss.alpha, 1.0f);
    EXPECT_EQ(boss.body.state, 0);
    // hit_once points into the boss's own entries, ten of them.
    EXPECT_EQ(boss.hit_once, boss.hit_once_entries);
    EXPECT_EQ(boss.hit_once_count, 10u);
    EXPECT_EQ(matrix_position(boss.world), k_home);
    EXPECT_TRUE(boss.Parts()[0].get() == nullptr) << "GoBoss8 has no parts";

    const BossShapes& shapes = boss.body.shapes;
    ASSERT_EQ(shapes.count, DEMO_BOSS8_POINTS);
    EXPECT_EQ(shapes.first, &boss.hit_shape);
    const HitShape* shape = shapes.first;
    for (std::uint32_t i = 0; i < shapes.count; ++i) {
        SCOPED_TRACE(i);
        // Walking next from first must meet the same shapes that at(i) returns.
        ASSERT_EQ(shape, shapes.at(i)) << "the chain links the shapes in order";
        EXPECT_EQ(shape->class_bits, 0x88u);
        EXPECT_EQ(shape->target_mask, 3u);
        EXPECT_EQ(shape->radius, 0.5f);
        shape = shape->next;
    }
    EXPECT_EQ(shape, nullptr);
    // at() past the last shape gives null, as the chain does.
    EXPECT_EQ(shapes.at(shapes.count), nullptr);
}

TEST_F(GoBoss8Test, AModelWithFewerPointsGivesFewerShapes)
{
    enter_arena(GO_CLASS_BOSS8, 0, BossModelVariant::few_points);
    // The few_points model gives ten points, so ten shapes.
    EXPECT_EQ(make().body.shapes.count, 10u);
}

// Easy takes 5 from ATK and DEF from 20 retries, 10 from 50, nothing in a time attack; HP stays
// full.
TEST_F(GoBoss8Test, TheEasyCutFollowsTheRetries)
{
    // In these rows the second field turns Easy on, the third marks a time attack, the fourth
    // counts retries, and the last two are the ATK and DEF cuts. For example, {0, 1, 0, 20, -5,
    // -5} is Easy at 20 retries, and {0, 1, 1, 50, 0, 0} is a time attack with no cut.
    const BossEasyCut cases[] = {{0, 0, 0, 60, 0.0f, 0.0f},   {0, 1, 0, 0, 0.0f, 0.0f},
                                 {0, 1, 0, 19, 0.0f, 0.0f},   {0, 1, 0, 20, -5.0f, -5.0f},
                                 {0, 1, 0, 49, -5.0f, -5.0f}, {0, 1, 0, 50, -10.0f, -10.0f},
                                 {0, 1, 1, 50, 0.0f, 0.0f}};
    expect_easy_cuts(cases, make);
}

// In think mode the range starts again at its end with a new attack id; in script mode it holds.
TEST_F(GoBoss8Test, ItsRangeLoopsInThinkModeAndHoldsInScriptMode)
{
    GoBoss8& boss = make();
    run(k_range_ticks + 2);
    const std::uint32_t first_id = boss.attack_id;
    // An id of zero would mean the range never reached its end and restarted.
    EXPECT_NE(first_id, 0u) << "the range was replayed";
    EXPECT_EQ(boss.attack.shape.attack_id, first_id);
    EXPECT_LT(time_of(boss), 10.0f) << "playing from its start again";
    run(k_range_ticks);
    EXPECT_NE(boss.attack_id, first_id);

    command({BOSS_CMD_SCRIPT_MODE, 1});
    command({BOSS_CMD_ANIM, 0, 0});
    // The id is read after the anim command, so any later change could only come from a replay.
    const std::uint32_t scripted_id = boss.attack_id;
    run(2 * k_range_ticks);
    EXPECT_EQ(boss.attack_id, scripted_id) << "no replay in script mode";
    // The ended flag shows the range ran out and stayed there.
    EXPECT_NE(boss.body.instance.state & MODEL_STATE_ENDED, 0u);
}

TEST_F(GoBoss8Test, ItsPoseHoldsWhileItIsFaint)
{
    GoBoss8& boss = make();
    command({BOSS_CMD_ALPHA, 1.0f, 0.5f});
    run(1); // the step advances before the alpha is set
    const float before = time_of(boss);
    run(10);
    EXPECT_EQ(boss.alpha, 0.5f);
    EXPECT_EQ(time_of(boss), before);
    // At 0.81 it is no longer faint enough to freeze, so time moves on.
    command({BOSS_CMD_ALPHA, 1.0f, 0.81f});
    run(10);
    EXPECT_GT(time_of(boss), before);
}

TEST_F(GoBoss8Test, TheGaugeFollowsHitPointsInThinkModeOnly)
{
    GoBoss8& boss = make();
    run(1);
    const HudGauge& gauge = g_hud_gauges[HUD_GAUGE_ENEMY];
    EXPECT_EQ(gauge.owner, boss.object_id);
    EXPECT_EQ(gauge.target, BOSS_WORLD_HP);

    command({BOSS_CMD_SCRIPT_MODE, 1});
    // The script-mode HP must not reach the gauge until think mode returns.
    boss.status.hp = 1200.0f;
    run(2);
    EXPECT_EQ(gauge.target, BOSS_WORLD_HP);
    command({BOSS_CMD_SCRIPT_MODE, 0});
    run(1);
    EXPECT_EQ(gauge.target, 1200.0f);
}

TEST_F(GoBoss8Test, ItsFirstUnpausedStepAsksForThePrePass)
{
    GoBoss8& boss = make();
    // With the menu open the step counts as paused, so no pre-pass is asked for.
    g_menu_open = 1;
    run(1);
    EXPECT_EQ(g_play_state.prepass_request, 0);
    g_menu_open = 0;
    run_fraction(0.5f);
    EXPECT_EQ(g_play_state.prepass_request, 1);
    queue_step(boss);
    EXPECT_EQ(boss_items(boss, RQ_ROW_MESHES).size(), 1u) << "the pre-pass puts it in row 11";
    EXPECT_TRUE(boss_items(boss, 6).empty());
}

// Below 1 HP its shapes go to its points and burst there, effect 64, each index once.
TEST_F(GoBoss8Test, ItBurstsOnItsBodyOnlyBelowOneHitPoint)
{
    GoBoss8& boss = make();
    run(200);
    // While HP is full, no slot bursts even after 200 ticks.
    EXPECT_EQ(std::count(std::begin(boss.exploded), std::end(boss.exploded), 0), BOSS_EXPLODE_SLOTS);

    boss.status.hp = 0.0f;
    run(400);
    const std::size_t burst = static_cast<std::size_t>(
        std::count(std::begin(boss.exploded), std::begin(boss.exploded) + DEMO_BOSS8_POINTS, 1));
    EXPECT_GT(burst, DEMO_BOSS8_POINTS / 2) << "1 in 32 a tick over 400 ticks";
    // Slots beyond the boss's points stay untouched.
    EXPECT_EQ(std::count(std::begin(boss.exploded) + DEMO_BOSS8_POINTS, std::end(boss.exploded), 0),
              static_cast<std::ptrdiff_t>(BOSS_EXPLODE_SLOTS - DEMO_BOSS8_POINTS));
    for (const HitShape* shape = boss.body.shapes.first; shape; shape = shape->next)
        EXPECT_GT(D3DXVECTOR3(shape->centre).y, 0.0f) << "on its points, not at the origin";
}

} // namespace
