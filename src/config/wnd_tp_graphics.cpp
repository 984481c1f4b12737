/*
 * Runs the Graphics page of the settings dialog: each edit writes g_cfg_settings, and
 * graphics_refresh then rebuilds the page from that record and the adapter enumeration it holds.
 * The tables k_checks and k_lists tie control ids to record fields, so one accessor serves both
 * showing a value and storing a change. A refresh runs in a fixed order: clamp the selection, fill
 * the combos while clamping their positions into renderer values, then select positions, apply
 * capability rules and set check boxes, each step reading what the one before settled.
 */
#include "config/app_entry.h"
#include "config/cfg_resource.h"
#include "config/sysinfo.h"
#include "config/wnd_tp_pages.h"
#include "platform/win_kernel.h"
#include "platform/win_shell.h"
#include "platform/win_user.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

// Kept in descending order with "None" last, because frame_rate_choice returns the first entry the
// floor reaches; the combo lists them in this order, so a combo index is a table index.
const FrameRateChoice g_graphics_frame_rates[4] = {{"12", 12}, {"10", 10}, {"5", 5}, {"None", 1}};
// fill_lists offers the first two, or all three when the device can filter trilinearly, so a
// filter position is an index here.
const char* const g_graphics_filter_names[3] = {"Point", "Bilinear", "Trilinear"};

namespace {

// A trackbar position times this is the stored value, e.g. position 8 gives 5000; showing a stored
// value divides, so one between steps shows rounded down.
constexpr std::uint32_t k_gamma_step = 625; // the slider's 0..10000 in 16 steps
constexpr int k_gamma_steps = 16;
// The blood trackbar runs 0..2, and its position is stored as the level itself.
constexpr int k_blood_levels = 2;
// Desktop bits per pixel that count as 32-bit when windowed mode takes the desktop's depth.
constexpr int k_desktop_32bit = 32;
// Index of "None", 3: the last entry, and the upper bound any frame-rate selection is clamped to.
constexpr std::uint32_t k_frame_rate_none = std::size(g_graphics_frame_rates) - 1;

// A check box of the page and the switch it shows; an inverted box is checked while it is off.
struct GraphicsCheck {
    int id;
    // Returns the byte inside the given record, so the table can both read a switch and flip it.
    std::uint8_t& (*field)(ConfigSettings&);
    // E.g. CFG_GFX_FULL_SCREEN shows `windowed`, so its box is checked while `windowed` is 0.
    bool inverted;
};
// check_of searches this table and set_checks walks it; ids found here are handled by flip_check,
// all others by the switch in graphics_on_command.
const GraphicsCheck k_checks[] = {
    {CFG_GFX_GAMMA_ACTIVE, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.gamma_enable; }, false},
    {CFG_GFX_FULL_SCREEN, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.windowed; }, true},
    {CFG_GFX_32BIT, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.back_buffer_32bit; }, false},
    {CFG_GFX_FPS, [](ConfigSettings& s) -> std::uint8_t& { return s.show_fps; }, false},
    {CFG_GFX_WIND, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.wind_vs; }, false},
    {CFG_GFX_WATER, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.water_vs; }, false},
    {CFG_GFX_CLOUD, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.cloud_vs; }, false},
    {CFG_GFX_POINT_LIGHT, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.point_light_vs; },
     false},
    {CFG_GFX_HEAT, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.fire_blur; }, false},
    {CFG_GFX_HARDWARE_VS, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.force_software_vp; },
     true},
    {CFG_GFX_VSYNC, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.wait_vsync; }, false},
    {CFG_GFX_SORT_ALPHA, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.sort_alpha_texture; },
     false},
    {CFG_GFX_COMPRESSED, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.compressed_texture; },
     false},
    {CFG_GFX_LOW_RES_TEXTURES, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.low_reso_texture; },
     false},
    {CFG_GFX_LOW_SHADOW_DEPTH, [](ConfigSettings& s) -> std::uint8_t& { return s.render_shadow; }, true},
    {CFG_GFX_LOW_RES_SHADOW, [](ConfigSettings& s) -> std::uint8_t& { return s.low_reso_shadow; }, false},
    {CFG_GFX_BUMP, [](ConfigSettings& s) -> std::uint8_t& { return s.dp3_bump; }, false},
    {CFG_GFX_HIGH_RES_TEXT, [](ConfigSettings& s) -> std::uint8_t& { return s.high_reso_text; }, false},
    {CFG_GFX_MIPMAP, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.mipmap; }, false},
};

