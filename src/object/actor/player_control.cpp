// The hero's control: its pad read into the actor, and the control state machine that turns the
// input into gestures (dash, step, jump), steering, the talk, locomotion actions, take-off and
// jump phases, movement with its pushes, and the turn of the attack facing.
#include "object/actor/actor_local.h"

#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_pointer.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_device.h"
#include "lowlv/input/input_state.h"
#include "object/actor/player_hud.h"
#include "object/go_script.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// The script's permission switches.
constexpr int k_switch_attack = 0;
constexpr int k_switch_jump = 1;
constexpr int k_switch_swing = 2; // a requested swing may start
constexpr int k_switch_turn = 3;
constexpr int k_switch_request = 4; // a press becomes a request
constexpr int k_switch_keep = 5;    // a press is kept for later

// The move modes index ACTOR_MOVE_ACTIONS in request_locomotion and are kept in actor.move_mode,
// in the order stand, walk, run, air.
constexpr std::int32_t k_mode_stand = 0;
constexpr std::int32_t k_mode_walk = 1;
constexpr std::int32_t k_mode_run = 2;
constexpr std::int32_t k_mode_air = 3; // also the landing mode of the hero's jumps
// Action classes as returned by player_action_class; charge and swing compare the current action's
// class against them.
constexpr std::int32_t k_class_swing = 1;
constexpr std::int32_t k_class_plunge = 2;
constexpr std::int32_t k_class_cast = 5;

// A cast flag that makes player_read_pad hold INPUT_WALK, and an accessory bit that keeps
// slippery_floor from sliding the hero outside script events.
constexpr std::uint32_t k_cast_forces_walk = 0x40000;
constexpr std::uint32_t k_accessory_no_slide = 0x4000;

// While direction_latch holds, a stick more than this many radians off the facing is dropped.
constexpr float k_stick_hold_angle = 1.7951958f; // 4 pi / 7
// The stick magnitude a push must pass to count for the dash gesture.
constexpr float k_pushed_magnitude = 0.25f;
// The widest angle, in radians, allowed between a dash's flick and its second push, and between a
// step push and the attack facing.
constexpr float k_gesture_angle = 2.243995f;
// Dash and step windows in control steps: a flick must be let go within 12 ticks and pushed again
// within 12 more; a step push must end within 10 ticks and its flag lives until tick 12.
constexpr std::int32_t k_dash_ticks = 12;
constexpr std::int32_t k_step_push_ticks = 10;
constexpr std::int32_t k_step_ticks = 12;
constexpr std::int32_t k_step_state_click = 4;
constexpr std::int32_t k_dash_state_dashing = 4;

// Under water a jump press only strokes while the hero rises slower than this.
constexpr float k_swim_stroke_below = 0.05f;
// Steps after a double jump during which swing still treats the hero as rising.
constexpr std::int32_t k_double_jump_delay = 6;
// The heavy ailment cuts the jump speed to two thirds, e.g. 0.3 to 0.2.
constexpr float k_heavy_jump_factor = 0.6666666f;
constexpr std::int32_t k_phase_rising = 1;

// A standing hero whose facing is more than pi/8 from the attack facing is put into walk so it
// turns on the spot.
constexpr float k_turn_in_place = k_pi / 8.0f;
// Running speed is multiplied by this during a dash run, or a jump while dashing.
constexpr float k_dash_speed = 1.275f;
constexpr float k_air_locked_speed = 0.6f;
// Per-step blend factors toward the wanted move velocity: 0.12 in the air with the stick pushed,
// 0.05 with it released, 0.35 while sliding; below 0.005 on both axes the speed snaps to zero.
constexpr float k_air_blend = 0.12f;
constexpr float k_air_stop_blend = 0.05f;
constexpr float k_speed_snap = 0.005f;
constexpr float k_slide_blend = 0.35f;
// While sliding the new horizontal velocity keeps 95% of the old one; the slide lasts 60 steps
// after leaving a slippery floor.
constexpr float k_slide_keep = 0.95f;
constexpr std::uint8_t k_slide_ticks = 60;

// Push decay: on the ground push_velocity keeps 1 - 0.135 = 0.865 per step and bump_velocity 1 - 5
// * 0.135 = 0.325; in the air f becomes 0.0405, so the push keeps 0.9595 and the bump 0.7975 *
// 0.85, about 0.678.
constexpr float k_friction = 0.135f;
constexpr float k_lunge_friction = 0.0675f;
constexpr float k_air_friction = 0.3f;
constexpr float k_hurt_air_push_keep = 0.95f;
constexpr float k_bump_friction = 5.0f;
constexpr float k_air_bump_keep = 0.85f;
// The summed push is cut to length 0.36; below 0.015 it is zeroed, and at 0.11 or more on the
// ground it marks ACTOR_WALK_STEPPED.
constexpr float k_push_max = 0.36f;
constexpr float k_push_rest = 0.015f;
constexpr float k_push_dust = 0.11f;

// Radians per step by which turn moves the attack facing, walking or running.
constexpr float k_turn_walking = 0.18f;
constexpr float k_turn_running = 0.35f;

// Magic: the three bracelets, the casts and charged casts of each type and their costs.
constexpr std::int32_t k_first_magic_item = 72;
// Magic items are k_first_magic_item plus the magic type 0 to 2; k_unequip_magic_item asks for no
// magic, and k_magic_costs is indexed by the same type.
constexpr std::int32_t k_magic_kinds = 3;
constexpr std::int32_t k_unequip_magic_item = 77;
constexpr std::int32_t k_magic_costs[] = {300, 900, 600};
constexpr std::uint32_t k_magic_buttons =
    INPUT_SWORD_REVD | INPUT_SWORD_REVU | INPUT_SWORD0 | INPUT_SWORD1 | INPUT_SWORD2;
// After a wheel switch, the wheel is ignored for this many steps.
constexpr std::int32_t k_wheel_deaf_ticks = 15;
constexpr std::int32_t k_ding = 19;
constexpr std::int32_t k_ding_volume = 1024;
constexpr float k_charge_per_step = 25.0f;
// Passed as the amount to player_magic_charge_add when a charge is dropped.
constexpr float k_charge_reset = -9999.0f;
// Invulnerability ticks given when a charge is released into a cast.
constexpr std::int32_t k_release_invulnerability = 3;
constexpr std::int32_t k_cast_force = 1;
constexpr std::int32_t k_boost_effect = 387;
constexpr std::int32_t k_class_air_swing = 3;

