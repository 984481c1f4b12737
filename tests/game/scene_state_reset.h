// The scene state a test or fuzz input may leave behind: a requested change no scene step carried
// out, a change in progress, the music flag, the fall and time-attack switches and queued input.
#pragma once

#include "game/g_game.h"
#include "game/g_scene.h"
#include "lowlv/input/input_state.h"

inline void scene_state_reset()
{
    g_scene_pending = 0;
    g_scene_change_busy = 0;
    g_scene_override = -1;
    g_scene_fade_in = 0;
    g_bgm_playing = 0;
    g_no_fall = 0;
    g_time_attack_mode = 0;
    g_input_ring = {};
}
