// Actors made at run time, by behaviours and bosses.
#include "object/actor/actor_local.h"

#include "game/g_play_status.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "object/obj_pools.h"

namespace {

// Half-width of the wander box that actor_spawn_by_cast sets: the two corners span -3 to 3 on x
// and z, with y at 0.
constexpr float k_wander_reach = 3.0f;

// Everything that can be fatal is checked before a slot is taken, so that no half-made actor is
// left in the pool.
GoActor* make_actor(std::int32_t cast, const D3DXVECTOR3& position, float facing, std::int32_t level)
{
    const CastInfo& record = scn_data_cast(cast);
    actor_check_kind(record.behaviour_kind, cast);
    // Level stats are indexed from the first enemy cast, so ACTOR_CAST_ENEMY_FIRST is type 0 for
    // both the stats check and play_apply_level_stats.
    const std::int32_t type = cast - ACTOR_CAST_ENEMY_FIRST;
    play_level_stats_row(type);
    const std::int32_t key = scene_alloc_actor_key(cast);
    // The pool is the only step that can fail by returning null; the caller then gets null too,
    // and no further setup is done.
    GoActor* actor = obj_create<GoActor>(g_pool_actor);
    if (!actor) return nullptr;
    actor_setup_from_cast(*actor, key, record);
    actor_set_position(position, *actor, facing);
    play_apply_level_stats(type, *actor, level);
    // The AI block is reset only after the cast setup and level stats, so both callers start from
    // a default ActorAi before they set their own fields.
    actor->ai = ActorAi{};
    return actor;
}

} // namespace

// The compass angle is converted to a facing by the scene before the actor is made, while
// actor_spawn_child passes its parent's facing straight through.
GoActor* actor_spawn_by_cast(std::int32_t cast, const D3DXVECTOR3& position, std::int32_t compass_angle,
                             std::int32_t level)
{
    GoActor* actor = make_actor(cast, position, scene_angle_from_compass(compass_angle), level);
    if (!actor) return nullptr;
    actor->wander_mode = 0;
    actor->wander_box[0] = D3DXVECTOR3(k_wander_reach, 0.0f, -k_wander_reach);
    actor->wander_box[1] = D3DXVECTOR3(-k_wander_reach, 0.0f, k_wander_reach);
    // Only this path sets the spawned mark; a child keeps the value that ActorAi{} gave it.
    actor->ai.spawned = 1;
    return actor;
}

GoActor* actor_spawn_child(GoActor& parent, std::int32_t cast, const D3DXVECTOR3& offset, std::int32_t level,
                           std::int32_t keep_state)
{
    GoActor* actor = make_actor(cast, actor_position(parent) + offset, parent.facing, level);
    if (!actor) return nullptr;
    actor->wander_mode = parent.wander_mode;
    actor->wander_box[0] = parent.wander_box[0];
    actor->wander_box[1] = parent.wander_box[1];
    // A non-zero keep_state starts the child at ACTOR_AI_INIT, and zero starts it in
    // ACTOR_AI_CHILD.
    actor->ai.state = keep_state != 0 ? ACTOR_AI_INIT : ACTOR_AI_CHILD;
    // The parent is held through an ObjHandle, not stored as a plain pointer.
    actor->ai.parent = ObjHandle<GoActor>(&parent);
    return actor;
}
