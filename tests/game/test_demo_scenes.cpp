#include "app/player_keys.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/sys.h"
#include "core/vfs.h"
#include "demo_files.h"
#include "doubles/work_block_scope.h"
#include "floor_reach.h"
#include "game/g_game.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_image_table.h"
#include "game/g_region.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_scene_map.h"
#include "game/g_scn_data.h"
#include "game/g_sound.h"
#include "gfx/ani_dat.h"
#include "gfx/ani_script.h"
#include "gfx/eft_new.h"
#include "lib/demo_boss4.h"
#include "lib/demo_bosses.h"
#include "lib/demo_effects.h"
#include "lib/demo_enemies.h"
#include "lib/demo_game_data.h"
#include "lib/demo_halls.h"
#include "lib/demo_images.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lib/demo_sprites.h"
#include "lib/scene_set_writer.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss2_local.h"
#include "object/go_script.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "scenegraph/data_file.h"
#include "scenegraph/model.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"
#include "temp_folder.h"
#include "tick_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

constexpr int k_marked_flag = 230;
// How far a hall of the default wall height stretches the hall model up.
constexpr float k_hall_stretch = DEMO_HALL_WALL_HEIGHT / DEMO_WALL_HEIGHT;

// A set with a scene of each kind: the unused scene 0, the title, and two maps with scripts that
// mark which of them ran, one with a title and reverb of its own.
SceneSet mixed_set()
{
    SceneSet set;
    set.scenes = {
        {.path = "s_00\\s_0000\\"},
        {.path = "title\\", .music = 2, .title = "Title"},
        {.path = "s_11\\s_1112\\",
         .music = 1,
         .reverb = 3,
         .start_script = "action 0\ncall FUNCID_FLAG_SETINT flag:230 1\n"},
        {.path = "s_11\\s_1113\\",
         .music = 3,
         .start_script = "action 0\ncall FUNCID_FLAG_SETINT flag:230 2\n",
         .title = "Cave"},
        {.path = "demo6\\", .title = "Logo"},
    };
    set.music = {{1, "field"}, {2, "title", 330.0}, {3, "cave", 110.0}};
    return set;
}

// The path the game's scene entry builds for a scene's start script, from the loaded entry.
std::string game_script_path(const SceneEntry& scene)
{
    char name[SCENE_PATH_SIZE];
    scene_script_path(scene.path, name, sizeof name);
    return std::string("data\\map\\") + scene.path + name + ".xso";
}

std::string host_file_start(const std::filesystem::path& path, std::size_t size)
{
    return read_host_file(path).substr(0, size);
}

// A scene set written into an archive and a working folder, read back by the game's own
// readers: the scene list, the archive, the script loader and the music table.
class SceneSetFiles : public TickTest {
protected:
    void SetUp() override
    {
        TickTest::SetUp();
        m_work_block.emplace(m_block);
        std::filesystem::current_path(m_work.path());
        script_install_commands();
    }
    void TearDown() override
    {
        g_scene_pending = 0;
        g_scene_change_busy = 0;
        scn_data_free();
        sound_free_tables();
        vfs_close_all();
        vfs::Startup((s_folder->windows() + "\\").c_str());
        m_work_block.reset();
        TickTest::TearDown();
    }

    // The shaders the device needs and the archive files given.
    void mount(std::vector<ArchiveSource> files)
    {
        for (ArchiveSource& shader : cached_demo_shader_files())
            files.push_back(std::move(shader));
        vfs_close_all();
        ASSERT_TRUE(archive_write_set(m_data.path(), files, {}));
        vfs::Startup((m_data.windows() + "\\").c_str());
    }
    void mount_set(const SceneSet& set)
    {
        std::vector<ArchiveSource> files;
        ASSERT_TRUE(scene_set_write(set, files, m_work.path()));
        mount(std::move(files));
        scn_data_load_scene_list();
        sound_load_bgm_table();
    }

    // The scene's start script, loaded from where scene entry loads it and run once.
    static GoScript* start(const SceneEntry& scene)
    {
        char name[SCENE_PATH_SIZE];
        scene_script_path(scene.path, name, sizeof name);
        GoScript* script = obj_create<GoScript>(g_pool_script);
        script->Load(game_script_path(scene).c_str(), name, {});
        script->Run();
        return script;
    }

    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 20);
    std::optional<WorkBlockScope> m_work_block;
    WorkingDirectoryGuard m_directory;
    TempFolder m_data;
    TempFolder m_work;
};

TEST_F(SceneSetFiles, TheListHoldsEachSceneAtItsIndexWithItsMusicAndReverb)
{
    const SceneSet set = mixed_set();
    mount_set(set);
    ASSERT_EQ(g_scene_list.size(), set.scenes.size());
    for (std::size_t i = 0; i < set.scenes.size(); ++i) {
        const SceneEntry& scene = scn_data_scene(static_cast<int>(i));
        SCOPED_TRACE(scene.path);
        EXPECT_EQ(std::size_t{scene.number}, i);
        EXPECT_EQ(scene.path, set.scenes[i].path);
        EXPECT_EQ(scene.music, set.scenes[i].music);
        EXPECT_EQ(scene.reverb, set.scenes[i].reverb);
        EXPECT_EQ(scn_data_find_scene(set.scenes[i].path.c_str()), &scene);
    }
    EXPECT_STREQ(scn_data_scene(3).text, "s_11/s_1113/: Cave");
}

TEST_F(SceneSetFiles, StartScriptsLieWhereSceneEntryLooksForThemAndOnlyThere)
{
    const SceneSet set = mixed_set();
    mount_set(set);
    for (std::size_t i = 0; i < set.scenes.size(); ++i) {
        const SceneEntry& scene = scn_data_scene(static_cast<int>(i));
        const std::string packed = game_script_path(scene) + ".z";
        EXPECT_EQ(scene_set_script_path(scene.path), game_script_path(scene));
        EXPECT_EQ(vfs_find(packed.c_str()) != nullptr, !set.scenes[i].start_script.empty()) << packed;
    }
}

TEST_F(SceneSetFiles, EachStartScriptRunsItsOwnCode)
{
    mount_set(mixed_set());
    for (int id : {2, 3}) {
        play_flag(k_marked_flag) = 0;
        GoScript* script = start(scn_data_scene(id));
        EXPECT_EQ(play_flag(k_marked_flag), id - 1) << scn_data_scene(id).path;
        EXPECT_STREQ(script->name, id == 2 ? "s_1112" : "s_1113");
    }
}

TEST_F(SceneSetFiles, TheMusicTableNamesEachPieceAndEachPieceIsAnOggFile)
{
    const SceneSet set = mixed_set();
    mount_set(set);
    ASSERT_EQ(g_bgm_count, static_cast<std::int32_t>(set.music.size()));
    for (const SceneSetMusic& music : set.music) {
        const BgmEntry* entry = std::find_if(g_bgm_table, g_bgm_table + g_bgm_count,
                                             [&](const BgmEntry& e) { return e.id == music.id; });
        ASSERT_NE(entry, g_bgm_table + g_bgm_count) << music.id;
        EXPECT_EQ(entry->name, music.name);
        const std::filesystem::path file = m_work.path() / "release" / "music" / (music.name + ".ogg");
        EXPECT_EQ(host_file_start(file, 4), "OggS") << file;
        EXPECT_THAT(read_host_file(file), HasSubstr("LOOPSTART=44100")) << "the tone loops its second half";
    }
}

TEST(SceneSetWriter, AStartScriptThatDoesNotAssembleIsRefusedWithItsLine)
{
    SceneSet set;
    set.scenes = {{.path = "s_11\\s_1112\\", .start_script = "action 0\ncall FUNCID_NO_SUCH_THING\n"}};
    try {
        scene_set_archive_files(set);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("line 2"));
    }
}

// ---- The demo data ------------------------------------------------------------------------------

class DemoScenes : public SceneSetFiles {
protected:
    void SetUp() override
    {
        SceneSetFiles::SetUp();
        mount(cached_demo_game_files());
        scn_data_load_scene_list();
        ASSERT_TRUE(cached_scene_set_write_music(m_work.path(), demo_scene_set()));
        sound_load_bgm_table();
    }

    static bool music_listed(std::uint32_t id)
    {
        return std::any_of(g_bgm_table, g_bgm_table + g_bgm_count,
                           [&](const BgmEntry& e) { return e.id == id; });
    }

    void mount_game_and_sounds()
    {
        std::vector<ArchiveSource> files = cached_demo_game_files();
        for (ArchiveSource& file : cached_demo_sound_files())
            files.push_back(std::move(file));
        mount(std::move(files));
    }

    // An effect the game starts by number: listed with its emitters, striking or not by its first
    // emitter (with a reach where it strikes), its first state living within the bounds.
    struct EffectRow {
        std::int32_t id;
        bool strikes;
        std::int32_t min_life, max_life;
    };
    static constexpr std::int32_t k_endless = std::numeric_limits<std::int32_t>::max();
    static void expect_effect_rows(std::span<const EffectRow> rows)
    {
        for (const EffectRow& row : rows) {
            SCOPED_TRACE(row.id);
            const EffectListEntry* entry = eft_list_entry(row.id);
            ASSERT_NE(entry, nullptr);
            ASSERT_FALSE(entry->defs.empty());
            EXPECT_FALSE(entry->starts.empty());
            EXPECT_EQ(entry->defs.front().attacking != 0, row.strikes);
            if (row.strikes) {
                EXPECT_GT(entry->defs.front().attack_radius, 0.0f);
            }
            EXPECT_GE(entry->states.front().life, row.min_life);
            EXPECT_LE(entry->states.front().life, row.max_life);
        }
    }

    // Each sound of the effect table a 3-D one where asked, with its WAV file.
    static void expect_sound_files(std::span<const int> ids, bool three_d)
    {
        for (const int id : ids) {
            SCOPED_TRACE(id);
            const SoundGroupDef& sound = g_sound_table[id];
            if (three_d) {
                EXPECT_EQ(sound.buffer_flags, SOUND_BUFFER_3D);
            }
            const std::string wav = std::string("data\\wave\\effect\\") + sound.wav_path + ".wav";
            EXPECT_NE(vfs_find(wav.c_str()), nullptr) << wav;
        }
    }
};

TEST_F(DemoScenes, TheLogoTitleAndBothMapsAreListedWithTheirScriptsAndMusic)
{
    const struct {
        const char* path;
        int id;
        bool has_script;
    } scenes[] = {
        {"demo6\\", DEMO_LOGO_SCENE, false},
        {"title\\", DEMO_TITLE_SCENE, false},
        {"s_11\\s_1112\\", DEMO_FIRST_MAP_SCENE, true},
        {"s_10\\s_1010\\", DEMO_SECOND_MAP_SCENE, true},
    };
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.path);
        const SceneEntry* scene = scn_data_find_scene(s.path);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene, &scn_data_scene(s.id));
        EXPECT_EQ(scene->number, s.id);
        EXPECT_EQ(vfs_find((game_script_path(*scene) + ".z").c_str()) != nullptr, s.has_script);
        if (s.id != DEMO_LOGO_SCENE) {
            EXPECT_NE(scene->music, 0);
            EXPECT_TRUE(music_listed(scene->music));
        }
    }
    for (std::size_t i = 0; i < g_scene_list.size(); ++i)
        EXPECT_EQ(std::size_t{g_scene_list[i].number}, i) << "a scene's number is its index";
    EXPECT_EQ(std::uint32_t{scn_data_scene(DEMO_TITLE_SCENE).music}, DEMO_TITLE_MUSIC);
    EXPECT_NE(std::uint32_t{scn_data_scene(DEMO_FIRST_MAP_SCENE).music}, DEMO_TITLE_MUSIC)
        << "the title has its own";
    EXPECT_TRUE(music_listed(DEMO_GAMEOVER_MUSIC)) << "the game over plays it";
}

// The maps' start scripts with what their map files need: the hero's sprites, the cast table,
// the resource manager and the regions.
class DemoMaps : public DemoScenes {
protected:
    void SetUp() override
    {
        DemoScenes::SetUp();
        std::vector<ArchiveSource> files = cached_demo_game_files();
        for (ArchiveSource& file : cached_demo_sprite_files())
            files.push_back(std::move(file));
        mount(std::move(files));
        scn_data_load_tables();
        scn_data_load_scene_list();
        ASSERT_EQ(ResrcMgr::Initialize(RESRC_RESERVE[0], RESRC_RESERVE[1]), S_OK);
        model_register_loader();
        regions_alloc();
    }
    void TearDown() override
    {
        obj_destroy_all();
        regions_free();
        ani_dat_release_script_sets();
        ani_dat_release_all_images();
        ResrcMgr::Shutdown();
        resrc_set_loader(RESRC_POOL_MODEL, {nullptr, nullptr});
        DemoScenes::TearDown();
    }

