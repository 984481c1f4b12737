// GoBoss2's flight and its two thinks: the phases that face the hero, wind up, fly single flights
// or five-point runs over the bridge, throw and fire, the rain of rocks and the defeat's start.
#include "object/boss/go_boss2_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Drives GoBoss2 on whole ticks through a cycle of phases: it faces the hero, then throws, fetches
// a rock or fires a volley, winds up, makes a single flight or a five-leg run, and faces again.
// think_whole_tick steers by the current phase, counts phase_timer down and calls a phase table
// when the timer reaches zero. Steering gives boss2_move a target through control.move_target and
// move_stop_radius. boss2_move clears that radius on arrival, and this is how the flight steps
// know a leg has ended. The scripted think uses the same steps with its own table and range chain.
constexpr float k_pi = std::numbers::pi_v<float>;

// The single flights' points.
const D3DXVECTOR3 k_flight_points[7] = {{60.0f, 8.5f, 10.0f}, {66.0f, 5.5f, 2.0f}, {60.0f, 9.5f, 1.0f},
                                        {54.0f, 5.5f, 2.0f},  {68.0f, 9.5f, 0.0f}, {60.0f, 9.5f, 1.0f},
                                        {52.0f, 9.5f, 0.0f}};

// Eight runs of five points: Normal's, and the harder levels', which cross the bridge on runs 1,
// 2, 5 and 6 instead of leaving it.
const D3DXVECTOR3 k_runs_normal[40] = {
    {82.0f, 7.5f, 20.0f},  {75.0f, 5.0f, 0.0f},   {60.0f, 5.0f, 0.0f},   {46.0f, 5.0f, 5.0f},
    {38.0f, 7.5f, 20.0f},  {70.0f, 7.5f, 20.0f},  {66.0f, 5.0f, 0.0f},   {60.0f, 5.0f, -20.0f},
    {55.0f, 5.0f, -25.0f}, {50.0f, 7.5f, -30.0f}, {54.0f, 7.5f, -20.0f}, {66.0f, 5.0f, 0.0f},
    {70.0f, 7.5f, 20.0f},  {75.0f, 7.5f, 25.0f},  {80.0f, 7.5f, 30.0f},  {82.0f, 7.5f, -10.0f},
    {75.0f, 5.0f, 0.0f},   {60.0f, 5.0f, 0.0f},   {46.0f, 5.0f, 5.0f},   {38.0f, 7.5f, 20.0f},
    {38.0f, 7.5f, 20.0f},  {45.0f, 5.0f, 0.0f},   {60.0f, 5.0f, 0.0f},   {74.0f, 5.0f, 5.0f},
    {82.0f, 7.5f, 20.0f},  {50.0f, 7.5f, 20.0f},  {54.0f, 5.0f, 0.0f},   {60.0f, 5.0f, -20.0f},
    {65.0f, 5.0f, -25.0f}, {66.0f, 7.5f, -30.0f}, {66.0f, 7.5f, -20.0f}, {54.0f, 5.0f, 0.0f},
    {50.0f, 7.5f, 20.0f},  {45.0f, 7.5f, 25.0f},  {40.0f, 7.5f, 30.0f},  {38.0f, 7.5f, -10.0f},
    {45.0f, 5.0f, 0.0f},   {60.0f, 5.0f, 0.0f},   {74.0f, 5.0f, 5.0f},   {82.0f, 7.5f, 20.0f}};
