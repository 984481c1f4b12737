#include "lib/menu_image_writer.h"

#include "lib/demo_images.h"

#include "lib/font_image_writer.h"
#include "lib/pixel_box.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace {

using Box = PixelBox;

constexpr std::uint32_t k_rim = 0xFFE0D0B0;
constexpr std::uint32_t k_panel = 0xFF203048;

DdsPixels background()
{
    return dds_pattern(256, 256, [](std::uint32_t x, std::uint32_t y) {
        return 0xFF000000u | (y / 2) << 16 | (x / 4) << 8 | 0x40u;
    });
}

DdsPixels cursor()
{
    return dds_pattern(128, 64, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const Box face{0, 0, 96, 32};
        if (!face.contains(x, y)) return 0;
        return x < 3 || y < 3 || x >= 93 || y >= 29 ? 0xFFFFFF40 : 0;
    });
}

DdsPixels placeholder(std::uint32_t colour)
{
    return dds_pattern(16, 16, [=](std::uint32_t x, std::uint32_t y) {
        return Box{0, 0, 16, 16}.rim(x, y) ? k_rim : colour;
    });
}

// A ring `thickness` texels wide inside the box, clear within.
bool in_ring(const Box& box, std::uint32_t thickness, std::uint32_t x, std::uint32_t y)
{
    const Box inner{box.x + thickness, box.y + thickness, box.width - 2 * thickness,
                    box.height - 2 * thickness};
    return box.contains(x, y) && !inner.contains(x, y);
}

std::uint32_t slot_window_texel(std::uint32_t x, std::uint32_t y)
{
    if (y < 368) return Box{0, 0, 512, 368}.rim(x, y) ? k_rim : k_panel;
    if (y < 408) return x < 464 ? (Box{0, 368, 464, 40}.rim(x, y) ? k_rim : 0xFF405870) : 0;
    // The row cursor: a ring that stands clear of the row bar's own rim, clear within.
    if (y < 448) return in_ring(Box{0, 408, 464, 40}, 3, x, y) ? 0xFF40FFFF : 0;
    const bool current = y < 480;
    const std::uint32_t tab = x / 48, tx = x % 48, ty = (y - 448) % 32;
    if (tab >= 8) return 0;
    if (Box{0, 0, 48, 32}.rim(tx, ty)) return k_rim;
    // The tab's number as that many ticks.
    if (ty >= 12 && ty < 20 && tx >= 4 && tx < 4 + 5 * (tab + 1) && (tx - 4) % 5 < 3) return 0xFFFFFFFF;
    return current ? 0xFFC08030 : 0xFF404040;
}

// A window of the panel colour with its rim, filling the image's top-left `width` x `height`.
DdsPixels window(std::uint32_t image_w, std::uint32_t image_h, std::uint32_t width, std::uint32_t height,
                 std::uint32_t fill)
{
    return dds_pattern(image_w, image_h, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const Box box{0, 0, width, height};
        if (!box.contains(x, y)) return 0;
        return box.rim(x, y) ? k_rim : fill;
    });
}

// A word written in the box, `height` pixels high, `inset` texels in and centred down the box.
void word(DdsPixels& image, const Box& box, std::string_view text, int height, std::uint32_t rgb,
          int inset = 8)
{
    const int top = static_cast<int>(box.y) + (static_cast<int>(box.height) - height) / 2;
    font_image_write_text(image, text, static_cast<int>(box.x) + inset, top, height, rgb);
}

// A word centred in the box both ways.
void word_centred(DdsPixels& image, const Box& box, std::string_view text, int height, std::uint32_t rgb)
{
    DdsPixels scratch = dds_solid(1, 1, 0);
    const int width = font_image_write_text(scratch, text, 0, 0, height, rgb);
    word(image, box, text, height, rgb, std::max(0, (static_cast<int>(box.width) - width) / 2));
}

// The 96 x 32 face of a 128 x 64 icon: a frame and a fill of the command's colour, with the
// command's name.
DdsPixels icon(std::uint32_t fill, std::string_view name)
{
    DdsPixels image = dds_pattern(128, 64, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const Box face{0, 0, 96, 32};
        if (!face.contains(x, y)) return 0;
        return face.rim(x, y) ? k_rim : fill;
    });
    word_centred(image, Box{0, 0, 96, 32}, name, 16, 0xFFFFFF);
    return image;
}

