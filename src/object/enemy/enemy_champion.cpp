// The lane champion, kind 70: a large fighter that keeps to one lane and faces
// only along x. It hops, leaps, breathes a stream of attacking sparks, dives
// from the air with a shake, flies bouncing across the arena when badly hurt
// and summons runners that cross the lane; the runners are ordinary casts made
// to run its AI state 4, and its defeat removes them.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_screen_fx.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace {

// The AI's word block, read through actor.ai.words; the champion and each runner hold their own.
// The runner step reads phase and fade_counter from the runner's block, not the champion's.
struct Kind70Words {
    std::int32_t sub_state; // of AI state 2
    std::int32_t phase;     // the step within the sub-state; the summon's tick count
    // Set when a flight ends in a dive. While it is set, dive_step stops instead of running, alert
    // does not force a run in the air, and dive_rise lays the champion dazed instead of waiting to
    // rise.
    std::int32_t dive_from_flight;
    // The displacement added to the world matrix each think of a flight; flight_step flips its x
    // or y word at a bound.
    D3DXVECTOR3 flight_velocity;
    float remembered_vertical_speed; // of the leap
    std::int32_t summon_side;        // 0: the runners start on the +x side, 1 the -x side
    // The summon tick at which the next runner is made: held at 60, then raised by 7 to 19 after
    // each spawn.
    std::int32_t next_spawn;
    // 0 keeps the summon silent. The summon sets it to 1, and summon_sound counts it up to 401,
    // where it stays. Sounds play only while it lies between 61 and 399.
    std::uint32_t summon_sound_counter;
    std::int32_t fade_counter; // a runner's ticks
    // Handed to enemy_show_gauge each think.
    float last_shown_hp;
};

constexpr float k_pi = std::numbers::pi_v<float>;
// Compared with a squared wrapped angle, so that a*a >= this means |a| >= pi/2 without taking
// fabs.
constexpr float k_right_angle_sq = 2.4674013f; // (pi/2) squared

// Its actions beside the shared ones.
constexpr std::int32_t k_jump_top = 300, k_leap = 301, k_dive = 302, k_landing = 303, k_flight = 304;
// Played through the summon's opening; the summon waits until it is playing before counting.
constexpr std::int32_t k_summon_pose = 305;

// The values index k_sub_steps. Value 7 has no entry, so sub_state_step sends it, and any value
// out of range, back to k_face.
enum SubState : std::int32_t {
    k_face = 0,
    k_choose = 1,
    k_hop = 2,
    k_jump_attack = 3,
    k_breath = 4,
    k_leap_at = 5,
    k_strike = 6,
    k_run = 8,
    k_dive_down = 9,
    k_fly = 10,
    k_summon = 11,
};

// Its effects and sounds.
constexpr std::int32_t k_breath_sparks = 170, k_breath_flame = 56, k_landing_burst = 378, k_daze_stars = 37;
constexpr std::int32_t k_flight_streak = 250, k_runner_portal = 304, k_runner_trail = 57;
constexpr std::int32_t k_landing_sound = 396, k_bounce_sound = 402, k_summon_sound = 288;

// For AI ticks 0 to 8 it is made unhittable each think; at tick 9 it is made hittable once and
// then left alone.
constexpr std::int32_t k_hittable_from = 9; // AI ticks
// The think's after-steps clamp its z to at most this value, and choose_step steers it back toward
// -z when it stands above it.
constexpr float k_lane_z = -8.0f;

struct Think {
    GoActor& actor;
    Kind70Words& words;
    float distance; // horizontal, to the hero; infinite without one
    // scene_difficulty_index(). It lengthens or shortens timers and flight speed, and adds breath
    // flames and runner hops.
    std::int32_t d;
};

// With max_hp 200, 100 HP still counts. choose_attack's own test uses a strict > instead.
bool half_hp_or_more(const GoActor& actor)
{
    return actor.status.hp >= actor.status.max_hp * 0.5f;
}

// Sets only the command, with no timer, so every sub-step that wants it repeats it each think.
void stop(GoActor& actor)
{
    actor.ai.move_command = ACTOR_CMD_STOP_TURN;
}

void run(GoActor& actor)
{
    actor.ai.move_command = ACTOR_CMD_RUN;
}

bool playing(const GoActor& actor, std::int32_t action)
{
    return enemy_action_playing(actor, action);
}

// A facing of exactly pi/2 gives a cosine of 0 and counts as +x.
float facing_x(const GoActor& actor)
{
    return std::cos(actor.facing) >= 0.0f ? 1.0f : -1.0f;
}

// Along x only: 0 or pi, whichever the facing's cosine points to.
void keep_on_axis(GoActor& actor)
{
    actor.facing = facing_x(actor) > 0.0f ? 0.0f : k_pi;
}

// Its own turns come whatever delay its stops leave: the stop of every think would
// otherwise take each turn, and it would stand facing off its lane for ever.
void turn_to(GoActor& actor, float angle, float factor)
{
    // turn_delay is zeroed only for this call and then restored, so the stops' delay still holds
    // for other turns.
    const std::int32_t kept = std::exchange(actor.ai.turn_delay, 0);
    actor_turn_toward(D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle)), actor,
                      factor * actor.ai.move_params.turn_rate);
    actor.ai.turn_delay = kept;
}

