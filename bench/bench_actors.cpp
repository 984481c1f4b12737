// The actors' share of a tick: 80 actors, half walking and half standing, in the demo room's
// collision as one mesh and in the dense room (the same with 320 props in clumps between the
// actors' places). Each actor stands on the ground found under one of the room's places (the
// floor, the ramp or the ledge), free of walls and props in both rooms; a walker goes 4.8 in its
// 60 ticks, in the dense room into the props and along them. Whole ticks of the physics step of
// 80 kind-1 actors, then the floor in the same run: it issues the world queries of one physics
// step directly for each actor: the ground probe (set C) and the floor's tint probe (set A), 510
// down; the wall sweep along the step and its two nudges of 1 % turned by +-1.186824 rad (set C).
// A standing actor's step is its settling alone, and nobody rises, so the ceiling probe is not
// issued. Each row runs with the world queries' broad phase and without it, the segments and the
// sweeps also apart.
#include "common/bench_room.h"
#include "core/timer.h"
#include "game/g_hit.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int ACTORS = BENCH_ROOM_PLACES;
constexpr float BODY_RADIUS = 0.45f;
constexpr float FOOT_OFFSET = 0.5f;
constexpr float WALK_SPEED = 0.08f; // a tick
constexpr float SETTLE_STEP = -0.004f;
constexpr float PROBE_DEPTH = 510.0f;
constexpr float SPAWN_HEIGHT = 10.0f; // above every wall and prop
constexpr float NUDGE_SHARE = 0.01f;
constexpr float NUDGE_TURN = 1.186824f;
constexpr std::int32_t PEOPLE_CAST = 2;
constexpr int TICKS_PER_WALK = 60; // then everyone starts again from their place

enum Room { ROOM_DEMO, ROOM_DENSE };
enum Queries { QUERIES_ALL, QUERIES_SEGMENTS, QUERIES_SWEEPS };

struct BenchActor {
    D3DXVECTOR3 position;
    D3DXVECTOR3 step;
};

// One room at a time in the pools: a row of the other room rebuilds them.
class Rooms {
public:
    BenchRoom& enter(Room room)
    {
        if (!m_room || room != m_current) {
            m_room.reset();
            obj_destroy_all();
            m_room = std::make_unique<BenchRoom>(room == ROOM_DENSE);
            m_current = room;
        }
        return *m_room;
    }

private:
    BenchPools m_pools;
    std::unique_ptr<BenchRoom> m_room;
    Room m_current = ROOM_DEMO;
};

Rooms& rooms()
{
    static Rooms r;
    return r;
}

// The height of the ground under a place, found from above the room as a spawner finds it.
float ground_under(const D3DXVECTOR3& place)
{
    HitSegment probe;
    hit_segment_init_simple(place + D3DXVECTOR3(0.0f, SPAWN_HEIGHT, 0.0f),
                            place - D3DXVECTOR3(0.0f, SPAWN_HEIGHT, 0.0f), probe);
    return hit_segment_meshes_c(probe) ? probe.hit_point.y : place.y;
}

// One actor on the ground at each of the room's places; the even ones walk, each in its own
// direction.
std::vector<BenchActor> place_actors()
{
    std::vector<BenchActor> actors;
    for (int i = 0; i < ACTORS; ++i) {
        const D3DXVECTOR3 place = bench_room_place(i);
        const float feet = ground_under(place);
        const float heading = static_cast<float>(i) * 0.7f;
        const D3DXVECTOR3 walk(std::cos(heading) * WALK_SPEED, SETTLE_STEP, std::sin(heading) * WALK_SPEED);
        actors.push_back({{place.x, feet + FOOT_OFFSET, place.z},
                          i % 2 == 0 ? walk : D3DXVECTOR3(0.0f, SETTLE_STEP, 0.0f)});
    }
    return actors;
}

D3DXVECTOR3 turned(const D3DXVECTOR3& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.z * s, v.y, v.x * s + v.z * c};
}

void probes(const BenchActor& actor)
{
    HitSegment ground;
    hit_segment_init_simple(actor.position, actor.position - D3DXVECTOR3(0.0f, PROBE_DEPTH, 0.0f), ground);
    benchmark::DoNotOptimize(hit_segment_meshes_c(ground));
    HitSegment tint;
    hit_segment_init_simple(actor.position, actor.position - D3DXVECTOR3(0.0f, PROBE_DEPTH, 0.0f), tint);
    benchmark::DoNotOptimize(hit_segment_meshes_a(tint));
}

