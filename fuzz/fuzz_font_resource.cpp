// The game font's start-up: "Release\im02.fot" made for "im02.dt" and added, then the game's font
// created from it and a line drawn with it. The first byte says what the fuzzed bytes are: the
// font file itself (odd), or a resource file an earlier start left behind (even), which then
// names the font file through its own text. Nothing fuzzed may do more than leave the game on
// its fallback face.
#include "fuzz_common.h"
#include "fuzz_device.h"
#include "lib/archive_writer.h"
#include "platform/impl/gdi_font_seams.h"
#include "scenegraph/text_glyph.h"

#include <string>

namespace {

// A start-up's font surface: a line in both scripts through the font's glyph outlines.
void draw_line(HFONT font)
{
    TextSurface surface;
    if (text_create_surface(false, 128, surface, font, 32) != S_OK) std::abort();
    TextRequest request;
    request.text = "Ag\x82\xa0<scale:2>\x88\x9f";
    request.color = 0xFFFFFFFF;
    request.visible = 0x7FFF0000;
    request.clear = 1;
    text_measure(surface, request);
    text_render(surface, request);
    text_release_surface(surface);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_device();
    if (size == 0) return 0;
    const std::filesystem::path& folder = fuzz_fresh_folder();
    const bool font_file = (data[0] & 1) != 0;
    const FuzzBytes bytes(data + 1, size - 1);
    if (!tools_write_file(folder / "Release" / (font_file ? "im02.dt" : "im02.fot"), bytes)) std::abort();

    const std::string release = fuzz_windows_folder(folder) + "Release\\";
    const std::string resource = release + "im02.fot";
    CreateScalableFontResourceA(0, resource.c_str(), "im02.dt", release.c_str());
    const bool embedded = AddFontResourceA(resource.c_str()) > 0;
    HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                             embedded ? CLIP_EMBEDDED : CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                             VARIABLE_PITCH | FF_MODERN, embedded ? "Tarvolen" : "MS PGothic");
    if (!font) std::abort();
    // The cache keys glyphs by font handle, which the next input's font may reuse.
    if (glyph_cache_start(640, 480) != S_OK) std::abort();
    draw_line(font);
    glyph_cache_shutdown();
    DeleteObject(font);
    seam_font_forget_added();
    return 0;
}
