// GoBoss3's second body: the creature that fights the first half from under the floor. It jumps
// up near the hero, strikes in front or behind, summons guards, dives and glides, hides while its
// guards are many, and leaves at the phase change, felling its guards as it fades.
#include "object/boss/go_boss3_local.h"

#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// Its ranges on model 1.
constexpr std::int32_t k_range_stand = 0;
// Range numbers played on the second body's model; range_ended switches on them to pick the
// follow-up range.
constexpr std::int32_t k_range_underground = 1;
constexpr std::int32_t k_range_jump = 2;
constexpr std::int32_t k_range_summon = 3;
constexpr std::int32_t k_range_strike_behind = 4;
constexpr std::int32_t k_range_strike_front = 5;
constexpr std::int32_t k_range_exit = 6;
// The underground range starts from this frame rather than from its beginning.
constexpr std::uint32_t k_underground_offset = 25;

// A state whose timer passes this is ended by boss3_second_choose even if it never reports done.
constexpr float k_time_out = 300.0f;
// A body with x at or below k_gone_x counts as gone; gone parks it at k_parked_x, past that line,
// so parking happens once and choose stops clearing count.
constexpr float k_gone_x = -10000.0f;
constexpr float k_parked_x = -20000.0f;
constexpr const char* k_head_tip = "f_0009";
// The hero is near when the squared distance is under this, i.e. within 8 units.
constexpr float k_near_sq = 64.0f;
// Cap on live enemies: summons are clipped to stay at or under it, and states that would summon
// choose others when it is reached.
constexpr std::int32_t k_most_guards = 6;

constexpr float k_surface_wait = 120.0f;
constexpr float k_long_wait = 20000.0f;
constexpr float k_underground_y = -1.0f;
constexpr float k_underground_wait = 60.0f;
// A math_rand_mod draw over the timer that falls under 61 keeps the body waiting, so leaving
// becomes likelier as the timer grows.
constexpr std::int32_t k_underground_leave = 61;
constexpr float k_hiding_y = -7.0f;
constexpr float k_hiding_leave_y = -0.4f;
constexpr std::int32_t k_hiding_few = 3;
constexpr std::int32_t k_hiding_chance = 5; // in 1000

// Guards appear on this frame of the summon range; count keeps it to once per summon.
constexpr std::int32_t k_summon_frame = 122;
constexpr std::int32_t k_guard_cast = 62;
// The spawn point is 1.5 units past the head tip along the flat body-to-head way and 0.5 below the
// tip.
constexpr float k_summon_reach = 1.5f;
constexpr float k_summon_drop = 0.5f;
constexpr std::int32_t k_guard_compass = 180;
constexpr std::int32_t k_guard_level = 17;
constexpr std::int32_t k_summon_sound = 138;
constexpr float k_summon_done = 70.0f;

constexpr std::int32_t k_splash = 210;
constexpr std::int32_t k_dirt = 214;
constexpr std::int32_t k_glow = 134;
constexpr std::int32_t k_jump_sound = 134;
constexpr float k_jump_speed = 5.0f; // of the speed base
constexpr float k_jump_turn = 12.0f; // of the turn base
constexpr float k_jump_lerp = 0.5f;
constexpr float k_jump_speed_step = 0.01f;
// Along the jump timer: on the floor past 10, facing the hero before 25, held at 18 while still
// below the floor, done past 40 once the range ends.
constexpr float k_jump_floor = 10.0f;
constexpr float k_jump_done = 40.0f;
constexpr float k_jump_follow = 25.0f;
constexpr float k_jump_hold = 18.0f;
constexpr float k_below_floor = -0.2f;
constexpr float k_near_cut = 0.9f;

constexpr float k_stand_done = 150.0f;
constexpr std::int32_t k_strike_chance = 35;

struct Boss3Strike {
    std::int32_t range;
    std::int32_t frame;
    std::int32_t effect;
    bool follows; // the yaw target follows the hero until the blow
};
constexpr std::int32_t k_front_frame = 189;
constexpr std::int32_t k_behind_frame = 141;
constexpr std::int32_t k_front_effect = 129;
constexpr std::int32_t k_behind_effect = 130;
constexpr float k_strike_power = 3.0f;
constexpr std::uint8_t k_strike_strength = 2;
constexpr float k_strike_speed = 2.0f; // of the speed base
constexpr float k_strike_turn = 4.0f;  // of the turn base
constexpr float k_strike_done = 30.0f;
constexpr std::int32_t k_front_shake_ticks = 15;
constexpr float k_front_shake[] = {0.15f, 0.3f, 0.15f};
constexpr std::int32_t k_front_sound = 137;
constexpr std::int32_t k_behind_sound = 136;
const D3DXVECTOR3 k_behind_lift(0.0f, 1.0f, 0.0f);
// The negative x scale mirrors the behind-strike effect.
const D3DXVECTOR3 k_behind_scale(-1.2f, 1.2f, 1.2f);

