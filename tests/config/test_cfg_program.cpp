// The settings program in this process: its command line, the character's place on the bottom
// edge and her drag, the balloon's side, blinking, the right-click menu and its commands, the
// game's texts, the end that saves "config.ini", and the start-up's failures.
#include "config/cfg_handover.h"
#include "config/cfg_resource.h"
#include "config/png_file.h"
#include "core/handover.h"
#include "core/ini.h"
#include "core/userdir.h"
#include "platform/win_atom.h"
#include "platform/win_file.h"
#include "platform/win_menu.h"
#include "platform/win_resource.h"
#include "platform/win_user.h"

#include "config_program.h"
#include "gl_device_fixture.h"
#include "lib/screenshot_share_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

// The rectangles below derive from these numbers; for example, her window's top is 768 - 600 =
// 168.
constexpr int k_screen_width = 1024; // the scripted desktop
constexpr int k_screen_height = 768;

class ConfigProgram : public ConfigProgramTest {
protected:
    // "config.ini" with the character's place and balloon side.
    static void WriteConfigIni(std::int32_t shell_pos_x, std::int32_t balloon_side = 0, std::int32_t cos = 0)
    {
        WriteUserIni(
            "config.ini",
            IniWriter().Int("ShellPosX", shell_pos_x).Int("BalloonSide", balloon_side).Int("Cos", cos));
    }
    // "kro_win.ini" of the current version with the game's clear flags.
    static void WriteGameIni(int clear_flag, int clear_flag_easy)
    {
        // Test 1070 relies on BgmVolume 512 here to show that the game file was read.
        WriteUserIni("kro_win.ini", IniWriter()
                                        .Entry("IniVersion", "0x103")
                                        .Section("game")
                                        .Int("GameClearFlag", clear_flag)
                                        .Int("GameClearFlagEasy", clear_flag_easy)
                                        .Section("audio")
                                        .Int("BgmVolume", 512));
    }
    // The default "-o" keeps the settings from being asked for at the fifth tick; see
    // SettingsAreAskedForAtTheFifthTickUnlessSwitchedOff.
    void StartAndPump(std::vector<std::string> arguments = {"-o"})
    {
        ASSERT_EQ(Start(std::move(arguments)), S_OK);
        Pump();
    }
    // SendMessageA handles the command before it returns, so the tests can check its effect right
    // away.
    static void Command(UINT command) { SendMessageA(Character(), WM_COMMAND, command, 0); }
    // A right-click on the character: the menu shown (and chosen from when a choice is scripted).
    std::vector<MenuItemShown> RightClick(UINT choice = 0)
    {
        seam_menus_clear();
        if (choice) seam_menu_choice(choice);
        SendMessageA(Character(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
        Pump();
        auto menus = seam_menus_shown();
        return menus.empty() ? std::vector<MenuItemShown>{} : menus.back();
    }
    // Returns 0 when the window has no layered image; otherwise reads row-major at y * width + x.
    static std::uint32_t LayeredPixel(int x, int y)
    {
        WindowImage image;
        if (!seam_layered_image(Character(), image)) return 0;
        return image.argb[std::size_t(y) * image.width + x];
    }
};

const MenuItemShown* find_item(const std::vector<MenuItemShown>& items, const std::string& text)
{
    for (const MenuItemShown& item : items)
        if (item.text == text) return &item;
    return nullptr;
}

std::vector<std::string> texts_of(const std::vector<MenuItemShown>& items)
{
    std::vector<std::string> texts;
    for (const MenuItemShown& item : items)
        texts.push_back(item.text);
    return texts;
}

// "-o" and "/O" turn auto-open off in either case. "-v" and "/V" take the rest of the argument as
// the balloon text, and other arguments leave auto-open on. Both globals are reset before each
// case, so no case can pass on the previous one's values.
TEST_F(ConfigProgram, CommandLineSwitches)
{
    struct Case {
        std::vector<std::string> arguments;
        bool auto_open;
        const char* balloon_text;
    } cases[] = {
        {{"-o"}, false, ""},        {{"/O"}, false, ""},  {{"-vText"}, true, "Text"},
        {{"/VText"}, true, "Text"}, {{"-v"}, true, ""},   {{"-vX"}, true, "X"},
        {{"-z"}, true, ""},         {{"text"}, true, ""}, {{"-o", "-vHi"}, false, "Hi"},
    };
    for (const Case& c : cases) {
        // argv[0] is the program name; the arguments are copied into strings that outlive the
        // parse so their data can be handed over as char*.
        std::vector<char*> argv{const_cast<char*>("config")};
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        crt_set_arguments(int(argv.size()), argv.data());
        g_cfg_auto_open = true;
        g_cfg_balloon_text.clear();
        EXPECT_EQ(cfg_parse_command_line(), S_OK) << c.arguments.back();
        EXPECT_EQ(g_cfg_auto_open, c.auto_open) << c.arguments.back();
        EXPECT_EQ(g_cfg_balloon_text, c.balloon_text) << c.arguments.back();
    }
}

TEST_F(ConfigProgram, ScreenshotSwitchWritesTheWaitingScreenshotAndEndsWithoutAWindow)
{
    TempFolder game_folder;
    WorkingDirectoryGuard working;
    SetCurrentDirectoryA(game_folder.windows("").c_str());
    // With "-s" and no share, Start returns S_FALSE and makes no window.
    EXPECT_EQ(Start({"-s"}), S_FALSE) << "no screenshot waits";
    EXPECT_EQ(Character(), nullptr);

    const std::uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x000000};
    auto block = screenshot_share_block(screenshot_share_header(3, 2, "screenshot\\img00.png"), 3, pixels);
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(block.size()),
                                        SCREENSHOT_SHARE_NAME);
    ASSERT_NE(mapping, nullptr);
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    std::memcpy(view, block.data(), block.size());
    // Even with "-o", "-s" writes the waiting PNG, sets done and ends before any window exists.
    EXPECT_EQ(Start({"-o", "-s"}), S_FALSE);
    EXPECT_EQ(static_cast<ScreenshotShareHeader*>(view)->done, 1u);
    EXPECT_TRUE(std::filesystem::exists(game_folder.path() / "screenshot" / "img00.png"));
    EXPECT_EQ(Character(), nullptr);
    EXPECT_EQ(FindWindowA(CFG_WINDOW_CLASS, nullptr), nullptr);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

// She is 390 wide, with her top at 768 - 600 = 168. A saved x of -1 or 5000 falls back to (1024 -
// 390) / 4 = 158, while 300 is kept.
TEST_F(ConfigProgram, StandsOnTheBottomEdgeAtItsSavedPlace)
{
    struct Case {
        std::int32_t shell_pos_x;
        LONG left;
    } cases[] = {{-1, (k_screen_width - 390) / 4}, {300, 300}, {5000, (k_screen_width - 390) / 4}};
    for (const Case& c : cases) {
        WriteConfigIni(c.shell_pos_x);
        StartAndPump();
        ASSERT_NE(Character(), nullptr);
        RECT rect = WindowRect(Character());
        EXPECT_EQ(rect.left, c.left) << c.shell_pos_x;
        EXPECT_EQ(rect.top, k_screen_height - 600) << c.shell_pos_x;
        EXPECT_EQ(rect.right - rect.left, 390);
        // The program is released between cases, so the next Start reads the config.ini written
        // for it.
        cfg_save_and_release();
    }
}

// While the right button is down, the hit test stops dragging so the click reaches the menu. A
// move to x 600 keeps her top at 168, saves ShellPosX 600 and puts the balloon at 600 - 230 = 370,
// 168 + 100 = 268.
TEST_F(ConfigProgram, DraggedByHerBodyAlongTheBottomEdgeWithTheBalloonFollowing)
{
    WriteConfigIni(300);
    StartAndPump();
    EXPECT_TRUE(seam_host_hit_test_drags(Character(), 160, 300));
    seam_host_mouse_button(Character(), 3, true, 160, 300);
    Pump();
    EXPECT_FALSE(seam_host_hit_test_drags(Character(), 160, 300)) << "the right button reaches the menu";
    seam_host_mouse_button(Character(), 3, false, 160, 300);
    Pump();

    Command(CFG_CMD_TALK);
    ASSERT_NE(Balloon(), nullptr);
    seam_host_window_event(Character(), HostWindowEvent::moved, 600, 20);
    Pump();
    RECT rect = WindowRect(Character());
    EXPECT_EQ(rect.left, 600);
    EXPECT_EQ(rect.top, k_screen_height - 600);
    EXPECT_EQ(g_cfg_settings.shell_pos_x, 600);
    EXPECT_EQ(WindowRect(Balloon()).left, 600 - 230);
    EXPECT_EQ(WindowRect(Balloon()).top, k_screen_height - 600 + 100);

    cfg_save_and_release();
    EXPECT_EQ(config_ini_value("ShellPosX"), "600");
}

// Her right-click, talking or not, opens the menu through the host's events and leaves her where
// she stands; a left click whose button was up again when the host asked is a click, not a drag,
// so no window manager is left moving her with the pointer.
TEST_F(ConfigProgram, ARightClickOrAQuickLeftClickLeavesHerWhereSheStands)
{
    WriteConfigIni(300);
    StartAndPump();
    for (bool talking : {false, true}) {
        SCOPED_TRACE(talking ? "talking" : "silent");
        if (talking) Command(CFG_CMD_TALK);
        Pump();
        const RECT before = WindowRect(Character());
        seam_menus_clear();
        seam_host_mouse_button(Character(), 3, true, 160, 300);
        Pump();
        EXPECT_FALSE(seam_host_hit_test_drags(Character(), 160, 300));
        seam_host_mouse_button(Character(), 3, false, 160, 300);
        Pump();
        EXPECT_EQ(seam_menus_shown().size(), 1u);
        // The same point, asked about with the button already up, is no drag; asked with the
        // default argument, it still drags.
        EXPECT_FALSE(seam_host_hit_test_drags(Character(), 160, 300, false));
        EXPECT_TRUE(seam_host_hit_test_drags(Character(), 160, 300));
        const RECT after = WindowRect(Character());
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(g_cfg_settings.shell_pos_x, 300);
    }
}

// Side 1 puts the balloon's left at x + 230 and side 0 at x - 230. The left side needs x >= 230,
// so at 229 its left would be -1. The right side needs x + 230 + 320 below 1024, so 473 fits and
// 474 does not. Where both fit, the saved side wins.
TEST_F(ConfigProgram, BalloonTakesTheSideWithRoom)
{
    struct Case {
        std::int32_t x;
        std::int32_t saved_side;
        int side;
    } cases[] = {{100, 0, 1}, {229, 0, 1}, {230, 0, 0}, {230, 1, 1},
                 {300, 0, 0}, {300, 1, 1}, {473, 1, 1}, {474, 1, 0}};
    for (const Case& c : cases) {
        WriteConfigIni(c.x, c.saved_side);
        StartAndPump();
        Command(CFG_CMD_TALK);
        ASSERT_NE(Balloon(), nullptr);
        RECT rect = WindowRect(Balloon());
        EXPECT_EQ(g_cfg_main->balloon->side, c.side) << c.x << " " << c.saved_side;
        EXPECT_EQ(rect.left, c.side ? c.x + 230 : c.x - 230) << c.x;
        EXPECT_EQ(rect.right - rect.left, 320);
        EXPECT_EQ(rect.bottom - rect.top, 96);
        cfg_save_and_release();
        EXPECT_EQ(config_ini_value("BalloonSide"), std::to_string(c.side));
    }
}

// Placing her at 100 forces the right side. The balloon window moves to skins[1], and its shape
// must mirror the left one, sampled every 7th row and 5th column.
TEST_F(ConfigProgram, BalloonSideChangeSwapsSkinAndRegion)
{
    WriteConfigIni(300);
    StartAndPump();
    Command(CFG_CMD_TALK);
    WndBalloon& balloon = *g_cfg_main->balloon;
    WindowShape left;
    ASSERT_TRUE(seam_window_shape(Balloon(), left));
    EXPECT_EQ(balloon.skins[0].window, Balloon());

    balloon.Place(100, k_screen_height - 600, 320, 96);
    EXPECT_EQ(balloon.side, 1);
    EXPECT_EQ(balloon.skins[0].window, nullptr);
    EXPECT_EQ(balloon.skins[1].window, Balloon());
    WindowShape right;
    ASSERT_TRUE(seam_window_shape(Balloon(), right));
    ASSERT_EQ(right.width, left.width);
    for (int y = 0; y < left.height; y += 7)
        for (int x = 0; x < left.width; x += 5)
            ASSERT_EQ(right.inside[std::size_t(y) * right.width + x],
                      left.inside[std::size_t(y) * left.width + left.width - 1 - x])
                << x << "," << y;
}

// The pixel where two blink frames differ most, inside the frames.
POINT differing_pixel(const Image32& a, const Image32& b)
{
    POINT best{0, 0};
    int most = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.pixels + y * a.pitch + x * 4;
            const std::uint8_t* q = b.pixels + y * b.pitch + x * 4;
            int difference = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            if (difference > most) {
                most = difference;
                best = {x, y};
            }
        }
    return best;
}

