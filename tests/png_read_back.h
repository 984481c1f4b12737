// A PNG file read back with libpng itself, as tests check what a program wrote: its header and
// its rows as stored.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ReadBack {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0, interlace = 0;
    std::vector<std::uint8_t> rows;
};

// The file through libpng's own reader: its header and its rows as stored.
inline ReadBack read_with_libpng(const std::string& path)
{
    ReadBack out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_get_IHDR(png, info, &out.width, &out.height, &out.bit_depth, &out.color_type, &out.interlace,
                     nullptr, nullptr);
        std::size_t row_bytes = png_get_rowbytes(png, info);
        out.rows.resize(row_bytes * out.height);
        for (png_uint_32 y = 0; y < out.height; ++y)
            rows.push_back(out.rows.data() + row_bytes * y);
        png_read_image(png, rows.data());
        out.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return out;
}
