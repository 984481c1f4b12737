// TextOutA: the context's font drawn through the glyph stand-in into what the context draws on.
#include "platform/gdi_font.h"
#include "platform/impl/gdi_font_internal.h"
#include "platform/impl/mbcs.h"
#include "platform/impl/win_handles.h"
#include "platform/ui/ui_internal.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// FIXED is {fract, value}, so {0, 1} is 1.0: this is the identity, which the glyph code skips
// without transforming.
constexpr MAT2 k_identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
// Glyph bitmaps are fetched as GGO_GRAY8_BITMAP, whose levels run 0..64. blend divides by this, so
// level 64 gives the full text colour.
constexpr int k_gray_levels = 64; // GGO_GRAY8_BITMAP

struct PlacedGlyph {
    int left;
    int top;
    int width;
    int height;
    std::vector<BYTE> coverage; // rows padded to 4 bytes
};

// Mixes the low three bytes linearly by level / 64 and forces the top byte to 0xFF. For example, a
// channel of 0x00 under 0xFF at level 32 gives (0 * 32 + 255 * 32) / 64 = 127.
std::uint32_t blend(std::uint32_t under, std::uint32_t over, int level)
{
    std::uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        int a = static_cast<int>(under >> shift & 0xFF), b = static_cast<int>(over >> shift & 0xFF);
        out |= static_cast<std::uint32_t>((a * (k_gray_levels - level) + b * level) / k_gray_levels) << shift;
    }
    return out;
}

// The glyphs of the text laid out from (x, y), the top of the cell; the pen's end in `end`.
std::vector<PlacedGlyph> lay_out(HDC glyphs, std::string_view text, int x, int y, int ascent, int& end)
{
    std::vector<PlacedGlyph> placed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        UINT code = byte;
        // A lead byte in the last position has no trail byte, so it is looked up as a single-byte
        // code.
        if (mbcs_is_lead_byte(byte) && i + 1 < text.size())
            code = UINT{byte} << 8 | static_cast<unsigned char>(text[++i]);
        GLYPHMETRICS metrics{};
        // With a null buffer this only sizes the bitmap and fills the metrics. A code that fails
        // is skipped entirely and does not move the pen.
        DWORD size = GetGlyphOutlineA(glyphs, code, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &k_identity);
        if (size == GDI_ERROR) continue;
        // y + ascent is the baseline, and the origin's y is measured upward from it, so
        // subtracting it gives the box's top row.
        PlacedGlyph glyph{x + metrics.gmptGlyphOrigin.x, y + ascent - metrics.gmptGlyphOrigin.y,
                          static_cast<int>(metrics.gmBlackBoxX), static_cast<int>(metrics.gmBlackBoxY),
                          std::vector<BYTE>(size)};
        if (size)
            GetGlyphOutlineA(glyphs, code, GGO_GRAY8_BITMAP, &metrics, size, glyph.coverage.data(),
                             &k_identity);
        // A glyph without ink (size 0) is not drawn, but its advance still moves the pen, as
        // spaces need.
        if (size) placed.push_back(std::move(glyph));
        x += metrics.gmCellIncX;
    }
    end = x;
    return placed;
}

void draw_glyph(const PixelView& view, const PlacedGlyph& glyph, std::uint32_t color)
{
    // Matches the 4-byte row padding that GetGlyphOutlineA writes.
    int pitch = (glyph.width + 3) & ~3;
    for (int row = 0; row < glyph.height; ++row) {
        int y = glyph.top + row;
        if (y < 0 || y >= view.height) continue;
        for (int column = 0; column < glyph.width; ++column) {
            int x = glyph.left + column;
            int level = glyph.coverage[std::size_t(row) * pitch + column];
            // Pixels outside the view are clipped one by one, and level 0 leaves the background
            // untouched.
            if (x >= 0 && x < view.width && level) view.row(y)[x] = blend(view.row(y)[x], color, level);
        }
    }
}

} // namespace

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count)
{
    GdiTextState state{};
    if (!gdi_text_state(dc, state)) return win_fail(ERROR_INVALID_HANDLE);
    if (!text || count < 0) return win_fail(ERROR_INVALID_PARAMETER);
    PixelView view;
    // A valid context with no pixels to draw on succeeds without drawing anything.
    if (!gdi_pixels_of(dc, view)) return TRUE;
    // The glyphs come from a memory context holding the same font.
    HDC glyphs = CreateCompatibleDC(nullptr);
    if (!glyphs) return FALSE;
    SelectObject(glyphs, font_selected(dc));
    TEXTMETRICA metrics{};
    GetTextMetricsA(glyphs, &metrics);
    int end = x;
    auto placed = lay_out(glyphs, {text, static_cast<std::size_t>(count)}, x, y, metrics.tmAscent, end);
    // The context can go as soon as layout is done, because each placed glyph holds its own
    // coverage bytes.
    DeleteDC(glyphs);
    // The fill spans from x to the pen's end and is one cell tall. It comes before the glyphs so
    // that they blend over it.
    if (state.background_mode == OPAQUE)
        gdi_fill(view, {x, y, end, y + metrics.tmHeight}, gdi_pixel_of(state.background_color));
    std::uint32_t color = gdi_pixel_of(state.text_color);
    for (const PlacedGlyph& glyph : placed)
        draw_glyph(view, glyph, color);
    if (metrics.tmUnderlined) {
        // For example, with tmHeight 20 and tmDescent 4 the line is 1 pixel thick (20 / 16),
        // starting 1 pixel below the baseline.
        int thickness = std::max<int>(1, metrics.tmHeight / 16);
        int top = y + metrics.tmAscent + std::max<int>(1, metrics.tmDescent / 3);
        gdi_fill(view, {x, top, end, top + thickness}, color);
    }
    gdi_note_drawn(dc);
    return TRUE;
}
