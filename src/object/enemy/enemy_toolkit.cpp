// The helpers every think is written with: the draws, the think conventions, the walks, the
// melee, the leaps and volleys, the detours and the effects and shots a kind starts.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_sound.h"
#include "gfx/ani_ops.h"
#include "gfx/go_effect.h"
#include "gfx/go_particle.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// enemy_value draws from 0 to one below this; enemy_per_mille, enemy_duration and the height and
// angle draws all cut the result down with a modulo.
constexpr std::int32_t k_value_range = 32768; // the whole 15-bit draw
// Down by this much or more, a target lies below; a dropped shot never leaves flatter.
constexpr float k_below = -0.1f;
// The motion kind and body effect enemy_drop_shot gives its falling shot.
constexpr std::int32_t k_drop_motion = 2;
constexpr std::int32_t k_drop_effect = 199;

// The homing bolts' effects, which a swat ends in the air.
constexpr std::uint16_t k_bolt_effects[] = {20, 21};

// A particle counts as a homing bolt only when its flags are zero, it carries an attack record,
// and its effect is one of k_bolt_effects; any particle missing one of these is passed over by
// enemy_swat_bolts.
bool is_bolt(const GoParticle& particle)
{
    const GoEffect* effect = particle.effect.get();
    return particle.flags == 0 && particle.attack_record != nullptr && effect != nullptr &&
           std::ranges::find(k_bolt_effects, effect->effect_id) != std::end(k_bolt_effects);
}

// True when region_entry_contains does not hold the point; enemy_keep_out uses it to turn an actor
// back at an entry.
bool outside_exits(const D3DXVECTOR3& p)
{
    return !region_entry_contains(p.x, p.y, p.z);
}

// Writes only the translation row of the world matrix; unlike hold_in_box it leaves the hit
// shape's centre where it was.
void place_at(GoActor& actor, const D3DXVECTOR3& p)
{
    actor.world._41 = p.x;
    actor.world._42 = p.y;
    actor.world._43 = p.z;
}

// The second action counts only when second_below is non-zero, so a melee with no second attack is
// never held up by whatever second_action holds.
bool swinging(const GoActor& actor, const EnemyMelee& melee)
{
    return enemy_action_playing(actor, melee.action) ||
           (melee.second_below != 0 && enemy_action_playing(actor, melee.second_action));
}

// Reinterprets the float's bits rather than converting its value, so ani_op_set_attack can read
// the word back as the same float; bit_cast requires ScriptWord to be the size of a float.
ScriptWord float_word(float value)
{
    return std::bit_cast<ScriptWord>(value);
}

// The arc volley's arrows: a homing body with a sparkle trail every tick.
constexpr std::int32_t k_arrow_motion = 2;
// Body and per-tick trail effects, starting speed and acceleration that every arc arrow is handed
// through goxx_spawn_shot.
constexpr std::int32_t k_arrow_body = 205;
constexpr std::int32_t k_arrow_trail = 204;
constexpr float k_arrow_speed = 0.15f;
constexpr float k_arrow_accel = 0.001f;
constexpr float k_arrow_reach = 15.0f; // its motion a

// The leaps: back a little and low, forward farther and higher.
constexpr float k_leap_back_push = -0.7f;
// The back push is negative, so leap_off sends the actor against the direction it is given, the
// way clear_way_back has checked.
constexpr float k_leap_back_rise = 0.15f;
constexpr float k_leap_forward_push = 0.9f;
constexpr float k_leap_forward_rise = 0.325f;

// An arrow from a point of the arc above and beside the actor, turned to its attack facing, leaving
// ahead and a little up: four draws, the arc's two, then the direction's.
void fire_arc_arrow(GoActor& actor, std::int32_t homing_period, float turn_rate, float motion_c)
{
    // a sets the sideways place on the arc and its height: a of 0 gives a rise of 2.0, a of plus
    // or minus 2 gives 0.5, so the arrows start along an arch; b jitters the depth.
    const float a = math_rand_range(-2.0f, 2.0f);
    const float b = math_rand_range(-0.3f, 0.3f);
    const D3DXVECTOR3 rise(a, (2.0f - std::fabs(a)) * 0.75f + 0.5f, b);
    const float sideways = math_rand_range(-0.2f, 0.2f);
    const float up = math_rand_range(0.1f, 0.3f);
    // Before turning, the arrow points down negative z with small sideways and upward parts:
    // sideways 0 and up 0.2 normalize to about (0, 0.196, -0.981); enemy_turned then rotates both
    // offset and direction by attack_facing.
    Vec3 direction;
    vec3_normalize(direction, Vec3{sideways, up, -1.0f});
    ShotSpawn shot{};
    shot.owner = ObjHandle<GoBase>(&actor);
    shot.motion = k_arrow_motion;
    shot.effect_id = k_arrow_body;
    shot.pos = actor_position(actor) + enemy_turned(rise, actor.attack_facing);
    shot.dir = enemy_turned(vec3_to_d3dx(direction), actor.attack_facing);
    shot.speed = k_arrow_speed;
    shot.accel = k_arrow_accel;
    shot.effect_speed = 1.0f;
    shot.trail_effect_id = k_arrow_trail;
    shot.trail_period = 1;
    shot.homing_period = homing_period;
    shot.turn_rate = turn_rate;
    shot.motion_a = k_arrow_reach;
    shot.motion_c = motion_c;
    goxx_spawn_shot(shot);
}

