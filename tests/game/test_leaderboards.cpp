/*
 * Tests the leaderboard object against API seams that keep each board as a file under a temporary
 * store folder. Each fixture test points the seams at its own folder, starts the API and makes a
 * fresh CSteamLeaderboards; teardown undoes these in reverse. Lookups, uploads and downloads only
 * queue a request. Their results reach the object when SteamAPI_RunCallbacks dispatches, so the
 * helpers pair each call with one dispatch. The tests read status, operation, rows and counts
 * after dispatches, and use held, scripted or forced-failing results and spoiled board files; the
 * name builders are tested on their own.
 */
#include "game/g_leaderboards.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "lib/store_writer.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_delivery.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Instance 0, so never the local user (instance 1).
constexpr std::uint64_t k_other_user = 0x0110000000000000ull;

class Leaderboards : public ::testing::Test {
protected:
    // The store folder is set before the API starts, so every board a test makes lands in this
    // test's temporary folder and goes with m_temp.
    void SetUp() override
    {
        seam_set_store_folder(m_temp.host("store"));
        ASSERT_TRUE(SteamAPI_Init());
        m_boards = std::make_unique<CSteamLeaderboards>();
    }
    void TearDown() override
    {
        // The object is dropped while the API is still up. The store folder is then cleared so a
        // later test starts from nothing.
        m_boards.reset();
        SteamAPI_Shutdown();
        seam_set_store_folder("");
    }

    void FindStage(const char* name)
    {
        // One dispatch follows the lookup, so its result has been delivered on return unless the
        // seams are holding results.
        m_boards->FindStageBoard(name);
        SteamAPI_RunCallbacks();
    }
    // Other users' times on a board, user i with detail word 100 + i.
    void PutOthers(const char* board, const std::vector<std::int32_t>& scores)
    {
        // User i gets id k_other_user + i + 1 and detail 100 + i. For example, {1000, 2000} gives
        // user +1 at 1000 with detail 100 and user +2 at 2000 with detail 101.
        for (std::size_t i = 0; i < scores.size(); ++i) {
            const std::array<std::int32_t, 1> detail{static_cast<std::int32_t>(100 + i)};
            ASSERT_TRUE(seam_put_leaderboard_entry(board, k_other_user + i + 1, scores[i], detail));
        }
    }
    // A board file of `count` other players, player i with time (i + 1) x 100 and detail 100 + i.
    void WriteBoard(const char* board, int count)
    {
        // The file is written straight into the store, not uploaded, so any number of rows can be
        // laid down. Count 3 gives times 100, 200, 300 and details 100, 101, 102. The row at rank
        // r therefore holds score r × 100 and detail 99 + r.
        StoreBoardImage image{board, false, {}};
        for (int i = 0; i < count; ++i)
            image.rows.push_back(
                {store_other_user(static_cast<std::uint32_t>(i + 1)), (i + 1) * 100, {100 + i}, ""});
        ASSERT_TRUE(store_write_board(m_temp.path() / "store", image));
    }
    void ExpectRanks(int count, int first_rank)
    {
        // Relies on WriteBoard's layout: with first_rank 16, row 0 must be rank 16 with score 1600
        // and detail 115. Every row past `count` must then be back to the empty row.
        ASSERT_EQ(m_boards->m_downloaded_count, count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const LeaderboardRow& row = m_boards->m_rows[i];
            ASSERT_EQ(row.global_rank, first_rank + i);
            ASSERT_EQ(row.score, row.global_rank * 100);
            ASSERT_EQ(row.detail, 99 + row.global_rank);
        }
        ExpectRowsUnknownFrom(count);
    }
    void Upload(std::int32_t score, std::int32_t detail = 0)
    {
        // The call must be accepted (a handle is known) before the single dispatch delivers its
        // result.
        ASSERT_TRUE(m_boards->UploadStageScore(score, detail));
        SteamAPI_RunCallbacks();
    }
    void Download(ELeaderboardDataRequest kind, std::int32_t first)
    {
        ASSERT_TRUE(m_boards->DownloadEntries(kind, first));
        SteamAPI_RunCallbacks();
    }
    // Every board file of the store becomes bytes no board has.
    void SpoilBoardFiles()
    {
        // After this, any read of an existing board fails. The next lookup, upload or download of
        // it reports its own failure status.
        for (const std::string& name : folder_names(m_temp.path() / "store/boards"))
            write_host_file(m_temp.path() / "store/boards" / name, "not a board");
    }
    void ExpectRowsUnknownFrom(int first)
    {
        const std::uint64_t nobody = 0x0040000000000000ull; // account type 4, all else 0
        // Every row from `first` up to LEADERBOARD_ROW_COUNT must match the reset row: that id,
        // name "UNKNOWN", and zero rank, score and detail.
        for (int i = first; i < LEADERBOARD_ROW_COUNT; ++i) {
            SCOPED_TRACE(i);
            const LeaderboardRow& row = m_boards->m_rows[i];
            ASSERT_EQ(row.user_id, nobody);
            ASSERT_STREQ(row.name, "UNKNOWN");
            ASSERT_EQ(row.global_rank, 0);
            ASSERT_EQ(row.score, 0);
            ASSERT_EQ(row.detail, 0);
        }
    }

