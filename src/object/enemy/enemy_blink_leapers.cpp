// The blink leapers: kinds 73 and 81 walk or wait near the hero, leap back from it where there is
// floor behind, or leap at it with their attack; at the top of a forward leap they blink: fade out,
// drift unseen and untouchable to a spot near the hero and fade in there. Their attack throws a
// spray of homing shots, one per step of its mark. One think, each kind a row of numbers.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_hit.h"
#include "game/g_scene.h"
#include "game/g_sound.h"

#include <algorithm>

namespace {

struct BlinkLeaperWords {
    std::int32_t remembered_command;
    std::int32_t jump_lock; // ticks during which no new leap starts
    std::int32_t shot_mark; // the attack's mark at the last shot
    std::int32_t air_blink; // a forward leap blinks at its top
    std::uint32_t blink_count;
    D3DXVECTOR3 kept_point; // of the exit keep-out
};

struct BlinkLeaper {
    std::int32_t back_cooldown;    // of the back leap, - 15 per difficulty
    std::int32_t forward_cooldown; // of the forward leap that attacks, - 60 per difficulty
    std::int32_t near_ticks;       // the attack's stop, and its cooldown's base
    std::int32_t homing_period;
    float turn_rate;
    float motion_c;
};
enum BlinkLeaperKind { K73, K81 };
constexpr BlinkLeaper k_blink_leapers[] = {
    {.back_cooldown = 75,
     .forward_cooldown = 300,
     .near_ticks = 45,
     .homing_period = 30,
     .turn_rate = 2.984513f,
     .motion_c = 61.0f},
    {.back_cooldown = 65,
     .forward_cooldown = 290,
     .near_ticks = 38,
     .homing_period = 1,
     .turn_rate = 0.1121997f,
     .motion_c = 41.0f},
};

constexpr std::int32_t k_leap_chance = 200;
constexpr float k_blink_below_speed = 0.1f; // a rise slower than this is the leap's top
constexpr float k_blink_spread = 8.0f;      // the blink's spot round the hero, on x and z
// The spot stays this far short of a wall between the hero and it, where the drift, which carries
// the leaper on past its spot, stops short of the wall; the wall is looked for this high over the
// hero's feet.
constexpr float k_wall_margin = 3.0f, k_wall_probe_rise = 1.0f;
constexpr std::int32_t k_blink_effect = 304;
constexpr std::int32_t k_blink_sound = 377;
// The blink's count: fading out, hidden, drifting, fading in, and its end.
constexpr std::uint32_t k_faded_out = 15, k_drift_from = 45, k_fade_in_from = 75, k_blink_end = 105;
constexpr float k_fade_out_ticks = 15.0f, k_fade_in_ticks = 30.0f;
constexpr float k_drift_push = 0.1f;

// The harder the game, the shorter its leaps hold it and the sooner it leaps again.
EnemyLeap leap_of(const BlinkLeaper& row)
{
    const std::int32_t d = scene_difficulty_index();
    const std::int32_t forward_ticks = 240 - 45 * d;
    return {.chance = k_leap_chance,
            .back_ticks = 115 - 25 * d,
            .back_cooldown = row.back_cooldown - 15 * d,
            .forward_ticks = forward_ticks,
            .forward_cooldown = row.forward_cooldown - 60 * d,
            .running_ticks = forward_ticks,
            .running_cooldown = forward_ticks / 2 + 60 - 15 * d};
}

EnemyMelee attack_of(const BlinkLeaper& row)
{
    return {.reach = 11.5f,
            .chance = 100,
            .ticks = row.near_ticks,
            .cooldown_extra = 60 - 15 * scene_difficulty_index(),
            .cooldown_span = 30};
}

void blink_leaper_start(GoActor& actor)
{
    actor.cast_flags &= ~ACTOR_CAST_IGNORES_LEDGES;
    actor.ai.words<BlinkLeaperWords>().kept_point = actor_position(actor);
}

void fight(GoActor& actor, const BlinkLeaper& row, BlinkLeaperWords& words)
{
    enemy_remembered_walk(actor, words.remembered_command);
    if (enemy_leap(actor, leap_of(row), words.jump_lock) == ENEMY_LEAP_FORWARD) {
        words.shot_mark = 0;
        words.air_blink = 1;
    }
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, attack_of(row));
}

