#include "menu_fixture.h"

#include "game/g_rules.h"
#include "lowlv/input/input_poll.h"
#include "object/wnd/go_wndshop2.h"
#include "scenegraph/resrc_mgr.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using MenuFrame = MenuTest;

// The references the resource manager counts on the menu image of the slot, this look-up's own
// taken off again.
std::int32_t menu_image_references(int slot)
{
    const MenuImage& image = g_menu_camp_images[slot];
    ResrcLoadParams params;
    params.texture = {1, 0, image.format, D3DPOOL_MANAGED};
    const ResourceHandle handle = ResrcMgr::Load(image.name, params, RESRC_POOL_TEXTURE, 0);
    const ResourceRecord* record = ResrcMgr::Get(handle);
    if (!record) return -1;
    const std::int32_t references = record->refcount - 1;
    ResrcMgr::Release(RESRC_POOL_TEXTURE, record->object);
    return references;
}

// Each mode opens on its page with its images; after the first tick the command is the mode's
// fixed one (the camp menu keeps the last chosen); a mode outside the table is the camp menu.
TEST_F(MenuFrame, ModesOpenOnTheirPagesCommandsAndImages)
{
    const struct {
        std::int32_t mode, page, command;
        int image_loaded, image_absent;
    } cases[] = {{MAIN2_MODE_CAMP, 0, MENU_CMD_OPTIONS, 1, 4},
                 {MAIN2_MODE_SAVE, 4, MENU_CMD_SAVE, 4, 1},
                 {MAIN2_MODE_TITLE_LOAD, 8, MENU_CMD_TITLE_LOAD, 5, 4},
                 {MAIN2_MODE_TITLE_OPTIONS, 17, MENU_CMD_TITLE_OPTIONS, 24, 14},
                 {3, 0, MENU_CMD_OPTIONS, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        g_menu_last_cmd = MENU_CMD_OPTIONS;
        GoWndMain2& window = open(c.mode);
        EXPECT_EQ(window.page, c.page);
        EXPECT_NE(g_menu_images[c.image_loaded], nullptr);
        EXPECT_EQ(g_menu_images[c.image_absent], nullptr);
        tick();
        EXPECT_EQ(g_menu_cmd, c.command);
        obj_destroy_all();
        EXPECT_EQ(g_menu_images[c.image_loaded], nullptr);
    }
}

// Cancel in the first two ticks is not heard; on the third it closes the camp menu.
TEST_F(MenuFrame, TheFirstTwoTicksAreDeaf)
{
    GoWndMain2& window = open(MAIN2_MODE_CAMP);
    press(INPUT_CANCEL);
    press(INPUT_CANCEL);
    EXPECT_FALSE(window.flags & GO_FLAG_DEAD);
    EXPECT_TRUE(sounds().empty());
    press(INPUT_CANCEL);
    EXPECT_TRUE(window.flags & GO_FLAG_DEAD);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_CANCEL});
}

// The slot list's row under a held wheel: one step, three ticks ignored, then the next step.
TEST_F(MenuFrame, TheWheelGivesOneStepInFourTicks)
{
    open(MAIN2_MODE_SAVE);
    settle();
    std::vector<std::int32_t> pointer_ys;
    for (int i = 0; i < 8; ++i) {
        InputRecord record{};
        record.wheel = -120;
        pointer_record().cursor_y = -1;
        tick(record);
        pointer_ys.push_back(pointer_record().cursor_y);
    }
    // The wheel puts the pointer on the row below row 0: y 44 + 122.
    EXPECT_EQ(pointer_ys, (std::vector<std::int32_t>{166, -1, -1, -1, 166, -1, -1, -1}));
}

// After a page change the panels hear nothing while the highlight travels (8 ticks), and a mouse
// user's pointer rides on its lower-right corner; without the pointer in use it is left alone.
TEST_F(MenuFrame, ThePanelsAreDeafWhileTheHighlightTravels)
{
    for (const std::uint8_t pointer : {0, 1}) {
        SCOPED_TRACE(pointer);
        open(MAIN2_MODE_CAMP);
        settle();
        press(INPUT_DECIDE); // Equip: page 1
        GoWndMain2& window = *menu();
        ASSERT_EQ(window.page, 1);
        g_pointer_in_use = pointer;
        int deaf = 0;
        while (window.page == 1 && deaf < 20) {
            pointer_record().cursor_x = pointer_record().cursor_y = -5;
            tick(keys(INPUT_CANCEL, INPUT_CANCEL));
            const InputRecord& after = pointer_record();
            if (pointer && !g_menu_ready) {
                EXPECT_EQ(after.cursor_x, std::lround(g_menu_focus.x + g_menu_focus.w));
                EXPECT_EQ(after.cursor_y, std::lround(g_menu_focus.y + g_menu_focus.h));
            } else {
                EXPECT_EQ(after.cursor_x, -5);
            }
            if (window.page == 1) ++deaf;
        }
        EXPECT_EQ(deaf, 8);
        EXPECT_EQ(window.page, 0); // the waiting Equip row goes back on cancel
        g_pointer_in_use = 0;
        obj_destroy_all();
    }
}

