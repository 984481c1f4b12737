// The touch bodies on the bench: the plunge's exemption, kind 29's resting touch, armour, approach
// and wander, kind 49's float and kind 58's touches and hurt stop. A think is called by itself
// where a case rests on its inputs; whole ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"

#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t k_resting = ACTOR_ACTION_RUN;

class EnemyToucherTest : public EnemyWorldTest {
protected:
    static void playing(GoActor& enemy, std::int32_t id, std::int32_t mark = 0)
    {
        enemy.script.SetAction(id);
        enemy.script.mark = mark;
    }
    void hero_at(const HeroPose& pose)
    {
        hero_pose(pose);
        run_fraction(0.0f);
    }
    static bool armed(const GoActor& enemy) { return enemy.attack.active_ticks != 0; }
};

// ---- The plunge's exemption -------------------------------------------------------------------------

// A hero plunging level with or above a body is spared its plain touch; far below it, or in another
// action, it is not; kind 58's strong touch at its mark spares no one.
TEST_F(EnemyToucherTest, APlungingHeroIsSparedThePlainTouch)
{
    struct Case {
        const char* what;
        std::int32_t kind, action, mark;
        float hero_rise; // of the hero's pose above the enemy's floor, 2 away
        std::int32_t hero_action;
        bool armed;
        float radius;
    };
    const Case cases[] = {
        {"29, level, plunging", 29, k_resting, 0, 0.0f, PLAYER_ACTION_PLUNGE, false, 0.0f},
        {"29, far below, plunging", 29, k_resting, 0, -4.0f, PLAYER_ACTION_PLUNGE, true, 1.2f},
        {"29, level, swinging", 29, k_resting, 0, 0.0f, PLAYER_ACTION_SWING_FIRST, true, 1.2f},
        {"49, above, plunging", 49, k_resting, 0, 2.0f, PLAYER_ACTION_PLUNGE, false, 0.0f},
        {"49, level, walking", 49, k_resting, 0, 0.0f, ACTOR_ACTION_WALK, true, 0.5f},
        {"58, level, plunging", 58, ACTOR_ACTION_ATTACK, 0, 0.0f, PLAYER_ACTION_PLUNGE, false, 0.0f},
        {"58 at mark 1, level, plunging", 58, ACTOR_ACTION_ATTACK, 1, 0.0f, PLAYER_ACTION_PLUNGE, true, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = fighter(c.kind);
        const D3DXVECTOR3 at = position(enemy);
        hero_at({.position = {at.x + 2.0f, c.hero_rise, at.z}, .action = c.hero_action});
        target_at(enemy, 2.0f);
        enemy_set_move(enemy, ACTOR_CMD_STOP, 50);
        enemy.ai.cooldown = 30;
        enemy.ai.tick_counter = 10;
        enemy.attack = {};
        playing(enemy, c.action, c.mark);
        think(enemy);
        EXPECT_EQ(armed(enemy), c.armed);
        if (c.armed) {
            EXPECT_FLOAT_EQ(enemy.attack.shape.radius, c.radius);
        }
        go_kill(enemy);
    }
}

// ---- Kind 29 ----------------------------------------------------------------------------------------

// Its touch only while rolled up, on every fifth tick counter: a cylinder-less radius of 1.2, 5
// ticks, held 42.
TEST_F(EnemyToucherTest, Kind29TouchesOnlyRolledUpOnEveryFifthTick)
{
    const struct {
        std::int32_t action, tick_counter;
        bool armed;
    } cases[] = {
        {k_resting, 10, true}, {k_resting, 11, false}, {ACTOR_ACTION_STAND, 10, false}, {7, 15, false}};
    GoActor& enemy = fighter(29);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << ", tick " << c.tick_counter);
        target_at(enemy, 10.0f); // near enough: a give-up would end the attack
        enemy.ai.tick_counter = c.tick_counter;
        enemy.attack = {};
        playing(enemy, c.action);
        think(enemy);
        EXPECT_EQ(armed(enemy), c.armed);
        if (!c.armed) continue;
        EXPECT_FLOAT_EQ(enemy.attack.shape.radius, 1.2f);
        EXPECT_EQ(enemy.attack.active_ticks, 5);
        EXPECT_EQ(enemy.attack.shape.hold, 42);
        EXPECT_FLOAT_EQ(enemy.attack.attack_factor, 1.0f);
        EXPECT_EQ(enemy.attack.strength, 0);
    }
}

