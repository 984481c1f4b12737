// The three-member group: three flyers, A, B and C, fight the hero as one over an arena. Their
// whole shared state is one game flag in decimal digits (the running pattern and its counts); the
// member that leads chooses the next pattern when none runs, and each member's think plays its part
// in the running one: turns in an order, a gathering with a blast and rings of shots from above,
// joint attacks, pauses, free attacks, rings of shots, alternating dives once one has fallen, and a
// solo for the last one standing. The HUD's enemy gauge shows their summed hit points. One think,
// each member a row.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace {

// Pi as a float, used by fire_fan to space its eight shots a quarter of pi apart.
constexpr float k_pi = std::numbers::pi_v<float>;
// Radians per degree (pi / 180), turning the degree steps of rings, fans, volleys and turn rates
// into the radians cos, sin and the turn helpers take.
constexpr float k_degree = 0.017453292f;
// Three members, A, B and C, indexed 0, 1 and 2 in k_trio_members, in every TrioWords' links and
// in each TrioView.
constexpr std::int32_t k_members = 3;

// ---- The counter's digits -------------------------------------------------------------------------
constexpr std::int32_t k_count_unit = 100;
// The whole group state packs into one decimal flag. The two lowest digits hold the pattern, the
// next three the count (k_count_unit), then one digit each for phase and choices, and everything
// from k_high_unit up is the high part. For example, 12300507 decodes as pattern 7, count 5, phase
// 3, choices 2, high 1.
constexpr std::int32_t k_phase_unit = 100000;
constexpr std::int32_t k_choices_unit = 1000000;
constexpr std::int32_t k_high_unit = 10000000;
// trio_counter treats a pattern field above this as a blank flag and returns a default counter.
constexpr std::int32_t k_last_pattern = 10;
// choose_pattern caps the choices count here so it fits its single digit; choose's forced gather,
// dives and solo compare against 6, 7 and 5 below this cap.
constexpr std::int32_t k_most_choices = 9;

// ---- The arena ------------------------------------------------------------------------------------
constexpr float k_centre_x = 38.663f, k_centre_y = 18.0f, k_centre_z = -1.755f;
// actor_trio_after_steps clamps every member's x into this range after each step; z is not
// clamped.
constexpr float k_x_min = 24.5f, k_x_max = 53.0f;

// The gathering aims at this point while descending and sets its blast here, the ring phase fires
// from just above it, and the solo's dive starts over its x and z.
D3DXVECTOR3 arena_centre()
{
    return {k_centre_x, k_centre_y, k_centre_z};
}

// ---- The actions, effects and sounds ----------------------------------------------------------------
constexpr std::int32_t k_action_rise = 301;   // the climb of the gathering, the dives and the solo
constexpr std::int32_t k_action_ring = 302;   // the ring of shots at its mark 1
constexpr std::int32_t k_action_dive = 303;   // the dive, its impact at mark 3
constexpr std::int32_t k_action_volley = 304; // the solo's volleys at its mark 10
constexpr std::int32_t k_action_blast = 305;  // the gathering's blast
constexpr std::int32_t k_effect_blast = 188;
constexpr std::int32_t k_effect_dive = 391;
constexpr std::int32_t k_effect_solo_dive = 83;
constexpr std::int32_t k_effect_aura = 267;
constexpr std::int32_t k_sound_hit = 72;
constexpr std::int32_t k_ring_motion = 5, k_ring_body = 253;
constexpr std::int32_t k_fan_motion = 2, k_fan_body = 171, k_fan_trail = 40;
constexpr std::int32_t k_volley_motion = 2, k_volley_body = 189;
// Set by gather from its turn 3 on. trio_think clears them at the start of every think, and
// hit_heat clears them again while heat is over k_heat_throw, so a thrown member can be pushed.
constexpr std::uint32_t k_still_bits = ACTOR_CAST_NEUTRAL | ACTOR_CAST_IGNORES_BUMP; // no push velocity
// Each hit burst adds 30 heat, and heat drops by 1 on each think the member is not hurt. With no
// decay between hits, five bursts reach exactly 150, which is not above the limit; the sixth gives
// 180 and throws the member off.
constexpr std::uint32_t k_heat_per_hit = 30;
constexpr std::uint32_t k_heat_throw = 150;
// ready() needs the member's tick counter at this value or more; before that, trio_think only runs
// it about and choose_pattern waits.
constexpr std::int32_t k_ready_ticks = 30;
// Stored in B's words.spacing. A nonzero value makes B's next spacing call stop, facing away, and
// clear the flag, so each back-off is followed by one stand.
constexpr std::uint32_t k_backing_off = 0x800; // B's spacing flag
// The solo's sub-state counter, words.turn, holds this value once volleys are done. Below it the
// no-reaction switch is held on, and at it actor_trio_member_attack only counts down to the end of
// the pattern.
constexpr std::int32_t k_solo_end = 8;         // the solo's last sub-state
// Straight at the target, without the sight test: from the top of the solo's climb the target lies
// further below than a member sees, and a member that lost it would stand idle in the air, never
// sinking into its dive.
constexpr std::int32_t k_aim_from_above = ACTOR_AIM_AT_TARGET;

// ---- The members' words and rows --------------------------------------------------------------------

TrioWords& words_of(GoActor& actor)
{
    // Each member keeps its TrioWords in its own AI words, so a member's links, turn and second
    // are separate per actor even when copied from the leader.
    return actor.ai.words<TrioWords>();
}

// A member's own steps, at the frame's spacing, the tail and the solo's last volleys.
using TrioStep = void (*)(GoActor& actor, TrioWords& words, std::int32_t missing);

// A time of base - per_missing x m ticks.
struct TrioTime {
    // For example, A's turn_time {210, 30} gives 210 ticks with all present and 180 with one
    // member missing.
    std::int32_t base, per_missing;
    std::int32_t at(std::int32_t missing) const { return base - per_missing * missing; }
};

// One row per member, picked by index in trio_think. turns, free_attacks, gather, ring_of_shots
// and the solo read it, and trio_think reads the turn factor and the three steps.
struct TrioMember {
    // Matched against actor.kind by member_of, and turned into the member's cast by cast_of for
    // pool scans.
    std::int32_t kind;
    std::int32_t turn_action;
    TrioTime turn_time;
    // In turns, a member acting in slot 0 or 1 gets a cooldown of its time minus this, so the next
    // slot starts while its action still plays. For A with none missing that is 210 - 130 = 80
    // ticks. Slot 2 waits the full time.
    std::int32_t hand_over;
    std::int32_t turn_command;
    // The two free attacks: the first at reach 12 and 200 per mille, the second at second_reach
    // and 60 + 80 per mille for each missing member.
    std::int32_t first_action, first_command;
    TrioTime first_time;
    std::int32_t second_action;
    float second_reach;
    std::int32_t second_command;
    TrioTime second_time;
    // ring_of_shots fires only the first speed, or both once the enemy gauge's target drops below
    // a third of the group's total hit points.
    float ring_speeds[2];
    // The point on the floor each member heads for while climbing in the gathering; only x and z
    // are used.
    float gather_x, gather_z;
    float turn_factor; // on the turn rate while its turn action plays
    float move_factor; // set at the start; 0 keeps the row's
    // Only A's row is true: its start zeroes the group flag, so a fresh fight begins with no
    // pattern.
    bool resets_counter;
    TrioStep spacing, tail, solo;
};

// ---- Shots ------------------------------------------------------------------------------------------
void fire(GoActor& owner, ShotSpawn shot)
{
    // Every shot the group fires is owned by the member that sends it and runs its effect at speed
    // 1, whatever the caller passed for these two fields.
    shot.owner = ObjHandle<GoBase>(&owner);
    shot.effect_speed = 1.0f;
    goxx_spawn_shot(shot);
}

// A ring round a centre: each direction of `directions` steps draws its jitter, its offset, its
// height and its two motion values once, and sends one shot at each speed along it.
struct TrioRing {
    D3DXVECTOR3 centre; // the height is the base of the drawn one
    // Directions are spaced evenly at 360 / directions degrees, each moved by up to ±jitter
    // radians.
    std::int32_t directions;
    // r is drawn from [offset_low, 0.1]; a negative r starts a shot on the far side of the centre
    // from the way it flies.
    float jitter, offset_low;
    float accel;
    // One shot per speed along each direction, so the total is directions × number of speeds.
    std::span<const float> speeds;
};