// The camp menu and the shop run the same walk: a cancel is heard on the third tick, and a
// held wheel is taken once in four ticks by both.
TEST_F(MenuFrame, TheShopRunsOnTheSameFrame)
{
    auto* shop = obj_create<GoWndShop2>(g_pool_wndshop2);
    shop->Open(1);
    g_menu_open = MENU_OPEN_SHOP;
    press(INPUT_CANCEL);
    press(INPUT_CANCEL);
    EXPECT_FALSE(shop->flags & GO_FLAG_DEAD);
    InputRecord wheel = keys(0);
    wheel.wheel = 120;
    tick(wheel);
    EXPECT_EQ(g_menu_wheel_guard, 3);
    press(INPUT_CANCEL);
    EXPECT_TRUE(shop->flags & GO_FLAG_DEAD);
    EXPECT_EQ(g_menu_wheel_guard, 2);
    EXPECT_EQ(g_menu_open, 0u);
}

// The destructor puts the pointer back where it was at opening and gives the images and the
// text surface back.
TEST_F(MenuFrame, TheEndPutsThePointerBackAndReleasesTheImages)
{
    input_current_record() = pointer_at(123, 234);
    open(MAIN2_MODE_CAMP);
    ASSERT_NE(g_menu_text_surface.texture, nullptr);
    input_set_cursor(5, 6);
    obj_destroy_all();
    EXPECT_EQ(input_current_record().cursor_x, 123);
    EXPECT_EQ(input_current_record().cursor_y, 234);
    for (IDirect3DTexture8* image : g_menu_images)
        EXPECT_EQ(image, nullptr);
    EXPECT_EQ(g_menu_text_surface.texture, nullptr);
}

// The camp menu closing while the shop opens, as the toggles do it, and the reverse: the window
// opened last keeps its images and text surface through the sweep.
TEST_F(MenuFrame, OnlyTheOwnerGivesTheImagesBack)
{
    open(MAIN2_MODE_CAMP).close_request = 1;
    obj_create<GoWndShop2>(g_pool_wndshop2)->Open(1);
    tick_and_sweep();
    EXPECT_EQ(g_pool_wndmain2.count, 0u);
    EXPECT_EQ(g_menu_images[14], nullptr) << "the camp menu's slot list went when the shop took the images";
    EXPECT_NE(g_menu_images[0], nullptr) << "the shop's status window stays with the shop";

    static_cast<GoWndShop2*>(g_pool_wndshop2.active[0])->close_request = 1;
    open(MAIN2_MODE_CAMP);
    IDirect3DTexture8* background = g_menu_images[0];
    ASSERT_NE(background, nullptr);
    tick_and_sweep();
    EXPECT_EQ(g_pool_wndshop2.count, 0u);
    EXPECT_EQ(g_menu_images[0], background);
    EXPECT_NE(g_menu_text_surface.texture, nullptr);
    EXPECT_EQ(menu_image_references(0), 1) << "held once, by the menu";
}

// The rows a frame draws, by their place in the camp table.
std::vector<int> g_drawn_rows;
template <int Row> void record_draw()
{
    g_drawn_rows.push_back(Row);
}
template <std::size_t... Rows> constexpr auto row_recorders(std::index_sequence<Rows...>)
{
    return std::array<void (*)(), sizeof...(Rows)>{&record_draw<static_cast<int>(Rows)>...};
}