// The side of the hero: pi when the wrapped heading to it lies a right angle or
// more off 0.
float hero_side(const GoActor& actor)
{
    // With no hero it picks 0 (+x).
    if (g_player == nullptr) return 0.0f;
    // For example, a heading of 1.75 gives a*a = 3.06 >= 2.47, so pi; a heading of 1.0 gives 1.0,
    // so 0.
    const float a = math_angle_diff(enemy_heading_to(actor, actor_position(*g_player)), 0.0f);
    return a * a >= k_right_angle_sq ? k_pi : 0.0f;
}

void face_hero_side(GoActor& actor)
{
    actor.facing = hero_side(actor);
}

// The hero lies ahead along x: the facing's cosine and the x distance agree (or
// the hero stands level with it).
bool hero_ahead(const GoActor& actor)
{
    // With no hero this is false, so land() then picks k_face through its own null test.
    if (g_player == nullptr) return false;
    return std::cos(actor.facing) * (actor_position(*g_player).x - actor_position(actor).x) >= 0.0f;
}

// A segment from 1 above its position, reach long along +x or -x; it ignores z and any facing off
// the axis.
bool wall_along_x(const GoActor& actor, float reach)
{
    HitSegment record;
    return enemy_segment_hit(actor_position(actor) + D3DXVECTOR3(0.0f, 1.0f, 0.0f),
                             D3DXVECTOR3(facing_x(actor) * reach, 0.0f, 0.0f), record);
}

// The z word of the carry velocity 0.5 toward a hero more than 0.75 off its z.
void carry_toward_hero(GoActor& actor)
{
    if (g_player == nullptr) return;
    const float dz = actor_position(*g_player).z - actor_position(actor).z;
    // Only the z word is set, and only to ±0.5. Within 0.75 the word is left as it was: dz = 2
    // gives 0.5, while dz = -0.5 changes nothing.
    if (std::fabs(dz) > 0.75f) actor.carry_velocity.z = dz > 0.0f ? 0.5f : -0.5f;
}

void launch(GoActor& actor)
{
    enemy_hop(actor, 0.3f);
    // Records 0.3 as the previous vertical speed together with the hop.
    actor.previous_vertical_speed = 0.3f;
}

void land(Think& t)
{
    stop(t.actor);
    // With the hero behind along x, k_run carries it away along its facing until a wall lies
    // within 3, or until the hero is both behind and more than 7 off.
    t.words.sub_state = hero_ahead(t.actor) || g_player == nullptr ? k_face : k_run;
}

void go_to(Think& t, std::int32_t sub_state)
{
    t.words.sub_state = sub_state;
    // Resetting phase makes the new sub-state start from its own step 0.
    t.words.phase = 0;
}

// On to the stop mark while the action that holds it still plays. Once that
// action has ended its state is cleared (no stop mark), and no action it plays
// then holds the mark: the run would loop through it until the script's guard
// ended the game.
void run_to_stop_mark(GoActor& actor, std::int32_t holder)
{
    // Only while the holder still plays and a stop mark is set; stop_mark -1 means none.
    if (!playing(actor, holder) || actor.script.stop_mark < 0) return;
    actor.script.RunUntilMark(&actor, actor.script.stop_mark);
}

// ---- The pick of an attack
// -----------------------------------------------------------------------

std::int32_t coin_of_strike_or_breath()
{
    return (enemy_value() & 1) != 0 ? k_strike : k_breath;
}

std::int32_t pick_attack(const Think& t)
{
    const bool half = half_hp_or_more(t.actor);
    if (t.distance >= 4.0f) {
        // Far off: at half HP or more, r < 300 splits evenly into strike, breath and leap. Below
        // half, r < 375, so r from 300 to 374 summons: 75/375, one time in five.
        const std::int32_t r = enemy_value() % (half ? 300 : 375);
        if (r < 100) return k_strike;
        if (r < 200) return k_breath;
        return r < 300 || half ? k_leap_at : k_summon;
    }
    // Reached only when distance < 4, which is finite only with a hero, so g_player is set here.
    const float vs = g_player->vertical_speed;
    const float dz = actor_position(*g_player).z - actor_position(t.actor).z;
    // The hero is rising. dz is signed, so a hero at a lower z counts as under 1: a strike or
    // breath, 50/50. At 3 or more it runs; between 1 and 3 it leaps.
    if (g_player->on_ground == 0 && vs >= 0.1f) {
        if (dz < 1.0f) return enemy_value() % 200 < 100 ? k_strike : k_breath;
        return dz >= 3.0f ? k_run : k_leap_at;
    }
    // The hero is near the top of a jump (vertical speed between -0.1 and 0.1). r % 150 > 99 holds
    // for 50 of 150 values, so one time in three it leaps and otherwise it breathes.
    if (g_player->on_ground == 0 && vs > -0.1f) {
        if (dz >= 3.0f) return k_leap_at;
        return enemy_value() % 150 > 99 ? k_leap_at : k_breath;
    }
    // The hero is on the ground or falling: an even coin.
    return coin_of_strike_or_breath();
}

// ---- The sub-states
// ------------------------------------------------------------------------------

