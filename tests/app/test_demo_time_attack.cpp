// The title's time attack played on the demo data with the keyboard, the mouse and a pad: the arena
// list, the seeded rivals' board over its three pages, and the mid-boss fight in the arena "Pomrel 1"
// that ends, records its time and returns to the arena list; and the statue of "Brisanne", the winged
// giant "Tormol", the colossus "Quenhallo", the sea-beast "Ormundy", the titan "Vestrel" and the
// masked giant "Morthane" fought in their own stages and in the boss rush.
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_leaderboards.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "lowlv/input/input_poll.h"
#include "object/boss/go_boss.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndzzz.h"
#include "object/wnd/go_wndzzz_local.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"
#include "platform/steam_api.h"

#include "lib/demo_bosses.h"
#include "lib/store_writer.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

constexpr int k_boss_rush_row = 0;
constexpr int k_pomrel_row = 1;
constexpr int k_pomrel_scene = 69;
constexpr int k_brisanne_row = 2;
constexpr int k_tormol_row = 5;
constexpr int k_quenhallo_row = 6;
constexpr int k_ormundy_row = 8;
constexpr int k_vestrel_row = 14;
constexpr int k_morthane_row = 15;
constexpr int k_view_leaderboards_row = 16;
// The scenes of the rush's stages between the bosses the demo has, whose arenas hold the halls'
// mid-bosses.
constexpr int k_oswinde_scene = 108;
constexpr int k_fesker_scene = 128;
constexpr int k_bexwan_scene = 142;

// A stage the demo fights a boss in: its scene, the boss's class and the story flag its defeat would
// write in the story.
struct StageBoss {
    int scene;
    std::uint8_t class_code;
    int story_flag;
};
constexpr StageBoss k_brisanne{DEMO_BOSS1_ARENA_SCENE, 2, demo_boss_gate(DEMO_BOSS1_ARENA_SCENE).story_flag};
constexpr StageBoss k_tormol{DEMO_BOSS2_ARENA_SCENE, 3, demo_boss_gate(DEMO_BOSS2_ARENA_SCENE).story_flag};
constexpr StageBoss k_quenhallo{DEMO_BOSS3_ARENA_SCENE, 4, demo_boss_gate(DEMO_BOSS3_ARENA_SCENE).story_flag};
constexpr StageBoss k_ormundy{DEMO_BOSS4_ARENA_SCENE, 5, demo_boss_gate(DEMO_BOSS4_ARENA_SCENE).story_flag};
constexpr StageBoss k_vestrel{DEMO_BOSS5_ARENA_SCENE, 6, GF_BOSS5_DEFEATED};
constexpr StageBoss k_morthane{DEMO_BOSS7_ARENA_SCENE, 7, demo_boss_gate(DEMO_BOSS7_ARENA_SCENE).story_flag};

