/*
 * Paints the settings program's art in memory and packs it as resources. Fill treats each shape's
 * value as a distance, negative inside. It turns that value at every pixel centre into coverage
 * and blends the colour over what is already there, so later fills lie on top of earlier ones.
 * draw_figure paints an outfit's body, then the head. The blink frames are crops of outfit 0's
 * face, and the balloon is painted on its own canvas. cfg_art_region reads the alpha back into
 * rectangle lists, and cfg_art_resources gathers the PNGs and regions under their resource
 * numbers.
 */
#include "lib/cfg_art.h"

#include "config/cfg_resource.h"
#include "lib/art_shapes.h"
#include "lib/image_writer.h"
#include "lib/le_bytes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace {

Shape ellipse(float cx, float cy, float rx, float ry)
{
    // Not an exact distance: the scaled radial error times the smaller radius. It is 0 on the
    // ellipse and -min(rx, ry) at the centre, which is enough for a one-pixel edge ramp.
    return [=](float x, float y) {
        return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * std::min(rx, ry);
    };
}

// Rows top .. bottom, its width growing evenly from the top's half-width to the bottom's.
Shape trapezoid(float cx, float top, float bottom, float top_half, float bottom_half)
{
    return [=](float x, float y) {
        // t is clamped, so rows beyond top or bottom use the end widths. Example: trapezoid(163,
        // 198, 320, 54, 44) at row 259 has t 0.5 and half-width 49.
        float t = std::clamp((y - top) / (bottom - top), 0.0f, 1.0f);
        float half = top_half + t * (bottom_half - top_half);
        return std::max({std::fabs(x - cx) - half, top - y, y - bottom});
    };
}

Shape rounded_rect(float left, float top, float right, float bottom, float r)
{
    return [=](float x, float y) {
        // qx and qy are how far the point lies beyond the rectangle shrunk by r on each axis.
        // Outside that inner rectangle, the value is the distance to the corner circle minus r.
        float qx = std::max({left + r - x, x - (right - r), 0.0f});
        float qy = std::max({top + r - y, y - (bottom - r), 0.0f});
        // Inside the inner rectangle, inside is the negative distance to its nearest side, which
        // gives the interior its negative values.
        float inside = std::min(std::max(left + r - x, x - (right - r)), 0.0f);
        inside = std::max(inside, std::min(std::max(top + r - y, y - (bottom - r)), 0.0f));
        return std::hypot(qx, qy) - r + inside;
    };
}

// The triangle's edges are given clockwise on screen (y down).
Shape triangle(float ax, float ay, float bx, float by, float cx, float cy)
{
    // The distance of (x, y) from the line through the edge, along the normal (y1 - y0, x0 - x1)
    // divided by its length.
    auto edge = [](float x0, float y0, float x1, float y1, float x, float y) {
        float nx = y1 - y0, ny = x0 - x1, length = std::hypot(nx, ny);
        return ((x - x0) * nx + (y - y0) * ny) / length;
    };
    return [=](float x, float y) {
        return -std::min(
            {edge(ax, ay, bx, by, x, y), edge(bx, by, cx, cy, x, y), edge(cx, cy, ax, ay, x, y)});
    };
}

class Canvas {
public:
    // Every pixel starts at 0, fully transparent.
    Canvas(int width, int height)
        : m_image{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)}
    {
    }

    // Lays the colour over what is drawn, weighted by the shape's coverage of each pixel: its
    // distance turned into a one-pixel ramp, which smooths every edge.
    void Fill(const Shape& shape, std::uint32_t rgb)
    {
        for (int y = 0; y < m_image.height; ++y)
            for (int x = 0; x < m_image.width; ++x) {
                // Sampled at the pixel centre: a distance of -0.5 or less covers fully, 0.5 or
                // more not at all, and 0 covers half. Only pixels with some coverage reach Blend,
                // so its alpha is never zero.
                float cover = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
                if (cover > 0.0f) Blend(m_image.argb[std::size_t(y) * m_image.width + x], rgb, cover);
            }
    }
    const ArtImage& Image() const { return m_image; }

