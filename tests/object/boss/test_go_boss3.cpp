#include "core/errors.h"
#include "core/maths.h"
#include "doubles/boss3_bench.h"
#include "doubles/boss_classes_scope.h"
#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "lib/demo_boss3.h"
#include "lib/map_writer.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/boss/go_boss3_local.h"
#include "object/go_mesh.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/win_window_sdl.h"
#include "platform/impl/window_seams.h"

#include "game/g_hud.h"
#include "game/g_region.h"
#include "game/g_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

const D3DXVECTOR3 k_home(23.9f, 0.0f, 16.0f);
constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_statue_flash = 279;
constexpr const char* k_statue_model = "data\\map\\mapobj\\zou02\\zou02.qmo";
constexpr std::uint32_t k_shut_class = HIT_ENEMY | HIT_ACTIVE;

class GoBoss3Test : public GoBoss3Bench {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS3);
        for (std::int32_t effect : {90, k_statue_flash})
            lasting_effect(effect);
        hero_pose({.position = {23.9f, 0.0f, -10.0f}});
    }

    static GoBoss3& make() { return boss_as<GoBoss3>(made_boss(k_home)); }
    // One step of the frame of the length, a whole tick or not.
    void step_of(float length, bool whole) { step(2, whole, length); }
    // The hero stands at the offset from the boss's home.
    void hero_at(const D3DXVECTOR3& offset)
    {
        hero_pose({.position = k_home + offset});
        run_fraction(0.01f);
    }
    // A state that ended with the draws arranged: each draw's value modulo its span lies in
    // [low, high).
    using Draw = EnemyWorldDraw;
    // The state ends on the next think (cut off), with the draws arranged; the state chosen.
    static std::int32_t choice_after(GoBoss3& boss, std::int32_t ended, const std::vector<Draw>& draws)
    {
        boss.state_second = BOSS3_SECOND_IDLE; // the creature does nothing and draws nothing
        boss.timer_second = 0.0f;
        boss.state = ended;
        boss.timer = 301.0f;
        arrange_draws(last_tick(boss, ended, draws));
        think(boss);
        return boss.state;
    }
    // The ended state's last tick: the watch draws before the choice (its even chance near the
    // hero, taken, or its draw in 600); a walk or the storm ends waiting for its range, drawing
    // nothing.
    static std::vector<Draw> last_tick(GoBoss3& boss, std::int32_t ended, std::vector<Draw> draws)
    {
        const bool near = boss3_hero_distance_sq(matrix_position(boss.world)) < 36.0f;
        if (ended == 17) draws.insert(draws.begin(), near ? Draw{100, 0, 50} : Draw{600, 0, 600});
        if (ended == 19 || ended == 21 || ended == 24) {
            boss.stage = ended == 24 ? 9 : 1;
            boss.body.instance.state |= MODEL_STATE_ENDED;
        }
        return draws;
    }
    void place_statue()
    {
        place_meshes({{.model_path = k_statue_model, .position = {39.0f, 0.0f, 18.0f}, .name = "zou02"}},
                     map_object_model_files(k_statue_model, 0.5f));
    }
};

class GoBoss3FewPointsTest : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS3, 0, BossModelVariant::few_points);
    }
};

// ---- Init ---------------------------------------------------------------------------------------------
TEST_F(GoBoss3Test, InitBindsBothBodiesAndChainsTheirShapesBehindTheHead)
{
    GoBoss3& boss = make();
    for (Model* model : {boss.models[0], boss.models[1], boss.models[2], boss.models[3]})
        EXPECT_NE(model, nullptr);
    EXPECT_EQ(boss.body_count, 2);
    EXPECT_EQ(boss.bodies[1], &boss.second);
    EXPECT_EQ(boss.body.state, 0);
    EXPECT_EQ(boss.second.state, 1);
    EXPECT_EQ(boss.second.instance.range, 1u);
    ASSERT_EQ(boss.body.shapes.count, DEMO_BOSS3_POINTS);
    ASSERT_EQ(boss.second.shapes.count, DEMO_BOSS3_SECOND_POINTS);
    EXPECT_EQ(boss.hit_shape.next, boss.body.shapes.first);
    EXPECT_EQ(boss.body.shapes.at(DEMO_BOSS3_POINTS - 1)->next, boss.second.shapes.first);
    EXPECT_EQ(boss.second.shapes.at(DEMO_BOSS3_SECOND_POINTS - 1)->next, nullptr);
    for (const BossShapes* shapes : {&boss.body.shapes, &boss.second.shapes})
        for (std::uint32_t i = 0; i < shapes->count; ++i) {
            EXPECT_EQ(shapes->at(i)->class_bits, k_shut_class) << i;
            EXPECT_EQ(shapes->at(i)->target_mask, HIT_PLAYER_BODY | HIT_PLAYER_ATTACK) << i;
        }

    EXPECT_EQ(matrix_position(boss.world_second), D3DXVECTOR3(23.935f, -5.5f, 5.0f));
    D3DXMATRIX quarter;
    D3DXMatrixRotationY(&quarter, 1.5708f);
    EXPECT_EQ(boss.rot_second, quarter) << "turned while its heading reads 0";
    EXPECT_EQ(boss.yaw_second, 0.0f);
    EXPECT_EQ(boss.state_second, BOSS3_SECOND_UNDERGROUND);
    EXPECT_EQ(boss.rage, 1.0f);
    EXPECT_EQ(boss.glow_main, 1.0f);
    EXPECT_EQ(boss.alpha_second, 1.0f);
    EXPECT_EQ(boss.alpha, 1.0f);
}

// The parts by difficulty: Easy softens the weak point, Hard and Nightmare harden every part.
TEST_F(GoBoss3Test, SixPartsWithTheirFlagsDefenceAndResistancesByDifficulty)
{
    const BossPartMade made[] = {{2, 51, 1, true}, {2, 4, 1, true}, {2, 4, 1, true},
                                 {2, 5, 0, true},  {2, 2, 0, true}, {2, 8, 0, false}};
    const std::array<float, 4> normal[] = {{0.5f, 0.5f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
                                           {0.0f, 0.0f, 0.0f, 0.0f}, {0.75f, 0.8f, 0.8f, 0.75f},
                                           {0.0f, 0.2f, 0.4f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    struct Case {
        std::uint8_t difficulty;
        std::uint8_t easy;
    };
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.easy));
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_EASY) = c.easy;
        GoBoss3& boss = make();
        for (std::size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            GoXx* part = boss.part_slots[i].get();
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->area<HitChain>().owner_kind, made[i].owner_kind);
            EXPECT_EQ(part->area<HitChain>().node_count, made[i].nodes);
            EXPECT_EQ(part->area<HitChain>().notify, made[i].notify);
            if (made[i].def_999) {
                EXPECT_EQ(part->status.def, 999.0f);
            }
            for (std::size_t e = 0; e < 4; ++e) {
                float wanted = normal[i][e];
                if (c.easy && i == 3) wanted -= 2.5f;
                if (c.difficulty > 0 && e < 3) wanted += 0.015f;
                EXPECT_FLOAT_EQ(part->status.resist[e], wanted) << e;
            }
        }
        EXPECT_EQ(boss.part_slots[5].get()->status.def, boss.status.def) << "the second body's is the boss's";
        remove_boss(boss);
    }
}

// Without Easy ATK + 1 and DEF + 3; with it - 8 and - 5, and on Normal outside a time attack from
// ten retries on 0.75 ATK a retry and 1.25 DEF for each retry past three.
TEST_F(GoBoss3Test, TheEasyTableFollowsTheDifficultyAndTheRetries)
{
    const BossEasyCut cases[] = {{0, 1, 0, 9, -8.0f, -5.0f},     {0, 1, 0, 10, -15.5f, -13.75f},
                                 {0, 1, 0, 60, -53.0f, -76.25f}, {0, 1, 1, 60, -8.0f, -5.0f},
                                 {1, 1, 0, 60, -8.0f, -5.0f},    {0, 0, 0, 60, 1.0f, 3.0f}};
    expect_easy_cuts(cases, make);
}

// Model 0 with ten points: the parts on shapes past them stay where they were.
TEST_F(GoBoss3FewPointsTest, PartsOnMissingShapesKeepTheirPlaces)
{
    auto& boss = boss_as<GoBoss3>(made_boss(k_home));
    ASSERT_EQ(boss.body.shapes.count, 10u);
    const D3DXVECTOR3 arm_before = matrix_position(boss.part_slots[1].get()->world);
    run(2);
    EXPECT_EQ(matrix_position(boss.part_slots[1].get()->world), arm_before) << "shape 55 is past the chain";
    EXPECT_EQ(matrix_position(boss.part_slots[3].get()->world), D3DXVECTOR3(boss.body.shapes.at(0)->centre));
    EXPECT_EQ(matrix_position(boss.part_slots[5].get()->world),
              D3DXVECTOR3(boss.second.shapes.at(4)->centre));
}

// ---- The frame ----------------------------------------------------------------------------------------
// Body 0 advances once in the first half, every step from the phase change on, and never at or
// below alpha 0.2.
TEST_F(GoBoss3Test, BodyZeroAdvancesOnceBeforeThePhaseChangeAndNotWhenFaint)
{
    struct Case {
        std::int32_t state;
        float alpha;
        std::uint8_t advanced_once;
        float advance; // over two steps of 0.25
    };
    const Case cases[] = {{BOSS3_STATE_WAIT, 1.0f, 0, 0.25f},    {BOSS3_STATE_WAIT, 1.0f, 1, 0.0f},
                          {BOSS3_STATE_SEEKERS, 1.0f, 0, 0.25f}, {BOSS3_STATE_PHASE, 1.0f, 1, 0.5f},
                          {BOSS3_STATE_FACE, 1.0f, 1, 0.5f},     {BOSS3_STATE_FACE, 0.2f, 1, 0.0f},
                          {BOSS3_STATE_WAIT, 0.2f, 0, 0.0f}};
    GoBoss3& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.alpha));
        boss.state = c.state;
        boss.alpha = c.alpha;
        boss.frozen_once = c.advanced_once;
        boss_start_range(boss, boss.body, 0, false);
        const float before = boss.body.instance.time;
        hook(hooks().advance, boss, 0.25f, false);
        hook(hooks().advance, boss, 0.25f, false);
        EXPECT_FLOAT_EQ(boss.body.instance.time - before, c.advance);
    }
}

