// The reviving enemies on the bench: the held corpse and its rise over both kinds, the ring that
// makes a defeat final, the live counts across a rise, kind 43's side leap, lunge and step hops,
// kind 44's fading, aura and fan. A think is called by itself where a case rests on its inputs;
// whole ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_rise = 10;
constexpr std::int32_t k_rise_ticks = 40;
constexpr std::int32_t k_risen = ACTOR_AI_CHILD;
constexpr std::int32_t k_aura = 178;
constexpr std::int32_t k_fan_body = 192;

// The rise ranks with the defeat action, so it replaces it.
constexpr const char* k_reviver_script = "action 10 9\ncall FUNCID_WAIT 40\n";

class EnemyReviverTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_reviver_script);
        lasting_effect(k_aura);
        lasting_effect(k_fan_body);
    }

    static bool hittable(const GoActor& enemy) { return (enemy.hit_shape.class_bits & HIT_ACTIVE) != 0; }
    static bool removed(const GoActor& enemy) { return (enemy.flags & GO_FLAG_DEAD) != 0; }
    static std::int32_t live_enemies() { return play_flag(GF_LIVE_ENEMIES); }
    static std::int32_t cast_live(std::int32_t kind)
    {
        return g_castinfo.at(static_cast<std::size_t>(enemy_world_cast(kind))).live_count;
    }
    static void playing(GoActor& enemy, std::int32_t id, std::int32_t mark = 0)
    {
        enemy.script.SetAction(id);
        enemy.script.mark = mark;
    }
    // The blow that fells it: no HP left and the defeat action playing, as combat leaves it.
    static void fell(GoActor& enemy)
    {
        enemy.status.hp = 0.0f;
        enemy.script.RequestAction(ACTOR_ACTION_DEFEAT, false);
    }
    // A started enemy, the hero far off so that it stays idle once its rise is over.
    GoActor& resting(std::int32_t kind)
    {
        hero_pose({.position = {15.0f, 0.0f, -15.0f}, .action = ACTOR_ACTION_WALK});
        GoActor& enemy = add_enemy(kind, {0.0f, 0.0f, 10.0f});
        run(3);
        return enemy;
    }
};

// ---- The revival --------------------------------------------------------------------------------------

