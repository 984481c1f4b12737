// The help line at the foot of the camp menu and the shop, the description box of the item under
// the cursor (name, upgrade bonus, description, picture, and the statue picture of a statue not
// yet placed), and the status panel with the preview of the piece under the equipment cursor.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "core/errors.h"
#include "game/g_game_flags.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "game/g_tf.h"
#include "gfx/text_bitmap.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// ---- Help texts ---------------------------------------------------------------------------------
constexpr const char* k_help_texts[] = {
    "View or change Bram's equipment.",
    "Examine or use an item.",
    "Load a previously saved gameplay session.",
    "Alter the game's settings.",
    "Browse monster, character or tutorial data.",
    "Save your gameplay session.",
    "Load a previously saved gameplay session.",
    "Alter the game's settings.",
};
// Guarantees one help text per menu command, so a command index below MENU_COMMANDS always lands
// inside this table.
static_assert(std::size(k_help_texts) == MENU_COMMANDS);
// The equipment cells' hints, by the first cell of each kind.
struct CellHint {
    std::int32_t first_cell;
    const char* text;
};
// Searched by taking the last entry whose first cell is at or below the cell. Cell 14 passes 0, 6
// and 12 and gets the armor hint. Cell 26 passes every entry and gets the bracelet hint.
constexpr CellHint k_cell_hints[] = {{0, "Ready a sword."},
                                     {6, "Ready a shield."},
                                     {12, "Equip a suit of armor."},
                                     {18, "Select an accessory."},
                                     {24, "Select a bracelet."}};
constexpr const char* k_delete_help = "Delete this data?";

// The help text and the item by page: how each page of the camp menu fills the box.
enum HelpSource : std::uint8_t { HELP_COMMAND, HELP_EQUIP_CELL, HELP_ITEM_CURSOR, HELP_DELETE, HELP_NONE };
struct PageHelp {
    std::int32_t first, last;
    HelpSource source;
};
// Searched in order, and the last range that holds the page wins. A page in no range keeps
// HELP_COMMAND, so pages 0, 4 to 9 and 11 to 18 show the command's text.
constexpr PageHelp k_page_help[] = {
    {1, 1, HELP_EQUIP_CELL}, {2, 3, HELP_ITEM_CURSOR}, {10, 10, HELP_DELETE}, {19, MENU_PAGES, HELP_NONE}};

// ---- Pictures -----------------------------------------------------------------------------------
struct PictureKind {
    std::int32_t first_item;
    const char* prefix;
};
// As with the cell hints, an item takes the last kind whose first item is at or below it. Its
// picture number counts from that first item.
constexpr PictureKind k_picture_kinds[] = {{0, "sw"},  {6, "sh"},  {12, "ar"},
                                           {18, "ac"}, {24, "tl"}, {72, "ma"}};
// Ids above this get an empty picture name from picture_name, and the description box then fades
// out.
constexpr std::int32_t k_last_pictured_item = 77;
// Items 52 to 55 are the statues. A placed statue takes its description from the item 4 ids
// further on.
constexpr std::int32_t k_first_statue = 52, k_statues = 4, k_placed_statue_offset = 4;
constexpr const char* k_source = "go_wndmain2";
// Passed to err_raise_code together with the picture's name when a load fails.
constexpr unsigned k_line_picture = 4163, k_line_statue = 4213;
constexpr std::uint32_t k_picture_mip_levels = 1;
constexpr std::int32_t k_levelled_items = 18;
constexpr std::int32_t k_last_sword = 5;

