// The guard and counter duelists on the bench: kind 35's guard, absorbed blows and counter, kind
// 37's stand, walk-in, parry and swat, kind 42's retaliation and sparks, kind 59's snaps, counter,
// hurt hop and swat (its retreat and stuck watch run over the retreat's rows with kind 16's). A
// think is called by itself where a case rests on its inputs; whole ticks run where the case is
// the enemy in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_degree = k_pi / 180.0f;
constexpr std::int32_t k_action_hurt = 4;
constexpr std::int32_t k_action_defeat = 5;
constexpr std::int32_t k_action_guard = 6;
constexpr std::int32_t k_action_parry = 8;
constexpr std::int32_t k_action_counter = 300;
constexpr std::int32_t k_sparks = 191;

// The guard (mark 1 from its start), the counter and a defeat with mark 1; the rest is the bench's.
constexpr const char* k_duelist_script = "action 6 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 60\n"
                                         "action 300 3\ncall FUNCID_WAIT 30\n"
                                         "action 5 9\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 60\n";

class EnemyDuelistTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (!HasFatalFailure()) use_script(k_duelist_script);
    }
    PlayFlagsScope m_flags;
    // The hero's action and facing as a think reads them; no step runs in between.
    void hero_does(std::int32_t hero_action, float facing = 0.0f)
    {
        hero().script.current_action = hero_action;
        hero().facing = facing;
    }
    // The target (the hero, 6 along +x) and the hero, each facing off the heading to the other.
    void face_to_face(GoActor& enemy, float own_off, float hero_off, std::int32_t hero_action,
                      float distance = 6.0f)
    {
        enemy.ai.target_vector = D3DXVECTOR3(distance, 0.0f, 0.0f);
        enemy.ai.target_distance = distance;
        enemy.facing = own_off;
        hero_does(hero_action, k_pi + hero_off);
    }
};

// ---- Kind 35 ----------------------------------------------------------------------------------------

class EnemyGuardDuelistTest : public EnemyDuelistTest {
protected:
    // A guard facing its target at the distance, the hero swinging at it.
    GoActor& guard(float distance = 3.0f)
    {
        GoActor& enemy = fighter(35);
        target_ahead(enemy, distance);
        hero_does(PLAYER_ACTION_SWING_FIRST);
        return enemy;
    }
    // Plain thinks with a blow on its held guard after each, until it bursts out in its counter:
    // the blows it took; `most` when it never did.
    static int blows_to_counter(GoActor& enemy, int most = 12)
    {
        for (int blows = 0; blows < most; ++blows) {
            think(enemy);
            if (action(enemy) != k_action_guard) return blows;
            enemy.script.mark = 1;
            enemy.event_bits |= ACTOR_EVENT_WAS_HIT;
            think(enemy);
        }
        return most;
    }
};

// It bursts out after the difficulty's count of absorbed blows (Easy 1, Normal 3 or 1 in a locked
// fight, Hard 5; Nightmare only when the guard's time is up): action 300 for 5 ticks, cooldown 2.
// Its counter cooldown (120 / 60 / 5) then keeps its guard down even against a swing.
TEST_F(EnemyGuardDuelistTest, Kind35CountersAfterItsDifficultysShareOfBlows)
{
    const struct {
        const char* name;
        std::int32_t easy, difficulty, locked;
        int blows; // 12: none by count
        int rest;  // thinks before a new guard
    } cases[] = {
        {"Easy", 1, 0, 0, 1, 120}, {"Normal", 0, 0, 0, 3, 120},   {"Normal locked", 0, 0, 1, 1, 120},
        {"Hard", 0, 1, 0, 5, 60},  {"Nightmare", 0, 2, 0, 12, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_EASY) = c.easy;
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_LOCKED_FIGHT) = c.locked;
        GoActor& enemy = guard();
        think(enemy);
        ASSERT_EQ(action(enemy), k_action_guard);
        EXPECT_EQ(blows_to_counter(enemy), c.blows);
        if (c.blows == 12) {
            ASSERT_EQ(action(enemy), k_action_guard);
            hero_does(ACTOR_ACTION_WALK);
            enemy.ai.command_timer = 0; // the guard's time up
            think(enemy);
            hero_does(PLAYER_ACTION_SWING_FIRST);
        }
        ASSERT_EQ(action(enemy), k_action_counter);
        EXPECT_EQ(enemy.ai.command_timer, 5);
        EXPECT_EQ(enemy.ai.cooldown, 2);

        // Its own swings wear the count down to nothing; then only the counter cooldown holds.
        int thinks = 0;
        for (; thinks < 3; ++thinks) {
            enemy.script.SetAction(ACTOR_ACTION_ATTACK);
            think(enemy);
        }
        enemy.script.SetAction(ACTOR_ACTION_WALK);
        while (action(enemy) != k_action_guard && thinks < 200) {
            think(enemy);
            ++thinks;
        }
        EXPECT_EQ(thinks, c.rest);
        go_kill(enemy);
    }
}

