// GoBoss2's arena pieces: the rocks it carries and throws, the bridge of tiles its rocks set
// bouncing and flipping, and the statue the arena script moves through it.
#include "object/boss/go_boss2_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_scene_map.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/boss_command.h"
#include "object/go_mesh.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
const D3DXVECTOR3 k_unit(1.0f, 1.0f, 1.0f);
const Vec3 k_rock_forward{0.0f, 0.0f, -1.0f};

// The rocks.
constexpr float k_rock_power = -9.0f;
constexpr float k_rock_knockback = 3.0f;
constexpr std::uint8_t k_rock_strength = 2;
constexpr float k_rock_pace = 0.3f; // of the velocity, a tick
constexpr float k_rock_ground = 2.5f;
// The picked-up rock once thrown: it keeps its place in the slot's position, not its matrix, and
// its wave flips the tiles.
constexpr std::int32_t k_thrown_rock = 92;
constexpr std::int32_t k_impact_effect = 93;
constexpr std::int32_t k_impact_sound = 124;
constexpr float k_impact_knockback = 3.0f;

// The wave.
constexpr float k_wave_start = 0.1f;
constexpr float k_wave_pace = 0.4f;
constexpr float k_wave_short = 13.0f;
constexpr float k_wave_long = 34.0f;
constexpr std::int32_t k_long_wave_difficulty = 3;
constexpr float k_wave_width = 0.5f;
constexpr float k_wave_offset = 0.5f; // a tile is met half a unit past its distance

// The bridge.
constexpr float k_first_column = 45.0f;
constexpr float k_last_column = 75.0f;
constexpr float k_column_step = 2.0f;
constexpr float k_rows[] = {-1.0f, 1.0f};
constexpr float k_tile_height = 2.5f;
constexpr const char* k_tile_model = "data\\map\\mapobj\\yuka35_00\\yuka35_00.qmo";
constexpr const char* k_edge_model = "data\\map\\mapobj\\yuka35_01\\yuka35_01.qmo";
constexpr const char* k_tile_name = "LABEL";
constexpr float k_tile_rest = 2.75f;
constexpr float k_tile_fall = 0.03f; // added to the bounce velocity a tick
constexpr float k_wave_bounce = 0.55f;
constexpr float k_strike_bounce = 0.5f;
constexpr float k_land_bounce = 0.33f;
constexpr float k_turn_pace = 0.1f;
constexpr std::int32_t k_tiles_land_difficulty = 2; // from here a flipped tile lies down at once
constexpr float k_integrity_fall = 0.02f;
constexpr float k_collapse_integrity = 0.95f;
constexpr std::int32_t k_collapse_draw = 50;
constexpr float k_collapse_lift = 0.1f;
constexpr std::int32_t k_tile_effect = 64;
constexpr std::int32_t k_tile_sound = 126;

// The stamp of the runs.
constexpr std::int32_t k_stamp_phase = 9;
constexpr std::int32_t k_stamp_state = 8;
constexpr float k_stamp_reach_sq = 14.0f;
constexpr float k_stamp_row_z = 1.0f;

// The tilted tile's blow.
constexpr float k_tilted = 0.5f;
constexpr float k_hit_timer_pace = 0.1f;
constexpr float k_hit_timer_full = 10.0f;
constexpr float k_hit_timer_ready = 7.0f;
constexpr float k_hit_reach = 1.4f;
const BossBlow k_tile_blow{.strength = 2, .hold = 1};

constexpr BossStatue k_statue = {.mesh = "zou01", .flash = 274, .lift = 0.0f, .flash_strength = 0xFF};

enum TileState : std::int32_t {
    TILE_IDLE = 0,
    TILE_STRUCK_FORWARD = 1,
    TILE_FLIP_FORWARD = 2,
    TILE_RETURN_FORWARD = 3, // from a positive angle
    TILE_FLIPPED_FORWARD = 4,
    TILE_STRUCK_BACKWARD = 5,
    TILE_FLIP_BACKWARD = 6,
    TILE_RETURN_BACKWARD = 7, // from a negative angle
    TILE_FLIPPED_BACKWARD = 8,
};

