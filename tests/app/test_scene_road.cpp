#include "app/app_loop.h"
#include "game/g_fade.h"
#include "game/g_game.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "lib/demo_scenes.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddemo.h"
#include "platform/impl/d3d8_gl.h"
#include "platform/steam_api.h"
#include "platform/win_window.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace {

using SceneRoad = SceneRoadPass;

TEST_F(SceneRoad, RunsFromTheLogoThroughTheTitleIntoBothMaps)
{
    ASSERT_EQ(g_play_state.requested_scene_id, DEMO_LOGO_SCENE);
    run_frame(k_tick);
    EXPECT_EQ(g_play_state.scene_id, DEMO_LOGO_SCENE);
    EXPECT_EQ(g_play_state.requested_scene_id, DEMO_TITLE_SCENE) << "the logo hands over at once";

    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 2));
    EXPECT_EQ(g_pool_wnddemo.count, 1);
    EXPECT_EQ(g_title_demo_active, 1);
    EXPECT_EQ(g_bgm_playing, static_cast<std::int32_t>(DEMO_TITLE_MUSIC));
    EXPECT_EQ(g_player, nullptr);

    // The title's "New Game" and "Normal", chosen by keys, start the game; the fade then leads
    // into the first map.
    ASSERT_NO_FATAL_FAILURE(choose_title_row("New Game"));
    EXPECT_EQ(g_title_page, TITLE_PAGE_DIFFICULTY) << "the difficulty comes first";
    ASSERT_NO_FATAL_FAILURE(choose_title_row("Normal"));
    EXPECT_EQ(g_title_game_difficulty, 0);
    EXPECT_EQ(g_title_easy, 0) << "Normal, not Easy, the row above it";
    ASSERT_TRUE(run_until_scene(DEMO_FIRST_MAP_SCENE, 300));
    EXPECT_EQ(g_pool_wnddemo.count, 0);
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), 1) << "the start script ran";
    EXPECT_EQ(g_bgm_playing, static_cast<std::int32_t>(DEMO_MAP_MUSIC));
    ASSERT_NE(g_player, nullptr);
    EXPECT_EQ(g_camera_focus, g_player);
    EXPECT_EQ(g_player->key, ACTOR_KEY_PLAYER);

    // The map's script goes on to the second map once its flag is raised.
    run_frame(k_tick);
    EXPECT_EQ(g_play_state.scene_id, DEMO_FIRST_MAP_SCENE);
    play_flag(DEMO_NEXT_MAP_FLAG) = 1;
    ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 300));
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), 2);
    EXPECT_EQ(g_bgm_playing, static_cast<std::int32_t>(DEMO_ROOM_MUSIC));
    EXPECT_NE(g_player, nullptr);
}

// The window's pixel at a point of the title picture's 640 x 480, which fills the client area
// (whose rows count from its bottom), as red, green and blue.
std::array<int, 3> title_pixel(int x, int y)
{
    RECT client{};
    EXPECT_TRUE(GetClientRect(g_hwnd, &client));
    const DWORD pixel = d3d8_gl_seam_window_pixel(*g_d3d_device, x * client.right / 640,
                                                  client.bottom - 1 - y * client.bottom / 480)
                            .value_or(0);
    return {channel(pixel, 16), channel(pixel, 8), channel(pixel, 0)};
}

// Once the title's fade has passed, the drawn frame shows the title picture over the whole
// screen: its pale moon where the picture has it, in a dark blue sky, above a dark green ridge.
TEST_F(SceneRoad, TheTitlesFrameShowsItsPicture)
{
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
    for (int frame = 0; frame < 240 && (g_fade.value != 0.0f || frame < 10); ++frame)
        run_frame(k_tick);
    ASSERT_EQ(g_fade.value, 0.0f);
    const auto [moon_r, moon_g, moon_b] = title_pixel(460, 140);
    EXPECT_GT(moon_r, 200);
    EXPECT_GT(moon_g, 200);
    EXPECT_GT(moon_b, 160);
    const auto [sky_r, sky_g, sky_b] = title_pixel(460, 20);
    EXPECT_LT(sky_r, 40);
    EXPECT_GT(sky_b, sky_r + 30) << "the dusk sky is blue at the top";
    const auto [ground_r, ground_g, ground_b] = title_pixel(40, 460);
    EXPECT_GT(ground_g, ground_r) << "the ridge is green";
    EXPECT_LT(ground_g, 80);
}

