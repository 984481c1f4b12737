// The behaviour-kind dispatch: one update per kind, the hero's, the people's, the inert kind's
// and the enemy kinds' one update over their table of rows.
#include "object/actor/actor_local.h"

#include "game/g_region.h"
#include "game/g_tick.h"
#include "object/enemy/enemy.h"

#include <cstddef>

constexpr std::array<ActorUpdateFn, ACTOR_KIND_COUNT> g_actor_kind_update_table = [] {
    std::array<ActorUpdateFn, ACTOR_KIND_COUNT> table{};
    table[ACTOR_KIND_PLAYER] = player_update;
    table[ACTOR_KIND_DEFAULT] = actor_kind01_update;
    table[ACTOR_KIND_INERT] = actor_kind02_update;
    for (std::size_t kind = ACTOR_KIND_ENEMY_FIRST; kind < table.size(); ++kind)
        table[kind] = enemy_update;
    return table;
}();
static_assert(g_actor_kind_update_table.size() == 85);

// Set-up refuses a kind outside the table; one written since (a behaviour's own) is read as inert
// rather than followed through a pointer past the table.
void GoActor::Update()
{
    const auto index = static_cast<std::size_t>(kind);
    (index < g_actor_kind_update_table.size() ? g_actor_kind_update_table[index]
                                              : actor_kind02_update)(*this);
}

void actor_kind01_update(GoActor& actor)
{
    if (!g_paused) {
        if (g_whole_tick) {
            if (actor.status.hp < 1.0f) {
                actor_death_fade(actor);
                actor.script.Step(&actor);
            } else if (g_player != &actor) {
                actor_update_passive(actor);
            } else {
                player_control_simple(actor);
            }
        }
        actor_physics_step(actor);
        if (g_whole_tick) {
            actor_resolve_body_collisions(actor);
            actor_environment_step(actor);
        }
    }
    actor_region_step(actor);
    if (g_draw_frame) actor_draw(actor);
}

void actor_kind02_update(GoActor&) {}

void actor_region_step(const GoActor& actor)
{
    if (g_camera_focus != &actor || g_paused) return;
    if (g_whole_tick) {
        region_entry_update();
        region_fog_update();
    }
    region_camera_update();
}