const D3DXVECTOR3 k_runs_harder[40] = {
    {82.0f, 7.5f, 20.0f},  {75.0f, 5.0f, 0.0f},   {60.0f, 5.0f, 0.0f},   {46.0f, 5.0f, 5.0f},
    {38.0f, 7.5f, 20.0f},  {70.0f, 7.5f, 20.0f},  {66.0f, 5.0f, 0.0f},   {54.0f, 5.0f, 0.0f},
    {50.0f, 7.5f, -20.0f}, {45.0f, 7.5f, -35.0f}, {50.0f, 7.5f, -20.0f}, {54.0f, 5.0f, 0.0f},
    {66.0f, 5.0f, 0.0f},   {70.0f, 7.5f, 20.0f},  {75.0f, 7.5f, 25.0f},  {82.0f, 7.5f, -10.0f},
    {75.0f, 5.0f, 0.0f},   {60.0f, 5.0f, 0.0f},   {46.0f, 5.0f, 5.0f},   {38.0f, 7.5f, 20.0f},
    {38.0f, 7.5f, 20.0f},  {45.0f, 5.0f, 0.0f},   {60.0f, 5.0f, 0.0f},   {74.0f, 5.0f, 5.0f},
    {82.0f, 7.5f, 20.0f},  {50.0f, 7.5f, 20.0f},  {54.0f, 5.0f, 0.0f},   {66.0f, 5.0f, 0.0f},
    {70.0f, 7.5f, -20.0f}, {75.0f, 7.5f, -35.0f}, {70.0f, 7.5f, -20.0f}, {66.0f, 5.0f, 0.0f},
    {54.0f, 5.0f, 0.0f},   {50.0f, 7.5f, 20.0f},  {45.0f, 7.5f, 35.0f},  {38.0f, 7.5f, -10.0f},
    {45.0f, 5.0f, 0.0f},   {60.0f, 5.0f, 0.0f},   {74.0f, 5.0f, 5.0f},   {82.0f, 7.5f, 20.0f}};
constexpr std::int32_t k_run_points = 5;

// The phases of the thinks.
enum Boss2Phase : std::int32_t {
    PHASE_FACE = 1,
    PHASE_WIND_UP = 2,
    PHASE_FLIGHT = 5,
    PHASE_FAR_THROW = 6,
    PHASE_VOLLEY = 7,
    PHASE_ROCK = 8,
    PHASE_RUNS = 9,
};

// The states the phases play.
constexpr std::int32_t k_state_wind_up = 1;
constexpr std::int32_t k_state_volley = 2;
constexpr std::int32_t k_state_pick_up = 3;
constexpr std::int32_t k_state_throw = 7;
constexpr std::int32_t k_state_run = 8;
constexpr std::int32_t k_state_turn = 9;
constexpr std::int32_t k_state_launch = 10;
constexpr std::int32_t k_state_defeat = 12;

constexpr float k_turn_calm = 0.1f;
constexpr float k_turn_set = 0.075f;
constexpr float k_bridge_x = 60.0f;
constexpr float k_bridge_near_middle = 2.0f;
constexpr float k_bridge_off_band = 5.0f;
constexpr float k_south_runs = -5.0f; // below it the boss always flies the runs
constexpr std::int32_t k_wind_up_hits = 4;

constexpr float k_ramp_step = 0.025f;
constexpr float k_brake_reach = 20.0f; // stop radii
constexpr float k_brake_floor = 0.01f;
constexpr std::int32_t k_brake_most = 121;
constexpr float k_stop_radius = 0.5f;
constexpr float k_flight_speed = 0.4f;
constexpr float k_flight_brake = 0.9f;
constexpr float k_run_turn = 0.05f;
constexpr float k_run_push = 0.5f; // of the speed, the first velocity toward a run point
constexpr float k_run_start_speed = 0.02f;
constexpr float k_run_accel_gain = 1.5f;
constexpr float k_run_speed_max = 0.5f;
constexpr std::uint32_t k_run_hold = 100;
constexpr std::int32_t k_second_flight = 4; // runs left when the speed-up starts

constexpr float k_scripted_height = 6.5f;
constexpr float k_scripted_speed = 0.08f;
constexpr float k_scripted_radius = 0.625f;
constexpr float k_scripted_near = 0.390625f; // squared

constexpr float k_defeat_fade = 0.0031f;
constexpr float k_scripted_defeat_fade = 0.01f;

// The rock rain: falling rocks at either side of the bridge and a sheet across it.
constexpr std::int32_t k_rain_chance = 2; // in 100 a whole tick
constexpr std::int32_t k_rain_ticks = 60;
constexpr float k_rain_xs[] = {60.0f, 48.0f, 72.0f};
constexpr float k_rain_height = 3.7f;
constexpr float k_rain_side = 6.0f;
constexpr std::int32_t k_rain_rocks = 59;
constexpr std::int32_t k_rain_sheet = 286;

const LightParams k_run_light = {.colour = {{0.0f, 0.0f, 0.0f}, {0.8f, 0.1f, 0.1f}, {0.0f, 0.0f, 0.0f}},
                                 .range = {10.0f, 23.0f, 10.0f},
                                 .attenuation = {10.0f, 23.0f, 10.0f},
                                 .phase_ticks = {160, 80},
                                 .slot = 1,
                                 .loop = 0};

