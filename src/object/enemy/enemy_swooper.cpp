// The two-mode swooper: kind 75 strikes on the ground, takes off once it has struck and the hero
// has drawn away, chases the hero in the air sweeping it with a fan of ten effects, and lands again
// when the hero is far or near again after a sweep. Its walk is its own, not its row's.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"

#include <algorithm>
#include <numbers>

namespace {

enum SwoopMode : std::int32_t { GROUND = 0, AIR = 1 };

struct Kind75Words {
    std::int32_t mode;
    std::int32_t struck; // an attack was started in this mode
    std::int32_t sweep_index;
    float base_turn_rate;
};

constexpr std::int32_t k_action_flourish = 300;
constexpr std::int32_t k_action_take_off = 301;
constexpr std::int32_t k_action_land = 302;
constexpr std::uint32_t k_swooper_flags =
    ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_UNTARGETABLE | ACTOR_CAST_NEUTRAL;
constexpr float k_turn_rate = 0.05f;
constexpr float k_strike_turn = 0.45f; // of the base, while its strike's mark is set

constexpr EnemyMelee k_strike = {
    .reach = 9.0f, .chance = 90, .ticks = 100, .cooldown_extra = 30, .cooldown_span = 60, .close = 0.0f};
constexpr EnemyMelee k_sweep = {.reach = 6.0f,
                                .chance = 500,
                                .ticks = 125,
                                .cooldown_span = 60,
                                .close = 0.0f,
                                .action = ACTOR_ACTION_ATTACK2};
constexpr EnemyWalk k_air_walk = {.command = ACTOR_CMD_RUN_TO,
                                  .base = 30,
                                  .span = 0,
                                  .stand_chance = 150,
                                  .stand_beyond = 10.0f,
                                  .stand_base = 30,
                                  .stand_span = 0};
constexpr std::int32_t k_ground_stand_ticks = 30;
constexpr float k_take_off_beyond = 8.0f;
constexpr float k_land_beyond = 15.0f;
constexpr float k_land_within = 5.0f;
constexpr std::int32_t k_land_chance = 100;
// Take-off and landing: a stop of 90, a cooldown of 100 + a draw % 20.
constexpr std::int32_t k_change_ticks = 90, k_change_cooldown_extra = 10, k_change_cooldown_span = 20;

// The fan: one effect a mark of its sweep, at these angles in turn, the last repeated.
constexpr float k_sweep_degrees[] = {80.0f,  70.0f,  50.0f,  30.0f,  10.0f,
                                     -10.0f, -30.0f, -50.0f, -70.0f, -80.0f};
constexpr std::int32_t k_last_sweep = static_cast<std::int32_t>(std::size(k_sweep_degrees)) - 1;
constexpr std::int32_t k_fan_effect = 321;
constexpr float k_fan_tilt = -0.3f;
const D3DXVECTOR3 k_fan_offset{0.0f, 1.5f, -2.2f};
constexpr std::int32_t k_strike_effect = 320;

void swooper_start(GoActor& actor)
{
    actor.cast_flags |= k_swooper_flags;
    EnemyMoveParams& move = actor.ai.move_params;
    move.move_factor = 0.1f;
    move.run_speed = 2.0f;
    move.turn_rate = k_turn_rate;
    move.walk_speed = 1.0f;
    EnemyHoverParams& hover = actor.ai.hover_params;
    hover.hover_height = 0.5f;
    hover.rise_speed = hover.sink_speed = 0.1f;
    actor.ai.words<Kind75Words>().base_turn_rate = k_turn_rate;
}

// Idle, it turns toward where it would go.
void idle_turn(GoActor& actor, Kind75Words& words)
{
    actor_ai_target_point(actor, ACTOR_AIM_TARGET);
    actor_turn_toward(actor.ai.move_vector, actor, actor.ai.move_params.turn_rate);
    words.struck = 0;
}

void change_mode(GoActor& actor, Kind75Words& words, std::int32_t action, SwoopMode mode)
{
    enemy_start_attack(actor, action, k_change_ticks, k_change_cooldown_span);
    actor.ai.cooldown += k_change_cooldown_extra;
    words.struck = 0;
    words.mode = mode;
}

void fight_on_ground(GoActor& actor, Kind75Words& words)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) enemy_set_move(actor, ACTOR_CMD_STOP, k_ground_stand_ticks);
    const float distance = enemy_distance(actor);
    const bool striking = enemy_action_playing(actor, ACTOR_ACTION_ATTACK);
    if (distance > ENEMY_GIVE_UP_DISTANCE && !striking && !enemy_action_playing(actor, k_action_land)) {
        actor_ai_set_idle(actor);
    } else if (distance >= k_strike.reach || striking) {
        if (words.struck != 0 && distance > k_take_off_beyond && !striking)
            change_mode(actor, words, k_action_take_off, AIR);
    } else if (enemy_melee_attack(actor, k_strike, distance) == ENEMY_MELEE_STARTED) {
        words.struck = 1;
    }
}

