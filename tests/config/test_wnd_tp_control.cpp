// The Input Assignments page: captures run through the poll (as the multimedia timer's thread
// runs it) and ended by the page's own thread, the keyboard hook, the presets, the options and
// the key files saved and deleted from the page.
#include "config/cfg_keyfile.h"
#include "core/sys.h"
#include "platform/impl/window_seams.h"
#include "platform/win_commdlg.h"
#include "platform/win_user.h"
#include "platform/win_window.h"

#include "lib/archive_writer.h"
#include "lib/key_file_writer.h"
#include "settings_dialog.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

namespace {

// Keyboard scan codes as the scripted keyboard reports them; in the arrows table Z is Attack/OK
// and X is Jump, and Escape ends a capture without assigning anything.
constexpr BYTE k_scan_z = 44;
constexpr BYTE k_scan_x = 45;
constexpr BYTE k_scan_escape = 1;
// Whole tables built at compile time from the presets; tests compare g_cfg_settings.keys against
// them byte for byte with memcmp.
constexpr KeyAssignTable k_arrows = input_preset_codes(g_key_preset_arrows);
constexpr KeyAssignTable k_wasd = input_preset_codes(g_key_preset_wasd);
// A user's key file: the WASD preset with Q to attack.
constexpr KeyAssignTable k_user = [] {
    // Starts from WASD and changes only the action slot to 16, so choosing this file instead of
    // the WASD preset differs in that one slot, shown as " Q".
    KeyAssignTable table = k_wasd;
    table.codes[KEY_ACTION] = 16;
    return table;
}();

// What the devices report to one poll.
struct Held {
    // Scan codes held during the poll; an empty list means the keyboard reports nothing pressed.
    std::vector<BYTE> keys;
    std::vector<int> mouse; // buttons 0-3
    std::vector<int> pad;   // buttons 0-31
};

// Each test opens the dialog through Open, drives captures with Poll and reads the page back
// through its controls and through Control().
class KeysPage : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        seam_save_dialogs_clear();
        // Input comes from states the test queues, so each poll reads what Poll hands it rather
        // than real devices.
        dinput_seam_script_input(true);
    }
    void TearDown() override
    {
        // Save-dialog answers are cleared at both ends so one test's queued answer cannot carry
        // into the next.
        seam_save_dialogs_clear();
        SettingsDialogTest::TearDown();
    }

    // Writes the ini lines, opens the dialog and keeps the keys page's window; tests that loop
    // over cases call cfg_save_and_release before opening again.
    void Open(std::initializer_list<std::string_view> lines = {})
    {
        WriteGameIni(lines);
        OpenSettings();
        m_page = Page(CFG_PAGE_KEYS);
        ASSERT_NE(m_page, nullptr);
    }
    static WndTP_Control& Control()
    {
        // Static and capture-free so the lambdas given to WaitFor, which takes a plain function
        // pointer, can call it; the tab's page object is cast to the keys page's class.
        return static_cast<WndTP_Control&>(*Option()->tabs->pages[CFG_PAGE_KEYS]);
    }
    // Clicks Apply synchronously; afterwards Apply is disabled, giving each case a clean start for
    // its ApplyEnabled check.
    void ApplyNow() { SendMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(CFG_OPTION_APPLY, BN_CLICKED), 0); }

    // One poll of a running capture over what the devices report, then the page's messages.
    void Poll(const Held& held)
    {
        dinput_seam_queue_keys(held.keys);
        DIMOUSESTATE mouse{};
        // 0x80 is the pressed bit of a DirectInput button byte; buttons not listed stay zero,
        // released.
        for (int button : held.mouse)
            mouse.rgbButtons[button] = 0x80;
        dinput_seam_queue_mouse(mouse);
        // Pad state is queued only once a pad is attached; m_pad stays -1 otherwise.
        if (m_pad >= 0) {
            DIJOYSTATE pad{};
            for (int button : held.pad)
                pad.rgbButtons[button] = 0x80;
            dinput_seam_queue_pad(m_pad, pad);
        }
        // The poll runs on the test thread as the timer's thread would run it; pumping afterwards
        // delivers what the poll posted, which is where the page's thread ends the capture.
        input_assign_poll(Control());
        cfg_pump_pending();
    }
    // Pumps until the condition holds, for at most ten seconds of real time.
    static bool WaitFor(bool (*done)())
    {
        // 10000 one-millisecond sleeps, so at least ten seconds; pumping on each pass lets the
        // page's thread handle what the timer's thread posts.
        for (int k = 0; k < 10000 && !done(); ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            cfg_pump_pending();
        }
        // Checked once more after the loop so a condition reached on the last pass still counts.
        return done();
    }
    // Slot controls are numbered from CFG_KEY_SLOT_FIRST in the same order as keys.codes.
    std::string SlotText(int slot) const { return Text(m_page, CFG_KEY_SLOT_FIRST + slot); }

    HWND m_page = nullptr;
    int m_pad = -1;
};

