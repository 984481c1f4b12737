/*
 * Tests how the game picks, creates, locks and protects the player's user folder, and how it finds
 * the profile path on each Windows version, against an emulated system whose paths lead into a
 * temporary folder. The UserFolder fixture redirects the data home, home and desktop environment
 * variables, and saves and restores g_user_profile_here. That switch chooses between a folder
 * under the working folder and one under the data home. Locking goes through sys_lock_user_folder
 * with the names the game owns and ends with sys_unlock_user_folder; a refusal leaves
 * g_user_folder_lock invalid and a message in g_user_folder_refusal. Cases that hand files to
 * k_other_user need root and skip otherwise.
 */
#include "core/userdir.h"

#include "core/file.h"

#include "platform/impl/test_seams.h"
#include "platform/win_file.h"
#include "platform/win_kernel.h"
#include "platform/win_shell.h"

#include "planted_entry.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The user's folders point into a temporary folder, never at the real home.
class UserFolder : public ::testing::Test {
protected:
    // Each EnvOverride is set here and undone when the fixture ends; the desktop at
    // home/player/Desktop lets the desktop fallback climb two folders to home.
    UserFolder()
        : data_home("XDG_DATA_HOME", folder.host("share")), home("HOME", folder.host("home/player")),
          desktop("XDG_DESKTOP_DIR", folder.host("home/player/Desktop"))
    {
        // g_user_profile_here is global, so each test's setting is put back on destruction.
        saved_switch = g_user_profile_here;
    }
    ~UserFolder() override { g_user_profile_here = saved_switch; }

    static std::string user()
    {
        // 257 bytes leave room for a 256-character name and its terminator.
        char name[257] = {};
        DWORD size = sizeof name;
        EXPECT_TRUE(GetUserNameA(name, &size));
        return name;
    }

    static OSVERSIONINFOEXA version(DWORD platform, DWORD major, DWORD minor)
    {
        OSVERSIONINFOEXA record{};
        // The size field is set as the structure requires; only platform and version numbers vary
        // between cases.
        record.dwOSVersionInfoSize = sizeof record;
        record.dwPlatformId = platform;
        record.dwMajorVersion = major;
        record.dwMinorVersion = minor;
        return record;
    }

    TempFolder folder;
    EnvOverride data_home;
    EnvOverride home;
    EnvOverride desktop;
    std::uint8_t saved_switch = 0;
};

// A stand-in for the path library: it names a profile folder for any user but "nobody".
int g_get_user_path_calls = 0;
BOOL fake_get_user_path(const char* user_name, char* out)
{
    // Counts calls so a test can tell whether the library was consulted at all.
    ++g_get_user_path_calls;
    if (std::strcmp(user_name, "nobody") == 0) return FALSE;
    // Writes at most MAX_PATH bytes, so out must hold that many.
    std::snprintf(out, MAX_PATH, "\\profiles\\%s", user_name);
    return TRUE;
}

// The names the game writes itself; a leftover of an unfinished write carries one of them followed
// by .tmp~ and a suffix, as kro_win.ini.tmp~Q7W2ZK does below.
const char* const k_own_names[] = {"kro_win.ini", "kro_??.nacci", "record.ta"};

// A write of an earlier run, as a kill left it.
void plant_stale(const fs::path& path)
{
    write_host_file(path, "half");
    // Back-dated by an hour, so it reads as left by an earlier run rather than one in progress.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

class PathLibrary {
public:
    explicit PathLibrary(const char* path) : m_path(path)
    {
        // Registers a library at path whose one export, GetUserPath, is fake_get_user_path, so
        // loading it by that path needs no real file.
        library_register_builtin(path, {{"GetUserPath", reinterpret_cast<FARPROC>(&fake_get_user_path)}});
    }
    ~PathLibrary()
    {
        // Any module still loaded is freed before its registration is removed.
        sys_free_pathkit();
        library_unregister_builtin(m_path);
    }

private:
    const char* m_path;
};

} // namespace

