/*
 * Readies one boss class for a frame benchmark. bench_boss_files gathers the class's demo models,
 * its meshes and a scene list whose second record is the class's arena folder.
 * bench_enter_boss_arena loads that list from the mounted archive, selects scene 1 and hands the
 * arena over. bench_make_boss then fills the eex table and runs the boss command's create at
 * BENCH_BOSS_PLACE. The files are mounted first, the arena is entered next and the boss is made
 * last.
 */
#include "common/bench_boss.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "lib/demo_bosses.h"
#include "lib/packed_writer.h"
#include "lib/table_writer.h"
#include "object/boss/boss_command.h"

#include <bit>

namespace {

constexpr std::size_t BOSS_EEX_ROWS = 13;
constexpr float BOSS_HP = 5000.0f; // never beaten in a run

// The arena a class is measured in: GoBoss5's wide one, every other class's first.
const BossArenaRow* bench_arena_row(std::uint8_t class_code)
{
    // GoBoss5 takes arena BENCH_TITAN_ARENA and every other class takes arena 0; the result can be
    // null, and both callers check for that.
    return boss_arena_row_of(class_code, class_code == BENCH_TITAN_CLASS ? BENCH_TITAN_ARENA : 0);
}

} // namespace

std::vector<ArchiveSource> bench_boss_files(std::uint8_t class_code)
{
    std::vector<ArchiveSource> files;
    for (const DemoModelFile& file : demo_boss_model_files(class_code))
        for (ArchiveSource& packed : demo_model_archive_files(file))
            files.push_back(std::move(packed));
    for (ArchiveSource& file : demo_boss_mesh_files(class_code))
        files.push_back(std::move(file));
    if (const BossArenaRow* row = bench_arena_row(class_code)) {
        // Scene 0 is a fixed folder and scene 1 is the arena's folder, which is why entering sets
        // scene_id to 1.
        const std::vector<SceneListRecord> scenes = {{.path = "s_10\\s_1000\\"}, {.path = row->folder}};
        files.push_back({SCN_SCENE_LIST_PATH, packed_build(scene_list_build(scenes))});
    }
    return files;
}

void bench_enter_boss_arena(std::uint8_t class_code)
{
    scn_data_load_scene_list();
    g_play_state.scene_id = 1;
    if (const BossArenaRow* row = bench_arena_row(class_code)) boss_arena_hand_over_to(*row);
}

GoBoss* bench_make_boss(std::uint8_t class_code)
{
    EexInfo row{};
    row.max_hp = BOSS_HP;
    row.level = 1;
    // All 13 rows get the same 5000 HP and level 1, so any row the boss reads holds HP it never
    // loses in a run.
    g_eexinfo.assign(BOSS_EEX_ROWS, row);
    const ScriptWord words[] = {
        static_cast<ScriptWord>(BOSS_CMD_CREATE), std::bit_cast<ScriptWord>(BENCH_BOSS_PLACE.x),
        std::bit_cast<ScriptWord>(BENCH_BOSS_PLACE.y), std::bit_cast<ScriptWord>(BENCH_BOSS_PLACE.z)};
    // The command gets its word count (4): create, then the place's x, y and z bit-cast unchanged
    // into script words.
    boss_script_command(static_cast<std::uint32_t>(std::size(words)), words);
    GoBoss* boss = boss_first_live_of(class_code);
    // The battle flag is raised only when a live boss of the class was found.
    if (boss) play_flag(GF_BATTLE) = 1;
    return boss;
}