// ---- The rocks ------------------------------------------------------------------------------------

// The slot's effect stops and lets go of the slot's matrix before the slot is free for another
// rock, so that no dying effect follows the next one.
void free_slot(Boss2Projectile& slot)
{
    // The effect is released from the matrix before the slot is reset, because the reset clears
    // the matrix and the handle the effect was following.
    eft_release_matrix(&slot.matrix);
    slot = Boss2Projectile{};
}

void land(GoBoss2& boss, Boss2Projectile& slot, const D3DXVECTOR3& at)
{
    sound_play_at(k_impact_sound, at.x, at.y, at.z);
    eft_spawn(k_impact_effect, at, D3DXVECTOR3(), k_unit, 0, COMBAT_SIDE_ENEMY, &boss.status, 0.0f,
              k_impact_knockback, k_rock_strength, 0, ATTACK_ELEMENT_NONE);
    // Only the thrown rock starts a mode-1 wave. If a wave is already running, boss2_start_wave
    // ignores this one, so the rock still lands and is freed without any new wave.
    boss2_start_wave(boss, at, slot.effect_id == k_thrown_rock ? 1 : 0);
    free_slot(slot);
}

void step_rock(GoBoss2& boss, Boss2Projectile& slot)
{
    // The thrown rock is tracked by slot.position, and every other projectile by the translation
    // of its matrix.
    const bool thrown_rock = slot.effect_id == k_thrown_rock;
    D3DXVECTOR3 at = thrown_rock ? slot.position : matrix_position(slot.matrix);
    // A held rock is never moved and never lands here. It leaves its slot only through
    // boss2_free_held_projectiles.
    if (slot.held) return;
    // The velocity is scaled by the frame step and by 0.3. For example, with a velocity y of -10
    // and a step of 1, the rock drops 3 units a tick.
    at += slot.velocity * (g_frame_step * k_rock_pace);
    // Once the new height falls below 2.5, the rock lands at that point instead of being stored.
    // The slot is then freed, so nothing after this may touch it.
    if (at.y < k_rock_ground) {
        land(boss, slot, at);
        return;
    }
    if (thrown_rock)
        slot.position = at;
    else
        matrix_set_position(slot.matrix, at);
}

// ---- The tiles ------------------------------------------------------------------------------------

// A struck tile turns over in its direction when it lies flat, else back toward flat.
std::int32_t turn_state(float angle, bool forward)
{
    // The forward flag only matters for a flat tile. A tilted tile always turns back by the sign
    // of its angle, so a tile lying at pi always takes TILE_RETURN_FORWARD.
    if (angle == 0.0f) return forward ? TILE_FLIP_FORWARD : TILE_FLIP_BACKWARD;
    return angle > 0.0f ? TILE_RETURN_FORWARD : TILE_RETURN_BACKWARD;
}

D3DXVECTOR3 tile_position(const GoMesh& mesh)
{
    return matrix_position(mesh.world);
}

void jolt(const GoMesh& mesh)
{
    const D3DXVECTOR3 at = tile_position(mesh);
    eft_spawn(k_tile_effect, at, D3DXVECTOR3(), k_unit, 0, COMBAT_SIDE_ENEMY, nullptr, 0.0f, 1.0f, 0xFF, 0,
              ATTACK_ELEMENT_NONE);
    sound_play_at(k_tile_sound, at.x, at.y, at.z);
}

bool at_rest(const Boss2Tile& tile)
{
    // Exact zero is reliable here because apply writes 0.0f whenever the tile comes down to its
    // rest height.
    return tile.bounce == 0.0f;
}

// The pattern of the run spares one row of the bridge: 1 the odd tiles, 2 the even ones.
bool spared(const GoBoss2& boss, std::size_t index)
{
    // The parity is taken from the table index. boss2_build_floor adds the z -1 tile and then the
    // z +1 tile for each column, so odd indices are the z +1 row. Pattern 1 gives 1 == index&1,
    // which spares odd indices; pattern 2 gives 0, which spares even ones.
    return boss.pattern != 0 && (boss.pattern & 1) == static_cast<std::int32_t>(index & 1);
}

