/*
 * Animates and draws the menu's rectangles and loads the menu images. Each tick,
 * sprite_rect_animate glides place and size toward their targets, then either blinks or eases the
 * colour and either pulses or eases the second colour. sprite_rect_draw then draws the rectangle
 * in one of two ways: as a textured strip of four pre-transformed vertices, or, in text mode, by
 * rendering its text into the shared g_menu_text_surface, which sprite_create_font_buffer must
 * have made first. sprite_load_menu_images puts the rows of the camp or shop table flagged for one
 * screen into the same-numbered slots of g_menu_images, so shop rows land in slots 0 to 12.
 */
#include "gfx/menu_sprite.h"

#include "core/errors.h"
#include "game/g_game.h"
#include "game/g_settings.h"
#include "scenegraph/renderer.h"
#include "scenegraph/texture.h"

#include <cmath>
#include <iterator>
#include <span>

namespace {

// The blink swings the colour's alpha between the first two bounds, and the pulse swings the
// second colour's grey level between the other two.
constexpr int k_blink_low = 32;
constexpr int k_blink_high = 255;
constexpr int k_pulse_low = 0;
constexpr int k_pulse_high = 160;
// While blinking, the RGB part stays white. The pulse multiplies k_grey_step by its level to put
// that level in all three colour channels.
constexpr D3DCOLOR k_white_rgb = 0xFFFFFF;
constexpr D3DCOLOR k_grey_step = 0x010101;
constexpr D3DCOLOR k_alpha_mask = 0xFF000000;

constexpr std::int32_t k_text_line_spacing = 4;
constexpr std::int32_t k_text_everything = 0x7FFF0000;
constexpr std::uint32_t k_menu_mip_levels = 1; // drawn 1:1 on the virtual screen

// Each screen's bit is 1 shifted by its enum value: camp 1, save 2, load 4, shop 8, options 16. A
// table row loads on every screen whose bit its mask holds.
constexpr std::uint8_t k_camp = menu_screen_bit(MENU_SCREEN_CAMP);
constexpr std::uint8_t k_save = menu_screen_bit(MENU_SCREEN_SAVE);
constexpr std::uint8_t k_load = menu_screen_bit(MENU_SCREEN_LOAD);
constexpr std::uint8_t k_options = menu_screen_bit(MENU_SCREEN_OPTIONS);
constexpr std::uint8_t k_shop = menu_screen_bit(MENU_SCREEN_SHOP);

constexpr D3DFORMAT k_565 = D3DFMT_R5G6B5;
constexpr D3DFORMAT k_8888 = D3DFMT_A8R8G8B8;
constexpr D3DFORMAT k_4444 = D3DFMT_A4R4G4B4;
constexpr D3DFORMAT k_1555 = D3DFMT_A1R5G5B5;

// The font table of every text rectangle; both entries are the game font of the moment.
HFONT g_text_window_fonts[2] = {};

// Moves (x, y) toward the target by at most `speed`, snapping when within reach.
bool glide(float& x, float& y, float target_x, float target_y, float speed)
{
    const float dx = target_x - x;
    const float dy = target_y - y;
    // A point already at its target reports no change, which also keeps the division below away
    // from a zero length.
    if (dx == 0.0f && dy == 0.0f) return false;
    const float before_x = x, before_y = y;
    const float length2 = dx * dx + dy * dy;
    // Example: from (0, 0) toward (30, 40) at speed 10 the distance is 50, so the point moves to
    // (6, 8). At speed 50 or more it snaps straight to (30, 40).
    if (length2 <= speed * speed) {
        x = target_x;
        y = target_y;
    } else {
        const float length = std::sqrt(length2);
        x += dx * speed / length;
        y += dy * speed / length;
    }
    // A step too small to change a float counts as no change.
    return x != before_x || y != before_y;
}

int channel(D3DCOLOR color, int shift)
{
    // Example: 0x80FF2000 with shift 24 gives 0x80 = 128, and with shift 8 gives 0x20 = 32.
    return static_cast<int>((color >> shift) & 0xFF);
}

float channel_distance2(D3DCOLOR a, D3DCOLOR b)
{
    float sum = 0.0f;
    // Squared differences are summed over all four bytes, alpha included; a single channel 100
    // apart gives 10000.
    for (int shift = 0; shift < 32; shift += 8) {
        const auto d = static_cast<float>(channel(b, shift) - channel(a, shift));
        sum += d * d;
    }
    return sum;
}

// Moves the four channels toward the target: the colour snaps when `measure` (a function of the
// channel distance, never 0 here) is within the speed squared, else each channel moves by its
// difference x speed / sqrt(measure), truncated. The speed stays below sqrt(measure) on that
// path, so no channel passes its target.
bool ease_color(D3DCOLOR& color, D3DCOLOR target, float speed, float measure)
{
    if (color == target) return false;
    const D3DCOLOR before = color;
    if (measure <= speed * speed) {
        color = target;
        return true;
    }
    const float root = std::sqrt(measure);
    D3DCOLOR moved = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int from = channel(color, shift);
        const auto difference = static_cast<float>(channel(target, shift) - from);
        const int value = from + static_cast<int>(difference * speed / root);
        // The step never passes the target, so each value stays within 0-255, and the mask keeps
        // every channel in its own byte.
        moved |= static_cast<D3DCOLOR>(value & 0xFF) << shift;
    }
    color = moved;
    return color != before;
}

