// The walking strikers on the bench: the common think over the nine kinds (walk choice, attack
// start, give-up) and the step each kind adds. A think is called by itself where a case rests on
// its inputs; whole ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

class EnemyStrikerTest : public EnemyWorldTest {
protected:
    // A fighter of the kind (EnemyWorldTest::fighter); the walker's random hop, drawn while it
    // idles, is arranged not to come, so that it stands on the ground.
    GoActor& striker(std::int32_t kind, const D3DXVECTOR3& at = {0.0f, 0.0f, 10.0f}, float facing = 0.0f)
    {
        rand_arrange(
            [](std::span<const std::int32_t> v) {
                return std::all_of(v.begin(), v.end(), [](std::int32_t d) { return d % 1000 >= 30; });
            },
            8);
        return fighter(kind, at, facing);
    }
    static std::int32_t value() { return static_cast<std::int32_t>(math_rand_u32() >> 17); }
    // The think makes no draw: the generator's next value is the one it would have been.
    static void expect_no_draw(GoActor& enemy)
    {
        math_rand_seed();
        const std::int32_t first = value();
        math_rand_seed();
        think(enemy);
        EXPECT_EQ(value(), first) << "a draw was made";
    }
    // A think with the hero far: the first state-2 work of a kind (a roar, a victim's choice) done.
    static void settle(GoActor& enemy)
    {
        target_at(enemy, 13.0f);
        think(enemy);
        enemy.script.SetAction(ACTOR_ACTION_WALK);
        enemy.ai.cooldown = 0;
    }
};

// ---- The common think ---------------------------------------------------------------------------------

// Each kind's walk: its command for base + a draw % span ticks; beyond its distance, a stand of its
// own at its chance. The draws are arranged, so the timers are exact.
TEST_F(EnemyStrikerTest, EachKindChoosesItsWalkAndItsStand)
{
    struct Case {
        std::int32_t kind, command, base, span, stand_chance;
        float beyond;
        std::int32_t stand_base, stand_span;
    };
    const Case cases[] = {
        {30, ACTOR_CMD_RUN, 60, 100, 100, 5.5f, 120, 120}, // beyond its close-in
        {38, ACTOR_CMD_RUN_TO, 30, 0, 350, 8.0f, 60, 0},   {39, ACTOR_CMD_RUN_TO, 30, 0, 50, 5.0f, 30, 0},
        {41, ACTOR_CMD_RUN_TO, 20, 20, 60, 12.0f, 30, 30}, {45, ACTOR_CMD_RUN_TO, 20, 20, 70, 4.0f, 30, 30},
        {46, ACTOR_CMD_RUN_TO, 30, 30, 70, 9.0f, 30, 30},  {47, ACTOR_CMD_RUN_TO, 20, 20, 90, 5.0f, 45, 60},
        {50, ACTOR_CMD_RUN_TO, 20, 20, 100, 3.0f, 30, 30}, {52, ACTOR_CMD_RUN_TO, 20, 20, 90, 4.0f, 45, 60},
    };
    for (const Case& c : cases) {
        for (const bool stands : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << (stands ? ", standing" : ", walking"));
            GoActor& enemy = striker(c.kind);
            settle(enemy);
            enemy.ai.cooldown = 30; // no attack
            target_at(enemy, c.beyond + 0.5f, 2.0f);
            enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
            const std::size_t roll = c.span != 0 ? 1 : 0;
            std::vector<std::int32_t> v(3);
            rand_arrange(
                [&](std::span<const std::int32_t> d) {
                    v.assign(d.begin(), d.end());
                    return (d[roll] % 1000 < c.stand_chance) == stands;
                },
                3);
            think(enemy);
            if (stands) {
                EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
                const std::int32_t timer =
                    c.stand_span != 0 ? c.stand_base + v[roll + 1] % c.stand_span : c.stand_base;
                EXPECT_EQ(enemy.ai.command_timer, timer);
            } else {
                EXPECT_EQ(enemy.ai.move_command, c.command);
                EXPECT_EQ(enemy.ai.command_timer, c.span != 0 ? c.base + v[0] % c.span : c.base);
            }
            go_kill(enemy);
        }
    }
}

