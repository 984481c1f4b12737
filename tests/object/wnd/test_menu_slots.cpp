#include "menu_fixture.h"

#include "core/errors.h"
#include "core/ini.h"
#include "doubles/file_size_limit.h"
#include "game/g_fade.h"
#include "game/g_rules.h"
#include "object/wnd/go_wnddialog.h"
#include "platform/impl/steam_api_seams.h"
#include "platform/steam_api.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_ticks_hour = 60 * 60 * 60;
constexpr std::int32_t k_slot0_scene = 2;

// Slot 0 valid (Hard, Inferno), slot 1 missing, slot 2 with a broken CRC, slot 3 of another
// version.
class MenuSlots : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        put_slot(0, menu_slot_bytes({.level = 12,
                                     .difficulty = 1,
                                     .inferno = true,
                                     .play_ticks = k_ticks_hour,
                                     .scene_id = k_slot0_scene},
                                    "Forest Road"));
        std::vector<std::uint8_t> broken = menu_slot_bytes({.level = 3}, "Cave");
        broken[SAVE_SLOT_SUMMARY_OFFSET + 10] ^= 0x55; // under the header CRC
        put_slot(2, broken);
        put_slot(3, menu_slot_bytes({.level = 4}, "Cave", 2));
    }

    // The confirmation cursor's x over row 0, whose window is at (80, 50).
    static float cursor_x(SpriteRect (*focus)(std::int32_t)) { return focus(0).x; }
};

constexpr float k_ask_yes_x = 80 + 332 - 7, k_ask_no_x = 80 + 412 - 7;
constexpr float k_delete_yes_x = 80 + 152 - 7, k_delete_no_x = 80 + 256 - 7;

