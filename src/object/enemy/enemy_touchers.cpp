// The touch bodies: kinds that hurt whoever walks into them, re-arming a short attack round their
// own body while they rest. Kind 29 rolls up into an armour that shrugs off swords and most magic
// until the hero plunges on it, kind 49 floats at changing heights, kind 58 brawls and strikes
// harder at the mark of its attack. A hero plunging from above is spared their plain touch.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"

#include <algorithm>

namespace {

// Their resting action, the cast's action 1: the closed roll, the float.
constexpr std::int32_t k_resting_action = ACTOR_ACTION_RUN;
// The hero's plunge from above.
constexpr float k_plunge_below = -0.5f;
constexpr std::int32_t k_touch_ticks = 5; // between the re-armings of the resting touch

constexpr EnemyAttackRecord k_kind29_touch = {.radius = 1.2f, .active_ticks = 5, .hold = 42, .factor = 1.0f};
constexpr EnemyAttackRecord k_kind49_touch = {.radius = 0.5f, .active_ticks = 5, .hold = 42, .factor = 1.0f};
constexpr EnemyAttackRecord k_kind58_touch = {
    .radius = 0.8f, .orbit_radius = 1.5f, .active_ticks = 2, .hold = 42, .factor = 1.5f};
constexpr EnemyAttackRecord k_kind58_strike = {.radius = 0.9f,
                                               .orbit_radius = 1.75f,
                                               .active_ticks = 2,
                                               .hold = 20,
                                               .strength = 2,
                                               .bonus = 4.0f,
                                               .factor = 1.5f};

// A hero plunging who is not far below the body.
bool spared_by_plunge(const GoActor& actor)
{
    if (enemy_hero_action() != PLAYER_ACTION_PLUNGE) return false;
    const D3DXVECTOR3 to = actor_position(*g_player) - actor_position(actor);
    Vec3 direction;
    vec3_normalize(direction, Vec3{to.x, to.y, to.z});
    return direction.y > k_plunge_below;
}

void touch(GoActor& actor, const EnemyAttackRecord& record)
{
    if (!spared_by_plunge(actor)) enemy_arm_record(actor, record);
}

// The resting touch: in action 1, every fifth awareness tick.
void resting_touch(GoActor& actor, const EnemyAttackRecord& record)
{
    if (enemy_action_playing(actor, k_resting_action) && actor.ai.tick_counter % k_touch_ticks == 0)
        touch(actor, record);
}

// ---- Kind 29 --------------------------------------------------------------------------------------

struct Kind29Words {
    std::int32_t nearness; // thinks spent closing in near the target
    std::int32_t stuck;
    float saved_resist[4];
    D3DXVECTOR3 last_position;
};

constexpr float k_kind29_near = 2.5f;
constexpr std::int32_t k_kind29_nearness_most = 61;
constexpr std::int32_t k_kind29_stuck_most = 3;
constexpr float k_kind29_stuck_move = 0.001f; // squared, horizontal

void kind29_start(GoActor& actor)
{
    Kind29Words& words = actor.ai.words<Kind29Words>();
    std::copy(std::begin(actor.status.resist), std::end(actor.status.resist), words.saved_resist);
}

void kind29_count_nearness(GoActor& actor, Kind29Words& words)
{
    if (enemy_distance(actor) < k_kind29_near && actor.ai.move_command == ACTOR_CMD_RUN_TO)
        ++words.nearness;
    else if (words.nearness > 0)
        --words.nearness;
}

// It closes in, and now and then (always once it has been near too long) breaks off; or it
// wanders straight ahead.
void kind29_choose_walk(GoActor& actor, Kind29Words& words)
{
    ActorAi& ai = actor.ai;
    if (ai.move_command != ACTOR_CMD_NONE) return;
    enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(120, 180));
    ai.target_mode = ACTOR_AIM_TARGET;
    if (enemy_per_mille(100) || words.nearness >= k_kind29_nearness_most) {
        words.nearness = 0;
        ai.move_command = (enemy_value() & 1) == 0 ? ACTOR_CMD_WALK_TO : ACTOR_CMD_STOP;
        ai.target_mode = ACTOR_AIM_TARGET;
        ai.command_timer = enemy_duration(60, 180);
    } else if (enemy_per_mille(200)) {
        ai.target_mode = ACTOR_AIM_AHEAD;
        ai.command_timer = enemy_duration(120, 180);
    }
}

// Wandering ahead, three thinks without moving end the wander.
void kind29_stuck_watch(GoActor& actor, Kind29Words& words)
{
    if (actor.ai.target_mode != ACTOR_AIM_AHEAD) {
        words.stuck = 0;
        return;
    }
    const D3DXVECTOR3 at = actor_position(actor);
    const float dx = at.x - words.last_position.x;
    const float dz = at.z - words.last_position.z;
    if (dx * dx + dz * dz < k_kind29_stuck_move)
        words.stuck = std::min(words.stuck + 1, k_kind29_stuck_most);
    else if (words.stuck > 0)
        --words.stuck;
    words.last_position = at;
    if (words.stuck >= k_kind29_stuck_most) actor.ai.target_mode = ACTOR_AIM_TARGET;
}

