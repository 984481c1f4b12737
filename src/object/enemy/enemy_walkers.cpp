// The melee walkers: kinds that walk or run up to their target and strike it, each with one trait
// of its own. Kind 3 is the pattern the others vary.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_sound.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_quarter_turn = std::numbers::pi_v<float> / 4.0f;
constexpr float k_give_up_distance = 15.0f;
constexpr float k_close_reach = 0.75f;
constexpr std::int32_t k_action_attack = 7;

constexpr std::int32_t k_command_stop = 2;
constexpr std::int32_t k_command_walk_to_target = 16;
constexpr std::int32_t k_command_run_to_target = 0x400;
constexpr std::int32_t k_command_run = 0x800;
constexpr std::int32_t k_state_idle = 1;
constexpr std::int32_t k_state_alert = 2;
constexpr std::int32_t k_target_set_point = 4;

// A walk choice: run at the target, or with a chance, beyond a distance, stand a while.
struct WalkChoice {
    std::int32_t run_base, run_span;
    float stand_beyond;
    std::int32_t stand_base, stand_span;
};
constexpr WalkChoice k_walk_choice = {30, 30, 5.0f, 30, 30};

// An attack by the family pattern: at once within 0.75, with a chance within the reach.
struct MeleeAttack {
    float reach;
    std::int32_t chance; // per mille
    std::int32_t ticks;
    std::int32_t cooldown_span;
};

bool attack_playing(const GoActor& actor)
{
    return actor.script.current_action == k_action_attack;
}

void choose_walk(GoActor& actor, const WalkChoice& choice)
{
    if (actor.ai.move_command != 0) return;
    enemy_set_move(actor, k_command_run_to_target, enemy_duration(choice.run_base, choice.run_span));
    if (enemy_per_mille(70) && enemy_distance(actor) > choice.stand_beyond)
        enemy_set_move(actor, k_command_stop, enemy_duration(choice.stand_base, choice.stand_span));
}

bool give_up(GoActor& actor)
{
    if (enemy_distance(actor) <= k_give_up_distance) return false;
    actor_ai_set_idle(actor);
    return true;
}

// The two attack branches; true when one applied, started or not.
bool melee_attack(GoActor& actor, const MeleeAttack& attack)
{
    const float distance = enemy_distance(actor);
    if (attack_playing(actor) || distance >= attack.reach) return false;
    const bool close = distance < k_close_reach;
    if (enemy_ready(actor) && (close || enemy_per_mille(attack.chance)) &&
        enemy_facing_within(actor, k_quarter_turn))
        enemy_start_attack(actor, k_action_attack, attack.ticks, attack.cooldown_span);
    return true;
}

// The first 24 ticks of an attack's stop carry a push that fades from 0.05 to nothing.
void lunge(GoActor& actor)
{
    constexpr std::int32_t k_lunge_end = 51;
    constexpr float k_lunge_ticks = 24.0f;
    constexpr float k_lunge_speed = 0.05f;
    const std::int32_t timer = actor.ai.command_timer;
    D3DXVECTOR3& push = actor.push_velocity;
    const float length_sq = D3DXVec3Dot(&push, &push);
    if (timer <= k_lunge_end || length_sq <= 0.000025f) return;
    push *= (static_cast<float>(timer - k_lunge_end) / k_lunge_ticks) * k_lunge_speed / std::sqrt(length_sq);
}

// States 0 and 1 of every walker; true when the state work is done.
bool start_or_idle(GoActor& actor)
{
    if (actor.ai.state == 0) {
        enemy_ai_start(actor);
        return true;
    }
    if (actor.ai.state == k_state_idle) actor_ai_idle(actor);
    return actor.ai.state != k_state_alert;
}

void step_hop(GoActor& actor, float height, float extra, float speed)
{
    if (actor_probe_step_ahead(actor, height, extra) && actor.on_ground) enemy_hop(actor, speed);
}

// ---- Kind 5 ---------------------------------------------------------------------------------------

constexpr WalkChoice k_kind05_walk = {20, 20, 4.0f, 30, 30};
constexpr MeleeAttack k_kind05_attack = {3.15f, 90, 65, 25};

void kind05_fight(GoActor& actor)
{
    choose_walk(actor, k_kind05_walk);
    if (!give_up(actor)) melee_attack(actor, k_kind05_attack);
}

// A detour 1.2 rad to the right of where it wants to go, toward a point 30 units off.
void kind05_start_detour(GoActor& actor, Kind05Words& words)
{
    constexpr float k_turn = 1.2f;
    constexpr float k_reach = 30.0f;
    D3DXVECTOR3 way = actor.ai.move_vector;
    if (D3DXVec3Dot(&way, &way) < 0.000001f) way = go_velocity(actor);
    const Vec3 turned{way.x * std::cos(k_turn) + way.z * std::sin(k_turn), way.y,
                      way.z * std::cos(k_turn) - way.x * std::sin(k_turn)};
    Vec3 direction;
    vec3_normalize(direction, turned);
    actor.ai.target_mode = k_target_set_point;
    actor.ai.set_point = actor_position(actor) + k_reach * vec3_to_d3dx(direction);
    words.detour_count = 20;
}

