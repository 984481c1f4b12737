// The camp menu's data browser, entry viewer and gallery on the demo's tables and pictures, driven
// by scripted input records: the tab, category and list rules, what the viewer shows of known and
// unknown entries, and the gallery's unlocked pictures.
#include "object/wnd/menu_fixture.h"

#include "core/errors.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "object/actor/go_actor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// Demo casts the monster list holds: the slime (a known enemy with a table row) at position 2 of
// category 0, the bat at 3, the demo's cast 18 (its enemy row cut off by the test) at 23 and 175 (past the
// cast table the test cuts short) at 22; the last boss, cast 12, at position 14 of category 2.
constexpr std::int32_t k_slime = 14, k_bat = 15, k_rowless = 18, k_past_table = 175, k_last_boss = 12;

class BrowserTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        for (TopicRecord& topic : g_play_state.topics)
            topic.known = 0;
    }

    static std::int32_t page() { return menu() ? menu()->page : -2; }

    // The browser's tab page at rest.
    void open_browser() { open_on_command(MENU_CMD_BROWSER); }
    // The tab's category page at rest (tabs 0 and 1), or the gallery (tab 2).
    void open_tab(std::int32_t tab)
    {
        open_browser();
        step_y(tab - menu_topic_state().tab);
        press(INPUT_DECIDE);
        settle();
    }
    // The list page of the monster list's category (0-2), the cursor on its first entry.
    void open_monsters(std::int32_t category)
    {
        open_tab(1);
        step_x(-1); // onto "previous"
        for (std::int32_t i = 0; i < (3 - category) % 3; ++i)
            press(INPUT_DECIDE);
        step_x(1); // back onto "open"
        press(INPUT_DECIDE);
        settle();
    }
    // Moves on the list page: U, D, L, R.
    void walk(const std::string& moves)
    {
        for (char move : moves) {
            if (move == 'U' || move == 'D') step_y(move == 'U' ? -1 : 1);
            if (move == 'L' || move == 'R') step_x(move == 'L' ? -1 : 1);
        }
    }
    // The viewer on the entry the walk reaches.
    void view(std::int32_t category, const std::string& moves)
    {
        open_monsters(category);
        walk(moves);
        press(INPUT_DECIDE);
        settle();
    }
    void close()
    {
        obj_destroy_all();
        obj_sweep_dead();
    }
    // The text of the RuntimeError the call raises, empty without one.
    template <typename Call> static std::string error_of(Call call)
    {
        try {
            call();
        } catch (const RuntimeError& error) {
            return error.text;
        }
        return {};
    }
};

TEST_F(BrowserTest, TabsWrapAndOpenTheirPages)
{
    const struct {
        std::int32_t step;
        std::int32_t tab, page, list;
    } cases[] = {{0, 0, MENU_PAGE_TOPIC_CATEGORIES, 0},
                 {1, 1, MENU_PAGE_TOPIC_CATEGORIES, 1},
                 {-1, 2, MENU_PAGE_GALLERY, 0},
                 {3, 0, MENU_PAGE_TOPIC_CATEGORIES, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step);
        menu_static_init();
        open_browser();
        ASSERT_EQ(page(), MENU_PAGE_TOPIC_TABS);
        for (std::int32_t i = 0; i < std::abs(c.step); ++i)
            step_y(c.step < 0 ? -1 : 1);
        sounds();
        press(INPUT_DECIDE);
        EXPECT_EQ(page(), c.page);
        EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_DECIDE});
        EXPECT_EQ(menu_topic_state().tab, c.tab);
        EXPECT_EQ(menu_topic_state().list, c.list);
        close();
    }
}

TEST_F(BrowserTest, CancelWalksBackToTheCommandBar)
{
    open_monsters(0);
    ASSERT_EQ(page(), MENU_PAGE_TOPIC_LIST);
    for (std::int32_t expected : {MENU_PAGE_TOPIC_CATEGORIES, MENU_PAGE_TOPIC_TABS, MENU_PAGE_COMMAND_BAR}) {
        sounds();
        press(INPUT_CANCEL);
        EXPECT_EQ(page(), expected);
        EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_CANCEL});
        settle();
    }
}