// Linear search; nullptr for an id not in the table, which lets graphics_on_command go on to its
// other buttons.
const GraphicsCheck* check_of(int id)
{
    for (const GraphicsCheck& check : k_checks)
        if (check.id == id) return &check;
    return nullptr;
}

bool checked(const GraphicsCheck& check)
{
    // The inequality acts as exclusive or: field 1 and not inverted gives checked, field 0 and
    // inverted also gives checked, field 1 and inverted gives unchecked.
    return (check.field(g_cfg_settings) != 0) != check.inverted;
}

// A combo whose selection is a list position of the record.
struct GraphicsList {
    int id;
    std::uint32_t& (*position)(ConfigSettings&);
};
// select_positions shows each field as its combo's selection, and on_list_change writes a new
// selection straight into the field.
const GraphicsList k_lists[] = {
    {CFG_GFX_ADAPTER, [](ConfigSettings& s) -> std::uint32_t& { return s.renderer.adapter; }},
    {CFG_GFX_DEVICE,
     [](ConfigSettings& s) -> std::uint32_t& {
         // device_type is reached through a cast to std::uint32_t& so it fits the table's accessor
         // type.
         return reinterpret_cast<std::uint32_t&>(s.renderer.device_type);
     }},
    {CFG_GFX_RESOLUTION, [](ConfigSettings& s) -> std::uint32_t& { return s.mode_position; }},
    {CFG_GFX_REFRESH, [](ConfigSettings& s) -> std::uint32_t& { return s.refresh_position; }},
    {CFG_GFX_SAMPLES, [](ConfigSettings& s) -> std::uint32_t& { return s.sample_position; }},
    {CFG_GFX_FILTER, [](ConfigSettings& s) -> std::uint32_t& { return s.filter_position; }},
    {CFG_GFX_ANISOTROPY, [](ConfigSettings& s) -> std::uint32_t& { return s.anisotropy_position; }},
};

