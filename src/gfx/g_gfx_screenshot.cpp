// The screenshot: the window's client area is cut out of the desktop picture of the front buffer
// and handed to the settings program through shared memory, which it turns into the PNG file.
#include "gfx/g_gfx.h"

#include "core/image.h"
#include "lowlv/d3d/d3d_core.h"
#include "platform/win_file.h"
#include "platform/win_kernel.h"
#include "platform/win_process.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr unsigned k_names = 100;
constexpr DWORD k_poll_ms = 100;
// The settings program gets 10 seconds to write the file: it may have to be started first.
constexpr int k_polls = 100;

// The first free "screenshot\imgNN.png"; false when all are taken.
bool find_free_name(char (&name)[sizeof ScreenshotShareHeader::file_name])
{
    for (unsigned n = 0; n < k_names; ++n) {
        std::snprintf(name, sizeof name, "screenshot\\img%02u.png", n);
        HANDLE probe =
            CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return true;
        CloseHandle(probe);
    }
    return false;
}

Rect desktop_bounds()
{
    HWND active = GetActiveWindow();
    HDC context = GetDC(active);
    Rect bounds{0, 0, GetDeviceCaps(context, HORZRES), GetDeviceCaps(context, VERTRES)};
    ReleaseDC(active, context);
    return bounds;
}

// The client area on the desktop: its size, the part of it on the desktop (`area`, in desktop
// pixels) and where that part lies in the picture of the whole client area (`placed`).
struct ClientShot {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Rect area{};
    Rect placed{};
};

// False when nothing of the client area is on the desktop.
bool client_on_desktop(HWND window, const Rect& desktop, ClientShot& shot)
{
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return false;
    shot.width = client.right;
    shot.height = client.bottom;
    shot.area = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    shot.placed = {0, 0, client.right, client.bottom};
    std::int32_t width = 0, height = 0;
    return image_clip_rect(shot.area, &desktop, width, height, &shot.placed);
}

// A zeroed width x height picture.
void allocate_picture(Image32& picture, std::int32_t width, std::int32_t height)
{
    picture.pitch = width * 4;
    picture.width = width;
    picture.height = height;
    picture.owned_block = std::make_unique<std::uint8_t[]>(std::size_t(picture.pitch) * height);
    picture.pixels = picture.owned_block.get();
}

// Copies the area of the desktop's front-buffer picture to its place in the picture.
HRESULT copy_front_buffer(const Rect& desktop, const ClientShot& shot, Image32& picture)
{
    if (!g_d3d_device) return D3DERR_INVALIDCALL;
    IDirect3DSurface8* surface = nullptr;
    HRESULT result = g_d3d_device->CreateImageSurface(UINT(desktop.right), UINT(desktop.bottom),
                                                      D3DFMT_A8R8G8B8, &surface);
    if (FAILED(result)) return result;
    result = g_d3d_device->GetFrontBuffer(surface);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(result)) result = surface->LockRect(&locked, nullptr, 0);
    if (SUCCEEDED(result)) {
        Image32 source;
        source.pixels = static_cast<std::uint8_t*>(locked.pBits);
        source.pitch = locked.Pitch;
        source.width = desktop.right;
        source.height = desktop.bottom;
        Image32 target;
        const Rect& placed = shot.placed;
        target.pixels = picture.pixels + std::ptrdiff_t(placed.top) * picture.pitch + placed.left * 4;
        target.pitch = picture.pitch;
        target.width = placed.right - placed.left;
        target.height = placed.bottom - placed.top;
        image_blit32(target, source, &shot.area);
        result = surface->UnlockRect();
    }
    surface->Release();
    return result;
}

// Tells the settings program that a screenshot waits; false when it can be neither reached nor
// started, so nobody will take the job.
bool notify_settings_program()
{
    if (HWND window = FindWindowA(CFG_WINDOW_CLASS, nullptr)) {
        SendMessageA(window, GFX_MSG_SCREENSHOT, 0, 0);
        return true;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    char command[] = "config.exe -s";
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

bool wait_until_done(ScreenshotShareHeader& header)
{
    std::atomic_ref<std::uint32_t> done(header.done);
    for (int poll = 0; poll < k_polls && done.load() == 0; ++poll)
        SleepEx(k_poll_ms, TRUE);
    return done.load() != 0;
}

HRESULT hand_over(const Image32& picture, const char* name)
{
    const std::size_t pixel_bytes = std::size_t(picture.pitch) * picture.height;
    const std::uint64_t bytes = sizeof(ScreenshotShareHeader) + pixel_bytes;
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, DWORD(bytes >> 32),
                                        DWORD(bytes), SCREENSHOT_SHARE_NAME);
    if (!mapping) return E_FAIL;
    // A mapping of that name that was already there may be smaller: then no view is made.
    auto* view = static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, SIZE_T(bytes)));
    HRESULT result = E_FAIL;
    if (view) {
        ScreenshotShareHeader header{
            0, std::uint32_t(picture.pitch), std::uint32_t(picture.width), std::uint32_t(picture.height), {}};
        std::strcpy(header.file_name, name);
        std::memcpy(view, &header, sizeof header);
        std::memcpy(view + sizeof header, picture.pixels, pixel_bytes);
        auto& shared = *reinterpret_cast<ScreenshotShareHeader*>(view);
        if (notify_settings_program() && wait_until_done(shared)) result = S_OK;
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return result;
}

} // namespace

HRESULT gfx_screenshot(HWND window)
{
    CreateDirectoryA("screenshot\\", nullptr);
    char name[sizeof ScreenshotShareHeader::file_name];
    if (!find_free_name(name)) return S_OK;
    const Rect desktop = desktop_bounds();
    ClientShot shot;
    if (!client_on_desktop(window, desktop, shot)) return E_FAIL;
    Image32 picture;
    allocate_picture(picture, shot.width, shot.height);
    HRESULT result = copy_front_buffer(desktop, shot, picture);
    if (FAILED(result)) return result;
    return hand_over(picture, name);
}
