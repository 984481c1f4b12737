/*
 * Decodes PNG data held whole in memory into 32-bit B, G, R, A images, and encodes such images as
 * 8-bit RGB PNGs built in memory and then written to a file in one write. A PNGFile carries
 * libpng's structures, the header values and the byte buffer. Its constructor makes it
 * g_png_active, and libpng's read and write callbacks work on that global rather than on a pointer
 * handed to libpng, so only the PNGFile constructed last may be driven at a time. Every libpng
 * call sits in a helper with its own setjmp, and errors jump back there to become E_FAIL.
 */
#include "config/png_file.h"

#include "core/bytes.h"
#include "core/errors.h"
#include "core/file.h"
#include "platform/win_file.h"
#include "platform/win_resource.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

// Set by each PNGFile's constructor and cleared by Close only while it still points at that
// object. A second PNGFile made while one is being read or written takes the callbacks over.
PNGFile* g_png_active = nullptr;

namespace {

// libpng's errors end in png_longjmp to the setjmp of the function that made the call; its
// default handlers would print, and without a setjmp abort the program on the first broken byte.
[[noreturn]] void png_error_jump(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors, through png_error_jump, stop a read or write.
void png_warning_quiet(png_structp, png_const_charp) {}

// Output goes into a vector, so there is nothing to flush.
void png_flush_nothing(png_structp) {}

// Functions that call into libpng set their own jump target and hold no object with a destructor,
// so a jump out of libpng skips nothing.
bool read_header(PNGFile& file)
{
    if (setjmp(png_jmpbuf(file.png))) return false;
    // A header wider or taller than PNG_MAX_SIDE makes png_read_info raise an error, which lands
    // on the setjmp above and returns false.
    png_set_user_limits(file.png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    // The callback reads from g_png_active's buffer from its current position, which is still 0.
    // The signature is therefore read again here.
    png_set_read_fn(file.png, nullptr, png_mem_read);
    png_read_info(file.png, file.info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    png_get_IHDR(file.png, file.info, &width, &height, &file.bit_depth, &file.color_type, &file.interlace,
                 nullptr, nullptr);
    file.width = width;
    file.height = height;
    // Turns on pass handling so that png_read_image fills whole rows for interlaced files too.
    // png_read_update_info must follow so that the row size reflects this setting.
    png_set_interlace_handling(file.png);
    png_read_update_info(file.png, file.info);
    return true;
}

bool read_rows(PNGFile& file, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(file.png))) return false;
    png_read_image(file.png, rows);
    // png_read_end consumes the chunks after the image data; a truncated file fails here through
    // png_mem_read.
    png_read_end(file.png, nullptr);
    return true;
}

bool write_png(PNGFile& file, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(file.png))) return false;
    // Each compressed piece is appended to file.buffer by png_mem_write; the buffer reaches the
    // disk only after the whole PNG is built.
    png_set_write_fn(file.png, nullptr, png_mem_write, png_flush_nothing);
    png_set_IHDR(file.png, file.info, file.width, file.height, file.bit_depth, file.color_type,
                 file.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(file.png, file.info);
    png_write_image(file.png, rows);
    png_write_end(file.png, nullptr);
    return true;
}

// 0xAARRGGBB of every palette index: the listed entries opaque, the rest 0; every index tRNS
// lists is transparent whatever alpha it gives.
void palette_table(const PNGFile& file, std::uint32_t (&table)[256])
{
    // Indices past the palette's count, or all of them when there is no PLTE, stay 0: black with
    // alpha 0.
    std::memset(table, 0, sizeof table);
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(file.png, file.info, &palette, &count) & PNG_INFO_PLTE) {
        // For example, an entry of red 0x12, green 0x34, blue 0x56 becomes 0xFF123456.
        for (int i = 0; i < count && i < 256; ++i)
            table[i] = 0xFF000000u | std::uint32_t{palette[i].red} << 16 |
                       std::uint32_t{palette[i].green} << 8 | palette[i].blue;
    }
    png_bytep alphas = nullptr;
    int listed = 0;
    // tRNS is only applied to palette pictures; an RGB picture's tRNS chunk leaves its pixels
    // untouched.
    if (file.color_type == PNG_COLOR_TYPE_PALETTE &&
        (png_get_tRNS(file.png, file.info, &alphas, &listed, nullptr) & PNG_INFO_tRNS)) {
        for (int i = 0; i < listed && i < 256; ++i)
            table[i] &= 0x00FFFFFFu;
    }
}

