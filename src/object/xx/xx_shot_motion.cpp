/*
 * Holds the per-motion routines and the table that maps a shot's motion number to its routine,
 * homing rule and flags. whole_tick runs the routine once per whole tick, after the world matrix
 * has been reset to identity plus position; the routine moves the position, changes direction and
 * speed, and reuses the generic fields motion_a to motion_d, phase and counter8 in its own way.
 * Most routines end a shot by setting its body effect's stop request; the shot object is then
 * removed later, when its particles run out. Routines that return done have already called
 * goxx_shot_die. Sub-shots go through goxx_spawn_shot and keep the parent's owner. The file also
 * exports the table lookup, the water-splash helper and two small queries about the player and
 * distance.
 */
#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "gfx/g_ripple.h"
#include "gfx/go_effect.h"
#include "gfx/go_particle.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/actor/player_hud.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

constexpr float k_pi = 3.14159265f;
constexpr float k_degree = k_pi / 180.0f;
const D3DXVECTOR3 k_up{0.0f, 1.0f, 0.0f};
const D3DXVECTOR3 k_no_turn{0.0f, 0.0f, 0.0f};
const D3DXVECTOR3 k_unit_scale{1.0f, 1.0f, 1.0f};
constexpr std::uint8_t k_no_colour = 0xFF;
constexpr float k_alive_hp = 1.0f;
// The dust colour for ground landings of pods and tumbling fragments.
constexpr D3DCOLOR k_earth_dust = 0xC0BDA684;

// ---- Small reads of the world ------------------------------------------------------------------------
bool normal_difficulty()
{
    return play_flag(GF_DIFFICULTY) == 0;
}

std::int32_t difficulty_index()
{
    // Clamped so it always indexes a three-entry table; a flag value of 5, for example, gives 2.
    return std::clamp<std::int32_t>(play_flag(GF_DIFFICULTY), 0, 2);
}

float length(const D3DXVECTOR3& v)
{
    return D3DXVec3Length(&v);
}

float horizontal_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // Ignores height: only the x and z difference counts.
    return std::hypot(b.x - a.x, b.z - a.z);
}

D3DXVECTOR3 normalised(const D3DXVECTOR3& v)
{
    const float l = length(v);
    // A zero vector stays zero. Callers such as point_at and motion_turret check the length so
    // they keep the old direction in that case.
    return l > 0.0f ? v / l : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

float heading_of(const D3DXVECTOR3& v)
{
    return math_atan2f(v.z, v.x);
}

D3DXVECTOR3 heading_vector(float heading)
{
    // The inverse of heading_of on the floor plane: pi/2 gives (0, 0, 1).
    return {std::cos(heading), 0.0f, std::sin(heading)};
}

// The rotation every effect started along the flight gets.
D3DXVECTOR3 along(const D3DXVECTOR3& v)
{
    // A direction along +x gives a yaw of -pi/2, matching leave_trail's yaw.
    return {0.0f, -k_pi / 2.0f - heading_of(v), 0.0f};
}

GoActor* owner_actor(const ShotParams& shot)
{
    GoBase* owner = shot.owner.get();
    // Null unless the owner is an actor. For shots whose owner is their own body, this is
    // therefore null.
    return owner != nullptr && owner->class_code == GO_CLASS_ACTOR ? static_cast<GoActor*>(owner) : nullptr;
}

GoBase* first_boss7()
{
    // The live boss of class 7, or null when there is none.
    return boss_live_of_class(GO_CLASS_BOSS7);
}

// ---- Effects, sounds and the body's stop ----------------------------------------------------------
bool stopping(const ShotParams& shot)
{
    const GoEffect* body = shot.body_effect.get();
    // Also serves as most routines' "already landed" latch, so impact effects start only once.
    return body != nullptr && body->stop_request != 0;
}

void stop(ShotParams& shot)
{
    // Only asks the body effect to stop. The shot stays alive until body_gone finds no live
    // particles.
    if (GoEffect* body = shot.body_effect.get()) body->stop_request = 1;
}

struct EffectLook {
    D3DXVECTOR3 rotation = k_no_turn;
    D3DXVECTOR3 scale = k_unit_scale;
    float power_a = 0.0f;
    float power_b = 0.0f;
    std::uint8_t variant = 0;
    std::uint8_t colour = k_no_colour;
};

// Water is always 0 here, and the side and owner status come from the shot; the owner may be the
// shot's own body.
GoEffect* start_effect(const ShotParams& shot, std::int32_t id, const D3DXVECTOR3& at, const EffectLook& look)
{
    const GoBase* owner = shot.owner.get();
    return eft_spawn(id, at, look.rotation, look.scale, 0, shot.enemy_side,
                     owner != nullptr ? &owner->status : nullptr, look.power_a, look.power_b, look.variant, 0,
                     look.colour);
}

// The impact effects of the bombs: their own time scale 1.0, no variant, no colour.
void start_impact(const ShotParams& shot, std::int32_t id)
{
    // Passes power_b 1.0 and a variant of 0xFF, with the colour left at its default.
    start_effect(shot, id, shot.pos, {.power_b = 1.0f, .variant = k_no_colour});
}

void sound_at(std::int32_t id, const D3DXVECTOR3& at)
{
    sound_play_at(id, at.x, at.y, at.z);
}

void shake(std::int32_t ticks, float x, float y, float z)
{
    // Writes the play-state shake, which is separate from the camera_set_shake calls used by the
    // boss routines.
    g_play_state.shake_ticks = ticks;
    g_play_state.shake_amplitude[0] = x;
    g_play_state.shake_amplitude[1] = y;
    g_play_state.shake_amplitude[2] = z;
}

void earth_dust(const D3DXVECTOR3& at, D3DCOLOR colour, float size)
{
    // Always uses kind 7 with fixed spread values; only the point, colour and size vary.
    goxx_spawn_dust_ring(7, colour, false, at, size, 0.32f, 0.012f, 0.0f, false);
}

// ---- The building blocks ------------------------------------------------------------------------------
std::optional<SurfaceHit> shot_collide(const ShotParams& shot, const D3DXVECTOR3& step, Surfaces set)
{
    // Only probes the segment from pos to pos + step; the shot does not move.
    return goxx_probe(shot.pos, shot.pos + step, set);
}

// The flight follows the step: its length the speed, its direction the heading.
void follow_step(ShotParams& shot, const D3DXVECTOR3& step)
{
    // A zero step leaves the speed at 0 and the direction as the zero vector.
    shot.speed = length(step);
    shot.dir = normalised(step);
}

D3DXVECTOR3 shot_ballistic_step(ShotParams& shot)
{
    // Gravity pulls the step down by drop each tick and the direction is then recomputed from the
    // step. For example, dir (1,0,0), speed 0.1 and drop 0.01 give the step (0.1, -0.01, 0) and a
    // new speed of about 0.1005.
    D3DXVECTOR3 step = shot.dir * shot.speed;
    step.y -= shot.drop;
    follow_step(shot, step);
    return step;
}

// Up to the surface, turned off it and slowed; the step to move by from there.
D3DXVECTOR3 shot_bounce(ShotParams& shot, const D3DXVECTOR3& step, const SurfaceHit& hit, float factor)
{
    // Moves 99.5% of the way to the hit point, so the shot stops just short of the surface.
    shot.pos += (hit.point - shot.pos) * 0.995f;
    // The mirror formula r = s - 2(s·n)n. A step (0,-1,0) against the normal (0,1,0) becomes
    // (0,1,0).
    const D3DXVECTOR3 reflected = step + hit.normal * (-2.0f * D3DXVec3Dot(&step, &hit.normal));
    shot.dir = normalised(reflected);
    shot.speed *= factor;
    // The returned step starts from the point near the surface and has the reduced speed.
    return shot.dir * shot.speed;
}

// A ballistic step that bounces off set A's facing surfaces; the hit, if any.
std::optional<SurfaceHit> bouncing_step(ShotParams& shot, D3DXVECTOR3& step, float factor)
{
    step = shot_ballistic_step(shot);
    const std::optional<SurfaceHit> hit = shot_collide(shot, step, Surfaces::solid);
    // A surface met from behind does not count, so the shot passes through it.
    if (!hit || !hit->faces(step)) return std::nullopt;
    step = shot_bounce(shot, step, *hit, factor);
    return hit;
}

void shot_move(GoXx& object, ShotParams& shot, const D3DXVECTOR3& step)
{
    // Moves the position and the matrix together, while place only writes the matrix.
    shot.pos += step;
    matrix_set_position(object.world, shot.pos);
}

void place(GoXx& object, const ShotParams& shot)
{
    matrix_set_position(object.world, shot.pos);
}

// Sine from the 256-step table, as the weave has always drawn it.
float table_sin(float radians)
{
    // The angle is turned into an index in the 256-step table, so results are quantised.
    return math_table_sin(math_heading_index(radians));
}

float table_cos(float radians)
{
    return math_table_cos(math_heading_index(radians));
}

std::int64_t weave_degrees(const ShotParams& shot, std::int64_t offset)
{
    // motion_a is degrees per tick. For example, motion_a 6 at tick 10 with offset 90 gives 150. A
    // negative product keeps its sign through %.
    return (static_cast<std::int64_t>(math_float_to_int(shot.motion_a)) * shot.ticks + offset) % 360;
}

D3DXVECTOR3 shot_yaw_weave(const ShotParams& shot)
{
    // Offset 90 makes the yaw start at its full amplitude motion_b, in radians, because sin 90° is
    // 1.
    const float w = shot.motion_b * table_sin(static_cast<float>(weave_degrees(shot, 90)) * k_degree);
    const float c = table_cos(w);
    const float s = table_sin(w);
    const D3DXVECTOR3& d = shot.dir;
    // Rotates only the step about y and leaves dir itself unchanged, so the weave swings about a
    // fixed heading; motion_cluster_bomb writes the result back into dir instead.
    return D3DXVECTOR3(d.x * c - d.z * s, d.y, d.x * s + d.z * c) * shot.speed;
}

void shot_side_wobble(GoXx& object, ShotParams& shot)
{
    // The position advances straight on; only the matrix carries the sideways swing, so the swing
    // never builds up in pos.
    shot.pos += shot.dir * shot.speed;
    // Horizontal and at right angles to dir; it is zero for a vertical direction.
    const D3DXVECTOR3 side = normalised({shot.dir.z, 0.0f, -shot.dir.x});
    const float swing = shot.motion_b * math_sinf(static_cast<float>(weave_degrees(shot, 0)) * k_degree);
    matrix_set_position(object.world, shot.pos + side * swing);
}

void stop_homing(ShotParams& shot)
{
    shot.homing_period = 0;
    // Resetting the kept period lets a later homing window store the period afresh.
    shot.phase = SHOT_NO_KEPT_PERIOD;
}

void shot_homing_window(ShotParams& shot)
{
    // phase is reused to store the launch homing period, so it can be restored after the early
    // no-homing stretch.
    std::int32_t& kept_period = shot.phase;
    if (kept_period == SHOT_NO_KEPT_PERIOD) kept_period = shot.homing_period;
    const auto t = static_cast<float>(shot.ticks);
    // With motion_b 10, motion_c 60 and period 2: ticks 0 to 9 give period 0, ticks 10 to 60 give
    // 2, and tick 61 ends homing for good. steer runs after the routine, so the setting applies in
    // the same tick.
    if (t > shot.motion_c)
        stop_homing(shot);
    else
        shot.homing_period = t < shot.motion_b ? 0 : kept_period;
}

// A shot of this one's owner; the values not given are 0.
struct SubShot {
    std::int32_t motion;
    std::int32_t effect_id;
    D3DXVECTOR3 pos;
    D3DXVECTOR3 dir;
    float speed;
    float accel = 0.0f;
    float drop = 0.0f;
    float effect_time = 0.0f;
    // 1.0 is the usual effect time scale, unlike the 0 of the other unset values.
    float effect_speed = 1.0f;
    float motion_b = 0.0f;
};

void shot_spawn_sub(const ShotParams& shot, const SubShot& sub)
{
    // Fields that SubShot does not carry, such as the trail, homing and phase fields, stay zero.
    ShotSpawn values{};
    // The parent's owner is passed on unchanged.
    values.owner = shot.owner;
    values.motion = sub.motion;
    values.effect_id = sub.effect_id;
    values.pos = sub.pos;
    values.dir = sub.dir;
    values.speed = sub.speed;
    values.accel = sub.accel;
    values.drop = sub.drop;
    values.effect_time = sub.effect_time;
    values.effect_speed = sub.effect_speed;
    values.motion_b = sub.motion_b;
    goxx_spawn_shot(values);
}

// Model-space turn of the body about up x dir, the tumble of fragments and spinning bombs.
void tumble(GoXx& object, ShotParams& shot)
{
    // The axis is horizontal and at right angles to dir. A vertical flight gives a zero axis and
    // no rotation, yet the angle still advances.
    const D3DXVECTOR3 axis = normalised({-shot.dir.z, 0.0f, shot.dir.x});
    if (length(axis) > 0.0f) {
        D3DXMATRIX turn;
        // motion_c is the accumulated angle in degrees. At 8 degrees per tick it completes a full
        // turn every 45 ticks.
        D3DXMatrixRotationAxis(&turn, &axis, shot.motion_c * k_degree);
        D3DXMatrixMultiply(&object.world, &turn, &object.world);
    }
    shot.motion_c += 8.0f;
}

void scale_body(GoXx& object, float x, float y, float z)
{
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, x, y, z);
    // Scale is the left factor, so it acts in model space under the translation.
    D3DXMatrixMultiply(&object.world, &scale, &object.world);
}