// A segment straight down from the point finds floor within 5.
bool floor_below(const D3DXVECTOR3& point)
{
    // Any hit by the mesh set enemy_segment_hit queries within 5 units straight down counts as
    // floor.
    HitSegment record;
    return enemy_segment_hit(point, {0.0f, -5.0f, 0.0f}, record);
}

// The way back along the delta is clear and has floor one and two steps behind.
bool clear_way_back(const D3DXVECTOR3& from, const D3DXVECTOR3& back)
{
    // Both the segment itself and floor under its end and under twice its end are needed; from
    // enemy_leap, with a delta of two units behind, floor is checked at 2 and 4 units behind.
    HitSegment record;
    return !enemy_segment_hit(from, back, record) && floor_below(from + back) &&
           floor_below(from + 2.0f * back);
}

// The actor inside the box on x and z, as the hero is held in a scene's bounds.
void hold_in_box(GoActor& actor, const EnemyArena& box)
{
    // The world position and the hit shape centre are clamped together so collision stays where
    // the actor is drawn; y is never touched.
    actor.world._41 = actor.hit_shape.centre.x = std::clamp(actor.world._41, box.x_min, box.x_max);
    actor.world._43 = actor.hit_shape.centre.z = std::clamp(actor.world._43, box.z_min, box.z_max);
}

// The push adds to any push velocity already present, and the move command becomes a stop so
// walking does not steer against the leap.
void leap_off(GoActor& actor, const D3DXVECTOR3& along, float push, float speed)
{
    actor.push_velocity += push * along;
    actor_jump(actor, speed);
    actor.ai.move_command = ACTOR_CMD_STOP;
}

} // namespace

// Returns 0 to 32767.
std::int32_t enemy_value()
{
    return math_rand_mod(k_value_range);
}

// n of 0 or less never passes and n of 1000 or more always passes; enemy_per_mille(100) passes
// about one draw in ten.
bool enemy_per_mille(std::int32_t n)
{
    return enemy_value() % 1000 < n;
}

// A zero span returns base with no draw and no modulo by zero; otherwise the result runs from base
// to base plus span minus one, so (30, 60) gives 30 to 89.
std::int32_t enemy_duration(std::int32_t base, std::int32_t span)
{
    return span == 0 ? base : base + enemy_value() % span;
}

const GoActor* enemy_target(const GoActor& actor)
{
    return actor_ai_target(actor);
}

// With no target the distance is infinite, so every reach test fails and enemy_give_up always
// idles the actor.
float enemy_distance(const GoActor& actor)
{
    return enemy_target(actor) ? actor.ai.target_distance : std::numeric_limits<float>::infinity();
}

// Compares the actor's facing with the target's heading on the x-z plane; the target vector's
// height plays no part.
bool enemy_facing_within(const GoActor& actor, float limit)
{
    const D3DXVECTOR3& to = actor.ai.target_vector;
    return std::fabs(math_angle_diff(actor.facing, math_atan2f(to.z, to.x))) < limit;
}

// Both a finished cooldown and a grounded actor are needed before any attack starts.
bool enemy_ready(const GoActor& actor)
{
    return actor.ai.cooldown == 0 && actor.on_ground != 0;
}

void enemy_set_move(GoActor& actor, std::int32_t command, std::int32_t ticks)
{
    actor.ai.move_command = command;
    actor.ai.command_timer = ticks;
}

// The actor stops and turns for the attack's ticks, and its cooldown is at least those ticks:
// ticks 45 with span 30 give a cooldown of 45 to 74; callers may add to the cooldown afterwards.
void enemy_start_attack(GoActor& actor, std::int32_t action, std::int32_t ticks, std::int32_t cooldown_span)
{
    actor.script.RequestAction(action, false);
    enemy_set_move(actor, ACTOR_CMD_STOP_TURN, ticks);
    actor.ai.cooldown = enemy_duration(ticks, cooldown_span);
}

