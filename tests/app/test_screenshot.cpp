// The screenshot handed to the settings program, from the started game on its OpenGL device with a
// known frame presented. The settings program is played by a window of this process, by this test
// program run again as a helper process (ScreenshotHelper.DISABLED_Config) that owns a window of
// class "ClassKroConfig", or by a program that CreateProcessA starts as "config.exe".
#include "gfx/g_gfx.h"
#include "lowlv/d3d/d3d_core.h"
#include "platform/impl/runtime_dir.h"
#include "platform/impl/test_seams.h"
#include "platform/impl/window_seams.h"
#include "platform/win_file.h"
#include "platform/win_kernel.h"

#include "app_fixture.h"
#include "planted_share.h"
#include "png_read_back.h"
#include "settings_program.h"
#include "settings_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <numeric>
#include <spawn.h>
#include <sys/stat.h>
#include <vector>

extern char** environ;

namespace {

constexpr LONG k_width = 640; // the game's client area
constexpr LONG k_height = 480;

// ---- The settings program's side ----

// What a settings program found: the header, then the pixels as 0xXXRRGGBB (bytes B, G, R, X).
struct Handed {
    ScreenshotShareHeader header{};
    std::vector<std::uint32_t> pixels;
};

Handed parse(const std::string& bytes)
{
    Handed handed;
    if (bytes.size() < sizeof handed.header) return handed;
    std::memcpy(&handed.header, bytes.data(), sizeof handed.header);
    handed.pixels.resize((bytes.size() - sizeof handed.header) / 4);
    std::memcpy(handed.pixels.data(), bytes.data() + sizeof handed.header, handed.pixels.size() * 4);
    return handed;
}

// The settings window of this process: it keeps what it found and sets done when told to.
std::vector<Handed> g_received;
int g_messages = 0;
bool g_config_answers = true;

LRESULT config_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != GFX_MSG_SCREENSHOT) return DefWindowProcA(window, message, wparam, lparam);
    ++g_messages;
    ShareJob job;
    if (job.open()) {
        g_received.push_back(parse(job.bytes()));
        if (g_config_answers) job.set_done();
    }
    return 0;
}

// The helper process's window writes the shared memory's bytes as the file the header names, as
// the settings program writes its PNG file, and notes each message in its output file.
std::string g_helper_out;

LRESULT helper_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message != GFX_MSG_SCREENSHOT) return DefWindowProcA(window, message, wparam, lparam);
    ShareJob job;
    std::ofstream(g_helper_out, std::ios::app) << (job.open() ? job.header().file_name : "no share") << '\n';
    if (job.open() && g_config_answers) {
        std::string name = job.header().file_name;
        std::replace(name.begin(), name.end(), '\\', '/');
        write_host_file(name, job.bytes());
        job.set_done();
    }
    return 0;
}

// ---- The game's side ----

// The presented frame: four rectangles meeting off the centre, so any shift or flip shows.
constexpr LONG k_split_x = 150;
constexpr LONG k_split_y = 90;
constexpr D3DCOLOR k_quarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00}; // exact at any depth

std::uint32_t frame_pixel(LONG x, LONG y)
{
    return k_quarters[(y >= k_split_y ? 2 : 0) + (x >= k_split_x ? 1 : 0)];
}

class Screenshot : public FramePass {
protected:
    explicit Screenshot(const std::string& game_ini = game_ini_with_sound(false, false)) : FramePass(game_ini)
    {
    }

    void SetUp() override
    {
        FramePass::SetUp();
        if (HasFatalFailure()) return;
        HDC screen = GetDC(nullptr);
        m_desktop_width = GetDeviceCaps(screen, HORZRES);
        m_desktop_height = GetDeviceCaps(screen, VERTRES);
        ReleaseDC(nullptr, screen);
        g_received.clear();
        g_messages = 0;
        g_config_answers = true;
        seam_set_program_folder(m_programs.host());
        seam_set_sleep([this](DWORD milliseconds) {
            m_sleeps.push_back(milliseconds);
            m_counter += milliseconds * k_counts_per_second / 1000;
        });
        // The game runs in its data folder; its screenshots go to a folder of this test's own.
        m_game_folder = std::filesystem::current_path();
        std::filesystem::current_path(m_shots.path());
        present_known_frame();
    }
    void TearDown() override
    {
        if (m_helper > 0) {
            kill(m_helper, SIGKILL);
            waitpid(m_helper, nullptr, 0);
        }
        if (m_config_window) DestroyWindow(m_config_window);
        UnregisterClassA(k_config_class, GetModuleHandleA(nullptr));
        seam_set_sleep(nullptr);
        seam_set_program_folder("");
        std::filesystem::current_path(m_game_folder);
        FramePass::TearDown();
    }