void face_step(Think& t)
{
    // Turns at four times its rate toward the hero's side each think. Phase is cleared so that
    // later sub-states start fresh.
    GoActor& actor = t.actor;
    stop(actor);
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    t.words.phase = 0;
    const float side = hero_side(actor);
    turn_to(actor, side, 4.0f);
    // Within pi/16 of the side it moves on to choosing.
    if (std::fabs(math_angle_diff(actor.facing, side)) < k_pi / 16.0f) t.words.sub_state = k_choose;
}

void choose_attack(Think& t)
{
    GoActor& actor = t.actor;
    if (t.distance < 5.0f && actor.on_ground != 0) {
        // For example, above half HP: x = 250 and r < 950, so 250/950 jump attacks, 200/950 hops
        // and the rest go to pick_attack. Below half, 500 of 1200 are jump attacks.
        const std::int32_t x = actor.status.hp > actor.status.max_hp * 0.5f ? 250 : 500;
        const std::int32_t r = enemy_value() % (700 + x);
        // A wall within 8 along x rules out both jumps and leaves only pick_attack.
        const bool wall = wall_along_x(actor, 8.0f);
        if (r < x && !wall)
            go_to(t, k_jump_attack);
        else if (r < x + 200 && !wall)
            go_to(t, k_hop);
        else
            go_to(t, pick_attack(t));
    } else if (t.distance >= 5.0f && actor.ai.cooldown == 0 && actor.on_ground != 0) {
        actor.ai.cooldown = 10;
        // Reached only from 5 to 6 off, since choose_step calls this only within 6. It re-arms a
        // 10-tick cooldown and picks with chance 350/1000.
        if (enemy_per_mille(350)) go_to(t, pick_attack(t));
    }
}

void choose_step(Think& t)
{
    GoActor& actor = t.actor;
    ActorAi& ai = actor.ai;
    ai.target_mode = ACTOR_AIM_AHEAD;
    const bool stopped = ai.move_command == ACTOR_CMD_STOP_TURN;
    // A band between 6 and 7: once stopped, it runs again only beyond 7, so it does not flicker
    // between stop and run.
    if (t.distance <= 6.0f)
        stop(actor);
    else if (!stopped || t.distance > 7.0f)
        run(actor);
    // Stopped but off the lane (z above -8): it turns toward -z (angle -pi/2) and runs, skipping
    // both the axis snap and the attack choice this think.
    if (ai.move_command == ACTOR_CMD_STOP_TURN && actor_position(actor).z > k_lane_z) {
        turn_to(actor, -k_pi / 2.0f, 1.0f);
        run(actor);
        return;
    }
    keep_on_axis(actor);
    if (t.distance <= 6.0f) choose_attack(t);
}

// Phase 0 repeats the jump request until the jump plays. Phase 1 lands on a mark, or on the jump's
// end, once it is on the ground.
void hop_step(Think& t)
{
    GoActor& actor = t.actor;
    run(actor);
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    if (t.words.phase == 0) {
        actor.script.RequestAction(ACTOR_ACTION_JUMP, false);
        if (playing(actor, ACTOR_ACTION_JUMP)) {
            t.words.phase = 1;
            actor.ai.cooldown = enemy_duration(60, 30);
        }
    } else if ((actor.script.mark != 0 || !playing(actor, ACTOR_ACTION_JUMP)) && actor.on_ground != 0) {
        stop(actor);
        t.words.phase = 0;
        land(t);
    }
}

// At the jump's top: the dive, or a fall to try again, or below half HP now and
// then the flight.
void jump_attack_choice(Think& t)
{
    GoActor& actor = t.actor;
    const std::int32_t p = hero_ahead(actor) ? 750 : 300;
    // Below half HP, 250/1000 of choices fly. Otherwise it dives with chance 750/1000 if the hero
    // is ahead and 300/1000 if not, and else falls through phase 3.
    if (half_hp_or_more(actor) || !enemy_per_mille(250)) {
        if (enemy_per_mille(p)) {
            actor.script.RequestAction(k_dive, false);
            go_to(t, k_dive_down);
            launch(actor);
            face_hero_side(actor);
        } else {
            t.words.phase = 3;
            launch(actor);
        }
        return;
    }
    actor.script.RequestAction(k_flight, false);
    go_to(t, k_fly);
    launch(actor);
    // The flight's set-up.
    const float f = math_angle_diff(actor.facing, 0.0f);
    actor.facing = f * f >= k_right_angle_sq ? k_pi : 0.0f;
    const EnemyMoveParams& move = actor.ai.move_params;
    // For example, run_speed 1, move_factor 0.25 and d = 0 give s = 0.5.
    const float s = move.run_speed * move.move_factor * (2.0f + 0.5f * static_cast<float>(t.d));
    // e is measured from the vertical: sin(e)·s goes along the facing and cos(e)·s goes up. For e
    // near 0.785 both parts are about 0.71·s.
    const float e = math_rand_range(0.6853982f, 0.8853982f);
    const float h = std::fabs(std::sin(e) * s);
    t.words.flight_velocity =
        D3DXVECTOR3(std::cos(actor.facing) * h, std::cos(e) * s, std::sin(actor.facing) * h);
    // With d = 0 the flight lasts 330 to 659 ticks. The cooldown adds 75 - 35·d plus 0 to 29.
    actor.ai.command_timer = 330 - 45 * t.d + enemy_value() % 330;
    actor.ai.cooldown = actor.ai.command_timer + 75 - 35 * t.d + enemy_value() % 30;
}

