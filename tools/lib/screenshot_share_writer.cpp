/*
 * Builds the screenshot hand-over block: a header filled from a picture's size and name, then the
 * picture as rows of four-byte pixels with the top byte cleared, each row widened to the pitch
 * when the pitch is wider.
 */
#include "lib/screenshot_share_writer.h"

#include "lib/le_bytes.h"

#include <algorithm>

ShareHeaderFields screenshot_share_header(std::uint32_t width, std::uint32_t height, std::string_view name)
{
    ShareHeaderFields header;
    header.pitch = width * 4;
    header.width = width;
    header.height = height;
    // At most 79 bytes are copied into the zeroed name, so a built header always keeps a
    // terminating zero.
    std::copy_n(name.begin(), std::min(name.size(), header.name.size() - 1), header.name.begin());
    return header;
}

std::vector<std::uint8_t> screenshot_share_block(const ShareHeaderFields& header, std::uint32_t picture_width,
                                                 std::span<const std::uint32_t> rgb)
{
    std::vector<std::uint8_t> block;
    for (std::uint32_t value : {header.done, header.pitch, header.width, header.height})
        le_put_u32(block, value);
    block.insert(block.end(), header.name.begin(), header.name.end());
    // A row takes the wider of the pitch and the picture width in bytes: width 3 with pitch 16
    // gives 12 pixel bytes and 4 zero bytes, and a narrower pitch cuts no pixels. A width of zero
    // writes no rows, and a short last row is zero-padded the same way.
    const std::size_t row_bytes = std::max<std::size_t>(header.pitch, std::size_t(picture_width) * 4);
    for (std::size_t start = 0; picture_width && start < rgb.size(); start += picture_width) {
        const std::size_t row_start = block.size();
        for (std::uint32_t pixel :
             rgb.subspan(start, std::min<std::size_t>(picture_width, rgb.size() - start)))
            le_put_u32(block, pixel & 0xFFFFFF); // B, G, R, then the unused byte
        block.resize(row_start + row_bytes);
    }
    return block;
}
