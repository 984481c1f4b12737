// The think conventions on the bench: the kind rule of casts, the ring round the target, effects
// started at an enemy, the swat of the homing bolts, the melee attack's drawn stop, the hoverers'
// floor, dropped shot and height choice, and the level curves of actors made at run time.
#include "doubles/enemy_world.h"

#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

class EnemyToolkitTest : public EnemyWorldTest {
protected:
    // A walker standing on the ground at the point; the hero far away.
    GoActor& standing(const D3DXVECTOR3& at = {0.0f, 0.0f, 4.0f})
    {
        hero_pose({.position = {15.0f, 0.0f, -15.0f}});
        GoActor& enemy = add_enemy(3, at);
        run(3);
        EXPECT_TRUE(enemy.on_ground);
        return enemy;
    }
    static std::int32_t value() { return static_cast<std::int32_t>(math_rand_u32() >> 17); }
};

TEST(EnemyCasts, TheKindRuleGivesEachKindItsCast)
{
    const struct {
        std::int32_t kind, cast;
    } cases[] = {{3, 14}, {7, 18}, {54, 65}, {72, 83}, {73, 166}, {83, 176}, {84, 123}};
    for (const auto& c : cases)
        EXPECT_EQ(enemy_cast_of(c.kind), c.cast) << "kind " << c.kind;
}

// R is drawn between min (d / 2, lo) and max (d / 2, hi), then the angle from a second draw: the
// distance below, inside and above the bounds.
TEST_F(EnemyToolkitTest, TheRingRadiusFollowsHalfTheDistanceOutsideItsBounds)
{
    GoActor& enemy = standing();
    const struct {
        float distance, lo, hi;
    } cases[] = {
        {4.0f, 3.5f, 5.5f}, {9.0f, 3.5f, 5.5f}, {14.0f, 3.5f, 5.5f}, {6.0f, 4.0f, 7.5f}, {20.0f, 3.0f, 6.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        enemy.ai.target_distance = c.distance;
        const float low = std::min(c.distance / 2.0f, c.lo);
        const float high = std::max(c.distance / 2.0f, c.hi);
        for (int draw = 0; draw < 20; ++draw) {
            math_rand_seed();
            math_rand_discard(static_cast<std::uint32_t>(draw * 7));
            const float radius = math_rand_range(low, high);
            const float angle = static_cast<float>(value() % 360) * k_pi / 180.0f;
            math_rand_seed();
            math_rand_discard(static_cast<std::uint32_t>(draw * 7));
            const D3DXVECTOR3 offset = enemy_ring_offset(enemy, c.lo, c.hi);
            EXPECT_GE(radius, low);
            EXPECT_LT(radius, high);
            EXPECT_FLOAT_EQ(offset.x, radius * std::cos(angle));
            EXPECT_EQ(offset.y, 0.0f);
            EXPECT_FLOAT_EQ(offset.z, radius * std::sin(angle));
        }
    }
}

TEST_F(EnemyToolkitTest, AnEffectStartsAtTheEnemyOnTheEnemiesSide)
{
    GoActor& enemy = standing({2.0f, 0.0f, 4.0f});
    GoEffect* plain = enemy_start_effect(enemy, 304);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->effect_id, 304);
    EXPECT_EQ(plain->side, COMBAT_SIDE_ENEMY);
    EXPECT_EQ(plain->render_row, EFFECT_ROW);
    EXPECT_EQ(plain->parent_matrix, nullptr);
    EXPECT_FLOAT_EQ(plain->world._41, 2.0f);
    EXPECT_FLOAT_EQ(plain->world._43, 4.0f);
    EXPECT_EQ(enemy.ai.surprise_mark, 0);

    GoEffect* elsewhere =
        enemy_start_effect(enemy, 190, {.point = D3DXVECTOR3(5.0f, 1.0f, 6.0f), .scale = 2.0f});
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_FLOAT_EQ(elsewhere->world._41, 5.0f);
    EXPECT_FLOAT_EQ(elsewhere->world._11, 2.0f);
}

// Attached, the effect follows the enemy's matrix with a base of the offset, turn and scale, and
// the attached-effect flag tells the defeat to stop it; unmarked, the flag stays.
TEST_F(EnemyToolkitTest, AnAttachedEffectFollowsTheEnemyAndMarksIt)
{
    GoActor& enemy = standing();
    GoEffect* attached = enemy_start_effect(
        enemy, 304,
        {.attach = true, .offset = {0.0f, 1.0f, 0.0f}, .turn = {0.0f, 0.5f, 0.0f}, .base_scale = 2.0f});
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->parent_matrix, &enemy.world);
    EXPECT_EQ(attached->follow, EFFECT_FOLLOW_PARENT);
    const D3DXMATRIX& base = attached->rotation;
    EXPECT_NEAR(std::hypot(base._11, base._12, base._13), 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(std::atan2(base._13, base._11)), 0.5f, 1e-5f);
    EXPECT_NEAR(base._42, 2.0f, 1e-5f) << "the offset, scaled by the base";
    EXPECT_EQ(enemy.ai.surprise_mark, 1);

    GoActor& other = standing({-3.0f, 0.0f, 4.0f});
    GoEffect* unmarked = enemy_start_effect(other, 304, {.attach = true, .marks = false});
    ASSERT_NE(unmarked, nullptr);
    EXPECT_EQ(unmarked->parent_matrix, &other.world);
    EXPECT_EQ(other.ai.surprise_mark, 0);
}

