// The shared motion step that turns an actor's control input and turn targets into move actions,
// jumps, velocity and a smooth turn; the passive update of people and idle enemies with its patrol
// and hover bob; the fade of a dying person; and the landing test of jumps.
#include "object/actor/actor_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_achievements.h"
#include "game/g_play_state.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_state.h"
#include "object/go_script.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Where cast 86 earns its achievement: a scene and the box its last safe position must lie in.
struct AchievementSpot {
    std::int32_t scene;
    float min_x, max_x, min_z, max_z;
};
// The two boxes are tested with strict bounds, so a safe position exactly on an edge does not
// count. For example, x = 34.0 in scene 36 fails the first box.
constexpr std::int32_t k_spot_cast = 86;
constexpr AchievementSpot k_spots[] = {{36, 33.3f, 34.0f, -22.0f, -21.0f},
                                       {46, -14.0f, -13.0f, 28.0f, 29.0f}};

// These modes index ACTOR_MOVE_ACTIONS. walk_mode_of yields only stand, walk or run; air is chosen
// only for an actor off the ground or starting a jump.
constexpr std::int32_t k_move_stand = 0;
constexpr std::int32_t k_move_walk = 1;
constexpr std::int32_t k_move_run = 2;
constexpr std::int32_t k_move_air = 3;
constexpr int k_switch_jump_request = 1;
constexpr int k_switch_no_fall = 6;
constexpr float k_submerged_jump_speed_max = 0.05f;

// Jump phases advance crouch, rising, falling, landed. The two marks are the stop marks of the
// jump action that actor_jump_phases runs the script up to.
constexpr std::int32_t k_phase_crouch = 0;
constexpr std::int32_t k_phase_rising = 1;
constexpr std::int32_t k_phase_falling = 2;
constexpr std::int32_t k_phase_landed = 3;
constexpr std::int32_t k_mark_falling = 2;
constexpr std::int32_t k_mark_landed = 3;
// guard_state is 0 outside the guard action. It is holding while the guard bit of the held input
// stays down, and released for the rest of that action once the bit is let go.
constexpr std::uint32_t k_held_guard = 0x4;
constexpr std::int32_t k_guard_mark = 1;
constexpr std::int32_t k_guard_holding = 2;
constexpr std::int32_t k_guard_released = 3;

// k only scales the decay of push and bump velocities. On the ground with no timed push, the bump
// keeps 1 - 0.135 * 5 = 0.325 of itself each step. In the air it is 0.135 * 0.75 = 0.10125, so the
// bump keeps about 0.49.
constexpr float k_acceleration = 0.135f;
constexpr float k_acceleration_pushed = 0.0675f;
constexpr float k_air_acceleration = 0.75f;
// After leaving a slippery floor, the actor still counts as sliding for this many motion steps.
constexpr std::uint8_t k_slide_ticks = 60;
constexpr float k_slide_blend = 0.35f;
constexpr float k_air_blend = 0.12f;
constexpr float k_air_stop_blend = 0.05f;
constexpr float k_speed_snap = 0.005f;
constexpr float k_pushed_speed_share = 0.75f;
// The limit is on the length of push plus bump: a combined length of 0.5 is scaled by 0.72 down to
// 0.36.
constexpr float k_external_max = 0.36f;
constexpr float k_external_step_sq = 0.0121f; // a push this strong counts as a step (dust)
constexpr float k_push_decay = 0.95f;
constexpr float k_bump_decay = 5.0f;
constexpr float k_slide_keep = 0.95f;
// This is a length of 0.015. Below it, with no timed push running, push and bump are both cleared
// instead of decaying forever.
constexpr float k_external_rest_sq = 0.000225f;
constexpr float k_turn_running = 0.35f;
constexpr float k_turn_walking = 0.18f;

constexpr float k_patrol_arrival = 0.3f;
constexpr float k_patrol_speed = 0.035f;
// wander_timer is 90 plus the top 7 bits of a random word, so each patrol half lasts 90 to 217
// ticks.
constexpr std::uint32_t k_patrol_base_ticks = 90;
constexpr int k_patrol_random_shift = 25;