// Swings: the combo's length at each weapon level and the air finisher of each level.
constexpr std::int32_t k_combo_lengths[] = {3, 4, 5, 6};
constexpr std::int32_t k_air_finishers[] = {PLAYER_ACTION_PLUNGE, PLAYER_ACTION_PLUNGE,
                                            PLAYER_ACTION_AIR_SWING, PLAYER_ACTION_AIR_SWING};
// Four steps after each combo swing, the hero is pushed along its facing at 0.1275 less 0.0001 per
// combo step, e.g. 0.1273 at step 2.
constexpr std::int32_t k_forward_push_ticks = 4;
constexpr float k_forward_push_speed = 0.1275f;
constexpr float k_forward_push_per_step = 0.0001f;
// A lunge sets run_time to 60, lowers the push friction for 13 steps and adds a 0.1 push along the
// facing.
constexpr float k_lunge_run_time = 60.0f;
constexpr std::int32_t k_lunge_ticks = 13;
constexpr float k_lunge_push = 0.1f;
constexpr std::int32_t k_phase_falling = 2;
constexpr std::int32_t k_type_hovering_cast = 1;
// The hovering cast: while the hero falls or rises slower than 0.05, a negative speed is kept at
// 95% and 0.015 is added, so -0.2 becomes -0.175 in one step.
constexpr float k_hover_below = 0.05f;
constexpr float k_hover_damping = 0.95f;
constexpr float k_hover_lift = 0.015f;

bool has_dash()
{
    // The dash ability is owned once its play flag is positive.
    return play_flag(GF_DASH) > 0;
}

std::int32_t& dashing(GoActor& actor)
{
    return actor.script.locals[PLAYER_LOCAL_DASHING];
}

// The dashing local and g_play_state.dash_carried are always set together; resume_dash reads
// dash_carried to turn the dash back on.
void set_dashing(GoActor& actor, bool on)
{
    dashing(actor) = on ? 1 : 0;
    g_play_state.dash_carried = on ? 1 : 0;
}

// Splits one input record between the actor's control input and the per-hero PlayerControl;
// move_flag is 1 whenever the record has a direction.
void copy_input(GoActor& actor, const InputRecord& record)
{
    ActorControlInput& input = actor.control_input;
    input.stick_angle = record.angle;
    input.pressed = record.pressed;
    input.held = record.held;
    input.move_flag = record.direction != 0 ? 1 : 0;
    PlayerControl& control = player_control_state(actor);
    control.magnitude = record.magnitude;
    control.wheel = record.wheel;
}

// An empty record with the stick angle put on the facing: no push, no press and no wheel reach the
// control.
void clear_input(GoActor& actor)
{
    copy_input(actor, InputRecord{});
    actor.control_input.stick_angle = actor.facing;
}

// Held against the facing since the arrival: the stick is ignored until it is let go or turned
// toward the facing (compared in the stick's frame).
void direction_latch(GoActor& actor)
{
    if (!actor.stick_hold) return;
    ActorControlInput& input = actor.control_input;
    // Example: with facing plus camera at 0 and the stick at pi, the difference pi exceeds the
    // hold angle and the push is dropped; a stick at 1.0 releases the latch for good, as does a
    // released stick.
    const float off = math_angle_diff(actor.facing + g_camera_heading, input.stick_angle);
    if (input.move_flag && std::fabs(off) > k_stick_hold_angle)
        input.move_flag = 0;
    else
        actor.stick_hold = 0;
}

// A push for the dash gesture needs both the move flag and a magnitude above 0.25.
bool pushed(GoActor& actor)
{
    return actor.control_input.move_flag && player_control_state(actor).magnitude > k_pushed_magnitude;
}

// What one step of the control works from.
struct ControlStep {
    float angle; // the stick's, screen-relative
    // simple skips the dash and step gestures, the upkeep and the magic selection; mouse_mode
    // takes steps from double clicks instead of the stick.
    bool simple;
    bool mouse_mode;
    bool jump = false; // the jump gesture was accepted
    // jump_at_once takes off in this step with no crouch countdown; double_jump keeps take_off
    // from marking ACTOR_WALK_STEPPED.
    bool jump_at_once = false;
    bool double_jump = false;
    bool target = false; // a move target steers
    std::int32_t mode = k_mode_stand;
};

void read_switches(GoActor& actor)
{
    // Without the attack switch the pushed-step counter run_time starts over.
    if (!actor.script.switches[k_switch_attack]) player_control_state(actor).run_time = 0.0f;
}

void powerless_mode()
{
    // While powerless, the boost gauge, power-up timers, mirror charges and magic charge are
    // zeroed every step.
    if (!player_powerless()) return;
    g_play_state.boost_gauge = 0.0f;
    for (std::int32_t& ticks : g_play_state.powerup_ticks)
        ticks = 0;
    g_play_state.mirror_charges = 0;
    g_play_state.magic_charge = 0.0f;
    g_play_state.charge_level = 0;
}

// Decides whether a new jump press is a jump: only with the jump switch, the motion face mode and
// a press in this step.
void jump_gesture(GoActor& actor, ControlStep& step)
{
    const AniScript& script = actor.script;
    if (!script.switches[k_switch_jump] || actor.face_mode != ACTOR_FACE_MOTION ||
        !(actor.control_input.pressed & INPUT_JUMP))
        return;
    // A grounded hero not in air mode jumps with the crouch countdown of start_jump.
    if (actor.on_ground && actor.move_mode != k_mode_air) {
        step.jump = true;
        return;
    }
    PlayerControl& control = player_control_state(actor);
    // In water the press is an immediate stroke, and only while the hero rises slower than 0.05.
    if (actor.submerged) {
        // A double jump is taken once per flight: control.double_jump blocks another, and not
        // during a plunge or while rising faster than PLAYER_AIR_JUMP_AT_MOST.
        step.jump = step.jump_at_once = actor.vertical_speed < k_swim_stroke_below;
    } else if (play_flag(GF_DOUBLE_JUMP) != 0 && control.double_jump == 0 && control.double_jump_delay == 0 &&
               !player_powerless() && player_action_class(script.current_action) != k_class_plunge &&
               actor.vertical_speed <= PLAYER_AIR_JUMP_AT_MOST) {
        step.jump = step.double_jump = true;
        control.double_jump = 1;
        control.double_jump_delay = k_double_jump_delay;
    } else if (!actor.on_ground && actor_check_landing(actor)) {
        step.jump = step.jump_at_once = true;
    }
}

