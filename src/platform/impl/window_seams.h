// Seams through which tests steer the window layer, message boxes and process creation.
// Game code never calls these.
#pragma once

#include "platform/win_window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One MessageBoxA call as it was made (texts in Shift-JIS).
struct MessageBoxCall {
    HWND owner;
    HWND over;             // the top-level window holding the owner, which the box stands over; null for none
    bool over_takes_input; // whether that window took input while the box stood
    std::string text;
    std::string caption;
    UINT type;
};

// The next MessageBoxA call shows nothing and answers `answer`; answers queue up in order.
void seam_message_box_answer(int answer);
// Every MessageBoxA call since the last clear, answered by script or not.
std::vector<MessageBoxCall> seam_message_boxes();
// Forgets the calls and any answers not used yet.
void seam_message_boxes_clear();

// CreateProcessA looks for programs in this host folder instead of the running program's
// own; empty restores the program's folder.
void seam_set_program_folder(std::string host_folder);

// Host events, pushed into SDL's queue as the desktop would deliver them; they become messages
// at the next PeekMessageA, GetMessageA or WaitMessage of the thread that reads SDL's events.
enum class HostWindowEvent {
    exposed,
    moved,        // data: the client origin
    size_changed, // data: the client size
    minimized,
    maximized,
    restored,
    mouse_left,
    focus_gained,
    focus_lost,
    close,
};
void seam_host_window_event(HWND window, HostWindowEvent event, int data1 = 0, int data2 = 0);
// A key by its virtual key (extended: the right-hand or cursor-block key); the modifiers held
// through earlier calls go with it, as the host reports them.
void seam_host_key(HWND window, BYTE virtual_key, bool down, bool repeat = false, bool extended = false);
// Every key up and every lock off, on the host and in the key state: the keyboard as a process
// starts with it.
void seam_host_keys_reset();
void seam_host_text(HWND window, const char* utf8);
void seam_host_mouse_motion(HWND window, int x, int y);
void seam_host_mouse_button(HWND window, int button, bool down, int x, int y); // 1 left, 2 middle, 3 right
void seam_host_mouse_wheel(HWND window, float notches);

// The host window behind a top-level window as SDL has it.
struct HostWindowState {
    bool opengl;
    bool visible;
    bool bordered;
    bool shaped;
    int x; // client origin
    int y;
    int width; // client size
    int height;
};
bool seam_host_window_state(HWND window, HostWindowState& state);
bool seam_host_cursor_visible();

// What a layered window shows (its last UpdateLayeredWindow image as drawn: the bitmap's colour
// where alpha is 128 or more, black elsewhere, all opaque) and a window's shape (1 inside, 0
// outside, window coordinates), rows top-down. False when the window has none.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};
bool seam_layered_image(HWND window, WindowImage& image);
// How many times a layered window's image was handed to its host to show.
int seam_layered_presents(HWND window);
struct WindowShape {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> inside;
};
bool seam_window_shape(HWND window, WindowShape& shape);
// The shape the host window took last (1 inside, 0 outside, client coordinates, rows top-down);
// false while it took none (the video driver has no shaped windows, or the window no shape).
bool seam_host_shape(HWND window, WindowShape& mask);
// What the host asks a window when the user presses the left button at a client point: whether
// the point drags the window (the procedure answered WM_NCHITTEST with HTCAPTION). A point outside
// the window's shape is not the window's, nor is a press whose button was up again when the host
// asked: the procedure is not asked.
bool seam_host_hit_test_drags(HWND window, int x, int y, bool left_held = true);

// An item of a menu as TrackPopupMenu showed it.
struct MenuItemShown {
    std::string text;
    UINT id;
    bool checked;
    bool grayed;
    bool separator;
    std::vector<MenuItemShown> popup;
};
// The next TrackPopupMenu chooses this command (0: dismissed) instead of asking the user; choices
// queue up in order. A command the menu does not offer enabled dismisses it.
void seam_menu_choice(UINT command);
// Every menu TrackPopupMenu showed since the last clear, oldest first.
std::vector<std::vector<MenuItemShown>> seam_menus_shown();
// Forgets the menus shown and any choices not used yet.
void seam_menus_clear();

// While a test watches a window the stand-in draws (a dialog, a popup menu), each frame reads the
// client pixels back before it shows them; seam_window_pixels gives the last (rows top-down,
// 0xAARRGGBB). False without OpenGL (nothing is drawn) or before the first frame watched.
void seam_watch_window(HWND window, bool on);
bool seam_window_pixels(HWND window, WindowImage& image);
// The rows a drawn edit laid its text out in at its last frame (UTF-8), each row's width in pixels,
// and the width the rows had to fit. False before the edit's first frame.
struct EditLayout {
    float width = 0.0f;
    std::vector<std::string> rows;
    std::vector<float> row_widths;
};
bool seam_edit_layout(HWND edit, EditLayout& layout);
// The GL context current on the calling thread (null for none), so a test sees that the dialogs'
// frames leave a device's context as they found it.
void* seam_gl_current_context();

// The room each text of a window and of every window inside it takes as the stand-in draws it,
// beside the room it has, in pixels: a check box's label after its box, a push button's between
// its padding, a group box's title within its insets, a static's text in the rows it is broken
// into, and a list view's column with its title and its widest cell. Controls without text, and
// windows the stand-in does not draw, have none.
struct TextRoom {
    std::string text; // the control's text, or the column's title
    int needed_width = 0;
    int needed_height = 0;
    int width = 0;
    int height = 0;
};
std::vector<TextRoom> seam_text_rooms(HWND window);

// GetDeviceCaps(LOGPIXELSX / LOGPIXELSY) answers this for every display; 0 restores the host's.
void seam_set_display_dpi(int dpi);
// GetDeviceCaps(BITSPIXEL) answers this for every display; 0 restores the host's.
void seam_set_display_bits(int bits);

// One GetSaveFileNameA call as it was made (texts in Shift-JIS; the filter's texts in order).
struct SaveDialogCall {
    DWORD struct_size;
    HWND owner;
    std::vector<std::string> filter;
    DWORD filter_index;
    std::string proposed;
    std::string initial_folder;
    std::string title;
    DWORD flags;
    DWORD flags_ex; // 0 for the plain structure
};
// The next GetSaveFileNameA call shows nothing and answers with this path (the program's form),
// or cancels for none; answers queue up in order. Without a script the headless drivers cancel.
void seam_save_dialog_answer(std::optional<std::string> path);
std::vector<SaveDialogCall> seam_save_dialogs();
// Forgets the calls and any answers not used yet.
void seam_save_dialogs_clear();
// While on, an unscripted GetSaveFileNameA shows the stand-in's own save dialog on the headless
// drivers too, so that a test answers it from inside its modal loop.
void seam_save_dialog_shown(bool on);
