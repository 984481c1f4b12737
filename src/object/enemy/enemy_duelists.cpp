// The guard and counter duelists: walkers that read the hero's actions and answer them. Kind 35
// raises its guard against the hero's blows, counts those it absorbs and bursts out in a counter;
// kind 37 waits until the hero comes near and parries its bolts while it is still far; kind 42
// answers every blow it takes with one of its own; kind 59 backs away from a close hero, meets its
// casts with a turning strike, hops back when hurt and swats bolts as it swings.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_facing_90 = k_pi / 2.0f;

// ---- Kind 35 --------------------------------------------------------------------------------------

struct Kind35Words {
    std::uint32_t absorbed; // blows taken on its guard
    std::int32_t counter_cooldown;
};

constexpr std::int32_t k_action_counter = 300;
constexpr std::int32_t k_guard_mark = 1; // from it on the guard holds
constexpr float k_guard_reach = 5.0f;
constexpr float k_guard_cast_reach = 9.5f;
constexpr std::int32_t k_guard_ticks = 60;
constexpr std::int32_t k_guard_cooldown = 3;
constexpr std::int32_t k_guard_chance = 180;
constexpr std::int32_t k_counter_ticks = 5;
constexpr std::int32_t k_counter_cooldown = 2;
// By difficulty, Normal to Nightmare.
constexpr std::array<std::uint32_t, 3> k_counter_after = {3, 5, 999}; // absorbed blows
constexpr std::array<std::int32_t, 3> k_counter_rest = {120, 60, 5};  // ticks before a new guard
constexpr std::uint32_t k_easy_absorbed = 3;
constexpr float k_burst_scale_min = 1.5f, k_burst_scale_max = 2.0f;
constexpr std::int32_t k_burst_sound = 72;
constexpr EnemyWalk k_kind35_walk = {.base = 20, .span = 20, .stand_beyond = 4.0f};
constexpr EnemyMelee k_kind35_attack = {.reach = 4.5f, .chance = 90, .ticks = 65, .cooldown_span = 25};

// The hero's attacks that its guard answers: all but the plunge.
bool hero_attacks(std::int32_t action)
{
    return player_action_attacks(action) && action != PLAYER_ACTION_PLUNGE;
}

std::size_t difficulty()
{
    return static_cast<std::size_t>(scene_difficulty_index());
}

std::uint32_t counter_threshold()
{
    if (play_flag(GF_EASY)) return 1;
    const std::size_t d = difficulty();
    return d == 0 && play_flag(GF_LOCKED_FIGHT) ? 1 : k_counter_after[d];
}

void kind35_start(GoActor& actor)
{
    actor.cast_flags &= ~ACTOR_CAST_IGNORES_LEDGES;
}

void kind35_raise_guard(GoActor& actor, const Kind35Words& words)
{
    const float distance = enemy_distance(actor);
    const bool in_reach = distance < k_guard_reach || (enemy_hero_casting() && distance < k_guard_cast_reach);
    if (!hero_attacks(enemy_hero_action()) || enemy_action_playing(actor, k_action_counter) ||
        words.counter_cooldown != 0 || !in_reach || !enemy_facing_within(actor, k_facing_90))
        return;
    actor.script.RequestAction(ACTOR_ACTION_GUARD, true);
    enemy_set_move(actor, ACTOR_CMD_STOP, k_guard_ticks);
    actor.ai.cooldown = k_guard_cooldown;
}

// Behind its raised guard it holds until enough blows have struck it, or the guard's time is up,
// and then bursts out.
void kind35_hold_guard(GoActor& actor, Kind35Words& words)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_GUARD)) return;
    if (actor.script.mark == k_guard_mark) actor.guard_byte = 1;
    if (words.absorbed < counter_threshold() && actor.ai.command_timer != 0) return;
    actor.script.RequestAction(k_action_counter, false);
    actor.ai.command_timer = k_counter_ticks;
    actor.ai.cooldown = k_counter_cooldown;
    words.counter_cooldown = k_counter_rest[difficulty()];
}

// A fresh walk may open with its guard up.
void kind35_guard_by_chance(GoActor& actor, const Kind35Words& words)
{
    if (words.counter_cooldown != 0 || !enemy_per_mille(k_guard_chance) ||
        !enemy_facing_within(actor, k_facing_90) || enemy_distance(actor) >= k_guard_cast_reach)
        return;
    actor.script.RequestAction(ACTOR_ACTION_GUARD, false);
    if (!enemy_action_playing(actor, ACTOR_ACTION_GUARD)) return;
    enemy_set_move(actor, ACTOR_CMD_STOP, k_guard_ticks);
    actor.ai.cooldown = k_guard_cooldown;
}

