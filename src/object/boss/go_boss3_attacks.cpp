// GoBoss3's attacks in the second half: what follows each of body 0's ranges, the walking and
// watching states, and the shots bound to the ranges. The states only set targets, gains and
// ranges; the movement model turns them into motion.
#include "object/boss/go_boss3_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Runs GoBoss3's later attack states and the shots, orbs and rocks they release. Each state
// function (reposition, watch, fan walk, sweep walk, orbs, arm charge, rock storm) returns true
// when its state is over. It writes only targets, speeds, turn gains, brakes and body 0's
// animation range into the boss and its BossControl. boss3_follow_up picks, from a table, the
// range that follows an ended one. boss3_frame_events fires the fans and pods tied to ranges and
// frames, and boss3_end_step moves the orbs and rocks held in fixed timer slots. The states share
// boss.timer, stage, count, count2 and mark as per-state scratch, and each state resets the parts
// it needs on its first tick.
constexpr float k_pi = std::numbers::pi_v<float>;
// Turns whole degrees into radians for the spreads, sways and sweep angles below; 30 × k_degree
// gives about 0.5236.
constexpr float k_degree = k_pi / 180.0f;

// Ranges of body 0's animation, passed to boss3_play and compared with boss.body.state; the
// follow-up table and the states below move between them.
constexpr std::int32_t k_stand_range = 0;
constexpr std::int32_t k_walk_start_range = 3;
constexpr std::int32_t k_walk_range = 4;
constexpr std::int32_t k_glide_range = 6;
constexpr std::int32_t k_reach_range = 12;
constexpr std::int32_t k_stance_range = 14;

// A turn_speed below this counts as turning slowly; switch_stance and fans both require it before
// treating the body as still.
constexpr float k_slow_turn = 0.03491f; // two degrees a tick

// ---- Shots and effects --------------------------------------------------------------------------------
// What a shot of the boss carries besides its start and direction: no trail, nothing when struck.
struct Boss3Shot {
    std::int32_t motion;
    std::int32_t effect;
    float speed;
    float accel;
    float drop;
    // fire passes this to goxx_spawn_shot as effect_time; when the easy flag is set, the fan
    // shot's value is replaced at spawn time.
    float power;
    // fire passes this as effect_speed.
    float knockback;
    std::int32_t homing_period;
    float turn;
    float motion_a;
    float motion_b;
    float motion_c;
};

// The glide's pods: they arc down and never hatch.
constexpr Boss3Shot k_pod = {.motion = 9,
                             .effect = 133,
                             .speed = 0.1f,
                             .accel = -0.00001f,
                             .drop = 0.003f,
                             .power = 4.0f,
                             .knockback = 8.0f,
                             .homing_period = 1,
                             .turn = 0.0f,
                             .motion_a = -1.0f,
                             .motion_b = -1.0f,
                             .motion_c = 0.0f};
// Indexed by level(): level 0 pods fly straight, harder levels get a turn rate. reach_pods always
// uses the last entry.
constexpr float k_pod_turn[] = {0.0f, 0.0035f, 0.01048f};
constexpr std::int32_t k_pod_flash = 90;
constexpr std::int32_t k_pod_sound = 145;
constexpr const char* k_pod_vents[] = {"f_0009", "f_0081"};
// glide_pods rolls math_rand_mod(32) once per vent per call and fires only on 0.
constexpr std::int32_t k_pod_chance = 32;
constexpr std::int32_t k_pod_spread = 40; // degrees, centred
// The pod's y before normalising is -(40 + math_rand_mod(100)) / 100.
constexpr std::int32_t k_pod_dip = 100;   // hundredths below 40
// On Nightmare the reach adds pods over a few frames, every other tick.
constexpr std::int32_t k_reach_pods_first = 332;
constexpr std::int32_t k_reach_pods_last = 340;
// Chances per vent, in k_pod_vents order: the first vent fires on a math_rand_mod(3) of 0, the
// second on a math_rand_mod(2) of 0.
constexpr std::int32_t k_reach_pod_chances[] = {3, 2};

constexpr Boss3Shot k_fan_shot = {.motion = 2,
                                  .effect = 211,
                                  .speed = 0.18f,
                                  .accel = 0.001f,
                                  .drop = 0.0f,
                                  .power = -5.0f,
                                  .knockback = 1.0f,
                                  .homing_period = 1,
                                  .turn = 0.001f,
                                  .motion_a = 0.0f,
                                  .motion_b = 3.0f,
                                  .motion_c = 240.0f};
// Replaces the fan shot's power whenever the easy flag is set, at any level.
constexpr float k_fan_easy_power = -10.0f;
// Differs from the fan shot in speed and power, and has no homing and no turn.
constexpr Boss3Shot k_sweep_shot = {.motion = 2,
                                    .effect = 211,
                                    .speed = 0.1f,
                                    .accel = 0.001f,
                                    .drop = 0.0f,
                                    .power = 2.0f,
                                    .knockback = 1.0f,
                                    .homing_period = 0,
                                    .turn = 0.0f,
                                    .motion_a = 0.0f,
                                    .motion_b = 3.0f,
                                    .motion_c = 240.0f};
// vent_flash plays this effect for the fans, the sweep and the orb throws alike.
constexpr std::int32_t k_vent_flash = 131;
struct Boss3Vent {
    const char* node;
    float side; // which way the vent's second fan shot and its sweep turn
};
// Index 0 is the left vent (side -1) and index 1 the right; boss3_orb_volley depends on this
// order.
constexpr Boss3Vent k_vents[] = {{.node = "f_0063", .side = -1.0f}, {.node = "f_0066", .side = 1.0f}};

std::int32_t level()
{
    // Clamped to 0..2, so it can index every three-entry per-difficulty table here: k_pod_turn,
    // k_fan_timing, k_sway, k_bursts and k_creeps.
    return std::clamp(play_flag(GF_DIFFICULTY), 0, 2);
}

bool easy()
{
    // This flag is separate from the difficulty. fan_due honours it only at level 0, while
    // boss3_fire_fans checks it at every level.
    return play_flag(GF_EASY) != 0;
}

D3DXVECTOR3 body_position(const GoBoss3& boss)
{
    return matrix_position(boss.world);
}

// The (x, z) of the vector turned by the angle: its heading grows by it.
D3DXVECTOR3 turned(const D3DXVECTOR3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A rotation in the x-z plane that keeps y. Under facing's convention, turning facing(yaw) by
    // a gives facing(yaw + a).
    return {c * v.x + s * v.z, v.y, c * v.z - s * v.x};
}

