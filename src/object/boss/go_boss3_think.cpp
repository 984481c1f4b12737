// GoBoss3's think: on whole ticks body 0's state, the timers and, when a state finished, the
// choice of the next one by distance, chance and the wounds; the phase change at half HP and the
// defeat.
#include "object/boss/go_boss3_local.h"

#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_screen_fx.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"
#include "platform/win_window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

constexpr std::int32_t k_stand_range = 0;
constexpr std::int32_t k_exit_range = 6;
constexpr std::uint32_t k_open_class = HIT_ENEMY;
constexpr std::uint32_t k_open_mask = HIT_PLAYER_BODY | HIT_PLAYER_ATTACK;
constexpr std::size_t k_weak_point = 3;
constexpr std::size_t k_second_part = 5;
constexpr std::int32_t k_phase_sound = 140;

// The set-up of a state on its first tick leaves the timer reading about 1.01 after the tick.
constexpr float k_time_out = 300.0f;

// The wait: many guards about, or the creature hiding among them, call the seekers.
constexpr float k_wait_ticks = 270.0f;
// Once the wait passes k_wait_ticks, either six or more live enemies or any live enemy while the
// second body hides is enough to call the seekers.
constexpr std::int32_t k_many_enemies = 6;
constexpr const char* k_seeker_node = "f_0011";
const D3DXVECTOR3 k_seeker_offset(0.0f, 1.0f, -2.3f);
// Indexed by the difficulty clamped to 0..2. For example, 12 live enemies give 12/6+1 = 3 seekers
// at level 0 and 12/4+1 = 4 at level 2.
constexpr std::int32_t k_seeker_divisors[] = {6, 5, 4};
constexpr std::int32_t k_seeker_call = 132;
constexpr std::int32_t k_seeker_sound = 139;
// Seekers spawn only while the timer is under this. The wait rule zeroes the timer, so the spawn
// happens on the state's first run and the state finishes that same tick.
constexpr float k_seeker_first_tick = 30.0f;

// The phase change's timeline.
struct Boss3Shake {
    // Passed straight to camera_set_shake, with the three amplitudes in order.
    std::int32_t ticks;
    float amplitude[3];
};
// The timeline reads as follows: the camera forces the wide view from 300 to 330, the rumble runs
// from 330 to 420, the burst runs from 420 to 450 inclusive, and the boss wakes after 450.
constexpr float k_camera_at = 300.0f;
constexpr float k_rumble_at = 330.0f;
constexpr float k_burst_at = 420.0f;
constexpr float k_wake_at = 450.0f;
constexpr std::int32_t k_wide_view = 3;
constexpr float k_camera_rate = 0.015f;
constexpr Boss3Shake k_rumble = {.ticks = 90, .amplitude = {0.05f, 0.1f, 0.05f}};
constexpr Boss3Shake k_burst = {.ticks = 10, .amplitude = {1.0f, 1.0f, 1.0f}};
constexpr std::int32_t k_rumble_sound = 449;
constexpr std::int32_t k_burst_sound = 150;
constexpr std::int32_t k_aura = 138;
const D3DXVECTOR3 k_aura_rotation(0.0f, k_pi, 0.0f);
// The first offset gets one aura when the burst begins. At the wake all five offsets spawn auras,
// the first one again included.
const D3DXVECTOR3 k_wake_auras[] = {{0.0f, 6.5f, -3.0f},
                                    {-3.0f, 9.5f, -3.0f},
                                    {3.0f, 9.5f, -3.0f},
                                    {3.0f, 3.5f, -3.0f},
                                    {-3.0f, 3.5f, -3.0f}};
// The descent's timer is set to this minus the step, so after the think adds the step it reads
// 0.01. That is under 1, so the descent runs its set-up.
constexpr float k_wake_timer = 0.01f;

// The descent's target keeps the body's x and uses y 0 and z 11.5.
constexpr float k_descend_z = 11.5f;
constexpr float k_descend_brake = 0.9f;
constexpr float k_down = 0.1f;
constexpr float k_arrived = 0.01f;
constexpr std::int32_t k_turn_in_range = 5;
// The face state's maximum turn gain is the base turn times this. At difficulty 1 that is 0.025 ×
// 16 = 0.4.
constexpr float k_face_gain = 16.0f;
constexpr float k_face_gain_step = 0.0005f;
// The face state finishes once the raw difference between the yaw and the yaw target is under
// this.
constexpr float k_facing = 0.1f;

