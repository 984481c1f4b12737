#include "object/wnd/go_wnddemo.h"

#include "core/sys.h"
#include "demo_files.h"
#include "doubles/work_block_scope.h"
#include "game/g_fade.h"
#include "game/g_game.h"
#include "game/g_leaderboards.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/g_ta.h"
#include "game/sound_fixture.h"
#include "game/tick_fixture.h"
#include "lib/dds_writer.h"
#include "lib/packed_writer.h"
#include "lib/qmo_writer.h"
#include "lib/sound_table_writer.h"
#include "lib/table_writer.h"
#include "lib/wav_writer.h"
#include "object/go_script_cmd_picture.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndzzz.h"
#include "object/wnd/go_wndzzz_local.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/impl/test_seams.h"
#include "platform/steam_api.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr const char* k_title_picture = "data\\image\\title_000.dds";
constexpr std::int32_t k_title_scene = 1;
constexpr std::int32_t k_white_scene = 2; // "s_00\s_0000\"
constexpr std::int32_t k_first_map = 3;   // "s_11\s_1112\"
constexpr std::int32_t k_effect = 40;     // a looping effect that survives scene changes
constexpr std::uint32_t k_scene_colour = 0x123456;

// The archive of a test: the renderer's shaders, the scene list of these scenes, the title
// picture and one looping effect that is kept over scene changes.
void write_archive(const std::filesystem::path& folder, const std::vector<SceneListRecord>& scenes)
{
    std::vector<ArchiveSource> files = cached_demo_shader_files();
    files.push_back({SCN_SCENE_LIST_PATH, packed_build(scene_list_build(scenes))});
    const DdsPixels picture = dds_solid(16, 16, 0xFF808080);
    files.push_back({k_title_picture, dds_build(DdsFormat::A4R4G4B4, std::span(&picture, 1))});
    SoundTableWriter table;
    table.Effect({.id = k_effect, .name = "hum", .loop = true, .keep = true});
    files.push_back({SOUND_EFFECT_TABLE_PATH, table.Bytes()});
    const WavFormat mono{1, 22050, 16};
    files.push_back({"data\\wave\\effect\\hum.wav", wav_build_pcm(mono, wav_tone(mono, 2205, 440.0))});
    ASSERT_TRUE(archive_write_set(folder, files, {}));
}

// The posted commands of the music streams; a new game's status may post its level-up sounds.
std::vector<AudioCommand> music_commands()
{
    std::vector<AudioCommand> music = posted_commands();
    std::erase_if(music, [](const AudioCommand& command) {
        return command.type < AUDIO_CMD_STREAM_START || command.type > AUDIO_CMD_STREAM_FADE;
    });
    return music;
}

ArrivalRecord stale_arrival()
{
    ArrivalRecord arrival{{1.0f, 2.0f, 3.0f}, 0.5f, 4, {}};
    std::strcpy(arrival.tag, "load");
    return arrival;
}

bool is_empty(const ArrivalRecord& arrival)
{
    static const ArrivalRecord empty{};
    return std::memcmp(&arrival, &empty, sizeof empty) == 0;
}

// The references the resource manager counts on the texture of the name, this look-up's own
// taken off again.
std::int32_t texture_references(const char* name)
{
    ResrcLoadParams params;
    params.texture = {1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED};
    const ResourceHandle handle = ResrcMgr::Load(name, params, RESRC_POOL_TEXTURE, 0);
    const ResourceRecord* record = ResrcMgr::Get(handle);
    if (!record) return -1;
    const std::int32_t references = record->refcount - 1;
    ResrcMgr::Release(RESRC_POOL_TEXTURE, record->object);
    return references;
}

