/*
 * Tests the whole-file writer and reader File, and the leftover cleanup, against a temporary
 * folder on the host. Each parameterised case runs twice: once with g_os_generation below
 * OS_GENERATION_NT5, which selects the plain path, and once at NT5, which selects the overlapped
 * path. OpenWrite writes into a temporary of its own, and only Close or an orderly destruction
 * renames that temporary over the target. OpenUpdate instead changes the target in place. The
 * tests also show that names resolve without regard to case, that links and non-regular files are
 * refused, that the folder is synced after the rename, and that only stale temporaries of the
 * program's own files are removed.
 */
#include "core/file.h"

#include "core/errors.h"
#include "core/sys.h"

#include "folder_sync_probe.h"
#include "planted_entry.h"
#include "platform/impl/win_handles.h"
#include "temp_folder.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Any value below OS_GENERATION_NT5 selects the plain path; one below is enough, and path_name
// labels it "Plain".
constexpr int k_plain_generation = OS_GENERATION_NT5 - 1;

// Runs each case on the plain path and on the overlapped path, chosen by the generation.
class FileOnBothPaths : public ::testing::TestWithParam<int> {
protected:
    // Sets the process-wide generation for the case's parameter; TearDown puts back the value
    // saved here so later suites see what they started with.
    void SetUp() override
    {
        saved_generation = g_os_generation;
        g_os_generation = GetParam();
    }
    void TearDown() override { g_os_generation = saved_generation; }

    std::string path(const std::string& relative) const { return folder.windows(relative); }
    // Byte i holds i cast to char, so for files of at most 256 bytes a byte's value is its offset:
    // in a 100-byte file, offset 90 reads back as 90.
    void write_bytes(const std::string& relative, std::size_t count)
    {
        std::string bytes(count, '\0');
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<char>(i);
        write_host_file(folder.path() / relative, bytes);
    }

    TempFolder folder;
    int saved_generation = 0;
};

std::string path_name(const ::testing::TestParamInfo<int>& info)
{
    return info.param >= OS_GENERATION_NT5 ? "Overlapped" : "Plain";
}

} // namespace

// Each TEST_P below runs once as File/FileOnBothPaths.X/Plain and once as .../Overlapped.
INSTANTIATE_TEST_SUITE_P(File, FileOnBothPaths, ::testing::Values(k_plain_generation, OS_GENERATION_NT5),
                         path_name);

TEST_P(FileOnBothPaths, GenerationSelectsTheOverlappedPath)
{
    write_bytes("a.bin", 1);
    File file;
    ASSERT_EQ(file.OpenRead(path("a.bin").c_str(), FILE_FLAG_SEQUENTIAL_SCAN), S_OK);
    EXPECT_EQ(file.IsOverlapped(), GetParam() >= OS_GENERATION_NT5);
}

TEST_P(FileOnBothPaths, ReadsComeShortAtTheEndAndThenReportNothing)
{
    write_bytes("hundred.bin", 100);
    File file;
    ASSERT_EQ(file.OpenRead(path("hundred.bin").c_str(), FILE_FLAG_SEQUENTIAL_SCAN), S_OK);
    // From offset 90 of 100, the 100-byte request below can deliver only the last 10 bytes, 90
    // through 99.
    ASSERT_EQ(file.Seek(90, FILE_BEGIN), S_OK);
    unsigned char buffer[100] = {};
    // Starting done at a non-zero value proves that Read overwrites it with the short count.
    DWORD done = 1234;
    EXPECT_EQ(file.Read(buffer, 100, &done), S_OK);
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(buffer[0], 90);
    EXPECT_EQ(buffer[9], 99);
    // Position is checked only on the overlapped path, where File keeps the offset itself.
    if (file.IsOverlapped()) {
        EXPECT_EQ(file.Position(), 100u);
    }
    // At the end of the file a read still succeeds and reports 0 bytes; a zero-length read may
    // pass a null count pointer.
    EXPECT_EQ(file.Read(buffer, 100, &done), S_OK);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(file.Read(buffer, 0, nullptr), S_OK);
}