void end_dash(GoActor& actor, PlayerControl& control)
{
    control.dash_state = 0;
    // The dashing flag stays while ACTION or SHOT is held, since charge keeps it on then.
    if (!(actor.control_input.held & (INPUT_ACTION | INPUT_SHOT))) set_dashing(actor, false);
}

// The dash is a double flick: state 0 waits for the stick to be let go, 1 for a push whose angle
// it records, 2 needs that push released within 12 ticks, 3 needs a second push within 12 ticks
// and within the gesture angle of the first, and 4 dashes until the stick is let go. Example: push
// at tick 0, release at tick 5, same push at tick 8 dashes.
void dash_gesture(GoActor& actor, const ControlStep& step)
{
    if (step.simple || !has_dash() || !g_dash_control) return;
    PlayerControl& control = player_control_state(actor);
    const bool push = pushed(actor);
    switch (control.dash_state) {
    case 0:
        if (!push) control.dash_state = 1;
        break;
    case 1:
        if (push) {
            // Each flick times itself: a long walk before it must not use up its ticks.
            control.dash_state = 2;
            control.dash_ticks = 0;
            control.flick_angle = step.angle;
        }
        break;
    case 2:
        ++control.dash_ticks;
        if (!push) {
            control.dash_ticks = 0;
            control.dash_state = 3;
        } else if (control.dash_ticks > k_dash_ticks) {
            control.dash_state = 0;
        }
        break;
    case 3:
        ++control.dash_ticks;
        if (!push && control.dash_ticks > k_dash_ticks) {
            control.dash_state = 0;
        } else if (push && std::fabs(math_angle_diff(control.flick_angle, step.angle)) <= k_gesture_angle) {
            control.dash_ticks = 0;
            control.dash_state = k_dash_state_dashing;
            set_dashing(actor, true);
        }
        break;
    default:
        if (!actor.control_input.move_flag) end_dash(actor, control);
        break;
    }
}

void close_step(PlayerControl& control)
{
    control.step_state = 0;
    control.step_flag = 0;
}

void open_step(PlayerControl& control, std::int32_t state, float heading)
{
    control.step_state = state;
    control.step_angle = heading;
    control.step_ticks = 0;
}

// A double click opens the click step at once, stored as a world heading with step_flag set;
// without a new click the state closes on the 13th step after it.
void step_by_click(GoActor& actor, const ControlStep& step, PlayerControl& control)
{
    if (actor.control_input.pressed & INPUT_DOUBLE_CLICK) {
        open_step(control, k_step_state_click, step.angle - g_camera_heading);
        control.step_flag = 1;
    } else if (control.step_state == k_step_state_click && ++control.step_ticks > k_step_ticks) {
        close_step(control);
    }
}

// A short tap toward the attack facing: a fresh push within the gesture angle opens state 1,
// letting it go within 10 ticks moves to state 2, and state 2 raises step_flag until another push
// or tick 12, both counted from the push. Example: a 3-tick tap leaves step_flag set from tick 4
// to tick 12.
void step_by_stick(GoActor& actor, const ControlStep& step, PlayerControl& control)
{
    const bool held = actor.control_input.move_flag != 0;
    switch (control.step_state) {
    case 0: {
        float reference = actor.attack_facing + g_camera_heading;
        if (g_play_state.ailment_bits & PLAYER_AILMENT_CONFUSED) reference -= k_pi / 2.0f;
        // The input ring holds two records; the other one is the previous step's, so a push is new
        // when it had no direction.
        const bool new_push = held && g_input_ring.records[g_input_ring.current ^ 1u].direction == 0;
        if (new_push && std::fabs(math_angle_diff(reference, step.angle)) <= k_gesture_angle)
            open_step(control, 1, step.angle - g_camera_heading);
        break;
    }
    case 1:
        ++control.step_ticks;
        if (control.step_ticks > k_step_push_ticks)
            close_step(control);
        else if (!held)
            control.step_state = 2;
        break;
    case 2:
        ++control.step_ticks;
        control.step_flag = 1;
        // A push in state 2 raises the flag and closes it in the same step, so the flag is left
        // clear.
        if (held || control.step_ticks > k_step_ticks) close_step(control);
        break;
    default:
        // Any other state, such as the click state left by mouse mode, closes.
        close_step(control);
        break;
    }
}

void step_gesture(GoActor& actor, const ControlStep& step)
{
    if (step.simple) return;
    PlayerControl& control = player_control_state(actor);
    if (step.mouse_mode)
        step_by_click(actor, step, control);
    else
        step_by_stick(actor, step, control);
    // A jump action cancels any step, so the flag cannot start a lunge mid-jump.
    if (actor.script.current_action == ACTOR_ACTION_JUMP) close_step(control);
}

// A move target walks the hero to its point as a full push, walking unless it is told to run.
void follow_move_target(GoActor& actor, ControlStep& step, PlayerControl& control)
{
    const D3DXVECTOR3 at = actor_position(actor);
    // The target point holds x then z; outside its radius the hero faces it, inside it faces the
    // attack facing and clearing the radius ends the following, since steer calls this only while
    // it is nonzero.
    const float dx = actor.turn_target_a_point[0] - at.x;
    const float dz = actor.turn_target_a_point[1] - at.z;
    if (dx * dx + dz * dz > actor.turn_target_a_radius_sq) {
        actor.facing = math_atan2f(dz, dx);
    } else {
        actor.facing = actor.attack_facing;
        actor.turn_target_a_radius_sq = 0.0f;
    }
    step.target = true;
    // The angle is made screen-relative again so move can subtract the camera heading like a stick
    // angle.
    step.angle = actor.facing + g_camera_heading;
    actor.control_input.move_flag = 1;
    control.magnitude = 1.0f;
    if (!(actor.cast_flags & ACTOR_CAST_RUNS_TO_TARGET) && !(actor.movement_bits & ACTOR_MOVE_RUNNING))
        actor.control_input.held |= INPUT_WALK;
}

