// The arena duellist, kind 69: a person until the story opens its fight, then a
// mid-boss held in one of two walled arenas with the hero. It guards, strikes,
// lunges and counters a hero who keeps striking its guard; badly hurt it fades
// out, runs to another spot and fires a fan of homing shots. In the second
// arena it also throws a ring of eight shots.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scene.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace {

struct Kind69Words {
    std::int32_t pending; // a follow-up resolved when the move command ends: an
                          // action, 0 none
    std::uint32_t hits_taken;
    std::uint32_t guarded_hits; // while its guard plays
    std::int32_t vanish_request;
    std::int32_t special_cooldown;
    float fade_level; // 0-255, the alpha x 255
    float lunge_counter;
    float base_turn_rate;
    float attack_counter; // of the second arena: attacks since the last rush
    std::int32_t vanish_phase;
    std::int32_t vanish_ticks;
    std::int32_t pick_counter; // of the goal search's random steps
    D3DXVECTOR3 last_position;
    float last_shown_hp;
};

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_degree = 0.017453292f;
constexpr float k_facing_90 = k_pi / 2.0f;

// Its actions beside the shared ones: the lunge is the shared jump.
constexpr std::int32_t k_lunge = ACTOR_ACTION_JUMP;
constexpr std::int32_t k_dash = 301, k_counter_first = 302, k_counter_second = 304, k_rush = 305;
constexpr std::int32_t k_ring_throw = 303, k_lunge_far = 306, k_guard_step = 308, k_feint = 311;
constexpr std::int32_t k_thrust = 300, k_vanish = 313, k_reappear = 314;
constexpr std::int32_t k_specials_first = 300, k_specials_last = 306;

// The fight's values: levels and the flag words of its start.
constexpr std::int32_t k_stats_type = 66; // cast 80's row
constexpr std::int32_t k_level_first = 13, k_level_second = 42;
constexpr std::uint32_t k_body_class = HIT_ENEMY | HIT_ACTIVE;
constexpr std::uint32_t k_body_targets = 0x2f;
// Always active, the ledge probe's bit and no surprise.
constexpr std::uint32_t k_fight_flags = 0x1180000;
constexpr std::int32_t k_idle_stands_turning = 2;
constexpr float k_opaque = 255.0f, k_fade_step = 25.0f;

constexpr std::int32_t k_warm_up_ticks = 60; // AI ticks before it chooses or attacks
constexpr std::uint32_t k_hits_to_guard = 6;

bool first_arena()
{
    return play_flag(GF_ARENA_SETUP) <= 1;
}

std::int32_t difficulty()
{
    return scene_difficulty_index();
}

bool half_hp_or_more(const GoActor& actor)
{
    return actor.status.hp >= actor.status.max_hp * 0.5f;
}

// Its guard, its strikes, its specials and its feint: none of them may be cut
// into.
bool attacking(const GoActor& actor)
{
    const std::int32_t a = actor.script.current_action;
    return a == ACTOR_ACTION_ATTACK || a == ACTOR_ACTION_ATTACK2 || a == k_feint ||
           (a >= k_specials_first && a <= k_specials_last);
}

void request(GoActor& actor, std::int32_t action, std::int32_t command, std::int32_t ticks)
{
    actor.script.RequestAction(action, false);
    enemy_set_move(actor, command, ticks);
}

void guard(GoActor& actor, Kind69Words& words)
{
    words.pending = ACTOR_ACTION_GUARD;
    request(actor, ACTOR_ACTION_GUARD, ACTOR_CMD_STOP, 60);
}

// The counter to blows on its guard: a swing of its own in the first arena, a
// counted one in the second.
void counter(GoActor& actor, Kind69Words& words)
{
    words.pending = 0;
    if (first_arena()) {
        request(actor, k_counter_first, ACTOR_CMD_STOP_TURN, 136);
    } else {
        request(actor, k_counter_second, ACTOR_CMD_STOP_TURN, 136);
        words.attack_counter += 1.0f;
    }
    actor.ai.cooldown = 147 - 5 * difficulty();
}

// ---- The shots
// -------------------------------------------------------------------------------------