private:
    static void Blend(std::uint32_t& pixel, std::uint32_t rgb, float cover)
    {
        // A straight, non-premultiplied "over": alpha = cover + below × (1 - cover), and each
        // channel is weighted by its own layer's alpha, then divided by the result.
        float below = float(pixel >> 24) / 255.0f;
        float alpha = cover + below * (1.0f - cover);
        std::uint32_t out = std::uint32_t(std::lround(alpha * 255.0f)) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            float top = float(rgb >> shift & 0xFF), bottom = float(pixel >> shift & 0xFF);
            // Example: half cover on a transparent pixel gives alpha 0.5, stored as 128 after
            // rounding, with the colour unchanged. A shape's half-covered edge therefore passes
            // cfg_art_region's test of 128 or more.
            float value = (top * cover + bottom * below * (1.0f - cover)) / alpha;
            out |= std::uint32_t(std::lround(value)) << shift;
        }
        pixel = out;
    }
    ArtImage m_image;
};

constexpr std::uint32_t k_skin = 0xF6D9C4;
constexpr std::uint32_t k_hair = 0x8A4B2C;
constexpr std::uint32_t k_eye = 0x2E3A6E;
constexpr std::uint32_t k_ink = 0x3A2A2A;
// The head's centre and radius; the eyes, mouth and cheeks are placed from k_head_x.
constexpr float k_head_x = 163, k_head_y = 111, k_head_r = 60;

// An outfit's colours and cut.
struct OutfitLook {
    std::uint32_t top;
    std::uint32_t skirt;
    std::uint32_t trim;
    std::uint32_t legs;
    float hem;      // the skirt's lowest row
    float hem_half; // its half-width there
    bool apron;
};
// Indexed by outfit number, which must lie in 0 .. CFG_ART_OUTFITS - 1; cfg_art_resources uses the
// same index into g_cfg_outfits.
constexpr OutfitLook k_looks[CFG_ART_OUTFITS] = {
    {0x3A5DA8, 0x3A5DA8, 0xF4F4F4, k_skin, 440, 92, false},   // Normal
    {0xF4F0EA, 0xC8283A, 0x7A1420, k_skin, 420, 104, false},  // Red Skirt
    {0xF2F2F0, 0xF2F2F0, 0x9CC4E4, k_skin, 480, 96, false},   // White One-Piece
    {0x202028, 0x202028, 0xF4F4F4, 0x202028, 565, 84, false}, // Nun
    {0x5A6A30, 0x6E4A28, 0xC8A860, 0x4A3420, 400, 78, false}, // Bram Cosplay
    {0x1E1E26, 0x1E1E26, 0xFFFFFF, 0x1E1E26, 450, 100, true}, // Maid
    {0x6A2A80, 0x4A1A5C, 0xE0B040, k_skin, 470, 110, false},  // Oswinde Cosplay
};

// The face's eyes: 0 open, 1 half closed, 2 closed.
void draw_eyes(Canvas& canvas, int state)
{
    // One eye 20 pixels on each side of the head's centre.
    for (float x : {k_head_x - 20, k_head_x + 20}) {
        if (state == 2) {
            canvas.Fill(capsule(x - 9, 116, x + 9, 116, 2.0f), k_ink);
            continue;
        }
        // Any state other than 0 and 2 draws the eye half closed. A smaller ry moves the eye down
        // by 0.6 × (11 - ry) and its lid line by 11 - ry: state 1 gives ry 5, an eye centred on
        // row 119.6 and a lid near row 110.
        float ry = state == 0 ? 11.0f : 5.0f;
        canvas.Fill(ellipse(x, 116 + (11.0f - ry) * 0.6f, 8, ry), k_eye);
        canvas.Fill(circle(x + 3, 116 - ry * 0.45f, state == 0 ? 3.0f : 1.5f), 0xFFFFFF);
        canvas.Fill(capsule(x - 10, 104 + (11.0f - ry), x + 9, 103 + (11.0f - ry), 1.6f), k_ink);
    }
}

void draw_head(Canvas& canvas, int eyes)
{
    // The neck comes first so the head's circle covers its top; then hair over the skull, then the
    // face over both.
    canvas.Fill(capsule(k_head_x, 160, k_head_x, 205, 15), k_skin);
    canvas.Fill(circle(k_head_x, k_head_y, k_head_r), k_skin);
    canvas.Fill(ellipse(k_head_x, 66, 64, 36), k_hair);
    canvas.Fill(ellipse(k_head_x - 52, 100, 16, 40), k_hair);
    canvas.Fill(ellipse(k_head_x + 52, 100, 16, 40), k_hair);
    draw_eyes(canvas, eyes);
    canvas.Fill(capsule(k_head_x - 6, 146, k_head_x + 6, 146, 1.6f), 0xB0505A);
    canvas.Fill(ellipse(k_head_x - 34, 134, 9, 5), 0xF4B8B0);
    canvas.Fill(ellipse(k_head_x + 34, 134, 9, 5), 0xF4B8B0);
}