// Sets the rising speed and also lifts the actor by that speed at once, clears on_ground and
// raises the jumped switch for its animation script.
void enemy_hop(GoActor& actor, float speed)
{
    actor.on_ground = 0;
    actor.vertical_speed = speed;
    actor.world._42 += speed;
    actor.script.switches[ANI_SWITCH_JUMPED] = 1;
}

// The caller keeps kept across thinks and it must start at a position outside any entry.
void enemy_keep_out(GoActor& actor, D3DXVECTOR3& kept)
{
    const D3DXVECTOR3 at = actor_position(actor);
    // Inside an entry, the new x is tried with the old z, then the old x with the new z, and
    // failing both the whole old position; kept then records wherever the actor ends up.
    if (!outside_exits(at)) {
        const D3DXVECTOR3 keep_x(at.x, kept.y, kept.z);
        const D3DXVECTOR3 keep_z(kept.x, kept.y, at.z);
        place_at(actor, outside_exits(keep_x) ? keep_x : outside_exits(keep_z) ? keep_z : kept);
    }
    kept = actor_position(actor);
}

// Only horizontal velocity is cleared, so a falling actor keeps falling.
void enemy_stand_still(GoActor& actor)
{
    actor.ai.turn_delay = 1;
    actor.ai.walk_mode = 0;
    actor.walk_speed = 0.0f;
    D3DXVECTOR3 velocity = go_velocity(actor);
    velocity.x = velocity.z = 0.0f;
    go_set_velocity(actor, velocity);
}

// Shows hit points against maximum hit points.
void enemy_show_gauge(GoActor& actor, float& last_shown)
{
    enemy_show_gauge(actor, last_shown, actor.status.hp, actor.status.max_hp);
}

// last_shown caches the value sent, so the HUD is written only when the value changes.
void enemy_show_gauge(GoActor& actor, float& last_shown, float value, float max)
{
    if (value == last_shown) return;
    last_shown = value;
    hud_gauge_set(actor.object_id, HUD_GAUGE_ENEMY, value, max);
}

// The loss is what hit points fell since the gauge was last shown: shown 100, now 85, gives 15;
// while last_shown is still zero it gives 0, then the gauge is refreshed.
float enemy_gauge_loss(GoActor& actor, float& last_shown)
{
    const float loss = last_shown != 0.0f ? last_shown - actor.status.hp : 0.0f;
    enemy_show_gauge(actor, last_shown);
    return loss;
}

// Only while the battle flag is set; the hero, when present, is held in the same box as the actor.
void enemy_hold_in_arena(GoActor& actor, const EnemyArena& arena)
{
    if (play_flag(GF_BATTLE) == 0) return;
    if (g_player != nullptr) hold_in_box(*g_player, arena);
    hold_in_box(actor, arena);
}

// Returns false and changes nothing while a move command is still set; otherwise picks the walk,
// and with stand_chance 150 about 15 percent of picks become a stand instead, but only when the
// target is farther than stand_beyond.
bool enemy_choose_walk(GoActor& actor, const EnemyWalk& walk)
{
    if (actor.ai.move_command != ACTOR_CMD_NONE) return false;
    enemy_set_move(actor, walk.command, enemy_duration(walk.base, walk.span));
    if (enemy_per_mille(walk.stand_chance) && enemy_distance(actor) > walk.stand_beyond)
        enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(walk.stand_base, walk.stand_span));
    return true;
}

EnemyMeleeResult enemy_melee_attack(GoActor& actor, const EnemyMelee& melee)
{
    return enemy_melee_attack(actor, melee, enemy_distance(actor));
}

// Returns NONE while swinging or out of reach, HELD in reach but not allowed to start, STARTED
// when a swing begins.
EnemyMeleeResult enemy_melee_attack(GoActor& actor, const EnemyMelee& melee, float distance)
{
    if (swinging(actor, melee) || distance >= melee.reach) return ENEMY_MELEE_NONE;
    const bool close = distance < melee.close;
    // Both orders need the same three conditions, but the chance is drawn only after facing passes
    // when facing_first is set, so the order changes which thinks use up a draw; a target closer
    // than melee.close needs no draw at all.
    const bool may_start = melee.facing_first
                               ? enemy_ready(actor) && enemy_facing_within(actor, melee.facing_limit) &&
                                     (close || enemy_per_mille(melee.chance))
                               : enemy_ready(actor) && (close || enemy_per_mille(melee.chance)) &&
                                     enemy_facing_within(actor, melee.facing_limit);
    if (!may_start) return ENEMY_MELEE_HELD;
    // The second attack uses its fixed second_ticks; the first draws its length from ticks and
    // ticks_span.
    const bool second = melee.second_below != 0 && enemy_per_mille(melee.second_below);
    const std::int32_t ticks = second ? melee.second_ticks : enemy_duration(melee.ticks, melee.ticks_span);
    enemy_start_attack(actor, second ? melee.second_action : melee.action, ticks, melee.cooldown_span);
    // Replaces the stop-and-turn enemy_start_attack has just set with the melee's own command.
    actor.ai.move_command = melee.command;
    actor.ai.cooldown += melee.cooldown_extra;
    return ENEMY_MELEE_STARTED;
}

