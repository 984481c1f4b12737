// The turrets and shooters on the bench: kind 28's pair of shots and its crouch, kind 40's walk,
// hops and volley (with the shared leap and volley they are written with), kind 53's clock and
// kind 57's fixed facing. A think is called by itself where a case rests on its inputs; whole
// ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

class EnemyTurretTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        for (std::int32_t body : {168, 204, 205})
            lasting_effect(body);
    }
    static void playing(GoActor& enemy, std::int32_t id, std::int32_t mark)
    {
        enemy.script.SetAction(id);
        enemy.script.mark = mark;
    }
    static std::int32_t value() { return static_cast<std::int32_t>(math_rand_u32() >> 17); }
    static void set_difficulty(std::int32_t d) { play_flag(GF_DIFFICULTY) = d; }
};

// ---- Kind 28 ----------------------------------------------------------------------------------------

// Two shots per attack whatever the marks do: the left one at the first mark 1 or 2, the right one
// once the mark is 2; a mark other than 1 and 2 starts the pair again.
TEST_F(EnemyTurretTest, Kind28FiresTheLeftThenTheRightShot)
{
    const struct {
        const char* what;
        std::vector<std::int32_t> marks;
        std::vector<std::size_t> shots; // after each think
    } cases[] = {
        {"1, 1, 2", {1, 1, 2}, {1, 1, 2}},
        {"0, then 2", {0, 2}, {0, 2}},
        {"1, 0, 2", {1, 0, 2}, {1, 1, 3}},
        {"2, 2, 3, 4", {2, 2, 3, 4}, {2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = shots().size();
        GoActor& enemy = fighter(28, {0.0f, 0.0f, 10.0f}, 0.3f);
        for (std::size_t i = 0; i < c.marks.size(); ++i) {
            target_at(enemy, 5.0f, 0.3f);
            playing(enemy, ACTOR_ACTION_ATTACK, c.marks[i]);
            think(enemy);
            EXPECT_EQ(shots().size() - before, c.shots[i]) << "after mark " << c.marks[i];
        }
        go_kill(enemy);
    }
}

TEST_F(EnemyTurretTest, Kind28ShotsLeaveFromEitherSideAlongItsFacing)
{
    constexpr float f = 0.3f;
    GoActor& enemy = fighter(28, {0.0f, 0.0f, 10.0f}, f);
    target_at(enemy, 5.0f, f);
    playing(enemy, ACTOR_ACTION_ATTACK, 2);
    think(enemy);
    const std::vector<EnemyWorldShot> fired = shots();
    ASSERT_EQ(fired.size(), 2u);
    const D3DXVECTOR3 at = position(enemy);
    const float sides[] = {1.0f, -1.0f}; // left, then right
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "left" : "right");
        const ShotParams& shot = *fired[i].params;
        EXPECT_NEAR(shot.pos.x, at.x - sides[i] * 0.25f * std::sin(f), 1e-5f);
        EXPECT_NEAR(shot.pos.y, at.y, 1e-5f);
        EXPECT_NEAR(shot.pos.z, at.z + sides[i] * 0.25f * std::cos(f), 1e-5f);
        EXPECT_NEAR(shot.dir.x, std::cos(f), 1e-6f);
        EXPECT_EQ(shot.dir.y, 0.0f);
        EXPECT_NEAR(shot.dir.z, std::sin(f), 1e-6f);
        EXPECT_EQ(shot.motion, 8);
        EXPECT_EQ(shot.effect_id, 168);
        EXPECT_EQ(shot.owner.get(), &enemy);
        EXPECT_FLOAT_EQ(shot.speed, 0.225f);
        EXPECT_FLOAT_EQ(shot.effect_speed, 1.35f);
        EXPECT_FLOAT_EQ(shot.motion_a, 12.0f);
        EXPECT_FLOAT_EQ(shot.motion_b, 8.0f);
        EXPECT_FLOAT_EQ(shot.motion_c, -0.0016f);
        EXPECT_EQ(shot.accel, 0.0f);
        EXPECT_EQ(shot.homing_period, 0);
        EXPECT_EQ(shot.trail_period, 0);
        EXPECT_EQ(shot.motion_d, 0.0f);
    }
}

