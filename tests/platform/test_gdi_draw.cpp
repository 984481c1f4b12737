// Lines, pens and text drawn through contexts into a bitmap's pixels.
#include "platform/gdi_font.h"
#include "platform/impl/gdi_font_seams.h"
#include "platform/win_window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Pixels are read as 0xAARRGGBB, so red sits in the third byte, unlike a COLORREF from RGB, which
// keeps red lowest.
constexpr std::uint32_t k_white = 0xFFFFFFFF;
constexpr std::uint32_t k_red = 0xFFFF0000;
constexpr std::uint32_t k_blue = 0xFF0000FF;

// A memory context drawing into a white 32 x 24 bitmap.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BITMAPINFO info{};
        // The negative height makes the section top-down, so row 0 is the top and y grows
        // downwards as the test points do; 32 bits per pixel leave no row padding.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), k_width, -k_height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(m_bitmap, nullptr);
        m_pixels = static_cast<std::uint32_t*>(bits);
        std::fill_n(m_pixels, k_width * k_height, k_white);
        m_dc = CreateCompatibleDC(nullptr);
        // The previous bitmap is kept so TearDown can put it back before the context and the
        // section are freed.
        m_previous = SelectObject(m_dc, m_bitmap);
    }

    void TearDown() override
    {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
        // The text test turns the synthetic font on; switching it off here keeps it from later
        // tests even when that test stops early.
        seam_font_use_synthetic(false);
    }

    // Rows are exactly 32 pixels, so a pixel sits at y * 32 + x; the alpha byte is forced to 0xFF,
    // so comparisons ignore whatever alpha drawing leaves.
    std::uint32_t at(int x, int y) const { return m_pixels[y * k_width + x] | 0xFF000000u; }

    static constexpr int k_width = 32;
    static constexpr int k_height = 24;
    HBITMAP m_bitmap = nullptr;
    HBITMAP m_previous = nullptr;
    std::uint32_t* m_pixels = nullptr;
    HDC m_dc = nullptr;
};

} // namespace

TEST_F(DrawTest, LinesUseTheSelectedPenAndLeaveTheirEndPoint)
{
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    ASSERT_NE(red, nullptr);
    HPEN black = SelectObject(m_dc, red);
    ASSERT_NE(black, nullptr);
    struct Line {
        POINT from, to;
        std::vector<POINT> drawn, left;
    };
    // Each line lists pixels it must paint and pixels it must leave white: the end point is never
    // drawn, so 2,8 to 14,8 paints 2 to 13 and leaves 14, and the right-to-left line from 30 stops
    // before 26.
    const Line lines[] = {
        {{2, 8}, {14, 8}, {{2, 8}, {13, 8}}, {{14, 8}, {1, 8}}},
        {{20, 2}, {20, 6}, {{20, 2}, {20, 5}}, {{20, 6}}},
        {{0, 12}, {4, 16}, {{0, 12}, {1, 13}, {3, 15}}, {{4, 16}}},
        {{30, 20}, {26, 20}, {{30, 20}, {27, 20}}, {{26, 20}}},
    };
    for (const Line& line : lines) {
        POINT previous{};
        ASSERT_TRUE(MoveToEx(m_dc, line.from.x, line.from.y, &previous));
        ASSERT_TRUE(LineTo(m_dc, line.to.x, line.to.y));
        for (POINT point : line.drawn)
            EXPECT_EQ(at(point.x, point.y), k_red) << point.x << "," << point.y;
        for (POINT point : line.left)
            EXPECT_EQ(at(point.x, point.y), k_white) << point.x << "," << point.y;
    }
    POINT position{};
    MoveToEx(m_dc, 0, 0, &position);
    // MoveToEx reports the old position, which LineTo left at the last end point, 26,20.
    EXPECT_EQ(position.x, 26) << "the last end point is the current position";

    // A pen still selected cannot be deleted; once the default pen is back, the same call
    // succeeds.
    EXPECT_FALSE(DeleteObject(red)) << "still selected";
    EXPECT_EQ(SelectObject(m_dc, black), red);
    EXPECT_TRUE(DeleteObject(red));
    HPEN none = CreatePen(PS_NULL, 0, 0);
    SelectObject(m_dc, none);
    // The current position is 0,0 from the MoveToEx above, so this line would cross row 0; the
    // null pen leaves it white.
    LineTo(m_dc, 31, 0);
    EXPECT_EQ(at(5, 0), k_white);
    SelectObject(m_dc, black);
    DeleteObject(none);
    // A solid pen wider than 1 is refused with a null handle.
    EXPECT_EQ(CreatePen(PS_SOLID, 3, 0), nullptr);
}

TEST_F(DrawTest, TextUsesTheSelectedFontWithItsUnderlineAndBackground)
{
    seam_font_use_synthetic(true);
    // Cell 16: ascent 12, descent 4; "A" is ink from x 1 to 7, rows 0 to 11, advance 8.
    HFONT plain = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, FALSE, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "system");
    HFONT underlined =
        CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "system");
    SetTextColor(m_dc, RGB(0, 0, 255));
    SetBkMode(m_dc, TRANSPARENT);
    HFONT system = SelectObject(m_dc, plain);
    // The first A's ink runs from x 1 to 7 and the advance is 8, so the second A's ink runs from 9
    // to 15 and 9,11 is its bottom-left pixel; transparent mode leaves 0,5 and the rows below the
    // ink white.
    ASSERT_TRUE(TextOutA(m_dc, 0, 0, "AA", 2));
    EXPECT_EQ(at(1, 0), k_blue);
    EXPECT_EQ(at(9, 11), k_blue);
    EXPECT_EQ(at(0, 5), k_white);
    EXPECT_EQ(at(3, 13), k_white);

    std::fill_n(m_pixels, k_width * k_height, k_white);
    SelectObject(m_dc, underlined);
    SetBkMode(m_dc, OPAQUE);
    SetBkColor(m_dc, RGB(255, 0, 0));
    // Opaque mode fills each 16 by 16 cell in red, and the underline runs on row 13 across both
    // advances, 0 to 15, stopping at 16 where the text ends.
    ASSERT_TRUE(TextOutA(m_dc, 0, 0, "AA", 2));
    EXPECT_EQ(at(3, 13), k_blue) << "the underline";
    EXPECT_EQ(at(15, 13), k_blue);
    EXPECT_EQ(at(16, 13), k_white) << "it ends with the text";
    EXPECT_EQ(at(0, 5), k_red) << "the cell's background";
    EXPECT_EQ(at(3, 15), k_red);
    EXPECT_EQ(at(20, 5), k_white);

    SelectObject(m_dc, system);
    DeleteObject(plain);
    DeleteObject(underlined);
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "A", 1));
}

TEST(GdiWindowContext, HoldsTheSystemFontAndWhiteBrushAndTheSystemColours)
{
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "system");
    HFONT system = SelectObject(screen, font);
    ASSERT_NE(system, nullptr);
    // A new screen context holds the stock system font and the white brush, which each
    // SelectObject returns.
    EXPECT_EQ(SelectObject(screen, system), font);
    EXPECT_EQ(SelectObject(screen, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))),
              GetStockObject(WHITE_BRUSH));
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    EXPECT_EQ(GetSysColor(COLOR_MENU), RGB(240, 240, 240));
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(240, 240, 240));
}