void jump_attack_step(Think& t)
{
    GoActor& actor = t.actor;
    AniScript& script = actor.script;
    run(actor);
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    switch (t.words.phase) {
    // Phase 0 asks for the jump, 1 waits for the top, 2 waits for mark 1 to choose, 3 falls to
    // stop mark 2, 4 lands to stop mark 3, and 5 returns to phase 2.
    case 0:
        // After the request, whose action start clears the switches.
        script.RequestAction(ACTOR_ACTION_JUMP, false);
        script.switches[ANI_SWITCH_JUMPED] = 1;
        if (playing(actor, ACTOR_ACTION_JUMP)) {
            t.words.phase = 1;
            actor.ai.command_timer = 60;
            actor.ai.cooldown = enemy_duration(60, 30);
        }
        break;
    case 1:
        if (!playing(actor, ACTOR_ACTION_JUMP)) {
            // The jump ended before its top, so it asks again.
            t.words.phase = 0;
        } else if (actor.on_ground == 0 && actor.vertical_speed < 0.01f) {
            // In the air with vertical speed under 0.01: the top of the jump.
            script.RequestAction(k_jump_top, false);
            if (playing(actor, k_jump_top)) {
                // The mark that run_to_stop_mark runs on to in phase 3.
                script.stop_mark = 2;
                t.words.phase = 2;
            }
        }
        break;
    case 2:
        if (playing(actor, k_jump_top) && script.mark == 1) jump_attack_choice(t);
        break;
    case 3:
        if (script.mark != 0 && actor.vertical_speed < 0.01f) {
            run_to_stop_mark(actor, k_jump_top);
            script.stop_mark = 3;
            t.words.phase = 4;
        }
        break;
    case 4:
        if (actor.on_ground != 0) {
            run_to_stop_mark(actor, k_jump_top);
            // Past the landing mark, no stop mark holds.
            script.stop_mark = -1;
            t.words.phase = 5;
        }
        break;
    case 5:
        if (actor.on_ground != 0) {
            stop(actor);
            t.words.phase = 2;
            // Grounded with mark 1 at phase 2, the check below matches in this same think and
            // lands it.
            script.mark = 1;
        }
        break;
    default:
        break;
    }
    // The sub_state test skips this once jump_attack_choice has gone on to a dive or a flight,
    // whose go_to also reset phase to 0.
    if (t.words.sub_state == k_jump_attack && t.words.phase <= 2 && script.mark != 0 &&
        actor.on_ground != 0) {
        stop(actor);
        script.stop_mark = -1;
        t.words.phase = 0;
        land(t);
    }
}

// The breath's flames on its matrix, one to three by difficulty, 0.6 apart
// ahead of its mouth.
void breath_flames(Think& t)
{
    GoActor& actor = t.actor;
    // i runs from 1 to d + 1, so the flames sit 0.6, 1.2, … ahead, 0.8 up.
    for (std::int32_t i = 1; i <= t.d + 1; ++i) {
        const float reach = 0.6f * static_cast<float>(i);
        enemy_start_effect(
            actor, k_breath_flame,
            {.attach = true,
             .offset = {reach * std::cos(actor.facing), 0.8f, reach * std::sin(actor.facing)}});
    }
}

void breath_step(Think& t)
{
    GoActor& actor = t.actor;
    stop(actor);
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    if (t.words.phase == 0) {
        actor.script.RequestAction(ACTOR_ACTION_ATTACK2, false);
        // Cleared so that a mark left by an earlier action cannot start the flames at once.
        actor.script.mark = 0;
        // alert keeps command_timer at 2 or more, so "== 2" throughout these steps means it has
        // run down.
        actor.ai.command_timer = 110 - 15 * t.d;
        t.words.phase = 1;
        actor.ai.cooldown = actor.ai.command_timer + enemy_value() % 25;
    } else if (t.words.phase == 1) {
        // Turns slowly toward the target through the breath.
        enemy_turn_to_target(actor, 0.125f);
        if (!playing(actor, ACTOR_ACTION_ATTACK2) || actor.ai.command_timer == 2) t.words.phase = 2;
    } else if (actor.ai.command_timer == 2) {
        go_to(t, k_face);
    }
    // Mark 1 is moved to 2, so the flames start once per breath.
    if (playing(actor, ACTOR_ACTION_ATTACK2) && actor.script.mark == 1) {
        actor.script.mark = 2;
        breath_flames(t);
    }
}

void leap_step(Think& t)
{
    GoActor& actor = t.actor;
    AniScript& script = actor.script;
    // On the ground it runs and in the air it stops, each think.
    if (actor.on_ground != 0)
        run(actor);
    else
        stop(actor);
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    if (t.words.phase == 0) {
        script.RequestAction(k_leap, false);
        // The leap holds at stop mark 1 until this step sees it on the ground.
        script.stop_mark = 1;
        actor.ai.command_timer = 43;
        stop(actor);
        t.words.phase = 1;
        actor.ai.cooldown = enemy_duration(43, 30);
    } else if (t.words.phase == 1) {
        // Mark 2 is what leap_flight waits for to jump and glide, so the take-off comes in that
        // later step of the same think.
        if (script.mark == 1 && actor.on_ground != 0) {
            script.mark = 2;
            script.stop_mark = -1;
        }
        // Ends on the action's end or the timer's, but only once grounded.
        if ((!playing(actor, k_leap) || actor.ai.command_timer == 2) && actor.on_ground != 0) {
            t.words.phase = 2;
            script.stop_mark = -1;
        }
    } else if (actor.ai.command_timer == 2) {
        // Phase 2 waits only for the timer before facing again.
        go_to(t, k_face);
    }
}

