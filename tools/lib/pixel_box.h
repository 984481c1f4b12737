// A rectangle of texels for the image writers that draw flat shapes: what lies inside, and its
// one-texel rim.
#pragma once

#include <cstdint>

struct PixelBox {
    std::uint32_t x, y, width, height;
    bool contains(std::uint32_t px, std::uint32_t py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool rim(std::uint32_t px, std::uint32_t py) const
    {
        return px == x || py == y || px + 1 == x + width || py + 1 == y + height;
    }
};
