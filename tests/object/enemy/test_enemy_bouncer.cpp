// The wall bouncer on the bench: its straight walk that ignores the hero, its turn off a wall met
// head-on and its slide along one met aslant, its climbs, the exits it is kept out of, the knock and
// stand-still that turn it, its touch and its Very Easy resistances. A think is called by itself
// where a case rests on its inputs; whole ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_degree = k_pi / 180.0f;

class EnemyBouncerTest : public EnemyWorldTest {
protected:
    static Kind48Words& words_of(GoActor& bouncer) { return bouncer.ai.words<Kind48Words>(); }
    // Stood on the floor at the point facing the angle, its walk running, its last position 0.1
    // behind it along +z (so that it moved last think, sliding along +z).
    static void place(GoActor& bouncer, const D3DXVECTOR3& at, float facing, std::int32_t tick_counter)
    {
        bouncer.world._41 = at.x;
        bouncer.world._42 = at.y;
        bouncer.world._43 = at.z;
        bouncer.facing = facing;
        bouncer.on_ground = 1;
        bouncer.vertical_speed = 0.0f;
        bouncer.ground_height = 0.0f;
        bouncer.bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        bouncer.ai.tick_counter = tick_counter;
        bouncer.ai.command_timer = 50;
        words_of(bouncer).last_position = position(bouncer) - D3DXVECTOR3(0.0f, 0.0f, 0.1f);
    }
    // The turn off that the draws after `skip` give: 20 + [-15, 45) degrees to the sign's side.
    static float turned_off(float facing, std::int32_t turn_sign, std::uint32_t skip)
    {
        math_rand_seed();
        math_rand_discard(skip);
        const float r = math_rand_range(-15.0f, 45.0f);
        math_rand_seed();
        math_rand_discard(skip);
        return facing + (turn_sign == 1 ? -1.0f : 1.0f) * (r + 20.0f) * k_degree;
    }
};

// Up to speed, it walks on along its facing with the hero beside it, never standing and never
// turning to it.
TEST_F(EnemyBouncerTest, ItWalksStraightOnWhateverTheHeroDoes)
{
    GoActor& bouncer = fighter(48, {-4.0f, 0.0f, 8.0f}, 0.0f);
    run(10);
    place(bouncer, {-4.0f, position(bouncer).y, 8.0f}, 0.0f, 1);
    words_of(bouncer).wander_heading = 0.0f;
    words_of(bouncer).last_position = position(bouncer);
    hero_pose({.position = {-2.0f, 0.0f, 5.0f}});
    const float start_x = position(bouncer).x;
    for (int tick = 0; tick < 90; ++tick) {
        run();
        ASSERT_EQ(bouncer.ai.move_command, ACTOR_CMD_RUN_TO) << tick;
        ASSERT_EQ(bouncer.ai.target_mode, ACTOR_AIM_AHEAD) << tick;
    }
    EXPECT_EQ(bouncer.ai.state, ACTOR_AI_ALERT);
    EXPECT_NEAR(bouncer.facing, 0.0f, 1e-4f) << "the hero behind and beside it turns it not at all";
    EXPECT_GT(position(bouncer).x, start_x + 2.0f);
    EXPECT_NEAR(position(bouncer).z, 8.0f, 0.05f);
}

// Each new walk timer (120-419 ticks) comes with a new turn sign by a coin.
TEST_F(EnemyBouncerTest, ANewWalkTimerDrawsANewTurnSign)
{
    GoActor& bouncer = fighter(48);
    for (const std::int32_t coin : {0, 1}) {
        SCOPED_TRACE(coin);
        place(bouncer, {0.0f, 0.0f, 10.0f}, 0.0f, 11);
        bouncer.ai.command_timer = 0;
        words_of(bouncer).turn_sign = 1 - coin;
        rand_arrange([coin](std::span<const std::int32_t> v) { return (v[1] & 1) == coin; }, 2);
        think(bouncer);
        EXPECT_GE(bouncer.ai.command_timer, 120);
        EXPECT_LT(bouncer.ai.command_timer, 420);
        EXPECT_EQ(words_of(bouncer).turn_sign, coin);
    }
}