// ---- Placement ----------------------------------------------------------------------------------
struct HelpPlacement {
    float box_x, box_y, box_w, box_h;
    bool box_drawn;
    float name_x, name_y, bonus_x, bonus_y, text_x, text_y, picture_x, picture_y;
};
// Values follow HelpPlacement's order: the box rectangle, whether the box frame is drawn, then the
// name, bonus, description and picture positions. The shop leaves the frame undrawn and shows the
// texts and pictures alone.
constexpr HelpPlacement k_camp_placement = {85, 302, 512, 134, true, 236, 314, 424, 314, 248, 346, 88, 304};
constexpr HelpPlacement k_shop_placement = {156, 328, 512, 128, false, 176, 343, 364, 343, 188, 375, 30, 328};
constexpr float k_picture_size = 128.0f;
constexpr float k_line_x = 15.5f, k_line_y = 441.5f, k_line_h = 24.0f;
// The help line may run to the screen's right margin: the menu text surface grows to hold it.
constexpr float k_line_w = 640.0f - 2.0f * k_line_x;
constexpr float k_text_h = 24.0f;
constexpr int k_image_box = 30;
constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_clear_white = 0x00FFFFFF;
// Colour speed of the box and both pictures as they fade in and out.
constexpr float k_box_fade_speed = 32.0f;
// A rect counts as visible once its alpha byte reaches this, that is, at any alpha above zero.
constexpr std::uint32_t k_visible_alpha = 1;
constexpr const char* k_price_label = "Sell Price";
constexpr const char* k_priceless = "Priceless";
constexpr const char* k_currency_mark = "G";
// Offsets of the price block from the picture's top left. The label sits 8 right and 38 above. The
// price ends 14 short of the picture's right edge, with its bottom 2 above the picture's top.
constexpr float k_price_label_dx = 8.0f, k_price_label_rise = 38.0f, k_price_right = 14.0f,
                k_price_gap = 2.0f;
constexpr float k_currency_rise = 15.0f;

// A texture together with the name it was loaded from, so asking for the same name again does not
// reload it. The texture is owned here and is given back by release_picture.
struct LoadedPicture {
    SpriteRect rect;
    char name[64] = {};
    IDirect3DTexture8* texture = nullptr;
};

// The single help panel shared by the camp menu and the shop. help_init picks the placement, the
// update functions fill the texts and targets, and menu_help_draw renders them.
struct HelpPanel {
    HelpPlacement placement = k_camp_placement;
    char text[128] = {};  // this tick's help text
    char shown[128] = {}; // the text the line shows, filtered
    SpriteRect line;
    SpriteRect box;
    SpriteRect name, bonus, description;
    LoadedPicture picture, statue;
    // Sized like the item data fields, so the memcpy in menu_help_set_item copies exactly one
    // whole field.
    char name_text[sizeof InvInfo::name] = {};
    char bonus_text[32] = {};
    char description_text[sizeof InvInfo::description] = {};
    char level_text[16] = {};
    char price_text[16] = {}; // the shop's, empty when it shows none
};
HelpPanel g_help;

// snprintf with "%s" writes at most size - 1 characters and always terminates, so a long text is
// cut short rather than overrunning the buffer.
void copy_text(char* out, std::size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text);
}

// The picture of an item, empty when its kind has none.
void picture_name(std::int32_t item, char (&out)[64])
{
    // Cleared first, so every early return leaves the empty name that callers read as "no
    // picture".
    out[0] = '\0';
    if (item < 0 || item > k_last_pictured_item) return;
    const PictureKind* kind = &k_picture_kinds[0];
    // For item 14 the kinds starting at 0, 6 and 12 all qualify, leaving prefix "ar" and number 14
    // - 12 = 2, so the name ends in ar_02V.dds. Item 73 gives ma_01V.dds.
    for (const PictureKind& candidate : k_picture_kinds)
        if (item >= candidate.first_item) kind = &candidate;
    std::snprintf(out, sizeof out, "data\\menu\\icon2\\%s_%02dV.dds", kind->prefix, item - kind->first_item);
}

void release_picture(LoadedPicture& picture)
{
    // The name and both pointers are cleared, so the next show_picture loads afresh and nothing
    // stale is drawn.
    if (picture.texture) ResrcMgr::Release(RESRC_POOL_TEXTURE, picture.texture);
    picture.texture = nullptr;
    picture.name[0] = '\0';
    picture.rect.texture = nullptr;
}