    static void present_known_frame()
    {
        const D3DRECT quarters[4] = {{0, 0, k_split_x, k_split_y},
                                     {k_split_x, 0, k_width, k_split_y},
                                     {0, k_split_y, k_split_x, k_height},
                                     {k_split_x, k_split_y, k_width, k_height}};
        for (int n = 0; n < 4; ++n)
            ASSERT_EQ(g_d3d_device->Clear(1, &quarters[n], D3DCLEAR_TARGET, k_quarters[n], 1.0f, 0), D3D_OK);
        ASSERT_EQ(g_d3d_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }

    // Moves the game's window so that its client area starts at x, y of the desktop.
    static void move_client_to(LONG x, LONG y)
    {
        POINT origin{0, 0};
        ClientToScreen(g_hwnd, &origin);
        RECT frame{};
        GetWindowRect(g_hwnd, &frame);
        MoveWindow(g_hwnd, frame.left + x - origin.x, frame.top + y - origin.y, frame.right - frame.left,
                   frame.bottom - frame.top, FALSE);
        origin = {0, 0};
        ClientToScreen(g_hwnd, &origin);
        ASSERT_EQ(origin.x, x);
        ASSERT_EQ(origin.y, y);
    }

    // The client area's picture with its top-left at x, y: the frame where it is on the desktop,
    // zero elsewhere.
    std::vector<std::uint32_t> expected_picture(LONG x, LONG y) const
    {
        std::vector<std::uint32_t> picture;
        for (LONG row = 0; row < k_height; ++row)
            for (LONG column = 0; column < k_width; ++column) {
                bool shown = x + column >= 0 && x + column < m_desktop_width && y + row >= 0 &&
                             y + row < m_desktop_height;
                picture.push_back(shown ? frame_pixel(column, row) : 0);
            }
        return picture;
    }

    static void expect_header(const ScreenshotShareHeader& header, const char* name)
    {
        EXPECT_EQ(header.done, 0u);
        EXPECT_EQ(header.pitch, std::uint32_t(k_width * 4));
        EXPECT_EQ(header.width, std::uint32_t(k_width));
        EXPECT_EQ(header.height, std::uint32_t(k_height));
        EXPECT_STREQ(header.file_name, name);
    }

    // Empty files under these numbers in "screenshot/", and nothing else there.
    static void keep_shots(const std::vector<int>& numbers)
    {
        std::filesystem::remove_all("screenshot");
        std::filesystem::create_directory("screenshot");
        for (int n : numbers) {
            char name[32];
            std::snprintf(name, sizeof name, "screenshot/img%02d.png", n);
            write_host_file(name, "");
        }
    }

    // The file as an 8-bit RGB picture of the client area's size, read back as 0x00RRGGBB.
    static void expect_client_png(const char* path, const std::vector<std::uint32_t>& expected)
    {
        ReadBack back = read_with_libpng(path);
        ASSERT_TRUE(back.ok) << path;
        EXPECT_EQ(back.width, png_uint_32(k_width));
        EXPECT_EQ(back.height, png_uint_32(k_height));
        EXPECT_EQ(back.bit_depth, 8);
        EXPECT_EQ(back.color_type, PNG_COLOR_TYPE_RGB);
        ASSERT_EQ(back.rows.size(), expected.size() * 3);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            std::uint32_t rgb = std::uint32_t(back.rows[i * 3]) << 16 |
                                std::uint32_t(back.rows[i * 3 + 1]) << 8 | back.rows[i * 3 + 2];
            differing += rgb != (expected[i] & 0xFFFFFF);
        }
        EXPECT_EQ(differing, 0u);
    }

