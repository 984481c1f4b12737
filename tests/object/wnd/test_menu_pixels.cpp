#include "menu_fixture.h"

#include "game/g_game_flags.h"
#include "game/g_play_status.h"
#include "game/g_settings.h"
#include "gfx/bitmap_font_images.h"
#include "gfx/menu_sprite.h"
#include "gl_device_fixture.h"
#include "lib/menu_image_writer.h"
#include "lowlv/audio/audio_params.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/d3d_settings.h"
#include "object/obj_manager.h"
#include "scenegraph/renderer.h"
#include "scenegraph/text_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr UINT k_width = 640;
constexpr UINT k_height = 480;
constexpr DWORD k_black = 0xFF000000;
constexpr DWORD k_row_fill = 0xFF405870; // the slot window's row bar
constexpr DWORD k_equip_window = 0xFF283850;
constexpr DWORD k_worn_marker = 0xFFFFD040;
constexpr DWORD k_description_box = 0xFF382830;
// The command icons' fills, by command.
constexpr DWORD k_icon_fills[MENU_COMMANDS] = {0xFF8030A0, 0xFF3080A0, 0xFF30A050, 0xFFA03050,
                                               0xFFA0A030, 0xFFA08030, 0xFF30A0A0, 0xFF6060C0};

int channel(DWORD argb, int shift)
{
    return static_cast<int>(argb >> shift & 0xFF);
}

// Near the image's colour, after its 16-bit format.
bool near(DWORD pixel, DWORD colour)
{
    for (int shift : {0, 8, 16})
        if (std::abs(channel(pixel, shift) - channel(colour, shift)) > 20) return false;
    return true;
}

// The camp menu on a device that draws (OpenGL), with the images the image writer draws.
class MenuPixels : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_gl(k_width, k_height));
        if (IsSkipped()) return;
        m_fonts.emplace();
        g_d3d_device->EndScene(); // the tick begins the frame's scene itself
    }
    void TearDown() override
    {
        obj_destroy_all();
        m_fonts.reset();
        MenuTest::TearDown();
    }

    // One frame as the main loop runs it: its first step, then the queue drawn.
    std::vector<DWORD> draw_frame()
    {
        g_d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, k_black, 1.0f, 0);
        step(1, true);
        g_d3d_device->BeginScene();
        renderer_draw_frame();
        obj_sweep_dead();
        g_d3d_device->EndScene();
        return back_buffer_pixels(*g_d3d_device, k_width, k_height);
    }
    static DWORD at(const std::vector<DWORD>& pixels, float x, float y)
    {
        return frame_pixel(pixels, k_width, k_height, x, y);
    }
    // The pixels of a rectangle, row by row.
    static std::vector<DWORD> area(const std::vector<DWORD>& pixels, int x0, int y0, int x1, int y1)
    {
        std::vector<DWORD> result;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                result.push_back(at(pixels, static_cast<float>(x), static_cast<float>(y)));
        return result;
    }
    // How many pixels of the rectangle are text ink on a slot row: far from the row bar's colour.
    static long ink(const std::vector<DWORD>& pixels, int x0, int y0, int x1, int y1)
    {
        const std::vector<DWORD> part = area(pixels, x0, y0, x1, y1);
        return std::count_if(part.begin(), part.end(), [](DWORD pixel) { return !near(pixel, k_row_fill); });
    }

    // Whether the box of the frame holds a word of white ink: enough ink, broken into separate
    // strokes along some row as letters are, where a bar is one solid run on every row.
    static void expect_word(const std::vector<DWORD>& pixels, const char* what, float x, float y, float w,
                            float h)
    {
        long ink = 0;
        int most_runs = 0;
        for (float row = y; row < y + h; row += 1.0f) {
            int runs = 0;
            bool inside = false;
            for (float column = x; column < x + w; column += 1.0f) {
                const DWORD pixel = at(pixels, column, row);
                const bool white =
                    channel(pixel, 16) >= 0xC0 && channel(pixel, 8) >= 0xC0 && channel(pixel, 0) >= 0xC0;
                ink += white;
                runs += white && !inside;
                inside = white;
            }
            most_runs = std::max(most_runs, runs);
        }
        EXPECT_GE(ink, 12) << what;
        EXPECT_GE(most_runs, 2) << what << ": strokes apart on one row";
    }

    std::optional<BitmapFontImages> m_fonts;
};

struct WordBox {
    const char* word;
    float x, y, w, h; // from the window's corner
};

