/*
 * Exercises the platform layer's Win32 file, mapping, folder and module calls against a real
 * temporary host folder, each test through the WinFile fixture. The fixture reads the live handle
 * count in SetUp and checks it again in TearDown, so every test must close each handle it opens or
 * teardown fails. Names go in through folder.windows, the program's backslash form of a path
 * inside the temporary folder. Results are checked straight on the host through write_host_file,
 * read_host_file and folder_names. Overlapped transfers report back through record_completion,
 * which recovers its Completion from the OVERLAPPED pointer.
 */
#include "platform/impl/win_handles.h"
#include "platform/win_file.h"
#include "platform/win_kernel.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WinFile : public ::testing::Test {
protected:
    // The baseline is taken after the fixture's members are built, so only handles the test body
    // leaves open change the count at teardown.
    void SetUp() override { live_at_start = handle_live_count(); }
    void TearDown() override { EXPECT_EQ(handle_live_count(), live_at_start) << "a handle leaked"; }

    // Shares reads only and passes no security attributes or template; the raw handle comes back,
    // so the caller checks for INVALID_HANDLE_VALUE and closes it itself.
    HANDLE open(const std::string& relative, DWORD access, DWORD disposition, DWORD flags = 0)
    {
        return CreateFileA(folder.windows(relative).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                           flags, nullptr);
    }

    TempFolder folder;
    int live_at_start = 0;
};

// overlapped must stay the first member: record_completion casts the OVERLAPPED pointer back to
// the enclosing Completion, which works only because both share one address.
struct Completion {
    OVERLAPPED overlapped{};
    // 0xFFFF marks a field the completion routine never wrote, so a test can tell a routine that
    // ran with zero bytes from one that never ran.
    DWORD error = 0xFFFF;
    DWORD bytes = 0xFFFF;
};

void record_completion(DWORD error, DWORD bytes, OVERLAPPED* overlapped)
{
    auto* completion = reinterpret_cast<Completion*>(overlapped);
    completion->error = error;
    completion->bytes = bytes;
}

} // namespace

