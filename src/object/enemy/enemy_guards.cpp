// The posted guards: kind 51's actors each walk to one of six fixed posts by their rank among the
// guards in the actor pool and hold it, watching the hero and striking when it comes close; pushed
// off, a guard walks back; once the hero has fallen, they stand where they are. They never give up.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::int32_t k_guard_kind = 51;

// The posts are world points (x, z), the same on whatever map the guards stand.
struct GuardPost {
    float x, z;
};
constexpr GuardPost k_guard_posts[] = {
    {14.0f, 7.2f}, {14.5f, -7.3f}, {23.1f, -9.5f}, {31.9f, -9.1f}, {33.2f, 7.8f}, {22.2f, 9.5f},
};
constexpr std::int32_t k_last_rank = static_cast<std::int32_t>(std::size(k_guard_posts)) - 1;

// Within it squared, scaled with a long step, a guard stands at its post.
constexpr float k_arrival_sq = 0.2f;

constexpr EnemyMelee k_kind51_attack = {.reach = 8.0f, .chance = 110, .ticks = 75, .cooldown_span = 20};

// The guards before it in the pool's list, dead ones not yet swept among them; the seventh and
// later share the last post.
std::int32_t guard_rank(const GoActor& actor)
{
    const std::int32_t cast = enemy_cast_of(k_guard_kind);
    std::int32_t rank = 0;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        const auto* other = static_cast<const GoActor*>(g_pool_actor.active[i]);
        if (other == &actor) break;
        if (other->cast == cast) ++rank;
    }
    return std::min(rank, k_last_rank);
}

bool at_post(const GoActor& actor, const GuardPost& post)
{
    const D3DXVECTOR3 at = actor_position(actor);
    const float dx = post.x - at.x;
    const float dz = post.z - at.z;
    return dx * dx + dz * dz < k_arrival_sq * std::max(1.0f, g_frame_step);
}

bool hero_fallen()
{
    return g_player != nullptr && g_player->status.hp < 1.0f;
}

void stand_still(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    if (actor.control_input.move_flag != 0) {
        actor.control_input.move_flag = 0;
        ai.target_mode = ACTOR_AIM_TARGET;
    }
    enemy_stand_still(actor);
}

// Straight at the post, facing it at once; arrived, it holds it.
void go_to_post(GoActor& actor, const GuardPost& post)
{
    if (hero_fallen()) {
        stand_still(actor);
        return;
    }
    const D3DXVECTOR3 at = actor_position(actor);
    actor.wander_target = D3DXVECTOR3(post.x, 0.0f, post.z);
    actor.control_input.move_flag = 1;
    actor.facing = math_atan2f(post.z - at.z, post.x - at.x);
    actor_walk_forward(actor, true, false);
    if (actor.ai.state == ACTOR_AI_IDLE && at_post(actor, post)) actor.ai.state = ACTOR_AI_ALERT;
}

void hold_post(GoActor& actor, const GuardPost& post)
{
    ActorAi& ai = actor.ai;
    ai.move_command = ACTOR_CMD_HOLD;
    if (!at_post(actor, post)) {
        go_to_post(actor, post);
        return;
    }
    actor_ai_target_point(actor, ai.target_mode);
    actor_turn_toward(ai.move_vector, actor, ai.move_params.turn_rate);
    if (actor.control_input.move_flag != 0) {
        actor.control_input.move_flag = 0;
        actor_ai_stop(actor, 1);
        ai.state = ACTOR_AI_ALERT;
        ai.target_mode = ACTOR_AIM_TARGET;
    }
    if (play_flag(GF_EASY) == 0) enemy_melee_attack(actor, k_kind51_attack);
}

} // namespace

void actor_kind51_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    const GuardPost& post = k_guard_posts[static_cast<std::size_t>(guard_rank(actor))];
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        enemy_ai_start(actor);
        break;
    case ACTOR_AI_IDLE:
        go_to_post(actor, post);
        break;
    case ACTOR_AI_ALERT:
        hold_post(actor, post);
        break;
    case ACTOR_AI_CHILD:
        actor.ai.state = ACTOR_AI_INIT;
        break;
    default:
        break;
    }
}
