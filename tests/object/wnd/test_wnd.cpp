#include "core/userdir.h"
#include "game/g_fade.h"
#include "game/g_game.h"
#include "game/g_gameover.h"
#include "game/g_leaderboards.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "object/wnd/go_wnd.h"
#include "platform/impl/steam_api_seams.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>

namespace {

constexpr const char* k_stage_board = "Time Attack - Hard - Arena";
constexpr const char* k_boss_rush_board = "Boss Rush - Hard";
// The test's scene list: the title, the rush's ending scene, then the first arenas of the table.
constexpr std::int32_t k_title_scene = 1;
constexpr std::int32_t k_ending_scene = 2;
constexpr std::int32_t k_third_arena_scene = 5;
constexpr std::int32_t k_fourth_arena_scene = 6;

// A time attack's end on records in the user folder below a temporary working folder, with a
// store of its own whose boards are looked up as scene entry looks them up.
class StageEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::current_path(m_temp.path());
        m_saved_profile_here = g_user_profile_here;
        g_user_profile_here = 1;
        seam_set_store_folder(m_temp.host("store"));
        ASSERT_TRUE(SteamAPI_Init());
        g_leaderboards = std::make_unique<CSteamLeaderboards>();
        g_leaderboards->FindStageBoard(k_stage_board);
        g_leaderboards->FindBossRushBoard(k_boss_rush_board);
        SteamAPI_RunCallbacks();
        ta_read_records();
        reset_fight();
        m_saved_title_scene = g_title_scene;
        g_title_scene = k_title_scene;
        use_scenes(
            {"title\\", "s_test0\\", "s_20\\s_2199\\", "s_20\\s_2099\\", "s_33\\s_3399\\", "s_35\\s_3599\\"});
    }
    void TearDown() override
    {
        reset_fight();
        g_scene_list.clear();
        g_title_scene = m_saved_title_scene;
        g_leaderboards.reset();
        SteamAPI_Shutdown();
        seam_set_store_folder("");
        g_user_profile_here = m_saved_profile_here;
    }

    // The scene list: scene 0 unused, then these folders from scene 1 (the title) on.
    static void use_scenes(std::initializer_list<const char*> folders)
    {
        g_scene_list.assign(1, SceneEntry{});
        for (const char* folder : folders) {
            SceneEntry entry{};
            entry.number = static_cast<std::uint16_t>(g_scene_list.size());
            std::strcpy(entry.path, folder);
            g_scene_list.push_back(entry);
        }
    }
    static void reset_fight()
    {
        g_scene_pending = 0;
        g_scene_change_busy = 0;
        g_fade = {};
        g_play_state = {};
        g_game_over = 0;
        g_timeattack_stage_ticks = g_timeattack_total_ticks = g_timeattack_after_ticks = 0;
        g_title_time_attack_index = 0;
    }
    // A fight of the given stage, on Hard, chosen from the title's arena list (0 the boss rush).
    static void fought(std::int32_t arena, std::int32_t stage, std::int32_t stage_ticks,
                       std::int32_t total_ticks)
    {
        g_title_time_attack_index = static_cast<std::uint8_t>(arena);
        play_flag(GF_DIFFICULTY) = 1;
        play_flag(GF_TA_STAGE) = stage;
        g_timeattack_stage_ticks = stage_ticks;
        g_timeattack_total_ticks = total_ticks;
    }
    static void end_stage()
    {
        timeattack_stage_end();
        SteamAPI_RunCallbacks();
    }
    // The best times as the records file holds them.
    static std::uint32_t stored_best(int entry)
    {
        std::memset(&g_ta_records, 0x5A, sizeof g_ta_records);
        ta_read_records();
        return g_ta_records.entries[entry].best_ms;
    }
    // The local user's score on a board; 0 when the board holds none.
    static std::int32_t board_score(const char* board)
    {
        CSteamLeaderboards reader;
        reader.FindStageBoard(board);
        SteamAPI_RunCallbacks();
        EXPECT_TRUE(reader.DownloadEntries(k_ELeaderboardDataRequestGlobal, 1));
        SteamAPI_RunCallbacks();
        return reader.m_downloaded_count > 0 ? reader.m_rows[0].score : 0;
    }

    TempFolder m_temp;
    WorkingDirectoryGuard m_working_directory;
    std::uint8_t m_saved_profile_here = 0;
    std::int32_t m_saved_title_scene = 0;
};

bool faded_toward(std::int32_t scene)
{
    static const ArrivalRecord empty{};
    return g_fade.pending_scene == scene && g_fade.target == 1.0f && g_fade.color == 0 &&
           g_fade.second_color == 0 && std::memcmp(&g_fade.arrival, &empty, sizeof empty) == 0;
}

} // namespace

