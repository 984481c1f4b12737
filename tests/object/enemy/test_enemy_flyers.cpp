// The circling flyers and dive bombers on the bench: kind 6's circling, its ring, its circle timer
// and its strike; kind 17's choice of dive, its cruise, its swoop, its slam with the landing's ring
// and shake, and the slam given up out of view. A think is called by itself where a case rests on
// its inputs; whole ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"

#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
// The rows' hover block: height, rise, sink, bob amplitude, bob step, bob phase.
constexpr EnemyHoverParams k_row_hover{
    .hover_height = 2.0f, .rise_speed = 0.02f, .sink_speed = 0.03f, .bob_amplitude = 0.2f};
// The bench's movement block: turn rate, move factor, run speed.
constexpr float k_turn_rate = 0.15f;
constexpr float k_base_speed = 0.05f;
constexpr float k_run_factor = 1.6f;

bool chance_passes(std::int32_t v, std::int32_t per_mille)
{
    return v % 1000 < per_mille;
}

D3DXVECTOR3 along(float heading)
{
    return {std::cos(heading), 0.0f, std::sin(heading)};
}

void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

class EnemyFlyerTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        for (std::int32_t kind : {6, 17})
            enemy_row(kind).hover = k_row_hover;
    }
    // The generator re-seeded, and the draws the next think takes.
    static std::vector<std::int32_t> next_draws(int count)
    {
        std::vector<std::int32_t> seen;
        rand_arrange(
            [&](std::span<const std::int32_t> v) {
                seen.assign(v.begin(), v.end());
                return true;
            },
            count);
        return seen;
    }
    static void place_height(GoActor& enemy, float y) { enemy.world._42 = y; }
    static float height(const GoActor& enemy) { return position(enemy).y; }
};

// ---- Kind 6 ---------------------------------------------------------------------------------------

