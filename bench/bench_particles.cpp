// One frame of a full particle pool on a device without a backend: the effects' and particles'
// tick (curves, motion, children, culling, the queued items and the ground lights projected onto
// a floor), then the frame's drawing. The pool holds torches (camera-facing, culled, with a
// ground light and sparks as children, a quarter of them out of view), turning rings, animated
// effect meshes and dark spots; the room left over is filled with short-lived plain quads every
// frame, as a busy scene keeps the pool full.
#include "common/bench_engine.h"
#include "common/bench_fill.h"
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lib/qco_writer.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/go_mesh.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"
#include "scenegraph/renderer_queue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

namespace {

// The floor the ground lights fall on: 80 units square at height 0, in collision set A.
bool put_floor()
{
    GoMesh* floor = obj_create<GoMesh>(g_pool_mesh);
    if (!floor) return false;
    const QcoImage image = qco_image(qco_quad({-40, 0, -40}, {-40, 0, 40}, {40, 0, 40}, {40, 0, -40}, 8));
    if (FAILED(coll_model_parse(floor->collision_a, qco_bytes(image)))) return false;
    floor->has_collision_a = 1;
    floor->enabled = 1;
    D3DXMatrixIdentity(&floor->rotation);
    D3DXMatrixIdentity(&floor->world);
    floor->UpdateWorldMatrix();
    return true;
}

} // namespace

static void BM_ParticleFullPoolFrame(benchmark::State& state)
{
    std::filesystem::path folder = bench_mount_shaders("kro_bench_particles_");
    if (!bench_begin_state_only(folder)) return state.SkipWithError("no device");
    obj_create_pools();
    math_rand_seed();
    std::optional<BenchEffects> effects(std::in_place);
    renderer_set_camera(D3DXVECTOR3(0.0f, 20.0f, -40.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    renderer_update_camera();
    if (!put_floor()) state.SkipWithError("no floor");
    g_paused = g_ai_paused = 0;
    g_frame_step = 1.0f;
    g_whole_tick = g_draw_frame = g_tick_active = 1;
    effects->populate();
    effects->fill();
    if (g_pool_particle.count == 0) state.SkipWithError("the particle simulation made no particles");

    std::uint64_t live = 0, draws = 0;
    for (auto _ : state) {
        effects->fill();
        live += static_cast<std::uint64_t>(g_pool_particle.count);
        renderer_reset_frame_state();
        bench_walk(g_pool_effect);
        bench_walk(g_pool_particle);
        obj_sweep_dead();
        const std::uint64_t draws_before = d3d8_call_counts(*g_d3d_device).draws;
        renderer_draw_frame();
        draws += d3d8_call_counts(*g_d3d_device).draws - draws_before;
    }
    state.counters["particles/frame"] =
        benchmark::Counter(static_cast<double>(live), benchmark::Counter::kAvgIterations);
    state.counters["draws/frame"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);

    g_whole_tick = g_draw_frame = g_tick_active = 0;
    obj_destroy_all();
    obj_destroy_pools();
    effects.reset();
    bench_end_state_only(folder);
}
BENCHMARK(BM_ParticleFullPoolFrame)->Unit(benchmark::kMicrosecond);