TEST_F(EnemyToolkitTest, TheRowFollowsTheWaterUnlessNamed)
{
    GoActor& enemy = standing();
    enemy.submerged = 1;
    const struct {
        std::int32_t in_water;
        std::uint8_t row;
    } cases[] = {{-1, EFFECT_ROW_IN_WATER}, {0, EFFECT_ROW}, {1, EFFECT_ROW_IN_WATER}};
    for (const auto& c : cases) {
        GoEffect* effect = enemy_start_effect(enemy, 304, {.in_water = c.in_water});
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->render_row, c.row) << "in water " << c.in_water;
    }
}

TEST_F(EnemyToolkitTest, AFullParticlePoolStartsNothingAndMarksNothing)
{
    GoActor& enemy = standing();
    while (obj_create<GoParticle>(g_pool_particle)) {
    }
    const std::int32_t effects = g_pool_effect.count;
    EXPECT_EQ(enemy_start_effect(enemy, 304, {.attach = true}), nullptr);
    EXPECT_EQ(g_pool_effect.count, effects);
    EXPECT_EQ(enemy.ai.surprise_mark, 0);
}

// Only a live attacking particle of a homing bolt within the radius is ended; its effect is asked
// to stop with it.
TEST_F(EnemyToolkitTest, TheSwatEndsOnlyLiveHomingBoltsWithinItsRadius)
{
    const struct {
        const char* what;
        float distance;
        std::int32_t effect;
        bool attacks, dead, ended;
    } cases[] = {
        {"a bolt at 1.9", 1.9f, 20, true, false, true},
        {"the second bolt at 1.0", 1.0f, 21, true, false, true},
        {"a bolt at 2.1", 2.1f, 20, true, false, false},
        {"a bolt without an attack", 1.0f, 20, false, false, false},
        {"effect 22", 1.0f, 22, true, false, false},
        {"a dead bolt", 1.0f, 20, true, true, false},
    };
    // Each case at a point of its own, far from the others' bolts.
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const D3DXVECTOR3 point(x, 1.0f, 0.0f);
        x += 10.0f;
        GoParticle& bolt = add_bolt(point + D3DXVECTOR3(0.0f, 0.0f, c.distance), c.effect, c.attacks);
        if (c.dead) bolt.flags |= GO_FLAG_DEAD;
        enemy_swat_bolts(point, 4.0f);
        EXPECT_EQ(bolt.effect.get()->stop_request, c.ended ? 1 : 0);
    }
}

// Kind 16's stop is itself drawn and kind 21's cooldown runs past its stop: the stop draw comes
// first, then the cooldown's. A row that names no move command stops turning for its ticks, as
// the walkers' rows always have; one that names a plain stop holds that.
TEST_F(EnemyToolkitTest, AMeleeStopDrawnAndACooldownExtraReadBack)
{
    const struct {
        const char* what;
        EnemyMelee melee;
        std::int32_t low, high; // of the cooldown
        std::int32_t command = ACTOR_CMD_STOP_TURN;
    } cases[] = {
        {"a drawn stop",
         {.reach = 5.5f, .chance = 80, .ticks = 45, .ticks_span = 30, .cooldown_span = 30},
         45,
         45 + 29 + 29},
        {"kind 21",
         {.reach = 3.5f, .chance = 90, .ticks = 75, .cooldown_extra = 30, .cooldown_span = 30},
         105,
         134},
        {"a plain stop named",
         {.reach = 4.0f, .chance = 50, .ticks = 60, .cooldown_span = 10, .command = ACTOR_CMD_STOP},
         60,
         69,
         ACTOR_CMD_STOP},
    };
    float z = 4.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = standing({0.0f, 0.0f, z});
        z += 4.0f;
        enemy.ai.target_vector = D3DXVECTOR3(0.5f, 0.0f, 0.0f);
        enemy.ai.target_distance = 0.5f;
        enemy.facing = 0.0f;
        enemy.ai.cooldown = 0;
        math_rand_seed();
        const std::int32_t ticks =
            c.melee.ticks_span != 0 ? c.melee.ticks + value() % c.melee.ticks_span : c.melee.ticks;
        const std::int32_t cooldown = ticks + c.melee.cooldown_extra + value() % c.melee.cooldown_span;
        math_rand_seed();
        EXPECT_EQ(enemy_melee_attack(enemy, c.melee), ENEMY_MELEE_STARTED);
        EXPECT_EQ(action(enemy), ACTOR_ACTION_ATTACK);
        EXPECT_EQ(enemy.ai.move_command, c.command);
        EXPECT_EQ(enemy.ai.command_timer, ticks);
        EXPECT_EQ(enemy.ai.cooldown, cooldown);
        EXPECT_GE(cooldown, c.low);
        EXPECT_LE(cooldown, c.high);
    }
}

// A span of 0 is a fixed time: no draw, so the generator's next value is the one it would have been.
TEST_F(EnemyToolkitTest, AFixedDurationTakesNoDraw)
{
    math_rand_seed();
    const std::int32_t next = value();
    math_rand_seed();
    EXPECT_EQ(enemy_duration(30, 0), 30);
    EXPECT_EQ(value(), next);
}

