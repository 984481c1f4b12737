// The surroundings of every test and fuzz program: a home of its own, a data home and runtime
// folder of each process's own below it, headless video and audio, and the sanitizers' options
// (the leak checker's come from the build as KRO_LSAN_OPTIONS). Set before anything runs, so
// programs started from there inherit them.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// KRO_ASAN: the address sanitizer, and with it the leak checker, is built in (clang or gcc).
#if defined(__SANITIZE_ADDRESS__)
#define KRO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRO_ASAN 1
#endif
#endif

// The variable that hands a test process's own folders on to the processes it starts.
inline constexpr const char* k_test_process_folder = "KRO_TEST_PROCESS_FOLDER";

// ctest runs each test of a program as a process of its own, many at once: each takes a runtime
// folder and a data home of its own below the program's home, so none meets another's windows,
// mutexes, shared memory, user folder or store. A process started by a test (a helper run of the
// same program) works in the folders of the process that started it. The folders go when the
// process that made them ends.
inline void set_test_process_folders(const std::string& home)
{
    if (std::getenv(k_test_process_folder)) return;
    std::string folder = home + "/process.XXXXXX";
    if (!mkdtemp(folder.data())) std::abort();
    std::filesystem::create_directories(folder + "/data");
    std::filesystem::create_directories(folder + "/run");
    std::filesystem::permissions(folder + "/run", std::filesystem::perms::owner_all);
    setenv(k_test_process_folder, folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    static const pid_t maker = getpid();
    std::atexit([] {
        // A forked child that ends through exit() leaves its parent's folders alone.
        if (getpid() != maker) return;
        std::error_code ignored;
        std::filesystem::remove_all(std::getenv(k_test_process_folder), ignored);
    });
}

// The home stays the program's, where the drivers keep their caches from run to run.
inline void set_test_surroundings(const std::string& home, const char* video_driver)
{
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    set_test_process_folders(home);
    setenv("SDL_VIDEODRIVER", video_driver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("LSAN_OPTIONS", KRO_LSAN_OPTIONS, 1);
    setenv("UBSAN_OPTIONS", "print_stacktrace=1", 1);
}