// The follow-ups of the scripted think's ended ranges; the rest play again.
constexpr BossChainStep k_scripted_chain[] = {
    {.from = 8, .next = 0}, {.from = 10, .next = 0}, {.from = 9, .next = 1}};

D3DXVECTOR3 position_of(const GoBoss& boss)
{
    return matrix_position(boss.world);
}

// Turns a direction into a yaw using the convention that boss2_move reverses: for v along +x,
// atan2 is 0 and the heading is -pi/2. Only x and z count.
float heading_along(const D3DXVECTOR3& v)
{
    return -k_pi / 2.0f - math_atan2f(v.z, v.x);
}

// Sets up a turn instead of turning at once. turn_speed is the remaining angle times the factor,
// so a gap of 1.0 rad at a factor of 0.1 asks for 0.1. An exact match returns early and leaves the
// previous target in place.
void face(GoBoss2& boss, const D3DXVECTOR3& toward, float factor)
{
    const float heading = heading_along(toward);
    if (heading == boss.yaw) return;
    boss.control.yaw_target = heading;
    boss.control.turn_speed = std::fabs(math_angle_diff(boss.yaw, heading)) * factor;
}

void face_hero(GoBoss2& boss, float factor)
{
    if (g_player) face(boss, actor_position(*g_player) - position_of(boss), factor);
}

// The attacking phases, and phase 10 by number, turn at 0.075 of the gap; every other phase turns
// at 0.1.
float facing_factor(std::int32_t phase)
{
    return phase == PHASE_FAR_THROW || phase == PHASE_VOLLEY || phase == PHASE_ROCK || phase == 10
               ? k_turn_set
               : k_turn_calm;
}

// Saves the range being left in prev_state before boss_start_range replaces state.
void new_state(GoBoss2& boss, std::int32_t state)
{
    boss.body.prev_state = boss.body.state;
    boss_start_range(boss, boss.body, state, true);
}

// The starting velocity is the unit direction times speed, scaled by push; boss2_move overwrites
// move_velocity while the stop radius is set.
void fly_to(GoBoss2& boss, const D3DXVECTOR3& target, float push)
{
    boss.control.move_target = target;
    const D3DXVECTOR3 velocity = boss2_unit(target - position_of(boss)) * (boss.speed * push);
    boss.control.move_velocity = velocity;
}

// Both tables call this when a wind-up ends. A runs_left of 1 lets single_flight start its one
// leg, and after_wind_up raises it to 5 for a run. The acceleration set here is what speed_up
// multiplies later, and clear_phase zeroes the cap and acceleration at the next phase change.
void start_launch(GoBoss2& boss)
{
    boss.shake_count = 0;
    boss.runs_left = 1;
    new_state(boss, k_state_launch);
    boss.speed_max = 0.7f;
    boss.speed_accel = 0.01f;
    boss.glow_max = 4.0f;
    boss.glow = 0.0f;
    boss.glow_rise = 0.09f;
    boss.glow_fall = 0.07f;
}

// ---- Single flights and runs ---------------------------------------------------------------------
void begin_flight(GoBoss2& boss, float turn)
{
    // Only the first leg of a phase sets up the flight, because clear_phase zeroes run_steps;
    // later legs of a run keep their speed and ramp. A ramp of 0 starts the boss moving along its
    // facing.
    if (boss.run_steps != 0) return;
    boss.steer_ramp = 0.0f;
    boss.speed = k_flight_speed;
    boss.turn_factor = turn;
}

std::int32_t pick_flight_point(const GoBoss2& boss)
{
    // math_rand_mod(4) gives 0 to 3. Above Normal the non-zero picks move up by 3, so Normal draws
    // from points 0 to 3 and the harder levels from 0, 4, 5 and 6. The draw repeats until it
    // differs from last_pick, so two flights in a row never aim at the same point.
    std::int32_t pick = 0;
    do {
        pick = math_rand_mod(4);
        if (boss.difficulty != 0 && pick != 0) pick += 3;
    } while (pick == boss.last_pick);
    return pick;
}