// Each kind's swing at its reach by its chance: the action, the stop and the cooldown; kind 45
// swings its second attack below 550 in 1000; kind 50 never swings.
TEST_F(EnemyStrikerTest, EachKindStartsItsAttackAtItsReach)
{
    struct Case {
        std::int32_t kind;
        float reach;
        std::int32_t chance;
        bool second;
        std::int32_t action, ticks, cooldown_extra, cooldown_span;
    };
    const Case cases[] = {
        {30, 5.5f, 200, false, 7, 60, 0, 30}, {38, 12.5f, 100, false, 7, 60, 15, 30},
        {45, 3.5f, 150, false, 7, 45, 0, 25}, {45, 3.5f, 150, true, 8, 65, 0, 25},
        {46, 6.0f, 90, false, 7, 150, 0, 15}, {47, 4.0f, 90, false, 7, 80, 0, 35},
        {52, 3.5f, 90, false, 7, 95, 0, 35},
    };
    for (const Case& c : cases) {
        for (const bool passes : {true, false}) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.second ? ", second" : "")
                                            << (passes ? ", the chance passing" : ", failing"));
            GoActor& enemy = striker(c.kind);
            settle(enemy);
            enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
            target_at(enemy, c.reach - 0.05f, 0.5f);
            std::vector<std::int32_t> v(3);
            rand_arrange(
                [&](std::span<const std::int32_t> d) {
                    v.assign(d.begin(), d.end());
                    return (d[0] % 1000 < c.chance) == passes &&
                           (c.kind != 45 || (d[1] % 1000 < 550) == c.second);
                },
                3);
            think(enemy);
            if (!passes) {
                EXPECT_NE(action(enemy), c.action);
                EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN_TO);
            } else {
                const std::size_t cooldown_draw = c.kind == 45 ? 2 : 1;
                EXPECT_EQ(action(enemy), c.action);
                EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
                EXPECT_EQ(enemy.ai.command_timer, c.ticks);
                EXPECT_EQ(enemy.ai.cooldown, c.ticks + c.cooldown_extra + v[cooldown_draw] % c.cooldown_span);
            }
            go_kill(enemy);
        }
    }
    GoActor& walker = striker(50);
    for (const float distance : {0.5f, 2.0f}) {
        target_at(walker, distance);
        walker.ai.cooldown = 0;
        think(walker);
        EXPECT_NE(action(walker), ACTOR_ACTION_ATTACK) << distance;
    }
}

// Beyond 15.0 a striker goes idle; kind 52 in a locked fight stays alert and always active, from
// any state, and takes up the fight.
TEST_F(EnemyStrikerTest, Kind52NeverGivesUpInALockedFight)
{
    const PlayFlagsScope kept_flags;
    const struct {
        const char* what;
        std::int32_t kind, state;
        bool locked;
        std::int32_t state_after;
        bool always_active;
    } cases[] = {
        {"52, unlocked", 52, ACTOR_AI_ALERT, false, ACTOR_AI_IDLE, false},
        {"52, locked", 52, ACTOR_AI_ALERT, true, ACTOR_AI_ALERT, false},
        {"52, locked, idle", 52, ACTOR_AI_IDLE, true, ACTOR_AI_ALERT, true},
        {"47, locked", 47, ACTOR_AI_ALERT, true, ACTOR_AI_IDLE, false},
        {"30, unlocked", 30, ACTOR_AI_ALERT, false, ACTOR_AI_IDLE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        play_flag(GF_LOCKED_FIGHT) = c.locked ? 1 : 0;
        GoActor& enemy = striker(c.kind);
        enemy.cast_flags &= ~ACTOR_CAST_ALWAYS_ACTIVE;
        enemy.ai.state = c.state;
        target_at(enemy, 16.0f);
        think(enemy);
        EXPECT_EQ(enemy.ai.state, c.state_after);
        EXPECT_EQ((enemy.cast_flags & ACTOR_CAST_ALWAYS_ACTIVE) != 0, c.always_active);
        go_kill(enemy);
    }
}

// ---- Kind 30 ----------------------------------------------------------------------------------------

// The target's level is the hero's last ground against its own y. Off the level it strikes only
// within the close reach and makes no draw for its chance; on it, at its chance.
TEST_F(EnemyStrikerTest, Kind30StrikesFromItsReachOnlyOnTheTargetsLevel)
{
    const struct {
        const char* what;
        float distance, hero_rise;
        bool strikes;
    } cases[] = {
        {"5.4, hero 1.2 above", 5.4f, 1.2f, false},
        {"0.7, hero 1.2 above", 0.7f, 1.2f, true},
        {"5.4, hero 0.9 above", 5.4f, 0.9f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = striker(30);
        const float level = position(enemy).y + c.hero_rise;
        hero_pose({.position = {15.0f, level, -15.0f}});
        run_fraction(0.0f);
        target_at(enemy, c.distance);
        enemy.ai.cooldown = 0;
        if (c.distance > ENEMY_CLOSE_REACH && !c.strikes) {
            expect_no_draw(enemy);
        } else {
            rand_arrange(first_value([](std::int32_t v) { return v % 1000 < 200; }), 1);
            think(enemy);
        }
        EXPECT_FLOAT_EQ(enemy.ai.target_ground, level);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.strikes);
        go_kill(enemy);
    }
}

// Running on the target's level within 5.5 it stops to close in by its attack; off the level it
// runs on. Standing, it turns at twice its turn rate.
TEST_F(EnemyStrikerTest, Kind30StopsRunningNearTheTargetOnItsLevel)
{
    for (const float rise : {0.0f, 1.5f}) {
        SCOPED_TRACE(rise);
        GoActor& enemy = striker(30);
        const float turn_rate = enemy.ai.move_params.turn_rate;
        hero_pose({.position = {15.0f, position(enemy).y + rise, -15.0f}});
        run_fraction(0.0f);
        target_at(enemy, 5.0f, 2.0f);
        enemy.ai.cooldown = 30;
        enemy_set_move(enemy, ACTOR_CMD_RUN, 20);
        think(enemy);
        EXPECT_EQ(enemy.ai.move_command, rise == 0.0f ? ACTOR_CMD_STOP : ACTOR_CMD_RUN);
        think(enemy);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, rise == 0.0f ? 2.0f * turn_rate : turn_rate);
        go_kill(enemy);
    }
}

