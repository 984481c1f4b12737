/*
 * Checks the render textures that bosses and mirror floors own across the device's life: creation
 * on a restore, release before a reset, a lost device reset by the main loop, failed creation,
 * shutdown and deletion of the owner. The fixture builds two logging bosses and two mirror floors,
 * then runs a release and a restore, so every target exists as it would after device creation.
 * Each test then drives the global release, restore or reset calls and checks each target's
 * texture and surface, the texture the render-texture batch draws, g_mirror_texture, and reference
 * counts read through the D3D8 test seam.
 */
#include "doubles/boss_doubles.h"
#include "game/g_image_table.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/boss/go_boss1_local.h"
#include "object/boss/go_boss7_local.h"
#include "object/boss/go_boss8_local.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"
#include "scenegraph/render_target.h"
#include "scenegraph/renderer.h"
#include "scenegraph/resrc_mgr.h"

#include "app_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Boss targets are 512 pixels square with an orthographic view 16 units wide; floor targets are 64
// square with a view 2.5 wide.
constexpr UINT k_boss_size = 512;
constexpr float k_boss_view = 16.0f;
constexpr UINT k_floor_size = 64;
constexpr float k_floor_view = 2.5f;
constexpr int k_shadow_entry = 14; // the image batch 4 draws without a render texture

// After a restore this holds the last target made; after a release, the shadow image.
IDirect3DTexture8* render_texture_batch()
{
    return g_tri_batches[GFX_RENDER_TEXTURE_BATCH].texture;
}

// A made target has a square level-0 surface of the given size, in the default pool, with
// render-target usage. Its projection must match, byte for byte, a left-handed orthographic one
// `view` wide and high with planes at 0.01 and 128, so any change to those planes fails the
// memcmp.
void expect_target(const RenderTexture& target, UINT size, float view)
{
    ASSERT_NE(target.texture, nullptr);
    EXPECT_NE(target.surface, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(target.texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, size);
    EXPECT_EQ(desc.Height, size);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, view, view, 0.01f, 128.0f);
    EXPECT_EQ(std::memcmp(&target.projection, &projection, sizeof projection), 0);
}

void expect_no_target(const RenderTexture& target)
{
    EXPECT_EQ(target.texture, nullptr);
    EXPECT_EQ(target.surface, nullptr);
}

// The started game holding a GoBoss1 and a GoBoss8 (the logging stand-ins) and two mirror floors,
// their render textures made as after the device's creation.
class RenderTargets : public FramePass {
protected:
    void SetUp() override
    {
        FramePass::SetUp();
        m_options = g_render_texture_options;
        // TearDown puts the saved options back so other tests see the game's own settings. Under
        // these options render_shadow is on, since the floors made below get targets.
        g_render_texture_options = {true, false};
        g_boss_log.clear();
        m_boss1 = static_cast<GoBoss1*>(boss_make_logging(GO_CLASS_BOSS1));
        m_boss8 = static_cast<GoBoss8*>(boss_make_logging(GO_CLASS_BOSS8));
        m_older_floor = make_floor();
        m_newer_floor = make_floor();
        ASSERT_TRUE(m_boss1 && m_boss8 && m_older_floor && m_newer_floor);
        // A release and then a restore makes every target in the restore's order, so the batch
        // ends on the older floor's texture, as the first test expects.
        app_release_device_objects();
        app_restore_device_objects();
    }
    void TearDown() override
    {
        g_render_texture_options = m_options;
        g_boss_log.clear();
        FramePass::TearDown();
    }

    static GoXx* make_floor()
    {
        GoXx* floor = obj_create<GoXx>(g_pool_xx);
        if (floor) goxx_init_mirror_floor(*floor);
        return floor;
    }
    static RenderTexture& target_of(GoXx& floor) { return floor.area<MirrorFloor>().target; }

    // The targets in the order the restore makes them.
    std::array<RenderTexture*, 4> targets()
    {
        // Each index is also the zero-based CreateTexture call number that d3d8_seam_fail counts
        // in the failure test, so the older floor is the fourth call.
        return {&m_boss1->render_texture, &m_boss8->render_texture, &target_of(*m_newer_floor),
                &target_of(*m_older_floor)};
    }
    void expect_every_target()
    {
        expect_target(m_boss1->render_texture, k_boss_size, k_boss_view);
        expect_target(m_boss8->render_texture, k_boss_size, k_boss_view);
        expect_target(target_of(*m_newer_floor), k_floor_size, k_floor_view);
        expect_target(target_of(*m_older_floor), k_floor_size, k_floor_view);
    }