// An actor more than 0.35 off its hover height closes a twentieth of the gap per call, at most
// 0.016 down or 0.0336 up.
constexpr float k_hover_slack = 0.35f;
constexpr float k_hover_rate = 0.05f;
constexpr float k_hover_step_max = 0.016f;
constexpr float k_hover_rise = 2.1f;
constexpr float k_bob_height = 0.15f;
// The bob phase advances 0.065 per call, so one bob takes about 97 calls.
constexpr float k_bob_step = 0.065f;

constexpr float k_landing_reach = 0.7f; // of the body radius, round the last safe position
constexpr float k_landing_margin_resting = 0.4f;
constexpr float k_landing_margin = 0.01f;

constexpr float k_death_flash = 1.65f;
constexpr std::int32_t k_death_sound = 72;
constexpr std::int32_t k_death_effects[] = {154, 151};
constexpr float k_death_effect_lift = 0.2f; // toward the eye, so the burst is not cut by the body
constexpr std::int32_t k_bloodless_first = 146;
constexpr std::int32_t k_bloodless_last = 160;
constexpr D3DCOLOR k_blood_colour = 0xFF550A00;
constexpr std::int32_t k_blood_pools = 5;
constexpr std::int32_t k_blood_lifetime_spread = 24;
constexpr float k_blood_size_min = 1.3f;
constexpr float k_blood_size_max = 1.8f;
constexpr float k_blood_radius = 1.25f;
constexpr std::int32_t k_debris_pieces = 10;
constexpr std::int32_t k_debris[] = {1, 2, 3, 4, 5, 6, 5, 8, 9, 12, 13, 14, 1, 2, 3};
constexpr std::int32_t k_debris_odd_cast = 117; // has no piece 12
constexpr std::size_t k_debris_odd_slot = 9;
// Alpha falls 6 per tick from 255: counter 42 still gives 3, while counter 43 gives -3, which ends
// the fade.
constexpr std::int32_t k_fade_per_tick = 6;
constexpr std::int32_t k_fade_done = 256;

// What the steering of one motion step works from.
struct Steering {
    // A factor of 1 walks at the full walk speed; a pitch of 0 steers level.
    float speed_factor = 1.0f;
    float pitch = 0.0f;
};

void unlock_spot_achievement(const GoActor& actor)
{
    if (actor.cast != k_spot_cast) return;
    const D3DXVECTOR3& at = actor.last_safe_position;
    for (const AchievementSpot& spot : k_spots)
        if (g_play_state.scene_id == spot.scene && at.x > spot.min_x && at.x < spot.max_x &&
            at.z > spot.min_z && at.z < spot.max_z)
            achv_unlock(ACHV_LEGACY_PERVERT);
}

// A request made in the air (or mid-jump) stands only where a jump could start from.
bool jump_request_stands(const GoActor& actor, bool& landing_spot)
{
    // The order of the tests matters. A grounded actor not in air mode may always jump. A
    // submerged one may jump only while not rising faster than 0.05. A grounded actor in air mode
    // may not. An airborne one may jump only near its last safe position or just above the floor,
    // and that case also sets landing_spot so the jump takes off at once.
    landing_spot = false;
    if (!actor.script.switches[k_switch_jump_request]) return false;
    if (actor.on_ground && actor.move_mode != k_move_air) return true;
    if (actor.submerged) return actor.vertical_speed <= k_submerged_jump_speed_max;
    if (actor.on_ground) return false;
    landing_spot = actor_check_landing(actor);
    return landing_spot;
}

void follow_turn_target(GoActor& actor, Steering& steering, float distance_sq, float& radius_sq,
                        float heading)
{
    // Outside the radius the actor faces the point. Inside it keeps its current attack facing and
    // the radius is zeroed through the reference, which switches that target off for later steps.
    actor.facing = distance_sq > radius_sq ? heading : actor.attack_facing;
    if (distance_sq <= radius_sq) radius_sq = 0.0f;
    actor.control_input.move_flag = 1;
    steering.speed_factor = actor.turn_target_speed_factor;
    // Clearing the walk bit makes walk_mode_of pick run for casts that run to their target.
    if (actor.cast_flags & ACTOR_CAST_RUNS_TO_TARGET) actor.control_input.held &= ~INPUT_WALK;
}

