// One frame of a full pool of 512 multi-purpose objects in the demo room's collision, on a device
// without a backend: the walk of one whole tick that is also the drawn step, the queue's rows 9
// and 11 and the decal batches drawn, and the sweep. The pool holds 72 burst particles, 80 streak
// sparks probing the floor, 120 lasting decals on floor, ramp and ledge copying into their
// batches, the event scripts' weather (rain with a ripple a drop, a fog bank, motes), 8 paths
// without a rider, a ripple line and the shore's field, 2 lens flares and 4 glow sprites, and
// dust-ring particles for the rest; it is topped up between frames (untimed) as a busy scene
// keeps it full. Rows: the objects alone, the full effect and particle pools alone, both in one
// frame, and the walk alone of the sparks, the decals, the rain, or the scripted subtypes (their
// share of the first row).
#include "common/bench_engine.h"
#include "common/bench_fill.h"
#include "common/bench_room.h"
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

namespace {

enum Frame { OBJECTS, EFFECTS, BOTH, SPARKS_ONLY, DECALS_ONLY, RAIN_ONLY, SCRIPTED_ONLY };

// The event scripts' subtypes of the mix, whose walk alone is the scripted row.
constexpr GoXxSubtype k_scripted[] = {GOXX_SCRIPT_EFFECT, GOXX_SCRIPT_FOG,  GOXX_SCRIPT_MOTES,
                                      GOXX_MOVER,         GOXX_RIPPLE_LINE, GOXX_RIPPLE_FIELD,
                                      GOXX_LENS_FLARE,    GOXX_GLOW_SPRITE};

constexpr BenchGoxxRow k_rows[] = {
    {GOXX_BURST_PARTICLE, 72}, {GOXX_STREAK_SPARK, 80}, {GOXX_GROUND_DECAL, 120}, {GOXX_SCRIPT_EFFECT, 1},
    {GOXX_SCRIPT_FOG, 1},      {GOXX_SCRIPT_MOTES, 1},  {GOXX_MOVER, 8},          {GOXX_RIPPLE_LINE, 1},
    {GOXX_RIPPLE_FIELD, 1},    {GOXX_LENS_FLARE, 2},    {GOXX_GLOW_SPRITE, 4},
};

bool with_objects(Frame frame)
{
    return frame != EFFECTS;
}

bool with_effects(Frame frame)
{
    return frame == EFFECTS || frame == BOTH;
}

void walk_objects(Frame frame)
{
    if (frame == SPARKS_ONLY) return bench_walk_subtype(GOXX_STREAK_SPARK);
    if (frame == DECALS_ONLY) return bench_walk_subtype(GOXX_GROUND_DECAL);
    if (frame == RAIN_ONLY) return bench_walk_subtype(GOXX_SCRIPT_EFFECT);
    if (frame == SCRIPTED_ONLY) {
        for (const GoXxSubtype subtype : k_scripted)
            bench_walk_subtype(subtype);
        return;
    }
    bench_walk(g_pool_xx);
}

} // namespace

static void BM_GoxxFullPoolFrame(benchmark::State& state)
{
    const auto frame = static_cast<Frame>(state.range(0));
    std::filesystem::path folder = bench_mount_shaders("kro_bench_goxx_");
    if (!bench_begin_state_only(folder)) return state.SkipWithError("no device");
    std::optional<BenchPools> pools(std::in_place);
    std::optional<BenchRoom> room(std::in_place, false);
    std::optional<BenchEffects> effects(std::in_place);
    math_rand_seed();
    renderer_set_camera(D3DXVECTOR3(0.0f, 14.0f, -24.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    renderer_update_camera();
    g_paused = g_ai_paused = 0;
    g_frame_step = 1.0f;
    g_whole_tick = g_draw_frame = g_tick_active = 1;
    if (with_effects(frame)) {
        effects->populate();
        effects->fill();
    }

    std::int64_t decals_lost = 0;
    std::uint64_t draws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (with_objects(frame)) bench_goxx_fill(k_rows);
        if (with_effects(frame)) effects->fill();
        const std::int32_t decals = g_goxx_live_count[GOXX_GROUND_DECAL];
        state.ResumeTiming();
        renderer_reset_frame_state();
        if (with_objects(frame)) walk_objects(frame);
        if (with_effects(frame)) {
            bench_walk(g_pool_effect);
            bench_walk(g_pool_particle);
        }
        const std::uint64_t draws_before = d3d8_call_counts(*g_d3d_device).draws;
        renderer_draw_frame();
        draws += d3d8_call_counts(*g_d3d_device).draws - draws_before;
        obj_sweep_dead();
        decals_lost += decals - g_goxx_live_count[GOXX_GROUND_DECAL];
    }
    // Every decal lasts; one lost was pushed out of a full batch.
    if (decals_lost != 0) state.SkipWithError("a decal did not fit its batch");
    state.counters["objects"] = static_cast<double>(g_pool_xx.count);
    state.counters["particles"] = static_cast<double>(g_pool_particle.count);
    state.counters["draws/frame"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);

    g_whole_tick = g_draw_frame = g_tick_active = 0;
    room.reset();
    pools.reset();
    effects.reset();
    bench_end_state_only(folder);
}
BENCHMARK(BM_GoxxFullPoolFrame)
    ->ArgName("frame")
    ->Arg(OBJECTS)
    ->Arg(EFFECTS)
    ->Arg(BOTH)
    ->Arg(SPARKS_ONLY)
    ->Arg(DECALS_ONLY)
    ->Arg(RAIN_ONLY)
    ->Arg(SCRIPTED_ONLY)
    ->Unit(benchmark::kMicrosecond);