// Rolled up (action 1) it is immune to elements 0, 1 and 3 and half-way to immune to element 2;
// open, element 3 is three quarters of the way. The plunge, its hurt and its surprise give element
// 3 its own resistance back.
void kind29_resist(GoActor& actor, const Kind29Words& words)
{
    const float* saved = words.saved_resist;
    float* resist = actor.status.resist;
    const bool closed = enemy_action_playing(actor, k_resting_action);
    if (enemy_hero_action() == PLAYER_ACTION_PLUNGE || enemy_action_playing(actor, ACTOR_ACTION_HURT) ||
        actor.ai.state == ACTOR_AI_SURPRISED)
        resist[3] = saved[3];
    else
        resist[3] = closed ? 1.0f : saved[3] + (1.0f - saved[3]) * 0.75f;
    resist[0] = closed ? 1.0f : saved[0];
    resist[1] = closed ? 1.0f : saved[1];
    resist[2] = closed ? saved[2] + (1.0f - saved[2]) * 0.5f : saved[2];
}

// ---- Kind 49 --------------------------------------------------------------------------------------

struct Kind49Words {
    std::int32_t height_timer;
};

constexpr EnemyMelee k_kind49_attack = {
    .reach = 4.5f, .chance = 200, .ticks = 60, .cooldown_extra = 45, .cooldown_span = 90};

std::int32_t kind49_height_time()
{
    return enemy_duration(120, 240);
}

// On an odd coin, a new height.
void kind49_maybe_rehover(GoActor& actor)
{
    if ((enemy_value() & 1) != 0) actor.ai.hover_params.hover_height = math_rand_range(0.8f, 1.7f);
}

void kind49_start(GoActor& actor)
{
    actor.ai.hover_params = {.hover_height = 1.0f,
                             .rise_speed = 0.05f,
                             .sink_speed = 0.05f,
                             .bob_amplitude = 0.1f,
                             .bob_step_deg = 15.0f,
                             .bob_phase_deg = actor.ai.hover_params.bob_phase_deg};
    actor.flying = 1;
    actor.ai.words<Kind49Words>().height_timer = kind49_height_time();
}

void kind49_idle_height(GoActor& actor, Kind49Words& words)
{
    if (--words.height_timer > 0) return;
    kind49_maybe_rehover(actor);
    words.height_timer = kind49_height_time();
}

void kind49_fight(GoActor& actor)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) {
        enemy_set_move(actor, ACTOR_CMD_RUN_TO, kind49_height_time());
        kind49_maybe_rehover(actor);
    }
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind49_attack);
}

// ---- Kind 58 --------------------------------------------------------------------------------------

constexpr EnemyWalk k_kind58_walk = {.command = ACTOR_CMD_RUN,
                                     .base = 90,
                                     .span = 0,
                                     .stand_chance = 100,
                                     .stand_beyond = 12.0f,
                                     .stand_base = 30,
                                     .stand_span = 30};
constexpr EnemyMelee k_kind58_attack = {.reach = 6.0f, .chance = 30, .ticks = 105, .cooldown_span = 60};

void kind58_fight(GoActor& actor)
{
    enemy_choose_walk(actor, k_kind58_walk);
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind58_attack);
}

// Resting or attacking it is armed every think; the mark of its attack strikes hard and spares no
// one.
void kind58_touch(GoActor& actor)
{
    if (!enemy_action_playing(actor, k_resting_action) && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK))
        return;
    if (actor.script.mark == 1)
        enemy_arm_record(actor, k_kind58_strike);
    else
        touch(actor, k_kind58_touch);
}

void kind58_hurt_stop(GoActor& actor)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_HURT)) return;
    enemy_set_move(actor, ACTOR_CMD_STOP_TURN, enemy_duration(30, 30));
    actor.ai.cooldown = enemy_duration(30, 30);
}

} // namespace

void actor_kind29_think(GoActor& actor)
{
    Kind29Words& words = actor.ai.words<Kind29Words>();
    if (actor.stun != 0) return;
    resting_touch(actor, k_kind29_touch);
    kind29_count_nearness(actor, words);
    if (!enemy_start_or_idle(actor, kind29_start)) {
        kind29_choose_walk(actor, words);
        enemy_give_up(actor);
    }
    kind29_stuck_watch(actor, words);
    kind29_resist(actor, words);
}

void actor_kind49_think(GoActor& actor)
{
    Kind49Words& words = actor.ai.words<Kind49Words>();
    if (actor.stun != 0) return;
    resting_touch(actor, k_kind49_touch);
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    const bool alert = !enemy_start_or_idle(actor, kind49_start);
    if (idle) kind49_idle_height(actor, words);
    if (alert) kind49_fight(actor);
}

void actor_kind58_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor)) kind58_fight(actor);
    kind58_touch(actor);
    kind58_hurt_stop(actor);
}
