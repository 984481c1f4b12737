// Layered and shaped windows. A layered window shows the image UpdateLayeredWindow gave it through
// a software SDL renderer of its own (no second GL context, the same pixels on every driver). The
// host windows have no per-pixel translucency: a pixel belongs to the window when its alpha is
// 128 or more, and what lies outside the shape is drawn black. Where the video driver has shaped
// windows (X11) the host takes the shape, so only its pixels show and take the mouse; elsewhere
// the host is the full rectangle and a press outside the shape is not the window's.
#include "platform/impl/win_handles.h"
#include "platform/impl/window_internal.h"
#include "platform/impl/window_seams.h"
#include "platform/ui/ui_internal.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t k_opaque_black = 0xFF000000;
constexpr std::uint32_t k_alpha_cut = 128;
// SDL keeps a shaped window here until it has a shape, and again after each resize.
constexpr int k_parked = -1000;

// Set once SDL made no shaped window: the video driver has none, so none is asked for again.
std::atomic<bool> g_no_host_shapes{false};

struct Drawn {
    WindowImage image;
    WindowShape shape;
    std::vector<RECT> region; // the window region's rectangles (window coordinates); none: no region
    WindowShape host_shape;   // the mask the host window took last, client coordinates
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int presents = 0; // the image handed to the host

    ~Drawn() { release_renderer(); }

    void release_renderer()
    {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        texture = nullptr;
        renderer = nullptr;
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
    ++drawn.presents;
}

// The client area's part of the window's shape, as the host of that size takes it: all inside
// without a shape, outside beyond its rectangle.
WindowShape host_mask(const WindowShape& shape, POINT client_in_window, int width, int height)
{
    WindowShape mask{width, height, std::vector<std::uint8_t>(std::size_t(width) * height, shape.width == 0)};
    if (shape.width == 0) return mask;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int at_x = x + client_in_window.x, at_y = y + client_in_window.y;
            if (at_x >= 0 && at_y >= 0 && at_x < shape.width && at_y < shape.height)
                mask.inside[std::size_t(y) * width + x] =
                    shape.inside[std::size_t(at_y) * shape.width + at_x];
        }
    return mask;
}

bool set_host_shape(SDL_Window* host, const WindowShape& mask)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, mask.width, mask.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    for (int y = 0; y < mask.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch);
        for (int x = 0; x < mask.width; ++x)
            row[x] = mask.inside[std::size_t(y) * mask.width + x] ? k_opaque_black : 0;
    }
    SDL_WindowShapeMode mode{};
    mode.mode = ShapeModeBinarizeAlpha;
    mode.parameters.binarizationCutoff = k_alpha_cut;
    bool taken = SDL_SetWindowShape(host, surface, &mode) == 0;
    SDL_FreeSurface(surface);
    return taken;
}

// Where the window's client area lies in its window rectangle.
POINT client_in_window(const Window& window)
{
    RECT placed{};
    GetWindowRect(window.hwnd, &placed);
    POINT origin = window_client_origin(window);
    return {origin.x - placed.left, origin.y - placed.top};
}

bool blend_is_per_pixel_alpha(const BLENDFUNCTION* blend)
{
    return blend && blend->BlendOp == AC_SRC_OVER && blend->BlendFlags == 0 &&
           blend->SourceConstantAlpha == 255 && blend->AlphaFormat == AC_SRC_ALPHA;
}

// The shape of a region at a window size: the platform clips a region by the window's rectangle only,
// so a window that grows shows more of its region.
WindowShape region_shape(const std::vector<RECT>& rectangles, int width, int height)
{
    WindowShape shape{width, height, std::vector<std::uint8_t>(std::size_t(width) * height, 0)};
    for (const RECT& rect : rectangles)
        for (LONG y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, height); ++y)
            for (LONG x = std::max<LONG>(rect.left, 0); x < std::min<LONG>(rect.right, width); ++x)
                shape.inside[std::size_t(y) * width + x] = 1;
    return shape;
}

// Draws a region's shape again when the window's size changed since it was drawn.
void fit_region(HWND handle)
{
    RECT placed{};
    if (!GetWindowRect(handle, &placed)) return;
    const int width = placed.right - placed.left, height = placed.bottom - placed.top;
    std::lock_guard lock(g_drawn_lock);
    auto found = g_drawn.find(handle);
    if (found == g_drawn.end() || found->second->region.empty()) return;
    WindowShape& shape = found->second->shape;
    if (shape.width != width || shape.height != height)
        shape = region_shape(found->second->region, width, height);
}

} // namespace

// ---- Shared with the rest of the platform ---------------------------------------------------