// Formats one or two unsigned values into a 64-byte buffer, truncating longer text; `b` is always
// passed, and a format with one conversion ignores it.
std::string format_text(const char* format, unsigned a, unsigned b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The sample counts the mode offers in the current window mode.
std::vector<std::uint32_t> sample_counts(const DisplayModeInfo& mode)
{
    // The windowed or the full-screen table is used depending on the current window mode, so
    // toggling full screen can change the sample list.
    const std::uint8_t* table =
        g_cfg_settings.renderer.windowed ? mode.multisample_windowed : mode.multisample_fullscreen;
    std::vector<std::uint32_t> counts;
    // The table is indexed by sample count and counts start at 2; a nonzero entry puts that count
    // in the list, whose position p is entry p-1 behind "None".
    for (std::uint32_t count = 2; count < D3D_ENUM_MULTISAMPLE; ++count)
        if (table[count]) counts.push_back(count);
    return counts;
}

bool desktop_is_32bit()
{
    // The screen's DC is released before returning, whatever the depth.
    HDC screen = GetDC(nullptr);
    int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits == k_desktop_32bit;
}

// The lists of the enumeration and what the chosen positions store in the renderer settings.
void fill_lists(HWND page, const AdapterEnumeration& e, const DeviceTypeInfo& device,
                const DisplayModeInfo& mode, const RendererSettings& caps)
{
    ConfigSettings& s = g_cfg_settings;
    RendererSettings& r = s.renderer;
    std::vector<std::string> texts;
    for (std::uint32_t a = 0; a < e.adapter_count; ++a)
        texts.push_back(e.adapters[a].identifier.Description);
    dlg_fill_combo(CFG_GFX_ADAPTER, page, texts);
    texts.clear();
    // Lists the device types of the selected adapter, so r.adapter must already be clamped, which
    // graphics_refresh does before calling this.
    for (std::uint32_t t = 0; t < e.adapters[r.adapter].device_type_count; ++t)
        texts.push_back(e.adapters[r.adapter].device_types[t].name);
    dlg_fill_combo(CFG_GFX_DEVICE, page, texts);
    texts.clear();
    for (std::uint32_t m = 0; m < device.mode_count; ++m)
        texts.push_back(format_text("%u x %u", device.modes[m].width, device.modes[m].height));
    dlg_fill_combo(CFG_GFX_RESOLUTION, page, texts);

    // Every position is clamped to its list before it is read: a new mode may have fewer rates.
    r.back_buffer_width = mode.width;
    r.back_buffer_height = mode.height;
    // At most D3D_ENUM_REFRESH_SLOTS rates are offered even if the mode reports more.
    const std::uint32_t rates = std::min(mode.refresh_count, D3D_ENUM_REFRESH_SLOTS);
    // Position 0 is "Default", so valid positions are 0..rates.
    s.refresh_position = std::min(s.refresh_position, rates);
    // Position p above 0 names rate p-1: with rates {60, 75}, position 2 stores 75; "Default"
    // stores 0.
    r.refresh_rate = s.refresh_position == 0 ? 0 : mode.refresh_rates[s.refresh_position - 1];
    texts = {"Default"};
    for (std::uint32_t i = 0; i < rates; ++i)
        texts.push_back(format_text("%u Hz", mode.refresh_rates[i]));
    dlg_fill_combo(CFG_GFX_REFRESH, page, texts);

    const std::vector<std::uint32_t> counts = sample_counts(mode);
    // E.g. counts {2, 4, 8} and stored position 5: the position becomes 3 and multisample_type 8;
    // with no counts only "None" (0) remains.
    s.sample_position = std::min<std::uint32_t>(s.sample_position, std::uint32_t(counts.size()));
    r.multisample_type = s.sample_position == 0 ? 0 : counts[s.sample_position - 1];
    texts = {"None"};
    for (std::uint32_t count : counts)
        texts.push_back(format_text("%u samples", count));
    dlg_fill_combo(CFG_GFX_SAMPLES, page, texts);

    // Three filters with trilinear capability, else two; positions then run 0..filters-1 and equal
    // the filter index.
    const std::uint32_t filters = caps.caps_trilinear_filtering ? 3 : 2;
    s.filter_position = std::min(s.filter_position, filters - 1);
    r.texture_filter = s.filter_position;
    dlg_fill_combo(CFG_GFX_FILTER, page, {g_graphics_filter_names, g_graphics_filter_names + filters});

    // Anisotropy is offered only when the device allows more than 1 and the filter is not point;
    // otherwise `most` is 1 and the list holds "none" alone.
    const std::uint32_t most = caps.max_anisotropy > 1 && r.texture_filter != 0 ? caps.max_anisotropy : 1;
    s.anisotropy_position = std::min(s.anisotropy_position, most - 1);
    // Position p above 0 stores p+1 because the list starts at 2 samples: position 3 stores 4;
    // "none" stores 0.
    r.anisotropy = s.anisotropy_position == 0 ? 0 : s.anisotropy_position + 1;
    texts = {"none"};
    // Labels use 4 taps per sample for bilinear and 8 otherwise, e.g. bilinear with k 4 reads
    // "16-tap (4 samples)"; k runs 2..most, so positions run 0..most-1 as clamped above.
    const std::uint32_t taps_per_sample = r.texture_filter == 1 ? 4 : 8;
    for (std::uint32_t k = 2; k <= most; ++k)
        texts.push_back(format_text("%u-tap (%u samples)", k * taps_per_sample, k));
    dlg_fill_combo(CFG_GFX_ANISOTROPY, page, texts);
}

// The first choice the floor reaches, else "None".
std::uint32_t frame_rate_choice(std::int32_t floor)
{
    // E.g. floor 11 gives index 1 ("10"); floor 3 reaches none of 12, 10 and 5 and gives "None".
    // The stored value of each choice maps back to that choice.
    for (std::uint32_t i = 0; i < k_frame_rate_none; ++i)
        if (floor >= g_graphics_frame_rates[i].value) return i;
    return k_frame_rate_none;
}

void fill_sliders(WndTP_Graphics& page)
{
    std::vector<std::string> texts;
    for (const FrameRateChoice& choice : g_graphics_frame_rates)
        texts.push_back(choice.text);
    // Filled in table order so the combo index matches g_graphics_frame_rates.
    dlg_fill_combo(CFG_GFX_FRAME_RATE, page.hwnd, texts);
    SendMessageA(page.gamma, TBM_SETRANGE, TRUE, MAKELPARAM(0, k_gamma_steps));
    // The stored 0..10000 is shown on a 0..16 trackbar by dividing by the step.
    SendMessageA(page.gamma, TBM_SETPOS, TRUE, LPARAM(g_cfg_settings.gamma_slider / k_gamma_step));
    SendMessageA(page.blood, TBM_SETRANGE, TRUE, MAKELPARAM(0, k_blood_levels));
    SendMessageA(page.blood, TBM_SETPOS, TRUE, g_cfg_settings.bloody_effect_level);
}

void show_notes(HWND page, const DeviceTypeInfo& device)
{
    std::string notes;
    if (!device.vs_11) notes += "Cannot find Hardware Vertex Shader (v1.1). Speed is not optimized.\r\n";
    if (g_cfg_settings.renderer.old_driver) notes += "Driver update recommended.\r\n";
    // The override note appears only when neither warning applies.
    if (notes.empty())
        notes =
            "Anti-alias and filter settings are being overridden\nby current screen properties and/or video "
            "card settings.";
    SetDlgItemTextA(page, CFG_GFX_NOTES, notes.c_str());
}

// What the device and the window mode allow.
void apply_capabilities(HWND page, const DeviceTypeInfo& device, const DisplayModeInfo& mode,
                        const RendererSettings& caps)
{
    ConfigSettings& s = g_cfg_settings;
    RendererSettings& r = s.renderer;
    // The hardware vertex-shader box is usable only with both hardware T&L and vertex shader 1.1.
    dlg_enable_control(CFG_GFX_HARDWARE_VS, page, device.hw_tnl && device.vs_11);
    dlg_enable_control(CFG_GFX_LOW_RES_SHADOW, page, s.render_shadow == 1);
    dlg_enable_control(CFG_GFX_COMPRESSED, page, mode.tex_dxt1 || mode.tex_dxt3);
    dlg_enable_control(CFG_GFX_BUMP, page, caps.caps_dot_product_bump);
    // Without the capability the switch is cleared in the record, so set_checks, called after
    // this, shows it unchecked.
    if (!caps.caps_dot_product_bump) s.dp3_bump = 0;
    // In windowed mode gamma is forced off and the back buffer takes the desktop's depth, and both
    // boxes are disabled below.
    if (r.windowed) {
        r.gamma_enable = 0;
        r.back_buffer_32bit = desktop_is_32bit();
    }
    dlg_enable_control(CFG_GFX_32BIT, page, !r.windowed && caps.caps_32bit_display_mode);
    dlg_enable_control(CFG_GFX_GAMMA_ACTIVE, page, !r.windowed && caps.caps_fullscreen_gamma);
}

void select_positions(HWND page)
{
    // Positions were clamped in fill_lists, so each selection exists in its freshly filled combo.
    for (const GraphicsList& list : k_lists)
        dlg_set_combo_selection(list.id, page, list.position(g_cfg_settings));
    dlg_set_combo_selection(CFG_GFX_FRAME_RATE, page, frame_rate_choice(g_cfg_settings.frame_rate_min));
}

void set_checks(WndTP_Graphics& page, const DeviceTypeInfo& device)
{
    for (const GraphicsCheck& check : k_checks)
        page.SetCheck(check.id, checked(check));
    // Without shader hardware the box is unchecked whatever the setting.
    if (!(device.hw_tnl && device.vs_11)) page.SetCheck(CFG_GFX_HARDWARE_VS, false);
    page.SetCheck(CFG_GFX_BLOOD_CHECK, g_cfg_settings.bloody_effect_level != 0);
}

// A switch of the check-box table flipped, its box set and the change marked.
void flip_check(WndTP_Graphics& page, const GraphicsCheck& check)
{
    std::uint8_t& field = check.field(g_cfg_settings);
    field = !field;
    tab_page_set_check_dirty(checked(check), check.id, page, true);
}

using PresetFunction = void (*)(ConfigSettings&);
// Maps a preset button to its preset; nullptr for any other id, so graphics_on_command goes on to
// its other cases.
PresetFunction preset_of(int id)
{
    switch (id) {
    case CFG_GFX_PRESET_NORMAL:
        return &cfg_preset_normal;
    case CFG_GFX_PRESET_HIGH:
        return &cfg_preset_high_definition;
    case CFG_GFX_PRESET_LIGHTEST:
        return &cfg_preset_lightest;
    case CFG_GFX_PRESET_LIGHT:
        return &cfg_preset_light;
    default:
        return nullptr;
    }
}

void on_list_change(WndTP_Graphics& page, int id)
{
    if (id == CFG_GFX_FRAME_RATE) {
        std::uint32_t choice = 0;
        dlg_get_combo_selection(id, page.hwnd, choice);
        // A selection beyond the table is clamped to "None" and written back to the combo before
        // its value is stored.
        choice = std::min(choice, k_frame_rate_none);
        dlg_set_combo_selection(id, page.hwnd, choice);
        g_cfg_settings.frame_rate_min = g_graphics_frame_rates[choice].value;
        graphics_refresh(page, true);
        return;
    }
    for (const GraphicsList& list : k_lists) {
        if (list.id != id) continue;
        // The selection goes straight into the record's position; graphics_refresh then clamps it
        // and refills the lists that depend on it, e.g. a new adapter brings its own device types
        // and modes.
        std::uint32_t& position = list.position(g_cfg_settings);
        dlg_get_combo_selection(id, page.hwnd, position);
        dlg_set_combo_selection(id, page.hwnd, position);
        graphics_refresh(page, true);
    }
}

} // namespace

