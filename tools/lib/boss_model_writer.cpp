/*
 * Turns a BossModelDesc into a QmoImage, and packs a texture for each of its materials.
 * boss_model_image checks the motions first. Where the desc names no materials, it gives each box
 * colour one. It builds a single mesh of every box, grouped into one subset per material, then
 * adds the nodes (root, optional figure, boxes, points, markers) and links them by name. Last, it
 * keys a track over the whole timeline for each node that may move. Nodes are always found by
 * name, so the first node of a name wins. boss_model_textures runs later on the finished image and
 * edits its materials in place.
 */
#include "lib/boss_model_writer.h"

#include "lib/dds_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr const char* k_root = "root";
constexpr const char* k_mesh = "body";
constexpr float k_degrees_to_radians = 0.017453292f;
constexpr std::uint32_t k_additive_word = 1u << 7; // the material word's additive blend
constexpr std::uint32_t k_textured_word = 0x1;     // texture 0 modulated by the lit colour
// Each material's texture is one square of this many pixels a side, all of the material's colour.
constexpr std::uint32_t k_texture_side = 4;

// The corners of every box in root space, and the triangles of each box's twelve.
void add_box_geometry(const BossModelBox& box, std::vector<std::array<float, 3>>& corners,
                      std::vector<std::uint16_t>& indices)
{
    // Two triangles for each of the cube's six faces, given as corner numbers whose bits 0, 1 and
    // 2 pick the +x, +y and +z side.
    static constexpr std::uint16_t k_cube[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    // Each box stores eight corners of its own, so its indices are shifted by the number of
    // corners already stored.
    const auto first = static_cast<std::uint16_t>(corners.size());
    // Corner i takes the positive half size on each axis whose bit is set: corner 5 (binary 101)
    // lies at offset + (half x, -half y, half z).
    for (int i = 0; i < 8; ++i)
        corners.push_back({box.offset[0] + (i & 1 ? box.half[0] : -box.half[0]),
                           box.offset[1] + (i & 2 ? box.half[1] : -box.half[1]),
                           box.offset[2] + (i & 4 ? box.half[2] : -box.half[2])});
    for (std::uint16_t index : k_cube)
        indices.push_back(static_cast<std::uint16_t>(first + index));
}

// The boxes grouped by material, one subset each, so each group draws with its material.
std::vector<QmoSubset> add_material_boxes(const BossModelDesc& desc,
                                          std::vector<std::array<float, 3>>& corners,
                                          std::vector<std::uint16_t>& indices)
{
    std::vector<QmoSubset> subsets;
    for (std::size_t m = 0; m < desc.materials.size(); ++m) {
        // Counted in triangles, not indices: first is where this material's triangles begin.
        const auto first = static_cast<std::uint32_t>(indices.size() / 3);
        // A box whose material index matches no material joins no subset and is left out of the
        // mesh.
        for (const BossModelBox& box : desc.boxes)
            if (box.material == m) add_box_geometry(box, corners, indices);
        const auto triangles = static_cast<std::uint32_t>(indices.size() / 3) - first;
        // A material that no box uses gets no subset.
        if (triangles > 0) subsets.push_back({static_cast<std::uint32_t>(m), first, triangles, 0, 0, {}});
    }
    return subsets;
}

QmoMesh body_mesh(const BossModelDesc& desc)
{
    std::vector<std::array<float, 3>> corners;
    std::vector<std::uint16_t> indices;
    std::vector<QmoSubset> subsets;
    // Without materials every box goes into one group; boss_model_image always passes a desc with
    // at least one material.
    if (desc.materials.empty())
        for (const BossModelBox& box : desc.boxes)
            add_box_geometry(box, corners, indices);
    else
        subsets = add_material_boxes(desc, corners, indices);
    QmoMesh mesh{.name = k_mesh, .radius = 0.0f};
    // With no boxes the mesh keeps radius 0 and gets no buffers or subsets.
    if (corners.empty()) return mesh;
    // The axis-aligned bounds of all corners.
    std::array<float, 3> low = corners[0], high = corners[0];
    for (const auto& c : corners)
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], c[a]);
            high[a] = std::max(high[a], c[a]);
        }
    // The sphere is centred on the bounds, and its radius is half their diagonal: one unit box at
    // the origin gives low -0.5, high 0.5 and radius sqrt(3 × 0.25) ≈ 0.866.
    float squared = 0.0f;
    for (int a = 0; a < 3; ++a) {
        mesh.centre[a] = 0.5f * (low[a] + high[a]);
        const float half = 0.5f * (high[a] - low[a]);
        squared += half * half;
    }
    mesh.radius = std::sqrt(squared);
    mesh.vertex_buffers.push_back(qmo_box_vertices(corners));
    mesh.index_buffers.push_back(qmo_index_buffer(indices));
    const auto vertices = static_cast<std::uint32_t>(corners.size());
    // A desc without materials gets one subset of material 0 covering every triangle.
    if (subsets.empty()) subsets.push_back({0, 0, static_cast<std::uint32_t>(indices.size() / 3), 0, 0, {}});
    // All subsets share the single vertex buffer, so each one counts every vertex.
    for (QmoSubset& subset : subsets)
        subset.vertex_count = vertices;
    mesh.subsets = std::move(subsets);
    return mesh;
}