// Sets running and the move mode from the stick or the move target; the later overrides force walk
// for a turn on the spot and air for a hero off the ground or crouching to take off.
void steer(GoActor& actor, ControlStep& step)
{
    PlayerControl& control = player_control_state(actor);
    if (actor.turn_target_a_radius_sq != 0.0f) follow_move_target(actor, step, control);
    const ActorControlInput& input = actor.control_input;
    // Running needs a push above the run threshold and INPUT_WALK not held, whether from the pad,
    // forced walk or a move target.
    control.running =
        input.move_flag && control.magnitude > g_input_run_walk_threshold && !(input.held & INPUT_WALK);
    step.mode = input.move_flag ? (control.running ? k_mode_run : k_mode_walk) : k_mode_stand;
    // A facing turned far from the attack facing walks the hero round on the spot.
    if (!input.move_flag && actor.script.switches[k_switch_turn] &&
        std::fabs(math_angle_diff(actor.attack_facing, actor.facing)) > k_turn_in_place)
        step.mode = k_mode_walk;
    // A hero crouching to take off is in its jump already.
    if ((!actor.on_ground && !actor.script.switches[ANI_SWITCH_JUMPED]) || control.take_off_countdown != 0)
        step.mode = k_mode_air;
}

// Runs after steer, so heavy demotes a run already chosen; confusion turns the stick round only
// after the step gesture has read it.
void ailments(GoActor& actor, ControlStep& step)
{
    const std::uint32_t bits = g_play_state.ailment_bits;
    if (bits & PLAYER_AILMENT_HEAVY) {
        player_control_state(actor).running = 0;
        if (step.mode == k_mode_run) step.mode = k_mode_walk;
    }
    if ((bits & PLAYER_AILMENT_CONFUSED) && !step.target) step.angle += k_pi;
}

// A new ACTION press on the ground may speak to whoever stands before the hero, as may a talk
// request; a talk that starts takes the press.
void talk(GoActor& actor)
{
    ActorControlInput& input = actor.control_input;
    const bool press = (input.pressed & INPUT_ACTION) && actor.on_ground && !script_event_running() &&
                       actor.script.switches[k_switch_attack] &&
                       player_action_class(actor.script.current_action) == 0;
    const bool requested = actor.talk_request != 0;
    // The talk request is consumed every step, whether or not a talk starts.
    actor.talk_request = 0;
    if ((press || requested) && player_try_talk(actor)) input.pressed &= ~INPUT_ACTION;
}

// Let go of both buttons, a dash whose stick was released ends.
void dash_release(GoActor& actor)
{
    if (actor.control_input.held & (INPUT_ACTION | INPUT_SHOT)) return;
    // This clears a dashing flag left on by charge when no dash gesture is active.
    if (player_control_state(actor).dash_state != k_dash_state_dashing && dashing(actor))
        set_dashing(actor, false);
}

// Launches the jump: the speed is also added to the world matrix's _42, the height, so the hero
// leaves the ground in this step, and the jump phase becomes rising.
void take_off(GoActor& actor, bool double_jump)
{
    float speed = actor.jump_speed;
    if (g_play_state.ailment_bits & PLAYER_AILMENT_HEAVY) speed *= k_heavy_jump_factor;
    actor.vertical_speed = actor.previous_vertical_speed = speed;
    actor.world._42 += speed;
    actor.jump_phase = k_phase_rising;
    if (!actor.wading && !actor.submerged && !double_jump) actor.walk_flags |= ACTOR_WALK_STEPPED;
}

// A step flag or no accepted gesture starts nothing. A delayed jump counts EvalDuration() + 1
// steps; count_down_take_off already decrements it in this step, so with a duration of 4 the
// countdown is 5 and the take-off comes on the fifth step counting this one.
void start_jump(GoActor& actor, ControlStep& step)
{
    PlayerControl& control = player_control_state(actor);
    if (control.step_flag || !step.jump) return;
    if (step.jump_at_once) {
        control.take_off_countdown = 0;
        take_off(actor, false);
    } else {
        control.take_off_countdown = actor.script.EvalDuration() + 1;
        actor.jump_phase = 0;
    }
    step.mode = k_mode_air;
    actor.move_mode = k_mode_air;
    // Read before the jump request so a jump out of a dash run is remembered as a dash jump.
    const bool from_dash_run = actor.script.current_action == PLAYER_ACTION_DASH_RUN;
    actor.script.RequestAction(ACTOR_ACTION_JUMP, false);
    actor.script.locals[PLAYER_LOCAL_JUMPED] = 1;
    if (from_dash_run) actor.script.locals[PLAYER_LOCAL_DASH_JUMP] = 1;
}

// Picks the action for the move mode, the dash run for walk or run while dashing; it replaces only
// actions numbered below ACTOR_ACTION_JUMP or the dash run, so jumps, swings and casts play on.
// move_mode is updated in every case.
void request_locomotion(GoActor& actor, const ControlStep& step)
{
    AniScript& script = actor.script;
    std::int32_t wanted = ACTOR_MOVE_ACTIONS[step.mode];
    if (dashing(actor) && (step.mode == k_mode_walk || step.mode == k_mode_run))
        wanted = PLAYER_ACTION_DASH_RUN;
    const std::int32_t current = script.current_action;
    if ((current < ACTOR_ACTION_JUMP || current == PLAYER_ACTION_DASH_RUN) && current != wanted)
        script.RequestAction(wanted, false);
    actor.move_mode = step.mode;
}

void count_down_take_off(GoActor& actor, const ControlStep& step)
{
    PlayerControl& control = player_control_state(actor);
    // Counts the crouch down and takes off when it reaches zero; a zero countdown means none is
    // running.
    if (control.take_off_countdown == 0 || --control.take_off_countdown != 0) return;
    take_off(actor, step.double_jump || control.double_jump != 0);
}

// Example: walk_speed 0.1, magnitude 1, move_scale 1 and second_speed 2 give 0.2 running, 0.255 in
// a dash run; in the air, without the attack switch and outside casts, the result is cut to 60%.
float move_speed(GoActor& actor)
{
    const PlayerControl& control = player_control_state(actor);
    const AniScript& script = actor.script;
    float speed = actor.walk_speed * control.magnitude * script.move_scale;
    const std::int32_t action = script.current_action;
    if (control.running) {
        speed *= actor.second_speed;
        if (action == PLAYER_ACTION_DASH_RUN || (action == ACTOR_ACTION_JUMP && dashing(actor)))
            speed *= k_dash_speed;
    }
    const bool casting = action == PLAYER_ACTION_AIR_SWING || player_action_class(action) == k_class_cast;
    if (!actor.on_ground && !player_powerless() && !script.switches[k_switch_attack] && !casting)
        speed *= k_air_locked_speed;
    return speed;
}

bool slippery_floor(const GoActor& actor)
{
    // The hero slides on a slippery surface or floor, unless the no-slide accessory is worn
    // outside a script event.
    const bool surface = actor.standing_surface == ACTOR_SURFACE_SLIPPERY || g_play_state.slippery_floor;
    const bool guarded =
        (g_play_state.equip_bonus.accessory_bits & k_accessory_no_slide) && !script_event_running();
    return actor.on_ground && surface && !guarded;
}

