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
#include "common/bench_actor_world.h"
#include "common/bench_engine.h"
#include "common/bench_room.h"
#include "core/errors.h"
#include "core/timer.h"
#include "game/g_decal.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "gfx/ani_dat.h"
#include "lib/demo_room.h"
#include "lib/demo_writer.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <span>
#include <string>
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

// ---- Whole ticks, drawing and the behaviour toolkit ----------------------------------------------
// 80 people set up from a plain cast record (neutral, kind 1) with a script set of their own that
// walks, runs and stands at the move scale 1.0 and shows one 8 x 8 frame, on a device without a
// backend whose camera sees the whole room, with the demo's shallow pool (set B, 0.45 over the
// floor) laid in the room and the scene's water mode 1. The even places patrol 4 either side
// along x, the odd along z, so the two groups cross one another, some of them through the pool;
// 120 ticks settle them before a row runs.
// - The tick row: each person's whole update on whole ticks without drawing (passive update,
//   physics, push-out, environment step), with the people wading and bumped on an average tick.
// - The draw row: the draw step of the same 80 on a drawn frame begun afresh (queue rows and
//   triangle batches emptied): billboards with their darkened copies (the one frame has no second
//   layer, so nobody is reflected) and the projected shadows into batch 3.
// - The toolkit row: every person an enemy chasing a hero in the middle of the room (state 2,
//   running at it, held): the awareness step and the walk mode of each. The state counter stays 0,
//   so every probe runs on every tick; nothing moves them, so every tick is alike.
// The effect list is empty: splashes and bubbles are asked for but not made. Each row's floor
// issues its world queries and probes alone at the 80 places: the physics floor's and the water
// probe (set B, 50 up from 0.25 below the feet); the shadows' projection probes (set A, 6 down,
// the shadow's size round); the sight line to the hero and the ledge probe (set C, 7.5 down from
// 1 ahead and 1 up).

