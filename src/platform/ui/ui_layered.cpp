// Layered and shaped windows. A layered window shows the image UpdateLayeredWindow gave it through
// a software SDL renderer of its own (no second GL context, the same pixels on every driver). The
// host windows have no per-pixel translucency: a pixel belongs to the window when its alpha is
// 128 or more, and what lies outside the shape is drawn black.
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/impl/window_seams.h"
#include "platform/ui/ui_internal.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace {

constexpr std::uint32_t k_opaque_black = 0xFF000000;
constexpr std::uint32_t k_alpha_cut = 128;

struct Drawn {
    WindowImage image;
    WindowShape shape;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    ~Drawn()
    {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
    }
};

std::mutex g_drawn_lock;
std::map<HWND, std::unique_ptr<Drawn>> g_drawn; // g_drawn_lock

Drawn& drawn_of(HWND window)
{
    auto& entry = g_drawn[window];
    if (!entry) entry = std::make_unique<Drawn>();
    return *entry;
}

bool inside(std::uint32_t pixel)
{
    return pixel >> 24 >= k_alpha_cut;
}

void present(Drawn& drawn, SDL_Window* host)
{
    const WindowImage& image = drawn.image;
    if (!drawn.renderer) drawn.renderer = SDL_CreateRenderer(host, -1, SDL_RENDERER_SOFTWARE);
    if (!drawn.renderer) return;
    int width = 0, height = 0;
    if (drawn.texture) SDL_QueryTexture(drawn.texture, nullptr, nullptr, &width, &height);
    if (width != image.width || height != image.height) {
        if (drawn.texture) SDL_DestroyTexture(drawn.texture);
        drawn.texture = SDL_CreateTexture(drawn.renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
    }
    if (!drawn.texture) return;
    SDL_UpdateTexture(drawn.texture, nullptr, image.argb.data(), image.width * 4);
    SDL_RenderCopy(drawn.renderer, drawn.texture, nullptr, nullptr);
    SDL_RenderPresent(drawn.renderer);
}

bool blend_is_per_pixel_alpha(const BLENDFUNCTION* blend)
{
    return blend && blend->BlendOp == AC_SRC_OVER && blend->BlendFlags == 0 &&
           blend->SourceConstantAlpha == 255 && blend->AlphaFormat == AC_SRC_ALPHA;
}

} // namespace

// ---- Shared with the rest of the platform ---------------------------------------------------

void ui_layered_show(HWND handle, const PixelView& source)
{
    auto window = window_find(handle);
    if (!window) return;
    std::lock_guard lock(g_drawn_lock);
    Drawn& drawn = drawn_of(handle);
    WindowImage& image = drawn.image;
    WindowShape& shape = drawn.shape;
    image.width = shape.width = source.width;
    image.height = shape.height = source.height;
    image.argb.resize(std::size_t(source.width) * source.height);
    shape.inside.resize(image.argb.size());
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            std::uint32_t pixel = source.row(y)[x];
            std::size_t at = std::size_t(y) * source.width + x;
            shape.inside[at] = inside(pixel);
            image.argb[at] = inside(pixel) ? pixel | k_opaque_black : k_opaque_black;
        }
    if (window->sdl && video_thread_is_current()) present(drawn, window->sdl);
}

void ui_set_region(HWND handle, std::vector<RECT> rectangles)
{
    RECT placed{};
    if (!GetWindowRect(handle, &placed)) return;
    std::lock_guard lock(g_drawn_lock);
    WindowShape& shape = drawn_of(handle).shape;
    if (rectangles.empty()) {
        shape = {};
        return;
    }
    shape.width = placed.right - placed.left;
    shape.height = placed.bottom - placed.top;
    shape.inside.assign(std::size_t(shape.width) * shape.height, 0);
    for (const RECT& rect : rectangles)
        for (LONG y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, shape.height); ++y)
            for (LONG x = std::max<LONG>(rect.left, 0); x < std::min<LONG>(rect.right, shape.width); ++x)
                shape.inside[std::size_t(y) * shape.width + x] = 1;
}

void ui_forget_layered(HWND window)
{
    std::lock_guard lock(g_drawn_lock);
    g_drawn.erase(window);
}

// ---- Layered windows ------------------------------------------------------------------------

BOOL UpdateLayeredWindow(HWND handle, HDC, const POINT* dest_point, const SIZE* size, HDC source,
                         const POINT* source_point, COLORREF, const BLENDFUNCTION* blend, DWORD flags)
{
    auto window = window_find(handle);
    if (!window) return win_fail(ERROR_INVALID_WINDOW_HANDLE);
    PixelView bitmap;
    if (!(window->ex_style & WS_EX_LAYERED) || flags != ULW_ALPHA || !blend_is_per_pixel_alpha(blend) ||
        !gdi_pixels_of(source, bitmap))
        return win_fail(ERROR_INVALID_PARAMETER);
    POINT from = source_point ? *source_point : POINT{0, 0};
    RECT placed{};
    GetWindowRect(handle, &placed);
    SIZE shown = size ? *size : SIZE{placed.right - placed.left, placed.bottom - placed.top};
    if (from.x < 0 || from.y < 0 || shown.cx <= 0 || shown.cy <= 0 || from.x + shown.cx > bitmap.width ||
        from.y + shown.cy > bitmap.height)
        return win_fail(ERROR_INVALID_PARAMETER);
    POINT to = dest_point ? *dest_point : POINT{placed.left, placed.top};
    if (to.x != placed.left || to.y != placed.top || shown.cx != placed.right - placed.left ||
        shown.cy != placed.bottom - placed.top)
        SetWindowPos(handle, nullptr, to.x, to.y, shown.cx, shown.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    PixelView part{bitmap.row(from.y) + from.x, shown.cx, shown.cy, bitmap.stride};
    ui_layered_show(handle, part);
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND handle, COLORREF, BYTE, DWORD)
{
    auto window = window_find(handle);
    if (!window) return win_fail(ERROR_INVALID_WINDOW_HANDLE);
    return (window->ex_style & WS_EX_LAYERED) ? TRUE : win_fail(ERROR_INVALID_PARAMETER);
}

// ---- Seams ----------------------------------------------------------------------------------

namespace {

template <class Part> bool copy_part(HWND window, Part Drawn::*part, Part& out)
{
    std::lock_guard lock(g_drawn_lock);
    auto found = g_drawn.find(window);
    if (found == g_drawn.end() || (*found->second.*part).width == 0) return false;
    out = *found->second.*part;
    return true;
}

} // namespace

bool ui_window_shape(HWND window, WindowShape& shape)
{
    return copy_part(window, &Drawn::shape, shape);
}

bool seam_layered_image(HWND window, WindowImage& image)
{
    return copy_part(window, &Drawn::image, image);
}

bool seam_window_shape(HWND window, WindowShape& shape)
{
    return ui_window_shape(window, shape);
}