// A stage's ticks become milliseconds at 60 a second, rounded down, under the entry of the
// difficulty and the stage, marked new, written and uploaded; a stage of 0 ticks leaves no trace.
TEST_F(StageEnd, RecordsTheStageTimeInMilliseconds)
{
    const struct {
        std::int32_t ticks;
        std::uint32_t expected_ms;
    } cases[] = {{3600, 60000}, {1, 16}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        std::filesystem::remove_all(m_temp.path() / "user");
        ta_read_records();
        fought(7, 7, c.ticks, c.ticks);
        end_stage();
        const TimeAttackEntry& entry = g_ta_records.entries[ta_index(1, 7)];
        EXPECT_EQ(entry.best_ms, c.expected_ms);
        EXPECT_EQ(entry.new_record, c.expected_ms ? 1 : 0);
        EXPECT_EQ(stored_best(ta_index(1, 7)), c.expected_ms);
    }
    EXPECT_EQ(board_score(k_stage_board), 16);
    EXPECT_EQ(board_score(k_boss_rush_board), 0);
}

// Only a faster time replaces the best, and only a replaced best is marked new.
TEST_F(StageEnd, AnEqualTimeDoesNotReplaceTheBest)
{
    const struct {
        std::int32_t ticks;
        std::uint32_t best_ms;
        std::uint8_t marked;
    } fights[] = {{3600, 60000, 1}, {3600, 60000, 0}, {3660, 60000, 0}, {3000, 50000, 1}};
    for (const auto& f : fights) {
        SCOPED_TRACE(f.ticks);
        for (TimeAttackEntry& entry : g_ta_records.entries)
            entry.new_record = 0;
        fought(4, 4, f.ticks, f.ticks);
        end_stage();
        EXPECT_EQ(g_ta_records.entries[ta_index(1, 4)].best_ms, f.best_ms);
        EXPECT_EQ(g_ta_records.entries[ta_index(1, 4)].new_record, f.marked);
    }
    EXPECT_EQ(stored_best(ta_index(1, 4)), 50000u);
}

// When the player fell during the fight, its time counts for nothing.
TEST_F(StageEnd, AFightTheGameOverEndedRecordsNothing)
{
    fought(0, 15, 3600, 36000);
    g_game_over = 1;
    end_stage();
    for (int entry : {ta_index(1, 15), ta_index(1, 0)}) {
        EXPECT_EQ(g_ta_records.entries[entry].best_ms, 0u);
        EXPECT_EQ(stored_best(entry), 0u);
    }
    EXPECT_EQ(board_score(k_stage_board), 0);
    EXPECT_EQ(board_score(k_boss_rush_board), 0);
}