// The defeat: the sag, the sparks, the fade and the end.
constexpr std::int32_t k_defeat_range = 1;
// During the defeat the turn speed shrinks by this factor each tick and is zeroed once under
// k_turn_still.
constexpr float k_turn_fall = 0.9f;
constexpr float k_turn_still = 0.001f;
// From a timer of 150 the alpha drops 0.0065 per step. At a step of 1, a full alpha of 1.0 would
// need about 154 ticks to reach zero.
constexpr float k_fade_from = 150.0f;
constexpr float k_fade_rate = 0.0065f;
// Sparks run while the defeat timer is between 120 and 330, and the battle-end call starts once it
// passes 240.
constexpr float k_sparks_from = 120.0f;
constexpr float k_sparks_until = 330.0f;
constexpr float k_end_at = 240.0f;
constexpr std::int32_t k_spark_every = 5;
// Only the first 100 shapes of body 0 are tried for sparks.
constexpr std::uint32_t k_spark_most = 100;
constexpr std::int32_t k_spark = 281;
constexpr std::int32_t k_spark_sound = 151;
// Each axis of a spark's scale is 0.3 plus 0.01 times a draw of 50.
constexpr float k_spark_scale = 0.3f;
constexpr float k_spark_scale_step = 0.01f;
const D3DXVECTOR3 k_spark_drop(0.0f, 1.0f, 0.0f);
constexpr std::size_t k_arm = 4;

// ---- The choice ---------------------------------------------------------------------------------------
// How far the hero stands, by the squared flat distance.
enum class Boss3Band { any, near, beyond_64, beyond_81 };
// A ladder is read in order and the first rung whose bound exceeds the draw wins, so the bounds
// must rise. Unused rungs of the four are zero, and a bound of 0 never matches.
struct Boss3Rung {
    std::int32_t below; // of the draw in 200
    std::int32_t state;
};
// A branch is skipped when its band fails or its chance draw fails. A missing branch is zeroed,
// giving band any with chance 0, and since boss3_chance(0) never passes it is always skipped.
struct Boss3Branch {
    Boss3Band band;
    std::int32_t chance; // in 100, drawn once the band holds; -1 none
    std::array<Boss3Rung, 4> ladder;
};
using Boss3Choice = std::array<Boss3Branch, 3>;
// Read after the watch. For example, with the hero within 4 units and a draw of 120, this gives
// the arm charge, which the wounds may still swap.
constexpr Boss3Choice k_choice_1 = {{{.band = Boss3Band::near,
                                      .chance = -1,
                                      .ladder = {{{.below = 50, .state = BOSS3_STATE_ORBS},
                                                  {.below = 150, .state = BOSS3_STATE_ARM_CHARGE},
                                                  {.below = 200, .state = BOSS3_STATE_FAN_WALK}}}},
                                     {.band = Boss3Band::any,
                                      .chance = -1,
                                      .ladder = {{{.below = 100, .state = BOSS3_STATE_FAN_WALK},
                                                  {.below = 180, .state = BOSS3_STATE_ORBS},
                                                  {.below = 200, .state = BOSS3_STATE_REPOSITION}}}}}};
// Read after either walk. At squared distance 100 with a draw of 120, passing the 70% check gives
// the reposition (100 ≤ 120 < 140). Failing it skips the near band, and the any branch gives the
// arm charge.
constexpr Boss3Choice k_choice_2 = {{{.band = Boss3Band::beyond_64,
                                      .chance = 70,
                                      .ladder = {{{.below = 100, .state = BOSS3_STATE_ORBS},
                                                  {.below = 140, .state = BOSS3_STATE_REPOSITION},
                                                  {.below = 200, .state = BOSS3_STATE_FAN_WALK}}}},
                                     {.band = Boss3Band::near,
                                      .chance = 60,
                                      .ladder = {{{.below = 90, .state = BOSS3_STATE_ORBS},
                                                  {.below = 140, .state = BOSS3_STATE_ARM_CHARGE},
                                                  {.below = 190, .state = BOSS3_STATE_REPOSITION},
                                                  {.below = 200, .state = BOSS3_STATE_FAN_WALK}}}},
                                     {.band = Boss3Band::any,
                                      .chance = -1,
                                      .ladder = {{{.below = 50, .state = BOSS3_STATE_ORBS},
                                                  {.below = 100, .state = BOSS3_STATE_REPOSITION},
                                                  {.below = 150, .state = BOSS3_STATE_ARM_CHARGE},
                                                  {.below = 200, .state = BOSS3_STATE_FAN_WALK}}}}}};
constexpr Boss3Choice k_choice_3 = {{{.band = Boss3Band::beyond_64,
                                      .chance = 70,
                                      .ladder = {{{.below = 60, .state = BOSS3_STATE_ORBS},
                                                  {.below = 80, .state = BOSS3_STATE_ARM_CHARGE},
                                                  {.below = 150, .state = BOSS3_STATE_REPOSITION},
                                                  {.below = 200, .state = BOSS3_STATE_FAN_WALK}}}},
                                     {.band = Boss3Band::near,
                                      .chance = 60,
                                      .ladder = {{{.below = 60, .state = BOSS3_STATE_ORBS},
                                                  {.below = 120, .state = BOSS3_STATE_ARM_CHARGE},
                                                  {.below = 180, .state = BOSS3_STATE_REPOSITION},
                                                  {.below = 200, .state = BOSS3_STATE_FAN_WALK}}}},
                                     {.band = Boss3Band::any,
                                      .chance = -1,
                                      .ladder = {{{.below = 80, .state = BOSS3_STATE_FAN_WALK},
                                                  {.below = 130, .state = BOSS3_STATE_REPOSITION},
                                                  {.below = 160, .state = BOSS3_STATE_ARM_CHARGE},
                                                  {.below = 200, .state = BOSS3_STATE_ORBS}}}}}};
