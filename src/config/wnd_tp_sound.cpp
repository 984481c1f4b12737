/*
 * Builds the Sound page of the settings dialog and keeps its controls in step with g_cfg_settings.
 * On init the page lists the DirectSound devices that can be created into g_sound_devices and
 * probes the selected one for EAX. It then draws the controls through sound_refresh, which first
 * applies the page's rules: no reverb without EAX, and no forced software buffers with reverb.
 * Commands toggle settings bytes through the k_checks table, re-probe on a device change, or
 * delete time attack record files. Two static controls are subclassed so they draw as underlined
 * links and open their own text when clicked.
 */
#include "config/app_entry.h"
#include "config/cfg_resource.h"
#include "config/wnd_tp_pages.h"
#include "core/ini.h"
#include "core/sys.h"
#include "core/text.h"
#include "core/userdir.h"
#include "lowlv/audio/audio_dsound.h"
#include "platform/gdi_font.h"
#include "platform/win_file.h"
#include "platform/win_user.h"

#include <cstring>

std::vector<SoundDevice> g_sound_devices;

namespace {

// Top of both trackbars' range; the volume settings hold the raw trackbar position, 0 to this.
constexpr std::uint32_t k_volume_max = 10000;
constexpr COLORREF k_link_color = RGB(0, 0, 0xEB);
// Characters of link text read; the buffer holds one more for the terminator, and longer text is
// cut.
constexpr int k_link_text_max = 100;
// The EAX probe's buffer format, as the game's mixer has it.
constexpr DWORD k_probe_bits = 16;
constexpr DWORD k_probe_rate = 22050;

// The statics' procedures before the hyperlinks took them over.
WNDPROC g_link_previous[2] = {};

// Nulls the pointer after releasing it, so calling it on a null or already released object does
// nothing.
template <class Interface> void release(Interface*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// A switch of the page and its check box.
struct SoundCheck {
    int id;
    // Returns a reference to the settings byte, so one entry serves both to read the check state
    // and to toggle it in place.
    std::uint8_t& (*field)(ConfigSettings&);
};
const SoundCheck k_checks[] = {
    {CFG_SND_PLAY_BGM, [](ConfigSettings& s) -> std::uint8_t& { return s.play_bgm; }},
    {CFG_SND_PLAY_SFX, [](ConfigSettings& s) -> std::uint8_t& { return s.play_effect; }},
    {CFG_SND_EAX, [](ConfigSettings& s) -> std::uint8_t& { return s.reverb; }},
    {CFG_SND_SOFTWARE_BUFFERS,
     [](ConfigSettings& s) -> std::uint8_t& { return s.force_software_sound_buffer; }},
};

// Null means the id is not one of the page's switches.
const SoundCheck* check_of(int id)
{
    for (const SoundCheck& check : k_checks)
        if (check.id == id) return &check;
    return nullptr;
}

// The device "Device" of the list, created; null when there is none.
IDirectSound8* create_device(std::uint32_t index)
{
    // Any index past the list gives null, including every index when enumeration found nothing; a
    // device without a GUID is created as the default device.
    if (index >= g_sound_devices.size()) return nullptr;
    const SoundDevice& device = g_sound_devices[index];
    IDirectSound8* sound = nullptr;
    if (FAILED(DirectSoundCreate8(device.has_guid ? &device.guid : nullptr, &sound, nullptr))) return nullptr;
    return sound;
}

bool listener_has_eax(IDirectSound8* sound)
{
    HWND window = g_cfg_main ? g_cfg_main->hwnd : nullptr;
    // Priority cooperation comes first, since the primary buffer is asked for next; any failure
    // along the way means no EAX.
    if (FAILED(sound->SetCooperativeLevel(window, DSSCL_PRIORITY))) return false;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
    IDirectSoundBuffer* primary = nullptr;
    if (FAILED(sound->CreateSoundBuffer(&desc, &primary, nullptr))) return false;
    IDirectSound3DListener8* listener = nullptr;
    // Short-circuit: the EAX level is probed only once the 3D listener interface was obtained.
    bool eax =
        SUCCEEDED(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener))) &&
        sound_eax_level(sound) != EAX_LEVEL_NONE;
    release(listener);
    release(primary);
    return eax;
}