// Bytes per pixel at bit depth 8 for the three accepted colour types. 0 marks a type that decode
// refuses, such as grey.
int bytes_per_pixel(int color_type)
{
    switch (color_type) {
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 0;
    }
}

// One decoded row into B, G, R, A.
void convert_row(const PNGFile& file, const std::uint8_t* in, std::uint8_t* out,
                 const std::uint32_t (&table)[256])
{
    // The palette path reads one index byte per pixel. The other types consume 3 or 4 bytes and
    // swap R and B into B, G, R order.
    for (std::uint32_t x = 0; x < file.width; ++x, out += 4) {
        if (file.color_type == PNG_COLOR_TYPE_PALETTE) {
            // The table entry is stored as one 32-bit value into the pixel's four output bytes.
            bytes_put_u32(std::span(out, 4), 0, table[*in++]);
            continue;
        }
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = file.color_type == PNG_COLOR_TYPE_RGB_ALPHA ? in[3] : 0xFF;
        in += file.color_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    }
}

HRESULT decode(PNGFile& file, Image32& image, const char* source)
{
    if (HRESULT hr = png_load_source(file, source); FAILED(hr)) return hr;
    // The signature is tested in place: libpng reads it again from the start.
    if (file.buffer.size() < 8 || png_sig_cmp(file.buffer.data(), 0, 8) != 0) return E_FAIL;
    file.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_jump, png_warning_quiet);
    if (!file.png) return E_FAIL;
    file.info = png_create_info_struct(file.png);
    // This check covers oversized, truncated or corrupt headers. Whatever was created is freed
    // later by Close, through the destructor.
    if (!file.info || !read_header(file)) return E_FAIL;
    const int pixel_bytes = bytes_per_pixel(file.color_type);
    // Only bit depth 8 is accepted and no transform is set, so libpng's row size must equal width
    // times bytes per pixel; a 100-pixel RGB row, for example, is 300 bytes. A mismatch is refused
    // so that rows never overrun the block.
    if (file.bit_depth != 8 || pixel_bytes == 0) return E_FAIL;
    const std::size_t row_bytes = std::size_t{file.width} * static_cast<std::size_t>(pixel_bytes);
    if (png_get_rowbytes(file.png, file.info) != row_bytes) return E_FAIL;
    // One block holds all rows. Both sides are at most PNG_MAX_SIDE, so 4096 x 4096 x 4 bytes is
    // the largest request.
    std::vector<std::uint8_t> block(row_bytes * file.height);
    std::vector<png_bytep> rows(file.height);
    for (std::uint32_t y = 0; y < file.height; ++y)
        rows[y] = block.data() + row_bytes * y;
    if (!read_rows(file, rows.data())) return E_FAIL;
    // The image is allocated only after every row has decoded, so a broken file never leaves a
    // half-filled image.
    if (HRESULT hr =
            image.Allocate(static_cast<std::int32_t>(file.width), static_cast<std::int32_t>(file.height));
        FAILED(hr))
        return hr;
    std::uint32_t table[256];
    palette_table(file, table);
    for (std::uint32_t y = 0; y < file.height; ++y)
        convert_row(file, rows[y], image.pixels + std::size_t(image.pitch) * y, table);
    return S_OK;
}

} // namespace

// Taking the active slot at construction is what lets the callbacks find this object.
PNGFile::PNGFile(bool writing) : writing(writing)
{
    g_png_active = this;
}

PNGFile::~PNGFile()
{
    // The destructor closing means every return from decode and png_encode_image frees libpng's
    // structures.
    Close();
}

void PNGFile::Close()
{
    // The writing flag picks the libpng destroyer that matches how png was created.
    if (png && writing) {
        png_destroy_write_struct(&png, &info);
    } else if (png) {
        png_destroy_read_struct(&png, &info, nullptr);
    }
    png = nullptr;
    info = nullptr;
    buffer.clear();
    // shrink_to_fit releases the buffer's memory, so a closed file holds no bytes.
    buffer.shrink_to_fit();
    position = 0;
    if (g_png_active == this) g_png_active = nullptr;
}