// Loads the picture when its name changed, giving back the one before; a picture that cannot be
// loaded is fatal.
void show_picture(LoadedPicture& picture, const char* name, unsigned line)
{
    // The fade target is set before the name check. Showing the same picture again therefore
    // brings a faded-out one back without reloading it.
    picture.rect.target_color = k_white;
    picture.rect.color_speed = k_box_fade_speed;
    if (std::strcmp(picture.name, name) == 0) return;
    release_picture(picture);
    IDirect3DTexture8* texture = tex_load_by_name(name, k_picture_mip_levels, D3DFMT_A1R5G5B5, 0, nullptr);
    if (!texture) err_raise_code(E_FAIL, name, k_source, line);
    // The owned pointer and the drawn rect both take the new texture.
    picture.texture = picture.rect.texture = texture;
    copy_text(picture.name, sizeof picture.name, name);
}

void fade_out(SpriteRect& rect)
{
    // Only the target and speed change here; sprite_rect_animate moves the colour toward the
    // target over later ticks.
    rect.target_color = k_clear_white;
    rect.color_speed = k_box_fade_speed;
}

void set_level_text(std::int32_t item)
{
    // Cleared first, so an item without levels, or no item at all, shows no level.
    g_help.level_text[0] = '\0';
    // Only the first 18 items have an entry in equip_levels.
    if (item < 0 || item >= k_levelled_items) return;
    menu_level_text(g_play_state.equip_levels[item], g_help.level_text);
}

// The item the cursor shows, or -1 for one never found (or an id past the pictured items).
std::int32_t known(std::int32_t item)
{
    // A negative item flag marks an item never found. A count of zero still counts as known, so a
    // used-up item keeps its description.
    if (item < 0 || item > k_last_pictured_item || play_flag(GF_ITEM_COUNT + item) < 0) return -1;
    return item;
}

void start_text(SpriteRect& rect, const char* text, float x, float y, float w)
{
    // The text window is started with the box colour made opaque. The rect then takes the box
    // colour itself, so the text fades in and out with the box. The rect's height leaves room for
    // four text lines.
    text_window_start(rect, g_help.box.color | 0xFF000000, text);
    sprite_rect_set(rect, x, y, w, k_text_h * 4.0f);
    rect.color = g_help.box.color;
}

bool visible(const SpriteRect& rect)
{
    // Alpha is the top byte of a D3DCOLOR.
    return (rect.color >> 24) >= k_visible_alpha;
}

void help_init(const HelpPlacement& placement)
{
    g_help.placement = placement;
    g_help.text[0] = g_help.shown[0] = '\0';
    sprite_rect_init(g_help.line);
    sprite_rect_set(g_help.line, k_line_x, k_line_y, k_line_w, k_line_h);
    menu_place(g_help.box, placement.box_x, placement.box_y, placement.box_w, placement.box_h, k_image_box);
    // The box and both pictures start transparent and fade in only once menu_help_set_item finds
    // an item with a picture.
    g_help.box.color = g_help.box.target_color = k_clear_white;
    for (LoadedPicture* picture : {&g_help.picture, &g_help.statue}) {
        menu_place(picture->rect, placement.picture_x, placement.picture_y, k_picture_size, k_picture_size,
                   k_image_box);
        // Loaded textures survive help_init. A picture kept from before is therefore hooked back
        // onto its freshly placed rect.
        picture->rect.texture = picture->texture;
        picture->rect.color = picture->rect.target_color = k_clear_white;
    }
}

} // namespace

// ---- Help -----------------------------------------------------------------------------------------
void menu_help_static_init()
{
    // Resets every field to its default and drops the texture pointers without releasing them;
    // menu_help_release is what gives them back.
    g_help = HelpPanel{};
}

void menu_help_init()
{
    help_init(k_camp_placement);
}

void menu_help_init_shop()
{
    help_init(k_shop_placement);
}

