// Floor shadows under moving map meshes and the mirror floor that lays its mesh's picture on the
// ground.
#include "doubles/boss_doubles.h"
#include "doubles/physics_world.h"
#include "game/g_decal.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/boss/go_boss7_local.h"
#include "object/go_mesh.h"
#include "object/xx/xx_local.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/queued_items.h"
#include "scenegraph/render_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace {

const D3DXVECTOR3 k_platform_at(0.0f, 0.5f, 0.0f);
const D3DXVECTOR3 k_mirror_at(3.0f, 0.25f, 1.0f);
constexpr std::uint32_t k_batch_capacity = 64; // triangles
constexpr int k_mirror_batch = GFX_RENDER_TEXTURE_BATCH;

// A floor whose top is at y 0, a platform, and the mirror meshes the case names.
class XxFloorTest : public ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        rq_clear_rows();
        m_options = std::exchange(g_render_texture_options, RenderTextureOptions{true, false});
        std::swap(g_tri_batches[k_mirror_batch], m_saved_batch);
        TriangleBatch& batch = g_tri_batches[k_mirror_batch];
        batch.vertices.reset(new BatchVertex[3 * k_batch_capacity]);
        batch.capacity = k_batch_capacity;
        batch.material = m_saved_batch.material;
        const SceneListRecord scenes[] = {{.path = "s_10\\s_1000\\"}};
        set_scenes(scenes, 0);
    }
    void TearDown() override
    {
        obj_destroy_all();
        ScriptWorldTest::TearDown();
        std::swap(g_tri_batches[k_mirror_batch], m_saved_batch);
        g_render_texture_options = m_options;
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }

    // The floor's collision at y 0; the other meshes keep theirs far above them, out of the
    // decals' way.
    void build(std::vector<const char*> mirrors = {})
    {
        std::vector<ArchiveSource> files{world_model_file(FLOOR_SHADOW_MODEL, qmo_box(1.25f))};
        const auto out_of_the_way = qco_quad({-1, 100, -1}, {-1, 100, 1}, {1, 100, 1}, {1, 100, -1});
        std::vector<PhysicsMesh> meshes = {
            {.name = "Floor",
             .triangles = qco_quad({-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}, 4)},
            {.name = "platform", .triangles = out_of_the_way, .position = k_platform_at},
        };
        float x = k_mirror_at.x;
        for (const char* name : mirrors) {
            meshes.push_back(
                {.name = name, .triangles = out_of_the_way, .position = {x, k_mirror_at.y, k_mirror_at.z}});
            x += 4.0f;
        }
        std::vector<MapObjectDesc> records;
        for (const PhysicsMesh& mesh : meshes)
            records.push_back(physics_mesh_record(mesh, files));
        place_meshes(std::move(records), std::move(files));
    }

    static GoXx& make()
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        return *object;
    }

    static void frame(GoXx& object, bool drawn = true)
    {
        g_whole_tick = 1;
        g_draw_frame = drawn ? 1 : 0;
        object.flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);
        object.Update();
        g_draw_frame = 0;
    }

    static GoMesh& mesh(const char* name)
    {
        GoMesh* found = scene_find_mesh(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    static TriangleBatch& mirror_batch() { return g_tri_batches[k_mirror_batch]; }

    RenderTextureOptions m_options{};
    TriangleBatch m_saved_batch{};
};

// ---- Floor shadow ---------------------------------------------------------------------------------

// The shadow pales as its mesh rises above where it was: 0.1 a unit, held within 0.4 and 0.95;
// without its mesh it draws at 0.95. It queues in row 9 on every drawn frame, paused or not.
TEST_F(XxFloorTest, AShadowPalesAsItsMeshRises)
{
    build();
    const struct {
        const char* name;
        const char* mesh;
        float rise;
        float alpha;
    } cases[] = {
        {"where it was", "platform", 0.0f, 0.95f},  {"half a unit up", "platform", 0.5f, 0.95f},
        {"three units up", "platform", 3.0f, 0.7f}, {"six units up", "platform", 6.0f, 0.4f},
        {"eight units up", "platform", 8.0f, 0.4f}, {"a unit down", "platform", -1.0f, 0.95f},
        {"no such mesh", "Nowhere", 6.0f, 0.95f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoXx& shadow = make();
        goxx_init_floor_shadow(shadow, c.mesh);
        mesh("platform").world._42 = k_platform_at.y + c.rise;
        frame(shadow);
        EXPECT_NEAR(shadow.area<FloorShadow>().alpha, c.alpha, 1e-5f);
        mesh("platform").world._42 = k_platform_at.y;
        obj_destroy_all();
        scene_load_objects(WORLD_MAP_STEM);
        rq_clear_rows();
    }
}

TEST_F(XxFloorTest, AShadowQueuesOnDrawnFramesEvenPausedAndDrawsItsModelAtItsAlpha)
{
    build();
    GoXx& shadow = make();
    goxx_init_floor_shadow(shadow, "platform");
    frame(shadow, false);
    EXPECT_TRUE(queued_items<RqCallbackItem>(9, RQ_TYPE_CALLBACK).empty());
    g_paused = 1;
    mesh("platform").world._42 = k_platform_at.y + 3.0f;
    frame(shadow);
    g_paused = 0;
    const auto items = queued_items<RqCallbackItem>(9, RQ_TYPE_CALLBACK);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->header.key0, 0u);
    EXPECT_EQ(items[0]->header.key1, 0);
    EXPECT_EQ(items[0]->user, &shadow);

    Model& model = *shadow.area<FloorShadow>().model;
    d3d8_seam_log_draws(true);
    ASSERT_EQ(g_d3d_device->BeginScene(), D3D_OK);
    items[0]->callback(nullptr, items[0]->user);
    g_d3d_device->EndScene();
    EXPECT_FALSE(d3d8_seam_draws().empty());
    d3d8_seam_log_draws(false);
    EXPECT_NEAR(model.fade, 0.7f, 1e-5f);
    // Drawn at the identity: the model is authored where it lies.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(std::memcmp(&model.nodes.front().pose.world, &identity, sizeof identity), 0);
}

// A shadow whose model did not load queues nothing.
TEST_F(XxFloorTest, AShadowWithoutItsModelQueuesNothing)
{
    std::vector<ArchiveSource> files;
    const PhysicsMesh platform{.name = "platform",
                               .triangles = qco_quad({-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1})};
    std::vector<MapObjectDesc> records{physics_mesh_record(platform, files)};
    place_meshes(std::move(records), std::move(files));
    GoXx& shadow = make();
    goxx_init_floor_shadow(shadow, "platform");
    ASSERT_EQ(shadow.area<FloorShadow>().model, nullptr);
    frame(shadow);
    EXPECT_TRUE(queued_items<RqCallbackItem>(9, RQ_TYPE_CALLBACK).empty());
}

// ---- Mirror floor -----------------------------------------------------------------------------------

// What the decal service lays for the mirror's colour at its point: the oracle the floor's batch
// is compared with.
std::vector<BatchVertex> laid_for(std::uint32_t alpha, const D3DXVECTOR3& at, float reference)
{
    TriangleBatch& batch = g_tri_batches[k_mirror_batch];
    const std::uint32_t saved = batch.count;
    decal_project(at, alpha << 24 | 0xFFFFFF, k_mirror_batch, 1.25f, reference, 0);
    std::vector<BatchVertex> laid(&batch.vertices[saved * 3], &batch.vertices[batch.count * 3]);
    batch.count = saved;
    return laid;
}

std::vector<BatchVertex> batch_vertices(std::uint32_t from = 0)
{
    const TriangleBatch& batch = g_tri_batches[k_mirror_batch];
    return {&batch.vertices[from * 3], &batch.vertices[batch.count * 3]};
}

bool same(const std::vector<BatchVertex>& a, const std::vector<BatchVertex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(BatchVertex)) == 0;
}

