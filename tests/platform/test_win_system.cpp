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
    const Case cases[] = {
        {"", "ja_JP.UTF-8", 0x0411}, {"", "C", 0x0409},          {"", "", 0x0409},
        {"", "de_DE.UTF-8", 0x0407}, {"fr_FR", "ja_JP", 0x040C}, {"", "xx_YY", 0x0409},
    };
    EnvOverride messages("LC_MESSAGES", "");
    for (const Case& c : cases) {
        EnvOverride all("LC_ALL", c.lc_all);
        EnvOverride lang("LANG", c.lang);
        EXPECT_EQ(GetSystemDefaultLangID(), c.expected) << c.lc_all << " " << c.lang;
        EXPECT_EQ(GetUserDefaultLangID(), c.expected) << c.lc_all << " " << c.lang;
    }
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
    EXPECT_EQ(GetSystemDirectoryA(small, sizeof small), length + 1);
}

TEST(WinSystem, DriveQueriesDescribeTheFileSystemHoldingTheFolder)
{
    TempFolder folder;
    std::string path = folder.windows();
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
    EXPECT_EQ(type, std::strcmp(name, "tmpfs") == 0 ? DRIVE_RAMDISK : DRIVE_FIXED) << name;
    EXPECT_EQ(GetDriveTypeA("\\proc"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("\\no\\such\\folder"), DRIVE_NO_ROOT_DIR);
    EXPECT_FALSE(GetDiskFreeSpaceExA("\\no\\such\\folder", &free, nullptr, nullptr));

    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX), 0u);
    EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    EXPECT_NE(cpu_read_tsc(), 0u);
}