// "SQUARE.dds" (256 x 128): a cell's frame at (0, 0), the worn marker at (34, 0), both 34 x 34,
// and the 40 x 40 cursor at (0, 64); marker and cursor are rings.
DdsPixels equip_parts()
{
    return dds_pattern(256, 128, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const Box frame{0, 0, 34, 34};
        if (frame.contains(x, y)) return frame.rim(x, y) ? k_rim : 0xFF404858;
        if (in_ring(Box{34, 0, 34, 34}, 3, x, y)) return 0xFFFFD040;
        if (in_ring(Box{0, 64, 40, 40}, 2, x, y)) return 0xFF40FFFF;
        return 0;
    });
}

// "w_Status.dds" (256 x 256): the window 128 x 208 at (0, 0), the up and down arrows 8 x 16 at
// (176, 48) and (184, 48), the gold and dusca icons 24 x 24 at (192, 0) and (216, 0).
DdsPixels status_window()
{
    return dds_pattern(256, 256, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const Box panel{0, 0, 128, 208};
        if (panel.contains(x, y)) return panel.rim(x, y) ? k_rim : 0xFF302838;
        if (y >= 48 && y < 64 && x >= 176 && x < 192) return 0xFFFFFFFF;
        if (y < 24 && x >= 192 && x < 216) return 0xFFE0C000;
        if (y < 24 && x >= 216 && x < 240) return 0xFF40C0E0;
        return 0;
    });
}

// A magic-level mark, 6 x 11 in the top-left corner of a 16 x 16 image.
DdsPixels magic_mark(std::uint32_t colour)
{
    return dds_pattern(16, 16,
                       [=](std::uint32_t x, std::uint32_t y) { return x < 6 && y < 11 ? colour : 0u; });
}

void fill_box(DdsPixels& image, const Box& box, std::uint32_t colour)
{
    for (std::uint32_t y = box.y; y < box.y + box.height && y < image.height; ++y)
        for (std::uint32_t x = box.x; x < box.x + box.width && x < image.width; ++x)
            image.argb[static_cast<std::size_t>(y) * image.width + x] = colour;
}

// A rimmed panel of the fill in the box.
void panel(DdsPixels& image, const Box& box, std::uint32_t fill)
{
    fill_box(image, box, k_rim);
    fill_box(image, Box{box.x + 1, box.y + 1, box.width - 2, box.height - 2}, fill);
}

// A ring `thickness` texels wide, clear within.
void ring(DdsPixels& image, const Box& box, std::uint32_t thickness, std::uint32_t colour)
{
    for (std::uint32_t y = box.y; y < box.y + box.height; ++y)
        for (std::uint32_t x = box.x; x < box.x + box.width; ++x)
            if (in_ring(box, thickness, x, y))
                image.argb[static_cast<std::size_t>(y) * image.width + x] = colour;
}

// "w_Invent.dds" (256 x 256): the item window, a sunken well under each of the 4 x 6 cells the
// grid lays at (40 + 48 col, 13 + 40 row).
DdsPixels item_window()
{
    DdsPixels image = window(256, 256, 256, 256, 0xFF283850);
    for (std::uint32_t cell = 0; cell < 24; ++cell)
        panel(image, Box{40 + 48 * (cell % 4) - 2, 13 + 40 * (cell / 4) - 2, 38, 38}, 0xFF18243A);
    word(image, Box{4, 4, 32, 24}, "Items", 12, 0xFFE0C0, 2);
    return image;
}

// The "yes" and "no" buttons 64 x 16 side by side at (0, y), the cursor's ring 70 x 22 below them.
void yes_no_buttons(DdsPixels& image, std::uint32_t y)
{
    panel(image, Box{0, y, 64, 16}, 0xFF308040);
    word(image, Box{0, y, 64, 16}, "Yes", 12, 0xFFFFFF, 20);
    panel(image, Box{64, y, 64, 16}, 0xFF803030);
    word(image, Box{64, y, 64, 16}, "No", 12, 0xFFFFFF, 24);
    ring(image, Box{0, y + 16, 70, 22}, 2, 0xFFFFFF40);
}

// "w_AskUse.dds" (128 x 128): the question window 128 x 64, "yes" and "no" 64 x 16 at (0, 64)
// and (64, 64), the cursor ring 70 x 22 at (0, 80).
DdsPixels use_window()
{
    DdsPixels image = dds_solid(128, 128, 0);
    panel(image, Box{0, 0, 128, 64}, 0xFF304860);
    word(image, Box{0, 0, 128, 20}, "Use it?", 14, 0xFFFFFF);
    yes_no_buttons(image, 64);
    return image;
}