// Felled without the ring, a corpse keeps its alpha (the wraith comes back into sight by 0.03 a
// tick), is still down on its 599th defeated tick and rises on the 600th: its cast's fresh HP, the
// facing it had, the risen state playing the rise and not hittable; hittable once the rise ends,
// idle 60 thinks after it.
TEST_F(EnemyReviverTest, ACorpseRisesOnItsSixHundredthDefeatedTick)
{
    const struct {
        std::int32_t kind;
        float alpha[2]; // after the first and the second defeated tick
    } cases[] = {{43, {1.0f, 1.0f}}, {44, {0.28f, 0.31f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        GoActor& enemy = resting(c.kind);
        for (int i = 0; i < 60; ++i) { // the wraith fades to a quarter at rest
            playing(enemy, ACTOR_ACTION_WALK);
            think(enemy);
        }
        const float facing = 1.25f;
        enemy.facing = facing;
        fell(enemy);
        run();
        EXPECT_NEAR(enemy.alpha, c.alpha[0], 1e-4f);
        run();
        EXPECT_NEAR(enemy.alpha, c.alpha[1], 1e-4f);
        run(597);
        EXPECT_LT(enemy.status.hp, 1.0f) << "the 599th tick";
        EXPECT_FALSE(removed(enemy));
        run();
        StatusBlock fresh{};
        play_level_stats(enemy_world_cast(c.kind) - ACTOR_CAST_ENEMY_FIRST, 0, fresh);
        EXPECT_FLOAT_EQ(enemy.status.hp, fresh.max_hp);
        EXPECT_FLOAT_EQ(enemy.status.max_hp, fresh.max_hp);
        EXPECT_FLOAT_EQ(enemy.facing, facing);
        EXPECT_FLOAT_EQ(enemy.attack_facing, facing);
        EXPECT_FLOAT_EQ(enemy.alpha, 1.0f);
        EXPECT_EQ(enemy.defeat_counter, 0);
        EXPECT_EQ(enemy.ai.state, k_risen);
        EXPECT_EQ(action(enemy), k_rise);
        EXPECT_FALSE(hittable(enemy));
        run(10);
        EXPECT_FALSE(hittable(enemy)) << "rising";
        const int rising = 10 + run_while([&] { return action(enemy) == k_rise; }, k_rise_ticks);
        EXPECT_LE(rising, k_rise_ticks + 1);
        run();
        EXPECT_TRUE(hittable(enemy));
        run(58 - rising);
        EXPECT_EQ(enemy.ai.state, k_risen) << "the 59th think after the rise";
        run();
        EXPECT_EQ(enemy.ai.state, ACTOR_AI_IDLE);
        go_kill(enemy);
    }
}

// The ring is looked at on the first defeated tick only: worn then, the defeat runs to its end
// and the body goes on the 44th tick; put on a tick later, the corpse still rises.
TEST_F(EnemyReviverTest, TheRingWornAtTheBlowMakesTheDefeatFinal)
{
    for (const std::int32_t kind : {43, 44}) {
        SCOPED_TRACE(kind);
        GoActor& worn = resting(kind);
        wear_ring(true);
        fell(worn);
        run(43);
        EXPECT_FALSE(removed(worn));
        run();
        EXPECT_TRUE(removed(worn)) << "the 44th tick";

        wear_ring(false);
        GoActor& late = resting(kind);
        fell(late);
        run();
        wear_ring(true);
        run(599);
        EXPECT_EQ(late.ai.state, k_risen);
        EXPECT_GE(late.status.hp, 1.0f);
        wear_ring(false);
        go_kill(late);
    }
}

// The risen enemy never left play: its cast's live count and the live enemies stand through the
// corpse and the rise, and its final defeat takes each down by one.
TEST_F(EnemyReviverTest, ARiseLeavesTheLiveCountsAsTheyWere)
{
    for (const std::int32_t kind : {43, 44}) {
        SCOPED_TRACE(kind);
        GoActor& enemy = resting(kind);
        const std::int32_t enemies = live_enemies();
        const std::int32_t of_cast = cast_live(kind);
        fell(enemy);
        run(300);
        EXPECT_EQ(live_enemies(), enemies) << "down";
        EXPECT_EQ(cast_live(kind), of_cast) << "down";
        run(300);
        ASSERT_EQ(enemy.ai.state, k_risen);
        EXPECT_EQ(live_enemies(), enemies) << "risen";
        EXPECT_EQ(cast_live(kind), of_cast) << "risen";
        wear_ring(true);
        fell(enemy);
        run(44);
        ASSERT_TRUE(removed(enemy));
        EXPECT_EQ(live_enemies(), enemies - 1) << "defeated for good";
        EXPECT_EQ(cast_live(kind), of_cast - 1) << "defeated for good";
        wear_ring(false);
    }
}

// ---- Kind 43 ------------------------------------------------------------------------------------------

// Nearer than 5.5 to a hero swinging, on a tick counter divisible by 5, it leaps aside at a chance
// of 75 x the difficulty cubed in 1000: never on Normal. The leap stops it for 15 with a cooldown
// of 15 and pushes it 0.55 away within 0.2 rad; with the tall wall behind it the push is dropped.
TEST_F(EnemyReviverTest, Kind43LeapsAsideFromTheHerosBlowsOnTheHarderDifficulties)
{
    struct Case {
        const char* what;
        std::int32_t difficulty;
        std::int32_t draw_lo, draw_hi; // of the per-mille draw
        std::int32_t hero_action, tick_counter;
        bool walled, leaps, pushed;
    };
    const Case cases[] = {
        {"Normal, a low draw", 0, 0, 10, 256, 10, false, false, false},
        {"Hard, below 75", 1, 0, 75, 256, 10, false, true, true},
        {"Hard, from 75", 1, 75, 600, 256, 10, false, false, false},
        {"Nightmare, 75 to 600", 2, 75, 600, 274, 10, false, true, true},
        {"Nightmare, from 600", 2, 600, 1000, 256, 10, false, false, false},
        {"the plunge", 2, 0, 75, 266, 10, false, false, false},
        {"a walk", 2, 0, 75, ACTOR_ACTION_WALK, 10, false, false, false},
        {"past the attacks", 2, 0, 75, 275, 10, false, false, false},
        {"tick counter 11", 2, 0, 75, 256, 11, false, false, false},
        {"the tall wall behind", 2, 0, 75, 256, 10, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        const D3DXVECTOR3 at = c.walled ? D3DXVECTOR3(ENEMY_ARENA_TALL_WALL_X + 3.0f, 0.0f, 0.0f)
                                        : D3DXVECTOR3(0.0f, 0.0f, 10.0f);
        GoActor& enemy = fighter(43, at);
        hero_pose({.position = {15.0f, 0.0f, -15.0f}, .action = c.hero_action});
        run_fraction(0.0f);
        target_at(enemy, 3.0f); // away is -x: into the tall wall where it stands
        enemy.ai.cooldown = 500;
        enemy.ai.tick_counter = c.tick_counter;
        enemy.push_velocity = {0.0f, 0.0f, 0.0f};
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                return d[0] % 1000 >= c.draw_lo && d[0] % 1000 < c.draw_hi;
            },
            1);
        think(enemy);
        EXPECT_EQ(enemy.ai.move_command == ACTOR_CMD_STOP_TURN && enemy.ai.command_timer == 15 &&
                      enemy.ai.cooldown == 15,
                  c.leaps);
        const float push = std::hypot(enemy.push_velocity.x, enemy.push_velocity.z);
        if (c.pushed) {
            EXPECT_NEAR(push, 0.55f, 1e-3f);
            EXPECT_LT(std::fabs(std::atan2(enemy.push_velocity.z, -enemy.push_velocity.x)), 0.2f + 1e-4f);
            EXPECT_FALSE(enemy.on_ground);
        } else {
            EXPECT_FLOAT_EQ(push, 0.0f);
        }
        go_kill(enemy);
    }
}

// At frame 2 of its swing with the mark 0, farther than 4.0 from its target, it lunges 0.15 toward
// it once (the mark becomes 1); nearer, it does not.
TEST_F(EnemyReviverTest, Kind43LungesOnlyAtAFarTarget)
{
    const struct {
        float distance;
        std::int32_t mark;
        bool lunges;
    } cases[] = {{5.0f, 0, true}, {3.9f, 0, false}, {5.0f, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << ", mark " << c.mark);
        GoActor& enemy = fighter(43);
        target_at(enemy, c.distance);
        enemy.ai.cooldown = 500;
        enemy.push_velocity = {0.0f, 0.0f, 0.0f};
        playing(enemy, ACTOR_ACTION_ATTACK, c.mark);
        enemy.script.frame = 2;
        think(enemy);
        EXPECT_FLOAT_EQ(enemy.push_velocity.x, c.lunges ? 0.15f : 0.0f);
        EXPECT_EQ(enemy.script.mark, c.lunges ? 1 : c.mark);
        EXPECT_EQ(enemy.on_ground == 0, c.lunges);
        go_kill(enemy);
    }
}

// Facing an obstacle on the ground it hops as high as the obstacle asks: the step and the block
// 0.2, the ledge 0.32, the tall wall 0.44; on open floor it does not hop.
TEST_F(EnemyReviverTest, Kind43HopsUpStepsByTheirHeight)
{
    constexpr float gap = 0.5f; // to the obstacle's face
    constexpr float face = ENEMY_ARENA_OBSTACLE_HALF + gap;
    const struct {
        const char* what;
        D3DXVECTOR3 at;
        float facing, speed;
    } cases[] = {
        {"step", {ENEMY_ARENA_STEP.x - face, 0.0f, 0.0f}, 0.0f, 0.2f},
        {"block", {ENEMY_ARENA_BLOCK.x + face, 0.0f, 0.0f}, k_pi, 0.2f},
        {"ledge",
         {ENEMY_ARENA_LEDGE.x, 0.0f, ENEMY_ARENA_LEDGE.z - ENEMY_ARENA_LEDGE_HALF - gap},
         k_pi / 2.0f,
         0.32f},
        {"tall wall", {ENEMY_ARENA_TALL_WALL_X + gap, 0.0f, 0.0f}, k_pi, 0.44f},
        {"open floor", {0.0f, 0.0f, 4.0f}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = fighter(43);
        target_at(enemy, 10.0f);
        enemy.world._41 = c.at.x;
        enemy.world._43 = c.at.z;
        enemy.facing = c.facing;
        enemy.ground_height = 0.0f;
        enemy.vertical_speed = 0.0f;
        think(enemy);
        EXPECT_FLOAT_EQ(enemy.vertical_speed, c.speed);
        EXPECT_EQ(enemy.on_ground == 0, c.speed != 0.0f);
        go_kill(enemy);
    }
}

// ---- Kind 44 ------------------------------------------------------------------------------------------

// At rest it fades to a quarter and cannot be hit below a half; acting, it comes back by 0.04 a
// tick and can be hit from its 7th think.
TEST_F(EnemyReviverTest, Kind44FadesAtRestAndIsHittableOnlyHalfSeen)
{
    GoActor& enemy = fighter(44);
    for (int i = 0; i < 60; ++i) {
        playing(enemy, ACTOR_ACTION_WALK);
        target_at(enemy, 14.0f, k_pi); // behind it: no start
        think(enemy);
    }
    EXPECT_FLOAT_EQ(enemy.alpha, 0.25f);
    EXPECT_FALSE(hittable(enemy));
    for (int i = 1; i <= 7; ++i) {
        playing(enemy, ACTOR_ACTION_STAND);
        target_at(enemy, 14.0f, k_pi);
        think(enemy);
        EXPECT_NEAR(enemy.alpha, 0.25f + 0.04f * static_cast<float>(i), 1e-4f) << i;
        EXPECT_EQ(hittable(enemy), i == 7) << i;
    }
}

// Its mist rides its position; the first defeated tick stops it with its particles, and the risen
// wraith's first think makes a new one, 0.5 below it.
TEST_F(EnemyReviverTest, Kind44sAuraFollowsItEndsAtTheBlowAndReturnsAfterTheRise)
{
    GoActor& enemy = resting(44);
    std::vector<GoEffect*> auras = effects_of(k_aura);
    ASSERT_EQ(auras.size(), 1u);
    GoEffect& aura = *auras[0];
    EXPECT_EQ(aura.follow, EFFECT_FOLLOW_PARENT_POSITION);
    EXPECT_EQ(aura.parent_matrix, &enemy.world);
    EXPECT_EQ(aura.power_a, -2.0f);
    enemy.world._41 += 2.0f;
    run(2);
    const D3DXVECTOR3 at = position(enemy);
    EXPECT_NEAR(aura.world._41, at.x, 0.1f);
    EXPECT_LT(aura.world._42, at.y);
    EXPECT_NEAR(aura.world._43, at.z, 0.1f);
    ASSERT_GT(aura.live_particles, 0);

    fell(enemy);
    run();
    EXPECT_EQ(aura.stop_request, 1);
    run(60);
    obj_sweep_dead(); // the bench's ticks leave the ended particles to the frame's sweep
    run();
    EXPECT_TRUE(effects_of(k_aura).empty()) << "its lasting particles were stopped";
    run(537);
    run();
    ASSERT_EQ(enemy.ai.state, k_risen);
    EXPECT_TRUE(effects_of(k_aura).empty()) << "none before its first risen think";
    run();
    const std::vector<GoEffect*> fresh = effects_of(k_aura);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0]->follow, EFFECT_FOLLOW_PARENT_POSITION);
    EXPECT_EQ(fresh[0]->parent_matrix, &enemy.world);
    const D3DXVECTOR3 risen_at = position(enemy);
    EXPECT_NEAR(fresh[0]->world._41, risen_at.x, 0.1f);
    EXPECT_NEAR(fresh[0]->world._42, risen_at.y - 0.5f, 0.1f);
    EXPECT_NEAR(fresh[0]->world._43, risen_at.z, 0.1f);
}

