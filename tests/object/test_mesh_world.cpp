// Map meshes loaded from models and collision models the tools write, drawn into the render queue
// and the triangle batches of a renderer on the test device.
#include "object/go_mesh.h"

#include "core/errors.h"
#include "demo_files.h"
#include "doubles/work_block_scope.h"
#include "game/g_hit.h"
#include "game/g_scn_data.h"
#include "game/tick_fixture.h"
#include "gfx/eft_new.h"
#include "gfx/go_effect.h"
#include "lib/packed_writer.h"
#include "lib/qco_writer.h"
#include "lib/qmo_writer.h"
#include "object/wnd/go_wnddemo.h"
#include "scenegraph/resrc_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Collision files are looked up in this folder: packed_collision stores each under it, and the
// missing-set error text names a path built from it, whichever model names the set.
constexpr const char* k_folder = "data\\map\\test\\";
constexpr const char* k_floor = "data\\map\\test\\floor.qmo";       // sets A, B and C
constexpr const char* k_box = "data\\map\\test\\box.qmo";           // no collision
constexpr const char* k_no_set_a = "data\\map\\test\\no_set_a.qmo"; // names a missing set A
// Names floor_a as set A and "nothing" as sets B and C; no collision file called "nothing" is
// written, so only set A can load.
constexpr const char* k_sets_missing = "data\\map\\test\\sets_missing.qmo";
// These trap models sit under mapobj paths because the shadow test passes the path itself to
// mesh_special_bits; the path, not just the model, picks the special object.
constexpr const char* k_iron_ball = "data\\map\\mapobj\\ironball_00\\ironball_00.qmo";
constexpr const char* k_bucket = "data\\map\\mapobj\\bucket_00\\bucket_00.qmo";
constexpr const char* k_foothold = "data\\map\\mapobj\\foothold_01\\foothold_01.qmo";

// Half the side of every collision quad: floors span -40 to 40 on x and z, and the off-edge shadow
// case places a bucket at 45, past the floor.
constexpr float k_floor_half = 40.0f;
// Height of set B's quad; the load test reads it back from the first triangle of collision_b.
constexpr float k_water_height = 1.0f;

// The traps' own eex rows: 11 the iron ball's effect, 12 the rolling edges'.
constexpr float k_ball_eex_attack = 60.0f;
// The trap test expects an effect's atk to be its row's attack, less 5 on Easy, so 80 normally and
// 75 on Easy for the rolling edges.
constexpr float k_edge_eex_attack = 80.0f;
constexpr float k_eex_hp = 30.0f;

// Thirteen rows so that indices 11 and 12 exist; every other row stays value-initialised. The
// first field is the one an effect's max_hp comes from and the second its attack.
std::vector<EexInfo> trap_eex_rows()
{
    std::vector<EexInfo> rows(13, EexInfo{});
    rows[11] = {k_eex_hp, k_ball_eex_attack, 5.0f, 0.0f, 0.0f, 0.0f, 1, {}};
    rows[12] = {k_eex_hp, k_edge_eex_attack, 5.0f, 0.0f, 0.0f, 0.0f, 1, {}};
    return rows;
}

// Materials and whether a model of them alone is opaque.
struct MaterialCase {
    const char* label;
    QmoMaterial material;
    bool opaque;
};
// Each case's model pairs a plain material with this one, so the case alone decides opacity. Alpha
// counts only below 1, bit 12 makes the diffuse alpha count, bit 7 alone is translucent, and the
// wind bit leaves the model opaque but turns the play state's wind on.
const MaterialCase k_material_cases[] = {
    {"plain", qmo_material(0), true},
    {"alpha below 1", qmo_material(0, 0.99f), false},
    {"alpha above 1", qmo_material(0, 1.5f), true},
    {"bit 7", qmo_material(0x80), false},
    {"bit 12, diffuse alpha 0x80", qmo_material(0x1000, 1.0f, 0x80FFFFFF), false},
    {"bit 12, diffuse alpha 0xFF", qmo_material(0x1000, 1.0f, 0xFFFFFFFF), true},
    {"diffuse alpha 0x80 without bit 12", qmo_material(0, 1.0f, 0x80FFFFFF), true},
    {"wind bit", qmo_material(0x40), true},
};

// One model per material case, for example index 3 gives data\map\test\mat_3.qmo; the archive is
// written and the opacity test loads by the same index, so the two must stay in step.
std::string material_model_path(std::size_t index)
{
    return std::string(k_folder) + "mat_" + std::to_string(index) + ".qmo";
}

// A box whose model names up to three collision sets; empty defaults mean box_named("nothing")
// names only set A.
QmoImage box_named(const std::string& a, const std::string& b = {}, const std::string& c = {})
{
    QmoImage image = qmo_box();
    qmo_set_collision_names(image, a, b, c);
    return image;
}

// The archive entry is the model path plus ".z" holding the packed bytes, for example
// data\map\test\box.qmo.z; loads still ask for the path without ".z".
ArchiveSource packed_model(const std::string& path, const QmoImage& image)
{
    return {path + ".z", packed_build(qmo_bytes(image))};
}

// Each collision file lands in k_folder as name plus ".z", so "floor_a" becomes
// data\map\test\floor_a.z, the same form the missing-set error text shows for "nothing".
ArchiveSource packed_collision(const std::string& name, const std::vector<QcoTriangle>& triangles)
{
    return {std::string(k_folder) + name + ".z", packed_build(qco_bytes(qco_image(triangles, 4, 8)))};
}