void menu_help_update(std::int32_t cell, std::int32_t page, std::int32_t command, std::int32_t cursor_item)
{
    // The fades advance before this tick sets new targets, so targets set below start moving on
    // the next call.
    for (SpriteRect* rect : {&g_help.box, &g_help.picture.rect, &g_help.statue.rect})
        sprite_rect_animate(*rect);
    g_help.level_text[0] = '\0';
    HelpSource source = HELP_COMMAND;
    for (const PageHelp& rule : k_page_help)
        if (page >= rule.first && page <= rule.last) source = rule.source;
    std::int32_t item = -1;
    const char* text = "";
    switch (source) {
    case HELP_EQUIP_CELL:
        for (const CellHint& hint : k_cell_hints)
            if (cell >= hint.first_cell) text = hint.text;
        // The item in the equipment cell is passed through known, so an item never found clears
        // the box.
        item = known(menu_equip_cell_item(cell));
        break;
    case HELP_ITEM_CURSOR:
        text = k_help_texts[command];
        item = known(cursor_item);
        break;
    case HELP_DELETE:
        text = k_delete_help;
        break;
    case HELP_NONE:
        break;
    default:
        // Bounds-checked here because this path covers every page that no rule claims.
        text = command >= 0 && command < MENU_COMMANDS ? k_help_texts[command] : "";
        break;
    }
    copy_text(g_help.text, sizeof g_help.text, text);
    // Sets a level only for levelled items.
    set_level_text(item);
    // Drives the description box; -1 fades it out.
    menu_help_set_item(item);
}

void menu_help_update_shop(std::int32_t item, std::int32_t shop_page, std::int32_t fallback_item)
{
    for (SpriteRect* rect : {&g_help.box, &g_help.picture.rect, &g_help.statue.rect})
        sprite_rect_animate(*rect);
    // All three texts are cleared each tick. The shop sets its price afterwards through
    // menu_help_set_price_text, and without that call the price stays hidden.
    g_help.text[0] = g_help.level_text[0] = g_help.price_text[0] = '\0';
    std::int32_t shown = -1;
    // Pages 4 and 5 show the item under the cursor, if it was ever found, together with its level.
    // Pages 1 to 3 show fallback_item as given. Any other page fades the box out.
    if (shop_page == 4 || shop_page == 5) {
        shown = known(item);
        set_level_text(shown);
    } else if (shop_page >= 1 && shop_page <= 3) {
        shown = fallback_item;
    }
    menu_help_set_item(shown);
}

void menu_help_set_item(std::int32_t item)
{
    char name[64];
    picture_name(item, name);
    if (name[0] == '\0') { // none, or an id past the pictured items
        fade_out(g_help.box);
        fade_out(g_help.picture.rect);
        fade_out(g_help.statue.rect);
        return;
    }
    const InvInfo& info = scn_data_item(item);
    char fresh[sizeof InvInfo::name];
    // The name field is copied whole, and its last byte is forced to zero so that a name filling
    // the field still ends. The filtered copy replaces the shown name only when the two differ.
    std::memcpy(fresh, info.name, sizeof fresh);
    fresh[sizeof fresh - 1] = '\0';
    tf_filter_text(fresh, sizeof fresh);
    if (std::strcmp(fresh, g_help.name_text) != 0)
        copy_text(g_help.name_text, sizeof g_help.name_text, fresh);
    g_help.bonus_text[0] = '\0';
    // The bonus comes from the equipment level. Swords (items 0 to 5) add twice the level to STR,
    // so item 2 at level 3 shows "Add. STR +6". Other levelled items add the level to DEF, so item
    // 8 at level 3 shows "Add. DEF +3". Level 0 shows no bonus.
    if (item < k_levelled_items) {
        const std::int32_t level = g_play_state.equip_levels[item];
        if (level > 0 && item <= k_last_sword)
            std::snprintf(g_help.bonus_text, sizeof g_help.bonus_text, "Add. STR +%d", 2 * level);
        else if (level > 0)
            std::snprintf(g_help.bonus_text, sizeof g_help.bonus_text, "Add. DEF +%d", level);
    }
    // Statue index 0 to 3 for items 52 to 55; every other item falls outside that range.
    const std::int32_t statue = item - k_first_statue;
    const bool is_statue = statue >= 0 && statue < k_statues;
    // Statue n counts as placed once GF_STATUES_PLACED is above n. Item 53 is statue 1, so it is
    // placed at a flag of 2 or more, and its description then comes from item 57.
    const bool placed = is_statue && play_flag(GF_STATUES_PLACED) > statue;
    const InvInfo& text = placed ? scn_data_item(item + k_placed_statue_offset) : info;
    std::memcpy(g_help.description_text, text.description, sizeof g_help.description_text);
    g_help.description_text[sizeof g_help.description_text - 1] = '\0';
    show_picture(g_help.picture, name, k_line_picture);
    // An unplaced statue also shows its statue picture over the item picture, for example
    // zou128_1.dds for item 53. Otherwise the statue picture fades out.
    if (is_statue && !placed) {
        char statue_name[64];
        std::snprintf(statue_name, sizeof statue_name, "data\\menu\\zou128_%d.dds", statue);
        show_picture(g_help.statue, statue_name, k_line_statue);
    } else {
        fade_out(g_help.statue.rect);
    }
    // Set last, after the early return, so the box only fades in for an item that has a picture.
    g_help.box.target_color = k_white;
    g_help.box.color_speed = k_box_fade_speed;
}

