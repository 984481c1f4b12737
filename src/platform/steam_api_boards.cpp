/*
 * Keeps each leaderboard in its own binary file under the store's boards folder and answers the
 * leaderboard calls of StoreUserStats from those files. Every call loads the board file afresh
 * with store_board_load, which parses it, sorts it and records the user names it meets. Uploads
 * and the seam change that loaded copy with store_board_put and write it back whole with
 * store_board_save. Board and download handles are 1-based indices into vectors that live until
 * store_forget_boards clears them, and results are handed on through store_finish_record.
 */
#include "platform/impl/steam_api_seams.h"
#include "platform/impl/steam_api_store.h"
#include "platform/win_shell.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// A board's sort order, in the platform's numbering.
enum ELeaderboardSortMethod { k_ELeaderboardSortMethodAscending = 1, k_ELeaderboardSortMethodDescending = 2 };

// One user's entry as the board file holds it; the name is the local user's name at upload time,
// or empty for entries put by seam_put_leaderboard_entry.
struct StoreBoardEntry {
    std::uint64_t user;
    std::int32_t score;
    std::vector<std::int32_t> details;
    std::string name;
};

struct StoreBoard {
    // A board with no file yet starts ascending; a loaded board keeps the order stored in its
    // file, which is 1 or 2.
    std::uint32_t sort = k_ELeaderboardSortMethodAscending;
    std::vector<StoreBoardEntry> entries; // best first
};

// Where an upload left the user's entry.
struct StorePlacement {
    // False only when keep_best left an earlier, at least as good entry in place.
    bool changed;
    // 1-based position of the user's entry after the put.
    std::int32_t rank;
    std::int32_t previous_rank; // 0: there was no entry
};

// A copy taken at download time, so later uploads do not change what a download handle reads.
struct StoreDownloadedEntry {
    LeaderboardEntry_t entry;
    std::vector<std::int32_t> details;
};
using StoreDownload = std::vector<StoreDownloadedEntry>;

// Reads a file image front to back; every read past the end fails.
class StoreReader {
public:
    explicit StoreReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    bool Read(void* out, std::size_t size)
    {
        // A read longer than what is left fails and consumes nothing.
        if (size > m_bytes.size()) return false;
        // An empty details vector may hand a null pointer, and memcpy must not get one even for
        // zero bytes.
        if (size > 0) std::memcpy(out, m_bytes.data(), size);
        m_bytes = m_bytes.subspan(size);
        return true;
    }
    // Reads T's raw bytes in host byte order, the same order store_append writes them in.
    template <class T> bool Value(T& value) { return Read(&value, sizeof value); }
    bool AtEnd() const { return m_bytes.empty(); }

private:
    std::span<const std::uint8_t> m_bytes;
};

// A board file: this magic, u32 sort order, u32 entry count, then each entry: u64 user,
// i32 score, u32 detail count, the details (i32 each), u32 name length, the name's bytes.
constexpr char k_board_magic[4] = {'K', 'R', 'B', '1'};
// Caps a stored user name's length, and sizes the buffer the local user name is read into.
constexpr std::uint32_t k_board_user_name_max = 128;

// Handle n names element n-1; names are only appended, so a handle keeps its board until the store
// closes.
std::vector<std::string> g_store_board_names; // board handle - 1, while the store is open
// The names of the users met on the boards read since the store opened, latest last; a name
// handed out stays valid until the store closes, so earlier ones are kept.
std::map<std::uint64_t, std::deque<std::string>> g_store_user_names;
// Entries handle n reads element n-1; downloads are only appended while the store is open.
std::vector<StoreDownload> g_store_downloads; // entries handle - 1, while the store is open

bool store_valid_board_name(const char* name)
{
    std::size_t length = std::strlen(name);
    // Allows 1 to 127 bytes, so the name and its terminator fit k_cchLeaderboardNameMax.
    return length > 0 && length < static_cast<std::size_t>(k_cchLeaderboardNameMax);
}

