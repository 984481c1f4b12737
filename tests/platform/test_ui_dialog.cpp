// Dialogs from templates, the edit control, the dialog manager, popup menus, and what the
// stand-in draws of them (read back from the presented pixels on the offscreen driver; the same
// dialog answers input on the dummy driver, where nothing is drawn).
#include "gl_device_fixture.h"
#include "platform/impl/win_window_sdl.h"
#include "platform/win_dialog.h"
#include "platform/win_menu.h"
#include "platform/win_user.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// The process environment, handed whole to the spawned helper so that it inherits
// KRO_DIALOG_HELPER along with everything else.
extern char** environ;

namespace {

// Resource id under which each test registers k_template; a lookup of 999 stands for a resource
// that was never registered.
constexpr WORD k_dialog = 216;
constexpr int k_text_id = 1314;
constexpr int k_input_id = 1315;
// ARGB values as the presented image stores them; k_blue is what the dialog procedure's RGB(0, 0,
// 255) text colour comes out as, and k_white matches the WHITE_BRUSH it returns.
constexpr std::uint32_t k_red = 0xFFFF0000;
constexpr std::uint32_t k_blue = 0xFF0000FF;
constexpr std::uint32_t k_white = 0xFFFFFFFF;

// Two edits in dialog units: a multi-line read-only one 24 units high at the top, which is the
// first tab stop and so takes the focus, and an editable one 12 units high below it; both are tab
// stops, so Tab moves between them.
constexpr DialogItemTemplate k_items[] = {
    {"EDIT", "Mirel: Hello", k_text_id, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY, 0, 4, 4, 120,
     24},
    {"EDIT", "", k_input_id, WS_VISIBLE | WS_TABSTOP, 0, 4, 40, 120, 12},
};
// A visible popup 427 by 285 dialog units; with this font each 4 horizontal units become 7 pixels
// and each 8 vertical units 13, which the first test checks.
constexpr DialogTemplate k_template{WS_POPUP | WS_VISIBLE, 0, 0,      0, 427, 285, "Settings",
                                    "MS UI Gothic",        9, k_items};

// One message as the dialog procedure received it.
struct DialogSeen {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
// Every message the dialog procedure sees, in order of arrival; cleared in SetUp and by tests that
// want only what one step caused.
std::vector<DialogSeen> g_dialog_seen;
// Mode the procedure applies on WM_CTLCOLORSTATIC; one test switches it to OPAQUE, so SetUp puts
// it back.
int g_background_mode = TRANSPARENT;

// Procedure shared by every dialog here; it records each message before handling it and returns
// FALSE for anything it does not handle.
INT_PTR dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    g_dialog_seen.push_back({message, wparam, lparam});
    switch (message) {
    case WM_INITDIALOG:
        // Keeps the creation parameter where a test reads it back; returning TRUE lets the dialog
        // manager give the focus to the first tab stop.
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lparam);
        return TRUE;
    // The read-only edit draws through this: blue text in the mode held by g_background_mode, and
    // the returned white brush shows only when that mode is OPAQUE, as the drawing tests find.
    case WM_CTLCOLORSTATIC: {
        auto dc = reinterpret_cast<HDC>(wparam);
        SetBkMode(dc, g_background_mode);
        SetTextColor(dc, RGB(0, 0, 255));
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    default:
        return FALSE;
    }
}

// Copies out the recorded messages of one kind, keeping their order.
std::vector<DialogSeen> dialog_seen_of(UINT message)
{
    std::vector<DialogSeen> found;
    for (const DialogSeen& seen : g_dialog_seen)
        if (seen.message == message) found.push_back(seen);
    return found;
}

// Fills the dialog's surface through GDI, as a program paints its background.
void paint(HWND dialog, COLORREF color)
{
    // The brush is never selected into the DC, so it can be deleted after the DC is released.
    HDC dc = GetDC(dialog);
    HBRUSH brush = CreateSolidBrush(color);
    RECT client;
    GetClientRect(dialog, &client);
    FillRect(dc, &client, brush);
    ReleaseDC(dialog, dc);
    DeleteObject(brush);
}

// Registers the template before each test and destroys every dialog the test opened afterwards,
// whether or not the test closed it itself.
class DialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        g_dialog_seen.clear();
        g_background_mode = TRANSPARENT;
        resource_add_dialog(k_dialog, k_template);
    }

    void TearDown() override
    {
        // IsWindow passes over dialogs a test already destroyed, such as the first one in
        // DialogClosingLeavesTheOthersTextDrawn; the dialogs go before the base teardown runs.
        for (HWND dialog : m_dialogs)
            if (IsWindow(dialog)) DestroyWindow(dialog);
        WindowTest::TearDown();
    }

    // The default parameter 0x1234 is what WM_INITDIALOG's lparam and GWLP_USERDATA are checked
    // against; the handle is recorded even when creation fails.
    HWND open(LPARAM param = 0x1234)
    {
        HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(k_dialog), nullptr, dialog_proc, param);
        m_dialogs.push_back(dialog);
        return dialog;
    }

    // Calls drain before reading the last presented frame; the tests rely on this to see their
    // pending changes drawn, and it fails the test when no frame can be read.
    static WindowImage presented(HWND dialog)
    {
        drain();
        WindowImage image;
        EXPECT_TRUE(seam_window_pixels(dialog, image));
        return image;
    }

    // Subtracts the screen position of the dialog's client origin from the control's screen
    // rectangle, giving client coordinates; the text edit, 4 units from the left, comes out with
    // left 7.
    static RECT control_rect(HWND dialog, int id)
    {
        RECT rect;
        GetWindowRect(GetDlgItem(dialog, id), &rect);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        return {rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    }

    // Counts exact matches only, reading the row-major image at y * width + x; the rect must lie
    // within the image, since the indices are not checked.
    static int count_in(const WindowImage& image, const RECT& rect, std::uint32_t pixel)
    {
        int count = 0;
        for (LONG y = rect.top; y < rect.bottom; ++y)
            for (LONG x = rect.left; x < rect.right; ++x)
                count += image.argb[std::size_t(y) * image.width + x] == pixel;
        return count;
    }

    std::vector<HWND> m_dialogs;
};

