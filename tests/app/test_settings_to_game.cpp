// The settings program and the game's readers in one process: what the Environment Settings
// dialog writes on OK is what the game takes at its next start, and what only the game writes
// stays in the file.
#include "app/app_settings.h"
#include "config/settings_dialog.h"
#include "game_ini_reader.h"
#include "lib/demo_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr BYTE k_scan_x = 45;

class SettingsToGame : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        app_reset_settings();
    }
    void TearDown() override
    {
        app_reset_settings();
        SettingsDialogTest::TearDown();
    }

    // The user's "kro_win.ini": the demo's first one, with keys a run of the game added.
    static void WriteDemoIniAfterAGame()
    {
        std::ofstream(UserHost() / "kro_win.ini", std::ios::binary)
            << demo_game_ini() << "SaveFileNo=3\r\n[kernel]\r\nWindowPosX=40\r\n";
    }
    static int IndexOf(const std::vector<std::string>& texts, const std::string& text)
    {
        return int(std::find(texts.begin(), texts.end(), text) - texts.begin());
    }
    // "Attack/OK" takes the next key pressed after everything was let go.
    static void CaptureForAttack(BYTE scan_code)
    {
        HWND page = Page(CFG_PAGE_KEYS);
        Click(page, CFG_KEY_ROW_FIRST + KEY_ACTION);
        auto& control = static_cast<WndTP_Control&>(*Option()->tabs->pages[CFG_PAGE_KEYS]);
        dinput_seam_queue_keys({});
        input_assign_poll(control);
        dinput_seam_queue_keys({scan_code});
        input_assign_poll(control);
        cfg_pump_pending();
    }
};

TEST_F(SettingsToGame, WhatOkWritesIsWhatTheGameReadsAtItsNextStart)
{
    WriteDemoIniAfterAGame();
    dinput_seam_script_input(true);
    OpenSettings();
    HWND graphics = Page(CFG_PAGE_GRAPHICS);
    ASSERT_FALSE(Checked(graphics, CFG_GFX_FULL_SCREEN)) << "the demo plays in a window";
    Click(graphics, CFG_GFX_FULL_SCREEN);
    const int mode = IndexOf(ComboTexts(graphics, CFG_GFX_RESOLUTION), "800 x 600");
    Choose(graphics, CFG_GFX_RESOLUTION, mode);
    Slide(Page(CFG_PAGE_SOUND), CFG_SND_BGM_VOLUME, 2500);
    CaptureForAttack(k_scan_x);
    SendMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(CFG_OPTION_OK, BN_CLICKED), 0);
    EXPECT_FALSE(cfg_pump_pending()) << "OK ends the program";

    read_game_ini_as_the_game_starts();
    EXPECT_EQ(g_app_windowed, 0);
    EXPECT_EQ(g_engine_settings.renderer.back_buffer_width, 800u);
    EXPECT_EQ(g_engine_settings.renderer.back_buffer_height, 600u);
    EXPECT_EQ(g_engine_settings.audio.bgm_volume, 256);
    EXPECT_EQ(g_engine_settings.input.keys.codes[KEY_ACTION], k_scan_x);
    EXPECT_EQ(g_engine_settings.input.keys.codes[KEY_JUMP], 44) << "Z moved to the row that held X";
    EXPECT_EQ(GameIniValue("game", "SaveFileNo"), "3");
    EXPECT_EQ(GameIniValue("kernel", "WindowPosX"), "40");
}

} // namespace