// Returns true after idling the actor when the target is beyond ENEMY_GIVE_UP_DISTANCE; the caller
// should then skip its attack.
bool enemy_give_up(GoActor& actor)
{
    if (enemy_distance(actor) <= ENEMY_GIVE_UP_DISTANCE) return false;
    actor_ai_set_idle(actor);
    return true;
}

// Returns true when the caller should not fight this think: on the first think it starts the AI
// and runs on_start if given, in the idle state it runs the idle AI; it returns false only when
// the state ends up alert.
bool enemy_start_or_idle(GoActor& actor, void (*on_start)(GoActor& actor))
{
    if (actor.ai.state == ACTOR_AI_INIT) {
        enemy_ai_start(actor);
        if (on_start) on_start(actor);
        return true;
    }
    if (actor.ai.state == ACTOR_AI_IDLE) actor_ai_idle(actor);
    return actor.ai.state != ACTOR_AI_ALERT;
}

// Hops only from the ground and only when actor_probe_step_ahead reports a step.
void enemy_step_hop(GoActor& actor, float height, float extra, float speed)
{
    if (actor_probe_step_ahead(actor, height, extra) && actor.on_ground) enemy_hop(actor, speed);
}

// Only the current action id is compared, not how far the action has played.
bool enemy_action_playing(const GoActor& actor, std::int32_t action)
{
    return actor.script.current_action == action;
}

// Only the HIT_ACTIVE bit changes; the shape's other class bits are kept.
void enemy_set_hittable(GoActor& actor, bool hittable)
{
    if (hittable)
        actor.hit_shape.class_bits |= HIT_ACTIVE;
    else
        actor.hit_shape.class_bits &= ~HIT_ACTIVE;
}

// One tick of current velocity ahead of the actor.
D3DXVECTOR3 enemy_next_position(const GoActor& actor)
{
    return actor_position(actor) + go_velocity(actor);
}

std::int32_t enemy_live_actors()
{
    return g_pool_actor.count;
}

// Both variants set up the same segment query and differ only in the mesh set tested:
// enemy_segment_hit uses set c, enemy_segment_hit_a set a.
bool enemy_segment_hit(const D3DXVECTOR3& start, const D3DXVECTOR3& delta, HitSegment& record)
{
    hit_segment_query_init(start, delta, record);
    return hit_segment_meshes_c(record);
}

bool enemy_segment_hit_a(const D3DXVECTOR3& start, const D3DXVECTOR3& delta, HitSegment& record)
{
    hit_segment_query_init(start, delta, record);
    return hit_segment_meshes_a(record);
}

// Distance to the target on the x-z plane, its height left out.
float enemy_flat_distance(const GoActor& actor)
{
    const D3DXVECTOR3& to = actor.ai.target_vector;
    return math_sqrt_fast(to.x * to.x + to.z * to.z);
}

// Tests the slope, not the drop: a target vector of (3, -0.5, 0) normalizes to a y of about
// -0.164, which counts as below.
bool enemy_target_below(const GoActor& actor)
{
    const D3DXVECTOR3& to = actor.ai.target_vector;
    Vec3 direction;
    vec3_normalize(direction, Vec3{to.x, to.y, to.z});
    return direction.y <= k_below;
}

// The target vector's y is capped at k_below before normalizing, so a target above gives a shot
// that still leaves slightly downward: (4, 2, 0) is aimed as (4, -0.1, 0).
GoXx* enemy_drop_shot(GoActor& actor)
{
    const D3DXVECTOR3& to = actor.ai.target_vector;
    Vec3 direction;
    vec3_normalize(direction, Vec3{to.x, std::min(to.y, k_below), to.z});
    ShotSpawn shot{};
    shot.owner = ObjHandle<GoBase>(&actor);
    shot.motion = k_drop_motion;
    shot.effect_id = k_drop_effect;
    shot.pos = actor_position(actor);
    shot.dir = vec3_to_d3dx(direction);
    shot.speed = 0.01f;
    shot.effect_speed = 1.0f;
    shot.motion_b = 3.0f;
    shot.motion_c = 240.0f;
    return goxx_spawn_shot(shot);
}