// The demo after one story clear, with the rivals' boards seeded in its store.
class DemoTimeAttack : public SceneRoadPass {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_seed(m_game.user().data_home() / "kro_store"));
        SceneRoadPass::SetUp();
        m_saved_clears = g_game_clear_flag;
        g_game_clear_flag = 1;
    }
    void TearDown() override
    {
        g_game_clear_flag = m_saved_clears;
        SceneRoadPass::TearDown();
    }

    static GoWndZzz* arena_window()
    {
        if (g_pool_wndzzz.count == 0) return nullptr;
        auto* window = static_cast<GoWndZzz*>(g_pool_wndzzz.active[0]);
        return window->flags & GO_FLAG_DEAD ? nullptr : window;
    }
    // What a player does on the title and in the arena window, with one device.
    class Hands {
    public:
        virtual ~Hands() = default;
        virtual void choose_title_row(const char* text) = 0;
        virtual void choose(std::int32_t row) = 0;
        virtual void back() = 0;
    };
    // Steps the cursor a row at a time until it stands on the row, and decides there.
    class StepHands : public Hands {
    public:
        void choose(std::int32_t row) override
        {
            for (int step = 0; step < 40 && arena_window()->cursor != row; ++step)
                this->step(arena_window()->cursor < row);
            ASSERT_EQ(arena_window()->cursor, row);
            decide();
        }

    protected:
        virtual void step(bool down) = 0;
        virtual void decide() = 0;
    };
    // The arrow keys, the action key to decide and the cancel key to go back.
    class KeyHands : public StepHands {
    public:
        explicit KeyHands(DemoTimeAttack& run) : m_run(run) {}
        void choose_title_row(const char* text) override { m_run.choose_title_row(text); }
        void back() override { m_run.key(DIK_X); }

    private:
        void step(bool down) override { m_run.key(down ? DIK_DOWN : DIK_UP); }
        void decide() override { m_run.key(k_key_z); }
        DemoTimeAttack& m_run;
    };
    // Steps of the pad's stick, its decide and cancel buttons.
    class PadHands : public StepHands {
    public:
        explicit PadHands(DemoTimeAttack& run) : m_run(run) {}
        void choose_title_row(const char* text) override { m_run.choose_title_row(text, true); }
        void back() override { m_run.pad_button(SCENE_ROAD_PAD_CANCEL); }

    private:
        void step(bool down) override
        {
            m_run.pad_step(0, down ? SCENE_ROAD_FULL_THROW : -SCENE_ROAD_FULL_THROW);
        }
        void decide() override { m_run.pad_button(SCENE_ROAD_PAD_DECIDE); }
        DemoTimeAttack& m_run;
    };
    // Points at the row (x 124-523, rows of 20 from y 64), a little further right each time so
    // that the pointer always moves, and clicks; the right button goes back.
    class MouseHands : public Hands {
    public:
        explicit MouseHands(DemoTimeAttack& run) : m_run(run) {}
        void choose_title_row(const char* text) override { m_run.choose_title_row(text); }
        void choose(std::int32_t row) override
        {
            m_nudge = (m_nudge + 7) % 200;
            m_run.point_at(200 + m_nudge, 64 + 20 * row + 10);
            ASSERT_EQ(arena_window()->cursor, row);
            m_run.click(0);
        }
        void back() override { m_run.click(1); }

    private:
        DemoTimeAttack& m_run;
        std::int32_t m_nudge = 0;
    };
    void play(Hands& hands);
    // Frames until the browser's page has its rows.
    bool wait_for_rows()
    {
        for (int frame = 0; frame < 120; ++frame) {
            if (!lboard_rows(*arena_window()).loading) return true;
            run_frame(k_tick);
        }
        return false;
    }
    // Frames until the flag holds the value; the frames run, or -1 when it did not within `frames`.
    // The hero is kept whole: a defeat's last blows (the titan's shock ring) would fell the demo's
    // young hero, and a hero felled there leaves the battle running.
    int frames_until_flag(int flag, std::int32_t value, int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            if (play_flag(flag) == value) return frame;
            keep_hero_whole();
            run_frame(k_tick);
        }
        return -1;
    }

    // From the title, the time attack on Normal: its arena list.
    void open_normal_time_attack(Hands& hands)
    {
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
        ASSERT_NO_FATAL_FAILURE(hands.choose_title_row("Time Attack"));
        ASSERT_NO_FATAL_FAILURE(hands.choose_title_row("Normal"));
        settle();
    }
    // In a boss's stage: the boss made, its opening played into the battle, then struck down by a
    // blow on its first part; its defeat ends the battle and writes no story.
    void fell_stage_boss(const StageBoss& stage)
    {
        ASSERT_TRUE(run_until_scene(stage.scene, 900));
        GoBoss* boss = nullptr;
        for (int frame = 0; frame < 300 && !boss; ++frame) {
            run_frame(k_tick);
            boss = boss_first_live_of(stage.class_code);
        }
        ASSERT_NE(boss, nullptr) << "the stage's script makes the boss";
        ASSERT_GE(frames_until_flag(GF_BATTLE, 1, 600), 0) << "the battle begins after the opening";
        GoXx* part = boss->Parts()[0].get();
        ASSERT_NE(part, nullptr);
        part->area<HitChain>().damage_taken = boss->status.hp + 1.0f;
        ASSERT_GE(frames_until_flag(GF_BATTLE, 0, 600), 0) << "its defeat ends the battle";
        EXPECT_EQ(play_flag(stage.story_flag), 0);
    }
    // In a mid-boss's stage: the battle begins, its foes stopped end it.
    void clear_mid_boss_stage(int scene)
    {
        ASSERT_TRUE(run_until_scene(scene, 600));
        ASSERT_GE(frames_until_flag(GF_BATTLE, 1, 120), 0);
        play_stop_enemies();
        ASSERT_GE(frames_until_flag(GF_BATTLE, 0, 600), 0);
    }
    // Frames until the stage's end has asked for the scene: through the fade, or at once when a
    // boss's fall left the screen covered.
    int ticks_until_scene_asked(std::int32_t scene)
    {
        int ticks = 0;
        while (g_fade.pending_scene != scene && g_play_state.requested_scene_id != scene && ticks < 400) {
            run_frame(k_tick);
            ++ticks;
        }
        return ticks;
    }

    // The game shut down and started again in this process, as the next test's start does.
    void restart_game()
    {
        SceneRoadPass::TearDown();
        SceneRoadPass::SetUp();
        g_game_clear_flag = 1;
    }

    std::uint8_t m_saved_clears = 0;
};

