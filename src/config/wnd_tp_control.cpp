/*
 * Runs the Input Assignments page, which shows g_cfg_settings.keys slot by slot with a preset list
 * and option boxes, and records a new input for a row. Clicking a row starts a capture. A
 * multimedia timer calls poll_tick every 33 ms on its own thread; it waits until every input is
 * released, takes the first one pressed and posts it as CFG_MSG_CAPTURED. input_assign_end_capture
 * then runs on the dialog's thread: it stops the poll and the keyboard hook, puts the code into
 * the row's slot for that kind of input and marks the change. The first living page raises the
 * system timer resolution, and the last one restores it.
 */
#include "config/app_entry.h"
#include "config/cfg_keyfile.h"
#include "config/cfg_resource.h"
#include "config/wnd_tp_pages.h"
#include "lowlv/input/input_device.h"
#include "platform/win_kernel.h"
#include "platform/win_thread.h"
#include "platform/win_user.h"

#include <cstring>
#include <string>

namespace {

constexpr UINT_PTR k_device_timer = 1;
constexpr UINT k_device_period_ms = 67;
constexpr UINT k_poll_period_ms = 33;
constexpr DWORD k_release_settle_ms = 40; // the capturing key's own release passes meanwhile
constexpr BYTE k_down = 0x80;
constexpr BYTE k_scan_escape = 1;
constexpr int k_mouse_buttons = 4;
constexpr int k_pad_buttons = 32;
// The rows that own a game pad slot (0-7) and a mouse slot (0-5).
constexpr int k_last_pad_row = PAD_SWORD_REVU - PAD_ACTION;
constexpr int k_last_mouse_row = MOUSE_WALK - MOUSE_ACTION;
// A keyboard hook's lparam has bit 31 set for a key being released.
constexpr LPARAM k_key_released = LPARAM{1} << 31;

// The keyboard hook of a running capture, and how many pages raised the timer resolution.
HHOOK g_capture_hook = nullptr;
// Set while a tick is inside input_assign_poll, so ticks never overlap.
std::atomic<bool> g_polling{false};
int g_raised_periods = 0;
UINT g_raised_period = 0;

// Ties each option box to the byte of the record it toggles, so toggling and showing the boxes is
// a single loop over k_options.
struct OptionBox {
    int id;
    std::uint8_t& (*field)(ConfigSettings&);
};
const OptionBox k_options[] = {
    {CFG_KEY_MOUSE_OK_CANCEL,
     [](ConfigSettings& s) -> std::uint8_t& { return s.mouse_button_always_ok_cancel; }},
    {CFG_KEY_PAD_ANALOG, [](ConfigSettings& s) -> std::uint8_t& { return s.pad_analog; }},
    {CFG_KEY_DASH, [](ConfigSettings& s) -> std::uint8_t& { return s.dash_control; }},
    {CFG_KEY_ATTACK_MAGIC, [](ConfigSettings& s) -> std::uint8_t& { return s.atk_btn_magic; }},
    {CFG_KEY_ALWAYS_DASH, [](ConfigSettings& s) -> std::uint8_t& { return s.always_dash_ok; }},
};

const OptionBox* option_of(int id)
{
    for (const OptionBox& option : k_options)
        if (option.id == id) return &option;
    return nullptr;
}

// A built-in preset brings the options of the game's defaults.
void reset_options_for_builtin(ConfigSettings& s)
{
    if (s.file_index >= CFG_BUILTIN_PRESETS) return;
    s.mouse_button_always_ok_cancel = 1;
    s.pad_analog = 0;
    s.dash_control = 1;
    s.atk_btn_magic = 0;
    s.always_dash_ok = 0;
}

void copy_preset_codes(ConfigSettings& s)
{
    // Callers check first that file_index is within g_cfg_presets.
    const CfgPresetSlots& preset = *g_cfg_presets[s.file_index];
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        s.keys.codes[slot] = preset[slot].code;
}

bool key_down(const InputDeviceState& devices, std::int32_t code)
{
    return devices.keys[code] & k_down;
}

// Whether any named key, mouse button or pad button is held.
bool anything_down(const InputDeviceState& devices)
{
    for (const KeyName& key : g_key_name_table)
        if (key.code < INPUT_CODE_MOUSE_BUTTON && key_down(devices, key.code)) return true;
    for (BYTE button : devices.mouse.rgbButtons)
        if (button & k_down) return true;
    for (int j = 0; j < k_pad_buttons; ++j)
        if (devices.controller.rgbButtons[j] & k_down) return true;
    return false;
}

// The input a capture takes: Escape cancels (none); else the first named key held, in the table's
// order; else the first mouse button; else the first pad button. False when nothing is held.
bool pressed_code(const InputDeviceState& devices, std::int32_t& code)
{
    // Escape wins over anything held with it: Escape together with another named key gives none.
    if (key_down(devices, k_scan_escape)) {
        code = INPUT_CODE_NONE;
        return true;
    }
    for (const KeyName& key : g_key_name_table)
        if (key.code < INPUT_CODE_MOUSE_BUTTON && key_down(devices, key.code)) {
            code = key.code;
            return true;
        }
    for (int i = 0; i < k_mouse_buttons; ++i)
        if (devices.mouse.rgbButtons[i] & k_down) {
            code = INPUT_CODE_MOUSE_BUTTON + i;
            return true;
        }
    for (int j = 0; j < k_pad_buttons; ++j)
        if (devices.controller.rgbButtons[j] & k_down) {
            code = INPUT_CODE_PAD_BUTTON + j;
            return true;
        }
    return false;
}

// The slot of the row that takes this kind of input; -1 when the row has none.
int target_slot(int row, std::int32_t code)
{
    // A pad button on row 2 goes to slot PAD_ACTION + 2; a row past k_last_pad_row has no pad
    // slot.
    if (code >= INPUT_CODE_PAD_BUTTON) return row <= k_last_pad_row ? PAD_ACTION + row : -1;
    if (code >= INPUT_CODE_MOUSE_BUTTON) {
        // Row MOUSE_DIR takes a mouse button in slot MOUSE_DIR itself and refuses keyboard codes.
        // Any other row's keyboard slot is the row's own index.
        if (row == MOUSE_DIR) return MOUSE_DIR;
        return row <= k_last_mouse_row ? MOUSE_ACTION + row : -1;
    }
    return row == MOUSE_DIR ? -1 : row;
}

// The slot takes the code; the last other slot holding it takes the slot's previous code.
void assign(KeyAssignTable& keys, int slot, std::int32_t code)
{
    // Only one holder gives up the code, in exchange. If slot 2 holds A and slot 5 holds B,
    // assigning B to slot 2 leaves slot 2 with B and slot 5 with A.
    for (int other = KEY_SLOT_COUNT - 1; other >= 0; --other)
        if (other != slot && keys.codes[other] == code) {
            keys.codes[other] = keys.codes[slot];
            break;
        }
    keys.codes[slot] = code;
}

// A later slot repeating an earlier slot's code loses it.
void remove_duplicates(KeyAssignTable& keys)
{
    // The earliest slot keeps a repeated code: if slots 1 and 4 both hold X, slot 4 becomes none.
    // Empty slots are never compared.
    for (int slot = 1; slot < KEY_SLOT_COUNT; ++slot)
        for (int earlier = 0; earlier < slot; ++earlier)
            if (keys.codes[slot] != INPUT_CODE_NONE && keys.codes[earlier] == keys.codes[slot]) {
                keys.codes[slot] = INPUT_CODE_NONE;
                break;
            }
}

// Whether the slot belongs to the row (its keyboard, game pad and mouse slots).
bool slot_of_row(int slot, int row)
{
    if (slot == row) return true;
    if (row <= k_last_pad_row && slot == PAD_ACTION + row) return true;
    return row <= k_last_mouse_row && slot == MOUSE_ACTION + row;
}

void poll_tick(UINT, UINT, DWORD_PTR page, DWORD_PTR, DWORD_PTR)
{
    // exchange returns the old value, so only a tick that found the flag clear goes on.
    if (g_polling.exchange(true)) return;
    // Runs on the multimedia timer's thread; the result reaches the dialog only through
    // PostMessageA.
    input_assign_poll(*reinterpret_cast<WndTP_Control*>(page));
    g_polling = false;
}

// Stops the poll and the hook of a running capture.
void stop_capture(WndTP_Control& page)
{
    if (page.poll_timer) timeKillEvent(page.poll_timer);
    // Both handles are zeroed, so a second call does nothing.
    page.poll_timer = 0;
    if (g_capture_hook) UnhookWindowsHookEx(g_capture_hook);
    g_capture_hook = nullptr;
}

} // namespace