// While the timer runs it only counts down; at zero each call has a one-in-ten chance to pick high
// as 0 or 1 from the draw's lowest bit and hold it for 60 to 179 calls.
void enemy_height_choice(std::int32_t& timer, std::int32_t& high)
{
    if (timer != 0) {
        --timer;
    } else if (enemy_per_mille(100)) {
        high = enemy_value() & 1;
        timer = enemy_duration(60, 120);
    }
}

// The flat distance, raised by 10000 when the actor hangs more than 6.6 above the floor or the
// target stands more than 1 above it, which puts the target past any reach a caller compares with:
// flat 3 while hanging 7 up gives 10003.
float enemy_dropper_reach(const GoActor& actor, float floor)
{
    constexpr float k_out_of_reach = 10000.0f;
    constexpr float k_hang_limit = 6.6f;
    constexpr float k_climb_limit = 1.0f;
    const bool out_of_reach =
        actor_position(actor).y - floor > k_hang_limit || actor.ai.target_vector.y > k_climb_limit;
    return enemy_flat_distance(actor) + (out_of_reach ? k_out_of_reach : 0.0f);
}

// Nothing starts unless the target lies within 45 degrees; the cooldown comes to 100 to 179.
void enemy_dropper_attack(GoActor& actor)
{
    if (!enemy_facing_within(actor, ENEMY_FACING_45)) return;
    enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 60, 80);
    actor.ai.cooldown += 40;
}

// While stopped to turn, which enemy_start_attack sets for an attack, the hover neither rises nor
// sinks.
void enemy_dropper_hold_height(GoActor& actor, float rise, float sink)
{
    EnemyHoverParams& hover = actor.ai.hover_params;
    const bool held = actor.ai.move_command == ACTOR_CMD_STOP_TURN;
    hover.rise_speed = held ? 0.0f : rise;
    hover.sink_speed = held ? 0.0f : sink;
}

// Heading on the x-z plane in the same atan2(z, x) sense as facing.
float enemy_heading_to(const GoActor& actor, const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 at = actor_position(actor);
    return math_atan2f(point.z - at.z, point.x - at.x);
}

// The radius is drawn between the smaller of half the target distance and lo and the larger of
// half and hi: target 10 away with lo 2 and hi 4 gives 2 to 5; the angle is a whole degree from 0
// to 359.
D3DXVECTOR3 enemy_ring_offset(const GoActor& actor, float lo, float hi)
{
    const float half = actor.ai.target_distance * 0.5f;
    const float radius = math_rand_range(std::min(half, lo), std::max(half, hi));
    const float angle = static_cast<float>(enemy_value() % 360) * std::numbers::pi_v<float> / 180.0f;
    return {radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
}

// The active count is read once; every bolt whose position lies within the squared radius of the
// point is made to impact.
void enemy_swat_bolts(const D3DXVECTOR3& point, float radius_sq)
{
    const std::int32_t count = g_pool_particle.count;
    for (std::int32_t i = 0; i < count; ++i) {
        auto& particle = *static_cast<GoParticle*>(g_pool_particle.active[i]);
        if (!is_bolt(particle)) continue;
        const D3DXVECTOR3 apart = matrix_position(particle.world) - point;
        if (D3DXVec3Dot(&apart, &apart) < radius_sq) particle.Impact(true);
    }
}

// The detour heads from the move vector, or from velocity when the move vector is nearly zero,
// turned by turn and normalized, to a point 30 units out; count is set to 20 thinks.
void enemy_start_detour(GoActor& actor, float turn, std::uint32_t& count)
{
    constexpr float k_reach = 30.0f;
    constexpr std::uint32_t k_detour_thinks = 20;
    D3DXVECTOR3 way = actor.ai.move_vector;
    if (D3DXVec3Dot(&way, &way) < 0.000001f) way = go_velocity(actor);
    Vec3 direction;
    vec3_normalize(direction, vec3_from_d3dx(enemy_turned(way, turn)));
    actor.ai.target_mode = ACTOR_AIM_SET_POINT;
    actor.ai.set_point = actor_position(actor) + k_reach * vec3_to_d3dx(direction);
    count = k_detour_thinks;
}

// Called each think: counts the detour down, and on the think it reaches zero the actor aims at
// its target again.
void enemy_follow_detour(GoActor& actor, std::uint32_t& count)
{
    if (count == 0) return;
    --count;
    actor.ai.target_mode = count != 0 ? ACTOR_AIM_SET_POINT : ACTOR_AIM_TARGET;
}

// Rotates about the vertical axis by r, keeping y: (1, 0, 0) becomes (cos r, 0, -sin r).
D3DXVECTOR3 enemy_turned(const D3DXVECTOR3& v, float r)
{
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

void enemy_stuck_detour(GoActor& actor, EnemyStuck& stuck, float scale)
{
    constexpr float k_stuck_move = 0.0005f;
    constexpr std::uint32_t k_stuck_most = 5;
    if ((stuck.detour_count & 1) != 0 || actor.ai.walk_mode == 0) return;
    const D3DXVECTOR3 at = actor_position(actor);
    float moved =
        (at.x - stuck.last_x) * (at.x - stuck.last_x) + (at.z - stuck.last_z) * (at.z - stuck.last_z);
    if (scale > 0.0f && scale < 1.0f) moved /= scale;
    if (moved < k_stuck_move)
        stuck.stuck_count = std::min(stuck.stuck_count + 1, k_stuck_most);
    else if (stuck.stuck_count > 0)
        --stuck.stuck_count;
    stuck.last_x = at.x;
    stuck.last_z = at.z;
    // 1.2 rad to the right of where it wants to go.
    if (stuck.stuck_count > 4 && enemy_value() % 100 < 30)
        enemy_start_detour(actor, 1.2f, stuck.detour_count);
}

// Acts only when the command timer has run out: a moving actor stops for 30 to 59 thinks with a 7
// percent chance, else keeps going for 30 more; a stopped actor runs for 30 to 59; the cooldown is
// set to 5 in each case.
void enemy_rechoose_walk(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    if (ai.command_timer != 0) return;
    if (ai.move_command != ACTOR_CMD_STOP) {
        if (enemy_per_mille(70))
            enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(30, 30));
        else
            ai.command_timer = 30;
    } else {
        enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(30, 30));
    }
    ai.cooldown = 5;
}