Steering turn_targets(GoActor& actor)
{
    Steering steering;
    const D3DXVECTOR3 at = actor_position(actor);
    // Target A is flat: point[0] is x and point[1] is z. Target B, handled after it, overrides A's
    // facing and speed factor when both are set.
    if (actor.turn_target_a_radius_sq != 0.0f) {
        const float dx = actor.turn_target_a_point[0] - at.x;
        const float dz = actor.turn_target_a_point[1] - at.z;
        follow_turn_target(actor, steering, dx * dx + dz * dz, actor.turn_target_a_radius_sq,
                           math_atan2f(dz, dx));
    }
    if (actor.turn_target_b_radius_sq != 0.0f) {
        const D3DXVECTOR3 d = actor.turn_target_b_point - at;
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        const float distance_sq = D3DXVec3LengthSq(&d);
        // Arrival is taken before the call, because the call zeroes the radius on arrival. Arrival
        // uses the full 3D distance, while the heading uses only x and z.
        const bool arrived = distance_sq <= actor.turn_target_b_radius_sq;
        // A point straight above or below has no horizontal heading, so the current attack facing
        // is kept.
        follow_turn_target(actor, steering, distance_sq, actor.turn_target_b_radius_sq,
                           flat == 0.0f ? actor.attack_facing : math_atan2f(d.z, d.x));
        steering.pitch = arrived ? 0.0f : math_atan2f(d.y, flat);
    }
    return steering;
}

std::int32_t walk_mode_of(const ActorControlInput& input)
{
    if (!input.move_flag) return k_move_stand;
    return (input.held & INPUT_WALK) ? k_move_walk : k_move_run;
}

void take_off(GoActor& actor)
{
    actor.vertical_speed = actor.jump_speed;
    // The take-off lifts the world position by one step of jump speed at once, so the same step's
    // landing test sees the actor off the floor.
    actor.world._42 += actor.jump_speed;
    actor.jump_phase = k_phase_rising;
    if (!actor.wading && !actor.submerged) actor.walk_flags |= ACTOR_WALK_STEPPED;
}

void start_jump(GoActor& actor, bool landing_spot, std::int32_t& move_mode)
{
    // Without a landing spot the actor crouches. count_down_jump_delay, which runs later in the
    // same motion step, takes off when the delay reaches 0. For example, a duration of 8 gives a
    // delay of 9, and take-off comes on the ninth motion step counting this one.
    if (landing_spot) {
        actor.jump_delay = 0;
        take_off(actor);
    } else {
        actor.jump_delay = actor.script.EvalDuration() + 1;
        actor.jump_phase = k_phase_crouch;
    }
    move_mode = k_move_air;
    actor.script.RequestAction(ACTOR_ACTION_JUMP, false);
}

void request_move_action(GoActor& actor, std::int32_t move_mode, std::int32_t walk_mode)
{
    AniScript& script = actor.script;
    // Follow-ups are refreshed every step. The mode itself changes only for a script that moves. A
    // running jump action is never replaced, though move_mode still records the new mode.
    script.follow_up = ACTOR_MOVE_ACTIONS[move_mode];
    script.follow_up_after_3 = ACTOR_MOVE_ACTIONS[walk_mode];
    if (script.move_scale == 0.0f || move_mode == actor.move_mode) return;
    actor.move_mode = move_mode;
    if (script.current_action != ACTOR_ACTION_JUMP)
        script.RequestAction(ACTOR_MOVE_ACTIONS[move_mode], false);
}

void count_down_jump_delay(GoActor& actor)
{
    if (actor.jump_delay == 0) return;
    if (--actor.jump_delay == 0) take_off(actor);
}

