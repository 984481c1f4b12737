// The chargers on the bench: kind 8's rolling sphere and its follow-up, kind 12's straight charge
// that slows, kind 20's ram with its crash, its shield and its ways out of an attack. A think is
// called by itself where a case rests on its inputs; whole ticks run where the case is the enemy
// in the world.
#include "doubles/enemy_world.h"

#include "game/g_screen_fx.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// The bench's movement block: turn rate, move factor, walk and run speeds.
constexpr float k_turn_rate = 0.15f;
constexpr float k_base_speed = 0.05f;
constexpr float k_run_factor = 1.6f;

class EnemyChargerTest : public EnemyWorldTest {
protected:
    // The action playing at the mark, as the script would show it between its steps.
    static void playing(GoActor& enemy, std::int32_t id, std::int32_t mark)
    {
        enemy.script.SetAction(id);
        enemy.script.mark = mark;
    }
    // The next draw passes a chance of n in 1000, or fails it.
    static void chance_draw(std::int32_t n, bool passes)
    {
        rand_arrange([=](std::span<const std::int32_t> v) { return (v[0] % 1000 < n) == passes; }, 1);
    }
    // The posed hero written at once.
    void hero_at(const HeroPose& pose)
    {
        hero_pose(pose);
        run_fraction(0.0f);
    }
    // The hero on the floor coming at the enemy: its next position the offset from the enemy's,
    // half of it its velocity.
    void hero_next_at(const GoActor& enemy, const D3DXVECTOR3& offset)
    {
        const D3DXVECTOR3 at = position(enemy);
        const D3DXVECTOR3 half = 0.5f * offset;
        hero_at({.position = {at.x + half.x, 0.0f, at.z + half.z}, .velocity = half});
    }
};

// ---- Kind 8 -----------------------------------------------------------------------------------------

// While action 7 shows mark 1, every fifth tick counter renews its own sphere: a cylinder of 2.3
// round itself held 30 ticks, in any state.
TEST_F(EnemyChargerTest, Kind08RenewsItsSphereAtMarkOneOnEveryFifthTick)
{
    struct Case {
        const char* name;
        std::int32_t action, mark, tick_counter, state;
        bool armed;
    };
    const Case cases[] = {
        {"mark 1, tick 10", 7, 1, 10, ACTOR_AI_ALERT, true},
        {"mark 1, tick 11", 7, 1, 11, ACTOR_AI_ALERT, false},
        {"mark 0, tick 10", 7, 0, 10, ACTOR_AI_ALERT, false},
        {"action 8, mark 1, tick 10", 8, 1, 10, ACTOR_AI_ALERT, false},
        {"idle, mark 1, tick 15", 7, 1, 15, ACTOR_AI_IDLE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(8);
        target_at(enemy, 2.0f);
        enemy.ai.state = c.state;
        enemy.ai.tick_counter = c.tick_counter;
        enemy.attack = {};
        playing(enemy, c.action, c.mark);
        think(enemy);
        const AttackDesc& attack = enemy.attack;
        if (!c.armed) {
            EXPECT_EQ(attack.active_ticks, 0);
            go_kill(enemy);
            continue;
        }
        EXPECT_EQ(attack.shape.cylinder, 1);
        EXPECT_FLOAT_EQ(attack.shape.radius, 2.3f);
        EXPECT_FLOAT_EQ(attack.shape.half_height, 0.2f);
        EXPECT_EQ(attack.shape.hold, 30);
        EXPECT_EQ(attack.shape.class_bits & 0x10u, 0x10u) << "on the enemies' side";
        EXPECT_EQ(attack.active_ticks, 5);
        EXPECT_EQ(attack.strength, 1);
        EXPECT_FLOAT_EQ(attack.attack_factor, 1.7f);
        EXPECT_EQ(attack.attack_bonus, 0.0f);
        EXPECT_EQ(attack.orbit_radius, 0.0f);
        EXPECT_EQ(attack.orbit_angle, 0.0f);
        EXPECT_FLOAT_EQ(attack.orbit_height, 0.1f);
        go_kill(enemy);
    }
}

// It starts facing any way but straight away from the target: at once within 0.75, one time in
// ten when near, which is within 3.25 of it or of the hero's next position. The start's stop and
// cooldown give way at once to those of the rolling sphere.
TEST_F(EnemyChargerTest, Kind08StartsFacingAnyWayButStraightAwayWhenNear)
{
    struct Case {
        const char* name;
        float distance, facing_off;
        std::optional<float> hero_next; // its next position this far along +x; null: far away
        bool chance;
        bool starts;
    };
    const Case cases[] = {
        {"close, facing it", 0.5f, 0.0f, std::nullopt, false, true},
        {"close, nearly behind", 0.5f, 3.1f, std::nullopt, false, true},
        {"close, exactly behind", 0.5f, k_pi, std::nullopt, false, false},
        {"at 3.2, the chance passing", 3.2f, 0.0f, std::nullopt, true, true},
        {"at 3.2, the chance failing", 3.2f, 0.0f, std::nullopt, false, false},
        {"at 4, the hero coming within 3.0", 4.0f, 0.0f, 3.0f, true, true},
        {"at 4, the hero coming within 3.5", 4.0f, 0.0f, 3.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(8);
        if (c.hero_next) hero_next_at(enemy, D3DXVECTOR3(*c.hero_next, 0.0f, 0.0f));
        target_at(enemy, c.distance, c.facing_off);
        enemy.ai.cooldown = 0;
        chance_draw(100, c.chance);
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.starts);
        if (c.starts) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(enemy.ai.command_timer, 12);
            EXPECT_GE(enemy.ai.cooldown, 12);
            EXPECT_LE(enemy.ai.cooldown, 41);
        }
        go_kill(enemy);
    }
}