void kind35_fight(GoActor& actor, Kind35Words& words)
{
    if (words.absorbed == 0 || enemy_action_playing(actor, ACTOR_ACTION_GUARD)) {
        kind35_raise_guard(actor, words);
        kind35_hold_guard(actor, words);
    }
    if (enemy_choose_walk(actor, k_kind35_walk) && actor.ai.move_command != ACTOR_CMD_STOP)
        kind35_guard_by_chance(actor, words);
    if (!play_flag(GF_LOCKED_FIGHT) && enemy_give_up(actor)) return;
    enemy_melee_attack(actor, k_kind35_attack);
}

// Blows its guard took count toward the counter; a blow that hurt it, or a swing of its own, sets
// the count back.
void kind35_count_blows(GoActor& actor, Kind35Words& words)
{
    const std::uint32_t events = actor.event_bits;
    const bool burst = (events & ACTOR_EVENT_HIT_BURST) != 0;
    if (actor.guard_byte != 0) {
        if ((events & ACTOR_EVENT_WAS_HIT) != 0 && !burst) {
            ++words.absorbed;
            if (play_flag(GF_EASY)) words.absorbed = std::max(words.absorbed, k_easy_absorbed);
        }
    } else if (burst || enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) {
        const auto floor = static_cast<std::uint32_t>(3 - scene_difficulty_index());
        words.absorbed = std::min(words.absorbed, floor);
        if (words.absorbed > 0) --words.absorbed;
    }
    if (words.counter_cooldown > 0) --words.counter_cooldown;
    if (burst) {
        actor_defeat_drops(actor, k_burst_scale_min, k_burst_scale_max);
        const D3DXVECTOR3 at = actor_position(actor);
        sound_play_at(k_burst_sound, at.x, at.y, at.z);
    }
    actor.event_bits &= ~(ACTOR_EVENT_HIT_BURST | ACTOR_EVENT_WAS_HIT);
}

// ---- Kind 37 --------------------------------------------------------------------------------------

struct Kind37Words {
    std::int32_t near; // the hero has come within its near range
};

constexpr float k_near_range = 6.5f;
constexpr std::int32_t k_kind37_stand = 60;
constexpr std::int32_t k_parry_ticks = 38;
constexpr std::int32_t k_parry_frames[] = {5, 10}; // first and last of the swat
constexpr float k_parry_reach = 1.0f;
constexpr float k_parry_radius_sq = 16.0f;
constexpr float k_battle_z[] = {-4.0f, 7.325f};
constexpr EnemyWalk k_kind37_walk = {
    .base = 60, .span = 0, .stand_chance = 50, .stand_beyond = 6.5f, .stand_base = 60, .stand_span = 0};
constexpr EnemyMelee k_kind37_attack = {
    .reach = 4.0f, .chance = 150, .ticks = 120, .cooldown_extra = 10, .cooldown_span = 30};

void kind37_start(GoActor& actor)
{
    actor.ai.idle_mode = 1;
}

void kind37_idle(GoActor& actor)
{
    enemy_turn_to_target(actor, 1.0f);
    actor.ai.words<Kind37Words>().near = 0;
}

// It stands while the hero is far and walks in once the hero has come near.
void kind37_fight(GoActor& actor, Kind37Words& words)
{
    ActorAi& ai = actor.ai;
    if (enemy_choose_walk(actor, k_kind37_walk) && ai.move_command == ACTOR_CMD_STOP) words.near = 0;
    const float distance = enemy_distance(actor);
    const bool walk_ending = ai.command_timer == 1 || ai.move_command == ACTOR_CMD_RUN_TO;
    if (walk_ending && words.near == 0 && distance > k_near_range)
        enemy_set_move(actor, ACTOR_CMD_STOP, k_kind37_stand);
    else if (distance < k_near_range)
        words.near = 1;
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind37_attack);
}

// From afar it parries a bolt cast at it face to face and swats it out of the air.
void kind37_parry(GoActor& actor, const Kind37Words& words)
{
    if (words.near == 0 && enemy_hero_casting() && actor.ai.cooldown == 0 &&
        enemy_facing_within(actor, ENEMY_FACING_60) && enemy_hero_faces(actor, ENEMY_FACING_60))
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK2, k_parry_ticks, 0);
    const std::int32_t frame = actor.script.frame;
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK2) && frame >= k_parry_frames[0] &&
        frame <= k_parry_frames[1])
        enemy_swat_bolts(enemy_ahead(actor, k_parry_reach), k_parry_radius_sq);
}

// ---- Kind 42 --------------------------------------------------------------------------------------

struct Kind42Words {
    std::int32_t own_attack; // the running cooldown is of an attack it chose itself
    std::uint32_t flinch;    // thinks of its hurt action seen
};