// Eases the move speed toward (x, z) by t; e.g. from 0 toward 0.2 with t = 0.12 gives 0.024.
void blend_toward(GoActor& actor, float t, float x, float z)
{
    actor.move_speed_x += (x - actor.move_speed_x) * t;
    actor.move_speed_z += (z - actor.move_speed_z) * t;
    if (std::fabs(actor.move_speed_x) < k_speed_snap && std::fabs(actor.move_speed_z) < k_speed_snap)
        actor.move_speed_x = actor.move_speed_z = 0.0f;
}

// The wanted move velocity: taken at once on the ground, eased into in the air and on ice.
void move(GoActor& actor, const ControlStep& step, bool& sliding)
{
    const bool held = actor.control_input.move_flag != 0;
    float x = 0.0f, z = 0.0f;
    if (held) {
        const float heading = step.angle - g_camera_heading;
        const float speed = move_speed(actor);
        x = speed * std::cos(heading);
        z = speed * std::sin(heading);
        // With the turn switch the facing follows the stick's world heading; a move target has
        // already set it.
        if (actor.script.switches[k_switch_turn] && !step.target) actor.facing = heading;
        // run_time counts the steps with a push.
        player_control_state(actor).run_time += 1.0f;
    }
    // The slide timer refills on a slippery floor and runs down over 60 steps after it, so the
    // slide outlasts the surface.
    if (slippery_floor(actor))
        actor.slide_timer = k_slide_ticks;
    else if (actor.slide_timer != 0)
        --actor.slide_timer;
    sliding = actor.slide_timer != 0;
    if (!actor.on_ground)
        blend_toward(actor, held ? k_air_blend : k_air_stop_blend, x, z);
    else if (sliding)
        blend_toward(actor, k_slide_blend, x, z);
    else {
        actor.move_speed_x = x;
        actor.move_speed_z = z;
    }
}