void single_flight(GoBoss2& boss, bool scripted)
{
    BossControl& control = boss.control;
    // A zero stop radius means no leg is under way. With runs_left above 0 the one leg starts and
    // runs_left drops to 0. After the boss arrives and boss2_move clears the radius, the second
    // branch zeroes phase_timer and the phase ends that tick. The scripted think always flies to
    // point 0.
    if (control.move_stop_radius == 0.0f && boss.runs_left > 0) {
        control.move_stop_radius = k_stop_radius;
        boss.runs_left = 0;
        boss.brake_ticks = 0;
        begin_flight(boss, k_turn_calm);
        boss.brake = k_flight_brake;
        ++boss.run_steps;
        const std::int32_t pick = scripted ? 0 : pick_flight_point(boss);
        boss.last_pick = pick;
        fly_to(boss, k_flight_points[pick], 1.0f);
    } else if (control.move_stop_radius == 0.0f && boss.runs_left == 0) {
        boss.phase_timer = 0;
    }
}

// The run by the side and the boss's z: the nearer runs north of the bridge's south band, the far
// ones (more of them above Normal) south of it.
std::int32_t choose_run(const GoBoss2& boss, std::int32_t side)
{
    // Example: a boss at z -8 on side 0 is south, so it takes run 6, or 6 or 7 above Normal; at z
    // 0 it takes run 4, 5 or 6.
    const bool south = position_of(boss).z < k_south_runs;
    const std::int32_t first = side == 0 ? 4 : 0;
    if (!south) return first + math_rand_mod(3);
    const std::int32_t far = first + 2;
    return boss.difficulty > 0 ? far + math_rand_mod(2) : far;
}

std::int32_t choose_side(const GoBoss2& boss, bool scripted)
{
    // With no hero, the boss's own x decides the side.
    const float px = g_player ? actor_position(*g_player).x : position_of(boss).x;
    if (scripted) return px < k_bridge_x ? 0 : 1;
    if (boss2_floor_broken(boss)) return px < k_bridge_x ? 0 : 1;
    // While the floor is whole the side is reversed: a hero at x 50 gives side 1 here, but side 0
    // when scripted or once a tile has broken.
    return px <= k_bridge_x ? 1 : 0;
}

void speed_up(GoBoss2& boss, bool scripted)
{
    // Drops the speed back to 0.02 and lets it climb 1.5 times faster, up to 0.5.
    // ramp_and_speed_up first counts down 100 whole ticks of hold. For example, start_launch's
    // 0.01 becomes 0.015. The scripted think skips the pattern draw and the light.
    boss.speed = k_run_start_speed;
    boss.speed_accel *= k_run_accel_gain;
    new_state(boss, k_state_run);
    boss.speed_max = k_run_speed_max;
    boss.hold_ticks = k_run_hold;
    if (scripted) return;
    if (boss.difficulty != 0) boss.pattern = 1 + math_rand_mod(2);
    goxx_spawn_point_light(position_of(boss), k_run_light);
}

void runs(GoBoss2& boss, bool scripted)
{
    BossControl& control = boss.control;
    // Each call starts one leg once the previous one has ended. after_wind_up sets runs_left to 5,
    // so the first leg flies at launch speed and speed_up fires on the second (runs_left 4). The
    // fifth leg finishes the run, and the call after it finds runs_left at 0 and ends the phase.
    if (control.move_stop_radius != 0.0f) return;
    if (boss.runs_left == 0) {
        boss.phase_timer = 0;
        return;
    }
    if (boss.runs_left == k_second_flight) speed_up(boss, scripted);
    --boss.runs_left;
    control.move_stop_radius = k_stop_radius;
    boss.brake_ticks = 0;
    // Only the first leg picks a side and a run; later legs continue from waypoint. A run of index
    // 6 flies points 30 to 34 of boss.runs, which boss2_copy_runs fills.
    if (boss.run_steps == 0) {
        begin_flight(boss, k_run_turn);
        const std::int32_t side = choose_side(boss, scripted);
        boss.side = side;
        boss.waypoint = k_run_points * choose_run(boss, side);
    }
    ++boss.run_steps;
    // Only the last leg brakes. A brake of 0 makes brake_near_target do nothing, so the boss
    // passes the middle points at full speed.
    boss.brake = boss.runs_left == 0 ? k_flight_brake : 0.0f;
    const std::int32_t point =
        std::clamp(boss.waypoint++, 0, static_cast<std::int32_t>(std::size(boss.runs)) - 1);
    fly_to(boss, boss.runs[point], k_run_push);
}