TEST_P(FileOnBothPaths, SeekMovesFromEachOrigin)
{
    write_bytes("hundred.bin", 100);
    File file;
    ASSERT_EQ(file.OpenRead(path("hundred.bin").c_str(), 0), S_OK);
    unsigned char byte = 0;
    DWORD done = 0;
    ASSERT_EQ(file.Seek(40, FILE_BEGIN), S_OK);
    // FILE_CURRENT adds to the position 40 just set, so the byte read is 45.
    ASSERT_EQ(file.Seek(5, FILE_CURRENT), S_OK);
    ASSERT_EQ(file.Read(&byte, 1, &done), S_OK);
    EXPECT_EQ(byte, 45);
    // The end origin counts backwards on the overlapped path, forwards from the end on the plain.
    ASSERT_EQ(file.Seek(file.IsOverlapped() ? 10 : -10, FILE_END), S_OK);
    ASSERT_EQ(file.Read(&byte, 1, &done), S_OK);
    // Either form of the end seek lands 10 bytes before the end of the 100-byte file, on byte 90.
    EXPECT_EQ(byte, 90);
}

TEST_P(FileOnBothPaths, UnknownSeekMethodFailsAndKeepsThePosition)
{
    write_bytes("hundred.bin", 100);
    File file;
    ASSERT_EQ(file.OpenRead(path("hundred.bin").c_str(), 0), S_OK);
    ASSERT_EQ(file.Seek(30, FILE_BEGIN), S_OK);
    // Method 3 is none of the origins, so the call fails with ERR_SEEK_FILE and leaves the offset
    // at 30, as the read below shows.
    EXPECT_EQ(file.Seek(5, 3), ERR_SEEK_FILE);
    unsigned char byte = 0;
    DWORD done = 0;
    ASSERT_EQ(file.Read(&byte, 1, &done), S_OK);
    EXPECT_EQ(byte, 30);
}

TEST_P(FileOnBothPaths, OpenFailuresLeaveTheFileClosed)
{
    File file;
    EXPECT_EQ(file.OpenRead(path("absent.bin").c_str(), 0), ERR_OPEN_FILE);
    EXPECT_FALSE(file.IsOpen());
    // OpenUpdate never creates the file; the check below shows that no empty file was left behind.
    EXPECT_EQ(file.OpenUpdate(path("absent.bin").c_str(), 0), ERR_OPEN_FILE);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(fs::exists(folder.path() / "absent.bin"));
    fs::create_directory(folder.path() / "dir");
    // A folder at the target fails OpenWrite too, so the calls below act on a closed File.
    EXPECT_EQ(file.OpenWrite(path("dir").c_str(), 0), ERR_OPEN_FILE);
    // On a closed File, Flush reports E_FAIL, but Close still returns S_OK.
    EXPECT_EQ(file.Flush(), E_FAIL);
    EXPECT_EQ(file.Close(), S_OK);
    DWORD done = 7;
    char byte;
    // A failed read also sets the count to 0, whatever value it held before.
    EXPECT_EQ(file.Read(&byte, 1, &done), ERR_READ_FILE);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(file.Write(&byte, 1, &done), ERR_WRITE_FILE);
}

TEST_P(FileOnBothPaths, OpenWriteCreatesMissingFolders)
{
    File file;
    // The backslash path names two folders that do not exist yet; OpenWrite creates both before
    // writing.
    ASSERT_EQ(file.OpenWrite(path("User\\Player\\save.dat").c_str(), FILE_FLAG_SEQUENTIAL_SCAN), S_OK);
    DWORD done = 0;
    EXPECT_EQ(file.Write("slot", 4, &done), S_OK);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(file.Flush(), S_OK);
    EXPECT_EQ(file.Close(), S_OK);
    EXPECT_EQ(read_host_file(folder.path() / "User" / "Player" / "save.dat"), "slot");
}

TEST_P(FileOnBothPaths, WholeFileWriteReplacesTheOldFileOnlyWhenClosed)
{
    write_host_file(folder.path() / "kro_win.ini", "old settings");
    File file;
    // The upper-case name resolves to the existing lower-case file, and the replacement keeps the
    // lower-case name.
    ASSERT_EQ(file.OpenWrite(path("KRO_WIN.INI").c_str(), FILE_FLAG_SEQUENTIAL_SCAN), S_OK);
    EXPECT_EQ(file.Write("new", 3, nullptr), S_OK);
    EXPECT_EQ(file.Write(" settings", 9, nullptr), S_OK);
    // Before Close, the writes are held in a temporary, so the target still holds its old
    // contents.
    EXPECT_EQ(read_host_file(folder.path() / "kro_win.ini"), "old settings");
    EXPECT_EQ(file.Close(), S_OK);
    // After the rename, the temporary is gone and no second name in another case was made.
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"kro_win.ini"});
    EXPECT_EQ(read_host_file(folder.path() / "kro_win.ini"), "new settings");
}

