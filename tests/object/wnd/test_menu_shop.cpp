// The shops' buy list and purchase, and the blacksmith's grid and upgrade, driven by scripted
// input on the menu fixture with the demo's item table (item n costs 100 x (n mod 6 + 1) for the
// equipment, 10 + n for the carried items).
#include "object/wnd/menu_fixture.h"

#include "core/errors.h"
#include "game/g_game_flags.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "lowlv/input/input_poll.h"
#include "object/wnd/go_wndshop2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class ShopTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        g_play_state.status.gold = 0;
        play_flag(GF_DUSCA) = 0;
    }

    // The shop of the kind with its start page at rest.
    GoWndShop2& open_settled(std::int32_t kind)
    {
        GoWndShop2& shop = open_shop(kind);
        // Settling lets the opening transition finish, and the sounds() call that follows empties
        // the recorded sounds so that later expectations see only what the test's own input plays.
        settle();
        sounds();
        return shop;
    }
    // The current row bought through the purchase box, with the gold set to cover it first.
    void buy_current(std::int32_t gold_left = 0)
    {
        // The price is read before the first press because a rising price changes after each
        // purchase; paying the price plus gold_left leaves exactly gold_left once the purchase
        // goes through.
        g_play_state.status.gold = game_item_price(shop_buy_current_item()) + gold_left;
        // The first decide opens the purchase box with its cursor on accept, and the second decide
        // accepts. Settling between the presses lets the box finish appearing before it takes
        // input.
        press(INPUT_DECIDE);
        settle();
        press(INPUT_DECIDE);
        settle();
    }
};

TEST_F(ShopTest, OpeningPlaysTheShopMusicOnTheKindsStartPage)
{
    const struct {
        std::int32_t kind, page, first_item;
    } cases[] = {{0, 1, 1}, {1, 1, 60}, {SHOP_KIND_BLACKSMITH, 4, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const GoWndShop2& shop = open_settled(c.kind);
        EXPECT_EQ(shop.page, c.page);
        EXPECT_EQ(g_bgm_playing, static_cast<std::int32_t>(SHOP_MUSIC));
        EXPECT_NE(shop.background, nullptr);
        EXPECT_NE(shop.keeper, nullptr);
        EXPECT_NE(g_menu_images[MENU_SHOP_CURSOR_IMAGE], nullptr);
        EXPECT_EQ(shop_buy_current_item(), c.first_item);
        close_shop();
    }
}

TEST_F(ShopTest, AMissingPictureEndsTheOpeningWithItsLine)
{
    const struct {
        std::int32_t kind;
        const char* missing;
        const char* place;
    } cases[] = {{0, "data\\menu\\Back01.dds", "go_wndshop2(188)"},
                 {SHOP_KIND_BLACKSMITH, "data\\image\\t_350a.dds", "go_wndshop2(196)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // The named picture is left out of the mounted menu files, so the opening throws a
        // RuntimeError whose text should name both the file and the place it was loaded from.
        mount_menus({c.missing});
        // If nothing is thrown, text stays empty, both find calls fail and the expectations print
        // the empty text.
        std::string text;
        try {
            open_shop(c.kind);
        } catch (const RuntimeError& error) {
            text = error.text;
        }
        EXPECT_NE(text.find(c.missing), std::string::npos) << text;
        EXPECT_NE(text.find(c.place), std::string::npos) << text;
        // An empty pool shows that a failed opening leaves no shop window behind.
        EXPECT_EQ(g_pool_wndshop2.count, 0u);
        close_shop();
    }
}

// Potions sell up to their carry limit counting what is held; every other item once.
TEST_F(ShopTest, TheStockCountsWhatThePlayerHolds)
{
    const struct {
        std::int32_t held;
        std::int32_t stock[4]; // items 60, 61, 63, 23
    } cases[] = {{-1, {3, 3, 9, 1}}, {0, {3, 3, 9, 1}}, {2, {1, 1, 7, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        for (std::int32_t item : {60, 61, 63, 23})
            play_flag(GF_ITEM_COUNT + item) = c.held;
        open_shop(1);
        for (std::int32_t row = 0; row < 4; ++row)
            EXPECT_EQ(shop_buy_stock(row), c.stock[row]) << row;
        // Row 4 lies past the four rows of the list, so it reports no stock (-1).
        EXPECT_EQ(shop_buy_stock(4), -1);
        close_shop();
    }
}

TEST_F(ShopTest, ExactlyThePriceBuysAndOneShortFlashes)
{
    const GoWndShop2& shop = open_settled(0);
    const std::int32_t price = game_item_price(1);
    g_play_state.status.gold = price - 1;
    press(INPUT_DECIDE);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED});
    EXPECT_TRUE(shop_buy_flashing());
    // The flash is still running after 10 ticks, so it ends on a step rather than on a short
    // timer.
    ticks(10);
    EXPECT_TRUE(shop_buy_flashing());
    step_y(1);
    EXPECT_FALSE(shop_buy_flashing()) << "a step ends the flash early";
    // The step that ends the flash does not also move the row.
    EXPECT_EQ(shop_buy_current_row(), 0);

    settle();
    g_play_state.status.gold = price;
    press(INPUT_DECIDE);
    // With exactly the price, the first decide opens the purchase box on page 3, and accepting it
    // returns to the list with no gold left.
    EXPECT_EQ(shop.page, 3);
    settle();
    press(INPUT_DECIDE);
    EXPECT_EQ(shop.page, 1);
    EXPECT_EQ(g_play_state.status.gold, 0);
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + 1), 1) << "never held: counted from 0";
    // Item 1 sells only once, so buying it leaves no stock.
    EXPECT_EQ(shop_buy_stock(0), 0);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_DECIDE, MENU_SOUND_PURCHASE}));

    settle();
    g_play_state.status.gold = price;
    press(INPUT_DECIDE);
    // A second try with enough gold is still refused, because the row's stock is 0.
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED});
    EXPECT_FALSE(shop_buy_flashing()) << "sold out is no flash";
    EXPECT_EQ(shop.page, 1);
}

