// The waking brute: a heavy fighter that plays a long wake-up in its first run before it fights.
// Awake, it charges from middle distance with a strike that may repeat, throws or strikes close by,
// and leaps to land with a shake of the screen. Made as another's child it wakes alert at once.
#include "object/enemy/enemy_local.h"

#include "game/g_screen_fx.h"
#include "game/g_sound.h"

#include <numbers>

namespace {

struct BruteWords {
    std::int32_t awake;        // its first run has passed the wake-up's mark
    std::int32_t leap;         // a leap runs
    std::int32_t repeat_count; // repeats of the running charge
};

constexpr float k_pi = std::numbers::pi_v<float>;

// The wake-up ends at mark 1 of its run; awake, each new run skips to it.
constexpr std::int32_t k_wake_mark = 1;

constexpr std::int32_t k_walk_ticks = 30;
constexpr std::int32_t k_stand_chance = 500;
constexpr float k_stand_beyond = 6.0f;

// The charge between these distances (both open), facing within a right angle.
constexpr float k_charge_from = 5.5f, k_charge_to = 12.5f;
constexpr std::int32_t k_charge_chance = 100;
constexpr std::int32_t k_charge_ticks = 185;
constexpr std::int32_t k_charge_cooldown = 245; // + a draw % 60, also after each repeat
constexpr std::int32_t k_cooldown_span = 60;
// It repeats at its mark 2 while a per-mille draw exceeds this x the repeats so far.
constexpr std::int32_t k_repeat_mark = 2;
constexpr std::int32_t k_repeat_step = 300;

// The close blows, only while it runs at the hero.
constexpr float k_close_within = 7.0f;
constexpr std::int32_t k_close_chance = 100;
constexpr std::int32_t k_action_throw = 301, k_throw_ticks = 95;
constexpr std::int32_t k_action_blow = 302, k_blow_ticks = 225;

// The leap: the take-off at mark 1, the landing's shake, effect and sound at mark 3.
constexpr float k_leap_within = 9.0f;
constexpr std::int32_t k_leap_chance = 20;
constexpr std::int32_t k_leap_ticks = 165;
constexpr std::int32_t k_close_cooldown_extra = 30; // the blows' and the leap's, + a draw % 60
constexpr std::int32_t k_take_off_mark = 1, k_landing_mark = 3;
constexpr float k_take_off_speed = 0.4f;
constexpr std::int32_t k_landing_effect = 249, k_landing_sound = 277;
constexpr std::int32_t k_shake_ticks = 20;
constexpr float k_shake = 0.2f;

void walk(GoActor& actor, const BruteWords& words)
{
    if (actor.ai.move_command != ACTOR_CMD_NONE) return;
    enemy_set_move(actor, ACTOR_CMD_RUN_TO, k_walk_ticks);
    if (words.awake && enemy_per_mille(k_stand_chance) && enemy_distance(actor) > k_stand_beyond)
        enemy_set_move(actor, ACTOR_CMD_STOP, k_walk_ticks);
}

// Far off on the ground while it walks or stands, it goes idle (and falls asleep).
void lose_interest(GoActor& actor)
{
    const std::int32_t command = actor.ai.move_command;
    if (enemy_distance(actor) > ENEMY_GIVE_UP_DISTANCE && actor.on_ground &&
        (command == ACTOR_CMD_RUN_TO || command == ACTOR_CMD_STOP))
        actor_ai_set_idle(actor);
}

void charge(GoActor& actor, BruteWords& words)
{
    actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
    enemy_set_move(actor, ACTOR_CMD_STOP, k_charge_ticks);
    words.repeat_count = 0;
    actor.ai.cooldown = enemy_duration(k_charge_cooldown, k_cooldown_span);
}

void close_attack(GoActor& actor, std::int32_t action, std::int32_t ticks)
{
    enemy_start_attack(actor, action, ticks, k_cooldown_span);
    actor.ai.cooldown += k_close_cooldown_extra;
}

bool close_blow_open(GoActor& actor, float distance)
{
    return distance < k_close_within && actor.ai.move_command == ACTOR_CMD_RUN_TO &&
           enemy_per_mille(k_close_chance) && enemy_facing_within(actor, ENEMY_FACING_45);
}

// The first attack whose test passes, awake and ready.
void attack(GoActor& actor, BruteWords& words)
{
    if (!words.awake || !enemy_ready(actor)) return;
    const float distance = enemy_distance(actor);
    if (distance > k_charge_from && distance < k_charge_to && enemy_per_mille(k_charge_chance) &&
        enemy_facing_within(actor, k_pi / 2.0f)) {
        charge(actor, words);
    } else if (close_blow_open(actor, distance)) {
        close_attack(actor, k_action_throw, k_throw_ticks);
    } else if (close_blow_open(actor, distance)) {
        close_attack(actor, k_action_blow, k_blow_ticks);
    } else if (distance < k_leap_within && enemy_per_mille(k_leap_chance)) {
        close_attack(actor, ACTOR_ACTION_JUMP, k_leap_ticks);
        words.leap = 1;
    }
}

bool playing_at(const GoActor& actor, std::int32_t action, std::int32_t mark)
{
    return enemy_action_playing(actor, action) && actor.script.mark == mark;
}

void land(GoActor& actor)
{
    actor.script.mark = k_landing_mark + 1;
    enemy_start_effect(actor, k_landing_effect);
    camera_set_shake(k_shake_ticks, k_shake, k_shake, 0.0f);
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_landing_sound, at.x, at.y, at.z);
}

void wake(GoActor& actor, BruteWords& words)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_RUN)) return;
    if (actor.script.mark == 0 && words.awake)
        actor.script.RunUntilMark(&actor, k_wake_mark);
    else if (actor.script.mark != 0 && !words.awake)
        words.awake = 1;
}

void leap(GoActor& actor, BruteWords& words)
{
    if (!words.leap) return;
    if (!enemy_action_playing(actor, ACTOR_ACTION_JUMP))
        words.leap = 0;
    else if (actor.script.mark == k_take_off_mark && actor.on_ground)
        actor_jump(actor, k_take_off_speed);
}

void repeat_charge(GoActor& actor, BruteWords& words)
{
    if (!playing_at(actor, ACTOR_ACTION_ATTACK, k_repeat_mark) ||
        words.repeat_count * k_repeat_step >= enemy_value() % 1000)
        return;
    actor.script.SetAction(ACTOR_ACTION_ATTACK);
    enemy_set_move(actor, ACTOR_CMD_STOP, k_charge_ticks);
    ++words.repeat_count;
    actor.ai.cooldown = enemy_duration(k_charge_cooldown, k_cooldown_span);
    actor.script.RunUntilMark(&actor, 1);
}

} // namespace

void actor_kind78_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    BruteWords& words = actor.ai.words<BruteWords>();
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        enemy_ai_start(actor);
        break;
    case ACTOR_AI_IDLE:
        actor_ai_idle(actor);
        words.awake = 0;
        break;
    case ACTOR_AI_CHILD:
        enemy_ai_start(actor);
        actor.cast_flags |= ACTOR_CAST_ALWAYS_ACTIVE;
        actor_ai_set_alert(actor);
        break;
    case ACTOR_AI_ALERT:
        walk(actor, words);
        lose_interest(actor);
        attack(actor, words);
        break;
    default:
        break;
    }
    if (playing_at(actor, ACTOR_ACTION_JUMP, k_landing_mark)) land(actor);
    wake(actor, words);
    leap(actor, words);
    repeat_charge(actor, words);
}
