// The action readers: duellists that read what the hero is doing and answer it. They square up,
// leap in steering toward the hero (or aside from a hero who meets the landing), keep a middle
// range, hop back from ground attacks, strike or throw when the hero is open. Kind 74 turns nearly
// invulnerable against the hero's casts while its strike is raised; kind 83 is the arena champion
// of the same duel: it opens the battle, shows its hit points on the enemy gauge, holds itself and
// the hero inside its yard, grows enraged and throws a ring of shots each time it lands from its
// leap. One think, each kind a row of numbers.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

struct ReaderWords {
    EnemyDuelWords duel;
    float saved_def;
    std::int32_t rage_counter;
    ObjHandle<GoEffect> rage_aura;
    float last_shown_hp;
    D3DXVECTOR3 kept_point; // of the exit keep-out
};

// A cooldown: base - step per difficulty + a draw % span.
struct ReaderCooldown {
    std::int32_t base = 0, step = 0, span = 0;
};

std::int32_t cooldown_of(const ReaderCooldown& c)
{
    return enemy_duration(c.base - c.step * scene_difficulty_index(), c.span);
}

constexpr std::int32_t k_action_lunge = 300;
constexpr std::int32_t k_lunge_cooldown = 30;
constexpr std::int32_t k_action_take_off = 301;
constexpr std::array<std::int32_t, 0> k_never_gated{};
constexpr std::array<std::int32_t, 4> k_champion_gated{ACTOR_ACTION_ATTACK, ACTOR_ACTION_ATTACK2,
                                                       k_action_lunge, k_action_take_off};
constexpr std::array<std::int32_t, 1> k_strike_only{ACTOR_ACTION_ATTACK};
constexpr std::array<std::int32_t, 2> k_strike_or_lunge{ACTOR_ACTION_ATTACK, k_action_lunge};

struct Reader {
    float leap_push, enraged_push;             // the leap's push, and its factor while enraged
    std::span<const std::int32_t> range_gated; // actions during which the range is not kept
    float enraged_range;                       // the range nudge's factor while enraged
    ReaderCooldown strike, throw_, hop_back, pass;
    bool lunges;                                    // beyond 3.0 its strike is a lunge
    std::span<const std::int32_t> striking_actions; // held by `striking_command` while the cooldown runs
    std::int32_t striking_command;
    bool parries; // a raised strike meets the hero's casts
    bool champion;
};
enum ReaderKind { K74, K83 };
constexpr Reader k_readers[] = {
    {.leap_push = 0.8f,
     .enraged_push = 1.0f,
     .range_gated = k_never_gated,
     .enraged_range = 1.0f,
     .strike = {.base = 110, .step = 25, .span = 50},
     .throw_ = {.base = 95, .step = 30, .span = 30},
     .hop_back = {.base = 55, .step = 15, .span = 30},
     .pass = {.base = 90, .step = 30, .span = 30},
     .lunges = false,
     .striking_actions = k_strike_only,
     .striking_command = ACTOR_CMD_STOP_TURN,
     .parries = true,
     .champion = false},
    {.leap_push = 0.9f,
     .enraged_push = 1.5f,
     .range_gated = k_champion_gated,
     .enraged_range = 2.0f,
     .strike = {.base = 50},
     .throw_ = {.base = 60},
     .hop_back = {.base = 30},
     .pass = {.base = 30, .span = 30},
     .lunges = true,
     .striking_actions = k_strike_or_lunge,
     .striking_command = ACTOR_CMD_STOP,
     .parries = false,
     .champion = true},
};

// The hero's attacks that the readers answer low: all but the plunge and the bolts.
bool ground_attack(std::int32_t hero_action)
{
    return player_action_attacks(hero_action) && hero_action != PLAYER_ACTION_PLUNGE &&
           !player_action_casts_bolt(hero_action);
}

bool enraged()
{
    return play_flag(GF_ENRAGED) != 0;
}

// ---- The duel ---------------------------------------------------------------------------------------

EnemyDuel duel_of(const Reader& row)
{
    const bool rage = row.champion && enraged();
    return {.leap_push = row.leap_push * (rage ? row.enraged_push : 1.0f),
            .pass_cooldown_base = row.pass.base - row.pass.step * scene_difficulty_index(),
            .pass_cooldown_span = row.pass.span,
            .range_gated_by = row.range_gated,
            .range_factor = rage ? row.enraged_range : 1.0f};
}

