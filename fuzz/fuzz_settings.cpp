// The game's "kro_win.ini": read through the start-up's readers (the kernel switches and the game
// settings for a file of the current version, the engine settings always), then the shutdown's
// write-back into a fresh copy of the file, which must load and read again. A corrupt file never
// stops the game: every value falls back to its default.
#include "app/app_settings.h"
#include "core/ini.h"
#include "fuzz_common.h"
#include "lib/archive_writer.h"

namespace {

constexpr const char* k_name = "kro_win.ini";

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
    if (!tools_write_file(folder / k_name, std::span(data, size))) std::abort();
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