TEST_F(UserFolder, ProfileHereIsTheUserFolderUnderTheWorkingFolder)
{
    g_user_profile_here = 1;
    char out[MAX_PATH];
    sys_user_folder(out);
    // The result is relative: user, the user name, and a closing backslash.
    EXPECT_EQ(std::string(out), "user\\" + user() + "\\");
}

TEST_F(UserFolder, TheRunningProgramUsesSavedGamesInTheDataHome)
{
    g_user_profile_here = 0;
    char out[MAX_PATH];
    sys_user_folder(out);
    // folder.windows gives the Windows form of the temporary data home.
    EXPECT_EQ(std::string(out), folder.windows("share") + "\\CORVAN\\kro_win\\");
}

// The lock file is made with its folder; what unfinished writes left there goes, and while one
// game holds the folder another cannot.
TEST_F(UserFolder, OneGameHoldsTheUserFolderAndFindsItWithoutLeftovers)
{
    g_user_profile_here = 0;
    fs::path user_folder = folder.path() / "share" / "CORVAN" / "kro_win";
    ASSERT_EQ(sys_lock_user_folder(k_own_names), S_OK);
    // A first lock makes the folder and leaves only the lock file in it.
    EXPECT_EQ(folder_names(user_folder), std::vector<std::string>{"kro_win.lock"});
    sys_unlock_user_folder();
    plant_stale(user_folder / "kro_win.ini.tmp~Q7W2ZK");
    write_host_file(user_folder / "kro_00.nacci", "slot");

    ASSERT_EQ(sys_lock_user_folder(k_own_names), S_OK);
    // The stale .tmp~ leftover is gone while the slot file stays: only leftovers are removed.
    EXPECT_EQ(folder_names(user_folder), (std::vector<std::string>{"kro_00.nacci", "kro_win.lock"}));
    std::string lock_path = folder.windows("share") + "\\CORVAN\\kro_win\\kro_win.lock";
    HANDLE other =
        CreateFileA(lock_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // A second handle on the lock file cannot lock it while the game holds it.
    EXPECT_FALSE(file_try_lock(other));
    sys_unlock_user_folder();
    EXPECT_TRUE(file_try_lock(other));
    plant_stale(user_folder / "kro_01.nacci.tmp~AAAAAA");
    // With the lock held elsewhere the call fails without cleaning up, so the leftover planted
    // just before survives.
    EXPECT_EQ(sys_lock_user_folder(k_own_names), E_FAIL);
    EXPECT_EQ(g_user_folder_lock, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(user_folder / "kro_01.nacci.tmp~AAAAAA")) << "the holder's folder was touched";
    CloseHandle(other);
    // Once the other handle closes, the lock can be taken again.
    EXPECT_EQ(sys_lock_user_folder(k_own_names), S_OK);
    sys_unlock_user_folder();
}

// A user folder under the working folder is named where it lies, as the player would find it.
TEST_F(UserFolder, ARefusalNamesAFolderUnderTheWorkingFolderByItsWholePath)
{
    WorkingDirectoryGuard guard;
    fs::current_path(folder.path());
    g_user_profile_here = 1;
    fs::create_directories(folder.path() / "shared");
    // perms::all makes the link's target writable by everyone, which is what gets it refused.
    fs::permissions(folder.path() / "shared", fs::perms::all);
    fs::create_directories(folder.path() / "user");
    // user/<name> becomes a link to that shared folder, the folder used when the profile-here
    // switch is set.
    fs::create_directory_symlink(folder.path() / "shared", folder.path() / "user" / user());
    EXPECT_EQ(sys_prepare_user_folder(), E_ACCESSDENIED);
    // The message names the host path under the working folder, with forward slashes and a closing
    // slash.
    EXPECT_EQ(g_user_folder_refusal, "the user folder \"" + fs::current_path().string() + "/user/" + user() +
                                         "/\" is not the user's own; nothing is written there");
}

// A lock that cannot be had for any reason keeps the game out as a held one does, and the refusal
// names the lock file and why; a link is never followed, so nothing appears where it points.
TEST_F(UserFolder, ALockThatCannotBeTakenIsRefusedWithTheFileAndWhy)
{
    g_user_profile_here = 0;
    fs::path user_folder = folder.path() / "share" / "CORVAN" / "kro_win";
    fs::create_directories(user_folder);
    const fs::path lock = user_folder / "kro_win.lock";
    const std::string lock_name = folder.windows("share") + "\\CORVAN\\kro_win\\kro_win.lock";
    HANDLE holder = INVALID_HANDLE_VALUE;
    struct Case {
        const char* what;
        std::function<bool()> plant_lock;
        const char* why;
    };
    // Each case plants a different lock file that cannot be taken; the link points at a folder
    // that does not exist and must stay absent.
    const Case cases[] = {
        {"a link", [&] { return symlink((folder.path() / "elsewhere").c_str(), lock.c_str()) == 0; },
         "is not a regular file"},
        {"a folder", [&] { return plant(lock, Planted::folder); }, "is not a regular file"},
        {"a FIFO", [&] { return plant(lock, Planted::fifo); }, "is not a regular file"},
        {"a lock another game holds",
         [&] {
             write_host_file(lock, "");
             holder = CreateFileA(lock_name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
             // Locks through a separate handle, as another running game would.
             return file_try_lock(holder);
         },
         "is held by another game"},
        // Only root can give a file away; the last case, so the others run without it.
        {"another user's file",
         [&] {
             write_host_file(lock, "");
             // Giving the file to k_other_user succeeds only with root rights.
             return chown(lock.c_str(), k_other_user, k_other_user) == 0;
         },
         "is not the user's own"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        if (std::string_view(test.what) == "another user's file" && geteuid() != 0)
            GTEST_SKIP() << "a file of another owner needs the right to give one away (root)";
        ASSERT_TRUE(test.plant_lock());
        EXPECT_EQ(sys_lock_user_folder(k_own_names), E_FAIL);
        EXPECT_EQ(g_user_folder_lock, INVALID_HANDLE_VALUE);
        EXPECT_EQ(g_user_folder_refusal, "the lock file \"" + lock.string() + "\" " + test.why);
        // The holder is closed and reset so the next case starts without one; only the held-lock
        // case sets it.
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(holder, INVALID_HANDLE_VALUE));
        // Each planted lock is removed so the next case plants on a free name.
        fs::remove(lock);
    }
    EXPECT_FALSE(fs::exists(folder.path() / "elsewhere")) << "the link's target was made";
    // With nothing planted the lock is taken and the refusal message is cleared.
    EXPECT_EQ(sys_lock_user_folder(k_own_names), S_OK);
    EXPECT_EQ(g_user_folder_refusal, "");
    sys_unlock_user_folder();
}

// Whichever program makes the user folder, the folders it makes on the way there are the player's
// alone whatever the umask, and so is what is written in it; a folder that was there keeps its mode.
TEST_F(UserFolder, FoldersMadeOnTheWayAreThePlayersAloneWhateverTheUmask)
{
    WorkingDirectoryGuard back;
    fs::current_path(folder.path());
    const fs::path share = folder.path() / "share";
    // Two umasks, 0 and 022, each with both user-folder roads: four runs in all.
    for (mode_t mask : {mode_t(0), mode_t(022)}) {
        for (bool here : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "umask " << std::oct << mask << (here ? ", profile here" : ""));
            // Both roads' folders are removed so every run makes them anew; share is recreated at
            // 0755 to check that it keeps its mode.
            fs::remove_all(share);
            fs::remove_all(folder.path() / "user");
            fs::create_directory(share);
            fs::permissions(share, fs::perms(0755));
            g_user_profile_here = here;
            {
                // UmaskScope sets the mask only for this block.
                UmaskScope scope(mask);
                ASSERT_EQ(sys_prepare_user_folder(), S_OK);
                File file;
                // config.ini is written at the path sys_user_file_path builds inside the user
                // folder.
                ASSERT_EQ(file.OpenWrite(sys_user_file_path("config.ini").c_str(), 0), S_OK);
                EXPECT_EQ(file.Close(), S_OK);
            }
            const fs::path user_folder =
                here ? folder.path() / "user" / user() : share / "CORVAN" / "kro_win";
            // The parent is CORVAN on the data-home road and user on the profile-here road; both
            // are made in this run and must be 0700 even with umask 0.
            EXPECT_EQ(fs::status(user_folder.parent_path()).permissions(), fs::perms(0700));
            EXPECT_EQ(fs::status(user_folder).permissions(), fs::perms(0700));
            EXPECT_EQ(fs::status(user_folder / "config.ini").permissions(), fs::perms(0600));
            // share existed before the call, so its 0755 stays.
            EXPECT_EQ(fs::status(share).permissions(), fs::perms(0755));
        }
    }
}

// The player's own link as the user folder (saves moved to another disk) is followed to a folder of
// theirs that nobody else may write, which is then kept to them; another user's link, or one to a
// folder others may write or another user owns, is refused and nothing is made where it leads.
TEST_F(UserFolder, ThePlayersOwnLinkIsFollowedToAFolderOfTheirsAndNoOtherIs)
{
    g_user_profile_here = 0;
    const fs::path corvan = folder.path() / "share" / "CORVAN";
    fs::create_directories(corvan);
    const fs::path link = corvan / "kro_win";
    const uid_t me = geteuid();
    struct Case {
        const char* what;
        unsigned mode;
        uid_t link_owner;
        uid_t folder_owner;
        bool taken;
    };
    // mode is the target folder's mode and taken says whether the lock must succeed: 0755 and 0700
    // are accepted, while group or world write or any foreign owner is refused.
    const Case cases[] = {
        {"to the player's folder", 0755, me, me, true},
        {"to the player's private folder", 0700, me, me, true},
        {"to a folder everyone may write", 0777, me, me, false},
        {"to a folder its group may write", 0770, me, me, false},
        {"of another user", 0700, k_other_user, me, false},
        {"to another user's folder", 0700, me, k_other_user, false},
    };
    int skipped = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Cases with a foreign owner need root; they are counted and skipped together at the end
        // so the others still run.
        if ((test.link_owner != me || test.folder_owner != me) && me != 0) {
            ++skipped;
            continue;
        }
        // Each case gets its own target, named after the case.
        const fs::path target = folder.path() / "disk" / test.what / "kro_win";
        fs::create_directories(target);
        fs::permissions(target, fs::perms(test.mode));
        if (test.folder_owner != me) {
            ASSERT_EQ(chown(target.c_str(), test.folder_owner, test.folder_owner), 0);
        }
        fs::create_symlink(target, link);
        if (test.link_owner != me) {
            // lchown changes the owner of the link itself, not its target.
            ASSERT_EQ(lchown(link.c_str(), test.link_owner, test.link_owner), 0);
        }

        if (test.taken) {
            EXPECT_EQ(sys_lock_user_folder(k_own_names), S_OK);
            // An accepted target is narrowed to 0700 from its earlier mode, for example 0755.
            EXPECT_EQ(fs::status(target).permissions(), fs::perms(0700));
            EXPECT_EQ(folder_names(target), std::vector<std::string>{"kro_win.lock"});
            sys_unlock_user_folder();
        } else {
            EXPECT_EQ(sys_lock_user_folder(k_own_names), E_ACCESSDENIED);
            // The refusal names the link's own path with a closing slash, not where it leads.
            EXPECT_EQ(g_user_folder_refusal, "the user folder \"" + folder.host("share/CORVAN/kro_win/") +
                                                 "\" is not the user's own; nothing is written there");
            // A refused target keeps its mode and gets no lock file.
            EXPECT_EQ(fs::status(target).permissions(), fs::perms(test.mode));
            EXPECT_TRUE(folder_names(target).empty());
        }
        // Only the link is removed; the next case makes a new one.
        fs::remove(link);
    }
    if (skipped) GTEST_SKIP() << skipped << " cases need root to give a link or folder away";
}