void draw_body(Canvas& canvas, const OutfitLook& look)
{
    // Painted first so that everything else of her lies over it.
    canvas.Fill(ellipse(k_head_x, 150, 80, 120), k_hair); // the long hair behind her
    canvas.Fill(capsule(140, 380, 137, 572, 13), look.legs);
    canvas.Fill(capsule(186, 380, 189, 572, 13), look.legs);
    canvas.Fill(ellipse(134, 582, 22, 11), 0x4A2E24);
    canvas.Fill(ellipse(192, 582, 22, 11), 0x4A2E24);
    canvas.Fill(capsule(114, 214, 92, 360, 13), look.top);
    canvas.Fill(capsule(212, 214, 234, 360, 13), look.top);
    canvas.Fill(circle(91, 370, 11), k_skin);
    canvas.Fill(circle(235, 370, 11), k_skin);
    // The bodice, then the skirt from row 300 down to the hem. The trim bands come after the skirt
    // so they lie on it: the waist at rows 300 to 312, the hem's last 10 rows, and the collar.
    canvas.Fill(trapezoid(k_head_x, 198, 320, 54, 44), look.top);
    canvas.Fill(trapezoid(k_head_x, 300, look.hem, 46, look.hem_half), look.skirt);
    canvas.Fill(trapezoid(k_head_x, 300, 312, 47, 48), look.trim);
    canvas.Fill(trapezoid(k_head_x, look.hem - 10, look.hem, look.hem_half - 4, look.hem_half), look.trim);
    canvas.Fill(trapezoid(k_head_x, 198, 214, 30, 40), look.trim);
    // The apron starts below the waist trim and stops 24 rows above the hem.
    if (look.apron) canvas.Fill(trapezoid(k_head_x, 312, look.hem - 24, 34, 58), 0xFFFFFF);
}

ArtImage draw_figure(int outfit, int eyes)
{
    Canvas canvas(CFG_ART_SKIN_WIDTH, CFG_ART_SKIN_HEIGHT);
    draw_body(canvas, k_looks[outfit]);
    draw_head(canvas, eyes);
    return canvas.Image();
}

// PNG colour type 6 keeps the alpha; the blink frames pass type 2, which stores RGB without it.
// adam7 asks for an interlaced file.
std::vector<std::uint8_t> png(const ArtImage& image, std::uint8_t color_type = 6, bool adam7 = false)
{
    PngOptions options;
    options.color_type = color_type;
    options.adam7 = adam7;
    return image_build_png(std::uint32_t(image.width), std::uint32_t(image.height), image.argb, options);
}

} // namespace

ArtImage cfg_art_outfit(int outfit)
{
    return draw_figure(outfit, 0);
}

ArtImage cfg_art_blink_frame(int frame)
{
    // Outfit 0 is drawn only for its face. The crop copies the block from (122, 90), 82 by 42
    // pixels, row by row.
    ArtImage figure = draw_figure(0, frame);
    ArtImage crop{CFG_ART_BLINK_WIDTH, CFG_ART_BLINK_HEIGHT, {}};
    for (int y = 0; y < crop.height; ++y) {
        auto row = figure.argb.begin() + std::ptrdiff_t(CFG_ART_BLINK_Y + y) * figure.width + CFG_ART_BLINK_X;
        crop.argb.insert(crop.argb.end(), row, row + crop.width);
    }
    return crop;
}

ArtImage cfg_art_balloon()
{
    // The balloon body's right edge; the tail reaches past it to x 318.
    constexpr float right = 292;
    Canvas canvas(CFG_ART_BALLOON_WIDTH, CFG_ART_BALLOON_HEIGHT);
    // The dark shapes go first, then white copies inset by 3 pixels over them, leaving a dark
    // border.
    canvas.Fill(triangle(right - 24, 46, 318, 84, right - 24, 72), 0x5A4A58);
    canvas.Fill(rounded_rect(2, 2, right, 94, 20), 0x5A4A58);
    canvas.Fill(triangle(right - 26, 50, 312, 80, right - 26, 68), 0xFFFFFF);
    canvas.Fill(rounded_rect(5, 5, right - 3, 91, 17), 0xFFFFFF);
    return canvas.Image();
}