// A hero standing in the rolled-up armour is hit again only once the hold of 42 has run out,
// however often the touch is re-armed.
TEST_F(EnemyToucherTest, Kind29HitsAHeroStandingInItOncePerHold)
{
    // The posed hero's body stays where the bench made it, at the origin.
    GoActor& enemy = fighter(29, {-1.0f, 0.0f, 0.0f});
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    enemy_set_move(enemy, ACTOR_CMD_STOP, 500);
    std::vector<int> hits;
    float hp = hero_hp();
    for (int tick = 0; tick < 130; ++tick) {
        hero().invulnerability_ticks = 0; // only the hold spaces the hits
        playing(enemy, k_resting);
        run();
        if (hero_hp() < hp) hits.push_back(tick);
        hp = hero_hp();
    }
    ASSERT_GE(hits.size(), 2u);
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_GE(hits[i] - hits[i - 1], 42) << "hit " << i;
    EXPECT_LE(hits[1] - hits[0], 47) << "re-armed every 5 ticks";
}

// Rolled up it is immune to elements 0, 1 and 3 and half-way to immune to 2; open, element 3 is
// three quarters of the way; its hurt, its surprise and the hero's plunge give element 3 back.
TEST_F(EnemyToucherTest, Kind29ArmourFollowsItsAction)
{
    constexpr float s[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    struct Case {
        const char* what;
        std::int32_t action, state, hero_action;
        float r[4];
    };
    const Case cases[] = {
        {"rolled up", k_resting, ACTOR_AI_ALERT, PLAYER_ACTION_SWING_FIRST, {1.0f, 1.0f, 0.65f, 1.0f}},
        {"open", ACTOR_ACTION_WALK, ACTOR_AI_ALERT, PLAYER_ACTION_SWING_FIRST, {0.1f, 0.2f, 0.3f, 0.85f}},
        {"hurt", ACTOR_ACTION_HURT, ACTOR_AI_ALERT, PLAYER_ACTION_SWING_FIRST, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"rolled up, surprised",
         k_resting,
         ACTOR_AI_SURPRISED,
         PLAYER_ACTION_SWING_FIRST,
         {1.0f, 1.0f, 0.65f, 0.4f}},
        {"rolled up, the hero plunging",
         k_resting,
         ACTOR_AI_ALERT,
         PLAYER_ACTION_PLUNGE,
         {1.0f, 1.0f, 0.65f, 0.4f}},
    };
    hero_at({.position = {15.0f, 0.0f, -15.0f}});
    GoActor& enemy = add_enemy(29, {0.0f, 0.0f, 10.0f});
    std::copy(std::begin(s), std::end(s), enemy.status.resist);
    think(enemy); // its start saves them
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hero().script.current_action = c.hero_action;
        enemy.ai.state = c.state;
        target_at(enemy, 20.0f);
        playing(enemy, c.action);
        think(enemy);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(enemy.status.resist[i], c.r[i]) << "element " << i;
    }
}