// After the slide-in the five icons stand in a row from x 80 to 560, each in its own colour,
// and the cursor's rim marks the current one only.
TEST_F(MenuPixels, TheCommandBarShowsFiveIconsAndTheCursor)
{
    if (IsSkipped()) return;
    g_menu_last_cmd = MENU_CMD_LOAD;
    open(MAIN2_MODE_CAMP);
    settle();
    const std::vector<DWORD> pixels = draw_frame();
    const std::span<const DWORD> fills(k_icon_fills, MENU_CHOOSABLE_COMMANDS);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const float left = 80.0f + 96.0f * static_cast<float>(i);
        EXPECT_TRUE(near(at(pixels, left + 60, 26), fills[i])) << std::hex << at(pixels, left + 60, 26);
        const DWORD rim = at(pixels, left + 1, 16);
        EXPECT_EQ(channel(rim, 8) >= 240, i == MENU_CMD_LOAD) << std::hex << rim;
    }
    const DWORD beyond = at(pixels, 600, 26);
    for (DWORD fill : fills)
        EXPECT_FALSE(near(beyond, fill)) << "beyond the last icon: " << std::hex << beyond;
}

// The slot list: the window around the rows, the current page's tab in its band colour and the
// others in theirs.
TEST_F(MenuPixels, TheSlotListShowsItsWindowAndTheCurrentTab)
{
    if (IsSkipped()) return;
    g_save_file_no = 8 * 2; // page 2
    open(MAIN2_MODE_TITLE_LOAD);
    settle();
    const std::vector<DWORD> pixels = draw_frame();
    EXPECT_TRUE(near(at(pixels, 72, 300), 0xFF203048)) << std::hex << at(pixels, 72, 300);
    for (int tab = 0; tab < 8; ++tab) {
        SCOPED_TRACE(tab);
        const DWORD band = at(pixels, 128.0f + 50.0f * static_cast<float>(tab) + 44, 44 + 26);
        EXPECT_TRUE(near(band, tab == 2 ? 0xFFC08030 : 0xFF404040)) << std::hex << band;
    }
}

// The row cursor rings the current row inside the row bar's rim, cyan through its pulse, and no
// other row: the row bar itself has no cyan.
TEST_F(MenuPixels, TheSlotCursorRingsTheCurrentRow)
{
    if (IsSkipped()) return;
    const auto cyan = [](DWORD pixel) { return channel(pixel, 0) >= 0xE0 && channel(pixel, 8) >= 0xE0; };
    for (const int row : {0, 3}) {
        SCOPED_TRACE(row);
        g_save_file_no = static_cast<std::uint8_t>(row);
        open(MAIN2_MODE_TITLE_LOAD);
        settle();
        const std::vector<DWORD> pixels = draw_frame();
        for (int other = 0; other < 8; ++other) {
            const float top = 82.0f + 44.0f * static_cast<float>(other);
            EXPECT_EQ(cyan(at(pixels, 88 + 2, top + 20)), other == row) << other;
            EXPECT_EQ(cyan(at(pixels, 88 + 200, top + 1)), other == row) << other;
        }
        obj_destroy_all();
    }
}

// The load confirmation opens over the chosen row: its window's corner at (80, 50 + 44 row).
TEST_F(MenuPixels, TheLoadConfirmationStandsOverItsRow)
{
    if (IsSkipped()) return;
    for (const int row : {0, 7}) {
        SCOPED_TRACE(row);
        put_slot(row, menu_slot_bytes({.level = 5}, "Hall"));
        g_save_file_no = static_cast<std::uint8_t>(row);
        open(MAIN2_MODE_TITLE_LOAD);
        settle();
        press(INPUT_DECIDE);
        settle();
        const std::vector<DWORD> pixels = draw_frame();
        const float top = 50.0f + 44.0f * static_cast<float>(row);
        // Under the question, left of the buttons: the window's own tint.
        EXPECT_TRUE(near(at(pixels, 80 + 20, top + 90), 0xFF284060)) << std::hex << at(pixels, 100, top + 90);
        EXPECT_FALSE(near(at(pixels, 80 + 20, top - 6), 0xFF284060)) << "above the window";
        obj_destroy_all();
    }
}

// The save screen and the title's two screens slide in their own icon alone, at the first place.
TEST_F(MenuPixels, TheFixedScreensSlideInOnlyTheirIcon)
{
    if (IsSkipped()) return;
    const std::int32_t modes[] = {MAIN2_MODE_SAVE, MAIN2_MODE_TITLE_LOAD, MAIN2_MODE_TITLE_OPTIONS};
    const std::int32_t commands[] = {MENU_CMD_SAVE, MENU_CMD_TITLE_LOAD, MENU_CMD_TITLE_OPTIONS};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(modes[i]);
        open(modes[i]);
        const DWORD fill = k_icon_fills[commands[i]];
        EXPECT_FALSE(near(at(draw_frame(), 80 + 60, 26), fill)) << "still sliding in";
        settle();
        const std::vector<DWORD> pixels = draw_frame();
        EXPECT_TRUE(near(at(pixels, 80 + 60, 26), fill)) << std::hex << at(pixels, 80 + 60, 26);
        for (int place = 1; place < MENU_CHOOSABLE_COMMANDS; ++place) {
            const DWORD pixel = at(pixels, 80.0f + 96.0f * static_cast<float>(place) + 60, 26);
            for (DWORD other : k_icon_fills)
                EXPECT_FALSE(near(pixel, other)) << place << " " << std::hex << pixel;
        }
        obj_destroy_all();
    }
}

