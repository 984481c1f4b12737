// The hero's update, the entry of kind 0 in the kind table.
#include "object/actor/go_actor.h"

#include "game/g_tick.h"

void player_update(GoActor& actor)
{
    if (!g_paused) {
        if (g_whole_tick && actor.status.hp >= 1.0f) player_read_pad(actor);
        actor_physics_step(actor);
        if (g_whole_tick) {
            actor_resolve_body_collisions(actor);
            actor_environment_step(actor);
        }
    }
    actor_region_step(actor);
    if (g_draw_frame) actor_draw(actor);
}