// One step of the cycle, turning back at a bound it would pass; a level outside the bounds
// (a cycle started from 0) is brought inside them.
void cycle_step(SpriteCycle& cycle, int low, int high)
{
    // Example: level 250 rising by 10 would reach 260, so it stops at 255 and turns down; the next
    // step gives 245.
    int level = cycle.direction ? cycle.level + cycle.step : cycle.level - cycle.step;
    if (level > high) {
        level = high;
        cycle.direction = 0;
    } else if (level < low) {
        level = low;
        cycle.direction = 1;
    }
    cycle.level = static_cast<std::uint8_t>(level);
}

void draw_text(SpriteRect& rect)
{
    // The shared surface is rendered for this rectangle right before it is drawn from.
    text_render(g_menu_text_surface, rect.text);
    // The half-unit shift lines texel centres up with pixel centres, as Direct3D 8 maps
    // pre-transformed coordinates.
    const D3DXVECTOR2 position(rect.x - 0.5f, rect.y - 0.5f);
    D3DXVECTOR2 size(rect.w, rect.h);
    // A surface at back-buffer resolution is drawn in pixels: the rectangle covers the same part of
    // the screen at every resolution.
    if (g_menu_text_surface.scaled && g_screen_scale.stretched) {
        size.x *= g_screen_scale.sx;
        size.y *= g_screen_scale.sy;
    }
    // The one-unit offset and the alpha-only colour, black at the rectangle's opacity, are for the
    // shadow; the rectangle's own colour is passed last.
    const D3DXVECTOR2 offset(1.0f, 1.0f);
    text_draw(position, size, offset, g_menu_text_surface, rect.color & k_alpha_mask, rect.color);
}

void draw_quad(const SpriteRect& rect)
{
    // The quad gets the same half-unit shift as the text. The strip order top-left, bottom-left,
    // top-right, bottom-right makes two triangles over the rectangle, with UVs from (u0, v0) to
    // (u1, v1).
    const float left = rect.x - 0.5f, top = rect.y - 0.5f;
    const float right = left + rect.w, bottom = top + rect.h;
    const D3DCOLOR diffuse = rect.color, specular = rect.second_color;
    SpriteVertex strip[4] = {
        {left, top, 0.0f, 1.0f, diffuse, specular, rect.u0, rect.v0},
        {left, bottom, 0.0f, 1.0f, diffuse, specular, rect.u0, rect.v1},
        {right, top, 0.0f, 1.0f, diffuse, specular, rect.u1, rect.v0},
        {right, bottom, 0.0f, 1.0f, diffuse, specular, rect.u1, rect.v1},
    };
    renderer_scale_2d(strip, sizeof(SpriteVertex), std::size(strip));
    // The material state is set only when it differs, so rectangles sharing a material cost no
    // state switch.
    if (rect.material != g_current_material) renderer_set_material_state(rect.material);
    d3d_set_texture_cached(0, rect.texture);
    DynamicBuffer& buffer = renderer_use_vb_rhw_tex2();
    UINT start = 0;
    // A failed upload skips the draw. On success, start is where the four vertices landed in the
    // dynamic buffer.
    if (!renderer_vb_upload(std::size(strip), buffer, strip, start)) return;
    d3d_draw_primitive(D3DPT_TRIANGLESTRIP, start, 2);
}