    static bool share_exists()
    {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, SCREENSHOT_SHARE_NAME);
        if (mapping) CloseHandle(mapping);
        return mapping != nullptr;
    }

    // Starts the helper process's settings window ("answer" or "silent") in this test's folders.
    void start_helper(const char* job)
    {
        m_helper_out = m_shots.host("helper.out");
        char self[] = "app_tests";
        char filter[] = "--gtest_filter=ScreenshotHelper.DISABLED_Config";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* argv[] = {self, filter, disabled, nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        EnvOverride helper("KRO_SHOT_HELPER", job);
        EnvOverride out("KRO_SHOT_HELPER_OUT", m_helper_out);
        EnvOverride runtime("KRO_SHOT_HELPER_RUNTIME", std::getenv("XDG_RUNTIME_DIR"));
        int error = posix_spawn(&m_helper, "/proc/self/exe", &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        ASSERT_EQ(error, 0);
        ASSERT_NE(GameProcess::wait_for_window(k_config_class), nullptr);
    }
    std::string helper_lines() const { return read_host_file(m_helper_out); }

    static std::vector<DWORD> polls(int count) { return std::vector<DWORD>(count, 100); }

    LONG m_desktop_width = 0;
    LONG m_desktop_height = 0;
    std::vector<DWORD> m_sleeps;
    TempFolder m_shots;
    TempFolder m_programs;
    std::filesystem::path m_game_folder;
    HWND m_config_window = nullptr;
    pid_t m_helper = 0;
    std::string m_helper_out;
};

// The game in full screen, as it starts when its settings do not ask for a window.
class FullScreenScreenshot : public Screenshot {
protected:
    FullScreenScreenshot() : Screenshot(full_screen_ini()) {}

    static std::string full_screen_ini()
    {
        IniWriter ini;
        ini.Hex("IniVersion", 0x103);
        ini.Section("audio").Int("PlayBgm", 0).Int("PlayEffect", 0);
        ini.Section("game").Int("BloodyEffectLevel", 2);
        return ini.Text("\r\n");
    }
};

} // namespace

