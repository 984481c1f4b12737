// The enemies' share of a tick: 80 enemies, taken in turn from every kind that thinks, alert
// round a hero held in the middle of the room 2 to 12 units away, after 120 warm-up ticks. A row runs every enemy's whole update on whole ticks, not drawn: the think, the
// awareness step, the walk mode and motion, physics, push-out, the attack application and the
// environment step. Its floor in the same run: the same 80 on the people's road (passive update,
// physics, push-out, environment). In the demo room and in the dense room. The enemies are set up
// from a plain cast record without animation, so their attacks are asked for but never armed, and
// the hero is kept out of reach of hits by its invulnerability.
//
// One kind's share: the same 80 all of one kind, so that a think that is dear (one that probes
// the map every tick, or scans the particles) shows by itself against the people's road.
//
// The batch's full frame: the game's tick with those 80 enemies round the hero, the shared mix of
// 512 multi-purpose objects, the full effect and particle pools (256 and 2,048), and the render
// queue run on a device without a backend, then the sweep; between frames (untimed) the pools are
// topped up as a busy scene keeps them. Rows leave out the enemies, the objects or the effects, so
// that each one's share is the full frame less its row. The full frame also runs on the OpenGL
// backend of an offscreen window, presented as the game presents it, for the driver's share.
//
// An arena's frame: the same full frame with one fight at its own coordinates, on a copy of the
// room's collision placed there, the held hero in the middle of it and 20 enemies of those kinds
// round it. The fight: the arena champion, enraged for good, landing from a leap every 60 ticks so
// that its rings of 16 shots are in flight.
#include "common/bench_enemy_world.h"
#include "common/bench_engine.h"
#include "common/bench_fill.h"
#include "common/bench_room.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace {

// The bodies of the shots those kinds fire: flames, mines, drops and dropped shots, the twin
// shooter's and the cannon's bolts, the archer's arrows and the wraith's orbs. Without animation no
// mark is set, so only the flames and the mines fly.
constexpr std::int32_t ENEMY_SHOT_EFFECTS[] = {170, 307, 319, 199, 168, 205, 192};

enum Road { ROAD_TEMPLATE, ROAD_PEOPLE };

// The live multi-purpose objects that pass the test.
double live_objects_where(bool (*passes)(const GoXx& object))
{
    int count = 0;
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
        const auto* object = static_cast<const GoXx*>(g_pool_xx.active[i]);
        count += !(object->flags & GO_FLAG_DEAD) && passes(*object);
    }
    return count;
}

// The live shots the enemies fired.
double enemy_shots()
{
    return live_objects_where([](const GoXx& object) {
        return object.role == GOXX_SHOT &&
               std::ranges::find(ENEMY_SHOT_EFFECTS, object.area<ShotParams>().effect_id) !=
                   std::end(ENEMY_SHOT_EFFECTS);
    });
}

// The live pools on the floor: the crawler's slime among them.
double floor_pools()
{
    return live_objects_where([](const GoXx& object) { return object.role == GOXX_GROUND_DECAL; });
}

