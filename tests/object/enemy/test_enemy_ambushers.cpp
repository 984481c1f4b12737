// The ceiling clingers and sky ambushers on the bench: kind 4's climb to the ceiling, its cling
// height, strike and ways back to the floor, and its flight; kind 11 hidden under the open sky or
// a walker under a roof, its drop and fade-in, and its pace by difficulty. A think is called by
// itself where a case rests on its inputs; whole ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_cling_action = 300;

// The clinger's pose on the ceiling, looping.
const char* const k_cling_script = "action 300 1\nloop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n";

// The height kind 4 clings at under a ceiling at h, at the z it stands at.
float cling_height(float ceiling, float z)
{
    return ceiling - 0.5f - 0.125f * (z + 2.825f);
}

class EnemyAmbusherTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (!HasFatalFailure()) use_script(k_cling_script);
    }

    static void think(GoActor& enemy) { enemy_kind(enemy.kind).think(enemy); }
    static float height(const GoActor& enemy) { return enemy.world._42; }

    // A kind-4 enemy started and standing at the point, the hero on the floor 6 along x (beyond
    // its flight's reach, so it has not fled).
    GoActor& clinger(const D3DXVECTOR3& at = {0.0f, 0.0f, 15.0f})
    {
        hero_pose({.position = {at.x + 6.0f, 0.0f, at.z}});
        GoActor& enemy = add_enemy(4, at);
        run(3);
        EXPECT_TRUE(enemy.on_ground);
        return enemy;
    }
    // Idle, standing (no wander draws), on a watch tick, with the chance drawn: it goes up.
    static void go_up(GoActor& enemy)
    {
        enemy.ai.state = ACTOR_AI_IDLE;
        enemy.ai.idle_mode = 1;
        enemy.ai.tick_counter = 30;
        rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 < 40; }, 1);
        think(enemy);
        ASSERT_EQ(enemy.ai.state, KIND04_CLIMBING);
    }
    // Clinging with the pose shown and its timer running, so no turn-over is drawn.
    static void clinging(GoActor& enemy)
    {
        enemy.ai.state = KIND04_CLINGING;
        enemy.flying = 1;
        enemy.script.SetAction(k_cling_action);
        enemy.ai.command_timer = 20;
        enemy.ai.turn_delay = 0;
    }
    static void expect_on_floor(const GoActor& enemy)
    {
        EXPECT_EQ(enemy.ai.state, ACTOR_AI_ALERT);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_WALK);
        EXPECT_GE(enemy.ai.command_timer, 10);
        EXPECT_LT(enemy.ai.command_timer, 20);
        EXPECT_EQ(enemy.flying, 0);
    }
};

// ---- Kind 4 ------------------------------------------------------------------------------------------

TEST_F(EnemyAmbusherTest, Kind04ClingsLowerUnderTheCeilingTheFurtherAlongZ)
{
    for (const float z : {12.5f, 15.0f, 17.5f}) {
        SCOPED_TRACE(z);
        GoActor& enemy = clinger({0.0f, 0.0f, z});
        clinging(enemy);
        think(enemy);
        EXPECT_NEAR(height(enemy), cling_height(ENEMY_ARENA_CEILING, enemy.world._43), 1e-4f);
        go_kill(enemy);
    }
}

// On a watch tick with the chance it climbs for 30 ticks straight to its cling height, showing
// its pose for the last of them, and then clings.
TEST_F(EnemyAmbusherTest, Kind04ClimbsToItsClingHeightInThirtyTicks)
{
    GoActor& enemy = clinger();
    go_up(enemy);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
    EXPECT_EQ(enemy.ai.command_timer, 30);
    EXPECT_EQ(enemy.flying, 1);
    const float start = height(enemy);
    const float goal = cling_height(ENEMY_ARENA_CEILING, enemy.world._43);
    run(15);
    EXPECT_NE(action(enemy), k_cling_action);
    EXPECT_NEAR(height(enemy), start + (goal - start) / 2.0f, 0.01f) << "equal parts of the climb";
    run(15);
    EXPECT_EQ(action(enemy), k_cling_action);
    EXPECT_NEAR(height(enemy), goal, 1e-3f);
    EXPECT_EQ(enemy.ai.state, KIND04_CLIMBING);
    run();
    EXPECT_EQ(enemy.ai.state, KIND04_CLINGING);
    EXPECT_NEAR(height(enemy), goal, 1e-3f);
}