void fire_ring(GoActor& owner, const TrioRing& ring)
{
    // For example, a member ring of 30 directions steps 12 degrees apart; with two speeds it sends
    // 60 shots.
    const float step = 360.0f / static_cast<float>(ring.directions);
    for (std::int32_t k = 0; k < ring.directions; ++k) {
        const float a = static_cast<float>(k) * step * k_degree + math_rand_range(-ring.jitter, ring.jitter);
        const float r = math_rand_range(ring.offset_low, 0.1f);
        const float y = ring.centre.y + math_rand_range(0.0f, 0.75f);
        // Drawn once per direction, so the shots of different speeds along one direction share
        // height, offset and motion values.
        const float motion_a = 7.0f + math_rand_range(-1.0f, 1.0f);
        const float motion_b = 0.6f + math_rand_range(-0.3f, 0.3f);
        for (float speed : ring.speeds)
            fire(owner, {.motion = k_ring_motion,
                         .effect_id = k_ring_body,
                         .pos = {ring.centre.x + r * std::cos(a), y, ring.centre.z + r * std::sin(a)},
                         .dir = {std::cos(a), 0.0f, std::sin(a)},
                         .speed = speed,
                         .accel = ring.accel,
                         .effect_time = -2.0f,
                         .motion_a = motion_a,
                         .motion_b = motion_b});
    }
}

// A ring from the member's position, a little below it.
void fire_member_ring(GoActor& actor, std::span<const float> speeds, float jitter)
{
    // A member's ring of 30 directions starts one unit below it and slows with a small negative
    // acceleration.
    fire_ring(actor, {.centre = actor_position(actor) - D3DXVECTOR3(0.0f, 1.0f, 0.0f),
                      .directions = 30,
                      .jitter = jitter,
                      .offset_low = -0.3f,
                      .accel = -0.0005f,
                      .speeds = speeds});
}

// Eight homing shots fanned round the attack facing, each leaving upward.
void fire_fan(GoActor& actor, float accel, std::int32_t turn_base, float motion_c)
{
    // The facing is advanced 45 degrees before each shot. The first shot leaves at attack facing +
    // 45 degrees and the eighth, after a full turn, along the attack facing itself.
    float f = actor.attack_facing;
    for (int i = 0; i < 8; ++i) {
        f += k_pi / 4.0f;
        Vec3 direction;
        // With a unit horizontal part and y = 1, every fan shot leaves rising at 45 degrees.
        vec3_normalize(direction, Vec3{std::cos(f), 1.0f, std::sin(f)});
        // Each shot draws its own turn rate of turn_base to turn_base + 9 degrees; B's turn tail
        // uses 10 to 19, its solo 15 to 24.
        const float turn = static_cast<float>(turn_base + enemy_value() % 10) * k_degree;
        fire(actor, {.motion = k_fan_motion,
                     .effect_id = k_fan_body,
                     .pos = actor_position(actor),
                     .dir = vec3_to_d3dx(direction),
                     .speed = 0.025f,
                     .accel = accel,
                     .trail_effect_id = k_fan_trail,
                     .trail_period = 6,
                     .homing_period = 4,
                     .turn_rate = turn,
                     .motion_b = 30.0f,
                     .motion_c = motion_c});
    }
}

// ---- Small pieces -----------------------------------------------------------------------------------
// The ease of the climbs: t squared up to 1, then easing out to 2 at t = 2, held there beyond.
float ease(float t)
{
    // Clamped, so a climb running past 2 × ticks holds at the top. For example, t = 0.5 gives
    // 0.25, t = 1 gives 1, t = 1.5 gives 1.75 and t = 2 gives 2.
    t = std::clamp(t, 0.0f, 2.0f);
    return t < 1.0f ? t * t : 2.0f - (2.0f - t) * (2.0f - t);
}

// A climb over action marks: mark 1 starts it (the start tick in `start`), mark 2 rises from the
// saved height toward `top` over `ticks`, mark 3 holds the top. True at mark 3.
bool climb(GoActor& actor, const TrioWords& words, std::int32_t& start, float top, float ticks)
{
    // The marks are advanced by the action's animation script, and this code only moves mark 1 on
    // to 2. Until mark 1 comes, a climb leaves the height alone.
    AniScript& script = actor.script;
    const std::int32_t frame = actor.ai.tick_counter;
    float& hover = actor.ai.hover_params.hover_height;
    if (script.mark == 1) {
        script.mark = 2;
        start = frame;
    } else if (script.mark == 2) {
        // Because ease is halved, the height reaches the top only after 2 × ticks. For example,
        // from a saved height of 1 toward 8 over 31 ticks, it is 4.5 after 31 ticks and 8 after
        // 62.
        const float saved = words.saved_hover_height;
        hover = saved + (top - saved) * 0.5f * ease(static_cast<float>(frame - start) / ticks);
    } else if (script.mark == 3) {
        // Mark 3 snaps to the top whether or not the eased rise got there.
        hover = top;
        return true;
    }
    return false;
}

// Used wherever dead or nearly dead members must be left out: links in rescan, the gauge sum, the
// first living member and the leader in the joint attack.
bool living(const GoActor* actor)
{
    return actor != nullptr && (actor->flags & GO_FLAG_DEAD) == 0 && actor->status.hp >= 1.0f;
}

float height_above_ground(const GoActor& actor)
{
    return actor_position(actor).y - actor.ground_height;
}

// Writes the world matrix's translation and the hit shape's centre together, so the drawn body and
// its collision stay in one place; y is left untouched.
void set_x_z(GoActor& actor, float x, float z)
{
    actor.world._41 = actor.hit_shape.centre.x = x;
    actor.world._43 = actor.hit_shape.centre.z = z;
}

void request(GoActor& actor, std::int32_t action)
{
    actor.script.RequestAction(action, false);
}

// The action asked for, its mark from 0, unless it already plays.
void keep_requesting(GoActor& actor, std::int32_t action)
{
    // Skipped while the action already plays, so the mark the script has reached is not reset
    // every think; only a fresh request starts again from mark 0.
    if (enemy_action_playing(actor, action)) return;
    request(actor, action);
    actor.script.mark = 0;
}

// Asks the effect to stop if the handle still yields one, then empties the handle either way, so a
// second call does nothing.
void stop_aura(TrioWords& words)
{
    if (GoEffect* aura = words.aura.get()) aura->stop_request = 1;
    words.aura = {};
}

void shake(float amplitude)
{
    // The dives shake at 0.2 and the solo's dive at 0.4.
    camera_set_shake(20, amplitude, amplitude, 0.0f);
}

// An impact effect on the ground below the member.
void ground_effect(GoActor& actor, std::int32_t id, float scale)
{
    // Placed 0.05 above the member's ground height at its x and z, not at its flying height.
    const D3DXVECTOR3 at = actor_position(actor);
    enemy_start_effect(
        actor, id,
        {.point = D3DXVECTOR3(at.x, actor.ground_height + 0.05f, at.z), .scale = scale, .in_water = 0});
}

// The bounce off the ground after a dive: the dive's action runs to its landing mark and the member
// springs back.
void bounce(GoActor& actor)
{
    AniScript& script = actor.script;
    // If the dive action has not yet reached its landing mark, the script is run up to mark 3, so
    // the animation catches up with the landing the height test found.
    if (enemy_action_playing(actor, k_action_dive) && script.mark < 3) script.RunUntilMark(&actor, 3);
    // The push is reversed and cut to 0.3 of itself, plus 0.4 straight back from the facing. For
    // example, a push of (0, -1, 0) becomes (0, 0.3, 0) plus that backward step.
    actor.push_velocity = actor.push_velocity * -0.3f +
                          D3DXVECTOR3(-0.4f * std::cos(actor.facing), 0.0f, -0.4f * std::sin(actor.facing));
}

// ---- The members' steps ----------------------------------------------------------------------------
void spacing_a(GoActor& actor, TrioWords&, std::int32_t)
{
    // A keeps running at the target; inside 7 units it stands for 90 ticks at 240 per mille, and
    // otherwise keeps the run command but aims away from the target.
    actor.ai.target_mode = ACTOR_AIM_TARGET;
    enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(20, 20));
    if (enemy_distance(actor) >= 7.0f) return;
    if (enemy_per_mille(240))
        enemy_set_move(actor, ACTOR_CMD_STOP, 90);
    else
        actor.ai.target_mode = ACTOR_AIM_AWAY;
}