// Along the dive timer: the splash at 27, sinking between 30 and 37, off the floor past 32, done
// past 50 once the range ends.
constexpr float k_dive_splash = 27.0f;
constexpr float k_dive_under = 32.0f;
constexpr float k_dive_sink_from = 30.0f;
constexpr float k_dive_sink_until = 37.0f;
constexpr float k_dive_done = 50.0f;
constexpr std::int32_t k_dive_effect = 135;
constexpr std::int32_t k_dive_sound = 135;

constexpr float k_glide_lerp = 0.2f;
constexpr float k_glide_speed_step = 0.001f;
constexpr float k_glide_brake = 0.95f;
// Squared distance under which a glide has arrived, about 0.45 units.
constexpr float k_glide_arrived = 0.2f;

// Along the exit timer: sparks past 30, large drips between 60 and 120, single guards felled past
// 90; past 120 the timer is held and alpha fades 0.006 per tick unit, about 167 units from an
// alpha of 1.
constexpr float k_exit_fade_from = 120.0f;
constexpr float k_exit_fade = 0.006f;
// Below this alpha the second effect is stopped and every stoppable guard falls each frame.
constexpr float k_exit_fell_all = 0.25f;
constexpr float k_exit_sparks_alpha = 0.2f;
constexpr float k_exit_big_from = 60.0f;
constexpr float k_exit_sparks_from = 30.0f;
constexpr std::int32_t k_exit_spark_every = 15;
constexpr float k_exit_fell_from = 90.0f;
constexpr std::int32_t k_exit_sparks = 215;
constexpr std::int32_t k_spatter = 90;
constexpr std::int32_t k_felled_effect = 136;
const D3DXVECTOR3 k_felled_lift(0.0f, 0.2f, 0.0f);
constexpr float k_felled_scale = 1.2f;
constexpr D3DCOLOR k_drip_colour = 0xFF22CC44;
constexpr std::int32_t k_drip_count = 3;
constexpr std::int32_t k_drip_lifetime = 5;
struct Boss3Drip {
    float size_min, size_max, radius;
};
constexpr Boss3Drip k_small_drip = {.size_min = 2.4f, .size_max = 4.0f, .radius = 3.5f};
constexpr Boss3Drip k_large_drip = {.size_min = 4.8f, .size_max = 8.0f, .radius = 5.25f};

// The difficulty flag; it is added to the guard level and widens each stop radius as (d+2)/2, e.g.
// 1 at 0 and 2 at 2.
std::int32_t difficulty()
{
    return play_flag(GF_DIFFICULTY);
}

D3DXVECTOR3 place(const GoBoss3& boss)
{
    return matrix_position(boss.world_second);
}

void set_y(GoBoss3& boss, float y)
{
    D3DXVECTOR3 at = place(boss);
    at.y = y;
    matrix_set_position(boss.world_second, at);
}

// Starts a range on the second body and records it, since range_ended switches on the last range
// started.
void play(GoBoss3& boss, std::int32_t range, bool blend)
{
    boss_start_range(boss, boss.second, range, blend);
    boss.anim_started_second = range;
}

// Range 1 from its 25th frame: the body lies in wait under the floor.
void play_underground(GoBoss3& boss)
{
    // With no model loaded the animation is skipped, but the state and range are still recorded.
    if (boss.second.instance.model)
        model_anim_play(boss.second.instance, k_range_underground, false, k_underground_offset,
                        MODEL_END_OFFSET_NONE);
    boss.second.state = k_range_underground;
    boss.anim_started_second = k_range_underground;
}

bool ended(const GoBoss3& boss)
{
    return boss_range_ended(boss.second);
}

// Only the yaw target is set; turn_second does the turning over later frames.
void face_hero(GoBoss3& boss)
{
    if (g_player)
        boss.second_control.yaw_target = boss3_heading_to(place(boss), matrix_position(g_player->world));
}

// Position of node f_0009 on model 1, or none when it is missing; summon and the front strike then
// skip their placed parts.
std::optional<D3DXVECTOR3> head_tip(const GoBoss3& boss)
{
    const auto node = boss3_node(boss.models[1], k_head_tip);
    if (!node) return std::nullopt;
    return node->at;
}

