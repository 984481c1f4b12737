// The physics step of every actor, once a logic step.
#include "object/actor/go_actor.h"

#include "core/timer.h"
#include "game/g_tick.h"
#include "gfx/ani_dat.h"

std::uint32_t actor_current_action_priority(const AniScript& script)
{
    const AniAction* action = script.set ? ani_find_action(*script.set, script.current_action) : nullptr;
    return action ? action->priority : 0;
}

void actor_physics_step(GoActor& actor)
{
    actor_color_blend_step(actor, g_frame_step, g_whole_tick != 0);
}
