// The blink leapers on the bench: kinds 73 and 81 leap back or forward by their rows' numbers, blink
// at the top of a forward leap (fade out, hang unhittable, drift to a spot near the hero, fade in)
// and loose one homing shot per step of their attack's mark. A think is called by itself where a
// case rests on its inputs; whole ticks run where the case is the leaper in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_shimmer = 304;
constexpr std::int32_t k_shimmer_sound = 377;

// Each kind's numbers: the back leap's and the attacking forward leap's cooldown bases, the near
// attack's stop, the shots' homing period, turn rate and motion c.
struct LeaperRow {
    std::int32_t kind;
    std::int32_t back_cooldown, forward_cooldown, near_ticks;
    std::int32_t homing_period;
    float turn_rate, motion_c;
};
constexpr LeaperRow k_rows[] = {{73, 75, 300, 45, 30, 2.984513f, 61.0f},
                                {81, 65, 290, 38, 1, 0.1121997f, 41.0f}};

class EnemyBlinkLeaperTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        for (std::int32_t id : {204, 205, k_shimmer})
            lasting_effect(id);
    }
    PlayFlagsScope m_flags;
    static std::int32_t value() { return static_cast<std::int32_t>(math_rand_u32() >> 17); }
    static void set_difficulty(std::int32_t d) { play_flag(GF_DIFFICULTY) = d; }
    static void playing(GoActor& enemy, std::int32_t id, std::int32_t mark)
    {
        enemy.script.SetAction(id);
        enemy.script.mark = mark;
    }
    // A leaper on the ground with the hero 5.4 ahead of it, within its leaps.
    GoActor& leaper(std::int32_t kind, const D3DXVECTOR3& at, float facing, std::int32_t cooldown)
    {
        GoActor& enemy = fighter(kind, at, facing);
        aim(enemy, 5.4f);
        enemy.ai.cooldown = cooldown;
        enemy.push_velocity = {0.0f, 0.0f, 0.0f};
        return enemy;
    }
    static void aim(GoActor& enemy, float distance)
    {
        const float f = enemy.facing;
        enemy.ai.target_vector = D3DXVECTOR3(distance * std::cos(f), 0.0f, distance * std::sin(f));
        enemy.ai.target_distance = distance;
    }
    // A forward leap taken (its back to the wall, so that no draw sends it back), then the top of
    // the leap reached: the next think blinks.
    GoActor& at_leap_top(std::int32_t kind)
    {
        GoActor& enemy = leaper(kind, {0.0f, 0.0f, -7.0f}, k_pi / 2.0f, 5);
        rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 < 200; }, 1);
        think(enemy);
        EXPECT_FALSE(enemy.on_ground);
        enemy.vertical_speed = 0.05f;
        return enemy;
    }
};