// A blow that hurts it (outside its held guard) sets the count back to 3 - d, then by 1, with one
// burst and one cry; the bits are cleared, so the next think neither counts nor cries again.
TEST_F(EnemyGuardDuelistTest, Kind35ADamagingBlowSetsItsCountBack)
{
    GoActor& enemy = guard();
    think(enemy);
    ASSERT_EQ(action(enemy), k_action_guard);
    EXPECT_EQ(blows_to_counter(enemy, 2), 2);
    take_sounds();
    enemy.script.mark = 0; // the guard not yet held
    enemy.event_bits |= ACTOR_EVENT_WAS_HIT | ACTOR_EVENT_HIT_BURST;
    think(enemy);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{72});
    EXPECT_EQ(enemy.event_bits & (ACTOR_EVENT_WAS_HIT | ACTOR_EVENT_HIT_BURST), 0u);
    think(enemy);
    EXPECT_TRUE(take_sounds().empty());
    EXPECT_EQ(blows_to_counter(enemy), 2) << "from 1 of 3";
}

// It raises its guard against a swing within 5.0 and a cast within 9.5 while it faces the hero
// within 90 degrees: action 6, a stand of 60 and cooldown 3. The guard holds (the guard byte) only
// from the guard's mark 1.
TEST_F(EnemyGuardDuelistTest, Kind35RaisesItsGuardAgainstBlowsInReach)
{
    const struct {
        const char* name;
        std::int32_t hero_action;
        float distance, off;
        bool raised;
    } cases[] = {
        {"a swing at 4.9", PLAYER_ACTION_SWING_FIRST, 4.9f, 0.0f, true},
        {"a swing at 5.1", PLAYER_ACTION_SWING_FIRST, 5.1f, 0.0f, false},
        {"a cast at 9.4", PLAYER_ACTION_CAST_0, 9.4f, 0.0f, true},
        {"a cast at 9.6", PLAYER_ACTION_CAST_0, 9.6f, 0.0f, false},
        {"the hero 85 degrees off", PLAYER_ACTION_SWING_FIRST, 3.0f, 85.0f * k_degree, true},
        {"the hero 95 degrees off", PLAYER_ACTION_SWING_FIRST, 3.0f, 95.0f * k_degree, false},
        {"the hero walking", ACTOR_ACTION_WALK, 3.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = guard();
        target_ahead(enemy, c.distance, c.off);
        hero_does(c.hero_action);
        enemy.script.mark = 0;
        think(enemy);
        EXPECT_EQ(action(enemy) == k_action_guard, c.raised);
        EXPECT_EQ(enemy.guard_byte, 0);
        if (c.raised) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
            EXPECT_EQ(enemy.ai.command_timer, 60);
            EXPECT_EQ(enemy.ai.cooldown, 3);
            enemy.script.mark = 1;
            think(enemy);
            EXPECT_EQ(enemy.guard_byte, 1);
        }
        go_kill(enemy);
    }
}