// The flat way from the body to its head.
D3DXVECTOR3 toward_head(const GoBoss3& boss, const D3DXVECTOR3& head)
{
    D3DXVECTOR3 way = head - place(boss);
    way.y = 0.0f;
    const float length = D3DXVec3Length(&way);
    // A head straight above the body gives a zero way instead of a division by zero.
    return length > 0.0f ? way / length : way;
}

// ---- States ---------------------------------------------------------------------------------------------
bool underground_wait(GoBoss3& boss)
{
    // The range and the drop to y -1 happen only on entering, so later calls leave the pose alone.
    if (boss.second.state != k_range_underground) {
        play_underground(boss);
        set_y(boss, k_underground_y);
    }
    if (boss.timer_second <= k_underground_wait) return false;
    if (math_rand_mod(static_cast<std::int32_t>(boss.timer_second)) < k_underground_leave) return false;
    // Leaving clears the floor flag and count for the state that follows.
    boss.second_on_floor = 0;
    boss.count = 0;
    return true;
}

bool surface_wait(GoBoss3& boss)
{
    // Past 120 the timer jumps to 20000, beyond the 300 time-out, and underground_wait then keeps
    // waiting only on a draw under 61 out of 20000.
    if (boss.timer_second > k_surface_wait) {
        boss.timer_second = k_long_wait;
        boss.second_on_floor = 0;
    }
    return underground_wait(boss);
}

// Deep under the floor while the guards are many. Only its first way out is ever taken: the
// later ones ask for fewer guards than the first already did.
bool hiding(GoBoss3& boss)
{
    if (boss.second.state != k_range_underground) play_underground(boss);
    // The timer is set to minus one tick step every frame, which keeps it under the 300 time-out,
    // so hiding lasts until a way out is drawn.
    boss.timer_second = -boss.tick_step;
    set_y(boss, k_hiding_y);
    boss.second_control.move_target.y = k_hiding_y;
    // Leaves only with fewer than 3 live enemies and a draw under 5 in 1000, rising to y -0.4 as
    // it does.
    if (boss3_live_enemies() >= k_hiding_few || math_rand_mod(1000) >= k_hiding_chance) return false;
    set_y(boss, k_hiding_leave_y);
    boss.second_control.move_target.y = k_hiding_leave_y;
    boss.second_on_floor = 0;
    boss.count = 0;
    return true;
}

void summon_guards(GoBoss3& boss)
{
    const std::int32_t d = difficulty();
    if (const auto head = head_tip(boss)) {
        const D3DXVECTOR3 point =
            *head + k_summon_reach * toward_head(boss, *head) - D3DXVECTOR3(0.0f, k_summon_drop, 0.0f);
        // One or two guards, two on a draw of 0 in 3, plus one on boss3_chance(d·d·5), e.g. 20 at
        // difficulty 2.
        std::int32_t guards = math_rand_mod(3) < 1 ? 2 : 1;
        if (d > 0 && boss3_chance(d * d * 5)) ++guards;
        // With 6 or more live enemies this is zero or less and the loop spawns none.
        guards = std::min(guards, k_most_guards - boss3_live_enemies());
        for (std::int32_t i = 0; i < guards; ++i) {
            D3DXVECTOR3 jitter(0.0f, 0.0f, 0.0f);
            // Each guard is scattered by up to about 0.15 in x and z so they don't all spawn on
            // one point.
            jitter.x = static_cast<float>(math_rand_mod(30) - 15) / 100.0f;
            jitter.z = static_cast<float>(math_rand_mod(30) - 15) / 100.0f;
            actor_spawn_by_cast(k_guard_cast, point + jitter, k_guard_compass, d + k_guard_level);
        }
    }
    // The sound plays even when the head node is missing and no guard spawned.
    boss3_sound_at(k_summon_sound, place(boss));
}

bool summon(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer_second)) play(boss, k_range_summon, true);
    // count must be 0 on entry; choose clears it while the body is not parked.
    if (boss_frame_of(boss.second) == k_summon_frame && boss.count == 0) {
        boss.count = 1;
        summon_guards(boss);
    }
    boss.second_on_floor = 1;
    return boss.timer_second > k_summon_done && ended(boss);
}

