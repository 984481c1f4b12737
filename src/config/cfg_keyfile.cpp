/*
 * Keeps the key presets the Input page offers: the two built-in presets first, then each valid
 * ".ky" file found by walking the user folder and its subfolders. Three parallel vectors hold the
 * slots, names and paths under the same index, and settings.file_index points into them. Key files
 * are a fixed block: magic, a zero word, the code size, the code count, then one 32-bit code per
 * slot. Saving writes a file and rebuilds the list, selecting the new file; deleting removes the
 * file and selects index 0 without rebuilding.
 */
#include "config/cfg_keyfile.h"

#include "config/app_config.h"
#include "config/app_entry.h"
#include "config/wnd_main.h"
#include "core/bytes.h"
#include "core/file.h"
#include "core/sys.h"
#include "core/text.h"
#include "core/userdir.h"
#include "platform/win_commdlg.h"
#include "platform/win_file.h"
#include "platform/win_user.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>

// Index i of all three vectors is the same preset; a built-in preset has an empty path, which
// cfg_presets_rebuild uses to tell it from a file.
std::vector<const CfgPresetSlots*> g_cfg_presets;
std::vector<std::string> g_cfg_preset_names;
std::vector<std::string> g_cfg_preset_paths;

namespace {

constexpr int k_walk_depth_max = 16;
constexpr unsigned k_proposals = 100;
constexpr std::uint32_t k_key_code_size = 4;
constexpr DWORD k_save_flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE |
                               OFN_NONETWORKBUTTON | OFN_LONGNAMES | OFN_ENABLESIZING;
constexpr char k_save_filter[] = "Key Config File (*.ky)\0*.ky\0";

// A deque, because appending never moves its elements, so the pointers stored in g_cfg_presets
// stay valid while more files load; it is cleared only together with the vectors.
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
    // The shown name is cut to fit CFG_PRESET_NAME_SIZE; the stored path stays whole.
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
    // Only the magic and the zero word decide validity; the size and count words are read past,
    // and the codes are taken from their fixed place.
    if (std::memcmp(magic, CFG_KEY_FILE_MAGIC, sizeof magic) != 0 || zero != 0) return std::nullopt;
    return table;
}

using OnFolder = void (*)(const std::string& folder);

// `on_folder`, when given, sees each folder before its entries.
int walk(const std::string& folder, int depth, int (*on_file)(const char* path), OnFolder on_folder)
{
    if (on_folder) on_folder(folder);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &entry);
    // A folder that cannot be listed counts as empty.
    if (find == INVALID_HANDLE_VALUE) return 0;
    int files = 0;
    do {
        // A FIFO or device is no key file, and reading one could wait for ever.
        if (entry.cFileName[0] == '.' || (entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)) continue;
        std::string path = folder + entry.cFileName;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ++files;
            // A negative result ends only this folder's listing; an enclosing walk goes on with
            // its next entry.
            if (on_file(path.c_str()) < 0) break;
        } else if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && depth < k_walk_depth_max) {
            files += walk(path + "\\", depth + 1, on_file, on_folder);
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return files;
}

int walk_from(const char* folder, int (*on_file)(const char* path), OnFolder on_folder)
{
    char start[MAX_PATH];
    sys_copy_string(start, folder, sizeof start);
    // walk appends entry names directly to the folder string, so the start must be in folder form
    // before the first join.
    path_make_dir(start, sizeof start);
    return walk(start, 0, on_file, on_folder);
}

std::string user_folder()
{
    char folder[MAX_PATH];
    sys_user_folder(folder);
    return folder;
}

// The first "key_NN.ky" the user folder does not hold yet; the last one when all are taken.
std::string proposed_name(const std::string& folder)
{
    char name[16] = "";
    // Tries key_00.ky to key_99.ky and stops at the first that cannot be opened: with key_00 and
    // key_01 present, key_02.ky is proposed; with all hundred present the name stays key_99.ky.
    for (unsigned i = 0; i < k_proposals; ++i) {
        std::snprintf(name, sizeof name, "key_%02u.ky", i);
        File probe;
        if (FAILED(probe.OpenRead((folder + name).c_str(), 0))) break;
    }
    return name;
}

// The path the user chose, or none when the dialog was cancelled.
std::optional<std::string> ask_save_path(HWND owner, const std::string& folder)
{
    char path[MAX_PATH] = "";
    sys_copy_string(path, proposed_name(folder).c_str(), sizeof path);
    OPENFILENAMEA request{};
    // Older systems get the smaller structure, which has no FlagsEx, so that field is set only for
    // the full one below.
    request.lStructSize = g_os_generation > 10 ? sizeof request : OPENFILENAME_SIZE_VERSION_400A;
    request.hwndOwner = owner;
    request.lpstrFilter = k_save_filter;
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrInitialDir = folder.c_str();
    request.lpstrTitle = "Save Key Config";
    request.Flags = k_save_flags;
    if (g_os_generation > 10) request.FlagsEx = OFN_EX_NOPLACESBAR;
    if (!GetSaveFileNameA(&request)) return std::nullopt;
    std::string chosen = path;
    // Only the file's own name counts: a dot in a folder's name is no extension.
    if (!std::strchr(path_file_name(chosen.c_str()), '.')) chosen += ".ky";
    return chosen;
}