// Whether the file is gone: deleted now, or not there to begin with.
bool delete_local_file(const std::string& path)
{
    // Example: a record file that was never written fails with ERROR_FILE_NOT_FOUND and still
    // counts as deleted, so the user sees "Deleted.".
    if (DeleteFileA(path.c_str())) return true;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

LRESULT link_static(int link, HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    char text[k_link_text_max + 1] = "";
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(control, &paint);
        // The returned length bounds TextOutA, so only the characters actually copied are drawn.
        int length = GetWindowTextA(control, text, sizeof text);
        HFONT font =
            CreateFontA(0, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "system");
        // The old font is put back before DeleteObject, so the underlined font is no longer
        // selected into the device context when it is deleted.
        HFONT previous = font ? SelectObject(dc, font) : nullptr;
        SetTextColor(dc, k_link_color);
        SetBkMode(dc, TRANSPARENT);
        SetBkColor(dc, GetSysColor(COLOR_MENU));
        TextOutA(dc, 0, 0, text, length);
        if (previous) SelectObject(dc, previous);
        if (font) DeleteObject(font);
        EndPaint(control, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        // The hand cursor is set only when g_os_generation is above 10; the message counts as
        // handled either way.
        if (g_os_generation > 10) SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return 0;
    case WM_LBUTTONDOWN:
        GetWindowTextA(control, text, sizeof text);
        // The control's own text is what gets opened, so the text shown and the target are the
        // same string.
        ShellExecuteA(nullptr, nullptr, text, nullptr, nullptr, SW_SHOWNORMAL);
        return 0;
    default:
        return CallWindowProcA(g_link_previous[link], control, message, wparam, lparam);
    }
}

void subclass_link(HWND page, int id, int link, WNDPROC procedure)
{
    // Stores the procedure being replaced in the slot that link_static forwards to.
    g_link_previous[link] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(GetDlgItem(page, id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void set_volume_bar(HWND bar, std::uint32_t volume)
{
    // The range is set again before each position, so the position is never clamped to a stale
    // range.
    SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, k_volume_max));
    SendMessageA(bar, TBM_SETPOS, TRUE, LPARAM(volume));
}

} // namespace

INT_PTR sound_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    return tab_page_dialog_proc<WndTP_Sound, sound_on_init, sound_on_command, sound_on_hscroll>(
        dialog, message, wparam, lparam);
}

void sound_on_init(WndTP_Sound& page)
{
    // The trackbar handles are kept so that sound_on_hscroll can tell the two bars apart.
    page.bgm = dlg_trackbar_with_zero_tic(CFG_SND_BGM_VOLUME, page.hwnd);
    page.sfx = dlg_trackbar_with_zero_tic(CFG_SND_SFX_VOLUME, page.hwnd);
    // Clearing first keeps a reopened page from listing devices twice; EAX detection has to follow
    // the enumeration, since it indexes the list.
    g_sound_devices.clear();
    DirectSoundEnumerateA(&sound_enum_device_callback, nullptr);
    sound_detect_eax(g_cfg_settings);
    subclass_link(page.hwnd, CFG_SND_LINK, 0, &link_static_proc);
    subclass_link(page.hwnd, CFG_SND_SUPPORT_LINK, 1, &link_static_proc2);
    // False: the initial values are not changes.
    sound_refresh(page, false);
}

BOOL sound_enum_device_callback(GUID* guid, const char* description, const char* module, void*)
{
    // Returning TRUE keeps the enumeration going even once the list is full or a device fails.
    if (g_sound_devices.size() >= SOUND_DEVICES_MAX) return TRUE;
    IDirectSound8* probe = nullptr;
    // A device that cannot be created is left out, so list indices count only the devices that can
    // be created.
    if (FAILED(DirectSoundCreate8(guid, &probe, nullptr))) return TRUE;
    release(probe);
    SoundDevice device{};
    device.has_guid = guid != nullptr;
    if (guid) device.guid = *guid;
    sys_copy_string(device.module, module ? module : "", sizeof device.module);
    sys_copy_string(device.description, description ? description : "", sizeof device.description);
    g_sound_devices.push_back(device);
    return TRUE;
}

void sound_detect_eax(ConfigSettings& settings)
{
    // Reset first, so a missing or failing device leaves EAX unavailable.
    settings.eax_available = 0;
    // The listed device itself, by its GUID: counting a new enumeration would skip the devices
    // that could not be created and probe another one.
    IDirectSound8* sound = create_device(settings.audio_device);
    if (!sound) return;
    settings.eax_available = listener_has_eax(sound);
    release(sound);
}

int sound_eax_level(IDirectSound8* device)
{
    EAXListener listener;
    audio_eax_create(device, k_probe_bits, k_probe_rate, listener);
    // The global g_eax_level counts only when audio_eax_create gave the listener a property set.
    int level = listener.property_set ? g_eax_level : EAX_LEVEL_NONE;
    listener.Release();
    return level;
}