// The page shows the selected preset with the player's own assignments of "kro_win.ini" over it,
// and the options as the file gives them.
TEST_F(KeysPage, OpensOnTheSelectedPresetWithTheRowLabels)
{
    // FileIndex 1 picks the WASD preset; FileIndex 2 picks the third list entry, the key file
    // written below, so Delete is enabled only in that case.
    struct Case {
        const char* file_index;
        const KeyAssignTable& keys;
        bool key_file;
    } cases[] = {{"FileIndex=1", k_wasd, false}, {"FileIndex=2", k_user, true}};
    constexpr std::int32_t k_scan_p = 25;
    // Written before the dialog opens so the preset list includes it as "mine".
    ASSERT_TRUE(tools_write_file(UserHost() / "mine.ky", key_file_build(k_user.codes)));
    for (const Case& c : cases) {
        // The ini's Assign line overrides the action slot on either base table.
        Open({"[input]", c.file_index, "DashControl=0", "Assign{KEY_ACTION}=\"P\""});
        EXPECT_EQ(Text(m_page, CFG_KEY_ROW_FIRST), "Attack/OK");
        EXPECT_EQ(Text(m_page, CFG_KEY_ROW_FIRST + MOUSE_DIR), "Mouse Movement");
        KeyAssignTable expected = c.keys;
        expected.codes[KEY_ACTION] = k_scan_p;
        EXPECT_EQ(std::memcmp(&g_cfg_settings.keys, &expected, sizeof expected), 0) << c.file_index;
        EXPECT_EQ(SlotText(KEY_ACTION), " P") << "the player's own key";
        EXPECT_EQ(SlotText(KEY_JUMP), " /") << "the preset's key where the file names none";
        EXPECT_FALSE(Checked(m_page, CFG_KEY_DASH)) << c.file_index << ": the options as read";
        EXPECT_EQ(Enabled(m_page, CFG_KEY_DELETE), c.key_file) << "only a key file is deleted";
        EXPECT_EQ(
            ComboTexts(m_page, CFG_KEY_PRESET),
            (std::vector<std::string>{"Preset Type 1 [Arrows/ZXCV]", "Preset Type 2 [WASD/Mouse]", "mine"}));
        EXPECT_EQ(Selected(m_page, CFG_KEY_PRESET), c.key_file ? 2 : 1);
        EXPECT_FALSE(ApplyEnabled()) << "opening is no edit";
        // Closes the dialog so the next case opens it fresh from its own ini.
        cfg_save_and_release();
    }
}

TEST_F(KeysPage, SlotsShowTheirNames)
{
    Open();
    EXPECT_EQ(SlotText(KEY_ACTION), " Z");
    EXPECT_EQ(SlotText(PAD_ACTION), " Button 1");
    EXPECT_EQ(SlotText(MOUSE_DIR), " L-Button");
    EXPECT_EQ(SlotText(MOUSE_ACTION), " ---") << "259 is named \"---\"";
    // The table is edited directly, and the refresh call below redraws the page's slots from it.
    g_cfg_settings.keys.codes[KEY_JUMP] = INPUT_CODE_NONE;
    g_cfg_settings.keys.codes[KEY_SHOT] = 279; // a pad button without a name
    input_assign_refresh(Control(), false);
    EXPECT_EQ(SlotText(KEY_JUMP), " ---");
    // An unnamed code leaves the slot empty rather than showing "---".
    EXPECT_EQ(SlotText(KEY_SHOT), "");
}