// In a locked fight it starts alert and always active, never gives up at 16.0, and an attack it
// starts in the fight keeps its cooldown (the lock's alert is for states 0 and 1 only).
TEST_F(EnemyGuardDuelistTest, Kind35HoldsALockedFight)
{
    play_flag(GF_LOCKED_FIGHT) = 1;
    hero_pose({.position = {15.0f, 0.0f, -15.0f}, .action = ACTOR_ACTION_WALK});
    GoActor& enemy = add_enemy(35, {0.0f, 0.0f, 10.0f});
    run(3);
    EXPECT_EQ(enemy.ai.state, ACTOR_AI_ALERT);
    EXPECT_NE(enemy.cast_flags & ACTOR_CAST_ALWAYS_ACTIVE, 0u);
    EXPECT_EQ(enemy.cast_flags & ACTOR_CAST_IGNORES_LEDGES, 0u);
    hero_does(ACTOR_ACTION_WALK);
    target_ahead(enemy, 16.0f);
    think(enemy);
    EXPECT_EQ(enemy.ai.state, ACTOR_AI_ALERT);

    target_ahead(enemy, 0.5f);
    enemy.ai.cooldown = 0;
    enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
    think(enemy);
    ASSERT_EQ(action(enemy), ACTOR_ACTION_ATTACK);
    const std::int32_t cooldown = enemy.ai.cooldown;
    EXPECT_GE(cooldown, 65);
    think(enemy);
    EXPECT_EQ(enemy.ai.cooldown, cooldown);
}

// ---- Kind 37 ----------------------------------------------------------------------------------------