std::uint32_t frame_pixel(const Image32& frame, POINT at)
{
    const std::uint8_t* p = frame.pixels + at.y * frame.pitch + at.x * 4;
    // The bytes are taken as blue, green, red, and alpha is forced to 0xFF, the form in which
    // LayeredPixel is compared.
    return 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// After activation the countdown starts between 40 and 239. It is ticked down to 4, and each of
// the next four ticks must show frames 1, 2, 1, 0 at offset 122, 90 of her window.
TEST_F(ConfigProgram, BlinksFramesOneTwoOneZeroWhenTheCountdownReachesThree)
{
    StartAndPump();
    SendMessageA(Character(), WM_ACTIVATEAPP, TRUE, 0);
    Tick();
    const auto& frames = *g_cfg_main->blink;
    const POINT open_closed = differing_pixel(frames[0], frames[2]);
    const POINT open_half = differing_pixel(frames[0], frames[1]);
    int countdown = g_cfg_main->blink_countdown;
    ASSERT_GE(countdown, 40);
    ASSERT_LT(countdown, 240);
    Tick(countdown - 4);
    ASSERT_EQ(g_cfg_main->blink_countdown, 4);
    const int expected[] = {1, 2, 1, 0};
    for (int frame : expected) {
        Tick();
        EXPECT_EQ(LayeredPixel(122 + open_half.x, 90 + open_half.y), frame_pixel(frames[frame], open_half))
            << frame;
        EXPECT_EQ(LayeredPixel(122 + open_closed.x, 90 + open_closed.y),
                  frame_pixel(frames[frame], open_closed))
            << frame;
    }
    EXPECT_GE(g_cfg_main->blink_countdown, 40) << "the countdown starts again at 0";
}

// Once the program is deactivated, ten ticks leave the countdown as it was. Setting topmost lets
// the same ten ticks count it down by 10.
TEST_F(ConfigProgram, BlinksOnlyWhileActiveOrTopmost)
{
    StartAndPump();
    SendMessageA(Character(), WM_ACTIVATEAPP, TRUE, 0);
    Tick();
    SendMessageA(Character(), WM_ACTIVATEAPP, FALSE, 0);
    int countdown = g_cfg_main->blink_countdown;
    ASSERT_GE(countdown, 40);
    Tick(10);
    EXPECT_EQ(g_cfg_main->blink_countdown, countdown);

    Command(CFG_CMD_TOPMOST);
    Tick(10);
    EXPECT_EQ(g_cfg_main->blink_countdown, countdown - 10);
}

// The character's commands posted to her window, recorded as the messages are handled.
std::vector<UINT> pump_recording_commands(HWND window)
{
    std::vector<UINT> commands;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.hwnd == window && message.message == WM_COMMAND)
            commands.push_back(LOWORD(message.wParam));
        DispatchMessageA(&message);
    }
    return commands;
}

