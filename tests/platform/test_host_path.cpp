/*
 * Checks the conversion between the program's Windows paths and host paths: each existing
 * component is matched on disk ignoring case, new components keep the program's spelling,
 * Shift-JIS names map to UTF-8 and back, and the display form is absolute with '/'. The fixture
 * creates release/data.no and release/DATA.NI in a temporary folder.
 */
#include "platform/impl/host_path.h"

#include "platform/win_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class HostPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder.path() / "release");
        write_host_file(folder.path() / "release" / "data.no", "no");
        write_host_file(folder.path() / "release" / "DATA.NI", "ni");
    }
    TempFolder folder;
};

} // namespace

// A data folder copied from Windows works as it lies, whatever case the program spells.
TEST_F(HostPath, MatchesEachMissingComponentIgnoringCase)
{
    struct Case {
        const char* program;
        const char* host;
    } cases[] = {
        {"Release\\data.no", "release/data.no"},   {"release\\data.ni", "release/DATA.NI"},
        {"RELEASE\\Data.Ni", "release/DATA.NI"},   {"release/data.no", "release/data.no"},
        {"Release\\\\data.no", "release/data.no"}, {"Release\\", "release/"},
    };
    // Forward slashes and doubled backslashes are accepted, and a trailing backslash keeps a
    // trailing slash.
    for (const Case& c : cases)
        EXPECT_EQ(host_path_from_windows(folder.windows(c.program)), folder.host(c.host)) << c.program;
}

TEST_F(HostPath, NewNamesKeepTheProgramsCase)
{
    // Only RELEASE exists on disk, so it becomes release while NewDir and Save.DAT stay as
    // written.
    EXPECT_EQ(host_path_from_windows(folder.windows("RELEASE\\NewDir\\Save.DAT")),
              folder.host("release/NewDir/Save.DAT"));
}

TEST_F(HostPath, ExactSpellingWinsAndTiesGoToTheLowestName)
{
    write_host_file(folder.path() / "a.txt", "");
    write_host_file(folder.path() / "A.TXT", "");
    EXPECT_EQ(host_path_from_windows(folder.windows("a.txt")), folder.host("a.txt"));
    EXPECT_EQ(host_path_from_windows(folder.windows("A.TXT")), folder.host("A.TXT"));
    // a.TXT matches neither name exactly, so of the two case-blind matches the lower in byte
    // order, A.TXT, is taken.
    EXPECT_EQ(host_path_from_windows(folder.windows("a.TXT")), folder.host("A.TXT"));
}

TEST_F(HostPath, RelativePathsStayRelative)
{
    WorkingDirectoryGuard guard;
    fs::current_path(folder.path());
    EXPECT_EQ(host_path_from_windows("RELEASE\\data.no"), "release/data.no");
    // '.' and '..' are kept as written, not folded away, while the last part still takes its disk
    // case.
    EXPECT_EQ(host_path_from_windows(".\\Release\\..\\release\\DATA.ni"), "./release/../release/DATA.NI");
    EXPECT_EQ(host_path_from_windows(""), "");
    EXPECT_EQ(host_path_from_windows("\\"), "/");
}

// 0x95 0x5C is one Shift-JIS character whose second byte equals '\'.
TEST_F(HostPath, ShiftJisNamesBecomeUtf8AndBack)
{
    const std::string sjis_name = "\x95\x5C.txt";
    const std::string utf8_name = "\xE8\xA1\xA8.txt";
    write_host_file(folder.path() / utf8_name, "x");
    EXPECT_EQ(host_path_from_windows(folder.windows() + "\\" + sjis_name), folder.host(utf8_name));
    // Were the 0x5C byte taken for a backslash, the name would split into two components.
    EXPECT_EQ(host_path_to_windows(folder.host(utf8_name)), folder.windows() + "\\" + sjis_name);
}

// A message names a file as the user writes it in a shell: absolute, with '/', each part in the
// case it has on the disk, in the program's own encoding.
TEST_F(HostPath, ThePathShownIsTheHostsAbsolutePathInTheProgramsEncoding)
{
    WorkingDirectoryGuard guard;
    fs::current_path(folder.path());
    const std::string sjis_name = "\x95\x5C.txt";
    write_host_file(folder.path() / "\xE8\xA1\xA8.txt", "x");
    const std::string here = fs::current_path().string();
    const struct {
        std::string program;
        std::string shown;
    } cases[] = {
        {folder.windows("RELEASE\\data.ni"), folder.host("release/DATA.NI")},
        {"Release\\data.no", here + "/release/data.no"},
        {"user\\Mirel\\", here + "/user/Mirel/"},
        {"", here + "/"},
        {sjis_name, here + "/" + sjis_name},
        {"\\home\\player\\.local\\share\\CORVAN\\kro_win\\", "/home/player/.local/share/CORVAN/kro_win/"},
    };
    // Relative paths gain the working directory, existing parts take their disk case, missing ones
    // keep the program's, and the Shift-JIS name is shown in Shift-JIS though the disk holds it in
    // UTF-8.
    for (const auto& c : cases)
        EXPECT_EQ(host_display_path(c.program.c_str()), c.shown) << c.program;
}

TEST(HostPathToWindows, GivesBackslashesAndRefusesWhatShiftJisCannotSay)
{
    EXPECT_EQ(host_path_to_windows("/home/player/.local/share"), "\\home\\player\\.local\\share");
    EXPECT_EQ(host_path_to_windows("relative/name"), "relative\\name");
    // A four-byte UTF-8 character has no Shift-JIS form, so the whole conversion gives nullopt.
    EXPECT_EQ(host_path_to_windows("/home/\xF0\x9F\x98\x80"), std::nullopt);
}
