/*
 * Binds event-script command numbers to handlers that act on actors: creating them from cast
 * records, placing and turning them, setting their movement targets, testing where they stand, and
 * switching their flags, actions, fades and shots. Every handler looks up its actor afresh from a
 * key argument, usually the first. When no actor has that key, most handlers change nothing and
 * return SCRIPT_NEXT, the tests write 0, and the shape waits return SCRIPT_WAIT. Shared helpers
 * keep related rows consistent: arrival_radius_sq for the walk and move targets, the
 * cmd_reg/cmd_wait templates for position tests, and cmd_switch for the flag rows.
 * script_cmd_actor_commands hands the k_rows table out as a span.
 */
#include "object/go_script_cmd_actor.h"

#include "core/maths.h"
#include "core/text.h"
#include "game/g_play_status.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "gfx/ani_dat.h"
#include "gfx/g_gfx.h"
#include "gfx/go_popup.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::int32_t k_default_cast = 1; // the record 220 creates from
// Status bits ORed into an actor made from the hero cast, before it becomes the player.
constexpr std::uint8_t k_hero_status_bits = 0x75;
// Floor for arrival radii, so a radius of 0 or below becomes 0.025 (squared 0.000625); a set
// target therefore never stores 0, which moving() reads as stopped.
constexpr float k_min_arrival_radius = 0.025f;
// The class and target-mask pairs that hostile() writes whole: the hostile pair when switched on,
// the neutral pair when off.
constexpr std::uint32_t k_hostile_class = HIT_ACTIVE | HIT_ENEMY;
constexpr std::uint32_t k_hostile_targets = 0x2F;
constexpr std::uint32_t k_neutral_class = HIT_ACTIVE | HIT_NEUTRAL;
constexpr std::uint32_t k_neutral_targets = 0x3F;
constexpr std::uint32_t k_disabled_class = HIT_NEUTRAL; // not hittable
// An action argument with this value means the action the running one would hand over to, resolved
// by follow_up_action.
constexpr std::int32_t k_action_follow_up = -1;
constexpr int k_action_locals_cleared = 14; // locals 0-13 start empty, 14 and 15 are set
constexpr std::int32_t k_action_local14 = -1;
// Popups rise this far above the actor's position and are drawn at this size.
constexpr float k_popup_lift = 0.75f;
constexpr float k_popup_size = 1.0f;

// The casts whose archives the cast's own archive leaves out.
struct ExtraImages {
    std::int32_t cast;
    std::int32_t archives[2]; // -1: none
};
// cmd_cast_preload scans this table by cast: cast 80 loads two extra archives, casts 78 and 79 one
// each, and other casts none.
constexpr ExtraImages k_extra_images[] = {{78, {240, -1}}, {79, {239, -1}}, {80, {214, 215}}};

// ---- Arguments --------------------------------------------------------------------------------------
GoActor* actor_arg(const ScriptCall& call, std::size_t i = 0)
{
    // Looks up the actor whose key is argument i; every caller checks the result for nullptr
    // before using it.
    return scene_find_actor(call.arg(i));
}

// A compass angle that arrives as a float: whole degrees, saturated.
float compass_arg(const ScriptCall& call, std::size_t i)
{
    return scene_angle_from_compass(math_float_to_int(call.arg_float(i)));
}

// Distance tests compare squared values, so the radius is squared here once; e.g. 2.0 gives 4.0,
// and 0.01 is first raised to 0.025.
float arrival_radius_sq(float radius)
{
    const float r = std::fmax(radius, k_min_arrival_radius);
    return r * r;
}

// Sets or clears the bits in place; several switch helpers pass !on because, for them, the
// script's on means the bit is cleared.
void set_bits(std::uint32_t& word, std::uint32_t bits, bool on)
{
    word = on ? word | bits : word & ~bits;
}

