// The control classes the stand-in draws, driven by their messages and by clicks pushed through
// the host seams; modal dialogs and the save dialog; what is drawn, read back from the pixels.
#include "platform/impl/win_window_sdl.h"
#include "platform/win_commdlg.h"
#include "platform/win_dialog.h"
#include "platform/win_user.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

namespace {

// Resource id under which the controls dialog template is registered in SetUp.
constexpr WORD k_controls = 230;
constexpr int k_push = 1001, k_check = 1002, k_disabled = 1003, k_group = 1004, k_label = 1005;
constexpr int k_link = 1006, k_combo = 1007, k_track = 1008, k_tab = 1009, k_list = 1010;

// Positions and sizes are in dialog units. The tests work from on-screen rectangles, through
// rect_of, and not from these numbers.
constexpr DialogItemTemplate k_items[] = {
    {"BUTTON", "&Push", k_push, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 4, 4, 50, 14},
    {"BUTTON", "Check", k_check, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 24, 60, 10},
    {"BUTTON", "Disabled", k_disabled, WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, 0, 4, 40, 60, 10},
    {"BUTTON", "Group", k_group, WS_VISIBLE | BS_GROUPBOX, 0, 100, 4, 80, 40},
    {"STATIC", "WWWWWWWW", k_label, WS_VISIBLE | SS_LEFT, 0, 4, 56, 60, 10},
    {"STATIC", "link", k_link, WS_VISIBLE | SS_NOTIFY, 0, 4, 72, 60, 10},
    {"COMBOBOX", "", k_combo, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 4, 88, 80, 80},
    {"msctls_trackbar32", "", k_track, WS_VISIBLE, 0, 4, 110, 101, 16},
    {"SysTabControl32", "", k_tab, WS_VISIBLE, 0, 200, 4, 200, 120},
    {"SysListView32", "", k_list, WS_VISIBLE | LVS_REPORT, 0, 200, 140, 200, 100},
};
constexpr DialogTemplate k_template{
    WS_POPUP | WS_VISIBLE, 0, 0, 0, 427, 285, "Controls", "Tahoma", 8, k_items};

// One message the dialog procedure received, kept so tests can check which notifications arrived
// and in what order.
struct Notice {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    // Set only for WM_NOTIFY, read from the NMHDR that lparam points to; 0 for every other
    // message.
    UINT code; // WM_NOTIFY's
};
// Shared by all tests and cleared in SetUp, so each test sees only its own notices.
std::vector<Notice> g_notices;
// Optional hook that every test can install to act inside the dialog procedure, run before the
// switch for every message.
std::function<void(HWND, UINT, WPARAM)> g_on_message;

// Dialog procedure for every dialog in these tests; returning TRUE marks a message as handled.
INT_PTR controls_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (g_on_message) g_on_message(dialog, message, wparam);
    switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
        g_notices.push_back({message, wparam, lparam, 0});
        return TRUE;
    case WM_NOTIFY:
        g_notices.push_back({message, wparam, lparam, reinterpret_cast<NMHDR*>(lparam)->code});
        return TRUE;
    // Statics draw on a transparent background over a white brush, which keeps their pixels apart
    // from the grey the drawing tests count.
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    default:
        return FALSE;
    }
}

void skip_without_gl()
{
    // A test that reads pixels cannot run without a GL-capable video driver, so it is skipped.
    if (!video_start() || !video_has_gl()) GTEST_SKIP() << "the video driver draws nothing";
}

class ControlTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        g_notices.clear();
        g_on_message = nullptr;
        // The template is registered before CreateDialogParamA looks it up by id.
        resource_add_dialog(k_controls, k_template);
        m_dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(k_controls), nullptr, controls_proc, 0);
        ASSERT_NE(m_dialog, nullptr);
        // Messages from creating the dialog are processed and then thrown away, so tests start
        // with no notices.
        drain();
        g_notices.clear();
    }

    void TearDown() override
    {
        g_on_message = nullptr;
        if (IsWindow(m_dialog)) DestroyWindow(m_dialog);
        // Clears the save-dialog script and its record of calls, so a later test does not inherit
        // them.
        seam_save_dialogs_clear();
        WindowTest::TearDown();
    }

    HWND item(int id) const { return GetDlgItem(m_dialog, id); }
    LRESULT send(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const
    {
        return SendDlgItemMessageA(m_dialog, id, message, wparam, lparam);
    }

    // The control's screen rectangle moved into the dialog's client coordinates, by subtracting
    // the screen position of client (0, 0). Those are the coordinates click() takes.
    RECT rect_of(int id) const
    {
        RECT rect;
        GetWindowRect(item(id), &rect);
        POINT origin{0, 0};
        ClientToScreen(m_dialog, &origin);
        return {rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    }

    // A press and a release at a client point of the dialog, as a user's click arrives.
    void click(int x, int y)
    {
        // A move comes before the press so the hover and cursor handling reaches the control under
        // the point before the button does.
        seam_host_mouse_motion(m_dialog, x, y);
        seam_host_mouse_button(m_dialog, 1, true, x, y);
        seam_host_mouse_button(m_dialog, 1, false, x, y);
        drain();
    }

    std::vector<Notice> notices_of(UINT message) const
    {
        std::vector<Notice> found;
        for (const Notice& notice : g_notices)
            if (notice.message == message) found.push_back(notice);
        return found;
    }

    WindowImage presented()
    {
        // Invalidating without erasing makes sure a frame is drawn even when nothing changed.
        // Without it the pixels could be stale.
        InvalidateRect(m_dialog, nullptr, FALSE); // a frame, whether or not anything changed
        drain();
        WindowImage image;
        EXPECT_TRUE(seam_window_pixels(m_dialog, image));
        return image;
    }

    HWND m_dialog = nullptr;
};

std::uint32_t pixel(const WindowImage& image, int x, int y)
{
    // The image is stored row by row with width pixels to a row, so the point (x, y) is at index y
    // * width + x.
    return image.argb[std::size_t(y) * image.width + x];
}

// Pixels of the rectangle that are neither the white nor the light grey of the background.
int dark_pixels(const WindowImage& image, const RECT& rect, std::uint32_t darker_than = 0xFF909090)
{
    // Only the low byte, the blue channel, is compared. White and the default background grey stay
    // above the default 0x90, and black text falls below it.
    int count = 0;
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x)
            count += (pixel(image, x, y) & 0xFF) < (darker_than & 0xFF);
    return count;
}

} // namespace

