#include "game/g_fade.h"
#include "game/g_play_state.h"
#include "lib/avi_writer.h"
#include "lib/demo_scenes.h"
#include "lib/demo_writer.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddemo.h"
#include "platform/impl/d3d8_gl.h"
#include "platform/impl/dinput_seams.h"
#include "platform/impl/test_seams.h"

#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The game installed with its logo movie beside the copied program, started in this process as
// if it were that program, from its start on the demo data.
class LogoMovie : public SceneRoadPass {
protected:
    void SetUp() override
    {
        seam_set_module_path(m_install.program().string());
        // The movie waits for its frames on the clock; sleeping moves the test's clock on.
        seam_set_sleep([this](DWORD ms) { m_counter += std::int64_t{ms} * k_counts_per_second / 1000; });
        SceneRoadPass::SetUp();
    }
    void TearDown() override
    {
        SceneRoadPass::TearDown();
        seam_set_sleep({});
        seam_set_module_path("");
    }

    static GoWndDemo* demo_window()
    {
        return g_pool_wnddemo.count > 0 ? static_cast<GoWndDemo*>(g_pool_wnddemo.active[0]) : nullptr;
    }
    // The logo's colour bars, stretched over the 640 x 480 window, at mid-height.
    static ::testing::AssertionResult window_shows_bars()
    {
        const AviSpec logo = demo_logo_spec();
        for (std::uint32_t bar = 0; bar < 8; ++bar) {
            const std::uint32_t movie_x = (2 * bar + 1) * logo.width / 16;
            const int x = int(movie_x * 640 / logo.width);
            const std::uint32_t want = avi_pattern_pixel(logo.width, 0, movie_x, logo.height / 2);
            const auto pixel = d3d8_gl_seam_window_pixel(*g_d3d_device, x, 240);
            if (!pixel) return ::testing::AssertionFailure() << "no pixel at " << x;
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int(*pixel >> shift & 0xFF) - int(want >> shift & 0xFF)) > 12)
                    return ::testing::AssertionFailure()
                           << "bar " << bar << " shows " << std::hex << *pixel << ", not " << want;
        }
        return ::testing::AssertionSuccess();
    }

    GameInstall m_install;
};

// The logo plays first, full screen, to its end; the game then reaches the title.
TEST_F(LogoMovie, TheLogoPlaysToItsEndBeforeTheTitle)
{
    ASSERT_TRUE(run_until_scene(DEMO_LOGO_SCENE, 3));
    GoWndDemo* logo = demo_window();
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->player, nullptr) << "the logo movie is beside the program";
    EXPECT_EQ(logo->picture_width, 320);
    EXPECT_EQ(logo->texture_width, 512);
    for (int i = 0; i < 40 && g_fade.value > 0.0f; ++i)
        run_frame(k_tick);
    run_frame(k_tick);
    EXPECT_TRUE(window_shows_bars());
    EXPECT_EQ(g_play_state.scene_id, DEMO_LOGO_SCENE);
    // Two seconds of movie at 60 frames a second, then the fade.
    EXPECT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 240));
}

// A key that is released and pressed again skips the logo at once.
TEST_F(LogoMovie, AKeyPressedAgainSkipsTheLogo)
{
    ASSERT_TRUE(run_until_scene(DEMO_LOGO_SCENE, 3));
    for (int i = 0; i < 4; ++i)
        run_frame(k_tick);
    ASSERT_NE(demo_window(), nullptr);
    EXPECT_EQ(demo_window()->leaving, 0);
    dinput_seam_queue_keys({k_key_z});
    run_frame(k_tick);
    EXPECT_EQ(demo_window()->leaving, 1);
    EXPECT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 30));
}

} // namespace