bool stamping(const GoBoss2& boss)
{
    return boss.phase == k_stamp_phase && boss.body.state == k_stamp_state;
}

void stamp(const GoBoss2& boss, Boss2Tile& tile, const GoMesh& mesh)
{
    if (tile.state != TILE_IDLE || tile.edge || !at_rest(tile)) return;
    const D3DXVECTOR3 boss_at = matrix_position(boss.world);
    const float dx = boss_at.x - tile_position(mesh).x;
    // The distance uses the fixed z of 1.0 rather than the tile's own z, so both tiles of a column
    // are struck together. With 14 as the squared reach, a boss at x 50 gives dx of 3 for the
    // tiles at x 47 and 53 (9 < 14), which are struck, and dx of 5 for the tiles at x 45 (25),
    // which are not.
    const float dz = boss_at.z - k_stamp_row_z;
    if (dx * dx + dz * dz < k_stamp_reach_sq)
        tile.state = boss.side == 0 ? TILE_STRUCK_FORWARD : TILE_STRUCK_BACKWARD;
}

// A mode-0 wave spares the pattern's row and flips nothing below the dead difficulty 3; a mode-1
// wave (the thrown rock's) strikes and flips every tile it meets.
void wave_hit(GoBoss2& boss, Boss2Tile& tile, std::size_t index, const GoMesh& mesh)
{
    // A zero front means no wave is running. A tile must be idle, not an edge and at rest, and the
    // bounce set below stops the same tile from being hit again on the next ticks while the front
    // is still within its band.
    if (boss.wave_front == 0.0f || tile.state != TILE_IDLE || tile.edge || !at_rest(tile)) return;
    const float tile_x = tile_position(mesh).x;
    const float reach = std::fabs(tile_x - boss.wave_origin.x) + k_wave_offset;
    // For a wave from x 60, the tile at x 64 has a reach of 4.5. It is met while the front lies
    // strictly between 4.0 and 5.0, which is two or three ticks at 0.4 a tick.
    if (!(std::fabs(reach - boss.wave_front) < k_wave_width)) return;
    if (boss.wave_mode == 0 && spared(boss, index)) return;
    const bool flips = boss.wave_mode == 1 || boss.difficulty == k_long_wave_difficulty;
    // The tile is at rest here, so this always starts the bounce at -0.55.
    tile.bounce = std::min(tile.bounce, 0.0f) - k_wave_bounce;
    jolt(mesh);
    // Tiles past the origin in +x turn forward and the others turn backward. A tile exactly at the
    // origin's x turns backward.
    if (flips) tile.state = turn_state(tile.angle, tile_x > boss.wave_origin.x);
}

void step_struck(Boss2Tile& tile, const GoMesh& mesh)
{
    switch (tile.state) {
    case TILE_STRUCK_FORWARD:
    case TILE_STRUCK_BACKWARD:
        jolt(mesh);
        tile.bounce = -k_strike_bounce;
        tile.state = turn_state(tile.angle, tile.state == TILE_STRUCK_FORWARD);
        break;
    case TILE_FLIPPED_FORWARD:
    case TILE_FLIPPED_BACKWARD:
        // A flipped tile waits until its last bounce has settled, then hops again and turns back
        // from ±pi toward flat.
        if (!at_rest(tile)) break;
        tile.bounce = -k_land_bounce;
        tile.state = turn_state(tile.angle, tile.state == TILE_FLIPPED_FORWARD);
        break;
    default:
        break;
    }
}