// From the second shot until its reload ends, but for mark 3, it crouches: lower, smaller and
// untargetable; in any other action it stands.
TEST_F(EnemyTurretTest, Kind28CrouchesWhileItReloads)
{
    GoActor& enemy = fighter(28);
    const float height = enemy.hit_shape_height;
    const float half = enemy.hit_shape.half_height;
    ASSERT_GT(half, 0.0f);
    const struct {
        std::int32_t action, mark;
        bool crouched;
    } cases[] = {{7, 1, false}, {7, 2, true}, {7, 4, true}, {7, 3, false}, {2, 2, false}, {7, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << ", mark " << c.mark);
        target_at(enemy, 5.0f);
        enemy.ai.cooldown = 500; // no attack starts
        playing(enemy, c.action, c.mark);
        think(enemy);
        EXPECT_EQ((enemy.cast_flags & ACTOR_CAST_UNTARGETABLE) != 0, c.crouched);
        EXPECT_FLOAT_EQ(enemy.hit_shape_height, c.crouched ? height - 0.65f : height);
        EXPECT_FLOAT_EQ(enemy.hit_shape.half_height, c.crouched ? half / 4.0f : half);
    }
}

// It never walks: it stands, or holds still while it attacks; within 8.0 it starts at a draw
// below 50 in 1000 and holds the next attack off for 311 ticks or more.
TEST_F(EnemyTurretTest, Kind28StandsAndAttacksWithinItsRange)
{
    GoActor& enemy = fighter(28);
    EXPECT_NE(enemy.cast_flags & ACTOR_CAST_IGNORES_BUMP, 0u);
    EXPECT_NE(enemy.cast_flags & ACTOR_CAST_NEUTRAL, 0u);
    for (const bool starts : {false, true}) {
        SCOPED_TRACE(starts ? "a draw below 50" : "a draw of 50 or more");
        target_at(enemy, 7.9f);
        playing(enemy, ACTOR_ACTION_STAND, 0);
        enemy.ai.cooldown = 0;
        enemy.on_ground = 1;
        rand_arrange([&](std::span<const std::int32_t> v) { return (v[0] % 1000 < 50) == starts; }, 1);
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, starts);
        if (!starts) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
            continue;
        }
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
        EXPECT_EQ(enemy.ai.command_timer, 281);
        EXPECT_GE(enemy.ai.cooldown, 311);
        EXPECT_LE(enemy.ai.cooldown, 400);
    }
}

TEST_F(EnemyTurretTest, Kind28HoldsItsNextAttackOffInTheWorld)
{
    use_script(
        "action 7 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 2\ncall FUNCID_WAIT 10\n"
        "call FUNCID_MARK 3\ncall FUNCID_WAIT 5\n");
    GoActor& enemy = fighter(28, {0.0f, 0.0f, 10.0f}, k_pi);
    hero_pose({.position = {-5.0f, 0.0f, 10.0f}});
    enemy.ai.cooldown = 0;
    std::int32_t starts = 0;
    std::int32_t last = action(enemy);
    const auto watch = [&](int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            run();
            starts += action(enemy) == ACTOR_ACTION_ATTACK && last != ACTOR_ACTION_ATTACK;
            last = action(enemy);
        }
    };
    for (int tick = 0; tick < 1500 && starts == 0; ++tick)
        watch(1);
    ASSERT_EQ(starts, 1);
    watch(30);
    EXPECT_EQ(shots().size(), 2u) << "the pair flies";
    watch(275);
    EXPECT_EQ(starts, 1) << "no second attack within 311 ticks";
}

// ---- Kind 40 and the leap and volley --------------------------------------------------------------

