#include "object/wnd/go_wndtext.h"

#include "core/errors.h"
#include "core/text.h"
#include "doubles/work_block_scope.h"
#include "game/g_game_flags.h"
#include "game/g_image_table.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "game/g_tf.h"
#include "gfx/menu_sprite.h"
#include "gfx/test_popup_fixture.h"
#include "lib/aia_writer.h"
#include "lib/demo_road.h"
#include "lib/demo_scenes.h"
#include "lib/script_assembler.h"
#include "object/obj_pools.h"
#include "object/wnd/wnd_fixture.h"
#include "scenegraph/queued_items.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr D3DCOLOR k_face_key0 = 0xFF0000FF;
constexpr D3DCOLOR k_face_key2 = 0xFF00FF00;
constexpr std::int32_t k_face_canvas = 16;
constexpr int k_image_skin = 8;
constexpr std::uint32_t k_layer = 0x08000000;
const std::string k_name_line_start = "<nocount><scale:.8><y:-4><color:0xfff0e0c0>";
const std::string k_name_line_end = "<count>\n<y:8><scale:1.0><y:0><color:0xffffffff>";

// Face set 0 (archive 154): key 0 all blue, key 2 all green.
AiaArchive face_archive()
{
    AiaArchive archive;
    archive.canvas_width = archive.canvas_height = k_face_canvas;
    for (const auto& [key, color] : {std::pair{0u, k_face_key0}, std::pair{2u, k_face_key2}}) {
        AiaFrame frame;
        frame.pixels.assign(k_face_canvas * k_face_canvas, color);
        archive.entries.push_back({.key = key, .frames = {frame}});
    }
    return archive;
}

ArchiveSource face_archive_file()
{
    return {aia_archive_path(WND_FACE_ARCHIVE_FIRST), aia_packed(face_archive())};
}

// The hero's names as the escapes read them: the first name begins with a double-byte character.
void set_hero_names()
{
    std::strcpy(g_player_given_name, "\x83\x41ki");
    std::strcpy(g_player_family_name, "Brand");
    std::strcpy(g_player_full_name, "\x83\x41ki Brand");
    std::strcpy(g_name_separator, " ");
}

class WndTextTest : public WndTest {
protected:
    static void SetUpTestSuite() { wnd_mount_archive(s_folder, {face_archive_file()}); }
    void SetUp() override
    {
        WndTest::SetUp();
        set_hero_names();
    }
    void TearDown() override
    {
        obj_destroy_all();
        ani_dat_release_all_images();
        WndTest::TearDown();
    }

    static GoWndText& open()
    {
        GoWndText* window = obj_create<GoWndText>(g_pool_wndtext);
        EXPECT_NE(window, nullptr);
        window->CreateSurface();
        return *window;
    }
    // A window with the page set and faded in, the fade-in's sounds taken.
    static GoWndText& shown(const char* text, const char* name = "Nia")
    {
        GoWndText& window = open();
        EXPECT_EQ(window.SetText(text, name), S_OK);
        while (window.alpha < 1.0f)
            tick(window);
        sounds();
        return window;
    }

    // One whole tick of the window alone with this input.
    static void tick(GoWndText& window, const InputRecord& input = {})
    {
        input_current_record() = input;
        g_whole_tick = 1;
        g_frame_step = 1.0f;
        window.Update();
    }
    static void ticks(GoWndText& window, int n, const InputRecord& input = {})
    {
        for (int i = 0; i < n; ++i)
            tick(window, input);
    }
    // Whole ticks until the page is revealed.
    static void reveal(GoWndText& window)
    {
        for (int i = 0; i < 1000 && (window.reveal_position & ~0xFFFF) < window.reveal_end; ++i)
            tick(window);
        sounds();
    }
    static bool queued(const GoWndText& window)
    {
        for (const RqCallbackItem* item : queued_items<RqCallbackItem>(13, RQ_TYPE_CALLBACK))
            if (item->user == &window && item->header.key0 == k_layer) return true;
        return false;
    }
};

// ---- Creation and pages -----------------------------------------------------------------------------