// Hex keeps every byte of a name, and its case, out of the host's way, and the longest name
// still fits a host file name.
std::string store_board_path(const std::string& name)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string path = store_folder() + "/boards/";
    // Each byte becomes two lowercase digits: "Ab" gives "4162". The longest name, 127 bytes,
    // gives 254 characters, under the host's 255.
    for (unsigned char c : name) {
        path += digits[c >> 4];
        path += digits[c & 0xF];
    }
    return path;
}

bool store_board_missing(const std::string& name)
{
    struct stat info {};
    // Only ENOENT counts as missing; any other stat failure counts as present, so the load then
    // tries to read the file and fails instead of starting an empty board.
    return stat(store_board_path(name).c_str(), &info) != 0 && errno == ENOENT;
}

// True when score `a` ranks above score `b` on a board of this order.
bool store_score_better(std::uint32_t sort, std::int32_t a, std::int32_t b)
{
    // Ascending ranks the lower score first: 10 beats 20 there, while 20 beats 10 on a descending
    // board.
    return sort == k_ELeaderboardSortMethodAscending ? a < b : a > b;
}

std::optional<StoreBoardEntry> store_board_read_entry(StoreReader& reader)
{
    StoreBoardEntry entry{};
    std::uint32_t detail_count = 0;
    std::uint32_t name_length = 0;
    // The detail count is checked before the resize, so a corrupt count cannot ask for a huge
    // allocation.
    if (!reader.Value(entry.user) || !reader.Value(entry.score) || !reader.Value(detail_count) ||
        detail_count > static_cast<std::uint32_t>(k_cLeaderboardDetailsMax)) {
        return std::nullopt;
    }
    entry.details.resize(detail_count);
    // At most 64 details, so this read is at most 256 bytes.
    if (!reader.Read(entry.details.data(), detail_count * sizeof(std::int32_t)) ||
        !reader.Value(name_length) || name_length > k_board_user_name_max) {
        return std::nullopt;
    }
    entry.name.resize(name_length);
    if (!reader.Read(entry.name.data(), name_length)) return std::nullopt;
    return entry;
}

std::optional<StoreBoard> store_board_parse(std::span<const std::uint8_t> bytes)
{
    StoreReader reader(bytes);
    char magic[sizeof k_board_magic];
    StoreBoard board;
    std::uint32_t count = 0;
    // Magic, sort order and entry count must all be present, and the sort must be ascending or
    // descending.
    if (!reader.Read(magic, sizeof magic) || std::memcmp(magic, k_board_magic, sizeof magic) != 0 ||
        !reader.Value(board.sort) || !reader.Value(count)) {
        return std::nullopt;
    }
    if (board.sort != k_ELeaderboardSortMethodAscending && board.sort != k_ELeaderboardSortMethodDescending) {
        return std::nullopt;
    }
    // The count is not capped, but every entry has to be read from the bytes, so an inflated count
    // fails once the data runs out.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::optional<StoreBoardEntry> entry = store_board_read_entry(reader);
        if (!entry) return std::nullopt;
        board.entries.push_back(std::move(*entry));
    }
    // Trailing bytes after the last entry make the file no board.
    if (!reader.AtEnd()) return std::nullopt;
    // Ranks are positions, so a file put together by other means still ranks by its order.
    std::stable_sort(board.entries.begin(), board.entries.end(),
                     [&](const StoreBoardEntry& a, const StoreBoardEntry& b) {
                         return store_score_better(board.sort, a.score, b.score);
                     });
    return board;
}

// A missing file is a board not made yet: ascending and empty. Nothing when the file cannot
// be read or is no board.
void store_remember_user_name(std::uint64_t user, const std::string& name)
{
    // A name is appended only when it differs from the latest one. Deque appends keep the earlier
    // strings in place, so texts already handed out stay valid.
    std::deque<std::string>& names = g_store_user_names[user];
    if (names.empty() || names.back() != name) names.push_back(name);
}

std::optional<StoreBoard> store_board_load(const std::string& name)
{
    if (store_board_missing(name)) return StoreBoard{};
    std::optional<std::vector<std::uint8_t>> bytes = store_read_whole(store_board_path(name));
    if (!bytes) return std::nullopt;
    std::optional<StoreBoard> board = store_board_parse(*bytes);
    // Every successful load records the names of all of the board's users.
    if (board) {
        for (const StoreBoardEntry& entry : board->entries)
            store_remember_user_name(entry.user, entry.name);
    }
    return board;
}

