// One frame of the render queue through the Direct3D stand-in: the rows filled to their
// capacities in the game's row table, then sorted and drawn; model items are a box's subset.
// Queuing is part of the timed frame; the device has no backend, so draws are checked and
// counted, not rasterised.
#include "common/bench_engine.h"
#include "common/bench_queue_frame.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/d3d_state.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/model.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_queue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

void run_frames(benchmark::State& state, bool quads_in_row_11)
{
    std::filesystem::path folder = bench_mount_shaders("kro_bench_rq_");
    if (!bench_begin_state_only(folder)) return state.SkipWithError("no device");
    QuadSource source{};
    D3DXMatrixIdentity(&source.world);
    g_d3d_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &source.texture);
    BoxSource box;
    if (!box.load()) {
        state.SkipWithError("no box model");
        source.texture->Release();
        bench_end_state_only(folder);
        return;
    }

    std::uint64_t items = 0, draws = 0;
    g_bench_callbacks = 0;
    for (auto _ : state) {
        renderer_reset_frame_state();
        items += bench_queue_frame(source, box, quads_in_row_11);
        std::uint64_t draws_before = d3d8_call_counts(*g_d3d_device).draws;
        renderer_draw_frame();
        draws += d3d8_call_counts(*g_d3d_device).draws - draws_before;
    }
    state.counters["items/frame"] =
        benchmark::Counter(static_cast<double>(items), benchmark::Counter::kAvgIterations);
    state.counters["draws/frame"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    state.counters["callbacks/frame"] =
        benchmark::Counter(static_cast<double>(g_bench_callbacks), benchmark::Counter::kAvgIterations);

    model_free(box.model);
    source.texture->Release();
    bench_end_state_only(folder);
}

// 4,000 mesh-triangle items of the box cut into runs of 1 to RQ_MESH_BATCH_MAX triangles, each run
// drawn by `draw_run`.
void run_triangle_runs(benchmark::State& state, void (*draw_run)(std::span<RenderQueueItem* const> run))
{
    std::filesystem::path folder = bench_mount_shaders("kro_bench_tri_");
    if (!bench_begin_state_only(folder)) return state.SkipWithError("no device");
    BoxSource box;
    if (!box.load()) {
        state.SkipWithError("no box model");
        bench_end_state_only(folder);
        return;
    }
    constexpr std::size_t k_items = 4000;
    std::vector<RqMeshItem> items(k_items);
    std::vector<RenderQueueItem*> pointers;
    for (std::size_t i = 0; i < k_items; ++i) {
        items[i].header.type = RQ_TYPE_MESH;
        bench_mesh_item(items[i], box, static_cast<std::uint32_t>(i));
        pointers.push_back(&items[i].header);
    }
    // Run lengths spread over 1..RQ_MESH_BATCH_MAX by a fixed stride, so every frame is the same.
    std::vector<std::span<RenderQueueItem* const>> runs;
    for (std::size_t first = 0, k = 0; first < k_items; ++k) {
        const std::size_t length = std::min(1 + (k * 211) % RQ_MESH_BATCH_MAX, k_items - first);
        runs.push_back(std::span<RenderQueueItem* const>(pointers).subspan(first, length));
        first += length;
    }
    for (auto _ : state)
        for (std::span<RenderQueueItem* const> run : runs)
            draw_run(run);
    state.counters["runs/frame"] = static_cast<double>(runs.size());
    model_free(box.model);
    bench_end_state_only(folder);
}

// The floor: the run's indices written straight into the locked index buffer.
void draw_run_in_place(std::span<RenderQueueItem* const> run)
{
    const auto& first = reinterpret_cast<const RqMeshItem&>(*run[0]);
    renderer_set_light_constants(*first.world);
    renderer_set_world_constants(*first.world);
    model_set_material_state(*first.model, *first.mesh, first.material, first.header.draw_flags,
                             first.material->alpha);
    DynamicBuffer& buffer = g_renderer_ibs[RIB_MESH];
    UINT start = 0;
    std::uint16_t* out = renderer_ib_lock_append(buffer, static_cast<UINT>(3 * run.size()), start);
    if (!out) return;
    for (RenderQueueItem* item : run)
        out = std::copy_n(reinterpret_cast<const RqMeshItem*>(item)->indices, 3, out);
    renderer_buffer_unlock(buffer);
    g_d3d_device->SetIndices(buffer.indices, 0);
    g_d3d_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, first.mesh->vertex_buffers[0].count, start,
                                       static_cast<UINT>(run.size()));
    model_draw_end(*first.model);
}

} // namespace

static void BM_MeshTrianglesThroughTheIndexUpload(benchmark::State& state)
{
    run_triangle_runs(state, model_draw_triangles);
}
BENCHMARK(BM_MeshTrianglesThroughTheIndexUpload)->Unit(benchmark::kMicrosecond);

static void BM_MeshTrianglesWrittenInPlace(benchmark::State& state)
{
    run_triangle_runs(state, draw_run_in_place);
}
BENCHMARK(BM_MeshTrianglesWrittenInPlace)->Unit(benchmark::kMicrosecond);

static void BM_RenderQueueFullFrame(benchmark::State& state)
{
    run_frames(state, false);
}
BENCHMARK(BM_RenderQueueFullFrame)->Unit(benchmark::kMicrosecond);

static void BM_RenderQueueFullFrameQuadsInRow11(benchmark::State& state)
{
    run_frames(state, true);
}
BENCHMARK(BM_RenderQueueFullFrameQuadsInRow11)->Unit(benchmark::kMicrosecond);

// A full row of items at one depth and texture, as a burst of particles queues them.
static void BM_RenderQueueSortOneKey(benchmark::State& state)
{
    std::vector<RenderQueueItem> items(RQ_MAX_ITEMS);
    for (RenderQueueItem& item : items)
        item = {7, 7, RQ_SIZE_CALLBACK, RQ_TYPE_CALLBACK, 0, 0};
    std::vector<RenderQueueItem*> pointers;
    for (RenderQueueItem& item : items)
        pointers.push_back(&item);
    for (auto _ : state) {
        rq_sort(pointers, RQ_SORT_KEY1);
        benchmark::DoNotOptimize(pointers.data());
    }
}
BENCHMARK(BM_RenderQueueSortOneKey)->Unit(benchmark::kMicrosecond);