// Whole ticks of the 80 enemies of the kinds in turn, on the road.
void time_ticks(benchmark::State& state, std::span<const std::int32_t> kinds, Road road, bool dense)
{
    EnemyWorld world(state, dense, kinds);
    if (!world.ok()) return;
    if (road == ROAD_PEOPLE) world.take_the_peoples_road();
    for (auto _ : state)
        world.tick();
    state.counters["per_enemy"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * BENCH_ENEMIES,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["shots"] = enemy_shots();
    state.counters["pools"] = floor_pools();
}

// Arguments: the road (0 the enemies' update, 1 the people's), the room (1 dense).
void BM_EnemyTick(benchmark::State& state)
{
    time_ticks(state, BENCH_ENEMY_KINDS, static_cast<Road>(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_EnemyTick)
    ->ArgNames({"people", "dense"})
    ->ArgsProduct({{ROAD_TEMPLATE, ROAD_PEOPLE}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Arguments: the kind of all 80, the road (0 the enemies' update, 1 the people's), the room (1 dense).
void BM_EnemyKindTick(benchmark::State& state)
{
    const std::int32_t kind[] = {static_cast<std::int32_t>(state.range(0))};
    time_ticks(state, kind, static_cast<Road>(state.range(1)), state.range(2) != 0);
}
BENCHMARK(BM_EnemyKindTick)
    ->ArgNames({"kind", "people", "dense"})
    ->ArgsProduct({{std::begin(BENCH_ENEMY_KINDS), std::end(BENCH_ENEMY_KINDS)}, {ROAD_TEMPLATE, ROAD_PEOPLE}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// ---- The batch's full frame ---------------------------------------------------------------------

enum FrameRow { FRAME_FULL, FRAME_NO_ENEMIES, FRAME_NO_OBJECTS, FRAME_NO_EFFECTS };

// Arguments: the row (what is left out), the room (1 dense), the device (1 OpenGL).
void BM_FullFrame(benchmark::State& state)
{
    const auto row = static_cast<FrameRow>(state.range(0));
    const bool gl = state.range(2) != 0;
    FrameEngine engine(state, gl);
    if (!engine.ok()) return;
    math_rand_seed();
    std::optional<EnemyWorld> world(std::in_place, state, state.range(1) != 0,
                                    row != FRAME_NO_ENEMIES ? std::span<const std::int32_t>(BENCH_ENEMY_KINDS)
                                                            : std::span<const std::int32_t>());
    std::optional<BenchEffects> effects(std::in_place);
    if (!world->ok()) return;
    std::optional<BenchGoxxScene> scene(std::in_place);
    if (!scene->ok()) state.SkipWithError(scene->error().c_str());
    if (row != FRAME_NO_EFFECTS) effects->populate();
    // The driver makes its programs in the first frame, untimed.
    if (gl && scene->ok()) bench_run_frame(true);
    for (auto _ : state) {
        state.PauseTiming();
        if (row != FRAME_NO_OBJECTS) bench_goxx_fill(BENCH_GOXX_MIX);
        if (row != FRAME_NO_EFFECTS) effects->fill();
        state.ResumeTiming();
        bench_run_frame(gl);
    }
    // The held hero is never hit: a frame that hurt it would time the road of its defeat.
    if (g_player && g_player->status.hp != g_player->status.max_hp) state.SkipWithError("the hero was hit");
    state.counters["actors"] = static_cast<double>(g_pool_actor.count);
    state.counters["objects"] = static_cast<double>(g_pool_xx.count);
    state.counters["shots"] = enemy_shots();
    state.counters["pools"] = floor_pools();
    state.counters["effects"] = static_cast<double>(g_pool_effect.count);
    state.counters["particles"] = static_cast<double>(g_pool_particle.count);
    g_tick_index = 0;
    g_whole_tick = g_draw_frame = g_tick_active = 0;
    scene.reset();
    effects.reset();
    world.reset();
}
BENCHMARK(BM_FullFrame)
    ->ArgNames({"without", "dense", "gl"})
    ->ArgsProduct({{FRAME_FULL, FRAME_NO_ENEMIES, FRAME_NO_OBJECTS, FRAME_NO_EFFECTS}, {0, 1}, {0}})
    ->Unit(benchmark::kMicrosecond);
// The driver draws on threads of its own: the frame is timed by the clock.
BENCHMARK(BM_FullFrame)
    ->ArgNames({"without", "dense", "gl"})
    ->ArgsProduct({{FRAME_FULL}, {0, 1}, {1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// ---- An arena's frame --------------------------------------------------------------------------

enum ArenaFight { ARENA_CHAMPION };

constexpr int ARENA_ENEMIES = 20;
constexpr std::int32_t CHAMPION_KIND = 83;
constexpr std::int32_t CHAMPION_RING_SHOT = 11;
constexpr int CHAMPION_LANDING_TICKS = 60;
constexpr std::int32_t CHAMPION_RING_SIZE = 16; // enraged
constexpr float CHAMPION_TOSS = 0.2f;
constexpr float CHAMPION_LASTING_RAGE_HP = 999.0f; // below 1000 it stays enraged
const BenchFight ARENA_FIGHTS[] = {{D3DXVECTOR3(47.095f, 0.0f, -0.3125f), 1.25f}};
const D3DXVECTOR3 CHAMPION_OFFSET(3.0f, 0.0f, 0.0f); // from the fight's centre

// The live shots of the champion's rings.
double ring_shots()
{
    return live_objects_where([](const GoXx& object) {
        return object.role == GOXX_SHOT && object.area<ShotParams>().effect_id == CHAMPION_RING_SHOT;
    });
}

// Arguments: the fight, the room (1 dense).
void BM_ArenaFrame(benchmark::State& state)
{
    const BenchFight& fight = ARENA_FIGHTS[state.range(0)];
    FrameEngine engine(state, false);
    if (!engine.ok()) return;
    math_rand_seed();
    std::optional<EnemyWorld> world(std::in_place, state, state.range(1) != 0,
                                    std::span<const std::int32_t>(BENCH_ENEMY_KINDS), ARENA_ENEMIES, &fight);
    std::optional<BenchEffects> effects(std::in_place);
    if (!world->ok()) return;
    effects->add_shot_body(CHAMPION_RING_SHOT);
    GoActor* champion = world->add_enemy(CHAMPION_KIND, fight.centre + CHAMPION_OFFSET, 3.1415927f);
    if (!champion) {
        state.SkipWithError("the actor pool is full");
        return;
    }
    renderer_set_camera(fight.centre + BENCH_VIEW_EYE, fight.centre + BENCH_ROOM_MIDDLE);
    renderer_update_camera();
    std::optional<BenchGoxxScene> scene(std::in_place);
    if (!scene->ok()) state.SkipWithError(scene->error().c_str());
    effects->populate();
    // Its start opens the battle; then it is hurt below its lasting rage and woken.
    world->tick();
    champion->status.hp = CHAMPION_LASTING_RAGE_HP;
    actor_ai_set_alert(*champion);
    int frame = 0;
    double most_ring_shots = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        most_ring_shots = std::max(most_ring_shots, ring_shots());
        bench_goxx_fill(BENCH_GOXX_MIX);
        // Without animation it never leaps by itself: it is tossed up in its leap's action, and
        // while it is in the air the pools keep room for the ring its landing throws and the
        // shots' bodies.
        if (++frame % CHAMPION_LANDING_TICKS == 0) {
            champion->script.current_action = ACTOR_ACTION_JUMP;
            champion->on_ground = 0;
            champion->vertical_speed = CHAMPION_TOSS;
        }
        if (champion->on_ground)
            effects->fill();
        else
            bench_goxx_make_room(2 * CHAMPION_RING_SIZE); // with the other spawns of its frames
        state.ResumeTiming();
        bench_run_frame(false);
    }
    if (g_player && g_player->status.hp != g_player->status.max_hp) state.SkipWithError("the hero was hit");
    if (g_play_state.game_flags[GF_ENRAGED] == 0) state.SkipWithError("the champion calmed down");
    state.counters["actors"] = static_cast<double>(g_pool_actor.count);
    state.counters["objects"] = static_cast<double>(g_pool_xx.count);
    state.counters["ring_shots"] = most_ring_shots; // the most in flight at once
    state.counters["effects"] = static_cast<double>(g_pool_effect.count);
    state.counters["particles"] = static_cast<double>(g_pool_particle.count);
    g_play_state.game_flags[GF_BATTLE] = g_play_state.game_flags[GF_ENRAGED] = 0;
    g_tick_index = 0;
    g_whole_tick = g_draw_frame = g_tick_active = 0;
    scene.reset();
    effects.reset();
    world.reset();
}
BENCHMARK(BM_ArenaFrame)
    ->ArgNames({"fight", "dense"})
    ->ArgsProduct({{ARENA_CHAMPION}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