TEST_F(WndTextTest, CreationGivesNoFaceAndA512By112Surface)
{
    GoWndText& window = open();
    EXPECT_EQ(window.GetClassCode(), GO_CLASS_WNDTEXT);
    EXPECT_EQ(window.object_id >> 24, GO_CLASS_WNDTEXT);
    EXPECT_EQ(window.face_set, -1);
    EXPECT_EQ(window.loaded_face_set, -1);
    EXPECT_EQ(window.loaded_face_index, -1);
    EXPECT_EQ(window.alpha, 0.0f);
    ASSERT_NE(window.surface.texture, nullptr);
    EXPECT_EQ(window.surface.width, 512);
    EXPECT_EQ(window.surface.height, 128);
}

TEST_F(WndTextTest, ASurfaceThatCannotBeMadeIsFatalAtLine74)
{
    GoWndText* window = obj_create<GoWndText>(g_pool_wndtext);
    d3d8_seam_fail(D3D8Call::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    try {
        window->CreateSurface();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::strstr(error.text, "D3DERR_OUTOFVIDEOMEMORY"), nullptr) << error.text;
        EXPECT_NE(std::strstr(error.text, "\ngo_wndtext(74)\n"), nullptr) << error.text;
    }
}

// The name line comes first, empty without a name, so the message begins on the second line; the
// name line is not counted for the reveal.
TEST_F(WndTextTest, APageIsTheNameLineAndTheMessage)
{
    GoWndText& window = open();
    ASSERT_EQ(window.SetText("Hello", "Nia"), S_OK);
    EXPECT_EQ(window.page, k_name_line_start + "Nia" + k_name_line_end + "Hello");
    EXPECT_EQ(window.reveal_end, 5 << 16);
    EXPECT_EQ(window.text_alpha, 1.0f);
    EXPECT_EQ(window.layout_pending, 1);

    ASSERT_EQ(window.SetText("Hi\\a", nullptr), S_OK);
    EXPECT_EQ(window.page, k_name_line_start + k_name_line_end + "Hi\x83\x41ki");
    EXPECT_EQ(window.reveal_end, 5 << 16) << "a double-byte character counts once";
}

// The first page waits for the fade-in and starts empty; a page set while the window is shown
// shows its first character at once; an empty page has nothing to show.
TEST_F(WndTextTest, OnlyAFollowingPageStartsWithItsFirstCharacter)
{
    GoWndText& window = open();
    ASSERT_EQ(window.SetText("Hello", nullptr), S_OK);
    EXPECT_EQ(window.reveal_position, 0);
    ticks(window, 13);
    EXPECT_LT(window.alpha, 1.0f);
    EXPECT_EQ(window.reveal_position, 0) << "nothing before the fade-in ends";
    tick(window);
    EXPECT_EQ(window.alpha, 1.0f);
    EXPECT_EQ(window.reveal_position, 0x7000);

    ASSERT_EQ(window.SetText("Again", nullptr), S_OK);
    EXPECT_EQ(window.reveal_position, 0x10000);
    ASSERT_EQ(window.SetText("", nullptr), S_OK);
    EXPECT_EQ(window.reveal_position, 0);
}

// 0x7000 a tick (the first on the tick the fade-in ends) and sound 12 on every fifth; held decide
// (once armed) reveals 3 characters a tick from the next one.
TEST_F(WndTextTest, TheRevealRateAndItsTickSound)
{
    GoWndText& window = shown("A page long enough for every tick of this test.");
    ASSERT_EQ(window.reveal_position, 0x7000);
    struct Case {
        int ticks;
        std::int32_t position;
        std::vector<std::int32_t> sounds;
    };
    const Case cases[] = {
        {3, 4 * 0x7000, {}},
        {1, 5 * 0x7000, {WND_SOUND_TYPEWRITER}},
        {4, 9 * 0x7000, {}},
        {1, 10 * 0x7000, {WND_SOUND_TYPEWRITER}},
    };
    for (const Case& c : cases) {
        ticks(window, c.ticks);
        EXPECT_EQ(window.reveal_position, c.position) << c.ticks;
        EXPECT_EQ(sounds(), c.sounds) << c.ticks;
    }
    tick(window, keys(INPUT_DECIDE));
    EXPECT_EQ(window.fast_reveal, 1);
    EXPECT_EQ(window.reveal_position, 11 * 0x7000);
    tick(window, keys(INPUT_DECIDE));
    EXPECT_EQ(window.reveal_position, 11 * 0x7000 + 0x30000);
}