// A walk remembered across attacks: with the cooldown running it stands; once the command is 0 a
// run for 60, or a stand for 50 by the first draw beyond 4.0, else by the second beyond 7.5.
TEST_F(EnemyTurretTest, TheRememberedWalkChoosesByTwoDrawsInOrder)
{
    struct Case {
        const char* what;
        std::int32_t cooldown, command, remembered;
        float distance;
        bool first, second; // the draws pass their chance
        std::int32_t command_after, timer, remembered_after;
        int draws;
    };
    const Case cases[] = {
        {"the cooldown running", 5, ACTOR_CMD_RUN_TO, 0, 5.0f, true, true, ACTOR_CMD_STOP, 7, 0, 0},
        {"the remembered stand returns", 0, ACTOR_CMD_RUN_TO, ACTOR_CMD_STOP, 5.0f, true, true,
         ACTOR_CMD_STOP, 7, ACTOR_CMD_STOP, 0},
        {"the first draw stands", 0, 0, 0, 5.0f, true, false, ACTOR_CMD_STOP, 50, ACTOR_CMD_STOP, 1},
        {"neither draw stands, near", 0, 0, 0, 5.0f, false, true, ACTOR_CMD_RUN_TO, 60, ACTOR_CMD_RUN_TO, 2},
        {"the second draw stands", 0, 0, 0, 8.0f, false, true, ACTOR_CMD_STOP, 50, ACTOR_CMD_STOP, 2},
        {"the second draw fails", 0, 0, 0, 8.0f, false, false, ACTOR_CMD_RUN_TO, 60, ACTOR_CMD_RUN_TO, 2},
        {"near, the first draw passing", 0, 0, 0, 3.0f, true, true, ACTOR_CMD_RUN_TO, 60, ACTOR_CMD_RUN_TO,
         2},
    };
    GoActor& enemy = fighter(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target_at(enemy, c.distance);
        enemy.ai.cooldown = c.cooldown;
        enemy_set_move(enemy, c.command, 7);
        std::int32_t remembered = c.remembered;
        const auto wanted = [&](std::span<const std::int32_t> v) {
            return (v[0] % 1000 < 500) == c.first && (v[1] % 1000 < 600) == c.second;
        };
        rand_arrange(wanted, 2);
        std::vector<std::int32_t> values;
        for (int i = 0; i < 3; ++i)
            values.push_back(value());
        rand_arrange(wanted, 2);
        enemy_remembered_walk(enemy, remembered);
        EXPECT_EQ(enemy.ai.move_command, c.command_after);
        EXPECT_EQ(enemy.ai.command_timer, c.timer);
        EXPECT_EQ(remembered, c.remembered_after);
        EXPECT_EQ(value(), values[static_cast<std::size_t>(c.draws)]) << "draws taken: " << c.draws;
    }
}