// The jump's set-up: up from under the floor toward the hero; the glow only in the fight.
void jump_set_up(GoBoss3& boss, bool glow)
{
    const D3DXVECTOR3 at = place(boss);
    boss3_effect(boss, k_splash, at);
    boss3_effect(boss, k_dirt, at);
    if (glow) {
        boss_stop_effect(boss.second_effect);
        boss.second_effect = ObjHandle<GoEffect>(boss3_effect(boss, k_glow, at));
    }
    boss3_set_up_done(boss, boss.timer_second);
    const Boss3Bases bases = boss3_bases();
    BossControl& control = boss.second_control;
    // The target starts at the body itself; jump_rise sets its y to 0, so the body rises straight
    // up to the floor.
    control.move_target = at;
    boss.lerp_second = k_jump_lerp;
    boss.speed_second = 0.0f;
    boss.speed_step_second = k_jump_speed_step;
    boss.speed_max_second = bases.speed * k_jump_speed;
    control.move_stop_radius = static_cast<float>(difficulty() + 2) * 0.5f;
    control.turn_speed = bases.turn * k_jump_turn;
    // Velocity is zeroed so move_second's blend starts from rest.
    control.move_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    face_hero(boss);
    play(boss, k_range_jump, false);
    boss3_sound_at(k_jump_sound, at);
}

// Ends any move of the second body and zeroes its velocity; move_second then only fades the speed.
void stop_glide(GoBoss3& boss)
{
    BossControl& control = boss.second_control;
    control.move_stop_radius = 0.0f;
    boss.brake_second = 0.0f;
    boss.brake_ticks_second = 0;
    control.move_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// The jump's every tick: up to the floor, holding its timer while the body is still below it.
bool jump_rise(GoBoss3& boss)
{
    BossControl& control = boss.second_control;
    boss.second_on_floor = boss.timer_second > k_jump_floor ? 1 : 0;
    bool done = false;
    // On completion the timer is pinned at 40 and a body still below y 0 is put on the floor.
    if (boss.timer_second > k_jump_done && ended(boss)) {
        boss.timer_second = k_jump_done;
        done = true;
        if (place(boss).y < 0.0f) set_y(boss, 0.0f);
    }
    if (boss.timer_second < k_jump_follow) face_hero(boss);
    control.move_target.y = 0.0f;
    // Rising above the floor puts it back at y 0 and ends the move so it does not climb past it.
    if (place(boss).y > 0.0f) {
        set_y(boss, 0.0f);
        stop_glide(boss);
    }
    // Still under -0.2 after 18: the timer is set so one tick step brings it to 18.01, done is
    // withdrawn and the move restarted, with velocity and speed clipped to the distance left so it
    // rises without overshooting.
    if (place(boss).y < k_below_floor && boss.timer_second > k_jump_hold) {
        boss.timer_second = k_jump_hold + 0.01f - boss.tick_step;
        done = false;
        control.move_stop_radius = static_cast<float>(difficulty() + 2) * 0.5f;
        const D3DXVECTOR3 to_target = D3DXVECTOR3(control.move_target) - place(boss);
        const float distance = D3DXVec3Length(&to_target);
        const D3DXVECTOR3 velocity(control.move_velocity);
        if (distance < D3DXVec3Length(&velocity)) control.move_velocity = to_target;
        if (boss.speed_second > distance) boss.speed_second = k_near_cut * distance;
    }
    boss.mark = 1;
    return done;
}

bool jump(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer_second)) jump_set_up(boss, true);
    return jump_rise(boss);
}

bool stand(GoBoss3& boss)
{
    boss.second_on_floor = 1;
    // A strike picked here sets its state and a timer that one tick step brings to 0.01, and
    // returns false so done does not trigger a choice.
    if (boss3_chance(k_strike_chance) && boss3_hero_distance_sq(place(boss)) < k_near_sq) {
        boss.state_second = boss.SecondFacesPlayer() ? BOSS3_SECOND_STRIKE_FRONT : BOSS3_SECOND_STRIKE_BEHIND;
        boss.timer_second = 0.01f - boss.tick_step;
        boss.landed = 0;
        return false;
    }
    return boss.timer_second > k_stand_done && ended(boss);
}

