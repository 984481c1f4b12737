// The element-shifting brute: a heavy ground enemy fought as a boss. It strikes, slams and throws a
// fan of homing shots; after four attacks or a fifth of its HP lost it stamps the ground, which moves
// its elemental weakness to the next element (shown as its tint), flashes a light of that colour
// and sends lines of eruptions over the floor, as its fan sends a ring of them. Below three
// quarters of its HP it also leaps at the hero several times in a row.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_sound.h"
#include "gfx/g_gfx.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_degree = k_pi / 180.0f;

constexpr float k_phase_two_at = 0.75f; // of its max HP
constexpr float k_stamp_pressure = 4.0f; // attacks since the last stamp
constexpr std::int32_t k_walk_base = 20, k_walk_span = 20;
constexpr std::uint32_t k_still_bits = ACTOR_CAST_NEUTRAL | ACTOR_CAST_IGNORES_BUMP;

constexpr std::int32_t k_action_stamp = 300;
constexpr std::int32_t k_action_fan = 301;
constexpr std::int32_t k_action_leap = 302;

constexpr EnemyMelee k_strike = {.reach = 4.0f,
                                 .chance = 50,
                                 .ticks = 60,
                                 .cooldown_extra = 10,
                                 .cooldown_span = 10,
                                 .facing_limit = ENEMY_FACING_45,
                                 .close = 1.5f,
                                 .command = ACTOR_CMD_STOP};
constexpr EnemyMelee k_fan = {.reach = 15.0f,
                              .chance = 30,
                              .ticks = 170,
                              .cooldown_extra = 10,
                              .cooldown_span = 10,
                              .facing_limit = k_pi / 8.0f,
                              .close = 0.0f,
                              .action = k_action_fan};
// Later the fan's cooldown is 170-194.
constexpr EnemyMelee k_late_fan = [] {
    EnemyMelee late = k_fan;
    late.cooldown_extra = 0;
    late.cooldown_span = 25;
    return late;
}();
constexpr EnemyMelee k_slam = {.reach = 10.0f,
                               .chance = 50,
                               .ticks = 200,
                               .cooldown_extra = 10,
                               .cooldown_span = 10,
                               .facing_limit = ENEMY_FACING_45,
                               .close = 0.0f,
                               .action = ACTOR_ACTION_ATTACK2,
                               .command = ACTOR_CMD_STOP};
constexpr EnemyMelee k_leap = {.reach = 8.0f,
                               .chance = 45,
                               .ticks = 220,
                               .cooldown_extra = 10,
                               .cooldown_span = 10,
                               .facing_limit = ENEMY_FACING_45,
                               .close = 0.0f,
                               .action = k_action_leap,
                               .command = ACTOR_CMD_STOP};
constexpr float k_fan_cooldown = 300.0f;
// The script's local that tells the leap's first jump (0) from the chain's (1).
constexpr std::int32_t k_leap_local = 15;
constexpr std::uint32_t k_leap_pause = 600;
constexpr std::uint32_t k_leaps_base = 3; // + d in a row

// Each swing's stop gives way to a turning stop at its command timer.
struct Release {
    std::int32_t action, timer;
};
constexpr Release k_releases[] = {
    {ACTOR_ACTION_ATTACK, 42}, {ACTOR_ACTION_ATTACK2, 152}, {k_action_leap, 184}};

// The stamp.
constexpr float k_stamp_loss = 0.2f; // of its max HP
constexpr std::int32_t k_stamp_ticks = 110, k_stamp_span = 25;
constexpr std::uint32_t k_elements = 4;
constexpr std::array<std::array<float, 3>, k_elements> k_element_colours = {
    {{0.0f, 0.3f, 0.4f}, {0.6f, 0.0f, 0.0f}, {0.35f, 0.35f, 0.0f}, {0.4f, 0.4f, 0.4f}}};
constexpr float k_light_ranges[3] = {4.0f, 12.0f, 0.0f};
constexpr std::int32_t k_light_phase = 60;
constexpr std::int32_t k_light_slot = 1;

