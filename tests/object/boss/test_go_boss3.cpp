#include "core/errors.h"
#include "core/maths.h"
#include "doubles/boss_classes_scope.h"
#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "lib/demo_boss3.h"
#include "lib/map_writer.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_mesh.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

const D3DXVECTOR3 k_home(23.9f, 0.0f, 16.0f);
constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_statue_flash = 279;
constexpr const char* k_statue_model = "data\\map\\mapobj\\zou02\\zou02.qmo";
constexpr std::uint32_t k_shut_class = HIT_ENEMY | HIT_ACTIVE;

class GoBoss3Test : public BossWorldTest {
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

    static GoBoss3& make() { return static_cast<GoBoss3&>(made_boss(k_home)); }
    // One step of the frame of the length, a whole tick or not.
    void step_of(float length, bool whole) { step(2, whole, length); }
    // The class's hook alone on a step of the length.
    static void hook(void (*run)(GoBoss&), GoBoss3& boss, float length = 1.0f, bool whole = true)
    {
        g_frame_step = length;
        g_whole_tick = whole;
        run(boss);
        g_whole_tick = 0;
        g_frame_step = 1.0f;
    }
    static const BossHooks& hooks() { return boss_class(GO_CLASS_BOSS3)->hooks; }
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
    EXPECT_EQ(boss.state_second, 7);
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
        g_play_state.game_flags[GF_DIFFICULTY] = c.difficulty;
        g_play_state.game_flags[GF_EASY] = c.easy;
        GoBoss3& boss = make();
        for (std::size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            GoXx* part = boss.part_slots[i].get();
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->area<HitChain>().owner_kind, made[i].owner_kind);
            EXPECT_EQ(part->area<HitChain>().node_count, made[i].nodes);
            EXPECT_EQ(part->area<HitChain>().notify, made[i].notify);
            if (made[i].def_999) EXPECT_EQ(part->status.def, 999.0f);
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
    struct Case {
        std::uint8_t difficulty, easy, time_attack, retries;
        float atk, def;
    };
    const Case cases[] = {{0, 1, 0, 9, -8.0f, -5.0f},     {0, 1, 0, 10, -15.5f, -13.75f},
                          {0, 1, 0, 60, -53.0f, -76.25f}, {0, 1, 1, 60, -8.0f, -5.0f},
                          {1, 1, 0, 60, -8.0f, -5.0f},    {0, 0, 0, 60, 1.0f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.easy) + " " +
                     std::to_string(c.time_attack) + " " + std::to_string(c.retries));
        auto& flags = g_play_state.game_flags;
        flags[GF_DIFFICULTY] = c.difficulty;
        flags[GF_EASY] = c.easy;
        flags[GF_TIME_ATTACK] = c.time_attack;
        flags[GF_RETRY_COUNT] = c.retries;
        GoBoss3& boss = make();
        EXPECT_FLOAT_EQ(boss.status.atk, BOSS_WORLD_ATK + c.atk);
        EXPECT_FLOAT_EQ(boss.status.def, BOSS_WORLD_DEF + c.def);
        remove_boss(boss);
    }
}

TEST_F(GoBoss3Test, AMissingModelOfAnyOfTheFourIsFatalWithItsPlaceAndPath)
{
    for (std::size_t missing = 0; missing < 4; ++missing) {
        SCOPED_TRACE(missing);
        std::vector<BossClass> rows(boss_game_classes().begin(), boss_game_classes().end());
        std::array<const char*, 4> paths = {boss3_model_paths[0], boss3_model_paths[1], boss3_model_paths[2],
                                            boss3_model_paths[3]};
        paths[missing] = "data\\enemy\\boss3\\gone.qmo";
        for (BossClass& row : rows)
            if (row.info.class_code == GO_CLASS_BOSS3) row.model_paths = paths;
        const BossClassesScope scope(rows);
        try {
            make_boss(k_home);
            ADD_FAILURE() << "the boss was made";
        } catch (const RuntimeError& error) {
            const std::string text = error.text;
            EXPECT_NE(text.find("gone.qmo"), std::string::npos) << text;
            EXPECT_NE(text.find("go_boss3(164)"), std::string::npos) << text;
        }
        EXPECT_EQ(g_pool_boss3.count, 0);
    }
}

// Model 0 with ten points: the parts on shapes past them stay where they were.
TEST_F(GoBoss3FewPointsTest, PartsOnMissingShapesKeepTheirPlaces)
{
    auto& boss = static_cast<GoBoss3&>(made_boss(k_home));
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
    const Case cases[] = {{0, 1.0f, 0, 0.25f}, {0, 1.0f, 1, 0.0f},  {13, 1.0f, 0, 0.25f}, {14, 1.0f, 1, 0.5f},
                          {26, 1.0f, 1, 0.5f}, {26, 0.2f, 1, 0.0f}, {0, 0.2f, 0, 0.0f}};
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
        g_play_state.game_flags[GF_DIFFICULTY] = c.difficulty;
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
    const Case cases[] = {{"above half", 1.0f, {100.0f, 100.0f}, 0, -1.0f},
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
        if (c.hp_after >= 0.0f) EXPECT_FLOAT_EQ(boss.status.hp, max * c.hp_after);
        if (c.state == BOSS3_STATE_DEFEAT) {
            EXPECT_EQ(boss.state_second, 7) << "no phase change";
            EXPECT_EQ(boss.part_slots[3].get()->status.def, 999.0f);
            boss.timer = 5.0f;
            boss.part_slots[0].get()->area<HitChain>().damage_taken = 1.0f;
            run(1);
            EXPECT_EQ(boss.timer, 5.0f) << "state 25 is entered once";
        }
        if (c.state == BOSS3_STATE_PHASE) {
            EXPECT_EQ(boss.state_second, 11);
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
    const Case cases[] = {
        {241.0f, 2, true, 13}, {241.0f, 2, false, 0}, {240.0f, 2, true, 0}, {241.0f, 1, true, 0}};
    GoBoss3& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timer) + " " + std::to_string(c.actors) + " " +
                     std::to_string(c.lucky));
        clear_actors();
        fill_actors(c.actors);
        boss.state = 0;
        boss.timer = c.timer;
        rand_arrange(first_value(c.lucky ? +[](std::int32_t v) { return v % 100 < 20; }
                                         : +[](std::int32_t v) { return v % 100 >= 20; }),
                     1);
        hook(hooks().after_damage, boss);
        EXPECT_EQ(boss.state, c.state);
        if (c.state == 13) EXPECT_EQ(boss.timer, 0.0f);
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
    const std::size_t main = shadow_draws(15, 0, 0.5f);
    const std::size_t second = shadow_draws(14, 1, 1.0f);
    EXPECT_GT(main, 0u);
    EXPECT_GT(second, 0u);
    EXPECT_EQ(shadow_draws(15, 1, 1.0f), main + second);
    EXPECT_EQ(shadow_draws(0, 0, 1.0f), 0u);
    EXPECT_EQ(shadow_draws(26, 1, 0.005f), second) << "too faint for body 0's";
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
    boss.state = 15;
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

// ---- The statue ---------------------------------------------------------------------------------------
// 127 stands the statue 3.5 over the boss in the flash of 279, the same each time; 126 sinks it at
// the boss's x and z of the command's time.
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

} // namespace
