// GoBoss3's two movement models. The states only set targets, speeds and gains; these turn them
// into motion every step. Body 0 walks with a smoothed heading inside the arena box and its
// limits grow with its rage; the second body glides without a bound.
#include "object/boss/go_boss3_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float k_short = 0.01f; // a direction shorter than this is none
// On each whole tick the main heading keeps 95% of itself and takes 5% of the wanted unit
// direction, so reversing the wanted direction takes many ticks to swing round.
constexpr float k_heading_keep = 0.95f;
constexpr float k_heading_pull = 0.05f;
// Once stopped, the main heading shrinks by this on each whole tick, e.g. to about 0.36 of itself
// after 20 ticks.
constexpr float k_stopped_heading = 0.95f;
constexpr float k_brake_reach = 20.0f; // braking starts within this many stop radii
// Braking never takes the speed under this floor, and after k_brake_most counted whole ticks the
// brake is dropped altogether.
constexpr float k_brake_floor = 0.01f;
constexpr std::int32_t k_brake_most = 80;
struct Boss3Box {
    float low;
    float high;
};
// Bounds on world x and z for body 0's position; bounce checks one axis at a time against them.
constexpr Boss3Box k_box_x = {.low = 9.0f, .high = 37.0f};
constexpr Boss3Box k_box_z = {.low = -19.0f, .high = 9.0f};

// Within this yaw error the turn gain is cut to 75% on each whole tick instead of growing.
constexpr float k_near_yaw = 0.05f;
constexpr float k_gain_near = 0.75f;
constexpr float k_gain_fall = 0.9f;
constexpr float k_tiny_step = 0.0001f;
// The turn rate is a running blend: 5% of this step's wanted rate plus 95% of the last rate.
constexpr float k_rate_pull = 0.05f;
constexpr float k_rate_keep = 0.95f;
constexpr float k_rate_most = 0.03491f; // two degrees a tick
constexpr float k_gain_clamped = 0.95f;

// The second body's velocity blend rises by this on each whole tick while it is below 1, then is
// set to 1.
constexpr float k_lerp_rise = 0.035f;
// When the next step would pass the target, the velocity is cut to 70% of the distance left, the
// brake set to 0.7 and the blend moved 10% closer to 1.
constexpr float k_near_cut = 0.7f;
constexpr float k_near_brake = 0.7f;
constexpr float k_near_lerp = 0.9f;
constexpr float k_second_stopped = 0.9f;

// Normalises v, giving the zero vector for lengths under k_short so no near-zero length is divided
// by.
D3DXVECTOR3 unit(const D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    return length < k_short ? D3DXVECTOR3(0.0f, 0.0f, 0.0f) : v / length;
}

// Squared distance, used only for comparisons, so no square root is taken.
float distance_sq(const D3DXVECTOR3& a, const D3DVECTOR& b)
{
    const D3DXVECTOR3 d = D3DXVECTOR3(b) - a;
    return D3DXVec3LengthSq(&d);
}

// The step turned back at an edge it would cross outward, and the heading with it.
void bounce(float at, float& velocity, float& heading, float step, const Boss3Box& box)
{
    // Only a step that would leave the box outward flips; a body outside the box that moves back
    // in keeps its velocity. Example: at x=36.9 with velocity.x=0.5 and step 1, next is 37.4 > 37,
    // so velocity.x becomes -0.5 and a positive heading.x flips with it.
    const float next = at + velocity * step;
    if ((next > box.high && velocity > 0.0f) || (next < box.low && velocity < 0.0f)) {
        if ((velocity > 0.0f && heading > 0.0f) || (velocity < 0.0f && heading < 0.0f)) heading = -heading;
        velocity = -velocity;
    }
}