// A decide still held from the last page neither speeds the new one up nor ends it until it was
// let go once.
TEST_F(WndTextTest, ADecideHeldFromTheLastPageNeedsAReleaseFirst)
{
    GoWndText& window = shown("One");
    window.show_request = 1;
    reveal(window);
    tick(window, keys(INPUT_DECIDE, INPUT_DECIDE));
    ASSERT_EQ(window.done, 1);

    ASSERT_EQ(window.SetText("Two two two two", nullptr), S_OK);
    window.show_request = 1;
    ticks(window, 3, keys(INPUT_DECIDE));
    EXPECT_EQ(window.fast_reveal, 0);
    EXPECT_EQ(window.decide_armed, 0);
    tick(window);
    EXPECT_EQ(window.decide_armed, 1);
    tick(window, keys(INPUT_CLICK));
    EXPECT_EQ(window.fast_reveal, 1);
    reveal(window);
    tick(window, keys(INPUT_CLICK, INPUT_CLICK));
    EXPECT_EQ(window.done, 1);
}

// Without the script's wait the revealed page stays and counts no wait; with it, the wait ticks
// count, decide ends the page, the text fades and the window swallows the input.
TEST_F(WndTextTest, OnlyAWaitedPageEndsByAKey)
{
    GoWndText& window = shown("Hi");
    reveal(window);
    ticks(window, 5, keys(INPUT_DECIDE, INPUT_DECIDE));
    EXPECT_EQ(window.done, 0);
    EXPECT_EQ(window.wait_ticks, 0);

    window.show_request = 1;
    ticks(window, 3);
    EXPECT_EQ(window.wait_ticks, 3);
    tick(window, keys(INPUT_DECIDE, INPUT_DECIDE));
    EXPECT_EQ(window.done, 1);
    EXPECT_EQ(window.wait_ticks, 0);
    EXPECT_FLOAT_EQ(window.text_alpha, 0.95f);
    tick(window, keys(INPUT_CANCEL, INPUT_CANCEL));
    EXPECT_EQ(input_current_record().pressed, 0u);
    EXPECT_EQ(input_current_record().held, 0u);
    ticks(window, 30);
    EXPECT_EQ(window.text_alpha, 0.0f);
    EXPECT_EQ(window.alpha, 1.0f) << "the window stays until the script goes on";
}

// Released during the reveal, the rest of the page comes fast, the page ends, and the window
// fades out, publishing its alpha, and dies with 0 published.
TEST_F(WndTextTest, AReleasedWindowFinishesItsPageAndFadesOut)
{
    GoWndText& window = shown("A long page that the script lets go early.");
    ticks(window, 2);
    window.close_request = 1;
    tick(window);
    EXPECT_EQ(window.fast_reveal, 1);
    reveal(window);
    tick(window);
    EXPECT_EQ(window.done, 1);
    EXPECT_FLOAT_EQ(window.alpha, 0.925f);
    EXPECT_FLOAT_EQ(g_play_state.hud_hide, 0.925f);
    for (int i = 0; i < 20 && !(window.flags & GO_FLAG_DEAD); ++i)
        tick(window);
    EXPECT_TRUE(window.flags & GO_FLAG_DEAD);
    EXPECT_EQ(window.hit_shape.class_bits & HIT_ACTIVE, 0u);
    EXPECT_EQ(g_play_state.hud_hide, 0.0f);
}

// Every update publishes the alpha for the HUD's fade and, on drawn frames, queues the window's
// layer; the paused world only publishes and draws.
TEST_F(WndTextTest, TheAlphaIsPublishedAndTheLayerQueued)
{
    GoWndText& window = open();
    ASSERT_EQ(window.SetText("Hi", nullptr), S_OK);
    tick(window);
    EXPECT_FLOAT_EQ(g_play_state.hud_hide, 0.075f);
    renderer_reset_frame_state();
    g_draw_frame = 1;
    tick(window);
    EXPECT_FLOAT_EQ(g_play_state.hud_hide, 0.15f);
    EXPECT_TRUE(queued(window));

    g_paused = 1;
    tick(window);
    EXPECT_FLOAT_EQ(window.alpha, 0.15f);
    g_paused = 0;
}