constexpr std::int32_t PEOPLE_SCRIPT_SET = 12;
constexpr int PEOPLE_IMAGES = 20;
constexpr std::uint16_t PEOPLE_CANVAS = 8;
constexpr std::size_t CAST_RECORDS = 177;
constexpr std::int32_t FIRST_PERSON_KEY = 400;
constexpr float PATROL_REACH = 4.0f;
constexpr float PATROL_SPEED_FACTOR = 1.0f;
constexpr int SETTLING_TICKS = 120;
constexpr float SHADOW_SIZE = 1.5f;
constexpr float PERSON_RADIUS = 0.5f;
constexpr std::int32_t WATER_MODE_SURFACES = 1;
constexpr int SHADOW_BATCH = 3;
constexpr int SPRITE_ROWS[] = {6, 9, 11};
constexpr float WATER_PROBE_BELOW = 0.25f;
constexpr float WATER_PROBE_LENGTH = 50.0f;
constexpr float SHADOW_PROBE_DEPTH = 6.0f;
constexpr float LEDGE_AHEAD = 1.0f;
constexpr float LEDGE_DEPTH = 7.5f;
constexpr std::int32_t AI_ALERT = 2;
constexpr std::int32_t AI_HOLD = -1;
constexpr std::int32_t AI_RUN_TO_TARGET = 1024;
constexpr EnemyMoveParams CHASE_MOVE = {0.1f, 0.05f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Walking, running and standing move at their full scale: steering moves an actor, and changes its
// walk, only in an action that moves.
constexpr const char* PEOPLE_ACTIONS = "action 0 1\ncall FUNCID_MOVE_SCALE 1.0\nwalk: call FUNCID_WAIT 9\n"
                                       "SCRIPT_OP_JUMP @walk\n"
                                       "action 1 1\ncall FUNCID_MOVE_SCALE 1.0\nrun: call FUNCID_WAIT 9\n"
                                       "SCRIPT_OP_JUMP @run\n"
                                       "action 2 1\ncall FUNCID_MOVE_SCALE 1.0\nstand: call FUNCID_WAIT 9\n"
                                       "SCRIPT_OP_JUMP @stand\n";

const D3DXVECTOR3 VIEW_EYE(0.0f, 16.0f, -22.0f);
const D3DXVECTOR3 ROOM_MIDDLE(0.0f, 0.0f, 0.0f);
const D3DXVECTOR3 POOL_SURFACE(DEMO_POOL_CENTRE[0], DEMO_POOL_CENTRE[1] + DEMO_POOL_DEPTH,
                               DEMO_POOL_CENTRE[2]);

// The shaders, the people's script set and its image archive.
std::vector<ArchiveSource> people_files()
{
    std::vector<ArchiveSource> files = demo_shader_files(shader_file_names());
    for (ArchiveSource& file :
         bench_script_set_files(PEOPLE_SCRIPT_SET, PEOPLE_IMAGES, PEOPLE_CANVAS, PEOPLE_ACTIONS))
        files.push_back(std::move(file));
    return files;
}

// The engine, the pool and the people of one room for the life of a row; everything is taken
// back when it ends, the room as it was.
class PeopleWorld {
public:
    PeopleWorld(benchmark::State& state, Room room) : m_room(rooms().enter(room))
    {
        m_saved_block = g_work_block;
        g_work_block = WorkBlock{m_block.data(), static_cast<std::uint32_t>(m_block.size()), nullptr, 0};
        m_folder = bench_mount_files("kro_bench_actors_", people_files());
        if (!bench_begin_state_only(m_folder)) {
            state.SkipWithError("no engine");
            return;
        }
        m_engine = true;
        renderer_set_camera(VIEW_EYE, ROOM_MIDDLE);
        renderer_update_camera();
        g_castinfo.assign(CAST_RECORDS, bench_actor_record(PERSON_RADIUS, SHADOW_SIZE));
        m_pool = m_room.add_pool(POOL_SURFACE, DEMO_POOL_HALF);
        g_play_state.water_mode = WATER_MODE_SURFACES;
        g_paused = 0;
        g_frame_step = 1.0f;
        try {
            make_people();
        } catch (const RuntimeError& error) {
            state.SkipWithError(error.text);
            return;
        }
        if (people.size() != static_cast<std::size_t>(ACTORS) || !m_pool) {
            state.SkipWithError("the pools are full");
            return;
        }
        for (int tick = 0; tick < SETTLING_TICKS; ++tick)
            tick_people();
        m_ok = true;
    }
    ~PeopleWorld()
    {
        for (GoActor* person : people)
            go_kill(*person);
        hero.reset();
        if (m_pool) go_kill(*m_pool);
        obj_sweep_dead();
        g_player = g_camera_focus = nullptr;
        g_play_state.water_mode = 0;
        g_draw_frame = g_whole_tick = 0;
        g_castinfo.clear();
        ani_dat_release_script_sets();
        ani_dat_release_all_images();
        if (m_engine) bench_end_state_only(m_folder);
        g_work_block = m_saved_block;
    }
    PeopleWorld(const PeopleWorld&) = delete;
    PeopleWorld& operator=(const PeopleWorld&) = delete;

    bool ok() const { return m_ok; }

    // A whole tick of every person's update, not drawn.
    void tick_people()
    {
        g_whole_tick = 1;
        g_draw_frame = 0;
        for (GoActor* person : people)
            person->Update();
    }

    // A drawn frame of every person's draw step on emptied rows and batches.
    void draw_people()
    {
        renderer_reset_frame_state();
        for (GoActor* person : people)
            actor_draw(*person);
    }

    // How many of the people one drawn frame gives a shadow: the batch may fill before the last.
    std::size_t count_shadowed()
    {
        renderer_reset_frame_state();
        std::size_t shadowed = 0;
        for (GoActor* person : people) {
            const std::uint32_t before = g_tri_batches[SHADOW_BATCH].count;
            actor_draw(*person);
            if (g_tri_batches[SHADOW_BATCH].count != before) ++shadowed;
        }
        return shadowed;
    }

    // The hero in the middle of the room and every person an enemy running after it.
    void start_chase()
    {
        hero = std::make_unique<BenchHero>(ROOM_MIDDLE + D3DXVECTOR3(0.0f, FOOT_OFFSET, 0.0f), false);
        for (GoActor* person : people) {
            person->cast_flags |= ACTOR_CAST_ENEMY;
            actor_ai_reset(*person);
            ActorAi& ai = person->ai;
            ai.state = ai.previous_state = AI_ALERT;
            ai.move_command = AI_RUN_TO_TARGET;
            ai.command_timer = AI_HOLD;
            ai.move_params = CHASE_MOVE;
        }
    }

    std::vector<GoActor*> people;
    std::unique_ptr<BenchHero> hero;

private:
    void make_people()
    {
        const std::vector<BenchActor> places = place_actors();
        for (std::size_t i = 0; i < places.size(); ++i) {
            GoActor* person = obj_create<GoActor>(g_pool_actor);
            if (!person) return;
            people.push_back(person);
            actor_setup(*person, FIRST_PERSON_KEY + static_cast<std::int32_t>(i), ACTOR_KIND_DEFAULT,
                        ACTOR_SPAWN_NEUTRAL, PEOPLE_SCRIPT_SET, PEOPLE_CAST);
            const D3DXVECTOR3& at = places[i].position;
            actor_set_position(at, *person, 0.0f);
            const D3DXVECTOR3 lane =
                i % 2 == 0 ? D3DXVECTOR3(PATROL_REACH, 0.0f, 0.0f) : D3DXVECTOR3(0.0f, 0.0f, PATROL_REACH);
            const D3DXVECTOR3 ends[] = {at - lane, at + lane};
            actor_set_waypoints(2, ends, *person, nullptr);
            person->cast_flags |= ACTOR_CAST_WANDERS;
            person->wander_mode = 0;
            person->turn_target_speed_factor = PATROL_SPEED_FACTOR;
        }
    }

    BenchRoom& m_room;
    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 20);
    WorkBlock m_saved_block{};
    std::filesystem::path m_folder;
    GoMesh* m_pool = nullptr;
    bool m_engine = false;
    bool m_ok = false;
};

