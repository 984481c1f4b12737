#include "core/sys.h"
#include "demo_files.h"
#include "doubles/work_block_scope.h"
#include "game/g_decal.h"
#include "game/g_image_table.h"
#include "game/g_tick.h"
#include "gfx/ani_dat.h"
#include "gfx/ani_script.h"
#include "gl_device_fixture.h"
#include "lib/aia_writer.h"
#include "lib/packed_writer.h"
#include "lib/script_assembler.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_fixture.h"
#include "scenegraph/resrc_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace {

constexpr UINT k_width = 640, k_height = 480;
constexpr DWORD k_ink = 0x30C060; // the pictures' colour
constexpr DWORD k_clear = 0xFF000000;
const D3DXVECTOR3 k_eye(0.0f, 0.0f, -10.0f);
const D3DXVECTOR3 k_origin(0.0f, 0.0f, 0.0f);
constexpr int k_sprite_set = 40;
constexpr int k_sprite_images = 41;
constexpr int k_sprite_action = 2;
constexpr std::uint16_t k_canvas = 64;
constexpr D3DCOLOR k_fog = 0xFF0000FF;
constexpr std::int32_t k_drop_item = 78;
constexpr int k_used_entries[] = {LENS_FLARE_TEXTURE, IMAGE_TABLE_EFFECT_FIRST + 4,
                                  IMAGE_TABLE_EFFECT_FIRST + 115, DROP_TEXTURES_PICKUP + k_drop_item};

bool inked(DWORD pixel)
{
    return (pixel & 0x00FFFFFF) != 0;
}

// The renderer on a device with the OpenGL backend, the pools made, and one opaque picture of the
// ink as the flare strip, both glow textures and the screen picture; the camera looks at the
// origin along +z.
class LightPicturePixelTest : public RendererTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start_gl(k_width, k_height));
        if (IsSkipped()) return;
        ASSERT_EQ(obj_create_pools(), S_OK);
        ResrcMgr::Initialize(RESRC_RESERVE[0], RESRC_RESERVE[1]);
        ASSERT_EQ(g_d3d_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_picture),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(m_picture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int row = 0; row < 2; ++row)
            std::fill_n(reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch), 2,
                        0xFF000000 | k_ink);
        m_picture->UnlockRect(0);
        for (int entry : k_used_entries)
            g_texture_handles[entry] = m_picture;
        renderer_set_camera(k_eye, k_origin);
        renderer_update_camera();
    }
    void TearDown() override
    {
        if (g_pools_ready) {
            obj_destroy_all();
            obj_destroy_pools();
        }
        ResrcMgr::Shutdown();
        for (int entry : k_used_entries)
            g_texture_handles[entry] = nullptr;
        if (m_picture) m_picture->Release();
        g_draw_frame = g_paused = 0;
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
        RendererTest::TearDown();
    }

    // The object queued as it stands (paused) and the frame drawn.
    std::vector<DWORD> draw_frame(GoXx& object)
    {
        renderer_reset_frame_state();
        renderer_set_frame_constants();
        renderer_begin_frame(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        g_paused = 1;
        g_draw_frame = 1;
        object.flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);
        object.Update();
        g_draw_frame = g_paused = 0;
        renderer_draw_frame();
        return back_buffer_pixels(*g_d3d_device, k_width, k_height);
    }

    static GoXx& make()
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        return *object;
    }

    IDirect3DTexture8* m_picture = nullptr;
};

} // namespace

// The flare of a light left of the centre: its sprites lie on the line through the centre, none
// off it.
TEST_F(LightPicturePixelTest, AFlareLeavesItsSpritesAlongTheAxis)
{
    if (IsSkipped()) return;
    GoXx& object = make();
    LensFlareParams params{};
    params.start = D3DXVECTOR3(-2.0f, 0.0f, 0.0f);
    params.lifetime = 1000;
    goxx_init_lens_flare(object, params);
    object.area<LensFlare>().fade = object.area<LensFlare>().intensity = 1.0f;
    const std::vector<DWORD> pixels = draw_frame(object);

    D3DXVECTOR2 light;
    ASSERT_TRUE(goxx_screen_point(params.start, light));
    EXPECT_TRUE(inked(frame_pixel(pixels, k_width, k_height, light.x, light.y)));
    // Element 17 (t 2.4) lies past the centre on the right.
    const float far_x = light.x + 2.4f * 0.8f * (320.0f - light.x);
    EXPECT_TRUE(inked(frame_pixel(pixels, k_width, k_height, far_x, 240.0f)));
    EXPECT_EQ(frame_pixel(pixels, k_width, k_height, 320.0f, 20.0f), k_clear) << "nothing above the axis";
}