D3DXVECTOR3 unit(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

// Squared distance on the ground plane, ignoring height. Callers compare it with squared radii,
// such as 16 for four units.
float flat_distance_sq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// Body 0's facing: its heading's direction.
D3DXVECTOR3 facing(const GoBoss3& boss)
{
    // Yaw 0 faces -z and yaw pi/2 faces -x.
    return {-std::sin(boss.yaw), 0.0f, -std::cos(boss.yaw)};
}

float heading_error_sq(const GoBoss3& boss)
{
    // The difference is wrapped before squaring, so a gap across the ±pi seam counts as small.
    const float error = math_wrap_angle(boss.yaw - boss.control.yaw_target);
    return error * error;
}

void fire(GoBoss3& boss, const Boss3Shot& shot, const D3DXVECTOR3& from, const D3DXVECTOR3& dir)
{
    // Every shot starts with no trail (id and period 0) and with motion_d 0; every other field
    // comes from the Boss3Shot.
    goxx_spawn_shot({.owner = ObjHandle<GoBase>(&boss),
                     .motion = shot.motion,
                     .effect_id = shot.effect,
                     .pos = from,
                     .dir = dir,
                     .speed = shot.speed,
                     .accel = shot.accel,
                     .drop = shot.drop,
                     .effect_time = shot.power,
                     .effect_speed = shot.knockback,
                     .trail_effect_id = 0,
                     .trail_period = 0,
                     .homing_period = shot.homing_period,
                     .turn_rate = shot.turn,
                     .motion_a = shot.motion_a,
                     .motion_b = shot.motion_b,
                     .motion_c = shot.motion_c,
                     .motion_d = 0.0f});
}

// A vent's muzzle flash, turned along the vent.
void vent_flash(GoBoss3& boss, const Boss3Node& vent)
{
    // Builds the yaw whose facing equals the vent's forward. A forward of (0, 0, -1) gives
    // atan2(-1, 0) = -pi/2, so yaw 0; a forward of (-1, 0, 0) gives -3pi/2, the same heading as
    // pi/2.
    const float yaw = -math_atan2f(vent.forward.z, vent.forward.x) - k_pi / 2.0f;
    boss3_effect(boss, k_vent_flash, vent.at, {.rotation = D3DXVECTOR3(0.0f, yaw, 0.0f)});
}

// The effect while it lives: an ended one, even before the sweep takes it, is none.
GoEffect* live(const ObjHandle<GoEffect>& handle)
{
    // A handle that no longer resolves gives null here.
    GoEffect* effect = handle.get();
    return effect && !(effect->flags & GO_FLAG_DEAD) ? effect : nullptr;
}

std::optional<Boss3Node> node_of(const GoBoss3& boss, const char* name)
{
    // Looks only in body 0's model. An absent node gives an empty optional, and every caller then
    // skips its work.
    return boss3_node(boss.models[0], name);
}

// ---- The follow-up ------------------------------------------------------------------------------------
constexpr std::int32_t k_any_state = -1;
// One row of the follow-up table. When range `ended` finishes while boss.state matches, body 0
// moves to `next`, blended or not, and may light a charge glow.
struct Boss3FollowRow {
    std::int32_t ended;
    std::int32_t state; // k_any_state: every state
    std::int32_t next;
    bool blend;
    std::int32_t charge_effect; // -1 none
};
// follow_row returns the first match, so each state-specific row must stay above the wildcard row
// for its range. For example, range 3 ending in the fan walk goes to the stance range 14, and in
// any other state to the walk range 4.
constexpr Boss3FollowRow k_follow_up[] = {
    {.ended = 3, .state = BOSS3_STATE_FAN_WALK, .next = k_stance_range, .blend = false, .charge_effect = -1},
    {.ended = 3, .state = k_any_state, .next = k_walk_range, .blend = false, .charge_effect = -1},
    {.ended = 5, .state = k_any_state, .next = k_stand_range, .blend = true, .charge_effect = -1},
    {.ended = 9, .state = k_any_state, .next = k_stand_range, .blend = true, .charge_effect = -1},
    {.ended = 7, .state = BOSS3_STATE_ARM_CHARGE, .next = 8, .blend = false, .charge_effect = 86},
    {.ended = 7, .state = k_any_state, .next = 10, .blend = false, .charge_effect = 217},
    {.ended = 12, .state = BOSS3_STATE_ARM_CHARGE, .next = 8, .blend = false, .charge_effect = 86},
    {.ended = 12, .state = k_any_state, .next = 10, .blend = false, .charge_effect = 217},
};
// Raises the charge glow 6.5 units above body 0's origin.
const D3DXVECTOR3 k_charge_offset(0.0f, 6.5f, 0.0f);
constexpr float k_charge_knockback = 5.0f;

const Boss3FollowRow* follow_row(std::int32_t ended, std::int32_t state)
{
    // Returns null when no row matches; boss3_follow_up then keeps the ended range.
    for (const Boss3FollowRow& row : k_follow_up)
        if (row.ended == ended && (row.state == k_any_state || row.state == state)) return &row;
    return nullptr;
}

// The glow of the reaching arm rides body 0's whole matrix; a glow still held is stopped, so none
// is left riding the body unheld.
void attach_charge(GoBoss3& boss, std::int32_t id)
{
    // Only a glow that is still alive is asked to stop, because the handle is overwritten next.
    if (GoEffect* held = live(boss.charge_effect)) held->stop_request = 1;
    GoEffect* effect =
        boss3_effect(boss, id, D3DXVECTOR3(0.0f, 0.0f, 0.0f), {.knockback = k_charge_knockback});
    // The handle is stored even when the spawn fails, so it never keeps pointing at the older
    // glow.
    boss.charge_effect = ObjHandle<GoEffect>(effect);
    if (!effect) return;
    const D3DXVECTOR3 no_turn(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 unit_scale(1.0f, 1.0f, 1.0f);
    // The glow is attached to boss.world with no turn and unit scale, so it follows the body as it
    // moves.
    eft_attach(&k_charge_offset, &no_turn, *effect, &boss.world, &unit_scale, EFFECT_FOLLOW_PARENT);
}

// ---- State 16: reposition -----------------------------------------------------------------------------
const D3DXVECTOR3 k_waypoints[] = {{30.7f, 0.1f, -1.5f}, {27.6f, 0.1f, 7.0f},  {18.4f, 0.1f, 6.1f},
                                   {14.1f, 0.1f, -0.5f}, {19.4f, 0.1f, -7.3f}, {27.3f, 0.1f, -6.1f}};
// Each try draws one of the six waypoints; after ten misses start_reposition returns false.
constexpr int k_reposition_picks = 10;
constexpr float k_reposition_stop = 0.2f;
constexpr float k_reposition_speed_step = 0.001f;
constexpr float k_reposition_gain = 16.0f;
constexpr float k_reposition_gain_step = 0.0015f;
constexpr float k_glide_rise = 0.8f;
constexpr float k_glide_level = 0.1f;
constexpr float k_glide_brake_ticks = 900.0f; // 30 ticks' travel, squared
constexpr float k_glide_brake = 0.975f;

bool start_reposition(GoBoss3& boss)
{
    BossControl& control = boss.control;
    const D3DXVECTOR3 old_target(control.move_target);
    // Uses the raw difficulty flag, not level(). At difficulty 1 the new target must lie more than
    // 3 units (9 squared) from the old one on the ground plane.
    const float apart = static_cast<float>(play_flag(GF_DIFFICULTY)) + 2.0f;
    for (int i = 0; i < k_reposition_picks; ++i) {
        const D3DXVECTOR3& pick = k_waypoints[math_rand_mod(6)];
        if (flat_distance_sq(old_target, pick) <= apart * apart) continue;
        const Boss3Bases bases = boss3_bases();
        control.move_target = pick;
        control.move_stop_radius = k_reposition_stop;
        // Speed and turn gain both start at zero and climb by their steps toward the maxima set
        // here.
        boss.speed = 0.0f;
        boss.speed_step = k_reposition_speed_step;
        boss.speed_max = bases.speed;
        boss.turn_gain = 0.0f;
        boss.turn_gain_max = bases.turn * k_reposition_gain;
        boss.turn_gain_step = k_reposition_gain_step;
        // Restarts the glide range only if it is not already playing.
        boss3_play_unless_playing(boss, k_glide_range, true);
        return true;
    }
    return false;
}

// Along the facing, sloping toward the target's height without passing below it; braking within
// 30 ticks' travel; turning toward the target.
void steer_glide(GoBoss3& boss)
{
    BossControl& control = boss.control;
    const D3DXVECTOR3 at = body_position(boss);
    const D3DXVECTOR3 target(control.move_target);
    D3DXVECTOR3 velocity = facing(boss);
    // Within ±0.1 of the target's height the path stays level. Above that band, the y of -0.8 on a
    // unit facing becomes about -0.625 of the speed after unit().
    if (at.y > target.y + k_glide_level) velocity.y = -k_glide_rise;
    if (at.y < target.y - k_glide_level) velocity.y = k_glide_rise;
    velocity = unit(velocity) * boss.speed;
    // Shortens the drop so this tick's step ends exactly at the target's height instead of below
    // it.
    if (velocity.y < 0.0f && at.y + velocity.y < target.y) velocity.y = target.y - at.y;
    control.move_velocity = velocity;
    const D3DXVECTOR3 to_target = target - at;
    // Braking starts once, in stage 0, when the 3-D distance squared falls under speed² × 900; at
    // speed 0.1 that is within 3 units. Setting stage 1 keeps it from starting again.
    if (boss.stage == 0 && D3DXVec3LengthSq(&to_target) < boss.speed * boss.speed * k_glide_brake_ticks) {
        boss.stage = 1;
        boss.brake = k_glide_brake;
        boss.speed_step = 0.0f;
    }
    control.yaw_target = boss3_heading_to(at, target);
    // The turn speed scales with the angle left: an error of 0.5 rad at gain 0.2 gives 0.1.
    control.turn_speed = std::fabs(math_angle_diff(control.yaw_target, boss.yaw)) * boss.turn_gain;
}

// ---- State 17: watch ----------------------------------------------------------------------------------
constexpr float k_watch_near_sq = 36.0f;
constexpr std::int32_t k_watch_near_chance = 50;
// boss3_watch ends when math_rand_mod(600) falls below the timer, so the chance grows as the timer
// rises; at a timer of 300 it is 300 out of 600 values.
constexpr std::int32_t k_watch_span = 600;

// ---- The glide's pods ---------------------------------------------------------------------------------
void glide_pod(GoBoss3& boss, const char* vent, float turn, bool flash)
{
    // Without the vent node there is no pod, flash or sound.
    const auto node = node_of(boss, vent);
    if (!node) return;
    if (flash) boss3_effect(boss, k_pod_flash, node->at);
    D3DXVECTOR3 dir =
        turned(node->forward, static_cast<float>(math_rand_mod(k_pod_spread) - k_pod_spread / 2) * k_degree);
    // Replaces the turned direction's y; fire receives the normalised result.
    dir.y = -static_cast<float>(40 + math_rand_mod(k_pod_dip)) / 100.0f;
    // Copies the template so the level's turn rate applies to this pod only.
    Boss3Shot pod = k_pod;
    pod.turn = turn;
    fire(boss, pod, node->at, unit(dir));
    boss3_sound_at(k_pod_sound, node->at);
}

void glide_pods(GoBoss3& boss)
{
    // Pods fall only while body 0 plays the glide range.
    if (boss.body.state != k_glide_range) return;
    for (const char* vent : k_pod_vents)
        if (math_rand_mod(k_pod_chance) == 0) glide_pod(boss, vent, k_pod_turn[level()], true);
}

void reach_pods(GoBoss3& boss)
{
    const std::int32_t frame = boss_frame_of(boss.body);
    // Active only at level 2, in the reach range, on frames 332 to 340 inclusive.
    if (level() != 2 || boss.body.state != k_reach_range || frame < k_reach_pods_first ||
        frame > k_reach_pods_last)
        return;
    // count2 counts the calls inside the window, and pods go out only on even counts; reach_set_up
    // zeroes count2 at each wind-up.
    ++boss.count2;
    if (boss.count2 % 2 != 0) return;
    for (std::size_t i = 0; i < std::size(k_pod_vents); ++i)
        if (math_rand_mod(k_reach_pod_chances[i]) == 0) glide_pod(boss, k_pod_vents[i], k_pod_turn[2], false);
}

// ---- States 19 and 21: the fan and sweep walks -------------------------------------------------------
const D3DXVECTOR3 k_walk_points[] = {
    {30.7f, 0.1f, -1.5f}, {27.6f, 0.1f, 8.0f}, {18.4f, 0.1f, 6.1f}, {14.1f, 0.1f, -0.5f}};
// pick_waypoint draws up to ten times from the four walk points.
constexpr int k_walk_picks = 10;
constexpr float k_walk_near_sq = 16.0f; // the hero too near, a waypoint far enough
// A body below z = -2 counts as too far back and, like a near hero, sends it off to a waypoint.
constexpr float k_walk_back_z = -2.0f;
constexpr std::int32_t k_walk_leave_chance = 50;
constexpr float k_walk_time_rate = 0.3f;
// Both walks lower the timer by tick_step × this rate during their watch stage.
constexpr float k_walk_watch_rate = 0.7f;
constexpr float k_walk_gain = 10.0f;
constexpr float k_walk_gain_step = 0.00075f;
constexpr float k_walk_speed = 2.5f; // speed bases
constexpr float k_walk_speed_step = 0.005f;
// A heading error squared above 0.1 (about 0.32 rad) cuts the walk's speed cap and step to zero
// until the body is back on course.
constexpr float k_walk_off_course_sq = 0.1f;
// Braking starts when the ground distance squared falls under speed² × 700, that is, within about
// 26.5 ticks' travel.
constexpr float k_walk_brake_ticks = 700.0f;
constexpr float k_walk_brake = 0.95f;
// follow_waypoint lowers the timer only while the result stays above 1.
constexpr float k_walk_timer_floor = 1.0f;
// walk_stages sets the timer to this on stopping, then ends the walk only after it passes 120 with
// the range ended.
constexpr float k_walk_stop_timer = 90.0f;
constexpr float k_walk_end_after = 120.0f;

// How a walk sets out for a waypoint.
struct Boss3WalkPick {
    float speed_step;
    float gain;
    float gain_step;
};
constexpr Boss3WalkPick k_fan_pick = {.speed_step = 0.001f, .gain = 10.0f, .gain_step = 0.00075f};
// Compared with the fan walk, the sweep walk accelerates five times faster and turns with three
// times the gain.
constexpr Boss3WalkPick k_sweep_pick = {.speed_step = 0.005f, .gain = 30.0f, .gain_step = 0.0023f};

// The fans, by the difficulty: on the tick `count` % modulus = phase.
struct Boss3FanTiming {
    std::int32_t modulus;
    std::int32_t phase;
};
// Used only at level 0 with the easy flag set: fans at counts 10, 40, 70 and so on.
constexpr Boss3FanTiming k_fan_easy = {.modulus = 30, .phase = 10};
// Indexed by level(); at level 1 the fans go at counts 8, 25, 42 and so on.
constexpr Boss3FanTiming k_fan_timing[] = {
    {.modulus = 22, .phase = 10}, {.modulus = 17, .phase = 8}, {.modulus = 12, .phase = 6}};
constexpr std::int32_t k_fan_sound = 141;
// Thirty degrees in radians. Each vent's second fan shot opens this far to its own side of the
// first.
constexpr float k_fan_spread = 0.5236f;
// The fans sway on Hard and Nightmare: sin (((count / every) % turns) x step) x amplitude.
struct Boss3Sway {
    std::int32_t every;
    std::int32_t turns;
    float step_degrees;
    float amplitude;
};
constexpr Boss3Sway k_sway[] = {{.every = 1, .turns = 1, .step_degrees = 0.0f, .amplitude = 0.0f},
                                {.every = 15, .turns = 10, .step_degrees = 36.0f, .amplitude = 0.1309f},
                                {.every = 12, .turns = 8, .step_degrees = 45.0f, .amplitude = 0.17453f}};

// The sweep's runs of pairs: at counts first, first + every, ... last the angle scale x t + base
// degrees, t = count / every - offset.
struct Boss3SweepRun {
    std::int32_t first;
    std::int32_t last;
    std::int32_t every;
    std::int32_t offset;
    float scale;
    float base;
};
// Run 1 fires at counts 5 to 20 with t = 1..4, giving -7, 0, 7 and 14 degrees. Run 2 fires at 35
// to 50 with t = 1..4, giving 63 down to 42. Run 3 fires at 92 to 108, every 4, with t = -1..3,
// giving 3 up to 31.
constexpr Boss3SweepRun k_sweep_runs[] = {
    {.first = 5, .last = 20, .every = 5, .offset = 0, .scale = 7.0f, .base = -14.0f},
    {.first = 35, .last = 50, .every = 5, .offset = 6, .scale = -7.0f, .base = 70.0f},
    {.first = 92, .last = 108, .every = 4, .offset = 24, .scale = 7.0f, .base = 10.0f}};
constexpr std::int32_t k_sweep_burst = 69; // three pairs at once
constexpr float k_sweep_burst_angles[] = {7.0f, 0.0f, -6.0f};
// At count 140 or later, on a count outside the runs and the burst, sweep_step drops the stage to
// 0, which ends the sweep loop.
constexpr std::int32_t k_sweep_end = 140;
constexpr std::int32_t k_sweep_sound = 144;
constexpr float k_sweep_gain = 30.0f;
constexpr float k_sweep_gain_step = 0.0015f;
// A heading error squared under 0.05 (about 0.22 rad) counts as aimed.
constexpr float k_sweep_aimed_sq = 0.05f;
constexpr float k_sweep_aim_after = 15.0f;
// Once sweeping, the turn gain falls to a tenth of a base, so the body barely tracks the hero
// while it fires.
constexpr float k_sweep_hold_gain = 0.1f;
constexpr float k_sweep_hold_gain_step = 0.00005f;
// boss3_sweep_walk caps the timer at this value on every call.
constexpr float k_sweep_timer_cap = 270.0f;
constexpr float k_sweep_stop_at = 55.0f;
constexpr float k_sweep_stop_by = 60.0f;
constexpr float k_fan_stop_at = 120.0f;
constexpr float k_fan_stop_by = 180.0f;
// walk_stages passes this to boss3_chance once the timer passes its first threshold.
constexpr std::int32_t k_stop_chance = 5;

bool hero_near_or_body_back(const GoBoss3& boss)
{
    const D3DXVECTOR3 at = body_position(boss);
    // True when the hero is within 4 units on the ground plane or body 0 is behind z = -2.
    return boss3_hero_distance_sq(at) < k_walk_near_sq || at.z < k_walk_back_z;
}

bool stands_or_brakes(const GoBoss3& boss)
{
    // True when no move target is held, or when the brake lies strictly between 0 and 1; a brake
    // of 0 or 1 counts as not braking.
    return boss.control.move_stop_radius == 0.0f || (boss.brake > 0.0f && boss.brake < 1.0f);
}

void stop_move(GoBoss3& boss)
{
    // A zero stop radius marks that no target is held; follow_waypoint and aim_sweep read it as
    // standing.
    boss.control.move_stop_radius = 0.0f;
    boss.speed_max = boss.speed_step = 0.0f;
    boss.brake_ticks = 0;
    boss.brake = 0.0f;
}

void start_walk(GoBoss3& boss)
{
    const std::int32_t range = boss.body.state;
    // Leaves the walk start, walk or stance range playing so the walk carries on. Any other range
    // restarts from the walk start range, blended.
    if (range != k_walk_start_range && range != k_walk_range && range != k_stance_range)
        boss3_play(boss, k_walk_start_range, true);
    boss.timer = 1.01f - boss.tick_step * k_walk_time_rate;
    boss.turn_gain = 0.0f;
    boss.turn_gain_max = boss3_bases().turn * k_walk_gain;
    boss.turn_gain_step = k_walk_gain_step;
    // -1 means no waypoint is held; both walk states test it to choose between following one and
    // picking one.
    boss.mark = -1;
}

bool under_hero(const D3DXVECTOR3& point)
{
    // With no player, no point is under the hero.
    if (!g_player) return false;
    const D3DXVECTOR3 hero = matrix_position(g_player->world);
    // Uses exact float equality, so only a hero standing exactly on the point rules it out.
    return point.x == hero.x && point.z == hero.z;
}

// Up to ten draws for a waypoint far from the body and not under the hero; the last one drawn
// when none is.
void pick_waypoint(GoBoss3& boss, const Boss3WalkPick& how)
{
    const D3DXVECTOR3 at = body_position(boss);
    std::int32_t pick = 0;
    for (int i = 0; i < k_walk_picks; ++i) {
        // Each draw overwrites pick, so after ten failed draws the tenth one is used anyway.
        pick = math_rand_mod(4);
        const D3DXVECTOR3& point = k_walk_points[pick];
        if (flat_distance_sq(point, at) > k_walk_near_sq && !under_hero(point)) break;
    }
    const Boss3Bases bases = boss3_bases();
    // mark holds the chosen index, which also tells the walk states that a waypoint is held.
    boss.mark = pick;
    boss.control.move_target = k_walk_points[pick];
    // A nonzero stop radius marks the target as held; follow_waypoint treats a radius of 0 as the
    // end of the leg.
    boss.control.move_stop_radius = bases.stop;
    boss.speed_step = how.speed_step;
    boss.speed_max = bases.speed * k_walk_speed;
    // Clears any earlier brake so the new leg starts unbraked.
    boss.brake = 0.0f;
    boss.brake_ticks = 0;
    boss.turn_gain_max = bases.turn * how.gain;
    boss.turn_gain_step = how.gain_step;
}

// On the way to the waypoint: true when it arrived and leaves the state.
bool follow_waypoint(GoBoss3& boss)
{
    BossControl& control = boss.control;
    const Boss3Bases bases = boss3_bases();
    // A zero stop radius means the leg is over. The mark is cleared and the walk's own turn gain
    // restored; the state ends only if the hero is near or the body is back, and boss3_chance(50)
    // succeeds.
    if (control.move_stop_radius == 0.0f) {
        boss.mark = -1;
        boss.turn_gain_max = bases.turn * k_walk_gain;
        boss.turn_gain_step = k_walk_gain_step;
        return hero_near_or_body_back(boss) && boss3_chance(k_walk_leave_chance);
    }
    const D3DXVECTOR3 at = body_position(boss);
    const D3DXVECTOR3 target(control.move_target);
    // Heads straight for the target in 3-D at the current speed.
    control.move_velocity = unit(target - at) * boss.speed;
    const bool off_course = heading_error_sq(boss) > k_walk_off_course_sq;
    // While off course, the speed cap and step drop to 0; back on course, the cap returns to 2.5
    // speed bases.
    boss.speed_max = off_course ? 0.0f : bases.speed * k_walk_speed;
    boss.speed_step = off_course ? 0.0f : k_walk_speed_step;
    // For example, at speed 0.05 the limit is 0.0025 × 700 = 1.75, so braking starts within about
    // 1.32 units.
    if (flat_distance_sq(target, at) < boss.speed * boss.speed * k_walk_brake_ticks) {
        boss.brake = k_walk_brake;
        boss.speed_step = 0.0f;
    }
    const float slowed = boss.timer - boss.tick_step * k_walk_time_rate;
    // The timer is lowered only while the result stays above 1.
    if (slowed > k_walk_timer_floor) boss.timer = slowed;
    return false;
}

// The walk's stages: the watch until the timer or a chance stops it, then the wait for the range.
bool walk_stages(GoBoss3& boss, float stop_at, float stop_by)
{
    // Stage 0 stops either past stop_at on a boss3_chance(5) roll, tried on each call, or
    // unconditionally past stop_by; for the fan walk that is between 120 and 180.
    if (boss.stage == 0 && ((boss.timer > stop_at && boss3_chance(k_stop_chance)) || boss.timer > stop_by)) {
        boss.stage = 1;
        // Stopping resets the timer to 90 and zeroes the movement, so the body stands.
        boss.timer = k_walk_stop_timer;
        stop_move(boss);
    }
    if (boss.stage != 1) return false;
    // count is zeroed on every call in stage 1.
    boss.count = 0;
    return boss.timer > k_walk_end_after && boss_range_ended(boss.body);
}

// From the walk to the stance when the body stands or brakes turning slowly, and back.
void switch_stance(GoBoss3& boss)
{
    // The same stillness test that fans uses before firing.
    const bool still = stands_or_brakes(boss) && boss.control.turn_speed < k_slow_turn;
    if (boss.body.state == k_walk_range && still)
        boss3_play(boss, k_stance_range, true);
    else if (boss.body.state == k_stance_range && !still)
        boss3_play(boss, k_walk_range, true);
}

bool fan_due(std::int32_t count)
{
    // Takes the easy timing only at level 0 with the easy flag set; otherwise uses the level's
    // row.
    const Boss3FanTiming timing = level() == 0 && easy() ? k_fan_easy : k_fan_timing[level()];
    return count % timing.modulus == timing.phase;
}

float fan_sway(std::int32_t count)
{
    const Boss3Sway& sway = k_sway[level()];
    return std::sin(static_cast<float>((count / sway.every) % sway.turns) * sway.step_degrees * k_degree) *
           sway.amplitude;
}

// The stance's fans on their counts; `count` counts the ticks in the stance.
void fans(GoBoss3& boss)
{
    // Acts only in the fan walk state while body 0 plays the stance range; count advances on every
    // such call, whether a fan fires or not.
    if (boss.state != BOSS3_STATE_FAN_WALK || boss.body.state != k_stance_range) return;
    if (fan_due(boss.count) && stands_or_brakes(boss) && boss.control.turn_speed < k_slow_turn)
        boss3_fire_fans(boss);
    ++boss.count;
}

void sweep_pair(GoBoss3& boss, float degrees)
{
    // Mirrors the angle for each vent: the left vent turns by -degrees and the right by +degrees.
    for (const Boss3Vent& vent : k_vents)
        if (const auto node = node_of(boss, vent.node))
            fire(boss, k_sweep_shot, node->at, unit(turned(node->forward, vent.side * degrees * k_degree)));
}

void sweep_flashes(GoBoss3& boss)
{
    for (const Boss3Vent& vent : k_vents)
        if (const auto node = node_of(boss, vent.node)) vent_flash(boss, *node);
}

const Boss3SweepRun* sweep_run(std::int32_t count)
{
    // Runs are checked in order; the count must lie inside a run and be a multiple of its every.
    for (const Boss3SweepRun& run : k_sweep_runs)
        if (count >= run.first && count <= run.last && count % run.every == 0) return &run;
    return nullptr;
}

void sweep_step(GoBoss3& boss)
{
    // Pre-increments count, so the first step after aim_sweep zeroes it tests count 1.
    const std::int32_t count = ++boss.count;
    if (const Boss3SweepRun* run = sweep_run(count)) {
        // Divides as integers first: count 40 in run 2 gives 40 / 5 - 6 = 2, and -7 × 2 + 70 = 56
        // degrees.
        const auto t = static_cast<float>(count / run->every - run->offset);
        sweep_pair(boss, run->scale * t + run->base);
        sweep_flashes(boss);
        // Only the runs play the sweep sound; the burst at count 69 fires its three pairs with no
        // sound.
        boss3_sound_at(k_sweep_sound, body_position(boss));
    } else if (count == k_sweep_burst) {
        for (const float degrees : k_sweep_burst_angles)
            sweep_pair(boss, degrees);
        sweep_flashes(boss);
    } else if (count >= k_sweep_end) {
        boss.stage = 0;
    }
}

// Each step is tested, so a count passed on a double step still fires.
void sweep(GoBoss3& boss)
{
    // Level 2 takes two steps on every call, level 1 takes two when count is a multiple of 3, and
    // otherwise one step is taken.
    const std::int32_t steps = level() == 2 || (level() == 1 && boss.count % 3 == 0) ? 2 : 1;
    // Stops early once a step ends the sweep by dropping the stage.
    for (std::int32_t i = 0; i < steps && boss.stage == 2; ++i)
        sweep_step(boss);
}

// Standing still and facing the hero, the sweep walk settles its turn and starts the sweep.
void aim_sweep(GoBoss3& boss)
{
    // Faces the player on every call, sweeping or not.
    boss3_face_player(boss);
    const Boss3Bases bases = boss3_bases();
    // While sweeping, the hold gains set below stay in place.
    if (boss.stage == 2) return;
    boss.turn_gain_max = bases.turn * k_sweep_gain;
    boss.turn_gain_step = k_sweep_gain_step;
    // All four must hold: aimed, timer past 15, no move target held, and the walk range playing.
    if (heading_error_sq(boss) < k_sweep_aimed_sq && boss.timer > k_sweep_aim_after &&
        boss.control.move_stop_radius == 0.0f && boss.body.state == k_walk_range) {
        // count restarts at 0, so sweep_step's first increment gives 1.
        boss.count = 0;
        boss.stage = 2;
        boss.turn_gain_max = bases.turn * k_sweep_hold_gain;
        boss.turn_gain_step = k_sweep_hold_gain_step;
    }
}

// ---- State 20: the orbs -------------------------------------------------------------------------------
constexpr std::int32_t k_orb = 212;
constexpr float k_orb_power = 10.0f;
constexpr float k_orb_knockback = 9.0f;
constexpr std::uint8_t k_orb_strength = 2;
// The orb's lifetime in frame steps; fly_orb counts it down.
constexpr float k_orb_ticks = 105.0f;
constexpr float k_orb_speed = 0.05f;
constexpr std::int32_t k_orb_sound = 142;
constexpr float k_orbs_gain = 12.0f;
constexpr float k_orbs_gain_step = 0.0015f;
constexpr float k_orbs_hold_timer = 170.0f;
// Stage 7 lies past the last orb step; there boss3_orbs holds the timer and ends when the range
// ends. Below stage 6 the body keeps facing the hero.
constexpr std::int32_t k_orbs_last_stage = 7;
constexpr std::int32_t k_orbs_facing_stages = 6;
// The volleys by the timer, each at its stage: none, or only below a share of max HP (0 always).
struct Boss3OrbStep {
    float after;
    bool volley;
    float below_share;
};
// One row per stage, starting at 0. Stage 1 fires only below a sixth of max HP, for example under
// 100 with a max of 600; stages 5 and 6 only advance the stage.
constexpr Boss3OrbStep k_orb_steps[] = {{.after = 35.0f, .volley = true, .below_share = 0.0f},
                                        {.after = 55.0f, .volley = true, .below_share = 1.0f / 6.0f},
                                        {.after = 75.0f, .volley = true, .below_share = 0.0f},
                                        {.after = 95.0f, .volley = true, .below_share = 1.0f / 6.0f},
                                        {.after = 115.0f, .volley = true, .below_share = 1.0f / 3.0f},
                                        {.after = 135.0f, .volley = false, .below_share = 0.0f},
                                        {.after = 175.0f, .volley = false, .below_share = 0.0f}};
// An orb above y 0.75 whose vertical velocity is under 0.05 sinks by 0.02 per frame step.
constexpr float k_orb_sink_above = 0.75f;
constexpr float k_orb_sink_rise = 0.05f;
constexpr float k_orb_sink = 0.02f;
// A squared heading error at or under this (about 0.035 rad) counts as heading at the hero.
constexpr float k_orb_aligned_sq = 0.0012187f;
constexpr float k_orb_speed_up = 0.015f;
// The same two degrees as k_slow_turn, scaled by tick_step on each whole tick.
constexpr float k_orb_turn = 0.03491f;

// The orb's burst by the difficulty.
struct Boss3Burst {
    float speed;
    float accel;
    float turn;
};
// Indexed by level(): higher levels start slower, accelerate harder and turn.
constexpr Boss3Burst k_bursts[] = {{.speed = 0.15f, .accel = 0.001f, .turn = 0.0f},
                                   {.speed = 0.07f, .accel = 0.002f, .turn = 0.01964f},
                                   {.speed = 0.035f, .accel = 0.004f, .turn = 0.02618f}};
constexpr Boss3Shot k_burst_shot = {.motion = 26,
                                    .effect = 213,
                                    .speed = 0.0f,
                                    .accel = 0.0f,
                                    .drop = 0.0f,
                                    .power = 5.0f,
                                    .knockback = 1.0f,
                                    .homing_period = 1,
                                    .turn = 0.0f,
                                    .motion_a = 0.0f,
                                    .motion_b = 3.0f,
                                    .motion_c = 240.0f};
// Six shots spaced 60 degrees apart make a full ring.
constexpr std::int32_t k_burst_shots = 6;
constexpr std::int32_t k_burst_sound = 143;

// A slot is free while its timer lies in [-0.01, 0]; a freed one reads 0 exactly.
constexpr float k_free_below = -0.01f;

bool slot_free(float timer)
{
    // fly_orb and fly_rock set an expired timer to exactly 0; a value below -0.01 does not count
    // as free.
    return timer >= k_free_below && timer <= 0.0f;
}

template <std::size_t N> std::optional<std::size_t> free_slot(const float (&timers)[N])
{
    // Returns the first free slot.
    for (std::size_t i = 0; i < N; ++i)
        if (slot_free(timers[i])) return i;
    return std::nullopt;
}

void throw_orb(GoBoss3& boss, const Boss3Node& vent, const D3DXVECTOR3& forward)
{
    // The flash plays even when no slot is free and no orb follows.
    vent_flash(boss, vent);
    const auto slot = free_slot(boss.orb_timer);
    if (!slot) return;
    // The slot is claimed only after the orb effect spawns successfully.
    GoEffect* orb =
        boss3_effect(boss, k_orb, vent.at,
                     {.power = k_orb_power, .knockback = k_orb_knockback, .strength = k_orb_strength});
    if (!orb) return;
    boss.orbs[*slot] = ObjHandle<GoEffect>(orb);
    boss.orb_timer[*slot] = k_orb_ticks;
    // Keeps only the horizontal part of the forward, scaled by 0.05.
    boss.orb_velocity[*slot] = D3DXVECTOR3(forward.x, 0.0f, forward.z) * k_orb_speed;
}

void orb_steps(GoBoss3& boss)
{
    // Stages outside the table, including 7 after the last step, do nothing.
    if (boss.stage < 0 || boss.stage >= static_cast<std::int32_t>(std::size(k_orb_steps))) return;
    const Boss3OrbStep& step = k_orb_steps[boss.stage];
    if (boss.timer <= step.after) return;
    // A share of 0 fires every time; otherwise hp must be under max_hp × share.
    const bool wounded = step.below_share == 0.0f || boss.status.hp < boss.status.max_hp * step.below_share;
    if (step.volley && wounded) boss3_orb_volley(boss);
    // Once a step's time has passed, the stage advances by exactly one per call, with or without a
    // volley.
    ++boss.stage;
}

void burst(GoBoss3& boss, const D3DXVECTOR3& at)
{
    const Boss3Burst& how = k_bursts[level()];
    Boss3Shot shot = k_burst_shot;
    shot.speed = how.speed;
    shot.accel = how.accel;
    shot.turn = how.turn;
    // A random base of math_rand_mod(360) whole degrees rotates the ring.
    const float base = static_cast<float>(math_rand_mod(360)) * k_degree;
    for (std::int32_t k = 1; k <= k_burst_shots; ++k) {
        // k runs from 1 to 6, so the shots head at base + 60 through base + 360 degrees.
        const float a = base + static_cast<float>(60 * k) * k_degree;
        fire(boss, shot, at, D3DXVECTOR3(std::sin(a), 0.0f, std::cos(a)));
    }
    boss3_sound_at(k_burst_sound, at);
}

// On Hard and Nightmare the orb turns toward the hero, or speeds up once it heads for him.
void home_orb(const GoBoss3& boss, const D3DXVECTOR3& at, D3DXVECTOR3& velocity)
{
    // Steers only on whole ticks, above level 0, with a player present.
    if (!g_whole_tick || level() == 0 || !g_player) return;
    const float to_hero = boss3_heading_to(at, matrix_position(g_player->world));
    // The velocity's own heading, measured from the origin.
    const float error = math_wrap_angle(to_hero - boss3_heading_to(D3DXVECTOR3(0.0f, 0.0f, 0.0f), velocity));
    if (error * error <= k_orb_aligned_sq) {
        // At tick_step 1 the horizontal velocity grows by 1.5%; y is left as it is.
        const float gain = 1.0f + boss.tick_step * k_orb_speed_up;
        velocity.x *= gain;
        velocity.z *= gain;
        return;
    }
    // Turns by two degrees × tick_step toward the hero, in the sign of the error.
    velocity = turned(velocity, std::copysign(k_orb_turn * boss.tick_step, error));
}

void fly_orb(GoBoss3& boss, std::size_t i, float step)
{
    GoEffect* orb = live(boss.orbs[i]);
    if (!orb) { // its effect ended: nothing is left to burst
        boss.orb_timer[i] = 0.0f;
        return;
    }
    D3DXVECTOR3& velocity = boss.orb_velocity[i];
    // Moves by velocity × frame step before the sink and the homing adjust anything.
    D3DXVECTOR3 at = matrix_position(orb->world) + velocity * step;
    if (at.y > k_orb_sink_above && velocity.y < k_orb_sink_rise) at.y -= k_orb_sink * step;
    matrix_set_position(orb->world, at);
    // Homing changes the velocity for the next step, not this one.
    home_orb(boss, at, velocity);
    boss.orb_timer[i] -= step;
    if (boss.orb_timer[i] > 0.0f) return;
    // Expiry frees the slot and clears the handle before the burst.
    boss.orb_timer[i] = 0.0f;
    boss.orbs[i] = {};
    // When the effect rides a parent matrix, that matrix's position is added to the burst point.
    if (orb->parent_matrix) at += matrix_position(*orb->parent_matrix);
    burst(boss, at);
}

// ---- States 23 and 24: the arm charge and the rock storm -------------------------------------------
constexpr std::int32_t k_wind_up_range = 2;
constexpr std::int32_t k_charge_reach_range = 7;
constexpr std::int32_t k_charge_range = 8;
constexpr std::int32_t k_withdraw_range = 9;
constexpr std::int32_t k_storm_withdraw_range = 13;
constexpr std::int32_t k_wind_up_frame = 135;
const D3DXVECTOR3 k_flare_offset(0.0f, 6.5f, 0.0f);
constexpr float k_flare_scale = 1.5f;
// Passed as the flare effect's strength.
constexpr std::uint8_t k_no_strength = 255;
constexpr float k_arm_set_up = 1.01f;
constexpr float k_arm_reach_timer = 30.01f;
constexpr float k_arm_rate = 0.5f;
constexpr const char* k_hand = "f_0023";
// Index into part_slots of the part whose def arm_reach swaps.
constexpr std::size_t k_arm_part = 4;
// The def given to the arm part while the hand is within the threshold.
constexpr float k_arm_hidden_def = 999.0f;

// The charge's wind-up and its end, the reach out, the withdraw and the end, per state.
struct Boss3Reach {
    float wind_up_after;
    std::int32_t flare;
    std::int32_t flare_sound;
    float arm_out; // the hand beyond it: the arm is out
    float wound_rate;
};
constexpr Boss3Reach k_charge_reach = {
    .wind_up_after = 10.0f, .flare = 127, .flare_sound = 128, .arm_out = 6.0f, .wound_rate = 0.75f};
constexpr Boss3Reach k_storm_reach = {
    .wind_up_after = 20.0f, .flare = 128, .flare_sound = 129, .arm_out = 5.0f, .wound_rate = 1.25f};
constexpr std::int32_t k_charge_out_sound = 130;
constexpr std::int32_t k_charge_sound = 148;
constexpr std::int32_t k_charge_end_sound = 132;
constexpr std::int32_t k_charge_glow = 86;
constexpr std::int32_t k_charge_every = 10;
// 7.5 units squared, measured in 3-D from the glow to the hero.
constexpr float k_charge_reach_sq = 56.25f;
constexpr float k_charge_withdraw_after = 135.0f;
constexpr float k_charge_withdraw_timer = 125.0f;
const BossBlow k_charge_blow = {.raise = 15.0f, .factor = 20.0f, .strength = 2, .hold = 1};
constexpr float k_charge_hard_raise = 10.0f;
// The creep of the charge by the difficulty.
struct Boss3Creep {
    float stop_factor;
    float speed_step;
    float speed_factor;
    float gain_factor;
};
// Indexed by level(): higher levels creep faster, with a wider stop radius and a larger turn gain.
constexpr Boss3Creep k_creeps[] = {
    {.stop_factor = 1.0f, .speed_step = 0.005f, .speed_factor = 0.1f, .gain_factor = 0.5f},
    {.stop_factor = 2.0f, .speed_step = 0.0075f, .speed_factor = 0.2f, .gain_factor = 0.8f},
    {.stop_factor = 2.0f, .speed_step = 0.0075f, .speed_factor = 0.3f, .gain_factor = 1.0f}};

constexpr std::int32_t k_storm_out_sounds[] = {131, 152};
constexpr std::int32_t k_storm_end_sound = 133;
constexpr std::int32_t k_volley_sound = 146;
// Past 260 the storm timer is set back to 251, which still lies above the 250 withdraw mark.
constexpr float k_storm_timer_over = 260.0f;
constexpr float k_storm_timer_back = 251.0f;
constexpr float k_storm_withdraw_after = 250.0f;
constexpr float k_storm_withdraw_timer = 240.0f;
// The glow's cross-fade over 20 frames of a range.
struct Boss3Fade {
    std::int32_t range;
    std::int32_t first;
    bool to_second; // the fade lights the back's glow
};
constexpr Boss3Fade k_fades[] = {{.range = k_reach_range, .first = 330, .to_second = true},
                                 {.range = k_storm_withdraw_range, .first = 390, .to_second = false}};
constexpr std::int32_t k_fade_frames = 20;
// The rock volleys: at a stage past the timer, n rocks landing round the body at the reach.
struct Boss3Volley {
    std::int32_t stage;
    float after;
    std::int32_t rocks;
    float reach;
};
// Volleys go in stage order, and each fires once because rock_volley advances the stage.
constexpr Boss3Volley k_volleys[] = {
    {.stage = BOSS3_STORM_FIRST_VOLLEY, .after = 50.0f, .rocks = 12, .reach = 9.0f},
    {.stage = BOSS3_STORM_FIRST_VOLLEY + 1, .after = 85.0f, .rocks = 24, .reach = 12.0f},
    {.stage = BOSS3_STORM_FIRST_VOLLEY + 2, .after = 120.0f, .rocks = 36, .reach = 15.0f},
    {.stage = BOSS3_STORM_FIRST_VOLLEY + 3, .after = 170.0f, .rocks = 12, .reach = 9.0f},
    {.stage = BOSS3_STORM_FIRST_VOLLEY + 4, .after = 205.0f, .rocks = 24, .reach = 12.0f},
    {.stage = BOSS3_STORM_FIRST_VOLLEY + 5, .after = 240.0f, .rocks = 36, .reach = 15.0f}};
constexpr std::int32_t k_rock_nodes = 50; // "f_0011" to "f_0060"
constexpr std::int32_t k_rock_first_node = 11;
constexpr std::int32_t k_rock_spread = 30; // degrees, centred
constexpr Boss3Shot k_rock_shot = {.motion = 2,
                                   .effect = 216,
                                   .speed = 0.4f,
                                   .accel = 0.0f,
                                   .drop = 0.0f,
                                   .power = 10.0f,
                                   .knockback = 5.0f,
                                   .homing_period = 0,
                                   .turn = 0.0f,
                                   .motion_a = 0.0f,
                                   .motion_b = 3.0f,
                                   .motion_c = 240.0f};
// The rock's lifetime in frame steps, counted down by fly_rock.
constexpr float k_rock_ticks = 45.0f;
constexpr std::int32_t k_rock_dust = 218;
constexpr std::int32_t k_rock_dust_sound = 147;
constexpr float k_rock_dust_y = 0.01f;
struct Boss3Floor {
    float low_x, high_x, low_z, high_z;
};
// Dust rises only for rocks that land strictly inside this rectangle.
constexpr Boss3Floor k_rock_floor = {.low_x = 12.5f, .high_x = 34.0f, .low_z = -10.5f, .high_z = 9.5f};

float wound(const GoBoss3& boss)
{
    // Measured against half of max HP: hp = max gives -1, hp = max / 4 gives 0.5, and hp = 0 gives
    // 1.
    return 1.0f - boss.status.hp / (boss.status.max_hp / 2.0f);
}

void reach_set_up(GoBoss3& boss)
{
    boss.count = boss.count2 = 0;
    // Sets the timer to 1.01 less half a tick and clears both counters for the reach.
    boss.timer = k_arm_set_up - boss.tick_step * k_arm_rate;
    boss3_play(boss, k_wind_up_range, false);
    // mark 0 means the wind-up flare has not shown yet.
    boss.mark = 0;
}

bool wind_up_done(const GoBoss3& boss, const Boss3Reach& reach)
{
    // True on a call where the wind-up range has ended past the reach's time while still in the
    // wind-up stage.
    return boss.timer > reach.wind_up_after && boss.stage == BOSS3_REACH_WIND_UP &&
           boss.body.state == k_wind_up_range && boss_range_ended(boss.body);
}

void reach_out(GoBoss3& boss, std::int32_t range)
{
    boss.stage = BOSS3_REACH_OUT;
    boss3_play(boss, range, false);
    // Zero turn gains hold the body's turn while the arm is out.
    boss.turn_gain = boss.turn_gain_max = boss.turn_gain_step = 0.0f;
    boss.timer = k_arm_reach_timer - boss.tick_step * k_arm_rate;
}

void wind_up_flare(GoBoss3& boss, const Boss3Reach& reach)
{
    // Plays once per wind-up: only in the wind-up range, after frame 135, while mark is 0.
    if (boss.body.state != k_wind_up_range || boss.mark != 0 || boss_frame_of(boss.body) <= k_wind_up_frame)
        return;
    // 6.5 units above body 0.
    const D3DXVECTOR3 at = body_position(boss) + k_flare_offset;
    boss3_effect(
        boss, reach.flare, at,
        {.scale = D3DXVECTOR3(k_flare_scale, k_flare_scale, k_flare_scale), .strength = k_no_strength});
    boss.mark = 1;
    boss3_sound_at(reach.flare_sound, body_position(boss));
}

// The hand reaching beyond the threshold opens the trunk to the hero's blows; back within, it shuts.
void arm_reach(GoBoss3& boss, float threshold)
{
    const auto hand = node_of(boss, k_hand);
    if (!hand) return;
    const float distance_sq = flat_distance_sq(hand->at, body_position(boss));
    GoXx* arm = boss_live_part(boss.part_slots[k_arm_part]);
    // count serves as the exposed flag here: 1 while the hand is out.
    if (boss.count == 1 && distance_sq < threshold * threshold) {
        // Hiding sets the part's def to 999; exposing copies the boss's def to it.
        if (arm) arm->status.def = k_arm_hidden_def;
        boss.SetArmExposed(false);
        boss.count = 0;
    } else if (boss.count != 1 && distance_sq > threshold * threshold) {
        boss.SetArmExposed(true);
        if (arm) arm->status.def = boss.status.def;
        boss.count = 1;
    }
}

void drop_charge_glow(GoBoss3& boss)
{
    if (GoEffect* glow = live(boss.charge_effect)) glow->stop_request = 1;
    // The handle is cleared even when the glow had already ended.
    boss.charge_effect = {};
}

void charge_blow(GoBoss3& boss)
{
    GoEffect* glow = live(boss.charge_effect);
    if (!glow || !g_player) return;
    const D3DXVECTOR3 at = matrix_position(glow->world);
    const D3DXVECTOR3 to_hero = matrix_position(g_player->world) - at;
    // No blow while the hero is 7.5 units or more from the glow.
    if (D3DXVec3LengthSq(&to_hero) >= k_charge_reach_sq) return;
    BossBlow blow = k_charge_blow;
    // Levels above 0 add 10 to the raise.
    if (level() > 0) blow.raise += k_charge_hard_raise;
    blow.centre = at;
    boss_strike_player(boss, blow);
}

// The charge creeps along its facing toward the hero.
void creep(GoBoss3& boss)
{
    const Boss3Creep& how = k_creeps[level()];
    const Boss3Bases bases = boss3_bases();
    BossControl& control = boss.control;
    // Recomputed from the level's row on every call, so the creep's turn gain never ramps.
    control.move_stop_radius = bases.stop * how.stop_factor;
    boss.speed_step = how.speed_step;
    boss.speed_max = bases.speed * how.speed_factor;
    boss.brake = 0.0f;
    boss.brake_ticks = 0;
    boss.turn_gain = boss.turn_gain_max = bases.turn * how.gain_factor;
    boss.turn_gain_step = 0.0f;
    control.move_velocity = facing(boss) * boss.speed;
    // Puts the target one step ahead along the facing, so the body keeps moving forward.
    control.move_target = body_position(boss) + D3DXVECTOR3(control.move_velocity);
    boss3_face_player(boss);
}

void charge(GoBoss3& boss)
{
    // The sound plays on the first charge call; blows land on calls 0, 10, 20 and so on.
    if (boss.count2 == 0) boss3_sound_at(k_charge_sound, body_position(boss));
    if (boss.count2 % k_charge_every == 0) charge_blow(boss);
    ++boss.count2;
    creep(boss);
}

// A glow asked to stop while the arm is out is replaced by a new one.
void renew_charge_glow(GoBoss3& boss)
{
    const GoEffect* glow = live(boss.charge_effect);
    // Replaces the glow only in the reach-out stage while the stopping glow is still alive.
    if (boss.stage == BOSS3_REACH_OUT && glow && glow->stop_request != 0) attach_charge(boss, k_charge_glow);
}

void stand_again(GoBoss3& boss, std::int32_t sound)
{
    boss3_play_unless_playing(boss, k_stand_range, true);
    boss3_sound_at(sound, body_position(boss));
}

void storm_glow(GoBoss3& boss)
{
    // While the arm is held, the second glow is fully lit and the main glow is dark.
    if (boss.body.state == BOSS3_RANGE_ARM_HELD) {
        boss.glow_main = 0.0f;
        boss.glow_second = 1.0f;
        return;
    }
    const std::int32_t frame = boss_frame_of(boss.body);
    for (const Boss3Fade& fade : k_fades) {
        if (boss.body.state != fade.range || frame < fade.first || frame > fade.first + k_fade_frames)
            continue;
        // At reach range frame 340, 10 frames are left, so w = 100 / 400 = 0.25: main 0.25, second
        // 0.75. Frame 330 gives main 1 and frame 350 gives second 1; the storm withdraw runs the
        // other way.
        const auto left = static_cast<float>(k_fade_frames - (frame - fade.first));
        const float w = left * left / static_cast<float>(k_fade_frames * k_fade_frames);
        (fade.to_second ? boss.glow_main : boss.glow_second) = w;
        (fade.to_second ? boss.glow_second : boss.glow_main) = 1.0f - w;
    }
}

void throw_rock(GoBoss3& boss, const Boss3Node& node, float reach)
{
    const D3DXVECTOR3 centre = body_position(boss);
    // The downward angle that carries the rock from the node's height to the ground at `reach`
    // from body 0's centre. A node 6 high and 3 out, with reach 9, gives atan2(6, 6), 45 degrees.
    const float a = std::atan2(node.at.y, reach - std::sqrt(flat_distance_sq(centre, node.at)));
    D3DXVECTOR3 out = unit(D3DXVECTOR3(node.at.x - centre.x, 0.0f, node.at.z - centre.z)) * std::cos(a);
    out.y = -std::sin(a);
    // Adds math_rand_mod(30) - 15 degrees of yaw.
    const float spread = static_cast<float>(math_rand_mod(k_rock_spread) - k_rock_spread / 2) * k_degree;
    const D3DXVECTOR3 dir = unit(turned(out, spread));
    // Without a free slot no rock is fired, although its direction was already drawn.
    const auto slot = free_slot(boss.rock_timer);
    if (!slot) return;
    // The shot is fired and also tracked in a slot with the same direction and speed, so fly_rock
    // can tell where it lands.
    fire(boss, k_rock_shot, node.at, dir);
    boss.rock_timer[*slot] = k_rock_ticks;
    boss.rock_velocity[*slot] = dir * k_rock_shot.speed;
    boss.rock_pos[*slot] = node.at;
}

void rock_volley(GoBoss3& boss, const Boss3Volley& volley)
{
    boss3_throw_rocks(boss, volley.rocks, volley.reach);
    // Advancing the stage keeps the same volley from firing twice.
    ++boss.stage;
    boss3_sound_at(k_volley_sound, body_position(boss));
}

void storm_volleys(GoBoss3& boss)
{
    for (const Boss3Volley& volley : k_volleys)
        if (boss.stage == volley.stage && boss.timer > volley.after) {
            rock_volley(boss, volley);
            return;
        }
}

bool inside(const Boss3Floor& floor, const D3DXVECTOR3& at)
{
    return at.x > floor.low_x && at.x < floor.high_x && at.z > floor.low_z && at.z < floor.high_z;
}

void fly_rock(GoBoss3& boss, std::size_t i, float step)
{
    D3DXVECTOR3& at = boss.rock_pos[i];
    at += boss.rock_velocity[i] * step;
    boss.rock_timer[i] -= step;
    // A rock below y 0 has landed: dust rises only inside the floor rectangle, and the slot is
    // freed either way.
    if (at.y < 0.0f) {
        if (inside(k_rock_floor, at)) {
            const D3DXVECTOR3 dust(at.x, k_rock_dust_y, at.z);
            boss3_effect(boss, k_rock_dust, dust);
            boss3_sound_at(k_rock_dust_sound, dust);
        }
        boss.rock_timer[i] = 0.0f;
    } else if (boss.rock_timer[i] <= 0.0f) {
        boss.rock_timer[i] = 0.0f;
    }
}

} // namespace

void boss3_fire_fans(GoBoss3& boss)
{
    // The sway uses the stance count that fans advances.
    const float sway = fan_sway(boss.count);
    Boss3Shot shot = k_fan_shot;
    if (easy()) shot.power = k_fan_easy_power;
    // The sound plays even with no player to aim at.
    boss3_sound_at(k_fan_sound, body_position(boss));
    if (!g_player) return;
    const D3DXVECTOR3 hero = matrix_position(g_player->world);
    for (const Boss3Vent& vent : k_vents) {
        const auto node = node_of(boss, vent.node);
        if (!node) continue;
        vent_flash(boss, *node);
        // Turns the vent's forward by the hero's heading from the vent minus body 0's yaw, plus
        // the sway.
        const D3DXVECTOR3 first =
            unit(turned(node->forward, boss3_heading_to(node->at, hero) - boss.yaw + sway));
        // The second shot opens further, by the sway plus 30 degrees to the vent's side.
        const D3DXVECTOR3 second = unit(turned(first, sway + vent.side * k_fan_spread));
        fire(boss, shot, node->at, first);
        fire(boss, shot, node->at, second);
    }
}

// The left vent's orb keeps its forward's length, the right vent's is made a unit first.
void boss3_orb_volley(GoBoss3& boss)
{
    if (const auto left = node_of(boss, k_vents[0].node)) throw_orb(boss, *left, left->forward);
    if (const auto right = node_of(boss, k_vents[1].node)) throw_orb(boss, *right, unit(right->forward));
    // One sound per volley, even when neither vent node exists.
    boss3_sound_at(k_orb_sound, body_position(boss));
}

void boss3_throw_rocks(GoBoss3& boss, std::int32_t rocks, float reach)
{
    if (rocks <= 0) return;
    std::int32_t k = math_rand_mod(k_rock_nodes);
    // The node gap, rounded: 12 rocks give 50 / 12 + 0.5, truncated to 4; 24 rocks give 2; 36 give
    // 1.
    const auto gap =
        static_cast<std::int32_t>(static_cast<float>(k_rock_nodes) / static_cast<float>(rocks) + 0.5f);
    for (std::int32_t i = 0; i < rocks; ++i) {
        // Each rock moves k on by 1 + math_rand_mod(gap), wrapping past 49 back toward 0.
        k += 1 + math_rand_mod(gap);
        if (k >= k_rock_nodes) k -= k_rock_nodes;
        char name[16];
        // k in 0..49 maps to the names f_0011 to f_0060.
        std::snprintf(name, sizeof(name), "f_%04d", k + k_rock_first_node);
        if (const auto node = node_of(boss, name)) throw_rock(boss, *node, reach);
    }
}

void boss3_follow_up(GoBoss3& boss)
{
    // Acts only on a call where body 0's range has ended.
    if (!boss_range_ended(boss.body)) return;
    const std::int32_t ended = boss.body.state;
    std::int32_t next = ended;
    bool blend = false;
    if (const Boss3FollowRow* row = follow_row(ended, boss.state)) {
        next = row->next;
        blend = row->blend;
        // The glow is attached whenever the row asks for one, even if the override below changes
        // the next range.
        if (row->charge_effect >= 0) attach_charge(boss, row->charge_effect);
    }
    // States before reposition always go back to the stand range, blended.
    if (boss.state < BOSS3_STATE_REPOSITION) {
        next = k_stand_range;
        blend = true;
    }
    // With no matching row and no override, the ended range is left as it is.
    if (next != ended) boss3_play(boss, next, blend);
}

bool boss3_reposition(GoBoss3& boss)
{
    // On the first tick, a failed pick skips the glide for this call.
    if (boss3_first_tick(boss.timer) && !start_reposition(boss)) {
        boss.timer = -boss.tick_step; // the set-up runs again next tick
        return false;
    }
    // After a successful set-up, the timer is held at 1 on each call.
    boss.timer = 1.0f;
    steer_glide(boss);
    // The state ends once the stop radius reads 0.
    return boss.control.move_stop_radius == 0.0f;
}

bool boss3_watch(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer)) boss3_face_set_up(boss);
    boss3_face_player(boss);
    // Ends on a boss3_chance(50) roll while the hero is within 6 units; otherwise the timer roll
    // below decides.
    if (boss3_hero_distance_sq(body_position(boss)) < k_watch_near_sq && boss3_chance(k_watch_near_chance))
        return true;
    return static_cast<float>(math_rand_mod(k_watch_span)) < boss.timer;
}