ArtImage cfg_art_mirrored(const ArtImage& image)
{
    ArtImage mirrored = image;
    for (int y = 0; y < image.height; ++y) {
        auto row = mirrored.argb.begin() + std::ptrdiff_t(y) * image.width;
        // Each row is reversed in place, flipping the picture left to right.
        std::reverse(row, row + image.width);
    }
    return mirrored;
}

std::vector<std::uint8_t> cfg_art_region(const ArtImage& image)
{
    struct Run {
        std::int32_t left, top, right, bottom;
    };
    std::vector<Run> rects;
    // Runs are keyed by start and exclusive end. A run with exactly the span of a run in the row
    // above extends that rectangle; any other run starts a new one. Example: pixels 10 to 19
    // opaque on rows 0 to 2 give one rectangle (10, 0, 20, 3), and a change of width on row 3
    // starts another.
    std::map<std::pair<int, int>, std::size_t> open; // runs of the row above: their rectangle
    for (int y = 0; y < image.height; ++y) {
        std::map<std::pair<int, int>, std::size_t> row;
        for (int x = 0; x < image.width;) {
            auto opaque = [&](int at) {
                return (image.argb[std::size_t(y) * image.width + at] >> 24) >= 128;
            };
            if (!opaque(x)) {
                ++x;
                continue;
            }
            int start = x;
            while (x < image.width && opaque(x))
                ++x;
            auto above = open.find({start, x});
            std::size_t index = above != open.end() ? above->second : rects.size();
            if (above == open.end()) rects.push_back({start, y, x, y + 1});
            rects[index].bottom = y + 1;
            row[{start, x}] = index;
        }
        // Only the row just above can be extended, so a span that is missing from a row closes its
        // rectangle.
        open = std::move(row);
    }
    // The bounding rectangle of every run; with no opaque pixel it is all zeros.
    Run bound{image.width, image.height, 0, 0};
    for (const Run& r : rects)
        bound = {std::min(bound.left, r.left), std::min(bound.top, r.top), std::max(bound.right, r.right),
                 std::max(bound.bottom, r.bottom)};
    if (rects.empty()) bound = {0, 0, 0, 0};
    std::vector<std::uint8_t> bytes;
    // Four words: 32, the size of this header together with the bound; 1; the rectangle count; and
    // the rectangles' size at 16 bytes each.
    for (std::uint32_t value : {32u, 1u, std::uint32_t(rects.size()), std::uint32_t(rects.size() * 16)})
        le_put_u32(bytes, value);
    // The bound goes right after the four words, completing the 32-byte header before the
    // rectangles.
    rects.insert(rects.begin(), bound);
    for (const Run& r : rects)
        for (std::int32_t value : {r.left, r.top, r.right, r.bottom})
            le_put_i32(bytes, value);
    return bytes;
}

std::vector<ArtResource> cfg_art_resources()
{
    std::vector<ArtResource> resources;
    for (int outfit = 0; outfit < CFG_ART_OUTFITS; ++outfit) {
        ArtImage skin = cfg_art_outfit(outfit);
        // An outfit's skin and its region share the outfit's index into g_cfg_outfits.
        resources.push_back({"PNG", g_cfg_outfits[outfit].skin, png(skin)});
        resources.push_back({"REGION", g_cfg_outfits[outfit].region, cfg_art_region(skin)});
    }
    for (int frame = 0; frame < CFG_ART_BLINK_FRAMES; ++frame)
        resources.push_back({"PNG", CFG_PNG_BLINK[frame], png(cfg_art_blink_frame(frame), 2)});
    ArtImage balloon = cfg_art_balloon();
    // The balloon is stored once, as interlaced RGBA, and gets two regions: its own and that of
    // its mirrored copy.
    resources.push_back({"PNG", CFG_PNG_BALLOON, png(balloon, 6, true)});
    resources.push_back({"REGION", CFG_REGION_BALLOON[0], cfg_art_region(balloon)});
    resources.push_back({"REGION", CFG_REGION_BALLOON[1], cfg_art_region(cfg_art_mirrored(balloon))});
    return resources;
}