// How many of the people a test holds true for.
template <typename Test> double count_people(const std::vector<GoActor*>& people, Test test)
{
    return static_cast<double>(
        std::count_if(people.begin(), people.end(), [&](const GoActor* a) { return test(*a); }));
}

void BM_PeopleTick(benchmark::State& state)
{
    PeopleWorld world(state, static_cast<Room>(state.range(0)));
    if (!world.ok()) return;
    double wading = 0.0, bumped = 0.0;
    for (auto _ : state) {
        world.tick_people();
        wading += count_people(world.people, [](const GoActor& a) { return a.wading != 0; });
        bumped += count_people(world.people,
                               [](const GoActor& a) { return (a.event_bits & ACTOR_EVENT_BUMPED) != 0; });
    }
    const auto ticks = static_cast<double>(state.iterations());
    state.counters["wading"] = wading / ticks;
    state.counters["bumped"] = bumped / ticks;
    count_actors(state);
}
BENCHMARK(BM_PeopleTick)->ArgName("dense")->Arg(ROOM_DEMO)->Arg(ROOM_DENSE)->Unit(benchmark::kMicrosecond);

void BM_PeopleDraw(benchmark::State& state)
{
    PeopleWorld world(state, static_cast<Room>(state.range(0)));
    if (!world.ok()) return;
    for (auto _ : state)
        world.draw_people();
    std::uint32_t quads = 0;
    for (int row : SPRITE_ROWS)
        quads += g_rq_rows[row].used / RQ_SIZE_QUAD;
    state.counters["quads"] = quads;
    state.counters["shadow_triangles"] = g_tri_batches[SHADOW_BATCH].count;
    state.counters["shadowed"] = static_cast<double>(world.count_shadowed());
    count_actors(state);
}
BENCHMARK(BM_PeopleDraw)->ArgName("dense")->Arg(ROOM_DEMO)->Arg(ROOM_DENSE)->Unit(benchmark::kMicrosecond);