namespace {

// Above the picture: the label, the price right-aligned short of its right edge, and the currency
// after a price that has one.
void draw_price()
{
    const SpriteRect& picture = g_help.picture.rect;
    // The price and currency mark use the dimmer ink from menu_pack_color, while the label keeps
    // the box colour.
    const D3DCOLOR ink = menu_pack_color(g_help.box.color);
    text_draw_large(picture.x + k_price_label_dx, picture.y - k_price_label_rise, g_help.box.color,
                    g_font_middle, 1.0f, k_price_label);
    float width = 0.0f, height = 0.0f;
    text_measure_large(g_help.price_text, width, height, g_font_middle);
    // The price's right edge lands at the picture's x plus 128 - 14 = 114. The currency mark
    // starts at that same x, just after the price.
    text_draw_large(picture.x + k_picture_size - k_price_right - width, picture.y - height - k_price_gap, ink,
                    g_font_middle, 1.0f, g_help.price_text);
    if (std::strcmp(g_help.price_text, k_priceless) != 0)
        text_draw_small(k_currency_mark, picture.x + k_picture_size - k_price_right,
                        picture.y - k_currency_rise, ink);
}

} // namespace

void menu_help_draw()
{
    // Filtering runs only when the text changes, and only on the copy. g_help.text therefore stays
    // as set, and menu_help_text returns it unfiltered.
    if (std::strcmp(g_help.text, g_help.shown) != 0) {
        copy_text(g_help.shown, sizeof g_help.shown, g_help.text);
        tf_filter_text(g_help.shown, sizeof g_help.shown);
    }
    // The help line draws whether or not the box is visible; it is skipped only when empty.
    if (g_help.shown[0]) {
        text_window_start(g_help.line, k_white, g_help.shown);
        g_help.line.color = k_white;
        sprite_rect_draw(g_help.line);
    }
    // Once the box has fully faded out, none of its texts or pictures are drawn.
    if (!visible(g_help.box)) return;
    const HelpPlacement& at = g_help.placement;
    if (at.box_drawn) sprite_rect_draw(g_help.box);
    // Widths come from the placement. In the camp, the name gets 424 - 236 = 188 before the bonus,
    // and the bonus runs to the box's right edge, 85 + 512 - 424 = 173. The description gets the
    // smaller of MENU_TEXT_WIDTH and 85 + 512 - 248 = 349.
    start_text(g_help.name, g_help.name_text, at.name_x, at.name_y, at.bonus_x - at.name_x);
    sprite_rect_draw(g_help.name);
    if (g_help.bonus_text[0]) {
        start_text(g_help.bonus, g_help.bonus_text, at.bonus_x, at.bonus_y, at.box_x + at.box_w - at.bonus_x);
        sprite_rect_draw(g_help.bonus);
    }
    start_text(g_help.description, g_help.description_text, at.text_x, at.text_y,
               std::min(static_cast<float>(MENU_TEXT_WIDTH), at.box_x + at.box_w - at.text_x));
    sprite_rect_draw(g_help.description);
    sprite_rect_draw(g_help.picture.rect);
    // The statue picture draws over the item picture at the same place.
    if (visible(g_help.statue.rect)) sprite_rect_draw(g_help.statue.rect);
    if (g_help.price_text[0]) draw_price();
    if (g_help.level_text[0]) {
        const SpriteRect& picture = g_help.picture.rect;
        // The level sits 8 in from the picture's top left corner, in the box colour.
        text_draw_small(g_help.level_text, picture.x + 8.0f, picture.y + 8.0f, g_help.box.color);
    }
}

