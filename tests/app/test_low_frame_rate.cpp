// The game at 15 frames a second, as a loaded machine with the software rasteriser runs it: frames
// 50 to 70 ms apart, now and then one of 100 ms, longer than the slowest step the settings
// program's highest floor (12 frames a second) allows, which the frame timer turns into a skipped
// frame. A hand presses a key for 150 ms every 0.3 s; each press must be acted on once, on the
// title, the camp menu's key, command bar and Options rows, the load list and the shop.
#include "game/g_fade.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_save.h"
#include "game/g_settings.h"
#include "lib/demo_scenes.h"
#include "lib/ini_writer.h"
#include "lib/save_writer.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndshop2.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "demo_play_fixture.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t k_press_period = 18 * k_tick; // 0.3 s
constexpr std::int64_t k_press_held = 9 * k_tick;    // 150 ms
// Frames of 50 to 70 ms, and one of 100 ms in every seven.
constexpr std::int64_t k_frame_lengths[] = {3600, 4200, 3000, 6000, 3900, 3300, 4000};

// The game's settings with the frame-rate floor at 12 frames a second.
std::string game_ini_with_floor_12()
{
    IniWriter kernel;
    kernel.Section("kernel").Int("ClampInternalFrameRateMin", 12);
    return game_ini_with_sound(false, false) + kernel.Text("\r\n");
}

const GoWndMain2* menu()
{
    return g_pool_wndmain2.count ? static_cast<const GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
}

// The hand and the slow clock over a game fixture.
template <typename Pass> class SlowHand : public Pass {
public:
    SlowHand() : Pass(game_ini_with_floor_12()) {}

    // `presses` presses of the key on the slow clock, then the key left alone for half a second;
    // the number of frames after which `seen` had changed.
    int press(
        BYTE key, int presses, const std::function<std::int32_t()>& seen = [] { return 0; })
    {
        int changes = 0;
        std::int32_t last = seen();
        const std::int64_t end = presses * k_press_period + 30 * k_tick;
        for (std::int64_t at = 0; at < end;) {
            const std::int64_t length = k_frame_lengths[m_frame++ % std::size(k_frame_lengths)];
            at += length;
            const bool down = at < presses * k_press_period && at % k_press_period < k_press_held;
            dinput_seam_queue_keys(down ? std::vector<BYTE>{key} : std::vector<BYTE>{});
            this->run_frame(length);
            const std::int32_t now = seen();
            changes += now != last;
            last = now;
        }
        return changes;
    }

private:
    std::size_t m_frame = 0;
};

using LowFrameRate = SlowHand<SceneRoadPass>;
using LowFrameRateInPlay = SlowHand<DemoPlayPass>;

TEST_F(LowFrameRate, EachDownMovesTheTitlesCursorOnce)
{
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
    run_until_title_menu_takes_keys();
    ASSERT_NE(title_menu(), nullptr);
    EXPECT_EQ(press(DIK_DOWN, 3, [] { return title_menu() ? title_menu()->cursor : -1; }), 3);
}

// Three Downs in the title's load list, then the slot under the cursor loaded: the fourth.
TEST_F(LowFrameRate, EachDownMovesTheLoadListOnce)
{
    write_first_slot_page(m_game.user());
    g_save_file_no = 0;
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
    ASSERT_NO_FATAL_FAILURE(choose_title_row("Load Game"));
    settle();
    ASSERT_NE(menu(), nullptr);
    press(DIK_DOWN, 3);
    key(k_key_z);
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(menu()->page, 9) << "the question of the slot under the cursor";
    key(k_key_z);
    EXPECT_EQ(g_save_file_no, 3);
}

// Each press of the camp menu's key opens the menu or closes it, once.
TEST_F(LowFrameRateInPlay, EachPressOfTheMenuKeyTogglesTheCampMenuOnce)
{
    EXPECT_EQ(press(DIK_ESCAPE, 6, [] { return menu() ? 1 : 0; }), 6);
}

// Three Rights on the command bar from Equip, then decide: Options, whose first page opens.
TEST_F(LowFrameRateInPlay, EachRightMovesTheCommandBarOnce)
{
    press(DIK_ESCAPE, 1);
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(menu()->page, 0);
    press(DIK_RIGHT, 3);
    key(k_key_z);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->page, 11) << "Options";
}

// From the first of the Options page's rows, eight Downs and decide: the ninth row, "to the title",
// opens its question.
TEST_F(LowFrameRateInPlay, EachDownMovesTheOptionsRowsOnce)
{
    press(DIK_ESCAPE, 1);
    ASSERT_NE(menu(), nullptr);
    for (int step = 0; step < 3; ++step)
        key(DIK_RIGHT);
    key(k_key_z);
    ASSERT_EQ(menu()->page, 11) << "Options";
    press(DIK_DOWN, 8);
    key(k_key_z);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->page, 15) << "the question of the row to the title";
}

// Three Downs in the first shop's buy list, then the row bought through its question: the fourth
// row's item.
TEST_F(LowFrameRateInPlay, EachDownMovesTheShopsBuyListOnce)
{
    constexpr std::int32_t k_fourth_rows_item = 9, k_third_rows_item = 8, k_fifth_rows_item = 13;
    g_play_state.status.gold = 100000;
    game_toggle_shop(SHOP_KIND_FIRST);
    settle();
    ASSERT_EQ(g_pool_wndshop2.count, 1);
    ASSERT_LE(play_flag(GF_ITEM_COUNT + k_fourth_rows_item), 0) << "in stock";
    const std::int32_t third = play_flag(GF_ITEM_COUNT + k_third_rows_item),
                       fifth = play_flag(GF_ITEM_COUNT + k_fifth_rows_item);
    press(DIK_DOWN, 3);
    key(k_key_z);
    key(k_key_z);
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + k_fourth_rows_item), 1);
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + k_third_rows_item), third);
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + k_fifth_rows_item), fifth);
}

} // namespace