// Running at a step it hops: 0.35 when its probe's reach and its height are the high ones, 0.25
// for the low reach, 0.15 for the low height.
TEST_F(EnemyStrikerTest, Kind30HopsUpAStepAtADrawnHeight)
{
    const struct {
        bool high_reach, high_height;
        float speed;
    } cases[] = {{true, true, 0.35f}, {false, true, 0.25f}, {true, false, 0.15f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        GoActor& enemy = striker(30);
        enemy.world._41 = ENEMY_ARENA_STEP.x - ENEMY_ARENA_OBSTACLE_HALF - 0.5f;
        enemy.world._43 = 0.0f;
        enemy.ground_height = 0.0f;
        enemy.ai.cooldown = 30;
        target_at(enemy, 10.0f);
        enemy_set_move(enemy, ACTOR_CMD_RUN, 20);
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                return (d[0] % 1000 < 100) == c.high_reach && (d[1] % 1000 >= 300) == c.high_height;
            },
            2);
        think(enemy);
        EXPECT_FALSE(enemy.on_ground);
        EXPECT_FLOAT_EQ(enemy.vertical_speed, c.speed);
        go_kill(enemy);
    }
}

// ---- Kind 38 ----------------------------------------------------------------------------------------

// Near the target, its stand roll failed, the lunger and the crawler back off straight away from
// it for a few ticks; at the floor's edge the lunger stands 60 instead and the crawler walks on.
TEST_F(EnemyStrikerTest, TheLungerAndTheCrawlerBackOffUnlessALedgeIsAhead)
{
    const struct {
        const char* what;
        std::int32_t kind;
        float distance;
        bool at_edge;
        std::int32_t command, mode, base, span;
    } cases[] = {
        {"38 at 7.0", 38, 7.0f, false, ACTOR_CMD_RUN, ACTOR_AIM_AWAY, 5, 10},
        {"38 at 7.0 by the edge", 38, 7.0f, true, ACTOR_CMD_STOP, ACTOR_AIM_TARGET, 60, 0},
        {"39 at 3.0", 39, 3.0f, false, ACTOR_CMD_RUN, ACTOR_AIM_AWAY, 5, 5},
        {"39 at 3.0 by the edge", 39, 3.0f, true, ACTOR_CMD_RUN_TO, ACTOR_AIM_TARGET, 30, 0},
        {"39 at 4.0", 39, 4.0f, false, ACTOR_CMD_RUN_TO, ACTOR_AIM_TARGET, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = striker(c.kind);
        EXPECT_EQ(enemy.cast_flags & ACTOR_CAST_IGNORES_LEDGES, 0u);
        EXPECT_EQ(enemy.cast_flags & 0x1C802u, 0x1C802u);
        if (c.at_edge) {
            enemy.world._41 = ENEMY_ARENA_HALF - 0.5f;
            enemy.world._43 = 0.0f;
        }
        enemy.ai.state_counter = 0; // a probe tick
        enemy.ai.walk_mode = 0;
        enemy.ai.cooldown = 30;
        enemy.ai.tick_counter = 1; // no slime
        target_at(enemy, c.distance, 2.0f);
        enemy.facing = 0.0f; // toward the edge
        enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
        std::vector<std::int32_t> v(2);
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                v.assign(d.begin(), d.end());
                return d[0] % 1000 >= 350;
            },
            2);
        think(enemy);
        EXPECT_EQ(enemy.ai.target_mode, c.mode);
        EXPECT_EQ(enemy.ai.move_command, c.command);
        EXPECT_EQ(enemy.ai.command_timer, c.span != 0 ? c.base + v[1] % c.span : c.base);
        go_kill(enemy);
    }
}

