// The boss family's own header: the class rows, their hooks and the frame's helpers. Each class's
// fields, records and hooks live in its own header (go_bossN_local.h). Only the family and its
// tests include them.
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
#include <type_traits>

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
    // Whether the enemy gauge follows the boss's HP this whole tick; null: while it thinks.
    bool (*shows_gauge)(const GoBoss& boss) = nullptr;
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
    std::int32_t* (*seeker_tally)(GoBoss& boss) = nullptr; // sends seeker ribbons: their tally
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

// The sea-beast's leg column: GoBoss4 raises a field of them, GoBoss5 makes its unseen leg cylinders of it.
constexpr const char* BOSS4_LEG_MODEL = "data\\map\\mapobj\\orm_ashi\\orm_ashi.qmo";

// The class made in its pool as command 0 makes it, then set up by the frame; a failed set-up
// gives the slot back before the error leaves.
template <typename Boss, MemPool<Boss>& Pool> GoBoss* boss_make()
{
    Boss* boss = obj_create<Boss>(Pool);
    if (boss) load_or_free(*boss, [boss] { boss_frame_init(*boss); });
    return boss;
}

// A hook's boss as the class of the row that called it: a row's hooks run only on its own class.
template <typename Class> Class& boss_as(GoBoss& boss)
{
    static_assert(std::is_base_of_v<GoBoss, Class>);
    return static_cast<Class&>(boss);
}
template <typename Class> const Class& boss_as(const GoBoss& boss)
{
    static_assert(std::is_base_of_v<GoBoss, Class>);
    return static_cast<const Class&>(boss);
}