// The title window on the tick's device with the resource manager and the audio manager over a
// loopback device, on a scene list of the logo, the title, the white-fade scene and the first
// map; a second archive has no first map.
class TitleTest : public TickTest {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<TempFolder>();
        write_archive(s_folder->path(), {{"demo6\\", "Logo"},
                                         {"title\\", "Title"},
                                         {"s_00\\s_0000\\", "Prologue"},
                                         {"s_11\\s_1112\\", "Map"}});
        s_without_first_map = std::make_unique<TempFolder>();
        write_archive(s_without_first_map->path(),
                      {{"demo6\\", "Logo"}, {"title\\", "Title"}, {"s_00\\s_0000\\", "Prologue"}});
        vfs::Startup((s_folder->windows() + "\\").c_str());
    }
    static void TearDownTestSuite()
    {
        s_without_first_map.reset();
        TickTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        TickTest::SetUp();
        ResrcMgr::Initialize(RESRC_RESERVE[0], RESRC_RESERVE[1]);
        // The title's scenery is a loose model beside the program's working folder.
        model_register_loader();
        std::filesystem::current_path(m_disk.path());
        ASSERT_TRUE(
            qmo_write_file(m_disk.path() / "data" / "map" / "s_00" / "s_0000" / "s_0000.qmo", qmo_box()));
        sound_effects_start(m_saved_play_effect);
        m_work_block.emplace(m_block);
        scn_data_load_scene_list();
        ASSERT_EQ(g_scene_list.size(), 4u);
        g_title_scene = k_title_scene;
        g_title_demo_active = 0;
        g_title_page = TITLE_PAGE_MAIN;
        g_title_view_only = 0;
        g_title_easy = g_title_very_easy = g_title_inferno = 0;
        g_title_game_difficulty = 0;
        g_title_cursor_index = 0;
        g_time_attack_mode = 0;
        g_scene_pending = 0;
        g_scene_change_busy = 0;
        fade_set_colors(k_scene_colour, k_scene_colour);
        g_fade.rate = 0.05f;
    }

    void TearDown() override
    {
        obj_destroy_all();
        sound_effects_stop(m_saved_play_effect);
        ResrcMgr::Shutdown();
        resrc_set_loader(RESRC_POOL_MODEL, {nullptr, nullptr});
        scn_data_free();
        m_work_block.reset();
        vfs_close_all();
        vfs::Startup((s_folder->windows() + "\\").c_str());
        g_title_demo_active = 0;
        g_title_page = TITLE_PAGE_MAIN;
        g_title_records_shown = g_title_leaderboard_shown = 0;
        g_title_records_alpha = g_title_leaderboard_alpha = 0.0f;
        g_time_attack_mode = 0;
        g_scene_pending = 0;
        g_scene_change_busy = 0;
        TickTest::TearDown();
    }

    static void use_list_without_first_map()
    {
        vfs_close_all();
        vfs::Startup((s_without_first_map->windows() + "\\").c_str());
        scn_data_load_scene_list();
        ASSERT_EQ(g_scene_list.size(), 3u);
    }

    static GoWndDemo& make_window()
    {
        GoWndDemo* window = obj_create<GoWndDemo>(g_pool_wnddemo);
        EXPECT_NE(window, nullptr);
        return *window;
    }
    static GoWndDemo& make_title()
    {
        GoWndDemo& window = make_window();
        window.InitTitle();
        return window;
    }

    inline static std::unique_ptr<TempFolder> s_without_first_map;
    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 16); // unpacks the scene list
    std::optional<WorkBlockScope> m_work_block;
    std::uint8_t m_saved_play_effect = 0;
    WorkingDirectoryGuard m_directory;
    TempFolder m_disk;
};

} // namespace

// ---- Construction ---------------------------------------------------------------------------------

// The window marks the title or demo as running, fades every sound group out, even those kept over
// scene changes, and starts with both title overlays hidden; deleting it clears the mark.
TEST_F(TitleTest, ConstructionMarksTheTitleAndFadesEverySoundGroup)
{
    sound_play(k_effect, 1024);
    dsound_seam_advance_ms(AUDIO_THREAD_PERIOD_MS);
    audio_thread_pass();
    SoundVoice& voice = audio_group(k_effect)->voices[0];
    ASSERT_EQ(voice.state.load(), VOICE_STARTED);
    g_title_records_shown = g_title_leaderboard_shown = 1;
    g_title_records_alpha = g_title_leaderboard_alpha = 0.5f;

    GoWndDemo& window = make_window();
    EXPECT_EQ(window.GetClassCode(), GO_CLASS_WNDDEMO);
    EXPECT_EQ(window.object_id >> 24, GO_CLASS_WNDDEMO);
    EXPECT_EQ(window.mode, WNDDEMO_TITLE);
    EXPECT_EQ(window.leaving, 0);
    EXPECT_EQ(window.next_scene, 0);
    EXPECT_EQ(window.title_picture, nullptr);
    EXPECT_EQ(g_title_demo_active, 1);
    EXPECT_EQ(g_play_state.title_demo, 1);
    EXPECT_EQ(g_title_records_shown, 0);
    EXPECT_EQ(g_title_leaderboard_shown, 0);
    EXPECT_EQ(g_title_records_alpha, 0.0f);
    EXPECT_EQ(g_title_leaderboard_alpha, 0.0f);
    EXPECT_EQ(voice.target.load(), 0) << "fading out";
    EXPECT_TRUE(voice.stop_at_fade_end.load());

    obj_destroy_all();
    EXPECT_EQ(g_title_demo_active, 0);
}

// ---- The title's set-up ---------------------------------------------------------------------------