void collapse(GoBoss2& boss, Boss2Tile& tile, const GoMesh& mesh)
{
    // This starts only once the boss's hp is below 1, and only for a tile that is whole and at
    // rest. Setting integrity to 0.95 is what starts crumble on the next step, so each tile
    // collapses once.
    if (boss.status.hp >= 1.0f || !at_rest(tile) || tile.integrity != 1.0f) return;
    // The draw is assumed to lie in 0..49, which gives a lift of 0.10 to 0.59; a draw of 20, for
    // example, gives 0.30.
    const float lift = static_cast<float>(math_rand_mod(k_collapse_draw)) / 100.0f + k_collapse_lift;
    tile.bounce = std::min(tile.bounce, 0.0f) - lift;
    jolt(mesh);
    tile.integrity = k_collapse_integrity;
}

void lie_flat(Boss2Tile& tile)
{
    tile.state = TILE_IDLE;
    tile.angle = 0.0f;
}

void turn(const GoBoss2& boss, Boss2Tile& tile)
{
    const float pace = k_turn_pace * g_frame_step;
    // From difficulty 2, a finished flip becomes idle while keeping its ±pi angle. A later hit
    // therefore sees a nonzero angle and turns the tile back.
    const bool lie_down = boss.difficulty >= k_tiles_land_difficulty;
    switch (tile.state) {
    case TILE_FLIP_FORWARD:
        tile.angle += pace;
        // At 0.1 a tick, a flip takes 32 ticks to pass pi, and the angle is then clamped to
        // exactly pi.
        if (tile.angle > k_pi) {
            tile.state = lie_down ? TILE_IDLE : TILE_FLIPPED_FORWARD;
            tile.angle = k_pi;
        }
        break;
    case TILE_RETURN_FORWARD:
        tile.angle -= pace;
        if (tile.angle <= 0.0f) lie_flat(tile);
        break;
    case TILE_FLIP_BACKWARD:
        tile.angle -= pace;
        if (tile.angle < -k_pi) {
            tile.state = lie_down ? TILE_IDLE : TILE_FLIPPED_BACKWARD;
            tile.angle = -k_pi;
        }
        break;
    case TILE_RETURN_BACKWARD:
        tile.angle += pace;
        if (tile.angle >= 0.0f) lie_flat(tile);
        break;
    default:
        break;
    }
}

// False once the tile has faded away and its mesh is gone.
bool crumble(Boss2Tile& tile, GoMesh& mesh)
{
    if (tile.integrity >= 1.0f) return true;
    // From 0.95, losing 0.02 a tick reaches zero or less after 48 ticks at a step of 1.
    tile.integrity -= k_integrity_fall * g_frame_step;
    if (tile.integrity > 0.0f) return true;
    go_kill(mesh);
    // The handle is cleared so that boss2_update_floor and boss2_drop_tiles skip this entry from
    // now on.
    tile.mesh = {};
    return false;
}

// The blows of the tilted tiles share one timer, so the hero takes one at most every 70 ticks.
void tilted_blow(GoBoss2& boss, const Boss2Tile& tile, const GoMesh& mesh)
{
    // The tile must be tilted by more than 0.5 radian. The timer gains 0.1 a tick from 0, so it
    // passes 7 after 70 ticks.
    if (std::fabs(tile.angle) <= k_tilted || boss.tile_hit_timer <= k_hit_timer_ready) return;
    if (!g_player || !g_player->on_ground) return;
    const D3DXVECTOR3 apart = actor_position(*g_player) - tile_position(mesh);
    // The distance is measured in 3D between the hero's position and the tile's centre.
    if (D3DXVec3Length(&apart) >= k_hit_reach) return;
    boss.tile_hit_timer = 0.0f;
    boss_strike_player(boss, k_tile_blow);
}

void apply(Boss2Tile& tile, GoMesh& mesh)
{
    mesh.alpha = tile.integrity;
    // The mesh rotates by the negated angle, so a positive (forward) angle turns it clockwise
    // about z.
    D3DXMatrixRotationZ(&mesh.rotation, -tile.angle);
    D3DXVECTOR3 at = tile_position(mesh);
    // A negative bounce raises the tile, and each tick adds 0.03. A bounce of -0.55 therefore
    // rises for about 18 ticks before it falls.
    at.y -= tile.bounce * g_frame_step;
    tile.bounce += k_tile_fall * g_frame_step;
    // Tiles are built at height 2.5 but rest at 2.75, so the first apply lifts every tile to 2.75
    // and zeroes its bounce.
    if (at.y <= k_tile_rest) {
        at.y = k_tile_rest;
        tile.bounce = 0.0f;
    }
    matrix_set_position(mesh.world, at);
    mesh.UpdateWorldMatrix();
}

