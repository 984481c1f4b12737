// The demo's road at its arrivals: the boss hall entered by a door, a load and a continue; a slot
// loaded in each boss arena and a time attack's stage; the first room's ladder up to its ledge;
// and the load question of the camp menu and of the title, opened again after each of its answers.
#include "game/g_fade.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_save.h"
#include "game/g_settings.h"
#include "lib/demo_bosses.h"
#include "lib/demo_room.h"
#include "lib/demo_writer.h"
#include "lib/save_writer.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndzzz.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "demo_bosses_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* k_slot = "kro_00.nacci";
constexpr std::int32_t k_slot_level = 30;

// What the hall shows of each gate: its arch, and the way through it.
struct HallView {
    std::vector<bool> arches;
    std::vector<bool> ways;
    bool operator==(const HallView&) const = default;
};

HallView hall_view()
{
    HallView view;
    for (std::size_t slot = 0; slot < std::size(DEMO_BOSS_GATES); ++slot) {
        const MapVec& at = DEMO_BOSS_GATES[slot].at;
        view.arches.push_back(scene_find_mesh(("gate_0" + std::to_string(slot + 1)).c_str()) != nullptr);
        view.ways.push_back(region_entry_contains(at[0], at[1] + DEMO_GATE_HEIGHT / 2, at[2]));
    }
    return view;
}

const GoWndMain2* menu()
{
    return g_pool_wndmain2.count ? static_cast<const GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
}

// Where an arrival leaves the hero in an arena.
template <typename Pass> class ArenaArrivals : public Pass {
protected:
    using Pass::Pass;

    // Frames with the hero kept whole until it stands with no event holding the world.
    bool stands_free()
    {
        for (int frame = 0; frame < 900; ++frame) {
            this->keep_hero_whole();
            this->run_frame(k_tick);
            if (frame > 30 && g_player && g_player->on_ground && !script_event_running()) return true;
        }
        return false;
    }
    // The hero on the floor a door arrival at `arrival` stands on, walking toward the arena's middle.
    void expect_on_the_floor_and_walking(const MapVec& arrival)
    {
        ASSERT_TRUE(stands_free());
        GoActor& hero = *g_player;
        const float floor = arrival[1] - 0.5f;
        EXPECT_NEAR(hero.ground_height, floor, 0.25f) << "on the floor of the door's arrival";
        EXPECT_GE(hero.world._42, floor);

        const D3DXVECTOR3 from = actor_position(hero);
        const std::vector<BYTE> inward = this->keys_toward(std::atan2(-from.z, -from.x));
        for (int frame = 0; frame < 30; ++frame) {
            this->keep_hero_whole();
            dinput_seam_queue_keys(inward);
            this->run_frame(k_tick);
        }
        dinput_seam_queue_keys({});
        const D3DXVECTOR3 to = actor_position(hero);
        // Some arenas' winds hold the hero back; one under the floor does not move at all.
        EXPECT_GT(std::hypot(to.x - from.x, to.z - from.z), 0.3f) << "it walks";
    }
};

class DemoRoadArrivals : public DemoBosses {
protected:
    // The hall as a door arrival shows it: every arch, and a way through each gate with an arena.
    void expect_the_door_arrivals_hall(const HallView& seen)
    {
        for (std::size_t slot = 0; slot < std::size(DEMO_BOSS_GATES); ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_TRUE(seen.arches[slot]);
            EXPECT_EQ(seen.ways[slot], DEMO_BOSS_GATES[slot].arena_scene != 0);
        }
    }
    // The slot written as the save screen writes it, where the hero stands.
    static void save_here() { ASSERT_EQ(save_write(k_slot), S_OK); }
    // The hero falls; the game over's Retry takes the game back to the retry point.
    void fall_and_retry()
    {
        g_play_state.status.hp = g_player->status.hp = 0.0f;
        ASSERT_NO_FATAL_FAILURE(choose_title_row("Retry"));
    }
};