    // What a scene change clears before the next map's start script runs: the objects and regions.
    static void clear_map()
    {
        obj_destroy_all();
        regions_free();
        regions_alloc();
        g_scene_change_busy = 0;
    }

    // The scene's start script, its error text reported as a failure.
    GoScript* start_map(int scene_id)
    {
        g_play_state.scene_id = scene_id;
        try {
            return start(scn_data_scene(scene_id));
        } catch (const RuntimeError& error) {
            ADD_FAILURE() << error.text;
            return nullptr;
        }
    }

    // A challenge hall entered with its fight's flag left at 2: its start script opens no
    // challenge and its "watch" waits for one; its model stands at its place. The map's hall
    // model, or null where the map did not start.
    const GoMesh* start_challenge_hall(int scene, int flag, const MapVec& origin)
    {
        clear_map();
        play_flag(flag) = 2;
        if (start_map(scene) == nullptr) return nullptr;
        const auto* model = static_cast<const GoMesh*>(g_pool_mesh.active[0]);
        EXPECT_EQ(model->position, D3DXVECTOR3(origin[0], origin[1], origin[2]));
        EXPECT_EQ(play_flag(flag), 0) << "no challenge yet";
        EXPECT_NE(script_find_running("watch"), nullptr);
        return model;
    }
};

// The first map loads its room, marks its entry, tours the camera over the ramp and back, and
// goes on to the second map only once its flag is set; the second loads its own room.
TEST_F(DemoMaps, TheFirstMapLoadsItsRoomToursTheCameraAndGoesOnOnlyWhenItsFlagIsSet)
{
    ASSERT_NE(start_map(DEMO_FIRST_MAP_SCENE), nullptr);
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), 1);
    EXPECT_EQ(g_pool_mesh.count, 7)
        << "the room, the bucket, the save point, the pillar, the platform and the "
           "ledge's gate with its seal";
    EXPECT_EQ(g_pool_skybox.count, 1);
    EXPECT_EQ(g_pool_xx.count, 8 + static_cast<std::int32_t>(std::size(DEMO_PICKUP_ITEMS)))
        << "the save point and its light, the lens flare, two glows, the motes, the platform's shadow, the "
           "ladder and the pick-ups thrown beside the arrival";
    ASSERT_NE(g_player, nullptr) << "placed from its cast record";
    EXPECT_NEAR(g_player->world._41, DEMO_ARRIVAL[0], 1e-4f);
    EXPECT_EQ(g_player->ground_height, 0.0f) << "on the floor below its arrival point";
    EXPECT_NEAR(g_player->world._43, DEMO_ARRIVAL[2], 1e-4f);
    EXPECT_EQ(g_region_cameras.count, 2);
    EXPECT_EQ(g_region_fogs.count, 2) << "the default fog and the ledge's";
    EXPECT_EQ(g_region_entries.count, 2) << "the doorway and the ledge's gate";
    EXPECT_EQ(g_region_camera.forced_index, 1) << "the tour starts over the ramp";

    int ticks = 0;
    for (; ticks < 200 && g_region_camera.forced_index == 1; ++ticks)
        step();
    EXPECT_NE(g_region_camera.forced_index, 1) << "and comes back";
    EXPECT_GE(ticks, 59) << "after a while over the ramp";
    for (int tick = 0; tick < 10; ++tick)
        step();
    EXPECT_EQ(g_play_state.requested_scene_id, 0) << "no change on its own";

    play_flag(DEMO_NEXT_MAP_FLAG) = 1;
    step();
    EXPECT_EQ(g_play_state.requested_scene_id, DEMO_SECOND_MAP_SCENE);
    EXPECT_EQ(play_flag(DEMO_NEXT_MAP_FLAG), 0) << "cleared as it goes on";
    clear_map(); // as the change does before the second map's script runs
    ASSERT_NE(start_map(DEMO_SECOND_MAP_SCENE), nullptr);
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), 2);
    EXPECT_EQ(g_pool_mesh.count, 8)
        << "the room's five without the gate, the pool, the mirror mesh and the stone step";
}

// The second map's pool is water on the floor (its set B makes the water mode 1), and the
// villager it creates patrols from the west of it to the east, through it.
TEST_F(DemoMaps, TheSecondMapHasItsPoolAndAVillagerWhosePatrolCrossesIt)
{
    ASSERT_NE(start_map(DEMO_SECOND_MAP_SCENE), nullptr);
    EXPECT_EQ(g_play_state.water_mode, 1);
    HitSegment probe;
    const D3DXVECTOR3 centre(DEMO_POOL_CENTRE[0], 0.0f, DEMO_POOL_CENTRE[2]);
    hit_segment_query_init(centre - D3DXVECTOR3(0.0f, 0.25f, 0.0f), {0.0f, 50.0f, 0.0f}, probe);
    ASSERT_TRUE(hit_segment_meshes_b(probe));
    EXPECT_NEAR(probe.hit_point.y, DEMO_POOL_DEPTH, 1e-4f);
    HitSegment floor;
    hit_segment_query_init(centre + D3DXVECTOR3(0.0f, 1.0f, 0.0f), {0.0f, -2.0f, 0.0f}, floor);
    ASSERT_TRUE(hit_segment_meshes_c(floor));
    EXPECT_NEAR(floor.hit_point.y, 0.0f, 1e-4f) << "walked through to the room's floor";

    GoActor* wader = nullptr;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i)
        if (auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]); actor->key == DEMO_WADER_KEY)
            wader = actor;
    ASSERT_NE(wader, nullptr);
    EXPECT_EQ(wader->cast, DEMO_WADER_CAST);
    EXPECT_TRUE(wader->cast_flags & ACTOR_CAST_WANDERS);
    const float west = DEMO_POOL_CENTRE[0] - DEMO_POOL_HALF, east = DEMO_POOL_CENTRE[0] + DEMO_POOL_HALF;
    EXPECT_LT(wader->waypoints[0].x, west);
    EXPECT_GT(wader->waypoints[1].x, east);
    for (const D3DXVECTOR3& end : {wader->waypoints[0], wader->waypoints[1]})
        EXPECT_LT(std::fabs(end.z - DEMO_POOL_CENTRE[2]), DEMO_POOL_HALF);

    // In the pool it wades; on the shore round it the water is left behind, with wet feet.
    wader->world._41 = DEMO_POOL_CENTRE[0];
    for (int tick = 0; tick < 20; ++tick)
        step();
    EXPECT_TRUE(wader->wading);
    EXPECT_NEAR(wader->water_height, DEMO_POOL_DEPTH, 1e-4f);
    wader->world._41 = DEMO_POOL_CENTRE[0] + DEMO_POOL_HALF + 0.5f;
    step();
    EXPECT_FALSE(wader->wading);
    EXPECT_GT(wader->footprint_count, 0);
}

// Every demo enemy kind at its kind's cast, its enemy row (kind - 3) holding its level stats and
// movement, and its script set holding the shared enemy actions and those of its own, on its
// figure; the people that left the enemies' casts stand past them. The flyers fly from their set-up.
TEST_F(DemoMaps, EachEnemyKindHasItsCastItsRowAndItsScriptSet)
{
    ASSERT_EQ(g_castinfo.size(), std::size_t(DEMO_CAST_COUNT));
    ASSERT_EQ(g_enemyinfo.size(), std::size_t(demo_enemy_row_count()));
    EXPECT_EQ(demo_enemy_row_count(), 81) << "up to the champion, kind 83";
    for (const DemoEnemyKind& kind : demo_enemy_kinds()) {
        SCOPED_TRACE(kind.name);
        const CastInfo& cast = scn_data_cast(demo_cast_of(kind.kind));
        EXPECT_STREQ(cast.name, kind.name);
        EXPECT_EQ(cast.behaviour_kind, kind.kind);
        EXPECT_EQ(cast.spawn_type, kind.set_up_enemy ? 0 : ACTOR_SPAWN_ENEMY);
        EXPECT_EQ(cast.script_set, kind.script_set);
        EXPECT_STREQ(cast.topic_name, kind.display_name ? kind.display_name : kind.name + 5);
        if (!kind.set_up_enemy) {
            const EnemyInfo& row = scn_data_enemy(kind.kind - 3);
            EXPECT_EQ(row.default_level, demo_road_foe_level(kind.kind).value_or(kind.level))
                << "the level where the road meets it";
            EXPECT_EQ(row.hp_scale, kind.hp_scale);
            EXPECT_EQ(row.move.turn_rate, kind.move.turn_rate);
            EXPECT_EQ(row.hover.hover_height, kind.hover.hover_height);
        }
        EXPECT_EQ(cast.hover_height, kind.hover.hover_height);
        EXPECT_EQ(cast.foot_height, kind.foot_height);

        const AniScriptSet& set = ani_dat_get_script_set(kind.script_set);
        std::vector<std::int32_t> actions = {0, 1, 2, 3, 4, 5, 7, 315};
        const std::string own = kind.actions;
        for (std::size_t at = own.find("action "); at != std::string::npos;
             at = own.find("\naction ", at + 1))
            actions.push_back(std::stoi(own.substr(own.find(' ', at) + 1)));
        for (const std::int32_t id : actions)
            EXPECT_NE(ani_find_action(set, id), nullptr) << "action " << id;
        EXPECT_NO_THROW(ani_dat_get_images(kind.images));
    }
    EXPECT_EQ(scn_data_cast(DEMO_SLIME_CAST).behaviour_kind, 3) << "the slime keeps cast 14";
    EXPECT_EQ(scn_data_cast(38).behaviour_kind, 27) << "a burrower's released child is a keeper";
    EXPECT_EQ(scn_data_cast(demo_cast_of(34)).foot_height, 1.2f)
        << "the shell walker stands tall over its feet";
    for (const int person : {DEMO_MERCHANT_CAST, DEMO_SMITH_CAST, DEMO_TURRET_CAST, DEMO_SPEAKER_CAST})
        EXPECT_EQ(scn_data_cast(person).spawn_type, ACTOR_SPAWN_NEUTRAL) << person;
    // The companion is the follower's kind on its figure, a neutral the hero can talk to; the rare
    // blink leaper's cast binds the set its set-up asks for; the other allies stay people. The sky
    // trio fly about 3 up; the brute takes cast 171, the last of the people beyond the halls' kinds.
    const CastInfo& companion = scn_data_cast(DEMO_COMPANION_CAST);
    EXPECT_EQ(companion.behaviour_kind, 72);
    EXPECT_EQ(companion.spawn_type, ACTOR_SPAWN_NEUTRAL);
    EXPECT_EQ(companion.script_set, demo_enemy_kind(72).script_set);
    EXPECT_EQ(demo_enemy_kind(72).script_set, 102);
    EXPECT_EQ(scn_data_cast(demo_cast_of(81)).script_set, 173);
    for (const int person : {87, 129})
        EXPECT_EQ(scn_data_cast(person).behaviour_kind, 1) << person;
    for (const int kind : {60, 61, 62})
        EXPECT_NEAR(scn_data_cast(demo_cast_of(kind)).hover_height, 3.0f, 0.5f) << kind;
    EXPECT_EQ(scn_data_cast(171).behaviour_kind, 78);
    // The last three: the arena duellist and the lane champion on rows 66 and 67, the champion's with
    // its hover block but no height; the sentinel on cast 123, whose set-up alone makes it an enemy,
    // so that it is counted once, without a row of its own. Every cast name fits its 16 bytes.
    EXPECT_EQ(scn_data_cast(80).behaviour_kind, 69);
    EXPECT_EQ(scn_data_cast(81).behaviour_kind, 70);
    EXPECT_STREQ(scn_data_cast(81).display_name, "Lane Champion");
    EXPECT_EQ(scn_data_enemy(67).hover.hover_height, 0.0f);
    EXPECT_GT(scn_data_enemy(67).hover.sink_speed, 0.0f);
    const CastInfo& sentinel = scn_data_cast(123);
    EXPECT_EQ(sentinel.behaviour_kind, 84);
    EXPECT_EQ(sentinel.spawn_type, 0);
    EXPECT_STREQ(sentinel.display_name, "Sentinel");
    for (const DemoEnemyKind& kind : demo_enemy_kinds())
        EXPECT_LT(std::string(kind.name).size(), CAST_NAME_SIZE) << kind.name;
}