void step_tile(GoBoss2& boss, Boss2Tile& tile, std::size_t index, GoMesh& mesh)
{
    // A stamp replaces the wave's hit on the ticks when the boss is in its stamping phase and
    // state.
    if (stamping(boss))
        stamp(boss, tile, mesh);
    else
        wave_hit(boss, tile, index, mesh);
    step_struck(tile, mesh);
    // This runs after step_struck, so for a spared tile it cancels any turn just begun or still
    // pending. The angle it has reached is kept.
    if (spared(boss, index)) tile.state = TILE_IDLE;
    collapse(boss, tile, mesh);
    turn(boss, tile);
    // A tile that has faded out has lost its mesh, so it neither strikes nor is positioned again.
    if (!crumble(tile, mesh)) return;
    tilted_blow(boss, tile, mesh);
    apply(tile, mesh);
}

void step_wave(GoBoss2& boss)
{
    if (boss.wave_front == 0.0f) return;
    boss.wave_front += k_wave_pace * g_frame_step;
    const bool short_wave = boss.wave_mode == 0 && boss.difficulty < k_long_wave_difficulty;
    // A short wave ends after 13 units. A long wave runs to 34, which is more than the bridge's
    // 30.5 widest reach, so it can pass every tile from any origin.
    if (boss.wave_front > (short_wave ? k_wave_short : k_wave_long)) boss.wave_front = 0.0f;
}

std::size_t tiles_in_use(const GoBoss2& boss)
{
    const auto most = static_cast<std::int32_t>(std::size(boss.tiles));
    // The count is clamped to 0..128 so that a bad tile_count can never index past the table.
    return static_cast<std::size_t>(std::clamp(boss.tile_count, 0, most));
}

// A full pool leaves the entry empty; a missing model or collision set is fatal, the mesh given back.
ObjHandle<GoMesh> make_tile(const char* path, const D3DXVECTOR3& at)
{
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    // An empty handle is returned when the pool is full, and boss2_build_floor still counts that
    // entry.
    if (!mesh) return {};
    load_or_free(
        *mesh, [&] { mesh->Load(path, at, D3DXVECTOR3(), k_unit, 0, 0, 0, k_tile_name, nullptr, nullptr); });
    boss_mesh_still_material(*mesh);
    return ObjHandle<GoMesh>(mesh);
}

} // namespace

// ---- GoBoss2 arena pieces -------------------------------------------------------------------------

bool boss2_spawn_projectile(GoBoss2& boss, std::int32_t effect_id, const D3DXVECTOR3& position,
                            const D3DXVECTOR3& velocity, bool held)
{
    // The first slot that is not active is taken. If the effect cannot be spawned, the slot is
    // left untouched.
    const auto free = std::find_if(std::begin(boss.projectiles), std::end(boss.projectiles),
                                   [](const Boss2Projectile& slot) { return !slot.active; });
    if (free == std::end(boss.projectiles)) return false;
    GoEffect* effect =
        eft_spawn(effect_id, position, D3DXVECTOR3(), k_unit, 0, COMBAT_SIDE_ENEMY, &boss.status,
                  k_rock_power, k_rock_knockback, k_rock_strength, 0, ATTACK_ELEMENT_NONE);
    if (!effect) return false;
    Boss2Projectile& slot = *free;
    // The matrix's rotation turns the rock's forward axis (0, 0, -1) along the velocity, and its
    // translation is the start point, which the attached effect follows.
    vec3_rotation_to_matrix(vec3_from_d3dx(velocity), Vec3{}, slot.matrix, k_rock_forward);
    matrix_set_position(slot.matrix, position);
    eft_attach(nullptr, nullptr, *effect, &slot.matrix, nullptr, EFFECT_FOLLOW_PARENT);
    slot.active = true;
    slot.held = held;
    slot.effect_id = effect_id;
    slot.effect = ObjHandle<GoEffect>(effect);
    // The start point is kept as well, because step_rock moves a thrown rock (effect 92) by this
    // field and not by its matrix.
    slot.position = position;
    slot.velocity = velocity;
    return true;
}