void strike_step(Think& t)
{
    GoActor& actor = t.actor;
    actor.ai.target_mode = ACTOR_AIM_TARGET;
    // Set every think; stop() below raises it to STOP_TURN once a mark plays.
    actor.ai.move_command = ACTOR_CMD_STOP;
    if (t.words.phase == 0) {
        actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
        actor.ai.command_timer = 60;
        stop(actor);
        t.words.phase = 1;
        actor.ai.cooldown = enemy_duration(60, 30);
        return;
    }
    if (actor.script.mark != 0) stop(actor);
    if (playing(actor, ACTOR_ACTION_ATTACK) && actor.ai.command_timer != 2) return;
    go_to(t, k_face);
    // After a strike, one time in three while facing within 45 it follows with a leap.
    if (enemy_facing_within(actor, ENEMY_FACING_45) && enemy_value() % 3 == 0) go_to(t, k_leap_at);
}

void run_step(Think& t)
{
    GoActor& actor = t.actor;
    run(actor);
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    keep_on_axis(actor);
    // It keeps running while the hero is ahead or within 7 and stops only at a wall within 3. With
    // the hero behind and beyond 7, it faces at once.
    if (hero_ahead(actor) || t.distance <= 7.0f) {
        if (wall_along_x(actor, 3.0f)) go_to(t, k_face);
    } else {
        go_to(t, k_face);
    }
}

// The dive's landing shakes the lane; after a flight it lies dazed, else it
// waits to rise.
void dive_landed(Think& t)
{
    GoActor& actor = t.actor;
    actor.script.RequestAction(k_landing, false);
    t.words.phase = 2;
    // A 20-tick shake with the landing sound and burst.
    camera_set_shake(20, 0.2f, 0.2f, 0.0f);
    enemy_sound_at(actor, k_landing_sound);
    enemy_start_effect(actor, k_landing_burst);
}

void dive_rise(Think& t)
{
    GoActor& actor = t.actor;
    ActorAi& ai = actor.ai;
    // base = 75 - 35·d, so at d = 0 the daze lasts 75 to 104 ticks.
    const std::int32_t base = 75 - 35 * t.d;
    if (t.words.dive_from_flight != 0) {
        t.words.dive_from_flight = 0;
        ai.command_timer = base + enemy_value() % 30;
        ai.surprised = 1;
        ai.cooldown = ai.command_timer + base + enemy_value() % 30;
        // Dazed through the surprised state. The think sets the untargetable bit only outside that
        // state, so clearing it here leaves the champion open while dazed.
        ai.state = ACTOR_AI_SURPRISED;
        actor.cast_flags &= ~ACTOR_CAST_UNTARGETABLE;
        actor.script.SetAction(ACTOR_ACTION_SURPRISE);
        enemy_start_effect(actor, k_daze_stars, {.attach = true});
        return;
    }
    // Without a flight it waits in phase 3, 45 - 15·d plus 0 to 29 ticks, before rising.
    ai.command_timer = 45 - 15 * t.d + enemy_value() % 30;
    t.words.phase = 3;
    ai.cooldown = 45 - 15 * t.d + enemy_value() % 30;
}

void dive_step(Think& t)
{
    GoActor& actor = t.actor;
    AniScript& script = actor.script;
    if (t.words.dive_from_flight != 0)
        stop(actor);
    else
        run(actor);
    switch (t.words.phase) {
    case 0:
        // Phase 0: a mark on the ground lands it; a mark while falling starts the dive proper, 0.2
        // faster down.
        if (script.mark != 0 && actor.on_ground != 0) {
            stop(actor);
            script.stop_mark = -1;
            land(t);
        } else if (script.mark != 0 && actor.vertical_speed < 0.01f) {
            run_to_stop_mark(actor, k_dive);
            script.stop_mark = -1;
            t.words.phase = 1;
            actor.vertical_speed -= 0.2f;
            // Already below 2.5, there is no room to dive: it switches to the jump action run to
            // mark 2 and just waits to land.
            if (actor_position(actor).y < 2.5f) {
                script.SetAction(ACTOR_ACTION_JUMP);
                script.RunUntilMark(&actor, 2);
                t.words.phase = 2;
            }
        }
        break;
    case 1:
        // Below a height of 2 the dive's hit is started each think until it lands.
        if (actor_position(actor).y < 2.0f)
            actor_start_attack(actor, 2, 1.0f, 5.0f, 1.0f, 1.5f, -1.5f, 0.5f, 0.0f);
        if (actor.on_ground != 0) dive_landed(t);
        break;
    case 2:
        stop(actor);
        if (actor.on_ground != 0) dive_rise(t);
        break;
    case 3:
        stop(actor);
        // When the wait runs down, phase 0 with mark 1 lands it at once if it is on the ground.
        if (actor.ai.command_timer == 2) {
            t.words.phase = 0;
            script.mark = 1;
        }
        break;
    default:
        break;
    }
}

