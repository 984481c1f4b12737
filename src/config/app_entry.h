// The settings program's body: start-up in order, one instance per user (a second start hands
// its text to the first and ends), the message loop and the orderly end that saves "config.ini".
#pragma once

#include "core/ini.h"
#include "platform/win_window.h"

#include <cstdint>
#include <memory>
#include <string>

class WndMain;

using UpdateLayeredWindowFn = BOOL (*)(HWND, HDC, const POINT*, const SIZE*, HDC, const POINT*, COLORREF,
                                       const BLENDFUNCTION*, DWORD);
using SetLayeredWindowAttributesFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

constexpr const char* CFG_MUTEX_NAME = "MutexKroCfg";
constexpr std::uint32_t CFG_WORK_BLOCK_SIZE = 0x300000;
constexpr const char* CFG_D3D_FAILED_TEXT = "DirectX8.1 initialization failed.";

extern HINSTANCE g_cfg_instance;
extern int g_cfg_screen_width;
extern int g_cfg_screen_height;
extern float g_cfg_dpi_x; // LOGPIXELSX / 96
extern float g_cfg_dpi_y;
extern std::unique_ptr<IniFile> g_cfg_game_ini;   // "kro_win.ini" as read at start
extern std::unique_ptr<IniFile> g_cfg_config_ini; // "config.ini"
extern std::unique_ptr<WndMain> g_cfg_main;
extern std::string g_cfg_balloon_text; // from "-v" or the game; "Talk" shows it
extern bool g_cfg_auto_open;           // the settings dialog opens shortly after start; "-o" clears it
extern bool g_cfg_active;              // the application is active
extern HANDLE g_cfg_mutex;
// Found in "user32" when the system has them: the character is then a layered window.
extern UpdateLayeredWindowFn g_cfg_update_layered;
extern SetLayeredWindowAttributesFn g_cfg_set_layered_attributes;

// The process's entry: cfg_run with the instance. Always 0.
int cfg_win_main(HINSTANCE instance);
// The guarded start, loop and end; a fatal text is shown in a "Kro Settings" box after
// "config.ini" was saved. Always 0.
int cfg_run();
// The start-up chain. S_OK runs the loop; S_FALSE (a screenshot written for "-s") and failures
// (a second instance, a window that could not be made) end the program.
HRESULT cfg_main();
// The switches of g_crt_argv: "-v<text>" the balloon's text, "-o" no settings dialog at start,
// "-s" the waiting screenshot written (S_FALSE: the program ends). '/' works as '-', the letter
// in either case.
HRESULT cfg_parse_command_line();
// Handles the messages waiting (the character's dialogs take theirs first); false after WM_QUIT.
bool cfg_pump_pending();
// Until WM_QUIT, waiting while the queue is empty.
void cfg_pump_messages();
// "config.ini"'s keys written and saved (cloud or user folder; a failed save is reported), both
// ini objects and the key presets freed, the mutex released.
void cfg_save_and_release();
// A file the user asked for (or the program's own at exit) that could not be written: the box
// "<path>: not written: <error>", over `owner` (null: no window).
void cfg_report_unwritten(HWND owner, const char* path, HRESULT result);
// The screen's size and the DPI factors, from the active window's display.
void cfg_read_screen_metrics();
// Out of memory in `new`: a RuntimeError.
void cfg_new_handler();