// Read after the face state. This is the only table that can pick the watch, and only with the
// hero beyond 9 units.
constexpr Boss3Choice k_choice_6 = {{{.band = Boss3Band::near,
                                      .chance = -1,
                                      .ladder = {{{.below = 40, .state = BOSS3_STATE_ORBS},
                                                  {.below = 80, .state = BOSS3_STATE_REPOSITION},
                                                  {.below = 160, .state = BOSS3_STATE_ARM_CHARGE},
                                                  {.below = 200, .state = BOSS3_STATE_FAN_WALK}}}},
                                     {.band = Boss3Band::beyond_81,
                                      .chance = -1,
                                      .ladder = {{{.below = 50, .state = BOSS3_STATE_FAN_WALK},
                                                  {.below = 100, .state = BOSS3_STATE_ORBS},
                                                  {.below = 160, .state = BOSS3_STATE_REPOSITION},
                                                  {.below = 200, .state = BOSS3_STATE_WATCH}}}},
                                     {.band = Boss3Band::any,
                                      .chance = -1,
                                      .ladder = {{{.below = 60, .state = BOSS3_STATE_FAN_WALK},
                                                  {.below = 140, .state = BOSS3_STATE_ORBS},
                                                  {.below = 180, .state = BOSS3_STATE_ARM_CHARGE},
                                                  {.below = 200, .state = BOSS3_STATE_REPOSITION}}}}}};
// One draw in 0..199 is shared by every branch of a table.
constexpr std::int32_t k_choice_span = 200;

// At or above a quarter of max HP, an arm charge becomes one of the calm swaps, picked evenly.
// Below a quarter, half of the rock storms become one of the storm swaps.
constexpr std::int32_t k_calm_swaps[] = {BOSS3_STATE_FAN_WALK, BOSS3_STATE_ORBS, BOSS3_STATE_REPOSITION};
constexpr std::int32_t k_storm_swaps[] = {BOSS3_STATE_FAN_WALK, BOSS3_STATE_ORBS, BOSS3_STATE_REPOSITION,
                                          BOSS3_STATE_ARM_CHARGE};
// Each of these raises attack_count toward a forced rock storm, and a rock storm resets it.
constexpr std::int32_t k_counted[] = {BOSS3_STATE_REPOSITION, BOSS3_STATE_FAN_WALK, BOSS3_STATE_ORBS,
                                      BOSS3_STATE_SWEEP_WALK, BOSS3_STATE_ARM_CHARGE};
// While body 0 plays either of these ranges, a next state in k_turn_first is reached through the
// turn-in first.
constexpr std::int32_t k_walking_ranges[] = {4, 14};
constexpr std::int32_t k_turn_first[] = {BOSS3_STATE_ARM_CHARGE, BOSS3_STATE_ROCK_STORM, BOSS3_STATE_WATCH,
                                         BOSS3_STATE_REPOSITION};
constexpr int k_key_sweep = 'W';
constexpr int k_key_reposition = 'Q';
// The high bit of GetAsyncKeyState means the key is down now.
constexpr SHORT k_key_held = static_cast<SHORT>(0x8000);

bool holds(std::span<const std::int32_t> states, std::int32_t state)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

float tick_step(const GoBoss3& boss)
{
    return boss.tick_step;
}

D3DXVECTOR3 body_position(const GoBoss3& boss)
{
    return matrix_position(boss.world);
}

// ---- Body 0's states ------------------------------------------------------------------------------
void wait_rule(GoBoss3& boss)
{
    // At least one live enemy is needed in every case.
    const std::int32_t enemies = boss3_live_enemies();
    if (boss.timer > k_wait_ticks && enemies >= 1 &&
        (enemies >= k_many_enemies || boss.state_second == BOSS3_SECOND_HIDING)) {
        boss.state = BOSS3_STATE_SEEKERS;
        boss.timer = 0.0f;
    }
}

bool call_seekers(GoBoss3& boss)
{
    // Past the first 30 timer units the state neither spawns nor finishes.
    if (boss.timer >= k_seeker_first_tick) return false;
    // If the node is missing nothing spawns, yet the state still reports finished.
    if (const auto node = boss3_node(boss.models[0], k_seeker_node)) {
        const D3DXVECTOR3 start = node->at + k_seeker_offset;
        const std::int32_t level = std::clamp(play_flag(GF_DIFFICULTY), 0, 2);
        goxx_spawn_seekers(boss3_live_enemies() / k_seeker_divisors[level] + 1, &boss, start);
        boss3_effect(boss, k_seeker_call, start);
        boss3_sound_at(k_seeker_sound, start);
    }
    return true;
}

