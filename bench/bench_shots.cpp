// A pool of flying shots in the demo room's collision with the second room's pool of water, on a
// device without a backend: 256 shots of the mixed flight (`bench_shot_spawn`: bouncing balls 3,
// floor waves 6 and 7, homing bolts 2 that pick the nearest of 40 enemies ahead and 21 that home
// on the hero, weaves 4 and 13, bouncing fragments 22 with the water check), each with its body
// effect, thrown afresh (untimed) every 48 ticks so that most are in flight. Rows:
// - the shots' own update on a whole tick, not drawn (their effects' particles walked untimed);
//   its "vs_floor" is the update's time over the floor's, both taken in the same ticks;
// - the drawn step: the shots, their body effects and particles, and the queue drawn;
// - the body effects' and their particles' walk alone (the shots walked untimed);
// - 16 ground ribbon sweeps with their strands, updated and drawn, thrown afresh every 16 ticks;
// - 32 seeker ribbons of 48 points flying at the hero, updated and drawn;
// - the floor: the segment queries of every shot's step against set A and set B issued directly.
// Each row reports its time a shot, a strand or a seeker.
#include "common/bench_actor_world.h"
#include "common/bench_engine.h"
#include "common/bench_fill.h"
#include "common/bench_room.h"
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_hit.h"
#include "game/g_tick.h"
#include "gfx/g_ripple.h"
#include "lib/demo_room.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>

namespace {

enum Row { SHOTS_TICK, SHOTS_DRAWN, SHOT_EFFECTS, RIBBONS, SEEKERS, FLOOR };

constexpr std::int32_t k_shots = 256;
constexpr std::int32_t k_ribbon_attacks = 16;
constexpr std::int32_t k_seekers = 32;
constexpr std::int32_t k_enemies = 40;
constexpr std::int64_t k_shot_rethrow_ticks = 48;
constexpr std::int64_t k_ribbon_rethrow_ticks = 16; // a ground sweep lasts 19 ticks
constexpr float k_enemy_hp = 100.0f;
const D3DXVECTOR3 k_eye(0.0f, 14.0f, -24.0f);
const D3DXVECTOR3 k_room_middle(0.0f, 0.5f, 0.0f);
const D3DXVECTOR3 k_water(DEMO_POOL_CENTRE[0], DEMO_POOL_CENTRE[1] + DEMO_POOL_DEPTH, DEMO_POOL_CENTRE[2]);

using Clock = std::chrono::steady_clock;

// The engine, the room, the effects, the hero and 40 enemies on the places of odd numbers for
// the life of a row.
class ShotWorld {
public:
    explicit ShotWorld(benchmark::State& state) : m_folder(bench_mount_shaders("kro_bench_shots_"))
    {
        m_engine = bench_begin_state_only(m_folder);
        if (!m_engine) {
            state.SkipWithError("no device");
            return;
        }
        m_pools.emplace();
        m_room.emplace(false);
        m_effects.emplace();
        m_hero.emplace(k_room_middle, true);
        if (!m_room->add_pool(k_water, DEMO_POOL_HALF)) state.SkipWithError("the mesh pool is full");
        math_rand_seed();
        renderer_set_camera(k_eye, k_room_middle);
        renderer_update_camera();
        g_paused = g_ai_paused = 0;
        g_frame_step = 1.0f;
        g_whole_tick = g_tick_active = 1;
        for (std::int32_t i = 0; i < k_enemies; ++i)
            place_enemy(2 * i + 1);
    }
    ~ShotWorld()
    {
        g_whole_tick = g_draw_frame = g_tick_active = 0;
        if (!m_engine) return;
        clear();
        m_hero.reset();
        m_room.reset();
        m_pools.reset();
        m_effects.reset();
        bench_end_state_only(m_folder);
    }
    ShotWorld(const ShotWorld&) = delete;
    ShotWorld& operator=(const ShotWorld&) = delete;

    // Every multi-purpose object, effect and particle gone, the enemies whole again.
    void clear()
    {
        bench_kill_all({&g_pool_xx, &g_pool_effect, &g_pool_particle});
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i)
            static_cast<GoActor*>(g_pool_actor.active[i])->status.hp = k_enemy_hp;
    }

