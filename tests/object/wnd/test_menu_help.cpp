#include "menu_fixture.h"

#include "game/g_game_flags.h"
#include "game/g_play_status.h"
#include "scenegraph/resrc_mgr.h"
#include "thrown_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

// The help panel's functions over the demo's item table, with the textures the resource manager
// loads counted by name.
class MenuHelp : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        g_loads.clear();
        g_real_loader = m_loader = resrc_set_loader(RESRC_POOL_TEXTURE, {nullptr, nullptr});
        resrc_set_loader(RESRC_POOL_TEXTURE, {counting_load, m_loader.destroy});
        for (std::int32_t item = 0; item < 78; ++item)
            play_flag(GF_ITEM_COUNT + item) = 1;
        menu_help_init();
    }
    void TearDown() override
    {
        menu_help_release();
        resrc_set_loader(RESRC_POOL_TEXTURE, m_loader);
        MenuTest::TearDown();
    }
    static HRESULT counting_load(ResourceRecord& record, const ResrcLoadParams& params)
    {
        ++g_loads[record.name];
        return g_real_loader.load(record, params);
    }

    static inline std::map<std::string, int> g_loads;
    static inline ResrcLoader g_real_loader{};
    ResrcLoader m_loader{};
};

// The help line by page, command and equipment cell.
TEST_F(MenuHelp, TheLineFollowsThePageTheCommandAndTheCell)
{
    const struct {
        std::int32_t page, command, cell;
        const char* text;
    } cases[] = {{0, MENU_CMD_BROWSER, 0, "Browse monster, character or tutorial data."},
                 {0, MENU_CMD_TITLE_LOAD, 0, "Load a previously saved gameplay session."},
                 {1, MENU_CMD_EQUIP, 0, "Ready a sword."},
                 {1, MENU_CMD_EQUIP, 11, "Ready a shield."},
                 {1, MENU_CMD_EQUIP, 19, "Select an accessory."},
                 {1, MENU_CMD_EQUIP, 26, "Select a bracelet."},
                 {2, MENU_CMD_ITEMS, 0, "Examine or use an item."},
                 {4, MENU_CMD_SAVE, 0, "Save your gameplay session."},
                 {10, MENU_CMD_SAVE, 0, "Delete this data?"},
                 {20, MENU_CMD_BROWSER, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        menu_help_update(c.cell, c.page, c.command, -1);
        EXPECT_STREQ(menu_help_text(), c.text);
    }
}

// The box's texts for pieces at their upgrade levels, and the statues' descriptions once placed.
TEST_F(MenuHelp, TheBoxShowsLevelsBonusesAndDescriptions)
{
    PlayState& ps = g_play_state;
    ps.equip_levels[0] = 2;
    ps.equip_levels[7] = 1;
    ps.equip_levels[13] = 0;
    play_flag(GF_STATUES_PLACED) = 2; // statues 52 and 53 placed
    const struct {
        std::int32_t page, cell, item;
        const char *level, *bonus, *description_of;
    } cases[] = {{1, 0, -1, "Max", "Add. STR +4", "sword 0"},
                 {1, 7, -1, "Lv2", "Add. DEF +1", "shield 7"},
                 {1, 13, -1, "Lv1", "", "armour 13"},
                 {2, 0, 53, "", "", "item 57"},
                 {2, 0, 54, "", "", "item 54"}};
    const std::map<std::string, std::int32_t> described = {
        {"sword 0", 0}, {"shield 7", 7}, {"armour 13", 13}, {"item 57", 57}, {"item 54", 54}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description_of);
        menu_help_update(c.cell, c.page, MENU_CMD_ITEMS, c.item);
        EXPECT_STREQ(menu_help_level_text(), c.level);
        EXPECT_STREQ(menu_help_bonus_text(), c.bonus);
        EXPECT_STREQ(menu_help_description_text(), scn_data_item(described.at(c.description_of)).description);
    }
    // Statue 54 is not placed yet: its statue picture is shown beside the item's.
    EXPECT_EQ(g_loads["data\\menu\\zou128_2.dds"], 1);
    EXPECT_EQ(g_loads["data\\menu\\zou128_1.dds"], 0) << "statue 53 was placed";
}

// A picture is loaded once while the cursor stays on its item and again each time the cursor
// comes back to it from another.
TEST_F(MenuHelp, PicturesLoadOnlyWhenTheItemChanges)
{
    for (const std::int32_t cell : {0, 0, 0, 1, 0, 1})
        menu_help_update(cell, 1, MENU_CMD_EQUIP, -1);
    EXPECT_EQ(g_loads["data\\menu\\icon2\\sw_00V.dds"], 2);
    EXPECT_EQ(g_loads["data\\menu\\icon2\\sw_01V.dds"], 2);
}

// A piece never found and an id past the pictured items (from a save) load no picture: the box
// only fades out.
TEST_F(MenuHelp, NoPictureWithoutAKnownItem)
{
    play_flag(GF_ITEM_COUNT + 1) = -1;
    for (const std::int32_t item : {-1, 1, 80, 255})
        ASSERT_NO_THROW(menu_help_update(0, 2, MENU_CMD_ITEMS, item)) << item;
    EXPECT_TRUE(g_loads.empty());
}

// A picture that cannot be loaded is fatal, named with its place: the item's and the statue's.
TEST_F(MenuHelp, AMissingPictureIsFatalWithItsLine)
{
    const struct {
        std::int32_t item;
        const char* missing;
        const char* place;
    } cases[] = {{3, "data\\menu\\icon2\\sw_03V.dds", "go_wndmain2(4163)"},
                 {54, "data\\menu\\zou128_2.dds", "go_wndmain2(4213)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        mount_menus({c.missing});
        menu_help_init();
        const std::string text = thrown_text([&] { menu_help_set_item(c.item); });
        EXPECT_NE(text.find(c.missing), std::string::npos) << text;
        EXPECT_NE(text.find(c.place), std::string::npos) << text;
    }
}

TEST(MenuPackColor, ScalesRedAndGreenAndDropsBlue)
{
    EXPECT_EQ(menu_pack_color(0xFFFFFFFF), 0xFFD0D000u);
    EXPECT_EQ(menu_pack_color(0x80FF8040), 0x80D06800u);
    EXPECT_EQ(menu_pack_color(0x00000000), 0x00000000u);
}

// The preview puts the candidate in its kind's place for the computation and puts the worn piece
// back: a stronger sword raises STR, a weaker shield lowers DEF, a bracelet changes nothing.
TEST_F(MenuHelp, ThePreviewWearsTheCandidateForAMoment)
{
    PlayState& ps = g_play_state;
    play_compute_exp_totals(10);
    play_flag(GF_WEAPON) = 0;
    play_flag(GF_SHIELD) = 8;
    play_flag(GF_ARMOUR) = -1;
    ps.ring_slots[0] = PLAY_SLOT_EMPTY;
    const StatusBlock worn_sword = menu_status_preview(0);
    EXPECT_GT(menu_status_preview(1).atk, worn_sword.atk);
    const StatusBlock worn_shield = menu_status_preview(8);
    EXPECT_LT(menu_status_preview(7).def, worn_shield.def);
    menu_status_preview(19);
    EXPECT_EQ(play_flag(GF_WEAPON), 0);
    EXPECT_EQ(play_flag(GF_SHIELD), 8);
    EXPECT_EQ(ps.ring_slots[0], PLAY_SLOT_EMPTY);
    const StatusBlock bracelet = menu_status_preview(73);
    EXPECT_EQ(std::memcmp(&bracelet, &ps.status, sizeof bracelet), 0);
}

} // namespace