// While the sphere rolls the stop is 12 and the cooldown 12 + a draw % 30, whatever they were;
// at mark 1 a hero whose next position lies beyond 3.25 draws the second attack. Without a hero
// nothing follows.
TEST_F(EnemyChargerTest, Kind08HoldsItsCooldownShortAndFollowsAnEscapingHero)
{
    struct Case {
        const char* name;
        std::int32_t mark;
        std::optional<D3DXVECTOR3> hero_next; // relative to the enemy; null: no hero
        std::int32_t cooldown_draw;
        bool follows;
    };
    const Case cases[] = {
        {"mark 1, the hero at 3.5", 1, D3DXVECTOR3(3.5f, 0.0f, 0.0f), 0, true},
        {"mark 1, the hero at 3.0", 1, D3DXVECTOR3(3.0f, 0.0f, 0.0f), 29, false},
        {"mark 0, the hero at 5", 0, D3DXVECTOR3(0.0f, 0.0f, 5.0f), 0, false},
        {"mark 1, no hero", 1, std::nullopt, 29, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(8);
        if (c.hero_next) hero_next_at(enemy, *c.hero_next);
        target_at(enemy, 2.0f);
        enemy.ai.tick_counter = 1; // no renewal of the sphere
        enemy_set_move(enemy, ACTOR_CMD_STOP_TURN, 30);
        enemy.ai.cooldown = 60;
        playing(enemy, ACTOR_ACTION_ATTACK, c.mark);
        GoActor* hero_actor = g_player;
        if (!c.hero_next) g_player = nullptr;
        const std::int32_t draw = c.cooldown_draw;
        rand_arrange([draw](std::span<const std::int32_t> v) { return v[0] % 30 == draw; }, 1);
        think(enemy);
        g_player = hero_actor;
        EXPECT_EQ(enemy.ai.command_timer, 12);
        EXPECT_EQ(enemy.ai.cooldown, 12 + c.cooldown_draw);
        EXPECT_EQ(action(enemy), c.follows ? ACTOR_ACTION_ATTACK2 : ACTOR_ACTION_ATTACK);
        go_kill(enemy);
    }
}

// In the world: the sphere rolled at mark 1 hurts a hero standing 2 away, and all the while it
// rolls, from its first tick on, the cooldown stays below the start's 40-69: it counts from the
// end of the action.
TEST_F(EnemyChargerTest, Kind08SphereHurtsTheHeroAndItsCooldownCountsFromTheEnd)
{
    use_script("action 7 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 40\n");
    hero_at({.position = {0.0f, 0.0f, 0.0f}});
    GoActor& enemy = add_enemy(8, {-2.0f, 0.0f, 0.0f}, 90); // facing +x, at the hero
    run(2);
    actor_ai_set_alert(enemy);
    const float hp = hero_hp();
    int rolled = 0;
    std::int32_t highest = 0;
    bool ended = false;
    for (int tick = 0; tick < 400 && !ended; ++tick) {
        run();
        if (action(enemy) == ACTOR_ACTION_ATTACK) {
            ++rolled;
            highest = std::max(highest, enemy.ai.cooldown);
        } else {
            ended = rolled > 0;
        }
    }
    ASSERT_TRUE(ended);
    EXPECT_GE(rolled, 39);
    EXPECT_LE(highest, 40);
    EXPECT_GE(enemy.ai.cooldown, 10) << "at the end";
    EXPECT_LT(hero_hp(), hp) << "the sphere hit";
}

// ---- Kind 12 ----------------------------------------------------------------------------------------

// Within 3.5, ready and facing within pi/4 (at once within 0.75, else one time in ten): one time
// in five the long charge (action 8, 240 ticks), else the short one (action 7, 90 ticks), with a
// cooldown of the charge + a draw % 90.
TEST_F(EnemyChargerTest, Kind12StartsTheLongChargeOneTimeInFive)
{
    struct Case {
        const char* name;
        float distance, facing_off;
        bool chance, long_charge;
        std::optional<std::int32_t> action;
    };
    const Case cases[] = {
        {"close, the long charge", 0.5f, 0.0f, false, true, ACTOR_ACTION_ATTACK2},
        {"close, the short charge", 0.5f, 0.0f, false, false, ACTOR_ACTION_ATTACK},
        {"at 3.4, the chance passing", 3.4f, 0.0f, true, false, ACTOR_ACTION_ATTACK},
        {"at 3.4, the chance failing", 3.4f, 0.0f, false, false, std::nullopt},
        {"at 3.6", 3.6f, 0.0f, true, false, std::nullopt},
        {"close, 0.8 rad off", 0.5f, 0.8f, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(12);
        target_at(enemy, c.distance, c.facing_off);
        enemy.ai.cooldown = 0;
        const bool chance = c.chance, long_charge = c.long_charge;
        rand_arrange(
            [=](std::span<const std::int32_t> v) {
                return (v[0] % 1000 < 100) == chance && (v[1] % 1000 < 200) == long_charge;
            },
            2);
        think(enemy);
        if (!c.action) {
            EXPECT_NE(action(enemy), ACTOR_ACTION_ATTACK);
            EXPECT_NE(action(enemy), ACTOR_ACTION_ATTACK2);
            go_kill(enemy);
            continue;
        }
        const std::int32_t ticks = c.long_charge ? 240 : 90;
        EXPECT_EQ(action(enemy), *c.action);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
        EXPECT_EQ(enemy.ai.command_timer, ticks);
        EXPECT_GE(enemy.ai.cooldown, ticks);
        EXPECT_LT(enemy.ai.cooldown, ticks + 90);
        go_kill(enemy);
    }
}

// Mark 0 stands and turns to the target (1.5 x for the long charge, 0.25 x for the short); mark
// 1 runs straight ahead at the base run factor x 12 or 6, 15 % slower each think; any later mark
// recovers at the base values.
TEST_F(EnemyChargerTest, Kind12WindsUpChargesStraightSlowingAndRecoversByTheMarks)
{
    struct Case {
        std::int32_t action;
        float wind_up_turn;
        float factors[3];
    };
    const Case cases[] = {
        {ACTOR_ACTION_ATTACK2, 1.5f, {12.0f, 10.2f, 8.67f}},
        {ACTOR_ACTION_ATTACK, 0.25f, {6.0f, 5.1f, 4.335f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        GoActor& enemy = fighter(12);
        target_at(enemy, 2.0f, 0.3f);
        enemy.ai.cooldown = 100;
        playing(enemy, c.action, 0);
        think(enemy);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, k_turn_rate * c.wind_up_turn);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
        EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET);

        enemy.script.mark = 1;
        for (const float factor : c.factors) {
            think(enemy);
            EXPECT_FLOAT_EQ(enemy.ai.move_params.run_speed, k_run_factor * factor);
            EXPECT_FLOAT_EQ(enemy.ai.move_params.turn_rate, k_turn_rate);
            EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_AHEAD);
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN);
            EXPECT_EQ(enemy.ai.walk_mode, 2);
            const float speed = k_base_speed * k_run_factor * factor;
            EXPECT_NEAR(enemy.walk_speed, speed, 1e-6f);
            const D3DXVECTOR3 velocity = go_velocity(enemy);
            EXPECT_NEAR(velocity.x, speed * std::cos(0.3f), 1e-6f) << "along its facing";
            EXPECT_NEAR(velocity.z, speed * std::sin(0.3f), 1e-6f);
        }

        enemy.script.mark = 2;
        think(enemy);
        EXPECT_EQ(enemy.ai.walk_mode, 0);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.run_speed, k_run_factor);
        go_kill(enemy);
    }
}