// A floor of 4 x 4 cells, so a decal takes only the cells under it.
std::vector<QcoTriangle> level_quad(float y)
{
    const float h = k_floor_half;
    // Corners at height y run around the square from (-40, y, -40) to (40, y, -40), so a
    // straight-down segment anywhere inside the floor meets it.
    return qco_quad({-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h}, 20);
}

// Everything the suite reads comes from this one archive: demo shaders, the floor and box models,
// the trap models, one model per material case, and the three collision files the floor names.
std::vector<ArchiveSource> mesh_files()
{
    std::vector<ArchiveSource> files = cached_demo_shader_files();
    files.push_back(packed_model(k_floor, box_named("floor_a", "water", "floor_c")));
    files.push_back(packed_model(k_box, qmo_box()));
    files.push_back(packed_model(k_no_set_a, box_named("nothing")));
    files.push_back(packed_model(k_sets_missing, box_named("floor_a", "nothing", "nothing")));
    // The iron ball's named nodes: f_0002 one up, f_0003 one along x and f_0005 two along x.
    // Placed at x = 10 they read as (10, 1, 0), (11, 0, 0) and (12, 0, 0), the positions the node
    // and trap tests expect; no f_0007 is written.
    QmoImage ball = qmo_box();
    qmo_add_named_nodes(ball, {{"f_0002", {0.0f, 1.0f, 0.0f}}});
    qmo_add_named_nodes(ball, {{"f_0003", {1.0f, 0.0f, 0.0f}}, {"f_0005", {2.0f, 0.0f, 0.0f}}});
    files.push_back(packed_model(k_iron_ball, ball));
    files.push_back(packed_model(k_bucket, qmo_box(0.5f)));
    files.push_back(packed_model(k_foothold, qmo_box(0.5f)));
    for (std::size_t i = 0; i < std::size(k_material_cases); ++i) {
        QmoImage image = qmo_box();
        qmo_set_materials(image, {qmo_material(0), k_material_cases[i].material});
        files.push_back(packed_model(material_model_path(i), image));
    }
    // Sets A and C are floors at height 0 and set B lies at the water height, so only set B's
    // triangles sit above the ground.
    files.push_back(packed_collision("floor_a", level_quad(0.0f)));
    files.push_back(packed_collision("water", level_quad(k_water_height)));
    files.push_back(packed_collision("floor_c", level_quad(0.0f)));
    return files;
}

// Builds the text a failed load throws: the formatted HRESULT and detail, then "go_mesh(<line>)"
// with the MESH_LINE_* value the mesh raises for that step, each line ended by a newline.
std::string error_text(HRESULT code, const std::string& detail, unsigned line)
{
    char text[ERR_DETAIL_SIZE];
    err_hresult_text(code, detail.c_str(), text, sizeof text);
    return std::string(text) + "\ngo_mesh(" + std::to_string(line) + ")\n";
}

class MeshWorldTest : public TickTest {
protected:
    // Runs once for the suite: the archive is written into a temporary folder and the virtual file
    // system is started at its Windows path with a trailing backslash, so every test reads the
    // same files.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<TempFolder>();
        ASSERT_TRUE(archive_write_set(s_folder->path(), mesh_files(), {}));
        vfs::Startup((s_folder->windows() + "\\").c_str());
    }

    // The work block must be in place before the resource manager and model loader start. The
    // camera sits at (0, 5, -20) looking at the origin, which the depth-key and culling tests rely
    // on, and whole ticks are on by default so a plain Update runs the whole-tick work.
    void SetUp() override
    {
        TickTest::SetUp();
        m_work_block.emplace(m_block);
        ResrcMgr::Initialize(RESRC_RESERVE[0], RESRC_RESERVE[1]);
        model_register_loader();
        renderer_set_camera(D3DXVECTOR3(0.0f, 5.0f, -20.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        renderer_update_camera();
        g_draw_frame = 1;
        g_whole_tick = 1;
        // The trap meshes start listed effects with the eex rows' status on every whole tick.
        g_eexinfo = trap_eex_rows();
        // One empty entry per effect id, so trap effects started by id have an entry to look up.
        g_effect_list.assign(EFFECT_ID_COUNT, {});
    }

    // Objects are destroyed first, while the resource manager still runs, since a deleted mesh
    // releases its model there; the loader is then unregistered and the globals zeroed in reverse
    // of SetUp.
    void TearDown() override
    {
        obj_destroy_all();
        eft_free_list();
        g_eexinfo.clear();
        ResrcMgr::Shutdown();
        resrc_set_loader(RESRC_POOL_MODEL, {nullptr, nullptr});
        m_work_block.reset();
        g_draw_frame = g_whole_tick = 0;
        TickTest::TearDown();
    }

    // Unit scale, no rotation, no option bits, mode 0, the name "mesh" and no second or third
    // name; only the path, position and kind vary.
    static GoMesh& load(const char* path, D3DXVECTOR3 at = {}, std::int32_t kind = 0)
    {
        GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
        EXPECT_NE(mesh, nullptr);
        mesh->Load(path, at, D3DXVECTOR3(), D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0, kind, 0, "mesh", nullptr,
                   nullptr);
        return *mesh;
    }

    // A load that throws leaves its mesh in the pool, where TearDown's world clear removes it.
    static std::string load_error(const char* path)
    {
        try {
            load(path);
        } catch (const RuntimeError& error) {
            return error.text;
        }
        return "no error";
    }

    // One frame's drawing: rows and batches emptied, then the meshes' updates.
    static void draw(std::initializer_list<GoMesh*> meshes)
    {
        // Resetting first means every row and batch count read afterwards is this frame's alone.
        renderer_reset_frame_state();
        for (GoMesh* mesh : meshes)
            mesh->Update();
    }

    // The number of items comes from the bytes used over the callback item size, and the stride
    // from the buffer bytes over that count; with two items the second starts halfway through
    // buffer_used. This takes every item in the row to be the same size.
    static std::vector<RqCallbackItem*> callbacks_in_row(int row)
    {
        RenderQueueRow& r = g_rq_rows[row];
        std::vector<RqCallbackItem*> items;
        const std::size_t count = r.used / RQ_SIZE_CALLBACK;
        for (std::size_t i = 0; i < count; ++i)
            items.push_back(reinterpret_cast<RqCallbackItem*>(r.buffer.get() + i * (r.buffer_used / count)));
        return items;
    }

    static std::vector<BatchVertex> shadow_vertices()
    {
        // Batch 3 holds the shadows; each counted triangle has three vertices, so a count of 2
        // yields 6 vertices.
        const TriangleBatch& batch = g_tri_batches[3];
        return {batch.vertices.get(), batch.vertices.get() + batch.count * 3};
    }

    // 1 << 22 is 4,194,304 bytes of work block for each test.
    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 22);
    std::optional<WorkBlockScope> m_work_block;
};

} // namespace