void guard(GoActor& actor)
{
    AniScript& script = actor.script;
    // Leaving the guard action resets the state, so the next guard starts with a fresh check of
    // the held bit.
    if (script.current_action != ACTOR_ACTION_GUARD) {
        actor.guard_state = 0;
        return;
    }
    if (actor.guard_state == k_guard_released) return;
    if (actor.control_input.held & k_held_guard) {
        script.stop_mark = k_guard_mark;
        actor.guard_state = k_guard_holding;
    } else {
        actor.guard_state = k_guard_released;
        script.stop_mark = -1;
    }
}

bool slides_here(const GoActor& actor)
{
    // A cast flagged not to slide still slides on slippery floors while a script event runs.
    return actor.standing_surface == ACTOR_SURFACE_SLIPPERY &&
           (!(actor.cast_flags & ACTOR_CAST_NO_SLIDE) || script_event_running());
}

// The move speed eases toward the walk's target speed at blend t (1: at once). An actor standing
// in an action that does not walk is not steered: its speed is left alone and it does not move.
void steer(GoActor& actor, const Steering& steering, std::int32_t walk_mode, bool& sliding,
           D3DXVECTOR3& velocity)
{
    float t = 1.0f;
    sliding = false;
    // Sliding blends toward the target at 0.35, and each step on the slippery floor refills the
    // slide timer.
    if (slides_here(actor)) {
        actor.slide_timer = k_slide_ticks;
        t = k_slide_blend;
        sliding = true;
    } else if (actor.slide_timer != 0) {
        --actor.slide_timer;
        sliding = true;
    } else if (actor.on_ground && !actor.flying && actor.script.move_scale == 0.0f) {
        return;
    }

    float target_x = 0.0f, target_z = 0.0f, target_y = 0.0f;
    if (walk_mode != k_move_stand) {
        actor.walk_timer += g_frame_step;
        // The target speed is split by pitch: for example, a pitch of 0.5 puts cos(0.5) ≈ 0.88 of
        // it on the level and sin(0.5) ≈ 0.48 vertically.
        const float v = actor.walk_speed * steering.speed_factor * actor.script.move_scale;
        const float level = std::cos(steering.pitch) * v;
        target_x = level * std::cos(actor.facing);
        target_z = level * std::sin(actor.facing);
        target_y = std::sin(steering.pitch) * v;
        if (!actor.on_ground) t = k_air_blend;
    } else {
        actor.walk_timer = 0.0f;
        if (!actor.on_ground) t = k_air_stop_blend;
    }
    if (t == 1.0f) {
        actor.move_speed_x = target_x;
        actor.move_speed_z = target_z;
    } else {
        // Example in the air at walk: a speed of 0.1 toward a target of 0.2 becomes 0.1 * 0.88 +
        // 0.2 * 0.12 = 0.112.
        actor.move_speed_x = actor.move_speed_x * (1.0f - t) + target_x * t;
        actor.move_speed_z = actor.move_speed_z * (1.0f - t) + target_z * t;
        if (std::fabs(actor.move_speed_x) < k_speed_snap && std::fabs(actor.move_speed_z) < k_speed_snap)
            actor.move_speed_x = actor.move_speed_z = 0.0f;
    }
    const float share = actor.timed_push_counter != 0 ? k_pushed_speed_share : 1.0f;
    velocity.x = actor.move_speed_x * share;
    velocity.z = actor.move_speed_z * share;
    // Only flyers steer vertically; others keep the vertical velocity the caller read.
    if (actor.flying) {
        actor.vertical_speed = actor.previous_vertical_speed = target_y;
        velocity.y = share * target_y;
    }
}

