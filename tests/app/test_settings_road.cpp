// The settings program's whole road as a player walks it, every step a click through the dialog's
// frames: the dialog opens by itself, one control of each page changes, a key file is saved, the
// system report is looked at, OK. The next start shows every change, and the game's readers take
// them.
#include "app/app_settings.h"
#include "config/settings_dialog.h"
#include "game/g_settings.h"
#include "game_ini_reader.h"
#include "lib/demo_writer.h"
#include "platform/win_user.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

constexpr BYTE k_scan_a = 30;
constexpr std::int32_t k_dead_zone = 6000;
constexpr int k_save_name_field = 1152; // the save dialog's "File name:" edit

class SettingsRoad : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        app_reset_settings();
        seam_save_dialogs_clear();
        seam_save_dialog_shown(true);
        dinput_seam_script_input(true);
    }
    void TearDown() override
    {
        seam_save_dialog_shown(false);
        seam_save_dialogs_clear();
        app_reset_settings();
        SettingsDialogTest::TearDown();
    }

    // Started as scripts/config starts it: the dialog opens at the character's fifth tick.
    void StartAndWaitForTheDialog()
    {
        ASSERT_EQ(Start({}), S_OK);
        Tick(5);
        ASSERT_NE(Option(), nullptr);
    }
    static void ClickTab(int page)
    {
        ChooseTab(page);
        ASSERT_TRUE(IsWindowVisible(Page(page)));
    }
    // The row's button clicked, then the key pressed once everything was let go.
    static void CaptureForAttack(BYTE scan_code)
    {
        UserClick(GetDlgItem(Page(CFG_PAGE_KEYS), CFG_KEY_ROW_FIRST + KEY_ACTION));
        auto& control = static_cast<WndTP_Control&>(*Option()->tabs->pages[CFG_PAGE_KEYS]);
        ASSERT_EQ(control.captured_row, KEY_ACTION);
        dinput_seam_queue_keys({});
        input_assign_poll(control);
        dinput_seam_queue_keys({scan_code});
        input_assign_poll(control);
        cfg_pump_pending();
    }
};

TEST_F(SettingsRoad, EveryChangeIsShownAgainAndReachesTheGame)
{
    std::ofstream(UserHost() / "kro_win.ini", std::ios::binary) << demo_game_ini();
    StartAndWaitForTheDialog();

    ClickTab(CFG_PAGE_GRAPHICS);
    const bool fps = Checked(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS);
    UserClick(GetDlgItem(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS));

    ClickTab(CFG_PAGE_KEYS);
    CaptureForAttack(k_scan_a);
    {
        ModalProbe save("#32770", "Save Key Config", [](HWND dialog) {
            SetDlgItemTextA(dialog, k_save_name_field, "road");
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        UserClick(GetDlgItem(Page(CFG_PAGE_KEYS), CFG_KEY_SAVE));
        EXPECT_TRUE(ModalProbe::Seen());
    }
    ASSERT_TRUE(std::filesystem::exists(UserHost() / "road.ky"));

    ClickTab(CFG_PAGE_INPUT);
    Slide(Page(CFG_PAGE_INPUT), CFG_INP_THRESHOLD, k_dead_zone);

    ClickTab(CFG_PAGE_SOUND);
    const bool bgm = Checked(Page(CFG_PAGE_SOUND), CFG_SND_PLAY_BGM);
    UserClick(GetDlgItem(Page(CFG_PAGE_SOUND), CFG_SND_PLAY_BGM));

    ClickTab(CFG_PAGE_GRAPHICS);
    {
        ModalProbe report("#32770", "System Information",
                          [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, CFG_SYSINFO_EXIT, 0); });
        UserClick(GetDlgItem(Page(CFG_PAGE_GRAPHICS), CFG_GFX_SYSTEM_INFO));
        EXPECT_TRUE(ModalProbe::Seen());
    }
    ASSERT_NE(Option(), nullptr) << "the program goes on";

    UserClick(GetDlgItem(Dialog(), CFG_OPTION_OK));
    for (int pump = 0; pump < 10 && Pump(); ++pump) {
    }
    EXPECT_EQ(g_cfg_main, nullptr) << "OK ends the program";
    cfg_save_and_release();

    StartAndWaitForTheDialog();
    EXPECT_EQ(Checked(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS), !fps);
    EXPECT_EQ(Text(Page(CFG_PAGE_KEYS), CFG_KEY_SLOT_FIRST + KEY_ACTION), " A");
    const std::vector<std::string> presets = ComboTexts(Page(CFG_PAGE_KEYS), CFG_KEY_PRESET);
    const LRESULT selected = Selected(Page(CFG_PAGE_KEYS), CFG_KEY_PRESET);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(presets[std::size_t(selected)], "road");
    EXPECT_EQ(SendDlgItemMessageA(Page(CFG_PAGE_INPUT), CFG_INP_THRESHOLD, TBM_GETPOS, 0, 0), k_dead_zone);
    EXPECT_EQ(Checked(Page(CFG_PAGE_SOUND), CFG_SND_PLAY_BGM), !bgm);
    SendMessageA(Dialog(), WM_COMMAND, CFG_OPTION_CANCEL, 0);
    Pump();
    cfg_save_and_release();

    read_game_ini_as_the_game_starts();
    EXPECT_EQ(g_show_fps != 0, !fps);
    EXPECT_EQ(g_play_bgm != 0, !bgm);
    EXPECT_EQ(g_engine_settings.input.keys.codes[KEY_ACTION], k_scan_a);
    EXPECT_FLOAT_EQ(g_engine_settings.input.dead_zone, 0.6f);
}

} // namespace