// The title goes on to the first map when the list has it; its picture is held while it lives.
TEST_F(TitleTest, InitTitleLeadsToTheFirstMapAndHoldsThePicture)
{
    GoWndDemo& title = make_title();
    EXPECT_EQ(title.mode, WNDDEMO_TITLE);
    EXPECT_EQ(title.next_scene, k_first_map);
    ASSERT_NE(title.title_picture, nullptr);
    EXPECT_EQ(texture_references(k_title_picture), 1);
    EXPECT_EQ(title.extra_difficulties, 0) << "no marker beside the test program";

    obj_destroy_all();
    EXPECT_EQ(texture_references(k_title_picture), 0) << "released with the window";
}

// Without the first map in the list the next scene stays what it was; so does an unknown path.
TEST_F(TitleTest, AMissingSceneLeavesTheNextSceneUnchanged)
{
    use_list_without_first_map();
    GoWndDemo& title = make_window();
    title.next_scene = k_white_scene;
    title.InitTitle();
    EXPECT_EQ(title.next_scene, k_white_scene);
    title.SetNextScene("s_99\\s_9999\\");
    EXPECT_EQ(title.next_scene, k_white_scene);
    title.SetNextScene("TITLE/");
    EXPECT_EQ(title.next_scene, k_title_scene) << "the list's path rules";
}

// Back from a time attack the arena list opens again with time attack on and the story variants
// cleared; any other page starts over at the main menu and touches nothing else.
TEST_F(TitleTest, InitTitleReopensTheArenaListAfterATimeAttack)
{
    const auto set_before = [&](std::uint8_t page) {
        g_title_page = page;
        g_title_view_only = 1;
        g_title_easy = g_title_very_easy = 1;
        g_title_leaderboard_shown = 0;
        g_title_cursor_index = 5;
        g_time_attack_mode = 0;
        play_flag(GF_EASY) = play_flag(GF_VERY_EASY) = play_flag(GF_INFERNO) = 1;
    };

    set_before(TITLE_PAGE_ARENA_AGAIN);
    make_title();
    EXPECT_EQ(g_title_page, TITLE_PAGE_ARENA);
    EXPECT_EQ(g_title_view_only, 0);
    EXPECT_EQ(g_title_easy, 0);
    EXPECT_EQ(g_title_very_easy, 0);
    EXPECT_EQ(g_title_leaderboard_shown, 1);
    EXPECT_EQ(g_title_cursor_index, 2);
    EXPECT_EQ(g_time_attack_mode, 1);
    EXPECT_EQ(play_flag(GF_EASY), 0);
    EXPECT_EQ(play_flag(GF_VERY_EASY), 0);
    EXPECT_EQ(play_flag(GF_INFERNO), 0);

    for (const std::uint8_t page : {TITLE_PAGE_MAIN, TITLE_PAGE_DIFFICULTY, TITLE_PAGE_ARENA}) {
        SCOPED_TRACE(page);
        obj_destroy_all();
        set_before(page);
        make_title();
        EXPECT_EQ(g_title_page, TITLE_PAGE_MAIN);
        EXPECT_EQ(g_title_view_only, 1);
        EXPECT_EQ(g_title_easy, 1);
        EXPECT_EQ(g_title_cursor_index, 5);
        EXPECT_EQ(g_time_attack_mode, 0);
        EXPECT_EQ(play_flag(GF_INFERNO), 1);
    }
}

// The marker file beside the program (not in the working folder) offers the extra difficulties.
TEST_F(TitleTest, TheMarkerBesideTheProgramOffersTheExtraDifficulties)
{
    // The program as if installed elsewhere: a marker beside the test program itself would be
    // seen by the other title tests running at the same time.
    TempFolder install;
    std::filesystem::create_directories(install.path() / "Release");
    write_host_file(install.path() / "Release" / "data.no", "");
    seam_set_module_path(install.host("kro_win"));
    GoWndDemo& title = make_title();
    seam_set_module_path("");
    EXPECT_EQ(title.extra_difficulties, 1);
}

// ---- The movie scenes -----------------------------------------------------------------------------

// A movie that cannot be opened (movie 2 is nowhere beside the test program): the window stays
// covered, hands the next scene to the fade and dies; the fade's next step requests that scene.
TEST_F(TitleTest, InitDemoHandsOverToTheNextSceneAtOnce)
{
    g_play_state.status.hp = 1.0f;
    g_fade.arrival = stale_arrival();
    GoWndDemo& demo = make_window();
    demo.InitDemo("title\\", 2);
    EXPECT_EQ(demo.mode, WNDDEMO_MOVIE);
    EXPECT_EQ(demo.movie, 2);
    EXPECT_EQ(demo.next_scene, k_title_scene);
    EXPECT_EQ(g_fade.value, 1.0f);
    EXPECT_EQ(g_fade.target, 1.0f);
    EXPECT_EQ(g_fade.pending_scene, k_title_scene);
    EXPECT_TRUE(is_empty(g_fade.arrival));
    EXPECT_NE(demo.flags & GO_FLAG_DEAD, 0);

    fade_update();
    EXPECT_EQ(g_fade.pending_scene, 0);
    EXPECT_EQ(g_play_state.requested_scene_id, k_title_scene);
}

