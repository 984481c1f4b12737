// What the rest of the platform (the window model, the event pump, GDI) asks of the windows the
// stand-in draws itself: pixel views of bitmaps and client surfaces, layered images and shapes.
// Not for use outside src/platform.
#pragma once

#include "platform/impl/window_seams.h"
#include "platform/win_window.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;

// Pixels 0xAARRGGBB (bytes B, G, R, A) of a bitmap or surface; stride in pixels, negative for a
// bitmap stored bottom-up.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    std::uint32_t* row(int y) const { return pixels + y * stride; }
};

// ---- win_gdi.cpp ----
// The pixels a context draws into: a memory context's bitmap or a drawn window's part of its
// client surface; false for other contexts.
bool gdi_pixels_of(HDC dc, PixelView& view);
// A colour as a pixel of a view.
std::uint32_t gdi_pixel_of(COLORREF color);
// A context's text drawing state.
struct GdiTextState {
    COLORREF text_color;
    COLORREF background_color;
    int background_mode;
};
bool gdi_text_state(HDC dc, GdiTextState& state);
// A brush's colour; false for a hollow or unknown brush.
bool gdi_brush_color(HBRUSH brush, COLORREF& color);
// Fills the rectangle of the view (clipped to it) with the pixel.
void gdi_fill(const PixelView& view, const RECT& rect, std::uint32_t pixel);
// Something was drawn through the context: a drawn window shows it at its next frame.
void gdi_note_drawn(HDC dc);

// ---- ui_layered.cpp ----
// Shows a layered window's image (copied) and shapes the window by its alpha.
void ui_layered_show(HWND window, const PixelView& image);
// Keeps the window's region (window coordinates) as its shape; empty rectangles: no region.
void ui_set_region(HWND window, std::vector<RECT> rectangles);
void ui_forget_layered(HWND window);
// The host lost what it showed of a layered window (a menu or another window lay over it): its
// image is shown again, as the system keeps a layered window's picture itself (video thread only).
void ui_layered_expose(HWND window);
// The window's shape (from its region or its layered image); false when it has none.
bool ui_window_shape(HWND window, WindowShape& shape);
// A hidden host window shaped by its full rectangle and placed at (x, y), for the window layer to
// make; null where the video driver has no shaped windows.
SDL_Window* ui_create_shaped_host(const char* title, int x, int y, int width, int height,
                                  std::uint32_t flags);
// Gives the host of a layered window or of a top-level window the stand-in draws its shape when
// that changed, the host made anew as a shaped one at its first shape (video thread only).
void ui_shape_host(HWND window);
// Whether the host reports (x, y) only because SDL keeps a shaped window there while it is reshaped.
bool ui_host_parked(SDL_Window* host, int x, int y);
// Whether a client point lies in the window's shape (always, for a window without one).
bool ui_shape_holds(HWND window, POINT client);

// ---- ui_class_table.cpp ----
// The classes the stand-in draws, registered with the window layer once (before any window is made).
void ui_register_classes();
struct UiControlDraw; // ui_imgui.cpp's view of one control in a frame
// The row of a class the stand-in draws: its window procedure, how a frame draws it, and the room
// its texts take as drawn (null for a class that shows no text of its own).
struct UiClass {
    const char* name;
    WNDPROC procedure;
    void (*draw)(UiControlDraw& control);
    std::vector<TextRoom> (*rooms)(HWND control);
};
// The row of the window's class, or null for a class the stand-in does not draw.
const UiClass* ui_class_of(HWND window);

// ---- ui_imgui.cpp: how each class is drawn ----
void ui_imgui_draw_dialog(UiControlDraw& control);
void ui_imgui_draw_edit(UiControlDraw& control);
void ui_imgui_draw_button(UiControlDraw& control);
void ui_imgui_draw_static(UiControlDraw& control);
void ui_imgui_draw_combo(UiControlDraw& control);
void ui_imgui_draw_trackbar(UiControlDraw& control);
void ui_imgui_draw_tab(UiControlDraw& control);
void ui_imgui_draw_listview(UiControlDraw& control);
// ---- ui_imgui.cpp: the room the texts take as drawn (seam_text_rooms) ----
std::vector<TextRoom> ui_imgui_button_rooms(HWND button);
std::vector<TextRoom> ui_imgui_static_rooms(HWND control);
std::vector<TextRoom> ui_imgui_listview_rooms(HWND list);
// The width in whole pixels of a text (Shift-JIS) in the font the stand-in draws its windows with.
int ui_text_width(const std::string& text);

