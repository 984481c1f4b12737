// The settings dialog's pages, one row per tab.
#include "config/cfg_resource.h"
#include "config/wnd_tp_pages.h"

namespace {

// Returns the page as a WndTabPage, so every row creates its own page type through one function
// pointer type.
template <class Page> std::unique_ptr<WndTabPage> make_page()
{
    return std::make_unique<Page>();
}

// Rows are in tab order; each row gives the page factory, the dialog resource id, the tab caption
// and the dialog procedure.
constexpr TabPageRow k_pages[] = {
    {&make_page<WndTP_Graphics>, CFG_GRAPHICS_DIALOG, "Graphics", &graphics_dialog_proc},
    {&make_page<WndTP_Control>, CFG_CONTROL_DIALOG, "Input Assignments", &input_assign_dialog_proc},
    {&make_page<WndTP_Input>, CFG_INPUT_DIALOG, "Input Settings", &input_settings_dialog_proc},
    {&make_page<WndTP_Sound>, CFG_SOUND_DIALOG, "Sound", &sound_dialog_proc},
};

} // namespace

const std::span<const TabPageRow> g_tab_pages = k_pages;