bool boss3_fan_walk(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer)) start_walk(boss);
    const std::int32_t range = boss.body.state;
    // Waypoints are followed or picked only in the walk or stance range.
    if (range == k_walk_range || range == k_stance_range) {
        if (boss.mark != -1) {
            if (follow_waypoint(boss)) return true;
        } else if (hero_near_or_body_back(boss)) {
            pick_waypoint(boss, k_fan_pick);
        }
    }
    // Only the watch stage lowers the timer and faces the hero.
    if (boss.stage == 0) {
        boss.timer -= boss.tick_step * k_walk_watch_rate;
        boss3_face_player(boss);
    }
    const bool done = walk_stages(boss, k_fan_stop_at, k_fan_stop_by);
    // Runs after the stages, so a stop this call already affects the range choice.
    switch_stance(boss);
    return done;
}

bool boss3_sweep_walk(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer)) {
        start_walk(boss);
        boss.count = 1;
    }
    // Unlike the fan walk, only the walk range follows or picks waypoints.
    if (boss.body.state == k_walk_range) {
        if (boss.mark != -1) {
            if (follow_waypoint(boss)) return true;
        } else if (boss.stage != 1 && hero_near_or_body_back(boss)) {
            pick_waypoint(boss, k_sweep_pick);
            // A new leg drops a running sweep back to stage 0.
            boss.stage = 0;
        }
    }
    if (boss.stage != 1) {
        boss.timer -= boss.tick_step * k_walk_watch_rate;
        aim_sweep(boss);
    }
    // aim_sweep may enter stage 2 on this same call, and the first sweep step then follows at
    // once.
    if (boss.stage == 2) sweep(boss);
    boss.timer = std::min(boss.timer, k_sweep_timer_cap);
    return walk_stages(boss, k_sweep_stop_at, k_sweep_stop_by);
}

