// A hall's save point played by keys, from slots the test writes: in a hall whose foes stand, decide
// on the pad is a swing; in a won hall it opens the save screen, and the slot it writes loads again
// from the title. The road's campaign saves and loads at these points from a New Game, and retries
// a fall in its first hall.
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndmain2.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "demo_road_fixture.h"
#include "demo_road_stage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Within this of the pad's middle the hero stands at it: the pad stops a walker at its edge, where
// its visit is counted.
constexpr float k_at_the_pad = 1.1f;

class DemoRoadPoints : public DemoRoadPass {
protected:
    void SetUp() override
    {
        DemoRoadPass::SetUp();
        if (!HasFatalFailure()) play_unrasterised();
    }

    static const GoWndMain2* menu()
    {
        return g_pool_wndmain2.count ? static_cast<const GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
    }

    // The arrows held toward the hall's save point until the hero stands at it.
    void stand_on_the_pad(const DemoRoadStage& stage)
    {
        const MapVec pad = demo_hall_point(*demo_road_hall_of(stage), DEMO_HALL_SAVE_POSITION);
        for (int frame = 0; frame < 900; ++frame) {
            const D3DXVECTOR3 hero = actor_position(*g_player);
            if (std::hypot(hero.x - pad[0], hero.z - pad[2]) <= k_at_the_pad) break;
            dinput_seam_queue_keys(keys_toward(std::atan2(pad[2] - hero.z, pad[0] - hero.x)));
            run_frame(k_tick);
        }
        dinput_seam_queue_keys({});
        for (int frame = 0; frame < 60 && play_flag(GF_ON_SAVE_POINT) == 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(play_flag(GF_ON_SAVE_POINT), 1) << "on the hall's save point";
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

// A hall's save point takes a swing struck from it for a swing while the hall's foes stand.
TEST_F(DemoRoadPoints, AHallsSavePointTakesASwingWhileItsFoesStand)
{
    const DemoRoadStage& stage = *demo_road_stage(DEMO_CANOPY_HALL_SCENE);
    ASSERT_TRUE(stage.save_point);
    ASSERT_NO_FATAL_FAILURE(load_slot(demo_road_stage_slot(stage), stage.scene_id));
    ASSERT_GT(play_flag(GF_LIVE_ENEMIES), 0);
    ASSERT_NO_FATAL_FAILURE(stand_on_the_pad(stage));
    key(k_key_z);
    EXPECT_EQ(menu(), nullptr) << "a swing on the pad while the hall's foes stand";
}

// In a won hall decide on its save point opens the save screen, and the slot it writes loads from
// the title, in the hall, the hero as he was saved.
TEST_F(DemoRoadPoints, AWonHallsSavePointSavesASlotThatTheTitleLoads)
{
    const DemoRoadStage& stage = *demo_road_stage(DEMO_CANOPY_HALL_SCENE);
    ASSERT_NO_FATAL_FAILURE(load_slot(demo_road_stage_slot(stage, {.stage_won = true}), stage.scene_id));
    ASSERT_NO_FATAL_FAILURE(stand_on_the_pad(stage));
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
    const DemoRoadHeld saved = demo_road_held();

    ASSERT_NO_FATAL_FAILURE(return_to_the_title());
    ASSERT_NO_FATAL_FAILURE(choose_title_row("Load Game"));
    settle();
    key(k_key_z); // the list opens on the slot saved last
    key(k_key_z); // the title's question starts on "yes"
    ASSERT_TRUE(run_until_scene(stage.scene_id, 600)) << "the slot's hall";
    ASSERT_NO_FATAL_FAILURE(wait_until_ready());
    const DemoRoadHeld loaded = demo_road_held();
    EXPECT_EQ(loaded.level, saved.level);
    EXPECT_EQ(loaded.items, saved.items);
    EXPECT_EQ(loaded.won, saved.won);
    EXPECT_LT(demo_flat_distance(loaded.at, saved.at), 1.0f) << "where the slot was saved";
}

} // namespace
