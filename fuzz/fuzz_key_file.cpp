// A key file: the bytes as a ".ky" file in a user folder, scanned into the preset list; every
// code of every preset is shown and written as a name, which never indexes by the code.
#include "config/cfg_keyfile.h"
#include "fuzz_common.h"
#include "lib/archive_writer.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& folder = fuzz_fresh_folder();
    if (!tools_write_file(folder / "fuzz.ky", std::span(data, size))) std::abort();
    cfg_presets_build();
    cfg_keyfile_scan(fuzz_windows_folder(folder).c_str());
    if (g_cfg_presets.size() != g_cfg_preset_names.size() || g_cfg_presets.size() > CFG_BUILTIN_PRESETS + 1)
        std::abort();
    for (const CfgPresetSlots* preset : g_cfg_presets) {
        for (const KeyAssignPreset& slot : *preset) {
            const char* name = input_key_name(slot.code);
            char written[KEY_NAME_SIZE];
            input_key_ini_text(slot.code, written);
            if (!name && written[0] != '\0') std::abort(); // a code without a name writes as empty
        }
    }
    for (const std::string& name : g_cfg_preset_names)
        if (name.size() >= CFG_PRESET_NAME_SIZE) std::abort();
    cfg_presets_free();
    return 0;
}