// With "kagami0" the floor draws it into its texture and lays that texture over the ground under
// it: alpha 128 at the height it was first found, 64 a unit above; a batch takes what fits.
TEST_F(XxFloorTest, TheMirrorLaysItsPictureOverTheGroundUnderItsMesh)
{
    build({"kagami0"});
    GoXx& floor = make();
    goxx_init_mirror_floor(floor);
    const MirrorFloor& mirror = floor.area<MirrorFloor>();
    ASSERT_NE(mirror.target.texture, nullptr);
    frame(floor);
    EXPECT_FLOAT_EQ(mirror.reference_height, k_mirror_at.y);
    const D3DXVECTOR3 at = k_mirror_at - D3DXVECTOR3(0.0f, 0.25f, 0.0f);
    EXPECT_EQ(matrix_position(floor.world), at);
    EXPECT_EQ(mirror_batch().texture, mirror.target.texture);
    ASSERT_GT(mirror_batch().count, 0u);
    EXPECT_TRUE(same(batch_vertices(), laid_for(128, at, k_mirror_at.y)));

    mirror_batch().count = 0;
    mesh("kagami0").world._42 = k_mirror_at.y + 1.0f;
    frame(floor);
    EXPECT_FLOAT_EQ(mirror.reference_height, k_mirror_at.y) << "kept from the first find";
    const D3DXVECTOR3 raised = at + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(same(batch_vertices(), laid_for(64, raised, k_mirror_at.y)));

    // Two free triangles take the picture's first two; a full batch is left as it is.
    mirror_batch().count = k_batch_capacity - 2;
    const std::vector<BatchVertex> first_two = laid_for(64, raised, k_mirror_at.y);
    frame(floor);
    ASSERT_EQ(mirror_batch().count, k_batch_capacity);
    EXPECT_TRUE(same(batch_vertices(k_batch_capacity - 2), first_two));
    frame(floor);
    EXPECT_EQ(mirror_batch().count, k_batch_capacity);
}

