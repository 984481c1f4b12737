// Window data, subclassing, properties, text, timers, hit tests and host drags, bitmaps, regions
// and layered windows.
#include "platform/gdi_font.h"
#include "platform/impl/test_seams.h"
#include "platform/impl/win_window_sdl.h"
#include "platform/win_dialog.h"
#include "platform/win_shell.h"
#include "self_helper.h"
#include "window_test_support.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Cleared by the subclassing test before use; subclass_proc appends 2 for each WM_USER it sees, so
// the vector's size counts how often the subclass ran.
std::vector<UINT> g_chain; // which procedure of a subclass chain ran, in order
// Holds what SetWindowLongPtrA returned when subclass_proc was installed; subclass_proc forwards
// to it, and the test reinstalls it to undo the subclass.
WNDPROC g_previous = nullptr;

// Records its own run only for WM_USER, then hands every message on to the previous procedure, so
// the class procedure still records it in g_seen.
LRESULT subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_USER) g_chain.push_back(2);
    return CallWindowProcA(g_previous, window, message, wparam, lparam);
}

// A fake millisecond clock for the timers, restored at the end of the test.
class FakeClock {
public:
    // Installs a clock seam that reads m_now, starting at 1000 ms; timers set while the clock
    // lives measure their periods against advance() calls instead of real time.
    FakeClock()
    {
        seam_set_clock([this] { return m_now; });
    }
    // Passing nullptr to the seam gives the timers back the real clock, which
    // WaitMessageWakesForTheNextTimer relies on.
    ~FakeClock() { seam_set_clock(nullptr); }
    void advance(DWORD ms) { m_now += ms; }

private:
    // The seam lambda captures this, so the object must stay in place for as long as timers are
    // checked; advance() only ever adds to the value.
    DWORD m_now = 1000;
};

class WindowMoreTest : public WindowTest {
protected:
    // WM_TIMER ids retrieved by one drain.
    std::vector<WPARAM> timers_now()
    {
        // Clearing g_seen first means each call reports only the WM_TIMERs dispatched by this one
        // drain, that is, the timers that fell due since the previous call.
        g_seen.clear();
        drain();
        std::vector<WPARAM> ids;
        for (const SeenMessage& seen : seen_of(WM_TIMER))
            ids.push_back(seen.wparam);
        return ids;
    }
};

// A 32-bit top-down DIB section in the 108-byte header form the character's skin uses.
HBITMAP make_dib(int width, int height, std::uint32_t*& pixels)
{
    BITMAPV4HEADER header{};
    header.bV4Size = sizeof header;
    header.bV4Width = width;
    // A negative height makes the rows top-down, so pixels[y * width + x] is the pixel at (x, y);
    // the BitBlt test indexes the bits this way.
    header.bV4Height = -height;
    header.bV4Planes = 1;
    header.bV4BitCount = 32;
    // BI_BITFIELDS with these masks gives each 32-bit value as 0xAARRGGBB, the order in which the
    // skin arrays and the expected argb values are written.
    header.bV4V4Compression = BI_BITFIELDS;
    header.bV4RedMask = 0xFF0000;
    header.bV4GreenMask = 0xFF00;
    header.bV4BlueMask = 0xFF;
    header.bV4AlphaMask = 0xFF000000;
    void* bits = nullptr;
    // The V4 header is passed where a BITMAPINFO is expected; its bV4Size tells CreateDIBSection
    // which header form it holds.
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    // The pixels point into memory that belongs to the bitmap and stay usable only until the
    // bitmap is deleted.
    pixels = static_cast<std::uint32_t*>(bits);
    return bitmap;
}

