#include "game/g_region.h"
#include "xx_picture_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t k_width = 32, k_height = 16;
constexpr std::uint32_t k_ink = 0xFF204080;

PictureParams params(const char* name, float x = 100.0f, float y = 200.0f)
{
    PictureParams p{x, y, {}};
    std::strncpy(p.name, name, sizeof p.name - 1);
    return p;
}

// Pictures on the tick's device over an archive with "scene1" (32 x 16) and "v200".
class ScriptPictureTest : public PictureArchiveTest {
protected:
    static void SetUpTestSuite()
    {
        mount_pictures({"data\\image\\scene1.dds", "data\\image\\v200.dds"}, DdsFormat::A8R8G8B8,
                       dds_solid(k_width, k_height, k_ink));
    }

    static GoXx& make(const PictureParams& p = params("scene1"))
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        goxx_init_picture(p, *object);
        return *object;
    }

    static void tick(GoXx& object, bool draw = false, bool paused = false, float length = 1.0f)
    {
        g_whole_tick = 1;
        g_draw_frame = draw ? 1 : 0;
        g_paused = paused ? 1 : 0;
        g_frame_step = length;
        object.flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);
        object.Update();
        g_draw_frame = 0;
        g_paused = 0;
        g_frame_step = 1.0f;
    }

    static Picture& picture(GoXx& object) { return object.area<Picture>(); }

    static std::vector<D3D8DrawRecord> draw(GoXx& object)
    {
        d3d8_seam_log_draws(false);
        d3d8_seam_log_draws(true);
        EXPECT_EQ(g_d3d_device->BeginScene(), D3D_OK);
        goxx_draw_picture(nullptr, &object);
        g_d3d_device->EndScene();
        return d3d8_seam_draws();
    }
};

} // namespace

// Names in the table load in its formats whatever their case; every other name as A1R5G5B5.
TEST(ScriptPictureKind, TheTableChoosesTheFormat)
{
    const struct {
        const char* path;
        D3DFORMAT format;
    } cases[] = {
        {"data\\image\\v_110.dds", D3DFMT_R5G6B5},    {"data\\image\\V_500.DDS", D3DFMT_R5G6B5},
        {"data\\image\\v_204.dds", D3DFMT_A4R4G4B4},  {"data\\image\\v_310.dds", D3DFMT_A4R4G4B4},
        {"data\\image\\fin.dds", D3DFMT_A4R4G4B4},    {"data\\image\\t_200a.dds", D3DFMT_A1R5G5B5},
        {"data\\image\\v_206.dds", D3DFMT_A1R5G5B5},  {"data\\image\\nothing.dds", D3DFMT_A1R5G5B5},
        {"data\\image\\v_1100.dds", D3DFMT_A1R5G5B5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(goxx_picture_kind(c.path), c.format) << c.path;
}

// An 80-character name fills a path of 95 bytes without being cut.
TEST(ScriptPictureKind, ALongNameMakesAWholePath)
{
    const std::string name(PICTURE_NAME_SIZE - 1, 'n');
    char path[PICTURE_PATH_SIZE];
    goxx_picture_path(path, name.c_str());
    EXPECT_EQ(std::string(path), "data\\image\\" + name + ".dds");
}

TEST_F(ScriptPictureTest, MakingCountsItLoadsThePictureAndTakesItsSize)
{
    const std::int32_t live = g_goxx_live_count[GOXX_PICTURE];
    GoXx& object = make(params("SCENE1", 12.0f, 34.0f));
    EXPECT_EQ(object.role, GOXX_PICTURE);
    EXPECT_EQ(g_goxx_live_count[GOXX_PICTURE], live + 1);
    const Picture& p = picture(object);
    ASSERT_NE(p.texture, nullptr);
    EXPECT_EQ(p.width, k_width);
    EXPECT_EQ(p.height, k_height);
    EXPECT_EQ(p.params.x, 12.0f);
    EXPECT_EQ(p.params.y, 34.0f);
    EXPECT_STREQ(p.params.name, "SCENE1");
    EXPECT_EQ(p.alpha, 0.0f);
    EXPECT_EQ(p.fade_speed, 1.0f);
    for (D3DCOLOR colour : p.colours)
        EXPECT_EQ(colour, 0xFFFFFFFFu);
}

// Alpha rises 0.02 x fade speed x step to 1; a closing picture falls the same way and dies at 0.
// Paused, nothing changes but the draw is still queued.
TEST_F(ScriptPictureTest, ItFadesInAndOutAtItsSpeedAndDiesFadedOut)
{
    GoXx& object = make();
    tick(object);
    EXPECT_FLOAT_EQ(picture(object).alpha, 0.02f);
    picture(object).fade_speed = 2.0f;
    tick(object, false, false, 0.5f);
    EXPECT_FLOAT_EQ(picture(object).alpha, 0.04f);
    tick(object, true, true);
    EXPECT_FLOAT_EQ(picture(object).alpha, 0.04f);
    EXPECT_EQ(g_rq_rows[13].used, RQ_SIZE_CALLBACK);
    for (int i = 0; i < 30; ++i)
        tick(object);
    EXPECT_EQ(picture(object).alpha, 1.0f);

    picture(object).closing = 1;
    for (int i = 0; i < 24; ++i)
        tick(object);
    EXPECT_NEAR(picture(object).alpha, 0.04f, 1e-5f);
    EXPECT_EQ(object.flags & GO_FLAG_DEAD, 0);
    tick(object);
    tick(object);
    EXPECT_NE(object.flags & GO_FLAG_DEAD, 0);
}

// A slide eases from the start to the target (or runs evenly when linear), the fraction growing
// by speed x step, and ends at the target with the speed cleared.
TEST_F(ScriptPictureTest, ItSlidesEasedOrLinearAndStopsAtTheTarget)
{
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        GoXx& object = make();
        Picture& p = picture(object);
        p.slide_start = D3DXVECTOR2(100.0f, 200.0f);
        p.slide_target = D3DXVECTOR2(400.0f, 0.0f);
        p.slide_speed = 0.25f;
        p.linear = linear ? 1 : 0;
        const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f};
        for (float f : fractions) {
            tick(object);
            const float k = linear ? f : math_smooth01(f);
            EXPECT_FLOAT_EQ(p.params.x, 100.0f + 300.0f * k) << f;
            EXPECT_FLOAT_EQ(p.params.y, 200.0f - 200.0f * k) << f;
        }
        tick(object);
        EXPECT_EQ(p.params.x, 400.0f);
        EXPECT_EQ(p.params.y, 0.0f);
        EXPECT_EQ(p.slide_speed, 0.0f);
        EXPECT_EQ(p.slide_fraction, 0.0f);
        tick(object);
        EXPECT_EQ(p.params.x, 400.0f);
    }
}