// The draw into the texture goes to the texture and back to the frame's target, and leaves the
// camera's projection registers as they were.
TEST_F(XxFloorTest, TheMirrorsDrawLeavesTheFramesTargetAndProjection)
{
    build({"kagami0"});
    GoXx& floor = make();
    goxx_init_mirror_floor(floor);
    float before[4][4];
    std::memcpy(before, d3d8_device_state(*g_d3d_device).vs_constants[VSC_PROJECTION], sizeof before);
    d3d8_seam_log_draws(true);
    ASSERT_EQ(g_d3d_device->BeginScene(), D3D_OK);
    frame(floor);
    g_d3d_device->EndScene();
    EXPECT_FALSE(d3d8_seam_draws().empty()) << "the mesh drawn into the texture";
    d3d8_seam_log_draws(false);
    EXPECT_EQ(
        std::memcmp(before, d3d8_device_state(*g_d3d_device).vs_constants[VSC_PROJECTION], sizeof before), 0);
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(g_d3d_device->GetRenderTarget(&target), D3D_OK);
    EXPECT_NE(target, floor.area<MirrorFloor>().target.surface);
    target->Release();
}

// The model's nodes are shared by every mesh placed from it: the one posed last may be another. The
// picture is drawn with the nodes at the mirror mesh's own place.
TEST_F(XxFloorTest, TheMirrorDrawsItsMeshAtItsOwnPoseWhateverMeshPosedTheModelLast)
{
    build({"kagami0"});
    GoXx& floor = make();
    goxx_init_mirror_floor(floor);
    GoMesh& mirrored = mesh("kagami0");
    ModelNode& root = mirrored.model->nodes.front();
    D3DXMatrixTranslation(&root.pose.world, -9.0f, 4.0f, 7.0f); // where another mesh of the model stands
    d3d8_seam_log_draws(true);
    ASSERT_EQ(g_d3d_device->BeginScene(), D3D_OK);
    frame(floor);
    g_d3d_device->EndScene();
    EXPECT_FALSE(d3d8_seam_draws().empty());
    d3d8_seam_log_draws(false);
    EXPECT_EQ(matrix_position(root.pose.world), matrix_position(mirrored.combined));
}