// Facing its target within pi/8 it strikes at once within 0.75, whatever plays; otherwise, ready and
// with neither swing going, it strikes within 12.5 at 100 in 1000 (the stop 45, a cooldown of
// 135-194), else within 8.0 fires its fan at 100 in 1000 (the stop 90, a cooldown of 210-269).
TEST_F(EnemyReviverTest, Kind44StrikesOrFiresItsFanFacingItsTarget)
{
    struct Case {
        const char* what;
        float distance, offset;
        std::int32_t playing;
        bool strike_draw, fan_draw; // each below 100
        std::int32_t started;       // -1: none
    };
    const Case cases[] = {
        {"close, its fan playing", 0.5f, 0.0f, ACTOR_ACTION_ATTACK2, false, false, ACTOR_ACTION_ATTACK},
        {"10 away, the strike's draw", 10.0f, 0.0f, ACTOR_ACTION_WALK, true, false, ACTOR_ACTION_ATTACK},
        {"10 away, no draw", 10.0f, 0.0f, ACTOR_ACTION_WALK, false, true, -1},
        {"6 away, the fan's draw", 6.0f, 0.0f, ACTOR_ACTION_WALK, false, true, ACTOR_ACTION_ATTACK2},
        {"6 away, beyond pi/8", 6.0f, 0.45f, ACTOR_ACTION_WALK, true, true, -1},
        {"6 away, its fan playing", 6.0f, 0.0f, ACTOR_ACTION_ATTACK2, true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& enemy = fighter(44);
        target_at(enemy, c.distance, c.offset);
        playing(enemy, c.playing, 2);
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                return (d[0] % 1000 < 100) == c.strike_draw && (d[1] % 1000 < 100) == c.fan_draw;
            },
            2);
        think(enemy);
        if (c.started < 0) {
            EXPECT_EQ(action(enemy), c.playing);
            EXPECT_EQ(enemy.ai.cooldown, 0);
        } else {
            const bool strike = c.started == ACTOR_ACTION_ATTACK;
            EXPECT_EQ(action(enemy), c.started);
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(enemy.ai.command_timer, strike ? 45 : 90);
            EXPECT_GE(enemy.ai.cooldown, strike ? 135 : 210);
            EXPECT_LT(enemy.ai.cooldown, strike ? 195 : 270);
        }
        go_kill(enemy);
    }
}

