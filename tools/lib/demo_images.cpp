#include "lib/demo_images.h"

#include "lib/dds_writer.h"
#include "lib/demo_effects.h"
#include "lib/emotion_image_writer.h"
#include "lib/font_image_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// 0xAARRGGBB from components in 0..1.
std::uint32_t argb(float a, float r, float g, float b)
{
    const auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

float mix(float from, float to, float t)
{
    return from + (to - from) * t;
}

// A dusk sky over a ridge with the moon above it, in the top-left 640 x 480; black beyond.
DdsPixels title_picture()
{
    return dds_pattern(1024, 512, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (x >= DEMO_TITLE_PICTURE_WIDTH || y >= DEMO_TITLE_PICTURE_HEIGHT) return 0xFF000000;
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        const float ridge = 330.0f + 40.0f * std::sin(fx / 60.0f) + 18.0f * std::sin(fx / 23.0f);
        if (fy > ridge) return argb(1, 0.05f, 0.10f + 0.1f * (fy - ridge) / 150.0f, 0.08f);
        const float dx = fx - 460.0f, dy = fy - 140.0f;
        if (dx * dx + dy * dy < 45.0f * 45.0f) return argb(1, 0.95f, 0.93f, 0.80f);
        const float t = fy / 380.0f;
        return argb(1, mix(0.05f, 0.95f, t * t), mix(0.05f, 0.55f, t * t), mix(0.25f, 0.35f, t));
    });
}

// The 3 x 3 skin: corner cells of 32 x 48 (top) and 32 x 16 (bottom) around cells the dialog
// stretches, so the panel's rim and rounded corners lie wholly in the outer cells.
DdsPixels dialog_skin()
{
    constexpr float left = 8, top = 8, right = 248, bottom = 120, radius = 8, rim = 2;
    return dds_pattern(256, 128, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const float cx = std::clamp(px, left + radius, right - radius);
        const float cy = std::clamp(py, top + radius, bottom - radius);
        const float inside = radius - std::hypot(px - cx, py - cy); // distance inside the edge
        if (inside < 0) return 0;
        return inside < rim ? 0xFFC0C8E0 : 0xC0182848;
    });
}

// A bar bright in the middle and dark toward its rounded ends; the cursor's blend adds it.
DdsPixels cursor_bar()
{
    return dds_pattern(128, 32, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float dx = std::fabs(static_cast<float>(x) - 63.5f) / 64.0f;
        const float dy = std::fabs(static_cast<float>(y) - 15.5f) / 16.0f;
        if (dx * dx * dx * dx + dy * dy > 1.0f) return 0;
        const float light = 1.0f - dx * dx;
        return argb(1, light, 0.8f * light, 0.3f * light);
    });
}

// Rows of a 5 x 7 glyph, the leftmost column in bit 4.
using Glyph = std::array<std::uint8_t, 7>;