void fight_in_air(GoActor& actor, Kind75Words& words)
{
    enemy_choose_walk(actor, k_air_walk);
    const float distance = enemy_distance(actor);
    const bool lands = (distance > k_land_beyond ||
                        (words.struck != 0 && distance < k_land_within && enemy_per_mille(k_land_chance))) &&
                       !enemy_action_playing(actor, k_action_take_off) &&
                       !enemy_action_playing(actor, ACTOR_ACTION_ATTACK2) && actor.ai.cooldown == 0;
    if (lands) {
        change_mode(actor, words, k_action_land, GROUND);
    } else if (enemy_melee_attack(actor, k_sweep, distance) == ENEMY_MELEE_STARTED) {
        words.struck = 1;
        words.sweep_index = 0;
    }
}

// Each mark of its sweep adds an effect to the fan.
void sweep_fan(GoActor& actor, Kind75Words& words)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK2) || actor.script.mark != 1) return;
    const float angle = k_sweep_degrees[words.sweep_index] * std::numbers::pi_v<float> / 180.0f;
    enemy_start_effect(
        actor, k_fan_effect,
        {.attach = true, .offset = k_fan_offset, .turn = D3DXVECTOR3(k_fan_tilt, angle, 0.0f)});
    actor.script.mark = 2;
    words.sweep_index = std::min(words.sweep_index + 1, k_last_sweep);
}

void flourish(GoActor& actor)
{
    const std::int32_t mark = actor.script.mark;
    if ((enemy_action_playing(actor, k_action_take_off) && mark == 1) ||
        (enemy_action_playing(actor, ACTOR_ACTION_ATTACK2) && mark == 3))
        actor.script.RequestAction(k_action_flourish, false);
}

// Its strike slows its turn while the strike's mark is set.
void time_strike(GoActor& actor, const Kind75Words& words)
{
    float& turn_rate = actor.ai.move_params.turn_rate;
    turn_rate = words.base_turn_rate;
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) return;
    AniScript& script = actor.script;
    if (script.mark == 1) {
        script.mark = 2;
        enemy_start_effect(actor, k_strike_effect, {.attach = true});
    } else if (script.mark == 3) {
        actor.ai.move_command = ACTOR_CMD_STOP;
    }
    if (script.mark != 0) turn_rate = k_strike_turn * words.base_turn_rate;
}

} // namespace

void actor_kind75_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind75Words& words = actor.ai.words<Kind75Words>();
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    if (idle) actor.ai.idle_mode = words.mode == GROUND ? 1 : 0;
    const bool alert = !enemy_start_or_idle(actor, swooper_start);
    if (idle) idle_turn(actor, words);
    if (alert) (words.mode == GROUND ? fight_on_ground : fight_in_air)(actor, words);
    sweep_fan(actor, words);
    flourish(actor);
    time_strike(actor, words);
}
