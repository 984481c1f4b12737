// The shooters: kinds that fight at range or leave things behind them. Kind 13 wanders in a flame
// aura that burns by touch and rushes out spitting flame, and falls flung when defeated; kind 15
// hops in its aura and answers the hero's jump; kind 19 roams round the hero dropping mines; kind
// 22 stands and sprays a fountain of falling shots; kind 25 flies high laying eggs that fall, land
// and hatch; kind 26 hovers and drops slow shots on a target below it.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_hit.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// The flame of kinds 13 and 15: its aura and its shots.
constexpr std::int32_t k_flame_effect = 170;
constexpr std::int32_t k_shot_motion_straight = 1;

void flame_aura(GoActor& actor)
{
    enemy_start_effect(actor, k_flame_effect, {.attach = true});
}

// The shots of the shooters: from the owner, with an effect speed of 1 and the rest as named.
ShotSpawn shot_of(GoActor& actor, std::int32_t motion, std::int32_t effect, const D3DXVECTOR3& from,
                  const D3DXVECTOR3& direction, float speed)
{
    ShotSpawn spawn{};
    spawn.owner = ObjHandle<GoBase>(&actor);
    spawn.motion = motion;
    spawn.effect_id = effect;
    spawn.pos = from;
    spawn.dir = direction;
    spawn.speed = speed;
    spawn.effect_speed = 1.0f;
    return spawn;
}

// A flame along the way it moves.
void flame_shot(GoActor& actor, float speed)
{
    goxx_spawn_shot(shot_of(actor, k_shot_motion_straight, k_flame_effect, actor_position(actor),
                            go_velocity(actor), speed));
}

bool hurt_or_surprised(const GoActor& actor)
{
    return enemy_action_playing(actor, ACTOR_ACTION_HURT) ||
           enemy_action_playing(actor, ACTOR_ACTION_SURPRISE);
}

// ---- Kind 13 --------------------------------------------------------------------------------------

struct Kind13Words {
    float base_run_factor;
    std::uint32_t hurt_pause;   // thinks left doing nothing after a hurt action
    std::uint32_t attack_time;  // the rush's length as it began
    std::uint32_t defeat_count; // ticks of the flung fall
};

constexpr std::uint32_t k_kind13_hurt_pause = 5;
constexpr float k_kind13_reach = 6.0f;
constexpr std::int32_t k_kind13_flame_period = 20;
constexpr std::int32_t k_kind13_steer_period = 30;
constexpr std::int32_t k_kind13_walk_after = 31; // ticks of the rush before it runs
constexpr float k_kind13_rush_height = 1.0f;
// The flung fall: a grey flash every 60 ticks, a cry at 120, the usual defeat from 180.
constexpr float k_kind13_fling = 2.5f;
constexpr float k_kind13_fling_rise = 0.1f;
constexpr std::uint32_t k_kind13_flash_period = 60;
constexpr std::uint32_t k_kind13_cry_count = 120;
constexpr std::uint32_t k_kind13_fall_ticks = 180;
constexpr std::int32_t k_kind13_cry_sound = 397;

void kind13_start(GoActor& actor)
{
    actor.ai.words<Kind13Words>().base_run_factor = actor.ai.move_params.run_speed;
}

// A new stretch of wandering at a new height.
void kind13_wander_anew(GoActor& actor, const Kind13Words& words)
{
    ActorAi& ai = actor.ai;
    ai.command_timer = enemy_duration(120, 300);
    ai.hover_params.hover_height = math_rand_range(0.5f, 3.5f);
    ai.move_params.run_speed = words.base_run_factor;
}

// Its body burns: a short touch attack every fourth tick, an aura every 64 and flames while it
// attacks.
void kind13_burn(GoActor& actor)
{
    const std::int32_t tick = actor.ai.tick_counter;
    const bool attacking = enemy_action_playing(actor, ACTOR_ACTION_ATTACK);
    if (!attacking && !hurt_or_surprised(actor) && (tick & 3) == 0)
        actor_start_attack(actor, 0, 1.0f, 0.0f, 1.0f, 0.48f, 0.0f, 0.1f, 0.0f);
    if (!hurt_or_surprised(actor) && (tick & 63) == 0) flame_aura(actor);
    if (attacking && tick % k_kind13_flame_period == 0) flame_shot(actor, 0.35f);
}