// Used by the drawing tests, which need presented pixels to read back.
void skip_without_gl()
{
    if (!video_start() || !video_has_gl()) GTEST_SKIP() << "the video driver draws nothing";
}

} // namespace

TEST_F(DialogTest, DialogIsMadeFromItsTemplateInDialogUnits)
{
    HWND dialog = open();
    ASSERT_NE(dialog, nullptr);
    RECT client;
    GetClientRect(dialog, &client);
    // 427 * 7 / 4 = 747.25 and 285 * 13 / 8 = 463.125, truncated to a client area of 747 by 463.
    EXPECT_EQ(client.right, 747);
    EXPECT_EQ(client.bottom, 463);
    RECT units{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    EXPECT_EQ(units.right, 7);
    EXPECT_EQ(units.bottom, 13);

    HWND text = GetDlgItem(dialog, k_text_id);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(GetDlgCtrlID(text), k_text_id);
    // A missing control is reported both by the null handle and by the last error.
    EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
    auto init = dialog_seen_of(WM_INITDIALOG);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].lparam, 0x1234);
    EXPECT_EQ(init[0].wparam, reinterpret_cast<WPARAM>(text)); // the first tab stop, which took the focus
    EXPECT_EQ(GetFocus(), text);
    EXPECT_EQ(GetWindowLongPtrA(dialog, GWLP_USERDATA), 0x1234);
    EXPECT_TRUE(IsWindowVisible(dialog));

    // Creating from an id that was never registered fails with a resource error.
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, dialog_proc, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(DialogTest, EditKeepsItsTextAndSelection)
{
    HWND dialog = open();
    char text[64];
    // "Mirel: Hello" is 12 characters; the count excludes the terminator.
    EXPECT_EQ(GetDlgItemTextA(dialog, k_text_id, text, sizeof text), 12u);
    EXPECT_STREQ(text, "Mirel: Hello");
    EXPECT_TRUE(SetDlgItemTextA(dialog, k_text_id, "Mirel: Line one\r\nLine two"));
    // A 6-byte buffer holds 5 characters plus the terminator, so the text is cut to "Mirel" and 5
    // is returned.
    EXPECT_EQ(GetDlgItemTextA(dialog, k_text_id, text, 6), 5u);
    EXPECT_STREQ(text, "Mirel");
    // An unknown control id still leaves an empty string in the buffer.
    EXPECT_EQ(GetDlgItemTextA(dialog, 999, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");

    // Both start at 1 so that a reply writing 0 can be seen.
    DWORD start = 1, end = 1;
    // Start 0 and end -1 select everything: 15 characters, then CR LF, then 8 more give an end of
    // 25.
    SendDlgItemMessageA(dialog, k_text_id, EM_SETSEL, 0, -1);
    SendDlgItemMessageA(dialog, k_text_id, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 25u);
    SendDlgItemMessageA(dialog, k_text_id, EM_SETSEL, -1, 3); // no selection: the caret at 3
    SendDlgItemMessageA(dialog, k_text_id, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 3u);
}

TEST_F(DialogTest, IsDialogMessageTurnsEscEnterAndTabIntoTheDialogsOwnCommands)
{
    HWND dialog = open();
    HWND text = GetDlgItem(dialog, k_text_id);
    HWND input = GetDlgItem(dialog, k_input_id);
    // A key, the command id it should raise (none for Tab) and the control that should hold the
    // focus afterwards.
    struct Case {
        BYTE key;
        std::optional<WPARAM> command;
        HWND focus;
    };
    // The cases run in order and share the focus: Esc and Enter leave it on the text edit, the
    // first Tab moves it to the input and the second wraps back to the text.
    for (const Case& key : {Case{VK_ESCAPE, IDCANCEL, text}, Case{VK_RETURN, IDOK, text},
                            Case{VK_TAB, {}, input}, Case{VK_TAB, {}, text}}) {
        g_dialog_seen.clear();
        // Addressed to the focused control, as a real key message would be.
        MSG message{GetFocus(), WM_KEYDOWN, key.key, 0, 0, {0, 0}};
        EXPECT_TRUE(IsDialogMessageA(dialog, &message));
        auto commands = dialog_seen_of(WM_COMMAND);
        ASSERT_EQ(commands.size(), key.command ? 1u : 0u) << int(key.key);
        if (key.command) {
            EXPECT_EQ(LOWORD(commands[0].wparam), *key.command);
        }
        EXPECT_EQ(GetFocus(), key.focus) << int(key.key);
    }
    // A message for a window outside the dialog is left alone and reported as not handled.
    HWND other = create();
    MSG elsewhere{other, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageA(dialog, &elsewhere));
}

TEST_F(DialogTest, ClickPushedThroughTheHostGivesTheEditTheFocus)
{
    HWND dialog = open();
    // Lets the dialog's first frames and focus settle before host input arrives.
    drain();
    // Client coordinates; the click lands 5 pixels inside the input's top-left corner.
    RECT input = control_rect(dialog, k_input_id);
    // The focus starts on the text edit, so a focus on the input afterwards can only come from the
    // click.
    ASSERT_NE(GetFocus(), GetDlgItem(dialog, k_input_id));
    // Press and release arrive in one pump; each gets its own frame.
    seam_host_mouse_motion(dialog, input.left + 5, input.top + 5);
    seam_host_mouse_button(dialog, 1, true, input.left + 5, input.top + 5);
    seam_host_mouse_button(dialog, 1, false, input.left + 5, input.top + 5);
    drain();
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, k_input_id));
}