TEST_F(BrowserTest, ThePointerChoosesTabsAndCells)
{
    open_browser();
    point(200, 180, INPUT_CLICK); // the monsters' tab at (192, 172)
    EXPECT_EQ(page(), MENU_PAGE_TOPIC_CATEGORIES);
    EXPECT_EQ(menu_topic_state().list, 1);
    settle();
    point(280, 425, INPUT_CLICK); // "open" at (277, 420)
    EXPECT_EQ(page(), MENU_PAGE_TOPIC_LIST);
    settle();
    point(64 + 126 + 5, 80 + 32 + 5); // the cell of position 9
    EXPECT_EQ(menu_topic_state().position, 9);
    point(64 + 126 + 5, 80 + 32 + 5, INPUT_CLICK);
    EXPECT_EQ(page(), MENU_PAGE_TOPIC_VIEWER);
}

TEST_F(BrowserTest, CategoriesWrapInTheMonsterListOnly)
{
    open_tab(1);
    step_x(-1);
    press(INPUT_DECIDE);
    EXPECT_EQ(menu_topic_state().category, 2) << "previous from the first";
    EXPECT_EQ(menu_topic_count(), 15);
    step_x(2); // wraps onto "next"
    press(INPUT_DECIDE);
    EXPECT_EQ(menu_topic_state().category, 0) << "next from the last";
    EXPECT_EQ(menu_topic_count(), 32);
    close();

    open_tab(0);
    for (std::int32_t step : {-1, 2}) {
        step_x(step);
        press(INPUT_DECIDE);
        EXPECT_EQ(menu_topic_state().category, 0);
        EXPECT_EQ(menu_topic_count(), 32);
    }
}

TEST_F(BrowserTest, ListStepsKeepToTheGrid)
{
    const struct {
        std::int32_t category;
        const char* moves;
        std::int32_t position;
    } cases[] = {
        {0, "U", 7},    {0, "UD", 0},       {0, "DDD", 3},      {0, "L", 24},  {0, "LR", 0},
        {0, "RRRR", 0}, {0, "RD", 9},       {2, "U", 7},        {2, "RU", 14}, {2, "RUD", 8},
        {2, "L", 8},    {2, "DDDDDDL", 14}, {2, "DDDDDDDL", 7}, {2, "RR", 0},  {2, "DDDDDDR", 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " moves " << c.moves);
        menu_static_init();
        open_monsters(c.category);
        ASSERT_EQ(page(), MENU_PAGE_TOPIC_LIST);
        walk(c.moves);
        EXPECT_EQ(menu_topic_state().position, c.position);
        close();
    }
}

TEST_F(BrowserTest, ThePositionIsClampedToASmallerCategoryAndKeptBetweenOpenings)
{
    open_monsters(0);
    walk("RRDDDD"); // 20
    press(INPUT_CANCEL);
    settle();
    step_x(-1);
    press(INPUT_DECIDE); // the bosses
    EXPECT_EQ(menu_topic_state().category, 2);
    EXPECT_EQ(menu_topic_state().position, 14);
    close();

    open_tab(0);
    EXPECT_EQ(menu_topic_state().list, 0);
    EXPECT_EQ(menu_topic_state().position, 0);
    close();
    open_tab(1);
    EXPECT_EQ(menu_topic_state().category, 2) << "the monster list's place is remembered";
    EXPECT_EQ(menu_topic_state().position, 14);
}