// The glow at the origin, at full intensity: ink where it projects, clear beside it.
TEST_F(LightPicturePixelTest, AGlowShowsWhereItsPointProjects)
{
    if (IsSkipped()) return;
    for (std::uint32_t variant : {0u, 1u}) {
        SCOPED_TRACE(variant);
        GoXx& object = make();
        goxx_init_glow_sprite(object, GlowSpriteParams{k_origin, variant});
        object.area<GlowSprite>().intensity = 1.0f;
        const std::vector<DWORD> pixels = draw_frame(object);
        EXPECT_TRUE(inked(projected_pixel(pixels, k_width, k_height, k_origin)));
        EXPECT_EQ(projected_pixel(pixels, k_width, k_height, D3DXVECTOR3(3.0f, 0.0f, 0.0f)), k_clear);
        go_kill(object);
        obj_sweep_dead();
    }
}

// The picture's quad covers its size above its corner and nothing past it.
TEST_F(LightPicturePixelTest, APictureCoversItsSizeAboveItsCorner)
{
    if (IsSkipped()) return;
    GoXx& object = make();
    goxx_init_picture(PictureParams{200.0f, 300.0f, "missing"}, object);
    Picture& picture = object.area<Picture>();
    picture.texture = m_picture;
    picture.width = 64;
    picture.height = 32;
    picture.alpha = 1.0f;
    const std::vector<DWORD> pixels = draw_frame(object);
    picture.texture = nullptr; // not the resource manager's

    EXPECT_TRUE(near_color(frame_pixel(pixels, k_width, k_height, 210.0f, 290.0f), 0xFF000000 | k_ink, 8));
    EXPECT_TRUE(near_color(frame_pixel(pixels, k_width, k_height, 260.0f, 272.0f), 0xFF000000 | k_ink, 8));
    EXPECT_EQ(frame_pixel(pixels, k_width, k_height, 210.0f, 305.0f), k_clear) << "below the corner";
    EXPECT_EQ(frame_pixel(pixels, k_width, k_height, 270.0f, 290.0f), k_clear) << "right of the width";
    EXPECT_EQ(frame_pixel(pixels, k_width, k_height, 210.0f, 262.0f), k_clear) << "above the height";
}

namespace {

// One 64 x 64 frame of the ink, in each of 8 directions.
AiaArchive ink_frames()
{
    AiaEntry entry{0, 8, 1, {}};
    for (int d = 0; d < 8; ++d) {
        AiaFrame frame;
        frame.pixels.assign(std::size_t{k_canvas} * k_canvas, 0xFF000000 | k_ink);
        entry.frames.push_back(frame);
    }
    AiaArchive archive;
    archive.canvas_width = archive.canvas_height = k_canvas;
    archive.entries = {entry};
    return archive;
}

// The same with a script set whose action 2 shows the frames, mounted over the renderer's archive.
class NodeSpritePixelTest : public LightPicturePixelTest {
protected:
    void SetUp() override
    {
        LightPicturePixelTest::SetUp();
        if (IsSkipped()) return;
        m_work_block.emplace(m_block);
        m_saved_32bit = g_tex_a8r8g8b8_ok;
        g_tex_a8r8g8b8_ok = true;
        char set_path[64];
        std::snprintf(set_path, sizeof set_path, "data\\ani\\c_%03d.aso.z", k_sprite_set);
        const std::string script =
            "images " + std::to_string(k_sprite_images) + "\naction 2 1\n SCRIPT_OP_YIELD\n";
        std::vector<ArchiveSource> files = cached_demo_shader_files();
        files.push_back({set_path, packed_build(sasm_assemble_or_throw(script))});
        files.push_back({aia_archive_path(k_sprite_images), aia_packed(ink_frames())});
        vfs_close_all();
        ASSERT_TRUE(archive_write_set(m_data.path(), files, {}));
        vfs::Startup((m_data.windows() + "\\").c_str());
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            obj_destroy_all();
            ani_dat_release_script_sets();
            ani_dat_release_all_images();
            vfs_close_all();
            vfs::Startup((s_folder->windows() + "\\").c_str());
            g_tex_a8r8g8b8_ok = m_saved_32bit;
            m_work_block.reset();
        }
        LightPicturePixelTest::TearDown();
    }

    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 20);
    std::optional<WorkBlockScope> m_work_block;
    bool m_saved_32bit = false;
    TempFolder m_data;
};

} // namespace