// Cancel hides the window only while GameFlags 164 is set. Hidden, it is not drawn, does not
// reveal, publishes nothing and swallows every key; decide or click shows it again.
TEST_F(WndTextTest, CancelHidesTheWindowOnlyWithFlag164)
{
    GoWndText& window = shown("A page to hide for a while.");
    tick(window, keys(INPUT_CANCEL, INPUT_CANCEL));
    EXPECT_EQ(window.hidden, 0);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{});

    play_flag(GF_MESSAGE_HIDING) = 1;
    tick(window, keys(INPUT_CANCEL, INPUT_CANCEL));
    EXPECT_EQ(window.hidden, 1);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{WND_SOUND_DECIDE});
    EXPECT_EQ(input_current_record().pressed, 0u);
    const std::int32_t position = window.reveal_position;
    g_play_state.hud_hide = 0.5f;
    renderer_reset_frame_state();
    g_draw_frame = 1;
    tick(window, keys(INPUT_ACTION, INPUT_ACTION));
    EXPECT_FALSE(queued(window));
    EXPECT_EQ(window.reveal_position, position);
    EXPECT_EQ(g_play_state.hud_hide, 0.5f);
    EXPECT_EQ(input_current_record().pressed, 0u);

    tick(window, keys(INPUT_CLICK, INPUT_CLICK));
    EXPECT_EQ(window.hidden, 0);
    EXPECT_EQ(sounds(), std::vector<std::int32_t>{WND_SOUND_DECIDE});
    EXPECT_EQ(input_current_record().pressed, 0u);
    tick(window);
    EXPECT_GT(window.reveal_position, position);
    EXPECT_TRUE(queued(window));
}

// The text filter rewrites the page after the escapes were expanded, in the page, the message box's
// body and a script choice alike.
TEST_F(WndTextTest, TheFilterSeesTheExpandedTexts)
{
    TempFolder folder;
    write_host_file(folder.path() / "dict.txt", "\x83\x41 E\n"); // the first name's initial
    tf_load(folder.host("dict.txt").c_str(), " \t");
    GoWndText& window = open();
    ASSERT_EQ(window.SetText("Mr \\a.", nullptr), S_OK);
    EXPECT_EQ(window.page, k_name_line_start + k_name_line_end + "Mr Eki.");

    GoWndDialog* box = obj_create<GoWndDialog>(g_pool_wnddialog);
    ASSERT_EQ(box->SetupMessageBox("\\a!", D3DXVECTOR2(320.0f, 200.0f), 255), S_OK);
    EXPECT_STREQ(box->items[0].label, "Eki!");
    ASSERT_EQ(box->AddScriptItem("To \\a", "s_go"), S_OK);
    EXPECT_STREQ(box->items[1].label, "To Eki");
    tf_clear();
}

// ---- Escapes ------------------------------------------------------------------------------------------

struct EscapeCase {
    const char* text;
    const char* expanded;
};

TEST_F(WndTextTest, EscapesExpandLeftToRight)
{
    const EscapeCase cases[] = {
        {"a\\rb\\nc\\td", "a\rb\nc d"},
        {"\\a-\\c", "\x83\x41ki-Brand"},
        {"\\x0.", "\x83\x41."},
        {"\\f0.", "\x83\x41."},
        {"\\x1|\\x2|\\x3|\\x4|", "\x83\x41ki|Brand|\x83\x41ki Brand| |"},
        {"\\f1|\\f2|\\f3|\\f4|", "\x83\x41ki|Brand|\x83\x41ki Brand| |"},
        {"\\xy \\f9 \\x\\n.", "xy f9 x\n."},
        {"\\\\ \\q", "\\ q"},
        {"end\\", "end"},
        {"ab \\n\\r \r\n", "ab"},
        {" ", " "},
        {"\\n\\n", "\n"},
        {"\xb1\xb2\xdf", "\xb1\xb2\xdf"},
        {"\x81\x5c\\n.", "\x81\x5c\n."}, // a trail byte that reads as a backslash stays
        {"ab\x81", "ab"},                // a lead byte the terminator follows ends the text
    };
    for (const EscapeCase& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(wnd_expand_text_escapes(text, sizeof text), S_OK) << c.text;
        EXPECT_STREQ(text, c.expanded) << c.text;
    }
}