// The leap by the kind's row on each difficulty: back (9 in 10) when the way back is clear with
// floor 2 and 4 behind, held for 115 - 25d; forward otherwise, attacking when the cooldown is 0.
// The draws: the cooldown-0 walk's stand, the chance, the angle, the 1 in 10 (only with the way
// back clear), the cooldown.
TEST_F(EnemyBlinkLeaperTest, LeapsBackOrForwardByItsRow)
{
    enum Leap { BACK, FORWARD_ATTACKING, FORWARD_RUNNING };
    struct Situation {
        const char* what;
        D3DXVECTOR3 at;
        float facing;
        std::int32_t cooldown;
        bool way_back; // the 1 in 10 is drawn
        bool one_in_ten;
        Leap leap;
    };
    const Situation situations[] = {
        {"floor behind", {0.0f, 0.0f, 10.0f}, 0.0f, 5, true, false, BACK},
        {"floor behind, the 1 in 10", {0.0f, 0.0f, 10.0f}, 0.0f, 5, true, true, FORWARD_RUNNING},
        {"the wall 1 behind, cooldown 0",
         {0.0f, 0.0f, -7.0f},
         k_pi / 2.0f,
         0,
         false,
         false,
         FORWARD_ATTACKING},
        {"the floor's edge behind", {18.5f, 0.0f, 0.0f}, k_pi, 5, false, false, FORWARD_RUNNING},
    };
    for (const LeaperRow& row : k_rows) {
        for (std::int32_t d = 0; d < 3; ++d) {
            for (const Situation& s : situations) {
                SCOPED_TRACE(::testing::Message() << "kind " << row.kind << ", d " << d << ", " << s.what);
                set_difficulty(d);
                GoActor& enemy = leaper(row.kind, s.at, s.facing, s.cooldown);
                const int walk = s.cooldown == 0 ? 1 : 0;
                const auto wanted = [&](std::span<const std::int32_t> v) {
                    return (walk == 0 || v[0] % 1000 < 500) && v[walk] % 1000 < 200 &&
                           (!s.way_back || (v[walk + 2] % 1000 < 100) == s.one_in_ten);
                };
                rand_arrange(wanted, walk + 3);
                std::vector<std::int32_t> values;
                for (int i = 0; i < 5; ++i)
                    values.push_back(value());
                rand_arrange(wanted, walk + 3);
                const std::int32_t cooldown_draw =
                    values[static_cast<std::size_t>(walk + (s.way_back ? 3 : 2))];

                think(enemy);
                EXPECT_FALSE(enemy.on_ground);
                EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
                const float along =
                    enemy.push_velocity.x * std::cos(s.facing) + enemy.push_velocity.z * std::sin(s.facing);
                const std::int32_t forward_ticks = 240 - 45 * d;
                if (s.leap == BACK) {
                    EXPECT_FLOAT_EQ(enemy.vertical_speed, 0.15f);
                    EXPECT_NEAR(along, -0.66f, 0.05f) << "within the half-radian spread";
                    EXPECT_EQ(enemy.ai.command_timer, 115 - 25 * d);
                    EXPECT_EQ(enemy.ai.cooldown, row.back_cooldown - 15 * d + cooldown_draw % 30);
                } else {
                    EXPECT_FLOAT_EQ(enemy.vertical_speed, 0.325f);
                    EXPECT_NEAR(along, 0.85f, 0.06f) << "within the half-radian spread";
                    EXPECT_EQ(enemy.ai.command_timer, forward_ticks);
                    const std::int32_t base = s.leap == FORWARD_ATTACKING ? row.forward_cooldown - 60 * d
                                                                          : forward_ticks / 2 + 60 - 15 * d;
                    EXPECT_EQ(enemy.ai.cooldown, base + cooldown_draw % 30);
                }
                EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, s.leap == FORWARD_ATTACKING);
                go_kill(enemy);
            }
        }
    }
}

// The leap's lock holds off the next leap for the ticks it set: on the ground again at once, the
// leaper leaps no more while the lock is 30 or above.
TEST_F(EnemyBlinkLeaperTest, TheLeapLocksTheNextOne)
{
    GoActor& enemy = leaper(73, {0.0f, 0.0f, -7.0f}, k_pi / 2.0f, 5);
    rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 < 200; }, 1);
    think(enemy);
    ASSERT_FALSE(enemy.on_ground);
    const int lock = enemy.ai.command_timer; // 240 at Normal
    enemy.on_ground = 1;
    enemy.vertical_speed = 0.0f;
    int leaps = 0;
    for (int t = 1; t < lock; ++t) {
        aim(enemy, 5.4f);
        enemy.ai.cooldown = 5;
        think(enemy);
        if (enemy.on_ground == 0) {
            ++leaps;
            EXPECT_GE(t, lock - 30) << "the lock held below 30";
            enemy.on_ground = 1;
        }
    }
    EXPECT_GT(leaps, 0) << "once the lock is below 30 it leaps again";
}