bool has_node(const QmoImage& image, const std::string& name)
{
    return std::any_of(image.nodes.begin(), image.nodes.end(),
                       [&](const QmoNode& n) { return n.name == name; });
}

// Links each node under its parent: the first child through the parent's child field, the next
// ones as siblings.
void link_nodes(QmoImage& image)
{
    // Starts at 1 because node 0 is the root, which has no parent.
    for (std::size_t i = 1; i < image.nodes.size(); ++i) {
        QmoNode& node = image.nodes[i];
        auto parent = std::find_if(image.nodes.begin(), image.nodes.end(),
                                   [&](const QmoNode& n) { return n.name == node.parent; });
        // A node whose parent name matches no node stays unlinked.
        if (parent == image.nodes.end()) continue;
        // Children are linked in the order the nodes were added: the first becomes the parent's
        // child, and each later one is appended at the end of the sibling chain, which is walked
        // by name each time.
        if (parent->child.empty()) {
            parent->child = node.name;
            continue;
        }
        auto last = std::find_if(image.nodes.begin(), image.nodes.end(),
                                 [&](const QmoNode& n) { return n.name == parent->child; });
        while (!last->sibling.empty())
            last = std::find_if(image.nodes.begin(), image.nodes.end(),
                                [&](const QmoNode& n) { return n.name == last->sibling; });
        last->sibling = node.name;
    }
}

QmoNode offset_node(const std::string& name, const std::string& parent, const std::array<float, 3>& offset,
                    float degrees = 0.0f)
{
    QmoNode node{.name = name, .parent = parent};
    // A turn about y: elements 0, 2, 8 and 10 of the local matrix take its cosine and sine, and
    // the rotation takes its quaternion. At 90 degrees these are 0, -1, 1, 0 and (0, 0.707, 0,
    // 0.707).
    if (degrees != 0.0f) {
        const float yaw = degrees * k_degrees_to_radians;
        node.local[0] = node.local[10] = std::cos(yaw);
        node.local[2] = -std::sin(yaw);
        node.local[8] = std::sin(yaw);
        node.rotation = {0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw)};
    }
    // Elements 12 to 14 of the local matrix hold the offset as its translation.
    node.local[12] = offset[0];
    node.local[13] = offset[1];
    node.local[14] = offset[2];
    node.translation = offset;
    node.default_translation = offset;
    return node;
}

std::uint32_t last_key(const BossModelDesc& desc)
{
    std::uint32_t last = 0;
    for (const QmoRange& range : desc.ranges)
        last = std::max(last, range.start + std::max(range.length, 1u) - 1);
    return last;
}

struct KeySpan {
    std::uint32_t first, last;
};

// The keys a motion turns its node over; none for a range the desc lacks.
std::optional<KeySpan> motion_keys(const BossModelDesc& desc, const BossModelMotion& motion)
{
    // Explicit frames take precedence over the range and are used as given; check_motions refuses
    // a first key after the last.
    if (motion.frames) return KeySpan{(*motion.frames)[0], (*motion.frames)[1]};
    // An out-of-range index gives no span, so both the checks and the poses pass over that motion.
    if (motion.range >= desc.ranges.size()) return std::nullopt;
    const QmoRange& range = desc.ranges[motion.range];
    return KeySpan{range.start, range.start + std::max(range.length, 1u) - 1};
}