// "kagami123" is mirrored where both stand; without either, with the mesh disabled or with
// "RenderShadow" off, nothing is laid.
TEST_F(XxFloorTest, WhichMeshTheMirrorShows)
{
    const struct {
        const char* name;
        std::vector<const char*> meshes;
        bool render_shadow;
        bool disable;
        float expected_x; // of the floor; 0: nothing laid
    } cases[] = {
        {"kagami0 alone", {"kagami0"}, true, false, k_mirror_at.x},
        {"both", {"kagami0", "kagami123"}, true, false, k_mirror_at.x + 4.0f},
        {"neither", {"mirror"}, true, false, 0.0f},
        {"kagami0 disabled", {"kagami0"}, true, true, 0.0f},
        {"RenderShadow off", {"kagami0"}, false, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        build(c.meshes);
        g_render_texture_options.render_shadow = c.render_shadow;
        if (c.disable) mesh("kagami0").enabled = 0;
        mirror_batch().count = 0;
        GoXx& floor = make();
        goxx_init_mirror_floor(floor);
        frame(floor);
        if (c.expected_x == 0.0f) {
            EXPECT_EQ(mirror_batch().count, 0u);
            continue;
        }
        EXPECT_GT(mirror_batch().count, 0u);
        EXPECT_FLOAT_EQ(floor.world._41, c.expected_x);
    }
}

// A device reset between frames re-makes the target, and the floor goes on laying its picture
// with the new texture.
TEST_F(XxFloorTest, TheMirrorKeepsWorkingAcrossADeviceReset)
{
    build({"kagami0"});
    GoXx& floor = make();
    goxx_init_mirror_floor(floor);
    frame(floor);
    ASSERT_GT(mirror_batch().count, 0u);
    gfx_release_device_objects();
    gfx_restore_device_objects();
    mirror_batch().count = 0;
    frame(floor);
    EXPECT_GT(mirror_batch().count, 0u);
    EXPECT_NE(floor.area<MirrorFloor>().target.texture, nullptr);
    EXPECT_EQ(mirror_batch().texture, floor.area<MirrorFloor>().target.texture);
}

// ---- Ice floor ----------------------------------------------------------------------------------

// The boss's leg pillars and its ice floor as map objects of their own models.
class XxIceFloorTest : public XxFloorTest {
protected:
    void SetUp() override
    {
        XxFloorTest::SetUp();
        for (const char* path :
             {"data\\map\\mapobj\\orm_ashi\\orm_ashi.qmo", "data\\map\\mapobj\\ice_floor\\ice_floor.qmo"})
            for (ArchiveSource& file : map_object_model_files(path, 1.0f))
                add_file(std::move(file));
        build();
    }
    void TearDown() override
    {
        g_boss_log.clear();
        XxFloorTest::TearDown();
    }

    static GoXx& ice(std::uint32_t mode)
    {
        GoXx& object = make();
        goxx_init_ice_floor(object, IceFloorParams{{2.0f, 0.0f, 3.0f}, mode});
        return object;
    }

    static void ticks(GoXx& object, int count)
    {
        for (int i = 0; i < count && !(object.flags & GO_FLAG_DEAD); ++i) {
            frame(object, false);
            // The mesh's own tick moves its alpha.
            if (GoMesh* mesh = object.area<IceFloor>().mesh.get()) {
                mesh->flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);
                mesh->Update();
            }
        }
    }

    static std::vector<const ShotParams*> shots()
    {
        std::vector<const ShotParams*> found;
        goxx_for_each_live(GOXX_SHOT, [&](GoXx& shot) { found.push_back(&shot.area<ShotParams>()); });
        return found;
    }

    static int effects(std::int32_t id)
    {
        int count = 0;
        for (std::int32_t i = 0; i < g_pool_effect.count; ++i)
            count += static_cast<const GoEffect*>(g_pool_effect.active[i])->effect_id == id;
        return count;
    }
};

// A pillar rises as a breakable mesh of the pillar model: random size and lean, 10 hit points,
// growing opaque, with its hit cylinder.
TEST_F(XxIceFloorTest, APillarIsMadeOnItsFirstTick)
{
    GoXx& pillar = ice(0);
    ticks(pillar, 1);
    GoMesh* mesh = pillar.area<IceFloor>().mesh.get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->name, "LABEL");
    EXPECT_EQ(mesh->status.hp, 10.0f);
    EXPECT_EQ(mesh->status.max_hp, 10.0f);
    EXPECT_EQ(mesh->alpha_target, 1.0f);
    EXPECT_GT(mesh->alpha, 0.01f);
    EXPECT_LT(mesh->alpha, 0.05f);
    for (const float axis : {mesh->scale.x, mesh->scale.y, mesh->scale.z}) {
        EXPECT_GE(axis, 3.5f);
        EXPECT_LE(axis, 3.5f + 39.0f / 20.0f);
    }
    EXPECT_EQ(mesh->hit_shape.cylinder, 1);
    EXPECT_EQ(mesh->hit_shape.radius, 1.0f);
    EXPECT_EQ(mesh->hit_shape.half_height, 2.25f);
}

