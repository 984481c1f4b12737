// The road's retry and save points played by keys. A new game as the README tells a player to play
// it: the first room fought first, then the merchant's sword bought and the smith's shop opened,
// each keeper talked to by facing him and pressing Z, and the sword brought on to the Starting Room.
// In the Long Hall the hero falls twice and takes the game over's Retry each time, which begins in
// the hall with its foes back, the stages won before it still won and the hero whole, and the third
// try is won. In the Canopy Hall a slot is saved at the hall's save point by keys and loaded again
// from the title.
#include "game/g_game_flags.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndshop2.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "demo_road_bot.h"
#include "demo_road_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

// The merchant's second row: the first visit's gifts already hold the first row's sword.
constexpr std::int32_t k_bought_row = 1, k_bought_item = 3;
// How near a point the hero is walked before it goes on by the keys alone, and how near a person
// it stops to talk.
constexpr float k_near = 0.6f, k_talk_distance = 1.2f;
constexpr int k_fall_frames = 120 * DEMO_ROAD_FRAMES_PER_SECOND;
// Within this of the pad's middle the hero stands at it: the pad stops a walker at its edge, where
// its visit is counted.
constexpr float k_at_the_pad = 1.1f;
// The game flags that count what the hero holds: gear, rings and items.
constexpr std::size_t k_item_flags = 64;

class DemoRoadPoints : public DemoRoadPass {
protected:
    void SetUp() override
    {
        DemoRoadPass::SetUp();
        if (!HasFatalFailure()) play_unrasterised();
    }

    static bool won(int scene_id) { return g_play_state.game_flags[demo_road_won_flag(scene_id)] == 1; }
    static const GoWndMain2* menu()
    {
        return g_pool_wndmain2.count ? static_cast<const GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
    }

    // The arrows held toward the point until the hero stands within `near` of it.
    void walk_to(const D3DXVECTOR3& at, float near = k_near)
    {
        for (int frame = 0; frame < 900; ++frame) {
            const D3DXVECTOR3 hero = actor_position(*g_player);
            if (demo_flat_distance(hero, at) <= near) {
                dinput_seam_queue_keys({});
                run_frame(k_tick);
                return;
            }
            dinput_seam_queue_keys(keys_toward(std::atan2(at.z - hero.z, at.x - hero.x)));
            run_frame(k_tick);
        }
        const D3DXVECTOR3 hero = actor_position(*g_player);
        FAIL() << "the hero did not reach (" << at.x << ", " << at.z << "); it stands at (" << hero.x << ", "
               << hero.z << ")";
    }
    // From before a doorway, the arrows held through it until the scene beyond is entered.
    void walk_out(const MapVec& before, float heading, int scene_id)
    {
        ASSERT_NO_FATAL_FAILURE(walk_to(D3DXVECTOR3(before[0], before[1], before[2])));
        const std::vector<BYTE> keys = keys_toward(heading);
        for (int frame = 0; frame < 300 && !(g_play_state.scene_id == scene_id && g_scene_pending == 0);
             ++frame) {
            dinput_seam_queue_keys(keys);
            run_frame(k_tick);
        }
        dinput_seam_queue_keys({});
        ASSERT_EQ(g_play_state.scene_id, scene_id);
        ASSERT_NO_FATAL_FAILURE(wait_until_ready());
    }
    // The player's bot fights the stage's foes, walking its round between fights.
    void win(int scene_id)
    {
        const DemoRoadStage& stage = *demo_road_stage(scene_id);
        PlayerRoute round(demo_road_patrol(scene_id), true);
        const DemoRoadRules rules{.player = {.people = demo_road_people_looks(scene_id),
                                             .wander = [&round](const SeenFrame& frame, const SeenFigure& hero) {
                                                 return round.keys(frame, hero);
                                             }}};
        ASSERT_TRUE(bot_wins(stage, rules)) << stage.name;
    }

