// What the rest of the platform (the window model, the event pump, GDI) asks of the windows the
// stand-in draws itself: pixel views of bitmaps and client surfaces, layered images and shapes.
// Not for use outside src/platform.
#pragma once

#include "platform/win_window.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels 0xAARRGGBB (bytes B, G, R, A) of a bitmap or surface; stride in pixels, negative for a
// bitmap stored bottom-up.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    std::uint32_t* row(int y) const { return pixels + y * stride; }
};

// ---- win_gdi.cpp ----
// The pixels a context draws into: a memory context's bitmap; false for other contexts.
bool gdi_pixels_of(HDC dc, PixelView& view);

// ---- ui_layered.cpp ----
// Shows a layered window's image (copied) and shapes the window by its alpha.
void ui_layered_show(HWND window, const PixelView& image);
// Keeps the window's region (window coordinates) as its shape; empty rectangles: no region.
void ui_set_region(HWND window, std::vector<RECT> rectangles);
// Forgets what the stand-in drew for a window that is being destroyed (before its host window goes).
void ui_forget_window(HWND window);
