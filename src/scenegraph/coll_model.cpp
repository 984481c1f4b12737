/*
 * Builds a collision model from bytes: a header, the raw triangle array, then the octree's nodes
 * depth-first, each followed by its list of triangle indices. TreeReader appends nodes and list
 * entries to the model's vectors and records links as indices. Link turns those indices into
 * pointers only once both vectors have stopped growing, because growth can move their storage.
 * Each query walks the tree with a box test and appends every leaf it reaches to g_coll_work_list.
 * Every free bumps a generation counter, and parsing always frees first.
 */
#include "scenegraph/coll_model.h"

#include "core/bytes.h"
#include "core/errors.h"
#include "scenegraph/data_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::vector<CollisionList> g_coll_work_list;

namespace {
// Bumped by coll_model_free; coll_model_parse calls it before parsing and again on failure, so one
// parse adds one or two.
std::uint64_t g_coll_model_generation = 0;
}

namespace {

struct HeaderImage {
    char magic[4];
    std::uint32_t version;
    std::uint32_t triangle_count;
    std::uint32_t kept[4];
};
static_assert(sizeof(HeaderImage) == 28);

// Read raw as 72 bytes: two 12-byte corners, then 16 bytes of counts and padding, then eight
// 4-byte slots; a non-zero slot means that child's node follows in the stream.
struct NodeImage {
    Vec3 min, max;
    std::uint32_t triangle_count;
    std::uint32_t list_slot;
    std::uint8_t unread[6];
    std::uint8_t child_count;
    std::uint8_t unread2;
    std::uint32_t child_slots[COLL_MAX_CHILDREN];
};
static_assert(sizeof(NodeImage) == 72);

// Marks an empty slot in NodeLinks; Link turns it into a null child pointer.
constexpr std::uint32_t NO_CHILD = 0xFFFFFFFF;

// Closed containment, so equal faces count as within; a NaN coordinate makes it false.
bool box_within(const Box3& inner, const Box3& outer)
{
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.min.z >= outer.min.z &&
           inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

// Nodes are read into the model's arrays first and linked once both have their final size.
struct NodeLinks {
    // Where this node's list starts in model.lists, kept as an offset because lists can still
    // reallocate while later nodes are read.
    std::size_t list_offset;
    std::uint32_t children[COLL_MAX_CHILDREN];
};

class TreeReader {
public:
    TreeReader(ByteReader& reader, CollisionModel& model) : m_reader(reader), m_model(model) {}

    // On success, index is the node's position in model.nodes. The node is pushed before its
    // children, so nodes end up in pre-order with the root at 0. Its list is read before any
    // child's, so each leaf's list is contiguous.
    bool ReadNode(int depth, std::uint32_t& index)
    {
        NodeImage image;
        // The root is depth 0, so a node at depth COLL_MAX_TREE_DEPTH + 1 (33) fails; this bounds
        // the recursion.
        if (depth > COLL_MAX_TREE_DEPTH || !m_reader.Read(image)) return false;
        if (image.child_count > COLL_MAX_CHILDREN) return false;
        // The reads in ReadTriangleList do not check their result; this check that count * 4 bytes
        // remain stands in for them.
        if (!m_reader.Has(image.triangle_count, sizeof(std::uint32_t))) return false;

        index = static_cast<std::uint32_t>(m_model.nodes.size());
        m_model.nodes.push_back(
            {{image.min, image.max}, image.triangle_count, nullptr, image.child_count, {}});
        NodeLinks links{m_model.lists.size(), {}};
        std::fill(std::begin(links.children), std::end(links.children), NO_CHILD);
        if (!ReadTriangleList(image.triangle_count)) return false;
        // The file holds a child for every non-zero slot, wherever it stands.
        for (std::uint32_t slot = 0; slot < COLL_MAX_CHILDREN; ++slot)
            if (image.child_slots[slot] != 0 && !ReadNode(depth + 1, links.children[slot])) return false;
        // Children have already pushed their own nodes and links, so this only grows the vector;
        // this node's entry is filled in last.
        m_links.resize(m_model.nodes.size());
        m_links[index] = links;
        return true;
    }

    // Requires a successful ReadNode, which leaves at least the root in nodes. Only nodes with
    // triangles get a list pointer; the rest keep the null pushed in ReadNode.
    void Link()
    {
        for (std::size_t i = 0; i < m_model.nodes.size(); ++i) {
            CollisionNode& node = m_model.nodes[i];
            if (node.triangle_count > 0) node.triangles = m_model.lists.data() + m_links[i].list_offset;
            for (std::uint32_t slot = 0; slot < COLL_MAX_CHILDREN; ++slot) {
                std::uint32_t child = m_links[i].children[slot];
                node.children[slot] = child == NO_CHILD ? nullptr : &m_model.nodes[child];
            }
        }
        m_model.tree.root = &m_model.nodes.front();
        // A null child never breaks nesting; a NaN in a box does, because box_within then fails.
        m_model.nested =
            std::all_of(m_model.nodes.begin(), m_model.nodes.end(), [](const CollisionNode& node) {
                return std::all_of(
                    node.children.begin(), node.children.end(),
                    [&](const CollisionNode* child) { return !child || box_within(child->box, node.box); });
            });
    }

private:
    // Each index is checked against the triangle count. Pointers into triangles stay valid because
    // parse sized that vector before reading the tree.
    bool ReadTriangleList(std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t triangle;
            m_reader.Read(triangle);
            if (triangle >= m_model.triangles.size()) return false;
            m_model.lists.push_back(&m_model.triangles[triangle]);
        }
        return true;
    }

    ByteReader& m_reader;
    CollisionModel& m_model;
    std::vector<NodeLinks> m_links;
};

HRESULT parse(CollisionModel& model, ByteReader& reader)
{
    HeaderImage header;
    if (!reader.Read(header)) return ERR_UNSUPPORTED_FORMAT;
    // The four bytes compared are the three letters and the literal's terminating zero.
    if (std::memcmp(header.magic, "QCO", 4) != 0) return ERR_UNKNOWN_FORMAT;
    if (header.version != COLL_VERSION) return ERR_UNMATCHED_VERSION;
    // Checked before the resize, so a huge count in a short file fails without allocating.
    if (!reader.Has(header.triangle_count, sizeof(CollisionTriangle))) return ERR_UNSUPPORTED_FORMAT;
    model.triangles.resize(header.triangle_count);
    // The result goes unchecked; the Has check above already confirmed the bytes are there.
    reader.Read(model.triangles.data(), model.triangles.size() * sizeof(CollisionTriangle));
    std::memcpy(model.tree.kept, header.kept, sizeof header.kept);

    TreeReader tree(reader, model);
    std::uint32_t root;
    if (!tree.ReadNode(0, root)) return ERR_UNSUPPORTED_FORMAT;
    tree.Link();
    return S_OK;
}

// A box that fails the test prunes its whole subtree. A node with triangles is taken as a leaf and
// its children are skipped. Only slots below child_count are visited, in slot order.
template <typename Test, typename Take>
void walk_leaves(const CollisionNode& node, const Test& passes, const Take& take)
{
    if (!passes(node.box)) return;
    if (node.triangle_count > 0) {
        take(node);
        return;
    }
    for (std::uint32_t slot = 0; slot < node.child_count; ++slot)
        if (const CollisionNode* child = node.children[slot]) walk_leaves(*child, passes, take);
}

// The entry points into the model's lists, so it lasts only until the model is freed or parsed
// again.
void list_leaf(const CollisionNode& leaf)
{
    g_coll_work_list.push_back({leaf.triangles, leaf.triangle_count});
}

template <typename Test> void walk(const CollisionNode& node, const Test& passes)
{
    walk_leaves(node, passes, list_leaf);
}

float axis(const Vec3& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

bool inside(const Box3& box, const Vec3& p)
{
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
}

// Called once neither end lies in the box: a segment that passes through the box leaves it
// through a face it moves toward, so one face per axis suffices.
bool segment_crosses(const Box3& box, const Vec3& s, const Vec3& e)
{
    const Vec3 delta{e.x - s.x, e.y - s.y, e.z - s.z};
    // Returns at the first axis whose moving-toward face is crossed within the box; the order only
    // affects which axis reports it.
    for (int a : {1, 2, 0}) {
        float d = axis(delta, a);
        if (d == 0) continue;
        float plane = d > 0 ? axis(box.max, a) : axis(box.min, a);
        // Skips when both ends lie on the same side of the plane or one lies on it. With plane x =
        // 5, s.x = 3 and e.x = 7 the product is -2 * 2 = -4 < 0, so the segment crosses.
        if ((axis(s, a) - plane) * (axis(e, a) - plane) >= 0) continue;
        // Lies strictly between 0 and 1 because the ends straddle the plane; for the example
        // above, t = 2 / 4 = 0.5.
        float t = (plane - axis(s, a)) / d;
        const Vec3 c{s.x + delta.x * t, s.y + delta.y * t, s.z + delta.z * t};
        int b = (a + 1) % 3, k = (a + 2) % 3;
        if (axis(c, b) >= axis(box.min, b) && axis(c, b) <= axis(box.max, b) &&
            axis(c, k) >= axis(box.min, k) && axis(c, k) <= axis(box.max, k))
            return true;
    }
    return false;
}

// Of the largest coordinate of the segment's ends: far more than the rounding of the crossing point
// segment_crosses computes, so a box this much beyond the segment's own box is never reached.
constexpr float k_reach_slack = 1.0e-5f;

// The segment's box, grown by the slack.
Box3 segment_reach(const Vec3& s, const Vec3& e)
{
    const float largest = std::max(
        {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z), std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
    // For ends (100, 0, 0) and (0, 0, 0): slack = 1e-5 * 101 = 0.00101 on every side.
    const float slack = k_reach_slack * (1.0f + largest);
    return {{std::min(s.x, e.x) - slack, std::min(s.y, e.y) - slack, std::min(s.z, e.z) - slack},
            {std::max(s.x, e.x) + slack, std::max(s.y, e.y) + slack, std::max(s.z, e.z) + slack}};
}

// False only where the boxes are apart on some axis; a coordinate that is not a number never
// separates them, so such a query takes the exact tests as before.
bool not_apart(const Box3& a, const Box3& b)
{
    return !(a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y || b.max.y < a.min.y ||
             a.max.z < b.min.z || b.max.z < a.min.z);
}

// side widens x and z on both sides; top raises max.y; bottom lowers min.y.
Box3 grown(const Box3& box, float side, float top, float bottom)
{
    return {{box.min.x - side, box.min.y - bottom, box.min.z - side},
            {box.max.x + side, box.max.y + top, box.max.z + side}};
}

Vec3 end_point(const SweepRecord& sweep)
{
    return {sweep.position.x + sweep.motion.x, sweep.position.y + sweep.motion.y,
            sweep.position.z + sweep.motion.z};
}

// The swept query's test of a box: either end of the move inside it grown by the radius.
auto swept_test(const SweepRecord& sweep, float radius_x)
{
    // Holds sweep by reference, so the test must not outlive it; the end point is computed once
    // per query.
    return [&sweep, radius_x, end = end_point(sweep)](const Box3& box) {
        const Box3 wide = grown(box, radius_x, radius_x, radius_x);
        return inside(wide, sweep.position) || inside(wide, end);
    };
}

} // namespace

std::uint8_t coll_triangle_surface(const CollisionTriangle& triangle)
{
    constexpr std::uint8_t k_last_surface = 14;
    const std::uint8_t surface = triangle.attributes[COLL_ATTR_SURFACE];
    return surface <= k_last_surface ? surface : 0;
}

std::uint16_t coll_triangle_colour(const CollisionTriangle& triangle, int corner)
{
    std::uint16_t colour = 0;
    // Corner 0, 1 or 2 reads the word at attribute offset 2, 4 or 6.
    bytes_get_u16(triangle.attributes, COLL_ATTR_COLOURS + 2 * std::size_t(corner), colour);
    return colour;
}

void coll_sweep_set(SweepRecord& sweep, const Vec3& position, const Vec3& motion)
{
    // Clears both cached flags, so direction and length are recomputed from the new motion.
    sweep = {position, motion, {}, 0, false, false};
}

const Vec3& coll_sweep_direction(SweepRecord& sweep)
{
    // Cached until coll_sweep_set; writing motion directly leaves a stale direction.
    if (!sweep.direction_valid) {
        vec3_normalize(sweep.direction, sweep.motion);
        sweep.direction_valid = true;
    }
    return sweep.direction;
}

float coll_sweep_length(SweepRecord& sweep)
{
    if (!sweep.length_valid) {
        sweep.length = vec3_length(sweep.motion);
        sweep.length_valid = true;
    }
    return sweep.length;
}

HRESULT coll_model_load(const char* path, CollisionModel& model)
{
    DataFile file;
    HRESULT result = file.Load(path);
    if (FAILED(result)) return result;
    return coll_model_parse(model, file.Bytes());
}

HRESULT coll_model_parse(CollisionModel& model, std::span<const std::uint8_t> data)
{
    coll_model_free(model);
    // coll_model_free does not reset the tag, so it stays set even when parsing fails.
    model.type_tag = COLL_MODEL_TAG;
    ByteReader reader(data);
    HRESULT result = parse(model, reader);
    if (FAILED(result)) coll_model_free(model);
    return result;
}

std::uint64_t coll_model_generation()
{
    return g_coll_model_generation;
}

void coll_model_free(CollisionModel& model)
{
    ++g_coll_model_generation;
    // The tree goes first with the rest, so root no longer points into the freed nodes.
    model.tree = {};
    model.nodes = {};
    model.lists = {};
    model.triangles = {};
    model.nested = false;
}

void coll_query_swept(const CollisionNode* root, const SweepRecord& sweep, float radius_x)
{
    if (!root) return;
    walk(*root, swept_test(sweep, radius_x));
}

void coll_query_swept_leaves(const CollisionNode* root, const SweepRecord& sweep, float radius_x,
                             std::vector<const CollisionNode*>& leaves)
{
    if (!root) return;
    walk_leaves(*root, swept_test(sweep, radius_x),
                [&](const CollisionNode& leaf) { leaves.push_back(&leaf); });
}

void coll_list_swept(std::span<const CollisionNode* const> leaves, const SweepRecord& sweep, float radius_x)
{
    // One test serves every leaf; each leaf's box is checked alone, without its ancestors'.
    const auto passes = swept_test(sweep, radius_x);
    for (const CollisionNode* leaf : leaves)
        if (passes(leaf->box)) list_leaf(*leaf);
}

void coll_query_segment(const CollisionNode* root, const SweepRecord& segment)
{
    if (!root) return;
    const Vec3 end = end_point(segment);
    // Most nodes lie clear of the segment's box: a few comparisons turn them away before the
    // crossing test, which is exact and dearer.
    const Box3 reach = segment_reach(segment.position, end);
    // not_apart goes first. A box it rejects cannot hold either end or be crossed, and the slack
    // covers the rounding of segment_crosses.
    walk(*root, [&](const Box3& box) {
        return not_apart(box, reach) && (inside(box, segment.position) || inside(box, end) ||
                                         segment_crosses(box, segment.position, end));
    });
}

void coll_query_sphere(const CollisionNode* root, const Vec3& a, const Vec3& b, float radius)
{
    if (!root) return;
    walk(*root, [&](const Box3& box) {
        // Grows the box by the radius on x, z and the top, and by three radii at the bottom.
        Box3 wide = grown(box, radius, radius, 3 * radius);
        return inside(wide, a) || inside(wide, b) || segment_crosses(wide, a, b);
    });
}