// The user folder is the player's alone, also below a data home others may enter: made or
// found, it is narrowed to its owner, and what is written in it is the owner's alone.
TEST_F(UserFolder, AnotherUserReadsNothingOfThePlayersFiles)
{
    g_user_profile_here = 0;
    fs::path user_folder = folder.path() / "share" / "CORVAN" / "kro_win";
    fs::create_directories(user_folder);
    // Every folder on the way is 0755, so others could enter if the user folder stayed open.
    fs::permissions(folder.path(), fs::perms(0755));
    fs::permissions(folder.path() / "share", fs::perms(0755));
    fs::permissions(folder.path() / "share" / "CORVAN", fs::perms(0755));
    fs::permissions(user_folder, fs::perms(0755));
    ASSERT_EQ(sys_lock_user_folder(k_own_names), S_OK);
    sys_unlock_user_folder();
    // Locking narrows the existing 0755 folder to 0700.
    EXPECT_EQ(fs::status(user_folder).permissions(), fs::perms(0700));
    // key_00.ky is not among k_own_names, yet it also comes out 0600.
    for (const char* name : {"kro_win.ini", "kro_00.nacci", "record.ta", "key_00.ky"}) {
        File file;
        ASSERT_EQ(file.OpenWrite(sys_user_file_path(name).c_str(), 0), S_OK);
        EXPECT_EQ(file.Write("mine", 4, nullptr), S_OK);
        EXPECT_EQ(file.Close(), S_OK);
        EXPECT_EQ(fs::status(user_folder / name).permissions(), fs::perms(0600)) << name;
    }

    if (geteuid() != 0) GTEST_SKIP() << "a second local user needs root to be made";
    // as_other_user runs the check as the second user: the listing must fail with an error and
    // neither file may open.
    EXPECT_TRUE(as_other_user([&] {
        std::error_code error;
        fs::directory_iterator listing(user_folder, error);
        return error && std::fopen((user_folder / "kro_win.ini").c_str(), "rb") == nullptr &&
               std::fopen((user_folder / "kro_00.nacci").c_str(), "rb") == nullptr;
    }));
}

