/*
 * Builds collision meshes from triangles and serialises them as a QCO byte image: a header, one
 * record per triangle, then an octree of nodes whose leaves list triangle indices. The quad,
 * box-room and ramp helpers produce triangle lists, qco_octree splits their joint bounds into
 * octants, and qco_image pairs that tree with the list it indexes before qco_bytes writes both.
 * Node indices are positions in image.triangles, so that list must keep its order once the tree is
 * built.
 */
#include "lib/qco_writer.h"

#include "lib/archive_writer.h"
#include "lib/le_bytes.h"

#include <algorithm>
#include <cmath>

namespace {

QcoVec operator+(QcoVec a, QcoVec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
QcoVec operator-(QcoVec a, QcoVec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
QcoVec operator*(QcoVec a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
QcoVec cross(QcoVec a, QcoVec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(QcoVec a, QcoVec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void put_vec(std::vector<std::uint8_t>& out, QcoVec v)
{
    le_put_f32(out, v.x);
    le_put_f32(out, v.y);
    le_put_f32(out, v.z);
}

// Each record holds the three corners, the unit normal of cross(a - b, b - c), the plane offset
// -n·c (so n·p + offset is zero on the plane), the cross product's length (twice the area), the
// centroid, then the raw attribute bytes. For example, a=(0,0,0), b=(1,0,0), c=(1,0,1) gives cross
// (0,-1,0), length 1 and offset 0. A degenerate triangle of zero length gets the normal (0,1,0).
void put_triangle(std::vector<std::uint8_t>& out, const QcoTriangle& triangle)
{
    QcoVec cross_product = cross(triangle.a - triangle.b, triangle.b - triangle.c);
    float length = std::sqrt(dot(cross_product, cross_product));
    QcoVec normal = length > 0 ? cross_product * (1.0f / length) : QcoVec{0, 1, 0};
    put_vec(out, triangle.a);
    put_vec(out, triangle.b);
    put_vec(out, triangle.c);
    put_vec(out, normal);
    le_put_f32(out, -dot(normal, triangle.c));
    le_put_f32(out, length);
    put_vec(out, (triangle.a + triangle.b + triangle.c) * (1.0f / 3.0f));
    out.insert(out.end(), triangle.attributes.begin(), triangle.attributes.end());
}

// Writes min, max, the triangle count, a zero word, six zero bytes, a child-count byte, a zero
// byte, eight slot flags and the triangle indices, then the children depth-first. A non-negative
// child_count overrides children.size() in the count byte.
void put_node(std::vector<std::uint8_t>& out, const QcoNode& node)
{
    put_vec(out, node.min);
    put_vec(out, node.max);
    le_put_u32(out, static_cast<std::uint32_t>(node.triangles.size()));
    le_put_u32(out, 0);
    le_put_zeros(out, 6);
    le_put_u8(out,
              static_cast<std::uint8_t>(node.child_count >= 0 ? node.child_count : node.children.size()));
    le_put_u8(out, 0);
    // A child follows for each non-zero slot, in slot order.
    std::array<const QcoNode*, 8> by_slot{};
    for (std::size_t i = 0; i < node.children.size(); ++i)
        by_slot.at(i < node.slots.size() ? node.slots[i] : i) = &node.children[i];
    for (const QcoNode* child : by_slot)
        le_put_u32(out, child ? 1 : 0);
    for (std::uint32_t index : node.triangles)
        le_put_u32(out, index);
    for (const QcoNode* child : by_slot)
        if (child) put_node(out, *child);
}

struct Bounds {
    QcoVec min, max;
};

Bounds triangle_bounds(const QcoTriangle& t)
{
    return {
        {std::min({t.a.x, t.b.x, t.c.x}), std::min({t.a.y, t.b.y, t.c.y}), std::min({t.a.z, t.b.z, t.c.z})},
        {std::max({t.a.x, t.b.x, t.c.x}), std::max({t.a.y, t.b.y, t.c.y}), std::max({t.a.z, t.b.z, t.c.z})}};
}

// Inclusive on every axis, so a triangle lying on a shared octant face is counted in both
// neighbouring octants.
bool touches(const Bounds& a, const Bounds& b)
{
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

QcoNode build_node(std::span<const QcoTriangle> triangles, const Bounds& box,
                   std::vector<std::uint32_t> inside, int depth, std::size_t leaf_size)
{
    QcoNode node{box.min, box.max, {}, {}, {}, -1};
    // A node becomes a leaf when depth is used up or it holds at most leaf_size triangles; only
    // leaves keep triangle indices.
    if (depth == 0 || inside.size() <= leaf_size) {
        node.triangles = std::move(inside);
        return node;
    }
    QcoVec mid = (box.min + box.max) * 0.5f;
    // Bit 0 of octant picks the upper x half, bit 1 the upper y half and bit 2 the upper z half;
    // octant 5, for example, is upper x, lower y, upper z.
    for (int octant = 0; octant < 8; ++octant) {
        Bounds child{
            {octant & 1 ? mid.x : box.min.x, octant & 2 ? mid.y : box.min.y, octant & 4 ? mid.z : box.min.z},
            {octant & 1 ? box.max.x : mid.x, octant & 2 ? box.max.y : mid.y, octant & 4 ? box.max.z : mid.z}};
        std::vector<std::uint32_t> touching;
        for (std::uint32_t index : inside)
            if (touches(triangle_bounds(triangles[index]), child)) touching.push_back(index);
        // Octants that no triangle touches get no child, so children holds at most eight, in
        // octant order, and a triangle crossing octants appears in each.
        if (!touching.empty())
            node.children.push_back(build_node(triangles, child, std::move(touching), depth - 1, leaf_size));
    }
    return node;
}

} // namespace

// Produces 2 * cells * cells triangles, each cell split along its diagonal from (i, j) to (i + 1,
// j + 1); cells of zero or less gives none.
std::vector<QcoTriangle> qco_quad(QcoVec a, QcoVec b, QcoVec c, QcoVec d, int cells)
{
    // Bilinear in the corners: u runs from a toward b, v from a toward d.
    auto at = [&](int i, int j) {
        float u = static_cast<float>(i) / static_cast<float>(cells);
        float v = static_cast<float>(j) / static_cast<float>(cells);
        return a * ((1 - u) * (1 - v)) + b * (u * (1 - v)) + c * (u * v) + d * ((1 - u) * v);
    };
    std::vector<QcoTriangle> triangles;
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return triangles;
}

// Each of the six faces is a cells-by-cells quad, so the room has 12 * cells * cells triangles;
// with cells = 2 that is 48.
std::vector<QcoTriangle> qco_box_room(QcoVec m, QcoVec n, int cells)
{
    const QcoVec faces[6][4] = {
        {{m.x, m.y, m.z}, {m.x, m.y, n.z}, {n.x, m.y, n.z}, {n.x, m.y, m.z}}, // floor
        {{m.x, n.y, m.z}, {n.x, n.y, m.z}, {n.x, n.y, n.z}, {m.x, n.y, n.z}}, // ceiling
        {{m.x, m.y, m.z}, {m.x, n.y, m.z}, {m.x, n.y, n.z}, {m.x, m.y, n.z}}, // -x wall
        {{n.x, m.y, m.z}, {n.x, m.y, n.z}, {n.x, n.y, n.z}, {n.x, n.y, m.z}}, // +x wall
        {{m.x, m.y, m.z}, {n.x, m.y, m.z}, {n.x, n.y, m.z}, {m.x, n.y, m.z}}, // -z wall
        {{m.x, m.y, n.z}, {m.x, n.y, n.z}, {n.x, n.y, n.z}, {n.x, m.y, n.z}}, // +z wall
    };
    std::vector<QcoTriangle> triangles;
    for (const auto& face : faces) {
        std::vector<QcoTriangle> quad = qco_quad(face[0], face[1], face[2], face[3], cells);
        triangles.insert(triangles.end(), quad.begin(), quad.end());
    }
    return triangles;
}

// The ramp spans width along z at its low edge and climbs height over length along x.
std::vector<QcoTriangle> qco_ramp(QcoVec low, float length, float width, float height)
{
    return qco_quad(low, low + QcoVec{0, 0, width}, low + QcoVec{length, height, width},
                    low + QcoVec{length, height, 0});
}

QcoNode qco_octree(std::span<const QcoTriangle> triangles, int depth, std::size_t leaf_size)
{
    // With no triangles the box stays at the origin and the root is an empty leaf, since zero is
    // never more than leaf_size.
    Bounds box{{0, 0, 0}, {0, 0, 0}};
    std::vector<std::uint32_t> all(triangles.size());
    for (std::uint32_t i = 0; i < triangles.size(); ++i) {
        Bounds t = triangle_bounds(triangles[i]);
        // The root box is the union of every triangle's bounds, and the index list starts as 0 to
        // n - 1.
        box = i == 0 ? t
                     : Bounds{{std::min(box.min.x, t.min.x), std::min(box.min.y, t.min.y),
                               std::min(box.min.z, t.min.z)},
                              {std::max(box.max.x, t.max.x), std::max(box.max.y, t.max.y),
                               std::max(box.max.z, t.max.z)}};
        all[i] = i;
    }
    return build_node(triangles, box, std::move(all), depth, leaf_size);
}

QcoImage qco_image(std::vector<QcoTriangle> triangles, int depth, std::size_t leaf_size)
{
    QcoImage image;
    // The tree is built before the list is moved into the image, because building it reads the
    // triangles.
    image.root = qco_octree(triangles, depth, leaf_size);
    image.triangles = std::move(triangles);
    return image;
}

void qco_set_surface(std::span<QcoTriangle> triangles, std::uint8_t surface)
{
    for (QcoTriangle& triangle : triangles)
        triangle.attributes[QCO_ATTR_SURFACE] = surface;
}

void qco_set_colours(std::span<QcoTriangle> triangles, std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    for (QcoTriangle& triangle : triangles)
        qco_put_colours(triangle.attributes, a, b, c);
}

std::vector<std::uint8_t> qco_bytes(const QcoImage& image)
{
    // The header is "QCO" and a zero byte, the version, the triangle count and the kept words as
    // given, followed by all triangle records and then the root node.
    std::vector<std::uint8_t> out = {'Q', 'C', 'O', 0};
    le_put_u32(out, image.version);
    le_put_u32(out, static_cast<std::uint32_t>(image.triangles.size()));
    for (std::uint32_t word : image.kept)
        le_put_u32(out, word);
    for (const QcoTriangle& triangle : image.triangles)
        put_triangle(out, triangle);
    put_node(out, image.root);
    return out;
}

bool qco_write_file(const std::filesystem::path& path, const QcoImage& image)
{
    // Returns whatever tools_write_file reports for the serialised bytes.
    return tools_write_file(path, qco_bytes(image));
}