constexpr std::uint32_t k_flinch_most = 15;
constexpr std::int32_t k_kind42_wait = 10;
constexpr std::int32_t k_strike_back_ticks = 90;
constexpr std::int32_t k_strike_back_cooldown = 45, k_strike_back_cooldown_span = 45; // + the ticks
// While its own attack's cooldown is at least this + a draw % span, that attack has just begun.
constexpr std::int32_t k_own_attack_fresh = 330, k_own_attack_fresh_span = 240;
constexpr std::int32_t k_strike_effect = 191;
constexpr std::int32_t k_strike_mark = 1, k_strike_mark_done = 2;
constexpr float k_strike_time_scale = 1.25f;
constexpr float k_strike_scale_min = 0.5f, k_strike_scale_max = 1.0f;
constexpr EnemyMelee k_kind42_attack = {
    .reach = 12.0f, .chance = 50, .ticks = 240, .cooldown_extra = 150, .cooldown_span = 240};

void kind42_face_move(GoActor& actor)
{
    actor_ai_target_point(actor, ACTOR_AIM_TARGET);
    actor_turn_toward(actor.ai.move_vector, actor, actor.ai.move_params.turn_rate);
}

void kind42_idle(GoActor& actor)
{
    actor.ai.words<Kind42Words>().own_attack = 0;
    kind42_face_move(actor);
}

void kind42_fight(GoActor& actor, Kind42Words& words)
{
    ActorAi& ai = actor.ai;
    if (ai.move_command == 0) enemy_set_move(actor, ACTOR_CMD_STOP, k_kind42_wait);
    if (enemy_give_up(actor)) return;
    if (enemy_melee_attack(actor, k_kind42_attack) == ENEMY_MELEE_STARTED) words.own_attack = 1;
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && ai.cooldown == 0) words.own_attack = 0;
}

// A cooldown that holds its blow back: any but its own attack's, or its own just begun.
bool kind42_held_back(const GoActor& actor, const Kind42Words& words)
{
    const std::int32_t cooldown = actor.ai.cooldown;
    if (cooldown == 0) return false;
    return words.own_attack == 0 || cooldown >= enemy_duration(k_own_attack_fresh, k_own_attack_fresh_span);
}

// Past a few thinks of hurt it waits for the hurt to end; hurt long, it cuts the hurt short.
void kind42_strike_back(GoActor& actor, Kind42Words& words)
{
    ActorAi& ai = actor.ai;
    if (ai.state == ACTOR_AI_IDLE) actor_ai_set_alert(actor);
    if (words.flinch < k_flinch_most)
        actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
    else
        actor.script.SetAction(ACTOR_ACTION_ATTACK);
    enemy_set_move(actor, ACTOR_CMD_STOP_TURN, k_strike_back_ticks);
    words.own_attack = 0;
    ai.cooldown = k_strike_back_ticks + enemy_duration(k_strike_back_cooldown, k_strike_back_cooldown_span);
}

void kind42_retaliate(GoActor& actor, Kind42Words& words)
{
    const std::int32_t state = actor.ai.state;
    if (enemy_action_playing(actor, ACTOR_ACTION_HURT) && words.flinch < k_flinch_most) {
        ++words.flinch;
        kind42_face_move(actor);
        return;
    }
    const bool answering = state == ACTOR_AI_IDLE || state == ACTOR_AI_ALERT || words.flinch >= k_flinch_most;
    if (!answering || state == ACTOR_AI_SURPRISED || actor.status.hp < 1.0f ||
        enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || words.flinch == 0 || kind42_held_back(actor, words))
        return;
    kind42_strike_back(actor, words);
}

// Sparks of its blow at a random size, turned as given, at the layer given (-1: its own).
void kind42_sparks(GoActor& actor, std::span<const float> turns, std::int32_t in_water)
{
    const float scale = math_rand_range(k_strike_scale_min, k_strike_scale_max);
    const bool odd = turns.size() > 1 && (enemy_value() & 1) != 0;
    for (const float turn : turns)
        enemy_start_effect(actor, k_strike_effect,
                           {.rotation = {0.0f, turn + (odd ? k_pi / 2.0f : 0.0f), 0.0f},
                            .scale = scale,
                            .power_b = k_strike_time_scale,
                            .in_water = in_water});
    actor.script.mark = k_strike_mark_done;
}

void kind42_strike_effect(GoActor& actor, Kind42Words& words)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || actor.script.mark != k_strike_mark) return;
    words.flinch = 0;
    const float turn[] = {-actor.facing - k_pi / 2.0f};
    kind42_sparks(actor, turn, 0);
}

// ---- Kind 59 --------------------------------------------------------------------------------------

constexpr EnemyWalk k_kind59_walk = {
    .base = 60, .span = 45, .stand_chance = 90, .stand_beyond = 4.0f, .stand_base = 30, .stand_span = 60};
constexpr EnemyMelee k_kind59_attack = {
    .reach = 6.5f, .chance = 80, .ticks = 45, .ticks_span = 30, .cooldown_span = 30};