// Commands queued at start are drained first. Each tick then advances the fixture's clock by one
// timer period, and the settings command must appear exactly at tick 5, once, or never with "-o".
TEST_F(ConfigProgram, SettingsAreAskedForAtTheFifthTickUnlessSwitchedOff)
{
    for (bool auto_open : {true, false}) {
        ASSERT_EQ(Start(auto_open ? std::vector<std::string>{} : std::vector<std::string>{"-o"}), S_OK);
        pump_recording_commands(Character());
        std::vector<UINT> by_tick;
        for (int tick = 1; tick <= 7; ++tick) {
            m_now += CFG_TIMER_MS;
            for (UINT command : pump_recording_commands(Character()))
                if (command == CFG_CMD_SETTINGS) by_tick.push_back(UINT(tick));
        }
        EXPECT_EQ(by_tick, auto_open ? std::vector<UINT>{5} : std::vector<UINT>{}) << auto_open;
        cfg_save_and_release();
    }
}

// Without the game's ini, only "Normal" is offered, and it is checked. With both clear flags and
// Cos 1, three outfits show, the second is checked, and Talk and Bring to Front are checked
// because the balloon is open and she is topmost.
TEST_F(ConfigProgram, MenuOffersOnlyTheUnlockedOutfitsWithItsChecks)
{
    StartAndPump();
    auto menu = RightClick();
    EXPECT_EQ(texts_of(menu),
              (std::vector<std::string>{"&Talk", "", "Bring to &Front", "&Environment Settings",
                                        "&Change Outfit", "", "E&xit"}));
    const MenuItemShown* outfits = find_item(menu, "&Change Outfit");
    ASSERT_NE(outfits, nullptr);
    EXPECT_EQ(texts_of(outfits->popup), std::vector<std::string>{"Normal"});
    EXPECT_TRUE(outfits->popup[0].checked);
    EXPECT_FALSE(find_item(menu, "&Talk")->checked);
    EXPECT_FALSE(find_item(menu, "Bring to &Front")->checked);
    cfg_save_and_release();

    WriteGameIni(1, 1);
    WriteConfigIni(-1, 0, 1);
    StartAndPump();
    Command(CFG_CMD_TALK);
    Command(CFG_CMD_TOPMOST);
    menu = RightClick();
    outfits = find_item(menu, "&Change Outfit");
    ASSERT_NE(outfits, nullptr);
    EXPECT_EQ(texts_of(outfits->popup), (std::vector<std::string>{"Normal", "Red Skirt", "White One-Piece"}));
    EXPECT_FALSE(outfits->popup[0].checked);
    EXPECT_TRUE(outfits->popup[1].checked);
    EXPECT_FALSE(outfits->popup[2].checked);
    EXPECT_TRUE(find_item(menu, "&Talk")->checked);
    EXPECT_TRUE(find_item(menu, "Bring to &Front")->checked);
}