// Each hall at its scene id: its start script loads the hall with its props, marks its entry with
// its id and places the hero and its enemies; its west doorway leads back and its east one on,
// or the stone gate closes it; the canopy's underside hangs over the clinger.
TEST_F(DemoMaps, EachHallLoadsItsPropsAndEnemiesAndMarksItsEntryWithItsId)
{
    for (const DemoHall& hall : demo_halls()) {
        SCOPED_TRACE(hall.title);
        const SceneEntry* scene = scn_data_find_scene(hall.path);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->number, hall.scene_id);
        clear_map();
        ASSERT_NE(start_map(hall.scene_id), nullptr);
        EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), hall.scene_id);
        const bool save_point = demo_road_stage(hall.scene_id)->save_point;
        EXPECT_EQ(g_pool_mesh.count,
                  static_cast<std::int32_t>(1 + hall.props.size() + demo_hall_roof_slabs(hall) +
                                            (hall.east ? 1 : 0) + (save_point ? 1 : 0)))
            << "the hall, its props, its roof's slabs, the seal of its east doorway and the save point its "
               "road "
               "row asks for";
        EXPECT_EQ(static_cast<const GoMesh*>(g_pool_mesh.active[0])->scale.y,
                  hall.wall_height / DEMO_WALL_HEIGHT)
            << "its walls as high as its row says";
        for (const DemoHallPerson& person : hall.people) {
            const GoActor* actor = scene_find_actor(person.key);
            ASSERT_NE(actor, nullptr) << "key " << person.key;
            EXPECT_EQ(actor->cast, person.cast);
            const MapVec spot = demo_hall_point(hall, person.spot);
            EXPECT_NEAR(actor->world._41, spot[0], 1e-3f);
            EXPECT_NEAR(actor->world._43, spot[2], 1e-3f);
            EXPECT_STREQ(actor->talk_script, person.talk);
        }
        EXPECT_EQ(g_region_entries.count, hall.east ? 2 : 1);
        for (const DemoHallPlacement& placed : hall.placements) {
            int found = 0;
            for (std::int32_t i = 0; i < g_pool_actor.count; ++i)
                found += static_cast<GoActor*>(g_pool_actor.active[i])->cast == demo_cast_of(placed.kind);
            EXPECT_EQ(found, std::ranges::count(hall.placements, placed.kind, &DemoHallPlacement::kind))
                << "kind " << placed.kind;
        }
        HitSegment east;
        const MapVec inside = demo_hall_point(hall, {DEMO_ROOM_HALF - 1.0f, 1.0f, 0.0f});
        hit_segment_query_init({inside[0], inside[1], inside[2]}, {2.0f * hall.place.scale, 0.0f, 0.0f},
                               east);
        EXPECT_TRUE(hit_segment_meshes_c(east)) << "the seal or the gate closes the east doorway";
        // Once the hall is won, its start lifts the seal: the gate alone closes a doorway.
        clear_map();
        play_flag(demo_road_won_flag(hall.scene_id)) = 1;
        ASSERT_NE(start_map(hall.scene_id), nullptr);
        obj_sweep_dead(); // as the frame's end does
        hit_segment_query_init({inside[0], inside[1], inside[2]}, {2.0f * hall.place.scale, 0.0f, 0.0f},
                               east);
        EXPECT_EQ(hit_segment_meshes_c(east), hall.east == nullptr)
            << "the gate closes a doorway leading nowhere";
        if (hall.scene_id != DEMO_CANOPY_HALL_SCENE) continue;
        HitSegment up;
        hit_segment_query_init({0.0f, 0.5f, 6.0f}, {0.0f, 9.0f, 0.0f}, up);
        ASSERT_TRUE(hit_segment_meshes_c(up)) << "the Canopy Hall's canopy over the clinger";
        EXPECT_NEAR(up.hit_point.y, DEMO_CANOPY_UNDERSIDE, 1e-4f);
    }
}

// A save point's pad keeps its own size in a hall set larger than the model (the Sky Arena's): the
// hero walks up against its rim, which must lie within the game's reach of its middle, where he
// stands on it.
void expect_the_pad_its_own_size(const GoXx& pad)
{
    int models = 0;
    for (std::int32_t i = 0; i < g_pool_mesh.count; ++i) {
        const auto* mesh = static_cast<const GoMesh*>(g_pool_mesh.active[i]);
        if (std::hypot(mesh->position.x - pad.world._41, mesh->position.z - pad.world._43) > 1e-3f) continue;
        ++models;
        EXPECT_EQ(mesh->scale, D3DXVECTOR3(1.0f, 1.0f, 1.0f)) << "the pad's model";
    }
    EXPECT_EQ(models, 1) << "the pad's model stands where the pad is";
}

// Every scene of the road, and the boss hall between its arenas, starts the script that makes its
// arrival the retry point; where the road's row asks for a save point (the boss hall's, when an
// arena's row does), one stands and its script waits for the hero on it.
TEST_F(DemoMaps, EveryRoadSceneStartsItsRetryPointAndItsRowsSavePoint)
{
    struct RoadScene {
        int id;
        bool save_point;
    };
    std::vector<RoadScene> scenes = {{DEMO_BOSS_HALL_SCENE, demo_road_boss_hall_save_point()}};
    const DemoRoadStage* last_hall = &demo_road_last_hall();
    // An arena's save point stands in the boss hall.
    for (const DemoRoadStage& stage : demo_road())
        scenes.push_back({stage.scene_id, stage.save_point && &stage <= last_hall});
    for (const RoadScene& scene : scenes) {
        SCOPED_TRACE(scn_data_scene(scene.id).path);
        clear_map();
        ASSERT_NE(start_map(scene.id), nullptr);
        EXPECT_NE(script_find_running("retry"), nullptr);
        EXPECT_EQ(script_find_running("savept") != nullptr, scene.save_point);
        int pads = 0;
        goxx_for_each_live(GOXX_SAVE_POINT, [&pads](GoXx& pad) {
            ++pads;
            expect_the_pad_its_own_size(pad);
        });
        if (scene.save_point) {
            EXPECT_EQ(pads, 1);
        }
    }
    EXPECT_TRUE(demo_road_boss_hall_save_point());
}

// The Guard Court is the hall model at (12, 0, 0), twice its size along x and z: its model, the
// hero's arrival, its enemies, its doorway's exit and its camera region
// all stand where the place puts them. Its first visit drops the Wind Ring beside the arrival, a
// second one nothing.
TEST_F(DemoMaps, TheGuardCourtStandsWhereItsPlacePutsItAndDropsTheRingOnce)
{
    const DemoHall& court = *std::ranges::find(demo_halls(), DEMO_GUARD_COURT_SCENE, &DemoHall::scene_id);
    const auto drops = [] {
        int count = 0;
        goxx_for_each_live(GOXX_ITEM_DROP, [&](GoXx&) { ++count; });
        return count;
    };
    ASSERT_NE(start_map(DEMO_GUARD_COURT_SCENE), nullptr);
    ASSERT_EQ(g_pool_mesh.count, 2) << "the hall and the seal of its east doorway";
    const auto* hall = static_cast<const GoMesh*>(g_pool_mesh.active[0]);
    EXPECT_EQ(hall->position, D3DXVECTOR3(12.0f, 0.0f, 0.0f));
    EXPECT_EQ(hall->scale, D3DXVECTOR3(2.0f, k_hall_stretch, 2.0f));
    ASSERT_NE(g_player, nullptr);
    EXPECT_NEAR(g_player->world._41, -6.0f, 1e-4f) << "the west arrival";
    EXPECT_NEAR(g_player->world._43, 0.0f, 1e-4f);
    const GoActor* first_guard = nullptr;
    for (std::int32_t i = 0; i < g_pool_actor.count && !first_guard; ++i)
        if (const auto* actor = static_cast<const GoActor*>(g_pool_actor.active[i]);
            actor->cast == demo_cast_of(51))
            first_guard = actor;
    ASSERT_NE(first_guard, nullptr);
    EXPECT_NEAR(first_guard->world._41, 4.0f, 1e-4f) << "placed at (-4, 4.5), twice as far from (12, 0)";
    EXPECT_NEAR(first_guard->world._43, 9.0f, 1e-4f);

    const struct {
        MapVec at;
        bool in_view, in_exit;
    } points[] = {
        {{-11.5f, 1.0f, -23.5f}, true, false}, {{35.5f, 1.0f, 23.5f}, true, false},
        {{35.5f, 1.0f, -23.5f}, true, false},  {{-11.5f, 1.0f, 23.5f}, true, false},
        {{12.0f, 1.0f, 0.0f}, true, false},    {{38.0f, 1.0f, 0.0f}, false, false},
        {{-13.5f, 1.0f, 0.0f}, false, true},   {{-13.5f, 1.0f, 2.5f}, false, true},
        {{-13.5f, 1.0f, 3.5f}, false, false},
    };
    ASSERT_EQ(g_region_entries.count, 2) << "the doorway back, then the one on to the Echo Hall";
    for (const auto& point : points) {
        SCOPED_TRACE(testing::Message() << point.at[0] << ", " << point.at[2]);
        const D3DXVECTOR3 at(point.at[0], point.at[1], point.at[2]);
        EXPECT_EQ(region_shape_contains(g_region_cameras.at(0)->shape, at), point.in_view);
        EXPECT_EQ(region_shape_contains(g_region_entries.at(0)->shape, at), point.in_exit);
    }

    EXPECT_EQ(drops(), 1) << "the Wind Ring";
    EXPECT_EQ(play_flag(DEMO_RING_DROP_FLAG), 1);
    clear_map();
    ASSERT_NE(start_map(DEMO_GUARD_COURT_SCENE), nullptr);
    EXPECT_EQ(drops(), 0) << "dropped once";
    EXPECT_EQ(court.placements.size(), 8u);
}

// The Duel Yard is the hall model a quarter larger about (47.095, 0, -0.3125), its east doorway
// open onto the Brute Hall; its start script opens no challenge, and its "watch" waits for one.
TEST_F(DemoMaps, TheDuelYardStandsWhereItsPlacePutsItAndWaitsForTheChallenge)
{
    play_flag(DEMO_CHAMPION_CHALLENGE_FLAG) = 2;
    ASSERT_NE(start_map(DEMO_DUEL_YARD_SCENE), nullptr);
    ASSERT_EQ(g_pool_mesh.count, 2) << "the hall and the seal of its east doorway";
    const auto* hall = static_cast<const GoMesh*>(g_pool_mesh.active[0]);
    EXPECT_EQ(hall->position, D3DXVECTOR3(47.095f, 0.0f, -0.3125f));
    EXPECT_EQ(hall->scale, D3DXVECTOR3(1.25f, k_hall_stretch, 1.25f));
    ASSERT_EQ(g_region_entries.count, 2);
    EXPECT_TRUE(region_shape_contains(g_region_entries.at(1)->shape, D3DXVECTOR3(62.5f, 1.0f, -0.3125f)))
        << "the doorway on to the Brute Hall, where the gate stood";
    EXPECT_NEAR(g_player->world._41, 35.845f, 1e-3f) << "the west arrival";
    EXPECT_EQ(play_flag(DEMO_CHAMPION_CHALLENGE_FLAG), 0) << "no challenge yet";
    EXPECT_NE(script_find_running("watch"), nullptr);
    EXPECT_EQ(scene_find_actor(DEMO_CHAMPION_KEY), nullptr);
}