// The rush after an attack's start: it steers itself at the target, ever faster, low over the
// floor, and runs once the attack has wound up.
void kind13_rush(GoActor& actor, const Kind13Words& words)
{
    ActorAi& ai = actor.ai;
    if (--ai.command_timer == 0) {
        actor.script.SetAction(ACTOR_ACTION_WALK);
        ai.move_command = ACTOR_CMD_WALK;
    }
    ai.move_params.run_speed = 0.3f * words.base_run_factor + 0.9f * ai.move_params.run_speed;
    if (ai.command_timer % k_kind13_steer_period == 0) actor_ai_target_point(actor, ACTOR_AIM_TARGET);
    if (ai.command_timer % 2 != 0) actor_turn_toward(ai.move_vector, actor, ai.move_params.turn_rate);
    ai.hover_params.hover_height = k_kind13_rush_height;
    actor_ai_hover(actor);
    if (static_cast<std::int32_t>(words.attack_time) - ai.command_timer >= k_kind13_walk_after) {
        ai.walk_mode = 2;
        actor_walk_forward(actor, false, false);
    }
}

void kind13_attack(GoActor& actor, Kind13Words& words)
{
    ActorAi& ai = actor.ai;
    if (enemy_distance(actor) < k_kind13_reach && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) &&
        ai.cooldown == 0 && enemy_per_mille(150) && enemy_facing_within(actor, ENEMY_FACING_45)) {
        actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
        ai.command_timer = enemy_duration(90, 180);
        ai.cooldown = ai.command_timer + enemy_value() % 25;
        ai.move_command = ACTOR_CMD_HOLD;
        words.attack_time = static_cast<std::uint32_t>(ai.command_timer);
    }
    if (ai.cooldown == 0) ai.cooldown = 8;
}

// It wanders straight ahead, now and then turning to the target, and rushes out when near.
void kind13_wander(GoActor& actor, Kind13Words& words)
{
    ActorAi& ai = actor.ai;
    ai.move_command = ACTOR_CMD_WALK;
    ai.target_mode = ACTOR_AIM_AHEAD;
    actor_ai_idle(actor);
    ai.move_params.run_speed = words.base_run_factor;
    if (ai.command_timer == 0) {
        kind13_wander_anew(actor, words);
        if (enemy_per_mille(150)) actor_turn_toward(ai.target_vector, actor, ai.move_params.turn_rate);
    }
    if (!enemy_give_up(actor)) kind13_attack(actor, words);
}

// ---- Kind 15 --------------------------------------------------------------------------------------

struct Kind15Words {
    std::uint32_t flame_counter; // 0-255
};

constexpr EnemyWalk k_kind15_walk = {
    .base = 40, .span = 150, .stand_chance = 450, .stand_beyond = -1.0f, .stand_base = 60, .stand_span = 450};
constexpr float k_kind15_reach = 3.15f;

// Its flame burns on its own counter, which waits while it is hurt or surprised except where an
// aura or a shot falls due.
void kind15_burn(GoActor& actor, Kind15Words& words)
{
    const std::uint32_t counter = words.flame_counter;
    if ((counter & 63) == 0) flame_aura(actor);
    const bool attacking =
        enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || enemy_action_playing(actor, ACTOR_ACTION_ATTACK2);
    if (attacking && counter % 10 == 0) flame_shot(actor, 0.1f);
    if (!hurt_or_surprised(actor) || counter % 10 == 0 || counter % 64 == 0)
        words.flame_counter = (counter + 1) & 0xFF;
}

void kind15_start_attack(GoActor& actor, std::int32_t action)
{
    actor.script.RequestAction(action, false);
    enemy_set_move(actor, ACTOR_CMD_STOP_TURN, 80);
    actor.ai.cooldown = enemy_duration(95, 95);
}

bool hero_jumping()
{
    return g_player != nullptr && g_player->script.current_action == ACTOR_ACTION_JUMP;
}