// ---- Leaving and starting -------------------------------------------------------------------------

// Leaving fades from clear to the next scene with an empty arrival, white only toward the
// prologue's scene; a second call changes nothing.
TEST_F(TitleTest, LeaveTitleFadesOnceWhiteOnlyTowardThePrologue)
{
    const struct {
        std::int32_t next_scene;
        std::uint32_t color;
        std::uint32_t second_color;
    } cases[] = {
        {k_white_scene, 0xFFFFFF, 0},
        {k_first_map, k_scene_colour, k_scene_colour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next_scene);
        obj_destroy_all();
        fade_set_colors(k_scene_colour, k_scene_colour);
        g_fade.value = 0.5f;
        g_fade.arrival = stale_arrival();
        GoWndDemo& title = make_title();
        title.next_scene = c.next_scene;
        title.LeaveTitle();
        EXPECT_EQ(title.leaving, 1);
        EXPECT_EQ(g_fade.value, 0.0f);
        EXPECT_EQ(g_fade.target, 1.0f);
        EXPECT_EQ(g_fade.pending_scene, c.next_scene);
        EXPECT_TRUE(is_empty(g_fade.arrival));
        EXPECT_EQ(g_fade.color, c.color);
        EXPECT_EQ(g_fade.second_color, c.second_color);

        const FadeState before = g_fade;
        g_fade.value = 0.25f;
        title.next_scene = k_title_scene;
        title.LeaveTitle();
        EXPECT_EQ(g_fade.value, 0.25f);
        EXPECT_EQ(g_fade.pending_scene, before.pending_scene);
        EXPECT_EQ(g_fade.color, before.color);
    }
}

// A new game from the title: the new-game play state from the title's choices, the title left
// once toward its next scene, and the music fading out over 1.5 s.
TEST_F(TitleTest, StartGameBuildsTheNewGameLeavesAndFadesTheMusic)
{
    GoWndDemo& title = make_title();
    title.next_scene = k_white_scene;
    g_title_game_difficulty = 1;
    g_play_state.status.hp = 0.0f;
    ASSERT_TRUE(music_commands().empty());

    title_start_game();
    EXPECT_EQ(g_play_state.new_game, 1);
    EXPECT_EQ(play_flag(GF_DIFFICULTY), 1);
    EXPECT_EQ(g_play_state.status.hp, g_play_state.status.max_hp);
    EXPECT_EQ(title.leaving, 1);
    EXPECT_EQ(g_fade.value, 0.0f);
    EXPECT_EQ(g_fade.target, 1.0f);
    EXPECT_EQ(g_fade.pending_scene, k_white_scene);
    EXPECT_EQ(g_fade.color, 0xFFFFFFu);

    const std::vector<AudioCommand> posted = music_commands();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, AUDIO_CMD_STREAM_FADE);
    EXPECT_EQ(posted[0].param1, 0);
    EXPECT_EQ(posted[0].param2, 1500);
    EXPECT_EQ(posted[1].type, AUDIO_CMD_STREAM_STOP);
    EXPECT_EQ(posted[1].delay, 1500u);
}

// Without a title window the game still starts and the music fades, but no fade is begun.
TEST_F(TitleTest, StartGameWithoutATitleLeavesTheFadeAlone)
{
    g_fade.value = 0.0f;
    g_fade.target = 0.0f;
    title_start_game();
    EXPECT_EQ(g_play_state.new_game, 1);
    EXPECT_EQ(g_fade.target, 0.0f);
    EXPECT_EQ(g_fade.pending_scene, 0);
    const std::vector<AudioCommand> posted = music_commands();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().type, AUDIO_CMD_STREAM_STOP);
    EXPECT_EQ(posted.back().delay, 1500u);
}

// ---- The store's overlay and the script pictures ----------------------------------------------------

// Opening the title gives back the eight pictures the event scripts kept.
TEST_F(TitleTest, InitTitleGivesBackTheScriptPictures)
{
    for (int slot : {0, 7})
        g_script_pictures[slot] = tex_load_by_name(k_title_picture, 1, D3DFMT_R5G6B5, 0, nullptr);
    ASSERT_EQ(texture_references(k_title_picture), 2);
    make_title();
    for (IDirect3DTexture8* picture : g_script_pictures)
        EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(texture_references(k_title_picture), 1) << "the title's own picture";
}

