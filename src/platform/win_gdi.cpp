// Device contexts, brushes, painting, cursors, icons and system metrics of the window layer.
#include "platform/impl/gdi_font_internal.h"
#include "platform/impl/test_seams.h"
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/impl/window_seams.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_kernel.h"
#include "platform/win_resource.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

// An ARGB icon or cursor image, or a host system cursor when argb is empty. sdl caches the host
// cursor built from it, so each image is converted at most once and kept from then on.
struct IconTag {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // empty for a system cursor
    SDL_SystemCursor system = SDL_SYSTEM_CURSOR_ARROW;
    SDL_Cursor* sdl = nullptr; // made when first shown as the cursor
};

struct BrushTag {
    // Color masked to its low 24 bits by CreateSolidBrush.
    COLORREF color;
    // A hollow brush paints nothing: FillRect returns TRUE without drawing, and gdi_brush_color
    // reports no color.
    bool hollow;
};

// A 32-bit pixel buffer made by CreateDIBSection. top_down false means the rows are stored bottom
// row first.
struct BitmapTag {
    int width = 0;
    int height = 0;
    bool top_down = true;
    std::vector<std::uint32_t> pixels;
    // DeleteObject refuses the bitmap while this count is above zero; SelectObject and ReleaseDC
    // move it.
    int selected = 0; // contexts it is selected into
};

// Rectangles copied as given by ExtCreateRegion; SetWindowRgn moves them to the window layer and
// frees the region.
struct RegionTag {
    std::vector<RECT> rectangles;
};

struct PenTag {
    int style;
    COLORREF color;
    // DeleteObject(HPEN) refuses while this count is above zero.
    int selected = 0; // contexts it is selected into
};

// Per-context drawing state. Handles are the tag's address, so the functions below check
// membership in g_contexts before trusting one.
struct DeviceContextTag {
    HWND window; // null: the screen or a memory context
    HBITMAP bitmap = nullptr;
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF background_color = RGB(255, 255, 255);
    int background_mode = OPAQUE;
    // Set when drawing lands on a window's pixels; ReleaseDC then asks the window layer for a
    // frame.
    bool drew = false;      // on a window the stand-in draws
    HPEN pen = nullptr;     // null: the black pen every context starts with
    HBRUSH brush = nullptr; // null: the white brush every context starts with
    // The current point, moved by MoveToEx and LineTo.
    POINT position{0, 0};
};