// Off its watch ticks, by the chance, or with no ceiling overhead, an idle one stays down.
TEST_F(EnemyAmbusherTest, Kind04ClimbsOnlyOnAWatchTickByChanceUnderACeiling)
{
    const struct {
        const char* name;
        D3DXVECTOR3 at;
        std::int32_t tick;
        bool draw_below_40;
        bool climbs;
    } cases[] = {
        {"under the ceiling", {0.0f, 0.0f, 15.0f}, 45, true, true},
        {"off a watch tick", {0.0f, 0.0f, 15.0f}, 46, true, false},
        {"a draw of 40 or more", {0.0f, 0.0f, 15.0f}, 45, false, false},
        {"in the open", {10.0f, 0.0f, 15.0f}, 45, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = clinger(c.at);
        enemy.ai.state = ACTOR_AI_IDLE;
        enemy.ai.idle_mode = 1;
        enemy.ai.tick_counter = c.tick;
        rand_arrange([&](std::span<const std::int32_t> v) { return (v[0] % 1000 < 40) == c.draw_below_40; },
                     1);
        think(enemy);
        EXPECT_EQ(enemy.ai.state, c.climbs ? KIND04_CLIMBING : ACTOR_AI_IDLE);
        go_kill(enemy);
    }
}

// On the ceiling it turns toward a hero below it, and only then.
TEST_F(EnemyAmbusherTest, Kind04TurnsOnTheCeilingOnlyToAHeroBelow)
{
    for (const bool below : {true, false}) {
        SCOPED_TRACE(below);
        GoActor& enemy = clinger();
        clinging(enemy);
        think(enemy);
        enemy.facing = k_pi / 2.0f;
        enemy.ai.target_vector = D3DXVECTOR3(2.0f, below ? -1.0f : 1.0f, 0.0f);
        think(enemy);
        const float turn = enemy.ai.move_params.turn_rate;
        EXPECT_FLOAT_EQ(enemy.facing, below ? k_pi / 2.0f - turn : k_pi / 2.0f);
        go_kill(enemy);
    }
}

// At the end of its timer a clinger over a hero below strikes by chance (action 8); it may leave
// the ceiling by the ratio of two draws, but never before its first strike.
TEST_F(EnemyAmbusherTest, Kind04StrikesDownAndLeavesOnlyAfterAStrike)
{
    GoActor& enemy = clinger();
    go_up(enemy);
    run(31);
    ASSERT_EQ(enemy.ai.state, KIND04_CLINGING);
    enemy.ai.target_vector = D3DXVECTOR3(2.0f, -1.0f, 0.0f);

    // No strike, and draws that would let a striker leave: it stays for 10-19 ticks more.
    const auto leaves = [](std::span<const std::int32_t> v) {
        return v[0] % 1000 >= 150 && v[1] % 1000 < 20;
    };
    enemy.ai.command_timer = 0;
    rand_arrange(leaves, 3);
    think(enemy);
    EXPECT_EQ(enemy.ai.state, KIND04_CLINGING);
    EXPECT_GE(enemy.ai.command_timer, 10);
    EXPECT_LT(enemy.ai.command_timer, 20);

    enemy.ai.command_timer = 0;
    rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 < 150; }, 1);
    think(enemy);
    EXPECT_EQ(enemy.ai.state, KIND04_STRIKING);
    EXPECT_EQ(action(enemy), ACTOR_ACTION_ATTACK2);
    EXPECT_GE(enemy.ai.command_timer, 60);
    EXPECT_LT(enemy.ai.command_timer, 135);

    enemy.ai.command_timer = 0;
    think(enemy);
    EXPECT_EQ(enemy.ai.state, KIND04_CLINGING) << "the strike's timer ran out";
    EXPECT_NEAR(height(enemy), cling_height(ENEMY_ARENA_CEILING, enemy.world._43), 1e-3f);

    rand_arrange(leaves, 3);
    think(enemy);
    expect_on_floor(enemy);
}