// On its tenth ticks it meets the tall wall it cannot climb: head-on it turns off 5-65 degrees to
// its turn sign's side (+ for sign 0); at 45 degrees it follows the way it slides (here +z). It
// never jumps at it.
TEST_F(EnemyBouncerTest, ItTurnsOffAWallMetHeadOnAndSlidesAlongOneMetAslant)
{
    const struct {
        const char* what;
        float facing;
        std::int32_t turn_sign;
        std::uint32_t skip;
        bool head_on;
    } cases[] = {
        {"head-on, sign 0", k_pi, 0, 0, true}, {"head-on, sign 0, other draws", k_pi, 0, 7, true},
        {"head-on, sign 1", k_pi, 1, 0, true}, {"head-on, sign 1, other draws", k_pi, 1, 7, true},
        {"aslant", 0.75f * k_pi, 0, 0, false},
    };
    GoActor& bouncer = fighter(48);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        place(bouncer, {ENEMY_ARENA_TALL_WALL_X + 1.0f, 0.0f, 0.0f}, c.facing, 20);
        words_of(bouncer).turn_sign = c.turn_sign;
        words_of(bouncer).wander_heading = 0.0f;
        const float want = c.head_on ? turned_off(c.facing, c.turn_sign, c.skip) : k_pi / 2.0f;
        think(bouncer);
        const float heading = words_of(bouncer).wander_heading;
        EXPECT_NEAR(heading, want, 1e-5f);
        if (c.head_on) {
            const float turn = (heading - c.facing) * (c.turn_sign == 1 ? -1.0f : 1.0f) / k_degree;
            EXPECT_GE(turn, 5.0f);
            EXPECT_LT(turn, 65.0f);
        }
        EXPECT_EQ(bouncer.on_ground, 1) << "no jump at the tall wall";
    }
}

// A step in its way that is clear above: a hop of 0.27 on odd tick counters (2.7 high) and 0.36 on
// even ones (4.5); the block, the 3-high wall (over the top only at 4.5 on even ones, by the
// wall test's climb) and never the tall wall.
TEST_F(EnemyBouncerTest, ItClimbsTheStepsInItsWay)
{
    const D3DXVECTOR3 before_block = ENEMY_ARENA_BLOCK + D3DXVECTOR3(2.5f, 0.0f, 0.0f);
    const D3DXVECTOR3 before_wall(0.0f, 0.0f, ENEMY_ARENA_WALL_Z + 1.5f);
    const D3DXVECTOR3 before_tall(ENEMY_ARENA_TALL_WALL_X + 1.5f, 0.0f, 0.0f);
    const struct {
        const char* what;
        D3DXVECTOR3 at;
        float facing;
        std::int32_t tick_counter;
        float hop; // 0: none
    } cases[] = {
        {"the block, odd", before_block, k_pi, 11, 0.27f},
        {"the block, even", before_block, k_pi, 12, 0.36f},
        {"the wall, odd", before_wall, -k_pi / 2.0f, 11, 0.27f},
        {"the wall, even", before_wall, -k_pi / 2.0f, 12, 0.36f},
        {"the tall wall, odd", before_tall, k_pi, 11, 0.0f},
        {"the tall wall, even", before_tall, k_pi, 12, 0.0f},
        {"the open floor", {0.0f, 0.0f, 10.0f}, 0.0f, 12, 0.0f},
    };
    GoActor& bouncer = fighter(48);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        place(bouncer, c.at, c.facing, c.tick_counter);
        think(bouncer);
        EXPECT_EQ(bouncer.on_ground, c.hop == 0.0f ? 1 : 0);
        EXPECT_NEAR(bouncer.vertical_speed, c.hop, 1e-6f);
    }
}

