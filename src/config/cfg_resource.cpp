#include "config/cfg_resource.h"

#include "platform/win_dialog.h"
#include "platform/win_menu.h"
#include "platform/win_resource.h"

#include <cmath>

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

// The balloon: the edit lies inside the white body of the skin, left of its tail. The dialog's
// units give 320 x 95 pixels at 96 dots per inch; the balloon is sized to its skin when placed.
constexpr DialogItemTemplate k_balloon_items[] = {
    {"EDIT", "", CFG_BALLOON_EDIT, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VISIBLE, 0, 8, 6, 152,
     46},
};
constexpr DialogTemplate k_balloon_dialog = {WS_POPUP,       0, 0, 0, 183, 59, "", "MS Shell Dlg", 9,
                                             k_balloon_items};

} // namespace

void cfg_register_resources()
{
    resource_add_icon(CFG_ICON, {draw_icon(32), draw_icon(16)});
    resource_add_cursor(CFG_CURSOR, draw_cursor(), {0, 0});
    resource_add_menu(CFG_MENU, k_menu);
    resource_add_dialog(CFG_SYSINFO_DIALOG, k_sysinfo_dialog);
    resource_add_dialog(CFG_BALLOON_DIALOG, k_balloon_dialog);
    for (const CfgArtResource& art : g_cfg_art)
        resource_add(art.type, art.id, art.bytes);
}
