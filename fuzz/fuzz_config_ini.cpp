// The settings program's inis: the bytes as "kro_win.ini" and as "config.ini" in the user folder,
// read into the settings record, written and read again. A refused outfit is the program's own
// fatal error. After the first write the files are settled: reading them and writing again
// changes neither the record nor either file.
#include "config/app_config.h"
#include "config/cfg_keyfile.h"
#include "core/userdir.h"
#include "fuzz_common.h"
#include "lib/archive_writer.h"
#include "platform/impl/host_path.h"
#include "temp_folder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::size_t k_after_enumeration = offsetof(ConfigSettings, renderer);

std::string user_file(const char* name)
{
    return host_path_from_windows(sys_user_file_path(name));
}

std::string user_folder()
{
    char folder[MAX_PATH];
    sys_user_folder(folder);
    return folder;
}

// Both files read into the record, then written back and saved.
void read_and_write()
{
    IniFile config("config.ini");
    config.LoadFile(user_folder().c_str());
    cfg_config_ini_read(config, g_cfg_settings);
    IniFile game("kro_win.ini");
    ini_load_user(game);
    fuzz_guard([&] { cfg_settings_read_ini(game, g_cfg_settings); });
    cfg_settings_write_ini(game, g_cfg_settings);
    cfg_config_ini_write(config, g_cfg_settings);
    config.SaveFile(user_folder().c_str());
}

// The record after the enumeration, byte for byte.
std::string record()
{
    const char* first = reinterpret_cast<const char*>(&g_cfg_settings) + k_after_enumeration;
    return std::string(first, sizeof(ConfigSettings) - k_after_enumeration);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WorkingDirectoryGuard folder; // the input defaults make the program's folder current
    for (const char* name : {"kro_win.ini", "config.ini"})
        if (!tools_write_file(user_file(name), std::span(data, size))) std::abort();
    cfg_settings_set_defaults(g_cfg_settings);
    cfg_startup_defaults(g_cfg_settings);
    read_and_write();

    read_and_write();
    const std::string settled = record();
    const std::string game_file = read_host_file(user_file("kro_win.ini"));
    const std::string config_file = read_host_file(user_file("config.ini"));
    read_and_write();
    if (record() != settled || read_host_file(user_file("kro_win.ini")) != game_file ||
        read_host_file(user_file("config.ini")) != config_file)
        std::abort();
    cfg_presets_free();
    return 0;
}
