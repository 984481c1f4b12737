// mkavi FILE [WIDTH HEIGHT FRAMES FPS BITS [SOUND_RATE [TRUNCATE_BYTES]]]
// Writes a test movie of the known pattern: BITS 16, 24 or 32 for uncompressed frames, or "mjpg";
// a SOUND_RATE above 0 adds a 16-bit mono tone; TRUNCATE_BYTES keeps only the file's start.
#include "lib/avi_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool video_of(const std::string& text, AviVideo& video)
{
    if (text == "16")
        video = AviVideo::Rgb16;
    else if (text == "24")
        video = AviVideo::Rgb24;
    else if (text == "32")
        video = AviVideo::Rgb32;
    else if (text == "mjpg")
        video = AviVideo::Mjpeg;
    else
        return false;
    return true;
}

std::uint32_t number(const char* text)
{
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && (argc < 7 || argc > 9)) {
        std::fprintf(stderr,
                     "usage: mkavi FILE [WIDTH HEIGHT FRAMES FPS BITS|mjpg [SOUND_RATE [TRUNCATE_BYTES]]]\n");
        return 2;
    }
    AviSpec spec;
    if (argc >= 7) {
        spec.width = number(argv[2]);
        spec.height = number(argv[3]);
        spec.frames = number(argv[4]);
        spec.rate = number(argv[5]);
        if (!video_of(argv[6], spec.video)) {
            std::fprintf(stderr, "mkavi: BITS is 16, 24, 32 or mjpg, not %s\n", argv[6]);
            return 2;
        }
    }
    if (argc >= 8) spec.sound_rate = number(argv[7]);
    if (argc == 9) spec.truncate_to = number(argv[8]);
    if (!avi_write_file(argv[1], spec)) {
        std::fprintf(stderr, "mkavi: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