// With "UserProfileHere" the folder under the game's folder is used only when it is the
// player's own: one another user made first is refused and nothing is made in it.
TEST_F(UserFolder, AProfileFolderOfAnotherOwnerIsRefused)
{
    if (geteuid() != 0) GTEST_SKIP() << "a folder of another owner needs root to be made";
    WorkingDirectoryGuard back;
    fs::current_path(folder.path());
    g_user_profile_here = 1;
    fs::path user_folder = folder.path() / "user" / user();
    fs::create_directories(user_folder);
    // Mode 0777 and owned by k_other_user: the folder is refused even though it is writable.
    fs::permissions(user_folder, fs::perms(0777));
    ASSERT_EQ(chown(user_folder.c_str(), k_other_user, k_other_user), 0);
    EXPECT_EQ(sys_lock_user_folder(k_own_names), E_ACCESSDENIED);
    EXPECT_EQ(g_user_folder_lock, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(folder_names(user_folder).empty());
    EXPECT_EQ(fs::status(user_folder).permissions(), fs::perms(0777)) << "another's folder was changed";

    // Handed back to this user, the same folder is accepted and narrowed from 0777 to 0700.
    ASSERT_EQ(chown(user_folder.c_str(), geteuid(), getegid()), 0);
    EXPECT_EQ(sys_lock_user_folder(k_own_names), S_OK);
    EXPECT_EQ(fs::status(user_folder).permissions(), fs::perms(0700));
    sys_unlock_user_folder();
}

TEST_F(UserFolder, ADataHomeShiftJisCannotNameLeavesTheUserFolderEmpty)
{
    // The name of this data home has no Shift-JIS form.
    EnvOverride unusual("XDG_DATA_HOME", folder.host("\xF0\x9F\x8E\xAE"));
    char out[MAX_PATH] = "unchanged";
    // Both calls fail: sys_path_saved_games returns -1 and sys_user_folder clears out, which
    // started as "unchanged".
    EXPECT_EQ(sys_path_saved_games(out), -1);
    sys_user_folder(out);
    EXPECT_EQ(std::string(out), "");
}

TEST_F(UserFolder, EachSystemTakesItsOwnRoad)
{
    const std::string profile_root = folder.windows("home");
    // NT 10.0 and 6.0 use saved games in the data home; NT 5.1 and 4.0 build Application Data
    // under the profile root; the 9x platform needs a Corvan folder on the program's path; NT 3.51
    // and Win32s give -1.
    struct Case {
        OSVERSIONINFOEXA version;
        const char* program;
        int result;
        std::string folder;
    } cases[] = {
        {version(VER_PLATFORM_WIN32_NT, 10, 0), "\\games\\kro_win.exe", 0,
         folder.windows("share") + "\\CORVAN\\kro_win\\"},
        {version(VER_PLATFORM_WIN32_NT, 6, 0), "\\games\\kro_win.exe", 0,
         folder.windows("share") + "\\CORVAN\\kro_win\\"},
        // Without the path library the profile comes from the desktop folder.
        {version(VER_PLATFORM_WIN32_NT, 5, 1), "\\games\\kro_win.exe", 0,
         profile_root + "\\bob\\Application Data\\CORVAN\\kro_win\\"},
        {version(VER_PLATFORM_WIN32_NT, 4, 0), "\\games\\kro_win.exe", 0,
         profile_root + "\\bob\\Application Data\\CORVAN\\kro_win\\"},
        {version(VER_PLATFORM_WIN32_WINDOWS, 4, 10), "\\games\\Corvan Kro\\bin\\kro_win.exe", 0,
         "\\games\\Corvan Kro\\USERS\\bob\\kro_win\\"},
        {version(VER_PLATFORM_WIN32_WINDOWS, 4, 10), "\\games\\kro\\kro_win.exe", -1, ""},
        {version(VER_PLATFORM_WIN32_NT, 3, 51), "\\games\\kro_win.exe", -1, ""},
        {version(VER_PLATFORM_WIN32s, 3, 10), "\\games\\kro_win.exe", -1, ""},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH] = {};
        // Each call names the user bob, and out is checked only when the result is 0.
        EXPECT_EQ(sys_app_data_folder_of(c.version, c.program, out, "bob"), c.result) << c.program;
        if (c.result == 0) {
            EXPECT_EQ(std::string(out), c.folder) << c.version.dwMajorVersion;
        }
    }
}

