// Windows, messages and atoms between processes. The other process is this test program run
// again as a helper (IpcHelper.DISABLED_Serve) that owns a window of class "ClassKroConfig" and
// writes what its window procedure sees into a file.
#include "platform/impl/runtime_dir.h"
#include "platform/impl/win_ipc.h"
#include "platform/win_atom.h"
#include "platform/win_dialog.h"
#include "platform/win_window.h"
#include "window_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr UINT k_text_message = WM_USER + 1;     // wParam: atom, lParam: length + 1 -> 0x5A5A
constexpr UINT k_ask_back_message = WM_USER + 5; // wParam: a window to ask WM_USER + 6 of -> its answer + 1
constexpr UINT k_asked_message = WM_USER + 6;
constexpr UINT k_retitle_message = WM_USER + 7; // wParam: the length of a new title of 'x's
// Control id of the helper's child window, which GetDlgItemTextA looks up from the other process.
constexpr int k_helper_child_id = 1314;

// ---- The helper's side ----

std::string g_helper_out;

// Opens the file anew in append mode for each line and closes it at once, so every line is on disk
// even if the helper is killed, and the test can read it while the helper runs.
void helper_write(const std::string& line)
{
    std::ofstream(g_helper_out, std::ios::app) << line << '\n';
}

LRESULT helper_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case k_text_message: {
        // The buffer holds lparam + 1 bytes, and resize trims it to the length GlobalGetAtomNameA
        // returns, so the logged text carries no terminator.
        std::string text(static_cast<std::size_t>(lparam) + 1, '\0');
        UINT length =
            GlobalGetAtomNameA(static_cast<ATOM>(wparam), text.data(), static_cast<int>(lparam) + 1);
        text.resize(length);
        // The line records both the text and lparam, which the sender matches against what it
        // sent.
        helper_write("text:" + text + "|" + std::to_string(lparam));
        // A fixed result lets the sender check that SendMessageA hands back the receiver's return
        // value.
        return 0x5A5A;
    }
    case k_retitle_message:
        // wparam is the number of 'x' characters in the new title.
        SetWindowTextA(window, std::string(wparam, 'x').c_str());
        return 0;
    case k_ask_back_message:
        // Sends a message back to the window in wparam while the original sender still waits, and
        // returns that answer plus one.
        return SendMessageA(reinterpret_cast<HWND>(wparam), k_asked_message, 0, 0) + 1;
    case WM_SIZE:
        // wparam is the size type; the restore test waits for the 0 a restore reports.
        helper_write("size:" + std::to_string(wparam));
        break;
    case WM_DESTROY:
        // WM_CLOSE falls through to DefWindowProcA, which destroys the window; the quit posted
        // here then ends the helper's message loop so it returns normally.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// ---- The test's side ----

bool wait_until(const std::function<bool()>& done)
{
    // Polls every 10 ms for up to 20 seconds and reports whether done turned true in time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Runs the helper in this test's runtime folder; the helper's window is found by class.
class CrossProcess : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Kills and reaps a helper still running; after helper_exit has reaped it m_helper is 0
        // and this is skipped.
        if (m_helper > 0) {
            kill(m_helper, SIGKILL);
            waitpid(m_helper, nullptr, 0);
        }
    }

    HWND start_helper(bool minimized = false)
    {
        m_out = m_runtime.path() + "/helper.out";
        // The helper is this same binary with a filter that runs only the disabled serve test.
        char filter[] = "--gtest_filter=IpcHelper.DISABLED_Serve";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* argv[] = {m_self, filter, disabled, nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        // The helper's stdout goes to /dev/null, keeping its test output out of this run's log.
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // The child reads these variables at start, so they must be set before posix_spawn passes
        // environ on.
        EnvOverride helper("KRO_IPC_HELPER", "1");
        EnvOverride out("KRO_IPC_HELPER_OUT", m_out);
        EnvOverride minimize("KRO_IPC_HELPER_MINIMIZE", minimized ? "1" : "0");
        // The test entry gives every test program the shared runtime folder: pass on this test's own.
        EnvOverride runtime("KRO_IPC_HELPER_RUNTIME",
                            m_helper_runtime.empty() ? m_runtime.path() : m_helper_runtime);
        // /proc/self/exe runs this same binary; m_self only fills argv[0].
        int error = posix_spawn(&m_helper, "/proc/self/exe", &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        // A failed spawn returns null at once, without waiting for a window.
        if (error) return nullptr;
        HWND found = nullptr;
        // The wait's result is not checked: if no window appears in time, found stays null and the
        // caller's assertion fails.
        wait_until([&] { return (found = FindWindowA("ClassKroConfig", nullptr)) != nullptr; });
        return found;
    }

    // Waits for the helper to end by itself; its exit status.
    int helper_exit()
    {
        int status = -1;
        // Blocks until the helper ends; clearing m_helper keeps TearDown from killing a pid
        // already reaped.
        waitpid(m_helper, &status, 0);
        m_helper = 0;
        return status;
    }

    RuntimeFolder m_runtime;
    std::string m_helper_runtime; // the runtime folder's own path when empty
    pid_t m_helper = 0;
    std::string m_out;
    // argv[0] for the helper, held in a writable array because posix_spawn takes char* arguments.
    char m_self[16] = "platform_tests";
};

} // namespace