    // The device is lost for a frame, then the main loop resets it.
    void lose_and_reset_device()
    {
        const std::uint64_t resets = d3d8_call_counts(*g_d3d_device).resets;
        // The seam answers TestCooperativeLevel with DEVICELOST on the first frame, when the loop
        // must wait, and with DEVICENOTRESET on the second, when it resets.
        d3d8_seam_script_cooperative({D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
        run_frame(k_tick);
        EXPECT_EQ(d3d8_call_counts(*g_d3d_device).resets, resets) << "a lost device waits";
        run_frame(k_tick);
        EXPECT_EQ(d3d8_call_counts(*g_d3d_device).resets, resets + 1);
        EXPECT_FALSE(g_d3d_reset_pending) << "the reset succeeded";
        EXPECT_EQ(g_d3d_device->TestCooperativeLevel(), D3D_OK);
    }

    GoBoss1* m_boss1 = nullptr;
    GoBoss8* m_boss8 = nullptr;
    GoXx* m_older_floor = nullptr;
    GoXx* m_newer_floor = nullptr;
    RenderTextureOptions m_options{};
};

} // namespace

// The oldest floor, made last, ends up as both the batch's texture and the published mirror
// texture.
TEST_F(RenderTargets, ALostDeviceIsResetAndEveryTargetMadeAgainWithTheOldestFloorLast)
{
    expect_every_target();
    lose_and_reset_device();
    expect_every_target();
    IDirect3DTexture8* oldest = target_of(*m_older_floor).texture;
    EXPECT_EQ(render_texture_batch(), oldest);
    EXPECT_EQ(g_mirror_texture, oldest);
}

TEST_F(RenderTargets, TheTargetsHoldTheResetOffUntilTheyAreReleased)
{
    // With only the renderer and resource manager released, the targets' default-pool textures
    // still exist, so the reset is refused; the gfx release that follows frees them and lets it
    // through.
    renderer_release_device_objects();
    ResrcMgr::ReleaseDeviceObjects();
    EXPECT_EQ(d3d_reset_device(), D3DERR_INVALIDCALL) << "default-pool textures still live";

    gfx_release_device_objects();
    for (RenderTexture* target : targets())
        expect_no_target(*target);
    // The release moves the batch back to the shadow image rather than leave it on a freed
    // texture.
    EXPECT_EQ(render_texture_batch(), g_texture_handles[k_shadow_entry])
        << "no batch keeps a released texture";
    EXPECT_EQ(g_mirror_texture, nullptr);
    EXPECT_EQ(d3d_reset_device(), S_OK);
    app_restore_device_objects();
    expect_every_target();
}

TEST_F(RenderTargets, AFailedCreationLeavesThatObjectWithoutATargetAndTheBatchOnTheLastOneMade)
{
    for (int failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(failing);
        gfx_release_device_objects();
        // Example: failing 1 makes the second CreateTexture call fail, so the GoBoss8 has no
        // texture while the other three are made.
        d3d8_seam_fail(D3D8Call::CreateTexture, E_OUTOFMEMORY, failing);
        gfx_restore_device_objects();
        const std::array<RenderTexture*, 4> made = targets();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(made[i]->texture == nullptr, i == failing) << i;
        // For failing 3 the older floor is the one missing, so the batch stays on the newer floor
        // at index 2; otherwise it ends on the older floor at index 3.
        const int last_made = failing == 3 ? 2 : 3;
        EXPECT_EQ(render_texture_batch(), made[last_made]->texture);

        // The object without a target is passed over by the release, and the reset goes through.
        lose_and_reset_device();
        expect_every_target();
    }
}

TEST_F(RenderTargets, ShutdownReleasesEveryTargetOnce)
{
    std::vector<IDirect3DTexture8*> held;
    for (RenderTexture* target : targets()) {
        // The extra reference keeps each texture alive past shutdown so its count can be read; a
        // count of 1 then means the game dropped exactly its own one reference.
        target->texture->AddRef();
        held.push_back(target->texture);
    }
    m_game.shut_down();
    for (IDirect3DTexture8* texture : held) {
        EXPECT_EQ(d3d8_ref_count(*texture), 1u) << "only the test's own reference is left";
        texture->Release();
    }
    gfx_release_device_objects(); // the pools are gone: nothing to do
}

TEST_F(RenderTargets, WithoutThePoolsNothingIsReleased)
{
    // With g_pools_ready at 0 the release must touch no object, so every target is still whole
    // once the flag is set back to 1.
    g_pools_ready = 0;
    gfx_release_device_objects();
    g_pools_ready = 1;
    expect_every_target();
}

TEST_F(RenderTargets, ADeletedBossOrFloorTakesItsTargetAlong)
{
    IDirect3DTexture8* boss_texture = m_boss1->render_texture.texture;
    IDirect3DTexture8* floor_texture = target_of(*m_older_floor).texture;
    boss_texture->AddRef();
    floor_texture->AddRef();
    ASSERT_EQ(render_texture_batch(), floor_texture);
    ASSERT_EQ(g_mirror_texture, floor_texture);
    const std::int32_t floors = g_goxx_live_count[GOXX_MIRROR_FLOOR];

    // Sweeping the dead owners drops their textures down to the test's own reference. The batch
    // falls back to the shadow image, and the mirror texture is cleared because the older floor
    // had published it.
    m_boss1->flags |= GO_FLAG_DEAD;
    m_older_floor->flags |= GO_FLAG_DEAD;
    obj_sweep_dead();

    EXPECT_EQ(d3d8_ref_count(*boss_texture), 1u);
    EXPECT_EQ(d3d8_ref_count(*floor_texture), 1u);
    EXPECT_EQ(g_goxx_live_count[GOXX_MIRROR_FLOOR], floors - 1);
    EXPECT_EQ(render_texture_batch(), g_texture_handles[k_shadow_entry]);
    EXPECT_EQ(g_mirror_texture, nullptr);
    boss_texture->Release();
    floor_texture->Release();
}

TEST_F(RenderTargets, AMirrorFloorIsCountedWithItsTargetPublished)
{
    const std::int32_t floors = g_goxx_live_count[GOXX_MIRROR_FLOOR];
    GoXx* floor = make_floor();
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->role, GOXX_MIRROR_FLOOR);
    EXPECT_EQ(g_goxx_live_count[GOXX_MIRROR_FLOOR], floors + 1);
    EXPECT_EQ(floor->area<MirrorFloor>().reference_height, -100.0f);
    expect_target(target_of(*floor), k_floor_size, k_floor_view);
    EXPECT_EQ(g_mirror_texture, target_of(*floor).texture);