void kind05_stuck_test(GoActor& actor, Kind05Words& words)
{
    constexpr float k_stuck_move = 0.0005f;
    constexpr std::uint32_t k_stuck_most = 5;
    const D3DXVECTOR3 at = actor_position(actor);
    float moved =
        (at.x - words.last_x) * (at.x - words.last_x) + (at.z - words.last_z) * (at.z - words.last_z);
    if (words.elapsed > 0.0f && words.elapsed < 1.0f) moved /= words.elapsed;
    if (moved < k_stuck_move)
        words.stuck_count = std::min(words.stuck_count + 1, k_stuck_most);
    else if (words.stuck_count > 0)
        --words.stuck_count;
    words.last_x = at.x;
    words.last_z = at.z;
    if (words.stuck_count > 4 && enemy_value() % 100 < 30) kind05_start_detour(actor, words);
}

// ---- Kind 10 --------------------------------------------------------------------------------------

void kind10_store_bases(GoActor& actor)
{
    Kind10Words& words = actor.ai.words<Kind10Words>();
    words.base_hover_height = actor.ai.hover_params.height;
    words.base_turn_rate = actor.ai.move_params.turn_rate;
    words.base_speed = actor.ai.move_params.base_speed;
}

// Nearer the target it flies lower and turns faster, and walks faster at it.
void kind10_adjust(GoActor& actor, float distance)
{
    const Kind10Words& words = actor.ai.words<Kind10Words>();
    ActorAi& ai = actor.ai;
    ai.hover_params.height = words.base_hover_height;
    ai.move_params.turn_rate = words.base_turn_rate;
    ai.move_params.base_speed = words.base_speed;
    if (distance < 5.0f) {
        ai.hover_params.height *= 0.7f;
        ai.move_params.turn_rate *= 1.75f;
    }
    if (ai.move_command == k_command_walk_to_target) ai.move_params.base_speed *= 1.75f;
}

void kind10_choose_walk(GoActor& actor, float distance)
{
    if (actor.ai.move_command != 0) return;
    const std::int32_t command = distance < 5.0f ? k_command_run_to_target : k_command_walk_to_target;
    enemy_set_move(actor, command, enemy_duration(45, 60));
    if (enemy_per_mille(300) && distance > 4.5f)
        enemy_set_move(actor, k_command_stop, enemy_duration(45, 60));
}

void kind10_attack(GoActor& actor, float distance)
{
    if (distance < k_close_reach && !attack_playing(actor) && enemy_ready(actor))
        enemy_start_attack(actor, k_action_attack, 70, 20);
    if (distance < 2.75f && !attack_playing(actor) && enemy_ready(actor) && enemy_per_mille(999))
        enemy_start_attack(actor, k_action_attack, 70, 20);
}

// ---- Kind 18 --------------------------------------------------------------------------------------

constexpr MeleeAttack k_kind18_attack = {3.0f, 90, 45, 15};

// An attack branch whose cooldown runs skips the rest of the fight; true then.
bool kind18_attack(GoActor& actor)
{
    const float distance = enemy_distance(actor);
    if (attack_playing(actor) || distance >= k_kind18_attack.reach) return false;
    if (actor.ai.cooldown != 0) return true;
    melee_attack(actor, k_kind18_attack);
    return false;
}

void kind18_rechoose(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    if (ai.command_timer != 0) return;
    if (ai.move_command != k_command_stop) {
        if (enemy_per_mille(70))
            enemy_set_move(actor, k_command_stop, enemy_duration(30, 30));
        else
            ai.command_timer = 30;
    } else {
        enemy_set_move(actor, k_command_run_to_target, enemy_duration(30, 30));
    }
    ai.cooldown = 5;
}

// Away from a hero that moves aslant of the world's axes.
bool kind18_hero_circles(const GoActor& actor)
{
    if (enemy_distance(actor) >= 6.0f || g_player == nullptr || !g_player->on_ground) return false;
    const D3DXVECTOR3 velocity = go_velocity(*g_player);
    return velocity.x != 0.0f && velocity.z != 0.0f;
}

void kind18_back_hop(GoActor& actor)
{
    constexpr float k_away = 0.3f;
    constexpr float k_rise = 0.15f;
    const Vec3 from_target{-actor.ai.target_vector.x, 0.0f, -actor.ai.target_vector.z};
    Vec3 away;
    vec3_normalize(away, from_target);
    actor.push_velocity = k_away * vec3_to_d3dx(away);
    enemy_hop(actor, k_rise);
    actor.previous_vertical_speed = k_rise;
    actor.ai.cooldown = 30;
}