// Every row flagged for the screen into its slot.
void load_images(std::span<const MenuImage> table, std::uint8_t screen)
{
    // The slot is the row index, so slots of rows not flagged for this screen keep whatever
    // texture they held.
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
        const MenuImage& image = table[slot];
        if (!(image.screens & screen)) continue;
        IDirect3DTexture8* texture =
            tex_load_by_name(image.name, k_menu_mip_levels, image.format, 0, nullptr);
        // The raised error carries the image's name, and the rows after it are not loaded.
        if (!texture) err_raise_code(E_FAIL, image.name, ERR_HERE);
        g_menu_images[slot] = texture;
    }
}

} // namespace

// Row order is slot order: moving a row changes the slot every menu fetches that image from.
const MenuImage g_menu_camp_images[MENU_IMAGE_SLOTS] = {
    {"data\\menu\\Back00.dds", k_camp | k_save | k_load | k_options, k_565},
    {"data\\menu\\Equip.dds", k_camp, k_1555},
    {"data\\menu\\Inventory.dds", k_camp, k_1555},
    {"data\\menu\\Load.dds", k_camp, k_1555},
    {"data\\menu\\Save.dds", k_save, k_1555},
    {"data\\menu\\LoadStart.dds", k_load, k_1555},
    {"data\\menu\\Option.dds", k_camp, k_1555},
    {"data\\menu\\Quit.dds", k_camp | k_save | k_load, k_1555},
    {"data\\menu\\Cur00.dds", k_camp, k_4444},
    {"data\\menu\\w_Equip.dds", k_camp, k_565},
    {"data\\menu\\SQUARE.dds", k_camp, k_4444},
    {"data\\menu\\w_Status.dds", k_camp, k_1555},
    {"data\\menu\\w_Invent.dds", k_camp, k_565},
    {"data\\menu\\w_AskUse.dds", k_camp, k_4444},
    {"data\\menu\\w_SvLd.dds", k_camp | k_save | k_load, k_1555},
    {"data\\menu\\w_AskLoad.dds", k_camp | k_load, k_4444},
    {"data\\menu\\w_AskSave.dds", k_save, k_4444},
    {"data\\menu\\w_AskDel.dds", k_camp | k_save | k_load, k_4444},
    {"data\\menu\\w_Option.dds", k_camp | k_options, k_565},
    {"data\\menu\\OpBtn.dds", k_camp | k_options, k_4444},
    {"data\\menu\\w_MsgBox.dds", k_camp | k_options, k_4444},
    {"data\\menu\\hint1.dds", k_camp | k_options, k_565},
    {"data\\menu\\hint2.dds", k_camp | k_options, k_565},
    {"data\\menu\\MAP_POINT.dds", k_camp, k_4444},
    {"data\\menu\\OptionStart.dds", k_options, k_1555},
    {"data\\menu\\Topic.dds", k_camp, k_1555},
    {"data\\menu\\Topic_Btn0.dds", k_camp, k_8888},
    {"data\\menu\\Topic_Btn1.dds", k_camp, k_8888},
    {"data\\menu\\Topic_Btn2.dds", k_camp, k_8888},
    {"data\\menu\\Topic_Cur.dds", k_camp, k_1555},
    {"data\\menu\\w_fs_msg.dds", k_camp, k_4444},
    {"data\\menu\\ring_stone00.dds", k_camp, k_1555},
    {"data\\menu\\ring_stone01.dds", k_camp, k_1555},
    {"data\\menu\\ring_stone02.dds", k_camp, k_1555},
    {"data\\menu\\option_r.dds", k_camp | k_options, k_565},
    {"data\\menu\\option_l.dds", k_camp | k_options, k_565},
    {"data\\menu\\MAP.dds", k_camp, k_8888},
    {"data\\menu\\Topic\\DC_000.dds", k_camp, k_1555},
    {"data\\menu\\Topic\\DC_001.dds", k_camp, k_565},
    {"data\\menu\\Topic\\DC_002.dds", k_camp, k_565},
    {"data\\menu\\Topic\\DC_003.dds", k_camp, k_565},
    {"data\\menu\\Topic\\DC_004.dds", k_camp, k_565},
    {"data\\menu\\Topic\\DC_010.dds", k_camp, k_1555},
    {"data\\menu\\Topic\\DC_011.dds", k_camp, k_1555},
    {"data\\menu\\Topic\\DC_012.dds", k_camp, k_1555},
    {"data\\menu\\Topic\\DC_999.dds", k_camp, k_1555},
    {"data\\menu\\Topic\\BRAM_000.dds", k_camp, k_1555},
    {"data\\menu\\Topic\\tab.dds", k_camp, k_1555},
};

