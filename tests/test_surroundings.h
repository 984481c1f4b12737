// The surroundings of every test and fuzz program: a home, data home and runtime folder of its
// own under `home`, headless video and audio, and the sanitizers' options (the leak checker's
// come from the build as KRO_LSAN_OPTIONS). Set before anything runs, so programs started from
// there inherit them.
#pragma once

#include <stdlib.h>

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

inline void set_test_surroundings(const std::string& home, const char* video_driver)
{
    std::filesystem::create_directories(home + "/data");
    std::filesystem::create_directories(home + "/run");
    std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    setenv("SDL_VIDEODRIVER", video_driver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("LSAN_OPTIONS", KRO_LSAN_OPTIONS, 1);
    setenv("UBSAN_OPTIONS", "print_stacktrace=1", 1);
}
