// Keeps the game flags a test or a fixture finds and puts them back when it leaves scope, so the
// flags a case sets (its difficulty, a battle, a story flag) never reach the next case.
#pragma once

#include "game/g_play_state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

class PlayFlagsScope {
public:
    PlayFlagsScope()
    {
        std::copy(std::begin(g_play_state.game_flags), std::end(g_play_state.game_flags), m_saved.begin());
    }
    ~PlayFlagsScope() { std::copy(m_saved.begin(), m_saved.end(), std::begin(g_play_state.game_flags)); }
    PlayFlagsScope(const PlayFlagsScope&) = delete;
    PlayFlagsScope& operator=(const PlayFlagsScope&) = delete;

private:
    std::array<std::int32_t, GAME_FLAG_COUNT> m_saved{};
};
