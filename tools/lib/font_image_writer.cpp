#include "lib/font_image_writer.h"

#include "gfx/text_bitmap_widths.h"
#include "platform/gdi_font.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr const char* k_face = "IPAPGothic";
constexpr std::uint32_t k_white = 0x00FFFFFF;
constexpr int k_gray_levels = 16; // GGO_GRAY4_BITMAP's full coverage
constexpr int k_alpha_levels = 15;
constexpr int k_tiny_index_base = 32;   // glyph c - 32 below 128
constexpr int k_tiny_high_glyphs = 192; // glyph c + 64 of the normal set's bytes from 128 on
constexpr int k_tiny_normal_shift = 64;
constexpr int k_wide_index_base = 33;
constexpr int k_fixed_one = 65536;

struct FontSpec {
    const BitmapFontGeometry& geometry;
    std::span<const std::int8_t> widths;
    int extra;  // quad texels beyond the width
    int margin; // clear texels on either side of the ink
};

FontSpec spec_of(FontImage font)
{
    switch (font) {
    case FontImage::Tiny:
        return {FONT_TINY_GEOMETRY, FONT_TINY_WIDTHS, 1, 0};
    case FontImage::Middle:
        return {FONT_MIDDLE_GEOMETRY, FONT_MIDDLE_WIDTHS, 0, 1};
    case FontImage::Large:
        break;
    }
    return {FONT_LARGE_GEOMETRY, FONT_LARGE_WIDTHS, 0, 1};
}

// The byte a glyph draws in the normal set; the tiny font's alternate set has no ink of its own.
int char_of(FontImage font, int glyph)
{
    if (font != FontImage::Tiny) return glyph + k_wide_index_base;
    if (glyph >= k_tiny_high_glyphs) return glyph - k_tiny_normal_shift;
    return glyph + k_tiny_index_base;
}

std::uint32_t alpha_of(int level)
{
    const int alpha = (std::min(level, k_gray_levels) * k_alpha_levels + k_gray_levels / 2) / k_gray_levels;
    return static_cast<std::uint32_t>(alpha * 0x11) << 24;
}

void put(DdsPixels& image, int x, int y, std::uint32_t argb)
{
    if (x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height)) return;
    image.argb[static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)] = argb;
}

// The ink's colour over the texel by the coverage; the texel grows as opaque as the ink.
void blend(DdsPixels& image, int x, int y, std::uint32_t rgb, int level)
{
    if (level == 0 || x < 0 || y < 0 || x >= static_cast<int>(image.width) ||
        y >= static_cast<int>(image.height))
        return;
    std::uint32_t& texel =
        image.argb[static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)];
    const std::uint32_t cover = static_cast<std::uint32_t>(std::min(level, k_gray_levels));
    std::uint32_t out = std::max(texel >> 24, cover * 255 / k_gray_levels) << 24;
    for (const int shift : {0, 8, 16}) {
        const std::uint32_t under = texel >> shift & 0xFF, over = rgb >> shift & 0xFF;
        out |= (under * (k_gray_levels - cover) + over * cover) / k_gray_levels << shift;
    }
    texel = out;
}

// The demo face at one pixel height in a memory context of its own.
class GlyphSource {
public:
    explicit GlyphSource(int height)
        : m_dc(CreateCompatibleDC(nullptr)),
          m_font(CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_MODERN, k_face))
    {
        TEXTMETRICA metrics{};
        if (m_dc && m_font && SelectObject(m_dc, m_font) && GetTextMetricsA(m_dc, &metrics))
            m_ascent = static_cast<int>(metrics.tmAscent);
    }
    ~GlyphSource()
    {
        if (m_dc) DeleteDC(m_dc);
        if (m_font) DeleteObject(m_font);
    }
    GlyphSource(const GlyphSource&) = delete;
    GlyphSource& operator=(const GlyphSource&) = delete;

    // Draws the character into the box (x, y, width, height), squeezed across when its ink is
    // wider than the box, with the baseline at the face's ascent below the box's top.
    void draw(DdsPixels& image, int code, const FontGlyphRect& box) const
    {
        const std::optional<GlyphInk> glyph = ink(code, box.width);
        if (!glyph) return;
        const int left = box.left + std::clamp(glyph->origin_x, 0, std::max(0, box.width - glyph->columns));
        const int top = box.top + m_ascent - glyph->origin_y;
        for (int row = 0; row < glyph->rows; ++row) {
            for (int column = 0; column < glyph->columns; ++column) {
                const int level = glyph->level(column, row);
                const int x = left + column, y = top + row;
                if (level == 0 || x >= box.left + box.width || y < box.top || y >= box.top + box.height)
                    continue;
                put(image, x, y, alpha_of(level) | k_white);
            }
        }
    }

    // Lays the line's ink over what the image holds, the pen starting at `left` with the top of
    // the face's cell at `top`; gives where the pen ends.
    int write(DdsPixels& image, std::string_view text, int left, int top, std::uint32_t rgb) const
    {
        for (const char c : text) {
            const std::optional<GlyphInk> glyph = ink(static_cast<unsigned char>(c), k_unsqueezed);
            if (!glyph) continue;
            for (int row = 0; row < glyph->rows; ++row)
                for (int column = 0; column < glyph->columns; ++column)
                    blend(image, left + glyph->origin_x + column, top + m_ascent - glyph->origin_y + row, rgb,
                          glyph->level(column, row));
            left += glyph->advance;
        }
        return left;
    }

