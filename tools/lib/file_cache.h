// Files the writers make, kept between the processes of one build of a program. Every test of a
// test program runs in a process of its own and most of them mount the same demo data: made once
// and read back, it costs a file read instead of drawing, packing and assembling it again.
// The cache lies beside the program ("<program>.cache/") and belongs to the program's build: a
// relinked program (a changed writer relinks every program that holds it) never reads what an
// older build stored, and replaces it. Entries are stored whole or not at all, and one process
// makes an entry while the others that ask for it wait, then read what it stored.
#pragma once

#include "lib/archive_writer.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The files `make` returns, from the program's cache entry `name` when one is stored, else made
// and stored. Only for files the program's build alone decides: nothing a process changed (a
// seam, a setting) may change them.
std::vector<ArchiveSource> file_cache_sources(const std::string& name,
                                              const std::function<std::vector<ArchiveSource>()>& make);

// Fills `folder` with copies of the files `write` wrote into a fresh folder, stored in the
// program's cache entry `name` the same way; false when `write` or a copy fails.
bool file_cache_folder(const std::string& name, const std::filesystem::path& folder,
                       const std::function<bool(const std::filesystem::path&)>& write);
