#include "lib/archive_writer.h"
#include "lib/file_cache.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// Found by the comparison of two lists, as ArchiveSource's own.
static bool operator==(const ArchiveSource& a, const ArchiveSource& b)
{
    return a.path == b.path && a.bytes == b.bytes;
}

namespace {

namespace fs = std::filesystem;

const std::vector<ArchiveSource> k_files = {
    {"data\\misc\\a.dat", {1, 2, 3}},
    {"data\\misc\\empty.dat", {}},
    {"data\\image\\b.dds", std::vector<std::uint8_t>(70000, 0xA5)},
};

// Entries of a name of this process's own, removed again at the end, so that parallel runs and
// later ones never meet them.
class FileCache : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const fs::path& entry : entries(""))
            fs::remove_all(entry);
        for (const fs::path& lock : entries(".lock-"))
            fs::remove_all(lock);
    }

    std::vector<ArchiveSource> sources()
    {
        return file_cache_sources(m_name, [this] {
            ++m_made;
            return k_files;
        });
    }
    bool folder(const fs::path& to)
    {
        return file_cache_folder(m_name, to, [this](const fs::path& into) {
            ++m_made;
            return tools_write_file(into / "release" / "a.dat", k_files[0].bytes) &&
                   tools_write_file(into / "b.dat", k_files[2].bytes);
        });
    }
    // The stored entries of the test's name, or the files `prefix` comes before their name.
    std::vector<fs::path> entries(const std::string& prefix = "") const
    {
        std::vector<fs::path> found;
        const fs::path folder = fs::read_symlink("/proc/self/exe").string() + ".cache";
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            if (entry.path().filename().string().starts_with(prefix + m_name + "."))
                found.push_back(entry.path());
        return found;
    }

    std::string m_name = "file-cache-test-" + std::to_string(getpid());
    int m_made = 0;
};

TEST_F(FileCache, MakesTheFilesOnceAndReadsThemBackWhole)
{
    EXPECT_EQ(sources(), k_files);
    EXPECT_EQ(sources(), k_files);
    EXPECT_EQ(m_made, 1);
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(FileCache, MakesADamagedEntryAgain)
{
    sources();
    ASSERT_EQ(entries().size(), 1u);
    fs::resize_file(entries()[0], fs::file_size(entries()[0]) - 1);
    EXPECT_EQ(sources(), k_files);
    EXPECT_EQ(m_made, 2);
    EXPECT_EQ(sources(), k_files);
    EXPECT_EQ(m_made, 2);
}

// Processes that ask at once for an entry none has stored: one makes it while the others wait, then
// read what it stored. Each maker leaves a byte in `made`; the making takes long enough that the
// others ask meanwhile.
TEST_F(FileCache, OneOfTheProcessesAskingAtOnceMakesTheEntry)
{
    TempFolder folder;
    const fs::path made = folder.path() / "made";
    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            const std::vector<ArchiveSource> files = file_cache_sources(m_name, [&] {
                const int out = open(made.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
                const bool noted = out >= 0 && write(out, "m", 1) == 1;
                if (out >= 0) close(out);
                usleep(300'000);
                return noted ? k_files : std::vector<ArchiveSource>{};
            });
            _exit(files == k_files ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(fs::file_size(made), 1u);
    EXPECT_EQ(sources(), k_files);
    EXPECT_EQ(m_made, 0);
}

TEST_F(FileCache, CopiesAFolderWrittenOnceIntoEachFolderAskedFor)
{
    TempFolder first, second;
    ASSERT_TRUE(folder(first.path() / "data"));
    ASSERT_TRUE(folder(second.path()));
    EXPECT_EQ(m_made, 1);
    for (const fs::path& root : {first.path() / "data", second.path()}) {
        EXPECT_EQ(fs::file_size(root / "release" / "a.dat"), k_files[0].bytes.size());
        EXPECT_EQ(fs::file_size(root / "b.dat"), k_files[2].bytes.size());
    }
}

TEST_F(FileCache, ReportsAFolderItCouldNotWrite)
{
    TempFolder folder_of_a_file;
    const fs::path file = folder_of_a_file.path() / "file";
    ASSERT_TRUE(tools_write_file(file, k_files[0].bytes));
    EXPECT_FALSE(file_cache_folder(m_name, file / "below", [](const fs::path&) { return false; }));
}

} // namespace
