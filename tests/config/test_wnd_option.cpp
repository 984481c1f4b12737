// The Environment Settings dialog: when it opens, where, its tab control and pages, Apply, OK and
// Cancel with the backup, the end of the program, the menu's toggle and Exit's question.
#include "core/ini.h"
#include "core/userdir.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"
#include "platform/win_user.h"

#include "settings_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int k_screen_width = 1024; // the scripted desktop
constexpr int k_screen_height = 768;

// The fixture adds two helpers: DialogRect reads the dialog's outer window rectangle, and Command
// sends WM_COMMAND with BN_CLICKED in the high word. That is the message a button click makes, and
// SendMessageA delivers it before returning.
class SettingsDialog : public SettingsDialogTest {
protected:
    static RECT DialogRect() { return WindowRect(Dialog()); }
    static void Command(int id) { SendMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
};

// Plain start opens the dialog on the fifth tick and not before; with "-o", ten ticks never open
// it and only the menu does. A fresh dialog has Apply disabled. cfg_save_and_release between the
// runs lets the second Start begin from nothing.
TEST_F(SettingsDialog, OpensAtTheFifthTickOrWhenTheMenuAsks)
{
    ASSERT_EQ(Start({}), S_OK);
    Tick(4);
    EXPECT_EQ(Option(), nullptr);
    Tick();
    ASSERT_NE(Option(), nullptr);
    EXPECT_TRUE(IsWindowVisible(Dialog()));
    char caption[32] = "";
    GetWindowTextA(Dialog(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Kro");
    EXPECT_FALSE(ApplyEnabled());
    cfg_save_and_release();

    ASSERT_EQ(Start({"-o"}), S_OK);
    Tick(10);
    EXPECT_EQ(Option(), nullptr);
    // The queued menu choice is what the scripted popup returns. The right press on the character
    // window shows that menu, and Pump runs the messages that open the dialog.
    seam_menu_choice(CFG_CMD_SETTINGS);
    SendMessageA(Character(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
    Pump();
    EXPECT_NE(Option(), nullptr);
}

// Each axis is judged on its own. -1,-1 centres both. x=5000 lies past the 1024-wide screen, so
// only x is centred. 40,30 is kept. y=769 lies past the 768-high screen, so only y is centred.
TEST_F(SettingsDialog, PlacedAtItsSavedPlaceWhileThatIsOnTheScreen)
{
    struct Case {
        std::int32_t x, y;
        bool centred_x, centred_y;
    } cases[] = {
        {-1, -1, true, true}, {5000, 30, true, false}, {40, 30, false, false}, {40, 769, false, true}};
    for (const Case& c : cases) {
        WriteUserIni("config.ini", IniWriter().Int("EnvPosX", c.x).Int("EnvPosY", c.y));
        OpenSettings();
        RECT rect = DialogRect();
        const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
        // A centred axis is expected at (screen size - dialog size) / 2 with integer division, so
        // an odd difference rounds down.
        EXPECT_EQ(rect.left, c.centred_x ? (k_screen_width - width) / 2 : c.x) << c.x;
        EXPECT_EQ(rect.top, c.centred_y ? (k_screen_height - height) / 2 : c.y) << c.y;
        cfg_save_and_release();
    }
}

// The tab control scales by dpi/96. At 120 dpi, 746 × 1.25 = 932.5 is expected as 932, and 396 ×
// 1.25 = 495.
TEST_F(SettingsDialog, TabControlGrowsWithTheDisplaysDpi)
{
    struct Case {
        int dpi;
        LONG width, height;
    } cases[] = {{96, 746, 396}, {120, 932, 495}};
    for (const Case& c : cases) {
        seam_set_display_dpi(c.dpi);
        OpenSettings();
        RECT rect = WindowRect(Option()->tabs->hwnd);
        EXPECT_EQ(rect.right - rect.left, c.width) << c.dpi;
        EXPECT_EQ(rect.bottom - rect.top, c.height) << c.dpi;
        cfg_save_and_release();
    }
}

// The CurrentPage value written to config.ini, and the page that must then be the one shown.
struct SavedPageCase {
    std::int32_t current_page;
    int shown;
};

// Each case opens the whole program, so each is a test of its own.
class SettingsDialogSavedPage : public SettingsDialog, public testing::WithParamInterface<SavedPageCase> {};

// All four pages are created whatever was saved, but only one is visible. The tab selection index
// is compared with the page constant, so the constants are also tab indexes.
TEST_P(SettingsDialogSavedPage, ShowsOnlyTheSavedCurrentPage)
{
    const SavedPageCase& c = GetParam();
    WriteUserIni("config.ini", IniWriter().Int("CurrentPage", c.current_page));
    OpenSettings();
    for (int page : CFG_PAGES)
        ASSERT_NE(Page(page), nullptr) << page;
    for (int page : CFG_PAGES)
        EXPECT_EQ(IsWindowVisible(Page(page)) != 0, page == c.shown) << c.current_page << " " << page;
    EXPECT_EQ(SendMessageA(Option()->tabs->hwnd, TCM_GETCURSEL, 0, 0), c.shown);
    EXPECT_EQ(SendMessageA(Option()->tabs->hwnd, TCM_GETITEMCOUNT, 0, 0), 4);
}

// Saved values 0 to 3 pick graphics, keys, input and sound in that order. Out-of-range values, 7
// above and -2 below, fall back to graphics.
INSTANTIATE_TEST_SUITE_P(Pages, SettingsDialogSavedPage,
                         testing::Values(SavedPageCase{0, CFG_PAGE_GRAPHICS}, SavedPageCase{1, CFG_PAGE_KEYS},
                                         SavedPageCase{2, CFG_PAGE_INPUT}, SavedPageCase{3, CFG_PAGE_SOUND},
                                         SavedPageCase{7, CFG_PAGE_GRAPHICS},
                                         SavedPageCase{-2, CFG_PAGE_GRAPHICS}),
                         [](const testing::TestParamInfo<SavedPageCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sign is spelled out: -2 becomes "minus_2", 7 becomes "page_7".
                             const std::int32_t page = info.param.current_page;
                             return (page < 0 ? "minus_" : "page_") + std::to_string(page < 0 ? -page : page);
                         });

// Each tab choice shows its own page, hides the rest and updates tabs->current. Switching tabs
// alone never counts as an edit.
TEST_F(SettingsDialog, TabChoiceShowsItsPageAndHidesTheOthers)
{
    OpenSettings();
    ChooseTab(CFG_PAGE_SOUND);
    EXPECT_TRUE(IsWindowVisible(Page(CFG_PAGE_SOUND)));
    EXPECT_FALSE(IsWindowVisible(Page(CFG_PAGE_GRAPHICS)));
    EXPECT_FALSE(IsWindowVisible(Page(CFG_PAGE_INPUT)));
    EXPECT_EQ(Option()->tabs->current, CFG_PAGE_SOUND);
    ChooseTab(CFG_PAGE_INPUT);
    EXPECT_TRUE(IsWindowVisible(Page(CFG_PAGE_INPUT)));
    EXPECT_FALSE(IsWindowVisible(Page(CFG_PAGE_SOUND)));
    ChooseTab(CFG_PAGE_KEYS);
    for (int page : CFG_PAGES)
        EXPECT_EQ(IsWindowVisible(Page(page)) != 0, page == CFG_PAGE_KEYS) << page;
    ChooseTab(CFG_PAGE_GRAPHICS);
    EXPECT_TRUE(IsWindowVisible(Page(CFG_PAGE_GRAPHICS)));
    EXPECT_FALSE(ApplyEnabled()) << "looking is no edit";
}

// Every page has one switch that is clicked here. The click enables Apply, but the file text stays
// byte-for-byte the same until Apply writes the changed value and disables Apply again.
TEST_F(SettingsDialog, EditsEnableApplyAndReachTheFileOnlyThroughApply)
{
    struct Case {
        int page;
        int check;
        const char* section;
        const char* key;
    } cases[] = {{CFG_PAGE_GRAPHICS, CFG_GFX_FPS, "renderer", "ShowFPS"},
                 {CFG_PAGE_KEYS, CFG_KEY_DASH, "input", "DashControl"},
                 {CFG_PAGE_INPUT, CFG_INP_GAME_PAD, "input", "GamePad"},
                 {CFG_PAGE_SOUND, CFG_SND_PLAY_BGM, "audio", "PlayBgm"}};
    dinput_seam_attach_pad({}); // the game pad's switch takes clicks only with a pad
    for (const Case& c : cases) {
        // Rewriting the game ini each case gives every case the same starting value, so one click
        // must change it.
        WriteGameIni();
        OpenSettings();
        const std::string before = GameIniText();
        const std::string value = GameIniValue(c.section, c.key);
        Click(Page(c.page), c.check);
        EXPECT_TRUE(ApplyEnabled()) << c.key;
        EXPECT_EQ(GameIniText(), before) << c.key;
        Command(CFG_OPTION_APPLY);
        EXPECT_FALSE(ApplyEnabled()) << c.key;
        EXPECT_NE(GameIniValue(c.section, c.key), value) << c.key;
        cfg_save_and_release();
    }
}

// An Apply with nothing edited still writes kro_win.ini, but it keeps the saved page 3. Only an
// Apply after an edit records the tab now chosen, and the release then writes that page to
// config.ini as "0".
TEST_F(SettingsDialog, ApplyStoresTheCurrentTabOnlyAfterAnEdit)
{
    WriteGameIni();
    WriteUserIni("config.ini", IniWriter().Int("CurrentPage", 3));
    OpenSettings();
    // Removing the file first lets the exists check below prove that Apply wrote it.
    std::filesystem::remove(UserHost() / "kro_win.ini");
    ChooseTab(CFG_PAGE_GRAPHICS);
    Command(CFG_OPTION_APPLY);
    EXPECT_TRUE(std::filesystem::exists(UserHost() / "kro_win.ini")) << "written with nothing changed";
    EXPECT_EQ(g_cfg_settings.current_page, 3);

    Click(Page(CFG_PAGE_GRAPHICS), CFG_GFX_VSYNC);
    Command(CFG_OPTION_APPLY);
    EXPECT_EQ(g_cfg_settings.current_page, CFG_PAGE_GRAPHICS);
    cfg_save_and_release();
    EXPECT_EQ(config_ini_value("CurrentPage"), "0");
}

// Cancel returns to the record as of the last Apply, not as of opening. The copy taken right after
// Apply is that reference.
TEST_F(SettingsDialog, CancelRestoresTheRecordOfTheLastApply)
{
    WriteGameIni();
    OpenSettings();
    Click(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS);
    Command(CFG_OPTION_APPLY);
    const std::uint8_t applied_fps = g_cfg_settings.show_fps;
    const auto applied_record = std::make_unique<ConfigSettings>(g_cfg_settings);
    const ConfigSettings& applied = *applied_record;

    Click(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS);
    Click(Page(CFG_PAGE_GRAPHICS), CFG_GFX_PRESET_LIGHTEST);
    Slide(Page(CFG_PAGE_SOUND), CFG_SND_BGM_VOLUME, 1234);
    Click(Page(CFG_PAGE_SOUND), CFG_SND_PLAY_SFX);
    Slide(Page(CFG_PAGE_INPUT), CFG_INP_THRESHOLD, 1234);
    // These checks confirm that the slides and clicks went straight into the live record before
    // any Apply. The later equalities therefore show Cancel undoing them, not edits that never
    // landed.
    ASSERT_NE(g_cfg_settings.show_fps, applied_fps);
    ASSERT_EQ(g_cfg_settings.dead_zone, 1234);
    ASSERT_EQ(g_cfg_settings.bgm_volume, 1234u);

    Command(CFG_OPTION_CANCEL);
    EXPECT_EQ(g_cfg_settings.show_fps, applied_fps);
    EXPECT_EQ(g_cfg_settings.bgm_volume, applied.bgm_volume);
    EXPECT_EQ(g_cfg_settings.dead_zone, applied.dead_zone);
    EXPECT_EQ(g_cfg_settings.play_effect, applied.play_effect);
    EXPECT_EQ(g_cfg_settings.renderer.texture_filter, applied.renderer.texture_filter);
    EXPECT_EQ(g_cfg_settings.renderer.low_reso_texture, applied.renderer.low_reso_texture);
    // memcmp compares every byte of the record, so any field not listed above must be restored
    // too.
    EXPECT_EQ(std::memcmp(&g_cfg_settings, &applied, sizeof applied), 0) << "the whole record";
}

// Each way the write fails: the box names the file and the failure, the folder stays as it was
// (no part of a file, no temporary), and the changes stay unapplied: Apply enabled, and written by
// the next Apply once the write can succeed. With the cloud on, Apply writes to the store and,
// when that fails, to the user folder: only when neither can be written is the failure told, and
// the next good Apply puts the changes in the cloud.
TEST_F(SettingsDialog, AnApplyThatCannotWriteIsToldAndLeavesTheChangesToApply)
{
    // Every write fault runs twice, with the cloud off and on, which gives twice as many cases as
    // there are faults.
    for (bool cloud : {false, true}) {
        for (const WriteFault& fault : k_write_faults) {
            SCOPED_TRACE(testing::Message() << fault.what << (cloud ? ", the cloud on" : ""));
            // A store of its own for each case, opened by the program's start in the data home.
            SteamAPI_Shutdown();
            std::filesystem::remove_all(std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "kro_store");
            WriteGameIni({"[renderer]", "ShowFPS=0"});
            OpenSettings();
            if (cloud) {
                // The cloud counts as on only when both the account and the app enable it.
                ASSERT_TRUE(seam_set_cloud_enabled_for_account(true));
                g_remote_storage->SetCloudEnabledForApp(true);
            }
            Click(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS);
            {
                // A shared_ptr holding null still calls its deleter, so it acts as a scope guard.
                // Store writes stop failing when the block ends, even when an ASSERT returns
                // early.
                seam_set_store_writes_fail(true);
                const std::shared_ptr<void> store_back(nullptr,
                                                       [](void*) { seam_set_store_writes_fail(false); });
                // The fault is put in place at kro_win.ini's path, and the returned object is held
                // until the block ends.
                auto kept = fault.make(UserHost() / "kro_win.ini");
                // This snapshot shows that the failed Apply leaves no partial file and no
                // temporary file behind.
                const auto contents = folder_contents(UserHost());
                seam_message_boxes_clear();
                // The queued answer dismisses the one error box the failed Apply is expected to
                // raise.
                seam_message_box_answer(IDOK);
                Command(CFG_OPTION_APPLY);
                auto boxes = seam_message_boxes();
                ASSERT_EQ(boxes.size(), 1u);
                expect_unwritten_box(boxes[0], "kro_win.ini", Dialog());
                EXPECT_TRUE(ApplyEnabled());
                EXPECT_EQ(folder_contents(UserHost()), contents);
                EXPECT_FALSE(g_remote_storage->FileExists("kro_win.ini"));
            }
            // The store failure and the fault are gone now, so this Apply succeeds. It writes
            // ShowFPS=1, and it puts the file in the store only when the cloud is on.
            Command(CFG_OPTION_APPLY);
            EXPECT_FALSE(ApplyEnabled());
            EXPECT_EQ(GameIniValue("renderer", "ShowFPS"), "1");
            EXPECT_EQ(g_remote_storage->FileExists("kro_win.ini"), cloud);
            cfg_save_and_release();
            SteamAPI_Shutdown();
        }
    }
}

// OK and Exit's "save" write before they end the program; a failed write keeps it open, and what
// Cancel returns to is what the file holds.
TEST_F(SettingsDialog, OkOrExitWhoseWriteFailsKeepTheProgramOpen)
{
    WriteGameIni({"[renderer]", "ShowFPS=0"});
    OpenSettings();
    Click(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS);
    {
        // The user folder stays unwritable for this block. Holds reports whether writes really
        // fail; without that the test would prove nothing.
        ReadOnlyFolder shut(UserHost());
        ASSERT_TRUE(shut.Holds());
        seam_message_boxes_clear();
        seam_message_box_answer(IDOK);
        Command(CFG_OPTION_OK);
        // Pump returning true means the program is still running after the failed OK.
        EXPECT_TRUE(Pump());
        EXPECT_NE(Option(), nullptr);
        // Answers are taken in order: yes to Exit's save question, then OK to the error box from
        // the failed save.
        seam_message_box_answer(IDYES);
        seam_message_box_answer(IDOK);
        SendMessageA(Character(), WM_COMMAND, CFG_CMD_EXIT, 0);
        EXPECT_TRUE(Pump());
        EXPECT_NE(Option(), nullptr);
        auto boxes = seam_message_boxes();
        ASSERT_EQ(boxes.size(), 3u);
        expect_unwritten_box(boxes[0], "kro_win.ini", Dialog());
        EXPECT_EQ(boxes[1].text, "Save updated data?");
        expect_unwritten_box(boxes[2], "kro_win.ini", Dialog());
    }
    // Outside the block, Cancel brings back ShowFPS 0 from the file and ends the program.
    Command(CFG_OPTION_CANCEL);
    EXPECT_EQ(g_cfg_settings.show_fps, 0);
    EXPECT_FALSE(Pump());
    EXPECT_EQ(GameIniValue("renderer", "ShowFPS"), "0");
}

// Each of the three ways ends the program, and only OK writes kro_win.ini. All three leave the
// dialog's position in config.ini. That file is deleted after each way so the next check cannot
// pass on a stale file.
TEST_F(SettingsDialog, OkCancelAndTheCloseBoxEndTheProgram)
{
    enum class Way { ok, cancel, close_box };
    for (Way way : {Way::ok, Way::cancel, Way::close_box}) {
        WriteGameIni();
        OpenSettings();
        std::filesystem::remove(UserHost() / "kro_win.ini");
        // The close box arrives as a host window event, not as a WM_COMMAND.
        if (way == Way::close_box)
            seam_host_window_event(Dialog(), HostWindowEvent::close);
        else
            Command(way == Way::ok ? CFG_OPTION_OK : CFG_OPTION_CANCEL);
        EXPECT_FALSE(Pump()) << int(way);
        EXPECT_EQ(Character(), nullptr) << int(way);
        EXPECT_EQ(std::filesystem::exists(UserHost() / "kro_win.ini"), way == Way::ok) << int(way);
        cfg_save_and_release();
        EXPECT_NE(config_ini_value("EnvPosX"), "<missing>") << int(way);
        std::filesystem::remove(UserHost() / "config.ini");
    }
}

// Choosing Settings while the dialog is open closes it. The character window stays, and the
// unapplied edit stays in the live record.
TEST_F(SettingsDialog, MenuToggleDeletesTheDialogAndTheProgramGoesOn)
{
    OpenSettings();
    Click(Page(CFG_PAGE_SOUND), CFG_SND_PLAY_BGM);
    const std::uint8_t edited = g_cfg_settings.play_bgm;
    seam_menus_clear();
    seam_menu_choice(CFG_CMD_SETTINGS);
    SendMessageA(Character(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
    auto menus = seam_menus_shown();
    ASSERT_EQ(menus.size(), 1u);
    // The fourth item of the only menu shown is checked, which marks the dialog as open.
    EXPECT_TRUE(menus[0][3].checked) << menus[0][3].text;
    EXPECT_TRUE(Pump());
    EXPECT_EQ(Option(), nullptr);
    EXPECT_NE(Character(), nullptr);
    EXPECT_EQ(g_cfg_settings.play_bgm, edited) << "the edit stays until the next Apply";
}

// Exit with an unapplied edit asks one yes/no question owned by the dialog. Yes writes
// kro_win.ini, no does not, and either answer ends the program.
TEST_F(SettingsDialog, ExitWithUnappliedChangesAsksWhetherToSave)
{
    for (int answer : {IDYES, IDNO}) {
        WriteGameIni();
        OpenSettings();
        std::filesystem::remove(UserHost() / "kro_win.ini");
        Click(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS);
        seam_message_boxes_clear();
        seam_message_box_answer(answer);
        SendMessageA(Character(), WM_COMMAND, CFG_CMD_EXIT, 0);
        auto boxes = seam_message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Save updated data?");
        EXPECT_EQ(boxes[0].caption, "Kro Settings");
        EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONINFORMATION));
        EXPECT_EQ(boxes[0].owner, Dialog());
        EXPECT_EQ(std::filesystem::exists(UserHost() / "kro_win.ini"), answer == IDYES);
        EXPECT_FALSE(Pump());
        cfg_save_and_release();
    }
    // Opened without any edit, Exit must raise no box at all.
    seam_message_boxes_clear();
    OpenSettings();
    SendMessageA(Character(), WM_COMMAND, CFG_CMD_EXIT, 0);
    EXPECT_TRUE(seam_message_boxes().empty()) << "nothing to save: no question";
}

// The move event places the client origin at 120,90. The stored position is the outer window's
// top-left, and that is what the release writes to config.ini.
TEST_F(SettingsDialog, HostMoveIsKeptAndWrittenAtExit)
{
    OpenSettings();
    seam_host_window_event(Dialog(), HostWindowEvent::moved, 120, 90);
    Pump();
    RECT rect = DialogRect();
    EXPECT_EQ(g_cfg_settings.env_pos_x, rect.left);
    EXPECT_EQ(g_cfg_settings.env_pos_y, rect.top);
    POINT client{0, 0};
    ClientToScreen(Dialog(), &client);
    EXPECT_EQ(client.x, 120);
    EXPECT_EQ(client.y, 90);
    cfg_save_and_release();
    EXPECT_EQ(config_ini_value("EnvPosX"), std::to_string(rect.left));
    EXPECT_EQ(config_ini_value("EnvPosY"), std::to_string(rect.top));
}

// When DirectInput8Create fails, the dialog still shows but has no tab control. OK still ends the
// program.
TEST_F(SettingsDialog, WithoutDirectInputTheDialogOpensWithoutPages)
{
    dinput_seam_fail("DirectInput8Create", DIERR_OLDDIRECTINPUTVERSION);
    OpenSettings();
    EXPECT_TRUE(IsWindowVisible(Dialog()));
    EXPECT_EQ(Option()->tabs, nullptr);
    Command(CFG_OPTION_OK);
    EXPECT_FALSE(Pump()) << "OK still ends the program";
}

} // namespace
