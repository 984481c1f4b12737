/*
 * Tests the game's start and shutdown against an archive built from the demo files, sometimes with
 * entries removed or replaced. The GameInit fixture brings up the renderer, resource manager,
 * object pools and a working folder. Each test calls init, which mounts the archive and then runs
 * game_init, and then checks the globals that the start fills. A failed start is checked through
 * the text it throws, which names the offending path. TearDown always shuts the game down and
 * resets the shared globals. Looping tests call game_shutdown between cases so that each init
 * starts from empty.
 */
#include "game/g_game.h"

#include "core/errors.h"
#include "core/sys.h"
#include "core/timer.h"
#include "demo_files.h"
#include "doubles/work_block_scope.h"
#include "game/g_image_table.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/g_tf.h"
#include "gfx/eft_new.h"
#include "gfx/text_bitmap.h"
#include "lib/dds_writer.h"
#include "lib/demo_game_data.h"
#include "lib/demo_sprites.h"
#include "lib/effect_writer.h"
#include "lib/packed_writer.h"
#include "lib/table_writer.h"
#include "object/object_fixture.h"
#include "platform/impl/gdi_font_seams.h"
#include "scenegraph/renderer_fixture.h"
#include "scenegraph/resrc_mgr.h"
#include "thrown_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace {

using ::testing::HasSubstr;

// What the game reads from the archive at start and at a scene entry: the tables, images and
// icons, the sounds and the hero's sprites.
std::vector<ArchiveSource> game_files()
{
    // files is a vector of its own, so appending the sound and sprite files after the game files
    // leaves the cached sets unchanged.
    std::vector<ArchiveSource> files = cached_demo_game_files();
    for (auto&& more : {cached_demo_sound_files(), cached_demo_sprite_files()})
        files.insert(files.end(), more.begin(), more.end());
    return files;
}

// Takes the list by value, so the caller's copy is untouched. Every entry whose path matches
// exactly is removed, and a path with no match returns the list as it was.
std::vector<ArchiveSource> without(std::vector<ArchiveSource> files, const std::string& path)
{
    std::erase_if(files, [&](const ArchiveSource& file) { return file.path == path; });
    return files;
}

// The demo's game files with the scene list replaced by these scenes.
std::vector<ArchiveSource> with_scenes(const std::vector<SceneListRecord>& scenes)
{
    // Removes the demo's list first so that only one entry sits at that path. An empty scenes
    // vector then yields a list with no records.
    std::vector<ArchiveSource> files = without(game_files(), SCN_SCENE_LIST_PATH);
    files.push_back({SCN_SCENE_LIST_PATH, packed_build(scene_list_build(scenes))});
    return files;
}

// Creates the folder and any missing parents before the write.
void write_host_file_in(const std::filesystem::path& folder, const char* name, const std::string& text)
{
    std::filesystem::create_directories(folder);
    write_host_file(folder / name, text);
}

FontCreation game_font_creation()
{
    FontCreation creation;
    // Uses EXPECT, since ASSERT cannot return a value. On failure a default FontCreation comes
    // back, and the caller's comparison fails too.
    EXPECT_TRUE(seam_font_creation(g_game_font, creation));
    return creation;
}