// "w_Option.dds" (512 x 512): the options window over the top 512 x 404, a band under its title
// and a rule above the last two rows.
DdsPixels options_window()
{
    DdsPixels image = dds_solid(512, 512, 0);
    panel(image, Box{0, 0, 512, 404}, 0xFF202C44);
    fill_box(image, Box{8, 6, 496, 16}, 0xFF34486C);
    word(image, Box{8, 6, 496, 16}, "Options", 14, 0xFFE0C0);
    fill_box(image, Box{32, 316, 448, 2}, 0xFF6078A0);
    return image;
}

// "OpBtn.dds" (512 x 512): each row's 256 x 32 label with its word at the rows' places, the lit
// labels 256 to the right of the unlit; the row cursor over (0, 224)-(256, 256); the lamps 32 x 32
// at (0, 384) lit and (32, 384) dark; the slider's bar 128 x 32 at (0, 416) and lit at (128, 416),
// its knob 10 x 32 at (256, 416) and lit at (272, 416).
DdsPixels options_labels()
{
    struct Label {
        std::uint32_t x, y;
        const char* text;
        bool lights;
    };
    constexpr Label k_labels[] = {
        {0, 0, "Music", true},           {0, 32, "Effects", true},
        {0, 64, "Brightness", true},     {0, 96, "Return to Title", true},
        {0, 128, "Exit Game", true},     {0, 256, "Analog Pad", false},
        {0, 288, "Dash Control", false}, {0, 320, "Magic Button", false},
        {0, 352, "Always Dash", false},  {256, 192, "Defaults", false},
    };
    DdsPixels image = dds_solid(512, 512, 0);
    for (const Label& label : k_labels) {
        word(image, Box{label.x, label.y, 256, 32}, label.text, 18, 0xC8D0E0);
        if (label.lights) word(image, Box{label.x + 256, label.y, 256, 32}, label.text, 18, 0xFFE060);
    }
    ring(image, Box{0, 224, 256, 32}, 3, 0xFFFFFF40);
    for (std::uint32_t lamp = 0; lamp < 2; ++lamp) {
        const float cx = 32.0f * static_cast<float>(lamp) + 15.5f, cy = 399.5f;
        for (std::uint32_t y = 384; y < 416; ++y)
            for (std::uint32_t x = 32 * lamp; x < 32 * lamp + 32; ++x) {
                const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
                const float r2 = dx * dx + dy * dy;
                if (r2 < 100.0f)
                    image.argb[y * 512 + x] = lamp == 0 ? 0xFF40FF60 : 0xFF203020;
                else if (r2 < 144.0f)
                    image.argb[y * 512 + x] = k_rim;
            }
    }
    for (std::uint32_t lit = 0; lit < 2; ++lit) {
        fill_box(image, Box{128 * lit + 4, 430, 120, 4}, lit ? 0xFFFFE060 : 0xFF8090B0);
        panel(image, Box{256 + 16 * lit, 416, 10, 32}, lit ? 0xFFFFE060 : 0xFFC0C8D8);
    }
    return image;
}

// "w_MsgBox.dds" (256 x 256): the title's question over 256 x 96 at the top and the exit's under
// it, the "yes" and "no" buttons 64 x 16 at (0, 192) and (64, 192), the cursor 70 x 22 at (0, 208).
DdsPixels question_boxes()
{
    DdsPixels image = dds_solid(256, 256, 0);
    const char* questions[] = {"Return to the title?", "Exit the game?"};
    for (std::uint32_t box = 0; box < 2; ++box) {
        panel(image, Box{0, 96 * box, 256, 96}, 0xFF304860);
        word(image, Box{0, 96 * box + 12, 256, 24}, questions[box], 16, 0xFFFFFF, 24);
    }
    yes_no_buttons(image, 192);
    return image;
}

// "MAP_POINT.dds" (256 x 256): the hero's marker, 16 frames of 64 x 64 in a 4 x 4 sheet: a pin
// whose tip is the frame's (32, 50) under a ring that widens frame by frame.
DdsPixels map_marker()
{
    return dds_pattern(256, 256, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const std::uint32_t frame = y / 64 * 4 + x / 64;
        const float fx = static_cast<float>(x % 64) + 0.5f, fy = static_cast<float>(y % 64) + 0.5f;
        const float dx = fx - 32.0f, dy = fy - 24.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float ring_r = 10.0f + static_cast<float>(frame);
        if (fy >= 24.0f && fy < 50.0f && std::fabs(dx) < (50.0f - fy) * 0.35f) return 0xFFFF3030;
        if (r < 8.0f) return 0xFFFF3030;
        if (std::fabs(r - ring_r) < 1.5f) return 0xFFFFE080;
        return 0;
    });
}