void menu_help_set_price_text(const char* text)
{
    // The text is copied, so the caller's buffer need not outlive the call. An empty text hides
    // the whole price block.
    copy_text(g_help.price_text, sizeof g_help.price_text, text);
}

void menu_help_release()
{
    // Both names are cleared too, so a later menu_help_set_item loads the pictures again.
    release_picture(g_help.picture);
    release_picture(g_help.statue);
}

const char* menu_help_text()
{
    // The text as set this tick, before filtering.
    return g_help.text;
}

const char* menu_help_bonus_text()
{
    return g_help.bonus_text;
}

const char* menu_help_level_text()
{
    return g_help.level_text;
}

const char* menu_help_description_text()
{
    return g_help.description_text;
}

D3DCOLOR menu_pack_color(D3DCOLOR colour)
{
    const auto scaled = [&](int shift) {
        // Alpha is kept, red and green are scaled by 208/255, and blue is dropped. White
        // 0xFFFFFFFF becomes 0xFFD0D000, because 255 * 208 / 255 = 208 = 0xD0.
        const std::uint32_t value = ((colour >> shift) & 0xFF) * 208 / 255;
        return std::min<std::uint32_t>(value, 255) << shift;
    };
    return (colour & 0xFF000000) | scaled(16) | scaled(8);
}