INT_PTR graphics_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The template dispatches to this page's init, command and trackbar handlers.
    return tab_page_dialog_proc<WndTP_Graphics, graphics_on_init, graphics_on_command, graphics_on_hscroll>(
        dialog, message, wparam, lparam);
}

void graphics_on_init(WndTP_Graphics& page)
{
    page.gamma = dlg_trackbar_with_zero_tic(CFG_GFX_GAMMA, page.hwnd);
    page.blood = dlg_trackbar_with_zero_tic(CFG_GFX_BLOOD, page.hwnd);
    // The level's trackbar appears once blood is on; the game may set a level above 1.
    const bool levels = g_cfg_settings.bloody_effect_level != 0;
    // Either the on/off box or the level trackbar with its labels is shown, chosen from the level
    // at initialisation.
    page.ShowControl(CFG_GFX_BLOOD_CHECK, !levels);
    for (int id : {CFG_GFX_BLOOD, CFG_GFX_BLOOD_LABEL, CFG_GFX_BLOOD_MAX})
        page.ShowControl(id, levels);
    graphics_refresh(page, false);
}

void graphics_refresh(WndTP_Graphics& page, bool mark)
{
    if (mark) tab_page_mark_changed(page);
    ConfigSettings& s = g_cfg_settings;
    RendererSettings& r = s.renderer;
    const AdapterEnumeration& e = s.enumeration;
    // The adapter, device type and mode position are clamped against the enumeration before any of
    // them indexes it below.
    d3d_clamp_selection(r.adapter, r.device_type, e, s.mode_position);
    // Without adapters only the marking above happens; nothing is indexed or filled.
    if (e.adapter_count == 0) return;
    // The game keeps these settings only on the adapter they name.
    r.device_identifier = e.adapters[r.adapter].identifier.DeviceIdentifier;
    const DeviceTypeInfo& device = e.adapters[r.adapter].device_types[r.device_type];
    const DisplayModeInfo& mode = device.modes[s.mode_position];
    // A fresh record filled from the device's capabilities, read only as capability flags and
    // never stored.
    RendererSettings caps{};
    d3d_settings_from_caps(device, caps, mode, device.caps);
    // fill_lists must run before select_positions, which reads the positions it clamped, and
    // apply_capabilities before set_checks, which shows what it changed.
    fill_lists(page.hwnd, e, device, mode, caps);
    fill_sliders(page);
    show_notes(page.hwnd, device);
    select_positions(page.hwnd);
    apply_capabilities(page.hwnd, device, mode, caps);
    set_checks(page, device);
}