// Steered or pushed into an exit's region it is put back where it was at its last think.
TEST_F(EnemyBouncerTest, ItIsPutBackOutOfAnExit)
{
    const D3DXVECTOR3 exit(0.0f, 0.0f, 15.0f);
    place_exit(exit, {1.0f, 2.0f, 1.0f});
    GoActor& bouncer = fighter(48);
    place(bouncer, exit, 0.0f, 11);
    const D3DXVECTOR3 was(0.0f, position(bouncer).y, 13.5f);
    words_of(bouncer).last_position = was;
    think(bouncer);
    EXPECT_EQ(position(bouncer), was);
    EXPECT_EQ(words_of(bouncer).last_position, was);
}

// A push (|bump|^2 above 0.01) turns it at once; standing still it turns on its third think; a
// move of 0.05 a think keeps it going.
TEST_F(EnemyBouncerTest, AKnockOrAStandStillTurnsIt)
{
    const struct {
        const char* what;
        D3DXVECTOR3 bump;
        float step;         // along x a think
        int thinks_to_turn; // 0: none in 5
    } cases[] = {
        {"pushed", {0.2f, 0.0f, 0.0f}, 0.0f, 1},
        {"standing still", {0.0f, 0.0f, 0.0f}, 0.0f, 3},
        {"moving", {0.0f, 0.0f, 0.0f}, 0.05f, 0},
    };
    GoActor& bouncer = fighter(48);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        place(bouncer, {0.0f, 0.0f, 10.0f}, 1.0f, 11);
        words_of(bouncer).last_position = position(bouncer);
        words_of(bouncer).blocked = 0;
        int turned_at = 0;
        for (int think_count = 1; think_count <= 5 && turned_at == 0; ++think_count) {
            words_of(bouncer).wander_heading = 1.0f;
            bouncer.facing = 1.0f;
            bouncer.bump_velocity = c.bump;
            bouncer.world._41 += c.step;
            think(bouncer);
            if (words_of(bouncer).wander_heading != 1.0f) turned_at = think_count;
        }
        EXPECT_EQ(turned_at, c.thinks_to_turn);
        if (turned_at != 0) {
            EXPECT_EQ(words_of(bouncer).blocked, 0u);
        }
    }
}

// Its touch is armed on every think, each time under a new attack id: strength 2, held 20, radius
// 0.75, factor 1.0. It is untargetable; on Very Easy its four resistances are 0.
TEST_F(EnemyBouncerTest, ItsTouchIsArmedEveryThinkAndVeryEasyDisarmsItsResistances)
{
    for (const bool very_easy : {false, true}) {
        SCOPED_TRACE(very_easy ? "Very Easy" : "Normal");
        play_flag(GF_VERY_EASY) = very_easy ? 1 : 0;
        GoActor& bouncer = add_enemy(48, {0.0f, 0.0f, 10.0f});
        for (float& resist : bouncer.status.resist)
            resist = 0.5f;
        run(2);
        ASSERT_EQ(bouncer.ai.state, ACTOR_AI_ALERT);
        EXPECT_NE(bouncer.cast_flags & ACTOR_CAST_UNTARGETABLE, 0u);
        for (const float resist : bouncer.status.resist)
            EXPECT_EQ(resist, very_easy ? 0.0f : 0.5f);
        const auto first_id = bouncer.attack_id;
        think(bouncer);
        EXPECT_NE(bouncer.attack_id, first_id);
        EXPECT_NE(bouncer.attack.active_ticks, 0);
        EXPECT_EQ(bouncer.attack.strength, 2);
        EXPECT_EQ(bouncer.attack.shape.hold, 20);
        EXPECT_FLOAT_EQ(bouncer.attack.shape.radius, 0.75f);
        EXPECT_FLOAT_EQ(bouncer.attack.attack_factor, 1.0f);
        go_kill(bouncer);
    }
}

} // namespace