// Typed text reaches the focused edit as Shift-JIS; a backspace takes a whole double-byte
// character (its trail byte 0x5C is no character of its own); a read-only edit takes nothing.
TEST_F(DialogTest, EditableEditTakesTypedTextAndReadOnlyOneDoesNot)
{
    HWND dialog = open();
    drain();
    HWND input = GetDlgItem(dialog, k_input_id);
    // The focus starts on the read-only text edit, so it is moved to the input first.
    SetFocus(input);
    // After "ab" and one backspace the input holds "a".
    seam_host_text(dialog, "ab");
    drain();
    seam_host_key(dialog, VK_BACK, true); // its character is posted when the key is translated
    seam_host_key(dialog, VK_BACK, false);
    drain();
    seam_host_text(dialog, "\xE3\x82\xBD"); // KATAKANA SO: 0x83 0x5C
    drain();
    char text[64] = "";
    GetWindowTextA(input, text, sizeof text);
    // "a" plus the two bytes of the character make 3 bytes, so the caret ends at 3.
    EXPECT_STREQ(text, "a\x83\x5C");
    DWORD start = 0, end = 0;
    SendMessageA(input, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, 3u) << "the caret follows the text";
    // Only the press is pushed; that single backspace removes both bytes.
    seam_host_key(dialog, VK_BACK, true);
    drain();
    GetWindowTextA(input, text, sizeof text);
    EXPECT_STREQ(text, "a");

    // Text typed while the read-only edit has the focus leaves it unchanged.
    SetFocus(GetDlgItem(dialog, k_text_id));
    seam_host_text(dialog, "x");
    drain();
    GetDlgItemTextA(dialog, k_text_id, text, sizeof text);
    EXPECT_STREQ(text, "Mirel: Hello");
}