// Each slot row shows its own texts: a valid row's two lines against an empty row's dash line,
// and two valid rows their own places, though one text surface draws every row's place.
TEST_F(MenuPixels, EachSlotRowShowsItsOwnTexts)
{
    if (IsSkipped()) return;
    put_slot(2, menu_slot_bytes({.level = 5}, "Hall"));
    put_slot(3, menu_slot_bytes({.level = 7}, "Mountain Pass"));
    open(MAIN2_MODE_TITLE_LOAD);
    settle();
    const std::vector<DWORD> pixels = draw_frame();
    const auto top = [](int row) { return 82 + 44 * row; };
    constexpr int x = 88;
    // The lower half of the difficulty line: ink under a valid row, none under the dashes.
    EXPECT_GT(ink(pixels, x + 68, top(2) + 31, x + 140, top(2) + 37), 0);
    EXPECT_EQ(ink(pixels, x + 68, top(4) + 31, x + 140, top(4) + 37), 0);
    EXPECT_GT(ink(pixels, x + 100, top(4) + 12, x + 200, top(4) + 29), 0) << "the dashes";
    // The places.
    const auto place = [&](int row) { return area(pixels, x + 258, top(row) + 12, x + 460, top(row) + 38); };
    EXPECT_GT(ink(pixels, x + 258, top(2) + 12, x + 460, top(2) + 38), 0);
    EXPECT_GT(ink(pixels, x + 258, top(3) + 12, x + 460, top(3) + 38), 0);
    EXPECT_NE(place(2), place(3));
}

// The Equip page: a held piece's icon bright and a known but missing one dark, an unknown cell
// showing the window; the worn marker's ring around the worn sword only; the cursor's ring on the
// current cell.
TEST_F(MenuPixels, TheEquipmentGridShowsPossessionWornPiecesAndTheCursor)
{
    if (IsSkipped()) return;
    for (std::int32_t item = 0; item < 75; ++item)
        play_flag(GF_ITEM_COUNT + item) = -1;
    play_flag(GF_ITEM_COUNT + 0) = play_flag(GF_ITEM_COUNT + 1) = 1;
    play_flag(GF_ITEM_COUNT + 2) = 0;
    play_flag(GF_WEAPON) = 0;
    open_on_command(MENU_CMD_EQUIP);
    tick(keys(0, 0, 1)); // the cursor down to the first shield
    settle();
    const std::vector<DWORD> pixels = draw_frame();
    const auto frame_x = [](int col) { return 272.0f + 40.0f * static_cast<float>(col) + 13.0f; };
    constexpr float frame_y = 40.0f + 17.0f;
    const auto brightness = [](DWORD pixel) {
        return channel(pixel, 0) + channel(pixel, 8) + channel(pixel, 16);
    };
    const DWORD held = at(pixels, frame_x(1) + 17, frame_y + 17);
    const DWORD dark = at(pixels, frame_x(2) + 17, frame_y + 17);
    EXPECT_GT(brightness(held), brightness(dark) + 200) << std::hex << held << " " << dark;
    EXPECT_TRUE(near(at(pixels, frame_x(3) + 17, frame_y + 17), k_equip_window)) << "an unknown piece";
    EXPECT_TRUE(near(at(pixels, frame_x(0) + 1, frame_y + 17), k_worn_marker)) << "the worn sword's marker";
    EXPECT_FALSE(near(at(pixels, frame_x(1) + 1, frame_y + 17), k_worn_marker)) << "no marker on sword 1";
    const float cursor_x = 272.0f + 10.0f, cursor_y = 40.0f + 48.0f + 14.0f;
    // The cursor's ring is cyan, brightened by its pulse.
    const auto cyan = [](DWORD pixel) { return channel(pixel, 0) >= 0xE0 && channel(pixel, 8) >= 0xE0; };
    EXPECT_TRUE(cyan(at(pixels, cursor_x + 20, cursor_y + 1))) << "the cursor on the shield";
    EXPECT_FALSE(cyan(at(pixels, cursor_x + 20, cursor_y + 1 - 48)));
}