// An RGNDATA block of the rectangles, as a REGION resource holds it.
std::vector<std::uint8_t> region_block(const std::vector<RECT>& rects, DWORD type = RDH_RECTANGLES,
                                       DWORD header_size = 32)
{
    // The block is the header followed directly by the rectangles, so its size is 32 bytes plus 16
    // per rectangle; two rectangles give 64 bytes.
    std::vector<std::uint8_t> block(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // header_size and type default to the accepted values; the region test passes 40 or type 2
    // here to build blocks that ExtCreateRegion must refuse. nRgnSize is 0 and rcBound is left
    // empty.
    RGNDATAHEADER header{header_size, type, static_cast<DWORD>(rects.size()), 0, {}};
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    return block;
}

// The size is passed separately so a test can claim fewer bytes than the block holds, as the
// refusal cases do with size - 1 and with 16.
HRGN make_region(const std::vector<std::uint8_t>& block, std::size_t size)
{
    return ExtCreateRegion(nullptr, static_cast<DWORD>(size), reinterpret_cast<const RGNDATA*>(block.data()));
}

// Builds a well-formed block of exactly its own size, for callers that need only the resulting
// region.
HRGN make_region(const std::vector<RECT>& rects)
{
    auto block = region_block(rects);
    return make_region(block, block.size());
}

// A memory context holding a 32-bit bitmap of the pixels, released with the object.
class SkinBitmap {
public:
    // argb must not hold more than width x height values, since all of them are copied into the
    // bitmap; the tests pass 6 values for 3 x 2 and 12 for 4 x 3.
    SkinBitmap(int width, int height, const std::vector<std::uint32_t>& argb)
        : m_width(width), m_height(height)
    {
        std::uint32_t* pixels = nullptr;
        m_bitmap = make_dib(width, height, pixels);
        std::memcpy(pixels, argb.data(), argb.size() * sizeof argb[0]);
        m_dc = CreateCompatibleDC(nullptr);
        // The bitmap that was selected before is kept so the destructor can put it back; the
        // BitBlt test shows that a bitmap still selected cannot be deleted.
        m_stock = SelectObject(m_dc, m_bitmap);
    }
    ~SkinBitmap()
    {
        // Putting the stock bitmap back before DeleteObject matters, because DeleteObject refuses
        // a bitmap that is still selected into a context.
        SelectObject(m_dc, m_stock);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    // Copying is deleted because two copies would each release the same context and bitmap.
    SkinBitmap(const SkinBitmap&) = delete;
    SkinBitmap& operator=(const SkinBitmap&) = delete;

    // Shows the bitmap in the layered window with its top left corner at the point.
    BOOL ShowIn(HWND window, POINT place) const
    {
        // Per-pixel alpha with a constant alpha of 255; the layered test shows this combination is
        // accepted, while a constant 128 without AC_SRC_ALPHA is refused.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        SIZE size{m_width, m_height};
        POINT origin{0, 0};
        // The colour key is 0 and there is no destination context; the bitmap's whole width x
        // height is taken from origin (0, 0).
        return UpdateLayeredWindow(window, nullptr, &place, &size, m_dc, &origin, 0, &blend, ULW_ALPHA);
    }

private:
    int m_width;
    int m_height;
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HBITMAP m_stock = nullptr;
};

} // namespace

TEST_F(WindowMoreTest, SubclassingChainsThroughCallWindowProcAndUserDataIsKept)
{
    HWND window = create();
    g_chain.clear();
    // SetWindowLongPtrA returns the procedure it replaced, here the class's recording_proc, which
    // subclass_proc must forward to.
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclass_proc)));
    EXPECT_EQ(g_previous, &recording_proc);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&subclass_proc));
    g_seen.clear();
    // subclass_proc runs first and pushes 2, then CallWindowProcA reaches recording_proc, which
    // records the message in g_seen.
    SendMessageA(window, WM_USER, 7, 0);
    ASSERT_EQ(g_chain, std::vector<UINT>{2});
    ASSERT_EQ(seen_of(WM_USER).size(), 1u); // the old procedure still ran, after the new one

    // Undone, messages go straight to the class procedure again.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    // The size stays 1 because subclass_proc is no longer called; only recording_proc handles this
    // WM_USER.
    SendMessageA(window, WM_USER, 7, 0);
    EXPECT_EQ(g_chain.size(), 1u);

    // GWLP_USERDATA starts at 0, and each set returns the value it replaced.
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 0x1234), 0);
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 0x5678), 0x1234);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0x5678);
    // Index 77 is not a valid offset for this window, so 0 comes back; only the last error tells
    // this failure apart from a stored zero.
    EXPECT_EQ(GetWindowLongPtrA(window, 77), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

TEST_F(WindowMoreTest, PropertiesAreNamedWithoutCaseAndGoWithTheWindow)
{
    HWND window = create();
    int skin = 0, other = 0;
    // Names match without regard to case, so "skin", "SKIN" and "Skin" refer to one property, and
    // setting it again replaces the pointer instead of adding a second entry.
    EXPECT_TRUE(SetPropA(window, "skin", &skin));
    EXPECT_EQ(GetPropA(window, "SKIN"), &skin);
    EXPECT_TRUE(SetPropA(window, "Skin", &other));
    EXPECT_EQ(GetPropA(window, "skin"), &other);
    // RemovePropA returns the removed pointer, and nullptr once nothing is stored under the name.
    EXPECT_EQ(RemovePropA(window, "skin"), &other);
    EXPECT_EQ(GetPropA(window, "skin"), nullptr);
    EXPECT_EQ(RemovePropA(window, "skin"), nullptr);
    SetPropA(window, "skin", &skin);
    // Destroying the window drops its properties, and the dead handle accepts no new ones.
    DestroyWindow(window);
    EXPECT_EQ(GetPropA(window, "skin"), nullptr);
    EXPECT_FALSE(SetPropA(window, "skin", &skin));
}

TEST_F(WindowMoreTest, TextGoesThroughTheTextMessagesAndReachesTheHostTitle)
{
    HWND window = create();
    g_seen.clear();
    // The text change is delivered to the procedure as exactly one WM_SETTEXT.
    EXPECT_TRUE(SetWindowTextA(window, "Kro Settings"));
    ASSERT_EQ(seen_of(WM_SETTEXT).size(), 1u);
    char text[64];
    // The result is the copied length without the terminator: "Kro Settings" has 12 characters.
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 12);
    EXPECT_STREQ(text, "Kro Settings");
    EXPECT_EQ(seen_of(WM_GETTEXT).size(), 1u);
    // A 5-byte buffer holds 4 characters plus the terminator, so "Kro " comes back and the result
    // is 4.
    EXPECT_EQ(GetWindowTextA(window, text, 5), 4);
    EXPECT_STREQ(text, "Kro ");
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 12);
    DestroyWindow(window);
    // After destruction the call returns 0 and still leaves an empty string in the buffer.
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(WindowMoreTest, EnablingVisibilityAndChildCoordinates)
{
    // The popup sits at (100, 50) and the child at (20, 30) inside it, so the child's client
    // origin is (120, 80) on the screen.
    HWND window = create(WS_POPUP | WS_VISIBLE, 100, 50, 300, 200);
    HWND child = CreateWindowExA(0, "KroTest", "", WS_CHILD | WS_VISIBLE, 20, 30, 50, 40, window,
                                 reinterpret_cast<HMENU>(std::intptr_t{7}), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    g_seen.clear();
    // EnableWindow returns the previous disabled state: FALSE when the child was enabled, TRUE
    // when it was already disabled.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, FALSE)); // already disabled: no second WM_ENABLE
    EXPECT_TRUE(EnableWindow(child, TRUE));
    // The two WM_ENABLE messages come from the first disable and from the re-enable.
    EXPECT_EQ(seen_of(WM_ENABLE).size(), 2u);
    EXPECT_TRUE(IsWindowEnabled(child));

    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(window, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent hides it
    ShowWindow(window, SW_SHOW);

    // (125, 85) minus the child's screen origin (120, 80) gives (5, 5).
    POINT point{125, 85};
    EXPECT_TRUE(ScreenToClient(child, &point));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 5);
    POINT points[2] = {{0, 0}, {1, 2}};
    // Mapping from child to parent adds the child's position (20, 30), so (1, 2) becomes (21, 32);
    // the result packs that horizontal offset in its low word and the vertical one in its high
    // word.
    int offset = MapWindowPoints(child, window, points, 2);
    EXPECT_EQ(points[1].x, 21);
    EXPECT_EQ(points[1].y, 32);
    EXPECT_EQ(LOWORD(offset), 20);
    EXPECT_EQ(HIWORD(offset), 30);
    // A null source means screen coordinates; points[0] was mapped to (20, 30) above, and
    // subtracting the child's screen x of 120 gives -100.
    MapWindowPoints(nullptr, child, points, 1);
    EXPECT_EQ(points[0].x, 20 - 120);
}

TEST_F(WindowMoreTest, InvalidatedWindowsPaintOnceAndUpdateWindowPaintsAtOnce)
{
    HWND window = create();
    drain();
    g_seen.clear();
    // Two invalidations before any drain merge into one pending paint; the second asks for
    // erasing, so a single WM_ERASEBKGND comes with it.
    EXPECT_TRUE(InvalidateRect(window, nullptr, FALSE));
    EXPECT_TRUE(InvalidateRect(window, nullptr, TRUE));
    drain();
    EXPECT_EQ(seen_of(WM_PAINT).size(), 1u);
    EXPECT_EQ(seen_of(WM_ERASEBKGND).size(), 1u);
    g_seen.clear();
    // RDW_UPDATENOW sends WM_PAINT before RedrawWindow returns and leaves nothing invalid, so the
    // following drain adds no second paint.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(seen_of(WM_PAINT).size(), 1u); // sent at once, not queued
    drain();
    EXPECT_EQ(seen_of(WM_PAINT).size(), 1u);
}

TEST_F(WindowMoreTest, TimersFallDueOnTheClockOneAtATimeAndGoWithTheirWindow)
{
    FakeClock clock;
    HWND window = create();
    drain();
    // For a window timer SetTimer returns its id; the 42 ms period runs on the fake clock, which
    // starts at 1000.
    ASSERT_EQ(SetTimer(window, 1, 42, nullptr), 1u);
    EXPECT_TRUE(timers_now().empty());
    // At 41 ms the timer is not yet due and at exactly 42 it is, so a timer falls due once the
    // elapsed time reaches its period.
    clock.advance(41);
    EXPECT_TRUE(timers_now().empty());
    clock.advance(1);
    EXPECT_EQ(timers_now(), std::vector<WPARAM>{1});
    // After a delivery the next due time lies a full period later, so an immediate second drain
    // finds nothing.
    EXPECT_TRUE(timers_now().empty());

    // However long the program stalls, one WM_TIMER waits, and the next is a period later.
    clock.advance(500);
    // Only one WM_TIMER follows the stall; the next due time is counted from this delivery at
    // 1542, so it falls at 1584 and not on the original 42 ms grid.
    EXPECT_EQ(timers_now(), std::vector<WPARAM>{1});
    clock.advance(41);
    EXPECT_TRUE(timers_now().empty());
    clock.advance(1);
    EXPECT_EQ(timers_now(), std::vector<WPARAM>{1});

    // Other messages come first.
    clock.advance(42);
    // The timer is due again at 1626, yet the posted WM_USER is retrieved before it.
    PostMessageA(window, WM_USER, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);

    // KillTimer succeeds once; a second call for the same id fails.
    EXPECT_TRUE(KillTimer(window, 1));
    EXPECT_FALSE(KillTimer(window, 1));
    clock.advance(100);
    EXPECT_TRUE(timers_now().empty());

    SetTimer(window, 2, 10, nullptr);
    // Destroying the window removes its timers too, so nothing fires and KillTimer on the dead
    // handle fails.
    DestroyWindow(window);
    clock.advance(100);
    EXPECT_TRUE(timers_now().empty());
    EXPECT_FALSE(KillTimer(window, 2));
}

TEST_F(WindowMoreTest, WaitMessageWakesForTheNextTimer)
{
    HWND window = create();
    drain();
    // There is no FakeClock here, so this 20 ms timer runs on the real clock and the test waits
    // about that long.
    SetTimer(window, 3, 20, nullptr);
    EXPECT_TRUE(WaitMessage()); // on the real clock: returns once the timer is due
    EXPECT_EQ(timers_now(), std::vector<WPARAM>{3});
}

TEST_F(WindowMoreTest, HostHitTestAsksTheProcedureAndAHostMoveIsCorrectedByWmMoving)
{
    // The window covers y 168 to 768, the same top and bottom that the WM_MOVING answer below
    // keeps.
    HWND window = create(WS_POPUP | WS_VISIBLE, 100, 168, 390, 600);
    drain();
    // The host drags only on the procedure's WM_NCHITTEST answer; without a g_answer the answer is
    // HTCLIENT, so there is no drag.
    EXPECT_FALSE(seam_host_hit_test_drags(window, 10, 10)); // the default answer is HTCLIENT
    // DefWindowProcA hit-tests screen coordinates: (110, 178) lies inside the window and (10, 10)
    // outside it.
    EXPECT_EQ(DefWindowProcA(window, WM_NCHITTEST, 0, MAKELPARAM(110, 178)), HTCLIENT);
    EXPECT_EQ(DefWindowProcA(window, WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTNOWHERE);
    g_answer = [](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
        // short() keeps a y above the screen from being read as a large unsigned value; points
        // with y below 300 answer HTCAPTION and so drag.
        if (message == WM_NCHITTEST) return short(HIWORD(lparam)) < 300 ? HTCAPTION : HTCLIENT;
        if (message == WM_MOVING) {
            auto rect = reinterpret_cast<RECT*>(lparam);
            *rect = {rect->left, 168, rect->right, 768}; // keeps to the bottom edge
            return TRUE;
        }
        return std::nullopt;
    };
    EXPECT_TRUE(seam_host_hit_test_drags(window, 10, 10));
    EXPECT_FALSE(seam_host_hit_test_drags(window, 10, 200));

    g_seen.clear();
    // The host reports a move to (600, 20); the procedure sees it as WM_MOVING, and its answer
    // pins the top to 168, so the window lands at (600, 168).
    seam_host_window_event(window, HostWindowEvent::moved, 600, 20);
    drain();
    auto moving = seen_of(WM_MOVING);
    ASSERT_EQ(moving.size(), 1u);
    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, 600);
    EXPECT_EQ(placed.top, 168);
    auto moved = seen_of(WM_MOVE);
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back().lparam, MAKELPARAM(600, 168));
    // The host window is also put at the corrected place instead of staying where the host moved
    // it.
    HostWindowState host{};
    ASSERT_TRUE(seam_host_window_state(window, host));
    EXPECT_EQ(host.x, 600);
    EXPECT_EQ(host.y, 168);
}