void shake(const Boss3Shake& how)
{
    camera_set_shake(how.ticks, how.amplitude[0], how.amplitude[1], how.amplitude[2]);
}

bool phase_change_step(GoBoss3& boss)
{
    // The set-up tick only zeroes the stage. The events start once the timer reaches the camera
    // point.
    if (boss3_first_tick(boss.timer)) {
        boss3_set_up_done(boss, boss.timer);
        boss.stage = 0;
        return false;
    }
    const float t = boss.timer;
    const D3DXVECTOR3 at = body_position(boss);
    // Each event is gated on the stage, so it fires once even though its window spans many ticks.
    // The shakes, by contrast, are re-issued on every tick of their window.
    if (t >= k_camera_at && t < k_rumble_at && boss.stage == 0) {
        region_camera_force(k_wide_view, k_camera_rate);
        boss.stage = 1;
    }
    if (t >= k_rumble_at && t < k_burst_at) {
        shake(k_rumble);
        if (boss.stage == 1) {
            boss3_sound_at(k_rumble_sound, at);
            boss.stage = 2;
        }
    }
    if (t >= k_burst_at && t <= k_wake_at) {
        shake(k_burst);
        if (boss.stage == 2) {
            boss3_effect(boss, k_aura, at + k_wake_auras[0], {.rotation = k_aura_rotation});
            boss.stage = 3;
            boss3_sound_at(k_burst_sound, at);
        }
    }
    // The phase change hands over to the descent itself, because this step never reports finished
    // and the time-out skips the phase state.
    if (t > k_wake_at) {
        boss.state = BOSS3_STATE_DESCEND;
        boss.timer = k_wake_timer - tick_step(boss);
        for (const D3DXVECTOR3& offset : k_wake_auras)
            boss3_effect(boss, k_aura, at + offset, {.rotation = k_aura_rotation});
    }
    return false;
}

bool descend(GoBoss3& boss)
{
    BossControl& control = boss.control;
    const Boss3Bases bases = boss3_bases();
    // The set-up uses half the base speed and twice the base turn, taken from the difficulty.
    if (boss3_first_tick(boss.timer)) {
        control.move_stop_radius = bases.stop;
        boss.brake_ticks = 0;
        boss.speed = boss.speed_max = bases.speed * 0.5f;
        boss.turn_gain = boss.turn_gain_max = 2.0f * bases.turn;
        boss.turn_gain_step = 0.0f;
        boss.brake = k_descend_brake;
        control.move_target = D3DXVECTOR3(body_position(boss).x, 0.0f, k_descend_z);
        boss.stage = 1;
        boss3_set_up_done(boss, boss.timer);
    }
    bool done = false;
    const D3DXVECTOR3 to_target = D3DXVECTOR3(control.move_target) - body_position(boss);
    // Finishes the first time the target's y minus the body's y is under k_down, that is, while
    // the body's y is above -0.1. The stage makes this fire only once.
    if (boss.stage == 1 && to_target.y < k_down) {
        boss.stage = 0;
        done = true;
    }
    const float length = D3DXVec3Length(&to_target);
    // Within 0.01 of the target the velocity is zero, which avoids dividing by a near-zero length.
    // Otherwise it is the unit direction times the speed.
    control.move_velocity =
        length < 0.01f ? D3DXVECTOR3(0.0f, 0.0f, 0.0f) : to_target * (boss.speed / length);
    boss3_face_player(boss);
    // Also finishes, and stops turning, once the stop radius is at or below k_arrived.
    if (control.move_stop_radius <= k_arrived) {
        control.turn_speed = 0.0f;
        done = true;
    }
    return done;
}

bool turn_in(GoBoss3& boss)
{
    // After its set-up tick, the turn-in finishes when body 0's range reports ended.
    if (!boss3_first_tick(boss.timer)) return boss_range_ended(boss.body);
    boss3_play_unless_playing(boss, k_turn_in_range, true);
    boss3_set_up_done(boss, boss.timer);
    return false;
}

bool face(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer)) boss3_face_set_up(boss);
    boss3_face_player(boss);
    return std::fabs(boss.yaw - boss.control.yaw_target) < k_facing;
}

// Body 0's states.
struct Boss3StateRow {
    std::int32_t state;
    bool (*step)(GoBoss3& boss); // true: the state finished this tick
};
// Looked up linearly by run_state. Each step returns true when its state finished, which makes the
// think call choose.
constexpr Boss3StateRow k_boss3_states[] = {
    {.state = BOSS3_STATE_SEEKERS, .step = call_seekers},
    {.state = BOSS3_STATE_PHASE, .step = phase_change_step},
    {.state = BOSS3_STATE_DESCEND, .step = descend},
    {.state = BOSS3_STATE_REPOSITION, .step = boss3_reposition},
    {.state = BOSS3_STATE_WATCH, .step = boss3_watch},
    {.state = BOSS3_STATE_FAN_WALK, .step = boss3_fan_walk},
    {.state = BOSS3_STATE_ORBS, .step = boss3_orbs},
    {.state = BOSS3_STATE_SWEEP_WALK, .step = boss3_sweep_walk},
    {.state = BOSS3_STATE_TURN_IN, .step = turn_in},
    {.state = BOSS3_STATE_ARM_CHARGE, .step = boss3_arm_charge},
    {.state = BOSS3_STATE_ROCK_STORM, .step = boss3_rock_storm},
    {.state = BOSS3_STATE_FACE, .step = face},
};