void kind15_fight(GoActor& actor)
{
    enemy_choose_walk(actor, k_kind15_walk);
    if (enemy_give_up(actor)) return;
    if (enemy_distance(actor) < k_kind15_reach && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK2)) {
        if (enemy_ready(actor) && enemy_facing_within(actor, ENEMY_FACING_45))
            kind15_start_attack(actor, ACTOR_ACTION_ATTACK2);
    } else if (hero_jumping() && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && enemy_ready(actor)) {
        // It answers the hero's jump with its own, or gives the jump up for a moment.
        if (enemy_per_mille(90) && enemy_facing_within(actor, ENEMY_FACING_45))
            kind15_start_attack(actor, ACTOR_ACTION_ATTACK);
        else
            actor.ai.cooldown = 3;
    }
}

// ---- Kind 19 --------------------------------------------------------------------------------------

struct Kind19Words {
    float base_hover_height;
    float base_turn_rate;
    float base_run_factor;
    std::uint32_t mine_interval; // ticks beyond 50 between mines
    std::uint32_t drop_phase;    // thinks left of dropping mines
    std::uint32_t drop_cooldown; // thinks before the next drop phase may start
    D3DXVECTOR3 kept_point;      // of the exit keep-out
};

constexpr std::int32_t k_kind19_puff_effect = 196;
constexpr std::int32_t k_kind19_mine_effect = 307;
constexpr std::int32_t k_kind19_mine_motion = 9;
constexpr float k_kind19_near = 5.5f;
constexpr float k_kind19_reach = 8.0f;
constexpr float k_kind19_roam = 8.0f;           // the set points lie this far round the hero
constexpr float k_kind19_point_apart_sq = 2.0f; // of a new set point from the layer
constexpr float k_kind19_point_reached = 2.0f;
constexpr int k_kind19_point_draws = 16; // a hero at no finite place stops the redraw here

void kind19_start(GoActor& actor)
{
    Kind19Words& words = actor.ai.words<Kind19Words>();
    words.base_hover_height = actor.ai.hover_params.hover_height;
    words.base_turn_rate = actor.ai.move_params.turn_rate;
    words.base_run_factor = actor.ai.move_params.run_speed;
    words.kept_point = actor_position(actor);
}

// The mine's own pod carries no body the hero could bat away: its body is let go, and its effect,
// which is the mine, grows to a scale of its own and strikes with the layer's status.
void kind19_arm_mine(GoActor& actor, GoXx& shot)
{
    ShotParams& mine = shot.area<ShotParams>();
    if (GoBase* body = mine.owner.get()) {
        body->status.atk = actor.status.atk;
        go_kill(*body);
        body->hit_shape.class_bits &= ~HIT_ACTIVE;
        mine.owner = {};
    }
    GoEffect* effect = mine.body_effect.get();
    if (effect == nullptr) return;
    const float size = math_rand_range(1.1f, 2.3f);
    const D3DXVECTOR3 scale(size, size, size);
    // A transform of its own would be undone by the follow on its next tick.
    eft_attach(nullptr, nullptr, *effect, &shot.world, &scale, EFFECT_FOLLOW_PARENT);
    effect->scale = scale;
    effect->status = actor.status;
}

void kind19_drop_mine(GoActor& actor)
{
    const D3DXVECTOR3 at = actor_position(actor);
    const D3DXVECTOR3 start(at.x + math_rand_range(-1.5f, 1.5f), at.y + math_rand_range(-0.5f, 0.5f),
                            at.z + math_rand_range(-1.5f, 1.5f));
    ShotSpawn spawn = shot_of(actor, k_kind19_mine_motion, k_kind19_mine_effect, start,
                              D3DXVECTOR3(0.0f, -1.0f, 0.0f), 0.09f);
    spawn.motion_a = 1.0f;
    GoXx* shot = goxx_spawn_shot(spawn);
    if (shot != nullptr && !(shot->flags & GO_FLAG_DEAD)) kind19_arm_mine(actor, *shot);
}

