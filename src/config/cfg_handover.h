// What the game hands the settings program: a text for the balloon (CFG_MSG_TEXT) and a
// screenshot in shared memory to write as a PNG file (CFG_MSG_SCREENSHOT, or "config -s" when
// the program did not run).
#pragma once

#include "platform/win_types.h"
#include "platform/win_window.h"

class WndMain;

// The atom's text (at most 255 bytes, whatever length the sender gave) shown in the balloon;
// an atom that is gone is dropped. 0.
LRESULT cfg_on_game_text(WndMain& main, WPARAM atom);
// Writes the screenshot waiting in SCREENSHOT_SHARE_NAME (core/handover.h) to the file its
// header names, relative to the current folder, and sets the header's done flag whether or not
// that worked. A header that does not fit its view, or a name that is not a relative path inside
// the current folder, writes nothing. E_FAIL without a waiting screenshot; else the write's result.
HRESULT cfg_save_shared_screenshot();
// Removes what writes of the settings program's own files that never finished left (a killed
// program): in the user folder and in the screenshot folder below the current one. Run at start,
// once the current folder is the program's.
void cfg_remove_leftovers();
