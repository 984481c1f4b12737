// The built settings program as real processes, installed in a program folder of its own for a
// user of its own: one instance per user, a fatal text shown and survived, the end on WM_CLOSE.
#include "core/handover.h"
#include "platform/win_window.h"

#include "built_programs.h"
#include "config_fixture.h"
#include "lib/ini_writer.h"
#include "planted_entry.h"
#include "program_process.h"
#include "settings_program.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

class ConfigProcessTest : public UserFolderTest {
protected:
    void SetUp() override
    {
        UserFolderTest::SetUp();
        std::filesystem::create_directories(m_install.path());
        std::filesystem::copy_file(built_config_program(), Program());
    }
    std::filesystem::path Program() const { return m_install.path() / "config"; }
    static HWND WaitForCharacter()
    {
        return ProgramProcess::wait_for_window(CFG_WINDOW_CLASS, k_settings_patience);
    }

private:
    TempFolder m_install;
    RuntimeFolder m_runtime;
};

TEST_F(ConfigProcessTest, SecondStartHandsItsTextToTheFirstAndEnds)
{
    ProgramProcess first(Program(), "-o");
    HWND character = WaitForCharacter();
    ASSERT_NE(character, nullptr) << first.output();

    ProgramProcess second(Program(), "-o -vHello");
    EXPECT_EQ(second.finish(), 0) << second.output();
    EXPECT_EQ(FindWindowA(CFG_WINDOW_CLASS, nullptr), character) << "the second made no window of its own";
    EXPECT_TRUE(settings_balloon_reads("Mirel: Hello")) << settings_balloon_text();

    ASSERT_TRUE(PostMessageA(character, WM_CLOSE, 0, 0));
    EXPECT_EQ(first.finish(), 0) << first.output();
}

TEST_F(ConfigProcessTest, LockedOutfitIsShownThenTheNextStartRunsNormally)
{
    ASSERT_TRUE(IniWriter().Entry("IniVersion", "0x103").Save(UserHost() / "kro_win.ini"));
    ASSERT_TRUE(IniWriter().Int("Cos", 6).Save(UserHost() / "config.ini"));
    ProgramProcess refused(Program(), "-o");
    EXPECT_EQ(refused.finish(), 0);
    EXPECT_NE(refused.output().find("INI file is corrupted."), std::string::npos) << refused.output();
    EXPECT_NE(read_host_file(UserHost() / "config.ini").find("Cos=0"), std::string::npos);

    ProgramProcess next(Program(), "-o");
    HWND character = WaitForCharacter();
    ASSERT_NE(character, nullptr) << next.output();
    ASSERT_TRUE(PostMessageA(character, WM_CLOSE, 0, 0));
    EXPECT_EQ(next.finish(), 0) << next.output();
    EXPECT_EQ(next.output().find("corrupted"), std::string::npos) << next.output();
}

// A FIFO, socket, folder or device in place of the settings program's files (its settings, the
// game's, a key file, a temporary's name) neither hangs nor fools it: the character comes, the
// dialog opens over the files, and the program ends as it should, under a bound that kills it
// otherwise.
TEST_F(ConfigProcessTest, WhatIsNoRegularFileInPlaceOfItsFilesNeverHangsIt)
{
    for (Planted kind : k_planted_kinds) {
        SCOPED_TRACE(planted_name(kind));
        for (const char* name : {"config.ini", "kro_win.ini", "a.ky", "config.ini.tmp~"})
            ASSERT_TRUE(plant(UserHost() / name, kind)) << name;
        ProgramProcess settings("timeout", "-s KILL 300 " + Program().string());
        HWND character = WaitForCharacter();
        ASSERT_NE(character, nullptr) << settings.output();
        ASSERT_TRUE(PostMessageA(character, WM_CLOSE, 0, 0));
        EXPECT_EQ(settings.finish(), 0) << settings.output();
        for (const char* name : {"config.ini", "kro_win.ini", "a.ky", "config.ini.tmp~"})
            std::filesystem::remove_all(UserHost() / name);
    }
}

} // namespace
