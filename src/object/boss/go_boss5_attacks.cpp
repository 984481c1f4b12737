// GoBoss5's attack patterns on top of its states, and the end of each whole tick in think mode:
// the counters, the periodic homing shot and the storm of the harder settings.
#include "object/boss/go_boss5_local.h"

#include "core/maths.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_volume = 1024;
// The span handed to math_rand_mod on each draw; draw then reduces that result modulo its own n.
constexpr std::int32_t k_draw_span = 32768;
// The cap on state_tick. Pattern events keyed to tick values above it never come round until the
// tick is reset.
constexpr std::uint32_t k_tick_most = 1000;
// Where boss5_release_hero sets the freed hero down.
const D3DXVECTOR3 k_set_down(5.0f, 20.0f, 0.0f);
// The point where hold parks both the boss and the held hero for as long as the hold lasts.
const D3DXVECTOR3 k_sky(0.0f, 1000.0f, 0.0f);
constexpr float k_small_arena_floor = 2.0f;
// The effect id of every homing fireball: the rage volley and the periodic shot.
constexpr std::int32_t k_homing_shot = 275;
// Node names looked up in model 0 through boss5_node: fireballs and effect 78 start at k_mouth,
// and effect 238 rides k_horn.
constexpr const char* k_mouth = "f_0006";
constexpr const char* k_horn = "f_0008";

// n must not be zero, since the % would divide by zero. A nonnegative value from math_rand_mod
// gives 0 to n - 1.
std::int32_t draw(std::int32_t n)
{
    return math_rand_mod(k_draw_span) % n;
}