void BM_PeopleChase(benchmark::State& state)
{
    PeopleWorld world(state, static_cast<Room>(state.range(0)));
    if (!world.ok()) return;
    world.start_chase();
    g_whole_tick = 1;
    for (auto _ : state) {
        for (GoActor* person : world.people) {
            actor_ai_awareness(*person);
            actor_apply_walk_mode(*person);
        }
    }
    state.counters["chasing"] =
        count_people(world.people, [](const GoActor& a) { return a.ai.state == AI_ALERT; });
    count_actors(state);
}
BENCHMARK(BM_PeopleChase)->ArgName("dense")->Arg(ROOM_DEMO)->Arg(ROOM_DENSE)->Unit(benchmark::kMicrosecond);

// ---- One player-side application --------------------------------------------------------------
// The hero in the middle of the room as the toolkit row places it (cast 13, outside the pool) applies one
// swing of a new attack id to the 80 people made enemies (their bodies of the enemy class, hit points to
// spare): the sphere's radius lies between the reach of the 40th and the 41st nearest body, so it reaches
// half of them, and each of those is hit once: damage, knockback, combo, spark puffs and number.
// What the hits made (popups, puffs, effects) and the bodies' hit-once entries are cleared outside
// the timing, so that every application meets the same world.

constexpr float REACH_SEARCH_LIMIT = 64.0f;
constexpr int REACH_SEARCH_STEPS = 32;
constexpr std::uint32_t FIRST_SWING_ID = 0x01000001;

// The smallest radius of a sphere at the point that meets the body.
float reach_of(const GoActor& body, const D3DXVECTOR3& point)
{
    HitShape sphere{};
    sphere.centre = point;
    float low = 0.0f, high = REACH_SEARCH_LIMIT;
    for (int i = 0; i < REACH_SEARCH_STEPS; ++i) {
        sphere.radius = (low + high) / 2.0f;
        HitResult result{};
        (combat_test_hit_shapes(result, sphere, body.hit_shape) ? high : low) = sphere.radius;
    }
    return high;
}

// The radius that reaches the nearer half of the people from the point.
float half_reach(const std::vector<GoActor*>& people, const D3DXVECTOR3& point)
{
    std::vector<float> reaches;
    for (const GoActor* person : people)
        reaches.push_back(reach_of(*person, point));
    std::sort(reaches.begin(), reaches.end());
    const std::size_t half = reaches.size() / 2;
    return (reaches[half - 1] + reaches[half]) / 2.0f;
}

void clear_hits(const std::vector<GoActor*>& people)
{
    bench_kill_all({&g_pool_popup, &g_pool_xx, &g_pool_effect});
    for (GoActor* person : people)
        std::fill(std::begin(person->hit_once_entries), std::end(person->hit_once_entries), HitOnceEntry{});
}

void BM_PlayerSideApplication(benchmark::State& state)
{
    PeopleWorld world(state, ROOM_DEMO);
    if (!world.ok()) return;
    world.start_chase();
    GoActor& hero = *world.hero;
    hero.cast = ACTOR_CAST_HERO;
    for (GoActor* person : world.people) {
        person->hit_shape.class_bits = HIT_ENEMY | HIT_ACTIVE;
        person->status.hp = person->status.max_hp = 1.0e9f;
    }
    const D3DXVECTOR3 at = actor_position(hero);
    combat_init_attack(hero, 1, COMBAT_SIDE_PLAYER, 30, 0.0f, 1.0f, half_reach(world.people, at),
                       FIRST_SWING_ID, 0, 0, ATTACK_ELEMENT_PLAIN);
    hero.attack.orbit_radius = 0.0f;
    hero.attack.damage_minimum = 1.0f;
    std::uint32_t id = FIRST_SWING_ID;
    double hits = 0.0;
    for (auto _ : state) {
        hero.attack.shape.attack_id = id++;
        hero.attack.active_ticks = 1;
        benchmark::DoNotOptimize(combat_apply_attack(&at, COMBAT_SIDE_PLAYER, hero, 0.0f));
        state.PauseTiming();
        hits += count_people(world.people,
                             [](const GoActor& a) { return (a.event_bits & ACTOR_EVENT_WAS_HIT) != 0; });
        for (GoActor* person : world.people)
            person->event_bits = 0;
        hero.script.wait = 0; // each hit holds the swing a frame
        clear_hits(world.people);
        state.ResumeTiming();
    }
    state.counters["hit"] = hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayerSideApplication)->Unit(benchmark::kMicrosecond);