ShotSpawn shot_of(GoActor& actor, std::int32_t motion, std::int32_t body, float angle)
{
    ShotSpawn shot = enemy_shot(actor, motion, body);
    shot.dir = D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle));
    return shot;
}

// The fan: body 34 in the first arena, 11 faster by difficulty in the second; 1
// shot, 3 on Nightmare, spread from the heading to the hero.
constexpr float k_fan_speeds[] = {0.24f, 0.245f, 0.25f};
constexpr float k_fan_accels[] = {0.0024f, 0.00245f, 0.0025f};
constexpr float k_fan_offsets[] = {0.0f, 22.5f, -22.5f};

// The ring of eight from its attack facing on, by difficulty.
constexpr float k_ring_speeds[] = {0.2f, 0.225f, 0.25f};
constexpr float k_ring_accels[] = {0.002f, 0.00225f, 0.0025f};
constexpr std::int32_t k_ring_shots = 8, k_ring_sound = 245;

void ring_of_eight(GoActor& actor)
{
    enemy_sound_at(actor, k_ring_sound);
    const auto d = static_cast<std::size_t>(difficulty());
    for (std::int32_t k = 1; k <= k_ring_shots; ++k) {
        ShotSpawn shot = shot_of(actor, 1, 11, actor.attack_facing + static_cast<float>(k) * k_pi / 4.0f);
        shot.speed = k_ring_speeds[d];
        shot.accel = k_ring_accels[d];
        shot.effect_speed = 1.0f;
        shot.trail_effect_id = 38;
        shot.trail_period = 9;
        goxx_spawn_shot(shot);
    }
}

// ---- The reactions before the state work
// ------------------------------------------------------------

// Seven damaging hits: the guard at half HP or more, the vanish below.
void count_hits(GoActor& actor, Kind69Words& words)
{
    if ((actor.event_bits & ACTOR_EVENT_HIT_BURST) == 0 || ++words.hits_taken <= k_hits_to_guard) return;
    words.hits_taken = words.guarded_hits = 0;
    if (half_hp_or_more(actor))
        guard(actor, words);
    else
        words.vanish_request = 1;
}

// Blows on its guard hold it there; more than 2 - d of them break into the
// counter, or below half HP on an even draw into the vanish.
void count_guarded(GoActor& actor, Kind69Words& words)
{
    if ((actor.event_bits & (ACTOR_EVENT_HIT_BURST | ACTOR_EVENT_WAS_HIT)) != ACTOR_EVENT_WAS_HIT ||
        !enemy_action_playing(actor, ACTOR_ACTION_GUARD))
        return;
    ++words.guarded_hits;
    actor.ai.command_timer += 3;
    if (static_cast<std::int32_t>(words.guarded_hits) <= 2 - difficulty()) return;
    words.guarded_hits = 0;
    if (half_hp_or_more(actor) || (enemy_value() & 1) != 0)
        counter(actor, words);
    else
        words.vanish_request = 1;
}

// Its specials turn to the hero at fixed points of their command timers.
void timed_aims(GoActor& actor, Kind69Words& words)
{
    const std::int32_t timer = actor.ai.command_timer;
    if (first_arena()) {
        if (enemy_action_playing(actor, k_feint) && timer == 126) {
            enemy_face_hero(actor);
            actor.ai.move_command = ACTOR_CMD_STOP;
            actor.script.RequestAction(k_thrust, false);
            words.pending = k_thrust;
        } else if (enemy_action_playing(actor, k_thrust) && timer == 100) {
            enemy_face_hero(actor);
            actor.ai.move_command = ACTOR_CMD_STOP_TURN;
        }
        return;
    }
    if (enemy_action_playing(actor, k_rush) && timer == 118) {
        enemy_face_hero(actor);
        actor.ai.move_command = ACTOR_CMD_STOP;
    } else if (enemy_action_playing(actor, k_rush) && timer == 110) {
        actor.ai.move_command = ACTOR_CMD_STOP_TURN;
    } else if (enemy_action_playing(actor, k_ring_throw) && timer == 25) {
        ring_of_eight(actor);
    }
}