// The pattern's branches and what each leaves: nothing beyond the reach or with a swing playing,
// held when a test fails, started otherwise; the second swing by its draw; the close reach; a
// distance passed in; the facing tested first makes no draw while it fails.
TEST_F(EnemyToolkitTest, TheMeleeAttackReportsItsBranch)
{
    constexpr EnemyMelee k_plain = {.reach = 4.0f, .chance = 100, .ticks = 45, .cooldown_span = 25};
    constexpr EnemyMelee k_two = {
        .reach = 3.5f, .chance = 150, .ticks = 45, .second_ticks = 65, .second_below = 550};
    constexpr EnemyMelee k_close = {
        .reach = 4.75f, .chance = 150, .ticks = 50, .cooldown_span = 30, .close = 3.25f};
    constexpr EnemyMelee k_facing_first = {.reach = 11.5f, .chance = 100, .ticks = 45, .facing_first = true};
    struct Case {
        const char* what;
        EnemyMelee melee;
        float distance;              // of the awareness step
        std::optional<float> passed; // handed in instead
        float facing_off;
        std::int32_t playing, cooldown;
        std::optional<bool> chance; // the next draw % 1000 below 100
        EnemyMeleeResult result;
        std::int32_t action, ticks;
        bool draw_taken;
    };
    const Case cases[] = {
        {"beyond the reach", k_plain, 4.0f, {}, 0.0f, 2, 0, {}, ENEMY_MELEE_NONE, 2, 0, false},
        {"its swing playing", k_plain, 1.0f, {}, 0.0f, 7, 0, {}, ENEMY_MELEE_NONE, 7, 0, false},
        {"the cooldown running", k_plain, 1.0f, {}, 0.0f, 2, 5, {}, ENEMY_MELEE_HELD, 2, 0, false},
        {"the chance failing", k_plain, 2.0f, {}, 0.0f, 2, 0, false, ENEMY_MELEE_HELD, 2, 0, true},
        {"the chance passing", k_plain, 2.0f, {}, 0.0f, 2, 0, true, ENEMY_MELEE_STARTED, 7, 45, true},
        {"the second swing playing", k_two, 0.5f, {}, 0.0f, 8, 0, {}, ENEMY_MELEE_NONE, 8, 0, false},
        {"within the close reach", k_close, 3.2f, {}, 0.0f, 2, 0, false, ENEMY_MELEE_STARTED, 7, 50, false},
        {"a distance passed in", k_plain, 9.0f, 0.5f, 0.0f, 2, 0, {}, ENEMY_MELEE_STARTED, 7, 45, false},
        {"a far distance passed in", k_plain, 0.5f, 9.0f, 0.0f, 2, 0, {}, ENEMY_MELEE_NONE, 2, 0, false},
        {"facing off, tested first",
         k_facing_first,
         5.0f,
         {},
         1.0f,
         2,
         0,
         true,
         ENEMY_MELEE_HELD,
         2,
         0,
         false},
        {"facing off, tested last", k_plain, 2.0f, {}, 1.0f, 2, 0, true, ENEMY_MELEE_HELD, 2, 0, true},
    };
    float z = 4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = standing({0.0f, 0.0f, z});
        z += 1.5f;
        target_at(enemy, c.distance, c.facing_off);
        enemy.script.SetAction(c.playing);
        enemy.ai.cooldown = c.cooldown;
        const auto arrange = [&] {
            if (c.chance)
                rand_arrange(
                    [&](std::span<const std::int32_t> v) { return (v[0] % 1000 < 100) == *c.chance; }, 1);
            else
                math_rand_seed();
        };
        arrange();
        const std::int32_t next = value();
        arrange();
        const EnemyMeleeResult result =
            c.passed ? enemy_melee_attack(enemy, c.melee, *c.passed) : enemy_melee_attack(enemy, c.melee);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(action(enemy), c.action);
        if (c.result == ENEMY_MELEE_STARTED) {
            EXPECT_EQ(enemy.ai.command_timer, c.ticks);
        }
        if (c.result != ENEMY_MELEE_STARTED) {
            EXPECT_EQ(value() == next, !c.draw_taken);
        }
        go_kill(enemy);
    }
}

// The second swing is chosen by the first draw after the tests pass: below its per mille, for its
// own ticks; at it, the first swing. The cooldown's draw follows.
TEST_F(EnemyToolkitTest, TheSecondSwingIsChosenBelowItsPerMille)
{
    math_rand_seed();
    const std::int32_t draw = value() % 1000;
    const std::int32_t cooldown_draw = value();
    float z = 4.0f;
    for (const bool second : {true, false}) {
        SCOPED_TRACE(second ? "below" : "at");
        GoActor& enemy = standing({0.0f, 0.0f, z});
        z += 2.0f;
        target_at(enemy, 0.5f);
        const EnemyMelee melee = {.reach = 3.5f,
                                  .ticks = 45,
                                  .cooldown_span = 25,
                                  .second_ticks = 65,
                                  .second_below = draw + (second ? 1 : 0)};
        math_rand_seed();
        EXPECT_EQ(enemy_melee_attack(enemy, melee), ENEMY_MELEE_STARTED);
        EXPECT_EQ(action(enemy), second ? ACTOR_ACTION_ATTACK2 : ACTOR_ACTION_ATTACK);
        EXPECT_EQ(enemy.ai.command_timer, second ? 65 : 45);
        EXPECT_EQ(enemy.ai.cooldown, (second ? 65 : 45) + cooldown_draw % 25);
        go_kill(enemy);
    }
}

// The record's words reach the attack as the script's attack function arms it, floats as their
// bits; the actor's attack id of set-up stays, so the hit-once hold spaces its hits.
TEST_F(EnemyToolkitTest, AnArmedRecordReadsBackFromTheAttack)
{
    GoActor& enemy = standing();
    enemy.attack_id = 4711;
    enemy_arm_record(enemy, {.radius = 0.9f,
                             .orbit_radius = 1.75f,
                             .orbit_angle = 30.0f,
                             .half_height = 0.5f,
                             .active_ticks = 2,
                             .hold = 20,
                             .strength = 2,
                             .bonus = 4.0f,
                             .factor = 1.5f});
    const AttackDesc& attack = enemy.attack;
    EXPECT_EQ(attack.shape.cylinder, 0);
    EXPECT_FLOAT_EQ(attack.shape.radius, 0.9f);
    EXPECT_FLOAT_EQ(attack.orbit_radius, 1.75f);
    EXPECT_FLOAT_EQ(attack.orbit_angle * 180.0f / k_pi, 30.0f);
    EXPECT_FLOAT_EQ(attack.shape.half_height, 0.5f);
    EXPECT_EQ(attack.active_ticks, 2);
    EXPECT_EQ(attack.shape.hold, 20);
    EXPECT_EQ(attack.strength, 2);
    EXPECT_FLOAT_EQ(attack.attack_bonus, 4.0f);
    EXPECT_FLOAT_EQ(attack.attack_factor, 1.5f);
    EXPECT_EQ(attack.shape.attack_id, 4711u);
    enemy_arm_record(enemy, {.radius = 0.5f, .active_ticks = 5, .hold = 42, .factor = 1.0f});
    EXPECT_EQ(attack.shape.attack_id, 4711u) << "the same id on every arming";
}

