#include "menu_fixture.h"

#include "game/g_game_flags.h"
#include "object/go_script.h"
#include "thrown_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_sound_map = 106;
constexpr const char* k_warp_script = "data\\map\\s_00\\s_0000\\s_hane.xso";
constexpr const char* k_refusal_script = "data\\map\\s_00\\s_0000\\s_NotUseItem.xso";
constexpr std::uint16_t k_map_x = 300, k_map_y = 200;

// A script that stays running long enough to be seen.
SceneSetScript waiting_script(const char* name)
{
    return {name, "action 0\ncall FUNCID_WAIT_TICKS 100\n"};
}

// The camp menu's Items page over a play state carrying the region map, the wing of return, two
// mirror shards, no bell (known), a life fruit and three herbs; the first scene holds the warp and
// refusal scripts and its place on the region map.
class MenuItems : public MenuTest {
protected:
    SceneSet menu_scene_set() const override
    {
        SceneSet set = scene_test_set();
        set.scenes[0].scripts = {waiting_script("s_hane"), waiting_script("s_NotUseItem")};
        set.scenes[0].map_x = k_map_x;
        set.scenes[0].map_y = k_map_y;
        return set;
    }
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        PlayState& ps = g_play_state;
        for (std::int32_t item = 40; item < 68; ++item)
            play_flag(GF_ITEM_COUNT + item) = -1;
        play_flag(GF_ITEM_COUNT + 45) = play_flag(GF_ITEM_COUNT + 44) = play_flag(GF_ITEM_COUNT + 63) = 1;
        play_flag(GF_ITEM_COUNT + 60) = 2;
        play_flag(GF_ITEM_COUNT + 61) = 0;
        play_flag(GF_ITEM_COUNT + 40) = 3;
        play_flag(GF_ITEM_COUNT + 52) = 1;
        ps.item_list[0] = PLAY_SLOT_EMPTY;
        ps.scene_id = 0;
        ps.status.max_hp = ps.status.hp = 100.0f;
    }
    GoWndMain2& open_items()
    {
        GoWndMain2& window = open_on_command(MENU_CMD_ITEMS);
        EXPECT_EQ(window.page, 2);
        sounds();
        return window;
    }
    // The item grid's cell, reached by steps from the first cell.
    void go_to_cell(std::int32_t col, std::int32_t row)
    {
        for (std::int32_t i = 0; i < col; ++i)
            step_x(1);
        for (std::int32_t i = 0; i < row; ++i)
            step_y(1);
    }
    // The use window of the item in the cell, opened and at rest.
    GoWndMain2& ask_to_use(std::int32_t col, std::int32_t row)
    {
        GoWndMain2& window = open_items();
        go_to_cell(col, row);
        press(INPUT_DECIDE);
        EXPECT_EQ(window.page, 3);
        settle();
        sounds();
        return window;
    }
    // The decide that closes the menu, and the tick after it.
    void decide_and_close()
    {
        press(INPUT_DECIDE);
        tick_and_sweep();
        tick_and_sweep();
        EXPECT_EQ(menu(), nullptr);
    }
};

// Steps wrap at the ends of rows and columns (a hidden item shows none); the cursor's cell is
// kept across openings.
TEST_F(MenuItems, TheCursorWrapsInRowsAndColumns)
{
    open_items();
    const struct {
        std::int32_t x, y, item;
    } steps[] = {{-1, 0, 61}, {0, -1, -1}, {1, 0, 52}, {0, 1, 45}, {0, 1, 63}, {1, 1, 40}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        InputRecord record{};
        record.step_x = s.x;
        record.step_y = s.y;
        tick(record);
        EXPECT_EQ(menu_items_cursor_item(), s.item);
    }
    EXPECT_EQ(sounds(), std::vector<std::int32_t>(std::size(steps), MENU_SOUND_CURSOR));
    obj_destroy_all();
    open_items();
    EXPECT_EQ(menu_items_cursor_item(), 40);
    EXPECT_EQ(menu_items_cursor_rect().x, 272 + 48 * 1 + 37);
    EXPECT_EQ(menu_items_cursor_rect().y, 40 + 40 * 2 + 10);
}

