// The data browser's entry viewer and picture gallery. The viewer shows a boss alone with both of
// its pictures and every other entry beside its neighbour, each with its picture, its texts from
// the cast table and, for a monster, its values at the monster's own level; the gallery shows the
// unlocked pictures one at a time.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "gfx/text_bitmap.h"
#include "object/actor/go_actor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Handed to menu_load_picture with MENU_CAMP_SOURCE, one value per place a viewer or gallery
// picture is loaded.
constexpr unsigned k_line_pair_picture = 9236;
constexpr unsigned k_line_second_picture = 9331;
constexpr unsigned k_line_single_picture = 9346;
constexpr unsigned k_line_gallery = 9802;

constexpr int k_image_panel = 30;
constexpr int k_image_single_background = 43;
// Indexed by MenuTopicState::list. A boss shown alone uses k_image_single_background instead.
constexpr int k_list_backgrounds[MENU_TOPIC_LISTS] = {44, 42}; // characters, monsters
constexpr int k_image_buttons = 45;
constexpr int k_image_glow = 29;
constexpr int k_image_frame = 46;
constexpr int k_image_tabs = 47;

constexpr float k_background_x = 20.0f, k_background_y = 40.0f;
constexpr float k_background_w = 600.0f, k_background_h = 400.0f;
// 600/1024 and 400/512 of the texture: the part the 600 x 400 background shows.
constexpr float k_background_u1 = 0.5859375f, k_background_v1 = 0.78125f;
constexpr float k_button_y = 420.0f, k_button_w = 85.0f, k_button_h = 32.0f;
constexpr float k_button_x[2] = {192.0f, 362.0f};
constexpr float k_button_u0[2] = {0.0f, 2.0f / 3.0f}; // the previous and next thirds of the image
constexpr float k_panel_x = 68.0f, k_panel_dx = 264.0f, k_panel_y = 52.0f;
constexpr float k_panel_w = 240.0f, k_panel_h = 128.0f;
// Each panel takes the top-left 240 x 128 of a 512 x 256 image.
constexpr float k_panel_u1 = 240.0f / 512.0f, k_panel_v1 = 128.0f / 256.0f;
constexpr float k_column_x[2] = {80.0f, 344.0f};
constexpr float k_name_y = 60.0f, k_name_h = 20.0f, k_text_y = 84.0f, k_text_h = 88.0f, k_text_w = 216.0f;
constexpr float k_picture_y = 188.0f, k_picture_size = 128.0f;
constexpr float k_number_right = 564.0f, k_number_y = 58.0f;
// Value i is drawn in row i / 3 with right edge i % 3, so the six values form two rows of three.
constexpr float k_single_value_y[2] = {110.0f, 134.0f};
constexpr float k_single_value_right[3] = {406.0f, 478.0f, 556.0f};
constexpr float k_pair_value_y[2] = {330.0f, 354.0f};
// In column 1, value 5 ends at x = 344 + 216 = 560.
constexpr float k_pair_value_dx[3] = {72.0f, 144.0f, 216.0f}; // right ends from the column

constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr D3DCOLOR k_clear = 0;
constexpr D3DCOLOR k_dim = 0xFF808080;
constexpr D3DCOLOR k_glow_colour = 0x66FFFFFF;
constexpr D3DCOLOR k_text_colour = 0xFFC0C0C0;
constexpr float k_fade_speed = 16.0f;

constexpr const char* k_unknown_text = "?";
constexpr const char* k_no_value = "---";
// One format per value, in the order fill_values builds them.
constexpr const char* k_value_formats[MENU_VIEWER_VALUES] = {"%3d", "%3d", "%4d", "%2d", "%3d", "%4d"};

// entry owns the picture texture; the picture sprite points at the same one.
struct ViewerColumn {
    MenuViewerEntry entry;
    SpriteRect panel, name, text, picture;
};
struct Viewer {
    SpriteRect background;
    SpriteRect buttons[2];
    SpriteRect cursor;
    ViewerColumn columns[2];
    // Holds a boss's second picture, in column 1's picture slot.
    SpriteRect second;
    IDirect3DTexture8* second_texture = nullptr;
    bool single = false;
    std::int32_t number = 0; // the shown entry's index in its list + 1
    // 0 is previous and 1 is next. The viewer starts on next.
    std::int32_t choice = 1;
    std::int32_t state = MENU_PAGE_WAIT;
};
Viewer g_viewer;