// Beyond 6.5 it stands its walk out (60 ticks); within 6.5 it walks in.
TEST_F(EnemyDuelistTest, Kind37StandsWhileTheHeroIsFarAndWalksInOnceNear)
{
    const struct {
        float distance;
        std::int32_t command;
    } cases[] = {{7.0f, ACTOR_CMD_STOP}, {6.0f, ACTOR_CMD_RUN_TO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        GoActor& enemy = fighter(37);
        target_ahead(enemy, c.distance);
        think(enemy);
        EXPECT_EQ(enemy.ai.move_command, c.command);
        if (c.command == ACTOR_CMD_STOP) {
            EXPECT_EQ(enemy.ai.command_timer, 60);
        }
        go_kill(enemy);
    }
}

// From afar it parries a bolt cast face to face (both facings within 60 degrees): action 8, a stop
// of 38 and a cooldown of 38; not once the hero is near, not with the hero's back to it, not
// against a swing.
TEST_F(EnemyDuelistTest, Kind37ParriesABoltCastFromAfar)
{
    const struct {
        const char* name;
        float distance, own_off, hero_off;
        std::int32_t hero_action;
        bool parries;
    } cases[] = {
        {"both 55 degrees off at 7.0", 7.0f, 55.0f * k_degree, -55.0f * k_degree, PLAYER_ACTION_CAST_0, true},
        {"itself 65 degrees off", 7.0f, 65.0f * k_degree, 0.0f, PLAYER_ACTION_CAST_0, false},
        {"near, at 6.0", 6.0f, 0.0f, 0.0f, PLAYER_ACTION_CAST_0, false},
        {"the hero's back to it", 7.0f, 0.0f, k_pi, PLAYER_ACTION_CAST_0, false},
        {"a swing", 7.0f, 0.0f, 0.0f, PLAYER_ACTION_SWING_FIRST, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(37);
        face_to_face(enemy, c.own_off, c.hero_off, c.hero_action, c.distance);
        enemy.ai.cooldown = 0;
        think(enemy);
        EXPECT_EQ(action(enemy) == k_action_parry, c.parries);
        if (c.parries) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(enemy.ai.command_timer, 38);
            EXPECT_EQ(enemy.ai.cooldown, 38);
        }
        go_kill(enemy);
    }
}

// In frames 5-10 of its parry it ends a bolt within 4.0 of the point one unit ahead of it.
TEST_F(EnemyDuelistTest, Kind37SwatsABoltNearThePointAhead)
{
    const struct {
        std::int32_t frame;
        float off; // of the bolt from the point ahead
        bool ends;
    } cases[] = {{5, 3.9f, true}, {10, 3.9f, true}, {5, 4.1f, false}, {4, 3.9f, false}, {11, 3.9f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << ", " << c.off << " off");
        GoActor& enemy = fighter(37);
        target_ahead(enemy, 9.0f);
        enemy.script.SetAction(k_action_parry);
        enemy.script.frame = c.frame;
        GoParticle& bolt = add_bolt(enemy_ahead(enemy, 1.0f) + D3DXVECTOR3(0.0f, 0.0f, c.off));
        think(enemy);
        EXPECT_EQ(bolt.effect.get()->stop_request, c.ends ? 1 : 0);
        go_kill(enemy);
    }
}

// While a boss battle runs it keeps within z -4.0 to 7.325 on every step; otherwise it goes where
// it is put.
TEST_F(EnemyDuelistTest, Kind37KeepsToTheBattlesBandOnEveryStep)
{
    for (const bool battle : {true, false}) {
        SCOPED_TRACE(battle);
        play_flag(GF_BATTLE) = battle ? 1 : 0;
        GoActor& enemy = fighter(37, {0.0f, 0.0f, 5.0f});
        for (const float z : {9.0f, -6.0f}) {
            enemy.world._43 = z;
            run_fraction(0.5f);
            const float now = position(enemy).z;
            EXPECT_EQ(now >= -4.0f && now <= 7.325f, battle) << z;
        }
        go_kill(enemy);
    }
}

// ---- Kind 42 ----------------------------------------------------------------------------------------

class EnemyRetaliatorTest : public EnemyDuelistTest {
protected:
    // A retaliator facing its target 13 off, out of its own attack's reach.
    GoActor& retaliator()
    {
        GoActor& enemy = fighter(42);
        target_ahead(enemy, 13.0f);
        return enemy;
    }
    // Thinks with its hurt action playing, then the hurt ended unless it goes on.
    static void hurt_for(GoActor& enemy, int thinks, bool goes_on)
    {
        enemy.script.SetAction(k_action_hurt);
        for (int i = 0; i < thinks; ++i)
            think(enemy);
        if (!goes_on) enemy.script.SetAction(ACTOR_ACTION_WALK);
    }
};

// Hurt, it strikes back once the hurt ends, or at once after 15 thinks of it, cutting it short; not
// while another cooldown runs, not while surprised, not at HP below 1.0. Striking back: a stop of
// 90 and a cooldown of 135-179.
TEST_F(EnemyRetaliatorTest, Kind42StrikesBackAtTheBlowsItTakes)
{
    const struct {
        const char* name;
        int hurt_thinks;
        bool hurt_goes_on;
        std::int32_t cooldown;
        std::int32_t state;
        float hp;
        bool strikes;
    } cases[] = {
        {"hurt 3 thinks, then not", 3, false, 0, ACTOR_AI_ALERT, 100.0f, true},
        {"hurt 3 thinks, still hurt", 3, true, 0, ACTOR_AI_ALERT, 100.0f, false},
        {"hurt 15 thinks, still hurt", 15, true, 0, ACTOR_AI_ALERT, 100.0f, true},
        {"another cooldown running", 3, false, 50, ACTOR_AI_ALERT, 100.0f, false},
        {"surprised", 3, false, 0, ACTOR_AI_SURPRISED, 100.0f, false},
        {"at HP 0.5", 3, false, 0, ACTOR_AI_ALERT, 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = retaliator();
        enemy.ai.cooldown = c.cooldown;
        enemy.status.hp = c.hp;
        hurt_for(enemy, c.hurt_thinks, c.hurt_goes_on);
        enemy.ai.state = c.state;
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.strikes);
        if (c.strikes) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(enemy.ai.command_timer, 90);
            EXPECT_GE(enemy.ai.cooldown, 135);
            EXPECT_LT(enemy.ai.cooldown, 180);
        }
        go_kill(enemy);
    }
}

