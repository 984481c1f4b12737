// Named shared memory between processes. The other process is this test program run again as a
// helper (SharedMemoryHelper.DISABLED_Run) in the test's runtime folder; its exit status tells
// whether it saw what the test wrote.
#include "planted_share.h"
#include "platform/impl/runtime_dir.h"
#include "platform/win_file.h"
#include "platform/win_sync.h"
#include "self_helper.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* k_name = "kro_test_share";
constexpr std::size_t k_size = 5000;

std::uint8_t written_by_test(std::size_t i)
{
    return static_cast<std::uint8_t>(i * 7);
}
std::uint8_t written_by_helper(std::size_t i)
{
    return static_cast<std::uint8_t>(255 - i);
}

// Runs the helper with a job ("answer" or "leave") in the current runtime folder; its exit status.
int run_helper(const char* job)
{
    // The test entry gives every test program the shared runtime folder: pass on the current one.
    return self_helper_wait(self_helper_start(
        "SharedMemoryHelper.DISABLED_Run",
        {{"KRO_SHM_HELPER", job}, {"KRO_SHM_HELPER_RUNTIME", std::getenv("XDG_RUNTIME_DIR")}}));
}

// A mapping of k_size bytes under k_name, or of `size` bytes.
HANDLE create(std::size_t size = k_size, DWORD protect = PAGE_READWRITE, const char* name = k_name)
{
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, protect, 0, DWORD(size), name);
}

std::uint8_t* map(HANDLE mapping, DWORD access = FILE_MAP_ALL_ACCESS, SIZE_T bytes = 0)
{
    return static_cast<std::uint8_t*>(MapViewOfFile(mapping, access, 0, 0, bytes));
}

bool holds(const std::uint8_t* view, std::uint8_t (*pattern)(std::size_t))
{
    for (std::size_t i = 0; i < k_size; ++i)
        if (view[i] != pattern(i)) return false;
    return true;
}

class SharedMemory : public ::testing::Test {
protected:
    RuntimeFolder m_runtime;
};

} // namespace

TEST(SharedMemoryHelper, DISABLED_Run)
{
    const char* job = std::getenv("KRO_SHM_HELPER");
    if (!job) GTEST_SKIP() << "run by the shared-memory tests";
    setenv("XDG_RUNTIME_DIR", std::getenv("KRO_SHM_HELPER_RUNTIME"), 1);
    if (std::string(job) == "leave") {
        // Ends without closing anything: the name stays behind on the host.
        HANDLE mapping = create(64);
        std::uint8_t* view = map(mapping);
        if (!view) _exit(2);
        view[0] = 0x5A;
        _exit(0);
    }
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, k_name);
    ASSERT_NE(mapping, nullptr);
    std::uint8_t* view = map(mapping);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(holds(view, written_by_test));
    for (std::size_t i = 0; i < k_size; ++i)
        view[i] = written_by_helper(i);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

TEST_F(SharedMemory, AnotherProcessReadsWhatWasWrittenAndWritesBack)
{
    HANDLE mapping = create();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    std::uint8_t* view = map(mapping);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(std::all_of(view, view + k_size, [](std::uint8_t byte) { return byte == 0; }));
    for (std::size_t i = 0; i < k_size; ++i)
        view[i] = written_by_test(i);
    EXPECT_EQ(run_helper("answer"), 0);
    EXPECT_TRUE(holds(view, written_by_helper));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(mapping));
}

TEST_F(SharedMemory, TheObjectIsPrivateToTheUser)
{
    HANDLE mapping = create();
    ASSERT_NE(mapping, nullptr);
    std::string host = runtime_shared_memory_name(k_name);
    ASSERT_FALSE(host.empty());
    int fd = shm_open(host.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, getuid());
    close(fd);
    CloseHandle(mapping);
}

// Another user may create the name first, in the host's shared folder: an object anyone else can
// reach, or one of another owner, is never used, and what it holds stays as it was.
TEST_F(SharedMemory, AnObjectOthersCanReachIsNeverUsed)
{
    std::string host = runtime_shared_memory_name(k_name);
    ASSERT_FALSE(host.empty());
    struct Planted {
        const char* name;
        mode_t mode;
        uid_t owner;
    };
    std::vector<Planted> cases = {{"readable and writable by all", 0666, geteuid()},
                                  {"readable by the group", 0640, geteuid()}};
    if (geteuid() == 0) cases.push_back({"another user's", 0600, 65534});
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        PlantedShare planted(host, k_size, c.mode, c.owner);
        EXPECT_EQ(create(), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, k_name), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_TRUE(planted.untouched());
    }
    HANDLE own = create();
    EXPECT_NE(own, nullptr) << "the name is free again";
    CloseHandle(own);
}

