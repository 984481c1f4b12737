// The enemies' share of a tick: 80 enemies, 16 each of the five melee walkers (kinds 3, 5, 10,
// 18 and 21), alert round a hero held in the middle of the room 2 to 12 units away, after 120
// warm-up ticks. A row runs every enemy's whole update on whole ticks, not drawn: the think, the
// awareness step, the walk mode and motion, physics, push-out, the attack application and the
// environment step. Its floor in the same run: the same 80 on the people's road (passive update,
// physics, push-out, environment). In the demo room and in the dense room. The enemies are set up
// from a plain cast record without animation, so their attacks are asked for but never armed, and
// the hero is kept out of reach of hits by its invulnerability.
#include "common/bench_room.h"
#include "core/errors.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int ENEMIES = 80;
constexpr std::int32_t WALKER_KINDS[] = {3, 5, 10, 18, 21};
constexpr std::size_t CAST_RECORDS = 177;
constexpr std::size_t ENEMY_ROWS = 81;
constexpr std::int32_t FIRST_KEY = 400;
constexpr int WARM_UP_TICKS = 120;
constexpr float SPAWN_HEIGHT = 2.6f; // above the floor, the ramp and the ledge; physics settles them
constexpr ActorMoveParams MOVE_ROW = {0.12f, 0.045f, 1.0f, 1.6f, 0.0f, 0.0f, 0.01f, 0.01f};
const D3DXVECTOR3 ROOM_MIDDLE(0.0f, 0.5f, 0.0f);

enum Road { ROAD_TEMPLATE, ROAD_PEOPLE };

// A walker's body and hit shape, without animation.
CastInfo enemy_record()
{
    CastInfo record{};
    record.body_radius = 0.45f;
    record.foot_height = 0.425f;
    record.walk_speed = 0.05f;
    record.hit_radius = 0.4f;
    record.hit_height = 0.6f;
    record.hit_half_height = 0.3f;
    record.hit_cylinder = 1;
    record.hit_points = 100;
    record.view_radius = 2.0f;
    return record;
}

// The hero the walkers run after, kept outside the actor pool, which the 80 fill.
class HeldHero : public GoActor {
public:
    ~HeldHero() override = default;
};

class EnemyWorld {
public:
    EnemyWorld(benchmark::State& state, bool dense) : m_room(dense)
    {
        g_castinfo.assign(CAST_RECORDS, enemy_record());
        EnemyInfo row{};
        std::memcpy(row.move_params, &MOVE_ROW, sizeof row.move_params);
        g_enemyinfo.assign(ENEMY_ROWS, row);
        m_hero = std::make_unique<HeldHero>();
        actor_set_position(ROOM_MIDDLE, *m_hero, 0.0f);
        m_hero->on_ground = 1;
        m_hero->status.hp = 100.0f;
        m_hero->invulnerability_ticks = INT_MAX;
        g_player = m_hero.get();
        g_paused = g_ai_paused = 0;
        g_frame_step = 1.0f;
        try {
            make_enemies();
        } catch (const RuntimeError& error) {
            state.SkipWithError(error.text);
            return;
        }
        if (enemies.size() != static_cast<std::size_t>(ENEMIES)) {
            state.SkipWithError("the actor pool is full");
            return;
        }
        for (int tick = 0; tick < WARM_UP_TICKS; ++tick)
            this->tick();
        for (GoActor* enemy : enemies)
            if (enemy->ai.state != 2) actor_ai_set_alert(*enemy);
        m_ok = true;
    }
    ~EnemyWorld()
    {
        for (GoActor* enemy : enemies)
            go_kill(*enemy);
        obj_sweep_dead();
        g_player = nullptr;
        m_hero.reset();
        g_whole_tick = g_draw_frame = 0;
        g_castinfo.clear();
        g_enemyinfo.clear();
    }
    EnemyWorld(const EnemyWorld&) = delete;
    EnemyWorld& operator=(const EnemyWorld&) = delete;

    bool ok() const { return m_ok; }

    void tick()
    {
        g_whole_tick = 1;
        g_draw_frame = 0;
        for (GoActor* enemy : enemies)
            enemy->Update();
    }

    // Every enemy on the people's road from now on.
    void take_the_peoples_road()
    {
        for (GoActor* enemy : enemies)
            enemy->kind = ACTOR_KIND_DEFAULT;
    }

    std::vector<GoActor*> enemies;

private:
    void make_enemies()
    {
        for (int i = 0; i < ENEMIES; ++i) {
            const std::int32_t kind = WALKER_KINDS[i % std::size(WALKER_KINDS)];
            const std::int32_t cast = kind + ACTOR_CAST_ENEMY_FIRST - ACTOR_KIND_ENEMY_FIRST;
            g_castinfo[static_cast<std::size_t>(cast)].behaviour_kind = kind;
            GoActor* enemy = obj_create<GoActor>(g_pool_actor);
            if (!enemy) return;
            enemy->cast_flags = ACTOR_CAST_NO_ANIMATION;
            actor_setup(*enemy, FIRST_KEY + i, kind, ACTOR_SPAWN_ENEMY, 0, cast);
            const float angle = static_cast<float>(i) * 0.7f;
            const float distance = 2.0f + static_cast<float>(i % 11);
            actor_set_position(
                D3DXVECTOR3(std::cos(angle) * distance, SPAWN_HEIGHT, std::sin(angle) * distance), *enemy,
                angle);
            enemy->status.max_hp = enemy->status.hp = 100.0f;
            enemy->ai = ActorAi{};
            enemies.push_back(enemy);
        }
    }

    BenchPools m_pools;
    BenchRoom m_room;
    std::unique_ptr<HeldHero> m_hero;
    bool m_ok = false;
};

// Arguments: the road (0 the enemies' update, 1 the people's), the room (1 dense).
void BM_EnemyTick(benchmark::State& state)
{
    EnemyWorld world(state, state.range(1) != 0);
    if (!world.ok()) return;
    if (state.range(0) == ROAD_PEOPLE) world.take_the_peoples_road();
    for (auto _ : state)
        world.tick();
    state.counters["per_enemy"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * ENEMIES,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EnemyTick)
    ->ArgNames({"people", "dense"})
    ->ArgsProduct({{ROAD_TEMPLATE, ROAD_PEOPLE}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
