// Table cases on one world: each case removes the actors, effects and objects the last one left,
// keeping the world's meshes.
#pragma once

#include "gfx/go_effect.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddialog.h"
#include "object/xx/go_xx.h"

inline void remove_actors()
{
    for (MemPoolDesc* pool :
         {static_cast<MemPoolDesc*>(&g_pool_actor), static_cast<MemPoolDesc*>(&g_pool_effect),
          static_cast<MemPoolDesc*>(&g_pool_xx)})
        for (std::int32_t i = 0; i < pool->count; ++i)
            go_kill(*static_cast<GoBase*>(pool->active[i]));
    obj_sweep_dead();
}

// The game over's dialog needs the game font, which the actors' worlds have not: a full dialog pool
// keeps it from being built.
inline void fill_dialog_pool()
{
    while (obj_create<GoWndDialog>(g_pool_wnddialog)) {
    }
}
