// The circling flyers and dive bombers: two kinds that fight from the air and steer their height
// at run time. Kind 6 closes in, then circles its target about 4 units off, sliding sideways, and
// darts in to strike; kind 17 cruises at a random height, climbs, and then either swoops at the
// hero or climbs higher and slams down beside it, shaking the screen.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

float height_of(const GoActor& actor)
{
    return actor_position(actor).y;
}

bool coin()
{
    return (enemy_value() & 1) != 0;
}

D3DXVECTOR3 along(float heading)
{
    return {std::cos(heading), 0.0f, std::sin(heading)};
}

// ---- Kind 6 ---------------------------------------------------------------------------------------

struct Kind06Words {
    float base_hover_height;
    float base_bob_amplitude;
    std::uint32_t side;         // 1: it slides to the left of its facing
    std::uint32_t circle_timer; // slow turns and a weak ring while it runs
    std::uint32_t ring_blend;   // 0-30: how much of the ring's pull it follows
    D3DXVECTOR3 kept_point;     // of the exit keep-out
};

constexpr EnemyWalk k_kind06_walk = {.command = ACTOR_CMD_RUN_TO,
                                     .base = 30,
                                     .span = 30,
                                     .stand_chance = 90,
                                     .stand_beyond = 4.5f,
                                     .stand_base = 30,
                                     .stand_span = 30};
// The ring it circles in: pulled back toward 4.0-4.4, let go beyond 4.5.
constexpr float k_kind06_ring_inner = 4.0f;
constexpr float k_kind06_ring_outer = 4.4f;
constexpr float k_kind06_leave_beyond = 4.5f;
constexpr float k_kind06_ring_pull = 0.05f; // a tick, for each unit off the ring
constexpr std::uint32_t k_kind06_blend_most = 30;
constexpr float k_kind06_blend_scale = 70.0f;
constexpr float k_kind06_slide_angle = 1.5f; // off its facing
constexpr float k_kind06_reach = 9.25f;
constexpr std::int32_t k_kind06_chance = 90;
constexpr std::int32_t k_kind06_strike_ticks = 80;

// A new height and bob round its bases: the height's draw spans `span`, the bob's 30.
void kind06_random_height(GoActor& actor, const Kind06Words& words, std::int32_t span)
{
    EnemyHoverParams& hover = actor.ai.hover_params;
    hover.hover_height = words.base_hover_height + static_cast<float>(enemy_value() % span - 15) / 20.0f;
    hover.bob_amplitude = words.base_bob_amplitude + static_cast<float>(enemy_value() % 30 - 25) / 100.0f;
}

void kind06_start(GoActor& actor)
{
    Kind06Words& words = actor.ai.words<Kind06Words>();
    words.base_hover_height = actor.ai.hover_params.hover_height;
    words.base_bob_amplitude = actor.ai.hover_params.bob_amplitude;
    words.kept_point = actor_position(actor);
}

bool circling(const GoActor& actor)
{
    return actor.ai.move_command == ACTOR_CMD_HOLD;
}

void kind06_start_circling(GoActor& actor, Kind06Words& words)
{
    actor.ai.move_command = ACTOR_CMD_HOLD;
    words.side = coin() ? 1 : 0;
    actor_ai_stop(actor, 0);
    kind06_random_height(actor, words, 30);
}

void kind06_leave(GoActor& actor, const Kind06Words& words)
{
    enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(30, 30));
    kind06_random_height(actor, words, 50);
}

// A circling that ran out ends; a walk is chosen; a command that ran out starts a circling.
void kind06_choose(GoActor& actor, Kind06Words& words)
{
    ActorAi& ai = actor.ai;
    const bool run_out = ai.cooldown == 0 && ai.command_timer == 0;
    if (run_out && circling(actor)) ai.move_command = ACTOR_CMD_NONE;
    if (ai.move_command == ACTOR_CMD_NONE)
        enemy_choose_walk(actor, k_kind06_walk);
    else if (run_out && !circling(actor))
        kind06_start_circling(actor, words);
}