bool turns_back_x(const Think& t, float next_x)
{
    const float vx = t.words.flight_velocity.x;
    // It turns back past ±22.5 or 10 from the camera target's x, whichever comes first in its
    // direction.
    const float camera_x = g_camera_state.target.x;
    return (vx > 0.0f && (next_x > 22.5f || next_x > camera_x + 10.0f)) ||
           (vx < 0.0f && (next_x < -22.5f || next_x < camera_x - 10.0f));
}

void flight_step(Think& t)
{
    GoActor& actor = t.actor;
    D3DXVECTOR3& v = t.words.flight_velocity;
    stop(actor);
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    actor.flying = 1;
    // Mark 1 starts the streak once; it is turned by pi when the flight moves against its facing.
    if (playing(actor, k_flight) && actor.script.mark == 1) {
        actor.script.mark = 2;
        const bool against = std::cos(actor.facing) * v.x < 0.0f;
        enemy_start_effect(actor, k_flight_streak,
                           {.attach = true, .turn = {0.0f, against ? k_pi : 0.0f, 0.0f}});
    }
    // The bounds are tested on a full step even where only half a step is then taken.
    const D3DXVECTOR3 next = actor_position(actor) + v;
    if (turns_back_x(t, next.x)) {
        v.x = -v.x;
        enemy_sound_at(actor, k_bounce_sound);
    }
    // Vertical bounds: it bounces off 7.5 above and -0.55 below.
    if ((v.y > 0.0f && next.y > 7.5f) || (v.y < 0.0f && next.y < -0.55f)) {
        v.y = -v.y;
        enemy_sound_at(actor, k_bounce_sound);
    }
    // Half speed while the action's mark is still 0.
    const float share = actor.script.mark == 0 ? 0.5f : 1.0f;
    actor.world._41 += share * v.x;
    actor.world._42 += share * v.y;
    actor.world._43 += share * v.z;
    carry_toward_hero(actor);
    // The flight ends when its action stops or its timer runs down.
    if (playing(actor, k_flight) && actor.ai.command_timer != 2) return;
    go_to(t, k_dive_down);
    actor.script.RequestAction(k_dive, false);
    // The dive carries on with five times the flight's x speed as push and a tenth of its vertical
    // speed.
    actor.push_velocity.x += 5.0f * v.x;
    actor.vertical_speed = 0.1f * v.y;
    t.words.dive_from_flight = 1;
    actor.flying = 0;
}

// ---- The runners
// -----------------------------------------------------------------------------------

constexpr float k_runner_start_x = 23.5f;
// Given to each runner as its kind. The gauge test compares casts, so runners, whose casts are
// those of 47 or 52, show none.
constexpr std::int32_t k_kind = 70;
// No bump velocity, no surprise, the neutral bit.
constexpr std::uint32_t k_runner_flags =
    ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_UNTARGETABLE | ACTOR_CAST_NEUTRAL;
// Its defence is set to 999.
constexpr float k_runner_def = 999.0f;
constexpr std::int32_t k_runner_local = 15;

// A runner at its side's end of the lane, made at the champion's level and
// turned into one of its runners: it fades in and runs the lane. A full pool
// makes none.
void spawn_runner(Think& t)
{
    // summon_side 0 starts the runners at x = 23.5 and faces them pi, toward -x; side 1 is the
    // mirror.
    const float x = t.words.summon_side == 0 ? k_runner_start_x : -k_runner_start_x;
    const float y = math_rand_range(0.0f, 1.5f);
    const float z = math_rand_range(-10.0f, -8.0f);
    // Casts 47 and 52 with equal chance; runner_cast picks out the same two at the champion's
    // defeat.
    const std::int32_t cast = (enemy_value() & 1) != 0 ? enemy_cast_of(47) : enemy_cast_of(52);
    const D3DXVECTOR3 at(x, y, z);
    GoActor* runner = actor_spawn_by_cast(cast, at, 0, t.actor.status.level);
    if (runner == nullptr) return;
    // Reset before the kind, state and flags are set on top.
    actor_ai_reset(*runner);
    runner->kind = k_kind;
    enemy_copy_blocks(*runner);
    runner->ai.state = ACTOR_AI_CHILD;
    runner->cast_flags |= k_runner_flags;
    runner->status.def = k_runner_def;
    runner->alpha = 0.0f;
    // Facing and attack facing both point across the lane, away from the start's end.
    runner->facing = runner->attack_facing = x >= 0.0f ? k_pi : 0.0f;
    runner->script.locals[k_runner_local] = 1;
    enemy_start_effect(*runner, k_runner_portal,
                       {.point = at, .rotation = {0.0f, x >= 0.0f ? k_pi / 2.0f : -k_pi / 2.0f, 0.0f}});
}