// The pushes decay by the friction and join the move velocity, their sum no longer than the limit.
D3DXVECTOR3 pushes(GoActor& actor)
{
    PlayerControl& control = player_control_state(actor);
    float f = control.lunge_ticks > 0 ? k_lunge_friction : k_friction;
    if (!actor.on_ground) f *= k_air_friction;
    actor.push_velocity *= 1.0f - f;
    actor.bump_velocity *= 1.0f - k_bump_friction * f;
    if (!actor.on_ground) {
        if (control.hurt_timer > 0) actor.push_velocity *= k_hurt_air_push_keep;
        actor.bump_velocity *= k_air_bump_keep;
    }
    D3DXVECTOR3 sum = actor.push_velocity + actor.bump_velocity;
    sum.y = 0.0f;
    const float length = D3DXVec3Length(&sum);
    // Example: a sum of length 0.5 is scaled by 0.36 / 0.5 = 0.72.
    if (length > k_push_max) sum *= k_push_max / length;
    if (control.lunge_ticks > 0) {
        --control.lunge_ticks;
    } else if (length < k_push_rest) {
        actor.push_velocity = actor.bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        sum = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    if (actor.on_ground && length >= k_push_dust) actor.walk_flags |= ACTOR_WALK_STEPPED;
    if (control.hurt_timer > 0) --control.hurt_timer;
    return (actor.cast_flags & ACTOR_CAST_NEUTRAL) ? D3DXVECTOR3(0.0f, 0.0f, 0.0f) : sum;
}

// Combines the move speed with the pushes and keeps the old vertical velocity; on a slide the
// result mixes in only 5% of the new horizontal velocity, on top of the easing in move.
void apply_velocity(GoActor& actor, bool sliding)
{
    const D3DXVECTOR3 old = go_velocity(actor);
    const D3DXVECTOR3 push = pushes(actor);
    D3DXVECTOR3 velocity(actor.move_speed_x + push.x, old.y, actor.move_speed_z + push.z);
    if (sliding) {
        velocity.x = k_slide_keep * old.x + (1.0f - k_slide_keep) * velocity.x;
        velocity.z = k_slide_keep * old.z + (1.0f - k_slide_keep) * velocity.z;
    }
    go_set_velocity(actor, velocity);
}

// facing is where the hero wants to go; the attack facing turns toward actor_wanted_heading by a
// fixed step and is what the yaw matrix shows.
void turn(GoActor& actor)
{
    const float wanted = actor_wanted_heading(actor);
    const float rate = player_control_state(actor).running ? k_turn_running : k_turn_walking;
    if (wanted != actor.attack_facing)
        actor.attack_facing = math_turn_toward_fixed(rate, actor.attack_facing, wanted);
    actor_set_yaw_matrix(actor, actor.attack_facing);
}

bool owns_item(std::int32_t item)
{
    // Each item has its own play flag after GF_ITEM_COUNT; it is owned when positive.
    return play_flag(GF_ITEM_COUNT + item) > 0;
}

std::int32_t magic_cost()
{
    const std::int32_t type = player_magic_type();
    return type == PLAYER_MAGIC_NONE ? 0 : k_magic_costs[type];
}

bool enough_mp()
{
    // With no magic the cost is 0, so any non-negative MP is enough.
    return g_play_state.status.mp - static_cast<float>(magic_cost()) >= 0.0f;
}

void clear_requests(PlayerControl& control)
{
    control.combo_step = 0;
    control.attack_request = 0;
    control.press_kept = 0;
}

// Accepts the three bracelet items and the unequip item only.
bool valid_magic_request(std::int32_t item)
{
    return (item >= k_first_magic_item && item < k_first_magic_item + k_magic_kinds) ||
           item == k_unequip_magic_item;
}

// The magic chosen takes effect when the script lets the hero act again.
void apply_magic_request(GoActor& actor)
{
    PlayerControl& control = player_control_state(actor);
    // Any other request is reset rather than kept.
    if (!valid_magic_request(control.requested_magic)) {
        control.requested_magic = PLAYER_NO_MAGIC_REQUEST;
        return;
    }
    const auto& switches = actor.script.switches;
    // The change waits for the attack switch, or for a requested attack whose swing the script
    // allows.
    if (!switches[k_switch_attack] && !(control.attack_request && switches[k_switch_swing])) return;
    PlayState& ps = g_play_state;
    // The unequip item selects no magic; any charge is dropped, pending requests cleared and the
    // ding played.
    ps.selected_magic =
        control.requested_magic == k_unequip_magic_item ? PLAY_NO_MAGIC : control.requested_magic;
    ps.recompute_bits |= PLAY_RECOMPUTE_EQUIP;
    ps.magic_charge = 0.0f;
    ps.charge_level = 0;
    clear_requests(control);
    sound_play(k_ding, k_ding_volume);
    control.requested_magic = PLAYER_NO_MAGIC_REQUEST;
}

void magic_selection(GoActor& actor)
{
    PlayerControl& control = player_control_state(actor);
    std::int32_t wheel = control.wheel;
    // While the wheel delay runs, only button presses can change the magic.
    if (control.magic_switch_delay > 0) {
        --control.magic_switch_delay;
        wheel = 0;
    }
    if ((actor.control_input.pressed & k_magic_buttons) || wheel != 0)
        player_select_magic(actor.control_input.pressed, wheel, actor);
}

void boost_release(GoActor& actor)
{
    const PlayState& ps = g_play_state;
    // A USE press releases the boost only with a full gauge, while no boost is running, outside
    // events and not powerless.
    if (!(actor.control_input.pressed & INPUT_USE) || player_powerless() || script_event_running()) return;
    if (ps.boost_gauge != PLAYER_BOOST_FULL || play_flag(GF_BOOST_RUNNING)) return;
    actor_attach_effect(actor, k_boost_effect, D3DXVECTOR3(0.0f, 0.0f, -0.5f));
    player_powerup_grant(PLAYER_POWERUP_BOOST, 1.0f);
}

// A press the script does not take at once becomes a request or is kept for later.
void request_or_keep(GoActor& actor, std::int32_t charge_hold)
{
    // charge_hold is 1 for SHOT presses, which player_start_attack then never turns into a swing.
    PlayerControl& control = player_control_state(actor);
    if (!control.press_kept && actor.script.switches[k_switch_request]) {
        control.attack_request = 1;
        control.charge_hold = charge_hold;
    } else if (actor.script.switches[k_switch_keep]) {
        control.press_kept = 1;
        control.attack_request = 0;
    }
}

void attack_requests(GoActor& actor)
{
    const std::uint32_t pressed = actor.control_input.pressed;
    // SHOT requests a cast only with magic equipped and MP enough for it.
    if ((pressed & INPUT_SHOT) && player_magic_type() != PLAYER_MAGIC_NONE && enough_mp())
        request_or_keep(actor, 1);
    if (!(pressed & INPUT_ACTION) || player_powerless()) return;
    // With the attack switch open, ACTION asks for a fresh swing from the combo's start and drops
    // any kept press.
    if (actor.script.switches[k_switch_attack]) {
        PlayerControl& control = player_control_state(actor);
        control.combo_step = 0;
        control.attack_request = 1;
        control.charge_hold = 0;
        control.press_kept = 0;
    } else {
        request_or_keep(actor, 0);
    }
}

bool fallen(const GoActor& actor)
{
    const std::int32_t action = actor.script.current_action;
    return action == ACTOR_ACTION_DOWN || action == ACTOR_ACTION_DEFEAT;
}

// Letting go of both buttons casts what was charged.
void release_charge(GoActor& actor)
{
    // Runs every step with both buttons up: a charge above 0 is cast, then the charge is dropped
    // either way.
    if (actor.control_input.held & (INPUT_ACTION | INPUT_SHOT)) return;
    if (g_play_state.charge_level > 0 && !fallen(actor) && !player_powerless() && !script_event_running()) {
        actor.invulnerability_ticks = k_release_invulnerability;
        player_control_state(actor).magic_cost = magic_cost();
        player_start_attack(1);
    }
    player_magic_charge_add(k_charge_reset, false, false);
}

// While ACTION or SHOT is held, with MP and power: SHOT charges the magic, ACTION only if
// g_atk_btn_magic, and not during a cast, air swing or plunge; holding also keeps the dash on, and
// dash_release clears it on letting go.
void charge(GoActor& actor)
{
    const std::uint32_t held = actor.control_input.held;
    if (!(held & (INPUT_ACTION | INPUT_SHOT)) || !enough_mp() || player_powerless()) return;
    if (script_event_running()) {
        player_magic_charge_add(k_charge_reset, false, false);
        return;
    }
    const std::int32_t action_class = player_action_class(actor.script.current_action);
    const bool busy =
        action_class == k_class_cast || action_class == k_class_air_swing || action_class == k_class_plunge;
    if (player_magic_type() != PLAYER_MAGIC_NONE && !busy) {
        if (held & INPUT_SHOT)
            player_magic_charge_add(k_charge_per_step, true, true);
        else if (g_atk_btn_magic)
            player_magic_charge_add(k_charge_per_step, true, false);
    }
    if (has_dash()) set_dashing(actor, true);
}

void forward_push(GoActor& actor, PlayerControl& control)
{
    // On the step the countdown reaches zero, the push velocity is replaced by a push along the
    // facing.
    if (control.forward_push_ticks == 0 || --control.forward_push_ticks != 0) return;
    actor.push_velocity =
        D3DXVECTOR3(std::cos(actor.facing), 0.0f, std::sin(actor.facing)) * control.forward_push_speed;
}

void start_requested_attack(GoActor& actor)
{
    const AniScript& script = actor.script;
    if (!player_control_state(actor).attack_request) return;
    // A request starts when the script allows an attack or swing, or a cast is queued; a pushed
    // stick turns both facings to its world heading at once.
    if (!script.switches[k_switch_attack] && !script.switches[k_switch_swing] &&
        !script.locals[PLAYER_LOCAL_CAST_QUEUED])
        return;
    player_start_attack(0);
    if (actor.control_input.move_flag)
        actor.facing = actor.attack_facing = actor.control_input.stick_angle - g_camera_heading;
}

// Requests are read before the release and the charge, so a press and a release in one step are
// both seen.
void attacks(GoActor& actor)
{
    if (actor.face_mode != ACTOR_FACE_MOTION) return;
    attack_requests(actor);
    release_charge(actor);
    charge(actor);
}

// The type-1 cast holds the hero up in the air.
void hover_cast(GoActor& actor)
{
    const std::int32_t action = actor.script.current_action;
    if (!player_action_casts(action, k_type_hovering_cast)) return;
    if (actor.on_ground || actor.vertical_speed >= k_hover_below) return;
    if (actor.vertical_speed < 0.0f) actor.vertical_speed *= k_hover_damping;
    actor.vertical_speed += k_hover_lift;
}

void cast(GoActor& hero, PlayerControl& control)
{
    PlayState& ps = g_play_state;
    const std::int32_t type = player_magic_type();
    if (type == PLAYER_MAGIC_NONE) return;
    // Charge level 2 or more picks the charged cast; the level goes to the script local before the
    // charge is reset, and the type's cost comes off the MP.
    const bool charged = ps.charge_level >= 2;
    hero.script.RequestAction(charged ? PLAYER_CHARGED_CAST_ACTIONS[type] : PLAYER_CAST_ACTIONS[type], false);
    input_play_force(k_cast_force);
    hero.script.locals[PLAYER_LOCAL_CAST_LEVEL] = ps.charge_level;
    ps.magic_charge = 0.0f;
    ps.charge_level = 0;
    ps.status.mp -= static_cast<float>(k_magic_costs[type]);
    player_sync_hud_gauges();
    ps.recompute_bits |= PLAY_RECOMPUTE_BASE;
    clear_requests(control);
}

void lunge(GoActor& hero, PlayerControl& control)
{
    // step_angle holds the world heading of the tap that opened the step.
    hero.facing = control.step_angle;
    hero.script.RequestAction(PLAYER_ACTION_LUNGE, false);
    control.run_time = k_lunge_run_time;
    control.lunge_ticks = k_lunge_ticks;
    hero.push_velocity += D3DXVECTOR3(std::cos(hero.facing), 0.0f, std::sin(hero.facing)) * k_lunge_push;
    clear_requests(control);
}

void plunge(GoActor& hero, PlayerControl& control)
{
    hero.script.RequestAction(PLAYER_ACTION_PLUNGE, false);
    control.finisher = 1;
    clear_requests(control);
    if (!(g_play_state.powerup_bits & PLAYER_POWERUP_STRENGTH)) return;
    goxx_spawn_air_trail(hero);
}

// Example: weapon level 0 gives the first 3 entries of PLAYER_COMBO.
std::span<const std::int32_t> ground_combo()
{
    const std::int32_t level = std::clamp(play_flag(GF_WEAPON_LEVEL), 0, 3);
    return std::span(PLAYER_COMBO).first(static_cast<std::size_t>(k_combo_lengths[level]));
}

// A swing that goes on with the combo first plays the running swing on to its next mark. Only a
// swing of the combo has one ahead: an action that loops without marks, such as the stand a kept
// request may continue from after a hurt, would never reach it.
void finish_running_swing(GoActor& hero, const PlayerControl& control)
{
    AniScript& script = hero.script;
    if (control.combo_step != 0 && player_action_class(script.current_action) == k_class_swing)
        script.RunUntilMark(&hero, script.mark + 1);
}

// The next swing of the combo, in the air or on the ground.
void combo(GoActor& hero, PlayerControl& control)
{
    finish_running_swing(hero, control);
    control.forward_push_ticks = k_forward_push_ticks;
    control.forward_push_speed =
        k_forward_push_speed - static_cast<float>(control.combo_step) * k_forward_push_per_step;
    const std::span<const std::int32_t> table =
        control.air_combo ? std::span<const std::int32_t>(PLAYER_AIR_COMBO) : ground_combo();
    // The step is clamped to the table, and the air combo adds that step's rise to the vertical
    // speed.
    const std::int32_t step = std::clamp(control.combo_step, 0, static_cast<std::int32_t>(table.size()) - 1);
    std::int32_t action = table[static_cast<std::size_t>(step)];
    if (control.air_combo) {
        hero.vertical_speed += PLAYER_AIR_COMBO_RISE[step];
        // After the first air swing, a released stick ends the combo with the level's finisher.
        if (step != 0 && !hero.control_input.move_flag) {
            action = k_air_finishers[std::clamp(play_flag(GF_WEAPON_LEVEL), 0, 3)];
            control.finisher = 1;
        }
    }
    hero.script.RequestAction(action, false);
    // The combo wraps: with a table of 3, step 2 sets the next step to 0.
    control.combo_step = step + 1 == static_cast<std::int32_t>(table.size()) ? 0 : step + 1;
    control.attack_request = 0;
}

// Only the first swing chooses: a step flag on the ground lunges, a rising jump swings once with
// no stick or starts the air combo with one, and the falling phase of a jump plunges; anything
// else goes on with the combo.
void swing(GoActor& hero, PlayerControl& control)
{
    if (control.combo_step == 0 && !control.air_combo) {
        const bool rising = hero.jump_phase == k_phase_rising || control.double_jump_delay > 0;
        if (hero.on_ground && control.step_flag && hero.script.current_action != PLAYER_ACTION_LUNGE) {
            lunge(hero, control);
            return;
        }
        if (!hero.on_ground && !hero.submerged && rising) {
            if (!hero.control_input.move_flag) {
                hero.script.RequestAction(PLAYER_ACTION_AIR_SWING, false);
                clear_requests(control);
                return;
            }
            control.air_combo = 1;
        } else if (!hero.on_ground && hero.jump_phase == k_phase_falling &&
                   hero.script.current_action == ACTOR_ACTION_JUMP) {
            plunge(hero, control);
            return;
        }
    }
    combo(hero, control);
}

// The ailments, power-ups and gauges of the step.
void upkeep(GoActor& actor)
{
    player_status_update();
    player_powerup_tick(false);
    player_gauges_step(actor);
}

// The dash carried into the scene or always on, and the magic chosen.
void resume_dash(GoActor& actor)
{
    // Only the hero cast resumes a dash, from an always-on dash or one carried into the scene; a
    // magic request is applied on each step.
    if (actor.cast != ACTOR_CAST_HERO) return;
    if ((has_dash() && g_always_dash_ok) || g_play_state.dash_carried) {
        player_control_state(actor).dash_state = k_dash_state_dashing;
        set_dashing(actor, true);
    }
    apply_magic_request(actor);
    player_select_image_set(actor);
}

void timers(GoActor& actor)
{
    const std::int32_t action = actor.script.current_action;
    // Invulnerability does not run down during events or while hurt or down.
    if (!script_event_running() && actor.invulnerability_ticks > 0 && action != ACTOR_ACTION_HURT &&
        action != ACTOR_ACTION_HEAVY_HURT && action != ACTOR_ACTION_DOWN)
        --actor.invulnerability_ticks;
    PlayerControl& control = player_control_state(actor);
    forward_push(actor, control);
    if (control.double_jump_delay > 0) --control.double_jump_delay;
    // The script sees the double-jump flag and whether MP covers the cast; magic_cost is refreshed
    // for the HUD and casts.
    actor.script.locals[PLAYER_LOCAL_DOUBLE_JUMP] = control.double_jump;
    actor.script.locals[PLAYER_LOCAL_ENOUGH_MP] = enough_mp() ? 1 : 0;
    control.magic_cost = magic_cost();
}

} // namespace