// Its leap's steering, on the horizontal plane: where the push carries it in 40 ticks decides. Far
// from the hero there, or the hero neither swinging at nor jumping into the landing, it homes in,
// faster as it closes; else it turns aside, braking as it closes. Carried past the hero, or
// moving away from it, each does the other.
constexpr float k_landing_ticks = 40.0f, k_landing_near_sq = 36.0f, k_overshoot_ticks = 20.0f;
constexpr float k_turn_brake = 0.125f, k_home_pull = 0.1f, k_dodge_side = 0.15f;
constexpr float k_home_most = 0.85f;
constexpr float k_hero_falling = -0.1f;

bool hero_meets_landing()
{
    if (player_action_attacks_in_air(enemy_hero_action())) return true;
    return g_player != nullptr && !g_player->on_ground && g_player->vertical_speed >= k_hero_falling;
}

void steer(GoActor& actor)
{
    D3DXVECTOR3& push = actor.push_velocity;
    const D3DXVECTOR3 v(push.x, 0.0f, push.z);
    const D3DXVECTOR3 to(actor.ai.target_vector.x, 0.0f, actor.ai.target_vector.z);
    const float lx = to.x - k_landing_ticks * v.x, lz = to.z - k_landing_ticks * v.z;
    const float speed = D3DXVec3Length(&v);
    const float to_length = D3DXVec3Length(&to);
    // The hero straight above or below counts as overshot: nothing to divide by.
    const bool past = to_length == 0.0f || k_overshoot_ticks * speed > to_length;
    const bool away = past || D3DXVec3Dot(&v, &to) < 0.0f;
    const D3DXVECTOR3 unit = enemy_flat_unit(to);
    D3DXVECTOR3 next;
    if (lx * lx + lz * lz >= k_landing_near_sq || !hero_meets_landing()) {
        next = v + (away ? -k_turn_brake : k_turn_brake) * v + k_home_pull * speed * unit;
        const float homed = D3DXVec3Length(&next);
        if (homed > k_home_most) next *= k_home_most / homed;
    } else {
        next = v + (away ? k_turn_brake : -k_turn_brake) * v - k_dodge_side * speed * unit;
    }
    push.x = next.x;
    push.z = next.z;
}

// ---- The answers ------------------------------------------------------------------------------------

constexpr float k_level = 2.0f;      // a cast within this height sends it back to squaring up
constexpr float k_too_far = 9.0f;    // from the hero: back to squaring up
constexpr float k_far_answer = 6.0f; // from here on it answers as to a far hero
constexpr float k_throw_within = 3.0f, k_throw_above = 3.0f;
constexpr float k_lunge_beyond = 3.0f;
constexpr std::int32_t k_cast_strike_chance = 60, k_stay_chance = 300, k_overhead_throw_chance = 800;
constexpr std::int32_t k_far_throw_chance = 400, k_open_chance = 60, k_lunge_chance = 400;
constexpr std::int32_t k_champion_held_cooldown = 50;

void lunge(GoActor& actor)
{
    actor.script.RequestAction(k_action_lunge, false);
    actor.ai.cooldown = k_lunge_cooldown;
}

void strike(GoActor& actor, const Reader& row)
{
    if (row.lunges && enemy_flat_distance(actor) > k_lunge_beyond) {
        lunge(actor);
        return;
    }
    actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
    actor.ai.cooldown = cooldown_of(row.strike);
}

void throw_at(GoActor& actor, const Reader& row)
{
    actor.script.RequestAction(ACTOR_ACTION_ATTACK2, false);
    actor.ai.cooldown = cooldown_of(row.throw_);
}

void low_answer(GoActor& actor, const Reader& row, EnemyDuelWords& words)
{
    if (enemy_per_mille(k_stay_chance)) {
        enemy_duel_restart(words);
        return;
    }
    enemy_duel_hop_back(actor);
    actor.ai.cooldown = cooldown_of(row.hop_back);
}

// The open hero struck at: kind 74 strikes; the champion lunges from afar, and with its strike
// already raised it only holds off close by.
void strike_open_hero(GoActor& actor, const Reader& row, float distance)
{
    if (!row.lunges) {
        strike(actor, row);
    } else if (distance > k_lunge_beyond && enemy_per_mille(k_lunge_chance)) {
        lunge(actor);
    } else if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) {
        strike(actor, row);
    } else if (distance <= k_lunge_beyond) {
        actor.ai.cooldown = k_champion_held_cooldown;
    } else {
        lunge(actor);
    }
}

void far_answer(GoActor& actor, const Reader& row, EnemyDuelWords& words, std::int32_t hero_action)
{
    const float distance = enemy_flat_distance(actor);
    const float rise = actor.ai.target_vector.y;
    if (distance < k_throw_within && rise > k_throw_above && enemy_per_mille(k_far_throw_chance)) {
        throw_at(actor, row);
        return;
    }
    if (!((enemy_per_mille(k_open_chance) && enemy_duel_hero_open(hero_action)) ||
          distance < ENEMY_CLOSE_REACH))
        return;
    if (enemy_per_mille(k_stay_chance))
        enemy_duel_restart(words);
    else
        strike_open_hero(actor, row, distance);
}