    // Owns the folder the store lives in for this test; it outlives m_boards since members are
    // destroyed in reverse order.
    TempFolder m_temp;
    std::unique_ptr<CSteamLeaderboards> m_boards;
};

// Checks universe (top 8 bits), account type (bits 52 to 55) and instance (bits 32 to 51).
// k_other_user's instance is 0, so no id PutOthers makes passes.
bool is_local_user(std::uint64_t id)
{
    return id >> 56 == k_EUniversePublic && (id >> 52 & 0xF) == k_EAccountTypeIndividual &&
           (id >> 32 & 0xFFFFF) == k_unSteamUserDesktopInstance;
}

TEST_F(Leaderboards, StartsIdleAndResetEmptiesEveryRow)
{
    // A fresh object is idle with status OK, no rows ready and every row empty.
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_OK);
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_NONE);
    EXPECT_EQ(m_boards->m_rows_ready, 0);
    ExpectRowsUnknownFrom(0);

    FindStage("Story Mode - Normal");
    Upload(61000, 5);
    Download(k_ELeaderboardDataRequestGlobal, 1);
    ASSERT_EQ(m_boards->m_rows[0].score, 61000);
    // ResetEntries empties every row even right after a download filled row 0.
    m_boards->ResetEntries();
    ExpectRowsUnknownFrom(0);
}

TEST_F(Leaderboards, LookupMakesAnUnknownBoardAndAnswersOnlyThroughTheDispatch)
{
    // Before any dispatch, the operation reads FINDING and the board's file already exists, yet
    // uploads are refused for want of a handle.
    m_boards->FindStageBoard("Time Attack - Hard - Gorgon");
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_FINDING);
    EXPECT_EQ(folder_names(m_temp.path() / "store/boards").size(), 1u);
    EXPECT_FALSE(m_boards->UploadStageScore(30000, 0)); // no handle before the dispatch

    SteamAPI_RunCallbacks();
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_OK);
    // The first upload on a new board is accepted and reads UPLOADING until its dispatch, which
    // reports a new best.
    ASSERT_TRUE(m_boards->UploadStageScore(30000, 0));
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_UPLOADING);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_NEW_BEST);
}

TEST_F(Leaderboards, UploadKeepsTheBestTime)
{
    struct Step {
        std::int32_t score;
        LeaderboardOperation operation;
    };
    // Lower times win. 60000 after 50000 is slower, and an equal 50000 is not a new best either.
    // The download shows one row at 40000, so a user keeps a single entry with its best time.
    const Step steps[] = {
        {50000, LEADERBOARD_OP_NEW_BEST},
        {60000, LEADERBOARD_OP_NO_NEW_BEST}, // slower
        {50000, LEADERBOARD_OP_NO_NEW_BEST}, // only as fast
        {40000, LEADERBOARD_OP_NEW_BEST},
    };
    FindStage("Time Attack - Normal - Gorgon");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.score);
        Upload(step.score);
        EXPECT_EQ(m_boards->m_operation, step.operation);
        EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_OK);
    }
    Download(k_ELeaderboardDataRequestGlobal, 1);
    ASSERT_EQ(m_boards->m_downloaded_count, 1);
    EXPECT_EQ(m_boards->m_rows[0].score, 40000);
    EXPECT_EQ(m_boards->m_rows[0].global_rank, 1);
}