// While a drop phase runs or it attacks: puffs and mines, both faster while it attacks.
void kind19_mines(GoActor& actor, Kind19Words& words)
{
    const bool attacking = enemy_action_playing(actor, ACTOR_ACTION_ATTACK);
    if (words.drop_phase == 0 && !attacking) return;
    if (words.drop_phase != 0) --words.drop_phase;
    const std::int32_t tick = actor.ai.tick_counter;
    if (tick % (attacking ? 15 : 60) == 0) enemy_start_effect(actor, k_kind19_puff_effect);
    const auto mine_period = attacking ? 10 : static_cast<std::int32_t>(words.mine_interval) + 50;
    if (tick % mine_period != 0) return;
    words.mine_interval = static_cast<std::uint32_t>(enemy_value() % 120);
    kind19_drop_mine(actor);
}

float flat_distance_sq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}

// A point round the hero, away from the layer; without a hero the old one stands.
void kind19_new_set_point(GoActor& actor)
{
    if (g_player == nullptr) return;
    const D3DXVECTOR3 hero = actor_position(*g_player);
    const D3DXVECTOR3 at = actor_position(actor);
    D3DXVECTOR3& point = actor.ai.set_point;
    for (int draw = 0; draw < k_kind19_point_draws; ++draw) {
        point = hero + D3DXVECTOR3(math_rand_range(-k_kind19_roam, k_kind19_roam), 0.0f,
                                   math_rand_range(-k_kind19_roam, k_kind19_roam));
        if (flat_distance_sq(point, at) >= k_kind19_point_apart_sq) return;
    }
}

void kind19_roam(GoActor& actor, const Kind19Words& words)
{
    ActorAi& ai = actor.ai;
    if (words.drop_phase != 0) {
        ai.target_mode = ACTOR_AIM_TARGET;
        if (ai.move_command == ACTOR_CMD_STOP) ai.move_command = ACTOR_CMD_RUN_TO;
    } else {
        ai.target_mode = ACTOR_AIM_SET_POINT;
    }
    const D3DXVECTOR3 at = actor_position(actor);
    if (flat_distance_sq(ai.set_point, at) < k_kind19_point_reached * k_kind19_point_reached)
        ai.move_command = ACTOR_CMD_NONE;
    if (ai.move_command == ACTOR_CMD_NONE) {
        enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(60, 120));
        ai.target_mode = ACTOR_AIM_SET_POINT;
        kind19_new_set_point(actor);
        if (enemy_per_mille(300) && enemy_distance(actor) > 1.0f)
            enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(60, 120));
    }
}

// Far off it runs on while that brings it nearer the hero; near it walks.
void kind19_close_in(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    if (ai.move_command == ACTOR_CMD_STOP) return;
    if (enemy_distance(actor) <= k_kind19_reach) {
        ai.move_command = ACTOR_CMD_WALK_TO;
        return;
    }
    if (g_player == nullptr) return;
    const D3DXVECTOR3 hero = actor_position(*g_player);
    const D3DXVECTOR3 now = actor_position(actor) - hero;
    const D3DXVECTOR3 next = enemy_next_position(actor) - hero;
    if (D3DXVec3LengthSq(&next) < D3DXVec3LengthSq(&now)) ai.move_command = ACTOR_CMD_RUN_TO;
}

void kind19_fight(GoActor& actor, Kind19Words& words)
{
    ActorAi& ai = actor.ai;
    const float distance = enemy_distance(actor);
    ai.hover_params.hover_height = words.base_hover_height;
    ai.move_params.turn_rate = words.base_turn_rate;
    if (distance < k_kind19_near) {
        ai.hover_params.hover_height *= 1.5f;
        ai.move_params.turn_rate *= 1.2f;
    }
    const bool attacking = enemy_action_playing(actor, ACTOR_ACTION_ATTACK);
    if (words.drop_cooldown == 0) {
        if (!attacking && enemy_per_mille(50)) {
            words.drop_phase = static_cast<std::uint32_t>(enemy_duration(60, 240));
            words.drop_cooldown = words.drop_phase + static_cast<std::uint32_t>(enemy_value() % 360) + 60;
        }
    } else {
        --words.drop_cooldown;
    }
    kind19_roam(actor, words);
    kind19_close_in(actor);
    if (enemy_give_up(actor)) return;
    if (words.drop_phase == 0 && words.drop_cooldown < 150 && distance < k_kind19_reach && !attacking &&
        enemy_ready(actor) && enemy_per_mille(100) && enemy_facing_within(actor, ENEMY_FACING_45))
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 50, 15);
    // Its attack's mark carries it on along its facing.
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && actor.script.mark == 1) {
        const float push = words.base_run_factor * 0.06f;
        actor.bump_velocity.x += push * std::cos(actor.facing);
        actor.bump_velocity.z += push * std::sin(actor.facing);
        ai.target_mode = ACTOR_AIM_AHEAD;
    }
}

