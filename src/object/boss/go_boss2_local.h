// GoBoss2's own header: its class, records, hooks and tables. Its files, the registry and its
// tests include it.
#pragma once

#include "object/boss/boss_local.h"

// ---- GoBoss2 (go_boss2.cpp) ------------------------------------------------------------------------
// The winged giant over its bridge. Its frame events ride the frame's event rows; the footsteps
// and the stamp mark landings, which shake the arena with a quake sound.
// While it thinks, the hero is held to the bridge's band: |z| at most this.
constexpr float BOSS2_HERO_BAND = 1.325f;
// A tile of the bridge: a mesh of the boss's that bounces and flips.
struct Boss2Tile {
    ObjHandle<GoMesh> mesh;
    float bounce = 0.0f;
    float angle = 0.0f; // about z
    std::int32_t state = 0;
    float integrity = 0.0f; // 1 whole; it fades out below
    std::int32_t edge = 0;
};

// A rock or shot of the boss's own: its effect rides the slot's matrix.
struct Boss2Projectile {
    bool active = false;
    bool held = false; // in the boss's hand: it does not move and is freed when thrown
    std::int32_t effect_id = -1;
    ObjHandle<GoEffect> effect;
    D3DXVECTOR3 position{};
    D3DXVECTOR3 velocity{};
    D3DXMATRIX matrix{};
};

class GoBoss2 : public GoBoss {
public:
    GoBoss2() : GoBoss(GO_CLASS_BOSS2, part_slots) {}
    // No effect is left following one of its nodes.
    ~GoBoss2() override;

    ObjHandle<GoXx> part_slots[2];
    std::int32_t attack_step = 0; // the current attack's progress: shots fired, rock held or thrown
    std::int32_t runs_left = 0;   // flights still to fly in the phase
    std::int32_t phase = 0;
    std::int32_t waypoint = 0; // the working run table's next point
    std::int32_t last_pick = 0;
    std::int32_t phase_timer = 0; // whole ticks left in the phase
    float steer_ramp = 0.0f;      // 0: the flight follows the facing; 1: straight to the target
    float speed = 0.0f;
    float turn_factor = 0.0f;
    float brake = 0.0f; // in (0, 1): the flight slows near its target
    std::int32_t brake_ticks = 0;
    float speed_max = 0.0f;
    float speed_accel = 0.0f;
    std::int32_t run_steps = 0;
    std::uint32_t hold_ticks = 0; // whole ticks before the speed-up starts
    std::int32_t shake_count = 0;
    float glow_max = 0.0f; // the eyes' glow rises to it, then falls
    float glow = 0.0f;
    float glow_rise = 0.0f;
    float glow_fall = 0.0f;
    std::int32_t step_extra = 0;  // state 7's extra footstep is due
    std::int32_t landing = 0;     // a landing this whole tick ...
    std::int32_t quake_latch = 0; // ... and in the one before
    std::int32_t quake_cooldown = 0;
    std::int32_t mode2 = 0; // the script's second behaviour
    std::int32_t rain_on = 0;
    std::int32_t rain_ticks = 0;
    float tick_acc = 0.0f;
    std::int32_t slow_count = 0; // steps the eyes' glow at its own pace
    std::int32_t slow_seen = 0;
    std::int32_t death_frames = 0; // frames played since it fell
    std::int32_t last_frame = 0;   // the frame of the last unpaused step
    std::int32_t part_hits = 0;    // whole ticks on which its parts took damage
    std::int32_t aim_locked = 0;   // the rock's aim no longer follows the hero
    std::int32_t side = 0;         // of the last run: 0 west, 1 east
    float tile_hit_timer = 0.0f;   // since a tilted tile last struck the hero, up to 10
    D3DXVECTOR3 throw_dir{};       // the held rock's throw
    D3DXVECTOR3 aim_vec{};
    std::int32_t pattern = 0; // which tiles a wave spares: 0 none, 1 the odd, 2 the even
    std::int32_t difficulty = 0;
    const ModelNode* foot = nullptr;       // "f_0000", where the stamp strikes
    const ModelNode* mouth_back = nullptr; // "f_0011"
    const ModelNode* mouth = nullptr;      // "f_0012", where the shots start and the rock is held
    const ModelNode* eyes[2] = {};         // "f_0074", "f_0075"
    D3DXVECTOR3 runs[40] = {};             // eight runs of five points, for the difficulty
    Boss2Tile tiles[128] = {};             // the bridge
    std::int32_t tile_count = 0;
    Boss2Projectile projectiles[128] = {};
    float wave_front = 0.0f; // the floor wave's reach from its origin; 0 none
    std::int32_t wave_mode = 0;
    D3DXVECTOR3 wave_origin{};
};

extern const char* const boss2_model_paths[2];
extern const BossPartRow boss2_parts[2];
extern const BossFrameEvent boss2_events[36];
void boss2_adjust_status(GoBoss& boss);
void boss2_init(GoBoss& boss);
void boss2_after_think(GoBoss& boss);
void boss2_part_step(GoBoss& boss, std::size_t index, GoXx& part, float damage);
void boss2_frame_events(GoBoss& boss);
void boss2_death(GoBoss& boss);
void boss2_end_step(GoBoss& boss);
void boss2_defeat_extras(GoBoss& boss);
void boss2_think(GoBoss& boss);
void boss2_scripted(GoBoss& boss);
// The gauge follows the boss while it thinks and through its scripted flight.
bool boss2_shows_gauge(const GoBoss& boss);
void boss2_move(GoBoss& boss);
// The difficulty's run table into the boss's working table.
void boss2_copy_runs(GoBoss2& boss);
// A tile off the edges is tilted or gone.
bool boss2_floor_broken(const GoBoss2& boss);
// The unit vector; a zero vector stays zero.
D3DXVECTOR3 boss2_unit(const D3DXVECTOR3& v);

// ---- GoBoss2 arena pieces (go_boss2_arena.cpp) -----------------------------------------------------
// A projectile in the first free slot, its effect riding the slot's matrix; false when no slot or
// no effect was free.
bool boss2_spawn_projectile(GoBoss2& boss, std::int32_t effect_id, const D3DXVECTOR3& position,
                            const D3DXVECTOR3& velocity, bool held);
void boss2_update_projectiles(GoBoss2& boss);
// The held rocks' slots stopped, released and freed before a throw.
void boss2_free_held_projectiles(GoBoss2& boss);
// Every active projectile's effect stopped and released from its matrix.
void boss2_release_projectiles(GoBoss2& boss);
// A floor wave from the point, unless one runs.
void boss2_start_wave(GoBoss2& boss, const D3DXVECTOR3& point, std::int32_t mode);
// The bridge's 32 tiles in their two rows, an entry left empty for each the mesh pool cannot
// hold. A tile model or collision set that cannot be loaded is fatal with its path, and the tiles
// made before it go with the error.
void boss2_build_floor(GoBoss2& boss);
// The bridge's tiles killed and their table emptied.
void boss2_drop_tiles(GoBoss2& boss);
void boss2_update_floor(GoBoss2& boss);
// The statue and second-behaviour commands; the others reach the control block.
void boss2_script_command(GoBoss& boss, std::uint32_t count, std::span<const ScriptWord> words);

extern MemPool<GoBoss2> g_pool_boss2;