// The status panel beside the grid: its level row's ink on the window, and with the cursor on a
// stronger sword than the worn one the STR preview's red value left of the window.
TEST_F(MenuPixels, TheStatusPanelPreviewsAStrongerSword)
{
    if (IsSkipped()) return;
    play_compute_exp_totals(10);
    play_flag(GF_ITEM_COUNT + 0) = play_flag(GF_ITEM_COUNT + 1) = 1;
    play_flag(GF_WEAPON) = 0;
    open_on_command(MENU_CMD_EQUIP);
    const auto count = [](const std::vector<DWORD>& pixels, int x0, int y0, int x1, int y1, auto test) {
        const std::vector<DWORD> part = area(pixels, x0, y0, x1, y1);
        return std::count_if(part.begin(), part.end(), test);
    };
    const auto red = [](DWORD pixel) {
        return channel(pixel, 16) >= 0xC0 && channel(pixel, 8) < 0x60 && channel(pixel, 0) < 0x60;
    };
    const auto white = [](DWORD pixel) {
        return channel(pixel, 16) >= 0xC0 && channel(pixel, 8) >= 0xC0 && channel(pixel, 0) >= 0xC0;
    };
    constexpr int x = 114, y = 38;
    const int str_row = y + 56;
    EXPECT_EQ(count(draw_frame(), 20, str_row, x - 6, str_row + 17, red), 0) << "the worn sword: no preview";
    InputRecord right{};
    right.step_x = 1;
    tick(right);
    settle();
    const std::vector<DWORD> pixels = draw_frame();
    EXPECT_GT(count(pixels, 20, str_row, x - 6, str_row + 17, red), 0) << "the preview value";
    EXPECT_GT(count(pixels, x + 40, y + 8, x + 122, y + 25, white), 0) << "the level row";
}

// On the Equip page the help line and the description box's texts each show their own ink,
// though one text surface draws them all; without an item the box is gone.
TEST_F(MenuPixels, TheHelpLineAndTheDescriptionShowTogether)
{
    if (IsSkipped()) return;
    play_flag(GF_ITEM_COUNT + 0) = 1;
    play_flag(GF_ITEM_COUNT + 1) = -1;
    open_on_command(MENU_CMD_EQUIP);
    // White text: no piece of the screen behind these texts is near white.
    const auto ink = [](const std::vector<DWORD>& pixels, int x0, int y0, int x1, int y1) {
        const std::vector<DWORD> part = area(pixels, x0, y0, x1, y1);
        return std::count_if(part.begin(), part.end(), [](DWORD pixel) {
            return channel(pixel, 16) >= 0xC0 && channel(pixel, 8) >= 0xC0 && channel(pixel, 0) >= 0xC0;
        });
    };
    std::vector<DWORD> pixels = draw_frame();
    EXPECT_GT(ink(pixels, 16, 442, 300, 462), 0) << "the help line";
    EXPECT_GT(ink(pixels, 236, 314, 420, 334), 0) << "the item's name";
    EXPECT_GT(ink(pixels, 248, 346, 590, 366), 0) << "its description";
    EXPECT_TRUE(near(at(pixels, 300, 420), k_description_box)) << "the box";
    InputRecord right{};
    right.step_x = 1; // sword 1, never found
    tick(right);
    settle();
    pixels = draw_frame();
    EXPECT_FALSE(near(at(pixels, 300, 420), k_description_box)) << "no box without an item";
    EXPECT_GT(ink(pixels, 16, 442, 300, 462), 0) << "the help line stays";
}

// The longest help line, "Browse monster, character or tutorial data.", runs past the menu text
// surface's first 384 units in the test font and is drawn to its last letter.
TEST_F(MenuPixels, TheLongestHelpLineIsDrawnToItsLastLetter)
{
    if (IsSkipped()) return;
    g_menu_last_cmd = MENU_CMD_BROWSER;
    open(MAIN2_MODE_CAMP);
    settle();
    const std::vector<DWORD> pixels = draw_frame();
    TextRequest measured;
    measured.text = "Browse monster, character or tutorial data.";
    text_measure(g_menu_text_surface, measured);
    ASSERT_GT(measured.width, 384);
    const auto white = [](DWORD pixel) {
        return channel(pixel, 16) >= 0xC0 && channel(pixel, 8) >= 0xC0 && channel(pixel, 0) >= 0xC0;
    };
    const auto ink = [&](int x0, int x1) {
        const std::vector<DWORD> part = area(pixels, x0, 442, x1, 462);
        return std::count_if(part.begin(), part.end(), white);
    };
    const int end = 15 + measured.width;
    EXPECT_GT(ink(16, 100), 0) << "the line's start";
    EXPECT_GT(ink(end - 8, end), 0) << "its last letter";
    EXPECT_EQ(ink(end + 2, 520), 0) << "nothing after it";
}