// Mode 1 comes from a released charge, 0 from a requested attack. Each start gets a new attack id
// and plain attack values. A queued cast is cast only with charge_hold or g_atk_btn_magic; mode 1
// casts without one; mode 0 swings unless the request came from SHOT.
void player_start_attack(std::int32_t mode)
{
    GoActor* hero = g_player;
    if (!hero) return;
    PlayerControl& control = player_control_state(*hero);
    hero->attack_id = go_next_object_id(GO_CLASS_ACTOR);
    hero->attack.element = ATTACK_ELEMENT_PLAIN;
    hero->attack.attack_bonus = 0.0f;
    hero->attack.attack_factor = 1.0f;
    control.finisher = 0;
    const bool queued = hero->script.locals[PLAYER_LOCAL_CAST_QUEUED] != 0;
    if (mode == 1 || queued) {
        if (control.charge_hold || g_atk_btn_magic || !queued) cast(*hero, control);
    } else if (!control.charge_hold) {
        swing(*hero, control);
    }
}

void player_select_magic(std::uint32_t held, std::int32_t wheel, GoActor& actor)
{
    // Nothing is chosen without at least one bracelet, which also keeps the cycling loop below
    // finite.
    std::int32_t owned = 0;
    for (std::int32_t i = 0; i < k_magic_kinds; ++i)
        if (owns_item(k_first_magic_item + i)) ++owned;
    if (owned == 0) return;
    PlayerControl& control = player_control_state(actor);
    const std::int32_t type = player_magic_type();
    // With no magic equipped the first bracelet is the default choice.
    std::int32_t choice = type == PLAYER_MAGIC_NONE ? k_first_magic_item : k_first_magic_item + type;
    std::int32_t step = 0;
    if (wheel != 0) {
        step = wheel > 0 ? 1 : -1;
        control.magic_switch_delay = k_wheel_deaf_ticks;
    }
    // The reverse buttons override the wheel's direction.
    if (held & INPUT_SWORD_REVD) step = 1;
    if (held & INPUT_SWORD_REVU) step = -1;
    if (step != 0 && type != PLAYER_MAGIC_NONE) {
        control.magic_switch_direction = static_cast<std::int8_t>(step);
        std::int32_t slot = type;
        // Cycles past bracelets not owned; e.g. from type 0 owning only types 0 and 2, either
        // direction lands on type 2.
        do {
            slot = (slot + step + k_magic_kinds) % k_magic_kinds;
        } while (!owns_item(k_first_magic_item + slot));
        choice = k_first_magic_item + slot;
    }
    const std::uint32_t direct[] = {INPUT_SWORD0, INPUT_SWORD1, INPUT_SWORD2};
    // A direct button for an owned bracelet overrides the cycling.
    for (std::int32_t i = 0; i < k_magic_kinds; ++i)
        if ((held & direct[i]) && owns_item(k_first_magic_item + i)) choice = k_first_magic_item + i;
    // Only a change to an owned item is requested; apply_magic_request carries it out later.
    if (choice != g_play_state.selected_magic && owns_item(choice)) control.requested_magic = choice;
}

