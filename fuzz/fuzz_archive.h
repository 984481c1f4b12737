// Archives for the fuzz targets: the files an input makes, written with the tools' archive
// writer into the target's fresh folder and opened as the game opens them, and the work block
// that packed files are unpacked into.
#pragma once

#include "core/sys.h"
#include "core/vfs.h"
#include "fuzz_common.h"
#include "lib/archive_writer.h"
#include "lib/packed_writer.h"

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

// The size of the work block the game lends to packed files (the default setting).
constexpr std::uint32_t FUZZ_WORK_BLOCK_SIZE = 8u << 20;

// Gives the engine a free work block, as the start-up does; the block lives as long as the process.
inline void fuzz_install_work_block()
{
    static std::vector<std::uint8_t> block(FUZZ_WORK_BLOCK_SIZE);
    g_work_block = WorkBlock{block.data(), FUZZ_WORK_BLOCK_SIZE, nullptr, 0};
}

// Writes the files as the main pair and an empty overlay, then starts the archive and mounts
// the overlay with a mapped data file. A start-up failure is checked and gives false.
inline bool fuzz_mount_archive(std::span<const ArchiveSource> files)
{
    const std::filesystem::path& folder = fuzz_fresh_folder();
    if (!archive_write_set(folder, files, {})) std::abort();
    bool started = false;
    fuzz_guard([&] {
        vfs::Startup(fuzz_windows_folder(folder).c_str());
        started = true;
    });
    if (started && vfs_mount_overlay(TRUE) != S_OK) std::abort();
    return started;
}

// A packed file of the bytes, stored under the path with ".z" appended.
inline ArchiveSource fuzz_packed_source(const std::string& path, FuzzBytes bytes)
{
    return {path + ".z", packed_build(bytes)};
}