// A state without its row (the wait, the defeat, any other) runs the wait rule.
bool run_state(GoBoss3& boss)
{
    // A state with no row runs the wait rule and never reports finished, so only the time-out ends
    // it.
    for (const Boss3StateRow& row : k_boss3_states)
        if (row.state == boss.state) return row.step(boss);
    wait_rule(boss);
    return false;
}

// ---- The choice -------------------------------------------------------------------------------------
bool in_band(Boss3Band band, float distance_sq)
{
    // In flat units, near means within 4, beyond_64 means past 8 and beyond_81 means past 9.
    switch (band) {
    case Boss3Band::near:
        return distance_sq < 16.0f;
    case Boss3Band::beyond_64:
        return distance_sq > 64.0f;
    case Boss3Band::beyond_81:
        return distance_sq > 81.0f;
    case Boss3Band::any:
        break;
    }
    return true;
}

std::int32_t read_choice(const Boss3Choice& choice, float distance_sq)
{
    // The draw is taken before the bands are tested, so a skipped branch does not redraw.
    const std::int32_t r = math_rand_mod(k_choice_span);
    for (const Boss3Branch& branch : choice) {
        if (!in_band(branch.band, distance_sq)) continue;
        // The chance is drawn only after the band holds.
        if (branch.chance >= 0 && !boss3_chance(branch.chance)) continue;
        for (const Boss3Rung& rung : branch.ladder)
            if (r < rung.below) return rung.state;
    }
    // Every table shown ends with an any branch without a chance whose ladder reaches 200, so this
    // fallback is not reached from them.
    return BOSS3_STATE_WAIT;
}

void hide_arm(GoBoss3& boss)
{
    // Gives the arm part a defence of 999 and marks the arm as no longer exposed.
    if (GoXx* arm = boss_live_part(boss.part_slots[k_arm])) arm->status.def = 999.0f;
    boss.SetArmExposed(false);
}

// The odds are fan walk 30%, reposition 0.7 × 30 = 21% and watch 49%.
std::int32_t choice_tail()
{
    if (boss3_chance(30)) return BOSS3_STATE_FAN_WALK;
    return boss3_chance(30) ? BOSS3_STATE_REPOSITION : BOSS3_STATE_WATCH;
}

std::int32_t after_charge(GoBoss3& boss, float distance_sq)
{
    hide_arm(boss);
    // With the hero within 4 units, 40% repeat the charge; otherwise 30% go to the orbs, and the
    // rest go through choice_tail.
    if (distance_sq < 16.0f && boss3_chance(40)) return BOSS3_STATE_ARM_CHARGE;
    if (boss3_chance(30)) return BOSS3_STATE_ORBS;
    return choice_tail();
}

std::int32_t after_storm(GoBoss3& boss, float distance_sq)
{
    hide_arm(boss);
    if (distance_sq < 16.0f && boss3_chance(60)) return BOSS3_STATE_ARM_CHARGE;
    return choice_tail();
}

std::int32_t next_by_table(GoBoss3& boss, std::int32_t ended)
{
    // Computed up front even for the cases that ignore it. It is float max when there is no
    // player, so no near band holds.
    const float distance_sq = boss3_hero_distance_sq(body_position(boss));
    switch (ended) {
    case BOSS3_STATE_WAIT:
        // This runs after choose zeroed the timer, so the restarted wait begins already at the
        // time-out.
        boss.timer = k_time_out;
        return BOSS3_STATE_WAIT;
    case BOSS3_STATE_SEEKERS:
        // Leaves the timer at 0, so a full wait passes before the seekers can be called again.
        return BOSS3_STATE_WAIT;
    case BOSS3_STATE_DESCEND:
        // Ending the descent restores the camera's rate only and sends the boss to reposition.
        region_camera_force(CAMERA_FORCE_RATE_ONLY, k_camera_rate);
        return BOSS3_STATE_REPOSITION;
    case BOSS3_STATE_REPOSITION:
        return BOSS3_STATE_FACE;
    case BOSS3_STATE_WATCH:
        return read_choice(k_choice_1, distance_sq);
    case BOSS3_STATE_FAN_WALK:
    case BOSS3_STATE_SWEEP_WALK:
        return read_choice(k_choice_2, distance_sq);
    case BOSS3_STATE_ORBS:
        return read_choice(k_choice_3, distance_sq);
    case BOSS3_STATE_TURN_IN: {
        // Returns to the state the turn-in deferred, or to reposition when none was stored, and
        // clears the stored state.
        const std::int32_t resume = boss.resume_state != 0 ? boss.resume_state : BOSS3_STATE_REPOSITION;
        boss.resume_state = 0;
        return resume;
    }
    case BOSS3_STATE_ARM_CHARGE:
        return after_charge(boss, distance_sq);
    case BOSS3_STATE_ROCK_STORM:
        return after_storm(boss, distance_sq);
    case BOSS3_STATE_FACE:
        return read_choice(k_choice_6, distance_sq);
    // Any other state, such as the phase change, is chosen again unchanged.
    default:
        return ended;
    }
}