// Closed, the hero's swing (element 3) and homing cast (element 1) do nothing; a plunge does, and
// an attack of no element is untouched by the armour.
TEST_F(EnemyToucherTest, Kind29ClosedShrugsOffTheSwordUntilThePlunge)
{
    GoActor& enemy = fighter(29);
    enemy.status.def = 0.0f;
    const struct {
        const char* what;
        std::int32_t hero_action;
        std::uint8_t element;
        bool hurts;
    } cases[] = {{"the swing", PLAYER_ACTION_SWING_FIRST, ATTACK_ELEMENT_PLAIN, false},
                 {"the homing cast", PLAYER_ACTION_CAST_2, 1, false},
                 {"the plunge", PLAYER_ACTION_PLUNGE, ATTACK_ELEMENT_PLAIN, true},
                 {"no element", PLAYER_ACTION_SWING_FIRST, ATTACK_ELEMENT_NONE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hero().script.current_action = c.hero_action;
        target_at(enemy, 20.0f);
        playing(enemy, k_resting);
        think(enemy);
        EXPECT_EQ(combat_damage_to_enemy(hero(), enemy, c.element, 0.0f, 0.0f) > 0, c.hurts);
    }
}

// Near its target while closing in, the count grows each think (and falls on a think without the
// run); at 61 the choice breaks the approach off (a walk or a stand) whatever its chance draw; at
// 60 it runs on.
TEST_F(EnemyToucherTest, Kind29BreaksOffAnApproachHeldTooLong)
{
    for (const int thinks : {61, 62}) {
        SCOPED_TRACE(thinks);
        GoActor& enemy = fighter(29);
        for (int i = 0; i < thinks; ++i) {
            target_at(enemy, 2.0f);
            enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 100);
            think(enemy);
        }
        enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
        // The timer, then the break's chance and the wander's chance both failing.
        rand_arrange([](std::span<const std::int32_t> v) { return v[1] % 1000 >= 200 && v[2] % 1000 >= 200; },
                     3);
        think(enemy);
        if (thinks == 62) {
            EXPECT_TRUE(enemy.ai.move_command == ACTOR_CMD_WALK_TO ||
                        enemy.ai.move_command == ACTOR_CMD_STOP);
            EXPECT_GE(enemy.ai.command_timer, 60);
            EXPECT_LT(enemy.ai.command_timer, 240);
        } else {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN_TO);
            EXPECT_GE(enemy.ai.command_timer, 120);
            EXPECT_LT(enemy.ai.command_timer, 300);
        }
        EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_TARGET);
        go_kill(enemy);
    }
}

// Wandering straight ahead, three thinks that measure no move end the wander (its first think
// in that mode measures from an older point); 0.05 a think keeps it going.
TEST_F(EnemyToucherTest, Kind29StuckWhileWanderingTurnsBackToItsTarget)
{
    for (const float step : {0.0f, 0.05f}) {
        SCOPED_TRACE(step);
        GoActor& enemy = fighter(29);
        enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 100);
        enemy.ai.target_mode = ACTOR_AIM_AHEAD;
        target_at(enemy, 8.0f);
        think(enemy); // from the older point
        std::vector<std::int32_t> modes;
        for (int i = 0; i < 3; ++i) {
            enemy.world._41 += step;
            think(enemy);
            modes.push_back(enemy.ai.target_mode);
        }
        if (step == 0.0f)
            EXPECT_EQ(modes, (std::vector<std::int32_t>{ACTOR_AIM_AHEAD, ACTOR_AIM_AHEAD, ACTOR_AIM_TARGET}));
        else
            EXPECT_EQ(modes, (std::vector<std::int32_t>(3, ACTOR_AIM_AHEAD)));
        go_kill(enemy);
    }
}

// ---- Kind 49 ----------------------------------------------------------------------------------------

TEST_F(EnemyToucherTest, Kind49FloatsAtAHeightItChangesOnOddCoins)
{
    GoActor& enemy = flyer(49);
    const EnemyHoverParams& hover = enemy.ai.hover_params;
    EXPECT_EQ(enemy.flying, 1);
    EXPECT_FLOAT_EQ(hover.rise_speed, 0.05f);
    EXPECT_FLOAT_EQ(hover.sink_speed, 0.05f);
    EXPECT_FLOAT_EQ(hover.bob_amplitude, 0.1f);
    EXPECT_FLOAT_EQ(hover.bob_step_deg, 15.0f);
    for (const std::int32_t coin : {0, 1}) {
        SCOPED_TRACE(coin);
        enemy.ai.hover_params.hover_height = 1.0f;
        enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
        target_at(enemy, 10.0f);
        enemy.ai.cooldown = 30;
        rand_arrange([&](std::span<const std::int32_t> v) { return (v[1] & 1) == coin; }, 2);
        think(enemy);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN_TO);
        EXPECT_GE(enemy.ai.command_timer, 120);
        EXPECT_LT(enemy.ai.command_timer, 360);
        if (coin == 0) {
            EXPECT_EQ(hover.hover_height, 1.0f);
        } else {
            EXPECT_GE(hover.hover_height, 0.8f);
            EXPECT_LT(hover.hover_height, 1.7f);
        }
    }
}

