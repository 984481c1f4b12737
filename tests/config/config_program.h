// The settings program run in the test's process as its body runs it: the start-up chain over a
// scripted adapter, a fake millisecond clock that the test moves on, and the messages pumped.
// The user's inis are written with the tools' ini writer before the start. The user has a
// runtime folder of its own, so programs of cases run side by side never meet.
#pragma once

#include "config/app_config.h"
#include "config/app_entry.h"
#include "config/cfg_resource.h"
#include "config/wnd_main.h"
#include "core/ini.h"
#include "core/sys.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/test_seams.h"
#include "platform/impl/window_seams.h"
#include "platform/steam_api.h"
#include "platform/win_crt.h"
#include "platform/win_dialog.h"
#include "platform/win_kernel.h"

#include "config_fixture.h"
#include "d3d8_machines.h"
#include "lib/ini_writer.h"
#include "temp_folder.h"

#include <gmock/gmock.h>

#include <atomic>
#include <string>
#include <vector>

// A key of a section of the user's saved ini file ("<missing>" when there is none).
inline std::string user_ini_value(const char* file, const char* section, const char* key)
{
    IniFile saved(file);
    if (FAILED(ini_load_user(saved)) || !saved.FindSection(section)) return "<missing>";
    const IniEntry* entry = saved.FindKey(key);
    return entry ? entry->value : "<missing>";
}
inline std::string config_ini_value(const char* key)
{
    return user_ini_value("config.ini", "", key);
}

// The box that tells of the failed write of a file of the user folder.
inline void expect_unwritten_box(const MessageBoxCall& box, const char* name, HWND owner)
{
    EXPECT_THAT(box.text,
                testing::StartsWith(host_path_from_windows(sys_user_file_path(name)) + ": not written: "));
    EXPECT_EQ(box.caption, CFG_TITLE);
    EXPECT_EQ(box.owner, owner);
}

class ConfigProgramTest : public UserFolderTest {
protected:
    void SetUp() override
    {
        UserFolderTest::SetUp();
        d3d8_seam_reset();
        d3d8_seam_set_machine(machine_of({standard_adapter()}));
        seam_set_clock([this] { return m_now.load(); });
        seam_menus_clear();
        seam_message_boxes_clear();
    }
    void TearDown() override
    {
        cfg_save_and_release();
        // The program's start opened the store in this test's data home, which goes with the test.
        SteamAPI_Shutdown();
        seam_menus_clear();
        seam_message_boxes_clear();
        seam_set_clock(nullptr);
        d3d8_seam_reset();
        UserFolderTest::TearDown();
    }

    // The start-up chain with the command line's arguments after the program's name.
    HRESULT Start(std::vector<std::string> arguments = {"-o"})
    {
        m_arguments = std::move(arguments);
        m_arguments.insert(m_arguments.begin(), "config");
        m_argv.clear();
        for (std::string& argument : m_arguments)
            m_argv.push_back(argument.data());
        crt_set_arguments(static_cast<int>(m_argv.size()), m_argv.data());
        g_cfg_instance = GetModuleHandleA(nullptr);
        sys_startup(CFG_WORK_BLOCK_SIZE);
        return cfg_main();
    }
    // The messages waiting; false once the program posted its end.
    bool Pump() { return cfg_pump_pending(); }
    // The character's timer period passes `count` times, each followed by the messages it brings.
    void Tick(int count = 1)
    {
        for (int k = 0; k < count; ++k) {
            m_now += CFG_TIMER_MS;
            Pump();
        }
    }

    static void WriteUserIni(const char* name, const IniWriter& ini)
    {
        ASSERT_TRUE(ini.Save(UserHost() / name));
    }
    static HWND Character() { return g_cfg_main ? g_cfg_main->hwnd : nullptr; }
    static HWND Balloon() { return g_cfg_main && g_cfg_main->balloon ? g_cfg_main->balloon->hwnd : nullptr; }
    static std::string BalloonText()
    {
        char text[2048] = "";
        GetDlgItemTextA(Balloon(), CFG_BALLOON_EDIT, text, sizeof text);
        return text;
    }
    static RECT WindowRect(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }

    std::atomic<DWORD> m_now = 100000; // read by the stand-in's timer threads too

private:
    RuntimeFolder m_runtime;
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
};