// The three arenas beyond the Brute Hall, each where its place puts it with its one camera region
// over it all: the Sky Arena, half as large again about the trio's centre, its eye far off and
// high; the Sealed Court with its warden facing west; the Mirror Ring about the mirror mage's ring,
// its east doorway open onto the Burrow Pit. Each start script opens no challenge and its "watch"
// waits for one; no foe of a fight offered by its herald stands before it.
TEST_F(DemoMaps, TheArenasStandWhereTheirPlacesPutThemWithTheirRegionsAndWaitForTheirChallenges)
{
    struct Eye {
        float view_angle, distance, pitch;
    };
    // A foe the map places, sealed until its fight opens; kind 0 none.
    struct Foe {
        int kind;
        MapVec at;
        std::int32_t compass;
    };
    const struct {
        int scene, flag;
        MapVec centre;
        float scale;
        Eye eye;
        Foe foe;
    } arenas[] = {
        {DEMO_SKY_ARENA_SCENE,
         DEMO_TRIO_CHALLENGE_FLAG,
         DEMO_SKY_ARENA_CENTRE,
         1.5f,
         {0.8f, 44.0f, 0.55f},
         {}},
        {DEMO_SEALED_COURT_SCENE,
         DEMO_COURT_CHALLENGE_FLAG,
         {},
         1.0f,
         {0.9f, 9.0f, 0.3f},
         {63, DEMO_WARDEN_SPOT, 270}},
        {DEMO_MIRROR_RING_SCENE,
         DEMO_MIRROR_CHALLENGE_FLAG,
         DEMO_MIRROR_RING_CENTRE,
         1.0f,
         {0.9f, DEMO_MIRROR_RING_EYE_DISTANCE, DEMO_MIRROR_RING_EYE_PITCH},
         {71, DEMO_MIRROR_RING_CENTRE, 90}},
    };
    for (const auto& arena : arenas) {
        SCOPED_TRACE(arena.scene);
        clear_map();
        play_flag(arena.flag) = 2;
        ASSERT_NE(start_map(arena.scene), nullptr);
        const auto* hall = static_cast<const GoMesh*>(g_pool_mesh.active[0]);
        EXPECT_EQ(hall->position, D3DXVECTOR3(arena.centre[0], 0.0f, arena.centre[2]));
        EXPECT_EQ(hall->scale, D3DXVECTOR3(arena.scale, k_hall_stretch, arena.scale));
        EXPECT_EQ(play_flag(arena.flag), 0) << "no challenge yet";
        EXPECT_NE(script_find_running("watch"), nullptr);
        EXPECT_EQ(play_flag(GF_BATTLE), 0);

        ASSERT_EQ(g_region_cameras.count, 1);
        const CameraBlock& block = g_region_cameras.at(0)->block;
        EXPECT_FLOAT_EQ(block.view_angle, arena.eye.view_angle);
        EXPECT_FLOAT_EQ(block.eye.orbit_distance, arena.eye.distance);
        EXPECT_FLOAT_EQ(block.eye.orbit_pitch, arena.eye.pitch);
        const float inside = (DEMO_ROOM_HALF - 0.5f) * arena.scale,
                    outside = (DEMO_ROOM_HALF + 1.5f) * arena.scale;
        for (const float x : {-inside, inside})
            for (const float z : {-inside, inside})
                EXPECT_TRUE(
                    region_shape_contains(g_region_cameras.at(0)->shape,
                                          D3DXVECTOR3(arena.centre[0] + x, 1.0f, arena.centre[2] + z)))
                    << x << ", " << z;
        EXPECT_FALSE(region_shape_contains(g_region_cameras.at(0)->shape,
                                           D3DXVECTOR3(arena.centre[0] + outside, 1.0f, arena.centre[2])));

        for (const int kind : {60, 61, 62, 63, 71}) {
            int found = 0;
            const GoActor* foe = nullptr;
            for (std::int32_t i = 0; i < g_pool_actor.count; ++i)
                if (const auto* actor = static_cast<const GoActor*>(g_pool_actor.active[i]);
                    actor->cast == demo_cast_of(kind)) {
                    ++found;
                    foe = actor;
                }
            EXPECT_EQ(found, kind == arena.foe.kind ? 1 : 0) << "kind " << kind;
            if (kind != arena.foe.kind || foe == nullptr) continue;
            EXPECT_NEAR(foe->world._41, arena.foe.at[0], 1e-3f);
            EXPECT_NEAR(foe->world._43, arena.foe.at[2], 1e-3f);
            EXPECT_NEAR(foe->facing, scene_angle_from_compass(arena.foe.compass), 1e-4f);
        }
    }
}

// The mid-bosses' halls beyond the Mirror Ring, whose east doorway now leads on: the Burrow Pit sunk
// 3.6 about (-36, -20), its floor in sets A and C and the breach sheet 0.5 under it in set B alone,
// with its four regions, the last a fixed view high over the pit's middle; the Stamp Hall about
// (0, -7), whose south wall stands 2 beyond the brute's -17; the Bulwark Hall, with its fight's
// view from over its north as a second region. Each start script
// opens no challenge and its "watch" waits for one; no mid-boss stands before it, and the
// eruption tasks' status row is their own mild one.
TEST_F(DemoMaps, TheMidBossHallsStandWhereTheirPlacesPutThemAndWaitForTheirChallenges)
{
    const struct {
        int scene, flag;
        MapVec origin;
        std::int32_t regions;
    } halls[] = {
        {DEMO_BURROW_PIT_SCENE, DEMO_PIT_CHALLENGE_FLAG, DEMO_BURROW_PIT_ORIGIN, DEMO_PIT_RAGE_REGION + 1},
        {DEMO_STAMP_HALL_SCENE, DEMO_STAMP_CHALLENGE_FLAG, DEMO_STAMP_HALL_ORIGIN, 1},
        {DEMO_BULWARK_HALL_SCENE, DEMO_BULWARK_CHALLENGE_FLAG, {}, 2},
    };
    const DemoHall& mirror = *std::ranges::find(demo_halls(), DEMO_MIRROR_RING_SCENE, &DemoHall::scene_id);
    ASSERT_NE(mirror.east, nullptr);
    EXPECT_EQ(scn_data_find_scene(mirror.east)->number, DEMO_BURROW_PIT_SCENE);
    for (const auto& hall : halls) {
        SCOPED_TRACE(hall.scene);
        ASSERT_NE(start_challenge_hall(hall.scene, hall.flag, hall.origin), nullptr);
        EXPECT_EQ(g_region_cameras.count, hall.regions);
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            const std::int32_t cast = static_cast<const GoActor*>(g_pool_actor.active[i])->cast;
            EXPECT_TRUE(cast < demo_cast_of(64) || cast > demo_cast_of(68)) << "cast " << cast;
        }
    }
    EXPECT_EQ(g_eexinfo.at(9).max_hp, 300.0f) << "the eruption tasks' row";
    EXPECT_EQ(g_eexinfo.at(9).attack, 12.0f);

    clear_map();
    ASSERT_NE(start_map(DEMO_BURROW_PIT_SCENE), nullptr);
    const D3DXVECTOR3 middle(DEMO_BURROW_PIT_ORIGIN[0], DEMO_BURROW_PIT_ORIGIN[1], DEMO_BURROW_PIT_ORIGIN[2]);
    HitSegment floor;
    hit_segment_query_init(middle + D3DXVECTOR3(0.0f, 1.0f, 0.0f), {0.0f, -3.0f, 0.0f}, floor);
    ASSERT_TRUE(hit_segment_meshes_c(floor));
    EXPECT_NEAR(floor.hit_point.y, -3.6f, 1e-4f);
    HitSegment sheet;
    hit_segment_query_init(middle + D3DXVECTOR3(0.0f, -0.2f, 0.0f), {0.0f, -1.0f, 0.0f}, sheet);
    ASSERT_TRUE(hit_segment_meshes_b(sheet)) << "the breach sheet";
    EXPECT_NEAR(sheet.hit_point.y, -4.1f, 1e-4f);
    EXPECT_GT(sheet.triangle.normal.y, 0.0f) << "facing up, met by a dive";
    EXPECT_FALSE(hit_segment_meshes_a(sheet)) << "set B alone";
    const CameraBlock& rage = g_region_cameras.at(DEMO_PIT_RAGE_REGION)->block;
    EXPECT_EQ(rage.eye.mode, 0);
    EXPECT_NEAR(rage.eye.fixed_point.y, DEMO_BURROW_PIT_ORIGIN[1] + DEMO_PIT_RAGE_EYE_HEIGHT, 1e-4f);
    EXPECT_NEAR(rage.target.fixed_point.x, DEMO_BURROW_PIT_ORIGIN[0], 1e-4f);

    clear_map();
    ASSERT_NE(start_map(DEMO_STAMP_HALL_SCENE), nullptr);
    HitSegment south;
    hit_segment_query_init({0.0f, 1.0f, -17.0f}, {0.0f, 0.0f, -3.0f}, south);
    ASSERT_TRUE(hit_segment_meshes_c(south));
    EXPECT_NEAR(south.hit_point.z, -19.0f, 1e-3f) << "2 beyond the brute's -17";
}

// The last fights' halls past the Bulwark Hall, whose east doorway now leads on, each where its place
// puts it round the walls its foes keep: the Duel Court about (43, 0, 3), its north wall 1.9 beyond
// the duellist's z 13.062 and its west wall inside the duellist's x 30.675; the High Court about
// (0, 0, 25), its walls 3.2 beyond the duellist's z 16.225 and 33.775; the Champion's Lane, 2.25
// times a hall about (0, 0, -33), its north wall 2 beyond the champion's z -8 and its end walls
// beyond the runners' x 23.5; the Sentinel Hall, its east gate closed. The duellist stands placed in
// each court; each start script opens no challenge, its "watch" waits for one, and no foe that a
// challenge makes stands before it.
TEST_F(DemoMaps, TheLastFightsHallsStandRoundTheWallsTheirFoesKeep)
{
    const struct {
        int scene, flag;
        MapVec origin;
        float scale;
        bool duellist;
    } halls[] = {
        {DEMO_DUEL_COURT_SCENE, DEMO_DUEL_CHALLENGE_FLAG, DEMO_DUEL_COURT_ORIGIN, 1.0f, true},
        {DEMO_HIGH_COURT_SCENE, DEMO_HIGH_COURT_CHALLENGE_FLAG, DEMO_HIGH_COURT_ORIGIN, 1.0f, true},
        {DEMO_CHAMPIONS_LANE_SCENE, DEMO_LANE_CHALLENGE_FLAG, DEMO_CHAMPIONS_LANE_ORIGIN,
         DEMO_CHAMPIONS_LANE_SCALE, false},
        {DEMO_SENTINEL_HALL_SCENE, DEMO_SENTINEL_CHALLENGE_FLAG, {}, 1.0f, false},
    };
    // A segment toward a wall of the scene's hall, and where along x (or z) it meets it.
    const struct {
        int scene;
        D3DXVECTOR3 from, reach;
        float wall;
        bool along_x;
    } walls[] = {
        {DEMO_DUEL_COURT_SCENE, {46.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 10.0f}, 15.0f, false},
        {DEMO_DUEL_COURT_SCENE, {35.0f, 1.0f, 8.0f}, {-10.0f, 0.0f, 0.0f}, 31.0f, true},
        {DEMO_HIGH_COURT_SCENE, {3.0f, 1.0f, 25.0f}, {0.0f, 0.0f, -15.0f}, 13.0f, false},
        {DEMO_HIGH_COURT_SCENE, {3.0f, 1.0f, 25.0f}, {0.0f, 0.0f, 15.0f}, 37.0f, false},
        {DEMO_CHAMPIONS_LANE_SCENE, {0.0f, 1.0f, -20.0f}, {0.0f, 0.0f, 20.0f}, -6.0f, false},
        {DEMO_CHAMPIONS_LANE_SCENE, {20.0f, 1.0f, -9.0f}, {10.0f, 0.0f, 0.0f}, 27.0f, true},
        {DEMO_CHAMPIONS_LANE_SCENE, {-20.0f, 1.0f, -9.0f}, {-10.0f, 0.0f, 0.0f}, -27.0f, true},
    };
    const DemoHall& bulwark = *std::ranges::find(demo_halls(), DEMO_BULWARK_HALL_SCENE, &DemoHall::scene_id);
    ASSERT_NE(bulwark.east, nullptr);
    EXPECT_EQ(scn_data_find_scene(bulwark.east)->number, DEMO_DUEL_COURT_SCENE);
    const std::int32_t brought[] = {demo_cast_of(70), demo_cast_of(84), DEMO_SLIME_CAST};
    for (const auto& hall : halls) {
        SCOPED_TRACE(hall.scene);
        const GoMesh* model = start_challenge_hall(hall.scene, hall.flag, hall.origin);
        ASSERT_NE(model, nullptr);
        const DemoHall& row = *std::ranges::find(demo_halls(), hall.scene, &DemoHall::scene_id);
        EXPECT_EQ(model->scale, D3DXVECTOR3(hall.scale, row.wall_height / DEMO_WALL_HEIGHT, hall.scale));
        int duellists = 0;
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            const std::int32_t cast = static_cast<const GoActor*>(g_pool_actor.active[i])->cast;
            duellists += cast == demo_cast_of(69);
            EXPECT_EQ(std::ranges::count(brought, cast), 0) << "cast " << cast;
        }
        EXPECT_EQ(duellists, hall.duellist ? 1 : 0);
        for (const auto& wall : walls) {
            if (wall.scene != hall.scene) continue;
            HitSegment segment;
            hit_segment_query_init(wall.from, wall.reach, segment);
            ASSERT_TRUE(hit_segment_meshes_c(segment)) << wall.from.x << ", " << wall.from.z;
            EXPECT_NEAR(wall.along_x ? segment.hit_point.x : segment.hit_point.z, wall.wall, 1e-3f);
        }
    }
}