// In the world: the charge runs on along its facing past a hero who stepped aside after the
// wind-up.
TEST_F(EnemyChargerTest, Kind12RunsStraightPastAHeroWhoStepsAside)
{
    use_script("action 7 3\ncall FUNCID_MOVE_SCALE 1.0\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 1\ncall "
               "FUNCID_WAIT 40\n"
               "call FUNCID_MARK 2\ncall FUNCID_WAIT 20\n");
    hero_at({.position = {2.0f, 0.0f, 10.0f}});
    GoActor& enemy = add_enemy(12, {0.0f, 0.0f, 10.0f}, 90); // facing +x, at the hero
    run(2);
    actor_ai_set_alert(enemy);
    enemy.ai.cooldown = 500; // no start of its own
    enemy.script.RequestAction(ACTOR_ACTION_ATTACK, false);
    enemy_set_move(enemy, ACTOR_CMD_STOP_TURN, 90);
    run_while([&] { return enemy.script.mark == 0 && action(enemy) == ACTOR_ACTION_ATTACK; }, 100);
    ASSERT_EQ(enemy.script.mark, 1);
    const float facing = enemy.facing;
    hero_at({.position = {2.0f, 0.0f, 13.0f}});
    const float z = position(enemy).z;
    run_while([&] { return enemy.script.mark == 1; }, 100);
    EXPECT_EQ(enemy.facing, facing);
    EXPECT_GT(position(enemy).x, 2.5f);
    EXPECT_NEAR(position(enemy).z, z, 0.05f);
}