TEST_F(Leaderboards, DownloadFillsRowsWithRanksScoresAndDetails)
{
    const char* board = "Time Attack - Nightmare - Gorgon";
    std::vector<std::int32_t> others;
    // Twenty others at 1000 to 20000. The user's 4500 falls between 4000 and 5000, so it takes
    // rank 5 (index 4) of 21 entries.
    for (int i = 1; i <= 20; ++i)
        others.push_back(i * 1000);
    PutOthers(board, others);
    FindStage(board);
    Upload(4500, 7);

    Download(k_ELeaderboardDataRequestGlobal, 1);
    EXPECT_EQ(m_boards->m_rows_ready, 1);
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_OK);
    EXPECT_EQ(m_boards->m_total_entries, 21);
    // A page holds 16 rows even though the board has 21 entries.
    ASSERT_EQ(m_boards->m_downloaded_count, 16); // ranks 1 to 16
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const LeaderboardRow& row = m_boards->m_rows[i];
        EXPECT_EQ(row.global_rank, i + 1);
        EXPECT_STREQ(row.name, "UNKNOWN");
        if (i == 4) {
            EXPECT_TRUE(is_local_user(row.user_id));
            EXPECT_EQ(row.score, 4500);
            EXPECT_EQ(row.detail, 7);
        } else {
            // Rows before index 4 are others 0 to 3. Later rows shift down by one; for example,
            // index 10 (rank 11) is other 9 with score 10000 and detail 109.
            int other = i < 4 ? i : i - 1;
            EXPECT_EQ(row.user_id, k_other_user + other + 1);
            EXPECT_EQ(row.score, (other + 1) * 1000);
            EXPECT_EQ(row.detail, 100 + other);
        }
        // The raw entries and the detail array must agree with the row built from them.
        EXPECT_EQ(m_boards->m_entries[i].m_nScore, row.score);
        EXPECT_EQ(m_boards->m_details[i], row.detail);
    }
    ExpectRowsUnknownFrom(16);

    // A shorter page leaves every row after it empty.
    Download(k_ELeaderboardDataRequestGlobal, 17);
    // Asking from rank 17 on 21 entries gives ranks 17 to 21, five rows.
    ASSERT_EQ(m_boards->m_downloaded_count, 5);
    EXPECT_EQ(m_boards->m_rows[0].global_rank, 17);
    EXPECT_EQ(m_boards->m_rows[4].global_rank, 21);
    ExpectRowsUnknownFrom(5);

    // Around the user and friends: the user's own entry.
    for (ELeaderboardDataRequest kind :
         {k_ELeaderboardDataRequestGlobalAroundUser, k_ELeaderboardDataRequestFriends}) {
        SCOPED_TRACE(kind);
        Download(kind, 1);
        // Both kinds return only the user's own row, which keeps its global rank 5.
        ASSERT_EQ(m_boards->m_downloaded_count, 1);
        EXPECT_TRUE(is_local_user(m_boards->m_rows[0].user_id));
        EXPECT_EQ(m_boards->m_rows[0].global_rank, 5);
        ExpectRowsUnknownFrom(1);
    }
}

TEST_F(Leaderboards, FailedLookupSetsStatusOneAndStopsUploadsAndDownloads)
{
    // A name k_cchLeaderboardNameMax characters long makes the lookup fail. Uploads and downloads
    // are then refused and leave the status at NOT_FOUND.
    const std::string too_long(k_cchLeaderboardNameMax, 'n');
    FindStage(too_long.c_str());
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_NOT_FOUND);
    EXPECT_FALSE(m_boards->UploadStageScore(1000, 0));
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_NOT_FOUND);
    EXPECT_FALSE(m_boards->DownloadEntries(k_ELeaderboardDataRequestGlobal, 1));
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_NOT_FOUND);

    m_boards->FindBossRushBoard(too_long.c_str());
    // A lookup puts the status back to OK when it is made; the failure only arrives with the
    // dispatch.
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_OK); // a new lookup starts clean
    SteamAPI_RunCallbacks();
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_NOT_FOUND);
    EXPECT_FALSE(m_boards->UploadBossRushScore(1000, 0));

    // A board file the store cannot read fails the lookup too.
    FindStage("Boss Rush - Hard");
    ASSERT_EQ(m_boards->m_status, LEADERBOARD_STATUS_OK);
    SpoilBoardFiles();
    // A fresh object's lookup must read the spoiled file, which fails it the same way an overlong
    // name does.
    CSteamLeaderboards fresh;
    fresh.FindStageBoard("Boss Rush - Hard");
    SteamAPI_RunCallbacks();
    EXPECT_EQ(fresh.m_status, LEADERBOARD_STATUS_NOT_FOUND);
    EXPECT_FALSE(fresh.UploadStageScore(1000, 0));
}