void spacing_b(GoActor& actor, TrioWords& words, std::int32_t)
{
    ActorAi& ai = actor.ai;
    // Called only when the member has no move command, so this branch is the think right after a
    // back-off's run ran out.
    if (words.spacing != 0) {
        ai.target_mode = ACTOR_AIM_AWAY;
        ai.move_command = ACTOR_CMD_STOP;
        words.spacing = 0;
    } else if (enemy_distance(actor) < 5.0f) {
        ai.target_mode = ACTOR_AIM_AWAY;
        enemy_set_move(actor, ACTOR_CMD_RUN, enemy_duration(30, 60));
        words.spacing = k_backing_off;
    } else if (enemy_per_mille(70)) {
        ai.target_mode = ACTOR_AIM_TARGET;
        enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(30, 75));
    } else {
        ai.target_mode = ACTOR_AIM_TARGET;
        enemy_set_move(actor, ACTOR_CMD_RUN, enemy_duration(10, 10));
    }
}

void spacing_c(GoActor& actor, TrioWords&, std::int32_t)
{
    // C runs at the target, but inside 3 units it runs away instead, and between 3 and 5 units it
    // stands.
    enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(10, 10));
    if (enemy_distance(actor) < 3.0f) {
        actor.ai.target_mode = ACTOR_AIM_AWAY;
        enemy_set_move(actor, ACTOR_CMD_RUN, enemy_duration(10, 10));
    } else if (enemy_distance(actor) < 5.0f) {
        enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(10, 20));
    }
}

// A's turn action: it climbs to 7.0 over its marks 1-3 and falls back after mark 4, stopping to
// turn at 90 - 30 m ticks of its command.
void tail_a(GoActor& actor, TrioWords& words, std::int32_t missing)
{
    constexpr float k_top = 7.0f;
    constexpr std::int32_t k_fall_ticks = 30;
    ActorAi& ai = actor.ai;
    // Runs on every think through trio_think, in any pattern, but acts only while A's turn action
    // (300) plays.
    if (!enemy_action_playing(actor, 300)) return;
    ai.target_mode = ACTOR_AIM_TARGET;
    // The stop comes once, on the tick the command timer reads exactly 90 - 30 × missing.
    if (ai.command_timer == 90 - 30 * missing) ai.move_command = ACTOR_CMD_STOP_TURN;
    const std::int32_t frame = ai.tick_counter;
    // Re-stamped on every think at mark 3, so at mark 4 the fall's count starts from the last tick
    // of mark 3.
    if (actor.script.mark == 3) words.rise_start = frame;
    if (actor.script.mark <= 3) {
        climb(actor, words, words.rise_start, k_top, 20.0f);
        return;
    }
    if (actor.script.mark != 4) return;
    // A huge sink speed lets the actual height follow the falling target height at once.
    ai.hover_params.sink_speed = words.saved_sink_speed * 1000.0f;
    const std::int32_t d = frame - words.rise_start;
    // After 30 ticks the fall stops writing; the saved height that trio_think restores each alert
    // think then stands.
    if (d >= k_fall_ticks) return;
    const float left = 1.0f - static_cast<float>(d) / static_cast<float>(k_fall_ticks);
    // The height falls from 7 with the square of the time left. Halfway through (d = 15, left =
    // 0.5) it is a quarter of the way from the saved height up to 7.
    ai.hover_params.hover_height =
        words.saved_hover_height + (k_top - words.saved_hover_height) * left * left;
}

// B's turn action throws a fan of homing shots at 170 - 25 m ticks of its command.
void tail_b(GoActor& actor, TrioWords&, std::int32_t missing)
{
    // Only while B's turn action (308) plays, and only on the one tick its command timer equals
    // 170 - 25 × missing.
    if (enemy_action_playing(actor, 308) && actor.ai.command_timer == 170 - 25 * missing)
        fire_fan(actor, 0.0025f, 10, 75.0f);
}

// C has no tail step.
void no_step(GoActor&, TrioWords&, std::int32_t) {}

// The solo's last volleys, each at mark 10 of the volley action.
bool volley_mark(GoActor& actor)
{
    // Setting the mark to 11 uses up mark 10, so each volley fires once even though the think runs
    // every tick while the mark holds.
    if (!enemy_action_playing(actor, k_action_volley) || actor.script.mark != 10) return false;
    actor.script.mark = 11;
    return true;
}

// The solo's end: its aura put out, the pattern over 150 ticks later.
void enter_solo_end(TrioWords& words)
{
    // Sub-state 8 is actor_trio_member_attack's default case, which counts second down from 150
    // and then ends the pattern and phase.
    words.turn = k_solo_end;
    words.second = 150;
    stop_aura(words);
}

// A volley action again while fewer than `volleys` have played, else the solo's end.
void next_volley(GoActor& actor, TrioWords& words, std::int32_t volleys)
{
    // words.second counts the volleys after the first. With volleys = 3, the action is set again
    // at second 0 and 1, and when the third ends, second is 2 and the solo moves to its end.
    if (enemy_action_playing(actor, k_action_volley)) return;
    if (words.second < volleys - 1) {
        ++words.second;
        actor.script.SetAction(k_action_volley);
    } else {
        enter_solo_end(words);
    }
}

// A: three times three shots at -20, 0 and +20 degrees off its facing.
void solo_a(GoActor& actor, TrioWords& words, std::int32_t)
{
    // Three shots per volley over three volleys: nine in all.
    if (volley_mark(actor)) {
        for (float off : {-20.0f, 0.0f, 20.0f}) {
            const float f = actor.facing + off * k_degree;
            fire(actor, {.motion = k_volley_motion,
                         .effect_id = k_volley_body,
                         .pos = actor_position(actor),
                         .dir = {std::cos(f), 0.0f, std::sin(f)},
                         .speed = 0.225f,
                         .accel = 0.02f,
                         .effect_time = 8.0f,
                         .motion_b = 30.0f,
                         .motion_c = 75.0f});
        }
    }
    next_volley(actor, words, 3);
}

// B: five fans of eight homing shots.
void solo_b(GoActor& actor, TrioWords& words, std::int32_t)
{
    // Five volleys of eight homing shots: forty in all.
    if (volley_mark(actor)) fire_fan(actor, 0.003f, 15, 65.0f);
    next_volley(actor, words, 5);
}

// C: one turn toward the target at thirty times its turn rate.
void solo_c(GoActor& actor, TrioWords& words, std::int32_t)
{
    // Any nonzero mark turns C's command into a stop-and-turn.
    if (actor.script.mark != 0) actor.ai.move_command = ACTOR_CMD_STOP_TURN;
    if (volley_mark(actor)) {
        // Headings use atan2(z, x), matching the cos/sin(facing) directions on x and z used
        // everywhere in this file.
        const float heading = math_atan2f(actor.ai.target_vector.z, actor.ai.target_vector.x);
        actor.facing = math_turn_toward(actor.ai.move_params.turn_rate * 30.0f, actor.facing, heading);
    }
    // C plays one volley action only: when it stops, the solo goes straight to its end, with no
    // next_volley repeat.
    if (!enemy_action_playing(actor, k_action_volley)) enter_solo_end(words);
}

