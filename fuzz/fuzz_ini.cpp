// An ini file: loaded, read through every getter, changed, saved and reloaded. What is written
// reads back as the same keyed entries in the same order; once empty lines have gone (they are
// written and dropped on reading), a saved file stays byte for byte the same through further
// loads and saves.
#include "core/ini.h"
#include "fuzz_common.h"
#include "lib/archive_writer.h"
#include "temp_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* k_name = "fuzz.ini";

void read_every_value(IniFile& ini)
{
    for (const IniSection& section : std::deque<IniSection>(ini.Sections())) {
        if (!ini.FindSection(section.name.c_str())) std::abort(); // a loaded section must be found again
        for (const IniEntry& entry : section.entries) {
            std::int32_t number = 0;
            ini.GetInt(entry.key.c_str(), number);
            for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{300}}) {
                std::string text(size, '\0');
                ini.GetString(entry.key.c_str(), text.data(), size, true);
                ini.GetString(entry.key.c_str(), text.data(), size, false);
            }
        }
        GUID guid{};
        ini.GetDeviceIdentifier(guid);
    }
}

// Marks the file changed the same way in every copy, then saves it into the folder.
std::string save_changed(IniFile& ini, const std::filesystem::path& folder)
{
    ini.SelectSection("fuzz");
    ini.SetInt("changed", 1, 10);
    if (ini.SaveFile(fuzz_windows_folder(folder).c_str()) != S_OK) std::abort();
    return read_host_file(folder / k_name);
}

// The keyed entries in file order; comments and empty lines are left out.
std::vector<IniEntry> keyed_entries(const IniFile& ini)
{
    std::vector<IniEntry> entries;
    for (const IniSection& section : ini.Sections())
        for (const IniEntry& entry : section.entries)
            if (!entry.key.empty()) entries.push_back(entry);
    return entries;
}

bool same_entries(const std::vector<IniEntry>& a, const std::vector<IniEntry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const IniEntry& x, const IniEntry& y) {
        return x.key == y.key && x.value == y.value;
    });
}

[[noreturn]] void broken_promise(const char* what)
{
    std::fprintf(stderr, "ini round trip: %s\n", what);
    std::abort();
}

// Loads the file of that folder and reads every value.
void load(IniFile& ini, const std::filesystem::path& folder)
{
    if (ini.LoadFile(fuzz_windows_folder(folder).c_str()) != S_OK) std::abort();
    read_every_value(ini);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& folder = fuzz_fresh_folder();
    if (!tools_write_file(folder / k_name, std::span(data, size))) std::abort();
    IniFile ini(k_name);
    load(ini, folder);
    save_changed(ini, folder / "first");

    IniFile reloaded(k_name);
    load(reloaded, folder / "first");
    if (!same_entries(keyed_entries(ini), keyed_entries(reloaded))) broken_promise("the entries changed");
    const std::string second = save_changed(reloaded, folder / "second");

    IniFile again(k_name);
    load(again, folder / "second");
    if (save_changed(again, folder / "third") != second) broken_promise("a saved file changed");
    return 0;
}