// A ceiling lost under a climber, or a hurt or surprise shown on the ceiling, sends it back to the
// floor at once.
TEST_F(EnemyAmbusherTest, Kind04GoesBackToTheFloorWhenTheCeilingIsLostOrItIsStruck)
{
    const struct {
        const char* name;
        std::int32_t state;
        std::int32_t action; // -1: as it stands
        float x;
    } cases[] = {
        {"climbing, out from under", KIND04_CLIMBING, -1, 10.0f},
        {"climbing, hurt", KIND04_CLIMBING, ACTOR_ACTION_HURT, 0.0f},
        {"clinging, hurt", KIND04_CLINGING, ACTOR_ACTION_HURT, 0.0f},
        {"clinging, surprised", KIND04_CLINGING, ACTOR_ACTION_SURPRISE, 0.0f},
        {"striking, hurt", KIND04_STRIKING, ACTOR_ACTION_HURT, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = clinger();
        go_up(enemy);
        if (c.state != KIND04_CLIMBING) clinging(enemy);
        enemy.ai.state = c.state;
        enemy.world._41 = c.x;
        if (c.action >= 0) enemy.script.SetAction(c.action);
        think(enemy);
        expect_on_floor(enemy);
        go_kill(enemy);
    }
}

// Within 5.0 it runs away; on a later choice, one time in ten, it turns about and strikes.
TEST_F(EnemyAmbusherTest, Kind04FleesANearHeroAndSometimesTurnsAbout)
{
    GoActor& enemy = clinger({10.0f, 0.0f, 0.0f});
    actor_ai_set_alert(enemy);
    enemy.ai.tick_counter = 1;
    enemy.ai.target_vector = D3DXVECTOR3(4.0f, 0.0f, 0.0f);
    enemy.ai.target_distance = 4.0f;
    enemy.facing = 0.0f;
    enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
    think(enemy);
    EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_AWAY);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN);
    EXPECT_GE(enemy.ai.command_timer, 30);
    EXPECT_LT(enemy.ai.command_timer, 90);

    enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
    rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 >= 100; }, 1);
    think(enemy);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN) << "flees on";
    EXPECT_NE(action(enemy), ACTOR_ACTION_ATTACK);

    enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
    rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 < 100; }, 1);
    think(enemy);
    EXPECT_EQ(enemy.ai.target_mode, ACTOR_AIM_AWAY);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP);
    EXPECT_EQ(enemy.ai.command_timer, 60);
    EXPECT_EQ(action(enemy), ACTOR_ACTION_ATTACK);

    enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
    rand_arrange([](std::span<const std::int32_t> v) { return v[0] % 1000 < 100; }, 1);
    think(enemy);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_RUN)
        << "the turn-about spent the flight's mark: it flees again";
}

// ---- Kind 11 -----------------------------------------------------------------------------------------

class EnemyLurkerTest : public EnemyAmbusherTest {
protected:
    inline static const D3DXVECTOR3 k_open{10.0f, 0.0f, -14.0f};

    // A kind-11 enemy made at the point, its first think run (the hero far away).
    GoActor& lurker(const D3DXVECTOR3& at = k_open)
    {
        hero_pose({.position = {-15.0f, 0.0f, -15.0f}});
        GoActor& enemy = add_enemy(11, at);
        run();
        return enemy;
    }
};