// The boss rush's last arena records its own stage, and the whole run under the difficulty's
// boss-rush entry and board; an earlier arena, or the last one fought alone, records the stage only.
TEST_F(StageEnd, TheBossRushsLastArenaAlsoRecordsTheWholeRun)
{
    const struct {
        const char* name;
        std::int32_t arena;
        std::int32_t stage;
        bool whole_run;
    } cases[] = {
        {"an earlier arena of the rush", 0, 14, false},
        {"the last arena alone", 15, 15, false},
        {"the rush's last arena", 0, 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fought(c.arena, c.stage, 1200, 36000);
        end_stage();
        EXPECT_EQ(stored_best(ta_index(1, c.stage)), 20000u);
        EXPECT_EQ(stored_best(ta_index(1, 0)), c.whole_run ? 600000u : 0u);
        EXPECT_EQ(board_score(k_boss_rush_board), c.whole_run ? 600000 : 0);
    }
    EXPECT_EQ(board_score(k_stage_board), 20000);
}

// The difficulty and the stage come from the play state, which a save file fills: values outside
// the table record nothing and touch no other entry.
TEST_F(StageEnd, ADifficultyOrStageOutsideTheTableRecordsNothing)
{
    const struct {
        std::int32_t difficulty;
        std::int32_t stage;
    } cases[] = {{3, 5}, {-1, 5}, {1, 16}, {1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty * 100 + c.stage);
        fought(5, c.stage, 600, 600);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        end_stage();
        for (const TimeAttackEntry& entry : g_ta_records.entries)
            EXPECT_EQ(entry.best_ms, 0u);
    }
}

// Where each fight's end leads: back to the title through a black fade (game over and a single
// arena, the rush's last arena but on Nightmare), on to the rush's next arena at once, or to the
// ending scene after a Nightmare rush; every road but the next arena's writes the records.
TEST_F(StageEnd, EachFightEndsWhereItsRoadLeads)
{
    const struct {
        const char* name;
        std::int32_t arena, stage, difficulty;
        bool game_over;
        std::int32_t faded_to;  // 0: no fade
        std::int32_t requested; // the scene asked for at once; 0 none
        std::int32_t stage_after;
        std::int32_t time_attack_after;
    } cases[] = {
        {"game over", 0, 3, 1, true, k_title_scene, 0, 3, 1},
        {"a single arena", 2, 2, 1, false, k_title_scene, 0, 2, 1},
        {"the rush at stage 2", 0, 2, 1, false, 0, k_third_arena_scene, 3, 1},
        {"the rush at stage 3", 0, 3, 1, false, 0, k_fourth_arena_scene, 4, 1},
        {"the rush's next arena missing", 0, 4, 1, false, k_title_scene, 0, 5, 1},
        {"the rush's end on Hard", 0, 15, 1, false, k_title_scene, 0, 15, 1},
        {"the rush's end on Nightmare", 0, 15, 2, false, k_ending_scene, 0, 15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_fight();
        std::filesystem::remove_all(m_temp.path() / "user");
        fought(c.arena, c.stage, 600, 6000);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_TIME_ATTACK) = 1;
        g_game_over = c.game_over ? 1 : 0;
        end_stage();
        if (c.faded_to != 0)
            EXPECT_TRUE(faded_toward(c.faded_to));
        else
            EXPECT_EQ(g_fade.pending_scene, 0);
        EXPECT_EQ(g_play_state.requested_scene_id, c.requested);
        EXPECT_EQ(play_flag(GF_TA_STAGE), c.stage_after);
        EXPECT_EQ(play_flag(GF_TIME_ATTACK), c.time_attack_after);
        const bool written = c.requested == 0;
        EXPECT_EQ(std::filesystem::exists(m_temp.path() / "user"), written) << "record.ta written";
        EXPECT_EQ(g_ta_records.entries[ta_index(c.difficulty, c.stage)].best_ms, c.game_over ? 0u : 10000u);
    }
    use_scenes({"title\\", "unused\\"});
    reset_fight();
    fought(0, 15, 600, 6000);
    play_flag(GF_DIFFICULTY) = 2;
    end_stage();
    EXPECT_TRUE(faded_toward(k_title_scene)) << "no ending scene: the title";
}

// Between the rush's arenas the hero starts afresh: level 1 without experience, gold, charges,
// ailments, power-ups or combo.
TEST_F(StageEnd, TheRushResetsTheHeroBetweenArenas)
{
    fought(0, 3, 600, 1800);
    PlayState& ps = g_play_state;
    ps.status.level = 12;
    ps.status.exp = 5000;
    ps.level_start_exp = 4000.0f;
    ps.status.gold = 777;
    ps.boost_gauge = 50.0f;
    ps.magic_charge = 3.0f;
    ps.charge_level = 2;
    ps.ailment_bits = 0x5;
    ps.ailment_ticks[2] = 90;
    ps.powerup_bits = 0x9;
    ps.powerup_ticks[0] = 300;
    ps.combo_count = 7;
    ps.combo_timer = 40;
    end_stage();
    EXPECT_EQ(ps.requested_scene_id, k_fourth_arena_scene);
    EXPECT_EQ(ps.status.level, 1);
    EXPECT_EQ(ps.status.exp, 0);
    EXPECT_EQ(ps.level_start_exp, 0.0f);
    EXPECT_EQ(ps.status.gold, 0);
    EXPECT_EQ(ps.boost_gauge, 0.0f);
    EXPECT_EQ(ps.magic_charge, 0.0f);
    EXPECT_EQ(ps.charge_level, 0);
    EXPECT_EQ(ps.ailment_bits, 0u);
    EXPECT_EQ(ps.ailment_ticks[2], 0);
    EXPECT_EQ(ps.powerup_bits, 0u);
    EXPECT_EQ(ps.powerup_ticks[0], 0);
    EXPECT_EQ(ps.combo_count, 0);
    EXPECT_EQ(ps.combo_timer, 0u);
    EXPECT_EQ(g_ta_records.entries[ta_index(1, 3)].best_ms, 10000u)
        << "the stage recorded under its own entry";
}

// A new run starts with no record marked new.
TEST_F(StageEnd, ClearingTheNewFlagsUnmarksEveryEntry)
{
    for (TimeAttackEntry& entry : g_ta_records.entries)
        entry.new_record = 1;
    timeattack_clear_new_flags();
    for (const TimeAttackEntry& entry : g_ta_records.entries)
        EXPECT_EQ(entry.new_record, 0);
}