private:
    static constexpr int k_unsqueezed = 1 << 16;
    static constexpr int k_squeeze_attempts = 4;

    struct GlyphInk {
        int columns = 0, rows = 0, origin_x = 0, origin_y = 0, advance = 0;
        int skipped = 0;        // blank columns of the bitmap left of the ink
        int bitmap_columns = 0; // the bitmap's width, of which `columns` from `skipped` hold ink
        std::vector<BYTE> bits; // GGO_GRAY4_BITMAP's rows, each padded to four bytes
        int level(int column, int row) const
        {
            return bits[static_cast<std::size_t>(row * ((bitmap_columns + 3) & ~3) + column + skipped)];
        }
        // Narrows the glyph to its inked columns: the outline's black box may hold blank ones.
        void trim()
        {
            int first = columns, last = -1;
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    if (level(column, row) != 0) {
                        first = std::min(first, column);
                        last = std::max(last, column);
                    }
            if (last < first) return;
            skipped += first;
            origin_x += first;
            columns = last - first + 1;
        }
    };

    // The character's coverage, fetched through `matrix`; nothing for a character without ink.
    std::optional<GlyphInk> outline(UINT code, const MAT2& matrix) const
    {
        GLYPHMETRICS metrics{};
        GlyphInk glyph;
        const DWORD size = GetGlyphOutlineA(m_dc, code, GGO_GRAY4_BITMAP, &metrics, 0, nullptr, &matrix);
        if (size == GDI_ERROR) return std::nullopt;
        glyph.advance = metrics.gmCellIncX;
        if (size == 0) return glyph.advance > 0 ? std::optional(glyph) : std::nullopt;
        glyph.bits.resize(size);
        if (GetGlyphOutlineA(m_dc, code, GGO_GRAY4_BITMAP, &metrics, size, glyph.bits.data(), &matrix) !=
            size)
            return std::nullopt;
        glyph.columns = glyph.bitmap_columns = static_cast<int>(metrics.gmBlackBoxX);
        glyph.rows = static_cast<int>(metrics.gmBlackBoxY);
        glyph.origin_x = static_cast<int>(metrics.gmptGlyphOrigin.x);
        glyph.origin_y = static_cast<int>(metrics.gmptGlyphOrigin.y);
        glyph.trim();
        return glyph;
    }

    // The character's coverage, squeezed across to `max_width` only when its ink is wider; nothing
    // for a character without ink.
    std::optional<GlyphInk> ink(int code, int max_width) const
    {
        if (!m_ascent || max_width <= 0) return std::nullopt;
        MAT2 matrix{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        std::optional<GlyphInk> glyph = outline(static_cast<UINT>(code), matrix);
        // The squeezed outline may round a column wider: squeeze it again, a little more each time.
        int squeeze = k_fixed_one;
        for (int attempt = 0; glyph && glyph->columns > max_width && attempt < k_squeeze_attempts;
             ++attempt) {
            squeeze = squeeze * max_width / glyph->columns - attempt * k_fixed_one / 64;
            matrix.eM11 = {static_cast<WORD>(squeeze), 0};
            glyph = outline(static_cast<UINT>(code), matrix);
        }
        return glyph;
    }

    HDC m_dc;
    HFONT m_font;
    int m_ascent = 0;
};

} // namespace

int font_image_glyph_count(FontImage font)
{
    return static_cast<int>(spec_of(font).widths.size());
}

FontGlyphRect font_image_glyph_rect(FontImage font, int glyph)
{
    const FontSpec spec = spec_of(font);
    const BitmapFontGeometry& g = spec.geometry;
    const int cell = glyph + g.first_cell;
    return {cell % g.per_row * g.cell_width + g.inset, cell / g.per_row * g.cell_height,
            spec.widths[static_cast<std::size_t>(glyph)] + spec.extra, g.glyph_height};
}

DdsPixels font_image_pixels(FontImage font, FontImageMode mode)
{
    const FontSpec spec = spec_of(font);
    DdsPixels image = dds_solid(static_cast<std::uint32_t>(spec.geometry.texture_width),
                                static_cast<std::uint32_t>(spec.geometry.texture_height), 0);
    const GlyphSource source(spec.geometry.glyph_height);
    for (int glyph = 0; glyph < font_image_glyph_count(font); ++glyph) {
        const int width = spec.widths[static_cast<std::size_t>(glyph)];
        if (width <= 0) continue;
        const FontGlyphRect rect = font_image_glyph_rect(font, glyph);
        if (mode == FontImageMode::Blocks) {
            for (int y = rect.top; y < rect.top + rect.height; ++y)
                for (int x = rect.left; x < rect.left + rect.width; ++x)
                    put(image, x, y, 0xFF000000 | k_white);
            continue;
        }
        // The whole quad less the margins: the tiny font's quad, one texel wider than the advance,
        // holds the overhang of a letter such as "f".
        const FontGlyphRect ink{rect.left + spec.margin, rect.top, rect.width - 2 * spec.margin, rect.height};
        source.draw(image, char_of(font, glyph), ink);
    }
    return image;
}

int font_image_write_text(DdsPixels& image, std::string_view text, int left, int top, int height,
                          std::uint32_t rgb)
{
    return GlyphSource(height).write(image, text, left, top, rgb);
}

std::vector<std::uint8_t> font_image_build(FontImage font, FontImageMode mode)
{
    const DdsPixels pixels = font_image_pixels(font, mode);
    return dds_build(DdsFormat::A4R4G4B4, std::span(&pixels, 1));
}
