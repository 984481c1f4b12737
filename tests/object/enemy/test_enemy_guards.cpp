// The posted guards on the bench: the posts by rank in the actor pool, the arrival, the watch and
// strike at the post, the walk back and the stand once the hero has fallen. A think is called by
// itself where a case rests on its inputs; whole ticks run where the case is the guard in the world.
#include "doubles/enemy_world.h"

#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_guard = 51;

struct Post {
    float x, z;
};
constexpr Post k_posts[] = {{14.0f, 7.2f},  {14.5f, -7.3f}, {23.1f, -9.5f},
                            {31.9f, -9.1f}, {33.2f, 7.8f},  {22.2f, 9.5f}};

class EnemyGuardTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // The camera over the posts, so that no idle guard rests out of view.
        view_from({22.0f, 60.0f, 1.0f}, {22.0f, 0.0f, 0.0f});
        hero_pose({.position = {-15.0f, 0.0f, -15.0f}, .action = ACTOR_ACTION_WALK});
    }
    void TearDown() override
    {
        g_frame_step = 1.0f;
        EnemyWorldTest::TearDown();
    }

    // A guard made and started on the ground: its first think leaves it going to its post.
    GoActor& guard(const D3DXVECTOR3& at)
    {
        GoActor& made = add_enemy(k_guard, at);
        run();
        EXPECT_EQ(made.ai.state, ACTOR_AI_IDLE);
        return made;
    }
    // The post it walks to, read from its wander target after a think.
    static Post post_of(GoActor& guard)
    {
        think(guard);
        return {guard.wander_target.x, guard.wander_target.z};
    }
    static float off_post(const GoActor& guard, const Post& post)
    {
        const D3DXVECTOR3 at = position(guard);
        return std::hypot(at.x - post.x, at.z - post.z);
    }
    static void place(GoActor& guard, float x, float z)
    {
        guard.world._41 = x;
        guard.world._43 = z;
    }
};

void expect_post(const Post& got, const Post& want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

// Six guards made in order take posts 0-5 and a seventh shares post 5; the first felled but not
// yet swept still ranks, so the others keep their posts; once it is swept each moves up one.
TEST_F(EnemyGuardTest, GuardsTakeThePostsByTheirRankInThePool)
{
    std::vector<GoActor*> guards;
    for (int i = 0; i < 7; ++i)
        guards.push_back(&guard({0.0f, 0.0f, -4.0f + 1.5f * static_cast<float>(i)}));
    for (std::size_t i = 0; i < guards.size(); ++i) {
        SCOPED_TRACE(i);
        expect_post(post_of(*guards[i]), k_posts[std::min<std::size_t>(i, 5)]);
    }
    go_kill(*guards[0]);
    for (std::size_t i = 1; i < guards.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "felled, " << i);
        expect_post(post_of(*guards[i]), k_posts[std::min<std::size_t>(i, 5)]);
    }
    obj_sweep_dead();
    for (std::size_t i = 1; i < guards.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "swept, " << i);
        expect_post(post_of(*guards[i]), k_posts[std::min<std::size_t>(i - 1, 5)]);
    }
}

// A guard arrives within sqrt(0.2) of its post at the normal step (0.44 does, 0.46 does not), and
// within sqrt(0.2 x the step) at a longer one.
TEST_F(EnemyGuardTest, AGuardArrivesWithinTheStepScaledRadius)
{
    const struct {
        float step, off;
        bool arrives;
    } cases[] = {{1.0f, 0.44f, true}, {1.0f, 0.46f, false}, {1.5f, 0.54f, true}, {1.5f, 0.56f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", " << c.off << " off");
        GoActor& g = guard({0.0f, 0.0f, 0.0f});
        place(g, k_posts[0].x - c.off, k_posts[0].z);
        g_frame_step = c.step;
        think(g);
        g_frame_step = 1.0f;
        EXPECT_EQ(g.ai.state, c.arrives ? ACTOR_AI_ALERT : ACTOR_AI_IDLE);
        EXPECT_EQ(g.control_input.move_flag, 1);
        go_kill(g);
        obj_sweep_dead();
    }
}

// Each of six guards walks to its own post, on the floor strips beyond the edge too, and holds it.
TEST_F(EnemyGuardTest, SixGuardsWalkToTheirPostsAndHoldThem)
{
    std::vector<GoActor*> guards;
    for (const Post& post : k_posts)
        guards.push_back(&add_enemy(k_guard, {post.x - 6.0f, 0.0f, post.z}));
    run(400);
    for (std::size_t i = 0; i < guards.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(guards[i]->ai.state, ACTOR_AI_ALERT);
        EXPECT_LT(off_post(*guards[i], k_posts[i]), 0.5f);
        EXPECT_TRUE(guards[i]->on_ground);
        EXPECT_NEAR(guards[i]->ground_height, 0.0f, 1e-3f);
    }
}

