// The settings program's resources as the character needs them: the drawn skins in their sizes
// and PNG kinds, the blink frames lying on opaque pixels of every outfit, and each window region
// holding exactly the pixels of its skin whose alpha is half or more.
#include "config/cfg_resource.h"

#include "config/png_file.h"
#include "config/wnd_main.h"
#include "platform/win_menu.h"
#include "platform/win_resource.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

// Each test starts from a fresh registration of the program's resources, so the FindResourceA,
// LoadMenuA and PNG decoding calls below can find them by id.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override { cfg_register_resources(); }
};

// Returns an empty span when no resource of that type and id exists, so a missing resource shows
// up as size zero rather than a null dereference.
std::span<const std::uint8_t> resource_bytes(const char* type, WORD id)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (!found) return {};
    return {static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, found))),
            SizeofResource(nullptr, found)};
}

// The PNG's colour type and interlace method from its header chunk.
std::pair<int, int> png_kind(WORD id)
{
    // In a PNG the eight-byte signature and the IHDR length and type come first, then width and
    // height at offsets 16 to 23; offset 25 is the colour type and 28 the interlace method. A
    // missing or short resource yields {-1, -1}, which matches no expected kind.
    auto bytes = resource_bytes("PNG", id);
    return bytes.size() > 28 ? std::pair<int, int>{bytes[25], bytes[28]} : std::pair<int, int>{-1, -1};
}

void decode(Image32& image, WORD id, void (*transform)(Image32&) = nullptr)
{
    // A failed decode is reported with the id but does not stop the test; the transform still runs
    // on whatever the image holds.
    EXPECT_EQ(png_decode_image(image, MAKEINTRESOURCEA(id)), S_OK) << id;
    if (transform) transform(image);
}

// The region's rectangles as a mask of the image's size; the header checked on the way.
std::vector<std::uint8_t> region_mask(WORD id, int width, int height)
{
    // The bytes follow the RGNDATAHEADER layout: header size 32, type 1 for rectangles, rectangle
    // count, rectangle bytes, then a bounding rectangle that goes unchecked. Rectangles of left,
    // top, right, bottom follow from byte 32.
    auto bytes = resource_bytes("REGION", id);
    std::vector<std::uint8_t> mask(std::size_t(width) * height, 0);
    EXPECT_GE(bytes.size(), 32u) << id;
    // A short resource gives an all-zero mask, so every opaque pixel of the skin then counts as
    // wrong.
    if (bytes.size() < 32) return mask;
    std::uint32_t header[4];
    std::memcpy(header, bytes.data(), sizeof header);
    EXPECT_EQ(header[0], 32u);
    EXPECT_EQ(header[1], 1u);
    EXPECT_EQ(header[3], header[2] * 16);
    EXPECT_EQ(bytes.size(), 32u + header[3]) << id;
    // The loop also stops where the bytes run out. Right and bottom are exclusive, and overlapping
    // rectangles raise a pixel's count to 2.
    for (std::uint32_t r = 0; r < header[2] && 32 + (r + 1) * 16 <= bytes.size(); ++r) {
        std::int32_t rect[4];
        std::memcpy(rect, bytes.data() + 32 + r * 16, sizeof rect);
        for (int y = rect[1]; y < rect[3]; ++y)
            for (int x = rect[0]; x < rect[2]; ++x)
                ++mask[std::size_t(y) * width + x];
    }
    return mask;
}

void expect_region_of(WORD region, const Image32& skin)
{
    auto mask = region_mask(region, skin.width, skin.height);
    int wrong = 0;
    for (int y = 0; y < skin.height; ++y)
        for (int x = 0; x < skin.width; ++x) {
            // Alpha is byte 3 of each 4-byte pixel, and rows are pitch bytes apart; alpha 128 is
            // inside the region, 127 outside.
            bool opaque = skin.pixels[y * skin.pitch + x * 4 + 3] >= 128;
            // Missing, extra and doubly covered pixels each add one.
            wrong += mask[std::size_t(y) * skin.width + x] != (opaque ? 1 : 0);
        }
    EXPECT_EQ(wrong, 0) << "region " << region;
}