// The speed of its slide: slow and ebbing while the circle timer runs, else gathering to half
// its run factor.
void kind06_slide_speed(GoActor& actor, bool timed)
{
    const float run = actor.ai.move_params.run_speed;
    const float s = actor.move_speed;
    actor.walk_speed = s;
    if (timed) {
        if (s < run / 9.0f) actor.walk_speed = s + run / 18.0f;
        actor.move_speed = actor.walk_speed * 0.75f;
    } else if (s < run * 0.5f) {
        actor.walk_speed = s + run / 18.0f;
        actor.move_speed = actor.walk_speed * 0.95f;
    }
}

// The pull back toward the ring; the blend grows while it is off the ring and ebbs on it.
D3DXVECTOR3 kind06_ring_pull(const GoActor& actor, Kind06Words& words)
{
    const float d = enemy_distance(actor);
    const float flat = enemy_flat_distance(actor);
    const D3DXVECTOR3& to = actor.ai.target_vector;
    const D3DXVECTOR3 u = flat > 0.0f ? D3DXVECTOR3(to.x / flat, 0.0f, to.z / flat) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const bool inside = d < k_kind06_ring_inner;
    if (inside || d > k_kind06_ring_outer) {
        words.ring_blend = std::min(words.ring_blend + 1, k_kind06_blend_most);
        return inside ? -u * (k_kind06_ring_inner - d) * k_kind06_ring_pull
                      : u * (d - k_kind06_ring_outer) * k_kind06_ring_pull;
    }
    if (words.ring_blend != 0) --words.ring_blend;
    return {0.0f, 0.0f, 0.0f};
}

// One think of circling: it turns with the target, slides sideways and is pulled toward the ring,
// all through its bump velocity.
void kind06_circle(GoActor& actor, Kind06Words& words)
{
    ActorAi& ai = actor.ai;
    actor_ai_target_point(actor, ai.target_mode);
    actor_turn_toward(ai.move_vector, actor, ai.move_params.turn_rate * (words.circle_timer != 0 ? 0.2f : 2.0f));
    if (actor.flying) actor_ai_hover(actor);
    if (words.circle_timer != 0 && --words.circle_timer == 0) words.side = coin() ? 1 : 0;
    ai.walk_mode = 2;
    const bool timed = words.circle_timer != 0;
    kind06_slide_speed(actor, timed);
    const float g = actor.facing + (words.side == 1 ? k_kind06_slide_angle : -k_kind06_slide_angle);
    const D3DXVECTOR3 slide = actor.move_speed * ai.move_params.move_factor * along(g);
    D3DXVECTOR3 ring = kind06_ring_pull(actor, words);
    if (words.ring_blend == 0) {
        actor.bump_velocity += slide;
    } else {
        if (timed) ring *= 0.1f;
        const float k = static_cast<float>(words.ring_blend) / k_kind06_blend_scale;
        actor.bump_velocity += k * ring + (1.0f - k) * slide;
    }
    actor.walk_speed = 0.0f;
}

bool kind06_may_strike(const GoActor& actor)
{
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) return false;
    const float distance = enemy_distance(actor);
    if (distance < ENEMY_CLOSE_REACH) return enemy_ready(actor) && enemy_facing_within(actor, ENEMY_FACING_45);
    return distance < k_kind06_reach && enemy_ready(actor) && enemy_per_mille(k_kind06_chance) &&
           enemy_facing_within(actor, ENEMY_FACING_45);
}

// It darts in and then circles on for as long as the long cooldown runs.
void kind06_strike(GoActor& actor, Kind06Words& words)
{
    actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
    enemy_set_move(actor, ACTOR_CMD_HOLD, k_kind06_strike_ticks);
    actor.ai.cooldown = enemy_duration(140, 40);
    words.circle_timer = k_kind06_strike_ticks;
    actor_ai_stop(actor, 0);
    kind06_random_height(actor, words, 30);
}

void kind06_attack(GoActor& actor, Kind06Words& words)
{
    if (enemy_give_up(actor))
        actor.ai.move_command = ACTOR_CMD_STOP;
    else if (kind06_may_strike(actor))
        kind06_strike(actor, words);
    if (actor.ai.cooldown == 0) actor.ai.cooldown = enemy_value() % 30;
}

