// The settings dialog as a user meets it: every button that opens a modal (a dialog of its own or a
// message box) clicked through the dialog's frames, the boxes standing over the dialog, each page
// drawing only its own controls, and an untouched OK writing "kro_win.ini" back as it was read.
#include "config/cfg_keyfile.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"
#include "platform/win_user.h"

#include "gl_device_fixture.h"
#include "lib/archive_writer.h"
#include "lib/key_file_writer.h"
#include "settings_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace {

constexpr int k_save_name_field = 1152; // the save dialog's "File name:" edit

class DialogButtons : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        SteamAPI_Shutdown();
        seam_set_store_folder(m_store.host());
        seam_save_dialogs_clear();
    }
    void TearDown() override
    {
        seam_save_dialog_shown(false);
        seam_save_dialogs_clear();
        SettingsDialogTest::TearDown();
        SteamAPI_Shutdown();
        seam_set_store_folder("");
    }
    // The dialog open with a key file selected, and one edit made on the Graphics page (by the
    // user's click) that no later button may lose.
    void OpenWithAnEdit()
    {
        constexpr KeyAssignTable k_wasd = input_preset_codes(g_key_preset_wasd);
        ASSERT_TRUE(tools_write_file(UserHost() / "mine.ky", key_file_build(k_wasd.codes)));
        WriteGameIni({"[input]", "FileIndex=2", "[renderer]", "ShowFPS=0"});
        OpenSettings();
        ChooseTab(CFG_PAGE_GRAPHICS);
        UserClick(GetDlgItem(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS));
        ASSERT_EQ(g_cfg_settings.show_fps, 1);
    }

    TempFolder m_store;
};

struct ModalButton {
    const char* what; // the case's name
    int page;
    int id;
    const char* modal; // the caption of the stand-in's own modal it opens; null for message boxes
    int answer;        // the command that closes that modal
    // Script the answers, and see that the modal's result reached the handler; both get the
    // user's folder.
    std::function<void(const std::filesystem::path& user)> before;
    std::function<void(const std::filesystem::path& user)> check;
};

// Every button of every page that opens a modal.
const ModalButton k_modal_buttons[] = {
    {"SystemInfo", CFG_PAGE_GRAPHICS, CFG_GFX_SYSTEM_INFO, "System Information", CFG_SYSINFO_EXIT,
     [](const std::filesystem::path&) {},
     [](const std::filesystem::path&) {
         EXPECT_TRUE(ModalProbe::Seen()) << "the report opened";
         EXPECT_EQ(FindWindowA("#32770", "System Information"), nullptr) << "and closed";
     }},
    {"DirectXDiagnosticTool", CFG_PAGE_GRAPHICS, CFG_GFX_DXDIAG, nullptr, 0,
     [](const std::filesystem::path&) { seam_message_box_answer(IDOK); },
     [](const std::filesystem::path&) {
         auto boxes = seam_message_boxes();
         ASSERT_EQ(boxes.size(), 1u);
         EXPECT_EQ(boxes[0].text, "DXDIAG.EXE could not be started.");
     }},
    {"Save", CFG_PAGE_KEYS, CFG_KEY_SAVE, "Save Key Config", IDOK,
     [](const std::filesystem::path&) { seam_save_dialog_shown(true); },
     [](const std::filesystem::path& user) {
         EXPECT_TRUE(ModalProbe::Seen()) << "the save dialog opened";
         EXPECT_TRUE(std::filesystem::exists(user / "chosen.ky"));
         EXPECT_EQ(g_cfg_preset_names[g_cfg_settings.file_index], "chosen");
     }},
    {"Delete", CFG_PAGE_KEYS, CFG_KEY_DELETE, nullptr, 0,
     [](const std::filesystem::path&) { seam_message_box_answer(IDOK); },
     [](const std::filesystem::path& user) {
         EXPECT_FALSE(std::filesystem::exists(user / "mine.ky"));
         EXPECT_EQ(g_cfg_settings.file_index, 0u);
     }},
    {"ClearTimeAttackRecords", CFG_PAGE_SOUND, CFG_SND_CLEAR_RECORDS, nullptr, 0,
     [](const std::filesystem::path& user) {
         std::ofstream(user / "record.ta", std::ios::binary) << "record";
         seam_message_box_answer(IDYES);
         seam_message_box_answer(IDOK);
     },
     [](const std::filesystem::path& user) {
         EXPECT_FALSE(std::filesystem::exists(user / "record.ta"));
         auto boxes = seam_message_boxes();
         ASSERT_EQ(boxes.size(), 2u);
         EXPECT_EQ(boxes[1].text, "Deleted.");
     }},
    {"ClearStoryRecords", CFG_PAGE_SOUND, CFG_SND_CLEAR_STORY_RECORDS, nullptr, 0,
     [](const std::filesystem::path& user) {
         std::ofstream(user / "record.ta2", std::ios::binary) << "record";
         seam_message_box_answer(IDYES);
         seam_message_box_answer(IDOK);
     },
     [](const std::filesystem::path& user) { EXPECT_FALSE(std::filesystem::exists(user / "record.ta2")); }},
};

