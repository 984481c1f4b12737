#include "lib/menu_image_writer.h"

#include "lib/pixel_box.h"

#include <cstdint>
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

std::vector<ArchiveSource> menu_camp_image_files()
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