bool strike_front(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer_second)) {
        play(boss, k_range_strike_front, false);
        boss3_set_up_done(boss, boss.timer_second);
        const Boss3Bases bases = boss3_bases();
        // The body holds its place: the target is its own spot, the speed does not grow and stop
        // radius 0 leaves move_second only fading.
        boss.second_control.move_target = place(boss);
        boss.lerp_second = k_jump_lerp;
        boss.speed_second = bases.speed * k_strike_speed;
        boss.speed_step_second = 0.0f;
        boss.second_control.move_stop_radius = 0.0f;
        boss.second_control.turn_speed = bases.turn * k_strike_turn;
        boss.mark = 0;
    }
    const std::int32_t frame = boss_frame_of(boss.second);
    // Tracks the hero until the blow frame, and only while the front range is playing.
    if (frame < k_front_frame && boss.second.state == k_range_strike_front) face_hero(boss);
    // mark keeps the blow to once; the effect lands on the floor one flat unit past the head tip.
    if (frame == k_front_frame && boss.mark == 0) {
        boss.mark = 1;
        if (const auto head = head_tip(boss)) {
            const D3DXVECTOR3 way = toward_head(boss, *head);
            boss3_effect(boss, k_front_effect, D3DXVECTOR3(head->x + way.x, 0.0f, head->z + way.z),
                         {.power = k_strike_power, .strength = k_strike_strength});
        }
        camera_set_shake(k_front_shake_ticks, k_front_shake[0], k_front_shake[1], k_front_shake[2]);
        boss3_sound_at(k_front_sound, place(boss));
    }
    boss.second_on_floor = 1;
    return boss.timer_second > k_strike_done && ended(boss);
}

bool strike_behind(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer_second)) {
        play(boss, k_range_strike_behind, false);
        boss3_set_up_done(boss, boss.timer_second);
        boss.mark = 0;
        boss3_sound_at(k_behind_sound, place(boss));
    }
    // A frame at or past the blow frame is enough, so the blow still lands if that exact frame is
    // skipped.
    if (boss_frame_of(boss.second) >= k_behind_frame && boss.mark == 0) {
        boss.mark = 1;
        boss3_effect(boss, k_behind_effect, place(boss) + k_behind_lift,
                     {.scale = k_behind_scale,
                      .rotation = D3DXVECTOR3(0.0f, boss.yaw_second - k_pi / 2.0f, 0.0f),
                      .power = k_strike_power,
                      .strength = k_strike_strength});
    }
    boss.second_on_floor = 1;
    return boss.timer_second > k_strike_done && ended(boss);
}

bool dive(GoBoss3& boss)
{
    BossControl& control = boss.second_control;
    const Boss3Bases bases = boss3_bases();
    if (boss3_first_tick(boss.timer_second)) {
        boss3_effect(boss, k_splash, place(boss));
        boss3_set_up_done(boss, boss.timer_second);
        control.move_target = place(boss);
        boss.lerp_second = k_jump_lerp;
        boss.speed_second = 0.0f;
        boss.speed_step_second = k_jump_speed_step;
        boss.speed_max_second = 0.0f;
        control.move_stop_radius = 0.0f;
        play(boss, k_range_underground, true);
    }
    // count makes the dive splash once; it must be 0 on entry.
    if (boss.timer_second > k_dive_splash && boss.count == 0) {
        const D3DXVECTOR3 at(place(boss).x, 0.0f, place(boss).z);
        boss3_effect(boss, k_splash, at);
        boss3_effect(boss, k_dirt, at);
        boss.count = 1;
        boss_stop_effect(boss.second_effect);
        boss3_effect(boss, k_dive_effect, at);
        boss3_sound_at(k_dive_sound, place(boss));
    }
    boss.second_on_floor = boss.timer_second > k_dive_under ? 0 : 1;
    bool done = false;
    // On completion the timer is pinned at 50 and both the body and its target are kept at or
    // below y -1.
    if (boss.timer_second > k_dive_done && ended(boss)) {
        done = true;
        boss.timer_second = k_dive_done;
        if (place(boss).y > k_underground_y) set_y(boss, k_underground_y);
        control.move_target.y = std::min(control.move_target.y, k_underground_y);
    }
    // Between 30 and 37 the target drops to -1 and the move is restarted each frame, so the body
    // sinks.
    if (boss.timer_second > k_dive_sink_from && boss.timer_second < k_dive_sink_until) {
        control.move_target.y = k_underground_y;
        boss.speed_step_second = k_jump_speed_step;
        control.move_stop_radius = static_cast<float>(difficulty() + 2) * 0.5f;
        boss.speed_max_second = bases.speed * k_jump_speed;
    }
    // Whatever set it, the target is never above the floor.
    control.move_target.y = std::min(control.move_target.y, 0.0f);
    boss.mark = 1;
    return done;
}

