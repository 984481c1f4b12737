// The room of the game-data targets: the world of the event-script tests (the tick on a renderer
// with the object pools, an archive of the input's files beside the actors' script sets, a scene
// list, a cast table) with the game font on the synthetic font, the effect sounds on the loopback
// device, the regions, the demo's effects, a player, two actors and three named meshes. The world
// (the device and renderer, the pools, the archive's folder, the commands, the model manager, the
// camp menu's images and the demo's effects) is made once per process, before the first input;
// each input fills the room and empties it again as a scene change does, so nothing one input did
// reaches the next.
#pragma once

#include "core/timer.h"
#include "demo_files.h"
#include "doubles/script_harness.h"
#include "fuzz_common.h"
#include "game/g_game.h"
#include "game/g_region.h"
#include "game/g_scene.h"
#include "game/game_font_fixture.h"
#include "game/scene_state_reset.h"
#include "game/sound_fixture.h"
#include "gfx/eft_new.h"
#include "lib/dds_writer.h"
#include "lib/demo_effects.h"
#include "lib/menu_image_writer.h"
#include "lib/script_assembler.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/gdi_font_seams.h"
#include "scenegraph/resrc_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

// The room's scene, current while an input runs, and the others a script or an exit may name.
constexpr std::int32_t FUZZ_WORLD_SCENE_ID = 1;
constexpr const char* FUZZ_WORLD_SCENE_PATH = "s_10\\s_1010\\";
inline std::vector<SceneListRecord> fuzz_world_scenes()
{
    return {{.path = "s_00\\s_0000\\", .title = "start"},
            {.path = FUZZ_WORLD_SCENE_PATH, .title = "room"},
            {.path = "s_11\\s_1112\\", .title = "next", .music = 2}};
}
constexpr std::int32_t FUZZ_WORLD_ACTOR_KEYS[] = {300, 301};
constexpr std::int32_t FUZZ_WORLD_ENEMY_CAST = 14;
// Casts are named "CAST_<number>", three digits; the hero's is the game's own name.
constexpr const char* FUZZ_WORLD_HERO_NAME = "CAST_BRAM";
inline constexpr const char* FUZZ_WORLD_MESH_NAMES[] = {"Floor", "Pillar", "Door"};
constexpr DWORD FUZZ_WORLD_NOW_MS = 2'000'000;
// The sky's map object in the room's folder, and the six faces beside it its files name.
constexpr const char* FUZZ_WORLD_SKY_OBJECT = "data\\map\\s_10\\s_1010\\sky.qmo";
inline constexpr const char* FUZZ_WORLD_SKY_FACES[] = {"face0.dds", "face1.dds", "face2.dds",
                                                       "face3.dds", "face4.dds", "face5.dds"};

// The sky's faces, small textures of two formats, in the sky's folder.
inline std::vector<ArchiveSource> fuzz_world_sky_faces()
{
    const DdsPixels face = dds_solid(8, 8, 0xFF4080C0);
    std::vector<ArchiveSource> files;
    for (std::size_t i = 0; i < std::size(FUZZ_WORLD_SKY_FACES); ++i)
        files.push_back({std::string("data\\map\\") + FUZZ_WORLD_SCENE_PATH + FUZZ_WORLD_SKY_FACES[i],
                         dds_build(i % 2 ? DdsFormat::A4R4G4B4 : DdsFormat::A1R5G5B5, std::span(&face, 1))});
    return files;
}