// The local user's time on a board of the store, read as the game reads boards.
std::int32_t own_board_time(const char* board)
{
    CSteamLeaderboards reader;
    reader.FindStageBoard(board);
    SteamAPI_RunCallbacks();
    if (!reader.DownloadEntries(k_ELeaderboardDataRequestGlobalAroundUser, 0)) return 0;
    SteamAPI_RunCallbacks();
    return reader.m_downloaded_count > 0 ? reader.m_rows[0].score : 0;
}

} // namespace

void DemoTimeAttack::play(Hands& hands)
{
    ASSERT_NO_FATAL_FAILURE(open_normal_time_attack(hands));
    ASSERT_NE(g_leaderboards, nullptr) << "the store is open";
    ASSERT_NE(arena_window(), nullptr);
    EXPECT_EQ(arena_window()->mode, WNDZZZ_MODE_ARENAS);

    // The board list, then Pomrel 1's rivals page by page with their names.
    ASSERT_NO_FATAL_FAILURE(hands.choose(k_view_leaderboards_row));
    ASSERT_EQ(arena_window()->mode, WNDZZZ_MODE_BOARDS);
    ASSERT_NO_FATAL_FAILURE(hands.choose(k_pomrel_row));
    ASSERT_EQ(arena_window()->mode, WNDZZZ_MODE_BROWSER);
    const struct {
        std::int32_t entries, first_rank;
        const char* first_name;
    } pages[] = {{15, 1, "Rival 01"}, {15, 16, "Rival 16"}, {1, 31, "Rival 31"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.first_rank);
        ASSERT_TRUE(wait_for_rows());
        const LboardRows rows = lboard_rows(*arena_window());
        EXPECT_EQ(rows.entries, page.entries);
        EXPECT_EQ(g_leaderboards->m_rows[0].global_rank, page.first_rank);
        EXPECT_STREQ(g_leaderboards->m_rows[0].name, page.first_name);
        ASSERT_NO_FATAL_FAILURE(hands.choose(rows.entries + 1)); // "Next Page" / "First Page"
    }
    hands.back();
    hands.back();
    ASSERT_EQ(arena_window()->mode, WNDZZZ_MODE_ARENAS);

    // The fight: the arena's mid-boss falls, the battle ends, and 181 ticks later the stage does.
    ASSERT_NO_FATAL_FAILURE(hands.choose(k_pomrel_row));
    ASSERT_NO_FATAL_FAILURE(clear_mid_boss_stage(k_pomrel_scene));
    EXPECT_EQ(ticks_until_scene_asked(DEMO_TITLE_SCENE), 181);
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 600));
    for (int frame = 0; frame < 120 && !arena_window(); ++frame)
        run_frame(k_tick);

    ASSERT_NE(arena_window(), nullptr) << "the arena list again, once the screen is uncovered";
    EXPECT_EQ(arena_window()->cursor, k_pomrel_row);
    const TimeAttackEntry& record = g_ta_records.entries[ta_index(0, k_pomrel_row)];
    EXPECT_EQ(record.new_record, 1);
    EXPECT_GT(record.best_ms, 0u);
    EXPECT_TRUE(std::filesystem::exists(m_game.user().user_folder() / "record.ta"));
    EXPECT_EQ(own_board_time("Time Attack - Normal - Pomrel 1"), static_cast<std::int32_t>(record.best_ms));
}

