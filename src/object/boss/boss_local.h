// The boss family's own header: the classes, their rows and the family's helpers. Only the
// family and its tests include it.
#pragma once

#include "object/boss/go_boss.h"

#include "gfx/script_ops.h"
#include "object/obj_pools.h"
#include "scenegraph/renderer_queue.h"

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

class GoMesh;
struct ShotSpawn;

// ---- The class rows (boss_table.cpp) --------------------------------------------------------------
// A hit part: a GoXx chain of hit shapes that follows some of a body's shapes.
struct BossPartRow {
    std::uint8_t body = 0;                   // 0-2
    std::span<const std::uint32_t> shapes{}; // shape indices, the part's own node first
    std::int32_t anchor = -1;                // the shape giving its position and attack; -1 the first
    std::int32_t notify = 0;                 // hits show no number and give no magic bonus
    bool def_999 = false;
    std::array<float, 4> resist{1.0f, 1.0f, 1.0f, 1.0f};
};

// The shadow of body 0: the render-texture decal, or the blob without a render texture.
struct BossShadowRow {
    float view_distance = 0.0f; // how far below the body the shadow camera stands
    float size = 0.0f;
    float height = 0.0f;            // the ground height handed to the decal
    std::uint8_t alpha_think = 0;   // the decal's strength in think mode ...
    std::uint8_t alpha_script = 0;  // ... and in script mode
    bool alpha_scaled = true;       // false: the strengths are the alpha bytes themselves
    std::optional<float> place_y{}; // empty: under the position; a value: at (x, value, z)
    float blob_size = 0.0f;         // 0: no blob
    float blob_lift = 0.0f;
    bool blob_quad_only = false; // false: projected, with the quad as fallback
};

// How a fallen boss bursts: per call, each shape below `limit` not yet burst `cap` times has a
// 1 in `chance` of a burst.
struct BossExplosions {
    std::int32_t effect = -1; // -1: none
    std::uint32_t chance = 32;
    std::uint32_t limit = 36;
    std::uint8_t cap = 1;
    bool ring = true; // 1 in 8 bursts is a dust ring
    float scale_base = 0.3f;
};

// What a frame event does, on the body it fired on.
using BossAction = void (*)(GoBoss& boss, BossBody& body);
// Fired once when the body's range reaches the frame on a whole tick.
struct BossFrameEvent {
    std::int32_t state = 0;
    std::int32_t last_state = -1; // -1: `state` alone; else every range from `state` to it
    std::int32_t frame = 0;
    BossAction action = nullptr;
    std::int32_t sound = -1; // -1: none; played flat at 1024
};

// The fixed follow-up of a range that ended.
struct BossChainStep {
    std::int32_t from = 0;
    std::int32_t next = 0;
    std::int32_t sound = -1;
};

// One blow of the boss's own attack on the hero.
struct BossBlow {
    float raise = 0.0f; // added to ATK
    float bonus = 0.0f; // attack_bonus
    float factor = 1.0f;
    std::uint8_t strength = 0;
    std::uint8_t element = STATUS_ELEMENT_NONE;
    std::int32_t hold = 120;
    std::optional<D3DXVECTOR3> centre{}; // empty: the boss's position
};

// The argument words of one boss command under the count of its call: a word the count does not
// reach, or the call does not hold, reads 0.
struct BossWords {
    std::uint32_t count;
    std::span<const ScriptWord> words;

    std::int32_t i(std::uint32_t index) const
    {
        return index < count && index < words.size() ? static_cast<std::int32_t>(words[index]) : 0;
    }
    float f(std::uint32_t index) const { return std::bit_cast<float>(i(index)); }
    D3DXVECTOR3 point(std::uint32_t first) const { return {f(first), f(first + 1), f(first + 2)}; }
};

// The steps a class inserts into the frame; null runs the frame's default, or nothing.
struct BossHooks {
    void (*adjust_status)(GoBoss& boss) = nullptr;
    void (*init)(GoBoss& boss) = nullptr;
    void (*placed)(GoBoss& boss) = nullptr;
    void (*script_command)(GoBoss& boss, std::uint32_t count, std::span<const ScriptWord> words) = nullptr;
    void (*every_call)(GoBoss& boss) = nullptr;
    void (*advance)(GoBoss& boss) = nullptr;
    void (*before_think)(GoBoss& boss) = nullptr;
    void (*think)(GoBoss& boss) = nullptr;
    void (*scripted)(GoBoss& boss) = nullptr;
    void (*after_think)(GoBoss& boss) = nullptr;
    void (*move)(GoBoss& boss) = nullptr;
    void (*turn)(GoBoss& boss) = nullptr;
    void (*after_motion)(GoBoss& boss) = nullptr;
    void (*after_pose)(GoBoss& boss) = nullptr;
    void (*follow_points)(GoBoss& boss) = nullptr;
    void (*part_step)(GoBoss& boss, std::size_t index, GoXx& part, float damage) = nullptr;
    void (*take_damage)(GoBoss& boss, float total) = nullptr;
    void (*after_damage)(GoBoss& boss) = nullptr;
    void (*frame_events)(GoBoss& boss) = nullptr;
    void (*death)(GoBoss& boss) = nullptr;
    void (*end_step)(GoBoss& boss) = nullptr;
    void (*queue_draw)(GoBoss& boss) = nullptr;
    float (*shadow_alpha)(GoBoss& boss, float factor) = nullptr;
    void (*draw_models)(GoBoss& boss, std::uint32_t flags) = nullptr;
    void (*defeat_extras)(GoBoss& boss) = nullptr;
};

