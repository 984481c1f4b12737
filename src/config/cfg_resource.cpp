#include "config/cfg_resource.h"

#include "lowlv/input/input_settings.h"
#include "platform/win_dialog.h"
#include "platform/win_menu.h"
#include "platform/win_resource.h"

#include <array>
#include <cmath>
#include <iterator>

namespace {

// A pink disc with a white heart, drawn at any size so both icon sizes stay sharp.
IconImage draw_icon(int size)
{
    IconImage image{size, size, std::vector<std::uint32_t>(std::size_t(size) * size, 0)};
    const float centre = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x - centre) / (size * 0.47f), dy = (y - centre) / (size * 0.47f);
            if (dx * dx + dy * dy > 1.0f) continue;
            // The heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 < 0 at two thirds of the disc.
            float hx = dx * 1.6f, hy = -dy * 1.6f + 0.2f;
            float heart = std::pow(hx * hx + hy * hy - 1.0f, 3.0f) - hx * hx * hy * hy * hy;
            image.argb[std::size_t(y) * size + x] = heart < 0.0f ? 0xFFFFFFFF : 0xFFD8507A;
        }
    }
    return image;
}

// A pointing arrow: black edge, white inside, its tip the hotspot.
IconImage draw_cursor()
{
    constexpr int size = 32;
    IconImage image{size, size, std::vector<std::uint32_t>(size * size, 0)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x <= y * 2 / 3 && x < size; ++x) {
            bool edge = x == 0 || x == y * 2 / 3 || y == 19;
            image.argb[std::size_t(y) * size + x] = edge ? 0xFF000000 : 0xFFFFFFFF;
        }
    return image;
}

constexpr MenuItemTemplate k_outfit_items[] = {
    {g_cfg_outfits[0].name, g_cfg_outfits[0].command, 0, {}},
    {g_cfg_outfits[1].name, g_cfg_outfits[1].command, 0, {}},
    {g_cfg_outfits[2].name, g_cfg_outfits[2].command, 0, {}},
    {g_cfg_outfits[3].name, g_cfg_outfits[3].command, 0, {}},
    {g_cfg_outfits[4].name, g_cfg_outfits[4].command, 0, {}},
    {g_cfg_outfits[5].name, g_cfg_outfits[5].command, 0, {}},
    {g_cfg_outfits[6].name, g_cfg_outfits[6].command, 0, {}},
};
constexpr MenuItemTemplate k_menu_items[] = {
    {"&Talk", CFG_CMD_TALK, 0, {}},
    {nullptr, 0, MF_SEPARATOR, {}},
    {"Bring to &Front", CFG_CMD_TOPMOST, 0, {}},
    {"&Environment Settings", CFG_CMD_SETTINGS, 0, {}},
    {"&Change Outfit", 0, MF_POPUP, k_outfit_items},
    {nullptr, 0, MF_SEPARATOR, {}},
    {"E&xit", CFG_CMD_EXIT, 0, {}},
};
constexpr MenuItemTemplate k_menu[] = {{"&Menu", 0, MF_POPUP, k_menu_items}};

// The system report: the list's columns of 160 and 360 pixels fit its width at 96 dots per inch.
constexpr DialogItemTemplate k_sysinfo_items[] = {
    {"SysListView32", "", CFG_SYSINFO_LIST, WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 0, 7, 7, 306,
     200},
    {"BUTTON", "&Send to Clipboard", CFG_SYSINFO_CLIPBOARD, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 7,
     213, 80, 14},
    {"BUTTON", "E&xit", CFG_SYSINFO_EXIT, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 263, 213, 50, 14},
};
constexpr DWORD k_sysinfo_style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DialogTemplate k_sysinfo_dialog = {
    k_sysinfo_style, 0, 0, 0, 320, 234, "System Information", "Tahoma", 8, k_sysinfo_items};

// The balloon: the dialog's units give 320 x 95 pixels at 96 dots per inch, the edit the skin's
// text box (CFG_BALLOON_TEXT_BOX, 36 characters a row, five rows; longer lines break between
// words); the balloon is sized to its skin when placed and the edit put in that box.
constexpr DialogItemTemplate k_balloon_items[] = {
    {"EDIT", "", CFG_BALLOON_EDIT, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VISIBLE, 0, 19, 7, 145,
     44},
};
constexpr DialogTemplate k_balloon_dialog = {WS_POPUP,       0, 0, 0, 183, 59, "", "MS Shell Dlg", 9,
                                             k_balloon_items};