// ---- Status ---------------------------------------------------------------------------------------
namespace {

constexpr float k_status_w = 128.0f, k_status_h = 208.0f, k_status_u1 = 0.5f, k_status_v1 = 0.8125f;
constexpr float k_hidden_status_x = 10.0f; // a panel placed here draws its texts only
// Rows end right-aligned at x + 122. The HP row splits at x + 86: current HP to the left, maximum
// to the right.
constexpr float k_right = 122.0f, k_hp_split = 86.0f;
constexpr float k_level_dy = 8.0f, k_hp_dy = 32.0f, k_str_dy = 56.0f, k_def_dy = 80.0f;
constexpr float k_exp_dy = 104.0f, k_next_dy = 128.0f, k_gold_dy = 150.0f, k_dusca_dy = 170.0f;
constexpr float k_arrow_w = 8.0f, k_arrow_h = 16.0f, k_arrow_left_dx = -6.0f, k_preview_gap = 8.0f;
constexpr float k_arrow_v0 = 0.1875f, k_arrow_v1 = 0.25f;
constexpr float k_arrow_up_u0 = 0.6875f, k_arrow_down_u0 = 0.71875f, k_arrow_u_size = 0.03125f;
constexpr float k_icon_dx = 34.0f, k_gold_icon_dy = 144.0f, k_dusca_icon_dy = 164.0f, k_icon_size = 24.0f;
constexpr float k_gold_u0 = 0.75f, k_dusca_u0 = 0.84375f, k_icon_u_size = 0.09375f, k_icon_v1 = 0.09375f;
constexpr float k_difficulty_right = 636.0f, k_difficulty_y = 444.0f;
// A preview above the current value is drawn in red with the up arrow; one below is drawn in blue
// with the down arrow. Gold and dusca amounts use the yellow.
constexpr D3DCOLOR k_higher = 0xFFFF0000, k_lower = 0xFF0000FF, k_currency = 0xFFD0D000;
constexpr std::int32_t k_top_level = 60;
constexpr std::int32_t k_preview_page = 1;

struct StatusPanel {
    // Origin of every row and icon, set by menu_status_init.
    float x = 0.0f, y = 0.0f;
    SpriteRect window, arrow, gold_icon, dusca_icon;
};
StatusPanel g_status;

float text_width(const char* text)
{
    float width = 0.0f, height = 0.0f;
    text_measure_large(text, width, height, g_font_middle);
    return width;
}

void draw_text(const char* text, float x, float y, D3DCOLOR colour = k_white)
{
    text_draw_large(x, y, colour, g_font_middle, 1.0f, text);
}

void draw_right(const char* text, float right, float y, D3DCOLOR colour = k_white)
{
    draw_text(text, right - text_width(text), y, colour);
}

// The arrow of a changed value, up when higher, and the colour its value is drawn in.
D3DCOLOR draw_arrow(float x, float y, bool higher)
{
    SpriteRect& arrow = g_status.arrow;
    // The one arrow sprite is moved and drawn again for each changed row, so each call draws it
    // right away instead of keeping it placed.
    sprite_rect_set(arrow, x, y, k_arrow_w, k_arrow_h);
    const float u0 = higher ? k_arrow_up_u0 : k_arrow_down_u0;
    menu_set_uv(arrow, u0, k_arrow_v0, u0 + k_arrow_u_size, k_arrow_v1);
    sprite_rect_draw(arrow);
    return higher ? k_higher : k_lower;
}

// A stat row: its label and value right-aligned, and a differing preview with its arrow left of
// the window and its value before the arrow.
void draw_stat(const char* label, float value, float preview, float dy)
{
    // Values are floored, so a preview that differs only in its fraction shows no arrow.
    const auto shown = static_cast<std::int32_t>(std::floor(value));
    const auto previewed = static_cast<std::int32_t>(std::floor(preview));
    char text[32];
    // "%7d" pads the value to seven places, as in "STR      42", and the whole row is then
    // right-aligned at x + 122.
    std::snprintf(text, sizeof text, "%s %7d", label, shown);
    const float y = g_status.y + dy;
    draw_right(text, g_status.x + k_right, y);
    if (previewed == shown) return;
    // The preview hangs outside the window: the arrow sits at x - 6, and its value is
    // right-aligned to end at x - 14.
    const float arrow_x = g_status.x + k_arrow_left_dx;
    const D3DCOLOR colour = draw_arrow(arrow_x, y, previewed > shown);
    std::snprintf(text, sizeof text, "%d", previewed);
    draw_right(text, arrow_x - k_preview_gap, y, colour);
}

void draw_hp(const StatusBlock& status, const StatusBlock& preview)
{
    char text[32];
    const float y = g_status.y + k_hp_dy, split = g_status.x + k_hp_split;
    std::snprintf(text, sizeof text, "HP %3d", static_cast<std::int32_t>(status.hp));
    // "HP 120" ends at the split and "/150" starts there.
    draw_right(text, split, y);
    const auto max_hp = static_cast<std::int32_t>(status.max_hp);
    std::snprintf(text, sizeof text, "/%3d", max_hp);
    draw_text(text, split, y);
    const auto preview_max = static_cast<std::int32_t>(preview.max_hp);
    if (preview_max == max_hp) return;
    // A changed maximum puts its arrow right after the "/150" text and the new maximum 8 further
    // on.
    const float arrow_x = split + text_width(text);
    const D3DCOLOR colour = draw_arrow(arrow_x, y, preview_max > max_hp);
    std::snprintf(text, sizeof text, "%d", preview_max);
    draw_text(text, arrow_x + k_preview_gap, y, colour);
}

void draw_currency(SpriteRect& icon, std::int32_t amount, float dy)
{
    sprite_rect_draw(icon);
    char text[16];
    std::snprintf(text, sizeof text, "%7d", amount);
    draw_right(text, g_status.x + k_right, g_status.y + dy, k_currency);
}

void place_icon(SpriteRect& icon, float dy, float u0, int image)
{
    menu_place(icon, g_status.x + k_icon_dx, g_status.y + dy, k_icon_size, k_icon_size, image);
    menu_set_uv(icon, u0, 0.0f, u0 + k_icon_u_size, k_icon_v1);
}

} // namespace