TEST_F(KeysPage, CapturesTakeTheNextInputTheRowCanHold)
{
    // A pad is attached before opening so pad buttons can be captured; keeping its index makes
    // Poll queue its state.
    m_pad = dinput_seam_attach_pad({});
    Open();
    struct Case {
        const char* name;
        int row;
        std::vector<Held> polls;
        std::vector<std::pair<int, std::int32_t>> changed; // slot, code
    } cases[] = {
        {"Z swaps with Attack/OK",
         KEY_JUMP,
         {{}, {{k_scan_z}, {}, {}}},
         {{KEY_JUMP, k_scan_z}, {KEY_ACTION, k_scan_x}}},
        {"Escape leaves the table", KEY_SHOT, {{}, {{k_scan_escape}, {}, {}}}, {}},
        {"middle button on Use Magic", KEY_SHOT, {{}, {{}, {2}, {}}}, {{MOUSE_SHOT, 258}, {MOUSE_USE, 260}}},
        {"middle button refused on Bracelet 3", KEY_SWORD2, {{}, {{}, {2}, {}}}, {}},
        {"pad button 3 on Attack/OK", KEY_ACTION, {{}, {{}, {}, {3}}}, {{PAD_ACTION, 266}, {PAD_USE, 263}}},
        {"pad button refused on Bracelet 1", KEY_SWORD0, {{}, {{}, {}, {3}}}, {}},
        {"key refused on Mouse Movement", MOUSE_DIR, {{}, {{k_scan_z}, {}, {}}}, {}},
        {"right button on Mouse Movement",
         MOUSE_DIR,
         {{}, {{}, {1}, {}}},
         {{MOUSE_DIR, 257}, {MOUSE_JUMP, 256}}},
        {"a mouse and a pad button in one poll end once, by the mouse",
         KEY_ACTION,
         {{}, {{}, {1}, {0}}, {{k_scan_z}, {}, {}}},
         {{MOUSE_ACTION, 257}, {MOUSE_JUMP, 259}}},
    };
    for (const Case& c : cases) {
        // Every case starts from the arrows table in an applied state, so Apply lit afterwards
        // reflects only this case's change.
        g_cfg_settings.keys = k_arrows;
        ApplyNow();
        ASSERT_FALSE(ApplyEnabled());
        // Clicking a row starts its capture: the row button and the preset list grey out while the
        // row's own slots stay enabled.
        Click(m_page, CFG_KEY_ROW_FIRST + c.row);
        EXPECT_FALSE(Enabled(m_page, CFG_KEY_ROW_FIRST + c.row)) << c.name;
        EXPECT_FALSE(Enabled(m_page, CFG_KEY_PRESET)) << c.name;
        EXPECT_TRUE(Enabled(m_page, CFG_KEY_SLOT_FIRST + c.row))
            << c.name << ": the row's own slots stay lit";
        // Some other row's slot, kept below PAD_ACTION by the modulo, is disabled for as long as
        // the capture runs.
        EXPECT_FALSE(Enabled(m_page, CFG_KEY_SLOT_FIRST + (c.row + 1) % PAD_ACTION)) << c.name;
        // Each case's first poll holds nothing, since a press counts only once everything has been
        // let go.
        for (const Held& held : c.polls)
            Poll(held);
        // A taken input swaps with its old holder: in the first case Z moves from Attack/OK to
        // Jump and X the other way; the middle button on Use Magic puts 258 in MOUSE_SHOT and its
        // old 260 in MOUSE_USE, which held 258.
        KeyAssignTable expected = k_arrows;
        for (auto [slot, code] : c.changed)
            expected.codes[slot] = code;
        for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
            EXPECT_EQ(g_cfg_settings.keys.codes[slot], expected.codes[slot]) << c.name << ", slot " << slot;
        // Every case ends the capture, refused inputs and Escape included; those leave the table
        // as it was, and in the last case the third poll's Z arrives after the end and changes
        // nothing.
        EXPECT_EQ(Control().captured_row, -1) << c.name;
        EXPECT_TRUE(Enabled(m_page, CFG_KEY_ROW_FIRST + c.row)) << c.name;
        EXPECT_TRUE(Enabled(m_page, CFG_KEY_PRESET)) << c.name;
        EXPECT_EQ(ApplyEnabled(), !c.changed.empty()) << c.name << ": every change can be applied";
    }
    // The last case's right button, code 257, is what the mouse Attack/OK slot now shows.
    EXPECT_EQ(SlotText(MOUSE_ACTION), " R-Button");
}

