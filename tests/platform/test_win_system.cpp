// The system facts the settings program reports: the system folder, languages, drives.
#include "platform/impl/test_seams.h"
#include "platform/win_kernel.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(WinSystem, LanguagesFollowTheLocaleOfTheMessages)
{
    struct Case {
        const char* lc_all;
        const char* lang;
        LANGID expected;
    };
    // Each row sets LC_ALL and LANG and names the expected ID; the "fr_FR" row shows LC_ALL
    // winning over LANG (0x040C, not 0x0411), while "C", an empty value and "xx_YY" all fall back
    // to 0x0409.
    const Case cases[] = {
        {"", "ja_JP.UTF-8", 0x0411}, {"", "C", 0x0409},          {"", "", 0x0409},
        {"", "de_DE.UTF-8", 0x0407}, {"fr_FR", "ja_JP", 0x040C}, {"", "xx_YY", 0x0409},
    };
    // LC_MESSAGES is held empty for the whole loop so that it cannot override any row.
    EnvOverride messages("LC_MESSAGES", "");
    for (const Case& c : cases) {
        // Both overrides live for one loop pass, so each case starts from its own pair.
        EnvOverride all("LC_ALL", c.lc_all);
        EnvOverride lang("LANG", c.lang);
        // System and user IDs come from the same locale and must agree in every row.
        EXPECT_EQ(GetSystemDefaultLangID(), c.expected) << c.lc_all << " " << c.lang;
        EXPECT_EQ(GetUserDefaultLangID(), c.expected) << c.lc_all << " " << c.lang;
    }
    // The seam pins the two IDs separately, which the environment cannot do because both follow
    // one locale; the call with zeros afterwards is the test's reset.
    seam_set_language_ids(0x0409, 0x0411);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0409);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0411);
    seam_set_language_ids(0, 0);
}

TEST(WinSystem, SystemFolderIsTheHostsLibraryFolder)
{
    char folder[260] = {};
    UINT length = GetSystemDirectoryA(folder, sizeof folder);
    EXPECT_STREQ(folder, "\\usr\\lib\\x86_64-linux-gnu");
    EXPECT_EQ(length, std::strlen(folder));
    char small[4] = {};
    // A 4-byte buffer is too small, so the call returns the size needed including the terminator:
    // the 25-character folder gives 26.
    EXPECT_EQ(GetSystemDirectoryA(small, sizeof small), length + 1);
}

TEST(WinSystem, DriveQueriesDescribeTheFileSystemHoldingTheFolder)
{
    TempFolder folder;
    std::string path = folder.windows();
    // The checks require free ≤ free_total ≤ total, with a nonzero total.
    ULARGE_INTEGER free{}, total{}, free_total{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(path.c_str(), &free, &total, &free_total));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(free.QuadPart, free_total.QuadPart);
    EXPECT_LE(free_total.QuadPart, total.QuadPart);
    char name[32] = {};
    ASSERT_TRUE(
        GetVolumeInformationA(path.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, sizeof name));
    EXPECT_GT(std::strlen(name), 0u);
    UINT type = GetDriveTypeA(path.c_str());
    // The drive type follows the file system name: tmpfs is expected as DRIVE_RAMDISK, anything
    // else as DRIVE_FIXED.
    EXPECT_EQ(type, std::strcmp(name, "tmpfs") == 0 ? DRIVE_RAMDISK : DRIVE_FIXED) << name;
    EXPECT_EQ(GetDriveTypeA("\\proc"), DRIVE_FIXED);
    // A missing folder has no root, and its free space query fails as well.
    EXPECT_EQ(GetDriveTypeA("\\no\\such\\folder"), DRIVE_NO_ROOT_DIR);
    EXPECT_FALSE(GetDiskFreeSpaceExA("\\no\\such\\folder", &free, nullptr, nullptr));

    char volume[MAX_PATH] = {};
    ASSERT_TRUE(GetVolumePathNameA("\\proc\\self\\fd", volume, sizeof volume));
    EXPECT_STREQ(volume, "\\proc\\");
    ASSERT_TRUE(GetVolumePathNameA("\\", volume, sizeof volume));
    EXPECT_STREQ(volume, "\\");
    char small[6] = {};
    EXPECT_FALSE(GetVolumePathNameA("\\proc", small, sizeof small)) << "no room for the terminator";
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_FALSE(GetVolumePathNameA("\\no\\such\\folder", volume, sizeof volume));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // SetErrorMode returns the previous mode: 0 when the flags are first set, then those flags
    // when they are cleared, which also restores the starting state.
    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX), 0u);
    EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    EXPECT_NE(cpu_read_tsc(), 0u);
}