constexpr EnemyRetreat k_kind59_retreat = {.within = 3.5f,
                                           .timer_span = 30,
                                           .cooldown_span = 60,
                                           .ends_beyond = 6.0f,
                                           .discards_draw = false,
                                           .stuck_most = 2};
constexpr float k_start_snap = 5.0f;   // x the turn rate
constexpr float k_counter_snap = 7.5f; // x the turn rate
constexpr std::int32_t k_hurt_hop_frame = 1;
constexpr std::int32_t k_hurt_hop_chance = 75;
constexpr float k_hurt_hop_push = 0.8f;
constexpr float k_hurt_hop_speed = 0.2f;
constexpr std::int32_t k_swing_swat_frames[] = {2, 6}; // first and last
constexpr float k_swing_swat_reach = 3.0f;
constexpr float k_swing_swat_radius_sq = 9.0f;

void kind59_start(GoActor& actor)
{
    enemy_retreat_bases(actor, actor.ai.words<EnemyRetreatWords>());
}

void kind59_fight(GoActor& actor, EnemyRetreatWords& words)
{
    enemy_choose_walk(actor, k_kind59_walk);
    enemy_retreat_step(actor, k_kind59_retreat, words);
    if (enemy_give_up(actor)) return;
    if (enemy_melee_attack(actor, k_kind59_attack) == ENEMY_MELEE_STARTED) enemy_snap_to_target(actor, k_start_snap);
    enemy_meet_cast(actor, k_kind59_attack, k_facing_90, k_counter_snap);
}

// Hurt, now and then it hops back from its target, a little to one side.
void kind59_hurt_hop(GoActor& actor)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_HURT) || actor.script.frame != k_hurt_hop_frame ||
        !enemy_per_mille(k_hurt_hop_chance))
        return;
    const D3DXVECTOR3& to = actor.ai.target_vector;
    const float side = static_cast<float>(enemy_value() % 100 - 50) / 30.0f;
    const float heading = math_atan2f(to.z, to.x) + side;
    actor.push_velocity -= k_hurt_hop_push * D3DXVECTOR3(std::cos(heading), 0.0f, std::sin(heading));
    if (actor.on_ground) enemy_hop(actor, k_hurt_hop_speed);
}

void kind59_swat(const GoActor& actor)
{
    const std::int32_t frame = actor.script.frame;
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && frame >= k_swing_swat_frames[0] &&
        frame <= k_swing_swat_frames[1])
        enemy_swat_bolts(enemy_ahead(actor, k_swing_swat_reach), k_swing_swat_radius_sq);
}

} // namespace

void actor_kind35_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    actor.guard_byte = 0;
    Kind35Words& words = actor.ai.words<Kind35Words>();
    const bool alert = actor.ai.state == ACTOR_AI_ALERT;
    const bool waiting = enemy_start_or_idle(actor, kind35_start);
    if (!alert) enemy_locked_fight(actor);
    if (!waiting) kind35_fight(actor, words);
    kind35_count_blows(actor, words);
}

void actor_kind37_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind37Words& words = actor.ai.words<Kind37Words>();
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    const bool waiting = enemy_start_or_idle(actor, kind37_start);
    if (idle) kind37_idle(actor);
    if (!waiting) kind37_fight(actor, words);
    kind37_parry(actor, words);
}

void actor_kind37_after_steps(GoActor& actor)
{
    if (play_flag(GF_BATTLE)) enemy_clamp_z(actor, k_battle_z[0], k_battle_z[1]);
}

void actor_kind42_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind42Words& words = actor.ai.words<Kind42Words>();
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    const bool waiting = enemy_start_or_idle(actor);
    if (idle) kind42_idle(actor);
    if (!waiting) kind42_fight(actor, words);
    kind42_retaliate(actor, words);
    kind42_strike_effect(actor, words);
}

void actor_kind42_defeat(GoActor& actor)
{
    enemy_defeat_step(actor);
    if (!enemy_action_playing(actor, ACTOR_ACTION_DEFEAT) || actor.script.mark != k_strike_mark) return;
    // A pair across its facing, or along it on an odd coin.
    const float f = actor.facing;
    const float turns[] = {-f - k_pi / 2.0f, k_pi / 2.0f - f};
    kind42_sparks(actor, turns, -1);
}

void actor_kind59_think(GoActor& actor)
{
    EnemyRetreatWords& words = actor.ai.words<EnemyRetreatWords>();
    words.last_kept_point = words.kept_point;
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, kind59_start)) kind59_fight(actor, words);
    kind59_hurt_hop(actor);
    kind59_swat(actor);
    enemy_retreat_count(words);
    enemy_keep_out(actor, words.kept_point);
    enemy_stuck_watch(actor, k_kind59_retreat, words);
}
