// The guarded sentinel on the bench: its start, the escorts it calls once it is the last enemy,
// its lowered guard once they fall, its five patterns of shots and what holds its fire, and its
// keep-out. A think is called by itself where a case rests on its inputs; whole ticks run where
// the case is the sentinel in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_kind = 84;
constexpr std::int32_t k_escort_casts[] = {167, 166, 171};
constexpr std::int32_t k_escort_kinds[] = {74, 73, 78};
const D3DXVECTOR3 k_escort_points[] = {{-6.8f, 20.0f, 6.5f}, {6.8f, 20.0f, 6.5f}, {0.0f, 20.0f, 8.5f}};
const D3DXVECTOR3 k_home{0.0f, 0.0f, 4.0f};

// The hero gone for a scope, back as it was after.
class NoHero {
public:
    NoHero() : m_hero(g_player) { g_player = nullptr; }
    ~NoHero() { g_player = m_hero; }
    NoHero(const NoHero&) = delete;
    NoHero& operator=(const NoHero&) = delete;

private:
    GoActor* m_hero;
};

// What one think fired.
struct Fired {
    std::vector<EnemyWorldShot> shots;
    std::vector<std::int32_t> sounds;
};

class EnemySentinelTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        for (std::int32_t id : {91, 109, 133, 246, 39})
            lasting_effect(id);
        for (const std::int32_t kind : k_escort_kinds)
            enemy_world_record(enemy_world_cast(kind), kind);
    }
    PlayFlagsScope m_flags;

    // Every shot, its hit chain, every particle and effect removed and swept, so that a long run
    // keeps room in the pools.
    static void clear_shots()
    {
        for (std::int32_t i = 0; i < g_pool_xx.count; ++i)
            go_kill(*static_cast<GoXx*>(g_pool_xx.active[i]));
        for (std::int32_t i = 0; i < g_pool_particle.count; ++i)
            go_kill(*static_cast<GoParticle*>(g_pool_particle.active[i]));
        for (std::int32_t i = 0; i < g_pool_effect.count; ++i)
            go_kill(*static_cast<GoEffect*>(g_pool_effect.active[i]));
        obj_sweep_dead();
    }
    static std::vector<GoActor*> escorts()
    {
        std::vector<GoActor*> found;
        for (const std::int32_t cast : k_escort_casts)
            for (GoActor* escort : actors_of_cast(cast))
                found.push_back(escort);
        return found;
    }

    // A sentinel at its place whose escorts have fallen: in its patterns, the hero `distance`
    // ahead along its facing (+z), the cooldown out, on the ground.
    GoActor& fighting(float distance = 5.0f)
    {
        hero_pose({.position = k_home + D3DXVECTOR3(0.0f, 0.0f, distance)});
        GoActor& sentinel = add_enemy(k_kind, k_home);
        run(2);
        for (GoActor* escort : escorts())
            actor_kill(*escort);
        run();
        EXPECT_EQ(sentinel.status.def, 300.0f);
        aim(sentinel, distance);
        return sentinel;
    }
    static void aim(GoActor& sentinel, float distance)
    {
        sentinel.facing = k_pi / 2.0f;
        target_ahead(sentinel, distance);
        sentinel.on_ground = 1;
        sentinel.ai.cooldown = 0;
    }
    // One think with the cooldown run out and no command running; the shots it made.
    Fired fire_once(GoActor& sentinel)
    {
        sentinel.ai.cooldown = 0;
        enemy_set_move(sentinel, ACTOR_CMD_NONE, 0);
        const std::size_t before = shots().size();
        take_sounds();
        think(sentinel);
        std::vector<EnemyWorldShot> all = shots();
        return {{all.begin() + static_cast<std::ptrdiff_t>(before), all.end()}, take_sounds()};
    }
};

bool has(const std::vector<std::int32_t>& sounds, std::int32_t id)
{
    return std::ranges::find(sounds, id) != sounds.end();
}

} // namespace

