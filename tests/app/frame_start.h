// How a test or fuzz program that started the game begins its frames: as the main loop does
// before its first frame, with the input at rest.
#pragma once

#include "app/app_loop.h"
#include "app/app_window.h"
#include "core/timer.h"
#include "lowlv/input/input_poll.h"
#include "lowlv/input/input_state.h"
#include "platform/impl/dinput_seams.h"
#include "platform/win_window.h"

// What start-up left queued is handled first; the frames then start active, nothing skipped.
inline void frames_start_active()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    g_app_active = 1;
    g_app_request = 0;
    g_skip_step = 0;
}

// No input held or pressed, scripted from now on, and no part of a tick carried.
inline void frames_input_at_rest()
{
    dinput_seam_reset();
    dinput_seam_script_input(true);
    input_reset();
    g_tick_accum = 0.0f;
}