// Rows A, B and C for kinds 60, 61 and 62; actor_kind60_think, actor_kind61_think and
// actor_kind62_think pass indexes 0, 1 and 2.
constexpr TrioMember k_trio_members[k_members] = {
    {.kind = 60,
     .turn_action = 300,
     .turn_time = {210, 30},
     .hand_over = 130,
     .turn_command = ACTOR_CMD_STOP,
     .first_action = ACTOR_ACTION_ATTACK,
     .first_command = ACTOR_CMD_STOP_TURN,
     .first_time = {90, 20},
     .second_action = 300,
     .second_reach = 10.0f,
     .second_command = ACTOR_CMD_STOP,
     .second_time = {210, 30},
     .ring_speeds = {0.1375f, 0.175f},
     .gather_x = 38.892f,
     .gather_z = 5.319f,
     .turn_factor = 0.2f,
     .move_factor = 0.0f,
     .resets_counter = true,
     .spacing = spacing_a,
     .tail = tail_a,
     .solo = solo_a},
    {.kind = 61,
     .turn_action = 308,
     .turn_time = {180, 25},
     .hand_over = 120,
     .turn_command = ACTOR_CMD_STOP_TURN,
     .first_action = ACTOR_ACTION_ATTACK,
     .first_command = ACTOR_CMD_STOP_TURN,
     .first_time = {90, 20},
     .second_action = 308,
     .second_reach = 14.0f,
     .second_command = ACTOR_CMD_STOP_TURN,
     .second_time = {180, 25},
     .ring_speeds = {0.175f, 0.1f},
     .gather_x = 32.123f,
     .gather_z = -5.208f,
     .turn_factor = 1.0f,
     .move_factor = 0.06f,
     .resets_counter = false,
     .spacing = spacing_b,
     .tail = tail_b,
     .solo = solo_b},
    {.kind = 62,
     .turn_action = ACTOR_ACTION_ATTACK2,
     .turn_time = {150, 20},
     .hand_over = 100,
     .turn_command = ACTOR_CMD_STOP,
     .first_action = ACTOR_ACTION_ATTACK2,
     .first_command = ACTOR_CMD_STOP,
     .first_time = {150, 20},
     .second_action = ACTOR_ACTION_ATTACK2,
     .second_reach = 5.0f,
     .second_command = ACTOR_CMD_STOP,
     .second_time = {150, 20},
     .ring_speeds = {0.1f, 0.1375f},
     .gather_x = 45.183f,
     .gather_z = -5.208f,
     .turn_factor = 1.0f,
     .move_factor = 0.0f,
     .resets_counter = false,
     .spacing = spacing_c,
     .tail = no_step,
     .solo = solo_c},
};

// The member index of the actor's kind; A for a kind outside the group.
std::int32_t member_of(const GoActor& actor)
{
    for (std::int32_t i = 0; i < k_members; ++i)
        if (k_trio_members[i].kind == actor.kind) return i;
    // Reached only by actors outside the three kinds, which then read and act as A.
    return 0;
}

std::int32_t cast_of(std::int32_t member)
{
    return enemy_cast_of(k_trio_members[member].kind);
}

// The member of the cast; -1 for another cast.
std::int32_t member_of_cast(std::int32_t cast)
{
    // Used by each_group_actor to sort pool actors into member slots by cast.
    for (std::int32_t i = 0; i < k_members; ++i)
        if (cast_of(i) == cast) return i;
    return -1;
}

// ---- The group ------------------------------------------------------------------------------------
// A view of a member's links: who is present and who leads.
struct TrioView {
    // Raw pointers copied from the links when the view is built. A view built before rescan or a
    // defeat keeps the old members until it is rebuilt.
    std::array<GoActor*, k_members> members{};

    explicit TrioView(const TrioWords& words)
    {
        for (std::int32_t i = 0; i < k_members; ++i)
            members[static_cast<std::size_t>(i)] = words.links[i].get();
    }
    GoActor* at(std::int32_t i) const { return members[static_cast<std::size_t>(i)]; }
    std::int32_t present() const
    {
        return static_cast<std::int32_t>(
            std::ranges::count_if(members, [](GoActor* m) { return m != nullptr; }));
    }
    std::int32_t missing() const { return k_members - present(); }
    bool all_present() const { return present() == k_members; }
    // A member leads when no lower-indexed member is present. For example, with A gone B leads,
    // and C leads only when A and B are both gone. The member itself need not be present.
    bool leads(std::int32_t member) const
    {
        for (std::int32_t i = 0; i < member; ++i)
            if (at(i) != nullptr) return false;
        return true;
    }
    // Visits present members in the order A, B, C.
    template <typename F> void each(F&& f) const
    {
        for (GoActor* m : members)
            if (m != nullptr) f(*m);
    }
};

// Every actor of the group's casts in the pool.
template <typename F> void each_group_actor(F&& f)
{
    // Includes dead actors of the three casts; each caller filters by the dead flag or by living.
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto& other = *static_cast<GoActor*>(g_pool_actor.active[i]);
        const std::int32_t member = member_of_cast(other.cast);
        if (member >= 0) f(other, member);
    }
}

bool ready(const GoActor& actor)
{
    // Both turn-target radii must be zero as well, so a member whose turn radius is set is not
    // ready.
    return actor.ai.tick_counter >= k_ready_ticks && actor.turn_target_a_radius_sq == 0.0f &&
           actor.turn_target_b_radius_sq == 0.0f;
}

// The links rescanned from the pool into every present member, their words from 0; n of them.
TrioView rescan(TrioWords& own)
{
    // If two actors share a cast, the later in the pool takes the slot. A slot whose cast has no
    // actor in the pool keeps its old link.
    each_group_actor([&](GoActor& other, std::int32_t member) {
        own.links[member] = living(&other) ? ObjHandle<GoActor>(&other) : ObjHandle<GoActor>();
    });
    const TrioView view(own);
    view.each([&](GoActor& member) {
        TrioWords& words = words_of(member);
        // Every present member gets the leader's links, and each of them, the leader included if
        // present, restarts its turn and second at 0.
        std::ranges::copy(own.links, words.links);
        words.turn = words.second = 0;
    });
    return view;
}

// A draw e of the span, drawn again while `again` holds.
template <typename F> std::int32_t draw_until(std::int32_t span, F&& again)
{
    // Rejection sampling. Each of choose's conditions leaves at least one value of its span
    // acceptable, so the loop ends.
    std::int32_t e = enemy_value() % span;
    while (again(e))
        e = enemy_value() % span;
    return e;
}

std::int32_t choose(std::int32_t present, const TrioCounter& counter)
{
    // Any running phase, the ring phase included, bars the gathering and the joint attacks when
    // all three are present.
    const bool phase = counter.phase != TRIO_PHASE_NONE;
    const std::int32_t choices = counter.choices;
    switch (present) {
    case 3: {
        // Two of eight draws each give turns, joint and free, and one each gives gathering and
        // pause. The gathering is also refused until four choices have been made since the last
        // one.
        std::int32_t e = draw_until(8, [&](std::int32_t v) {
            return ((v == 1 || v == 2 || v == 7) && phase) || (v == 1 && choices < 4);
        });
        // choose_pattern has already counted this choice, so with no phase running the sixth
        // choice since the last gathering or solo is always the gathering.
        if (!phase && choices >= 6) e = 1;
        constexpr std::int32_t k_by_e[] = {TRIO_TURNS_1, TRIO_GATHER,  TRIO_JOINT, TRIO_PAUSE,
                                           TRIO_FREE,    TRIO_TURNS_1, TRIO_FREE,  TRIO_JOINT};
        return k_by_e[e];
    }
    case 2: {
        // With two members left, dives are refused before the fourth choice and forced from the
        // seventh when no phase runs; rings and free attacks take two of six draws each.
        std::int32_t e = draw_until(6, [&](std::int32_t v) { return v == 1 && choices < 4; });
        if (!phase && choices >= 7) e = 1;
        constexpr std::int32_t k_by_e[] = {TRIO_RING,  TRIO_DIVES, TRIO_FREE,
                                           TRIO_PAUSE, TRIO_RING,  TRIO_FREE};
        return k_by_e[e];
    }
    case 1: {
        // With one member left, the solo is refused before the fifth choice and forced from the
        // seventh when no phase runs.
        std::int32_t e = draw_until(6, [&](std::int32_t v) { return v == 0 && choices < 5; });
        if (!phase && choices >= 7) e = 0;
        constexpr std::int32_t k_by_e[] = {TRIO_SOLO, TRIO_RING, TRIO_FREE, TRIO_PAUSE, TRIO_RING, TRIO_FREE};
        return k_by_e[e];
    }
    default:
        return TRIO_NONE;
    }
}