// At its post it holds its ground (the command -1) and strikes a hero within 8.0 it faces at a
// draw below 110 in 1000 (at once within 0.75): action 7, the stop for 75 and a cooldown of 75-94.
// On Easy it never strikes.
TEST_F(EnemyGuardTest, AtItsPostItStrikesANearHeroButNeverOnEasy)
{
    struct Case {
        const char* what;
        float distance;
        std::int32_t draw_lo, draw_hi;
        bool easy, strikes;
    };
    const Case cases[] = {
        {"within 8, below 110", 7.5f, 0, 110, false, true},
        {"within 8, from 110", 7.5f, 110, 1000, false, false},
        {"beyond 8", 8.5f, 0, 110, false, false},
        {"close, any draw", 0.5f, 110, 1000, false, true},
        {"Easy", 7.5f, 0, 110, true, false},
        {"Easy, close", 0.5f, 0, 110, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play_flag(GF_EASY) = c.easy ? 1 : 0;
        GoActor& g = guard({0.0f, 0.0f, 0.0f});
        place(g, k_posts[0].x, k_posts[0].z);
        g.ai.state = ACTOR_AI_ALERT;
        hero_pose({.position = {k_posts[0].x + c.distance, 0.0f, k_posts[0].z}});
        run_fraction(0.0f);
        target_at(g, c.distance);
        g.ai.target_mode = ACTOR_AIM_AT_TARGET;
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                return d[0] % 1000 >= c.draw_lo && d[0] % 1000 < c.draw_hi;
            },
            1);
        think(g);
        EXPECT_EQ(action(g) == ACTOR_ACTION_ATTACK, c.strikes);
        if (c.strikes) {
            EXPECT_EQ(g.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(g.ai.command_timer, 75);
            EXPECT_GE(g.ai.cooldown, 75);
            EXPECT_LT(g.ai.cooldown, 95);
        } else {
            EXPECT_EQ(g.ai.move_command, ACTOR_CMD_HOLD);
        }
        go_kill(g);
        obj_sweep_dead();
    }
}

// At its post it turns to watch the hero; a hero 16 away does not send it idle, and pushed 2 units
// off its post it walks back and holds it again.
TEST_F(EnemyGuardTest, AGuardWatchesTheHeroNeverGivesUpAndWalksBackToItsPost)
{
    hero_pose({.position = {k_posts[0].x, 0.0f, k_posts[0].z - 16.0f}, .action = ACTOR_ACTION_WALK});
    GoActor& g = add_enemy(k_guard, {k_posts[0].x - 3.0f, 0.0f, k_posts[0].z});
    run(200);
    ASSERT_EQ(g.ai.state, ACTOR_AI_ALERT);
    ASSERT_LT(off_post(g, k_posts[0]), 0.5f);

    g.facing = 0.0f;
    run(60);
    EXPECT_EQ(g.ai.state, ACTOR_AI_ALERT) << "no give-up at 16";
    EXPECT_LT(off_post(g, k_posts[0]), 0.5f);
    EXPECT_NEAR(std::remainder(g.facing + k_pi / 2.0f, 2.0f * k_pi), 0.0f, 0.1f) << "facing the hero";

    place(g, k_posts[0].x + 2.0f, k_posts[0].z);
    think(g);
    EXPECT_NEAR(std::remainder(g.facing - k_pi, 2.0f * k_pi), 0.0f, 1e-3f) << "turned back to the post";
    EXPECT_EQ(g.control_input.move_flag, 1);
    run_while([&] { return off_post(g, k_posts[0]) >= 0.45f; }, 200);
    run(30);
    EXPECT_LT(off_post(g, k_posts[0]), 0.5f);
    EXPECT_EQ(g.ai.state, ACTOR_AI_ALERT);
}

// Once the hero has fallen a guard on its way stands where it is.
TEST_F(EnemyGuardTest, AGuardStandsStillOnceTheHeroHasFallen)
{
    GoActor& g = add_enemy(k_guard, {k_posts[0].x - 5.0f, 0.0f, k_posts[0].z});
    run(10);
    ASSERT_EQ(g.ai.state, ACTOR_AI_IDLE);
    hero_pose({.position = {-15.0f, 0.0f, -15.0f}, .action = ACTOR_ACTION_WALK, .hp = 0.0f});
    run(3);
    const D3DXVECTOR3 stopped = position(g);
    run(30);
    EXPECT_EQ(g.ai.state, ACTOR_AI_IDLE);
    EXPECT_EQ(g.control_input.move_flag, 0);
    EXPECT_FLOAT_EQ(g.walk_speed, 0.0f);
    EXPECT_NEAR(position(g).x, stopped.x, 1e-3f);
    EXPECT_NEAR(position(g).z, stopped.z, 1e-3f);
}

} // namespace