void point_at(ShotParams& shot, const D3DXVECTOR3& target)
{
    const D3DXVECTOR3 to = normalised(target - shot.pos);
    // A target at the shot's own position leaves the direction as it was.
    if (length(to) > 0.0f) shot.dir = to;
}

// ---- 0, 28, 33 and everything outside the table: the frame alone ---------------------------------
ShotStep motion_still(GoXx&, ShotParams&)
{
    // The shot moves only through steering and whole_tick's acceleration updating speed, and that
    // speed is never applied to the position here.
    return ShotStep::go_on;
}

// ---- 1, 2: magic bolts -----------------------------------------------------------------------------
constexpr std::int32_t k_point_trail = 73;
constexpr std::int32_t k_homing_magic = 20;
constexpr std::int32_t k_glowing_magic = 21;

void bolt_strikes(ShotParams& shot, D3DXVECTOR3& step)
{
    const std::optional<SurfaceHit> hit = shot_collide(shot, step, Surfaces::solid);
    if (!hit) return;
    if (shot.trail_effect_id != k_point_trail) {
        // Bolts without the point trail bounce off any facing surface and keep 75% of their speed.
        if (hit->faces(step)) step = shot_bounce(shot, step, *hit, 0.75f);
        return;
    }
    // Landed for good: once, or it would start a splash on every tick it lies.
    if (stopping(shot)) return;
    stop(shot);
    // A bolt with the point trail is pinned at 0.5 height where it landed, then shows effect 75 at
    // half scale.
    shot.pos.y = 0.5f;
    start_effect(shot, 75, shot.pos,
                 {.scale = {0.5f, 0.5f, 0.5f}, .power_a = shot.effect_time, .power_b = shot.effect_speed});
}

ShotStep motion_bolt(GoXx& object, ShotParams& shot)
{
    D3DXVECTOR3 step = shot_ballistic_step(shot);
    if (shot.motion_a != 0.0f) bolt_strikes(shot, step);
    // The light is placed at the position before this tick's move, so it trails the bolt by one
    // step.
    if (GoXx* light = shot.light.get()) matrix_set_position(light->world, shot.pos);
    const bool magic = shot.effect_id == k_homing_magic || shot.effect_id == k_glowing_magic;
    // impact_done latches, so the stop effect (2 for effect 20, 4 for effect 21) starts only once.
    if (magic && stopping(shot) && shot.impact_done == 0) {
        shot.impact_done = 1;
        start_effect(shot, shot.effect_id == k_homing_magic ? 2 : 4, shot.pos,
                     {.rotation = along(step),
                      .power_a = shot.effect_time,
                      .power_b = shot.effect_speed,
                      .colour = 1});
    }
    shot_move(object, shot, step);
    return ShotStep::go_on;
}

ShotStep motion_homing_bolt(GoXx& object, ShotParams& shot)
{
    shot_homing_window(shot);
    return motion_bolt(object, shot);
}

// ---- 3, 10: balls -----------------------------------------------------------------------------------
constexpr float k_rest_speed = 1.0f / 15.0f;
// cos 30°. A normal whose y exceeds this is a floor flatter than 30 degrees.
constexpr float k_level_floor = 0.866025f;

void lie_still(ShotParams& shot)
{
    // motion_d is cleared as well, which stops leave_marks' dust rings.
    shot.dir = {0.0f, 0.0f, -1.0f};
    shot.speed = 0.0f;
    shot.motion_d = 0.0f;
}

void ball_flight(GoXx& object, ShotParams& shot, float factor)
{
    D3DXVECTOR3 step;
    const std::optional<SurfaceHit> hit = bouncing_step(shot, step, factor);
    // For example, a bounce from speed 0.1 at factor 0.6 leaves 0.06, under 1/15 (about 0.0667),
    // so on a flat floor the ball rests.
    if (hit && shot.speed < k_rest_speed && hit->normal.y > k_level_floor) shot.phase = SHOT_BALL_RESTING;
    shot_move(object, shot, step);
}

ShotStep motion_ball(GoXx& object, ShotParams& shot)
{
    if (shot.phase == SHOT_BALL_RESTING)
        lie_still(shot);
    else
        ball_flight(object, shot, 0.6f);
    return ShotStep::go_on;
}

// ---- 4, 5: weave and wobble -----------------------------------------------------------------------
ShotStep motion_weave(GoXx& object, ShotParams& shot)
{
    shot_move(object, shot, shot_yaw_weave(shot));
    return ShotStep::go_on;
}

ShotStep motion_wobble(GoXx& object, ShotParams& shot)
{
    // Moves by last tick's speed and direction. The ballistic step's own result is discarded; it
    // only updates dir and speed, so gravity bends the path from the next tick.
    shot_side_wobble(object, shot);
    shot_ballistic_step(shot);
    return ShotStep::go_on;
}

// ---- 6, 7: waves along the floor ------------------------------------------------------------------
constexpr float k_sunk = 10.0f; // a wave that met a wall goes out of sight

// Over the floor the probe found, or into the ground at a wall. False when nothing was found.
template <typename OnFloor> void follow_floor(ShotParams& shot, float depth, OnFloor on_floor)
{
    // Probes downward from one unit above the shot, over depth units.
    const D3DXVECTOR3 from = shot.pos + k_up;
    const std::optional<SurfaceHit> hit = goxx_probe(from, from - k_up * depth, Surfaces::solid);
    if (!hit) return;
    if (hit->floor()) {
        on_floor(*hit);
        return;
    }
    // A hit that is not a floor counts as a wall: the wave stops and drops out of sight.
    stop(shot);
    shot.pos.y -= k_sunk;
}

void wake_over_water(const ShotParams& shot)
{
    const D3DXVECTOR3 from = shot.pos + k_up * 0.5f;
    const std::optional<SurfaceHit> water = goxx_probe(from, from - k_up, Surfaces::water);
    if (water) ripple_spawn_wake(water->point + k_up * 0.3f, 1.55f, heading_of(shot.dir), 256);
}

ShotStep motion_floor_wave(GoXx& object, ShotParams& shot)
{
    if (!stopping(shot)) {
        D3DXVECTOR3 step = shot.dir * shot.speed;
        // Only a hundredth of drop is applied, so floor waves barely sink between floor probes.
        step.y -= shot.drop * 0.01f;
        shot.pos += step;
        // Cleared after the move so later steps stay level; the floor probe alone sets the height.
        shot.dir.y = 0.0f;
        follow_floor(shot, 3.0f, [&](const SurfaceHit& floor) {
            // Rides motion_a above the floor, scaled by how level the floor is.
            shot.pos.y = floor.point.y + floor.normal.y * shot.motion_a;
        });
        place(object, shot);
    }
    // A wake every fourth tick, also while the wave is stopping.
    if (shot.counter8 % 4 == 0) wake_over_water(shot);
    ++shot.counter8;
    return ShotStep::go_on;
}