TEST_F(UserFolder, NinetyFiveRoadKeepsTheInnermostCorvanFolder)
{
    char out[MAX_PATH];
    // The innermost folder on the path whose name begins with corvan in any case is used, here
    // corvan2 rather than the outer CORVAN; USERS and the user name follow it.
    EXPECT_EQ(sys_path_9x(out, "\\CORVAN\\games\\corvan2\\kro_win.exe", "bob"), 0);
    EXPECT_EQ(std::string(out), "\\CORVAN\\games\\corvan2\\USERS\\bob\\");
    // With an empty user name the result stops at USERS with its closing backslash.
    EXPECT_EQ(sys_path_9x(out, "\\games\\CORVAN\\kro_win.exe", ""), 0);
    EXPECT_EQ(std::string(out), "\\games\\CORVAN\\USERS\\");
    // A bare file name has no such folder, so the result is -1.
    EXPECT_EQ(sys_path_9x(out, "kro_win.exe", "bob"), -1);
}

TEST_F(UserFolder, PathLibraryIsSearchedFromTheProgramsFolderUpwards)
{
    PathLibrary library("\\apps\\pathkit.dll");
    g_get_user_path_calls = 0;
    char out[MAX_PATH];
    // The library lies two folders above the program's bin folder, so the search climbs from bin
    // through kro to apps.
    EXPECT_EQ(sys_path_from_pathkit(out, "\\apps\\kro\\bin\\kro_win.exe", "bob"), 0);
    EXPECT_EQ(std::string(out), "\\profiles\\bob\\Application Data\\CORVAN\\");
    EXPECT_NE(g_pathkit_module, nullptr) << "the library stays loaded";
    sys_free_pathkit();
    EXPECT_EQ(g_pathkit_module, nullptr);

    // For nobody GetUserPath fails and the result is 1: the desktop fallback climbs from
    // home/player/Desktop two folders to home, then adds the user name and Application
    // Data\CORVAN\.
    EXPECT_EQ(sys_path_from_pathkit(out, "\\apps\\kro\\bin\\kro_win.exe", "nobody"), 1);
    EXPECT_EQ(std::string(out), folder.windows("home") + "\\nobody\\Application Data\\CORVAN\\");
    // After a failed call the library is not left loaded.
    EXPECT_EQ(g_pathkit_module, nullptr);
    EXPECT_EQ(g_get_user_path_calls, 2);

    // No library lies above \elsewhere, so GetUserPath is never called and the count stays at 2.
    EXPECT_EQ(sys_path_from_pathkit(out, "\\elsewhere\\kro_win.exe", "bob"), 1) << "not above the program";
    EXPECT_EQ(g_get_user_path_calls, 2);
}