D3DXVECTOR3 unit(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

float length(const D3DXVECTOR3& v)
{
    return D3DXVec3Length(&v);
}

// Where the boss faces: its heading's direction.
D3DXVECTOR3 facing(const GoBoss5& boss)
{
    // The heading angle is -pi/2 - yaw, so yaw 0 faces (0, 0, -1) and yaw pi/2 faces (-1, 0, 0).
    // spread_shot's angle a lines up with this at a = -pi/2.
    return {std::cos(-k_pi / 2.0f - boss.yaw), 0.0f, std::sin(-k_pi / 2.0f - boss.yaw)};
}

// The goal k short of the hero on the line from the boss, at the boss's height, and the flat unit
// vector toward it.
struct Goal {
    D3DXVECTOR3 at;
    D3DXVECTOR3 toward;
};
// With no hero this returns none, and every caller then leaves the move fields as they were.
std::optional<Goal> goal_short_of_hero(const GoBoss5& boss, float k)
{
    const auto hero = boss5_hero();
    if (!hero) return std::nullopt;
    const D3DXVECTOR3 at = boss5_position(boss);
    const D3DXVECTOR3 dir = unit(*hero - at);
    // dir is the full 3D unit vector, so a height gap between boss and hero shortens the flat gap
    // to less than k. For example, boss at the origin and hero at (20, 0, 0) with k 10 give goal
    // (10, 0, 0) and toward (1, 0, 0).
    const D3DXVECTOR3 goal(hero->x - k * dir.x, at.y, hero->z - k * dir.z);
    return Goal{goal, unit(goal - at)};
}

// The move one step along u, at the speed factor (the distance of u taken as a point from the
// boss, times the gain, at most `most`).
void step_toward(GoBoss5& boss, const Goal& goal, float gain, float most)
{
    const D3DXVECTOR3 at = boss5_position(boss);
    // goal.toward is a unit vector, so the length measured is from the boss to that direction
    // taken as a point. For example, boss at (20, 0, 0) with toward (-1, 0, 0) gives 21; times
    // gain 0.03 that is 0.63, under a cap of 2.
    boss.speed_factor = std::min(gain * length(goal.toward - at), most);
    boss.control.move_velocity = goal.toward;
    // The target is put only one unit along toward, so callers refresh it on each tick they step.
    boss.control.move_target = at + goal.toward;
    boss.control.move_stop_radius = 1.0f;
}

void fade_out(GoBoss5& boss)
{
    // Both fades use the same 0.04 rate. glide, dash and grab_approach fade out at tick 0 and call
    // fade_back_in at tick 50.
    boss.control.alpha_rate = 0.04f;
    boss.control.alpha_target = 0.0f;
}

void fade_back_in(GoBoss5& boss)
{
    boss.control.alpha_rate = 0.04f;
    boss.control.alpha_target = 1.0f;
}

ShotSpawn shot_of(GoBoss5& boss, std::int32_t effect, const D3DXVECTOR3& at, const D3DXVECTOR3& dir)
{
    // The value-initialised record leaves every field the callers don't set at zero.
    ShotSpawn shot{};
    shot.owner = ObjHandle<GoBase>(&boss);
    shot.motion = 2;
    shot.effect_id = effect;
    shot.pos = at;
    shot.dir = dir;
    shot.effect_time = 5.0f;
    shot.effect_speed = 1.0f;
    return shot;
}

// The homing fireball: trailing sparks, steering every other tick toward the packed point.
ShotSpawn fireball(GoBoss5& boss, const D3DXVECTOR3& at, const D3DXVECTOR3& dir, const D3DXVECTOR3& target,
                   float turn)
{
    ShotSpawn shot = shot_of(boss, k_homing_shot, at, dir);
    shot.speed = 1.3f;
    shot.trail_effect_id = 73;
    shot.trail_period = 2;
    shot.homing_period = 2;
    shot.turn_rate = turn;
    shot.motion_a = 1.0f;
    // The packed target travels in the float's bits, which bit_cast leaves unchanged; the receiver
    // must read them back as an integer. For example, target (0, 0, 0) packs to 0x808080.
    shot.motion_d = std::bit_cast<float>(boss5_pack_target(target));
    return shot;
}

// Passed as a function pointer to boss5_effect_on_node, which turns the horn effect by its result,
// pi, about y.
float half_turn()
{
    return k_pi;
}

// ---- The patterns ---------------------------------------------------------------------------------

void lightning(GoBoss5& boss, std::uint32_t t)
{
    // stage counts the bolts. The first falls at t 180, then one every 30 ticks up to stage 9,
    // each on the ground at a random angle and 0 to 16 units from where the hero stands.
    const auto hero = boss5_hero();
    if (t > 150 && t % 30 == 0 && boss.stage < 9 && hero) {
        sound_play(189, k_volume);
        const float a = static_cast<float>(draw(360)) * MATH_DEGREE;
        const float r = static_cast<float>(draw(17));
        boss5_spawn(boss, 232, {hero->x + r * std::cos(a), 0.0f, hero->z + r * std::sin(a)}, 5.0f, 3.0f);
        ++boss.stage;
    }
    // The sound plays at t 215, 245 and so on while stage is under 11. This block only moves stage
    // from 9 to 10, so by itself it never stops the sound.
    if (t > 200 && t % 30 == 5 && boss.stage < 11) {
        sound_play(173, k_volume);
        if (boss.stage == 9) boss.stage = 10;
    }
}

void floating_fan(GoBoss5& boss, std::uint32_t t)
{
    // One shot on each even tick, nine in all, from t 0 to t 16.
    if (t % 2 != 0 || boss.stage >= 9) return;
    sound_play(180, k_volume);
    const D3DXVECTOR3 at = boss5_position(boss);
    // a runs from 0 to pi in eighths. Each shot starts 10 out round the boss, at height 5 + 3 sin
    // a: 5 at the ends and 8 at stage 4. All shots leave along the facing and start almost still.
    const float a = static_cast<float>(boss.stage) * k_pi / 8.0f;
    ShotSpawn shot = shot_of(boss, 236,
                             {at.x + 10.0f * std::cos(a - boss.yaw), 5.0f + 3.0f * std::sin(a),
                              at.z + 10.0f * std::sin(a - boss.yaw)},
                             facing(boss));
    shot.speed = 0.0001f;
    shot.accel = 0.004f;
    shot.homing_period = 1;
    shot.turn_rate = 0.01745f;
    shot.motion_b = 3.0f;
    shot.motion_c = 80.0f;
    goxx_spawn_shot(shot);
    ++boss.stage;
}

// One shot of a spread: effect 74 from `radius` round the boss at the angle off its heading.
ShotSpawn spread_shot(GoBoss5& boss, float a, float radius, float height)
{
    const D3DXVECTOR3 at = boss5_position(boss);
    const D3DXVECTOR3 out(std::cos(a - boss.yaw), 0.0f, std::sin(a - boss.yaw));
    ShotSpawn shot = shot_of(boss, 74, {at.x + radius * out.x, height, at.z + radius * out.z}, out);
    shot.effect_speed = 3.0f;
    return shot;
}

void slowing_spread(GoBoss5& boss, std::uint32_t t)
{
    // The boss turns only until tick 80 and then fires from where it stands.
    if (t < 80) boss.FacePlayer(5.0f);
    if (t == 80) sound_play(170, k_volume);
    // Four shots, at t 84, 88, 92 and 96.
    if (t <= 80 || t % 4 != 0 || boss.stage >= 4) return;
    sound_play(188, k_volume);
    // Angles of -150, -120, -90 and -60 degrees, where -90 is straight ahead. The fan runs from 60
    // degrees to one side to 30 degrees to the other.
    const float a = static_cast<float>(boss.stage) * k_pi / 6.0f - 5.0f * k_pi / 6.0f;
    ShotSpawn shot = spread_shot(boss, a, 6.0f, boss.small_arena ? 3.5f : 1.5f);
    // The negative accel slows the shots. The small arena starts them slower and brakes them
    // harder.
    shot.speed = boss.small_arena ? 0.38f : 0.78f;
    shot.accel = boss.small_arena ? -0.04f : -0.02f;
    goxx_spawn_shot(shot);
    ++boss.stage;
}

void rage_shots(GoBoss5& boss, std::uint32_t t)
{
    // Effect 78 appears twice, at t 0 and t 40, one unit under k_mouth and turned a half turn
    // about y.
    if (t == 0) sound_play(191, k_volume);
    if (t == 0 || t == 40)
        if (const auto mouth = boss5_node(boss, k_mouth))
            boss5_spawn(boss, 78, *mouth - D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, {0.0f, k_pi, 0.0f});
    if (t != 100) return;
    sound_play(174, k_volume);
    const auto mouth = boss5_node(boss, k_mouth);
    const auto hero = boss5_hero();
    if (!mouth || !hero) return;
    const D3DXVECTOR3 at = boss5_position(boss);
    for (int i = 0; i < 4; ++i) {
        const std::int32_t m = draw(200);
        // The base angle points behind the boss: the facing angle minus pi. m then sweeps it
        // through up to 199 hundredths of pi, and the same m lifts the vertical part to at most
        // about 1.56 before normalising, so wider turns launch steeper.
        const float h = -k_pi / 2.0f - boss.yaw - k_pi - static_cast<float>(m) * k_pi / 100.0f;
        const D3DXVECTOR3 dir = unit({std::cos(h), static_cast<float>(m) * k_pi / 400.0f, std::sin(h)});
        // Take the boss at (10, 0, 0) and the hero at (0, 0, 20). The second phase aims 80 per
        // cent of the way, at (2, y, 16). Otherwise the aim is the boss plus 0.4 of the hero's
        // position, which is (10, y, 8).
        D3DXVECTOR3 target = boss.phase == BOSS5_PHASE_SECOND ? at + (*hero - at) * 0.8f : at + *hero * 0.4f;
        target.y = hero->y / 2.0f + 3.0f + static_cast<float>(draw(3));
        ShotSpawn shot = fireball(boss, *mouth, dir, target, 0.4189f);
        shot.motion_c = 140.0f;
        goxx_spawn_shot(shot);
    }
}

void run_straight(GoBoss5& boss)
{
    // The factor ramps by 0.02 a tick and stops once it reaches 0.7; from 0 that takes 35 ticks.
    if (boss.speed_factor < 0.7f) boss.speed_factor += 0.02f;
    const D3DXVECTOR3 ahead = facing(boss);
    boss.control.move_stop_radius = 0.1f;
    boss.control.move_velocity = ahead;
    boss.control.move_target = boss5_position(boss) + ahead * 10.0f;
}

void charge(GoBoss5& boss, std::uint32_t t)
{
    // Until body frame 310 the boss only turns toward the hero and does not move.
    if (boss_frame_of(boss.body) < 310) {
        boss.FacePlayer(4.0f);
        return;
    }
    const D3DXVECTOR3 at = boss5_position(boss);
    // The run ends once it is past tick 140 and more than 28 from the arena's origin. The boss
    // then brakes by 0.05 a tick while turning hard.
    if (t > 140 && length(at) > 28.0f) {
        boss.FacePlayer(12.0f);
        boss.speed_factor -= 0.05f;
        if (boss.speed_factor > 0.1f) return;
        boss.speed_factor = 0.0f;
        // There are four restarts, at stage 0 to 3. Each resets state_tick to 80, so 60 more ticks
        // must pass before the tick-140 test can stop the run again, and tick 125's horn effect
        // fires again on every run.
        if (boss.stage <= 3) {
            ++boss.stage;
            boss.state_tick = 80;
            sound_play(171, k_volume);
            boss5_effect_on_node(boss, 238, k_horn, 5.0f, 1.0f, half_turn);
            return;
        }
        sound_play(177, k_volume);
        boss.control.move_stop_radius = 0.0f;
        boss.anim_frozen = 0;
        // The fifth stop hands over to pattern 14, the dash row, with the state queue set to 0.
        boss.next_pattern = 14;
        boss.next_state = 0;
        return;
    }
    if (boss.speed_factor > 0.6f) {
        // Ground effect 77 appears every 10 ticks, only at full speed and within 25 of the origin.
        if (t % 10 == 0 && length(at) <= 25.0f) {
            sound_play(192, k_volume);
            boss5_spawn(boss, 77, {at.x, 1.1f, at.z}, 5.0f, 3.0f, {}, {3.0f, 3.0f, 3.0f});
        }
        const auto hero = boss5_hero();
        if (hero) {
            const D3DXVECTOR3 to = *hero - at;
            // A squared length under 150 means the hero is within about 12.2 units. The shake is
            // skipped while one is still running.
            if (D3DXVec3LengthSq(&to) < 150.0f && g_play_state.shake_ticks == 0) {
                camera_set_shake(20, 0.5f, 0.0f, 0.5f);
                boss5_flash(0.5f);
            }
        }
        if (t == 125) boss5_effect_on_node(boss, 238, k_horn, 5.0f, 1.0f, half_turn);
    }
    run_straight(boss);
}

void leap_in(GoBoss5& boss, std::uint32_t t)
{
    const D3DXVECTOR3 at = boss5_position(boss);
    // The boss steps toward a point 10 short of the hero, at gain 0.03 capped at 2. It is held in
    // place while it stands more than 25 from the origin.
    if (t < 104) {
        boss.FacePlayer(20.0f);
        if (const auto goal = goal_short_of_hero(boss, 10.0f)) {
            step_toward(boss, *goal, 0.03f, 2.0f);
            if (length(at) > 25.0f) boss.speed_factor = 0.0f;
        }
    }
    if (t == 90) sound_play(177, k_volume);
    // The landing: the hero is struck only while below height 1, and effect 83 lands 9 ahead on
    // the facing.
    if (t == 104) {
        boss.FacePlayer(0.0f);
        camera_set_shake(12, 0.0f, 1.7f, 0.0f);
        if (const auto hero = boss5_hero(); hero && hero->y < 1.0f)
            boss_strike_player(boss, {.factor = 0.0f, .strength = 2});
        sound_play(176, k_volume);
        const D3DXVECTOR3 ahead = at + facing(boss) * 9.0f;
        boss5_spawn(boss, 83, {ahead.x, 0.5f, ahead.z}, 10.0f, 3.0f);
    }
    // The animation stays frozen for 20 ticks after the landing.
    if (t == 105) boss.anim_frozen = 1;
    if (t == 125) boss.anim_frozen = 0;
}

void glide(GoBoss5& boss, std::uint32_t t)
{
    boss.FacePlayer(5.0f);
    const D3DXVECTOR3 at = boss5_position(boss);
    // The goal is 30 short of the hero. If that lies more than 35 from the origin, a point 20 from
    // the boss at one of two fixed angles off yaw_target takes its place.
    if (t == 0) {
        sound_play(177, k_volume);
        if (auto goal = goal_short_of_hero(boss, 30.0f)) {
            // For example, if the boss is 100 from the hero in a straight line from the origin,
            // the goal lies 70 out and is replaced.
            if (length(goal->at) > 35.0f) {
                const float a = (draw(2) == 0 ? -0.698f : 3.840f) - boss.control.yaw_target;
                goal->at = {at.x + 20.0f * std::cos(a), at.y, at.z + 20.0f * std::sin(a)};
                goal->toward = unit(goal->at - at);
            }
            boss.control.move_target = goal->at;
            boss.control.move_velocity = goal->toward;
        }
        fade_out(boss);
        boss.speed_factor = 0.01f;
        boss.control.move_stop_radius = 1.0f;
    }
    if (t == 50) fade_back_in(boss);
    // The factor grows by 0.008 a tick while the goal is more than 10 away, so 50 ticks from 0.01
    // reach 0.41. Near the goal it shrinks by the same step, but never below about 0.008.
    const D3DXVECTOR3 to_goal = D3DXVECTOR3(boss.control.move_target) - at;
    if (length(to_goal) <= 10.0f) {
        if (boss.speed_factor > 0.008f) boss.speed_factor -= 0.008f;
    } else {
        boss.speed_factor += 0.008f;
    }
}

void dash(GoBoss5& boss, std::uint32_t t)
{
    // The goal is only 3 short of the hero, fixed at tick 0 even though the hero moves on.
    boss.FacePlayer(5.0f);
    const D3DXVECTOR3 at = boss5_position(boss);
    if (t == 0) {
        sound_play(177, k_volume);
        if (const auto goal = goal_short_of_hero(boss, 3.0f)) {
            boss.control.move_target = goal->at;
            boss.control.move_velocity = goal->toward;
        }
        fade_out(boss);
        boss.speed_factor = 0.02f;
        boss.control.move_stop_radius = 1.0f;
    }
    // alpha is zeroed as the target returns to 1, so the fade back in starts from fully clear.
    if (t == 50) {
        fade_back_in(boss);
        boss.alpha = 0.0f;
    }
    const auto hero = boss5_hero();
    if (!hero) return;
    const D3DXVECTOR3 to_goal = D3DXVECTOR3(boss.control.move_target) - at;
    const float hero_distance = length(*hero - at);
    // Near the goal or the hero the factor loses a tenth each tick. Otherwise it grows toward hero
    // distance / 5 + 0.2: with the hero 20 away, that cap is 4.2.
    if (length(to_goal) < 5.0f || hero_distance < 3.0f) {
        if (boss.speed_factor > 0.008f) boss.speed_factor -= boss.speed_factor / 10.0f;
    } else if (boss.speed_factor < hero_distance / 5.0f + 0.2f) {
        boss.speed_factor += 0.008f;
    }
}

void approach_fan(GoBoss5& boss, std::uint32_t t)
{
    if (t < 80) {
        boss.FacePlayer(5.0f);
        if (const auto goal = goal_short_of_hero(boss, 5.0f)) step_toward(boss, *goal, 0.007f, 0.6f);
    }
    if (t == 80) sound_play(170, k_volume);
    if (t <= 80 || t % 4 != 0 || boss.stage >= 4) return;
    sound_play(188, k_volume);
    ShotSpawn shot = spread_shot(boss, static_cast<float>(boss.stage) * k_pi / 4.0f - k_pi, 10.0f, 2.0f);
    shot.speed = 0.4f;
    shot.accel = -0.01f;
    shot.homing_period = 1;
    shot.turn_rate = 0.0349f;
    shot.motion_a = 1.0f;
    goxx_spawn_shot(shot);
    ++boss.stage;
}

void pull_toward(GoBoss5& boss, const D3DXVECTOR3& hero)
{
    // Subtracting the unit vector from boss to hero pulls the hero toward the boss. Difficulty 2
    // gives 0.028 a tick.
    const float pull = 0.024f + 0.002f * static_cast<float>(play_flag(GF_DIFFICULTY));
    g_player->push_velocity -= unit(hero - boss5_position(boss)) * pull;
}

void grab_approach(GoBoss5& boss, std::uint32_t t, float d)
{
    if (t == 0) {
        sound_play(187, k_volume);
        // The approach heads for the arena's origin along the flat unit vector.
        boss.control.move_target = {0.0f, 0.0f, 0.0f};
        fade_out(boss);
        const D3DXVECTOR3 at = boss5_position(boss);
        boss.control.move_velocity = unit({-at.x, 0.0f, -at.z});
        boss.speed_factor = 0.02f;
        boss.control.move_stop_radius = 1.0f;
    }
    if (t == 50) {
        fade_back_in(boss);
        boss.alpha = 0.0f;
    }
    // d is the flat distance to the hero. The closing max keeps the factor at least 0.3 whatever
    // these branches did.
    if (d <= 3.0f && boss.speed_factor > 0.1f)
        boss.speed_factor -= boss.speed_factor / 10.0f;
    else if (d > 3.0f && boss.speed_factor < 0.2f)
        boss.speed_factor += 0.008f;
    boss.speed_factor = std::max(boss.speed_factor, 0.3f);
}

void grab(GoBoss5& boss, std::uint32_t t)
{
    const auto hero = boss5_hero();
    // Nothing runs once either side's hp is under 1, and that includes the end checks below.
    if (!hero || boss.status.hp < 1.0f || g_play_state.status.hp < 1.0f) return;
    boss.rage = 0;
    boss.FacePlayer(10.0f);
    const D3DXVECTOR3 at = boss5_position(boss);
    const float d = std::hypot(hero->x - at.x, hero->z - at.z);
    // The boss approaches while a state is still queued. After that it stands still with a speed
    // of 0.3 unless it is within 0.1, raises effect 80 every 30 ticks, and draws the hero in
    // outside the small arena.
    if (boss.next_state != BOSS5_NONE) {
        grab_approach(boss, t, d);
    } else {
        boss.speed_factor = d <= 0.1f ? 0.0f : 0.3f;
        if (t % 30 == 0) boss5_spawn(boss, 80, {at.x, 0.1f, at.z}, boss5_heavy_power(), 3.0f);
        if ((boss.wait_loops < 6 || t > 30) && !boss.small_arena) pull_toward(boss, *hero);
    }
    // A wait_loops of 1 ends the grab, back to the glide with the queues cleared. This check comes
    // before the catch, so running out of loops wins.
    if (boss.wait_loops == 1) {
        sound_stop(187, 1000);
        boss.stage = boss.wait_loops = boss.state_tick = 0;
        boss.next_state = 0;
        boss.next_pattern = boss.pattern = BOSS5_PATTERN_GLIDE;
        boss.anim_frozen = 0;
        boss5_start(boss, 0, true);
        return;
    }
    // The catch at a flat distance under 3. The hero's push is cleared, the boss fades out from
    // 0.9 at 0.05, and state 0 restarts with stage 1, so this branch runs once.
    if (boss.stage == 0 && d < 3.0f) {
        sound_stop(187, 1000);
        sound_play(196, k_volume);
        fade_flash(FADE_WHITE, std::nullopt, 1.0f, 0.1f);
        sound_play(194, k_volume);
        boss.stage = 1;
        boss.state_tick = 0;
        boss5_spawn(boss, 79, *hero, boss5_heavy_power(), 3.0f);
        g_player->push_velocity = D3DXVECTOR3();
        boss.control.alpha_rate = 0.05f;
        boss.control.alpha_target = 0.0f;
        boss.alpha = 0.9f;
        camera_set_shake(30, 0.9f, 0.0f, 0.9f);
        boss5_flash(0.5f);
        boss.wait_loops = 5;
        boss5_start(boss, 0, true);
        return;
    }
    // Ten ticks after the catch, the hold pattern 19 takes over with body state 15 and 10 loops.
    if (boss.stage != 1 || t != 10) return;
    boss.control.alpha_rate = 0.05f;
    boss.pattern = boss.next_pattern = 19;
    boss.control.alpha_target = boss.alpha = 0.0f;
    boss.stage = boss.state_tick = 0;
    boss.next_state = 15;
    boss.wait_loops = 10;
    boss.rage = 0;
    boss5_start(boss, 15, true);
}

void hold_hero()
{
    // Each tick the hero is put back at k_sky.
    if (!g_player) return;
    GoActor& hero = *g_player;
    player_set_held(hero, true);
    actor_set_position(k_sky, hero, hero.facing);
    // A hero in heavy hurt or out of hp keeps its action; any other hero is set jumping with no
    // horizontal speed.
    if (hero.script.current_action != ACTOR_ACTION_HEAVY_HURT && g_play_state.status.hp >= 1.0f) {
        hero.script.SetAction(ACTOR_ACTION_JUMP);
        hero.move_speed_x = hero.move_speed_z = 0.0f;
    }
}

void hold(GoBoss5& boss, std::uint32_t t)
{
    boss.rage = 0;
    boss5_place(boss, k_sky);
    hold_hero();
    boss.yaw = 0.0f;
    if (boss.body.state == 15) {
        // The effect in slot BOSS5_GRAB is the one boss5_release_hero later stops.
        if (t == 1) {
            if (g_player) actor_set_position({}, *g_player, 0.0f);
            boss.anim_frozen = 1;
            boss.effects[BOSS5_GRAB] = ObjHandle<GoEffect>(
                boss5_spawn(boss, 81, k_sky, boss5_heavy_power(), 3.0f, {}, {3.0f, 3.0f, 0.3f}));
        }
        if (t == 15) fade_flash(FADE_WHITE, std::nullopt, 0.0f, 0.01f);
        if (t == 30) boss.anim_frozen = 0;
        if (t < 30)
            if (const auto mouth = boss5_node(boss, k_mouth))
                boss.camera.target = *mouth + D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    }
    // In state 19, at tick 10, the hero is freed and the glide starts without a blend, with both
    // queues empty.
    if (boss.body.state != 19 || t != 10) return;
    boss5_release_hero(boss);
    boss.stage = boss.wait_loops = boss.state_tick = 0;
    boss.next_state = boss.next_pattern = BOSS5_NONE;
    boss.pattern = BOSS5_PATTERN_GLIDE;
    boss.anim_frozen = 0;
    boss5_start(boss, 0, false);
}

// first and last are inclusive pattern numbers.
struct PatternRow {
    std::int32_t first, last;
    void (*step)(GoBoss5& boss, std::uint32_t t);
};
// Only the first matching row runs. Patterns 2 and 3 share slowing_spread, and numbers with no
// row, such as 4 or 6 to 10, run no step.
constexpr PatternRow k_boss5_patterns[] = {
    {.first = 0, .last = 0, .step = lightning},
    {.first = 1, .last = 1, .step = floating_fan},
    {.first = 2, .last = 3, .step = slowing_spread},
    {.first = 5, .last = 5, .step = rage_shots},
    {.first = 11, .last = 11, .step = charge},
    {.first = 12, .last = 12, .step = leap_in},
    {.first = BOSS5_PATTERN_GLIDE, .last = BOSS5_PATTERN_GLIDE, .step = glide},
    {.first = 14, .last = 14, .step = dash},
    {.first = 16, .last = 16, .step = approach_fan},
    {.first = 17, .last = 17, .step = grab},
    {.first = 19, .last = 19, .step = hold},
};

// ---- The end of the tick --------------------------------------------------------------------------

bool periodic_shot_due(const GoBoss5& boss)
{
    // A negative difficulty counts as 0.
    const std::uint32_t gap = boss.hit_gap;
    const auto difficulty = static_cast<std::uint32_t>(std::max(play_flag(GF_DIFFICULTY), 0));
    // A shot is due at gap 1, 41, 81 and so on. The gap limit allows difficulty + 1 of them:
    // difficulty 0 fires only at gap 1, and difficulty 2 at 1, 41 and 81. The small arena lifts
    // the limit but needs rage or a gap past 800, and pattern 5 never gets one.
    return gap % 40 == 1 && (gap < 40 * difficulty + 41 || boss.small_arena) && boss.pattern != 5 &&
           (boss.rage != 0 || (boss.small_arena && gap > 800));
}

void periodic_shot(GoBoss5& boss)
{
    if (!periodic_shot_due(boss)) return;
    sound_play(174, k_volume);
    const auto mouth = boss5_node(boss, k_mouth);
    const auto hero = boss5_hero();
    if (!mouth || !hero) return;
    // One of eight headings, in eighths of pi back from -yaw. The sound plays even when no shot
    // follows.
    const float h = -boss.yaw - static_cast<float>(draw(8)) * k_pi / 8.0f;
    // Outside the small arena, later shots launch flatter: gap 1 gives pi/4, 41 gives pi/8, and 81
    // gives pi/12.
    const float v = boss.small_arena ? k_pi : k_pi / static_cast<float>(boss.hit_gap / 10 + 4);
    const D3DXVECTOR3 dir = unit({std::cos(h), v, std::sin(h)});
    const D3DXVECTOR3 target = *hero + D3DXVECTOR3(0.0f, static_cast<float>(draw(5)), 0.0f);
    ShotSpawn shot = fireball(boss, *mouth, dir, target, boss.small_arena ? 0.4189f : 0.2967f);
    shot.motion_b = boss.small_arena ? 0.0f : 2.0f;
    shot.motion_c = boss.small_arena ? 140.0f : 60.0f;
    goxx_spawn_shot(shot);
}

void storm(GoBoss5& boss)
{
    // The storm runs only above difficulty 0, in the second phase, and outside body states 14, 19,
    // 21 and 22.
    const std::int32_t state = boss.body.state;
    if (play_flag(GF_DIFFICULTY) <= 0 || boss.phase != BOSS5_PHASE_SECOND || state == 14 || state == 19 ||
        state == 21 || state == 22)
        return;
    // storm_tick counts up to 400, and the next tick wraps it to 0.
    if (++boss.storm_tick > 400) boss.storm_tick = 0;
    // It fires at 30, 60 and 90 in the first cycle. After each wrap it also fires at 0, giving
    // four per cycle.
    if (boss.storm_tick % 30 != 0 || boss.storm_tick >= 100) return;
    const float a = static_cast<float>(draw(200)) * k_pi / 100.0f;
    // The radius is 10 to 27 from the origin, at an angle in hundredths of pi. Effect 74 follows
    // 1.5 up on the same spot.
    const float r = static_cast<float>(draw(18) + 10);
    const D3DXVECTOR3 at(r * std::cos(-a), 0.0f, r * std::sin(-a));
    boss5_spawn(boss, 76, at, boss5_heavy_power(), 3.0f, {k_pi / 2.0f, 0.0f, 0.0f});
    sound_play(188, k_volume);
    boss5_spawn(boss, 74, {at.x, 1.5f, at.z}, 5.0f, 3.0f);
}

} // namespace

