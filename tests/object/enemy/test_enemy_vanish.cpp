// The vanish on the bench, one table over its two rows (kinds 14 and 54): the blink after an
// attack, the fades with their effect and sound, the hittable half of each fade, the travel to the
// ring round the hero and the ways back.
#include "doubles/enemy_world.h"

#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

struct VanishRow {
    std::int32_t kind;
    std::int32_t chance; // of the attack and of the blink, per mille
    float ring_lo, ring_hi;
    bool faces_hero;
};
constexpr VanishRow k_rows[] = {{14, 90, 3.5f, 5.5f, false}, {54, 80, 4.0f, 7.5f, true}};

class EnemyVanishTest : public EnemyWorldTest {
protected:
    // An alert enemy on the ground at (0, 0, 6) facing +x; the hero at the point.
    GoActor& fighter(std::int32_t kind, const D3DXVECTOR3& hero = {0.0f, 0.0f, 19.0f})
    {
        hero_pose({.position = hero});
        GoActor& enemy = add_enemy(kind, {0.0f, 0.0f, 6.0f});
        run(3);
        EXPECT_TRUE(enemy.on_ground);
        actor_ai_set_alert(enemy);
        enemy.facing = 0.0f;
        actor_ai_awareness(enemy);
        return enemy;
    }
    static bool hittable(const GoActor& enemy) { return (enemy.hit_shape.class_bits & HIT_ACTIVE) != 0; }

    // The first attack at a target close by, then the hero 13 away (out of reach, so the attack
    // draws nothing) and the enemy ready with a walk running: the next think's one draw is the
    // blink's.
    GoActor& attacked(std::int32_t kind)
    {
        GoActor& enemy = fighter(kind);
        enemy.ai.target_vector = D3DXVECTOR3(0.5f, 0.0f, 0.0f);
        enemy.ai.target_distance = 0.5f;
        enemy_set_move(enemy, ACTOR_CMD_WALK_TO, 10);
        think(enemy);
        EXPECT_EQ(action(enemy), ACTOR_ACTION_ATTACK);
        run();
        ready(enemy);
        return enemy;
    }
    static void ready(GoActor& enemy)
    {
        enemy.script.RequestAction(ACTOR_ACTION_STAND, false);
        enemy.script.SetAction(ACTOR_ACTION_STAND);
        enemy.ai.cooldown = 0;
        enemy_set_move(enemy, ACTOR_CMD_WALK_TO, 10);
    }
    static void blink(GoActor& enemy, std::int32_t chance)
    {
        rand_arrange([chance](std::span<const std::int32_t> v) { return v[0] % 1000 < chance; }, 1);
        think(enemy);
        EXPECT_EQ(enemy.ai.command_timer, 60);
        EXPECT_EQ(enemy.ai.cooldown, 60);
        // The awareness step that follows every think counts the fade's first tick.
        actor_ai_awareness(enemy);
    }
};

TEST_F(EnemyVanishTest, NoBlinkBeforeTheFirstAttackAndOneAfterAtTheRowsChance)
{
    for (const VanishRow& row : k_rows) {
        SCOPED_TRACE(row.kind);
        GoActor& fresh = fighter(row.kind);
        for (int i = 0; i < 50; ++i) {
            ready(fresh);
            think(fresh);
            ASSERT_EQ(fresh.ai.move_command, ACTOR_CMD_WALK_TO) << "no blink without an attack";
        }
        go_kill(fresh);

        GoActor& enemy = attacked(row.kind);
        rand_arrange([&](std::span<const std::int32_t> v) { return v[0] % 1000 >= row.chance; }, 1);
        think(enemy);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_WALK_TO) << "a draw at the chance";
        blink(enemy, row.chance);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
        go_kill(enemy);
    }
}

// Kind 54 turns to the hero as its blink starts; kind 14 keeps its facing.
TEST_F(EnemyVanishTest, OnlyTheBlinkerFacesTheHeroAsItBlinks)
{
    for (const VanishRow& row : k_rows) {
        SCOPED_TRACE(row.kind);
        GoActor& enemy = attacked(row.kind);
        enemy.facing = 1.0f;
        rand_arrange([&](std::span<const std::int32_t> v) { return v[0] % 1000 < row.chance; }, 1);
        think(enemy);
        ASSERT_EQ(enemy.ai.cooldown, 60);
        const D3DXVECTOR3 to_hero = actor_position(hero()) - actor_position(enemy);
        EXPECT_FLOAT_EQ(enemy.facing, row.faces_hero ? std::atan2(to_hero.z, to_hero.x) : 1.0f);
        go_kill(enemy);
    }
}