// Nothing makes it flinch or start: each think it takes up the no-flinch switch that every action's
// start clears, so a hit in its charge plays no hurt action (a walker's does); it is never
// surprised.
TEST_F(EnemyChargerTest, Kind12TakesHitsInItsChargeWithoutFlinching)
{
    struct Case {
        std::int32_t kind;
        std::int32_t action_after;
    };
    const Case cases[] = {{12, ACTOR_ACTION_ATTACK}, {3, ACTOR_ACTION_HURT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GoActor& enemy = fighter(c.kind, {0.0f, 0.0f, 10.0f});
        if (c.kind == 12) {
            EXPECT_NE(enemy.cast_flags & ACTOR_CAST_UNTARGETABLE, 0u) << "never surprised";
        }
        target_at(enemy, 1.0f);
        enemy.ai.cooldown = 100;
        playing(enemy, ACTOR_ACTION_ATTACK, 1);
        enemy.script.switches[ANI_SWITCH_NO_REACTION] = 0; // as every action's start leaves it
        think(enemy);
        hero_at({.position = {0.8f, 0.0f, 10.0f}, .facing = k_pi});
        combat_init_attack(hero(), -1, COMBAT_SIDE_PLAYER, 0, 0.0f, 1.0f, 1.0f,
                           go_next_object_id(GO_CLASS_ACTOR), 1, 0, ATTACK_ELEMENT_NONE);
        const D3DXVECTOR3 at = position(hero());
        const float hp = enemy.status.hp;
        combat_apply_attack(&at, COMBAT_SIDE_PLAYER, hero(), k_pi);
        EXPECT_LT(enemy.status.hp, hp) << "hit";
        EXPECT_EQ(action(enemy), c.action_after);
        hero().attack = {};
        go_kill(enemy);
    }
}

// ---- Kind 20 ----------------------------------------------------------------------------------------

// Ready and on the ground, facing within pi/10: at once within 0.75, 9 times in 100 within 12.5;
// the ram lasts 120-179 ticks, its cooldown that + 0-19. No start leaves a cooldown of 5.
TEST_F(EnemyChargerTest, Kind20StartsOnlyFacingWithinATenthOfPi)
{
    struct Case {
        const char* name;
        float distance, facing_off;
        bool airborne, chance, starts;
    };
    const Case cases[] = {
        {"close, 0.31 rad off", 0.5f, 0.31f, false, false, true},
        {"close, 0.32 rad off", 0.5f, 0.32f, false, true, false},
        {"close, in the air", 0.5f, 0.0f, true, true, false},
        {"at 12, the chance passing", 12.0f, 0.0f, false, true, true},
        {"at 12, the chance failing", 12.0f, 0.0f, false, false, false},
        {"at 12.6", 12.6f, 0.0f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(20);
        target_at(enemy, c.distance, c.facing_off);
        enemy.on_ground = c.airborne ? 0 : 1;
        enemy.ai.cooldown = 0;
        chance_draw(90, c.chance);
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.starts);
        if (c.starts) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_GE(enemy.ai.command_timer, 120);
            EXPECT_LT(enemy.ai.command_timer, 180);
            EXPECT_GE(enemy.ai.cooldown, enemy.ai.command_timer);
            EXPECT_LT(enemy.ai.cooldown, enemy.ai.command_timer + 20);
        } else {
            EXPECT_EQ(enemy.ai.cooldown, 5);
        }
        go_kill(enemy);
    }
}