bool reddish(DWORD pixel)
{
    return channel(pixel, 16) >= 0xC0 && channel(pixel, 8) < 0x60 && channel(pixel, 0) < 0x60;
}

// A counted item's number in its cell's corner: red at 0, white above.
TEST_F(MenuPixels, AnEmptyCountIsDrawnRed)
{
    if (IsSkipped()) return;
    struct Case {
        std::int32_t count;
        bool red;
    };
    for (const Case& c : {Case{0, true}, Case{2, false}}) {
        SCOPED_TRACE(c.count);
        play_flag(GF_ITEM_COUNT + 60) = c.count; // the items' cell 2, frame at (408, 53) 34 x 34
        open_on_command(MENU_CMD_ITEMS);
        const std::vector<DWORD> pixels = draw_frame();
        const std::vector<DWORD> corner = area(pixels, 408 + 17, 53 + 17, 408 + 36, 53 + 38);
        EXPECT_EQ(std::any_of(corner.begin(), corner.end(), reddish), c.red);
        obj_destroy_all();
    }
}

// The options' lamps show each switch, and a slider's knob stands where its value puts it on the
// track: the effect slider's at 512 halfway along, at 0 at the track's start.
TEST_F(MenuPixels, TheOptionsShowTheLampsAndTheKnobs)
{
    if (IsSkipped()) return;
    constexpr DWORD k_lamp_on = 0xFF40FF60, k_lamp_off = 0xFF203020, k_knob = 0xFFC0C8D8;
    constexpr float k_lamp_centre_x = 458 + 16, k_effect_row_y = 94 + 4, k_track_x = 240;
    const std::uint8_t saved_pad_analog = g_pad_analog, saved_dash_control = g_dash_control;
    const std::int32_t saved_volume = audio_effect_volume();
    g_pad_analog = 1;
    g_dash_control = 0;
    for (const std::int32_t volume : {512, 0}) {
        SCOPED_TRACE(volume);
        audio_set_effect_volume(volume);
        open(MAIN2_MODE_TITLE_OPTIONS);
        settle();
        const std::vector<DWORD> pixels = draw_frame();
        EXPECT_TRUE(near(at(pixels, k_lamp_centre_x, 162 + 16), k_lamp_on))
            << std::hex << at(pixels, 474, 178);
        EXPECT_TRUE(near(at(pixels, k_lamp_centre_x, 196 + 16), k_lamp_off))
            << std::hex << at(pixels, 474, 212);
        const float knob_x = k_track_x + static_cast<float>(volume * 118 / 1024) + 5;
        const float other_x = k_track_x + static_cast<float>((512 - volume) * 118 / 1024) + 5;
        EXPECT_TRUE(near(at(pixels, knob_x, k_effect_row_y), k_knob)) << std::hex << at(pixels, knob_x, 98);
        EXPECT_FALSE(near(at(pixels, other_x, k_effect_row_y), k_knob)) << "no knob there";
        obj_destroy_all();
    }
    g_pad_analog = saved_pad_analog;
    g_dash_control = saved_dash_control;
    audio_set_effect_volume(saved_volume);
}

// The shop's price over the description box's picture, (88, 304) in the camp menu, in the packed
// colour: right-aligned 14 short of the picture's right edge, with the currency mark after a price
// and none after "Priceless".
TEST_F(MenuPixels, ThePriceStandsOverThePicture)
{
    if (IsSkipped()) return;
    struct Case {
        const char* price;
        bool mark;
    };
    const auto gold = [](DWORD pixel) {
        return channel(pixel, 16) >= 0xA0 && channel(pixel, 8) >= 0xA0 && channel(pixel, 0) < 0x60;
    };
    play_flag(GF_ITEM_COUNT + 0) = 1;
    for (const Case& c : {Case{"120", true}, Case{"Priceless", false}}) {
        SCOPED_TRACE(c.price);
        open_on_command(MENU_CMD_EQUIP);
        menu_help_set_price_text(c.price);
        const std::vector<DWORD> pixels = draw_frame();
        const std::vector<DWORD> price = area(pixels, 88 + 40, 304 - 22, 88 + 114, 304 - 2);
        const std::vector<DWORD> mark = area(pixels, 88 + 118, 304 - 13, 88 + 124, 304 - 3);
        EXPECT_TRUE(std::any_of(price.begin(), price.end(), gold));
        EXPECT_EQ(std::any_of(mark.begin(), mark.end(), gold), c.mark);
        obj_destroy_all();
    }
}