// For the shop screen these rows load into slots 0-12, replacing whatever those slots held.
const MenuImage g_menu_shop_images[MENU_SHOP_IMAGES] = {
    {"data\\menu\\w_Status.dds", k_shop, k_1555},    {"data\\menu\\Cur01.dds", k_shop, k_1555},
    {"data\\menu\\w_AskEmPr.dds", k_shop, k_4444},   {"data\\menu\\NotEnough.dds", k_shop, k_4444},
    {"data\\menu\\w_ShopTop.dds", k_shop, k_1555},   {"data\\menu\\w_ShopInv.dds", k_shop, k_1555},
    {"data\\menu\\w_AskSell.dds", k_shop, k_4444},   {"data\\menu\\BuyList.dds", k_shop, k_4444},
    {"data\\menu\\w_AskBuy.dds", k_shop, k_4444},    {"data\\menu\\w_fs_msg.dds", k_shop, k_4444},
    {"data\\menu\\w_DuscaEquip.dds", k_shop, k_565}, {"data\\menu\\SQUARE.dds", k_shop, k_4444},
    {"data\\menu\\w_AskUse02.dds", k_shop, k_4444},
};

TextSurface g_menu_text_surface;
IDirect3DTexture8* g_menu_images[MENU_IMAGE_SLOTS];
bool g_menu_images_ready = false;

void sprite_rect_init(SpriteRect& rect)
{
    // Resets to the defaults: off the virtual screen at (1280, 960), white, untextured, with blink
    // and pulse off.
    rect = SpriteRect{};
}

void sprite_rect_set(SpriteRect& rect, float x, float y, float w, float h)
{
    // Setting the targets too leaves glide nothing to do, so the move is instant.
    rect.x = rect.target_x = x;
    rect.y = rect.target_y = y;
    rect.w = rect.target_w = w;
    rect.h = rect.target_h = h;
}