TEST_F(DialogTest, FirstPaintErasesTheSurfaceWithTheFaceColour)
{
    skip_without_gl();
    HWND dialog = open();
    seam_watch_window(dialog, true);
    paint(dialog, RGB(255, 0, 0)); // drawn before the first paint, which erases it
    WindowImage image = presented(dialog);
    ASSERT_EQ(image.width, 747);
    // Both samples lie outside the controls: (700, 400) in the far corner, and (2, 2) left of the
    // text edit, which starts at pixel 7.
    EXPECT_EQ(image.argb[std::size_t(400) * image.width + 700], 0xFFF0F0F0u);
    EXPECT_EQ(image.argb[std::size_t(2) * image.width + 2], 0xFFF0F0F0u);
}

TEST_F(DialogTest, ReadOnlyEditDrawsInTheParentsColoursOverTheSurfaceOrTheBrush)
{
    skip_without_gl();
    HWND dialog = open();
    seam_watch_window(dialog, true);
    drain(); // the first paint erases the surface
    // Painted after the first paint, so the red stays.
    paint(dialog, RGB(255, 0, 0));
    WindowImage transparent = presented(dialog);
    ASSERT_EQ(transparent.width, 747);
    RECT text = control_rect(dialog, k_text_id);
    // One line of text is 13 pixels high, the height of 8 dialog units.
    RECT first_line{text.left, text.top, text.right, text.top + 13};
    EXPECT_GT(count_in(transparent, first_line, k_blue), 10); // the letters
    EXPECT_GT(count_in(transparent, first_line, k_red), 100); // the surface between them
    // In TRANSPARENT mode the white brush the procedure returns shows nowhere in the control.
    EXPECT_EQ(count_in(transparent, text, k_white), 0);

    // The same state presented again gives the same pixels.
    SetDlgItemTextA(dialog, k_text_id, "Mirel: Hello");
    EXPECT_EQ(presented(dialog).argb, transparent.argb);

    // In OPAQUE mode the white brush fills the control, so no red shows inside it while the
    // letters stay blue.
    g_background_mode = OPAQUE;
    SetDlgItemTextA(dialog, k_text_id, "Mirel: Hello");
    WindowImage opaque = presented(dialog);
    EXPECT_EQ(count_in(opaque, text, k_red), 0);
    EXPECT_GT(count_in(opaque, first_line, k_white), 100);
    EXPECT_GT(count_in(opaque, first_line, k_blue), 10);
    // Outside the controls the surface shows as GDI left it.
    EXPECT_EQ(opaque.argb[std::size_t(400) * opaque.width + 700], k_red);
}