// Its own attack's cooldown holds the blow back only while the attack has just begun: while the
// cooldown is at or above a drawn 330 + a draw % 240.
TEST_F(EnemyRetaliatorTest, Kind42StrikesBackLateInItsOwnAttacksCooldown)
{
    const struct {
        std::int32_t draw_mod; // of the draw % 240
        bool strikes;
    } cases[] = {{69, false}, {70, false}, {71, true}, {200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw_mod);
        GoActor& enemy = retaliator();
        target_ahead(enemy, 0.5f);
        enemy.ai.cooldown = 0;
        think(enemy);
        ASSERT_EQ(action(enemy), ACTOR_ACTION_ATTACK) << "its own attack";
        target_ahead(enemy, 13.0f);
        hurt_for(enemy, 3, false);
        enemy.ai.cooldown = 400;
        const std::int32_t mod = c.draw_mod;
        rand_arrange([mod](std::span<const std::int32_t> v) { return v[0] % 240 == mod; }, 1);
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.strikes);
        go_kill(enemy);
    }
}

// At mark 1 of its blow, sparks 191 of a size in [0.5, 1.0), time scale 1.25, turned -f - pi/2 and
// once (mark 2); defeated, at mark 1 of its defeat action, a pair turned opposite ways, across its
// facing or (on an odd coin) along it.
TEST_F(EnemyRetaliatorTest, Kind42SparksAtItsBlowAndItsDefeat)
{
    lasting_effect(k_sparks);
    GoActor& enemy = retaliator();
    enemy.facing = 0.4f;
    enemy.script.SetAction(ACTOR_ACTION_ATTACK);
    enemy.script.mark = 1;
    think(enemy);
    std::vector<GoEffect*> sparks = effects_of(k_sparks);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(enemy.script.mark, 2);
    EXPECT_GE(scale_of(*sparks[0]), 0.5f);
    EXPECT_LT(scale_of(*sparks[0]), 1.0f);
    EXPECT_FLOAT_EQ(sparks[0]->power_b, 1.25f);
    EXPECT_NEAR(math_angle_diff(yaw_of(*sparks[0]), -0.4f - k_pi / 2.0f), 0.0f, 1e-4f);
    think(enemy);
    EXPECT_EQ(effects_of(k_sparks).size(), 1u) << "once a blow";

    // Felled as a killing blow fells it: no HP and its defeat action.
    enemy.status.hp = 0.0f;
    enemy.script.RequestAction(k_action_defeat, false);
    run_while([] { return effects_of(k_sparks).size() < 3; }, 10);
    sparks = effects_of(k_sparks);
    ASSERT_EQ(sparks.size(), 3u);
    EXPECT_EQ(action(enemy), k_action_defeat);
    const float f = enemy.facing;
    const float first = yaw_of(*sparks[1]);
    EXPECT_NEAR(math_angle_diff(yaw_of(*sparks[2]), first + k_pi), 0.0f, 1e-4f);
    const bool along = std::fabs(math_angle_diff(first, -f)) < 1e-4f;
    const bool across = std::fabs(math_angle_diff(first, -f - k_pi / 2.0f)) < 1e-4f;
    EXPECT_TRUE(along || across) << first;
    EXPECT_FLOAT_EQ(scale_of(*sparks[1]), scale_of(*sparks[2]));
    EXPECT_FLOAT_EQ(sparks[2]->power_b, 1.25f);
    run(3);
    EXPECT_EQ(effects_of(k_sparks).size(), 3u) << "once a defeat";
}

// ---- Kind 59 ----------------------------------------------------------------------------------------