// The hop of kind 40 by its think: back (9 in 10) when the way back is clear with floor 2 and 4
// behind, held by difficulty; forward otherwise, attacking when the cooldown is 0. The draws: the
// cooldown-0 walk's stand, the chance, the angle, the 1 in 10.
TEST_F(EnemyTurretTest, Kind40HopsBackOrForward)
{
    const PlayFlagsScope kept_flags;
    struct Case {
        const char* what;
        D3DXVECTOR3 at;
        float facing;
        std::int32_t cooldown, difficulty;
        bool one_in_ten; // the last draw % 1000 below 100
        EnemyLeapResult hop;
        std::int32_t held; // the move timer; 0: not set
        std::int32_t cooldown_low, cooldown_high;
        bool attacks;
    };
    const D3DXVECTOR3 open{0.0f, 0.0f, 10.0f};
    const D3DXVECTOR3 edge{18.5f, 0.0f, 0.0f};
    const D3DXVECTOR3 wall{0.0f, 0.0f, -7.0f};
    const Case cases[] = {
        {"back, Normal", open, 0.0f, 5, 0, false, ENEMY_LEAP_BACK, 135, 115, 144, false},
        {"back, Hard", open, 0.0f, 5, 1, false, ENEMY_LEAP_BACK, 100, 115, 144, false},
        {"back, Nightmare", open, 0.0f, 5, 2, false, ENEMY_LEAP_BACK, 65, 115, 144, false},
        {"the 1 in 10", open, 0.0f, 5, 0, true, ENEMY_LEAP_FORWARD, 0, 5, 5, false},
        {"its back to the edge, attacking", edge, k_pi, 0, 0, false, ENEMY_LEAP_FORWARD, 280, 75, 104, true},
        {"its back to the edge, Hard", edge, k_pi, 0, 1, false, ENEMY_LEAP_FORWARD, 200, 75, 104, true},
        {"its back to the edge, Nightmare", edge, k_pi, 0, 2, false, ENEMY_LEAP_FORWARD, 120, 75, 104, true},
        {"its back to the wall", wall, k_pi / 2.0f, 5, 0, false, ENEMY_LEAP_FORWARD, 0, 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_difficulty(c.difficulty);
        GoActor& enemy = fighter(40, c.at, c.facing);
        target_at(enemy, 5.4f, c.facing);
        enemy.ai.target_vector = D3DXVECTOR3(5.4f * std::cos(c.facing), 0.0f, 5.4f * std::sin(c.facing));
        enemy.ai.cooldown = c.cooldown;
        enemy.push_velocity = {0.0f, 0.0f, 0.0f};
        // A cooldown of 0 brings the remembered walk back (0): its first draw stands it.
        const int walk = c.cooldown == 0 ? 1 : 0;
        rand_arrange(
            [&](std::span<const std::int32_t> v) {
                return (walk == 0 || v[0] % 1000 < 500) && v[walk] % 1000 < 175 &&
                       (v[walk + 2] % 1000 < 100) == c.one_in_ten;
            },
            walk + 3);
        think(enemy);
        EXPECT_FALSE(enemy.on_ground);
        EXPECT_FLOAT_EQ(enemy.vertical_speed, c.hop == ENEMY_LEAP_BACK ? 0.15f : 0.325f);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
        const float along =
            enemy.push_velocity.x * std::cos(c.facing) + enemy.push_velocity.z * std::sin(c.facing);
        if (c.hop == ENEMY_LEAP_BACK)
            EXPECT_NEAR(along, -0.66f, 0.05f) << "within the half-radian spread";
        else
            EXPECT_NEAR(along, 0.85f, 0.06f) << "within the half-radian spread";
        if (c.held != 0) {
            EXPECT_EQ(enemy.ai.command_timer, c.held);
        }
        EXPECT_GE(enemy.ai.cooldown, c.cooldown_low);
        EXPECT_LE(enemy.ai.cooldown, c.cooldown_high);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.attacks);
        go_kill(enemy);
    }
}

// The leap's gates and a row's running pair: no leap at the lock 30 or beyond 5.5; at 29 it leaps.
// A forward leap while the cooldown runs holds the actor for the pair's ticks with a new cooldown;
// kind 40's row (0 and 0) leaves both.
TEST_F(EnemyTurretTest, TheLeapFollowsItsLockAndItsRow)
{
    constexpr EnemyLeap k_running = {1000, 40, 90, 200, 60, 85, 140};
    constexpr EnemyLeap k_none = {1000, 40, 90, 200, 60, 0, 0};
    const struct {
        const char* what;
        EnemyLeap leap;
        float distance;
        std::int32_t lock;
        EnemyLeapResult result;
        std::int32_t lock_after, timer, cooldown_low, cooldown_high;
    } cases[] = {
        {"the lock at 30", k_running, 3.0f, 30, ENEMY_LEAP_NONE, 30, 7, 9, 9},
        {"at 5.5", k_running, 5.5f, 0, ENEMY_LEAP_NONE, 0, 7, 9, 9},
        {"a running pair, the lock at 29", k_running, 3.0f, 29, ENEMY_LEAP_FORWARD, 85, 85, 140, 169},
        {"no running pair", k_none, 3.0f, 3, ENEMY_LEAP_FORWARD, 3, 7, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = fighter(40, {0.0f, 0.0f, -7.0f}, k_pi / 2.0f); // its back to the wall
        target_at(enemy, c.distance, k_pi / 2.0f);
        enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 7);
        enemy.ai.cooldown = 9;
        std::int32_t lock = c.lock;
        EXPECT_EQ(enemy_leap(enemy, c.leap, lock), c.result);
        EXPECT_EQ(lock, c.lock_after);
        EXPECT_EQ(enemy.ai.command_timer, c.timer);
        EXPECT_GE(enemy.ai.cooldown, c.cooldown_low);
        EXPECT_LE(enemy.ai.cooldown, c.cooldown_high);
        EXPECT_EQ(enemy.on_ground == 0, c.result != ENEMY_LEAP_NONE);
        EXPECT_NE(action(enemy), ACTOR_ACTION_ATTACK);
        go_kill(enemy);
    }
}