// The first magic's marks by its level (from a save, so any value): none below 1, one a level,
// three at most.
TEST_F(MenuPixels, TheMagicMarksCountTheLevelUpToThree)
{
    if (IsSkipped()) return;
    constexpr DWORD k_first_magic_mark = 0xFFFF4040;
    constexpr float k_marks[3][2] = {{340, 249}, {329, 270}, {349, 270}}; // each 6 x 11
    const struct {
        std::int32_t level;
        int shown;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {3, 3}, {5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        play_flag(GF_MAGIC_LEVEL_0) = c.level;
        open_on_command(MENU_CMD_EQUIP);
        const std::vector<DWORD> pixels = draw_frame();
        int shown = 0;
        for (const auto& mark : k_marks)
            shown += near(at(pixels, mark[0] + 3, mark[1] + 5), k_first_magic_mark) ? 1 : 0;
        EXPECT_EQ(shown, c.shown);
        obj_destroy_all();
    }
}

// The data browser's first monster category: the cell of a known entry is cut from the lit half of
// the category picture and an unknown one's from the dark half; the entry cursor's rim stands full
// over a known entry and faint over an unknown one.
TEST_F(MenuPixels, TheEntryListLightsKnownCellsAndTheirCursor)
{
    if (IsSkipped()) return;
    constexpr DWORD k_dark_cell = 0xFF202020, k_lit_cell = 0xFFE0E0E0;
    constexpr std::int32_t k_slime = 14; // position 2 of the category; the bat (3) stays unknown
    const auto cell_x = [](int position) { return 64.0f + 126.0f * static_cast<float>(position / 8); };
    const auto cell_y = [](int position) { return 80.0f + 32.0f * static_cast<float>(position % 8); };
    // The cursor's top rim, 3 texels high, below the highlight's ring and the cell's own rim.
    const auto rim = [&](const std::vector<DWORD>& pixels, int position) {
        return at(pixels, cell_x(position) + 63, cell_y(position) + 2);
    };
    for (TopicRecord& topic : g_play_state.topics)
        topic.known = 0;
    g_play_state.topics[k_slime].known = 1;
    open_on_command(MENU_CMD_BROWSER);
    step_y(1); // the monsters' tab
    press(INPUT_DECIDE);
    settle();
    press(INPUT_DECIDE); // "open"
    settle();
    ASSERT_EQ(menu()->page, MENU_PAGE_TOPIC_LIST);

    const std::vector<DWORD> on_unknown = draw_frame();
    const DWORD lit = at(on_unknown, cell_x(2) + 63, cell_y(2) + 16);
    const DWORD dark = at(on_unknown, cell_x(3) + 63, cell_y(3) + 16);
    EXPECT_TRUE(near(lit, k_lit_cell)) << "the known slime: " << std::hex << lit;
    EXPECT_TRUE(near(dark, k_dark_cell)) << "the unknown bat: " << std::hex << dark;
    const DWORD faint = rim(on_unknown, 0);
    EXPECT_GT(channel(faint, 16), channel(k_dark_cell, 16) + 0x30) << std::hex << faint;
    EXPECT_LT(channel(faint, 16), 0xC0) << "the cursor is faint on an unknown entry: " << std::hex << faint;

    step_y(1);
    step_y(1);
    settle();
    const std::vector<DWORD> on_known = draw_frame();
    const DWORD full = rim(on_known, 2);
    EXPECT_GE(channel(full, 16), 0xF0) << "full on the known slime: " << std::hex << full;
    EXPECT_GE(channel(full, 8), 0xF0) << std::hex << full;
    EXPECT_TRUE(near(rim(on_known, 0), k_dark_cell)) << "the cursor left the first cell";
}

// The brightness slider applies each step at once: the setting's gamma and the device's ramp.
TEST_F(MenuPixels, TheBrightnessSliderSetsTheDevicesGammaRamp)
{
    if (IsSkipped()) return;
    RendererSettings& settings = g_device_settings.settings;
    const RendererSettings saved = settings;
    settings.gamma_enable = 1;
    settings.gamma = 1.0f; // the slider at 512
    open(MAIN2_MODE_TITLE_OPTIONS);
    settle();
    step_y(1);
    step_y(1);
    press(INPUT_DECIDE); // the brightness row
    settle();
    InputRecord right{};
    right.direction = INPUT_DIR_RIGHT;
    for (int i = 0; i < 16; ++i)
        tick(right); // 512 + 16 x 8 = 640
    EXPECT_FLOAT_EQ(settings.gamma, 1.25f);
    D3DGAMMARAMP ramp{};
    g_d3d_device->GetGammaRamp(&ramp);
    EXPECT_EQ(ramp.green[128], static_cast<WORD>(std::pow(128 * 0.003921569f, 1.0f / 1.25f) * 65535.0f));
    settings = saved;
}

// The first shop's buy list, lit: the second row's item is held, so the row is sold out and its
// "---Sold Out---" takes the row's white without green and blue; the first row, in stock, shows no
// red ink.
TEST_F(MenuPixels, ASoldOutRowIsInkedInTheRowColourWithoutGreenAndBlue)
{
    if (IsSkipped()) return;
    play_flag(GF_ITEM_COUNT + 1) = 0;
    play_flag(GF_ITEM_COUNT + 3) = 1;
    open_shop(0);
    settle();
    const std::vector<DWORD> pixels = draw_frame();
    // The row's texts right of its icon: (172, 22 + 38 row) 172 x 32, the icon 28 wide at x + 2.
    const auto red_ink = [&](int row) {
        const int top = 22 + 38 * row;
        const std::vector<DWORD> texts = area(pixels, 172 + 34, top + 3, 172 + 169, top + 29);
        return std::count_if(texts.begin(), texts.end(), reddish);
    };
    EXPECT_EQ(red_ink(0), 0) << "in stock";
    EXPECT_GT(red_ink(1), 20) << "sold out";
    close_shop();
}

// A name too long for its row ("Tower Shield", the fourth row of the first shop) is narrowed to
// the room left of its price: a gap of clear columns stands before the price, the name's ink before
// the gap.
TEST_F(MenuPixels, ALongNameStopsShortOfItsPrice)
{
    if (IsSkipped()) return;
    constexpr int k_row = 3;
    open_shop(0);
    settle();
    ASSERT_EQ(shop_buy_stock(k_row), 1);
    char price[16];
    std::snprintf(price, sizeof price, "%d", game_item_price(9));
    float price_w = 0.0f, name_w = 0.0f, height = 0.0f;
    text_measure_large(price, price_w, height, g_font_middle);
    text_measure_large("Tower Shield", name_w, height, g_font_middle);
    const float row_x = 172.0f, row_y = 22.0f + 38.0f * k_row;
    const float price_x = row_x + 172.0f - 15.0f - price_w;
    ASSERT_GT(row_x + 36.0f + name_w, price_x) << "the name is too long for the row at full size";
    const std::vector<DWORD> pixels = draw_frame();
    const auto white = [](DWORD pixel) {
        return channel(pixel, 16) >= 0xC0 && channel(pixel, 8) >= 0xC0 && channel(pixel, 0) >= 0xC0;
    };
    const auto inked = [&](int x0, int x1) {
        const std::vector<DWORD> band =
            area(pixels, x0, static_cast<int>(row_y) + 10, x1, static_cast<int>(row_y) + 22);
        return std::count_if(band.begin(), band.end(), white);
    };
    const int gap = static_cast<int>(price_x);
    EXPECT_EQ(inked(gap - 3, gap - 1), 0) << "between the name and the price";
    EXPECT_GT(inked(static_cast<int>(row_x) + 36, gap - 4), 0) << "the name";
    close_shop();
}

// The blacksmith's grid: the cursor's cyan ring stands on the current cell, at
// (126 + 40 c + 27, 26 + 50 r + 17), and on no other, as steps move it.
TEST_F(MenuPixels, TheBlacksmithsCursorRingsTheCurrentCell)
{
    if (IsSkipped()) return;
    play_flag(GF_ITEM_COUNT + 0) = play_flag(GF_ITEM_COUNT + 1) = play_flag(GF_ITEM_COUNT + 7) = 1;
    open_shop(SHOP_KIND_BLACKSMITH);
    settle();
    const auto cyan = [](DWORD pixel) { return channel(pixel, 0) >= 0xE0 && channel(pixel, 8) >= 0xE0; };
    // The ring's top and left edges, 2 texels wide, where the cell's frame has its own rim.
    const auto ringed = [&](const std::vector<DWORD>& pixels, int column, int row) {
        const float x = 126.0f + 40.0f * static_cast<float>(column) + 27.0f;
        const float y = 26.0f + 50.0f * static_cast<float>(row) + 17.0f;
        return cyan(at(pixels, x + 20, y + 1)) && cyan(at(pixels, x + 1, y + 20));
    };
    const struct {
        std::int32_t step_x, step_y;
        int column, row;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 1}, {-1, 0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
        if (c.step_x != 0) step_x(c.step_x);
        if (c.step_y != 0) step_y(c.step_y);
        settle();
        const std::vector<DWORD> pixels = draw_frame();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 6; ++column)
                EXPECT_EQ(ringed(pixels, column, row), column == c.column && row == c.row)
                    << column << ", " << row;
    }
    close_shop();
}

