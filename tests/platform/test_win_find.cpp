// Folder listings and the size of a mapped view.
#include "platform/win_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One listing entry, with the 64-bit size rebuilt from the find data's high and low halves.
struct Listed {
    std::string name;
    DWORD attributes;
    std::uint64_t size;
};

// Everything FindFirstFileA/FindNextFileA give for the pattern, in order; the last error when
// the search cannot start.
std::vector<Listed> list(const std::string& pattern, DWORD* error = nullptr)
{
    std::vector<Listed> out;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return out;
    }
    // The do-while records the entry FindFirstFileA already filled before asking FindNextFileA for
    // more.
    do {
        out.push_back({data.cFileName, data.dwFileAttributes,
                       std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow});
    } while (FindNextFileA(find, &data));
    // A listing that ran out normally ends with ERROR_NO_MORE_FILES; any other error would mean it
    // stopped early.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return out;
}

std::vector<std::string> names(const std::vector<Listed>& listed)
{
    std::vector<std::string> out;
    for (const Listed& entry : listed)
        out.push_back(entry.name);
    return out;
}

class FolderListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names mix case, an underscore and a name without extension, so order and pattern tests
        // can tell case-blind order from byte order.
        for (const char* name : {"b.ky", "A.KY", "c.txt", "_x", "noext"})
            write_host_file(m_temp.path() / name, name);
        std::filesystem::create_directory(m_temp.path() / "Sub");
        // loop points back at the folder itself and d.lnk at c.txt, so listings show how a folder
        // link and a file link are reported.
        std::filesystem::create_directory_symlink(m_temp.path(), m_temp.path() / "loop");
        std::filesystem::create_symlink(m_temp.path() / "c.txt", m_temp.path() / "d.lnk");
    }

    TempFolder m_temp;
};

TEST_F(FolderListing, DotsComeFirstThenTheNamesWithoutRegardToCase)
{
    const std::vector<std::string> expected = {".",     "..",    "_x",   "A.KY",  "b.ky",
                                               "c.txt", "d.lnk", "loop", "noext", "Sub"};
    // Three spellings of everything in the folder, one with a forward slash, all give the same
    // order.
    for (const char* pattern : {"\\*.*", "\\*", "/*.*"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(names(list(m_temp.windows() + pattern)), expected);
    }
    // Letters compare in lower case, so '_' comes before every letter.
    WorkingDirectoryGuard back;
    // A bare pattern resolves against the current folder.
    std::filesystem::current_path(m_temp.path());
    EXPECT_EQ(names(list("*.*")), expected) << "relative to the current folder";
}

TEST_F(FolderListing, AttributesMarkFoldersLinksAndSizes)
{
    for (const Listed& entry : list(m_temp.windows() + "\\*")) {
        SCOPED_TRACE(entry.name);
        DWORD expected = FILE_ATTRIBUTE_NORMAL;
        if (entry.name == "." || entry.name == ".." || entry.name == "Sub")
            expected = FILE_ATTRIBUTE_DIRECTORY;
        // A folder link carries both the directory and reparse-point bits; a file link carries
        // only the reparse point.
        if (entry.name == "loop") expected = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (entry.name == "d.lnk") expected = FILE_ATTRIBUTE_REPARSE_POINT;
        EXPECT_EQ(entry.attributes, expected);
        if (entry.name == "c.txt" || entry.name == "d.lnk") {
            // The link reports the five bytes of its target c.txt, whose contents are its own
            // name.
            EXPECT_EQ(entry.size, 5u);
        }
    }
}

TEST_F(FolderListing, PatternsMatchWithoutRegardToCase)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // ? matches exactly one character, so both one-letter stems match, and matches come back in
    // the case-blind order.
    const Case cases[] = {
        {"*.ky", {"A.KY", "b.ky"}}, {"?.KY", {"A.KY", "b.ky"}}, {"C*", {"c.txt"}},
        {"noext", {"noext"}},       {"SUB", {"Sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(names(list(m_temp.windows() + "\\" + c.pattern)), c.names);
    }
}

TEST_F(FolderListing, NothingToListFailsAsThePlatformFails)
{
    struct Case {
        std::string pattern;
        DWORD error;
    };
    // A pattern ending in a bare separator names no file and fails as not found, like a pattern
    // that matches nothing.
    const Case cases[] = {
        {m_temp.windows() + "\\*.none", ERROR_FILE_NOT_FOUND},
        {m_temp.windows() + "\\missing\\*.*", ERROR_PATH_NOT_FOUND},
        {m_temp.windows() + "\\", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        DWORD error = 0;
        EXPECT_TRUE(list(c.pattern, &error).empty());
        EXPECT_EQ(error, c.error);
    }
    WIN32_FIND_DATAA data;
    // A null search handle is refused without any search having started.
    EXPECT_FALSE(FindNextFileA(nullptr, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(VirtualQuery, GivesTheViewsSizeFromThePageOfTheAddress)
{
    // Three pages plus 100 bytes, so the view spans four pages.
    const DWORD size = 3 * 4096 + 100;
    // INVALID_HANDLE_VALUE as the file backs the mapping with memory rather than a file.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    MEMORY_BASIC_INFORMATION info;
    ASSERT_EQ(VirtualQuery(view, &info, sizeof info), sizeof info);
    EXPECT_EQ(info.BaseAddress, view);
    EXPECT_EQ(info.AllocationBase, view);
    // Regions are counted in whole pages: 3 * 4096 + 100 rounds up to 4 * 4096.
    EXPECT_EQ(info.RegionSize, 4u * 4096) << "whole pages";
    EXPECT_EQ(info.State, MEM_COMMIT);
    ASSERT_EQ(VirtualQuery(view + 4096 + 10, &info, sizeof info), sizeof info);
    // Queried from inside the second page, the region starts at that page and covers the 3 pages
    // left to the view's end.
    EXPECT_EQ(info.BaseAddress, view + 4096);
    EXPECT_EQ(info.RegionSize, 3u * 4096);

    // The first byte after the fourth page lies outside the view and fails with
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(VirtualQuery(view + 4 * 4096, &info, sizeof info), 0u) << "past the view";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    int on_the_stack = 0;
    // Stack memory lies in no view, so the query gives 0.
    EXPECT_EQ(VirtualQuery(&on_the_stack, &info, sizeof info), 0u);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_EQ(VirtualQuery(view, &info, sizeof info), 0u) << "an unmapped view";
    CloseHandle(mapping);
}

} // namespace