TEST_F(DemoTimeAttack, TheKeyboardBrowsesTheRivalsAndFightsPomrel)
{
    KeyHands hands(*this);
    play(hands);
}

TEST_F(DemoTimeAttack, TheMouseBrowsesTheRivalsAndFightsPomrel)
{
    MouseHands hands(*this);
    play(hands);
}

TEST_F(DemoTimeAttack, APadBrowsesTheRivalsAndFightsPomrel)
{
    ASSERT_NO_FATAL_FAILURE(attach_pad());
    PadHands hands(*this);
    play(hands);
}

// Brisanne's, Tormol's, Quenhallo's, Ormundy's and Vestrel's own stages fight their bosses, and each
// ends 181 ticks after the battle with its time recorded.
TEST_F(DemoTimeAttack, EachBossIsFoughtInItsOwnStage)
{
    KeyHands hands(*this);
    ASSERT_NO_FATAL_FAILURE(open_normal_time_attack(hands));
    const struct {
        int row;
        StageBoss boss;
    } stages[] = {{k_brisanne_row, k_brisanne},
                  {k_tormol_row, k_tormol},
                  {k_quenhallo_row, k_quenhallo},
                  {k_ormundy_row, k_ormundy},
                  {k_vestrel_row, k_vestrel}};
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.row);
        for (int frame = 0; frame < 120 && !arena_window(); ++frame)
            run_frame(k_tick);
        ASSERT_NE(arena_window(), nullptr);
        ASSERT_NO_FATAL_FAILURE(hands.choose(stage.row));
        ASSERT_NO_FATAL_FAILURE(fell_stage_boss(stage.boss));
        EXPECT_EQ(ticks_until_scene_asked(DEMO_TITLE_SCENE), 181);
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 600));
        const TimeAttackEntry& record = g_ta_records.entries[ta_index(0, stage.row)];
        EXPECT_EQ(record.new_record, 1);
        EXPECT_GT(record.best_ms, 0u);
    }
}

// The boss rush fights its way from its first stage through the statue, the bridge and the colossus
// to the sea-beast.
TEST_F(DemoTimeAttack, TheBossRushFightsThroughTheStatueTheBridgeAndTheColossusToTheSeaBeast)
{
    KeyHands hands(*this);
    ASSERT_NO_FATAL_FAILURE(open_normal_time_attack(hands));
    ASSERT_NE(arena_window(), nullptr);
    ASSERT_NO_FATAL_FAILURE(hands.choose(k_boss_rush_row));
    ASSERT_NO_FATAL_FAILURE(clear_mid_boss_stage(k_pomrel_scene));
    ASSERT_NO_FATAL_FAILURE(fell_stage_boss(k_brisanne)) << "the rush goes on to the statue";
    EXPECT_EQ(play_flag(GF_TA_STAGE), k_brisanne_row);
    ASSERT_NO_FATAL_FAILURE(clear_mid_boss_stage(k_oswinde_scene));
    ASSERT_NO_FATAL_FAILURE(clear_mid_boss_stage(k_fesker_scene));
    ASSERT_NO_FATAL_FAILURE(fell_stage_boss(k_tormol)) << "and on to the bridge";
    EXPECT_EQ(play_flag(GF_TA_STAGE), k_tormol_row);
    ASSERT_NO_FATAL_FAILURE(fell_stage_boss(k_quenhallo)) << "and on to the colossus";
    EXPECT_EQ(play_flag(GF_TA_STAGE), k_quenhallo_row);
    ASSERT_NO_FATAL_FAILURE(clear_mid_boss_stage(k_bexwan_scene));
    ASSERT_NO_FATAL_FAILURE(fell_stage_boss(k_ormundy)) << "and on to the sea-beast";
    EXPECT_EQ(play_flag(GF_TA_STAGE), k_ormundy_row);
}

