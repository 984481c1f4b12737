// The data browser of the camp menu: the tab page (characters, monsters, pictures), the category
// page with its previous, open and next buttons, and the entry list of a category as a 4 x 8 grid
// of cells cut from the category's picture, lit for the entries the player has met. Where the
// player was in each list outlives the menu.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <span>

namespace {

// One category: its cast numbers, its picture and how its entries' pictures are named.
struct Category {
    std::span<const std::int32_t> casts;
    const char* picture;
    char prefix;        // of the entry pictures
    std::int32_t first; // the first entry's picture number
    bool second;        // every entry has a second picture
};
// Thirty-two casts, which fill the grid of k_rows rows exactly: four columns of eight.
constexpr std::int32_t k_characters[] = {86,  89,  87,  98,  96,  103, 114, 115, 105, 111, 101,
                                         102, 113, 112, 99,  100, 107, 106, 108, 109, 110, 97,
                                         104, 130, 126, 127, 128, 129, 131, 132, 116, 91};
// The first monster category, also 32 casts. Its picture numbers run from 590 upward.
constexpr std::int32_t k_monsters_0[] = {63, 172, 14, 15, 17, 16, 22,  28, 27, 24, 25, 29, 70, 26, 65, 32,
                                         66, 31,  33, 61, 30, 58, 175, 18, 19, 20, 21, 23, 67, 56, 37, 34};
// Picture numbers carry on from the first monster category. The first entry here is 590 + 32 =
// 622, the next 623, and so on.
constexpr std::int32_t k_monsters_1[] = {39, 173, 35, 38, 40,  42,  59,  57, 36,  41, 46,
                                         52, 51,  47, 68, 69,  166, 167, 43, 45,  44, 53,
                                         50, 49,  48, 60, 170, 168, 54,  55, 169, 171};
// Fifteen bosses, so the last column holds seven cells. The grid movement and menu_topicpic_draw
// stop at this count rather than at the grid's size.
constexpr std::int32_t k_bosses[] = {74, 7, 80, 75, 8, 9, 71, 10, 78, 81, 79, 90, 82, 11, 12};

constexpr Category k_character_categories[] = {
    {k_characters, "data\\menu\\Topic\\DC_001.dds", 'C', 200, false}};
constexpr Category k_monster_categories[] = {{k_monsters_0, "data\\menu\\Topic\\DC_002.dds", 'M', 590, false},
                                             {k_monsters_1, "data\\menu\\Topic\\DC_003.dds", 'M',
                                              590 + static_cast<std::int32_t>(std::size(k_monsters_0)),
                                              false},
                                             {k_bosses, "data\\menu\\Topic\\DC_004.dds", 'B', 0, true}};
// One span per list, indexed by g_browser.list. Tab 0 opens list 0 and tab 1 opens list 1 through
// menu_topic_select_list; the last tab is not a list.
constexpr std::span<const Category> k_lists[MENU_TOPIC_LISTS] = {k_character_categories,
                                                                 k_monster_categories};

// Handed to menu_load_picture together with MENU_CAMP_SOURCE. Each picture load gets its own
// value: opening the list, changing category from the category page, and stepping past either end
// of a category.
constexpr unsigned k_line_open = 8206;
constexpr unsigned k_line_category = 8513;
constexpr unsigned k_line_previous = 8567;
constexpr unsigned k_line_next = 8609;

// Indices into the shared menu images that menu_place draws from.
constexpr int k_image_entry_cursor = 8;
constexpr int k_image_first_tab = 26;
constexpr int k_image_glow = 29;
constexpr int k_image_buttons = 45;
constexpr std::int32_t k_tabs = 3, k_buttons = 3;
// The middle of the three category buttons. The buttons on either side step the category by choice
// - 1, so button 0 gives -1 and button 2 gives +1.
constexpr std::int32_t k_button_open = 1;
constexpr float k_tab_x = 192.0f, k_tab_y = 44.0f, k_tab_w = 256.0f, k_tab_h = 128.0f;
constexpr float k_button_x = 192.0f, k_button_y = 420.0f, k_button_w = 85.0f, k_button_h = 32.0f;
constexpr float k_picture_x = 20.0f, k_picture_y = 40.0f, k_picture_w = 600.0f, k_picture_h = 400.0f;
// The category picture's texture size. UVs are pixel positions divided by these, so the 600 x 400
// shown area runs to u = 600/1024 and v = 400/512.
constexpr float k_picture_texture_w = 1024.0f, k_picture_texture_h = 512.0f;
constexpr std::int32_t k_rows = 8;
// Cell i sits at column i / 8 and row i % 8. For example, cell 10 is drawn at x = 64 + 126 = 190
// and y = 80 + 2 * 32 = 144.
constexpr float k_cell_x = 64.0f, k_cell_y = 80.0f, k_cell_w = 126.0f, k_cell_h = 32.0f;
constexpr float k_known_cut = 256.0f; // a known entry's cell lies this far down the picture
constexpr float k_cursor_u1 = 0.75f, k_cursor_v1 = 0.5f;

constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_clear = 0;
// The colour cells start at, and the colour a page's sprites fade to while the next page takes
// over.
constexpr D3DCOLOR k_dim = 0xFF808080;
constexpr D3DCOLOR k_glow_colour = 0x66FFFFFF;
constexpr D3DCOLOR k_unknown_cursor = 0x60FFFFFF;
constexpr D3DCOLOR k_chosen_glow = 0x808080;
// Fading out on leaving the tab page runs at twice the fade-in speed.
constexpr float k_fade_in_speed = 16.0f;
constexpr float k_fade_out_speed = 32.0f;

// Each page walks the same states in its update function. WAIT waits for focus and then fades in;
// RUN takes input; LEAVING waits for the fades to finish; AWAY waits for the page to be focused
// again.
struct TabPage {
    SpriteRect tabs[k_tabs];
    SpriteRect cursor;
    std::int32_t state = MENU_PAGE_WAIT;
};
struct CategoryPage {
    SpriteRect buttons[k_buttons];
    SpriteRect cursor;
    // Kept across visits: menu_topiclist_init rebuilds the buttons around it, and
    // menu_topic_static_init puts it back on the open button.
    std::int32_t choice = k_button_open;
    std::int32_t state = MENU_PAGE_WAIT;
};
struct ListPage {
    SpriteRect picture;
    SpriteRect cells[MENU_TOPIC_CELLS];
    SpriteRect cursor;
    SpriteRect highlight;
    // Loaded by load_category_picture and released there or in menu_topicpic_release. The picture
    // sprite and every cell point at this one texture.
    IDirect3DTexture8* texture = nullptr;
    std::int32_t state = MENU_PAGE_WAIT;
};

// Shared with the viewer through menu_topic_state. list_category and list_position keep where each
// list was left, so switching tabs brings the player back there.
MenuTopicState g_browser;
TabPage g_tab_page;
CategoryPage g_category_page;
ListPage g_list_page;

// Requires g_browser.list and g_browser.category to be valid indices into k_lists.
const Category& current_category()
{
    return k_lists[g_browser.list][g_browser.category];
}

std::int32_t category_count()
{
    return static_cast<std::int32_t>(k_lists[g_browser.list].size());
}

// Called after every move of category or position, so that menu_topic_select_list can restore this
// place later.
void remember()
{
    g_browser.list_category[g_browser.list] = g_browser.category;
    g_browser.list_position[g_browser.list] = g_browser.position;
}

bool entry_known(std::int32_t position)
{
    // Null for positions past the category's count, so those cells are cut from the unknown half
    // of the picture.
    const TopicRecord* entry = menu_topic_entry(position);
    return entry && entry->known != 0;
}

// ---- The tab page -------------------------------------------------------------------------------

void choose_tab(std::int32_t& page)
{
    // The last tab opens the gallery and leaves the browser's list alone.
    if (g_browser.tab == k_tabs - 1) {
        page = MENU_PAGE_GALLERY;
    } else {
        // Loads the list's picture now, because menu_topicpic_draw also draws it behind the
        // category page.
        menu_topic_select_list(g_browser.tab);
        page = MENU_PAGE_TOPIC_CATEGORIES;
    }
    menu_sound(MENU_SOUND_DECIDE);
    // The tabs fade out. Once nothing animates any more, menu_topic_update moves LEAVING on to
    // AWAY.
    menu_fade_all(g_tab_page.tabs, k_clear, k_fade_out_speed);
    g_tab_page.state = MENU_PAGE_LEAVING;
}

void run_tabs(std::int32_t& page, const InputRecord& input)
{
    if (menu_cancelled(page, input, MENU_PAGE_COMMAND_BAR)) {
        // Backing out to the command bar rebuilds the tab page, so it is fresh on return.
        menu_topic_init();
        return;
    }
    const auto aim = [] { menu_glide_to(g_tab_page.cursor, g_tab_page.tabs[g_browser.tab]); };
    // The vertical step moves g_browser.tab, and aim glides the cursor onto the new tab. A true
    // result is treated as the choice being made.
    if (menu_row_pick(g_browser.tab, input.step_y, g_tab_page.tabs, input, aim)) choose_tab(page);
}

// ---- The category page --------------------------------------------------------------------------

void light_button(std::int32_t choice)
{
    for (std::int32_t i = 0; i < k_buttons; ++i) {
        // Each button is a third of the image wide: button 2 spans u from 2/3 to 1. The chosen
        // button uses the image's lower half (v from 0.5 to 1), the others the upper half.
        const float u0 = static_cast<float>(i) / k_buttons, u1 = static_cast<float>(i + 1) / k_buttons;
        const float v0 = i == choice ? 0.5f : 0.0f;
        menu_set_uv(g_category_page.buttons[i], u0, v0, u1, v0 + 0.5f);
    }
}

void run_categories(std::int32_t& page, const InputRecord& input)
{
    CategoryPage& p = g_category_page;
    if (menu_cancelled(page, input, MENU_PAGE_TOPIC_TABS)) {
        // Backing out resets the button sprites to clear, so the page fades in again on return.
        menu_topiclist_init();
        return;
    }
    const auto aim = [] {
        menu_glide_to(g_category_page.cursor, g_category_page.buttons[g_category_page.choice]);
        light_button(g_category_page.choice);
    };
    if (!menu_row_pick(p.choice, input.step_x, p.buttons, input, aim)) return;
    menu_sound(MENU_SOUND_DECIDE);
    if (p.choice != k_button_open) {
        // Previous and next change the category in place and keep the player on this page.
        menu_topiclist_set_category(p.choice - k_button_open);
        return;
    }
    page = MENU_PAGE_TOPIC_LIST;
    // The buttons dim while the list page takes the focus.
    menu_fade_all(p.buttons, k_dim, k_fade_in_speed);
    p.state = MENU_PAGE_LEAVING;
}

// ---- The entry list -----------------------------------------------------------------------------

void place_cell(SpriteRect& cell, std::int32_t position, bool known)
{
    // Cells run down the columns first. Position 10 is column 1, row 2.
    const std::int32_t column = position / k_rows, row = position % k_rows;
    const float u = k_cell_w * static_cast<float>(column);
    // A known entry takes its cell from the lower half of the picture. Known position 10 gives u =
    // 126 and v = 64 + 256 = 320, that is UVs (126/1024, 320/512) to (252/1024, 352/512).
    const float v = k_cell_h * static_cast<float>(row) + (known ? k_known_cut : 0.0f);
    menu_set_uv(cell, u / k_picture_texture_w, v / k_picture_texture_h, (u + k_cell_w) / k_picture_texture_w,
                (v + k_cell_h) / k_picture_texture_h);
}

// Rebuilds every cell of the grid, including those past the category's count. menu_topicpic_draw
// skips those cells.
void cut_cells()
{
    ListPage& p = g_list_page;
    for (std::int32_t i = 0; i < MENU_TOPIC_CELLS; ++i) {
        SpriteRect& cell = p.cells[i];
        const std::int32_t column = i / k_rows, row = i % k_rows;
        sprite_rect_init(cell);
        sprite_rect_set(cell, k_cell_x + k_cell_w * static_cast<float>(column),
                        k_cell_y + k_cell_h * static_cast<float>(row), k_cell_w, k_cell_h);
        cell.texture = p.texture;
        cell.material = MENU_MAT_SPRITE;
        // Cells start dim; menu_topicpic_update fades them to white when the page starts running.
        cell.color = cell.target_color = k_dim;
        place_cell(cell, i, entry_known(i));
    }
}

// Keeps each cell's place and colour. It only swaps in the new texture and recuts the UVs from the
// new category's known flags.
void recut_cells()
{
    for (std::int32_t i = 0; i < MENU_TOPIC_CELLS; ++i) {
        g_list_page.cells[i].texture = g_list_page.texture;
        place_cell(g_list_page.cells[i], i, entry_known(i));
    }
}

void load_category_picture(unsigned line)
{
    // The old category's texture is released first, so one category picture is held at a time.
    menu_release_picture(g_list_page.texture);
    g_list_page.texture =
        menu_load_picture(current_category().picture, D3DFMT_R5G6B5, MENU_CAMP_SOURCE, line);
    // The cells take the texture separately, in cut_cells or recut_cells.
    g_list_page.picture.texture = g_list_page.texture;
}

// The cursor and the highlight onto the position; the cursor white on a known entry.
void move_cursor(bool at_once)
{
    ListPage& p = g_list_page;
    const SpriteRect& cell = p.cells[g_browser.position];
    // The cursor and the highlight follow the same cell.
    for (SpriteRect* rect : {&p.cursor, &p.highlight}) {
        menu_glide_to(*rect, cell);
        // With at_once the glide is started and then overridden by snapping straight onto the
        // cell.
        if (at_once) sprite_rect_set(*rect, cell.x, cell.y, k_cell_w, k_cell_h);
    }
    // An unknown entry gets a translucent cursor. The fade is passed !at_once, so it animates only
    // when the move does.
    menu_fade(p.cursor, entry_known(g_browser.position) ? k_white : k_unknown_cursor, k_fade_in_speed,
              !at_once);
}

std::int32_t clamp_position(std::int32_t position)
{
    // For example, position 20 carried into the bosses (count 15) becomes 14. An empty category
    // yields 0.
    return std::max(0, std::min(position, menu_topic_count() - 1));
}

// Up and down wrap within the current column. With count 15, up from 8 (row 0) gives min(8 + 7,
// 14) = 14, and down from 14 (the last entry) gives 8.
std::int32_t vertical_step(std::int32_t position, std::int32_t step, std::int32_t count)
{
    const std::int32_t first = position / k_rows * k_rows, row = position % k_rows;
    if (step < 0) return row == 0 ? std::min(first + k_rows - 1, count - 1) : position - 1;
    if (step > 0) return row == k_rows - 1 || position == count - 1 ? first : position + 1;
    return position;
}

// Left from the first column jumps to the furthest column that still has this row. It starts one
// full grid further on and steps back a column at a time while past the count.
std::int32_t horizontal_step(std::int32_t position, std::int32_t step, std::int32_t count)
{
    if (step < 0) {
        if (position >= k_rows) return position - k_rows;
        std::int32_t last = position + MENU_TOPIC_CELLS;
        // With count 15, position 3 runs 35, 27, 19, 11 and stops at 11. Position 7 runs down to
        // 7, because no other column has row 7.
        while (last >= count)
            last -= k_rows;
        return last;
    }
    // Right from the furthest column wraps to the first. With count 15, position 12 would give 20,
    // which is not below 15, so it returns 12 % 8 = 4.
    if (step > 0) return position + k_rows < count ? position + k_rows : position % k_rows;
    return position;
}

void choose_entry(std::int32_t& page)
{
    ListPage& p = g_list_page;
    page = MENU_PAGE_TOPIC_VIEWER;
    menu_sound(MENU_SOUND_DECIDE);
    // All cells dim and the chosen one glows while the viewer takes over.
    menu_fade_all(p.cells, k_dim, k_fade_in_speed);
    menu_glow(p.cells[g_browser.position], k_chosen_glow, k_fade_in_speed);
    p.state = MENU_PAGE_LEAVING;
}

void run_list(std::int32_t& page, const InputRecord& input)
{
    ListPage& p = g_list_page;
    if (menu_cancelled(page, input, MENU_PAGE_TOPIC_CATEGORIES)) {
        // Rebuilds the list sprites. WAIT makes the page fade in again when it next gets the
        // focus.
        menu_topicpic_load();
        p.state = MENU_PAGE_WAIT;
        return;
    }
    const std::int32_t count = menu_topic_count();
    std::int32_t position = vertical_step(g_browser.position, input.step_y, count);
    // The horizontal step applies to the result of the vertical one, so a diagonal input moves
    // both ways.
    position = horizontal_step(position, input.step_x, count);
    const auto aim = [] {
        remember();
        move_cursor(false);
    };
    // Only the first count cells are offered, so the cursor never lands on an empty cell. aim
    // stores the new position before gliding.
    if (menu_grid_move(g_browser.position, position, std::span(p.cells).first(count), input, aim))
        choose_entry(page);
}

void change_category(std::int32_t category, unsigned line)
{
    // The category is set before loading, so current_category() names the new picture; the recut
    // comes after, so the known flags come from the new casts.
    g_browser.category = category;
    load_category_picture(line);
    recut_cells();
}

} // namespace

