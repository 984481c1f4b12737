// The world queries' broad phase and the sweep solver's shortcuts skip meshes and triangles, and
// the line of sight stops at its first triangle, without changing a single result: checked
// against the full search in the world benchmark's dense room, a moved and turned platform among
// its props, and on meshes whose collision, matrix, list place or state changed after they were
// placed or last queried.
#include "common/bench_room.h"
#include "scenegraph/coll_sweep.h"
#include "test_hit_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>

namespace {

using BroadPhase = WorldTest;

// The full search while it lives: every mesh, every triangle on every pass.
struct FullSearch {
    FullSearch() { g_hit_broad_phase = g_coll_sweep_shortcuts = false; }
    ~FullSearch() { g_hit_broad_phase = g_coll_sweep_shortcuts = true; }
    FullSearch(const FullSearch&) = delete;
    FullSearch& operator=(const FullSearch&) = delete;
};

HitSegment run_segment(bool (*query)(HitSegment&), const D3DXVECTOR3& start, const D3DXVECTOR3& delta,
                       bool& hit)
{
    HitSegment record;
    hit_segment_query_init(start, delta, record);
    hit = query(record);
    return record;
}

HitSphere run_sphere(bool (*query)(HitSphere&), const D3DXVECTOR3& from, const D3DXVECTOR3& to, bool& free)
{
    HitSphere record;
    hit_sphere_init(from, to, 0.5f, record);
    free = query(record);
    return record;
}

void expect_same(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what, std::size_t i)
{
    EXPECT_TRUE(a == b) << what << " of sample " << i;
}

// Runs the segment query with the broad phase and with the full search and expects the same
// answer; returns whether it hit, and where.
bool expect_segment_as_full_search(bool (*query)(HitSegment&), const D3DXVECTOR3& start,
                                   const D3DXVECTOR3& delta, std::size_t i, std::int32_t& mesh_hit)
{
    bool fast_hit = false, full_hit = false;
    const HitSegment fast = run_segment(query, start, delta, fast_hit);
    HitSegment full;
    {
        FullSearch off;
        full = run_segment(query, start, delta, full_hit);
    }
    EXPECT_EQ(fast_hit, full_hit) << "sample " << i;
    EXPECT_EQ(fast.mesh_index, full.mesh_index) << "sample " << i;
    EXPECT_EQ(fast.distance, full.distance) << "sample " << i;
    EXPECT_EQ(fast.hit_triangle, full.hit_triangle) << "sample " << i;
    expect_same(fast.hit_point, full.hit_point, "hit point", i);
    EXPECT_EQ(std::memcmp(&fast.triangle, &full.triangle, sizeof(CollisionTriangle)), 0) << "sample " << i;
    mesh_hit = fast.mesh_index;
    return fast_hit && full_hit;
}

// The line of sight answers whether set C's nearest hit exists, and leaves the record's results
// as they came.
void expect_blocked_as_nearest_hit(const D3DXVECTOR3& start, const D3DXVECTOR3& delta, bool hit,
                                   std::size_t i)
{
    HitSegment sight;
    hit_segment_query_init(start, delta, sight);
    EXPECT_EQ(hit_segment_blocked_c(sight), hit) << "sample " << i;
    EXPECT_EQ(sight.distance, FLT_MAX) << "sample " << i;
    EXPECT_EQ(sight.mesh_index, -1) << "sample " << i;
    EXPECT_EQ(sight.hit_triangle, nullptr) << "sample " << i;
}

// A shape of query made from the room's samples, and whether some of them meet the geometry.
template <typename Query> struct QueryShape {
    const char* name;
    Query (*make)(const BenchRoom& room, std::size_t i);
    bool meets = true;
};

} // namespace