SDL_Window* ui_create_shaped_host(const char* title, int x, int y, int width, int height, std::uint32_t flags)
{
    if (g_no_host_shapes) return nullptr;
    if (SDL_WINDOWPOS_ISUNDEFINED(x) || SDL_WINDOWPOS_ISUNDEFINED(y)) {
        SDL_Rect display{};
        SDL_GetDisplayBounds(0, &display);
        x = display.x;
        y = display.y;
    }
    SDL_Window* host = SDL_CreateShapedWindow(title, x, y, width, height, flags);
    if (!host) {
        g_no_host_shapes = true;
        return nullptr;
    }
    if (!set_host_shape(host, host_mask({}, {}, width, height))) {
        SDL_DestroyWindow(host);
        return nullptr;
    }
    // SDL puts the window back from where it kept it only when neither coordinate is 0.
    SDL_SetWindowPosition(host, x, y);
    return host;
}

void ui_shape_host(HWND handle)
{
    auto window = window_find(handle);
    if (!window || !window->sdl || window->iconic || !video_thread_is_current()) return;
    fit_region(handle);
    if (!(window->ex_style & WS_EX_LAYERED) && ui_drawn_top(handle) != handle) return;
    POINT client = client_in_window(*window);
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    bool shaped = SDL_IsShapedWindow(window->sdl);
    WindowShape mask;
    {
        std::lock_guard lock(g_drawn_lock);
        auto found = g_drawn.find(handle);
        bool has_shape = found != g_drawn.end() && found->second->shape.width > 0;
        if (!has_shape && !shaped) return;
        mask = host_mask(has_shape ? found->second->shape : WindowShape{}, client, width, height);
        if (found != g_drawn.end() && found->second->host_shape.width == mask.width &&
            found->second->host_shape.inside == mask.inside)
            return;
        if (!shaped) {
            if (g_no_host_shapes) return;
            // The renderer belongs to the host about to be replaced.
            if (found != g_drawn.end()) found->second->release_renderer();
        }
    }
    if (!shaped && !window_remake_host_shaped(window)) return;
    if (!set_host_shape(window->sdl, mask)) return;
    POINT origin = window_client_origin(*window);
    SDL_SetWindowPosition(window->sdl, origin.x, origin.y);
    std::lock_guard lock(g_drawn_lock);
    drawn_of(handle).host_shape = std::move(mask);
}

bool ui_host_parked(SDL_Window* host, int x, int y)
{
    return x == k_parked && y == k_parked && SDL_IsShapedWindow(host);
}

bool ui_shape_holds(HWND handle, POINT client)
{
    auto window = window_find(handle);
    if (!window) return false;
    fit_region(handle);
    POINT offset = client_in_window(*window);
    int x = client.x + offset.x, y = client.y + offset.y;
    std::lock_guard lock(g_drawn_lock);
    auto found = g_drawn.find(handle);
    if (found == g_drawn.end() || found->second->shape.width == 0) return true;
    const WindowShape& shape = found->second->shape;
    return x >= 0 && y >= 0 && x < shape.width && y < shape.height &&
           shape.inside[std::size_t(y) * shape.width + x];
}

void ui_layered_show(HWND handle, const PixelView& source)
{
    auto window = window_find(handle);
    if (!window) return;
    {
        std::lock_guard lock(g_drawn_lock);
        Drawn& drawn = drawn_of(handle);
        WindowImage& image = drawn.image;
        WindowShape& shape = drawn.shape;
        drawn.region.clear(); // a layered window's image is its shape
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
    }
    ui_shape_host(handle);
    if (!window->sdl || !video_thread_is_current()) return;
    std::lock_guard lock(g_drawn_lock);
    present(drawn_of(handle), window->sdl);
}

void ui_layered_expose(HWND handle)
{
    auto window = window_find(handle);
    if (!window || !window->sdl || !video_thread_is_current()) return;
    std::lock_guard lock(g_drawn_lock);
    auto found = g_drawn.find(handle);
    if (found == g_drawn.end() || found->second->image.width == 0) return;
    present(*found->second, window->sdl);
}

int seam_layered_presents(HWND handle)
{
    std::lock_guard lock(g_drawn_lock);
    auto found = g_drawn.find(handle);
    return found == g_drawn.end() ? 0 : found->second->presents;
}

void ui_set_region(HWND handle, std::vector<RECT> rectangles)
{
    RECT placed{};
    if (!GetWindowRect(handle, &placed)) return;
    {
        std::lock_guard lock(g_drawn_lock);
        Drawn& drawn = drawn_of(handle);
        drawn.shape = rectangles.empty()
                          ? WindowShape{}
                          : region_shape(rectangles, placed.right - placed.left, placed.bottom - placed.top);
        drawn.region = std::move(rectangles);
    }
    ui_shape_host(handle);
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
    fit_region(window);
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

bool seam_host_shape(HWND window, WindowShape& mask)
{
    return copy_part(window, &Drawn::host_shape, mask);
}