// Views stop at the object's size, and write views need write access to a writable object.
TEST_F(SharedMemory, ViewsStayWithinTheObjectAndItsAccess)
{
    HANDLE mapping = create();
    ASSERT_NE(mapping, nullptr);
    const struct {
        const char* name;
        DWORD access;
        DWORD offset;
        SIZE_T bytes;
        DWORD error; // ERROR_SUCCESS: the view is made
    } cases[] = {
        {"the whole object", FILE_MAP_ALL_ACCESS, 0, 0, ERROR_SUCCESS},
        {"exactly its size for writing", FILE_MAP_WRITE, 0, k_size, ERROR_SUCCESS},
        {"exactly its size for reading", FILE_MAP_READ, 0, k_size, ERROR_SUCCESS},
        {"one byte more", FILE_MAP_ALL_ACCESS, 0, k_size + 1, ERROR_ACCESS_DENIED},
        {"from past its end", FILE_MAP_READ, 0x10000, 0, ERROR_ACCESS_DENIED},
        {"no access asked", 0, 0, 0, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* view = MapViewOfFile(mapping, c.access, 0, c.offset, c.bytes);
        EXPECT_EQ(view != nullptr, c.error == ERROR_SUCCESS);
        if (view)
            UnmapViewOfFile(view);
        else
            EXPECT_EQ(GetLastError(), c.error);
    }

    // Opened for reading, or made read-only: no write view.
    HANDLE reader = OpenFileMappingA(FILE_MAP_READ, FALSE, k_name);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(map(reader, FILE_MAP_WRITE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    const std::uint8_t* read_view = map(reader, FILE_MAP_READ);
    EXPECT_NE(read_view, nullptr);
    UnmapViewOfFile(read_view);
    HANDLE read_only = create(64, PAGE_READONLY, "kro_read_only");
    ASSERT_NE(read_only, nullptr);
    EXPECT_EQ(map(read_only), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // A second creation under the name gets the live object at its own size.
    HANDLE again = create(2 * k_size);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(map(again, FILE_MAP_ALL_ACCESS, 2 * k_size), nullptr);
    std::uint8_t* whole = map(again, FILE_MAP_ALL_ACCESS, k_size);
    EXPECT_NE(whole, nullptr);
    UnmapViewOfFile(whole);
    for (HANDLE handle : {mapping, reader, read_only, again})
        CloseHandle(handle);
}

TEST_F(SharedMemory, BadRequestsFailAsThePlatformFails)
{
    EXPECT_EQ(create(0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(create(k_size, 0x40 /* PAGE_EXECUTE_READWRITE */), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(create(k_size, PAGE_READWRITE, std::string(MAX_PATH, 'x').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "kro_nobody_made_it"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Without a name the memory is this process's alone, and still usable.
    HANDLE unnamed = create(k_size, PAGE_READWRITE, nullptr);
    ASSERT_NE(unnamed, nullptr);
    std::uint8_t* view = map(unnamed);
    ASSERT_NE(view, nullptr);
    view[k_size - 1] = 1;
    UnmapViewOfFile(view);
    CloseHandle(unnamed);
}

// The settings program keeps its view a while after the game has closed the memory.
TEST_F(SharedMemory, TheNameGoesWithTheCreatorsHandleWhileViewsStay)
{
    HANDLE mapping = create();
    ASSERT_NE(mapping, nullptr);
    HANDLE opened = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, k_name);
    ASSERT_NE(opened, nullptr);
    std::uint8_t* view = map(opened);
    ASSERT_NE(view, nullptr);
    view[10] = 0x42;
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, k_name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(view[10], 0x42);

    HANDLE fresh = create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    std::uint8_t* fresh_view = map(fresh);
    ASSERT_NE(fresh_view, nullptr);
    EXPECT_EQ(fresh_view[10], 0);
    UnmapViewOfFile(fresh_view);
    UnmapViewOfFile(view);
    CloseHandle(fresh);
    CloseHandle(opened);
}

TEST_F(SharedMemory, ALeftoverOfAnEndedProcessIsReplaced)
{
    ASSERT_EQ(run_helper("leave"), 0);
    std::string host = runtime_shared_memory_name(k_name);
    struct stat info {};
    ASSERT_EQ(stat(("/dev/shm" + host).c_str(), &info), 0) << "the helper left nothing behind";

    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, k_name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(run_helper("leave"), 0);
    HANDLE mapping = create();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    std::uint8_t* view = map(mapping, FILE_MAP_ALL_ACCESS, k_size);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    EXPECT_NE(stat(("/dev/shm" + host).c_str(), &info), 0);
}

TEST_F(SharedMemory, TwoRuntimeFoldersNeverMeet)
{
    HANDLE mapping = create();
    ASSERT_NE(mapping, nullptr);
    std::uint8_t* view = map(mapping);
    ASSERT_NE(view, nullptr);
    view[0] = 0x11;
    {
        RuntimeFolder other;
        EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, k_name), nullptr);
        HANDLE own = create();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        std::uint8_t* own_view = map(own);
        ASSERT_NE(own_view, nullptr);
        EXPECT_EQ(own_view[0], 0);
        own_view[0] = 0x22;
        UnmapViewOfFile(own_view);
        CloseHandle(own);
    }
    EXPECT_EQ(view[0], 0x11);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}