// Controls of the settings dialogs, by kind.
constexpr DWORD k_button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD k_check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD k_group = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD k_combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD k_label = WS_VISIBLE | SS_LEFT;
constexpr DWORD k_trackbar = WS_VISIBLE | WS_TABSTOP;
constexpr WORD k_no_id = 0xFFFF;

// The tab control fills the top (746 x 396 pixels at 96 dots per inch), the buttons sit below it.
constexpr DialogItemTemplate k_option_items[] = {
    {"BUTTON", "OK", CFG_OPTION_OK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 259, 266, 50, 14},
    {"BUTTON", "Cancel", CFG_OPTION_CANCEL, k_button, 0, 313, 266, 50, 14},
    {"BUTTON", "&Apply", CFG_OPTION_APPLY, k_button | WS_DISABLED, 0, 367, 266, 50, 14},
};
constexpr DialogTemplate k_option_dialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 427, 285, CFG_GAME_TITLE, "Tahoma", 8, k_option_items};

// The pages fill the tab control's display area, where they are moved.
constexpr DWORD k_page_style = WS_CHILD;

// Graphics: the presets and gamma on the left, the adapter's lists and the screen in the middle,
// the effect switches on the right. Every label has room for its text in the dialog's font, a
// static's text broken between words where it is taller than wide.
constexpr DialogItemTemplate k_graphics_items[] = {
    {"BUTTON", "Graphics", 1004, k_group, 0, 4, 2, 413, 222},
    {"BUTTON", "Basic Settings", 1038, k_group, 0, 10, 12, 132, 44},
    {"BUTTON", "Lightest", CFG_GFX_PRESET_LIGHTEST, k_button, 0, 16, 24, 52, 13},
    {"BUTTON", "Light", CFG_GFX_PRESET_LIGHT, k_button, 0, 72, 24, 66, 13},
    {"BUTTON", "Normal", CFG_GFX_PRESET_NORMAL, k_button, 0, 16, 39, 52, 13},
    {"BUTTON", "High-Definition", CFG_GFX_PRESET_HIGH, k_button, 0, 72, 39, 66, 13},
    {"BUTTON", "Gamma Correction", 1503, k_group, 0, 10, 60, 132, 46},
    {"BUTTON", "Active", CFG_GFX_GAMMA_ACTIVE, k_check, 0, 16, 72, 56, 10},
    {"BUTTON", "Normal", CFG_GFX_GAMMA_NORMAL, k_button, 0, 86, 70, 50, 13},
    {"msctls_trackbar32", "", CFG_GFX_GAMMA, k_trackbar, 0, 16, 86, 120, 14},
    {"STATIC", "Lower Processing Frame Rate", k_no_id, k_label, 0, 10, 110, 86, 18},
    {"COMBOBOX", "", CFG_GFX_FRAME_RATE, k_combo, 0, 98, 110, 44, 60},
    {"BUTTON", "DirectX Diagnostic Tool", CFG_GFX_DXDIAG, k_button, 0, 10, 132, 132, 13},
    {"BUTTON", "System Info", CFG_GFX_SYSTEM_INFO, k_button, 0, 10, 148, 132, 13},
    {"BUTTON", "Data Confirmation", CFG_GFX_DATA_CHECK, WS_TABSTOP | BS_PUSHBUTTON, 0, 10, 164, 132, 13},
    {"STATIC", "", CFG_GFX_NOTES, k_label, 0, 10, 164, 132, 56},
    {"STATIC", "Adapter", k_no_id, k_label, 0, 146, 14, 74, 10},
    {"COMBOBOX", "", CFG_GFX_ADAPTER, k_combo, 0, 222, 12, 70, 80},
    {"STATIC", "Device", k_no_id, k_label, 0, 146, 30, 74, 10},
    {"COMBOBOX", "", CFG_GFX_DEVICE, k_combo, 0, 222, 28, 70, 80},
    {"STATIC", "Resolution", k_no_id, k_label, 0, 146, 46, 74, 10},
    {"COMBOBOX", "", CFG_GFX_RESOLUTION, k_combo, 0, 222, 44, 70, 120},
    {"STATIC", "Refresh Rate", k_no_id, k_label, 0, 146, 62, 74, 10},
    {"COMBOBOX", "", CFG_GFX_REFRESH, k_combo, 0, 222, 60, 70, 80},
    {"STATIC", "FSAA Type", k_no_id, k_label, 0, 146, 78, 74, 10},
    {"COMBOBOX", "", CFG_GFX_SAMPLES, k_combo, 0, 222, 76, 70, 80},
    {"STATIC", "Texture Filter", k_no_id, k_label, 0, 146, 94, 74, 10},
    {"COMBOBOX", "", CFG_GFX_FILTER, k_combo, 0, 222, 92, 70, 60},
    {"STATIC", "Anisotropic Filter", k_no_id, k_label, 0, 146, 110, 74, 10},
    {"COMBOBOX", "", CFG_GFX_ANISOTROPY, k_combo, 0, 222, 108, 70, 80},
    {"BUTTON", "Full Screen", CFG_GFX_FULL_SCREEN, k_check, 0, 146, 128, 146, 10},
    {"BUTTON", "32-bit Textures", CFG_GFX_32BIT, k_check, 0, 146, 140, 146, 10},
    {"BUTTON", "FPS Display", CFG_GFX_FPS, k_check, 0, 146, 152, 146, 10},
    {"BUTTON", "Blood Effects", CFG_GFX_BLOOD_CHECK, k_check, 0, 146, 164, 146, 10},
    {"STATIC", "Blood Effects", CFG_GFX_BLOOD_LABEL, k_label, 0, 146, 165, 56, 10},
    {"msctls_trackbar32", "", CFG_GFX_BLOOD, k_trackbar, 0, 204, 163, 54, 14},
    {"STATIC", "Max", CFG_GFX_BLOOD_MAX, k_label, 0, 260, 165, 30, 10},
    {"BUTTON", "Enable V-Sync", CFG_GFX_VSYNC, k_check, 0, 146, 180, 146, 10},
    {"BUTTON", "Mipmapping", CFG_GFX_MIPMAP, k_check, 0, 146, 192, 146, 10},
    {"BUTTON", "Increase Text Resolution", CFG_GFX_HIGH_RES_TEXT, k_check, 0, 146, 204, 146, 10},
    {"BUTTON", "Wind Effects", CFG_GFX_WIND, k_check, 0, 296, 14, 116, 10},
    {"BUTTON", "Water Effects", CFG_GFX_WATER, k_check, 0, 296, 26, 116, 10},
    {"BUTTON", "Cloud Shadows", CFG_GFX_CLOUD, k_check, 0, 296, 38, 116, 10},
    {"BUTTON", "Point Light", CFG_GFX_POINT_LIGHT, k_check, 0, 296, 50, 116, 10},
    {"BUTTON", "Heat Shimmer Effects", CFG_GFX_HEAT, k_check, 0, 296, 62, 116, 10},
    {"BUTTON", "Hardware Vertex Shader", CFG_GFX_HARDWARE_VS, k_check, 0, 296, 74, 116, 10},
    {"BUTTON", "Z-sort Polygons with Alpha", CFG_GFX_SORT_ALPHA, k_check, 0, 296, 86, 116, 10},
    {"BUTTON", "Compressed Textures", CFG_GFX_COMPRESSED, k_check, 0, 296, 98, 116, 10},
    {"BUTTON", "Low-Resolution Textures", CFG_GFX_LOW_RES_TEXTURES, k_check, 0, 296, 110, 116, 10},
    {"BUTTON", "Lower Boss Shadow Depth", CFG_GFX_LOW_SHADOW_DEPTH, k_check, 0, 296, 122, 116, 10},
    {"BUTTON", "Lower Boss Shadow Res.", CFG_GFX_LOW_RES_SHADOW, k_check, 0, 296, 134, 116, 10},
    {"BUTTON", "Boss Inner Bump Mapping", CFG_GFX_BUMP, k_check, 0, 296, 146, 116, 10},
};
constexpr DialogTemplate k_graphics_dialog = {k_page_style, 0,  0,        0, 421,
                                              227,          "", "Tahoma", 8, k_graphics_items};

