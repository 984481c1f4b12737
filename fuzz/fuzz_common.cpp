#include "fuzz_common.h"

#include "test_surroundings.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" const char* __lsan_default_options()
{
    return KRO_LSAN_OPTIONS;
}

namespace {

std::filesystem::path g_fuzz_folder;
// Filled before main by the targets' FuzzSetUp objects, so constant-initialised.
std::array<void (*)(), 8> g_fuzz_set_ups{};
std::size_t g_fuzz_set_up_count = 0;

[[noreturn]] void fuzz_fail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

} // namespace

// Each target's home is named after its program, below the build tree's fuzz homes.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string program = *argc > 0 ? std::filesystem::path((*argv)[0]).filename().string() : "fuzz";
    const std::string home = KRO_FUZZ_HOMES "/" + program;
    set_test_surroundings(home, "dummy");
    // Processes of one target running side by side (-fork, -jobs) each get a folder of their
    // own for their files, the user folder among them, and for their runtime folder: the names of
    // windows, atoms and shared memory live there, and the processes inherit one another's
    // environment. What a target finds beside its work folder is then its own.
    const std::filesystem::path process =
        std::filesystem::path(home) / ("process-" + std::to_string(getpid()));
    g_fuzz_folder = process / "work";
    const std::filesystem::path runtime = process / "run";
    setenv("XDG_DATA_HOME", (process / "data").c_str(), 1);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_fuzz_folder.parent_path(), ignored);
    });
    for (std::size_t i = 0; i < g_fuzz_set_up_count; ++i)
        g_fuzz_set_ups[i]();
    return 0;
}

FuzzSetUp::FuzzSetUp(void (*step)())
{
    if (g_fuzz_set_up_count == g_fuzz_set_ups.size()) fuzz_fail("too many set-up steps");
    g_fuzz_set_ups[g_fuzz_set_up_count++] = step;
}

const std::filesystem::path& fuzz_fresh_folder()
{
    std::filesystem::remove_all(g_fuzz_folder);
    std::filesystem::create_directories(g_fuzz_folder);
    return g_fuzz_folder;
}

const std::filesystem::path& fuzz_folder()
{
    return g_fuzz_folder;
}

std::string fuzz_windows_folder(const std::filesystem::path& folder)
{
    std::string text = folder.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text + "\\";
}

void fuzz_check_failure(HRESULT code)
{
    if (SUCCEEDED(code)) fuzz_fail("a failure without a failure code");
    char text[RUNTIME_ERROR_SIZE];
    err_hresult_text(code, nullptr, text, sizeof text);
    if (text[0] == 0) fuzz_fail("a failure code without a text");
}

void fuzz_check_error(const RuntimeError& error)
{
    if (strnlen(error.text, sizeof error.text) == 0) fuzz_fail("a RuntimeError without a text");
}
