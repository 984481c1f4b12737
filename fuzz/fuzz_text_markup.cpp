// Markup laid out and drawn on the synthetic font: the first byte chooses the surface (scaled or
// not, cleared or not) and how much of the text is revealed, the rest is the text. It is measured,
// then rendered fully and part-way, with two fonts for the font tag, into a small texture whose
// bounds every glyph blit must keep to.
#include "fuzz_common.h"
#include "fuzz_device.h"
#include "platform/impl/gdi_font_seams.h"
#include "scenegraph/text_glyph.h"

#include <string>

namespace {

HFONT make_font(int height)
{
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_MODERN, "MS PGothic");
}

// The two fonts and the glyph cache, made once: the cache keeps glyphs between inputs as it
// keeps them between frames, so a glyph drawn from the cache meets the same inputs as a new one.
const HFONT* fuzz_fonts()
{
    static const HFONT* fonts = [] {
        seam_font_use_synthetic(true);
        fuzz_device();
        if (glyph_cache_start(640, 480) != S_OK) std::abort();
        static const HFONT made[] = {make_font(20), make_font(12)};
        return made;
    }();
    return fonts;
}
const FuzzSetUp k_set_up{[] { fuzz_fonts(); }};

void lay_out(TextSurface& surface, const std::string& text, const HFONT* fonts, std::int32_t visible,
             std::int32_t clear)
{
    TextRequest request;
    request.text = text.c_str();
    request.fonts = fonts;
    request.font_count = 2;
    request.line_spacing = 2;
    request.color = 0xFFFFFFFF;
    request.clear = clear;
    request.visible = 0x7FFF0000;
    text_measure(surface, request);
    request.visible = visible;
    text_render(surface, request);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HFONT* fonts = fuzz_fonts();
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool scaled = (choice & 1) != 0;

    TextSurface surface;
    const HRESULT made = text_create_surface(scaled, 128, surface, fonts[0], 64);
    if (made != S_OK) std::abort();
    const std::int32_t partial = static_cast<std::int32_t>(choice >> 2) << 14; // 0 to 63.75 glyphs
    lay_out(surface, text, fonts, 0x7FFF0000, choice & 2);
    lay_out(surface, text, fonts, partial, 1);
    text_release_surface(surface);
    return 0;
}