// A byte that is no character of the game's encoding stops the expansion before it and is
// reported, where the original program ended without a word.
TEST_F(WndTextTest, AByteOfNoCharacterIsBrokenData)
{
    for (const char* text : {"ab\x80", "ab\xa0", "ab\xfc", "ab\xff"}) {
        char buffer[16];
        std::strcpy(buffer, text);
        EXPECT_EQ(wnd_expand_text_escapes(buffer, sizeof buffer), ERR_BROKEN_DATA) << text;
        EXPECT_STREQ(buffer, "ab");
    }
    GoWndText& window = open();
    EXPECT_EQ(window.SetText("bad \x80 text", nullptr), ERR_BROKEN_DATA);
    EXPECT_STREQ(window.page, "");
}

// What does not fit is cut before the character that does not fit, never inside one.
TEST_F(WndTextTest, AnExpansionThatDoesNotFitIsCutAtACharacter)
{
    char text[8] = "\\a\\a";
    EXPECT_EQ(wnd_expand_text_escapes(text, 6), S_OK);
    EXPECT_STREQ(text, "\x83\x41ki");
    std::strcpy(text, "\\a\\a");
    EXPECT_EQ(wnd_expand_text_escapes(text, sizeof text), S_OK);
    EXPECT_STREQ(text, "\x83\x41ki\x83\x41k");

    GoWndText& window = open();
    std::string long_text(700, 'a');
    ASSERT_EQ(window.SetText(long_text.c_str(), nullptr), S_OK);
    EXPECT_EQ(std::strlen(window.page), WND_PAGE_SIZE - 1);
    std::string pairs;
    for (int i = 0; i < 350; ++i)
        pairs += "\x83\x41";
    for (const char* prefix : {"", "a"}) {
        ASSERT_EQ(window.SetText((prefix + pairs).c_str(), nullptr), S_OK);
        const std::size_t length = std::strlen(window.page);
        EXPECT_GE(length, WND_PAGE_SIZE - 2);
        std::size_t i = 0;
        while (i < length)
            i += sys_is_lead_byte(window.page[i]) ? 2 : 1;
        EXPECT_EQ(i, length) << "a character cut in half";
    }
}

// ---- Drawing --------------------------------------------------------------------------------------

class WndTextDrawTest : public WndTextTest {
protected:
    void SetUp() override
    {
        WndTextTest::SetUp();
        if (!HasFatalFailure()) m_images.Make({k_image_skin});
    }
    void TearDown() override
    {
        m_images.Release();
        WndTextTest::TearDown();
    }

    static const std::vector<D3D8DrawRecord>& draw(GoWndText& window)
    {
        return wnd_draws(GoWndText::Draw, &window);
    }
    // The face texture's middle texel as A8R8G8B8, in either of the frame formats.
    static DWORD middle_texel(const AniFrameTexture& face)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(face.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const std::uint8_t* row =
            static_cast<const std::uint8_t*>(locked.pBits) + face.height / 2 * locked.Pitch;
        DWORD texel = 0;
        if (face.format == D3DFMT_A8R8G8B8) {
            std::memcpy(&texel, row + face.width / 2 * 4, sizeof texel);
        } else {
            std::uint16_t packed = 0;
            std::memcpy(&packed, row + face.width / 2 * 2, sizeof packed);
            for (int shift = 0; shift < 16; shift += 4)
                texel |= DWORD{(packed >> shift & 0xFu) * 0x11u} << (shift * 2);
        }
        face.texture->UnlockRect(0);
        return texel;
    }

    WndImages m_images;
};

// The frame is one strip of six triangles: the caps and the skin's middle column stretched
// between them, in white with the window's alpha.
TEST_F(WndTextDrawTest, TheFrameIsOneStripOfSixTriangles)
{
    GoWndText& window = open();
    window.alpha = 0.5f;
    const std::vector<D3D8DrawRecord> draws = draw(window);
    ASSERT_EQ(draws.size(), 1u) << "no cursor, face or text yet";
    const D3D8DrawRecord& frame = draws[0];
    EXPECT_EQ(frame.call.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(frame.call.primitive_count, 6u);
    EXPECT_EQ(frame.state.textures[0], m_images[k_image_skin]);
    const std::vector<ScreenVertex> strip = drawn_screen_vertices(frame, 8);
    const float xs[4] = {-0.5f, 95.5f, 479.5f, 639.5f}, us[4] = {0.0f, 0.375f, 0.375f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strip[2 * i].x, xs[i]);
        EXPECT_EQ(strip[2 * i].y, 339.5f);
        EXPECT_EQ(strip[2 * i].v, 0.0f);
        EXPECT_EQ(strip[2 * i + 1].x, xs[i]);
        EXPECT_EQ(strip[2 * i + 1].y, 479.5f);
        EXPECT_EQ(strip[2 * i + 1].v, 0.625f);
        EXPECT_EQ(strip[2 * i].u, us[i]);
        EXPECT_EQ(strip[2 * i].color, renderer_alpha_factor(0.5f));
    }
}

