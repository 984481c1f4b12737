#include "app/app_entry.h"

#include "app_fixture.h"
#include "core/handover.h"
#include "core/sys.h"
#include "planted_entry.h"
#include "platform/impl/test_seams.h"
#include "platform/win_crt.h"
#include "settings_program.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

void set_arguments(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "kro_win");
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    crt_set_arguments(static_cast<int>(pointers.size()), pointers.data());
}

} // namespace

TEST(CommandLine, AcceptsOnlyResetSwitches)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* error; // null when accepted
    };
    const Case cases[] = {
        {{}, nullptr},
        {{"-r2"}, nullptr},
        {{"/R1"}, nullptr},
        {{"-R"}, nullptr},
        {{"-R2", "/r1"}, nullptr},
        {{"-x"}, "Wha? ->-x\n"},
        {{"-R1", "R1"}, "Wha? ->R1\n"},
        {{"--R"}, "Wha? ->--R\n"},
    };
    for (const Case& c : cases) {
        set_arguments(c.arguments);
        try {
            EXPECT_EQ(app_parse_command_line(), S_OK);
            EXPECT_EQ(c.error, nullptr);
        } catch (const RuntimeError& error) {
            ASSERT_NE(c.error, nullptr) << error.text;
            EXPECT_STREQ(error.text, c.error);
        }
    }
}

TEST(CommandLine, LongArgumentIsCutTo300Bytes)
{
    set_arguments({std::string(1000, 'y')});
    try {
        app_parse_command_line();
        FAIL();
    } catch (const RuntimeError& error) {
        EXPECT_EQ(std::string(error.text), "Wha? ->" + std::string(299 - 7, 'y') + "\n");
    }
}

TEST(ProgramBody, ShutsDownAfterAFailureAndKeepsTheText)
{
    GameUser user;
    set_arguments({"-x"});
    EXPECT_EQ(app_main(nullptr), 0);
    EXPECT_STREQ(g_error_text, "Wha? ->-x\n");
    EXPECT_EQ(seam_timer_periods(), 0);
    EXPECT_EQ(g_work_block.memory, nullptr);
    EXPECT_EQ(g_instance_mutex, nullptr);
    EXPECT_EQ(FindWindowA("Corvan", nullptr), nullptr);
    EXPECT_FALSE(g_game_ran);
}

TEST(Program, BadArgumentIsShownAfterShutdownAndExitsWithZero)
{
    GameUser user;
    GameInstall install;
    GameProcess game(install, "-x");
    EXPECT_EQ(game.finish(), 0);
    EXPECT_NE(game.output().find("Wha? ->-x"), std::string::npos) << game.output();
}

namespace {

// The built settings program beside the game, where the game starts it.
std::filesystem::path install_config(const GameInstall& install)
{
    std::filesystem::path config = install.program().parent_path() / "config";
    std::filesystem::copy_file(built_config_program(), config);
    return config;
}

} // namespace

// The fatal text reaches the settings program's balloon: the one that runs, else one the game
// starts beside itself. Either ends on WM_CLOSE.
TEST(Program, BadArgumentAppearsInTheRunningSettingsProgramsBalloon)
{
    GameUser user;
    GameInstall install;
    ProgramProcess config(install_config(install), "-o");
    HWND character = ProgramProcess::wait_for_window(CFG_WINDOW_CLASS, k_settings_patience);
    ASSERT_NE(character, nullptr) << config.output();
    GameProcess game(install, "-x");
    EXPECT_EQ(game.finish(), 0);
    EXPECT_TRUE(settings_balloon_reads("Mirel: Wha? ->-x")) << settings_balloon_text();
    PostMessageA(character, WM_CLOSE, 0, 0);
    EXPECT_EQ(config.finish(), 0) << config.output();
}

TEST(Program, BadArgumentStartsTheSettingsProgramBesideTheGame)
{
    GameUser user;
    GameInstall install;
    install_config(install);
    GameProcess game(install, "-x");
    // The started program keeps the game's output open: it is read once the program ended.
    HWND character = ProgramProcess::wait_for_window(CFG_WINDOW_CLASS, k_settings_patience);
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(settings_balloon_reads("Mirel: Wha? ->-x")) << settings_balloon_text();
    PostMessageA(character, WM_CLOSE, 0, 0);
    EXPECT_TRUE(ProgramProcess::wait_until([&] { return !IsWindow(character); }, k_settings_patience));
    EXPECT_EQ(game.finish(), 0);
    EXPECT_EQ(game.output().find("Wha?"), std::string::npos) << "no box: " << game.output();
}

