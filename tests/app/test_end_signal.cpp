// The end signals of a desktop or a terminal close the running game as its own close would.
#include "app_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The platform's named objects of the game (its mutex's lock file, its window's socket) left in
// the runtime folder.
std::vector<std::string> objects_left()
{
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(std::getenv("XDG_RUNTIME_DIR"))) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("kro.mutex.") || name.starts_with("kro.window.")) left.push_back(name);
    }
    return left;
}

std::string session_ini()
{
    IniWriter ini;
    ini.Hex("IniVersion", 0x103);
    ini.Section("renderer").Int("Windowed", 1);
    ini.Section("audio").Int("PlayBgm", 0).Int("PlayEffect", 0);
    ini.Section("kernel").Int("WindowPosX", 123).Int("WindowPosY", 77);
    return ini.Text("\r\n");
}

} // namespace

TEST(Program, EndSignalClosesTheGameInOrderAndWritesTheSettings)
{
    GameInstall install;
    // Without the logo movie the game starts at the title.
    std::filesystem::remove(install.program().parent_path() / "release" / "logo.avi");
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        GameUser user;
        GameInstall::write_text(user.user_folder() / "kro_win.ini", session_ini());
        GameProcess game(install, "");
        HWND window = GameProcess::wait_for_window();
        ASSERT_NE(window, nullptr);
        DWORD process = 0;
        ASSERT_NE(GetWindowThreadProcessId(window, &process), 0u);
        ASSERT_EQ(kill(static_cast<pid_t>(process), number), 0);

        EXPECT_EQ(game.finish(), 0);
        EXPECT_EQ(game.output(), ""); // nothing asked
        std::string ini = read_host_file(user.user_folder() / "kro_win.ini");
        EXPECT_EQ(ini.rfind("IniVersion=0x103\r\n", 0), 0u) << ini;
        EXPECT_NE(ini.find("[kernel]\r\nWindowPosX=123\r\nWindowPosY=77\r\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("PlayerName="), std::string::npos) << ini;
        EXPECT_EQ(objects_left(), std::vector<std::string>{});
    }
}

// A second end signal while the first is being handled ends the program at once, as the signal
// would any program: nothing more is written.
TEST(Program, SecondEndSignalEndsTheGameAtOnce)
{
    GameInstall install;
    GameUser user;
    std::filesystem::path ini_path = user.user_folder() / "kro_win.ini";
    GameInstall::write_text(ini_path, session_ini());
    GameProcess game(install, "");
    HWND window = GameProcess::wait_for_window();
    ASSERT_NE(window, nullptr);
    DWORD process = 0;
    ASSERT_NE(GetWindowThreadProcessId(window, &process), 0u);
    auto pid = static_cast<pid_t>(process);
    // Stopped, the game takes both signals one right after the other when it goes on.
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_EQ(kill(pid, SIGINT), 0);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    EXPECT_NE(game.finish(), 0);
    EXPECT_EQ(read_host_file(ini_path), session_ini());
}