// The eruptions: event tasks where a floor lies within reach below their points.
constexpr std::int32_t k_eruption_task = 11;
constexpr float k_eruption_drop = 0.25f; // the points below its feet' height
constexpr float k_floor_reach = 7.5f;
constexpr std::int32_t k_eruption_sound = 267;
constexpr std::uint32_t k_sound_from = 20;
// The ring after the fan: 10 points (5 on Easy) round the stamp's point, once, at 0.6 of the
// distance to the target further out, its tasks 1.0 below the points.
constexpr std::uint32_t k_ring_ticks = 50, k_ring_sound_every = 3;
constexpr float k_ring_growth = 0.6f;
constexpr std::int32_t k_ring_points = 10, k_easy_ring_points = 5;
constexpr float k_ring_task_drop = 1.0f;
// The lines after the stamp: four ways, a step further out every sixth tick (3 on Easy).
constexpr std::uint32_t k_quake_ticks = 91, k_line_every = 6;
constexpr float k_line_step = 1.0f, k_easy_line_step = 3.0f;

// The fan: six homing shots (2, 54) behind and above it, each a row of its angle off the attack
// facing and its height.
struct FanShot {
    float angle; // degrees
    float height;
};
constexpr FanShot k_fan_shots[] = {{150.0f, 3.0f}, {170.0f, 3.5f}, {130.0f, 2.5f},
                                   {190.0f, 3.5f}, {210.0f, 3.0f}, {230.0f, 2.0f}};
constexpr std::int32_t k_fan_at = 124; // of the command timer
constexpr std::int32_t k_fan_motion = 2, k_fan_body = 54, k_fan_trail = 39;
constexpr std::int32_t k_fan_trail_base = 6, k_fan_trail_span = 4;
constexpr float k_fan_out = 0.5f;
constexpr float k_fan_speed = 0.125f;
constexpr float k_fan_accel = 0.003f, k_fan_accel_step = 0.0006f;
constexpr float k_fan_turn = 0.06719518f;
constexpr float k_fan_motion_b = 12.0f, k_fan_motion_c = 66.0f;

bool easy()
{
    return play_flag(GF_EASY) != 0;
}

bool swinging(const GoActor& actor)
{
    return enemy_action_playing(actor, ACTOR_ACTION_ATTACK) ||
           enemy_action_playing(actor, ACTOR_ACTION_ATTACK2);
}

bool ready(const GoActor& actor)
{
    return !swinging(actor) && enemy_ready(actor);
}

// ---- The start and the attacks -----------------------------------------------------------------

void start(GoActor& actor)
{
    enemy_ai_start(actor);
    actor.ai.idle_mode = 2;
    actor_ai_set_alert(actor);
}

// A slam cannot be pushed: both bits while it plays, both cleared after.
void hold_still(GoActor& actor)
{
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK2))
        actor.cast_flags |= k_still_bits;
    else if ((actor.cast_flags & ACTOR_CAST_IGNORES_BUMP) != 0)
        actor.cast_flags &= ~k_still_bits;
}

bool started(GoActor& actor, const EnemyMelee& melee, Kind67Words& words)
{
    if (enemy_melee_attack(actor, melee) != ENEMY_MELEE_STARTED) return false;
    words.pressure += 1.0f;
    return true;
}

bool fan(GoActor& actor, const EnemyMelee& melee, Kind67Words& words)
{
    if (words.fan_cooldown != 0.0f || !started(actor, melee, words)) return false;
    words.fan_fired = 0;
    words.fan_cooldown = k_fan_cooldown;
    return true;
}

bool leap(GoActor& actor, Kind67Words& words)
{
    if (words.leap_count != 0 || words.leap_cooldown != 0 || !started(actor, k_leap, words)) return false;
    actor.script.locals[k_leap_local] = 0;
    ++words.leap_count;
    return true;
}

// Its fourth attack since the last stamp brings the stamp before another: a hero at its feet would
// otherwise draw a strike at every ready pass, and its weakness would never come round.
void attack(GoActor& actor, Kind67Words& words)
{
    if (swinging(actor) || words.pressure >= k_stamp_pressure) return;
    if (words.phase == 0) {
        if (started(actor, k_strike, words) || fan(actor, k_fan, words)) return;
        started(actor, k_slam, words);
    } else {
        if (fan(actor, k_late_fan, words) || started(actor, k_slam, words) || leap(actor, words)) return;
        started(actor, k_strike, words);
    }
}