// Under the open sky it hides 8 up, unseen and held there; under a roof lower than 9 it is a
// walker from the start.
TEST_F(EnemyLurkerTest, Kind11HidesUnderTheOpenSkyAndWalksUnderARoof)
{
    GoActor& walker = lurker({0.0f, 0.0f, 15.0f});
    EXPECT_EQ(walker.ai.state, ACTOR_AI_IDLE);
    EXPECT_EQ(walker.alpha, 1.0f);
    EXPECT_EQ(walker.flying, 0);

    GoActor& hidden = add_enemy(11, k_open);
    const float placed = position(hidden).y;
    run();
    EXPECT_FLOAT_EQ(position(hidden).y, placed + 8.0f);
    EXPECT_EQ(hidden.ai.state, ACTOR_AI_ALERT);
    EXPECT_EQ(hidden.ai.move_command, ACTOR_CMD_HOLD);
    EXPECT_EQ(hidden.alpha, 0.0f);
    EXPECT_EQ(hidden.flying, 1);
    const D3DXVECTOR3 hiding = position(hidden);
    run(60);
    const D3DXVECTOR3 moved = position(hidden) - hiding;
    EXPECT_NEAR(D3DXVec3Length(&moved), 0.0f, 1e-4f) << "held at its hiding point";
    EXPECT_EQ(hidden.alpha, 0.0f);
}

// The hero passing more than 2 below within 6.25 sets it falling; it fades in over 20 thinks and
// then fights in the open.
TEST_F(EnemyLurkerTest, Kind11DropsOnAHeroPassingBelowAndFadesIn)
{
    for (const float across : {6.0f, 6.5f}) {
        SCOPED_TRACE(across);
        GoActor& enemy = lurker();
        const D3DXVECTOR3 hiding = position(enemy);
        hero_pose({.position = {k_open.x + across, 0.0f, k_open.z}});
        run(2); // the hero seen by the awareness step, then the drop started
        EXPECT_EQ(enemy.alpha, 0.0f);
        if (across > 6.25f) {
            run(30);
            EXPECT_EQ(enemy.alpha, 0.0f);
            EXPECT_FLOAT_EQ(position(enemy).y, hiding.y);
            go_kill(enemy);
            continue;
        }
        for (int think_count = 1; think_count < 20; ++think_count) {
            run();
            ASSERT_NEAR(enemy.alpha, 0.05f * static_cast<float>(think_count), 1e-4f) << think_count;
        }
        EXPECT_LT(position(enemy).y, hiding.y) << "falling";
        EXPECT_EQ(enemy.flying, 0);
        run();
        EXPECT_EQ(enemy.alpha, 1.0f);
        EXPECT_NE(enemy.ai.move_command, ACTOR_CMD_HOLD);
        EXPECT_GE(enemy.ai.cooldown, 29);
        EXPECT_LT(enemy.ai.cooldown, 89);
        go_kill(enemy);
    }
}

// Struck while hidden, it shows at once.
TEST_F(EnemyLurkerTest, Kind11StruckWhileHiddenIsVisibleAtOnce)
{
    GoActor& enemy = lurker();
    ASSERT_EQ(enemy.alpha, 0.0f);
    enemy.ai.state = ACTOR_AI_SURPRISED;
    think(enemy);
    EXPECT_EQ(enemy.alpha, 1.0f);
    EXPECT_GE(enemy.ai.cooldown, 30);
    EXPECT_LT(enemy.ai.cooldown, 90);
}

// Its pace over the difficulty table; Easy overrides it, and a corrupt difficulty reads as the
// hardest.
TEST_F(EnemyLurkerTest, Kind11PaceFollowsTheDifficulty)
{
    const PlayFlagsScope kept_flags;
    const float row_speed = enemy_row(11).move.move_factor;
    const struct {
        const char* name;
        std::int32_t easy, difficulty;
        float pace;
    } cases[] = {
        {"Easy", 1, 2, 0.8f},      {"Normal", 0, 0, 0.9f},    {"Hard", 0, 1, 0.95f},
        {"Nightmare", 0, 2, 1.0f}, {"corrupt 7", 0, 7, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_EASY) = c.easy;
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoActor& enemy = add_enemy(11, k_open);
        think(enemy);
        EXPECT_FLOAT_EQ(enemy.ai.move_params.move_factor, row_speed * c.pace);
        go_kill(enemy);
    }
}

} // namespace
