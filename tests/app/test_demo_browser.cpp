// The camp menu's data browser on the running demo: the hero strikes the training slime down, and
// the browser's monster list then opens the viewer on the slime with its picture, its texts from
// the cast table and its values at the level of its enemy row, by the keyboard.
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "lib/demo_game_data.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndmain2.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr float k_swing_distance = 0.9f;
constexpr std::int32_t k_slime_position = 2; // in the monster list's first category
constexpr int k_browser_steps = 4;           // the bar opens on Equip, the browser's icon is the fifth

class DemoBrowser : public SceneRoadPass {
protected:
    static GoWndMain2* menu()
    {
        return g_pool_wndmain2.count ? static_cast<GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
    }
    static GoActor* first_of_cast(std::int32_t cast)
    {
        for (GoActor* actor : live_objects(g_pool_actor))
            if (actor->cast == cast) return actor;
        return nullptr;
    }
    // The hero, kept whole, swings at the slime from straight behind its own heading until the
    // slime falls.
    void strike_down(GoActor& slime)
    {
        GoActor& hero = *g_player;
        for (int swing = 0; swing < 60 && slime.status.hp >= 1.0f; ++swing) {
            g_play_state.status.hp = hero.status.hp = g_play_state.status.max_hp;
            const float heading = hero.attack_facing;
            const D3DXVECTOR3 at =
                actor_position(slime) -
                D3DXVECTOR3(std::cos(heading) * k_swing_distance, 0.0f, std::sin(heading) * k_swing_distance);
            actor_set_position(at + D3DXVECTOR3(0.0f, 0.5f, 0.0f), hero, hero.facing);
            dinput_seam_queue_keys({k_key_z});
            for (int frame = 0; frame < 10 && slime.status.hp >= 1.0f; ++frame) {
                run_frame(k_tick);
                dinput_seam_queue_keys({});
            }
        }
        ASSERT_LT(slime.status.hp, 1.0f) << "the swings struck the slime down";
    }
    void expect_page(std::int32_t page, const char* what)
    {
        ASSERT_NE(menu(), nullptr) << what;
        EXPECT_EQ(menu()->page, page) << what;
    }
};

TEST_F(DemoBrowser, TheDefeatedSlimesEntryShowsItsPictureTextsAndValues)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    for (int frame = 0; frame < 120; ++frame)
        run_frame(k_tick);
    GoActor* slime = first_of_cast(DEMO_SLIME_CAST);
    ASSERT_NE(slime, nullptr) << "the training slime";
    EXPECT_EQ(g_play_state.topics[DEMO_SLIME_CAST].known, 0) << "not met yet";
    // What the slime brought into the room; the viewer shows the same for its entry.
    const StatusBlock met = slime->status;
    ASSERT_NO_FATAL_FAILURE(strike_down(*slime));
    EXPECT_EQ(g_play_state.topics[DEMO_SLIME_CAST].known, 1) << "the defeat marks the entry";
    for (int frame = 0; frame < 60; ++frame) {
        g_play_state.status.hp = g_player->status.hp = g_play_state.status.max_hp;
        run_frame(k_tick);
    }

    key(DIK_ESCAPE);
    ASSERT_NE(menu(), nullptr) << "the camp menu";
    for (int step = 0; step < k_browser_steps; ++step)
        key(DIK_RIGHT);
    key(k_key_z);
    ASSERT_NO_FATAL_FAILURE(expect_page(MENU_PAGE_TOPIC_TABS, "the browser's tabs"));
    key(DIK_DOWN);
    key(k_key_z);
    ASSERT_NO_FATAL_FAILURE(expect_page(MENU_PAGE_TOPIC_CATEGORIES, "the monsters' categories"));
    key(k_key_z); // "open", where the cursor starts
    ASSERT_NO_FATAL_FAILURE(expect_page(MENU_PAGE_TOPIC_LIST, "the first category's entries"));
    key(DIK_DOWN);
    key(DIK_DOWN);
    key(k_key_z);
    ASSERT_NO_FATAL_FAILURE(expect_page(MENU_PAGE_TOPIC_VIEWER, "the viewer"));

    const MenuViewerEntry& entry = menu_viewer_entry(0);
    EXPECT_EQ(entry.position, k_slime_position);
    EXPECT_EQ(entry.cast, DEMO_SLIME_CAST);
    EXPECT_TRUE(entry.known);
    EXPECT_NE(entry.picture, nullptr);
    EXPECT_STREQ(entry.name, "SLIME");
    EXPECT_STREQ(entry.text, "A soft creature of the damp rooms.");
    const std::int32_t values[MENU_VIEWER_VALUES] = {
        static_cast<std::int32_t>(met.max_hp), static_cast<std::int32_t>(met.atk),
        static_cast<std::int32_t>(met.exp),    met.level,
        static_cast<std::int32_t>(met.def),    met.gold};
    const char* formats[MENU_VIEWER_VALUES] = {"%3d", "%3d", "%4d", "%2d", "%3d", "%4d"};
    for (int i = 0; i < MENU_VIEWER_VALUES; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, formats[i], values[i]);
        EXPECT_STREQ(entry.values[i], text) << "value " << i;
    }
    EXPECT_EQ(menu_viewer_entry(1).cast, DEMO_BAT_CAST) << "beside it, the bat";
    EXPECT_STREQ(menu_viewer_entry(1).values[0], "---") << "not met";

    key(DIK_X);
    ASSERT_NO_FATAL_FAILURE(expect_page(MENU_PAGE_TOPIC_LIST, "back on the list"));
}

} // namespace