// One shot per mark step: marks 1, 2, 3 fire three; a mark that jumps from 1 to 3 waits for 2.
TEST_F(EnemyTurretTest, Kind40FiresOneArrowPerMarkStep)
{
    const struct {
        const char* what;
        std::vector<std::int32_t> marks;
        std::size_t shots;
    } cases[] = {
        {"1, 2, 3", {1, 2, 3}, 3}, {"1, 3", {1, 3}, 1}, {"1, 1, 1", {1, 1, 1}, 1}, {"0, 2", {0, 2}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = shots().size();
        GoActor& enemy = fighter(40);
        for (std::int32_t mark : c.marks) {
            target_at(enemy, 20.0f); // beyond its hops and attacks; it gives up, the volley goes on
            enemy.ai.cooldown = 5;
            playing(enemy, ACTOR_ACTION_ATTACK, mark);
            think(enemy);
        }
        EXPECT_EQ(shots().size() - before, c.shots);
        go_kill(enemy);
    }
}

// Each arrow rises from an arc above and beside the archer, turned to its attack facing, and homes
// with the caller's period, turn and motion c.
TEST_F(EnemyTurretTest, TheArcVolleyLeavesFromTheArcAndHomes)
{
    GoActor& enemy = fighter(40);
    const struct {
        float facing;
        std::int32_t period;
        float turn, motion_c;
    } cases[] = {{0.0f, 1, 0.1121997f, 31.0f}, {k_pi / 2.0f, 3, 0.2f, 45.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        enemy.attack_facing = c.facing;
        std::int32_t follower = 0;
        playing(enemy, ACTOR_ACTION_ATTACK, 1);
        math_rand_seed();
        const float a = math_rand_range(-2.0f, 2.0f);
        const float b = math_rand_range(-0.3f, 0.3f);
        const float sideways = math_rand_range(-0.2f, 0.2f);
        const float up = math_rand_range(0.1f, 0.3f);
        math_rand_seed();
        const std::size_t before = shots().size();
        enemy_arc_volley(enemy, follower, c.period, c.turn, c.motion_c);
        ASSERT_EQ(shots().size(), before + 1);
        EXPECT_EQ(follower, 1);
        const ShotParams& shot = *shots().back().params;
        const D3DXVECTOR3 rise = enemy_turned({a, (2.0f - std::fabs(a)) * 0.75f + 0.5f, b}, c.facing);
        const D3DXVECTOR3 start = position(enemy) + rise;
        EXPECT_NEAR(shot.pos.x, start.x, 1e-5f);
        EXPECT_NEAR(shot.pos.y, start.y, 1e-5f);
        EXPECT_NEAR(shot.pos.z, start.z, 1e-5f);
        EXPECT_GE(shot.pos.y - position(enemy).y, 0.5f);
        D3DXVECTOR3 direction(sideways, up, -1.0f);
        D3DXVec3Normalize(&direction, &direction);
        direction = enemy_turned(direction, c.facing);
        EXPECT_NEAR(shot.dir.x, direction.x, 1e-5f);
        EXPECT_NEAR(shot.dir.y, direction.y, 1e-5f);
        EXPECT_NEAR(shot.dir.z, direction.z, 1e-5f);
        EXPECT_EQ(shot.motion, 2);
        EXPECT_EQ(shot.effect_id, 205);
        EXPECT_FLOAT_EQ(shot.speed, 0.15f);
        EXPECT_FLOAT_EQ(shot.accel, 0.001f);
        EXPECT_FLOAT_EQ(shot.effect_speed, 1.0f);
        EXPECT_EQ(shot.trail_effect_id, 204);
        EXPECT_EQ(shot.trail_period, 1);
        EXPECT_EQ(shot.homing_period, c.period);
        EXPECT_FLOAT_EQ(shot.turn_rate, c.turn);
        EXPECT_FLOAT_EQ(shot.motion_a, 15.0f);
        EXPECT_EQ(shot.motion_b, 0.0f);
        EXPECT_FLOAT_EQ(shot.motion_c, c.motion_c);
        playing(enemy, ACTOR_ACTION_STAND, 1);
        enemy_arc_volley(enemy, follower, c.period, c.turn, c.motion_c);
        EXPECT_EQ(follower, 0) << "outside the attack";
    }
}

// Within 11.5 it attacks at a draw below 100 in 1000, but only facing its target: turned away,
// no draw is taken.
TEST_F(EnemyTurretTest, Kind40AttacksFacingItsTargetBeforeItsChance)
{
    const struct {
        const char* what;
        float facing_off;
        bool chance;
        bool starts, draw_taken;
    } cases[] = {{"facing, the chance passing", 0.0f, true, true, true},
                 {"facing, the chance failing", 0.0f, false, false, true},
                 {"turned away", 1.0f, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = fighter(40);
        target_at(enemy, 11.0f, c.facing_off);
        enemy.ai.cooldown = 0;
        // The remembered walk's stand (its draw) comes first; beyond 5.5 no hop draws.
        const auto wanted = [&](std::span<const std::int32_t> v) {
            return v[0] % 1000 < 500 && (v[1] % 1000 < 100) == c.chance;
        };
        rand_arrange(wanted, 2);
        value();
        value();
        const std::int32_t third = value();
        rand_arrange(wanted, 2);
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.starts);
        if (c.starts) {
            EXPECT_EQ(enemy.ai.command_timer, 45);
            EXPECT_GE(enemy.ai.cooldown, 75);
            EXPECT_LE(enemy.ai.cooldown, 104);
        } else {
            EXPECT_EQ(value() == third, c.draw_taken) << "the chance's draw";
        }
        go_kill(enemy);
    }
}

// In the world: its attack's five marks loose five arrows that rise beside it and close on the
// hero, each trailing sparkles.
TEST_F(EnemyTurretTest, Kind40ArrowsFlyAtTheHeroWithTheirTrails)
{
    use_script("action 7 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 8\ncall FUNCID_MARK 2\ncall FUNCID_WAIT 8\n"
               "call FUNCID_MARK 3\ncall FUNCID_WAIT 8\ncall FUNCID_MARK 4\ncall FUNCID_WAIT 8\n"
               "call FUNCID_MARK 5\ncall FUNCID_WAIT 8\n");
    // The posed hero's body stays where the bench made it, at the origin.
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    GoActor& enemy = add_enemy(40, {-9.0f, 0.0f, 0.0f}, 90);
    run(2);
    actor_ai_set_alert(enemy);
    for (int tick = 0; tick < 600 && action(enemy) != ACTOR_ACTION_ATTACK; ++tick)
        run();
    ASSERT_EQ(action(enemy), ACTOR_ACTION_ATTACK);
    run(36);
    const std::vector<EnemyWorldShot> arrows = shots();
    ASSERT_EQ(arrows.size(), 5u);
    // From the hero, on the floor.
    const auto apart = [](const EnemyWorldShot& arrow) {
        return std::hypot(arrow.object->world._41, arrow.object->world._43);
    };
    std::vector<float> before;
    for (const EnemyWorldShot& arrow : arrows) {
        EXPECT_EQ(arrow.params->effect_id, 205);
        before.push_back(apart(arrow));
    }
    run(10);
    int flying = 0;
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        if (arrows[i].object->flags & GO_FLAG_DEAD) continue;
        ++flying;
        EXPECT_LT(apart(arrows[i]), before[i]) << "arrow " << i;
    }
    EXPECT_GT(flying, 0);
    EXPECT_FALSE(effects_of(204).empty()) << "the trails";
}

// ---- Kinds 53 and 57 ------------------------------------------------------------------------------

// From its first think it is on its own clock: action 7 on its 1st, 121st and 241st, with the hero
// far away or none at all.
TEST_F(EnemyTurretTest, Kind53StrikesEvery120ThinksWhateverIsNear)
{
    for (const bool with_hero : {true, false}) {
        SCOPED_TRACE(with_hero ? "the hero 30 away" : "no hero");
        hero_pose({.position = {30.0f, 0.0f, 0.0f}});
        GoActor& enemy = add_enemy(53, {0.0f, 0.0f, 0.0f});
        if (!with_hero) g_player = nullptr;
        think(enemy);
        EXPECT_EQ(enemy.ai.state, KIND53_ON_CLOCK);
        std::vector<int> starts;
        for (int n = 1; n <= 250; ++n) {
            playing(enemy, ACTOR_ACTION_STAND, 0);
            think(enemy);
            if (action(enemy) == ACTOR_ACTION_ATTACK) starts.push_back(n);
        }
        EXPECT_EQ(starts, (std::vector<int>{1, 121, 241}));
        if (!with_hero) g_player = &hero();
        go_kill(enemy);
    }
}

// In the world too: out of sight of the camera, with no one near, it strikes every 120 ticks.
TEST_F(EnemyTurretTest, Kind53KeepsItsClockOutOfSight)
{
    hero_pose({.position = {30.0f, 0.0f, 0.0f}});
    view_from({0.0f, 5.0f, -30.0f}, {0.0f, 5.0f, -60.0f}); // looking away
    GoActor& enemy = add_enemy(53, {0.0f, 0.0f, 10.0f});
    std::vector<int> starts;
    std::int32_t last = action(enemy);
    for (int tick = 0; tick < 250; ++tick) {
        run();
        if (action(enemy) == ACTOR_ACTION_ATTACK && last != ACTOR_ACTION_ATTACK) starts.push_back(tick);
        last = action(enemy);
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1] - starts[0], 120);
    EXPECT_EQ(starts[2] - starts[1], 120);
}