void set_up(std::int32_t pattern, const TrioView& view, TrioCounter& counter)
{
    switch (pattern) {
    case TRIO_TURNS_1: {
        // Picks one of three consecutive turn patterns, and one coin shared by every member picks
        // the order row of k_turn_slots. The early return leaves this pattern in place of the line
        // at the end.
        counter.pattern = TRIO_TURNS_1 + enemy_value() % 3;
        const std::int32_t coin = enemy_value() & 1;
        view.each([&](GoActor& member) { words_of(member).second = coin; });
        return;
    }
    case TRIO_GATHER:
    case TRIO_SOLO:
        counter.choices = 0;
        break;
    case TRIO_JOINT:
        counter.phase = TRIO_PHASE_JOINT;
        // Two joint attacks; actor_trio_sync_turn counts them down.
        counter.count = 2;
        break;
    case TRIO_PAUSE:
        view.each(
            [&](GoActor& member) { words_of(member).turn = enemy_duration(30, 45) - 15 * view.missing(); });
        break;
    case TRIO_FREE:
        view.each([&](GoActor& member) { words_of(member).turn = enemy_duration(120, 90); });
        break;
    case TRIO_DIVES:
        counter.phase = TRIO_PHASE_DIVES;
        // Four dives, alternating between the two remaining members.
        counter.count = 4;
        counter.choices = 0;
        break;
    default:
        break;
    }
    counter.pattern = pattern;
}

void choose_pattern(TrioWords& own, TrioCounter& counter)
{
    // A rescan on every choice keeps the links current before choosing; it also restarts every
    // present member's turn and second.
    const TrioView view = rescan(own);
    bool all_ready = true;
    view.each([&](GoActor& member) { all_ready = all_ready && ready(member); });
    // No choice until every present member is ready. The caller still stores the unchanged
    // counter.
    if (!all_ready || view.present() == 0) return;
    view.each([](GoActor& member) {
        TrioWords& words = words_of(member);
        words.turn = words.second = 0;
        // Cooldowns are cleared so the new pattern's first action is not held back by the last.
        member.ai.cooldown = 0;
    });
    counter.choices = std::min(counter.choices + 1, k_most_choices);
    set_up(choose(view.present(), counter), view, counter);
}

// The ring phase: a ring of 45 shots from above the arena's centre every 60 ticks of its count.
void ring_phase(GoActor& lead, TrioCounter& counter)
{
    constexpr float k_speed[] = {0.185f};
    // Called once per whole tick by the leader. Rings fire as the count passes 240, 180, 120, 60
    // and 0: five rings from the gathering's 300, the last on the tick the phase ends.
    counter.count = std::max(counter.count - 1, 0);
    if (counter.count == 0) counter.phase = TRIO_PHASE_NONE;
    if (counter.count % 60 != 0) return;
    fire_ring(lead, {.centre = {k_centre_x, k_centre_y + 0.5f, k_centre_z},
                     .directions = 45,
                     .jitter = 0.07f,
                     .offset_low = -0.6f,
                     .accel = -0.001f,
                     .speeds = k_speed});
}

// ---- The patterns ------------------------------------------------------------------------------------
constexpr std::int32_t k_turn_slots[3][2][k_members] = {
    {{0, 1, 2}, {0, 2, 1}},
    {{1, 0, 2}, {2, 0, 1}},
    {{1, 2, 0}, {2, 1, 0}},
};

// Stored at once, so members thinking later in the same tick already read no pattern.
void end_pattern(TrioCounter& counter)
{
    counter.pattern = TRIO_NONE;
    trio_counter_store(counter);
}

void end_pattern_and_phase(TrioCounter& counter)
{
    counter.phase = TRIO_PHASE_NONE;
    end_pattern(counter);
}

void turns(GoActor& actor, std::int32_t member, TrioWords& words, const TrioView& view, TrioCounter& counter)
{
    const TrioMember& row = k_trio_members[member];
    ActorAi& ai = actor.ai;
    // words.turn holds the group's current slot, plus 3 while this member's own turn is running.
    const std::int32_t slot = k_turn_slots[counter.pattern - TRIO_TURNS_1][words.second & 1][member];
    if (ai.cooldown == 0 && words.turn == slot) {
        const std::int32_t t = row.turn_time.at(view.missing());
        request(actor, row.turn_action);
        ai.target_mode = ACTOR_AIM_TARGET;
        enemy_set_move(actor, row.turn_command, t);
        // The member in the last slot, 2, waits its full time, so the pattern ends only after its
        // whole action.
        ai.cooldown = words.turn == 2 ? t : t - row.hand_over;
        words.turn += 3;
    }
    if (ai.cooldown == 0 && words.turn > 2) {
        words.turn -= 3;
        // With all three present, the member finishing its turn moves every member's slot on by
        // one; when the slot reaches 3 the pattern ends.
        if (view.all_present()) {
            bool last = false;
            view.each([&](GoActor& other) { last = ++words_of(other).turn == 3 || last; });
            if (last) end_pattern(counter);
        }
    }
    // With a member missing, the pattern ends when any member's command timer reaches 1.
    if (ai.command_timer == 1 && !view.all_present()) end_pattern(counter);
}

void gather(GoActor& actor, std::int32_t member, TrioWords& words, const TrioView& view, TrioCounter& counter)
{
    const TrioMember& row = k_trio_members[member];
    ActorAi& ai = actor.ai;
    const D3DXVECTOR3 point(row.gather_x, 0.0f, row.gather_z);
    // Every stage of the gathering steers by a set point rather than by the target.
    const auto toward = [&](const D3DXVECTOR3& p) {
        ai.target_mode = ACTOR_AIM_SET_POINT;
        ai.set_point = p;
    };
    const auto descend = [&] {
        toward(arena_centre());
        enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(30, 30));
        // A sink five times the saved speed brings each member down quickly to the height
        // trio_think restores.
        ai.hover_params.sink_speed = words.saved_sink_speed * 5.0f;
    };
    if (words.turn >= 3) actor.cast_flags |= k_still_bits;
    switch (words.turn) {
    case 0:
        toward(point);
        enemy_set_move(actor, ACTOR_CMD_STOP, 1);
        keep_requesting(actor, k_action_rise);
        // words.second serves as the climb's start tick; at mark 3 the member is at height 8.
        if (climb(actor, words, words.second, 8.0f, 31.0f)) words.turn = 1;
        break;
    case 1:
    case 2: {
        ai.hover_params.hover_height = 8.0f;
        toward(point);
        const D3DXVECTOR3 at = actor_position(actor);
        const float dx = point.x - at.x, dz = point.z - at.z;
        // 0.64 is 0.8 squared: a member counts as arrived within 0.8 units of its own gathering
        // point, measured flat.
        if (dx * dx + dz * dz > 0.64f) {
            enemy_set_move(actor, ACTOR_CMD_RUN_TO, 1);
            words.turn = 1;
            break;
        }
        // Once there, it aims at the arena's centre and waits at turn 2.
        ai.set_point = arena_centre();
        enemy_set_move(actor, ACTOR_CMD_STOP, 2);
        words.turn = 2;
        // The gathering needs all three present. When every member is at turn 2, all move to turn
        // 3 together.
        bool all_there = view.all_present();
        view.each([&](GoActor& other) { all_there = all_there && words_of(other).turn == 2; });
        if (all_there) view.each([](GoActor& other) { words_of(other).turn = 3; });
        break;
    }
    case 3:
        descend();
        // Ends the descent within 0.1 of the hover height, which trio_think resets to the saved
        // height on each alert think.
        if (height_above_ground(actor) < ai.hover_params.hover_height + 0.1f) words.turn = 4;
        break;
    case 4:
        descend();
        actor.facing = actor.attack_facing = enemy_heading_to(actor, arena_centre());
        request(actor, k_action_blast);
        enemy_set_move(actor, ACTOR_CMD_STOP, 480);
        // Whichever runs out first, cooldown or the 480-tick stop, ends the pattern in the default
        // case.
        ai.cooldown = enemy_duration(480, 25);
        words.second = 0;
        words.turn = 5;
        break;
    default:
        // 65 ticks after the blast action is requested, the blast effect appears and the ring
        // phase starts with a count of 300.
        if (++words.second == 65) {
            enemy_start_effect(actor, k_effect_blast, {.point = arena_centre()});
            counter.phase = TRIO_PHASE_RINGS;
            counter.count = 300;
            trio_counter_store(counter);
        }
        if (ai.cooldown == 0 || ai.command_timer == 0) end_pattern(counter);
        break;
    }
}

void pause_turns(GoActor& actor, TrioWords& words, TrioCounter& counter)
{
    actor.ai.target_mode = ACTOR_AIM_TARGET;
    enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(30, 30));
    // A member that starts with 0 ends the pause at once.
    if (words.turn != 0) --words.turn;
    if (words.turn == 0) end_pattern(counter);
}