// ---- Global memory and the clipboard -------------------------------------------------------

#include "platform/win_user.h"

TEST(WinClipboard, TextRoundTripsInShiftJisThroughTheHostsClipboard)
{
    const std::string text = "\x83\x4c\x83\x8d = kro\n"; // two katakana, then ASCII
    // The block holds the text and its terminator; being moveable, it is reached through
    // GlobalLock.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    // Releasing the last lock returns FALSE with ERROR_SUCCESS, which tells it apart from a failed
    // unlock that also returns FALSE.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // Clipboard changes need OpenClipboard first; without it EmptyClipboard fails with
    // ERROR_CLIPBOARD_NOT_OPEN.
    EXPECT_FALSE(EmptyClipboard()) << "not open";
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);

    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // After SetClipboardData the clipboard owns the block: GlobalFree refuses it and returns the
    // handle, and GetClipboardData gives back the same block.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_EQ(GlobalFree(block), block) << "the clipboard owns it";
    EXPECT_EQ(GetClipboardData(CF_TEXT), block);
    ASSERT_TRUE(CloseClipboard());

    // Emptied, the clipboard reads the host's copy back: Shift-JIS made from its UTF-8.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // With the program's own entry gone, GetClipboardData builds a new block from the host's text,
    // and the Shift-JIS bytes written above must come back unchanged.
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL host = GetClipboardData(CF_TEXT);
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host, block);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(host))), text);
    GlobalUnlock(host);
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(CloseClipboard());
    // The first CloseClipboard ended the open state, so a second one fails.
    EXPECT_FALSE(CloseClipboard());
}

// ---- Multimedia timer events ---------------------------------------------------------------

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The clock the timer reads once seam_set_clock is given this lambda; the test moves it by hand,
// so ticks follow it and not real time.
std::atomic<DWORD> g_fake_now{0};
// Written by the callback and read by the polling test thread, hence atomic.
std::atomic<int> g_ticks{0};

void count_tick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    ++g_ticks;
    // 0x55 is the user value given to timeSetEvent, and each tick must carry it back.
    EXPECT_EQ(user, 0x55u);
}

// Waits (really) until the count reaches `wanted`, for at most ten seconds.
bool ticks_reach(int wanted)
{
    for (int i = 0; i < 10000 && g_ticks < wanted; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return g_ticks >= wanted;
}

} // namespace

TEST(WinMultimediaTimer, PeriodicEventFollowsTheClockAndStopsWhenKilled)
{
    g_fake_now = 0;
    g_ticks = 0;
    seam_set_clock([] { return g_fake_now.load(); });
    // A 33 ms periodic event with resolution 1; a nonzero id means it was created.
    UINT id = timeSetEvent(33, 1, count_tick, 0x55, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    g_fake_now = 32;
    // Real time passes, but the fake clock stands at 32, one short of the period, so no tick may
    // have fired.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(g_ticks, 0);
    g_fake_now = 33;
    EXPECT_TRUE(ticks_reach(1));
    g_fake_now = 99; // two more periods due
    // The periods fall due at 66 and 99, so the count must reach 3: one tick for each due period,
    // not one for each clock change.
    EXPECT_TRUE(ticks_reach(3));
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    int at_kill = g_ticks;
    // Even a jump to 500, many periods later, must add no ticks after the kill.
    g_fake_now = 500;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(g_ticks, at_kill);
    EXPECT_EQ(at_kill, 3);
    // The id is spent, so a second kill is rejected; timeSetEvent with a null callback returns 0.
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
    EXPECT_EQ(timeSetEvent(33, 1, nullptr, 0, TIME_PERIODIC), 0u);
    // Removes the fake clock so later tests do not read g_fake_now.
    seam_set_clock(nullptr);
}

namespace {

// The id the callback killed, written from the callback and polled by the test.
std::atomic<UINT> g_self_killing{0};

void kill_self(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR); // does not wait for itself
    g_self_killing = id;
}

} // namespace

