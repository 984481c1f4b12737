// The shooters on the bench: kind 13's burning body, rush and flung fall, kind 15's flame counter,
// its close attack and its answer to the hero's jump, kind 19's mines and roaming, kind 22's
// fountain, kind 25's eggs from their laying to their hatch. A think is called by itself where a
// case rests on its inputs; whole ticks run where the case is the enemy in the world.
#include "doubles/enemy_world.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// The bench's movement block.
constexpr float k_run_factor = 1.6f;

class EnemyShooterTest : public EnemyWorldTest {
protected:
    static void playing(GoActor& enemy, std::int32_t id, std::int32_t mark = 0)
    {
        enemy.script.SetAction(id);
        enemy.script.mark = mark;
    }
    // The next draws pass or fail the chances of n in 1000, in order.
    static void chance_draws(std::initializer_list<std::pair<std::int32_t, bool>> chances)
    {
        const std::vector<std::pair<std::int32_t, bool>> wanted(chances);
        rand_arrange(
            [wanted](std::span<const std::int32_t> v) {
                for (std::size_t i = 0; i < wanted.size(); ++i)
                    if ((v[i] % 1000 < wanted[i].first) != wanted[i].second) return false;
                return true;
            },
            static_cast<int>(wanted.size()));
    }
    static void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& wanted)
    {
        EXPECT_NEAR(got.x, wanted.x, 1e-5f);
        EXPECT_NEAR(got.y, wanted.y, 1e-5f);
        EXPECT_NEAR(got.z, wanted.z, 1e-5f);
    }
    // The flame auras on the enemy (the flame shots' bodies are effect 170 too).
    static std::size_t auras_on(const GoActor& enemy)
    {
        std::size_t count = 0;
        for (const GoEffect* effect : effects_of(170))
            if (effect->parent_matrix == &enemy.world && effect->follow == EFFECT_FOLLOW_PARENT) ++count;
        return count;
    }
    // The layers' young: the live actors of casts 37 and 42.
    static std::vector<GoActor*> young()
    {
        std::vector<GoActor*> found;
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
            if (!(actor->flags & GO_FLAG_DEAD) && (actor->cast == 37 || actor->cast == 42))
                found.push_back(actor);
        }
        return found;
    }
    // Ends the inert actors fill_actors made.
    static void clear_fill()
    {
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
            if (actor->kind == ACTOR_KIND_INERT) go_kill(*actor);
        }
    }
    static const ShotParams& values(const GoXx* shot) { return shot->area<ShotParams>(); }
    static const ShotParams& values(const EnemyWorldShot& shot) { return *shot.params; }
    // The live hit chains: the bodies of the ground-bound shots.
    static int live_chains()
    {
        int count = 0;
        for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
            const auto* object = static_cast<GoXx*>(g_pool_xx.active[i]);
            if (!(object->flags & GO_FLAG_DEAD) && object->role == GOXX_HIT_CHAIN) ++count;
        }
        return count;
    }
    // Clears what earlier cases left: shots, effects and enemies.
    static void clear_world(GoActor& enemy)
    {
        for (const EnemyWorldShot& shot : shots())
            go_kill(*shot.object);
        for (std::int32_t i = 0; i < g_pool_effect.count; ++i)
            go_kill(*static_cast<GoEffect*>(g_pool_effect.active[i]));
        go_kill(enemy);
        obj_sweep_dead();
    }
};

// ---- Kind 13 ----------------------------------------------------------------------------------------