// An attack of pattern 7 when near enough, out of it, ready by its cooldown, at its chance and
// facing the target.
bool free_attack(GoActor& actor, std::int32_t action, float reach, std::int32_t chance, std::int32_t command,
                 std::int32_t ticks)
{
    // Only the gate, the request and the cooldown live here; the counting down and the ending are
    // done by free_attacks.
    if (enemy_distance(actor) >= reach || enemy_action_playing(actor, action) || actor.ai.cooldown != 0 ||
        !enemy_per_mille(chance) || !enemy_facing_within(actor, ENEMY_FACING_45))
        return false;
    request(actor, action);
    enemy_set_move(actor, command, ticks);
    actor.ai.cooldown = enemy_duration(ticks, 25);
    return true;
}

void free_attacks(GoActor& actor, std::int32_t member, TrioWords& words, const TrioView& view,
                  TrioCounter& counter)
{
    const TrioMember& row = k_trio_members[member];
    const std::int32_t m = view.missing();
    if (words.turn != 0) {
        // Both attacks are tried on every think. A first attack that succeeds sets the cooldown,
        // so the second can only start on a think when the first did not.
        free_attack(actor, row.first_action, 12.0f, 200, row.first_command, row.first_time.at(m));
        // For example, with one member missing the second attack's chance is 140 per mille and A's
        // time is 180 ticks.
        free_attack(actor, row.second_action, row.second_reach, 60 + 80 * m, row.second_command,
                    row.second_time.at(m));
        --words.turn;
        return;
    }
    // Only the leader ends free attacks, and only once every present member's cooldown is zero.
    bool rested = view.leads(member);
    view.each([&](GoActor& other) { rested = rested && other.ai.cooldown == 0; });
    if (rested) end_pattern(counter);
}

// The first living member in the order A, B, C; null when none lives.
GoActor* first_living(const TrioView& view)
{
    // Checks life, not just presence, since a link may still hold a member that is dying.
    for (GoActor* m : view.members)
        if (living(m)) return m;
    return nullptr;
}

void ring_of_shots(GoActor& actor, std::int32_t member, TrioWords& words, const TrioView& view,
                   TrioCounter& counter)
{
    const TrioMember& row = k_trio_members[member];
    enemy_set_move(actor, ACTOR_CMD_STOP, 2);
    if (words.turn == 0) {
        if (words.second == 0) {
            request(actor, k_action_ring);
            // words.second serves first as the guard against a second request, then as the wait
            // after the ring, 25 ticks shorter for each missing member.
            words.second = enemy_duration(90, 30) - 25 * view.missing();
        }
        if (enemy_action_playing(actor, k_action_ring) && actor.script.mark == 1) {
            actor.script.mark = 2;
            words.turn = 1;
            // Both ring speeds are used once the enemy gauge's target is below a third of the
            // total counted by count_group_total.
            const bool low = g_hud_gauges[HUD_GAUGE_ENEMY].target < words.group_total / 3.0f;
            fire_member_ring(actor, std::span<const float>(row.ring_speeds, low ? 2 : 1), 0.09f);
        }
        return;
    }
    if (words.second > 0) --words.second;
    if (words.second > 0) return;
    GoActor* first = first_living(view);
    // The leader ends it when its wait runs out. So does any member whose first living member is
    // gone or is itself, or when that first member's turn is not 1.
    if (view.leads(member) || first == nullptr || first == &actor || words_of(*first).turn != 1)
        end_pattern(counter);
}

// ---- The think ------------------------------------------------------------------------------------
void start(GoActor& actor, const TrioMember& row)
{
    enemy_ai_start(actor);
    TrioWords& words = words_of(actor);
    ActorAi& ai = actor.ai;
    // Zeroes all of the member's words, links and heat included, before saving the base values the
    // patterns scale from.
    words = {};
    words.saved_turn_rate = ai.move_params.turn_rate;
    words.saved_hover_height = ai.hover_params.hover_height;
    words.saved_sink_speed = ai.hover_params.sink_speed;
    // Keeps the member active at all times.
    actor.cast_flags |= ACTOR_CAST_ALWAYS_ACTIVE;
    ai.hover_params.rise_speed = 0.3f;
    // Only A's row resets the flag, so a start of B or C alone leaves the group's running pattern
    // in place.
    if (row.resets_counter) play_flag(GF_TRIO_COUNTER) = 0;
    if (row.move_factor != 0.0f) ai.move_params.move_factor = row.move_factor;
    // The easy setting lowers DEF by 7.5 and ATK by 4.5.
    if (play_flag(GF_EASY) != 0) {
        actor.status.def -= 7.5f;
        actor.status.atk -= 4.5f;
    }
    // Members skip the idle state and start alert at once.
    actor_ai_set_alert(actor);
}

void count_group_total(TrioWords& words)
{
    // Runs on each think until the total is above 1, then never again. For example, three members
    // of 1000 maximum hit points give 3000.
    if (words.group_total > 1.0f) return;
    each_group_actor([&](GoActor& other, std::int32_t) {
        if ((other.flags & GO_FLAG_DEAD) == 0) words.group_total += other.status.max_hp;
    });
}

void run_pattern(GoActor& actor, std::int32_t member, TrioWords& words, const TrioView& view)
{
    // Each member reads the counter fresh on every think, so a pattern ended earlier in the tick
    // is already gone.
    TrioCounter counter = trio_counter();
    switch (counter.pattern) {
    case TRIO_GATHER:
        gather(actor, member, words, view, counter);
        break;
    case TRIO_JOINT:
        actor_trio_sync_turn(actor, member);
        break;
    case TRIO_PAUSE:
        pause_turns(actor, words, counter);
        break;
    case TRIO_FREE:
        free_attacks(actor, member, words, view, counter);
        break;
    case TRIO_RING:
        ring_of_shots(actor, member, words, view, counter);
        break;
    case TRIO_DIVES:
        actor_trio_member_step(actor, member);
        break;
    case TRIO_SOLO:
        actor_trio_member_attack(actor, member);
        break;
    case TRIO_NONE:
        break;
    // The three turn patterns are the values not listed above.
    default:
        turns(actor, member, words, view, counter);
        break;
    }
}

void update_gauge(GoActor& actor, TrioWords& words)
{
    const float hp = actor.status.hp;
    // Recomputed only when this member's own hit points changed since last time, and only once the
    // total is known.
    if (hp == words.last_hp || words.group_total <= 1.0f) return;
    words.last_hp = hp;
    float sum = 0.0f;
    each_group_actor([&](GoActor& other, std::int32_t) {
        if (living(&other)) sum += other.status.hp;
    });
    // The gauge shows the living members' summed hit points against the starting total.
    hud_gauge_set(actor.object_id, HUD_GAUGE_ENEMY, sum, words.group_total);
}

// Thrown off by a run of hits: the push, or a step back when it has none, turned at random about
// the vertical and lengthened to 1.5, the member facing back along it.
void throw_off(GoActor& actor, const TrioWords& words)
{
    D3DXVECTOR3 p = actor.push_velocity;
    // With almost no push, the direction is one unit straight back from the facing.
    if (D3DXVec3Dot(&p, &p) < 0.00001f) {
        p = {-std::cos(actor.facing), 0.0f, -std::sin(actor.facing)};
    } else {
        Vec3 unit;
        vec3_normalize(unit, vec3_from_d3dx(p));
        p = vec3_to_d3dx(unit);
    }
    const float heat = static_cast<float>(words.heat);
    // The random turn widens as heat grows: at 180 heat it is drawn from [-1.2, 2.0]. The result
    // is scaled to length 1.5.
    p = 1.5f * enemy_turned(p, math_rand_range(-heat / 150.0f, heat / 90.0f));
    actor.push_velocity = p;
    // The member faces back along its push, toward where it came from.
    actor.facing = math_atan2f(-p.z, -p.x);
}

void hit_heat(GoActor& actor, TrioWords& words)
{
    const bool hit = (actor.event_bits & ACTOR_EVENT_HIT_BURST) != 0;
    if (hit) {
        // A throw happens on a hit that brings heat above 150.
        words.heat += k_heat_per_hit;
        if (words.heat > k_heat_throw) throw_off(actor, words);
    }
    const bool hurt = enemy_action_playing(actor, ACTOR_ACTION_HURT);
    // Heat cools only on thinks when the member is not playing its hurt action.
    if (!hurt && words.heat > 0) --words.heat;
    // While heat stays above the limit, the still bits are cleared so the push moves the member,
    // and a hurt member keeps facing back along its push.
    if (words.heat > k_heat_throw) {
        actor.cast_flags &= ~k_still_bits;
        const D3DXVECTOR3& p = actor.push_velocity;
        if (hurt) actor.facing = math_atan2f(-p.z, -p.x);
    }
    if (!hit) return;
    actor_defeat_drops(actor, 1.5f, 2.0f);
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_sound_hit, at.x, at.y, at.z);
    // The burst bit is cleared after handling, so one burst counts once.
    actor.event_bits &= ~ACTOR_EVENT_HIT_BURST;
}

