/*
 * Builds BMP and PNG file images in memory from 0xAARRGGBB pixels stored row by row from the top.
 * The BMP path writes both headers as little-endian fields, then the rows bottom-up as B, G, R
 * triples padded to four bytes. The PNG path gathers filter-0 scanlines (seven Adam7 passes, or
 * one pass over the whole image), packs them with zlib into one IDAT, and wraps IHDR, an optional
 * PLTE and tRNS, IDAT and IEND as chunks, each closed by a CRC-32. The boolean overload fills in
 * PngOptions and calls the full one.
 */
#include "lib/image_writer.h"

#include <stdexcept>
#include <string_view>
#include <zlib.h>

namespace {

// Writes the low `bytes` bytes, least significant first; with 3 the top byte is dropped, which is
// how a pixel's alpha stays out of a BMP triple.
void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Most significant byte first, as PNG stores lengths, sizes and CRCs.
void put_be32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Length, type, data and the CRC-32 of type and data.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data)
{
    // The length counts only the data, not the type or the CRC.
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    // Remembers where the type begins, so the CRC covers type and data but not the length already
    // written.
    std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out,
             static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The pixels a pass of the interlace takes: from (x, y) every dx-th column of every dy-th row.
struct Adam7Pass {
    std::uint32_t x, y, dx, dy;
};
// The seven Adam7 passes in stored order; a 4 x 4 image gets only pixel (0, 0) from the first
// pass.
constexpr Adam7Pass k_adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// The samples of one pixel in the colour type's order, each byte doubled at 16 bits.
void put_pixel(std::vector<std::uint8_t>& out, std::uint32_t p, const PngOptions& options)
{
    std::vector<std::uint8_t> samples;
    // Grey takes the green byte, palette the low byte as index, RGB the R, G, B bytes; any other
    // colour type, 6 included, falls to the default with alpha last.
    switch (options.color_type) {
    case 0:
        samples = {std::uint8_t(p >> 8)};
        break;
    case 2:
        samples = {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
        break;
    case 3:
        samples = {std::uint8_t(p)};
        break;
    default:
        samples = {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)};
        break;
    }
    for (std::uint8_t sample : samples) {
        out.push_back(sample);
        // At depth 16 each byte is written twice, so 0xAB becomes 0xABAB and full scale stays full
        // scale; any other depth writes one byte a sample.
        if (options.bit_depth == 16) out.push_back(sample);
    }
}

// The filtered (filter 0) rows of one pass; a pass without columns or rows has none.
void append_rows(std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height,
                 std::span<const std::uint32_t> argb, const PngOptions& options, const Adam7Pass& pass)
{
    // A pass starting outside the image adds no scanlines, not even filter bytes; for a 1 x 1
    // image only the first pass writes anything.
    if (pass.x >= width || pass.y >= height) return;
    for (std::uint32_t y = pass.y; y < height; y += pass.dy) {
        // Filter type 0, so the row's samples follow raw.
        out.push_back(0);
        for (std::uint32_t x = pass.x; x < width; x += pass.dx)
            put_pixel(out, argb[std::size_t(y) * width + x], options);
    }
}

} // namespace

std::vector<std::uint8_t> image_build_bmp(std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint32_t> argb)
{
    // Three bytes a pixel rounded up to four: width 5 gives 18 & ~3 = 16.
    std::uint32_t pitch = (width * 3 + 3) & ~3u;
    // The 14-byte file header and the 40-byte info header; pixels follow at once, with no palette.
    std::uint32_t data_offset = 14 + 40;
    std::vector<std::uint8_t> out{'B', 'M'};
    put_le(out, data_offset + pitch * height, 4);
    put_le(out, 0, 4);
    put_le(out, data_offset, 4);
    put_le(out, 40, 4); // BITMAPINFOHEADER
    put_le(out, width, 4);
    // A positive height means bottom-up rows, which the loop below writes.
    put_le(out, height, 4);
    put_le(out, 1, 2);  // planes
    put_le(out, 24, 2); // bits per pixel
    put_le(out, 0, 4);  // no compression
    put_le(out, pitch * height, 4);
    put_le(out, 2835, 4); // 72 dpi
    put_le(out, 2835, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    // `row-- > 0` walks from height - 1 down to 0 without wrapping the unsigned counter; height 0
    // writes no rows.
    for (std::uint32_t row = height; row-- > 0;) {
        for (std::uint32_t x = 0; x < width; ++x)
            put_le(out, argb[std::size_t(row) * width + x] & 0xFFFFFF, 3); // B, G, R
        // Zero padding up to the pitch: one byte for width 5.
        out.resize(out.size() + (pitch - width * 3), 0);
    }
    return out;
}

std::vector<std::uint8_t> image_build_png(std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint32_t> argb, const PngOptions& options)
{
    std::vector<std::uint8_t> rows;
    if (options.adam7) {
        for (const Adam7Pass& pass : k_adam7)
            append_rows(rows, width, height, argb, options, pass);
    } else {
        append_rows(rows, width, height, argb, options, Adam7Pass{0, 0, 1, 1});
    }
    // compressBound is the most compress2 can need, so the buffer cannot run short; it is cut to
    // the real size after.
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not pack the image");
    packed.resize(packed_size);

    std::vector<std::uint8_t> header;
    // IHDR: width and height big-endian, then five one-byte fields, interlace 1 only for Adam7.
    put_be32(header, width);
    put_be32(header, height);
    // depth, colour type, compression, filter and interlace methods
    header.insert(header.end(),
                  {options.bit_depth, options.color_type, 0, 0, std::uint8_t(options.adam7 ? 1 : 0)});

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    put_chunk(out, "IHDR", header);
    // Palette chunks only for colour type 3, written before IDAT; each entry keeps R, G, B and
    // drops its top byte.
    if (options.color_type == 3) {
        std::vector<std::uint8_t> palette;
        for (std::uint32_t entry : options.palette)
            palette.insert(palette.end(),
                           {std::uint8_t(entry >> 16), std::uint8_t(entry >> 8), std::uint8_t(entry)});
        put_chunk(out, "PLTE", palette);
        // With no tRNS every palette entry stays opaque.
        if (!options.trns.empty()) put_chunk(out, "tRNS", options.trns);
    }
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

std::vector<std::uint8_t> image_build_png(std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint32_t> argb, bool alpha)
{
    PngOptions options;
    // Depth 8, no interlace and an empty palette come from PngOptions' defaults.
    options.color_type = alpha ? 6 : 2;
    return image_build_png(width, height, argb, options);
}