// The game started on a device and renderer with the resource manager and the object pools, in
// a working folder of its own, on an archive of the game files a test chooses.
class GameInit : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // The work block runs over the 1 << 20 byte (1,048,576) buffer in m_block and must outlive
        // the whole game.
        m_work_block.emplace(m_block);
        ASSERT_EQ(ResrcMgr::Initialize(RESRC_RESERVE[0], RESRC_RESERVE[1]), S_OK);
        ASSERT_EQ(obj_create_pools(), S_OK);
        // The game reads release/music/bgmdef.txt and the text filter dictionary relative to this
        // folder.
        std::filesystem::current_path(m_work.path());
        write_host_file_in(m_work.path() / "release" / "music", "bgmdef.txt", demo_music_table());
        // These settings are globals that some tests change, so each test starts with plain text,
        // no dictionary and a comma delimiter.
        g_high_reso_text = 0;
        m_saved_play_effect = g_play_effect;
        g_text_filter_dictionary[0] = '\0';
        std::strcpy(g_text_filter_delimiter, ",");
    }
    void TearDown() override
    {
        // Runs even after a test has already shut the game down, so game_shutdown is called twice
        // in a row there. It comes before the pools and the renderer are torn down.
        game_shutdown();
        obj_destroy_pools();
        // The device then must hold nothing: every image went back with the game.
        RendererTest::TearDown();
        ResrcMgr::Shutdown();
        vfs_close_all();
        // Remounts the file system on the shared folder, with the trailing backslash that mount
        // also adds.
        vfs::Startup((s_folder->windows() + "\\").c_str());
        // The scene step test leaves flags in this global, so they are cleared here.
        g_scene_pending = 0;
        m_work_block.reset();
        // Without DirectSound the start turns the effects off.
        g_play_effect = m_saved_play_effect;
    }

    void mount(const std::vector<ArchiveSource>& game_archive)
    {
        // The shader files always come first, followed by the test's own game files.
        std::vector<ArchiveSource> files = cached_demo_shader_files();
        files.insert(files.end(), game_archive.begin(), game_archive.end());
        // Closes whatever is mounted before the set in m_data is rewritten, then mounts the new
        // set.
        vfs_close_all();
        // A failed ASSERT returns only from mount, so init still goes on to call game_init.
        ASSERT_TRUE(archive_write_set(m_data.path(), files, {}));
        vfs::Startup((m_data.windows() + "\\").c_str());
    }

    // The default argument is evaluated on each call, so every call rebuilds the full file list.
    void init(const std::vector<ArchiveSource>& game_archive = game_files())
    {
        mount(game_archive);
        game_init();
    }

    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 20);
    // Held in an optional so it can be built in SetUp once the renderer is up, and ended last in
    // TearDown.
    std::optional<WorkBlockScope> m_work_block;
    std::uint8_t m_saved_play_effect = 0;
    WorkingDirectoryGuard m_directory;
    TempFolder m_data;
    TempFolder m_work;
};

TEST_F(GameInit, LoadsTheTablesFindsTheScenesAndLoadsTheNamedImages)
{
    init();
    EXPECT_EQ(g_castinfo.size(), std::size_t(DEMO_CAST_COUNT));
    EXPECT_STREQ(scn_data_cast(DEMO_HERO_CAST).name, "CAST_BRAM");
    EXPECT_EQ(g_bgm_count, 5) << "the map's, the title's, the room's, the game over's and the shops' tunes";
    // std::end(...)[-1] is the last sound id of the boss set. The count is one past it, so ids run
    // from 0 to that last id.
    EXPECT_EQ(g_sound_count, std::end(DEMO_BOSS3_SOUNDS)[-1] + 1) << "up to the colossus's quake";
    EXPECT_EQ(g_title_scene, 1);
    EXPECT_EQ(g_first_scene, 7);
    EXPECT_STREQ(scn_data_scene(g_first_scene).path, "demo6\\");
    EXPECT_NE(g_texture_handles[IMAGE_TABLE_CURSOR], nullptr);
    EXPECT_NE(g_texture_handles[IMAGE_TABLE_LIGHT0], nullptr);
    for (int id = 0; id < DEMO_ITEM_COUNT; ++id)
        EXPECT_NE(g_texture_handles[IMAGE_TABLE_ITEM_ICON_FIRST + id], nullptr)
            << "item " << id << " has an icon";
    // A debris slot has a handle exactly when its piece number is below DEMO_DEBRIS_COUNT.
    for (int piece = 0; piece < IMAGE_TABLE_DEBRIS_COUNT; ++piece)
        EXPECT_EQ(g_texture_handles[IMAGE_TABLE_DEBRIS_FIRST + piece] != nullptr, piece < DEMO_DEBRIS_COUNT)
            << "debris piece " << piece;
    EXPECT_EQ(g_texture_handles[0], nullptr) << "the demo has no black1x1.dds";
    EXPECT_EQ(g_play_state.new_game, 1);
    EXPECT_EQ(g_play_state.status.level, 1);
    EXPECT_NE(g_game_text_surface.texture, nullptr);
}

// The empty list reports the title as missing, as does the first case, so the title is looked up
// before the first scene.
TEST_F(GameInit, AListWithoutTheTitleOrTheFirstSceneStopsWithItsPath)
{
    const struct {
        std::vector<SceneListRecord> scenes;
        const char* missing;
    } cases[] = {
        {{{"none\\"}, {"demo6\\"}}, "title\\"},
        {{{"none\\"}, {"title\\"}}, "demo6\\"},
        {{}, "title\\"},
    };
    for (const auto& c : cases) {
        const std::string text = thrown_text([&] { init(with_scenes(c.scenes)); });
        EXPECT_THAT(text, HasSubstr("Object not found.")) << c.missing;
        EXPECT_THAT(text, HasSubstr(std::string("->") + c.missing));
        // init threw partway through, so the game is shut down before the next case starts.
        game_shutdown();
    }
    // A missing list loads as empty, so the title is what is missing.
    EXPECT_THAT(thrown_text([&] { init(without(game_files(), SCN_SCENE_LIST_PATH)); }),
                HasSubstr("->title\\"));
}