// The stance quickens with the difficulty; the arm's ranges and the hold with the wounds of the
// second half; the second body's underground ranges run at 1.5 and it stops once gone.
TEST_F(GoBoss3Test, TheAdvanceScalesByRangeDifficultyAndWounds)
{
    struct Case {
        std::int32_t range;
        std::uint8_t difficulty;
        float hp_share; // of max HP
        float advance;  // of a step of 0.5
    };
    const Case cases[] = {{14, 0, 0.5f, 0.5f},    {14, 1, 0.5f, 0.625f},     {14, 2, 0.5f, 0.66665f},
                          {7, 0, 0.25f, 0.625f},  {13, 2, 0.25f, 0.708333f}, {9, 1, 0.5f, 0.5f},
                          {10, 2, 0.25f, 0.625f}, {0, 2, 0.25f, 0.5f}};
    GoBoss3& boss = make();
    boss.state = BOSS3_STATE_PHASE;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + " " + std::to_string(c.difficulty));
        play_flag(GF_DIFFICULTY) = c.difficulty;
        boss.status.hp = boss.status.max_hp * c.hp_share;
        boss_start_range(boss, boss.body, c.range, false);
        const float before = boss.body.instance.time;
        hook(hooks().advance, boss, 0.5f, false);
        EXPECT_NEAR(boss.body.instance.time - before, c.advance, 1e-4f);
    }

    struct Second {
        std::int32_t state;
        std::int32_t range;
        float advance;
    };
    for (const Second& c : {Second{7, 1, 0.75f}, Second{3, 3, 0.75f}, Second{4, 4, 0.5f}, Second{3, 0, 0.5f},
                            Second{12, 1, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.range));
        boss.state_second = c.state;
        boss_start_range(boss, boss.second, c.range, false);
        const float before = boss.second.instance.time;
        hook(hooks().advance, boss, 0.5f, false);
        EXPECT_FLOAT_EQ(boss.second.instance.time - before, c.advance);
    }
}

// The think's tick is the sum of the steps since the last whole tick.
TEST_F(GoBoss3Test, TheTickStepGathersTheFractionalSteps)
{
    GoBoss3& boss = make();
    step_of(0.25f, false);
    step_of(0.5f, false);
    EXPECT_EQ(boss.tick_step, 0.0f);
    EXPECT_EQ(boss.step_accum, 0.75f);
    step_of(0.5f, true);
    EXPECT_EQ(boss.tick_step, 1.25f);
    EXPECT_EQ(boss.step_accum, 0.0f);
    step_of(1.0f, true);
    EXPECT_EQ(boss.tick_step, 1.0f);
}

// In script mode each body plays its own block's range.
TEST_F(GoBoss3Test, ScriptModePlaysEachBodysRangeFromItsBlock)
{
    GoBoss3& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 1});
    command({BOSS_CMD_ANIM, 4, 0});
    boss.second_control.anim = 3;
    run(1);
    EXPECT_EQ(boss.body.state, 4);
    EXPECT_EQ(boss.body.instance.range, 4u);
    EXPECT_EQ(boss.second.state, 3);
    EXPECT_EQ(boss.second.instance.range, 3u);
}

// A shape nothing may touch is parked far off, except while body 0 plays its defeat.
TEST_F(GoBoss3Test, ShapesWithoutTargetsAreParkedExceptInTheDefeatRange)
{
    GoBoss3& boss = make();
    for (const std::int32_t range : {0, 1}) {
        SCOPED_TRACE(range);
        boss_start_range(boss, boss.body, range, false);
        boss.body.shapes.at(10)->target_mask = 0;
        boss.second.shapes.at(2)->target_mask = 0;
        hook(hooks().follow_points, boss);
        const bool parked = range != 1;
        EXPECT_EQ(D3DXVECTOR3(boss.body.shapes.at(10)->centre) == D3DXVECTOR3(-2000.0f, 0.0f, 0.0f), parked);
        EXPECT_EQ(D3DXVECTOR3(boss.second.shapes.at(2)->centre) == D3DXVECTOR3(-2000.0f, 0.0f, 0.0f), parked);
        EXPECT_NE(D3DXVECTOR3(boss.body.shapes.at(11)->centre), D3DXVECTOR3(-2000.0f, 0.0f, 0.0f));
    }
}

// The parts' damage is summed before the tests: half HP starts the phase change and is held
// there; a tick taking HP below 1 starts the defeat once, without the phase change.
TEST_F(GoBoss3Test, DamageIsSummedThenHalvesOrFellsTheBoss)
{
    struct Case {
        const char* name;
        float hp_before; // share of max HP
        float damage[2]; // on parts 0 and 5
        std::int32_t state;
        float hp_after; // share
    };
    const Case cases[] = {{"above half", 1.0f, {100.0f, 100.0f}, BOSS3_STATE_WAIT, -1.0f},
                          {"to half", 0.52f, {0.02f, 0.02f}, BOSS3_STATE_PHASE, 0.5f},
                          {"below half", 0.55f, {0.1f, 0.1f}, BOSS3_STATE_PHASE, 0.5f},
                          {"below 1", 0.55f, {0.3f, 0.3f}, BOSS3_STATE_DEFEAT, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss3& boss = make();
        const float max = boss.status.max_hp;
        boss.status.hp = max * c.hp_before;
        boss.part_slots[0].get()->area<HitChain>().damage_taken =
            c.damage[0] < 1.0f ? c.damage[0] * max : c.damage[0];
        boss.part_slots[5].get()->area<HitChain>().damage_taken =
            c.damage[1] < 1.0f ? c.damage[1] * max : c.damage[1];
        run(1);
        EXPECT_EQ(boss.state, c.state);
        if (c.hp_after >= 0.0f) {
            EXPECT_FLOAT_EQ(boss.status.hp, max * c.hp_after);
        }
        if (c.state == BOSS3_STATE_DEFEAT) {
            EXPECT_EQ(boss.state_second, BOSS3_SECOND_UNDERGROUND) << "no phase change";
            EXPECT_EQ(boss.part_slots[3].get()->status.def, 999.0f);
            boss.speed_max = 3.0f;
            boss.part_slots[0].get()->area<HitChain>().damage_taken = 1.0f;
            run(1);
            EXPECT_EQ(boss.speed_max, 3.0f) << "state 25 is entered once";
        }
        if (c.state == BOSS3_STATE_PHASE) {
            EXPECT_EQ(boss.state_second, BOSS3_SECOND_EXIT);
            EXPECT_EQ(boss.second.state, 6);
            EXPECT_EQ(boss.anim_started_second, 6);
            EXPECT_EQ(boss.part_slots[3].get()->status.def, boss.status.def) << "the weak point opens";
            EXPECT_EQ(boss.part_slots[5].get()->hit_shape.class_bits, HIT_ENEMY);
            EXPECT_EQ(boss.second.shapes.at(0)->class_bits, HIT_ENEMY);
        }
        remove_boss(boss);
    }
}

// Wounds on the second body splash green pools unless the blow's element is 1 or 5.
TEST_F(GoBoss3Test, TheSecondBodysWoundsSplashByTheElement)
{
    GoBoss3& boss = make();
    matrix_set_position(boss.world_second, {23.9f, 0.0f, -8.0f}); // standing on the floor
    boss_start_range(boss, boss.second, 0, false);
    for (const std::uint8_t element : {0, 1, 2, 5}) {
        SCOPED_TRACE(int(element));
        clear_actors();
        hero().attack.element = element;
        const std::int32_t before = decals();
        boss.status.hp = boss.status.max_hp;
        boss.part_slots[5].get()->area<HitChain>().damage_taken = 1.0f;
        run(1);
        const bool splashes = element != 1 && element != 5;
        EXPECT_EQ(decals() > before, splashes);
    }
}

// After 240 ticks of waiting with two actors about, one tick in five calls the seekers.
TEST_F(GoBoss3Test, TheWaitTurnsToTheSeekersByChance)
{
    struct Case {
        float timer;
        std::int32_t actors;
        bool lucky;
        std::int32_t state;
    };
    const Case cases[] = {{241.0f, 2, true, BOSS3_STATE_SEEKERS},
                          {241.0f, 2, false, BOSS3_STATE_WAIT},
                          {240.0f, 2, true, BOSS3_STATE_WAIT},
                          {241.0f, 1, true, BOSS3_STATE_WAIT}};
    GoBoss3& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timer) + " " + std::to_string(c.actors) + " " +
                     std::to_string(c.lucky));
        clear_actors();
        fill_actors(c.actors);
        boss.state = BOSS3_STATE_WAIT;
        boss.timer = c.timer;
        rand_arrange(first_value(c.lucky ? +[](std::int32_t v) { return v % 100 < 20; }
                                         : +[](std::int32_t v) { return v % 100 >= 20; }),
                     1);
        hook(hooks().after_damage, boss);
        EXPECT_EQ(boss.state, c.state);
        if (c.state == BOSS3_STATE_SEEKERS) {
            EXPECT_EQ(boss.timer, 0.0f);
        }
    }
}

// ---- Movement -----------------------------------------------------------------------------------------
struct MainMoveCase {
    const char* name;
    D3DXVECTOR3 at;
    D3DXVECTOR3 heading;
    D3DXVECTOR3 wanted;
    D3DXVECTOR3 target;
    float speed;
    D3DXVECTOR3 after;
    bool ended;
};