void react(GoActor& actor, Kind69Words& words)
{
    count_hits(actor, words);
    count_guarded(actor, words);
    timed_aims(actor, words);
    if (words.special_cooldown != 0) --words.special_cooldown;
    const float slowed = words.base_turn_rate * (0.2f + 0.2f * static_cast<float>(difficulty()));
    actor.ai.move_params.turn_rate =
        enemy_action_playing(actor, ACTOR_ACTION_ATTACK) ? slowed : words.base_turn_rate;
}

// ---- The ladders
// ---------------------------------------------------------------------------------

// What every rung tests, measured once a think.
struct Ladder {
    GoActor& actor;
    Kind69Words& words;
    float distance;
    std::int32_t d;
    bool ready() const { return enemy_ready(actor); }
    bool facing(float limit) const { return enemy_facing_within(actor, limit); }
    bool playing(std::int32_t action) const { return enemy_action_playing(actor, action); }
    void attack(std::int32_t action, std::int32_t command, std::int32_t ticks, std::int32_t cooldown) const
    {
        request(actor, action, command, ticks);
        actor.ai.cooldown = cooldown;
    }
};
struct Rung {
    bool (*holds)(const Ladder& l);
    void (*acts)(Ladder& l);
};

bool special_open(const Ladder& l, std::int32_t chance)
{
    return l.words.special_cooldown == 0 && enemy_per_mille(chance) && l.distance <= 5.0f &&
           !l.playing(ACTOR_ACTION_GUARD) && !attacking(l.actor) && l.actor.on_ground != 0 &&
           l.facing(ENEMY_FACING_45);
}

bool close_while_running(const Ladder& l)
{
    return l.distance <= 1.25f && l.playing(ACTOR_ACTION_RUN) && l.ready() && l.facing(ENEMY_FACING_45);
}

void strike(Ladder& l)
{
    l.attack(ACTOR_ACTION_ATTACK, ACTOR_CMD_STOP, 110, 128 - 5 * l.d);
    l.words.lunge_counter = 0.0f;
}

// The first arena.
bool first_special(const Ladder& l)
{
    return special_open(l, 6 + 2 * l.d);
}
void first_special_acts(Ladder& l)
{
    l.words.pending = k_lunge;
    request(l.actor, k_lunge, ACTOR_CMD_STOP_TURN, 18);
    l.words.lunge_counter = 0.0f;
    l.words.special_cooldown = 120;
}
void first_close_acts(Ladder& l)
{
    if (enemy_value() % 10 < 8) {
        l.attack(ACTOR_ACTION_ATTACK, ACTOR_CMD_STOP, 110, 128 - 5 * l.d);
    } else {
        l.words.pending = k_lunge;
        request(l.actor, k_lunge, ACTOR_CMD_STOP_TURN, 28);
    }
    l.words.lunge_counter = 0.0f;
}
bool first_near(const Ladder& l)
{
    return l.distance < 3.0f && !l.playing(ACTOR_ACTION_ATTACK) && l.ready() && l.facing(ENEMY_FACING_45);
}
bool first_feint(const Ladder& l)
{
    return l.distance < 6.0f && !l.playing(k_feint) && l.ready() && enemy_per_mille(120);
}
void first_feint_acts(Ladder& l)
{
    l.words.hits_taken = 0;
    enemy_face_hero(l.actor);
    l.attack(k_feint, ACTOR_CMD_STOP_TURN, 156, 176 - 5 * l.d);
    l.words.lunge_counter = 0.0f;
}
bool first_dash(const Ladder& l)
{
    return l.distance >= 4.25f && !l.playing(k_dash) && l.ready() && l.words.lunge_counter < 2.0f &&
           l.facing(k_facing_90);
}
void first_dash_acts(Ladder& l)
{
    enemy_face_hero(l.actor);
    if (enemy_value() % 3 == 0)
        l.attack(k_dash, ACTOR_CMD_STOP, 18, 26 - 3 * l.d);
    else
        l.attack(k_dash, ACTOR_CMD_STOP, 14, 22 - 3 * l.d);
    l.words.lunge_counter += 1.0f;
}
constexpr Rung k_first_ladder[] = {
    {.holds = first_special, .acts = first_special_acts},
    {.holds = close_while_running, .acts = first_close_acts},
    {.holds = first_near, .acts = strike},
    {.holds = first_feint, .acts = first_feint_acts},
    {.holds = first_dash, .acts = first_dash_acts},
};

