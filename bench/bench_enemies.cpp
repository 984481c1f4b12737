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
#include "common/bench_actor_world.h"
#include "common/bench_engine.h"
#include "common/bench_fill.h"
#include "common/bench_room.h"
#include "core/errors.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/actor/go_actor.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr int ENEMIES = 80;
// Every kind that thinks: the melee walkers, the phantom and the blinker; the shooters, the layers
// and the hoverers; the circling flyers and dive bombers; the turrets and shooters, the touch bodies,
// the walking strikers.
constexpr std::int32_t BENCH_ENEMY_KINDS[] = {3,  5,  10, 18, 21, 7,  9,  16, 8,  12, 20, 4,  11, 14,
                                              23, 24, 54, 13, 15, 19, 22, 25, 26, 27, 31, 33, 55, 6,
                                              17, 28, 40, 53, 57, 29, 49, 58, 30, 38, 39, 41, 45, 46,
                                              47, 50, 52};
// The bodies of the shots those kinds fire: flames, mines, drops and dropped shots. Without
// animation no mark is set, so only the flames and the mines fly.
constexpr std::int32_t ENEMY_SHOT_EFFECTS[] = {170, 307, 319, 199};
constexpr std::size_t CAST_RECORDS = 177;
constexpr std::size_t ENEMY_ROWS = 81;
constexpr std::int32_t FIRST_KEY = 400;
constexpr int WARM_UP_TICKS = 120;
constexpr float SPAWN_HEIGHT = 2.6f; // above the floor, the ramp and the ledge; physics settles them
constexpr ActorMoveParams MOVE_ROW = {0.12f, 0.045f, 1.0f, 1.6f, 0.0f, 0.0f, 0.01f, 0.01f};
const D3DXVECTOR3 ROOM_MIDDLE(0.0f, 0.5f, 0.0f);

enum Road { ROAD_TEMPLATE, ROAD_PEOPLE };

constexpr float BODY_RADIUS = 0.45f;
const D3DXVECTOR3 VIEW_EYE(0.0f, 14.0f, -24.0f);

class EnemyWorld {
public:
    // The enemies are of the kinds in turn; without kinds the world holds the hero alone.
    EnemyWorld(benchmark::State& state, bool dense, std::span<const std::int32_t> kinds = BENCH_ENEMY_KINDS)
        : m_room(dense), m_hero(ROOM_MIDDLE, true)
    {
        const bool enemies = !kinds.empty();
        g_castinfo.assign(CAST_RECORDS, bench_actor_record(BODY_RADIUS, 0.0f));
        EnemyInfo row{};
        std::memcpy(row.move_params, &MOVE_ROW, sizeof row.move_params);
        g_enemyinfo.assign(ENEMY_ROWS, row);
        g_paused = g_ai_paused = 0;
        g_frame_step = 1.0f;
        try {
            if (enemies) make_enemies(kinds);
        } catch (const RuntimeError& error) {
            state.SkipWithError(error.text);
            return;
        }
        if (enemies && this->enemies.size() != static_cast<std::size_t>(ENEMIES)) {
            state.SkipWithError("the actor pool is full");
            return;
        }
        for (int tick = 0; tick < WARM_UP_TICKS; ++tick)
            this->tick();
        for (GoActor* enemy : this->enemies)
            if (enemy->ai.state != 2) actor_ai_set_alert(*enemy);
        m_ok = true;
    }
    ~EnemyWorld()
    {
        for (GoActor* enemy : enemies)
            go_kill(*enemy);
        obj_sweep_dead();
        g_whole_tick = g_draw_frame = 0;
        g_castinfo.clear();
        g_enemyinfo.clear();
    }
    EnemyWorld(const EnemyWorld&) = delete;
    EnemyWorld& operator=(const EnemyWorld&) = delete;

    bool ok() const { return m_ok; }

    void tick()
    {
        g_whole_tick = 1;
        g_draw_frame = 0;
        for (GoActor* enemy : enemies)
            enemy->Update();
    }

    // Every enemy on the people's road from now on.
    void take_the_peoples_road()
    {
        for (GoActor* enemy : enemies)
            enemy->kind = ACTOR_KIND_DEFAULT;
    }