// Circling with its cooldown run out: the range kept, then the first answer that fits what the hero
// does: a cast at its level (or the hero far off) struck at by a chance, else squaring up again;
// from afar, the far answer; a ground attack, the low answer; an overhead blow, a throw from below
// by a chance, else the low answer.
void answer_with(GoActor& actor, const Reader& row)
{
    EnemyDuelWords& words = actor.ai.words<ReaderWords>().duel;
    enemy_duel_keep_range(actor, duel_of(row), words);
    const std::int32_t hero_action = enemy_hero_action();
    const float distance = enemy_flat_distance(actor);
    const float rise = actor.ai.target_vector.y;
    const bool casting = enemy_duel_hero_casts(hero_action);
    if (std::fabs(rise) < k_level && (casting || distance > k_too_far)) {
        if (casting && enemy_per_mille(k_cast_strike_chance))
            strike(actor, row);
        else
            enemy_duel_restart(words);
    } else if (distance >= k_far_answer) {
        far_answer(actor, row, words, hero_action);
    } else if (ground_attack(hero_action)) {
        low_answer(actor, row, words);
    } else if (hero_action == PLAYER_ACTION_PLUNGE) {
        if (distance < k_throw_within && rise > k_throw_above && enemy_per_mille(k_overhead_throw_chance))
            throw_at(actor, row);
        else
            low_answer(actor, row, words);
    } else {
        far_answer(actor, row, words, hero_action);
    }
}

template <ReaderKind kind> void answer(GoActor& actor)
{
    answer_with(actor, k_readers[kind]);
}

// ---- The parry (kind 74) ----------------------------------------------------------------------------

constexpr std::int32_t k_guard_mark = 1;
constexpr float k_parry_def = 999.0f;

// Its DEF is its own again each think; its strike raised at the mark guards, and against the hero's
// cast turns nearly every blow aside.
void guard(GoActor& actor, const ReaderWords& words)
{
    actor.status.def = words.saved_def;
    actor.guard_byte = 0;
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || actor.script.mark != k_guard_mark) return;
    actor.guard_byte = 1;
    if (enemy_duel_hero_casts(enemy_hero_action())) actor.status.def = k_parry_def;
}

// ---- The champion (kind 83) -------------------------------------------------------------------------

constexpr float k_champion_hp = 9999.0f;
constexpr float k_lasting_rage_hp = 1000.0f; // below it the rage never ends
constexpr std::int32_t k_rage_after = 1800, k_rage_ticks = 900;
constexpr float k_rage_def = 20.0f, k_lasting_rage_def = 10.0f;
constexpr std::int32_t k_rage_aura = 267, k_rage_sound = 109;
constexpr std::int32_t k_hurt_counts_after = 60; // AI ticks before its wounds feed the rage
constexpr EnemyArena k_yard = {.x_min = 34.093f, .x_max = 60.097f, .z_min = -5.7f, .z_max = 5.075f};

void champion_start(GoActor& actor)
{
    play_flag(GF_BATTLE) = 1;
    play_flag(GF_ENRAGED) = 0;
    actor.ai.idle_mode = 2;
    actor.status.hp = actor.status.max_hp = k_champion_hp;
}

void enrage(GoActor& actor, ReaderWords& words, float def_loss)
{
    actor.status.def -= def_loss;
    words.rage_counter = k_rage_ticks;
    play_flag(GF_ENRAGED) = 1;
    words.rage_aura = ObjHandle<GoEffect>(enemy_start_effect(actor, k_rage_aura, {.attach = true}));
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_rage_sound, at.x, at.y, at.z);
}

void calm_down(GoActor& actor, ReaderWords& words)
{
    actor.status.def = words.saved_def;
    play_flag(GF_ENRAGED) = 0;
    if (GoEffect* aura = words.rage_aura.get()) aura->stop_request = 1;
    words.rage_aura = {};
}

// Calm it grows angrier each think and with each wound, until it enrages for 900 thinks; below
// 1000 HP it enrages for good. Its HP goes to the enemy gauge whenever it changes.
void rage(GoActor& actor, ReaderWords& words)
{
    const float hp = actor.status.hp;
    const bool calm = !enraged();
    if (hp < k_lasting_rage_hp) {
        if (calm) enrage(actor, words, k_lasting_rage_def);
    } else if (calm) {
        if (++words.rage_counter > k_rage_after) enrage(actor, words, k_rage_def);
    } else if (--words.rage_counter <= 0) {
        calm_down(actor, words);
    }
    if (hp == words.last_shown_hp) return;
    const float lost = words.last_shown_hp - hp;
    if (!enraged() && actor.ai.tick_counter > k_hurt_counts_after && lost > 0.0f)
        words.rage_counter += static_cast<std::int32_t>(std::lround(lost));
    enemy_show_gauge(actor, words.last_shown_hp);
}