// The whole blink in whole ticks: effect 304 on the enemy's matrix and sound 339 as each fade
// starts; hittable through the first half of the fade-out and the last half of the fade-in, never
// while travelling at five times its speed; then back at its base speed within the ring round the
// hero.
TEST_F(EnemyVanishTest, ABlinkFadesTravelsUnseenAndFadesInNearTheHero)
{
    for (const VanishRow& row : k_rows) {
        SCOPED_TRACE(row.kind);
        GoActor& enemy = attacked(row.kind);
        const float base_run = enemy.ai.move_params.run_speed;
        take_sounds();
        blink(enemy, row.chance);
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{339});
        const std::vector<GoEffect*> fading = effects_of(304);
        ASSERT_EQ(fading.size(), 1u);
        EXPECT_EQ(fading[0]->parent_matrix, &enemy.world);
        EXPECT_EQ(enemy.ai.surprise_mark, 1);

        int hittable_out = 0, ticks_out = 0;
        while (enemy.alpha > 0.0f && ticks_out < 100) {
            run();
            ++ticks_out;
            if (hittable(enemy)) ++hittable_out;
        }
        EXPECT_NEAR(hittable_out, 30, 1);
        EXPECT_NEAR(ticks_out, 60, 1);
        const D3DXVECTOR3 to_goal = enemy.ai.set_point - actor_position(hero());
        const float goal = D3DXVec3Length(&to_goal);
        const float half = enemy.ai.target_distance / 2.0f;
        EXPECT_GE(goal, std::min(half, row.ring_lo) - 1e-4f);
        EXPECT_LT(goal, std::max(half, row.ring_hi) + 1e-4f);

        int travel = 0;
        float fastest = 0.0f;
        while (enemy.alpha == 0.0f && travel < 200) {
            EXPECT_FALSE(hittable(enemy));
            fastest = std::max(fastest, enemy.ai.move_params.run_speed);
            run();
            ++travel;
        }
        EXPECT_FLOAT_EQ(fastest, 5.0f * base_run);
        EXPECT_GE(travel, 30);
        EXPECT_LE(travel, 151);
        EXPECT_GE(std::ranges::count(take_sounds(), 339), 1) << "the fade-in's";
        EXPECT_FLOAT_EQ(enemy.ai.move_params.run_speed, base_run);

        int hittable_in = 0, ticks_in = 0;
        while (enemy.alpha < 1.0f && ticks_in < 100) {
            run();
            ++ticks_in;
            if (hittable(enemy)) ++hittable_in;
        }
        EXPECT_NEAR(hittable_in, 30, 1);
        EXPECT_NEAR(ticks_in, 60, 1);
        go_kill(enemy);
    }
}

// Going idle mid fade-out fades it back in from where it was; struck while travelling it is
// back at once.
TEST_F(EnemyVanishTest, IdleReversesTheFadeAndAStrikeEndsTheTravel)
{
    for (const VanishRow& row : k_rows) {
        SCOPED_TRACE(row.kind);
        GoActor& enemy = attacked(row.kind);
        blink(enemy, row.chance);
        run(20);
        const float faded = enemy.alpha;
        ASSERT_LT(faded, 1.0f);
        enemy.ai.state = ACTOR_AI_IDLE;
        run();
        EXPECT_NEAR(enemy.alpha, faded, 2.0f / 60.0f);
        run(3);
        EXPECT_GT(enemy.alpha, faded) << "fading in again";
        go_kill(enemy);

        GoActor& struck = attacked(row.kind);
        blink(struck, row.chance);
        run(61);
        ASSERT_EQ(struck.alpha, 0.0f);
        struck.ai.state = ACTOR_AI_SURPRISED;
        think(struck);
        EXPECT_EQ(struck.alpha, 1.0f);
        EXPECT_TRUE(hittable(struck));
        go_kill(struck);
    }
}

// The travel's end: onto the hero's floor when the hero stands on another level and is in clear
// sight from there; behind a wall, or on the hero's own level, it fades in where it travelled.
TEST_F(EnemyVanishTest, TheArrivalComesToTheHerosFloorOnlyInClearSight)
{
    const struct {
        const char* name;
        D3DXVECTOR3 at;   // the enemy's position as its travel ends
        D3DXVECTOR3 hero; // of the hero's feet
        std::optional<float> lands;
    } cases[] = {
        {"up onto the ledge",
         {-11.0f, 0.5f, 9.0f},
         {-12.5f, ENEMY_ARENA_LEDGE_HEIGHT, 10.5f},
         ENEMY_ARENA_LEDGE_HEIGHT + 0.1f},
        {"down to the floor in sight", {10.0f, 5.0f, -9.0f}, {10.0f, 0.0f, -5.0f}, 0.1f},
        {"down behind the wall", {0.0f, 5.0f, -9.0f}, {0.0f, 0.0f, -5.0f}, std::nullopt},
    };
    for (const VanishRow& row : k_rows) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << row.kind << " " << c.name);
            GoActor& enemy = attacked(row.kind);
            blink(enemy, row.chance);
            run(61);
            ASSERT_EQ(enemy.alpha, 0.0f) << "travelling";
            hero().world._41 = c.hero.x;
            hero().world._42 = c.hero.y + hero().foot_offset;
            hero().world._43 = c.hero.z;
            enemy.world._41 = c.at.x;
            enemy.world._42 = c.at.y;
            enemy.world._43 = c.at.z;
            enemy.ai.command_timer = 0;
            think(enemy);
            EXPECT_EQ(enemy.ai.command_timer, 60) << "fading in";
            EXPECT_NEAR(position(enemy).y, c.lands.value_or(c.at.y), 1e-4f);
            go_kill(enemy);
        }
        // Within 1.0 of the hero's height it is on the hero's level already.
        GoActor& level = attacked(row.kind);
        blink(level, row.chance);
        run(61);
        const float height = position(hero()).y + 0.9f;
        level.world._42 = height;
        level.ai.command_timer = 0;
        think(level);
        EXPECT_FLOAT_EQ(position(level).y, height);
        go_kill(level);
    }
}

} // namespace