TEST_F(KeysPage, NothingIsTakenWhileTheClickingButtonIsHeld)
{
    Open();
    Click(m_page, CFG_KEY_ROW_FIRST + KEY_JUMP);
    // Z and mouse button 0 stay held as if from the click; none of these polls is taken because
    // the capture still waits for a poll with nothing held.
    for (int k = 0; k < 3; ++k)
        Poll({{k_scan_z}, {0}, {}});
    EXPECT_EQ(Control().captured_row, KEY_JUMP) << "still waiting for everything to be let go";
    EXPECT_EQ(g_cfg_settings.keys.codes[KEY_JUMP], k_scan_x);
    // One empty poll marks everything released; the next press is taken and swaps Z with X as in
    // the first capture case.
    Poll({});
    Poll({{k_scan_z}, {}, {}});
    EXPECT_EQ(Control().captured_row, -1);
    EXPECT_EQ(g_cfg_settings.keys.codes[KEY_JUMP], k_scan_z);
    EXPECT_EQ(SlotText(KEY_JUMP), " Z");
    EXPECT_EQ(SlotText(KEY_ACTION), " X");
}

TEST_F(KeysPage, EndingACaptureClearsRepeatedCodes)
{
    Open();
    // Two pairs of slots share a code by direct edit; a capture ended by Escape then clears the
    // repeats.
    g_cfg_settings.keys.codes[KEY_DOWN] = g_cfg_settings.keys.codes[KEY_UP];
    g_cfg_settings.keys.codes[PAD_JUMP] = g_cfg_settings.keys.codes[PAD_ACTION];
    Click(m_page, CFG_KEY_ROW_FIRST + KEY_ACTION);
    Poll({});
    Poll({{k_scan_escape}, {}, {}});
    EXPECT_EQ(g_cfg_settings.keys.codes[KEY_UP], 72);
    EXPECT_EQ(g_cfg_settings.keys.codes[KEY_DOWN], INPUT_CODE_NONE) << "the later slot loses it";
    EXPECT_EQ(g_cfg_settings.keys.codes[PAD_JUMP], INPUT_CODE_NONE);
    EXPECT_EQ(SlotText(KEY_DOWN), " ---");
    // Clearing counts as an edit, so Apply lights even though Escape assigned nothing.
    EXPECT_TRUE(ApplyEnabled());
}

// The real multimedia timer polls on its own thread as the clock moves on; the page's thread
// ends the capture when the posted code arrives. Meanwhile Caps Lock is swallowed by the hook,
// its press answered with one synthetic release.
TEST_F(KeysPage, TheTimersPollEndsTheCaptureAndTheHookSwallowsCapsLock)
{
    // Static because the hook procedure is a capture-free lambda that cannot hold references.
    static std::vector<std::pair<WPARAM, LPARAM>> seen;
    static std::vector<LRESULT> passed_on;
    seen.clear();
    passed_on.clear();
    Open();
    Click(m_page, CFG_KEY_ROW_FIRST + KEY_SHOT);
    // Installed after the capture's own hook, so this recorder is called first and CallNextHookEx
    // returns the capture hook's answer: 1 when swallowed, 0 when passed on.
    HHOOK recorder = SetWindowsHookExA(
        WH_KEYBOARD,
        [](int code, WPARAM key, LPARAM flags) -> LRESULT {
            seen.emplace_back(key, flags);
            passed_on.push_back(CallNextHookEx(nullptr, code, key, flags));
            return passed_on.back();
        },
        nullptr, 0);
    ASSERT_NE(recorder, nullptr);
    seam_host_key(Dialog(), VK_CAPITAL, true);
    seam_host_key(Dialog(), 'A', true);
    cfg_pump_pending();
    cfg_pump_pending(); // the synthetic release arrives as an event of its own
    // Three events: the Caps Lock press, the A press and the synthetic Caps Lock release.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, VK_CAPITAL);
    EXPECT_EQ(passed_on[0], 1) << "swallowed";
    EXPECT_EQ(seen[1].first, WPARAM{'A'});
    EXPECT_EQ(passed_on[1], 0);
    EXPECT_EQ(seen[2].first, VK_CAPITAL);
    // Bit 31 of a keyboard hook's lParam is set when the key is being released.
    EXPECT_NE(seen[2].second & (LPARAM{1} << 31), 0) << "the synthetic release";
    EXPECT_EQ(passed_on[2], 1);

    // One state at a time: the last one stays, whoever else reads the keyboard meanwhile.
    dinput_seam_queue_keys({});
    // Moving the fixture's clock lets the real timer poll on its own thread; the empty state must
    // be seen first, before Z can be taken.
    m_now += 33;
    EXPECT_TRUE(WaitFor([] { return Control().all_released.load(); }));
    dinput_seam_queue_keys({k_scan_z});
    m_now += 33;
    // The capture ends once the pump delivers what the timer's poll posted, and ending it stops
    // the timer.
    EXPECT_TRUE(WaitFor([] { return Control().captured_row < 0; }));
    EXPECT_EQ(g_cfg_settings.keys.codes[KEY_SHOT], k_scan_z);
    EXPECT_EQ(Control().poll_timer, 0u);

    seam_host_key(Dialog(), VK_CAPITAL, true);
    cfg_pump_pending();
    // The recorder's next hook now passes Caps Lock on, answering 0.
    EXPECT_EQ(passed_on.back(), 0) << "the hook went with the capture";
    UnhookWindowsHookEx(recorder);
}