// ---- Loading ------------------------------------------------------------------------------------

// The model names its collision files; they are found beside it. Water (set B) turns on the
// play state's water mode.
TEST_F(MeshWorldTest, LoadTakesTheThreeCollisionSetsNamedByTheModel)
{
    // The first load only proves no error is thrown; the second mesh, placed at (1, 2, 3) with
    // kind 1, is the one examined.
    ASSERT_EQ(load_error(k_floor), "no error");
    GoMesh& mesh = load(k_floor, D3DXVECTOR3(1.0f, 2.0f, 3.0f), 1);
    EXPECT_EQ(mesh.has_collision_a, 1);
    EXPECT_EQ(mesh.has_collision_b, 1);
    EXPECT_EQ(mesh.has_collision_c, 1);
    EXPECT_EQ(g_play_state.water_mode, 1);
    EXPECT_EQ(mesh.collision_b.triangles.front().a.y, k_water_height);
    EXPECT_EQ(mesh.enabled, 1);
    EXPECT_EQ(mesh.anim_on, 1);
    EXPECT_EQ(mesh.alpha, 1.0f);
    EXPECT_EQ(mesh.render_row, RQ_ROW_MESHES);
    EXPECT_EQ(mesh.status.level, 1);
    EXPECT_EQ(mesh.status.atk, 999.0f); // kind 1
    EXPECT_EQ(mesh.status.def, 999.0f);
    // The hit-once list points at the mesh's own entries, with its count at their full size.
    EXPECT_EQ(mesh.hit_once, mesh.hit_once_entries);
    EXPECT_EQ(mesh.hit_once_count, static_cast<std::uint32_t>(MESH_HIT_ONCE_ENTRIES));
    EXPECT_STREQ(mesh.model_path, k_floor);
    EXPECT_STREQ(mesh.name, "mesh");
    EXPECT_EQ(mesh.identity, 0);
    // The combined matrix's y translation is the placement's y, 2.
    EXPECT_EQ(mesh.combined._42, 2.0f);
    EXPECT_EQ(mesh.moved, 0); // being placed is no move
    for (const ModelMaterial& material : mesh.model->materials)
        EXPECT_TRUE(material.word & MODEL_MATERIAL_FLAG);
}

TEST_F(MeshWorldTest, SetsBAndCMayBeMissingButNotSetA)
{
    GoMesh& mesh = load(k_sets_missing);
    EXPECT_EQ(mesh.has_collision_a, 1);
    EXPECT_EQ(mesh.has_collision_b, 0);
    EXPECT_EQ(mesh.has_collision_c, 0);
    EXPECT_EQ(g_play_state.water_mode, 0);

    GoMesh& plain = load(k_box);
    EXPECT_EQ(plain.has_collision_a, 0); // a model naming no set has none

    const std::string folder = k_folder;
    // A missing set A throws with the collision file's full path, folder plus "nothing.z"; a
    // missing model throws with the path exactly as given.
    EXPECT_EQ(load_error(k_no_set_a), error_text(ERR_OPEN_FILE, folder + "nothing.z", MESH_LINE_COLLISION_A));
    EXPECT_EQ(load_error("data\\map\\test\\absent.qmo"),
              error_text(ERR_OPEN_FILE, "data\\map\\test\\absent.qmo", MESH_LINE_MODEL));
}

// A path that would not fit whole is refused, not cut into the name of another file.
TEST_F(MeshWorldTest, AnOverlongModelPathIsRefused)
{
    // MESH_PATH_SIZE - 1 characters still fit with their terminator, so this path gets past the
    // length check and fails only on opening.
    const std::string longest(MESH_PATH_SIZE - 1, 'a');
    EXPECT_EQ(load_error(longest.c_str()), error_text(ERR_OPEN_FILE, longest, MESH_LINE_MODEL));
    // The terminator is at the last of MESH_PATH_SIZE + 8 characters, leaving a string of
    // MESH_PATH_SIZE + 7, too long to fit; the load must refuse it as an overflow rather than open
    // a cut-short name.
    char unterminated[MESH_PATH_SIZE + 8];
    std::fill(std::begin(unterminated), std::end(unterminated), 'a');
    unterminated[MESH_PATH_SIZE + 7] = '\0';
    EXPECT_EQ(load_error(unterminated), error_text(ERR_OVERFLOW, "model path", MESH_LINE_MODEL));
}