// A step outward at an edge of the box goes inward and turns the heading; a step that leaves the
// target behind ends the move.
TEST_F(GoBoss3Test, BodyZeroBouncesOffTheBoxAndEndsAMoveThatGoesAway)
{
    const MainMoveCase cases[] = {
        {"far z edge",
         {20.0f, 0.0f, 8.9f},
         {0.0f, 0.0f, 1.0f},
         {0.0f, 0.0f, 1.0f},
         {20.0f, 0.0f, 30.0f},
         0.5f,
         {20.0f, 0.0f, 8.4f},
         true},
        {"far x edge",
         {36.9f, 0.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         {50.0f, 0.0f, 0.0f},
         0.5f,
         {36.4f, 0.0f, 0.0f},
         true},
        {"heading away",
         {20.0f, 0.0f, 0.0f},
         {-1.0f, 0.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         {30.0f, 0.0f, 0.0f},
         0.1f,
         {19.9f, 0.0f, 0.0f},
         true},
        {"toward",
         {20.0f, 0.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         {30.0f, 0.0f, 0.0f},
         0.1f,
         {20.1f, 0.0f, 0.0f},
         false},
    };
    GoBoss3& boss = make();
    for (const MainMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        matrix_set_position(boss.world, c.at);
        boss.heading_main = c.heading;
        boss.speed = c.speed;
        boss.speed_max = c.speed;
        boss.speed_step = 0.0f;
        boss.brake = 0.0f;
        boss.control.move_velocity = c.wanted;
        boss.control.move_target = c.target;
        boss.control.move_stop_radius = 0.1f;
        hook(boss3_move, boss);
        const D3DXVECTOR3 at = matrix_position(boss.world);
        EXPECT_NEAR(at.x, c.after.x, 1e-5f);
        EXPECT_NEAR(at.z, c.after.z, 1e-5f);
        EXPECT_EQ(boss.control.move_stop_radius == 0.0f, c.ended);
    }
    matrix_set_position(boss.world, {20.0f, 0.0f, 8.9f});
    boss.speed = 0.5f;
    boss.heading_main = {0.0f, 0.0f, 1.0f};
    boss.control.move_velocity = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    boss.control.move_target = D3DXVECTOR3(20.0f, 0.0f, 30.0f);
    boss.control.move_stop_radius = 0.1f;
    hook(boss3_move, boss);
    EXPECT_LT(boss.heading_main.z, 0.0f) << "the heading turned at the edge";
}

// Braking 0.975 near the target gives the move up after 81 whole ticks; rage 2 doubles the speed
// and turn-gain limits and their growth.
TEST_F(GoBoss3Test, BodyZeroBrakesGivesUpAndGrowsWithRage)
{
    GoBoss3& boss = make();
    matrix_set_position(boss.world, {20.0f, 0.0f, 8.0f});
    boss.heading_main = {0.0f, 0.0f, -1.0f};
    boss.control.move_velocity = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    boss.control.move_target = D3DXVECTOR3(20.0f, 0.0f, -18.0f);
    boss.control.move_stop_radius = 2.0f;
    boss.speed = 0.01f;
    boss.brake = 0.975f;
    for (int tick = 1; tick <= 80; ++tick)
        hook(boss3_move, boss);
    EXPECT_EQ(boss.control.move_stop_radius, 2.0f);
    EXPECT_EQ(boss.brake_ticks, 80);
    hook(boss3_move, boss);
    EXPECT_EQ(boss.control.move_stop_radius, 0.0f) << "given up on the 81st";
    EXPECT_EQ(boss.brake, 0.0f);
    EXPECT_EQ(boss.brake_ticks, 0);

    for (const float rage : {1.0f, 2.0f}) {
        SCOPED_TRACE(rage);
        boss.rage = rage;
        matrix_set_position(boss.world, {20.0f, 0.0f, 8.0f});
        boss.control.move_stop_radius = 0.01f;
        boss.control.move_target = D3DXVECTOR3(20.0f, 0.0f, -18.0f);
        boss.speed = 0.0f;
        boss.speed_max = 0.25f;
        boss.speed_step = 0.125f;
        boss.yaw = 0.0f;
        boss.control.yaw_target = 2.0f;
        boss.control.turn_speed = 0.0f;
        boss.turn_gain = 0.0f;
        boss.turn_gain_max = 0.25f;
        boss.turn_gain_step = 0.125f;
        for (int tick = 0; tick < 3; ++tick) {
            hook(boss3_move, boss);
            hook(boss3_turn, boss);
        }
        EXPECT_FLOAT_EQ(boss.speed, 0.25f * rage);
        EXPECT_FLOAT_EQ(boss.turn_gain, 0.25f * rage * 0.9f) << "at its limit it falls back";
    }
}

// Body 0's turn never passes two degrees a tick; the second body lands exactly on its target; a
// NaN heading turns nothing into a hang.
TEST_F(GoBoss3Test, TheTurnsKeepTheirLimitsAndSnapAndSurviveNaN)
{
    GoBoss3& boss = make();
    boss.control.yaw_target = 3.0f;
    boss.control.turn_speed = 1.0f;
    float last = boss.yaw;
    for (int tick = 0; tick < 30; ++tick) {
        hook(boss3_turn, boss);
        EXPECT_GT(boss.yaw, last) << tick;
        EXPECT_LE(boss.yaw - last, 0.03491f + 1e-6f) << tick;
        last = boss.yaw;
    }
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, boss.yaw);
    EXPECT_EQ(boss.rotation, turned);

    boss.second_control.yaw_target = 0.5f;
    boss.second_control.turn_speed = 1.0f;
    hook(boss3_turn, boss);
    EXPECT_EQ(boss.yaw_second, 0.5f);
    D3DXMatrixRotationY(&turned, 0.5f);
    EXPECT_EQ(boss.rot_second, turned);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    boss.control.yaw_target = nan;
    boss.second_control.yaw_target = nan;
    boss.second_control.move_target = D3DXVECTOR3(nan, 0.0f, nan);
    boss.second_control.move_stop_radius = 1.0f;
    boss.speed_max_second = 0.1f;
    hook(boss3_turn, boss);
    hook(boss3_move, boss);
    SUCCEED() << "no hang";
}

// The second body eases toward its target, cut near it and braking there, and arrives.
TEST_F(GoBoss3Test, TheSecondBodyGlidesToItsTargetAndArrives)
{
    GoBoss3& boss = make();
    matrix_set_position(boss.world_second, {20.0f, 0.0f, 0.0f});
    boss.second_control.move_target = D3DXVECTOR3(24.0f, 0.0f, 0.0f);
    boss.second_control.move_stop_radius = 0.05f;
    boss.speed_max_second = 0.5f;
    boss.speed_step_second = 0.1f;
    boss.lerp_second = 0.0f;
    hook(boss3_move, boss);
    EXPECT_FLOAT_EQ(boss.lerp_second, 0.035f);
    EXPECT_FLOAT_EQ(boss.speed_second, 0.1f);
    EXPECT_NEAR(matrix_position(boss.world_second).x, 20.0f + 0.035f * 0.1f, 1e-5f) << "eased from rest";
    const int ticks = [&] {
        int n = 0;
        while (boss.second_control.move_stop_radius != 0.0f && n < 600) {
            hook(boss3_move, boss);
            ++n;
        }
        return n;
    }();
    EXPECT_LT(ticks, 600);
    EXPECT_NEAR(matrix_position(boss.world_second).x, 24.0f, 0.05f);
    EXPECT_EQ(boss.brake_second, 0.0f);
    const float speed = boss.speed_second;
    hook(boss3_move, boss);
    EXPECT_FLOAT_EQ(boss.speed_second, speed * 0.9f) << "stopped, it slows";
}

// ---- Drawing ------------------------------------------------------------------------------------------
// One item, opaque only while wholly shown; body 0's shadow from state 15 on and the second's while
// it stands on the floor; nothing at all out of view.
TEST_F(GoBoss3Test, TheItemAndEachBodysShadowInTheirStates)
{
    GoBoss3& boss = make();
    // The draws into the shadow target in the state, with the flag and alpha.
    const auto shadow_draws = [&](std::int32_t state, std::int32_t on_floor, float alpha) {
        boss.state = state;
        boss.second_on_floor = on_floor;
        boss.alpha = alpha;
        queue_step(boss);
        EXPECT_EQ(boss_items(boss, alpha == 1.0f ? 6 : RQ_ROW_MESHES).size(), 1u);
        return draws_into(boss.render_texture.surface);
    };
    const std::size_t main = shadow_draws(BOSS3_STATE_DESCEND, 0, 0.5f);
    const std::size_t second = shadow_draws(BOSS3_STATE_PHASE, 1, 1.0f);
    EXPECT_GT(main, 0u);
    EXPECT_GT(second, 0u);
    EXPECT_EQ(shadow_draws(BOSS3_STATE_DESCEND, 1, 1.0f), main + second);
    EXPECT_EQ(shadow_draws(BOSS3_STATE_WAIT, 0, 1.0f), 0u);
    EXPECT_EQ(shadow_draws(BOSS3_STATE_FACE, 1, 0.005f), second) << "too faint for body 0's";
    view_from(k_home + D3DXVECTOR3(0.0f, 0.0f, -3000.0f), k_home + D3DXVECTOR3(0.0f, 0.0f, -6000.0f));
    queue_step(boss);
    EXPECT_TRUE(boss_items(boss, 6).empty()) << "behind the camera";
    EXPECT_TRUE(target_selections().empty());
}

// Without the render target the shadows are blobs.
TEST_F(GoBoss3Test, WithoutARenderTargetTheShadowsAreBlobs)
{
    g_render_texture_options = RenderTextureOptions{false, false};
    GoBoss3& boss = make();
    boss.state = BOSS3_STATE_DESCEND;
    boss.second_on_floor = 1;
    queue_step(boss);
    EXPECT_FALSE(batch_vertices(3).empty());
}

// The models' bounds are the loaded ones whatever the bosses made before.
TEST_F(GoBoss3Test, MakingTheBossLeavesTheCachedModelsBoundsAsLoaded)
{
    GoBoss3& first = make();
    const float radius = model_bounds(*first.models[0]).radius;
    remove_boss(first);
    GoBoss3& second = make();
    EXPECT_EQ(model_bounds(*second.models[0]).radius, radius);
}

// The glowing materials follow the glows; the light is the scene's again after the draw, and the
// flash's constant is cleared.
TEST_F(GoBoss3Test, TheDrawLightsAndGlowsTheBodiesAndRestoresTheLight)
{
    GoBoss3& boss = make();
    boss.glow_main = 0.5f;
    boss.glow_second = 0.4f;
    boss.flash = 1.0f;
    const D3DXVECTOR4 light(0.1f, -0.9f, 0.2f, 0.0f);
    g_scene_lighting.light_direction = light;
    boss_draw(nullptr, &boss);
    const std::vector<ModelMaterial>& materials = boss.models[0]->materials;
    ASSERT_GE(materials.size(), 10u);
    EXPECT_FLOAT_EQ(materials[7].alpha, 0.375f);
    EXPECT_FLOAT_EQ(materials[9].alpha, 0.4f);
    EXPECT_FLOAT_EQ(materials[6].alpha, 0.27f);
    EXPECT_EQ(g_scene_lighting.light_direction, light);
}

// Each body's decal is as strong as its own alpha of the mode's strength: 96 in the think, 128 under
// the script.
TEST_F(GoBoss3Test, EachBodysShadowDecalTakesTheModesStrengthByItsAlpha)
{
    GoBoss3& boss = make();
    struct Case {
        const char* name;
        std::int32_t mode;
        bool second; // the creature's shadow alone, else the colossus's
        std::uint32_t grey;
    };
    const Case cases[] = {{"colossus, think", 0, false, 48},
                          {"colossus, script", 1, false, 64},
                          {"creature, think", 0, true, 72},
                          {"creature, script", 1, true, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boss.control.mode = c.mode;
        boss.state = c.second ? 14 : 15;
        boss.second_on_floor = c.second ? 1 : 0;
        boss.alpha = 0.5f;
        boss.alpha_second = 0.75f;
        queue_step(boss);
        EXPECT_EQ(grey_bytes(batch_vertices(GFX_RENDER_TEXTURE_BATCH), 0.0f),
                  std::set<std::uint32_t>{c.grey});
    }
}

// Each body draws under its own light, and the flash colours only the first body drawn; a faint
// colossus leaves the flash to the creature, and a creature parked far off is not drawn.
TEST_F(GoBoss3Test, EachBodyDrawsUnderItsOwnLightAndOnlyTheFirstFlashes)
{
    const auto light = [](float angle, float height) {
        D3DXVECTOR3 direction(std::cos(angle), height, std::sin(angle));
        D3DXVec3Normalize(&direction, &direction);
        return direction;
    };
    const D3DXVECTOR3 colossus_light = light(-k_pi / 2.0f, 0.75f);
    const D3DXVECTOR3 creature_light = light(0.0785398f, 1.25f);
    const auto apart = [](D3DXVECTOR3 a, const D3DXVECTOR3& b) {
        a -= b;
        return D3DXVec3Length(&a);
    };
    GoBoss3& boss = make();
    D3DXMatrixIdentity(&boss.rot_second); // unturned, each body reads its light as the world does
    run(1);
    struct Case {
        const char* name;
        float alpha;               // the colossus's
        float creature_x;          // its place
        std::vector<bool> flashed; // per body drawn: the colossus's draws, then the creature's
        std::vector<bool> creature;
    };
    const Case cases[] = {{"both", 1.0f, 20.0f, {true, false}, {false, true}},
                          {"a faint colossus", 0.005f, 20.0f, {true}, {true}},
                          {"the creature parked", 1.0f, -20000.0f, {true}, {false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boss.alpha = c.alpha;
        matrix_set_position(boss.world_second, {c.creature_x, 0.0f, 5.0f});
        boss.flash = 1.0f;
        d3d8_seam_log_draws(true);
        g_d3d_device->BeginScene();
        boss_draw(nullptr, &boss);
        g_d3d_device->EndScene();
        // Each run of draws under one light, with whether it flashed.
        std::vector<bool> flashed, creature;
        for (const D3D8DrawRecord& draw : d3d8_seam_draws()) {
            const float* seen = draw.state.vs_constants[VSC_LIGHT_DIRECTION];
            const D3DXVECTOR3 direction(seen[0], seen[1], seen[2]);
            const bool by_creature = apart(direction, creature_light) < 1e-4f;
            ASSERT_TRUE(by_creature || apart(direction, colossus_light) < 1e-4f)
                << direction.x << " " << direction.y << " " << direction.z;
            const bool flash = draw.state.vs_constants[VSC_GLOW][3] != 0.0f;
            if (creature.empty() || creature.back() != by_creature) {
                creature.push_back(by_creature);
                flashed.push_back(flash);
            }
            EXPECT_EQ(flash, flashed.back()) << "one body, one flash";
        }
        EXPECT_EQ(creature, c.creature);
        EXPECT_EQ(flashed, c.flashed);
    }
    d3d8_seam_log_draws(false);
}

// ---- The statue ---------------------------------------------------------------------------------------
// 127 stands the statue 3.5 over the boss in the flash of 279, the same each time, and without the
// flash when the effects are full; 126 sinks it at the boss's x and z of the command's time.
TEST_F(GoBoss3Test, TheStatueCommandsPlaceAndMoveTheStatue)
{
    place_statue();
    GoBoss3& boss = make();
    GoMesh* statue = scene_find_mesh("zou02");
    ASSERT_NE(statue, nullptr);
    const D3DXVECTOR3 over = k_home + D3DXVECTOR3(0.0f, 3.5f, 0.0f);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        command({BOSS_CMD_STATUE_PLACE});
        EXPECT_EQ(matrix_position(statue->world), over);
        EXPECT_EQ(matrix_position(statue->combined), over);
    }
    const std::vector<GoEffect*> flashes = effects_of(k_statue_flash);
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(matrix_position(flashes[0]->world), over);
    EXPECT_EQ(flashes[0]->side, 0);
    EXPECT_EQ(flashes[0]->render_row, EFFECT_ROW);
    while (g_pool_effect.count < g_pool_effect.capacity)
        ASSERT_NE(obj_create<GoEffect>(g_pool_effect), nullptr);
    command({BOSS_CMD_STATUE_PLACE});
    EXPECT_EQ(matrix_position(statue->world), over) << "placed without room for its flash";
    EXPECT_EQ(effects_of(k_statue_flash).size(), 2u);

    command({BOSS_CMD_STATUE_MOVE, 0.0f, 0.05f, 0.02f});
    matrix_set_position(boss.world, {30.0f, 0.0f, 0.0f});
    EXPECT_EQ(statue->move_target, D3DXVECTOR3(k_home.x, 0.0f, k_home.z));
    EXPECT_EQ(statue->arrival_distance, 0.05f);
    EXPECT_EQ(statue->move_speed, 0.02f);
}

// Without the statue its codes do nothing; 125 and the other codes reach body 0's block.
TEST_F(GoBoss3Test, OtherCodesReachBodyZerosBlock)
{
    GoBoss3& boss = make();
    command({BOSS_CMD_STATUE_PLACE});
    command({BOSS_CMD_STATUE_MOVE, 1.0f, 0.0f, 0.05f});
    EXPECT_TRUE(effects_of(k_statue_flash).empty());
    command({BOSS_CMD_MODE2});
    command({BOSS_CMD_SCRIPT_MODE, 2});
    EXPECT_EQ(boss.control.mode, 2);
    command({BOSS_CMD_ANIM, 5, 1});
    EXPECT_EQ(boss.control.anim, 5);
    EXPECT_EQ(boss.second_control.anim, 0);
}

// ---- The arm ------------------------------------------------------------------------------------------
TEST_F(GoBoss3Test, TheArmsExposureOpensTheTrunkAndShutsThePlates)
{
    GoBoss3& boss = make();
    struct Case {
        bool exposed;
        std::uint32_t trunk_class, trunk_mask, plate_class, plate_mask;
    };
    for (const Case& c :
         {Case{true, HIT_ENEMY, HIT_PLAYER_BODY, 0, 0}, Case{false, k_shut_class, 3, k_shut_class, 3}}) {
        SCOPED_TRACE(c.exposed);
        boss.SetArmExposed(c.exposed);
        for (std::uint32_t i : {4u, 30u, 53u}) {
            EXPECT_EQ(boss.body.shapes.at(i)->class_bits, c.trunk_class) << i;
            EXPECT_EQ(boss.body.shapes.at(i)->target_mask, c.trunk_mask) << i;
        }
        for (std::uint32_t i : {54u, 59u}) {
            EXPECT_EQ(boss.body.shapes.at(i)->class_bits, c.plate_class) << i;
            EXPECT_EQ(boss.body.shapes.at(i)->target_mask, c.plate_mask) << i;
        }
        EXPECT_EQ(boss.body.shapes.at(3)->class_bits, k_shut_class) << "the hand keeps its class";
        EXPECT_EQ(boss.part_slots[0].get()->hit_shape.class_bits, c.trunk_class);
        EXPECT_EQ(boss.part_slots[0].get()->area<HitChain>().nodes[49].target_mask, c.trunk_mask);
        EXPECT_EQ(boss.part_slots[2].get()->hit_shape.class_bits, c.plate_class);
    }
}

TEST_F(GoBoss3Test, TheSecondBodyFacesTheHeroWithin75Degrees)
{
    GoBoss3& boss = make();
    matrix_set_position(boss.world_second, {20.0f, 0.0f, 0.0f});
    hero_pose({.position = {20.0f, 0.0f, -10.0f}}); // along heading 0
    run_fraction(0.01f);
    struct Case {
        float yaw;
        bool faces;
    };
    for (const Case& c :
         {Case{0.0f, true}, Case{1.3f, true}, Case{-1.3f, true}, Case{1.31f, false}, Case{k_pi, false}}) {
        SCOPED_TRACE(c.yaw);
        boss.yaw_second = c.yaw;
        EXPECT_EQ(boss.SecondFacesPlayer(), c.faces);
    }
}

// ---- The think ----------------------------------------------------------------------------------------
// The wait calls the seekers after 270 ticks while any enemy lives and six do, or the creature
// hides among them.
TEST_F(GoBoss3Test, TheWaitRuleCallsTheSeekersAmongManyEnemies)
{
    struct Case {
        std::int32_t enemies;
        std::int32_t state_second;
        std::int32_t state;
    };
    const Case cases[] = {{0, 8, BOSS3_STATE_WAIT},
                          {1, 8, BOSS3_STATE_SEEKERS},
                          {5, 7, BOSS3_STATE_WAIT},
                          {6, 7, BOSS3_STATE_SEEKERS},
                          {1, 7, BOSS3_STATE_WAIT}};
    GoBoss3& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enemies) + " " + std::to_string(c.state_second));
        play_flag(GF_LIVE_ENEMIES) = c.enemies;
        boss.state = BOSS3_STATE_WAIT;
        boss.state_second = c.state_second;
        boss.timer = 271.0f;
        think(boss);
        EXPECT_EQ(boss.state, c.state);
    }
}

// The seekers leave the back's node with the call's effect and sound; the state then waits.
TEST_F(GoBoss3Test, TheSeekersLeaveTheBackWithTheirCall)
{
    lasting_effect(132);
    add_sound(139);
    play_flag(GF_LIVE_ENEMIES) = 20;
    GoBoss3& boss = make();
    take_sounds();
    boss.state = BOSS3_STATE_SEEKERS;
    boss.timer = 0.0f;
    think(boss);
    std::int32_t ribbons = 0;
    goxx_for_each_live(GOXX_SEEKER_RIBBON, [&](GoXx& object) { ribbons += !(object.flags & GO_FLAG_DEAD); });
    EXPECT_GE(ribbons, 1);
    EXPECT_EQ(effects_of(132).size(), 1u);
    const std::vector<std::int32_t> sounds = take_sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 139), sounds.end());
    EXPECT_EQ(boss.state, BOSS3_STATE_WAIT);
}