// On a start the lunger turns toward the target at ten times its turn rate.
TEST_F(EnemyStrikerTest, Kind38SnapsToTheTargetAsItLunges)
{
    GoActor& enemy = striker(38);
    enemy.ai.cooldown = 0;
    enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
    target_at(enemy, 12.0f);
    constexpr float k_heading = 2.5f;
    enemy.ai.target_vector = 12.0f * D3DXVECTOR3(std::cos(k_heading), 0.0f, std::sin(k_heading));
    enemy.facing = k_heading - 0.7f; // within pi/4 of it
    const float turn_rate = enemy.ai.move_params.turn_rate;
    rand_arrange(first_value([](std::int32_t d) { return d % 1000 < 100; }), 1);
    think(enemy);
    EXPECT_EQ(action(enemy), ACTOR_ACTION_ATTACK);
    EXPECT_NEAR(enemy.facing, std::min(k_heading - 0.7f + 10.0f * turn_rate, k_heading), 1e-5f);
}

// ---- Kind 39 ----------------------------------------------------------------------------------------

// It judges the hero by its own next position against where the hero came from: within 3.25 of
// that it strikes without its chance (the draw arranged to fail), beyond it only by the chance,
// whatever the hero's own distance.
TEST_F(EnemyStrikerTest, Kind39StrikesByWhereBothAreHeading)
{
    const struct {
        const char* what;
        float hero_x, hero_vx;
        bool strikes;
    } cases[] = {
        {"the hero still at 3.2", 3.2f, 0.0f, true},
        {"the hero at 5.0 heading off at 1.8", 5.0f, 1.8f, true},
        {"the hero at 3.0 heading in at 0.5", 3.0f, -0.5f, false},
        {"the hero still at 6.0", 6.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = striker(39, {0.0f, 0.0f, 10.0f});
        hero_pose({.position = {c.hero_x, 0.0f, 10.0f}, .velocity = {c.hero_vx, 0.0f, 0.0f}});
        run_fraction(0.0f);
        target_at(enemy, 30.0f); // its own distance far: only the heading distance serves
        enemy.ai.target_distance = 10.0f;
        enemy.ai.cooldown = 0;
        enemy.ai.tick_counter = 1;
        rand_arrange(first_value([](std::int32_t v) { return v % 1000 >= 150; }), 1);
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.strikes);
        go_kill(enemy);
    }
}

// A slime pool on every third tick counter, alert or idle.
TEST_F(EnemyStrikerTest, Kind39LeavesSlimeOnEveryThirdTick)
{
    GoActor& enemy = striker(39);
    enemy.ai.cooldown = 30;
    for (const std::int32_t state : {ACTOR_AI_ALERT, ACTOR_AI_IDLE}) {
        for (std::int32_t tick = 3; tick < 6; ++tick) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", tick " << tick);
            enemy.ai.state = state;
            enemy.ai.tick_counter = tick;
            target_at(enemy, 10.0f);
            const std::int32_t before = decals();
            think(enemy);
            EXPECT_EQ(decals() - before, tick % 3 == 0 ? 1 : 0);
        }
    }
}