const MenuTopicState& menu_topic_state()
{
    return g_browser;
}

std::int32_t menu_topic_count()
{
    return static_cast<std::int32_t>(current_category().casts.size());
}

// The sum of the sizes of the list's earlier categories. For the boss category it is 32 + 32 = 64.
// The viewer adds this to number entries across the whole list.
std::int32_t menu_topic_category_base()
{
    std::int32_t base = 0;
    for (std::int32_t c = 0; c < g_browser.category; ++c)
        base += static_cast<std::int32_t>(k_lists[g_browser.list][c].casts.size());
    return base;
}

std::int32_t menu_topic_cast(std::int32_t position)
{
    // -1 marks "no entry". menu_topic_entry and menu_topic_picture both test for it.
    if (position < 0 || position >= menu_topic_count()) return -1;
    return current_category().casts[position];
}

TopicRecord* menu_topic_entry(std::int32_t position)
{
    const std::int32_t cast = menu_topic_cast(position);
    // The cast number indexes the saved topic records directly.
    return cast < 0 ? nullptr : &g_play_state.topics[cast];
}

void menu_topic_picture(std::int32_t position, bool second, char (&out)[MENU_TOPIC_NAME_SIZE])
{
    // An empty result means "no picture". The viewer reads an empty second name as "not a single
    // view".
    out[0] = '\0';
    const Category& category = current_category();
    if (menu_topic_cast(position) < 0 || (second && !category.second)) return;
    // The numbers run on across the list's categories that share a prefix.
    const std::int32_t number = category.first + position;
    // Character position 3 gives number 203 with prefix 'C'. Boss position 4 gives 4 with prefix
    // 'B', and the second picture ends in 'N' instead of 'V'.
    std::snprintf(out, sizeof out, "data\\menu\\Topic\\%c%03d%c.dds", category.prefix, number,
                  second ? 'N' : 'V');
}

