// What every fuzz target shares: the surroundings of the test programs (a home, data home and
// runtime folder of the target's own in the build tree, headless drivers), set up once in
// LLVMFuzzerInitialize, and the checks on the outcomes a reader may give for bad input.
#pragma once

#include "core/errors.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A target's one-time work (its room's data written, an engine or a device brought up, seams
// installed), run by LLVMFuzzerInitialize once the surroundings are in place, so that no input's
// time carries it. Made at namespace scope, before main: `const FuzzSetUp set_up{start_game};`.
class FuzzSetUp {
public:
    explicit FuzzSetUp(void (*step)());
};

// The fuzzed bytes of one input.
using FuzzBytes = std::span<const std::uint8_t>;

// An empty folder of this process below the target's home, emptied again by each call, for the
// files an input is written to.
const std::filesystem::path& fuzz_fresh_folder();
// That folder as the last call left it, for files an input adds beside what it wrote there.
const std::filesystem::path& fuzz_folder();
// The folder as the program names it: backslashes, and one at the end.
std::string fuzz_windows_folder(const std::filesystem::path& folder);

// A reader's failure must be a failure code with a text; anything else stops the run.
void fuzz_check_failure(HRESULT code);
// A RuntimeError must carry its message.
void fuzz_check_error(const RuntimeError& error);

// Runs a step that may end in the reader's fatal error, and checks the error's text.
template <class Step> void fuzz_guard(Step&& step)
{
    try {
        step();
    } catch (const RuntimeError& error) {
        fuzz_check_error(error);
    }
}
