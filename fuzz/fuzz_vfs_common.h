// What the two archive targets do once an index is written: open the pair, find and read every
// entry the index names, and close everything again.
#pragma once

#include "core/bytes.h"
#include "core/vfs.h"
#include "fuzz_common.h"
#include "lib/archive_writer.h"

#include <cstring>
#include <vector>

// The index's entries and names once restored (the header's counts cut to what is there).
struct FuzzIndexView {
    std::uint32_t count = 0;
    std::uint32_t names_size = 0;
};

inline FuzzIndexView fuzz_index_view(FuzzBytes index)
{
    FuzzIndexView view;
    if (!bytes_get_u32(index, 4, view.count) || !bytes_get_u32(index, 8, view.names_size)) return {};
    const std::size_t body = index.size() - VFS_INDEX_HEADER_SIZE;
    view.count = static_cast<std::uint32_t>(std::min<std::size_t>(view.count, body / sizeof(VfsEntry)));
    view.names_size = static_cast<std::uint32_t>(
        std::min<std::size_t>(view.names_size, body - view.count * sizeof(VfsEntry)));
    return view;
}

// Writes the stored index and data file as both pairs, starts the archive and reads, through
// both readers, every name the plain index holds and a few paths that step out of it.
inline void fuzz_exercise_archive(FuzzBytes stored_index, FuzzBytes plain_index, FuzzBytes data)
{
    const std::filesystem::path& folder = fuzz_fresh_folder();
    for (const char* pair : {"data", "data_us"}) {
        if (!tools_write_file(folder / (std::string(pair) + ".ni"), stored_index) ||
            !tools_write_file(folder / (std::string(pair) + ".na"), data))
            std::abort();
    }
    bool started = false;
    fuzz_guard([&] {
        vfs::Startup(fuzz_windows_folder(folder).c_str());
        started = true;
    });
    if (!started) return;
    fuzz_guard([&] { vfs_mount_overlay(TRUE); });

    const FuzzIndexView view = fuzz_index_view(plain_index);
    const char* names = reinterpret_cast<const char*>(plain_index.data()) + VFS_INDEX_HEADER_SIZE +
                        view.count * sizeof(VfsEntry);
    std::vector<std::string> paths = {"..\\..\\x", "data\\.\\..\\a", ""};
    for (std::uint32_t at = 0; at < view.names_size; at += paths.back().size() + 1)
        paths.emplace_back(names + at, strnlen(names + at, view.names_size - at));
    std::vector<std::uint8_t> whole;
    std::uint8_t piece[97];
    for (const std::string& path : paths) {
        VfsFile file{vfs_find(path.c_str()), 0};
        std::uint32_t read = 0;
        while (file.entry && SUCCEEDED(vfs_read(file, piece, sizeof piece, &read)) && read != 0) {
        }
        vfs_mapped_rest(file);
        vfs_close_file(file);
        const HRESULT result = vfs_read_entry(path.c_str(), whole);
        if (FAILED(result)) fuzz_check_failure(result);
    }
    vfs_close_all();
}