// ---- The story road ---------------------------------------------------------------------------------

namespace {

// One whole tick of the title with the screen uncovered; the menu it opened, if any.
GoWndDialog* title_tick(GoWndDemo& title)
{
    g_whole_tick = 1;
    g_draw_frame = 0;
    title.Update();
    return g_pool_wnddialog.count > 0 ? static_cast<GoWndDialog*>(g_pool_wnddialog.active[0]) : nullptr;
}

std::vector<std::string> rows(const GoWndDialog& dialog)
{
    std::vector<std::string> labels;
    for (std::int32_t i = 1; i < dialog.count; ++i)
        labels.emplace_back(dialog.items[i].label);
    return labels;
}

void close_menus()
{
    for (std::int32_t i = 0; i < g_pool_wnddialog.count; ++i)
        go_kill(*static_cast<GoBase*>(g_pool_wnddialog.active[i]));
    obj_sweep_dead();
}

// The row's callback run as the list does when the row is chosen; the list then goes.
void choose(GoWndDialog& menu, const char* label)
{
    for (std::int32_t i = 1; i < menu.count; ++i)
        if (std::strcmp(menu.items[i].label, label) == 0) menu.RunItem(i);
    go_kill(menu);
    obj_sweep_dead();
}

} // namespace

// The overlay counts only when the store is open and reports it enabled. With it the main menu
// offers "Achievements" in the place after "Time Attack"'s and is raised after a clear; the row
// takes the store's page and remembers its place, and the options row counts it.
TEST_F(TitleTest, TheStoreOverlayShapesTheMainMenu)
{
    TempFolder store;
    seam_set_store_folder(store.host());
    EXPECT_FALSE(title_overlay_enabled()) << "store closed";
    ASSERT_TRUE(SteamAPI_Init());
    const std::vector<std::string> plain = {"New Game", "Load Game", "Options", "Exit"};
    const std::vector<std::string> with_overlay = {"New Game", "Load Game", "Achievements", "Options",
                                                   "Exit"};
    const std::vector<std::string> cleared = {"New Game", "Load Game", "Time Attack", "Options", "Exit"};
    const std::vector<std::string> cleared_with_overlay = {"New Game",     "Load Game", "Time Attack",
                                                           "Achievements", "Options",   "Exit"};
    const struct {
        bool overlay;
        std::uint8_t clears;
        const std::vector<std::string>& rows;
        float y;
        std::uint8_t options_row, achievements_row;
    } cases[] = {{false, 0, plain, 340, 2, 0},
                 {false, 1, cleared, 340, 3, 0},
                 {true, 0, with_overlay, 340, 3, 2},
                 {true, 1, cleared_with_overlay, 328, 4, 3},
                 {true, 3, cleared_with_overlay, 328, 4, 3}};
    const std::uint8_t saved_clears = g_game_clear_flag;
    int overlay_cases = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overlay << " " << int(c.clears));
        seam_set_overlay_enabled(c.overlay);
        g_game_clear_flag = c.clears;
        EXPECT_EQ(title_overlay_enabled(), c.overlay);
        EXPECT_EQ(title_options_row(), c.options_row);
        GoWndDemo& title = make_title();
        g_title_page = TITLE_PAGE_MAIN;
        GoWndDialog* menu = title_tick(title);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(rows(*menu), c.rows);
        EXPECT_EQ(menu->position.y, c.y);
        if (c.overlay) {
            choose(*menu, "Achievements");
            EXPECT_EQ(g_title_cursor_index, c.achievements_row);
            ++overlay_cases;
        }
        close_menus();
        obj_destroy_all();
    }
    g_game_clear_flag = saved_clears;
    EXPECT_EQ(seam_overlay_calls(), std::vector<StoreOverlayCall>(overlay_cases, {"Achievements", 0}));
    SteamAPI_Shutdown();
    seam_set_store_folder("");
    EXPECT_FALSE(title_overlay_enabled());
}

