// The melee walkers on the bench: kind 3's pattern (walk choice, giving up, the attack branches
// and the lunge) and the trait of each other walker. A think is called by itself where a case
// rests on its inputs; whole ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"

#include "game/g_tick.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_run_to_target = 0x400;
constexpr std::int32_t k_walk_to_target = 16;

class EnemyWalkerTest : public EnemyWorldTest {
protected:
    // The attack started: action 7, the stop for `ticks` and a cooldown of ticks + 0..span-1.
    static void expect_attack(const GoActor& enemy, std::int32_t ticks, std::int32_t span)
    {
        EXPECT_EQ(action(enemy), 7);
        EXPECT_EQ(enemy.ai.move_command, 1);
        EXPECT_EQ(enemy.ai.command_timer, ticks);
        EXPECT_GE(enemy.ai.cooldown, ticks);
        EXPECT_LT(enemy.ai.cooldown, ticks + span);
    }
    static float length(const D3DXVECTOR3& v) { return D3DXVec3Length(&v); }
};

// ---- Kind 3 ------------------------------------------------------------------------------------------

// Run at the hero for 30-59 ticks; beyond 5.0 stand instead about 7 times in 100.
TEST_F(EnemyWalkerTest, Kind03ChoosesARunAndBeyondFiveSometimesAStop)
{
    GoActor& enemy = fighter(3);
    for (const float distance : {4.0f, 6.0f}) {
        SCOPED_TRACE(distance);
        int stops = 0;
        constexpr int k_choices = 2000;
        for (int i = 0; i < k_choices; ++i) {
            target_at(enemy, distance, 1.0f);
            enemy_set_move(enemy, 0, 0);
            think(enemy);
            const std::int32_t timer = enemy.ai.command_timer;
            ASSERT_GE(timer, 30);
            ASSERT_LT(timer, 60);
            if (enemy.ai.move_command == 2)
                ++stops;
            else
                ASSERT_EQ(enemy.ai.move_command, k_run_to_target);
        }
        if (distance < 5.0f)
            EXPECT_EQ(stops, 0);
        else
            EXPECT_NEAR(stops, 140, 40);
    }
}

TEST_F(EnemyWalkerTest, Kind03GivesUpBeyondFifteenEvenMidSwing)
{
    for (const bool swinging : {false, true}) {
        GoActor& enemy = fighter(3);
        if (swinging) enemy.script.RequestAction(7, false);
        target_at(enemy, 15.01f);
        think(enemy);
        EXPECT_EQ(enemy.ai.state, ACTOR_AI_IDLE) << swinging;
        target_at(enemy, 14.9f);
        enemy.ai.state = ACTOR_AI_ALERT;
        think(enemy);
        EXPECT_EQ(enemy.ai.state, ACTOR_AI_ALERT) << swinging;
        go_kill(enemy);
    }
}