TEST_F(KeysPage, APresetChosenShowsItsCodesAndBuiltInsBringTheirOptions)
{
    ASSERT_TRUE(tools_write_file(UserHost() / "mine.ky", key_file_build(k_user.codes)));
    // The key file is selected and the ini turns dash off and attack-magic on, so a built-in
    // preset's options show as changes.
    Open({"[input]", "FileIndex=2", "DashControl=0", "AtkBtnMagic=1"});
    ASSERT_FALSE(Checked(m_page, CFG_KEY_DASH));

    // Index 1 is the WASD preset; file_index follows the list position.
    Choose(m_page, CFG_KEY_PRESET, 1);
    EXPECT_EQ(g_cfg_settings.file_index, 1u);
    EXPECT_EQ(std::memcmp(&g_cfg_settings.keys, &k_wasd, sizeof k_wasd), 0);
    EXPECT_EQ(SlotText(KEY_ACTION), " .");
    EXPECT_TRUE(Checked(m_page, CFG_KEY_DASH)) << "a built-in preset brings the game's options";
    EXPECT_FALSE(Checked(m_page, CFG_KEY_ATTACK_MAGIC));
    EXPECT_FALSE(Enabled(m_page, CFG_KEY_DELETE));
    EXPECT_TRUE(ApplyEnabled());

    // Dash is turned back off before choosing the key file, which must leave it that way.
    Click(m_page, CFG_KEY_DASH);
    Choose(m_page, CFG_KEY_PRESET, 2);
    EXPECT_EQ(std::memcmp(&g_cfg_settings.keys, &k_user, sizeof k_user), 0);
    EXPECT_EQ(SlotText(KEY_ACTION), " Q");
    EXPECT_FALSE(Checked(m_page, CFG_KEY_DASH)) << "a key file keeps the options";
    EXPECT_TRUE(Enabled(m_page, CFG_KEY_DELETE));
}