bool sprite_rect_animate(SpriteRect& rect)
{
    // Only the glides and the eased colours feed `changed`; blink and pulse steps never do.
    bool changed = glide(rect.x, rect.y, rect.target_x, rect.target_y, rect.move_speed);
    changed |= glide(rect.w, rect.h, rect.target_w, rect.target_h, rect.size_speed);
    if (rect.blink.on) {
        cycle_step(rect.blink, k_blink_low, k_blink_high);
        // Example: level 128 gives 0x80FFFFFF, half-transparent white. The target colour is
        // ignored while blinking.
        rect.color = static_cast<D3DCOLOR>(rect.blink.level) << 24 | k_white_rgb;
    } else {
        // The root of the distance is rooted again, so the easing slows as the colour nears.
        const float q = std::sqrt(channel_distance2(rect.color, rect.target_color));
        // Example: one channel 100 apart gives q = 100. At speed 5, 100 > 25, so the channel moves
        // 100 × 5 / sqrt(100) = 50; next tick q = 50 moves it 50 × 5 / sqrt(50) ≈ 35. It snaps
        // once q ≤ 25.
        changed |= ease_color(rect.color, rect.target_color, rect.color_speed, q);
    }
    if (rect.pulse.on) {
        cycle_step(rect.pulse, k_pulse_low, k_pulse_high);
        // The level times 0x010101 puts the level in each of R, G and B with alpha 0: level 160
        // gives 0x00A0A0A0.
        rect.second_color = rect.pulse.level * k_grey_step;
    } else {
        const float d2 = channel_distance2(rect.second_color, rect.target_second_color);
        // Here the measure is the squared distance itself. One channel 100 apart at speed 5 moves
        // 100 × 5 / 100 = 5 per tick and snaps once within 5.
        changed |= ease_color(rect.second_color, rect.target_second_color, rect.color_speed, d2);
    }
    return changed;
}

void sprite_rect_draw(SpriteRect& rect)
{
    // text_mode decides alone; on the text path the texture, UVs and material are not used.
    if (rect.text_mode)
        draw_text(rect);
    else
        draw_quad(rect);
}

bool sprite_rect_contains(const SpriteRect& rect, std::int32_t x, std::int32_t y)
{
    const auto px = static_cast<float>(x), py = static_cast<float>(y);
    // Bounds are half-open: with x = 10 and w = 20, points 10 through 29 hit and 30 does not.
    return rect.x <= px && px < rect.x + rect.w && rect.y <= py && py < rect.y + rect.h;
}

void text_window_start(SpriteRect& rect, D3DCOLOR color, const char* text)
{
    // The table is refreshed from g_game_font on each call, so a text rectangle uses the font
    // current at its latest start, in both font slots.
    g_text_window_fonts[0] = g_text_window_fonts[1] = g_game_font;
    rect.text_mode = 1;
    rect.text.text = text;
    rect.text.color = color;
    rect.text.line_spacing = k_text_line_spacing;
    rect.text.fonts = g_text_window_fonts;
    rect.text.font_count = static_cast<std::int32_t>(std::size(g_text_window_fonts));
    rect.text.visible = k_text_everything;
    rect.text.clear = 1;
}

void sprite_create_font_buffer()
{
    // Releasing first makes a repeat call replace the surface rather than make a second one.
    text_release_surface(g_menu_text_surface);
    // g_high_reso_text selects the back-buffer-resolution surface whose drawn size draw_text
    // stretches by the screen scale.
    const HRESULT hr = text_create_surface(g_high_reso_text != 0, MENU_TEXT_WIDTH, g_menu_text_surface,
                                           g_game_font, MENU_TEXT_HEIGHT);
    if (FAILED(hr)) err_raise_code(hr, "Font buffer generation failed.", ERR_HERE);
}

void sprite_font_dc_release(TextSurface& surface)
{
    text_release_surface(surface);
}

void sprite_load_menu_images(std::int32_t type)
{
    // The flag is clear while loading and stays clear if a load raises, so readers can tell a
    // half-filled slot array.
    g_menu_images_ready = false;
    switch (type) {
    case MENU_SCREEN_CAMP:
    case MENU_SCREEN_SAVE:
    case MENU_SCREEN_LOAD:
    case MENU_SCREEN_OPTIONS:
        // Save, load and options share the camp table, each with its own bit, so each screen picks
        // only its own rows.
        load_images(g_menu_camp_images, menu_screen_bit(static_cast<MenuScreen>(type)));
        break;
    case MENU_SCREEN_SHOP:
        load_images(g_menu_shop_images, menu_screen_bit(MENU_SCREEN_SHOP));
        break;
    // Any other type loads nothing but still sets the ready flag.
    default:
        break;
    }
    g_menu_images_ready = true;
}
