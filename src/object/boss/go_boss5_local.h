// GoBoss5's own header: its class, records, hooks and tables. Its files, the registry and its
// tests include it.
#pragma once

#include "object/boss/boss_local.h"

// ---- GoBoss5 (go_boss5.cpp, _think, _states, _attacks) ---------------------------------------------
// The horned titan of the round arena: it steers the battle camera, shields its weak point with two
// invisible leg cylinders, pushes the hero off, rages, and fights a second phase above its vortex.
constexpr std::int32_t BOSS5_NONE = 255; // an empty queue
// The fight's phases: not begun, the first, and the second below half HP above its vortex.
constexpr std::uint8_t BOSS5_PHASE_NOT_BEGUN = 0;
constexpr std::uint8_t BOSS5_PHASE_FIRST = 1;
constexpr std::uint8_t BOSS5_PHASE_SECOND = 2;
// The patterns and body 0's states that more than one of its files names.
constexpr std::int32_t BOSS5_PATTERN_IDLE = 6;
constexpr std::int32_t BOSS5_PATTERN_CHARGE = 11;
constexpr std::int32_t BOSS5_PATTERN_GLIDE = 13;
constexpr std::int32_t BOSS5_PATTERN_GRAB = 17;
constexpr std::int32_t BOSS5_PATTERN_HOLD = 19; // the grabbed hero held
constexpr std::int32_t BOSS5_STATE_ROAR = 7;
constexpr std::int32_t BOSS5_STATE_FADE_IN = 9;
constexpr std::int32_t BOSS5_STATE_CHARGE = 12;
constexpr std::int32_t BOSS5_STATE_GRAB = 20;
// Effect slots.
constexpr std::size_t BOSS5_AURA = 3;
constexpr std::size_t BOSS5_GRAB = 4;
constexpr std::size_t BOSS5_GROUND = 5;
constexpr std::size_t BOSS5_VORTEX = 6;
constexpr std::size_t BOSS5_SWEEP = 7;
// Map-object slots.
constexpr std::size_t BOSS5_LEG_0 = 0;
constexpr std::size_t BOSS5_WALL_1 = 1;
constexpr std::size_t BOSS5_WALL_2 = 2;
constexpr std::size_t BOSS5_LEG_3 = 3;
constexpr float BOSS5_OUT_OF_PLAY = -1000.0f; // a leg's or wall piece's y while it is not in play

class GoBoss5 : public GoBoss {
public:
    GoBoss5() : GoBoss(GO_CLASS_BOSS5, part_slots) {}
    // A held hero is set free; the map objects die and the boss's lasting sounds stop.
    ~GoBoss5() override;
    // Each live part makes the body solid once more to the actors' push-out.
    void VisitSolidShapes(BossShapeVisit visit, void* user) const override;

    // The slot's live mesh killed and a new one of the model made there at the point, the scale on
    // its diagonal, with a unit hit cylinder; a full pool leaves the slot empty.
    void CreateMapObject(std::size_t slot, const char* path, const D3DXVECTOR3& at, float scale);
    void KillMapObjects();
    // The turn toward the hero at the factor; without a hero nothing turns.
    void FacePlayer(float factor);
    // On whole ticks in think mode: the defeat's start, or at a range's end the queue, the replay
    // or a new choice; then the gauge.
    void Think();

    BossCamera camera;
    ObjHandle<GoXx> part_slots[4];
    float speed_factor = 0.0f; // multiplies the move's velocity
    std::uint32_t stage = 0;   // the one-shot marker of the state's and the pattern's events
    std::uint32_t hit_gap = 0; // ticks since the last counted hit
    std::uint32_t storm_tick = 0;
    std::uint32_t state_tick = 0; // ticks since the pattern began, stopping at 1000
    std::uint32_t rage = 0;
    std::uint32_t tick = 0; // wraps above 10000
    std::int32_t anim_frozen = 0;
    std::int32_t pattern = 0;
    std::uint32_t wait_loops = 0; // replays of the state before the next choice
    std::int32_t next_state = BOSS5_NONE;
    std::int32_t next_pattern = BOSS5_NONE;
    float effect_scale = 0.0f; // of the second phase's vortex
    std::int32_t leg_cooldown = 0;
    std::uint8_t legs_active = 0; // the leg cylinders are in play and shield the weak point
    std::uint8_t phase = BOSS5_PHASE_NOT_BEGUN;
    std::uint8_t small_arena = 0;
    std::uint8_t defeat_begun = 0;
    D3DXVECTOR3 push{}; // moves the hero each tick, fading
    D3DXVECTOR3 cam_aim{};
    std::uint32_t cam_zoom = 0; // 0-92: the share (per cent) of the old look-at point kept
    float spin = 0.0f;          // of the vortex
    ObjHandle<GoEffect> effects[8];
    ObjHandle<GoMesh> objects[8];
};