bool glide(GoBoss3& boss)
{
    BossControl& control = boss.second_control;
    if (boss3_first_tick(boss.timer_second)) {
        const Boss3Bases bases = boss3_bases();
        // The glide target is x from 16.5 and z from -5.5 upward by the draws, at the body's
        // current height.
        const float x = static_cast<float>(165 + math_rand_mod(110)) / 10.0f;
        const float z = static_cast<float>(math_rand_mod(100) - 55) / 10.0f;
        control.move_target = D3DXVECTOR3(x, place(boss).y, z);
        boss.lerp_second = k_glide_lerp;
        boss.speed_second = bases.speed * k_strike_speed;
        boss.speed_step_second = k_glide_speed_step;
        control.move_stop_radius = static_cast<float>(difficulty() + 2) * 0.5f;
        control.turn_speed = bases.turn * k_jump_turn;
        control.yaw_target = boss3_heading_to(place(boss), D3DXVECTOR3(control.move_target));
        boss.mark = 1;
        boss.brake_second = k_glide_brake;
    }
    const D3DXVECTOR3 to_target = D3DXVECTOR3(control.move_target) - place(boss);
    // Done once the move has stopped, radius under 0.01 as set by move_second or step_brake, or
    // the body is within about 0.45 units.
    if (control.move_stop_radius >= 0.01f && D3DXVec3LengthSq(&to_target) >= k_glide_arrived) return false;
    boss.second_on_floor = 0;
    return true;
}

// The guard falls as the creature's going takes it.
void fell(GoBoss3& boss, GoActor& actor)
{
    // The guard's hp is zeroed and its defeat action asked for only if it is not already running.
    actor.status.hp = 0.0f;
    if (actor.script.current_action != ACTOR_ACTION_DEFEAT)
        actor.script.RequestAction(ACTOR_ACTION_DEFEAT, false);
    boss3_effect(boss, k_felled_effect, actor_position(actor) + k_felled_lift,
                 {.scale = D3DXVECTOR3(k_felled_scale, k_felled_scale, k_felled_scale),
                  .power = k_strike_power,
                  .strength = k_strike_strength});
}

// The first actor in pool order that draws 10 in 100 and may be stopped falls.
void fell_one(GoBoss3& boss)
{
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto& actor = *static_cast<GoActor*>(g_pool_actor.active[i]);
        if (!boss3_chance(10) || !play_enemy_stoppable(actor)) continue;
        fell(boss, actor);
        return;
    }
}

void fell_all(GoBoss3& boss)
{
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto& actor = *static_cast<GoActor*>(g_pool_actor.active[i]);
        if (play_enemy_stoppable(actor)) fell(boss, actor);
    }
}

// Drips and sparks at a random node of the creature as it goes.
void exit_drips(GoBoss3& boss)
{
    const auto node = boss3_second_node(boss);
    D3DXVECTOR3 offset;
    // x and z offsets span about -1 to 1, y from 0 to about 1.5.
    offset.x = static_cast<float>(math_rand_mod(200) - 100) / 100.0f;
    offset.y = static_cast<float>(math_rand_mod(150)) / 100.0f;
    offset.z = static_cast<float>(math_rand_mod(200) - 100) / 100.0f;
    const bool large = boss.timer_second > k_exit_big_from && boss.timer_second < k_exit_fade_from;
    const Boss3Drip& drip = large ? k_large_drip : k_small_drip;
    // Sparks come only on every 15th count and while alpha is above 0.2.
    if (boss.timer_second > k_exit_sparks_from && boss.count % k_exit_spark_every == 0 &&
        boss.alpha_second > k_exit_sparks_alpha) {
        if (node)
            boss3_effect(boss, k_exit_sparks, *node + D3DXVECTOR3(offset.x, 0.0f, offset.z),
                         {.enemy_side = false});
        if (math_rand_mod(3) == 0 && node)
            goxx_spawn_blood_pools(k_drip_count, k_drip_colour, k_drip_lifetime, drip.size_min, drip.size_max,
                                   *node, drip.radius, false, false);
    }
    ++boss.count;
    // count steps once a frame but is raised to the timer whenever it lags behind.
    boss.count = std::max(boss.count, static_cast<std::int32_t>(boss.timer_second));
    if (math_rand_mod(30) == 0 && node)
        goxx_spawn_blood_pools(k_drip_count, k_drip_colour, k_drip_lifetime, drip.size_min, drip.size_max,
                               *node, drip.radius, false, false);
    if (node) boss3_effect(boss, k_spatter, *node + offset, {.enemy_side = false});
}