// Only a forward leap blinks, at the top of the leap (rising slower than 0.1), unless hurt; a
// landing forgets it.
TEST_F(EnemyBlinkLeaperTest, OnlyAForwardLeapBlinksAtItsTop)
{
    const struct {
        const char* what;
        bool back;
        float vertical_speed;
        bool hurt, landed, blinks;
    } cases[] = {
        {"forward, at the top", false, 0.05f, false, false, true},
        {"forward, falling", false, -0.3f, false, false, true},
        {"forward, still rising", false, 0.1f, false, false, false},
        {"forward, hurt", false, 0.05f, true, false, false},
        {"forward, landed first", false, 0.05f, false, true, false},
        {"back, at the top", true, 0.05f, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = leaper(73, {0.0f, 0.0f, 10.0f}, 0.0f, 5);
        rand_arrange(
            [&](std::span<const std::int32_t> v) {
                return v[0] % 1000 < 200 && (v[2] % 1000 < 100) != c.back;
            },
            3);
        think(enemy);
        ASSERT_FALSE(enemy.on_ground);
        ASSERT_FLOAT_EQ(enemy.vertical_speed, c.back ? 0.15f : 0.325f);
        if (c.landed) {
            enemy.on_ground = 1;
            think(enemy);
            enemy.on_ground = 0;
        }
        if (c.hurt) playing(enemy, ACTOR_ACTION_HURT, 0);
        enemy.vertical_speed = c.vertical_speed;
        think(enemy);
        EXPECT_EQ(enemy.ai.move_command == ACTOR_CMD_HOLD, c.blinks);
        go_kill(enemy);
    }
}

// With the hero by a tall wall, a spot drawn beyond it is pulled in to the hero's side, short of the
// wall by the drift's overshoot: never a spot the drift would carry the leaper over the wall to.
TEST_F(EnemyBlinkLeaperTest, TheBlinksSpotStaysOnTheHerosSideOfAWall)
{
    const D3DXVECTOR3 hero_at{ENEMY_ARENA_TALL_WALL_X + 2.5f, 0.0f, 0.0f};
    int toward_the_wall = 0;
    for (int blink = 0; blink < 24; ++blink) {
        SCOPED_TRACE(blink);
        GoActor& enemy = at_leap_top(73);
        for (int draw = 0; draw < blink; ++draw) // a spot of its own for each blink
            math_rand_u32();
        hero().world._41 = hero_at.x; // the hero stepped up to the wall as the leaper rose
        hero().world._43 = hero_at.z;
        think(enemy);
        ASSERT_EQ(enemy.ai.move_command, ACTOR_CMD_HOLD);
        const D3DXVECTOR3 spot = enemy.ai.set_point;
        EXPECT_LE(std::fabs(spot.x - hero_at.x), 8.0f);
        EXPECT_LE(std::fabs(spot.z - hero_at.z), 8.0f);
        if (spot.x < ENEMY_ARENA_TALL_WALL_X) {
            const float t = (ENEMY_ARENA_TALL_WALL_X - hero_at.x) / (spot.x - hero_at.x);
            EXPECT_GT(std::fabs(hero_at.z + t * (spot.z - hero_at.z)), ENEMY_ARENA_TALL_WALL_HALF)
                << "the way to the spot passes through the wall";
        }
        if (spot.x < hero_at.x) ++toward_the_wall;
        go_kill(enemy);
    }
    EXPECT_GT(toward_the_wall, 0) << "no spot drawn on the wall's side";
}

// The blink's 105 thinks: fading out over 15, hidden and hanging still, drifting toward its spot
// near the hero from 45, fading in from 75; the shimmer and its sound as it goes and at 75; the
// hero's blows pass through it throughout; a stun pauses it.
TEST_F(EnemyBlinkLeaperTest, TheBlinkFadesDriftsAndReturns)
{
    GoActor& enemy = at_leap_top(73);
    take_sounds();
    const std::size_t shimmers = effects_of(k_shimmer).size();
    think(enemy); // the blink starts: count 0, then 1
    ASSERT_EQ(enemy.ai.move_command, ACTOR_CMD_HOLD);
    const D3DXVECTOR3 spot = enemy.ai.set_point;
    const D3DXVECTOR3 hero_at = position(hero());
    EXPECT_LE(std::fabs(spot.x - hero_at.x), 8.0f);
    EXPECT_LE(std::fabs(spot.z - hero_at.z), 8.0f);
    EXPECT_FLOAT_EQ(spot.y, position(enemy).y);
    EXPECT_EQ(effects_of(k_shimmer).size(), shimmers + 1);
    ASSERT_EQ(effects_of(k_shimmer).back()->parent_matrix, &enemy.world);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{k_shimmer_sound});

    const std::vector<std::pair<std::uint32_t, float>> alphas = {
        {1, 14.0f / 15.0f}, {14, 1.0f / 15.0f}, {15, 0.0f}, {44, 0.0f}, {75, 0.0f}, {90, 0.5f}};
    D3DXVECTOR3 toward = spot - position(enemy);
    toward.y = 0.0f;
    D3DXVec3Normalize(&toward, &toward);
    for (std::uint32_t count = 1; count < 105; ++count) {
        SCOPED_TRACE(count);
        for (const auto& [at, alpha] : alphas)
            if (at == count) {
                EXPECT_NEAR(enemy.alpha, alpha, 1e-6f);
            }
        EXPECT_EQ(enemy.hit_shape.class_bits & (HIT_ENEMY | HIT_NEUTRAL), HIT_NEUTRAL);
        if (count == 5) {
            enemy.stun = 3;
            think(enemy);
            EXPECT_NEAR(enemy.alpha, 10.0f / 15.0f, 1e-6f) << "paused";
            enemy.stun = 0;
        }
        enemy.vertical_speed = -0.2f;
        const D3DXVECTOR3 push = enemy.push_velocity;
        think(enemy);
        const std::uint32_t now = count + 1;
        EXPECT_FLOAT_EQ(enemy.vertical_speed, now >= 15 && now < 105 ? 0.0f : -0.2f);
        const D3DXVECTOR3 drift = enemy.push_velocity - push;
        const float expected = now >= 45 && now < 75 ? 0.1f : 0.0f;
        EXPECT_NEAR(drift.x, expected * toward.x, 1e-6f);
        EXPECT_NEAR(drift.z, expected * toward.z, 1e-6f);
        EXPECT_EQ(take_sounds().size(), count == 75 ? 1u : 0u);
        EXPECT_EQ(effects_of(k_shimmer).size(), shimmers + (count >= 75 ? 2u : 1u));
    }
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_NONE) << "the walk again";
    EXPECT_FLOAT_EQ(enemy.alpha, 1.0f);
    think(enemy);
    EXPECT_EQ(enemy.hit_shape.class_bits & (HIT_ENEMY | HIT_NEUTRAL), HIT_ENEMY);
}