// One boss class: its public columns, its pool, its maker, its constants and its hooks.
struct BossClass {
    BossInfo info;
    ObjPoolRow pool;
    GoBoss* (*make)() = nullptr; // null while the class cannot be made
    std::int32_t eex_type = 0;
    const char* source = ""; // where a missing model is reported
    std::int32_t line = 0;
    std::span<const char* const> model_paths{}; // model 0 is drawn
    std::uint8_t shadow_model = 0;              // body 0's low model
    std::int32_t first_range = 0;
    float shape_radius_factor = 1.0f;
    bool shape_head = false; // the object's shape heads the chains; body 0's lives in its buffer
    std::span<const BossPartRow> parts{};
    bool zero_parts_at_death = false;
    bool body_tracked = true; // false: no hit-once countdown, points, shapes or parts
    std::span<const BossFrameEvent> events{};
    std::span<const BossChainStep> chain{};
    std::int32_t story_flag = -1;
    std::int32_t topic = -1;
    std::span<const std::int32_t> sounds{}; // preloaded
    std::array<float, 4> bump_colour{};
    std::uint32_t draw_flags_bump = 0;
    std::uint32_t draw_flags_plain = 0;
    float min_draw_alpha = 0.0f; // the model is drawn only above it
    BossShadowRow shadow{};
    BossExplosions explosions{};
    BossHooks hooks{};
};

// The installed row of a boss class code; null for another code.
const BossClass* boss_class(std::uint8_t class_code);
// The installed rows in class order.
std::span<const BossClass> boss_classes();
// The game's rows, in place from the start.
std::span<const BossClass> boss_game_classes();
// Puts a test's rows in place of the game's (one per class, in class order); they must outlive
// their use.
void boss_install_classes(std::span<const BossClass> rows);

// ---- The frame and its helpers (boss_frame.cpp) ----------------------------------------------------
// The set-up every class shares, over its row; a missing model is fatal (the row's source and
// line, the model's path). The makers call it right after construction.
void boss_frame_init(GoBoss& boss);

// Bodies. The helpers take a body's alpha, heading and control block as arguments, since a
// class's bodies may share them.
void boss_bind_body(BossBody& body, Model& model, std::int32_t first_range);
// One sphere per point of the model, radius x factor, copying the first shape's class bits and
// mask; the first is `first`, the others in the chain's own buffer, linked in order.
void boss_build_shapes(BossShapes& shapes, HitShape& first, const Model& model, float radius_factor);
// The same chain wholly in its own buffer, linked to no other shape, each copying the class bits
// and mask of `like`.
void boss_build_own_shapes(BossShapes& shapes, const HitShape& like, const Model& model, float radius_factor);
// The body plays the range from its start, cross-faded with `blend`; a new attack id keys the
// boss's blows on the new state, and the range's frame events may fire again.
void boss_start_range(GoBoss& boss, BossBody& body, std::int32_t range, bool blend);
// The script's range, when it is not the one playing.
void boss_play_scripted(BossBody& body, const BossControl& control);
bool boss_range_ended(const BossBody& body);
// The whole frame of the body's range it stands on.
std::int32_t boss_frame_of(const BossBody& body);
// The step that follows the ended state; null when none does.
const BossChainStep* boss_chain_next(std::span<const BossChainStep> rows, std::int32_t prev_state);
// A rate of 1 or more sets the alpha at once; another non-zero rate approaches the target.
void boss_step_alpha(float& alpha, const BossControl& control, float step);
// The scripted move: it ends (radius 0) once within the stop radius of its target.
void boss_step_move(D3DXMATRIX& world, BossControl& control, float step);
// The scripted turn about y.
void boss_step_turn(float& yaw, D3DXMATRIX& rotation, const BossControl& control, float step);
// The model's points updated and each shape of the chain on its point; a shape past the model's
// points keeps its place.
void boss_follow_points(BossShapes& shapes, Model& model);
// The other model (a stone form, a shadow model) in the body's pose, without cross-fade.
void boss_pose_like(Model& other, const BossBody& body, const D3DXMATRIX& world, const D3DXMATRIX& rotation);
// A mesh the boss owns runs its first material's texture animation from the start: the animation
// flag on, its first value and channel base at 0. A mesh without a material copy is left alone.
void boss_mesh_still_material(GoMesh& mesh);
// The rows whose ranges hold the body's state and whose frame the body reached since the last
// whole tick, in row order: the action on the boss and the body, then the sound.
void boss_fire_events(GoBoss& boss, BossBody& body, std::span<const BossFrameEvent> rows);

// Drawing.
// A draw item of the boss: row 6 when wholly opaque and no pre-pass is asked for, else row 11;
// key 1 the given one or the squared eye distance of the point.
void boss_queue_item(GoBoss& boss, RqCallback callback, const D3DXVECTOR3& at, float alpha,
                     std::optional<std::int32_t> key1 = std::nullopt);
// One model drawn into a shadow target in a body's pose.
struct BossCaster {
    Model* model;
    const BossBody* body;
    const D3DXMATRIX* world;
    const D3DXMATRIX* rotation;
};
// The casters drawn into the target and laid as one decal round the centre in the batch; without
// the target the blob, unless the row has none.
void boss_shadow_pass(GoBoss& boss, const RenderTexture& target, std::span<const BossCaster> casters,
                      const D3DXVECTOR3& centre, const BossShadowRow& row, float alpha, int batch);
// The frame's draw step: body 0's item and its shadow, nothing while model 0 is out of view.
void boss_queue_draw(GoBoss& boss);
// The render-queue callback of the boss's item (the boss is the user).
void boss_draw(RenderQueueItem* item, void* user);
// The draw between the flash's and the override's constant and its clearing.
void boss_draw_flashed(GoBoss& boss, void (*draw)(GoBoss& boss, std::uint32_t flags));
void boss_draw_model(Model& model, float alpha, std::uint32_t flags);