// Left alone, a mode-1 pillar bursts into four shots 90 degrees apart at tick 180 while the ice
// boss lives, then fades out over 30 ticks and dies with its mesh; a mode-0 pillar, or one
// without the boss, fires nothing.
TEST_F(XxIceFloorTest, AMode1PillarBurstsAtTick180)
{
    const struct {
        const char* name;
        std::uint32_t mode;
        bool boss;
        std::size_t shots;
    } cases[] = {
        {"mode 1 with the boss", 1, true, 4},
        {"mode 1 without the boss", 1, false, 0},
        {"mode 0 with the boss", 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoBase* boss = c.boss ? boss_make_logging(GO_CLASS_BOSS7) : nullptr;
        GoXx& pillar = ice(c.mode);
        ticks(pillar, 180);
        EXPECT_TRUE(shots().empty());
        ticks(pillar, 1);
        ASSERT_EQ(shots().size(), c.shots);
        for (std::size_t i = 0; i < c.shots; ++i) {
            const ShotParams& shot = *shots()[i];
            EXPECT_EQ(shot.owner.get(), boss);
            EXPECT_EQ(shot.motion, 2);
            EXPECT_EQ(shot.effect_id, 340);
            EXPECT_EQ(shot.speed, 0.125f);
            EXPECT_EQ(shot.accel, 0.0015f);
            EXPECT_EQ(shot.dir.y, 0.0f);
            const D3DXVECTOR3& next = shots()[(i + 1) % c.shots]->dir;
            EXPECT_NEAR(std::fabs(shot.dir.x * next.x + shot.dir.z * next.z), 0.0f, 1e-5f)
                << "90 degrees apart";
        }
        if (c.mode == 0) {
            ticks(pillar, 100);
            EXPECT_FALSE(pillar.flags & GO_FLAG_DEAD);
        } else {
            EXPECT_EQ(effects(70), 1);
            ticks(pillar, 29);
            EXPECT_FALSE(pillar.flags & GO_FLAG_DEAD);
            ticks(pillar, 2);
            EXPECT_TRUE(pillar.flags & GO_FLAG_DEAD);
            EXPECT_TRUE(pillar.area<IceFloor>().mesh.get()->flags & GO_FLAG_DEAD);
        }
        obj_destroy_all();
        scene_load_objects(WORLD_MAP_STEM);
    }
}

// Broken before tick 180, a pillar plays its effect once, fades, and never fires.
TEST_F(XxIceFloorTest, ABrokenPillarNeverFires)
{
    boss_make_logging(GO_CLASS_BOSS7);
    GoXx& pillar = ice(1);
    ticks(pillar, 50);
    pillar.area<IceFloor>().mesh.get()->status.hp = 0.0f;
    ticks(pillar, 5);
    EXPECT_EQ(effects(70), 1);
    ticks(pillar, 200);
    EXPECT_TRUE(pillar.flags & GO_FLAG_DEAD);
    EXPECT_EQ(effects(70), 1);
    EXPECT_TRUE(shots().empty());
}

// The ice floor rises toward y 30 and melts at tick 301, or as soon as the ice boss shows its end
// bit, dying faded out; a mode outside 0-2 and a full mesh pool end it at once.
TEST_F(XxIceFloorTest, TheIceFloorRisesAndMeltsAndBadFloorsEndAtOnce)
{
    GoXx& floor = ice(ICE_FLOOR_MODE_FLOOR);
    ticks(floor, 1);
    GoMesh* mesh = floor.area<IceFloor>().mesh.get();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->move_target, D3DXVECTOR3(2.0f, 30.0f, 3.0f));
    EXPECT_EQ(mesh->move_speed, 1.0f);
    ticks(floor, 300);
    EXPECT_EQ(effects(203), 0);
    ticks(floor, 1);
    EXPECT_EQ(effects(203), 1);
    EXPECT_EQ(mesh->alpha_target, 0.0f);
    ticks(floor, 40);
    EXPECT_TRUE(floor.flags & GO_FLAG_DEAD);
    obj_destroy_all();
    scene_load_objects(WORLD_MAP_STEM);

    // The ice boss's end bit melts it early; the boss without the bit leaves it counting.
    auto& boss = static_cast<GoBoss7&>(*boss_make_logging(GO_CLASS_BOSS7));
    GoXx& early = ice(ICE_FLOOR_MODE_FLOOR);
    ticks(early, 50);
    EXPECT_EQ(effects(203), 0);
    boss.shared.state_bits = BOSS7_ICE_RELEASE;
    ticks(early, 1);
    EXPECT_EQ(effects(203), 1);
    EXPECT_EQ(early.area<IceFloor>().mesh.get()->alpha_target, 0.0f);
    ticks(early, 40);
    EXPECT_TRUE(early.flags & GO_FLAG_DEAD);
    EXPECT_EQ(effects(203), 1);
    obj_destroy_all();
    scene_load_objects(WORLD_MAP_STEM);

    GoXx& odd = ice(3);
    ticks(odd, 1);
    EXPECT_TRUE(odd.flags & GO_FLAG_DEAD);
    while (obj_create<GoMesh>(g_pool_mesh)) {
    }
    GoXx& crowded = ice(0);
    ticks(crowded, 1);
    EXPECT_TRUE(crowded.flags & GO_FLAG_DEAD);
}

} // namespace