template <class T> void store_append(std::vector<std::uint8_t>& out, const T& value)
{
    // Appends T's raw bytes in host order; used only for fixed-size integers.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

bool store_board_save(const std::string& name, const StoreBoard& board)
{
    // Lays out the file exactly as store_board_parse reads it back: magic, sort, count, then the
    // entries.
    std::vector<std::uint8_t> out(std::begin(k_board_magic), std::end(k_board_magic));
    store_append(out, board.sort);
    store_append(out, static_cast<std::uint32_t>(board.entries.size()));
    for (const StoreBoardEntry& entry : board.entries) {
        store_append(out, entry.user);
        store_append(out, entry.score);
        store_append(out, static_cast<std::uint32_t>(entry.details.size()));
        for (std::int32_t detail : entry.details)
            store_append(out, detail);
        store_append(out, static_cast<std::uint32_t>(entry.name.size()));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
    }
    return store_write_whole(store_board_path(name), out.data(), out.size());
}

// Puts the user's entry in its place by score, after the entries of an equal score; with
// `keep_best` an earlier entry that is at least as good stays as it was.
StorePlacement store_board_put(StoreBoard& board, StoreBoardEntry entry, bool keep_best)
{
    std::vector<StoreBoardEntry>& entries = board.entries;
    // Starts as changed with both ranks 0; the ranks are filled in below.
    StorePlacement placement{true, 0, 0};
    auto old = std::find_if(entries.begin(), entries.end(),
                            [&](const StoreBoardEntry& other) { return other.user == entry.user; });
    if (old != entries.end()) {
        // The old position, 1-based, taken before the entry is erased.
        placement.previous_rank = static_cast<std::int32_t>(old - entries.begin() + 1);
        // A score equal to the old one is not better, so it is kept too. On an ascending board
        // holding 10 for this user, an upload of 10 or 12 leaves the entry and its rank as they
        // were.
        if (keep_best && !store_score_better(board.sort, entry.score, old->score)) {
            placement.changed = false;
            placement.rank = placement.previous_rank;
            return placement;
        }
        // The old entry goes first, so the new place is found among the other users' entries only.
        entries.erase(old);
    }
    // Finds the first entry the new score beats. Ascending [5, 8, 8, 12] with a new 8 stops at 12,
    // index 3, giving rank 4, after both equal scores.
    auto place = std::find_if(entries.begin(), entries.end(), [&](const StoreBoardEntry& other) {
        return store_score_better(board.sort, entry.score, other.score);
    });
    placement.rank = static_cast<std::int32_t>(place - entries.begin() + 1);
    entries.insert(place, std::move(entry));
    return placement;
}

// Board handles count from 1 in the order the boards are first found while the store is open.
SteamLeaderboard_t store_board_handle(const std::string& name)
{
    auto known = std::find(g_store_board_names.begin(), g_store_board_names.end(), name);
    // A new name goes at the end, so existing handles keep their boards.
    if (known == g_store_board_names.end()) known = g_store_board_names.insert(known, name);
    return static_cast<SteamLeaderboard_t>(known - g_store_board_names.begin() + 1);
}

const std::string* store_board_name(SteamLeaderboard_t board)
{
    // Handle 0 and handles past the names known since opening resolve to nothing; after
    // store_forget_boards every handle does.
    if (board == 0 || board > g_store_board_names.size()) return nullptr;
    return &g_store_board_names[board - 1];
}

std::string store_local_user_name()
{
    char name[k_board_user_name_max];
    DWORD size = sizeof name;
    // A failed lookup gives the empty name.
    return GetUserNameA(name, &size) ? std::string(name) : std::string();
}

// The positions a request asks for, best first. A local store knows no friends, so the
// user's friends are the user alone.
std::vector<std::size_t> store_requested_entries(const StoreBoard& board, ELeaderboardDataRequest request,
                                                 int range_start, int range_end)
{
    const std::int64_t count = static_cast<std::int64_t>(board.entries.size());
    // own_index is only used when the user has an entry on the board.
    const std::uint64_t user = store_local_user();
    auto own = std::find_if(board.entries.begin(), board.entries.end(),
                            [&](const StoreBoardEntry& entry) { return entry.user == user; });
    const std::int64_t own_index = own - board.entries.begin();
    std::int64_t first = 0;
    std::int64_t last = -1; // inclusive
    if (request == k_ELeaderboardDataRequestGlobal) {
        // A range_start below 1 clamps to the first rank. On four entries, Global 1..10 gives
        // positions 0..3, and a range_end below range_start gives none.
        first = std::max(range_start, 1) - 1;
        last = std::min<std::int64_t>(range_end, count) - 1;
    } else if (own != board.entries.end() && request == k_ELeaderboardDataRequestFriends) {
        // A user with no entry makes the Friends request empty, since last stays -1.
        first = last = own_index;
    } else if (own != board.entries.end() && range_end >= range_start) {
        // Around the user: the window keeps its size, shifted to stay on the board.
        const std::int64_t width = std::int64_t{range_end} - range_start;
        // User at index 5, range -2..2, seven entries: width 4, first 3, last min(7, 6) = 6, and
        // first moves back to 2, giving positions 2..6. When the board is shorter than the window,
        // the window covers the whole board.
        first = std::max<std::int64_t>(own_index + range_start, 0);
        last = std::min(first + width, count - 1);
        first = std::max<std::int64_t>(last - width, 0);
    }
    std::vector<std::size_t> positions;
    for (std::int64_t i = first; i <= last; ++i)
        positions.push_back(static_cast<std::size_t>(i));
    return positions;
}

} // namespace