bool boss3_orbs(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer)) {
        // A stance switches back to walk; any range other than walk start or walk restarts from
        // walk start.
        if (boss.body.state == k_stance_range)
            boss3_play(boss, k_walk_range, true);
        else if (boss.body.state != k_walk_start_range && boss.body.state != k_walk_range)
            boss3_play(boss, k_walk_start_range, true);
        boss3_set_up_done(boss, boss.timer);
        const Boss3Bases bases = boss3_bases();
        boss.turn_gain = 0.0f;
        boss.turn_gain_max = bases.turn * k_orbs_gain;
        boss.turn_gain_step = k_orbs_gain_step;
        boss3_face_player(boss);
    }
    // The body faces the hero through stage 5, then stops turning toward him.
    if (boss.stage < k_orbs_facing_stages) boss3_face_player(boss);
    if (boss.stage == k_orbs_last_stage) {
        boss.timer = k_orbs_hold_timer;
        if (boss_range_ended(boss.body)) return true;
    }
    orb_steps(boss);
    return false;
}

bool boss3_arm_charge(GoBoss3& boss)
{
    // When the wind-up range ends, the arm reaches out, the out sound plays, and speed and its cap
    // drop to 0.
    if (wind_up_done(boss, k_charge_reach)) {
        reach_out(boss, k_charge_reach_range);
        boss3_sound_at(k_charge_out_sound, body_position(boss));
        boss.speed = boss.speed_max = 0.0f;
    } else if (boss3_first_tick(boss.timer)) {
        reach_set_up(boss);
    }
    wind_up_flare(boss, k_charge_reach);
    arm_reach(boss, k_charge_reach.arm_out);
    // During the wind-up the rate depends on the wound: full HP gives 0.5 + 0.75 = 1.25, a quarter
    // of HP gives 0.125, and 0 HP gives -0.25.
    const float rate =
        boss.stage == BOSS3_REACH_WIND_UP ? k_arm_rate - k_charge_reach.wound_rate * wound(boss) : k_arm_rate;
    boss.timer -= boss.tick_step * rate;
    if (boss.body.state == k_charge_range) charge(boss);
    renew_charge_glow(boss);
    // Past 135 with the reach range ended, the arm withdraws: the timer becomes 125 and the glow
    // is stopped.
    if (boss.timer > k_charge_withdraw_after && boss.stage == BOSS3_REACH_OUT &&
        boss_range_ended(boss.body)) {
        boss.stage = BOSS3_CHARGE_WITHDRAWING;
        boss.timer = k_charge_withdraw_timer;
        boss3_play(boss, k_withdraw_range, false);
        drop_charge_glow(boss);
    } else if (boss.timer > k_charge_withdraw_after && boss.stage == BOSS3_CHARGE_WITHDRAWING &&
               boss_range_ended(boss.body)) {
        stand_again(boss, k_charge_end_sound);
        return true;
    }
    return false;
}