TEST(WinMultimediaTimer, CallbackMayKillItsOwnEvent)
{
    UINT id = timeSetEvent(1, 1, kill_self, 0, TIME_PERIODIC);
    for (int i = 0; i < 10000 && g_self_killing != id; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_self_killing, id);
    // The event was already killed inside its own callback, so killing it again is rejected.
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

// ---- Opening, versions, memory and file times ----------------------------------------------

TEST(WinShellOpen, CallsAreRecordedAndHeadlessStartsNothing)
{
    // The record is cleared before and after, so the count below sees only this test's two calls.
    seam_shell_executes_clear();
    seam_shell_execute_answer(42);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, nullptr, "https://kro.example.org/",
                                                            nullptr, nullptr, SW_SHOWNORMAL)),
              42);
    // This call gets SE_ERR_NOASSOC rather than a second 42, so the scripted answer served one
    // call only.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecuteA(nullptr, "open", "\\no\\DXDIAG.EXE", "", nullptr, SW_SHOWDEFAULT)),
              SE_ERR_NOASSOC);
    auto calls = seam_shell_executes();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, "https://kro.example.org/");
    // A null verb is recorded as the empty string.
    EXPECT_EQ(calls[0].verb, "");
    EXPECT_EQ(calls[1].verb, "open");
    EXPECT_EQ(calls[1].show, SW_SHOWDEFAULT);
    seam_shell_executes_clear();
}