void kind06_fight(GoActor& actor, Kind06Words& words)
{
    kind06_choose(actor, words);
    const float distance = enemy_distance(actor);
    if (!circling(actor) && distance < k_kind06_ring_inner) kind06_start_circling(actor, words);
    if (circling(actor)) {
        if (distance > k_kind06_leave_beyond)
            kind06_leave(actor, words);
        else
            kind06_circle(actor, words);
    }
    kind06_attack(actor, words);
}

// ---- Kind 17 --------------------------------------------------------------------------------------

struct Kind17Words {
    float base_run_factor;
    std::uint32_t dive_phase; // a Kind17Phase
};

// The swoop is 0 -> 1 -> 2 -> 3 -> 0, the slam 0 -> 4 -> 5 -> 6 -> 7 -> 0.
enum Kind17Phase : std::uint32_t {
    k_phase_cruise = 0,
    k_phase_climb_to_swoop = 1,
    k_phase_swoop_start = 2,
    k_phase_swoop = 3,
    k_phase_climb_to_slam = 4,
    k_phase_slam_wind_up = 5,
    k_phase_fall = 6,
    k_phase_recover = 7,
};

constexpr float k_kind17_cruise_low = 2.5f;
constexpr float k_kind17_cruise_high = 5.5f;
constexpr float k_kind17_swoop_climb = 6.5f;
constexpr float k_kind17_slam_climb = 7.0f;
constexpr float k_kind17_swoop_height = 1.85f;
constexpr float k_kind17_rise = 0.05f;
constexpr float k_kind17_strike_reach = 3.5f;
constexpr std::int32_t k_kind17_rest = 120;
constexpr float k_kind17_knock_back = 0.4f;
constexpr std::int32_t k_slam_effect = 313;
constexpr std::int32_t k_slam_sound = 333;

void kind17_start(GoActor& actor)
{
    Kind17Words& words = actor.ai.words<Kind17Words>();
    actor.flying = 1;
    actor.ai.hover_params.hover_height += math_rand_range(-1.0f, 2.5f);
    words.dive_phase = k_phase_cruise;
    words.base_run_factor = actor.ai.move_params.run_speed;
}

// The higher of the floor its hover step kept and its own ground.
float kind17_floor(const GoActor& actor)
{
    return std::max(actor.ai.hover_floor, actor.ground_height);
}

std::optional<D3DXVECTOR3> to_hero(const GoActor& actor)
{
    if (g_player == nullptr) return std::nullopt;
    return actor_position(*g_player) - actor_position(actor);
}

// The run factor drifts back to its base, faster while it strikes.
void kind17_ease_run(GoActor& actor, const Kind17Words& words)
{
    const float share = enemy_action_playing(actor, ACTOR_ACTION_ATTACK) ? 0.1f : 0.05f;
    float& run = actor.ai.move_params.run_speed;
    run = share * words.base_run_factor + (1.0f - share) * run;
}

void kind17_begin_climb(GoActor& actor, Kind17Words& words, Kind17Phase phase, float height, float sink)
{
    EnemyHoverParams& hover = actor.ai.hover_params;
    words.dive_phase = phase;
    hover.hover_height = height;
    actor.ai.command_timer = 0;
    hover.sink_speed = sink;
    hover.rise_speed = k_kind17_rise;
}

// A new stretch of cruising at a new height, mostly straight on.
void kind17_new_course(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    enemy_copy_hover(actor);
    ai.hover_params.hover_height =
        std::clamp(ai.hover_params.hover_height + math_rand_range(-0.5f, 1.0f), k_kind17_cruise_low, k_kind17_cruise_high);
    const bool turns = enemy_value() % 50 >= 30 || ai.turn_delay != 0;
    actor.flying = 1;
    enemy_set_move(actor, ACTOR_CMD_WALK, 7 + (enemy_value() & 7));
    if (!turns) ai.turn_delay = ai.command_timer + 1;
}

