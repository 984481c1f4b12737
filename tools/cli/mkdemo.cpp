// mkdemo [--keep-common] DATA_FOLDER PROGRAM_FOLDER [USER_INI]
// Writes the demo data folder, points the program's "common.ini" at it (with --keep-common only
// when the program has none: a player's own, whose "BaseDir" may name other data, is kept),
// writes the logo movie into the program's folder (where the game opens movies), and writes a
// first "kro_win.ini" of the current version when a user ini is named and the user has none yet.
// The settings program's demo goes into the same user folder: "GameClearFlagEasy" in the user
// ini (added to one that lacks it, as "GameClearFlag" 1 is, so that the title offers the time
// attack) and a key file "Demo Keys.ky" when the folder holds none.
#include "lib/archive_writer.h"
#include "lib/demo_writer.h"
#include "lib/key_file_writer.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/input/input_settings.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// ---- The settings program's demo -------------------------------------------------------------

// "key=value" added at the start of the ini's [game] section (a section of its own at the end
// when there is none), unless the file has the key already.
bool add_game_key_when_missing(const std::filesystem::path& ini, std::string_view key, std::string_view value)
{
    std::ifstream in(ini, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("\n" + std::string(key) + "=") != std::string::npos) return true;
    const std::string entry = std::string(key) + "=" + std::string(value) + "\r\n";
    std::size_t section = text.find("[game]\r\n");
    if (section == std::string::npos)
        text += (text.empty() || text.ends_with("\n") ? "" : "\r\n") + std::string("[game]\r\n") + entry;
    else
        text.insert(section + 8, entry);
    return tools_write_file(ini, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The WASD preset with Space for "Jump/Cancel" (the jump's own key moves to the boost).
bool write_demo_key_file(const std::filesystem::path& user_folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user_folder, error)) {
        std::string extension = entry.path().extension().string();
        if (extension.size() == 3 && extension[0] == '.' && (extension[1] | 0x20) == 'k' &&
            (extension[2] | 0x20) == 'y')
            return true;
    }
    std::array<std::int32_t, KEY_SLOT_COUNT> codes;
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        codes[std::size_t(slot)] = g_key_preset_wasd[slot].code;
    std::swap(codes[KEY_JUMP], codes[KEY_USE]);
    return tools_write_file(user_folder / "Demo Keys.ky", key_file_build(codes));
}

} // namespace

int main(int argc, char** argv)
{
    const bool keep_common = argc > 1 && std::string_view(argv[1]) == "--keep-common";
    if (keep_common) {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: mkdemo [--keep-common] DATA_FOLDER PROGRAM_FOLDER [USER_INI]\n");
        return 2;
    }
    const std::filesystem::path data = std::filesystem::absolute(argv[1]);
    const std::filesystem::path program = argv[2];
    const std::filesystem::path user_ini = argc == 4 ? argv[3] : "";
    if (!demo_write_data(data, shader_file_names())) {
        std::fprintf(stderr, "mkdemo: cannot write the demo data into %s\n", data.c_str());
        return 1;
    }
    std::string common = demo_common_ini(data);
    const bool keep = keep_common && std::filesystem::exists(program / "common.ini");
    if (!keep && !tools_write_file(program / "common.ini",
                                   {reinterpret_cast<const std::uint8_t*>(common.data()), common.size()})) {
        std::fprintf(stderr, "mkdemo: cannot write %s\n", (program / "common.ini").c_str());
        return 1;
    }
    if (!demo_write_movies(program)) {
        std::fprintf(stderr, "mkdemo: cannot write the movies into %s\n", program.c_str());
        return 1;
    }
    if (!user_ini.empty() && !std::filesystem::exists(user_ini)) {
        std::error_code error;
        std::filesystem::create_directories(user_ini.parent_path(), error);
        std::string ini = demo_game_ini();
        if (!tools_write_file(user_ini, {reinterpret_cast<const std::uint8_t*>(ini.data()), ini.size()})) {
            std::fprintf(stderr, "mkdemo: cannot write %s\n", user_ini.c_str());
            return 1;
        }
    }
    if (!user_ini.empty() && (!add_game_key_when_missing(user_ini, "GameClearFlagEasy", "1") ||
                              !add_game_key_when_missing(user_ini, "GameClearFlag", "1") ||
                              !write_demo_key_file(user_ini.parent_path()))) {
        std::fprintf(stderr, "mkdemo: cannot write the settings program's demo beside %s\n",
                     user_ini.c_str());
        return 1;
    }
    return 0;
}