// Braking toward the target: slower on whole ticks near it, given up after a long brake.
void step_brake(float after_sq, float& speed, float& brake, std::int32_t& ticks, float& radius)
{
    // Only a brake strictly between 0 and 1 acts, and only on whole ticks; 0 means no brake.
    if (brake <= 0.0f || brake >= 1.0f || !g_whole_tick) return;
    // Example: stop radius 1.5 gives reach 30, so the speed is scaled by the brake while the body
    // is within 30 units (900 squared).
    const float reach = radius * k_brake_reach;
    if (after_sq <= reach * reach) speed = std::max(speed * brake, k_brake_floor);
    // The count grows on every braking whole tick, near or far; past 80 the brake, count and stop
    // radius are cleared, and the zero stop radius ends the move.
    if (++ticks <= k_brake_most) return;
    ticks = 0;
    brake = 0.0f;
    radius = 0.0f;
}

// Moves body 0 one frame of length step along its smoothed heading; a stop radius of 0 means no
// move is under way.
void move_main(GoBoss3& self, float step)
{
    BossControl& control = self.control;
    if (control.move_stop_radius == 0.0f) {
        if (g_whole_tick) self.heading_main *= k_stopped_heading;
        return;
    }
    // move_velocity is read as the wanted direction and then overwritten with the smoothed one, so
    // the next step reads the smoothed value unless it is set again.
    const D3DXVECTOR3 wanted = unit(D3DXVECTOR3(control.move_velocity));
    const D3DXVECTOR3 smoothed = self.heading_main * k_heading_keep + wanted * k_heading_pull;
    control.move_velocity = smoothed;
    if (g_whole_tick) {
        // Speed grows by speed_step·rage per whole tick while under speed_max·rage, so rage 2
        // doubles both cap and growth; the last increment may pass the cap.
        if (self.speed_max * self.rage > self.speed) self.speed += self.speed_step * self.rage;
        self.heading_main = smoothed;
    }
    D3DXVECTOR3 velocity = unit(smoothed) * self.speed;
    // Bounce is decided from the position before moving, z first then x, using the same step as
    // the move.
    D3DXVECTOR3 position = matrix_position(self.world);
    const float before = distance_sq(position, control.move_target);
    bounce(position.z, velocity.z, self.heading_main.z, step, k_box_z);
    bounce(position.x, velocity.x, self.heading_main.x, step, k_box_x);
    position += velocity * step;
    matrix_set_position(self.world, position);
    const float after = distance_sq(position, control.move_target);
    step_brake(after, self.speed, self.brake, self.brake_ticks, control.move_stop_radius);
    // The move ends inside the stop radius or when this step took the body farther from the
    // target, so a body that passed its target stops instead of circling back.
    if (after <= control.move_stop_radius * control.move_stop_radius || after > before)
        control.move_stop_radius = 0.0f;
}

// Turns body 0's yaw toward yaw_target through a smoothed, capped rate, then rebuilds its rotation
// matrix.
void turn_main(GoBoss3& self, float step)
{
    const BossControl& control = self.control;
    const bool off_target = self.yaw != control.yaw_target;
    if (g_whole_tick) {
        // Gain grows by turn_gain_step·rage while off target and under turn_gain_max·rage, but is
        // cut by 25% within k_near_yaw; on target or at the cap it falls 10% per whole tick.
        if (self.turn_gain < self.turn_gain_max * self.rage && off_target)
            self.turn_gain = std::fabs(self.yaw - control.yaw_target) < k_near_yaw
                                 ? self.turn_gain * k_gain_near
                                 : self.turn_gain + self.turn_gain_step * self.rage;
        else
            self.turn_gain *= k_gain_fall;
    }
    float error = 0.0f;
    if (off_target) {
        const float target = math_wrap_angle(control.yaw_target);
        // The error is the wrapped change math_turn_toward makes from the current yaw toward the
        // wrapped target with turn_speed·step.
        error = math_wrap_angle(math_turn_toward(control.turn_speed * step, self.yaw, target) - self.yaw);
    }
    // For tiny steps the rate is the raw error, so there is no division by a near-zero step.
    // Example: error 0.02 over step 1 with a last rate of 0 gives 0.001.
    float rate = step > k_tiny_step ? (error / step) * k_rate_pull + self.turn_rate * k_rate_keep : error;
    self.turn_rate = rate;
    // The stored rate stays unclamped; only the applied rate is capped, and each capped frame
    // trims the gain by 5%.
    if (std::fabs(rate) > k_rate_most) {
        rate = std::clamp(rate, -k_rate_most, k_rate_most);
        self.turn_gain *= k_gain_clamped;
    }
    self.yaw = math_wrap_angle(self.yaw + rate * step);
    D3DXMatrixRotationY(&self.rotation, self.yaw);
}