// While the companion follows, every hall makes it beside the doorway the hero came in by; while it
// does not, only the Echo Hall has it, waiting by the west doorway to be asked.
TEST_F(DemoMaps, TheCompanionStandsBesideTheHerosArrivalInEveryHallWhileItFollows)
{
    const auto beside = [](const DemoHall& hall, const MapVec& arrival) {
        return demo_hall_point(hall, {arrival[0], 0.0f, arrival[2] - 1.5f});
    };
    for (const DemoHall& hall : demo_halls())
        for (const bool follows : {false, true})
            for (const bool from_east : {false, true}) {
                if (from_east && hall.east == nullptr) continue;
                SCOPED_TRACE(testing::Message() << hall.title << (follows ? ", following" : ", waiting")
                                                << (from_east ? ", from the east" : ""));
                clear_map();
                play_flag(DEMO_COMPANION_FOLLOWS_FLAG) = follows ? 1 : 0;
                g_play_state.previous_scene_id = from_east ? scn_data_find_scene(hall.east)->number : 0;
                ASSERT_NE(start_map(hall.scene_id), nullptr);
                const GoActor* companion = scene_find_actor(DEMO_COMPANION_KEY);
                const bool waits_here = std::ranges::any_of(hall.people, [](const DemoHallPerson& person) {
                    return person.cast == DEMO_COMPANION_CAST;
                });
                if (!follows && !waits_here) {
                    EXPECT_EQ(companion, nullptr);
                    continue;
                }
                ASSERT_NE(companion, nullptr);
                EXPECT_EQ(companion->cast, DEMO_COMPANION_CAST);
                if (!follows) continue;
                const MapVec at = beside(hall, from_east ? DEMO_HALL_EAST_ARRIVAL : DEMO_HALL_WEST_ARRIVAL);
                EXPECT_NEAR(companion->world._41, at[0], 1e-3f);
                EXPECT_NEAR(companion->world._43, at[2], 1e-3f);
                int companions = 0;
                for (std::int32_t i = 0; i < g_pool_actor.count; ++i)
                    companions +=
                        static_cast<const GoActor*>(g_pool_actor.active[i])->cast == DEMO_COMPANION_CAST;
                EXPECT_EQ(companions, 1);
            }
}

// The boss hall at its id: the room, its eight gates, its doorway back and an exit in each gate
// whose arena the demo has; the last arena, Morthane's, Brisanne's, Quenhallo's, Ormundy's, Vestrel's
// two and Tormol's arenas at their ids place the hero at their own arrivals, Brisanne's on its raised room,
// Quenhallo's on its stone floor, Ormundy's on its floor raised to 10, Vestrel's small arena on its
// round floor raised to 2 and Tormol's on the west abutment of its open
// ground, where its statue stands aside; the archive holds the bosses' models, the beast's legs with
// their collision, the bridge's tiles and the death burst.
TEST_F(DemoMaps, TheBossHallHasItsGatesAndTheArenasTheirArrivalsModelsAndBurst)
{
    const std::int32_t open_gates =
        static_cast<std::int32_t>(std::count_if(std::begin(DEMO_BOSS_GATES), std::end(DEMO_BOSS_GATES),
                                                [](const DemoBossGate& g) { return g.arena_scene; }));
    EXPECT_EQ(open_gates, 8);
    EXPECT_EQ(DEMO_BOSS_GATES[0].arena_scene, DEMO_BOSS1_ARENA_SCENE);
    EXPECT_EQ(DEMO_BOSS_GATES[1].arena_scene, DEMO_BOSS2_ARENA_SCENE);
    EXPECT_EQ(DEMO_BOSS_GATES[2].arena_scene, DEMO_BOSS3_ARENA_SCENE);
    EXPECT_EQ(DEMO_BOSS_GATES[3].arena_scene, DEMO_BOSS4_ARENA_SCENE);
    EXPECT_EQ(DEMO_BOSS_GATES[4].arena_scene, DEMO_BOSS5_SMALL_ARENA_SCENE);
    EXPECT_EQ(DEMO_BOSS_GATES[5].arena_scene, DEMO_BOSS5_ARENA_SCENE);
    EXPECT_EQ(DEMO_BOSS_GATES[6].arena_scene, DEMO_BOSS7_ARENA_SCENE);
    EXPECT_EQ(DEMO_BOSS_GATES[7].arena_scene, DEMO_BOSS8_ARENA_SCENE);
    ASSERT_NE(start_map(DEMO_BOSS_HALL_SCENE), nullptr);
    EXPECT_STREQ(scn_data_scene(DEMO_BOSS_HALL_SCENE).path, DEMO_BOSS_HALL_PATH);
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), DEMO_BOSS_HALL_SCENE);
    const std::int32_t sealed_gates = static_cast<std::int32_t>(
        std::count_if(std::begin(DEMO_BOSS_GATES), std::end(DEMO_BOSS_GATES), [](const DemoBossGate& g) {
            return demo_road_gate_waits_for(g.arena_scene).has_value();
        }));
    EXPECT_EQ(sealed_gates, open_gates - 1) << "every gate but the first boss's, no boss won";
    EXPECT_EQ(g_pool_mesh.count, 5 + static_cast<std::int32_t>(std::size(DEMO_BOSS_GATES)) + sealed_gates)
        << "the room's, the arches and the seals";
    EXPECT_EQ(g_region_entries.count, 1 + open_gates) << "the doorway back and the open gates";

    const struct {
        int scene;
        const char* floor_mesh;
        float floor;
    } arenas[] = {{DEMO_BOSS8_ARENA_SCENE, "floor", 0.0f},
                  {DEMO_BOSS7_ARENA_SCENE, "floor", 0.0f},
                  {DEMO_BOSS1_ARENA_SCENE, "room", demo_boss_gate(DEMO_BOSS1_ARENA_SCENE).lift},
                  {DEMO_BOSS3_ARENA_SCENE, "floor", 0.0f},
                  {DEMO_BOSS4_ARENA_SCENE, "floor", DEMO_BOSS4_FLOOR_Y},
                  {DEMO_BOSS5_ARENA_SCENE, "floor", 0.0f},
                  {DEMO_BOSS5_SMALL_ARENA_SCENE, "floor", DEMO_BOSS5_SMALL_FLOOR_Y},
                  {DEMO_BOSS2_ARENA_SCENE, "ground", 0.0f}};
    for (const auto& arena : arenas) {
        const DemoBossGate& gate = demo_boss_gate(arena.scene);
        SCOPED_TRACE(gate.arena_path);
        clear_map();
        ASSERT_NE(start_map(arena.scene), nullptr);
        EXPECT_STREQ(scn_data_scene(arena.scene).path, gate.arena_path);
        ASSERT_NE(g_player, nullptr);
        EXPECT_NEAR(g_player->world._41, gate.arrival[0], 1e-4f);
        EXPECT_NEAR(g_player->world._43, gate.arrival[2], 1e-4f);
        const GoMesh* floor = scene_find_mesh(arena.floor_mesh);
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(floor->world._42, arena.floor) << "the floor where the boss's shadow lies, or the ground";
    }
    // Still in Tormol's arena: the hero stands on the west abutment, the statue where it waits.
    EXPECT_EQ(g_region_entries.count, 0) << "no way out but the fight's";
    HitSegment down;
    hit_segment_query_init(actor_position(*g_player), {0.0f, -2.0f, 0.0f}, down);
    ASSERT_TRUE(hit_segment_meshes_a(down));
    EXPECT_NEAR(down.hit_point.y, DEMO_BOSS2_ABUTMENT_TOP, 1e-4f);
    const GoMesh* statue = scene_find_mesh(DEMO_BOSS2_STATUE);
    ASSERT_NE(statue, nullptr);
    EXPECT_EQ(matrix_position(statue->world),
              D3DXVECTOR3(DEMO_BOSS2_STATUE_POSITION[0], DEMO_BOSS2_STATUE_POSITION[1],
                          DEMO_BOSS2_STATUE_POSITION[2]));

    EXPECT_EQ(g_eexinfo.at(7).max_hp, DEMO_BOSS8_HP);
    EXPECT_EQ(g_eexinfo.at(1).max_hp, 1800.0f) << "Tormol's row";
    EXPECT_EQ(g_eexinfo.at(2).max_hp, 2000.0f) << "Quenhallo's row";
    EXPECT_EQ(g_eexinfo.at(2).level, demo_road_stage(DEMO_BOSS3_ARENA_SCENE)->hero.level)
        << "its arena's hero's";
    EXPECT_EQ(g_eexinfo.at(3).max_hp, 3600.0f) << "Ormundy's row";
    EXPECT_EQ(g_eexinfo.at(3).level, demo_road_stage(DEMO_BOSS4_ARENA_SCENE)->hero.level)
        << "its arena's hero's";
    EXPECT_EQ(g_eexinfo.at(4).max_hp, 4000.0f) << "Vestrel's row";
    EXPECT_EQ(g_eexinfo.at(4).level, demo_road_stage(DEMO_BOSS5_ARENA_SCENE)->hero.level)
        << "its arena's hero's";
    EXPECT_EQ(g_eexinfo.at(6).max_hp, 3000.0f) << "Morthane's row";
    EXPECT_EQ(g_eexinfo.at(6).attack, 301.0f);
    EXPECT_EQ(g_eexinfo.at(6).defence, 16.0f);
    EXPECT_EQ(g_eexinfo.at(6).gold, 0.0f);
    EXPECT_EQ(g_eexinfo.at(6).level, 20);
    EXPECT_EQ(g_eexinfo.size(), 13u);
    for (const std::uint8_t class_code : {std::uint8_t{2}, std::uint8_t{3}, std::uint8_t{4}, std::uint8_t{5},
                                          std::uint8_t{6}, std::uint8_t{7}, std::uint8_t{8}}) {
        for (const DemoModelFile& file : demo_boss_model_files(class_code))
            for (const ArchiveSource& packed : demo_model_archive_files(file))
                EXPECT_NE(vfs_find(packed.path.c_str()), nullptr) << packed.path;
        for (const ArchiveSource& file : demo_boss_mesh_files(class_code))
            EXPECT_NE(vfs_find(file.path.c_str()), nullptr) << file.path;
    }
    EXPECT_EQ(demo_boss_mesh_files(3).size(), 4u) << "both tiles' models and collisions";
    EXPECT_EQ(demo_model_archive_files(demo_boss4_leg_model_file()).size(), 3u)
        << "the leg, its texture and its collision";
    eft_load_list();
    const EffectListEntry* burst = eft_list_entry(DEMO_EFFECT_BOSS_BURST);
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->starts.empty());
    eft_free_list();
}

// Morthane's two arenas, of one make: the floor at 0 from wall to wall and walled all round; region
// 1 alone over the floor, where the hero arrives, and the ten views the giant forces in boxes no one
// on the floor stands in; the ice floor's model and the flame frames in the archive.
TEST_F(DemoMaps, MorthanesArenasAreOneWalledFloorUnderRegionOneWithTenForcedViews)
{
    const float inset = 0.5f;
    const MapVec& home = demo_boss_gate(DEMO_BOSS7_ARENA_SCENE).start;
    const D3DXVECTOR3 corners[] = {{DEMO_BOSS7_FLOOR_X[0] + inset, 1.0f, DEMO_BOSS7_FLOOR_Z[0] + inset},
                                   {DEMO_BOSS7_FLOOR_X[1] - inset, 1.0f, DEMO_BOSS7_FLOOR_Z[0] + inset},
                                   {DEMO_BOSS7_FLOOR_X[0] + inset, 1.0f, DEMO_BOSS7_FLOOR_Z[1] - inset},
                                   {DEMO_BOSS7_FLOOR_X[1] - inset, 1.0f, DEMO_BOSS7_FLOOR_Z[1] - inset},
                                   {home[0], 1.0f, home[2]}};
    for (const int scene : {DEMO_BOSS7_ARENA_SCENE, DEMO_BOSS8_ARENA_SCENE}) {
        SCOPED_TRACE(scene);
        clear_map();
        ASSERT_NE(start_map(scene), nullptr);
        EXPECT_EQ(g_region_entries.count, 0) << "no way out but the fight's";
        ASSERT_EQ(g_region_cameras.count, DEMO_BOSS7_CAMERA_REGIONS);
        const D3DXVECTOR3 arrival(DEMO_BOSS7_ARRIVAL[0], DEMO_BOSS7_ARRIVAL[1], DEMO_BOSS7_ARRIVAL[2]);
        for (std::int32_t region = 0; region < DEMO_BOSS7_CAMERA_REGIONS; ++region) {
            SCOPED_TRACE(region);
            const bool follow = region == 1;
            EXPECT_EQ(region_shape_contains(g_region_cameras.at(region)->shape, arrival), follow);
            for (const D3DXVECTOR3& at : corners)
                EXPECT_EQ(region_shape_contains(g_region_cameras.at(region)->shape, at), follow)
                    << at.x << ", " << at.z;
        }
        for (const D3DXVECTOR3& at : corners) {
            HitSegment down;
            hit_segment_query_init(at, {0.0f, -2.0f, 0.0f}, down);
            ASSERT_TRUE(hit_segment_meshes_a(down)) << at.x << ", " << at.z;
            EXPECT_NEAR(down.hit_point.y, 0.0f, 1e-4f);
        }
        // Out across each wall, a little above the floor.
        const D3DXVECTOR3 walls[][2] = {{{0.0f, 1.0f, DEMO_BOSS7_FLOOR_Z[0] + 1.0f}, {0.0f, 0.0f, -3.0f}},
                                        {{0.0f, 1.0f, DEMO_BOSS7_FLOOR_Z[1] - 1.0f}, {0.0f, 0.0f, 3.0f}},
                                        {{DEMO_BOSS7_FLOOR_X[0] + 1.0f, 1.0f, 20.0f}, {-3.0f, 0.0f, 0.0f}},
                                        {{DEMO_BOSS7_FLOOR_X[1] - 1.0f, 1.0f, 20.0f}, {3.0f, 0.0f, 0.0f}}};
        for (const auto& [from, way] : walls) {
            HitSegment out;
            hit_segment_query_init(from, way, out);
            EXPECT_TRUE(hit_segment_meshes_c(out)) << from.x << ", " << from.z;
        }
    }
    for (const ArchiveSource& file : map_object_model_files(DEMO_ICE_FLOOR_MODEL, DEMO_ICE_FLOOR_HALF))
        EXPECT_NE(vfs_find(file.path.c_str()), nullptr) << file.path;
    for (int frame = 0; frame < DEMO_FLAME_FRAMES; ++frame) {
        char path[48];
        std::snprintf(path, sizeof path, "data\\image\\flame\\flame%03d.dds", frame);
        EXPECT_NE(vfs_find(path), nullptr) << path;
    }
}