TEST_F(Leaderboards, UploadAndDownloadNeedABoardHandle)
{
    // Without a handle, the upload returns false but still leaves the operation at UPLOADING and
    // the status at OK.
    EXPECT_FALSE(m_boards->UploadStageScore(1000, 0));
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_UPLOADING);
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_OK);
    EXPECT_FALSE(m_boards->UploadBossRushScore(1000, 0));
    EXPECT_FALSE(m_boards->DownloadEntries(k_ELeaderboardDataRequestGlobal, 1));

    // The stage lookup gives the stage board a handle, and only that one.
    FindStage("Story Mode - Easy"); // the stage board alone gives the boss rush no handle
    EXPECT_FALSE(m_boards->UploadBossRushScore(1000, 0));
    EXPECT_TRUE(m_boards->UploadStageScore(1000, 0));
}

TEST_F(Leaderboards, FailedUploadAndDownloadSetTheirStatusAndKeepTheRows)
{
    FindStage("Time Attack - Hard - Wyrm");
    Upload(12000, 3);
    Download(k_ELeaderboardDataRequestGlobal, 1);
    ASSERT_EQ(m_boards->m_rows[0].score, 12000);
    // The earlier upload and download succeeded, so the rows hold 12000 and detail 3 before the
    // board is spoiled.
    SpoilBoardFiles();

    Upload(11000);
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_UPLOAD_FAILED);
    // A failed upload reports no new best, even though 11000 beats 12000.
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_NO_NEW_BEST);

    Download(k_ELeaderboardDataRequestGlobal, 1);
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_DOWNLOAD_FAILED);
    EXPECT_EQ(m_boards->m_rows_ready, 0);
    EXPECT_EQ(m_boards->m_downloaded_count, 1);
    EXPECT_EQ(m_boards->m_rows[0].score, 12000);
    EXPECT_EQ(m_boards->m_rows[0].detail, 3);
}

TEST_F(Leaderboards, NewStageLookupForgetsTheDownloadAndIgnoresTheOldBoardsResult)
{
    PutOthers("Time Attack - Normal - Wyrm", {1000, 2000, 3000});
    FindStage("Time Attack - Normal - Wyrm");
    Download(k_ELeaderboardDataRequestGlobal, 1);
    ASSERT_EQ(m_boards->m_downloaded_count, 3);

    // A download is left pending. A new stage lookup then clears the count, the ready flag and
    // every page entry, and drops the stage handle.
    ASSERT_TRUE(m_boards->DownloadEntries(k_ELeaderboardDataRequestGlobal, 1)); // still waiting...
    m_boards->FindStageBoard("Time Attack - Normal - Gorgon");                  // ...when the scene changes
    EXPECT_EQ(m_boards->m_downloaded_count, 0);
    EXPECT_EQ(m_boards->m_rows_ready, 0);
    for (int i = 0; i < LEADERBOARD_PAGE_ROWS; ++i)
        EXPECT_EQ(m_boards->m_entries[i].m_nScore, 0);
    EXPECT_FALSE(m_boards->UploadStageScore(1000, 0));

    SteamAPI_RunCallbacks();
    EXPECT_EQ(m_boards->m_rows_ready, 0);
    EXPECT_EQ(m_boards->m_downloaded_count, 0);
    // The old download's result is dropped at dispatch, so m_rows keep the old board's values
    // while the count stays 0.
    EXPECT_EQ(m_boards->m_rows[2].score, 3000); // the old board's rows stay untouched
    EXPECT_TRUE(m_boards->UploadStageScore(1000, 0));
}