TEST_F(BrowserTest, CellsAreCutLowerForKnownEntries)
{
    g_play_state.topics[k_slime].known = 1;
    open_monsters(0);
    for (std::int32_t p : {0, 2, 9, 31}) {
        SCOPED_TRACE(p);
        const SpriteRect& cell = menu_topicpic_cell(p);
        EXPECT_EQ(cell.x, 64.0f + 126.0f * static_cast<float>(p / 8));
        EXPECT_EQ(cell.y, 80.0f + 32.0f * static_cast<float>(p % 8));
        const float v = 32.0f * static_cast<float>(p % 8) + (p == 2 ? 256.0f : 0.0f);
        EXPECT_FLOAT_EQ(cell.v0, v / 512.0f);
        EXPECT_FLOAT_EQ(cell.u0, 126.0f * static_cast<float>(p / 8) / 1024.0f);
    }
    EXPECT_EQ(menu_topicpic_cursor().target_color, 0x60FFFFFFu) << "on the unknown first entry";
    walk("DD");
    EXPECT_EQ(menu_topicpic_cursor().target_color, 0xFFFFFFFFu) << "on the slime";
}

// The category pictures belong to the camp menu's image set too, which holds them while the menu
// is open; the browser's own loads are driven here without the set, so that a picture the two
// ever disagree on still ends with its name and the line of the load that missed it.
TEST_F(BrowserTest, AMissingCategoryPictureEndsWithItsLine)
{
    const struct {
        const char* missing;
        void (*reach)();
        const char* place;
    } cases[] = {
        {"data\\menu\\Topic\\DC_002.dds", [] { menu_topic_select_list(1); }, "go_wndmain2(8206)"},
        {"data\\menu\\Topic\\DC_003.dds",
         [] {
             menu_topic_select_list(1);
             menu_topiclist_set_category(1);
         },
         "go_wndmain2(8513)"},
        {"data\\menu\\Topic\\DC_004.dds",
         [] {
             menu_topic_select_list(1);
             menu_topic_step_entry(-1);
         },
         "go_wndmain2(8567)"},
        {"data\\menu\\Topic\\DC_003.dds",
         [] {
             menu_topic_select_list(1);
             menu_topic_step_entry(MENU_TOPIC_CELLS);
         },
         "go_wndmain2(8609)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        mount_menus({c.missing});
        menu_static_init();
        const std::string text = error_of(c.reach);
        EXPECT_NE(text.find(c.missing), std::string::npos) << text;
        EXPECT_NE(text.find(c.place), std::string::npos) << text;
        menu_topicpic_release();
    }
}

class ViewerTest : public BrowserTest {};

TEST_F(ViewerTest, APairShowsTheKnownEntrysTextsAndValuesAndTheUnknownOnesMarks)
{
    g_play_state.topics[k_slime].known = 1;
    std::vector<std::int32_t> live_counts;
    for (const CastInfo& cast : g_castinfo)
        live_counts.push_back(cast.live_count);
    view(0, "DDD"); // the bat, beside the slime
    ASSERT_EQ(page(), MENU_PAGE_TOPIC_VIEWER);
    EXPECT_FALSE(menu_viewer_single());

    const MenuViewerEntry& slime = menu_viewer_entry(0);
    EXPECT_EQ(slime.cast, k_slime);
    EXPECT_TRUE(slime.known);
    EXPECT_STREQ(slime.name, "SLIME");
    EXPECT_STREQ(slime.text, "A soft creature of the damp rooms.");
    EXPECT_NE(slime.picture, nullptr);
    StatusBlock status{};
    play_level_stats(k_slime - ACTOR_CAST_ENEMY_FIRST, 0, status);
    const std::int32_t expected[] = {
        static_cast<std::int32_t>(status.max_hp), static_cast<std::int32_t>(status.atk),
        static_cast<std::int32_t>(status.exp),    status.level,
        static_cast<std::int32_t>(status.def),    status.gold};
    const char* formats[] = {"%3d", "%3d", "%4d", "%2d", "%3d", "%4d"};
    for (int i = 0; i < MENU_VIEWER_VALUES; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, formats[i], expected[i]);
        EXPECT_STREQ(slime.values[i], text) << "value " << i;
    }

    const MenuViewerEntry& bat = menu_viewer_entry(1);
    EXPECT_EQ(bat.cast, k_bat);
    EXPECT_FALSE(bat.known);
    EXPECT_STREQ(bat.name, "?");
    EXPECT_STREQ(bat.text, "?");
    EXPECT_EQ(bat.picture, nullptr);
    for (const auto& value : bat.values)
        EXPECT_STREQ(value, "---");

    for (std::size_t i = 0; i < g_castinfo.size(); ++i)
        EXPECT_EQ(g_castinfo[i].live_count, live_counts[i]) << "cast " << i;
}