// An event script file holding action 0 of the code words (little-endian, whole words only), an end
// word and the texts of string operands 0-4: a scene, a script, a mesh, a cast and a map stem of
// the room, so that mutations reach the commands rather than the file's checks.
inline std::vector<std::uint8_t> fuzz_world_code_script(FuzzBytes words)
{
    constexpr std::uint32_t op_end = 1;
    constexpr const char* texts[] = {"s_11\\s_1112\\", HARNESS_SCRIPT_NAME, "Pillar", "CAST_001", "fuzz"};
    ScriptSetBuilder set;
    ScriptActionBuilder& action = set.action(0);
    for (std::size_t at = 0; at + sizeof(std::uint32_t) <= words.size(); at += sizeof(std::uint32_t)) {
        std::uint32_t word;
        std::memcpy(&word, words.data() + at, sizeof word);
        action.word(word);
    }
    action.op(op_end);
    for (const char* text : texts)
        action.word(sasm_text(text));
    return set.bytes();
}

class FuzzWorld : public ScriptHarnessTest {
    static constexpr int k_prepare_ticks = 3;

public:
    void TestBody() override {}

    // Once per process, before the first input: the world, and one room filled, drawn for a few
    // ticks and emptied, so that what the libraries load or compile on first use (the sound driver,
    // the fonts, the draw programs) is done outside any input. The camp menu's images come from the
    // program's file cache, read before any font seam is in use.
    void Prepare()
    {
        static const std::vector<ArchiveSource> camp_images =
            cached_sources("camp-images", [] { return menu_camp_image_files(); });
        SetUpTestSuite();
        demo_effects();
        seam_font_use_synthetic(true);
        SetUp();
        // The targets read no draws, and an input's thousands of particles would grow the log
        // past the fuzzer's allocation limit.
        d3d8_seam_log_draws(false);
        // The scripts' rows 88 and 89 open a real camp menu.
        add_shared_files(camp_images);
        seam_set_clock([] { return FUZZ_WORLD_NOW_MS; });
        if (HasFailure()) std::abort();
        Open({});
        Ticks(k_prepare_ticks);
        Close();
    }

    // Fills the room with `files` in its archive, the scene list `scenes` and scene `current` (the
    // room's by default). A set-up that fails is no finding of the input.
    void Open(std::vector<ArchiveSource> files,
              const std::vector<SceneListRecord>& scenes = fuzz_world_scenes(),
              std::int32_t current = FUZZ_WORLD_SCENE_ID)
    {
        reset_room_state();
        game_font_start();
        for (ArchiveSource& file : files)
            add_file(std::move(file));
        set_scenes(scenes, current);
        sound_effects_start(m_saved_effect_switch);
        // Sound 0, the windows' decide, takes the plain effect's record.
        g_sound_table[0] = g_sound_table[ACTOR_TEST_OTHER_EFFECT];
        g_sound_table[0].index = 0;
        timer_frame();
        regions_alloc();
        regions_reset_for_scene();
        name_casts();
        g_effect_list = demo_effects();
        place_meshes({{.position = {0.0f, -0.5f, 0.0f}, .scale = {20.0f, 1.0f, 20.0f}, .name = "Floor"},
                      {.position = {2.0f, 0.0f, 3.0f}, .name = "Pillar"},
                      {.position = {-2.0f, 0.0f, 3.0f}, .name = "Door", .options = 0x4, .hp = 5}});
        add_actor({.key = ACTOR_KEY_PLAYER, .cast = ACTOR_CAST_HERO, .player = true});
        add_actor({.key = FUZZ_WORLD_ACTOR_KEYS[0], .cast = 1, .position = {1.0f, 0.0f, 2.0f}});
        add_actor({.key = FUZZ_WORLD_ACTOR_KEYS[1],
                   .cast = FUZZ_WORLD_ENEMY_CAST,
                   .position = {-1.0f, 0.0f, 4.0f},
                   .spawn_type = ACTOR_SPAWN_ENEMY});
        if (HasFailure()) std::abort();
    }

    // Whole ticks of the world as the main loop runs them, the first of every `draw_every` drawn:
    // the tick, then the queue drawn on a drawn one, the dead swept, and `after_tick` when given.
    void Ticks(int ticks, int draw_every = 1, const std::function<void()>& after_tick = {})
    {
        for (int i = 0; i < ticks; ++i) {
            const bool drawn = i % draw_every == 0;
            step(drawn ? 1 : 2);
            if (drawn) {
                if (g_d3d_device->BeginScene() != D3D_OK) std::abort();
                renderer_draw_frame();
            }
            obj_sweep_dead();
            if (drawn) g_d3d_device->EndScene();
            if (after_tick) after_tick();
        }
    }