void boss2_update_projectiles(GoBoss2& boss)
{
    for (Boss2Projectile& slot : boss.projectiles)
        if (slot.active) step_rock(boss, slot);
}

void boss2_free_held_projectiles(GoBoss2& boss)
{
    for (Boss2Projectile& slot : boss.projectiles)
        if (slot.active && slot.held) free_slot(slot);
}

void boss2_release_projectiles(GoBoss2& boss)
{
    for (Boss2Projectile& slot : boss.projectiles)
        if (slot.active) free_slot(slot);
}

void boss2_start_wave(GoBoss2& boss, const D3DXVECTOR3& point, std::int32_t mode)
{
    // A running wave is never restarted. The front begins at 0.1 instead of 0 because 0 means that
    // no wave is running.
    if (boss.wave_front != 0.0f) return;
    boss.wave_front = k_wave_start;
    boss.wave_origin = point;
    boss.wave_mode = mode;
}

void boss2_drop_tiles(GoBoss2& boss)
{
    // Every entry in use is visited, and empty handles are skipped.
    for (std::size_t i = 0; i < tiles_in_use(boss); ++i)
        if (GoMesh* mesh = boss.tiles[i].mesh.get()) go_kill(*mesh);
    std::fill(std::begin(boss.tiles), std::end(boss.tiles), Boss2Tile{});
    boss.tile_count = 0;
}

void boss2_build_floor(GoBoss2& boss)
{
    boss.tile_count = 0;
    try {
        // The columns run from x 45 to 75 in steps of 2, giving 16 columns of two rows, or 32
        // tiles. Every value is a whole number, so the float loop reaches 75 exactly.
        for (float x = k_first_column; x <= k_last_column; x += k_column_step) {
            // The two end columns use the edge model, and stamps and waves never touch edge tiles.
            const bool edge = x == k_first_column || x == k_last_column;
            for (float z : k_rows) {
                Boss2Tile& tile = boss.tiles[boss.tile_count];
                tile = {.integrity = 1.0f, .edge = edge ? 1 : 0};
                tile.mesh = make_tile(edge ? k_edge_model : k_tile_model, D3DXVECTOR3(x, k_tile_height, z));
                // The count grows even when make_tile returned an empty handle, so each table
                // index still matches its column and row.
                ++boss.tile_count;
            }
        }
    } catch (...) {
        boss2_drop_tiles(boss); // no half-built bridge outlives the failed set-up
        throw;
    }
}

void boss2_update_floor(GoBoss2& boss)
{
    // The wave advances before the tiles are checked, so a hit is tested against this tick's
    // front. The shared blow timer is capped at 10.
    step_wave(boss);
    boss.tile_hit_timer = std::min(boss.tile_hit_timer + k_hit_timer_pace * g_frame_step, k_hit_timer_full);
    for (std::size_t i = 0; i < tiles_in_use(boss); ++i) {
        Boss2Tile& tile = boss.tiles[i];
        if (GoMesh* mesh = tile.mesh.get()) step_tile(boss, tile, i, *mesh);
    }
}

void boss2_script_command(GoBoss& boss, std::uint32_t count, std::span<const ScriptWord> words)
{
    const BossWords in{count, words};
    // Only the first word is read here to pick the command. A statue command is tried next, and
    // anything it does not take is passed to the control block.
    if (in.i(0) == BOSS_CMD_MODE2)
        boss_as<GoBoss2>(boss).mode2 = 1;
    else if (!boss_statue_command(boss, in, k_statue))
        boss_control_command(boss, count, boss.control, words);
}