Glyph glyph_of(char c)
{
    switch (c) {
    case 'G':
        return {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F};
    case 'A':
        return {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    case 'M':
        return {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11};
    case 'E':
        return {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    case 'O':
        return {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    case 'V':
        return {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04};
    case 'R':
        return {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
    default:
        return {};
    }
}

// Whether the text, each glyph cell `scale` pixels and glyphs 6 cells apart, covers the point.
bool text_covers(std::string_view text, int scale, int x, int y)
{
    const int column = x / scale, row = y / scale;
    if (x < 0 || y < 0 || row >= 7 || column / 6 >= static_cast<int>(text.size()) || column % 6 == 5)
        return false;
    return (glyph_of(text[static_cast<std::size_t>(column / 6)])[static_cast<std::size_t>(row)] >>
                (4 - column % 6) &
            1) != 0;
}

// "GAME OVER" in red, darker toward its foot, with a black shadow, on a clear ground.
DdsPixels gameover_picture()
{
    constexpr std::string_view text = "GAME OVER";
    constexpr int scale = 8;
    constexpr int left = (512 - (static_cast<int>(text.size()) * 6 - 1) * scale) / 2;
    constexpr int top = (128 - 7 * scale) / 2;
    constexpr int shadow = 3;
    return dds_pattern(512, 128, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const int tx = static_cast<int>(x) - left, ty = static_cast<int>(y) - top;
        if (text_covers(text, scale, tx, ty))
            return argb(1, mix(0.95f, 0.55f, static_cast<float>(ty) / (7 * scale)), 0.1f, 0.1f);
        return text_covers(text, scale, tx - shadow, ty - shadow) ? 0xFF000000 : 0;
    });
}

// Ripples draw rings from v 0 to 0.5 and wakes from 0.5 to 1, each over the whole width; white,
// their fading is the vertex colour's.
DdsPixels ripple_picture()
{
    return dds_pattern(64, 64, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float dx = (static_cast<float>(x) - 31.5f) / 32.0f;
        if (y < 32) {
            const float r = std::hypot(dx, (static_cast<float>(y) - 15.5f) / 16.0f);
            return r > 0.75f && r < 0.95f ? 0xFFFFFFFF : 0;
        }
        const float along = static_cast<float>(y - 32) / 32.0f;
        return std::fabs(std::fabs(dx) - along) < 0.1f ? 0xFFFFFFFF : 0;
    });
}

// The message window's skin: the panel across the top five eighths (a left cap, the middle column
// the window stretches, a right cap) and the page cursor, a pale triangle, below it.
DdsPixels message_skin()
{
    return dds_pattern(256, 256, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        if (py < 160.0f) {
            const float edge = std::min({px, 256.0f - px, py, 160.0f - py});
            return edge < 3.0f ? 0xFFC0C8E0 : 0xD0182848;
        }
        const bool cursor = px >= 224.0f && px < 247.0f && py >= 168.0f && py < 189.0f;
        return cursor && (py - 168.0f) < (247.0f - px) ? 0xFFF0F0FF : 0;
    });
}

// The lens flare's strip: eight cells of soft discs and rings.
DdsPixels flare_strip()
{
    return dds_pattern(256, 32, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float dx = (static_cast<float>(x % 32) - 15.5f) / 16.0f;
        const float dy = (static_cast<float>(y) - 15.5f) / 16.0f;
        const float r = std::hypot(dx, dy);
        const float a = x / 32 % 2 == 0 ? 1.0f - r : (r > 0.7f && r < 0.9f ? 0.8f : 0.0f);
        return argb(std::max(a, 0.0f), 1.0f, 0.9f, 0.7f);
    });
}

// The event's picture: a framed sketch of the road.
DdsPixels road_picture()
{
    return dds_pattern(DEMO_PICTURE_WIDTH, DEMO_PICTURE_HEIGHT, [](std::uint32_t x, std::uint32_t y) {
        if (x < 4 || y < 4 || x >= DEMO_PICTURE_WIDTH - 4 || y >= DEMO_PICTURE_HEIGHT - 4) return 0xFF604020u;
        const float fx = static_cast<float>(x) - DEMO_PICTURE_WIDTH / 2.0f;
        const float fy = static_cast<float>(y);
        return std::fabs(fx) < (fy - 20.0f) * 0.5f ? 0xFFC0A060u : 0xFF60A060u;
    });
}

// The companions' HP bar: 40 x 4 texels at the top left of 64 x 16, green over a darker lowest
// row; the rest clear.
DdsPixels gauge_bar_picture()
{
    return dds_pattern(64, 16, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (x >= DEMO_GAUGE_BAR_WIDTH || y >= DEMO_GAUGE_BAR_HEIGHT) return 0;
        return y + 1 == DEMO_GAUGE_BAR_HEIGHT ? 0xFF208030 : DEMO_GAUGE_BAR_INK;
    });
}

// A sole and its toes along v, the left foot's toes to the left: set 0 a shoe, set 1 bare.
DdsPixels footprint(int set, bool right)
{
    return dds_pattern(32, 32, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float column = right ? 31.0f - static_cast<float>(x) : static_cast<float>(x);
        const float fx = column - 15.5f;
        const float fy = static_cast<float>(y) - 15.5f;
        const bool sole = std::hypot(fx / 6.0f, (fy - 3.0f) / 11.0f) < 1.0f;
        const bool toes = set == 1 && std::hypot((fx + 2.0f) / 5.0f, (fy + 12.0f) / 3.0f) < 1.0f;
        return sole || toes ? 0xFFFFFFFFu : 0u;
    });
}

// A blot with `lobes` bulges round its rim, dark red and most solid in the middle, its edge
// soft; more lobes make a more ragged pool.
DdsPixels pool_blot(int lobes)
{
    return dds_pattern(32, 32, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float fx = static_cast<float>(x) - 15.5f;
        const float fy = static_cast<float>(y) - 15.5f;
        const float rim = 12.0f + 2.5f * std::sin(static_cast<float>(lobes) * std::atan2(fy, fx));
        const float alpha = std::clamp(1.2f - std::hypot(fx, fy) / rim, 0.0f, 1.0f);
        return static_cast<std::uint32_t>(alpha * 255.0f) << 24 | 0x8C1410;
    });
}

