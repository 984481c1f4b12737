// Flat shapes for the writers that draw their art: a shape is the signed distance of a point from
// its edge (negative inside), so a writer may test a pixel against it or smooth its edge.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

using Shape = std::function<float(float x, float y)>;

inline Shape circle(float cx, float cy, float r)
{
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// A segment with round ends.
inline Shape capsule(float x0, float y0, float x1, float y1, float r)
{
    return [=](float x, float y) {
        float dx = x1 - x0, dy = y1 - y0;
        float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - x0 - t * dx, y - y0 - t * dy) - r;
    };
}
