/*
 * Exercises the image buffers and the free functions that clip, clear, blit and convert them. The
 * helpers build images by hand: allocate gives an owned, zero-filled block with any pitch, so a
 * test can leave padding at the end of each row. get and set reach a pixel at y * pitch + x *
 * bytes-per-pixel. Each test fills its images with known values and makes one call. It then checks
 * every pixel, those that should change and those that should not. The clip test fixes how a
 * rectangle and a companion rectangle shrink together, and the width and height it reports.
 */
#include "core/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Gives the image an owned block of the size and a pitch that may be wider than a row.
void allocate(ImageHandler& image, std::int32_t width, std::int32_t height, std::int32_t pitch)
{
    // make_unique of an array value-initializes, so the block starts zeroed. Its size is pitch *
    // height, so the caller must pass a pitch of at least width times bytes per pixel. For
    // example, a 6-wide Image32 with pitch 32 leaves bytes 24 to 31 of each row as padding.
    image.owned_block = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(pitch) * height);
    // pixels aliases the owned block and stays valid only while owned_block is not reset or
    // replaced.
    image.pixels = image.owned_block.get();
    image.pitch = pitch;
    image.width = width;
    image.height = height;
}

// memcpy reads the four bytes without needing a uint32_t-aligned address or breaking aliasing
// rules. With a 36-byte pitch, pixel (2,1) starts at byte 36 + 8 = 44.
std::uint32_t get32(const Image32& image, int x, int y)
{
    std::uint32_t v;
    std::memcpy(&v, image.pixels + y * image.pitch + x * 4, 4);
    return v;
}

void set32(Image32& image, int x, int y, std::uint32_t v)
{
    std::memcpy(image.pixels + y * image.pitch + x * 4, &v, 4);
}

// Same addressing with two bytes per pixel: (1,1) at pitch 12 starts at byte 14.
std::uint16_t get16(const Image16& image, int x, int y)
{
    std::uint16_t v;
    std::memcpy(&v, image.pixels + y * image.pitch + x * 2, 2);
    return v;
}

void set16(Image16& image, int x, int y, std::uint16_t v)
{
    std::memcpy(image.pixels + y * image.pitch + x * 2, &v, 2);
}

// Every pixel holds its own coordinates, so a copy shows where it came from.
void fill_coordinates(Image32& image)
{
    // Alpha 0xFF, y from bit 8 up and x in the low byte, so (3,2) holds 0xFF000203. The values
    // stay distinct only while x is below 256.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            set32(image, x, y, 0xFF000000u | (y << 8) | x);
}

void fill32(Image32& image, std::uint32_t value)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            set32(image, x, y, value);
}

