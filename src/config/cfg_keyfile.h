// Key presets: the two built-in ones and every key file ("*.ky") below the user folder, as the
// Input Assignments page lists them. The preset list is three parallel lists (codes with their
// labels, names, file paths); "FileIndex" of "kro_win.ini" is an index into them.
#pragma once

#include "lowlv/input/input_settings.h"
#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint32_t CFG_BUILTIN_PRESETS = 2;
constexpr std::size_t CFG_PRESET_NAME_SIZE = 48; // at most 47 bytes and a terminator
constexpr std::size_t CFG_KEY_FILE_SIZE = 152;   // "Kya\0", 0, 4, 34 and 34 codes, little-endian
constexpr char CFG_KEY_FILE_MAGIC[4] = {'K', 'y', 'a', '\0'};

struct ConfigSettings;

using CfgPresetSlots = std::array<KeyAssignPreset, KEY_SLOT_COUNT>;

// Index 0 "Preset Type 1 [Arrows/ZXCV]", 1 "Preset Type 2 [WASD/Mouse]", then the key files in
// the order of the walk. The built-in presets point at their static tables; the others are
// owned by g_cfg_user_presets. A path is empty for a built-in preset.
extern std::vector<const CfgPresetSlots*> g_cfg_presets;
extern std::vector<std::string> g_cfg_preset_names;
extern std::vector<std::string> g_cfg_preset_paths;

// Empties the lists and adds the two built-in presets.
void cfg_presets_build();
// Frees the user presets and empties the lists.
void cfg_presets_free();
// Adds the key files found below the folder (a '\'-ended path).
void cfg_keyfile_scan(const char* folder);
// Walks the folder by path, never changing the current folder: in the folder's listed order,
// every file is handed to `on_file` with its path, and every sub-folder (not a symbolic link,
// not deeper than 16 levels below `folder`) is walked in its turn; names beginning with '.' are
// skipped. A negative result of `on_file` ends the folder it was in. Returns the files handed over.
int dir_walk(const char* folder, int (*on_file)(const char* path));
// Removes the temporaries that unfinished key-file writes left (file_remove_leftovers) in every
// folder the key-file walk from `folder` reads.
void cfg_keyfile_remove_leftovers(const char* folder);
// Appends the key file at the path to the list: its codes with the built-in labels, its file
// name without the extension (cut to 47 bytes) and the path. A file whose name has no ".ky"
// extension (any case), or which is shorter than 152 bytes, or whose magic or second word is
// wrong, is left out: false.
bool cfg_keyfile_load(const char* path);
// "<user folder><name>.ky".
std::string cfg_keyfile_path(const char* name);
// Rebuilds the list from the built-in presets and the user folder. Returns where the preset
// `file_index` named before now stands: a built-in keeps its index, a key file is found by its
// path (0 when it is gone); an index the old list did not hold is clamped to the new last one.
std::uint32_t cfg_presets_rebuild(std::uint32_t file_index);
// Saves the settings' key table as a key file the user names in the save dialog (owned by
// `owner`), proposing the first free "key_NN.ky" of the user folder; a name without an extension
// gets ".ky". The list is rebuilt, and a file it now holds becomes "FileIndex"; a file saved
// outside the user folder is written but not listed, and "FileIndex" stays. False when the user
// cancelled or the file could not be written; the failure is told in a box over `owner`.
bool cfg_keyfile_save(ConfigSettings& settings, HWND owner);
// After the user's OK, deletes the selected key file (never a built-in preset) and selects the
// first preset. False when nothing was deleted.
bool cfg_keyfile_delete(ConfigSettings& settings, HWND owner);
