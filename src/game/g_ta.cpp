#include "game/g_ta.h"

#include "core/bytes.h"
#include "core/crc32.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/ini.h"
#include "core/maths.h"
#include "core/scramble.h"
#include "core/userdir.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

TimeAttackTable g_ta_records = {};
StoryTimeTable g_ta_story_times = {};

namespace {

constexpr char k_records_name[] = "record.ta";
constexpr char k_story_name[] = "record.ta2";

constexpr std::uint32_t k_magic = 0x006F724B; // "Kro" and a zero byte
constexpr std::uint32_t k_version = 13;
constexpr std::size_t k_signature_offset = 16;
constexpr std::size_t k_seed_offset = 32;
constexpr std::size_t k_crc_offset = 36; // scrambling starts here
constexpr std::size_t k_header_size = 40;

constexpr char k_kept_tag[] = ".damaged-";
constexpr char k_cloud_copy_tag[] = ".cloud";
constexpr int k_keep_tries = 9999;

// The signature is kept scrambled (seed, then the bytes) so its text is not in the program.
constexpr std::array<std::uint8_t, 20> k_signature_block = {0x17, 0x9E, 0x5C, 0x3A, 0x7D, 0x9F, 0xDB,
                                                            0x50, 0xA5, 0xF3, 0x92, 0xA0, 0x10, 0xCD,
                                                            0x5B, 0xD7, 0x18, 0xDD, 0xE0, 0x5D};

template <typename T> std::span<std::uint8_t> table_bytes(T& table)
{
    return {reinterpret_cast<std::uint8_t*>(&table), sizeof table};
}

// Where a records file is read from, and where a damaged one is kept: a file in the user folder
// is renamed beside itself, and a copy in the store's cloud is copied into the user folder, since
// the next write (or, for one of the wrong size, the read itself) removes it there.
struct RecordSource {
    const char* name;
    bool remote;
};

// The file renamed to the first free "<path>.damaged-<n>"; the rename never replaces a file, so an
// earlier keep survives every later one.
std::optional<std::string> keep_beside(const std::string& file, const std::string& path)
{
    for (int n = 1; n <= k_keep_tries; ++n) {
        const std::string kept = path + k_kept_tag + std::to_string(n);
        if (MoveFileExA(file.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH)) return kept;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::nullopt;
}

std::optional<std::string> keep_remote(const char* name)
{
    const std::int32_t size = g_remote_storage->GetFileSize(name);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(size, 0)));
    if (g_remote_storage->FileRead(name, bytes.data(), size) != size) return std::nullopt;
    const std::string path = sys_user_file_path(name);
    const std::string copy = path + k_cloud_copy_tag;
    File file;
    HRESULT result = file.OpenWrite(copy.c_str(), 0);
    if (SUCCEEDED(result)) result = file.Write(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr);
    const HRESULT closed = file.Close();
    if (FAILED(result) || FAILED(closed)) return std::nullopt;
    return keep_beside(copy, path);
}

// The damaged file kept before anything is written over it, and one line on standard error that
// names it and says why; the game itself goes on with the defaults, as with a missing file.
void keep_damaged(const RecordSource& source, const std::string& why)
{
    const std::string path = sys_user_file_path(source.name);
    const std::optional<std::string> kept = source.remote ? keep_remote(source.name) : keep_beside(path, path);
    const std::string named = source.remote ? "the cloud records file \"" + std::string(source.name) + "\""
                                            : "the records file \"" + host_display_path(path.c_str()) + "\"";
    const std::string fate =
        kept ? "kept as \"" + host_display_path(kept->c_str()) + "\"" : "it cannot be kept";
    std::fprintf(stderr, "%s %s: %s; the records start from their defaults\n", named.c_str(), why.c_str(),
                 fate.c_str());
}

std::string size_problem(std::int64_t size, std::size_t wanted)
{
    return "holds " + std::to_string(size) + " bytes, not " + std::to_string(wanted);
}

// A cloud copy of another size is of no use to the game: it is kept, then deleted there.
bool load_remote(const RecordSource& source, std::span<std::uint8_t> image)
{
    const auto size = static_cast<std::int32_t>(image.size());
    const std::int32_t found = g_remote_storage->GetFileSize(source.name);
    if (found != size) {
        keep_damaged(source, size_problem(found, image.size()));
        g_remote_storage->FileDelete(source.name);
        return false;
    }
    if (g_remote_storage->FileRead(source.name, image.data(), size) == size) return true;
    keep_damaged(source, "cannot be read");
    return false;
}

