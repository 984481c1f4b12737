#include "common/bench_enemy_world.h"

#include "common/bench_engine.h"
#include "common/bench_fill.h"
#include "core/errors.h"
#include "core/sys.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "lib/demo_enemies.h"
#include "lib/demo_sprites.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t CAST_RECORDS = 177;
constexpr std::size_t ENEMY_ROWS = 81;
constexpr std::int32_t FIRST_KEY = 400;
constexpr int WARM_UP_TICKS = 120;
// Above the point's floor, the ramp and the ledge; physics settles them. A flyer keeps the floor it
// was dropped onto until it finds one, and one dropped from too high above finds none.
constexpr float SPAWN_HEIGHT = 2.6f;
constexpr EnemyMoveParams MOVE_ROW = {0.12f, 0.045f, 1.0f, 1.6f, 0.0f, 0.0f, 0.01f, 0.01f};
constexpr float BODY_RADIUS = 0.45f;
constexpr std::size_t PLAIN_EEX_ROWS = 10;

// The fill's files and the caller's, a caller's file taking the place of the fill's one of its path
// (GoBoss4's leg is the model the ice pillar is made of).
std::vector<ArchiveSource> engine_files(std::span<const ArchiveSource> extra_files)
{
    std::vector<ArchiveSource> files = bench_goxx_files();
    std::erase_if(files, [&](const ArchiveSource& file) {
        return std::ranges::any_of(extra_files,
                                   [&](const ArchiveSource& extra) { return extra.path == file.path; });
    });
    files.insert(files.end(), extra_files.begin(), extra_files.end());
    return files;
}

constexpr std::uint16_t DEMO_IMAGE_CANVAS = 8;
constexpr std::size_t WORK_BLOCK_SIZE = std::size_t{1} << 20;

// The demo's script set of the kind; 0 for a kind the demo writes none of.
std::int32_t demo_script_set(std::int32_t kind)
{
    const auto& kinds = demo_enemy_kinds();
    const auto row = std::ranges::find(kinds, kind, &DemoEnemyKind::kind);
    return row == kinds.end() ? 0 : row->script_set;
}

// A work block of its own while it lives, the one before it given back after.
class LentWorkBlock {
public:
    explicit LentWorkBlock(std::size_t size) : m_saved(g_work_block), m_block(size)
    {
        g_work_block = WorkBlock{m_block.data(), static_cast<std::uint32_t>(size), nullptr, 0};
    }
    ~LentWorkBlock() { g_work_block = m_saved; }
    LentWorkBlock(const LentWorkBlock&) = delete;
    LentWorkBlock& operator=(const LentWorkBlock&) = delete;

private:
    WorkBlock m_saved;
    std::vector<std::uint8_t> m_block;
};

} // namespace

std::vector<ArchiveSource> bench_demo_enemy_files()
{
    std::vector<ArchiveSource> files;
    std::vector<std::int32_t> written;
    for (const DemoEnemyKind& row : demo_enemy_kinds()) {
        // Kinds that share a set share its actions; the archive holds each path once.
        if (std::ranges::find(written, row.script_set) != written.end()) continue;
        written.push_back(row.script_set);
        for (ArchiveSource& file :
             bench_script_set_files(row.script_set, row.images, DEMO_IMAGE_CANVAS, demo_enemy_actions(row)))
            files.push_back(std::move(file));
    }
    return files;
}

EnemyWorld::EnemyWorld(benchmark::State& state, bool dense, std::span<const std::int32_t> kinds, int count,
                       const BenchFight* fight, bool animated)
    : m_centre(fight ? fight->centre + BENCH_ROOM_MIDDLE : BENCH_ROOM_MIDDLE), m_animated(animated),
      m_room(dense, "AC", !(fight && fight->room_left_out)), m_hero(m_centre, true)
{
    if (fight) m_room.add_room_copy(fight->centre, fight->scale);
    const bool with_enemies = !kinds.empty();
    // An actor made from its cast's record (a splitter's half, an escort) binds the sprites' set,
    // which the engine's files hold.
    CastInfo record = bench_actor_record(BODY_RADIUS, 0.0f);
    record.script_set = BENCH_SPRITE_SCRIPT_SET;
    g_castinfo.assign(CAST_RECORDS, record);
    EnemyInfo row{};
    row.move = MOVE_ROW;
    g_enemyinfo.assign(ENEMY_ROWS, row);
    g_paused = g_ai_paused = 0;
    g_frame_step = 1.0f;
    // Animated enemies, and the actors made from records in the warm-up, bind packed script sets,
    // which unpack in the work block: one is lent for the making and the warm-up, as a scene's load
    // lends it.
    const LentWorkBlock lent(WORK_BLOCK_SIZE);
    try {
        if (with_enemies) make_enemies(kinds, count);
        if (with_enemies && enemies.size() != static_cast<std::size_t>(count)) {
            state.SkipWithError("the actor pool is full");
            return;
        }
        for (int t = 0; t < WARM_UP_TICKS; ++t)
            tick();
    } catch (const RuntimeError& error) {
        state.SkipWithError(error.text);
        return;
    }
    // Only the idle are woken: a kind in a state of its own (the timed striker on its clock) would
    // leave its machine for the alert state, which its think does not answer.
    for (GoActor* enemy : enemies)
        if (enemy->ai.state == ACTOR_AI_IDLE) actor_ai_set_alert(*enemy);
    m_ok = true;
}

