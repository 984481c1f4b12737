/*
 * Wraps the store's leaderboard calls in one object held by g_leaderboards. Each request sets
 * m_operation and m_status, then binds the store's call handle to a member handler. That handler
 * runs during a later callback dispatch and writes a board handle, the upload outcome or the
 * downloaded rows into the public fields the browser reads. A board lookup has to finish before
 * uploading or downloading, because those calls return false while the board's handle is 0. The
 * free functions build the board names and tie the object's lifetime to the store's.
 */
#include "game/g_leaderboards.h"

#include "core/text.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"

#include <algorithm>
#include <cstdio>

// The only instance; game_create_leaderboards and game_destroy_leaderboards are the only code here
// that set or drop it.
std::unique_ptr<CSteamLeaderboards> g_leaderboards;

namespace {

// The object outlives a store that was shut down early; its calls then bind nothing.
SteamAPICall_t leaderboards_find(const char* name)
{
    ISteamUserStats* stats = SteamUserStats();
    return stats ? stats->FindLeaderboard(name) : k_uAPICallInvalid;
}

} // namespace

CSteamLeaderboards::CSteamLeaderboards()
{
    // Rows start as "UNKNOWN" with no user, so the browser has something to show before any
    // download.
    ResetEntries();
}

void CSteamLeaderboards::FindStageBoard(const char* name)
{
    // Clearing the handle makes UploadStageScore and DownloadEntries return false until
    // OnStageBoardFound stores the new one. Clearing m_rows_ready marks the old rows as stale.
    m_operation = LEADERBOARD_OP_FINDING;
    m_status = LEADERBOARD_STATUS_OK;
    m_rows_ready = 0;
    m_stage_board = 0;
    m_downloaded_count = 0;
    // Only the first page's entries and details are cleared here; the rest keep their values until
    // ResetEntries runs in the next download.
    for (int i = 0; i < LEADERBOARD_PAGE_ROWS; ++i) {
        m_entries[i].m_nScore = 0;
        m_details[i] = 0;
    }
    m_find_stage.Set(leaderboards_find(name), this, &CSteamLeaderboards::OnStageBoardFound);
}

void CSteamLeaderboards::FindBossRushBoard(const char* name)
{
    m_operation = LEADERBOARD_OP_FINDING;
    m_status = LEADERBOARD_STATUS_OK;
    m_rows_ready = 0;
    // Only the boss-rush handle is cleared; the stage board and its rows stay as they were.
    m_boss_rush_board = 0;
    m_find_boss_rush.Set(leaderboards_find(name), this, &CSteamLeaderboards::OnBossRushBoardFound);
}

bool CSteamLeaderboards::UploadStageScore(std::int32_t score, std::int32_t detail)
{
    return Upload(m_stage_board, m_upload_stage, score, detail);
}

bool CSteamLeaderboards::UploadBossRushScore(std::int32_t score, std::int32_t detail)
{
    return Upload(m_boss_rush_board, m_upload_boss_rush, score, detail);
}

bool CSteamLeaderboards::Upload(SteamLeaderboard_t board, UploadBinding& binding, std::int32_t score,
                                std::int32_t detail)
{
    // A board that was not found stays reported until the next lookup.
    if (m_status != LEADERBOARD_STATUS_NOT_FOUND) m_status = LEADERBOARD_STATUS_OK;
    // The operation is set before the checks, so it reads as uploading even when nothing is sent.
    m_operation = LEADERBOARD_OP_UPLOADING;
    ISteamUserStats* stats = SteamUserStats();
    if (board == 0 || !stats) return false;
    // The single detail word is passed as a one-element array; the answer arrives in
    // OnScoreUploaded.
    binding.Set(
        stats->UploadLeaderboardScore(board, k_ELeaderboardUploadScoreMethodKeepBest, score, &detail, 1),
        this, &CSteamLeaderboards::OnScoreUploaded);
    return true;
}

bool CSteamLeaderboards::DownloadEntries(ELeaderboardDataRequest kind, std::int32_t first_rank)
{
    if (m_status != LEADERBOARD_STATUS_NOT_FOUND) m_status = LEADERBOARD_STATUS_OK;
    m_rows_ready = 0;
    ISteamUserStats* stats = SteamUserStats();
    if (m_stage_board == 0 || !stats) return false;
    // For an around-user request the range 0..0 means the user's own entry alone. Any other kind
    // asks for absolute ranks, for example first_rank 31 gives the range 31 to 46.
    bool own_entry = kind == k_ELeaderboardDataRequestGlobalAroundUser;
    int range_start = own_entry ? 0 : first_rank;
    int range_end = own_entry ? 0 : first_rank + LEADERBOARD_PAGE_ROWS;
    // The rows are reset only when the answer arrives; m_rows_ready stays 0 until then.
    m_download.Set(stats->DownloadLeaderboardEntries(m_stage_board, kind, range_start, range_end), this,
                   &CSteamLeaderboards::OnEntriesDownloaded);
    return true;
}

