// The game's readers of the user's "kro_win.ini", run as the game's next start runs them.
#pragma once

#include "app/app_settings.h"
#include "core/ini.h"

#include <gtest/gtest.h>

inline void read_game_ini_as_the_game_starts()
{
    IniFile ini("kro_win.ini");
    ASSERT_TRUE(SUCCEEDED(ini_load_user(ini)));
    ASSERT_EQ(app_read_ini_version(ini), APP_INI_VERSION);
    app_read_kernel_settings(ini);
    EngineParams params{};
    app_read_engine_settings(ini, nullptr, params);
    app_read_game_settings(ini);
}