// The camp table drawn under each command, every row's drawing recorded: the bar and the help
// first, then the command's own panels in their layering, the confirmations over the slot list.
TEST_F(MenuFrame, EachCommandDrawsItsPanelsInOrder)
{
    enum : int {
        BAR,
        EQUIP,
        ITEMS,
        USE,
        HELP,
        STATUS,
        SLOTS,
        LOAD,
        SAVE,
        DEL,
        OPTIONS,
        TABS,
        CATS,
        LIST,
        VIEWER,
        GALLERY
    };
    constexpr auto recorders = row_recorders(std::make_index_sequence<16>());
    ASSERT_EQ(g_menu_camp_panels.size(), recorders.size());
    std::vector<MenuPanel> recording(g_menu_camp_panels.begin(), g_menu_camp_panels.end());
    for (std::size_t row = 0; row < recording.size(); ++row)
        recording[row].draw = recorders[row];
    const std::vector<int> expected[MENU_COMMANDS] = {
        {BAR, HELP, EQUIP, STATUS},
        {BAR, HELP, ITEMS, STATUS, USE},
        {BAR, HELP, SLOTS, LOAD, DEL},
        {BAR, HELP, OPTIONS},
        {BAR, HELP, TABS, CATS, LIST, VIEWER, GALLERY},
        {BAR, HELP, SLOTS, SAVE, DEL},
        {BAR, HELP, SLOTS, LOAD, DEL},
        {BAR, HELP, OPTIONS},
    };
    for (std::int32_t command = 0; command < MENU_COMMANDS; ++command) {
        SCOPED_TRACE(command);
        g_menu_cmd = command;
        g_drawn_rows.clear();
        menu_draw_panels(recording, g_menu_camp_draw_order);
        EXPECT_EQ(g_drawn_rows, expected[command]);
    }
}

// Command bar: left from 0 gives 4, right from 4 gives 0, and 5-7 are never reached.
TEST_F(MenuFrame, TheCommandWrapsInsideTheFiveCommands)
{
    open(MAIN2_MODE_CAMP);
    settle();
    std::vector<std::int32_t> seen;
    for (std::int32_t step : {-1, -1, 1, 1, 1, 1, 1, 1}) {
        step_x(step);
        seen.push_back(g_menu_cmd);
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{4, 3, 4, 0, 1, 2, 3, 4}));
    EXPECT_EQ(sounds(), std::vector<std::int32_t>(8, MENU_SOUND_CURSOR));
}

// The pointer over icon 3 selects it; a click outside the current icon does not choose; a click
// in it does, and the bar collapses onto (80, 0) while the command's page opens.
TEST_F(MenuFrame, ThePointerSelectsAndAClickInTheIconChooses)
{
    GoWndMain2& window = open(MAIN2_MODE_CAMP);
    settle();
    point(368 + 10, 10);
    EXPECT_EQ(g_menu_cmd, MENU_CMD_OPTIONS);
    tick(pointer_at(5, 300, INPUT_CLICK));
    EXPECT_EQ(window.page, 0);
    point(368 + 10, 10, INPUT_CLICK);
    EXPECT_EQ(window.page, 11);
    EXPECT_EQ(g_menu_last_cmd, MENU_CMD_OPTIONS);
    settle();
    EXPECT_EQ(menu_cmdbar_focus(0).x, 80.0f);
    EXPECT_EQ(menu_cmdbar_focus(0).y, 0.0f);
}

// Decide chooses; cancel on the waiting page brings the bar back (states 4-6 and a new slide-in),
// and the next decide chooses again from the remembered command.
TEST_F(MenuFrame, TheBarComesBackAfterItsPage)
{
    GoWndMain2& window = open(MAIN2_MODE_CAMP);
    settle();
    step_x(1);
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 2);
    settle();
    press(INPUT_CANCEL);
    EXPECT_EQ(window.page, 0);
    settle();
    EXPECT_EQ(g_menu_cmd, MENU_CMD_ITEMS);
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 2);
}

// Cancel on the bar closes from every mode; the title's options page closes on cancel too.
TEST_F(MenuFrame, CancelClosesFromEveryMode)
{
    for (std::int32_t mode :
         {MAIN2_MODE_CAMP, MAIN2_MODE_SAVE, MAIN2_MODE_TITLE_LOAD, MAIN2_MODE_TITLE_OPTIONS}) {
        SCOPED_TRACE(mode);
        GoWndMain2& window = open(mode);
        settle();
        press(INPUT_CANCEL);
        EXPECT_TRUE(window.flags & GO_FLAG_DEAD);
        EXPECT_EQ(sounds().back(), MENU_SOUND_CANCEL);
        obj_destroy_all();
    }
}

} // namespace
