// The melee walkers: kinds that walk or run up to their target and strike it, each with one trait
// of its own. Kind 3 is the pattern the others vary.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_sound.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// before_steps adds to elapsed each step. The think passes the sum to enemy_stuck_detour and then
// resets it to 0.
struct Kind05Words {
    float elapsed; // time since the last think, summed over the steps
    EnemyStuck stuck;
    D3DXVECTOR3 kept_point; // of the exit keep-out
};
// kind10_adjust rebuilds the hover height, turn rate and move factor from these bases every tick,
// so its multipliers never compound.
struct Kind10Words {
    float base_hover_height;
    float base_turn_rate;
    float move_factor;
};

// The first 24 ticks of an attack's stop carry a push that fades from 0.05 to nothing.
void lunge(GoActor& actor)
{
    constexpr std::int32_t k_lunge_end = 51;
    constexpr float k_lunge_ticks = 24.0f;
    constexpr float k_lunge_speed = 0.05f;
    const std::int32_t timer = actor.ai.command_timer;
    D3DXVECTOR3& push = actor.push_velocity;
    const float length_sq = D3DXVec3Dot(&push, &push);
    // Pushes shorter than 0.005 (squared 0.000025) are left alone, which also avoids dividing by a
    // near-zero length.
    if (timer <= k_lunge_end || length_sq <= 0.000025f) return;
    // Keeps the push's direction and sets its length to (timer - 51) / 24 * 0.05. Kind 3's attack
    // stop of 75 ticks starts at 0.05; a timer of 63 gives 0.025, and 51 gives nothing.
    push *= (static_cast<float>(timer - k_lunge_end) / k_lunge_ticks) * k_lunge_speed / std::sqrt(length_sq);
}

// ---- Kind 5 ---------------------------------------------------------------------------------------

constexpr EnemyWalk k_kind05_walk = {.base = 20, .span = 20, .stand_beyond = 4.0f};
constexpr EnemyMelee k_kind05_attack = {.reach = 3.15f, .chance = 90, .ticks = 65, .cooldown_span = 25};

void kind05_start(GoActor& actor)
{
    // The keep-out is centred on where the actor stood when its AI started.
    actor.ai.words<Kind05Words>().kept_point = actor_position(actor);
}

void kind05_fight(GoActor& actor)
{
    enemy_choose_walk(actor, k_kind05_walk);
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind05_attack);
}

// ---- Kind 10 --------------------------------------------------------------------------------------

void kind10_store_bases(GoActor& actor)
{
    Kind10Words& words = actor.ai.words<Kind10Words>();
    words.base_hover_height = actor.ai.hover_params.hover_height;
    words.base_turn_rate = actor.ai.move_params.turn_rate;
    words.move_factor = actor.ai.move_params.move_factor;
}

// Nearer the target it flies lower and turns faster, and walks faster at it.
void kind10_adjust(GoActor& actor, float distance)
{
    const Kind10Words& words = actor.ai.words<Kind10Words>();
    ActorAi& ai = actor.ai;
    ai.hover_params.hover_height = words.base_hover_height;
    ai.move_params.turn_rate = words.base_turn_rate;
    ai.move_params.move_factor = words.move_factor;
    if (distance < 5.0f) {
        ai.hover_params.hover_height *= 0.7f;
        ai.move_params.turn_rate *= 1.75f;
    }
    if (ai.move_command == ACTOR_CMD_WALK_TO) ai.move_params.move_factor *= 1.75f;
}

void kind10_choose_walk(GoActor& actor, float distance)
{
    if (actor.ai.move_command != ACTOR_CMD_NONE) return;
    // A new move is chosen only when the last one has ended.
    const std::int32_t command = distance < 5.0f ? ACTOR_CMD_RUN_TO : ACTOR_CMD_WALK_TO;
    enemy_set_move(actor, command, enemy_duration(45, 60));
    // This can override a run chosen between 4.5 and 5: 300 per mille of the time the actor stands
    // instead.
    if (enemy_per_mille(300) && distance > 4.5f)
        enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(45, 60));
}

void kind10_attack(GoActor& actor, float distance)
{
    if (distance < ENEMY_CLOSE_REACH && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) &&
        enemy_ready(actor))
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 70, 20);
    // A second try reaches 2.75 on a 999 per-mille roll. Both tries use the same stop and cooldown
    // span.
    if (distance < 2.75f && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && enemy_ready(actor) &&
        enemy_per_mille(999))
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 70, 20);
}

// ---- Kind 18 --------------------------------------------------------------------------------------

constexpr EnemyMelee k_kind18_attack = {.reach = 3.0f, .chance = 90, .ticks = 45, .cooldown_span = 15};

// An attack branch whose cooldown runs skips the rest of the fight; true then.
bool kind18_attack(GoActor& actor)
{
    const float distance = enemy_distance(actor);
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || distance >= k_kind18_attack.reach) return false;
    // True only when the actor could strike but its cooldown still runs, which makes the fight
    // skip rechoosing its walk and the back hop.
    if (actor.ai.cooldown != 0) return true;
    enemy_melee_attack(actor, k_kind18_attack);
    return false;
}