void kind17_cruise(GoActor& actor, Kind17Words& words)
{
    ActorAi& ai = actor.ai;
    if (ai.move_command == ACTOR_CMD_NONE) kind17_new_course(actor);
    if (ai.cooldown == 0) {
        if (enemy_per_mille(100) && enemy_facing_within(actor, ENEMY_FACING_45))
            kind17_begin_climb(actor, words, k_phase_climb_to_swoop, k_kind17_swoop_climb, 0.165f);
        else if (enemy_per_mille(80) && enemy_facing_within(actor, ENEMY_FACING_45))
            kind17_begin_climb(actor, words, k_phase_climb_to_slam, k_kind17_slam_climb, 0.305f);
        else
            ai.cooldown = enemy_duration(15, 30);
    }
    kind17_ease_run(actor, words);
}

void kind17_steer_at_target(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    ai.move_command = ACTOR_CMD_HOLD;
    actor_ai_target_point(actor, ACTOR_AIM_AT_TARGET);
    actor_turn_toward(ai.move_vector, actor, ai.move_params.turn_rate);
}

// The slam's run factor, so that it covers the way to the hero as it falls to the floor; a way or
// a fall that cannot be timed leaves it as it was.
void kind17_time_the_slam(GoActor& actor)
{
    const std::optional<D3DXVECTOR3> way = to_hero(actor);
    if (!way) return;
    EnemyMoveParams& move = actor.ai.move_params;
    const float per_tick = move.move_factor * move.run_speed;
    const float fall_ticks = (height_of(actor) - kind17_floor(actor)) / actor.ai.hover_params.sink_speed;
    if (per_tick == 0.0f || fall_ticks == 0.0f || !std::isfinite(per_tick) || !std::isfinite(fall_ticks)) return;
    const float run = D3DXVec3Length(&*way) / per_tick / fall_ticks;
    if (std::isfinite(run)) move.run_speed = run;
}

void kind17_climb(GoActor& actor, Kind17Words& words)
{
    ActorAi& ai = actor.ai;
    kind17_steer_at_target(actor);
    actor_ai_hover(actor);
    actor_ai_stop(actor, 0);
    if (height_of(actor) - actor.ground_height > ai.hover_params.hover_height - 1.0f) {
        if (words.dive_phase == k_phase_climb_to_swoop) {
            words.dive_phase = k_phase_swoop_start;
            ai.cooldown = 50;
            ai.hover_params.hover_height = k_kind17_swoop_height;
        } else {
            words.dive_phase = k_phase_slam_wind_up;
            actor.script.RequestAction(ACTOR_ACTION_ATTACK2, false);
            kind17_time_the_slam(actor);
            return;
        }
    }
    kind17_ease_run(actor, words);
}

// Closing on the hero, it slows so as not to arrive before it has come down: the ticks t of its
// descent at this think's drop h against the ticks L of the way at its speed.
void kind17_pace_swoop(GoActor& actor, const Kind17Words& words, const D3DXVECTOR3& way, float h)
{
    ActorAi& ai = actor.ai;
    const float t = h < -0.00001f ? (height_of(actor) - (ai.hover_params.hover_height + kind17_floor(actor))) / -h : 0.0f;
    const D3DXVECTOR3 v = go_velocity(actor);
    const float flat_speed = std::hypot(v.x, v.z);
    const float ticks = flat_speed > 0.0f ? std::hypot(way.x, way.z) / flat_speed : 0.0f;
    if (flat_speed > 0.0f && ticks < 0.9f * t) {
        float factor = ticks / (0.9f * t);
        if (words.dive_phase == k_phase_swoop) factor = std::max(factor, 0.85f);
        ai.move_params.run_speed *= factor;
    }
}

bool closing_on(const GoActor& actor, const D3DXVECTOR3& way, float h)
{
    const D3DXVECTOR3 step = go_velocity(actor) + D3DXVECTOR3(0.0f, h, 0.0f);
    const D3DXVECTOR3 after = way - step;
    return D3DXVec3LengthSq(&after) < D3DXVec3LengthSq(&way);
}