    // Empties the room as a scene change does, keeping the world.
    void Close()
    {
        obj_destroy_all();
        eft_free_list();
        regions_free();
        sound_effects_stop(m_saved_effect_switch);
        game_font_stop();
        ani_dat_release_script_sets();
        ani_dat_release_all_images();
        ResrcMgr::PurgeCached();
        ResrcMgr::ReleasePool(RESRC_POOL_MODEL);
        scn_data_free();
        scene_state_reset(); // a script or an exit may have asked for a scene change
        // The input's files and the archive made of them go too: an input that kept them until the
        // next one's opening would allocate more than it frees whenever its files outnumber the last
        // input's, and libFuzzer runs every such input twice to look for a leak.
        m_files.clear();
        vfs_close_all();
        if (HasFailure()) std::abort();
    }

private:
    // What the test fixtures' set-up gives each test, for each input: the game's state, the
    // renderer's states, the archive's files, the tables of plain records and the generator's seed.
    void reset_room_state()
    {
        reset_game_state();
        g_frame_effects = {};
        renderer_default_states();
        renderer_reset_transforms();
        g_obj_log.clear();
        m_seen.clear();
        m_files.clear();
        g_scene_change_busy = 0;
        g_input_ring = {};
        math_rand_seed();
        g_castinfo.assign(ACTOR_TEST_CASTS, actor_test_record());
        g_enemyinfo.assign(ACTOR_TEST_ENEMY_ROWS, EnemyInfo{});
    }

    // Every cast animates with the test's script set; the enemy cast's spawn type makes it one.
    static void name_casts()
    {
        for (std::size_t cast = 0; cast < g_castinfo.size(); ++cast) {
            CastInfo& record = g_castinfo[cast];
            const unsigned number = static_cast<unsigned>(cast % 1000);
            std::snprintf(record.name, sizeof record.name, "CAST_%03u", number);
            std::snprintf(record.display_name, sizeof record.display_name, "Cast %u", number);
            record.cast_number = static_cast<std::int32_t>(cast);
            record.behaviour_kind = 1;
            record.script_set = ACTOR_TEST_SCRIPT_SET;
        }
        std::snprintf(g_castinfo[ACTOR_CAST_HERO].name, sizeof g_castinfo[ACTOR_CAST_HERO].name, "%s",
                      FUZZ_WORLD_HERO_NAME);
        g_castinfo[FUZZ_WORLD_ENEMY_CAST].spawn_type = ACTOR_SPAWN_ENEMY;
    }

    // The demo's effects at their ids, for the scripts and map files that start effects; parsed
    // once, as every room holds the same.
    static const std::vector<EffectListEntry>& demo_effects()
    {
        static const std::vector<EffectListEntry> parsed = [] {
            std::vector<EffectListEntry> entries(EFFECT_ID_COUNT);
            const EftDataSet data = demo_effect_data();
            for (std::size_t id = 0; id < data.list.size(); ++id)
                for (const auto& [name, file] : data.files)
                    if (!name.empty() && name == data.list[id].name &&
                        eft_parse_ef2(entries[id], eft_ef2_bytes(file)) != S_OK)
                        std::abort();
            return entries;
        }();
        return parsed;
    }

    std::uint8_t m_saved_effect_switch = 0;
};

// The process's one room of the target's kind, kept from input to input.
template <class World> World& fuzz_room()
{
    static World room;
    return room;
}
// The target's set-up step: `const FuzzSetUp set_up{fuzz_prepare_room<XsoWorld>};`.
template <class World> void fuzz_prepare_room()
{
    fuzz_room<World>().Prepare();
}
