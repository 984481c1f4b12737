// The leapers: fighters that move by leaping. Kind 36 duels: it squares up to the hero, leaps at it
// steering in the air (away when it would land beside a hero who swings or jumps, else toward it),
// then circles it, hopping back from its blows and striking when it stands open. Kind 56 walks and
// jumps gaps, steps, ledges where the hero stands and the hero's casts, and leaps backward away
// from a close hero.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_scene.h"

#include <algorithm>
#include <cmath>

namespace {

std::int32_t difficulty()
{
    return scene_difficulty_index();
}

// ---- Kind 36 --------------------------------------------------------------------------------------

struct Kind36Words {
    EnemyDuelWords duel;
    D3DXVECTOR3 kept_point; // of the exit keep-out
};

// Its leap's steering: where the push carries it in 40 ticks, and within 6.0 of the hero there.
constexpr float k_landing_ticks = 40.0f;
constexpr float k_landing_near_sq = 36.0f;
constexpr float k_overshoot_ticks = 20.0f;
constexpr float k_evade_brake = 0.125f, k_evade_side = 0.15f;
constexpr float k_home_brake = 0.0625f, k_home_pull = 0.05f;
constexpr float k_home_most = 0.75f;
constexpr float k_hero_rising = -0.1f; // a hero in the air above this vertical speed jumps at it
// Its answers while circling.
constexpr float k_level = 2.0f;     // the height within which the hero's casts send it back
constexpr float k_too_far = 9.0f;   // from the hero: back to squaring up
constexpr float k_hop_reach = 6.0f; // the hero's swings within it are hopped from
constexpr std::int32_t k_stay_chance = 300;
constexpr std::int32_t k_hop_cooldown = 60, k_hop_cooldown_span = 30, k_hop_cooldown_step = 15;
constexpr std::int32_t k_open_chance = 60;
constexpr std::int32_t k_strike_cooldown = 120, k_strike_cooldown_span = 50, k_strike_cooldown_step = 25;
constexpr std::int32_t k_pass_cooldown = 90, k_pass_cooldown_span = 30, k_pass_cooldown_step = 30;

EnemyDuel kind36_duel()
{
    return {.leap_push = 0.8f,
            .pass_cooldown_base = k_pass_cooldown - k_pass_cooldown_step * difficulty(),
            .pass_cooldown_span = k_pass_cooldown_span,
            .range_gated_by = {},
            .range_factor = 1.0f};
}

void kind36_start(GoActor& actor)
{
    Kind36Words& words = actor.ai.words<Kind36Words>();
    enemy_duel_start(actor, words.duel);
    words.kept_point = actor_position(actor);
}

// The hero swings at where it would land, or jumps at it.
bool hero_meets_landing(std::int32_t hero_action)
{
    if (player_action_attacks_in_air(hero_action)) return true;
    return g_player != nullptr && !g_player->on_ground && g_player->vertical_speed > k_hero_rising;
}

// In the air it steers its push: aside from a landing beside a hero who meets it, braking as it
// closes in; else it homes in, speeding up as it closes in. Carried past the hero, or moving away
// from it, each does the other: the turn aside speeds up, the homing brakes.
void kind36_steer(GoActor& actor)
{
    D3DXVECTOR3& push = actor.push_velocity;
    const D3DXVECTOR3& to = actor.ai.target_vector;
    const float dx = to.x - k_landing_ticks * push.x, dz = to.z - k_landing_ticks * push.z;
    const float speed = vec3_length(vec3_from_d3dx(push));
    // The hero straight at its point counts as overshot: nothing to divide by.
    const float to_length = vec3_length(vec3_from_d3dx(to));
    const bool past = to_length == 0.0f || k_overshoot_ticks * speed > to_length;
    const bool away = past || D3DXVec3Dot(&push, &to) < 0.0f;
    if (dx * dx + dz * dz < k_landing_near_sq && hero_meets_landing(enemy_hero_action())) {
        push += (away ? k_evade_brake : -k_evade_brake) * push + k_evade_side * speed * enemy_flat_unit(-to);
        return;
    }
    push += (away ? -k_home_brake : k_home_brake) * push + k_home_pull * speed * enemy_flat_unit(to);
    const float homed = vec3_length(vec3_from_d3dx(push));
    if (homed > k_home_most) push *= k_home_most / homed;
}

// The hero's attacks that it hops back from: all but its bolts.
bool hero_swings(std::int32_t hero_action)
{
    return player_action_attacks(hero_action) && !player_action_casts_bolt(hero_action);
}

void kind36_hop_back(GoActor& actor)
{
    enemy_duel_hop_back(actor);
    actor.ai.cooldown =
        enemy_duration(k_hop_cooldown - k_hop_cooldown_step * difficulty(), k_hop_cooldown_span);
}

void kind36_strike(GoActor& actor)
{
    actor.ai.cooldown =
        enemy_duration(k_strike_cooldown - k_strike_cooldown_step * difficulty(), k_strike_cooldown_span);
    actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
}

// Circling, it answers the hero: a cast while level with it, or the hero far off, sends it back to
// squaring up; a swing close by, a hop back, else squaring up; the hero open, a strike, else
// squaring up.
void kind36_answer(GoActor& actor)
{
    EnemyDuelWords& words = actor.ai.words<Kind36Words>().duel;
    enemy_duel_keep_range(actor, kind36_duel(), words);
    const std::int32_t hero_action = enemy_hero_action();
    const float distance = enemy_flat_distance(actor);
    if (std::fabs(actor.ai.target_vector.y) < k_level &&
        (enemy_duel_hero_casts(hero_action) || distance > k_too_far)) {
        enemy_duel_restart(words);
    } else if (distance < k_hop_reach && hero_swings(hero_action)) {
        if (enemy_per_mille(k_stay_chance))
            enemy_duel_restart(words);
        else
            kind36_hop_back(actor);
    } else if ((enemy_per_mille(k_open_chance) && enemy_duel_hero_open(hero_action)) ||
               distance < ENEMY_CLOSE_REACH) {
        if (enemy_per_mille(k_stay_chance))
            enemy_duel_restart(words);
        else
            kind36_strike(actor);
    }
}

// ---- Kind 56 --------------------------------------------------------------------------------------

// The jump modes.
constexpr std::int32_t k_jump_forward = 0;
constexpr std::int32_t k_jump_backward = 1; // asked for, not yet taken off
constexpr std::int32_t k_jump_back_under_way = 2;

constexpr EnemyWalk k_kind56_walk = {.base = 20, .span = 20, .stand_chance = 70, .stand_beyond = 9.0f};
constexpr std::int32_t k_near_stand_chance = 900;
constexpr float k_near_stand_within = 8.0f;
constexpr float k_back_off_within = 6.0f;
constexpr std::int32_t k_back_leap_chance = 400;
constexpr std::int32_t k_back_leap_ticks = 30;
constexpr std::int32_t k_run_away = 20, k_run_away_span = 20;
constexpr EnemyMelee k_kind56_attack = {
    .reach = 8.0f, .chance = 90, .ticks = 65, .cooldown_span = 25, .facing_first = true};
constexpr float k_dodge_within = 11.0f;
constexpr float k_gap_target_below = -0.5f; // no gap is jumped toward a target lower than this
constexpr float k_ledge_target_above = 2.0f;
constexpr float k_step_height = 0.4f, k_step_extra = 3.3f;
constexpr std::int32_t k_mark_take_off = 1;
constexpr float k_take_off_speed = 0.33f;
constexpr float k_take_off_push = 0.15f;
constexpr float k_back_leap_push = 0.6f;
constexpr float k_back_leap_turn = 1.0f;
constexpr float k_run_away_run = 1.2f;           // x the saved run factor
constexpr float k_stuck_move = 0.01f;            // squared, horizontal
constexpr std::uint32_t k_stuck_before_turn = 2; // held-up thinks; the next one turns it back

void kind56_start(GoActor& actor)
{
    Kind56Words& words = actor.ai.words<Kind56Words>();
    const EnemyMoveParams& move = actor.ai.move_params;
    words.saved_base_speed = move.move_factor;
    words.locked_facing = actor.facing;
    words.saved_turn_rate = move.turn_rate;
    words.saved_run_factor = move.run_speed;
    words.kept_point = words.last_kept_point = actor_position(actor);
}

// A fresh walk; near the hero most often a stand, and close by a leap backward or a run away.
void kind56_choose_move(GoActor& actor, Kind56Words& words)
{
    ActorAi& ai = actor.ai;
    if (!enemy_choose_walk(actor, k_kind56_walk)) return;
    ai.target_mode = ACTOR_AIM_TARGET;
    const float distance = enemy_distance(actor);
    if (ai.move_command != ACTOR_CMD_STOP) {
        if (!enemy_per_mille(k_near_stand_chance) || distance >= k_near_stand_within) return;
        enemy_set_move(actor, ACTOR_CMD_STOP,
                       enemy_duration(k_kind56_walk.stand_base, k_kind56_walk.stand_span));
    }
    if (distance >= k_back_off_within) return;
    if (enemy_per_mille(k_back_leap_chance) && actor.on_ground) {
        enemy_set_move(actor, ACTOR_CMD_STOP_TURN, k_back_leap_ticks);
        actor.script.RequestAction(ACTOR_ACTION_JUMP, false);
        words.jump_mode = k_jump_backward;
    } else {
        enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(k_run_away, k_run_away_span));
        ai.target_mode = ACTOR_AIM_AWAY;
    }
}