// The side pictures "option_r.dds" and "option_l.dds" (64 x 256): a column of lozenges down a
// pillar, each side in its own hue.
DdsPixels side_picture(std::uint32_t hue)
{
    return dds_pattern(64, 256, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const std::uint32_t dx = x > 31 ? x - 32 : 31 - x, dy = y % 32 > 15 ? y % 32 - 16 : 15 - y % 32;
        if (dx + dy < 12) return 0xFF000000u | hue;
        if (dx < 20) return 0xFF182030;
        return 0xFF0C1018;
    });
}

// Land and sea for both maps: coasts drawn by a sum of waves, woods and fields in bands, hills
// lighter; a 640 x 480 picture.
std::uint32_t menu_map_texel(std::uint32_t x, std::uint32_t y)
{
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float land = std::sin(fx / 90.0f) * std::cos(fy / 70.0f) + 0.6f * std::sin((fx + fy) / 55.0f) +
                       0.35f * std::cos(fx / 23.0f - fy / 31.0f);
    if (land < -0.35f) return 0xFF183C70;
    if (land < -0.25f) return 0xFFC8B880;
    if (land > 1.1f) return 0xFF807860;
    return (x / 40 + y / 40) % 2 ? 0xFF2C6030 : 0xFF3C7838;
}

// "MAP.dds" (1024 x 512): the warp map's picture over (0, 0)-(640, 480); the six region labels
// 191 x 31 at (833, 32 r + 1), their unknown forms 192 below and the region cursor at (833, 385);
// the 21 points' labels 64 x 24 at (640, 24 p) unknown and (704, 24 p) known, the point cursor at
// (768, 0); the dots 8 x 16 at (0, 496), lit at (8, 496) and the destination at (16, 496).
DdsPixels warp_map()
{
    DdsPixels image = dds_solid(1024, 512, 0);
    for (std::uint32_t y = 0; y < 480; ++y)
        for (std::uint32_t x = 0; x < 640; ++x)
            image.argb[y * 1024 + x] = menu_map_texel(x, y);
    const char* regions[] = {"Forest Road", "Old Village", "Lake Shore",
                             "West Hills",  "High Pass",   "Far Coast"};
    for (std::uint32_t region = 0; region < 6; ++region) {
        const Box known{833, 32 * region + 1, 191, 31}, unknown{833, 32 * region + 193, 191, 31};
        panel(image, known, 0xE0304860);
        word(image, known, regions[region], 16, 0xFFFFFF);
        panel(image, unknown, 0xC0303030);
        word(image, unknown, "? ? ?", 16, 0x808080);
    }
    ring(image, Box{833, 385, 191, 31}, 2, 0xFFFFFF40);
    for (std::uint32_t point = 0; point < 21; ++point) {
        const Box unknown{640, 24 * point, 64, 24}, known{704, 24 * point, 64, 24};
        panel(image, unknown, 0xC0303030);
        word(image, unknown, "---", 12, 0x808080);
        panel(image, known, 0xE0304860);
        word(image, known, "Point " + std::to_string(point), 12, 0xFFFFFF, 4);
    }
    ring(image, Box{768, 0, 64, 24}, 2, 0xFFFFFF40);
    const std::uint32_t dots[] = {0xFFE0E0E0, 0xFFFFD040, 0xFFFF3030};
    for (std::uint32_t dot = 0; dot < 3; ++dot)
        for (std::uint32_t y = 496; y < 512; ++y)
            for (std::uint32_t x = 8 * dot; x < 8 * dot + 8; ++x) {
                const float dx = (static_cast<float>(x - 8 * dot) + 0.5f - 4.0f) * 2.0f;
                const float dy = static_cast<float>(y - 496) + 0.5f - 8.0f;
                if (dx * dx + dy * dy < 42.0f) image.argb[y * 1024 + x] = dots[dot];
            }
    return image;
}