WndTP_Control::WndTP_Control()
{
    // Every page is counted, but only the first one raises the resolution, to the smallest period
    // timeGetDevCaps reports. That period is kept only when both calls succeed.
    if (g_raised_periods++ > 0) return;
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR &&
        timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR)
        g_raised_period = caps.wPeriodMin;
}

WndTP_Control::~WndTP_Control()
{
    // The poll thread holds a pointer to this page, so a running capture is stopped before the
    // page goes.
    if (hwnd) KillTimer(hwnd, k_device_timer);
    if (captured_row >= 0) stop_capture(*this);
    // The last page restores the resolution, and only if it was raised.
    if (--g_raised_periods > 0 || !g_raised_period) return;
    timeEndPeriod(g_raised_period);
    g_raised_period = 0;
}

INT_PTR input_assign_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The template knows neither of these two messages; the page is null for them until
    // WM_INITDIALOG.
    if (message == WM_TIMER || message == CFG_MSG_CAPTURED) {
        auto* page = static_cast<WndTP_Control*>(tab_page_from(dialog, message, lparam));
        if (!page) return FALSE;
        if (message == WM_TIMER)
            input_assign_on_timer(*page);
        else
            input_assign_end_capture(*page, static_cast<std::int32_t>(wparam));
        return TRUE;
    }
    return tab_page_dialog_proc<WndTP_Control, input_assign_on_init, input_assign_on_command>(dialog, message,
                                                                                              wparam, lparam);
}

