#include "lib/file_cache.h"
#include "lib/archive_writer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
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
        for (const fs::path& entry : entries())
            fs::remove_all(entry);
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
    std::vector<fs::path> entries() const
    {
        std::vector<fs::path> found;
        const fs::path folder = fs::read_symlink("/proc/self/exe").string() + ".cache";
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            if (entry.path().filename().string().starts_with(m_name + ".")) found.push_back(entry.path());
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
