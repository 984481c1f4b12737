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
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Runs `look` on the top-level window of the class and caption from inside the modal loop
// that shows it: a window of the test's own gets a message, posted before the modal opens,
// that the loop delivers (posted again while the modal is not open yet).
class ModalProbe {
public:
    ModalProbe(const char* window_class, const char* caption, std::function<void(HWND modal)> look)
    {
        s_class = window_class;
        s_caption = caption;
        s_look = std::move(look);
        s_seen = false;
        WNDCLASSEXA probe_class{};
        probe_class.cbSize = sizeof probe_class;
        probe_class.lpfnWndProc = procedure;
        probe_class.lpszClassName = k_class;
        RegisterClassExA(&probe_class);
        m_window = CreateWindowExA(0, k_class, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        PostMessageA(m_window, k_look, 0, 0);
    }
    ~ModalProbe()
    {
        DestroyWindow(m_window);
        UnregisterClassA(k_class, nullptr);
        s_look = nullptr;
    }
    ModalProbe(const ModalProbe&) = delete;
    ModalProbe& operator=(const ModalProbe&) = delete;

    static bool Seen() { return s_seen; }
    // The test's own window, which may own the modal too.
    HWND window() const { return m_window; }

private:
    static constexpr const char* k_class = "KroModalProbe";
    static constexpr UINT k_look = WM_USER + 41;
    static constexpr WPARAM k_tries = 50;
    static LRESULT procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message != k_look) return DefWindowProcA(window, message, wparam, lparam);
        HWND modal = FindWindowA(s_class, s_caption);
        if (!modal && wparam < k_tries) {
            PostMessageA(window, k_look, wparam + 1, 0);
        } else if (modal && s_look) {
            s_seen = true;
            s_look(modal);
        }
        return 0;
    }
    static inline const char* s_class = nullptr;
    static inline const char* s_caption = nullptr;
    static inline std::function<void(HWND)> s_look;
    static inline bool s_seen = false;
    HWND m_window = nullptr;
};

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

    // A user's click on the control, `from_left` pixels into it (from its right for a negative
    // value), pushed through the host into the dialog's frames.
    static void UserClick(HWND control, int from_left = 6)
    {
        RECT rect{};
        GetWindowRect(control, &rect);
        POINT origin{0, 0};
        ClientToScreen(Dialog(), &origin);
        int x = (from_left >= 0 ? rect.left + from_left : rect.right + from_left) - origin.x;
        int y = (rect.top + rect.bottom) / 2 - origin.y;
        seam_host_mouse_motion(Dialog(), x, y);
        seam_host_mouse_button(Dialog(), 1, true, x, y);
        seam_host_mouse_button(Dialog(), 1, false, x, y);
        for (int frame = 0; frame < 3; ++frame)
            cfg_pump_pending();
    }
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
