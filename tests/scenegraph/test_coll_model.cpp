/*
 * Tests the collision model: parsing a packed triangle-and-octree image into triangles and nodes,
 * rejecting corrupt or cut input while leaving the model empty, loading from archive entries and
 * disk files, and the box queries that collect touched leaves into g_coll_work_list. Images are
 * built as QcoImage values, turned into bytes by qco_bytes and parsed through the fixture's parse,
 * after which root() and listed() read back the tree and the collected triangle indices. Queries
 * append to the global work list, so each query test clears it first. Load tests lend a zeroed
 * work block and check that every load gives it back.
 */
#include "coll_fixture.h"

#include "core/archive_fixture.h"
#include "core/errors.h"
#include "core/sys.h"
#include "core/unpack.h"
#include "doubles/work_block_scope.h"
#include "lib/le_bytes.h"
#include "lib/packed_writer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

// One triangle in a root leaf with the given box: a query passes the box exactly when the
// triangle is listed.
QcoImage single_leaf(QcoVec min, QcoVec max)
{
    QcoImage image;
    image.triangles = qco_quad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0});
    // The quad yields two triangles; keeping only the first makes index 0 the only valid one.
    image.triangles.resize(1);
    // Fields in order: box min and max, the listed triangle indices, no children, no slots, and a
    // child count of -1, which means as many as the children.
    image.root = {min, max, {0}, {}, {}, -1};
    return image;
}

QcoNode leaf(std::uint32_t triangle)
{
    // A leaf in the unit box listing one triangle index and having no children; callers clear the
    // list to make plain inner nodes.
    return {{0, 0, 0}, {1, 1, 1}, {triangle}, {}, {}, -1};
}

// A triangle list the size of the room, with a tree of depth 2.
QcoImage room()
{
    QcoImage image = qco_image(qco_box_room({-4, 0, -4}, {4, 8, 4}), 2, 4);
    // These four values must come back unchanged as tree.kept after parsing.
    image.kept = {11, 22, 33, 44};
    return image;
}

using CollisionModelTest = CollisionTest;

} // namespace

TEST_F(CollisionModelTest, ParsesTrianglesTreeAndKeptValues)
{
    QcoImage image = room();
    parse(image);
    EXPECT_EQ(m_model.type_tag, COLL_MODEL_TAG);
    // A box room has six faces of two triangles each.
    ASSERT_EQ(m_model.triangles.size(), 12u);
    EXPECT_EQ(std::vector<std::uint32_t>(m_model.tree.kept, m_model.tree.kept + 4),
              (std::vector<std::uint32_t>{11, 22, 33, 44}));

    const CollisionTriangle& floor = m_model.triangles[0];
    EXPECT_FLOAT_EQ(floor.normal.y, 1.0f);
    EXPECT_FLOAT_EQ(floor.d, 0.0f);
    // The floor's legs are 8 long on x and on z, so their cross product has length 8 * 8 = 64.
    EXPECT_FLOAT_EQ(floor.cross_length, 64.0f);
    // The centroid averages the three corner x values -4, -4 and 4, giving -4/3.
    EXPECT_NEAR(floor.centroid.x, (-4 - 4 + 4) / 3.0f, 1e-5f);
    const CollisionTriangle& ceiling = m_model.triangles[2];
    EXPECT_FLOAT_EQ(ceiling.normal.y, -1.0f);
    // With normal.y = -1 and d = 8 the plane holds the points where -y + 8 = 0, which is the
    // ceiling at y = 8.
    EXPECT_FLOAT_EQ(ceiling.d, 8.0f);

    ASSERT_NE(root(), nullptr);
    EXPECT_FLOAT_EQ(root()->box.min.x, -4);
    EXPECT_FLOAT_EQ(root()->box.max.y, 8);
    // The root is an inner node: it lists no triangles and fills all eight octant slots.
    EXPECT_EQ(root()->triangle_count, 0u);
    EXPECT_EQ(root()->child_count, 8);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_NE(root()->children[slot], nullptr);
    // Every corner octant of a room touches three walls at least.
    const CollisionNode& corner = *root()->children[0];
    EXPECT_FLOAT_EQ(corner.box.max.x, 0);
    EXPECT_GE(corner.triangle_count + corner.child_count, 1u);
}

