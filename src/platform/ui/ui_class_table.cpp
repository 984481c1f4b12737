// The classes the stand-in draws: one row per class {name, window procedure, drawing, the room its
// texts take}.
#include "platform/impl/mbcs.h"
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"

#include <mutex>

namespace {

// Each row pairs a class name with its window procedure, its draw function and an optional
// function for the room its texts take; null means the class has none.
constexpr UiClass k_classes[] = {
    {"#32770", ui_dialog_procedure, ui_imgui_draw_dialog, nullptr},
    {"EDIT", ui_edit_procedure, ui_imgui_draw_edit, nullptr},
    {"BUTTON", ui_button_procedure, ui_imgui_draw_button, ui_imgui_button_rooms},
    {"STATIC", ui_static_procedure, ui_imgui_draw_static, ui_imgui_static_rooms},
    {"COMBOBOX", ui_combo_procedure, ui_imgui_draw_combo, nullptr},
    {"msctls_trackbar32", ui_trackbar_procedure, ui_imgui_draw_trackbar, nullptr},
    {"SysTabControl32", ui_tab_procedure, ui_imgui_draw_tab, nullptr},
    {"SysListView32", ui_listview_procedure, ui_imgui_draw_listview, ui_imgui_listview_rooms},
};

} // namespace

void ui_register_classes()
{
    static std::once_flag once;
    // Registration happens once per process even when several callers or threads get here; later
    // calls return without registering again.
    std::call_once(once, [] {
        for (const UiClass& row : k_classes) {
            WNDCLASSEXA window_class{};
            window_class.cbSize = sizeof window_class;
            window_class.lpfnWndProc = row.procedure;
            window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            window_class.lpszClassName = row.name;
            RegisterClassExA(&window_class);
        }
    });
}

void InitCommonControls()
{
    // Common-control initialisation only makes sure these classes are registered.
    ui_register_classes();
}

const UiClass* ui_class_of(HWND handle)
{
    auto window = window_find(handle);
    if (!window) return nullptr;
    // Names are compared after case folding, so a window created as "button" still maps to the
    // BUTTON row; an unknown handle or class gives null.
    std::string name = mbcs_fold_case(window->window_class->name);
    for (const UiClass& row : k_classes)
        if (mbcs_fold_case(row.name) == name) return &row;
    return nullptr;
}