TEST_F(ShopTest, ARisingPriceDoublesAfterEachPurchaseExceptInVeryEasy)
{
    const struct {
        std::int32_t row, item, counter;
        bool very_easy;
    } cases[] = {{0, 60, GF_BOUGHT_ITEM60, false},
                 {1, 61, GF_BOUGHT_ITEM61, false},
                 {2, 63, GF_BOUGHT_ITEM63, false},
                 {3, 23, GF_BOUGHT_ITEM23, false},
                 {0, 60, GF_BOUGHT_ITEM60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Each case resets the difficulty flag and the purchase counter, and marks the item as
        // never held so that its row has stock to sell.
        play_flag(GF_VERY_EASY) = c.very_easy;
        play_flag(c.counter) = 0;
        play_flag(GF_ITEM_COUNT + c.item) = -1;
        // The table price is read before the purchase because game_item_price changes once the
        // counter rises.
        const std::int32_t table_price = scn_data_item(c.item).price;
        open_settled(1);
        step_y(c.row);
        settle();
        buy_current();
        EXPECT_EQ(play_flag(c.counter), 1) << "counted in Very Easy too";
        EXPECT_EQ(game_item_price(c.item), c.very_easy ? table_price : 2 * table_price);
        close_shop();
    }
    // The last case leaves item 60 bought once and held once. Buying it again at twice the table
    // price takes the counter to 2 and the price to four times the table price.
    play_flag(GF_VERY_EASY) = 0;
    open_settled(1);
    buy_current();
    EXPECT_EQ(play_flag(GF_BOUGHT_ITEM60), 2);
    EXPECT_EQ(game_item_price(60), 4 * scn_data_item(60).price);
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + 60), 2);
    EXPECT_EQ(shop_buy_stock(0), 1) << "three in all: one held before, one bought in this visit";
}