// The call sends one seeker for every six enemies about on Normal, five on Hard and four on
// Nightmare, and one more: with enough guards near, each flies.
TEST_F(GoBoss3Test, TheSeekersCountFollowsTheEnemiesByDifficulty)
{
    GoBoss3& boss = make();
    for (int i = 0; i < 8; ++i)
        add_enemy(4, k_home + D3DXVECTOR3(-4.0f + static_cast<float>(i), 0.0f, -6.0f));
    struct Case {
        std::uint8_t difficulty;
        std::int32_t enemies;
        std::int32_t seekers;
    };
    for (const Case& c : {Case{0, 5, 1}, Case{0, 20, 4}, Case{1, 20, 5}, Case{2, 20, 6}, Case{2, 3, 1}}) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.enemies));
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_LIVE_ENEMIES) = c.enemies;
        boss.state = BOSS3_STATE_SEEKERS;
        boss.timer = 0.0f;
        think(boss);
        std::int32_t ribbons = 0;
        goxx_for_each_live(GOXX_SEEKER_RIBBON, [&](GoXx& object) {
            ribbons += !(object.flags & GO_FLAG_DEAD);
            go_kill(object);
        });
        obj_sweep_dead();
        EXPECT_EQ(ribbons, c.seekers);
    }
}

// The phase change's timeline: the wide camera at 300, the rumble and 449 at 330, the burst with
// 138 and 150 at 420, the descent after 450 with five auras; then the descent ends at once on the
// floor and releases the camera, and the walk to a waypoint is followed by the facing turn.
TEST_F(GoBoss3Test, ThePhaseChangeRunsItsTimelineAndTheDescentReleasesTheCamera)
{
    lasting_effect(138);
    for (std::int32_t id : {449, 150})
        add_sound(id);
    GoBoss3& boss = make();
    boss.status.hp = boss.status.max_hp * 0.4f;
    boss3_phase_change(boss);
    EXPECT_EQ(boss.status.hp, boss.status.max_hp / 2.0f);
    boss.state_second = BOSS3_SECOND_GONE; // gone: its exit's spatter would fill the bench's effects
    take_sounds();
    std::vector<std::int32_t> heard;
    int ticks = 0;
    const auto run_to = [&](float timer) {
        while (boss.timer < timer && boss.state == BOSS3_STATE_PHASE && ticks < 600) {
            think(boss);
            ++ticks;
            for (std::int32_t id : take_sounds())
                heard.push_back(id);
        }
    };
    run_to(300.0f);
    EXPECT_NE(g_region_camera.forced_index, 3);
    run_to(301.0f);
    EXPECT_EQ(g_region_camera.forced_index, 3);
    EXPECT_TRUE(heard.empty());
    run_to(331.0f);
    EXPECT_EQ(heard, std::vector<std::int32_t>{449});
    EXPECT_EQ(shake().ticks, 90);
    run_to(421.0f);
    EXPECT_EQ(heard, (std::vector<std::int32_t>{449, 150}));
    EXPECT_EQ(effects_of(138).size(), 1u);
    EXPECT_EQ(shake().ticks, 10);
    run_to(1000.0f);
    EXPECT_EQ(boss.state, BOSS3_STATE_DESCEND);
    EXPECT_EQ(effects_of(138).size(), 6u);
    EXPECT_EQ(heard.size(), 2u);

    think(boss);
    EXPECT_EQ(boss.state, BOSS3_STATE_REPOSITION) << "on the floor already";
    EXPECT_EQ(g_region_camera.forced_index, CAMERA_FORCE_RATE_ONLY);
    EXPECT_EQ(boss.attack_count, 1);
    think(boss);
    EXPECT_EQ(boss.state, BOSS3_STATE_REPOSITION) << "the reposition sets out";
    EXPECT_EQ(boss.body.state, 6);
}