void menu_topic_select_list(std::int32_t list)
{
    g_browser.list = list;
    // Returns to the category and position where this list was last left.
    g_browser.category = g_browser.list_category[list];
    g_browser.position = g_browser.list_position[list];
    // Rebuilds the list page for the restored place.
    menu_topicpic_load();
}

void menu_topiclist_set_category(std::int32_t step)
{
    change_category(menu_wrap(g_browser.category, step, category_count()), k_line_category);
    // The kept position can be past the new category's count, so it is clamped: 20 becomes 14 on
    // entering the bosses.
    g_browser.position = clamp_position(g_browser.position);
    remember();
    move_cursor(false);
}

// The viewer steps by 1 or 2. Stepping before the first entry lands on the last entry of the
// previous category; stepping past the end lands on the first entry of the next.
void menu_topic_step_entry(std::int32_t step)
{
    const std::int32_t categories = category_count();
    const std::int32_t position = g_browser.position + step;
    if (position < 0) {
        change_category(menu_wrap(g_browser.category, -1, categories), k_line_previous);
        // For example, stepping -2 from position 0 back into the bosses lands on 14.
        g_browser.position = menu_topic_count() - 1;
    } else if (position >= menu_topic_count()) {
        change_category(menu_wrap(g_browser.category, 1, categories), k_line_next);
        g_browser.position = 0;
    } else {
        g_browser.position = position;
    }
    remember();
    // The cursor snaps rather than glides, because the list page sits behind the viewer.
    move_cursor(true);
}