// A data-browser category picture (1024 x 512) of `count` entries numbered from `first`: the
// entry cells' grid of 4 x 8 cells of 126 x 32, unknown at the top ("? ? ?") and known 256 texels
// lower (the entry's number), and the picture's own 600 x 400 in its tint.
DdsPixels topic_category(std::uint32_t tint, std::uint32_t first, std::uint32_t count)
{
    DdsPixels image = dds_pattern(1024, 512, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (x < 4 * 126) {
            const Box cell{x / 126 * 126, y / 32 * 32, 126, 32};
            if (cell.rim(x, y)) return k_rim;
            return y < 256 ? 0xFF202020 : 0xFFE0E0E0;
        }
        return x < 600 && y < 400 ? tint : 0;
    });
    for (std::uint32_t position = 0; position < count; ++position) {
        const Box unknown{position / 8 * 126, position % 8 * 32, 126, 32};
        word(image, unknown, "? ? ?", 14, 0x808080);
        word(image, Box{unknown.x, unknown.y + 256, 126, 32}, "No." + std::to_string(first + position), 14,
             0x202020);
    }
    return image;
}

// "DC_999.dds" (256 x 64): the previous, open and next buttons in thirds, normal above, lit below.
DdsPixels topic_buttons()
{
    DdsPixels image = dds_pattern(256, 64, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const std::uint32_t third = std::min(x * 3 / 256, 2u);
        const Box button{third * 256 / 3, y / 32 * 32, 85, 32};
        if (button.rim(x, y)) return k_rim;
        return y < 32 ? 0xFF304050 : 0xFF60A0C0;
    });
    const char* names[] = {"Prev", "Open", "Next"};
    for (std::uint32_t third = 0; third < 3; ++third)
        for (std::uint32_t half = 0; half < 2; ++half)
            word_centred(image, Box{third * 256 / 3, 32 * half, 85, 32}, names[third], 16, 0xFFFFFF);
    return image;
}

// A browser tab (256 x 128): the list's name on a window of its own colour.
DdsPixels topic_tab(std::uint32_t fill, std::string_view name)
{
    DdsPixels image = window(256, 128, 256, 128, fill);
    word_centred(image, Box{0, 0, 256, 128}, name, 24, 0xFFFFFF);
    return image;
}

// A viewer background (1024 x 512): the 600 x 400 window with each value's name left of where the
// viewer right-aligns it: in single mode two rows of three ending at x 386, 458 and 536 of the
// picture, in pair mode the same three per column from the column's x.
DdsPixels topic_viewer(std::uint32_t fill, bool single)
{
    DdsPixels image = window(1024, 512, 600, 400, fill);
    const char* names[] = {"HP", "ATK", "EXP", "LV", "DEF", "GOLD"};
    const std::uint32_t single_rights[] = {386, 458, 536}, pair_rights[] = {72, 144, 216};
    const std::uint32_t columns[] = {60, 324};
    for (std::uint32_t column = 0; column < (single ? 1u : 2u); ++column)
        for (std::uint32_t i = 0; i < 6; ++i) {
            const std::uint32_t right = single ? single_rights[i % 3] : columns[column] + pair_rights[i % 3];
            const std::uint32_t top = (single ? 70 : 290) + 24 * (i / 3);
            word(image, Box{right - 72, top, 34, 17}, names[i], 11, 0xE0C080, 0);
        }
    return image;
}

// "tab.dds" (512 x 64): twelve 40 x 40 tabs side by side with their numbers, their 40 x 16 marks
// under them.
DdsPixels gallery_tabs()
{
    DdsPixels image = dds_pattern(512, 64, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (x >= 480) return 0;
        const Box tab{x / 40 * 40, 0, 40, 40};
        if (tab.contains(x, y)) return tab.rim(x, y) ? k_rim : 0xFF405060;
        return y < 56 ? 0xFFFFFFFF : 0;
    });
    for (std::uint32_t tab = 0; tab < 12; ++tab)
        word_centred(image, Box{40 * tab, 0, 40, 40}, std::to_string(tab + 1), 16, 0xFFFFFF);
    return image;
}

} // namespace

DdsPixels menu_slot_window_image()
{
    return dds_pattern(512, 512, slot_window_texel);
}

DdsPixels menu_confirmation_image(std::uint32_t tint, std::string_view question)
{
    DdsPixels image = dds_solid(512, 256, 0);
    // The window's middle stays clear: the chosen slot's row shows through it.
    panel(image, Box{0, 0, 480, 104}, tint);
    fill_box(image, Box{8, 32, 464, 40}, 0);
    word(image, Box{0, 4, 400, 24}, question, 16, 0xFFFFFF, 16);
    const char* buttons[] = {"Yes", "No", "Delete"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const Box button{64 * i, 104, 56, 16};
        panel(image, button, 0xFF305070);
        word_centred(image, button, buttons[i], 12, 0xFFFFFF);
    }
    ring(image, Box{0, 120, 70, 22}, 1, 0xFFFFFF40);
    return image;
}