ShotStep motion_hugging_wave(GoXx& object, ShotParams& shot)
{
    if (!stopping(shot)) {
        shot.pos += shot.dir * shot.speed;
        shot.dir.y = 0.0f;
        follow_floor(shot, 100.0f, [&](const SurfaceHit& floor) {
            // This wave only ever rises to stay 2.2 above the floor and never drops to follow it.
            shot.pos.y = std::max(shot.pos.y, floor.point.y + floor.normal.y * 2.2f);
        });
    } else if (shot.phase == SHOT_WAVE_RUNNING) {
        sound_at(426, shot.pos);
        start_effect(shot, 110, shot.pos, {.power_a = shot.effect_time, .power_b = shot.effect_speed});
        shot.pos.y -= k_sunk;
        shot.phase = SHOT_WAVE_SUNK;
    }
    place(object, shot);
    return ShotStep::go_on;
}

// ---- 8: the returning weapon -----------------------------------------------------------------------
constexpr std::int32_t k_caught_weapon_effect = 168;
constexpr std::int32_t k_catch_action = 314;
// The catch action is requested only while the owner has caught fewer than this many.
constexpr std::int32_t k_most_caught = 3;

void halt(ShotParams& shot)
{
    shot.speed = 0.0f;
    shot.accel = 0.0f;
}

void weapon_rests(ShotParams& shot)
{
    halt(shot);
    // The tick of stopping, kept so the hanging phase can time its wait.
    shot.motion_a = static_cast<float>(shot.ticks);
    shot.phase = SHOT_WEAPON_HANGING;
}

void weapon_returns(ShotParams& shot)
{
    // Each tick the acceleration becomes motion_c, so the return speeds up as it goes.
    shot.accel = shot.motion_c;
    if (stopping(shot)) return;
    GoActor* owner = owner_actor(shot);
    if (owner == nullptr) {
        stop(shot);
        return;
    }
    // A catch needs the weapon within one horizontal unit of its owner.
    if (horizontal_distance(shot.pos, actor_position(*owner)) >= 1.0f) return;
    stop(shot);
    shot.effect_id = k_caught_weapon_effect;
    if (owner->ai.shot_words.caught_weapons < k_most_caught)
        owner->script.RequestAction(k_catch_action, false);
}

ShotStep motion_returning(GoXx& object, ShotParams& shot)
{
    // Taken from the speed at the start of the tick, so a weapon halted this tick still moves by
    // the old step once more.
    const D3DXVECTOR3 step = shot.dir * shot.speed;
    switch (shot.phase) {
    case SHOT_WEAPON_THROWN:
        // With no braking distance the weapon hangs at once, which also avoids dividing by zero.
        if (shot.motion_a <= 0.0f) {
            weapon_rests(shot);
            break;
        }
        // Braking that stops exactly after motion_a units: a = -v²/2d. With v 0.5 and d 5, a is
        // -0.025 and the stop comes after 20 ticks.
        shot.accel = -(shot.speed * shot.speed) / (2.0f * shot.motion_a);
        shot.phase = SHOT_WEAPON_BRAKING;
        break;
    case SHOT_WEAPON_BRAKING:
        shot.effect_id = k_caught_weapon_effect;
        // Rests once one more tick of braking would reverse the direction of travel.
        if (shot.speed * shot.speed < shot.accel * shot.accel) {
            weapon_rests(shot);
        } else if (shot_collide(shot, step, Surfaces::solid)) {
            // A wall ends the flight out and skips the hanging phase.
            halt(shot);
            shot.phase = SHOT_WEAPON_RETURNING;
        }
        break;
    case SHOT_WEAPON_HANGING:
        // Waits motion_b ticks after coming to rest before turning back.
        if (static_cast<float>(shot.ticks) - shot.motion_a > shot.motion_b)
            shot.phase = SHOT_WEAPON_RETURNING;
        break;
    default:
        weapon_returns(shot);
        break;
    }
    shot_move(object, shot, step);
    return ShotStep::go_on;
}

// ---- 9, 10: pods that hatch and can be batted away --------------------------------------------------
constexpr std::int32_t k_heavy_pod = 133;
// Below this speed a bounce on the ground ends the pod's flight.
constexpr float k_pod_rest_speed = 0.1f;
// A pod hatches only while resting below this height and above 0.
constexpr float k_pod_hatch_height = 0.1f;

GoXx* body_chain(const ShotParams& shot)
{
    // Valid only for rows with the body flag, whose owner make_body replaced with the body.
    return static_cast<GoXx*>(shot.owner.get());
}

void body_follows(const ShotParams& shot)
{
    GoXx* chain = body_chain(shot);
    if (chain == nullptr) return;
    // Uses the same lift and radius as make_body, so the struck sphere follows the pod.
    matrix_set_position(chain->world, shot.pos);
    chain->hit_shape.centre = shot.pos + k_up * 0.3f;
    chain->hit_shape.radius = 0.5f;
}

void drop_body(ShotParams& shot)
{
    if (GoXx* chain = body_chain(shot)) go_kill(*chain);
    // The owner is cleared, so goxx_shot_die does not kill the body a second time.
    shot.owner = {};
}

std::int32_t compass_to_player(const D3DXVECTOR3& from)
{
    const std::optional<D3DXVECTOR3> player = goxx_player_point();
    if (!player) return 0;
    // The heading runs from +x toward +z and is converted to degrees here.
    const auto degrees = static_cast<std::int32_t>(heading_of(*player - from) / k_degree);
    // Turns it into a compass value in [0, 360). For example, +x gives 90, +z gives 0, and 180
    // degrees gives -90, which wraps to 270.
    return ((90 - degrees) % 360 + 360) % 360;
}

bool hatch(const ShotParams& shot, std::int32_t level)
{
    // motion_b, rounded, is the cast to spawn; the spawned actor faces the player.
    return actor_spawn_by_cast(math_float_to_int(shot.motion_b), shot.pos, compass_to_player(shot.pos),
                               level) != nullptr;
}

// The hero's swing met the body: true when it did, the flight already turned.
struct Knock {
    // The smallest share of straight-up direction the knock mixes in.
    float blend_base;
    // How many hundredths can be added at random to blend_base.
    std::int32_t blend_draws;
    // The speed in sixtieths per tick, before a random 0 to 3 is added.
    std::int32_t speed_base;
};

// Tests the active player attack against the body. A spin, or cylinder, attack pushes the pod
// radially away from the player; any other attack pushes it along the player's facing.
bool knocked(ShotParams& shot, const Knock& straight, const Knock& away)
{
    GoXx* chain = body_chain(shot);
    if (chain == nullptr || g_player == nullptr || g_player->attack.active_ticks == 0) return false;
    if (!combat_hit_object(*chain, *g_player, false)) return false;
    const bool cylinder = g_player->attack.shape.cylinder != 0;
    const Knock& knock = cylinder ? away : straight;
    const D3DXVECTOR3 push =
        cylinder ? normalised(D3DXVECTOR3(shot.pos.x, 0.0f, shot.pos.z) -
                              D3DXVECTOR3(actor_position(*g_player).x, 0.0f, actor_position(*g_player).z))
                 : heading_vector(g_player->facing);
    // With base 0.3 and 40 draws the blend is 0.30 to 0.69.
    const float blend =
        knock.blend_base +
        static_cast<float>(math_rand_u32() % static_cast<std::uint32_t>(knock.blend_draws)) * 0.01f;
    shot.dir = normalised(push * (1.0f - blend) + k_up * blend);
    // With base 15 the speed is 15/60 to 18/60, that is 0.25 to 0.3.
    shot.speed =
        static_cast<float>(knock.speed_base + static_cast<std::int32_t>(math_rand_u32() % 4)) / 60.0f;
    shot.drop = 0.0113333f;
    return true;
}

void pod_flight(GoXx& object, ShotParams& shot)
{
    D3DXVECTOR3 step = shot_ballistic_step(shot);
    const std::optional<SurfaceHit> water = shot_collide(shot, step, Surfaces::water);
    // Entering water makes the pod wet, and from then on its ground bounces keep only 20% of
    // speed.
    if (water && water->faces(step)) {
        ripple_spawn_ring(shot.pos, 2.5f);
        start_effect(shot, 166, shot.pos, {});
        shot.phase = SHOT_WET;
    }
    const std::optional<SurfaceHit> ground = shot_collide(shot, step, Surfaces::solid);
    if (ground && ground->faces(step)) {
        if (shot.effect_id != k_heavy_pod) earth_dust(shot.pos, k_earth_dust, 0.35f);
        // Heavy pods always keep 85%; other pods keep 20% when wet and 60% when dry.
        const float factor = shot.effect_id == k_heavy_pod ? 0.85f : (shot.phase == SHOT_WET ? 0.2f : 0.6f);
        step = shot_bounce(shot, step, *ground, factor);
        if (shot.speed < k_pod_rest_speed) {
            shot.speed = 0.0f;
            step = {0.0f, 0.0f, 0.0f};
            const bool grounded = goxx_probe(shot.pos, shot.pos - k_up * 0.3f, Surfaces::solid).has_value();
            // With no ground within 0.3 below, a small speed keeps motion_pod calling pod_flight,
            // so the pod goes on falling.
            if (!grounded) shot.speed = 1.0f / 30.0f;
        }
    }
    shot_move(object, shot, step);
}