// A difficulty's badge on the title's leaderboard overlay: the level's name on a band of its
// colour in a white frame.
DdsPixels level_badge(std::uint32_t colour, std::string_view name)
{
    DdsPixels image = dds_pattern(256, 64, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        return x < 2 || x > 253 || y < 2 || y > 61 ? 0xFFFFFFFF : colour;
    });
    font_image_write_text(image, name, 16, 20, 24, 0xFFFFFF);
    return image;
}

// A colour of the hue circle (0..1), each component between `low` and 1.
std::uint32_t hue_colour(float hue, float low, float light)
{
    constexpr float k_third = 1.0f / 3.0f;
    const auto part = [=](float shift) {
        const float wave = 0.5f + 0.5f * std::cos(6.2831853f * (hue - shift));
        return light * (low + (1.0f - low) * wave);
    };
    return argb(1, part(0.0f), part(k_third), part(2 * k_third));
}

// Gallery picture `index`: a ridge of its own under a sky of its own hue, its sun at its own place,
// and its number in the demo face in the foreground.
DdsPixels gallery_picture(int index)
{
    constexpr std::uint32_t k_size = 256;
    const float at = static_cast<float>(index);
    const float hue = at / DEMO_GALLERY_PICTURES;
    const std::uint32_t sky_top = hue_colour(hue, 0.1f, 0.5f), sky_low = hue_colour(hue + 0.08f, 0.5f, 1.0f);
    const std::uint32_t land = hue_colour(hue + 0.5f, 0.2f, 0.45f);
    const float sun_x = 40.0f + 15.0f * at, sun_y = 50.0f + 4.0f * at;
    DdsPixels image = dds_pattern(k_size, k_size, [=](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float ridge =
            160.0f + 22.0f * std::sin(fx / (16.0f + 3.0f * at) + at) + 9.0f * std::sin(fx / 7.0f + 2.0f * at);
        if (fy > ridge) return land;
        if (std::hypot(fx - sun_x, fy - sun_y) < 18.0f) return 0xFFFFF0C0;
        const float t = fy / ridge;
        const auto channel = [t](std::uint32_t from, std::uint32_t to, int shift) {
            return mix(static_cast<float>(from >> shift & 0xFF), static_cast<float>(to >> shift & 0xFF), t) /
                   255.0f;
        };
        return argb(1, channel(sky_top, sky_low, 16), channel(sky_top, sky_low, 8),
                    channel(sky_top, sky_low, 0));
    });
    char label[16];
    std::snprintf(label, sizeof label, "No. %d", index + 1);
    font_image_write_text(image, label, 14, 200, 40, 0xFFFFFF);
    return image;
}

ArchiveSource image_file(const char* name, DdsFormat format, const DdsPixels& pixels)
{
    return {std::string("data\\image\\") + name, dds_build(format, std::span(&pixels, 1))};
}

// A pale streak down the middle of a narrow image, as the rain repeats it across its quads.
DdsPixels rain_streak()
{
    return dds_pattern(8, 32, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        return (x == 3 || x == 4) && y % 16 < 12 ? 0xFFD0E0FF : 0;
    });
}

// A bright core along u that wanders across v, its glow falling off to the edges.
DdsPixels lightning_band()
{
    return dds_pattern(64, 16, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float core =
            7.5f + 3.0f * std::sin(static_cast<float>(x) * 0.7f) * std::cos(static_cast<float>(x) * 0.23f);
        const float off = std::fabs(static_cast<float>(y) - core);
        if (off < 1.0f) return 0xFFFFFFFF;
        return off < 3.0f ? 0xFFA0C0FF : 0;
    });
}

// A soft grey wisp, thinner toward its rim and streaked.
DdsPixels smoke_wisp()
{
    return dds_pattern(32, 32, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        const float r = std::hypot(dx, dy) / 16.0f;
        const float streak = 0.8f + 0.2f * std::sin(static_cast<float>(x + 2 * y) * 0.6f);
        const float alpha = std::clamp((1.0f - r) * streak, 0.0f, 1.0f);
        return static_cast<std::uint32_t>(alpha * 200.0f) << 24 | 0xB0B0B8;
    });
}

// A tongue of flame rising from the bottom middle, its height by `grow` and its alpha by `fade`
// (each 0-1), white-yellow at its core and red at its rim.
DdsPixels flame_frame(float grow, float fade)
{
    return dds_pattern(64, 64, [grow, fade](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float height = 8.0f + 52.0f * grow;
        const float up = 63.0f - static_cast<float>(y);
        const float half_width = 14.0f * (1.0f - up / height);
        const float off = std::fabs(static_cast<float>(x) - 31.5f);
        if (up > height || off > half_width) return 0;
        const float core = 1.0f - off / half_width;
        const auto alpha = static_cast<std::uint32_t>(255.0f * fade * (0.4f + 0.6f * core));
        return alpha << 24 | (core > 0.5f ? 0xFFE080u : 0xE04010u);
    });
}

} // namespace