extern const char* const boss5_model_paths[2];
extern const BossPartRow boss5_parts[1];
void boss5_adjust_status(GoBoss& boss);
void boss5_init(GoBoss& boss);
void boss5_every_call(GoBoss& boss);
void boss5_advance(GoBoss& boss);
void boss5_move(GoBoss& boss);
void boss5_part_step(GoBoss& boss, std::size_t index, GoXx& part, float damage);
void boss5_after_damage(GoBoss& boss);
void boss5_queue_draw(GoBoss& boss);
// The slot's live effect while it is still of the list id; else null.
GoEffect* boss5_effect(const GoBoss5& boss, std::size_t slot, std::int32_t id);
// The slot's effect asked to stop while it is still of the id (any id when `id` is negative).
void boss5_stop_effect(GoBoss5& boss, std::size_t slot, std::int32_t id = -1);
// The slot's live mesh; null when empty or dead.
GoMesh* boss5_object(const GoBoss5& boss, std::size_t slot);
// An effect of the boss: the enemies' side, its status, the powers; null when a pool is full.
GoEffect* boss5_spawn(GoBoss5& boss, std::int32_t id, const D3DXVECTOR3& at, float power_a, float power_b,
                      const D3DXVECTOR3& rotation = {}, const D3DXVECTOR3& scale = {1.0f, 1.0f, 1.0f});
// Where a named node of model 0 stands; none without the model or the node.
std::optional<D3DXVECTOR3> boss5_node(const GoBoss5& boss, std::string_view name);
D3DXVECTOR3 boss5_position(const GoBoss5& boss);
// Where the hero stands; none without one.
std::optional<D3DXVECTOR3> boss5_hero();
// Power a of the boss's heaviest effects: 25 against the Star Blade, else 250.
float boss5_heavy_power();
// The effect made at the named node of model 0 and following it, turned about y by what `turn`
// gives once it is made; nothing without the node.
GoEffect* boss5_effect_on_node(GoBoss5& boss, std::int32_t id, std::string_view node, float power_a,
                               float power_b, float (*turn)());
// The screen flash at the strength, running out by 0.01 a tick.
void boss5_flash(float strength);
// The boss placed at the point.
void boss5_place(GoBoss5& boss, const D3DXVECTOR3& at);
// The range started through the frame: a new attack id, its events may fire again.
void boss5_start(GoBoss5& boss, std::int32_t state, bool blend);
// The think (go_boss5_think.cpp): the defeat's start, with a held hero set free first; a new
// pair from the tables by the draw r and the hero's distance d.
void boss5_think(GoBoss& boss);
void boss5_start_defeat(GoBoss5& boss);
void boss5_choose(GoBoss5& boss, std::int32_t r, float d);
// The states (go_boss5_states.cpp): each range's events at their frames, once per pass, also in
// script mode; in think mode then the pattern and the end of the tick.
void boss5_frame_events(GoBoss& boss);
void boss5_state_events(GoBoss5& boss);
// The patterns (go_boss5_attacks.cpp): the held hero set down and freed, the boss on its floor;
// the end of a whole tick in think mode: the pattern, the counters, the periodic shot, the storm.
void boss5_release_hero(GoBoss5& boss);
void boss5_end_of_tick(GoBoss5& boss);
// A world point packed for a homing shot's last value: x, y and z + 128, each cut toward zero and
// kept to 8 bits, x in bits 16-23, y 8-15, z 0-7.
std::uint32_t boss5_pack_target(const D3DXVECTOR3& point);

extern MemPool<GoBoss5> g_pool_boss5;