    // The hero walks up to the keeper by the arrows (round by the waypoints), stops before him
    // facing him and presses Z until his greeting has given way to his shop.
    void talk_until_the_shop_opens(std::int32_t keeper_key, std::initializer_list<D3DXVECTOR3> waypoints)
    {
        const GoActor* keeper = scene_find_actor(keeper_key);
        ASSERT_NE(keeper, nullptr);
        for (const D3DXVECTOR3& waypoint : waypoints)
            ASSERT_NO_FATAL_FAILURE(walk_to(waypoint));
        ASSERT_NO_FATAL_FAILURE(walk_to(actor_position(*keeper), k_talk_distance));
        for (int frame = 0; frame < 600 && g_pool_wndshop2.count == 0; ++frame) {
            dinput_seam_queue_keys(frame % 8 == 0 ? std::vector<BYTE>{k_key_z} : std::vector<BYTE>{});
            run_frame(k_tick);
        }
        ASSERT_EQ(g_pool_wndshop2.count, 1) << "the talk of actor " << keeper_key << " opens its shop";
        settle();
    }
    void leave_the_shop()
    {
        key(DIK_X);
        for (int frame = 0; frame < 60 && g_pool_wndshop2.count != 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(g_pool_wndshop2.count, 0);
    }
    // The merchant's second row bought, faced from the north, then the smith faced from the east.
    void shop_in_the_first_room()
    {
        ASSERT_NO_FATAL_FAILURE(talk_until_the_shop_opens(DEMO_MERCHANT_KEY, {}));
        for (std::int32_t row = 0; row < k_bought_row; ++row)
            key(DIK_DOWN);
        key(k_key_z);
        key(k_key_z);
        ASSERT_EQ(g_play_state.game_flags[k_bought_item], 1) << "the sword bought";
        ASSERT_NO_FATAL_FAILURE(leave_the_shop());
        ASSERT_NO_FATAL_FAILURE(talk_until_the_shop_opens(
            DEMO_SMITH_KEY, {D3DXVECTOR3(5.0f, 0.0f, 2.0f), D3DXVECTOR3(5.0f, 0.0f, -1.5f)}));
        ASSERT_EQ(static_cast<const GoWndShop2*>(g_pool_wndshop2.active[0])->kind, SHOP_KIND_BLACKSMITH);
        ASSERT_NO_FATAL_FAILURE(leave_the_shop());
    }

    // The hero walks into the nearest foe, swinging at none, until it falls and the game over's
    // choice is taken: "Retry".
    void fall_and_take_retry()
    {
        for (int frame = 0; frame < k_fall_frames && !g_game_over; ++frame) {
            const std::vector<D3DXVECTOR3> foes = demo_road_live_foes();
            const D3DXVECTOR3 hero = actor_position(*g_player);
            const D3DXVECTOR3* nearest = nullptr;
            for (const D3DXVECTOR3& foe : foes)
                if (!nearest || demo_flat_distance(hero, foe) < demo_flat_distance(hero, *nearest))
                    nearest = &foe;
            dinput_seam_queue_keys(nearest ? keys_toward(std::atan2(nearest->z - hero.z, nearest->x - hero.x))
                                           : std::vector<BYTE>{});
            run_frame(k_tick);
        }
        dinput_seam_queue_keys({});
        ASSERT_EQ(g_game_over, 1) << "the hero fell";
        ASSERT_NO_FATAL_FAILURE(choose_title_row("Retry"));
    }

    // What a scene holds as the hero arrives in it, which a retry there must give back.
    struct Arrival {
        int scene_id;
        D3DXVECTOR3 at;
        std::int32_t level, gold, live_foes;
        std::vector<std::int32_t> items;
        std::vector<bool> won;
    };
    static Arrival arrived()
    {
        std::vector<bool> won_stages;
        for (const DemoRoadStage& stage : demo_road())
            won_stages.push_back(won(stage.scene_id));
        return {g_play_state.scene_id,
                actor_position(*g_player),
                g_play_state.status.level,
                g_play_state.status.gold,
                g_play_state.game_flags[GF_LIVE_ENEMIES],
                {std::begin(g_play_state.game_flags), std::begin(g_play_state.game_flags) + k_item_flags},
                won_stages};
    }

    // The retry begins where the hero arrived: the scene's foes back, every stage before it still
    // won and its own not, what the hero held kept and the hero whole.
    void expect_a_fair_start(const Arrival& arrival, std::int32_t retries)
    {
        for (int frame = 0; frame < 600 && g_game_over; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(g_game_over, 0) << "the retry entered no scene";
        ASSERT_EQ(g_play_state.scene_id, arrival.scene_id) << "the retry enters the scene fallen in";
        ASSERT_NO_FATAL_FAILURE(wait_until_ready());
        EXPECT_EQ(g_play_state.game_flags[GF_RETRY_COUNT], retries);
        EXPECT_EQ(arrived().won, arrival.won) << "the stages won before it still won, its own not";
        EXPECT_EQ(g_play_state.game_flags[GF_LIVE_ENEMIES], arrival.live_foes) << "the foes back";
        const Arrival now = arrived();
        EXPECT_EQ(now.items, arrival.items) << "what the hero held kept";
        EXPECT_EQ(now.gold, arrival.gold);
        EXPECT_EQ(now.level, arrival.level);
        EXPECT_EQ(g_play_state.status.hp, g_play_state.status.max_hp) << "the hero whole";
        EXPECT_LT(demo_flat_distance(now.at, arrival.at), 1.0f) << "where the hero arrived";
    }

    // Esc, the bar's fourth command (Options), its ninth row (to the title) and "yes".
    void return_to_the_title()
    {
        key(DIK_ESCAPE);
        for (int step = 0; step < 3; ++step)
            key(DIK_RIGHT);
        key(k_key_z);
        for (int step = 0; step < 8; ++step)
            key(DIK_DOWN);
        key(k_key_z);
        ASSERT_NE(menu(), nullptr);
        ASSERT_EQ(menu()->page, 15) << "the question of the row to the title";
        key(DIK_LEFT);
        key(k_key_z);
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 600));
    }
};