// The second arena: every attack counts toward the rush.
bool second_special(const Ladder& l)
{
    return special_open(l, 24 + 6 * l.d);
}
void second_counter(Ladder& l)
{
    l.attack(k_counter_first, ACTOR_CMD_STOP_TURN, 60, 78 - 5 * l.d);
}
void second_special_acts(Ladder& l)
{
    l.words.pending = k_counter_first;
    second_counter(l);
    l.words.lunge_counter = 0.0f;
    l.words.special_cooldown = 100;
    l.words.attack_counter += 1.0f;
}
void second_close_acts(Ladder& l)
{
    if (enemy_per_mille(750))
        l.attack(ACTOR_ACTION_ATTACK, ACTOR_CMD_STOP, 110, 128 - 5 * l.d);
    else
        second_counter(l);
    l.words.lunge_counter = 0.0f;
    l.words.attack_counter += 1.0f;
}
bool second_near(const Ladder& l)
{
    return l.distance < 3.0f && !l.playing(ACTOR_ACTION_ATTACK) && !l.playing(k_counter_first) && l.ready() &&
           l.facing(ENEMY_FACING_45);
}
void second_strike(Ladder& l)
{
    strike(l);
    l.words.attack_counter += 1.0f;
}
bool second_mid(const Ladder& l)
{
    return l.distance < 6.0f && !l.playing(k_ring_throw) && !l.playing(k_feint) && l.ready() &&
           enemy_per_mille(120);
}
void second_mid_acts(Ladder& l)
{
    enemy_face_hero(l.actor);
    if (enemy_value() % 2 == 0)
        l.attack(k_ring_throw, ACTOR_CMD_STOP_TURN, 60, 78 - 5 * l.d);
    else
        l.attack(k_feint, ACTOR_CMD_STOP, 70, 88 - 5 * l.d);
    l.words.lunge_counter = 0.0f;
    l.words.attack_counter += 1.0f;
}
bool second_far(const Ladder& l)
{
    return l.distance >= 4.25f && !l.playing(k_lunge_far) && l.ready() && enemy_per_mille(120) &&
           l.facing(k_facing_90);
}
void second_far_acts(Ladder& l)
{
    l.words.attack_counter += 1.0f;
    if (l.words.lunge_counter >= 2.0f) return;
    l.attack(k_lunge_far, ACTOR_CMD_STOP_TURN, 30, 48 - 5 * l.d);
    l.words.lunge_counter += 1.0f;
}
bool second_rush(const Ladder& l)
{
    return l.words.attack_counter >= 5.0f && !l.playing(k_rush) && l.ready() && enemy_per_mille(120) &&
           l.facing(k_facing_90);
}
void second_rush_acts(Ladder& l)
{
    l.words.hits_taken = 0;
    l.words.attack_counter = 0.0f;
    enemy_face_hero(l.actor);
    l.words.pending = k_rush;
    l.attack(k_rush, ACTOR_CMD_STOP, 156, 174);
    l.words.lunge_counter = 0.0f;
}
constexpr Rung k_second_ladder[] = {
    {.holds = second_special, .acts = second_special_acts},
    {.holds = close_while_running, .acts = second_close_acts},
    {.holds = second_near, .acts = second_strike},
    {.holds = second_mid, .acts = second_mid_acts},
    {.holds = second_far, .acts = second_far_acts},
    {.holds = second_rush, .acts = second_rush_acts},
};

// The first rung on every think, then the others as one chain of which at most
// one acts.
void climb(GoActor& actor, Kind69Words& words)
{
    Ladder l{actor, words, enemy_distance(actor), difficulty()};
    const std::span<const Rung> rungs =
        first_arena() ? std::span<const Rung>(k_first_ladder) : std::span<const Rung>(k_second_ladder);
    if (rungs.front().holds(l)) rungs.front().acts(l);
    for (const Rung& rung : rungs.subspan(1)) {
        if (!rung.holds(l)) continue;
        rung.acts(l);
        return;
    }
}

// ---- The choice of the next move
// --------------------------------------------------------------------