// What the wounds make of the chosen state.
std::int32_t by_hit_points(GoBoss3& boss, std::int32_t ended, std::int32_t next)
{
    const float hp = boss.status.hp;
    // Quarter and half are fractions of max HP. The swaps key off the quarter, and the rock-storm
    // pressure keys off the half.
    const float quarter = boss.status.max_hp / 4.0f;
    const float half = boss.status.max_hp / 2.0f;
    if (hp >= quarter) {
        if (next == BOSS3_STATE_ARM_CHARGE) next = k_calm_swaps[math_rand_mod(3)];
    } else if (next == BOSS3_STATE_ROCK_STORM && boss3_chance(50)) {
        next = k_storm_swaps[math_rand_mod(4)];
    }
    // Below a quarter HP the walk becomes the sweep: always after a fan walk, never right after a
    // sweep, and with 75% otherwise.
    if (next == BOSS3_STATE_FAN_WALK && hp < quarter) {
        if (ended == BOSS3_STATE_FAN_WALK || (ended != BOSS3_STATE_SWEEP_WALK && boss3_chance(75)))
            next = BOSS3_STATE_SWEEP_WALK;
    }
    // The count includes the state about to be replaced, and a forced storm then resets it to 0.
    if (holds(k_counted, next))
        ++boss.attack_count;
    else if (next == BOSS3_STATE_ROCK_STORM)
        boss.attack_count = 0;
    // At exactly half HP the limit is int(0.5) = 0 and the weight is int(7.5)+3 = 10, so from
    // count 2 a storm is forced with 20% chance. At a quarter HP the limit is 2 and the weight 7,
    // so the first chance comes at count 4, at 28%.
    const auto limit = static_cast<std::int32_t>((1.0f - hp / half) * 3.0f + 0.5f);
    if (boss.attack_count > limit + 1) {
        const auto weight = static_cast<std::int32_t>(hp / half * 7.0f + 0.5f) + 3;
        if (math_rand_mod(100) < weight * boss.attack_count) {
            boss.attack_count = 0;
            next = BOSS3_STATE_ROCK_STORM;
        }
    }
    return next;
}

bool key_held(int key)
{
    return (GetAsyncKeyState(key) & k_key_held) != 0;
}

void choose(GoBoss3& boss)
{
    const std::int32_t ended = boss.state;
    // States numbered above the seekers clear the count when they end.
    if (ended > BOSS3_STATE_SEEKERS) boss.count = 0;
    // Movement fields and the timer are reset before next_by_table, so that the wait's timer it
    // sets survives.
    boss.control.move_stop_radius = 0.0f;
    boss.speed_max = boss.speed_step = 0.0f;
    boss.stage = boss.brake_ticks = 0;
    boss.brake = 0.0f;
    boss.timer = 0.0f;
    std::int32_t next = by_hit_points(boss, ended, next_by_table(boss, ended));
    // The chosen state is stored in resume_state, and the turn-in returns to it when it ends.
    if (holds(k_walking_ranges, boss.body.state) && holds(k_turn_first, next)) {
        boss.resume_state = next;
        next = BOSS3_STATE_TURN_IN;
    }
    // The debug keys override everything chosen above. The Q key is tested last, so it wins when
    // both are held.
    if (g_debug_boss_keys) {
        if (key_held(k_key_sweep)) next = BOSS3_STATE_SWEEP_WALK;
        if (key_held(k_key_reposition)) next = BOSS3_STATE_REPOSITION;
    }
    boss.state = next;
}

// ---- The defeat ---------------------------------------------------------------------------------------
void sparks(GoBoss3& boss)
{
    // Traced from count 0, the sound plays on the first call, the first burst comes on the sixth
    // call, and later bursts come every fourth call, because the count restarts at 1 and is raised
    // to 2.
    if (boss.count >= k_spark_every) {
        const BossShapes& shapes = boss.body.shapes;
        const std::uint32_t walk = std::min(shapes.count, k_spark_most);
        for (std::uint32_t i = 0; i < walk; ++i) {
            // Each shape has a 1-in-100 chance per burst to spark, at its centre lowered by
            // k_spark_drop.
            if (math_rand_mod(100) != 0) continue;
            D3DXVECTOR3 scale;
            scale.x = k_spark_scale + k_spark_scale_step * static_cast<float>(math_rand_mod(50));
            scale.y = k_spark_scale + k_spark_scale_step * static_cast<float>(math_rand_mod(50));
            scale.z = k_spark_scale + k_spark_scale_step * static_cast<float>(math_rand_mod(50));
            boss3_effect(boss, k_spark, D3DXVECTOR3(shapes.at(i)->centre) - k_spark_drop, {.scale = scale});
        }
        boss.count = 1;
    }
    if (boss.count == 0) boss3_sound_at(k_spark_sound, body_position(boss));
    ++boss.count;
}

