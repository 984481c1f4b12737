// The settings program's side of the screenshot hand-over, as tests play it: the shared memory of
// one job opened as the settings program opens it, and a window of the settings program's class.
#pragma once

#include "gfx/g_gfx.h"
#include "platform/win_file.h"
#include "platform/win_kernel.h"
#include "platform/win_window.h"

#include <atomic>
#include <cstdint>
#include <string>

inline constexpr const char* k_config_class = "ClassKroConfig";

class ShareJob {
public:
    ShareJob() : m_mapping(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, SCREENSHOT_SHARE_NAME))
    {
        if (m_mapping)
            m_view = static_cast<std::uint8_t*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    }
    ~ShareJob()
    {
        if (m_view) UnmapViewOfFile(m_view);
        if (m_mapping) CloseHandle(m_mapping);
    }
    ShareJob(const ShareJob&) = delete;
    ShareJob& operator=(const ShareJob&) = delete;

    bool open() const { return m_view != nullptr; }
    const ScreenshotShareHeader& header() const
    {
        return *reinterpret_cast<const ScreenshotShareHeader*>(m_view);
    }
    // The header and the pixels, as the game wrote them.
    std::string bytes() const
    {
        std::size_t size = sizeof(ScreenshotShareHeader) + std::size_t(header().pitch) * header().height;
        return {reinterpret_cast<const char*>(m_view), size};
    }
    void set_done()
    {
        std::atomic_ref<std::uint32_t>(reinterpret_cast<ScreenshotShareHeader*>(m_view)->done).store(1);
    }

private:
    HANDLE m_mapping;
    std::uint8_t* m_view = nullptr;
};

inline HWND create_config_window(WNDPROC procedure)
{
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = k_config_class;
    RegisterClassExA(&window_class);
    return CreateWindowExA(0, k_config_class, "Kro Settings", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}