void menu_topic_static_init()
{
    // Every list goes back to its first category and position 0.
    g_browser = MenuTopicState{};
    g_category_page.choice = k_button_open;
}

void menu_topic_init()
{
    TabPage& p = g_tab_page;
    for (std::int32_t i = 0; i < k_tabs; ++i) {
        // Tabs stack downward 128 apart; tab 2 sits at y = 44 + 256 = 300.
        menu_place(p.tabs[i], k_tab_x, k_tab_y + k_tab_h * static_cast<float>(i), k_tab_w, k_tab_h,
                   k_image_first_tab + i);
        p.tabs[i].color = k_clear;
    }
    // The cursor is placed straight onto the remembered tab, with no glide.
    const SpriteRect& tab = p.tabs[g_browser.tab];
    menu_place(p.cursor, tab.x, tab.y, k_tab_w, k_tab_h, k_image_glow);
    p.cursor.color = p.cursor.target_color = k_glow_colour;
    menu_start_pulse(p.cursor);
    p.state = MENU_PAGE_WAIT;
}

void menu_topic_update(std::int32_t& page, InputRecord input)
{
    TabPage& p = g_tab_page;
    // Off this page the input is cleared, so animations still run but nothing reacts.
    if (page != MENU_PAGE_TOPIC_TABS) input = {};
    // moving is true while any tab or the cursor is still animating. LEAVING waits on it.
    bool moving = menu_animate_all(p.tabs);
    moving |= sprite_rect_animate(p.cursor);
    switch (p.state) {
    case MENU_PAGE_WAIT:
        if (page != MENU_PAGE_TOPIC_TABS) break;
        menu_fade_all(p.tabs, k_white, k_fade_in_speed);
        p.state = MENU_PAGE_RUN;
        break;
    case MENU_PAGE_RUN:
        run_tabs(page, input);
        break;
    case MENU_PAGE_LEAVING:
        if (!moving) p.state = MENU_PAGE_AWAY;
        break;
    case MENU_PAGE_AWAY:
        if (page != MENU_PAGE_TOPIC_TABS) break;
        // menu_topic_init sets the state back to WAIT, so on the next frame the WAIT branch fades
        // the tabs in and enters RUN.
        menu_topic_init();
        for (SpriteRect& tab : p.tabs)
            menu_fade(tab, k_white, k_fade_in_speed, false);
        break;
    default:
        break;
    }
}