bool boss3_rock_storm(GoBoss3& boss)
{
    if (wind_up_done(boss, k_storm_reach)) {
        reach_out(boss, k_reach_range);
        for (const std::int32_t sound : k_storm_out_sounds)
            boss3_sound_at(sound, body_position(boss));
    } else if (boss3_first_tick(boss.timer)) {
        reach_set_up(boss);
    }
    wind_up_flare(boss, k_storm_reach);
    storm_glow(boss);
    // Once the arm-held range plays, the volleys begin with the timer reset.
    if (boss.stage == BOSS3_REACH_OUT && boss.body.state == BOSS3_RANGE_ARM_HELD) {
        boss.timer = k_arm_reach_timer - boss.tick_step * k_arm_rate;
        boss.stage = BOSS3_STORM_FIRST_VOLLEY;
    }
    arm_reach(boss, k_storm_reach.arm_out);
    // The wound sets the rate in every stage here: full HP gives 0.5 + 1.25 = 1.75, and half HP
    // gives exactly 0.5.
    boss.timer -= boss.tick_step * (k_arm_rate - k_storm_reach.wound_rate * wound(boss));
    storm_volleys(boss);
    // Keeps the timer from running past 260.
    if (boss.timer > k_storm_timer_over) boss.timer = k_storm_timer_back;
    if (boss.timer > k_storm_withdraw_after && boss.stage == BOSS3_STORM_VOLLEYS_DONE &&
        boss_range_ended(boss.body)) {
        boss.stage = BOSS3_STORM_WITHDRAWING;
        boss.timer = k_storm_withdraw_timer;
        boss3_play(boss, k_storm_withdraw_range, false);
        drop_charge_glow(boss);
    } else if (boss.timer > k_storm_withdraw_after && boss.stage == BOSS3_STORM_WITHDRAWING &&
               boss_range_ended(boss.body)) {
        // The glows return to the main one as the storm ends.
        boss.glow_main = 1.0f;
        boss.glow_second = 0.0f;
        stand_again(boss, k_storm_end_sound);
        return true;
    }
    return false;
}

void boss3_frame_events(GoBoss& base)
{
    GoBoss3& boss = boss_as<GoBoss3>(base);
    // Runs all three hooks on each call; each one checks its own state and range.
    fans(boss);
    glide_pods(boss);
    reach_pods(boss);
}

void boss3_end_step(GoBoss& base)
{
    GoBoss3& boss = boss_as<GoBoss3>(base);
    // Uses the frame step, not the boss's tick_step.
    const float step = g_frame_step;
    for (std::size_t i = 0; i < std::size(boss.orb_timer); ++i)
        if (boss.orb_timer[i] > 0.0f) fly_orb(boss, i, step);
    for (std::size_t i = 0; i < std::size(boss.rock_timer); ++i)
        if (boss.rock_timer[i] > 0.0f) fly_rock(boss, i, step);
}