void fall_silent(GoBoss3& boss)
{
    // Shape 0 of body 0 keeps its bits. The others, and every shape of the second body, stop
    // hitting and being hit.
    for (std::uint32_t i = 1; i < boss.body.shapes.count; ++i)
        boss.body.shapes.at(i)->class_bits = boss.body.shapes.at(i)->target_mask = 0;
    for (std::uint32_t i = 0; i < boss.second.shapes.count; ++i)
        boss.second.shapes.at(i)->class_bits = boss.second.shapes.at(i)->target_mask = 0;
}

void defeat(GoBoss3& boss)
{
    // The charge effect is asked to stop and its handle is dropped on every defeat tick.
    if (GoEffect* effect = boss.charge_effect.get()) effect->stop_request = 1;
    boss.charge_effect = {};
    // Only while the player still has HP are the enemies stopped and the boss's shapes silenced.
    if (g_play_state.status.hp >= 1.0f) {
        play_stop_enemies();
        fall_silent(boss);
    }
    play_flag(GF_TA_CLOCK_STARTED) = 0;
    // The one-time defeat set-up runs while body 0 is not yet in the defeat range: it grants the
    // rewards and zeroes the timer and count.
    if (boss.body.state != k_defeat_range) {
        boss_start_range(boss, boss.body, k_defeat_range, true);
        combat_grant_rewards(boss.status);
        boss.timer = 0.0f;
        boss.turn_gain_step = boss.turn_gain_max = 0.0f;
        boss.count = 0;
        boss.SetArmExposed(false);
    }
    float& turn = boss.control.turn_speed;
    if (turn > 0.0f) turn *= k_turn_fall;
    if (turn < k_turn_still) turn = 0.0f;
    // The timer, fade, sparks and end run only once body 0 is in the defeat range.
    if (boss.body.state != k_defeat_range) return;
    boss.timer += tick_step(boss);
    // Once the alpha is clamped at zero, the gauge release is called on each later tick.
    if (boss.timer > k_fade_from) {
        boss.alpha -= tick_step(boss) * k_fade_rate;
        if (boss.alpha <= 0.0f) {
            boss.alpha = 0.0f;
            boss_release_gauge(boss);
        }
    }
    if (boss.timer > k_sparks_from && boss.timer < k_sparks_until) sparks(boss);
    if (boss.timer > k_end_at) boss_end_battle(boss);
}

} // namespace

GoEffect* boss3_effect(GoBoss3& boss, std::int32_t id, const D3DXVECTOR3& at, const Boss3Effect& with)
{
    // Spawns on the enemy side when enemy_side is set and on the player side otherwise, with the
    // boss's status as owner.
    return eft_spawn(id, at, with.rotation, with.scale, 0,
                     with.enemy_side ? COMBAT_SIDE_ENEMY : COMBAT_SIDE_PLAYER, &boss.status, with.power,
                     with.knockback, with.strength, 0, ATTACK_ELEMENT_NONE);
}

float boss3_heading_to(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    // With no z change and the target along +x the heading is -pi/2, and straight along +z it is
    // -pi.
    return -math_atan2f(to.z - from.z, to.x - from.x) - k_pi / 2.0f;
}

void boss3_phase_change(GoBoss3& boss)
{
    // HP is set to exactly half, so the rage update in the think starts only once HP drops below
    // that.
    boss.status.hp = boss.status.max_hp / 2.0f;
    boss.state = BOSS3_STATE_PHASE;
    boss.state_second = BOSS3_SECOND_EXIT;
    boss.timer_second = 0.0f;
    boss.timer = 0.0f;
    // Body 0 switches unblended to the standing range while the second body starts its exit range,
    // which is recorded as started.
    boss_start_range(boss, boss.body, k_stand_range, false);
    boss_start_range(boss, boss.second, k_exit_range, true);
    boss.anim_started_second = k_exit_range;
    // Opens every shape of the second body to hits, with the enemy class.
    for (std::uint32_t i = 0; i < boss.second.shapes.count; ++i)
        boss.second.shapes.at(i)->class_bits = k_open_class;
    if (GoXx* part = boss_live_part(boss.part_slots[k_second_part]))
        boss_set_part_class(*part, k_open_class, k_open_mask);
    if (GoXx* weak = boss_live_part(boss.part_slots[k_weak_point])) weak->status.def = boss.status.def;
    const D3DXVECTOR3 at = matrix_position(boss.world_second);
    sound_play_at(k_phase_sound, at.x, at.y, at.z);
}

