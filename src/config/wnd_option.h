// The Environment Settings dialog: a modeless dialog with a tab control whose pages edit
// g_cfg_settings in place, and OK, Cancel and Apply. The dialog keeps a backup of the record for
// Cancel; Apply and OK write "kro_win.ini". The pages are rows of the page table
// (wnd_tp_table.cpp): the dialog and its tab control reach them only through it.
#pragma once

#include "config/app_config.h"
#include "config/wnd_main.h"
#include "platform/win_dialog.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class WndOption;
class WndTabPage;

// The tab control's share of the dialog at 96 dots per inch; it grows with the display's DPI.
constexpr int CFG_TAB_WIDTH = 746;
constexpr int CFG_TAB_HEIGHT = 396;

// One page of the table: how its object is made, its dialog, its tab's title and the dialog's
// procedure. A row without `make` makes no page (its tab stays).
struct TabPageRow {
    std::unique_ptr<WndTabPage> (*make)();
    WORD dialog;
    const char* title;
    DLGPROC procedure;
};
// Indexed by the tab: 0 Graphics, 1 Input Assignments, 2 Input Settings, 3 Sound.
extern const std::span<const TabPageRow> g_tab_pages;

// A page: a child dialog of the settings dialog, shown in the tab control's display area. Its
// procedure finds the page in the dialog's user data (tab_page_from).
class WndTabPage : public WndBase {
public:
    // Destroys the dialog, which no longer finds the page.
    ~WndTabPage() override;
    // Titles tab `index`, and makes the dialog with this page as its creation parameter.
    HRESULT Create(HWND tab, WORD dialog_id, DLGPROC dialog_procedure, int index, const char* title);
    // The page became the current one.
    virtual LRESULT OnShow();
    void SetCheck(int id, bool on);
    void ShowControl(int id, bool show);

    WndOption* owner = nullptr; // set once every page exists, so the first filling marks nothing
    WORD dialog = 0;
    DLGPROC procedure = nullptr;
};

// The page of tab `index` of the table, made and created in the tab control's parent; null for a
// row without a page or a page that could not be made.
std::unique_ptr<WndTabPage> tab_page_create(HWND tab, int index);
using TabPageFactory = std::unique_ptr<WndTabPage> (*)(HWND tab, int index);

// The page kept in the dialog's user data; WM_INITDIALOG stores it from the creation parameter.
// Null for messages before that.
WndTabPage* tab_page_from(HWND dialog, UINT message, LPARAM lparam);

// The dialog procedure of a page that answers its first filling, its commands (notification
// code, control id) and its trackbars (a page without trackbars passes none).
template <class Page, void (*on_init)(Page&), void (*on_command)(Page&, WORD, int),
          void (*on_hscroll)(Page&, HWND) = nullptr>
INT_PTR tab_page_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* page = static_cast<Page*>(tab_page_from(dialog, message, lparam));
    if (!page) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        on_init(*page);
        return TRUE;
    case WM_COMMAND:
        on_command(*page, HIWORD(wparam), LOWORD(wparam));
        return TRUE;
    case WM_HSCROLL:
        if constexpr (on_hscroll == nullptr)
            return FALSE;
        else {
            on_hscroll(*page, reinterpret_cast<HWND>(lparam));
            return TRUE;
        }
    default:
        return FALSE;
    }
}

class WndTabCtrl : public WndBase {
public:
    // Deletes the pages, then the control.
    ~WndTabCtrl() override;
    // The control (child 2 of the parent) with `count` tabs at (x, y), and the pages of the
    // factory in its display area, only `current`'s shown.
    HRESULT Create(HWND parent, int count, int x, int y, int width, int height, TabPageFactory factory,
                   int current_page);
    bool PreTranslate(MSG& message) override;
    LRESULT OnNotify(const NMHDR& header);

    std::vector<std::unique_ptr<WndTabPage>> pages; // null where no page was made
    int current = 0;
};

class WndOption : public WndBase {
public:
    // Deletes the pages, the dialog and the DirectInput devices.
    ~WndOption() override;
    // The dialog at its saved place (centred for a place off the screen), the backup, DirectInput
    // with the dialog as its window, then the pages. Without DirectInput the dialog opens without
    // pages and its error is returned.
    HRESULT Create(HWND owner);
    HRESULT CreateTabs();
    // Writes "kro_win.ini"; with unapplied changes the current tab becomes "CurrentPage". A write
    // that fails is told in a box over the dialog and leaves the changes unapplied: Apply stays
    // enabled and the backup as it was. True when the file holds the record.
    bool Apply();
    // The edits since the last Apply undone.
    void Restore();
    bool PreTranslate(MSG& message) override;

    std::unique_ptr<WndTabCtrl> tabs;
    bool dirty = false;
    std::unique_ptr<ConfigSettings> backup;
};

INT_PTR option_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// ---- What the pages share ----------------------------------------------------------------------
// An edit: Apply becomes possible (nothing while the page has no owner yet).
void tab_page_mark_changed(WndTabPage& page);
void tab_page_set_check_dirty(bool on, int id, WndTabPage& page, bool mark);
void dlg_invalidate_control(int id, HWND dialog);
// The combo's selection into `index`; left as it is while nothing is selected.
void dlg_get_combo_selection(int id, HWND dialog, std::uint32_t& index);
// Selects the item, clamped to the list (nothing for an empty one).
void dlg_set_combo_selection(int id, HWND dialog, std::uint32_t index);
// Empties the combo and adds the texts.
void dlg_fill_combo(int id, HWND dialog, const std::vector<std::string>& texts);
// Enables the control or not.
void dlg_enable_control(int id, HWND dialog, bool enable);
// The trackbar's window, with a tick put at 0.
HWND dlg_trackbar_with_zero_tic(int id, HWND dialog);