namespace {

std::vector<ArchiveSource> encode_camp_images()
{
    struct Image {
        const char* name;
        DdsFormat format;
    };
    constexpr DdsFormat k_565 = DdsFormat::R5G6B5, k_8888 = DdsFormat::A8R8G8B8, k_4444 = DdsFormat::A4R4G4B4,
                        k_1555 = DdsFormat::A1R5G5B5;
    static constexpr Image k_images[48] = {
        {"Back00", k_565},
        {"Equip", k_1555},
        {"Inventory", k_1555},
        {"Load", k_1555},
        {"Save", k_1555},
        {"LoadStart", k_1555},
        {"Option", k_1555},
        {"Quit", k_1555},
        {"Cur00", k_4444},
        {"w_Equip", k_565},
        {"SQUARE", k_4444},
        {"w_Status", k_1555},
        {"w_Invent", k_565},
        {"w_AskUse", k_4444},
        {"w_SvLd", k_1555},
        {"w_AskLoad", k_4444},
        {"w_AskSave", k_4444},
        {"w_AskDel", k_4444},
        {"w_Option", k_565},
        {"OpBtn", k_4444},
        {"w_MsgBox", k_4444},
        {"hint1", k_565},
        {"hint2", k_565},
        {"MAP_POINT", k_4444},
        {"OptionStart", k_1555},
        {"Topic", k_1555},
        {"Topic_Btn0", k_8888},
        {"Topic_Btn1", k_8888},
        {"Topic_Btn2", k_8888},
        {"Topic_Cur", k_1555},
        {"w_fs_msg", k_4444},
        {"ring_stone00", k_1555},
        {"ring_stone01", k_1555},
        {"ring_stone02", k_1555},
        {"option_r", k_565},
        {"option_l", k_565},
        {"MAP", k_8888},
        {"Topic\\DC_000", k_1555},
        {"Topic\\DC_001", k_565},
        {"Topic\\DC_002", k_565},
        {"Topic\\DC_003", k_565},
        {"Topic\\DC_004", k_565},
        {"Topic\\DC_010", k_1555},
        {"Topic\\DC_011", k_1555},
        {"Topic\\DC_012", k_1555},
        {"Topic\\DC_999", k_1555},
        {"Topic\\BRAM_000", k_1555},
        {"Topic\\tab", k_1555},
    };
    // The command icons by image, each with its own colour and bar.
    struct IconImage {
        int image;
        std::uint32_t fill;
        const char* name;
    };
    constexpr IconImage k_icons[] = {{1, 0xFF8030A0, "Equip"},    {2, 0xFF3080A0, "Items"},
                                     {3, 0xFF30A050, "Load"},     {4, 0xFFA08030, "Save"},
                                     {5, 0xFF30A0A0, "Load"},     {6, 0xFFA03050, "Options"},
                                     {24, 0xFF6060C0, "Options"}, {25, 0xFFA0A030, "Data"}};
    std::vector<DdsPixels> pixels(48);
    for (int i = 0; i < 48; ++i)
        pixels[i] = placeholder(0xFF000000u | static_cast<std::uint32_t>(i * 5) << 16 | 0x6040u);
    pixels[0] = background();
    for (const IconImage& entry : k_icons)
        pixels[entry.image] = icon(entry.fill, entry.name);
    pixels[8] = cursor();
    pixels[9] = window(256, 256, 256, 256, 0xFF283850);
    pixels[10] = equip_parts();
    pixels[11] = status_window();
    pixels[12] = item_window();
    pixels[13] = use_window();
    pixels[18] = options_window();
    pixels[19] = options_labels();
    pixels[20] = question_boxes();
    pixels[23] = map_marker();
    pixels[30] = window(512, 256, 512, 256, 0xFF382830);
    pixels[34] = side_picture(0x6080C0);
    pixels[35] = side_picture(0xC08060);
    pixels[36] = warp_map();
    pixels[31] = magic_mark(0xFFFF4040);
    pixels[32] = magic_mark(0xFF4080FF);
    pixels[33] = magic_mark(0xFF40FF80);
    const char* tabs[] = {"Characters", "Monsters", "Pictures"};
    for (int tab = 26; tab <= 28; ++tab)
        pixels[tab] =
            topic_tab(0xFF000000u | static_cast<std::uint32_t>(tab * 6) << 8 | 0x80u, tabs[tab - 26]);
    pixels[29] = dds_pattern(256, 128, [](std::uint32_t x, std::uint32_t y) {
        return in_ring(Box{0, 0, 256, 128}, 4, x, y) ? 0xFFFFFFFF : 0u;
    });
    // The characters' one category, then the monsters' three: the entries each holds.
    const std::uint32_t category_first[] = {1, 1, 33, 65}, category_count[] = {32, 32, 32, 15};
    for (int category = 38; category <= 41; ++category)
        pixels[category] =
            topic_category(0xFF000000u | static_cast<std::uint32_t>(category * 4) << 16 | 0x3020u,
                           category_first[category - 38], category_count[category - 38]);
    for (int viewer = 42; viewer <= 44; ++viewer)
        pixels[viewer] =
            topic_viewer(0xFF000000u | static_cast<std::uint32_t>(viewer) << 8 | 0x30u, viewer == 43);
    pixels[45] = topic_buttons();
    pixels[46] = window(512, 512, 512, 390, 0xFF302020);
    pixels[47] = gallery_tabs();
    pixels[14] = menu_slot_window_image();
    pixels[15] = menu_confirmation_image(0xFF284060, "Load this data?");
    pixels[16] = menu_confirmation_image(0xFF402860, "Overwrite this data?");
    pixels[17] = menu_confirmation_image(0xFF602828, "Delete this data?");
    std::vector<ArchiveSource> files;
    for (int i = 0; i < 48; ++i)
        files.push_back({std::string("data\\menu\\") + k_images[i].name + ".dds",
                         dds_build(k_images[i].format, std::span(&pixels[i], 1))});
    return files;
}

} // namespace