// Its first think: row 75's movement block at 0.75 x the speed and 1.25 x the turn rate, the
// battle and the no-drops flag set, DEF 999, alert. Its record's spawn type 0 counts it once among
// the live enemies; with the enemies' spawn type it would count twice, and no escort comes.
TEST_F(EnemySentinelTest, StartsTheBattleGuardedAndCountsItselfOnce)
{
    EnemyInfo& row = enemy_row(k_kind);
    row.move.turn_rate = 0.2f;
    row.move.move_factor = 0.08f;
    GoActor& sentinel = add_enemy(k_kind, k_home);
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), 1);
    think(sentinel);
    EXPECT_EQ(sentinel.ai.state, ACTOR_AI_ALERT);
    EXPECT_FLOAT_EQ(sentinel.ai.move_params.turn_rate, 0.25f);
    EXPECT_FLOAT_EQ(sentinel.ai.move_params.move_factor, 0.06f);
    EXPECT_FLOAT_EQ(sentinel.ai.move_params.run_speed, row.move.run_speed);
    EXPECT_EQ(play_flag(GF_BATTLE), 1);
    EXPECT_EQ(play_flag(GF_NO_DROPS), 1);
    EXPECT_EQ(sentinel.status.def, 999.0f);
    clear_actors();

    play_flag(GF_LIVE_ENEMIES) = 0;
    GoActor& twice = add_actor(enemy_world_cast(k_kind), k_kind, k_home, 90, ACTOR_SPAWN_ENEMY);
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), 2);
    run(5);
    EXPECT_TRUE(escorts().empty());
    EXPECT_EQ(twice.status.def, 999.0f);
}

// Alone, it calls its escorts on its first alert think: casts 167, 166 and 171 at their points 20
// up, facing as it faces, in AI state 0 at its level with its own parent and 30 less ATK than the
// level gives; they fall to the floor and think as their kinds.
TEST_F(EnemySentinelTest, CallsItsEscortsWhenItIsTheLast)
{
    GoActor& sentinel = add_enemy(k_kind, k_home, 90, 7);
    think(sentinel);
    sentinel.facing = 1.0f;
    think(sentinel);
    const std::vector<GoActor*> called = escorts();
    ASSERT_EQ(called.size(), 3u);
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), 4);
    for (std::size_t i = 0; i < called.size(); ++i) {
        SCOPED_TRACE(i);
        const GoActor& escort = *called[i];
        EXPECT_EQ(escort.cast, k_escort_casts[i]);
        EXPECT_EQ(escort.kind, k_escort_kinds[i]);
        EXPECT_FLOAT_EQ(position(escort).x, k_escort_points[i].x);
        EXPECT_FLOAT_EQ(position(escort).z, k_escort_points[i].z);
        EXPECT_GT(position(escort).y, 15.0f);
        EXPECT_FLOAT_EQ(escort.facing, 1.0f);
        EXPECT_EQ(escort.ai.state, ACTOR_AI_INIT);
        EXPECT_EQ(escort.ai.parent.get(), &sentinel);
        EXPECT_EQ(escort.status.level, sentinel.status.level);
        GoActor* plain =
            actor_spawn_child(sentinel, escort.cast, D3DXVECTOR3(0.0f, 0.0f, 0.0f), sentinel.status.level, 1);
        ASSERT_NE(plain, nullptr);
        EXPECT_FLOAT_EQ(escort.status.atk, plain->status.atk - 30.0f);
        EXPECT_FLOAT_EQ(escort.status.max_hp, plain->status.max_hp);
        go_kill(*plain);
    }
    std::vector<float> lowest(called.size(), 20.0f);
    for (int tick = 0; tick < 120; ++tick) {
        run();
        for (std::size_t i = 0; i < called.size(); ++i)
            lowest[i] = std::min(lowest[i], position(*called[i]).y - called[i]->foot_offset);
    }
    for (std::size_t i = 0; i < called.size(); ++i) {
        EXPECT_LT(lowest[i], 0.1f) << "it fell to the floor";
        EXPECT_GE(called[i]->ai.state, ACTOR_AI_IDLE) << "it thinks";
    }
}

// Beside another enemy it waits with DEF 999; with the other felled its escorts come, and with the
// escorts felled its DEF drops to 300 and the patterns begin.
TEST_F(EnemySentinelTest, WaitsForTheFieldThenForItsEscorts)
{
    GoActor& sentinel = add_enemy(k_kind, k_home);
    GoActor& slime = add_enemy(3, {-2.5f, 0.0f, -8.0f});
    run(30);
    EXPECT_TRUE(escorts().empty());
    EXPECT_EQ(sentinel.status.def, 999.0f);
    actor_kill(slime);
    run();
    ASSERT_EQ(escorts().size(), 3u);
    run(10);
    EXPECT_EQ(sentinel.status.def, 999.0f);
    EXPECT_EQ(escorts().size(), 3u) << "called once";
    for (GoActor* escort : escorts())
        actor_kill(*escort);
    run();
    EXPECT_EQ(sentinel.status.def, 300.0f);
}