// Idle, its timer counts down; at 0 an odd coin draws a new height and the timer starts again at
// 120-359.
TEST_F(EnemyToucherTest, Kind49IdleChoosesItsHeightOnItsTimer)
{
    hero_pose({.position = {30.0f, 0.0f, 0.0f}});
    GoActor& enemy = add_enemy(49, {0.0f, 0.0f, 10.0f});
    think(enemy); // its start
    ASSERT_EQ(enemy.ai.state, ACTOR_AI_IDLE);
    for (const std::int32_t coin : {0, 1}) {
        SCOPED_TRACE(coin);
        std::int32_t thinks = 0;
        enemy.ai.hover_params.hover_height = 1.0f;
        // Its timer from the start, or from the last choice, runs 120-359 thinks.
        for (; thinks < 400 && enemy.ai.hover_params.hover_height == 1.0f; ++thinks) {
            // Whatever the idle step draws first, the coin is among the next four.
            rand_arrange(
                [&](std::span<const std::int32_t> v) {
                    return std::ranges::all_of(v, [&](std::int32_t x) { return (x & 1) == coin; });
                },
                4);
            think(enemy);
            ASSERT_EQ(enemy.ai.state, ACTOR_AI_IDLE);
        }
        if (coin == 0) {
            EXPECT_EQ(thinks, 400) << "an even coin keeps the height";
            continue;
        }
        EXPECT_GE(thinks, 1);
        EXPECT_LE(thinks, 360);
        EXPECT_GE(enemy.ai.hover_params.hover_height, 0.8f);
        EXPECT_LT(enemy.ai.hover_params.hover_height, 1.7f);
    }
}

// ---- Kind 58 ----------------------------------------------------------------------------------------

// It runs for 90 ticks (beyond 12.0 it may stand 30-59); resting or attacking it is armed every
// think, at the attack's mark 1 with the strong touch.
TEST_F(EnemyToucherTest, Kind58RunsAndTouchesHardAtItsMark)
{
    GoActor& enemy = fighter(58);
    enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
    target_at(enemy, 13.0f);
    rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 >= 100; }, 1);
    playing(enemy, ACTOR_ACTION_WALK);
    think(enemy);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN);
    EXPECT_EQ(enemy.ai.command_timer, 90);

    const struct {
        std::int32_t action, mark;
        bool armed;
        float radius, orbit;
        std::int32_t hold, strength;
        float bonus;
    } cases[] = {{k_resting, 0, true, 0.8f, 1.5f, 42, 0, 0.0f},
                 {ACTOR_ACTION_ATTACK, 0, true, 0.8f, 1.5f, 42, 0, 0.0f},
                 {ACTOR_ACTION_ATTACK, 1, true, 0.9f, 1.75f, 20, 2, 4.0f},
                 {ACTOR_ACTION_WALK, 1, false, 0.0f, 0.0f, 0, 0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << ", mark " << c.mark);
        target_at(enemy, 20.0f);
        enemy.attack = {};
        playing(enemy, c.action, c.mark);
        think(enemy);
        EXPECT_EQ(armed(enemy), c.armed);
        if (!c.armed) continue;
        EXPECT_FLOAT_EQ(enemy.attack.shape.radius, c.radius);
        EXPECT_FLOAT_EQ(enemy.attack.orbit_radius, c.orbit);
        EXPECT_EQ(enemy.attack.active_ticks, 2);
        EXPECT_EQ(enemy.attack.shape.hold, c.hold);
        EXPECT_EQ(enemy.attack.strength, c.strength);
        EXPECT_FLOAT_EQ(enemy.attack.attack_bonus, c.bonus);
        EXPECT_FLOAT_EQ(enemy.attack.attack_factor, 1.5f);
    }
}

// Hurt, it stops for 30-59 ticks and its cooldown is drawn anew after the stop's.
TEST_F(EnemyToucherTest, Kind58StopsWhileHurt)
{
    GoActor& enemy = fighter(58);
    target_at(enemy, 14.0f);
    playing(enemy, ACTOR_ACTION_HURT);
    math_rand_seed();
    const std::int32_t timer = 30 + static_cast<std::int32_t>(math_rand_u32() >> 17) % 30;
    const std::int32_t cooldown = 30 + static_cast<std::int32_t>(math_rand_u32() >> 17) % 30;
    math_rand_seed();
    enemy_set_move(enemy, ACTOR_CMD_RUN, 50);
    think(enemy);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
    EXPECT_EQ(enemy.ai.command_timer, timer);
    EXPECT_EQ(enemy.ai.cooldown, cooldown);
}

} // namespace