// The turn-in plays range 5 and resumes when it ends; the facing turn ends within 0.1 of the
// hero's heading.
TEST_F(GoBoss3Test, TheTurnInResumesAndTheFacingTurnEndsFacing)
{
    GoBoss3& boss = make();
    hero_at({0.0f, 0.0f, -10.0f});
    boss.state = BOSS3_STATE_TURN_IN;
    boss.resume_state = BOSS3_STATE_ORBS;
    boss.timer = 0.0f;
    think(boss);
    EXPECT_EQ(boss.body.state, 5);
    EXPECT_EQ(boss.state, BOSS3_STATE_TURN_IN);
    model_anim_set_time(boss.body.instance, boss.body.instance.stop_time);
    boss.body.instance.state |= MODEL_STATE_ENDED;
    think(boss);
    EXPECT_EQ(boss.state, BOSS3_STATE_ORBS);
    EXPECT_EQ(boss.resume_state, 0);

    boss.state = BOSS3_STATE_FACE;
    boss.timer = 0.0f;
    boss.yaw = 1.0f;
    think(boss);
    EXPECT_EQ(boss.state, BOSS3_STATE_FACE);
    EXPECT_NEAR(boss.control.yaw_target, 0.0f, 1e-5f);
    boss.yaw = 0.05f;
    think(boss);
    EXPECT_NE(boss.state, BOSS3_STATE_FACE);
}

// Each choice's ladder by the ended state, the hero's distance and arranged draws (r in 200
// first, then p in 100 where a branch asks).
TEST_F(GoBoss3Test, TheChoicesFollowTheirLaddersOverTheDraws)
{
    struct Case {
        std::int32_t ended;
        float hero_z; // from the boss: 3 near, 7 between, 8.5 past 64, 12 far
        std::vector<Draw> draws;
        std::int32_t next;
    };
    const Case cases[] = {
        {BOSS3_STATE_WATCH, 3.0f, {{200, 0, 50}}, BOSS3_STATE_ORBS},
        {BOSS3_STATE_WATCH, 3.0f, {{200, 150, 200}}, BOSS3_STATE_FAN_WALK},
        {BOSS3_STATE_WATCH, 12.0f, {{200, 0, 100}}, BOSS3_STATE_FAN_WALK},
        {BOSS3_STATE_WATCH, 12.0f, {{200, 180, 200}}, BOSS3_STATE_REPOSITION},
        {BOSS3_STATE_FAN_WALK, 12.0f, {{200, 0, 100}, {100, 0, 70}}, BOSS3_STATE_ORBS},
        {BOSS3_STATE_SWEEP_WALK, 12.0f, {{200, 140, 200}, {100, 0, 70}}, BOSS3_STATE_FAN_WALK},
        {BOSS3_STATE_FAN_WALK, 3.0f, {{200, 0, 90}, {100, 0, 60}}, BOSS3_STATE_ORBS},
        {BOSS3_STATE_FAN_WALK, 3.0f, {{200, 0, 50}, {100, 60, 100}}, BOSS3_STATE_ORBS},
        {BOSS3_STATE_FAN_WALK, 7.0f, {{200, 150, 200}}, BOSS3_STATE_FAN_WALK},
        {BOSS3_STATE_ORBS, 12.0f, {{200, 0, 60}, {100, 0, 70}}, BOSS3_STATE_ORBS},
        {BOSS3_STATE_ORBS, 3.0f, {{200, 180, 200}, {100, 0, 60}}, BOSS3_STATE_FAN_WALK},
        {BOSS3_STATE_ORBS, 7.0f, {{200, 0, 80}}, BOSS3_STATE_FAN_WALK},
        {BOSS3_STATE_ORBS, 7.0f, {{200, 160, 200}}, BOSS3_STATE_ORBS},
        {BOSS3_STATE_FACE, 3.0f, {{200, 0, 40}}, BOSS3_STATE_ORBS},
        {BOSS3_STATE_FACE, 8.5f, {{200, 0, 60}}, BOSS3_STATE_FAN_WALK},
        {BOSS3_STATE_FACE, 12.0f, {{200, 160, 200}}, BOSS3_STATE_WATCH},
        {BOSS3_STATE_FACE, 12.0f, {{200, 0, 50}}, BOSS3_STATE_FAN_WALK},
        {BOSS3_STATE_FACE, 7.0f, {{200, 180, 200}}, BOSS3_STATE_REPOSITION},
        {BOSS3_STATE_SEEKERS, 7.0f, {}, BOSS3_STATE_WAIT},
        {BOSS3_STATE_REPOSITION, 7.0f, {}, BOSS3_STATE_FACE},
    };
    GoBoss3& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ended) + " at " + std::to_string(c.hero_z));
        hero_at({0.0f, 0.0f, -c.hero_z});
        boss.status.hp = boss.status.max_hp / 2.0f;
        boss.attack_count = 0;
        EXPECT_EQ(choice_after(boss, c.ended, c.draws), c.next);
    }
}