ShotStep motion_pod(GoXx& object, ShotParams& shot)
{
    if (shot.speed != 0.0f) pod_flight(object, shot);
    // Only a stopped pod just above the ground counts as resting.
    const bool resting = shot.speed == 0.0f && shot.pos.y > 0.0f && shot.pos.y < k_pod_hatch_height;
    // The hatch tick is an exact match. A pod that is not resting on that one tick never hatches.
    const bool due = shot.ticks == static_cast<std::uint32_t>(math_float_to_int(shot.motion_a));
    if (due && shot.phase == SHOT_DRY && resting && shot.motion_b >= 0.0f && body_chain(shot) != nullptr) {
        hatch(shot, 0);
        drop_body(shot);
    }
    body_follows(shot);
    // A knocked pod moves at once along its new direction, on top of any move pod_flight made this
    // tick.
    if (knocked(shot, {0.3f, 40, 15}, {0.3f, 40, 15})) shot_move(object, shot, shot.dir * shot.speed);
    return ShotStep::go_on;
}

const D3DXVECTOR3 k_roll_centre{0.0f, 0.0f, 3.0f};
// 9.6 squared: a resting ball farther than 9.6 units from the centre starts rolling.
constexpr float k_roll_reach_sq = 92.16f;
// The most live actors of the cast allowed for a hatch, indexed by difficulty.
constexpr std::int32_t k_live_limits[] = {7, 11, 15};
constexpr std::int32_t k_rolling_spawn_level = 21;

bool room_to_hatch(const ShotParams& shot)
{
    const std::int32_t cast = math_float_to_int(shot.motion_b);
    // A cast index outside the table puts no limit on hatching.
    if (cast < 0 || static_cast<std::size_t>(cast) >= g_castinfo.size()) return true;
    // On difficulty 1, for example, a hatch needs fewer than 11 of the cast alive.
    return g_castinfo[static_cast<std::size_t>(cast)].live_count < k_live_limits[difficulty_index()];
}

void roll_away(ShotParams& shot)
{
    // Measured in all three axes from the roll centre.
    const D3DXVECTOR3 out = shot.pos - k_roll_centre;
    if (D3DXVec3LengthSq(&out) <= k_roll_reach_sq) return;
    // The ball rolls outward, away from the centre, and the knocked phase gives its later bounces
    // the 0.4 factor.
    shot.dir = normalised(out);
    shot.speed = 1.0f / 60.0f;
    shot.phase = SHOT_BALL_KNOCKED;
}

ShotStep motion_rolling_pod(GoXx& object, ShotParams& shot)
{
    if (shot.phase == SHOT_BALL_RESTING) {
        lie_still(shot);
        roll_away(shot);
    } else {
        ball_flight(object, shot, shot.phase == SHOT_BALL_KNOCKED ? 0.4f : 0.6f);
    }
    const bool due = shot.ticks == static_cast<std::uint32_t>(math_float_to_int(shot.motion_a));
    // Unlike motion_pod, this needs no rest or height check, only a slow speed on the exact tick.
    if (due && shot.speed < 0.1333f && shot.motion_b >= 0.0f && body_chain(shot) != nullptr &&
        room_to_hatch(shot)) {
        hatch(shot, k_rolling_spawn_level);
        drop_body(shot);
        earth_dust(shot.pos, 0x80800080, 0.5f);
    }
    body_follows(shot);
    if (knocked(shot, {0.25f, 20, 21}, {0.4f, 20, 25})) shot.phase = SHOT_BALL_KNOCKED;
    return ShotStep::go_on;
}

// ---- 11: tumbling fragment --------------------------------------------------------------------------
ShotStep motion_fragment_tumble(GoXx& object, ShotParams& shot)
{
    // Once landed, the fragment lies still a single time and then just returns, moving no further.
    if (shot.phase >= SHOT_TUMBLE_LANDED) {
        if (shot.phase == SHOT_TUMBLE_LANDED) {
            lie_still(shot);
            shot.drop = 0.0f;
            shot.phase = SHOT_TUMBLE_LYING;
        }
        return ShotStep::go_on;
    }
    D3DXVECTOR3 step;
    if (bouncing_step(shot, step, 0.75f)) {
        // Each bounce adds one to phase, so the number of bounces before landing is the gap
        // between the starting phase and SHOT_TUMBLE_LANDED.
        ++shot.phase;
        earth_dust(shot.pos, k_earth_dust, 0.35f);
    }
    shot_move(object, shot, step);
    tumble(object, shot);
    return ShotStep::go_on;
}

// ---- 12: pushed by the hero's spin --------------------------------------------------------------------
constexpr float k_push_reach = 4.0f;
// The largest push a spin can add in one tick.
constexpr float k_push_most = 0.008f;

ShotStep motion_pushed(GoXx& object, ShotParams& shot)
{
    // Moves by last tick's velocity; the push computed below takes effect on the next tick.
    shot_side_wobble(object, shot);
    D3DXVECTOR3 step = shot_ballistic_step(shot);
    if (g_player == nullptr || g_player->attack.active_ticks == 0 || g_player->attack.shape.cylinder == 0)
        return ShotStep::go_on;
    const D3DXVECTOR3 player = actor_position(*g_player);
    // The horizontal offset from the player, with the shot's own height, not a height difference,
    // as y.
    const D3DXVECTOR3 offset{shot.pos.x - player.x, shot.pos.y, shot.pos.z - player.z};
    const float d2 = D3DXVec3LengthSq(&offset);
    // Stops at 4 units. A zero distance is skipped, which avoids dividing by zero below.
    if (d2 >= k_push_reach * k_push_reach || d2 == 0.0f) return ShotStep::go_on;
    // The size is 0.02 / d. At d = 2 that is 0.01, which the next line caps to 0.008.
    D3DXVECTOR3 push = offset * (0.02f / d2);
    if (length(push) > k_push_most) push = normalised(push) * k_push_most;
    follow_step(shot, step + push);
    return ShotStep::go_on;
}

// ---- 13, 14: growing shots ------------------------------------------------------------------------
constexpr float k_largest = 3.0f;

void grow(GoXx& object, ShotParams& shot)
{
    // motion_c is the scale, growing by 1/60 per tick. From 0 it reaches the cap of 3 after 180
    // ticks.
    shot.motion_c = std::min(shot.motion_c + 1.0f / 60.0f, k_largest);
    scale_body(object, shot.motion_c, shot.motion_c, shot.motion_c);
}

void keep_body(ShotParams& shot)
{
    // Clears any stop request on every tick, so a growing shot's body effect is never stopped.
    if (GoEffect* body = shot.body_effect.get()) body->stop_request = 0;
}

ShotStep motion_growing_weave(GoXx& object, ShotParams& shot)
{
    keep_body(shot);
    shot_move(object, shot, shot_yaw_weave(shot));
    grow(object, shot);
    // The weave gets faster by 0.01 degrees per tick every tick.
    shot.motion_a += 0.01f;
    // The weave narrows to one degree, 0.0174533 radians. From 0.5 it loses 0.0116353 per tick and
    // reaches that floor after about 42 ticks.
    shot.motion_b = std::max(shot.motion_b - 0.0116353f, 0.0174533f);
    const std::optional<D3DXVECTOR3> player = goxx_player_point();
    // Within 3 units of the player, homing ends for good.
    if (player && length(*player - shot.pos) < 3.0f) shot.homing_period = 0;
    return ShotStep::go_on;
}

// Nothing ever gives it a steering object: it grows and flies straight.
ShotStep motion_growing_straight(GoXx& object, ShotParams& shot)
{
    keep_body(shot);
    shot_move(object, shot, shot_ballistic_step(shot));
    grow(object, shot);
    return ShotStep::go_on;
}

// ---- 15: sinking splash ------------------------------------------------------------------------------
ShotStep motion_sinking(GoXx& object, ShotParams& shot)
{
    if (shot.phase == SHOT_SPLASH_FLYING) {
        const D3DXVECTOR3 step = shot_ballistic_step(shot);
        const std::optional<SurfaceHit> hit = shot_collide(shot, step, Surfaces::solid);
        if (hit && hit->faces(step)) {
            stop(shot);
            // The same 99.5% approach as shot_bounce, without the reflection.
            shot.pos += (hit->point - shot.pos) * 0.995f;
            start_effect(shot, 145, shot.pos, {.rotation = along(shot.dir), .scale = {1.5f, 1.0f, 1.5f}});
            shot.phase = SHOT_SPLASH_SINKING;
            // motion_a is reused as the scale that shrinks while sinking.
            shot.motion_a = 1.0f;
            place(object, shot);
        } else {
            shot_move(object, shot, step);
        }
        return ShotStep::go_on;
    }
    shot.pos.y -= 0.016f;
    // The scale falls by 0.02 per tick, reaching 0 after 50 ticks, while the splash sinks 0.016
    // per tick, 0.8 in all.
    shot.motion_a = std::max(shot.motion_a - 0.02f, 0.0f);
    place(object, shot);
    scale_body(object, shot.motion_a, shot.motion_a, shot.motion_a);
    return ShotStep::go_on;
}

// ---- 16: turret ------------------------------------------------------------------------------------------
ShotStep motion_turret(GoXx&, ShotParams& shot)
{
    const std::optional<D3DXVECTOR3> player = goxx_player_point();
    if (!player) return ShotStep::go_on;
    // Turns the direction flat toward the player without moving the shot.
    const D3DXVECTOR3 flat = normalised({player->x - shot.pos.x, 0.0f, player->z - shot.pos.z});
    if (length(flat) > 0.0f) shot.dir = flat;
    return ShotStep::go_on;
}

// ---- 17, 24: orbs that fly to their owner or the player -------------------------------------------
constexpr D3DCOLOR k_heal_green = 0xFF00FF00;
constexpr std::int32_t k_heal_sound = 102;

struct OrbReach {
    // Called when the orb comes within 0.5 units of its owner.
    void (*at_owner)(const ShotParams& shot, GoBase& owner);
    // Called when the orb comes within one unit of the player, if it has not reached its owner.
    void (*at_player)(const ShotParams& shot);
};

void heal_owner(const ShotParams& shot, GoBase& owner)
{
    if (owner.status.hp < k_alive_hp) return;
    sound_at(k_heal_sound, shot.pos);
    combat_popup_number(matrix_position(owner.world), math_float_to_int(shot.motion_b), k_heal_green);
    // Heals by motion_b, capped at max HP. For example, 90 HP of 100 healed by 25 gives 100.
    owner.status.hp = std::min(owner.status.hp + shot.motion_b, owner.status.max_hp);
}