// The key table and the options are shown as "kro_win.ini" gave them (the selected preset with
// the player's own assignments over it), so that an untouched OK writes back what was read.
// Nothing is marked: the page has no owner yet.
void input_assign_on_init(WndTP_Control& page)
{
    SetTimer(page.hwnd, k_device_timer, k_device_period_ms, nullptr);
    for (int row = 0; row < CFG_KEY_ROWS; ++row)
        SetDlgItemTextA(page.hwnd, CFG_KEY_ROW_FIRST + row, g_key_preset_arrows[row].label);
    input_assign_refresh(page, false);
}

void input_assign_on_timer(WndTP_Control& page)
{
    // Paused during a capture, when the poll thread reads into poll_devices instead.
    if (page.captured_row < 0) input_read_devices(page.devices);
}

void input_assign_on_command(WndTP_Control& page, WORD code, int id)
{
    ConfigSettings& s = g_cfg_settings;
    if (id == CFG_KEY_PRESET) {
        if (code != CBN_SELCHANGE) return;
        // The list position becomes the preset index; with nothing selected, file_index stays as
        // it was.
        dlg_get_combo_selection(CFG_KEY_PRESET, page.hwnd, s.file_index);
        if (s.file_index >= g_cfg_presets.size()) return;
        copy_preset_codes(s);
        // Every slot takes the preset's codes, and a built-in preset also resets the option boxes.
        reset_options_for_builtin(s);
        input_assign_refresh(page, true);
        return;
    }
    if (code != BN_CLICKED) return;
    if (id >= CFG_KEY_ROW_FIRST && id < CFG_KEY_ROW_FIRST + CFG_KEY_ROWS) {
        input_assign_begin_capture(page, id - CFG_KEY_ROW_FIRST);
    } else if (id == CFG_KEY_SAVE) {
        // The list is read again with the input defaults of its selection, but the saved table
        // stays: a file saved outside the user folder is not listed, and the selection's codes
        // must not replace what was just saved.
        const KeyAssignTable saved = s.keys;
        if (!cfg_keyfile_save(s, page.hwnd)) return;
        cfg_input_set_defaults(s);
        s.keys = saved;
        input_assign_refresh(page, true);
    } else if (id == CFG_KEY_DELETE) {
        if (!cfg_keyfile_delete(s, page.hwnd)) return;
        cfg_input_set_defaults(s);
        input_assign_refresh(page, true);
    } else if (const OptionBox* option = option_of(id)) {
        // Each click flips the byte between 0 and 1.
        option->field(s) = !option->field(s);
        input_assign_refresh(page, true);
    }
}

void input_assign_show_slot(WndTP_Control& page, int slot)
{
    const std::int32_t code = g_cfg_settings.keys.codes[slot];
    // An empty slot shows " ---", and a code without a name shows nothing.
    std::string text = " ---";
    if (code != INPUT_CODE_NONE) {
        const char* name = input_key_name(code);
        text = name ? std::string(" ") + name : std::string();
    }
    dlg_invalidate_control(CFG_KEY_SLOT_FIRST + slot, page.hwnd);
    SetDlgItemTextA(page.hwnd, CFG_KEY_SLOT_FIRST + slot, text.c_str());
}

void input_assign_fill_presets(WndTP_Control& page)
{
    HWND combo = GetDlgItem(page.hwnd, CFG_KEY_PRESET);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < g_cfg_preset_names.size(); ++i) {
        LRESULT item =
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_cfg_preset_names[i].c_str()));
        // Item data holds the preset's index in g_cfg_preset_names.
        SendMessageA(combo, CB_SETITEMDATA, WPARAM(item), LPARAM(i));
    }
}

void input_assign_show_options(WndTP_Control& page)
{
    for (const OptionBox& option : k_options)
        page.SetCheck(option.id, option.field(g_cfg_settings) != 0);
    dlg_enable_control(CFG_KEY_DELETE, page.hwnd, g_cfg_settings.file_index >= CFG_BUILTIN_PRESETS);
}

void input_assign_refresh(WndTP_Control& page, bool mark)
{
    // Marked first. The list is then refilled and file_index selected again, clamped to the list.
    if (mark) tab_page_mark_changed(page);
    input_assign_fill_presets(page);
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        input_assign_show_slot(page, slot);
    dlg_set_combo_selection(CFG_KEY_PRESET, page.hwnd, g_cfg_settings.file_index);
    input_assign_show_options(page);
}

