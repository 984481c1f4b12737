#include "object/wnd/go_wndzzz.h"

#include "game/g_game_flags.h"
#include "game/g_leaderboards.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "gfx/bitmap_font_images.h"
#include "gl_device_fixture.h"
#include "lib/store_writer.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddemo.h"
#include "object/wnd/go_wndzzz_local.h"
#include "object/wnd/wnd_local.h"
#include "platform/impl/steam_api_seams.h"
#include "scenegraph/renderer.h"
#include "wnd_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr float k_label_x = 112.0f;

// The arena window over a store of its own in a temporary folder, its boards written by the
// store writer before they are looked up; the title's bytes as a time attack after three clears
// leaves them.
class ArenaWindow : public WndTest {
protected:
    static void SetUpTestSuite() { wnd_mount_archive(s_folder, {}, {MENU_SOUND_REFUSED}); }

    void SetUp() override
    {
        WndTest::SetUp();
        if (HasFatalFailure()) return;
        seam_set_store_folder(m_temp.host("store"));
        ASSERT_TRUE(SteamAPI_Init());
        g_leaderboards = std::make_unique<CSteamLeaderboards>();
        m_saved_clears = g_game_clear_flag;
        m_saved_nightmare = g_game_clear_flag_nightmare;
        g_game_clear_flag = 3;
        g_game_clear_flag_nightmare = 0;
        g_title_view_only = 0;
        g_title_time_attack_index = 0;
        g_title_game_difficulty = 0;
        g_title_easy = g_title_very_easy = g_title_inferno = 0;
        g_title_page = TITLE_PAGE_ARENA;
        g_time_attack_mode = 1;
        g_ta_records = {};
        g_play_state = {};
        sounds();
    }
    void TearDown() override
    {
        obj_destroy_all();
        g_leaderboards.reset();
        SteamAPI_Shutdown();
        seam_set_store_folder("");
        g_game_clear_flag = m_saved_clears;
        g_game_clear_flag_nightmare = m_saved_nightmare;
        g_title_view_only = 0;
        g_title_page = TITLE_PAGE_MAIN;
        g_time_attack_mode = 0;
        g_ta_records = {};
        WndTest::TearDown();
    }

    static GoWndZzz& open()
    {
        GoWndZzz* window = obj_create<GoWndZzz>(g_pool_wndzzz);
        EXPECT_NE(window, nullptr);
        window->Init();
        return *window;
    }
    static void tick(GoWndZzz& window, const InputRecord& input)
    {
        g_whole_tick = 1;
        input_current_record() = input;
        window.Update();
        EXPECT_EQ(input_current_record().pressed, 0u) << "the input is used up";
    }
    static void press(GoWndZzz& window, std::uint32_t button) { tick(window, keys(button, button)); }
    static void decide_row(GoWndZzz& window, std::int32_t row)
    {
        window.cursor = row;
        press(window, INPUT_DECIDE);
    }
    // The overlay's draws as the title makes them, with the store's answers in between.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            lboard_prepare();
            SteamAPI_RunCallbacks();
        }
        lboard_prepare();
    }
    static std::vector<LboardLine> lines(float alpha = 1.0f)
    {
        LboardLines built;
        lboard_build_lines(lboard_window(), alpha, built);
        return {built.lines, built.lines + built.count};
    }
    // The label column's text of each row, as the overlay shows it.
    static std::vector<std::string> labels()
    {
        std::vector<std::string> out;
        for (const LboardLine& line : lines())
            if (line.x == k_label_x && line.y >= 42.0f) out.emplace_back(line.text);
        return out;
    }
    static std::string header() { return lines().front().text; }
    // A board of `count` rivals, rival i (from 1) with (i) x 1000 ms and the name "Rival i".
    void write_board(const char* name, int count)
    {
        StoreBoardImage image{name, false, {}};
        for (int i = 1; i <= count; ++i)
            image.rows.push_back({store_other_user(static_cast<std::uint32_t>(i)),
                                  i * 1000,
                                  {0},
                                  "Rival " + std::to_string(i)});
        ASSERT_TRUE(store_write_board(m_temp.path() / "store", image));
    }
    // The arena's browser opened from the board list, its first page settled.
    static GoWndZzz& browse(std::int32_t arena)
    {
        GoWndZzz& window = open();
        window.mode = WNDZZZ_MODE_BOARDS;
        decide_row(window, arena);
        EXPECT_EQ(window.mode, WNDZZZ_MODE_BROWSER);
        settle();
        return window;
    }
    static std::vector<std::int32_t> shown_ranks(const GoWndZzz& window)
    {
        std::vector<std::int32_t> ranks;
        const LboardRows rows = lboard_rows(window);
        for (std::int32_t row = 0; row < rows.entries; ++row)
            ranks.push_back(g_leaderboards->m_rows[row].global_rank);
        return ranks;
    }
    static std::int32_t row_of(const GoWndZzz& window, LboardRowKind kind)
    {
        const LboardRows rows = lboard_rows(window);
        for (std::int32_t row = 0; row < rows.count; ++row)
            if (lboard_row_kind(window, rows, row) == kind) return row;
        return -1;
    }

    TempFolder m_temp;
    std::uint8_t m_saved_clears = 0, m_saved_nightmare = 0;
};