void graphics_on_command(WndTP_Graphics& page, WORD code, int id)
{
    // Presets are checked before the notification code, so any notification from a preset button
    // applies it.
    if (PresetFunction preset = preset_of(id)) {
        preset(g_cfg_settings);
        graphics_refresh(page, true);
        return;
    }
    if (code == CBN_SELCHANGE) {
        on_list_change(page, id);
        return;
    }
    if (code != BN_CLICKED) return;
    if (const GraphicsCheck* check = check_of(id)) {
        flip_check(page, *check);
        // These flips redo the whole page: e.g. full screen changes `windowed`, which picks the
        // sample table and enables gamma and 32-bit.
        if (id == CFG_GFX_FULL_SCREEN || id == CFG_GFX_32BIT || id == CFG_GFX_MIPMAP)
            graphics_refresh(page, true);
        // Inverted box: low-resolution shadows are offered only while render_shadow is 1.
        if (id == CFG_GFX_LOW_SHADOW_DEPTH)
            dlg_enable_control(CFG_GFX_LOW_RES_SHADOW, page.hwnd, g_cfg_settings.render_shadow == 1);
        return;
    }
    switch (id) {
    case CFG_GFX_BLOOD_CHECK:
        // The box toggles between off and level 1 only; higher levels come from the trackbar.
        g_cfg_settings.bloody_effect_level = g_cfg_settings.bloody_effect_level == 0 ? 1 : 0;
        tab_page_set_check_dirty(g_cfg_settings.bloody_effect_level != 0, id, page, true);
        break;
    case CFG_GFX_GAMMA_NORMAL:
        cfg_preset_gamma_normal(g_cfg_settings);
        graphics_refresh(page, true);
        break;
    case CFG_GFX_DXDIAG:
        graphics_run_dxdiag(page.hwnd);
        break;
    case CFG_GFX_SYSTEM_INFO:
        sysinfo_show(page.hwnd, sysinfo_sound_devices());
        break;
    default:
        break;
    }
}