// The spot `offset` from the hero, pulled in short of a wall between them: unseen, the leaper hangs
// at its leap's top, over the walls of a low hall, and drifting to a spot beyond one it would leave
// the fight for good, out of every blade's reach.
D3DXVECTOR3 blink_offset_within_walls(const D3DXVECTOR3& hero, const D3DXVECTOR3& offset)
{
    HitSegment record;
    const D3DXVECTOR3 probe(hero.x, hero.y + k_wall_probe_rise, hero.z);
    if (!enemy_segment_hit(probe, offset, record)) return offset;
    const float length = D3DXVec3Length(&offset);
    return offset * (std::max(record.distance - k_wall_margin, 0.0f) / length);
}

// At the top of a forward leap, unless hurt, it picks its spot round the hero at its own height.
void start_blink(GoActor& actor, BlinkLeaperWords& words)
{
    if (words.air_blink == 0 || actor.vertical_speed >= k_blink_below_speed ||
        enemy_action_playing(actor, ACTOR_ACTION_HURT) || g_player == nullptr)
        return;
    const D3DXVECTOR3 hero = actor_position(*g_player);
    const float a = math_rand_range(-k_blink_spread, k_blink_spread);
    const float b = math_rand_range(-k_blink_spread, k_blink_spread);
    const D3DXVECTOR3 offset = blink_offset_within_walls(hero, {a, 0.0f, b});
    actor.ai.set_point = D3DXVECTOR3(hero.x + offset.x, actor.world._42, hero.z + offset.z);
    actor.ai.move_command = ACTOR_CMD_HOLD;
    words.blink_count = 0;
    words.air_blink = 0;
}

// Blinking, the hero's blows pass through it.
void set_body_class(GoActor& actor)
{
    const bool blinking = actor.ai.move_command == ACTOR_CMD_HOLD;
    std::uint32_t& bits = actor.hit_shape.class_bits;
    bits &= ~(blinking ? HIT_ENEMY : HIT_NEUTRAL);
    bits |= blinking ? HIT_NEUTRAL : HIT_ENEMY;
}

// One tick of the blink: the shimmer as it goes and as it comes back, the fade out, hanging still
// while hidden and drifting, the drift toward its spot, the fade in, and the walk again.
void blink_step(GoActor& actor, BlinkLeaperWords& words)
{
    if (actor.ai.move_command != ACTOR_CMD_HOLD) return;
    if (words.blink_count == 0 || words.blink_count == k_fade_in_from) {
        enemy_start_effect(actor, k_blink_effect, {.attach = true});
        const D3DXVECTOR3 at = actor_position(actor);
        sound_play_at(k_blink_sound, at.x, at.y, at.z);
    }
    const std::uint32_t n = ++words.blink_count;
    if (n < k_faded_out) {
        actor.alpha = static_cast<float>(k_faded_out - n) / k_fade_out_ticks;
        return;
    }
    if (n >= k_blink_end) {
        words.blink_count = 0;
        actor.ai.move_command = ACTOR_CMD_NONE;
        actor.alpha = 1.0f;
        return;
    }
    actor.vertical_speed = 0.0f;
    if (n < k_drift_from) {
        actor.alpha = 0.0f;
    } else if (n < k_fade_in_from) {
        actor.push_velocity += k_drift_push * enemy_flat_unit(actor.ai.set_point - actor_position(actor));
    } else {
        actor.alpha = static_cast<float>(n - k_fade_in_from) / k_fade_in_ticks;
    }
}

void blink_leaper_think(GoActor& actor, const BlinkLeaper& row)
{
    BlinkLeaperWords& words = actor.ai.words<BlinkLeaperWords>();
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, blink_leaper_start) && actor.ai.move_command != ACTOR_CMD_HOLD)
        fight(actor, row, words);
    if (actor.ai.state == ACTOR_AI_SURPRISED || actor.on_ground) words.air_blink = 0;
    start_blink(actor, words);
    enemy_arc_volley(actor, words.shot_mark, row.homing_period, row.turn_rate, row.motion_c);
    if (words.jump_lock != 0) --words.jump_lock;
    set_body_class(actor);
    blink_step(actor, words);
}

} // namespace

void actor_kind73_think(GoActor& actor)
{
    blink_leaper_think(actor, k_blink_leapers[K73]);
}

void actor_kind81_think(GoActor& actor)
{
    blink_leaper_think(actor, k_blink_leapers[K81]);
}