// The main menu and the difficulty list are bare lists whose rows, place and cursor follow the
// clears, the marker beside the program and the remembered choices.
TEST_F(TitleTest, TheMenusOfferTheirRowsByTheClearsAndTheMarker)
{
    struct Case {
        const char* name;
        std::uint8_t page;
        std::uint8_t clears, nightmare_clear, extra;
        std::uint8_t cursor_memory; // the main row or the level
        std::vector<std::string> rows;
        float y;
        std::int32_t cursor;
    };
    const Case cases[] = {
        {"main menu", TITLE_PAGE_MAIN, 0, 0, 0, 1, {"New Game", "Load Game", "Options", "Exit"}, 340.0f, 2},
        {"first difficulties", TITLE_PAGE_DIFFICULTY, 0, 0, 0, 0, {"Easy", "Normal", "Cancel"}, 340.0f, 1},
        {"after a Normal clear",
         TITLE_PAGE_DIFFICULTY,
         1,
         0,
         0,
         1,
         {"Easy", "Normal", "Hard", "Cancel"},
         340.0f,
         2},
        {"with the marker",
         TITLE_PAGE_DIFFICULTY,
         0,
         0,
         1,
         0,
         {"Very Easy", "Easy", "Normal", "Cancel"},
         340.0f,
         1},
        {"every difficulty",
         TITLE_PAGE_DIFFICULTY,
         3,
         1,
         1,
         2,
         {"Very Easy", "Easy", "Normal", "Hard", "Nightmare", "Inferno", "Cancel"},
         300.0f,
         3},
        {"a nightmare byte past its range",
         TITLE_PAGE_DIFFICULTY,
         3,
         9,
         1,
         0,
         {"Very Easy", "Easy", "Normal", "Hard", "Nightmare", "Cancel"},
         300.0f,
         1},
    };
    const std::uint8_t saved_clears = g_game_clear_flag;
    const std::uint8_t saved_nightmare = g_game_clear_flag_nightmare;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoWndDemo& title = make_title();
        title.extra_difficulties = c.extra;
        g_game_clear_flag = c.clears;
        g_game_clear_flag_nightmare = c.nightmare_clear;
        g_title_page = c.page;
        g_title_cursor_index = g_title_game_difficulty = c.cursor_memory;
        GoWndDialog* menu = title_tick(title);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(rows(*menu), c.rows);
        EXPECT_EQ(menu->no_box, 1);
        EXPECT_EQ(menu->typewriter_sound, 0);
        EXPECT_EQ(menu->position.x, 320.0f);
        EXPECT_EQ(menu->position.y, c.y);
        EXPECT_EQ(menu->cursor, c.cursor);
        EXPECT_EQ(menu->cancel_item, c.page == TITLE_PAGE_MAIN ? -1 : menu->count - 1);
        EXPECT_EQ(title_tick(title), menu) << "one menu at a time";
        close_menus();
        obj_destroy_all();
    }
    g_game_clear_flag = saved_clears;
    g_game_clear_flag_nightmare = saved_nightmare;
}

// No menu is built while the screen fades, the world is paused or the camp menu is open.
TEST_F(TitleTest, NoMenuWhileTheFadeRunsThePauseHoldsOrTheCampMenuIsOpen)
{
    GoWndDemo& title = make_title();
    g_fade.value = 0.5f;
    g_fade.target = 1.0f;
    EXPECT_EQ(title_tick(title), nullptr) << "fading";
    g_fade.value = g_fade.target;
    g_paused = 1;
    EXPECT_EQ(title_tick(title), nullptr) << "paused";
    g_paused = 0;
    GoWndMain2* camp = obj_create<GoWndMain2>(g_pool_wndmain2);
    ASSERT_NE(camp, nullptr);
    EXPECT_EQ(title_tick(title), nullptr) << "camp menu open";
    go_kill(*camp);
    obj_sweep_dead();
    EXPECT_NE(title_tick(title), nullptr);
}

// "New Game" leads to the difficulty list and "Cancel" back; "Normal" starts the game and leaves
// the title once.
TEST_F(TitleTest, NewGameNormalStartsTheGameAndCancelGoesBack)
{
    GoWndDemo& title = make_title();
    g_title_cursor_index = 3;
    choose(*title_tick(title), "New Game");
    EXPECT_EQ(g_title_page, TITLE_PAGE_DIFFICULTY);
    EXPECT_EQ(g_title_cursor_index, 0);
    EXPECT_EQ(g_title_records_shown, 1);
    choose(*title_tick(title), "Cancel");
    EXPECT_EQ(g_title_page, TITLE_PAGE_MAIN);
    EXPECT_EQ(g_title_records_shown, 0);
    choose(*title_tick(title), "New Game");
    g_title_easy = 1;
    choose(*title_tick(title), "Normal");
    EXPECT_EQ(title.leaving, 1);
    EXPECT_EQ(g_fade.pending_scene, k_first_map);
    EXPECT_EQ(g_title_game_difficulty, 0);
    EXPECT_EQ(g_title_easy, 0) << "Normal has no variant";
    EXPECT_EQ(title_tick(title), nullptr) << "leaving: no more menus";
}