// At mark 1 of its fan it fires four shots (2, 192) at -39, -13, 13 and 39 degrees about its
// facing, from 0.5 ahead along its attack facing and 0.5 down, at 0.05; once per mark.
TEST_F(EnemyReviverTest, Kind44FiresAFanOfFourShotsOncePerMark)
{
    GoActor& enemy = fighter(44);
    target_at(enemy, 10.0f, 0.4f);
    enemy.attack_facing = 0.4f;
    enemy.ai.cooldown = 500;
    playing(enemy, ACTOR_ACTION_ATTACK2, 1);
    think(enemy);
    EXPECT_EQ(enemy.script.mark, 2);
    const std::vector<EnemyWorldShot> fired = shots();
    ASSERT_EQ(fired.size(), 4u);
    const float degrees[] = {-39.0f, -13.0f, 13.0f, 39.0f};
    const D3DXVECTOR3 at = position(enemy);
    for (std::size_t i = 0; i < fired.size(); ++i) {
        SCOPED_TRACE(i);
        const ShotParams& shot = *fired[i].params;
        EXPECT_EQ(shot.motion, 2);
        EXPECT_EQ(shot.effect_id, k_fan_body);
        EXPECT_FLOAT_EQ(shot.speed, 0.05f);
        EXPECT_NEAR(std::atan2(shot.dir.z, shot.dir.x) - 0.4f, degrees[i] * k_pi / 180.0f, 1e-3f);
        EXPECT_NEAR(shot.pos.x, at.x + 0.5f * std::cos(0.4f), 1e-3f);
        EXPECT_NEAR(shot.pos.y, at.y - 0.5f, 1e-3f);
        EXPECT_NEAR(shot.pos.z, at.z + 0.5f * std::sin(0.4f), 1e-3f);
    }
    enemy.script.mark = 2;
    think(enemy);
    EXPECT_EQ(shots().size(), 4u);
}

} // namespace