// Each pick of the command flips the setting, first to true and then back to false, and
// WS_EX_TOPMOST must match it every time.
TEST_F(ConfigProgram, BringToFrontFlipsTheSettingAndTheWindowsPlace)
{
    StartAndPump();
    for (bool topmost : {true, false}) {
        RightClick(CFG_CMD_TOPMOST);
        EXPECT_EQ(g_cfg_settings.shell_top_most, topmost);
        EXPECT_EQ((GetWindowLongA(Character(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, topmost);
    }
}

// One clear flag unlocks the outfit at index 2. Choosing it saves Cos 2, closes the balloon and
// changes the pixel at 163, 260.
TEST_F(ConfigProgram, OutfitChangeShowsTheNewSkinAndClosesTheBalloon)
{
    WriteGameIni(1, 0);
    StartAndPump();
    const std::uint32_t dress = LayeredPixel(163, 260);
    Command(CFG_CMD_TALK);
    RightClick(g_cfg_outfits[2].command);
    EXPECT_EQ(g_cfg_settings.cos, 2);
    EXPECT_EQ(Balloon(), nullptr);
    EXPECT_NE(LayeredPixel(163, 260), dress);

    RightClick(g_cfg_outfits[1].command); // locked: not offered, nothing changes
    EXPECT_EQ(g_cfg_settings.cos, 2);
}

// The skin resource of outfit 2 is replaced by the broken bytes, so the change fails. Cos, her
// picture and her window stay as before, and 0 is what gets saved.
TEST_F(ConfigProgram, BrokenSkinKeepsTheOldOutfit)
{
    WriteGameIni(1, 0);
    StartAndPump();
    const std::uint32_t dress = LayeredPixel(163, 260);
    const std::uint8_t broken[] = {0x89, 'P', 'N', 'G', 0, 0};
    resource_add("PNG", g_cfg_outfits[2].skin, broken);
    RightClick(g_cfg_outfits[2].command);
    EXPECT_EQ(g_cfg_settings.cos, 0);
    EXPECT_EQ(LayeredPixel(163, 260), dress);
    EXPECT_EQ(g_cfg_main->skin->window, Character());
    cfg_save_and_release();
    EXPECT_EQ(config_ini_value("Cos"), "0");
}

TEST_F(ConfigProgram, ExitEndsTheProgramAndSavesConfigIni)
{
    WriteConfigIni(300);
    StartAndPump();
    seam_menu_choice(CFG_CMD_EXIT);
    SendMessageA(Character(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
    // Pump returns false once the exit has ended the message loop.
    EXPECT_FALSE(Pump());
    EXPECT_EQ(Character(), nullptr);
    cfg_save_and_release();
    for (const char* key :
         {"CurrentPage", "ShellPosX", "ShellTopMost", "BalloonSide", "EnvPosX", "EnvPosY", "Cos"})
        EXPECT_NE(config_ini_value(key), "<missing>") << key;
    EXPECT_EQ(config_ini_value("ShellPosX"), "300");
}

// Each way the write at the end fails: a box (no window is left to own it) names the file and the
// failure, and the folder stays as it was.
TEST_F(ConfigProgram, AConfigIniThatCannotBeWrittenAtTheEndIsTold)
{
    for (const WriteFault& fault : k_write_faults) {
        SCOPED_TRACE(fault.what);
        WriteConfigIni(300);
        StartAndPump();
        g_cfg_settings.shell_pos_x = 310;
        auto kept = fault.make(UserHost() / "config.ini");
        const auto contents = folder_contents(UserHost());
        seam_message_boxes_clear();
        seam_message_box_answer(IDOK);
        cfg_save_and_release();
        auto boxes = seam_message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        expect_unwritten_box(boxes[0], "config.ini", nullptr);
        EXPECT_EQ(folder_contents(UserHost()), contents);
    }
}

// An old "kro_win.ini" is written anew from the record at the start; when that write fails, the
// start tells it as any failed write is told, and the folder stays as it was. (A folder in the
// file's place is no file to rewrite.)
TEST_F(ConfigProgram, AnOldGameIniThatCannotBeRewrittenAtTheStartIsTold)
{
    // IniVersion 0x102 is older than the 0x103 that WriteGameIni writes, so the start rewrites the
    // file. The box is owned by her window, since the start goes on.
    for (const WriteFault& fault : std::span(k_write_faults).subspan(1)) {
        SCOPED_TRACE(fault.what);
        WriteUserIni("kro_win.ini",
                     IniWriter().Entry("IniVersion", "0x102").Section("audio").Int("BgmVolume", 7));
        auto kept = fault.make(UserHost() / "kro_win.ini");
        const auto contents = folder_contents(UserHost());
        seam_message_boxes_clear();
        seam_message_box_answer(IDOK);
        StartAndPump();
        auto boxes = seam_message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        expect_unwritten_box(boxes[0], "kro_win.ini", Character());
        EXPECT_EQ(folder_contents(UserHost()), contents);
        // The fault ends before the release, so only the start's failed write is being tested.
        kept.reset();
        cfg_save_and_release();
    }
}

// The settings program keeps out of a user folder that is not the player's own, as the game does:
// here the player's link leads to a folder everyone may write. It says so, starts no further and
// writes nothing there, not even its own settings at the end.
TEST_F(ConfigProgram, AUserFolderThatIsNotThePlayersOwnIsRefusedAndLeftAsItIs)
{
    TempFolder elsewhere;
    const std::filesystem::path shared = elsewhere.path() / "kro_win";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms(0777));
    write_host_file(shared / "config.ini", "ShellPosX=300\r\n");
    const std::filesystem::path link = UserHost().parent_path();
    std::filesystem::remove_all(link);
    std::filesystem::create_directory_symlink(shared, link);
    const auto contents = folder_contents(shared);

    seam_message_box_answer(IDOK);
    EXPECT_EQ(Start(), E_ACCESSDENIED);
    EXPECT_EQ(Character(), nullptr);
    // The release after a refused start must not write config.ini either; the folder's contents
    // and its mode are compared below.
    cfg_save_and_release();
    auto boxes = seam_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "the user folder \"" + UserHost().string() +
                                 "\" is not the user's own; nothing is written there");
    EXPECT_EQ(boxes[0].caption, CFG_TITLE);
    EXPECT_EQ(folder_contents(shared), contents);
    EXPECT_EQ(std::filesystem::status(shared).permissions(), std::filesystem::perms(0777));
    std::filesystem::remove(link);
}

// The game's text as it sends it: in an atom, deleted once the message returned.
void send_game_text(const std::string& text, LPARAM length)
{
    ATOM atom = GlobalAddAtomA(text.c_str());
    ASSERT_NE(atom, 0);
    SendMessageA(g_cfg_main->hwnd, CFG_MSG_TEXT, atom, length);
    GlobalDeleteAtom(atom);
}

// A length of 256 shows all 255 characters, and a length of 100000 shows only "Second". An atom
// already deleted changes nothing. Talk closes the balloon and reopens it with the last game text.
TEST_F(ConfigProgram, GameTextsAppearInTheBalloon)
{
    StartAndPump();
    const std::string longest(255, 'a');
    send_game_text(longest, LPARAM(longest.size() + 1));
    Pump();
    ASSERT_NE(Balloon(), nullptr) << "the closed balloon opens with the text";
    EXPECT_EQ(BalloonText(), "Mirel: " + longest);

    send_game_text("Second", 100000);
    EXPECT_EQ(BalloonText(), "Mirel: Second") << "the open balloon's text is replaced";

    ATOM gone = GlobalAddAtomA("Gone");
    GlobalDeleteAtom(gone);
    SendMessageA(Character(), CFG_MSG_TEXT, gone, 5);
    EXPECT_EQ(BalloonText(), "Mirel: Second") << "an atom that is gone is dropped";

    Command(CFG_CMD_TALK);
    EXPECT_EQ(Balloon(), nullptr);
    Command(CFG_CMD_TALK);
    EXPECT_EQ(BalloonText(), "Mirel: Second") << "Talk shows the game's text again, not the greeting";
}

TEST_F(ConfigProgram, TalkGreetsWithTheOutfitsGreetingAndLineBreaks)
{
    StartAndPump();
    Command(CFG_CMD_TALK);
    std::string expected = std::string("Mirel: ") + cfg_balloon_text(g_cfg_greetings[0]);
    EXPECT_EQ(BalloonText(), expected);
    EXPECT_NE(expected.find("Kro Configuration\r\nGraphics:"), std::string::npos);
}

TEST_F(ConfigProgram, TextFromTheCommandLineOpensTheBalloon)
{
    StartAndPump({"-o", "-vHello"});
    ASSERT_NE(Balloon(), nullptr);
    EXPECT_EQ(BalloonText(), "Mirel: Hello");
}

// Create fails with E_FAIL, yet the start still succeeds, saying so in the balloon, and bgm_volume
// shows that the game's ini was read.
TEST_F(ConfigProgram, FailedDirect3DIsSaidInTheBalloonAndTheGameIniIsStillRead)
{
    WriteGameIni(0, 0);
    d3d8_seam_fail(D3D8Call::Create, E_FAIL);
    StartAndPump();
    ASSERT_NE(Balloon(), nullptr);
    EXPECT_EQ(BalloonText(), "Mirel: DirectX8.1 initialization failed.");
    EXPECT_EQ(g_cfg_settings.bgm_volume, 5000u) << "BgmVolume 512 was read";
}

// With no clear flags, Cos 6 is locked. cfg_win_main returns 0 after saving Cos 0 and showing one
// box that names the error and where it came from, and no window class is left registered.
TEST_F(ConfigProgram, FaultAtStartUpSavesConfigIniThenShowsTheBox)
{
    WriteGameIni(0, 0);
    WriteConfigIni(300, 0, 6); // "Oswinde Cosplay" is locked
    char name[] = "config";
    char switch_o[] = "-o";
    char* argv[] = {name, switch_o};
    crt_set_arguments(2, argv);
    EXPECT_EQ(cfg_win_main(GetModuleHandleA(nullptr)), 0);
    auto boxes = seam_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kro Settings");
    EXPECT_NE(boxes[0].text.find("INI file is corrupted."), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("app_config(741)"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(config_ini_value("Cos"), "0");
    EXPECT_EQ(FindWindowA(CFG_WINDOW_CLASS, nullptr), nullptr);
}

// The balloon's presented pixels as 0x00RRGGBB; empty where nothing is drawn.
WindowImage presented_balloon(HWND balloon)
{
    // Forces a full repaint and pumps it through; the alpha byte is masked off so the pixels
    // compare with skin_rgb.
    RedrawWindow(balloon, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    cfg_pump_pending();
    WindowImage image;
    seam_window_pixels(balloon, image);
    for (std::uint32_t& pixel : image.argb)
        pixel &= 0xFFFFFF;
    return image;
}

// Blue, green and red from the skin's bytes, without alpha, matching presented_balloon's masked
// pixels.
std::uint32_t skin_rgb(const SkinImage& skin, int x, int y)
{
    const std::uint8_t* p = skin.image.pixels + y * skin.image.pitch + x * 4;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// The outline at 3, 48 and the body at 150, 88 must show the skin's own colours. More than 20
// non-white pixels in the edit's first 13 rows show that text was drawn.
TEST_F(ConfigProgram, OpenBalloonShowsItsSkinAndTextInTheEdit)
{
    if (!gl_test_video()) GTEST_SKIP() << "the video driver draws nothing";
    WriteConfigIni(300);
    StartAndPump({"-o", "-vHello"});
    ASSERT_NE(Balloon(), nullptr);
    seam_watch_window(Balloon(), true);
    WndBalloon& balloon = *g_cfg_main->balloon;
    WindowImage left = presented_balloon(Balloon());
    ASSERT_EQ(left.width, 320);
    ASSERT_EQ(left.height, 96);
    auto at = [](const WindowImage& image, int x, int y) {
        return image.argb[std::size_t(y) * image.width + x];
    };
    const POINT edge{3, 48};   // the outline, outside the edit
    const POINT body{150, 88}; // the white body below the edit
    EXPECT_EQ(at(left, edge.x, edge.y), skin_rgb(balloon.skins[0], edge.x, edge.y));
    EXPECT_EQ(at(left, body.x, body.y), skin_rgb(balloon.skins[0], body.x, body.y));
    RECT edit{};
    GetWindowRect(GetDlgItem(Balloon(), CFG_BALLOON_EDIT), &edit);
    POINT origin{0, 0};
    ClientToScreen(Balloon(), &origin);
    int letters = 0;
    for (LONG y = edit.top - origin.y; y < edit.top - origin.y + 13; ++y)
        for (LONG x = edit.left - origin.x; x < edit.right - origin.x; ++x)
            letters += at(left, x, y) != 0xFFFFFF;
    EXPECT_GT(letters, 20) << "\"Mirel: Hello\" on the first line";

    // On the right side the picture mirrors: column 319 - 3 = 316 must equal the left skin at 3
    // and the right skin at 316.
    balloon.Place(100, k_screen_height - 600, 320, 96); // too near the left edge: the right side
    WindowImage right = presented_balloon(Balloon());
    EXPECT_EQ(at(right, 319 - edge.x, edge.y), skin_rgb(balloon.skins[0], edge.x, edge.y));
    EXPECT_EQ(at(right, 319 - edge.x, edge.y), skin_rgb(balloon.skins[1], 319 - edge.x, edge.y));
}

// The edit lies inside the balloon's shape on either side of her, and each text of the balloon
// (her name before it) fits its rows: ImGui's built-in font draws 7 x 13 pixel cells, one pixel in.
TEST_F(ConfigProgram, BalloonsTextBoxHoldsTheLongestLineOfEachText)
{
    // At 7 pixels a character, a 40-character line needs 280 pixels, which must fit the edit's
    // width less 2.
    constexpr int k_cell_width = 7;
    constexpr int k_row_height = 13;
    WriteConfigIni(300);
    StartAndPump();
    Command(CFG_CMD_TALK);
    ASSERT_NE(Balloon(), nullptr);
    WndBalloon& balloon = *g_cfg_main->balloon;
    RECT edit{};
    GetWindowRect(GetDlgItem(Balloon(), CFG_BALLOON_EDIT), &edit);
    const RECT placed = WindowRect(Balloon());
    edit = {edit.left - placed.left, edit.top - placed.top, edit.right - placed.left,
            edit.bottom - placed.top};
    // 300 puts the balloon on the left side and 100 forces the right side; the edit must lie
    // within the shape on both.
    for (int x : {300, 100}) {
        balloon.Place(x, k_screen_height - 600, 320, 96);
        WindowShape shape;
        ASSERT_TRUE(seam_window_shape(Balloon(), shape));
        int outside = 0;
        for (LONG y = edit.top; y < edit.bottom; ++y)
            for (LONG at = edit.left; at < edit.right; ++at)
                outside += !shape.inside[std::size_t(y) * shape.width + at];
        EXPECT_EQ(outside, 0) << "side " << balloon.side << ": the skin's edge would cut the text";
    }
    for (const char* greeting : g_cfg_greetings) {
        // The trailing "\r\n" lets the loop count the last line as a row too.
        std::string text = std::string("Mirel: ") + cfg_balloon_text(greeting) + "\r\n";
        int rows = 0;
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            ++rows;
            EXPECT_LE(int(end - start) * k_cell_width, edit.right - edit.left - 2)
                << text.substr(start, end - start);
        }
        EXPECT_LE(rows * k_row_height, edit.bottom - edit.top) << greeting;
    }
}

// A line wider than the balloon breaks between words onto the next row instead of running out of
// the edit.
TEST_F(ConfigProgram, BalloonBreaksALongLineBetweenWords)
{
    if (!gl_test_video()) GTEST_SKIP() << "the video driver draws nothing";
    WriteConfigIni(300);
    StartAndPump({"-o", "-vThe game's data folder was not found beside the program"});
    ASSERT_NE(Balloon(), nullptr);
    seam_watch_window(Balloon(), true);
    WindowImage image = presented_balloon(Balloon());
    ASSERT_EQ(image.width, 320);
    RECT edit{};
    GetWindowRect(GetDlgItem(Balloon(), CFG_BALLOON_EDIT), &edit);
    POINT origin{0, 0};
    ClientToScreen(Balloon(), &origin);
    edit = {edit.left - origin.x, edit.top - origin.y, edit.right - origin.x, edit.bottom - origin.y};
    auto ink = [&](LONG top, LONG bottom) {
        int count = 0;
        for (LONG y = top; y < bottom; ++y)
            for (LONG x = edit.left; x < edit.right; ++x)
                count += image.argb[std::size_t(y) * image.width + x] != 0xFFFFFF;
        return count;
    };
    // 13 pixels is one row, so ink in both the first and the second row shows that the line went
    // on past its first row.
    EXPECT_GT(ink(edit.top, edit.top + 13), 20);
    EXPECT_GT(ink(edit.top + 13, edit.top + 26), 20) << "the rest of the line on the second row";
}

// The start-up error of a game without its data folder, the path 200 characters long, as the
// game's error report words it.
std::string no_data_error()
{
    // The segment is repeated until the path reaches at least 200 characters, and it is then cut
    // to exactly 200.
    std::string path = "/home/player/games/";
    while (path.size() < 200)
        path += "kro_win_data_folder/";
    path.resize(200);
    return "E_FAIL(80004005h)\r\n->Failed to open [" + path +
           "] archive.\r\nPlease reinstall the game,\r\nas the file may be corrupt.\nvfs.cpp(120)\n";
}

// Drops spaces, CR and LF, so rows joined after wrapping compare with the original text wherever
// the breaks fell.
std::string without_blanks(const std::string& text)
{
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n') kept += c;
    return kept;
}

// At any display resolution the balloon keeps its skin's size and its edit the skin's text box,
// inside the balloon's shape, and every text wraps inside the edit: each laid-out row fits its
// width (a path wider than the box broken across rows) and nothing of the text is lost.
TEST_F(ConfigProgram, BalloonWrapsEveryTextInsideItsBoxAtAnyResolution)
{
    if (!gl_test_video()) GTEST_SKIP() << "the video driver draws nothing";
    // Puts the display back to 0 on every exit from the test, including an early return from an
    // ASSERT.
    struct DpiGuard {
        ~DpiGuard() { seam_set_display_dpi(0); }
    } restore_dpi;
    std::vector<std::string> texts = {no_data_error(), std::string(255, 'a')};
    texts.insert(texts.end(), std::begin(g_cfg_greetings), std::end(g_cfg_greetings));
    WriteConfigIni(300);
    StartAndPump({"-o"});
    for (int dpi : {72, 96, 144}) {
        SCOPED_TRACE(dpi);
        seam_set_display_dpi(dpi);
        Command(CFG_CMD_TALK);
        ASSERT_NE(Balloon(), nullptr);
        seam_watch_window(Balloon(), true);
        const RECT placed = WindowRect(Balloon());
        EXPECT_EQ(placed.right - placed.left, 320);
        EXPECT_EQ(placed.bottom - placed.top, 96);
        HWND edit = GetDlgItem(Balloon(), CFG_BALLOON_EDIT);
        RECT box = WindowRect(edit);
        box = {box.left - placed.left, box.top - placed.top, box.right - placed.left,
               box.bottom - placed.top};
        WindowShape shape;
        ASSERT_TRUE(seam_window_shape(Balloon(), shape));
        int outside = 0;
        for (LONG y = box.top; y < box.bottom; ++y)
            for (LONG x = box.left; x < box.right; ++x)
                outside += x < 0 || y < 0 || x >= shape.width || y >= shape.height ||
                           !shape.inside[std::size_t(y) * shape.width + x];
        EXPECT_EQ(outside, 0) << "the edit reaches out of the balloon";
        for (const std::string& text : texts) {
            g_cfg_main->balloon->SetText(text.c_str());
            presented_balloon(Balloon());
            EditLayout layout;
            ASSERT_TRUE(seam_edit_layout(edit, layout));
            EXPECT_LE(layout.width, float(box.right - box.left));
            std::string joined;
            for (std::size_t row = 0; row < layout.rows.size(); ++row) {
                EXPECT_LE(layout.row_widths[row], layout.width) << layout.rows[row];
                joined += layout.rows[row];
            }
            EXPECT_EQ(without_blanks(joined), without_blanks(std::string(CFG_SPEAKER) + ": " + text));
        }
        // Talk closes the balloon again, so the next resolution opens a fresh one.
        Command(CFG_CMD_TALK);
    }
}

// Her window shows her skin whole wherever she stands: every pixel of what it shows is the skin's
// colour where its alpha is half or more and black elsewhere, and the host's shape (where the
// display has shaped windows) holds exactly those pixels; no column is dropped or darkened.
TEST_F(ConfigProgram, HerWindowShowsHerSkinWholeWhereverSheStands)
{
    WriteConfigIni(300);
    StartAndPump();
    WindowImage shown;
    if (!seam_layered_image(Character(), shown)) GTEST_SKIP() << "the video driver shows nothing";
    const SkinImage& skin = *g_cfg_main->skin;
    // x 0 is the left edge, and 777 + 390 = 1167 runs past the 1024-pixel desktop; the picture
    // must be whole in each place.
    for (int x : {300, 0, 777}) {
        SCOPED_TRACE(x);
        SetWindowPos(Character(), nullptr, x, k_screen_height - 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Pump();
        ASSERT_TRUE(seam_layered_image(Character(), shown));
        ASSERT_EQ(shown.width, skin.image.width);
        ASSERT_EQ(shown.height, skin.image.height);
        WindowShape host;
        const bool shaped = seam_host_shape(Character(), host);
        int unlike = 0, unlike_shape = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int column = 0; column < shown.width; ++column) {
                // Alpha of 128 or more counts as inside and shows the skin's colour; anything
                // lower must show opaque black.
                const bool in = skin.image.pixels[y * skin.image.pitch + column * 4 + 3] >= 128;
                const std::uint32_t want = in ? 0xFF000000u | skin_rgb(skin, column, y) : 0xFF000000u;
                unlike += shown.argb[std::size_t(y) * shown.width + column] != want;
                if (shaped) unlike_shape += host.inside[std::size_t(y) * host.width + column] != in;
            }
        EXPECT_EQ(unlike, 0) << "pixels unlike her skin";
        EXPECT_EQ(unlike_shape, 0) << "the host's shape unlike her skin";
    }
}

// A popup menu closed over her leaves no hole in her picture: when the host lost part of what it
// showed, it is given her image again, as the system keeps a layered window's picture itself.
TEST_F(ConfigProgram, HerPictureIsShownAgainWhereAWindowLayOverHer)
{
    StartAndPump();
    const int shown = seam_layered_presents(Character());
    if (shown == 0) GTEST_SKIP() << "the video driver shows nothing";
    // An exposed event must lead to at least one more present than the start made.
    seam_host_window_event(Character(), HostWindowEvent::exposed);
    Pump();
    EXPECT_GT(seam_layered_presents(Character()), shown);
}

// Each "\n" gains a "\r", so an existing "\r\n" becomes "\r\r\n", and a final line break is
// dropped. Output stops at 1000 bytes: 1200 y's give 1000. A line break or byte pair that would
// pass the limit is left out, as in the two cases of 999 x's.
TEST_F(ConfigProgram, BalloonTextConversion)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\nb", "a\r\nb"},
        {"a\r\nb\r\n", "a\r\r\nb\r"},
        {"line\n", "line"},
        {std::string(999, 'x') + "\n", std::string(999, 'x')}, // "\r\n" would not fit: never split
        {std::string(999, 'x') + "\x83\x5C", std::string(999, 'x')},
        {std::string(1200, 'y'), std::string(1000, 'y')},
        // A lead byte pairs only with a byte that can follow it; a lone one is dropped, never
        // joined to the line end after it.
        {"\x83\x5C\x82\xA0", "\x83\x5C\x82\xA0"},
        {"a\x83\nb", "a\r\nb"},
        {"a\x83\r\nb", "a\r\r\nb"},
        {"\x83\x7Fx", "\x7Fx"},
        {"\x83\x1F\x83", "\x1F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cfg_balloon_text(c.in), c.out) << c.in.substr(0, 20);
}

} // namespace