TEST_F(WinFile, MissingFileAndMissingFolderFailDifferently)
{
    EXPECT_EQ(open("absent.bin", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // CREATE_ALWAYS would make the leaf itself, so this failure can only come from the absent
    // parent folder.
    EXPECT_EQ(open("absent\\absent.bin", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    fs::create_directory(folder.path() / "dir");
    // The name exists, yet opening a directory this way fails as access denied rather than as not
    // found.
    EXPECT_EQ(open("dir", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(WinFile, CreateAlwaysTruncatesTheExistingFileUnderItsOwnName)
{
    // The host file is spelled in lower case while the program asks in upper case; the match
    // ignores case and the file keeps its existing spelling.
    write_host_file(folder.path() / "kro_win.ini", "old contents");
    HANDLE file = open("KRO_WIN.INI", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS succeeds on an existing file but still sets ERROR_ALREADY_EXISTS, which is how
    // a caller tells truncation from creation.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "new", 3, &done, nullptr));
    EXPECT_EQ(done, 3u);
    EXPECT_TRUE(CloseHandle(file));
    // Exactly one entry proves no second file appeared under the upper-case spelling.
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"kro_win.ini"});
    EXPECT_EQ(read_host_file(folder.path() / "kro_win.ini"), "new");
}

// A link planted at a name the program creates must not redirect the write to its target.
TEST_F(WinFile, CreatingNeverWritesThroughALink)
{
    write_host_file(folder.path() / "victim", "victim");
    // planted points at a real file; dangling points at a name that does not exist, so following
    // it would create nowhere.
    fs::create_symlink(folder.path() / "victim", folder.path() / "planted");
    fs::create_symlink(folder.path() / "nowhere", folder.path() / "dangling");
    // Both kinds of link count as an existing name: CREATE_NEW reports the file as present and
    // CREATE_ALWAYS refuses to replace it, so neither opens the link's target.
    const struct {
        const char* name;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {"planted", CREATE_NEW, ERROR_FILE_EXISTS},
        {"planted", CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"dangling", CREATE_NEW, ERROR_FILE_EXISTS},
        {"dangling", CREATE_ALWAYS, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.disposition));
        EXPECT_EQ(open(c.name, GENERIC_WRITE, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The target keeps its contents and the dangling link's target is never created.
    EXPECT_EQ(read_host_file(folder.path() / "victim"), "victim");
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
    // A fresh name still opens and clears the last error, so the refusals above come from the
    // links alone.
    HANDLE made = open("fresh", GENERIC_WRITE, CREATE_NEW);
    EXPECT_NE(made, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(made);
}

TEST_F(WinFile, AnExclusiveLockLastsAsLongAsItsHandle)
{
    write_host_file(folder.path() / "kro_win.lock", "");
    HANDLE first = open("kro_win.lock", GENERIC_READ, OPEN_EXISTING);
    // A second, independent handle to the same file, reached through another case spelling.
    HANDLE second = open("KRO_WIN.LOCK", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    const DWORD now = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    // A length of MAXDWORD:MAXDWORD from the zero offset in the OVERLAPPED covers the whole file.
    EXPECT_TRUE(LockFileEx(first, now, 0, MAXDWORD, MAXDWORD, &whole));
    // FAIL_IMMEDIATELY makes the conflicting request return at once instead of waiting for the
    // first handle's lock.
    EXPECT_FALSE(LockFileEx(second, now, 0, MAXDWORD, MAXDWORD, &whole));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    // Even a shared one-byte request conflicts, because the exclusive lock held by the first
    // handle blocks any range.
    EXPECT_FALSE(LockFileEx(second, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole))
        << "any range is the whole file";
    // Closing the first handle releases its lock with no UnlockFileEx call, so the second handle
    // can now take one.
    CloseHandle(first);
    EXPECT_TRUE(LockFileEx(second, now, 0, 1, 0, &whole));
    CloseHandle(second);
    // The closed value is stale and reports an invalid handle rather than a lock error.
    EXPECT_FALSE(LockFileEx(second, now, 0, 1, 0, &whole));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinFile, PlainReadsFollowTheFilePointerAndComeShortAtTheEnd)
{
    write_host_file(folder.path() / "ten.bin", "0123456789");
    HANDLE file = open("ten.bin", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 10u);
    char buffer[16] = {};
    DWORD done = 0;
    // From offset 6 of 10 bytes an 8-byte read returns only the 4 remaining bytes and still
    // succeeds.
    EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
    EXPECT_TRUE(ReadFile(file, buffer, 8, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "6789");
    // At end of file a synchronous read succeeds with zero bytes; reaching the end is not an error
    // here.
    EXPECT_TRUE(ReadFile(file, buffer, 8, &done, nullptr));
    EXPECT_EQ(done, 0u);
    // From the end 10 - 3 = 7, then one more from the current position gives 8.
    EXPECT_EQ(SetFilePointer(file, -3, nullptr, FILE_END), 7u);
    EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_CURRENT), 8u);
    // 8 - 20 would land before the start, so the move is refused with ERROR_NEGATIVE_SEEK.
    EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // An unknown move method fails the same way.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr)) << "opened for reading only";
    // Flushing is refused on a handle opened for reading only, as writing is.
    EXPECT_FALSE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(WinFile, OverlappedTransfersCompleteBeforeTheCallReturns)
{
    HANDLE file = open("async.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, FILE_FLAG_OVERLAPPED);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    char buffer[16] = {};
    // On an overlapped handle a plain ReadFile without an OVERLAPPED record is refused with
    // ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(ReadFile(file, buffer, 4, &done, nullptr)) << "an overlapped handle needs a request record";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    Completion write;
    // Writing at offset 4 of an empty file leaves bytes 0 to 3 as zero fill, so the size becomes 4
    // + 4 = 8.
    write.overlapped.Offset = 4;
    ASSERT_TRUE(WriteFileEx(file, "abcd", 4, &write.overlapped, record_completion));
    // The completion routine has already run when WriteFileEx returns, with no alertable wait in
    // between.
    EXPECT_EQ(write.error, ERROR_SUCCESS);
    EXPECT_EQ(write.bytes, 4u);
    EXPECT_EQ(GetFileSize(file, nullptr), 8u);

    Completion read;
    // From offset 6 only 8 - 6 = 2 bytes exist, so the 10-byte request completes short with "cd".
    read.overlapped.Offset = 6;
    ASSERT_TRUE(ReadFileEx(file, buffer, 10, &read.overlapped, record_completion));
    EXPECT_EQ(read.error, ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer, read.bytes), "cd");

    Completion at_end;
    // At offset 8, the file's end, the routine gets ERROR_HANDLE_EOF and zero bytes, unlike the
    // plain read at the end, which succeeds.
    at_end.overlapped.Offset = 8;
    ASSERT_TRUE(ReadFileEx(file, buffer, 10, &at_end.overlapped, record_completion));
    EXPECT_EQ(at_end.error, ERROR_HANDLE_EOF);
    EXPECT_EQ(at_end.bytes, 0u);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    // The explicit length keeps the four zero bytes of the gap in the expected string.
    EXPECT_EQ(read_host_file(folder.path() / "async.bin"), std::string("\0\0\0\0abcd", 8));
}

TEST_F(WinFile, ExtendedTransfersNeedAnOverlappedHandle)
{
    write_host_file(folder.path() / "plain.bin", "data");
    HANDLE file = open("plain.bin", GENERIC_READ, OPEN_EXISTING);
    Completion request;
    char buffer[4];
    // The handle was opened without FILE_FLAG_OVERLAPPED, so ReadFileEx fails up front.
    EXPECT_FALSE(ReadFileEx(file, buffer, 4, &request.overlapped, record_completion));
    EXPECT_EQ(request.bytes, 0xFFFFu) << "the routine never ran";
    CloseHandle(file);
}

TEST_F(WinFile, CloseHandleServesFilesAndTheKernelsOwnHandles)
{
    write_host_file(folder.path() / "f.bin", "x");
    HANDLE file = open("f.bin", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The open file is the only handle added since SetUp.
    EXPECT_EQ(handle_live_count(), live_at_start + 1);
    EXPECT_TRUE(CloseHandle(file));
    // Once closed the value is dead: closing it again and reading through it both fail.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD done = 0;
    char c;
    EXPECT_FALSE(ReadFile(file, &c, 1, &done, nullptr));
    // The current-thread pseudo handle closes successfully and a null handle is refused, and
    // TearDown still finds the count back at its baseline.
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(WinFile, MappedViewsShowTheWholeFileAndOutliveTheHandles)
{
    std::string contents(100000, '\0');
    // A varying byte pattern over 100000 bytes, far more than one page, so the compare checks the
    // whole view and not just its start.
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 7);
    write_host_file(folder.path() / "data.na", contents);
    // The upper-case name finds the lower-case host file, and FILE_FLAG_RANDOM_ACCESS is accepted.
    HANDLE file = open("DATA.NA", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS);
    // A zero maximum size maps the file at its current length.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    // Both handles close before the view is read; the view alone keeps the contents reachable, and
    // the leak check still passes.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(std::memcmp(view, contents.data(), contents.size()), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
    // A second unmap of the same address fails with ERROR_INVALID_ADDRESS.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST_F(WinFile, MappingRefusesEmptyFilesAndRangesBeyondThem)
{
    write_host_file(folder.path() / "empty.bin", "");
    write_host_file(folder.path() / "small.bin", "abc");
    HANDLE empty = open("empty.bin", GENERIC_READ, OPEN_EXISTING);
    // A zero-length file asked for its own zero size leaves nothing to map and fails with
    // ERROR_FILE_INVALID.
    EXPECT_EQ(CreateFileMappingA(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    HANDLE small = open("small.bin", GENERIC_READ, OPEN_EXISTING);
    // Asking for 4 bytes of a 3-byte file through a read-only mapping is refused, since such a
    // mapping cannot grow the file.
    EXPECT_EQ(CreateFileMappingA(small, nullptr, PAGE_READONLY, 0, 4, nullptr), nullptr);
    HANDLE mapping = CreateFileMappingA(small, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // A 4-byte view of the 3-byte mapping runs past its end and fails.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4), nullptr);
    // Offset 1 is no multiple of the allocation granularity, hence ERROR_MAPPED_ALIGNMENT.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 1, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
    CloseHandle(mapping);
    CloseHandle(small);
    CloseHandle(empty);
}

TEST_F(WinFile, MoveReplacesTheExistingSpellingOnlyWhenAsked)
{
    write_host_file(folder.path() / "kro_win.ini", "old");
    write_host_file(folder.path() / "new.tmp", "new");
    std::string target = folder.windows("KRO_WIN.INI");
    // Without MOVEFILE_REPLACE_EXISTING the move onto an existing name fails, and the
    // case-different target spelling still counts as that name.
    EXPECT_FALSE(MoveFileExA(folder.windows("new.tmp").c_str(), target.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // With the flag the moved file takes the existing host spelling kro_win.ini rather than
    // KRO_WIN.INI, and the old contents are gone.
    EXPECT_TRUE(MoveFileExA(folder.windows("NEW.TMP").c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"kro_win.ini"});
    EXPECT_EQ(read_host_file(folder.path() / "kro_win.ini"), "new");
}

TEST_F(WinFile, FoldersAttributesAndDeletion)
{
    // Before any folder exists the attribute query gives INVALID_FILE_ATTRIBUTES.
    EXPECT_EQ(GetFileAttributesA(folder.windows("save").c_str()), INVALID_FILE_ATTRIBUTES);
    // CreateDirectoryA makes only the last component, so a nested path under a missing parent
    // fails.
    EXPECT_FALSE(CreateDirectoryA(folder.windows("save\\slot").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectoryA(folder.windows("Save").c_str(), nullptr));
    // Save and SAVE name the same folder, so the second create reports ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CreateDirectoryA(folder.windows("SAVE").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileAttributesA(folder.windows("save").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    write_host_file(folder.path() / "Save" / "slot.dat", "x");
    // A plain file reports FILE_ATTRIBUTE_NORMAL alone, found through upper-case spellings of both
    // components.
    EXPECT_EQ(GetFileAttributesA(folder.windows("SAVE\\SLOT.DAT").c_str()), FILE_ATTRIBUTE_NORMAL);
    // DeleteFileA removes files only; a folder is refused as access denied.
    EXPECT_FALSE(DeleteFileA(folder.windows("save").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileA(folder.windows("save\\slot.DAT").c_str()));
    EXPECT_FALSE(DeleteFileA(folder.windows("save\\slot.DAT").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinFile, WorkingDirectoryTravelsInTheProgramsForm)
{
    WorkingDirectoryGuard guard;
    fs::create_directory(folder.path() / "Game");
    // Set through a lower-case name; the directory read back carries the host's spelling Game.
    EXPECT_TRUE(SetCurrentDirectoryA(folder.windows("game").c_str()));
    char buffer[MAX_PATH] = {};
    std::string expected = folder.windows("Game");
    // With no buffer the call returns the size needed, terminator included, one more than the
    // length returned once the path fits.
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), expected.size() + 1);
    EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), expected.size());
    EXPECT_EQ(buffer, expected);
    EXPECT_FALSE(SetCurrentDirectoryA(folder.windows("absent").c_str()));
}

TEST_F(WinFile, ModuleFileNameIsTheProgramsOwnPath)
{
    char buffer[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    ASSERT_GT(length, 0u);
    std::string path(buffer, length);
    // The path is in the program's form: rooted with a backslash, free of forward slashes, and
    // ending in the test binary's name.
    EXPECT_EQ(path.front(), '\\');
    EXPECT_EQ(path.find('/'), std::string::npos);
    EXPECT_EQ(path.substr(path.rfind('\\') + 1), "platform_tests");
    // A null module handle and the handle from GetModuleHandleA(nullptr) name the same module.
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, MAX_PATH), length);

    char small[5];
    // A 5-byte buffer holds 4 characters and a terminator; the call returns the buffer size and
    // sets ERROR_INSUFFICIENT_BUFFER to signal the cut.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), path.substr(0, 4));
}