void trio_think(GoActor& actor, std::int32_t member)
{
    const TrioMember& row = k_trio_members[member];
    ActorAi& ai = actor.ai;
    TrioWords& words = words_of(actor);
    // A stunned member does nothing at all: no pattern, no tail, no gauge and no heat.
    if (actor.stun != 0) return;
    const bool turning = enemy_action_playing(actor, row.turn_action);
    // Recomputed from the saved rate on every think, so the factor never compounds.
    ai.move_params.turn_rate = words.saved_turn_rate * (turning ? row.turn_factor : 1.0f);
    if (ai.state != ACTOR_AI_INIT) count_group_total(words);
    if (ai.state == ACTOR_AI_ALERT) {
        // Every alert think resets height and sink speed. Patterns that need something else set it
        // again later in the same think.
        ai.hover_params.hover_height = words.saved_hover_height;
        ai.hover_params.sink_speed = words.saved_sink_speed * 2.0f;
    }
    // Cleared every think; gather sets them again from turn 3 within this think.
    actor.cast_flags &= ~k_still_bits;
    if (ai.state == ACTOR_AI_INIT)
        start(actor, row);
    else if (ai.state == ACTOR_AI_IDLE)
        actor_ai_set_alert(actor);
    const TrioView view(words);
    if (ai.state == ACTOR_AI_ALERT) {
        // A member not yet ready just runs about and sets no pattern.
        if (!ready(actor)) {
            enemy_set_move(actor, ACTOR_CMD_RUN, enemy_duration(20, 20));
            return;
        }
        // While the flag is 0, as A's start leaves it, members stand facing the target. The first
        // choice makes it nonzero, since choices becomes at least 1.
        if (trio_value(trio_counter()) == 0) {
            ai.target_mode = ACTOR_AIM_TARGET;
            ai.move_command = ACTOR_CMD_STOP;
            return;
        }
        // Spacing gives a member a move only when it has none, and the pattern may then override
        // it.
        if (ai.move_command == ACTOR_CMD_NONE) row.spacing(actor, words, view.missing());
        run_pattern(actor, member, words, view);
    }
    // Tail, gauge and heat run in every AI state once past the stun check, not just when alert.
    row.tail(actor, words, view.missing());
    update_gauge(actor, words);
    hit_heat(actor, words);
}

} // namespace

TrioCounter trio_counter()
{
    const std::int32_t value = play_flag(GF_TRIO_COUNTER);
    // A negative flag or pattern digits above 10 read as a default counter.
    if (value < 0 || value % k_count_unit > k_last_pattern) return {};
    return {.pattern = value % k_count_unit,
            .count = value / k_count_unit % 1000,
            .phase = value / k_phase_unit % 10,
            .choices = value / k_choices_unit % 10,
            .high = value / k_high_unit};
}

void trio_counter_store(const TrioCounter& counter)
{
    play_flag(GF_TRIO_COUNTER) = trio_value(counter);
}

// Each field is clamped to its digits. For example, pattern 7, count 5, phase 3, choices 2 and
// high 1 give 12300507.
std::int32_t trio_value(const TrioCounter& counter)
{
    const std::int64_t low = std::clamp(counter.pattern, 0, 99) +
                             std::int64_t{k_count_unit} * std::clamp(counter.count, 0, 999) +
                             std::int64_t{k_phase_unit} * std::clamp(counter.phase, 0, 9) +
                             std::int64_t{k_choices_unit} * std::clamp(counter.choices, 0, 9);
    // A high part of 215 or more, or 214 with large low digits, passes the int32 limit; only the
    // high part is then dropped.
    std::int64_t value = low + std::int64_t{k_high_unit} * std::max(counter.high, 0);
    // High digits that would carry the value past the flag's range are dropped, never wrapped.
    if (value > std::numeric_limits<std::int32_t>::max()) value = low;
    return static_cast<std::int32_t>(value);
}

void actor_trio_update_group(GoActor& actor, std::int32_t member)
{
    TrioWords& own = words_of(actor);
    // Only the leader, and only while its hit points are at least 1, chooses patterns and runs the
    // ring phase.
    if (!TrioView(own).leads(member) || actor.status.hp < 1.0f) return;
    TrioCounter counter = trio_counter();
    if (counter.pattern == TRIO_NONE) choose_pattern(own, counter);
    if (counter.phase == TRIO_PHASE_RINGS) ring_phase(actor, counter);
    // Stored on every call, whether or not anything changed.
    trio_counter_store(counter);
}

void actor_trio_sync_turn(GoActor& actor, std::int32_t member)
{
    // 0.3926991 is pi / 8. Every present member must face the target within it before each joint
    // attack.
    constexpr float k_facing = 0.3926991f;
    TrioWords& words = words_of(actor);
    ActorAi& ai = actor.ai;
    const TrioView view(words);
    TrioCounter counter = trio_counter();
    // Only the living leader counts down the joint attacks and ends the pattern.
    const bool lead = view.leads(member) && living(&actor);
    switch (words.turn) {
    case 0: {
        ai.target_mode = ACTOR_AIM_TARGET;
        enemy_set_move(actor, ACTOR_CMD_STOP, 1);
        bool facing = true;
        view.each([&](GoActor& other) { facing = facing && enemy_facing_within(other, k_facing); });
        if (!facing) return;
        words.turn = 1;
        if (lead) {
            // The leader counts an attack when the group has faced its target. For example, a
            // count of 2 gives an attack at 1 and a second at 0.
            counter.count = std::max(counter.count - 1, 0);
            trio_counter_store(counter);
        }
        return;
    }
    case 1:
        request(actor, ACTOR_ACTION_ATTACK);
        enemy_set_move(actor, ACTOR_CMD_STOP_TURN, 2);
        // Waits 45 ticks between joint attacks, or 120 after the last.
        words.second = counter.count != 0 ? 45 : 120;
        words.turn = 2;
        return;
    case 2:
        // The command timer is pinned at 2 so the hold never runs out while the wait counts down.
        ai.command_timer = 2;
        ai.move_command =
            enemy_action_playing(actor, ACTOR_ACTION_ATTACK) ? ACTOR_CMD_STOP_TURN : ACTOR_CMD_STOP;
        if (--words.second > 0) return;
        if (counter.count != 0) {
            words.turn = 0;
            return;
        }
        words.turn = 3;
        if (lead) end_pattern_and_phase(counter);
        return;
    default:
        return;
    }
}

void actor_trio_member_step(GoActor& actor, std::int32_t member)
{
    TrioWords& words = words_of(actor);
    ActorAi& ai = actor.ai;
    AniScript& script = actor.script;
    const TrioView view(words);
    TrioCounter counter = trio_counter();
    // The first diver is A, or B when A is gone.
    const bool first = member == 0 || (member == 1 && view.at(0) == nullptr);
    switch (words.turn) {
    case 0: {
        // With 4 dives the first diver dives at counts 4 and 2 and the other at 3 and 1, so they
        // alternate.
        const bool acts = first ? counter.count != 0 && counter.count % 2 == 0 : counter.count % 2 == 1;
        if (!acts) break;
        ai.target_mode = ACTOR_AIM_TARGET;
        enemy_set_move(actor, ACTOR_CMD_STOP, 1);
        keep_requesting(actor, k_action_rise);
        if (!climb(actor, words, words.second, 7.0f, 31.0f)) break;
        words.turn = 1;
        script.SetAction(k_action_dive);
        // Counting the dive as it starts lets the other member act on the next count.
        counter.count = std::max(counter.count - 1, 0);
        trio_counter_store(counter);
        // After the last dive, this 180-tick wait runs down before the pattern ends.
        words.second = 180;
        break;
    }
    case 1:
        if (script.mark == 0) {
            ai.target_mode = ACTOR_AIM_TARGET;
            ai.hover_params.hover_height = 7.0f;
            enemy_set_move(actor, ACTOR_CMD_STOP, 1);
            break;
        }
        ai.target_mode = ACTOR_AIM_AHEAD;
        ai.hover_params.sink_speed = words.saved_sink_speed * 17.5f;
        ai.hover_params.hover_height = 0.0f;
        // Landing comes when under 0.3 above the ground or when the dive action has stopped.
        if (height_above_ground(actor) >= 0.3f && enemy_action_playing(actor, k_action_dive)) break;
        shake(0.2f);
        ground_effect(actor, k_effect_dive, 0.5f);
        bounce(actor);
        words.turn = 2;
        break;
    default:
        ai.target_mode = ACTOR_AIM_TARGET;
        ai.hover_params.hover_height = 3.5f;
        // The member rises to 3.5 until the dive action finishes, then waits for its next turn.
        if (!enemy_action_playing(actor, k_action_dive)) words.turn = 0;
        break;
    }
    // While dives remain, no member ends the pattern.
    if (counter.count != 0) return;
    ai.move_command = ACTOR_CMD_STOP;
    // Either member may reach zero first and end the dives and their phase.
    if (--words.second <= 0) end_pattern_and_phase(counter);
}