void enemy_back_hop(GoActor& actor, float within)
{
    constexpr float k_away = 0.3f;
    constexpr float k_rise = 0.15f;
    if (actor.ai.command_timer % 5 != 0 || enemy_distance(actor) >= within || g_player == nullptr ||
        !g_player->on_ground)
        return;
    const D3DXVECTOR3 velocity = go_velocity(*g_player);
    if (velocity.x == 0.0f || velocity.z == 0.0f || !enemy_per_mille(50)) return;
    const Vec3 from_target{-actor.ai.target_vector.x, 0.0f, -actor.ai.target_vector.z};
    Vec3 away;
    vec3_normalize(away, from_target);
    actor.push_velocity = k_away * vec3_to_d3dx(away);
    enemy_hop(actor, k_rise);
    actor.previous_vertical_speed = k_rise;
    actor.ai.cooldown = 30;
}

// -1 when there is no hero.
std::int32_t enemy_hero_action()
{
    return g_player != nullptr ? g_player->script.current_action : -1;
}

// The turn rate from the move parameters is scaled by factor.
void enemy_turn_to_target(GoActor& actor, float factor)
{
    actor_turn_toward(actor.ai.target_vector, actor, factor * actor.ai.move_params.turn_rate);
}

// Sets the move vector and both facings straight at the hero, without gradual turning; false when
// there is no hero.
bool enemy_face_hero(GoActor& actor)
{
    if (g_player == nullptr) return false;
    const D3DXVECTOR3 hero = actor_position(*g_player);
    actor.ai.move_vector = hero - actor_position(actor);
    actor.facing = actor.attack_facing = enemy_heading_to(actor, hero);
    return true;
}

// Only with the locked-fight flag set: the actor is marked always active and set alert.
void enemy_locked_fight(GoActor& actor)
{
    if (play_flag(GF_LOCKED_FIGHT) == 0) return;
    actor.cast_flags |= ACTOR_CAST_ALWAYS_ACTIVE;
    actor_ai_set_alert(actor);
}

// Only the z limits are given; the designated initializers leave the other bounds at EnemyArena's
// defaults.
void enemy_clamp_z(GoActor& actor, float lo, float hi)
{
    hold_in_box(actor, {.z_min = lo, .z_max = hi});
}

// Asks whether the hero's current action casts a bolt; with no hero the action is -1.
bool enemy_hero_casting()
{
    return player_action_casts_bolt(enemy_hero_action());
}

// The negated target vector points from the target back to the actor, so this asks whether the
// hero faces the actor within limit.
bool enemy_hero_faces(const GoActor& actor, float limit)
{
    if (g_player == nullptr) return false;
    const D3DXVECTOR3& to = actor.ai.target_vector;
    return std::fabs(math_angle_diff(g_player->facing, math_atan2f(-to.z, -to.x))) < limit;
}

// The turn delay is zeroed only for this turn and restored after, so the turn applies now without
// changing the actor's delay.
void enemy_snap_to_target(GoActor& actor, float factor)
{
    std::int32_t& delay = actor.ai.turn_delay;
    const std::int32_t kept = delay;
    delay = 0;
    enemy_turn_to_target(actor, factor);
    delay = kept;
}

