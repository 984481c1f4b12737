/*
 * Builds the local store's files from in-memory images and reads a store folder back into a text
 * listing. On the writing side, store_values_text turns name/value pairs into tab-separated lines
 * and store_board_bytes lays a board out as the little-endian board format. store_write and
 * store_write_board then hand these bytes to tools_write_file, and each board file is named by the
 * lowercase hex of the board's name. store_seed writes the fixed seed boards only where no file of
 * that name exists yet. The listing goes the other way: read_whole, ByteCursor and parse_board
 * decode each file under "boards", and board_name_of_file reverses the hex name. A file that fails
 * either step is reported in the text instead of stopping the listing.
 */
#include "lib/store_writer.h"

#include "lib/archive_writer.h"
#include "lib/le_bytes.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>

namespace {

// The four magic bytes; every use takes exactly four characters, so the array's terminator is
// never written or compared.
constexpr char k_board_magic[] = "KRB1";
// The only two sort words; parse_board rejects a file carrying any other value.
constexpr std::uint32_t k_sort_ascending = 1;
constexpr std::uint32_t k_sort_descending = 2;
// Caps that parse_row applies when reading; a row over either cap makes the whole file unreadable.
constexpr std::uint32_t k_details_max = 64;
constexpr std::uint32_t k_row_name_max = 128;

// The seed's players; player i is the account k_seed_account_base + i, far from any local one.
constexpr const char* k_seed_players[] = {"Aldwin", "Merenth", "Sorcha", "Tavish", "Quill"};
constexpr std::uint32_t k_seed_account_base = 70000;

// player indexes k_seed_players and also offsets the account number; ms is the clear time.
struct SeedTime {
    std::uint32_t player;
    std::int32_t ms;
};

// For example, 15'913'400 ms is listed by format_clear_time as 4:25:13.400.
constexpr SeedTime k_story_times[] = {{0, 15'913'400}, {1, 18'240'050}, {2, 21'005'900}, {3, 26'781'233}};
constexpr SeedTime k_stage_times[] = {{2, 71'250}, {0, 84'016}, {4, 102'900}};
constexpr SeedTime k_boss_rush_times[] = {{1, 1'412'733}, {4, 1'650'100}, {0, 1'903'466}};

// Copies the characters as bytes, with no terminator added.
std::vector<std::uint8_t> text_bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Seed boards are ascending, and each row carries a single zero detail.
StoreBoardImage seed_board(const char* name, std::span<const SeedTime> times)
{
    StoreBoardImage board{name, false, {}};
    for (const SeedTime& time : times)
        board.rows.push_back(
            {store_other_user(k_seed_account_base + time.player), time.ms, {0}, k_seed_players[time.player]});
    return board;
}

// A crowded board: more rivals than two pages of the browser hold, each named by number, one
// second apart from 1:10.000 on.
constexpr std::uint32_t k_crowd_account_base = 71000;
// Row i scores 70'000 + 1000 * i ms, so the 31 rows run from 0:01:10.000 to 0:01:40.000 (i = 30).
constexpr int k_crowd_size = 31;
constexpr std::int32_t k_crowd_first_ms = 70'000;
StoreBoardImage crowd_board(const char* name)
{
    StoreBoardImage board{name, false, {}};
    for (int i = 0; i < k_crowd_size; ++i)
        board.rows.push_back({store_other_user(k_crowd_account_base + static_cast<std::uint32_t>(i)),
                              k_crowd_first_ms + 1000 * i,
                              {0},
                              (i < 9 ? "Rival 0" : "Rival ") + std::to_string(i + 1)});
    return board;
}

// ---- Reading, for the listing -------------------------------------------------------------------

std::optional<std::string> read_whole(const std::filesystem::path& path)
{
    // Binary mode passes the bytes through unaltered; a file that cannot be opened yields nullopt,
    // which the callers show as "none" or "no board".
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A view over the bytes that shrinks from the front as values are taken; each read first checks
// the remaining length, and a read that is too long consumes nothing.
class ByteCursor {
public:
    explicit ByteCursor(std::string_view bytes) : m_bytes(bytes) {}
    // Assembles size bytes little-endian, so the bytes 01 02 give 0x0201; callers pass at most 8.
    std::optional<std::uint64_t> Le(std::size_t size)
    {
        if (size > m_bytes.size()) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint64_t{static_cast<std::uint8_t>(m_bytes[i])} << (8 * i);
        m_bytes.remove_prefix(size);
        return value;
    }
    std::optional<std::string_view> Bytes(std::size_t size)
    {
        if (size > m_bytes.size()) return std::nullopt;
        std::string_view taken = m_bytes.substr(0, size);
        m_bytes.remove_prefix(size);
        return taken;
    }
    bool AtEnd() const { return m_bytes.empty(); }

private:
    std::string_view m_bytes;
};

// Reads in order: an 8-byte user, a 4-byte score, a detail count, the details, a name length and
// the name. A short read or an over-cap count returns nullopt after part of the row has been
// consumed, and parse_board then drops the whole file.
std::optional<StoreBoardRow> parse_row(ByteCursor& cursor)
{
    StoreBoardRow row;
    auto user = cursor.Le(8);
    auto score = cursor.Le(4);
    auto detail_count = cursor.Le(4);
    // The detail count is capped before the loop, so a corrupt count cannot drive a long run of
    // reads.
    if (!user || !score || !detail_count || *detail_count > k_details_max) return std::nullopt;
    row.user = *user;
    // The double cast reads the 32 bits as signed, so 0xFFFFFFFF becomes -1.
    row.score = static_cast<std::int32_t>(static_cast<std::uint32_t>(*score));
    for (std::uint64_t i = 0; i < *detail_count; ++i) {
        auto detail = cursor.Le(4);
        if (!detail) return std::nullopt;
        row.details.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(*detail)));
    }
    auto name_length = cursor.Le(4);
    if (!name_length || *name_length > k_row_name_max) return std::nullopt;
    auto name = cursor.Bytes(*name_length);
    if (!name) return std::nullopt;
    row.name = *name;
    return row;
}

// The rows in rank order: by score in the board's order, equal scores as the file has them.
std::optional<StoreBoardImage> parse_board(std::string_view bytes)
{
    ByteCursor cursor(bytes);
    StoreBoardImage board;
    auto magic = cursor.Bytes(4);
    auto sort = cursor.Le(4);
    auto count = cursor.Le(4);
    // Rejects a header with the wrong magic or an unknown sort word.
    if (!magic || *magic != std::string_view(k_board_magic, 4) || !sort || !count ||
        (*sort != k_sort_ascending && *sort != k_sort_descending)) {
        return std::nullopt;
    }
    board.descending = *sort == k_sort_descending;
    // The count comes from the file; the loop stops at the first failed row, so an inflated count
    // fails once the bytes run out.
    for (std::uint64_t i = 0; i < *count; ++i) {
        std::optional<StoreBoardRow> row = parse_row(cursor);
        if (!row) return std::nullopt;
        board.rows.push_back(std::move(*row));
    }
    // Bytes left after the last row also make the file invalid.
    if (!cursor.AtEnd()) return std::nullopt;
    // The sort is stable, so rows with equal scores keep their file order.
    std::ranges::stable_sort(board.rows, [&](const StoreBoardRow& a, const StoreBoardRow& b) {
        return board.descending ? a.score > b.score : a.score < b.score;
    });
    return board;
}

// Reverses store_board_file_name by turning each pair of hex digits into one byte, so "6162" gives
// "ab". Empty or odd-length names are rejected.
std::optional<std::string> board_name_of_file(std::string_view file)
{
    if (file.empty() || file.size() % 2 != 0) return std::nullopt;
    std::string name;
    for (std::size_t i = 0; i < file.size(); i += 2) {
        unsigned value = 0;
        auto [end, error] = std::from_chars(file.data() + i, file.data() + i + 2, value, 16);
        // The end check rejects a pair in which only the first character is a hex digit.
        if (error != std::errc() || end != file.data() + i + 2) return std::nullopt;
        name += static_cast<char>(value);
    }
    return name;
}

// Formats as h:mm:ss.mmm, so 84'016 gives 0:01:24.016; a negative time shows as "-".
std::string format_clear_time(std::int32_t ms)
{
    if (ms < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d.%03d", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

// Output longer than the 512-byte buffer is truncated by snprintf.
std::string format_line(const char* format, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Lines "name<TAB>value"; `achievements` shows 0 and 1 as locked and unlocked.
void list_values(std::string& out, const std::filesystem::path& path, const char* title, bool achievements)
{
    std::optional<std::string> text = read_whole(path);
    if (!text) {
        out += format_line("%s: none\n", title);
        return;
    }
    out += format_line("%s:\n", title);
    std::string_view rest = *text;
    // number counts lines from 1 for the error text; a final LF empties rest, so no extra empty
    // line is reported.
    for (int number = 1; !rest.empty(); ++number) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        // The last line may lack an LF: find then gives npos, line is the whole rest, and min
        // keeps remove_prefix in range.
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        std::size_t tab = line.find('\t');
        std::int32_t value = 0;
        // A missing tab or an empty name (tab at 0) makes the line unreadable, and so does a blank
        // line.
        bool readable = tab != 0 && tab != std::string_view::npos;
        if (readable) {
            std::string_view digits = line.substr(tab + 1);
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // The value must use every character after the tab, so a trailing space makes the line
            // unreadable. For achievements, only 0 and 1 are accepted.
            readable = error == std::errc() && end == digits.data() + digits.size() &&
                       (!achievements || value == 0 || value == 1);
        }
        std::string name(line.substr(0, readable ? tab : 0));
        if (!readable)
            out += format_line("  line %d cannot be read\n", number);
        else if (achievements)
            out += format_line("  %s: %s\n", name.c_str(), value ? "unlocked" : "locked");
        else
            out += format_line("  %s = %d\n", name.c_str(), value);
    }
}

// A file counts as a board only if both its name decodes and its bytes parse.
void list_board(std::string& out, const std::filesystem::path& file)
{
    std::optional<std::string> name = board_name_of_file(file.filename().string());
    std::optional<std::string> bytes = read_whole(file);
    std::optional<StoreBoardImage> board = bytes ? parse_board(*bytes) : std::nullopt;
    if (!name || !board) {
        out += format_line("  file %s is no board\n", file.filename().string().c_str());
        return;
    }
    out +=
        format_line("  \"%s\": %s, %zu %s\n", name->c_str(), board->descending ? "descending" : "ascending",
                    board->rows.size(), board->rows.size() == 1 ? "entry" : "entries");
    int rank = 1;
    for (const StoreBoardRow& row : board->rows) {
        // Each row shows its rank, the raw score, the score as a clear time, the user as 16 hex
        // digits and the name.
        out += format_line("    %3d. %11d ms  %-14s  user %016" PRIx64 "  %s\n", rank++, row.score,
                           format_clear_time(row.score).c_str(), row.user,
                           row.name.empty() ? "(no name)" : row.name.c_str());
    }
}

} // namespace

// Writes one "name\tvalue\n" per pair, in list order. An empty list gives an empty file, which
// list_values shows as a title with no lines.
std::string store_values_text(const StoreValueList& values)
{
    std::string text;
    for (const auto& [name, value] : values)
        text += name + "\t" + std::to_string(value) + "\n";
    return text;
}

// Each byte becomes two lowercase hex digits, so "Boss" gives "426f7373"; unsigned char keeps
// bytes above 0x7f from printing as negative values.
std::string store_board_file_name(std::string_view board)
{
    std::string file;
    for (unsigned char c : board)
        file += format_line("%02x", c);
    return file;
}

std::vector<std::uint8_t> store_board_bytes(const StoreBoardImage& board)
{
    std::vector<std::uint8_t> out = text_bytes(std::string_view(k_board_magic, 4));
    le_put_u32(out, board.descending ? k_sort_descending : k_sort_ascending);
    le_put_u32(out, static_cast<std::uint32_t>(board.rows.size()));
    for (const StoreBoardRow& row : board.rows) {
        // The user is written as its low half and then its high half, which matches the eight
        // little-endian bytes that parse_row reads.
        le_put_u32(out, static_cast<std::uint32_t>(row.user));
        le_put_u32(out, static_cast<std::uint32_t>(row.user >> 32));
        le_put_u32(out, static_cast<std::uint32_t>(row.score));
        le_put_u32(out, static_cast<std::uint32_t>(row.details.size()));
        for (std::int32_t detail : row.details)
            le_put_u32(out, static_cast<std::uint32_t>(detail));
        le_put_u32(out, static_cast<std::uint32_t>(row.name.size()));
        out.insert(out.end(), row.name.begin(), row.name.end());
    }
    return out;
}

bool store_write_board(const std::filesystem::path& folder, const StoreBoardImage& board)
{
    return tools_write_file(folder / "boards" / store_board_file_name(board.name), store_board_bytes(board));
}

bool store_write(const std::filesystem::path& folder, const StoreImage& image)
{
    // Stats are written before achievements, and && stops at the first failure.
    bool ok = tools_write_file(folder / "stats", text_bytes(store_values_text(image.stats))) &&
              tools_write_file(folder / "achievements", text_bytes(store_values_text(image.achievements)));
    for (const StoreBoardImage& board : image.boards)
        ok = ok && store_write_board(folder, board);
    return ok;
}

std::vector<StoreBoardImage> store_seed_boards()
{
    return {seed_board("Story Mode - Normal", k_story_times),
            seed_board("Time Attack - Normal - Brisanne", k_stage_times),
            seed_board("Boss Rush - Normal", k_boss_rush_times),
            crowd_board("Time Attack - Normal - Pomrel 1")};
}

std::optional<std::vector<std::string>> store_seed(const std::filesystem::path& folder)
{
    std::vector<std::string> written;
    for (const StoreBoardImage& board : store_seed_boards()) {
        std::error_code error;
        // An existing board file is neither overwritten nor included in the returned names.
        if (std::filesystem::exists(folder / "boards" / store_board_file_name(board.name), error)) continue;
        // A failed existence check or write returns nullopt; boards written before it stay on
        // disk.
        if (error || !store_write_board(folder, board)) return std::nullopt;
        written.push_back(board.name);
    }
    return written;
}

std::string store_listing(const std::filesystem::path& folder)
{
    std::string out;
    list_values(out, folder / "stats", "stats", false);
    list_values(out, folder / "achievements", "achievements", true);
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With an error_code, a missing "boards" folder yields no entries and is shown as "boards:
    // none".
    for (const auto& entry : std::filesystem::directory_iterator(folder / "boards", error))
        files.push_back(entry.path());
    // Sorting by path puts the boards in a fixed order regardless of the order the directory
    // returns them in.
    std::ranges::sort(files);
    out += files.empty() ? "boards: none\n" : "boards:\n";
    for (const std::filesystem::path& file : files)
        list_board(out, file);
    return out;
}