void heal_player(const ShotParams& shot)
{
    // A dead owner or player gets nothing, though the orb still dies.
    if (g_player->status.hp < k_alive_hp) return;
    sound_at(k_heal_sound, shot.pos);
    combat_popup_number(actor_position(*g_player), math_float_to_int(shot.motion_c), k_heal_green);
    // The HUD and the play status are refreshed only when player_add_hp reports a change.
    if (!player_add_hp(shot.motion_c)) return;
    player_sync_hud_gauges();
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
    play_update_status();
}

// Only actors whose status element is 0xFF or 3 take the tint.
constexpr std::uint8_t k_tintable[] = {0xFF, 3};

void tint_owner(const ShotParams& shot, GoBase& owner)
{
    GoActor* actor = owner.class_code == GO_CLASS_ACTOR ? static_cast<GoActor*>(&owner) : nullptr;
    if (actor == nullptr ||
        std::ranges::find(k_tintable, actor->status.status_element) == std::end(k_tintable))
        return;
    // The orb's motion_b becomes the actor's tint timer, rounded to an integer.
    actor->tint_timer = static_cast<std::int16_t>(math_float_to_int(shot.motion_b));
}

void tint_player(const ShotParams& shot)
{
    g_player->tint_timer = static_cast<std::int16_t>(math_float_to_int(shot.motion_c));
}

ShotStep orb(GoXx& object, ShotParams& shot, const OrbReach& reach)
{
    const D3DXVECTOR3 step = shot_ballistic_step(shot);
    const std::optional<SurfaceHit> hit = shot_collide(shot, step, Surfaces::solid);
    // A wall only stops the body effect; the orb keeps moving and can still reach its goal.
    if (shot.speed != 0.0f && hit && hit->faces(step)) stop(shot);
    shot_move(object, shot, step);
    GoBase* owner = shot.owner.get();
    // The owner is checked first, against 0.25 squared, that is 0.5 units.
    if (owner != nullptr && goxx_distance_sq(shot.pos, matrix_position(owner->world)) < 0.25f) {
        reach.at_owner(shot, *owner);
    } else if (g_player != nullptr && goxx_distance_sq(shot.pos, actor_position(*g_player)) < 1.0f) {
        reach.at_player(shot);
    } else {
        return ShotStep::go_on;
    }
    // Reaching either goal ends the orb, and done makes whole_tick leave it alone.
    stop(shot);
    goxx_shot_die(object, shot);
    return ShotStep::done;
}

ShotStep motion_healing_orb(GoXx& object, ShotParams& shot)
{
    return orb(object, shot, {heal_owner, heal_player});
}

ShotStep motion_glow_orb(GoXx& object, ShotParams& shot)
{
    return orb(object, shot, {tint_owner, tint_player});
}

// ---- 18, 22: cluster bomb and its fragments -------------------------------------------------------
constexpr float k_water_plane = 4.5f;
constexpr float k_splash_band = 0.35f;
constexpr std::uint8_t k_splash_pause = 8;

float random_span(std::int32_t low, std::int32_t count)
{
    // A value in low to low + count - 1, for example -20 to 19 for (-20, 40). count must be
    // positive.
    return static_cast<float>(low +
                              static_cast<std::int32_t>(math_rand_u32() % static_cast<std::uint32_t>(count)));
}

// In [-reach, reach), in hundredths.
float random_offset(float reach)
{
    const auto hundredths = static_cast<std::int32_t>(reach * 100.0f);
    // A reach of 2 gives hundredths from -200 to 199, that is -2.00 to 1.99.
    return random_span(-hundredths, 2 * hundredths) / 100.0f;
}

ShotStep motion_cluster_bomb(GoXx& object, ShotParams& shot)
{
    const D3DXVECTOR3 weave = shot_yaw_weave(shot);
    // Writing the weave back into dir, unlike motion_weave, makes the swing accumulate into a
    // winding path.
    shot.dir = normalised(weave);
    D3DXVECTOR3 step;
    bouncing_step(shot, step, 0.75f);
    shot_move(object, shot, step);
    // On tick motion_c the bomb halts and bursts into 16 fragments.
    if (shot.ticks == static_cast<std::uint32_t>(math_float_to_int(shot.motion_c))) {
        halt(shot);
        for (int i = 0; i < 16; ++i) {
            const D3DXVECTOR3 dir =
                normalised({random_span(-20, 40), random_span(-20, 40), random_span(-20, 40)});
            shot_spawn_sub(shot, {.motion = 22,
                                  .effect_id = 111,
                                  .pos = shot.pos,
                                  .dir = dir,
                                  .speed = 1.0f / 6.0f,
                                  .accel = -0.001f,
                                  .drop = 0.0048333f,
                                  .motion_b = -1.0f});
        }
    }
    // Both the bomb and its fragments splash while near the water plane.
    goxx_shot_water_splash(shot);
    return ShotStep::go_on;
}

ShotStep motion_fragment(GoXx& object, ShotParams& shot)
{
    D3DXVECTOR3 step;
    bouncing_step(shot, step, 0.75f);
    shot_move(object, shot, step);
    goxx_shot_water_splash(shot);
    return ShotStep::go_on;
}

// The body effect's first particle, whose matrices and size stand for the shot's look.
const GoParticle* body_particle(const ShotParams& shot)
{
    const GoEffect* body = shot.body_effect.get();
    // Null when there is no body effect, so leave_ghost and meteor_mark then do nothing.
    return body != nullptr ? go_particle_find_by_emitter(*body) : nullptr;
}

// ---- 19: lobbed bomb ------------------------------------------------------------------------------------
constexpr std::uint32_t k_ghost_model = 56;
// The ghost lasts this many ticks.
constexpr std::uint32_t k_ghost_life = 32;

void leave_ghost(const ShotParams& shot)
{
    const GoParticle* particle = body_particle(shot);
    if (particle == nullptr) return;
    GoXx* ghost = obj_create<GoXx>(g_pool_xx);
    if (ghost == nullptr) return;
    // Passes the particle's world and rotation addresses, with a fixed model and lifetime.
    goxx_init_mesh_ghost(*ghost, {.world = &particle->world,
                                  .rotation = &particle->rotation,
                                  .model = k_ghost_model,
                                  .lifetime = k_ghost_life});
}

void bomb_lands(ShotParams& shot)
{
    halt(shot);
    shot.drop = 0.0f;
    // Kind 1, only if dry and not yet stopping: it starts the impact effect given by motion_b,
    // leaves a ghost and stops. The stopping check means this happens once.
    if (shot.motion_a == 1.0f && shot.phase == SHOT_DRY && !stopping(shot)) {
        start_impact(shot, math_float_to_int(shot.motion_b));
        leave_ghost(shot);
        stop(shot);
    }
    // Kind 2 leaves a ground decal once; counter8 is the latch.
    if (shot.motion_a == 2.0f && shot.counter8 == 0) {
        shot.counter8 = 1;
        goxx_spawn_decal_kind9(shot.pos, 180, 2.0f);
    }
}

ShotStep motion_lobbed_bomb(GoXx& object, ShotParams& shot)
{
    D3DXVECTOR3 step = shot_ballistic_step(shot);
    const std::optional<SurfaceHit> water = shot_collide(shot, step, Surfaces::water);
    if (water && water->faces(step)) {
        // Water halves the drop, the speed and this tick's step. A kind-2 bomb ends there.
        shot.drop *= 0.5f;
        shot.speed *= 0.5f;
        step *= 0.5f;
        ripple_spawn_ring(shot.pos, 2.5f);
        start_effect(shot, 166, shot.pos, {});
        shot.phase = SHOT_WET;
        if (shot.motion_a == 2.0f) stop(shot);
    }
    const std::optional<SurfaceHit> ground = shot_collide(shot, step, Surfaces::solid);
    if (ground && ground->faces(step)) {
        bomb_lands(shot);
        // Zeroing the step keeps the landed bomb at its place this tick.
        step = {0.0f, 0.0f, 0.0f};
    }
    shot_move(object, shot, step);
    // Only kind 1 tumbles in flight.
    if (shot.motion_a == 1.0f) tumble(object, shot);
    return ShotStep::go_on;
}

// ---- 20: drop on the target -----------------------------------------------------------------------
ShotStep motion_drop_on_target(GoXx& object, ShotParams& shot)
{
    if (shot.phase == SHOT_DROP_SEEKING) {
        shot_move(object, shot, shot_yaw_weave(shot));
        const std::optional<D3DXVECTOR3> player = goxx_player_point();
        // 1e30 stands for no player, so neither distance test below passes.
        const float reach = player ? horizontal_distance(shot.pos, *player) : 1e30f;
        // Homing ends inside 1.5 horizontal units, so the final approach goes straight.
        if (reach < 1.5f) shot.homing_period = 0;
        if (reach < 0.5f) {
            // Within 0.5 units the shot stops and starts falling from rest, under its drop alone.
            shot.speed = 0.0f;
            shot.phase = SHOT_DROP_FALLING;
        }
        return ShotStep::go_on;
    }
    const D3DXVECTOR3 step = shot_ballistic_step(shot);
    const std::optional<SurfaceHit> hit = shot_collide(shot, step, Surfaces::solid);
    if (!hit || !hit->faces(step)) {
        shot_move(object, shot, step);
        return ShotStep::go_on;
    }
    halt(shot);
    shot.drop = 0.0f;
    // The impact effect given by motion_c starts only on the first landing tick.
    if (!stopping(shot)) start_impact(shot, math_float_to_int(shot.motion_c));
    stop(shot);
    return ShotStep::go_on;
}

// ---- 21: homing within a cone ------------------------------------------------------------------------
constexpr float k_cone_cos = 0.70710677f;

