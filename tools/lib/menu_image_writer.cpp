#include "lib/menu_image_writer.h"

#include "lib/pixel_box.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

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

// The 96 x 32 face of a 128 x 64 icon: a frame and a fill of the command's colour, with a bar
// whose length tells the commands apart.
DdsPixels icon(std::uint32_t fill, std::uint32_t bar_length)
{
    return dds_pattern(128, 64, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const Box face{0, 0, 96, 32};
        if (!face.contains(x, y)) return 0;
        if (face.rim(x, y)) return k_rim;
        if (y >= 12 && y < 20 && x >= 8 && x < 8 + bar_length) return 0xFFFFFFFF;
        return fill;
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

std::uint32_t slot_window_texel(std::uint32_t x, std::uint32_t y)
{
    if (y < 368) return Box{0, 0, 512, 368}.rim(x, y) ? k_rim : k_panel;
    if (y < 408) return x < 464 ? (Box{0, 368, 464, 40}.rim(x, y) ? k_rim : 0xFF405870) : 0;
    if (y < 448) return x < 464 && Box{0, 408, 464, 40}.rim(x, y) ? 0xFFFFFFFF : 0;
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

// A ring `thickness` texels wide inside the box, clear within.
bool in_ring(const Box& box, std::uint32_t thickness, std::uint32_t x, std::uint32_t y)
{
    const Box inner{box.x + thickness, box.y + thickness, box.width - 2 * thickness,
                    box.height - 2 * thickness};
    return box.contains(x, y) && !inner.contains(x, y);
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

// A data-browser category picture (1024 x 512): the entry cells' grid of 4 x 8 cells of 126 x 32,
// dim at the top and lit 256 texels lower, and the picture's own 600 x 400 in its tint.
DdsPixels topic_category(std::uint32_t tint)
{
    return dds_pattern(1024, 512, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (x < 4 * 126) {
            const Box cell{x / 126 * 126, y / 32 * 32, 126, 32};
            if (cell.rim(x, y)) return k_rim;
            return y < 256 ? 0xFF202020 : 0xFFE0E0E0;
        }
        return x < 600 && y < 400 ? tint : 0;
    });
}

// "DC_999.dds" (256 x 64): the previous, open and next buttons in thirds, normal above, lit below.
DdsPixels topic_buttons()
{
    return dds_pattern(256, 64, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const std::uint32_t third = std::min(x * 3 / 256, 2u);
        const Box button{third * 256 / 3, y / 32 * 32, 85, 32};
        if (button.rim(x, y)) return k_rim;
        return y < 32 ? 0xFF304050 : 0xFF60A0C0;
    });
}

// "tab.dds" (512 x 64): twelve 40 x 40 tabs side by side, their 40 x 16 marks under them.
DdsPixels gallery_tabs()
{
    return dds_pattern(512, 64, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (x >= 480) return 0;
        const Box tab{x / 40 * 40, 0, 40, 40};
        if (tab.contains(x, y)) return tab.rim(x, y) ? k_rim : 0xFF405060;
        return y < 56 ? 0xFFFFFFFF : 0;
    });
}

} // namespace

DdsPixels menu_slot_window_image()
{
    return dds_pattern(512, 512, slot_window_texel);
}