void player_read_pad(GoActor& actor)
{
    bool mouse_mode = false;
    // Only the hero outside script events reads the pad; any other actor, or the hero in an event,
    // gets empty input facing its facing.
    if (&actor == g_player && !script_event_running()) {
        copy_input(actor, input_current_record());
        // A held mouse steering pointer switches the step gesture to double clicks.
        mouse_mode = g_mouse_pointer.steering_hold > 0;
        direction_latch(actor);
        if (actor.cast_flags & k_cast_forces_walk) actor.control_input.held |= INPUT_WALK;
    } else {
        clear_input(actor);
    }
    player_control(actor, actor.control_input.stick_angle, player_control_state(actor).wheel, mouse_mode,
                   false);
}

void player_dash_reset(GoActor* actor)
{
    if (!actor) return;
    PlayerControl& control = player_control_state(*actor);
    control.dash_state = 0;
    control.dash_ticks = 0;
    dashing(*actor) = 0;
}

// The reduced control: empty input under an event lock, no wheel and the simple step that skips
// gestures, upkeep and magic selection.
void player_control_simple(GoActor& actor)
{
    if (g_event_lock_count[EVENT_LOCK_EVENT] > 0)
        clear_input(actor);
    else
        copy_input(actor, input_current_record());
    if (actor.flying) actor_set_yaw_matrix(actor, actor.attack_facing);
    player_control(actor, actor.control_input.stick_angle, 0, false, true);
}

// Runs one control step: gestures read the raw stick before steer and ailments change it, and the
// attack and jump starts come before the locomotion request.
void player_control(GoActor& actor, float angle, std::int32_t wheel, bool mouse_mode, bool simple)
{
    ControlStep step{.angle = angle, .simple = simple, .mouse_mode = mouse_mode};
    read_switches(actor);
    powerless_mode();
    resume_dash(actor);
    jump_gesture(actor, step);
    dash_gesture(actor, step);
    step_gesture(actor, step);
    steer(actor, step);
    if (!simple) upkeep(actor);
    ailments(actor, step);
    if (!simple) {
        player_control_state(actor).wheel = wheel;
        magic_selection(actor);
    }
    boost_release(actor);
    talk(actor);
    attacks(actor);
    dash_release(actor);
    timers(actor);
    if (actor.face_mode == ACTOR_FACE_MOTION) start_requested_attack(actor);
    // A jump started here is an ACTOR_ACTION_JUMP, which request_locomotion then leaves in place.
    start_jump(actor, step);
    request_locomotion(actor, step);
    // The countdown starts in the same step it is set, so the crouch lasts EvalDuration() + 1
    // steps including this one.
    count_down_take_off(actor, step);
    actor_jump_phases(actor, actor.vertical_speed <= PLAYER_FALLING_AT_MOST);
    // The script steps before move, which reads its switches and move_scale.
    actor.script.Step(&actor);
    bool sliding = false;
    move(actor, step, sliding);
    apply_velocity(actor, sliding);
    hover_cast(actor);
    // Turning comes last, after the facing has been set by the move and any started attack.
    turn(actor);
}