TEST_F(GameInit, ABrokenTableStopsWithItsOwnText)
{
    std::vector<ArchiveSource> files = without(game_files(), SCN_CASTINFO_PATH);
    // Three default records are built, then 100 bytes are cut from the end. The loader must reject
    // the short table and name its path.
    std::vector<std::uint8_t> casts = cast_table_build(std::vector<CastRecord>(3));
    casts.resize(casts.size() - 100);
    files.push_back({SCN_CASTINFO_PATH, packed_build(casts)});
    EXPECT_THAT(thrown_text([&] { init(files); }), HasSubstr(SCN_CASTINFO_PATH));
}

TEST_F(GameInit, AMissingSwordTrailCurveStopsTheStart)
{
    // Removing this one curve file is enough to stop the start. The thrown text carries both the
    // path and the g_gfx tag.
    const std::string text = thrown_text([&] { init(without(game_files(), "data\\effect\\sword3.sl2")); });
    EXPECT_THAT(text, HasSubstr("->data\\effect\\sword3.sl2"));
    EXPECT_THAT(text, HasSubstr("g_gfx(36)"));
}

TEST_F(GameInit, NamesTheItemIconsWithThePrefixOfA32BitBackBuffer)
{
    const struct {
        D3DFORMAT format;
        const char* folder;
    } cases[] = {
        {D3DFMT_R5G6B5, "data\\menu\\icon\\"},
        {D3DFMT_X8R8G8B8, "data\\menu\\icon\\z_"},
        {D3DFMT_A8R8G8B8, "data\\menu\\icon\\z_"},
    };
    for (const auto& c : cases) {
        // This is set before init because the icon names are chosen at start. The 16-bit format
        // keeps the plain folder, and both 32-bit formats add the z_ prefix.
        g_device_settings.present.BackBufferFormat = c.format;
        init();
        const std::string folder = c.folder;
        EXPECT_EQ(g_texture_names[623].name, folder + "icon_00.dds");
        EXPECT_EQ(g_texture_names[712].name, folder + "icon_89.dds");
        EXPECT_EQ(g_texture_names[713].name, folder + "dusca.dds");
        EXPECT_EQ(g_texture_names[714].name, folder + "jewel_00.dds");
        EXPECT_EQ(g_texture_names[716].name, folder + "jewel_02.dds");
        EXPECT_EQ(g_texture_names[716].format, static_cast<std::uint32_t>(D3DFMT_A1R5G5B5));
        EXPECT_NE(g_texture_handles[713], nullptr) << "the demo writes both names of an icon";
        game_shutdown();
    }
}

TEST_F(GameInit, TheFontHeightFollowsTheBackBufferWithHighResolutionText)
{
    const struct {
        UINT width, height;
        std::uint8_t high_reso;
        int font_height;
    } cases[] = {{640, 480, 0, 20}, {640, 480, 1, 20}, {1280, 960, 0, 20}, {1280, 960, 1, 40}};
    for (const auto& c : cases) {
        // Restarts the renderer at this size before the flag is set and the game starts, since the
        // start reads both.
        start(c.width, c.height);
        g_high_reso_text = c.high_reso;
        init();
        EXPECT_EQ(game_font_creation().height, c.font_height) << c.width << " " << int(c.high_reso);
        EXPECT_EQ(g_game_text_surface.scaled, c.high_reso);
        game_shutdown();
    }
}

TEST_F(GameInit, TheGameFaceNeedsItsFontResource)
{
    init();
    EXPECT_EQ(game_font_creation().face, "MS PGothic");
    EXPECT_EQ(game_font_creation().clip_precision, CLIP_DEFAULT_PRECIS);
    game_shutdown();

    // Once the font resource is in the working folder, the start uses its face with embedded
    // clipping and writes im02.fot under release.
    ASSERT_TRUE(demo_copy_game_font(m_work.path()));
    init();
    EXPECT_EQ(game_font_creation().face, "Tarvolen");
    EXPECT_EQ(game_font_creation().clip_precision, CLIP_EMBEDDED);
    EXPECT_TRUE(std::filesystem::exists(m_work.path() / "release" / "im02.fot"));
}