D3DXVECTOR3 external_motion(const GoActor& actor)
{
    // Neutral casts ignore push velocity and feel only bumps, unless they also ignore bumps.
    const bool neutral = (actor.cast_flags & ACTOR_CAST_NEUTRAL) != 0;
    if (neutral && (actor.cast_flags & ACTOR_CAST_IGNORES_BUMP)) return {0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 e = neutral ? actor.bump_velocity : actor.push_velocity + actor.bump_velocity;
    const float length = D3DXVec3Length(&e);
    if (length > k_external_max) e *= k_external_max / length;
    return e;
}

void apply_external_motion(GoActor& actor, float k, bool sliding, const D3DXVECTOR3& old,
                           D3DXVECTOR3& velocity)
{
    const D3DXVECTOR3 e = external_motion(actor);
    const float e_sq = D3DXVec3LengthSq(&e);
    if (actor.on_ground && e_sq >= k_external_step_sq) actor.walk_flags |= ACTOR_WALK_STEPPED;
    // Decay runs after e is taken, so this step still moves by the undecayed push and bump.
    actor.push_velocity *= 1.0f - k * k_push_decay;
    actor.bump_velocity *= 1.0f - k * k_bump_decay;
    velocity += e;
    if (sliding) {
        // Sliding keeps 95% of last step's velocity. Feeding it back into move speed makes next
        // step's blend start from the slide.
        velocity.x = (1.0f - k_slide_keep) * velocity.x + k_slide_keep * old.x;
        velocity.z = (1.0f - k_slide_keep) * velocity.z + k_slide_keep * old.z;
        actor.move_speed_x = velocity.x;
        actor.move_speed_z = velocity.z;
    }
    if (actor.timed_push_counter == 0 && e_sq < k_external_rest_sq) {
        actor.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        actor.bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}

void turn(GoActor& actor, std::int32_t walk_mode)
{
    const float wanted = actor_wanted_heading(actor);
    if (wanted != actor.attack_facing) {
        // turn_factor scales the step per call: running turns about twice as fast as walking.
        const float step = actor.turn_factor * (walk_mode == k_move_run ? k_turn_running : k_turn_walking);
        actor.attack_facing = math_turn_toward_fixed(step, actor.attack_facing, wanted);
    }
    // The yaw matrix is rebuilt every call, even when no turn was needed.
    actor_set_yaw_matrix(actor, actor.attack_facing);
}

float horizontal_distance_sq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

void start_patrol_half(GoActor& actor)
{
    // The toggle alternates a resting half (0) with a walking half (1), each with a fresh random
    // length.
    actor.wander_toggle = actor.wander_toggle == 0 ? 1 : 0;
    actor.wander_timer =
        static_cast<std::int32_t>(k_patrol_base_ticks + (math_rand_u32() >> k_patrol_random_shift));
    if (actor.wander_toggle == 0) return;
    const D3DXVECTOR3* w = actor.waypoints;
    actor.wander_target = actor.home_point;
    // x and z take separate random fractions, so the target lies anywhere in the rectangle spanned
    // by the first two waypoints, at the home point's height.
    actor.wander_target.x = math_lerp(math_rand_float(1.0f), w[0].x, w[1].x);
    actor.wander_target.z = math_lerp(math_rand_float(1.0f), w[0].z, w[1].z);
    actor.control_input.move_flag = 1;
}

void first_death_tick(GoActor& actor)
{
    actor_begin_defeat(actor);
    actor.flash = k_death_flash;

    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_death_sound, at.x, at.y, at.z);
    D3DXVECTOR3 toward_eye = g_camera_state.eye - at;
    D3DXVec3Normalize(&toward_eye, &toward_eye);
    // The burst is placed 0.2 from the body toward the camera eye.
    const D3DXVECTOR3 burst = at + toward_eye * k_death_effect_lift;
    for (std::int32_t id : k_death_effects)
        eft_spawn(id, burst, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f), actor.submerged,
                  COMBAT_SIDE_PLAYER, nullptr, 0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
    // Casts 146 to 160 get the sound and burst but no blood or debris.
    if (actor.cast >= k_bloodless_first && actor.cast <= k_bloodless_last) return;

    goxx_spawn_blood_pools(k_blood_pools, k_blood_colour, k_blood_lifetime_spread, k_blood_size_min,
                           k_blood_size_max, at, k_blood_radius, true, false);
    std::int32_t debris[std::size(k_debris)];
    // A local copy lets one cast lose slot 9 without changing the shared table.
    std::copy(std::begin(k_debris), std::end(k_debris), debris);
    if (actor.cast == k_debris_odd_cast) debris[k_debris_odd_slot] = 0;
    goxx_drop_items_short(k_blood_colour, at, debris, k_debris_pieces, true, true, false);
}

} // namespace