void kind56_fight(GoActor& actor, Kind56Words& words)
{
    kind56_choose_move(actor, words);
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind56_attack);
}

// Chasing the hero: across a gap it can clear (never toward a hero below it), else up onto a ledge
// where the hero stands.
bool kind56_leaps_over(const GoActor& actor)
{
    const float rise = actor.ai.target_vector.y;
    const EnemyGap gap = rise > k_gap_target_below ? enemy_gap_ahead(actor) : ENEMY_GAP_NONE;
    if (gap != ENEMY_GAP_NONE) return gap == ENEMY_GAP_CLEARABLE;
    return rise > k_ledge_target_above && g_player != nullptr && g_player->on_ground &&
           enemy_ledge_to_land(actor);
}

void kind56_jump_decision(GoActor& actor, Kind56Words& words)
{
    if (!enemy_jump_open(actor)) return;
    const bool dodge = enemy_distance(actor) < k_dodge_within && enemy_hero_casting();
    const bool jump = dodge || (actor.ai.state == ACTOR_AI_ALERT && kind56_leaps_over(actor));
    if (!jump && !actor_probe_step_ahead(actor, k_step_height, k_step_extra)) return;
    actor.script.RequestAction(ACTOR_ACTION_JUMP, false);
    // A bolt on its way cuts its own swing short.
    if (dodge && enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) actor.script.SetAction(ACTOR_ACTION_JUMP);
    words.locked_facing = actor.facing;
}