void actor_trio_member_attack(GoActor& actor, std::int32_t member)
{
    constexpr float k_triple_speeds[] = {0.1375f, 0.175f, 0.1f};
    const TrioMember& row = k_trio_members[member];
    TrioWords& words = words_of(actor);
    ActorAi& ai = actor.ai;
    AniScript& script = actor.script;
    const std::int32_t sub = words.turn;
    // Set to 1 below the solo's end and 0 from it; actor_trio_after_steps sets it to 1 again after
    // the step.
    script.switches[ANI_SWITCH_NO_REACTION] = sub < k_solo_end ? 1 : 0;
    const auto hold = [&] {
        ai.target_mode = ACTOR_AIM_TARGET;
        enemy_set_move(actor, ACTOR_CMD_STOP, 2);
    };
    switch (sub) {
    case 0:
        stop_aura(words);
        words.aura =
            ObjHandle<GoEffect>(enemy_start_effect(actor, k_effect_aura, {.in_water = 0, .attach = true}));
        script.SetAction(k_action_rise);
        words.turn = 1;
        break;
    case 1:
        ai.target_mode = ACTOR_AIM_AHEAD;
        enemy_set_move(actor, ACTOR_CMD_STOP, 1);
        keep_requesting(actor, k_action_rise);
        // The solo climbs to 15 and, on reaching the top, moves over the arena's centre and starts
        // its dive.
        if (!climb(actor, words, words.second, 15.0f, 31.0f)) break;
        words.turn = 2;
        script.SetAction(k_action_dive);
        set_x_z(actor, k_centre_x, k_centre_z);
        ai.target_mode = k_aim_from_above;
        ai.move_command = ACTOR_CMD_STOP;
        break;
    case 2:
        // Kept off the ground and unpushed for the whole dive.
        actor.on_ground = 0;
        actor.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        ai.target_mode = k_aim_from_above;
        enemy_set_move(actor, ACTOR_CMD_RUN, 1);
        // Holds at 7 until the dive action's first mark, then drops at 25 times the saved sink
        // speed.
        if (script.mark == 0) {
            ai.hover_params.hover_height = 7.0f;
            ai.move_command = ACTOR_CMD_STOP;
        } else {
            ai.hover_params.sink_speed = words.saved_sink_speed * 25.0f;
            ai.hover_params.hover_height = 0.0f;
            if (height_above_ground(actor) < 0.3f || !enemy_action_playing(actor, k_action_dive)) {
                shake(0.4f);
                ground_effect(actor, k_effect_solo_dive, 0.75f);
                bounce(actor);
                words.turn = 3;
                words.second = 0;
            }
        }
        // Starts the dive action again if it ends before the landing.
        if (words.turn != 3 && !enemy_action_playing(actor, k_action_dive)) script.SetAction(k_action_dive);
        break;
    case 3:
        hold();
        // Three ring actions are requested, as second goes from 1 to 3. When the third ends,
        // second reaches 4 and the solo moves on: 90 shots in all.
        if (words.second >= 4) {
            words.turn = 4;
            words.second = 20;
        } else if (!enemy_action_playing(actor, k_action_ring) && ++words.second < 4) {
            request(actor, k_action_ring);
        }
        if (enemy_action_playing(actor, k_action_ring) && script.mark == 1) {
            script.mark = 2;
            // Three speeds along each of 30 directions.
            fire_member_ring(actor, k_triple_speeds, 0.1f);
        }
        break;
    case 4:
        hold();
        if (--words.second > 0) break;
        // Sub-states 5, 6 and 7 each run one member's own solo step, through row.solo below.
        words.turn = 5 + member;
        script.SetAction(k_action_volley);
        script.mark = 0;
        words.second = 0;
        break;
    case 5:
    case 6:
    case 7:
        row.solo(actor, words, 0);
        break;
    default: {
        enemy_set_move(actor, ACTOR_CMD_STOP, 2);
        // words.second counts down from 150, set by enter_solo_end.
        if (--words.second > 0) break;
        TrioCounter counter = trio_counter();
        end_pattern_and_phase(counter);
        break;
    }
    }
}

void actor_kind60_think(GoActor& actor)
{
    trio_think(actor, 0);
}

void actor_kind61_think(GoActor& actor)
{
    trio_think(actor, 1);
}

void actor_kind62_think(GoActor& actor)
{
    trio_think(actor, 2);
}

void actor_trio_before_steps(GoActor& actor)
{
    // Runs once per whole tick, before the steps, for every member past its init state; only the
    // leader goes further.
    if (g_whole_tick && actor.ai.state != ACTOR_AI_INIT) actor_trio_update_group(actor, member_of(actor));
}

void actor_trio_defeat(GoActor& actor)
{
    // The bookkeeping runs only on the first defeat tick; the defeat step runs on every one.
    if (actor.defeat_counter == 0) {
        const std::int32_t member = member_of(actor);
        TrioWords& words = words_of(actor);
        const TrioView view(words);
        TrioCounter counter = trio_counter();
        bool moving = false;
        view.each([&](GoActor& other) { moving = moving || other.ai.command_timer != 0; });
        const bool turns_moving =
            counter.pattern >= TRIO_TURNS_1 && counter.pattern <= TRIO_TURNS_3 && moving;
        // Free attacks, rings, and turns with a command still running keep their pattern; anything
        // else is cleared unless the ring phase runs.
        const bool kept = counter.pattern == TRIO_FREE || counter.pattern == TRIO_RING || turns_moving;
        if (counter.phase != TRIO_PHASE_RINGS && !kept) {
            counter.pattern = TRIO_NONE;
            counter.phase = TRIO_PHASE_NONE;
        }
        GoActor* other_left = nullptr;
        std::int32_t others = 0;
        for (std::int32_t i = 0; i < k_members; ++i) {
            if (i == member || view.at(i) == nullptr) continue;
            ++others;
            other_left = view.at(i);
        }
        // When exactly one other member remains, it gets the solo at once, starting from sub-state
        // 0 with no cooldown.
        if (others == 1) {
            TrioWords& left = words_of(*other_left);
            left.turn = left.second = 0;
            other_left->ai.cooldown = 0;
            counter.pattern = TRIO_SOLO;
            counter.choices = 0;
        }
        view.each([&](GoActor& other) {
            // The fallen member is removed from every other present member's links, so their views
            // see one fewer member.
            if (&other != &actor) words_of(other).links[member] = {};
        });
        stop_aura(words);
        trio_counter_store(counter);
    }
    enemy_defeat_step(actor);
}

void actor_trio_after_steps(GoActor& actor)
{
    // Clamps x into the arena after movement and keeps the hit shape in step.
    set_x_z(actor, std::clamp(actor.world._41, k_x_min, k_x_max), actor.world._43);
    // An action starting in the step clears its switches after the think set them: the solo keeps
    // its member from flinching on those ticks too.
    if (g_whole_tick && actor.status.hp >= 1.0f && trio_counter().pattern == TRIO_SOLO &&
        words_of(actor).turn < k_solo_end)
        actor.script.switches[ANI_SWITCH_NO_REACTION] = 1;
}