bool exit_arena(GoBoss3& boss)
{
    if (boss3_first_tick(boss.timer_second)) {
        boss3_set_up_done(boss, boss.timer_second);
        boss.count = 0;
    }
    // Past 120 the timer is held at 121 less one tick step and alpha fades; the fade is what moves
    // the exit on.
    if (boss.timer_second > k_exit_fade_from) {
        boss.alpha_second -= boss.tick_step * k_exit_fade;
        boss.timer_second = k_exit_fade_from + 1.0f - boss.tick_step;
    }
    if (boss.alpha_second > k_exit_fell_all) {
        exit_drips(boss);
        if (boss.timer_second > k_exit_fell_from && boss3_live_enemies() != 0 && boss3_chance(10))
            fell_one(boss);
    } else {
        boss_stop_effect(boss.second_effect);
        fell_all(boss);
    }
    // The state becomes gone here; the held timer stays under the 300 time-out and false is
    // returned, so choose never runs for the exit.
    if (boss.alpha_second <= 0.0f) {
        boss.alpha_second = 0.0f;
        boss.state_second = BOSS3_SECOND_GONE;
    }
    boss.mark = 0;
    boss.second_on_floor = 1;
    return false;
}

bool gone(GoBoss3& boss)
{
    // Parks once: after the move x is below k_gone_x, so later frames do nothing.
    if (place(boss).x > k_gone_x) {
        D3DXVECTOR3 at = place(boss);
        at.x = k_parked_x;
        matrix_set_position(boss.world_second, at);
        boss.mark = 0;
        boss.alpha_second = 0.0f;
        boss.second_on_floor = 0;
    }
    return false;
}

bool idle(GoBoss3&)
{
    return false;
}

using Boss3SecondStep = bool (*)(GoBoss3& boss);
// Indexed by state_second, so its order must match the BOSS3_SECOND_ numbering; boss3_second_step
// rejects indices outside it.
constexpr Boss3SecondStep k_second_steps[] = {
    surface_wait,     summon, jump, stand, strike_front, strike_behind, dive,
    underground_wait, hiding, idle, glide, exit_arena,   gone};

// ---- The choice -------------------------------------------------------------------------------------
std::int32_t facing_choice(const GoBoss3& boss)
{
    return boss.SecondFacesPlayer() ? BOSS3_SECOND_STRIKE_FRONT : BOSS3_SECOND_STRIKE_BEHIND;
}

std::int32_t next_state(const GoBoss3& boss, std::int32_t ended_state)
{
    const float near = boss3_hero_distance_sq(place(boss));
    const bool room = boss3_live_enemies() < k_most_guards;
    switch (ended_state) {
    case BOSS3_SECOND_SUMMON:
    case BOSS3_SECOND_STRIKE_FRONT:
    case BOSS3_SECOND_STRIKE_BEHIND:
        // Near the hero a strike is likeliest, chosen by facing; then a summon if there is room, a
        // stand if far, else a dive.
        if (boss3_chance(35) && near < k_near_sq) return facing_choice(boss);
        if (room && (boss3_chance(10) || boss3_chance(50))) return BOSS3_SECOND_SUMMON;
        if (boss3_chance(10) && near > k_near_sq) return BOSS3_SECOND_STAND;
        return BOSS3_SECOND_DIVE;
    case BOSS3_SECOND_JUMP:
        if (boss3_chance(40) && near < k_near_sq) return facing_choice(boss);
        if (boss3_chance(70) && room && boss.prev_state_second != BOSS3_SECOND_SURFACE_WAIT)
            return BOSS3_SECOND_SUMMON;
        return BOSS3_SECOND_STAND;
    case BOSS3_SECOND_STAND:
        if (boss3_chance(40) && near < k_near_sq) return facing_choice(boss);
        if (boss3_chance(50) && room) return BOSS3_SECOND_SUMMON;
        return BOSS3_SECOND_DIVE;
    case BOSS3_SECOND_DIVE:
    case BOSS3_SECOND_HIDING: {
        // After a dive or hiding it hides again without room; with room it glides, unless a 10
        // chance picks underground.
        const std::int32_t next = boss3_chance(10) ? BOSS3_SECOND_UNDERGROUND : BOSS3_SECOND_GLIDE;
        return room ? next : BOSS3_SECOND_HIDING;
    }
    case BOSS3_SECOND_GLIDE:
        return BOSS3_SECOND_JUMP;
    case BOSS3_SECOND_EXIT:
    case BOSS3_SECOND_GONE:
        // Exit and gone repeat themselves; they end only by their own steps.
        return ended_state;
    default:
        // Any other ended state, such as the waits or idle, leads to glide after a dive and to
        // jump otherwise.
        return boss.prev_state_second == BOSS3_SECOND_DIVE ? BOSS3_SECOND_GLIDE : BOSS3_SECOND_JUMP;
    }
}