// Choices 4 and 5 hide the arm and draw only p: near with p below 40 (60) the charge, else the
// orbs (after a charge only) and the tail of walks.
TEST_F(GoBoss3Test, AfterTheChargeAndTheStormTheArmHidesAndPDecides)
{
    struct Case {
        std::int32_t ended;
        float hero_z;
        std::vector<Draw> draws;
        std::int32_t next;
    };
    const Case cases[] = {
        {BOSS3_STATE_ARM_CHARGE, 3.0f, {{100, 0, 40}}, BOSS3_STATE_ARM_CHARGE},
        {BOSS3_STATE_ARM_CHARGE, 3.0f, {{100, 40, 100}, {100, 0, 30}}, BOSS3_STATE_ORBS},
        {BOSS3_STATE_ARM_CHARGE, 12.0f, {{100, 30, 100}, {100, 0, 30}, {100, 75, 100}}, BOSS3_STATE_FAN_WALK},
        {BOSS3_STATE_ARM_CHARGE,
         12.0f,
         {{100, 30, 100}, {100, 30, 100}, {100, 0, 30}},
         BOSS3_STATE_REPOSITION},
        {BOSS3_STATE_ARM_CHARGE, 12.0f, {{100, 30, 100}, {100, 30, 100}, {100, 30, 100}}, BOSS3_STATE_WATCH},
        {BOSS3_STATE_ROCK_STORM, 3.0f, {{100, 0, 60}}, BOSS3_STATE_ARM_CHARGE},
        {BOSS3_STATE_ROCK_STORM, 12.0f, {{100, 0, 30}, {100, 75, 100}}, BOSS3_STATE_FAN_WALK},
    };
    GoBoss3& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ended) + " at " + std::to_string(c.hero_z));
        hero_at({0.0f, 0.0f, -c.hero_z});
        boss.status.hp = boss.status.max_hp * 0.2f; // below a quarter: a charge stands
        boss.attack_count = 0;
        boss.SetArmExposed(true);
        boss.part_slots[4].get()->status.def = 1.0f;
        EXPECT_EQ(choice_after(boss, c.ended, c.draws), c.next);
        EXPECT_EQ(boss.part_slots[4].get()->status.def, 999.0f);
        EXPECT_EQ(boss.body.shapes.at(4)->class_bits, k_shut_class);
    }
}

// Above a quarter HP a charge gives way to a walk or the orbs; below it a storm may, and a fan
// walk turns into a sweep; the pressure of many attacks forces the storm.
TEST_F(GoBoss3Test, TheWoundsRuleTheChosenState)
{
    struct Case {
        const char* name;
        std::int32_t ended;
        std::int32_t resume;
        float hp_share;
        std::int32_t attack_count;
        std::vector<Draw> draws;
        std::int32_t next;
    };
    const Case cases[] = {
        {"a charge above a quarter",
         BOSS3_STATE_WATCH,
         0,
         0.5f,
         0,
         {{200, 50, 150}, {3, 1, 2}},
         BOSS3_STATE_ORBS},
        {"a storm below a quarter",
         BOSS3_STATE_TURN_IN,
         BOSS3_STATE_ROCK_STORM,
         0.2f,
         0,
         {{100, 0, 50}, {4, 3, 4}},
         BOSS3_STATE_ARM_CHARGE},
        {"a storm kept",
         BOSS3_STATE_TURN_IN,
         BOSS3_STATE_ROCK_STORM,
         0.2f,
         0,
         {{100, 50, 100}},
         BOSS3_STATE_ROCK_STORM},
        {"a fan walk kept",
         BOSS3_STATE_WATCH,
         0,
         0.2f,
         0,
         {{200, 0, 100}, {100, 75, 100}},
         BOSS3_STATE_FAN_WALK},
        {"the fan walk after a fan walk",
         BOSS3_STATE_FAN_WALK,
         0,
         0.2f,
         0,
         {{200, 150, 200}},
         BOSS3_STATE_SWEEP_WALK},
        {"the fan walk by chance",
         BOSS3_STATE_ORBS,
         0,
         0.2f,
         0,
         {{200, 150, 200}, {100, 0, 70}, {100, 0, 75}},
         BOSS3_STATE_SWEEP_WALK},
        {"the fan walk not after a sweep",
         BOSS3_STATE_SWEEP_WALK,
         0,
         0.2f,
         0,
         {{200, 150, 200}},
         BOSS3_STATE_FAN_WALK},
        {"pressure at half", BOSS3_STATE_REPOSITION, 0, 0.5f, 3, {{100, 0, 30}}, BOSS3_STATE_ROCK_STORM},
        {"no pressure at half", BOSS3_STATE_REPOSITION, 0, 0.5f, 3, {{100, 30, 100}}, BOSS3_STATE_FACE},
    };
    GoBoss3& boss = make();
    hero_at({0.0f, 0.0f, -12.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boss.status.hp = boss.status.max_hp * c.hp_share;
        boss.attack_count = c.attack_count;
        boss.resume_state = c.resume;
        EXPECT_EQ(choice_after(boss, c.ended, c.draws), c.next);
    }
}

// While walking or in the stance a charge, storm, watch or reposition first turns in.
TEST_F(GoBoss3Test, AWalkingBodyTurnsInBeforeItsNextAttack)
{
    GoBoss3& boss = make();
    hero_at({0.0f, 0.0f, -12.0f});
    boss.status.hp = boss.status.max_hp / 2.0f;
    boss_start_range(boss, boss.body, 4, false);
    EXPECT_EQ(choice_after(boss, BOSS3_STATE_WATCH, {{200, 180, 200}}), BOSS3_STATE_TURN_IN);
    EXPECT_EQ(boss.resume_state, BOSS3_STATE_REPOSITION);
    boss.resume_state = 0;
    boss_start_range(boss, boss.body, 14, false);
    EXPECT_EQ(choice_after(boss, BOSS3_STATE_WATCH, {{200, 0, 100}}), BOSS3_STATE_FAN_WALK)
        << "a walk goes on";
}

// The debug keys, read from the host's keyboard, steer the choice only with their switch on: W to the
// sweep, Q to the reposition, Q over W when both are held.
TEST_F(GoBoss3Test, TheDebugKeysSteerTheChoiceOnlyWithTheirSwitch)
{
    if (!video_start()) GTEST_SKIP() << "no host keyboard without the video layer";
    const auto host_key = [](BYTE key, bool down) {
        seam_host_key(nullptr, key, down);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    };
    struct Case {
        std::uint8_t switch_on;
        bool w, q;
        std::int32_t next;
    };
    GoBoss3& boss = make();
    hero_at({0.0f, 0.0f, -7.0f});
    for (const Case& c :
         {Case{0, true, false, BOSS3_STATE_FACE}, Case{0, false, true, BOSS3_STATE_FACE},
          Case{0, true, true, BOSS3_STATE_FACE}, Case{1, false, false, BOSS3_STATE_FACE},
          Case{1, true, false, BOSS3_STATE_SWEEP_WALK}, Case{1, false, true, BOSS3_STATE_REPOSITION},
          Case{1, true, true, BOSS3_STATE_REPOSITION}}) {
        SCOPED_TRACE(testing::Message() << "switch " << int{c.switch_on} << " W " << c.w << " Q " << c.q);
        g_debug_boss_keys = c.switch_on;
        host_key('W', c.w);
        host_key('Q', c.q);
        boss.status.hp = boss.status.max_hp / 2.0f;
        boss.attack_count = 0;
        EXPECT_EQ(choice_after(boss, BOSS3_STATE_REPOSITION, {}), c.next);
    }
    host_key('W', false);
    host_key('Q', false);
    g_debug_boss_keys = 0;
}

// A state that never ends is cut off after 300 ticks, except the phase change and the descent;
// the gauge follows HP only in battle.
TEST_F(GoBoss3Test, TheCutOffSparesThePhaseChangeAndTheDescent)
{
    GoBoss3& boss = make();
    for (const auto& [state, cut] : {std::pair{BOSS3_STATE_FACE, true}, std::pair{BOSS3_STATE_PHASE, false},
                                     std::pair{BOSS3_STATE_DESCEND, false}}) {
        SCOPED_TRACE(state);
        boss.state = state;
        boss.timer = 300.5f;
        boss.stage = 3;
        matrix_set_position(boss.world, k_home + D3DXVECTOR3(0.0f, 5.0f, 0.0f)); // the descent goes on
        boss.control.move_stop_radius = 1.0f;
        think(boss);
        EXPECT_EQ(boss.timer < 300.0f, cut);
    }
    play_flag(GF_BATTLE) = 0;
    EXPECT_FALSE(hooks().shows_gauge(boss));
    play_flag(GF_BATTLE) = 1;
    EXPECT_TRUE(hooks().shows_gauge(boss));
    boss.control.mode = 1;
    EXPECT_FALSE(hooks().shows_gauge(boss)) << "scripted";
}

// ---- The defeat ---------------------------------------------------------------------------------------
// Rewards once, the enemies stopped each tick while the hero lives, the sparks between 120 and
// 330 with one sound, the fade from 150 down to the gauge's release, and the story's flag and
// topic once after 240.
TEST_F(GoBoss3Test, TheDefeatRewardsSparksFadesAndWritesItsStoryOnce)
{
    lasting_effect(281);
    add_sound(151);
    GoBoss3& boss = make();
    boss.status.gold = 100;
    think(boss); // the gauge is the boss's
    boss.status.hp = 0.0f;
    boss.state = BOSS3_STATE_DEFEAT;
    const std::int32_t gold = g_play_state.status.gold;
    take_sounds();
    std::vector<int> spark_ticks;
    std::size_t sparks = 0;
    int sounds = 0;
    for (int tick = 1; tick <= 400; ++tick) {
        if (tick == 100) {
            GoActor& enemy = add_enemy(4, {30.0f, 0.0f, 0.0f});
            think(boss);
            EXPECT_LT(enemy.status.hp, 1.0f) << "the stop repeats";
        } else {
            think(boss);
        }
        if (effects_of(281).size() > sparks) spark_ticks.push_back(tick);
        sparks = effects_of(281).size();
        for (std::int32_t id : take_sounds())
            sounds += id == 151;
        if (tick == 150) {
            EXPECT_EQ(boss.alpha, 1.0f);
        }
        if (tick == 152) {
            EXPECT_LT(boss.alpha, 1.0f);
        }
        if (tick == 240) {
            EXPECT_EQ(play_flag(GF_BOSS3_DEFEATED), 0);
        }
        if (tick == 241) {
            EXPECT_EQ(play_flag(GF_BOSS3_DEFEATED), 1);
        }
    }
    EXPECT_EQ(g_play_state.status.gold, gold + 100) << "rewarded once";
    EXPECT_EQ(boss.body.state, 1);
    ASSERT_FALSE(spark_ticks.empty());
    EXPECT_GE(spark_ticks.front(), 121);
    EXPECT_LE(spark_ticks.back(), 329);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(boss.alpha, 0.0f);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, 0u);
    EXPECT_EQ(g_play_state.topics[9].known, 1);
}