// Keeps homing only while the player is within 45 degrees of the flight direction, measured toward
// the player's point at the shot's own height.
ShotStep motion_cone_homing(GoXx& object, ShotParams& shot)
{
    shot_homing_window(shot);
    if (const std::optional<D3DXVECTOR3> player = goxx_player_point()) {
        const D3DXVECTOR3 to = normalised(D3DXVECTOR3(player->x, shot.pos.y, player->z) - shot.pos);
        // Once the player is outside the cone, homing stops for good: stop_homing resets the kept
        // period.
        if (D3DXVec3Dot(&shot.dir, &to) < k_cone_cos) stop_homing(shot);
    }
    shot_move(object, shot, shot.dir * shot.speed);
    return ShotStep::go_on;
}

// ---- 23: ground ring -----------------------------------------------------------------------------------
constexpr std::uint32_t k_ring_wakes = 101;

// A waiting ring sets scale 1 and a spin of 10 degrees per tick. It starts chasing when the
// player, on the ground, is within 3.5 units (12.25 squared); a full-circle turn rate then turns
// it straight at the player every tick.
void ring_chases(ShotParams& shot, const D3DXVECTOR3& player)
{
    const float d2 = goxx_distance_sq(shot.pos, player);
    if (shot.phase == SHOT_RING_WAITING) {
        shot.motion_a = 1.0f;
        shot.motion_b = 10.0f;
        if (d2 < 12.25f && g_player->on_ground) {
            shot.phase = SHOT_RING_CHASING;
            shot.homing_period = 1;
            shot.turn_rate = 2.0f * k_pi;
            shot.speed = 0.1f;
        }
    } else if (d2 < 0.25f) {
        // A chasing ring settles once within 0.5 units.
        shot.phase = SHOT_RING_SETTLED;
        stop(shot);
    }
}

void ring_settles(ShotParams& shot, const D3DXVECTOR3& player)
{
    shot.homing_period = 0;
    // A settled ring snaps to the player every tick.
    shot.pos = player;
    // Shrinks by 0.003 per tick down to 0.4; the spin slows by 0.04 degrees per tick.
    shot.motion_a = std::max(shot.motion_a - 0.003f, 0.4f);
    shot.motion_b -= 0.04f;
}

ShotStep motion_ground_ring(GoXx& object, ShotParams& shot)
{
    // Pinned to the ground; before tick 101 the ring only lies there and is drawn.
    shot.pos.y = 0.0f;
    if (shot.ticks >= k_ring_wakes) {
        std::optional<D3DXVECTOR3> player = goxx_player_point();
        if (player) player->y = 0.0f;
        if (player && shot.phase < SHOT_RING_SETTLED) ring_chases(shot, *player);
        if (player && shot.phase == SHOT_RING_SETTLED) ring_settles(shot, *player);
        if (shot.phase < SHOT_RING_SETTLED) shot.pos += shot.dir * shot.speed;
        // motion_c is the spin angle, advanced by motion_b degrees per tick.
        shot.motion_c += shot.motion_b * k_degree;
        const float full = 2.0f * k_pi;
        // When settled, the angle goes back to 0 on the tick it lands within one step past a full
        // turn.
        if (shot.phase == SHOT_RING_SETTLED && shot.motion_c >= full && shot.motion_c <= full + shot.motion_b)
            shot.motion_c = 0.0f;
    }
    D3DXMATRIX scale;
    D3DXMATRIX turn;
    D3DXMatrixScaling(&scale, shot.motion_a, 1.0f, shot.motion_a);
    math_matrix_rotation_y(turn, shot.motion_c);
    // Builds the matrix from scale and spin alone, dropping whole_tick's identity. Row 23 has no T
    // flag, so turn_body leaves this matrix alone.
    D3DXMatrixMultiply(&object.world, &scale, &turn);
    place(object, shot);
    return ShotStep::go_on;
}

// ---- 25, 26, 27, 31: homing darts with their speed schedules ---------------------------------------
ShotStep homing_flight(GoXx& object, ShotParams& shot)
{
    shot_homing_window(shot);
    shot_move(object, shot, shot.dir * shot.speed);
    return ShotStep::go_on;
}

ShotStep motion_pausing_dart(GoXx& object, ShotParams& shot)
{
    homing_flight(object, shot);
    if (shot.ticks == 50) {
        // Tick 50 takes back 38 ticks' worth of acceleration from the speed and sets a new
        // acceleration.
        shot.speed -= shot.accel * 38.0f;
        shot.accel = 0.0075f;
    } else if (shot.ticks >= 51 && shot.ticks <= 60) {
        // Ticks 51 to 60 hold the dart all but still.
        shot.speed = 0.000001f;
        shot.accel = 0.000001f;
    } else if (shot.ticks == 61) {
        // Tick 61 relaunches it at 0.15 with acceleration 0.0125. From tick 90 the acceleration
        // shrinks by 10% each tick.
        shot.speed = 0.15f;
        shot.accel = 0.0125f;
    } else if (shot.ticks >= 90) {
        shot.accel *= 0.9f;
    }
    return ShotStep::go_on;
}

template <std::uint32_t From, int Percent> ShotStep motion_fading_dart(GoXx& object, ShotParams& shot)
{
    homing_flight(object, shot);
    // From tick From, the acceleration is scaled every tick. With 24 and 95, for example, ten
    // ticks later it is 0.95^10, about 0.60, of its value.
    if (shot.ticks >= From) shot.accel *= static_cast<float>(Percent) / 100.0f;
    return ShotStep::go_on;
}

ShotStep motion_falling_star(GoXx& object, ShotParams& shot)
{
    motion_fading_dart<150, 90>(object, shot);
    // At tick 300 the star stops and shows effect 314.
    if (shot.ticks == 300) {
        stop(shot);
        start_effect(shot, 314, shot.pos, {.power_a = shot.effect_time, .power_b = shot.effect_speed});
    }
    // motion_d latches, so the sound and shake happen once, whatever made the star stop.
    if (shot.motion_d == 0.0f && stopping(shot)) {
        sound_at(281, shot.pos);
        shot.motion_d = 1.0f;
        shake(20, 0.1f, 0.1f, 0.0f);
    }
    return ShotStep::go_on;
}

// ---- 29, 30: salvo carrier and its aiming beam --------------------------------------------------------
constexpr std::uint32_t k_volley_period = 30;
// Volleys fall on ticks 90, 120 and so on; tick 60 itself is excluded by the > test.
constexpr std::uint32_t k_first_volley = 60;
// Scatter of up to ±2 units on each axis.
constexpr float k_aim_scatter = 2.0f;

float aim_height(float otherwise)
{
    // On normal difficulty shots aim at height 1 rather than at the player's height.
    return normal_difficulty() ? 1.0f : otherwise;
}

void aim_near_player(ShotParams& shot, const D3DXVECTOR3& player)
{
    const float dx = random_offset(k_aim_scatter);
    const float dz = random_offset(k_aim_scatter);
    // Above normal difficulty the aim height is 5 ± 2, so 3.00 to 6.99.
    const float high = normal_difficulty() ? 1.0f : 5.0f + random_offset(k_aim_scatter);
    point_at(shot, {player.x + dx, high, player.z + dz});
}

void salvo_volley(ShotParams& shot, const D3DXVECTOR3& player, const GoActor* owner)
{
    // A 20% chance from the random number's high bits. It also needs an owner actor whose salvo
    // word is set.
    const bool fires =
        (math_rand_u32() >> 17) % 100 < 20 && owner != nullptr && owner->ai.shot_words.salvo != 0;
    if (fires) {
        point_at(shot, {player.x, aim_height(player.y), player.z});
        // The fired beam is a motion-30 shot with zero speed; it only turns toward the player.
        shot_spawn_sub(shot, {.motion = 30,
                              .effect_id = 184,
                              .pos = shot.pos,
                              .dir = shot.dir,
                              .speed = 0.0f,
                              .effect_time = 10.0f});
        // Holds the carrier in place for 70 ticks while the beam aims.
        shot.counter8 = 70;
        sound_at(234, shot.pos);
    } else if (math_rand_u32() & 1) {
        aim_near_player(shot, player);
    }
}

void salvo_hover(ShotParams& shot, const D3DXVECTOR3& player)
{
    --shot.counter8;
    // On the last hover tick the carrier re-aims near the player; before that it tracks the
    // player.
    if (shot.counter8 == 0)
        aim_near_player(shot, player);
    else
        point_at(shot, {player.x, aim_height(player.y), player.z});
}

ShotStep motion_salvo_carrier(GoXx& object, ShotParams& shot)
{
    D3DXVECTOR3 step = shot.dir * shot.speed;
    const std::optional<SurfaceHit> hit = shot_collide(shot, step, Surfaces::solid);
    // A factor of 1 keeps all speed. The bounce is taken before the hover check, so it also turns
    // a hovering carrier.
    if (hit && hit->faces(step)) step = shot_bounce(shot, step, *hit, 1.0f);
    const std::optional<D3DXVECTOR3> player = goxx_player_point();
    const GoActor* owner = owner_actor(shot);
    if (shot.counter8 != 0) {
        if (player) salvo_hover(shot, *player);
    } else {
        shot_move(object, shot, step);
        if (player && shot.ticks > k_first_volley && shot.ticks % k_volley_period == 0)
            salvo_volley(shot, *player, owner);
    }
    // A trail effect along the flight every second tick, also while hovering.
    if (shot.ticks % 2 == 0)
        start_effect(shot, 39, matrix_position(object.world), {.rotation = along(shot.dir)});
    // The owner's stop word ends the carrier.
    if (owner != nullptr && owner->ai.shot_words.shot_stop != 0) stop(shot);
    return ShotStep::go_on;
}

constexpr std::uint32_t k_aim_ticks = 46;
// Tracking stops at tick 30, 38 or 46 by difficulty: for difficulty 0, 46 - 16 = 30.
constexpr std::uint32_t k_aim_cut[] = {16, 8, 0};

ShotStep motion_aiming_beam(GoXx&, ShotParams& shot)
{
    const std::optional<D3DXVECTOR3> player = goxx_player_point();
    if (player && shot.ticks < k_aim_ticks - k_aim_cut[difficulty_index()])
        point_at(shot, {player->x, normal_difficulty() ? shot.pos.y : player->y, player->z});
    if (shot.ticks == 52) sound_at(235, shot.pos);
    return ShotStep::go_on;
}