EnemyWorld::~EnemyWorld()
{
    for (GoActor* enemy : enemies)
        go_kill(*enemy);
    obj_sweep_dead();
    g_whole_tick = g_draw_frame = 0;
    g_castinfo.clear();
    g_enemyinfo.clear();
}

void EnemyWorld::tick()
{
    g_whole_tick = 1;
    g_draw_frame = 0;
    for (GoActor* enemy : enemies)
        enemy->Update();
}

void EnemyWorld::take_the_peoples_road()
{
    for (GoActor* enemy : enemies)
        enemy->kind = ACTOR_KIND_DEFAULT;
}

GoActor* EnemyWorld::add_enemy(std::int32_t kind, const D3DXVECTOR3& at, float facing, bool animated)
{
    const std::int32_t cast = enemy_cast_of(kind);
    g_castinfo[static_cast<std::size_t>(cast)].behaviour_kind = kind;
    GoActor* enemy = obj_create<GoActor>(g_pool_actor);
    if (!enemy) return nullptr;
    const std::int32_t script_set = m_animated || animated ? demo_script_set(kind) : 0;
    // A set not bound yet (a fight's own kind, made after the warm-up) unpacks in a block of its own.
    const LentWorkBlock lent(script_set != 0 ? WORK_BLOCK_SIZE : 0);
    // A kind that sets itself up again from its cast's record (a reviver rising) must find the set
    // it was animated with there.
    if (script_set != 0) g_castinfo[static_cast<std::size_t>(cast)].script_set = script_set;
    enemy->cast_flags = script_set != 0 ? 0 : ACTOR_CAST_NO_ANIMATION;
    actor_setup(*enemy, FIRST_KEY + static_cast<std::int32_t>(enemies.size()), kind, ACTOR_SPAWN_ENEMY,
                script_set, cast);
    actor_set_position(D3DXVECTOR3(at.x, at.y + SPAWN_HEIGHT, at.z), *enemy, facing);
    enemy->status.max_hp = enemy->status.hp = 100.0f;
    enemy->ai = ActorAi{};
    enemies.push_back(enemy);
    return enemy;
}

void EnemyWorld::make_enemies(std::span<const std::int32_t> kinds, int count)
{
    for (int i = 0; i < count; ++i) {
        const float angle = static_cast<float>(i) * 0.7f;
        const float distance = 2.0f + static_cast<float>(i % 11);
        const D3DXVECTOR3 at(m_centre.x + std::cos(angle) * distance, m_centre.y - BENCH_ROOM_MIDDLE.y,
                             m_centre.z + std::sin(angle) * distance);
        if (!add_enemy(kinds[static_cast<std::size_t>(i) % kinds.size()], at, angle)) return;
    }
}

FrameEngine::FrameEngine(benchmark::State& state, bool gl, std::span<const ArchiveSource> extra_files)
    : m_folder(bench_mount_files("kro_bench_frame_", engine_files(extra_files))),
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
    renderer_set_camera(BENCH_VIEW_EYE, BENCH_ROOM_MIDDLE);
    renderer_update_camera();
    g_eexinfo.assign(PLAIN_EEX_ROWS, EexInfo{});
}

FrameEngine::~FrameEngine()
{
    g_eexinfo.clear();
    d3d8_seam_skip_memory_clears(false);
    bench_stop_engine(m_folder);
    bench_destroy_gl_window(m_window);
}

void bench_run_frame(bool present)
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