TEST_F(MenuSlots, RowTextsFollowTheSummary)
{
    SaveSummary valid{};
    valid.level = 12;
    valid.difficulty = 1;
    valid.play_ticks = k_ticks_hour;
    std::memcpy(valid.date, "06/15/2026", 11);
    std::memcpy(valid.time, "18:30:05", 9);
    const auto with = [&](auto change) {
        SaveSummary s = valid;
        change(s);
        return s;
    };
    const struct {
        const char* name;
        SaveSummary summary;
        std::int32_t result;
        const char *level, *difficulty, *empty;
        bool play_time;
    } cases[] = {
        {"hard", valid, 1, "Lv.12", "Hard", "", true},
        {"inferno", with([](SaveSummary& s) { s.inferno = s.easy = 1; }), 1, "Lv.12", "Inferno", "", true},
        {"very easy", with([](SaveSummary& s) { s.very_easy = s.easy = 1; }), 1, "Lv.12", "Very Easy", "",
         true},
        {"difficulty 4", with([](SaveSummary& s) { s.difficulty = 4; }), 1, "Lv.12", "Unknown", "", true},
        {"no ticks", with([](SaveSummary& s) { s.play_ticks = 0; }), 1, "Lv.12", "Hard", "", false},
        {"negative ticks", with([](SaveSummary& s) { s.play_ticks = -1; }), 1, "Lv.12", "Hard", "", false},
        {"no file", valid, 0, "", "", "-------------- No Data ----------------", false},
        {"broken", valid, ERR_BROKEN_DATA, "", "", "----------- Broken Data --------------", false},
        {"other version", valid, ERR_UNMATCHED_VERSION, "", "", "----------- Broken Data --------------",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuSlotTexts texts;
        menu_slots_row_texts(c.summary, c.result, texts);
        EXPECT_STREQ(texts.level, c.level);
        EXPECT_STREQ(texts.difficulty, c.difficulty);
        EXPECT_STREQ(texts.empty, c.empty);
        EXPECT_EQ(texts.play_time[0] != '\0', c.play_time);
        if (c.result == 1) {
            EXPECT_STREQ(texts.date, "06/15/2026");
            EXPECT_STREQ(texts.time, "18:30:05");
        }
    }
    // An hour of ticks is an hour; INT32_MAX ticks (over a year) neither wraps nor goes negative.
    MenuSlotTexts hour, longest;
    menu_slots_row_texts(valid, 1, hour);
    menu_slots_row_texts(with([](SaveSummary& s) { s.play_ticks = INT32_MAX; }), 1, longest);
    char expected[32];
    hud_format_time(3'600'000, expected, sizeof expected);
    EXPECT_STREQ(hour.play_time, expected);
    hud_format_time(UINT32_MAX, expected, sizeof expected);
    EXPECT_STREQ(longest.play_time, expected);
}

// The saved slot byte picks page and row at opening; No.01 is file 00 and No.64 file 63; a byte
// past the last slot opens on slot 0.
TEST_F(MenuSlots, TheSavedByteChoosesTheSlot)
{
    const struct {
        std::uint8_t saved;
        const char* file;
        std::uint8_t number;
        float row_y;
    } cases[] = {
        {0, "kro_00.nacci", 0, 82}, {63, "kro_63.nacci", 63, 82 + 7 * 44}, {200, "kro_00.nacci", 0, 82}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        g_save_file_no = c.saved;
        open(MAIN2_MODE_TITLE_LOAD);
        const MenuSlot slot = menu_slots_current();
        EXPECT_STREQ(slot.file_name, c.file);
        EXPECT_EQ(slot.number, c.number);
        EXPECT_EQ(slot.row.y, c.row_y);
        obj_destroy_all();
    }
}

// Rows wrap both ways; the page moves only on ticks without a vertical step, 0 to 7 and back.
TEST_F(MenuSlots, RowsAndPagesWrap)
{
    open(MAIN2_MODE_TITLE_LOAD);
    settle();
    step_y(-1);
    EXPECT_STREQ(menu_slots_current().file_name, "kro_07.nacci");
    step_y(1);
    EXPECT_STREQ(menu_slots_current().file_name, "kro_00.nacci");
    step_x(-1);
    EXPECT_STREQ(menu_slots_current().file_name, "kro_56.nacci");
    step_x(1);
    EXPECT_STREQ(menu_slots_current().file_name, "kro_00.nacci");
    InputRecord both = keys(0, 0, 1);
    both.step_x = 1;
    tick(both);
    EXPECT_STREQ(menu_slots_current().file_name, "kro_01.nacci");
    EXPECT_EQ(sounds(), std::vector<std::int32_t>(5, MENU_SOUND_CURSOR));
}

// The pointer picks the row under it; a click on a tab picks the page.
TEST_F(MenuSlots, ThePointerPicksRowsAndTabs)
{
    open(MAIN2_MODE_TITLE_LOAD);
    settle();
    point(100, 82 + 5 * 44 + 10);
    EXPECT_EQ(menu_slots_current().number, 5);
    point(128 + 6 * 50 + 4, 50, INPUT_CLICK);
    EXPECT_EQ(menu_slots_current().number, 6 * 8 + 5);
}

// Decide on each list page: the save screen asks over a valid slot (on "no") and writes an empty
// or broken one at once; the load lists refuse invalid rows and ask over valid ones, the camp
// menu on "no", the title on "yes".
TEST_F(MenuSlots, DecideOnEachList)
{
    GoWndMain2* window = &open(MAIN2_MODE_SAVE);
    settle();
    press(INPUT_DECIDE);
    EXPECT_EQ(window->page, 5);
    EXPECT_EQ(cursor_x(menu_save_focus), k_ask_no_x);
    obj_destroy_all();

    for (const int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        g_save_file_no = static_cast<std::uint8_t>(slot);
        g_play_state.status.level = 30 + slot;
        window = &open(MAIN2_MODE_SAVE);
        settle();
        press(INPUT_DECIDE);
        EXPECT_EQ(window->page, 4);
        EXPECT_EQ(g_save_file_no, slot);
        SaveSummary summary;
        char name[SAVE_FILE_NAME_SIZE];
        save_file_name(slot, name);
        EXPECT_EQ(save_read_header(name, summary), 1);
        EXPECT_EQ(summary.level, 30 + slot);
        obj_destroy_all();
    }

    const struct {
        std::int32_t mode, confirm_page;
        float cursor;
    } loads[] = {{MAIN2_MODE_CAMP, 7, k_ask_no_x}, {MAIN2_MODE_TITLE_LOAD, 9, k_ask_yes_x}};
    for (const auto& c : loads) {
        SCOPED_TRACE(c.mode);
        g_save_file_no = 3; // another version
        window = &open_slot_list(c.mode);
        sounds();
        press(INPUT_DECIDE);
        EXPECT_EQ(sounds(), std::vector<std::int32_t>{MENU_SOUND_REFUSED});
        for (int i = 0; i < 3; ++i)
            step_y(-1);
        press(INPUT_DECIDE);
        EXPECT_EQ(window->page, c.confirm_page);
        EXPECT_EQ(cursor_x(menu_load_focus), c.cursor);
        obj_destroy_all();
    }
}

// Load "yes" from the title: the byte holds the slot, the load starts and the menu closes; "no"
// goes back to the list.
TEST_F(MenuSlots, LoadYesLoadsAndNoGoesBack)
{
    GoWndMain2& window = open(MAIN2_MODE_TITLE_LOAD);
    settle();
    press(INPUT_DECIDE);
    settle();
    step_x(1); // to "no"
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 8);
    settle();
    g_save_file_no = 9;
    press(INPUT_DECIDE);
    settle();
    press(INPUT_DECIDE); // "yes"
    EXPECT_TRUE(window.flags & GO_FLAG_DEAD);
    EXPECT_EQ(g_save_file_no, 0);
    EXPECT_STREQ(g_fade.arrival.tag, "load");
    for (int i = 0; i < 4 && g_fade.pending_scene != 0; ++i)
        tick();
    EXPECT_EQ(g_play_state.requested_scene_id, k_slot0_scene) << "the covered fade asks for the slot's scene";
}