// ---- Kind 22 --------------------------------------------------------------------------------------

struct Kind22Words {
    std::uint32_t spray_toggle; // the spray's turn of pi/8 on every other think
};

constexpr std::int32_t k_kind22_drop_effect = 319;
constexpr std::int32_t k_kind22_drops = 8;
constexpr float k_kind22_reach = 10.0f;
constexpr float k_kind22_far_tilt = 0.7854f;

void kind22_start(GoActor& actor)
{
    actor.cast_flags |= ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_NEUTRAL;
}

// It never walks: it stands and sprays when the hero comes near.
void kind22_fight(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    if (ai.move_command == ACTOR_CMD_NONE) enemy_set_move(actor, ACTOR_CMD_STOP_TURN, 0);
    if (enemy_give_up(actor)) return;
    const float distance = enemy_distance(actor);
    const bool may =
        ai.cooldown == 0 && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && actor.on_ground != 0;
    if (may && (distance < ENEMY_CLOSE_REACH || (distance < k_kind22_reach && enemy_per_mille(70)))) {
        actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
        enemy_set_move(actor, ACTOR_CMD_STOP_TURN, 75);
        ai.cooldown = enemy_duration(135, 120);
    }
    if (ai.cooldown == 0) ai.cooldown = 3;
}

// Eight drops round it, turned by pi/8 every other think; the nearer the hero, the steeper.
void kind22_spray(GoActor& actor, Kind22Words& words)
{
    const float base = words.spray_toggle != 0 ? k_pi / 8.0f : 0.0f;
    words.spray_toggle ^= 1;
    float tilt = enemy_distance(actor) / k_kind22_reach;
    if (!(tilt <= 1.0f)) tilt = k_kind22_far_tilt;
    const D3DXVECTOR3 at = actor_position(actor);
    const float out = std::sin(tilt);
    for (std::int32_t i = 0; i < k_kind22_drops; ++i) {
        const float angle = base + static_cast<float>(i) * k_pi / 4.0f;
        const float along_x = std::cos(angle) * out;
        const float along_z = std::sin(angle) * out;
        const float start_x = math_rand_range(-0.25f, 0.25f);
        const float start_z = math_rand_range(-0.25f, 0.25f);
        const float start_y = math_rand_range(-1.0f, 0.5f);
        const float dir_x = math_rand_range(-0.03f, 0.03f);
        const float dir_z = math_rand_range(-0.03f, 0.03f);
        const float dir_y = math_rand_range(-0.3f, 0.3f);
        ShotSpawn spawn =
            shot_of(actor, k_shot_motion_straight, k_kind22_drop_effect,
                    at + D3DXVECTOR3(start_x + along_x, start_y, start_z + along_z),
                    D3DXVECTOR3(along_x + dir_x, 2.0f * std::cos(tilt) + dir_y, along_z + dir_z), 0.1f);
        spawn.drop = 0.004f;
        goxx_spawn_shot(spawn);
    }
}

// ---- Kind 25 --------------------------------------------------------------------------------------

struct Kind25Words {
    float base_hover_height;
    ObjHandle<GoEffect> egg;
    std::uint32_t egg_count; // ticks the egg is still held
    float egg_vertical_speed;
    float egg_heading;
};

constexpr std::int32_t k_egg_effect = 195;
constexpr std::int32_t k_kind25_mark_lay = 1;
constexpr float k_kind25_height = 7.0f;
constexpr float k_kind25_reach = 4.5f; // flat
constexpr std::int32_t k_kind25_actor_limit = 40;
constexpr EnemyWalk k_kind25_walk = {
    .base = 90, .span = 420, .stand_chance = 300, .stand_beyond = 3.5f, .stand_base = 90, .stand_span = 420};