TEST_F(GameInit, LoadsTheTextFilterNamedInTheSettings)
{
    init();
    EXPECT_FALSE(g_tf.on) << "no dictionary named";
    game_shutdown();

    // Only double-byte text is filtered.
    write_host_file(m_work.path() / "words.txt", "\x82\xA0,\x82\xA2\r\n");
    std::strcpy(g_text_filter_dictionary, "words.txt");
    init();
    char text[16] = "\x82\xA0";
    // Filtering rewrites the buffer in place, turning the first word of the pair into the second.
    EXPECT_TRUE(tf_filter_text(text, sizeof text));
    EXPECT_STREQ(text, "\x82\xA2");
    game_shutdown();

    std::strcpy(g_text_filter_dictionary, "missing.txt");
    // A named dictionary that is missing stops the start, and the text carries its name.
    EXPECT_THAT(thrown_text([&] { init(); }), HasSubstr("missing.txt"));
}

TEST_F(GameInit, ShutdownFreesEverythingAndTheGameStartsAgain)
{
    init();
    // A live actor and a kept font handle let the checks below show that shutdown emptied the pool
    // and deleted the font.
    spawn(g_pool_actor);
    HFONT font = g_game_font;
    game_shutdown();
    EXPECT_EQ(g_pool_actor.count, 0);
    EXPECT_TRUE(g_castinfo.empty());
    EXPECT_TRUE(g_scene_list.empty());
    EXPECT_EQ(g_bgm_count + g_sound_count, 0);
    EXPECT_EQ(g_invinfo[0].price, 0);
    EXPECT_EQ(g_gameinfo.player_hp.first, 0.0f);
    for (IDirect3DTexture8* texture : g_texture_handles)
        EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(g_font_middle.texture, nullptr) << "the bitmap fonts drew from the image table";
    EXPECT_EQ(g_font_large.texture, nullptr);
    FontCreation creation;
    EXPECT_FALSE(seam_font_creation(font, creation)) << "the font is deleted";
    EXPECT_EQ(g_game_text_surface.texture, nullptr);

    // A second init on the same process must load everything again.
    init();
    EXPECT_EQ(g_castinfo.size(), std::size_t(DEMO_CAST_COUNT));
    EXPECT_NE(g_texture_handles[IMAGE_TABLE_CURSOR], nullptr);
}

// The game files with the effect data replaced by this set.
std::vector<ArchiveSource> with_effects(std::vector<ArchiveSource> files, const EftDataSet& effects)
{
    // Removes every file under the effect folder prefix before adding the set's own files.
    std::erase_if(files, [](const ArchiveSource& file) { return file.path.starts_with(eft_path("")); });
    for (ArchiveSource& file : eft_archive_files(effects))
        files.push_back(std::move(file));
    return files;
}

// The debris images, all but number 100, and effect textures 2, 3 and 34, two of which load as
// 4-bit alpha.
std::vector<ArchiveSource> debris_and_effect_files()
{
    EftDataSet effects;
    // The ids are listed out of order, 2, 34, 3.
    effects.textures = {{2, "e2.dds"}, {34, "e34.dds"}, {3, "e3.dds"}};
    std::vector<ArchiveSource> files = with_effects(game_files(), effects);
    const DdsPixels pixels = dds_solid(4, 4, 0xFF808080);
    const std::vector<std::uint8_t> image = dds_build(DdsFormat::A8R8G8B8, std::span(&pixels, 1));
    // The demo's own pieces come first.
    for (int k = DEMO_DEBRIS_COUNT; k < IMAGE_TABLE_DEBRIS_COUNT; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "data\\image\\debris\\debris%03d.dds", k);
        if (k != 100) files.push_back({name, image});
    }
    for (const char* name : {"e2.dds", "e34.dds", "e3.dds"})
        files.push_back({eft_path(name), image});
    return files;
}

// Reads the format of mip level 0. The texture must be non-null.
D3DFORMAT texture_format(IDirect3DTexture8* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc.Format;
}

TEST_F(GameInit, TheImageTableLoadsWhatItNamesAndSkipsWhatIsMissing)
{
    mount(debris_and_effect_files());
    game_init();
    for (int k = 0; k < IMAGE_TABLE_DEBRIS_COUNT; ++k)
        EXPECT_EQ(g_texture_handles[IMAGE_TABLE_DEBRIS_FIRST + k] == nullptr, k == 100) << "debris " << k;
    EXPECT_STREQ(g_texture_names[IMAGE_TABLE_DEBRIS_FIRST + 100].name, "data\\image\\debris\\debris100.dds");
    // All sources are A8R8G8B8, yet the table loads two of the entries as A4R4G4B4 and one as
    // A1R5G5B5.
    EXPECT_EQ(texture_format(g_texture_handles[425]), D3DFMT_A4R4G4B4);
    EXPECT_EQ(texture_format(g_texture_handles[457]), D3DFMT_A4R4G4B4);
    EXPECT_EQ(texture_format(g_texture_handles[426]), D3DFMT_A1R5G5B5);
    EXPECT_STREQ(g_texture_names[457].name, "data\\effect\\eft\\e34.dds");
    // g_texture_names is a global that outlives the test, so the three entries these textures
    // filled are cleared.
    for (int entry : {425, 426, 457})
        g_texture_names[entry] = {};
}

