// The world queries and ground shadows against the demo room (one mesh at the identity, sets A
// and C) with 320 placed props, half of them built in place (identity) and half placed by a
// turned, scaled and moved matrix: segments down to the ground and across the room, short sphere
// moves as actors make them each tick, and a frame of 100 projected shadows.
#include "common/bench_room.h"
#include "game/g_decal.h"
#include "game/g_hit.h"
#include "scenegraph/renderer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int SHADOW_BATCH = 3;
constexpr std::uint32_t SHADOW_BATCH_TRIANGLES = 4096 / 3;
constexpr int SHADOWS_PER_FRAME = 100;

class World {
public:
    World()
    {
        TriangleBatch& shadows = g_tri_batches[SHADOW_BATCH];
        m_saved_batch = std::move(shadows);
        shadows = {std::make_unique<BatchVertex[]>(SHADOW_BATCH_TRIANGLES * 3), SHADOW_BATCH_TRIANGLES, 0, 0,
                   nullptr};
    }
    ~World() { g_tri_batches[SHADOW_BATCH] = std::move(m_saved_batch); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const D3DXVECTOR3& point(std::size_t i) const { return m_room.point(i); }
    const D3DXVECTOR3& step(std::size_t i) const { return m_room.step(i); }
    const std::vector<D3DXVECTOR3>& props() const { return m_room.props(); }

private:
    BenchPools m_pools;
    BenchRoom m_room{true};
    TriangleBatch m_saved_batch{};
};

World& world()
{
    static World w;
    return w;
}

// Segments from the sample points, each `delta(i)` long, against one set.
template <typename Delta> void run_segments(benchmark::State& state, bool (*query)(HitSegment&), Delta delta)
{
    World& w = world();
    std::size_t i = 0;
    for (auto _ : state) {
        HitSegment record;
        hit_segment_query_init(w.point(i), delta(w, i), record);
        benchmark::DoNotOptimize(query(record));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

// The ground under a point: 510 units straight down against set C, as actors are placed.
void BM_SegmentGround(benchmark::State& state)
{
    run_segments(state, hit_segment_meshes_c,
                 [](World&, std::size_t) { return D3DXVECTOR3(0.0f, -510.0f, 0.0f); });
}
BENCHMARK(BM_SegmentGround);

// Lines of sight of up to 14 units across the room against set A.
void BM_SegmentAcross(benchmark::State& state)
{
    run_segments(state, hit_segment_meshes_a, [](World& w, std::size_t i) {
        const D3DXVECTOR3& s = w.step(i);
        return D3DXVECTOR3(s.x * 33.0f, 0.0f, s.z * 33.0f);
    });
}
BENCHMARK(BM_SegmentAcross);

// A tick's move of a body of radius 0.5 against set C.
void BM_SphereMove(benchmark::State& state)
{
    World& w = world();
    std::size_t i = 0;
    for (auto _ : state) {
        const D3DXVECTOR3& from = w.point(i);
        HitSphere record;
        hit_sphere_init(from, from + w.step(i++), 0.5f, record);
        benchmark::DoNotOptimize(hit_sphere_meshes_c(record));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereMove);

// One frame's ground shadows: 100 props' shadows projected into batch 3, whose capacity in
// triangles is the argument (the renderer's own, then one that holds them all).
void BM_ShadowFrame(benchmark::State& state)
{
    World& w = world();
    const auto capacity = static_cast<std::uint32_t>(state.range(0));
    TriangleBatch& shadows = g_tri_batches[SHADOW_BATCH];
    shadows = {std::make_unique<BatchVertex[]>(capacity * 3), capacity, 0, 0, nullptr};
    int fitting = 0;
    for (auto _ : state) {
        shadows.count = 0;
        fitting = 0;
        for (int k = 0; k < SHADOWS_PER_FRAME; ++k) {
            const D3DXVECTOR3& at = w.props()[static_cast<std::size_t>(k) * 3 % w.props().size()];
            decal_draw({at.x, 1.0f, at.z}, 0, SHADOW_BATCH, 0x99000000, 1.0f, 0.0f, {0.0f, 1.0f, 0.0f},
                       false);
            if (shadows.count < shadows.capacity) ++fitting;
        }
        benchmark::DoNotOptimize(shadows.count);
    }
    state.counters["triangles"] = static_cast<double>(shadows.count);
    state.counters["shadows_whole"] = fitting;
    state.SetItemsProcessed(state.iterations() * SHADOWS_PER_FRAME);
}
BENCHMARK(BM_ShadowFrame)->Arg(SHADOW_BATCH_TRIANGLES)->Arg(8192);

} // namespace