TEST_F(ViewerTest, EntriesWithoutAnEnemyRowOrACastRecordShowNoData)
{
    const std::vector<EnemyInfo> table = g_enemyinfo;
    const std::vector<CastInfo> casts = g_castinfo;
    g_enemyinfo.resize(k_rowless - ACTOR_CAST_ENEMY_FIRST); // the table ends before cast 18's row
    g_castinfo.resize(k_past_table);
    g_play_state.topics[k_rowless].known = 1;
    g_play_state.topics[k_past_table].known = 1;
    view(0, "RRDDDDDD"); // 22 and 23
    const MenuViewerEntry& past = menu_viewer_entry(0);
    EXPECT_EQ(past.cast, k_past_table);
    EXPECT_FALSE(past.known) << "a cast the table lacks is shown as unknown";
    EXPECT_STREQ(past.name, "?");
    const MenuViewerEntry& rowless = menu_viewer_entry(1);
    EXPECT_EQ(rowless.cast, k_rowless);
    EXPECT_TRUE(rowless.known);
    for (const auto& value : rowless.values)
        EXPECT_STREQ(value, "---");
    g_enemyinfo = table;
    g_castinfo = casts;
}

TEST_F(ViewerTest, TheButtonsStepAcrossCategories)
{
    g_play_state.topics[k_last_boss].known = 1;
    view(0, "");
    ASSERT_EQ(page(), MENU_PAGE_TOPIC_VIEWER);
    // The cursor starts on "next"; "previous" is the other button.
    step_x(1);
    press(INPUT_DECIDE);
    EXPECT_EQ(menu_topic_state().category, 2) << "before the first entry: the bosses' last";
    EXPECT_EQ(menu_topic_state().position, 14);
    EXPECT_TRUE(menu_viewer_single());
    const MenuViewerEntry& boss = menu_viewer_entry(0);
    EXPECT_EQ(boss.cast, k_last_boss);
    EXPECT_NE(boss.picture, nullptr);
    EXPECT_NE(menu_viewer_second_picture(), nullptr);
    EXPECT_EQ(menu_viewer_entry(1).position, -1) << "a boss is shown alone";
    for (const auto& value : boss.values)
        EXPECT_STREQ(value, "---") << "cast 12 is no monster";

    step_x(1); // "next"
    press(INPUT_DECIDE);
    EXPECT_EQ(menu_topic_state().category, 0) << "past the last entry: the next category's first";
    EXPECT_EQ(menu_topic_state().position, 0);
    EXPECT_FALSE(menu_viewer_single());
    press(INPUT_DECIDE);
    EXPECT_EQ(menu_topic_state().position, 2) << "a pair steps by two";
    EXPECT_EQ(menu_viewer_entry(0).position, 2);
    EXPECT_EQ(menu_viewer_entry(1).position, 3);

    sounds();
    press(INPUT_CANCEL);
    EXPECT_EQ(page(), MENU_PAGE_TOPIC_LIST);
    EXPECT_EQ(menu_viewer_entry(0).picture, nullptr) << "the pictures are given back";
}

TEST_F(ViewerTest, ButtonsSitWhereThePagePutsThem)
{
    view(0, "");
    EXPECT_EQ(menu_viewer_button(0).x, 192.0f);
    EXPECT_EQ(menu_viewer_button(1).x, 362.0f);
    EXPECT_EQ(menu_viewer_button(0).y, 420.0f);
}

