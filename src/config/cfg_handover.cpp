#include "config/cfg_handover.h"

#include "config/cfg_keyfile.h"
#include "config/png_file.h"
#include "config/wnd_main.h"
#include "core/file.h"
#include "core/handover.h"
#include "core/userdir.h"
#include "platform/win_atom.h"
#include "platform/win_file.h"
#include "platform/win_kernel.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// The game waits for the done flag, then this long is left for it to read the flag before the
// view goes.
constexpr DWORD k_done_linger_ms = 500;

// What the settings program writes: its own and the game's settings in the user folder (and the
// key files wherever the key walk finds them), and the screenshots it is handed in their folder
// below the current one.
constexpr const char* k_user_file_names[] = {"config.ini", "kro_win.ini"};
constexpr const char* k_screenshot_file_names[] = {"img??.png"};
constexpr char k_screenshot_folder[] = "screenshot\\";

// Only a file below the current folder: no root, no drive, no ".." part.
bool is_safe_relative_name(std::string_view name)
{
    if (name.empty() || name.front() == '\\' || name.front() == '/' ||
        name.find(':') != std::string_view::npos)
        return false;
    while (!name.empty()) {
        std::size_t end = name.find_first_of("\\/");
        if (name.substr(0, end) == "..") return false;
        name = end == std::string_view::npos ? std::string_view{} : name.substr(end + 1);
    }
    return true;
}

// The header's picture as a non-owning image, when all of it lies inside the view.
bool wrap_picture(const ScreenshotShareHeader& header, std::uint64_t view_size, Image32& picture)
{
    const std::uint64_t width = header.width, height = header.height, pitch = header.pitch;
    if (width == 0 || height == 0 || pitch < width * 4 || pitch > INT32_MAX) return false;
    if (sizeof header + pitch * height > view_size) return false;
    picture.pixels = const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(&header + 1));
    picture.pitch = std::int32_t(pitch);
    picture.width = std::int32_t(width);
    picture.height = std::int32_t(height);
    return true;
}

HRESULT write_picture(const ScreenshotShareHeader& header, std::uint64_t view_size)
{
    const char* end = static_cast<const char*>(std::memchr(header.file_name, 0, sizeof header.file_name));
    if (!end) return E_FAIL;
    if (!is_safe_relative_name({header.file_name, std::size_t(end - header.file_name)})) return E_FAIL;
    Image32 picture;
    if (!wrap_picture(header, view_size, picture)) return E_FAIL;
    return png_encode_image(picture, header.file_name);
}

} // namespace

void cfg_remove_leftovers()
{
    char folder[MAX_PATH];
    sys_user_folder(folder);
    file_remove_leftovers(folder, k_user_file_names);
    cfg_keyfile_remove_leftovers(folder);
    file_remove_leftovers(k_screenshot_folder, k_screenshot_file_names);
}

LRESULT cfg_on_game_text(WndMain& main, WPARAM atom)
{
    char text[256];
    if (GlobalGetAtomNameA(ATOM(atom), text, sizeof text) == 0) return 0;
    main.ShowGameText(text);
    return 0;
}

HRESULT cfg_save_shared_screenshot()
{
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, SCREENSHOT_SHARE_NAME);
    if (!mapping) return E_FAIL;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        CloseHandle(mapping);
        return E_FAIL;
    }
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(view, &info, sizeof info);
    auto& header = *static_cast<ScreenshotShareHeader*>(view);
    HRESULT result = info.RegionSize >= sizeof header ? write_picture(header, info.RegionSize) : E_FAIL;
    std::atomic_ref<std::uint32_t>(header.done).store(1);
    Sleep(k_done_linger_ms);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return result;
}
