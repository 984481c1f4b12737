// The settings program's PNG layer: pictures written by the tools' own PNG writer are decoded,
// and what the encoder writes is read back with libpng itself.
#include "config/png_file.h"

#include "core/errors.h"
#include "platform/win_resource.h"

#include "lib/archive_writer.h"
#include "lib/image_writer.h"
#include "png_read_back.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The image's pixels as 0xAARRGGBB, rows top-down.
std::vector<std::uint32_t> argb_of(const Image32& image)
{
    // Each pixel lies in memory as B, G, R, A, so p[3] becomes the top byte and p[0] the bottom
    // one. For example, the bytes 0x33, 0x22, 0x11, 0x80 give 0x80112233.
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.height; ++y) {
        // Rows begin pitch bytes apart rather than width * 4. The pitch is widened to size_t
        // before it is multiplied by y.
        const std::uint8_t* p = image.pixels + std::size_t(image.pitch) * y;
        for (int x = 0; x < image.width; ++x, p += 4)
            out.push_back(std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 |
                          p[0]);
    }
    return out;
}

// The file with the header's size replaced and its checksum made right again.
Bytes with_size(Bytes png, std::uint32_t width, std::uint32_t height)
{
    // The file opens with an 8-byte signature, a 4-byte length and the "IHDR" type, so the width
    // sits at bytes 16..19 and the height at 20..23. Both are big-endian, so i = 0 writes bits
    // 24..31.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = std::uint8_t(width >> (24 - 8 * i));
        png[20 + i] = std::uint8_t(height >> (24 - 8 * i));
    }
    // The IHDR checksum covers the 4-byte type plus 13 data bytes, which is 17 bytes from offset
    // 12, and it is stored right after them at offset 29. Because the checksum is rewritten, the
    // decoder can refuse the file only for its declared size.
    auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    return png;
}

class PngFileTest : public ::testing::Test {
protected:
    // Writes the bytes into the test's folder and returns the Windows-form name the decoder takes.
    // With the default name, each case overwrites the previous case's file.
    std::string Put(const Bytes& bytes, const char* name = "in.png")
    {
        EXPECT_TRUE(tools_write_file(m_temp.path() / name, bytes));
        return m_temp.windows(name);
    }

    TempFolder m_temp;
};

TEST_F(PngFileTest, EncodingWritesEightBitRgbWithRedAndBlueSwappedBack)
{
    Image32 image;
    ASSERT_EQ(image.Allocate(3, 2), S_OK);
    // B, G, R, X: the fourth byte is never written.
    const std::uint8_t pixels[] = {1,  2,  3,  99, 4,  5,  6,  99, 7,  8,  9,  99,
                                   10, 11, 12, 99, 13, 14, 15, 99, 16, 17, 18, 99};
    std::copy(std::begin(pixels), std::end(pixels), image.pixels);
    // The encoder is given the Windows form with a backslash, while libpng reads the same file
    // back through its host form with a slash.
    const std::string name = m_temp.windows("screenshot\\img00.png");
    ASSERT_EQ(png_encode_image(image, name.c_str()), S_OK);

    ReadBack back = read_with_libpng(m_temp.host("screenshot/img00.png"));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_EQ(back.bit_depth, 8);
    EXPECT_EQ(back.color_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(back.interlace, PNG_INTERLACE_NONE);
    // Each stored B, G, R comes back as R, G, B, and the fourth byte 99 is dropped: the pixel 1,
    // 2, 3, 99 reads back as 3, 2, 1.
    EXPECT_EQ(back.rows, (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}));
    // After a successful encode, g_png_active must be left null.
    EXPECT_EQ(g_png_active, nullptr);
}

TEST_F(PngFileTest, EncodingRefusesAnEmptyImageAndReportsTheSavesError)
{
    Image32 empty;
    // An image that was never allocated is refused with E_FAIL, and no file is left at the path.
    EXPECT_EQ(png_encode_image(empty, m_temp.windows("empty.png").c_str()), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(m_temp.path() / "empty.png"));

    Image32 image;
    ASSERT_EQ(image.Allocate(1, 1), S_OK);
    // A regular file named "file" stands where the path needs a folder, so opening file\x.png
    // fails with ERR_OPEN_FILE rather than E_FAIL.
    write_host_file(m_temp.path() / "file", "a file, not a folder");
    EXPECT_EQ(png_encode_image(image, m_temp.windows("file\\x.png").c_str()), ERR_OPEN_FILE);
}