// Backward it leaps away from the hero, turned up to a radian either way, at half the height.
void kind56_take_off(GoActor& actor, Kind56Words& words)
{
    enemy_hop(actor, k_take_off_speed);
    if (words.jump_mode != k_jump_backward) {
        actor.push_velocity += enemy_ahead(actor, k_take_off_push) - actor_position(actor);
        return;
    }
    const float turn = math_rand_range(-k_back_leap_turn, k_back_leap_turn);
    const D3DXVECTOR3 toward = enemy_flat_unit(enemy_turned(actor.ai.target_vector, turn));
    words.jump_mode = k_jump_back_under_way;
    actor.push_velocity -= k_back_leap_push * toward;
    actor.vertical_speed *= 0.5f;
}

// Crouched it turns but stays put; from the mark on a forward jump flies straight along the
// locked facing, while a backward one keeps turning to the hero.
void kind56_leap(GoActor& actor, Kind56Words& words)
{
    EnemyMoveParams& move = actor.ai.move_params;
    const std::int32_t mark = actor.script.mark;
    const bool jumping = enemy_action_playing(actor, ACTOR_ACTION_JUMP);
    if (jumping && mark != 0 && words.jump_mode != k_jump_back_under_way) {
        move.move_factor = words.saved_base_speed;
        move.turn_rate = 0.0f;
        actor.facing = words.locked_facing;
    } else {
        move.move_factor = jumping ? 0.0f : words.saved_base_speed;
        move.turn_rate = words.saved_turn_rate;
        words.locked_facing = actor.facing;
    }
    if (jumping && actor.on_ground && mark == k_mark_take_off) kind56_take_off(actor, words);
    if (words.jump_mode == k_jump_back_under_way && actor.on_ground) words.jump_mode = k_jump_forward;
}

// Running away it runs faster; running without getting anywhere, it turns back to the hero.
void kind56_run_away(GoActor& actor, Kind56Words& words)
{
    ActorAi& ai = actor.ai;
    const bool away = ai.target_mode == ACTOR_AIM_AWAY;
    ai.move_params.run_speed = words.saved_run_factor * (away ? k_run_away_run : 1.0f);
    if (!away || !enemy_action_playing(actor, ACTOR_ACTION_RUN)) return;
    const D3DXVECTOR3 at = actor_position(actor);
    const float dx = at.x - words.last_kept_point.x, dz = at.z - words.last_kept_point.z;
    if (dx * dx + dz * dz < k_stuck_move) {
        if (words.stuck >= k_stuck_before_turn) ai.target_mode = ACTOR_AIM_TARGET;
        ++words.stuck;
    } else if (words.stuck > 0) {
        --words.stuck;
    }
}

} // namespace

void actor_kind36_think(GoActor& actor)
{
    Kind36Words& words = actor.ai.words<Kind36Words>();
    ActorAi& ai = actor.ai;
    if (ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (ai.state == ACTOR_AI_INIT) {
        enemy_ai_start(actor);
        kind36_start(actor);
        return;
    }
    if (ai.state == ACTOR_AI_IDLE) enemy_duel_watch(actor, words.duel);
    if (ai.state != ACTOR_AI_ALERT) return;
    enemy_duel_pass(actor, kind36_duel(), words.duel, kind36_steer, kind36_answer);
    enemy_give_up(actor);
}

void actor_kind56_think(GoActor& actor)
{
    Kind56Words& words = actor.ai.words<Kind56Words>();
    words.last_kept_point = words.kept_point;
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, kind56_start)) kind56_fight(actor, words);
    kind56_jump_decision(actor, words);
    kind56_leap(actor, words);
    kind56_run_away(actor, words);
    words.kept_point = actor_position(actor);
}