// ---- ui_control.cpp: what every control class shares ----
// The state a control class keeps for each of its windows; a window without one has the default.
template <class State> class UiStates {
public:
    State get(HWND window)
    {
        std::lock_guard lock(m_lock);
        return m_states[window];
    }
    // Runs change on the window's state under the lock: it must send no message.
    template <class Change> auto change(HWND window, Change&& change)
    {
        std::lock_guard lock(m_lock);
        return change(m_states[window]);
    }
    void forget(HWND window)
    {
        std::lock_guard lock(m_lock);
        m_states.erase(window);
    }

private:
    std::mutex m_lock;
    std::map<HWND, State> m_states;
};
// The defaults of a control class: WM_PAINT drawn the standard way (by ImGui), a frame asked for
// when the text, the enabled state or the visibility changes; the rest as DefWindowProcA.
LRESULT ui_control_default(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
// BeginPaint on a window; a control whose WM_PAINT never reaches its class shows that painting.
void ui_note_painting(HWND window);
bool ui_paints_itself(HWND control);
void ui_forget_painting(HWND window);
// Whether the control and every window above it are enabled.
bool ui_takes_input(HWND control);
// WM_COMMAND with the control's identifier and the code to its parent.
void ui_notify_command(HWND control, WORD code);

// ---- The control classes: procedures, what a frame draws, and the user's actions ----
LRESULT ui_button_procedure(HWND button, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT ui_static_procedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
void ui_static_clicked(HWND control);

struct UiComboState {
    std::vector<std::string> texts;
    std::vector<LPARAM> data;
    int selected = -1;
};
LRESULT ui_combo_procedure(HWND combo, UINT message, WPARAM wparam, LPARAM lparam);
UiComboState ui_combo_state(HWND combo);
void ui_combo_choose(HWND combo, int index);

struct UiTrackbarState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    std::vector<int> tics;
};
LRESULT ui_trackbar_procedure(HWND trackbar, UINT message, WPARAM wparam, LPARAM lparam);
UiTrackbarState ui_trackbar_state(HWND trackbar);
void ui_trackbar_drag(HWND trackbar, int position);
void ui_trackbar_release(HWND trackbar);

// The tab row's height above the display area.
constexpr int UI_TAB_ROW_HEIGHT = 21;
struct UiTabState {
    std::vector<std::string> titles;
    int current = -1;
};
LRESULT ui_tab_procedure(HWND tab, UINT message, WPARAM wparam, LPARAM lparam);
UiTabState ui_tab_state(HWND tab);
void ui_tab_choose(HWND tab, int index);

struct UiListColumn {
    std::string title;
    int width;
};
struct UiListViewState {
    DWORD ex_style = 0;
    std::vector<UiListColumn> columns;
    std::vector<std::vector<std::string>> rows;
};
LRESULT ui_listview_procedure(HWND list, UINT message, WPARAM wparam, LPARAM lparam);
UiListViewState ui_listview_state(HWND list);

// ---- ui_modal.cpp ----
// The modal standing over a top-level window (the innermost, when modals stand over modals), or null.
HWND ui_modal_over(HWND window);

// ---- ui_dialog.cpp ----
LRESULT ui_dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// ---- ui_edit.cpp ----
LRESULT ui_edit_procedure(HWND edit, UINT message, WPARAM wparam, LPARAM lparam);
// The edit's selection (start, end) in bytes of its text.
POINT ui_edit_selection(HWND edit);
// Keeps the rows the edit's last frame laid its text out in (seam_edit_layout).
void ui_edit_note_layout(HWND edit, EditLayout layout);

// ---- ui_imgui.cpp: frames ----
// An input message for a drawn top-level window (client coordinates), or typed text (UTF-8).
struct UiInput {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    std::string text;
};
// A popup menu's items while it is shown, and what became of it.
struct UiMenu {
    const std::vector<struct MenuItemShown>* items;
    UINT chosen = 0;
    bool closed = false;
};
struct UiFrame {
    HWND window;
    UiMenu* menu;     // a popup menu's window draws the menu instead of controls
    SDL_Window* host; // null: nothing is drawn
    PixelView surface;
    const std::vector<UiInput>& input; // handed to ImGui before the frame
    WindowImage* read_back;            // receives the presented client pixels when not null
    const WindowShape* shape;          // drawn black outside it (the host has no shaped windows)
    POINT shape_origin;                // the client area's origin in the shape
};
struct UiImgui; // one top-level window's ImGui context and textures
UiImgui* ui_imgui_create();
void ui_imgui_destroy(UiImgui* imgui, SDL_Window* host);
void ui_imgui_frame(UiImgui& imgui, const UiFrame& frame);

// ---- ui_window.cpp ----
// Makes a top-level window one the stand-in draws: a client surface, an ImGui context, frames.
void ui_adopt_window(HWND window);
// The top-level window the stand-in draws that holds the window (itself or an ancestor), or null.
HWND ui_drawn_top(HWND window);
// The part of its top-level window's client surface a window of a drawn window covers.
bool ui_client_pixels(HWND window, PixelView& view);
// Asks for a frame of the drawn top-level window holding the window; it runs from the pump.
void ui_request_frame(HWND window);
// Hands input made for a drawn top-level window to its ImGui context.
void ui_note_input(HWND window, UiInput input);
// Forgets what the stand-in drew for a window that is being destroyed (before its host window goes).
void ui_forget_window(HWND window, SDL_Window* host);
// Runs the frames the calling thread's drawn windows asked for (from the message pump).
void ui_run_frames();
// A modal popup menu at the screen point; the command chosen, 0 when dismissed.
UINT ui_menu_popup(const std::vector<struct MenuItemShown>& items, POINT at);