    std::vector<GoActor*> enemies;

private:
    void make_enemies(std::span<const std::int32_t> kinds)
    {
        for (int i = 0; i < ENEMIES; ++i) {
            const std::int32_t kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
            const std::int32_t cast = enemy_cast_of(kind);
            g_castinfo[static_cast<std::size_t>(cast)].behaviour_kind = kind;
            GoActor* enemy = obj_create<GoActor>(g_pool_actor);
            if (!enemy) return;
            enemy->cast_flags = ACTOR_CAST_NO_ANIMATION;
            actor_setup(*enemy, FIRST_KEY + i, kind, ACTOR_SPAWN_ENEMY, 0, cast);
            const float angle = static_cast<float>(i) * 0.7f;
            const float distance = 2.0f + static_cast<float>(i % 11);
            actor_set_position(
                D3DXVECTOR3(std::cos(angle) * distance, SPAWN_HEIGHT, std::sin(angle) * distance), *enemy,
                angle);
            enemy->status.max_hp = enemy->status.hp = 100.0f;
            enemy->ai = ActorAi{};
            enemies.push_back(enemy);
        }
    }

    BenchPools m_pools;
    BenchRoom m_room;
    BenchHero m_hero;
    bool m_ok = false;
};

// The live shots the enemies fired.
double enemy_shots()
{
    int count = 0;
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
        const auto* object = static_cast<GoXx*>(g_pool_xx.active[i]);
        if (object->flags & GO_FLAG_DEAD || object->role != GOXX_SHOT) continue;
        const std::int32_t effect = object->area<ShotParams>().effect_id;
        count += std::ranges::find(ENEMY_SHOT_EFFECTS, effect) != std::end(ENEMY_SHOT_EFFECTS);
    }
    return count;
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
        benchmark::Counter(static_cast<double>(state.iterations()) * ENEMIES,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["shots"] = enemy_shots();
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

// The device, its renderer, the shaders and the files the mix loads, for the life of a row: on the
// OpenGL backend, or without one (a window handle no window layer knows), where the stand-in's
// memory clears, which the game's device does on the GPU and which would be most of the draw step,
// are skipped.
class FrameEngine {
public:
    FrameEngine(benchmark::State& state, bool gl)
        : m_folder(bench_mount_files("kro_bench_enemies_", bench_goxx_files())),
          m_window(gl ? bench_gl_window(640, 480) : nullptr)
    {
        const HWND window = gl ? m_window : reinterpret_cast<HWND>(std::uintptr_t{0x5EEE});
        m_ok = !m_folder.empty() && window && bench_start_engine(window, 640, 480) &&
               (!gl || d3d8_device_backend(*g_d3d_device));
        if (!m_ok) {
            state.SkipWithError(gl ? "no OpenGL device" : "no device");
            return;
        }
        if (!gl) d3d8_seam_skip_memory_clears(true);
        renderer_set_camera(VIEW_EYE, ROOM_MIDDLE);
        renderer_update_camera();
        // The striking tasks of the mix take their status from eex row 9.
        g_eexinfo.assign(10, EexInfo{});
    }
    ~FrameEngine()
    {
        g_eexinfo.clear();
        d3d8_seam_skip_memory_clears(false);
        bench_stop_engine(m_folder);
        bench_destroy_gl_window(m_window);
    }
    FrameEngine(const FrameEngine&) = delete;
    FrameEngine& operator=(const FrameEngine&) = delete;

    bool ok() const { return m_ok; }

private:
    std::filesystem::path m_folder;
    HWND m_window = nullptr;
    bool m_ok = false;
};

// One frame of one step, as the main loop runs it; a real backend's frame is presented.
void run_frame(bool present)
{
    g_tick_index = 1;
    g_whole_tick = 1;
    g_frame_step = 1.0f;
    game_run_tick();
    renderer_draw_frame();
    obj_sweep_dead();
    g_d3d_device->EndScene();
    if (present) g_d3d_device->Present(nullptr, nullptr, nullptr, nullptr);
}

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
    if (gl && scene->ok()) run_frame(true);
    for (auto _ : state) {
        state.PauseTiming();
        if (row != FRAME_NO_OBJECTS) bench_goxx_fill(BENCH_GOXX_MIX);
        if (row != FRAME_NO_EFFECTS) effects->fill();
        state.ResumeTiming();
        run_frame(gl);
    }
    // The held hero is never hit: a frame that hurt it would time the road of its defeat.
    if (g_player && g_player->status.hp != g_player->status.max_hp) state.SkipWithError("the hero was hit");
    state.counters["actors"] = static_cast<double>(g_pool_actor.count);
    state.counters["objects"] = static_cast<double>(g_pool_xx.count);
    state.counters["shots"] = enemy_shots();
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

} // namespace