constexpr float k_tab_x = 80.0f, k_tab_y = 420.0f, k_tab_size = 40.0f, k_mark_h = 16.0f;
constexpr float k_tab_v1 = 0.625f, k_mark_v1 = 0.875f;
constexpr float k_frame_x = 64.0f, k_frame_y = 20.0f, k_frame_w = 512.0f, k_frame_h = 390.0f;
constexpr float k_frame_v1 = 0.76171875f;
constexpr float k_gallery_x = 80.0f, k_gallery_y = 36.0f, k_gallery_w = 480.0f, k_gallery_h = 360.0f;

struct Gallery {
    SpriteRect frame, picture;
    SpriteRect tabs[MENU_GALLERY_PICTURES];
    SpriteRect marks[MENU_GALLERY_PICTURES];
    SpriteRect cursor;
    IDirect3DTexture8* texture = nullptr;
    std::int32_t cursor_index = 0;
    // cursor_index is the tab pointed at; shown is the picture on screen. Both outlive the page.
    std::int32_t shown = 0;
    std::int32_t state = MENU_PAGE_WAIT;
};
Gallery g_gallery;

void place_glow(SpriteRect& cursor, const SpriteRect& onto)
{
    menu_place(cursor, onto.x, onto.y, onto.w, onto.h, k_image_glow);
    cursor.color = cursor.target_color = k_glow_colour;
    menu_start_pulse(cursor);
}

void draw_right(const char* text, float right, float y)
{
    float width = 0.0f, height = 0.0f;
    // Measuring first right-aligns the text: text 60 wide ending at 564 starts at 504.
    text_measure_large(text, width, height, g_font_middle);
    text_draw_large(right - width, y, k_white, g_font_middle, 1.0f, text);
}

// ---- The viewer ---------------------------------------------------------------------------------

void copy_bounded(char* out, std::size_t size, const char* text, std::size_t text_size)
{
    // strnlen keeps the read within text_size even without a terminator, and snprintf cuts the
    // copy to size - 1.
    std::snprintf(out, size, "%.*s", static_cast<int>(strnlen(text, text_size)), text);
}

// A known entry of a cast the loaded table has; the saved topic records name casts past it.
const CastInfo* known_cast(std::int32_t position)
{
    const TopicRecord* topic = menu_topic_entry(position);
    const std::int32_t cast = menu_topic_cast(position);
    // menu_topic_entry is null whenever the cast is -1, so the size_t conversion is reached only
    // with a real cast number.
    if (!topic || !topic->known || static_cast<std::size_t>(cast) >= g_castinfo.size()) return nullptr;
    return &g_castinfo[static_cast<std::size_t>(cast)];
}

// A monster's values at its row's level, computed without an actor so no live count moves.
bool monster_values(std::int32_t cast, StatusBlock& status)
{
    const EnemyInfo* row = actor_enemy_row(cast);
    // Casts without an enemy row give false, and their values stay "---".
    if (!row) return false;
    status = {};
    // The stats index counts from the first enemy cast.
    play_level_stats(cast - ACTOR_CAST_ENEMY_FIRST, row->default_level, status);
    return true;
}

void fill_values(MenuViewerEntry& entry)
{
    StatusBlock status;
    // Unknown entries and non-monsters show k_no_value in all six places.
    if (!entry.known || !monster_values(entry.cast, status)) {
        for (char(&value)[8] : entry.values)
            std::snprintf(value, sizeof value, "%s", k_no_value);
        return;
    }
    // The order must match k_value_formats and the two drawn rows: max HP, attack and experience
    // on top; level, defence and gold below.
    const std::int32_t values[MENU_VIEWER_VALUES] = {
        static_cast<std::int32_t>(status.max_hp), static_cast<std::int32_t>(status.atk),
        static_cast<std::int32_t>(status.exp),    status.level,
        static_cast<std::int32_t>(status.def),    status.gold};
    for (int i = 0; i < MENU_VIEWER_VALUES; ++i)
        std::snprintf(entry.values[i], sizeof entry.values[i], k_value_formats[i], values[i]);
}

void release_column(ViewerColumn& column)
{
    // The texture is released before the entry is reset.
    menu_release_picture(column.entry.picture);
    column.picture.texture = nullptr;
    column.entry = MenuViewerEntry{};
}

