// The hoverers: flyers that fight by changing their height above the floor. Kind 27 keeps its
// distance at a changing height and cannot be struck at first, kind 31 hangs low and drops slow
// shots on a hero below it, kind 33 circles high and dives on the harder difficulties, kind 55
// floats and sinks onto its target the longer its attack lasts.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::int32_t k_mark_shot = 1;

// World height of the actor, compared below against a wanted hover height plus a ground or floor
// value.
float height_of(const GoActor& actor)
{
    return actor_position(actor).y;
}

// The higher of its own ground and its target's.
float ground_below_fight(const GoActor& actor)
{
    // Kind 27 aims at its hover height above this, so a target on a higher ledge lifts it too.
    return std::max(actor.ground_height, actor.ai.target_ground);
}

// Adds a flat push to bump_velocity, with cos on x and sin on z: heading 0 pushes along +x, and
// heading pi/2 with length 2 adds (0, 0, 2). A negative length pushes the opposite way.
void push_along(GoActor& actor, float length, float heading)
{
    actor.bump_velocity += length * D3DXVECTOR3(std::cos(heading), 0.0f, std::sin(heading));
}

// ---- Kind 27 --------------------------------------------------------------------------------------

struct Kind27Words {
    // Laid over the AI's word storage by words<>(). It keeps the values read at start, so each new
    // random height and each speed scaling starts from these and never compounds.
    float base_hover_height;
    float preferred_distance;
    float base_rise;
    float base_sink;
};

// Loaded into the cooldown at start while HIT_ACTIVE is cleared; actor_kind27_think sets
// HIT_ACTIVE again once the cooldown has run down to zero outside INIT.
constexpr std::int32_t k_kind27_untouchable_ticks = 60;
constexpr float k_kind27_reach = 6.5f;
constexpr std::int32_t k_kind27_chance = 90;
constexpr std::int32_t k_kind27_cooldown_rest = 6;

float kind27_height(const Kind27Words& words)
{
    // A random multiple from 1 to 4.5 of the saved base: a base of 2.0 gives a height from 2.0 to
    // 9.0.
    return math_rand_range(1.0f, 4.5f) * words.base_hover_height;
}

float kind27_distance()
{
    return math_rand_range(4.0f, 6.0f);
}

void kind27_start(GoActor& actor)
{
    Kind27Words& words = actor.ai.words<Kind27Words>();
    EnemyHoverParams& hover = actor.ai.hover_params;
    // The base values are saved before hover_height is overwritten; the other order would make the
    // first random height the base.
    words.base_hover_height = hover.hover_height;
    words.preferred_distance = kind27_distance();
    words.base_rise = hover.rise_speed;
    words.base_sink = hover.sink_speed;
    hover.hover_height = kind27_height(words);
    actor_ai_set_alert(actor);
    actor.ai.cooldown = k_kind27_untouchable_ticks;
    actor.hit_shape.class_bits &= ~HIT_ACTIVE;
}

// Farther than it likes, it closes in along its facing; nearer, it backs off sideways of the
// target's bearing. Either push grows with the square of the miss, at most a walk or run step.
void kind27_keep_distance(GoActor& actor, const Kind27Words& words)
{
    const EnemyMoveParams& move = actor.ai.move_params;
    const float p = words.preferred_distance;
    const float h = enemy_flat_distance(actor);
    if (p < h) {
        // Example: preferred 5 and flat distance 10 give 25 / 25 = 1.0, cut to move_factor *
        // run_speed if that is smaller.
        push_along(actor, std::min((h - p) * (h - p) / 25.0f, move.move_factor * move.run_speed),
                   actor.facing);
        return;
    }
    const D3DXVECTOR3& to = actor.ai.target_vector;
    // The heading comes from the target vector's bearing, and the -0.5 reverses the push at half
    // strength. At flat distance 0 with preferred 5, the length is -0.5 * min(1.0, walk step).
    const float away = -std::numbers::pi_v<float> / 2.0f - math_atan2f(to.z, to.x);
    push_along(actor, -0.5f * std::min((p - h) * (p - h) / 25.0f, move.move_factor * move.walk_speed), away);
}

// The farther it is from the height it wants, the faster it climbs or drops.
void kind27_steer_height(GoActor& actor, const Kind27Words& words)
{
    EnemyHoverParams& hover = actor.ai.hover_params;
    // v is the wanted height over the higher ground minus the current height. Hover 3, ground 1
    // and y 2 give v = 2, so rise_speed becomes twice the base. Inside one unit the factor stays
    // 1, and the speed not chosen keeps its last value.
    const float v = hover.hover_height - height_of(actor) + ground_below_fight(actor);
    if (v > 0.0f)
        hover.rise_speed = words.base_rise * std::max(v, 1.0f);
    else
        hover.sink_speed = words.base_sink * std::max(-v, 1.0f);
}