TEST_F(DemoRoadArrivals, TheBossHallShowsEveryGateAfterADoorArrival)
{
    ASSERT_NO_FATAL_FAILURE(arrive_by_the_ledge_gate());
    expect_the_door_arrivals_hall(hall_view());
}

TEST_F(DemoRoadArrivals, TheBossHallShowsEveryGateAfterALoad)
{
    ASSERT_NO_FATAL_FAILURE(arrive_by_the_ledge_gate());
    const HallView by_door = hall_view();
    ASSERT_NO_FATAL_FAILURE(save_here());
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_FIRST_MAP_SCENE));
    ASSERT_EQ(save_load(k_slot), 0);
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 300));
    ASSERT_NO_FATAL_FAILURE(wait_until_free());
    EXPECT_EQ(hall_view(), by_door);
}

TEST_F(DemoRoadArrivals, TheBossHallShowsEveryGateAfterAContinue)
{
    ASSERT_NO_FATAL_FAILURE(arrive_by_the_ledge_gate());
    const HallView by_door = hall_view();
    ASSERT_NO_FATAL_FAILURE(save_here()); // the hall becomes the retry point
    ASSERT_NO_FATAL_FAILURE(fall_and_retry());
    for (int frame = 0; frame < 300 && play_flag(GF_RETRY_COUNT) == 0; ++frame)
        run_frame(k_tick);
    ASSERT_NO_FATAL_FAILURE(wait_until_free());
    EXPECT_EQ(play_flag(GF_RETRY_COUNT), 1) << "entered by the continue";
    EXPECT_EQ(hall_view(), by_door);
}

// Pushed up the ladder and on, the hero is carried off its top onto the ledge and walks on free.
TEST_F(DemoRoadArrivals, TheHeroClimbsTheLadderOntoTheLedgeAndWalksOff)
{
    GoXx* ladder = nullptr;
    goxx_for_each_live(GOXX_MOVER, [&](GoXx& object) { ladder = &object; });
    ASSERT_NE(ladder, nullptr);
    const Mover& mover = ladder->area<Mover>();
    hold_hero_at(DEMO_LADDER_ENTRY[0], DEMO_LADDER_ENTRY[2]);
    run_unharmed(2);

    const std::vector<BYTE> up = keys_toward(mover.params.direction);
    int frames = 0;
    for (; frames < 120 && mover.progress < 1.0f; ++frames) {
        dinput_seam_queue_keys(up);
        run_unharmed();
    }
    ASSERT_EQ(mover.progress, 1.0f) << "at the ladder's top after " << frames << " frames";
    for (int frame = 0; frame < 30; ++frame) {
        dinput_seam_queue_keys(up);
        run_unharmed();
    }
    EXPECT_EQ(mover.progress, 0.0f) << "off the ladder";
    EXPECT_TRUE(hero().on_ground);
    EXPECT_NEAR(hero().ground_height, DEMO_LEDGE_HEIGHT, 0.05f) << "on the ledge";
    EXPECT_LT(hero().world._43, DEMO_LADDER_END[2] - 0.5f) << "walked on past the top";

    const D3DXVECTOR3 on_ledge = actor_position(hero());
    for (int frame = 0; frame < 20; ++frame) {
        dinput_seam_queue_keys(keys_toward(SCENE_ROAD_WEST));
        run_unharmed();
    }
    dinput_seam_queue_keys({});
    EXPECT_LT(hero().world._41, on_ledge.x - 0.5f) << "free to walk along the ledge";
}