TEST_F(WindowMoreTest, DibSectionPixelsAreRealMemoryAndBitBltClipsToBoth)
{
    std::uint32_t* source_pixels = nullptr;
    std::uint32_t* dest_pixels = nullptr;
    HBITMAP source = make_dib(4, 3, source_pixels);
    HBITMAP dest = make_dib(3, 3, dest_pixels);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    // Pixel i of the 4 x 3 source holds the opaque value i, so index = y * 4 + x shows where each
    // copied pixel came from.
    for (int i = 0; i < 12; ++i)
        source_pixels[i] = 0xFF000000u | i;
    HDC source_dc = CreateCompatibleDC(nullptr);
    HDC dest_dc = CreateCompatibleDC(nullptr);
    HBITMAP stock = SelectObject(source_dc, source);
    ASSERT_NE(stock, nullptr);
    SelectObject(dest_dc, dest);

    // From (-1, 1) of the source to (2, -1) of the destination: only one column and one row remain.
    EXPECT_TRUE(BitBlt(dest_dc, 2, 0, 5, 5, source_dc, 1, 2, SRCCOPY));
    // Destination (2, 0) gets source (1, 2), index 2 * 4 + 1 = 9; the destination has no column 3
    // and the source no row 3, so only that one pixel is copied.
    EXPECT_EQ(dest_pixels[2], 0xFF000000u | 9);
    // Everything outside that pixel keeps the zeroed memory of the new section.
    EXPECT_EQ(dest_pixels[0], 0u);
    EXPECT_EQ(dest_pixels[5], 0u);
    // A negative destination start drops the first row and column: destination (0, 0) receives
    // source (1, 1) = 5, and destination (1, 1) at index 4 receives source (2, 2) = 10.
    EXPECT_TRUE(BitBlt(dest_dc, -1, -1, 3, 3, source_dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dest_pixels[0], 0xFF000000u | 5); // source (1, 1)
    EXPECT_EQ(dest_pixels[4], 0xFF000000u | 10);
    // This raster operation code is refused, and BitBlt returns FALSE.
    EXPECT_FALSE(BitBlt(dest_dc, 0, 0, 1, 1, source_dc, 0, 0, 0x00EE0086));

    EXPECT_FALSE(DeleteObject(source)); // still selected
    EXPECT_EQ(SelectObject(source_dc, stock), source);
    EXPECT_TRUE(DeleteObject(source));
    // A second delete of the same handle fails because the bitmap is already gone.
    EXPECT_FALSE(DeleteObject(source));
    DeleteDC(source_dc);
    DeleteDC(dest_dc);
    EXPECT_TRUE(DeleteObject(dest)); // its context is gone

    BITMAPINFO wrong{};
    // A 24-bit BI_RGB request makes CreateDIBSection return null.
    wrong.bmiHeader = {40, 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, &wrong, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST_F(WindowMoreTest, ExtCreateRegionRefusesAWrongBlockAndSetWindowRgnShapesTheWindow)
{
    // Two rectangles: a 4 x 2 band over rows 0 and 1, and columns 1 and 2 of row 2.
    std::vector<RECT> rects{{0, 0, 4, 2}, {1, 2, 3, 3}};
    auto block = region_block(rects);
    struct Refused {
        std::vector<std::uint8_t> block;
        std::size_t size;
    };
    // The refused cases are a type other than RDH_RECTANGLES, a header size of 40 instead of 32, a
    // byte count one short of the block, and 16 bytes, less than the 32-byte header.
    for (const Refused& refused : {Refused{region_block(rects, 2), block.size()},
                                   Refused{region_block(rects, RDH_RECTANGLES, 40), block.size()},
                                   Refused{block, block.size() - 1}, Refused{block, 16}})
        EXPECT_EQ(make_region(refused.block, refused.size), nullptr);
    auto count_past = block;
    reinterpret_cast<RGNDATAHEADER*>(count_past.data())->nCount = 0x10000001; // count x 16 wraps in 32 bits
    EXPECT_EQ(make_region(count_past, count_past.size()), nullptr);

    // A 4 x 3 window at the origin, so the shape mask has 12 entries, one per pixel in row order.
    HWND window = create(WS_POPUP | WS_VISIBLE, 0, 0, 4, 3);
    HRGN region = make_region(block, block.size());
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(SetWindowRgn(window, region, TRUE));
    EXPECT_FALSE(DeleteObject(region)); // the system owns it now
    WindowShape shape;
    ASSERT_TRUE(seam_window_shape(window, shape));
    // Rows 0 and 1 are fully inside; row 2 has only columns 1 and 2, giving 0, 1, 1, 0.
    EXPECT_EQ(shape.inside, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0}));
}

TEST_F(WindowMoreTest, LayeredWindowShowsItsBitmapCutAtHalfAlpha)
{
    // WS_EX_LAYERED is what lets UpdateLayeredWindow accept this window; the plain window below is
    // refused.
    HWND window = CreateWindowExA(WS_EX_LAYERED, "KroTest", "Kro Settings", WS_POPUP, 0, 0, 2, 2, nullptr,
                                  nullptr, nullptr, nullptr);
    m_windows.push_back(window);
    std::uint32_t* pixels = nullptr;
    HBITMAP bitmap = make_dib(3, 2, pixels);
    // Alphas 0x80, 0x7F, 0xFF, 0x00, 0xC0 and 0x01: a pixel is kept only when its alpha is at
    // least 0x80, so 0x7F and the values below it are cut.
    const std::uint32_t skin[6] = {0x80112233, 0x7F445566, 0xFF778899, 0x00FFFFFF, 0xC0ABCDEF, 0x01010101};
    std::memcpy(pixels, skin, sizeof skin);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP stock = SelectObject(memory, bitmap);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    SIZE size{3, 2};
    POINT origin{0, 0};
    POINT place{158, 168};
    ASSERT_TRUE(UpdateLayeredWindow(window, nullptr, &place, &size, memory, &origin, 0, &blend, ULW_ALPHA));
    WindowImage image;
    ASSERT_TRUE(seam_layered_image(window, image));
    EXPECT_EQ(image.width, 3);
    // Kept pixels become fully opaque with their colour; cut ones become opaque black, and the
    // shape mask marks them as outside.
    EXPECT_EQ(image.argb, (std::vector<std::uint32_t>{0xFF112233, 0xFF000000, 0xFF778899, 0xFF000000,
                                                      0xFFABCDEF, 0xFF000000}));
    WindowShape shape;
    ASSERT_TRUE(seam_window_shape(window, shape));
    EXPECT_EQ(shape.inside, (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0}));
    RECT placed{};
    GetWindowRect(window, &placed);
    // The window takes the given place and the bitmap's width of 3 instead of the 2 it was created
    // with.
    EXPECT_EQ(placed.left, 158);
    EXPECT_EQ(placed.right - placed.left, 3);

    // A constant alpha of 128 without AC_SRC_ALPHA is refused.
    BLENDFUNCTION constant{AC_SRC_OVER, 0, 128, 0};
    EXPECT_FALSE(
        UpdateLayeredWindow(window, nullptr, nullptr, &size, memory, &origin, 0, &constant, ULW_ALPHA));
    // A size wider than the 3-pixel bitmap is refused instead of clipped.
    SIZE too_large{4, 2};
    EXPECT_FALSE(
        UpdateLayeredWindow(window, nullptr, nullptr, &too_large, memory, &origin, 0, &blend, ULW_ALPHA));
    HWND plain = create();
    // A window without WS_EX_LAYERED makes the call fail.
    EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, nullptr, &size, memory, &origin, 0, &blend, ULW_ALPHA));

    // The stock bitmap is put back first, since a selected bitmap cannot be deleted.
    SelectObject(memory, stock);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

