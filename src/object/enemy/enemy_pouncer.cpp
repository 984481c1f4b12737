// The pouncing striker: kind 77 wanders near the hero and pounces, its attack a jump whose rise and
// fall it times itself, leaving effects below it in the air. From farther away it pounces only while
// the hero jumps. It hops up steps in its way.
#include "object/enemy/enemy_local.h"

#include <cmath>

namespace {

enum PouncePhase : std::int32_t { NONE = 0, RISING = 1, FALLING = 2, LANDED = 3 };

struct Kind77Words {
    std::int32_t phase;
    std::int32_t timing_mark; // the AI tick the rise began, then the one the fall ends
};

constexpr EnemyWalk k_walk = {.command = ACTOR_CMD_RUN_TO,
                              .base = 40,
                              .span = 150,
                              .stand_chance = 450,
                              .stand_beyond = -1.0f, // at any distance
                              .stand_base = 60,
                              .stand_span = 450};
constexpr float k_near = 5.15f;
constexpr std::int32_t k_far_chance = 80;
constexpr std::int32_t k_far_retry = 3; // the cooldown after a far pounce that failed its roll or facing
constexpr std::int32_t k_pounce_ticks = 120;
constexpr std::int32_t k_pounce_cooldown_extra = 70, k_pounce_cooldown_span = 120;

constexpr std::int32_t k_fall_mark = 2, k_land_mark = 3;
constexpr float k_fall_share = 0.5f; // of the rise
constexpr std::int32_t k_trail_effect = 87;
constexpr std::int32_t k_trail_period = 12;
constexpr float k_trail_below = 5.0f;
constexpr std::int32_t k_trail_frame = 2; // in the rise, frames above it leave the trail

constexpr float k_step_height = 0.35f, k_step_extra = 1.75f, k_step_speed = 0.175f;

void pounce(GoActor& actor, Kind77Words& words)
{
    enemy_start_attack(actor, ACTOR_ACTION_ATTACK, k_pounce_ticks, k_pounce_cooldown_span);
    actor.ai.cooldown += k_pounce_cooldown_extra;
    words.phase = NONE;
}

void hunt(GoActor& actor, Kind77Words& words)
{
    enemy_choose_walk(actor, k_walk);
    if (enemy_give_up(actor) || enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || !enemy_ready(actor))
        return;
    if (enemy_distance(actor) < k_near) {
        if (enemy_facing_within(actor, ENEMY_FACING_45)) pounce(actor, words);
    } else if (enemy_hero_action() == ACTOR_ACTION_JUMP) {
        if (enemy_per_mille(k_far_chance) && enemy_facing_within(actor, ENEMY_FACING_45))
            pounce(actor, words);
        else
            actor.ai.cooldown = k_far_retry;
    }
}

void leave_trail(GoActor& actor)
{
    if (actor.ai.tick_counter % k_trail_period != 0) return;
    enemy_start_effect(actor, k_trail_effect,
                       {.point = actor_position(actor) - D3DXVECTOR3(0.0f, k_trail_below, 0.0f)});
}

// The jump held at the fall's mark until it falls, the fall timed at half the rise, and held at the
// landing's mark until it lands.
void time_pounce(GoActor& actor, Kind77Words& words)
{
    AniScript& script = actor.script;
    const std::int32_t ticks = actor.ai.tick_counter;
    switch (words.phase) {
    case NONE:
        script.stop_mark = k_fall_mark;
        words.phase = RISING;
        words.timing_mark = ticks;
        break;
    case RISING:
        if (actor.vertical_speed < 0.0f) {
            script.RunUntilMark(&actor, k_fall_mark);
            script.stop_mark = k_land_mark;
            words.phase = FALLING;
            words.timing_mark = ticks + static_cast<std::int32_t>(std::lround(
                                            static_cast<float>(ticks - words.timing_mark) * k_fall_share));
        }
        if (script.frame > k_trail_frame) leave_trail(actor);
        break;
    case FALLING:
        if (ticks < words.timing_mark) leave_trail(actor);
        if (actor.on_ground) {
            script.RunUntilMark(&actor, k_land_mark);
            script.stop_mark = -1;
            words.phase = LANDED;
        }
        break;
    default:
        break;
    }
}

} // namespace

void actor_kind77_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind77Words& words = actor.ai.words<Kind77Words>();
    if (!enemy_start_or_idle(actor)) hunt(actor, words);
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) {
        time_pounce(actor, words);
    } else if (words.phase != NONE) {
        words.phase = NONE;
        actor.script.stop_mark = -1;
    }
    enemy_step_hop(actor, k_step_height, k_step_extra, k_step_speed);
}