// ---- Kind 41 ----------------------------------------------------------------------------------------

// The roar opens the fight; three strikes follow 40 ticks apart, the first by its chance and the
// next two without a draw; then the finisher (action 8) within 3.0 by its chance.
TEST_F(EnemyStrikerTest, Kind41RoarsStrikesThreeTimesThenFinishes)
{
    GoActor& enemy = striker(41);
    target_at(enemy, 5.0f, 1.0f);
    enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
    think(enemy);
    EXPECT_FLOAT_EQ(enemy.facing, 0.0f) << "snapped to the target";
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
    EXPECT_EQ(enemy.ai.command_timer, 48);
    EXPECT_EQ(enemy.ai.cooldown, 48);

    for (int strike = 0; strike < 3; ++strike) {
        SCOPED_TRACE(strike);
        enemy.ai.cooldown = 0;
        enemy.script.SetAction(ACTOR_ACTION_WALK);
        enemy_set_move(enemy, ACTOR_CMD_STOP, 10);
        target_at(enemy, 5.0f);
        if (strike == 0) {
            rand_arrange(first_value([](std::int32_t v) { return v % 1000 < 70; }), 1);
            think(enemy);
        } else {
            expect_no_draw(enemy);
        }
        EXPECT_EQ(action(enemy), ACTOR_ACTION_ATTACK);
        EXPECT_EQ(enemy.ai.command_timer, 25);
        EXPECT_EQ(enemy.ai.cooldown, 40);
    }
    // The combo done, the finisher: beyond 3.0 nothing and no draw; within 0.75 at once, after which
    // it still waits for the finisher; within 3.0 by its chance, after which the combo begins anew.
    const struct {
        float distance;
        bool arranged; // a draw passing both chances (below 70)
        std::int32_t action;
    } steps[] = {
        {5.0f, false, ACTOR_ACTION_WALK},  {0.7f, false, ACTOR_ACTION_ATTACK2},
        {5.0f, true, ACTOR_ACTION_WALK},   {2.9f, true, ACTOR_ACTION_ATTACK2},
        {5.0f, true, ACTOR_ACTION_ATTACK},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "at " << step.distance);
        enemy.ai.cooldown = 0;
        enemy.script.SetAction(ACTOR_ACTION_WALK);
        enemy_set_move(enemy, ACTOR_CMD_STOP, 10);
        target_at(enemy, step.distance);
        if (step.arranged) {
            rand_arrange(first_value([](std::int32_t v) { return v % 1000 < 70; }), 1);
            think(enemy);
        } else if (step.action == ACTOR_ACTION_WALK) {
            expect_no_draw(enemy);
        } else {
            think(enemy);
        }
        EXPECT_EQ(action(enemy), step.action);
        if (step.action == ACTOR_ACTION_ATTACK2) {
            EXPECT_EQ(enemy.ai.command_timer, 60);
        }
    }
}

// Between combos within 7.0 it steps away from the target at 1.75 times its speed.
TEST_F(EnemyStrikerTest, Kind41StepsAwayFastWithinSeven)
{
    GoActor& enemy = striker(41);
    const float speed = enemy.ai.move_params.move_factor;
    settle(enemy);
    enemy.ai.cooldown = 30;
    enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
    target_at(enemy, 6.0f);
    think(enemy);
    EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_AWAY);
    EXPECT_FLOAT_EQ(enemy.ai.move_params.move_factor, 1.75f * speed);
}

// ---- Kind 45 ----------------------------------------------------------------------------------------