// Whatever turns it, it faces -pi/2 after every think; within 12 it fires with the hero at its
// back, holding the next for 688 ticks after one unused draw; at 12.1 it does not.
TEST_F(EnemyTurretTest, Kind57LooksOneWayAndFiresWithinTwelve)
{
    const struct {
        float distance;
        bool starts;
    } cases[] = {{11.9f, true}, {12.1f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        GoActor& enemy = fighter(57);
        EXPECT_EQ(enemy.ai.move_params.turn_rate, 0.0f);
        target_at(enemy, c.distance, 2.0f); // its target behind it
        enemy.ai.target_vector = D3DXVECTOR3(0.0f, 0.0f, c.distance);
        enemy.ai.cooldown = 0;
        enemy.ai.turn_delay = 0;
        enemy.on_ground = 1;
        math_rand_seed();
        value();
        const std::int32_t second = value();
        math_rand_seed();
        think(enemy);
        EXPECT_FLOAT_EQ(enemy.facing, -1.5707964f);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.starts);
        if (c.starts) {
            EXPECT_EQ(enemy.ai.command_timer, 688);
            EXPECT_EQ(enemy.ai.cooldown, 688);
            EXPECT_EQ(value(), second) << "one draw taken";
        }
        enemy.facing = 1.0f;
        run(3);
        EXPECT_FLOAT_EQ(enemy.facing, -1.5707964f);
        go_kill(enemy);
    }
}

} // namespace