TEST_F(ShopTest, CancelOnTheListClosesTheShopWithTheScenesMusicAndThePointerBack)
{
    g_play_state.music_id = SCENE_TEST_MUSIC;
    // The pointer is set at (123, 234) before opening. It is then moved to (5, 6) inside the shop,
    // and closing is expected to restore it to (123, 234).
    input_current_record() = pointer_at(123, 234);
    const GoWndShop2& shop = open_settled(2);
    input_set_cursor(5, 6);
    press(INPUT_CANCEL);
    EXPECT_EQ(shop.page, MENU_PAGE_CLOSE);
    EXPECT_EQ(g_menu_open, 0u);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_CANCEL});
    // Closing only ends the window; the pool count drops to 0 after the dead objects are swept.
    obj_sweep_dead();
    EXPECT_EQ(g_pool_wndshop2.count, 0u);
    EXPECT_EQ(g_bgm_playing, static_cast<std::int32_t>(SCENE_TEST_MUSIC));
    EXPECT_EQ(input_current_record().cursor_x, 123);
    EXPECT_EQ(input_current_record().cursor_y, 234);
}

// The rows at (172, 22 + 38 i) without wrapping, a horizontal step to either end, and the
// purchase box at the row less (17, 21) with its buttons at (40, 70) and (152, 70).
TEST_F(ShopTest, TheBuyListAndThePurchaseBoxStandWhereTheyAreCut)
{
    const GoWndShop2& shop = open_settled(0);
    const struct {
        std::int32_t step_x, step_y, row;
    } steps[] = {{0, -1, 0}, {0, 1, 1}, {0, 1, 2}, {1, 0, 6}, {0, 1, 6}, {-1, 0, 0}};
    for (const auto& s : steps) {
        InputRecord record = keys(0, 0, s.step_y);
        record.step_x = s.step_x;
        tick(record);
        EXPECT_EQ(shop_buy_current_row(), s.row);
        const SpriteRect cell = shop_buy_cursor_rect();
        EXPECT_EQ(cell.x, 172.0f);
        EXPECT_EQ(cell.y, 22.0f + 38.0f * static_cast<float>(s.row));
        EXPECT_EQ(cell.w, 172.0f);
        EXPECT_EQ(cell.h, 32.0f);
    }
    step_y(2);
    g_play_state.status.gold = 1000;
    sounds();
    press(INPUT_DECIDE);
    ASSERT_EQ(shop.page, 3);
    // For row 2 the box stands at (155, 77), so the accept button is at (195, 147) and the decline
    // button at (307, 147).
    const float box_x = 172.0f - 17.0f, box_y = 22.0f + 38.0f * 2.0f - 21.0f;
    EXPECT_EQ(shop_purchase_cursor_rect().x, box_x + 40.0f);
    EXPECT_EQ(shop_purchase_cursor_rect().y, box_y + 70.0f);
    settle();
    step_x(1);
    EXPECT_EQ(shop_purchase_cursor_rect().x, box_x + 152.0f);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_DECIDE, MENU_SOUND_CURSOR}));
    press(INPUT_DECIDE);
    EXPECT_EQ(shop.page, 1);
    // Deciding on the decline button returns to the list without spending any gold.
    EXPECT_EQ(g_play_state.status.gold, 1000) << "declined";
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_DECIDE});
}

// A wheel step moves one row and puts the pointer on the row's lower-right corner; the pointer
// picks the row under it, and a click on the current row decides it.
TEST_F(ShopTest, ThePointerAndTheWheelChooseRows)
{
    const GoWndShop2& shop = open_settled(0);
    InputRecord wheel = keys(0);
    // A wheel value of -120 counts as one step down: row 0 moves to 1, and the pointer goes to
    // (344, 92), the row's lower-right corner.
    wheel.wheel = -120;
    tick(wheel);
    EXPECT_EQ(shop_buy_current_row(), 1);
    EXPECT_EQ(pointer_record().cursor_x, 172 + 172);
    EXPECT_EQ(pointer_record().cursor_y, 22 + 38 + 32);
    settle();
    // The pointer moves below are made with g_pointer_in_use set. It is cleared at the end so that
    // the global does not carry over into other tests.
    g_pointer_in_use = 1;
    // The point (182, 184) lies inside row 4, whose cell spans y 174 to 206.
    point(172 + 10, 22 + 38 * 4 + 10);
    EXPECT_EQ(shop_buy_current_row(), 4);
    // Two cursor sounds are recorded: one for the wheel step and one for the pointer's row change.
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_CURSOR, MENU_SOUND_CURSOR}));
    g_play_state.status.gold = 1000;
    // A click on the row that is already current decides it; with 1000 gold this opens the
    // purchase box.
    point(172 + 10, 22 + 38 * 4 + 10, INPUT_CLICK);
    EXPECT_EQ(shop.page, 3);
    g_pointer_in_use = 0;
}

