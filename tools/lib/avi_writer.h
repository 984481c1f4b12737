// Writer of AVI movies for tests and the demo: RIFF "AVI " with a video stream of uncompressed
// bottom-up frames (16-bit X1R5G5B5, 24- or 32-bit BI_RGB) or Motion-JPEG frames encoded by
// libavcodec, an optional 16-bit PCM sound track interleaved frame by frame, and an "idx1"
// index. Every frame shows a known pattern that tests check pixel by pixel: the frame number in
// binary in a corner block, over vertical colour bars.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

enum class AviVideo { Rgb16, Rgb24, Rgb32, Mjpeg };

struct AviSpec {
    std::uint32_t width = 320;
    std::uint32_t height = 240;
    std::uint32_t frames = 8;
    std::uint32_t rate = 15; // frames per `scale` seconds
    std::uint32_t scale = 1;
    AviVideo video = AviVideo::Rgb32;
    // A sine tone on the sound track; no track when 0.
    std::uint32_t sound_rate = 0;
    std::uint16_t sound_channels = 1;
    double tone_hz = 440.0;
    // Keeps only this many bytes of the file (0 keeps all), as a file cut off while copying.
    std::size_t truncate_to = 0;
};

// The corner block: the frame number's eight bits, the highest first, as white or black cells.
constexpr std::uint32_t AVI_CELL = 8;
constexpr std::uint32_t AVI_CELLS = 8;

// The colour (0xRRGGBB) of pixel (x, y) of frame `frame` in a picture `width` wide.
std::uint32_t avi_pattern_pixel(std::uint32_t width, std::uint32_t frame, std::uint32_t x, std::uint32_t y);

// The whole file; empty when the Motion-JPEG encoder is missing or no frame or no size is asked for.
std::vector<std::uint8_t> avi_build(const AviSpec& spec);
bool avi_write_file(const std::filesystem::path& path, const AviSpec& spec);