// The egg: laid behind and below the layer, it falls under gravity drifting along its heading,
// rests where it meets the map and hatches at count 64 on a floor.
constexpr float k_egg_behind = 1.2f;
constexpr float k_egg_below = 0.3f;
constexpr std::uint32_t k_egg_ticks = 132;
constexpr std::uint32_t k_egg_hatch_count = 64;
constexpr float k_egg_gravity = 0.0098f;
constexpr float k_egg_fastest_fall = -0.98f;
constexpr float k_egg_drift = 0.1f;
constexpr float k_egg_rest = 0.5f; // back from what it met, and above it
constexpr float k_egg_floor_probe = 8.0f;
constexpr float k_egg_floor_normal_y = 0.25f; // steeper is no floor to hatch on
constexpr std::int32_t k_hatch_sound = 362;
// The young: cast 42 two levels below the layer or cast 37 four below, never below level 1.
constexpr std::int32_t k_young_casts[2] = {42, 37};
constexpr std::int32_t k_young_levels_below[2] = {2, 4};

void kind25_start(GoActor& actor)
{
    actor.ai.words<Kind25Words>().base_hover_height = actor.ai.hover_params.hover_height;
}

GoEffect* held_egg(const Kind25Words& words)
{
    GoEffect* egg = words.egg.get();
    return egg != nullptr && !(egg->flags & GO_FLAG_DEAD) ? egg : nullptr;
}

// At once when close, else by a small chance within its flat reach.
void kind25_attack(GoActor& actor)
{
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || !enemy_ready(actor)) return;
    const bool near = enemy_distance(actor) < ENEMY_CLOSE_REACH ||
                      (enemy_flat_distance(actor) < k_kind25_reach && enemy_per_mille(20));
    if (near && enemy_facing_within(actor, ENEMY_FACING_45)) enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 90, 120);
}

void kind25_fight(GoActor& actor, const Kind25Words& words)
{
    enemy_choose_walk(actor, k_kind25_walk);
    actor.ai.hover_params.hover_height = k_kind25_height;
    if (enemy_give_up(actor)) return;
    if (held_egg(words) == nullptr && enemy_live_actors() < k_kind25_actor_limit) kind25_attack(actor);
}

void kind25_lay(GoActor& actor, Kind25Words& words)
{
    const float behind = actor.attack_facing + k_pi;
    const D3DXVECTOR3 at = actor_position(actor) +
                           D3DXVECTOR3(k_egg_behind * std::cos(behind), -k_egg_below, k_egg_behind * std::sin(behind));
    words.egg_heading = actor.facing + k_pi;
    GoEffect* egg = enemy_start_effect(actor, k_egg_effect, {.point = at, .in_water = 0});
    if (egg == nullptr) return;
    words.egg = ObjHandle<GoEffect>(egg);
    words.egg_vertical_speed = -k_egg_gravity;
    words.egg_count = k_egg_ticks;
}

void place_egg(GoEffect& egg, const D3DXVECTOR3& at)
{
    egg.world._41 = at.x;
    egg.world._42 = at.y;
    egg.world._43 = at.z;
}

D3DXVECTOR3 unit(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 u;
    D3DXVec3Normalize(&u, &v);
    return u;
}

bool meets_map(const D3DXVECTOR3& at, const D3DXVECTOR3& step, HitSegment& met)
{
    return enemy_segment_hit_a(at, step + k_egg_rest * unit(step), met);
}

// A tick of the fall: on along its step unless the map lies within half a unit beyond it, where it
// comes to rest, back from what it met and above it. A wall it drifts into stops its drift, so that
// it falls on down the wall: resting above the face, it climbed it half a unit a tick, over the top
// and out of its layer's hall.
void kind25_fly_egg(GoEffect& egg, Kind25Words& words)
{
    words.egg_vertical_speed = std::max(words.egg_vertical_speed - k_egg_gravity, k_egg_fastest_fall);
    const D3DXVECTOR3 fall(0.0f, words.egg_vertical_speed, 0.0f);
    const D3DXVECTOR3 drift(std::cos(words.egg_heading) * k_egg_drift, 0.0f,
                            std::sin(words.egg_heading) * k_egg_drift);
    const D3DXVECTOR3 at = matrix_position(egg.world);
    D3DXVECTOR3 step = fall + drift;
    HitSegment met;
    bool met_map = meets_map(at, step, met);
    if (met_map && met.triangle.normal.y <= k_egg_floor_normal_y) {
        step = fall;
        met_map = meets_map(at, step, met);
    }
    if (!met_map) {
        place_egg(egg, at + step);
        return;
    }
    words.egg_vertical_speed = 0.0f;
    D3DXVECTOR3 rest = met.hit_point - k_egg_rest * unit(step);
    rest.y = met.hit_point.y + k_egg_rest;
    place_egg(egg, rest);
}

