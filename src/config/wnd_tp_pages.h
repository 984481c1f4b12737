// The settings dialog's pages. Each is its dialog template (config/cfg_resource), its load (the
// record into the controls: *_refresh) and its save (*_on_command, *_on_hscroll: an edit into
// g_cfg_settings that marks the settings changed). No page writes an ini.
#pragma once

#include "config/wnd_option.h"
#include "lowlv/input/input_state.h"
#include "platform/dsound.h"

#include <atomic>
#include <cstddef>
#include <vector>

// ---- Graphics (wnd_tp_graphics.cpp) -------------------------------------------------------------
class WndTP_Graphics : public WndTabPage {
public:
    HWND gamma = nullptr; // the trackbars
    HWND blood = nullptr;
};

// The frame-rate floor's choices, in the order listed.
struct FrameRateChoice {
    const char* text;
    std::int32_t value;
};
extern const FrameRateChoice g_graphics_frame_rates[4];
extern const char* const g_graphics_filter_names[3];

INT_PTR graphics_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Shows the blood check box, or the blood trackbar once a level is set, and fills the page.
void graphics_on_init(WndTP_Graphics& page);
// The record into the controls, after clamping every list position to its list: the adapter
// enumeration's lists of the current adapter, device type and mode, the capabilities' rules, the
// notes and every check box. Nothing but the marking without adapters.
void graphics_refresh(WndTP_Graphics& page, bool mark);
void graphics_on_command(WndTP_Graphics& page, WORD code, int id);
void graphics_on_hscroll(WndTP_Graphics& page, HWND bar);
// Starts the system's DirectX diagnostic tool; says so in a box over the page when it cannot.
void graphics_run_dxdiag(HWND page);

// ---- Input Assignments (wnd_tp_control.cpp) ----------------------------------------------------
// A capture: a row's button pressed, the page waits until every key and button is let go, then
// takes the next one pressed. The poll runs on the multimedia timer's thread and only decides the
// code, which it posts to the page (CFG_MSG_CAPTURED, the code as wParam); the page's thread ends
// the capture, so the key table and the controls are touched by that thread alone.
constexpr UINT CFG_MSG_CAPTURED = WM_APP + 1;

class WndTP_Control : public WndTabPage {
public:
    // The system timer's resolution is raised while such a page exists.
    WndTP_Control();
    // Stops the timers and a running capture.
    ~WndTP_Control() override;

    int captured_row = -1;
    std::int32_t captured_code = INPUT_CODE_NONE;
    KeyAssignTable working{}; // the table before the capture, for Escape
    bool backup_taken = false;
    UINT poll_timer = 0; // the multimedia timer of a running capture
    InputDeviceState devices{};
    // The poll's own: its thread alone reads the devices while a capture runs.
    InputDeviceState poll_devices{};
    std::atomic<bool> all_released{false};
    std::atomic<bool> posted{false}; // the poll decided; later polls wait for the end
};

INT_PTR input_assign_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Labels the rows and fills the page from the record.
void input_assign_on_init(WndTP_Control& page);
// Reads the devices (the poll does while a capture runs).
void input_assign_on_timer(WndTP_Control& page);
void input_assign_on_command(WndTP_Control& page, WORD code, int id);
// " <name>" of the slot's code, " ---" for none.
void input_assign_show_slot(WndTP_Control& page, int slot);
void input_assign_fill_presets(WndTP_Control& page);
// The five option boxes; deleting is offered for a key file only.
void input_assign_show_options(WndTP_Control& page);
void input_assign_refresh(WndTP_Control& page, bool mark);
// During a capture (`all` false) only the captured row's slots stay enabled, as its highlight;
// `all` enables everything again.
void input_assign_redraw_rows(WndTP_Control& page, int row, bool all);
void input_assign_begin_capture(WndTP_Control& page, int row);
// One poll of a running capture (the multimedia timer's thread).
void input_assign_poll(WndTP_Control& page);
// Ends the capture with the code (INPUT_CODE_NONE for Escape): the row's slot for that kind of
// input takes it, swapping with the slot that held it; an input the row cannot take changes nothing.
void input_assign_end_capture(WndTP_Control& page, std::int32_t code);
// Caps Lock, Kana and the application key are swallowed (a press answered with a synthetic
// release), so they can be captured without toggling or opening a menu.
LRESULT input_assign_keyboard_hook(int code, WPARAM virtual_key, LPARAM flags);

// ---- Input Settings (wnd_tp_input.cpp) -------------------------------------------------------
class WndTP_Input : public WndTabPage {
public:
    // Stops the picture's timer and deletes the pens.
    ~WndTP_Input() override;

    HWND threshold = nullptr; // the dead zone's trackbar
    InputDeviceState devices{};
    HPEN black = nullptr;
    HPEN dark = nullptr; // the engraved cross without a game pad
    HPEN light = nullptr;
};

INT_PTR input_settings_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Starts the stick picture's timer and fills the page.
void input_settings_on_init(WndTP_Input& page);
// The record into the controls; the switches follow the game pad and its force feedback.
void input_settings_refresh(WndTP_Input& page, bool mark);
void input_settings_on_command(WndTP_Input& page, WORD code, int id);
void input_settings_on_hscroll(WndTP_Input& page, HWND bar);
// The live stick in the frame of the picture, the dead zone taken out.
void input_settings_draw_stick(WndTP_Input& page);
// Plays the prepared test effect once.
void input_settings_vibration_test();

// ---- Sound (wnd_tp_sound.cpp) ----------------------------------------------------------------
constexpr std::size_t SOUND_DEVICES_MAX = 5;
constexpr std::size_t SOUND_DEVICE_TEXT = 100;
struct SoundDevice {
    bool has_guid; // the primary device has none
    GUID guid;
    char module[SOUND_DEVICE_TEXT];
    char description[SOUND_DEVICE_TEXT];
};
// The output devices that could be created, first five; [audio] "Device" indexes it. Made anew
// with the Sound page; the system report reads it too.
extern std::vector<SoundDevice> g_sound_devices;

class WndTP_Sound : public WndTabPage {
public:
    HWND bgm = nullptr; // the trackbars
    HWND sfx = nullptr;
};

INT_PTR sound_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
void sound_on_init(WndTP_Sound& page);
// DirectSoundEnumerateA's callback filling g_sound_devices.
BOOL sound_enum_device_callback(GUID* guid, const char* description, const char* module, void* context);
// "EAX-available" of the record: whether the device "Device" offers EAX to a 3-D listener.
void sound_detect_eax(ConfigSettings& settings);
// EAX_LEVEL_2, EAX_LEVEL_1 or EAX_LEVEL_NONE of the device, found on objects of its own.
int sound_eax_level(IDirectSound8* device);
void sound_refresh(WndTP_Sound& page, bool mark);
void sound_on_command(WndTP_Sound& page, WORD code, int id);
void sound_on_hscroll(WndTP_Sound& page, HWND bar);
// After the question, deletes the time-attack record ("record.ta", or "record.ta2" for the story
// mode's) from the cloud when it is kept there, else from the user folder, and says how it went.
void sound_delete_record(WndTP_Sound& page, bool story_mode);
// The hyperlink statics: their text underlined in blue, a hand over them, a click opens it.
LRESULT link_static_proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT link_static_proc2(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