TEST_F(ControlTest, CheckBoxesKeepTheirCheckAndAClickFlipsAndNotifiesOnce)
{
    // A new auto check box starts unchecked.
    EXPECT_EQ(send(k_check, BM_GETCHECK), LRESULT(BST_UNCHECKED));
    send(k_check, BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(send(k_check, BM_GETCHECK), LRESULT(BST_CHECKED));
    EXPECT_TRUE(g_notices.empty()) << "setting the check notifies nobody";

    // BM_CLICK behaves like a user's click: it flips the check and notifies, which BM_SETCHECK
    // does not.
    send(k_check, BM_CLICK);
    EXPECT_EQ(send(k_check, BM_GETCHECK), LRESULT(BST_UNCHECKED));
    RECT box = rect_of(k_check);
    click(box.left + 5, box.top + 5);
    EXPECT_EQ(send(k_check, BM_GETCHECK), LRESULT(BST_CHECKED));
    auto commands = notices_of(WM_COMMAND);
    // Two: one from BM_CLICK and one from the real click. Each carries the control's id,
    // BN_CLICKED, and the control's handle.
    ASSERT_EQ(commands.size(), 2u);
    for (const Notice& command : commands) {
        EXPECT_EQ(command.wparam, MAKEWPARAM(k_check, BN_CLICKED));
        EXPECT_EQ(command.lparam, reinterpret_cast<LPARAM>(item(k_check)));
    }

    g_notices.clear();
    RECT push = rect_of(k_push);
    click(push.left + 5, push.top + 5);
    // A push button reports each click once.
    ASSERT_EQ(notices_of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(notices_of(WM_COMMAND)[0].wparam, MAKEWPARAM(k_push, BN_CLICKED));
}

TEST_F(ControlTest, DisabledControlsTakeNoClick)
{
    RECT disabled = rect_of(k_disabled);
    // Neither a click nor BM_CLICK changes a control created with WS_DISABLED.
    click(disabled.left + 5, disabled.top + 5);
    send(k_disabled, BM_CLICK);
    EXPECT_EQ(send(k_disabled, BM_GETCHECK), LRESULT(BST_UNCHECKED));
    // Disabling at run time also blocks clicks, and enabling again brings them back.
    EnableWindow(item(k_check), FALSE);
    RECT check = rect_of(k_check);
    click(check.left + 5, check.top + 5);
    EXPECT_TRUE(g_notices.empty());
    EnableWindow(item(k_check), TRUE);
    click(check.left + 5, check.top + 5);
    EXPECT_EQ(notices_of(WM_COMMAND).size(), 1u);
}

TEST_F(ControlTest, NotifyingStaticReportsItsClick)
{
    RECT link = rect_of(k_link);
    click(link.left + 3, link.top + 3);
    ASSERT_EQ(notices_of(WM_COMMAND).size(), 1u);
    // SS_NOTIFY is what makes a static send STN_CLICKED; the plain SS_LEFT label below sends
    // nothing.
    EXPECT_EQ(notices_of(WM_COMMAND)[0].wparam, MAKEWPARAM(k_link, STN_CLICKED));
    g_notices.clear();
    RECT label = rect_of(k_label);
    click(label.left + 3, label.top + 3);
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(ControlTest, ComboKeepsItsItemsAndOnlyTheUsersChoiceNotifies)
{
    for (const char* text : {"640 x 480", "800 x 600", "1024 x 768"})
        send(k_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(send(k_combo, CB_GETCOUNT), 3);
    // No item is selected until the program or the user picks one.
    EXPECT_EQ(send(k_combo, CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(send(k_combo, CB_SETITEMDATA, 1, 0x800600), 0);
    EXPECT_EQ(send(k_combo, CB_GETITEMDATA, 1), 0x800600);
    // Index 3 is one past the three items, so both the item data and the text come back as CB_ERR.
    EXPECT_EQ(send(k_combo, CB_GETITEMDATA, 3), CB_ERR);
    EXPECT_EQ(send(k_combo, CB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(k_combo, CB_GETCURSEL), 2);
    char text[32] = {};
    // Returns the text's length without the terminator: "800 x 600" is 9.
    EXPECT_EQ(send(k_combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 9);
    EXPECT_STREQ(text, "800 x 600");
    EXPECT_EQ(send(k_combo, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(text)), CB_ERR);
    // An out-of-range index is refused, and it also clears the earlier selection of 2.
    EXPECT_EQ(send(k_combo, CB_SETCURSEL, 7), CB_ERR);
    EXPECT_EQ(send(k_combo, CB_GETCURSEL), CB_ERR);
    EXPECT_TRUE(g_notices.empty()) << "CB_SETCURSEL notifies nobody";

    // Open the list, let it lay out, then choose the second item.
    RECT combo = rect_of(k_combo);
    click(combo.left + 10, combo.top + 5);
    for (int frame = 0; frame < 2; ++frame) {
        // Clearing the selection asks for a frame each time. Two frames let the opened list lay
        // itself out before the choice is clicked.
        send(k_combo, CB_SETCURSEL, WPARAM(-1)); // each change asks for a frame
        drain();
    }
    // The list opens below the closed box (a frame of 19 pixels), one line of 17 pixels per item;
    // the control's own height is the opened list's.
    int list_top = combo.top + 19 + 2, line = 17;
    click(combo.left + 10, list_top + line + line / 2);
    // Only the user's choice sends CBN_SELCHANGE; the CB_SETCURSEL calls before it sent nothing.
    ASSERT_EQ(notices_of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(notices_of(WM_COMMAND)[0].wparam, MAKEWPARAM(k_combo, CBN_SELCHANGE));
    EXPECT_EQ(send(k_combo, CB_GETCURSEL), 1);

    // Emptying the list also clears the selection.
    send(k_combo, CB_RESETCONTENT);
    EXPECT_EQ(send(k_combo, CB_GETCOUNT), 0);
    EXPECT_EQ(send(k_combo, CB_GETCURSEL), CB_ERR);
}

TEST_F(ControlTest, TrackbarClampsItsPositionAndADragScrollsTheParent)
{
    send(k_track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 16));
    // With the range 0 to 16, 40 is clamped to 16 and -3 to 0.
    send(k_track, TBM_SETPOS, TRUE, 40);
    EXPECT_EQ(send(k_track, TBM_GETPOS), 16);
    send(k_track, TBM_SETPOS, TRUE, -3);
    EXPECT_EQ(send(k_track, TBM_GETPOS), 0);
    EXPECT_TRUE(send(k_track, TBM_SETTIC, 0, 8));
    // A tick at 8 lies inside the range and is accepted. A tick at 17 lies outside it and is
    // refused.
    EXPECT_FALSE(send(k_track, TBM_SETTIC, 0, 17));
    EXPECT_TRUE(g_notices.empty());

    RECT track = rect_of(k_track);
    // Two pixels in from the right end, which maps to the top of the range.
    int x = track.right - 2;
    seam_host_mouse_motion(m_dialog, x, track.top + 5);
    seam_host_mouse_button(m_dialog, 1, true, x, track.top + 5);
    seam_host_mouse_button(m_dialog, 1, false, x, track.top + 5);
    drain();
    auto scrolls = notices_of(WM_HSCROLL);
    // A press and a release at the same point send two messages: TB_THUMBTRACK carrying the
    // position 16 in the high word, then TB_ENDTRACK.
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(LOWORD(scrolls[0].wparam), TB_THUMBTRACK);
    EXPECT_EQ(HIWORD(scrolls[0].wparam), 16);
    EXPECT_EQ(LOWORD(scrolls[1].wparam), TB_ENDTRACK);
    for (const Notice& scroll : scrolls)
        EXPECT_EQ(scroll.lparam, reinterpret_cast<LPARAM>(item(k_track)));
    EXPECT_EQ(send(k_track, TBM_GETPOS), 16);
}

TEST_F(ControlTest, TabClickSelectsAndNotifiesWhileSetCurSelDoesNot)
{
    for (const char* title : {"Graphics", "Sound"}) {
        TCITEMA tab{TCIF_TEXT, 0, 0, const_cast<char*>(title), 0, 0, 0};
        // Index 9 is past the end, so each tab is added at the end: "Graphics" at 0 and "Sound" at
        // 1.
        send(k_tab, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&tab));
    }
    EXPECT_EQ(send(k_tab, TCM_GETITEMCOUNT), 2);
    EXPECT_EQ(send(k_tab, TCM_GETCURSEL), 0);
    // TCM_SETCURSEL returns the tab that was selected before. An index past the last tab returns
    // -1.
    EXPECT_EQ(send(k_tab, TCM_SETCURSEL, 1), 0);
    EXPECT_EQ(send(k_tab, TCM_SETCURSEL, 0), 1);
    EXPECT_EQ(send(k_tab, TCM_SETCURSEL, 2), -1);
    EXPECT_TRUE(g_notices.empty());

    RECT display{0, 0, 200, 120};
    // FALSE turns the window rectangle into the display area below the tab row; TRUE turns it
    // back, and the top and right edges return exactly.
    send(k_tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_GT(display.top, 20);
    EXPECT_LT(display.bottom, 120);
    send(k_tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&display));
    EXPECT_EQ(display.top, 0);
    EXPECT_EQ(display.right, 200);

    // "Graphics" is about 60 pixels wide: the second tab lies beyond it.
    RECT tab = rect_of(k_tab);
    // 90 pixels in lies past the roughly 60-pixel first tab, so the click lands on the second tab.
    click(tab.left + 90, tab.top + 8);
    auto notices = notices_of(WM_NOTIFY);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, TCN_SELCHANGE);
    EXPECT_EQ(send(k_tab, TCM_GETCURSEL), 1);
}

TEST_F(ControlTest, ListViewKeepsRowsAndTextsByColumn)
{
    // Returns the old extended style, which is 0 for a new list view.
    EXPECT_EQ(send(k_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), 0);
    EXPECT_EQ(send(k_list, LVM_GETEXTENDEDLISTVIEWSTYLE), LRESULT(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
    for (const char* title : {"Item", "Value"}) {
        LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, 100, const_cast<char*>(title), 0, 0};
        // Column index 5 is past the end, so each column is appended: "Item" at 0 and "Value" at
        // 1.
        send(k_list, LVM_INSERTCOLUMNA, 5, reinterpret_cast<LPARAM>(&column));
    }
    const char* rows[][2] = {{"OS.Version", "Linux"}, {"CPU.Clock", "3.000 GHz"}};
    for (int i = 0; i < 2; ++i) {
        LVITEMA row{LVIF_TEXT, i, 0, 0, 0, const_cast<char*>(rows[i][0]), 0, 0, 0, 0};
        // Each new row lands at the index it asked for, and the second column's text is set
        // afterwards with LVM_SETITEMTEXTA.
        EXPECT_EQ(send(k_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)), i);
        LVITEMA value{LVIF_TEXT, 0, 1, 0, 0, const_cast<char*>(rows[i][1]), 0, 0, 0, 0};
        EXPECT_TRUE(send(k_list, LVM_SETITEMTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(&value)));
    }
    EXPECT_EQ(send(k_list, LVM_GETITEMCOUNT), 2);
    char text[6] = {};
    // A 6-byte buffer holds five characters plus the terminator, so "3.000 GHz" comes back cut to
    // "3.000" and the call returns 5.
    LVITEMA read{0, 0, 1, 0, 0, text, sizeof text, 0, 0, 0};
    EXPECT_EQ(send(k_list, LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&read)), 5);
    EXPECT_STREQ(text, "3.000");
    // Row 2 does not exist, since only rows 0 and 1 were added.
    EXPECT_FALSE(send(k_list, LVM_SETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&read)));
}

TEST_F(ControlTest, DialogBoxReturnsEndDialogsValueWithTheOwnerDisabledMeanwhile)
{
    HWND owner = create();
    bool owner_enabled_inside = true;
    g_on_message = [&](HWND dialog, UINT message, WPARAM) {
        // Posting from WM_INITDIALOG makes the check run inside the modal loop, after the dialog
        // has started.
        if (message == WM_INITDIALOG) PostMessageA(dialog, WM_USER + 7, 0, 0);
        if (message == WM_USER + 7) {
            owner_enabled_inside = IsWindowEnabled(owner);
            EndDialog(dialog, 42);
        }
    };
    // DialogBoxParamA returns only after EndDialog and hands back its 42. The owner is disabled
    // while the dialog runs and enabled again afterwards.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(k_controls), owner, controls_proc, 0), 42);
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // An unknown template id gives -1, with no dialog.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), owner, controls_proc, 0), -1);
    EXPECT_FALSE(EndDialog(owner, 1)) << "not a dialog";
}

TEST_F(ControlTest, SaveDialogAnswersByScriptAndCancelsHeadless)
{
    char file[260] = "key_00.ky";
    char title[32] = {};
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = m_dialog;
    request.lpstrFilter = "Key Config File (*.ky)\0*.ky\0";
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = sizeof file;
    request.lpstrFileTitle = title;
    request.nMaxFileTitle = sizeof title;
    request.lpstrInitialDir = "C:\\user";
    request.lpstrTitle = "Save Key Config";
    request.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    request.FlagsEx = OFN_EX_NOPLACESBAR;

    // Each scripted answer is used by one call. A bare file name is joined onto lpstrInitialDir.
    seam_save_dialog_answer("mine.ky");
    ASSERT_TRUE(GetSaveFileNameA(&request));
    EXPECT_STREQ(file, "C:\\user\\mine.ky");
    EXPECT_EQ(request.nFileOffset, 8);
    EXPECT_EQ(request.nFileExtension, 13);
    EXPECT_STREQ(title, "mine.ky");

    // The older structure size is still accepted; with it, the call records no FlagsEx.
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    seam_save_dialog_answer("D:\\other\\x");
    ASSERT_TRUE(GetSaveFileNameA(&request));
    EXPECT_STREQ(file, "D:\\other\\x");
    // The path "D:\other\x" has no dot, so nFileExtension is its length, 10, where the terminator
    // sits.
    EXPECT_EQ(request.nFileExtension, 10) << "no extension: the terminator";

    // The previous answer has been used up, and with no script and no display the call cancels.
    // Cancelling leaves the extended error at 0.
    EXPECT_FALSE(GetSaveFileNameA(&request)) << "headless without a script";
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // A scripted nullopt is an explicit cancel and also reports no error.
    seam_save_dialog_answer(std::nullopt);
    EXPECT_FALSE(GetSaveFileNameA(&request));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    request.nMaxFile = 8;
    seam_save_dialog_answer("long_name.ky");
    // An 8-character buffer cannot hold even "long_name.ky" with its terminator.
    EXPECT_FALSE(GetSaveFileNameA(&request));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    request.lStructSize = 100;
    EXPECT_FALSE(GetSaveFileNameA(&request));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);

    auto calls = seam_save_dialogs();
    // Six calls were made but five were recorded: the call with a bad structure size is refused
    // before it counts as a dialog.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].title, "Save Key Config");
    EXPECT_EQ(calls[0].proposed, "key_00.ky");
    EXPECT_EQ(calls[0].initial_folder, "C:\\user");
    // The filter's double-null-terminated list is split into its strings.
    EXPECT_EQ(calls[0].filter, (std::vector<std::string>{"Key Config File (*.ky)", "*.ky"}));
    EXPECT_EQ(calls[0].flags_ex, OFN_EX_NOPLACESBAR);
    EXPECT_EQ(calls[1].struct_size, OPENFILENAME_SIZE_VERSION_400A);
    EXPECT_EQ(calls[1].flags_ex, 0u) << "the plain structure has no FlagsEx";
}

// ---- What is drawn -------------------------------------------------------------------------

namespace {

// The static class's own procedure, saved when the label is subclassed so that painting_static can
// pass on every message it does not paint.
WNDPROC g_static_class_proc = nullptr;
// Mouse-related messages that reach the subclassed label, checked to show it gets the mouse input
// under the pointer.
std::vector<UINT> g_link_mouse;

// A static that paints itself: a black bar over its whole client area.
LRESULT painting_static(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Recorded before being passed on, so the test sees every such message the label receives.
    if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_SETCURSOR)
        g_link_mouse.push_back(message);
    // Only WM_PAINT is handled here. Everything else goes to the class procedure so the static
    // keeps behaving normally.
    if (message != WM_PAINT) return CallWindowProcA(g_static_class_proc, control, message, wparam, lparam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control, &paint);
    RECT client;
    GetClientRect(control, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(control, &paint);
    return 0;
}

} // namespace

TEST_F(ControlTest, SubclassThatPaintsIsShownAndGetsTheMouseUnderThePointer)
{
    g_link_mouse.clear();
    g_static_class_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(item(k_label), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(painting_static)));
    InvalidateRect(item(k_label), nullptr, TRUE);
    RECT label = rect_of(k_label);
    click(label.left + 3, label.top + 3);
    EXPECT_NE(std::find(g_link_mouse.begin(), g_link_mouse.end(), WM_SETCURSOR), g_link_mouse.end());
    EXPECT_NE(std::find(g_link_mouse.begin(), g_link_mouse.end(), WM_LBUTTONDOWN), g_link_mouse.end());

    // The mouse checks above need no video. Only the pixel checks below do.
    if (!video_start() || !video_has_gl()) GTEST_SKIP() << "the video driver draws nothing";
    seam_watch_window(m_dialog, true);
    InvalidateRect(item(k_label), nullptr, TRUE);
    WindowImage image = presented();
    // Black all over, where ImGui would have drawn white-backed letters.
    EXPECT_EQ(pixel(image, label.left + 1, label.top + 1), 0xFF000000u);
    EXPECT_EQ(pixel(image, label.right - 2, label.bottom - 2), 0xFF000000u);
}

TEST_F(ControlTest, CheckedAndUncheckedBoxesDifferAndDisabledTextIsGrey)
{
    skip_without_gl();
    seam_watch_window(m_dialog, true);
    HDC dc = GetDC(m_dialog);
    RECT client;
    GetClientRect(m_dialog, &client);
    // A white background keeps the counts below from picking up anything but the drawn controls.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(m_dialog, dc);
    RECT check = rect_of(k_check);
    // The square box is the first 14 pixels of the check box's width, and its text starts 17
    // pixels in.
    RECT box{check.left, check.top, check.left + 14, check.bottom};
    int unchecked = dark_pixels(presented(), box);
    send(k_check, BM_SETCHECK, BST_CHECKED);
    int checked = dark_pixels(presented(), box);
    // The check mark adds more than 5 dark pixels to the box.
    EXPECT_GT(checked, unchecked + 5);

    // The same words, enabled and disabled: the disabled text has no black.
    SetWindowTextA(item(k_disabled), "Check");
    WindowImage image = presented();
    RECT enabled_text{check.left + 17, check.top, check.right, check.bottom};
    RECT disabled = rect_of(k_disabled);
    RECT disabled_text{disabled.left + 17, disabled.top, disabled.right, disabled.bottom};
    // 0x40 as the blue threshold counts only near-black pixels. 0xE0 also counts grey ones, which
    // separates grey disabled text from no text at all.
    EXPECT_GT(dark_pixels(image, enabled_text, 0xFF404040), 10);
    EXPECT_EQ(dark_pixels(image, disabled_text, 0xFF404040), 0);
    EXPECT_GT(dark_pixels(image, disabled_text, 0xFFE0E0E0), 10) << "but grey letters";
}

TEST_F(ControlTest, LinesDrawnThroughGetDcStayOnTheSurface)
{
    skip_without_gl();
    seam_watch_window(m_dialog, true);
    HDC dc = GetDC(m_dialog);
    RECT client;
    GetClientRect(m_dialog, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN previous = SelectObject(dc, red);
    // A cross right of the controls, where nothing else is drawn.
    MoveToEx(dc, 700, 400, nullptr);
    LineTo(dc, 720, 400);
    MoveToEx(dc, 710, 390, nullptr);
    LineTo(dc, 710, 410);
    SelectObject(dc, previous);
    DeleteObject(red);
    ReleaseDC(m_dialog, dc);
    // Two frames in a row, so the lines drawn through GetDC stay on the surface and are not
    // cleared after the first frame.
    for (int frame = 0; frame < 2; ++frame) {
        WindowImage image = presented();
        EXPECT_EQ(pixel(image, 700, 400), 0xFFFF0000u);
        EXPECT_EQ(pixel(image, 719, 400), 0xFFFF0000u);
        // LineTo leaves out the end point, so the horizontal line ends at x = 719 and the vertical
        // one at y = 409.
        EXPECT_EQ(pixel(image, 720, 400), 0xFFFFFFFFu) << "the end point is not drawn";
        EXPECT_EQ(pixel(image, 710, 390), 0xFFFF0000u);
        EXPECT_EQ(pixel(image, 710, 410), 0xFFFFFFFFu);
        EXPECT_EQ(pixel(image, 705, 405), 0xFFFFFFFFu);
    }
}

TEST_F(ControlTest, DialogUnitsFollowTheDisplaysDpi)
{
    seam_set_display_dpi(120);
    RECT units{0, 0, 427, 285};
    EXPECT_TRUE(MapDialogRect(m_dialog, &units));
    // The same 427 x 285 dialog units map to more pixels at 120 DPI.
    EXPECT_EQ(units.right, 934);
    EXPECT_EQ(units.bottom, 578);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
    // A DPI of 0 returns the display to the default 96.
    seam_set_display_dpi(0);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    ReleaseDC(nullptr, screen);
}

namespace {

constexpr WORD k_page = 231;
constexpr int k_page_check = 1101;
constexpr DialogItemTemplate k_page_items[] = {
    {"BUTTON", "On page", k_page_check, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 4, 60, 10},
};
// WS_CHILD without WS_VISIBLE, so the page starts hidden inside its parent.
constexpr DialogTemplate k_page_template{WS_CHILD, 0, 0, 0, 100, 60, "", "Tahoma", 8, k_page_items};

} // namespace

TEST_F(ControlTest, ChildDialogIsPartOfItsParentAndItsControlsTakeClicks)
{
    resource_add_dialog(k_page, k_page_template);
    HWND page = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(k_page), m_dialog, controls_proc, 0);
    ASSERT_NE(page, nullptr);
    // WS_EX_CONTROLPARENT has the parent dialog treat the page's controls as part of itself.
    SetWindowLongA(page, GWL_EXSTYLE, GetWindowLongA(page, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    MoveWindow(page, 400, 300, 200, 120, FALSE);
    HWND check = GetDlgItem(page, k_page_check);
    // The point (412, 312) lies inside the page's check box, whose page starts at (400, 300).
    click(412, 312);
    EXPECT_TRUE(g_notices.empty()) << "a hidden page takes no click";
    ShowWindow(page, SW_SHOW);
    drain();
    click(412, 312);
    ASSERT_EQ(notices_of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(notices_of(WM_COMMAND)[0].lparam, reinterpret_cast<LPARAM>(check));
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    // Disabling the page blocks its child controls too, so the check stays as it was.
    EnableWindow(page, FALSE);
    click(412, 312);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED))
        << "a disabled page's controls ignore it";
}