// The attack's shots: one per step of the mark, each homing by the kind's row.
TEST_F(EnemyBlinkLeaperTest, ShootsOnePerMarkStepHomingByItsRow)
{
    const struct {
        const char* what;
        std::vector<std::int32_t> marks;
        std::size_t shots;
    } cases[] = {
        {"marks 1 to 5", {1, 2, 3, 4, 5}, 5}, {"the mark held", {1, 1, 1}, 1}, {"0, then 2", {0, 2}, 0}};
    for (const LeaperRow& row : k_rows) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "kind " << row.kind << ", " << c.what);
            GoActor& enemy = fighter(row.kind);
            const std::size_t before = shots().size();
            for (std::int32_t mark : c.marks) {
                target_at(enemy, 20.0f); // beyond its leaps and attacks; it gives up, the shots go on
                enemy.ai.cooldown = 5;
                playing(enemy, ACTOR_ACTION_ATTACK, mark);
                think(enemy);
            }
            const std::vector<EnemyWorldShot> fired = shots();
            ASSERT_EQ(fired.size() - before, c.shots);
            for (std::size_t i = before; i < fired.size(); ++i) {
                const ShotParams& shot = *fired[i].params;
                EXPECT_EQ(shot.effect_id, 205);
                EXPECT_EQ(shot.trail_effect_id, 204);
                EXPECT_EQ(shot.homing_period, row.homing_period);
                EXPECT_FLOAT_EQ(shot.turn_rate, row.turn_rate);
                EXPECT_FLOAT_EQ(shot.motion_c, row.motion_c);
            }
            go_kill(enemy);
        }
    }
}