void graphics_on_hscroll(WndTP_Graphics& page, HWND bar)
{
    // Gamma stores position times 625, so 16 gives 10000; blood stores the position as the level;
    // any other bar returns without marking.
    const auto position = static_cast<std::uint32_t>(SendMessageA(bar, TBM_GETPOS, 0, 0));
    if (bar == page.gamma)
        g_cfg_settings.gamma_slider = position * k_gamma_step;
    else if (bar == page.blood)
        g_cfg_settings.bloody_effect_level = std::uint8_t(position);
    else
        return;
    tab_page_mark_changed(page);
}

void graphics_run_dxdiag(HWND page)
{
    // The tool lives in the system folder on every system this program runs on (NT 5 and later).
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, sizeof folder);
    const std::string tool = std::string(folder) + "\\DXDIAG.EXE";
    // The message box owner is the main window when it exists, else none.
    HWND owner = g_cfg_main ? g_cfg_main->hwnd : nullptr;
    HINSTANCE started = ShellExecuteA(owner, "open", tool.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
    // ShellExecuteA returns a value above 32 on success; anything else means the tool did not
    // start.
    if (reinterpret_cast<std::intptr_t>(started) <= 32)
        MessageBoxA(page, "DXDIAG.EXE could not be started.", CFG_TITLE, MB_OK);
}