std::vector<std::int32_t> ranks_from(std::int32_t first, std::int32_t last)
{
    std::vector<std::int32_t> ranks;
    for (std::int32_t rank = first; rank <= last; ++rank)
        ranks.push_back(rank);
    return ranks;
}

} // namespace

// ---- The browser ------------------------------------------------------------------------------------

// Pages of 15 rows: the page rows only past 15 entries, "Last Page" on the first page and "First
// Page" on the last, the "Next Page" row walking through every page and wrapping to the first;
// each Global page shows its own ranks, the last one included.
TEST_F(ArenaWindow, TheBrowserPagesFifteenRowsAtATime)
{
    const struct {
        std::int32_t arena;
        const char* board;
        int count;
        std::vector<std::vector<std::int32_t>> pages;
    } cases[] = {
        {1, "Time Attack - Normal - Pomrel 1", 0, {{}}},
        {2, "Time Attack - Normal - Brisanne", 15, {ranks_from(1, 15)}},
        {3, "Time Attack - Normal - Oswinde 1", 16, {ranks_from(1, 15), {16}}},
        {4, "Time Attack - Normal - Fesker", 30, {ranks_from(1, 15), ranks_from(16, 30)}},
        {5, "Time Attack - Normal - Tormol", 31, {ranks_from(1, 15), ranks_from(16, 30), {31}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        write_board(c.board, c.count);
        GoWndZzz& window = browse(c.arena);
        EXPECT_EQ(header(), std::string("* ") + c.board + " *");
        const LboardRows first = lboard_rows(window);
        EXPECT_EQ(first.message, c.count == 0);
        EXPECT_EQ(first.pages, c.count > 15);
        EXPECT_EQ(first.count, (c.count == 0 ? 1 : std::min(c.count, 15)) + (c.count > 15 ? 2 : 0) + 2);
        if (c.count == 0) {
            EXPECT_EQ(labels().front(), "No leaderboard entries found.");
        }
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            SCOPED_TRACE(page);
            EXPECT_EQ(window.page, static_cast<std::int32_t>(page));
            EXPECT_EQ(shown_ranks(window), c.pages[page]);
            if (c.pages.size() < 2) continue;
            const std::vector<std::string> shown = labels();
            const auto entries = static_cast<std::ptrdiff_t>(c.pages[page].size());
            EXPECT_EQ(shown[entries], page == 0 ? "Last Page" : "Previous Page");
            EXPECT_EQ(shown[entries + 1], page + 1 == c.pages.size() ? "First Page" : "Next Page");
            decide_row(window, row_of(window, LBOARD_ROW_NEXT));
            EXPECT_EQ(window.cursor, 0);
            EXPECT_EQ(window.download_requested, 0);
            settle();
        }
        EXPECT_EQ(window.page, 0) << "wrapped to the first page";
        if (c.pages.size() > 1) {
            decide_row(window, row_of(window, LBOARD_ROW_PREVIOUS));
            settle();
            EXPECT_EQ(window.page, static_cast<std::int32_t>(c.pages.size()) - 1) << "and back to the last";
        }
        obj_destroy_all();
    }
}

// "Display Mode" cycles Global, around the user and friends back to Global, each time on page 0
// with the rows asked for again.
TEST_F(ArenaWindow, DisplayModeCyclesToPageZeroWithANewRequest)
{
    write_board("Time Attack - Normal - Tormol", 31);
    GoWndZzz& window = browse(5);
    ASSERT_TRUE(g_leaderboards->UploadStageScore(1500, 0));
    SteamAPI_RunCallbacks();
    decide_row(window, row_of(window, LBOARD_ROW_NEXT));
    settle();
    ASSERT_EQ(window.page, 1);
    const std::int32_t expected_ranks[][2] = {{2, 2}, {2, 2}, {1, 15}}; // own entry; own alone; page 0
    for (std::int32_t turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        decide_row(window, row_of(window, LBOARD_ROW_DISPLAY));
        EXPECT_EQ(window.display_mode, turn % 3);
        EXPECT_EQ(window.page, 0);
        EXPECT_EQ(window.cursor, 0);
        EXPECT_EQ(window.download_requested, 0);
        lboard_prepare();
        EXPECT_EQ(window.download_requested, 1);
        EXPECT_TRUE(lboard_rows(window).loading);
        settle();
        const std::vector<std::int32_t> ranks = shown_ranks(window);
        ASSERT_FALSE(ranks.empty());
        EXPECT_EQ(ranks.front(), expected_ranks[turn - 1][0]);
        EXPECT_EQ(ranks.back(), expected_ranks[turn - 1][1]);
    }
}

// While the board is looked up, or a page's rows are still on their way, deciding any row does
// nothing; the cancel key still goes back.
TEST_F(ArenaWindow, DecideIsIgnoredWhileTheBoardOrThePageIsPending)
{
    write_board("Time Attack - Normal - Brisanne", 20);
    seam_set_results_held(3);
    GoWndZzz& window = open();
    window.mode = WNDZZZ_MODE_BOARDS;
    decide_row(window, 2);
    for (int dispatch = 0; dispatch < 6; ++dispatch) {
        lboard_prepare();
        const LboardRows rows = lboard_rows(window);
        if (!rows.loading) break;
        EXPECT_EQ(labels().front(), "Loading leaderboard...");
        const std::int32_t display = row_of(window, LBOARD_ROW_DISPLAY);
        decide_row(window, display);
        EXPECT_EQ(window.display_mode, 0);
        EXPECT_EQ(window.cursor, display);
        SteamAPI_RunCallbacks();
    }
    seam_set_results_held(0);
    settle();
    EXPECT_EQ(shown_ranks(window), ranks_from(1, 15));
    press(window, INPUT_CANCEL);
    EXPECT_EQ(window.mode, WNDZZZ_MODE_BOARDS);
}

// A failed lookup shows its message as row 0; deciding it looks the board up again, and "Cancel"
// leaves. A failed download is asked for again the same way.
TEST_F(ArenaWindow, FailuresShowTheirMessageAndAreRetriedByDecidingIt)
{
    write_board("Time Attack - Normal - Brisanne", 3);
    seam_set_calls_fail(LeaderboardFindResult_t::k_iCallback, true);
    GoWndZzz& window = browse(2);
    EXPECT_EQ(labels().front(), "Failed to find leaderboard.");
    decide_row(window, 0);
    settle();
    EXPECT_EQ(labels().front(), "Failed to find leaderboard.") << "still failing";
    seam_set_calls_fail(LeaderboardFindResult_t::k_iCallback, false);
    decide_row(window, 0);
    settle();
    EXPECT_EQ(shown_ranks(window), ranks_from(1, 3));

    seam_set_calls_fail(LeaderboardScoresDownloaded_t::k_iCallback, true);
    decide_row(window, row_of(window, LBOARD_ROW_DISPLAY));
    settle();
    EXPECT_EQ(labels().front(), "Failed to download scores.");
    seam_set_calls_fail(LeaderboardScoresDownloaded_t::k_iCallback, false);
    decide_row(window, 0);
    settle();
    EXPECT_FALSE(lboard_rows(window).loading);
    EXPECT_EQ(labels().front(), "No leaderboard entries found.") << "the user has no entry";

    decide_row(window, row_of(window, LBOARD_ROW_CANCEL));
    EXPECT_EQ(window.mode, WNDZZZ_MODE_BOARDS);
    EXPECT_EQ(window.cursor, 2) << "back on the arena shown";
}

// An entry opens the player's profile on the store's overlay while it is enabled (Global: the
// page's row; around the user: 15 x page + row); without the overlay it is refused with sound 2.
TEST_F(ArenaWindow, AnEntryOpensTheProfileOnlyWithTheOverlay)
{
    write_board("Time Attack - Normal - Brisanne", 20);
    GoWndZzz& window = browse(2);
    sounds();
    decide_row(window, 3);
    EXPECT_TRUE(seam_overlay_calls().empty());
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED});

    seam_set_overlay_enabled(true);
    decide_row(window, 3);
    decide_row(window, row_of(window, LBOARD_ROW_NEXT));
    settle();
    decide_row(window, 1);
    EXPECT_EQ(seam_overlay_calls(), (std::vector<StoreOverlayCall>{{"steamid", store_other_user(4)},
                                                                   {"steamid", store_other_user(17)}}));
    EXPECT_EQ(sounds().front(), MENU_SOUND_DECIDE);
    EXPECT_EQ(window.mode, WNDZZZ_MODE_BROWSER) << "the browser stays";
}

