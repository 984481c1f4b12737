// One frame of a full pool of 512 multi-purpose objects in the demo room's collision, on a device
// without a backend: the walk of one whole tick that is also the drawn step, the queue's rows 9
// and 11 and the decal batches drawn, and the sweep. The pool holds 72 burst particles, 80 streak
// sparks probing the floor, 120 lasting decals on floor, ramp and ledge copying into their
// batches, the event scripts' weather (rain with a ripple a drop, a fog bank, a cloud, flakes,
// motes), 8 paths without a rider, a ripple line and the shore's field, 2 lens flares and 4 glow
// sprites, 8 emitters, 8 armed hit chains of three nodes, an actor light and two striking event
// tasks, 4 floor shadows under the platform and a mirror floor drawing the mirror mesh into its
// picture, 16 mesh ghosts, 2 air trails and a node trail on airborne actors, 4 point lights, 2
// pictures, an overlay, a save point and 4 falling blobs, 48 pick-ups (half bouncing, half at
// rest), 48 shots of mixed motions with their bodies, 4 waves, 4 ground ribbon sweeps with their
// strands, 4 swirls and 4 seeker ribbons on standing actors (no hero here), 2 animated sprites and 2 riding
// the platform's node, an ice pillar and an ice floor rising, and dust-ring particles for the rest, so that
// every subtype is in the frame (a row whose fill misses one fails); it is topped up between frames (untimed)
// as a busy scene keeps it full. Rows: the objects alone, the full effect and particle pools alone, both in
// one frame, and the walk alone of the sparks, the decals, the rain, the scripted and standing subtypes, the
// attackers, the shots' family (shots, script attacks and seekers) or the mirror floor (their share of the
// first row).
#include "common/bench_engine.h"
#include "common/bench_fill.h"
#include "common/bench_room.h"
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_hit.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

enum Frame {
    OBJECTS,
    EFFECTS,
    BOTH,
    SPARKS_ONLY,
    DECALS_ONLY,
    ATTACKERS_ONLY,
    RAIN_ONLY,
    SCRIPTED_ONLY,
    SHOTS_ONLY,
    MIRROR_ONLY
};

// The event scripts' subtypes of the mix, what shots and the hero leave behind and the standing
// subtypes, whose walk alone is the scripted row.
constexpr GoXxSubtype k_scripted[] = {
    GOXX_SCRIPT_EFFECT, GOXX_SCRIPT_FOG,   GOXX_SCRIPT_CLOUD, GOXX_SCRIPT_FLAKES, GOXX_SCRIPT_MOTES,
    GOXX_MOVER,         GOXX_RIPPLE_LINE,  GOXX_RIPPLE_FIELD, GOXX_LENS_FLARE,    GOXX_GLOW_SPRITE,
    GOXX_FLOOR_SHADOW,  GOXX_MIRROR_FLOOR, GOXX_MESH_GHOST,   GOXX_AIR_TRAIL,     GOXX_NODE_TRAIL,
    GOXX_ICE_FLOOR,     GOXX_ANIM_SPRITE,  GOXX_NODE_SPRITE,  GOXX_PICTURE,       GOXX_PICTURE_OVERLAY,
    GOXX_SAVE_POINT,    GOXX_POINT_LIGHT,  GOXX_FALLING_BLOB};

// The emitters, the armed three-node hit chains, the actor light and the striking tasks.
constexpr GoXxSubtype k_attackers[] = {GOXX_EMITTER, GOXX_HIT_CHAIN, GOXX_ACTOR_LIGHT, GOXX_EVENT_TASK};

// The shots, the script attacks with their strands, and the seeker ribbons.
constexpr GoXxSubtype k_shot_family[] = {
    GOXX_SHOT,           GOXX_SCRIPT_ATTACK_WAVE, GOXX_SCRIPT_ATTACK_RIBBONS, GOXX_SCRIPT_ATTACK_ATTACHED,
    GOXX_RIBBON_SEGMENT, GOXX_SEEKER_RIBBON};