TEST_F(ProgramResources, EveryOutfitIsAnRgbaSkinWithItsRegionAndOpaqueEyes)
{
    for (const CfgOutfit& outfit : g_cfg_outfits) {
        // Colour type 6 is RGBA, interlace 0 is none.
        EXPECT_EQ(png_kind(outfit.skin), (std::pair<int, int>{6, 0})) << outfit.name;
        Image32 skin;
        decode(skin, outfit.skin);
        ASSERT_EQ(skin.width, 390) << outfit.name;
        ASSERT_EQ(skin.height, 600) << outfit.name;
        int see_through = 0;
        // This 82 by 42 box at (122, 90) has the size of a blink frame, and every pixel in it must
        // have alpha 255.
        for (int y = 90; y < 90 + 42; ++y)
            for (int x = 122; x < 122 + 82; ++x)
                see_through += skin.pixels[y * skin.pitch + x * 4 + 3] != 255;
        EXPECT_EQ(see_through, 0) << outfit.name << ": the blink frames cover opaque pixels only";
        expect_region_of(outfit.region, skin);
    }
}

TEST_F(ProgramResources, BlinkFramesAreRgbAndCloseTheEyes)
{
    std::array<Image32, 3> frames;
    for (int k = 0; k < 3; ++k) {
        // Colour type 2 is RGB with no alpha channel.
        EXPECT_EQ(png_kind(CFG_PNG_BLINK[k]), (std::pair<int, int>{2, 0}));
        decode(frames[k], CFG_PNG_BLINK[k]);
        ASSERT_EQ(frames[k].width, 82);
        ASSERT_EQ(frames[k].height, 42);
    }
    // Open eyes are the outfit's own; the others differ.
    Image32 skin, copy;
    decode(skin, g_cfg_outfits[0].skin);
    decode(copy, g_cfg_outfits[0].skin);
    // The open-eye frame must leave every byte of the skin unchanged.
    shell_blit_blink_frame(frames[0], copy);
    EXPECT_EQ(std::memcmp(skin.pixels, copy.pixels, std::size_t(skin.pitch) * skin.height), 0);
    // The copy keeps earlier blits, but each frame is compared against the untouched skin.
    for (int k : {1, 2}) {
        shell_blit_blink_frame(frames[k], copy);
        EXPECT_NE(std::memcmp(skin.pixels, copy.pixels, std::size_t(skin.pitch) * skin.height), 0) << k;
    }
}

TEST_F(ProgramResources, BalloonIsInterlacedWithARegionForEachSide)
{
    // Interlace 1 is Adam7.
    EXPECT_EQ(png_kind(CFG_PNG_BALLOON), (std::pair<int, int>{6, 1}));
    Image32 left, right;
    decode(left, CFG_PNG_BALLOON);
    // The right-hand balloon is the same image passed through image32_mirror_rows, and region 1
    // must match that result.
    decode(right, CFG_PNG_BALLOON, &image32_mirror_rows);
    EXPECT_EQ(left.width, 320);
    EXPECT_EQ(left.height, 96);
    expect_region_of(CFG_REGION_BALLOON[0], left);
    expect_region_of(CFG_REGION_BALLOON[1], right);
}

TEST_F(ProgramResources, MenuHoldsTheCommandsInOrder)
{
    HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(CFG_MENU));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    std::vector<UINT> ids;
    for (int k = 0; k < 7; ++k) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID;
        ASSERT_TRUE(GetMenuItemInfoA(popup, UINT(k), TRUE, &info));
        ids.push_back(info.wID);
    }
    // Zero marks entries with no command id; position 4 is the outfits submenu read next.
    EXPECT_EQ(ids,
              (std::vector<UINT>{CFG_CMD_TALK, 0, CFG_CMD_TOPMOST, CFG_CMD_SETTINGS, 0, 0, CFG_CMD_EXIT}));
    HMENU outfits = GetSubMenu(popup, 4);
    ASSERT_NE(outfits, nullptr);
    // The seven outfit entries must carry the commands of the first seven outfits, in the same
    // order.
    for (int k = 0; k < 7; ++k) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID;
        ASSERT_TRUE(GetMenuItemInfoA(outfits, UINT(k), TRUE, &info));
        EXPECT_EQ(info.wID, g_cfg_outfits[k].command);
    }
    DestroyMenu(menu);
}

} // namespace