// The stuck watch: a move below 0.0005 (squared), divided by the part of a tick while the scale is
// in (0, 1), counts; a scale of 0 divides nothing. Only on even detour counts while it walks.
TEST_F(EnemyToolkitTest, TheStuckWatchCountsMovesTooSmallForTheTime)
{
    const struct {
        const char* what;
        float moved_sq, scale;
        std::uint32_t detour_count;
        std::int32_t walk_mode;
        std::uint32_t count_after; // from 3
    } cases[] = {
        {"a small move, scale 0", 0.0004f, 0.0f, 0, 1, 4},
        {"a small move over half a tick", 0.0004f, 0.5f, 0, 1, 2},
        {"a small move, scale 1", 0.0004f, 1.0f, 0, 1, 4},
        {"a larger move", 0.0006f, 0.0f, 0, 1, 2},
        {"an odd detour count", 0.0f, 0.0f, 3, 1, 3},
        {"standing", 0.0f, 0.0f, 0, 0, 3},
    };
    GoActor& enemy = standing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const D3DXVECTOR3 at = position(enemy);
        EnemyStuck stuck{.detour_count = c.detour_count,
                         .stuck_count = 3,
                         .last_x = at.x - std::sqrt(c.moved_sq),
                         .last_z = at.z};
        enemy.ai.walk_mode = c.walk_mode;
        enemy_stuck_detour(enemy, stuck, c.scale);
        EXPECT_EQ(stuck.stuck_count, c.count_after);
        EXPECT_EQ(stuck.detour_count, c.detour_count);
    }
    // Stuck five times, three in ten draws turn it 1.2 rad to the right for 20 thinks.
    for (const bool turns : {false, true}) {
        SCOPED_TRACE(turns);
        const D3DXVECTOR3 at = position(enemy);
        EnemyStuck stuck{.detour_count = 0, .stuck_count = 5, .last_x = at.x, .last_z = at.z};
        enemy.ai.walk_mode = 1;
        enemy.ai.target_mode = ACTOR_AIM_TARGET;
        enemy.ai.move_vector = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        rand_arrange([&](std::span<const std::int32_t> v) { return (v[0] % 100 < 30) == turns; }, 1);
        enemy_stuck_detour(enemy, stuck, 0.0f);
        EXPECT_EQ(stuck.detour_count, turns ? 20u : 0u);
        EXPECT_EQ(enemy.ai.target_mode, turns ? ACTOR_AIM_SET_POINT : ACTOR_AIM_TARGET);
        if (turns) {
            EXPECT_NEAR(enemy_heading_to(enemy, enemy.ai.set_point), -1.2f, 1e-4f);
        }
    }
}

TEST(EnemyTurned, QuarterTurnsAboutTheVertical)
{
    const struct {
        float turns;
        D3DXVECTOR3 expected;
    } cases[] = {{0.0f, {1.0f, 2.0f, 0.0f}},
                 {1.0f, {0.0f, 2.0f, -1.0f}},
                 {2.0f, {-1.0f, 2.0f, 0.0f}},
                 {-1.0f, {0.0f, 2.0f, 1.0f}}};
    for (const auto& c : cases) {
        const D3DXVECTOR3 v = enemy_turned({1.0f, 2.0f, 0.0f}, c.turns * k_pi / 2.0f);
        EXPECT_NEAR(v.x, c.expected.x, 1e-6f) << c.turns;
        EXPECT_EQ(v.y, c.expected.y) << c.turns;
        EXPECT_NEAR(v.z, c.expected.z, 1e-6f) << c.turns;
    }
}

// Only while the game flag holds the fight: always active and alert, whatever state it was in.
TEST_F(EnemyToolkitTest, ALockedFightHoldsTheEnemyOnlyWhileTheFlagIsSet)
{
    for (const std::int32_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        GoActor& enemy = standing();
        play_flag(GF_LOCKED_FIGHT) = flag;
        actor_ai_set_idle(enemy);
        enemy_locked_fight(enemy);
        EXPECT_EQ(enemy.ai.state, flag != 0 ? ACTOR_AI_ALERT : ACTOR_AI_IDLE);
        EXPECT_EQ((enemy.cast_flags & ACTOR_CAST_ALWAYS_ACTIVE) != 0, flag != 0);
        go_kill(enemy);
    }
}

// ---- The hero's casts, the snap and the gaps ------------------------------------------------------------