// Row 13 with the picture's layer (24 bits) over the pictures' base.
TEST_F(ScriptPictureTest, DrawnFramesQueueItAtItsLayer)
{
    GoXx& object = make();
    picture(object).layer = 0xAB123456;
    tick(object, true);
    ASSERT_EQ(g_rq_rows[13].used, RQ_SIZE_CALLBACK);
    const auto* item = reinterpret_cast<const RqCallbackItem*>(g_rq_rows[13].buffer.get());
    EXPECT_EQ(item->header.key0, 0x0A123456u);
    EXPECT_EQ(item->header.key1, 0);
    EXPECT_EQ(item->callback, &goxx_draw_picture);
    EXPECT_EQ(item->user, &object);
}

// The quad is the texture's size with its bottom-left corner half a pixel up and left of (x, y);
// each corner's alpha is its colour's alpha times the picture's.
TEST_F(ScriptPictureTest, TheQuadIsTheTexturesSizeAboveItsCornerInItsColours)
{
    GoXx& object = make(params("scene1", 100.0f, 200.0f));
    Picture& p = picture(object);
    p.alpha = 0.5f;
    p.colours[0] = 0xFF112233;
    p.colours[1] = 0x80FFFFFF;
    const std::vector<D3D8DrawRecord> draws = draw(object);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].call.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draws[0].state.textures[0], p.texture);
    const std::vector<ScreenVertex> quad = drawn_screen_vertices(draws[0], 4);
    const float xs[4] = {99.5f, 99.5f, 131.5f, 131.5f}, ys[4] = {183.5f, 199.5f, 183.5f, 199.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(quad[i].y, ys[i]) << i;
    }
    EXPECT_EQ(quad[0].color, 0x7F112233u);
    EXPECT_EQ(quad[1].color, 0x40FFFFFFu);
    EXPECT_EQ(quad[3].color, 0x7FFFFFFFu);
}

// A picture that cannot load lives and fades but draws nothing.
TEST_F(ScriptPictureTest, AMissingPictureLivesInvisible)
{
    GoXx& object = make(params("nothing"));
    EXPECT_EQ(picture(object).texture, nullptr);
    tick(object, true);
    EXPECT_FLOAT_EQ(picture(object).alpha, 0.02f);
    EXPECT_TRUE(draw(object).empty());
}

// "v200" is freed with its last picture; other pictures stay cached for the scene's purge. Both
// count off.
TEST_F(ScriptPictureTest, DeletionReleasesThePicture)
{
    GoXx& released = make(params("v200"));
    GoXx& cached = make(params("scene1"));
    IDirect3DTexture8* released_texture = picture(released).texture;
    IDirect3DTexture8* cached_texture = picture(cached).texture;
    ASSERT_NE(released_texture, nullptr);
    ASSERT_NE(cached_texture, nullptr);
    released_texture->AddRef();
    cached_texture->AddRef();
    go_kill(released);
    go_kill(cached);
    obj_sweep_dead();
    EXPECT_EQ(g_goxx_live_count[GOXX_PICTURE], 0);
    EXPECT_EQ(released_texture->Release(), 0u);
    EXPECT_EQ(cached_texture->Release(), 1u) << "kept by the cache";
    ResrcMgr::PurgeCached();
}

// A picture is found by its name as its maker kept it: a longer name is cut to the field (79
// characters and the end) before the names are compared, whatever their case; the newest of two
// with the name is found, a dead one never, and a null name finds none.
TEST_F(ScriptPictureTest, FindingAPictureCutsTheNameToTheField)
{
    const std::string kept(PICTURE_NAME_SIZE - 1, 'k');
    const std::string longer = kept + "tail";
    GoXx& older = make(params(longer.c_str()));
    ASSERT_EQ(std::string(picture(older).params.name), kept);
    EXPECT_EQ(goxx_find_picture(longer.c_str()), &older);
    EXPECT_EQ(goxx_find_picture((kept + "other").c_str()), &older);
    EXPECT_EQ(goxx_find_picture(std::string(PICTURE_NAME_SIZE - 1, 'K').c_str()), &older);
    EXPECT_EQ(goxx_find_picture(kept.substr(1).c_str()), nullptr);

    GoXx& newer = make(params(kept.c_str()));
    EXPECT_EQ(goxx_find_picture(longer.c_str()), &newer);
    go_kill(newer);
    EXPECT_EQ(goxx_find_picture(longer.c_str()), &older);
    EXPECT_EQ(goxx_find_picture(nullptr), nullptr);
}