// ---- 32: meteor -------------------------------------------------------------------------------------------
constexpr float k_meteor_height = 20.0f;
// Scatter of up to ±7 units around the player on x and z.
constexpr float k_meteor_scatter = 7.0f;

void meteor_mark(const ShotParams& shot)
{
    const GoParticle* particle = body_particle(shot);
    if (particle == nullptr) return;
    GoXx* decal = obj_create<GoXx>(g_pool_xx);
    if (decal == nullptr) return;
    goxx_init_ground_decal({.kind = 3,
                            .material = GROUND_DECAL_MATERIAL,
                            .colour = 0xFF000000,
                            .point = {shot.pos.x, 0.25f, shot.pos.z},
                            .size = 0.75f * particle->state.base_scale.x,
                            .lifetime = 120.0f},
                           *decal);
}

void meteor_placed(ShotParams& shot)
{
    const std::optional<D3DXVECTOR3> player = goxx_player_point();
    if (!player) return;
    const GoActor* owner = owner_actor(shot);
    const std::int32_t height = owner != nullptr ? owner->ai.shot_words.drop_height : 0;
    const float dx = random_offset(k_meteor_scatter);
    const float dz = random_offset(k_meteor_scatter);
    // Offsets the drop point one unit along the player's attack facing. g_player is known to exist
    // here because the player point was found.
    const D3DXVECTOR3 facing = heading_vector(g_player->attack_facing);
    // Uses the owner's drop-height word when it is positive, else 20.
    shot.pos = {player->x + dx + facing.x, height > 0 ? static_cast<float>(height) : k_meteor_height,
                player->z + dz + facing.z};
    shot.speed *= 0.5f;
    meteor_mark(shot);
}

void meteor_lands(ShotParams& shot)
{
    GoActor* owner = owner_actor(shot);
    // The owner's word lets only one of its meteors play the landing sound; a meteor with no owner
    // actor always plays it.
    if (owner == nullptr || owner->ai.shot_words.landing_sounded == 0) {
        sound_at(283, shot.pos);
        if (owner != nullptr) owner->ai.shot_words.landing_sounded = 1;
    }
    // motion_d latches the landing, and also makes leave_marks start dust rings every second tick.
    shot.motion_d = 1.0f;
    shake(26, 0.075f, 0.075f, 0.0f);
}

ShotStep motion_meteor(GoXx& object, ShotParams& shot)
{
    shot_homing_window(shot);
    // The meteor is placed above the player on its first whole tick, before it moves.
    if (shot.ticks == 0) meteor_placed(shot);
    const D3DXVECTOR3 step = shot.dir * shot.speed;
    if (shot.motion_d == 0.0f && shot_collide(shot, step, Surfaces::solid)) meteor_lands(shot);
    shot_move(object, shot, step);
    return ShotStep::go_on;
}

// ---- 34, 35: the boss's projectiles -------------------------------------------------------------------
constexpr std::int32_t k_ice_effect = 336;
constexpr std::int32_t k_heavy_effect = 325;

void ring_of_shots(const ShotParams& shot, const SubShot& sub, float first_degrees, float step_degrees,
                   int count)
{
    // k starts at 1, so the first shot is one step past the first angle. With 0, 60 and 6 the
    // headings are 60, 120, …, 360.
    for (int k = 1; k <= count; ++k) {
        SubShot one = sub;
        one.dir = heading_vector((first_degrees + static_cast<float>(k) * step_degrees) * k_degree);
        shot_spawn_sub(shot, one);
    }
}

std::int32_t ice_burst(ShotParams& shot)
{
    if (GoXx* floor = obj_create<GoXx>(g_pool_xx))
        goxx_init_ice_floor(*floor, {.position = shot.pos, .mode = 2});
    if (Boss7Shared* boss = boss7_shared()) {
        ring_of_shots(shot,
                      {.motion = 2, .effect_id = 340, .pos = shot.pos, .speed = 0.25f, .accel = -0.00185f},
                      static_cast<float>(boss->ring_angle), 60.0f, 6);
        // The next burst's ring is turned 45 degrees.
        boss->ring_angle += 45;
        camera_set_shake(6, 0.15f, 0.15f, 0.15f);
    }
    sound_at(204, shot.pos);
    // The ice impact effect replaces the default.
    return 342;
}

std::int32_t heavy_burst(const ShotParams& shot)
{
    // The shake happens only while a boss is live; the impact effect is the same 243 as the
    // default.
    if (first_boss7() != nullptr) camera_set_shake(80, 0.175f, 0.175f, 0.175f);
    sound_at(202, shot.pos);
    return 243;
}

ShotStep motion_boss_projectile(GoXx& object, ShotParams& shot)
{
    shot_homing_window(shot);
    const D3DXVECTOR3 step = shot_ballistic_step(shot);
    // stopping makes the impact happen once; the shot still moves on afterwards.
    if (!stopping(shot) && shot_collide(shot, step, Surfaces::solid)) {
        stop(shot);
        const std::int32_t impact = shot.effect_id == k_ice_effect     ? ice_burst(shot)
                                    : shot.effect_id == k_heavy_effect ? heavy_burst(shot)
                                                                       : 243;
        start_effect(shot, impact, shot.pos, {.power_a = shot.effect_time, .power_b = shot.effect_speed});
    }
    shot_move(object, shot, step);
    return ShotStep::go_on;
}

ShotStep motion_boss_seeker(GoXx& object, ShotParams& shot)
{
    shot_homing_window(shot);
    shot_move(object, shot, shot_ballistic_step(shot));
    return ShotStep::go_on;
}

// ---- 36: the ball between the hero and the boss ------------------------------------------------------
constexpr float k_ball_box = 30.0f;
// Ends the exchange once the boss's ball timer exceeds 240 ticks since the last return.
constexpr std::uint32_t k_ball_time = 240;
constexpr float k_ball_reach = 1.75f;
constexpr std::uint8_t k_exchanges = 10;
// Each return multiplies the speed by 1.15 times this, for example 1.1155 on difficulty 0.
constexpr float k_return_speed[] = {0.97f, 0.985f, 1.0f};
// Added to the body's 2.25 hit radius on every tick, so harder difficulties give the player a
// smaller target.
constexpr float k_ball_body_radius[] = {0.125f, 0.0625f, 0.0f};
constexpr std::size_t k_weak_part = 28;
constexpr std::uint8_t k_finishing_element = 3;
// Added to the body's attack bonus only for the finishing blow.
constexpr float k_finishing_bonus = 75.0f;

// A new one-tick light is spawned on every tick of the exchange.
constexpr LightParams k_ball_glow = {
    .colour = {{0.16f, 0.15f, 0.248f}, {0.16f, 0.15f, 0.248f}, {0.16f, 0.15f, 0.248f}},
    .range = {10.0f, 10.0f, 10.0f},
    .attenuation = {10.0f, 10.0f, 10.0f},
    .phase_ticks = {1, 0},
    .slot = 1,
    .loop = 0,
};