// Moves the second body straight at its target, blending from last step's velocity by lerp_second;
// there is no box and no heading smoothing.
void move_second(GoBoss3& self, float step)
{
    BossControl& control = self.second_control;
    if (control.move_stop_radius == 0.0f) {
        if (!g_whole_tick) return;
        // Stopped: on whole ticks both the stored velocity and the speed fade by 10%.
        control.move_velocity = D3DXVECTOR3(control.move_velocity) * k_second_stopped;
        self.speed_second *= k_second_stopped;
        return;
    }
    if (g_whole_tick) {
        self.lerp_second =
            self.lerp_second >= 0.0f && self.lerp_second < 1.0f ? self.lerp_second + k_lerp_rise : 1.0f;
        if (self.speed_max_second > self.speed_second) self.speed_second += self.speed_step_second;
    }
    // The position moves by old + lerp·(new − old), so lerp 1 uses the new velocity outright and
    // 0.5 goes half-way between them.
    const D3DXVECTOR3 old_velocity(control.move_velocity);
    D3DXVECTOR3 position = matrix_position(self.world_second);
    const D3DXVECTOR3 to_target = D3DXVECTOR3(control.move_target) - position;
    D3DXVECTOR3 velocity = unit(to_target) * self.speed_second;
    const float distance = D3DXVec3LengthSq(&to_target);
    const bool braking = self.brake_second > 0.0f && self.brake_second < 1.0f;
    // The check is on squares: with speed 2 and 1.5 units left, 2.25 < 4, so the velocity becomes
    // 0.7·1.5 = 1.05 along the way.
    if (!braking && distance < D3DXVec3LengthSq(&velocity)) {
        velocity = unit(velocity) * k_near_cut * std::sqrt(distance);
        self.brake_second = k_near_brake;
        self.lerp_second = 1.0f - (1.0f - self.lerp_second) * k_near_lerp;
    }
    control.move_velocity = velocity;
    position += (old_velocity + self.lerp_second * (velocity - old_velocity)) * step;
    matrix_set_position(self.world_second, position);
    const float after = distance_sq(position, control.move_target);
    step_brake(after, self.speed_second, self.brake_second, self.brake_ticks_second,
               control.move_stop_radius);
    // Unlike body 0 it stops only inside the stop radius, and clears its brake and brake count as
    // it does.
    if (after <= control.move_stop_radius * control.move_stop_radius) {
        control.move_stop_radius = 0.0f;
        self.brake_ticks_second = 0;
        self.brake_second = 0.0f;
    }
}

// Turns the second body toward yaw_target with math_turn_toward, snapping to the target when the
// turn would go past it.
void turn_second(GoBoss3& self, float step)
{
    const BossControl& control = self.second_control;
    if (self.yaw_second == control.yaw_target) return;
    const float left = math_wrap_angle(control.yaw_target - self.yaw_second);
    const float turned = math_turn_toward(control.turn_speed * step, self.yaw_second, control.yaw_target);
    self.yaw_second =
        std::fabs(math_wrap_angle(turned - self.yaw_second)) > std::fabs(left) ? control.yaw_target : turned;
    D3DXMatrixRotationY(&self.rot_second, self.yaw_second);
}

} // namespace

// Both bodies move with the same frame step, body 0 first.
void boss3_move(GoBoss& boss)
{
    move_main(boss_as<GoBoss3>(boss), g_frame_step);
    move_second(boss_as<GoBoss3>(boss), g_frame_step);
}

void boss3_turn(GoBoss& boss)
{
    turn_main(boss_as<GoBoss3>(boss), g_frame_step);
    turn_second(boss_as<GoBoss3>(boss), g_frame_step);
}