TEST(Program, ClosingTheWindowEndsCleanlyAndWritesTheSettings)
{
    GameUser user;
    GameInstall install;
    GameProcess game(install, "-R2 /r1");
    HWND window = GameProcess::wait_for_window();
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(game.finish(), 0);
    EXPECT_EQ(game.output(), "");
    std::string ini = read_host_file(user.user_folder() / "kro_win.ini");
    EXPECT_EQ(ini.rfind("IniVersion=0x103\r\n", 0), 0u) << ini;
}

namespace {

// The game's line on standard error for a lock it cannot take.
std::string lock_told(const GameUser& user, const std::string& why)
{
    const std::string lock = (user.user_folder() / "kro_win.lock").string();
    return "kro_win: the lock file \"" + lock + "\" " + why + "\n";
}

// Only letters and digits: the balloon breaks long lines where it likes.
std::string letters_of(const std::string& text)
{
    std::string kept;
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
                 [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    return kept;
}

} // namespace

// A lock the player cannot take (here a link at its name) ends the start as a failed start ends:
// the lock file and why on standard error, and the same text in the settings program's balloon;
// nothing is made where the link points.
TEST(Program, ALockThePlayerCannotTakeIsToldWithTheFileAndWhy)
{
    GameUser user;
    GameInstall install;
    std::filesystem::create_directories(user.user_folder());
    std::filesystem::create_symlink(user.data_home() / "elsewhere", user.user_folder() / "kro_win.lock");
    ProgramProcess config(install_config(install), "-o");
    HWND character = ProgramProcess::wait_for_window(CFG_WINDOW_CLASS, k_settings_patience);
    ASSERT_NE(character, nullptr) << config.output();

    GameProcess game(install, "");
    EXPECT_EQ(game.finish(), 0);
    const std::string told = lock_told(user, "is not a regular file");
    EXPECT_NE(game.output().find(told), std::string::npos) << game.output();
    const std::string balloon = letters_of("Mirel: " + told.substr(std::strlen("kro_win: ")));
    EXPECT_TRUE(ProgramProcess::wait_until([&] { return letters_of(settings_balloon_text()) == balloon; },
                                           k_settings_patience))
        << settings_balloon_text();
    EXPECT_FALSE(std::filesystem::exists(user.data_home() / "elsewhere"));
    PostMessageA(character, WM_CLOSE, 0, 0);
    EXPECT_EQ(config.finish(), 0) << config.output();
}

// Whichever program starts first, under a careless umask or the usual one, the folders it makes on
// the way to the user folder, the user folder, the files in it and the store's folders are the
// player's alone: another local user can neither list the folder, read a file of it, nor move it
// aside.
TEST(Program, TheUserFolderIsThePlayersAloneWhicheverProgramStartsFirst)
{
    for (mode_t mask : {mode_t(0), mode_t(022)}) {
        for (bool settings_first : {true, false}) {
            SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask
                                            << (settings_first ? ", settings first" : ", game first"));
            GameUser user;
            GameInstall install;
            const std::filesystem::path config = install_config(install);
            UmaskScope scope(mask);
            auto run_settings = [&] {
                ProgramProcess settings(config, "-o");
                HWND character = ProgramProcess::wait_for_window(CFG_WINDOW_CLASS, k_settings_patience);
                ASSERT_NE(character, nullptr) << settings.output();
                PostMessageA(character, WM_CLOSE, 0, 0);
                EXPECT_EQ(settings.finish(), 0) << settings.output();
            };
            auto run_game = [&] {
                GameProcess game(install, "");
                HWND window = GameProcess::wait_for_window();
                ASSERT_NE(window, nullptr) << game.output();
                PostMessageA(window, WM_CLOSE, 0, 0);
                EXPECT_EQ(game.finish(), 0) << game.output();
            };
            if (settings_first) run_settings();
            run_game();
            if (!settings_first) run_settings();

            const std::filesystem::path corvan = user.data_home() / "CORVAN";
            const std::filesystem::path store = user.data_home() / "kro_store";
            for (const std::filesystem::path& folder :
                 {corvan, user.user_folder(), store, store / "remote", store / "tmp", store / "boards"})
                EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms(0700))
                    << folder;
            for (const char* name : {"config.ini", "kro_win.ini", "kro_win.lock"})
                EXPECT_EQ(std::filesystem::status(user.user_folder() / name).permissions(),
                          std::filesystem::perms(0600))
                    << name;
            if (geteuid() != 0) continue;
            std::filesystem::permissions(user.data_home().parent_path(), std::filesystem::perms(0755));
            std::filesystem::permissions(user.data_home(), std::filesystem::perms(0755));
            EXPECT_TRUE(as_other_user([&] {
                std::error_code error;
                std::filesystem::directory_iterator listing(corvan, error);
                return error && std::fopen((user.user_folder() / "config.ini").c_str(), "rb") == nullptr &&
                       std::rename(user.user_folder().c_str(), (user.data_home() / "moved").c_str()) != 0;
            }));
        }
    }
    if (geteuid() != 0) GTEST_SKIP() << "a second local user needs root to be made";
}

