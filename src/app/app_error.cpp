/*
 * Shows a fatal text to the user by trying three outlets in turn: a desktop-mascot program over
 * SSTP when a target host was set up, then the configuration program, then a plain message box.
 * The configuration program is reached either through the window of one already running, which
 * gets the text in a global atom, or by starting one of two programs with the text quoted on its
 * command line.
 */
#include "app/app_error.h"

#include "app/app_entry.h"
#include "app/app_settings.h"
#include "core/sstp.h"
#include "core/sys.h"
#include "core/text.h"
#include "platform/win_atom.h"
#include "platform/win_process.h"
#include "platform/win_user.h"
#include "platform/win_window.h"

#include <cstdio>
#include <cstring>

namespace {

// Tried in this order when no configuration window exists; the first that starts wins.
constexpr const char* k_config_programs[] = {"config.exe", "prefs_dx9.exe"};
constexpr std::size_t k_command_line_max = 255;

bool send_to_config_window(HWND window, const char* text)
{
    // The window is brought forward before the text arrives, so the user sees it.
    sys_force_foreground(window);
    // An atom holds at most 255 characters: the text is cut there, never inside a character.
    char atom_text[ATOM_NAME_MAX + 1];
    std::size_t length = sys_copy_string(atom_text, text, sizeof atom_text);
    ATOM atom = GlobalAddAtomA(atom_text);
    // SendMessageA waits until the window has handled the message, so the atom can be deleted
    // right after.
    SendMessageA(window, APP_MSG_ERROR_TEXT, atom, static_cast<LPARAM>(length + 1));
    GlobalDeleteAtom(atom);
    return true;
}

// "<program> -o -v"<text>"" within the platform's 255 characters: the text is cut so the
// closing quote always stays and no character is split.
void format_config_command(char (&command)[k_command_line_max + 1], const char* program, const char* text)
{
    // For "config.exe" the prefix is 17 characters, so 256 − 17 − 1 = 238 is passed as the room
    // for the text.
    int prefix = std::snprintf(command, sizeof command, "%s -o -v\"", program);
    std::size_t room = sizeof command - static_cast<std::size_t>(prefix) - 1; // the closing quote
    std::size_t length = sys_copy_string(command + prefix, text, room);
    std::strcpy(command + prefix + length, "\"");
}

bool start_config_program(const char* text)
{
    for (const char* program : k_config_programs) {
        // CreateProcessA may write into the command line, so it gets this writable local buffer
        // rather than a constant.
        char command[k_command_line_max + 1];
        format_config_command(command, program, text);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            continue;
        // The program runs on its own: nothing waits for it, and both handles are closed at once.
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        return true;
    }
    return false;
}

} // namespace

bool app_send_to_config(const char* text)
{
    if (HWND window = FindWindowA(CFG_WINDOW_CLASS, nullptr)) return send_to_config_window(window, text);
    return start_config_program(text);
}

void app_show_error(const char* text)
{
    if (!text || !text[0]) return;
    // Only taken when set_sstp_target found a mascot program and filled in the host; if sending
    // fails, the next outlet is tried.
    if (g_sstp_target.host[0] && SUCCEEDED(sstp_send_message(text))) return;
    if (app_send_to_config(text)) return;
    MessageBoxA(nullptr, text, APP_TITLE, MB_OK);
}