// Saving over a valid slot: "yes" writes the game in progress over it, "no" leaves it byte for
// byte.
TEST_F(MenuSlots, SaveYesOverwritesAndNoKeepsTheSlot)
{
    const std::string old = slot_text(0);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        g_play_state.status.level = 40;
        GoWndMain2& window = open(MAIN2_MODE_SAVE);
        settle();
        press(INPUT_DECIDE); // the confirmation, on "no"
        settle();
        if (yes) step_x(-1);
        press(INPUT_DECIDE);
        EXPECT_EQ(window.page, 4);
        SaveSummary summary;
        ASSERT_EQ(save_read_header("kro_00.nacci", summary), 1);
        EXPECT_EQ(summary.level, yes ? 40 : 12);
        if (!yes) {
            EXPECT_EQ(slot_text(0), old);
        }
        obj_destroy_all();
    }
}

// A deletion's "no" goes back to the list it was asked from: the save screen's, the camp menu's
// or the title's.
TEST_F(MenuSlots, DeleteReturnsToTheListItCameFrom)
{
    const struct {
        std::int32_t mode, list_page;
    } cases[] = {{MAIN2_MODE_SAVE, 4}, {MAIN2_MODE_CAMP, 6}, {MAIN2_MODE_TITLE_LOAD, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        GoWndMain2& window = open_slot_list(c.mode);
        ASSERT_EQ(window.page, c.list_page);
        press(INPUT_DECIDE);
        settle();
        step_y(1); // "delete"
        press(INPUT_DECIDE);
        ASSERT_EQ(window.page, 10);
        settle();
        press(INPUT_DECIDE); // "no"
        EXPECT_EQ(window.page, c.list_page);
        EXPECT_FALSE(slot_text(0).empty());
        obj_destroy_all();
    }
}

// Delete from the save confirmation: "no" keeps the slot, "yes" removes it, and the list shows
// "No Data" when it is back on the save page.
TEST_F(MenuSlots, DeleteAsksAndTheListShowsTheResult)
{
    const std::string old = slot_text(0);
    GoWndMain2& window = open(MAIN2_MODE_SAVE);
    settle();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        press(INPUT_DECIDE); // page 5
        settle();
        step_y(1); // "delete"
        press(INPUT_DECIDE);
        EXPECT_EQ(window.page, 10);
        settle();
        EXPECT_EQ(cursor_x(menu_delete_focus), k_delete_no_x);
        if (yes) step_x(-1);
        EXPECT_EQ(cursor_x(menu_delete_focus), yes ? k_delete_yes_x : k_delete_no_x);
        press(INPUT_DECIDE);
        EXPECT_EQ(window.page, 4);
        settle();
        EXPECT_EQ(slot_text(0), yes ? std::string() : old);
    }
    // The slot is now empty: decide writes at once.
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 4);
    EXPECT_FALSE(slot_text(0).empty());
}