// The end of a fight.
// One call of the bursts over the bodies' shapes; `counts` has one entry per shape index.
void boss_death_explosions(GoBoss& boss, const BossExplosions& style, std::span<std::uint8_t> counts);
// What the Easy setting takes off ATK and DEF: by the retries, nothing in a time attack.
float boss_retry_cut();
void boss_update_gauge(GoBoss& boss);
// The enemy gauge loses its owner while the owner is still this boss.
void boss_release_gauge(const GoBoss& boss);
// The defeat of the classes that keep the common one: the range, its sounds, the fade and the end.
void boss_defeat_sequence(GoBoss& boss, std::int32_t defeat_range, std::span<const BossFrameEvent> sounds);
// Once per fight: the time attack's battle ends, or the story records the defeat.
void boss_end_battle(GoBoss& boss);
// The blow on the hero; false without one or when it did not land.
bool boss_strike_player(GoBoss& boss, const BossBlow& blow);

// The part in the slot, or null when the slot holds none or a dead one.
GoXx* boss_live_part(const ObjHandle<GoXx>& slot);
// The handle's live effect asked to stop and the handle emptied; an ended effect is gone from its
// handle already, so nothing is stopped twice.
void boss_stop_effect(ObjHandle<GoEffect>& handle);
// Every shape of the part's chain gets the class bits and target mask.
void boss_set_part_class(GoXx& part, std::uint32_t class_bits, std::uint32_t mask);

// The arena statue that the statue commands move and place where the boss stands.
struct BossStatue {
    const char* mesh;
    std::int32_t flash; // the effect where it is placed
    float lift;         // above the boss's position
    std::uint8_t flash_strength;
};
// BOSS_CMD_STATUE_MOVE: the statue sinks or rises at the boss's x and z (words 1-3 the height,
// the arrival value and the speed); BOSS_CMD_STATUE_PLACE: it stands at the boss with its flash.
// Nothing without the statue's mesh; false for another code.
bool boss_statue_command(GoBoss& boss, const BossWords& in, const BossStatue& statue);

// The class made in its pool as command 0 makes it, then set up by the frame; a failed set-up
// gives the slot back before the error leaves.
template <typename Boss, MemPool<Boss>& Pool> GoBoss* boss_make()
{
    Boss* boss = obj_create<Boss>(Pool);
    if (boss) load_or_free(*boss, [boss] { boss_frame_init(*boss); });
    return boss;
}

// ---- GoBoss1 (go_boss1.cpp) ------------------------------------------------------------------------
// The statue giant: model 2 is its stone form, drawn under the fading-in flesh.
class GoBoss1 : public GoBoss {
public:
    GoBoss1() : GoBoss(GO_CLASS_BOSS1, part_slots) {}
    ObjHandle<GoXx> part_slots[6];
    float head_target = 0.0f; // the heading its head turns toward
    float head_yaw = 0.0f;
};

extern const char* const boss1_model_paths[3];
extern const BossPartRow boss1_parts[6];
extern const BossFrameEvent boss1_events[5];
void boss1_adjust_status(GoBoss& boss);
void boss1_init(GoBoss& boss);
void boss1_before_think(GoBoss& boss);
void boss1_think(GoBoss& boss);
void boss1_after_motion(GoBoss& boss);
void boss1_after_damage(GoBoss& boss);
void boss1_draw_models(GoBoss& boss, std::uint32_t flags);

// ---- GoBoss2 (go_boss2.cpp) ------------------------------------------------------------------------
// The winged giant over its bridge. Its frame events ride the frame's event rows; the footsteps
// and the stamp mark landings, which shake the arena with a quake sound.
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

// ---- GoBoss3 (go_boss3.cpp, go_boss3_move.cpp) ----------------------------------------------------
// The colossus and the creature: body 0 stands frozen at the back of the arena through the first
// half while the second body fights; at half HP the second leaves and the colossus wakes.
class GoBoss3 : public GoBoss {
public:
    GoBoss3() : GoBoss(GO_CLASS_BOSS3, part_slots)
    {
        bodies[1] = &second;
        body_count = 2;
    }
    ~GoBoss3() override;
    // Exposed: the trunk is open to the hero's blows and the arm's plates are not.
    void SetArmExposed(bool exposed);
    // The second body's heading lies within about 75 degrees of the way to the hero.
    bool SecondFacesPlayer() const;

    BossControl second_control{}; // the second body's
    ObjHandle<GoXx> part_slots[6];
    // The seeker ribbons in flight toward actors; it only feeds their choice of target.
    std::int32_t seeker_tally = 0;
    BossBody second;
    HitShape second_head{}; // the second body's chain starts on it
    float tick_step = 0.0f; // the steps gathered into the last whole tick
    float step_accum = 0.0f;
    float alpha_second = 0.0f;
    float glow_main = 0.0f;
    float glow_second = 0.0f;
    float yaw_second = 0.0f;
    std::int32_t anim_started_second = 0; // the range the second body's think started last
    std::int32_t state = 0;               // body 0's think state
    std::int32_t resume_state = 0;
    float timer = 0.0f;
    std::int32_t count = 0;
    std::int32_t count2 = 0;
    std::int32_t stage = 0;
    // Body 0's movement.
    float speed = 0.0f;
    float turn_gain = 0.0f;
    float turn_gain_step = 0.0f;
    float turn_gain_max = 0.0f;
    float turn_rate = 0.0f;
    float brake = 0.0f; // braking only strictly between 0 and 1
    std::int32_t brake_ticks = 0;
    float speed_max = 0.0f;
    float speed_step = 0.0f;
    std::uint8_t frozen_once = 0; // body 0's one advance of the first half is done
    D3DXVECTOR3 heading_main{};   // its smoothed direction
    // The second body's think.
    std::int32_t state_second = 0;
    float timer_second = 0.0f;
    std::int32_t landed = 0;
    std::int32_t prev_state_second = 0;
    std::int32_t mark = 0;
    std::int32_t second_on_floor = 0;
    // The second body's movement.
    float lerp_second = 0.0f;
    float speed_second = 0.0f;
    float speed_max_second = 0.0f;
    float speed_step_second = 0.0f;
    float brake_second = 0.0f;
    std::int32_t brake_ticks_second = 0;
    D3DXMATRIX world_second{};
    D3DXMATRIX rot_second{};
    std::int32_t attack_count = 0;
    float rage = 0.0f; // 1 in the first half, up to 2 as HP falls in the second
    ObjHandle<GoEffect> charge_effect;
    ObjHandle<GoEffect> second_effect;
    // The homing orbs and the thrown rocks in flight; a slot is free while its timer lies in
    // [-0.01, 0].
    ObjHandle<GoEffect> orbs[10];
    float orb_timer[10] = {};
    D3DXVECTOR3 orb_velocity[10] = {};
    D3DXVECTOR3 rock_pos[90] = {};
    float rock_timer[90] = {};
    D3DXVECTOR3 rock_velocity[90] = {};
};