TEST_F(MeshWorldTest, NamesAreCopiedBoundedAndASecondNameSetsTheMode)
{
    // 300 characters, expected to exceed both name buffers so each copy is cut to its buffer size
    // minus one.
    const std::string long_name(300, 'n');
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    ASSERT_NE(mesh, nullptr);
    mesh->Load(k_box, {}, {}, D3DXVECTOR3(1, 1, 1), 0, 0, 0, long_name.c_str(), "statue", long_name.c_str());
    EXPECT_EQ(std::string(mesh->name), long_name.substr(0, MESH_NAME_SIZE - 1));
    EXPECT_EQ(std::string(mesh->third_name), long_name.substr(0, MESH_THIRD_NAME_SIZE - 1));
    EXPECT_STREQ(mesh->second_name, "statue");
    // With mode 0 a second name turns the mode to 1; the next mesh shows that a nonzero mode is
    // kept as given.
    EXPECT_EQ(mesh->mode_value, 1);
    EXPECT_EQ(mesh->status.atk, 0.0f); // kind 0

    GoMesh* moded = obj_create<GoMesh>(g_pool_mesh);
    moded->Load(k_box, {}, {}, D3DXVECTOR3(1, 1, 1), 0, 0, 5, nullptr, "statue", nullptr);
    EXPECT_EQ(moded->mode_value, 5);
}