// The entry's texts, values and picture into the column; an unknown one gets "?" and "---".
void load_column(ViewerColumn& column, std::int32_t position, unsigned line)
{
    release_column(column);
    // A position past the category leaves the column reset.
    if (menu_topic_cast(position) < 0) return;
    MenuViewerEntry& entry = column.entry;
    entry.position = position;
    entry.cast = menu_topic_cast(position);
    const CastInfo* cast = known_cast(position);
    entry.known = cast != nullptr;
    if (cast) {
        menu_viewer_cast_texts(*cast, entry);
        char name[MENU_TOPIC_NAME_SIZE];
        menu_topic_picture(position, false, name);
        entry.picture = column.picture.texture =
            menu_load_picture(name, D3DFMT_R5G6B5, MENU_CAMP_SOURCE, line);
    } else {
        // 2 covers the one-character text and its terminator.
        copy_bounded(entry.name, sizeof entry.name, k_unknown_text, 2);
        copy_bounded(entry.text, sizeof entry.text, k_unknown_text, 2);
    }
    fill_values(entry);
    // The name and text windows restart with the new strings.
    text_window_start(column.name, k_text_colour, entry.name);
    text_window_start(column.text, k_text_colour, entry.text);
}

void layout_column(ViewerColumn& column, int k)
{
    // Column 1's panel sits at 68 + 264 = 332 and its texts at x = 344.
    const float panel_x = k_panel_x + k_panel_dx * static_cast<float>(k), x = k_column_x[k];
    menu_place(column.panel, panel_x, k_panel_y, k_panel_w, k_panel_h, k_image_panel);
    menu_set_uv(column.panel, 0.0f, 0.0f, k_panel_u1, k_panel_v1);
    sprite_rect_init(column.name);
    sprite_rect_set(column.name, x, k_name_y, k_text_w, k_name_h);
    sprite_rect_init(column.text);
    sprite_rect_set(column.text, x, k_text_y, k_text_w, k_text_h);
    // The picture is centred under the text: x + (216 - 128) / 2 = x + 44.
    menu_place(column.picture, x + (k_text_w - k_picture_size) / 2.0f, k_picture_y, k_picture_size,
               k_picture_size, 0);
    column.picture.texture = column.entry.picture;
}

void light_buttons()
{
    for (int i = 0; i < 2; ++i) {
        const float v0 = i == g_viewer.choice ? 0.5f : 0.0f;
        menu_set_uv(g_viewer.buttons[i], k_button_u0[i], v0, k_button_u0[i] + 1.0f / 3.0f, v0 + 0.5f);
    }
}

void step_entries(std::int32_t direction)
{
    menu_sound(MENU_SOUND_DECIDE);
    // A pair steps by two, so a whole new pair comes up; a boss steps by one.
    // menu_topic_step_entry crosses into neighbouring categories at the ends.
    menu_topic_step_entry(direction * (g_viewer.single ? 1 : 2));
    // The position has changed, so the columns reload.
    menu_viewer_load_model();
}

void run_viewer(std::int32_t& page, const InputRecord& input)
{
    Viewer& v = g_viewer;
    if (menu_cancelled(page, input, MENU_PAGE_TOPIC_LIST)) {
        // Backing out releases every picture and resets the layout with the state at WAIT.
        menu_viewer_release();
        menu_viewer_init();
        return;
    }
    // Any horizontal input flips between the two buttons, 0 to 1 or 1 to 0.
    const std::int32_t toggled = input.step_x != 0 ? 1 - v.choice : v.choice;
    const auto aim = [] {
        menu_glide_to(g_viewer.cursor, g_viewer.buttons[g_viewer.choice]);
        light_buttons();
    };
    // Previous steps back and next steps forward.
    if (menu_grid_move(v.choice, toggled, v.buttons, input, aim)) step_entries(v.choice == 0 ? -1 : 1);
}

void draw_values(const MenuViewerEntry& entry, const float (&rows)[2], float x, const float (&rights)[3])
{
    for (int i = 0; i < MENU_VIEWER_VALUES; ++i)
        draw_right(entry.values[i], x + rights[i % 3], rows[i / 3]);
}