bool floor_under(const D3DXVECTOR3& from, bool (*segment_hit)(const D3DXVECTOR3&, const D3DXVECTOR3&, HitSegment&))
{
    HitSegment met;
    return segment_hit(from, D3DXVECTOR3(0.0f, -k_egg_floor_probe, 0.0f), met) &&
           met.triangle.normal.y > k_egg_floor_normal_y;
}

// Only on a floor close below, in both the walking and the shots' meshes, does the young come out.
void kind25_hatch(GoActor& layer, const GoEffect& egg)
{
    const D3DXVECTOR3 at = matrix_position(egg.world);
    const D3DXVECTOR3 probe = at + D3DXVECTOR3(0.0f, k_egg_rest, 0.0f);
    if (!floor_under(probe, enemy_segment_hit_a) || !floor_under(probe, enemy_segment_hit)) return;
    const std::size_t which = static_cast<std::size_t>(enemy_value() & 1);
    const std::int32_t level = std::max(1, layer.status.level - k_young_levels_below[which]);
    if (GoActor* young = actor_spawn_by_cast(k_young_casts[which], at, 0, level)) {
        young->ai.state = ACTOR_AI_INIT;
        young->status.exp *= 0.5f;
        young->status.gold /= 4;
    }
    const D3DXVECTOR3 from = actor_position(layer);
    sound_play_at(k_hatch_sound, from.x, from.y, from.z);
}

// ---- Kind 26 --------------------------------------------------------------------------------------

struct Kind26Words {
    std::int32_t height_timer;
    std::int32_t high; // 0 or 1
    float base_rise;
    float base_sink;
};

constexpr std::int32_t k_kind26_mark_shot = 1;
constexpr float k_kind26_rise = 0.025f;
constexpr float k_kind26_sink_factor = 2.0f; // of its row's
constexpr float k_kind26_reach = 6.0f;

void kind26_start(GoActor& actor)
{
    Kind26Words& words = actor.ai.words<Kind26Words>();
    EnemyHoverParams& hover = actor.ai.hover_params;
    hover.rise_speed = words.base_rise = k_kind26_rise;
    hover.sink_speed = words.base_sink = k_kind26_sink_factor * hover.sink_speed;
}

// It strikes only at a target below it; its chance is drawn before it asks whether it is ready.
void kind26_fight(GoActor& actor, float reach_distance)
{
    ActorAi& ai = actor.ai;
    ai.hover_params.hover_height = enemy_dropper_height(reach_distance < k_kind26_reach);
    enemy_choose_walk(actor, ENEMY_DROPPER_WALK);
    if (enemy_give_up(actor)) return;
    if (enemy_target_below(actor) && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) &&
        (reach_distance < ENEMY_CLOSE_REACH || (reach_distance < k_kind26_reach && enemy_per_mille(120))) &&
        enemy_ready(actor))
        enemy_dropper_attack(actor);
    if (ai.cooldown == 0) ai.cooldown = 2;
}

} // namespace

void actor_kind13_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind13Words& words = actor.ai.words<Kind13Words>();
    if (enemy_action_playing(actor, ACTOR_ACTION_HURT)) words.hurt_pause = k_kind13_hurt_pause;
    if (words.hurt_pause > 0) {
        --words.hurt_pause;
        return;
    }
    kind13_burn(actor);
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    if (enemy_start_or_idle(actor, kind13_start)) {
        if (idle && actor.ai.command_timer == 0) kind13_wander_anew(actor, words);
        return;
    }
    if (actor.ai.move_command == ACTOR_CMD_HOLD)
        kind13_rush(actor, words);
    else
        kind13_wander(actor, words);
}

