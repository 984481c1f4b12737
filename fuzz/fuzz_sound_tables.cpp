// The music and sound-effect tables: the same bytes are "release\music\bgmdef.txt", a loose
// file beside the program, and "data\wave\effect\effectdef.txt" in the archive. Both are read as
// the game's start reads them, then every entry is checked as the players use it: within the
// tables' limits, names terminated in their fields, and each effect's archive path made.
#include "fuzz_archive.h"
#include "game/g_sound.h"

#include <cstring>

namespace {

// The loose file lies relative to the program's folder, which the game makes the working one.
void load_bgm_table_in(const std::filesystem::path& folder)
{
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    fuzz_guard([] { sound_load_bgm_table(); });
    std::filesystem::current_path(working);
}

void check_tables()
{
    if (g_bgm_count < 0 || g_bgm_count > SOUND_BGM_CAPACITY) std::abort();
    for (std::int32_t i = 0; i < g_bgm_count; ++i)
        if (strnlen(g_bgm_table[i].name, sizeof g_bgm_table[i].name) == sizeof g_bgm_table[i].name)
            std::abort();
    if (g_sound_count < 0 || g_sound_count > SOUND_EFFECT_CAPACITY) std::abort();
    for (std::int32_t id = 0; id < g_sound_count; ++id) {
        const SoundGroupDef& def = g_sound_table[id];
        if (strnlen(def.wav_path, sizeof def.wav_path) > SOUND_WAV_NAME_MAX) std::abort();
        sound_load_effect(id); // no audio group: the path is made and the effect marked failed
        if (strnlen(def.wav_path, sizeof def.wav_path) == sizeof def.wav_path) std::abort();
    }
}

const FuzzSetUp k_set_up{fuzz_install_work_block};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_install_work_block();
    const ArchiveSource file{SOUND_EFFECT_TABLE_PATH, std::vector<std::uint8_t>(data, data + size)};
    if (!fuzz_mount_archive(std::span(&file, 1))) std::abort();
    if (!tools_write_file(fuzz_folder() / "release" / "music" / "bgmdef.txt", FuzzBytes(data, size)))
        std::abort();
    load_bgm_table_in(fuzz_folder());
    fuzz_guard([] { sound_load_effect_table(); });
    check_tables();
    sound_free_tables();
    vfs_close_all();
    return 0;
}