// With room in the pool for one more actor only the first escort comes; the sentinel goes on to
// wait for it.
TEST_F(EnemySentinelTest, GoesOnWithTheEscortsThePoolGives)
{
    GoActor& sentinel = add_enemy(k_kind, k_home);
    fill_actors(g_pool_actor.capacity - 1);
    run(2);
    const std::vector<GoActor*> called = escorts();
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0]->cast, k_escort_casts[0]);
    actor_kill(*called[0]);
    run();
    EXPECT_EQ(sentinel.status.def, 300.0f);
}

// The cycle, by difficulty: three volleys of homing shells from above its head going south (their
// homing ending at 240, 230, 220), three ring throwers (38, and 39 on the next cycle), nine aimed
// shots that leave dust, eleven bursts of three pods pitched down, 201 thinks of rest, then the
// volley again; the shots' sounds.
TEST_F(EnemySentinelTest, CyclesItsFivePatterns)
{
    for (const std::int32_t d : {0, 1, 2}) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& sentinel = fighting();
        const D3DXVECTOR3 at = position(sentinel);
        std::vector<std::int32_t> heard;
        for (const std::int32_t thrower : {38, 39}) {
            SCOPED_TRACE(thrower);
            for (int i = 0; i < 3; ++i) {
                const Fired volley = fire_once(sentinel);
                ASSERT_EQ(volley.shots.size(), 1u);
                const ShotParams& shell = *volley.shots[0].params;
                EXPECT_EQ(shell.motion, 2);
                EXPECT_EQ(shell.effect_id, 109);
                EXPECT_FLOAT_EQ(shell.motion_c, static_cast<float>(240 - 10 * d));
                EXPECT_EQ(shell.dir, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
                EXPECT_FLOAT_EQ(shell.pos.y, at.y + 1.875f);
                EXPECT_FLOAT_EQ(shell.pos.z, at.z - 2.5f);
                heard.insert(heard.end(), volley.sounds.begin(), volley.sounds.end());
            }
            for (int i = 0; i < 3; ++i) {
                const Fired thrown = fire_once(sentinel);
                ASSERT_EQ(thrown.shots.size(), 1u);
                EXPECT_EQ(thrown.shots[0].params->motion, thrower);
                EXPECT_EQ(thrown.shots[0].params->effect_id, 246);
                heard.insert(heard.end(), thrown.sounds.begin(), thrown.sounds.end());
            }
            for (int i = 0; i < 9; ++i) {
                const Fired aimed = fire_once(sentinel);
                ASSERT_EQ(aimed.shots.size(), 1u);
                EXPECT_EQ(aimed.shots[0].params->effect_id, 91);
                EXPECT_EQ(aimed.shots[0].params->motion_d, 1.0f);
                EXPECT_GT(aimed.shots[0].params->dir.z, 0.9f) << "at the hero";
                heard.insert(heard.end(), aimed.sounds.begin(), aimed.sounds.end());
            }
            for (int i = 0; i < 11; ++i) {
                SCOPED_TRACE(i);
                const Fired burst = fire_once(sentinel);
                ASSERT_EQ(burst.shots.size(), 3u);
                for (const EnemyWorldShot& pod : burst.shots) {
                    EXPECT_EQ(pod.params->motion, 9);
                    EXPECT_EQ(pod.params->effect_id, 133);
                    EXPECT_LT(pod.params->dir.y, -0.3f);
                    EXPECT_GT(pod.params->dir.z, 0.0f);
                }
                heard.insert(heard.end(), burst.sounds.begin(), burst.sounds.end());
            }
            for (int i = 0; i < 201; ++i)
                ASSERT_TRUE(fire_once(sentinel).shots.empty()) << i;
            clear_shots();
        }
        // A sound still playing is not started again, and no time passes between thinks: each is
        // heard in the first run.
        for (const std::int32_t id : {116, 221, 125, 145})
            if (d == 0) {
                EXPECT_TRUE(has(heard, id)) << id;
            }
        clear_actors_and_objects();
        play_flag(GF_LIVE_ENEMIES) = 0;
    }
}