namespace {

// Indexed by GetStockObject. is_stock tests the address range, so DeleteObject accepts these and
// does nothing.
BrushTag g_stock_brushes[] = {
    {RGB(255, 255, 255), false}, {RGB(192, 192, 192), false}, {RGB(128, 128, 128), false},
    {RGB(64, 64, 64), false},    {RGB(0, 0, 0), false},       {0, true},
};

// Guards the sets and maps below, the selection counts and the pixels reached through a memory
// context.
std::mutex g_gdi_lock;
std::set<BrushTag*> g_brushes;          // made by CreateSolidBrush
std::set<DeviceContextTag*> g_contexts; // handed out by GetDC and BeginPaint
std::set<BitmapTag*> g_bitmaps;         // made by CreateDIBSection
std::set<RegionTag*> g_regions;         // made by ExtCreateRegion
std::set<PenTag*> g_pens;               // made by CreatePen
// The pen every context starts with. It is not in g_pens, so DeleteObject(HPEN) refuses it.
PenTag g_black_pen{PS_SOLID, RGB(0, 0, 0), 0};
// The 1x1 bitmap that screen and memory contexts start with. gdi_pixels_of gives no view for it,
// so drawing into such a context draws nothing until a real bitmap is selected.
BitmapTag g_stock_bitmap{1, 1, true, {0}, 0};

// System cursors by resource number; they live as long as the program.
struct SystemCursor {
    WORD id;
    IconTag cursor;
};
// Found by LoadCursorA with a null instance. The address of each entry's cursor is its handle, and
// valid_icon accepts it by address.
SystemCursor g_system_cursors[] = {
    {32512, {0, 0, {}, SDL_SYSTEM_CURSOR_ARROW}},   {32513, {0, 0, {}, SDL_SYSTEM_CURSOR_IBEAM}},
    {32514, {0, 0, {}, SDL_SYSTEM_CURSOR_WAIT}},    {32515, {0, 0, {}, SDL_SYSTEM_CURSOR_CROSSHAIR}},
    {32646, {0, 0, {}, SDL_SYSTEM_CURSOR_SIZEALL}}, {32648, {0, 0, {}, SDL_SYSTEM_CURSOR_NO}},
    {32649, {0, 0, {}, SDL_SYSTEM_CURSOR_HAND}},
};

// The display counter ShowCursor keeps; the cursor shows while it is 0 or more.
std::atomic<int> g_cursor_count{0};
std::atomic<HCURSOR> g_cursor{&g_system_cursors[0].cursor};
// Any thread may set this; cursor_apply clears it on the video thread when it pushes the change to
// the host.
std::atomic<bool> g_cursor_dirty{true};

// The program's icon resources and the icons loaded from them (each kept for the program's life).
std::map<WORD, std::vector<IconImage>> g_icon_resources;
// Owns every loaded icon and program cursor. Entries are never removed, so each handle stays valid
// for the program's life.
std::vector<std::unique_ptr<IconTag>> g_icons;
std::map<std::tuple<WORD, int, int>, IconTag*> g_icon_cache; // by id, width and height
std::map<WORD, IconTag*> g_program_cursors;                  // kept in g_icons
std::map<const IconTag*, POINT> g_cursor_hotspots;           // of the program cursors

std::atomic<DWORD> g_foreground_lock_timeout{200000};
std::atomic<int> g_seam_dpi{0};  // 0: the host's
std::atomic<int> g_seam_bits{0}; // 0: the host's

// A pointer is a stock brush only if it lies inside g_stock_brushes.
bool is_stock(const BrushTag* brush)
{
    return brush >= std::begin(g_stock_brushes) && brush < std::end(g_stock_brushes);
}

bool valid_brush(HBRUSH brush)
{
    std::lock_guard lock(g_gdi_lock);
    // Stock brushes are never in g_brushes, so both tests are needed.
    return is_stock(brush) || g_brushes.count(brush);
}

bool valid_context(HDC dc)
{
    std::lock_guard lock(g_gdi_lock);
    return g_contexts.count(dc);
}

HDC new_context(HWND window)
{
    // A window context has no bitmap. Screen and memory contexts start with the stock bitmap,
    // which SelectObject can later replace.
    auto dc = new DeviceContextTag{window, window ? nullptr : &g_stock_bitmap};
    std::lock_guard lock(g_gdi_lock);
    g_contexts.insert(dc);
    return dc;
}

// Nearest-neighbour scaling of an icon image to the asked size.
IconImage scaled(const IconImage& image, int width, int height)
{
    // Each output pixel samples the source at proportional coordinates: shrinking 32x32 to 16x16
    // reads source (2x, 2y), and growing 16 to 32 repeats each source pixel twice.
    IconImage out{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.argb[static_cast<std::size_t>(y) * width + x] =
                image.argb[static_cast<std::size_t>(y * image.height / height) * image.width +
                           x * image.width / width];
    return out;
}

// The image of the size, else the smallest larger one, else the largest.
const IconImage& best_image(const std::vector<IconImage>& images, int width, int height)
{
    // images must not be empty; resource_add_icon removes an id with no valid image, so load_icon
    // always passes at least one.
    const IconImage* best = &images.front();
    for (const IconImage& image : images) {
        if (image.width == width && image.height == height) return image;
        bool fits = image.width >= width && image.height >= height;
        bool best_fits = best->width >= width && best->height >= height;
        // Wanting 24x24 from sizes 16, 32 and 48: 16 does not fit, 32 fits and replaces it, and 48
        // fits but is wider than 32, so 32 is chosen and scaled down. From 16 and 20 alone none
        // fits, and the wider 20 wins.
        if ((fits && (!best_fits || image.width < best->width)) ||
            (!fits && !best_fits && image.width > best->width))
            best = &image;
    }
    return *best;
}

HICON load_icon(HINSTANCE instance, const char* name, int width, int height, bool own_size)
{
    // Only numeric resource ids are looked up; a string name fails.
    if (!instance || !IS_INTRESOURCE(name)) return win_fail(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
    auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    std::lock_guard lock(g_gdi_lock);
    auto resource = g_icon_resources.find(id);
    if (resource == g_icon_resources.end()) return win_fail(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
    // own_size takes the size of the first image registered for the id.
    if (own_size) {
        width = resource->second.front().width;
        height = resource->second.front().height;
    }
    // A reference into the cache: a new key inserts null, which is filled below, so each id and
    // size is scaled once and later calls get the same handle.
    IconTag*& cached = g_icon_cache[{id, width, height}];
    if (!cached) {
        IconImage image = scaled(best_image(resource->second, width, height), width, height);
        g_icons.push_back(std::make_unique<IconTag>(IconTag{width, height, std::move(image.argb)}));
        cached = g_icons.back().get();
    }
    return cached;
}

bool valid_icon(HICON icon)
{
    // The system cursors are a fixed array, so they are checked before the lock is taken.
    for (const SystemCursor& entry : g_system_cursors)
        if (icon == &entry.cursor) return true;
    std::lock_guard lock(g_gdi_lock);
    return std::any_of(g_icons.begin(), g_icons.end(),
                       [icon](const auto& loaded) { return loaded.get() == icon; });
}

// A program cursor's own hotspot; an icon shown as the cursor points with its centre.
POINT cursor_hotspot(const IconTag& cursor)
{
    std::lock_guard lock(g_gdi_lock);
    auto found = g_cursor_hotspots.find(&cursor);
    // A cursor registered by resource_add_cursor uses its clamped hotspot; any other image points
    // from its centre, so a 32x32 icon gives (16, 16).
    return found != g_cursor_hotspots.end() ? found->second : POINT{cursor.width / 2, cursor.height / 2};
}

SDL_Cursor* host_cursor(IconTag& cursor)
{
    if (cursor.sdl) return cursor.sdl;
    // With no pixels this is a system cursor, and the host's own shape is used.
    if (cursor.argb.empty()) {
        cursor.sdl = SDL_CreateSystemCursor(cursor.system);
    } else if (SDL_Surface* surface =
                   SDL_CreateRGBSurfaceWithFormatFrom(cursor.argb.data(), cursor.width, cursor.height, 32,
                                                      cursor.width * 4, SDL_PIXELFORMAT_ARGB8888)) {
        POINT hotspot = cursor_hotspot(cursor);
        cursor.sdl = SDL_CreateColorCursor(surface, hotspot.x, hotspot.y);
        SDL_FreeSurface(surface);
    }
    return cursor.sdl;
}

SDL_DisplayMode display_mode(HWND window)
{
    SDL_DisplayMode mode{};
    // Returns an all-zero mode when video cannot start.
    if (!video_start()) return mode;
    int display = 0;
    if (auto entry = window_find(window); entry && entry->sdl)
        display = std::max(0, SDL_GetWindowDisplayIndex(entry->sdl));
    SDL_GetDesktopDisplayMode(display, &mode);
    return mode;
}

// Fills a rectangle of an OpenGL window with a context of its own that lives for the fill,
// leaving the context the caller had current as it was.
void fill_gl_window(SDL_Window* window, const RECT& rect, POINT client_size, COLORREF color)
{
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    using Scissor = void (*)(int, int, int, int);
    using Toggle = void (*)(unsigned);
    constexpr unsigned k_color_buffer_bit = 0x4000;
    constexpr unsigned k_scissor_test = 0x0C11;

    // The caller's window and context are saved because making a new context changes which one is
    // current.
    SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return;
    // The GL entry points are looked up at run time; if any is missing, nothing is drawn, but the
    // context is still deleted.
    auto clear_color = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    auto scissor = reinterpret_cast<Scissor>(SDL_GL_GetProcAddress("glScissor"));
    auto enable = reinterpret_cast<Toggle>(SDL_GL_GetProcAddress("glEnable"));
    auto disable = reinterpret_cast<Toggle>(SDL_GL_GetProcAddress("glDisable"));
    if (clear_color && clear && scissor && enable && disable) {
        enable(k_scissor_test);
        // GL counts rows from the bottom: with a client height of 480 and a rect from top 10 to
        // bottom 50, the scissor starts at y 430 and is 40 high.
        scissor(rect.left, client_size.y - rect.bottom, rect.right - rect.left, rect.bottom - rect.top);
        // COLORREF keeps red in the low byte, then green, then blue.
        clear_color((color & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, ((color >> 16) & 0xFF) / 255.0f,
                    1.0f);
        clear(k_color_buffer_bit);
        disable(k_scissor_test);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    // The previous context is restored only if one was current; otherwise none is left current.
    if (previous) SDL_GL_MakeCurrent(previous_window, previous);
}

} // namespace

// ---- Shared with the other sources of the window layer --------------------------------------

void cursor_apply()
{
    // Off the video thread the change is only recorded; the flag stays set for the next call made
    // on the video thread.
    if (!video_thread_is_current()) {
        g_cursor_dirty = true;
        return;
    }
    // Clearing the flag makes repeated calls do nothing until the cursor or count changes again.
    if (!g_cursor_dirty.exchange(false)) return;
    HCURSOR cursor = g_cursor;
    // A driver that cannot make the image keeps its own arrow; the cursor still shows or hides.
    if (SDL_Cursor* image = cursor ? host_cursor(*cursor) : nullptr) SDL_SetCursor(image);
    // The cursor shows only while the count is 0 or more and a cursor is set, so
    // SetCursor(nullptr) hides it.
    SDL_ShowCursor(g_cursor_count >= 0 && cursor ? SDL_ENABLE : SDL_DISABLE);
}

HICON icon_arrow()
{
    return &g_system_cursors[0].cursor;
}

bool icon_pixels(HICON icon, int& width, int& height, const std::uint32_t*& argb)
{
    // System cursors have no pixels, so they report false here.
    if (!icon || !valid_icon(icon) || icon->argb.empty()) return false;
    width = icon->width;
    height = icon->height;
    argb = icon->argb.data();
    return true;
}

bool brush_is_hollow(HBRUSH brush)
{
    return brush && brush->hollow;
}

// ---- Cursor and icons -----------------------------------------------------------------------

int ShowCursor(BOOL show)
{
    // Returns the new count: starting from 0, ShowCursor(FALSE) returns -1 and hides the cursor,
    // and a later ShowCursor(TRUE) returns 0 and shows it again.
    int count = show ? ++g_cursor_count : --g_cursor_count;
    g_cursor_dirty = true;
    cursor_apply();
    return count;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    // An unknown cursor sets the error, changes nothing and returns the cursor already set.
    if (cursor && !valid_icon(cursor)) return win_fail(ERROR_INVALID_PARAMETER), g_cursor.load();
    HCURSOR previous = g_cursor.exchange(cursor);
    g_cursor_dirty = true;
    cursor_apply();
    return previous;
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name)
{
    if (!IS_INTRESOURCE(name)) return win_fail(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
    auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    // A null instance searches only the system cursors; any other instance searches the cursors
    // registered by resource_add_cursor.
    if (!instance) {
        for (SystemCursor& entry : g_system_cursors)
            if (id == entry.id) return &entry.cursor;
        return win_fail(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
    }
    std::lock_guard lock(g_gdi_lock);
    auto found = g_program_cursors.find(id);
    if (found == g_program_cursors.end()) return win_fail(ERROR_RESOURCE_NAME_NOT_FOUND), nullptr;
    return found->second;
}

void resource_add_cursor(WORD id, IconImage image, POINT hotspot)
{
    // An image whose pixel count does not equal width times height is ignored.
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return;
    // The hotspot is kept inside the image: a 32x32 cursor with hotspot (40, -2) gets (31, 0).
    hotspot.x = std::clamp<LONG>(hotspot.x, 0, image.width - 1);
    hotspot.y = std::clamp<LONG>(hotspot.y, 0, image.height - 1);
    std::lock_guard lock(g_gdi_lock);
    // Handles given out stay valid; only later loads see the new image.
    g_icons.push_back(std::make_unique<IconTag>(IconTag{image.width, image.height, std::move(image.argb)}));
    g_program_cursors[id] = g_icons.back().get();
    g_cursor_hotspots[g_icons.back().get()] = hotspot;
}

HICON LoadIconA(HINSTANCE instance, const char* name)
{
    // Loads at the standard icon size METRIC_ICON.
    return load_icon(instance, name, METRIC_ICON, METRIC_ICON, false);
}

HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int width, int height, UINT flags)
{
    if (type != IMAGE_ICON) return win_fail(ERROR_RESOURCE_TYPE_NOT_FOUND), nullptr;
    if (width < 0 || height < 0) return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    // A zero width or height without LR_DEFAULTSIZE uses the first image's own size for both
    // sides, so (0, 16) ignores the 16. With the flag, zeros become METRIC_ICON.
    bool own_size = (width == 0 || height == 0) && !(flags & LR_DEFAULTSIZE);
    if (width == 0) width = METRIC_ICON;
    if (height == 0) height = METRIC_ICON;
    return load_icon(instance, name, width, height, own_size);
}

void resource_add_icon(WORD id, std::vector<IconImage> images)
{
    // Drops images whose pixel count does not match their size.
    std::erase_if(images, [](const IconImage& image) {
        return image.width <= 0 || image.height <= 0 ||
               image.argb.size() !=
                   static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    });
    std::lock_guard lock(g_gdi_lock);
    // Handles given out stay valid; only later loads see the new images.
    std::erase_if(g_icon_cache, [id](const auto& entry) { return std::get<0>(entry.first) == id; });
    // An id left without images is removed, which keeps best_image from ever seeing an empty list.
    if (images.empty())
        g_icon_resources.erase(id);
    else
        g_icon_resources[id] = std::move(images);
}

// ---- Brushes, device contexts and painting --------------------------------------------------

HGDIOBJ GetStockObject(int index)
{
    // Only the six brush indices of g_stock_brushes are served; any other index gives null.
    if (index < 0 || index >= static_cast<int>(std::size(g_stock_brushes))) return nullptr;
    return &g_stock_brushes[index];
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = new BrushTag{color & 0xFFFFFF, false};
    std::lock_guard lock(g_gdi_lock);
    g_brushes.insert(brush);
    return brush;
}

namespace {

} // namespace

// COLORREF (0x00BBGGRR) as a pixel of a view (0xAARRGGBB).
std::uint32_t gdi_pixel_of(COLORREF color)
{
    // Swaps red and blue and sets full alpha: RGB(0x12, 0x34, 0x56), which is 0x00563412, becomes
    // 0xFF123456.
    return 0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

namespace {

bool masks_are_bgra(const BITMAPINFO& info)
{
    const auto* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(&info) + 40);
    // Only masks that match the usual 32-bit BI_RGB layout are accepted, so both compressions
    // share one pixel format.
    return masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
}

bool dib_form_supported(const BITMAPINFO& info)
{
    const BITMAPINFOHEADER& header = info.bmiHeader;
    if (header.biSize != sizeof(BITMAPINFOHEADER) && header.biSize != sizeof(BITMAPV4HEADER)) return false;
    // Only 32 bits per pixel and one plane; the height may be negative, which marks a top-down
    // bitmap.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1 || header.biBitCount != 32)
        return false;
    // Each side is capped at 16384, which bounds a buffer at 16384 × 16384 × 4 bytes, or 1 GiB.
    if (header.biWidth > 16384 || header.biHeight > 16384 || header.biHeight < -16384) return false;
    if (header.biCompression == BI_RGB) return true;
    return header.biCompression == BI_BITFIELDS && masks_are_bgra(info);
}

// Clips a copy of width x height from (sx, sy) to (dx, dy) to both views; false when nothing is left.
bool clip_copy(const PixelView& dest, const PixelView& source, int& dx, int& dy, int& sx, int& sy, int& width,
               int& height)
{
    auto clip_start = [&](int& d, int& s, int& length) {
        // Skips whatever lies before 0 in either view: dx -3, sx 5 and width 10 give skip 3, so dx
        // 0, sx 8 and width 7.
        int skip = std::max({0, -d, -s});
        d += skip;
        s += skip;
        length -= skip;
    };
    clip_start(dx, sx, width);
    clip_start(dy, sy, height);
    // Then trims the far side to what is left in both views; a result of 0 or less means there is
    // nothing to copy.
    width = std::min({width, dest.width - dx, source.width - sx});
    height = std::min({height, dest.height - dy, source.height - sy});
    return width > 0 && height > 0;
}

} // namespace

bool gdi_pixels_of(HDC dc, PixelView& view)
{
    if (!valid_context(dc)) return false;
    // A window context takes its pixels from the window layer, without this file's lock.
    if (dc->window) return ui_client_pixels(dc->window, view);
    std::lock_guard lock(g_gdi_lock);
    // A context holding no bitmap or the stock bitmap has no pixels to give.
    if (!dc->bitmap || dc->bitmap == &g_stock_bitmap) return false;
    BitmapTag& bitmap = *dc->bitmap;
    view.width = bitmap.width;
    view.height = bitmap.height;
    // A bottom-up bitmap gets a negative stride, and pixels points at its last stored row so that
    // row 0 is the top: width 10 and height 4 start at offset 30 with stride -10.
    view.stride = bitmap.top_down ? bitmap.width : -bitmap.width;
    view.pixels =
        bitmap.pixels.data() + (bitmap.top_down ? 0 : std::size_t(bitmap.height - 1) * bitmap.width);
    return true;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Only DIB_RGB_COLORS without a file-mapping section, in a form dib_form_supported accepts.
    if (!info || usage != DIB_RGB_COLORS || section || !dib_form_supported(*info))
        return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    auto bitmap = new BitmapTag;
    bitmap->width = info->bmiHeader.biWidth;
    bitmap->height = std::abs(info->bmiHeader.biHeight);
    bitmap->top_down = info->bmiHeader.biHeight < 0;
    bitmap->pixels.assign(std::size_t(bitmap->width) * bitmap->height, 0);
    // The pointer handed out stays valid until DeleteObject, since the vector is never resized
    // after this.
    if (bits) *bits = bitmap->pixels.data();
    std::lock_guard lock(g_gdi_lock);
    g_bitmaps.insert(bitmap);
    return bitmap;
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap)
{
    std::lock_guard lock(g_gdi_lock);
    bool known = bitmap == &g_stock_bitmap || g_bitmaps.count(bitmap);
    // Only screen and memory contexts take bitmaps; window contexts are refused.
    if (!g_contexts.count(dc) || dc->window || !known) return win_fail(ERROR_INVALID_HANDLE), nullptr;
    HBITMAP previous = dc->bitmap;
    if (previous) --previous->selected;
    dc->bitmap = bitmap;
    ++bitmap->selected;
    return previous;
}

BOOL DeleteObject(HBITMAP bitmap)
{
    // Deleting the stock bitmap is a successful no-op.
    if (bitmap == &g_stock_bitmap) return TRUE;
    std::lock_guard lock(g_gdi_lock);
    if (!g_bitmaps.count(bitmap) || bitmap->selected) return win_fail(ERROR_INVALID_HANDLE);
    g_bitmaps.erase(bitmap);
    delete bitmap;
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop)
{
    if (rop != SRCCOPY || !valid_context(dest) || !valid_context(source))
        return win_fail(ERROR_INVALID_PARAMETER);
    PixelView to, from;
    // A context without pixels, such as one holding the stock bitmap, still succeeds with nothing
    // copied.
    if (!gdi_pixels_of(dest, to) || !gdi_pixels_of(source, from)) return TRUE;
    if (!clip_copy(to, from, x, y, source_x, source_y, width, height)) return TRUE;
    for (int row = 0; row < height; ++row)
        std::memmove(to.row(y + row) + x, from.row(source_y + row) + source_x, std::size_t(width) * 4);
    // Only a copy onto a window marks the context as drawn.
    dest->drew = dest->window != nullptr;
    return TRUE;
}

int SetBkMode(HDC dc, int mode)
{
    if (!valid_context(dc) || (mode != TRANSPARENT && mode != OPAQUE))
        return win_fail(ERROR_INVALID_PARAMETER);
    // Returns the previous mode.
    return std::exchange(dc->background_mode, mode);
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    if (!valid_context(dc)) return win_fail(ERROR_INVALID_PARAMETER);
    return std::exchange(dc->text_color, color & 0xFFFFFF);
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    if (!valid_context(dc)) return win_fail(ERROR_INVALID_PARAMETER);
    return std::exchange(dc->background_color, color & 0xFFFFFF);
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data)
{
    if (transform || !data || size < sizeof(RGNDATAHEADER)) return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    const RGNDATAHEADER& header = data->rdh;
    // The size is computed in 64 bits so a huge nCount cannot wrap around; three rectangles need
    // the header plus three RECTs.
    std::uint64_t needed = sizeof(RGNDATAHEADER) + std::uint64_t{header.nCount} * sizeof(RECT);
    if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES || needed > size)
        return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    auto region = new RegionTag;
    region->rectangles.resize(header.nCount);
    std::memcpy(region->rectangles.data(), data->Buffer, header.nCount * sizeof(RECT));
    std::lock_guard lock(g_gdi_lock);
    g_regions.insert(region);
    return region;
}

BOOL DeleteObject(HRGN region)
{
    std::lock_guard lock(g_gdi_lock);
    if (!g_regions.erase(region)) return win_fail(ERROR_INVALID_HANDLE);
    delete region;
    return TRUE;
}

int SetWindowRgn(HWND window, HRGN region, BOOL)
{
    if (!window_find(window)) return win_fail(ERROR_INVALID_WINDOW_HANDLE);
    std::vector<RECT> rectangles;
    if (region) {
        std::lock_guard lock(g_gdi_lock);
        // The region is consumed: after success its handle is gone and must not be deleted. A null
        // region passes an empty list.
        if (!g_regions.erase(region)) return win_fail(ERROR_INVALID_HANDLE);
        rectangles = std::move(region->rectangles);
        delete region;
    }
    ui_set_region(window, std::move(rectangles));
    return TRUE;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (is_stock(object)) return TRUE;
    std::lock_guard lock(g_gdi_lock);
    // Only brushes from CreateSolidBrush are deleted here; pens, bitmaps and regions have their
    // own overloads.
    if (!g_brushes.erase(object)) return win_fail(ERROR_INVALID_HANDLE);
    delete object;
    return TRUE;
}

HDC GetDC(HWND window)
{
    // A null window is allowed and gives a screen context.
    if (window && !window_find(window)) return win_fail(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    return new_context(window);
}

int ReleaseDC(HWND, HDC dc)
{
    // Font state for the context is dropped before the context is freed, outside this file's lock.
    font_forget_context(dc);
    std::lock_guard lock(g_gdi_lock);
    // An unknown context returns 0 without setting an error.
    if (!g_contexts.erase(dc)) return 0;
    // Selection counts are released so the bitmap and pen can be deleted once no context holds
    // them.
    if (dc->bitmap) --dc->bitmap->selected;
    if (dc->pen) --dc->pen->selected;
    // What was drawn on a window the stand-in draws shows at its next frame.
    if (dc->drew) ui_request_frame(dc->window);
    delete dc;
    return 1;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (!valid_context(dc)) return 0;
    SDL_DisplayMode mode = display_mode(dc->window);
    switch (index) {
    case HORZRES:
        return mode.w;
    case VERTRES:
        return mode.h;
    case BITSPIXEL:
        if (int seamed = g_seam_bits) return seamed;
        // Bits are derived from bytes per pixel, so 4 bytes gives 32; an unknown format gives 0.
        return mode.format ? static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8 : 0;
    case PLANES:
        return 1;
    case VREFRESH:
        return mode.refresh_rate;
    case LOGPIXELSX:
    case LOGPIXELSY: {
        if (int seamed = g_seam_dpi) return seamed;
        float horizontal = 0, vertical = 0;
        // Reads the DPI of display 0 and rounds it, so 143.7 gives 144; 96 is returned if the
        // query fails.
        if (SDL_GetDisplayDPI(0, nullptr, &horizontal, &vertical) != 0) return 96;
        return static_cast<int>(std::lround(index == LOGPIXELSX ? horizontal : vertical));
    }
    default:
        return 0;
    }
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!valid_context(dc) || !rect || !valid_brush(brush)) return win_fail(ERROR_INVALID_PARAMETER);
    // A hollow brush succeeds without drawing or logging.
    if (brush->hollow) return TRUE;
    char line[96];
    std::snprintf(line, sizeof line, "FillRect %ld,%ld,%ld,%ld #%06X", static_cast<long>(rect->left),
                  static_cast<long>(rect->top), static_cast<long>(rect->right),
                  static_cast<long>(rect->bottom), static_cast<unsigned>(brush->color));
    // Logs, for example, "FillRect 0,0,640,480 #FFFFFF" with the raw COLORREF in hex.
    seam_log_add(line);
    PixelView surface;
    // A window with a pixel surface gets a software fill. Otherwise, on the video thread with GL,
    // an OpenGL window is filled directly and presented. In every other case nothing is drawn, yet
    // the call succeeds.
    if (dc->window && ui_client_pixels(dc->window, surface)) {
        gdi_fill(surface, *rect, gdi_pixel_of(brush->color));
        dc->drew = true;
        return TRUE;
    }
    auto window = window_find(dc->window);
    if (window && window->sdl && video_has_gl() && video_thread_is_current())
        fill_gl_window(window->sdl, *rect, window_client_size(*window), brush->color);
    return TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    auto window = window_find(handle);
    // Only the thread that owns the window may paint it.
    if (!window || window->thread_id != GetCurrentThreadId())
        return win_fail(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    if (!paint) return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    bool erase = window->needs_erase;
    // Both flags are cleared before WM_ERASEBKGND is sent.
    window->needs_paint = window->needs_erase = false;
    ui_note_painting(handle);
    *paint = {};
    paint->hdc = new_context(handle);
    POINT size = window_client_size(*window);
    // The paint rectangle is always the whole client area.
    paint->rcPaint = {0, 0, size.x, size.y};
    // fErase is TRUE only when an erase was pending and the handler returned zero.
    paint->fErase = erase && !SendMessageA(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0);
    return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint)
{
    if (!paint) return win_fail(ERROR_INVALID_PARAMETER);
    // The context is released and a frame requested whether or not anything was drawn.
    ReleaseDC(handle, paint->hdc);
    ui_request_frame(handle);
    return TRUE;
}

// ---- System metrics and parameters ----------------------------------------------------------

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        // Screen size comes from the display mode found for a null window.
        return display_mode(nullptr).w;
    case SM_CYSCREEN:
        return display_mode(nullptr).h;
    case SM_CYCAPTION:
        return METRIC_CAPTION;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return METRIC_BORDER;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return METRIC_FIXED_FRAME;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
        return METRIC_SIZE_FRAME;
    case SM_CYMENU:
        return METRIC_MENU;
    case SM_CXICON:
    case SM_CYICON:
        return METRIC_ICON;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return METRIC_SMALL_ICON;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_SWAPBUTTON:
        return 0;
    default:
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, void* param, UINT)
{
    switch (action) {
    case SPI_GETFOREGROUNDLOCKTIMEOUT:
        if (!param) return win_fail(ERROR_INVALID_PARAMETER);
        *static_cast<DWORD*>(param) = g_foreground_lock_timeout;
        return TRUE;
    case SPI_SETFOREGROUNDLOCKTIMEOUT:
        // The new timeout is carried in the pointer value itself, not through it.
        g_foreground_lock_timeout = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(param));
        return TRUE;
    default:
        return win_fail(ERROR_INVALID_PARAMETER);
    }
}

bool seam_host_cursor_visible()
{
    // SDL_QUERY reads the state without changing it.
    return video_started() && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

bool gdi_text_state(HDC dc, GdiTextState& state)
{
    if (!valid_context(dc)) return false;
    state = {dc->text_color, dc->background_color, dc->background_mode};
    return true;
}

bool gdi_brush_color(HBRUSH brush, COLORREF& color)
{
    if (!valid_brush(brush) || brush->hollow) return false;
    color = brush->color;
    return true;
}

void gdi_fill(const PixelView& view, const RECT& rect, std::uint32_t pixel)
{
    // right and bottom are exclusive and the rect is clipped to the view: {0, 0, 2, 2} fills 4
    // pixels, and a negative left starts at column 0.
    for (LONG y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, view.height); ++y)
        for (LONG x = std::max<LONG>(rect.left, 0); x < std::min<LONG>(rect.right, view.width); ++x)
            view.row(y)[x] = pixel;
}

void gdi_note_drawn(HDC dc)
{
    std::lock_guard lock(g_gdi_lock);
    // A context that has already been released is ignored.
    if (g_contexts.count(dc)) dc->drew = dc->window != nullptr;
}

// ---- Pens and lines -------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Only solid and null pens of width 0 or 1 are made.
    if ((style != PS_SOLID && style != PS_NULL) || width < 0 || width > 1)
        return win_fail(ERROR_INVALID_PARAMETER), nullptr;
    auto pen = new PenTag{style, color & 0xFFFFFF};
    std::lock_guard lock(g_gdi_lock);
    g_pens.insert(pen);
    return pen;
}

HPEN SelectObject(HDC dc, HPEN pen)
{
    std::lock_guard lock(g_gdi_lock);
    if (!g_contexts.count(dc) || (pen != &g_black_pen && !g_pens.count(pen)))
        return win_fail(ERROR_INVALID_HANDLE), nullptr;
    // A null pen means the black pen, and the selection counts move from it to the new pen.
    HPEN previous = dc->pen ? dc->pen : &g_black_pen;
    --previous->selected;
    dc->pen = pen;
    ++pen->selected;
    return previous;
}

HBRUSH SelectObject(HDC dc, HBRUSH brush)
{
    // Brushes keep no selection count, unlike pens and bitmaps.
    if (!valid_brush(brush)) return win_fail(ERROR_INVALID_HANDLE), nullptr;
    std::lock_guard lock(g_gdi_lock);
    if (!g_contexts.count(dc)) return win_fail(ERROR_INVALID_HANDLE), nullptr;
    HBRUSH previous = dc->brush ? dc->brush : &g_stock_brushes[WHITE_BRUSH];
    dc->brush = brush;
    return previous;
}

BOOL DeleteObject(HPEN pen)
{
    std::lock_guard lock(g_gdi_lock);
    if (!g_pens.count(pen) || pen->selected > 0) return win_fail(ERROR_INVALID_HANDLE);
    g_pens.erase(pen);
    delete pen;
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    if (!valid_context(dc)) return win_fail(ERROR_INVALID_HANDLE);
    if (previous) *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    if (!valid_context(dc)) return win_fail(ERROR_INVALID_HANDLE);
    // The current point moves to the end first, so it advances even when nothing is drawn.
    POINT from = std::exchange(dc->position, POINT{x, y});
    const PenTag& pen = dc->pen ? *dc->pen : g_black_pen;
    PixelView view;
    if (pen.style == PS_NULL || !gdi_pixels_of(dc, view)) return TRUE;
    std::uint32_t pixel = gdi_pixel_of(pen.color);
    // Bresenham's steps from the start, stopping before the end point.
    int dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
    int step_x = from.x < x ? 1 : -1, step_y = from.y < y ? 1 : -1;
    int error = dx + dy;
    for (POINT at = from; at.x != x || at.y != y;) {
        // Points outside the view are skipped one by one, while the walk goes on.
        if (at.x >= 0 && at.y >= 0 && at.x < view.width && at.y < view.height) view.row(at.y)[at.x] = pixel;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.x += step_x;
        }
        if (twice <= dx) {
            error += dx;
            at.y += step_y;
        }
    }
    // Marks a window context as drawn so ReleaseDC requests a frame.
    gdi_note_drawn(dc);
    return TRUE;
}

DWORD GetSysColor(int index)
{
    switch (index) {
    case COLOR_MENU:
    case COLOR_3DFACE:
        return RGB(240, 240, 240);
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    default:
        return RGB(0, 0, 0);
    }
}

void seam_set_display_dpi(int dpi)
{
    // 0 goes back to the host's value.
    g_seam_dpi = dpi;
}

void seam_set_display_bits(int bits)
{
    g_seam_bits = bits;
}