// A held item that is not used here only becomes active; choosing it again, or an item none of
// which is left, is refused. A usable item becomes active and asks to be used at once.
TEST_F(MenuItems, ChoosingMakesAnItemActiveOrAsksToUseIt)
{
    GoWndMain2& window = open_items();
    go_to_cell(1, 2); // herb 40
    sounds();
    press(INPUT_DECIDE);
    EXPECT_EQ(g_play_state.item_list[0], 40);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_DECIDE});
    settle();
    press(INPUT_DECIDE);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED});
    step_x(1);
    step_x(1);
    step_y(-1);
    step_y(-1); // bell 61, none left
    sounds();
    press(INPUT_DECIDE);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED});
    EXPECT_EQ(g_play_state.item_list[0], 40);
    EXPECT_EQ(window.page, 2);
    step_y(1);
    step_x(1); // life fruit 63
    EXPECT_EQ(menu_items_cursor_item(), 63);
    sounds();
    press(INPUT_DECIDE);
    EXPECT_EQ(g_play_state.item_list[0], 63);
    EXPECT_EQ(window.page, 3);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_DECIDE});
}

// A vertical step toggles yes and no; "no" and cancel both return to the grid using nothing.
TEST_F(MenuItems, TheUseWindowAsksYesOrNo)
{
    const float bonus = g_play_state.max_hp_bonus;
    GoWndMain2& window = ask_to_use(0, 1);
    for (int i = 0; i < 3; ++i)
        step_y(1);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>(3, MENU_SOUND_CURSOR));
    press(INPUT_DECIDE); // on "no"
    EXPECT_EQ(window.page, 2);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_DECIDE});
    settle();
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 3);
    settle();
    press(INPUT_CANCEL);
    EXPECT_EQ(window.page, 2);
    settle();
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + 63), 1);
    EXPECT_EQ(g_play_state.max_hp_bonus, bonus);
}

// The life fruit raises the maximum hit points, is used up and closes the menu.
TEST_F(MenuItems, TheLifeFruitIsUsedAndTheMenuCloses)
{
    const float max_hp = g_play_state.max_hp_bonus;
    ask_to_use(0, 1);
    decide_and_close();
    EXPECT_GT(g_play_state.max_hp_bonus, max_hp);
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + 63), 0);
}

// Where the hero is powerless the mirror shard is refused by its script and kept; elsewhere one
// is used. Either way the menu closes.
TEST_F(MenuItems, AMirrorShardIsRefusedWhereTheHeroIsPowerless)
{
    const struct {
        std::int32_t powerless;
        bool refused;
        std::int32_t count_after;
    } cases[] = {{1, true, 2}, {0, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.powerless);
        play_flag(GF_ITEM_COUNT + 60) = 2;
        g_play_state.item_list[0] = PLAY_SLOT_EMPTY;
        play_flag(GF_POWERLESS) = c.powerless;
        menu_items_static_init();
        ask_to_use(2, 0);
        decide_and_close();
        EXPECT_EQ(script_find_running(k_refusal_script) != nullptr, c.refused);
        EXPECT_EQ(play_flag(GF_ITEM_COUNT + 60), c.count_after);
        obj_destroy_all();
    }
}

// Without its picture the region map ends the game with the file's name and its place.
TEST_F(MenuItems, AMissingRegionMapIsFatalWithItsLine)
{
    mount_menus({"data\\menu\\Map02.dds"});
    ask_to_use(0, 0);
    const std::string text = thrown_text([&] { press(INPUT_DECIDE); });
    EXPECT_NE(text.find("data\\menu\\Map02.dds"), std::string::npos) << text;
    EXPECT_NE(text.find("go_wndmain2(3054)"), std::string::npos) << text;
}

// The region map shows the hero's scene's place with a marker whose frame turns every 6 ticks;
// any of decide, cancel or a click closes it. A scene outside the list shows no marker.
TEST_F(MenuItems, TheRegionMapMarksTheHerosScene)
{
    GoWndMain2& window = ask_to_use(0, 0);
    press(INPUT_DECIDE);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_DECIDE, k_sound_map}));
    const SpriteRect* marker = menu_itemuse_marker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->x, k_map_x - 32.0f);
    EXPECT_EQ(marker->y, k_map_y - 50.0f);
    EXPECT_EQ(marker->u0, 0.0f);
    ticks(5);
    EXPECT_EQ(marker->u0, 0.0f);
    ticks(1);
    EXPECT_EQ(marker->u0, 0.25f);
    ticks(18);
    EXPECT_EQ(marker->u0, 0.0f);
    EXPECT_EQ(marker->v0, 0.25f);
    settle();
    press(INPUT_CLICK);
    EXPECT_EQ(menu_itemuse_marker(), nullptr);
    EXPECT_EQ(window.page, 2);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_CANCEL});

    g_play_state.scene_id = 999;
    settle();
    press(INPUT_DECIDE);
    settle();
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 3);
    EXPECT_EQ(menu_itemuse_marker(), nullptr);
    settle();
    press(INPUT_CANCEL);
    EXPECT_EQ(window.page, 2);
}