TEST_F(Leaderboards, ANewLookupDropsTheOneStillWaiting)
{
    const std::string too_long(k_cchLeaderboardNameMax, 'n');
    // Only the later lookup's result is delivered, so the status stays OK and its handle allows
    // uploads.
    m_boards->FindStageBoard(too_long.c_str()); // would set status 1 if it were delivered
    m_boards->FindStageBoard("Story Mode - Inferno");
    SteamAPI_RunCallbacks();
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_OK);
    EXPECT_TRUE(m_boards->UploadStageScore(1000, 0));
}

TEST_F(Leaderboards, BossRushUploadsGoToItsOwnBoard)
{
    m_boards->FindStageBoard("Time Attack - Hard - Gorgon");
    // Both lookups are pending at once, and one dispatch answers them both.
    m_boards->FindBossRushBoard("Boss Rush - Hard");
    SteamAPI_RunCallbacks();

    ASSERT_TRUE(m_boards->UploadBossRushScore(3000, 0));
    SteamAPI_RunCallbacks();
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_NEW_BEST);

    Download(k_ELeaderboardDataRequestGlobal, 1);
    // The stage board stays empty after the boss rush upload. The stage's 9000 then counts as a
    // first best though slower than the boss rush's 3000.
    EXPECT_EQ(m_boards->m_total_entries, 0);
    EXPECT_EQ(m_boards->m_downloaded_count, 0);
    Upload(9000); // a first time on the stage board, slower than the boss rush's
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_NEW_BEST);
}

TEST_F(Leaderboards, GlobalPagesTakeTheInclusiveRanksFirstToFirstPlusFifteen)
{
    WriteBoard("Time Attack - Normal - Brisanne", 40);
    WriteBoard("Time Attack - Normal - Tormol", 10);
    struct Case {
        const char* board;
        std::int32_t first;
        int rows;
        int first_rank;
    };
    // The page runs over ranks first to first + 15 inclusive, with ranks starting at 1. So first 0
    // yields 15 rows and first 15 yields 16. First 30 on 40 entries yields 30 to 40, and first 1
    // on 10 entries yields all 10.
    const Case cases[] = {
        {"Time Attack - Normal - Brisanne", 0, 15, 1},   // the store's ranks count from 1
        {"Time Attack - Normal - Brisanne", 15, 16, 15}, // rank 15 is on both pages
        {"Time Attack - Normal - Brisanne", 30, 11, 30},
        {"Time Attack - Normal - Tormol", 1, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.board << " from " << c.first);
        FindStage(c.board);
        Download(k_ELeaderboardDataRequestGlobal, c.first);
        EXPECT_EQ(m_boards->m_rows_ready, 1);
        ExpectRanks(c.rows, c.first_rank);
    }
}

TEST_F(Leaderboards, AResultOfMoreEntriesThanRowsFillsEveryRowAndNoMore)
{
    const char* name = "Boss Rush - Nightmare";
    WriteBoard(name, 400);
    FindStage(name);
    // The store answers a page at most; a result of 400 entries is scripted from a download
    // of the whole board.
    ISteamUserStats* stats = SteamUserStats();
    // These calls go straight to the API, not through the object. The whole-board result is then
    // scripted as the next answer the object's download receives.
    auto found = deliver<LeaderboardFindResult_t>(stats->FindLeaderboard(name));
    auto whole = deliver<LeaderboardScoresDownloaded_t>(stats->DownloadLeaderboardEntries(
        found.record.m_hSteamLeaderboard, k_ELeaderboardDataRequestGlobal, 1, 400));
    ASSERT_EQ(whole.record.m_cEntryCount, 400);
    seam_script_next_result(whole.record);

    Download(k_ELeaderboardDataRequestGlobal, 0);
    EXPECT_EQ(m_boards->m_total_entries, 400);
    EXPECT_EQ(m_boards->m_rows_ready, 1);
    // The 400-entry result fills exactly LEADERBOARD_ROW_COUNT rows with ranks from 1.
    ExpectRanks(LEADERBOARD_ROW_COUNT, 1);
}

