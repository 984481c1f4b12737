// The archive index as stored (scrambled), followed by nothing else: the data file is a fixed
// pattern long enough for the entries the seeds hold, so the reader's own checks face raw bytes.
#include "core/scramble.h"
#include "fuzz_archive.h"
#include "fuzz_vfs_common.h"

namespace {

const std::vector<std::uint8_t>& data_file()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> pattern(4096);
        for (std::size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<std::uint8_t>(i * 7 + 3);
        return pattern;
    }();
    return bytes;
}

const FuzzSetUp k_set_up{[] { data_file(); }};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzBytes input(data, size);
    std::vector<std::uint8_t> plain(data, data + size);
    const FuzzIndexView view = fuzz_index_view(input);
    if (size >= VFS_INDEX_HEADER_SIZE) {
        const std::span<std::uint8_t> entries(plain.data() + VFS_INDEX_HEADER_SIZE,
                                              view.count * sizeof(VfsEntry));
        save_unscramble(entries, VFS_ARCHIVE_SEED);
        save_unscramble(std::span(entries.data() + entries.size(), view.names_size), VFS_ARCHIVE_SEED);
    }
    fuzz_exercise_archive(input, plain, data_file());
    return 0;
}