// A start within 6.5 at its chance snaps it 5 x its turn toward the target through its turn delay;
// a cast face to face (both within 90 degrees) is met with a strike snapping 7.5 x, at 100 degrees
// not.
TEST_F(EnemyDuelistTest, Kind59SnapsIntoItsStrikes)
{
    constexpr float k_turn = 0.05f;
    enemy_row(59).move.turn_rate = k_turn;
    const struct {
        const char* name;
        std::int32_t hero_action;
        float distance, own_off, hero_off;
        bool strikes;
        float snap;
    } cases[] = {
        {"a start at 6.4", ACTOR_ACTION_WALK, 6.4f, 0.7f, 0.0f, true, 5.0f},
        {"a cast, both 85 degrees off", PLAYER_ACTION_CAST_0, 9.0f, 85.0f * k_degree, -85.0f * k_degree, true,
         7.5f},
        {"a cast, itself 100 degrees off", PLAYER_ACTION_CAST_0, 9.0f, 100.0f * k_degree, 0.0f, false, 0.0f},
        {"a cast, the hero 100 degrees off", PLAYER_ACTION_CAST_0, 9.0f, 0.5f, 100.0f * k_degree, false,
         0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(59);
        face_to_face(enemy, c.own_off, c.hero_off, c.hero_action, c.distance);
        enemy.ai.cooldown = 0;
        enemy.ai.turn_delay = 4;
        rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 < 80; }, 1);
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.strikes);
        const float turned = c.strikes ? c.own_off - c.snap * k_turn : c.own_off;
        EXPECT_NEAR(enemy.facing, turned, 1e-5f);
        EXPECT_EQ(enemy.ai.turn_delay, 4);
        go_kill(enemy);
    }
}

// Hurt, at frame 1 and its chance, it hops back: pushed 0.8 within 1.67 rad of straight away from
// the target, leaving the ground at 0.2.
TEST_F(EnemyDuelistTest, Kind59HopsBackWhenHurt)
{
    for (const std::int32_t frame : {1, 2}) {
        SCOPED_TRACE(frame);
        GoActor& enemy = fighter(59);
        target_ahead(enemy, 9.0f, 0.3f);
        enemy.script.SetAction(k_action_hurt);
        enemy.script.frame = frame;
        enemy.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 < 75; }, 1);
        think(enemy);
        const D3DXVECTOR3 push = enemy.push_velocity;
        if (frame != 1) {
            EXPECT_EQ(push.x, 0.0f);
            EXPECT_TRUE(enemy.on_ground);
            go_kill(enemy);
            continue;
        }
        EXPECT_NEAR(std::hypot(push.x, push.z), 0.8f, 1e-4f);
        const float away = math_atan2f(-enemy.ai.target_vector.z, -enemy.ai.target_vector.x);
        EXPECT_LE(std::fabs(math_angle_diff(math_atan2f(push.z, push.x), away)), 1.67f);
        EXPECT_FALSE(enemy.on_ground);
        EXPECT_FLOAT_EQ(enemy.vertical_speed, 0.2f);
        go_kill(enemy);
    }
}

// In frames 2-6 of its swing it ends a bolt near the point 3.0 ahead of it.
TEST_F(EnemyDuelistTest, Kind59SwatsABoltAsItSwings)
{
    const struct {
        std::int32_t frame;
        bool ends;
    } cases[] = {{1, false}, {2, true}, {6, true}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        GoActor& enemy = fighter(59);
        target_ahead(enemy, 9.0f);
        enemy.script.SetAction(ACTOR_ACTION_ATTACK);
        enemy.script.frame = c.frame;
        GoParticle& bolt = add_bolt(enemy_ahead(enemy, 3.0f) + D3DXVECTOR3(0.0f, 0.0f, 2.9f));
        think(enemy);
        EXPECT_EQ(bolt.effect.get()->stop_request, c.ends ? 1 : 0);
        go_kill(enemy);
    }
}

} // namespace