// The command bar's five icons name their commands in words.
TEST_F(MenuPixels, TheCommandBarNamesItsCommands)
{
    if (IsSkipped()) return;
    open(MAIN2_MODE_CAMP);
    settle();
    const std::vector<DWORD> pixels = draw_frame();
    const char* names[] = {"Equip", "Items", "Load", "Options", "Data"};
    for (int i = 0; i < MENU_CHOOSABLE_COMMANDS; ++i)
        expect_word(pixels, names[i], 80.0f + 96.0f * static_cast<float>(i) + 2, 4, 92, 24);
}

// The load, save and delete confirmations ask in words over the chosen row and answer with worded
// buttons: the window 480 x 104 at the row's (88, 82 + 44 row) less (8, 32).
TEST_F(MenuPixels, TheSlotConfirmationsAskInWords)
{
    if (IsSkipped()) return;
    const WordBox question{"the question", 16, 4, 380, 24};
    const WordBox ask_buttons[] = {
        {"Yes", 332, 80, 56, 16}, {"No", 412, 80, 56, 16}, {"Delete", 412, 8, 56, 16}};
    const WordBox delete_buttons[] = {{"Yes", 152, 80, 56, 16}, {"No", 256, 80, 56, 16}};
    const struct {
        const char* confirmation;
        std::int32_t mode;
        bool to_delete;
        std::span<const WordBox> buttons;
    } cases[] = {{"load", MAIN2_MODE_TITLE_LOAD, false, ask_buttons},
                 {"save", MAIN2_MODE_SAVE, false, ask_buttons},
                 {"delete", MAIN2_MODE_TITLE_LOAD, true, delete_buttons}};
    constexpr int k_row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.confirmation);
        put_slot(k_row, menu_slot_bytes({.level = 5}, "Hall"));
        g_save_file_no = k_row;
        open(c.mode);
        settle();
        press(INPUT_DECIDE);
        settle();
        if (c.to_delete) {
            step_y(1); // the load's cursor up to "Delete"
            press(INPUT_DECIDE);
            settle();
        }
        const std::vector<DWORD> pixels = draw_frame();
        const float left = 88.0f - 8.0f, top = 82.0f + 44.0f * k_row - 32.0f;
        expect_word(pixels, question.word, left + question.x, top + question.y, question.w, question.h);
        for (const WordBox& button : c.buttons)
            expect_word(pixels, button.word, left + button.x, top + button.y, button.w, button.h);
        obj_destroy_all();
    }
}