// The writer's triangles are surface 0 with the neutral colour at every corner; what the writer
// sets reads back corner by corner, and a surface byte above 14 reads as 0.
TEST_F(CollisionModelTest, TrianglesCarryTheirSurfaceAndCornerColours)
{
    // byte is what the writer stores; surface is what coll_triangle_surface must report after
    // parsing.
    struct Case {
        const char* what;
        std::uint8_t byte, surface;
        std::uint16_t colours[3];
    };
    const Case cases[] = {
        {"the writer's default", 0, 0, {0x8410, 0x8410, 0x8410}},
        {"surface 10", 10, 10, {0x0000, 0xFFFF, 0x1234}},
        {"surface 14", 14, 14, {0xF800, 0x07E0, 0x001F}},
        {"surface 15", 15, 0, {0x8410, 0x8410, 0x8410}},
        {"surface 255", 255, 0, {0x8410, 0x8410, 0x8410}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QcoTriangle> triangles = qco_quad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0});
        // Default cases skip the setters, so the writer's own defaults are what gets checked.
        if (c.byte != 0) qco_set_surface(triangles, c.byte);
        if (c.colours[0] != QCO_NEUTRAL_COLOUR)
            qco_set_colours(triangles, c.colours[0], c.colours[1], c.colours[2]);
        QcoImage image;
        image.triangles = triangles;
        // The root lists both triangles of the quad, so both are checked per case.
        image.root = {{0, 0, 0}, {1, 1, 1}, {0, 1}, {}, {}, -1};
        parse(image);
        for (const CollisionTriangle& triangle : m_model.triangles) {
            EXPECT_EQ(coll_triangle_surface(triangle), c.surface);
            for (int corner = 0; corner < 3; ++corner)
                EXPECT_EQ(coll_triangle_colour(triangle, corner), c.colours[corner]);
        }
    }
}

TEST_F(CollisionModelTest, RejectsCorruptFilesAndKeepsNothing)
{
    QcoImage deep = single_leaf({0, 0, 0}, {1, 1, 1});
    deep.root.triangles.clear();
    QcoNode* node = &deep.root;
    // One level more than COLL_MAX_TREE_DEPTH of empty inner nodes, with the only triangle in the
    // bottom leaf; AcceptsTheDeepestTreeAllowed builds the same chain one level shorter and
    // expects success.
    for (int depth = 0; depth < COLL_MAX_TREE_DEPTH + 1; ++depth) {
        node->children.push_back(leaf(0));
        node->children.back().triangles.clear();
        node = &node->children.back();
    }
    node->triangles = {0};
    QcoImage index_past_end = single_leaf({0, 0, 0}, {1, 1, 1});
    // Index 1 points past the single stored triangle.
    index_past_end.root.triangles = {0, 1};
    QcoImage nine_children = room();
    // Nine is more than the eight octant slots a node has.
    nine_children.root.child_count = 9;
    QcoImage bad_version = room();
    bad_version.version = 2;
    std::vector<std::uint8_t> bad_magic = qco_bytes(room());
    bad_magic[2] = 'M';
    std::vector<std::uint8_t> huge_count = qco_bytes(room());
    // The u32 at byte 8 becomes the largest possible count, far beyond the bytes that follow.
    le_patch_u32(huge_count, 8, 0xFFFFFFFF);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        HRESULT result;
    };
    const Case cases[] = {
        {"wrong magic", bad_magic, ERR_UNKNOWN_FORMAT},
        {"version 2", qco_bytes(bad_version), ERR_UNMATCHED_VERSION},
        {"triangle count past the data", huge_count, ERR_UNSUPPORTED_FORMAT},
        {"triangle index past the end", qco_bytes(index_past_end), ERR_UNSUPPORTED_FORMAT},
        {"nine children", qco_bytes(nine_children), ERR_UNSUPPORTED_FORMAT},
        {"tree too deep", qco_bytes(deep), ERR_UNSUPPORTED_FORMAT},
        {"empty", {}, ERR_UNSUPPORTED_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good model is parsed first, so each case shows that a failed parse also clears what
        // was already loaded.
        parse(room());
        EXPECT_EQ(coll_model_parse(m_model, c.bytes), c.result);
        EXPECT_TRUE(m_model.triangles.empty());
        EXPECT_TRUE(m_model.nodes.empty());
        EXPECT_EQ(root(), nullptr);
    }
}