// The second room's own model opens its east wall at z = 4 onto the first hall; the first room
// keeps its plain east wall.
TEST_F(DemoMaps, TheSecondRoomsEastDoorwayLeadsToTheFirstHall)
{
    ASSERT_NE(start_map(DEMO_SECOND_MAP_SCENE), nullptr);
    EXPECT_EQ(g_region_entries.count, 2) << "the north doorway and the east one";
    const auto through = [](float z) {
        HitSegment east;
        hit_segment_query_init({DEMO_ROOM_HALF - 1.0f, 1.0f, z}, {2.0f, 0.0f, 0.0f}, east);
        return !hit_segment_meshes_c(east);
    };
    EXPECT_TRUE(through(DEMO_EAST_DOOR_Z));
    EXPECT_FALSE(through(0.0f)) << "the wall beside it";
    clear_map();
    ASSERT_NE(start_map(DEMO_FIRST_MAP_SCENE), nullptr);
    EXPECT_FALSE(through(DEMO_EAST_DOOR_Z)) << "the first room has none";
}

// The pixels of an archive image with 16-bit pixels, row by row.
struct Image16 {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint16_t> pixels;
    std::uint16_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

Image16 load_image16(const char* path)
{
    DdsImage dds;
    EXPECT_EQ(dds_load(dds, path), S_OK) << path;
    Image16 image;
    if (dds.levels.empty()) return image;
    const DdsLevel& level = dds.levels[0];
    image.width = level.width;
    image.height = level.height;
    for (std::uint32_t y = 0; y < level.height; ++y)
        for (std::uint32_t x = 0; x < level.width; ++x) {
            const std::size_t at = std::size_t(y) * level.pitch_or_size + 2 * x;
            image.pixels.push_back(static_cast<std::uint16_t>(level.data[at] | level.data[at + 1] << 8));
        }
    return image;
}

TEST_F(DemoScenes, TheWindowPicturesHaveTheSizesAndFormatsTheGameDrawsThemWith)
{
    const struct {
        const char* path;
        std::uint32_t width, height;
        D3DFORMAT format;
    } images[] = {
        {"data\\image\\title_000.dds", 1024, 512, D3DFMT_R5G6B5},
        {"data\\image\\dialog0.dds", 256, 128, D3DFMT_A4R4G4B4},
        {"data\\image\\menucursor.dds", 128, 32, D3DFMT_A1R5G5B5},
        {"data\\image\\gameover.dds", 512, 128, D3DFMT_A1R5G5B5},
    };
    for (const auto& image : images) {
        DdsImage dds;
        ASSERT_EQ(dds_load(dds, image.path), S_OK) << image.path;
        EXPECT_EQ(dds.header.width, image.width) << image.path;
        EXPECT_EQ(dds.header.height, image.height) << image.path;
        EXPECT_EQ(dds.format, image.format) << image.path;
    }
    const Image16 title = load_image16("data\\image\\title_000.dds");
    EXPECT_NE(title.at(DEMO_TITLE_PICTURE_WIDTH - 1, DEMO_TITLE_PICTURE_HEIGHT - 1), 0) << "the picture";
    EXPECT_EQ(title.at(DEMO_TITLE_PICTURE_WIDTH, 0), 0) << "black past 640";
    EXPECT_EQ(title.at(0, DEMO_TITLE_PICTURE_HEIGHT), 0) << "black past 480";
}

// The water's and the floors' files: the puff that dust and splashes draw, the four footprint
// images in the image table's format, and the footsteps as 3-D sounds, four to a floor, each with
// its WAV file.
TEST_F(DemoScenes, TheDustTheFootprintsAndTheFootstepsAreThere)
{
    mount_game_and_sounds();
    DdsImage dust;
    ASSERT_EQ(dds_load(dust, eft_path(DEMO_EFFECT_DUST_NAME).c_str()), S_OK);
    EXPECT_EQ(dust.format, D3DFMT_A4R4G4B4);
    for (const char* name : DEMO_FOOTPRINT_IMAGES) {
        DdsImage print;
        const std::string path = std::string("data\\image\\") + name;
        ASSERT_EQ(dds_load(print, path.c_str()), S_OK) << path;
        EXPECT_EQ(print.format, D3DFMT_A4R4G4B4) << path;
    }
    sound_load_effect_table();
    for (const int first :
         {DEMO_FOOTSTEP_FLOOR, DEMO_FOOTSTEP_RAMP, DEMO_FOOTSTEP_LEDGE, DEMO_FOOTSTEP_WADING}) {
        const int floor[] = {first, first + 1, first + 2, first + 3};
        expect_sound_files(floor, true);
    }
}

// The enemies' effects: the shimmer a fading enemy wears (304) and the burrower's spit (190), whose
// sparks strike; and the shimmer's sound (339) with its file.
TEST_F(DemoScenes, TheEnemiesShimmerSpitAndShimmerSoundAreThere)
{
    mount_game_and_sounds();
    eft_load_list();
    ASSERT_GT(g_effect_list.size(), std::size_t(DEMO_EFFECT_VANISH));
    EXPECT_FALSE(g_effect_list[DEMO_EFFECT_VANISH].defs.empty());
    const std::vector<EffectEmitterDef>& spit = g_effect_list[DEMO_EFFECT_SPIT].defs;
    EXPECT_TRUE(std::any_of(spit.begin(), spit.end(), [](const EffectEmitterDef& def) {
        return def.attacking != 0;
    })) << "its sparks strike";
    eft_free_list();
    sound_load_effect_table();
    expect_sound_files(std::array{DEMO_VANISH_SOUND}, true);
}

// The rows the enemies' and the bosses' shots start by number, and GoBoss1's to GoBoss4's own:
// each effect listed with its emitters, the shock, the cores, the rocks, the rain, the creature's
// strikes, the exit's sparks, the breath's mist, the palm's glow and the beast's shock rings
// striking, the cores living as long as their shots fly and the rocks as long as they are held or
// fly, the burst's glow and the shaft's slabs their 600 ticks, each fading once told to stop, the
// rimmed slab lying on its -x side; the trail's puff, the ribbons' marks, the bursts, the impact,
// the glows, the splashes, the sparks and the statues' flash harmless; each call a sound with its
// WAV file.
TEST_F(DemoScenes, TheShotsSharedEffectsAndCallsAreThere)
{
    mount_game_and_sounds();
    eft_load_list();
    constexpr EffectRow effects[] = {
        {DEMO_EFFECT_TRAIL_PUFF, false, 15, 30},         {DEMO_EFFECT_LANDING_SHOCK, true, 1, k_endless},
        {DEMO_EFFECT_SHOT_CORE, true, 320, k_endless},   {DEMO_EFFECT_STRIKING_ORB, true, 300, k_endless},
        {DEMO_EFFECT_STRIKING_POD, true, 1, k_endless},  {DEMO_EFFECT_THROWN_BODY, true, 140, k_endless},
        {DEMO_EFFECT_SUB_SHOT_CORE, true, 1, k_endless}, {DEMO_EFFECT_BOSS1_ORB_A, true, 150, 150},
        {DEMO_EFFECT_BOSS1_ORB_B, true, 150, 150},       {DEMO_EFFECT_RIBBON_FLASH, false, 1, k_endless},
        {DEMO_EFFECT_RIBBON_MARK, false, 1, k_endless},  {DEMO_EFFECT_BOSS1_BURST, false, 1, k_endless},
        {DEMO_EFFECT_FALLING_ROCKS, true, 30, 120},      {DEMO_EFFECT_ROCK_RAIN, true, 30, 120},
        {DEMO_EFFECT_THROWN_ROCK, true, 300, k_endless}, {DEMO_EFFECT_FAR_ROCK, true, 300, k_endless},
        {DEMO_EFFECT_ROCK_IMPACT, false, 1, 60},         {DEMO_EFFECT_EYE_GLOW, false, 1, 30},
        {DEMO_EFFECT_STAMP_RING, true, 1, k_endless},    {DEMO_EFFECT_HELD_ROCK, false, 300, k_endless},
        {DEMO_EFFECT_STATUE_FLASH, false, 1, 120},       {DEMO_EFFECT_BOSS3_STATUE_FLASH, false, 1, 120},
        {DEMO_EFFECT_GREEN_SPATTER, false, 1, 60},       {DEMO_EFFECT_SHOCK_AHEAD, true, 1, 60},
        {DEMO_EFFECT_SWEEP_BEHIND, true, 1, 60},         {DEMO_EFFECT_SEEKER_CALL, false, 1, 60},
        {DEMO_EFFECT_CREATURE_GLOW, false, 60, 240},     {DEMO_EFFECT_DIVE_SPLASH, false, 1, 60},
        {DEMO_EFFECT_SURFACING_SPLASH, false, 1, 60},    {DEMO_EFFECT_SURFACING_DIRT, false, 1, 60},
        {DEMO_EFFECT_EXIT_SPARKS, true, 1, 60},          {DEMO_EFFECT_DEFEAT_SPARK, false, 1, 60},
        {DEMO_EFFECT_SEEKER_STRIKE, false, 1, 60},       {DEMO_EFFECT_BOSS4_BURST, false, 1, 60},
        {DEMO_EFFECT_BREATH_MIST, true, 120, 120},       {DEMO_EFFECT_CLUSTER_DIRT, false, 40, 40},
        {DEMO_EFFECT_LEG_CRUMBLE, false, 30, 30},        {DEMO_EFFECT_DUST_RING, false, 60, 60},
        {DEMO_EFFECT_PALM_GLOW, true, 40, 40},           {DEMO_EFFECT_BURST_GLOW, false, 600, 600},
        {DEMO_EFFECT_EMERGENCE_SPRAY, false, 60, 60},    {DEMO_EFFECT_CLAW_RING, true, 30, 40},
        {DEMO_EFFECT_FIST_RING, true, 30, 40},           {DEMO_EFFECT_SNOUT_RING, true, 30, 40},
        {DEMO_EFFECT_VIOLET_PUFF, false, 30, 30},        {DEMO_EFFECT_STONE_SLAB, false, 600, 600},
        {DEMO_EFFECT_RIMMED_SLAB, false, 600, 600},      {DEMO_EFFECT_STONE_BURST, false, 40, 40},
    };
    expect_effect_rows(effects);
    // GoBoss5's: its shots' bodies living as long as they fly, those it holds in a slot until told
    // to stop, then fading; the vortex rising 20 from its origin.
    const EffectRow titan[] = {
        {DEMO_EFFECT_SPARK_TRAIL, false, 20, 20},       {DEMO_EFFECT_SLOWING_BOLT, true, 150, 150},
        {DEMO_EFFECT_RED_BURST, false, 30, 30},         {DEMO_EFFECT_STORM_MARK, false, 40, 40},
        {DEMO_EFFECT_STOMP_RING, true, 30, 30},         {DEMO_EFFECT_GATHERING_GLOW, false, 40, 40},
        {DEMO_EFFECT_RED_AURA, false, 60, 60},          {DEMO_EFFECT_PULLING_SWIRL, false, 30, 30},
        {DEMO_EFFECT_SKY_VORTEX, false, 36000, 36000},  {DEMO_EFFECT_SLAM_BURST, true, 30, 30},
        {DEMO_EFFECT_SWEEP_ARC, true, 50, 50},          {DEMO_EFFECT_LIGHTNING_STRIKE, true, 30, 30},
        {DEMO_EFFECT_SKY_FLARE, false, 30, 30},         {DEMO_EFFECT_ROAR_BURST, false, 40, 40},
        {DEMO_EFFECT_FLOATING_ORB, true, 300, 300},     {DEMO_EFFECT_LEAP_TRAIL, false, 40, 40},
        {DEMO_EFFECT_HORN_GLOW, true, 90, 90},          {DEMO_EFFECT_DEFEAT_BURST, true, 40, 40},
        {DEMO_EFFECT_RISING_PILLAR, true, 40, 40},      {DEMO_EFFECT_FINAL_BURST, true, 40, 40},
        {DEMO_EFFECT_HOMING_FIREBALL, true, 240, 240},  {DEMO_EFFECT_FEET_RING, false, 250, 250},
        {DEMO_EFFECT_BLAST_CONE, true, 30, 30},         {DEMO_EFFECT_LEGS_SHATTER, false, 40, 40},
        {DEMO_EFFECT_DARK_VORTEX, false, 36000, 36000},
    };
    expect_effect_rows(titan);
    for (const std::int32_t held : {DEMO_EFFECT_SKY_VORTEX, DEMO_EFFECT_FEET_RING, DEMO_EFFECT_DARK_VORTEX})
        EXPECT_NE(eft_list_entry(held)->defs.front().collision & EFFECT_FADE_ON_STOP, 0) << held;
    EXPECT_EQ(eft_list_entry(DEMO_EFFECT_DARK_VORTEX)->defs.front().ring_height, 20.0f);

    for (const std::int32_t held : {DEMO_EFFECT_THROWN_ROCK, DEMO_EFFECT_FAR_ROCK, DEMO_EFFECT_HELD_ROCK,
                                    DEMO_EFFECT_BURST_GLOW, DEMO_EFFECT_STONE_SLAB, DEMO_EFFECT_RIMMED_SLAB})
        EXPECT_NE(eft_list_entry(held)->defs.front().collision & EFFECT_FADE_ON_STOP, 0) << held;
    EXPECT_LT(eft_list_entry(DEMO_EFFECT_RIMMED_SLAB)->states.front().position.x, 0.0f) << "on its -x side";
    // GoBoss7's: the flames lasting their 340 ticks, the trap its 160 and the ball its 260; the glows
    // it holds fading once told to stop; the draining wisp harmless.
    const EffectRow giant[] = {
        {DEMO_EFFECT_ICE_MELT, false, 60, 60},      {DEMO_EFFECT_SHOCK_RING, true, 30, 30},
        {DEMO_EFFECT_ARM_FLAME, true, 340, 340},    {DEMO_EFFECT_KNUCKLE_SPARKS, true, 14, 14},
        {DEMO_EFFECT_KNUCKLE_TRAIL, true, 14, 14},  {DEMO_EFFECT_HEAVY_BOLT, true, 200, 200},
        {DEMO_EFFECT_GROUND_STRIKE, true, 30, 30},  {DEMO_EFFECT_FINGER_GLOW, false, 40, 40},
        {DEMO_EFFECT_WRIST_CHARGE, false, 40, 40},  {DEMO_EFFECT_ICE_BOLT, true, 200, 200},
        {DEMO_EFFECT_ICE_TRAIL, false, 20, 20},     {DEMO_EFFECT_VENT_GLOW, false, 36000, 36000},
        {DEMO_EFFECT_TRAP_VORTEX, false, 160, 160}, {DEMO_EFFECT_CREST_GLOW, false, 36000, 36000},
        {DEMO_EFFECT_CORE_BURST, true, 30, 30},     {DEMO_EFFECT_VIOLET_WISP, false, 200, 200},
        {DEMO_EFFECT_GRAB_BURST, false, 40, 40},    {DEMO_EFFECT_STRUCK_BALL, true, 260, 260},
        {DEMO_EFFECT_GROUND_BURST, true, 30, 30},   {DEMO_EFFECT_GIANT_DEFEAT, false, 40, 40},
    };
    expect_effect_rows(giant);
    for (const std::int32_t puff : DEMO_EFFECT_GIANT_SHOT_PUFFS)
        EXPECT_NE(eft_list_entry(puff), nullptr) << puff;
    for (const std::int32_t held :
         {DEMO_EFFECT_ARM_FLAME, DEMO_EFFECT_VENT_GLOW, DEMO_EFFECT_CREST_GLOW, DEMO_EFFECT_TRAP_VORTEX})
        EXPECT_NE(eft_list_entry(held)->defs.front().collision & EFFECT_FADE_ON_STOP, 0) << held;
    eft_free_list();
    sound_load_effect_table();
    expect_sound_files(DEMO_SHARED_SHOT_SOUNDS, false);
    expect_sound_files(DEMO_BOSS1_SOUNDS, false);
    expect_sound_files(DEMO_BOSS2_SOUNDS, false);
    expect_sound_files(DEMO_BOSS3_SOUNDS, false);
    expect_sound_files(DEMO_BOSS4_SOUNDS, false);
    expect_sound_files(DEMO_BOSS5_SOUNDS, false);
    expect_sound_files(DEMO_BOSS7_SOUNDS, false);
}

// The rows the shooters and the hoverers start by number: the flame aura, the mine, the falling
// drop, the dropped shot and the slam's ring strike, the egg outlives its hatch at count 64 of 132,
// the puffs and auras are harmless; the demo's own effects moved off ids the kinds start (the
// elder's ring, the crystal, the flame puff, the turret's wave and pod); the slam, the hatch and the
// flung fall's cry are sounds with their files.
TEST_F(DemoScenes, TheShootersAndHoverersEffectsAndSoundsAreThere)
{
    mount_game_and_sounds();
    eft_load_list();
    constexpr EffectRow effects[] = {
        {DEMO_EFFECT_MINE_PUFF, false, 1, 60},
        {DEMO_EFFECT_MINE, true, 300, k_endless},
        {DEMO_EFFECT_FALLING_DROP, true, 120, k_endless},
        {DEMO_EFFECT_EGG, false, 132, k_endless},
        {DEMO_EFFECT_DROPPED_SHOT, true, 240, k_endless},
        {DEMO_EFFECT_SLAM_RING, true, 1, k_endless},
        {DEMO_EFFECT_DIVE_AURA, false, 1, 60},
        {DEMO_EFFECT_FLIGHT_AURA, false, 1, 60},
        {DEMO_EFFECT_FEATHER_PUFF, false, 1, 60},
    };
    expect_effect_rows(effects);
    const std::vector<EffectEmitterDef>& flame = g_effect_list[DEMO_EFFECT_FLAME_AURA].defs;
    ASSERT_EQ(flame.size(), 2u);
    EXPECT_EQ(flame[0].attacking, 0) << "the flame itself";
    EXPECT_NE(flame[1].attacking, 0) << "its sparks strike";
    for (const std::int32_t moved : {DEMO_EFFECT_RING, DEMO_EFFECT_CRYSTAL, DEMO_EFFECT_FLAME_PUFF,
                                     DEMO_EFFECT_TURRET_WAVE, DEMO_EFFECT_TURRET_POD}) {
        EXPECT_FALSE(g_effect_list[static_cast<std::size_t>(moved)].defs.empty()) << moved;
        EXPECT_GT(moved, 286) << "off the ids the kinds start";
    }
    eft_free_list();
    sound_load_effect_table();
    expect_sound_files(std::array{DEMO_SLAM_SOUND, DEMO_HATCH_SOUND, DEMO_FLUNG_CRY_SOUND}, true);
}

// The rows the turrets, the strikers and the fuse bomb start by number: the bolt's and the arrow's
// bodies strike while their shots fly, the arrow's trail is a harmless sparkle, the breather's cone
// strikes while it burns and the blast's flash strikes about 20 ticks and throws striking sparks;
// the blast is a sound with its file.
TEST_F(DemoScenes, TheTurretsStrikersAndBombsEffectsAndBlastAreThere)
{
    mount_game_and_sounds();
    eft_load_list();
    constexpr EffectRow effects[] = {
        {DEMO_EFFECT_BOLT_BODY, true, 300, k_endless},
        {DEMO_EFFECT_ARROW_BODY, true, 300, k_endless},
        {DEMO_EFFECT_ARROW_TRAIL, false, 1, 30},
        {DEMO_EFFECT_FLAME_CONE, true, 15, 60},
        {DEMO_EFFECT_BLAST, true, 15, 30},
    };
    expect_effect_rows(effects);
    const std::vector<EffectEmitterDef>& blast = g_effect_list[DEMO_EFFECT_BLAST].defs;
    ASSERT_EQ(blast.size(), 2u);
    EXPECT_NE(blast[1].attacking, 0) << "its sparks strike";
    eft_free_list();
    sound_load_effect_table();
    expect_sound_files(std::array{DEMO_BLAST_SOUND}, true);
}

// The rows the duelists and the wraith start by number: the retaliator's sparks strike briefly, the
// wraith's orb strikes while its shot flies and its mist, which it ends itself, lasts and does not.
TEST_F(DemoScenes, TheDuelistsAndWraithsEffectsAreThere)
{
    mount_game_and_sounds();
    eft_load_list();
    constexpr EffectRow effects[] = {
        {DEMO_EFFECT_STRIKE_SPARKS, true, 5, 30},
        {DEMO_EFFECT_PALE_ORB, true, 300, k_endless},
        {DEMO_EFFECT_PALE_MIST, false, 3600, k_endless},
    };
    expect_effect_rows(effects);
    eft_free_list();
}

// The rows the later kinds start by number: the champion's ring shots strike and their trail does
// not; the pouncer's dust and the caller's glow, which lasts its spell, do not; the falling fire,
// the sorcerer's bursts, the swooper's flash and its fan's blades strike. Their three calls are 3-D.
TEST_F(DemoScenes, TheLaterKindsEffectsAndCallsAreThere)
{
    mount_game_and_sounds();
    eft_load_list();
    constexpr EffectRow effects[] = {
        {DEMO_EFFECT_RING_SHOT, true, 300, k_endless},    {DEMO_EFFECT_RING_TRAIL, false, 1, 30},
        {DEMO_EFFECT_POUNCE_DUST, false, 1, 30},          {DEMO_EFFECT_SPELL_GLOW, false, 300, 300},
        {DEMO_EFFECT_FALLING_FIRE, true, 200, k_endless}, {DEMO_EFFECT_SORCERER_BURST, true, 10, 60},
        {DEMO_EFFECT_SWOOP_FLASH, true, 5, 30},           {DEMO_EFFECT_FAN_BLADE, true, 5, 30},
    };
    expect_effect_rows(effects);
    eft_free_list();
    sound_load_effect_table();
    expect_sound_files(std::array{DEMO_RING_SOUND, DEMO_SPELL_SOUND, DEMO_BLINK_SOUND}, true);
}

// The rows of the sky trio, the sealed foes and the brute: the mid-boss's aura strikes as long as
// any fight lasts, its vanish burst does not; the trio's blast, ring shots, homing shots, dive impact
// and solo volley strike, the homing shots' trail does not; the brute's landing dust does not; the
// mirror mage's ring shots strike, its mark on the hero does not. Their three calls are 3-D.
TEST_F(DemoScenes, TheTrioSealedFoesAndBrutesEffectsAndCallsAreThere)
{
    mount_game_and_sounds();
    eft_load_list();
    constexpr EffectRow effects[] = {
        {DEMO_EFFECT_MIDBOSS_AURA, true, 36000, k_endless},
        {DEMO_EFFECT_VANISH_BURST, false, 10, 60},
        {DEMO_EFFECT_CENTRE_BLAST, true, 30, 120},
        {DEMO_EFFECT_TRIO_RING_SHOT, true, 300, k_endless},
        {DEMO_EFFECT_HOMING_SHOT, true, 300, k_endless},
        {DEMO_EFFECT_HOMING_TRAIL, false, 1, 30},
        {DEMO_EFFECT_DIVE_IMPACT, true, 10, 60},
        {DEMO_EFFECT_SOLO_VOLLEY, true, 300, k_endless},
        {DEMO_EFFECT_BRUTE_LANDING, false, 10, 60},
        {DEMO_EFFECT_MIRROR_RING_SHOT, true, 300, k_endless},
        {DEMO_EFFECT_MIRROR_MARK, false, 10, 60},
    };
    expect_effect_rows(effects);
    eft_free_list();
    sound_load_effect_table();
    expect_sound_files(std::array{DEMO_VANISH_BURST_SOUND, DEMO_AURA_SOUND, DEMO_BRUTE_LANDING_SOUND}, true);
}

// The rows of the three mid-bosses: the burrower's spark stream, bolts and heavy bolt strike and its
// ring of sand does not; the brute's fan core, eruptions and their flashes strike; the guardian's
// embers, meteors, sweep pillars and side shots strike. Their five calls are 3-D.
TEST_F(DemoScenes, TheMidBossesEffectsAndCallsAreThere)
{
    mount_game_and_sounds();
    eft_load_list();
    constexpr EffectRow effects[] = {
        {DEMO_EFFECT_SPARK_STREAM, true, 10, 60},      {DEMO_EFFECT_SAND_RING, false, 10, 60},
        {DEMO_EFFECT_COIL_BOLT, true, 300, k_endless}, {DEMO_EFFECT_COIL_HEAVY_BOLT, true, 300, k_endless},
        {DEMO_EFFECT_FAN_CORE, true, 300, k_endless},  {DEMO_EFFECT_ERUPTION, true, 10, 60},
        {DEMO_EFFECT_ERUPTION_FLASH, true, 5, 30},     {DEMO_EFFECT_BOUNCING_EMBER, true, 300, k_endless},
        {DEMO_EFFECT_METEOR, true, 300, k_endless},    {DEMO_EFFECT_ERUPTION_PILLAR, true, 10, 60},
        {DEMO_EFFECT_SIDE_SHOT, true, 300, k_endless},
    };
    expect_effect_rows(effects);
    eft_free_list();
    sound_load_effect_table();
    expect_sound_files(std::array{DEMO_SURFACING_SOUND, DEMO_BURROW_SOUND, DEMO_RAGE_SOUND,
                                  DEMO_ERUPTION_SOUND, DEMO_BARRAGE_SOUND},
                       true);
}

// The duellist's fan core strikes; the champion's breath flame on its body, its landing burst, its
// flight's streak and its runners' trail do not (the breath's attack is the flame aura's sparks).
// The champion's calls are 3-D.
TEST_F(DemoScenes, TheDuellistsAndTheChampionsEffectsAndCallsAreThere)
{
    mount_game_and_sounds();
    eft_load_list();
    constexpr EffectRow effects[] = {
        {DEMO_EFFECT_FAN_SHOT, true, 300, k_endless}, {DEMO_EFFECT_BREATH_FLAME, false, 10, 60},
        {DEMO_EFFECT_LANDING_BURST, false, 10, 60},   {DEMO_EFFECT_FLIGHT_STREAK, false, 200, k_endless},
        {DEMO_EFFECT_RUNNER_TRAIL, false, 10, 60},
    };
    expect_effect_rows(effects);
    eft_free_list();
    sound_load_effect_table();
    expect_sound_files(std::array{DEMO_SUMMON_SOUND, DEMO_DIVE_LANDING_SOUND, DEMO_BOUNCE_SOUND}, true);
}

// The casts of a scene's cast list, read from its map file with the game's own reader; none when the
// scene has no cast list.
std::vector<std::int32_t> placed_casts(const SceneEntry& scene)
{
    const std::string folder = scene.path;
    const std::size_t stem_start = folder.find_last_of('\\', folder.size() - 2) + 1;
    const std::string path =
        "data\\map\\" + folder + folder.substr(stem_start, folder.size() - 1 - stem_start) + ".sct.z";
    if (vfs_find(path.c_str()) == nullptr) return {};
    DataFile file;
    MapFileHeader header;
    const std::span<const std::uint8_t> bytes =
        scene_open_map_file(file, path.c_str(), header, map_magic("SCT"), sizeof(MapCastRecord), true);
    std::vector<MapCastRecord> records(bytes.size() / sizeof(MapCastRecord));
    ByteReader(bytes).Read(records.data(), bytes.size());
    std::vector<std::int32_t> casts;
    for (const MapCastRecord& record : records) {
        const std::string name(record.cast_name, strnlen(record.cast_name, sizeof record.cast_name));
        if (const CastInfo* cast = scene_find_cast(name.c_str())) casts.push_back(cast->cast_number);
    }
    return casts;
}

// The casts a scene's scripts make (its start script and its named ones, a hall's "watch" among them).
std::vector<std::int32_t> made_casts(const SceneSetScene& scene)
{
    static const std::regex create("FUNCID_ACTOR_CREATE\\s+([0-9]+)");
    std::vector<std::string> texts = {scene.start_script};
    for (const SceneSetScript& script : scene.scripts)
        texts.push_back(script.source);
    std::vector<std::int32_t> casts;
    for (const std::string& text : texts)
        for (auto found = std::sregex_iterator(text.begin(), text.end(), create);
             found != std::sregex_iterator(); ++found)
            casts.push_back(std::stoi((*found)[1].str()));
    return casts;
}

// Every enemy kind 3-84 can be met somewhere in the demo: an actor of a cast of the kind is placed by
// some scene's cast list or made by some scene's script. Cast 123 is the sentinel's whatever its
// record's kind (its set-up makes it kind 84); the burrower's segments and tail (kinds 65 and 66) are
// met with the head (64) that makes them. A kind no scene brings fails here.
TEST_F(DemoScenes, EveryEnemyKindCanBeMet)
{
    scn_data_load_tables();
    constexpr std::int32_t k_set_up_sentinel_cast = 123, k_sentinel_kind = 84;
    const struct {
        std::int32_t maker;
        std::int32_t made[2];
    } makers[] = {{64, {65, 66}}};
    std::set<std::int32_t> casts;
    for (const SceneEntry& scene : g_scene_list)
        for (const std::int32_t cast : placed_casts(scene))
            casts.insert(cast);
    for (const SceneSetScene& scene : demo_scene_set().scenes)
        for (const std::int32_t cast : made_casts(scene))
            casts.insert(cast);
    std::set<std::int32_t> kinds;
    for (const std::int32_t cast : casts)
        kinds.insert(cast == k_set_up_sentinel_cast ? k_sentinel_kind : scn_data_cast(cast).behaviour_kind);
    for (const auto& row : makers)
        if (kinds.contains(row.maker)) kinds.insert(std::begin(row.made), std::end(row.made));
    for (std::int32_t kind = 3; kind <= 84; ++kind)
        EXPECT_TRUE(kinds.contains(kind)) << "kind " << kind << " is met nowhere";
    EXPECT_TRUE(casts.contains(DEMO_COMPANION_CAST)) << "the follower is met as the companion";
}

// The pools' and the burst's images in the formats the image table gives their entries, and the
// item sparkle's twinkle as effect texture 96 in the effect textures' format.
TEST_F(DemoScenes, TheDecalBurstAndTwinkleImagesAreThereInTheTablesFormats)
{
    std::vector<const char*> names(std::begin(DEMO_POOL_IMAGES), std::end(DEMO_POOL_IMAGES));
    names.push_back(DEMO_BURST_IMAGE);
    for (const char* name : names) {
        const std::string path = std::string("data\\image\\") + name;
        SCOPED_TRACE(path);
        const auto entry = std::find_if(std::begin(g_texture_names), std::end(g_texture_names),
                                        [&](const ImageName& image) { return path == image.name; });
        ASSERT_NE(entry, std::end(g_texture_names));
        DdsImage image;
        ASSERT_EQ(dds_load(image, path.c_str()), S_OK);
        EXPECT_EQ(image.format, static_cast<D3DFORMAT>(entry->format));
    }
    EXPECT_STREQ(g_texture_names[GOXX_BURST_IMAGE].name, "data\\image\\ptl.dds");
    const EftDataSet effects = demo_effect_data();
    EXPECT_TRUE(std::any_of(effects.textures.begin(), effects.textures.end(), [](const auto& texture) {
        return texture.slot == static_cast<std::uint32_t>(GOXX_SPARKLE_IMAGE - IMAGE_TABLE_EFFECT_FIRST) &&
               texture.name == std::string(DEMO_EFFECT_TWINKLE_NAME);
    }));
    DdsImage twinkle;
    ASSERT_EQ(dds_load(twinkle, eft_path(DEMO_EFFECT_TWINKLE_NAME).c_str()), S_OK);
    EXPECT_EQ(twinkle.format, D3DFMT_A1R5G5B5);
}

// The dialog stretches the skin's middle cells (u 0.125-0.875, v 0.375-0.875): every row is one
// colour across the middle columns and every column one colour down the middle rows, so the rim
// and the corners stay in the outer cells, and the middle cell is an opaque-enough panel.
TEST_F(DemoScenes, TheDialogSkinKeepsItsRimInTheOuterCellsOfTheGrid)
{
    const Image16 skin = load_image16("data\\image\\dialog0.dds");
    ASSERT_EQ(skin.width, 256u);
    const std::uint32_t u1 = 32, u2 = 224, v1 = 48, v2 = 112;
    for (std::uint32_t y = 0; y < skin.height; ++y)
        for (std::uint32_t x = u1; x < u2; ++x)
            ASSERT_EQ(skin.at(x, y), skin.at(u1, y)) << x << ", " << y;
    for (std::uint32_t x = 0; x < skin.width; ++x)
        for (std::uint32_t y = v1; y < v2; ++y)
            ASSERT_EQ(skin.at(x, y), skin.at(x, v1)) << x << ", " << y;
    EXPECT_GE(skin.at(128, 64) >> 12, 8) << "the panel's alpha";
    EXPECT_EQ(skin.at(0, 0), 0) << "a clear corner";
    EXPECT_NE(skin.at(0, 64), skin.at(128, 64)) << "a rim or margin beside the panel";
}

// The highest the hero's feet climb over the floor he jumps from: in a fight, where nothing caps
// his rise, his jump and his jump in the air with the air combo's swings between them, as fast as
// his swing lets them follow each other and a player's hands press the key.
float hero_highest_rise(const CastInfo& hero)
{
    return actor_highest_rise(hero.jump_speed,
                              player_keys_air_pace(DEMO_HERO_SWING_TICKS,
                                                   DEMO_HERO_SWING_TICKS + DEMO_HERO_SWING_END_TICKS,
                                                   DEMO_HERO_TAKE_OFF_TICKS));
}

// No floor of the road's scenes traps the hero: from the floor under each scene's arrival, every
// floor the hero can walk, drop or jump to, over a wall his jump, air jump and swings clear too, leads back
// to it by walks and jumps, with the hero's own body and highest jump, inside the band a boss's fight
// holds the hero to. Tormol's bridge is checked without its tiles: they flip and fall in the fight.
TEST_F(DemoMaps, EveryFloorTheHeroCanReachLeadsBackToTheArrivalsFloor)
{
    const CastInfo& hero = scn_data_cast(DEMO_HERO_CAST);
    const FloorReachRules free{.body = actor_body_of(hero), .jump_rise = hero_highest_rise(hero)};
    FloorReachRules bridge = free;
    bridge.z_band = std::pair{-BOSS2_HERO_BAND, BOSS2_HERO_BAND};
    std::vector<std::pair<int, MapVec>> scenes;
    for (const DemoRoadStage& stage : demo_road())
        scenes.emplace_back(stage.scene_id, demo_road_arrival(stage));
    scenes.emplace_back(DEMO_BOSS_HALL_SCENE, DEMO_ARRIVAL);
    for (const int arena : {DEMO_BOSS5_SMALL_ARENA_SCENE, DEMO_BOSS7_ARENA_SCENE})
        scenes.emplace_back(arena, *demo_boss_arena_arrival(arena));
    for (const auto& [scene, arrival] : scenes) {
        SCOPED_TRACE(scene);
        clear_map();
        ASSERT_NE(start_map(scene), nullptr);
        FloorReach reach(scene == DEMO_BOSS2_ARENA_SCENE ? bridge : free);
        const std::vector<FloorSpot> stuck = reach.dead_ends({arrival[0], arrival[1], arrival[2]});
        if (stuck.empty()) continue;
        ADD_FAILURE() << stuck.size()
                      << " reached columns strand the hero, past a wall or with no way back to the "
                      << "floor of the arrival at (" << arrival[0] << ", " << arrival[1] << ", " << arrival[2]
                      << "); the first at (" << stuck[0].x << ", " << stuck[0].y << ", " << stuck[0].z
                      << "), the last at (" << stuck.back().x << ", " << stuck.back().y << ", "
                      << stuck.back().z << ")";
    }
}

} // namespace