// Fire is held in the air, with the cooldown running, with the hero behind it, and for the ring
// throwers with the hero beyond 7.5; a held pattern keeps its count. Patterns 1 and 3 run at the
// hero while no command runs (0x400 for 50), the others stand (2 for 1).
TEST_F(EnemySentinelTest, HoldsItsFireAndMovesByPattern)
{
    enum Hold { NONE, AIR, COOLDOWN, BEHIND, FAR };
    const struct {
        std::int32_t pattern; // thinks fired before, from the volley
        Hold hold;
        std::int32_t command;
    } cases[] = {
        {0, NONE, ACTOR_CMD_STOP_TURN}, {0, AIR, ACTOR_CMD_STOP},         {0, COOLDOWN, ACTOR_CMD_STOP},
        {0, BEHIND, ACTOR_CMD_STOP},    {3, FAR, ACTOR_CMD_RUN_TO},       {3, COOLDOWN, ACTOR_CMD_RUN_TO},
        {6, COOLDOWN, ACTOR_CMD_STOP},  {15, COOLDOWN, ACTOR_CMD_RUN_TO}, {15, NONE, ACTOR_CMD_RUN_TO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "after " << c.pattern << " thinks, hold " << c.hold);
        GoActor& sentinel = fighting();
        for (std::int32_t i = 0; i < c.pattern; ++i)
            ASSERT_FALSE(fire_once(sentinel).shots.empty());
        aim(sentinel, c.hold == FAR ? 7.6f : 5.0f);
        if (c.hold == AIR) sentinel.on_ground = 0;
        if (c.hold == BEHIND) target_ahead(sentinel, 5.0f, k_pi);
        const std::int32_t cooldown = c.hold == COOLDOWN ? 5 : 0;
        for (int i = 0; i < 2; ++i) {
            enemy_set_move(sentinel, ACTOR_CMD_NONE, 0);
            sentinel.ai.cooldown = cooldown;
            const std::size_t before = shots().size();
            think(sentinel);
            EXPECT_EQ(shots().size() > before, c.hold == NONE) << "think " << i;
        }
        EXPECT_EQ(sentinel.ai.move_command, c.command);
        if (c.command == ACTOR_CMD_RUN_TO && c.hold != NONE) {
            EXPECT_EQ(sentinel.ai.command_timer, 50);
        }
        if (c.hold != NONE) {
            aim(sentinel, 5.0f);
            const Fired next = fire_once(sentinel);
            ASSERT_EQ(next.shots.size(), c.pattern == 15 ? 3u : 1u) << "the held pattern goes on";
        }
        clear_actors_and_objects();
        play_flag(GF_LIVE_ENEMIES) = 0;
    }
}

// Without a hero the aimed shots and the pods wait, their counts kept; with the hero on its very
// position they fly along its facing, with no NaN in their way.
TEST_F(EnemySentinelTest, AimsOnlyAtAHeroAndAlongItsFacingWithTheHeroOnIt)
{
    for (const std::int32_t pattern : {6, 15}) {
        SCOPED_TRACE(pattern);
        GoActor& sentinel = fighting();
        for (std::int32_t i = 0; i < pattern; ++i)
            ASSERT_FALSE(fire_once(sentinel).shots.empty());
        {
            NoHero gone;
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(fire_once(sentinel).shots.empty());
        }
        // Its target straight ahead, as a target a hair above it reads, and the hero on it.
        aim(sentinel, 0.001f);
        sentinel.facing = 0.5f;
        target_ahead(sentinel, 0.001f);
        const D3DXVECTOR3 at = position(sentinel);
        hero().world._41 = at.x;
        hero().world._42 = at.y;
        hero().world._43 = at.z;
        const Fired fired = fire_once(sentinel);
        ASSERT_EQ(fired.shots.size(), pattern == 15 ? 3u : 1u);
        for (const EnemyWorldShot& shot : fired.shots) {
            const D3DXVECTOR3 dir = shot.params->dir;
            ASSERT_TRUE(std::isfinite(dir.x) && std::isfinite(dir.y) && std::isfinite(dir.z));
            if (pattern == 6) {
                EXPECT_NEAR(dir.x, std::cos(0.5f), 1e-5f);
                EXPECT_NEAR(dir.z, std::sin(0.5f), 1e-5f);
            } else {
                EXPECT_LT(dir.y, -0.3f);
            }
        }
        clear_actors_and_objects();
        play_flag(GF_LIVE_ENEMIES) = 0;
    }
}

// Stepping into an exit's region it goes back out of it, as every enemy does.
TEST_F(EnemySentinelTest, KeepsOutOfTheExits)
{
    place_exit({5.0f, 0.0f, 4.0f}, {1.5f, 3.0f, 1.5f});
    GoActor& sentinel = add_enemy(k_kind, k_home);
    think(sentinel);
    sentinel.world._41 = 5.0f;
    think(sentinel);
    EXPECT_FLOAT_EQ(position(sentinel).x, 0.0f);
    EXPECT_FLOAT_EQ(position(sentinel).z, 4.0f);
}