// With the hero down the story waits; a time attack only ends the battle.
TEST_F(GoBoss3Test, TheDefeatsEndWaitsForTheHeroAndATimeAttackOnlyEndsTheBattle)
{
    for (const std::uint8_t time_attack : {0, 1}) {
        SCOPED_TRACE(int(time_attack));
        play_flag(GF_TIME_ATTACK) = time_attack;
        play_flag(GF_BOSS3_DEFEATED) = 0;
        GoBoss3& boss = make();
        boss.status.hp = 0.0f;
        boss.state = BOSS3_STATE_DEFEAT;
        g_play_state.status.hp = 0.0f;
        for (int tick = 0; tick < 260; ++tick)
            think(boss);
        EXPECT_EQ(play_flag(GF_BOSS3_DEFEATED), 0);
        EXPECT_EQ(play_flag(GF_BATTLE), time_attack ? 0 : 1);
        g_play_state.status.hp = 10.0f;
        think(boss);
        EXPECT_EQ(play_flag(GF_BOSS3_DEFEATED), time_attack ? 0 : 1);
        remove_boss(boss);
    }
}

// ---- The second body ----------------------------------------------------------------------------------
// The creature's next state by the one that ended, the guards about, the hero's distance and the
// draws (a stand and the wait under draw their own first); a summon becomes a stand once the hero is
// down.
TEST_F(GoBoss3Test, TheSecondBodysChoiceFollowsItsTable)
{
    struct Case {
        const char* name;
        std::int32_t ended;
        std::int32_t enemies;
        float hero_z; // from the creature
        std::int32_t prev;
        std::vector<Draw> draws;
        std::int32_t next;
    };
    const Case cases[] = {
        {"a strike, near, facing", 4, 2, 3.0f, 7, {{100, 0, 35}}, 4},
        {"a strike, far: a summon", 4, 2, 12.0f, 7, {{100, 0, 35}, {100, 0, 10}}, 1},
        {"a strike, the guards full, far: a stand", 5, 6, 12.0f, 7, {{100, 35, 100}, {100, 0, 10}}, 3},
        {"a strike, the guards full, near: a dive", 5, 6, 3.0f, 7, {{100, 35, 100}, {100, 0, 10}}, 6},
        {"a jump: a summon", 2, 2, 12.0f, 7, {{100, 0, 100}, {100, 0, 70}}, 1},
        {"the first jump: a stand", 2, 2, 12.0f, 0, {{100, 0, 100}, {100, 0, 70}}, 3},
        {"a stand, near, facing", 3, 2, 3.0f, 7, {{100, 35, 100}, {100, 0, 40}}, 4},
        {"a stand, near, the hero behind", 3, 2, -3.0f, 7, {{100, 35, 100}, {100, 0, 40}}, 5},
        {"a stand: a summon", 3, 2, 12.0f, 7, {{100, 35, 100}, {100, 0, 100}, {100, 0, 50}}, 1},
        {"a stand, the guards full: a dive",
         3,
         6,
         12.0f,
         7,
         {{100, 35, 100}, {100, 0, 100}, {100, 0, 50}},
         6},
        {"the first wait under: a jump", 7, 2, 12.0f, 0, {{301, 61, 301}}, 2},
        {"under after a dive: a glide", 7, 2, 12.0f, 6, {{301, 61, 301}}, 10},
        {"a dive: under", 6, 2, 12.0f, 7, {{100, 0, 10}}, 7},
        {"a dive: a glide", 6, 2, 12.0f, 7, {{100, 10, 100}}, 10},
        {"a dive among six: hiding", 6, 6, 12.0f, 7, {{100, 0, 100}}, 8},
        {"a glide: a jump", 10, 2, 12.0f, 7, {}, 2},
        {"after a dive: a glide", 9, 2, 12.0f, 6, {}, 10},
        {"otherwise: a jump", 9, 2, 12.0f, 7, {}, 2},
    };
    GoBoss3& boss = make();
    matrix_set_position(boss.world_second, {20.0f, 0.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero_pose({.position = {20.0f, 0.0f, -c.hero_z}});
        run_fraction(0.01f);
        play_flag(GF_LIVE_ENEMIES) = c.enemies;
        boss.state = BOSS3_STATE_WAIT;
        boss.timer = 0.0f;
        boss.yaw_second = 0.0f;
        boss.state_second = c.ended;
        boss.prev_state_second = c.prev;
        boss.timer_second = 301.0f;
        boss.count = 1;
        arrange_draws(c.draws);
        think(boss);
        EXPECT_EQ(boss.state_second, c.next);
        EXPECT_EQ(boss.prev_state_second, c.ended);
        matrix_set_position(boss.world_second, {20.0f, 0.0f, 0.0f});
    }
    g_play_state.status.hp = 0.0f;
    boss.state_second = BOSS3_SECOND_STRIKE_FRONT;
    boss.timer_second = 301.0f;
    play_flag(GF_LIVE_ENEMIES) = 2;
    arrange_draws({{100, 35, 100}, {100, 0, 10}});
    think(boss);
    EXPECT_EQ(boss.state_second, BOSS3_SECOND_STAND) << "no summon for a fallen hero";
}

// The strike in front lands once at frame 189 ahead of the head, shaking the arena; the strike
// behind sweeps once from frame 141, turned with the creature.
TEST_F(GoBoss3Test, TheStrikesFireOnceOnTheirFrames)
{
    for (std::int32_t effect : {129, 130})
        lasting_effect(effect);
    for (std::int32_t id : {136, 137})
        add_sound(id);
    GoBoss3& boss = make();
    matrix_set_position(boss.world_second, {20.0f, 0.0f, 0.0f});
    struct Case {
        std::int32_t state, range, frame, effect;
    };
    for (const Case& c : {Case{4, 5, 189, 129}, Case{5, 4, 141, 130}}) {
        SCOPED_TRACE(c.state);
        boss.state_second = c.state;
        boss.timer_second = 0.0f;
        think(boss); // the set-up plays the range
        EXPECT_EQ(boss.second.state, c.range);
        take_sounds();
        for (int tick = 0; tick < 2; ++tick) {
            model_anim_set_time(boss.second.instance, static_cast<float>(c.frame));
            think(boss);
        }
        EXPECT_EQ(effects_of(c.effect).size(), 1u);
        if (c.effect == 129) {
            const D3DXVECTOR3 at = matrix_position(effects_of(129)[0]->world);
            EXPECT_EQ(at.y, 0.0f) << "on the floor";
            EXPECT_EQ(shake().ticks, 15);
            const std::vector<std::int32_t> sounds = take_sounds();
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 137), 1);
        }
    }
}

// The creature's own ranges carry it under the floor and back: underground it lies 2.5 below its
// place, the jump raises it from there, the exit sinks it 3; its head's tip and its hit points go
// with it, whatever the instance's matrix.
TEST_F(GoBoss3Test, TheCreaturesRangesLowerAndRaiseItsWholeFigure)
{
    GoBoss3& boss = make();
    constexpr float tip = 2.6f;
    constexpr std::uint32_t head_point = 4;
    constexpr float head = 2.2f;
    matrix_set_position(boss.world_second, {20.0f, -1.0f, 0.0f});
    struct Case {
        std::int32_t range;
        float along; // of the range's keys
        float lift;
    };
    for (const Case& c :
         {Case{0, 0.5f, 0.0f}, Case{1, 0.0f, -2.5f}, Case{1, 0.8f, -2.5f}, Case{2, 0.0f, -2.5f},
          Case{2, 0.5f, -1.25f}, Case{2, 1.0f, 0.0f}, Case{6, 0.0f, 0.0f}, Case{6, 1.0f, -3.0f}}) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " at " << c.along);
        boss_start_range(boss, boss.second, c.range, false);
        const ModelInstance& instance = boss.second.instance;
        model_anim_set_time(boss.second.instance,
                            instance.range_start + c.along * (instance.range_end - instance.range_start));
        hook(hooks().after_pose, boss);
        const std::optional<Boss3Node> node = boss3_node(boss.models[1], "f_0009");
        ASSERT_TRUE(node.has_value());
        EXPECT_NEAR(node->at.y, -1.0f + tip + c.lift, 1e-4f);
        model_update_points(*boss.models[1]);
        EXPECT_NEAR(boss.models[1]->points[head_point].position.y, -1.0f + head + c.lift, 1e-4f);
    }
}

// A looping range shows its end once it has run through and goes on looping: the states that wait
// out a held arm, a walk or the creature's hiding read that end.
TEST_F(GoBoss3Test, LoopingRangesShowTheirEndAndGoOn)
{
    GoBoss3& boss = make();
    struct Case {
        bool creature;
        std::int32_t range;
    };
    for (const Case& c : {Case{false, 0}, Case{false, 4}, Case{false, 6}, Case{false, 8}, Case{false, 10},
                          Case{false, 14}, Case{true, 0}, Case{true, 1}}) {
        SCOPED_TRACE(testing::Message() << (c.creature ? "creature" : "colossus") << " range " << c.range);
        BossBody& body = c.creature ? boss.second : boss.body;
        boss_start_range(boss, body, c.range, false);
        const float length = body.instance.range_end - body.instance.range_start;
        model_anim_advance(body.instance, length * 0.5f);
        EXPECT_FALSE(boss_range_ended(body));
        model_anim_advance(body.instance, length);
        EXPECT_TRUE(boss_range_ended(body));
        EXPECT_EQ(body.instance.range, static_cast<std::uint32_t>(c.range));
        EXPECT_LT(body.instance.time, body.instance.range_start + length * 0.5f + 1.0f) << "round again";
    }
}

// The jump holds its timer at 18 while the creature is still below the floor.
TEST_F(GoBoss3Test, TheJumpWaitsForTheCreatureToComeUp)
{
    GoBoss3& boss = make();
    boss.state_second = BOSS3_SECOND_JUMP;
    boss.timer_second = 0.0f;
    think(boss);
    matrix_set_position(boss.world_second, {20.0f, -3.0f, 0.0f});
    boss.timer_second = 19.0f;
    think(boss);
    EXPECT_FLOAT_EQ(boss.timer_second, 18.01f);
    EXPECT_EQ(boss.state_second, BOSS3_SECOND_JUMP);
    matrix_set_position(boss.world_second, {20.0f, 0.0f, 0.0f});
    boss.timer_second = 19.0f;
    think(boss);
    EXPECT_FLOAT_EQ(boss.timer_second, 20.0f);
}