// The camera over the room, and whole ticks of a running world.
void look_over_the_room()
{
    renderer_set_camera(D3DXVECTOR3(0.0f, 14.0f, -24.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    renderer_update_camera();
    g_paused = g_ai_paused = 0;
    g_frame_step = 1.0f;
    g_whole_tick = g_tick_active = 1;
}

bool with_objects(Frame frame)
{
    return frame != EFFECTS;
}

bool with_effects(Frame frame)
{
    return frame == EFFECTS || frame == BOTH;
}

void walk_subtypes(std::span<const GoXxSubtype> subtypes)
{
    for (const GoXxSubtype subtype : subtypes)
        bench_walk_subtype(subtype);
}

void walk_objects(Frame frame)
{
    if (frame == SPARKS_ONLY) return bench_walk_subtype(GOXX_STREAK_SPARK);
    if (frame == DECALS_ONLY) return bench_walk_subtype(GOXX_GROUND_DECAL);
    if (frame == RAIN_ONLY) return bench_walk_subtype(GOXX_SCRIPT_EFFECT);
    if (frame == MIRROR_ONLY) return bench_walk_subtype(GOXX_MIRROR_FLOOR);
    if (frame == SCRIPTED_ONLY) return walk_subtypes(k_scripted);
    if (frame == ATTACKERS_ONLY) return walk_subtypes(k_attackers);
    if (frame == SHOTS_ONLY) return walk_subtypes(k_shot_family);
    bench_walk(g_pool_xx);
}

// The first subtype without a live object, or GOXX_SUBTYPE_COUNT when every one is there.
std::int32_t first_missing_subtype()
{
    for (std::int32_t subtype = 0; subtype < GOXX_SUBTYPE_COUNT; ++subtype)
        if (g_goxx_live_count[subtype] < 1) return subtype;
    return GOXX_SUBTYPE_COUNT;
}

} // namespace

static void BM_GoxxFullPoolFrame(benchmark::State& state)
{
    const auto frame = static_cast<Frame>(state.range(0));
    std::filesystem::path folder = bench_mount_files("kro_bench_goxx_", bench_goxx_files());
    if (!bench_begin_state_only(folder)) return state.SkipWithError("no device");
    std::optional<BenchPools> pools(std::in_place);
    std::optional<BenchRoom> room(std::in_place, false);
    std::optional<BenchEffects> effects(std::in_place);
    std::optional<BenchGoxxScene> scene(std::in_place);
    if (!scene->ok()) state.SkipWithError(scene->error().c_str());
    math_rand_seed();
    // The striking tasks take their status from eex row 9.
    g_eexinfo.assign(10, EexInfo{});
    look_over_the_room();
    g_draw_frame = 1;
    if (with_effects(frame)) {
        effects->populate();
        effects->fill();
    }

    std::int64_t decals_lost = 0;
    std::uint64_t draws = 0;
    std::int32_t missing = GOXX_SUBTYPE_COUNT;
    for (auto _ : state) {
        state.PauseTiming();
        if (with_objects(frame)) {
            bench_goxx_fill(BENCH_GOXX_MIX);
            missing = std::min(missing, first_missing_subtype());
        }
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
    const std::string missing_text = "subtype " + std::to_string(missing) + " is not in the frame";
    if (missing != GOXX_SUBTYPE_COUNT) state.SkipWithError(missing_text.c_str());
    state.counters["objects"] = static_cast<double>(g_pool_xx.count);
    state.counters["particles"] = static_cast<double>(g_pool_particle.count);
    state.counters["draws/frame"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);

    g_whole_tick = g_draw_frame = g_tick_active = 0;
    scene.reset();
    room.reset();
    pools.reset();
    effects.reset();
    g_eexinfo.clear();
    bench_end_state_only(folder);
}
BENCHMARK(BM_GoxxFullPoolFrame)
    ->ArgName("frame")
    ->Arg(OBJECTS)
    ->Arg(EFFECTS)
    ->Arg(BOTH)
    ->Arg(SPARKS_ONLY)
    ->Arg(DECALS_ONLY)
    ->Arg(ATTACKERS_ONLY)
    ->Arg(RAIN_ONLY)
    ->Arg(SCRIPTED_ONLY)
    ->Arg(SHOTS_ONLY)
    ->Arg(MIRROR_ONLY)
    ->Unit(benchmark::kMicrosecond);

// ---- Item drops ------------------------------------------------------------------------------------
// A full pool of 512 pick-ups in the demo room's collision, half thrown from 1.5 above the actors'
// places to bounce on floor, ramp and ledge, half lying at rest, thrown afresh (untimed) every
// 32 ticks so that the bouncing half stays in the air: one whole tick of them, and one drawn step
// (their row items queued and the queue's callbacks run on the stand-in). The floor: the same
// steps for a pool of 512 sprite particles of the dust rings.

namespace {

enum DropRow { DROPS_TICK, DROPS_DRAWN, SPRITES_TICK, SPRITES_DRAWN };

constexpr BenchGoxxRow k_all_drops[] = {{GOXX_ITEM_DROP, 512}};
constexpr std::int64_t k_rethrow_ticks = 32;

bool drops_row(DropRow row)
{
    return row == DROPS_TICK || row == DROPS_DRAWN;
}

} // namespace

static void BM_GoxxItemDrops(benchmark::State& state)
{
    const auto row = static_cast<DropRow>(state.range(0));
    std::filesystem::path folder = bench_mount_shaders("kro_bench_drops_");
    if (!bench_begin_state_only(folder)) return state.SkipWithError("no device");
    std::optional<BenchPools> pools(std::in_place);
    std::optional<BenchRoom> room(std::in_place, false);
    math_rand_seed();
    look_over_the_room();
    const bool drawn = row == DROPS_DRAWN || row == SPRITES_DRAWN;
    g_draw_frame = drawn;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (drops_row(row) && ticks++ % k_rethrow_ticks == 0) bench_kill_all({&g_pool_xx});
        bench_goxx_fill(drops_row(row) ? std::span<const BenchGoxxRow>(k_all_drops)
                                       : std::span<const BenchGoxxRow>());
        state.ResumeTiming();
        renderer_reset_frame_state();
        bench_walk(g_pool_xx);
        if (drawn) renderer_draw_frame();
        state.PauseTiming();
        obj_sweep_dead();
        state.ResumeTiming();
    }
    state.counters["drops"] = static_cast<double>(g_goxx_live_count[GOXX_ITEM_DROP]);
    state.counters["objects"] = static_cast<double>(g_pool_xx.count);
    g_whole_tick = g_draw_frame = g_tick_active = 0;
    room.reset();
    pools.reset();
    bench_end_state_only(folder);
}
BENCHMARK(BM_GoxxItemDrops)
    ->ArgName("row")
    ->Arg(DROPS_TICK)
    ->Arg(DROPS_DRAWN)
    ->Arg(SPRITES_TICK)
    ->Arg(SPRITES_DRAWN)
    ->Unit(benchmark::kMicrosecond);

// ---- The homing magic's target choice ------------------------------------------------------------
// A homing magic shot fired along +z from the room's near wall with 80 enemies in front of it:
// those of even places on the room's floor, those of odd places past its far wall. Rows: the
// shot's whole set-up (the shot and all it made killed and swept untimed), and the floor, the 80
// line-of-sight segments from the shot to the enemies issued directly. "queries" counts the
// segments the set-up asks: one for each enemy nearer than every one before it in pool order.

namespace {

enum HomingRow { HOMING_SETUP, HOMING_FLOOR };

constexpr int k_homing_enemies = 80;
constexpr float k_behind_wall = 26.0f; // past the far wall, 12 from the room's centre
const D3DXVECTOR3 k_homing_from(0.0f, 1.0f, -11.0f);

std::vector<D3DXVECTOR3> place_enemies()
{
    std::vector<D3DXVECTOR3> at;
    for (int i = 0; i < k_homing_enemies; ++i) {
        GoActor* enemy = obj_create<GoActor>(g_pool_actor);
        if (enemy == nullptr) break;
        const D3DXVECTOR3 place = bench_room_place(i) + D3DXVECTOR3(0.0f, 1.0f, i % 2 ? k_behind_wall : 0.0f);
        matrix_set_position(enemy->world, place);
        enemy->flags = 0;
        enemy->hit_shape.class_bits = HIT_ACTIVE | HIT_ENEMY;
        enemy->status.hp = 10.0f;
        at.push_back(place);
    }
    return at;
}

std::int64_t improvements(const std::vector<D3DXVECTOR3>& enemies)
{
    std::int64_t count = 0;
    float best = FLT_MAX;
    for (const D3DXVECTOR3& at : enemies) {
        const D3DXVECTOR3 d = at - k_homing_from;
        const float d2 = D3DXVec3LengthSq(&d);
        if (d2 < best) {
            best = d2;
            ++count;
        }
    }
    return count;
}

} // namespace

static void BM_GoxxHomingShotSetup(benchmark::State& state)
{
    const auto row = static_cast<HomingRow>(state.range(0));
    std::filesystem::path folder = bench_mount_shaders("kro_bench_homing_");
    if (!bench_begin_state_only(folder)) return state.SkipWithError("no device");
    std::optional<BenchPools> pools(std::in_place);
    std::optional<BenchRoom> room(std::in_place, false);
    std::optional<BenchEffects> effects(std::in_place);
    const std::vector<D3DXVECTOR3> enemies = place_enemies();
    ShotSpawn spawn{};
    spawn.effect_id = 20;
    spawn.pos = k_homing_from;
    spawn.dir = {0.0f, 0.0f, 1.0f};
    spawn.speed = 0.2f;
    spawn.homing_period = 3;
    spawn.turn_rate = 0.1f;
    std::int64_t chosen = 0;
    for (auto _ : state) {
        if (row == HOMING_SETUP) {
            GoXx* shot = goxx_spawn_shot(spawn);
            state.PauseTiming();
            if (shot == nullptr) break;
            chosen += shot->area<ShotParams>().target != nullptr;
            // The shot, its body, its body's effect and whatever that effect spawned: the next
            // iteration starts from the same empty pools, however many run.
            bench_kill_all({&g_pool_xx, &g_pool_effect, &g_pool_particle});
            state.ResumeTiming();
        } else {
            for (const D3DXVECTOR3& at : enemies) {
                HitSegment segment;
                hit_segment_init_simple(k_homing_from, at, segment);
                benchmark::DoNotOptimize(hit_segment_meshes_c(segment));
            }
        }
    }
    state.counters["queries"] =
        static_cast<double>(row == HOMING_SETUP ? improvements(enemies) : k_homing_enemies);
    if (row == HOMING_SETUP && chosen != static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("the shot chose no target");
    room.reset();
    pools.reset();
    effects.reset();
    bench_end_state_only(folder);
}
BENCHMARK(BM_GoxxHomingShotSetup)
    ->ArgName("row")
    ->Arg(HOMING_SETUP)
    ->Arg(HOMING_FLOOR)
    ->Unit(benchmark::kMicrosecond);