constexpr LightParams k_finishing_flash = {
    .colour = {{0.64f, 0.6f, 0.995f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
    .range = {16.0f, 32.0f, 16.0f},
    .attenuation = {16.0f, 32.0f, 16.0f},
    .phase_ticks = {6, 8},
    .slot = 1,
    .loop = 0,
};

bool in_ball_box(const D3DXVECTOR3& p)
{
    // The exchange ends when any coordinate leaves ±30.
    return std::fabs(p.x) <= k_ball_box && std::fabs(p.y) <= k_ball_box && std::fabs(p.z) <= k_ball_box;
}

void ball_speeds_up(ShotParams& shot)
{
    shot.speed *= 1.15f * k_return_speed[difficulty_index()];
    // hit_count counts both the player's strikes and the boss's returns.
    ++shot.hit_count;
}

void ball_bounced_back(ShotParams& shot, Boss7Shared& boss, const D3DXVECTOR3& toward,
                       const D3DXVECTOR3& sound_point)
{
    ball_speeds_up(shot);
    point_at(shot, toward);
    // Resetting the timer makes the 240-tick limit count from this return.
    boss.ball_state[BOSS7_BALL_TIMER] = 0;
    start_effect(shot, 335, shot.pos, {});
    sound_at(219, sound_point);
}

void ball_record_reset(Boss7Shared& boss)
{
    if (GoEffect* glow = boss.effect_slots[BOSS7_GLOW_SLOT].get()) glow->stop_request = 1;
    boss.effect_slots[BOSS7_GLOW_SLOT] = {};
    boss.effect_slots[BOSS7_BALL_SLOT] = {};
    boss.ball_state[BOSS7_BALL_TIMER] = 0;
    // Flips the boss's ball mode and marks that a return took place.
    boss.ball_state[BOSS7_BALL_MODE] ^= 1;
    boss.ball_state[BOSS7_BALL_RETURNED] = 1;
}

// The tenth return or later: the body's strike on the weak part. True when it landed.
bool ball_finishes(GoXx& object, ShotParams& shot, GoBase& boss, Boss7Shared& shared, const D3DXVECTOR3& node)
{
    GoXx* chain = body_chain(shot);
    GoXx* weak = boss7_part(k_weak_part);
    if (chain == nullptr || weak == nullptr) return false;
    // The body never attacks on its own, so its attack shape was never placed: the blow is the
    // body itself, where the ball is.
    chain->attack.shape.centre = chain->hit_shape.centre;
    chain->attack.shape.radius = chain->hit_shape.radius;
    chain->attack.element = k_finishing_element;
    // The bonus is the blow's alone: a blow that misses leaves the body as it was, or the bonus
    // would grow by itself on every tick the ball waits at the node.
    chain->attack.attack_bonus += k_finishing_bonus;
    // The weak part is tested against the body as attacker.
    if (!combat_hit_object(*weak, *chain, false)) {
        chain->attack.attack_bonus -= k_finishing_bonus;
        return false;
    }
    boss7_set_part_animation(BOSS7_BODY_BALL_STRUCK, 1, 0);
    boss_show_struck(boss);
    camera_set_shake(20, 0.35f, 0.35f, 0.25f);
    start_effect(shot, 329, node, {});
    sound_at(220, node);
    sound_at(227, node);
    goxx_spawn_point_light(node, k_finishing_flash);
    // The shot dies at once, so done is returned through the caller.
    shot.hit_count = 0;
    stop(shot);
    ball_record_reset(shared);
    goxx_shot_die(object, shot);
    return true;
}

bool player_strikes_ball(ShotParams& shot)
{
    GoXx* chain = body_chain(shot);
    // Needs a live body and an active player attack that hits it.
    return chain != nullptr && g_player != nullptr && g_player->attack.active_ticks != 0 &&
           combat_hit_object(*chain, *g_player, false);
}

// Returns done without calling goxx_shot_die; the shot is removed later, when body_gone finds no
// live particles.
ShotStep ball_ends(ShotParams& shot, Boss7Shared* boss)
{
    stop(shot);
    if (boss != nullptr) {
        boss->effect_slots[BOSS7_BALL_SLOT] = {};
        boss->ball_state[BOSS7_BALL_TIMER] = 0;
    }
    return ShotStep::done;
}

ShotStep motion_ball_exchange(GoXx& object, ShotParams& shot)
{
    shot_homing_window(shot);
    shot_move(object, shot, shot_ballistic_step(shot));
    GoBase* boss = first_boss7();
    Boss7Shared* shared = boss7_shared();
    // Ends when the boss is gone, the ball leaves the box or the timer runs out.
    if (boss == nullptr || !in_ball_box(shot.pos) || shared->ball_state[BOSS7_BALL_TIMER] > k_ball_time)
        return ball_ends(shot, shared);
    // Re-registered every tick, so the boss's slot always names this ball's body effect.
    shared->effect_slots[BOSS7_BALL_SLOT] = shot.body_effect;
    goxx_spawn_point_light(shot.pos, k_ball_glow);
    ++shared->ball_state[BOSS7_BALL_TIMER];
    body_follows(shot);
    if (GoXx* chain = body_chain(shot))
        chain->hit_shape.radius = 2.25f + k_ball_body_radius[difficulty_index()];
    // Falls back to the boss's position when the ball node is unavailable.
    const D3DXVECTOR3 node = boss7_node(0, BOSS7_BALL_NODE).value_or(matrix_position(boss->world));
    // motion_d 0: the ball is heading for the player and waits for a strike.
    if (shot.motion_d == 0.0f) {
        if (player_strikes_ball(shot)) {
            shot.motion_d = 1.0f;
            const D3DXVECTOR3 player = actor_position(*g_player);
            ball_bounced_back(shot, *shared, node, player);
        }
        return ShotStep::go_on;
    }
    if (length(node - shot.pos) >= k_ball_reach) return ShotStep::go_on;
    // Tracing from 0: the player's n-th strike makes the count 2n - 1, and a return adds 1. At the
    // node the fifth strike's 9 is still under 10, so the ball is sent back once more; the sixth
    // strike arrives with 11 and finishes.
    if (shot.hit_count < k_exchanges) {
        shot.motion_d = 0.0f;
        ball_bounced_back(shot, *shared, goxx_player_point().value_or(shot.pos + shot.dir), node);
        return ShotStep::go_on;
    }
    // A blow that misses leaves the ball at the node, and it tries again next tick.
    return ball_finishes(object, shot, *boss, *shared, node) ? ShotStep::done : ShotStep::go_on;
}

// ---- 37, 38, 39: ring throwers -----------------------------------------------------------------------
constexpr std::uint32_t k_ring_chosen = 20;
constexpr std::uint32_t k_ring_first = 31;
constexpr std::uint32_t k_ring_last = 129;

bool volley_due(const ShotParams& shot)
{
    // Volleys on ticks 32, 40, …, 128: thirteen in all.
    return shot.ticks >= k_ring_first && shot.ticks <= k_ring_last && shot.ticks % 8 == 0;
}

void ring_volley(const ShotParams& shot, float angle)
{
    sound_at(141, shot.pos);
    // Eight shots 45 degrees apart, half a unit above the thrower.
    ring_of_shots(shot,
                  {.motion = 2,
                   .effect_id = 398,
                   .pos = shot.pos + k_up * 0.5f,
                   .speed = 0.25f,
                   .accel = -0.00185f,
                   .effect_time = -5.0f},
                  angle, 45.0f, 8);
}

ShotStep motion_boss_ring(GoXx&, ShotParams& shot)
{
    Boss7Shared* boss = boss7_shared();
    if (boss == nullptr) return ShotStep::go_on;
    if (shot.ticks == k_ring_chosen)
        boss->ring_angle = static_cast<std::int32_t>((math_rand_u32() >> 17) % 360);
    if (!volley_due(shot)) return ShotStep::go_on;
    ring_volley(shot, static_cast<float>(boss->ring_angle));
    // Each volley turns the next ring by 3 degrees.
    boss->ring_angle += 3;
    return ShotStep::go_on;
}

template <int Turn> ShotStep motion_owner_ring(GoXx&, ShotParams& shot)
{
    GoActor* owner = owner_actor(shot);
    if (owner == nullptr || !volley_due(shot)) return ShotStep::go_on;
    ring_volley(shot, owner->ai.shot_words.ring_angle);
    // The angle lives in the owner's words, so the owner's rings keep turning by Turn degrees per
    // volley.
    owner->ai.shot_words.ring_angle += static_cast<float>(Turn);
    return ShotStep::go_on;
}

// ---- The table -----------------------------------------------------------------------------------------
using H = ShotHoming;
constexpr std::uint8_t T = SHOT_ROW_TURNED;
constexpr std::uint8_t B = SHOT_ROW_BODY;

// Indexed by motion number. Each row gives the routine, the homing rule steer uses, T for the
// turn_body call and B for the body make_body creates.
constexpr ShotMotionRow k_shot_motions[] = {
    {motion_still, H::target, T},                     // 0
    {motion_bolt, H::target, T},                      // 1
    {motion_homing_bolt, H::target, T},               // 2
    {motion_ball, H::target, T},                      // 3
    {motion_weave, H::target, T},                     // 4
    {motion_wobble, H::target, T},                    // 5
    {motion_floor_wave, H::target, T},                // 6
    {motion_hugging_wave, H::target, T},              // 7
    {motion_returning, H::target, T},                 // 8
    {motion_pod, H::target, B},                       // 9
    {motion_rolling_pod, H::target, B},               // 10
    {motion_fragment_tumble, H::target, T},           // 11
    {motion_pushed, H::target, T},                    // 12
    {motion_growing_weave, H::target, T},             // 13
    {motion_growing_straight, H::target, T},          // 14
    {motion_sinking, H::target, T},                   // 15
    {motion_turret, H::target, T},                    // 16
    {motion_healing_orb, H::owner, T},                // 17
    {motion_cluster_bomb, H::target, T},              // 18
    {motion_lobbed_bomb, H::target, 0},               // 19
    {motion_drop_on_target, H::player_level, T},      // 20
    {motion_cone_homing, H::player_level, T},         // 21
    {motion_fragment, H::target, T},                  // 22
    {motion_ground_ring, H::player_ground, 0},        // 23
    {motion_glow_orb, H::owner, T},                   // 24
    {motion_pausing_dart, H::target, T},              // 25
    {motion_fading_dart<50, 90>, H::player_level, T}, // 26
    {motion_fading_dart<24, 95>, H::target, T},       // 27
    {motion_still, H::target, T},                     // 28
    {motion_salvo_carrier, H::target, T},             // 29
    {motion_aiming_beam, H::target, T},               // 30
    {motion_falling_star, H::target, T},              // 31
    {motion_meteor, H::target, T},                    // 32
    {motion_still, H::target, T},                     // 33
    {motion_boss_projectile, H::target, T},           // 34
    {motion_boss_seeker, H::boss_node, T},            // 35
    {motion_ball_exchange, H::ball, T | B},           // 36
    {motion_boss_ring, H::target, T},                 // 37
    {motion_owner_ring<6>, H::target, T},             // 38
    {motion_owner_ring<-6>, H::target, T},            // 39
};
// Keeps goxx_shot_motion's bound check in step with the table's size.
static_assert(std::size(k_shot_motions) == SHOT_MOTION_COUNT);

} // namespace

const ShotMotionRow* goxx_shot_motion(std::int32_t motion)
{
    // Null for an out-of-range motion; whole_tick then uses the target rule and turns the body.
    if (motion < 0 || motion >= SHOT_MOTION_COUNT) return nullptr;
    return &k_shot_motions[motion];
}

void goxx_shot_water_splash(ShotParams& shot)
{
    // Waits eight ticks between splashes.
    if (shot.splash_countdown != 0) {
        --shot.splash_countdown;
        return;
    }
    // Only within 0.35 of the plane at 4.5: a shot at height 4.3, for example, splashes.
    if (std::fabs(shot.pos.y - k_water_plane) > k_splash_band) return;
    shot.splash_countdown = k_splash_pause;
    float x = 0.0f;
    float z = 0.0f;
    rand_ring_vec(x, z, 0.0f, 0.6f);
    const D3DXVECTOR3 point{shot.pos.x + x, k_water_plane + 0.3f, shot.pos.z + z};
    const std::uint8_t side = shot.pos.y >= k_water_plane ? 1 : 0;
    // A ring is added only when the shot has crossed to the other side of the plane since its last
    // splash.
    if (side != shot.splash_side) {
        shot.splash_side = side;
        ripple_spawn_ring(point, 1.5f);
    }
    ripple_spawn_wake(point, 2.25f, heading_of(shot.dir), 256);
}

std::optional<D3DXVECTOR3> goxx_player_point()
{
    if (g_player == nullptr) return std::nullopt;
    // Nothing when there is no player, so each homing caller skips its turn or update.
    return matrix_position(g_player->world);
}

float goxx_distance_sq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = b - a;
    return D3DXVec3LengthSq(&d);
}