// Back steps from the browser to the boards (cursor on the arena), to the arena list (cursor on
// "View Leaderboards"), to the title's difficulty list; each plays sound 1.
TEST_F(ArenaWindow, BackStepsOutOneModeAtATime)
{
    GoWndZzz& window = browse(7);
    sounds();
    press(window, INPUT_CANCEL);
    EXPECT_EQ(window.mode, WNDZZZ_MODE_BOARDS);
    EXPECT_EQ(window.cursor, 7);
    press(window, INPUT_CANCEL);
    EXPECT_EQ(window.mode, WNDZZZ_MODE_ARENAS);
    EXPECT_EQ(window.cursor, 16);
    decide_row(window, 17); // "Cancel"
    EXPECT_EQ(g_title_page, TITLE_PAGE_DIFFICULTY);
    EXPECT_TRUE(window.flags & GO_FLAG_DEAD);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{WND_SOUND_CANCEL, WND_SOUND_CANCEL, WND_SOUND_CANCEL}));
}

// The pointer picks the row at (y - 64) / 20 inside x 124-523 and the rows' height; anywhere else
// no row, and a decide then goes back.
TEST_F(ArenaWindow, ThePointerPicksRowsOnlyInsideTheList)
{
    GoWndZzz& window = open();
    const struct {
        std::int32_t x, y, row;
    } cases[] = {
        {124, 64, 0},
        {523, 64, 0},
        {300, 83, 0},
        {300, 84, 1},
        {300, 64 + 20 * 17 + 19, 17},
        {123, 64, -1},
        {524, 100, -1},
        {300, 63, -1},
        {300, 64 + 20 * 18, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(lboard_pointer_row(window, c.x, c.y), c.row);
    }
    g_pointer_moved = 1;
    tick(window, pointer_at(300, 90));
    EXPECT_EQ(window.cursor, 1);
    tick(window, pointer_at(600, 90, INPUT_CLICK));
    EXPECT_EQ(window.cursor, -1);
    EXPECT_TRUE(window.flags & GO_FLAG_DEAD) << "a click off the list goes back";
}

// The rows' names come from the store once a download finished: cut to the row at a character's
// start, the font's escape and bytes it cannot draw shown as '?'.
TEST_F(ArenaWindow, NamesAreFilledOnceAndMadeSafeForTheFont)
{
    StoreBoardImage image{"Time Attack - Normal - Brisanne", false, {}};
    const std::string long_name(128, 'x');
    const char* names[] = {"#>3Red", "caf\xC3\xA9", "\x82\xA0\x82\xA2", ""};
    for (std::uint32_t i = 0; i < 4; ++i)
        image.rows.push_back(
            {store_other_user(i + 1), static_cast<std::int32_t>(i + 1) * 100, {0}, names[i]});
    image.rows.push_back({store_other_user(5), 500, {0}, long_name});
    ASSERT_TRUE(store_write_board(m_temp.path() / "store", image));
    browse(2);
    const LeaderboardRow* rows = g_leaderboards->m_rows;
    EXPECT_STREQ(rows[0].name, "?>3Red");
    EXPECT_STREQ(rows[1].name, "caf??");
    EXPECT_STREQ(rows[2].name, "????");
    EXPECT_STREQ(rows[3].name, "");
    EXPECT_EQ(std::string(rows[4].name), std::string(31, 'x'));
    std::vector<std::string> shown;
    for (const LboardLine& line : lines())
        if (line.x == 212.0f && line.y >= 42.0f) shown.emplace_back(line.text);
    EXPECT_EQ(shown[0], "?>3Red");

    char cut[4];
    lboard_copy_name("\x82\xA0\x82\xA2", cut, sizeof cut);
    EXPECT_STREQ(cut, "??") << "a double-byte character goes only whole";
}

// ---- The arena list and the boards --------------------------------------------------------------

// Choosing an arena remembers it, starts the time attack with no new-record mark left and ends the
// window; the title opens the arena list again on its return.
TEST_F(ArenaWindow, ChoosingAnArenaStartsTheTimeAttack)
{
    for (TimeAttackEntry& entry : g_ta_records.entries)
        entry.new_record = 1;
    g_title_time_attack_index = 4;
    GoWndZzz& window = open();
    EXPECT_EQ(window.cursor, 4);
    tick(window, keys(0, 0, -1));
    tick(window, keys(0, 0, -1));
    press(window, INPUT_DECIDE);
    EXPECT_EQ(g_title_time_attack_index, 2);
    EXPECT_EQ(g_title_page, TITLE_PAGE_ARENA_AGAIN);
    EXPECT_EQ(play_flag(GF_TIME_ATTACK), 1);
    EXPECT_EQ(play_flag(GF_TA_STAGE), 2);
    for (const TimeAttackEntry& entry : g_ta_records.entries)
        EXPECT_EQ(entry.new_record, 0);
    EXPECT_TRUE(window.flags & GO_FLAG_DEAD);
}

// The arena list: 16 arenas, "View Leaderboards" only with the boards, and "Cancel"; keys wrap.
// Its lines hold the best times: Hard after two clears, Nightmare after three, the title's level
// normal and the others dim, a time set in this run in its own colour.
TEST_F(ArenaWindow, TheArenaListShowsTheBestTimesByTheClears)
{
    g_ta_records.entries[ta_index(0, 2)].best_ms = 61000;
    g_ta_records.entries[ta_index(1, 2)] = {50000, 0, 0, 0, 1, 0};
    g_title_game_difficulty = 1;
    const struct {
        std::uint8_t clears;
        std::vector<std::string> texts;
        std::vector<D3DCOLOR> colours;
    } cases[] = {
        {1, {"01:01:000"}, {0xFF808080}},
        {2, {"01:01:000", "00:50:000"}, {0xFF808080, 0xFFFFE040}},
        {3, {"01:01:000", "00:50:000", HUD_TIME_PLACEHOLDER}, {0xFF808080, 0xFFFFE040, 0xFF808080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.clears));
        g_game_clear_flag = c.clears;
        std::vector<std::string> texts;
        std::vector<D3DCOLOR> colours;
        for (const LboardLine& line : lines())
            if (line.x != k_label_x && line.y == 42.0f + 40.0f) {
                texts.emplace_back(line.text);
                colours.push_back(line.colour);
            }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(colours, c.colours);
    }
    g_title_game_difficulty = 0;
    g_ta_records.entries[ta_index(1, 2)].new_record = 0;
    for (const LboardLine& line : lines(0.5f))
        if (line.x == 304.0f) {
            EXPECT_EQ(line.colour, 0x7FFFFFFFu) << "normal at half alpha";
        }

    GoWndZzz& window = open();
    std::vector<std::string> with_boards = labels();
    ASSERT_EQ(with_boards.size(), 18u);
    EXPECT_EQ(with_boards[2], "Brisanne");
    EXPECT_EQ(with_boards[10], "D.O.Brennakolt");
    EXPECT_EQ(with_boards[16], "View Leaderboards");
    window.cursor = 17;
    tick(window, keys(0, 0, 1));
    EXPECT_EQ(window.cursor, 0) << "wrapped";
    g_leaderboards.reset();
    EXPECT_EQ(labels().back(), "Cancel");
    EXPECT_EQ(labels().size(), 17u);
    EXPECT_EQ(lboard_rows(window).count, 17);
}

// Before the window opens (the title's time-attack difficulty list stands where its last rows
// would), the overlay lists the arenas and their times without the window's own choices.
TEST_F(ArenaWindow, WithoutTheWindowTheOverlayOffersNoChoices)
{
    LboardLines built;
    lboard_build_lines(nullptr, 1.0f, built);
    std::vector<std::string> texts;
    for (const LboardLine& line : std::span(built.lines, static_cast<std::size_t>(built.count)))
        if (line.x == k_label_x) texts.emplace_back(line.text);
    ASSERT_EQ(texts.size(), 1u + TIMEATTACK_ARENA_COUNT) << "the header and the arenas";
    EXPECT_EQ(texts[1], "Boss Rush");
    open();
    EXPECT_EQ(labels().back(), "Cancel") << "the window's own";
}

// The boards of view-only are the story difficulties the story list offers, on even rows up to
// "Cancel"; keys step over the odd rows and the pointer finds none there. Deciding one sets the
// play state's difficulty and looks up its story board.
TEST_F(ArenaWindow, ViewOnlyBoardsAreTheStoryDifficultiesOnEvenRows)
{
    GoWndDemo* title = obj_create<GoWndDemo>(g_pool_wnddemo);
    ASSERT_NE(title, nullptr);
    g_title_view_only = 1;
    g_time_attack_mode = 0;
    const struct {
        std::uint8_t clears, nightmare, extra;
        std::vector<std::string> rows;
        std::int32_t cancel_row;
    } cases[] = {
        {0, 0, 0, {"Easy", "Normal", "Cancel"}, 6},
        {1, 0, 1, {"Very Easy", "Easy", "Normal", "Hard", "Cancel"}, 8},
        {2, 1, 0, {"Easy", "Normal", "Hard", "Nightmare", "Cancel"}, 10},
        {3, 1, 1, {"Very Easy", "Easy", "Normal", "Hard", "Nightmare", "Inferno", "Cancel"}, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.clears));
        g_game_clear_flag = c.clears;
        g_game_clear_flag_nightmare = c.nightmare;
        title->extra_difficulties = c.extra;
        GoWndZzz& window = open();
        EXPECT_EQ(window.cursor, c.extra ? 0 : 2);
        lboard_prepare();
        EXPECT_EQ(window.mode, WNDZZZ_MODE_BOARDS) << "the first draw shows the boards";
        EXPECT_EQ(labels(), c.rows);
        EXPECT_EQ(lboard_rows(window).count, c.cancel_row + 1);
        EXPECT_EQ(lboard_pointer_row(window, 300, 64 + 20 * 3), -1) << "an odd row";
        window.cursor = c.cancel_row;
        tick(window, keys(0, 0, 1));
        EXPECT_EQ(window.cursor, c.extra ? 0 : 2) << "wrapped over row 0 without the extras";
        tick(window, keys(0, 0, 1));
        EXPECT_EQ(window.cursor, c.extra ? 2 : 4);
        go_kill(window);
        obj_sweep_dead();
    }
    GoWndZzz& window = open();
    lboard_prepare();
    decide_row(window, 2);
    EXPECT_EQ(window.mode, WNDZZZ_MODE_BROWSER);
    EXPECT_EQ(g_title_time_attack_index, 2);
    EXPECT_EQ(play_flag(GF_EASY), 1);
    EXPECT_EQ(play_flag(GF_VERY_EASY), 0);
    EXPECT_EQ(header(), "* Story Mode - Easy *");
    settle();
    EXPECT_EQ(lboard_rows(window).message, true) << "a board made empty by the lookup";
    press(window, INPUT_CANCEL);
    EXPECT_EQ(window.cursor, 2);
    press(window, INPUT_CANCEL);
    EXPECT_EQ(g_title_page, TITLE_PAGE_DIFFICULTY);
    EXPECT_EQ(g_title_cursor_index, 1);
    EXPECT_EQ(g_title_leaderboard_shown, 0);
    EXPECT_EQ(g_title_records_shown, 1);
}

