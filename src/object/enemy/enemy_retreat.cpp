// The retreat: a fighter that backs away from a close hero at a quicker turn and run, stands its
// cooldown out after a swing, and detours round what holds it when it walks without moving. The
// kinds that retreat pass their row of numbers.
#include "object/enemy/enemy_local.h"

#include <algorithm>

namespace {

constexpr float k_retreat_turn = 2.0f; // x the base
constexpr float k_retreat_run = 1.5f;  // x the base
constexpr std::int32_t k_retreat_base = 15;
constexpr std::int32_t k_cooldown_base = 30;
constexpr std::int32_t k_stand_base = 30, k_stand_span = 60;
constexpr float k_stuck_move = 0.001f; // squared, horizontal
constexpr float k_detour_turn = 1.2f;

// Puts back the turn rate and run speed that enemy_retreat_bases saved. This undoes retreat's
// multipliers, so it means nothing until that call has run.
void restore_bases(GoActor& actor, const EnemyRetreatWords& words)
{
    actor.ai.move_params.turn_rate = words.base_turn_rate;
    actor.ai.move_params.run_speed = words.base_run_factor;
}

void stand(GoActor& actor)
{
    enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(k_stand_base, k_stand_span));
}

void retreat(GoActor& actor, const EnemyRetreat& row, EnemyRetreatWords& words)
{
    enemy_set_move(actor, ACTOR_CMD_RUN, enemy_duration(k_retreat_base, row.timer_span));
    actor.ai.move_params.turn_rate = k_retreat_turn * words.base_turn_rate;
    actor.ai.move_params.run_speed = k_retreat_run * words.base_run_factor;
    actor.ai.target_mode = ACTOR_AIM_AWAY;
    words.retreating = 1;
    words.retreat_cooldown = enemy_duration(k_cooldown_base, row.cooldown_span);
}

void keep_distance(GoActor& actor, const EnemyRetreat& row, EnemyRetreatWords& words)
{
    ActorAi& ai = actor.ai;
    // A swing in progress is never cut short. While the AI cooldown runs after it, the actor
    // stands turning for exactly the ticks left.
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) return;
    if (ai.cooldown != 0) {
        enemy_set_move(actor, ACTOR_CMD_STOP_TURN, ai.cooldown);
        return;
    }
    const float distance = enemy_distance(actor);
    // This is tested before the retreating branch, so a close hero renews a retreat already under
    // way once the cooldown is spent.
    if (words.retreat_cooldown == 0 && distance < row.within) {
        retreat(actor, row, words);
    } else if (words.retreating != 0) {
        // The retreat lasts while the hero stays within row.ends_beyond and the run command has
        // time left. Either ending restores the bases and stands the actor.
        if (distance <= row.ends_beyond && ai.command_timer != 0) return;
        restore_bases(actor, words);
        words.retreating = 0;
        if (row.discards_draw) enemy_value(); // the draws that follow stay where the game has them
        stand(actor);
    } else if (ai.target_mode == ACTOR_AIM_AWAY) {
        restore_bases(actor, words);
        ai.target_mode = ACTOR_AIM_TARGET;
        stand(actor);
    }
}

void count_stuck(const GoActor& actor, const EnemyRetreat& row, EnemyRetreatWords& words)
{
    const D3DXVECTOR3 at = actor_position(actor);
    const float dx = at.x - words.last_kept_point.x;
    const float dz = at.z - words.last_kept_point.z;
    if (dx * dx + dz * dz < k_stuck_move)
        words.stuck_count = std::min(words.stuck_count + 1, row.stuck_most);
    else if (words.stuck_count > 0)
        --words.stuck_count;
}

} // namespace

// This must run before any retreat, so that restore_bases has values to return to.
void enemy_retreat_bases(GoActor& actor, EnemyRetreatWords& words)
{
    words.base_turn_rate = actor.ai.move_params.turn_rate;
    words.base_run_factor = actor.ai.move_params.run_speed;
    words.kept_point = words.last_kept_point = actor_position(actor);
}

void enemy_retreat_step(GoActor& actor, const EnemyRetreat& row, EnemyRetreatWords& words)
{
    keep_distance(actor, row, words);
    std::int32_t& mode = actor.ai.target_mode;
    // While a retreat lasts, any aim other than away or a set point is forced back to away.
    if (words.retreating != 0 && mode != ACTOR_AIM_AWAY && mode != ACTOR_AIM_SET_POINT) mode = ACTOR_AIM_AWAY;
}

void enemy_retreat_count(EnemyRetreatWords& words)
{
    if (words.retreat_cooldown > 0) --words.retreat_cooldown;
}

// Stuck counting skips the standing commands and the AI cooldown. The detour starts when the count
// equals row.stuck_most, turning one way or the other on the low bit of one draw.
void enemy_stuck_watch(GoActor& actor, const EnemyRetreat& row, EnemyRetreatWords& words)
{
    const std::int32_t command = actor.ai.move_command;
    if (command != ACTOR_CMD_STOP_TURN && command != ACTOR_CMD_STOP && actor.ai.cooldown == 0) {
        count_stuck(actor, row, words);
        if (words.stuck_count == row.stuck_most)
            enemy_start_detour(actor, (enemy_value() & 1) != 0 ? k_detour_turn : -k_detour_turn,
                               words.detour_count);
    }
    enemy_follow_detour(actor, words.detour_count);
    words.kept_point = actor_position(actor);
}