// Leaving, the creature fells every guard by alpha 0.25 and is parked far off once gone.
TEST_F(GoBoss3Test, TheExitFellsTheGuardsAndParksTheCreature)
{
    GoBoss3& boss = make();
    GoActor& guard = add_enemy(4, {20.0f, 0.0f, 4.0f});
    ASSERT_GE(guard.status.hp, 1.0f);
    boss.state_second = BOSS3_SECOND_EXIT;
    boss.timer_second = 5.0f;
    boss.alpha_second = 0.25f;
    think(boss);
    EXPECT_EQ(guard.status.hp, 0.0f);
    boss.alpha_second = 0.001f;
    boss.timer_second = 200.0f;
    think(boss);
    EXPECT_EQ(boss.state_second, BOSS3_SECOND_GONE);
    think(boss);
    EXPECT_EQ(matrix_position(boss.world_second).x, -20000.0f);
    EXPECT_EQ(boss.second_on_floor, 0);
}

// A glow that ended by itself is not stopped again when the next jump starts its own.
TEST_F(GoBoss3Test, AnEndedGlowIsLeftAlone)
{
    lasting_effect(134);
    GoBoss3& boss = make();
    boss.state_second = BOSS3_SECOND_JUMP;
    boss.timer_second = 0.0f;
    think(boss);
    GoEffect* glow = boss.second_effect.get();
    ASSERT_NE(glow, nullptr);
    go_kill(*glow);
    obj_sweep_dead();
    GoEffect* other = boss3_effect(boss, 134, k_home);
    ASSERT_NE(other, nullptr);
    boss.timer_second = 0.0f;
    think(boss);
    EXPECT_EQ(other->stop_request, 0);
}

// In script mode 2 the creature bursts out under the hero once, its count held at 18 until it is
// out of the floor and stopped at 40, and its landing knocks him down away from the colossus, once;
// without a hero nothing starts.
TEST_F(GoBoss3Test, TheScriptedJumpBurstsOutUnderTheHeroAndKnocksHimDown)
{
    add_sound(134);
    GoBoss3& boss = make();
    command({BOSS_CMD_SCRIPT_MODE, 2});
    take_sounds();
    int blows = 0;
    bool was_landed = false, held = false;
    for (int tick = 0; tick < 120; ++tick) {
        run(1);
        const D3DXVECTOR3 at = matrix_position(boss.world_second);
        if (tick == 0) {
            EXPECT_NEAR(at.x, 23.9f, 1e-4f);
            EXPECT_NEAR(at.z, -8.5f, 1e-4f);
        }
        if (boss.landed && !was_landed) {
            ++blows;
            EXPECT_GT(hero_hurt_timer(), 100);
        }
        was_landed = boss.landed != 0;
        // Its own tick count: held at 18 while the creature is still under the floor, 40 at the end.
        if (at.y < -0.2f) {
            EXPECT_LT(boss.timer_second, 19.0f) << tick;
        }
        held = held || (at.y < -0.2f && std::fabs(boss.timer_second - 18.01f) < 1e-3f);
        EXPECT_LE(boss.timer_second, 41.0f) << tick;
    }
    EXPECT_EQ(blows, 1);
    EXPECT_TRUE(held) << "the creature rose slower than its count";
    EXPECT_FLOAT_EQ(boss.timer_second, 41.0f) << "its end reached";
    EXPECT_EQ(boss.state_second, BOSS3_SECOND_JUMP);
    const std::vector<std::int32_t> sounds = take_sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 134), 1) << "its set-up once";
}

TEST_F(GoBoss3Test, WithoutAHeroTheScriptedJumpWaits)
{
    GoBoss3& boss = make();
    g_player = nullptr;
    const D3DXVECTOR3 before = matrix_position(boss.world_second);
    command({BOSS_CMD_SCRIPT_MODE, 2});
    hook(hooks().scripted, boss);
    EXPECT_EQ(matrix_position(boss.world_second), before);
    EXPECT_EQ(boss.state_second, BOSS3_SECOND_UNDERGROUND);
}

// The summon at frame 122 sets its guards (cast 62) down at level difficulty + 17: one, or two by
// 1 in 3, and on Hard one more by d squared x 5 in 100, never past six about; with six about none
// comes, though its call still sounds.
TEST_F(GoBoss3Test, TheSummonSetsItsGuardsDownByTheDrawsAndTheCount)
{
    constexpr std::int32_t guard_cast = 62;
    add_sound(138);
    enemy_world_record(guard_cast, 51);
    GoBoss3& boss = make();
    struct Case {
        const char* name;
        std::uint8_t difficulty;
        std::int32_t about;
        std::vector<Draw> draws;
        int guards;
    };
    const Case cases[] = {
        {"one", 0, 0, {{3, 1, 3}}, 1},
        {"two", 0, 0, {{3, 0, 1}}, 2},
        {"two, cut by five about", 0, 5, {{3, 0, 1}}, 1},
        {"six about: none", 0, 6, {{3, 0, 1}}, 0},
        {"Hard: one more", 2, 0, {{3, 1, 3}, {100, 0, 20}}, 2},
        {"Hard: none more", 2, 0, {{3, 1, 3}, {100, 20, 100}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_LIVE_ENEMIES) = c.about;
        boss.state_second = BOSS3_SECOND_SUMMON;
        boss.timer_second = 0.0f;
        think(boss); // the set-up plays the summon's range
        model_anim_set_time(boss.second.instance, 122.0f);
        boss.count = 0;
        take_sounds();
        arrange_draws(c.draws);
        think(boss);
        std::vector<GoActor*> guards;
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
            if (actor->cast == guard_cast && !(actor->flags & GO_FLAG_DEAD)) guards.push_back(actor);
        }
        EXPECT_EQ(guards.size(), static_cast<std::size_t>(c.guards));
        for (const GoActor* guard : guards)
            EXPECT_EQ(guard->status.level, c.difficulty + 17);
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 138), 1);
        for (GoActor* guard : guards)
            go_kill(*guard);
        obj_sweep_dead();
    }
}

// Deep under the floor (y -7) while its guards are many; with fewer than three it leaves by 5 in
// 1000 a tick, rising to just under the floor, and its next state is chosen. None about leaves no
// surer: the later ways out are never reached.
TEST_F(GoBoss3Test, HidingWaitsDeepUntilTheGuardsAreFew)
{
    GoBoss3& boss = make();
    struct Case {
        const char* name;
        std::int32_t about;
        std::vector<Draw> draws;
        bool leaves;
    };
    const Case cases[] = {
        {"six", 6, {}, false},
        {"three", 3, {}, false},
        {"two, the draw missed", 2, {{1000, 5, 1000}}, false},
        {"none, the draw missed", 0, {{1000, 5, 1000}}, false},
        {"two, the draw hit", 2, {{1000, 0, 5}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        matrix_set_position(boss.world_second, {20.0f, 0.0f, 0.0f});
        play_flag(GF_LIVE_ENEMIES) = c.about;
        boss.state_second = BOSS3_SECOND_HIDING;
        boss.timer_second = 0.0f;
        arrange_draws(c.draws);
        think(boss);
        if (c.leaves) {
            EXPECT_NE(boss.state_second, BOSS3_SECOND_HIDING);
            EXPECT_FLOAT_EQ(boss.world_second._42, -0.4f);
        } else {
            EXPECT_EQ(boss.state_second, BOSS3_SECOND_HIDING);
            EXPECT_FLOAT_EQ(boss.world_second._42, -7.0f);
        }
    }
}

// The landing blow is reckoned from the colossus, not the creature: the hero, due south of it, is
// knocked down facing along that line, pushed 1.2 along it, hurt for 120 ticks and charged.
TEST_F(GoBoss3Test, TheLandingBlowKnocksTheHeroAlongTheLineFromTheColossus)
{
    GoBoss3& boss = make();
    hero_at({0.0f, 0.0f, -26.0f});
    matrix_set_position(boss.world_second, {30.0f, 0.0f, -9.0f}); // aside: its own line would differ
    play_flag(GF_ITEM_COUNT + 72) = 1;
    play_flag(GF_MAGIC_LEVEL_0) = 1;
    g_play_state.selected_magic = 72;
    g_play_state.magic_charge = 0.0f;
    g_play_state.charge_level = 0;
    const D3DXVECTOR3 push = hero().push_velocity;
    boss3_landing_blow(boss);
    EXPECT_NEAR(hero().facing, -k_pi / 2.0f, 1e-4f);
    EXPECT_NEAR(hero().attack_facing, -k_pi / 2.0f, 1e-4f);
    EXPECT_NEAR(hero().push_velocity.x - push.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hero().push_velocity.z - push.z, -1.2f, 1e-4f);
    EXPECT_EQ(hero_hurt_timer(), 120);
    EXPECT_TRUE(g_play_state.magic_charge > 0.0f || g_play_state.charge_level > 0) << "charged";
}

// Leaving, the creature drips green pools from its nodes, larger between 60 and 120 ticks.
TEST_F(GoBoss3Test, TheExitDripsLargerPoolsInItsMiddleTicks)
{
    lasting_effect(215);
    GoBoss3& boss = make();
    matrix_set_position(boss.world_second, {20.0f, 0.0f, 0.0f});
    play_flag(GF_LIVE_ENEMIES) = 0;
    const auto pools = [] {
        std::vector<GoXx*> found;
        for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
            auto* object = static_cast<GoXx*>(g_pool_xx.active[i]);
            if (!(object->flags & GO_FLAG_DEAD) && object->role == GOXX_GROUND_DECAL) found.push_back(object);
        }
        return found;
    };
    struct Case {
        float timer, smallest, largest;
    };
    for (const Case& c : {Case{30.0f, 2.4f, 4.0f}, Case{90.0f, 4.8f, 8.0f}}) {
        SCOPED_TRACE(c.timer);
        for (GoXx* pool : pools())
            go_kill(*pool);
        obj_sweep_dead();
        boss.state_second = BOSS3_SECOND_EXIT;
        for (int tick = 0; tick < 300 && pools().empty(); ++tick) {
            boss.timer_second = c.timer;
            think(boss);
        }
        ASSERT_FALSE(pools().empty()) << "it drips";
        for (const GoXx* pool : pools()) {
            EXPECT_GE(pool->area<GroundDecal>().params.size, c.smallest);
            EXPECT_LE(pool->area<GroundDecal>().params.size, c.largest);
        }
    }
}

} // namespace