void sound_refresh(WndTP_Sound& page, bool mark)
{
    if (mark) tab_page_mark_changed(page);
    ConfigSettings& s = g_cfg_settings;
    std::vector<std::string> names;
    for (const SoundDevice& device : g_sound_devices)
        names.push_back(device.description);
    // The placeholder keeps the combo from being empty; g_sound_devices stays empty, so
    // create_device still returns null.
    if (names.empty()) names.push_back("none");
    dlg_fill_combo(CFG_SND_DEVICE, page.hwnd, names);
    dlg_set_combo_selection(CFG_SND_DEVICE, page.hwnd, s.audio_device);
    // The order matters here: reverb is dropped without EAX before the software-buffer rule reads
    // it.
    if (!s.eax_available) s.reverb = 0;
    dlg_enable_control(CFG_SND_EAX, page.hwnd, s.eax_available);
    // The reverb needs the sound buffers where the EAX hardware is.
    if (s.reverb) s.force_software_sound_buffer = 0;
    dlg_enable_control(CFG_SND_SOFTWARE_BUFFERS, page.hwnd, !s.reverb);
    // Checks are set after the adjustments above, so they show the adjusted values.
    for (const SoundCheck& check : k_checks)
        page.SetCheck(check.id, check.field(s) != 0);
    set_volume_bar(page.bgm, s.bgm_volume);
    set_volume_bar(page.sfx, s.effect_volume);
}

void sound_on_command(WndTP_Sound& page, WORD code, int id)
{
    if (id == CFG_SND_DEVICE && code == CBN_SELCHANGE) {
        // The new selection is stored, then EAX is re-probed on that device and the page is
        // redrawn and marked changed.
        dlg_get_combo_selection(id, page.hwnd, g_cfg_settings.audio_device);
        dlg_set_combo_selection(id, page.hwnd, g_cfg_settings.audio_device);
        sound_detect_eax(g_cfg_settings);
        sound_refresh(page, true);
        return;
    }
    if (code != BN_CLICKED) return;
    if (const SoundCheck* check = check_of(id)) {
        std::uint8_t& field = check->field(g_cfg_settings);
        // Toggles between 0 and 1.
        field = !field;
        tab_page_set_check_dirty(field != 0, id, page, true);
        // Only these two switches change other controls. For example, ticking EAX sets reverb to
        // 1, and the refresh then clears force_software_sound_buffer and greys its box.
        if (id == CFG_SND_EAX || id == CFG_SND_SOFTWARE_BUFFERS) sound_refresh(page, true);
        return;
    }
    if (id == CFG_SND_CLEAR_RECORDS || id == CFG_SND_CLEAR_STORY_RECORDS)
        sound_delete_record(page, id == CFG_SND_CLEAR_STORY_RECORDS);
}

void sound_on_hscroll(WndTP_Sound& page, HWND bar)
{
    // A position from 0 to k_volume_max, as set_volume_bar ranged it.
    const auto position = static_cast<std::uint32_t>(SendMessageA(bar, TBM_GETPOS, 0, 0));
    if (bar == page.bgm)
        g_cfg_settings.bgm_volume = position;
    else if (bar == page.sfx)
        g_cfg_settings.effect_volume = position;
    else
        return;
    // Reached only for the page's own two bars.
    tab_page_mark_changed(page);
}

void sound_delete_record(WndTP_Sound& page, bool story_mode)
{
    const char* name = story_mode ? "record.ta2" : "record.ta";
    const char* question = story_mode ? "Deleting Time Attack data for story mode.\r\nContinue?"
                                      : "Deleting Time Attack data.\r\nContinue?";
    if (MessageBoxA(page.hwnd, question, CFG_TITLE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Remote storage is used only when it is available and already holds the file; otherwise the
    // local copy under the user path is deleted.
    bool deleted = ini_remote_available() && g_remote_storage->FileExists(name)
                       ? g_remote_storage->FileDelete(name)
                       : delete_local_file(sys_user_file_path(name));
    if (deleted)
        MessageBoxA(page.hwnd, "Deleted.", CFG_TITLE, MB_OK | MB_ICONINFORMATION);
    else
        MessageBoxA(page.hwnd, "Could not delete the file.", CFG_TITLE, MB_OK | MB_ICONERROR);
}

LRESULT link_static_proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    return link_static(0, control, message, wparam, lparam);
}

LRESULT link_static_proc2(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    return link_static(1, control, message, wparam, lparam);
}