// Once the first room is won nothing in it can fell the hero, so what he buys there after the
// fight is his when the Starting Room, where the next Retry would begin, is entered.
TEST_F(DemoRoadPoints, ANewGameFoughtFirstShopsSafelyAndBringsItsGearOn)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    ASSERT_NO_FATAL_FAILURE(wait_until_ready());
    ASSERT_NO_FATAL_FAILURE(win(DEMO_FIRST_MAP_SCENE));
    EXPECT_EQ(g_play_state.game_flags[GF_LIVE_ENEMIES], 0);
    ASSERT_NO_FATAL_FAILURE(shop_in_the_first_room());
    const std::int32_t gold = g_play_state.status.gold;
    ASSERT_NO_FATAL_FAILURE(
        walk_out({0.0f, 0.0f, DEMO_ROOM_HALF - 1.5f}, SCENE_ROAD_NORTH, DEMO_SECOND_MAP_SCENE));
    EXPECT_EQ(g_play_state.game_flags[k_bought_item], 1) << "the bought sword";
    EXPECT_EQ(g_play_state.status.gold, gold);
    EXPECT_TRUE(won(DEMO_FIRST_MAP_SCENE));
}

// Loaded in the Starting Room, the hero walks through its east doorway; each fall in the Long Hall
// is retried there, and the third try is won.
TEST_F(DemoRoadPoints, AFallInAHallIsRetriedThereAndTheThirdTryWins)
{
    ASSERT_NO_FATAL_FAILURE(
        load_slot(demo_road_stage_slot(*demo_road_stage(DEMO_SECOND_MAP_SCENE)), DEMO_SECOND_MAP_SCENE));
    const DemoHall& long_hall = demo_halls().front();
    ASSERT_NO_FATAL_FAILURE(
        walk_out({DEMO_ROOM_HALF - 1.5f, 0.0f, DEMO_EAST_DOOR_Z}, SCENE_ROAD_EAST, long_hall.scene_id));
    const Arrival arrival = arrived();
    for (std::int32_t retries = 1; retries <= 2; ++retries) {
        SCOPED_TRACE(retries);
        ASSERT_NO_FATAL_FAILURE(fall_and_take_retry());
        ASSERT_NO_FATAL_FAILURE(expect_a_fair_start(arrival, retries));
    }
    ASSERT_NO_FATAL_FAILURE(win(long_hall.scene_id));
}

// A hall's save point takes a swing struck from it for a swing while the hall's foes stand; the hall
// won, decide there opens the save screen and the slot it writes loads from the title.
TEST_F(DemoRoadPoints, AHallsSavePointSavesASlotThatTheTitleLoads)
{
    const DemoRoadStage& stage = *demo_road_stage(DEMO_CANOPY_HALL_SCENE);
    ASSERT_TRUE(stage.save_point);
    ASSERT_NO_FATAL_FAILURE(load_slot(demo_road_stage_slot(stage), stage.scene_id));
    const MapVec pad = demo_hall_point(*demo_road_hall_of(stage), DEMO_HALL_SAVE_POSITION);
    const auto stand_on_the_pad = [&] {
        ASSERT_NO_FATAL_FAILURE(walk_to(D3DXVECTOR3(pad[0], 0.0f, pad[2]), k_at_the_pad));
        for (int frame = 0; frame < 60 && g_play_state.game_flags[GF_ON_SAVE_POINT] == 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(g_play_state.game_flags[GF_ON_SAVE_POINT], 1) << "on the hall's save point";
    };
    ASSERT_NO_FATAL_FAILURE(stand_on_the_pad());
    key(k_key_z);
    EXPECT_EQ(menu(), nullptr) << "a swing on the pad while the hall's foes stand";
    ASSERT_NO_FATAL_FAILURE(win(stage.scene_id));
    ASSERT_NO_FATAL_FAILURE(stand_on_the_pad());
    key(k_key_z);
    ASSERT_NE(menu(), nullptr) << "the save point of a won hall opens the save screen";
    ASSERT_EQ(menu()->mode, MAIN2_MODE_SAVE);
    key(DIK_DOWN);
    key(k_key_z); // an empty slot is written at once
    ASSERT_EQ(g_save_file_no, 1);
    SaveSummary summary;
    ASSERT_EQ(save_read_header("kro_01.nacci", summary), 1) << "the second slot written";
    EXPECT_STREQ(summary.location, stage.name);
    key(DIK_ESCAPE);
    ASSERT_EQ(menu(), nullptr);
    const Arrival saved = arrived();

    ASSERT_NO_FATAL_FAILURE(return_to_the_title());
    ASSERT_NO_FATAL_FAILURE(choose_title_row("Load Game"));
    settle();
    key(k_key_z); // the list opens on the slot saved last
    key(k_key_z); // the title's question starts on "yes"
    ASSERT_TRUE(run_until_scene(stage.scene_id, 600)) << "the slot's hall";
    ASSERT_NO_FATAL_FAILURE(wait_until_ready());
    const Arrival loaded = arrived();
    EXPECT_EQ(loaded.level, saved.level);
    EXPECT_EQ(loaded.items, saved.items);
    EXPECT_LT(demo_flat_distance(loaded.at, saved.at), 1.0f) << "where the slot was saved";
    EXPECT_TRUE(won(DEMO_LONG_HALL_SCENE));
    EXPECT_TRUE(won(stage.scene_id));
}

} // namespace
