// What a fresh game holds for the actors: the play state, no event locks, no allies, no player
// and no camera focus. The actor fixtures start and end each test from it.
#pragma once

#include "game/g_play_state.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"

inline void actor_reset_play()
{
    g_play_state = {};
    for (std::int32_t& count : g_event_lock_count)
        count = 0;
    for (GoActor*& ally : g_ally_actors)
        ally = nullptr;
    g_player = g_camera_focus = nullptr;
}