// The title's scenery is dropped on the third drawn frame; every drawn frame queues the picture.
TEST_F(TitleTest, TheTitleMapIsDroppedOnTheThirdDrawnFrame)
{
    GoWndDemo& title = make_title();
    ASSERT_NE(title.title_map.get(), nullptr);
    GoMesh* map = title.title_map.get();
    g_whole_tick = 0;
    g_draw_frame = 1;
    title.Update();
    title.Update();
    EXPECT_EQ(title.title_map.get(), map);
    title.Update();
    EXPECT_EQ(title.title_map.get(), nullptr);
    EXPECT_EQ(title.drawn_frames, 3);
    g_draw_frame = 0;
}

// ---- The time-attack road -----------------------------------------------------------------------

namespace {

// The title's difficulty list as it opens after the main menu's row of the label was chosen.
GoWndDialog* open_list_from(GoWndDemo& title, const char* main_row)
{
    g_title_page = TITLE_PAGE_MAIN;
    choose(*title_tick(title), main_row);
    return title_tick(title);
}

// The store open in a temporary folder with the leaderboard object, while it lives.
class OpenBoards {
public:
    OpenBoards()
    {
        seam_set_store_folder(m_store.host());
        EXPECT_TRUE(SteamAPI_Init());
        g_leaderboards = std::make_unique<CSteamLeaderboards>();
    }
    ~OpenBoards()
    {
        g_leaderboards.reset();
        SteamAPI_Shutdown();
        seam_set_store_folder("");
    }
    OpenBoards(const OpenBoards&) = delete;
    OpenBoards& operator=(const OpenBoards&) = delete;

private:
    TempFolder m_store;
};

} // namespace

// "Time Attack" is offered after a first clear; its difficulty list holds Normal, then Hard after
// two clears and Nightmare after three, never the story's variants or the boards, at y 360 with the
// cursor on level + 1.
TEST_F(TitleTest, TimeAttackOffersItsDifficultiesByTheClears)
{
    const struct {
        std::uint8_t clears;
        std::vector<std::string> rows;
    } cases[] = {
        {1, {"Normal", "Cancel"}},
        {2, {"Normal", "Hard", "Cancel"}},
        {3, {"Normal", "Hard", "Nightmare", "Cancel"}},
    };
    const std::uint8_t saved_clears = g_game_clear_flag, saved_nightmare = g_game_clear_flag_nightmare;
    OpenBoards boards;
    g_game_clear_flag = 0;
    GoWndDemo& title = make_title();
    title.extra_difficulties = 1;
    g_game_clear_flag_nightmare = 1;
    const std::vector<std::string> main_rows = rows(*title_tick(title));
    EXPECT_EQ(std::ranges::count(main_rows, "Time Attack"), 0) << "not before a clear";
    close_menus();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.clears));
        g_game_clear_flag = c.clears;
        g_title_leaderboard_shown = 0;
        g_title_view_only = 1;
        g_title_game_difficulty = 1;
        GoWndDialog* list = open_list_from(title, "Time Attack");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(g_title_page, TITLE_PAGE_DIFFICULTY);
        EXPECT_EQ(g_time_attack_mode, 1);
        EXPECT_EQ(g_title_leaderboard_shown, 1);
        EXPECT_EQ(g_title_view_only, 0);
        EXPECT_EQ(g_title_cursor_index, 2);
        EXPECT_EQ(rows(*list), c.rows);
        EXPECT_EQ(list->position.y, 360.0f);
        EXPECT_EQ(list->cursor, 2);
        close_menus();
    }
    g_game_clear_flag = saved_clears;
    g_game_clear_flag_nightmare = saved_nightmare;
}

// A time attack chosen and then cancelled back to the main menu leaves no time attack in force for
// a game loaded there: it is a story, which looks up the story's boards.
TEST_F(TitleTest, LoadGameAfterACancelledTimeAttackLoadsAStory)
{
    const std::uint8_t saved_clears = g_game_clear_flag;
    g_game_clear_flag = 1;
    GoWndDemo& title = make_title();
    choose(*open_list_from(title, "Time Attack"), "Cancel");
    ASSERT_EQ(g_title_page, TITLE_PAGE_MAIN);
    ASSERT_EQ(g_time_attack_mode, 1) << "the choice stands until the main menu's next row";
    GoWndDialog* main_menu = title_tick(title);
    ASSERT_NE(main_menu, nullptr);
    // The load screen itself stands in as an open camp menu, which the row leaves as it is.
    ASSERT_NE(obj_create<GoWndMain2>(g_pool_wndmain2), nullptr);
    choose(*main_menu, "Load Game");
    EXPECT_EQ(g_time_attack_mode, 0);
    g_game_clear_flag = saved_clears;
}