// The start loads the effect list with its emitters and forgets a mesh that cannot be loaded;
// the shutdown frees the list.
TEST_F(GameInit, LoadsTheEffectDataAndShutdownFreesIt)
{
    EftDataSet effects;
    // Mesh 0 names a file that is not in the archive. List entry 0 names an .eft that is not in
    // the archive either, and entry 1 names spark, which has one start and one emitter.
    effects.meshes = {{0, "missing"}};
    effects.list = {{0, "none.eft"}, {1, "spark.eft"}};
    EftFile spark;
    spark.starts = {{0, 0}};
    spark.emitters.resize(1);
    effects.files = {{"spark.eft", spark}};
    init(with_effects(game_files(), effects));
    ASSERT_NE(eft_list_entry(1), nullptr);
    EXPECT_EQ(eft_list_entry(1)->defs.size(), 1u);
    EXPECT_TRUE(eft_list_entry(0)->defs.empty()) << "no file: an empty effect";
    EXPECT_STREQ(g_effect_mesh_names[0], "") << "a mesh that failed to load";

    game_shutdown();
    EXPECT_EQ(eft_list_entry(1), nullptr);
    for (Model* mesh : g_effect_meshes)
        EXPECT_EQ(mesh, nullptr);
}

TEST_F(GameInit, TheSceneStepClearsTheWorldAndMakesTheNextFrameOneStep)
{
    init();
    spawn(g_pool_actor);
    spawn(g_pool_effect);
    // Callback row 13 is allocated so that the clear has something to free.
    ASSERT_NE(rq_alloc(13, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK), nullptr);
    // Each value is set away from its default so the step's resets are visible.
    g_play_state.sky_scroll[0] = 0.5f;
    g_frame_effects.cover_w = 0.0f;
    g_scene_lighting.ambient = D3DXVECTOR4(1.0f, 0.0f, 0.0f, 1.0f);
    play_scene_lighting().ambient = D3DXVECTOR4(0.0f, 1.0f, 0.0f, 1.0f);
    g_menu_open = MENU_OPEN_CAMP;
    g_skip_step = 0;

    // With both flags set, the step returns 0 and clears the flags. It also empties the pools and
    // row 13, resets the sky scroll and both lighting copies, sets the cover values and closes the
    // menu.
    g_scene_pending = SCENE_PENDING_CLEAR | SCENE_PENDING_ENTER;
    EXPECT_EQ(game_scene_step(), 0);
    EXPECT_EQ(g_scene_pending, 0u);
    EXPECT_EQ(g_pool_actor.count + g_pool_effect.count, 0);
    EXPECT_EQ(g_rq_rows[13].used, 0u);
    EXPECT_EQ(g_play_state.sky_scroll[0], 0.0f);
    EXPECT_EQ(g_frame_effects.cover_mode, 0.0125f);
    EXPECT_EQ(g_frame_effects.cover_w, 0.4f);
    EXPECT_EQ(std::memcmp(&play_scene_lighting(), &g_scene_lighting_defaults, sizeof(SceneLighting)), 0);
    EXPECT_EQ(std::memcmp(&g_scene_lighting, &g_scene_lighting_defaults, sizeof(SceneLighting)), 0);
    EXPECT_EQ(g_menu_open, 0u);
    EXPECT_EQ(g_skip_step, 1);

    // The next frame is then a single step of 1.0.
    EXPECT_TRUE(timer_frame());
    EXPECT_TRUE(timer_next_tick());
    EXPECT_EQ(g_frame_step, 1.0f);
    EXPECT_FALSE(timer_next_tick());

    // Entering alone also takes the frame's one step; with nothing pending nothing happens.
    g_scene_pending = SCENE_PENDING_ENTER;
    // Entering alone needs a requested scene, and the title is always listed.
    g_play_state.requested_scene_id = g_title_scene;
    spawn(g_pool_actor);
    game_scene_step();
    EXPECT_EQ(g_scene_pending, 0u);
    EXPECT_EQ(g_skip_step, 1);
    EXPECT_EQ(g_pool_actor.count, 1) << "entering does not clear the world";
    // With nothing pending, the step leaves g_skip_step at 0.
    g_skip_step = 0;
    game_scene_step();
    EXPECT_EQ(g_skip_step, 0);
}

} // namespace