// A frame of a node belongs to one motion at most: overlapping ranges may share frames, and a
// second motion there would be silently lost.
void check_motions(const BossModelDesc& desc)
{
    for (std::size_t a = 0; a < desc.motions.size(); ++a) {
        const std::optional<KeySpan> one = motion_keys(desc, desc.motions[a]);
        // The check runs on the desc as given, before anything is built, so a bad desc throws and
        // yields no image.
        if (one && one->last < one->first)
            throw std::invalid_argument("a motion of " + desc.motions[a].node + " ends before it starts");
        // The loop stops at once when motion a has no span. Spans are closed: [0, 9] and [9, 12]
        // of one node share key 9 and are refused, while [0, 8] and [9, 12] pass.
        for (std::size_t b = a + 1; b < desc.motions.size() && one; ++b) {
            const std::optional<KeySpan> other = motion_keys(desc, desc.motions[b]);
            if (desc.motions[b].node == desc.motions[a].node && other && other->first <= one->last &&
                one->first <= other->last)
                throw std::invalid_argument("two motions key one frame of " + desc.motions[a].node);
        }
    }
}

// A node's turn and shift at one key.
struct KeyedPose {
    float yaw = 0.0f;
    std::array<float, 3> shift{};
};

// The node's pose at the key: still outside its motions, turning and shifting over each motion's
// span.
KeyedPose pose_at(const BossModelDesc& desc, const std::string& node, std::uint32_t key)
{
    // Once check_motions has passed, at most one motion of a node contains a given key, so the
    // first match gives the pose.
    for (const BossModelMotion& motion : desc.motions) {
        const std::optional<KeySpan> span = motion_keys(desc, motion);
        if (motion.node != node || !span || key < span->first || key > span->last) continue;
        // along is the fraction of the span passed. For span 10..14 at key 12 it is 0.5, so a
        // 90-degree motion gives a 45-degree yaw and a shift halfway from `from` to `to`. A
        // one-key span (steps 0) gives the full turn and `to` at once.
        const std::uint32_t steps = span->last - span->first;
        const float along =
            steps > 0 ? static_cast<float>(key - span->first) / static_cast<float>(steps) : 1.0f;
        KeyedPose pose{.yaw = along * motion.degrees * k_degrees_to_radians};
        for (int a = 0; a < 3; ++a)
            pose.shift[a] = motion.from[a] + along * (motion.to[a] - motion.from[a]);
        return pose;
    }
    // Outside every motion of the node there is no turn and no shift.
    return {};
}

// Whether the node may be moved: the root, the figure and the boxes, by a motion or a class's
// override. A point's own node holds still, so it needs no track; tracks for them all would
// outgrow the work block a large figure is unpacked into.
bool animated(const BossModelDesc& desc, const std::string& node)
{
    return node == k_root || (!desc.figure.empty() && node == desc.figure) ||
           std::any_of(desc.boxes.begin(), desc.boxes.end(),
                       [&](const BossModelBox& box) { return box.node == node; });
}

// The animation's frames are the tracks' keys: one key per frame for every animated node.
void add_tracks(QmoImage& image, const BossModelDesc& desc)
{
    // Without ranges there is no timeline, so no tracks are made.
    if (desc.ranges.empty()) return;
    // Every track keys 0 through the last key of any range, even for a node with no motion.
    const std::uint32_t keys = last_key(desc) + 1;
    for (const QmoNode& node : image.nodes) {
        if (!animated(desc, node.name)) continue;
        QmoTrack track{.node = node.name};
        for (std::uint32_t key = 0; key < keys; ++key) {
            const KeyedPose pose = pose_at(desc, node.name, key);
            // The rotation is the yaw about y, as a quaternion of half the angle.
            const float half = 0.5f * pose.yaw;
            // The position is the node's own translation plus the motion's shift, so a still key
            // holds the node at its offset.
            std::array<float, 3> place = node.translation;
            for (int a = 0; a < 3; ++a)
                place[a] += pose.shift[a];
            track.srt.push_back(
                {static_cast<float>(key), {1, 1, 1}, {0, std::sin(half), 0, std::cos(half)}, place});
        }
        image.tracks.push_back(track);
    }
}

// Without materials of its own, each colour of the boxes is a material, so that every box keeps
// its colour.
BossModelDesc with_colour_materials(const BossModelDesc& desc)
{
    // Works on a copy, so the caller's desc keeps its box material indices.
    BossModelDesc coloured = desc;
    if (!coloured.materials.empty()) return coloured;
    // Equal colours share one material, in first-seen order: colours A, B, A give materials [A, B]
    // and box materials 0, 1, 0. The index is taken before push_back, so a new colour gets the
    // current size.
    for (BossModelBox& box : coloured.boxes) {
        const auto same = std::find_if(coloured.materials.begin(), coloured.materials.end(),
                                       [&](const BossModelMaterial& m) { return m.colour == box.colour; });
        box.material = static_cast<std::size_t>(same - coloured.materials.begin());
        if (same == coloured.materials.end()) coloured.materials.push_back({.colour = box.colour});
    }
    // With no boxes either, one default material keeps the image from having none.
    if (coloured.materials.empty()) coloured.materials.push_back({});
    return coloured;
}

} // namespace