// The scripted rock phase flies over the hero, unless it is there already.
void hover_over_hero(GoBoss2& boss)
{
    if (!g_player) return;
    const D3DXVECTOR3 hero = actor_position(*g_player);
    const D3DXVECTOR3 target(hero.x, k_scripted_height, hero.z);
    const D3DXVECTOR3 to = target - position_of(boss);
    // k_scripted_near is 0.625 squared, the same as the stop radius, so a boss already that close
    // gets no new flight.
    if (D3DXVec3LengthSq(&to) <= k_scripted_near) return;
    boss.speed = k_scripted_speed;
    // A full ramp makes boss2_move head straight at the target instead of swinging round from its
    // facing.
    boss.steer_ramp = 1.0f;
    boss.turn_factor = k_turn_calm;
    boss.control.move_stop_radius = k_scripted_radius;
    fly_to(boss, target, 1.0f);
}

// ---- The thinks' steps ---------------------------------------------------------------------------
void rain_effect(GoBoss2& boss, std::int32_t id, const D3DXVECTOR3& at, const D3DXVECTOR3& turn, float power)
{
    // Every rain effect has unit scale and the boss's status block; only the id, place, turn and
    // power vary.
    eft_spawn(id, at, turn, D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0, 1, &boss.status, power, 3.0f, 2, 0,
              ATTACK_ELEMENT_NONE);
}

void rock_rain(GoBoss2& boss)
{
    if (boss.rain_on) {
        // While the rain is on, the counter starts at 0 and the rain switches off once it passes
        // 60, that is after 61 whole ticks. A new rain can only be drawn on a later tick.
        if (++boss.rain_ticks > k_rain_ticks) boss.rain_on = 0;
        return;
    }
    // Each whole tick without rain has a 2 in 100 chance of starting one.
    if (math_rand_mod(100) >= k_rain_chance) return;
    boss.rain_on = 1;
    boss.rain_ticks = 0;
    const float x = k_rain_xs[math_rand_mod(3)];
    // The two side rocks at z 6 and -6 spawn only while the particle pool has room. The sheet
    // across z 0 always spawns, turned a quarter turn about y, with power 10 per difficulty level,
    // so 0 on Normal.
    for (const float z : {k_rain_side, -k_rain_side})
        if (eft_particle_pool_has_room()) rain_effect(boss, k_rain_rocks, {x, k_rain_height, z}, {}, 20.0f);
    rain_effect(boss, k_rain_sheet, {x, k_rain_height, 0.0f}, {0.0f, k_pi / 2.0f, 0.0f},
                10.0f * static_cast<float>(boss.difficulty));
}

void steer(GoBoss2& boss, bool scripted)
{
    switch (boss.phase) {
    case PHASE_FLIGHT:
        single_flight(boss, scripted);
        break;
    case PHASE_RUNS:
        runs(boss, scripted);
        break;
    case PHASE_ROCK:
        if (scripted) {
            hover_over_hero(boss);
        } else {
            // Until aim_locked is set the aim follows the hero; once it is locked, the boss keeps
            // facing the stored vector even with no hero.
            if (!boss.aim_locked && g_player) boss.aim_vec = actor_position(*g_player) - position_of(boss);
            if (boss.aim_locked || g_player) face(boss, boss.aim_vec, k_turn_set);
        }
        break;
    default:
        face_hero(boss, facing_factor(boss.phase));
        break;
    }
}

void clear_phase(GoBoss2& boss)
{
    // Runs before either phase table, so every phase starts with no leg under way, no speed cap or
    // acceleration, and zeroed leg and run counters.
    boss.control.move_stop_radius = 0.0f;
    boss.speed_max = 0.0f;
    boss.speed_accel = 0.0f;
    boss.attack_step = 0;
    boss.run_steps = 0;
    boss.runs_left = 0;
}

void next_phase(GoBoss2& boss, std::int32_t phase, std::int32_t state, std::int32_t timer)
{
    // The timer counts whole ticks. think_whole_tick decrements it right after the table and
    // checks it before each decrement, so a timer of 60 brings the table back 60 ticks later.
    new_state(boss, state);
    boss.phase = phase;
    boss.phase_timer = timer;
}