TEST_F(DialogTest, MultiLineEditScrollsToTheCaret)
{
    skip_without_gl();
    HWND dialog = open();
    seam_watch_window(dialog, true);
    paint(dialog, RGB(255, 0, 0));
    // Five lines in an edit three lines high (24 units are 39 pixels).
    SetDlgItemTextA(dialog, k_text_id, "A\r\n\r\n\r\n\r\nWWWWWWWW");
    RECT text = control_rect(dialog, k_text_id);
    RECT top_line{text.left, text.top, text.right, text.top + 13};
    // The third visible line covers pixels 26 to 39 below the control's top, at 13 pixels a line.
    RECT third_line{text.left, text.top + 26, text.right, text.top + 39};
    WindowImage top = presented(dialog);
    EXPECT_GT(count_in(top, top_line, k_blue), 3); // "A"
    // Before scrolling, the rows show "A" and two empty lines, so no letters fall on the third.
    EXPECT_EQ(count_in(top, third_line, k_blue), 0);
    // 100 lies past the end of the 17-character text.
    SendDlgItemMessageA(dialog, k_text_id, EM_SETSEL, 100, 100); // the caret at the end
    WindowImage scrolled = presented(dialog);
    // With the caret on the fifth line, lines three to five are in view: the top row is an empty
    // line and the Ws sit on the third row.
    EXPECT_EQ(count_in(scrolled, top_line, k_blue), 0);
    EXPECT_GT(count_in(scrolled, third_line, k_blue), 40); // the last line came into view
}

TEST_F(DialogTest, DialogClosingLeavesTheOthersTextDrawn)
{
    skip_without_gl();
    // Two dialogs from the same template; only the second is watched and measured.
    HWND first = open();
    HWND second = open();
    seam_watch_window(second, true);
    paint(second, RGB(255, 0, 0));
    RECT text = control_rect(second, k_text_id);
    RECT first_line{text.left, text.top, text.right, text.top + 13};
    // Counted while the first dialog still exists, as the reference for after it is destroyed.
    int letters = count_in(presented(second), first_line, k_blue);
    EXPECT_GT(letters, 10);
    DestroyWindow(first);
    // Gives the second dialog something to redraw once the first has gone.
    SetDlgItemTextA(second, k_text_id, "Mirel: Hello");
    EXPECT_EQ(count_in(presented(second), first_line, k_blue), letters);
}

TEST_F(DialogTest, RegionShapesTheDialogAndTheRestIsDrawnBlack)
{
    skip_without_gl();
    HWND dialog = open();
    seam_watch_window(dialog, true);
    // The left half of the dialog, as a REGION resource would give it.
    struct {
        RGNDATAHEADER header;
        RECT rect;
    } block{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, 0, {0, 0, 373, 463}}, {0, 0, 373, 463}};
    HRGN region = ExtCreateRegion(nullptr, sizeof block, reinterpret_cast<const RGNDATA*>(&block));
    // Once this succeeds the window owns the region, so the test does not delete it.
    ASSERT_TRUE(SetWindowRgn(dialog, region, TRUE));
    drain(); // the first paint erases the surface
    paint(dialog, RGB(255, 0, 0));
    WindowImage image = presented(dialog);
    // Column 372 is the last one inside the region and shows the red; column 373 and the top-right
    // corner lie outside it and are black.
    EXPECT_EQ(image.argb[std::size_t(400) * image.width + 372], k_red);
    EXPECT_EQ(image.argb[std::size_t(400) * image.width + 373], 0xFF000000u);
    EXPECT_EQ(image.argb[std::size_t(10) * image.width + 740], 0xFF000000u);
}

// The same dialog on the dummy driver, in a process of its own: nothing is drawn, and a click
// still reaches the edit.
TEST(DialogHelper, DISABLED_DummyDriver)
{
    // Runs only when DialogOnDummyDriver spawns it with KRO_DIALOG_HELPER set; the DISABLED_
    // prefix keeps it out of ordinary runs.
    if (!std::getenv("KRO_DIALOG_HELPER")) GTEST_SKIP() << "run by DialogOnDummyDriver";
    // Set in this fresh process before the first dialog is created.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    resource_add_dialog(k_dialog, k_template);
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(k_dialog), nullptr, dialog_proc, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(video_has_gl());
    seam_watch_window(dialog, true);
    // (12, 72) falls in the input: its left is 4 units, or 7 pixels, and its top is 40 units, or
    // 65 pixels, with a height of 12 units, about 19 pixels.
    seam_host_mouse_button(dialog, 1, true, 12, 72);
    seam_host_mouse_button(dialog, 1, false, 12, 72);
    MSG message;
    // Dispatches everything queued, so the click is handled before the focus is checked.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, k_input_id));
    WindowImage image;
    // With nothing drawn on this driver there is no frame to read back.
    EXPECT_FALSE(seam_window_pixels(dialog, image));
    DestroyWindow(dialog);
}