QmoImage boss_model_image(const BossModelDesc& desc)
{
    check_motions(desc);
    QmoImage image;
    // The coloured copy feeds only the materials and the mesh; nodes, ranges and tracks read the
    // desc as given, whose boxes are the same list.
    const BossModelDesc coloured = with_colour_materials(desc);
    for (const BossModelMaterial& material : coloured.materials)
        image.materials.push_back(
            {.color = material.colour, .word = material.additive ? k_additive_word : 0u});
    image.ranges = desc.ranges;
    // hang is the parent of the box nodes, the points' own nodes and the markers placed on "root".
    // It is the figure when one is named, so all of these move with it.
    const std::string hang = desc.figure.empty() ? k_root : desc.figure;
    // The mesh hangs on the root, or on the figure node when there is one.
    image.nodes.push_back({.name = k_root, .mesh = desc.figure.empty() ? k_mesh : ""});
    if (!desc.figure.empty()) {
        image.nodes.push_back(offset_node(desc.figure, k_root, {}));
        image.nodes.back().mesh = k_mesh;
    }
    image.meshes.push_back(body_mesh(coloured));
    for (const BossModelBox& box : desc.boxes)
        image.nodes.push_back(offset_node(box.node, hang, box.offset));
    // A point named like a box or an earlier node reuses that node, and the point's offset is then
    // ignored.
    for (const BossModelPoint& point : desc.points)
        if (!has_node(image, point.node)) image.nodes.push_back(offset_node(point.node, hang, point.offset));
    for (const BossModelMarker& marker : desc.markers)
        image.nodes.push_back(offset_node(marker.node, marker.parent == k_root ? hang : marker.parent,
                                          marker.offset, marker.degrees));
    // Linking comes after every node has been added, because parents are looked up by name among
    // all nodes.
    link_nodes(image);
    for (const BossModelPoint& point : desc.points)
        image.points.push_back({.node = point.node, .radius = point.radius});
    // Tracks come last because they read each node's translation.
    add_tracks(image, desc);
    return image;
}

std::string boss_point_name(std::uint32_t i)
{
    // The name is built from i / 10 and i % 10: 7 gives "p_07", 42 gives "p_42" and 123 gives
    // "p_123".
    return "p_" + std::to_string(i / 10) + std::to_string(i % 10);
}

void boss_point_row(std::vector<BossModelPoint>& points, int count, float radius, std::array<float, 3> from,
                    std::array<float, 3> step)
{
    for (int i = 0; i < count; ++i) {
        const auto f = static_cast<float>(i);
        // Point i lies at from + i × step, with its node name left empty: from (0, 1, 0) and step
        // (2, 0, 0) give x 0, 2, 4 and so on. A count of 0 or less adds nothing.
        points.push_back({"", radius, {from[0] + f * step[0], from[1] + f * step[1], from[2] + f * step[2]}});
    }
}

std::vector<QmoRange> boss_held_ranges(std::span<const std::uint32_t> starts)
{
    std::vector<QmoRange> ranges;
    // n starts give n - 1 ranges, and the last start only ends the one before it: {0, 30, 50}
    // gives (0, 30) and (30, 20). Fewer than two starts give none.
    for (std::size_t r = 0; r + 1 < starts.size(); ++r)
        ranges.push_back({.start = starts[r], .length = starts[r + 1] - starts[r], .next = QMO_RANGE_HOLD});
    return ranges;
}

std::vector<BossModelTexture> boss_model_textures(QmoImage& image, const std::string& stem)
{
    std::vector<BossModelTexture> textures;
    for (std::size_t m = 0; m < image.materials.size(); ++m) {
        QmoMaterial& material = image.materials[m];
        // Names follow material order: stem "boss" gives "boss_0.dds", "boss_1.dds" and so on.
        const std::string name = stem + "_" + std::to_string(m) + ".dds";
        material.textures[0] = name;
        // OR-ing the bit keeps an additive material additive.
        material.word |= k_textured_word;
        // A square of k_texture_side pixels filled with the material's colour, packed as an
        // A8R8G8B8 DDS.
        const DdsPixels picture{k_texture_side, k_texture_side,
                                std::vector<std::uint32_t>(k_texture_side * k_texture_side, material.color)};
        textures.push_back({name, dds_build(DdsFormat::A8R8G8B8, std::span(&picture, 1))});
    }
    return textures;
}
