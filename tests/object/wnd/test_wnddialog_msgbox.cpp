/*
 * Tests the message box and script-choice dialog of GoWndDialog: its sizing at set-up, its
 * failures on a surface that cannot be made or on broken text, its input, its script entries and
 * its drawing. MessageBoxTest opens a box from the dialog pool, sets it up at k_at and activates
 * it, then drives Update one whole tick at a time with a given input and the focus forced on.
 * until_shown ticks until the body is fully out and then drains the sound log, so later checks see
 * only new sounds. MessageBoxDrawTest adds the skin, page-cursor and icon images and captures the
 * draw calls of Draw.
 */
#include "object/wnd/go_wnddialog.h"

#include "core/errors.h"
#include "game/g_image_table.h"
#include "game/g_settings.h"
#include "gfx/menu_sprite.h"
#include "object/wnd/wnd_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The box's anchor: the drawing tests centre the box horizontally on x 320 and put its top at y
// 200, less half a pixel.
const D3DXVECTOR2 k_at(320.0f, 200.0f);
// The icon value that asks for no icon.
constexpr std::int32_t k_no_icon = 255;
constexpr int k_image_skin = 9;
constexpr int k_image_page_cursor = 8;

class MessageBoxTest : public WndTest {
protected:
    void SetUp() override
    {
        WndTest::SetUp();
        // The body's \a escape expands to this name, so the tests expect labels such as "Found
        // Aki's ring.".
        std::strcpy(g_player_given_name, "Aki");
    }

    static GoWndDialog& open_box(const char* body, std::int32_t icon)
    {
        GoWndDialog* dialog = obj_create<GoWndDialog>(g_pool_wnddialog);
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->SetupMessageBox(body, k_at, icon), S_OK);
        dialog->Activate();
        return *dialog;
    }
    // Sets the focus before each Update, so tests that later clear it must do so after their last
    // tick.
    static void tick(GoWndDialog& dialog, const InputRecord& input = {})
    {
        input_current_record() = input;
        g_whole_tick = 1;
        dialog.focus = 1;
        dialog.Update();
    }
    // Gives up after 300 ticks, so a reveal that never ends fails here rather than hanging the
    // test.
    static void until_shown(GoWndDialog& dialog)
    {
        for (int i = 0; i < 300 && !dialog.title_shown; ++i)
            tick(dialog);
        ASSERT_TRUE(dialog.title_shown);
        sounds();
    }
    // Measures on the dialog's own first surface, so the widths match those the box was sized
    // from.
    static TextRequest measure(GoWndDialog& dialog, const char* text)
    {
        TextRequest request;
        request.text = text;
        text_measure(dialog.surfaces[0], request);
        return request;
    }
};

// ---- Set-up -----------------------------------------------------------------------------------------

// The body (escapes expanded) on a 256 x 60 surface: 24 wider than its text without an icon and
// 80 wider with one, the text 56 in for the icon's room, 16 deeper, its row 8 down.
TEST_F(MessageBoxTest, TheBoxIsSizedWithAndWithoutTheIcon)
{
    struct Case {
        std::int32_t icon;
        float row_x;
        float extra_width;
    };
    // Worked example: without an icon the row starts at x 0 and the box is the text's width plus
    // 24; with icon 7 the row moves 56 right and the box grows by 80.
    for (const Case c : {Case{k_no_icon, 0.0f, 24.0f}, Case{7, 56.0f, 80.0f}}) {
        SCOPED_TRACE(c.icon);
        GoWndDialog& dialog = open_box("Found \\a's ring.", c.icon);
        EXPECT_EQ(dialog.message_box, 1u);
        EXPECT_EQ(dialog.count, 1);
        EXPECT_EQ(dialog.icon, c.icon);
        EXPECT_STREQ(dialog.items[0].label, "Found Aki's ring.");
        ASSERT_NE(dialog.surfaces[0].texture, nullptr);
        EXPECT_EQ(dialog.surfaces[0].width, 256);
        EXPECT_EQ(dialog.surfaces[0].height, 64);
        const TextRequest body = measure(dialog, dialog.items[0].label);
        // The reveal ends after exactly the characters the measure counted.
        EXPECT_EQ(dialog.reveal_end, body.counted);
        EXPECT_GT(body.counted, 0);
        EXPECT_EQ(dialog.widest, static_cast<float>(body.virtual_width));
        EXPECT_EQ(dialog.box_size.x, body.virtual_width + c.extra_width);
        EXPECT_EQ(dialog.box_size.y, body.virtual_height + 16.0f);
        EXPECT_EQ(dialog.items[0].row_x, c.row_x);
        EXPECT_EQ(dialog.items[0].row_y, 8.0f);
        obj_destroy_all();
    }
    // A null body still sets up a box, and its reveal end is the large value the draw test below
    // also uses as a reveal position.
    GoWndDialog& empty = open_box(nullptr, k_no_icon);
    EXPECT_EQ(empty.reveal_end, 0x7FFF0000);
}