// The arena's board is named from the title's level and the table's boss; the boss rush's has no
// boss.
TEST_F(ArenaWindow, TheArenasBoardIsLookedUpByTheTitlesLevel)
{
    const struct {
        std::int32_t arena;
        std::uint8_t level;
        const char* header;
    } cases[] = {
        {0, 1, "* Boss Rush - Hard *"},
        {2, 0, "* Time Attack - Normal - Brisanne *"},
        {10, 2, "* Time Attack - Nightmare - Drummet Ozz Brennakolt *"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arena);
        g_title_game_difficulty = c.level;
        browse(c.arena);
        EXPECT_EQ(header(), c.header);
        EXPECT_NE(g_leaderboards->StageBoard(), 0u);
        obj_destroy_all();
    }
}

// ---- The overlay on the screen --------------------------------------------------------------------

namespace {

// The browser over the leaderboard overlay on a device that draws (OpenGL), with the fonts' images
// as the font writer draws them: each frame the game's tick, the overlay as the title's draw makes
// it at full alpha, then the queue.
class ArenaWindowPixels : public ArenaWindow {
protected:
    static constexpr UINT k_width = 640, k_height = 480;
    static constexpr int k_rows_y = 42, k_row_h = 20, k_rows_left = 112, k_rows_right = 520;