SteamAPICall_t StoreUserStats::FindLeaderboard(const char* name)
{
    if (!store_is_open() || !name) return k_uAPICallInvalid;
    LeaderboardFindResult_t result{};
    // A forced failure still delivers a record, as an io failure that found no board.
    if (store_call_fails<LeaderboardFindResult_t>()) return store_finish_record(result, true);
    // A bad name is reported not found, but not as an io failure.
    if (!store_valid_board_name(name)) return store_finish_record(result, false);
    std::optional<StoreBoard> board = store_board_load(name);
    // An unreadable board file fails the call. A board without a file is saved empty first, so
    // every board that is found has a file.
    bool stored = board && (!store_board_missing(name) || store_board_save(name, *board));
    if (stored) {
        // The handle is assigned only when the board was found.
        result.m_hSteamLeaderboard = store_board_handle(name);
        result.m_bLeaderboardFound = 1;
    }
    return store_finish_record(result, !stored);
}

SteamAPICall_t StoreUserStats::UploadLeaderboardScore(SteamLeaderboard_t board,
                                                      ELeaderboardUploadScoreMethod method,
                                                      std::int32_t score, const std::int32_t* details,
                                                      int detail_count)
{
    const std::string* name = store_board_name(board);
    // Argument errors return the invalid handle and deliver no record, unlike load and save
    // failures below.
    if (!name || method != k_ELeaderboardUploadScoreMethodKeepBest || detail_count < 0 ||
        detail_count > k_cLeaderboardDetailsMax || (!details && detail_count > 0)) {
        return k_uAPICallInvalid;
    }
    LeaderboardScoreUploaded_t result{};
    result.m_hSteamLeaderboard = board;
    result.m_nScore = score;
    if (store_call_fails<LeaderboardScoreUploaded_t>()) return store_finish_record(result, true);
    if (std::optional<StoreBoard> loaded = store_board_load(*name)) {
        StoreBoardEntry entry{
            store_local_user(), score, {details, details + detail_count}, store_local_user_name()};
        StorePlacement placement = store_board_put(*loaded, std::move(entry), true);
        // An unchanged entry skips the write. A failed write, or a failed load, leaves m_bSuccess
        // 0 without reporting an io failure.
        if (!placement.changed || store_board_save(*name, *loaded)) {
            result.m_bSuccess = 1;
            result.m_bScoreChanged = placement.changed;
            result.m_nGlobalRankNew = placement.rank;
            result.m_nGlobalRankPrevious = placement.previous_rank;
        }
    }
    return store_finish_record(result, false);
}