// "Exit", chosen on the title by keys, closes the game's window: the next pass that takes the
// window's messages ends the main loop.
TEST_F(SceneRoad, TheTitlesExitClosesTheWindowAndEndsTheLoop)
{
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
    run_pass(k_tick);
    ASSERT_NO_FATAL_FAILURE(choose_title_row("Exit"));
    ASSERT_TRUE(IsWindow(g_hwnd));
    m_counter += k_tick;
    EXPECT_FALSE(app_run_pass()) << "the loop ends";
    EXPECT_FALSE(IsWindow(g_hwnd)) << "the window was closed";
}

// The room stands: its meshes, sky, save point and light are loaded, the player stands on the
// floor, the camera tours the ramp and comes back, and the presented frame shows a lit scene.
TEST_F(SceneRoad, TheFirstMapIsARoomThatTheCameraToursAndTheFrameShows)
{
    enter_first_map();
    EXPECT_EQ(g_pool_mesh.count, 7) << "the room, the bucket, the save point, the pillar, the platform, "
                                       "the ledge's arch and the seal its gate keeps until the road is won";
    EXPECT_EQ(g_pool_skybox.count, 1);
    ASSERT_NE(g_player, nullptr);
    EXPECT_NEAR(actor_position(*g_player).y - g_player->foot_offset, 0.0f, 1e-3f) << "on the floor";

    const D3DXVECTOR3 start_eye = g_camera_state.eye;
    float farthest = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        run_frame(k_tick);
        const D3DXVECTOR3 moved = g_camera_state.eye - start_eye;
        farthest = std::max(farthest, D3DXVec3Length(&moved));
    }
    EXPECT_GT(farthest, 1.0f) << "the tour moves the camera";

    // Sample the window on a grid: sky, walls, floor, shadow and light give many colours.
    std::set<DWORD> colours;
    for (int y = 20; y < 480; y += 40)
        for (int x = 20; x < 640; x += 40)
            if (auto pixel = d3d8_gl_seam_window_pixel(*g_d3d_device, x, y))
                colours.insert(*pixel & 0xFFFFFF);
    EXPECT_GE(colours.size(), 6u);
}

std::string store_file_text(const GameUser& user, const char* name)
{
    return read_host_file(user.data_home() / "kro_store" / name);
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A few seconds into the first map its ring script fires the jade ring's event and makes a
// person known: the store shows the unlock once and keeps it with the raised stats, until the
// program's reset switch locks everything again.
TEST_F(SceneRoad, TheFirstMapsRingEventUnlocksItsAchievementOnceUntilAReset)
{
    enter_first_map();
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 240; ++frame)
        run_frame(k_tick);
    const std::string notices = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(notices, "Achievement unlocked: Oblivious or Insensitive?\n"), 1u) << notices;

    m_game.shut_down();
    const GameUser& user = m_game.user();
    EXPECT_NE(store_file_text(user, "achievements").find("Oblivious or Insensitive?\t1\n"),
              std::string::npos);
    const std::string stats = store_file_text(user, "stats");
    EXPECT_NE(stats.find("Social Butterfly Stat\t1\n"), std::string::npos) << stats;
    EXPECT_NE(stats.find("Overachiever Stat\t"), std::string::npos) << stats;

    GameInstall install;
    GameProcess reset(install, "-R2");
    HWND window = GameProcess::wait_for_window();
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(reset.finish(), 0) << reset.output();
    EXPECT_EQ(store_file_text(user, "achievements").find("Oblivious or Insensitive?\t1"), std::string::npos);
}

} // namespace