TEST_F(BroadPhase, SegmentsAndSweepsAnswerAsTheFullSearchInTheDenseRoom)
{
    BenchRoom room(true, "ABC");
    // Moved and turned after it was placed, so boxes of its first place would miss it.
    GoMesh* platform =
        room.add_mesh(qco_bytes(qco_image(floor_at(0.0f, 1.5f))), {-8.0f, 1.0f, -8.0f}, 0.5f, 1.3f);
    ASSERT_NE(platform, nullptr);
    D3DXMATRIX scaling, turn;
    D3DXMatrixScaling(&scaling, 1.3f, 1.3f, 1.3f);
    D3DXMatrixRotationYawPitchRoll(&turn, 1.1f, 0.2f, 0.0f);
    platform->rotation = scaling * turn;
    D3DXMatrixTranslation(&platform->world, 3.0f, 1.2f, 2.0f);
    platform->UpdateWorldMatrix();
    const auto platform_index = static_cast<std::int32_t>(g_pool_mesh.count - 1);

    bool (*const segment_queries[])(HitSegment&) = {hit_segment_meshes_a, hit_segment_meshes_b,
                                                    hit_segment_meshes_c};
    std::set<std::int32_t> meshes_hit;
    for (auto query : segment_queries) {
        for (std::size_t i = 0; i < BENCH_ROOM_SAMPLES; ++i) {
            const D3DXVECTOR3& s = room.step(i);
            // Ground probes and lines of sight across the room, by turns.
            const D3DXVECTOR3 delta =
                i % 2 ? D3DXVECTOR3(s.x * 33.0f, s.y * 4.0f, s.z * 33.0f) : D3DXVECTOR3(0.0f, -510.0f, 0.0f);
            std::int32_t mesh = -1;
            const bool hit = expect_segment_as_full_search(query, room.point(i), delta, i, mesh);
            if (hit) meshes_hit.insert(mesh);
            if (query == hit_segment_meshes_c) expect_blocked_as_nearest_hit(room.point(i), delta, hit, i);
        }
    }
    EXPECT_TRUE(meshes_hit.contains(platform_index));
    EXPECT_GT(meshes_hit.size(), 100u); // the room, plain props and placed ones

    bool (*const sphere_queries[])(HitSphere&) = {hit_sphere_meshes_a, hit_sphere_meshes_c};
    int blocked = 0;
    for (auto query : sphere_queries) {
        for (std::size_t i = 0; i < BENCH_ROOM_SAMPLES; ++i) {
            const D3DXVECTOR3& from = room.point(i);
            const D3DXVECTOR3 to = from + room.step(i);
            bool fast_free = false, full_free = false;
            const HitSphere fast = run_sphere(query, from, to, fast_free);
            HitSphere full;
            {
                FullSearch off;
                full = run_sphere(query, from, to, full_free);
            }
            EXPECT_EQ(fast_free, full_free) << "sample " << i;
            expect_same(fast.resolved, full.resolved, "resolved position", i);
            expect_same(fast.correction, full.correction, "correction", i);
            if (!fast_free) ++blocked;
        }
    }
    EXPECT_GT(blocked, 500);
}

// Segments read only the cells their track crosses: every shape of track answers as the full
// search does, long diagonals across the whole room, tracks along each axis, tracks of no length,
// and tracks that leave the grid or pass it by.
TEST_F(BroadPhase, SegmentsAlongTheirCellsAnswerAsTheFullSearch)
{
    BenchRoom room(true, "ABC");
    constexpr std::size_t k_samples = 512;
    struct Segment {
        D3DXVECTOR3 start, delta;
    };
    const QueryShape<Segment> shapes[] = {
        {"a diagonal to another sample",
         [](const BenchRoom& room, std::size_t i) {
             return Segment{room.point(i), room.point(i * 7 + 1) - room.point(i)};
         },
         true},
        {"a diagonal across the room and out",
         [](const BenchRoom& room, std::size_t i) {
             const D3DXVECTOR3& s = room.step(i);
             return Segment{room.point(i), {s.x * 120.0f, s.y * 6.0f, s.z * 120.0f}};
         },
         true},
        {"along x",
         [](const BenchRoom& room, std::size_t i) {
             return Segment{room.point(i), {i % 2 ? 40.0f : -40.0f, 0.0f, 0.0f}};
         },
         true},
        {"along z",
         [](const BenchRoom& room, std::size_t i) {
             return Segment{room.point(i), {0.0f, 0.0f, i % 2 ? 40.0f : -40.0f}};
         },
         true},
        {"along y",
         [](const BenchRoom& room, std::size_t i) {
             return Segment{room.point(i), {0.0f, i % 2 ? 9.0f : -9.0f, 0.0f}};
         },
         true},
        {"of no length",
         [](const BenchRoom& room, std::size_t i) {
             return Segment{room.point(i), {}};
         },
         false},
        {"from far outside through the room to far outside",
         [](const BenchRoom& room, std::size_t i) {
             const D3DXVECTOR3 delta = (room.point(i) - room.point(i + 1)) * 60.0f;
             return Segment{room.point(i) - delta * 0.5f, delta};
         },
         true},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        int hits = 0;
        for (std::size_t i = 0; i < k_samples; ++i) {
            const Segment segment = shape.make(room, i);
            std::int32_t mesh = -1;
            const bool hit =
                expect_segment_as_full_search(hit_segment_meshes_c, segment.start, segment.delta, i, mesh);
            expect_blocked_as_nearest_hit(segment.start, segment.delta, hit, i);
            hits += hit;
        }
        if (shape.meets) {
            EXPECT_GT(hits, 0);
        }
    }
}