// In its second swing, at mark 1 it turns at 8 times its turn rate with the delay cleared; at mark 2
// it leaps by how far above the target lies.
TEST_F(EnemyStrikerTest, Kind45LeapsInItsSecondSwingByTheTargetsHeight)
{
    const struct {
        float above, speed;
    } cases[] = {{1.0f, 0.15f}, {2.0f, 0.3f}, {4.0f, 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.above);
        GoActor& enemy = striker(45, {0.0f, 0.0f, 10.0f});
        enemy.ai.cooldown = 30;
        target_at(enemy, 3.0f);
        enemy.ai.target_vector.y = c.above;
        enemy.script.SetAction(ACTOR_ACTION_ATTACK2);
        enemy.script.mark = 2;
        think(enemy);
        EXPECT_FALSE(enemy.on_ground);
        EXPECT_FLOAT_EQ(enemy.vertical_speed, c.speed);
        go_kill(enemy);
    }
    GoActor& enemy = striker(45, {0.0f, 0.0f, 10.0f});
    enemy.ai.cooldown = 30;
    target_at(enemy, 3.0f);
    constexpr float k_heading = 2.5f;
    enemy.ai.target_vector = 3.0f * D3DXVECTOR3(std::cos(k_heading), 0.0f, std::sin(k_heading));
    enemy.ai.turn_delay = 5;
    enemy.script.SetAction(ACTOR_ACTION_ATTACK2);
    enemy.script.mark = 1;
    const float turn_rate = enemy.ai.move_params.turn_rate;
    ASSERT_LT(8.0f * turn_rate, k_heading);
    think(enemy);
    EXPECT_EQ(enemy.ai.turn_delay, 0);
    EXPECT_NEAR(enemy.facing, 8.0f * turn_rate, 1e-5f);
}

// Pressed against the wall it counts itself stuck and detours aside as the wolf does: its speed
// scale, never set, divides nothing.
TEST_F(EnemyStrikerTest, Kind45StuckAtTheWallDetours)
{
    GoActor& brawler =
        striker(45, {0.0f, 0.0f, ENEMY_ARENA_WALL_Z + 1.0f}, -std::numbers::pi_v<float> / 2.0f);
    brawler.ai.cooldown = 30;
    brawler.ai.target_vector = D3DXVECTOR3(0.0f, 0.0f, -6.0f);
    brawler.ai.target_distance = 6.0f;
    brawler.ai.move_vector = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    brawler.ai.walk_mode = 2;
    enemy_set_move(brawler, ACTOR_CMD_RUN, 100);
    // Each think draws its step hop's height, then, once stuck, the detour's chance.
    for (int i = 0; i < 6; ++i) {
        rand_arrange([](std::span<const std::int32_t> v) { return v[1] % 100 >= 30; }, 2);
        think(brawler);
        ASSERT_EQ(brawler.ai.target_mode, ACTOR_AIM_TARGET) << i;
    }
    rand_arrange([](std::span<const std::int32_t> v) { return v[1] % 100 < 30; }, 2);
    think(brawler);
    ASSERT_EQ(brawler.ai.target_mode, ACTOR_AIM_SET_POINT);
    const D3DXVECTOR3 expected =
        position(brawler) + 30.0f * D3DXVECTOR3(-std::sin(1.2f), 0.0f, -std::cos(1.2f));
    EXPECT_NEAR(brawler.ai.set_point.x, expected.x, 1e-3f);
    EXPECT_NEAR(brawler.ai.set_point.z, expected.z, 1e-3f);
}

// ---- Kind 46 ----------------------------------------------------------------------------------------

// Its breath at mark 1 of its attack on every sixth tick counter, turned to -attack facing - pi/2.
TEST_F(EnemyStrikerTest, Kind46BreathesFireOnEverySixthTickAtMarkOne)
{
    GoActor& enemy = striker(46);
    enemy.attack_facing = 0.5f;
    const struct {
        std::int32_t mark, tick;
        bool breathes;
    } cases[] = {{1, 12, true}, {1, 13, false}, {0, 12, false}, {2, 18, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << c.mark << ", tick " << c.tick);
        const std::size_t before = effects_of(193).size();
        target_at(enemy, 4.0f);
        enemy.ai.cooldown = 30;
        enemy.script.SetAction(ACTOR_ACTION_ATTACK);
        enemy.script.mark = c.mark;
        enemy.ai.tick_counter = c.tick;
        think(enemy);
        EXPECT_EQ(effects_of(193).size() - before, c.breathes ? 1u : 0u);
    }
}

// With its cooldown out it hops back from a hero moving aslant, reaching 12.0.
TEST_F(EnemyStrikerTest, Kind46HopsBackWithinTwelve)
{
    for (const float distance : {11.5f, 12.5f}) {
        SCOPED_TRACE(distance);
        GoActor& enemy = striker(46);
        hero_pose({.position = {15.0f, 0.0f, -15.0f}, .velocity = {0.1f, 0.0f, 0.1f}});
        run_fraction(0.0f);
        enemy.ai.cooldown = 0;
        enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
        target_at(enemy, distance);
        rand_arrange(first_value([](std::int32_t v) { return v % 1000 < 50; }), 1);
        think(enemy);
        EXPECT_EQ(!enemy.on_ground, distance < 12.0f);
        if (distance < 12.0f) {
            EXPECT_NEAR(enemy.push_velocity.x, -0.3f, 1e-6f);
            EXPECT_EQ(enemy.ai.cooldown, 30);
        }
        go_kill(enemy);
    }
}