TEST_F(WindowMoreTest, LayeredWindowFunctionsAreFoundInUser32)
{
    // Loading user32.dll gives a module whose exports resolve to this program's own functions.
    HMODULE user32 = LoadLibraryA("user32.dll");
    ASSERT_NE(user32, nullptr);
    // The looked-up address is this program's UpdateLayeredWindow, so code that finds the function
    // at run time calls the same implementation.
    EXPECT_EQ(GetProcAddress(user32, "UpdateLayeredWindow"), reinterpret_cast<FARPROC>(&UpdateLayeredWindow));
    EXPECT_NE(GetProcAddress(user32, "SetLayeredWindowAttributes"), nullptr);
    // Module names match without regard to case and without the .dll suffix.
    EXPECT_EQ(GetModuleHandleA("USER32"), user32);
    FreeLibrary(user32);
    // Loaded or not, a program with windows has it.
    HMODULE always = GetModuleHandleA("user32");
    ASSERT_NE(always, nullptr);
    EXPECT_EQ(GetProcAddress(always, "UpdateLayeredWindow"), reinterpret_cast<FARPROC>(&UpdateLayeredWindow));
    EXPECT_EQ(GetModuleHandleA("user32.dll"), always);
    // An unknown module name yields null and sets ERROR_MOD_NOT_FOUND.
    EXPECT_EQ(GetModuleHandleA("shell33"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(WindowMoreTest, OutsideItsShapeAWindowTakesNoPressAndIsNotDragged)
{
    // A 4 x 3 window at (100, 168) with the same two-rectangle shape as the region test.
    HWND window = create(WS_POPUP | WS_VISIBLE, 100, 168, 4, 3);
    g_answer = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Every point answers HTCAPTION, so any press the procedure is asked about would start a
        // drag.
        if (message == WM_NCHITTEST) return HTCAPTION;
        return std::nullopt;
    };
    ASSERT_TRUE(SetWindowRgn(window, make_region({{0, 0, 4, 2}, {1, 2, 3, 3}}), TRUE));
    for (int button = 1; button <= 3; ++button) // none held since an earlier test
        seam_host_mouse_button(window, button, false, 1, 1);
    drain();
    struct Press {
        POINT at;
        bool taken;
    };
    for (const Press& press :
         {Press{{1, 2}, true}, Press{{0, 2}, false}, Press{{3, 2}, false}, Press{{3, 0}, true}}) {
        g_seen.clear();
        EXPECT_EQ(seam_host_hit_test_drags(window, press.at.x, press.at.y), press.taken) << press.at.x;
        // Outside the shape no WM_NCHITTEST is sent at all; the point is turned down before the
        // procedure is asked.
        EXPECT_EQ(seen_of(WM_NCHITTEST).size(), press.taken ? 1u : 0u) << press.at.x;
        seam_host_mouse_motion(window, press.at.x, press.at.y);
        seam_host_mouse_button(window, 1, true, press.at.x, press.at.y);
        drain();
        // Motion and presses outside the shape reach the window as no message.
        EXPECT_EQ(seen_of(WM_MOUSEMOVE).size(), press.taken ? 1u : 0u) << press.at.x;
        EXPECT_EQ(seen_of(WM_LBUTTONDOWN).size(), press.taken ? 1u : 0u) << press.at.x;
        seam_host_mouse_button(window, 1, false, press.at.x, press.at.y);
        drain();
    }
    // A press inside keeps the pointer while the button is held, outside the shape too.
    seam_host_mouse_button(window, 1, true, 1, 2);
    drain();
    g_seen.clear();
    seam_host_mouse_motion(window, 0, 2);
    seam_host_mouse_button(window, 1, false, 0, 2);
    drain();
    // One of each is counted, even though (0, 2) lies outside the shape.
    EXPECT_EQ(seen_of(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(seen_of(WM_LBUTTONUP).size(), 1u);
    WindowShape host;
    EXPECT_FALSE(seam_host_shape(window, host)) << "the test drivers have no shaped windows";

    // Removing the region with nullptr makes the whole rectangle inside again, so (0, 2) now
    // drags.
    ASSERT_TRUE(SetWindowRgn(window, nullptr, TRUE));
    EXPECT_TRUE(seam_host_hit_test_drags(window, 0, 2));
}

// On an X server the host windows take the shapes: run by HostWindowsTakeTheirShapesOnAnXServer.
TEST_F(WindowMoreTest, DISABLED_ShapesOnAnXServer)
{
    // Runs only in the helper process that HostWindowsTakeTheirShapesOnAnXServer starts with
    // KRO_SHAPE_HELPER and DISPLAY set.
    if (!std::getenv("KRO_SHAPE_HELPER")) GTEST_SKIP() << "run by HostWindowsTakeTheirShapesOnAnXServer";
    // Selects SDL's X11 driver so the host windows are made on the Xvfb display.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Both helpers record a failure through EXPECT_TRUE but still return the struct, so the test
    // goes on after a failed query.
    auto host_state = [](HWND window) {
        HostWindowState state{};
        EXPECT_TRUE(seam_host_window_state(window, state));
        return state;
    };
    auto host_shape = [](HWND window) {
        WindowShape mask;
        EXPECT_TRUE(seam_host_shape(window, mask));
        return mask;
    };

    // A layered window is shaped from its start, at x 0 too (SDL keeps a shaped window away until
    // its first shape and gives it back its place only off the axes).
    HWND layered = CreateWindowExA(WS_EX_LAYERED, "KroTest", "Kro Settings", WS_POPUP, 0, 30, 3, 2, nullptr,
                                   nullptr, nullptr, nullptr);
    m_windows.push_back(layered);
    ASSERT_NE(layered, nullptr);
    HostWindowState state = host_state(layered);
    EXPECT_TRUE(state.shaped);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 30);
    // This is the same skin as the layered test, so the host mask must match the 1, 0, 1, 0, 1, 0
    // cut found there.
    SkinBitmap first(3, 2, {0x80112233, 0x7F445566, 0xFF778899, 0x00FFFFFF, 0xC0ABCDEF, 0x01010101});
    ASSERT_TRUE(first.ShowIn(layered, {0, 40}));
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(layered, SW_SHOWNA);
    drain();
    EXPECT_EQ(host_shape(layered).inside, (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0}));
    // Drawn in between by its renderer, the window still takes a new shape, and a larger one.
    SkinBitmap second(3, 2, {0x00000000, 0xFF445566, 0x00000000, 0xFFFFFFFF, 0xFFABCDEF, 0xFF010101});
    ASSERT_TRUE(second.ShowIn(layered, {0, 40}));
    EXPECT_EQ(host_shape(layered).inside, (std::vector<std::uint8_t>{0, 1, 0, 1, 1, 1}));
    // A 4 x 3 opaque bitmap grows both the window and its mask, to 12 entries that are all inside.
    SkinBitmap larger(4, 3, std::vector<std::uint32_t>(12, 0xFF000000));
    ASSERT_TRUE(larger.ShowIn(layered, {0, 40}));
    WindowShape resized = host_shape(layered);
    EXPECT_EQ(resized.width, 4);
    EXPECT_EQ(resized.inside, std::vector<std::uint8_t>(12, 1));
    drain();
    state = host_state(layered);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 40);
    EXPECT_EQ(state.width, 4);
    RECT placed{};
    GetWindowRect(layered, &placed);
    EXPECT_EQ(placed.left, 0) << "the host's reshaping is no move of the window";
    EXPECT_EQ(placed.top, 40);
    // What SDL reports while it keeps a shaped window away is no move of the window either.
    seam_host_window_event(layered, HostWindowEvent::moved, -1000, -1000);
    drain();
    GetWindowRect(layered, &placed);
    EXPECT_EQ(placed.left, 0);

    // A drawn window given its first region is made anew as a shaped one, where it was.
    static constexpr DialogTemplate k_balloon{WS_POPUP | WS_VISIBLE, 0, 0, 0, 20, 10, "",
                                              "MS Shell Dlg",        9, {}};
    // Registers the template under id 217, where CreateDialogParamA finds it.
    resource_add_dialog(217, k_balloon);
    HWND dialog = CreateDialogParamA(
        nullptr, MAKEINTRESOURCEA(217), nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; },
        0);
    ASSERT_NE(dialog, nullptr);
    m_windows.push_back(dialog);
    MoveWindow(dialog, 300, 200, 6, 4, TRUE);
    drain();
    EXPECT_FALSE(host_state(dialog).shaped);
    // The region is a 6 x 2 band plus columns 2 and 3 of rows 2 and 3; the mask below has 6 x 4 =
    // 24 entries.
    ASSERT_TRUE(SetWindowRgn(dialog, make_region({{0, 0, 6, 2}, {2, 2, 4, 4}}), TRUE));
    drain();
    state = host_state(dialog);
    EXPECT_TRUE(state.shaped);
    EXPECT_TRUE(state.visible);
    // The remade host window uses OpenGL exactly when the video layer reports that it has it.
    EXPECT_EQ(state.opengl, video_has_gl());
    EXPECT_EQ(state.x, 300);
    EXPECT_EQ(state.y, 200);
    EXPECT_EQ(state.width, 6);
    EXPECT_EQ(host_shape(dialog).inside, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                    0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0}));
    // A null region makes all 24 pixels of the host mask inside again.
    ASSERT_TRUE(SetWindowRgn(dialog, nullptr, TRUE));
    EXPECT_EQ(host_shape(dialog).inside, std::vector<std::uint8_t>(24, 1)) << "without a region: all of it";
}

TEST(WindowShapes, HostWindowsTakeTheirShapesOnAnXServer)
{
    // Starts an Xvfb server for this test; the test is skipped where Xvfb is not installed.
    XServer server;
    if (!server.installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    ASSERT_NE(server.display(), "") << "Xvfb did not start";
    // Reruns this program on the disabled test alone, with DISPLAY pointing at the server, so the
    // X11 windows are made in a separate process.
    pid_t helper = self_helper_start("WindowMoreTest.DISABLED_ShapesOnAnXServer",
                                     {{"DISPLAY", server.display()}, {"KRO_SHAPE_HELPER", "1"}});
    ASSERT_GT(helper, 0);
    // The helper run must exit with 0; any other status fails this test.
    EXPECT_EQ(self_helper_wait(helper), 0) << "the run on the X server failed";
}
