// The camp menu's data browser on the running demo: the hero strikes the training slime down, and
// the browser's monster list then opens the viewer on the slime with its picture, its texts from
// the cast table and its values at the level of its enemy row, by the keyboard and by the mouse.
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

// A place on the browser's road: the Right and Down presses that bring the cursor there from where
// the road left it, and the point of the 640 x 480 screen where the pointer chooses it.
struct Spot {
    int right, down;
    std::int32_t x, y;
};
constexpr Spot k_browser_icon{4, 0, 512, 24};  // the bar opens on Equip; the fifth icon, (464, 0) 96 x 32
constexpr Spot k_monsters_tab{0, 1, 340, 250}; // (192, 172) 256 x 128
constexpr Spot k_open_button{0, 0, 336, 452};  // where the cursor starts, (277, 420) 85 x 32
constexpr Spot k_slime_cell{0, 2, 143, 176};   // (64, 144) 126 x 32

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
    void choose(const Spot& spot, bool by_mouse)
    {
        if (by_mouse) {
            point_at(spot.x, spot.y);
            click(0);
            return;
        }
        for (int step = 0; step < spot.right; ++step)
            key(DIK_RIGHT);
        for (int step = 0; step < spot.down; ++step)
            key(DIK_DOWN);
        key(k_key_z);
    }
    void look_up_the_defeated_slime(bool by_mouse);
    void expect_page(std::int32_t page, const char* what)
    {
        ASSERT_NE(menu(), nullptr) << what;
        EXPECT_EQ(menu()->page, page) << what;
    }
};

void DemoBrowser::look_up_the_defeated_slime(bool by_mouse)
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
    choose(k_browser_icon, by_mouse);
    ASSERT_NO_FATAL_FAILURE(expect_page(MENU_PAGE_TOPIC_TABS, "the browser's tabs"));
    choose(k_monsters_tab, by_mouse);
    ASSERT_NO_FATAL_FAILURE(expect_page(MENU_PAGE_TOPIC_CATEGORIES, "the monsters' categories"));
    choose(k_open_button, by_mouse);
    ASSERT_NO_FATAL_FAILURE(expect_page(MENU_PAGE_TOPIC_LIST, "the first category's entries"));
    choose(k_slime_cell, by_mouse);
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
    EXPECT_EQ(menu_viewer_entry(1).cast, demo_cast_of(4)) << "beside it, the clinger";
    EXPECT_STREQ(menu_viewer_entry(1).values[0], "---") << "not met";

    key(DIK_X);
    ASSERT_NO_FATAL_FAILURE(expect_page(MENU_PAGE_TOPIC_LIST, "back on the list"));
}

TEST_F(DemoBrowser, TheKeyboardFindsTheDefeatedSlimesPictureTextsAndValues)
{
    look_up_the_defeated_slime(false);
}

TEST_F(DemoBrowser, TheMouseFindsTheDefeatedSlimesPictureTextsAndValues)
{
    look_up_the_defeated_slime(true);
}

} // namespace