std::vector<ArchiveSource> demo_flame_images()
{
    std::vector<ArchiveSource> files;
    constexpr float half = DEMO_FLAME_FRAMES / 2.0f;
    for (int i = 0; i < DEMO_FLAME_FRAMES; ++i) {
        const auto at = static_cast<float>(i);
        const float grow = std::min(1.0f, (at + 1.0f) / half);
        const float fade = at < half ? 1.0f : (static_cast<float>(DEMO_FLAME_FRAMES) - at) / half;
        char name[32];
        std::snprintf(name, sizeof name, "flame\\flame%03d.dds", i);
        files.push_back(image_file(name, DdsFormat::A4R4G4B4, flame_frame(grow, fade)));
    }
    return files;
}

std::vector<ArchiveSource> demo_gallery_images()
{
    std::vector<ArchiveSource> files;
    for (int i = 0; i < DEMO_GALLERY_PICTURES; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "v_%03d.dds", i);
        files.push_back(image_file(name, DdsFormat::A1R5G5B5, gallery_picture(i)));
    }
    return files;
}

std::vector<ArchiveSource> demo_window_images()
{
    return {
        image_file("title_000.dds", DdsFormat::R5G6B5, title_picture()),
        image_file("dialog0.dds", DdsFormat::A4R4G4B4, dialog_skin()),
        image_file("menucursor.dds", DdsFormat::A1R5G5B5, cursor_bar()),
        image_file("gameover.dds", DdsFormat::A1R5G5B5, gameover_picture()),
        // The bitmap fonts and the emotion icons, images 4, 5, 6 and 13 of the game's table.
        {"data\\image\\f_mini.dds", font_image_build(FontImage::Tiny, FontImageMode::Glyphs)},
        {"data\\image\\f_middle.dds", font_image_build(FontImage::Middle, FontImageMode::Glyphs)},
        {"data\\image\\f_geo20.dds", font_image_build(FontImage::Large, FontImageMode::Glyphs)},
        {"data\\image\\emotion.dds", emotion_image_build()},
        image_file("facewin0.dds", DdsFormat::A4R4G4B4, message_skin()),
        image_file("lensflare.dds", DdsFormat::A4R4G4B4, flare_strip()),
        image_file(DEMO_PICTURE_FILE, DdsFormat::A1R5G5B5, road_picture()),
        // Normal, Hard, Nightmare, the easy levels, Inferno.
        image_file("v110.dds", DdsFormat::A1R5G5B5, level_badge(0xFF208040, "Normal")),
        image_file("v111.dds", DdsFormat::A1R5G5B5, level_badge(0xFFC07020, "Hard")),
        image_file("v112.dds", DdsFormat::A1R5G5B5, level_badge(0xFFA01818, "Nightmare")),
        image_file("v113.dds", DdsFormat::A1R5G5B5, level_badge(0xFF2050B0, "Easy")),
        image_file("v114.dds", DdsFormat::A1R5G5B5, level_badge(0xFF701880, "Inferno")),
    };
}

ArchiveSource demo_ripple_image()
{
    return image_file("ripple.dds", DdsFormat::A1R5G5B5, ripple_picture());
}

ArchiveSource demo_gauge_bar_image()
{
    return image_file("s_bar.dds", DdsFormat::A4R4G4B4, gauge_bar_picture());
}

std::vector<ArchiveSource> demo_footprint_images()
{
    std::vector<ArchiveSource> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(
            image_file(DEMO_FOOTPRINT_IMAGES[i], DdsFormat::A4R4G4B4, footprint(i / 2, i % 2 == 1)));
    return files;
}

std::vector<ArchiveSource> demo_decal_images()
{
    std::vector<ArchiveSource> files;
    for (int i = 0; i < 3; ++i)
        files.push_back(image_file(DEMO_POOL_IMAGES[i], DdsFormat::A4R4G4B4, pool_blot(3 + 2 * i)));
    files.push_back(image_file(DEMO_BURST_IMAGE, DdsFormat::A1R5G5B5, demo_puff_pixels()));
    files.push_back(image_file(DEMO_RAIN_IMAGE, DdsFormat::A1R5G5B5, rain_streak()));
    files.push_back(image_file(DEMO_RIBBON_IMAGE, DdsFormat::A1R5G5B5, lightning_band()));
    files.push_back(image_file(DEMO_SMOKE_IMAGE, DdsFormat::A4R4G4B4, smoke_wisp()));
    return files;
}