// ---- The blacksmith ------------------------------------------------------------------------------

class SmithTest : public ShopTest {
protected:
    // Items 0 to 17 are each held once at level 0, so any refusal in these tests comes from what
    // the test itself changes.
    void SetUp() override
    {
        ShopTest::SetUp();
        if (HasFatalFailure()) return;
        for (std::int32_t item = 0; item < 18; ++item) {
            play_flag(GF_ITEM_COUNT + item) = 1;
            g_play_state.equip_levels[item] = 0;
        }
    }
    // The grid has six columns 40 apart starting at x 153, and rows 50 apart starting at y 43. For
    // example, item 15 (row 2, column 3) is at (273, 143).
    static SpriteRect cell_of(std::int32_t item)
    {
        SpriteRect cell;
        sprite_rect_set(cell, 126.0f + 40.0f * static_cast<float>(item % 6) + 27.0f,
                        26.0f + 50.0f * static_cast<float>(item / 6) + 17.0f, 40.0f, 40.0f);
        return cell;
    }
    void move_to(std::int32_t item)
    {
        const SpriteRect cell = cell_of(item);
        g_pointer_in_use = 1;
        // The pointer lands one pixel inside the cell's top-left corner. Settling and draining the
        // sounds leave the grid quiet on the chosen item.
        point(static_cast<std::int32_t>(cell.x) + 1, static_cast<std::int32_t>(cell.y) + 1);
        g_pointer_in_use = 0;
        settle();
        sounds();
    }
};

// Steps wrap within a row; up from a weapon is the shield row (items 12-17) and down from it the
// weapons again.
TEST_F(SmithTest, TheGridStepsThroughItsLinks)
{
    open_settled(SHOP_KIND_BLACKSMITH);
    const struct {
        std::int32_t step_x, step_y, item;
    } walk[] = {{-1, 0, 5}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {0, -1, 14}, {0, 1, 2}, {0, 1, 8}, {0, 1, 14}};
    for (const auto& w : walk) {
        InputRecord record = keys(0, 0, w.step_y);
        record.step_x = w.step_x;
        tick(record);
        EXPECT_EQ(shop_upgrade_current_item(), w.item);
        // The cursor rectangle is compared only after settling, once the cursor's move has
        // finished.
        settle();
        const SpriteRect cursor = shop_upgrade_cursor_rect(), cell = cell_of(w.item);
        EXPECT_EQ(cursor.x, cell.x) << w.item;
        EXPECT_EQ(cursor.y, cell.y) << w.item;
    }
}

TEST_F(SmithTest, UpgradesAreRefusedWithoutThePieceTheLevelOrTheMoney)
{
    // Item 3 (column 3) costs 750 gold and 100 dusca.
    const struct {
        const char* name;
        std::int32_t held, level, gold, dusca;
    } cases[] = {{"never found", -1, 0, 750, 100}, {"not held", 0, 0, 750, 100},
                 {"at the top", 1, 2, 750, 100},   {"gold short", 1, 0, 749, 100},
                 {"dusca short", 1, 0, 750, 99},   {"stored level 5", 1, 5, 750, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_ITEM_COUNT + 3) = c.held;
        g_play_state.equip_levels[3] = c.level;
        g_play_state.status.gold = c.gold;
        play_flag(GF_DUSCA) = c.dusca;
        const GoWndShop2& shop = open_settled(SHOP_KIND_BLACKSMITH);
        move_to(3);
        press(INPUT_DECIDE);
        EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED});
        // Every refusal leaves the grid on page 4 and the level as it was. This includes a stored
        // level of 5, which lies above the top level of 2.
        EXPECT_EQ(shop.page, 4);
        EXPECT_EQ(g_play_state.equip_levels[3], c.level);
        close_shop();
    }
}

