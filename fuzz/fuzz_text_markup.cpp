// Markup laid out and drawn on the synthetic font: the first byte chooses the surface (scaled or
// not, cleared or not) and how much of the text is revealed, the rest is the text. It is measured,
// then rendered fully and part-way, with two fonts for the font tag, into a small texture whose
// bounds every glyph blit must keep to. A text costs what its surface holds, whatever its markup
// piles up: an input whose layout and drawing take more than 0.1 s of the processor is a finding.
#include "fuzz_common.h"
#include "fuzz_device.h"
#include "platform/impl/gdi_font_seams.h"
#include "scenegraph/text_glyph.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr double k_most_seconds = 0.1;

// The processor time of this thread: the input's own work, whatever else runs beside it.
double thread_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

HFONT make_font(int height)
{
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_MODERN, "MS PGothic");
}

void lay_out(TextSurface& surface, const std::string& text, const HFONT* fonts, std::int32_t visible,
             std::int32_t clear);

// The two fonts and the glyph cache, made once: the cache keeps glyphs between inputs as it
// keeps them between frames, so a glyph drawn from the cache meets the same inputs as a new one.
// So does the buffer of the glyphs too large for a cell, which a glyph near the largest the font
// renders (4096 pixels a side) brings to its full size here: it grows once in a process, and its
// first use, tens of megabytes of new pages, is not any one input's.
const HFONT* fuzz_fonts()
{
    static const HFONT* fonts = [] {
        seam_font_use_synthetic(true);
        fuzz_device();
        if (glyph_cache_start(640, 480) != S_OK) std::abort();
        static const HFONT made[] = {make_font(20), make_font(12)};
        TextSurface surface;
        if (text_create_surface(false, 128, surface, made[0], 64) != S_OK) std::abort();
        lay_out(surface, "<scale:227><x:-227>\x88\x9F", made, 0x7FFF0000, 0);
        text_release_surface(surface);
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

// The processor time the text takes to lay out and draw, measured and rendered fully and part-way.
double draw_timed(const std::string& text, const HFONT* fonts, std::uint8_t choice)
{
    TextSurface surface;
    const HRESULT made = text_create_surface((choice & 1) != 0, 128, surface, fonts[0], 64);
    if (made != S_OK) std::abort();
    const std::int32_t partial = static_cast<std::int32_t>(choice >> 2) << 14; // 0 to 63.75 glyphs
    const double start = thread_seconds();
    lay_out(surface, text, fonts, 0x7FFF0000, choice & 2);
    lay_out(surface, text, fonts, partial, 1);
    const double spent = thread_seconds() - start;
    text_release_surface(surface);
    return spent;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HFONT* fonts = fuzz_fonts();
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    double spent = draw_timed(text, fonts, data[0]);
    // Now and then the sanitizers' runtime does its own work inside an allocation or a free (its
    // quarantine of freed blocks recycled, more memory mapped): a text over the limit is drawn
    // again, and is a finding only when it is over again.
    if (spent > k_most_seconds) spent = std::min(spent, draw_timed(text, fonts, data[0]));
    if (spent > k_most_seconds) {
        std::fprintf(stderr, "the text took %.3f s of the processor to lay out and draw, more than %.1f s\n",
                     spent, k_most_seconds);
        std::abort();
    }
    return 0;
}