// Every cancel path: sound 1, back a page (or closed).
TEST_F(MenuSlots, CancelGoesBackWithItsSound)
{
    GoWndMain2& window = open(MAIN2_MODE_CAMP);
    settle();
    step_x(1);
    step_x(1);
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 6);
    settle();
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 7);
    settle();
    step_y(1);
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 10);
    settle();
    sounds();
    const std::int32_t back[] = {6, 7, 6, 0};
    press(INPUT_CANCEL);
    EXPECT_EQ(window.page, back[0]);
    settle();
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, back[1]);
    settle();
    press(INPUT_CANCEL);
    EXPECT_EQ(window.page, back[2]);
    settle();
    press(INPUT_CANCEL);
    EXPECT_EQ(window.page, back[3]);
    const std::vector<std::int32_t> played = sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), MENU_SOUND_CANCEL), 3);
}

// A failed overwrite keeps the old slot byte for byte, is refused aloud and said in a box.
TEST_F(MenuSlots, AFailedWriteKeepsTheOldSlotAndSaysSo)
{
    const std::string old = slot_text(0);
    GoWndMain2& window = open(MAIN2_MODE_SAVE);
    settle();
    press(INPUT_DECIDE);
    settle();
    step_x(-1); // "yes"
    settle();
    sounds();
    {
        const FileSizeLimit limit(1000);
        press(INPUT_DECIDE);
    }
    EXPECT_EQ(window.page, 4);
    EXPECT_EQ(slot_text(0), old);
    EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_DECIDE, MENU_SOUND_REFUSED}));
    ASSERT_EQ(g_pool_wnddialog.count, 1u);
    const auto* box = static_cast<const GoWndDialog*>(g_pool_wnddialog.active[0]);
    EXPECT_STREQ(box->items[0].label, "Data could not be saved.");
}

// Slot 0 in the cloud of a store of the test's own, whose writes and deletes can be made to fail.
class MenuCloudSlots : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        seam_set_store_folder(m_store.host());
        ASSERT_TRUE(SteamAPI_Init());
        g_remote_storage = SteamRemoteStorage();
        ASSERT_TRUE(seam_set_cloud_enabled_for_account(true));
        g_remote_storage->SetCloudEnabledForApp(true);
        const std::vector<std::uint8_t> slot = menu_slot_bytes({.level = 12}, "Forest Road");
        ASSERT_TRUE(
            g_remote_storage->FileWrite(k_slot0, slot.data(), static_cast<std::int32_t>(slot.size())));
    }
    void TearDown() override
    {
        obj_destroy_all();
        seam_set_store_writes_fail(false);
        seam_set_remote_deletes_fail(false);
        g_remote_storage = nullptr;
        SteamAPI_Shutdown();
        seam_set_store_folder("");
        MenuTest::TearDown();
    }
    static std::vector<std::uint8_t> cloud_slot()
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(g_remote_storage->GetFileSize(k_slot0)));
        g_remote_storage->FileRead(k_slot0, bytes.data(), static_cast<std::int32_t>(bytes.size()));
        return bytes;
    }
    static constexpr const char* k_slot0 = "kro_00.nacci";
    TempFolder m_store;
};

// A cloud write or delete the store refuses keeps the slot as it was, is refused aloud and said
// in a message box.
TEST_F(MenuCloudSlots, AFailedWriteOrDeleteKeepsTheSlotAndSaysSo)
{
    const struct {
        bool write;
        const char* message;
    } cases[] = {{true, "Data could not be saved."}, {false, "Data could not be deleted."}};
    const std::vector<std::uint8_t> old = cloud_slot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        g_play_state.status.level = 40;
        GoWndMain2& window = open(MAIN2_MODE_SAVE);
        settle();
        press(INPUT_DECIDE); // the save confirmation
        settle();
        if (!c.write) {
            step_y(1); // "delete"
            press(INPUT_DECIDE);
            settle();
        }
        step_x(-1); // "yes"
        settle();
        sounds();
        seam_set_store_writes_fail(c.write);
        seam_set_remote_deletes_fail(!c.write);
        press(INPUT_DECIDE);
        seam_set_store_writes_fail(false);
        seam_set_remote_deletes_fail(false);
        EXPECT_EQ(window.page, 4);
        EXPECT_EQ(cloud_slot(), old);
        EXPECT_EQ(sounds(), (std::vector<std::int32_t>{MENU_SOUND_DECIDE, MENU_SOUND_REFUSED}));
        ASSERT_EQ(g_pool_wnddialog.count, 1u);
        EXPECT_STREQ(static_cast<const GoWndDialog*>(g_pool_wnddialog.active[0])->items[0].label, c.message);
        obj_destroy_all();
    }
}

} // namespace