void draw_single()
{
    ViewerColumn& column = g_viewer.columns[0];
    char number[8];
    // The number shown is the list-wide number set in menu_viewer_load_model.
    std::snprintf(number, sizeof number, "%2d", g_viewer.number);
    draw_right(number, k_number_right, k_number_y);
    if (column.picture.texture) sprite_rect_draw(column.picture);
    if (g_viewer.second.texture) sprite_rect_draw(g_viewer.second);
    draw_values(column.entry, k_single_value_y, 0.0f, k_single_value_right);
}

void draw_pair()
{
    for (int k = 0; k < 2; ++k) {
        ViewerColumn& column = g_viewer.columns[k];
        // A column left without an entry by load_column is not drawn.
        if (column.entry.position < 0) continue;
        sprite_rect_draw(column.panel);
        if (column.picture.texture) sprite_rect_draw(column.picture);
        sprite_rect_draw(column.name);
        sprite_rect_draw(column.text);
        draw_values(column.entry, k_pair_value_y, k_column_x[k], k_pair_value_dx);
    }
}

// ---- The gallery --------------------------------------------------------------------------------

bool unlocked(std::int32_t picture)
{
    // A negative picture index is never unlocked.
    return picture >= 0 && g_play_state.gallery[picture] != 0;
}

void choose_picture()
{
    Gallery& g = g_gallery;
    menu_sound(MENU_SOUND_DECIDE);
    // Every tab dims, and the chosen one brightens.
    menu_fade_all(g.tabs, k_dim, k_fade_speed);
    menu_fade(g.tabs[g.cursor_index], k_white, k_fade_speed, true);
    g.shown = g.cursor_index;
    // A locked picture releases the texture and fades the picture sprite out, leaving the frame
    // empty.
    if (unlocked(g.shown)) {
        menu_gallery_load_picture(g.shown);
        g.picture.color = k_clear;
        menu_fade(g.picture, k_white, k_fade_speed, true);
    } else {
        menu_gallery_release();
        menu_fade(g.picture, k_clear, k_fade_speed, true);
    }
}

void run_gallery(std::int32_t& page, const InputRecord& input)
{
    Gallery& g = g_gallery;
    if (menu_cancelled(page, input, MENU_PAGE_TOPIC_TABS)) {
        menu_gallery_init();
        return;
    }
    const auto aim = [] { menu_glide_to(g_gallery.cursor, g_gallery.tabs[g_gallery.cursor_index]); };
    // Picking the tab already shown does nothing.
    if (menu_row_pick(g.cursor_index, input.step_x, g.tabs, input, aim) && g.cursor_index != g.shown)
        choose_picture();
}

// Entering the page: the shown picture (of an earlier visit, or the first) comes back with it.
void enter_gallery()
{
    Gallery& g = g_gallery;
    menu_fade_all(g.tabs, k_dim, k_fade_speed);
    menu_fade(g.tabs[g.shown], k_white, k_fade_speed, true);
    if (unlocked(g.shown)) {
        // The texture is kept across visits and loaded only when none is held.
        if (!g.texture) menu_gallery_load_picture(g.shown);
        menu_fade(g.picture, k_white, k_fade_speed, true);
    }
    menu_fade(g.frame, k_white, k_fade_speed, true);
    g.state = MENU_PAGE_RUN;
}

} // namespace

void menu_viewer_cast_texts(const CastInfo& cast, MenuViewerEntry& entry)
{
    // Each field is bounded by its own array size, so an unterminated field is cut at its end.
    copy_bounded(entry.name, sizeof entry.name, cast.topic_name, sizeof cast.topic_name);
    copy_bounded(entry.text, sizeof entry.text, cast.topic_text, sizeof cast.topic_text);
}

void menu_viewer_static_init()
{
    // Only the button choice persists; menu_viewer_init sets up the rest.
    g_viewer.choice = 1;
}

void menu_viewer_init()
{
    Viewer& v = g_viewer;
    // The background starts with list 0's image; menu_viewer_load_model swaps it for each entry
    // shown.
    menu_place(v.background, k_background_x, k_background_y, k_background_w, k_background_h,
               k_list_backgrounds[0]);
    menu_set_uv(v.background, 0.0f, 0.0f, k_background_u1, k_background_v1);
    for (int i = 0; i < 2; ++i) {
        menu_place(v.buttons[i], k_button_x[i], k_button_y, k_button_w, k_button_h, k_image_buttons);
        v.buttons[i].color = k_clear;
        layout_column(v.columns[i], i);
    }
    light_buttons();
    place_glow(v.cursor, v.buttons[v.choice]);
    // The second picture takes column 1's picture place, beside the boss's first picture in column
    // 0.
    menu_place(v.second, k_column_x[1] + (k_text_w - k_picture_size) / 2.0f, k_picture_y, k_picture_size,
               k_picture_size, 0);
    v.second.texture = v.second_texture;
    v.state = MENU_PAGE_WAIT;
}