void summon_step(Think& t)
{
    GoActor& actor = t.actor;
    Kind70Words& words = t.words;
    stop(actor);
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    // During the summon, the leap's mark 1 gives a jump of 0.3.
    if (playing(actor, k_leap) && actor.script.mark == 1) {
        actor_jump(actor, 0.3f);
        actor.script.mark = 2;
    }
    if (words.phase == 0) {
        actor.script.RequestAction(k_summon_pose, false);
        if (!playing(actor, k_summon_pose)) return;
        words.phase = 1;
        // At x < 0 the runners come from the -x end, the same half the champion stands in.
        words.summon_side = actor_position(actor).x < 0.0f ? 1 : 0;
        words.summon_sound_counter = 1;
        return;
    }
    // Ticks 1 to 59 only hold next_spawn at 60. Ticks 60 to 179 make runners, about one per 13
    // ticks, so roughly nine. Tick 90 faces the champion toward the runners' end and leaps. From
    // 180 to 359 it only counts.
    if (words.phase < 60) {
        words.next_spawn = 60;
    } else if (words.phase < 180) {
        if (words.phase == 90) {
            actor.facing = words.summon_side == 0 ? 0.0f : k_pi;
            actor.script.RequestAction(k_leap, false);
        }
        if (words.phase == words.next_spawn) {
            words.next_spawn += 7 + enemy_value() % 13;
            spawn_runner(t);
        }
    } else if (words.phase >= 360) {
        // At tick 360 the summon ends.
        go_to(t, k_face);
        return;
    }
    ++words.phase;
}

using SubStep = void (*)(Think& t);
// Indexed by SubState values; slot 7 is empty.
constexpr SubStep k_sub_steps[] = {
    face_step,   choose_step, hop_step, jump_attack_step, breath_step, leap_step,
    strike_step, nullptr,     run_step, dive_step,        flight_step, summon_step,
};

void sub_state_step(Think& t)
{
    const std::int32_t s = t.words.sub_state;
    const bool known =
        s >= 0 && s < static_cast<std::int32_t>(std::size(k_sub_steps)) && k_sub_steps[s] != nullptr;
    if (!known) {
        go_to(t, k_face);
        return;
    }
    k_sub_steps[s](t);
}

// ---- The runner's step
// -----------------------------------------------------------------------------

void runner_step(Think& t)
{
    GoActor& runner = t.actor;
    Kind70Words& words = t.words;
    // Counts the runner's ticks for the trail; it is reset when the fade-in ends.
    ++words.fade_counter;
    const bool plus_x = std::cos(runner.facing) > 0.0f;
    const float x = actor_position(runner).x;
    // Phase 0 fades in by 0.05 a think, about 20 thinks. Phase 1 runs. Any later phase fades out
    // and then removes the runner.
    if (words.phase == 0) {
        runner.alpha = std::min(runner.alpha + 0.05f, 1.0f);
        if (runner.alpha > 0.99f) {
            words.phase = 1;
            words.fade_counter = 0;
        }
    } else if (words.phase == 1) {
        // Past ±21.5 in its direction it jumps 0.15 to 0.3 and opens a portal 2 ahead, 11·r up.
        if ((plus_x && x > 21.5f) || (!plus_x && x < -21.5f)) {
            words.phase = 2;
            const float r = math_rand_range(0.0f, 0.15f);
            actor_jump(runner, 0.15f + r);
            enemy_start_effect(
                runner, k_runner_portal,
                {.point = actor_position(runner) + D3DXVECTOR3(plus_x ? 2.0f : -2.0f, 11.0f * r, 0.0f)});
        } else if (t.d >= 1 && runner.on_ground != 0 && ((plus_x && x < 18.5f) || (!plus_x && x > -18.5f)) &&
                   enemy_per_mille(30)) {
            // At difficulty 1 or more, inside ±18.5 and on the ground, it hops with chance 30/1000
            // a think. At difficulty 2, half of these hops are 0.3.
            actor_jump(runner, t.d == 2 && (enemy_value() & 1) != 0 ? 0.3f : 0.2f);
        }
    } else {
        // Leaving: it collides with nothing and fades 0.05 a think, and is killed once alpha
        // reaches 0.
        runner.cast_flags |= ACTOR_CAST_NO_COLLISION;
        runner.alpha -= 0.05f;
        if (runner.alpha <= 0.0f) {
            actor_kill(runner);
            return;
        }
    }
    // Every think it walks ahead and starts its hit.
    actor_walk_forward(runner, false, false);
    actor_start_attack(runner, 0, 1.0f, 1.0f, 3.0f, 1.5f, -0.5f, 0.1f, 0.0f);
    // A trail every 18 of its ticks.
    if (words.fade_counter % 18 == 0) enemy_start_effect(runner, k_runner_trail, {.attach = true});
}

// ---- The think's steps around the states
// -----------------------------------------------------------

void start(Think& t)
{
    GoActor& actor = t.actor;
    enemy_ai_start(actor);
    // Outside easy play its defence rises by 4 and its attack by 7.
    if (play_flag(GF_EASY) != 0) return;
    actor.status.def += 4.0f;
    actor.status.atk += 7.0f;
}

void idle(Think& t)
{
    GoActor& actor = t.actor;
    actor_ai_idle(actor);
    actor_ai_set_alert(actor);
    go_to(t, k_face);
    const std::int32_t a = actor.script.current_action;
    // An action outside the range from WALK to JUMP is replaced by STAND; this relies on the order
    // of the action numbers.
    if (a < ACTOR_ACTION_WALK || a > ACTOR_ACTION_JUMP) actor.script.SetAction(ACTOR_ACTION_STAND);
    actor.flying = 0;
}

void alert(Think& t)
{
    GoActor& actor = t.actor;
    // The floor of 2 is what every "command_timer == 2" test in the sub-steps waits for.
    actor.ai.command_timer = std::max(actor.ai.command_timer, 2);
    sub_state_step(t);
    // Any sub-step left in the air, other than a flight or a dive from one, is made to run.
    if (actor.on_ground == 0 && !playing(actor, k_flight) && t.words.dive_from_flight == 0) run(actor);
}