void PrintTo(const ModalButton& button, std::ostream* out)
{
    *out << button.what;
}

class ModalButtons : public DialogButtons, public testing::WithParamInterface<ModalButton> {
protected:
    // With the dialog open and edited, the user clicks the button. The stand-in's own modals are
    // answered from inside their loops after `inside` had its look; the save dialog is given a
    // name first.
    void ClickTheButton(const std::function<void(HWND modal)>& inside)
    {
        const ModalButton& button = GetParam();
        OpenWithAnEdit();
        ChooseTab(button.page);
        seam_message_boxes_clear();
        seam_save_dialogs_clear();
        button.before(UserHost());
        std::optional<ModalProbe> probe;
        if (button.modal)
            probe.emplace("#32770", button.modal, [&button, &inside](HWND modal) {
                inside(modal);
                SetDlgItemTextA(modal, k_save_name_field, "chosen");
                SendMessageA(modal, WM_COMMAND, WPARAM(button.answer), 0);
            });
        UserClick(GetDlgItem(Page(button.page), button.id));
        if (button.modal) {
            EXPECT_TRUE(ModalProbe::Seen());
        }
    }
};

TEST_P(ModalButtons, KeepTheProgramAndItsEditsAndTheirResultReachesThePage)
{
    ClickTheButton([](HWND) {});
    GetParam().check(UserHost());
    for (const MessageBoxCall& box : seam_message_boxes())
        EXPECT_EQ(box.over, Dialog()) << box.text << ": stands over the dialog whose page opened it";
    for (const SaveDialogCall& save : seam_save_dialogs())
        EXPECT_EQ(save.owner, Page(CFG_PAGE_KEYS)) << "the save dialog belongs to the page too";
    ASSERT_NE(Option(), nullptr) << "the program goes on";
    EXPECT_EQ(g_cfg_settings.show_fps, 1) << "the edit before the button stays";
    SendMessageA(Dialog(), WM_COMMAND, CFG_OPTION_OK, 0);
    Pump();
    EXPECT_EQ(GameIniValue("renderer", "ShowFPS"), "1");
}

// While a modal stands, the dialog behind it takes no input and stays behind it: the user's click
// on its Apply button (through the host, as the desktop delivers it) and the focus the host gives
// it leave Apply as it was and the modal in front; every message box stands over a dialog that
// takes no input.
TEST_P(ModalButtons, HoldTheInputWhileTheyStand)
{
    ClickTheButton([](HWND modal) {
        UserClick(GetDlgItem(Dialog(), CFG_OPTION_APPLY));
        seam_host_window_event(Dialog(), HostWindowEvent::focus_gained);
        cfg_pump_pending();
        EXPECT_TRUE(ApplyEnabled()) << "the click on Apply behind the modal did nothing";
        EXPECT_EQ(GetForegroundWindow(), modal) << "the modal stays in front";
    });
    for (const MessageBoxCall& box : seam_message_boxes())
        EXPECT_FALSE(box.over_takes_input) << box.text << ": the dialog behind took input";
    EXPECT_TRUE(IsWindowEnabled(Dialog())) << "the dialog takes input again";
    EXPECT_TRUE(ApplyEnabled()) << "the edit is still to be applied";
}

INSTANTIATE_TEST_SUITE_P(EveryPage, ModalButtons, testing::ValuesIn(k_modal_buttons),
                         [](const testing::TestParamInfo<ModalButton>& info) { return info.param.what; });