void kind18_fight(GoActor& actor)
{
    enemy_choose_walk(actor, {});
    if (enemy_give_up(actor) || kind18_attack(actor) || actor.ai.cooldown != 0) return;
    enemy_rechoose_walk(actor);
    enemy_back_hop(actor, 6.0f);
}

// ---- Kind 21 --------------------------------------------------------------------------------------

constexpr EnemyWalk k_kind21_walk = {
    .base = 60, .span = 60, .stand_beyond = 5.25f, .stand_base = 60, .stand_span = 60};
// Its cooldown starts at 105, past the stop.
constexpr EnemyMelee k_kind21_attack = {
    .reach = 3.5f, .chance = 90, .ticks = 75, .cooldown_extra = 30, .cooldown_span = 30};

void kind21_fight(GoActor& actor)
{
    enemy_choose_walk(actor, k_kind21_walk);
    if (enemy_give_up(actor)) return;
    // When no attack started and the cooldown is 0, a 5-tick cooldown delays the next try.
    if (enemy_melee_attack(actor, k_kind21_attack) == ENEMY_MELEE_NONE && actor.ai.cooldown == 0)
        actor.ai.cooldown = 5;
}

bool hop_candidate(const GoActor& actor, const GoActor& other)
{
    // Skips itself, the camera focus, the hero, and anything dead or below 1 hp.
    if (&other == &actor || &other == g_camera_focus || &other == g_player || (other.flags & GO_FLAG_DEAD) ||
        other.status.hp < 1.0f)
        return false;
    const D3DXVECTOR3 apart = enemy_next_position(other) - enemy_next_position(actor);
    // A candidate's next position must be within one unit of this actor's next position (squared
    // distance under 1).
    return D3DXVec3Dot(&apart, &apart) < 1.0f;
}

// Over the first fellow in the pool whose next step meets its own.
bool kind21_hop_over_fellow(GoActor& actor)
{
    constexpr float k_hop_push = 0.15f;
    const std::int32_t command = actor.ai.move_command;
    // Only while running, and only on a 40 per-mille roll each tick.
    if (!enemy_per_mille(40) || (command != ACTOR_CMD_RUN_TO && command != ACTOR_CMD_RUN)) return false;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        const auto& other = *static_cast<const GoActor*>(g_pool_actor.active[i]);
        if (!hop_candidate(actor, other)) continue;
        // The push goes along the actor's own facing, not away from the fellow.
        actor.push_velocity.x += std::cos(actor.facing) * k_hop_push;
        actor.push_velocity.z += std::sin(actor.facing) * k_hop_push;
        return true;
    }
    return false;
}

void kind21_hop(GoActor& actor)
{
    constexpr std::int32_t k_hop_sound = 344;
    enemy_hop(actor, 0.3f);
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_hop_sound, at.x, at.y, at.z);
}

} // namespace

void actor_kind03_think(GoActor& actor)
{
    constexpr EnemyMelee k_attack = {.reach = 2.5f, .chance = 100, .ticks = 75, .cooldown_span = 60};
    if (actor.stun != 0 || enemy_start_or_idle(actor)) return;
    enemy_choose_walk(actor, {});
    // The lunge is shaped only on ticks when no attack was started or continued this tick.
    if (enemy_give_up(actor) || enemy_melee_attack(actor, k_attack) != ENEMY_MELEE_NONE) return;
    lunge(actor);
}

void actor_kind05_before_steps(GoActor& actor)
{
    actor.ai.words<Kind05Words>().elapsed += g_frame_step;
}

void actor_kind05_think(GoActor& actor)
{
    Kind05Words& words = actor.ai.words<Kind05Words>();
    // The keep-out runs before the stun check, so it holds a stunned actor too.
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, kind05_start)) kind05_fight(actor);
    enemy_step_hop(actor, 0.25f, 1.5f, 0.15f);
    enemy_stuck_detour(actor, words.stuck, words.elapsed);
    enemy_follow_detour(actor, words.stuck.detour_count);
    words.elapsed = 0.0f;
}

void actor_kind10_think(GoActor& actor)
{
    // A start or idle tick skips distance tuning and attacks. The bases are stored at start.
    if (actor.stun != 0 || enemy_start_or_idle(actor, kind10_store_bases)) return;
    const float distance = enemy_distance(actor);
    kind10_adjust(actor, distance);
    kind10_choose_walk(actor, distance);
    if (!enemy_give_up(actor)) kind10_attack(actor, distance);
}

void actor_kind18_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor)) kind18_fight(actor);
    enemy_step_hop(actor, 0.5f, 3.0f, 0.3f);
}

void actor_kind21_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor)) kind21_fight(actor);
    // Hops start only from the ground, over a fellow or onto a step that enemy_probe_step_ahead
    // finds ahead.
    if (!actor.on_ground) return;
    if (kind21_hop_over_fellow(actor) || actor_probe_step_ahead(actor, 0.25f, 3.0f)) kind21_hop(actor);
}