// The camp menu's load question starts on "no" each time it opens: after a load, after "no" and
// after cancel. Deciding at once shows where it started: "no" goes back to the list and loads
// nothing.
TEST_F(DemoRoadArrivals, TheCampMenusLoadQuestionStartsOnNoAfterYesNoAndCancel)
{
    g_save_file_no = 0;
    ASSERT_NO_FATAL_FAILURE(save_here());
    const auto open_question = [&] {
        key(k_key_z);
        ASSERT_NE(menu(), nullptr);
        ASSERT_EQ(menu()->page, 7) << "the load's question";
    };
    const auto decide_at_once_goes_back = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_NO_FATAL_FAILURE(open_question());
        key(k_key_z);
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->page, 6) << "the question started on \"no\"";
        EXPECT_EQ(g_fade.arrival.tag[0], '\0') << "nothing loaded";
    };

    key(DIK_ESCAPE);
    key(DIK_RIGHT);
    key(DIK_RIGHT);
    key(k_key_z);
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(menu()->page, 6) << "Load";
    ASSERT_NO_FATAL_FAILURE(open_question());
    key(DIK_LEFT);
    key(k_key_z);
    ASSERT_TRUE(run_until_scene(DEMO_FIRST_MAP_SCENE, 300));
    ASSERT_NO_FATAL_FAILURE(wait_until_free());
    ASSERT_EQ(menu(), nullptr) << "loaded";

    key(DIK_ESCAPE);
    key(k_key_z); // the bar opens on the command chosen last
    ASSERT_NO_FATAL_FAILURE(decide_at_once_goes_back("after yes"));
    ASSERT_NO_FATAL_FAILURE(decide_at_once_goes_back("after no"));
    ASSERT_NO_FATAL_FAILURE(open_question());
    key(DIK_X);
    ASSERT_EQ(menu()->page, 6);
    ASSERT_NO_FATAL_FAILURE(decide_at_once_goes_back("after cancel"));
}

// The title's load question starts on "yes" each time: after cancel, after "no" and, the game
// back at the title, after a load.
TEST_F(DemoRoadArrivals, TheTitlesLoadQuestionStartsOnYesAfterCancelNoAndYes)
{
    g_save_file_no = 0;
    ASSERT_NO_FATAL_FAILURE(save_here());
    const auto to_the_titles_list = [&] {
        ASSERT_EQ(scene_request_change(DEMO_TITLE_SCENE, true), 0);
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 300));
        ASSERT_NO_FATAL_FAILURE(choose_title_row("Load Game"));
        settle();
        ASSERT_NE(menu(), nullptr);
        ASSERT_EQ(menu()->page, 8);
    };
    const auto question_starts_on_yes = [&](const char* after) {
        SCOPED_TRACE(after);
        key(k_key_z);
        ASSERT_NE(menu(), nullptr);
        ASSERT_EQ(menu()->page, 9) << "the title's load question";
        key(k_key_z);
        ASSERT_TRUE(run_until_scene(DEMO_FIRST_MAP_SCENE, 300)) << "the question started on \"yes\"";
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    };

    ASSERT_NO_FATAL_FAILURE(to_the_titles_list());
    key(k_key_z);
    key(DIK_X);
    ASSERT_EQ(menu()->page, 8);
    ASSERT_NO_FATAL_FAILURE(question_starts_on_yes("after cancel"));

    ASSERT_NO_FATAL_FAILURE(to_the_titles_list());
    key(k_key_z);
    key(DIK_RIGHT);
    key(k_key_z);
    ASSERT_EQ(menu()->page, 8) << "\"no\" goes back to the list";
    ASSERT_NO_FATAL_FAILURE(question_starts_on_yes("after no"));

    ASSERT_NO_FATAL_FAILURE(to_the_titles_list());
    ASSERT_NO_FATAL_FAILURE(question_starts_on_yes("after yes"));
}

// A boss arena and where a door arrival puts the hero in it.
struct ArenaArrival {
    const char* name;
    int scene;
    MapVec arrival;
};

void PrintTo(const ArenaArrival& arena, std::ostream* out)
{
    *out << arena.name << " (scene " << arena.scene << ")";
}