const std::vector<ArchiveSource>& menu_camp_image_files()
{
    // Every test room and fuzz input that opens the camp menu asks for the same images, and
    // encoding them all is the larger part of such a room's set-up under the sanitizers.
    static const std::vector<ArchiveSource> files = encode_camp_images();
    return files;
}

DdsPixels menu_ask_image(const MenuAskImage& ask)
{
    DdsPixels image = dds_solid(256, 128, 0);
    panel(image, Box{0, 0, ask.box_w, ask.box_h}, 0xFF304860);
    word(image, ask.question_box, ask.question, 14, 0xFFFFFF, 6);
    const char* answers[] = {"Yes", "No"};
    const std::uint32_t fills[] = {0xFF308040, 0xFF803030};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const Box button{ask.button_w * i, ask.box_h, ask.button_w, ask.button_h};
        panel(image, button, fills[i]);
        word_centred(image, button, answers[i], 12, 0xFFFFFF);
    }
    return image;
}

namespace {

// "w_DuscaEquip.dds" (512 x 512): the blacksmith's 384 x 288 window, each row of the grid's cells
// (40 x 40 from (27, 17 + 50 row), six a row) named right of its last cell.
DdsPixels smith_window()
{
    DdsPixels image = window(512, 512, 384, 288, 0xFF283850);
    const char* rows[] = {"Swords", "Armor", "Shields"};
    for (std::uint32_t row = 0; row < 3; ++row)
        word(image, Box{272, 17 + 50 * row, 108, 40}, rows[row], 16, 0xE0C080, 0);
    return image;
}

} // namespace