void menu_viewer_update(std::int32_t& page, InputRecord input)
{
    Viewer& v = g_viewer;
    // Off this page the input is cleared, and after the animation calls nothing else runs.
    if (page != MENU_PAGE_TOPIC_VIEWER) input = {};
    sprite_rect_animate(v.cursor);
    menu_animate_all(v.buttons);
    if (page != MENU_PAGE_TOPIC_VIEWER) return;
    if (v.state == MENU_PAGE_RUN) {
        run_viewer(page, input);
        return;
    }
    // On the first frame with the focus, the entry at the browser's position is loaded and the
    // buttons fade in.
    menu_viewer_load_model();
    menu_fade_all(v.buttons, k_white, k_fade_speed);
    v.state = MENU_PAGE_RUN;
}

void menu_viewer_load_model()
{
    Viewer& v = g_viewer;
    const std::int32_t position = menu_topic_state().position;
    char second[MENU_TOPIC_NAME_SIZE];
    menu_topic_picture(position, true, second);
    // Only a category with second pictures yields a name, and that decides the single view.
    v.single = second[0] != '\0';
    // The previous second picture is released whichever view follows.
    menu_release_picture(v.second_texture);
    v.second.texture = nullptr;
    if (v.single) {
        load_column(v.columns[0], position, k_line_single_picture);
        release_column(v.columns[1]);
        // An unknown boss gets no second picture.
        if (v.columns[0].entry.known)
            v.second.texture = v.second_texture =
                menu_load_picture(second, D3DFMT_R5G6B5, MENU_CAMP_SOURCE, k_line_second_picture);
    } else {
        // Pairs start at even positions, so position 7 shows 6 and 7.
        const std::int32_t first = position - position % 2;
        for (int k = 0; k < 2; ++k)
            load_column(v.columns[k], first + k, k_line_pair_picture);
    }
    const std::int32_t shown = v.single ? position : position - position % 2;
    // In the second monster category, position 7 gives 32 + 6 + 1 = 39.
    v.number = menu_topic_category_base() + shown + 1;
    const int background = v.single ? k_image_single_background : k_list_backgrounds[menu_topic_state().list];
    v.background.texture = g_menu_images[background];
}

void menu_viewer_draw()
{
    // Nothing is drawn before the first load, while the state is still WAIT.
    if (g_menu_focus_page != MENU_PAGE_TOPIC_VIEWER || g_viewer.state == MENU_PAGE_WAIT) return;
    sprite_rect_draw(g_viewer.background);
    for (SpriteRect& button : g_viewer.buttons)
        sprite_rect_draw(button);
    sprite_rect_draw(g_viewer.cursor);
    if (g_viewer.single)
        draw_single();
    else
        draw_pair();
}

void menu_viewer_release()
{
    for (ViewerColumn& column : g_viewer.columns)
        release_column(column);
    menu_release_picture(g_viewer.second_texture);
    g_viewer.second.texture = nullptr;
}

SpriteRect menu_viewer_focus()
{
    return menu_target_rect(g_viewer.cursor);
}

bool menu_viewer_single()
{
    return g_viewer.single;
}

const MenuViewerEntry& menu_viewer_entry(int column)
{
    return g_viewer.columns[column].entry;
}

IDirect3DTexture8* menu_viewer_second_picture()
{
    return g_viewer.second_texture;
}

const SpriteRect& menu_viewer_button(int button)
{
    return g_viewer.buttons[button];
}

// The first picture, always unlocked, is the one shown until another is chosen, so the gallery
// opens on a picture and not on an empty frame.
void menu_gallery_static_init()
{
    // Both the pointed-at tab and the shown picture go back to 0.
    g_gallery.cursor_index = 0;
    g_gallery.shown = 0;
}

