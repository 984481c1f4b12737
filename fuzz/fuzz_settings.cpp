// The game's "kro_win.ini": read through the start-up's readers (the kernel switches and the game
// settings for a file of the current version, the engine settings always), then the shutdown's
// write-back into a fresh copy of the file, which must load and read again. The same bytes are
// the program folder's "common.ini", read as three starts read it: the first may write its
// default back, the later ones must find a settled file. A corrupt file never stops the game:
// every value falls back to its default.
#include "app/app_entry.h"
#include "app/app_settings.h"
#include "core/ini.h"
#include "core/userdir.h"
#include "fuzz_common.h"
#include "lib/archive_writer.h"

namespace {

constexpr const char* k_name = "kro_win.ini";

// A start may write its default back (the values then lose what the writer drops, such as
// control characters); from the second start on, reading changes neither the values nor the file.
void read_common_ini(const std::filesystem::path& folder, const std::string& windows)
{
    app_read_common_ini(windows.c_str());
    app_read_common_ini(windows.c_str());
    const std::string base_dir = g_base_dir;
    const std::uint8_t here = g_user_profile_here;
    const auto written = std::filesystem::file_size(folder / "common.ini");
    app_read_common_ini(windows.c_str());
    if (base_dir != g_base_dir || here != g_user_profile_here ||
        std::filesystem::file_size(folder / "common.ini") != written)
        std::abort();
}

void read_settings(const std::string& folder)
{
    IniFile ini(k_name);
    if (ini.LoadFile(folder.c_str()) != S_OK) std::abort();
    const bool current = app_read_ini_version(ini) == APP_INI_VERSION;
    if (current) app_read_kernel_settings(ini);
    EngineParams params{};
    app_read_engine_settings(ini, reinterpret_cast<HWND>(std::uintptr_t{0x5EED}), params);
    if (current) app_read_game_settings(ini);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& folder = fuzz_fresh_folder();
    const std::string windows = fuzz_windows_folder(folder);
    if (!tools_write_file(folder / k_name, std::span(data, size)) ||
        !tools_write_file(folder / "common.ini", std::span(data, size)))
        std::abort();
    g_base_dir[0] = 0;
    g_user_profile_here = 0;
    read_common_ini(folder, windows);
    app_reset_settings();
    read_settings(windows);

    IniFile ini(k_name);
    if (ini.LoadFile(windows.c_str()) != S_OK) std::abort();
    app_write_kernel_settings(ini);
    app_write_settings(ini);
    if (ini.SaveFile(windows.c_str()) != S_OK) std::abort();
    read_settings(windows);
    app_reset_settings();
    return 0;
}