TEST(DialogOnDummyDriver, ClickReachesTheEditWithNothingDrawn)
{
    // argv[0] as the helper sees it; the filter and the flag together run only the disabled helper
    // test.
    char self[] = "platform_tests";
    char filter[] = "--gtest_filter=DialogHelper.DISABLED_DummyDriver";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char* argv[] = {self, filter, disabled, nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // The helper's stdout goes to /dev/null, which keeps its test report out of this process's
    // output.
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Set only around the spawn: the child inherits it through environ, and later tests in this
    // process do not see it.
    setenv("KRO_DIALOG_HELPER", "1", 1);
    pid_t helper = 0;
    // Runs this same executable again.
    int error = posix_spawn(&helper, "/proc/self/exe", &quiet, nullptr, argv, environ);
    unsetenv("KRO_DIALOG_HELPER");
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(error, 0);
    int status = -1;
    waitpid(helper, &status, 0);
    // Passes only if the helper exited normally with status 0, which gtest returns when no test
    // failed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A device and a dialog in one process: the dialog's frames run on the stand-in's own GL context.
using DialogBesideDeviceTest = GlDeviceTest;

TEST_F(DialogBesideDeviceTest, DialogFramesLeaveTheDevicesFrameAndContext)
{
    // A known frame on the device, and its current GL context, to compare with after the dialog
    // has drawn.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    auto before = pixels();
    void* context = seam_gl_current_context();
    ASSERT_NE(context, nullptr);
    resource_add_dialog(k_dialog, k_template);
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(k_dialog), nullptr, dialog_proc, 0);
    ASSERT_NE(dialog, nullptr);
    seam_watch_window(dialog, true);
    paint(dialog, RGB(255, 0, 0));
    MSG message;
    // Pumps every queued message before the dialog's pixels are read.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    WindowImage image;
    EXPECT_TRUE(seam_window_pixels(dialog, image));
    // The device's context is current again and its frame is unchanged.
    EXPECT_EQ(seam_gl_current_context(), context);
    EXPECT_EQ(pixels(), before);
    // Clearing again to the same colour gives the same pixels, so the device still draws after the
    // dialog's frames.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    EXPECT_EQ(pixels(), before);
    DestroyWindow(dialog);
    // Destroying the dialog also leaves the device's context current.
    EXPECT_EQ(seam_gl_current_context(), context);
}

// ---- Menus ----------------------------------------------------------------------------------

namespace {

// Menu resource id; 999 stands for a menu that was never registered.
constexpr WORD k_menu = 207;
// One item checked, one plain and one grayed; the tests look these ids up by command.
constexpr MenuItemTemplate k_outfits[] = {
    {"&Normal", 10010, MF_CHECKED, {}},
    {"&Red Skirt", 10011, 0, {}},
    {"&White One-Piece", 10014, MF_GRAYED, {}},
};
// The popup the tests track: four items, the third of which opens k_outfits.
constexpr MenuItemTemplate k_shell[] = {
    {"&Talk", 10003, 0, {}},
    {nullptr, 0, MF_SEPARATOR, {}},
    {"&Change Outfit", 0, MF_POPUP, k_outfits},
    {"E&xit", 10001, 0, {}},
};
// A bar with a single popup, reached through GetSubMenu(bar, 0).
constexpr MenuItemTemplate k_bar[] = {{"Shell", 0, MF_POPUP, k_shell}};

// Looks the item up by command id (FALSE); 0xFFFF means it was not found, which keeps it apart
// from 0, the state of a plain unchecked item.
UINT state_of(HMENU menu, UINT command)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    return GetMenuItemInfoA(menu, command, FALSE, &info) ? info.fState : 0xFFFF;
}

// Calls seam_menus_clear before and after each test and registers k_bar under k_menu.
class MenuTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        seam_menus_clear();
        resource_add_menu(k_menu, k_bar);
    }
    void TearDown() override
    {
        seam_menus_clear();
        WindowTest::TearDown();
    }
};

} // namespace