void menu_gallery_init()
{
    std::uint8_t(&gallery)[PLAY_GALLERY_COUNT] = g_play_state.gallery;
    constexpr int k_first_pictures = 3;
    // While picture 0 is locked, the first three pictures are unlocked in the saved flags. Once
    // picture 0 is unlocked, the flags are left as they are.
    if (gallery[0] == 0) std::fill_n(gallery, k_first_pictures, std::uint8_t{1});

    Gallery& g = g_gallery;
    menu_place(g.frame, k_frame_x, k_frame_y, k_frame_w, k_frame_h, k_image_frame);
    menu_set_uv(g.frame, 0.0f, 0.0f, 1.0f, k_frame_v1);
    g.frame.color = k_clear;
    menu_place(g.picture, k_gallery_x, k_gallery_y, k_gallery_w, k_gallery_h, 0);
    g.picture.texture = g.texture;
    g.picture.color = k_clear;
    for (int i = 0; i < MENU_GALLERY_PICTURES; ++i) {
        const float x = k_tab_x + k_tab_size * static_cast<float>(i);
        // Tab 2 uses u from 80/512 to 120/512. Tabs take v up to 0.625, and their marks take the
        // strip from 0.625 to 0.875.
        const float u0 = k_tab_size * static_cast<float>(i) / 512.0f, u1 = u0 + k_tab_size / 512.0f;
        menu_place(g.tabs[i], x, k_tab_y, k_tab_size, k_tab_size, k_image_tabs);
        menu_set_uv(g.tabs[i], u0, 0.0f, u1, k_tab_v1);
        g.tabs[i].color = k_clear;
        menu_place(g.marks[i], x, k_tab_y + k_tab_size, k_tab_size, k_mark_h, k_image_tabs);
        menu_set_uv(g.marks[i], u0, k_tab_v1, u1, k_mark_v1);
        // A mark shows, dimmed, only under an unlocked picture.
        g.marks[i].color = unlocked(i) ? k_dim : k_clear;
    }
    place_glow(g.cursor, g.tabs[g.cursor_index]);
    g.state = MENU_PAGE_WAIT;
}

void menu_gallery_update(std::int32_t& page, InputRecord input)
{
    Gallery& g = g_gallery;
    if (page != MENU_PAGE_GALLERY) input = {};
    sprite_rect_animate(g.frame);
    sprite_rect_animate(g.picture);
    sprite_rect_animate(g.cursor);
    menu_animate_all(g.tabs);
    if (page != MENU_PAGE_GALLERY) return;
    // The first frame with the focus runs enter_gallery, which moves on to RUN.
    if (g.state == MENU_PAGE_WAIT)
        enter_gallery();
    else
        run_gallery(page, input);
}

void menu_gallery_draw()
{
    Gallery& g = g_gallery;
    if (g_menu_focus_page != MENU_PAGE_GALLERY) return;
    sprite_rect_draw(g.frame);
    // The picture is drawn only while a texture is held and the shown picture is unlocked.
    if (g.texture && unlocked(g.shown)) sprite_rect_draw(g.picture);
    for (int i = 0; i < MENU_GALLERY_PICTURES; ++i) {
        sprite_rect_draw(g.tabs[i]);
        sprite_rect_draw(g.marks[i]);
    }
    sprite_rect_draw(g.cursor);
}

void menu_gallery_load_picture(std::int32_t picture)
{
    char name[32];
    // Picture 7 gives "data\\image\\v_007.dds".
    std::snprintf(name, sizeof name, "data\\image\\v_%03d.dds", picture);
    menu_release_picture(g_gallery.texture);
    // The gallery loads with a one-bit alpha format, unlike the R5G6B5 topic pictures.
    g_gallery.texture = g_gallery.picture.texture =
        menu_load_picture(name, D3DFMT_A1R5G5B5, MENU_CAMP_SOURCE, k_line_gallery);
}

void menu_gallery_release()
{
    menu_release_picture(g_gallery.texture);
    // The sprite's pointer is cleared with the texture, so it never draws the released one.
    g_gallery.picture.texture = nullptr;
}

SpriteRect menu_gallery_focus()
{
    return menu_target_rect(g_gallery.cursor);
}

std::int32_t menu_gallery_cursor()
{
    return g_gallery.cursor_index;
}

std::int32_t menu_gallery_shown()
{
    return g_gallery.shown;
}

IDirect3DTexture8* menu_gallery_texture()
{
    return g_gallery.texture;
}
