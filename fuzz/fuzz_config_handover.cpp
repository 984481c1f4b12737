// What the game hands the settings program: the bytes as the screenshot's shared memory, written
// as a PNG file below the current folder (or refused) with the done flag set either way; and as
// an atom's text, turned into the balloon's text.
#include "config/cfg_handover.h"
#include "config/wnd_main.h"
#include "core/handover.h"
#include "fuzz_common.h"
#include "platform/win_atom.h"
#include "platform/win_file.h"
#include "platform/win_kernel.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace {

// The files beside the input's folder and below them, the input's folder left out.
std::set<std::filesystem::path> files_outside(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> files;
    auto entry = std::filesystem::recursive_directory_iterator(folder.parent_path());
    for (; entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        if (entry->path() == folder)
            entry.disable_recursion_pending();
        else if (entry->is_regular_file())
            files.insert(entry->path());
    }
    return files;
}

void hand_over_screenshot(FuzzBytes bytes)
{
    const std::filesystem::path& folder = fuzz_fresh_folder();
    SetCurrentDirectoryA(fuzz_windows_folder(folder).c_str());
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(bytes.size()),
                                        SCREENSHOT_SHARE_NAME);
    if (!mapping) return; // an empty block cannot be shared
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) std::abort();
    std::memcpy(view, bytes.data(), bytes.size());
    const auto before = files_outside(folder);
    HRESULT result = cfg_save_shared_screenshot();
    if (FAILED(result)) fuzz_check_failure(result);
    if (bytes.size() >= 4 && static_cast<const ScreenshotShareHeader*>(view)->done != 1) std::abort();
    if (files_outside(folder) != before) std::abort(); // nothing is written outside the current folder
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

void convert_atom_text(FuzzBytes bytes)
{
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text = text.substr(0, std::min(text.find('\0'), ATOM_NAME_MAX));
    ATOM atom = GlobalAddAtomA(text.c_str());
    if (!atom) return;
    char name[ATOM_NAME_MAX + 1];
    UINT length = GlobalGetAtomNameA(atom, name, sizeof name);
    GlobalDeleteAtom(atom);
    const std::string_view given(name, length);
    std::string shown = cfg_balloon_text(given);
    // One final line end is dropped: a text that ends in two (or is cut after two) keeps the first.
    if (shown.size() > CFG_BALLOON_TEXT_MAX ||
        (shown.ends_with("\r\n") && given.find("\n\n") == std::string_view::npos))
        std::abort();
    for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 1))
        if (at == 0 || shown[at - 1] != '\r') std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    hand_over_screenshot({data, size});
    convert_atom_text({data, size});
    return 0;
}
