// The duel: a fighter that squares up to the hero, leaps at it and then circles it at a middle
// range, answering what the hero does until something sends it back to squaring up. The kinds that
// duel pass their row of numbers, their steering in the air and their answers.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_hit.h"

#include <algorithm>

namespace {

constexpr std::int32_t k_phase_ticks = 30; // of the stand every phase renews
constexpr float k_leap_speed = 0.35f;
constexpr std::int32_t k_mark_take_off = 1;
constexpr std::int32_t k_mark_landing = 2; // from it on the leap no longer steers
constexpr std::uint32_t k_leap_least_ticks = 11;
constexpr float k_range_near = 5.0f, k_range_far = 6.0f;
constexpr float k_range_nudge = 0.03f;
constexpr float k_wall_look = 60.0f; // x the nudge: how far behind a wall turns it back
constexpr std::int32_t k_action_hop_back = 300;
constexpr float k_hop_push = 0.6f, k_hop_turn = 0.5f, k_hop_speed = 0.17f;
constexpr float k_open_scale = 0.1f; // a hero's move scale below it stands open

// Holds the fighter still; once the hero lies within 45 degrees of its facing it ends the phase,
// and the pass then moves it on to the leap.
void face(GoActor& actor, EnemyDuelWords& words)
{
    enemy_set_move(actor, ACTOR_CMD_STOP, k_phase_ticks);
    if (enemy_facing_within(actor, ENEMY_FACING_45)) words.phase = ENEMY_DUEL_PASS;
}

void leap(GoActor& actor, const EnemyDuel& duel, EnemyDuelWords& words, EnemyDuelStep steer)
{
    enemy_set_move(actor, ACTOR_CMD_STOP, k_phase_ticks);
    if (words.phase_ticks == 1) actor.script.RequestAction(ACTOR_ACTION_JUMP, false);
    const std::int32_t mark = actor.script.mark;
    if (mark == k_mark_take_off && actor.on_ground) {
        actor_jump(actor, k_leap_speed);
        actor.push_velocity += enemy_ahead(actor, duel.leap_push) - actor_position(actor);
    }
    if (mark < k_mark_landing && !actor.on_ground) steer(actor);
    // The 11-tick floor stops the leap from ending on the ground before the jump has begun.
    if (words.phase_ticks >= k_leap_least_ticks && actor.on_ground &&
        !enemy_action_playing(actor, ACTOR_ACTION_JUMP))
        words.phase = ENEMY_DUEL_PASS;
}

// The circle never ends itself; the kind's answer or a restart must move it on. The zeroed move
// factor lasts one tick, since the pass restores the saved one first.
void circle(GoActor& actor, EnemyDuelStep answer)
{
    enemy_set_move(actor, ACTOR_CMD_STOP, k_phase_ticks);
    actor.ai.move_params.move_factor = 0.0f;
    if (actor.ai.cooldown == 0) answer(actor);
}

// Picks the next phase from the one that just passed: face leads to leap, leap to circle, and any
// other phase back to face.
void next_phase(GoActor& actor, const EnemyDuel& duel, EnemyDuelWords& words)
{
    if (words.previous_phase == ENEMY_DUEL_FACE) {
        words.phase = ENEMY_DUEL_LEAP;
        // The leap's cooldown is drawn here, so it runs through the leap and gates the circle's
        // first answer.
        actor.ai.cooldown = enemy_duration(duel.pass_cooldown_base, duel.pass_cooldown_span);
    } else {
        words.phase = words.previous_phase == ENEMY_DUEL_LEAP ? ENEMY_DUEL_CIRCLE : ENEMY_DUEL_FACE;
    }
    // Zeroing here makes the new phase see phase_ticks == 1 on its first tick.
    words.phase_ticks = 0;
}

bool gated(const GoActor& actor, const EnemyDuel& duel)
{
    return std::ranges::any_of(duel.range_gated_by,
                               [&](std::int32_t action) { return enemy_action_playing(actor, action); });
}

// The probe starts one unit up and is k_wall_look times the nudge long. A nudge of 0.03 gives a
// 1.8-unit reach.
bool wall_behind(const GoActor& actor, const D3DXVECTOR3& away)
{
    HitSegment wall;
    return enemy_segment_hit(actor_position(actor) + D3DXVECTOR3(0.0f, 1.0f, 0.0f), k_wall_look * away, wall);
}

} // namespace