TEST_F(Leaderboards, FailedCallsOfEachKindSetTheirStatus)
{
    const char* name = "Story Mode - Normal";
    PutOthers(name, {1000, 2000});
    FindStage(name);
    Download(k_ELeaderboardDataRequestGlobal, 0);
    ASSERT_EQ(m_boards->m_downloaded_count, 2);

    // Failure is forced for one callback kind at a time and switched off again, so each later step
    // runs normally.
    seam_set_calls_fail(LeaderboardScoreUploaded_t::k_iCallback, true);
    Upload(500);
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_UPLOAD_FAILED);
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_NO_NEW_BEST);
    seam_set_calls_fail(LeaderboardScoreUploaded_t::k_iCallback, false);

    seam_set_calls_fail(LeaderboardScoresDownloaded_t::k_iCallback, true);
    Download(k_ELeaderboardDataRequestGlobal, 0);
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_DOWNLOAD_FAILED);
    EXPECT_EQ(m_boards->m_rows_ready, 0);
    EXPECT_EQ(m_boards->m_downloaded_count, 2);
    // After the failed download, the count and rows still show the earlier successful download.
    EXPECT_EQ(m_boards->m_rows[1].score, 2000) << "a failed download keeps the rows";
    seam_set_calls_fail(LeaderboardScoresDownloaded_t::k_iCallback, false);

    seam_set_calls_fail(LeaderboardFindResult_t::k_iCallback, true);
    FindStage(name);
    // A forced lookup failure stops uploads to the stage board; the boss rush board fails the same
    // way below.
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_NOT_FOUND);
    EXPECT_FALSE(m_boards->UploadStageScore(500, 0));
    m_boards->FindBossRushBoard("Boss Rush - Normal");
    SteamAPI_RunCallbacks();
    EXPECT_EQ(m_boards->m_status, LEADERBOARD_STATUS_NOT_FOUND);
    EXPECT_FALSE(m_boards->UploadBossRushScore(500, 0));
}

TEST_F(Leaderboards, ResultsChangeTheObjectOnlyInTheDispatchThatDeliversThem)
{
    const char* name = "Time Attack - Hard - Vestrel";
    PutOthers(name, {1000});
    // Results now wait two dispatches and arrive on the third.
    seam_set_results_held(2);
    m_boards->FindStageBoard(name);
    for (int dispatch = 0; dispatch < 2; ++dispatch) {
        SteamAPI_RunCallbacks();
        EXPECT_FALSE(m_boards->UploadStageScore(500, 0)) << "no handle yet";
    }
    SteamAPI_RunCallbacks();
    ASSERT_TRUE(m_boards->UploadStageScore(500, 0));
    ASSERT_TRUE(m_boards->DownloadEntries(k_ELeaderboardDataRequestGlobal, 0));
    for (int dispatch = 0; dispatch < 2; ++dispatch) {
        SteamAPI_RunCallbacks();
        // While both upload and download are held, neither the operation nor the ready flag
        // changes.
        EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_UPLOADING);
        EXPECT_EQ(m_boards->m_rows_ready, 0);
    }
    SteamAPI_RunCallbacks();
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_NEW_BEST);
    EXPECT_EQ(m_boards->m_rows_ready, 1);
    EXPECT_EQ(m_boards->m_downloaded_count, 2);
}

TEST_F(Leaderboards, ANewCallDropsTheResultOfTheOneStillWaiting)
{
    const char* name = "Time Attack - Hard - Tormol";
    WriteBoard(name, 20);
    FindStage(name);
    ASSERT_TRUE(m_boards->DownloadEntries(k_ELeaderboardDataRequestGlobal, 0));
    // The second download replaces the first before either is dispatched. Only ranks 16 to 20 of
    // the 20-entry board arrive, five rows.
    ASSERT_TRUE(m_boards->DownloadEntries(k_ELeaderboardDataRequestGlobal, 16));
    SteamAPI_RunCallbacks();
    ExpectRanks(5, 16);

    // The first upload makes a new best, but its answer comes a dispatch after the second's.
    seam_set_results_held(1);
    ASSERT_TRUE(m_boards->UploadStageScore(50, 0));
    seam_set_results_held(0);
    // The 9000 upload's result arrives in its own dispatch. The held answer for 50 is due at the
    // next dispatch but is dropped, so the operation stays NO_NEW_BEST.
    Upload(9000);
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_NO_NEW_BEST);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(m_boards->m_operation, LEADERBOARD_OP_NO_NEW_BEST);
}