// The ram at mark 2 pushes it along its facing at 0.075 x its run factor; a wall within a unit
// ahead is a crash (the screen shakes 15 ticks at 0.1, 0.1, 0) into action 8 with a stop of 46;
// so is the ram's time running out, without the shake. A row that cannot run casts no rays.
TEST_F(EnemyChargerTest, Kind20CrashesIntoTheWallAndShakesTheScreen)
{
    struct Case {
        const char* name;
        float z; // facing the wall at z = -8
        float run_speed;
        std::int32_t timer;
        bool crashes, recovers;
    };
    const Case cases[] = {
        {"0.5 before the wall", ENEMY_ARENA_WALL_Z + 0.5f + 0.01f, k_run_factor, 100, true, true},
        {"on the open floor", 0.0f, k_run_factor, 100, false, false},
        {"its time running out", 0.0f, k_run_factor, 46, false, true},
        {"a row that cannot run, at the wall", ENEMY_ARENA_WALL_Z + 0.51f, 0.0f, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(20, {0.0f, 0.0f, 0.0f});
        enemy.world._43 = c.z; // put there only now, so that no idle step moved it
        target_at(enemy, 5.0f, -k_pi / 2.0f);
        enemy.ai.move_params.run_speed = c.run_speed;
        enemy.bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        enemy_set_move(enemy, ACTOR_CMD_STOP_TURN, c.timer);
        enemy.ai.cooldown = 100;
        camera_set_shake(0, 0.0f, 0.0f, 0.0f);
        playing(enemy, ACTOR_ACTION_ATTACK, 2);
        think(enemy);
        EXPECT_NEAR(enemy.bump_velocity.z, -0.075f * c.run_speed, 1e-6f);
        EXPECT_NEAR(enemy.bump_velocity.x, 0.0f, 1e-6f);
        const EnemyWorldShake shaken = shake();
        EXPECT_EQ(shaken.ticks, c.crashes ? 15 : 0);
        if (c.crashes) {
            EXPECT_EQ(shaken.amplitude[0], 0.1f);
            EXPECT_EQ(shaken.amplitude[1], 0.1f);
            EXPECT_EQ(shaken.amplitude[2], 0.0f);
        }
        EXPECT_EQ(action(enemy), c.recovers ? ACTOR_ACTION_ATTACK2 : ACTOR_ACTION_ATTACK);
        if (c.recovers) {
            EXPECT_EQ(enemy.ai.command_timer, 46);
            EXPECT_GE(enemy.ai.cooldown, 46);
            EXPECT_LT(enemy.ai.cooldown, 66);
            // After a crash the run on recoils.
            enemy.script.mark = 3;
            const float before = enemy.bump_velocity.z;
            think(enemy);
            EXPECT_NEAR(enemy.bump_velocity.z - before, c.crashes ? 0.02f : -0.025f * c.run_speed, 1e-6f);
        }
        go_kill(enemy);
    }
}

// In the world: rammed at the wall it crashes, shaking the screen, and recovers in action 8.
TEST_F(EnemyChargerTest, Kind20RamsIntoTheWallInTheWorld)
{
    use_script(
        "action 7 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 2\ncall FUNCID_WAIT 90\n"
        "action 8 3\ncall FUNCID_MARK 3\ncall FUNCID_WAIT 10\ncall FUNCID_MARK 4\ncall FUNCID_WAIT 10\n");
    hero_at({.position = {0.0f, 0.0f, 4.0f}});
    GoActor& enemy = add_enemy(20, {0.0f, 0.0f, -4.0f});
    run(2);
    actor_ai_set_alert(enemy);
    enemy.facing = -k_pi / 2.0f; // at the wall
    enemy.ai.cooldown = 500;
    enemy.script.RequestAction(ACTOR_ACTION_ATTACK, false);
    enemy_set_move(enemy, ACTOR_CMD_STOP_TURN, 170);
    run_while([&] { return action(enemy) == ACTOR_ACTION_ATTACK; }, 100);
    EXPECT_EQ(action(enemy), ACTOR_ACTION_ATTACK2);
    EXPECT_GT(shake().ticks, 0);
    EXPECT_EQ(shake().amplitude[0], 0.1f);
    EXPECT_GT(position(enemy).z, ENEMY_ARENA_WALL_Z);
    EXPECT_LT(position(enemy).z, ENEMY_ARENA_WALL_Z + 2.0f) << "it ran up to the wall";
}

// DEF 999 while ramming in state 2 (action 7 at mark 2, action 8 below mark 4), its own DEF
// otherwise and against the hero's casts of its magic of type 2, plain and charged.
TEST_F(EnemyChargerTest, Kind20IsNearlyUnhurtWhileRamming)
{
    struct Case {
        const char* name;
        std::int32_t action, mark, state, hero_action;
        bool shielded;
    };
    const Case cases[] = {
        {"ramming", 7, 2, ACTOR_AI_ALERT, 0, true},
        {"ramming, the hero casting 268", 7, 2, ACTOR_AI_ALERT, PLAYER_ACTION_CAST_2, false},
        {"ramming, the hero casting 271", 7, 2, ACTOR_AI_ALERT, PLAYER_ACTION_CHARGED_CAST_2, false},
        {"ramming, the hero casting 270", 7, 2, ACTOR_AI_ALERT, PLAYER_ACTION_CAST_0, true},
        {"winding up", 7, 1, ACTOR_AI_ALERT, 0, false},
        {"running on at mark 3", 8, 3, ACTOR_AI_ALERT, 0, true},
        {"running on at mark 4", 8, 4, ACTOR_AI_ALERT, 0, false},
        {"surprised", 8, 3, ACTOR_AI_SURPRISED, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(20);
        const float def = enemy.status.def;
        ASSERT_LT(def, 999.0f);
        hero_at({.position = {15.0f, 0.0f, -15.0f}, .action = c.hero_action});
        target_at(enemy, 5.0f);
        enemy.ai.state = c.state;
        enemy_set_move(enemy, ACTOR_CMD_STOP_TURN, 100);
        enemy.ai.cooldown = 100;
        playing(enemy, c.action, c.mark);
        think(enemy);
        EXPECT_EQ(enemy.status.def, c.shielded ? 999.0f : def);
        go_kill(enemy);
    }
}

// An exit region over it (no way out for the keep-out) or an attack outside state 2 turns the
// attack into action 8 with the stop over; the surprise reaction outside state 3 becomes action 2.
TEST_F(EnemyChargerTest, Kind20LeavesItsAttackInAnExitOrOutsideTheFight)
{
    place_exit({0.0f, 0.0f, -14.0f}, {3.0f, 3.0f, 3.0f});
    struct Case {
        const char* name;
        float z;
        std::int32_t state, action, action_after;
    };
    const Case cases[] = {
        {"in the exit", -14.0f, ACTOR_AI_ALERT, 7, 8},
        {"in the exit, winding down", -14.0f, ACTOR_AI_ALERT, 8, 8},
        {"outside it", 10.0f, ACTOR_AI_ALERT, 7, 7},
        {"attacking while idle", 10.0f, ACTOR_AI_IDLE, 7, 8},
        {"surprised, alert", 10.0f, ACTOR_AI_ALERT, 315, 2},
        {"surprised, in state 3", 10.0f, ACTOR_AI_SURPRISED, 315, 315},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(20, {0.0f, 0.0f, c.z});
        EXPECT_NEAR(position(enemy).z, c.z, 0.01f) << "the keep-out left it there";
        target_at(enemy, 5.0f);
        enemy.ai.state = c.state;
        enemy.ai.idle_mode = 1;
        enemy_set_move(enemy, ACTOR_CMD_STOP_TURN, 100);
        enemy.ai.cooldown = 100;
        playing(enemy, c.action, 0);
        think(enemy);
        EXPECT_EQ(action(enemy), c.action_after);
        if (c.action_after == 8) {
            EXPECT_EQ(enemy.ai.command_timer, 0);
        }
        go_kill(enemy);
    }
}

} // namespace