DdsPixels menu_confirmation_image(std::uint32_t tint)
{
    return dds_pattern(512, 256, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const Box window{0, 0, 480, 104};
        if (window.contains(x, y)) {
            if (window.rim(x, y)) return k_rim;
            // The question: a line of text-like marks.
            if (y >= 40 && y < 50 && x >= 40 && x < 300 && x % 8 < 5) return 0xFFFFFFFF;
            return tint;
        }
        for (std::uint32_t i = 0; i < 3; ++i) {
            const Box button{64 * i, 104, 56, 16};
            if (!button.contains(x, y)) continue;
            if (button.rim(x, y)) return k_rim;
            return y >= 110 && y < 114 && x >= 64 * i + 8 && x < 64 * i + 8 + 12 * (i + 1) ? 0xFFFFFFFF
                                                                                           : 0xFF305070;
        }
        const Box cursor{0, 120, 70, 22};
        if (cursor.contains(x, y)) return cursor.rim(x, y) ? 0xFFFFFF40 : 0;
        return 0;
    });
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
    };
    constexpr IconImage k_icons[] = {{1, 0xFF8030A0}, {2, 0xFF3080A0}, {3, 0xFF30A050},  {4, 0xFFA08030},
                                     {5, 0xFF30A0A0}, {6, 0xFFA03050}, {24, 0xFF6060C0}, {25, 0xFFA0A030}};
    std::vector<DdsPixels> pixels(48);
    for (int i = 0; i < 48; ++i)
        pixels[i] = placeholder(0xFF000000u | static_cast<std::uint32_t>(i * 5) << 16 | 0x6040u);
    pixels[0] = background();
    for (std::uint32_t n = 0; const IconImage& entry : k_icons)
        pixels[entry.image] = icon(entry.fill, 10 * ++n);
    pixels[8] = cursor();
    pixels[9] = window(256, 256, 256, 256, 0xFF283850);
    pixels[10] = equip_parts();
    pixels[11] = status_window();
    pixels[30] = window(512, 256, 512, 256, 0xFF382830);
    pixels[31] = magic_mark(0xFFFF4040);
    pixels[32] = magic_mark(0xFF4080FF);
    pixels[33] = magic_mark(0xFF40FF80);
    for (int tab = 26; tab <= 28; ++tab)
        pixels[tab] =
            window(256, 128, 256, 128, 0xFF000000u | static_cast<std::uint32_t>(tab * 6) << 8 | 0x80u);
    pixels[29] = dds_pattern(256, 128, [](std::uint32_t x, std::uint32_t y) {
        return in_ring(Box{0, 0, 256, 128}, 4, x, y) ? 0xFFFFFFFF : 0u;
    });
    for (int category = 38; category <= 41; ++category)
        pixels[category] =
            topic_category(0xFF000000u | static_cast<std::uint32_t>(category * 4) << 16 | 0x3020u);
    for (int viewer = 42; viewer <= 44; ++viewer)
        pixels[viewer] =
            window(1024, 512, 600, 400, 0xFF000000u | static_cast<std::uint32_t>(viewer) << 8 | 0x30u);
    pixels[45] = topic_buttons();
    pixels[46] = window(512, 512, 512, 390, 0xFF302020);
    pixels[47] = gallery_tabs();
    pixels[14] = menu_slot_window_image();
    pixels[15] = menu_confirmation_image(0xFF284060);
    pixels[16] = menu_confirmation_image(0xFF402860);
    pixels[17] = menu_confirmation_image(0xFF602828);
    std::vector<ArchiveSource> files;
    for (int i = 0; i < 48; ++i)
        files.push_back({std::string("data\\menu\\") + k_images[i].name + ".dds",
                         dds_build(k_images[i].format, std::span(&pixels[i], 1))});
    return files;
}

} // namespace

std::vector<ArchiveSource> menu_camp_image_files()
{
    // Every test room and fuzz input that opens the camp menu asks for the same images, and
    // encoding them all is the larger part of such a room's set-up under the sanitizers.
    static const std::vector<ArchiveSource> files = encode_camp_images();
    return files;
}

DdsPixels menu_ask_image(std::uint32_t box_w, std::uint32_t box_h, std::uint32_t button_w,
                         std::uint32_t button_h)
{
    return dds_pattern(256, 128, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const Box box{0, 0, box_w, box_h};
        if (box.contains(x, y)) return box.rim(x, y) ? k_rim : 0xFF304860;
        for (std::uint32_t i = 0; i < 2; ++i) {
            const Box button{button_w * i, box_h, button_w, button_h};
            if (button.contains(x, y)) return button.rim(x, y) ? k_rim : (i == 0 ? 0xFF308040 : 0xFF803030);
        }
        return 0;
    });
}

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
        {"data\\menu\\w_AskBuy.dds", k_4444, menu_ask_image(256, 96, 64, 16)},
        {"data\\menu\\w_DuscaEquip.dds", k_565, window(512, 512, 384, 288, 0xFF283850)},
        {"data\\menu\\w_AskUse02.dds", k_4444, menu_ask_image(128, 64, 70, 22)},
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
    // The region map: a 640 x 480 land of bands in a 1024 x 512 image.
    static const DdsPixels region_map = dds_pattern(1024, 512, [](std::uint32_t x, std::uint32_t y) {
        return x < 640 && y < 480 ? 0xFF000000u | (x / 80 % 2 ? 0x305020u : 0x508030u) | (y / 4) : 0u;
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
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "data\\image\\v_%03d.dds", i);
        files.push_back({name, picture(++n, 64, DdsFormat::A1R5G5B5)});
    }
    return files;
}