std::uint32_t boss5_pack_target(const D3DXVECTOR3& point)
{
    // A value outside -128 to 127 wraps through the mask: x 200 gives 328 & 0xFF = 72.
    const auto byte = [](float v) {
        return static_cast<std::uint32_t>(math_float_to_int(v + 128.0f)) & 0xFFu;
    };
    // For example, (10, 2, -5) gives 138, 130 and 123, which pack to 0x8A827B.
    return byte(point.x) << 16 | byte(point.y) << 8 | byte(point.z);
}

void boss5_release_hero(GoBoss5& boss)
{
    // Effect 82 marks where the hero was before the hero is moved to k_set_down. A hero out of hp
    // keeps its action rather than going down.
    sound_stop(196, 1000);
    boss5_stop_effect(boss, BOSS5_GRAB);
    fade_flash(FADE_WHITE, std::nullopt, 0.0f, 0.01f);
    if (g_player) {
        boss5_spawn(boss, 82, matrix_position(g_player->world), boss5_heavy_power(), 3.0f, {},
                    {0.5f, 0.5f, 0.5f});
        player_set_held(*g_player, false);
        actor_set_position(k_set_down, *g_player, 0.0f);
        if (g_play_state.status.hp >= 1.0f) g_player->script.SetAction(ACTOR_ACTION_DOWN);
    }
    // The small arena's floor lies 2 up.
    boss5_place(boss, {0.0f, boss.small_arena ? k_small_arena_floor : 0.0f, 0.0f});
}

void boss5_end_of_tick(GoBoss5& boss)
{
    // The step sees state_tick before the increment, so each pattern's first call gets t 0.
    for (const PatternRow& row : k_boss5_patterns)
        if (boss.pattern >= row.first && boss.pattern <= row.last) {
            row.step(boss, boss.state_tick);
            break;
        }
    // hit_gap is not capped like state_tick, and it is raised before the periodic check, so the
    // first gap that check sees is 1.
    if (boss.state_tick < k_tick_most) ++boss.state_tick;
    ++boss.hit_gap;
    // The periodic shot runs before the storm on every tick, after the pattern step.
    periodic_shot(boss);
    storm(boss);
}