// Every page over the others: what a hidden page's timer draws and how it paints shows nowhere,
// and its controls take no click.
TEST_F(DialogButtons, EachPageShowsOnlyItsOwnControls)
{
    if (!gl_test_video()) GTEST_SKIP() << "the video driver draws nothing";
    WriteGameIni();
    OpenSettings();
    seam_watch_window(Dialog(), true);
    for (int page : CFG_PAGES) {
        SCOPED_TRACE(page);
        ChooseTab(page);
        const WindowImage before = Presented(Dialog());
        ASSERT_GT(before.width, 0);
        for (int other : CFG_PAGES) {
            if (other == page) continue;
            SendMessageA(Page(other), WM_TIMER, 1, 0);
            RedrawWindow(Page(other), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
        cfg_pump_pending();
        const WindowImage after = Presented(Dialog());
        ASSERT_EQ(after.argb.size(), before.argb.size());
        std::size_t changed = 0, link_ink = 0;
        for (std::size_t i = 0; i < after.argb.size(); ++i) {
            changed += after.argb[i] != before.argb[i];
            link_ink += (after.argb[i] & 0xFFFFFF) == 0x0000EB;
        }
        EXPECT_EQ(changed, 0u) << "the hidden pages drew over this one";
        if (page != CFG_PAGE_SOUND) {
            EXPECT_EQ(link_ink, 0u) << "the Sound page's links show";
        }
    }
    ChooseTab(CFG_PAGE_GRAPHICS);
    seam_shell_executes_clear();
    UserClick(GetDlgItem(Page(CFG_PAGE_SOUND), CFG_SND_LINK));
    EXPECT_TRUE(seam_shell_executes().empty()) << "a hidden link takes no click";
}

// A file the program wrote, with the player's own assignments (keyboard keys, the '\' key, pad
// buttons, mouse buttons) and a value off its default for each page's controls, goes through
// open and OK unchanged, byte for byte, and the pages show what it holds.
TEST_F(DialogButtons, AnUntouchedOkWritesBackWhatWasRead)
{
    WriteGameIni({"[kernel]",
                  "ClampInternalFrameRateMin=10",
                  "[game]",
                  "BloodyEffectLevel=2",
                  "[renderer]",
                  "ShowFPS=1",
                  "WaitVSync=1",
                  "Mipmap=0",
                  "FireBlur=1",
                  "GammaValue=1.3",
                  "[audio]",
                  "PlayBgm=0",
                  "BgmVolume=300",
                  "EffectVolume=700",
                  "[input]",
                  "FileIndex=0",
                  "GamePad=0",
                  "ForceFeedback=0",
                  "MouseButtonAlwaysOkCancel=0",
                  "PadAnalog=1",
                  "DashControl=0",
                  "AtkBtnMagic=1",
                  "AlwaysDashOK=1",
                  "DeadZone=0.2",
                  "Assign{KEY_ACTION}=\"A\"",
                  "Assign{KEY_JUMP}=\"\\\"",
                  "Assign{KEY_MENU}=\"\"",
                  "Assign{PAD_ACTION}=\"Button5\"",
                  "Assign{MOUSE_JUMP}=\"M-Button\"",
                  "Assign{MOUSE_USE}=\"R-Button\""});
    const struct {
        int slot;
        const char* shown;
        const char* written;
    } assigned[] = {{KEY_ACTION, " A", "A"},
                    {KEY_JUMP, " \\", "\\"},
                    {KEY_MENU, " ---", ""},
                    {PAD_ACTION, " Button 5", "Button5"},
                    {MOUSE_JUMP, " M-Button", "M-Button"},
                    {MOUSE_USE, " R-Button", "R-Button"},
                    {MOUSE_SHOT, " ---", "---"}};
    std::string written;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        OpenSettings();
        for (const auto& slot : assigned)
            EXPECT_EQ(Text(Page(CFG_PAGE_KEYS), CFG_KEY_SLOT_FIRST + slot.slot), slot.shown) << slot.slot;
        EXPECT_EQ(Selected(Page(CFG_PAGE_KEYS), CFG_KEY_PRESET), 0);
        EXPECT_TRUE(Checked(Page(CFG_PAGE_KEYS), CFG_KEY_PAD_ANALOG));
        EXPECT_FALSE(Checked(Page(CFG_PAGE_KEYS), CFG_KEY_DASH));
        EXPECT_TRUE(Checked(Page(CFG_PAGE_GRAPHICS), CFG_GFX_FPS));
        EXPECT_FALSE(Checked(Page(CFG_PAGE_SOUND), CFG_SND_PLAY_BGM));
        SendMessageA(Dialog(), WM_COMMAND, CFG_OPTION_OK, 0);
        Pump();
        cfg_save_and_release();
        // The first OK writes the file in the program's own form; from then on it stays as it is.
        if (round > 0) {
            EXPECT_EQ(GameIniText(), written);
        }
        written = GameIniText();
        for (const auto& slot : assigned) {
            const std::string key = std::string("Assign{") + g_key_slot_table[slot.slot].name + "}";
            EXPECT_EQ(GameIniValue("input", key.c_str()), std::string("\"") + slot.written + "\"");
        }
        EXPECT_EQ(GameIniValue("input", "PadAnalog"), "1");
        EXPECT_EQ(GameIniValue("audio", "BgmVolume"), "300");
    }
}

} // namespace