void menu_topic_draw()
{
    if (g_menu_focus_page != MENU_PAGE_TOPIC_TABS) return;
    for (SpriteRect& tab : g_tab_page.tabs)
        sprite_rect_draw(tab);
    // The cursor is drawn only while the page takes input.
    if (g_tab_page.state == MENU_PAGE_RUN) sprite_rect_draw(g_tab_page.cursor);
}

SpriteRect menu_topic_focus()
{
    return menu_target_rect(g_tab_page.cursor);
}

void menu_topiclist_init()
{
    CategoryPage& p = g_category_page;
    for (std::int32_t i = 0; i < k_buttons; ++i) {
        // Buttons sit in a row 85 apart; button 2 starts at x = 192 + 170 = 362.
        menu_place(p.buttons[i], k_button_x + k_button_w * static_cast<float>(i), k_button_y, k_button_w,
                   k_button_h, k_image_buttons);
        p.buttons[i].color = k_clear;
    }
    // Lit before the cursor is placed, so the remembered choice shows at once.
    light_button(p.choice);
    const SpriteRect& button = p.buttons[p.choice];
    menu_place(p.cursor, button.x, button.y, k_button_w, k_button_h, k_image_glow);
    p.cursor.color = p.cursor.target_color = k_glow_colour;
    menu_start_pulse(p.cursor);
    p.state = MENU_PAGE_WAIT;
}