// A node sprite whose mesh is not in the scene stands at its record's position and is drawn
// there facing the camera.
TEST_F(NodeSpritePixelTest, ANodeSpriteIsDrawnWhereItStands)
{
    if (IsSkipped()) return;
    GoXx& object = make();
    NodeSpriteParams params{};
    params.sprite.position = D3DXVECTOR3(-1.0f, 0.0f, 0.0f);
    params.sprite.script_set = k_sprite_set;
    params.sprite.image_archive = k_sprite_images;
    params.sprite.action = k_sprite_action;
    std::snprintf(params.mesh_name, sizeof params.mesh_name, "nowhere");
    std::snprintf(params.node_name, sizeof params.node_name, "tip");
    goxx_init_node_sprite(object, params);
    EXPECT_EQ(object.role, GOXX_NODE_SPRITE);
    g_tri_batches[ANIM_SPRITE_SHADOW_BATCH].count = 0;
    // The fixture's minimal shaders may leave every vertex wholly in the fog; the fog colour then
    // shows wherever the sprite's frame covers, so the fog is made visible.
    const D3DCOLOR saved_fog = g_fog_colors[FOG_COLOR_ADDITIVE];
    g_fog_colors[FOG_COLOR_ADDITIVE] = k_fog;
    const std::vector<DWORD> pixels = draw_frame(object);
    g_fog_colors[FOG_COLOR_ADDITIVE] = saved_fog;
    g_tri_batches[ANIM_SPRITE_SHADOW_BATCH].count = 0;

    // The sprite covers a patch touching where the sprite's matrix stands, and nothing far from it.
    D3DXVECTOR2 at;
    ASSERT_TRUE(goxx_screen_point(matrix_position(object.world), at));
    long left = k_width, right = -1, top = k_height, bottom = -1;
    for (UINT y = 0; y < k_height; ++y)
        for (UINT x = 0; x < k_width; ++x)
            if (inked(pixels[y * k_width + x])) {
                left = std::min(left, long(x));
                right = std::max(right, long(x));
                top = std::min(top, long(y));
                bottom = std::max(bottom, long(y));
            }
    ASSERT_GE(right, left) << "nothing drawn";
    EXPECT_GT(right - left, 10);
    EXPECT_NEAR(at.x, std::clamp(at.x, float(left), float(right)), 2.0f);
    EXPECT_NEAR(at.y, std::clamp(at.y, float(top), float(bottom)), 2.0f);
    EXPECT_EQ(projected_pixel(pixels, k_width, k_height, D3DXVECTOR3(3.0f, 0.0f, 0.0f)), k_clear);
}

// A pick-up 2 above the ground, seen from above at a slant on a white ground: its sprite covers
// where it stands, and its shadow tints the ground below it by an eighth (0.4 - 1.98 x 0.14), with
// the ground untouched beside both. The fixture's minimal shaders may leave every vertex wholly in
// the fog, as the fog range an earlier test left decides: the sprite then shows the fog's colour
// instead of its picture, and the shadow tints toward the fog's blue instead of black.
TEST_F(LightPicturePixelTest, AnItemDropStandsOverItsFaintShadow)
{
    if (IsSkipped()) return;
    renderer_set_camera(D3DXVECTOR3(0.0f, 6.0f, -6.0f), k_origin);
    renderer_update_camera();
    GoXx& object = make();
    DropParams params{};
    params.texture = DROP_TEXTURES_PICKUP + k_drop_item;
    params.material = DROP_MATERIAL;
    params.colour = DROP_COLOUR;
    params.item_id = k_drop_item;
    params.flags = DROP_AT_REST | DROP_NO_EXPIRY;
    params.position = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    params.size = 0.9f;
    params.lifetime = 690.0f;
    goxx_init_item_drop(object, params);
    ItemDrop& drop = object.area<ItemDrop>();
    drop.shadow_hit = 1;
    drop.shadow_height = 0.02f;

    renderer_reset_frame_state();
    renderer_set_frame_constants();
    renderer_begin_frame(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    g_d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    const std::array<D3DCOLOR, 2> saved_fog = std::to_array(g_fog_colors);
    std::fill(std::begin(g_fog_colors), std::end(g_fog_colors), k_fog);
    g_draw_frame = 1;
    object.flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);
    object.Update();
    g_draw_frame = 0;
    renderer_draw_frame();
    std::copy(saved_fog.begin(), saved_fog.end(), g_fog_colors);
    const std::vector<DWORD> pixels = back_buffer_pixels(*g_d3d_device, k_width, k_height);

    const DWORD sprite = projected_pixel(pixels, k_width, k_height, D3DXVECTOR3(0.0f, 2.1f, 0.0f));
    EXPECT_TRUE(sprite == k_fog || (sprite & 0xFFFFFF) == k_ink) << std::hex << sprite;
    const DWORD shadow = projected_pixel(pixels, k_width, k_height, D3DXVECTOR3(0.0f, 0.02f, 0.0f));
    const DWORD lit = shadow >> 16 & 0xFF; // red and green: what the shadow leaves of the white
    EXPECT_EQ(shadow >> 8 & 0xFF, lit) << std::hex << shadow;
    EXPECT_NEAR(static_cast<double>(lit), 255.0 * (1.0 - 31.0 / 256.0), 3.0) << std::hex << shadow;
    EXPECT_EQ(projected_pixel(pixels, k_width, k_height, D3DXVECTOR3(2.0f, 0.02f, 0.0f)) & 0xFFFFFF,
              0xFFFFFFu);
}