    void SetUp() override
    {
        ArenaWindow::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_gl(k_width, k_height));
        if (IsSkipped()) return;
        m_fonts.emplace();
        g_d3d_device->EndScene(); // the tick begins the frame's scene itself
        g_title_leaderboard_alpha = 1.0f;
    }
    void TearDown() override
    {
        obj_destroy_all();
        m_fonts.reset();
        g_title_leaderboard_alpha = 0.0f;
        ArenaWindow::TearDown();
    }

    // A frame with the overlay the title draws: the leaderboard's, or the records'.
    std::vector<DWORD> draw_frame(const InputRecord& input, void (*overlay)() = lboard_draw)
    {
        g_d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        input_current_record() = input;
        step(1, true);
        g_d3d_device->BeginScene();
        overlay();
        renderer_draw_frame();
        g_d3d_device->EndScene();
        return back_buffer_pixels(*g_d3d_device, k_width, k_height);
    }
    // The pixels of a row's band that pass the test.
    template <typename Test>
    static long row_ink(const std::vector<DWORD>& pixels, std::int32_t row, Test test)
    {
        long count = 0;
        const int top = k_rows_y + k_row_h * row;
        for (int y = top + 2; y < top + k_row_h - 2; ++y)
            for (int x = k_rows_left; x < k_rows_right; ++x)
                count += test(
                    frame_pixel(pixels, k_width, k_height, static_cast<float>(x), static_cast<float>(y)));
        return count;
    }
    // The right end of the white ink in a row's band from x `left` on, -1 without any.
    static int ink_right(const std::vector<DWORD>& pixels, std::int32_t row, int left)
    {
        int right = -1;
        const int top = k_rows_y + k_row_h * row;
        for (int y = top + 2; y < top + k_row_h - 2; ++y)
            for (int x = left; x < static_cast<int>(k_width); ++x)
                if (white(
                        frame_pixel(pixels, k_width, k_height, static_cast<float>(x), static_cast<float>(y))))
                    right = std::max(right, x);
        return right;
    }
    static int channel(DWORD argb, int shift) { return static_cast<int>(argb >> shift & 0xFF); }
    static bool cyan(DWORD pixel)
    {
        return channel(pixel, 16) < 0x40 && channel(pixel, 8) >= 0xC0 && channel(pixel, 0) >= 0xC0;
    }
    static bool white(DWORD pixel)
    {
        return channel(pixel, 16) >= 0xC0 && channel(pixel, 8) >= 0xC0 && channel(pixel, 0) >= 0xC0;
    }