// A missing file is the first run's and says nothing; a folder or a device at the name holds no
// records to keep.
bool load_local(const RecordSource& source, std::span<std::uint8_t> image)
{
    const std::string path = sys_user_file_path(source.name);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    File file;
    const auto size = static_cast<DWORD>(image.size());
    DWORD done = 0;
    const HRESULT opened = file.OpenRead(path.c_str(), 0);
    const HRESULT read = SUCCEEDED(opened) ? file.Read(image.data(), size, &done) : opened;
    file.Close();
    if (FAILED(read))
        keep_damaged(source, SUCCEEDED(opened) ? "cannot be read" : "cannot be opened");
    else if (done != size)
        keep_damaged(source, size_problem(done, image.size()));
    return SUCCEEDED(read) && done == size;
}

// The table is changed only when the whole file was read and its CRC holds.
bool load_table(const char* name, std::span<std::uint8_t> table)
{
    std::vector<std::uint8_t> image(k_header_size + table.size());
    const RecordSource source{name, ini_remote_available() && g_remote_storage->FileExists(name)};
    const bool read = source.remote ? load_remote(source, image) : load_local(source, image);
    std::uint32_t seed = 0, crc = 0;
    if (!read || !bytes_get_u32(image, k_seed_offset, seed)) return false;
    if (seed != 0) save_unscramble(std::span(image).subspan(k_crc_offset), seed);
    const auto stored = std::span(image).subspan(k_header_size);
    if (!bytes_get_u32(image, k_crc_offset, crc) || sys_crc32(stored.size(), stored.data()) != crc) {
        keep_damaged(source, "fails its CRC check");
        return false;
    }
    std::copy(stored.begin(), stored.end(), table.begin());
    return true;
}

void put_signature(std::span<std::uint8_t> image)
{
    std::array<std::uint8_t, 20> signature;
    save_unscramble_block16(k_signature_block, signature);
    std::copy_n(signature.begin(), 16, image.begin() + k_signature_offset);
}

// Whole-file writes keep the old file when a write fails; the player is not told, the standard
// error is.
void store_image(const char* name, std::span<const std::uint8_t> image)
{
    if (ini_remote_available()) {
        if (!g_remote_storage->FileWrite(name, image.data(), static_cast<std::int32_t>(image.size())))
            std::fprintf(stderr, "the cloud file \"%s\" was not written\n", name);
        return;
    }
    const std::string path = sys_user_file_path(name);
    File file;
    HRESULT result = file.OpenWrite(path.c_str(), 0);
    if (SUCCEEDED(result)) result = file.Write(image.data(), static_cast<DWORD>(image.size()), nullptr);
    const HRESULT closed = file.Close();
    if (SUCCEEDED(result)) result = closed;
    if (FAILED(result)) file_report_unwritten(path.c_str(), result);
}

void store_table(const char* name, std::span<const std::uint8_t> table)
{
    std::vector<std::uint8_t> image(k_header_size + table.size());
    put_signature(image);
    std::copy(table.begin(), table.end(), image.begin() + k_header_size);
    bytes_put_u32(image, k_crc_offset, sys_crc32(table.size(), table.data()));
    const std::uint32_t seed = save_make_seed();
    bytes_put_u32(image, k_seed_offset, seed);
    save_scramble(std::span(image).subspan(k_crc_offset), seed);
    bytes_put_u32(image, 0, k_magic);
    bytes_put_u32(image, 4, k_version);
    bytes_put_u32(image, 8, (math_rand_u32() >> 17) & 0xFFF);
    bytes_put_u32(image, 12, math_rand_u32() & 0xFFF0FFF0);
    store_image(name, image);
}

void set_record_defaults(TimeAttackTable& table)
{
    for (TimeAttackEntry& entry : table.entries) {
        entry.best_ms = 0;
        entry.reserved_word = -1;
        entry.reserved_byte = 0xFF;
    }
}

} // namespace

void ta_read_records()
{
    if (!load_table(k_records_name, table_bytes(g_ta_records))) set_record_defaults(g_ta_records);
    for (TimeAttackEntry& entry : g_ta_records.entries)
        entry.new_record = 0;
}

void ta_read_records2()
{
    if (load_table(k_story_name, table_bytes(g_ta_story_times))) return;
    for (StoryTimeEntry& entry : g_ta_story_times.entries)
        entry.best_ms = 0;
}

void ta_write_records()
{
    store_table(k_records_name, table_bytes(g_ta_records));
}

void ta_write_records2()
{
    store_table(k_story_name, table_bytes(g_ta_story_times));
}

std::uint32_t ta_stage_time_ms(std::uint64_t frames)
{
    // Held at the largest time rather than wrapped to a small, "better" one; the frames are
    // bounded first so that the product cannot wrap either.
    constexpr std::uint64_t k_frames_past_limit = std::uint64_t{UINT32_MAX} * 60 / 1000 + 60;
    const std::uint64_t ms = std::min(frames, k_frames_past_limit) * 1000 / 60;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, UINT32_MAX));
}

bool ta_keep_time(std::uint32_t& best_ms, std::uint32_t time_ms)
{
    if (best_ms != 0 && time_ms >= best_ms) return false;
    best_ms = time_ms;
    return true;
}