// At the bridge's middle, off its band, the boss fetches a rock or fires a volley; elsewhere it
// throws from afar.
void after_facing(GoBoss2& boss)
{
    const D3DXVECTOR3 at = position_of(boss);
    // Example: at x 61, z 7 the boss is within 2 of the middle and outside the band of 5, so it
    // picks a rock or a volley at even odds. At z 3, or at x 63, it throws from afar.
    if (std::fabs(at.x - k_bridge_x) > k_bridge_near_middle || std::fabs(at.z) < k_bridge_off_band) {
        next_phase(boss, PHASE_FAR_THROW, k_state_throw, 1120);
        return;
    }
    if (math_rand_mod(50) < 25) {
        next_phase(boss, PHASE_ROCK, k_state_pick_up, 1120);
        boss.aim_locked = 0;
    } else {
        next_phase(boss, PHASE_VOLLEY, k_state_volley, 100);
    }
}

void after_wind_up(GoBoss2& boss)
{
    start_launch(boss);
    const bool north = position_of(boss).z >= k_south_runs;
    // North of z -5, a 20 in 100 draw or four or fewer part hits give a single flight. Otherwise,
    // and always further south, the boss runs five legs and its part hits are reset.
    if (north && (math_rand_mod(100) >= 80 || boss.part_hits <= k_wind_up_hits)) {
        boss.phase = PHASE_FLIGHT;
    } else {
        boss.part_hits = 0;
        boss.runs_left = 5;
        boss.phase = PHASE_RUNS;
    }
    // 999 is only a ceiling, because single_flight and runs zero the timer themselves when their
    // last leg ends.
    boss.phase_timer = 999;
}

void phase_table(GoBoss2& boss)
{
    // The cycle is facing, then a throw, rock or volley, then a wind-up, then a flight or run,
    // then facing again. Phases 3 and 4 leave the same way as a flight, and any other phase
    // restarts at facing. aim_locked is cleared on these exits so the next rock phase aims afresh.
    switch (boss.phase) {
    case PHASE_FACE:
        after_facing(boss);
        break;
    case PHASE_WIND_UP:
        after_wind_up(boss);
        break;
    case 3:
    case 4:
    case PHASE_FLIGHT:
        boss.aim_locked = 0;
        next_phase(boss, PHASE_FACE, k_state_turn, 60);
        break;
    case PHASE_FAR_THROW:
    case PHASE_VOLLEY:
    case PHASE_ROCK:
        boss.aim_locked = 0;
        next_phase(boss, PHASE_WIND_UP, k_state_wind_up, 100);
        break;
    case PHASE_RUNS:
        boss.aim_locked = 0;
        next_phase(boss, PHASE_WIND_UP, k_state_wind_up, 30);
        break;
    default:
        next_phase(boss, PHASE_FACE, k_state_wind_up, 60);
        break;
    }
}

void scripted_phase_table(GoBoss2& boss)
{
    // The scripted cycle makes no choices that depend on the hero. Facing repeats itself. The
    // wind-up's end launches without changing the phase, so the launch repeats every 40 ticks. A
    // flight's end goes straight to a volley, and any other phase launches a flight.
    switch (boss.phase) {
    case PHASE_FACE:
        next_phase(boss, PHASE_FACE, k_state_wind_up, 40);
        break;
    case PHASE_WIND_UP:
        start_launch(boss);
        boss.phase_timer = 40;
        break;
    case 3:
    case 4:
    case PHASE_FLIGHT:
        boss.control.move_stop_radius = 0.0f;
        boss_start_range(boss, boss.body, k_state_volley, true);
        // prev_state is set to the turn state directly, not to the range being left.
        boss.body.prev_state = k_state_turn;
        boss.phase = PHASE_VOLLEY;
        boss.phase_timer = 100;
        break;
    case PHASE_FAR_THROW:
    case PHASE_VOLLEY:
    case PHASE_ROCK:
        next_phase(boss, PHASE_WIND_UP, k_state_wind_up, 100);
        break;
    case PHASE_RUNS:
        next_phase(boss, PHASE_WIND_UP, k_state_wind_up, 30);
        break;
    default:
        start_launch(boss);
        boss.phase = PHASE_FLIGHT;
        boss.phase_timer = 60;
        break;
    }
}