TEST_F(MeshWorldTest, OptionBitsGiveResistancesAndTheNoMinimumByte)
{
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    ASSERT_NE(mesh, nullptr);
    // RESIST_1 and RESIST_3 set resist[1] and resist[3] to 1 and leave resist[0] and resist[2] at
    // 0.
    mesh->Load(k_box, {}, {}, D3DXVECTOR3(1, 1, 1),
               MESH_OPT_RESIST_1 | MESH_OPT_RESIST_3 | MESH_OPT_NO_MINIMUM, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(mesh->status.resist[0], 0.0f);
    EXPECT_EQ(mesh->status.resist[1], 1.0f);
    EXPECT_EQ(mesh->status.resist[2], 0.0f);
    EXPECT_EQ(mesh->status.resist[3], 1.0f);
    EXPECT_EQ(mesh->status.no_minimum, 1);
}

// One translucent material makes the whole model translucent; the wind bit starts the wind.
TEST_F(MeshWorldTest, TheOpaqueFlagFollowsEveryMaterial)
{
    for (std::size_t i = 0; i < std::size(k_material_cases); ++i) {
        const MaterialCase& c = k_material_cases[i];
        // Cleared before each load so the wind reading belongs to this case's model alone.
        g_play_state.wind_on = 0;
        GoMesh& mesh = load(material_model_path(i).c_str());
        EXPECT_EQ(mesh.opaque, c.opaque ? 1 : 0) << c.label;
        EXPECT_EQ(g_play_state.wind_on, (c.material.bits & MESH_MAT_WIND) ? 1 : 0) << c.label;
    }
}

TEST_F(MeshWorldTest, TheMeshReleasesItsModelWhenDeleted)
{
    GoMesh& mesh = load(k_box);
    // The test's own load of the same model adds a hold of its own, so held counts the mesh's and
    // the test's; the Release at the end drops the test's.
    const ResourceHandle handle = ResrcMgr::Load(k_box, {}, RESRC_POOL_MODEL, RESRC_KEEP_CACHED);
    const ResourceRecord* record = ResrcMgr::Get(handle);
    ASSERT_NE(record, nullptr);
    const std::int32_t held = record->refcount;
    go_kill(mesh);
    obj_sweep_dead();
    EXPECT_EQ(record->refcount, held - 1);
    ResrcMgr::Release(RESRC_POOL_MODEL, record->object);
}

// The writer's named nodes hang under the model's first node where the mesh's pose puts them.
TEST_F(MeshWorldTest, NamedNodesFollowTheMesh)
{
    GoMesh& ball = load(k_iron_ball, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
    const struct {
        const char* node;
        D3DXVECTOR3 at;
    } cases[] = {
        {"f_0002", {10.0f, 1.0f, 0.0f}}, {"f_0003", {11.0f, 0.0f, 0.0f}}, {"f_0005", {12.0f, 0.0f, 0.0f}}};
    for (const auto& c : cases) {
        // Node matrices are read straight after Load, so they already carry the mesh's placement
        // at x = 10.
        const D3DXMATRIX* node = model_find_node_matrix(*ball.model, c.node);
        ASSERT_NE(node, nullptr) << c.node;
        EXPECT_NEAR(node->_41, c.at.x, 1e-5f) << c.node;
        EXPECT_NEAR(node->_42, c.at.y, 1e-5f) << c.node;
        EXPECT_NEAR(node->_43, c.at.z, 1e-5f) << c.node;
    }
    EXPECT_EQ(model_find_node_matrix(*ball.model, "f_0007"), nullptr);
}

// ---- Moves and queries --------------------------------------------------------------------------

TEST_F(MeshWorldTest, AMovedMeshIsHitWhereItIsNowAndADisabledOneNeverIs)
{
    GoMesh& floor = load(k_floor);
    EXPECT_EQ(floor.identity, 1);
    HitSegment segment;
    // A segment from y = 5 straight down to y = -5 crosses the floor's set A at height 0.
    hit_segment_init_simple(D3DXVECTOR3(0, 5, 0), D3DXVECTOR3(0, -5, 0), segment);
    ASSERT_TRUE(hit_segment_meshes_a(segment));
    EXPECT_NEAR(segment.hit_point.y, 0.0f, 1e-5f);

    // With the game not paused a single move step takes the floor to its target at height 2, so
    // the same segment now hits at 2 and the floor's identity flag clears.
    floor.SetMoveTarget(D3DXVECTOR3(0.0f, 2.0f, 0.0f), 0.0f, 2.0f);
    g_paused = 0;
    game_step_mesh_move(floor);
    EXPECT_EQ(floor.identity, 0);
    hit_segment_init_simple(D3DXVECTOR3(0, 5, 0), D3DXVECTOR3(0, -5, 0), segment);
    ASSERT_TRUE(hit_segment_meshes_a(segment));
    EXPECT_NEAR(segment.hit_point.y, 2.0f, 1e-5f);

    // A disabled mesh is skipped both by segment hits and by drawing, so no render row gains
    // bytes.
    floor.enabled = 0;
    hit_segment_init_simple(D3DXVECTOR3(0, 5, 0), D3DXVECTOR3(0, -5, 0), segment);
    EXPECT_FALSE(hit_segment_meshes_a(segment));
    draw({&floor});
    for (int row = 0; row < RQ_ROW_COUNT; ++row)
        EXPECT_EQ(g_rq_rows[row].used, 0u) << row;
}

struct ProbeSeen {
    std::size_t lists = 0;
    std::size_t triangles = 0;
};

// The probe callback gets the touched lists; data is the ProbeSeen that totals lists and triangles
// over every call.
void count_probe(std::span<const CollisionList> lists, void* data)
{
    auto& seen = *static_cast<ProbeSeen*>(data);
    seen.lists += lists.size();
    for (const CollisionList& list : lists)
        seen.triangles += list.count;
}

TEST_F(MeshWorldTest, QueryCollisionHandsTheTouchedSetATrianglesToTheProbe)
{
    GoMesh& floor = load(k_floor);
    ProbeSeen seen;
    HitProbe probe;
    // The segment runs from y = 1 to y = -1 with radius 1, so it reaches the floor at height 0.
    hit_segment_init_simple(D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, -1, 0), probe.segment);
    probe.radius = 1.0f;
    probe.callback = count_probe;
    probe.callback_data = &seen;
    floor.QueryCollision(probe);
    EXPECT_GT(seen.triangles, 0u);

    ProbeSeen far_above;
    // From y = 50 to 49 the probe is far above every set, and no triangle reaches the callback.
    hit_segment_init_simple(D3DXVECTOR3(0, 50, 0), D3DXVECTOR3(0, 49, 0), probe.segment);
    probe.callback_data = &far_above;
    floor.QueryCollision(probe);
    EXPECT_EQ(far_above.triangles, 0u);

    ProbeSeen disabled;
    probe.callback_data = &disabled;
    floor.enabled = 0;
    // Disabled, the mesh calls the callback with no lists at all, not even empty ones.
    floor.QueryCollision(probe);
    EXPECT_EQ(disabled.lists, 0u);
}

// ---- Drawing ------------------------------------------------------------------------------------

// Translucent meshes are drawn after the opaque scene, the farthest first, so nearer ones blend
// over them.
TEST_F(MeshWorldTest, TranslucentMeshesGoToRowSixFarthestFirst)
{
    // With the eye at z = -20 the near box is 15 away and the far one 30; the third stays at full
    // alpha and must not enter the translucent row.
    GoMesh& near_mesh = load(k_box, D3DXVECTOR3(0.0f, 0.0f, -5.0f));
    GoMesh& far_mesh = load(k_box, D3DXVECTOR3(0.0f, 0.0f, 10.0f));
    GoMesh& opaque = load(k_box);
    near_mesh.alpha = near_mesh.alpha_target = 0.5f;
    far_mesh.alpha = far_mesh.alpha_target = 0.5f;
    draw({&near_mesh, &far_mesh, &opaque});

    std::vector<RqCallbackItem*> items = callbacks_in_row(MESH_ROW_TRANSLUCENT);
    ASSERT_EQ(items.size(), 2u);
    std::vector<RenderQueueItem*> headers = {&items[0]->header, &items[1]->header};
    // Only after sorting by the row's sort mode is the farther mesh first; the items themselves
    // are queued in update order.
    rq_sort(headers, g_rq_rows[MESH_ROW_TRANSLUCENT].sort_mode);
    EXPECT_EQ(reinterpret_cast<RqCallbackItem*>(headers[0])->user, &far_mesh);
    EXPECT_EQ(reinterpret_cast<RqCallbackItem*>(headers[1])->user, &near_mesh);
    // From the eye (0, 5, -20) to the near mesh is (0, -5, 15), a squared length of 25 + 225 =
    // 250, which the depth key is built from.
    const D3DXVECTOR3 to_near = D3DXVECTOR3(0.0f, 0.0f, -5.0f) - g_camera_state.eye;
    EXPECT_EQ(items[0]->header.key1, rq_depth_key(D3DXVec3LengthSq(&to_near)));

    // The queued callback draws the mesh with its alpha and leaves the shared model unfaded.
    items[0]->callback(&items[0]->header, items[0]->user);
    EXPECT_EQ(near_mesh.model->fade, 1.0f);
}

TEST_F(MeshWorldTest, MeshesOutsideTheViewAreCulledUnlessTheTestIsOff)
{
    // At z = -40 this box is behind the eye at z = -20. Both boxes are made translucent so that
    // whatever is drawn lands in a row the test can count.
    GoMesh& behind = load(k_box, D3DXVECTOR3(0.0f, 5.0f, -40.0f));
    GoMesh& ahead = load(k_box, D3DXVECTOR3(0.0f, 0.0f, 10.0f));
    behind.alpha = ahead.alpha = behind.alpha_target = ahead.alpha_target = 0.5f;
    draw({&behind, &ahead});
    EXPECT_EQ(behind.culled, 1);
    EXPECT_EQ(ahead.culled, 0);
    ASSERT_EQ(callbacks_in_row(MESH_ROW_TRANSLUCENT).size(), 1u);
    EXPECT_EQ(callbacks_in_row(MESH_ROW_TRANSLUCENT)[0]->user, &ahead);

    // With the frustum test off the culled box is queued after all, as the only item of this
    // frame.
    behind.frustum_test = 0;
    draw({&behind});
    EXPECT_EQ(callbacks_in_row(MESH_ROW_TRANSLUCENT).size(), 1u);
}

// Kind 1 is drawn in its own row when it cannot be drawn at once; kinds 2 and above draw nothing.
TEST_F(MeshWorldTest, KindOneUsesItsOwnRowAndOtherKindsDrawNothing)
{
    GoMesh& translucent = load(k_box, {}, 1);
    translucent.alpha = translucent.alpha_target = 0.5f;
    GoMesh& hidden = load(k_box, {}, 2);
    hidden.alpha = hidden.alpha_target = 0.5f;
    // The translucent kind 1 mesh goes to the meshes row, not the translucent row, and the kind 2
    // mesh queues nothing.
    draw({&translucent, &hidden});
    ASSERT_EQ(callbacks_in_row(RQ_ROW_MESHES).size(), 1u);
    EXPECT_EQ(callbacks_in_row(RQ_ROW_MESHES)[0]->user, &translucent);
    EXPECT_EQ(g_rq_rows[MESH_ROW_TRANSLUCENT].used, 0u);

    GoMesh& opaque = load(k_box, {}, 1);
    // An opaque kind 1 mesh is queued only while a prepass is requested; without one it is drawn
    // during the update and leaves every row empty.
    g_frame_effects.prepass_request = true;
    draw({&opaque});
    EXPECT_EQ(callbacks_in_row(RQ_ROW_MESHES).size(), 1u);
    g_frame_effects.prepass_request = false;
    draw({&opaque}); // at once
    for (int row = 0; row < RQ_ROW_COUNT; ++row)
        EXPECT_EQ(g_rq_rows[row].used, 0u) << row;
}

// ---- Update -------------------------------------------------------------------------------------

TEST_F(MeshWorldTest, WholeTicksPlaceTheHitShapeAndCountTheHitOnceListDown)
{
    GoMesh& mesh = load(k_box, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    // The hit shape sits 1.5 above the mesh; class bits and target mask are fixed by the mesh, not
    // by the caller.
    mesh.SetHitShape(D3DXVECTOR3(0.0f, 1.5f, 0.0f), 1, 2.0f, 3.0f);
    EXPECT_EQ(mesh.hit_shape.class_bits, MESH_HIT_CLASS);
    EXPECT_EQ(mesh.hit_shape.target_mask, MESH_HIT_MASK);
    EXPECT_EQ(mesh.hit_shape.cylinder, 1);
    // The entry's second field is the tick count; only whole ticks lower it, from 2 to 1 here.
    mesh.hit_once_entries[0] = {5, 2};
    // A part tick leaves the shape centre at the load position x = 1; the next whole tick reads
    // the world matrix, so the centre follows to x = 4 and y = 2 + 1.5 = 3.5.
    mesh.world._41 = 4.0f; // moved by a script
    g_whole_tick = 0;
    mesh.Update();
    EXPECT_EQ(mesh.hit_once_entries[0].ticks_left, 2);
    EXPECT_EQ(mesh.hit_shape.centre.x, 1.0f);
    g_whole_tick = 1;
    mesh.Update();
    EXPECT_EQ(mesh.hit_once_entries[0].ticks_left, 1);
    EXPECT_EQ(mesh.hit_shape.centre.x, 4.0f);
    EXPECT_EQ(mesh.hit_shape.centre.y, 3.5f);

    // Paused: no countdown, no fade.
    mesh.alpha_target = 0.0f;
    mesh.alpha_rate = 0.25f;
    g_paused = 1;
    mesh.Update();
    EXPECT_EQ(mesh.hit_once_entries[0].ticks_left, 1);
    EXPECT_EQ(mesh.alpha, 1.0f);
    g_paused = 0;
    // Each unpaused update moves alpha 0.25 toward the target, 1 to 0.75 to 0.5 to 0.25 to 0, and
    // then it stays at 0; the first of these whole ticks also takes the hit-once entry from 1 to
    // 0.
    for (float expected : {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}) {
        mesh.Update();
        EXPECT_FLOAT_EQ(mesh.alpha, expected);
    }
    EXPECT_EQ(mesh.hit_once_entries[0].ticks_left, 0);
}

// ---- Trap effects -------------------------------------------------------------------------------

// On each whole tick a trap sets its mesh's attack and starts its effect at each of its nodes that
// the model has (the test model has "f_0002", "f_0003" and "f_0005"): the effect is placed at the
// node on the enemies' side in row 11, and takes its own status from its eex row. Easy lowers
// both attacks.
TEST_F(MeshWorldTest, TrapsStartTheirEffectsAtTheirNodesOnWholeTicks)
{
    // Easy takes 10 off the mesh's attack, 195 to 185 and 230 to 220. The iron ball and rolling
    // edge start one effect at f_0002, the rolling spikes two, at f_0003 and f_0005.
    const struct {
        const char* what;
        std::uint32_t bits;
        std::int32_t effect;
        float attack, easy_attack, eex_attack;
        std::vector<D3DXVECTOR3> at;
    } cases[] = {
        {"iron ball", MESH_IRON_BALL, 121, 195.0f, 185.0f, k_ball_eex_attack, {{10.0f, 1.0f, 0.0f}}},
        {"rolling edge", MESH_ROLLING_EDGE, 125, 230.0f, 220.0f, k_edge_eex_attack, {{10.0f, 1.0f, 0.0f}}},
        {"rolling spikes",
         MESH_ROLLING_SPIKES,
         126,
         230.0f,
         220.0f,
         k_edge_eex_attack,
         {{11.0f, 0.0f, 0.0f}, {12.0f, 0.0f, 0.0f}}},
    };
    for (const auto& c : cases) {
        for (const bool easy : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (easy ? ", Easy" : ""));
            // Easy is set per run, so each mesh is loaded and updated under the difficulty being
            // checked.
            play_flag(GF_EASY) = easy ? 1 : 0;
            GoMesh& mesh = load(k_iron_ball, D3DXVECTOR3(10.0f, 0.0f, 0.0f));
            mesh.special_bits = c.bits;
            g_draw_frame = 0;
            g_whole_tick = 0;
            mesh.Update();
            EXPECT_EQ(g_pool_effect.count, 0) << "a part tick starts nothing";

            g_whole_tick = 1;
            // Each whole tick adds one effect per node: one then two for a single node, two then
            // four for the spikes.
            for (int tick = 1; tick <= 2; ++tick) {
                mesh.Update();
                ASSERT_EQ(g_pool_effect.count, static_cast<std::int32_t>(c.at.size() * tick));
            }
            EXPECT_EQ(mesh.status.atk, easy ? c.easy_attack : c.attack);
            for (std::size_t i = 0; i < c.at.size(); ++i) {
                // The first c.at.size() effects in the pool are the first tick's, in node order.
                const auto& effect = *static_cast<GoEffect*>(g_pool_effect.active[i]);
                EXPECT_EQ(effect.effect_id, c.effect);
                EXPECT_EQ(effect.side, 1);
                EXPECT_EQ(effect.render_row, EFFECT_ROW);
                EXPECT_EQ(effect.draw_matrix, &effect.world);
                EXPECT_NEAR(effect.world._41, c.at[i].x, 1e-5f);
                EXPECT_NEAR(effect.world._42, c.at[i].y, 1e-5f);
                EXPECT_NEAR(effect.world._43, c.at[i].z, 1e-5f);
                EXPECT_NEAR(effect.world._11, 1.0f, 1e-6f) << "scale 1, no rotation";
                EXPECT_EQ(effect.status.max_hp, k_eex_hp);
                EXPECT_EQ(effect.status.atk, c.eex_attack - (easy ? 5.0f : 0.0f));
            }
            // Clearing between runs empties the effect pool, so each run counts from 0.
            obj_destroy_all();
        }
    }
}

// A full particle pool (or effect pool) skips the tick's trap effect; the model's node decides
// whether the trap hurts at all.
TEST_F(MeshWorldTest, NoTrapEffectIntoAFullPoolOrWithoutTheNode)
{
    GoMesh& plain = load(k_box);
    // Without the node neither an effect nor the attack is set; the attack stays at kind 0's 0.
    plain.special_bits = MESH_IRON_BALL; // a model without the node "f_0002"
    g_draw_frame = 0;
    plain.Update();
    EXPECT_EQ(g_pool_effect.count, 0);
    EXPECT_EQ(plain.status.atk, 0.0f);

    GoMesh& ball = load(k_iron_ball);
    ball.special_bits = MESH_IRON_BALL;
    // Creating effects until the pool refuses one leaves it full.
    while (obj_create<GoEffect>(g_pool_effect)) {
    }
    const std::int32_t effects = g_pool_effect.count;
    ball.Update();
    EXPECT_EQ(g_pool_effect.count, effects);
    EXPECT_EQ(ball.status.atk, 195.0f) << "the attack does not wait for the effect pool";
    obj_destroy_all();

    GoMesh& starved = load(k_iron_ball);
    starved.special_bits = MESH_IRON_BALL;
    // With the particle pool full the tick starts no effect and, unlike the full effect pool,
    // leaves the attack at 0 too.
    while (obj_create<GoParticle>(g_pool_particle)) {
    }
    starved.Update();
    EXPECT_EQ(g_pool_effect.count, 0);
    EXPECT_EQ(starved.status.atk, 0.0f);
}

// ---- Shadows ------------------------------------------------------------------------------------

// Batch 3 takes each special object's shadow under it; the batch darkens by an opaque grey, the
// colour's strength of 0x99 at most.
TEST_F(MeshWorldTest, TheSpecialObjectsCastTheirShadowsIntoBatchThree)
{
    // The floor gives every shadow ground at height 0 to lie on.
    load(k_floor);
    const struct {
        const char* path;
        D3DXVECTOR3 at;
        float min_x, max_x; // where the shadow's triangles lie
    } cases[] = {
        {k_bucket, {2.0f, 1.0f, 0.0f}, -3.0f, 7.0f},
        {k_iron_ball, {-6.0f, 3.0f, 0.0f}, -12.5f, 0.5f},
        {k_foothold, {-10.0f, 0.5f, 0.0f}, -15.0f, 22.0f},
    };
    for (const auto& c : cases) {
        GoMesh& mesh = load(c.path, c.at);
        // The special bits come from the model path, as the loader alone does not set them here.
        mesh.special_bits = mesh_special_bits(c.path);
        // Off, so the mesh is drawn wherever it stands and the shadow is always made.
        mesh.frustum_test = 0;
        draw({&mesh});
        const std::vector<BatchVertex> vertices = shadow_vertices();
        ASSERT_FALSE(vertices.empty()) << c.path;
        float min_x = vertices[0].x, max_x = vertices[0].x;
        for (const BatchVertex& v : vertices) {
            min_x = std::min(min_x, v.x);
            max_x = std::max(max_x, v.x);
            // Alpha byte 0xFF with the low byte at most 0x99, lying within 0.05 of the floor
            // height.
            EXPECT_EQ(v.diffuse >> 24, 0xFFu) << c.path;
            EXPECT_LE(v.diffuse & 0xFF, 0x99u) << c.path;
            EXPECT_NEAR(v.y, 0.0f, 0.05f) << c.path;
        }
        EXPECT_GE(min_x, c.min_x) << c.path;
        EXPECT_LE(max_x, c.max_x) << c.path;
        // The path pointer is compared, which here is the very constant the case was built from.
        if (c.path == k_foothold) {
            EXPECT_GT(max_x - min_x, 25.0f); // four shadows, 9 apart
        }
        // Shadows must go into batch 3 and no other batch.
        for (int batch = 0; batch < TRI_BATCH_COUNT; ++batch) {
            if (batch != 3) {
                EXPECT_EQ(g_tri_batches[batch].count, 0u) << batch;
            }
        }
        // Removed before the next case, so batch 3 then holds only that case's shadow.
        go_kill(mesh);
        obj_sweep_dead();
    }
}

TEST_F(MeshWorldTest, NoShadowWithoutItsNodeOrGroundAndNoneIntoAFullBatch)
{
    // A box model with the iron ball bit has no f_0002 node, so no shadow is cast even above a
    // floor.
    GoMesh& ball = load(k_box, D3DXVECTOR3(0.0f, 3.0f, 0.0f));
    ball.special_bits = MESH_IRON_BALL; // a model without the node "f_0002"
    load(k_floor);
    draw({&ball});
    EXPECT_EQ(g_tri_batches[3].count, 0u);

    GoMesh& bucket = load(k_bucket, D3DXVECTOR3(0.0f, 3.0f, 0.0f));
    bucket.special_bits = MESH_BUCKET;
    renderer_reset_frame_state();
    // Batch 3 is made full by hand after the reset; the update must add nothing beyond its
    // capacity.
    g_tri_batches[3].count = g_tri_batches[3].capacity;
    bucket.Update();
    EXPECT_EQ(g_tri_batches[3].count, g_tri_batches[3].capacity);

    // Off the floor's edge nothing lies below.
    GoMesh& off = load(k_bucket, D3DXVECTOR3(k_floor_half + 5.0f, 3.0f, 0.0f));
    off.special_bits = MESH_BUCKET;
    off.frustum_test = 0;
    draw({&off});
    EXPECT_EQ(g_tri_batches[3].count, 0u);
}

// ---- The title map ------------------------------------------------------------------------------

class TitleMapTest : public MeshWorldTest {
protected:
    void SetUp() override
    {
        MeshWorldTest::SetUp();
        // The working directory becomes the temporary disk so the title's relative data path
        // reaches these loose files; m_directory restores it after the test.
        std::filesystem::current_path(m_disk.path());
        const std::filesystem::path folder = m_disk.path() / "data" / "map" / "s_00" / "s_0000";
        ASSERT_TRUE(qmo_write_file(folder / "s_0000.qmo", box_named("title_a")));
        // The collision file title_a is written loose beside the model, without ".z", where the
        // title's load finds it.
        ASSERT_TRUE(qco_write_file(folder / "title_a", qco_image(level_quad(0.0f))));
    }

    WorkingDirectoryGuard m_directory;
    TempFolder m_disk;
};

// The title loads its scenery from a loose file and takes it away with it.
TEST_F(TitleMapTest, TheTitleCreatesItsMapFromDiskAndKillsItWhenDeleted)
{
    GoWndDemo* title = obj_create<GoWndDemo>(g_pool_wnddemo);
    ASSERT_NE(title, nullptr);
    title->InitTitle();
    // The title keeps its map through a handle; get gives the mesh or null.
    GoMesh* map = title->title_map.get();
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->model, nullptr);
    // The stored path keeps backslashes whatever the disk's own separator.
    EXPECT_STREQ(map->model_path, "data\\map\\s_00\\s_0000\\s_0000.qmo");
    EXPECT_EQ(map->identity, 1);
    EXPECT_EQ(map->kind, 0);
    EXPECT_EQ(map->has_collision_a, 1); // found beside the loose model

    // Taken before the sweep so the map's deletion can be seen after its slot is freed.
    const ObjHandle<GoMesh> handle(map);
    go_kill(*title);
    obj_sweep_dead();
    obj_sweep_dead(); // the map dies with the title, in the same sweep or the next
    EXPECT_FALSE(handle);
    EXPECT_EQ(g_pool_mesh.count, 0);
}

TEST_F(TitleMapTest, AFullMeshPoolLeavesTheTitleMapOut)
{
    // Creating meshes until the pool refuses one leaves it full, so the title cannot get a map.
    while (obj_create<GoMesh>(g_pool_mesh)) {
    }
    const std::int32_t full = g_pool_mesh.count;
    GoWndDemo* title = obj_create<GoWndDemo>(g_pool_wnddemo);
    ASSERT_NE(title, nullptr);
    title->InitTitle();
    // The title still initialises, with no map and the mesh count unchanged.
    EXPECT_FALSE(title->title_map);
    EXPECT_EQ(g_pool_mesh.count, full);
}