D3DXVECTOR3 sweep(const D3DXVECTOR3& from, const D3DXVECTOR3& move)
{
    HitSphere record;
    hit_sphere_init(from, from + move, BODY_RADIUS, record);
    benchmark::DoNotOptimize(hit_sphere_meshes_c(record));
    return record.resolved;
}

void sweeps(const BenchActor& actor)
{
    const D3DXVECTOR3 moved = sweep(actor.position, actor.step);
    const D3DXVECTOR3 nudge = actor.step * NUDGE_SHARE;
    const D3DXVECTOR3 left = sweep(moved, turned(nudge, NUDGE_TURN));
    benchmark::DoNotOptimize(sweep(left, turned(nudge, -NUDGE_TURN)));
}

// The time of one actor's share of a tick.
void count_actors(benchmark::State& state)
{
    state.counters["per_actor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * ACTORS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Kind-1 actors of a person's cast standing on the floor at the actors' places, not set up from
// a cast record: the physics step reads the body, the feet and the velocity alone.
std::vector<GoActor*> make_actors(const std::vector<BenchActor>& places)
{
    std::vector<GoActor*> actors;
    for (std::size_t i = 0; i < places.size(); ++i) {
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        if (!actor) break;
        actor->cast = PEOPLE_CAST;
        actor->kind = 1;
        actor->body_radius = BODY_RADIUS;
        actor->foot_offset = FOOT_OFFSET;
        actors.push_back(actor);
    }
    return actors;
}

void put_back(GoActor& actor, const BenchActor& place)
{
    matrix_set_position(actor.world, place.position);
    actor.on_ground = 1;
    actor.vertical_speed = actor.previous_vertical_speed = 0.0f;
    actor.camera_height = actor.camera_height_goal = place.position.y - FOOT_OFFSET;
}

// Whole ticks of the physics step; the walkers' motion sets their velocity on every tick.
void BM_PhysicsTick(benchmark::State& state)
{
    rooms().enter(static_cast<Room>(state.range(0)));
    const std::vector<BenchActor> places = place_actors();
    const std::vector<GoActor*> actors = make_actors(places);
    g_whole_tick = 1;
    g_frame_step = 1.0f;
    int tick = 0;
    for (auto _ : state) {
        if (tick++ % TICKS_PER_WALK == 0)
            for (std::size_t i = 0; i < actors.size(); ++i)
                put_back(*actors[i], places[i]);
        for (std::size_t i = 0; i < actors.size(); ++i) {
            D3DXVECTOR3 walk = places[i].step;
            walk.y = 0.0f;
            matrix_set_position(actors[i]->rotation, walk);
            actor_physics_step(*actors[i]);
        }
    }
    for (GoActor* actor : actors)
        go_kill(*actor);
    obj_sweep_dead();
    count_actors(state);
}
BENCHMARK(BM_PhysicsTick)->ArgName("dense")->Arg(ROOM_DEMO)->Arg(ROOM_DENSE)->Unit(benchmark::kMicrosecond);

// Arguments: the queries, the broad phase on or off, the room.
void BM_QueryFloor(benchmark::State& state)
{
    const auto queries = static_cast<Queries>(state.range(0));
    const bool broad = state.range(1) != 0;
    rooms().enter(static_cast<Room>(state.range(2)));
    const std::vector<BenchActor> actors = place_actors();
    g_hit_broad_phase = broad;
    for (auto _ : state) {
        for (const BenchActor& actor : actors) {
            if (queries != QUERIES_SWEEPS) probes(actor);
            if (queries != QUERIES_SEGMENTS) sweeps(actor);
        }
    }
    g_hit_broad_phase = true;
    count_actors(state);
}
BENCHMARK(BM_QueryFloor)
    ->ArgNames({"queries", "broad", "dense"})
    ->ArgsProduct({{QUERIES_ALL, QUERIES_SEGMENTS, QUERIES_SWEEPS}, {1, 0}, {ROOM_DEMO, ROOM_DENSE}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