void replay_range(GoBoss2& boss, std::span<const BossChainStep> chain)
{
    BossBody& body = boss.body;
    // An ended range either moves to its follow-up in the chain or, with no entry, starts again.
    // In the scripted chain an ended range 9 goes to 1, and ranges 8 and 10 go to 0. Unlike
    // new_state, prev_state ends up equal to state.
    if (const BossChainStep* step = boss_chain_next(chain, body.state)) body.state = step->next;
    boss_start_range(boss, body, body.state, false);
    body.prev_state = body.state;
}

// The fall: the fade through the control block, the defeat range once, its end starting the bursts.
void defeat_start(GoBoss2& boss, float fade, bool floor_alpha)
{
    // Called every whole tick once hp is below 1. The clock flag and the fade are set again each
    // time. The gauge is released only for the unscripted boss, and only once its alpha has
    // reached 0.
    play_flag(GF_TA_CLOCK_STARTED) = 0;
    boss.control.alpha_target = 0.0f;
    boss.control.alpha_rate = fade;
    if (floor_alpha && boss.alpha <= 0.0f) {
        boss.alpha = 0.0f;
        boss_release_gauge(boss);
    }
    BossBody& body = boss.body;
    // The state check means the parts' attacks are switched off, the defeat range starts and the
    // rewards are granted only once. Later ticks just wait for that range to end and then set
    // defeat_fading.
    if (body.state != k_state_defeat) {
        for (const ObjHandle<GoXx>& slot : boss.Parts())
            if (GoXx* part = slot.get()) part->area<HitChain>().attack_switch = 0;
        boss_start_range(boss, body, k_state_defeat, true);
        combat_grant_rewards(boss.status);
    } else if (boss_range_ended(body)) {
        boss.defeat_fading = 1;
    }
}

void think_whole_tick(GoBoss2& boss, bool scripted)
{
    if (boss.status.hp < 1.0f) {
        defeat_start(boss, scripted ? k_scripted_defeat_fade : k_defeat_fade, !scripted);
        return;
    }
    // Steering can zero phase_timer, and so can a throw range that has just ended; in both cases
    // the table runs in the same tick, before the decrement.
    if (!scripted) rock_rain(boss);
    steer(boss, scripted);
    const bool ended = boss_range_ended(boss.body);
    if (boss.body.state == k_state_throw && ended) boss.phase_timer = 0;
    if (boss.phase_timer == 0) {
        clear_phase(boss);
        if (scripted)
            scripted_phase_table(boss);
        else
            phase_table(boss);
    }
    --boss.phase_timer;
    if (boss_range_ended(boss.body)) {
        // In the scripted think, an ended throw also resets attack_step before it is replayed.
        if (scripted && boss.body.state == k_state_throw) boss.attack_step = 0;
        replay_range(boss, scripted ? std::span<const BossChainStep>(k_scripted_chain)
                                    : boss_class(boss.class_code)->chain);
    }
}

// The steering ramp and the speed-up, on whole ticks.
void ramp_and_speed_up(GoBoss2& boss)
{
    // Starting from 0, the ramp reaches 1 in 40 whole ticks. Values outside 0 to 1, such as
    // hover_over_hero's 1, are held at 1.
    boss.steer_ramp =
        boss.steer_ramp >= 0.0f && boss.steer_ramp < 1.0f ? boss.steer_ramp + k_ramp_step : 1.0f;
    // The hold delays all acceleration. After it, speed rises by speed_accel while it is below
    // speed_max, so it can pass the cap by up to one step.
    if (boss.hold_ticks != 0)
        --boss.hold_ticks;
    else if (boss.speed < boss.speed_max)
        boss.speed += boss.speed_accel;
}

// Braking near the target, on whole ticks; a flight that cannot settle is given up.
void brake_near_target(GoBoss2& boss, float distance_sq)
{
    // Only a brake strictly between 0 and 1 is active, so legs with brake 0 skip both the braking
    // and the give-up count.
    if (!(boss.brake > 0.0f && boss.brake < 1.0f)) return;
    // With a stop radius of 0.5 the boss brakes within 10 units, losing 10% of its speed each tick
    // down to 0.01.
    const float reach = k_brake_reach * boss.control.move_stop_radius;
    if (distance_sq <= reach * reach) boss.speed = std::max(boss.speed * boss.brake, k_brake_floor);
    // After 121 whole ticks of braking, the leg is dropped by clearing the stop radius.
    // single_flight or runs then moves on as if the boss had arrived.
    if (++boss.brake_ticks >= k_brake_most) {
        boss.brake_ticks = 0;
        boss.brake = 0.0f;
        boss.control.move_stop_radius = 0.0f;
    }
}

} // namespace