void kind27_attack(GoActor& actor)
{
    const float distance = enemy_distance(actor);
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK) &&
        (distance < ENEMY_CLOSE_REACH || (enemy_per_mille(k_kind27_chance) && distance < k_kind27_reach)) &&
        enemy_facing_within(actor, ENEMY_FACING_45)) {
        // Right after an attack starts, the cooldown grows by 45 more ticks, so it pauses between
        // attacks.
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 60, 180);
        actor.ai.cooldown += 45;
        return;
    }
    // With no attack this tick, a short rest of 6 ticks comes before the next test.
    if (actor.ai.cooldown == 0) actor.ai.cooldown = k_kind27_cooldown_rest;
}

void kind27_fight(GoActor& actor)
{
    Kind27Words& words = actor.ai.words<Kind27Words>();
    ActorAi& ai = actor.ai;
    // Only when the command timer has run out can it pick a new height and distance, each on a
    // roll of its own.
    if (ai.command_timer == 0) {
        if (enemy_per_mille(90)) ai.hover_params.hover_height = kind27_height(words);
        if (enemy_per_mille(60)) words.preferred_distance = kind27_distance();
    }
    // While an attack plays, neither distance nor height is steered, so it keeps the course it
    // had.
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) {
        kind27_keep_distance(actor, words);
        kind27_steer_height(actor, words);
    }
    if (ai.move_command == ACTOR_CMD_NONE) enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(60, 30));
    if (!enemy_give_up(actor) && ai.cooldown == 0) kind27_attack(actor);
}

// ---- Kind 31 --------------------------------------------------------------------------------------

struct Kind31Words {
    // height_timer and high are advanced by enemy_height_choice on each think; high == 1 picks the
    // high dropper height while idle.
    std::int32_t height_timer;
    std::int32_t high;
    float base_rise;
    float base_sink;
};

constexpr float k_kind31_rise = 0.035f;
constexpr float k_kind31_sink = 0.02f;
constexpr float k_kind31_rises_within = 7.0f;
constexpr float k_kind31_reach = 6.0f;

void kind31_start(GoActor& actor)
{
    Kind31Words& words = actor.ai.words<Kind31Words>();
    EnemyHoverParams& hover = actor.ai.hover_params;
    // The climb and drop speeds are fixed here and also kept as the base that
    // enemy_dropper_hold_height gets on every tick.
    actor.flying = 1;
    hover.rise_speed = words.base_rise = k_kind31_rise;
    hover.sink_speed = words.base_sink = k_kind31_sink;
    hover.hover_height = enemy_dropper_height(false);
}

// It strikes only at a target below it.
void kind31_attack(GoActor& actor, float reach_distance)
{
    if (!enemy_target_below(actor) || enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) return;
    // Within close reach it drops whenever ready; from there out to 6 it also needs a random roll.
    if (reach_distance < ENEMY_CLOSE_REACH) {
        if (enemy_ready(actor)) enemy_dropper_attack(actor);
    } else if (reach_distance < k_kind31_reach && enemy_ready(actor) && enemy_per_mille(120)) {
        enemy_dropper_attack(actor);
    }
}

void kind31_fight(GoActor& actor, float reach_distance)
{
    // The height is chosen again on every fight tick, the argument being true while the reach
    // distance is under 7.
    actor.ai.hover_params.hover_height = enemy_dropper_height(reach_distance < k_kind31_rises_within);
    enemy_choose_walk(actor, ENEMY_DROPPER_WALK);
    if (enemy_give_up(actor)) return;
    kind31_attack(actor, reach_distance);
    if (actor.ai.cooldown == 0) actor.ai.cooldown = 2;
}

// ---- Kind 33 --------------------------------------------------------------------------------------

struct Kind33Words {
    // saved == 1 marks that kind33_start has run; kind33_dive does nothing before then.
    std::int32_t dive_phase;
    float saved_height;
    float saved_run_factor;
    float saved_sink;
    float saved_rise;
    std::int32_t saved;
};

// The dive: circling, the descent, the strike, the climb back.
constexpr std::int32_t k_dive_circling = 0;
// The phases go descent, strike, climb, then back to circling, one step per condition met.
constexpr std::int32_t k_dive_descent = 1;
constexpr std::int32_t k_dive_strike = 2;
constexpr std::int32_t k_dive_climb = 3;
constexpr std::int32_t k_action_dive = 300;
constexpr float k_kind33_height = 5.5f;
constexpr float k_kind33_dive_height = 1.5f;
constexpr float k_kind33_dive_reach = 7.5f;
constexpr float k_kind33_strike_reach = 5.0f;
constexpr float k_kind33_dive_speed = 6.0f; // x its saved rise and sink
constexpr float k_kind33_dive_run = 2.0f;   // x its saved run factor