Boss3Bases boss3_bases()
{
    // Not clamped here. At difficulty 2 the turn is 0.04, the speed 0.9 and the stop radius 0.4.
    const auto d = static_cast<float>(play_flag(GF_DIFFICULTY));
    return {.turn = 0.01f + 0.015f * d, .speed = 0.4f + 0.25f * d, .stop = 0.1f * (2.0f + d)};
}

void boss3_face_player(GoBoss3& boss)
{
    if (!g_player) return;
    BossControl& control = boss.control;
    control.yaw_target = boss3_heading_to(matrix_position(boss.world), matrix_position(g_player->world));
    // The turn speed is the absolute angle gap times turn_gain, so the turn slows as the boss
    // comes to face the player.
    control.turn_speed = std::fabs(math_angle_diff(control.yaw_target, boss.yaw)) * boss.turn_gain;
}

void boss3_face_set_up(GoBoss3& boss)
{
    boss3_play_unless_playing(boss, k_stand_range, true);
    // The gain starts at zero with its maximum and step set for the fields' readers.
    boss.turn_gain = 0.0f;
    boss.turn_gain_max = boss3_bases().turn * k_face_gain;
    boss.turn_gain_step = k_face_gain_step;
    boss3_set_up_done(boss, boss.timer);
}

void boss3_play(GoBoss3& boss, std::int32_t range, bool blend)
{
    boss_start_range(boss, boss.body, range, blend);
}

void boss3_play_unless_playing(GoBoss3& boss, std::int32_t range, bool blend)
{
    // Avoids restarting a range that body 0 already plays.
    if (boss.body.state != range) boss3_play(boss, range, blend);
}

std::optional<Boss3Node> boss3_node(Model* model, std::string_view name)
{
    if (!model) return std::nullopt;
    const D3DXMATRIX* matrix = model_find_node_matrix(*model, name);
    if (!matrix) return std::nullopt;
    // Gives the node's position and its matrix's third-row x and z, with y zeroed.
    return Boss3Node{matrix_position(*matrix), D3DXVECTOR3(matrix->_31, 0.0f, matrix->_33)};
}

void boss3_think(GoBoss& base)
{
    GoBoss3& boss = boss_as<GoBoss3>(base);
    // All work happens only on whole ticks.
    if (!g_whole_tick) return;
    // An HP under 1 counts as the defeat, even without the battle flag.
    if (boss.status.hp < 1.0f) {
        defeat(boss);
    } else {
        if (play_flag(GF_BATTLE) == 0) return;
        const float half = boss.status.max_hp / 2.0f;
        // Rage rises from 1 at half HP to 2 at zero. A quarter HP gives 1.5.
        if (boss.status.hp < half) boss.rage = 2.0f - boss.status.hp / half;
        // The order matters: body 0's step, then the second body's step, then both timers advance.
        // Advancing the timers after the steps lets a freshly zeroed timer read under 1 on the
        // next state's first run.
        const bool done = run_state(boss);
        const bool second_done = boss3_second_step(boss);
        boss.timer_second += tick_step(boss);
        boss.timer += tick_step(boss);
        boss3_second_choose(boss, second_done);
        boss3_follow_up(boss);
        // The phase change and the descent are exempt, so their own steps end them.
        const bool timed_out =
            boss.timer > k_time_out && boss.state != BOSS3_STATE_PHASE && boss.state != BOSS3_STATE_DESCEND;
        if (done || timed_out) choose(boss);
    }
}

bool boss3_shows_gauge(const GoBoss& boss)
{
    // The gauge shows only in control mode 0 during the battle.
    return boss.control.mode == 0 && play_flag(GF_BATTLE) != 0;
}

float boss3_hero_distance_sq(const D3DXVECTOR3& from)
{
    // With no player the distance is float max, which puts the hero beyond every band.
    if (!g_player) return std::numeric_limits<float>::max();
    const D3DXVECTOR3 to = matrix_position(g_player->world) - from;
    return to.x * to.x + to.z * to.z;
}

bool boss3_chance(std::int32_t in_100)
{
    // 0 never passes; 100 always passes, given a draw under 100.
    return math_rand_mod(100) < in_100;
}

std::int32_t boss3_live_enemies()
{
    return play_flag(GF_LIVE_ENEMIES);
}

void boss3_sound_at(std::int32_t sound, const D3DXVECTOR3& at)
{
    sound_play_at(sound, at.x, at.y, at.z);
}

bool boss3_first_tick(float timer)
{
    // A timer under 1 marks a state's set-up tick. Choose and the phase change zero the timer,
    // which starts this.
    return timer < 1.0f;
}

void boss3_set_up_done(const GoBoss3& boss, float& timer)
{
    // After the think adds the step the timer reads 1.01, so the set-up runs only once.
    timer = 1.01f - boss.tick_step;
}