void menu_status_init(int image, float x, float y)
{
    // Every row, icon and the arrow are placed from this origin, so this call must come before
    // menu_status_draw.
    g_status.x = x;
    g_status.y = y;
    menu_place(g_status.window, x, y, k_status_w, k_status_h, image);
    menu_set_uv(g_status.window, 0.0f, 0.0f, k_status_u1, k_status_v1);
    menu_place(g_status.arrow, x, y, k_arrow_w, k_arrow_h, image);
    place_icon(g_status.gold_icon, k_gold_icon_dy, k_gold_u0, image);
    place_icon(g_status.dusca_icon, k_dusca_icon_dy, k_dusca_u0, image);
}

void menu_status_draw(const StatusBlock& preview)
{
    const PlayState& ps = g_play_state;
    const StatusBlock& status = ps.status;
    const float x = g_status.x, y = g_status.y;
    if (x != k_hidden_status_x) sprite_rect_draw(g_status.window);
    char text[32];
    std::snprintf(text, sizeof text, "Lv.%2d", status.level);
    draw_right(text, x + k_right, y + k_level_dy);
    draw_hp(status, preview);
    draw_stat("STR", status.atk, preview.atk, k_str_dy);
    draw_stat("DEF", status.def, preview.def, k_def_dy);
    const auto exp = static_cast<std::int32_t>(std::floor(status.exp));
    std::snprintf(text, sizeof text, "Exp %7d", exp);
    draw_right(text, x + k_right, y + k_exp_dy);
    // At level 60 and above the row shows dashes. Otherwise it shows the floored next_level_exp
    // minus the floored exp, for example 1500 - 1320 = 180.
    if (status.level >= k_top_level)
        std::snprintf(text, sizeof text, "Next -----");
    else
        std::snprintf(text, sizeof text, "Next %7d",
                      static_cast<std::int32_t>(std::floor(ps.next_level_exp)) - exp);
    draw_right(text, x + k_right, y + k_next_dy);
    // The difficulty name is right-aligned at a fixed screen position, not relative to the panel.
    draw_right(menu_difficulty_name(play_flag(GF_INFERNO), play_flag(GF_VERY_EASY), play_flag(GF_EASY),
                                    play_flag(GF_DIFFICULTY)),
               k_difficulty_right, k_difficulty_y);
    draw_currency(g_status.gold_icon, status.gold, k_gold_dy);
    draw_currency(g_status.dusca_icon, play_flag(GF_DUSCA), k_dusca_dy);
}

StatusBlock menu_status_preview(std::int32_t item)
{
    // Works on a copy of the status. The item is written into its worn slot only while
    // play_equip_stats recomputes the copy, and the previous item goes back before returning, so
    // the real equipment is unchanged.
    StatusBlock preview = g_play_state.status;
    std::int32_t* worn = menu_worn_slot(item);
    // An item with no worn slot, or a magic item, returns the status unchanged, so no arrows show.
    if (!worn || item >= MENU_FIRST_MAGIC_ITEM) return preview;
    const std::int32_t kept = *worn;
    *worn = item;
    EquipBonus bonus{};
    play_equip_stats(preview, g_play_state.equip_levels, bonus);
    *worn = kept;
    return preview;
}

void menu_status_draw_main(std::int32_t cell, std::int32_t page)
{
    const std::int32_t item = menu_equip_cell_item(cell);
    // Previews only on page 1, and only for an item whose count is above zero.
    const bool previewing = page == k_preview_page && item >= 0 && play_flag(GF_ITEM_COUNT + item) > 0;
    menu_status_draw(previewing ? menu_status_preview(item) : g_play_state.status);
}

void menu_status_draw_shop(std::int32_t item, std::int32_t shop_page)
{
    // In the shop, page 1 previews any levelled item (ids 0 to 17), held or not.
    const bool previewing = shop_page == k_preview_page && item >= 0 && item < k_levelled_items;
    menu_status_draw(previewing ? menu_status_preview(item) : g_play_state.status);
}