    // A fresh set of `count` objects of the mix's spawner of the subtype.
    void throw_afresh(GoXxSubtype subtype, std::int32_t count)
    {
        clear();
        for (std::int32_t i = 0; i < count; ++i)
            if (!bench_goxx_spawn(subtype, i)) break;
    }

private:
    static void place_enemy(std::int32_t place)
    {
        GoActor* enemy = obj_create<GoActor>(g_pool_actor);
        if (enemy == nullptr) return;
        matrix_set_position(enemy->world, bench_room_place(place) + D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        enemy->flags = 0;
        enemy->hit_shape.class_bits = HIT_ACTIVE | HIT_ENEMY;
        enemy->status.hp = k_enemy_hp;
    }

    std::filesystem::path m_folder;
    bool m_engine = false;
    std::optional<BenchPools> m_pools;
    std::optional<BenchRoom> m_room;
    std::optional<BenchEffects> m_effects;
    std::optional<BenchHero> m_hero;
};

void walk_effects()
{
    bench_walk(g_pool_effect);
    bench_walk(g_pool_particle);
}

// The world queries a shot's step asks of the solid surfaces and the water, issued directly.
void floor_queries()
{
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
        const auto& object = *static_cast<const GoXx*>(g_pool_xx.active[i]);
        if (object.role != GOXX_SHOT) continue;
        const ShotParams& shot = object.area<ShotParams>();
        HitSegment solid, water;
        hit_segment_init_simple(shot.pos, shot.pos + shot.dir * shot.speed, solid);
        hit_segment_init_simple(shot.pos, shot.pos + shot.dir * shot.speed, water);
        benchmark::DoNotOptimize(hit_segment_meshes_a(solid));
        benchmark::DoNotOptimize(hit_segment_meshes_b(water));
    }
}

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

GoXxSubtype counted_subtype(Row row)
{
    if (row == RIBBONS) return GOXX_RIBBON_SEGMENT;
    if (row == SEEKERS) return GOXX_SEEKER_RIBBON;
    return GOXX_SHOT;
}

const char* per_item_name(Row row)
{
    if (row == RIBBONS) return "per_segment";
    if (row == SEEKERS) return "per_seeker";
    return "per_shot";
}

// The row's objects thrown afresh when their time has come.
void rethrow_when_due(ShotWorld& world, Row row, std::int64_t tick)
{
    if (row == RIBBONS) {
        if (tick % k_ribbon_rethrow_ticks == 0)
            world.throw_afresh(GOXX_SCRIPT_ATTACK_RIBBONS, k_ribbon_attacks);
    } else if (tick % k_shot_rethrow_ticks == 0) {
        if (row == SEEKERS)
            world.throw_afresh(GOXX_SEEKER_RIBBON, k_seekers);
        else
            world.throw_afresh(GOXX_SHOT, k_shots);
    }
}

// One tick of the row, its timed part between `timed` and the resumed timing; the shots' tick
// row also times the update and the floor with the clock for their ratio.
struct TickTimes {
    double update = 0.0;
    double floor = 0.0;
};

void run_tick(benchmark::State& state, Row row, TickTimes& times)
{
    g_draw_frame = row == SHOTS_DRAWN || row == RIBBONS || row == SEEKERS;
    switch (row) {
    case SHOTS_TICK: {
        const Clock::time_point start = Clock::now();
        bench_walk_subtype(GOXX_SHOT);
        times.update += seconds_since(start);
        state.PauseTiming();
        const Clock::time_point floor_start = Clock::now();
        floor_queries();
        times.floor += seconds_since(floor_start);
        walk_effects();
        break;
    }
    case SHOT_EFFECTS:
        walk_effects();
        state.PauseTiming();
        bench_walk_subtype(GOXX_SHOT);
        break;
    case FLOOR:
        floor_queries();
        state.PauseTiming();
        bench_walk_subtype(GOXX_SHOT);
        walk_effects();
        break;
    default: // the drawn rows: the objects with the effects, and the queue drawn
        renderer_reset_frame_state();
        bench_walk(g_pool_xx);
        walk_effects();
        renderer_draw_frame();
        state.PauseTiming();
        break;
    }
    obj_sweep_dead();
    // The wakes and rings the shots leave age and go as the game's tick has them.
    ripple_update();
    state.ResumeTiming();
}

} // namespace

static void BM_Shots(benchmark::State& state)
{
    const auto row = static_cast<Row>(state.range(0));
    ShotWorld world(state);
    const GoXxSubtype counted = counted_subtype(row);
    std::int64_t tick = 0;
    double items = 0.0;
    TickTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        rethrow_when_due(world, row, tick++);
        items += g_goxx_live_count[counted];
        state.ResumeTiming();
        run_tick(state, row, times);
    }
    state.counters[per_item_name(row)] =
        benchmark::Counter(items, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["live"] = benchmark::Counter(items, benchmark::Counter::kAvgIterations);
    if (row == SHOTS_TICK && times.floor > 0.0) state.counters["vs_floor"] = times.update / times.floor;
}
BENCHMARK(BM_Shots)
    ->ArgName("row")
    ->Arg(SHOTS_TICK)
    ->Arg(SHOTS_DRAWN)
    ->Arg(SHOT_EFFECTS)
    ->Arg(RIBBONS)
    ->Arg(SEEKERS)
    ->Arg(FLOOR)
    ->Unit(benchmark::kMicrosecond);