TEST_P(FileOnBothPaths, FailedWriteKeepsTheOldFileAndIsReportedAtClose)
{
    write_host_file(folder.path() / "record.ta", "old record");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so that going past the size limit fails the write instead of killing the
    // test process.
    auto saved_handler = signal(SIGXFSZ, SIG_IGN);
    File file;
    ASSERT_EQ(file.OpenWrite(path("record.ta").c_str(), 0), S_OK);
    // The 16-byte limit is set only after OpenWrite, so it is the 100-byte write below that goes
    // past it.
    rlimit small = saved;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string big(100, 'x');
    HRESULT write = file.Write(big.data(), static_cast<DWORD>(big.size()), nullptr);
    // The limit and the handler are restored before any expectation is checked, so they are back
    // in place whatever the result.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
    EXPECT_EQ(write, ERR_WRITE_FILE);
    EXPECT_EQ(file.Write("more", 4, nullptr), S_OK) << "later writes still go to the temporary file";
    // Close reports the earlier failure with ERR_WRITE_FILE, does not rename, and removes the
    // temporary.
    EXPECT_EQ(file.Close(), ERR_WRITE_FILE);
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"record.ta"});
    EXPECT_EQ(read_host_file(folder.path() / "record.ta"), "old record");
}

TEST_P(FileOnBothPaths, FailedReplaceDiscardsTheNewFile)
{
    File file;
    ASSERT_EQ(file.OpenWrite(path("slot.dat").c_str(), 0), S_OK);
    EXPECT_EQ(file.Write("new", 3, nullptr), S_OK);
    // A non-empty folder now stands at the target, so the rename at Close cannot replace it.
    fs::create_directories(folder.path() / "slot.dat" / "inside");
    EXPECT_EQ(file.Close(), ERR_WRITE_FILE);
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"slot.dat"});
    EXPECT_TRUE(fs::is_directory(folder.path() / "slot.dat"));
}

TEST_P(FileOnBothPaths, WriteAbandonedByAnExceptionIsDiscarded)
{
    write_host_file(folder.path() / "save.dat", "old");
    try {
        File file;
        ASSERT_EQ(file.OpenWrite(path("save.dat").c_str(), 0), S_OK);
        file.Write("half", 4, nullptr);
        // Unwinding destroys the File while the exception is in flight; the checks below show that
        // this discards the temporary rather than committing it.
        throw RuntimeError{};
    } catch (const RuntimeError&) {
    }
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"save.dat"});
    EXPECT_EQ(read_host_file(folder.path() / "save.dat"), "old");
}

TEST_P(FileOnBothPaths, DestructionCommitsACompleteWrite)
{
    {
        File file;
        ASSERT_EQ(file.OpenWrite(path("done.dat").c_str(), 0), S_OK);
        // With no exception pending, destruction commits the write just as Close would.
        file.Write("whole", 5, nullptr);
    }
    EXPECT_EQ(read_host_file(folder.path() / "done.dat"), "whole");
}

// Each write has a temporary of its own, so neither empties or mixes into the other.
TEST_P(FileOnBothPaths, TwoWritesOfOneFileAtOnceEachPutTheirOwnWholeFileInPlace)
{
    File first;
    File second;
    ASSERT_EQ(first.OpenWrite(path("kro_00.nacci").c_str(), 0), S_OK);
    // Both writers are open at once, each with its own temporary.
    ASSERT_EQ(second.OpenWrite(path("KRO_00.NACCI").c_str(), 0), S_OK);
    EXPECT_EQ(first.Write("first write", 11, nullptr), S_OK);
    EXPECT_EQ(second.Write("second", 6, nullptr), S_OK);
    EXPECT_EQ(second.Close(), S_OK);
    EXPECT_EQ(read_host_file(folder.path() / "KRO_00.NACCI"), "second");
    EXPECT_EQ(first.Close(), S_OK);
    // The first writer's rename lands on the existing name KRO_00.NACCI, which the second writer
    // created, rather than making a lower-case twin.
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"KRO_00.NACCI"});
    EXPECT_EQ(read_host_file(folder.path() / "KRO_00.NACCI"), "first write");
}