// Not circling, it starts within 4.0: command -1, a side by a coin, the stop, and a new height and
// bob (base + (v % 30 - 15) / 20 and base + (v % 30 - 25) / 100). Circling, it leaves beyond 4.5:
// the run toward the target for 30 + v % 30 ticks, the height's draw spanning 50.
TEST_F(EnemyFlyerTest, Kind06CirclesWithinFourAndLeavesBeyondFourAndAHalf)
{
    const struct {
        const char* name;
        bool circling;
        float distance;
        std::int32_t command;
        std::int32_t height_span; // 0: the height is left alone
    } cases[] = {
        {"approaching at 3.9", false, 3.9f, ACTOR_CMD_HOLD, 30},
        {"approaching at 4.1", false, 4.1f, ACTOR_CMD_RUN_TO, 0},
        {"circling at 4.5", true, 4.5f, ACTOR_CMD_HOLD, 0},
        {"circling at 4.6", true, 4.6f, ACTOR_CMD_RUN_TO, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& circler = flyer(6);
        target_at(circler, c.distance);
        circler.ai.cooldown = 50; // no attack, no choice
        circler.ai.turn_delay = 5;
        circler.ai.hover_params.hover_height = -1.0f;
        enemy_set_move(circler, c.circling ? ACTOR_CMD_HOLD : ACTOR_CMD_RUN_TO, 10);
        const std::vector<std::int32_t> v = next_draws(3);
        think(circler);
        EXPECT_EQ(circler.ai.move_command, c.command);
        if (c.height_span == 30) {
            EXPECT_EQ(circler.ai.turn_delay, 0);
            EXPECT_FLOAT_EQ(circler.ai.hover_params.hover_height,
                            2.0f + static_cast<float>(v[1] % 30 - 15) / 20.0f);
            EXPECT_FLOAT_EQ(circler.ai.hover_params.bob_amplitude,
                            0.2f + static_cast<float>(v[2] % 30 - 25) / 100.0f);
        } else if (c.height_span == 50) {
            EXPECT_EQ(circler.ai.command_timer, 30 + v[0] % 30);
            EXPECT_FLOAT_EQ(circler.ai.hover_params.hover_height,
                            2.0f + static_cast<float>(v[1] % 50 - 15) / 20.0f);
            EXPECT_FLOAT_EQ(circler.ai.hover_params.bob_amplitude,
                            0.2f + static_cast<float>(v[2] % 30 - 25) / 100.0f);
        } else {
            EXPECT_EQ(circler.ai.hover_params.hover_height, -1.0f);
        }
        go_kill(circler);
    }
}

// Circling, its bump velocity gains k R + (1 - k) T for k = blend / 70: T its slide sideways off
// its facing, R the pull toward the ring at 0.05 a unit (outward within 4.0, inward beyond 4.4,
// none between, a tenth of it while the circle timer runs). Off the ring the blend grows, at most
// to 30; on it, it ebbs, never below 0. Its walk speed ends at 0.
TEST_F(EnemyFlyerTest, Kind06IsPulledBackTowardItsRing)
{
    const struct {
        const char* name;
        float distance;
        bool timer_running;
        int thinks_off_ring; // before it, each raising the blend; a strike is one more
        std::int32_t blend_after;
        float pull; // of R along the unit vector toward the target
    } cases[] = {
        {"at 3.5", 3.5f, false, 10, 11, -0.5f * 0.05f},
        {"at 4.2", 4.2f, false, 10, 9, 0.0f},
        {"at 4.45", 4.45f, false, 10, 11, 0.05f * 0.05f},
        {"at 3.5, the blend full", 3.5f, false, 35, 30, -0.5f * 0.05f},
        {"at 4.2, no blend", 4.2f, false, 0, 0, 0.0f},
        {"at 3.5, the circle timer running", 3.5f, true, 9, 11, -0.5f * 0.05f * 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& circler = flyer(6);
        circler.ai.cooldown = 50; // no attack, no choice; only the awareness step counts it down
        enemy_set_move(circler, ACTOR_CMD_HOLD, 10);
        // The blend and the timer are its own words: thinks off the ring raise the blend, and a
        // strike close by starts the timer at 80.
        target_at(circler, 3.5f);
        for (int i = 0; i < c.thinks_off_ring; ++i)
            think(circler);
        if (c.timer_running) {
            target_at(circler, 0.5f);
            circler.on_ground = 1;
            circler.ai.cooldown = 0;
            think(circler);
            ASSERT_EQ(action(circler), ACTOR_ACTION_ATTACK);
            circler.on_ground = 0;
        }
        target_at(circler, c.distance);
        circler.ai.cooldown = 50;
        circler.bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        think(circler);
        // Its side is its own: either of the two slides.
        const D3DXVECTOR3 slide_left = circler.move_speed * k_base_speed * along(circler.facing + 1.5f);
        const D3DXVECTOR3 slide_right = circler.move_speed * k_base_speed * along(circler.facing - 1.5f);
        const float k = static_cast<float>(c.blend_after) / 70.0f;
        const D3DXVECTOR3 ring = c.pull * D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        const D3DXVECTOR3 left = k * ring + (1.0f - k) * slide_left;
        const D3DXVECTOR3 right = k * ring + (1.0f - k) * slide_right;
        const D3DXVECTOR3& got = circler.bump_velocity;
        const D3DXVECTOR3 off_left = got - left, off_right = got - right;
        EXPECT_LT(std::min(D3DXVec3Length(&off_left), D3DXVec3Length(&off_right)), 1e-6f)
            << got.x << ", " << got.z;
        EXPECT_EQ(circler.walk_speed, 0.0f);
        go_kill(circler);
    }
}

// While its circle timer runs it turns at a fifth of its turn rate, else at twice it. The timer
// counts down only while it runs: on the think it reaches 0 a coin draws the side once, and from
// then on no draw is taken and the slow turn never comes back.
TEST_F(EnemyFlyerTest, Kind06CircleTimerDrawsASideOnceAndNeverWraps)
{
    GoActor& circler = flyer(6);
    enemy_set_move(circler, ACTOR_CMD_HOLD, 10);
    target_at(circler, 0.5f);
    circler.on_ground = 1;
    circler.ai.cooldown = 0;
    think(circler);
    ASSERT_EQ(action(circler), ACTOR_ACTION_ATTACK) << "the strike starts the timer at 80";
    circler.on_ground = 0;
    // One think facing 1.0 off its target: the turn it made toward it, and the side it slid to.
    const auto turn_and_side = [&] {
        target_at(circler, 4.2f, 1.0f);
        circler.ai.cooldown = 50;
        circler.bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        think(circler);
        const float turn = 1.0f - circler.facing;
        const D3DXVECTOR3 left = along(circler.facing + 1.5f);
        return std::pair{turn, D3DXVec3Dot(&circler.bump_velocity, &left) > 0.0f};
    };
    for (int think_count = 1; think_count < 79; ++think_count)
        turn_and_side();
    const auto before = turn_and_side(); // the timer left at 1
    EXPECT_NEAR(before.first, 0.2f * k_turn_rate, 1e-5f);
    const bool side = before.second;
    // The next draw's coin is the other side: taken on the think the timer reaches 0.
    rand_arrange([&](std::span<const std::int32_t> v) { return ((v[0] & 1) != 0) != side; }, 1);
    const auto last_timed = turn_and_side();
    EXPECT_NEAR(last_timed.first, 0.2f * k_turn_rate, 1e-5f);
    const bool new_side = last_timed.second;
    EXPECT_NE(new_side, side);
    for (int think_count = 0; think_count < 100; ++think_count) {
        rand_arrange([&](std::span<const std::int32_t> v) { return ((v[0] & 1) != 0) != new_side; }, 1);
        const auto later = turn_and_side();
        ASSERT_NEAR(later.first, 2.0f * k_turn_rate, 1e-5f) << think_count;
        ASSERT_EQ(later.second, new_side) << think_count;
    }
}

// Within 0.75 it strikes without a chance, within 9.25 by a chance of 90 in 1000, ready and facing
// the target within pi/4: action 7, command -1 for 80 ticks and cooldown 140 + a draw % 40. Else a
// run-out cooldown becomes a draw % 30.
TEST_F(EnemyFlyerTest, Kind06StrikesWithinItsReach)
{
    const struct {
        const char* name;
        float distance, offset;
        bool chance, striking_already;
        bool strikes;
    } cases[] = {
        {"at 0.74 without the chance", 0.74f, 0.0f, false, false, true},
        {"at 9.2 with the chance", 9.2f, 0.0f, true, false, true},
        {"at 9.2 without the chance", 9.2f, 0.0f, false, false, false},
        {"at 9.3 with the chance", 9.3f, 0.0f, true, false, false},
        {"at 9.2 facing away", 9.2f, 1.0f, true, false, false},
        {"at 0.74 striking already", 0.74f, 0.0f, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& circler = flyer(6);
        target_at(circler, c.distance, c.offset);
        circler.ai.cooldown = 0;
        circler.on_ground = 1;
        circler.script.current_action = c.striking_already ? ACTOR_ACTION_ATTACK : ACTOR_ACTION_STAND;
        // Within 4.0 the circling's start takes three draws first; no chance is drawn there.
        rand_arrange([&](std::span<const std::int32_t> v) { return chance_passes(v[0], 90) == c.chance; }, 1);
        think(circler);
        if (c.strikes) {
            EXPECT_EQ(action(circler), ACTOR_ACTION_ATTACK);
            EXPECT_EQ(circler.ai.move_command, ACTOR_CMD_HOLD);
            EXPECT_EQ(circler.ai.command_timer, 80);
            EXPECT_GE(circler.ai.cooldown, 140);
            EXPECT_LE(circler.ai.cooldown, 179);
        } else {
            EXPECT_EQ(action(circler), c.striking_already ? ACTOR_ACTION_ATTACK : ACTOR_ACTION_STAND);
            EXPECT_LT(circler.ai.cooldown, 30);
        }
        go_kill(circler);
    }
}

// In the world, round a hero standing still: it closes in, circles in its ring (the distance
// measured from the hero's feet, 2 below its flight; beyond 4.5 it leaves and closes in again) and
// goes round the hero, more than half way in 15 seconds.
TEST_F(EnemyFlyerTest, Kind06GoesRoundTheHero)
{
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    GoActor& circler = add_enemy(6, {8.0f, 0.0f, 0.0f}, 180);
    run(3);
    actor_ai_set_alert(circler);
    int tick = 0;
    while (tick < 600 && circler.ai.move_command != ACTOR_CMD_HOLD) {
        run();
        ++tick;
    }
    ASSERT_EQ(circler.ai.move_command, ACTOR_CMD_HOLD) << "it never began circling";
    float bearing = std::atan2(position(circler).z, position(circler).x);
    float went_round = 0.0f;
    for (int i = 0; i < 900; ++i) {
        run();
        const D3DXVECTOR3 at = position(circler);
        const float flat = std::hypot(at.x, at.z);
        ASSERT_GT(flat, 3.0f) << i;
        ASSERT_LT(flat, 5.5f) << i;
        const float now = std::atan2(at.z, at.x);
        went_round += std::remainder(now - bearing, 2.0f * k_pi);
        bearing = now;
    }
    EXPECT_GT(std::fabs(went_round), k_pi);
}

// ---- Kind 17 --------------------------------------------------------------------------------------

class EnemyBomberTest : public EnemyFlyerTest {
protected:
    // An alert bomber cruising (its course running on), ready, its target straight ahead at 5.
    GoActor& cruiser()
    {
        GoActor& bomber = flyer(17);
        target_at(bomber, 5.0f);
        bomber.ai.cooldown = 0;
        return bomber;
    }
    // The dive chosen by the next think: the swoop's chance of 100 in 1000 first, then the slam's
    // of 80. The draws it arranged, with the one after them.
    static std::vector<std::int32_t> choose_dive(bool swoop, bool slam)
    {
        std::vector<std::int32_t> seen;
        rand_arrange(
            [&](std::span<const std::int32_t> v) {
                seen.assign(v.begin(), v.end());
                return chance_passes(v[0], 100) == swoop && chance_passes(v[1], 80) == slam;
            },
            3);
        return seen;
    }
    // A cruiser climbing to its swoop (phase 1) or its slam (phase 4).
    GoActor& climber(bool swoop)
    {
        GoActor& bomber = cruiser();
        choose_dive(swoop, !swoop);
        think(bomber);
        EXPECT_EQ(bomber.ai.hover_params.hover_height, swoop ? 6.5f : 7.0f);
        return bomber;
    }
    // A climber high enough: the swoop begins (phase 2), or the slam's action 8 (phase 5).
    GoActor& diver(bool swoop)
    {
        GoActor& bomber = climber(swoop);
        place_height(bomber, 6.1f);
        think(bomber);
        if (swoop)
            EXPECT_EQ(bomber.ai.hover_params.hover_height, 1.85f);
        else
            EXPECT_EQ(action(bomber), ACTOR_ACTION_ATTACK2);
        return bomber;
    }
    // A slam past its action 8, falling (phase 6).
    GoActor& faller()
    {
        GoActor& bomber = diver(false);
        bomber.script.SetAction(ACTOR_ACTION_STAND);
        think(bomber);
        EXPECT_EQ(bomber.ai.hover_params.hover_height, 0.0f);
        return bomber;
    }
};

// Cruising with its cooldown run out, it climbs to swoop by a chance of 100 in 1000 (hover 6.5,
// sink 0.165), else to slam by one of 80 (hover 7.0, sink 0.305), either facing its target within
// pi/4, rise 0.05 and its command timer 0; else the cooldown becomes 15 + a draw % 30. Every
// cruising think its run factor eases back: 0.05 of its base and 0.95 of itself, 0.1 and 0.9 while
// it strikes.
TEST_F(EnemyBomberTest, Kind17ChoosesItsDive)
{
    const struct {
        const char* name;
        bool swoop, slam;
        float offset;
        bool striking;
        float height, sink; // 0: no climb
    } cases[] = {
        {"the swoop's chance", true, false, 0.0f, false, 6.5f, 0.165f},
        {"both chances", true, true, 0.0f, false, 6.5f, 0.165f},
        {"the slam's chance", false, true, 0.0f, false, 7.0f, 0.305f},
        {"both chances, facing away", true, true, 1.0f, false, 0.0f, 0.0f},
        {"neither chance", false, false, 0.0f, false, 0.0f, 0.0f},
        {"neither chance, striking", false, false, 0.0f, true, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& bomber = cruiser();
        target_at(bomber, 5.0f, c.offset);
        bomber.ai.command_timer = 10;
        bomber.ai.move_params.run_speed = 2.0f * k_run_factor;
        bomber.script.current_action = c.striking ? ACTOR_ACTION_ATTACK : ACTOR_ACTION_STAND;
        const float height_before = bomber.ai.hover_params.hover_height;
        const std::vector<std::int32_t> v = choose_dive(c.swoop, c.slam);
        think(bomber);
        const EnemyHoverParams& hover = bomber.ai.hover_params;
        if (c.height != 0.0f) {
            EXPECT_EQ(hover.hover_height, c.height);
            EXPECT_EQ(hover.sink_speed, c.sink);
            EXPECT_EQ(hover.rise_speed, 0.05f);
            EXPECT_EQ(bomber.ai.command_timer, 0);
            EXPECT_EQ(bomber.ai.cooldown, 0);
        } else {
            EXPECT_EQ(hover.hover_height, height_before);
            EXPECT_EQ(bomber.ai.cooldown, 15 + v[2] % 30);
        }
        const float share = c.striking ? 0.1f : 0.05f;
        EXPECT_FLOAT_EQ(bomber.ai.move_params.run_speed,
                        share * k_run_factor + (1.0f - share) * 2.0f * k_run_factor);
        go_kill(bomber);
    }
}

// With no command it takes a new course: the hover block copied again from its row, the height
// + a random -0.5 to 1.0 kept within 2.5 to 5.5, and a walk of 7 + (a draw & 7) ticks; unless a
// draw % 50 reaches 30 or a turn delay runs, it flies straight through it (the turn delay the
// walk's ticks + 1).
TEST_F(EnemyBomberTest, Kind17CruisesOnNewCourses)
{
    const struct {
        const char* name;
        float row_height;
        float lowest, highest;
        std::int32_t turn_delay;
        bool straight_draw;
        bool straight;
    } cases[] = {
        {"a low row, straight", 2.0f, 2.5f, 3.0f, 0, true, true},
        {"a high row, turning", 6.0f, 5.5f, 5.5f, 0, false, false},
        {"a turn delay running", 4.0f, 3.5f, 5.0f, 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enemy_row(17).hover.hover_height = c.row_height;
        GoActor& bomber = cruiser();
        bomber.ai.cooldown = 30; // no dive
        enemy_set_move(bomber, ACTOR_CMD_NONE, 0);
        bomber.ai.turn_delay = c.turn_delay;
        bomber.ai.hover_params.rise_speed = -1.0f;
        bomber.flying = 0;
        rand_arrange([&](std::span<const std::int32_t> v) { return (v[1] % 50 < 30) == c.straight_draw; }, 2);
        think(bomber);
        const ActorAi& ai = bomber.ai;
        EXPECT_GE(ai.hover_params.hover_height, c.lowest);
        EXPECT_LE(ai.hover_params.hover_height, c.highest);
        EXPECT_EQ(ai.hover_params.rise_speed, k_row_hover.rise_speed);
        EXPECT_EQ(bomber.flying, 1);
        EXPECT_EQ(ai.move_command, ACTOR_CMD_WALK);
        EXPECT_GE(ai.command_timer, 7);
        EXPECT_LE(ai.command_timer, 14);
        EXPECT_EQ(ai.turn_delay, c.straight ? ai.command_timer + 1 : c.turn_delay);
        go_kill(bomber);
    }
}

// In the world: it climbs to 6.5 over the floor, swoops down toward 1.85 at the hero close by,
// strikes within 3.5 and, its cooldown of 50 run out, cruises on at a new height with a cooldown
// of 120 and a turn delay of 30 + a draw % 30.
TEST_F(EnemyBomberTest, Kind17SwoopsAtTheHero)
{
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    GoActor& bomber = flyer(17, {5.0f, 0.0f, 0.0f}, k_pi);
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    bomber.ai.cooldown = 30; // no dive yet
    run();
    bomber.facing = k_pi;
    bomber.ai.cooldown = 0;
    choose_dive(true, false);
    think(bomber);
    ASSERT_EQ(bomber.ai.hover_params.hover_height, 6.5f);
    int tick = 0;
    while (tick < 300 && bomber.ai.hover_params.hover_height != 1.85f) {
        run();
        ++tick;
    }
    ASSERT_EQ(bomber.ai.hover_params.hover_height, 1.85f) << "it never swooped";
    EXPECT_GT(height(bomber), 5.5f);
    bool struck = false;
    float lowest = height(bomber);
    while (tick < 400 && bomber.ai.cooldown <= 60) {
        run();
        ++tick;
        struck = struck || action(bomber) == ACTOR_ACTION_ATTACK;
        lowest = std::min(lowest, height(bomber));
        ASSERT_TRUE(std::isfinite(bomber.ai.move_params.run_speed)) << tick;
    }
    EXPECT_TRUE(struck);
    EXPECT_LT(lowest, 3.5f);
    EXPECT_GE(bomber.ai.cooldown, 110) << "back to cruising";
    EXPECT_GE(bomber.ai.turn_delay, 25);
    run();
    EXPECT_EQ(bomber.ai.move_command, ACTOR_CMD_WALK);
    EXPECT_GE(bomber.ai.hover_params.hover_height, 2.5f);
    EXPECT_LE(bomber.ai.hover_params.hover_height, 5.5f);
}

// The slam: high enough over its floor (hover 7.0 - 1.0) it requests action 8 and takes the run
// factor that covers the way to the hero as it falls, (|way| / (move factor x run factor)) /
// ((height - floor) / sink); once action 8 is over it falls to the floor. Landing: effect 313 at
// the floor + 0.1 with power a 10.0 and strength 2, the shake of 20 ticks at (0.2, 0.2, 0), a push
// of 0.4 back off its facing, 0.1 up, sound 333, hover 6.5 with sink 0.165 and rise 0.3 easing by
// 0.9 a think, and at the end of its cooldown of 60 the cruise with rise 0.05 and cooldown 120.
TEST_F(EnemyBomberTest, Kind17SlamsBesideTheHero)
{
    GoActor& bomber = climber(false);
    place_height(bomber, 6.1f);
    think(bomber);
    ASSERT_EQ(action(bomber), ACTOR_ACTION_ATTACK2);
    const D3DXVECTOR3 way = position(hero()) - position(bomber);
    const float fall_ticks = height(bomber) / 0.305f;
    EXPECT_NEAR(bomber.ai.move_params.run_speed,
                D3DXVec3Length(&way) / (k_base_speed * k_run_factor) / fall_ticks, 1e-3f);
    think(bomber);
    EXPECT_EQ(bomber.ai.hover_params.hover_height, 7.0f) << "it waits for action 8";
    bomber.script.SetAction(ACTOR_ACTION_STAND);
    think(bomber);
    ASSERT_EQ(bomber.ai.hover_params.hover_height, 0.0f);

    place_height(bomber, 1.0f);
    think(bomber);
    EXPECT_NEAR(height(bomber), 1.0f - 0.305f, 1e-5f);
    EXPECT_TRUE(effects_of(313).empty());

    bomber.facing = 0.5f;
    bomber.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    place_height(bomber, 0.3f);
    take_sounds();
    think(bomber);
    const std::vector<GoEffect*> rings = effects_of(313);
    ASSERT_EQ(rings.size(), 1u);
    const GoEffect& ring = *rings.front();
    expect_near({ring.world._41, ring.world._42, ring.world._43},
                {position(bomber).x, 0.1f, position(bomber).z}, 1e-5f);
    EXPECT_EQ(ring.power_a, 10.0f);
    EXPECT_EQ(ring.strength, 2);
    const EnemyWorldShake shaken = shake();
    EXPECT_EQ(shaken.ticks, 20);
    EXPECT_EQ(shaken.amplitude[0], 0.2f);
    EXPECT_EQ(shaken.amplitude[1], 0.2f);
    EXPECT_EQ(shaken.amplitude[2], 0.0f);
    expect_near(bomber.push_velocity, -0.4f * along(0.5f), 1e-6f);
    EXPECT_NEAR(height(bomber), 0.1f, 1e-5f);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{333});
    EXPECT_EQ(bomber.ai.hover_params.hover_height, 6.5f);
    EXPECT_EQ(bomber.ai.hover_params.sink_speed, 0.165f);
    EXPECT_EQ(bomber.ai.hover_params.rise_speed, 0.3f);
    EXPECT_EQ(bomber.ai.cooldown, 60);

    think(bomber);
    EXPECT_FLOAT_EQ(bomber.ai.hover_params.rise_speed, 0.27f);
    EXPECT_EQ(effects_of(313).size(), 1u) << "one ring";
    bomber.ai.cooldown = 0;
    think(bomber);
    EXPECT_EQ(bomber.ai.hover_params.rise_speed, 0.05f);
    EXPECT_EQ(bomber.ai.move_command, ACTOR_CMD_NONE);
    EXPECT_EQ(bomber.ai.cooldown, 120);
}

// A slam whose speed cannot be timed keeps its run factor: a row of run factor 0, a sink of 0, or
// a start on its floor; the run factor stays finite, and so does the fall.
TEST_F(EnemyBomberTest, Kind17UntimeableSlamKeepsItsRunFactor)
{
    const struct {
        const char* name;
        float row_run_factor;
        float sink, hover, y;
    } cases[] = {
        {"a run factor of 0", 0.0f, 0.305f, 7.0f, 6.1f},
        {"a sink of 0", k_run_factor, 0.0f, 7.0f, 6.1f},
        {"on its floor", k_run_factor, 0.305f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enemy_row(17).move.run_speed = c.row_run_factor;
        GoActor& bomber = climber(false);
        bomber.ai.hover_params.sink_speed = c.sink;
        bomber.ai.hover_params.hover_height = c.hover;
        place_height(bomber, c.y);
        think(bomber);
        ASSERT_EQ(action(bomber), ACTOR_ACTION_ATTACK2);
        EXPECT_FLOAT_EQ(bomber.ai.move_params.run_speed, c.row_run_factor);
        bomber.script.SetAction(ACTOR_ACTION_STAND);
        for (int i = 0; i < 3; ++i)
            think(bomber);
        EXPECT_TRUE(std::isfinite(height(bomber)));
        EXPECT_TRUE(std::isfinite(bomber.walk_speed));
        go_kill(bomber);
    }
}

// Out of view in phases 5 and 6 it gives the slam up (rise 0.05, no command, cooldown 120); a
// swoop or a climb goes on.
TEST_F(EnemyBomberTest, Kind17GivesTheSlamUpOutOfView)
{
    const struct {
        const char* name;
        int stage; // 0 climbing to slam, 1 at action 8, 2 falling, 3 swooping
        bool gives_up;
    } cases[] = {
        {"climbing to slam", 0, false},
        {"at action 8", 1, true},
        {"falling", 2, true},
        {"swooping", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& bomber = c.stage == 0   ? climber(false)
                          : c.stage == 1 ? diver(false)
                          : c.stage == 2 ? faller()
                                         : diver(true);
        const float height_before = bomber.ai.hover_params.hover_height;
        place_height(bomber, 3.0f);
        bomber.out_of_view = 1;
        think(bomber);
        if (c.gives_up) {
            EXPECT_EQ(bomber.ai.hover_params.rise_speed, 0.05f);
            EXPECT_EQ(bomber.ai.move_command, ACTOR_CMD_NONE);
            EXPECT_EQ(bomber.ai.cooldown, 120);
            bomber.ai.cooldown = 30;
            think(bomber);
            EXPECT_EQ(bomber.ai.move_command, ACTOR_CMD_WALK) << "cruising again";
        } else {
            EXPECT_EQ(bomber.ai.move_command, ACTOR_CMD_HOLD);
            EXPECT_EQ(bomber.ai.hover_params.hover_height, height_before);
            EXPECT_NE(bomber.ai.cooldown, 120);
        }
        go_kill(bomber);
    }
}

} // namespace