// Compares the four sides one by one, so no comparison operator is needed for Rect.
bool rect_eq(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(Image, PixelSizesAndFree)
{
    Image8 i8;
    Image16 i16;
    Image32 i32;
    EXPECT_EQ(i8.GetBytesPerPixel(), 1);
    EXPECT_EQ(i16.GetBytesPerPixel(), 2);
    EXPECT_EQ(i32.GetBytesPerPixel(), 4);

    // The pitch of 20 is wider than 4 * 4, so the checks below also show that Free resets the
    // pitch.
    allocate(i32, 4, 3, 20);
    // Free is called through the ImageHandler reference. The checks show it clears the pointer,
    // block, pitch and size held there.
    ImageHandler& handler = i32;
    handler.Free();
    EXPECT_EQ(i32.pixels, nullptr);
    EXPECT_EQ(i32.owned_block, nullptr);
    EXPECT_EQ(i32.pitch, 0);
    EXPECT_EQ(i32.width, 0);
    EXPECT_EQ(i32.height, 0);

    // Borrowed pixels are left alone.
    std::uint8_t borrowed[16] = {};
    // The stack array has no owned block, so Free can only drop the pointer. The array itself
    // stays valid after the call.
    i8.pixels = borrowed;
    i8.pitch = 4;
    i8.width = 4;
    i8.height = 4;
    i8.Free();
    EXPECT_EQ(i8.pixels, nullptr);
}

TEST(Image, ClipRectMovesTheCompanionWithTheClippedSides)
{
    // remains is the expected return value. clipped and moved are the rectangle and companion
    // afterwards, and width and height are right - left and bottom - top of the clipped rectangle.
    struct Case {
        const char* what;
        Rect rect;
        bool with_bounds;
        Rect bounds, companion;
        bool remains;
        Rect clipped, moved;
        std::int32_t width, height;
    };
    // clang-format off
    const Case cases[] = {
        // what                    rect               bounds?  bounds        companion          remains  clipped           companion after   w   h
        {"clipped on all sides", {-5, -5, 10, 10}, true,  {0, 0, 8, 8}, {0, 0, 15, 15},    true,  {0, 0, 8, 8},     {5, 5, 13, 13},   8,  8},
        {"inside",               {1, 2, 3, 4},     true,  {0, 0, 8, 8}, {10, 10, 12, 12},  true,  {1, 2, 3, 4},     {10, 10, 12, 12}, 2,  2},
        {"no bounds",            {-5, -5, 10, 10}, false, {},           {0, 0, 15, 15},    true,  {-5, -5, 10, 10}, {0, 0, 15, 15},   15, 15},
        {"outside",              {9, 0, 12, 4},    true,  {0, 0, 8, 8}, {0, 0, 3, 4},      false, {9, 0, 8, 4},     {0, 0, -1, 4},    -1, 4},
        {"empty",                {3, 0, 3, 10},    true,  {0, 0, 8, 8}, {0, 0, 0, 10},     false, {3, 0, 3, 8},     {0, 0, 0, 8},     0,  8},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rect rect = c.rect;
        Rect companion = c.companion;
        // Preset to 99 so that any case where the call leaves the outputs unwritten shows up.
        std::int32_t width = 99, height = 99;
        // "clipped on all sides" traced: the bounds cut 5 from left and top and 2 from right and
        // bottom, so the companion {0,0,15,15} moves by the same amounts to {5,5,13,13}, and the
        // width is 8 - 0 = 8. "outside": right drops from 12 to 8, giving width 8 - 9 = -1 and
        // false; the companion's right also drops by 4, to -1.
        EXPECT_EQ(image_clip_rect(rect, c.with_bounds ? &c.bounds : nullptr, width, height, &companion),
                  c.remains);
        EXPECT_TRUE(rect_eq(rect, c.clipped));
        EXPECT_TRUE(rect_eq(companion, c.moved));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    // The companion may be null, and the size is still reported: {-1,-1,2,2} clips to {0,0,2,2},
    // so the width is 2.
    Rect rect{-1, -1, 2, 2};
    const Rect bounds{0, 0, 8, 8};
    std::int32_t width, height;
    EXPECT_TRUE(image_clip_rect(rect, &bounds, width, height, nullptr));
    EXPECT_EQ(width, 2);
}

TEST(Image, Clear32ZeroesOnlyTheRectInsideTheImage)
{
    Image32 image;
    allocate(image, 6, 4, 6 * 4 + 8); // padded rows: the padding must stay untouched
    // Every byte starts as 0xAB, so a cleared pixel reads 0 and an untouched one reads 0xABABABAB.
    std::memset(image.owned_block.get(), 0xAB, image.pitch * image.height);

    // left == right makes the rectangle empty, so not one byte changes, even in the rows it spans.
    const Rect empty{3, 0, 3, 10};
    image_clear32(image, &empty);
    for (int i = 0; i < image.pitch * image.height; ++i)
        ASSERT_EQ(image.owned_block[i], 0xAB);

    // Clipped to the image, this covers columns 4 and 5 of rows 0 and 1.
    const Rect partly_outside{4, -2, 100, 2}; // reaches past the right and the top
    image_clear32(image, &partly_outside);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            EXPECT_EQ(get32(image, x, y), (x >= 4 && y < 2) ? 0u : 0xABABABABu) << x << "," << y;
    // Byte 24 onward is the padding after six four-byte pixels, which a clear must not reach.
    for (int y = 0; y < image.height; ++y)
        for (int b = 24; b < image.pitch; ++b)
            EXPECT_EQ(image.pixels[y * image.pitch + b], 0xAB);

    // A null rectangle clears the whole image.
    image_clear32(image, nullptr);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            EXPECT_EQ(get32(image, x, y), 0u);
}

TEST(Image, Clear16UsesTwoBytesPerPixel)
{
    Image16 image;
    // Pitch 12 carries 10 bytes of pixels. Row 1, columns 1 and 2, must be the only zeroed pixels,
    // which pins the offset to two bytes per pixel.
    allocate(image, 5, 3, 12);
    std::memset(image.owned_block.get(), 0xFF, image.pitch * image.height);
    const Rect rect{1, 1, 3, 2};
    image_clear16(image, &rect);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            EXPECT_EQ(get16(image, x, y), (y == 1 && x >= 1 && x < 3) ? 0 : 0xFFFF) << x << "," << y;
}

TEST(Image, Blit32CopiesTheSourceRectToTheTopLeftCorner)
{
    Image32 source, destination;
    // The pitches differ (36 and 20), so the copy has to step each image by its own pitch.
    allocate(source, 8, 6, 8 * 4 + 4);
    allocate(destination, 5, 5, 5 * 4);
    fill_coordinates(source);
    fill32(destination, 0x12345678);

    // A 3x3 source block that lands at the destination's origin.
    const Rect rect{2, 1, 5, 4};
    image_blit32(destination, source, &rect);
    for (int y = 0; y < destination.height; ++y)
        for (int x = 0; x < destination.width; ++x) {
            // Destination (x,y) must hold source (x+2,y+1), so (0,0) reads 0xFF000102.
            std::uint32_t expected = (x < 3 && y < 3) ? (0xFF000000u | (y + 1) << 8 | (x + 2)) : 0x12345678u;
            EXPECT_EQ(get32(destination, x, y), expected) << x << "," << y;
        }
}

TEST(Image, Blit32CopiesOnlyWhatBothImagesHold)
{
    Image32 source, destination;
    allocate(source, 8, 6, 8 * 4);
    allocate(destination, 3, 2, 3 * 4);
    fill_coordinates(source);

    // With no rectangle the copy is the overlap of both sizes, here 3x2.
    image_blit32(destination, source, nullptr); // the whole source is larger than the destination
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(get32(destination, x, y), 0xFF000000u | (y << 8) | x);

    fill32(destination, 0);
    // Clipped to the source this is columns 6 and 7 of rows 4 and 5, a 2x2 block copied to the
    // top-left corner.
    const Rect beyond{6, 4, 20, 20}; // reaches past the source
    image_blit32(destination, source, &beyond);
    EXPECT_EQ(get32(destination, 0, 0), 0xFF000000u | (4 << 8) | 6);
    EXPECT_EQ(get32(destination, 1, 1), 0xFF000000u | (5 << 8) | 7);
    EXPECT_EQ(get32(destination, 2, 0), 0u); // nothing past the source's right edge

    fill32(destination, 7);
    // An empty rectangle copies nothing, so the fill value 7 survives.
    const Rect empty{3, 0, 3, 10};
    image_blit32(destination, source, &empty);
    EXPECT_EQ(get32(destination, 0, 0), 7u);
}

TEST(Image, Blit16CopiesTheWholeSource)
{
    Image16 source, destination;
    // The source pitch 8 carries 6 bytes per row. The destination is zero-filled by allocate, so
    // anything not copied reads 0.
    allocate(source, 3, 2, 8);
    allocate(destination, 4, 3, 10);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            set16(source, x, y, static_cast<std::uint16_t>(0x100 * y + x + 1));
    image_blit16(destination, source);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(get16(destination, x, y), (x < 3 && y < 2) ? 0x100 * y + x + 1 : 0) << x << "," << y;

    Image16 small;
    allocate(small, 2, 1, 4);
    // The destination is smaller than the source, so only its own 2x1 area is filled from source
    // row 0.
    image_blit16(small, source); // only what fits
    EXPECT_EQ(get16(small, 0, 0), 1);
    EXPECT_EQ(get16(small, 1, 0), 2);
}

TEST(Image, ConvertsTo565)
{
    struct Case {
        std::uint32_t bgrx; // as a little-endian word: X R G B from the top
        std::uint16_t rgb565;
    };
    // First case traced: B 0xFF keeps its top 5 bits, 0x1F. G 0x80 keeps its top 6 bits, 0x20,
    // which shifted left by 5 gives 0x400. R is 0. Together they make 0x041F.
    const Case cases[] = {
        {0x000080FF, 0x041F}, // B 0xFF, G 0x80, R 0x00
        {0x00FFFFFF, 0xFFFF}, {0x00000000, 0x0000}, {0xFFFF0000, 0xF800},
        {0x0000FF00, 0x07E0}, {0x00070307, 0x0000}, // bits below each channel's precision drop
    };
    Image32 source;
    Image16 destination;
    // All six cases sit on one row, and both pitches fit exactly (6 * 4 and 6 * 2).
    allocate(source, 6, 1, 24);
    allocate(destination, 6, 1, 12);
    for (int i = 0; i < 6; ++i)
        set32(source, i, 0, cases[i].bgrx);
    image_convert32_to_565(source, destination);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(get16(destination, i, 0), cases[i].rgb565) << i;
}

TEST(Image, ConvertCoversOnlyTheAreaOfBothImages)
{
    Image32 source;
    Image16 destination;
    allocate(source, 2, 2, 8);
    allocate(destination, 4, 3, 8);
    fill32(source, 0x00FFFFFF);
    // The 0x11 fill makes every pixel outside the converted 2x2 area read 0x1111.
    std::memset(destination.owned_block.get(), 0x11, destination.pitch * destination.height);
    image_convert32_to_565(source, destination); // the destination is larger than the source
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(get16(destination, x, y), (x < 2 && y < 2) ? 0xFFFF : 0x1111) << x << "," << y;
}

TEST(Image, AllocateOwnsAlignedRowsOfFourBytesAndReplacesTheOldBlock)
{
    Image32 image;
    // The pitch comes out as 3 * 4 = 12, with no padding, and pixels is 8-byte aligned.
    ASSERT_EQ(image.Allocate(3, 2), S_OK);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pitch, 12);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.pixels) % 8, 0u);
    ASSERT_NE(image.owned_block, nullptr);
    // The whole picture lies inside the owned block.
    std::fill(image.pixels, image.pixels + 3 * 2 * 4, std::uint8_t{0xAB});
    // A zero size succeeds and leaves the pitch at 0.
    EXPECT_EQ(image.Allocate(0, 0), S_OK);
    EXPECT_EQ(image.pitch, 0);
    // A negative width is rejected, and the image is left empty rather than keeping its previous
    // block.
    EXPECT_EQ(image.Allocate(-1, 4), E_INVALIDARG);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    // The test expects the oversized request to fail with E_OUTOFMEMORY and leave no owned block.
    EXPECT_EQ(image.Allocate(0x10000, 0x10000), E_OUTOFMEMORY) << "beyond what a pitch can hold";
    EXPECT_EQ(image.owned_block, nullptr);
}