// In a boss battle it keeps to z -2.75 and beyond, on whole and fractional steps alike.
TEST_F(EnemyStrikerTest, Kind46KeepsToItsSideInABattle)
{
    const PlayFlagsScope kept_flags;
    for (const bool battle : {true, false}) {
        SCOPED_TRACE(battle);
        play_flag(GF_BATTLE) = battle ? 1 : 0;
        GoActor& enemy = striker(46, {0.0f, 0.0f, -2.0f});
        enemy.world._43 = -3.5f;
        run_fraction(0.5f);
        EXPECT_EQ(position(enemy).z >= -2.75f, battle);
        enemy.world._43 = -3.5f;
        run();
        EXPECT_EQ(position(enemy).z >= -2.75f, battle);
        go_kill(enemy);
    }
}

// ---- Kind 47 ----------------------------------------------------------------------------------------

// Its victim: the hero without companions; companion 1 unless the draw is divisible by 3; companion
// 2 alone at a draw divisible by 3. A companion is followed in target mode 4 by its distance.
TEST_F(EnemyStrikerTest, Kind47PicksTheHeroOrACompanion)
{
    const struct {
        const char* what;
        std::vector<std::int32_t> companions;
        std::int32_t draw_mod; // of the companion's draw
        std::int32_t victim;   // 0 the hero
    } cases[] = {
        {"no companions", {}, 1, 0},
        {"companion 1, draw % 3 = 1", {1}, 1, 1},
        {"companion 1, draw % 3 = 0", {1}, 0, 0},
        {"companion 2 alone, draw % 3 = 0", {2}, 0, 2},
        {"companion 2 alone, draw % 3 = 2", {2}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GoActor*> made;
        for (const std::int32_t slot : c.companions)
            made.push_back(&add_companion(slot, {3.0f, 0.0f, 10.0f}));
        GoActor& enemy = striker(47);
        enemy.ai.state = ACTOR_AI_IDLE; // the victim reset
        think(enemy);
        enemy.ai.state = ACTOR_AI_ALERT;
        enemy.ai.cooldown = 30;
        target_at(enemy, 10.0f);
        enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
        // The index draw finds the hero; the companion's draw as the case says.
        rand_arrange([&](std::span<const std::int32_t> d) { return d[0] % 3 == 0 && d[1] % 3 == c.draw_mod; },
                     2);
        think(enemy);
        if (c.victim == 0) {
            EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET);
        } else {
            EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_SET_POINT);
            const D3DXVECTOR3 at = position(*g_ally_actors[c.victim]);
            EXPECT_FLOAT_EQ(enemy.ai.set_point.x, at.x);
            EXPECT_FLOAT_EQ(enemy.ai.set_point.z, at.z);
        }
        go_kill(enemy);
        for (GoActor* companion : made)
            go_kill(*companion);
        obj_sweep_dead();
    }
}

// After a start with its re-pick timer (120-359 thinks) run out it picks its victim anew; before,
// a start keeps the victim.
TEST_F(EnemyStrikerTest, Kind47PicksAnewAfterAStartOnceItsTimerRunsOut)
{
    add_companion(1, {3.0f, 0.0f, 10.0f});
    GoActor& enemy = striker(47);
    enemy.ai.state = ACTOR_AI_IDLE; // the victim reset
    think(enemy);
    enemy.ai.state = ACTOR_AI_ALERT;
    target_at(enemy, 10.0f);
    enemy.ai.cooldown = 30;
    rand_arrange([](std::span<const std::int32_t> d) { return d[0] % 3 == 0 && d[1] % 3 == 0; }, 2);
    think(enemy); // the hero chosen
    ASSERT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET);
    const auto strike = [&] {
        enemy.ai.cooldown = 0;
        enemy.script.SetAction(ACTOR_ACTION_WALK);
        enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
        target_at(enemy, 0.5f);
        think(enemy);
        ASSERT_EQ(action(enemy), ACTOR_ACTION_ATTACK);
        enemy.ai.cooldown = 30;
        target_at(enemy, 10.0f);
        enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
        rand_arrange([](std::span<const std::int32_t> d) { return d[0] % 3 == 1; }, 1);
        think(enemy);
    };
    strike();
    EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET) << "the timer still runs";
    for (int i = 0; i < 360; ++i) {
        enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
        think(enemy);
    }
    strike();
    EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_SET_POINT);
}