void png_mem_read(png_struct_def* png, std::uint8_t* out, std::size_t count)
{
    PNGFile* file = g_png_active;
    // position never exceeds buffer.size(), so the subtraction cannot wrap. A request beyond the
    // remaining bytes raises libpng's error, which jumps to the caller's setjmp before the memcpy
    // is reached.
    if (!file || count > file->buffer.size() - file->position) png_error(png, "read past the end");
    std::memcpy(out, file->buffer.data() + file->position, count);
    file->position += count;
}

void png_mem_write(png_struct_def* png, std::uint8_t* data, std::size_t count)
{
    PNGFile* file = g_png_active;
    // grown starts false without an active file, so the error below covers that case too.
    bool grown = file != nullptr;
    // No exception may cross libpng's frames: a failed growth becomes libpng's error.
    try {
        if (grown) file->buffer.insert(file->buffer.end(), data, data + count);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // png_error is raised after the handler has ended, so the jump does not leave from inside a
    // catch block.
    if (!grown) png_error(png, "out of memory");
}

HRESULT png_load_source(PNGFile& png, const char* source)
{
    // The buffer and read position are reset first, so a PNGFile can be loaded more than once.
    png.buffer.clear();
    png.position = 0;
    if (IS_INTRESOURCE(source)) {
        // The resource is looked up in the process's own module, under the type name PNG.
        HRSRC resource = FindResourceA(nullptr, source, "PNG");
        const void* bytes = LockResource(LoadResource(nullptr, resource));
        if (!resource || !bytes) return E_FAIL;
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        // The resource bytes are copied into the buffer, which then no longer refers to the
        // resource.
        png.buffer.assign(first, first + SizeofResource(nullptr, resource));
        return S_OK;
    }
    File file;
    if (HRESULT hr = file.OpenRead(source, FILE_FLAG_SEQUENTIAL_SCAN); FAILED(hr)) return hr;
    return file_read_to_end(file, png.buffer);
}

HRESULT png_save_buffer(const PNGFile& png, const char* name)
{
    // Write takes a DWORD count, so buffers of 4 GiB or more are refused before the file is
    // created.
    if (png.buffer.size() > 0xFFFFFFFFu) return ERR_WRITE_FILE;
    File file;
    if (HRESULT hr = file.OpenWrite(name, FILE_FLAG_SEQUENTIAL_SCAN); FAILED(hr)) return hr;
    HRESULT written = file.Write(png.buffer.data(), static_cast<DWORD>(png.buffer.size()), nullptr);
    HRESULT closed = file.Close();
    // A failed write takes precedence; otherwise the close result decides, since closing can still
    // fail.
    return FAILED(written) ? written : closed;
}

HRESULT png_encode_image(const Image32& image, const char* name)
{
    // The pitch must hold at least width times 4 bytes, so that each row can be read as width B,
    // G, R, X pixels. Width 100, for example, needs a pitch of 400 or more.
    if (image.width <= 0 || image.height <= 0 || !image.pixels || image.pitch < image.width * 4)
        return E_FAIL;
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    PNGFile file(true);
    file.width = static_cast<std::uint32_t>(width);
    file.height = static_cast<std::uint32_t>(height);
    file.bit_depth = 8;
    file.color_type = PNG_COLOR_TYPE_RGB;
    file.interlace = PNG_INTERLACE_NONE;
    // The buffer is reserved at the raw pixel size plus 1024 bytes, so png_mem_write's appends
    // usually need no reallocation.
    file.buffer.reserve(width * height * 3 + 1024);
    std::vector<std::uint8_t> packed(width * 3 * height);
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = image.pixels + std::size_t(image.pitch) * y;
        std::uint8_t* out = rows[y] = packed.data() + width * 3 * y;
        // The fourth source byte is dropped and B and R are swapped, giving R, G, B.
        for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    file.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_jump, png_warning_quiet);
    if (!file.png) return E_FAIL;
    file.info = png_create_info_struct(file.png);
    // file is declared before libpng is created, so on every return its destructor releases
    // whatever was made.
    if (!file.info || !write_png(file, rows.data())) return E_FAIL;
    return png_save_buffer(file, name);
}

HRESULT png_decode_image(Image32& image, const char* source)
{
    PNGFile file(false);
    HRESULT hr = decode(file, image, source);
    // On any failure the image is freed, so the caller never keeps a previous or partial picture.
    if (FAILED(hr)) image.Free();
    return hr;
}