// The warp map, with point 0 of region 0 and points 7 and 8 of region 1 known, region 2 unknown.
class MenuWarp : public MenuItems {
protected:
    void SetUp() override
    {
        MenuItems::SetUp();
        if (HasFatalFailure()) return;
        std::fill(std::begin(g_play_state.warp_points), std::end(g_play_state.warp_points), 0);
        g_play_state.warp_points[0] = g_play_state.warp_points[7] = g_play_state.warp_points[8] = 1;
    }
    // The warp map on its first region.
    GoWndMain2& open_warp_map()
    {
        GoWndMain2& window = ask_to_use(1, 0);
        press(INPUT_DECIDE);
        EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_DECIDE, k_sound_map}));
        settle();
        return window;
    }
};

// A region without a known point cannot be entered; a region's first point is chosen on entry
// even when unknown, and is refused; a region whose only point is the first one keeps the cursor
// there for any step.
TEST_F(MenuWarp, RegionsAndPointsNeedToBeKnown)
{
    GoWndMain2& window = open_warp_map();
    EXPECT_TRUE(menu_itemuse_group_owned(0));
    EXPECT_FALSE(menu_itemuse_group_owned(2));
    step_x(-1); // region 2
    press(INPUT_DECIDE);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_CURSOR, MENU_SOUND_REFUSED}));
    step_x(1); // region 0
    press(INPUT_DECIDE);
    step_y(1);
    step_y(-1);
    step_x(1);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_CURSOR, MENU_SOUND_DECIDE}));
    press(INPUT_CANCEL);
    step_x(1); // region 1
    press(INPUT_DECIDE);
    sounds();
    press(INPUT_DECIDE); // its first point, 2, unknown
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED});
    EXPECT_EQ(window.page, 3);
}

// Steps inside a region skip unknown points both ways, with wrap-around; choosing a known point
// hands it to the warp script and closes the menu on the next tick.
TEST_F(MenuWarp, StepsSkipUnknownPointsAndAKnownOneWarps)
{
    const struct {
        std::vector<std::int32_t> steps;
        std::int32_t point;
    } cases[] = {{{1}, 7}, {{1, 1}, 8}, {{-1}, 8}, {{1, 1, 1}, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        menu_items_static_init();
        menu_itemuse_static_init();
        play_flag(GF_WARP_POINT) = -1;
        open_warp_map();
        step_x(1);
        press(INPUT_DECIDE);
        for (std::int32_t step : c.steps)
            step_y(step);
        press(INPUT_DECIDE);
        EXPECT_EQ(play_flag(GF_WARP_POINT), c.point);
        EXPECT_NE(script_find_running(k_warp_script), nullptr);
        ASSERT_NE(menu(), nullptr);
        tick_and_sweep();
        EXPECT_EQ(menu(), nullptr);
        obj_destroy_all();
    }
}

// Without the first scene in the list no script starts, yet the warp still closes the menu.
class MenuWarpWithoutFirstScene : public MenuWarp {
protected:
    SceneSet menu_scene_set() const override
    {
        SceneSet set = MenuWarp::menu_scene_set();
        set.scenes.erase(set.scenes.begin());
        return set;
    }
};

TEST_F(MenuWarpWithoutFirstScene, TheWarpStillClosesTheMenu)
{
    open_warp_map();
    press(INPUT_DECIDE);
    step_y(1);
    press(INPUT_DECIDE);
    EXPECT_EQ(play_flag(GF_WARP_POINT), 0);
    EXPECT_EQ(script_find_running(k_warp_script), nullptr);
    tick_and_sweep();
    EXPECT_EQ(menu(), nullptr);
}

} // namespace