std::vector<ArchiveSource> menu_shop_image_files()
{
    constexpr DdsFormat k_565 = DdsFormat::R5G6B5, k_4444 = DdsFormat::A4R4G4B4, k_1555 = DdsFormat::A1R5G5B5;
    // A frame ring over the whole image, stretched over a row or a button.
    const DdsPixels frame = dds_pattern(64, 32, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        return in_ring(Box{0, 0, 64, 32}, 3, x, y) ? 0xFFFFFF40 : 0;
    });
    const DdsPixels row = dds_pattern(256, 64, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const Box cell{0, 0, 172, 32};
        if (!cell.contains(x, y)) return 0;
        return cell.rim(x, y) ? k_rim : 0xFF284058;
    });
    const struct {
        const char* name;
        DdsFormat format;
        DdsPixels pixels;
    } images[] = {
        {"data\\menu\\Cur01.dds", k_1555, frame},
        {"data\\menu\\w_AskEmPr.dds", k_4444, placeholder(0xFF605030)},
        {"data\\menu\\NotEnough.dds", k_4444, placeholder(0xFF603030)},
        {"data\\menu\\w_ShopTop.dds", k_1555, placeholder(0xFF306050)},
        {"data\\menu\\w_ShopInv.dds", k_1555, placeholder(0xFF305060)},
        {"data\\menu\\w_AskSell.dds", k_4444, placeholder(0xFF503060)},
        {"data\\menu\\BuyList.dds", k_4444, row},
        {"data\\menu\\w_AskBuy.dds", k_4444,
         menu_ask_image({256, 96, 64, 16, {0, 8, 256, 28}, "Buy this item?"})},
        {"data\\menu\\w_DuscaEquip.dds", k_565, smith_window()},
        {"data\\menu\\w_AskUse02.dds", k_4444, menu_ask_image({128, 64, 70, 22, {0, 18, 56, 28}, "Forge?"})},
        {"data\\menu\\Back01.dds", k_565, background()},
        {"data\\menu\\Back02.dds", k_565, background()},
        {"data\\image\\t_360a.dds", k_1555, placeholder(0xFF806040)},
        {"data\\image\\t_350a.dds", k_1555, placeholder(0xFF604080)},
    };
    std::vector<ArchiveSource> files;
    for (const auto& image : images)
        files.push_back({image.name, dds_build(image.format, std::span(&image.pixels, 1))});
    return files;
}

std::vector<ArchiveSource> menu_item_picture_files()
{
    // The region map: the warp map's land in a 1024 x 512 image.
    static const DdsPixels region_map = dds_pattern(1024, 512, [](std::uint32_t x, std::uint32_t y) {
        return x < 640 && y < 480 ? menu_map_texel(x, y) : 0u;
    });
    struct Kind {
        int first_item, count;
        const char* prefix;
    };
    constexpr Kind k_kinds[] = {{0, 6, "sw"},  {6, 6, "sh"},   {12, 6, "ar"},
                                {18, 6, "ac"}, {24, 48, "tl"}, {72, 6, "ma"}};
    const auto picture = [](std::uint32_t n) {
        const DdsPixels pixels =
            placeholder(0xFF000000u | (n * 37 % 256) << 16 | (n * 91 % 256) << 8 | 0x80u);
        return dds_build(DdsFormat::A1R5G5B5, std::span(&pixels, 1));
    };
    std::vector<ArchiveSource> files;
    char name[64];
    for (const Kind& kind : k_kinds)
        for (int i = 0; i < kind.count; ++i) {
            std::snprintf(name, sizeof name, "data\\menu\\icon2\\%s_%02dV.dds", kind.prefix, i);
            files.push_back({name, picture(static_cast<std::uint32_t>(kind.first_item + i))});
        }
    for (int statue = 0; statue < 4; ++statue) {
        std::snprintf(name, sizeof name, "data\\menu\\zou128_%d.dds", statue);
        files.push_back({name, picture(static_cast<std::uint32_t>(100 + statue))});
    }
    files.push_back({"data\\menu\\Map02.dds", dds_build(DdsFormat::A1R5G5B5, std::span(&region_map, 1))});
    return files;
}

std::vector<ArchiveSource> menu_topic_picture_files()
{
    const auto picture = [](std::uint32_t n, std::uint32_t size, DdsFormat format) {
        const DdsPixels pixels = dds_pattern(size, size, [=](std::uint32_t x, std::uint32_t y) {
            return Box{0, 0, size, size}.rim(x, y)
                       ? k_rim
                       : 0xFF000000u | (n * 53 % 256) << 16 | (n * 29 % 256) << 8 | 0x60u;
        });
        return dds_build(format, std::span(&pixels, 1));
    };
    struct Run {
        const char* pattern;
        int first, count;
    };
    constexpr Run k_runs[] = {{"data\\menu\\Topic\\C%03dV.dds", 200, 32},
                              {"data\\menu\\Topic\\M%03dV.dds", 590, 64},
                              {"data\\menu\\Topic\\B%03dV.dds", 0, 15},
                              {"data\\menu\\Topic\\B%03dN.dds", 0, 15}};
    std::vector<ArchiveSource> files;
    char name[64];
    std::uint32_t n = 0;
    for (const Run& run : k_runs)
        for (int i = 0; i < run.count; ++i) {
            std::snprintf(name, sizeof name, run.pattern, run.first + i);
            files.push_back({name, picture(++n, 32, DdsFormat::R5G6B5)});
        }
    std::vector<ArchiveSource> gallery = demo_gallery_images();
    files.insert(files.end(), gallery.begin(), gallery.end());
    return files;
}