void fight(GoActor& actor, Kind67Words& words)
{
    words.phase = actor.status.hp > k_phase_two_at * actor.status.max_hp ? 0 : 1;
    if (actor.ai.move_command == ACTOR_CMD_NONE)
        enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(k_walk_base, k_walk_span));
    attack(actor, words);
}

// One leap of the chain in a pass, turned on the hero at once; the last lets the leap rest.
void leap_chain(GoActor& actor, Kind67Words& words)
{
    // Counted down only while above 0: an unsigned word would wrap at 0 and never let a leap start.
    if (words.leap_cooldown > 0) --words.leap_cooldown;
    const std::uint32_t leaps = k_leaps_base + static_cast<std::uint32_t>(scene_difficulty_index());
    if (words.leap_count >= 1 && words.leap_count < leaps && !enemy_action_playing(actor, k_action_leap) &&
        enemy_face_hero(actor)) {
        actor.script.locals[k_leap_local] = 1;
        enemy_start_attack(actor, k_action_leap, k_leap.ticks, k_leap.cooldown_span);
        actor.ai.cooldown += k_leap.cooldown_extra;
        if (++words.leap_count == leaps) {
            words.leap_count = 0;
            words.leap_cooldown = k_leap_pause;
        }
    }
}

// ---- The stamp and the eruptions ---------------------------------------------------------------

void save_stamp_point(const GoActor& actor, Kind67Words& words)
{
    const D3DXVECTOR3 at = actor_position(actor);
    words.saved_facing = actor.facing;
    words.saved_x = at.x;
    words.saved_z = at.z;
    words.eruption_radius = 0.0f;
}

void flash(const GoActor& actor, std::uint32_t element)
{
    LightParams light{};
    const std::array<float, 3>& colour = k_element_colours[element];
    std::copy(colour.begin(), colour.end(), light.colour[1]);
    std::copy(std::begin(k_light_ranges), std::end(k_light_ranges), light.range);
    std::copy(std::begin(k_light_ranges), std::end(k_light_ranges), light.attenuation);
    light.phase_ticks[0] = light.phase_ticks[1] = k_light_phase;
    light.slot = k_light_slot;
    goxx_spawn_point_light(actor_position(actor), light);
}

void stamp(GoActor& actor, Kind67Words& words)
{
    const bool pressed = words.pressure >= k_stamp_pressure && ready(actor);
    if (actor.on_ground == 0 || !(pressed || words.damage_since > k_stamp_loss * actor.status.max_hp)) return;
    words.damage_since = 0.0f;
    words.pressure = 0.0f;
    enemy_start_attack(actor, k_action_stamp, k_stamp_ticks, k_stamp_span);
    const std::uint32_t element = words.element % k_elements;
    gfx_set_tint_channel(actor.status, static_cast<int>(element));
    words.element = (element + 1) % k_elements;
    flash(actor, element);
    words.quake_timer = 1;
    save_stamp_point(actor, words);
}

// An eruption where a floor lies within reach straight below the point, none while the pool is full.
void erupt(const D3DXVECTOR3& point, float task_drop)
{
    HitSegment record;
    if (!enemy_segment_hit(point, D3DXVECTOR3(0.0f, -k_floor_reach, 0.0f), record)) return;
    GoXx* task = obj_create<GoXx>(g_pool_xx);
    if (task == nullptr) return;
    goxx_init_event_task(*task, k_eruption_task, D3DXVECTOR3(point.x, point.y - task_drop, point.z));
}

void eruptions_at(const GoActor& actor, const Kind67Words& words, float angle, float task_drop)
{
    const float y = actor_position(actor).y - k_eruption_drop;
    const float r = words.eruption_radius;
    erupt(D3DXVECTOR3(words.saved_x + r * std::cos(angle), y, words.saved_z + r * std::sin(angle)),
          task_drop);
}

void sound_at_hero()
{
    if (g_player == nullptr) return;
    const D3DXVECTOR3 at = actor_position(*g_player);
    sound_play_at(k_eruption_sound, at.x, at.y, at.z);
}