void actor_kind13_defeat(GoActor& actor)
{
    Kind13Words& words = actor.ai.words<Kind13Words>();
    if (words.defeat_count >= k_kind13_fall_ticks) {
        enemy_defeat_step(actor);
        return;
    }
    if (words.defeat_count == 0) {
        actor_defeat_update(actor);
        actor.flying = 0;
        actor.ai.walk_mode = 0;
        actor.ai.turn_delay = 0;
        actor.ai.move_command = ACTOR_CMD_STOP_TURN;
        actor.walk_speed = 0.0f;
        actor.rotation._41 = 0.0f;
        actor.rotation._43 = 0.0f;
        const float a = math_rand_range(-k_kind13_fling, k_kind13_fling);
        const float b = math_rand_range(-k_kind13_fling, k_kind13_fling);
        actor.push_velocity += D3DXVECTOR3(a, k_kind13_fling_rise, b);
        actor.move_speed_x = a;
        actor.move_speed_z = b;
        enemy_hop(actor, k_kind13_fling_rise); // the triple's middle word, off the ground
    } else {
        if (words.defeat_count % k_kind13_flash_period == 0)
            actor_set_color_blend_a(actor, Vec3{192.0f, 192.0f, 192.0f}, Vec3{0.0f, 0.0f, 0.0f}, 0.075f, 0);
        if (words.defeat_count == k_kind13_cry_count) {
            const D3DXVECTOR3 at = actor_position(actor);
            sound_play_at(k_kind13_cry_sound, at.x, at.y, at.z);
        }
        actor.move_speed_x += actor.push_velocity.x;
        actor.move_speed_z += actor.push_velocity.z;
    }
    ++words.defeat_count;
}

void actor_kind15_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    kind15_burn(actor, actor.ai.words<Kind15Words>());
    if (!enemy_start_or_idle(actor)) kind15_fight(actor);
    enemy_step_hop(actor, 0.35f, 1.75f, 0.175f);
}

void actor_kind19_think(GoActor& actor)
{
    Kind19Words& words = actor.ai.words<Kind19Words>();
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    kind19_mines(actor, words);
    if (actor.ai.state == ACTOR_AI_SURPRISED) {
        words.drop_phase = 0;
        words.drop_cooldown = 0;
    }
    if (!enemy_start_or_idle(actor, kind19_start)) kind19_fight(actor, words);
}

void actor_kind22_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, kind22_start)) kind22_fight(actor);
    if (actor.script.mark == 1) kind22_spray(actor, actor.ai.words<Kind22Words>());
}

void actor_kind25_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind25Words& words = actor.ai.words<Kind25Words>();
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    if (idle) actor.ai.hover_params.hover_height = k_kind25_height;
    if (!enemy_start_or_idle(actor, kind25_start)) kind25_fight(actor, words);
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && actor.script.mark == k_kind25_mark_lay)
        kind25_lay(actor, words);
}

void actor_kind25_after_steps(GoActor& actor)
{
    if (!g_whole_tick) return;
    Kind25Words& words = actor.ai.words<Kind25Words>();
    GoEffect* egg = held_egg(words);
    if (egg == nullptr || words.egg_count == 0) {
        words.egg = {};
        return;
    }
    --words.egg_count;
    if (words.egg_vertical_speed != 0.0f) kind25_fly_egg(*egg, words);
    if (words.egg_count == k_egg_hatch_count) kind25_hatch(actor, *egg);
    // Let go, it ends by itself.
    if (words.egg_count == 0) words.egg = {};
}

void actor_kind26_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind26Words& words = actor.ai.words<Kind26Words>();
    const float reach_distance = enemy_dropper_reach(actor, actor.ai.hover_floor);
    enemy_height_choice(words.height_timer, words.high);
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    const bool alert = !enemy_start_or_idle(actor, kind26_start);
    if (idle) actor.ai.hover_params.hover_height = enemy_dropper_height(words.high == 1);
    if (alert) kind26_fight(actor, reach_distance);
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && actor.script.mark == k_kind26_mark_shot)
        enemy_drop_shot(actor);
    enemy_dropper_hold_height(actor, words.base_rise, words.base_sink);
}