// A landing from its leap shakes the yard and throws a ring of shots round it, 10 or, enraged, 16.
constexpr std::int32_t k_ring_shot_motion = 1, k_ring_shot_body = 11, k_ring_trail = 38,
                       k_ring_trail_period = 9;
constexpr std::int32_t k_ring_sound = 245;
constexpr float k_ring_speeds[] = {0.25f, 0.3f, 0.35f};
constexpr float k_ring_accels[] = {0.003f, 0.0035f, 0.004f};
constexpr float k_ring_jitter_lo = -0.002f, k_ring_jitter_hi = 0.0015f;
constexpr std::int32_t k_ring_shots = 10, k_enraged_ring_shots = 16;

void landing_ring(GoActor& actor)
{
    camera_set_shake(10, 0.2f, 0.2f, 0.0f);
    const float base = actor.attack_facing + scene_angle_from_compass(math_rand_mod(360));
    const auto d = static_cast<std::size_t>(scene_difficulty_index());
    const float speed = k_ring_speeds[d] + math_rand_range(k_ring_jitter_lo, k_ring_jitter_hi);
    const float accel = k_ring_accels[d] + math_rand_range(k_ring_jitter_lo, k_ring_jitter_hi);
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_ring_sound, at.x, at.y, at.z);
    const std::int32_t n = enraged() ? k_enraged_ring_shots : k_ring_shots;
    const float step = static_cast<float>(360 / n) * k_pi / 180.0f;
    for (std::int32_t k = 1; k <= n; ++k) {
        const float angle = base + static_cast<float>(k) * step;
        ShotSpawn shot{};
        shot.owner = ObjHandle<GoBase>(&actor);
        shot.motion = k_ring_shot_motion;
        shot.effect_id = k_ring_shot_body;
        shot.pos = at;
        shot.dir = D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle));
        shot.speed = speed;
        shot.accel = accel;
        shot.effect_speed = 1.0f;
        shot.trail_effect_id = k_ring_trail;
        shot.trail_period = k_ring_trail_period;
        goxx_spawn_shot(shot);
    }
}

// ---- The think --------------------------------------------------------------------------------------

void reader_start(GoActor& actor, const Reader& row, ReaderWords& words)
{
    enemy_ai_start(actor);
    if (row.champion) champion_start(actor);
    enemy_duel_start(actor, words.duel);
    words.saved_def = actor.status.def;
    words.kept_point = actor_position(actor);
}

// While its cooldown runs after a strike, the strike holds it as the kind's command says.
void hold_while_striking(GoActor& actor, const Reader& row)
{
    if (actor.ai.cooldown == 0) return;
    if (std::ranges::any_of(row.striking_actions,
                            [&](std::int32_t action) { return enemy_action_playing(actor, action); }))
        actor.ai.move_command = row.striking_command;
}

void reader_think(GoActor& actor, const Reader& row, EnemyDuelStep answers)
{
    ReaderWords& words = actor.ai.words<ReaderWords>();
    ActorAi& ai = actor.ai;
    if (ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (ai.state == ACTOR_AI_INIT) {
        reader_start(actor, row, words);
    } else {
        if (ai.state == ACTOR_AI_IDLE) enemy_duel_watch(actor, words.duel);
        if (ai.state == ACTOR_AI_ALERT) {
            const bool circling = words.duel.phase == ENEMY_DUEL_CIRCLE;
            enemy_duel_pass(actor, duel_of(row), words.duel, steer, answers);
            if (circling && words.duel.phase == ENEMY_DUEL_CIRCLE) hold_while_striking(actor, row);
            enemy_give_up(actor);
        }
    }
    if (row.parries) guard(actor, words);
    if (row.champion) rage(actor, words);
}

} // namespace

void actor_kind74_think(GoActor& actor)
{
    reader_think(actor, k_readers[K74], answer<K74>);
}

void actor_kind83_think(GoActor& actor)
{
    reader_think(actor, k_readers[K83], answer<K83>);
}

void actor_kind83_after_steps(GoActor& actor)
{
    if ((actor.event_bits & ACTOR_EVENT_LANDED) != 0) {
        actor.event_bits &= ~ACTOR_EVENT_LANDED;
        if (enemy_action_playing(actor, ACTOR_ACTION_JUMP)) landing_ring(actor);
    }
    enemy_hold_in_arena(actor, k_yard);
}
