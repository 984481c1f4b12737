// The screenshot hand-over's shared block as the game fills it: a 96-byte header (done, pitch,
// width, height, an 80-byte name) and rows top to bottom of bytes B, G, R, X. Every header field
// is chosen by the caller, so a block may also lie about its picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct ShareHeaderFields {
    std::uint32_t done = 0;
    std::uint32_t pitch = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::array<char, 80> name{}; // written as it is: a name of 80 bytes has no terminator
};

// The header of a width x height picture (pitch width x 4) named `name` (cut to 79 bytes).
ShareHeaderFields screenshot_share_header(std::uint32_t width, std::uint32_t height, std::string_view name);
// The header, then the picture's pixels (0x00RRGGBB, `picture_width` to a row) as B, G, R, X rows,
// each padded to the header's pitch when that is wider.
std::vector<std::uint8_t> screenshot_share_block(const ShareHeaderFields& header, std::uint32_t picture_width,
                                                 std::span<const std::uint32_t> rgb);