TEST_F(KeysPage, EachOptionBoxFlipsItsSetting)
{
    struct Case {
        int id;
        // The ConfigSettings member each box flips.
        std::uint8_t ConfigSettings::*field;
    } cases[] = {{CFG_KEY_MOUSE_OK_CANCEL, &ConfigSettings::mouse_button_always_ok_cancel},
                 {CFG_KEY_PAD_ANALOG, &ConfigSettings::pad_analog},
                 {CFG_KEY_DASH, &ConfigSettings::dash_control},
                 {CFG_KEY_ATTACK_MAGIC, &ConfigSettings::atk_btn_magic},
                 {CFG_KEY_ALWAYS_DASH, &ConfigSettings::always_dash_ok}};
    Open();
    for (const Case& c : cases) {
        const std::uint8_t before = g_cfg_settings.*c.field;
        Click(m_page, c.id);
        // Comparing with !before requires the field to hold exactly 0 or 1 after the click.
        EXPECT_EQ(g_cfg_settings.*c.field, !before) << c.id;
        EXPECT_EQ(Checked(m_page, c.id), !before) << c.id;
    }
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(KeysPage, SaveListsTheNewFileAndKeepsTheTableSaved)
{
    Open({"[input]", "FileIndex=1"});
    // nullopt answers the save dialog as cancelled: nothing is written or listed and nothing
    // counts as an edit.
    seam_save_dialog_answer(std::nullopt);
    Click(m_page, CFG_KEY_SAVE);
    EXPECT_EQ(ComboTexts(m_page, CFG_KEY_PRESET).size(), 2u) << "cancelled";
    EXPECT_FALSE(ApplyEnabled());

    Click(m_page, CFG_KEY_DASH);
    // Edited directly, so the file must be written from this table rather than from the selected
    // preset.
    g_cfg_settings.keys = k_user; // as a capture left it
    // The answer carries no extension; the file is written as mine.ky, listed third and selected.
    seam_save_dialog_answer(UserFolder() + "mine");
    Click(m_page, CFG_KEY_SAVE);
    std::ifstream file(UserHost() / "mine.ky", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes, key_file_build(k_user.codes));
    EXPECT_EQ(ComboTexts(m_page, CFG_KEY_PRESET).back(), "mine");
    EXPECT_EQ(Selected(m_page, CFG_KEY_PRESET), 2);
    EXPECT_EQ(g_cfg_settings.file_index, 2u);
    EXPECT_TRUE(Enabled(m_page, CFG_KEY_DELETE));
    EXPECT_EQ(std::memcmp(&g_cfg_settings.keys, &k_user, sizeof k_user), 0);
    EXPECT_EQ(SlotText(KEY_ACTION), " Q");
    EXPECT_TRUE(Checked(m_page, CFG_KEY_DASH)) << "the input defaults are set again";

    // Saved outside the user folder: written, not listed, and the table just saved stays.
    TempFolder elsewhere;
    // A new action code set just before saving elsewhere; it stays afterwards, shown as " W", and
    // the list's selection does not move.
    g_cfg_settings.keys.codes[KEY_ACTION] = 17;
    seam_save_dialog_answer(elsewhere.windows("theirs"));
    Click(m_page, CFG_KEY_SAVE);
    EXPECT_TRUE(std::filesystem::exists(elsewhere.path() / "theirs.ky"));
    EXPECT_EQ(Selected(m_page, CFG_KEY_PRESET), 2);
    EXPECT_EQ(g_cfg_settings.keys.codes[KEY_ACTION], 17);
    EXPECT_EQ(SlotText(KEY_ACTION), " W");
}

TEST_F(KeysPage, DeleteRemovesTheSelectedFileAfterOkAndSelectsTheFirstPreset)
{
    // The key file sits in a subfolder of the user folder and is still listed third.
    std::filesystem::create_directories(UserHost() / "sub");
    ASSERT_TRUE(tools_write_file(UserHost() / "sub" / "mine.ky", key_file_build(k_wasd.codes)));
    Open({"[input]", "FileIndex=2"});
    ASSERT_EQ(Selected(m_page, CFG_KEY_PRESET), 2);

    // Cancelling the confirmation leaves both the file and the selection.
    seam_message_box_answer(IDCANCEL);
    Click(m_page, CFG_KEY_DELETE);
    EXPECT_TRUE(std::filesystem::exists(UserHost() / "sub" / "mine.ky"));
    EXPECT_EQ(Selected(m_page, CFG_KEY_PRESET), 2);

    seam_message_box_answer(IDOK);
    Click(m_page, CFG_KEY_DELETE);
    EXPECT_FALSE(std::filesystem::exists(UserHost() / "sub" / "mine.ky"));
    // With the file gone the list is back to the two built-in presets, and the first one's arrows
    // table is loaded.
    EXPECT_EQ(ComboTexts(m_page, CFG_KEY_PRESET).size(), 2u);
    EXPECT_EQ(Selected(m_page, CFG_KEY_PRESET), 0);
    EXPECT_EQ(std::memcmp(&g_cfg_settings.keys, &k_arrows, sizeof k_arrows), 0);
    EXPECT_FALSE(Enabled(m_page, CFG_KEY_DELETE));
    EXPECT_TRUE(ApplyEnabled());
}

} // namespace