// The boss rush's fourteenth stage fights the titan: the rush is put at its thirteenth while its
// first stage ends, rather than fought through the stages between.
TEST_F(DemoTimeAttack, TheBossRushsFourteenthStageFightsTheTitan)
{
    KeyHands hands(*this);
    ASSERT_NO_FATAL_FAILURE(open_normal_time_attack(hands));
    ASSERT_NE(arena_window(), nullptr);
    ASSERT_NO_FATAL_FAILURE(hands.choose(k_boss_rush_row));
    ASSERT_NO_FATAL_FAILURE(clear_mid_boss_stage(k_pomrel_scene));
    play_flag(GF_TA_STAGE) = k_vestrel_row - 1;
    ASSERT_NO_FATAL_FAILURE(fell_stage_boss(k_vestrel)) << "the rush goes on to the titan";
    EXPECT_EQ(play_flag(GF_TA_STAGE), k_vestrel_row);
}

// "Morthane"'s own stage fights the masked giant and ends 181 ticks after the battle with its time
// recorded on its row.
TEST_F(DemoTimeAttack, MorthanesOwnStageFightsTheMaskedGiant)
{
    KeyHands hands(*this);
    ASSERT_NO_FATAL_FAILURE(open_normal_time_attack(hands));
    ASSERT_NE(arena_window(), nullptr);
    ASSERT_NO_FATAL_FAILURE(hands.choose(k_morthane_row));
    ASSERT_NO_FATAL_FAILURE(fell_stage_boss(k_morthane));
    EXPECT_EQ(ticks_until_scene_asked(DEMO_TITLE_SCENE), 181);
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 600));
    const TimeAttackEntry& record = g_ta_records.entries[ta_index(0, k_morthane_row)];
    EXPECT_EQ(record.new_record, 1);
    EXPECT_GT(record.best_ms, 0u);
}

// The boss rush's last stage fights the masked giant, and its fall records the rush: the rush is put
// at its fourteenth stage while its first ends, rather than fought through the stages between.
TEST_F(DemoTimeAttack, TheBossRushsLastStageFightsTheMaskedGiantAndRecordsTheRush)
{
    KeyHands hands(*this);
    ASSERT_NO_FATAL_FAILURE(open_normal_time_attack(hands));
    ASSERT_NE(arena_window(), nullptr);
    ASSERT_NO_FATAL_FAILURE(hands.choose(k_boss_rush_row));
    ASSERT_NO_FATAL_FAILURE(clear_mid_boss_stage(k_pomrel_scene));
    play_flag(GF_TA_STAGE) = k_morthane_row - 1;
    ASSERT_NO_FATAL_FAILURE(fell_stage_boss(k_morthane)) << "the rush goes on to the masked giant";
    EXPECT_EQ(play_flag(GF_TA_STAGE), k_morthane_row);
    const TimeAttackEntry& rush = g_ta_records.entries[ta_index(0, k_boss_rush_row)];
    int frames = 0;
    for (; rush.new_record == 0 && frames < 400; ++frames)
        run_frame(k_tick);
    EXPECT_EQ(rush.new_record, 1) << "the rush recorded as it ends";
    EXPECT_GT(rush.best_ms, 0u);
    EXPECT_EQ(g_ta_records.entries[ta_index(0, k_morthane_row)].new_record, 1) << "and the stage's own time";
}

// A game started again after a boss rush left mid-way begins at the title's main menu, whose "Time
// Attack" row opens the arena list: the rush's arena page does not carry over into the new start.
TEST_F(DemoTimeAttack, AGameStartedAgainAfterARushOffersTheTimeAttackOnItsMainMenu)
{
    KeyHands hands(*this);
    ASSERT_NO_FATAL_FAILURE(open_normal_time_attack(hands));
    ASSERT_NE(arena_window(), nullptr);
    ASSERT_NO_FATAL_FAILURE(hands.choose(k_boss_rush_row));
    ASSERT_NO_FATAL_FAILURE(clear_mid_boss_stage(k_pomrel_scene));
    ASSERT_TRUE(run_until_scene(DEMO_BOSS1_ARENA_SCENE, 900)) << "the rush goes on";

    ASSERT_NO_FATAL_FAILURE(restart_game());
    ASSERT_NO_FATAL_FAILURE(open_normal_time_attack(hands));
    ASSERT_NE(arena_window(), nullptr);
    EXPECT_EQ(arena_window()->mode, WNDZZZ_MODE_ARENAS);
    EXPECT_EQ(play_flag(GF_TIME_ATTACK), 0) << "no stage yet";
}
