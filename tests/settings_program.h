// The built settings program as tests meet it from outside: its balloon found among the user's
// windows and its text read across processes, with patience for a sanitised program's start on a
// loaded machine.
#pragma once

#include "config/cfg_resource.h"
#include "platform/win_dialog.h"
#include "program_process.h"

#include <chrono>
#include <string>

inline constexpr std::chrono::seconds k_settings_patience{120};

// The text of the balloon's edit; empty without a balloon.
inline std::string settings_balloon_text()
{
    char text[512] = "";
    if (HWND balloon = FindWindowA("#32770", nullptr))
        GetDlgItemTextA(balloon, CFG_BALLOON_EDIT, text, sizeof text);
    return text;
}

// Whether the balloon came to read the text.
inline bool settings_balloon_reads(const std::string& text)
{
    return ProgramProcess::wait_until([&] { return settings_balloon_text() == text; }, k_settings_patience);
}