void ring(GoActor& actor, Kind67Words& words)
{
    const std::uint32_t tick = words.ring_timer;
    if (tick == 0) return;
    if (tick >= k_sound_from && tick % k_ring_sound_every == 0) sound_at_hero();
    if (tick == 1) {
        words.eruption_radius += k_ring_growth * enemy_flat_distance(actor);
        const std::int32_t n = easy() ? k_easy_ring_points : k_ring_points;
        for (std::int32_t k = 1; k <= n; ++k) {
            const float angle = words.saved_facing + static_cast<float>(k * 360 / n) * k_degree;
            eruptions_at(actor, words, angle, k_ring_task_drop);
        }
    }
    if (++words.ring_timer == k_ring_ticks) {
        words.eruption_radius = 0.0f;
        words.ring_timer = 0;
    }
}

void lines(GoActor& actor, Kind67Words& words)
{
    const std::uint32_t tick = words.quake_timer;
    if (tick == 0) return;
    if (tick >= k_sound_from && tick % k_line_every == 0) sound_at_hero();
    if (tick % k_line_every == 0) {
        words.eruption_radius += easy() ? k_easy_line_step : k_line_step;
        for (const float quarter : {90.0f, 180.0f, 270.0f, 360.0f})
            eruptions_at(actor, words, words.saved_facing + quarter * k_degree, 0.0f);
    }
    if (++words.quake_timer == k_quake_ticks) {
        words.eruption_radius = 0.0f;
        words.quake_timer = 0;
    }
}

// ---- The releases, the fan's shots and the HP ---------------------------------------------------

void release(GoActor& actor)
{
    for (const Release& r : k_releases)
        if (enemy_action_playing(actor, r.action) && actor.ai.command_timer == r.timer)
            actor.ai.move_command = ACTOR_CMD_STOP_TURN;
}

void fan_shots(GoActor& actor, Kind67Words& words)
{
    if (!enemy_action_playing(actor, k_action_fan) || actor.ai.command_timer != k_fan_at ||
        words.fan_fired != 0)
        return;
    words.fan_fired = 1;
    const D3DXVECTOR3 at = actor_position(actor);
    for (std::size_t i = 0; i < std::size(k_fan_shots); ++i) {
        const float a = actor.attack_facing + k_fan_shots[i].angle * k_degree;
        ShotSpawn shot{};
        shot.owner = ObjHandle<GoBase>(&actor);
        shot.motion = k_fan_motion;
        shot.effect_id = k_fan_body;
        shot.pos = D3DXVECTOR3(at.x + k_fan_out * std::cos(a), at.y + k_fan_shots[i].height,
                               at.z + k_fan_out * std::sin(a));
        shot.dir = D3DXVECTOR3(std::cos(a), 1.0f, std::sin(a));
        shot.speed = k_fan_speed;
        shot.accel = k_fan_accel + k_fan_accel_step * static_cast<float>(i);
        shot.effect_speed = 1.0f;
        shot.trail_effect_id = k_fan_trail;
        shot.trail_period = enemy_duration(k_fan_trail_base, k_fan_trail_span);
        shot.homing_period = 1;
        shot.turn_rate = k_fan_turn;
        shot.motion_b = k_fan_motion_b;
        shot.motion_c = k_fan_motion_c;
        goxx_spawn_shot(shot);
    }
    words.ring_timer = 1;
    save_stamp_point(actor, words);
}

} // namespace

void actor_kind67_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind67Words& words = actor.ai.words<Kind67Words>();
    hold_still(actor);
    if (actor.ai.state == ACTOR_AI_INIT) {
        start(actor);
    } else if (actor.ai.state == ACTOR_AI_IDLE) {
        actor_ai_idle(actor);
    } else if (actor.ai.state == ACTOR_AI_ALERT) {
        fight(actor, words);
    }
    leap_chain(actor, words);
    words.fan_cooldown = std::max(0.0f, words.fan_cooldown - 1.0f);
    stamp(actor, words);
    ring(actor, words);
    lines(actor, words);
    release(actor);
    fan_shots(actor, words);
    words.damage_since += enemy_gauge_loss(actor, words.last_hp);
}

void actor_kind67_after_steps(GoActor& actor)
{
    enemy_clamp_z(actor, -17.0f, std::numeric_limits<float>::infinity());
}