void CSteamLeaderboards::ResetEntries()
{
    // A zero account id in the invalid universe marks a row with no user.
    const std::uint64_t nobody =
        CSteamID(0, 0, k_EUniverseInvalid, k_EAccountTypeAnonGameServer).ConvertToUint64();
    for (LeaderboardRow& row : m_rows) {
        row.user_id = nobody;
        sys_copy_string(row.name, "UNKNOWN", sizeof row.name);
        row.global_rank = 0;
        row.score = 0;
        row.detail = 0;
    }
}

void CSteamLeaderboards::OnStageBoardFound(LeaderboardFindResult_t* result, bool io_failure)
{
    TakeBoard(m_stage_board, *result, io_failure);
}

void CSteamLeaderboards::OnBossRushBoardFound(LeaderboardFindResult_t* result, bool io_failure)
{
    TakeBoard(m_boss_rush_board, *result, io_failure);
}

void CSteamLeaderboards::TakeBoard(SteamLeaderboard_t& board, const LeaderboardFindResult_t& result,
                                   bool io_failure)
{
    // On failure the handle keeps its value, which after Find*Board is 0. NOT_FOUND then survives
    // uploads and downloads until the next lookup resets the status.
    if (io_failure || !result.m_bLeaderboardFound) {
        m_status = LEADERBOARD_STATUS_NOT_FOUND;
        return;
    }
    board = result.m_hSteamLeaderboard;
}

void CSteamLeaderboards::OnScoreUploaded(LeaderboardScoreUploaded_t* result, bool io_failure)
{
    // A failed upload still ends the operation as NO_NEW_BEST, so a wait on m_operation ends
    // either way; m_status tells the two cases apart.
    if (io_failure || !result->m_bSuccess) {
        m_status = LEADERBOARD_STATUS_UPLOAD_FAILED;
        m_operation = LEADERBOARD_OP_NO_NEW_BEST;
        return;
    }
    m_operation = result->m_bScoreChanged ? LEADERBOARD_OP_NEW_BEST : LEADERBOARD_OP_NO_NEW_BEST;
}

void CSteamLeaderboards::OnEntriesDownloaded(LeaderboardScoresDownloaded_t* result, bool io_failure)
{
    // A late answer for a board handle that has since been replaced is dropped, so its rows never
    // overwrite the current ones.
    if (result->m_hSteamLeaderboard != m_stage_board) return;
    ISteamUserStats* stats = SteamUserStats();
    if (io_failure || !stats) {
        m_status = LEADERBOARD_STATUS_DOWNLOAD_FAILED;
        return;
    }
    // A friends download can hold more entries than there are rows.
    m_downloaded_count = std::clamp(result->m_cEntryCount, 0, LEADERBOARD_ROW_COUNT);
    // This counts the whole board, not just the entries downloaded.
    m_total_entries = stats->GetLeaderboardEntryCount(m_stage_board);
    // Resetting before filling leaves every row past the new count, and every row whose fetch
    // fails, reading as empty.
    ResetEntries();
    for (int i = 0; i < m_downloaded_count; ++i) {
        // A failed fetch keeps its place in m_downloaded_count, so that row shows as "UNKNOWN".
        if (!stats->GetDownloadedLeaderboardEntry(result->m_hSteamLeaderboardEntries, i, &m_entries[i],
                                                  &m_details[i], 1)) {
            continue;
        }
        LeaderboardRow& row = m_rows[i];
        row.user_id = m_entries[i].m_steamIDUser.ConvertToUint64();
        row.global_rank = m_entries[i].m_nGlobalRank;
        row.score = m_entries[i].m_nScore;
        row.detail = m_details[i];
    }
    // The new users' names have to be filled again. m_rows_ready is set last, after every row is
    // written.
    m_names_filled = 0;
    m_rows_ready = 1;
}

void leaderboard_time_attack_name(std::int32_t level, const char* boss, std::span<char> out)
{
    // snprintf cuts the name to out.size() bytes and ends it with a terminator when the size is
    // not 0.
    std::snprintf(out.data(), out.size(), "%s - %s - %s", "Time Attack", scene_difficulty_name(level), boss);
}

void leaderboard_boss_rush_name(std::int32_t level, std::span<char> out)
{
    std::snprintf(out.data(), out.size(), "%s - %s", "Boss Rush", scene_difficulty_name(level));
}

void leaderboard_story_name(std::span<char> out)
{
    // The flags are tested in this order, so Very Easy wins when several are set; with none set
    // the name comes from the GF_DIFFICULTY value.
    const char* name = play_flag(GF_VERY_EASY) ? "Very Easy"
                       : play_flag(GF_EASY)    ? "Easy"
                       : play_flag(GF_INFERNO) ? "Inferno"
                                               : scene_difficulty_name(play_flag(GF_DIFFICULTY));
    std::snprintf(out.data(), out.size(), "%s - %s", "Story Mode", name);
}

CSteamLeaderboards* game_create_leaderboards()
{
    // Without the stats interface no object is kept, and the null pointer tells callers to skip
    // all board work.
    if (!SteamUserStats()) {
        g_leaderboards.reset();
        return nullptr;
    }
    g_leaderboards = std::make_unique<CSteamLeaderboards>();
    return g_leaderboards.get();
}

void game_destroy_leaderboards()
{
    g_leaderboards.reset();
}
