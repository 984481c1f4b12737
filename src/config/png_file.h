// The settings program's PNG layer on libpng: the skins and art are decoded from the program's
// "PNG" resources or from files, screenshots are encoded as 8-bit RGB files. Every PNG is read
// from or built in memory whole; the file is read or written in one go.
#pragma once

#include "core/image.h"
#include "platform/win_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct png_struct_def;
struct png_info_def;

// Pictures wider or taller than this are refused before anything is allocated for them.
constexpr std::uint32_t PNG_MAX_SIDE = 4096;

// One PNG being read or written: libpng's structures, the header values and the bytes in
// memory. While it works it is the active one (g_png_active) that libpng's callbacks use;
// closing it destroys libpng's structures and clears the active pointer.
class PNGFile {
public:
    explicit PNGFile(bool writing);
    virtual ~PNGFile();
    PNGFile(const PNGFile&) = delete;
    PNGFile& operator=(const PNGFile&) = delete;
    void Close();

    png_struct_def* png = nullptr;
    png_info_def* info = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int color_type = 0;
    int interlace = 0;
    std::vector<std::uint8_t> buffer;
    std::size_t position = 0; // the next byte to read
    bool writing;
};
extern PNGFile* g_png_active;

// libpng's read and write callbacks on the active PNGFile's buffer: a read past its end and a
// write that cannot grow it are libpng errors.
void png_mem_read(png_struct_def* png, std::uint8_t* out, std::size_t count);
void png_mem_write(png_struct_def* png, std::uint8_t* data, std::size_t count);

// The whole source into the buffer: a resource of type "PNG" of the program when `source` is a
// number (MAKEINTRESOURCEA), else a file. E_FAIL for a missing resource; the file's error.
HRESULT png_load_source(PNGFile& png, const char* source);
// The buffer into the file, created with its folders, in one write.
HRESULT png_save_buffer(const PNGFile& png, const char* name);

// An 8-bit RGB, not interlaced PNG of the image (bytes B, G, R, X) written to `name`. E_FAIL for
// an empty image (no file written) or when libpng fails; else the save's result.
HRESULT png_encode_image(const Image32& image, const char* name);
// Decodes 8-bit palette (tRNS-listed indices transparent, indices past the palette 0), RGB
// (alpha 255) and RGBA pictures into `image` as B, G, R, A. E_FAIL for anything else, for a
// picture beyond PNG_MAX_SIDE, for broken data; the image is then left empty.
HRESULT png_decode_image(Image32& image, const char* source);