// The hero faces the enemy while its facing lies within the limit of the heading from it to the
// enemy (the target vector reversed); only its two bolts are casts; without a hero, neither.
TEST_F(EnemyToolkitTest, TheHeroFacesTheEnemyAndCastsOnlyWhileThereIsOne)
{
    GoActor& enemy = standing();
    enemy.ai.target_vector = D3DXVECTOR3(6.0f, 0.0f, 0.0f); // the hero 6 along +x
    const struct {
        float off; // of the hero's facing from straight back along -x
        bool faces;
    } cases[] = {{0.0f, true}, {0.59f, true}, {-0.59f, true}, {0.6f, false}, {0.61f, false}, {k_pi, false}};
    for (const auto& c : cases) {
        hero().facing = k_pi + c.off;
        EXPECT_EQ(enemy_hero_faces(enemy, 0.6f), c.faces) << c.off;
    }
    const struct {
        std::int32_t action;
        bool casting;
    } casts[] = {{PLAYER_ACTION_CAST_0, true},
                 {PLAYER_ACTION_CHARGED_CAST_0, true},
                 {PLAYER_ACTION_CAST_1, false},
                 {PLAYER_ACTION_CHARGED_CAST_1, false},
                 {ACTOR_ACTION_WALK, false}};
    for (const auto& c : casts) {
        hero().script.current_action = c.action;
        EXPECT_EQ(enemy_hero_casting(), c.casting) << c.action;
    }
    hero().facing = k_pi;
    hero().script.current_action = PLAYER_ACTION_CAST_0;
    GoActor* const kept = g_player;
    g_player = nullptr;
    EXPECT_FALSE(enemy_hero_faces(enemy, 0.6f));
    EXPECT_FALSE(enemy_hero_casting());
    g_player = kept;
}

// The snap turns at the factor whatever the turn delay, and leaves the delay as it found it.
TEST_F(EnemyToolkitTest, TheSnapTurnsThroughTheTurnDelayAndKeepsIt)
{
    GoActor& enemy = standing();
    enemy.ai.move_params.turn_rate = 0.05f;
    enemy.ai.target_vector = D3DXVECTOR3(0.0f, 0.0f, 6.0f); // a quarter turn away
    enemy.facing = 0.0f;
    enemy.ai.turn_delay = 5;
    enemy_turn_to_target(enemy, 5.0f);
    EXPECT_EQ(enemy.facing, 0.0f) << "the delay holds a plain turn";
    enemy.ai.turn_delay = 5;
    enemy_snap_to_target(enemy, 5.0f);
    EXPECT_NEAR(enemy.facing, 0.25f, 1e-5f);
    EXPECT_EQ(enemy.ai.turn_delay, 5);
}

// At the floor's edge facing the far floor the gap can be cleared; past its side (and the post strips) it is
// too wide; on the floor there is none.
TEST_F(EnemyToolkitTest, TheGapAheadIsNoneClearableOrTooWide)
{
    const struct {
        const char* name;
        D3DXVECTOR3 at;
        EnemyGap gap;
    } cases[] = {
        {"at the edge facing the far floor", {19.5f, 0.0f, 0.0f}, ENEMY_GAP_CLEARABLE},
        {"at the edge past the far floor and the strips", {19.5f, 0.0f, 15.0f}, ENEMY_GAP_TOO_WIDE},
        {"on the floor", {10.0f, 0.0f, 8.0f}, ENEMY_GAP_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = standing(c.at);
        enemy.world._41 = c.at.x;
        enemy.world._43 = c.at.z;
        enemy.facing = 0.0f; // along +x
        enemy.cast_flags &= ~ACTOR_CAST_IGNORES_LEDGES;
        enemy.ai.state_counter = 0; // a probe tick
        EXPECT_EQ(enemy_gap_ahead(enemy), c.gap);
        go_kill(enemy);
    }
}

// ---- The hoverers' pieces ------------------------------------------------------------------------------

// The hover step keeps the floor it measured from: the placement ground while idle, the higher of
// its own ground and its target's once alert; nothing while the surprise holds it.
TEST_F(EnemyToolkitTest, TheHoverStepKeepsItsFloor)
{
    const struct {
        const char* name;
        std::int32_t state;
        std::uint8_t surprised;
        float own, target, placement;
        float floor;
    } cases[] = {
        {"idle", ACTOR_AI_IDLE, 0, 0.2f, 1.5f, 0.7f, 0.7f},
        {"alert, the target higher", ACTOR_AI_ALERT, 0, 0.2f, 1.5f, 0.7f, 1.5f},
        {"alert, its own ground higher", ACTOR_AI_ALERT, 0, 2.0f, 1.5f, 0.7f, 2.0f},
        {"surprised", ACTOR_AI_ALERT, 1, 2.0f, 1.5f, 0.7f, -3.0f},
    };
    GoActor& enemy = standing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enemy.ai.state = c.state;
        enemy.ai.surprised = c.surprised;
        enemy.ground_height = c.own;
        enemy.placement_ground = c.placement;
        hero().on_ground = 1;
        hero().ground_height = c.target;
        enemy.ai.hover_floor = -3.0f;
        actor_ai_hover(enemy);
        EXPECT_FLOAT_EQ(enemy.ai.hover_floor, c.floor);
    }
}