// The vector flattened onto the x-z plane and made unit length.
D3DXVECTOR3 enemy_flat_unit(const D3DXVECTOR3& v)
{
    Vec3 unit;
    vec3_normalize_xz(vec3_from_d3dx(v), unit);
    return vec3_to_d3dx(unit);
}

// A point reach units ahead along the facing, at the actor's own height.
D3DXVECTOR3 enemy_ahead(const GoActor& actor, float reach)
{
    return actor_position(actor) + reach * D3DXVECTOR3(std::cos(actor.facing), 0.0f, std::sin(actor.facing));
}

// Meets a bolt being cast only when the hero casts, both face each other within limit, the actor
// stands on the ground and is not already in that action; the cooldown is not checked, then the
// actor snaps to its target.
bool enemy_meet_cast(GoActor& actor, const EnemyMelee& melee, float limit, float snap)
{
    if (enemy_action_playing(actor, melee.action) || actor.on_ground == 0 || !enemy_hero_casting() ||
        !enemy_facing_within(actor, limit) || !enemy_hero_faces(actor, limit))
        return false;
    enemy_start_attack(actor, melee.action, enemy_duration(melee.ticks, melee.ticks_span),
                       melee.cooldown_span);
    enemy_snap_to_target(actor, snap);
    return true;
}

// False while surprised or already jumping; true on the ground; in the air a stop command is
// changed to run and false returned.
bool enemy_jump_open(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    if (ai.state == ACTOR_AI_SURPRISED || enemy_action_playing(actor, ACTOR_ACTION_JUMP)) return false;
    if (actor.on_ground) return true;
    // A stop does not hold it in the air: it runs on.
    if (ai.move_command == ACTOR_CMD_STOP_TURN || ai.move_command == ACTOR_CMD_STOP)
        ai.move_command = ACTOR_CMD_RUN;
    return false;
}

// No ledge at the actor's own position gives NONE; no ledge 4 ahead, or none 2.5 ahead and 2.2 up,
// makes the gap clearable; otherwise it is too wide.
EnemyGap enemy_gap_ahead(const GoActor& actor)
{
    if (!actor_ledge_ahead(actor, actor_position(actor))) return ENEMY_GAP_NONE;
    const bool straight_on = !actor_ledge_ahead(actor, enemy_ahead(actor, 4.0f));
    if (straight_on || !actor_ledge_ahead(actor, enemy_ahead(actor, 2.5f) + D3DXVECTOR3(0.0f, 2.2f, 0.0f)))
        return ENEMY_GAP_CLEARABLE;
    return ENEMY_GAP_TOO_WIDE;
}

// The segment runs down from 2.5 to 1.0 above a point 3.5 ahead while walking or 4.0 ahead
// otherwise.
bool enemy_ledge_to_land(const GoActor& actor)
{
    const float beyond = actor.ai.walk_mode != 0 ? 1.0f : 1.5f;
    HitSegment down;
    return enemy_segment_hit(enemy_ahead(actor, 2.5f + beyond) + D3DXVECTOR3(0.0f, 2.5f, 0.0f),
                             D3DXVECTOR3(0.0f, -1.5f, 0.0f), down);
}

// The thirteen fields are packed in the order ani_op_set_attack reads its words, as an animation
// script call would pass them; the order must stay matched.
void enemy_arm_record(GoActor& actor, const EnemyAttackRecord& record)
{
    const ScriptWord words[] = {static_cast<ScriptWord>(record.cylinder),
                                float_word(record.radius),
                                float_word(record.orbit_radius),
                                float_word(record.orbit_angle),
                                float_word(record.orbit_height),
                                float_word(record.half_height),
                                static_cast<ScriptWord>(record.active_ticks),
                                static_cast<ScriptWord>(record.hold),
                                static_cast<ScriptWord>(record.ends_on_hit),
                                static_cast<ScriptWord>(record.strength),
                                static_cast<ScriptWord>(record.ailments),
                                float_word(record.bonus),
                                float_word(record.factor)};
    AniCall call{actor.script, &actor, words};
    ani_op_set_attack(call);
}

// The caller keeps remembered across thinks: with the cooldown over it restores that command,
// while cooling down outside an attack or stop-and-turn it forces a stop.
void enemy_remembered_walk(GoActor& actor, std::int32_t& remembered)
{
    ActorAi& ai = actor.ai;
    if (ai.cooldown == 0)
        ai.move_command = remembered;
    else if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && ai.move_command != ACTOR_CMD_STOP_TURN)
        ai.move_command = ACTOR_CMD_STOP;
    if (ai.move_command != ACTOR_CMD_NONE) return;
    enemy_set_move(actor, ACTOR_CMD_RUN_TO, 60);
    remembered = ACTOR_CMD_RUN_TO;
    const float distance = enemy_distance(actor);
    // The first draw is always taken; the second only when the first fails or the target is within
    // 4.
    if ((enemy_per_mille(500) && distance > 4.0f) || (enemy_per_mille(600) && distance > 7.5f)) {
        enemy_set_move(actor, ACTOR_CMD_STOP, 50);
        remembered = ACTOR_CMD_STOP;
    }
}

