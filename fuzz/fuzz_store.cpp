// The store's own files as the store reads them when it opens: the bytes are its "stats" file,
// its "achievements" file and the board file of the stage board, in that order, each ended by
// the separator (the last part runs to the end). The store opens, the game asks for the stats,
// counts its achievements and stores them, looks the stage board up, downloads a page and the
// rows around the user, uploads a clear time and downloads again, all answered through the
// callback dispatch. A corrupt file never stops the game: the store opens, unreadable lines are
// skipped, an unreadable board is not found. What the game read must read the same after the
// store has written it back and opened again. The browser names the downloaded rows from the store
// and lays its lines out over them in every display mode and page: a name never leaves its row
// or holds a byte the font would read as an escape or cannot draw.
#include "fuzz_common.h"
#include "game/g_achievements.h"
#include "game/g_leaderboards.h"
#include "lib/archive_writer.h"
#include "lib/store_writer.h"
#include "object/wnd/go_wndzzz_local.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view k_separator = "\n#####\n";
constexpr const char* k_stage_board = "Time Attack - Normal - Brisanne";

// The next part of the bytes, up to the separator or the end; the bytes then start behind it.
FuzzBytes next_part(FuzzBytes& bytes, bool last)
{
    const auto* separator = reinterpret_cast<const std::uint8_t*>(k_separator.data());
    const auto end = last
                         ? bytes.end()
                         : std::search(bytes.begin(), bytes.end(), separator, separator + k_separator.size());
    const FuzzBytes part(bytes.begin(), end);
    bytes = end == bytes.end() ? FuzzBytes() : FuzzBytes(end + k_separator.size(), bytes.end());
    return part;
}

void write_store(const std::filesystem::path& folder, FuzzBytes bytes)
{
    const FuzzBytes stats = next_part(bytes, false);
    const FuzzBytes achievements = next_part(bytes, false);
    if (!tools_write_file(folder / "stats", stats) ||
        !tools_write_file(folder / "achievements", achievements) ||
        !tools_write_file(folder / "boards" / store_board_file_name(k_stage_board), next_part(bytes, true)))
        std::abort();
}

// The game's stats and achievements as the store holds them.
std::vector<std::int32_t> game_values()
{
    ISteamUserStats& stats = *SteamUserStats();
    std::vector<std::int32_t> values;
    for (int i = 0; i < ACHV_COUNT; ++i) {
        const std::string name = achv_name(i);
        bool achieved = false;
        std::int32_t stat = 0, tracking = 0;
        stats.GetAchievement(name.c_str(), &achieved);
        stats.GetStat((name + " Stat").c_str(), &stat);
        stats.GetStat((name + " Tracking").c_str(), &tracking);
        values.insert(values.end(), {achieved, stat, tracking});
    }
    return values;
}

void open_store(const std::filesystem::path& folder)
{
    seam_set_store_folder(folder.string());
    if (!SteamAPI_Init() || !SteamUserStats()->RequestCurrentStats()) std::abort();
    SteamAPI_RunCallbacks();
}

// Downloaded rows stay within the rows, ranked from 1, each name terminated.
void check_rows(const CSteamLeaderboards& boards)
{
    if (boards.m_downloaded_count < 0 || boards.m_downloaded_count > LEADERBOARD_ROW_COUNT) std::abort();
    for (const LeaderboardRow& row : boards.m_rows)
        if (row.global_rank < 0 || !std::memchr(row.name, 0, sizeof row.name)) std::abort();
}

void check_names(const CSteamLeaderboards& boards)
{
    for (const LeaderboardRow& row : boards.m_rows)
        for (const char* c = row.name; *c != '\0'; ++c)
            if (*c < 0x20 || *c > 0x7E || *c == '#') std::abort();
}

// The browser's lines of every page of each display mode over the rows downloaded last.
void browse(CSteamLeaderboards& boards)
{
    lboard_fill_names(boards);
    check_rows(boards);
    check_names(boards);
    GoWndZzz window;
    window.mode = WNDZZZ_MODE_BROWSER;
    window.download_requested = 1;
    LboardLines lines;
    for (window.display_mode = 0; window.display_mode < 3; ++window.display_mode) {
        const std::int32_t pages = lboard_page_count(window);
        for (window.page = 0; window.page < std::min(pages, 25); ++window.page) {
            lboard_build_lines(&window, 1.0f, lines);
            if (lines.count < 1 || lines.count > LboardLines::k_capacity) std::abort();
        }
    }
}

void use_boards(CSteamLeaderboards& boards)
{
    boards.FindStageBoard(k_stage_board);
    SteamAPI_RunCallbacks();
    if (boards.DownloadEntries(k_ELeaderboardDataRequestGlobal, 1)) SteamAPI_RunCallbacks();
    check_rows(boards);
    browse(boards);
    if (boards.DownloadEntries(k_ELeaderboardDataRequestGlobalAroundUser, 0)) SteamAPI_RunCallbacks();
    check_rows(boards);
    browse(boards);
    if (boards.UploadStageScore(61'234, 2)) SteamAPI_RunCallbacks();
    if (boards.DownloadEntries(k_ELeaderboardDataRequestGlobal, 1)) SteamAPI_RunCallbacks();
    check_rows(boards);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = fuzz_fresh_folder() / "store";
    write_store(folder, FuzzBytes(data, size));
    open_store(folder);
    achv_recount(false);
    const std::vector<std::int32_t> counted = game_values();
    if (CSteamLeaderboards* boards = game_create_leaderboards()) use_boards(*boards);
    game_destroy_leaderboards();
    SteamAPI_Shutdown();

    open_store(folder);
    if (game_values() != counted) std::abort();
    SteamAPI_Shutdown();
    seam_set_store_folder("");
    return 0;
}