// A link planted at the target or at the temporary name earlier versions used leads nowhere:
// the target becomes a file of its own and the link's target stays as it was.
TEST_P(FileOnBothPaths, LinksPlantedAtTheTargetOrTheOldTemporaryNameAreNotFollowed)
{
    write_host_file(folder.path() / "victim", "victim");
    fs::create_symlink(folder.path() / "victim", folder.path() / "kro_win.ini");
    // ".tmp~" with nothing after it is the bare temporary suffix that the leftover cleanup below
    // also removes.
    fs::create_symlink(folder.path() / "victim", folder.path() / "kro_win.ini.tmp~");
    File file;
    ASSERT_EQ(file.OpenWrite(path("kro_win.ini").c_str(), 0), S_OK);
    EXPECT_EQ(file.Write("new", 3, nullptr), S_OK);
    EXPECT_EQ(file.Close(), S_OK);
    EXPECT_EQ(read_host_file(folder.path() / "victim"), "victim");
    EXPECT_FALSE(fs::is_symlink(folder.path() / "kro_win.ini"));
    EXPECT_EQ(read_host_file(folder.path() / "kro_win.ini"), "new");
}

// In a folder others may enter a new file gets what the umask leaves; in one that is the user's
// alone it is the user's alone too, whatever the umask.
TEST_P(FileOnBothPaths, AWrittenFileGetsTheModeOfAFileNewlyMadeInItsFolder)
{
    struct Case {
        fs::perms folder;
        mode_t mask;
        fs::perms file;
    };
    // For example, a 0755 folder with umask 022 gives 0644, while a 0700 folder gives 0600 even
    // with umask 0.
    const Case cases[] = {{fs::perms(0755), 022, fs::perms(0644)},
                          {fs::perms(0755), 077, fs::perms(0600)},
                          {fs::perms(0775), 002, fs::perms(0664)},
                          {fs::perms(0700), 022, fs::perms(0600)},
                          {fs::perms(0700), 0, fs::perms(0600)}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << unsigned(test.folder) << " " << test.mask);
        fs::permissions(folder.path(), test.folder);
        // umask applies to the whole process, so it is restored right after Close, before the mode
        // is checked.
        mode_t saved = umask(test.mask);
        File file;
        EXPECT_EQ(file.OpenWrite(path("record.ta").c_str(), 0), S_OK);
        EXPECT_EQ(file.Close(), S_OK);
        umask(saved);
        EXPECT_EQ(fs::status(folder.path() / "record.ta").permissions(), test.file);
    }
}

// A FIFO, socket, folder or device where a file is read is refused at once; nothing waits for
// a peer that never comes.
TEST_P(FileOnBothPaths, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    for (Planted kind : k_planted_kinds) {
        SCOPED_TRACE(planted_name(kind));
        fs::path planted = folder.path() / "kro_win.ini";
        // Each kind from k_planted_kinds is planted under the name that the calls below try to
        // read.
        ASSERT_TRUE(plant(planted, kind));
        std::string windows = path("kro_win.ini");
        // A call that blocks, such as an open of a FIFO with no writer, fails this check after 60
        // seconds instead of hanging the run.
        EXPECT_TRUE(finishes_within(
            [&] {
                File file;
                std::vector<std::uint8_t> bytes;
                return file.OpenRead(windows.c_str(), 0) == ERR_OPEN_FILE && !file.IsOpen() &&
                       file.OpenUpdate(windows.c_str(), 0) == ERR_OPEN_FILE &&
                       file_read_whole(windows.c_str(), bytes) == ERR_OPEN_FILE;
            },
            std::chrono::seconds(60)));
        // The planted entry is removed so the next kind can take the same name.
        fs::remove(planted);
    }
}