// The shop's purchase box and the blacksmith's forging box ask in words and answer with "Yes"
// and "No": the purchase box at its row less (17, 21), the forging box at the cell less (6, 18).
TEST_F(MenuPixels, TheShopsQuestionsAreWords)
{
    if (IsSkipped()) return;
    g_play_state.status.gold = 99999;
    play_flag(GF_DUSCA) = 9999;
    play_flag(GF_ITEM_COUNT + 0) = 1; // the first sword, to forge
    const struct {
        const char* box;
        std::int32_t kind;
        float left, top;
        WordBox question, yes, no;
    } cases[] = {{"purchase",
                  0,
                  172 - 17,
                  22 - 21,
                  {"Buy this item?", 6, 8, 200, 28},
                  {"Yes", 40, 70, 64, 16},
                  {"No", 152, 70, 64, 16}},
                 {"forging",
                  SHOP_KIND_BLACKSMITH,
                  126 + 27 - 6,
                  26 + 17 - 18,
                  {"Forge?", 4, 18, 52, 28},
                  {"Yes", 56, 20, 70, 22},
                  {"No", 56, 42, 70, 22}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        open_shop(c.kind);
        settle();
        press(INPUT_DECIDE);
        settle();
        const std::vector<DWORD> pixels = draw_frame();
        for (const WordBox& box : {c.question, c.yes, c.no})
            expect_word(pixels, box.word, c.left + box.x, c.top + box.y, box.w, box.h);
        close_shop();
    }
}

// The data browser's three tabs name their lists, and the category page's buttons their steps.
TEST_F(MenuPixels, TheBrowsersTabsAndButtonsAreWords)
{
    if (IsSkipped()) return;
    open_on_command(MENU_CMD_BROWSER);
    std::vector<DWORD> pixels = draw_frame();
    const char* tabs[] = {"Characters", "Monsters", "Pictures"};
    for (int tab = 0; tab < 3; ++tab)
        expect_word(pixels, tabs[tab], 192 + 8, 44.0f + 128.0f * static_cast<float>(tab) + 40, 240, 48);
    press(INPUT_DECIDE); // the characters' categories
    settle();
    ASSERT_EQ(menu()->page, MENU_PAGE_TOPIC_CATEGORIES);
    pixels = draw_frame();
    const char* buttons[] = {"Prev", "Open", "Next"};
    for (int button = 0; button < 3; ++button)
        expect_word(pixels, buttons[button], 192.0f + 85.0f * static_cast<float>(button) + 2, 420 + 4, 80,
                    24);
}

} // namespace