void kind18_fight(GoActor& actor)
{
    choose_walk(actor, k_walk_choice);
    if (give_up(actor) || kind18_attack(actor) || actor.ai.cooldown != 0) return;
    kind18_rechoose(actor);
    if (actor.ai.command_timer % 5 == 0 && kind18_hero_circles(actor) && enemy_per_mille(50))
        kind18_back_hop(actor);
}

// ---- Kind 21 --------------------------------------------------------------------------------------

constexpr WalkChoice k_kind21_walk = {60, 60, 5.25f, 60, 60};
constexpr MeleeAttack k_kind21_attack = {3.5f, 90, 75, 30};
constexpr std::int32_t k_kind21_cooldown_extra = 30; // its cooldown starts at 105, past the stop

void kind21_fight(GoActor& actor)
{
    choose_walk(actor, k_kind21_walk);
    if (give_up(actor)) return;
    const std::int32_t cooldown = actor.ai.cooldown;
    if (melee_attack(actor, k_kind21_attack)) {
        if (actor.ai.cooldown != cooldown) actor.ai.cooldown += k_kind21_cooldown_extra;
    } else if (actor.ai.cooldown == 0) {
        actor.ai.cooldown = 5;
    }
}

D3DXVECTOR3 next_position(const GoActor& actor)
{
    return actor_position(actor) + go_velocity(actor);
}

bool hop_candidate(const GoActor& actor, const GoActor& other)
{
    if (&other == &actor || &other == g_camera_focus || &other == g_player || (other.flags & GO_FLAG_DEAD) ||
        other.status.hp < 1.0f)
        return false;
    const D3DXVECTOR3 apart = next_position(other) - next_position(actor);
    return D3DXVec3Dot(&apart, &apart) < 1.0f;
}

// Over the first fellow in the pool whose next step meets its own.
bool kind21_hop_over_fellow(GoActor& actor)
{
    constexpr float k_hop_push = 0.15f;
    const std::int32_t command = actor.ai.move_command;
    if (!enemy_per_mille(40) || (command != k_command_run_to_target && command != k_command_run))
        return false;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        const auto& other = *static_cast<const GoActor*>(g_pool_actor.active[i]);
        if (!hop_candidate(actor, other)) continue;
        actor.push_velocity.x += std::cos(actor.facing) * k_hop_push;
        actor.push_velocity.z += std::sin(actor.facing) * k_hop_push;
        return true;
    }
    return false;
}

void kind21_hop(GoActor& actor)
{
    constexpr std::int32_t k_hop_sound = 344;
    enemy_hop(actor, 0.3f);
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_hop_sound, at.x, at.y, at.z);
}

} // namespace

void actor_kind03_think(GoActor& actor)
{
    constexpr MeleeAttack k_attack = {2.5f, 100, 75, 60};
    if (actor.stun != 0 || start_or_idle(actor)) return;
    choose_walk(actor, k_walk_choice);
    if (give_up(actor) || melee_attack(actor, k_attack)) return;
    lunge(actor);
}

void actor_kind05_before_steps(GoActor& actor)
{
    actor.ai.words<Kind05Words>().elapsed += g_frame_step;
}

void actor_kind05_think(GoActor& actor)
{
    Kind05Words& words = actor.ai.words<Kind05Words>();
    if (actor.ai.state != 0) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (actor.ai.state == 0) {
        enemy_ai_start(actor);
        words.kept_point = actor_position(actor);
    } else if (!start_or_idle(actor)) {
        kind05_fight(actor);
    }
    step_hop(actor, 0.25f, 1.5f, 0.15f);
    if ((words.detour_count & 1) == 0 && actor.ai.walk_mode != 0) kind05_stuck_test(actor, words);
    if (words.detour_count != 0) {
        --words.detour_count;
        actor.ai.target_mode = words.detour_count != 0 ? k_target_set_point : 0;
    }
    words.elapsed = 0.0f;
}

void actor_kind10_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (actor.ai.state == 0) {
        enemy_ai_start(actor);
        kind10_store_bases(actor);
        return;
    }
    if (start_or_idle(actor)) return;
    const float distance = enemy_distance(actor);
    kind10_adjust(actor, distance);
    kind10_choose_walk(actor, distance);
    if (!give_up(actor)) kind10_attack(actor, distance);
}

void actor_kind18_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (!start_or_idle(actor)) kind18_fight(actor);
    step_hop(actor, 0.5f, 3.0f, 0.3f);
}

void actor_kind21_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (!start_or_idle(actor)) kind21_fight(actor);
    if (!actor.on_ground) return;
    if (kind21_hop_over_fellow(actor) || actor_probe_step_ahead(actor, 0.25f, 3.0f)) kind21_hop(actor);
}