// While the script waits at the page's end the cursor pulses at (569.5, 439.5), fading in over
// its first ticks; not while a choice dialog exists.
TEST_F(WndTextDrawTest, ThePageCursorPulsesUnlessADialogExists)
{
    GoWndText& window = open();
    window.alpha = 1.0f;
    window.wait_ticks = 10;
    std::vector<D3D8DrawRecord> draws = draw(window);
    ASSERT_EQ(draws.size(), 2u);
    SpriteVertex cursor[4];
    std::memcpy(cursor,
                d3d8_buffer_data(*draws[1].state.streams[0].buffer) +
                    draws[1].call.start * sizeof(SpriteVertex),
                sizeof cursor);
    EXPECT_EQ(draws[1].state.textures[0], m_images[k_image_skin]);
    EXPECT_EQ(cursor[0].x, 569.5f);
    EXPECT_EQ(cursor[0].y, 439.5f);
    EXPECT_EQ(cursor[3].x, 569.5f + 23.0f);
    EXPECT_EQ(cursor[3].y, 439.5f + 21.0f);
    EXPECT_EQ(cursor[0].u, 0.875f);
    EXPECT_EQ(cursor[3].u, 0.96484375f);
    EXPECT_EQ(cursor[0].v, 0.65625f);
    EXPECT_EQ(cursor[3].v, 0.73828125f);
    EXPECT_EQ(cursor[0].diffuse, 0x78FFFFFFu) << "alpha 10 x 12";
    EXPECT_EQ(cursor[0].specular, 0xFF141403u) << "pulse 60: 60 / 3 and 60 / 16";

    window.wait_ticks = 50; // pulse 300 folds to 212
    draws = draw(window);
    std::memcpy(cursor,
                d3d8_buffer_data(*draws[1].state.streams[0].buffer) +
                    draws[1].call.start * sizeof(SpriteVertex),
                sizeof cursor);
    EXPECT_EQ(cursor[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(cursor[0].specular, 0xFF46460Du);

    ASSERT_NE(obj_create<GoWndDialog>(g_pool_wnddialog), nullptr);
    EXPECT_EQ(draw(window).size(), 1u);
}

// The face of set 0 is decoded from its archive (the animation key's first frame) into a texture
// made once; it is drawn without the added colour, and the text moves right of it.
TEST_F(WndTextDrawTest, TheFaceIsDecodedOnceAndTheTextMovesBesideIt)
{
    GoWndText& window = open();
    window.alpha = 1.0f;
    ASSERT_EQ(window.SetText("Hi", "Nia"), S_OK);
    window.reveal_position = 0x20000;
    std::vector<D3D8DrawRecord> draws = draw(window);
    ASSERT_EQ(draws.size(), 2u) << "the frame and the text (its shadow and itself in one draw)";
    ScreenVertex text{};
    std::memcpy(&text,
                d3d8_buffer_data(*draws[1].state.streams[0].buffer) +
                    (draws[1].call.start + 6) * sizeof(ScreenVertex),
                sizeof text);
    EXPECT_EQ(text.x, 51.5f);
    EXPECT_EQ(text.y, 355.5f + 1.0f) << "the shadow's offset";

    window.face_set = 0;
    window.face_index = 2;
    draws = draw(window);
    ASSERT_EQ(draws.size(), 3u);
    IDirect3DTexture8* face = window.face_texture.texture;
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(middle_texel(window.face_texture), k_face_key2);
    const D3D8DrawRecord& quad = draws[1];
    EXPECT_EQ(quad.state.textures[0], face);
    EXPECT_EQ(quad.state.render[D3DRS_SPECULARENABLE], static_cast<DWORD>(FALSE));
    const std::vector<ScreenVertex> corners = drawn_screen_vertices(quad, 4);
    EXPECT_EQ(corners[0].x, 15.5f);
    EXPECT_EQ(corners[0].y, 326.5f);
    EXPECT_EQ(corners[3].x, 159.5f);
    EXPECT_EQ(corners[3].y, 470.5f);
    EXPECT_EQ(corners[0].u, 0.21875f);
    EXPECT_EQ(corners[3].v, 0.78125f);
    EXPECT_EQ(draws[2].state.render[D3DRS_SPECULARENABLE], static_cast<DWORD>(TRUE));
    std::memcpy(&text,
                d3d8_buffer_data(*draws[2].state.streams[0].buffer) +
                    (draws[2].call.start + 6) * sizeof(ScreenVertex),
                sizeof text);
    EXPECT_EQ(text.x, 163.5f);

    window.face_index = 0;
    draw(window);
    EXPECT_EQ(window.face_texture.texture, face) << "made once";
    EXPECT_EQ(middle_texel(window.face_texture), k_face_key0);
}

// ---- Pixels -----------------------------------------------------------------------------------------

// The window on the real tick and the queue's drawing on a device that draws for real (OpenGL),
// with a plain red skin, the face archive and the game font on the synthetic font.
class WndTextPixelTest : public GlOverlayTickTest {
protected:
    static void SetUpTestSuite() { wnd_mount_archive(s_folder, {face_archive_file()}); }

    void SetUp() override
    {
        seam_font_use_synthetic(true);
        GlOverlayTickTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        game_font_start();
        m_work_block.emplace(m_block);
        IDirect3DTexture8*& skin = own_image(k_image_skin);
        ASSERT_EQ(g_d3d_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &skin), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(skin->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                reinterpret_cast<DWORD*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    k_red;
        skin->UnlockRect(0);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            obj_destroy_all();
            ani_dat_release_all_images();
            game_font_stop();
            m_work_block.reset();
        }
        GlOverlayTickTest::TearDown();
        seam_font_use_synthetic(false);
    }

    static constexpr DWORD k_red = 0xFFFF0000;
    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 20);
    std::optional<WorkBlockScope> m_work_block;
};

// A shown page with a face: the red frame along the bottom, the green face over it at the left,
// white text beside the face, and nothing above the band.
TEST_F(WndTextPixelTest, TheFrameTheFaceAndTheTextAreDrawn)
{
    GoWndText* window = obj_create<GoWndText>(g_pool_wndtext);
    ASSERT_NE(window, nullptr);
    window->CreateSurface();
    window->face_set = 0;
    window->face_index = 2;
    ASSERT_EQ(window->SetText("HHHHHHHH", "Nia"), S_OK);
    window->alpha = 1.0f;
    window->reveal_position = 8 << 16;
    const std::vector<DWORD> pixels = draw_frame();

    EXPECT_TRUE(near_color(frame_pixel(pixels, k_width, k_height, 300.0f, 470.0f), k_red)) << "the frame";
    EXPECT_TRUE(near_color(frame_pixel(pixels, k_width, k_height, 600.0f, 350.0f), k_red)) << "the right cap";
    EXPECT_TRUE(near_color(frame_pixel(pixels, k_width, k_height, 87.0f, 398.0f), k_face_key2)) << "the face";
    EXPECT_TRUE(near_color(frame_pixel(pixels, k_width, k_height, 320.0f, 200.0f), 0xFF000000))
        << "above the band";
    int white = 0;
    for (int y = 356; y < 420; ++y)
        for (int x = 164; x < 260; ++x)
            if (near_color(frame_pixel(pixels, k_width, k_height, float(x), float(y)), 0xFFFFFFFF, 40))
                ++white;
    EXPECT_GT(white, 20) << "the text's ink";
}

// ---- The demo's texts -----------------------------------------------------------------------------

// A text a script of the demo shows: floated over an actor, or a page of the message window with its
// speaker's name and whether a face stands beside it.
struct ShownText {
    bool popup;
    std::string text;
    std::string name;
    bool face;
};

// The popups and message pages of an assembled script, read from its call words.
std::vector<ShownText> shown_texts(const ScriptSetBuilder& set)
{
    const std::uint32_t message = *sasm_function_id("FUNCID_MESSAGE");
    std::vector<ShownText> texts;
    for (const ScriptActionBuilder& action : set.actions) {
        const std::vector<std::uint32_t> words = action.words();
        const std::vector<std::string> strings = action.strings();
        const auto text = [&](std::uint32_t word) {
            const auto index = static_cast<std::int32_t>(word);
            return index < 0 ? std::string() : strings.at(static_cast<std::size_t>(index));
        };
        for (std::size_t at = 0; at < words.size(); ++at) {
            const std::uint32_t opcode = words[at] >> 24;
            if (opcode != SASM_OPCODE_CALL) {
                at += (opcode >= 3 && opcode <= 11) || (opcode >= 14 && opcode <= 19) ? 1 : 0;
                continue;
            }
            const std::uint32_t id = words[at] >> 12 & SASM_FIELD_MAX, count = words[at] & SASM_FIELD_MAX;
            const std::span<const std::uint32_t> args(words.data() + at + 1, count);
            at += count;
            if (id == SASM_ACTOR_POPUP) texts.push_back({.popup = true, .text = text(args[2])});
            if (id == message)
                texts.push_back({.popup = false,
                                 .text = text(args[3]),
                                 .name = text(args[2]),
                                 .face = args[0] != 0 && static_cast<std::int32_t>(args[1]) != -1});
        }
    }
    return texts;
}

// Every script of the demo's scenes, and a door's with every stage of the road to wait for.
std::vector<std::string> demo_script_sources()
{
    std::vector<std::string> sources;
    for (const SceneSetScene& scene : demo_scene_set().scenes) {
        sources.push_back(scene.start_script);
        for (const SceneSetScript& script : scene.scripts)
            sources.push_back(script.source);
    }
    for (const DemoRoadStage& stage : demo_road()) {
        const DemoRoadDoor door{.waits_for = stage.scene_id, .at = {}};
        for (const SceneSetScript& script : demo_road_door_scripts({&door, 1}))
            sources.push_back(script.source);
    }
    return sources;
}

// A page's text starts at x 51.5, or 163.5 beside a face, and its lines end before the page cursor
// at 569.5, within the 512 pixels of the text surface.
constexpr float k_page_cursor_x = 569.5f;
constexpr float k_text_left = 51.5f, k_text_left_with_face = 163.5f;

// Every text the demo's scripts float over an actor holds within a popup's 31 bytes, and every page
// they show in the message window fits the window's width and height in the game's text font:
// the scripts are assembled as the demo writes them, which refuses a longer popup.
TEST_F(WndTextTest, EveryTextTheDemosScriptsShowFitsItsBox)
{
    GoWndText& window = open();
    int popups = 0, pages = 0;
    for (const std::string& source : demo_script_sources()) {
        const ScriptAssembly assembly = sasm_assemble(source);
        ASSERT_TRUE(assembly.ok()) << assembly.error;
        for (const ShownText& shown : shown_texts(assembly.set)) {
            SCOPED_TRACE(shown.text);
            if (shown.popup) {
                ++popups;
                EXPECT_LE(shown.text.size(), 31u);
                continue;
            }
            ++pages;
            ASSERT_EQ(window.SetText(shown.text.c_str(), shown.name.c_str()), S_OK);
            TextRequest measured;
            measured.text = window.page;
            text_measure(window.surface, measured);
            const float left = shown.face ? k_text_left_with_face : k_text_left;
            EXPECT_LE(static_cast<float>(measured.virtual_width),
                      std::min(k_page_cursor_x - left, static_cast<float>(window.surface.width)));
            EXPECT_LE(measured.virtual_height, 112);
        }
    }
    EXPECT_GT(popups, 0);
    EXPECT_GT(pages, 0);
}

// A script that would float a text longer than a popup holds is not written.
TEST(DemoTexts, AScriptFloatingALongerPopupIsRefused)
{
    EXPECT_TRUE(
        sasm_assemble("action 0\ncall FUNCID_ACTOR_POPUP 13 0 \"Sealed: win the Champion's Lane\"\n").ok());
    const ScriptAssembly longer =
        sasm_assemble("action 0\ncall FUNCID_ACTOR_POPUP 13 0 \"Sealed until the Canopy Hall is won.\"\n");
    EXPECT_NE(longer.error.find("a popup holds 31 bytes"), std::string::npos) << longer.error;
}

} // namespace