// Input Assignments: a line per row (its button, then its keyboard, game pad and mouse slots),
// the presets (under their title, in two rows), options and fixed keys on the right, the two long
// texts along the bottom. The row buttons take their labels from the default preset when the page
// opens.
constexpr short k_row_top = 12;
constexpr short k_row_pitch = 9;
constexpr short k_row_height = 8;
constexpr short k_slot_x[3] = {88, 152, 214}; // keyboard, game pad, mouse
constexpr short k_slot_width = 60;

constexpr DialogItemTemplate k_control_fixed[] = {
    {"STATIC", "Keyboard", k_no_id, k_label, 0, k_slot_x[0], 2, k_slot_width, 9},
    {"STATIC", "Game Pad", k_no_id, k_label, 0, k_slot_x[1], 2, k_slot_width, 9},
    {"STATIC", "Mouse", k_no_id, k_label, 0, k_slot_x[2], 2, k_slot_width, 9},
    {"STATIC", "Standard Settings/Default Key Assignments", k_no_id, k_label, 0, 280, 2, 136, 17},
    {"COMBOBOX", "", CFG_KEY_PRESET, k_combo, 0, 280, 20, 136, 80},
    {"BUTTON", "Save", CFG_KEY_SAVE, k_button, 0, 280, 36, 66, 13},
    {"BUTTON", "Cancel", CFG_KEY_DELETE, k_button, 0, 350, 36, 66, 13},
    {"BUTTON", "Digitize Analog Input", CFG_KEY_PAD_ANALOG, k_check, 0, 280, 56, 136, 10},
    {"BUTTON", "Double-Tap to Dash", CFG_KEY_DASH, k_check, 0, 280, 68, 136, 10},
    {"BUTTON", "Hold Attack for Magic", CFG_KEY_ATTACK_MAGIC, k_check, 0, 280, 80, 136, 10},
    {"BUTTON", "Always Dash Once Able", CFG_KEY_ALWAYS_DASH, k_check, 0, 280, 92, 136, 10},
    {"BUTTON", "Fixed Function Keys", 1103, k_group, 0, 280, 110, 136, 50},
    {"STATIC", "ESC Key - Menu", k_no_id, k_label, 0, 286, 122, 126, 9},
    {"STATIC", "Cursor Keys - Movement", k_no_id, k_label, 0, 286, 134, 126, 9},
    {"STATIC", "Mouse Wheel - Switch Bracelets", k_no_id, k_label, 0, 286, 146, 126, 9},
    {"BUTTON", "Always use the left and right mouse buttons for confirm and cancel.", CFG_KEY_MOUSE_OK_CANCEL,
     k_check, 0, 6, 198, 410, 10},
    {"STATIC", "*Some keyboards are unable to process 3 or more keys pressed at once.", k_no_id, k_label, 0,
     6, 212, 410, 9},
};

