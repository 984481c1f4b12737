// Emotion icons over actors: one at a time per actor.
#include "gfx/go_emotion.h"
#include "object/actor/actor_local.h"
#include "object/obj_pools.h"

// Every icon already in the pool for this owner has its tick counter set to its full duration
// before the new one is made. This happens even when the pool is full and the function returns
// null.
GoEmotion* actor_spawn_emotion(GoActor& owner, std::int32_t icon, float height)
{
    for (std::int32_t i = 0; i < g_pool_emotion.count; ++i) {
        auto* earlier = static_cast<GoEmotion*>(g_pool_emotion.active[i]);
        if (earlier->owner.get() == &owner) earlier->tick_counter = earlier->FullDuration();
    }
    GoEmotion* emotion = obj_create<GoEmotion>(g_pool_emotion);
    if (emotion == nullptr) return nullptr;
    emotion->owner = ObjHandle<GoActor>(&owner);
    emotion->kind = static_cast<std::uint32_t>(icon);
    emotion->height_offset = height;
    return emotion;
}
