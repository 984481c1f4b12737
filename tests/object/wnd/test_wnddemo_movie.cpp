#include "object/wnd/go_wnddemo.h"

#include "core/sys.h"
#include "core/vfs.h"
#include "demo_files.h"
#include "doubles/work_block_scope.h"
#include "game/g_fade.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/tick_fixture.h"
#include "gfx/movie.h"
#include "lib/archive_writer.h"
#include "lib/avi_writer.h"
#include "lib/demo_writer.h"
#include "lib/packed_writer.h"
#include "lib/table_writer.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/input/input_state.h"
#include "object/obj_pools.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/test_seams.h"
#include "scenegraph/queued_items.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_title_scene = 2;
constexpr std::int32_t k_village_scene = 3; // "s_10\s_1010\", after the opening
constexpr std::int32_t k_movie_opening = 0;
constexpr std::int32_t k_movie_logo = 5;
constexpr std::int64_t k_second = 10'000'000; // the test clock counts stream units
constexpr std::uint32_t k_skip_key = 0x1;
constexpr std::uint32_t k_mouse_move = 0x1000;
const AviSpec k_logo{.width = 320, .height = 240, .frames = 4};
const AviSpec k_opening{.width = 64, .height = 32, .frames = 4};

// The movies go where the game opens them, beside the test program. Every test process writes the
// same bytes and renames them into place, so a process that plays one never sees it half written.
void install_movie(const std::string& name, const AviSpec& spec)
{
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "release";
    const std::filesystem::path part = folder / (name + "." + std::to_string(getpid()));
    ASSERT_TRUE(avi_write_file(part, spec));
    std::filesystem::rename(part, folder / name);
}

// Demo windows on the tick's device over a scene list of both movie scenes, the title and the
// village the opening leads to, with the engine's work block free and the test clock.
class DemoMovieTest : public TickTest {
protected:
    static void SetUpTestSuite()
    {
        s_data = std::make_unique<TempFolder>();
        std::vector<ArchiveSource> files = cached_demo_shader_files();
        const SceneListRecord scenes[] = {
            {"demo1\\", "Opening"}, {"demo6\\", "Logo"}, {"title\\", "Title"}, {"s_10\\s_1010\\", "Village"}};
        files.push_back({SCN_SCENE_LIST_PATH, packed_build(scene_list_build(scenes))});
        ASSERT_TRUE(archive_write_set(s_data->path(), files, {}));
        vfs::Startup((s_data->windows() + "\\").c_str());
        install_movie("logo.avi", k_logo);
        install_movie("opening.avi", k_opening);
    }
    static void TearDownTestSuite()
    {
        s_data.reset();
        TickTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        TickTest::SetUp();
        seam_set_counter([this] { return m_now; }, k_second);
        m_work_block.emplace(m_block);
        scn_data_load_scene_list();
        ASSERT_EQ(g_scene_list.size(), 4u);
        g_bgm_table[0] = BgmEntry{"opening", 34};
        g_bgm_count = 1;
        g_play_bgm = 0;
        g_game_first_play = 0;
        g_fade = {};
        g_fade.rate = 0.05f;
    }
    void TearDown() override
    {
        obj_destroy_all();
        scn_data_free();
        g_bgm_count = 0;
        g_game_first_play = 0;
        m_work_block.reset();
        g_title_demo_active = 0;
        TickTest::TearDown();
    }

    GoWndDemo& start(std::int32_t movie, const char* next)
    {
        GoWndDemo* demo = obj_create<GoWndDemo>(g_pool_wnddemo);
        EXPECT_NE(demo, nullptr);
        demo->InitDemo(next, movie);
        return *demo;
    }
    // One drawn whole tick with these keys held, one frame time later.
    void frame(std::uint32_t held)
    {
        input_current_record().held = held;
        step();
        m_now += k_second / 15;
    }

    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(std::size_t{1} << 20);
    std::optional<WorkBlockScope> m_work_block;
    std::int64_t m_now = 0;
    inline static std::unique_ptr<TempFolder> s_data;
};

// The logo plays with its picture and texture sizes and no music; only a key that was seen up
// after the start skips it, and the fade then leads to the title.
TEST_F(DemoMovieTest, AKeyHeldAtTheStartMustBeReleasedToSkipTheLogo)
{
    GoWndDemo& logo = start(k_movie_logo, "title\\");
    ASSERT_NE(logo.player, nullptr);
    EXPECT_EQ(logo.mode, WNDDEMO_MOVIE);
    EXPECT_EQ(logo.next_scene, k_title_scene);
    EXPECT_EQ(logo.picture_width, 320);
    EXPECT_EQ(logo.picture_height, 240);
    EXPECT_EQ(logo.texture_width, 512);
    EXPECT_EQ(logo.texture_height, 256);
    EXPECT_EQ(g_bgm_playing, 0);
    EXPECT_EQ(logo.flags & GO_FLAG_DEAD, 0);

    frame(k_skip_key);
    frame(k_mouse_move | k_skip_key);
    EXPECT_EQ(logo.leaving, 0);
    EXPECT_EQ(logo.key_armed, 0);
    frame(0);
    EXPECT_EQ(logo.key_armed, 1);
    EXPECT_EQ(logo.leaving, 0);
    frame(k_mouse_move);
    EXPECT_EQ(logo.leaving, 1);
    EXPECT_LE(g_fade.value, g_fade.rate) << "the fade to the title has just begun";
    EXPECT_EQ(g_fade.target, 1.0f);
    EXPECT_EQ(g_fade.pending_scene, k_title_scene);
}