// ---- Creating, removing and placing -----------------------------------------------------------------
// A cast outside the loaded table is fatal before anything is made. Key 0 takes the cast index when
// free, else the first free key from 177.
void create_actor(std::int32_t cast, std::int32_t key, const D3DXVECTOR3& at, float facing)
{
    const CastInfo& record = scn_data_cast(cast);
    if (key == 0) key = scene_alloc_actor_key(cast);
    // An actor already holding this key is reused and set up again from the record; a new one is
    // taken from g_pool_actor only when none exists.
    GoActor* actor = scene_find_actor(key);
    if (actor == nullptr) actor = obj_create<GoActor>(g_pool_actor);
    // If the pool yields nothing, nothing is created and the command still moves on.
    if (actor == nullptr) return;
    // Setup from the record runs before the position and flag writes below, so those writes take
    // precedence over whatever the setup stored in these fields.
    actor_setup_from_cast(*actor, key, record);
    actor_set_position(at, *actor, facing);
    // Created actors start without wandering even when their cast has it; cmd_actor_patrol turns
    // it back on.
    actor->cast_flags &= ~ACTOR_CAST_WANDERS;
    actor->ai.spawned = 1;
    if (record.cast_number == ACTOR_CAST_HERO) {
        actor->status_bits |= k_hero_status_bits;
        actor_make_player(*actor);
    } else if (actor->hit_shape.class_bits & HIT_ENEMY) {
        play_apply_level_stats(record.cast_number - ACTOR_CAST_ENEMY_FIRST, *actor, 0);
        actor->extra_flags |= ACTOR_EXTRA_FIXED_VALUES;
    }
}