TEST_F(UserFolder, DesktopFallbackNeedsTwoFoldersToClimb)
{
    // /Desktop has only one folder above it, too few to climb two, so the result is -1.
    EnvOverride shallow("XDG_DESKTOP_DIR", "/Desktop");
    char out[MAX_PATH];
    EXPECT_EQ(sys_path_from_pathkit(out, "\\games\\kro_win.exe", "bob"), -1);
}

TEST_F(UserFolder, CreateDirsMakesEveryMissingFolderAndNoFile)
{
    // With the last argument true, the final component is a file name and is not made.
    path_create_dirs((folder.windows() + "\\User\\Player\\save.dat").c_str(), true);
    EXPECT_TRUE(fs::is_directory(folder.path() / "User" / "Player"));
    EXPECT_FALSE(fs::exists(folder.path() / "User" / "Player" / "save.dat"));

    // With false, every component is a folder; the host form with forward slashes is accepted too.
    path_create_dirs((folder.host() + "/shots/2024").c_str(), false);
    EXPECT_TRUE(fs::is_directory(folder.path() / "shots" / "2024"));

    // USER\player matches the existing User\Player in any case, so only new is added and no second
    // top-level folder appears.
    path_create_dirs((folder.windows() + "\\USER\\player\\new\\x.dat").c_str(), true);
    EXPECT_EQ(folder_names(folder.path()), (std::vector<std::string>{"User", "shots"}));
    EXPECT_TRUE(fs::is_directory(folder.path() / "User" / "Player" / "new"));
}

