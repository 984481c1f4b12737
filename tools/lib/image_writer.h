// Writers of the common image files the readers take besides DDS: 24-bit BMP (bottom-up rows
// padded to 4 bytes) and PNG of the colour types 0, 2, 3 and 6 at 8 or 16 bits, plain or Adam7.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Pixels are 0xAARRGGBB, rows top to bottom; the BMP drops the alpha.
std::vector<std::uint8_t> image_build_bmp(std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint32_t> argb);

struct PngOptions {
    // 0 grey (the green byte), 2 RGB, 3 palette (each pixel's low byte is its index), 6 RGBA.
    std::uint8_t color_type = 6;
    std::uint8_t bit_depth = 8; // 16 repeats each byte
    bool adam7 = false;
    std::vector<std::uint32_t> palette; // colour type 3: entries 0x00RRGGBB
    std::vector<std::uint8_t> trns;     // colour type 3: the alphas of the first entries, when any
};

// Throws std::runtime_error when zlib fails (it does not for valid input).
std::vector<std::uint8_t> image_build_png(std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint32_t> argb, const PngOptions& options);
// 8-bit RGBA (`alpha`) or RGB, not interlaced.
std::vector<std::uint8_t> image_build_png(std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint32_t> argb, bool alpha);
