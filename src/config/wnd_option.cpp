/*
 * Runs the Environment Settings dialog and its tab control. WndOption::Create places the dialog,
 * copies g_cfg_settings into the backup, opens DirectInput and has WndTabCtrl::Create build one
 * page per row of g_tab_pages through tab_page_create. Each page is a child dialog of the settings
 * dialog, laid over the tab control's display area. Pages edit g_cfg_settings directly and call
 * tab_page_mark_changed, which enables Apply; Apply writes the record and moves the backup
 * forward, and Cancel copies the backup back. Each procedure finds its object from the window
 * handle through GWLP_USERDATA.
 */
#include "config/wnd_option.h"

#include "config/app_entry.h"
#include "config/cfg_resource.h"
#include "core/userdir.h"
#include "lowlv/input/input_device.h"
#include "platform/win_thread.h"

#include <algorithm>

namespace {

constexpr int k_tab_control_id = 2;
constexpr int k_tab_x = 1;
constexpr int k_tab_y = 0;

RECT window_rect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// A saved coordinate is used while it lies on the screen; -1 (and anything else off it) centres.
int saved_or_centred(std::int32_t saved, int screen, int size)
{
    // The unsigned cast turns every negative value into a huge one, so one comparison rejects both
    // sides. With a screen 1920 wide and a window 800 wide, -1 and 2000 both give (1920 - 800) / 2
    // = 560, while 300 stays 300. A value equal to the screen size still counts as on it.
    return static_cast<std::uint32_t>(saved) <= static_cast<std::uint32_t>(screen) ? saved
                                                                                   : (screen - size) / 2;
}

// Null until Create stores the object after CreateDialogParamA returns, so messages sent during
// creation, WM_INITDIALOG included, get the default handling.
WndOption* option_of(HWND dialog)
{
    return reinterpret_cast<WndOption*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

// The window's place from WM_MOVE's client origin.
POINT window_origin(HWND dialog, LPARAM lparam)
{
    // The client origin's offset from the window rectangle is the frame and caption. With the
    // client at (108, 131) and the window at (100, 100), a move to (408, 331) yields (400, 300).
    // The short casts keep places left of or above the primary screen negative.
    POINT client{0, 0};
    ClientToScreen(dialog, &client);
    RECT rect = window_rect(dialog);
    return {short(LOWORD(std::uintptr_t(lparam))) - (client.x - rect.left),
            short(HIWORD(std::uintptr_t(lparam))) - (client.y - rect.top)};
}

} // namespace

// ---- Pages ------------------------------------------------------------------------------------

WndTabPage::~WndTabPage()
{
    // Cleared before the dialog is destroyed, so the messages of its destruction find no page
    // through tab_page_from.
    if (hwnd) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    Destroy();
}

HRESULT WndTabPage::Create(HWND tab, WORD dialog_id, DLGPROC dialog_procedure, int index, const char* title)
{
    if (title) {
        TCITEMA item{TCIF_TEXT, 0, 0, const_cast<char*>(title), 0, 0, 0};
        SendMessageA(tab, TCM_SETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    }
    dialog = dialog_id;
    procedure = dialog_procedure;
    // The page is created in the tab control's parent, as the control's sibling, so it is placed
    // in the parent's coordinates. WM_INITDIALOG runs inside this call with `this` as its lparam;
    // `dialog` and `procedure` are already set by then.
    hwnd = CreateDialogParamA(g_cfg_instance, MAKEINTRESOURCEA(dialog_id), GetParent(tab), dialog_procedure,
                              reinterpret_cast<LPARAM>(this));
    if (!hwnd) return E_FAIL;
    SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | LONG(WS_EX_CONTROLPARENT));
    return S_OK;
}

LRESULT WndTabPage::OnShow()
{
    return 0;
}

void WndTabPage::SetCheck(int id, bool on)
{
    SendDlgItemMessageA(hwnd, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void WndTabPage::ShowControl(int id, bool show)
{
    ShowWindow(GetDlgItem(hwnd, id), show ? SW_SHOW : SW_HIDE);
}

std::unique_ptr<WndTabPage> tab_page_create(HWND tab, int index)
{
    const TabPageRow& row = g_tab_pages[std::size_t(index)];
    // A row without a maker and a page that failed to create both give null, and the tab keeps its
    // placeholder title.
    if (!row.make) return nullptr;
    std::unique_ptr<WndTabPage> page = row.make();
    if (FAILED(page->Create(tab, row.dialog, row.procedure, index, row.title))) return nullptr;
    return page;
}

WndTabPage* tab_page_from(HWND dialog, UINT message, LPARAM lparam)
{
    // The creation parameter arrives only with WM_INITDIALOG and is kept for every later message.
    // hwnd is set here because Create has not returned yet.
    if (message == WM_INITDIALOG) {
        auto* page = reinterpret_cast<WndTabPage*>(lparam);
        page->hwnd = dialog;
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lparam);
        return page;
    }
    return reinterpret_cast<WndTabPage*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

// ---- The tab control --------------------------------------------------------------------------

WndTabCtrl::~WndTabCtrl()
{
    pages.clear();
    Destroy();
}

HRESULT WndTabCtrl::Create(HWND parent, int count, int x, int y, int width, int height,
                           TabPageFactory factory, int current_page)
{
    hwnd = CreateWindowExA(
        0, "SysTabControl32", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_FORCELABELLEFT, x, y, width,
        height, parent, reinterpret_cast<HMENU>(std::uintptr_t{k_tab_control_id}), g_cfg_instance, nullptr);
    if (!hwnd) return E_FAIL;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageA(hwnd, WM_SETFONT, WPARAM(SendMessageA(parent, WM_GETFONT, 0, 0)), FALSE);
    // Every tab starts with a placeholder title; each page's Create renames its own tab by index.
    for (int i = 0; i < count; ++i) {
        TCITEMA item{TCIF_TEXT, 0, 0, const_cast<char*>("(unnamed)"), 0, 0, 0};
        SendMessageA(hwnd, TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    RECT display{};
    GetClientRect(hwnd, &display);
    // TCM_ADJUSTRECT with FALSE turns the control's client rectangle into the display area below
    // the tabs, in the control's coordinates. Adding x and y below moves it into the parent's
    // coordinates.
    MoveWindow(hwnd, x, y, display.right, display.bottom, TRUE);
    SendMessageA(hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    pages.resize(std::size_t(count));
    // current_page must lie in 0..count-1, because it indexes `pages` unchecked below; CreateTabs
    // clamps it.
    current = current_page;
    for (int i = 0; i < count; ++i) {
        pages[std::size_t(i)] = factory(hwnd, i);
        WndTabPage* page = pages[std::size_t(i)].get();
        if (!page) continue;
        MoveWindow(page->hwnd, x + display.left, y + display.top, display.right - display.left,
                   display.bottom - display.top, TRUE);
        ShowWindow(page->hwnd, i == current ? SW_SHOW : SW_HIDE);
    }
    SendMessageA(hwnd, TCM_SETCURSEL, WPARAM(current), 0);
    if (pages[std::size_t(current)]) pages[std::size_t(current)]->OnShow();
    return S_OK;
}

bool WndTabCtrl::PreTranslate(MSG& message)
{
    WndTabPage* page =
        current >= 0 && current < int(pages.size()) ? pages[std::size_t(current)].get() : nullptr;
    return page && IsDialogMessageA(page->hwnd, &message);
}

LRESULT WndTabCtrl::OnNotify(const NMHDR& header)
{
    // current follows the selection on every notification, before the code is checked.
    // TCM_GETCURSEL gives -1 when nothing is selected, and the bounds check below turns that away.
    current = int(SendMessageA(hwnd, TCM_GETCURSEL, 0, 0));
    if (header.code != TCN_SELCHANGE) return 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        WndTabPage* page = pages[i].get();
        if (!page || int(i) == current) continue;
        ShowWindow(page->hwnd, SW_HIDE);
    }
    if (current < 0 || current >= int(pages.size()) || !pages[std::size_t(current)]) return 0;
    WndTabPage& page = *pages[std::size_t(current)];
    ShowWindow(page.hwnd, SW_SHOW);
    // Raised above its siblings, the tab control among them, then given the focus.
    SetWindowPos(page.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetFocus(page.hwnd);
    page.OnShow();
    return 0;
}

// ---- The dialog -------------------------------------------------------------------------------

WndOption::~WndOption()
{
    // The tabs go first, so each page's destructor runs while its own window still exists. The
    // devices, made with this dialog as their window, are released last.
    tabs.reset();
    Destroy();
    input_release_devices();
}

HRESULT WndOption::Create(HWND owner)
{
    hwnd = CreateDialogParamA(g_cfg_instance, MAKEINTRESOURCEA(CFG_OPTION_DIALOG), owner, &option_dialog_proc,
                              reinterpret_cast<LPARAM>(this));
    if (!hwnd) return E_FAIL;
    // From here on, WM_MOVE writes the dialog's place into g_cfg_settings, including a WM_MOVE
    // caused by the MoveWindow below. The backup is copied after that.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    RECT rect = window_rect(hwnd);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    MoveWindow(hwnd, saved_or_centred(g_cfg_settings.env_pos_x, g_cfg_screen_width, width),
               saved_or_centred(g_cfg_settings.env_pos_y, g_cfg_screen_height, height), width, height, FALSE);
    backup = std::make_unique<ConfigSettings>(g_cfg_settings);
    HRESULT hr = input_dinput_create();
    if (SUCCEEDED(hr)) {
        static constexpr std::uint32_t k_keyboard_mouse_controller = 0x7;
        input_create_devices(k_keyboard_mouse_controller, hwnd, {DISCL_BACKGROUND, g_input_force_defaults});
        hr = CreateTabs();
    }
    // Without DirectInput the dialog still opens, without pages.
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    if (g_cfg_auto_open) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    return hr;
}

HRESULT WndOption::CreateTabs()
{
    const int count = int(g_tab_pages.size());
    int current_page = g_cfg_settings.current_page;
    // With four rows, a saved 7 or -1 opens tab 0.
    if (current_page < 0 || current_page >= count) current_page = 0;
    tabs = std::make_unique<WndTabCtrl>();
    // At a DPI factor of 1.5 the width is 746 * 1.5 = 1119 pixels.
    HRESULT hr = tabs->Create(hwnd, count, k_tab_x, k_tab_y, int(CFG_TAB_WIDTH * g_cfg_dpi_x),
                              int(CFG_TAB_HEIGHT * g_cfg_dpi_y), &tab_page_create, current_page);
    for (auto& page : tabs->pages)
        if (page) page->owner = this;
    return hr;
}

bool WndOption::Apply()
{
    // CurrentPage changes only together with other pending edits, so switching tabs alone does not
    // alter it.
    if (dirty && tabs) g_cfg_settings.current_page = tabs->current;
    const HRESULT written = g_cfg_game_ini ? cfg_settings_write_ini(*g_cfg_game_ini, g_cfg_settings) : S_OK;
    // dirty now means that the record is not saved. It is cleared on success and kept on failure,
    // and the Apply button follows it.
    dirty = FAILED(written);
    dlg_enable_control(CFG_OPTION_APPLY, hwnd, dirty);
    if (dirty) {
        cfg_report_unwritten(hwnd, sys_user_file_path(g_cfg_game_ini->FileName().c_str()).c_str(), written);
        return false;
    }
    *backup = g_cfg_settings;
    return true;
}

void WndOption::Restore()
{
    g_cfg_settings = *backup;
}

bool WndOption::PreTranslate(MSG& message)
{
    if (!hwnd) return false;
    if (tabs && tabs->PreTranslate(message)) return true;
    return IsDialogMessageA(hwnd, &message);
}

INT_PTR option_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    WndOption* option = option_of(dialog);
    if (!option) return FALSE;
    switch (message) {
    case WM_MOVE: {
        POINT origin = window_origin(dialog, lparam);
        // The place is part of the record, so Apply saves it and Cancel restores it.
        g_cfg_settings.env_pos_x = origin.x;
        g_cfg_settings.env_pos_y = origin.y;
        return TRUE;
    }
    case WM_CLOSE:
        // The character deletes the dialog, then closes, which ends the program.
        if (g_cfg_main) {
            // Posted, not sent: the command deletes this dialog and its object only after this
            // procedure has returned, and WM_CLOSE follows it in order.
            PostMessageA(g_cfg_main->hwnd, WM_COMMAND, CFG_CMD_SETTINGS, 0);
            PostMessageA(g_cfg_main->hwnd, WM_CLOSE, 0, 0);
        }
        return TRUE;
    case WM_NOTIFY:
        if (option->tabs) option->tabs->OnNotify(*reinterpret_cast<const NMHDR*>(lparam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case CFG_OPTION_APPLY:
            option->Apply();
            // Apply may have just disabled its own button, which can hold the focus.
            SetFocus(dialog);
            return TRUE;
        case CFG_OPTION_OK:
            // What could not be written stays in the dialog, to be applied again or cancelled.
            if (option->Apply()) PostMessageA(dialog, WM_CLOSE, 0, 0);
            return TRUE;
        case CFG_OPTION_CANCEL:
            // The record goes back to the last Apply, or to its state when the dialog opened,
            // before the dialog closes.
            option->Restore();
            PostMessageA(dialog, WM_CLOSE, 0, 0);
            return TRUE;
        default:
            return TRUE;
        }
    default:
        return FALSE;
    }
}

// ---- What the pages share ----------------------------------------------------------------------

void tab_page_mark_changed(WndTabPage& page)
{
    // Only the first change after an Apply does any work. The owner is null while the pages are
    // still being created.
    if (!page.owner || page.owner->dirty) return;
    page.owner->dirty = true;
    dlg_enable_control(CFG_OPTION_APPLY, page.owner->hwnd, true);
}

void tab_page_set_check_dirty(bool on, int id, WndTabPage& page, bool mark)
{
    page.SetCheck(id, on);
    if (mark) tab_page_mark_changed(page);
}

void dlg_invalidate_control(int id, HWND dialog)
{
    InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
}

void dlg_get_combo_selection(int id, HWND dialog, std::uint32_t& index)
{
    HWND combo = GetDlgItem(dialog, id);
    if (!combo) return;
    LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected.
    if (selected >= 0) index = std::uint32_t(selected);
}

void dlg_set_combo_selection(int id, HWND dialog, std::uint32_t index)
{
    LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    if (count <= 0) return;
    // With 3 items, index 7 selects item 2.
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, std::min<WPARAM>(index, WPARAM(count - 1)), 0);
}

void dlg_fill_combo(int id, HWND dialog, const std::vector<std::string>& texts)
{
    SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
    for (const std::string& text : texts)
        SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void dlg_enable_control(int id, HWND dialog, bool enable)
{
    EnableWindow(GetDlgItem(dialog, id), enable);
}

HWND dlg_trackbar_with_zero_tic(int id, HWND dialog)
{
    HWND bar = GetDlgItem(dialog, id);
    SendMessageA(bar, TBM_SETTIC, 0, 0);
    return bar;
}
