// What the ground shows under a round shadow and a blood pool that lie on one large floor
// triangle, drawn for real: each marks its own square and nothing of the triangle beyond it.
#include "game/g_decal.h"
#include "game/test_hit_fixture.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/obj_manager.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

constexpr UINT k_width = 640, k_height = 480;
constexpr DWORD k_ground = 0xFF808080;    // the frame's clear: the floor as the decals find it
constexpr int k_round_shadows = 3;        // where the actors' shadows go
constexpr int k_blood = 0;                // the first of the blood pools' batches
constexpr D3DCOLOR k_shadow = 0xFFFFFFFF; // an actor's shadow colour
constexpr D3DCOLOR k_blood_ink = 0x8C1410;
constexpr UINT k_picture = 16;

// Each channel of the pixel below the ground's by at least this much.
bool darker(DWORD pixel, int by)
{
    for (int shift : {0, 8, 16})
        if (int((k_ground >> shift) & 0xFF) - int((pixel >> shift) & 0xFF) < by) return false;
    return true;
}

// The two decal pictures the game's image table names, as the demo draws them: a bright disc
// fading to black at its rim (shadows darken by the picture) and a blot of the blood's ink
// fading to clear. Their edge texels are black and clear, as a decal's rim is.
class DecalPixelTest : public RendererTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start_gl(k_width, k_height));
        if (IsSkipped()) return;
        ASSERT_EQ(obj_create_pools(), S_OK);
        gfx_install_renderer_hooks();
        m_shadow = picture([](float fade) { return level(fade) << 24 | level(fade) * 0x010101u; });
        m_blot = picture([](float fade) { return level(fade) << 24 | k_blood_ink; });
        ASSERT_NE(m_shadow, nullptr);
        ASSERT_NE(m_blot, nullptr);
        g_tri_batches[k_round_shadows].texture = m_shadow;
        g_tri_batches[k_blood].texture = m_blot;
        // Decals are fogged; this fog lies far behind them.
        d3d_set_fog_range(1000.0f, 2000.0f);
        renderer_set_camera(D3DXVECTOR3(0.0f, 9.0f, -7.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        renderer_update_camera();
        // One floor of two triangles, each far larger than any decal.
        hit_test_mesh(qco_quad({-30, 0, -30}, {-30, 0, 30}, {30, 0, 30}, {30, 0, -30}), "A");
    }
    void TearDown() override
    {
        if (g_pools_ready) {
            obj_destroy_all();
            obj_destroy_pools();
        }
        for (TriangleBatch& batch : g_tri_batches)
            batch.texture = nullptr;
        for (IDirect3DTexture8* texture : {m_shadow, m_blot})
            if (texture) texture->Release();
        g_renderer_before_batches = g_renderer_after_batches = nullptr;
        g_fog_near = g_fog_far = 0.0f;
        g_fog_vs_constants[0] = g_fog_vs_constants[1] = 0.0f;
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
        g_draw_frame = g_whole_tick = 0;
        RendererTest::TearDown();
    }

    static std::uint32_t level(float fade)
    {
        return static_cast<std::uint32_t>(std::clamp(fade * 1.6f, 0.0f, 1.0f) * 255.0f);
    }

    // A square picture whose texels come from their fade: 1 at the centre, 0 from 0.8 of the way
    // to its edge out.
    static IDirect3DTexture8* picture(const std::function<DWORD(float)>& texel)
    {
        IDirect3DTexture8* texture = nullptr;
        if (FAILED(g_d3d_device->CreateTexture(k_picture, k_picture, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                               &texture)))
            return nullptr;
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        const float half = static_cast<float>(k_picture) / 2.0f;
        for (UINT y = 0; y < k_picture; ++y)
            for (UINT x = 0; x < k_picture; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f - half) / half;
                const float dy = (static_cast<float>(y) + 0.5f - half) / half;
                const float fade = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 0.8f);
                reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
                    texel(fade);
            }
        texture->UnlockRect(0);
        return texture;
    }

    // The frame on the ground's colour with the batches the caller filled.
    std::vector<DWORD> draw_batches()
    {
        renderer_set_frame_constants();
        g_d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, k_ground, 1.0f, 0);
        renderer_draw_frame();
        return back_buffer_pixels(*g_d3d_device, k_width, k_height);
    }

    DWORD at(const std::vector<DWORD>& pixels, float x, float z) const
    {
        return projected_pixel(pixels, k_width, k_height, D3DXVECTOR3(x, 0.0f, z));
    }

    IDirect3DTexture8* m_shadow = nullptr;
    IDirect3DTexture8* m_blot = nullptr;
};

} // namespace

// An actor's shadow projected onto the floor under its feet: dark at its middle, the ground as it
// was at its rim and everywhere else on the triangle it lies on.
TEST_F(DecalPixelTest, ARoundShadowDarkensOnlyItsDisc)
{
    if (IsSkipped()) return;
    renderer_reset_frame_state();
    const D3DXVECTOR3 feet(0.0f, 0.0f, 0.0f);
    ASSERT_EQ(decal_draw(feet, 0, k_round_shadows, k_shadow, 1.0f, 0.0f, {0.0f, 1.0f, 0.0f}, false), S_OK);
    ASSERT_GT(g_tri_batches[k_round_shadows].count, 0u);
    const std::vector<DWORD> pixels = draw_batches();

    EXPECT_TRUE(darker(at(pixels, 0.0f, 0.0f), 0x60)) << std::hex << at(pixels, 0.0f, 0.0f);
    EXPECT_TRUE(darker(at(pixels, 0.4f, 0.0f), 0x10)) << std::hex << at(pixels, 0.4f, 0.0f);
    for (const auto& [x, z] :
         {std::pair{0.95f, 0.95f}, {1.5f, 0.0f}, {0.0f, -2.0f}, {-6.0f, 4.0f}, {3.0f, -2.5f}})
        EXPECT_EQ(at(pixels, x, z), k_ground) << x << ", " << z;
}

// A blood pool on the same floor: its ink at its middle, the ground beyond its square.
TEST_F(DecalPixelTest, ABloodPoolStainsOnlyItsSquare)
{
    if (IsSkipped()) return;
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    ASSERT_NE(object, nullptr);
    DecalParams params{};
    params.kind = k_blood;
    params.material = GROUND_DECAL_MATERIAL;
    params.colour = 0xFF000000 | k_blood_ink;
    params.no_expiry = 1;
    params.point = D3DXVECTOR3(0.0f, 0.25f, 0.0f);
    params.size = 2.0f;
    params.lifetime = 100.0f;
    goxx_init_ground_decal(params, *object);
    ASSERT_FALSE(object->flags & GO_FLAG_DEAD);
    object->area<GroundDecal>().age = 10.0f; // faded in
    object->flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);

    renderer_reset_frame_state();
    g_draw_frame = g_whole_tick = 1;
    object->Update();
    g_draw_frame = g_whole_tick = 0;
    ASSERT_GT(g_tri_batches[k_blood].count, 0u);
    const std::vector<DWORD> pixels = draw_batches();

    const DWORD middle = at(pixels, 0.0f, 0.0f);
    EXPECT_GT(int((middle >> 16) & 0xFF), int((middle >> 8) & 0xFF) + 0x20) << std::hex << middle;
    for (const auto& [x, z] :
         {std::pair{2.5f, 0.0f}, {0.0f, 2.5f}, {-2.5f, -1.0f}, {-6.0f, 4.0f}, {3.0f, -2.5f}})
        EXPECT_EQ(at(pixels, x, z), k_ground) << x << ", " << z;
}