// A chosen companion swept mid-fight leaves the hero as its victim; with neither a hero nor
// companions the pick ends and it gives up on the infinite distance.
TEST_F(EnemyStrikerTest, Kind47SurvivesItsVictimsGoing)
{
    GoActor& companion = add_companion(1, {3.0f, 0.0f, 10.0f});
    GoActor& enemy = striker(47);
    enemy.ai.state = ACTOR_AI_IDLE; // the victim reset
    think(enemy);
    enemy.ai.state = ACTOR_AI_ALERT;
    enemy.ai.cooldown = 30;
    target_at(enemy, 10.0f);
    rand_arrange([](std::span<const std::int32_t> d) { return d[0] % 3 == 1; }, 1);
    think(enemy);
    ASSERT_EQ(enemy.ai.target_mode, ACTOR_AIM_SET_POINT);
    go_kill(companion);
    obj_sweep_dead();
    ASSERT_EQ(g_ally_actors[1], nullptr);
    target_at(enemy, 10.0f);
    think(enemy);
    EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET);

    enemy.ai.state = ACTOR_AI_IDLE;
    think(enemy);
    GoActor* const hero = g_player;
    g_player = nullptr;
    enemy.ai.target_actor = {};
    enemy.ai.state = ACTOR_AI_ALERT;
    think(enemy);
    g_player = hero;
    EXPECT_EQ(enemy.ai.state, ACTOR_AI_IDLE);
}

// ---- Kind 50 ----------------------------------------------------------------------------------------

// It stands when idle and walks a little slower on the easier difficulties, never below 0; a corrupt
// difficulty reads as the hardest.
TEST_F(EnemyStrikerTest, Kind50IsSlowerOnEasierDifficulties)
{
    const float base = enemy_row(50).move.move_factor;
    const struct {
        std::int32_t difficulty;
        float less;
    } cases[] = {{0, 0.01f}, {1, 0.0025f}, {2, 0.0f}, {7, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoActor& enemy = add_enemy(50, {0.0f, 0.0f, 10.0f});
        run();
        EXPECT_EQ(enemy.ai.idle_mode, 1);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.move_factor, std::max(0.0f, base - c.less));
        go_kill(enemy);
    }
    play_flag(GF_DIFFICULTY) = 0;
    enemy_row(50).move.move_factor = 0.005f; // a damaged row
    GoActor& enemy = add_enemy(50, {0.0f, 0.0f, 10.0f});
    run();
    EXPECT_FLOAT_EQ(enemy.ai.move_params.move_factor, 0.0f);
}

// With the cooldown 0 it hops at 3 in 1000, and then cools 10; a running cooldown makes no draw and
// no hop on the flat.
TEST_F(EnemyStrikerTest, Kind50HopsNowAndThen)
{
    const struct {
        const char* what;
        std::int32_t cooldown;
        bool draw_passes, hops;
        std::int32_t cooldown_after;
    } cases[] = {
        {"cooldown 0, the draw passing", 0, true, true, 10},
        {"cooldown 0, the draw failing", 0, false, false, 10},
        {"cooldown 4", 4, true, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = striker(50);
        target_at(enemy, 10.0f);
        enemy.ai.cooldown = c.cooldown;
        rand_arrange(first_value(c.draw_passes ? +[](std::int32_t v) { return v % 1000 < 30; }
                                               : +[](std::int32_t v) { return v % 1000 >= 30; }),
                     1);
        think(enemy);
        EXPECT_EQ(!enemy.on_ground, c.hops);
        if (c.hops) {
            EXPECT_FLOAT_EQ(enemy.vertical_speed, 0.3f);
        }
        EXPECT_EQ(enemy.ai.cooldown, c.cooldown_after);
        go_kill(enemy);
    }
}

} // namespace
