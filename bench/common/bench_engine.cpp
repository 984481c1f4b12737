/*
 * Starts and stops the game's device and renderer for benchmarks. Files are written as an archive
 * into a fresh temporary folder and opened through vfs. bench_start_engine gives the device seam a
 * machine with a single adapter, then initialises D3D and the renderer. bench_stop_engine undoes
 * all of that and deletes the folder. The state-only pair wraps start and stop around a begun
 * scene on a window handle no window layer knows. bench_gl_window makes a real window-layer window
 * so the device gets the OpenGL backend.
 */
#include "bench_engine.h"

#include "core/errors.h"
#include "core/sys_heap.h"
#include "core/vfs.h"
#include "lib/archive_writer.h"
#include "lib/demo_writer.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/d3d_state.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/win_window_sdl.h"
#include "platform/win_kernel.h"
#include "platform/win_window.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"
#include "scenegraph/renderer_queue.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

bool bench_mount_archive(const std::filesystem::path& folder, std::span<const ArchiveSource> files)
{
    // Earlier mounts are closed before this set is written and opened.
    vfs_close_all();
    if (!archive_write_set(folder, files, {})) return false;
    // vfs takes a Windows-style folder with a trailing backslash: /tmp/kro_bench_x1Y2z3 becomes
    // \tmp\kro_bench_x1Y2z3\.
    std::string windows = folder.string() + "\\";
    std::replace(windows.begin(), windows.end(), '/', '\\');
    vfs::Startup(windows.c_str());
    return true;
}

std::filesystem::path bench_mount_files(const char* folder_prefix, std::span<const ArchiveSource> files)
{
    std::string pattern = (std::filesystem::temp_directory_path() / folder_prefix).string() + "XXXXXX";
    // mkdtemp overwrites the six trailing X characters in place, so the buffer must be writable,
    // and it becomes the returned folder.
    if (!mkdtemp(pattern.data())) return {};
    if (!bench_mount_archive(pattern, files)) {
        // A folder that was made but not mounted is removed, and callers treat the empty path as
        // failure.
        std::filesystem::remove_all(pattern);
        return {};
    }
    return pattern;
}

std::filesystem::path bench_mount_shaders(const char* folder_prefix)
{
    return bench_mount_files(folder_prefix, demo_shader_files(shader_file_names()));
}

bool bench_start_engine(HWND window, UINT width, UINT height)
{
    D3D8AdapterProfile adapter;
    // The only mode offered is width x height at 60 Hz in X8R8G8B8, beside a 1024 x 768 desktop.
    adapter.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    adapter.modes = {{width, height, 60, D3DFMT_X8R8G8B8}};
    adapter.hal = d3d8_hardware_profile();
    d3d8_seam_set_machine(D3D8Machine{{adapter}});
    RendererSettings settings;
    settings.window = window;
    settings.device_type = 0;
    settings.windowed = 1;
    settings.back_buffer_32bit = 1;
    settings.back_buffer_width = width;
    settings.back_buffer_height = height;
    try {
        // A failed result or a RuntimeError both give false. Nothing is undone here, which is why
        // bench_stop_engine must tolerate a failed start.
        if (FAILED(D3D::Initialize(settings)) || FAILED(Renderer::Initialize(RQ_GAME_ROWS))) return false;
        renderer_reset_transforms();
        renderer_set_camera(D3DXVECTOR3(0.0f, 5.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        renderer_update_camera();
        renderer_create_device_objects();
    } catch (const RuntimeError&) {
        return false;
    }
    return true;
}

void bench_stop_engine(const std::filesystem::path& folder)
{
    // Device objects and texture slot 0 are released only when a device exists; the rest of the
    // teardown always runs.
    if (g_d3d_device) {
        d3d_set_texture_cached(0, nullptr);
        renderer_release_device_objects();
    }
    renderer_shutdown();
    D3D::Shutdown();
    d3d8_seam_reset();
    vfs_close_all();
    if (!folder.empty()) std::filesystem::remove_all(folder);
}

bool bench_begin_state_only(const std::filesystem::path& folder)
{
    const HWND no_window = reinterpret_cast<HWND>(std::uintptr_t{0x5EED});
    // An empty folder skips the start. Any failure falls through to bench_stop_engine, which also
    // deletes the folder.
    if (!folder.empty() && bench_start_engine(no_window, 640, 480) && SUCCEEDED(g_d3d_device->BeginScene()))
        return true;
    bench_stop_engine(folder);
    return false;
}

void bench_end_state_only(const std::filesystem::path& folder)
{
    g_d3d_device->EndScene();
    bench_stop_engine(folder);
}

namespace {
constexpr const char* k_gl_window_class = "KroBenchGl";
}

HWND bench_gl_window(UINT width, UINT height)
{
    // An overwrite flag of 0 keeps a driver already named in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    sys_keep_heap_warm();
    if (!video_start() || !video_has_gl()) return nullptr;
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = k_gl_window_class;
    if (!RegisterClassExA(&window_class)) return nullptr;
    HWND window = CreateWindowExA(0, k_gl_window_class, "bench", 0x10CB0000, 0, 0, int(width), int(height),
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The class is unregistered when the window fails, so a later call can register it again.
    if (!window) UnregisterClassA(k_gl_window_class, GetModuleHandleA(nullptr));
    return window;
}

void bench_destroy_gl_window(HWND window)
{
    if (!window) return;
    DestroyWindow(window);
    UnregisterClassA(k_gl_window_class, GetModuleHandleA(nullptr));
}

std::uint64_t bench_minor_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_minflt counts the whole process since it started, so callers compare two readings.
    return static_cast<std::uint64_t>(usage.ru_minflt);
}