    // Without "RenderShadow" a floor is made without a target and the published one stays.
    IDirect3DTexture8* published = g_mirror_texture;
    // A floor made while render_shadow is off still counts as a mirror floor but gets no target,
    // and deleting it must not clear the texture another floor published.
    g_render_texture_options.render_shadow = false;
    GoXx* bare = make_floor();
    ASSERT_NE(bare, nullptr);
    expect_no_target(target_of(*bare));
    EXPECT_EQ(g_goxx_live_count[GOXX_MIRROR_FLOOR], floors + 2);
    EXPECT_EQ(g_mirror_texture, published);
    bare->flags |= GO_FLAG_DEAD;
    obj_sweep_dead();
    EXPECT_EQ(g_mirror_texture, published) << "only the floor that published it takes it back";
}

// The side target feeds the second render-texture batch; since GoBoss7's targets are made before
// the floors', the first batch still ends on the older floor.
TEST_F(RenderTargets, GoBoss7MakesTwoTargetsForTheTwoDecalBatches)
{
    auto* boss7 = static_cast<GoBoss7*>(boss_make_logging(GO_CLASS_BOSS7));
    ASSERT_NE(boss7, nullptr);
    app_release_device_objects();
    app_restore_device_objects();
    for (const RenderTexture* target : {&boss7->render_texture, &boss7->side_target})
        expect_target(*target, k_boss_size, k_boss_view);
    EXPECT_EQ(g_tri_batches[GFX_SECOND_RENDER_TEXTURE_BATCH].texture, boss7->side_target.texture);
    EXPECT_EQ(render_texture_batch(), target_of(*m_older_floor).texture) << "the floors come after it";

    // The second failing: the first is drawn, the other batch keeps its texture, and the result
    // is the second's.
    boss7->ReleaseDeviceObjects();
    IDirect3DTexture8* second_batch = g_tri_batches[GFX_SECOND_RENDER_TEXTURE_BATCH].texture;
    EXPECT_EQ(second_batch, g_texture_handles[k_shadow_entry]) << "no batch keeps a released texture";
    // Failing CreateTexture call 1, the second, leaves render_texture made and side_target empty.
    // CreateRenderTargets returns that failure, and the second batch keeps the shadow image the
    // release gave it.
    d3d8_seam_fail(D3D8Call::CreateTexture, E_OUTOFMEMORY, 1);
    EXPECT_EQ(boss7->CreateRenderTargets(), E_OUTOFMEMORY);
    expect_target(boss7->render_texture, k_boss_size, k_boss_view);
    expect_no_target(boss7->side_target);
    EXPECT_EQ(render_texture_batch(), boss7->render_texture.texture);
    EXPECT_EQ(g_tri_batches[GFX_SECOND_RENDER_TEXTURE_BATCH].texture, second_batch);
}