bool boss2_floor_broken(const GoBoss2& boss)
{
    // The count is capped at the array's size. Any non-edge tile that is tilted, or has no mesh,
    // counts as broken.
    const std::int32_t count =
        std::min<std::int32_t>(boss.tile_count, static_cast<std::int32_t>(std::size(boss.tiles)));
    for (std::int32_t i = 0; i < count; ++i) {
        const Boss2Tile& tile = boss.tiles[i];
        if (!tile.edge && (tile.angle != 0.0f || !tile.mesh.get())) return true;
    }
    return false;
}

void boss2_copy_runs(GoBoss2& boss)
{
    // runs reads points only from boss.runs, so this copy decides which table the legs follow;
    // Normal is difficulty 0.
    const D3DXVECTOR3(&table)[40] = boss.difficulty == 0 ? k_runs_normal : k_runs_harder;
    std::copy(std::begin(table), std::end(table), std::begin(boss.runs));
}

void boss2_think(GoBoss& boss)
{
    // The think runs on whole ticks only. The clamp below runs every frame and keeps both the
    // hero's world z and hit-shape centre z within plus or minus BOSS2_HERO_BAND.
    if (g_whole_tick) think_whole_tick(boss_as<GoBoss2>(boss), false);
    if (!g_player) return;
    GoActor& hero = *g_player;
    hero.world._43 = hero.hit_shape.centre.z = std::clamp(hero.world._43, -BOSS2_HERO_BAND, BOSS2_HERO_BAND);
}

void boss2_scripted(GoBoss& boss)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    // With mode2 at 0 the scripted ranges play; otherwise the scripted think drives the boss on
    // whole ticks.
    if (self.mode2 == 0)
        boss_play_scripted(boss.body, boss.control);
    else if (g_whole_tick)
        think_whole_tick(self, true);
}

bool boss2_shows_gauge(const GoBoss& boss)
{
    // The gauge shows when control.mode is 0, or whenever mode2 is non-zero.
    return boss.control.mode == 0 || boss_as<GoBoss2>(boss).mode2 != 0;
}

// The steering flight: the velocity turns from the facing toward the target as the ramp rises.
void boss2_move(GoBoss& boss)
{
    GoBoss2& self = boss_as<GoBoss2>(boss);
    BossControl& control = boss.control;
    // Does nothing between legs; a set stop radius is what marks a flight as under way.
    if (control.move_stop_radius == 0.0f) return;
    if (g_whole_tick) ramp_and_speed_up(self);
    const D3DXVECTOR3 target(control.move_target);
    const D3DXVECTOR3 start = position_of(boss);
    const D3DXVECTOR3 desired = boss2_unit(target - start) * self.speed;
    control.move_velocity = desired;
    // ahead reverses heading_along, so facing points where the boss looks. It takes the desired
    // climb so that only the horizontal direction is blended.
    const float ahead = -boss.yaw - k_pi / 2.0f;
    D3DXVECTOR3 facing = D3DXVECTOR3(std::cos(ahead), 0.0f, std::sin(ahead)) * self.speed;
    facing.y = desired.y;
    // steer_ramp blends from facing to desired: at 0 the boss flies straight ahead, at 0.5 halfway
    // between, and at 1 straight at the target. The result is renormalised to the current speed.
    const D3DXVECTOR3 velocity = boss2_unit(facing + (desired - facing) * self.steer_ramp) * self.speed;
    const D3DXVECTOR3 position = start + velocity * g_frame_step;
    matrix_set_position(boss.world, position);
    // A still boss keeps its heading rather than turning to the heading of a zero vector.
    if (velocity.x != 0.0f || velocity.z != 0.0f) {
        control.yaw_target = heading_along(velocity);
        control.turn_speed = std::fabs(math_angle_diff(boss.yaw, control.yaw_target)) * self.turn_factor;
    }
    const D3DXVECTOR3 left = target - position;
    const float left_sq = D3DXVec3LengthSq(&left);
    if (g_whole_tick) brake_near_target(self, left_sq);
    // Arrival clears the radius and ends the leg; the next whole tick's steering sees this and
    // starts another leg or ends the phase.
    if (left_sq <= control.move_stop_radius * control.move_stop_radius) control.move_stop_radius = 0.0f;
}