void input_assign_redraw_rows(WndTP_Control& page, int row, bool all)
{
    // With `all` false, during a capture, every row button, the preset list and Save are disabled,
    // and only the captured row's keyboard, pad and mouse slots stay enabled. show_options then
    // sets Delete again from the preset.
    for (int r = 0; r < CFG_KEY_ROWS; ++r)
        dlg_enable_control(CFG_KEY_ROW_FIRST + r, page.hwnd, all);
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        dlg_enable_control(CFG_KEY_SLOT_FIRST + slot, page.hwnd, all || slot_of_row(slot, row));
    dlg_enable_control(CFG_KEY_PRESET, page.hwnd, all);
    dlg_enable_control(CFG_KEY_SAVE, page.hwnd, all);
    InvalidateRect(page.hwnd, nullptr, FALSE);
    input_assign_show_options(page);
}

void input_assign_begin_capture(WndTP_Control& page, int row)
{
    if (page.captured_row >= 0) return;
    page.captured_row = row;
    page.captured_code = INPUT_CODE_NONE;
    // Escape restores this copy. end_capture clears backup_taken, so each capture takes its own
    // copy.
    if (!page.backup_taken) {
        page.backup_taken = true;
        page.working = g_cfg_settings.keys;
    }
    input_assign_redraw_rows(page, row, false);
    // Reset before timeSetEvent starts ticking on its own thread.
    page.all_released = false;
    page.posted = false;
    page.poll_timer = timeSetEvent(k_poll_period_ms, k_poll_period_ms, poll_tick,
                                   reinterpret_cast<DWORD_PTR>(&page), TIME_PERIODIC);
    // Thread id 0 makes the hook global; it lives only for the capture.
    g_capture_hook = SetWindowsHookExA(WH_KEYBOARD, input_assign_keyboard_hook, g_cfg_instance, 0);
}

void input_assign_poll(WndTP_Control& page)
{
    // After a code is posted, ticks do nothing until end_capture stops the timer.
    if (page.posted) return;
    InputDeviceState& devices = page.poll_devices;
    devices = {};
    input_read_devices(devices);
    // Nothing is taken until every input has been let go once. Otherwise the mouse button that
    // clicked the row, still down on the first ticks, would be captured at once.
    if (!page.all_released) {
        if (anything_down(devices)) return;
        page.all_released = true;
    }
    std::int32_t code = INPUT_CODE_NONE;
    if (!pressed_code(devices, code)) return;
    page.posted = true;
    PostMessageA(page.hwnd, CFG_MSG_CAPTURED, static_cast<WPARAM>(code), 0);
}

void input_assign_end_capture(WndTP_Control& page, std::int32_t code)
{
    const int row = page.captured_row;
    // A capture message that arrives after the capture has ended is dropped.
    if (row < 0) return;
    page.captured_code = code;
    stop_capture(page);
    Sleep(k_release_settle_ms);
    page.all_released = false;
    KeyAssignTable& keys = g_cfg_settings.keys;
    const KeyAssignTable before = keys;
    if (code != INPUT_CODE_NONE) {
        // A code that has no slot on this row leaves the table unchanged.
        if (int slot = target_slot(row, code); slot >= 0) assign(keys, slot, code);
    } else if (page.backup_taken) {
        keys = page.working;
    }
    input_assign_redraw_rows(page, row, true);
    // Duplicates are dropped after the assignment, and every slot is shown again, because assign
    // may have changed a slot of another row.
    remove_duplicates(keys);
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        input_assign_show_slot(page, slot);
    page.captured_row = -1;
    page.backup_taken = false;
    // Compares the whole table byte by byte against the copy taken before the change.
    if (std::memcmp(&before, &keys, sizeof keys) != 0) tab_page_mark_changed(page);
}

LRESULT input_assign_keyboard_hook(int code, WPARAM virtual_key, LPARAM flags)
{
    // Negative codes must go straight to the next hook.
    if (code < 0) return CallNextHookEx(g_capture_hook, code, virtual_key, flags);
    // During a capture, Caps Lock, Kana and the Applications key are swallowed: a press gets a
    // synthesized release, and returning 1 keeps the key from going on.
    if (virtual_key == VK_CAPITAL || virtual_key == VK_KANA || virtual_key == VK_APPS) {
        if (!(flags & k_key_released)) keybd_event(BYTE(virtual_key), 0, KEYEVENTF_KEYUP, 0);
        return 1;
    }
    // Other keys pass on, and the hook returns 0 rather than the next hook's result.
    CallNextHookEx(g_capture_hook, code, virtual_key, flags);
    return 0;
}