// The opening cannot be skipped before the game was first played; its music starts with it.
TEST_F(DemoMovieTest, TheOpeningIsSkippedOnlyAfterTheFirstPlay)
{
    for (const std::uint8_t first_play : {0, 1}) {
        SCOPED_TRACE(int(first_play));
        obj_destroy_all();
        g_game_first_play = first_play;
        GoWndDemo& opening = start(k_movie_opening, "s_10\\s_1010\\");
        ASSERT_NE(opening.player, nullptr);
        EXPECT_EQ(g_bgm_playing, 34);
        frame(0);
        frame(k_skip_key);
        EXPECT_EQ(opening.leaving, first_play);
    }
}

// The end of the stream leaves for the next scene on the next whole tick; until then every drawn
// frame queues the movie in row 10.
TEST_F(DemoMovieTest, TheEndOfTheStreamLeavesForTheNextScene)
{
    GoWndDemo& opening = start(k_movie_opening, "s_10\\s_1010\\");
    for (std::uint32_t n = 0; n < k_opening.frames; ++n) {
        frame(0);
        EXPECT_EQ(opening.leaving, 0) << n;
        EXPECT_EQ(queued_items<RqCallbackItem>(10, RQ_TYPE_CALLBACK).size(), 1u);
    }
    frame(0); // the update past the last frame stops the stream
    frame(0);
    EXPECT_EQ(opening.leaving, 1);
    EXPECT_EQ(g_fade.pending_scene, k_village_scene);
}

// The row-10 item draws the texture as one white quad over the back buffer, with u and v up to
// the picture's share of the texture.
TEST_F(DemoMovieTest, TheMovieIsDrawnOverTheWholeBackBuffer)
{
    GoWndDemo& logo = start(k_movie_logo, "title\\");
    frame(0);
    const std::vector<const RqCallbackItem*> items = queued_items<RqCallbackItem>(10, RQ_TYPE_CALLBACK);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->header.key0, 0x05000000u);
    EXPECT_EQ(items[0]->header.key1, 0u);
    EXPECT_EQ(items[0]->callback, &GoWndDemo::DrawDemo);
    EXPECT_EQ(items[0]->user, &logo);

    d3d8_seam_log_draws(false); // a new log, then the callback alone in a scene
    d3d8_seam_log_draws(true);
    ASSERT_EQ(g_d3d_device->BeginScene(), D3D_OK);
    items[0]->callback(nullptr, items[0]->user);
    g_d3d_device->EndScene();
    const std::vector<D3D8DrawRecord>& draws = d3d8_seam_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].state.textures[0], static_cast<IDirect3DBaseTexture8*>(logo.player->texture));
    const std::vector<ScreenVertex> quad = drawn_screen_vertices(draws[0], 4);
    const float u = 320.0f / 512.0f, v = 240.0f / 256.0f;
    const ScreenVertex corners[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                     {639.5f, -0.5f, 0, 1, 0xFFFFFFFF, u, 0},
                                     {-0.5f, 479.5f, 0, 1, 0xFFFFFFFF, 0, v},
                                     {639.5f, 479.5f, 0, 1, 0xFFFFFFFF, u, v}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quad[i].x, corners[i].x);
        EXPECT_EQ(quad[i].y, corners[i].y);
        EXPECT_EQ(quad[i].color, corners[i].color);
        EXPECT_EQ(quad[i].u, corners[i].u);
        EXPECT_EQ(quad[i].v, corners[i].v);
    }
}

// The prefetch reads the movie's and its music's first MiB into the free work block and gives it
// back; a busy or small block is left alone, and the movie plays all the same.
TEST_F(DemoMovieTest, ThePrefetchUsesTheWorkBlockOnlyWhenItIsFree)
{
    TempFolder working;
    WorkingDirectoryGuard directory;
    std::filesystem::current_path(working.path());
    ASSERT_TRUE(avi_write_file(working.path() / "release" / "opening.avi", k_opening));
    const std::vector<std::uint8_t> movie = avi_build(k_opening);
    const std::string music = "music of the opening";
    ASSERT_TRUE(tools_write_file(working.path() / "release" / "music" / "opening.ogg",
                                 {reinterpret_cast<const std::uint8_t*>(music.data()), music.size()}));

    struct Case {
        const char* name;
        const void* owner;
        std::uint32_t capacity;
        bool read;
    };
    const int other_owner = 0;
    for (const Case& c : {Case{"free", nullptr, 1u << 20, true}, Case{"busy", &other_owner, 1u << 20, false},
                          Case{"small", nullptr, (1u << 20) - 1, false}}) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        std::fill(m_block.begin(), m_block.end(), 0);
        g_work_block = WorkBlock{m_block.data(), c.capacity, c.owner, 0};
        GoWndDemo& opening = start(k_movie_opening, "s_10\\s_1010\\");
        EXPECT_EQ(g_work_block.owner, c.owner);
        // The music, read last, lies over the start of the movie.
        const bool music_read = std::memcmp(m_block.data(), music.data(), music.size()) == 0;
        const bool movie_read = std::equal(movie.begin() + std::ptrdiff_t(music.size()), movie.end(),
                                           m_block.begin() + std::ptrdiff_t(music.size()));
        EXPECT_EQ(music_read, c.read);
        EXPECT_EQ(movie_read, c.read);
        ASSERT_NE(opening.player, nullptr);
        EXPECT_NE(opening.player->texture, nullptr);
        EXPECT_EQ(opening.picture_width, 64);
    }
}

} // namespace
