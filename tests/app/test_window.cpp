#include "app/app_entry.h"
#include "app/app_icon.h"
#include "app/app_loop.h"
#include "app/app_settings.h"
#include "app/app_window.h"
#include "core/timer.h"
#include "lowlv/input/input_state.h"
#include "platform/impl/window_seams.h"
#include "platform/win_kernel.h"
#include "platform/win_user.h"

#include "app_fixture.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

constexpr LPARAM k_repeat = LPARAM{1} << 30;

// The game's window, created as the start-up chain creates it, in a runtime folder of its own.
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_hinstance = GetModuleHandleA(nullptr);
        app_register_resources();
        app_reset_settings();
        g_app_windowed = 1;
        g_app_active = 0;
        g_app_request = 0;
        IniFile ini("kro_win.ini");
        ASSERT_EQ(app_create_window(ini), S_OK);
        // Without a window manager a shown window is active at once; tests start inactive.
        drain_messages();
        send(WM_ACTIVATEAPP, 0);
        seam_message_boxes_clear();
    }
    void TearDown() override
    {
        if (IsWindow(g_hwnd)) DestroyWindow(g_hwnd);
        app_destroy_window();
        drain_messages();
    }

    static LRESULT send(UINT message, WPARAM wparam, LPARAM lparam = 0)
    {
        return app_window_proc(g_hwnd, message, wparam, lparam);
    }
    static void drain_messages()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }

    GameUser m_user;
};

} // namespace

TEST_F(GameWindow, CreatesAVisibleWindowOfTheGameClassWithIcon)
{
    EXPECT_EQ(FindWindowA(APP_WINDOW_CLASS, nullptr), g_hwnd);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(g_hwnd, GWL_STYLE)), APP_STYLE_WINDOWED);
    RECT client{};
    GetClientRect(g_hwnd, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_NE(LoadIconA(g_hinstance, MAKEINTRESOURCEA(APP_ICON_RESOURCE)), nullptr);
}

TEST_F(GameWindow, ActivationKeepsItsBookkeeping)
{
    g_frame_counter = 7;
    g_skip_step = 0;
    EXPECT_EQ(send(WM_ACTIVATEAPP, 1), 0);
    EXPECT_EQ(g_app_active, 1);
    EXPECT_EQ(g_skip_step, 1);
    EXPECT_EQ(g_frame_counter, 0u);
    g_skip_step = 0;
    g_frame_counter = 3;
    g_app_windowed = 0;
    send(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(g_app_active, 0);
    EXPECT_EQ(g_skip_step, 0); // only activation skips a frame
    EXPECT_EQ(g_frame_counter, 0u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(g_hwnd, GWL_STYLE)), APP_STYLE_FULL_SCREEN_ACTIVE);
}

TEST_F(GameWindow, AltEnterHeldTogglesOnce)
{
    send(WM_ACTIVATEAPP, 1);
    send(WM_SYSKEYDOWN, VK_RETURN);
    EXPECT_EQ(g_app_windowed, 0);
    EXPECT_EQ(g_app_request, APP_REQUEST_RESET);
    send(WM_SYSKEYDOWN, VK_RETURN, k_repeat);
    send(WM_SYSKEYDOWN, VK_RETURN, k_repeat);
    EXPECT_EQ(g_app_windowed, 0);
}

TEST_F(GameWindow, AltEnterWhileInactiveDoesNothing)
{
    send(WM_SYSKEYDOWN, VK_RETURN);
    EXPECT_EQ(g_app_windowed, 1);
    EXPECT_EQ(g_app_request, 0u);
}

TEST_F(GameWindow, MaximiseAsksForFullScreen)
{
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_MAXIMIZE | 2), 0);
    EXPECT_EQ(g_app_windowed, 0);
    EXPECT_EQ(g_app_request, APP_REQUEST_RESET);
    EXPECT_TRUE(IsWindow(g_hwnd));
}

TEST_F(GameWindow, CloseWhileInactiveAsksAndCancelKeepsTheGame)
{
    seam_message_box_answer(IDCANCEL);
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_CLOSE), 0);
    ASSERT_EQ(seam_message_boxes().size(), 1u);
    EXPECT_EQ(seam_message_boxes()[0].text, "Exit game?");
    EXPECT_EQ(seam_message_boxes()[0].owner, nullptr);
    EXPECT_EQ(seam_message_boxes()[0].type, MB_OKCANCEL);
    EXPECT_TRUE(IsWindow(g_hwnd));
    EXPECT_EQ(g_app_request, 0u);

    seam_message_box_answer(IDOK);
    send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(IsWindow(g_hwnd));
    EXPECT_EQ(g_app_request, APP_REQUEST_RESET);
}

TEST_F(GameWindow, CloseWhileActiveClosesWithoutAsking)
{
    send(WM_ACTIVATEAPP, 1);
    send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(seam_message_boxes().empty());
    EXPECT_FALSE(IsWindow(g_hwnd));
    MSG message;
    bool quit = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        quit = quit || message.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(GameWindow, ShiftF1CyclesTheFrameRateDisplay)
{
    seam_host_key(g_hwnd, VK_SHIFT, true);
    drain_messages();
    ASSERT_LT(GetKeyState(VK_SHIFT), 0);
    g_show_fps = 0;
    for (std::uint8_t expected : {1, 2, 0}) {
        send(WM_KEYDOWN, VK_F1);
        EXPECT_EQ(g_show_fps, expected);
    }
    send(WM_KEYDOWN, VK_F1, k_repeat); // auto-repeat is ignored
    EXPECT_EQ(g_show_fps, 0);
    seam_host_key(g_hwnd, VK_SHIFT, false);
    drain_messages();
    send(WM_KEYDOWN, VK_F1);
    EXPECT_EQ(g_show_fps, 0); // F1 alone is the No-Fall switch, not the display
}

TEST_F(GameWindow, SmallRowsAnswerAsTheTableSays)
{
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)));
    EXPECT_EQ(g_input_wheel, -240);
    EXPECT_EQ(send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), 1);
    EXPECT_EQ(send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND), 1);
    EXPECT_EQ(send(WM_POWERBROADCAST, 4), 0);
    EXPECT_EQ(send(WM_DEVICECHANGE, 7), 0);
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_KEYMENU), 1);
    EXPECT_EQ(send(WM_SYSCOMMAND, SC_SCREENSAVE), 1);
    g_skip_step = 0;
    send(WM_ENTERSIZEMOVE, 0);
    EXPECT_EQ(g_skip_step, 1);
}