TEST_F(UserFolder, CreateDirsStopsQuietlyAtAFileInTheWay)
{
    write_host_file(folder.path() / "blocker", "x");
    // Nothing is made under the file, and the file is not replaced.
    path_create_dirs((folder.windows() + "\\blocker\\inner\\x.dat").c_str(), true);
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "blocker"));
}

TEST_F(UserFolder, ChdirToExeMovesToTheProgramsFolder)
{
    WorkingDirectoryGuard guard;
    fs::current_path(folder.path());
    char program[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    sys_chdir_to_exe();
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    std::string expected(program);
    // The working folder becomes the program path up to its last backslash.
    EXPECT_EQ(std::string(current), expected.substr(0, expected.rfind('\\')));
}

TEST(Registry, HoldsNoKeysSoTheDebugRuntimeReadFails)
{
    // key starts non-null so the test can see RegOpenKeyExA reset it to nullptr on failure.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D\\", 0, KEY_READ, &key),
              static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(key, nullptr);
    DWORD value = 77;
    // With a null key the read succeeds without touching value.
    EXPECT_EQ(sys_read_registry_dword(nullptr, &value), S_OK);
    EXPECT_EQ(value, 77u);
    // With a real key the read fails because no key exists, and value keeps 77.
    EXPECT_EQ(sys_read_registry_dword(HKEY_LOCAL_MACHINE, &value), E_FAIL);
    EXPECT_EQ(value, 77u);
    // Closing a predefined key succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), static_cast<LSTATUS>(ERROR_SUCCESS));
}