    std::optional<BitmapFontImages> m_fonts;
};

} // namespace

// The cursor's row, moved by the tick's steps (down, then up past the first row onto "Cancel"),
// is the one row inked in the cursor colour; every other row keeps its white ink.
TEST_F(ArenaWindowPixels, TheCursorRowIsInkedInItsOwnColour)
{
    if (IsSkipped()) return;
    write_board("Time Attack - Normal - Brisanne", 20);
    GoWndZzz& window = browse(2);
    const std::int32_t rows = lboard_rows(window).count;
    ASSERT_EQ(rows, 15 + 2 + 2) << "a full page, the page rows, \"Display Mode\" and \"Cancel\"";
    const struct {
        std::int32_t step, cursor;
    } cases[] = {{0, 0}, {1, 1}, {-2, rows - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        std::vector<DWORD> pixels = draw_frame(keys(0, 0, c.step));
        ASSERT_EQ(window.cursor, c.cursor);
        pixels = draw_frame({});
        for (std::int32_t row = 0; row < rows; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(row_ink(pixels, row, cyan) > 0, row == c.cursor);
            EXPECT_EQ(row_ink(pixels, row, white) > 0, row != c.cursor);
        }
    }
}

// An empty time is the dashed form of a time, as wide as a set one and within its column, both in
// the arena list's Normal column and in the records overlay's "RANKING" (row 0 empty, row 1 set).
TEST_F(ArenaWindowPixels, EmptyAndSetTimesAreDrawnAlike)
{
    if (IsSkipped()) return;
    constexpr int k_column = 304, k_next_column = 404;
    g_game_clear_flag = 1; // the Normal column alone
    g_ta_records.entries[ta_index(0, 1)].best_ms = 83456;
    const StoryTimeTable saved_story = g_ta_story_times;
    g_ta_story_times = {};
    g_ta_story_times.entries[2].best_ms = 83456; // "Normal", the ranking's second row
    g_title_records_alpha = 1.0f;
    const struct {
        const char* screen;
        void (*overlay)();
    } screens[] = {{"arena list", lboard_draw}, {"ranking", lboard_draw_ranking}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.screen);
        const std::vector<DWORD> pixels = draw_frame({}, screen.overlay);
        const int empty = ink_right(pixels, 0, k_column), set = ink_right(pixels, 1, k_column);
        ASSERT_GT(set, k_column);
        EXPECT_GT(empty, k_column + 40) << "the dashes";
        EXPECT_LT(empty, k_next_column) << "no markup running on";
        EXPECT_LE(std::abs(empty - set), 16) << empty << " against " << set;
    }
    g_title_records_alpha = 0.0f;
    g_ta_story_times = saved_story;
}

TEST(TimeAttackTime, IsFormattedWithHoursOnlyWhenThereAreAny)
{
    const struct {
        std::int32_t ms;
        const char* text;
    } cases[] = {
        {0, HUD_TIME_PLACEHOLDER},     {-5, HUD_TIME_PLACEHOLDER}, {16, "00:00:016"},
        {60000, "01:00:000"},          {3599999, "59:59:999"},     {3600000, "1:00:00:000"},
        {2147483647, "596:31:23:647"},
    };
    for (const auto& c : cases) {
        char text[HUD_TIME_TEXT_SIZE];
        timeattack_format_time(c.ms, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.ms;
    }
}