TEST_F(CollisionModelTest, EveryTruncationFailsCleanly)
{
    const std::vector<std::uint8_t> whole = qco_bytes(room());
    // Every prefix from 4 bytes up to one byte short of the whole image must fail and leave no
    // tree; only the full image parses.
    for (std::size_t size = 4; size < whole.size(); ++size) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_EQ(coll_model_parse(m_model, cut), ERR_UNSUPPORTED_FORMAT) << size << " bytes";
        ASSERT_EQ(root(), nullptr);
    }
    EXPECT_EQ(coll_model_parse(m_model, whole), S_OK);
}

TEST_F(CollisionModelTest, AcceptsTheDeepestTreeAllowed)
{
    QcoImage image = single_leaf({0, 0, 0}, {1, 1, 1});
    image.root.triangles.clear();
    QcoNode* node = &image.root;
    for (int depth = 0; depth < COLL_MAX_TREE_DEPTH; ++depth) {
        node->children.push_back(leaf(0));
        node->children.back().triangles.clear();
        node = &node->children.back();
    }
    node->triangles = {0};
    parse(image);
    // A zero motion from inside the box must still reach the triangle at the bottom of the chain.
    coll_query_swept(root(), sweep_of({0.5f, 0.5f, 0.5f}, {0, 0, 0}), 0.1f);
    EXPECT_EQ(listed(), std::vector<std::uint32_t>{0});
}

// ---- Loading from the archive and from disk -------------------------------------------------------

namespace {

class CollisionLoadTest : public ArchiveTest {
protected:
    void SetUp() override
    {
        // A zeroed 64 KiB buffer is lent as the work block through WorkBlockScope for the life of
        // each test.
        m_block.assign(0x10000, 0);
        m_work_block.emplace(m_block);
        m_bytes = qco_bytes(room());
        const std::vector<ArchiveSource> files = {
            {"map\\room.qco.z", packed_build(m_bytes)},
            {"map\\bad.qco.z", packed_build(std::vector<std::uint8_t>{1, 2, 3})}};
        mount(files, {});
    }
    void TearDown() override
    {
        // The model is freed before the archive is torn down, and the work block scope ends last.
        coll_model_free(m_model);
        ArchiveTest::TearDown();
        m_work_block.reset();
    }

    std::vector<std::uint8_t> m_bytes;
    CollisionModel m_model;
    // Held in an optional so SetUp can open the scope and TearDown can end it at a chosen point.
    std::optional<WorkBlockScope> m_work_block;
    std::vector<std::uint8_t> m_block;
};

} // namespace