TEST_F(PngFileTest, DecodesEveryAcceptedKindIntoBgra)
{
    // The alphas range from 0x00 to 0xFF, so RGBA must carry each one through unchanged. RGB must
    // force them to 0xFF; for example, 0x10000000 decodes as 0xFF000000.
    const std::vector<std::uint32_t> argb = {0x80112233, 0xFF445566, 0x00778899,
                                             0x40AABBCC, 0xFFDDEEFF, 0x10000000};
    PngOptions rgba;
    PngOptions rgb;
    rgb.color_type = 2;
    PngOptions adam7;
    adam7.adam7 = true;
    PngOptions palette;
    palette.color_type = 3;
    palette.palette = {0x102030, 0x405060, 0x708090};
    palette.trns = {128}; // index 0 listed: transparent whatever alpha it gives
    PngOptions short_palette = palette;
    // This gives sixteen entries: the three colors plus thirteen of 0x010101. With tRNS cleared,
    // every listed index decodes as opaque.
    short_palette.palette.resize(16, 0x010101);
    short_palette.trns.clear();
    const std::vector<std::uint32_t> indices = {0, 1, 2, 1, 0, 2};
    // Index 15 is the last entry and gives 0xFF010101. Indices 16, 200 and 255 lie past the
    // palette and decode as 0 in every channel, alpha included.
    const std::vector<std::uint32_t> past_palette = {0, 15, 16, 200, 255, 1};

    struct Case {
        const char* what;
        Bytes png;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"RGBA", image_build_png(3, 2, argb, rgba), argb},
        {"RGB",
         image_build_png(3, 2, argb, rgb),
         {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF000000}},
        {"Adam7 RGBA", image_build_png(3, 2, argb, adam7), argb},
        {"palette with tRNS",
         image_build_png(3, 2, indices, palette),
         {0x00102030, 0xFF405060, 0xFF708090, 0xFF405060, 0x00102030, 0xFF708090}},
        {"index past the palette",
         image_build_png(3, 2, past_palette, short_palette),
         {0xFF102030, 0xFF010101, 0, 0, 0, 0xFF405060}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image32 image;
        ASSERT_EQ(png_decode_image(image, Put(c.png).c_str()), S_OK);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(argb_of(image), c.expected);
    }
}

TEST_F(PngFileTest, DecodesALargerInterlacedPictureLikeThePlainOne)
{
    // Neither 37 nor 21 is a multiple of 8, so the Adam7 passes cover partial blocks at the right
    // and bottom edges.
    std::vector<std::uint32_t> argb(37 * 21);
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<std::uint32_t>(i * 2654435761u);
    PngOptions adam7;
    adam7.adam7 = true;
    Image32 plain;
    Image32 interlaced;
    ASSERT_EQ(png_decode_image(plain, Put(image_build_png(37, 21, argb, PngOptions{}), "plain.png").c_str()),
              S_OK);
    ASSERT_EQ(png_decode_image(interlaced, Put(image_build_png(37, 21, argb, adam7), "adam7.png").c_str()),
              S_OK);
    EXPECT_EQ(argb_of(interlaced), argb_of(plain));
    EXPECT_EQ(argb_of(plain), argb);
}

TEST_F(PngFileTest, RefusedPicturesFailWithoutAnImage)
{
    const std::vector<std::uint32_t> argb(6, 0xFF808080);
    PngOptions rgb16;
    rgb16.color_type = 2;
    rgb16.bit_depth = 16;
    PngOptions grey;
    grey.color_type = 0;
    // This valid 3x2 picture is the base that the truncated, broken-checksum and oversized cases
    // are cut or altered from.
    const Bytes good = image_build_png(3, 2, argb, PngOptions{});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"16-bit RGB", image_build_png(3, 2, argb, rgb16)},
        {"8-bit grey", image_build_png(3, 2, argb, grey)},
        {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"shorter than a signature", Bytes{0x89, 'P', 'N'}},
        {"truncated", Bytes(good.begin(), good.end() - 20)},
        {"a broken checksum",
         [&] {
             Bytes broken = good;
             // Byte 30 lies inside the IHDR checksum (bytes 29..32), so only the checksum is
             // wrong.
             broken[30] ^= 0xFF;
             return broken;
         }()},
        {"100000 x 100000 declared", with_size(good, 100000, 100000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image32 image;
        // The image holds an allocation before the decode, so a refused decode must release it and
        // leave both pixels and owned_block null.
        ASSERT_EQ(image.Allocate(2, 2), S_OK);
        EXPECT_EQ(png_decode_image(image, Put(c.bytes).c_str()), E_FAIL);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.owned_block, nullptr);
        EXPECT_EQ(g_png_active, nullptr);
    }
    Image32 image;
    // A missing file gives ERR_OPEN_FILE, which is distinct from the E_FAIL returned for a file
    // that opens but is refused.
    EXPECT_EQ(png_decode_image(image, m_temp.windows("missing.png").c_str()), ERR_OPEN_FILE);
}

TEST_F(PngFileTest, AResourceNumberDecodesTheProgramsPngResource)
{
    const std::vector<std::uint32_t> argb = {0xFF0000FF, 0x8000FF00};
    resource_add("PNG", 600, image_build_png(2, 1, argb, PngOptions{}));
    Image32 image;
    // MAKEINTRESOURCEA passes the number 600 as a name, which the decoder looks up among the
    // program's "PNG" resources. No resource is added under 601, so that call fails.
    ASSERT_EQ(png_decode_image(image, MAKEINTRESOURCEA(600)), S_OK);
    EXPECT_EQ(argb_of(image), argb);
    EXPECT_EQ(png_decode_image(image, MAKEINTRESOURCEA(601)), E_FAIL);
}

} // namespace