TEST(IpcHelper, DISABLED_Serve)
{
    // The test runs only as a spawned helper; in a normal run the variable is unset and it skips.
    if (!std::getenv("KRO_IPC_HELPER")) GTEST_SKIP() << "run by the cross-process tests";
    g_helper_out = std::getenv("KRO_IPC_HELPER_OUT");
    // Points the helper at the runtime folder the parent chose, so the parent's lookups by class
    // can find its window.
    setenv("XDG_RUNTIME_DIR", std::getenv("KRO_IPC_HELPER_RUNTIME"), 1);
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = helper_proc;
    window_class.lpszClassName = "ClassKroConfig";
    ASSERT_NE(RegisterClassExA(&window_class), 0);
    HWND window = CreateWindowExA(0, "ClassKroConfig", "Kro Settings", WS_POPUP | WS_VISIBLE, 0, 0, 390, 600,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // A child with a fixed control id gives GetDlgItemTextA something to read across processes.
    HWND child =
        CreateWindowExA(0, "ClassKroConfig", "Mirel: Hello", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, window,
                        reinterpret_cast<HMENU>(std::intptr_t{k_helper_child_id}), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    if (std::string(std::getenv("KRO_IPC_HELPER_MINIMIZE")) == "1") ShowWindow(window, SW_MINIMIZE);
    MSG message;
    // Runs until the quit posted in WM_DESTROY makes GetMessageA return 0, or an error makes it
    // negative.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    UnregisterClassA("ClassKroConfig", nullptr);
}

TEST_F(CrossProcess, FindsTheWindowOfAnotherProcessByClassInAnyCase)
{
    HWND remote = start_helper();
    ASSERT_NE(remote, nullptr);
    // Class names compare without regard to case, and so do titles.
    EXPECT_EQ(FindWindowA("classkroconfig", nullptr), remote);
    EXPECT_EQ(FindWindowA("ClassKroConfig", "kro settings"), remote);
    EXPECT_EQ(FindWindowA("ClassKroConfig", "Other title"), nullptr);
    EXPECT_EQ(FindWindowA("Corvan", nullptr), nullptr);
    EXPECT_TRUE(IsWindow(remote));
    DWORD process = 0;
    EXPECT_NE(GetWindowThreadProcessId(remote, &process), 0u);
    // The process id reported for the remote window is the helper's pid.
    EXPECT_EQ(process, static_cast<DWORD>(m_helper));

    // Closing it ends the other program, and the window is gone for good.
    EXPECT_TRUE(PostMessageA(remote, WM_CLOSE, 0, 0));
    EXPECT_EQ(helper_exit(), 0);
    // After the helper exits the handle stays invalid, and posting to it fails with
    // ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_FALSE(IsWindow(remote));
    EXPECT_EQ(FindWindowA("ClassKroConfig", nullptr), nullptr);
    EXPECT_FALSE(PostMessageA(remote, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(CrossProcess, SentMessageCarriesAnAtomTheReceiverReadsAndReturnsItsResult)
{
    HWND remote = start_helper();
    ASSERT_NE(remote, nullptr);
    // Shift-JIS with a trail byte 0x5C, blanks and a line break: the error text's hand-over.
    std::string text = "failed: Subsys D3D::Initialize\r\n\x83\x5C end";
    // The atom carries the text across; only its number travels in wparam.
    ATOM atom = GlobalAddAtomA(text.c_str());
    ASSERT_NE(atom, 0);
    EXPECT_EQ(SendMessageA(remote, k_text_message, atom, static_cast<LPARAM>(text.size() + 1)), 0x5A5A);
    // GlobalDeleteAtom returns 0 on success; this was the only use, so the name is gone
    // afterwards.
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_THAT(read_host_file(m_out),
                ::testing::HasSubstr("text:" + text + "|" + std::to_string(text.size() + 1) + "\n"));
    char name[8];
    EXPECT_EQ(GlobalGetAtomNameA(atom, name, sizeof name), 0u);

    // Messages whose parameters would be pointers do not cross.
    EXPECT_EQ(SendMessageA(remote, WM_CREATE, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// A runtime folder deep in a build tree leaves a socket address no room for the window's path.
TEST_F(CrossProcess, ReachesAWindowWhoseSocketPathOutgrowsASocketAddress)
{
    // 110 extra characters push the folder past what a Unix socket address can hold.
    m_helper_runtime = m_runtime.path() + '/' + std::string(110, 'd');
    ASSERT_EQ(mkdir(m_helper_runtime.c_str(), 0700), 0);
    // This process uses the long folder too, so both sides reach the window through the same long
    // path.
    EnvOverride runtime("XDG_RUNTIME_DIR", m_helper_runtime);
    HWND remote = start_helper();
    ASSERT_NE(remote, nullptr);
    // The helper does not handle WM_USER + 6, so DefWindowProcA's 0 comes back.
    EXPECT_EQ(SendMessageA(remote, k_asked_message, 0, 0), 0);
    EXPECT_TRUE(PostMessageA(remote, WM_CLOSE, 0, 0));
    EXPECT_EQ(helper_exit(), 0);
}

TEST_F(CrossProcess, SenderServesMessagesSentBackWhileItWaits)
{
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    // The asker's window answers 41 and the helper adds one, so 42 proves the sender served the
    // message sent back while it was blocked.
    window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        return message == k_asked_message ? 41 : DefWindowProcA(window, message, wparam, lparam);
    };
    window_class.lpszClassName = "KroAsker";
    ASSERT_NE(RegisterClassExA(&window_class), 0);
    HWND own = CreateWindowExA(0, "KroAsker", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    HWND remote = start_helper();
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(SendMessageA(remote, k_ask_back_message, reinterpret_cast<WPARAM>(own), 0), 42);
    DestroyWindow(own);
    UnregisterClassA("KroAsker", nullptr);
}

TEST_F(CrossProcess, RestoresAMinimisedWindowOfAnotherProcess)
{
    HWND remote = start_helper(true);
    ASSERT_NE(remote, nullptr);
    // Waits until the helper's own minimise has taken effect.
    ASSERT_TRUE(wait_until([&] { return IsIconic(remote) != FALSE; }));
    ShowWindow(remote, SW_RESTORE);
    EXPECT_TRUE(wait_until([&] { return !IsIconic(remote); }));
    // A restore brings the helper a WM_SIZE of 0, which it logs as its last line.
    EXPECT_TRUE(wait_until([&] { return read_host_file(m_out).ends_with("size:0\n"); }))
        << read_host_file(m_out);
}

TEST_F(CrossProcess, ForegroundHandOverReachesTheOtherProcess)
{
    HWND remote = start_helper();
    ASSERT_NE(remote, nullptr);
    // Nothing of this process is active: the foreground becomes the helper's once it shows it.
    HWND foreground = nullptr;
    EXPECT_TRUE(wait_until([&] { return (foreground = GetForegroundWindow()) == remote; }));
    DWORD foreground_thread = GetWindowThreadProcessId(foreground, nullptr);
    ASSERT_NE(foreground_thread, 0u);
    DWORD self = GetCurrentThreadId();
    // Input is attached to the foreground thread and the foreground lock timeout is zeroed before
    // SetForegroundWindow, then the old timeout is put back and the input detached.
    EXPECT_TRUE(AttachThreadInput(self, foreground_thread, TRUE));
    DWORD timeout = 0;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
    EXPECT_TRUE(SetForegroundWindow(remote));
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(std::uintptr_t{timeout}),
                          0);
    EXPECT_TRUE(AttachThreadInput(self, foreground_thread, FALSE));
}

TEST_F(CrossProcess, WindowOfAKilledProcessIsNotFound)
{
    HWND remote = start_helper();
    ASSERT_NE(remote, nullptr);
    // SIGKILL gives the helper no chance to remove its window, so the lookups below depend on the
    // dead process being noticed.
    kill(m_helper, SIGKILL);
    helper_exit();
    EXPECT_EQ(FindWindowA("ClassKroConfig", nullptr), nullptr);
    EXPECT_FALSE(IsWindow(remote));
    // Sending to the dead window returns 0 rather than blocking.
    EXPECT_EQ(SendMessageA(remote, k_text_message, 0, 0), 0);
    // Its socket is cleared away.
    std::string folder = m_runtime.path();
    EXPECT_TRUE(wait_until([&] {
        // Waits until no kro.window. entry remains in the runtime folder.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("kro.window.")) return false;
        return true;
    }));
}

TEST_F(CrossProcess, AnotherRuntimeFolderSeesNoneOfTheWindows)
{
    HWND remote = start_helper();
    ASSERT_NE(remote, nullptr);
    {
        // While another runtime folder is in place the helper's window is not found; once it goes
        // out of scope the original folder applies again.
        RuntimeFolder other;
        EXPECT_EQ(FindWindowA("ClassKroConfig", nullptr), nullptr);
    }
    EXPECT_EQ(FindWindowA("ClassKroConfig", nullptr), remote);
}

TEST(GlobalAtoms, CountUsesAndCompareWithoutCase)
{
    RuntimeFolder folder;
    ATOM atom = GlobalAddAtomA("Hello World");
    // String atoms are numbered from 0xC000 upward; lower numbers are integer atoms.
    ASSERT_GE(atom, 0xC000);
    // Adding the same name in another case returns the same atom and counts one more use.
    EXPECT_EQ(GlobalAddAtomA("HELLO world"), atom);
    EXPECT_NE(GlobalAddAtomA("Other"), atom);
    char name[64];
    EXPECT_EQ(GlobalGetAtomNameA(atom, name, sizeof name), 11u);
    EXPECT_STREQ(name, "Hello World");
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    // Two adds made two uses, so the first delete leaves the name readable.
    EXPECT_EQ(GlobalGetAtomNameA(atom, name, sizeof name), 11u); // one use left
    EXPECT_EQ(GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(GlobalGetAtomNameA(atom, name, sizeof name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Deleting an atom already gone returns the atom itself, the failure value.
    EXPECT_EQ(GlobalDeleteAtom(atom), atom);
}

TEST(GlobalAtoms, LimitsAndIntegerAtoms)
{
    RuntimeFolder folder;
    struct Case {
        std::string name;
        ATOM expected; // 0: refused
    };
    // 255 bytes is the longest name, given the first string atom 0xC000 in a fresh table; 256
    // bytes and the empty name are refused, "#123" is the integer atom 123, and #0 and #49152
    // (0xC000) fall outside the integer range.
    const Case cases[] = {
        {std::string(255, 'x'), 0xC000},
        {std::string(256, 'x'), 0},
        {"", 0},
        {"#123", 123},
        {"#0", 0},
        {"#49152", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size() > 10 ? std::to_string(c.name.size()) + " bytes" : c.name);
        ATOM atom = GlobalAddAtomA(c.name.c_str());
        if (c.expected == 0) {
            EXPECT_EQ(atom, 0);
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        } else {
            EXPECT_EQ(atom, c.expected);
        }
    }
    // MAKEINTATOM(5) passes the number itself, which comes back unchanged.
    EXPECT_EQ(GlobalAddAtomA(MAKEINTATOM(5)), 5);
    char name[16];
    // An integer atom's name reads back in the # form.
    EXPECT_EQ(GlobalGetAtomNameA(123, name, sizeof name), 4u);
    EXPECT_STREQ(name, "#123");
}

TEST(GlobalAtoms, ShortBufferCutsBeforeADoubleByteCharacter)
{
    RuntimeFolder folder;
    ATOM atom = GlobalAddAtomA("ab\x83\x5C");
    ASSERT_NE(atom, 0);
    char name[4];
    // Four bytes leave room for three characters, but the third byte starts a two-byte character,
    // so the cut falls after "ab".
    EXPECT_EQ(GlobalGetAtomNameA(atom, name, sizeof name), 2u);
    EXPECT_STREQ(name, "ab");
    char whole[5];
    EXPECT_EQ(GlobalGetAtomNameA(atom, whole, sizeof whole), 4u);
    // A zero-size buffer holds not even the terminator, so the call fails with
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GlobalGetAtomNameA(atom, whole, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(GlobalAtoms, DamagedTableTailIsDropped)
{
    RuntimeFolder folder;
    ATOM kept = GlobalAddAtomA("kept");
    ASSERT_NE(kept, 0);
    {
        // Appends a truncated record to the on-disk atom table behind the valid entries.
        std::ofstream table(runtime_object_path("table", "atoms"), std::ios::app | std::ios::binary);
        table.write("\x01\xC0\x01\x00\xFF\x00xx", 8); // claims 255 bytes, holds 2
    }
    char name[16];
    // The entry before the damaged tail still reads back.
    EXPECT_EQ(GlobalGetAtomNameA(kept, name, sizeof name), 4u);
    // Adding after the damage still works and yields a number distinct from the kept atom.
    ATOM next = GlobalAddAtomA("next");
    EXPECT_NE(next, 0);
    EXPECT_NE(next, kept);
}

// Callers that connect and never say anything hold up no other caller, and are dropped soon.
TEST_F(CrossProcess, SilentConnectionsStallNoOtherSender)
{
    HWND remote = start_helper();
    ASSERT_NE(remote, nullptr);
    std::vector<int> silent;
    // Twenty connections that send nothing stay open while a normal sender is served.
    for (int i = 0; i < 20; ++i) {
        int fd = ipc_connect(remote);
        ASSERT_GE(fd, 0);
        silent.push_back(fd);
    }
    // The query gives up after the transport's time limit were it to wait behind the others.
    EXPECT_TRUE(IsWindow(remote));
    std::string text = "still served";
    ATOM atom = GlobalAddAtomA(text.c_str());
    // The real message is answered despite the silent connections ahead of it.
    EXPECT_EQ(SendMessageA(remote, k_text_message, atom, static_cast<LPARAM>(text.size() + 1)), 0x5A5A);
    GlobalDeleteAtom(atom);

    for (int fd : silent) {
        pollfd closed{fd, POLLIN, 0};
        // The helper must close each silent connection within 20 seconds: poll sees it readable
        // and recv returns 0, the end of the stream.
        EXPECT_EQ(poll(&closed, 1, 20000), 1);
        char byte;
        EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
        close(fd);
    }
}

TEST_F(CrossProcess, TextOfAnotherProcessesWindowIsReadByItsOwnThread)
{
    HWND remote = start_helper();
    ASSERT_NE(remote, nullptr);
    char text[8192];
    // GetWindowTextA returns the length without the terminator, 12 for this title.
    EXPECT_EQ(GetWindowTextA(remote, text, sizeof text), 12);
    EXPECT_STREQ(text, "Kro Settings");
    // A 4-byte buffer holds 3 characters and the terminator.
    EXPECT_EQ(GetWindowTextA(remote, text, 4), 3);
    EXPECT_STREQ(text, "Kro");
    EXPECT_EQ(GetDlgItemTextA(remote, k_helper_child_id, text, sizeof text), 12u);
    EXPECT_STREQ(text, "Mirel: Hello");
    // An unknown control id gives 0 and an empty buffer.
    EXPECT_EQ(GetDlgItemTextA(remote, 999, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");

    // A title longer than a request carries arrives cut, never past the buffer.
    SendMessageA(remote, k_retitle_message, 5000, 0);
    // The 5000-character title arrives cut to 4095 characters and a terminator, though the buffer
    // holds 8192.
    EXPECT_EQ(GetWindowTextA(remote, text, sizeof text), 4095);
    EXPECT_EQ(std::string(text), std::string(4095, 'x'));

    EXPECT_TRUE(PostMessageA(remote, WM_CLOSE, 0, 0));
    EXPECT_EQ(helper_exit(), 0);
    // After the helper exits the read fails with 0 and still empties the buffer.
    EXPECT_EQ(GetWindowTextA(remote, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}
