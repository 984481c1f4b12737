// What a load brings back of a saved game: the body as saved, apart from the saved place, which
// the load hands on to the arrival, and the element state and the save point's visit, which a
// load clears.
#pragma once

#include "game/g_game_flags.h"
#include "game/g_play_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>

inline bool same_body(const PlayState& a, const PlayState& b)
{
    constexpr std::size_t body = sizeof(SaveHeader);
    return std::memcmp(reinterpret_cast<const char*>(&a) + body, reinterpret_cast<const char*>(&b) + body,
                       sizeof a - body) == 0;
}

// A saved game as a load leaves it: the saved place handed on to the arrival, no element state,
// off every save point.
inline PlayState as_loaded(const PlayState& saved)
{
    PlayState loaded = saved;
    std::fill(std::begin(loaded.saved_position), std::end(loaded.saved_position), 0.0f);
    loaded.saved_facing = 0.0f;
    loaded.status.status_element = STATUS_ELEMENT_NONE;
    loaded.game_flags[GF_ON_SAVE_POINT] = 0;
    return loaded;
}