void choose_move(GoActor& actor, Kind69Words& words)
{
    ActorAi& ai = actor.ai;
    const bool first = first_arena();
    if (ai.tick_counter < k_warm_up_ticks) {
        enemy_set_move(actor, ACTOR_CMD_STOP, 1);
    } else if (words.pending == ACTOR_ACTION_GUARD || words.pending == (first ? k_lunge : k_counter_first)) {
        const bool guarding = words.pending == ACTOR_ACTION_GUARD;
        if (enemy_distance(actor) >= 3.0f) {
            if (guarding) request(actor, k_guard_step, ACTOR_CMD_STOP, 11);
            words.pending = 0;
        } else {
            counter(actor, words);
        }
    } else if (words.pending == (first ? k_thrust : k_rush) && words.hits_taken != 0) {
        words.guarded_hits = 0;
        guard(actor, words);
    } else {
        enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(30, 30));
        if (enemy_value() % 100 < 7 && enemy_distance(actor) > 6.0f)
            enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(20, 20));
    }
    ai.target_mode = ACTOR_AIM_AT_TARGET;
}

// ---- The vanish
// -----------------------------------------------------------------------------------

constexpr std::int32_t k_goal_tries = 32; // a void below every candidate would search for ever
constexpr std::int32_t k_picks_before_hero = 4;
constexpr float k_step_reach = 3.5f;
constexpr float k_arrived_sq = 0.16f;

bool over_ground(const D3DXVECTOR3& goal)
{
    HitSegment record;
    return enemy_segment_hit(goal + D3DXVECTOR3(0.0f, 5.0f, 0.0f), D3DXVECTOR3(0.0f, -50.0f, 0.0f), record);
}

// Toward the hero 95 % of the way at a draw below 20 in 100 or after four
// random steps; else a random step from the last goal.
void next_goal(GoActor& actor, Kind69Words& words)
{
    D3DXVECTOR3& goal = actor.ai.set_point;
    if (g_player != nullptr && (enemy_value() % 100 < 20 || words.pick_counter >= k_picks_before_hero)) {
        const D3DXVECTOR3 at = actor_position(actor);
        goal = at + 0.95f * (actor_position(*g_player) - at);
        words.pick_counter = 0;
        return;
    }
    ++words.pick_counter;
    goal.x += math_rand_range(-k_step_reach, k_step_reach);
    goal.z += math_rand_range(-k_step_reach, k_step_reach);
}

void aim_at(GoActor& actor, const D3DXVECTOR3& point)
{
    actor.ai.move_vector = point - actor_position(actor);
    actor.facing = actor.attack_facing = enemy_heading_to(actor, point);
}

bool may_vanish(const GoActor& actor, const Kind69Words& words)
{
    if (half_hp_or_more(actor)) return false;
    const bool asked = words.vanish_request != 0;
    const bool open = actor.alpha == 1.0f && enemy_distance(actor) > 3.5f &&
                      actor.ai.move_command == ACTOR_CMD_RUN_TO && !attacking(actor);
    return (open || asked) && (asked || enemy_per_mille(250));
}

void vanish(GoActor& actor, Kind69Words& words)
{
    words.vanish_phase = 1;
    words.vanish_request = 0;
    if (first_arena()) words.hits_taken = 0;
    for (std::int32_t i = 0; i < k_goal_tries; ++i) {
        next_goal(actor, words);
        if (over_ground(actor.ai.set_point)) break;
    }
    actor.ai.set_point.y = 0.0f;
    actor.script.SetAction(k_vanish);
    aim_at(actor, actor.ai.set_point);
    words.vanish_ticks = 0;
}

bool run_ends(const GoActor& actor, const Kind69Words& words)
{
    const std::int32_t threshold = enemy_duration(20, 40);
    const D3DXVECTOR3 at = actor_position(actor);
    const D3DXVECTOR3& goal = actor.ai.set_point;
    const float dx = goal.x - at.x, dz = goal.z - at.z;
    return dx * dx + dz * dz <= k_arrived_sq || words.vanish_ticks >= threshold || at == words.last_position;
}