void water_probe(const BenchActor& actor)
{
    HitSegment probe;
    hit_segment_query_init(actor.position - D3DXVECTOR3(0.0f, FOOT_OFFSET + WATER_PROBE_BELOW, 0.0f),
                           {0.0f, WATER_PROBE_LENGTH, 0.0f}, probe);
    benchmark::DoNotOptimize(hit_segment_meshes_b(probe));
}

// The touched triangle lists are counted, as a decal would walk them.
void count_lists(std::span<const CollisionList> lists, void* data)
{
    *static_cast<std::size_t*>(data) += lists.size();
}

void shadow_probes(const BenchActor& actor)
{
    std::size_t lists = 0;
    HitProbe probe;
    decal_probe_init(actor.position - D3DXVECTOR3(0.0f, FOOT_OFFSET, 0.0f), {0.0f, -SHADOW_PROBE_DEPTH, 0.0f},
                     probe, SHADOW_SIZE, count_lists, &lists);
    for (std::int32_t i = 0; i < g_pool_mesh.count; ++i) {
        GoMesh& mesh = *static_cast<GoMesh*>(g_pool_mesh.active[i]);
        if (!mesh.enabled || !mesh.has_collision_a) continue;
        hit_segment_to_mesh(mesh, probe.segment);
        mesh.QueryCollision(probe);
    }
    benchmark::DoNotOptimize(lists);
}

void chase_probes(const BenchActor& actor)
{
    HitSegment sight;
    hit_segment_init_simple(actor.position, ROOM_MIDDLE + D3DXVECTOR3(0.0f, FOOT_OFFSET, 0.0f), sight);
    benchmark::DoNotOptimize(hit_segment_meshes_c(sight));
    D3DXVECTOR3 toward = ROOM_MIDDLE - actor.position;
    toward.y = 0.0f;
    D3DXVec3Normalize(&toward, &toward);
    const D3DXVECTOR3 start = actor.position + toward * LEDGE_AHEAD + D3DXVECTOR3(0.0f, LEDGE_AHEAD, 0.0f);
    HitSegment ledge;
    hit_segment_init_simple(start, start - D3DXVECTOR3(0.0f, LEDGE_DEPTH, 0.0f), ledge);
    benchmark::DoNotOptimize(hit_segment_meshes_c(ledge));
}

enum PeopleFloor { FLOOR_TICK, FLOOR_DRAW, FLOOR_CHASE };

// Arguments: the row whose queries it issues, the room. The pool lies in the room as in the rows.
void BM_PeopleFloor(benchmark::State& state)
{
    const auto floor = static_cast<PeopleFloor>(state.range(0));
    BenchRoom& room = rooms().enter(static_cast<Room>(state.range(1)));
    GoMesh* pool = room.add_pool(POOL_SURFACE, DEMO_POOL_HALF);
    const std::vector<BenchActor> actors = place_actors();
    for (auto _ : state) {
        for (const BenchActor& actor : actors) {
            if (floor == FLOOR_TICK) {
                probes(actor);
                sweeps(actor);
                water_probe(actor);
            } else if (floor == FLOOR_DRAW) {
                shadow_probes(actor);
            } else {
                chase_probes(actor);
            }
        }
    }
    if (pool) go_kill(*pool);
    obj_sweep_dead();
    count_actors(state);
}
BENCHMARK(BM_PeopleFloor)
    ->ArgNames({"row", "dense"})
    ->ArgsProduct({{FLOOR_TICK, FLOOR_DRAW, FLOOR_CHASE}, {ROOM_DEMO, ROOM_DENSE}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