void menu_topiclist_update(std::int32_t& page, InputRecord input)
{
    CategoryPage& p = g_category_page;
    if (page != MENU_PAGE_TOPIC_CATEGORIES) input = {};
    bool moving = menu_animate_all(p.buttons);
    moving |= sprite_rect_animate(p.cursor);
    switch (p.state) {
    case MENU_PAGE_WAIT:
        if (page != MENU_PAGE_TOPIC_CATEGORIES) break;
        menu_fade_all(p.buttons, k_white, k_fade_in_speed);
        p.state = MENU_PAGE_RUN;
        break;
    case MENU_PAGE_RUN:
        run_categories(page, input);
        break;
    case MENU_PAGE_LEAVING:
        if (!moving) p.state = MENU_PAGE_AWAY;
        break;
    case MENU_PAGE_AWAY:
        if (page == MENU_PAGE_TOPIC_CATEGORIES) menu_topiclist_init();
        break;
    default:
        break;
    }
}

void menu_topiclist_draw()
{
    if (g_menu_focus_page != MENU_PAGE_TOPIC_CATEGORIES) return;
    for (SpriteRect& button : g_category_page.buttons)
        sprite_rect_draw(button);
    if (g_category_page.state == MENU_PAGE_RUN) sprite_rect_draw(g_category_page.cursor);
}