void actor_motion_step(GoActor& actor)
{
    // Steps run in a fixed order. Turn targets come before the walk mode, because they set the
    // move flag and may clear the walk bit. The jump starts before the move action, so the air
    // mode is recorded. Stop marks are set before the script steps.
    unlock_spot_achievement(actor);
    bool landing_spot = false;
    const bool jump_request = jump_request_stands(actor, landing_spot);
    const Steering steering = turn_targets(actor);

    const std::int32_t walk_mode = walk_mode_of(actor.control_input);
    std::int32_t move_mode = walk_mode;
    // An airborne actor is in air mode unless script switch 6 holds it to its walk mode.
    if (!actor.on_ground && !actor.script.switches[k_switch_no_fall]) move_mode = k_move_air;
    if (jump_request && (actor.control_input.pressed & INPUT_JUMP))
        start_jump(actor, landing_spot, move_mode);
    request_move_action(actor, move_mode, walk_mode);
    count_down_jump_delay(actor);
    actor_jump_phases(actor, actor.vertical_speed < 0.0f);
    guard(actor);
    actor.script.Step(&actor);

    // Last step's velocity is kept whole for the slide blend. Only x and z are rebuilt here; y
    // carries over unless the actor flies.
    D3DXVECTOR3 velocity = go_velocity(actor);
    const D3DXVECTOR3 old = velocity;
    velocity.x = velocity.z = 0.0f;
    float k = actor.timed_push_counter != 0 ? k_acceleration_pushed : k_acceleration;
    if (!actor.on_ground) k *= k_air_acceleration;
    bool sliding = false;
    steer(actor, steering, walk_mode, sliding, velocity);
    apply_external_motion(actor, k, sliding, old, velocity);
    go_set_velocity(actor, velocity);
    turn(actor, walk_mode);
}

float actor_wanted_heading(GoActor& actor)
{
    switch (actor.face_mode) {
    case ACTOR_FACE_ANGLE:
        return actor.fixed_face_angle;
    case ACTOR_FACE_ACTOR:
    case ACTOR_FACE_POINT: {
        // When a target actor exists, its x and z are copied into the point, so the point keeps
        // its last place once the target is gone.
        if (const GoActor* target = actor.face_target_actor.get()) {
            actor.face_target_point[0] = target->world._41;
            actor.face_target_point[1] = target->world._43;
        }
        return math_atan2f(actor.face_target_point[1] - actor.world._43,
                           actor.face_target_point[0] - actor.world._41);
    }
    default:
        return actor.facing;
    }
}

void actor_jump_phases(GoActor& actor, bool falling)
{
    AniScript& script = actor.script;
    if (script.current_action != ACTOR_ACTION_JUMP) return;
    // Each phase holds the script at its next mark until the condition comes. Rising ends once
    // vertical speed turns negative, and falling ends on touching the ground. Other phases clear
    // the stop mark.
    if (actor.jump_phase == k_phase_rising) {
        script.stop_mark = k_mark_falling;
        if (falling) {
            actor.jump_phase = k_phase_falling;
            script.RunUntilMark(&actor, k_mark_falling);
        }
    } else if (actor.jump_phase == k_phase_falling) {
        script.stop_mark = k_mark_landed;
        if (actor.on_ground) {
            actor.jump_phase = k_phase_landed;
            script.RunUntilMark(&actor, k_mark_landed);
        }
    } else {
        script.stop_mark = -1;
    }
}