TEST_F(CollisionLoadTest, ReadsPackedEntriesAndDiskFilesAndGivesTheBlockBack)
{
    const std::string disk = m_folder.windows("room.qco");
    ASSERT_TRUE(tools_write_file(m_folder.path() / "room.qco", m_bytes));
    const std::string disk_packed_name = m_folder.windows("nowhere.qco.z");
    struct Case {
        std::string path;
        HRESULT result;
    };
    const Case cases[] = {
        {"map\\room.qco.z", S_OK},
        {"MAP\\ROOM.QCO.Z", S_OK},
        {disk, S_OK},
        {"map\\missing.qco.z", ERR_OPEN_FILE},
        {m_folder.windows("missing.qco"), ERR_OPEN_FILE},
        {disk_packed_name, ERR_OPEN_FILE}, // a ".z" path is never read from disk
        {"map\\bad.qco.z", ERR_UNSUPPORTED_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Freeing before each load makes the triangle count below reflect this load alone.
        coll_model_free(m_model);
        EXPECT_EQ(coll_model_load(c.path.c_str(), m_model), c.result);
        EXPECT_EQ(m_model.triangles.size(), c.result == S_OK ? 12u : 0u);
        // Whether the load succeeds or fails, the work block must have no owner afterwards.
        EXPECT_EQ(g_work_block.owner, nullptr);
    }
}

TEST_F(CollisionLoadTest, APackedFileFailsWhileTheWorkBlockIsLent)
{
    UnpackBuffer other;
    // This unpack holds the work block, so the model's own unpack of a packed entry cannot get it.
    ASSERT_NE(unpack_load(other, vfs_find("map\\room.qco.z"), "map\\room.qco.z"), nullptr);
    EXPECT_EQ(coll_model_load("map\\room.qco.z", m_model), ERR_READ_FILE);
    unpack_release_buffer(other);
    // Once the block is released the same load succeeds.
    EXPECT_EQ(coll_model_load("map\\room.qco.z", m_model), S_OK);
}

// ---- Queries ----------------------------------------------------------------------------------------

namespace {

// a and b are the path's two ends, radius is the query radius, and passes tells whether the single
// leaf must be listed.
struct PointCase {
    const char* name;
    Vec3 a, b;
    float radius;
    bool passes;
};

class CollisionQueryTest : public CollisionTest {
protected:
    // The unit box at the origin as a single leaf.
    void SetUp() override
    {
        CollisionTest::SetUp();
        parse(single_leaf({0, 0, 0}, {1, 1, 1}));
    }

    template <typename Query> void expect_cases(std::span<const PointCase> cases, const Query& query)
    {
        for (const PointCase& c : cases) {
            SCOPED_TRACE(c.name);
            g_coll_work_list.clear();
            query(c);
            // The fixture has one leaf, so a passing query lists exactly one entry and a failing
            // one lists none.
            EXPECT_EQ(g_coll_work_list.size(), c.passes ? 1u : 0u);
        }
    }
};

} // namespace

TEST_F(CollisionQueryTest, SweptPassesWhenAnEndLiesInTheBoxGrownByTheXRadius)
{
    // The box is grown by the radius on every side and only the two ends are tested: 1.25 is the
    // face at x = 1 plus 0.25, and a path crossing the box with both ends outside is not listed.
    const PointCase cases[] = {
        {"start inside", {0.5f, 0.5f, 0.5f}, {5, 5, 5}, 0.1f, true},
        {"end inside", {5, 5, 5}, {0.5f, 0.5f, 0.5f}, 0.1f, true},
        {"start on the grown face", {1.25f, 0.5f, 0.5f}, {5, 5, 5}, 0.25f, true},
        {"just beyond the grown face", {1.2501f, 0.5f, 0.5f}, {5, 5, 5}, 0.25f, false},
        {"below within the radius", {0.5f, -0.2f, 0.5f}, {0.5f, -5, 0.5f}, 0.25f, true},
        {"path through, ends outside", {-3, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0.25f, false},
    };
    expect_cases(cases, [&](const PointCase& c) {
        // The sweep is given as a start plus a motion, so the motion is b - a.
        coll_query_swept(root(), sweep_of(c.a, {c.b.x - c.a.x, c.b.y - c.a.y, c.b.z - c.a.z}), c.radius);
    });
}

TEST_F(CollisionQueryTest, SegmentPassesWhenItTouchesTheBox)
{
    // Touching a face, an edge or a corner counts. A zero-length segment outside the box, a
    // segment stopping short, and one with a NaN end are not listed.
    const PointCase cases[] = {
        {"inside", {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}, 0, true},
        {"end on a face", {0.5f, 3, 0.5f}, {0.5f, 1, 0.5f}, 0, true},
        {"through along y", {0.5f, 3, 0.5f}, {0.5f, -3, 0.5f}, 0, true},
        {"through along z", {0.5f, 0.5f, -3}, {0.5f, 0.5f, 3}, 0, true},
        {"through along x backward", {3, 0.5f, 0.5f}, {-3, 0.5f, 0.5f}, 0, true},
        {"diagonally through", {-1, -1, -1}, {2, 2, 2}, 0, true},
        {"touching an edge exactly", {-1, 0, 0.5f}, {1, 2, 0.5f}, 0, true},
        {"crossing a face plane beside the box", {3, 0.5f, 5}, {-3, 0.5f, 5}, 0, false},
        {"stopping short", {3, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, 0, false},
        {"moving away", {1.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0, false},
        {"a point", {2, 2, 2}, {2, 2, 2}, 0, false},
        {"sliding along the top face", {-3, 1, 0.5f}, {3, 1, 0.5f}, 0, true},
        {"passing over the top by a hair", {-3, 1.0001f, 0.5f}, {3, 1.0001f, 0.5f}, 0, false},
        {"from far away onto a corner", {-1000, -1000, -1000}, {0, 0, 0}, 0, true},
        {"an end that is not a number", {std::nanf(""), 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0, false},
    };
    expect_cases(cases, [&](const PointCase& c) {
        coll_query_segment(root(), sweep_of(c.a, {c.b.x - c.a.x, c.b.y - c.a.y, c.b.z - c.a.z}));
    });
}

TEST_F(CollisionQueryTest, SphereGrowsTheBoxByTheRadiusAboveAndThreeRadiiBelow)
{
    // With r = 0.5 the box reaches up to y = 1 + 0.5 = 1.5 and down to y = 0 - 3 * 0.5 = -1.5, and
    // out by 0.5 on x and z.
    const PointCase cases[] = {
        {"above the top by r", {0.5f, 1.5f, 0.5f}, {0.5f, 1.5f, 0.5f}, 0.5f, true},
        {"above the top by more than r", {0.5f, 1.51f, 0.5f}, {0.5f, 1.51f, 0.5f}, 0.5f, false},
        {"below the bottom by 3r", {0.5f, -1.5f, 0.5f}, {0.5f, -1.5f, 0.5f}, 0.5f, true},
        {"below the bottom by more than 3r", {0.5f, -1.51f, 0.5f}, {0.5f, -1.51f, 0.5f}, 0.5f, false},
        {"beside by r on x", {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, 0.5f, true},
        {"beside by more than r on z", {0.5f, 0.5f, -0.51f}, {0.5f, 0.5f, -0.51f}, 0.5f, false},
        {"segment through the grown box", {-5, 1.4f, 0.5f}, {5, 1.4f, 0.5f}, 0.5f, true},
        {"segment beside the grown box", {-5, 1.6f, 0.5f}, {5, 1.6f, 0.5f}, 0.5f, false},
    };
    expect_cases(cases, [&](const PointCase& c) { coll_query_sphere(root(), c.a, c.b, c.radius); });
}

TEST_F(CollisionModelTest, ALeafWithChildrenIsALeafAndEmptySlotsAreSkipped)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> root_triangles;
        std::vector<QcoNode> children;
        std::vector<std::uint8_t> slots; // empty: the children fill the first slots
        int child_count;                 // -1: as many as the children
        std::vector<std::uint32_t> listed;
    };
    // A root listing triangles is a leaf even with children; slots {0, 2} put the two children in
    // slots 0 and 2 of three; a child in slot 5 lies beyond a count of 2.
    const Case cases[] = {
        {"a leaf's children are never visited", {0}, {leaf(1), leaf(2)}, {}, -1, {0}},
        {"slot 1 of three is empty", {}, {leaf(1), leaf(2)}, {0, 2}, 3, {1, 2}},
        {"a child beyond the count is never visited", {}, {leaf(1), leaf(3)}, {0, 5}, 2, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QcoImage image = single_leaf({0, 0, 0}, {4, 4, 4});
        // Four copies of the triangle make indices 0 to 3 valid for the leaves to list.
        image.triangles.resize(4, image.triangles[0]);
        image.root.triangles = c.root_triangles;
        image.root.children = c.children;
        image.root.slots = c.slots;
        image.root.child_count = c.child_count;
        parse(image);
        g_coll_work_list.clear();
        // The point lies inside the root box and every child's unit box, so it reaches each leaf
        // that is visited.
        coll_query_sphere(root(), {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0.1f);
        EXPECT_EQ(listed(), c.listed);
    }
}

TEST_F(CollisionModelTest, ATriangleInSeveralLeavesIsListedOncePerLeaf)
{
    // One floor triangle across the whole box: every octant of the lower half holds it.
    QcoImage image;
    image.triangles = qco_quad({-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2});
    image.triangles.resize(1);
    image.root = qco_octree(image.triangles, 1, 0);
    parse(image);
    // The segment runs along the floor through several octants, each holding the same triangle.
    coll_query_segment(root(), sweep_of({-1, 0, -1}, {2, 0, 2}));
    std::vector<std::uint32_t> indices = listed();
    EXPECT_GE(indices.size(), 2u);
    EXPECT_TRUE(std::all_of(indices.begin(), indices.end(), [](std::uint32_t i) { return i == 0; }));

    g_coll_work_list.clear();
    // A null root lists nothing.
    coll_query_swept(nullptr, sweep_of({0, 0, 0}, {1, 0, 0}), 1);
    EXPECT_TRUE(g_coll_work_list.empty());
}

TEST_F(CollisionModelTest, TheWorkListGrowsPastItsStartSize)
{
    parse(single_leaf({0, 0, 0}, {1, 1, 1}));
    // Each query appends one entry for the leaf, so the list ends COLL_WORK_LIST_START + 10 long,
    // past its start size.
    for (std::size_t i = 0; i < COLL_WORK_LIST_START + 10; ++i)
        coll_query_sphere(root(), {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0.1f);
    EXPECT_EQ(g_coll_work_list.size(), COLL_WORK_LIST_START + 10);
    // Entries point into m_model.triangles, so after growing, the last one must still point at the
    // model's first triangle.
    EXPECT_EQ(g_coll_work_list.back().triangles[0], &m_model.triangles[0]);
}
