// A PNG file decoded by the settings program's PNG layer: a refusal is a failure code with a
// text and leaves no image; a decoded image is read whole.
#include "config/png_file.h"
#include "fuzz_common.h"
#include "lib/archive_writer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& folder = fuzz_fresh_folder();
    if (!tools_write_file(folder / "in.png", std::span(data, size))) std::abort();
    Image32 image;
    HRESULT result = png_decode_image(image, (fuzz_windows_folder(folder) + "in.png").c_str());
    if (g_png_active) std::abort();
    if (FAILED(result)) {
        fuzz_check_failure(result);
        if (image.pixels) std::abort();
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > int(PNG_MAX_SIDE) ||
        image.height > int(PNG_MAX_SIDE))
        std::abort();
    unsigned sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width * 4; ++x)
            sum += image.pixels[std::size_t(image.pitch) * y + x];
    return static_cast<int>(sum & 0);
}
