// The settings program in this process with its Environment Settings dialog open, and the
// user's actions on the dialog's pages as the controls report them: a click on a button or check
// box (BM_CLICK), a combo's choice (CB_SETCURSEL and CBN_SELCHANGE), a trackbar's drag
// (TBM_SETPOS and WM_HSCROLL), a tab's choice (TCM_SETCURSEL and TCN_SELCHANGE).
#pragma once

#include "config/wnd_option.h"
#include "config/wnd_tp_pages.h"
#include "platform/impl/dinput_seams.h"
#include "platform/impl/dsound_seams.h"
#include "platform/impl/test_seams.h"

#include "config_program.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

constexpr int CFG_PAGE_GRAPHICS = 0;
constexpr int CFG_PAGE_KEYS = 1;
constexpr int CFG_PAGE_INPUT = 2;
constexpr int CFG_PAGE_SOUND = 3;
constexpr int CFG_PAGES[] = {CFG_PAGE_GRAPHICS, CFG_PAGE_KEYS, CFG_PAGE_INPUT, CFG_PAGE_SOUND};

class SettingsDialogTest : public ConfigProgramTest {
protected:
    void SetUp() override
    {
        ConfigProgramTest::SetUp();
        dinput_seam_reset();
        dsound_seam_reset();
        dsound_seam_set_output_devices({});
        seam_shell_executes_clear();
    }
    void TearDown() override
    {
        ConfigProgramTest::TearDown();
        dinput_seam_reset();
        dsound_seam_reset();
        seam_shell_executes_clear();
        seam_set_display_dpi(0);
        seam_set_display_bits(0);
    }

    // "kro_win.ini" of the current version, so the program reads it and Apply rewrites it.
    static void WriteGameIni(std::initializer_list<std::string_view> lines = {})
    {
        IniWriter ini;
        ini.Entry("IniVersion", "0x103");
        for (std::string_view line : lines)
            ini.Line(line);
        WriteUserIni("kro_win.ini", ini);
    }
    // The program started without the dialog, which the menu command then opens.
    void OpenSettings()
    {
        ASSERT_EQ(Start({"-o"}), S_OK);
        Pump();
        SendMessageA(Character(), WM_COMMAND, CFG_CMD_SETTINGS, 0);
        Pump();
        ASSERT_NE(Option(), nullptr);
    }

    static WndOption* Option() { return g_cfg_main ? g_cfg_main->option.get() : nullptr; }
    static HWND Dialog() { return Option() ? Option()->hwnd : nullptr; }
    static HWND Page(int index)
    {
        WndOption* option = Option();
        if (!option || !option->tabs || !option->tabs->pages[std::size_t(index)]) return nullptr;
        return option->tabs->pages[std::size_t(index)]->hwnd;
    }
    static bool ApplyEnabled() { return IsWindowEnabled(GetDlgItem(Dialog(), CFG_OPTION_APPLY)); }

    static void Click(HWND page, int id)
    {
        SendDlgItemMessageA(page, id, BM_CLICK, 0, 0);
        cfg_pump_pending();
    }
    static void Choose(HWND page, int id, int index)
    {
        HWND combo = GetDlgItem(page, id);
        SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        cfg_pump_pending();
    }
    static void Slide(HWND page, int id, int position)
    {
        HWND bar = GetDlgItem(page, id);
        SendMessageA(bar, TBM_SETPOS, TRUE, position);
        SendMessageA(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(bar));
        SendMessageA(page, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(bar));
        cfg_pump_pending();
    }
    static void ChooseTab(int index)
    {
        HWND tab = Option()->tabs->hwnd;
        SendMessageA(tab, TCM_SETCURSEL, WPARAM(index), 0);
        NMHDR header{tab, 2, TCN_SELCHANGE};
        SendMessageA(Dialog(), WM_NOTIFY, 2, reinterpret_cast<LPARAM>(&header));
        cfg_pump_pending();
    }

    static std::vector<std::string> ComboTexts(HWND page, int id)
    {
        std::vector<std::string> texts;
        LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[128] = "";
            SendDlgItemMessageA(page, id, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
        return texts;
    }
    static LRESULT Selected(HWND page, int id) { return SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0); }
    static bool Checked(HWND page, int id)
    {
        return SendDlgItemMessageA(page, id, BM_GETCHECK, 0, 0) == LRESULT(BST_CHECKED);
    }
    static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)); }
    static std::string Text(HWND page, int id)
    {
        char text[512] = "";
        GetDlgItemTextA(page, id, text, sizeof text);
        return text;
    }

    // The presented pixels of the dialog, all of it painted anew.
    static WindowImage Presented(HWND dialog)
    {
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        cfg_pump_pending();
        WindowImage image;
        seam_window_pixels(dialog, image);
        return image;
    }
    // Where the control lies in the dialog's client area.
    static RECT ClientRectIn(HWND dialog, HWND control)
    {
        RECT rect{};
        GetWindowRect(control, &rect);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        return {rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    }

    // The user's "kro_win.ini" as it is on the disk ("" when there is none).
    static std::string GameIniText()
    {
        std::ifstream file(UserHost() / "kro_win.ini", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // A key of the saved "kro_win.ini".
    static std::string GameIniValue(const char* section, const char* key)
    {
        return user_ini_value("kro_win.ini", section, key);
    }
};