TEST(WinVersion, HostFilesHaveNoVersionUnlessTheSeamGivesOne)
{
    char folder[260];
    GetSystemDirectoryA(folder, sizeof folder);
    std::string ddraw = std::string(folder) + "\\DDRAW.DLL";
    DWORD handle = 1;
    // With no version given through the seam, the host file has no version block, and the error
    // names a missing resource type.
    EXPECT_EQ(GetFileVersionInfoSizeA(ddraw.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);

    // The seam is keyed by the bare lowercase name while the path asks for ...\DDRAW.DLL, so the
    // match ignores the folder and the case.
    seam_set_file_version("ddraw.dll", 0x00040007, 0x000002BC, "4.07.00.0700");
    DWORD size = GetFileVersionInfoSizeA(ddraw.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(ddraw.c_str(), handle, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    // "\\" asks for the VS_FIXEDFILEINFO record, whose two version words are the values given to
    // the seam.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00040007u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x000002BCu);
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    // The translation holds the language in its low word and the code page in its high word; the
    // key prints them in that order as two 4-digit hex numbers.
    DWORD translation = *static_cast<const DWORD*>(value);
    char key[64];
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\ProductVersion", translation & 0xFFFF,
                  translation >> 16);
    ASSERT_TRUE(VerQueryValueA(block.data(), key, &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "4.07.00.0700");
    // A translation the block does not carry finds no string.
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\04110000\\ProductVersion", &value, &length));
    seam_clear_file_versions();
    EXPECT_EQ(GetFileVersionInfoSizeA(ddraw.c_str(), &handle), 0u);
}

TEST(WinKernelExports, GlobalMemoryStatusExIsFoundInTheBuiltInKernel)
{
    using Query = BOOL (*)(MEMORYSTATUSEX*);
    auto query =
        reinterpret_cast<Query>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GlobalMemoryStatusEx"));
    ASSERT_NE(query, nullptr);
    seam_set_memory_status(SIZE_T{4} << 30, SIZE_T{1} << 30);
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    ASSERT_TRUE(query(&status));
    EXPECT_EQ(status.ullTotalPhys, std::uint64_t{4} << 30);
    EXPECT_EQ(status.ullAvailPhys, std::uint64_t{1} << 30);
    // The load is the used share of the total: (4 GiB − 1 GiB) / 4 GiB = 75 percent.
    EXPECT_EQ(status.dwMemoryLoad, 75u);
    // A dwLength of 32, below the structure's size, makes the call fail.
    status.dwLength = 32;
    EXPECT_FALSE(query(&status));
    seam_set_memory_status(0, 0);
}

#include "platform/win_file.h"

TEST(WinFileTime, FileTimesConvertToLocalAndSystemTimes)
{
    // 2025-03-04 05:06:07.890 UTC.
    std::uint64_t ticks = (1741064767ull + 11644473600ull) * 10000000ull + 8900000ull;
    // ticks counts 100-nanosecond units from the FILETIME epoch, 11644473600 seconds before the
    // Unix one; the extra 8900000 ticks are the 0.89 seconds checked as 890 ms. FILETIME takes the
    // count as low and high 32-bit halves.
    FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME system{};
    ASSERT_TRUE(FileTimeToSystemTime(&utc, &system));
    EXPECT_EQ(system.wYear, 2025);
    EXPECT_EQ(system.wMonth, 3);
    EXPECT_EQ(system.wDay, 4);
    EXPECT_EQ(system.wDayOfWeek, 2); // a Tuesday
    EXPECT_EQ(system.wHour, 5);
    EXPECT_EQ(system.wMinute, 6);
    EXPECT_EQ(system.wSecond, 7);
    EXPECT_EQ(system.wMilliseconds, 890);
    {
        // In POSIX notation JST-9 is nine hours east of UTC, so the 5 o'clock UTC hour becomes 14
        // locally; tzset makes the C library reread TZ.
        EnvOverride zone("TZ", "JST-9");
        tzset();
        FILETIME local{};
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        ASSERT_TRUE(FileTimeToSystemTime(&local, &system));
        EXPECT_EQ(system.wHour, 14);
    }
    // Runs again once the override's scope has ended, so the zone is read afresh for later code.
    tzset();

    TempFolder folder;
    HANDLE file =
        CreateFileA(folder.windows("x.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written{};
    // Only the last-write time is asked for; the other two pointers are null.
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    ASSERT_TRUE(FileTimeToSystemTime(&written, &system));
    EXPECT_GE(system.wYear, 2024);
    CloseHandle(file);
    // After CloseHandle the handle no longer works, and GetFileTime fails.
    EXPECT_FALSE(GetFileTime(file, nullptr, nullptr, &written));
}

// ---- Keyboard hooks --------------------------------------------------------------------------

#include "window_test_support.h"

namespace {

// One record per hook call: the code, the key and the key's flags.
struct HookSeen {
    int code;
    WPARAM key;
    LPARAM flags;
};
std::vector<HookSeen> g_hook_seen;
// The older hook, to which pass_on hands each event.
HHOOK g_older = nullptr;

// Swallows Caps Lock, answering its press with a synthetic release.
LRESULT swallow_caps(int code, WPARAM key, LPARAM flags)
{
    g_hook_seen.push_back({code, key, flags});
    // Keys other than Caps Lock go down the chain untouched.
    if (key != VK_CAPITAL) return CallNextHookEx(nullptr, code, key, flags);
    // Bit 31 is set on a release; for a press, a release is queued through keybd_event, and
    // returning 1 swallows both the press and, when it comes through, that release.
    if (!(flags & (LPARAM{1} << 31))) keybd_event(VK_CAPITAL, 0, KEYEVENTF_KEYUP, 0);
    return 1;
}

int g_older_calls = 0;
LRESULT count_older(int, WPARAM, LPARAM)
{
    ++g_older_calls;
    return 0;
}

LRESULT pass_on(int code, WPARAM key, LPARAM flags)
{
    return CallNextHookEx(g_older, code, key, flags);
}

} // namespace

using WinHookTest = WindowTest;

TEST_F(WinHookTest, HookSeesEveryKeyFirstAndSwallowsWhatItAnswers)
{
    HWND window = create();
    drain();
    g_hook_seen.clear();
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, swallow_caps, GetModuleHandleA(nullptr), 0);
    ASSERT_NE(hook, nullptr);
    g_seen.clear();
    // The host sends Caps down, A down and A up; the hook itself adds a fourth event, the Caps
    // release.
    seam_host_key(window, VK_CAPITAL, true);
    seam_host_key(window, 'A', true);
    seam_host_key(window, 'A', false);
    drain();
    drain(); // the synthetic release arrives as a host event of its own
    std::vector<WPARAM> keys;
    for (const SeenMessage& seen : g_seen)
        if (seen.message == WM_KEYDOWN || seen.message == WM_KEYUP) keys.push_back(seen.wparam);
    EXPECT_EQ(keys, (std::vector<WPARAM>{'A', 'A'})) << "Caps Lock never became a key message";
    // Exactly one Caps release reaches the hook: the one swallow_caps queued.
    int caps_releases = 0;
    for (const HookSeen& seen : g_hook_seen) {
        EXPECT_EQ(seen.code, HC_ACTION);
        caps_releases += seen.key == VK_CAPITAL && (seen.flags & (LPARAM{1} << 31));
    }
    EXPECT_EQ(caps_releases, 1);
    EXPECT_EQ(g_hook_seen.size(), 4u);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // A hook handle can be removed once; the second call fails.
    EXPECT_FALSE(UnhookWindowsHookEx(hook));

    // A newer hook passes the event on to the older one.
    g_older_calls = 0;
    g_older = SetWindowsHookExA(WH_KEYBOARD, count_older, nullptr, 0);
    // The newer hook is called first and reaches count_older only through CallNextHookEx.
    HHOOK newer = SetWindowsHookExA(WH_KEYBOARD, pass_on, nullptr, 0);
    seam_host_key(window, 'B', true);
    drain();
    EXPECT_EQ(g_older_calls, 1);
    UnhookWindowsHookEx(newer);
    UnhookWindowsHookEx(g_older);
    // Hook type 13 is refused with a null handle.
    EXPECT_EQ(SetWindowsHookExA(13, count_older, nullptr, 0), nullptr);
}

// ---- The diagnostics provider --------------------------------------------------------------

#include "platform/dxdiag.h"
#include "platform/impl/dxdiag_seams.h"

namespace {

// The three values read_level gathers from the system information container.
struct DxLevel {
    DWORD major = 0;
    DWORD minor = 0;
    std::u16string letter;
};

// The level as a program reads it: provider, root, system information, three properties.
HRESULT read_level(DxLevel& level)
{
    IDxDiagProvider* provider = nullptr;
    // On failure, such as an unregistered class, read_level returns the HRESULT before using
    // anything else.
    HRESULT result = CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IDxDiagProvider, reinterpret_cast<void**>(&provider));
    if (FAILED(result)) return result;
    DXDIAG_INIT_PARAMS parameters{sizeof parameters, DXDIAG_DX9_SDK_VERSION, FALSE, nullptr};
    IDxDiagContainer* root = nullptr;
    IDxDiagContainer* system = nullptr;
    // Asking for the root before Initialize fails with CO_E_NOTINITIALIZED, so this order is
    // required.
    EXPECT_EQ(provider->GetRootContainer(&root), CO_E_NOTINITIALIZED);
    EXPECT_EQ(provider->Initialize(&parameters), S_OK);
    EXPECT_EQ(provider->GetRootContainer(&root), S_OK);
    // Children are found by name; an unknown one gives E_INVALIDARG.
    EXPECT_EQ(root->GetChildContainer(u"DxDiag_Nothing", &system), E_INVALIDARG);
    EXPECT_EQ(root->GetChildContainer(u"DxDiag_SystemInfo", &system), S_OK);
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(system->GetProp(u"dwDirectXVersionMajor", &value), S_OK);
    EXPECT_EQ(value.vt, VT_UI4);
    level.major = value.ulVal;
    // value is reused without clearing; its content is a VT_UI4, which holds nothing to free.
    system->GetProp(u"dwDirectXVersionMinor", &value);
    level.minor = value.ulVal;
    EXPECT_EQ(system->GetProp(u"szDirectXVersionLetter", &value), S_OK);
    EXPECT_EQ(value.vt, VT_BSTR);
    // The letter is copied into level before VariantClear frees the BSTR.
    level.letter = value.bstrVal;
    VariantClear(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(system->GetProp(u"szNothing", &value), E_INVALIDARG);
    system->Release();
    root->Release();
    // Release returns the remaining count; 0 means the provider's last reference is gone, after
    // system and root were released.
    EXPECT_EQ(provider->Release(), 0u);
    return S_OK;
}

} // namespace

TEST(DxDiagProvider, ReportsThePlatformsLevelOrWhatTheSeamSays)
{
    DxLevel level;
    ASSERT_EQ(read_level(level), S_OK);
    // With nothing set through the seam, the level is 8.1 with a blank letter.
    EXPECT_EQ(level.major, 8u);
    EXPECT_EQ(level.minor, 1u);
    EXPECT_EQ(level.letter, u" ");

    dxdiag_seam_set_version(9, 0, "c");
    ASSERT_EQ(read_level(level), S_OK);
    EXPECT_EQ(level.major, 9u);
    EXPECT_EQ(level.letter, u"c");

    // With the class unregistered, CoCreateInstance fails, and read_level passes
    // REGDB_E_CLASSNOTREG straight back.
    dxdiag_seam_unregister(true);
    EXPECT_EQ(read_level(level), REGDB_E_CLASSNOTREG);
    dxdiag_seam_reset();
    IUnknown* other = nullptr;
    // An interface id used as a class id names no class, so this call also fails as unregistered.
    EXPECT_EQ(CoCreateInstance(IID_IDxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider,
                               reinterpret_cast<void**>(&other)),
              REGDB_E_CLASSNOTREG);
    BSTR text = SysAllocString(u"8.1");
    // A BSTR keeps its byte length in the 32 bits before the text: u"8.1" is three UTF-16 units, 3
    // × 2 = 6 bytes, without the terminator.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(text)[-1], 6u) << "the byte length before the text";
    SysFreeString(text);
}