namespace {

std::string placed_window_ini(POINT origin)
{
    IniWriter ini;
    ini.Hex("IniVersion", 0x103);
    ini.Section("renderer").Int("Windowed", 1);
    ini.Section("audio").Int("PlayBgm", 0).Int("PlayEffect", 0);
    ini.Section("kernel").Int("WindowPosX", origin.x).Int("WindowPosY", origin.y);
    return ini.Text("\r\n");
}

// The client area's origin on the screen, as the window layer and as the host have it.
void expect_client_origin(POINT expected)
{
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(g_hwnd, &origin));
    EXPECT_EQ(origin.x, expected.x);
    EXPECT_EQ(origin.y, expected.y);
    HostWindowState host{};
    ASSERT_TRUE(seam_host_window_state(g_hwnd, host));
    EXPECT_EQ(host.x, expected.x);
    EXPECT_EQ(host.y, expected.y);
}

// The player drags the window: the host reports its client area's new origin.
void move_by_host(POINT origin)
{
    seam_host_window_event(g_hwnd, HostWindowEvent::moved, origin.x, origin.y);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

// What the host has to say after a start: a window manager frames the window, and tells of it, in
// its own time.
void take_host_events()
{
    for (int pass = 0; pass < 25; ++pass) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        usleep(20000);
    }
}

} // namespace

// The stored position is the client area's origin that the move message reported, and each
// start puts the client area back there: start after start, the window does not creep.
TEST(WindowPlacement, OpensWhereItWasClosed)
{
    // Run again on an X server by the test below.
    if (const char* driver = std::getenv("KRO_PLACEMENT_VIDEO_DRIVER")) setenv("SDL_VIDEODRIVER", driver, 1);
    POINT expected{200, 150};
    StartedGame game(placed_window_ini(expected));
    for (POINT moved : {POINT{320, 436}, POINT{41, 7}}) {
        ASSERT_EQ(game.start(), S_OK) << g_error_text;
        expect_client_origin(expected);
        move_by_host(moved);
        g_game_ran = true;
        game.shut_down();
        std::string ini = read_host_file(game.user().user_folder() / "kro_win.ini");
        EXPECT_NE(ini.find("WindowPosX=" + std::to_string(moved.x) +
                           "\r\nWindowPosY=" + std::to_string(moved.y) + "\r\n"),
                  std::string::npos)
            << ini;
        expected = moved;
    }
    ASSERT_EQ(game.start(), S_OK) << g_error_text;
    expect_client_origin(expected);
}

// Start after start under a window manager that frames and decorates the window, the client area
// opens where the run before closed it: the origin set at start and the one stored at the end are
// the same point, whatever the frame adds.
TEST(WindowPlacement, StaysWhereItWasPut)
{
    // Run on an X server under a window manager by the test below.
    if (const char* driver = std::getenv("KRO_PLACEMENT_VIDEO_DRIVER")) setenv("SDL_VIDEODRIVER", driver, 1);
    const POINT put{200, 150};
    StartedGame game(placed_window_ini(put));
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        ASSERT_EQ(game.start(), S_OK) << g_error_text;
        take_host_events();
        expect_client_origin(put);
        g_game_ran = true;
        game.shut_down();
        std::string ini = read_host_file(game.user().user_folder() / "kro_win.ini");
        EXPECT_NE(ini.find("WindowPosX=200\r\nWindowPosY=150\r\n"), std::string::npos) << ini;
    }
}

namespace {

// This test program run again with the filter on the X server's display; true when it passed.
bool passes_on_display(const std::string& display, const char* filter)
{
    EnvOverride on_display("DISPLAY", display);
    EnvOverride driver("KRO_PLACEMENT_VIDEO_DRIVER", "x11");
    std::string filter_argument = std::string("--gtest_filter=") + filter;
    char self[] = "app_tests";
    char* argv[] = {self, filter_argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(WindowPlacement, OpensWhereItWasClosedOnAnXServer)
{
    XServer server;
    if (!server.installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    ASSERT_NE(server.display(), "") << "Xvfb did not start";
    EXPECT_TRUE(passes_on_display(server.display(), "WindowPlacement.OpensWhereItWasClosed"))
        << "the run on the X server failed";
}

TEST(WindowPlacement, StaysWhereItWasPutUnderADecoratingWindowManager)
{
    XServer server;
    if (!server.installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    ASSERT_NE(server.display(), "") << "Xvfb did not start";
    WindowManager manager(server.display());
    if (!manager.installed()) GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    ASSERT_TRUE(manager.ready()) << "openbox did not take the screen over";
    EXPECT_TRUE(passes_on_display(server.display(), "WindowPlacement.StaysWhereItWasPut"))
        << "the run under the window manager failed";
}