void enemy_duel_start(GoActor& actor, EnemyDuelWords& words)
{
    // Must run before the first pass, which copies this factor back on every tick.
    words.saved_move_factor = actor.ai.move_params.move_factor;
}

void enemy_duel_watch(GoActor& actor, EnemyDuelWords& words)
{
    actor_ai_idle(actor);
    // Both are reset so a watch always leads into the face phase.
    words.phase = words.previous_phase = ENEMY_DUEL_FACE;
    if (!enemy_hero_casting() || !enemy_hero_faces(actor, ENEMY_FACING_45)) return;
    actor_ai_set_alert(actor);
    const D3DXVECTOR3& to = actor.ai.target_vector;
    // Snaps its facing straight onto the target's heading at once instead of turning toward it.
    actor.facing = math_atan2f(to.z, to.x);
}

void enemy_duel_pass(GoActor& actor, const EnemyDuel& duel, EnemyDuelWords& words, EnemyDuelStep steer,
                     EnemyDuelStep answer)
{
    ++words.phase_ticks;
    // Undoes the circle's zeroing from the tick before.
    actor.ai.move_params.move_factor = words.saved_move_factor;
    if (words.phase == ENEMY_DUEL_FACE)
        face(actor, words);
    else if (words.phase == ENEMY_DUEL_LEAP)
        leap(actor, duel, words, steer);
    else if (words.phase == ENEMY_DUEL_CIRCLE)
        circle(actor, answer);
    // Only a phase that handed over with PASS moves on. The choice reads previous_phase, which
    // still holds the phase that was running.
    if (words.phase == ENEMY_DUEL_PASS) next_phase(actor, duel, words);
    // Recording the phase here is what lets next_phase see which phase ended on the next
    // hand-over.
    words.previous_phase = words.phase;
}

void enemy_duel_keep_range(GoActor& actor, const EnemyDuel& duel, EnemyDuelWords& words)
{
    // While any of the kind's listed actions play, it keeps neither its range nor its phase.
    if (gated(actor, duel)) return;
    const D3DXVECTOR3& to = actor.ai.target_vector;
    const float distance = enemy_flat_distance(actor);
    const float nudge = k_range_nudge * duel.range_factor;
    // Under 5 it backs off and over 6 it closes in; between the two it leaves its move alone.
    if (distance < k_range_near) {
        actor.ai.move_command = ACTOR_CMD_WALK;
        const D3DXVECTOR3 away = nudge * enemy_flat_unit(-to);
        // A wall behind sends it back to facing, yet it still backs off on this tick.
        if (wall_behind(actor, away)) enemy_duel_restart(words);
        actor.bump_velocity += away;
    } else if (distance > k_range_far) {
        actor.ai.move_command = ACTOR_CMD_WALK;
        actor.bump_velocity += nudge * enemy_flat_unit(to);
    }
}

void enemy_duel_restart(EnemyDuelWords& words)
{
    words.phase = ENEMY_DUEL_FACE;
    words.phase_ticks = 0;
}

void enemy_duel_hop_back(GoActor& actor)
{
    const D3DXVECTOR3 away = k_hop_push * enemy_flat_unit(-actor.ai.target_vector);
    // The hop goes straight away from the target, turned by a random angle of up to half a unit
    // either way.
    actor.push_velocity += enemy_turned(away, math_rand_range(-k_hop_turn, k_hop_turn));
    actor_jump(actor, k_hop_speed);
    actor.script.RequestAction(k_action_hop_back, false);
}

bool enemy_duel_hero_open(std::int32_t hero_action)
{
    if (hero_action == PLAYER_ACTION_DASH_RUN || hero_action == ACTOR_ACTION_WALK ||
        hero_action == ACTOR_ACTION_RUN || hero_action == ACTOR_ACTION_STAND)
        return true;
    // Any other action counts as open only while the hero's move scale is under 0.1; with no hero
    // it is never open.
    return g_player != nullptr && g_player->script.move_scale < k_open_scale;
}

bool enemy_duel_hero_casts(std::int32_t hero_action)
{
    return player_action_casts(hero_action, 2) || player_action_casts_bolt(hero_action);
}
