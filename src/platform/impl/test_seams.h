// Seams through which tests steer the platform stand-ins. Game code never calls these.
#pragma once

#include "platform/win_kernel.h"
#include "platform/win_shell.h"
#include "platform/win_types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Replaces the one clock behind QueryPerformanceCounter, QueryPerformanceFrequency and
// timeGetTime by a fake counter running at `frequency` counts per second; timeGetTime then reads
// counter * 1000 / frequency. An empty function restores the real clock.
void seam_set_counter(std::function<std::int64_t()> counter, std::int64_t frequency);
// The same for a millisecond clock: a counter at 1000 counts per second.
void seam_set_clock(std::function<DWORD()> clock);

// Replaces the waiting of Sleep and SleepEx (other than SleepEx(0), which only yields): the function
// gets the milliseconds instead, on whichever thread sleeps, so a test can move its fake clock on
// by them. An empty function restores real sleeping.
void seam_set_sleep(std::function<void(DWORD)> sleep);

// Called on each folder sync that makes a rename last (the host folder, and whether the system
// took the sync), on the thread that synced, after the sync; an empty function ends it.
void seam_on_folder_sync(std::function<void(const std::string& folder, bool synced)> look);

// Called just before each sync of a file being written (FlushFileBuffers, the store's writes), on
// the writer's thread, so a test can hold a writer inside it; an empty function ends it.
void seam_on_file_sync(std::function<void()> inside);

// GetModuleFileNameA names this host file as the program's, so a test can run the game as if it
// were installed elsewhere; empty returns to the running program's own file.
void seam_set_module_path(const std::string& host_path);

// Fixes what GetLocalTime reports; null returns to the wall clock.
void seam_set_local_time(const SYSTEMTIME* time);

// Sends the TCP connections that the program makes to one port on 127.0.0.1 to another port there
// instead, so tests can listen on a free port; a `from` of 0 ends the redirection.
void seam_redirect_local_port(std::uint16_t from, std::uint16_t to);

// Replaces what GlobalMemoryStatus reports (total and available physical bytes); 0, 0 restores.
void seam_set_memory_status(SIZE_T total_phys, SIZE_T avail_phys);

// An optional log of the stand-ins' calls that tests inspect ("HeapCompact", "HeapCreate 8192" ...).
void seam_log_enable(bool on);
const std::vector<std::string>& seam_log();
void seam_log_clear();
void seam_log_add(std::string line);

// How many timer periods are currently begun.
int seam_timer_periods();

// Libraries the platform layer provides itself, for LoadLibraryA to find: a name without a
// folder matches any path ending in it, a name with a folder only that path (any case).
struct LibraryExport {
    const char* name;
    FARPROC function;
};
void library_register_builtin(const char* name, std::initializer_list<LibraryExport> exports);
void library_unregister_builtin(const char* name);

// GetSystemDefaultLangID and GetUserDefaultLangID answer these; 0 restores the locale's.
void seam_set_language_ids(WORD system, WORD user);

// Gives the files of this name (any folder, any case) a version block: file and product
// versions (major.minor in ms, build.revision in ls), language 0x0409, code page 1252 and the
// product version text. Clearing forgets them all.
void seam_set_file_version(const std::string& file_name, DWORD version_ms, DWORD version_ls,
                           const std::string& product_version);
void seam_clear_file_versions();

// One ShellExecuteA call as it was made (null texts empty).
struct ShellExecuteCall {
    HWND owner;
    std::string verb;
    std::string file;
    std::string parameters;
    std::string folder;
    int show;
};
// The next ShellExecuteA call starts nothing and answers this result; answers queue up in order.
void seam_shell_execute_answer(std::intptr_t result);
// Every ShellExecuteA call since the last clear.
std::vector<ShellExecuteCall> seam_shell_executes();
void seam_shell_executes_clear();