// lock at or above 30 blocks every leap; the direction is the facing plus up to half a radian
// either way.
EnemyLeapResult enemy_leap(GoActor& actor, const EnemyLeap& leap, std::int32_t& lock)
{
    constexpr float k_near = 5.5f;
    constexpr std::int32_t k_lock_limit = 30;
    ActorAi& ai = actor.ai;
    if (enemy_distance(actor) >= k_near || !enemy_per_mille(leap.chance) ||
        enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || !actor.on_ground || lock >= k_lock_limit)
        return ENEMY_LEAP_NONE;
    const float e = actor.facing + math_rand_range(-0.5f, 0.5f);
    const D3DXVECTOR3 along(std::cos(e), 0.0f, std::sin(e));
    const D3DXVECTOR3 raised = actor_position(actor) + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    // From one unit up, a clear way 2 units back with floor at 2 and 4 units back leads to a back
    // leap nine times in ten.
    if (clear_way_back(raised, -2.0f * along) && !enemy_per_mille(100)) {
        leap_off(actor, along, k_leap_back_push, k_leap_back_rise);
        ai.command_timer = lock = leap.back_ticks;
        ai.cooldown = enemy_duration(leap.back_cooldown, 30);
        return ENEMY_LEAP_BACK;
    }
    leap_off(actor, along, k_leap_forward_push, k_leap_forward_rise);
    // A forward leap attacks only when the cooldown has finished; otherwise its running timings
    // apply when either is non-zero, and lock and timers are left as they were when both are zero.
    if (ai.cooldown == 0) {
        actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
        ai.command_timer = lock = leap.forward_ticks;
        ai.cooldown = enemy_duration(leap.forward_cooldown, 30);
    } else if (leap.running_ticks != 0 || leap.running_cooldown != 0) {
        ai.command_timer = lock = leap.running_ticks;
        ai.cooldown = enemy_duration(leap.running_cooldown, 30);
    }
    return ENEMY_LEAP_FORWARD;
}

// follower must persist across thinks; outside the attack it resets to zero.
void enemy_arc_volley(GoActor& actor, std::int32_t& follower, std::int32_t homing_period, float turn_rate,
                      float motion_c)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) {
        follower = 0;
        return;
    }
    // One arrow per script mark, in order: mark 1, then 2, then 3, each once; if the mark skips a
    // number, for example from 1 to 3, no further arrow fires in that attack.
    if (actor.script.mark != follower + 1) return;
    follower = actor.script.mark;
    fire_arc_arrow(actor, homing_period, turn_rate, motion_c);
}

// A negative in_water takes the actor's own submerged state; with no point the effect starts at
// the actor.
GoEffect* enemy_start_effect(GoActor& actor, std::int32_t id, const EnemyEffect& how)
{
    const D3DXVECTOR3 scale(how.scale, how.scale, how.scale);
    const std::int32_t in_water = how.in_water < 0 ? actor.submerged : how.in_water;
    GoEffect* effect = eft_spawn(id, how.point.value_or(actor_position(actor)), how.rotation, scale, in_water,
                                 COMBAT_SIDE_ENEMY, &actor.status, how.power_a, how.power_b, how.strength, 0,
                                 ATTACK_ELEMENT_NONE);
    // A failed spawn returns null; an attached effect follows the actor's world matrix, with
    // base_scale passed only when positive, and marks raises the actor's surprise mark.
    if (effect == nullptr || !how.attach) return effect;
    const D3DXVECTOR3 base(how.base_scale, how.base_scale, how.base_scale);
    eft_attach(&how.offset, &how.turn, *effect, &actor.world, how.base_scale > 0.0f ? &base : nullptr,
               EFFECT_FOLLOW_PARENT);
    if (how.marks) actor.ai.surprise_mark = 1;
    return effect;
}

// Only owner, motion, body and position are set; every other field stays zero for the caller to
// fill before spawning.
ShotSpawn enemy_shot(GoActor& actor, std::int32_t motion, std::int32_t body)
{
    ShotSpawn shot{};
    shot.owner = ObjHandle<GoBase>(&actor);
    shot.motion = motion;
    shot.effect_id = body;
    shot.pos = actor_position(actor);
    return shot;
}

// Plays the sound at the actor's current position.
void enemy_sound_at(const GoActor& actor, std::int32_t id)
{
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(id, at.x, at.y, at.z);
}