// Its auras by what it does: a dive's, a flight's, and a puff of feathers otherwise.
void kind33_effects(GoActor& actor)
{
    // The effects are timed by the tick counter: a tick that is a multiple of 10, 30 or 50 fires
    // the effect for the current action.
    const std::int32_t tick = actor.ai.tick_counter;
    const std::int32_t now = actor.script.current_action;
    if (now == ACTOR_ACTION_ATTACK || now == k_action_dive) {
        if (tick % 10 == 0) enemy_start_effect(actor, 207, {.attach = true});
    } else if (now == ACTOR_ACTION_WALK || now == ACTOR_ACTION_RUN) {
        if (tick % 30 == 0) enemy_start_effect(actor, 208, {.attach = true});
    } else if (now != ACTOR_ACTION_ATTACK2 && tick % 50 == 0) {
        enemy_start_effect(actor, 305);
    }
}

void kind33_start(GoActor& actor)
{
    Kind33Words& words = actor.ai.words<Kind33Words>();
    ActorAi& ai = actor.ai;
    ai.hover_params.hover_height = words.saved_height = k_kind33_height;
    words.saved_run_factor = ai.move_params.run_speed;
    words.saved_sink = ai.hover_params.sink_speed;
    words.saved_rise = ai.hover_params.rise_speed;
    words.saved = 1;
}

std::int32_t kind33_rest_cooldown()
{
    // The two rolls are taken in fixed order. With non-negative values the sum lies from 110 to
    // 279; rolls of 50 and 100 give 110 + 50 + 10 = 170.
    const std::int32_t first = enemy_value() % 80;
    return 110 + first + enemy_value() % 90;
}

void kind33_choose_flight(GoActor& actor, const Kind33Words& words)
{
    // It acts only once the last move command is over; out of the circling phase it only keeps
    // running.
    if (actor.ai.move_command != ACTOR_CMD_NONE) return;
    if (words.dive_phase != k_dive_circling) {
        enemy_set_move(actor, ACTOR_CMD_RUN, enemy_duration(10, 20));
        return;
    }
    const std::int32_t command = enemy_distance(actor) > 8.0f ? ACTOR_CMD_WALK_TO : ACTOR_CMD_RUN_TO;
    enemy_set_move(actor, command, enemy_duration(10, 20));
    const float h = enemy_flat_distance(actor);
    // Far off or nearly overhead, it may stop and rest instead of chasing.
    if ((enemy_per_mille(100) && h > 8.0f) || (enemy_per_mille(200) && h < 1.5f)) {
        enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(80, 80));
        actor.ai.cooldown = kind33_rest_cooldown();
    }
}

// The dive starts on Hard and Nightmare only.
void kind33_dive_test(GoActor& actor, Kind33Words& words)
{
    if (play_flag(GF_DIFFICULTY) < 1) return;
    if (enemy_flat_distance(actor) < k_kind33_dive_reach &&
        !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && enemy_ready(actor) && enemy_per_mille(70) &&
        enemy_facing_within(actor, ENEMY_FACING_45)) {
        ActorAi& ai = actor.ai;
        // The 90-tick command timer bounds the descent: kind33_descend strikes when it reaches 1,
        // even if the target was never in reach.
        actor.script.RequestAction(k_action_dive, false);
        ai.move_command = ACTOR_CMD_RUN;
        ai.target_mode = ACTOR_AIM_AHEAD;
        ai.command_timer = 90;
        ai.cooldown = enemy_duration(120, 90);
        words.dive_phase = k_dive_descent;
    }
}

void kind33_fight(GoActor& actor, Kind33Words& words)
{
    kind33_choose_flight(actor, words);
    if (!enemy_give_up(actor)) kind33_dive_test(actor, words);
}

void kind33_face_target(GoActor& actor)
{
    actor_ai_target_point(actor, ACTOR_AIM_TARGET);
    actor_turn_toward(actor.ai.move_vector, actor, actor.ai.move_params.turn_rate);
}

void kind33_strike(GoActor& actor, Kind33Words& words)
{
    words.dive_phase = k_dive_strike;
    actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
}