TEST_F(ViewerTest, AMissingPictureEndsWithItsLine)
{
    const struct {
        const char* missing;
        std::int32_t known_cast;
        std::int32_t category;
        const char* moves;
        const char* place;
    } cases[] = {
        {"data\\menu\\Topic\\M592V.dds", k_slime, 0, "DD", "go_wndmain2(9236)"},
        {"data\\menu\\Topic\\B014V.dds", k_last_boss, 2, "RU", "go_wndmain2(9346)"},
        {"data\\menu\\Topic\\B014N.dds", k_last_boss, 2, "RU", "go_wndmain2(9331)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        mount_menus({c.missing});
        menu_static_init();
        g_play_state.topics[c.known_cast].known = 1;
        const std::string text = error_of([&] { view(c.category, c.moves); });
        EXPECT_NE(text.find(c.missing), std::string::npos) << text;
        EXPECT_NE(text.find(c.place), std::string::npos) << text;
        close();
    }
}

class GalleryTest : public BrowserTest {};

// The first visit opens on the first picture; a step only moves the cursor, and the decide shows
// the picture under it.
TEST_F(GalleryTest, TheFirstVisitOpensThreePicturesAndLockedOnesShowNothing)
{
    std::fill(std::begin(g_play_state.gallery), std::end(g_play_state.gallery), std::uint8_t{0});
    g_play_state.gallery[5] = 1;
    open_tab(2);
    ASSERT_EQ(page(), MENU_PAGE_GALLERY);
    EXPECT_EQ(g_play_state.gallery[0], 1);
    EXPECT_EQ(g_play_state.gallery[2], 1);
    EXPECT_EQ(g_play_state.gallery[3], 0);

    EXPECT_EQ(menu_gallery_shown(), 0) << "the first picture shows on opening";
    // Held, so the address of the picture the change frees cannot come back for the next one.
    IDirect3DTexture8* first = menu_gallery_texture();
    ASSERT_NE(first, nullptr) << "loaded with the page, before any decide";
    first->AddRef();
    sounds();
    press(INPUT_DECIDE);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{}) << "the shown picture is not chosen again";

    step_x(-1);
    EXPECT_EQ(menu_gallery_cursor(), 11) << "the tabs wrap";
    step_x(-6);
    EXPECT_EQ(menu_gallery_cursor(), 5);
    press(INPUT_DECIDE);
    EXPECT_EQ(menu_gallery_shown(), 5);
    EXPECT_NE(menu_gallery_texture(), first) << "loaded on the change";
    first->Release();

    step_x(-2);
    press(INPUT_DECIDE);
    EXPECT_EQ(menu_gallery_shown(), 3) << "a locked picture is chosen but not loaded";
    EXPECT_EQ(menu_gallery_texture(), nullptr);

    press(INPUT_CANCEL);
    EXPECT_EQ(page(), MENU_PAGE_TOPIC_TABS);
}

// The demo's gallery pictures are pictures: each shown one fills the page with a scene of many
// colours, and no two are alike.
TEST_F(GalleryTest, TheDemosPicturesAreScenesOfTheirOwn)
{
    open_tab(2);
    std::set<std::vector<std::uint16_t>> seen;
    for (int picture = 0; picture < 3; ++picture) {
        SCOPED_TRACE(picture);
        if (picture > 0) step_x(1);
        press(INPUT_DECIDE);
        IDirect3DTexture8* texture = menu_gallery_texture();
        ASSERT_NE(texture, nullptr);
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<std::uint16_t> texels;
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(
                static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            texels.insert(texels.end(), row, row + desc.Width);
        }
        texture->UnlockRect(0);
        EXPECT_GE(desc.Width, 256u);
        EXPECT_GT(std::set<std::uint16_t>(texels.begin(), texels.end()).size(), 40u)
            << "a scene, not a flat panel";
        EXPECT_TRUE(seen.insert(texels).second) << "a picture of its own";
    }
}

TEST_F(GalleryTest, AMissingPictureEndsWithItsLine)
{
    mount_menus({"data\\image\\v_001.dds"});
    open_tab(2);
    step_x(1);
    const std::string text = error_of([&] { press(INPUT_DECIDE); });
    EXPECT_NE(text.find("data\\image\\v_001.dds"), std::string::npos) << text;
    EXPECT_NE(text.find("go_wndmain2(9802)"), std::string::npos) << text;
}

} // namespace