HRESULT write_key_file(const std::string& path, const KeyAssignTable& keys)
{
    std::uint8_t bytes[CFG_KEY_FILE_SIZE] = {};
    std::memcpy(bytes, CFG_KEY_FILE_MAGIC, sizeof CFG_KEY_FILE_MAGIC);
    // Bytes 0..3 the magic, 4..7 the zero word (left by the zeroed buffer), 8 the code size, 12
    // the slot count, codes from 16: slot 33 lands at 16 + 33 * 4 = 148.
    bytes_put_u32(bytes, 8, k_key_code_size);
    bytes_put_u32(bytes, 12, KEY_SLOT_COUNT);
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        bytes_put_u32(bytes, 16 + std::size_t(slot) * k_key_code_size, std::uint32_t(keys.codes[slot]));
    File file;
    if (HRESULT opened = file.OpenWrite(path.c_str(), 0); FAILED(opened)) return opened;
    DWORD done = 0;
    file.Write(bytes, sizeof bytes, &done);
    // A failed write makes the close fail too, and keep what was there before.
    return file.Close();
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
    return walk_from(folder, on_file, nullptr);
}

void cfg_keyfile_remove_leftovers(const char* folder)
{
    walk_from(
        folder, [](const char*) { return 0; },
        [](const std::string& found) {
            constexpr const char* k_key_files[] = {"*.ky"};
            file_remove_leftovers(found.c_str(), k_key_files);
        });
}

bool cfg_keyfile_load(const char* path)
{
    const char* name = path_file_name(path);
    const char* dot = sys_find_last_char(name, '.');
    if (!dot || !sys_names_equal(dot, ".ky")) return false;
    std::optional<KeyAssignTable> codes = read_key_file(path);
    if (!codes) return false;
    // Each slot starts as a copy of the arrows preset, so every field but the code comes from it.
    CfgPresetSlots& slots = g_cfg_user_presets.emplace_back(k_preset_arrows);
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        slots[slot].code = codes->codes[slot];
    // The shown name is the file name without its extension: "key_02.ky" becomes "key_02".
    add_preset(&slots, std::string(name, dot).c_str(), path);
    return true;
}

std::string cfg_keyfile_path(const char* name)
{
    return user_folder() + name + ".ky";
}

std::uint32_t cfg_presets_rebuild(std::uint32_t file_index)
{
    // The selected preset's path is taken before the lists are cleared, so a file preset can be
    // found again by path after the rescan.
    const bool known = file_index < g_cfg_presets.size();
    const std::string path = known ? g_cfg_preset_paths[file_index] : std::string();
    cfg_presets_free();
    cfg_presets_build();
    cfg_keyfile_scan(user_folder().c_str());
    const auto count = static_cast<std::uint32_t>(g_cfg_presets.size());
    // An index that was out of range is clamped: 7 with 4 presets gives 3 (there are always at
    // least the 2 built-ins).
    if (!known) return std::min(file_index, count - 1);
    // A built-in preset keeps its index, since built-ins always come first in the same order.
    if (path.empty()) return file_index;
    auto found = std::find(g_cfg_preset_paths.begin(), g_cfg_preset_paths.end(), path);
    // A selected file that is gone after the rescan falls back to preset 0.
    return found == g_cfg_preset_paths.end() ? 0
                                             : static_cast<std::uint32_t>(found - g_cfg_preset_paths.begin());
}

bool cfg_keyfile_save(ConfigSettings& settings, HWND owner)
{
    const std::string folder = user_folder();
    std::optional<std::string> path = ask_save_path(owner, folder);
    if (!path) return false;
    if (HRESULT written = write_key_file(*path, settings.keys); FAILED(written)) {
        cfg_report_unwritten(owner, path->c_str(), written);
        return false;
    }
    settings.file_index = cfg_presets_rebuild(settings.file_index);
    // The file just written is looked up only among the file presets; a file saved outside the
    // user folder is not scanned, and the index then stays as the rebuild left it.
    for (std::size_t i = CFG_BUILTIN_PRESETS; i < g_cfg_preset_paths.size(); ++i)
        if (sys_names_equal(g_cfg_preset_paths[i].c_str(), path->c_str())) {
            settings.file_index = static_cast<std::uint32_t>(i);
            break;
        }
    return true;
}

bool cfg_keyfile_delete(ConfigSettings& settings, HWND owner)
{
    const std::uint32_t index = settings.file_index;
    // Built-in presets and an index past the list are never deleted.
    if (index < CFG_BUILTIN_PRESETS || index >= g_cfg_presets.size()) return false;
    const std::string question = "Delete " + g_cfg_preset_names[index] + "?";
    if (MessageBoxA(owner, question.c_str(), CFG_TITLE, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return false;
    if (!DeleteFileA(g_cfg_preset_paths[index].c_str())) return false;
    // The list still holds the deleted file until the next rebuild; only the selection moves, to
    // the first built-in.
    settings.file_index = 0;
    return true;
}