void choose(GoBoss3& boss)
{
    // Per-state timer, brake and move are cleared before the pick, so each state starts from rest.
    const std::int32_t ended_state = boss.state_second;
    boss.timer_second = 0.0f;
    boss.landed = 0;
    boss.brake_ticks_second = 0;
    boss.brake_second = 0.0f;
    boss.second_control.move_stop_radius = 0.0f;
    // count survives only while the body is parked.
    if (place(boss).x > k_gone_x) boss.count = 0;
    std::int32_t next = next_state(boss, ended_state);
    // While the play-state hp is under 1 a chosen summon becomes a stand.
    if (g_play_state.status.hp < 1.0f && next == BOSS3_SECOND_SUMMON) next = BOSS3_SECOND_STAND;
    boss.state_second = next;
    boss.prev_state_second = ended_state;
}

// What follows a range of the second body that ended.
void range_ended(GoBoss3& boss)
{
    BossBody& second = boss.second;
    if (!ended(boss)) return;
    std::int32_t next = second.state;
    // Switches on the range last started, not the state: underground loops, jump, summon and
    // strikes fall back to stand, and exit ends the body.
    switch (boss.anim_started_second) {
    case k_range_underground:
        next = k_range_underground;
        break;
    case k_range_jump:
    case k_range_summon:
    case k_range_strike_behind:
    case k_range_strike_front:
        next = k_range_stand;
        break;
    case k_range_exit:
        boss.state_second = BOSS3_SECOND_GONE;
        boss.alpha_second = 0.0f;
        next = k_range_stand;
        break;
    default:
        return;
    }
    // The current pose is saved on model 1 before the next range starts with blending off.
    if (boss.models[1]) model_save_prev_pose(*boss.models[1]);
    play(boss, next, false);
}

} // namespace

bool boss3_second_step(GoBoss3& boss)
{
    const std::int32_t state = boss.state_second;
    if (state < 0 || state >= static_cast<std::int32_t>(std::size(k_second_steps))) return false;
    return k_second_steps[state](boss);
}

void boss3_second_choose(GoBoss3& boss, bool done)
{
    // range_ended runs every frame, before any choice.
    range_ended(boss);
    if (done || boss.timer_second > k_time_out) choose(boss);
}

// Drives a jump while body 0 waits, outside the state table: the second body is placed 3.5 below
// the floor and 1.5 past the hero in z, and this path steps its own timer.
void boss3_scripted_jump(GoBoss3& boss)
{
    if (!g_player) return;
    if (boss.state == BOSS3_STATE_WAIT && boss.state_second != BOSS3_SECOND_JUMP &&
        boss.state_second != BOSS3_SECOND_STAND) {
        boss.state_second = BOSS3_SECOND_JUMP;
        boss.timer_second = 0.0f;
        const D3DXVECTOR3 hero = matrix_position(g_player->world);
        matrix_set_position(boss.world_second, D3DXVECTOR3(hero.x, -3.5f, hero.z + 1.5f));
    }
    if (boss.state_second != BOSS3_SECOND_JUMP) return;
    if (boss3_first_tick(boss.timer_second)) {
        // No glow here, unlike the state-table jump.
        jump_set_up(boss, false);
        boss.second_control.anim = k_range_jump;
        boss.landed = 0;
    }
    // landed makes the landing blow once, when the head tip rises above -0.2.
    if (!boss.landed) {
        const auto head = head_tip(boss);
        if (head && head->y > k_below_floor) {
            boss.landed = 1;
            boss3_landing_blow(boss);
        }
    }
    jump_rise(boss);
    boss.timer_second += boss.tick_step;
}

void boss3_landing_blow(GoBoss3& boss)
{
    GoActor& hero = *g_player;
    const D3DXVECTOR3 from = matrix_position(boss.world);
    const D3DXVECTOR3 centre(hero.hit_shape.centre);
    const float a = math_atan2f(centre.z - from.z, centre.x - from.x);
    combat_hit_once_check(hero, boss.attack.shape);
    combat_knock_down(hero, a);
    hero.push_velocity += D3DXVECTOR3(1.2f * std::cos(a), 0.0f, 1.2f * std::sin(a));
    // The hurt timer is set to 120 and magic charge is added after the blow.
    hero.ai.words<PlayerControl>().hurt_timer = 120;
    player_magic_charge_add(200.0f, false, false);
}
