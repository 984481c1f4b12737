// The entry of the fuzz targets where libFuzzer is not linked (gcc trees): makes the target's
// surroundings and does its one-time set-up, as libFuzzer does, then runs the target once on
// every file given, and on every file below each folder given, so regressions and seeds replay
// in every tree. Options in libFuzzer's form ("-runs=0") are accepted and ignored.
#include "fuzz_common.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

void replay_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::printf("replay %s (%zu bytes)\n", path.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

void replay_path(const std::filesystem::path& path)
{
    if (!std::filesystem::is_directory(path)) {
        replay_file(path);
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        replay_file(file);
}

} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        if (!std::filesystem::exists(argv[i])) continue; // a target without regressions yet
        replay_path(argv[i]);
        ++replayed;
    }
    std::printf("replayed %d folder(s) or file(s)\n", replayed);
    return 0;
}