// By the tick counter: a touch attack (strength 0, hold 1, radius 0.48, orbit 0.1) on every
// fourth outside actions 7 and 315, an attached aura 170 on every 64th outside 315, and while
// action 7 plays a flame shot (1, 170) along its velocity at 0.35 on every 20th.
TEST_F(EnemyShooterTest, Kind13BurnsByTheTickCounter)
{
    struct Case {
        const char* name;
        std::int32_t tick, action;
        bool touch, aura, flame;
    };
    const Case cases[] = {
        {"walking, tick 4", 4, ACTOR_ACTION_WALK, true, false, false},
        {"walking, tick 6", 6, ACTOR_ACTION_WALK, false, false, false},
        {"walking, tick 128", 128, ACTOR_ACTION_WALK, true, true, false},
        {"surprised, tick 128", 128, ACTOR_ACTION_SURPRISE, false, false, false},
        {"attacking, tick 40", 40, ACTOR_ACTION_ATTACK, false, false, true},
        {"attacking, tick 30", 30, ACTOR_ACTION_ATTACK, false, false, false},
        {"attacking, tick 320", 320, ACTOR_ACTION_ATTACK, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(13);
        target_at(enemy, 12.0f);
        enemy.ai.cooldown = 100;
        enemy.ai.tick_counter = c.tick;
        enemy.attack = {};
        go_set_velocity(enemy, D3DXVECTOR3(0.03f, 0.0f, -0.04f));
        playing(enemy, c.action);
        enemy_set_move(enemy, ACTOR_CMD_WALK, 50);
        const std::size_t auras = auras_on(enemy);
        think(enemy);
        EXPECT_EQ(enemy.attack.active_ticks != 0, c.touch);
        if (c.touch) {
            EXPECT_EQ(enemy.attack.strength, 0);
            EXPECT_FLOAT_EQ(enemy.attack.shape.radius, 0.48f);
            EXPECT_FLOAT_EQ(enemy.attack.orbit_radius, 0.1f);
            EXPECT_EQ(enemy.attack.orbit_height, 0.0f);
            EXPECT_EQ(enemy.attack.shape.class_bits & 0x10u, 0x10u) << "on the enemies' side";
        }
        EXPECT_EQ(auras_on(enemy), auras + (c.aura ? 1 : 0)) << "attached";
        const std::vector<EnemyWorldShot> flames = shots();
        ASSERT_EQ(flames.size(), c.flame ? 1u : 0u);
        if (c.flame) {
            const ShotParams& flame = values(flames[0]);
            EXPECT_EQ(flame.motion, 1);
            EXPECT_EQ(flame.effect_id, 170);
            EXPECT_FLOAT_EQ(flame.speed, 0.35f);
            EXPECT_EQ(flame.dir, D3DXVECTOR3(0.03f, 0.0f, -0.04f)) << "along its velocity";
            EXPECT_EQ(flame.effect_speed, 1.0f);
        }
        clear_world(enemy);
    }
}

// In the world: a hero standing against it is burnt by its touch.
TEST_F(EnemyShooterTest, Kind13BurnsAHeroItTouches)
{
    hero_pose({.position = {0.0f, 0.0f, 0.0f}});
    run_fraction(0.0f);
    GoActor& enemy = add_enemy(13, {0.4f, 0.0f, 0.0f}, 270); // facing -x, at the hero
    run(2);
    actor_ai_set_alert(enemy);
    // No rush, and none begun while it was made.
    enemy.ai.cooldown = 500;
    playing(enemy, ACTOR_ACTION_WALK);
    enemy_set_move(enemy, ACTOR_CMD_WALK, 100);
    const float hp = hero_hp();
    run(12);
    EXPECT_LT(hero_hp(), hp);
}

// A hurt action stops it for five thinks: not even its touch attack runs; the sixth acts.
TEST_F(EnemyShooterTest, Kind13DoesNothingForFiveThinksAfterAHurtAction)
{
    GoActor& enemy = fighter(13);
    target_at(enemy, 12.0f);
    enemy.ai.cooldown = 100;
    playing(enemy, ACTOR_ACTION_HURT);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        enemy.ai.tick_counter = 8;
        enemy.attack = {};
        think(enemy);
        EXPECT_EQ(enemy.attack.active_ticks != 0, i == 5);
        playing(enemy, ACTOR_ACTION_WALK);
    }
}

// Nearer than 6 with the cooldown out, 15 times in 100 and facing within pi/4: action 7, its own
// rush (command -1) for 90-269 thinks and a cooldown up to 24 past it; otherwise a cooldown of 0
// becomes 8.
TEST_F(EnemyShooterTest, Kind13RushesOutWhenNear)
{
    struct Case {
        const char* name;
        float distance, facing_off;
        bool chance, starts;
    };
    const Case cases[] = {
        {"at 5.9", 5.9f, 0.0f, true, true},
        {"at 5.9, the chance failing", 5.9f, 0.0f, false, false},
        {"at 6.1", 6.1f, 0.0f, true, false},
        {"at 2, 0.8 rad off", 2.0f, 0.8f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(13);
        target_at(enemy, c.distance, c.facing_off);
        enemy.ai.tick_counter = 1;
        enemy.ai.cooldown = 0;
        chance_draws({{150, c.chance}});
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.starts);
        if (c.starts) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_HOLD);
            EXPECT_GE(enemy.ai.command_timer, 90);
            EXPECT_LT(enemy.ai.command_timer, 270);
            EXPECT_GE(enemy.ai.cooldown, enemy.ai.command_timer);
            EXPECT_LT(enemy.ai.cooldown, enemy.ai.command_timer + 25);
        } else {
            EXPECT_EQ(enemy.ai.cooldown, 8);
        }
        go_kill(enemy);
    }
}

// The rush counts its own timer: low at 1.0, its run factor easing toward three times the base,
// standing for the first 30 thinks and running from the 31st; at the timer's end action 0 and a
// walk.
TEST_F(EnemyShooterTest, Kind13RushEasesItsRunAndRunsFromTheThirtyFirstThink)
{
    GoActor& enemy = fighter(13);
    target_at(enemy, 5.0f);
    enemy.ai.tick_counter = 1;
    enemy.ai.cooldown = 0;
    chance_draws({{150, true}});
    think(enemy);
    ASSERT_EQ(enemy.ai.move_command, ACTOR_CMD_HOLD);
    const std::int32_t length = enemy.ai.command_timer;
    for (std::int32_t n = 1; n < length; ++n) {
        enemy.ai.walk_mode = 0;
        think(enemy);
        ASSERT_EQ(enemy.ai.command_timer, length - n);
        EXPECT_EQ(enemy.ai.walk_mode == 2, n >= 31) << n;
        EXPECT_EQ(enemy.ai.hover_params.hover_height, 1.0f);
    }
    EXPECT_NEAR(enemy.ai.move_params.run_speed, 3.0f * k_run_factor, 0.01f);
    think(enemy);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_WALK);
    EXPECT_EQ(action(enemy), ACTOR_ACTION_WALK);
}