// A time-attack difficulty clears the story variants and goes to the arena page, where one arena
// window is made and no second while it lives; back from a time attack the title opens it again.
TEST_F(TitleTest, ATimeAttackDifficultyOpensOneArenaWindow)
{
    const std::uint8_t saved_clears = g_game_clear_flag;
    g_game_clear_flag = 2;
    GoWndDemo& title = make_title();
    play_flag(GF_EASY) = play_flag(GF_VERY_EASY) = play_flag(GF_INFERNO) = 1;
    g_title_easy = 1;
    choose(*open_list_from(title, "Time Attack"), "Hard");
    EXPECT_EQ(g_title_page, TITLE_PAGE_ARENA);
    EXPECT_EQ(g_title_game_difficulty, 1);
    EXPECT_EQ(g_title_easy, 0);
    EXPECT_EQ(play_flag(GF_EASY) + play_flag(GF_VERY_EASY) + play_flag(GF_INFERNO), 0);
    EXPECT_EQ(title.leaving, 0) << "no game yet";
    EXPECT_EQ(title_tick(title), nullptr) << "no list on the arena page";
    ASSERT_EQ(g_pool_wndzzz.count, 1);
    GoWndZzz* window = static_cast<GoWndZzz*>(g_pool_wndzzz.active[0]);
    title_tick(title);
    EXPECT_EQ(g_pool_wndzzz.count, 1);
    EXPECT_EQ(g_pool_wndzzz.active[0], window);
    obj_destroy_all();

    g_title_page = TITLE_PAGE_ARENA_AGAIN;
    g_title_time_attack_index = 5;
    GoWndDemo& again = make_title();
    title_tick(again);
    ASSERT_EQ(g_pool_wndzzz.count, 1);
    EXPECT_EQ(static_cast<GoWndZzz*>(g_pool_wndzzz.active[0])->cursor, 5) << "on the arena fought";
    g_game_clear_flag = saved_clears;
}

// The story list offers "View Leaderboards" only with the leaderboard object, then from the
// second y table; the row shows the boards alone, without the records.
TEST_F(TitleTest, ViewLeaderboardsIsOfferedWithTheBoardsInStoryMode)
{
    const std::uint8_t saved_clears = g_game_clear_flag;
    g_game_clear_flag = 0;
    GoWndDemo& title = make_title();
    GoWndDialog* plain = open_list_from(title, "New Game");
    EXPECT_EQ(rows(*plain), (std::vector<std::string>{"Easy", "Normal", "Cancel"}));
    EXPECT_EQ(plain->position.y, 340.0f);
    close_menus();

    OpenBoards boards;
    GoWndDialog* list = open_list_from(title, "New Game");
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"Easy", "Normal", "View Leaderboards", "Cancel"}));
    EXPECT_EQ(list->position.y, 320.0f);
    choose(*list, "View Leaderboards");
    EXPECT_EQ(g_title_page, TITLE_PAGE_ARENA);
    EXPECT_EQ(g_title_view_only, 1);
    EXPECT_EQ(g_title_leaderboard_shown, 1);
    EXPECT_EQ(g_title_records_shown, 0);
    EXPECT_EQ(g_time_attack_mode, 0);
    EXPECT_EQ(g_title_cursor_index, 2);
    g_game_clear_flag = saved_clears;
}

// The title draws the leaderboard overlay only while its alpha is above 0: the first such draw
// turns a view-only window to its boards. The records overlay lists the story list's
// difficulties with their clear times.
TEST_F(TitleTest, TheOverlaysAreDrawnByTheirAlphas)
{
    const std::uint8_t saved_clears = g_game_clear_flag;
    g_game_clear_flag = 0;
    GoWndDemo& title = make_title();
    g_title_view_only = 1;
    GoWndZzz* window = obj_create<GoWndZzz>(g_pool_wndzzz);
    ASSERT_NE(window, nullptr);
    window->Init();
    ASSERT_EQ(g_d3d_device->BeginScene(), D3D_OK);
    GoWndDemo::DrawTitle(nullptr, &title);
    EXPECT_EQ(window->mode, WNDZZZ_MODE_ARENAS) << "hidden: not drawn";
    g_title_leaderboard_shown = 1;
    GoWndDemo::DrawTitle(nullptr, &title);
    g_d3d_device->EndScene();
    EXPECT_GT(g_title_leaderboard_alpha, 0.0f);
    EXPECT_EQ(window->mode, WNDZZZ_MODE_BOARDS);
    g_title_view_only = 0;

    g_ta_story_times.entries[1].best_ms = 90000;
    LboardLines lines;
    lboard_build_ranking_lines(1.0f, lines);
    std::vector<std::string> texts;
    for (const LboardLine& line : std::span(lines.lines, static_cast<std::size_t>(lines.count)))
        texts.emplace_back(line.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"* RANKING *", "Easy", "01:30:000", "Normal", HUD_TIME_PLACEHOLDER}));
    g_ta_story_times = {};
    g_game_clear_flag = saved_clears;
}
