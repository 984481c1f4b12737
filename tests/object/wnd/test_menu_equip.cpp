#include "menu_fixture.h"

#include "game/g_game_flags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int32_t k_sound_wear = 15;

// The camp menu on its Equip page, over a play state that holds sword 1 and shield 7, knows
// sword 2 (none left) and has never seen sword 3; sword 0 is worn.
class MenuEquip : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        PlayState& ps = g_play_state;
        for (std::int32_t item = 0; item < 75; ++item)
            play_flag(GF_ITEM_COUNT + item) = -1;
        play_flag(GF_ITEM_COUNT + 0) = play_flag(GF_ITEM_COUNT + 1) = play_flag(GF_ITEM_COUNT + 7) =
            play_flag(GF_ITEM_COUNT + 13) = 1;
        play_flag(GF_ITEM_COUNT + 19) = play_flag(GF_ITEM_COUNT + 73) = 1;
        play_flag(GF_ITEM_COUNT + 2) = 0;
        play_flag(GF_WEAPON) = 0;
        play_flag(GF_SHIELD) = play_flag(GF_ARMOUR) = -1;
        ps.ring_slots[0] = PLAY_SLOT_EMPTY;
        ps.selected_magic = PLAY_NO_MAGIC;
        ps.status.max_hp = 100.0f;
        ps.status.hp = 100.0f;
    }
    GoWndMain2& open_equip()
    {
        GoWndMain2& window = open_on_command(MENU_CMD_EQUIP);
        EXPECT_EQ(window.page, 1);
        sounds();
        return window;
    }
    // The pointer onto the cell's hit frame.
    void point_at_cell(int col, int row) { point(272 + 40 * col + 13 + 5, 40 + 48 * row + 17 + 5); }
    void step(std::int32_t x, std::int32_t y)
    {
        InputRecord record{};
        record.step_x = x;
        record.step_y = y;
        tick(record);
    }
};

// The links: up from the first sword is the first bracelet and down from it the sword again;
// left from the first sword wraps to the last; the ring row's cells with nothing below lead up
// to the swords. The cell stays chosen across openings.
TEST_F(MenuEquip, TheCursorFollowsTheGridsLinks)
{
    open_equip();
    const struct {
        std::int32_t x, y, cell;
    } steps[] = {{0, -1, 24}, {0, 1, 0},  {-1, 0, 5}, {1, 0, 0}, {0, 1, 6},
                 {0, 1, 12},  {0, 1, 18}, {1, 0, 19}, {0, 1, 1}, {1, 1, 8}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        step(s.x, s.y);
        EXPECT_EQ(menu_equip_cursor(), s.cell);
    }
    EXPECT_EQ(sounds(), std::vector<std::int32_t>(std::size(steps), MENU_SOUND_CURSOR));
    obj_destroy_all();
    open_equip();
    EXPECT_EQ(menu_equip_cursor(), 8);
    EXPECT_EQ(menu_equip_cursor_rect().x, 272 + 40 * 2 + 10);
    EXPECT_EQ(menu_equip_cursor_rect().y, 40 + 48 * 1 + 14);
}

// Choosing wears the piece in its kind's place with the wearing sound; wearing it again is
// silent; a dark (known, none held) or hidden cell is refused and changes nothing.
TEST_F(MenuEquip, ChoosingWearsAHeldPieceInItsPlace)
{
    PlayState& ps = g_play_state;
    const struct {
        int col, row;
        std::int32_t* worn;
        std::int32_t item;
    } cases[] = {{1, 0, &play_flag(GF_WEAPON), 1},
                 {1, 1, &play_flag(GF_SHIELD), 7},
                 {1, 2, &play_flag(GF_ARMOUR), 13},
                 {0, 3, &ps.ring_slots[0], 19},
                 {2, 4, &ps.selected_magic, 73}};
    open_equip();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        point_at_cell(c.col, c.row);
        sounds();
        for (int wear = 0; wear < 2; ++wear) {
            press(INPUT_DECIDE);
            settle();
            EXPECT_EQ(*c.worn, c.item);
            const std::vector<std::int32_t> expected =
                wear == 0 ? std::vector<std::int32_t>{MENU_SOUND_DECIDE, k_sound_wear}
                          : std::vector<std::int32_t>{MENU_SOUND_DECIDE};
            EXPECT_EQ(sounds(), expected);
        }
    }
    for (const int col : {2, 3}) { // sword 2 dark, sword 3 hidden
        SCOPED_TRACE(col);
        point_at_cell(col, 0);
        sounds();
        press(INPUT_DECIDE);
        settle();
        EXPECT_EQ(play_flag(GF_WEAPON), 1);
        EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED});
    }
}

// A piece worn with more hit points than the maximum allows leaves no more than the maximum.
TEST_F(MenuEquip, WearingHoldsTheHitPointsToTheMaximum)
{
    open_equip();
    g_play_state.status.hp = 500.0f;
    point_at_cell(1, 0);
    press(INPUT_DECIDE);
    settle();
    EXPECT_EQ(play_flag(GF_WEAPON), 1);
    EXPECT_LE(g_play_state.status.hp, g_play_state.status.max_hp);
}

// Cancel goes back to the command bar with its sound; the next Equip opens with the panel ready.
TEST_F(MenuEquip, CancelReturnsToTheBar)
{
    GoWndMain2& window = open_equip();
    press(INPUT_CANCEL);
    EXPECT_EQ(window.page, 0);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_CANCEL});
    settle();
    press(INPUT_DECIDE);
    settle();
    EXPECT_EQ(window.page, 1);
    step(1, 0);
    EXPECT_EQ(menu_equip_cursor(), 1);
}

} // namespace