TEST(LeaderboardsLife, CreatedOnlyWhileTheStoreIsOpen)
{
    TempFolder temp;
    seam_set_store_folder(temp.host("store"));
    // Before the API starts, creation yields nothing and leaves the global unset.
    EXPECT_EQ(game_create_leaderboards(), nullptr);
    EXPECT_EQ(g_leaderboards, nullptr);

    ASSERT_TRUE(SteamAPI_Init());
    CSteamLeaderboards* boards = game_create_leaderboards();
    ASSERT_NE(boards, nullptr);
    EXPECT_EQ(g_leaderboards.get(), boards);
    // A lookup still pending when the object is destroyed must be delivered to nobody by the later
    // dispatch.
    boards->FindStageBoard("Story Mode - Hard"); // waiting while the object goes
    game_destroy_leaderboards();
    EXPECT_EQ(g_leaderboards, nullptr);
    SteamAPI_RunCallbacks(); // delivers to nobody

    SteamAPI_Shutdown();
    // After shutdown, creation fails again.
    EXPECT_EQ(game_create_leaderboards(), nullptr);
    seam_set_store_folder("");
}

// The stage board's handle reads 0 until its lookup is answered, and again from the next lookup.
TEST_F(Leaderboards, TheStageBoardHandleIsKnownOnlyOnceFound)
{
    // No lookup yet, so the handle reads 0. It also reads 0 while a lookup waits and again once a
    // newer lookup replaces a found board.
    EXPECT_EQ(m_boards->StageBoard(), 0u);
    m_boards->FindStageBoard("Boss Rush - Hard");
    EXPECT_EQ(m_boards->StageBoard(), 0u);
    SteamAPI_RunCallbacks();
    EXPECT_NE(m_boards->StageBoard(), 0u);
    m_boards->FindStageBoard("Boss Rush - Normal");
    EXPECT_EQ(m_boards->StageBoard(), 0u);
}

// The three board names from the level (a save may hold any), the boss and the story variants,
// Very Easy before Easy before Inferno.
TEST(LeaderboardNames, AreBuiltFromTheLevelTheBossAndTheStoryVariant)
{
    char name[k_cchLeaderboardNameMax];
    // Level 2 gives Nightmare. Level 3 and -1 fall outside the known levels and give Unknown, as
    // the cases below show.
    leaderboard_time_attack_name(2, "Drummet Ozz Brennakolt", name);
    EXPECT_STREQ(name, "Time Attack - Nightmare - Drummet Ozz Brennakolt");
    leaderboard_time_attack_name(3, "Brisanne", name);
    EXPECT_STREQ(name, "Time Attack - Unknown - Brisanne");
    leaderboard_boss_rush_name(1, name);
    EXPECT_STREQ(name, "Boss Rush - Hard");
    leaderboard_boss_rush_name(-1, name);
    EXPECT_STREQ(name, "Boss Rush - Unknown");

    const struct {
        std::int32_t level, very_easy, easy, inferno;
        const char* expected;
    } stories[] = {
        {0, 1, 1, 1, "Story Mode - Very Easy"}, {0, 0, 1, 1, "Story Mode - Easy"},
        {2, 0, 0, 1, "Story Mode - Inferno"},   {1, 0, 0, 0, "Story Mode - Hard"},
        {3, 0, 0, 0, "Story Mode - Unknown"},
    };
    // The difficulty flags live in the global play state, so it is saved here and restored after
    // the loop.
    const PlayState saved = g_play_state;
    for (const auto& c : stories) {
        SCOPED_TRACE(c.expected);
        // The Very Easy flag wins over Easy and Inferno, Easy wins over Inferno, and Inferno wins
        // over the level. Only with all three clear does the level pick the name.
        play_flag(GF_DIFFICULTY) = c.level;
        play_flag(GF_VERY_EASY) = c.very_easy;
        play_flag(GF_EASY) = c.easy;
        play_flag(GF_INFERNO) = c.inferno;
        leaderboard_story_name(name);
        EXPECT_STREQ(name, c.expected);
    }
    g_play_state = saved;
    char tiny[8];
    // An 8-byte buffer keeps the first 7 characters and the terminator.
    leaderboard_boss_rush_name(0, tiny);
    EXPECT_STREQ(tiny, "Boss Ru") << "cut to the caller's buffer";
}

} // namespace