TEST_F(MessageBoxTest, ABodySurfaceThatCannotBeMadeIsFatalAtLine95)
{
    GoWndDialog* dialog = obj_create<GoWndDialog>(g_pool_wnddialog);
    // The next texture creation fails with out of video memory, so the body surface cannot be made
    // and SetupMessageBox must throw instead of returning.
    d3d8_seam_fail(D3D8Call::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    try {
        dialog->SetupMessageBox("Body", k_at, k_no_icon);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        // The error text must carry the go_wnddialog(95) marker between newlines.
        EXPECT_NE(std::strstr(error.text, "\ngo_wnddialog(95)\n"), nullptr) << error.text;
    }
}

TEST_F(MessageBoxTest, ABodyWithAByteOfNoCharacterIsBrokenData)
{
    GoWndDialog* dialog = obj_create<GoWndDialog>(g_pool_wnddialog);
    // A failed body leaves the label empty rather than partly copied.
    EXPECT_EQ(dialog->SetupMessageBox("bad \x80", k_at, k_no_icon), ERR_BROKEN_DATA);
    EXPECT_STREQ(dialog->items[0].label, "");
    // The same check guards script labels: a rejected item does not raise the count.
    EXPECT_EQ(dialog->AddScriptItem("bad \xfe", "label"), ERR_BROKEN_DATA);
    EXPECT_EQ(dialog->count, 1) << "nothing appended";
}

// ---- Input -----------------------------------------------------------------------------------------

// Once the body is out, a click wherever the pointer is decides, as does the decide key; the
// box runs nothing and leaves the last label alone.
TEST_F(MessageBoxTest, AClickAnywhereDecides)
{
    // The click lands far from the box at (320, 200), proving that its position does not matter.
    for (const InputRecord& input : {pointer_at(5, 470, INPUT_CLICK), keys(INPUT_DECIDE, INPUT_DECIDE)}) {
        // Pre-set so the check below proves that deciding a message box does not overwrite the
        // last label.
        std::strcpy(g_last_dialog_label, "kept");
        GoWndDialog& dialog = open_box("Body", k_no_icon);
        until_shown(dialog);
        tick(dialog, input);
        EXPECT_EQ(dialog.decided, 1);
        EXPECT_EQ(sounds(), std::vector<std::int32_t>{WND_SOUND_DECIDE});
        EXPECT_STREQ(g_last_dialog_label, "kept");
        obj_destroy_all();
    }
}

// ---- Script entries ---------------------------------------------------------------------------------

// Labels have their escapes expanded; the script label is kept, without a callback; entries past
// 17 are ignored. The last chosen label puts the cursor on its choice.
TEST_F(MessageBoxTest, ScriptItemsAndTheLastChoice)
{
    GoWndDialog* dialog = obj_create<GoWndDialog>(g_pool_wnddialog);
    // The title takes item 0, so the three script items land at 1 to 3.
    dialog->Setup("Where?", k_at, true);
    EXPECT_EQ(dialog->AddScriptItem("To \\a", "s_go"), S_OK);
    EXPECT_EQ(dialog->AddScriptItem("Stay", nullptr), S_OK);
    EXPECT_EQ(dialog->AddScriptItem("Back", "S_Back"), S_OK);
    ASSERT_EQ(dialog->count, 4);
    EXPECT_STREQ(dialog->items[1].label, "To Aki");
    EXPECT_STREQ(dialog->items[1].script_label, "s_go");
    EXPECT_EQ(dialog->items[1].callback, nullptr);
    // A null script label is stored as an empty string.
    EXPECT_STREQ(dialog->items[2].script_label, "");

    const struct {
        const char* last;
        std::int32_t cursor;
    } cases[] = {{"", 2}, {"s_back", 3}, {"s_go", 1}, {"none", 1}};
    dialog->cursor = 2;
    for (const auto& c : cases) {
        std::strcpy(g_last_dialog_label, c.last);
        dialog->SelectLastChoice();
        EXPECT_EQ(dialog->cursor, c.cursor) << c.last;
    }

    // Every call returns S_OK even after the list is full; only the count shows that the extra
    // entries were dropped.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(dialog->AddScriptItem("more", "x"), S_OK);
    EXPECT_EQ(dialog->count, DIALOG_ITEMS);
}

// ---- Drawing --------------------------------------------------------------------------------------

class MessageBoxDrawTest : public MessageBoxTest {
protected:
    void SetUp() override
    {
        MessageBoxTest::SetUp();
        // Skipped after a fatal failure in the base set-up, so no images are made for a test that
        // will not run.
        if (!HasFatalFailure()) m_images.Make({k_image_skin, k_image_page_cursor, k_icon_image});
    }
    void TearDown() override
    {
        m_images.Release();
        MessageBoxTest::TearDown();
    }

    static const std::vector<D3D8DrawRecord>& draw(GoWndDialog& dialog)
    {
        return wnd_draws(GoWndDialog::Draw, &dialog);
    }

    // 294 in the test below is one past this entry.
    static constexpr std::int32_t k_icon = 293; // the table's last entry
    static constexpr int k_icon_image = IMAGE_TABLE_EFFECT_FIRST + k_icon;
    WndImages m_images;
};

// After the skin: the icon as a 32 x 32 quad left of the body, the page cursor at the body's end
// while the box has the focus and has been shown, then the body 24 left of the inner area.
TEST_F(MessageBoxDrawTest, TheIconThePageCursorAndTheBody)
{
    GoWndDialog& dialog = open_box("A ring.", k_icon);
    until_shown(dialog);
    const float w = dialog.box_size.x, h = dialog.box_size.y;
    // Example: a box 101 wide gives floor(50.5) = 50, so left is 269.5.
    const float left = 319.5f - std::floor(w / 2.0f), top = 199.5f;
    std::vector<D3D8DrawRecord> draws = draw(dialog);
    // Nine skin draws, then the icon, the page cursor and the body, in that order.
    ASSERT_EQ(draws.size(), 9u + 1u + 1u + 1u);

    const D3D8DrawRecord& icon = draws[9];
    EXPECT_EQ(icon.state.textures[0], m_images[k_icon_image]);
    const std::vector<ScreenVertex> quad = drawn_screen_vertices(icon, 4);
    EXPECT_EQ(quad[0].x, left - 12.0f);
    // The icon is centred vertically on the box's height.
    EXPECT_EQ(quad[0].y, top + (h - 32.0f) / 2.0f);
    EXPECT_EQ(quad[3].x, left - 12.0f + 32.0f);
    EXPECT_EQ(quad[3].y, top + (h - 32.0f) / 2.0f + 32.0f);

    const D3D8DrawRecord& cursor = draws[10];
    EXPECT_EQ(cursor.state.textures[0], m_images[k_image_page_cursor]);
    SpriteVertex corner{};
    // Reads the cursor's first sprite vertex at its draw's starting offset in the shared buffer.
    std::memcpy(&corner,
                d3d8_buffer_data(*cursor.state.streams[0].buffer) + cursor.call.start * sizeof(SpriteVertex),
                sizeof corner);
    EXPECT_EQ(corner.x, left + w);
    EXPECT_EQ(corner.y, top + 8.0f + 28.0f);

    ScreenVertex text{};
    // Skips six vertices to the start of the draw's second quad.
    std::memcpy(&text,
                d3d8_buffer_data(*draws[11].state.streams[0].buffer) +
                    (draws[11].call.start + 6) * sizeof(ScreenVertex),
                sizeof text);
    EXPECT_EQ(text.x, left - 24.0f + 56.0f);
    EXPECT_EQ(text.y, top + 8.0f + 1.0f) << "the shadow's offset";

    // Cleared after the last tick, since tick would force the focus back on.
    dialog.focus = 0;
    EXPECT_EQ(draw(dialog).size(), 9u + 1u + 1u) << "no cursor without the focus";
}

// A body wider than its 256-unit surface is drawn whole: the box, the drawn text and the surface's
// ink all reach its last letter.
TEST_F(MessageBoxDrawTest, ABodyWiderThanItsSurfaceIsDrawnWhole)
{
    const char* const body = "The elder gives you a herb of the hills.";
    GoWndDialog& dialog = open_box(body, k_no_icon);
    until_shown(dialog);
    const TextRequest measured = measure(dialog, body);
    // Guards the premise: with a shorter body the test would prove nothing about width past the
    // surface.
    ASSERT_GT(measured.width, 256) << "a body past the surface's first width";
    EXPECT_EQ(dialog.box_size.x, static_cast<float>(measured.width) + 24.0f);

    const std::vector<D3D8DrawRecord> draws = draw(dialog);
    ASSERT_EQ(draws.size(), 9u + 1u + 1u) << "the skin, the page cursor and the body";
    ScreenVertex text[2]{};
    std::memcpy(text,
                d3d8_buffer_data(*draws[10].state.streams[0].buffer) +
                    (draws[10].call.start + 6) * sizeof(ScreenVertex),
                sizeof text);
    // The text quad spans the full measured width, not clipped to the surface's first width.
    EXPECT_EQ(text[1].x - text[0].x, static_cast<float>(measured.width)) << "the text quad";

    TextSurface& surface = dialog.surfaces[0];
    ASSERT_GE(surface.width, measured.width);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::uint16_t last_letter = 0;
    // One 16-bit texel in row 10, five texels short of the text's right end; any nonzero value
    // there is ink.
    std::memcpy(&last_letter,
                static_cast<const std::uint8_t*>(locked.pBits) + 10 * locked.Pitch + (measured.width - 5) * 2,
                2);
    surface.texture->UnlockRect(0);
    EXPECT_NE(last_letter, 0) << "the ink of the last letter";
}

// No icon for 255 and none for a value past the table's entries; the cursor waits for the first
// focused tick after the body is out.
TEST_F(MessageBoxDrawTest, NoIconOutsideTheTable)
{
    // 294 is one past the table's last entry and -1 lies below it; both must draw like 255.
    for (std::int32_t icon : {k_no_icon, 294, -1}) {
        SCOPED_TRACE(icon);
        GoWndDialog& dialog = open_box("A ring.", icon);
        dialog.alpha = 1.0f;
        dialog.focus = 1;
        // The body is forced out without ticking, so title_shown stays unset and no cursor is
        // drawn, leaving only the skin and the body.
        dialog.reveal_position = 0x7FFF0000;
        EXPECT_EQ(draw(dialog).size(), 9u + 1u) << "the skin and the body";
        obj_destroy_all();
    }
}

} // namespace