// A second game ends at once and touches nothing in the user folder, also when it runs with
// another runtime folder (another login of the same user: su, cron, ssh), where the first game's
// window and mutex cannot be seen.
TEST(Program, ASecondStartEndsSilentlyAndLeavesTheFirstRunning)
{
    GameUser user;
    GameInstall install;
    GameProcess first(install, "");
    HWND window = GameProcess::wait_for_window();
    ASSERT_NE(window, nullptr);
    std::map<std::string, std::string> before = folder_contents(user.user_folder());
    EXPECT_TRUE(before.contains("kro_win.lock"));
    TempFolder other_runtime;
    for (const std::string& runtime : {std::string(std::getenv("XDG_RUNTIME_DIR")), other_runtime.host()}) {
        SCOPED_TRACE(runtime);
        EnvOverride runtime_folder("XDG_RUNTIME_DIR", runtime);
        GameProcess second(install, "");
        EXPECT_EQ(second.finish(), 0);
        // Where the first game cannot be seen, only its lock stops the second, which says so.
        if (runtime == other_runtime.host())
            EXPECT_NE(second.output().find(lock_told(user, "is held by another game")), std::string::npos)
                << second.output();
        else
            EXPECT_EQ(second.output(), "");
        EXPECT_EQ(folder_contents(user.user_folder()), before);
    }
    EXPECT_TRUE(IsWindow(window));
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.finish(), 0);
}

// A FIFO, socket, folder or device where a careless system or another user left it in place of
// one of the game's files (its settings, a save slot, a record, the store's files, a temporary's
// name in the user folder and in the program folder) neither hangs nor fools the start: the window
// comes and the game ends as it should, each run under a bound that kills it otherwise.
TEST(Program, WhatIsNoRegularFileInPlaceOfTheGamesFilesNeverHangsTheStart)
{
    for (Planted kind : k_planted_kinds) {
        SCOPED_TRACE(planted_name(kind));
        GameUser user;
        GameInstall install;
        const std::filesystem::path store = user.data_home() / "kro_store";
        std::filesystem::create_directories(user.user_folder());
        std::filesystem::create_directories(store / "remote");
        const std::filesystem::path places[] = {user.user_folder() / "kro_win.ini",
                                                user.user_folder() / "kro_00.nacci",
                                                user.user_folder() / "record.ta",
                                                user.user_folder() / "kro_win.ini.tmp~",
                                                install.program().parent_path() / "common.ini.tmp~",
                                                store / "stats",
                                                store / "settings",
                                                store / "remote" / "kro_win.ini"};
        for (const std::filesystem::path& place : places)
            ASSERT_TRUE(plant(place, kind)) << place;
        ProgramProcess game("timeout", "-s KILL 180 " + install.program().string());
        HWND window = GameProcess::wait_for_window();
        ASSERT_NE(window, nullptr) << "no window: " << game.output();
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(game.finish(), 0) << game.output();
        for (const std::filesystem::path& place : places)
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(place))) << place;
    }
}