SteamAPICall_t StoreUserStats::DownloadLeaderboardEntries(SteamLeaderboard_t board,
                                                          ELeaderboardDataRequest request, int range_start,
                                                          int range_end)
{
    const std::string* name = store_board_name(board);
    if (!name || request < k_ELeaderboardDataRequestGlobal || request > k_ELeaderboardDataRequestFriends) {
        return k_uAPICallInvalid;
    }
    LeaderboardScoresDownloaded_t result{};
    result.m_hSteamLeaderboard = board;
    std::optional<StoreBoard> loaded = store_board_load(*name);
    // The board is loaded before the forced-failure check, and an unreadable file reports an io
    // failure.
    if (!loaded || store_call_fails<LeaderboardScoresDownloaded_t>())
        return store_finish_record(result, true);
    StoreDownload download;
    for (std::size_t position : store_requested_entries(*loaded, request, range_start, range_end)) {
        const StoreBoardEntry& entry = loaded->entries[position];
        // The global rank is the position + 1; the local store has no attached content, so the
        // content handle is always invalid.
        LeaderboardEntry_t record{CSteamID(entry.user), static_cast<std::int32_t>(position + 1), entry.score,
                                  static_cast<std::int32_t>(entry.details.size()), k_UGCHandleInvalid};
        download.push_back({record, entry.details});
    }
    result.m_cEntryCount = static_cast<std::int32_t>(download.size());
    g_store_downloads.push_back(std::move(download));
    // The new handle is the vector's size after the append, which is its index + 1.
    result.m_hSteamLeaderboardEntries = g_store_downloads.size();
    return store_finish_record(result, false);
}

int StoreUserStats::GetLeaderboardEntryCount(SteamLeaderboard_t board)
{
    const std::string* name = store_board_name(board);
    // Reads the file each time, so it counts entries written since any download; an unreadable
    // file counts 0.
    std::optional<StoreBoard> loaded = name ? store_board_load(*name) : std::nullopt;
    return loaded ? static_cast<int>(loaded->entries.size()) : 0;
}

bool StoreUserStats::GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index,
                                                   LeaderboardEntry_t* entry, std::int32_t* details,
                                                   int details_max)
{
    if (entries == 0 || entries > g_store_downloads.size() || !entry) return false;
    const StoreDownload& download = g_store_downloads[entries - 1];
    if (index < 0 || static_cast<std::size_t>(index) >= download.size()) return false;
    const StoreDownloadedEntry& chosen = download[static_cast<std::size_t>(index)];
    *entry = chosen.entry;
    if (details) {
        // Copies at most details_max details, none when it is negative; m_cDetails still gives the
        // entry's full count.
        std::size_t wanted = static_cast<std::size_t>(std::max(details_max, 0));
        std::copy_n(chosen.details.begin(), std::min(wanted, chosen.details.size()), details);
    }
    return true;
}

void store_forget_boards()
{
    // After this every board and entries handle resolves to nothing, and the name texts
    // store_user_name handed out are freed.
    g_store_board_names.clear();
    g_store_downloads.clear();
    g_store_user_names.clear();
}

const char* store_user_name(std::uint64_t user)
{
    // The local user's current name is recorded first, so it is the one returned. Other users are
    // known only from boards loaded since opening; anyone else reads "[unknown]".
    if (user == store_local_user()) store_remember_user_name(user, store_local_user_name());
    auto known = g_store_user_names.find(user);
    return known == g_store_user_names.end() ? "[unknown]" : known->second.back().c_str();
}

bool seam_put_leaderboard_entry(const char* board, std::uint64_t user, std::int32_t score,
                                std::span<const std::int32_t> details)
{
    if (!store_is_open() || !board || !store_valid_board_name(board) ||
        details.size() > static_cast<std::size_t>(k_cLeaderboardDetailsMax)) {
        return false;
    }
    std::optional<StoreBoard> loaded = store_board_load(board);
    if (!loaded) return false;
    // Puts the entry for any user without keep_best and with an empty name, creating the board
    // file when it is missing; the board gets no handle from this.
    store_board_put(*loaded, {user, score, {details.begin(), details.end()}, {}}, false);
    return store_board_save(board, *loaded);
}