void actor_update_passive(GoActor& actor)
{
    // Only the patrol may set the move flag. An actor whose face mode is not motion has all input
    // wiped, patrol included, though turn targets can still move it.
    actor.control_input.move_flag = 0;
    actor_wander_patrol(actor);
    if (actor.face_mode != ACTOR_FACE_MOTION) {
        actor.control_input.move_flag = 0;
        actor.control_input.stick_angle = 0.0f;
        actor.control_input.pressed = 0;
        actor.control_input.held = 0;
    }
    if (actor.flying) actor_hover_bob(actor);
    // Passive actors always walk, unless a running cast's turn target clears the bit.
    actor.control_input.held |= INPUT_WALK;
    actor_motion_step(actor);
}

void actor_wander_patrol(GoActor& actor)
{
    if (!(actor.cast_flags & ACTOR_CAST_WANDERS) || actor.wander_mode != 0) return;
    // While walking, reaching within 0.3 of the target ends the half early; the resting half just
    // counts down.
    if (actor.wander_timer != 0) {
        --actor.wander_timer;
        if (actor.wander_toggle == 1) {
            const D3DXVECTOR3 at = actor_position(actor);
            if (horizontal_distance_sq(at, actor.wander_target) < k_patrol_arrival * k_patrol_arrival) {
                actor.wander_timer = 0;
            } else {
                actor.facing = math_atan2f(actor.wander_target.z - at.z, actor.wander_target.x - at.x);
                // Patrol speed scales with the turn-target speed factor: a factor of 2 walks at
                // 0.07.
                actor.walk_speed = actor.turn_target_speed_factor * k_patrol_speed;
                actor.control_input.move_flag = 1;
            }
        }
    }
    // A timer already at 0, such as on the first call, starts a half right away.
    if (actor.wander_timer == 0) start_patrol_half(actor);
}

void actor_hover_bob(GoActor& actor)
{
    // Height is corrected only while turn target A is set. For example, an actor 1.0 below its
    // hover height rises by 0.016 * 2.1 = 0.0336.
    if (actor.turn_target_a_radius_sq != 0.0f) {
        const float wanted = actor.hover_height + actor.ground_height + actor.foot_offset;
        const float e = actor.world._42 - wanted;
        if (std::fabs(e) > k_hover_slack) {
            const float step = std::min(std::fabs(e) * k_hover_rate, k_hover_step_max);
            actor.world._42 += e < 0.0f ? step * k_hover_rise : -step;
        }
    }
    // The bob changes only the drawn height; the world position stays put.
    actor.draw_height_offset = std::sin(actor.hover_phase) * k_bob_height;
    actor.hover_phase += k_bob_step;
}

void actor_death_fade(GoActor& actor)
{
    // The first call starts the defeat and effects. Fading runs on the counter from later calls.
    if (actor.defeat_counter == 0) {
        first_death_tick(actor);
        return;
    }
    ++actor.defeat_counter;
    const std::int32_t alpha = 255 - k_fade_per_tick * actor.defeat_counter;
    if (alpha < 0) {
        // Setting the counter to 256 marks the fade done before the actor is killed.
        actor.defeat_counter = k_fade_done;
        actor_kill(actor);
        return;
    }
    actor.colour = static_cast<D3DCOLOR>(alpha) << 24 | 0xFFFFFF;
    actor.alpha = static_cast<float>(alpha) / 255.0f;
}

bool actor_check_landing(const GoActor& actor)
{
    const D3DXVECTOR3 at = actor_position(actor);
    const D3DXVECTOR3& safe = actor.last_safe_position;
    const D3DXVECTOR3 d(at.x - safe.x, 2.0f * (at.y - safe.y), at.z - safe.z);
    const float reach = k_landing_reach * actor.body_radius;
    if (D3DXVec3LengthSq(&d) < reach * reach) return true;
    // Away from the safe position, only a falling actor whose feet are within the margin above the
    // ground counts as landing: 0.4 when dry, 0.01 when submerged.
    if (actor.vertical_speed >= 0.0f) return false;
    const float margin = actor.submerged ? k_landing_margin : k_landing_margin_resting;
    return at.y - actor.foot_offset < actor.ground_height + margin;
}