void dazed(Think& t)
{
    go_to(t, k_face);
    // The next alert starts from facing. Once the cooldown is spent, the command timer is cleared.
    if (t.actor.ai.cooldown == 0) t.actor.ai.command_timer = 0;
}

// The leap: the take-off at mark 2, then a glide easing its fall toward the
// hero's z, turned along the lane.
void leap_flight(Think& t)
{
    GoActor& actor = t.actor;
    if (!playing(actor, k_leap)) return;
    float& remembered = t.words.remembered_vertical_speed;
    // The take-off runs once: mark 3 keeps it from repeating.
    if (actor.script.mark == 2) {
        actor.script.mark = 3;
        actor_jump(actor, 0.25f);
        remembered = actor.vertical_speed;
    }
    if (actor.on_ground == 0) {
        const float v = actor.vertical_speed;
        // Eased: 0.75 of this think's speed plus 0.25 of the last. For example, a last speed of
        // 0.25 and a current speed of 0.2 give 0.2125.
        actor.vertical_speed = remembered = v + (remembered - v) * 0.25f;
        carry_toward_hero(actor);
    }
    // Each think of the leap it turns back toward its axis facing at its plain rate.
    turn_to(actor, facing_x(actor) > 0.0f ? 0.0f : k_pi, 1.0f);
}

// The breath's attacking sparks ahead of its mouth, often in the action's first
// frames.
void breath_sparks(GoActor& actor)
{
    if (!playing(actor, ACTOR_ACTION_ATTACK2)) return;
    // Every 4 ticks through frames 0 to 3, then every 16.
    const std::int32_t every = actor.script.frame < 4 ? 4 : 16;
    if (actor.ai.tick_counter % every != 0) return;
    enemy_start_effect(actor, k_breath_sparks,
                       {.point = enemy_ahead(actor, 1.2f) + D3DXVECTOR3(0.0f, 0.8f, 0.0f)});
}

void summon_sound(GoActor& actor, Kind70Words& words)
{
    std::uint32_t& counter = words.summon_sound_counter;
    if (counter == 0) return;
    // It stops at 401, so the sounds end after tick 399 until the next summon sets the counter to
    // 1.
    if (counter < 401) ++counter;
    if (counter >= 61 && counter <= 399 && actor.ai.tick_counter % 3 == 0 && (enemy_value() & 1) != 0)
        enemy_sound_at(actor, k_summon_sound);
}

float hero_distance(const GoActor& actor)
{
    // Infinity fails every "<" and "<=" test on distance, so without a hero no near branch is
    // taken.
    if (g_player == nullptr) return std::numeric_limits<float>::infinity();
    const D3DXVECTOR3 apart = actor_position(*g_player) - actor_position(actor);
    return std::sqrt(apart.x * apart.x + apart.z * apart.z);
}

bool runner_cast(std::int32_t cast)
{
    return cast == enemy_cast_of(47) || cast == enemy_cast_of(52);
}

} // namespace

void actor_kind70_think(GoActor& actor)
{
    Kind70Words& words = actor.ai.words<Kind70Words>();
    // Built before the stun test, so the distance and difficulty are read even on stunned thinks.
    Think t{actor, words, hero_distance(actor), scene_difficulty_index()};
    ActorAi& ai = actor.ai;
    // While stunned, only the cooldown counts down.
    if (actor.stun != 0) {
        if (ai.cooldown != 0) --ai.cooldown;
        return;
    }
    if (ai.tick_counter < k_hittable_from)
        enemy_set_hittable(actor, false);
    else if (ai.tick_counter == k_hittable_from)
        enemy_set_hittable(actor, true);
    // Set each think except while dazed.
    if (ai.state != ACTOR_AI_SURPRISED) actor.cast_flags |= ACTOR_CAST_UNTARGETABLE;
    switch (ai.state) {
    case ACTOR_AI_INIT:
        start(t);
        break;
    case ACTOR_AI_IDLE:
        idle(t);
        break;
    case ACTOR_AI_ALERT:
        alert(t);
        break;
    case ACTOR_AI_SURPRISED:
        dazed(t);
        break;
    case ACTOR_AI_CHILD:
        runner_step(t);
        break;
    default:
        break;
    }
    if (actor.cast == enemy_cast_of(k_kind)) enemy_show_gauge(actor, words.last_shown_hp);
    // These run after every state, runners' thinks included.
    leap_flight(t);
    breath_sparks(actor);
    summon_sound(actor, words);
}

void actor_kind70_defeat(GoActor& actor)
{
    // Only on the defeat's first step: any live actor of the two runner casts with 1 HP or more is
    // killed, whether this champion made it or not.
    if (actor.defeat_counter == 0) {
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            auto& other = *static_cast<GoActor*>(g_pool_actor.active[i]);
            if ((other.flags & GO_FLAG_DEAD) == 0 && runner_cast(other.cast) && other.status.hp >= 1.0f)
                actor_kill(other);
        }
    }
    enemy_defeat_step(actor);
}

void actor_kind70_after_steps(GoActor& actor)
{
    // Bounds z above only, at the lane.
    enemy_clamp_z(actor, -std::numeric_limits<float>::infinity(), k_lane_z);
}
