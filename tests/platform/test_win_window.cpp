/*
 * Exercises the emulated window layer through the WindowTest fixture: create() makes a window
 * whose messages are recorded in g_seen, seam_host_* calls inject host keys, text, mouse and
 * window events, and after drain() each test reads what the procedure saw. g_answer lets a test
 * answer chosen messages itself, returning std::nullopt for the rest. Window positions are
 * cross-checked against the host side through seam_host_window_state. The last tests need no
 * window: declared icons, scripted message boxes, system metrics and thread input attachment.
 */
#include "platform/impl/test_seams.h"
#include "platform/impl/window_internal.h"
#include "platform/win_user.h"
#include "window_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

using ::testing::ElementsAre;

namespace {

// Style of the bordered windowed case; windowed_rect strips its visible bit before sizing the
// frame.
constexpr DWORD k_windowed = 0x10CB0000;

// Returns the outer rectangle at (x, y) whose client area is 640 by 480 under k_windowed:
// AdjustWindowRect grows the client rectangle by the frame, and only its width and height are
// kept.
RECT windowed_rect(int x, int y)
{
    RECT rect{0, 0, 640, 480};
    AdjustWindowRect(&rect, k_windowed & ~WS_VISIBLE, FALSE);
    return {x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};
}

POINT point_of(LPARAM lparam)
{
    // LOWORD and HIWORD are unsigned; casting through short restores negative coordinates, so a
    // low word of 33536 reads as -32000.
    return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

bool is_key_message(UINT message)
{
    // Keeps the range WM_KEYDOWN to WM_SYSKEYUP minus WM_CHAR, so typed characters do not enter
    // the key lists.
    return message >= WM_KEYDOWN && message <= WM_SYSKEYUP && message != WM_CHAR;
}

} // namespace

TEST_F(WindowTest, ClassRegistersOnceAndCannotGoWhileItsWindowsLive)
{
    WNDCLASSEXA again{};
    again.cbSize = sizeof again;
    again.lpfnWndProc = recording_proc;
    again.lpszClassName = "kROtEST";
    // kROtEST must clash with the registered KroTest class, so class names compare regardless of
    // case.
    EXPECT_EQ(RegisterClassExA(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    HWND window = create();
    ASSERT_NE(window, nullptr);
    // A class cannot be unregistered while a window of it lives.
    EXPECT_FALSE(UnregisterClassA("KroTest", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassA("KroTest", nullptr));
    EXPECT_FALSE(UnregisterClassA("KroTest", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    // With the class gone, create() fails and reports the missing class.
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTest, VisibleWindowIsMadeForOpenGlAndBecomesTheActiveWindow)
{
    std::string created_title;
    // Catches the title passed in CREATESTRUCTA at WM_CREATE; returning nullopt leaves the message
    // to the usual handling.
    g_answer = [&](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
        if (message == WM_CREATE) created_title = reinterpret_cast<const CREATESTRUCTA*>(lparam)->lpszName;
        return std::nullopt;
    };
    RECT rect = windowed_rect(100, 50);
    HWND window = create(k_windowed, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    ASSERT_NE(window, nullptr);

    std::vector<UINT> creation;
    // Cursor, erase and paint messages are filtered out; what remains must match this order
    // exactly.
    for (UINT message : seen_sequence())
        if (message != WM_SETCURSOR && message != WM_ERASEBKGND && message != WM_PAINT)
            creation.push_back(message);
    EXPECT_THAT(creation, ElementsAre(WM_NCCREATE, WM_CREATE, WM_MOVE, WM_SIZE, WM_SHOWWINDOW, WM_ACTIVATEAPP,
                                      WM_ACTIVATE));
    EXPECT_EQ(seen_of(WM_ACTIVATEAPP)[0].wparam, TRUE);
    EXPECT_EQ(created_title, "Test window");
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetForegroundWindow(), window);
    // Class and title lookups both ignore case.
    EXPECT_EQ(FindWindowA("kroTEST", nullptr), window);
    EXPECT_EQ(FindWindowA(nullptr, "test WINDOW"), window);

    // The host side must be a visible, bordered OpenGL window.
    HostWindowState host{};
    ASSERT_TRUE(seam_host_window_state(window, host));
    EXPECT_TRUE(host.opengl);
    EXPECT_TRUE(host.visible);
    EXPECT_TRUE(host.bordered);
}

TEST_F(WindowTest, ClientAreaFollowsTheFrameOfTheStyle)
{
    RECT rect = windowed_rect(100, 50);
    HWND window = create(k_windowed, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(window, &origin));
    // The client origin sits one frame in from the left, and one frame plus a caption down from
    // the top.
    EXPECT_EQ(origin.x, 100 + METRIC_FIXED_FRAME);
    EXPECT_EQ(origin.y, 50 + METRIC_FIXED_FRAME + METRIC_CAPTION);
    HostWindowState host{};
    ASSERT_TRUE(seam_host_window_state(window, host));
    // The host window's position and width are those of the client area, not of the frame.
    EXPECT_EQ(host.x, origin.x);
    EXPECT_EQ(host.y, origin.y);
    EXPECT_EQ(host.width, 640);

    // The style switch of full screen: the frame goes, the client area fills the window.
    g_seen.clear();
    // SetWindowLongA returns the old style; the new one has no frame, so the client fills the
    // whole outer width and a WM_SIZE is sent.
    EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(0x90000000)),
              static_cast<LONG>(k_windowed));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), 0x90000000u);
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, rect.right - rect.left);
    ASSERT_FALSE(seen_of(WM_SIZE).empty());

    g_seen.clear();
    // Moving and sizing together gives one WM_MOVE and one WM_SIZE; with no frame, the whole 800
    // by 600 window is client, in the message and on the host.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 800, 600, SWP_NOZORDER));
    ASSERT_EQ(seen_of(WM_MOVE).size(), 1u);
    EXPECT_EQ(point_of(seen_of(WM_MOVE)[0].lparam).x, 0);
    ASSERT_EQ(seen_of(WM_SIZE).size(), 1u);
    EXPECT_EQ(seen_of(WM_SIZE)[0].lparam, MAKELPARAM(800, 600));
    ASSERT_TRUE(seam_host_window_state(window, host));
    EXPECT_EQ(host.x, 0);
    EXPECT_EQ(host.width, 800);
    EXPECT_EQ(host.height, 600);
    // Index 12345 names no window field: the call gives 0 with ERROR_INVALID_INDEX.
    EXPECT_EQ(GetWindowLongA(window, 12345), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

TEST_F(WindowTest, MinimisedWindowReportsTheIconicPlacementAndComesBack)
{
    HWND window = create();
    POINT normal{0, 0};
    ClientToScreen(window, &normal);
    g_seen.clear();

    EXPECT_TRUE(ShowWindow(window, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(window));
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // A minimised window reports its client origin at -32000, -32000.
    EXPECT_EQ(origin.x, -32000);
    EXPECT_EQ(origin.y, -32000);
    ASSERT_FALSE(seen_of(WM_MOVE).empty());
    EXPECT_EQ(point_of(seen_of(WM_MOVE).back().lparam).x, -32000);
    ASSERT_FALSE(seen_of(WM_SIZE).empty());
    EXPECT_EQ(seen_of(WM_SIZE).back().wparam, SIZE_MINIMIZED);
    // Minimising deactivates the application once and leaves no active window; restoring activates
    // it again.
    ASSERT_EQ(seen_of(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(seen_of(WM_ACTIVATEAPP)[0].wparam, FALSE);
    EXPECT_EQ(GetActiveWindow(), nullptr);

    g_seen.clear();
    EXPECT_TRUE(ShowWindow(window, SW_RESTORE));
    EXPECT_FALSE(IsIconic(window));
    origin = {0, 0};
    ClientToScreen(window, &origin);
    // Restoring puts the client back where it was before minimising.
    EXPECT_EQ(origin.x, normal.x);
    EXPECT_EQ(origin.y, normal.y);
    EXPECT_EQ(seen_of(WM_SIZE).back().wparam, SIZE_RESTORED);
    ASSERT_EQ(seen_of(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(seen_of(WM_ACTIVATEAPP)[0].wparam, TRUE);
}

TEST_F(WindowTest, HostKeysBecomeKeyMessagesWithRepeatAndAltBits)
{
    HWND window = create();
    drain();
    g_seen.clear();
    struct Press {
        BYTE key;
        bool down;
        bool repeat;
    };
    // Each row is one host key event; the fifth argument of seam_host_key is true only for Print
    // Screen.
    const Press presses[] = {
        {'A', true, false},        {'A', true, true},          {'A', false, false},
        {VK_MENU, true, false},    {VK_RETURN, true, false},   {VK_RETURN, true, true},
        {VK_RETURN, false, false}, {VK_MENU, false, false},    {VK_F10, true, false},
        {VK_F10, false, false},    {VK_SNAPSHOT, true, false}, {VK_SNAPSHOT, false, false},
    };
    for (const Press& press : presses)
        seam_host_key(window, press.key, press.down, press.repeat, press.key == VK_SNAPSHOT);
    drain();

    struct Expected {
        UINT message;
        WPARAM key;
        DWORD data;
    };
    // The low word is the repeat count, bits 16 to 23 the scan code (0x1E for A, as MapVirtualKeyA
    // confirms later), bit 24 an extended key, bit 29 Alt held, bit 30 already down, bit 31 a
    // release; so 0xC01E0001 is A released after being down, count 1. Alt's own release is
    // WM_KEYUP without bit 29, F10 alone gives system messages without it, and Print Screen gives
    // a release with bit 24.
    const Expected expected[] = {
        {WM_KEYDOWN, 'A', 0x001E0001},
        {WM_KEYDOWN, 'A', 0x401E0001}, // auto-repeat: bit 30
        {WM_KEYUP, 'A', 0xC01E0001},
        {WM_SYSKEYDOWN, VK_MENU, 0x20380001}, // Alt: bit 29
        {WM_SYSKEYDOWN, VK_RETURN, 0x201C0001},
        {WM_SYSKEYDOWN, VK_RETURN, 0x601C0001}, // Alt+Enter, held
        {WM_SYSKEYUP, VK_RETURN, 0xE01C0001},
        {WM_KEYUP, VK_MENU, 0xC0380001},
        {WM_SYSKEYDOWN, VK_F10, 0x00440001},
        {WM_SYSKEYUP, VK_F10, 0xC0440001},
        {WM_KEYUP, VK_SNAPSHOT, 0xC1370001}, // Print Screen: the release only
    };
    std::vector<SeenMessage> keys;
    // Only key messages are compared, in order, against the table.
    for (const SeenMessage& seen : g_seen)
        if (is_key_message(seen.message)) keys.push_back(seen);
    ASSERT_EQ(keys.size(), std::size(expected));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].message, expected[i].message);
        EXPECT_EQ(keys[i].wparam, expected[i].key);
        EXPECT_EQ(static_cast<DWORD>(keys[i].lparam), expected[i].data);
    }
    EXPECT_TRUE(seen_of(WM_CHAR).empty()); // Alt+Enter is a system key: no character
}

TEST_F(WindowTest, KeyStateFollowsTheMessagesTakenFromTheQueue)
{
    HWND window = create();
    drain();
    seam_host_key(window, VK_SHIFT, true);
    // GetKeyState changes once the message is taken from the queue, not when the host event is
    // injected.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0); // not taken from the queue yet
    drain();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    // A generic Shift is recorded as the left Shift, leaving VK_RSHIFT up.
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_RSHIFT), 0);
    seam_host_key(window, VK_SHIFT, false);
    drain();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // The low bit is the toggle; one press and release of Caps Lock must flip it.
    int lock_before = GetKeyState(VK_CAPITAL) & 1;
    seam_host_key(window, VK_CAPITAL, true);
    seam_host_key(window, VK_CAPITAL, false);
    drain();
    EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, lock_before);
}

TEST_F(WindowTest, NumLockSequenceOfKeybdEventTurnsTheKeypadIntoCursorKeys)
{
    HWND window = create();
    drain();
    // Sends a press and a release through keybd_event, with the scan code MapVirtualKeyA gives.
    auto press = [](BYTE key) {
        BYTE scan = static_cast<BYTE>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
        keybd_event(key, scan, 0, 0);
        keybd_event(key, scan, KEYEVENTF_KEYUP, 0);
    };
    // Starts from NumLock on, whatever state earlier tests left.
    if (!(GetKeyState(VK_NUMLOCK) & 1)) {
        press(VK_NUMLOCK);
        drain();
    }
    ASSERT_TRUE(GetKeyState(VK_NUMLOCK) & 1);
    EXPECT_EQ(MapVirtualKeyA(VK_MENU, MAPVK_VK_TO_VSC), 0x38u);
    EXPECT_EQ(MapVirtualKeyA(VK_NUMLOCK, MAPVK_VK_TO_VSC), 0x45u);
    EXPECT_EQ(MapVirtualKeyA(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));

    g_seen.clear();
    seam_host_key(window, VK_NUMPAD1, true);
    seam_host_key(window, VK_NUMPAD1, false);
    // Alt down, NumLock down and up, Alt up: NumLock goes off.
    keybd_event(VK_MENU, 0x38, 0, 0);
    press(VK_NUMLOCK);
    keybd_event(VK_MENU, 0x38, KEYEVENTF_KEYUP, 0);
    drain();
    EXPECT_FALSE(GetKeyState(VK_NUMLOCK) & 1);
    // With NumLock off, the same keypad key arrives as VK_END.
    seam_host_key(window, VK_NUMPAD1, true);
    seam_host_key(window, VK_NUMPAD1, false);
    drain();

    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const SeenMessage& seen : g_seen)
        if (is_key_message(seen.message)) keys.emplace_back(seen.message, seen.wparam);
    // The keybd_event sequence reaches the window too: NumLock down and up while Alt is held are
    // system key messages, and Alt's release is a plain WM_KEYUP.
    EXPECT_THAT(
        keys,
        ElementsAre(std::pair{WM_KEYDOWN, WPARAM{VK_NUMPAD1}}, std::pair{WM_KEYUP, WPARAM{VK_NUMPAD1}},
                    std::pair{WM_SYSKEYDOWN, WPARAM{VK_MENU}}, std::pair{WM_SYSKEYDOWN, WPARAM{VK_NUMLOCK}},
                    std::pair{WM_SYSKEYUP, WPARAM{VK_NUMLOCK}}, std::pair{WM_KEYUP, WPARAM{VK_MENU}},
                    std::pair{WM_KEYDOWN, WPARAM{VK_END}}, std::pair{WM_KEYUP, WPARAM{VK_END}}));
}

TEST_F(WindowTest, TypedTextArrivesAsShiftJisCharacters)
{
    HWND window = create();
    drain();
    g_seen.clear();
    seam_host_text(window, "a\xE3\x82\xBD"); // "a" and KATAKANA SO, whose Shift-JIS trail byte is 0x5C
    seam_host_key(window, VK_RETURN, true);
    drain();
    std::vector<WPARAM> characters;
    for (const SeenMessage& seen : seen_of(WM_CHAR))
        characters.push_back(seen.wparam);
    // Shift-JIS characters arrive as one WM_CHAR per byte, lead byte 0x83 before 0x5C, and the
    // Return press adds '\r' after the text.
    EXPECT_THAT(characters, ElementsAre(WPARAM{'a'}, WPARAM{0x83}, WPARAM{0x5C}, WPARAM{'\r'}));
}

TEST_F(WindowTest, HostFocusActivatesAndDeactivatesTheApplication)
{
    HWND window = create();
    drain();
    g_seen.clear();
    // Losing host focus deactivates the application: one WM_ACTIVATEAPP with FALSE and no active
    // window.
    seam_host_window_event(window, HostWindowEvent::focus_lost);
    drain();
    ASSERT_EQ(seen_of(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(seen_of(WM_ACTIVATEAPP)[0].wparam, FALSE);
    EXPECT_EQ(GetActiveWindow(), nullptr);

    g_seen.clear();
    seam_host_window_event(window, HostWindowEvent::focus_gained);
    drain();
    ASSERT_EQ(seen_of(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(seen_of(WM_ACTIVATEAPP)[0].wparam, TRUE);
    EXPECT_EQ(GetActiveWindow(), window);

    // The focus moving between two windows of the program leaves the program active.
    HWND second = create();
    drain();
    EXPECT_EQ(GetActiveWindow(), second);
    g_seen.clear();
    seam_host_window_event(second, HostWindowEvent::focus_lost);
    seam_host_window_event(window, HostWindowEvent::focus_gained);
    drain();
    EXPECT_TRUE(seen_of(WM_ACTIVATEAPP).empty());
    EXPECT_EQ(GetActiveWindow(), window);
}

TEST_F(WindowTest, HostMaximiseIsAskedForAndUndoneWhenTheProcedureDeclines)
{
    HWND window = create();
    drain();
    g_answer = [](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
        // Returning 0 to SC_MAXIMIZE declines it; the low four bits of the WM_SYSCOMMAND wparam
        // are masked off before comparing.
        if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_MAXIMIZE) return 0;
        return std::nullopt;
    };
    g_seen.clear();
    seam_host_window_event(window, HostWindowEvent::maximized);
    drain();
    ASSERT_EQ(seen_of(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(seen_of(WM_SYSCOMMAND)[0].wparam, SC_MAXIMIZE);
    // The declined maximise produces no WM_SIZE.
    EXPECT_TRUE(seen_of(WM_SIZE).empty());

    g_answer = nullptr;
    g_seen.clear();
    // Left to the usual handling, the same host event maximises, and WM_SIZE carries
    // SIZE_MAXIMIZED.
    seam_host_window_event(window, HostWindowEvent::maximized);
    drain();
    ASSERT_FALSE(seen_of(WM_SIZE).empty());
    EXPECT_EQ(seen_of(WM_SIZE).back().wparam, SIZE_MAXIMIZED);

    g_seen.clear();
    seam_host_window_event(window, HostWindowEvent::restored);
    drain();
    ASSERT_EQ(seen_of(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(seen_of(WM_SYSCOMMAND)[0].wparam, SC_RESTORE);
    EXPECT_EQ(seen_of(WM_SIZE).back().wparam, SIZE_RESTORED);
    // Restoring gives back the original 640 by 480 client size.
    EXPECT_EQ(seen_of(WM_SIZE).back().lparam, MAKELPARAM(640, 480));
}

TEST_F(WindowTest, HostMoveAndResizeAreReported)
{
    HWND window = create();
    drain();
    g_seen.clear();
    // Host coordinates and sizes here are those of the client area.
    seam_host_window_event(window, HostWindowEvent::moved, 300, 200);
    seam_host_window_event(window, HostWindowEvent::size_changed, 320, 240);
    drain();
    ASSERT_EQ(seen_of(WM_MOVE).size(), 1u);
    EXPECT_EQ(seen_of(WM_MOVE)[0].lparam, MAKELPARAM(300, 200));
    ASSERT_EQ(seen_of(WM_SIZE).size(), 1u);
    EXPECT_EQ(seen_of(WM_SIZE)[0].lparam, MAKELPARAM(320, 240));
    RECT rect{};
    GetWindowRect(window, &rect);
    // The outer rectangle adds the frame on each side: left is 300 minus METRIC_FIXED_FRAME, and
    // the width is 320 plus twice METRIC_FIXED_FRAME.
    EXPECT_EQ(rect.left, 300 - METRIC_FIXED_FRAME);
    EXPECT_EQ(rect.right - rect.left, 320 + 2 * METRIC_FIXED_FRAME);
}

TEST_F(WindowTest, HostCloseAndAltF4RunTheCloseChainToTheQuitMessage)
{
    // Posts the quit message on WM_DESTROY so that the message loop below ends.
    g_answer = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_DESTROY) return std::nullopt;
        PostQuitMessage(0);
        return 0;
    };
    // Two ways to close: the host close event, and Alt+F4 typed on the host with Alt never
    // released.
    const std::function<void(HWND)> closers[] = {
        [](HWND window) { seam_host_window_event(window, HostWindowEvent::close); },
        [](HWND window) {
            seam_host_key(window, VK_MENU, true);
            seam_host_key(window, VK_F4, true);
        },
    };
    for (const auto& close : closers) {
        HWND window = create();
        drain();
        g_seen.clear();
        close(window);
        MSG message;
        BOOL got;
        // GetMessageA returns 0 on WM_QUIT; a negative value would end the loop too, which the
        // check below tells apart.
        while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0)
            DispatchMessageA(&message);
        EXPECT_EQ(got, 0);
        EXPECT_EQ(message.message, WM_QUIT);
        EXPECT_FALSE(IsWindow(window));
        std::vector<UINT> chain;
        for (const SeenMessage& seen : g_seen)
            if ((seen.message == WM_SYSCOMMAND && seen.wparam == SC_CLOSE) || seen.message == WM_CLOSE ||
                seen.message == WM_DESTROY || seen.message == WM_NCDESTROY)
                chain.push_back(seen.message);
        // Both closers run the same chain in this order: SC_CLOSE, WM_CLOSE, WM_DESTROY,
        // WM_NCDESTROY.
        EXPECT_THAT(chain, ElementsAre(WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY));
    }
    // Keys held when the program was deactivated do not stay down.
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST_F(WindowTest, MouseEventsBecomeCursorWheelButtonAndNonClientMessages)
{
    HWND window = create();
    drain();
    g_seen.clear();
    seam_host_mouse_motion(window, 10, 20);
    seam_host_mouse_wheel(window, 1);
    seam_host_mouse_wheel(window, -2);
    seam_host_mouse_button(window, 3, true, 5, 6);
    seam_host_window_event(window, HostWindowEvent::mouse_left);
    drain();

    // Each cursor message names the hit test and the mouse message behind it: one for the motion,
    // one for the button press.
    auto cursors = seen_of(WM_SETCURSOR);
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(cursors[0].lparam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(cursors[1].lparam, MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN));
    ASSERT_EQ(seen_of(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(seen_of(WM_MOUSEMOVE)[0].lparam, MAKELPARAM(10, 20));
    auto wheels = seen_of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 2u);
    // Each wheel step is 120 units: 1 gives 120 and -2 gives -240.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wparam), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wparam), -240);
    // Host button 3 becomes the right button, both in the message and in the key-state word.
    ASSERT_EQ(seen_of(WM_RBUTTONDOWN).size(), 1u);
    EXPECT_EQ(LOWORD(seen_of(WM_RBUTTONDOWN)[0].wparam), MK_RBUTTON);
    // The mouse leaving the window is reported as one WM_NCMOUSEMOVE.
    EXPECT_EQ(seen_of(WM_NCMOUSEMOVE).size(), 1u);
}

TEST_F(WindowTest, PostedMessagesComeInOrderThenQuitThenPaint)
{
    HWND window = create();
    PostMessageA(window, WM_USER + 1, 1, 0);
    PostMessageA(window, WM_USER + 2, 2, 0);
    PostMessageA(nullptr, WM_USER + 3, 3, 0);
    PostQuitMessage(7);

    MSG message{};
    // A filtered peek takes just WM_USER + 2 and leaves the others queued in order.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(message.wParam, 2u);
    // An hwnd of -1 matches messages posted with no window, so it finds WM_USER + 3 ahead of the
    // earlier WM_USER + 1, and leaves it queued.
    ASSERT_TRUE(PeekMessageA(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 3);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_USER + 3);
    // WM_QUIT comes after the posted messages; GetMessageA returns 0 with the exit code in wParam.
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 7u);

    // WM_PAINT stays until the window is validated.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // Removing WM_PAINT from the queue does not validate, so it comes again; it stops once it has
    // been dispatched.
    EXPECT_EQ(message.message, WM_PAINT);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
    DispatchMessageA(&message);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // A handle that is no window makes GetMessageA return -1.
    EXPECT_EQ(GetMessageA(&message, reinterpret_cast<HWND>(0x1234), 0, 0), -1);
}

TEST_F(WindowTest, SendFromAnotherThreadRunsOnTheOwningThread)
{
    HWND window = create();
    drain();
    DWORD ran_on = 0;
    // Records the thread the procedure runs on and answers twice the wparam.
    g_answer = [&](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER + 10) return std::nullopt;
        ran_on = GetCurrentThreadId();
        return static_cast<LRESULT>(wparam * 2);
    };
    LRESULT result = 0;
    std::thread sender([&] {
        // SendMessageA waits until the owning thread's loop runs the procedure, so 21 comes back
        // as 42; the post afterwards ends that loop.
        result = SendMessageA(window, WM_USER + 10, 21, 0);
        PostMessageA(window, WM_USER + 11, 0, 0);
    });
    MSG message;
    // The main thread must keep taking messages, or the sender would stay waiting in SendMessageA.
    while (GetMessageA(&message, nullptr, 0, 0) > 0 && message.message != WM_USER + 11)
        DispatchMessageA(&message);
    sender.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ran_on, GetCurrentThreadId());
}

TEST_F(WindowTest, WaitMessageReturnsOnlyWithAMessageAndWakesOnAnotherThreadsPost)
{
    HWND window = create();
    drain();
    std::thread poster([window] {
        // The delay makes WaitMessage wait before the post arrives.
        Sleep(50);
        PostMessageA(window, WM_USER + 12, 0, 0);
    });
    // WaitMessage may also return for other queued messages, which are dispatched until the posted
    // one is found.
    for (;;) {
        ASSERT_TRUE(WaitMessage());
        MSG message;
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        if (message.message == WM_USER + 12) break;
        DispatchMessageA(&message);
    }
    poster.join();
}

TEST_F(WindowTest, PaintingValidatesAndTheBlackFillIsDrawn)
{
    // Drawing calls are logged so that the fill can be checked as text.
    seam_log_enable(true);
    seam_log_clear();
    HWND window = create();
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(message.hwnd, window);
    PAINTSTRUCT paint;
    // The paint rectangle covers the whole 640 by 480 client area; EndPaint validates it, so no
    // WM_PAINT remains.
    ASSERT_NE(BeginPaint(window, &paint), nullptr);
    EXPECT_EQ(paint.rcPaint.right, 640);
    EXPECT_EQ(paint.rcPaint.bottom, 480);
    EXPECT_TRUE(EndPaint(window, &paint));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));

    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_TRUE(FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    // A NULL_BRUSH fill succeeds but draws nothing, leaving one logged fill.
    EXPECT_TRUE(FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    // After ReleaseDC the context no longer draws, and FillRect fails.
    EXPECT_FALSE(FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    std::vector<std::string> fills;
    for (const std::string& line : seam_log())
        if (line.starts_with("FillRect")) fills.push_back(line);
    // The log gives the rectangle as left,top,right,bottom and the colour as #rrggbb.
    EXPECT_THAT(fills, ElementsAre("FillRect 0,0,640,480 #000000"));
    seam_log_enable(false);
    seam_log_clear();
}

TEST_F(WindowTest, ShowCursorKeepsARealDisplayCount)
{
    create();
    drain();
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    // ShowCursor returns the new count; the host cursor shows again only when the count is back at
    // 0, so going from -2 to -1 leaves it hidden.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(seam_host_cursor_visible());
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(seam_host_cursor_visible());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(seam_host_cursor_visible());
    // SetCursor(nullptr) hides the host cursor apart from the count and returns the previous
    // cursor; setting the arrow again shows it.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_FALSE(seam_host_cursor_visible());
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_TRUE(seam_host_cursor_visible());
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4242)), nullptr) << "none declared";
}

TEST(Icons, DeclaredIconLoadsSharedAtTheAskedSizes)
{
    // A 32 by 32 image with one value in its top-left 16 by 16 quarter and another everywhere
    // else.
    IconImage image{32, 32, std::vector<std::uint32_t>(32 * 32, 0xFF0000FF)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.argb[y * 32 + x] = 0xFFFF0000;
    resource_add_icon(4242, {image});
    HINSTANCE self = GetModuleHandleA(nullptr);

    // Icons are shared: repeated loads, and LoadImageA with size 0, 0, return the same handle.
    HICON large = LoadIconA(self, MAKEINTRESOURCEA(4242));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(LoadIconA(self, MAKEINTRESOURCEA(4242)), large);
    EXPECT_EQ(LoadImageA(self, MAKEINTRESOURCEA(4242), IMAGE_ICON, 0, 0, 0), large);
    // Asking for 16 by 16 gives a separate, scaled handle.
    auto small = static_cast<HICON>(LoadImageA(self, MAKEINTRESOURCEA(4242), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, large);
    int width = 0, height = 0;
    const std::uint32_t* argb = nullptr;
    ASSERT_TRUE(icon_pixels(small, width, height, argb));
    EXPECT_EQ(width, 16);
    // Halving keeps the layout of the quarters: pixel 0 comes from the top-left quarter, while
    // pixel 15 (top right) and pixel 240 (start of row 15) come from the rest.
    EXPECT_EQ(argb[0], 0xFFFF0000u);
    EXPECT_EQ(argb[15], 0xFF0000FFu);
    EXPECT_EQ(argb[15 * 16], 0xFF0000FFu);

    EXPECT_EQ(LoadIconA(self, MAKEINTRESOURCEA(4243)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // The number exists as an icon, so asking for it as a bitmap fails on the type, not on the
    // name.
    EXPECT_EQ(LoadImageA(self, MAKEINTRESOURCEA(4242), IMAGE_BITMAP, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST(MessageBox, ScriptedAnswersAreTakenInOrderAndEveryCallIsRecorded)
{
    seam_message_boxes_clear();
    // Answers are taken in the order scripted: IDCANCEL first, then IDOK.
    seam_message_box_answer(IDCANCEL);
    seam_message_box_answer(IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Exit game?", "Kro", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "Exit game?", "Kro", MB_OKCANCEL), IDOK);

    // Nothing scripted and no display: the text goes to standard error, the first button answers.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "boom", "Kro", MB_YESNO), IDYES);
    // Caption and text are written as "caption: text".
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("Kro: boom"));

    auto calls = seam_message_boxes();
    // All three calls are recorded, the unscripted one included.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "Exit game?");
    EXPECT_EQ(calls[0].caption, "Kro");
    EXPECT_EQ(calls[0].type, MB_OKCANCEL);
    EXPECT_EQ(calls[2].type, MB_YESNO);
    seam_message_boxes_clear();
}

TEST(SystemMetrics, ScreenSizeMatchesTheScreenContextAndButtonsAreNotSwapped)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    // The screen context's resolution equals the screen metrics.
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GE(GetDeviceCaps(screen, BITSPIXEL), 24);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 0);

    DWORD timeout = 0;
    // The foreground lock timeout starts at 200000.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0));
    EXPECT_EQ(timeout, 200000u);
    // The set action carries its value in the pointer argument itself: nullptr sets 0, and the
    // later call puts 200000 back the same way.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0));
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    EXPECT_EQ(timeout, 0u);
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(std::uintptr_t{200000}),
                          0);
    EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, nullptr, 0));
}

TEST(ThreadInput, AttachNeedsTwoLiveThreadsAndDetachAnAttachment)
{
    std::promise<void> finished;
    std::promise<DWORD> started;
    // The other thread reports its id and then waits, so it is alive for every attach call.
    std::thread other([&] {
        started.set_value(GetCurrentThreadId());
        finished.get_future().wait();
    });
    DWORD other_id = started.get_future().get();
    DWORD self = GetCurrentThreadId();
    // A thread cannot attach to itself or to id 0, and detaching without an attachment fails.
    EXPECT_FALSE(AttachThreadInput(self, self, TRUE));
    EXPECT_FALSE(AttachThreadInput(self, 0, TRUE));
    EXPECT_FALSE(AttachThreadInput(self, other_id, FALSE));
    EXPECT_TRUE(AttachThreadInput(self, other_id, TRUE));
    // Detaching what was just attached succeeds.
    EXPECT_TRUE(AttachThreadInput(self, other_id, FALSE));
    finished.set_value();
    other.join();
}