void kind33_descend(GoActor& actor, Kind33Words& words)
{
    ActorAi& ai = actor.ai;
    ai.hover_params.sink_speed = k_kind33_dive_speed * words.saved_sink;
    ai.move_params.run_speed = k_kind33_dive_run * words.saved_run_factor;
    ai.hover_params.hover_height = k_kind33_dive_height;
    // Above the dive height it turns toward the target only on odd ticks; once low enough it turns
    // on every tick.
    const bool odd = (ai.tick_counter & 1) != 0;
    if (odd) kind33_face_target(actor);
    // Example: floor 0, dive height 1.5 and y 1.9 give 1.5 > 1.4, so it counts as low enough to
    // strike.
    if (ai.hover_params.hover_height + ai.hover_floor > height_of(actor) - 0.5f) {
        if (!odd) kind33_face_target(actor);
        if (enemy_flat_distance(actor) < k_kind33_strike_reach && enemy_facing_within(actor, ENEMY_FACING_45))
            kind33_strike(actor, words);
    }
    if (ai.command_timer == 1) kind33_strike(actor, words);
}

void kind33_climb(GoActor& actor, Kind33Words& words)
{
    ActorAi& ai = actor.ai;
    ai.hover_params.rise_speed = k_kind33_dive_speed * words.saved_rise;
    ai.hover_params.hover_height = words.saved_height;
    ai.move_params.run_speed = k_kind33_dive_run * words.saved_run_factor;
    // It goes on climbing until it reaches its saved height over the floor; only then does
    // circling resume, with a rest.
    if (words.saved_height + ai.hover_floor > height_of(actor)) return;
    words.dive_phase = k_dive_circling;
    ai.move_command = ACTOR_CMD_STOP;
    ai.target_mode = ACTOR_AIM_TARGET;
    ai.cooldown = kind33_rest_cooldown();
    ai.command_timer = enemy_duration(80, 80);
}

// The saved flight comes back every think; the dive's phase then changes it.
void kind33_dive(GoActor& actor, Kind33Words& words)
{
    if (words.saved != 1) return;
    ActorAi& ai = actor.ai;
    // The saved values come back first on every tick, so a phase's faster speeds last only while
    // that phase keeps setting them.
    ai.hover_params.hover_height = words.saved_height;
    ai.move_params.run_speed = words.saved_run_factor;
    ai.hover_params.sink_speed = words.saved_sink;
    ai.hover_params.rise_speed = words.saved_rise;
    switch (words.dive_phase) {
    case k_dive_descent:
        kind33_descend(actor, words);
        break;
    case k_dive_strike:
        ai.move_params.run_speed = k_kind33_dive_run * words.saved_run_factor;
        // The strike keeps the doubled run speed until the attack action ends, then the climb
        // begins.
        if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) words.dive_phase = k_dive_climb;
        break;
    case k_dive_climb:
        kind33_climb(actor, words);
        break;
    default:
        break;
    }
}

// ---- Kind 55 --------------------------------------------------------------------------------------

struct Kind55Words {
    // Counts the ticks in a row that the attack action has been playing; it is reset to 0 on any
    // tick without one.
    std::int32_t attack_count;
    float base_turn_rate;
    D3DXVECTOR3 kept_point; // of the exit keep-out
};

constexpr float k_kind55_height = 2.5f;
constexpr float k_kind55_climb = 0.1f; // its rise and its sink
constexpr std::int32_t k_kind55_stand_until = 7;
constexpr std::int32_t k_kind55_sink_from = 14;
constexpr float k_kind55_sink_step = 0.15f;
constexpr float k_kind55_stand_turn = 2.5f;

void kind55_start(GoActor& actor)
{
    Kind55Words& words = actor.ai.words<Kind55Words>();
    ActorAi& ai = actor.ai;
    ai.hover_params.hover_height = k_kind55_height;
    ai.hover_params.sink_speed = ai.hover_params.rise_speed = k_kind55_climb;
    words.base_turn_rate = ai.move_params.turn_rate;
    // The start position is the point that enemy_keep_out is given on every later think.
    words.kept_point = actor_position(actor);
}

void kind55_choose_flight(GoActor& actor)
{
    if (actor.ai.move_command != ACTOR_CMD_NONE) return;
    enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(30, 30));
    const float distance = enemy_distance(actor);
    // Outside the 5 to 6.5 band, a roll may turn the run into a stop.
    if (enemy_per_mille(90) && (distance > 6.5f || distance < 5.0f))
        enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(30, 30));
}

