// The built settings program as real processes, installed in a program folder of its own for a
// user of its own: one instance per user, a fatal text shown and survived, the end on WM_CLOSE.
#include "config/cfg_resource.h"
#include "core/handover.h"
#include "platform/win_dialog.h"
#include "platform/win_window.h"

#include "config_fixture.h"
#include "lib/ini_writer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Long enough for a sanitised program to start on a loaded machine.
constexpr auto k_patience = std::chrono::seconds(120);

// The program started with arguments; its output is collected when it ends.
class ConfigProcess {
public:
    ConfigProcess(const std::filesystem::path& program, const std::string& arguments)
        : m_pipe(popen((program.string() + " " + arguments + " 2>&1").c_str(), "r"))
    {
    }
    ~ConfigProcess()
    {
        if (m_pipe) finish();
    }
    ConfigProcess(const ConfigProcess&) = delete;
    ConfigProcess& operator=(const ConfigProcess&) = delete;

    // Waits for the end; the exit code, -1 when it did not exit normally.
    int finish()
    {
        std::array<char, 256> chunk;
        while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), m_pipe))
            m_output.append(chunk.data(), n);
        int status = pclose(m_pipe);
        m_pipe = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return m_output; }

private:
    FILE* m_pipe;
    std::string m_output;
};

// Asks until the answer is true (a window, a match) or patience runs out.
template <typename Answer> auto wait_for(Answer answer)
{
    auto until = std::chrono::steady_clock::now() + k_patience;
    auto result = answer();
    while (!result && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        result = answer();
    }
    return result;
}

std::string balloon_text(HWND balloon)
{
    char text[512] = "";
    GetDlgItemTextA(balloon, CFG_BALLOON_EDIT, text, sizeof text);
    return text;
}

class ConfigProcessTest : public UserFolderTest {
protected:
    void SetUp() override
    {
        UserFolderTest::SetUp();
        std::filesystem::create_directories(m_install.path());
        std::filesystem::copy_file(KRO_CONFIG_PATH, Program());
    }
    std::filesystem::path Program() const { return m_install.path() / "config"; }
    static HWND WaitForCharacter()
    {
        return wait_for([] { return FindWindowA(CFG_WINDOW_CLASS, nullptr); });
    }

private:
    TempFolder m_install;
    TempFolder m_runtime;
    EnvOverride m_runtime_env{"XDG_RUNTIME_DIR", m_runtime.host("")};
};

TEST_F(ConfigProcessTest, SecondStartHandsItsTextToTheFirstAndEnds)
{
    ConfigProcess first(Program(), "-o");
    HWND character = WaitForCharacter();
    ASSERT_NE(character, nullptr) << first.output();

    ConfigProcess second(Program(), "-o -vHello");
    EXPECT_EQ(second.finish(), 0) << second.output();
    EXPECT_EQ(FindWindowA(CFG_WINDOW_CLASS, nullptr), character) << "the second made no window of its own";
    HWND balloon = wait_for([] { return FindWindowA("#32770", nullptr); });
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(wait_for([&] { return balloon_text(balloon) == "Mirel: Hello"; })) << balloon_text(balloon);

    ASSERT_TRUE(PostMessageA(character, WM_CLOSE, 0, 0));
    EXPECT_EQ(first.finish(), 0) << first.output();
}

TEST_F(ConfigProcessTest, LockedOutfitIsShownThenTheNextStartRunsNormally)
{
    ASSERT_TRUE(IniWriter().Entry("IniVersion", "0x103").Save(UserHost() / "kro_win.ini"));
    ASSERT_TRUE(IniWriter().Int("Cos", 6).Save(UserHost() / "config.ini"));
    ConfigProcess refused(Program(), "-o");
    EXPECT_EQ(refused.finish(), 0);
    EXPECT_NE(refused.output().find("INI file is corrupted."), std::string::npos) << refused.output();
    EXPECT_NE(read_host_file(UserHost() / "config.ini").find("Cos=0"), std::string::npos);

    ConfigProcess next(Program(), "-o");
    HWND character = WaitForCharacter();
    ASSERT_NE(character, nullptr) << next.output();
    ASSERT_TRUE(PostMessageA(character, WM_CLOSE, 0, 0));
    EXPECT_EQ(next.finish(), 0) << next.output();
    EXPECT_EQ(next.output().find("corrupted"), std::string::npos) << next.output();
}

} // namespace