// Close by it strikes at once, holding still for its row's stop; farther, in the air, it takes no
// draw for an attack and goes on to its blink.
TEST_F(EnemyBlinkLeaperTest, AttacksByItsRow)
{
    // The walk's two draws (near, neither stands), then the leap's chance fails; the cooldown's
    // draw follows.
    const auto no_leap = [](std::span<const std::int32_t> v) { return v[2] % 1000 >= 200; };
    for (const LeaperRow& row : k_rows) {
        for (std::int32_t d = 0; d < 3; ++d) {
            SCOPED_TRACE(::testing::Message() << "kind " << row.kind << ", d " << d);
            set_difficulty(d);
            GoActor& enemy = fighter(row.kind);
            target_at(enemy, 0.5f);
            enemy.ai.cooldown = 0;
            rand_arrange(no_leap, 3);
            std::vector<std::int32_t> values;
            for (int i = 0; i < 4; ++i)
                values.push_back(value());
            rand_arrange(no_leap, 3);
            think(enemy);
            EXPECT_EQ(action(enemy), ACTOR_ACTION_ATTACK);
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(enemy.ai.command_timer, row.near_ticks);
            EXPECT_EQ(enemy.ai.cooldown, row.near_ticks + 60 - 15 * d + values[3] % 30);
            go_kill(enemy);
        }
    }
    GoActor& enemy = fighter(73);
    target_at(enemy, 8.0f);
    enemy.ai.cooldown = 0;
    enemy.on_ground = 0;
    enemy.vertical_speed = 0.2f;
    math_rand_seed();
    std::vector<std::int32_t> values;
    for (int i = 0; i < 3; ++i)
        values.push_back(value());
    math_rand_seed();
    think(enemy);
    EXPECT_NE(action(enemy), ACTOR_ACTION_ATTACK);
    EXPECT_EQ(value(), values[2]) << "only the walk's two draws";
}

// In the world: at the top of a forward leap the leaper fades out, drifts unseen toward its spot by
// the hero and reappears there, whole again.
TEST_F(EnemyBlinkLeaperTest, BlinksNearTheHeroInTheWorld)
{
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    GoActor& enemy = add_enemy(73, {0.0f, 0.0f, -4.0f}, 90);
    run(2);
    actor_ai_set_alert(enemy);
    const int waited = run_while([&] { return enemy.ai.move_command != ACTOR_CMD_HOLD; }, 3000);
    ASSERT_LT(waited, 3000) << "no blink";
    const float hp = enemy.status.hp;
    const D3DXVECTOR3 spot = enemy.ai.set_point;
    const auto to_spot = [&] { return std::hypot(position(enemy).x - spot.x, position(enemy).z - spot.z); };
    const float from = to_spot();
    run_while([&] { return enemy.ai.move_command == ACTOR_CMD_HOLD; }, 200);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_NONE);
    EXPECT_FLOAT_EQ(enemy.alpha, 1.0f);
    EXPECT_LT(to_spot(), from - 2.0f);
    EXPECT_FLOAT_EQ(enemy.status.hp, hp);
}

} // namespace
