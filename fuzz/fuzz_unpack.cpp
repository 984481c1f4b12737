// A packed file as stored (header and zlib stream), unpacked from the archive and then loaded
// through the engine's data-file reader, which reaches the same unpacker by its path.
#include "fuzz_archive.h"
#include "scenegraph/data_file.h"

#include <numeric>

namespace {

constexpr const char* k_path = "data\\misc\\fuzz.bin.z";

// Reads every unpacked byte, so a size that lies about what was written shows.
void touch(std::span<const std::uint8_t> bytes)
{
    volatile std::uint32_t sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
    (void)sum;
}

const FuzzSetUp k_set_up{fuzz_install_work_block};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_install_work_block();
    const ArchiveSource file{k_path, std::vector<std::uint8_t>(data, data + size)};
    if (!fuzz_mount_archive(std::span(&file, 1))) std::abort();
    fuzz_guard([&] {
        UnpackBuffer buffer;
        if (const std::uint8_t* bytes = unpack_load(buffer, vfs_find(k_path), k_path))
            touch(std::span(bytes, buffer.size));
        unpack_release_buffer(buffer);
    });
    fuzz_guard([&] {
        DataFile file;
        const HRESULT result = file.Load(k_path);
        if (FAILED(result))
            fuzz_check_failure(result);
        else
            touch(file.Bytes());
    });
    if (g_work_block.owner) std::abort(); // the block must be free again whatever happened
    vfs_close_all();
    return 0;
}