void vanish_run(GoActor& actor, Kind69Words& words)
{
    ActorAi& ai = actor.ai;
    if (++words.vanish_ticks == 1) {
        actor_kind69_fire_fan(actor);
        if (!first_arena()) words.attack_counter += 1.0f;
    }
    if (actor.script.mark != 0) {
        actor.alpha = words.fade_level / k_opaque;
        words.fade_level = std::max(words.fade_level - k_fade_step, 0.0f);
    }
    if (run_ends(actor, words)) {
        ai.turn_delay = 9;
        words.vanish_phase = 0;
        actor.script.RequestAction(k_reappear, false);
        ai.target_mode = ACTOR_AIM_TARGET;
    } else {
        ai.turn_delay = 1;
        ai.target_mode = ACTOR_AIM_SET_POINT;
        actor.walk_flags |= ACTOR_WALK_STEPPED;
    }
    enemy_set_move(actor, ACTOR_CMD_RUN, 1);
    words.last_position = actor_position(actor);
}

// ---- The states
// ------------------------------------------------------------------------------------

void fight(GoActor& actor, Kind69Words& words)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) choose_move(actor, words);
    if (actor.alpha != 1.0f) {
        actor.alpha = words.fade_level / k_opaque;
        words.fade_level = std::min(words.fade_level + k_fade_step, k_opaque);
    }
    if (actor.ai.tick_counter >= k_warm_up_ticks) climb(actor, words);
    if (may_vanish(actor, words)) vanish(actor, words);
}

// The level stats of its arena from cast 80's row, a fighter's body and flags,
// and its fade.
void start(GoActor& actor, Kind69Words& words)
{
    play_apply_level_stats(k_stats_type, actor, first_arena() ? k_level_first : k_level_second);
    actor.hit_shape.class_bits = k_body_class;
    actor.hit_shape.target_mask = k_body_targets;
    enemy_ai_start(actor);
    // After the reset, which lets every actor wander: the word is replaced whole.
    actor.cast_flags = k_fight_flags;
    words.fade_level = k_opaque;
    words.base_turn_rate = actor.ai.move_params.turn_rate;
    actor.ai.idle_mode = k_idle_stands_turning;
    actor_ai_set_alert(actor);
}

} // namespace

bool actor_kind69_npc_gate(const GoActor&)
{
    return play_flag(GF_SEALED_FOES_OPEN) == 0;
}

void actor_kind69_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind69Words& words = actor.ai.words<Kind69Words>();
    react(actor, words);
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        start(actor, words);
        break;
    case ACTOR_AI_IDLE:
        actor_ai_idle(actor);
        break;
    case ACTOR_AI_ALERT:
        if (words.vanish_phase == 0)
            fight(actor, words);
        else
            vanish_run(actor, words);
        break;
    default:
        break;
    }
    enemy_show_gauge(actor, words.last_shown_hp);
}

void actor_kind69_fire_fan(GoActor& actor)
{
    if (g_player == nullptr) return;
    const bool first = first_arena();
    const std::int32_t d = difficulty();
    const auto di = static_cast<std::size_t>(d);
    const float heading = enemy_heading_to(actor, actor_position(*g_player));
    const std::int32_t count = d == 2 ? 3 : 1;
    for (std::int32_t i = 0; i < count; ++i) {
        ShotSpawn shot = shot_of(actor, 2, first ? 34 : 11, heading + k_fan_offsets[i] * k_degree);
        shot.pos.y -= 0.5f;
        shot.speed = first ? 0.25f : k_fan_speeds[di];
        shot.accel = first ? 0.0025f : k_fan_accels[di];
        shot.effect_speed = 3.0f;
        shot.homing_period = 1;
        shot.turn_rate = k_degree;
        shot.motion_a = 1.0f;
        shot.motion_c = 12.0f;
        goxx_spawn_shot(shot);
    }
}

void actor_kind69_after_steps(GoActor& actor)
{
    constexpr EnemyArena k_first = {.x_min = 30.675f, .z_max = 13.062f};
    constexpr EnemyArena k_second = {.z_min = 16.225f, .z_max = 33.775f};
    switch (play_flag(GF_ARENA_SETUP)) {
    case 1:
        enemy_hold_in_arena(actor, k_first);
        break;
    case 2:
        enemy_hold_in_arena(actor, k_second);
        break;
    default:
        break;
    }
}