const ArenaArrival k_arenas[] = {
    {"Brisanne", DEMO_BOSS1_ARENA_SCENE, demo_boss_gate(DEMO_BOSS1_ARENA_SCENE).arrival},
    {"Tormol", DEMO_BOSS2_ARENA_SCENE, demo_boss_gate(DEMO_BOSS2_ARENA_SCENE).arrival},
    {"Quenhallo", DEMO_BOSS3_ARENA_SCENE, demo_boss_gate(DEMO_BOSS3_ARENA_SCENE).arrival},
    {"Ormundy", DEMO_BOSS4_ARENA_SCENE, demo_boss_gate(DEMO_BOSS4_ARENA_SCENE).arrival},
    {"VestrelSmall", DEMO_BOSS5_SMALL_ARENA_SCENE, demo_boss_gate(DEMO_BOSS5_SMALL_ARENA_SCENE).arrival},
    {"Vestrel", DEMO_BOSS5_ARENA_SCENE, demo_boss_gate(DEMO_BOSS5_ARENA_SCENE).arrival},
    {"Morthane", DEMO_BOSS7_ARENA_SCENE, DEMO_BOSS7_ARRIVAL},
    {"LastArena", DEMO_BOSS8_ARENA_SCENE, DEMO_BOSS7_ARRIVAL},
};

// A story slot of a level-30 hero in an arena, written by the slot writer as the command line
// writes it, loaded from the title.
class DemoRoadArenaLoad : public ArenaArrivals<SceneRoadPass>,
                          public ::testing::WithParamInterface<ArenaArrival> {
protected:
    void load_slot_in(int scene)
    {
        const std::vector<std::uint8_t> bytes =
            save_slot_bytes(save_play_state_image({.level = k_slot_level, .scene_id = scene}), {});
        const std::filesystem::path path = m_game.user().user_folder() / k_slot;
        std::filesystem::create_directories(path.parent_path());
        write_host_file(path, std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
        ASSERT_EQ(save_load(k_slot), 0);
        ASSERT_TRUE(run_until_scene(scene, 300));
    }
};

// The hero arrives on the arena's floor, where a door arrival puts him, and walks.
TEST_P(DemoRoadArenaLoad, TheHeroStandsOnTheFloorAndMoves)
{
    const ArenaArrival& arena = GetParam();
    ASSERT_NO_FATAL_FAILURE(load_slot_in(arena.scene));
    expect_on_the_floor_and_walking(arena.arrival);
}

INSTANTIATE_TEST_SUITE_P(DemoRoad, DemoRoadArenaLoad, ::testing::ValuesIn(k_arenas),
                         [](const ::testing::TestParamInfo<ArenaArrival>& info) { return info.param.name; });

// The demo's game, whose title offers the time attack.
class DemoRoadTimeAttack : public ArenaArrivals<SceneRoadPass> {
protected:
    DemoRoadTimeAttack() : ArenaArrivals(demo_game_ini()) {}
    static GoWndZzz* board()
    {
        return g_pool_wndzzz.count ? static_cast<GoWndZzz*>(g_pool_wndzzz.active[0]) : nullptr;
    }
};

// A time attack's stage chosen on the board puts the hero on Brisanne's raised floor, where the
// arena's door arrival does.
TEST_F(DemoRoadTimeAttack, TheStagePutsTheHeroOnTheArenasFloor)
{
    constexpr std::int32_t k_brisanne_row = 2;
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
    ASSERT_NO_FATAL_FAILURE(choose_title_row("Time Attack"));
    ASSERT_NO_FATAL_FAILURE(choose_title_row("Normal"));
    settle();
    ASSERT_NE(board(), nullptr);
    for (int step = 0; step < 20 && board()->cursor != k_brisanne_row; ++step)
        key(board()->cursor < k_brisanne_row ? DIK_DOWN : DIK_UP);
    ASSERT_EQ(board()->cursor, k_brisanne_row);
    key(k_key_z);
    ASSERT_TRUE(run_until_scene(DEMO_BOSS1_ARENA_SCENE, 900));
    expect_on_the_floor_and_walking(demo_boss_gate(DEMO_BOSS1_ARENA_SCENE).arrival);
}

} // namespace