// Only the hover block comes again from the row; the movement block stays as the kind left it, and
// a damaged value becomes 0.
TEST_F(EnemyToolkitTest, TheHoverCopyTakesTheRowsHoverBlockAlone)
{
    GoActor& enemy = standing();
    enemy_row(3).hover = {.hover_height = 2.0f,
                          .rise_speed = 0.03f,
                          .sink_speed = 0.04f,
                          .bob_amplitude = 0.1f,
                          .bob_step_deg = 5.0f,
                          .bob_phase_deg = std::numeric_limits<float>::quiet_NaN()};
    enemy.ai.hover_params = {9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    enemy.ai.move_params.run_speed = 7.0f;
    enemy_copy_hover(enemy);
    const EnemyHoverParams& hover = enemy.ai.hover_params;
    EXPECT_EQ(hover.hover_height, 2.0f);
    EXPECT_EQ(hover.rise_speed, 0.03f);
    EXPECT_EQ(hover.sink_speed, 0.04f);
    EXPECT_EQ(hover.bob_amplitude, 0.1f);
    EXPECT_EQ(hover.bob_step_deg, 5.0f);
    EXPECT_EQ(hover.bob_phase_deg, 0.0f);
    EXPECT_EQ(enemy.ai.move_params.run_speed, 7.0f);
}

// The copy alone takes both blocks from the row as the start does, but leaves the AI state, its
// counters and the kind's words as they were: a body placed by another copies without a reset.
TEST_F(EnemyToolkitTest, TheBlockCopyLeavesTheStateAndWords)
{
    GoActor& enemy = standing();
    std::array<EnemyKind, ACTOR_KIND_COUNT> kinds{};
    std::ranges::copy(enemy_kinds(), kinds.begin());
    kinds[3].copies_hover = true;
    const EnemyKindsScope scope(kinds);
    EnemyInfo& row = enemy_row(3);
    row.move.turn_rate = 0.3f;
    row.move.move_factor = std::numeric_limits<float>::infinity();
    row.hover.hover_height = 2.5f;
    enemy.ai.state = ACTOR_AI_ALERT;
    enemy.ai.cooldown = 17;
    enemy.ai.words<std::int32_t>() = 1234;
    enemy_copy_blocks(enemy);
    EXPECT_EQ(enemy.ai.move_params.turn_rate, 0.3f);
    EXPECT_EQ(enemy.ai.move_params.move_factor, 0.0f) << "not finite: 0";
    EXPECT_EQ(enemy.ai.hover_params.hover_height, 2.5f);
    EXPECT_EQ(enemy.ai.state, ACTOR_AI_ALERT);
    EXPECT_EQ(enemy.ai.cooldown, 17);
    EXPECT_EQ(enemy.ai.words<std::int32_t>(), 1234);

    enemy_ai_start(enemy);
    EXPECT_NE(enemy.ai.state, ACTOR_AI_ALERT) << "the start resets first";
    EXPECT_EQ(enemy.ai.words<std::int32_t>(), 0);
    EXPECT_EQ(enemy.ai.move_params.turn_rate, 0.3f);
}

// Facing the hero is at once: the move vector to it, the facing and attack facing its heading;
// without a hero nothing changes.
TEST_F(EnemyToolkitTest, FacingTheHeroTurnsAtOnceOrNotAtAllWithoutOne)
{
    GoActor& enemy = standing({0.0f, 0.0f, 4.0f});
    hero_pose({.position = {-3.0f, 0.0f, 4.0f}});
    run();
    enemy.facing = enemy.attack_facing = 0.0f;
    ASSERT_TRUE(enemy_face_hero(enemy));
    EXPECT_NEAR(enemy.ai.move_vector.x, -3.0f, 1e-4f);
    EXPECT_NEAR(enemy.ai.move_vector.z, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(enemy.facing), k_pi, 1e-4f);
    EXPECT_EQ(enemy.attack_facing, enemy.facing);

    GoActor* const hero = g_player;
    g_player = nullptr;
    enemy.facing = enemy.attack_facing = 0.5f;
    enemy.ai.move_vector = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(enemy_face_hero(enemy));
    g_player = hero;
    EXPECT_EQ(enemy.facing, 0.5f);
    EXPECT_EQ(enemy.attack_facing, 0.5f);
    EXPECT_EQ(enemy.ai.move_vector.x, 1.0f);
}

// The dropped shot leaves toward the target but never flatter than y -0.1 before normalising; the
// target counts as below from a normalised y of -0.1 down.
TEST_F(EnemyToolkitTest, TheDroppedShotFallsTowardTheTarget)
{
    const struct {
        const char* name;
        D3DXVECTOR3 to;
        D3DXVECTOR3 direction; // before normalising
        bool below;
    } cases[] = {
        {"level", {3.0f, 0.0f, 4.0f}, {3.0f, -0.1f, 4.0f}, false},
        {"above", {0.0f, 3.0f, 0.0f}, {0.0f, -0.1f, 0.0f}, false},
        {"far below", {1.0f, -5.0f, 2.0f}, {1.0f, -5.0f, 2.0f}, true},
        {"just below", {10.0f, -1.01f, 0.0f}, {10.0f, -1.01f, 0.0f}, true},
        {"not quite below", {10.0f, -0.99f, 0.0f}, {10.0f, -0.99f, 0.0f}, false},
    };
    GoActor& enemy = standing({2.0f, 0.0f, 4.0f});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enemy.ai.target_vector = c.to;
        EXPECT_EQ(enemy_target_below(enemy), c.below);
        GoXx* shot = enemy_drop_shot(enemy);
        ASSERT_NE(shot, nullptr);
        EXPECT_FALSE(shot->flags & GO_FLAG_DEAD);
        const ShotParams& params = shot->area<ShotParams>();
        D3DXVECTOR3 expected;
        D3DXVec3Normalize(&expected, &c.direction);
        EXPECT_NEAR(params.dir.x, expected.x, 1e-5f);
        EXPECT_NEAR(params.dir.y, expected.y, 1e-5f);
        EXPECT_NEAR(params.dir.z, expected.z, 1e-5f);
        EXPECT_EQ(params.owner.get(), &enemy);
        EXPECT_EQ(params.motion, 2);
        EXPECT_EQ(params.effect_id, 199);
        EXPECT_EQ(params.pos, position(enemy));
        EXPECT_EQ(params.speed, 0.01f);
        EXPECT_EQ(params.effect_speed, 1.0f);
        EXPECT_EQ(params.motion_a, 0.0f);
        EXPECT_EQ(params.motion_b, 3.0f);
        EXPECT_EQ(params.motion_c, 240.0f);
        EXPECT_EQ(params.homing_period, 0);
    }
    EXPECT_EQ(shots().size(), std::size(cases));
}