// Within 0.75 it strikes when ready and facing within pi/4; within 2.5 one time in ten.
TEST_F(EnemyWalkerTest, Kind03StrikesCloseWhenReadyAndFacingAndFartherByChance)
{
    struct Case {
        const char* name;
        float distance;
        float facing_off;
        bool airborne;
        std::int32_t cooldown;
        bool chance; // the draw of the chance branch passes
        bool strikes;
    };
    const Case cases[] = {
        {"close, 0.7 rad off", 0.74f, 0.7f, false, 0, false, true},
        {"close, 0.8 rad off", 0.74f, 0.8f, false, 0, false, false},
        {"close, in the air", 0.74f, 0.0f, true, 0, false, false},
        {"close, cooling down", 0.74f, 0.0f, false, 3, false, false},
        {"at 2.4, the chance passing", 2.4f, 0.0f, false, 0, true, true},
        {"at 2.4, the chance failing", 2.4f, 0.0f, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(3);
        target_at(enemy, c.distance, c.facing_off);
        enemy.on_ground = c.airborne ? 0 : 1;
        enemy.ai.cooldown = c.cooldown;
        if (c.chance)
            rand_arrange(first_value([](std::int32_t v) { return v % 1000 < 100; }), 1);
        else
            rand_arrange(first_value([](std::int32_t v) { return v % 1000 >= 100; }), 1);
        think(enemy);
        EXPECT_EQ(action(enemy) == 7, c.strikes);
        if (c.strikes) expect_attack(enemy, 75, 60);
        go_kill(enemy);
    }
}

// The first 24 ticks of an attack's stop carry a push falling from 0.05; never within 2.5 of the
// hero once the swing is over, nor a push already spent.
TEST_F(EnemyWalkerTest, Kind03LungesOnlyOutsideTheAttackBranches)
{
    struct Case {
        const char* name;
        float distance;
        std::int32_t timer;
        float push;
        float pushed;
    };
    const Case cases[] = {
        {"timer 75", 3.0f, 75, 0.1f, 0.05f},         {"timer 63", 3.0f, 63, 0.1f, 0.025f},
        {"timer 52", 3.0f, 52, 0.1f, 0.05f / 24.0f}, {"timer 51", 3.0f, 51, 0.1f, 0.1f},
        {"a spent push", 3.0f, 70, 0.004f, 0.004f},  {"near the hero, the swing over", 2.0f, 70, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(3);
        target_at(enemy, c.distance);
        enemy.ai.cooldown = 5; // no strike
        enemy_set_move(enemy, 1, c.timer);
        enemy.push_velocity = D3DXVECTOR3(c.push * 0.6f, 0.0f, c.push * 0.8f);
        think(enemy);
        EXPECT_NEAR(length(enemy.push_velocity), c.pushed, 1e-6f);
        EXPECT_NEAR(enemy.push_velocity.z / enemy.push_velocity.x, 0.8f / 0.6f, 1e-4f) << "along itself";
        go_kill(enemy);
    }
}

// In the world: it notices a hero 6 units ahead, runs up and strikes; the hero loses HP once per
// swing, and no second swing comes within the cooldown.
TEST_F(EnemyWalkerTest, Kind03NoticesWalksUpAndStrikesOncePerSwing)
{
    hero_pose({.position = {0.0f, 0.0f, 0.0f}, .facing = k_pi / 2.0f});
    GoActor& enemy = add_enemy(3, {0.0f, 0.0f, -6.0f}, 180); // facing +z, at the hero
    std::vector<int> swings, hits;
    float hp = hero_hp();
    // Swings that start in the last 30 ticks are not counted: their hit may come after the end.
    for (int tick = 0; tick < 430; ++tick) {
        const std::int32_t was = action(enemy);
        run();
        if (action(enemy) == 7 && was != 7 && tick < 400) swings.push_back(tick);
        if (hero_hp() < hp) hits.push_back(tick);
        hp = hero_hp();
    }
    EXPECT_EQ(enemy.ai.state, ACTOR_AI_ALERT);
    ASSERT_GE(swings.size(), 2u);
    // A swing begun by chance from 2.5 away may fall short, and none lands twice.
    EXPECT_GE(hits.size(), 1u);
    EXPECT_LE(hits.size(), swings.size());
    EXPECT_GT(hits.front(), swings.front());
    for (std::size_t i = 1; i < swings.size(); ++i)
        EXPECT_GE(swings[i] - swings[i - 1], 75) << "within the cooldown";
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_GE(hits[i] - hits[i - 1], 75);
    EXPECT_GT(hero_hurt_timer(), 0);
}

// ---- Kind 5 -------------------------------------------------------------------------------------------

TEST_F(EnemyWalkerTest, Kind05HopsOntoTheStepChasingTheHero)
{
    hero_pose({.position = {ENEMY_ARENA_STEP.x + 0.5f, ENEMY_ARENA_STEP_HEIGHT, 0.0f}});
    GoActor& wolf = add_enemy(5, {1.0f, 0.0f, 0.0f}, 90); // facing +x, toward the step
    bool on_top = false;
    for (int tick = 0; tick < 300 && !on_top; ++tick) {
        run();
        on_top = wolf.on_ground && std::fabs(wolf.ground_height - ENEMY_ARENA_STEP_HEIGHT) < 0.01f;
    }
    EXPECT_TRUE(on_top);
}

// Pressed against the wall it counts itself stuck; a draw below 30 then turns it 1.2 rad aside
// toward a point 30 units off for 20 thinks, after which it aims at the hero again.
TEST_F(EnemyWalkerTest, Kind05StuckAtTheWallDetoursAside)
{
    GoActor& wolf = fighter(5, {0.0f, 0.0f, ENEMY_ARENA_WALL_Z + 1.0f}, -k_pi / 2.0f);
    wolf.ai.target_vector = D3DXVECTOR3(0.0f, 0.0f, -6.0f);
    wolf.ai.target_distance = 6.0f;
    wolf.ai.move_vector = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    wolf.ai.walk_mode = 2;
    enemy_set_move(wolf, 0x800, 100);
    // However stuck it was before, five thinks against the wall make it the most stuck; a draw of
    // 30 or more starts nothing.
    for (int i = 0; i < 5; ++i) {
        rand_arrange(first_value([](std::int32_t v) { return v % 100 >= 30; }), 1);
        think(wolf);
        ASSERT_EQ(wolf.ai.target_mode, 0) << i;
    }
    rand_arrange(first_value([](std::int32_t v) { return v % 100 < 30; }), 1);
    think(wolf);
    ASSERT_EQ(wolf.ai.target_mode, 4);
    const D3DXVECTOR3 at = position(wolf);
    const D3DXVECTOR3 expected = at + 30.0f * D3DXVECTOR3(-std::sin(1.2f), 0.0f, -std::cos(1.2f));
    EXPECT_NEAR(wolf.ai.set_point.x, expected.x, 1e-3f);
    EXPECT_NEAR(wolf.ai.set_point.z, expected.z, 1e-3f);

    wolf.ai.walk_mode = 0; // no further stuck test
    int detour_thinks = 1;
    while (wolf.ai.target_mode == 4 && detour_thinks < 40) {
        think(wolf);
        ++detour_thinks;
    }
    EXPECT_EQ(detour_thinks, 20);
    EXPECT_EQ(wolf.ai.target_mode, 0);
}

// The steps between two thinks sum to the time the stuck test divides by: a creep of 0.0003 a
// think is being stuck after thinks a whole step apart or three quarters apart, and walking after
// two quarter steps.
TEST_F(EnemyWalkerTest, Kind05MeasuresItsCreepOverTheStepsBetweenThinks)
{
    struct Case {
        std::vector<float> steps;
        bool detours;
    };
    const Case cases[] = {{{1.0f}, true}, {{0.25f, 0.25f}, false}, {{0.25f, 0.5f}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.back());
        GoActor& wolf = fighter(5);
        target_at(wolf, 6.0f, 1.0f);
        wolf.ai.walk_mode = 1;
        enemy_set_move(wolf, 0x800, 100);
        for (int i = 0; i < 8 && wolf.ai.target_mode == 0; ++i) {
            for (const float step : c.steps) {
                g_frame_step = step;
                actor_kind05_before_steps(wolf);
            }
            g_frame_step = 1.0f;
            wolf.world._41 += std::sqrt(0.0003f);
            rand_arrange(first_value([](std::int32_t v) { return v % 100 < 30; }), 1);
            think(wolf);
        }
        EXPECT_EQ(wolf.ai.target_mode == 4, c.detours);
        go_kill(wolf);
        obj_sweep_dead();
    }
}

TEST_F(EnemyWalkerTest, Kind05StrikesWithItsOwnNumbersAndNeverLunges)
{
    GoActor& wolf = fighter(5);
    target_at(wolf, 3.1f);
    rand_arrange(first_value([](std::int32_t v) { return v % 1000 < 90; }), 1);
    think(wolf);
    expect_attack(wolf, 65, 25);

    target_at(wolf, 5.0f);
    wolf.push_velocity = D3DXVECTOR3(0.1f, 0.0f, 0.0f);
    enemy_set_move(wolf, 1, 60);
    think(wolf);
    EXPECT_EQ(wolf.push_velocity.x, 0.1f);
}

// ---- Kind 10 ------------------------------------------------------------------------------------------

TEST_F(EnemyWalkerTest, Kind10FliesLowerTurnsAndWalksFasterNearTheHero)
{
    EnemyInfo& row = enemy_row(10);
    row.move.turn_rate = 0.2f;
    row.move.move_factor = 0.04f;
    row.hover.hover_height = 1.4f;
    GoActor& bat = fighter(10);
    struct Case {
        float distance;
        std::int32_t command;
        float height, turn, speed;
    };
    const Case cases[] = {
        {4.0f, k_run_to_target, 1.4f * 0.7f, 0.2f * 1.75f, 0.04f},
        {4.0f, k_walk_to_target, 1.4f * 0.7f, 0.2f * 1.75f, 0.04f * 1.75f},
        {8.0f, k_walk_to_target, 1.4f, 0.2f, 0.04f * 1.75f},
        {8.0f, k_run_to_target, 1.4f, 0.2f, 0.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        target_at(bat, c.distance);
        bat.ai.cooldown = 5;
        enemy_set_move(bat, c.command, 10);
        think(bat);
        EXPECT_FLOAT_EQ(bat.ai.hover_params.hover_height, c.height);
        EXPECT_FLOAT_EQ(bat.ai.move_params.turn_rate, c.turn);
        EXPECT_FLOAT_EQ(bat.ai.move_params.move_factor, c.speed);
    }
}

TEST_F(EnemyWalkerTest, Kind10StrikesFacingAwayAndWithinReachAlmostAlways)
{
    GoActor& bat = fighter(10);
    target_at(bat, 0.7f, k_pi);
    think(bat);
    expect_attack(bat, 70, 20);

    int strikes = 0;
    constexpr int k_tries = 20000;
    for (int i = 0; i < k_tries; ++i) {
        bat.script.SetAction(0);
        bat.ai.cooldown = 0;
        enemy_set_move(bat, k_run_to_target, 10);
        target_at(bat, 2.5f, k_pi);
        think(bat);
        if (action(bat) == 7) ++strikes;
    }
    EXPECT_NEAR(k_tries - strikes, 20, 15) << "one miss in a thousand";
}

TEST_F(EnemyWalkerTest, Kind10RunsNearAndWalksFar)
{
    GoActor& bat = fighter(10);
    for (const float distance : {3.0f, 8.0f}) {
        target_at(bat, distance);
        bat.ai.cooldown = 5;
        enemy_set_move(bat, 0, 0);
        rand_arrange([](std::span<const std::int32_t> v) { return v[1] % 1000 >= 300; }, 2);
        think(bat);
        EXPECT_EQ(bat.ai.move_command, distance < 5.0f ? k_run_to_target : k_walk_to_target);
        EXPECT_GE(bat.ai.command_timer, 45);
        EXPECT_LT(bat.ai.command_timer, 105);
    }
}

// ---- Kind 18 ------------------------------------------------------------------------------------------

// A hero moving aslant within 6 makes it hop back 0.3, but only on timer values divisible by 5.
TEST_F(EnemyWalkerTest, Kind18HopsBackFromAHeroMovingAslant)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 hero_velocity;
        bool hero_on_ground;
        float distance;
        std::int32_t timer;
        bool hops;
    };
    const Case cases[] = {
        {"aslant", {0.1f, 0.0f, 0.1f}, true, 4.0f, 10, true},
        {"along x", {0.1f, 0.0f, 0.0f}, true, 4.0f, 10, false},
        {"along z", {0.0f, 0.0f, 0.1f}, true, 4.0f, 10, false},
        {"in the air", {0.1f, 0.0f, 0.1f}, false, 4.0f, 10, false},
        {"6.5 away", {0.1f, 0.0f, 0.1f}, true, 6.5f, 10, false},
        {"timer 12", {0.1f, 0.0f, 0.1f}, true, 4.0f, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& golem = fighter(18);
        hero_pose(
            {.position = {15.0f, 0.0f, -15.0f}, .velocity = c.hero_velocity, .on_ground = c.hero_on_ground});
        run_fraction(0.0f); // the pose written
        golem.ai.cooldown = 0;
        enemy_set_move(golem, k_run_to_target, c.timer);
        target_at(golem, c.distance);
        golem.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        rand_arrange(first_value([](std::int32_t v) { return v % 1000 < 50; }), 1);
        const float height = position(golem).y;
        think(golem);
        EXPECT_EQ(!golem.on_ground, c.hops);
        if (c.hops) {
            EXPECT_NEAR(golem.push_velocity.x, -0.3f, 1e-6f);
            EXPECT_EQ(golem.push_velocity.z, 0.0f);
            EXPECT_EQ(golem.vertical_speed, 0.15f);
            EXPECT_FLOAT_EQ(position(golem).y, height + 0.15f);
            EXPECT_EQ(golem.ai.cooldown, 30);
        }
        go_kill(golem);
    }
}

// At move timer 0: a stop becomes a run; a run becomes a stop about 7 times in 100 and otherwise
// runs on 30 ticks; the cooldown becomes 5 either way.
TEST_F(EnemyWalkerTest, Kind18RechoosesItsWalkWhenTheTimerRunsOut)
{
    GoActor& golem = fighter(18);
    target_at(golem, 4.5f, 1.0f);
    golem.ai.cooldown = 0;
    enemy_set_move(golem, 2, 0);
    think(golem);
    EXPECT_EQ(golem.ai.move_command, k_run_to_target);
    EXPECT_GE(golem.ai.command_timer, 30);
    EXPECT_LT(golem.ai.command_timer, 60);
    EXPECT_EQ(golem.ai.cooldown, 5);

    int stops = 0;
    constexpr int k_tries = 2000;
    for (int i = 0; i < k_tries; ++i) {
        golem.ai.cooldown = 0;
        enemy_set_move(golem, k_run_to_target, 0);
        think(golem);
        ASSERT_EQ(golem.ai.cooldown, 5);
        if (golem.ai.move_command == 2) {
            ++stops;
        } else {
            ASSERT_EQ(golem.ai.move_command, k_run_to_target);
            ASSERT_EQ(golem.ai.command_timer, 30);
        }
    }
    EXPECT_NEAR(stops, 140, 40);
}

// Facing the block it hops up 0.3, also when a running cooldown cut its attack branch short.
TEST_F(EnemyWalkerTest, Kind18HopsAtTheBlockEvenWhenItsAttackWaits)
{
    struct Case {
        const char* name;
        float distance;
    };
    const Case cases[] = {{"far from the hero", 5.0f}, {"in the attack branch", 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& golem = fighter(18, {ENEMY_ARENA_BLOCK.x + 1.4f, 0.0f, 0.0f});
        target_at(golem, c.distance);
        golem.facing = k_pi; // at the block
        golem.ai.cooldown = 10;
        enemy_set_move(golem, k_run_to_target, 0);
        think(golem);
        EXPECT_FALSE(golem.on_ground);
        EXPECT_EQ(golem.vertical_speed, 0.3f);
        EXPECT_EQ(golem.ai.command_timer, 0) << "no re-choice while the cooldown runs";
        go_kill(golem);
    }
}

// ---- Kind 21 ------------------------------------------------------------------------------------------

// Running into a fellow it hops over it with a push along its facing and its hop sound; never over
// the hero, the camera's focus or a fallen fellow, and once for the first of two.
TEST_F(EnemyWalkerTest, Kind21HopsOverTheFirstFellowInItsWay)
{
    struct Case {
        const char* name;
        int fellows;
        float fellow_hp;
        bool fellow_is_focus;
        bool hero_in_the_way;
        bool hops;
    };
    const Case cases[] = {
        {"a slime ahead", 1, 100.0f, false, false, true},
        {"two slimes ahead", 2, 100.0f, false, false, true},
        {"a fallen slime", 1, 0.0f, false, false, false},
        {"the camera's focus", 1, 100.0f, true, false, false},
        {"the hero", 0, 0.0f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& toad = fighter(21, {0.0f, 0.0f, 5.0f});
        std::vector<GoActor*> made = {&toad};
        for (int i = 0; i < c.fellows; ++i) {
            GoActor& slime = add_enemy(3, {0.6f + 0.1f * static_cast<float>(i), 0.0f, 5.0f});
            made.push_back(&slime);
            slime.status.hp = c.fellow_hp;
            if (c.fellow_is_focus) g_camera_focus = &slime;
        }
        if (c.hero_in_the_way) hero_pose({.position = {0.6f, 0.0f, 5.0f}});
        run_fraction(0.0f);
        target_at(toad, 9.0f);
        toad.ai.cooldown = 10;
        toad.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        go_set_velocity(toad, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        take_sounds();
        rand_arrange(first_value([](std::int32_t v) { return v % 1000 < 40; }), 1);
        think(toad);
        EXPECT_EQ(!toad.on_ground, c.hops);
        EXPECT_NEAR(toad.push_velocity.x, c.hops ? 0.15f : 0.0f, 1e-6f);
        if (c.hops) {
            EXPECT_EQ(toad.vertical_speed, 0.3f);
            EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{344});
        }
        g_camera_focus = &hero();
        for (GoActor* actor : made)
            go_kill(*actor);
        obj_sweep_dead();
    }
}

TEST_F(EnemyWalkerTest, Kind21HopsAStepOtherwiseAndCoolsFiveWithoutAnAttack)
{
    GoActor& toad = fighter(21, {ENEMY_ARENA_STEP.x - 1.4f, 0.0f, 4.0f});
    toad.world._43 = 0.0f; // brought before the step only now, so that no idle think hopped it
    target_at(toad, 9.0f);
    toad.ai.cooldown = 0;
    rand_arrange(first_value([](std::int32_t v) { return v % 1000 >= 40; }), 1);
    take_sounds();
    think(toad);
    EXPECT_EQ(toad.ai.cooldown, 5);
    EXPECT_FALSE(toad.on_ground);
    EXPECT_EQ(toad.vertical_speed, 0.3f);
    EXPECT_EQ(toad.push_velocity.x, 0.0f);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{344});
}

// Its stop lasts 75 ticks, its cooldown 105-134, past the stop.
TEST_F(EnemyWalkerTest, Kind21StrikesWithAStopOf75AndACooldownPastIt)
{
    GoActor& toad = fighter(21);
    target_at(toad, 3.4f);
    toad.ai.cooldown = 0;
    rand_arrange(first_value([](std::int32_t v) { return v % 1000 < 90; }), 1);
    think(toad);
    EXPECT_EQ(action(toad), 7);
    EXPECT_EQ(toad.ai.command_timer, 75);
    EXPECT_GE(toad.ai.cooldown, 105);
    EXPECT_LT(toad.ai.cooldown, 135);
}

// ---- The bench ----------------------------------------------------------------------------------------

// The posed hero stays where it is put, takes an endless attack's hit, and is hit again only once
// its hit-once entry has run out.
TEST_F(EnemyWalkerTest, APosedHeroHoldsItsPoseAndIsHitAgainOnlyAfterTheHold)
{
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    auto rows = enemy_world_game_rows();
    rows[ENEMY_WORLD_THINKLESS_KIND].think = nullptr;
    const EnemyKindsScope thinkless(rows);
    GoActor& enemy = add_enemy(ENEMY_WORLD_THINKLESS_KIND, {0.75f, 0.0f, 0.0f}, 270);
    run();
    enemy.facing = enemy.attack_facing = k_pi;
    combat_init_attack(enemy, -1, COMBAT_SIDE_ENEMY, ENEMY_WORLD_ATTACK_HOLD, 0.0f, 1.0f, 0.6f,
                       go_next_object_id(GO_CLASS_ACTOR), 1, 0, ATTACK_ELEMENT_NONE);
    std::vector<int> hit_ticks;
    float hp = hero_hp();
    for (int tick = 0; tick < 50; ++tick) {
        const D3DXVECTOR3 at = actor_position(enemy);
        combat_apply_attack(&at, COMBAT_SIDE_ENEMY, enemy, enemy.attack_facing);
        if (hero_hp() < hp) hit_ticks.push_back(tick);
        hp = hero_hp();
        run();
        EXPECT_EQ(position(hero()).x, 0.0f);
        EXPECT_EQ(position(hero()).z, 0.0f);
    }
    ASSERT_GE(hit_ticks.size(), 2u);
    EXPECT_EQ(hit_ticks[0], 0);
    EXPECT_GE(hit_ticks[1] - hit_ticks[0], ENEMY_WORLD_ATTACK_HOLD);
}

} // namespace