extern const char* const boss3_model_paths[4];
extern const BossPartRow boss3_parts[6];
void boss3_adjust_status(GoBoss& boss);
void boss3_init(GoBoss& boss);
void boss3_script_command(GoBoss& boss, std::uint32_t count, std::span<const ScriptWord> words);
void boss3_advance(GoBoss& boss);
void boss3_before_think(GoBoss& boss);
void boss3_scripted(GoBoss& boss);
void boss3_after_motion(GoBoss& boss);
void boss3_after_pose(GoBoss& boss);
void boss3_follow_points(GoBoss& boss);
void boss3_part_step(GoBoss& boss, std::size_t index, GoXx& part, float damage);
void boss3_take_damage(GoBoss& boss, float total);
void boss3_after_damage(GoBoss& boss);
void boss3_queue_draw(GoBoss& boss);
void boss3_draw_models(GoBoss& boss, std::uint32_t flags);
void boss3_defeat_extras(GoBoss& boss);
// One of the creature's nodes "f_0003"-"f_0009" drawn at random; none when its model lacks it.
std::optional<D3DXVECTOR3> boss3_second_node(const GoBoss3& boss);
// Body 0 walks toward its move target inside the arena box and the second body glides to its own;
// both turn toward their headings.
void boss3_move(GoBoss& boss);
void boss3_turn(GoBoss& boss);

// ---- GoBoss3's think (go_boss3_think.cpp) ----------------------------------------------------------
constexpr std::int32_t BOSS3_STATE_PHASE = 14; // the phase change; the second half from here on
constexpr std::int32_t BOSS3_STATE_DEFEAT = 25;
// What an effect of the boss changes of the usual: its status, the enemy's side, no turn, unit
// scale, no power, knockback 1, no strength.
struct Boss3Effect {
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 rotation{};
    bool enemy_side = true;
    float power = 0.0f;
    float knockback = 1.0f;
    std::uint8_t strength = 0;
};
GoEffect* boss3_effect(GoBoss3& boss, std::int32_t id, const D3DXVECTOR3& at, const Boss3Effect& with = {});
// The difficulty's turn gain, speed and stop radius the states start from.
struct Boss3Bases {
    float turn;
    float speed;
    float stop;
};
Boss3Bases boss3_bases();
// Body 0 turns toward the hero at its gain; without one nothing changes.
void boss3_face_player(GoBoss3& boss);
// The facing turn's and the watch's set-up: the stand range, the turn gain rising from 0.
void boss3_face_set_up(GoBoss3& boss);
// Body 0 plays the range from its start.
void boss3_play(GoBoss3& boss, std::int32_t range, bool blend);
void boss3_play_unless_playing(GoBoss3& boss, std::int32_t range, bool blend);
// Where a named node of the model stands and the flat way its third axis points; none without it.
struct Boss3Node {
    D3DXVECTOR3 at;
    D3DXVECTOR3 forward;
};
std::optional<Boss3Node> boss3_node(Model* model, std::string_view name);
// On whole ticks: the defeat, or body 0's state, the timers and the choice of the next state.
void boss3_think(GoBoss& boss);

// ---- GoBoss3's attacks (go_boss3_attacks.cpp) -------------------------------------------------------
// Body 0's attack states' ticks; true when the state finished.
bool boss3_reposition(GoBoss3& boss);
bool boss3_watch(GoBoss3& boss);
bool boss3_fan_walk(GoBoss3& boss);
bool boss3_sweep_walk(GoBoss3& boss);
bool boss3_orbs(GoBoss3& boss);
bool boss3_arm_charge(GoBoss3& boss);
bool boss3_rock_storm(GoBoss3& boss);
// What follows body 0's ended range: the next range and, for the arm's reach, the charge's glow.
void boss3_follow_up(GoBoss3& boss);
// A fan from each vent: two shots turned toward the hero, the vents' flashes and the fan's sound.
void boss3_fire_fans(GoBoss3& boss);
// An orb from each vent into the first free slots, with the vents' flashes and the volley's sound.
void boss3_orb_volley(GoBoss3& boss);
// Rocks thrown from the ring on the back, spread round it from a drawn start, each toward the
// floor about `reach` from the body, while rock slots are free.
void boss3_throw_rocks(GoBoss3& boss, std::int32_t rocks, float reach);
// On whole ticks: the shots bound to body 0's ranges.
void boss3_frame_events(GoBoss& boss);
// Every step: the orbs and the rocks in flight.
void boss3_end_step(GoBoss& boss);