constexpr short row_top(int row)
{
    return short(k_row_top + k_row_pitch * row);
}

// Slot s in its column, on the line of the row that owns it; "Mouse Movement" is the mouse's.
constexpr DialogItemTemplate slot_item(int slot)
{
    int column = 0, row = slot;
    if (slot == MOUSE_DIR) {
        column = 2;
    } else if (slot >= MOUSE_ACTION) {
        column = 2, row = slot - MOUSE_ACTION;
    } else if (slot >= PAD_ACTION) {
        column = 1, row = slot - PAD_ACTION;
    }
    return {"STATIC",
            "",
            WORD(CFG_KEY_SLOT_FIRST + slot),
            k_label,
            0,
            k_slot_x[column],
            row_top(row),
            k_slot_width,
            k_row_height};
}

constexpr auto k_control_items = [] {
    std::array<DialogItemTemplate, std::size(k_control_fixed) + CFG_KEY_ROWS + KEY_SLOT_COUNT> items{};
    std::size_t n = 0;
    for (const DialogItemTemplate& item : k_control_fixed)
        items[n++] = item;
    for (int row = 0; row < CFG_KEY_ROWS; ++row)
        items[n++] = {"BUTTON", "",          WORD(CFG_KEY_ROW_FIRST + row), k_button, 0, 6, row_top(row),
                      78,       k_row_height};
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        items[n++] = slot_item(slot);
    return items;
}();
constexpr DialogTemplate k_control_dialog = {k_page_style, 0,  0,        0, 421,
                                             227,          "", "Tahoma", 8, k_control_items};

// Input Settings: the game pad's switches and dead zone, and beside them the frame of the stick's
// picture, which the page draws itself.
constexpr DialogItemTemplate k_input_items[] = {
    {"BUTTON", "Input Settings", 1200, k_group, 0, 10, 8, 300, 132},
    {"BUTTON", "Use Game Pad", CFG_INP_GAME_PAD, k_check, 0, 18, 22, 140, 10},
    {"BUTTON", "Use Force Feedback", CFG_INP_FORCE_FEEDBACK, k_check, 0, 18, 36, 140, 10},
    {"BUTTON", "Vibration Test", CFG_INP_VIBRATION_TEST, k_button, 0, 18, 52, 80, 14},
    {"STATIC", "Input Threshold", CFG_INP_THRESHOLD_LABEL, k_label, 0, 18, 80, 140, 10},
    {"msctls_trackbar32", "", CFG_INP_THRESHOLD, k_trackbar, 0, 18, 92, 140, 14},
    {"BUTTON", "Reset", CFG_INP_RESET, k_button, 0, 18, 112, 50, 14},
    {"STATIC", "", CFG_INP_STICK, SS_BLACKFRAME, 0, 200, 22, 96, 104},
};
constexpr DialogTemplate k_input_dialog = {k_page_style, 0, 0, 0, 421, 227, "", "Tahoma", 8, k_input_items};