ScriptFlow cmd_actor_create(ScriptCall& call)
{
    // Arguments: cast at 0, key at 1, point at 2-4 and compass facing at 5.
    create_actor(call.arg(0), call.arg(1), call.point(2), compass_arg(call, 5));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_create_default(ScriptCall& call)
{
    // Arguments: key at 0 and point at 1-3; the facing is always 0.
    create_actor(k_default_cast, call.arg(0), call.point(1), 0.0f);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_kill(ScriptCall& call)
{
    if (GoActor* actor = actor_arg(call)) actor_kill(*actor);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_place(ScriptCall& call)
{
    // Only the position changes; the actor keeps its current facing.
    if (GoActor* actor = actor_arg(call)) actor_set_position(call.point(1), *actor, actor->facing);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_set_talk(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    const char* name = call.text(1);
    // The copy is bounded by the field's size; a missing text leaves the old name in place.
    if (actor && name) sys_copy_string(actor->talk_script, name, sizeof actor->talk_script);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_cast_preload(ScriptCall& call)
{
    const std::int32_t cast = call.arg(0);
    const CastInfo& record = scn_data_cast(cast);
    // The archive named by the cast's script-set header is loaded first, then the cast's own
    // preload, then any extra archives listed for it.
    ani_dat_get_images(static_cast<int>(ani_dat_get_script_set(record.script_set).header->image_archive));
    actor_preload_cast(cast);
    for (const ExtraImages& extra : k_extra_images) {
        if (extra.cast != cast) continue;
        for (std::int32_t archive : extra.archives)
            if (archive >= 0) ani_dat_get_images(archive);
    }
    return SCRIPT_NEXT;
}

// ---- Turning and moving -----------------------------------------------------------------------------
void face(GoActor& actor, float facing)
{
    // Sets a fixed facing and puts face_mode back to motion; the tracked actor handle is left as
    // it was.
    actor.facing = facing;
    actor.face_mode = ACTOR_FACE_MOTION;
}

ScriptFlow cmd_actor_face(ScriptCall& call)
{
    if (GoActor* actor = actor_arg(call)) face(*actor, compass_arg(call, 1));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_face_camera(ScriptCall& call)
{
    // The compass angle is offset by 0.125 times g_camera_heading, so the same argument gives a
    // different facing as the camera heading changes.
    if (GoActor* actor = actor_arg(call)) face(*actor, compass_arg(call, 1) + 0.125f * g_camera_heading);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_face_actor(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    const GoActor* other = actor_arg(call, 1);
    if (!actor || !other) return SCRIPT_NEXT;
    // Only the x and z offsets reach math_atan2f, so a height difference between the actors has no
    // effect on the facing.
    const D3DXVECTOR3 to = actor_position(*other) - actor_position(*actor);
    face(*actor, math_atan2f(to.z, to.x));
    return SCRIPT_NEXT;
}

// Key 0 lets go of the target; a key that names no actor changes nothing.
ScriptFlow cmd_actor_track_actor(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    if (call.arg(1) == 0) {
        actor->face_mode = ACTOR_FACE_MOTION;
        actor->face_target_actor = {};
    } else if (GoActor* target = actor_arg(call, 1)) {
        actor->face_mode = ACTOR_FACE_ACTOR;
        actor->face_target_actor = ObjHandle<GoActor>(target);
    }
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_turn_to_point(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    actor->face_mode = ACTOR_FACE_POINT;
    actor->face_target_point[0] = call.arg_float(1);
    actor->face_target_point[1] = call.arg_float(2);
    // The actor handle is cleared so that only the stored x and z point drives the facing.
    actor->face_target_actor = {};
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_turn_to(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    actor->face_mode = ACTOR_FACE_ANGLE;
    actor->fixed_face_angle = compass_arg(call, 1);
    actor->face_target_actor = {};
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_walk_to(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    // Target A is a ground point from arguments 1-2; a stored non-zero radius is what moving()
    // reports as still moving.
    actor->turn_target_a_point[0] = call.arg_float(1);
    actor->turn_target_a_point[1] = call.arg_float(2);
    actor->turn_target_a_radius_sq = arrival_radius_sq(call.arg_float(3));
    // The speed factor is one field shared with the move and patrol commands, so whichever ran
    // last sets it.
    actor->turn_target_speed_factor = call.arg_float(4);
    return SCRIPT_NEXT;
}

// The target is where the actor's position stands over the point: its hover and foot heights up.
ScriptFlow cmd_actor_move_to(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    D3DXVECTOR3 target = call.point(1);
    // E.g. point y 2.0, hover height 0.5 and foot offset 0.1 give a target y of 2.6.
    target.y += actor->hover_height + actor->foot_offset;
    actor->turn_target_b_point = target;
    // The radius sits at argument 4 because the point takes arguments 1-3.
    actor->turn_target_b_radius_sq = arrival_radius_sq(call.arg_float(4));
    actor->turn_target_speed_factor = call.arg_float(5);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_patrol(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    // Wandering is switched on and its state restarted at mode 0, toggle 1 and timer 0, so the
    // patrol starts fresh each time.
    actor->cast_flags |= ACTOR_CAST_WANDERS;
    actor->wander_mode = 0;
    actor->wander_toggle = 1;
    actor->wander_timer = 0;
    // Waypoint 0 takes arguments 1 and 2 and waypoint 1 takes 3 and 4 as x and z; their y values
    // are left untouched.
    for (std::size_t i = 0; i < 2; ++i) {
        actor->waypoints[i].x = call.arg_float(1 + 2 * i);
        actor->waypoints[i].z = call.arg_float(2 + 2 * i);
    }
    actor->turn_target_speed_factor = call.arg_float(5);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_jump(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    const float speed = call.arg_float(1);
    // Does nothing unless the speed is positive (a NaN fails too) and the actor is on the ground,
    // so a second jump in the air is ignored.
    if (!actor || !(speed > 0.0f) || !actor->on_ground) return SCRIPT_NEXT;
    actor->on_ground = 0;
    actor->vertical_speed = speed;
    // _42 is the y translation of the world matrix, so the actor is lifted by the speed at once,
    // and the script's jumped switch is raised.
    actor->world._42 += speed;
    actor->script.switches[ANI_SWITCH_JUMPED] = 1;
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_set_speed2(ScriptCall& call)
{
    if (GoActor* actor = actor_arg(call)) actor->second_speed = call.arg_float(1);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_set_value(ScriptCall& call)
{
    if (GoActor* actor = actor_arg(call)) actor->tuning_value = call.arg_float(1);
    return SCRIPT_NEXT;
}

// Six integers, a float and an integer, stored as the words they are.
ScriptFlow cmd_actor_set_params(ScriptCall& call)
{
    constexpr std::size_t k_words = 8;
    if (GoActor* actor = actor_arg(call))
        for (std::size_t i = 0; i < k_words; ++i)
            actor->params[i] = call.arg(1 + i);
    return SCRIPT_NEXT;
}

// ---- Tests and waits --------------------------------------------------------------------------------
// A test without its actor is false; a wait on it waits.
template <bool (*Holds)(const GoActor&, const ScriptCall&)> ScriptFlow cmd_reg(ScriptCall& call)
{
    const GoActor* actor = actor_arg(call);
    call.script.accumulator = actor && Holds(*actor, call) ? 1 : 0;
    return SCRIPT_NEXT;
}

template <bool (*Holds)(const GoActor&, const ScriptCall&)> ScriptFlow cmd_wait(ScriptCall& call)
{
    const GoActor* actor = actor_arg(call);
    return actor && Holds(*actor, call) ? SCRIPT_NEXT : SCRIPT_WAIT;
}

bool near_point(const GoActor& actor, const ScriptCall& call)
{
    const D3DXVECTOR3 d = actor_position(actor) - call.point(1);
    const float r = call.arg_float(4);
    // Sphere test, inclusive at the edge: radius 2 with offset (1, 1, 1) compares 4 >= 3 and
    // holds.
    return r * r >= d.x * d.x + d.y * d.y + d.z * d.z;
}

bool in_cylinder(const GoActor& actor, const ScriptCall& call)
{
    const D3DXVECTOR3 d = actor_position(actor) - call.point(1);
    const float r = call.arg_float(4);
    // Cylinder test: horizontal distance against the radius at argument 4 and vertical offset
    // against the half-height at argument 5, both inclusive.
    return r * r >= d.x * d.x + d.z * d.z && std::fabs(d.y) <= call.arg_float(5);
}

bool in_box(const GoActor& actor, const ScriptCall& call)
{
    const D3DXVECTOR3 at = actor_position(actor);
    const D3DXVECTOR3 a = call.point(1);
    const D3DXVECTOR3 b = call.point(4);
    // The box corners come from arguments 1-3 and 4-6.
    return math_box_contains_point({at.x, at.y, at.z}, {a.x, a.y, a.z}, {b.x, b.y, b.z});
}

bool moving(const GoActor* actor)
{
    // Counts as moving while either arrival radius is non-zero; a missing actor counts as stopped,
    // so the wait passes and the test writes 0.
    return actor && (actor->turn_target_a_radius_sq != 0.0f || actor->turn_target_b_radius_sq != 0.0f);
}

ScriptFlow cmd_wait_actor_stopped(ScriptCall& call)
{
    return moving(actor_arg(call)) ? SCRIPT_WAIT : SCRIPT_NEXT;
}

ScriptFlow cmd_reg_actor_moving(ScriptCall& call)
{
    call.script.accumulator = moving(actor_arg(call)) ? 1 : 0;
    return SCRIPT_NEXT;
}

bool alive(const GoActor& actor, const ScriptCall&)
{
    // Alive needs at least 1 hit point, so an actor at 0.5 counts as dead.
    return actor.status.hp >= 1.0f;
}

// ---- Changing the actor -----------------------------------------------------------------------------
// The rows that set or clear flag bits by their second word.
template <void (*Apply)(GoActor&, bool on)> ScriptFlow cmd_switch(ScriptCall& call)
{
    // Any non-zero second argument means on.
    if (GoActor* actor = actor_arg(call)) Apply(*actor, call.arg(1) != 0);
    return SCRIPT_NEXT;
}

void untouchable(GoActor& actor, bool on)
{
    // Switching on clears HIT_ACTIVE, making the actor untouchable; switching off sets it again.
    set_bits(actor.hit_shape.class_bits, HIT_ACTIVE, !on);
}

void show(GoActor& actor, bool on)
{
    set_bits(actor.cast_flags, ACTOR_CAST_NO_SHADOW, !on);
}

void flag10(GoActor& actor, bool on)
{
    set_bits(actor.cast_flags, ACTOR_CAST_WANDERS, on);
}

void flag20(GoActor& actor, bool on)
{
    set_bits(actor.cast_flags, ACTOR_CAST_RUNS_TO_TARGET, on);
}

void flag40(GoActor& actor, bool on)
{
    // Inverted: on clears ACTOR_CAST_NEUTRAL and off sets it.
    set_bits(actor.cast_flags, ACTOR_CAST_NEUTRAL, !on);
}

void flag_pair(GoActor& actor, bool on)
{
    // Both bits are inverted together: on clears both and off sets both.
    set_bits(actor.cast_flags, ACTOR_CAST_NEUTRAL | ACTOR_CAST_IGNORES_BUMP, !on);
}

void hostile(GoActor& actor, bool on)
{
    set_bits(actor.cast_flags, ACTOR_CAST_NEUTRAL, !on);
    // Unlike flag40, this also overwrites the whole hit class and target mask, so class bits
    // written earlier by untouchable or disable are replaced.
    actor.hit_shape.class_bits = on ? k_hostile_class : k_neutral_class;
    actor.hit_shape.target_mask = on ? k_hostile_targets : k_neutral_targets;
}

void flag400(GoActor& actor, bool on)
{
    set_bits(actor.extra_flags, ACTOR_EXTRA_FIXED_VALUES, on);
}

ScriptFlow cmd_actor_byte(ScriptCall& call)
{
    // Only the low bit of the argument is kept: 2 stores 0 and 3 stores 1.
    if (GoActor* actor = actor_arg(call)) actor->script_byte = static_cast<std::uint8_t>(call.arg(1) & 1);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_disable(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    actor->disable_byte = 1;
    // The new class lacks HIT_ACTIVE; a later hostile switch rewrites it, but disable_byte stays
    // at 1.
    actor->hit_shape.class_bits = k_disabled_class;
    return SCRIPT_NEXT;
}

// The action the script would hand over to at the end of the running one.
std::int32_t follow_up_action(const AniScript& script)
{
    // A running jump hands over to follow_up_after_3; every other action hands over to follow_up.
    return script.current_action == ACTOR_ACTION_JUMP ? script.follow_up_after_3 : script.follow_up;
}

// Starts the action at once with an empty state and locals 14 and 15 at -1 and 0.
void switch_action(AniScript& script, std::int32_t action)
{
    script.SetAction(action);
    script.ClearActionState();
    std::fill(script.locals, script.locals + k_action_locals_cleared, 0);
    script.locals[14] = k_action_local14;
    script.locals[15] = 0;
}

ScriptFlow cmd_actor_action(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    if (actor->key == ACTOR_KEY_PLAYER) player_select_image_set(*actor);
    const std::int32_t action = call.arg(1);
    // For -1 the follow-up is read from the running action before switch_action replaces it.
    switch_action(actor->script, action == k_action_follow_up ? follow_up_action(actor->script) : action);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_locals(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    // Writes the two locals that switch_action starts at -1 and 0, without changing the action.
    actor->script.locals[14] = call.arg(1);
    actor->script.locals[15] = call.arg(2);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_emotion(ScriptCall& call)
{
    if (GoActor* actor = actor_arg(call)) actor_spawn_emotion(*actor, call.arg(1), call.arg_float(2));
    return SCRIPT_NEXT;
}

// From -1 keeps the current fade; n of 0 counts as 1.
ScriptFlow cmd_actor_fade(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    const float from = call.arg_float(1);
    const float to = call.arg_float(2);
    const std::int32_t n = call.arg(3) == 0 ? 1 : call.arg(3);
    if (from >= 0.0f) actor->alpha = from;
    actor->alpha_target = to;
    // The rate spreads the change from the current alpha (after the optional reset) over n steps,
    // e.g. from 0 to 1 with n 4 gives 0.25 per step.
    actor->alpha_rate = (to - actor->alpha) / static_cast<float>(n);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_tint(ScriptCall& call)
{
    if (GoActor* actor = actor_arg(call)) gfx_set_tint_channel(actor->status, call.arg(1));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_popup(ScriptCall& call)
{
    const GoActor* actor = actor_arg(call);
    const char* text = call.text(2);
    if (!actor || !text) return SCRIPT_NEXT;
    D3DXVECTOR3 at = actor_position(*actor);
    at.y += k_popup_lift;
    // Argument 1 is the colour taken as a D3DCOLOR; the text is argument 2.
    popup_show_at(text, static_cast<D3DCOLOR>(call.arg(1)), k_popup_size, at);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_player_talk(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (actor && actor_is_hero(*actor)) actor->talk_request = 1;
    return SCRIPT_NEXT;
}

ScriptFlow cmd_player_state(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor || !actor_is_hero(*actor)) return SCRIPT_NEXT;
    actor->talk_state = call.arg(1);
    // Any non-zero state also calls game_revive_player; 0 only stores the state.
    if (actor->talk_state != 0) game_revive_player();
    return SCRIPT_NEXT;
}

// The 21 words after the key are the shot's spawn values in their order.
ScriptFlow cmd_actor_shot(ScriptCall& call)
{
    GoActor* actor = actor_arg(call);
    if (!actor) return SCRIPT_NEXT;
    ShotSpawn shot{};
    shot.owner = ObjHandle<GoBase>(actor);
    shot.motion = call.arg(1);
    shot.effect_id = call.arg(2);
    // Each point takes three words: position 3-5 and direction 6-8, so the scalar fields begin at
    // 9.
    shot.pos = call.point(3);
    shot.dir = call.point(6);
    shot.speed = call.arg_float(9);
    shot.accel = call.arg_float(10);
    shot.drop = call.arg_float(11);
    shot.effect_time = call.arg_float(12);
    shot.effect_speed = call.arg_float(13);
    shot.trail_effect_id = call.arg(14);
    shot.trail_period = call.arg(15);
    shot.homing_period = call.arg(16);
    shot.turn_rate = call.arg_float(17);
    shot.motion_a = call.arg_float(18);
    shot.motion_b = call.arg_float(19);
    shot.motion_c = call.arg_float(20);
    shot.motion_d = call.arg_float(21);
    goxx_spawn_shot(shot);
    return SCRIPT_NEXT;
}

// Command number to handler, each number listed once; the wait and test rows of a shape share one
// predicate.
constexpr ScriptCommandRow k_rows[] = {
    // Creating, removing and placing
    {110, &cmd_actor_create},
    {220, &cmd_actor_create_default},
    {111, &cmd_actor_kill},
    {130, &cmd_actor_place},
    {123, &cmd_actor_set_talk},
    {265, &cmd_cast_preload},
    // Turning and moving
    {112, &cmd_actor_face},
    {289, &cmd_actor_face_camera},
    {113, &cmd_actor_face_actor},
    {114, &cmd_actor_track_actor},
    {115, &cmd_actor_turn_to_point},
    {116, &cmd_actor_turn_to},
    {121, &cmd_actor_walk_to},
    {236, &cmd_actor_move_to},
    {230, &cmd_actor_patrol},
    {129, &cmd_actor_jump},
    {234, &cmd_actor_set_speed2},
    {255, &cmd_actor_set_value},
    {295, &cmd_actor_set_params},
    // Tests and waits
    {101, &cmd_wait<near_point>},
    {117, &cmd_reg<near_point>},
    {102, &cmd_wait<in_cylinder>},
    {118, &cmd_reg<in_cylinder>},
    {103, &cmd_wait<in_box>},
    {119, &cmd_reg<in_box>},
    {106, &cmd_wait_actor_stopped},
    {120, &cmd_reg_actor_moving},
    {270, &cmd_reg<alive>},
    // Changing the actor
    {51, &cmd_switch<untouchable>},
    {131, &cmd_switch<show>},
    {124, &cmd_switch<flag10>},
    {122, &cmd_switch<flag20>},
    {127, &cmd_switch<flag40>},
    {231, &cmd_switch<flag_pair>},
    {145, &cmd_switch<hostile>},
    {254, &cmd_switch<flag400>},
    {132, &cmd_actor_byte},
    {269, &cmd_actor_disable},
    {125, &cmd_actor_action},
    {128, &cmd_actor_locals},
    {126, &cmd_actor_emotion},
    {223, &cmd_actor_fade},
    {274, &cmd_actor_tint},
    {275, &cmd_actor_popup},
    {133, &cmd_player_talk},
    {134, &cmd_player_state},
    {237, &cmd_actor_shot},
};

} // namespace

std::span<const ScriptCommandRow> script_cmd_actor_commands()
{
    // The span views the static table, so it stays valid for as long as the program runs.
    return k_rows;
}
