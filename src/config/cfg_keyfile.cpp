#include "config/cfg_keyfile.h"

#include "core/bytes.h"
#include "core/file.h"
#include "core/text.h"
#include "core/userdir.h"
#include "platform/win_file.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>

std::vector<const CfgPresetSlots*> g_cfg_presets;
std::vector<std::string> g_cfg_preset_names;
std::vector<std::string> g_cfg_preset_paths;

namespace {

constexpr int k_walk_depth_max = 16;

std::deque<CfgPresetSlots> g_cfg_user_presets;

CfgPresetSlots slots_of(const KeyAssignPreset (&preset)[KEY_SLOT_COUNT])
{
    CfgPresetSlots slots;
    std::copy(std::begin(preset), std::end(preset), slots.begin());
    return slots;
}

const CfgPresetSlots k_preset_arrows = slots_of(g_key_preset_arrows);
const CfgPresetSlots k_preset_wasd = slots_of(g_key_preset_wasd);

void add_preset(const CfgPresetSlots* slots, const char* name, std::string path)
{
    char cut[CFG_PRESET_NAME_SIZE];
    sys_copy_string(cut, name, sizeof cut);
    g_cfg_presets.push_back(slots);
    g_cfg_preset_names.emplace_back(cut);
    g_cfg_preset_paths.push_back(std::move(path));
}

// The 34 codes of a key file; none for a short file or a wrong magic or second word.
std::optional<KeyAssignTable> read_key_file(const char* path)
{
    File file;
    if (FAILED(file.OpenRead(path, FILE_FLAG_SEQUENTIAL_SCAN))) return std::nullopt;
    std::uint8_t bytes[CFG_KEY_FILE_SIZE];
    DWORD done = 0;
    if (FAILED(file.Read(bytes, sizeof bytes, &done)) || done != sizeof bytes) return std::nullopt;
    ByteReader reader(bytes);
    char magic[4];
    std::uint32_t zero = 1;
    std::uint32_t code_size = 0;
    std::uint32_t code_count = 0;
    KeyAssignTable table{};
    if (!reader.Read(magic) || !reader.Read(zero) || !reader.Read(code_size) || !reader.Read(code_count) ||
        !reader.Read(table))
        return std::nullopt;
    if (std::memcmp(magic, CFG_KEY_FILE_MAGIC, sizeof magic) != 0 || zero != 0) return std::nullopt;
    return table;
}

int walk(const std::string& folder, int depth, int (*on_file)(const char* path))
{
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int files = 0;
    do {
        if (entry.cFileName[0] == '.') continue;
        std::string path = folder + entry.cFileName;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ++files;
            if (on_file(path.c_str()) < 0) break;
        } else if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && depth < k_walk_depth_max) {
            files += walk(path + "\\", depth + 1, on_file);
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return files;
}

std::string user_folder()
{
    char folder[MAX_PATH];
    sys_user_folder(folder);
    return folder;
}

} // namespace

void cfg_presets_build()
{
    g_cfg_presets.clear();
    g_cfg_preset_names.clear();
    g_cfg_preset_paths.clear();
    add_preset(&k_preset_arrows, "Preset Type 1 [Arrows/ZXCV]", "");
    add_preset(&k_preset_wasd, "Preset Type 2 [WASD/Mouse]", "");
}

void cfg_presets_free()
{
    g_cfg_presets.clear();
    g_cfg_preset_names.clear();
    g_cfg_preset_paths.clear();
    g_cfg_user_presets.clear();
}

void cfg_keyfile_scan(const char* folder)
{
    dir_walk(folder, [](const char* path) {
        cfg_keyfile_load(path);
        return 0;
    });
}

int dir_walk(const char* folder, int (*on_file)(const char* path))
{
    char start[MAX_PATH];
    sys_copy_string(start, folder, sizeof start);
    path_make_dir(start, sizeof start);
    return walk(start, 0, on_file);
}

bool cfg_keyfile_load(const char* path)
{
    const char* name = path_file_name(path);
    const char* dot = sys_find_last_char(name, '.');
    if (!dot || !sys_names_equal(dot, ".ky")) return false;
    std::optional<KeyAssignTable> codes = read_key_file(path);
    if (!codes) return false;
    CfgPresetSlots& slots = g_cfg_user_presets.emplace_back(k_preset_arrows);
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        slots[slot].code = codes->codes[slot];
    add_preset(&slots, std::string(name, dot).c_str(), path);
    return true;
}

std::string cfg_keyfile_path(const char* name)
{
    return user_folder() + name + ".ky";
}

std::uint32_t cfg_presets_rebuild(std::uint32_t file_index)
{
    const bool known = file_index < g_cfg_presets.size();
    const std::string path = known ? g_cfg_preset_paths[file_index] : std::string();
    cfg_presets_free();
    cfg_presets_build();
    cfg_keyfile_scan(user_folder().c_str());
    const auto count = static_cast<std::uint32_t>(g_cfg_presets.size());
    if (!known) return std::min(file_index, count - 1);
    if (path.empty()) return file_index;
    auto found = std::find(g_cfg_preset_paths.begin(), g_cfg_preset_paths.end(), path);
    return found == g_cfg_preset_paths.end() ? 0
                                             : static_cast<std::uint32_t>(found - g_cfg_preset_paths.begin());
}