TEST_F(MenuTest, ChecksAreSetAndReadAndItemsDeletedByCommandInsidePopups)
{
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(k_menu));
    ASSERT_NE(bar, nullptr);
    HMENU shell = GetSubMenu(bar, 0);
    ASSERT_NE(shell, nullptr);
    // The first item of the shell popup is a command, not a popup.
    EXPECT_EQ(GetSubMenu(shell, 0), nullptr);
    // A command inside the outfits popup is found through its parent.
    EXPECT_EQ(state_of(shell, 10010), MFS_CHECKED);
    EXPECT_EQ(state_of(shell, 10014), MFS_GRAYED);
    MENUITEMINFOA check{};
    check.cbSize = sizeof check;
    check.fMask = MIIM_STATE;
    check.fState = MFS_CHECKED;
    EXPECT_TRUE(SetMenuItemInfoA(shell, 10003, FALSE, &check));
    EXPECT_EQ(state_of(shell, 10003), MFS_CHECKED);
    check.fState = MFS_UNCHECKED;
    EXPECT_TRUE(SetMenuItemInfoA(shell, 10010, FALSE, &check));
    // Once the check is cleared, the state reads back as 0.
    EXPECT_EQ(state_of(shell, 10010), 0u);

    EXPECT_TRUE(DeleteMenu(shell, 10011, MF_BYCOMMAND));
    // A deleted item is no longer found, so the sentinel comes back, and deleting it a second time
    // fails.
    EXPECT_EQ(state_of(shell, 10011), 0xFFFFu);
    EXPECT_FALSE(DeleteMenu(shell, 10011, MF_BYCOMMAND));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(DestroyMenu(shell)); // went with its menu
    EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(MenuTest, TrackPopupMenuPostsTheScriptedChoiceAndShowsItsItems)
{
    HWND owner = create();
    drain();
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(k_menu));
    HMENU shell = GetSubMenu(bar, 0);
    // Red Skirt is removed before the menu is shown.
    DeleteMenu(shell, 10011, MF_BYCOMMAND);

    // Scripts the choice the headless menu makes the next time it is tracked.
    seam_menu_choice(10001);
    EXPECT_TRUE(TrackPopupMenu(shell, TPM_LEFTBUTTON, 300, 500, 0, owner, nullptr));
    // Cleared after tracking but before the drain, so only messages delivered by the drain are
    // counted, the posted WM_COMMAND among them.
    g_seen.clear();
    drain();
    auto commands = seen_of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The whole wparam is the id, since the notification word is 0 for a menu, and lparam is 0.
    EXPECT_EQ(commands[0].wparam, 10001u);
    EXPECT_EQ(commands[0].lparam, 0);

    // What the menu offered, one list for each time it was shown in this test.
    auto shown = seam_menus_shown();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 4u);
    EXPECT_EQ(shown[0][0].text, "&Talk");
    EXPECT_TRUE(shown[0][1].separator);
    ASSERT_EQ(shown[0][2].popup.size(), 2u); // the deleted outfit is not offered
    EXPECT_EQ(shown[0][2].popup[0].id, 10010u);
    EXPECT_TRUE(shown[0][2].popup[0].checked);
    EXPECT_TRUE(shown[0][2].popup[1].grayed);

    // A grayed item cannot be chosen, and without a script the headless menu is dismissed.
    for (bool scripted : {true, false}) {
        if (scripted) seam_menu_choice(10014);
        EXPECT_TRUE(TrackPopupMenu(shell, TPM_LEFTBUTTON, 300, 500, 0, owner, nullptr));
        g_seen.clear();
        drain();
        EXPECT_TRUE(seen_of(WM_COMMAND).empty());
    }
    seam_menu_choice(10003);
    // With TPM_RETURNCMD the chosen id comes back as the return value.
    EXPECT_EQ(TrackPopupMenu(shell, TPM_RETURNCMD, 300, 500, 0, owner, nullptr), 10003);
    DestroyMenu(bar);
}
