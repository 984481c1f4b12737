// The archive index in its plain form: header, entries and names as the writer lays them out
// before scrambling, followed by the data file's bytes. The target scrambles the index as the
// writer does, so the mutations reach the reader's checks instead of turning into noise.
#include "core/scramble.h"
#include "fuzz_archive.h"
#include "fuzz_vfs_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzBytes input(data, size);
    const FuzzIndexView view = fuzz_index_view(input);
    const std::size_t index_size =
        std::min(size, VFS_INDEX_HEADER_SIZE + view.count * sizeof(VfsEntry) + std::size_t{view.names_size});
    std::vector<std::uint8_t> stored(data, data + index_size);
    if (index_size >= VFS_INDEX_HEADER_SIZE) {
        const std::span<std::uint8_t> entries(stored.data() + VFS_INDEX_HEADER_SIZE,
                                              view.count * sizeof(VfsEntry));
        save_scramble(entries, VFS_ARCHIVE_SEED);
        save_scramble(std::span(entries.data() + entries.size(), view.names_size), VFS_ARCHIVE_SEED);
    }
    fuzz_exercise_archive(stored, input.first(index_size), input.subspan(index_size));
    return 0;
}
