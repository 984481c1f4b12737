/*
 * Turns game files into an archive pair: each path becomes a stored name and is hashed, the index
 * records offsets in input order and is then sorted by hash, and the bytes are joined back to
 * back. The index is serialized as a 16-byte header plus separately scrambled entries and names.
 * Callers either build an image and write it with archive_write_pair, or stream straight to disk
 * through archive_write_set and archive_write_refs.
 */
#include "lib/archive_writer.h"

#include "lib/le_bytes.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

namespace {

constexpr std::uint32_t k_key_multiplier = 12085;
constexpr std::uint32_t k_max_data_size = 0x40000000;

bool is_sjis_lead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFB);
}

} // namespace

std::string archive_entry_name(std::string_view path)
{
    std::string name;
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto c = static_cast<unsigned char>(path[i]);
        // A Shift JIS lead byte with a byte after it copies that byte untouched, so a trail byte
        // that looks like '/' or a lower-case letter is not rewritten.
        if (is_sjis_lead(c) && i + 1 < path.size()) {
            name += path.substr(i, 2);
            ++i;
        } else if (c == '/') {
            name += '\\';
        } else {
            name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    // Stripped after upper-casing, so "data/misc/a.dat" becomes "MISC\A.DAT".
    if (name.starts_with("DATA\\")) name.erase(0, 5);
    return name;
}

std::uint32_t archive_name_hash(std::string_view name)
{
    std::uint32_t sum = 0;
    int shift = 0;
    for (char c : name) {
        // For "AB": (65 - 32) + ((66 - 32) << 5) = 33 + 1088 = 1121, and 1121 % 65521 stays 1121.
        sum += static_cast<std::uint32_t>(static_cast<std::uint8_t>(c - 32)) << shift;
        shift = shift == 20 ? 0 : shift + 5;
    }
    return sum % 65521;
}

void archive_scramble(std::span<std::uint8_t> bytes, std::uint32_t seed)
{
    std::uint32_t state = seed;
    for (std::uint8_t& b : bytes) {
        // The state steps before its first use; bits 16 to 23 are added with byte wraparound, so a
        // reader subtracts the same keystream.
        state *= k_key_multiplier;
        b = static_cast<std::uint8_t>(b + (state >> 16));
    }
}

namespace {

std::vector<const ArchiveSource*> refs_of(std::span<const ArchiveSource> files)
{
    std::vector<const ArchiveSource*> refs;
    for (const ArchiveSource& file : files)
        refs.push_back(&file);
    return refs;
}

// The index of the files as they lie back to back in the data file.
ArchiveIndexImage archive_layout(std::span<const ArchiveSource* const> files)
{
    ArchiveIndexImage index;
    std::set<std::string> seen;
    std::uint64_t data_size = 0;
    for (const ArchiveSource* held : files) {
        const ArchiveSource& file = *held;
        std::string name = archive_entry_name(file.path);
        // Checked on the stored name, so "data/a.dat" and "A.DAT" clash.
        if (!seen.insert(name).second) throw std::invalid_argument("archive name given twice: " + name);
        // Summed in 64 bits so the test cannot wrap; the limit keeps every offset within 32 bits.
        if (data_size + file.bytes.size() > k_max_data_size)
            throw std::invalid_argument("archive data beyond 1 GiB");
        // Offsets follow input order, the order in which the bytes are written.
        index.entries.push_back({archive_name_hash(name), static_cast<std::uint32_t>(file.bytes.size()),
                                 static_cast<std::uint32_t>(data_size),
                                 static_cast<std::uint32_t>(index.names.size())});
        index.names.insert(index.names.end(), name.begin(), name.end());
        index.names.push_back(0);
        data_size += file.bytes.size();
    }
    // Stable, so equal hashes keep input order.
    std::stable_sort(index.entries.begin(), index.entries.end(),
                     [](const ArchiveIndexRecord& a, const ArchiveIndexRecord& b) { return a.hash < b.hash; });
    return index;
}

// Writes the pair of the files, the data file straight from their bytes: the demo's archive is
// tens of megabytes, and tests write one for every mount.
bool archive_write_files(const std::filesystem::path& folder, std::string_view pair,
                         std::span<const ArchiveSource* const> files)
{
    const std::string base(pair);
    // The layout, which may throw, runs before any write; the index write also creates the folder
    // that the data stream below opens in.
    if (!tools_write_file(folder / (base + ".ni"), archive_index_bytes(archive_layout(files)))) return false;
    std::ofstream out(folder / (base + ".na"), std::ios::binary | std::ios::trunc);
    for (const ArchiveSource* file : files)
        out.write(reinterpret_cast<const char*>(file->bytes.data()), static_cast<std::streamsize>(file->bytes.size()));
    out.close();
    return !out.fail();
}

} // namespace

ArchivePairImage archive_build(std::span<const ArchiveSource> files)
{
    ArchivePairImage image{.index = archive_layout(refs_of(files)), .data = {}};
    std::size_t data_size = 0;
    for (const ArchiveSource& file : files)
        data_size += file.bytes.size();
    image.data.reserve(data_size);
    for (const ArchiveSource& file : files)
        image.data.insert(image.data.end(), file.bytes.begin(), file.bytes.end());
    return image;
}

std::vector<std::uint8_t> archive_index_bytes(const ArchiveIndexImage& index)
{
    std::vector<std::uint8_t> out;
    // Header: a zero word, the entry count, the name table's length in bytes, then the flags.
    le_put_u32(out, 0);
    le_put_u32(out, static_cast<std::uint32_t>(index.entries.size()));
    le_put_u32(out, static_cast<std::uint32_t>(index.names.size()));
    le_put_u32(out, index.flags);
    std::vector<std::uint8_t> entries;
    for (const ArchiveIndexRecord& e : index.entries) {
        le_put_u32(entries, e.hash);
        le_put_u32(entries, e.size);
        le_put_u32(entries, e.offset);
        le_put_u32(entries, e.name_offset);
    }
    // Each run restarts the keystream from the seed, so entries and names must be unscrambled
    // separately.
    archive_scramble(entries, ARCHIVE_KEY_SEED);
    std::vector<std::uint8_t> names = index.names;
    archive_scramble(names, ARCHIVE_KEY_SEED);
    out.insert(out.end(), entries.begin(), entries.end());
    out.insert(out.end(), names.begin(), names.end());
    return out;
}

bool archive_write_pair(const std::filesystem::path& folder, std::string_view pair,
                        const ArchivePairImage& image)
{
    std::string base(pair);
    // The data file is tried only if the index was written.
    return tools_write_file(folder / (base + ".ni"), archive_index_bytes(image.index)) &&
           tools_write_file(folder / (base + ".na"), image.data);
}

bool archive_write_set(const std::filesystem::path& folder, std::span<const ArchiveSource> main_files,
                       std::span<const ArchiveSource> overlay_files)
{
    return archive_write_files(folder, "data", refs_of(main_files)) &&
           archive_write_files(folder, "data_us", refs_of(overlay_files));
}

bool archive_write_refs(const std::filesystem::path& folder, std::span<const ArchiveSource* const> main_files)
{
    // The empty overlay gets a header-only index and an empty data file.
    return archive_write_files(folder, "data", main_files) && archive_write_files(folder, "data_us", {});
}

bool tools_write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::error_code error;
    // A failure to create the folder is ignored here and shows up as the open below failing.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}