// A folder its owner may write but not read cannot be opened to flush it after the rename; the
// new file is in place all the same, and the write says so.
TEST_P(FileOnBothPaths, AWriteIntoAFolderThatCannotBeReadIsReportedDone)
{
    fs::path shut = folder.path() / "shut";
    fs::create_directory(shut);
    write_host_file(shut / "kro_00.nacci", "old");
    fs::permissions(folder.path(), fs::perms(0755));
    // 0300 lets the owner create and rename entries in the folder but not list or open it.
    fs::permissions(shut, fs::perms(0300));
    std::string target = path("shut/kro_00.nacci");
    auto write = [&] {
        File file;
        return file.OpenWrite(target.c_str(), 0) == S_OK && file.Write("new", 3, nullptr) == S_OK &&
               file.Close() == S_OK;
    };
    // The owner's own checks do not bind root: the write runs as an owner they do bind.
    if (geteuid() == 0) {
        // Any non-root id works here; owning the folder makes its 0300 mode apply to the write.
        constexpr uid_t k_owner = 64124;
        ASSERT_EQ(chown(shut.c_str(), k_owner, k_owner), 0);
        ASSERT_EQ(chown((shut / "kro_00.nacci").c_str(), k_owner, k_owner), 0);
        EXPECT_TRUE(finishes_within(
            [&] {
                // Groups and the group id are dropped before the user id, because once setuid
                // succeeds the process can no longer change them.
                return setgroups(0, nullptr) == 0 && setgid(k_owner) == 0 && setuid(k_owner) == 0 && write();
            },
            std::chrono::seconds(60)));
    } else {
        EXPECT_TRUE(write());
    }
    // Read permission is given back so the checks below can read and list the folder.
    fs::permissions(shut, fs::perms(0700));
    EXPECT_EQ(read_host_file(shut / "kro_00.nacci"), "new");
    EXPECT_EQ(folder_names(shut), std::vector<std::string>{"kro_00.nacci"});
}

// The rename that puts a whole write in place is made to last: a power cut cannot bring the old
// file back.
TEST_P(FileOnBothPaths, AWholeWriteSyncsItsFolderOnceTheNewFileStandsThere)
{
    write_host_file(folder.path() / "kro_00.nacci", "old");
    FolderSyncProbe probe(folder.path() / "kro_00.nacci");
    File file;
    ASSERT_EQ(file.OpenWrite(path("kro_00.nacci").c_str(), 0), S_OK);
    ASSERT_EQ(file.Write("new", 3, nullptr), S_OK);
    ASSERT_EQ(file.Close(), S_OK);
    // The probe records the folder syncs made during the write; the check requires them to match
    // those expected once the new file stands in place.
    EXPECT_EQ(probe.Syncs(), probe.AfterTheWrite());
}

TEST_P(FileOnBothPaths, OpenUpdateWritesInPlace)
{
    write_host_file(folder.path() / "slot.dat", "0123456789");
    File file;
    // The upper-case name finds slot.dat, and the offset-4 write below is on disk at once, with no
    // temporary.
    ASSERT_EQ(file.OpenUpdate(path("SLOT.DAT").c_str(), 0), S_OK);
    ASSERT_EQ(file.Seek(4, FILE_BEGIN), S_OK);
    EXPECT_EQ(file.Write("ab", 2, nullptr), S_OK);
    EXPECT_EQ(read_host_file(folder.path() / "slot.dat"), "0123ab6789");
    EXPECT_EQ(file.Close(), S_OK);
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"slot.dat"});
}

TEST_P(FileOnBothPaths, OpeningAnOpenFileClosesTheOldHandle)
{
    write_bytes("a.bin", 4);
    write_bytes("b.bin", 8);
    // Counts the handles now live, so the checks below measure only what this File holds.
    int live = handle_live_count();
    File file;
    ASSERT_EQ(file.OpenRead(path("a.bin").c_str(), 0), S_OK);
    ASSERT_EQ(file.OpenRead(path("b.bin").c_str(), 0), S_OK);
    // Opening b.bin closed the handle to a.bin, so File holds just one handle.
    EXPECT_EQ(handle_live_count(), live + 1);
    unsigned char buffer[16];
    DWORD done = 0;
    EXPECT_EQ(file.Read(buffer, 16, &done), S_OK);
    // The read returns b.bin's 8 bytes, proving the File moved to the new file.
    EXPECT_EQ(done, 8u);
    file.Close();
    EXPECT_EQ(handle_live_count(), live);
}