// Defeated it is flung: the first tick pays the defeat once and throws it by (a, 0.1, b) within
// 2.5 on the floor, off the ground; a grey flash at counts 60 and 120 and its cry (397) at 120;
// from the 181st tick the usual defeat, which removes it.
TEST_F(EnemyShooterTest, Kind13DefeatIsAFlungFall)
{
    GoActor& enemy = fighter(13);
    enemy.status.hp = 0.0f;
    enemy.flying = 1;
    enemy.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    go_set_velocity(enemy, D3DXVECTOR3(0.05f, 0.0f, 0.05f));
    const float y = position(enemy).y;
    actor_kind13_defeat(enemy);
    take_sounds(); // the defeat's own
    EXPECT_EQ(enemy.flying, 0);
    EXPECT_FALSE(enemy.on_ground);
    EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
    EXPECT_EQ(go_velocity(enemy).x, 0.0f);
    EXPECT_EQ(go_velocity(enemy).z, 0.0f);
    const D3DXVECTOR3 fling = enemy.push_velocity;
    EXPECT_LE(std::fabs(fling.x), 2.5f);
    EXPECT_LE(std::fabs(fling.z), 2.5f);
    EXPECT_NE(fling.x, fling.z) << "two draws";
    EXPECT_FLOAT_EQ(fling.y, 0.1f);
    EXPECT_EQ(enemy.move_speed_x, fling.x);
    EXPECT_FLOAT_EQ(enemy.vertical_speed, 0.1f);
    EXPECT_EQ(enemy.move_speed_z, fling.z);
    EXPECT_FLOAT_EQ(position(enemy).y, y + 0.1f);
    EXPECT_EQ(enemy.script.switches[ANI_SWITCH_JUMPED], 1);

    for (std::uint32_t count = 1; count < 180; ++count) {
        enemy.colour_blend_a = {};
        const float x_speed = enemy.move_speed_x;
        actor_kind13_defeat(enemy);
        EXPECT_FLOAT_EQ(enemy.move_speed_x, x_speed + fling.x) << count;
        const bool flash = count % 60 == 0;
        ASSERT_EQ(enemy.colour_blend_a.rate, flash ? 0.075f : 0.0f) << count;
        if (flash) {
            EXPECT_EQ(enemy.colour_blend_a.to[0], 192.0f);
        }
        EXPECT_EQ(take_sounds(), count == 120 ? std::vector<std::int32_t>{397} : std::vector<std::int32_t>{})
            << count;
    }
    EXPECT_FALSE(enemy.flags & GO_FLAG_DEAD);
    run_while([&] { return !(enemy.flags & GO_FLAG_DEAD); }, 600);
    EXPECT_TRUE(enemy.flags & GO_FLAG_DEAD) << "the usual defeat removes it";
}

// ---- Kind 15 ----------------------------------------------------------------------------------------

// Its flame counter: a shot (1, 170) at 0.1 every 10 counts while action 7 or 8 plays and an aura
// every 64; hurt or surprised the counter waits, so nothing fires however long it lasts, and once
// it fights on the next shot comes ten thinks after the last.
TEST_F(EnemyShooterTest, Kind15FlameCounterWaitsWhileHurtOrSurprised)
{
    for (const std::int32_t waiting : {ACTOR_ACTION_HURT, ACTOR_ACTION_SURPRISE}) {
        SCOPED_TRACE(waiting);
        GoActor& enemy = fighter(15);
        target_at(enemy, 12.0f);
        enemy.ai.cooldown = 100;
        playing(enemy, ACTOR_ACTION_ATTACK2);
        std::vector<int> shot_thinks, aura_thinks;
        for (int n = 0; n < 300; ++n) {
            const std::size_t fired = shots().size(), auras = auras_on(enemy);
            think(enemy);
            if (shots().size() > fired) shot_thinks.push_back(n);
            if (auras_on(enemy) > auras) aura_thinks.push_back(n);
        }
        ASSERT_GE(shot_thinks.size(), 20u);
        EXPECT_EQ(shot_thinks[1] - shot_thinks[0], 10);
        EXPECT_FLOAT_EQ(values(shots().back()).speed, 0.1f);
        EXPECT_EQ(values(shots().back()).effect_id, 170);
        ASSERT_GE(aura_thinks.size(), 4u);
        EXPECT_EQ(aura_thinks[1] - aura_thinks[0], 64);

        // Hurt just after a shot.
        while (true) {
            const std::size_t fired = shots().size();
            think(enemy);
            if (shots().size() > fired) break;
        }
        playing(enemy, waiting);
        const std::size_t fired = shots().size(), auras = auras_on(enemy);
        for (int n = 0; n < 300; ++n)
            think(enemy);
        EXPECT_EQ(auras_on(enemy), auras) << "no aura while it waits";
        playing(enemy, ACTOR_ACTION_ATTACK2);
        for (int n = 1; n <= 10; ++n) {
            think(enemy);
            EXPECT_EQ(shots().size(), fired + (n == 10 ? 1 : 0)) << n;
        }
        clear_world(enemy);
    }
}