TEST(ScreenshotHelper, DISABLED_Config)
{
    const char* job = std::getenv("KRO_SHOT_HELPER");
    if (!job) GTEST_SKIP() << "run by the screenshot tests";
    setenv("XDG_RUNTIME_DIR", std::getenv("KRO_SHOT_HELPER_RUNTIME"), 1);
    g_helper_out = std::getenv("KRO_SHOT_HELPER_OUT");
    g_config_answers = std::string(job) == "answer";
    ASSERT_NE(create_config_window(helper_window_proc), nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
}

TEST_F(Screenshot, TheSettingsProgramInAnotherProcessGetsTheClientAreaRowByRow)
{
    start_helper("answer");
    ASSERT_NO_FATAL_FAILURE(move_client_to(37, 23));
    EXPECT_EQ(gfx_screenshot(g_hwnd), S_OK);
    EXPECT_TRUE(m_sleeps.empty()); // done was set before the message returned
    EXPECT_EQ(helper_lines(), "screenshot\\img00.png\n");
    Handed first = parse(read_host_file("screenshot/img00.png"));
    expect_header(first.header, "screenshot\\img00.png");
    EXPECT_EQ(first.pixels, expected_picture(37, 23));
    EXPECT_FALSE(share_exists());

    // The helper wrote the first file, so the next one takes the next number.
    EXPECT_EQ(gfx_screenshot(g_hwnd), S_OK);
    EXPECT_EQ(helper_lines(), "screenshot\\img00.png\nscreenshot\\img01.png\n");
    expect_header(parse(read_host_file("screenshot/img01.png")).header, "screenshot\\img01.png");
}

TEST_F(Screenshot, TheFirstFreeNumberIsTaken)
{
    m_config_window = create_config_window(config_window_proc);
    std::vector<int> all(100);
    std::iota(all.begin(), all.end(), 0);
    const struct {
        const char* name;
        std::vector<int> present;
        const char* taken; // null: none
    } cases[] = {
        {"none present", {}, "screenshot\\img00.png"},
        {"00 to 04 present", {0, 1, 2, 3, 4}, "screenshot\\img05.png"},
        {"00 and 02 present", {0, 2}, "screenshot\\img01.png"},
        {"all present", all, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keep_shots(c.present);
        g_received.clear();
        g_messages = 0;
        EXPECT_EQ(gfx_screenshot(g_hwnd), S_OK);
        if (!c.taken) {
            EXPECT_EQ(g_messages, 0);
            continue;
        }
        ASSERT_EQ(g_received.size(), 1u);
        EXPECT_STREQ(g_received[0].header.file_name, c.taken);
    }
    EXPECT_TRUE(m_sleeps.empty());
}

TEST_F(Screenshot, WithoutASettingsWindowConfigExeIsStartedWithTheSwitch)
{
    const std::filesystem::path record = m_programs.path() / "arguments";
    GameInstall::write_text(m_programs.path() / "config",
                            "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" + record.string() +
                                ".tmp' && mv '" + record.string() + ".tmp' '" + record.string() + "'\n");
    chmod((m_programs.path() / "config").c_str(), 0755);
    // This stand-in never sets done: the game waits out its bound.
    EXPECT_EQ(gfx_screenshot(g_hwnd), E_FAIL);
    EXPECT_EQ(m_sleeps, polls(100));
    for (int tries = 0; tries < 500 && !std::filesystem::exists(record); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_host_file(record), "-s|");
}

TEST_F(Screenshot, WithNeitherWindowNorProgramTheCallFailsAtOnce)
{
    EXPECT_EQ(gfx_screenshot(g_hwnd), E_FAIL);
    EXPECT_TRUE(m_sleeps.empty());
    EXPECT_FALSE(share_exists());
    EXPECT_TRUE(std::filesystem::is_directory("screenshot"));
}

TEST_F(Screenshot, AHelperThatNeverAnswersEndsTheWaitAtTheBound)
{
    start_helper("silent");
    const std::int64_t before = m_counter;
    EXPECT_EQ(gfx_screenshot(g_hwnd), E_FAIL);
    EXPECT_EQ(m_sleeps, polls(100));
    EXPECT_EQ(m_counter - before, 10 * k_counts_per_second);
    EXPECT_EQ(helper_lines(), "screenshot\\img00.png\n");
    EXPECT_FALSE(share_exists());
}

// What lies off the desktop is handed over as zeros; with nothing on it, nothing is handed over.
TEST_F(Screenshot, AWindowPartlyOffTheDesktopGivesTheVisiblePartAndZeros)
{
    m_config_window = create_config_window(config_window_proc);
    const struct {
        const char* name;
        LONG x, y;
        bool taken;
    } cases[] = {
        {"past the right and bottom", m_desktop_width - 200, m_desktop_height - 100, true},
        {"before the left and top", -50, -30, true},
        {"wholly past the right", m_desktop_width + 10, 0, false},
        {"wholly above", 0, -k_height - 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_received.clear();
        ASSERT_NO_FATAL_FAILURE(move_client_to(c.x, c.y));
        EXPECT_EQ(gfx_screenshot(g_hwnd), c.taken ? S_OK : E_FAIL);
        ASSERT_EQ(g_received.size(), c.taken ? 1u : 0u);
        if (c.taken) {
            EXPECT_EQ(g_received[0].pixels, expected_picture(c.x, c.y));
        }
    }
}

TEST_F(Screenshot, AFailingSurfaceCallOrATooSmallShareHandsNothingOver)
{
    m_config_window = create_config_window(config_window_proc);
    const struct {
        const char* name;
        D3D8Call call;
        HRESULT result;
    } cases[] = {
        {"image surface", D3D8Call::CreateImageSurface, E_OUTOFMEMORY},
        {"lock", D3D8Call::Lock, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d3d8_seam_fail(c.call, c.result);
        EXPECT_EQ(gfx_screenshot(g_hwnd), c.result);
    }
    // A live share of that name, made by someone else, too small for the picture.
    HANDLE small = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(ScreenshotShareHeader) + 4, SCREENSHOT_SHARE_NAME);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(gfx_screenshot(g_hwnd), E_FAIL);
    CloseHandle(small);
    EXPECT_EQ(g_messages, 0);
    EXPECT_TRUE(m_sleeps.empty());
}

// A share of that name that another user made first, open to everyone, never gets the picture.
TEST_F(Screenshot, AShareOthersCanReachGetsNoPicture)
{
    m_config_window = create_config_window(config_window_proc);
    std::string host = runtime_shared_memory_name(SCREENSHOT_SHARE_NAME);
    ASSERT_FALSE(host.empty());
    PlantedShare planted(host, sizeof(ScreenshotShareHeader) + std::size_t(k_width) * k_height * 4, 0666);
    EXPECT_EQ(gfx_screenshot(g_hwnd), E_FAIL);
    EXPECT_TRUE(planted.untouched());
    EXPECT_EQ(g_messages, 0);
}

TEST_F(Screenshot, AnEmptyClientAreaTakesNone)
{
    m_config_window = create_config_window(config_window_proc);
    HWND empty = CreateWindowExA(0, k_config_class, "", WS_POPUP | WS_VISIBLE, 10, 10, 0, 0, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(gfx_screenshot(empty), E_FAIL);
    EXPECT_EQ(g_messages, 0);
    DestroyWindow(empty);
}

// Print Screen takes the screenshot when released while the game is active; however long the
// settings program took, the next frame is one step of 1.0.
TEST_F(Screenshot, PrintScreenTakesOneAndTheNextFrameIsASingleStep)
{
    m_config_window = create_config_window(config_window_proc);
    g_config_answers = false; // ten seconds pass on the clock
    g_app_active = 0;
    app_window_proc(g_hwnd, WM_KEYUP, VK_SNAPSHOT, 0);
    EXPECT_EQ(g_messages, 0);
    EXPECT_EQ(g_skip_step, 0);

    g_app_active = 1;
    app_window_proc(g_hwnd, WM_KEYDOWN, VK_SNAPSHOT, 0);
    EXPECT_EQ(g_messages, 0); // the press does nothing
    PostMessageA(g_hwnd, WM_KEYUP, VK_SNAPSHOT, 0);
    run_pass(k_tick);
    EXPECT_EQ(g_messages, 1);
    EXPECT_EQ(std::count(m_sleeps.begin(), m_sleeps.end(), 100u), 100); // the frame may sleep too
    EXPECT_EQ(g_tick_index, 1u);
    EXPECT_FLOAT_EQ(g_frame_step, 1.0f);
}

// ---- The built settings program takes the job ----

TEST_F(Screenshot, PrintScreenEndsAsAPngWrittenByTheRunningSettingsProgram)
{
    // It runs from the folder the game runs in, where both look for "screenshot\".
    std::filesystem::copy_file(built_config_program(), m_shots.path() / "config");
    ProgramProcess config(m_shots.path() / "config", "-o");
    HWND character = ProgramProcess::wait_for_window(k_config_class, k_settings_patience);
    ASSERT_NE(character, nullptr) << config.output();
    ASSERT_NO_FATAL_FAILURE(move_client_to(37, 23));
    g_app_active = 1;
    PostMessageA(g_hwnd, WM_KEYUP, VK_SNAPSHOT, 0);
    run_pass(k_tick);
    expect_client_png("screenshot/img00.png", expected_picture(37, 23));
    PostMessageA(character, WM_CLOSE, 0, 0);
    EXPECT_EQ(config.finish(), 0) << config.output();
}

TEST_F(Screenshot, WithoutTheSettingsProgramRunningTheBuiltOneWritesItWithTheSwitch)
{
    std::filesystem::copy_file(built_config_program(), m_programs.path() / "config");
    seam_set_sleep(nullptr); // the game's ten-second bound is real
    ASSERT_NO_FATAL_FAILURE(move_client_to(37, 23));
    EXPECT_EQ(gfx_screenshot(g_hwnd), S_OK);
    expect_client_png("screenshot/img00.png", expected_picture(37, 23));
}

// The desktop keeps its size while the game shows full screen, its window over the whole of it:
// the picture is taken and written at the desktop's size, holding what the screen shows, the frame
// stretched over all of it, each pixel the frame's pixel under its centre.
TEST_F(FullScreenScreenshot, PrintScreenInFullScreenEndsAsAPngOfWhatTheScreenShows)
{
    ASSERT_FALSE(g_device_settings.present.Windowed);
    RECT client{};
    GetClientRect(g_hwnd, &client);
    ASSERT_GT(client.right, k_width) << "a desktop larger than the frame stretches it";
    std::filesystem::copy_file(built_config_program(), m_shots.path() / "config");
    ProgramProcess config(m_shots.path() / "config", "-o");
    HWND character = ProgramProcess::wait_for_window(k_config_class, k_settings_patience);
    ASSERT_NE(character, nullptr) << config.output();
    g_app_active = 1;
    PostMessageA(g_hwnd, WM_KEYUP, VK_SNAPSHOT, 0);
    run_pass(k_tick);
    ReadBack back = read_with_libpng("screenshot/img00.png");
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.width, png_uint_32(client.right));
    ASSERT_EQ(back.height, png_uint_32(client.bottom));
    ASSERT_EQ(back.rows.size(), std::size_t(client.right) * client.bottom * 3);
    std::size_t differing = 0;
    for (LONG y = 0; y < client.bottom; ++y)
        for (LONG x = 0; x < client.right; ++x) {
            const std::uint8_t* rgb = &back.rows[(std::size_t(y) * client.right + x) * 3];
            const std::uint32_t expected = frame_pixel((2 * x + 1) * k_width / (2 * client.right),
                                                       (2 * y + 1) * k_height / (2 * client.bottom)) &
                                           0xFFFFFF;
            differing += (std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2]) != expected;
        }
    EXPECT_EQ(differing, 0u);
    PostMessageA(character, WM_CLOSE, 0, 0);
    EXPECT_EQ(config.finish(), 0) << config.output();
}