// A set parsed again after the mesh was placed brings a root box of its own; a mesh moved by
// its matrix takes its boxes along.
TEST_F(BroadPhase, FindsCollisionReplacedOrMovedAfterPlacement)
{
    GoMesh* mesh = add_mesh(floor_at(0.0f, 1.0f), "C");
    ASSERT_EQ(coll_model_parse(mesh->collision_c, qco_bytes(qco_image(floor_at(-3.0f, 1.0f)))), S_OK);
    HitSegment down;
    hit_segment_init_simple({0.0f, 5.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, down);
    ASSERT_TRUE(hit_segment_meshes_c(down));
    EXPECT_FLOAT_EQ(down.hit_point.y, -3.0f);

    place(*mesh, {.position = {20.0f, 0.0f, 0.0f}});
    hit_segment_init_simple({20.0f, 5.0f, 0.0f}, {20.0f, -10.0f, 0.0f}, down);
    ASSERT_TRUE(hit_segment_meshes_c(down));
    EXPECT_FLOAT_EQ(down.hit_point.y, -3.0f);
    HitSphere ball;
    hit_sphere_init({20.0f, -2.7f, 0.0f}, {20.0f, -3.0f, 0.0f}, 0.5f, ball);
    EXPECT_FALSE(hit_sphere_meshes_c(ball));
}

// Each step changes the world after a query has seen it; the next query sees the change.
TEST_F(BroadPhase, SeesEveryChangeSinceTheLastQuery)
{
    GoMesh* ground = add_mesh(floor_at(0.0f, 1.0f), "C");
    auto floor_below = [](float x) {
        HitSegment down;
        hit_segment_init_simple({x, 5.0f, 0.0f}, {x, -10.0f, 0.0f}, down);
        return hit_segment_meshes_c(down) ? down.hit_point.y : FLT_MAX;
    };
    ASSERT_EQ(floor_below(0.0f), 0.0f);
    EXPECT_EQ(floor_below(20.0f), FLT_MAX);

    GoMesh* added = add_mesh(floor_at(-3.0f, 1.0f), "C", {.position = {20.0f, 0.0f, 0.0f}});
    EXPECT_EQ(floor_below(20.0f), -3.0f) << "a mesh added to the list";
    place(*added, {.position = {-20.0f, 0.0f, 0.0f}});
    EXPECT_EQ(floor_below(20.0f), FLT_MAX) << "a mesh moved away";
    EXPECT_EQ(floor_below(-20.0f), -3.0f) << "a mesh moved here";
    ASSERT_EQ(coll_model_parse(added->collision_c, qco_bytes(qco_image(floor_at(2.0f, 6.0f)))), S_OK);
    EXPECT_EQ(floor_below(-25.0f), 2.0f) << "a set parsed again, wider";
    ground->enabled = 0;
    EXPECT_EQ(floor_below(0.0f), FLT_MAX) << "collision turned off";
    ground->enabled = 1;
    go_kill(*added);
    obj_sweep_dead();
    EXPECT_EQ(floor_below(-20.0f), FLT_MAX) << "a mesh swept from the list";
    EXPECT_EQ(floor_below(0.0f), 0.0f);
}

// Queries far outside the meshes' area, or with no finite box at all, answer as the full search.
TEST_F(BroadPhase, QueriesBeyondTheMeshesOrNotFiniteAnswerAsTheFullSearch)
{
    add_mesh(floor_at(0.0f, 2.0f), "C");
    add_mesh(floor_at(0.0f, 100.0f), "C", {.position = {0.0f, -1.0f, 0.0f}, .scale = 1.0e3f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const D3DXVECTOR3 starts[] = {{0.0f, 5.0f, 0.0f},
                                  {5.0e4f, 5.0f, -5.0e4f},
                                  {2.0e6f, 5.0f, 0.0f},
                                  {nan, 5.0f, 0.0f},
                                  {-FLT_MAX, 5.0f, FLT_MAX}};
    for (const D3DXVECTOR3& start : starts) {
        bool fast_hit = false, full_hit = false;
        const HitSegment fast = run_segment(hit_segment_meshes_c, start, {0.0f, -10.0f, 0.0f}, fast_hit);
        HitSphere fast_sphere, full_sphere;
        bool fast_free = false, full_free = false;
        fast_sphere =
            run_sphere(hit_sphere_meshes_c, start, start + D3DXVECTOR3(0.1f, -5.5f, 0.0f), fast_free);
        HitSegment full;
        {
            FullSearch off;
            full = run_segment(hit_segment_meshes_c, start, {0.0f, -10.0f, 0.0f}, full_hit);
            full_sphere =
                run_sphere(hit_sphere_meshes_c, start, start + D3DXVECTOR3(0.1f, -5.5f, 0.0f), full_free);
        }
        SCOPED_TRACE(start.x);
        EXPECT_EQ(fast_hit, full_hit);
        EXPECT_EQ(fast.mesh_index, full.mesh_index);
        EXPECT_EQ(fast_free, full_free);
        EXPECT_EQ(std::memcmp(&fast_sphere.resolved, &full_sphere.resolved, sizeof(D3DXVECTOR3)), 0);
    }
}

// Sweeps of every shape answer as the full search among the dense room's props, each run twice in
// a row (the second goes through the triangles the first prepared): long diagonals through props,
// moves along the floor, moves of no length, moves that start far outside the grid and long ones
// from there into the room, where a near miss of a corner far from the start must still read as one.
TEST_F(BroadPhase, SweepsOfEveryShapeAnswerAsTheFullSearch)
{
    BenchRoom room(true, "AC");
    constexpr std::size_t k_samples = 256;
    struct Move {
        D3DXVECTOR3 from, to;
    };
    const QueryShape<Move> shapes[] = {
        {"a tick's move",
         [](const BenchRoom& room, std::size_t i) {
             return Move{room.point(i), room.point(i) + room.step(i)};
         }},
        {"a long diagonal to another sample",
         [](const BenchRoom& room, std::size_t i) {
             return Move{room.point(i), room.point(i * 5 + 3)};
         }},
        {"along the floor, then a nudge",
         [](const BenchRoom& room, std::size_t i) {
             const D3DXVECTOR3& s = room.step(i);
             return Move{room.point(i), room.point(i) + D3DXVECTOR3(s.x * 0.01f, 0.0f, s.z * 0.01f)};
         }},
        {"of no length",
         [](const BenchRoom& room, std::size_t i) {
             return Move{room.point(i), room.point(i)};
         },
         false},
        {"from far outside the grid",
         [](const BenchRoom& room, std::size_t i) {
             const D3DXVECTOR3 far(400.0f, 2.0f, -300.0f);
             return Move{far + room.step(i), far + room.step(i) * 4.0f};
         },
         false},
        {"from outside the grid into the room",
         [](const BenchRoom& room, std::size_t i) {
             const D3DXVECTOR3 far(400.0f, 2.0f, -300.0f);
             return Move{far + room.step(i), room.point(i)};
         }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        int blocked = 0;
        for (std::size_t i = 0; i < k_samples; ++i) {
            const Move move = shape.make(room, i);
            bool full_free = false;
            HitSphere full;
            {
                FullSearch off;
                full = run_sphere(hit_sphere_meshes_c, move.from, move.to, full_free);
            }
            for (int again = 0; again < 2; ++again) {
                bool fast_free = false;
                const HitSphere fast = run_sphere(hit_sphere_meshes_c, move.from, move.to, fast_free);
                EXPECT_EQ(fast_free, full_free) << "sample " << i;
                expect_same(fast.resolved, full.resolved, "resolved position", i);
                expect_same(fast.correction, full.correction, "correction", i);
            }
            blocked += !full_free;
        }
        if (shape.meets) {
            EXPECT_GT(blocked, 0);
        }
    }
}

// A moved mesh's triangles are brought to the world again where it now stands, and a sweep
// through the same triangles as the last one sees them there.
TEST_F(BroadPhase, SweepsSeeAMovedMeshWhereItNowStands)
{
    GoMesh* floor = add_mesh(floor_at(0.0f, 4.0f), "C", {.position = {0.25f, 0.0f, 0.0f}});
    const float heights[] = {0.0f, 0.5f, -0.75f, 0.5f};
    for (float height : heights) {
        place(*floor, {.position = {0.25f, height, 0.0f}});
        for (int again = 0; again < 2; ++again) {
            bool free = true;
            const HitSphere drop = run_sphere(hit_sphere_meshes_c, {0.0f, height + 0.9f, 0.0f},
                                              {0.0f, height + 0.2f, 0.0f}, free);
            EXPECT_FALSE(free) << "floor at " << height;
            EXPECT_NEAR(drop.resolved.y, height + 0.5f, 1.0e-3f) << "floor at " << height;
        }
    }
}

// A body's sweeps within one step share one gathering round the step's start: the move and the
// two nudges after it answer as the full search does, whether the area is as wide as the move
// asks, far wider, or too narrow for the sweep (which then gathers its own).
TEST_F(BroadPhase, SweepsSharingOneGatheringAnswerAsTheFullSearch)
{
    BenchRoom room(true, "AC");
    constexpr std::size_t k_samples = 256;
    struct Area {
        const char* name;
        float reach_per_length; // of the move
        float reach_added;
    };
    const Area areas[] = {
        {"the step's own", 1.03f, 0.0f}, {"far wider", 1.0f, 6.0f}, {"too narrow", 0.25f, 0.0f}};
    for (const Area& area : areas) {
        SCOPED_TRACE(area.name);
        int blocked = 0;
        for (std::size_t i = 0; i < k_samples; ++i) {
            const D3DXVECTOR3 from = room.point(i);
            // Ticks' moves and, every fourth, a long one across the props.
            const D3DXVECTOR3 move = i % 4 ? room.step(i) : room.point(i * 7 + 1) - from;
            const D3DXVECTOR3 nudge = move * 0.01f;
            const D3DXVECTOR3 moves[] = {move, D3DXVECTOR3(-nudge.z, nudge.y, nudge.x),
                                         D3DXVECTOR3(nudge.z, nudge.y, -nudge.x)};
            hit_sweep_area_begin_c(from, D3DXVec3Length(&move) * area.reach_per_length + area.reach_added,
                                   0.5f);
            D3DXVECTOR3 at = from;
            for (const D3DXVECTOR3& step : moves) {
                bool fast_free = false, full_free = false;
                const HitSphere fast = run_sphere(hit_sphere_meshes_c, at, at + step, fast_free);
                HitSphere full;
                {
                    FullSearch off;
                    full = run_sphere(hit_sphere_meshes_c, at, at + step, full_free);
                }
                EXPECT_EQ(fast_free, full_free) << "sample " << i;
                expect_same(fast.resolved, full.resolved, "resolved position", i);
                blocked += !full_free;
                at = full.resolved;
            }
            hit_sweep_area_end();
        }
        EXPECT_GT(blocked, 50);
    }
}