// ---- GoBoss3's second body (go_boss3_second.cpp) ---------------------------------------------------
// Its state's tick; true when the state finished.
bool boss3_second_step(GoBoss3& boss);
// What follows its ended range, then its next state when the state finished or timed out.
void boss3_second_choose(GoBoss3& boss, bool done);
// Script mode 2 on a whole tick: the creature bursts out of the floor under the hero.
void boss3_scripted_jump(GoBoss3& boss);
// The blow of its landing: the hero knocked down away from the colossus, its magic charged.
void boss3_landing_blow(GoBoss3& boss);
// The heading from one point toward another.
float boss3_heading_to(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
// The squared flat distance from the point to the hero; without one the hero is far.
float boss3_hero_distance_sq(const D3DXVECTOR3& from);
// A draw of k in 100.
bool boss3_chance(std::int32_t in_100);
std::int32_t boss3_live_enemies();
void boss3_sound_at(std::int32_t sound, const D3DXVECTOR3& at);
// A state's first whole tick reads its timer below 1; its set-up leaves the timer about 1.01
// after the tick's timer step.
bool boss3_first_tick(float timer);
void boss3_set_up_done(const GoBoss3& boss, float& timer);
// Half HP reached in the first half: the creature leaves, the colossus wakes, the weak point opens.
void boss3_phase_change(GoBoss3& boss);

// ---- GoBoss4 (go_boss4.cpp, go_boss4_legs.cpp, _think, _events, _grab) -----------------------------
// The sea-beast rising out of its arena's floor, and the field of legs it raises, sweeps and crushes.
constexpr std::size_t BOSS4_LEG_SLOTS = 512;
constexpr std::size_t BOSS4_CLUSTER_ANCHORS = 64;
constexpr std::size_t BOSS4_REGROW_SLOTS = 64;
constexpr std::size_t BOSS4_PLATFORMS = 12;
constexpr std::int32_t BOSS4_CENTRE_DRAWS = 100; // a random cluster centre's draws of a point
constexpr std::int32_t BOSS4_LEG_STANDING = 0;
constexpr std::int32_t BOSS4_LEG_SWEPT = 1;     // sliding off the arena, tipping over
constexpr std::int32_t BOSS4_LEG_BREAKING = 10; // fading out where it stood
constexpr const char* BOSS4_LEG_MODEL = "data\\map\\mapobj\\orm_ashi\\orm_ashi.qmo";

// A leg: its mesh's world is the spin (and, swept, the tilt) on `base`, the scaled placement.
struct Boss4Leg {
    ObjHandle<GoMesh> mesh;
    std::int32_t state = BOSS4_LEG_STANDING;
    std::uint8_t phase = 0; // staggers the standing legs' puffs over the boss ticks
    float tilt = 0.0f;
    std::uint8_t fixed = 0; // the boss's own body does not crush it
    D3DXMATRIX base{};
    D3DXMATRIX spin{};
};

// A leg to raise again at a boss tick; `due` 0 is an empty record.
struct Boss4Regrow {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float size = 0.0f;
    std::uint32_t due = 0;
};

// A stone platform of the sky fall that strikes a hero passing it on its side.
struct Boss4Platform {
    ObjHandle<GoEffect> effect;
    std::int32_t level = 0;
    float top = 0.0f;
    std::int32_t side = 0; // even: the -x half, odd: the +x half
};

class GoBoss4 : public GoBoss {
public:
    GoBoss4() : GoBoss(GO_CLASS_BOSS4, part_slots) {}
    // Its legs die with it, and no effect keeps following one of its matrices.
    ~GoBoss4() override;

    // The arena's floor, where legs may stand.
    static bool IsOnArenaFloor(float x, float z);
    // A cluster's centre on the floor's height, drawn over the arena's box until `on_floor` holds
    // for it; after BOSS4_CENTRE_DRAWS points off it the last is kept.
    static D3DXVECTOR3 RandomCentre(bool (*on_floor)(float x, float z) = IsOnArenaFloor);
    // A leg raised at the point; with a delay, a regrow record too, kept even when the leg is
    // refused. 1 when a leg was raised.
    std::int32_t SpawnMapObject(std::int32_t delay, float x, float y, float z, float size,
                                std::uint8_t fixed);
    // Every unpaused update: the regrowing legs, the swept legs' slide, the puffs, the breaking.
    void UpdateLegs();
    // Some standing legs start to slide.
    void SweepLegs();
    // In think mode the body crushes the loose standing legs round the point.
    void BreakLegsNear(const D3DXVECTOR3& at, float radius);
    std::int32_t CountLegs() const;
    void KillLegs();
    // Body 0 plays the state's range from its start without blend: a new attack id, the events'
    // count and place renewed.
    void StartState(std::int32_t state);
    // In think mode: the staggers, the flinch, the next state, the aim, the gauge, the defeat; the
    // sky fall while the hero falls.
    void Think();

    ObjHandle<GoXx> part_slots[9];
    std::int32_t event_count = 0;
    float neck_target = 0.0f;
    float neck_angle = 0.0f;
    float head_target = 0.0f;
    float head_angle = 0.0f;
    Boss4Leg legs[BOSS4_LEG_SLOTS];
    D3DXMATRIX effect_anchor{};
    std::int32_t flinch_request = 0;
    std::int32_t stagger_request = 0; // 1 or 2 asked (right or left sac), -1 or -2 started
    std::uint8_t rise_reset = 0;
    std::uint8_t burst_pending = 0;
    ObjHandle<GoEffect> head_effect;
    D3DXVECTOR3 slam_point{};
    float slam_heading = 0.0f;
    D3DXMATRIX cluster_anchor[BOSS4_CLUSTER_ANCHORS] = {};
    Boss4Regrow regrow[BOSS4_REGROW_SLOTS] = {};
    std::uint32_t regrow_next = 0;
    D3DXVECTOR3 look_target{};
    std::uint32_t boss_tick = 0;
    std::int32_t defeat_timer = 0;
    std::int32_t tick_now = 0; // this update ended a boss tick
    float tick_accum = 0.0f;
    float rise = 0.0f; // 0 under the floor, 1 risen
    std::uint8_t rising = 0;
    std::int32_t stagger_cooldown = 0;
    std::int32_t stagger_count = 0;
    std::int32_t rage_toggle = 0;
    std::int32_t difficulty = 0;
    std::int32_t rage = 0;
    ObjHandle<GoEffect> burst_effect;
    Boss4Platform platforms[BOSS4_PLATFORMS];
    std::int32_t grab_phase = 0;
    std::int32_t grab_count = 0;
    std::uint32_t grab_tick = 0;
    std::int32_t fall_level = 0;
    std::int32_t platform_count = 0;
};

extern const char* const boss4_model_paths[2];
extern const BossPartRow boss4_parts[9];
void boss4_adjust_status(GoBoss& boss);
void boss4_init(GoBoss& boss);
void boss4_advance(GoBoss& boss);
void boss4_scripted(GoBoss& boss);
void boss4_after_think(GoBoss& boss);
void boss4_after_motion(GoBoss& boss);
void boss4_part_step(GoBoss& boss, std::size_t index, GoXx& part, float damage);
void boss4_take_damage(GoBoss& boss, float total);
void boss4_after_damage(GoBoss& boss);
void boss4_death(GoBoss& boss);
void boss4_end_step(GoBoss& boss);
float boss4_shadow_alpha(GoBoss& boss, float factor);
void boss4_draw_models(GoBoss& boss, std::uint32_t flags);
void boss4_defeat_extras(GoBoss& boss);
void boss4_think(GoBoss& boss);
// The counted series of the attack frame events, after the rows of `boss4_events`.
void boss4_frame_events(GoBoss& boss);
extern const BossFrameEvent boss4_events[11];
// The breath's mist stopped and its anchor moved far away.
void boss4_stop_head_effect(GoBoss4& boss);
// The grab (go_boss4_grab.cpp): the first swing started, the palm following and holding the hero,
// the ends of the swing and of the wait at the top, and the sky fall.
void boss4_start_grab(GoBoss4& boss);
void boss4_carry_hero(GoBoss4& boss);
void boss4_swing_ended(GoBoss4& boss);
void boss4_wait_ended(GoBoss4& boss);
void boss4_sky_fall(GoBoss4& boss);
// An effect of the boss at the point: the enemies' side, its status, power 0; null when a pool is
// full.
GoEffect* boss4_effect(GoBoss4& boss, std::int32_t id, const D3DXVECTOR3& at, float knockback,
                       const D3DXVECTOR3& scale = {1.0f, 1.0f, 1.0f}, const D3DXVECTOR3& rotation = {});
// The same effect started at the origin and following the matrix.
GoEffect* boss4_effect_on(GoBoss4& boss, std::int32_t id, const D3DXMATRIX& parent, float knockback,
                          float scale = 1.0f);
// Where a named node of model 0 stands; none without the model or the node.
std::optional<D3DXVECTOR3> boss4_node(const GoBoss4& boss, std::string_view name);
void boss4_sound_at(std::int32_t sound, const D3DXVECTOR3& at);
D3DXVECTOR3 boss4_position(const GoBoss4& boss);

// ---- GoBoss5 (go_boss5.cpp, _think, _states, _attacks) ---------------------------------------------
// The horned titan of the round arena: it steers the battle camera, shields its weak point with two
// invisible leg cylinders, pushes the hero off, rages, and fights a second phase above its vortex.
constexpr std::int32_t BOSS5_NONE = 255; // an empty queue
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
    std::uint8_t phase = 0;       // 0 not begun, 1, 2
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

// ---- GoBoss7 (go_boss7.cpp, _think, _events, _final) ----------------------------------------------
// Three bodies: body 0, the floating giant, and its two hands (bodies 1 and 2) on a frame of their
// own with one alpha, heading and mover. Two render targets: the first is drawn by
// GFX_RENDER_TEXTURE_BATCH like every boss's, the second, the hands', by
// GFX_SECOND_RENDER_TEXTURE_BATCH.
constexpr std::size_t BOSS7_CREST_SLOT = 1; // the "f_0031" glow
constexpr std::size_t BOSS7_TRAP_SLOT = 3;
constexpr std::size_t BOSS7_FLAMES = 6;
constexpr std::size_t BOSS7_FLAME_FRAMES = 16;
// The flame sequence's states.
constexpr std::uint32_t BOSS7_FLAMES_OFF = 0;
constexpr std::uint32_t BOSS7_FLAMES_STARTING = 1;
constexpr std::uint32_t BOSS7_FLAMES_RUNNING = 2;
constexpr std::uint32_t BOSS7_FLAMES_RETURNING = 3;

// What the difficulty changes in its think (Normal, Hard, Nightmare).
struct Boss7Difficulty {
    float damage;                // that phase 1's attack takes before the hands fold
    std::uint32_t slam_extra;    // ticks added to the slam's window
    std::uint32_t trap_interval; // added to the final phase's waits between traps and throwers
    std::int32_t trap_chance;    // added to their chances, in per cent
    std::int32_t pull_start;     // added to the trap's pull window's start ...
    std::int32_t pull_end;       // ... and its end
    float pull_factor;           // of the pull's difficulty share
};
inline constexpr Boss7Difficulty k_boss7_difficulty[3] = {
    {300.0f, 40, 90, -2, 12, -6, 0.35f},
    {450.0f, 20, 60, -1, 6, -3, 0.7f},
    {600.0f, 0, 0, 0, 0, 0, 1.0f},
};

// A straight move toward the target, speeding up by `accel` a tick up to `max_speed`; it runs
// while `stop_radius` is non-zero and ends once it started a step within that radius.
struct BossMover {
    D3DXVECTOR3 target{};
    float stop_radius = 0.0f;
    float base_speed = 0.0f;
    float max_speed = 0.0f;
    float accel = 0.0f;
    float extra_speed = 0.0f;
};

// The six flame points that tear loose from the arms' vents and sweep the arena.
struct Boss7Flames {
    ObjHandle<GoEffect> glows[BOSS7_FLAMES];  // the vents' glows of body 0's range 10
    ObjHandle<GoEffect> flames[BOSS7_FLAMES]; // the pass's flames
    std::uint32_t state = BOSS7_FLAMES_OFF;
    std::uint32_t variant = 0;           // 0-2, the next pattern
    std::uint32_t tick = 0;              // whole ticks since the pass began
    D3DXVECTOR3 saved[BOSS7_FLAMES]{};   // where the nodes' animation puts them
    D3DXVECTOR3 current[BOSS7_FLAMES]{}; // where the nodes are drawn
    D3DXVECTOR3 target[BOSS7_FLAMES]{};
    float radius[BOSS7_FLAMES]{}; // a point moves while non-zero and stops within it of its target
    float speed = 0.0f;
    std::uint8_t keep = 0;   // a repeated pass starts from the current points
    std::uint8_t repeat = 0; // the think asks for another pass
};

// A hit part's run of its body's points: `first` to `last` but `skip`, the head point first.
struct Boss7PartRun {
    std::uint8_t body;
    std::uint8_t first;
    std::uint8_t last;
    std::uint8_t head;
    std::int32_t notify;
    std::int16_t skip = -1;
};
inline constexpr Boss7PartRun k_boss7_parts[35] = {
    {0, 0, 0, 0, 1},    {0, 1, 6, 6, 1},    {0, 7, 12, 12, 1},  {0, 13, 23, 23, 1, 22}, {0, 22, 22, 22, 0},
    {0, 24, 26, 25, 1}, {0, 27, 29, 28, 1}, {0, 30, 32, 31, 1}, {0, 33, 34, 33, 1},     {0, 35, 36, 35, 1},
    {0, 37, 38, 37, 1}, {0, 39, 42, 39, 1}, {0, 43, 44, 43, 1}, {0, 45, 46, 45, 1},     {0, 47, 48, 47, 1},
    {0, 49, 51, 50, 1}, {0, 52, 54, 53, 1}, {0, 55, 57, 56, 1}, {0, 58, 61, 58, 1},     {0, 62, 65, 62, 1},
    {0, 66, 69, 66, 1}, {0, 70, 73, 70, 1}, {0, 74, 77, 74, 1}, {0, 78, 80, 78, 1},     {0, 81, 83, 81, 1},
    {0, 84, 84, 84, 1}, {0, 85, 87, 85, 1}, {0, 88, 90, 88, 1}, {0, 91, 91, 91, 0},     {1, 0, 9, 0, 0},
    {1, 10, 15, 10, 0}, {1, 16, 16, 16, 0}, {2, 0, 9, 0, 0},    {2, 10, 15, 10, 0},     {2, 16, 16, 16, 0},
};
constexpr std::size_t BOSS7_CORE_PART = 28;
constexpr std::size_t BOSS7_GEM_PART = 4;
constexpr std::size_t BOSS7_FIRST_HAND_PART = 29;
constexpr std::size_t BOSS7_LAST_HAND_PART = 34;
// A part hit this tick sets it in `hit_flags`.
constexpr std::uint32_t BOSS7_PART_HIT = 0x2;

class GoBoss7 : public GoBoss {
public:
    GoBoss7();
    ~GoBoss7() override;
    // The three bodies' chains, each by its head, not the object's own shape.
    void VisitSolidShapes(BossShapeVisit visit, void* user) const override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;
    // Makes both targets; each one made becomes its batch's texture. The second's result.
    HRESULT CreateRenderTargets();
    // The body's animation becomes the range; a body outside 0-2 is left alone, a body without
    // a model changes only its words.
    void SetPartAnimation(std::int32_t range, std::int32_t blend, std::int32_t body);

    // The think (go_boss7_think.cpp): every unpaused step in think mode.
    void Think();
    // Body 0's (block 0's) or the hands' (block 1's) heading toward the hero (mode 0) or toward
    // -z (mode 1), turning faster by the difficulty and the factor.
    void AimMainBody(std::int32_t mode, float factor);
    void AimSideFrame(std::int32_t mode, float factor);
    // The movers toward one of the points taken from `home` at the first call; body 0's also forces
    // the point's camera region.
    void MoveMainBodyTo(std::uint32_t index, float factor);
    void MoveSideFrameTo(std::uint32_t index);
    void EnterFinalPhase();
    // The hands fold (range 13) or rest (range 0), each unless it plays it already.
    void FoldSideBodies();
    void ResetSideBodies();
    // The aimed strike by the hero's offset along x from body 0; 10 without a hero.
    std::int32_t PickAimAnimation() const;
    // What each body plays once its range has ended.
    void ChainAnimations();
    // Body 1 then body 2 start the range, blended.
    void StartSides(std::int32_t range);
    // One of its parts was hit this tick.
    bool PartHit() const { return (hit_flags & BOSS7_PART_HIT) != 0; }
    // The hero's magic drained while the drain counter runs high (phases 1 and 2).
    void DrainMagic();

    BossBody sides[2];                 // bodies 1 and 2
    BossControl body_controls[2] = {}; // its other bodies'; block 0 turns the hands
    RenderTexture side_target{};
    Boss7Shared shared;
    ObjHandle<GoXx> part_slots[35];

    // Placement and motion.
    D3DXVECTOR3 home{};
    D3DXVECTOR3 side_position{};
    D3DXMATRIX side_world{};
    D3DXMATRIX side_rotation{};
    float side_alpha = 0.0f;
    float side_yaw = 0.0f;
    BossMover main_mover;
    BossMover side_mover;
    D3DXVECTOR3 main_points[6]{};
    D3DXVECTOR3 side_points[4]{};
    std::uint8_t points_set = 0;
    std::uint8_t hp_floor = 0;       // HP below 1,000 is raised to it while the phase is below 3
    std::uint8_t damage_ignored = 0; // the parts' damage does not reach HP
    std::uint8_t second_arena = 0;   // the last arena: only body 0 is drawn and hit
    std::uint32_t defeat_ticks = 0;

    // The think's.
    std::uint32_t phase = 0; // 3 or more: the think only chains
    std::uint32_t sub_state = 0;
    std::uint32_t side_attacks = 0;
    std::uint32_t repeats[2] = {}; // the hands' aimed strikes still to make
    std::uint32_t holds[2] = {};   // the hands' aims ended in a row
    std::uint32_t extra_hold = 0;  // 0-19, shared by both hands
    std::uint32_t volleys[2] = {};
    std::uint32_t main_mover_index = 0;
    std::uint32_t side_mover_index = 0;
    std::uint32_t loops6 = 0; // body 0's repeats of range 6
    std::uint32_t state_timer = 0;
    std::uint32_t second_timer = 0;
    std::uint32_t drain = 0; // above 109 it drains the hero's magic
    float damage_since = 0.0f;
    D3DXVECTOR3 grab_position{};
    float rise_speed = 0.0f;
    std::uint32_t trap_timer = 0;

    Boss7Flames flame;
};

// The hooks of its row (go_boss7.cpp).
void boss7_adjust_status(GoBoss& boss);
void boss7_init(GoBoss& boss);
void boss7_placed(GoBoss& boss);
void boss7_advance(GoBoss& boss);
void boss7_think(GoBoss& boss);
void boss7_after_think(GoBoss& boss);
void boss7_after_motion(GoBoss& boss);
void boss7_after_pose(GoBoss& boss);
void boss7_follow_points(GoBoss& boss);
void boss7_take_damage(GoBoss& boss, float total);
void boss7_after_damage(GoBoss& boss);
void boss7_death(GoBoss& boss);
void boss7_end_step(GoBoss& boss);
void boss7_queue_draw(GoBoss& boss);
void boss7_draw_models(GoBoss& boss, std::uint32_t flags);
// The hands' render-queue callback (the boss is the user).
void boss7_draw_sides(RenderQueueItem* item, void* user);
extern const char* const boss7_model_paths[6];
extern const std::array<BossPartRow, 35> boss7_parts;
// One step of the mover on the point.
void boss7_mover_step(BossMover& mover, D3DXVECTOR3& point, float step);
// The four resistances of the live parts first to last.
void boss7_set_resist(GoBoss7& boss, std::size_t first, std::size_t last, const std::array<float, 4>& resist);
// An effect of the boss at the point: the enemies' side, its status, the power bonus and strength
// class, knockback 1.0; null when a pool is full.
GoEffect* boss7_effect(GoBoss7& boss, std::int32_t id, const D3DXVECTOR3& at, float bonus,
                       std::uint8_t strength);
// The effect made at the origin and following the named node of the model (its full matrix, or
// only its position); null without the model, the node or room.
GoEffect* boss7_effect_on_node(GoBoss7& boss, const Model* model, std::string_view node, std::int32_t id,
                               float bonus, std::uint8_t strength, bool full_matrix);
// Where a named node of the model stands; none without the model or the node.
std::optional<D3DXVECTOR3> boss7_node_of(const Model* model, std::string_view name);
D3DXVECTOR3 boss7_position(const GoBoss7& boss);

// The flames and the frame events (go_boss7_events.cpp): the `frame_events` hook (the flame
// timeline, then the three bodies' rows), the flame points' motion on every unpaused step, and
// the recall of a running pass.
void boss7_frame_events(GoBoss& boss);
void boss7_move_flames(GoBoss7& boss);
void boss7_recall_flames(GoBoss7& boss);
// The final phase and the defeat (go_boss7_final.cpp): phase 2's drain and sub-states on a whole
// tick; the defeat on every whole tick with HP below 1; the story defeat's extras.
void boss7_final_phase(GoBoss7& boss);
void boss7_defeat(GoBoss7& boss);
void boss7_defeat_extras(GoBoss& boss);
// What the events share with the final phase (go_boss7_events.cpp): the unit vector from one point
// toward another (zero when they meet); a shot of the boss's; a wisp from the hero toward the
// model's node shifted at random by up to 2.5 on each axis (x, y, z drawn in turn), motion 35 and
// effect 347 homing every tick, the shot's other values the caller's; none without the node or the
// hero.
D3DXVECTOR3 boss7_unit_toward(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
GoXx* boss7_shot(GoBoss7& boss, ShotSpawn shot);
// A hand's ice bolt from the point along the direction: it bursts into the ice floor.
ShotSpawn boss7_ice_bolt(const D3DXVECTOR3& from, const D3DXVECTOR3& dir);
GoXx* boss7_drain_shot(GoBoss7& boss, const Model* model, std::string_view node, ShotSpawn shot);

// ---- GoBoss8 (go_boss8.cpp) ------------------------------------------------------------------------
// The scripted last figure: it loops its range, shows its gauge and bursts when it falls.
class GoBoss8 : public GoBoss {
public:
    GoBoss8() : GoBoss(GO_CLASS_BOSS8, part_slots) {}
    // Its body only while it is solid.
    void VisitSolidShapes(BossShapeVisit visit, void* user) const override;

    std::int32_t solid = 0; // non-zero: its body pushes the actors out
    ObjHandle<GoXx> part_slots[1];
};

extern const char* const boss8_model_paths[2];
void boss8_adjust_status(GoBoss& boss);
void boss8_advance(GoBoss& boss);
void boss8_think(GoBoss& boss);
void boss8_after_pose(GoBoss& boss);
void boss8_death(GoBoss& boss);