// A running timer only counts down; at 0 a chance of 100 in 1000 draws the choice by a coin and
// the timer 60 + a draw % 120.
TEST_F(EnemyToolkitTest, TheHeightChoiceWaitsForItsTimer)
{
    const struct {
        const char* name;
        std::int32_t timer;
        bool chance;
        std::int32_t coin;
    } cases[] = {
        {"running", 5, true, 1},    {"at 0, the chance failing", 0, false, 1},
        {"at 0, high", 0, true, 1}, {"at 0, low", 0, true, 0},
        {"at 1", 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto wanted = [&](std::span<const std::int32_t> v) {
            return (v[0] % 1000 < 100) == c.chance && (v[1] & 1) == c.coin;
        };
        rand_arrange(wanted, 2);
        const std::int32_t chance_draw = value();
        value();
        const std::int32_t timer_draw = value();
        rand_arrange(wanted, 2);
        std::int32_t timer = c.timer;
        std::int32_t high = 1 - c.coin;
        enemy_height_choice(timer, high);
        if (c.timer != 0) {
            EXPECT_EQ(timer, c.timer - 1);
            EXPECT_EQ(high, 1 - c.coin);
            EXPECT_EQ(value(), chance_draw) << "no draw taken";
        } else if (!c.chance) {
            EXPECT_EQ(timer, 0);
            EXPECT_EQ(high, 1 - c.coin);
        } else {
            EXPECT_EQ(high, c.coin);
            EXPECT_EQ(timer, 60 + timer_draw % 120);
        }
    }
}

// ---- The boss gauge and the arena's walls --------------------------------------------------------------

// The gauge is set only when the HP differs from the last shown: then with the actor's id, its HP
// and its maximum, and the HP becomes the last shown.
TEST_F(EnemyToolkitTest, TheGaugeShowsTheHpOnlyWhenItChanged)
{
    GoActor& enemy = standing();
    float last_shown = ENEMY_WORLD_HP;
    enemy_show_gauge(enemy, last_shown);
    EXPECT_EQ(gauge().owner, 0u) << "unchanged: no call";

    enemy.status.hp = 60.0f;
    enemy_show_gauge(enemy, last_shown);
    EXPECT_EQ(gauge().owner, enemy.object_id);
    EXPECT_EQ(gauge().target, 60.0f);
    EXPECT_EQ(gauge().max, ENEMY_WORLD_HP);
    EXPECT_EQ(last_shown, 60.0f);

    g_hud_gauges[HUD_GAUGE_ENEMY].owner = 0;
    enemy_show_gauge(enemy, last_shown);
    EXPECT_EQ(gauge().owner, 0u) << "shown once";
}

// A body of several actors shows the value and maximum it is given under the actor's id, again
// only when the value changed.
TEST_F(EnemyToolkitTest, TheGaugeOfABodyShowsItsOwnValueOverItsOwnMaximum)
{
    GoActor& enemy = standing();
    float last_shown = 0.0f;
    enemy_show_gauge(enemy, last_shown, 250.0f, 400.0f);
    EXPECT_EQ(gauge().owner, enemy.object_id);
    EXPECT_EQ(gauge().target, 250.0f);
    EXPECT_EQ(gauge().max, 400.0f);
    EXPECT_EQ(last_shown, 250.0f);

    g_hud_gauges[HUD_GAUGE_ENEMY].owner = 0;
    enemy.status.hp = 10.0f;
    enemy_show_gauge(enemy, last_shown, 250.0f, 400.0f);
    EXPECT_EQ(gauge().owner, 0u) << "the actor's own HP changing is not the value";
}

// While a boss battle runs the hero and the actor are held inside the walls on x and z, their hit
// shapes with them; without a battle nothing moves, and without a hero the actor alone is held.
TEST_F(EnemyToolkitTest, TheArenaHoldsTheHeroAndTheActorDuringABattle)
{
    const EnemyArena arena{.x_min = -2.0f, .x_max = 3.0f, .z_min = -4.0f, .z_max = 5.0f};
    const struct {
        const char* name;
        bool battle, hero;
        D3DXVECTOR3 from; // of both
        D3DXVECTOR3 held;
    } cases[] = {
        {"no battle", false, true, {-7.0f, 0.0f, 9.0f}, {-7.0f, 0.0f, 9.0f}},
        {"west and north walls", true, true, {-7.0f, 0.0f, 9.0f}, {-2.0f, 0.0f, 5.0f}},
        {"east and south walls", true, true, {8.0f, 0.0f, -9.0f}, {3.0f, 0.0f, -4.0f}},
        {"inside", true, true, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}},
        {"no hero", true, false, {8.0f, 0.0f, 9.0f}, {3.0f, 0.0f, 5.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = standing();
        play_flag(GF_BATTLE) = c.battle ? 1 : 0;
        GoActor* const hero = g_player;
        if (!c.hero) g_player = nullptr;
        for (GoActor* held : {hero, &enemy}) {
            held->world._41 = held->hit_shape.centre.x = c.from.x;
            held->world._43 = held->hit_shape.centre.z = c.from.z;
        }
        enemy_hold_in_arena(enemy, arena);
        g_player = hero;
        for (GoActor* held : {&enemy, c.hero ? hero : nullptr}) {
            if (held == nullptr) continue;
            EXPECT_EQ(held->world._41, c.held.x);
            EXPECT_EQ(held->world._43, c.held.z);
            EXPECT_EQ(held->hit_shape.centre.x, c.held.x);
            EXPECT_EQ(held->hit_shape.centre.z, c.held.z);
        }
        if (!c.hero) {
            EXPECT_EQ(hero->world._41, c.from.x) << "the hero away is not held";
        }
        clear_actors();
    }
}

// ---- The arena's far pieces -----------------------------------------------------------------------------

// The east floor carries a fight at its own coordinates as far as x 62; the high roof stands over its
// corner alone, 12 up with nothing under it, so a probe down from above meets it first.
TEST_F(EnemyToolkitTest, TheEastFloorAndTheHighRoofStandWhereTheyAre)
{
    HitSegment record;
    EXPECT_TRUE(enemy_segment_hit({47.0f, 2.0f, 0.0f}, {0.0f, -5.0f, 0.0f}, record));
    EXPECT_NEAR(record.hit_point.y, 0.0f, 1e-4f);
    EXPECT_TRUE(enemy_segment_hit_a({61.0f, 2.0f, -11.0f}, {0.0f, -5.0f, 0.0f}, record));
    EXPECT_FALSE(enemy_segment_hit({63.0f, 2.0f, 0.0f}, {0.0f, -5.0f, 0.0f}, record));

    const D3DXVECTOR3 down(0.0f, -16.0f, 0.0f);
    EXPECT_TRUE(enemy_segment_hit({-14.0f, ENEMY_ARENA_ROOF + 3.0f, -14.0f}, down, record));
    EXPECT_NEAR(record.hit_point.y, ENEMY_ARENA_ROOF, 1e-4f);
    EXPECT_TRUE(enemy_segment_hit({-5.0f, ENEMY_ARENA_ROOF + 3.0f, -5.0f}, down, record));
    EXPECT_NEAR(record.hit_point.y, 0.0f, 1e-4f) << "beside the roof the floor";
    EXPECT_FALSE(enemy_segment_hit({-14.0f, 5.0f, -14.0f}, {0.0f, 6.0f, 0.0f}, record)) << "nothing lower";
}

// The drops' observer lists each live drop's item where it is.
TEST_F(EnemyToolkitTest, TheDropsAreListedWithTheirItems)
{
    const std::int32_t items[] = {78};
    const D3DXVECTOR3 at(2.0f, 1.0f, 3.0f);
    goxx_spawn_item_drops(items, 2, at, DROP_PICKUP_THROW);
    const std::vector<EnemyWorldDrop> found = drops();
    ASSERT_EQ(found.size(), 2u);
    for (const EnemyWorldDrop& drop : found) {
        EXPECT_EQ(drop.item, 78);
        EXPECT_NEAR(drop.position.x, at.x, 1e-4f);
        EXPECT_NEAR(drop.position.z, at.z, 1e-4f);
    }
}

// The observers of the fights' set pieces: the forced camera and the zoom blur as the game left
// them, event tasks by sub-kind with their points, point lights with their records, actors by cast.
TEST_F(EnemyToolkitTest, TheSetPieceObserversListWhatLives)
{
    EXPECT_EQ(forced_camera().index, CAMERA_FORCE_NONE);
    region_camera_force(3, 0.01f);
    EXPECT_EQ(forced_camera().index, 3);
    EXPECT_EQ(forced_camera().rate, 0.01f);
    g_play_state.zoom_blur_alpha = 0.5f;
    g_play_state.zoom_blur_rate = -0.01f;
    EXPECT_EQ(zoom_blur().alpha, 0.5f);
    EXPECT_EQ(zoom_blur().rate, -0.01f);

    for (const std::int32_t sub_kind : {11, 6, 11}) {
        GoXx* task = obj_create<GoXx>(g_pool_xx);
        ASSERT_NE(task, nullptr);
        goxx_init_event_task(*task, sub_kind, {static_cast<float>(sub_kind), 1.0f, 2.0f});
    }
    const std::vector<EnemyWorldTask> found = tasks(11);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].point.x, 11.0f);
    go_kill(*found[0].object);
    EXPECT_EQ(tasks(11).size(), 1u) << "a killed task is gone before the sweep";

    const LightParams record{.range = {4.0f, 12.0f, 0.0f}, .phase_ticks = {60, 60}, .slot = 1};
    ASSERT_NE(goxx_spawn_point_light({1.0f, 2.0f, 3.0f}, record), nullptr);
    ASSERT_EQ(lights().size(), 1u);
    EXPECT_EQ(lights()[0].position.z, 3.0f);
    EXPECT_EQ(lights()[0].params.range[1], 12.0f);
    EXPECT_EQ(lights()[0].params.slot, 1);

    GoActor& first = add_enemy(3, {0.0f, 0.0f, 4.0f});
    add_enemy(5, {2.0f, 0.0f, 4.0f});
    GoActor& second = add_enemy(3, {4.0f, 0.0f, 4.0f});
    EXPECT_EQ(actors_of_cast(enemy_world_cast(3)), (std::vector<GoActor*>{&first, &second}));
}

// ---- The level curves ------------------------------------------------------------------------------------

// An actor made at run time by another takes its stats from its level; the bench's own enemies
// keep their fixed hit points.
TEST_F(EnemyToolkitTest, ActorsMadeAtRunTimeTakeTheLevelCurves)
{
    constexpr std::int32_t k_cast = 42;
    enemy_world_record(k_cast, 31);
    GoActor* low = actor_spawn_by_cast(k_cast, {0.0f, 0.0f, 5.0f}, 0, 1);
    GoActor* high = actor_spawn_by_cast(k_cast, {3.0f, 0.0f, 5.0f}, 0, 30);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_GT(low->status.hp, 0.0f);
    EXPECT_GT(low->status.exp, 0.0f);
    EXPECT_GT(high->status.hp, low->status.hp);
    EXPECT_GT(high->status.atk, low->status.atk);
    EXPECT_EQ(add_enemy(3, {0.0f, 0.0f, 8.0f}, 90, 30).status.hp, ENEMY_WORLD_HP);
}

} // namespace