// Sound: the device and its switches, the record deletion, and the notice with its links.
constexpr DialogItemTemplate k_sound_items[] = {
    {"BUTTON", "Sound", 1050, k_group, 0, 10, 8, 240, 136},
    {"STATIC", "Device", k_no_id, k_label, 0, 18, 22, 40, 10},
    {"COMBOBOX", "", CFG_SND_DEVICE, k_combo, 0, 60, 20, 182, 80},
    {"STATIC", "BGM Volume", k_no_id, k_label, 0, 18, 40, 60, 10},
    {"msctls_trackbar32", "", CFG_SND_BGM_VOLUME, k_trackbar, 0, 80, 38, 162, 14},
    {"STATIC", "SFX Volume", k_no_id, k_label, 0, 18, 58, 60, 10},
    {"msctls_trackbar32", "", CFG_SND_SFX_VOLUME, k_trackbar, 0, 80, 56, 162, 14},
    {"BUTTON", "Play BGM", CFG_SND_PLAY_BGM, k_check, 0, 18, 78, 100, 10},
    {"BUTTON", "Play SFX", CFG_SND_PLAY_SFX, k_check, 0, 18, 92, 100, 10},
    {"BUTTON", "EAX 2.0", CFG_SND_EAX, k_check, 0, 18, 106, 100, 10},
    {"BUTTON", "Force Sound Buffer Into System Memory", CFG_SND_SOFTWARE_BUFFERS, k_check, 0, 18, 120, 224,
     10},
    {"BUTTON", "Other", 1522, k_group, 0, 10, 150, 240, 70},
    {"BUTTON", "Clear Time Attack Records", CFG_SND_CLEAR_RECORDS, k_button, 0, 18, 164, 200, 14},
    {"BUTTON", "Clear Time Attack Records From Story Mode", CFG_SND_CLEAR_STORY_RECORDS, k_button, 0, 18, 184,
     200, 14},
    {"STATIC", CFG_GAME_TITLE, k_no_id, k_label, 0, 258, 12, 158, 10},
    {"STATIC", "A 3-D action role-playing game.", k_no_id, k_label, 0, 258, 24, 158, 10},
    {"STATIC", "Home page:", k_no_id, k_label, 0, 258, 48, 158, 10},
    {"STATIC", "https://kro.example.org/", CFG_SND_LINK, k_label | SS_NOTIFY, 0, 258, 60, 158, 10},
    {"STATIC", "Support:", k_no_id, k_label, 0, 258, 80, 158, 10},
    {"STATIC", "https://kro.example.org/support", CFG_SND_SUPPORT_LINK, k_label | SS_NOTIFY, 0, 258, 92, 158,
     10},
};
constexpr DialogTemplate k_sound_dialog = {k_page_style, 0, 0, 0, 421, 227, "", "Tahoma", 8, k_sound_items};

} // namespace

void cfg_register_resources()
{
    resource_add_icon(CFG_ICON, {draw_icon(32), draw_icon(16)});
    resource_add_cursor(CFG_CURSOR, draw_cursor(), {0, 0});
    resource_add_menu(CFG_MENU, k_menu);
    resource_add_dialog(CFG_SYSINFO_DIALOG, k_sysinfo_dialog);
    resource_add_dialog(CFG_BALLOON_DIALOG, k_balloon_dialog);
    resource_add_dialog(CFG_OPTION_DIALOG, k_option_dialog);
    resource_add_dialog(CFG_GRAPHICS_DIALOG, k_graphics_dialog);
    resource_add_dialog(CFG_CONTROL_DIALOG, k_control_dialog);
    resource_add_dialog(CFG_INPUT_DIALOG, k_input_dialog);
    resource_add_dialog(CFG_SOUND_DIALOG, k_sound_dialog);
    for (const CfgArtResource& art : g_cfg_art)
        resource_add(art.type, art.id, art.bytes);
}