// The costs go by the column alone; the confirmation's box stands at the cell less (6, 18) with
// the accept button at (56, 20) and the decline button at (56, 42).
TEST_F(SmithTest, AnAcceptedUpgradeRaisesTheLevelForTheColumnsCosts)
{
    // The gold and dusca cover two upgrades with 5 gold and 7 dusca left over.
    g_play_state.status.gold = 2 * 750 + 5;
    play_flag(GF_DUSCA) = 2 * 100 + 7;
    const GoWndShop2& shop = open_settled(SHOP_KIND_BLACKSMITH);
    move_to(15); // column 3 of the shield row
    for (std::int32_t level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        press(INPUT_DECIDE);
        ASSERT_EQ(shop.page, 5);
        const SpriteRect cell = cell_of(15), accept = shop_confirm_cursor_rect();
        // For item 15 the box stands at (267, 125), so the accept button is at (323, 145).
        EXPECT_EQ(accept.x, cell.x - 6.0f + 56.0f);
        EXPECT_EQ(accept.y, cell.y - 18.0f + 20.0f);
        EXPECT_EQ(accept.w, 70.0f);
        EXPECT_EQ(accept.h, 22.0f);
        settle();
        press(INPUT_DECIDE);
        EXPECT_EQ(shop.page, 4);
        EXPECT_EQ(g_play_state.equip_levels[15], level);
        // For example, after level 1 the gold is 1505 - 750 = 755.
        EXPECT_EQ(g_play_state.status.gold, 2 * 750 + 5 - 750 * level);
        EXPECT_EQ(play_flag(GF_DUSCA), 2 * 100 + 7 - 100 * level);
        EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_DECIDE, MENU_SOUND_HAMMER}));
        settle();
    }
    // After two upgrades the item is at the top level, so a third decide is refused.
    press(INPUT_DECIDE);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED}) << "at the top";
}

TEST_F(SmithTest, DecliningOrCancellingChangesNothing)
{
    g_play_state.status.gold = 100;
    play_flag(GF_DUSCA) = 10;
    const GoWndShop2& shop = open_settled(SHOP_KIND_BLACKSMITH);
    move_to(7);
    press(INPUT_DECIDE);
    settle();
    step_y(1);
    // A step down moves the confirmation cursor to the decline button, 22 below accept.
    EXPECT_EQ(shop_confirm_cursor_rect().y, cell_of(7).y - 18.0f + 42.0f);
    press(INPUT_DECIDE);
    EXPECT_EQ(shop.page, 4);
    settle();
    press(INPUT_DECIDE);
    settle();
    press(INPUT_CANCEL);
    EXPECT_EQ(shop.page, 4);
    // Decline and cancel each return to the grid. The first returns with a decide sound and the
    // second with the cancel sound.
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_DECIDE, MENU_SOUND_CURSOR, MENU_SOUND_DECIDE,
                                                   MENU_SOUND_DECIDE, MENU_SOUND_CANCEL}));
    EXPECT_EQ(g_play_state.equip_levels[7], 0);
    EXPECT_EQ(g_play_state.status.gold, 100);
    EXPECT_EQ(play_flag(GF_DUSCA), 10);
}

TEST_F(SmithTest, TheCursorStaysBetweenVisits)
{
    open_settled(SHOP_KIND_BLACKSMITH);
    move_to(8);
    close_shop();
    open_settled(SHOP_KIND_BLACKSMITH);
    // Reopening the blacksmith starts on the item chosen in the last visit, and its cursor is
    // already on that item's cell.
    EXPECT_EQ(shop_upgrade_current_item(), 8);
    EXPECT_EQ(shop_upgrade_cursor_rect().x, cell_of(8).x);
}

} // namespace