void kind17_swoop(GoActor& actor, Kind17Words& words)
{
    ActorAi& ai = actor.ai;
    kind17_steer_at_target(actor);
    const float before = height_of(actor);
    actor_ai_hover(actor);
    const float h = height_of(actor) - before;
    actor_walk_forward(actor, false, false);
    const std::optional<D3DXVECTOR3> way = to_hero(actor);
    if (way && closing_on(actor, *way, h))
        kind17_pace_swoop(actor, words, *way, h);
    else
        kind17_ease_run(actor, words);
    if (enemy_distance(actor) < k_kind17_strike_reach && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) &&
        enemy_facing_within(actor, ENEMY_FACING_45))
        actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
    if (ai.cooldown == 0) {
        ai.move_command = ACTOR_CMD_NONE;
        words.dive_phase = k_phase_cruise;
        ai.cooldown = k_kind17_rest;
        ai.turn_delay = enemy_duration(30, 30);
    } else if (words.dive_phase == k_phase_swoop_start) {
        words.dive_phase = k_phase_swoop;
    }
}

// On the floor: a ring, a shake, a cry; it bounces back off its facing and climbs away.
void kind17_land(GoActor& actor, Kind17Words& words)
{
    ActorAi& ai = actor.ai;
    const D3DXVECTOR3 at = actor_position(actor);
    enemy_start_effect(actor, k_slam_effect,
                       {.point = D3DXVECTOR3(at.x, kind17_floor(actor) + 0.1f, at.z), .power_a = 10.0f, .strength = 2});
    camera_set_shake(20, 0.2f, 0.2f, 0.0f);
    ai.hover_params.hover_height = k_kind17_swoop_climb;
    ai.hover_params.sink_speed = 0.165f;
    ai.hover_params.rise_speed = 0.3f;
    actor.push_velocity += -k_kind17_knock_back * along(actor.facing);
    actor.world._42 += 0.1f;
    actor_ai_stop(actor, 0);
    words.dive_phase = k_phase_recover;
    ai.cooldown = 60;
    const D3DXVECTOR3 now = actor_position(actor);
    sound_play_at(k_slam_sound, now.x, now.y, now.z);
}

void kind17_fall(GoActor& actor, Kind17Words& words)
{
    actor_ai_hover(actor);
    actor_walk_forward(actor, false, false);
    if (kind17_floor(actor) + 0.1f > height_of(actor)) kind17_land(actor, words);
}

void kind17_back_to_cruise(GoActor& actor, Kind17Words& words)
{
    actor.ai.hover_params.rise_speed = k_kind17_rise;
    actor.ai.move_command = ACTOR_CMD_NONE;
    words.dive_phase = k_phase_cruise;
    actor.ai.cooldown = k_kind17_rest;
}

void kind17_recover(GoActor& actor, Kind17Words& words)
{
    actor_ai_hover(actor);
    actor_ai_stop(actor, 0);
    actor.ai.hover_params.rise_speed *= 0.9f;
    if (actor.ai.cooldown == 0) kind17_back_to_cruise(actor, words);
}

void kind17_dive(GoActor& actor, Kind17Words& words)
{
    switch (words.dive_phase) {
    case k_phase_cruise:
        kind17_cruise(actor, words);
        break;
    case k_phase_climb_to_swoop:
    case k_phase_climb_to_slam:
        kind17_climb(actor, words);
        break;
    case k_phase_swoop_start:
    case k_phase_swoop:
        kind17_swoop(actor, words);
        break;
    case k_phase_slam_wind_up:
        if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK2)) {
            words.dive_phase = k_phase_fall;
            actor.ai.hover_params.hover_height = 0.0f;
        }
        break;
    case k_phase_fall:
        kind17_fall(actor, words);
        break;
    case k_phase_recover:
        kind17_recover(actor, words);
        break;
    default:
        break;
    }
}

} // namespace

void actor_kind06_think(GoActor& actor)
{
    Kind06Words& words = actor.ai.words<Kind06Words>();
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0 || enemy_start_or_idle(actor, kind06_start)) return;
    kind06_fight(actor, words);
}

void actor_kind17_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind17Words& words = actor.ai.words<Kind17Words>();
    // Its start idles at once, in the same think.
    if (actor.ai.state == ACTOR_AI_INIT) {
        enemy_ai_start(actor);
        kind17_start(actor);
    }
    if (!enemy_start_or_idle(actor)) kind17_dive(actor, words);
    // A slam is given up out of view; a swoop is not.
    if (words.dive_phase >= k_phase_slam_wind_up && actor.out_of_view != 0) kind17_back_to_cruise(actor, words);
}