void kind55_attack(GoActor& actor)
{
    const float distance = enemy_distance(actor);
    const bool attacking = enemy_action_playing(actor, ACTOR_ACTION_ATTACK);
    if (((distance < ENEMY_CLOSE_REACH && !attacking) ||
         (distance < 7.0f && !attacking && enemy_per_mille(70))) &&
        enemy_ready(actor) && enemy_facing_within(actor, ENEMY_FACING_45))
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 40, 120);
    if (actor.ai.cooldown == 0) actor.ai.cooldown = 3;
}

// The longer its attack lasts, the lower it floats; the height stays until the next attack
// reaches that far. It never goes below its floor.
void kind55_pounce(GoActor& actor, Kind55Words& words)
{
    ActorAi& ai = actor.ai;
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) {
        words.attack_count = 0;
        return;
    }
    ++words.attack_count;
    // For the first 6 ticks of an attack it stands; after that it stands but can turn.
    ai.move_command = words.attack_count < k_kind55_stand_until ? ACTOR_CMD_STOP : ACTOR_CMD_STOP_TURN;
    // Count 14 gives 2.5, count 20 gives 2.5 - 0.9 = 1.6, and from count 31 the result is below
    // zero, so it is held at 0.
    if (words.attack_count >= k_kind55_sink_from)
        ai.hover_params.hover_height =
            std::max(0.0f, k_kind55_height - k_kind55_sink_step *
                                                 static_cast<float>(words.attack_count - k_kind55_sink_from));
}

void kind55_fight(GoActor& actor, Kind55Words& words)
{
    kind55_choose_flight(actor);
    if (!enemy_give_up(actor)) kind55_attack(actor);
    kind55_pounce(actor, words);
}

} // namespace

void actor_kind27_think(GoActor& actor)
{
    // A stunned actor returns before the ground fields are cleared, so they stay as they were
    // while stunned.
    if (actor.stun != 0) return;
    // Never standing, it waits for nothing that needs ground.
    actor.on_ground = 0;
    actor.standing_surface = 0;
    // Here the untouchable time from kind27_start ends: the first tick past INIT with a zero
    // cooldown makes it hittable again.
    if (actor.ai.state != ACTOR_AI_INIT && actor.ai.cooldown == 0) actor.hit_shape.class_bits |= HIT_ACTIVE;
    if (!enemy_start_or_idle(actor, kind27_start)) kind27_fight(actor);
}

void actor_kind27_defeat(GoActor& actor)
{
    actor.cast_flags |= ACTOR_CAST_NO_SHADOW;
    enemy_defeat_step(actor);
}

void actor_kind31_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind31Words& words = actor.ai.words<Kind31Words>();
    // The reach is measured once, before any state change, against the target's ground.
    const float reach_distance = enemy_dropper_reach(actor, actor.ai.target_ground);
    enemy_height_choice(words.height_timer, words.high);
    if (actor.ai.state == ACTOR_AI_IDLE)
        actor.ai.hover_params.hover_height = enemy_dropper_height(words.high == 1);
    if (!enemy_start_or_idle(actor, kind31_start)) kind31_fight(actor, reach_distance);
    // The shot is dropped on the mark whatever the AI state, as long as the attack action plays.
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && actor.script.mark == k_mark_shot)
        enemy_drop_shot(actor);
    enemy_dropper_hold_height(actor, words.base_rise, words.base_sink);
}

void actor_kind33_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind33Words& words = actor.ai.words<Kind33Words>();
    kind33_effects(actor);
    if (!enemy_start_or_idle(actor, kind33_start)) kind33_fight(actor, words);
    // Left behind by a transforming enemy, it starts afresh once that action is over.
    else if (actor.ai.state == ACTOR_AI_CHILD && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK2))
        actor.ai.state = ACTOR_AI_INIT;
    // Being hurt breaks off any dive: it goes back to circling with a short cooldown, and a
    // command timer of 1 ends the current command soon.
    if (enemy_action_playing(actor, ACTOR_ACTION_HURT)) {
        words.dive_phase = k_dive_circling;
        actor.ai.target_mode = ACTOR_AIM_TARGET;
        actor.ai.cooldown = 10;
        actor.ai.command_timer = 1;
    }
    // It runs after the hurt check, so on a hurt tick only the saved flight values are put back.
    kind33_dive(actor, words);
}

void actor_kind55_think(GoActor& actor)
{
    Kind55Words& words = actor.ai.words<Kind55Words>();
    // Keep-out is applied before the stun check, so it holds even while stunned.
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, kind55_start)) kind55_fight(actor, words);
    const bool standing = actor.ai.move_command == ACTOR_CMD_STOP;
    // While standing it turns 2.5 times its base rate; otherwise the base comes back.
    actor.ai.move_params.turn_rate =
        standing ? k_kind55_stand_turn * words.base_turn_rate : words.base_turn_rate;
}
