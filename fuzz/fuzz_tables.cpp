// The game's data tables and scene list: the first byte chooses which of the six files the rest
// of the bytes are (packed by the target), the others are small valid files. The tables and the
// list are loaded as the game's start loads them, then every record is looked up, the data
// browser's texts made of every cast record, each scene searched for by its path, and every eex
// type made into a status block on each difficulty.
#include "fuzz_archive.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_status_block.h"
#include "lib/table_writer.h"
#include "object/wnd/go_wndmain2.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::array<const char*, 6> k_paths = {SCN_CASTINFO_PATH, SCN_ENEMYINFO_PATH, SCN_INVINFO_PATH,
                                                SCN_GAMEINFO_PATH, SCN_EEX_PATH,       SCN_SCENE_LIST_PATH};

// The valid plain files, in the order of k_paths.
const std::array<std::vector<std::uint8_t>, 6>& valid_files()
{
    static const std::array<std::vector<std::uint8_t>, 6> files = [] {
        const CastRecord casts[] = {{.name = "CAST_BRAM"}, {.name = "CAST_ROOK"}};
        const EnemyRecord enemies[] = {{}};
        const ItemRecord items[] = {{.name = "herb", .price = 5}, {.name = "sword"}};
        const EexRecord eex[] = {{.max_hp = 10}, {.max_hp = 20, .gold = 3, .level = 4}};
        const SceneListRecord scenes[] = {{.path = "s_10\\s_1010\\", .title = "first"},
                                          {.path = "s_10\\s_1020\\", .title = "second", .music = 2}};
        return std::array<std::vector<std::uint8_t>, 6>{cast_table_build(casts), enemy_table_build(enemies),
                                                        item_table_build(items), game_table_build({}),
                                                        eex_table_build(eex),    scene_list_build(scenes)};
    }();
    return files;
}

template <typename Lookup> void look_up_all(std::size_t count, Lookup lookup)
{
    for (std::size_t i = 0; i < count; ++i)
        lookup(static_cast<int>(i));
    fuzz_guard([&] { lookup(static_cast<int>(count)); }); // one past the end is the lookups' error
}

// The viewer's texts hold what the record's fields hold up to their first zero, terminated.
void viewer_texts(const CastInfo& cast)
{
    MenuViewerEntry entry;
    menu_viewer_cast_texts(cast, entry);
    const auto kept = [](const char* text, std::size_t size, const char* field, std::size_t field_size) {
        const std::size_t length = strnlen(text, size);
        return length < size && length == std::min(strnlen(field, field_size), size - 1) &&
               std::memcmp(text, field, length) == 0;
    };
    if (!kept(entry.name, sizeof entry.name, cast.topic_name, sizeof cast.topic_name)) std::abort();
    if (!kept(entry.text, sizeof entry.text, cast.topic_text, sizeof cast.topic_text)) std::abort();
}

void use_tables()
{
    volatile std::uint32_t sum = 0;
    look_up_all(g_castinfo.size(), [&](int i) { sum = sum + scn_data_cast(i).name[0]; });
    for (const CastInfo& cast : g_castinfo)
        viewer_texts(cast);
    look_up_all(g_enemyinfo.size(),
                [&](int i) { sum = sum + static_cast<std::uint32_t>(scn_data_enemy(i).default_level); });
    look_up_all(g_invinfo.size(), [&](int i) { sum = sum + scn_data_item(i).name[0]; });
    for (std::int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        g_play_state.game_flags[GF_DIFFICULTY] = difficulty;
        g_play_state.game_flags[GF_VERY_EASY] = difficulty == 0;
        look_up_all(g_eexinfo.size(), [&](int i) {
            StatusBlock status{};
            scn_data_eex_params(status, i);
        });
    }
}

void use_scene_list()
{
    for (std::size_t i = 0; i < g_scene_list.size(); ++i) {
        const SceneEntry& scene = scn_data_scene(static_cast<int>(i));
        if (std::strlen(scene.text) >= sizeof scene.text) std::abort(); // the display name is terminated
        scn_data_find_scene(scene.path);
        char name[SCENE_PATH_SIZE];
        scene_script_path(scene.path, name, sizeof name);
        g_play_state.scene_id = static_cast<std::int32_t>(i);
        if (!scn_data_in_scene(scene.path)) std::abort();
    }
}

const FuzzSetUp k_set_up{[] {
    fuzz_install_work_block();
    valid_files();
}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz_install_work_block();
    const std::size_t fuzzed = data[0] % k_paths.size();
    std::vector<ArchiveSource> files;
    for (std::size_t i = 0; i < k_paths.size(); ++i) {
        const std::string plain(k_paths[i], std::strlen(k_paths[i]) - 2); // without ".z"
        files.push_back(fuzz_packed_source(plain, i == fuzzed ? FuzzBytes(data + 1, size - 1)
                                                              : FuzzBytes(valid_files()[i])));
    }
    if (!fuzz_mount_archive(files)) std::abort();
    fuzz_guard([] {
        scn_data_load_tables();
        use_tables();
    });
    fuzz_guard([] {
        scn_data_load_scene_list();
        use_scene_list();
    });
    scn_data_free();
    g_play_state = {};
    vfs_close_all();
    return 0;
}