SpriteRect menu_topiclist_focus()
{
    return menu_target_rect(g_category_page.cursor);
}

void menu_topicpic_init()
{
    // Resets the state only; menu_topicpic_load builds the sprites.
    g_list_page.state = MENU_PAGE_WAIT;
}

// Builds the whole list page for the current list, category and position. It runs on selecting a
// list, on backing out of the list, and on returning from the viewer.
void menu_topicpic_load()
{
    ListPage& p = g_list_page;
    sprite_rect_init(p.picture);
    sprite_rect_set(p.picture, k_picture_x, k_picture_y, k_picture_w, k_picture_h);
    p.picture.material = MENU_MAT_SPRITE;
    // The picture shows the top-left 600 x 400 of its texture.
    menu_set_uv(p.picture, 0.0f, 0.0f, k_picture_w / k_picture_texture_w, k_picture_h / k_picture_texture_h);
    load_category_picture(k_line_open);
    cut_cells();
    // g_browser.position must be a valid cell index here.
    const SpriteRect& cell = p.cells[g_browser.position];
    menu_place(p.cursor, cell.x, cell.y, k_cell_w, k_cell_h, k_image_entry_cursor);
    // The cursor uses the top-left three quarters by half of its image.
    menu_set_uv(p.cursor, 0.0f, 0.0f, k_cursor_u1, k_cursor_v1);
    menu_place(p.highlight, cell.x, cell.y, k_cell_w, k_cell_h, k_image_glow);
    p.highlight.color = p.highlight.target_color = k_glow_colour;
    menu_start_pulse(p.highlight);
    move_cursor(true);
}

void menu_topicpic_update(std::int32_t& page, InputRecord input)
{
    ListPage& p = g_list_page;
    if (page != MENU_PAGE_TOPIC_LIST) input = {};
    bool moving = menu_animate_all(p.cells);
    for (SpriteRect* rect : {&p.picture, &p.cursor, &p.highlight})
        moving |= sprite_rect_animate(*rect);
    switch (p.state) {
    case MENU_PAGE_WAIT:
        if (page != MENU_PAGE_TOPIC_LIST) break;
        menu_fade_all(p.cells, k_white, k_fade_in_speed);
        p.state = MENU_PAGE_RUN;
        break;
    case MENU_PAGE_RUN:
        run_list(page, input);
        break;
    case MENU_PAGE_LEAVING:
        if (!moving) p.state = MENU_PAGE_AWAY;
        break;
    case MENU_PAGE_AWAY:
        if (page != MENU_PAGE_TOPIC_LIST) break;
        // Returning from the viewer rebuilds the page from the browser's current place, which the
        // viewer may have moved. The page goes straight to RUN.
        menu_topicpic_load();
        for (SpriteRect& cell : p.cells)
            menu_fade(cell, k_white, k_fade_in_speed, false);
        p.state = MENU_PAGE_RUN;
        break;
    default:
        break;
    }
}

void menu_topicpic_draw()
{
    // The list's picture is also drawn behind the category page.
    if (g_menu_focus_page != MENU_PAGE_TOPIC_CATEGORIES && g_menu_focus_page != MENU_PAGE_TOPIC_LIST) return;
    ListPage& p = g_list_page;
    // Nothing is drawn while no category picture is held.
    if (!p.texture) return;
    sprite_rect_draw(p.picture);
    for (std::int32_t i = 0; i < menu_topic_count(); ++i)
        sprite_rect_draw(p.cells[i]);
    sprite_rect_draw(p.cursor);
    sprite_rect_draw(p.highlight);
}

SpriteRect menu_topicpic_focus()
{
    return menu_target_rect(g_list_page.cursor);
}

void menu_topicpic_release()
{
    // Every sprite's pointer is cleared along with the texture, so none keeps the released one.
    menu_release_picture(g_list_page.texture);
    g_list_page.picture.texture = nullptr;
    for (SpriteRect& cell : g_list_page.cells)
        cell.texture = nullptr;
}

const SpriteRect& menu_topicpic_cell(std::int32_t position)
{
    return g_list_page.cells[position];
}

const SpriteRect& menu_topicpic_cursor()
{
    return g_list_page.cursor;
}