// Within 3.15, ready and facing within pi/4: action 8. Beyond it, while the hero jumps (action 3)
// and it is ready: action 7 with the chance of 90 in 1000 facing within pi/4, else a cooldown of 3.
// Either stops it 80 ticks with a cooldown of 95-189. Without a hero nothing answers.
TEST_F(EnemyShooterTest, Kind15AttacksCloseAndAnswersTheHerosJump)
{
    struct Case {
        const char* name;
        float distance, facing_off;
        std::int32_t hero_action;
        bool hero, chance;
        std::int32_t action;   // what it plays after
        std::int32_t cooldown; // -1: the start's
    };
    const Case cases[] = {
        {"close", 3.1f, 0.0f, ACTOR_ACTION_STAND, true, false, ACTOR_ACTION_ATTACK2, -1},
        {"close, 0.8 rad off", 3.1f, 0.8f, ACTOR_ACTION_JUMP, true, true, ACTOR_ACTION_WALK, 0},
        {"the hero jumping", 5.0f, 0.0f, ACTOR_ACTION_JUMP, true, true, ACTOR_ACTION_ATTACK, -1},
        {"the hero jumping, the chance failing", 5.0f, 0.0f, ACTOR_ACTION_JUMP, true, false,
         ACTOR_ACTION_WALK, 3},
        {"the hero jumping, 0.8 rad off", 5.0f, 0.8f, ACTOR_ACTION_JUMP, true, true, ACTOR_ACTION_WALK, 3},
        {"the hero standing", 5.0f, 0.0f, ACTOR_ACTION_STAND, true, true, ACTOR_ACTION_WALK, 0},
        {"no hero", 5.0f, 0.0f, ACTOR_ACTION_JUMP, false, true, ACTOR_ACTION_WALK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(15);
        hero_pose({.position = {15.0f, 0.0f, -15.0f}, .action = c.hero_action});
        run_fraction(0.0f);
        target_at(enemy, c.distance, c.facing_off);
        enemy.ai.cooldown = 0;
        playing(enemy, ACTOR_ACTION_WALK);
        GoActor* hero_actor = g_player;
        if (!c.hero) g_player = nullptr;
        chance_draws({{90, c.chance}});
        think(enemy);
        g_player = hero_actor;
        EXPECT_EQ(action(enemy), c.action);
        if (c.cooldown >= 0) {
            EXPECT_EQ(enemy.ai.cooldown, c.cooldown);
        } else {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(enemy.ai.command_timer, 80);
            EXPECT_GE(enemy.ai.cooldown, 95);
            EXPECT_LT(enemy.ai.cooldown, 190);
        }
        go_kill(enemy);
    }
}

// It walks 40-189 ticks, then 45 times in 100 stands 60-509, near or far.
TEST_F(EnemyShooterTest, Kind15StandsOftenAtAnyDistance)
{
    for (const bool stands : {true, false}) {
        SCOPED_TRACE(stands);
        GoActor& enemy = fighter(15);
        target_at(enemy, 4.0f, k_pi);
        enemy.ai.cooldown = 100;
        enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
        rand_arrange([stands](std::span<const std::int32_t> v) { return (v[1] % 1000 < 450) == stands; }, 2);
        think(enemy);
        EXPECT_EQ(enemy.ai.move_command, stands ? ACTOR_CMD_STOP : ACTOR_CMD_RUN_TO);
        EXPECT_GE(enemy.ai.command_timer, stands ? 60 : 40);
        EXPECT_LT(enemy.ai.command_timer, stands ? 510 : 190);
        go_kill(enemy);
    }
}

// Before a step it hops up it at 0.175, lifted at once; on the open floor it does not.
TEST_F(EnemyShooterTest, Kind15HopsUpAStep)
{
    for (const bool before_step : {true, false}) {
        SCOPED_TRACE(before_step);
        GoActor& enemy = fighter(15, {ENEMY_ARENA_STEP.x - 1.4f, 0.0f, 4.0f});
        // Brought there only now, so that no idle think hopped it.
        enemy.world._43 = before_step ? 0.0f : 4.0f;
        target_at(enemy, 12.0f);
        enemy.ai.cooldown = 100;
        const float y = position(enemy).y;
        think(enemy);
        EXPECT_EQ(!enemy.on_ground, before_step);
        if (before_step) {
            EXPECT_FLOAT_EQ(enemy.vertical_speed, 0.175f);
            EXPECT_FLOAT_EQ(position(enemy).y, y + 0.175f);
        }
        go_kill(enemy);
    }
}

// ---- Kind 19 ----------------------------------------------------------------------------------------

// In a drop phase, puffs (196, not attached) every 60 tick counters and a mine every 50 (its first
// interval); while its attack plays every 15 and every 10.
TEST_F(EnemyShooterTest, Kind19DropsPuffsAndMinesByTheTickCounter)
{
    struct Case {
        const char* name;
        bool drop_phase, attacking;
        std::int32_t tick;
        bool puff, mine;
    };
    const Case cases[] = {
        {"dropping, tick 60", true, false, 60, true, false},
        {"dropping, tick 50", true, false, 50, false, true},
        {"dropping, tick 300", true, false, 300, true, true},
        {"dropping, tick 61", true, false, 61, false, false},
        {"attacking, tick 15", false, true, 15, true, false},
        {"attacking, tick 20", false, true, 20, false, true},
        {"attacking, tick 30", false, true, 30, true, true},
        {"neither, tick 300", false, false, 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(19);
        target_at(enemy, 12.0f);
        enemy.ai.tick_counter = 1;
        if (c.drop_phase) {
            chance_draws({{50, true}}); // a drop phase starts
            think(enemy);
            enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
        } else {
            enemy.ai.cooldown = 100;
            playing(enemy, c.attacking ? ACTOR_ACTION_ATTACK : ACTOR_ACTION_WALK, 2);
        }
        enemy.ai.tick_counter = c.tick;
        const std::size_t puffs = effects_of(196).size();
        think(enemy);
        const std::vector<GoEffect*> now = effects_of(196);
        ASSERT_EQ(now.size(), puffs + (c.puff ? 1 : 0));
        if (c.puff) {
            EXPECT_EQ(now.back()->follow, EFFECT_FOLLOW_NONE);
        }
        const std::vector<EnemyWorldShot> mines = shots();
        ASSERT_EQ(mines.size(), c.mine ? 1u : 0u);
        if (c.mine) {
            const ShotParams& mine = values(mines[0]);
            const D3DXVECTOR3 at = position(enemy);
            EXPECT_EQ(mine.motion, 9);
            EXPECT_EQ(mine.effect_id, 307);
            EXPECT_EQ(mine.dir, D3DXVECTOR3(0.0f, -1.0f, 0.0f));
            EXPECT_FLOAT_EQ(mine.speed, 0.09f);
            EXPECT_EQ(mine.motion_a, 1.0f);
            EXPECT_LE(std::fabs(mine.pos.x - at.x), 1.5f);
            EXPECT_LE(std::fabs(mine.pos.y - at.y), 0.5f);
            EXPECT_LE(std::fabs(mine.pos.z - at.z), 1.5f);
        }
        clear_world(enemy);
    }
}

// The mine's own pod lets its body go (killed, unhittable, with the layer's ATK) and its effect
// takes a scale of 1.1-2.3 following the mine and the layer's status; a pod of another owner made
// earlier keeps its body.
TEST_F(EnemyShooterTest, Kind19MineLetsOnlyItsOwnBodyGo)
{
    GoActor& enemy = fighter(19);
    // Made after the bench's ticks, which would end a pod whose effect shows nothing.
    GoActor& other = add_enemy(3, {-10.0f, 0.0f, -10.0f});
    ShotSpawn pod{};
    pod.owner = ObjHandle<GoBase>(&other);
    pod.motion = 9;
    pod.effect_id = 133;
    pod.pos = D3DXVECTOR3(-10.0f, 1.0f, -10.0f);
    pod.dir = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    pod.effect_speed = 1.0f;
    GoXx* other_pod = goxx_spawn_shot(pod);
    ASSERT_NE(other_pod, nullptr);
    const GoBase* other_body = values(other_pod).owner.get();
    ASSERT_NE(other_body, nullptr);
    ASSERT_EQ(live_chains(), 1);

    enemy.status.atk = 37.0f;
    enemy.status.def = 12.0f;
    target_at(enemy, 12.0f);
    enemy.ai.cooldown = 100;
    playing(enemy, ACTOR_ACTION_ATTACK, 2);
    enemy.ai.tick_counter = 20;
    think(enemy);
    std::vector<EnemyWorldShot> all = shots();
    ASSERT_EQ(all.size(), 2u);
    const EnemyWorldShot& mine = all[1];
    EXPECT_EQ(values(mine).owner.get(), nullptr) << "its body let go";
    EXPECT_EQ(live_chains(), 1) << "its body killed";
    EXPECT_EQ(values(other_pod).owner.get(), other_body) << "the other pod keeps its body";
    EXPECT_NE(other_body->hit_shape.class_bits & HIT_ACTIVE, 0u);
    const GoEffect* effect = values(mine).body_effect.get();
    ASSERT_NE(effect, nullptr);
    EXPECT_GE(effect->scale.x, 1.1f);
    EXPECT_LT(effect->scale.x, 2.3f);
    EXPECT_EQ(effect->scale.y, effect->scale.x);
    EXPECT_EQ(effect->scale.z, effect->scale.x);
    EXPECT_EQ(effect->follow, EFFECT_FOLLOW_PARENT);
    EXPECT_EQ(effect->parent_matrix, &mine.object->world);
    EXPECT_EQ(effect->status.atk, 37.0f);
    EXPECT_EQ(effect->status.def, 12.0f);
}

// A new set point lies within 8 of the hero on x and z, its squared flat distance from the layer
// 2 or more; with the hero nowhere finite the redraw ends; without a hero the old point stands.
TEST_F(EnemyShooterTest, Kind19RoamsToPointsRoundTheHeroAwayFromItself)
{
    GoActor& enemy = fighter(19, {2.0f, 0.0f, 2.0f});
    hero_pose({.position = {3.0f, 0.0f, 2.0f}});
    run_fraction(0.0f);
    target_at(enemy, 1.0f, k_pi);
    const D3DXVECTOR3 hero_at = position(hero());
    for (int n = 0; n < 64; ++n) {
        enemy.ai.cooldown = 100;
        enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
        think(enemy);
        const D3DXVECTOR3 p = enemy.ai.set_point;
        EXPECT_LE(std::fabs(p.x - hero_at.x), 8.0f);
        EXPECT_LE(std::fabs(p.z - hero_at.z), 8.0f);
        const D3DXVECTOR3 at = position(enemy);
        EXPECT_GE((p.x - at.x) * (p.x - at.x) + (p.z - at.z) * (p.z - at.z), 2.0f) << n;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    hero().world._41 = nan;
    enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
    think(enemy); // ends
    EXPECT_TRUE(std::isnan(enemy.ai.set_point.x));
    hero().world._41 = hero_at.x;

    GoActor* hero_actor = g_player;
    g_player = nullptr;
    enemy.ai.set_point = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
    enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
    think(enemy);
    g_player = hero_actor;
    EXPECT_EQ(enemy.ai.set_point, D3DXVECTOR3(1.0f, 0.0f, 1.0f));
}

// Its attack (action 7, a stop of 50, cooldown 50-64) only within 8 and outside a drop phase.
TEST_F(EnemyShooterTest, Kind19AttacksOnlyNearAndOutsideADropPhase)
{
    struct Case {
        const char* name;
        float distance;
        bool drop_phase, starts;
    };
    const Case cases[] = {
        {"at 7.9", 7.9f, false, true},
        {"at 8.1", 8.1f, false, false},
        {"at 4, a drop phase starting", 4.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(19);
        target_at(enemy, c.distance);
        enemy.ai.tick_counter = 1;
        enemy.ai.cooldown = 0;
        chance_draws({{50, c.drop_phase}, {100, true}});
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.starts);
        if (c.starts) {
            EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(enemy.ai.command_timer, 50);
            EXPECT_GE(enemy.ai.cooldown, 50);
            EXPECT_LT(enemy.ai.cooldown, 65);
        }
        go_kill(enemy);
    }
}

// ---- Kind 25 ----------------------------------------------------------------------------------------

// It starts laying (action 7, the stop for 90 ticks, a cooldown of 90-209) at once within 0.75 and
// by a chance of 20 in 1000 within a flat 4.5, but never while it holds an egg or 40 actors live.
TEST_F(EnemyShooterTest, Kind25LaysOnlyWithNoEggHeldAndRoomForTheYoung)
{
    struct Case {
        const char* name;
        float distance;
        bool egg_held;
        std::int32_t live;
        bool chance, starts;
    };
    const Case cases[] = {
        {"close", 0.5f, false, 0, false, true},
        {"at 4.4", 4.4f, false, 0, true, true},
        {"at 4.4, the chance failing", 4.4f, false, 0, false, false},
        {"at 4.6", 4.6f, false, 0, true, false},
        {"close, an egg held", 0.5f, true, 0, true, false},
        {"close, 39 live", 0.5f, false, 39, true, true},
        {"close, 40 live", 0.5f, false, 40, true, false},
    };
    lasting_effect(195);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& layer = fighter(25);
        target_at(layer, c.distance);
        layer.ai.cooldown = 0;
        if (c.egg_held) {
            playing(layer, ACTOR_ACTION_ATTACK, 1);
            think(layer);
            ASSERT_EQ(eggs().size(), 1u);
            layer.ai.cooldown = 0;
        }
        playing(layer, ACTOR_ACTION_WALK);
        fill_actors(c.live);
        chance_draws({{20, c.chance}});
        think(layer);
        EXPECT_EQ(action(layer) == ACTOR_ACTION_ATTACK, c.starts);
        if (c.starts) {
            EXPECT_EQ(layer.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(layer.ai.command_timer, 90);
            EXPECT_GE(layer.ai.cooldown, 90);
            EXPECT_LT(layer.ai.cooldown, 210);
        }
        EXPECT_EQ(layer.ai.hover_params.hover_height, 7.0f);
        clear_fill();
        clear_world(layer);
    }
}

// At mark 1 of its attack an egg (195) comes out 1.2 behind its attack facing and 0.3 below, on the
// row out of water even while the layer is submerged, and not attached to it.
TEST_F(EnemyShooterTest, Kind25LaysAnEggBehindItAtMarkOne)
{
    lasting_effect(195);
    GoActor& layer = fighter(25);
    target_at(layer, 12.0f);
    layer.ai.cooldown = 100;
    layer.attack_facing = 0.5f;
    layer.submerged = 1;
    playing(layer, ACTOR_ACTION_ATTACK, 0);
    think(layer);
    EXPECT_TRUE(eggs().empty()) << "before the mark";
    playing(layer, ACTOR_ACTION_ATTACK, 1);
    think(layer);
    const std::vector<GoEffect*> laid = eggs();
    ASSERT_EQ(laid.size(), 1u);
    const GoEffect& egg = *laid[0];
    expect_near(matrix_position(egg.world), position(layer) + D3DXVECTOR3(1.2f * std::cos(0.5f + k_pi), -0.3f,
                                                                          1.2f * std::sin(0.5f + k_pi)));
    EXPECT_EQ(egg.render_row, EFFECT_ROW);
    EXPECT_EQ(egg.follow, EFFECT_FOLLOW_NONE);
    EXPECT_EQ(egg.side, 1) << "the enemies'";
}

// The egg falls drifting along the layer's back, comes to rest half a unit over what it meets and at
// count 64 hatches on a floor: cast 42 two levels below the layer or cast 37 four below (never below
// level 1), with half the experience and a quarter of the gold, the cry 362 at the layer. On the
// steep face or over the floor's edge nothing hatches.
TEST_F(EnemyShooterTest, Kind25EggFallsLandsAndHatchesOnlyOnAFloor)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 layer_at;
        std::int32_t level;
        bool hatches;
    };
    // Facing +z, the egg drifts toward -z.
    const Case cases[] = {
        {"on the floor, level 30", {0.0f, 7.0f, 8.0f}, 30, true},
        {"on the floor, level 2", {0.0f, 7.0f, 8.0f}, 2, true},
        {"on the steep face", {ENEMY_ARENA_STEEP.x, 7.0f, ENEMY_ARENA_STEEP.z + 3.5f}, 30, false},
        {"over the edge", {ENEMY_ARENA_HALF + 1.0f, 7.0f, -14.0f}, 30, false}, // past the post floors
    };
    lasting_effect(195);
    enemy_world_record(42, 31);
    enemy_world_record(37, 26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& layer = add_enemy(25, {0.0f, 0.0f, 12.0f}, 0, c.level);
        actor_set_position(c.layer_at, layer, k_pi / 2.0f);
        layer.attack_facing = k_pi / 2.0f;
        playing(layer, ACTOR_ACTION_ATTACK, 1);
        think(layer);
        ASSERT_EQ(eggs().size(), 1u);
        GoEffect& egg = *eggs()[0];
        const D3DXVECTOR3 laid = matrix_position(egg.world);
        // Only the egg moves: the layer thinks no more.
        play_flag(GF_AI_FROZEN) = 1;
        take_sounds();
        run(132 - 64 - 1);
        EXPECT_TRUE(young().empty()) << "not before count 64";
        const D3DXVECTOR3 rest = matrix_position(egg.world);
        EXPECT_LT(rest.z, laid.z) << "drifted along its heading";
        if (c.hatches) {
            EXPECT_NEAR(rest.y, 0.5f, 1e-3f) << "resting over the floor";
        }
        run();
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_EQ(std::ranges::count(sounds, 362), c.hatches ? 1 : 0);
        const std::vector<GoActor*> hatched = young();
        ASSERT_EQ(hatched.size(), c.hatches ? 1u : 0u);
        if (c.hatches) {
            const GoActor& one = *hatched[0];
            const std::int32_t below = one.cast == 42 ? 2 : 4;
            EXPECT_EQ(one.status.level, std::max(1, c.level - below));
            EXPECT_EQ(one.ai.state, ACTOR_AI_INIT);
            EXPECT_NEAR(position(one).x, rest.x, 1e-4f);
            EXPECT_NEAR(position(one).z, rest.z, 1e-4f);
            GoActor& plain = *actor_spawn_by_cast(one.cast, {0.0f, 0.0f, -12.0f}, 0, one.status.level);
            EXPECT_GT(plain.status.exp, 0.0f);
            EXPECT_FLOAT_EQ(one.status.exp, 0.5f * plain.status.exp);
            EXPECT_EQ(one.status.gold, plain.status.gold / 4);
            go_kill(plain);
        }
        run(64);
        EXPECT_EQ(young().size(), c.hatches ? 1u : 0u) << "one hatch an egg";
        play_flag(GF_AI_FROZEN) = 0;
        for (GoActor* one : young())
            go_kill(*one);
        clear_world(layer);
    }
}

// An egg that drifts into a wall slides down it to the floor at its foot and hatches there, on the
// layer's side: resting half a unit over every face it met, it climbed the wall half a unit a tick,
// over its top or through a roof on it, and the young came out of the layer's hall.
TEST_F(EnemyShooterTest, Kind25EggSlidesDownAWallItDriftsInto)
{
    lasting_effect(195);
    enemy_world_record(42, 31);
    enemy_world_record(37, 26);
    GoActor& layer = add_enemy(25, {0.0f, 0.0f, 12.0f}, 0, 30);
    // Facing +z, the egg drifts toward -z, into the wall's north face.
    actor_set_position({0.0f, 2.5f, ENEMY_ARENA_WALL_Z + 2.0f}, layer, k_pi / 2.0f);
    layer.attack_facing = k_pi / 2.0f;
    playing(layer, ACTOR_ACTION_ATTACK, 1);
    think(layer);
    ASSERT_EQ(eggs().size(), 1u);
    const GoEffect& egg = *eggs()[0];
    const D3DXVECTOR3 laid = matrix_position(egg.world);
    play_flag(GF_AI_FROZEN) = 1;
    for (int tick = 0; tick < 132 - 64 - 1; ++tick) {
        run();
        const D3DXVECTOR3 at = matrix_position(egg.world);
        ASSERT_LE(at.y, laid.y) << "tick " << tick << ": risen up the wall";
        ASSERT_GT(at.z, ENEMY_ARENA_WALL_Z) << "tick " << tick << ": past the wall";
    }
    EXPECT_NEAR(matrix_position(egg.world).y, 0.5f, 1e-3f) << "resting over the floor at the wall's foot";
    run();
    const std::vector<GoActor*> hatched = young();
    ASSERT_EQ(hatched.size(), 1u);
    EXPECT_GT(position(*hatched[0]).z, ENEMY_ARENA_WALL_Z);
    play_flag(GF_AI_FROZEN) = 0;
    go_kill(*hatched[0]);
    clear_world(layer);
}

// Defeated, the layer still carries its egg's fall; once the defeat has removed it, before the egg's
// count of 64, the egg falls no more and nothing hatches.
TEST_F(EnemyShooterTest, Kind25EggFliesOnThroughTheDefeatAndEndsUnhatched)
{
    lasting_effect(195);
    enemy_world_record(42, 31);
    enemy_world_record(37, 26);
    GoActor& layer = add_enemy(25, {0.0f, 0.0f, 12.0f}, 0, 30);
    const ObjHandle<GoActor> held(&layer);
    actor_set_position({0.0f, 7.0f, 12.0f}, layer, k_pi / 2.0f);
    playing(layer, ACTOR_ACTION_ATTACK, 1);
    think(layer);
    ASSERT_EQ(eggs().size(), 1u);
    const GoEffect& egg = *eggs()[0];
    const float laid_y = matrix_position(egg.world).y;
    layer.status.hp = 0.0f;
    run(10);
    EXPECT_LT(matrix_position(egg.world).y, laid_y - 0.3f) << "falling while its layer is defeated";
    // Swept as each frame ends.
    for (int tick = 0; tick < 132; ++tick) {
        run();
        obj_sweep_dead();
    }
    EXPECT_FALSE(held) << "removed";
    EXPECT_TRUE(young().empty());
}

// ---- Kind 22 ----------------------------------------------------------------------------------------

// It never walks (a stop of 0 ticks whenever no command runs) and nothing pushes it. It attacks at
// once within 0.75, 7 times in 100 within 10, on the ground: a stop of 75, a cooldown of 135-254;
// with no start a cooldown of 0 becomes 3.
TEST_F(EnemyShooterTest, Kind22StandsAndStartsItsSprayNear)
{
    struct Case {
        const char* name;
        float distance;
        bool airborne, chance, starts;
    };
    const Case cases[] = {
        {"close", 0.5f, false, false, true},
        {"at 9.9", 9.9f, false, true, true},
        {"at 9.9, the chance failing", 9.9f, false, false, false},
        {"at 10.1", 10.1f, false, true, false},
        {"close, in the air", 0.5f, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& enemy = fighter(22);
        EXPECT_EQ(enemy.cast_flags & 0x2000040u, 0x2000040u);
        target_at(enemy, c.distance, 2.0f);
        enemy_set_move(enemy, ACTOR_CMD_NONE, 0);
        enemy.on_ground = c.airborne ? 0 : 1;
        enemy.ai.cooldown = 0;
        chance_draws({{70, c.chance}});
        think(enemy);
        EXPECT_EQ(action(enemy) == ACTOR_ACTION_ATTACK, c.starts);
        EXPECT_EQ(enemy.ai.move_command, ACTOR_CMD_STOP_TURN);
        if (c.starts) {
            EXPECT_EQ(enemy.ai.command_timer, 75);
            EXPECT_GE(enemy.ai.cooldown, 135);
            EXPECT_LT(enemy.ai.cooldown, 255);
        } else {
            EXPECT_EQ(enemy.ai.command_timer, 0);
            EXPECT_EQ(enemy.ai.cooldown, 3);
        }
        go_kill(enemy);
    }
}

// On every think of mark 1: eight drops (1, 319) at 0.1 with a drop of 0.004, at angles base +
// i pi/4, the base 0 and pi/8 by turns, tilted by e = D / 10 (0.7854 beyond 10); each drop takes
// its six draws in the order start x, start z, start y, direction x, z, y.
TEST_F(EnemyShooterTest, Kind22SpraysEightDropsTurnedByTurns)
{
    struct Case {
        float distance, tilt;
    };
    const Case cases[] = {{5.0f, 0.5f}, {10.0f, 1.0f}, {12.0f, 0.7854f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        GoActor& enemy = fighter(22);
        target_at(enemy, c.distance);
        enemy.ai.cooldown = 100;
        playing(enemy, ACTOR_ACTION_ATTACK, 1);
        const D3DXVECTOR3 at = position(enemy);
        for (const float base : {0.0f, k_pi / 8.0f}) {
            SCOPED_TRACE(base);
            math_rand_seed();
            math_rand_discard(7);
            struct Drop {
                D3DXVECTOR3 start, dir;
            };
            std::vector<Drop> expected;
            for (int i = 0; i < 8; ++i) {
                const float a = base + static_cast<float>(i) * k_pi / 4.0f;
                const float out_x = std::cos(a) * std::sin(c.tilt), out_z = std::sin(a) * std::sin(c.tilt);
                const float sx = math_rand_range(-0.25f, 0.25f), sz = math_rand_range(-0.25f, 0.25f);
                const float sy = math_rand_range(-1.0f, 0.5f);
                const float dx = math_rand_range(-0.03f, 0.03f), dz = math_rand_range(-0.03f, 0.03f);
                const float dy = math_rand_range(-0.3f, 0.3f);
                expected.push_back({at + D3DXVECTOR3(sx + out_x, sy, sz + out_z),
                                    D3DXVECTOR3(out_x + dx, 2.0f * std::cos(c.tilt) + dy, out_z + dz)});
            }
            math_rand_seed();
            math_rand_discard(7);
            think(enemy);
            const std::vector<EnemyWorldShot> drops = shots();
            ASSERT_EQ(drops.size(), 8u);
            for (std::size_t i = 0; i < 8; ++i) {
                const ShotParams& drop = values(drops[i]);
                EXPECT_EQ(drop.motion, 1);
                EXPECT_EQ(drop.effect_id, 319);
                EXPECT_FLOAT_EQ(drop.speed, 0.1f);
                EXPECT_FLOAT_EQ(drop.drop, 0.004f);
                SCOPED_TRACE(i);
                expect_near(drop.pos, expected[i].start);
                expect_near(drop.dir, expected[i].dir);
            }
            for (const EnemyWorldShot& drop : drops)
                go_kill(*drop.object);
            obj_sweep_dead();
        }
        go_kill(enemy);
    }
}

} // namespace