TEST(FileThrottle, PlainTransfersPauseAfterTwoMebibytes)
{
    TempFolder folder;
    write_host_file(folder.path() / "a.bin", "abcd");
    int saved_generation = g_os_generation;
    for (int generation : {k_plain_generation, OS_GENERATION_NT5}) {
        g_os_generation = generation;
        File file;
        ASSERT_EQ(file.OpenRead(folder.windows("a.bin").c_str(), 0), S_OK);
        char buffer[4];
        // The counter starts 2 below the limit: a 2-byte plain read brings it exactly to
        // FILE_IO_THROTTLE_LIMIT, and the next read finds it at the limit and leaves it at 0.
        g_file_io_throttle = FILE_IO_THROTTLE_LIMIT - 2;
        file.Read(buffer, 2, nullptr);
        EXPECT_EQ(g_file_io_throttle,
                  generation < OS_GENERATION_NT5 ? FILE_IO_THROTTLE_LIMIT : FILE_IO_THROTTLE_LIMIT - 2);
        file.Read(buffer, 1, nullptr);
        EXPECT_EQ(g_file_io_throttle, generation < OS_GENERATION_NT5 ? 0u : FILE_IO_THROTTLE_LIMIT - 2);
    }
    g_os_generation = saved_generation;
    // Both globals are process-wide, so they are reset for the tests that follow.
    g_file_io_throttle = 0;
}

// A write of an earlier run: its temporary as a kill left it, last written before this program
// started.
void plant_stale(const fs::path& path)
{
    write_host_file(path, "half");
    // Backdating by an hour makes the file predate the program's start, which the cleanup requires
    // before removing anything.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// What a killed or crashed write of the program's own files left goes; a live write, a write
// newer than the start, other names, folders, FIFOs and the targets of links stay.
TEST(FileLeftovers, OnlyStaleTemporariesOfTheProgramsOwnFilesAreRemoved)
{
    TempFolder folder;
    const char* own[] = {"kro_win.ini", "kro_??.nacci", "record.ta"};
    // The removed suffixes are ".tmp~" alone or ".tmp~" followed by six capitals or digits; the
    // kept list covers lower case, seven characters, other base names and an empty base.
    const char* stale[] = {"kro_win.ini.tmp~", "kro_00.nacci.tmp~K3J9QZ", "record.ta.tmp~000000"};
    const char* kept[] = {"kro_win.ini",      "notes.tmp~ABC",          "config.ini.tmp~ABCDEF",
                          "data.tmp~ABCDEFG", "kro_win.ini.tmp~abcdef", "kro_100.nacci.tmp~ABCDEF",
                          ".tmp~ABCDEF"};
    for (const char* name : stale)
        plant_stale(folder.path() / name);
    for (const char* name : kept)
        plant_stale(folder.path() / name);
    // This one has the current time, so it counts as a write that began after the start and stays.
    write_host_file(folder.path() / "record.ta.tmp~NEWER1", "a write that began after the start");
    ASSERT_TRUE(plant(folder.path() / "kro_02.nacci.tmp~FIFO00", Planted::fifo));
    fs::create_directory(folder.path() / "kro_03.nacci.tmp~ABCDEF");
    // A link with a stale-looking name is removed, but kro_win.ini, the file it points to, keeps
    // its contents "half".
    fs::create_symlink(folder.path() / "kro_win.ini", folder.path() / "kro_04.nacci.tmp~ZZZZZZ");
    File live;
    // The live write's temporary is newer than the start, so the cleanup must leave it.
    ASSERT_EQ(live.OpenWrite(folder.windows("kro_01.nacci").c_str(), 0), S_OK);
    EXPECT_EQ(live.Write("live", 4, nullptr), S_OK);

    // The folder is passed in Windows form with a trailing backslash.
    file_remove_leftovers((folder.windows() + "\\").c_str(), own);
    std::vector<std::string> names = folder_names(folder.path());
    // The live temporary carries an unpredictable suffix, so it is found by prefix and dropped
    // before the list is compared.
    auto live_temporary = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return name.starts_with("kro_01.nacci.tmp~");
    });
    ASSERT_NE(live_temporary, names.end()) << "the live write's temporary was removed";
    names.erase(live_temporary);
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert(expected.end(),
                    {"record.ta.tmp~NEWER1", "kro_02.nacci.tmp~FIFO00", "kro_03.nacci.tmp~ABCDEF"});
    // Sorted so that the comparison with folder_names does not depend on the order of the lists
    // above.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(read_host_file(folder.path() / "kro_win.ini"), "half");

    // The cleanup did not break the open write; Close still puts "live" in place.
    EXPECT_EQ(live.Close(), S_OK);
    EXPECT_EQ(read_host_file(folder.path() / "kro_01.nacci"), "live");
}
