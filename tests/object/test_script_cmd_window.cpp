#include "doubles/script_harness.h"

#include "core/errors.h"
#include "core/timer.h"
#include "game/g_game.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_save.h"
#include "game/g_scene.h"
#include "game/game_font_fixture.h"
#include "game/input_records.h"
#include "game/sound_fixture.h"
#include "lib/menu_image_writer.h"
#include "lib/packed_writer.h"
#include "lib/script_assembler.h"
#include "lib/wav_writer.h"
#include "object/actor/go_actor.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndshop2.h"
#include "object/wnd/go_wndtext.h"
#include "platform/impl/gdi_font_seams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD k_now_ms = 2'000'000;
constexpr std::int32_t k_sound_decide = 0;
constexpr std::int32_t k_speaker_cast = 100;
constexpr const char* k_scene = "s_10\\s_1000\\";
const std::string k_name_line_start = "<nocount><scale:.8><y:-4><color:0xfff0e0c0>";
const std::string k_name_line_end = "<count>\n<y:8><scale:1.0><y:0><color:0xffffffff>";

std::vector<std::uint8_t> short_tone()
{
    const WavFormat mono{1, 22050, 16};
    return wav_build_pcm(mono, wav_tone(mono, 220, 440.0));
}

// The window rows over the world with the game font on the synthetic font, sound 0 (the windows'
// decide) in the effect table over the loopback audio device, a scene whose folder holds the
// scripts the choices start, and the frame clock fixed.
class ScriptCmdWindowTest : public ScriptHarnessTest {
protected:
    void SetUp() override
    {
        seam_font_use_synthetic(true);
        ScriptHarnessTest::SetUp();
        if (HasFatalFailure()) return;
        game_font_start();
        if (HasFatalFailure()) return;
        add_file({"data\\wave\\effect\\other.wav", short_tone()});
        add_shared_files(menu_camp_image_files()); // rows 88 and 89 open the camp menu, 87 a shop
        for (ArchiveSource& image : menu_shop_image_files())
            add_file(std::move(image));
        for (ArchiveSource& image : menu_item_picture_files()) // the shop's help shows the wares
            add_file(std::move(image));
        for (const char* name : {"s_yes", "s_no"})
            add_file({std::string("data\\map\\") + k_scene + name + ".xso.z",
                      packed_build(sasm_assemble_or_throw(
                          "action 0\nloop: call FUNCID_YIELD\nSCRIPT_OP_JUMP @loop\n"))});
        const SceneListRecord scenes[] = {{.path = "s_00\\s_0000\\"}, {.path = k_scene}};
        set_scenes(scenes, 1);
        sound_effects_start(m_saved_play_effect);
        sound_list_shop_music();
        // The world's table has no effect 0: it takes the plain effect's record.
        g_sound_table[k_sound_decide] = g_sound_table[ACTOR_TEST_OTHER_EFFECT];
        g_sound_table[k_sound_decide].index = k_sound_decide;
        seam_set_clock([] { return k_now_ms; });
        timer_frame();
        g_input_ring = {};
        g_last_dialog_label[0] = '\0';
        std::strcpy(g_castinfo[k_speaker_cast].display_name, "Nia");
        std::strcpy(g_castinfo[1].display_name, "Plain");
    }
    void TearDown() override
    {
        obj_destroy_all();
        sound_effects_stop(m_saved_play_effect);
        game_font_stop();
        g_input_ring = {};
        ScriptHarnessTest::TearDown();
        seam_font_use_synthetic(false);
    }

    GoBase* awaited() { return m_script->AwaitedWindow(); }
    // No menu is open, the world runs again and the player lives (the tick's status update
    // takes the hit points back to the empty status's maximum).
    static void close_menus()
    {
        obj_destroy_all();
        g_menu_open = 0;
        g_paused = g_ai_paused = 0;
        g_play_state.status.hp = 10;
    }
    GoWndText* text_window()
    {
        return g_pool_wndtext.count ? static_cast<GoWndText*>(g_pool_wndtext.active[0]) : nullptr;
    }
    GoWndDialog* dialog(std::int32_t i = 0)
    {
        return i < g_pool_wnddialog.count ? static_cast<GoWndDialog*>(g_pool_wnddialog.active[i]) : nullptr;
    }
    // Whole ticks of the world with this input in the record before each.
    // The dead are swept after each, as after a drawn frame, until the script ends.
    ScriptState run_with(const InputRecord& input, int ticks = 1)
    {
        ScriptState state;
        for (int i = 0; i < ticks && !state.ended; ++i) {
            input_current_record() = input;
            state = run_ticks(1);
            if (!state.ended) obj_sweep_dead();
        }
        return state;
    }
    // Whole ticks without input until the window or dialog takes input, or the script went on.
    void settle(int ticks = 120) { run_with({}, ticks); }
    // The decide sounds played since the last call; the audio thread then takes them.
    static int decide_sounds()
    {
        int count = 0;
        for (const AudioCommand& command : posted_commands())
            if (command.type == AUDIO_CMD_PLAY && command.target == k_sound_decide) ++count;
        dsound_seam_advance_ms(AUDIO_THREAD_PERIOD_MS);
        audio_thread_pass();
        return count;
    }

    std::uint8_t m_saved_play_effect = 0;
};

// ---- The message window ---------------------------------------------------------------------------

// Speaker 100 names cast 100 (no actor has the key): its face set 14 with the face word as the
// index, its display name when no name is given; the window is awaited under lock 0.
TEST_F(ScriptCmdWindowTest, MessageOpensTheWindowWithTheSpeakersFaceAndName)
{
    run_script(script_call(81, "100 2 -1 \"Hello\"") + "call FUNCID_YIELD\n");
    GoWndText* window = text_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(awaited(), window);
    EXPECT_EQ(window->face_set, 14);
    EXPECT_EQ(window->face_index, 2);
    EXPECT_EQ(window->page, k_name_line_start + "Nia" + k_name_line_end + "Hello");
    ASSERT_NE(window->surface.texture, nullptr);
    EXPECT_EQ(m_script->event_lock, EVENT_LOCK_EVENT);
    EXPECT_EQ(g_event_lock_count[EVENT_LOCK_EVENT], 1);
    EXPECT_EQ(m_script->window_started, 0);
}

struct MessageCase {
    const char* name;
    std::string body;
    std::int32_t face_set;
    std::int32_t face_index;
    const char* speaker_name;
    const char* text; // null: no page was set
};

// A speaker is an actor's key, else a cast 1-165; the face sets follow the cast.
TEST_F(ScriptCmdWindowTest, MessageSpeakersNamesAndFaces)
{
    const std::string start = k_name_line_start, end = k_name_line_end;
    const MessageCase cases[] = {
        {"speaker 0: no face, no name", script_call(81, "0 3 -1 \"Hi\""), -1, -1, "", "Hi"},
        {"speaker 0 with a name", script_call(81, "0 3 \"Ann\" \"Hi\""), -1, -1, "Ann", "Hi"},
        {"an actor's key: its cast's name", script_call(81, "300 1 -1 \"Hi\""), -1, 1, "Plain", "Hi"},
        {"no text", script_call(81, "300 1 -1 -1"), -1, 1, "Plain", ""},
        {"speaker 200 names no actor: no page", script_call(81, "200 1 -1 \"Hi\""), -1, -1, "", nullptr},
        {"cast 74", script_call(81, "74 0 \"A\" \"Hi\""), 50, 0, "A", "Hi"},
        {"cast 80", script_call(81, "80 0 \"A\" \"Hi\""), 56, 0, "A", "Hi"},
        {"cast 82", script_call(81, "82 0 \"A\" \"Hi\""), 58, 0, "A", "Hi"},
        {"cast 86 is the first set", script_call(81, "86 4 \"A\" \"Hi\""), 0, 4, "A", "Hi"},
        {"cast 145 is the last set", script_call(81, "145 0 \"A\" \"Hi\""), 59, 0, "A", "Hi"},
        {"cast 146 has none", script_call(81, "146 0 \"A\" \"Hi\""), -1, 0, "A", "Hi"},
        {"a cast below 86 has none", script_call(81, "10 0 \"A\" \"Hi\""), -1, 0, "A", "Hi"},
        {"face -1", script_call(81, "100 -1 \"A\" \"Hi\""), -1, -1, "A", "Hi"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        add_actor({.key = 300, .cast = 1});
        run_script(c.body);
        GoWndText* window = text_window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->face_set, c.face_set);
        EXPECT_EQ(window->face_index, c.face_index);
        if (c.text) {
            EXPECT_EQ(window->page, start + c.speaker_name + end + c.text);
        } else {
            EXPECT_STREQ(window->page, "");
        }
        obj_destroy_all();
    }
}

// The wait tells the window the script waits; the player ends the page; the release lets the
// window fade out, and the wait for no windows lasts until it is gone.
TEST_F(ScriptCmdWindowTest, WaitingOnAPageThenReleasingTheWindow)
{
    load_script(script_call(81, "0 -1 -1 \"Hi\"") + script_call(98) + script_call(80) + script_call(100));
    settle(60);
    GoWndText* window = text_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->show_request, 1);
    EXPECT_EQ(m_script->window_started, 1);
    EXPECT_NE(window->wait_ticks, 0) << "the page cursor is up";
    EXPECT_FALSE(script_ended(*m_script));

    run_with(keys(INPUT_DECIDE, INPUT_DECIDE));
    EXPECT_EQ(window->done, 1);
    run_with({});
    EXPECT_EQ(window->close_request, 1);
    EXPECT_EQ(awaited(), nullptr);
    EXPECT_FALSE(script_ended(*m_script)) << "the window still fades";
    settle(30);
    EXPECT_TRUE(script_ended(*m_script));
    EXPECT_EQ(g_pool_wndtext.count, 0);
}

// A second message reuses the window; a choice lets the message window go first.
TEST_F(ScriptCmdWindowTest, OpeningReusesOrLetsGoTheOtherKind)
{
    load_script(script_call(81, "0 -1 -1 \"One\"") + "call FUNCID_YIELD\n" +
                script_call(81, "0 -1 -1 \"Two\"") + "call FUNCID_YIELD\n" + script_call(84) +
                "call FUNCID_YIELD\n");
    run_ticks(1);
    GoWndText* window = text_window();
    ASSERT_NE(window, nullptr);
    m_script->window_started = 1;
    run_ticks(1);
    EXPECT_EQ(text_window(), window);
    EXPECT_EQ(awaited(), window);
    EXPECT_EQ(m_script->window_started, 0);
    run_ticks(1);
    EXPECT_EQ(window->close_request, 1);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(awaited(), dialog());
    EXPECT_STREQ(dialog()->items[0].label, "\\p");
    EXPECT_EQ(dialog()->position.x, 320.0f);
    EXPECT_EQ(dialog()->position.y, 176.0f);
}

// A message after the release takes the fading window back: it is no longer let go.
TEST_F(ScriptCmdWindowTest, AMessageTakesBackTheWindowItLetGo)
{
    run_script(script_call(81, "0 -1 -1 \"One\"") + script_call(80) + script_call(81, "0 -1 -1 \"Two\"") +
               "call FUNCID_YIELD\n");
    ASSERT_EQ(g_pool_wndtext.count, 1);
    EXPECT_EQ(awaited(), text_window());
    EXPECT_EQ(text_window()->close_request, 0);
    EXPECT_EQ(text_window()->page, k_name_line_start + k_name_line_end + "Two");
}

TEST_F(ScriptCmdWindowTest, ATextWithAByteOfNoCharacterStopsTheGameNamingTheScript)
{
    try {
        run_script(script_call(81, "0 -1 -1 \"bad \x80 text\""));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::strstr(error.text, "Broken data."), nullptr) << error.text;
        EXPECT_NE(std::strstr(error.text, HARNESS_SCRIPT_NAME), nullptr) << error.text;
    }
}

// ---- Dialogs -----------------------------------------------------------------------------------------

// Seven words make two choices at the integer position; the wait shows the dialog, the decide
// key chooses the first, whose label is kept and whose script starts, and the wait goes on.
TEST_F(ScriptCmdWindowTest, ChoiceWithSevenWordsAddsTwoEntriesAndStartsTheChosenScript)
{
    load_script(script_call(82, "100 120 \"Go?\" \"Yes\" \"s_yes\" \"No\" \"s_no\"") + script_call(98) +
                "call FUNCID_YIELD\n");
    run_ticks(1);
    GoWndDialog* choice = dialog();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->count, 3);
    EXPECT_STREQ(choice->items[0].label, "Go?");
    EXPECT_STREQ(choice->items[2].label, "No");
    EXPECT_STREQ(choice->items[2].script_label, "s_no");
    EXPECT_EQ(choice->position.x, 100.0f);
    EXPECT_EQ(choice->position.y, 120.0f);
    EXPECT_EQ(choice->typewriter_sound, 1);
    EXPECT_NE(choice->surfaces[2].texture, nullptr) << "laid out";
    EXPECT_EQ(choice->active, 1) << "the wait showed it";
    EXPECT_EQ(choice->show_time, k_now_ms);

    settle(60);
    EXPECT_TRUE(choice->title_shown);
    EXPECT_EQ(script_find_running("s_yes"), nullptr);
    run_with(keys(INPUT_DECIDE, INPUT_DECIDE));
    EXPECT_EQ(choice->decided, 1);
    EXPECT_STREQ(g_last_dialog_label, "s_yes");
    EXPECT_NE(script_find_running("s_yes"), nullptr);
    EXPECT_EQ(script_find_running("s_no"), nullptr);
    const ScriptState state = run_with({});
    EXPECT_FALSE(state.waits) << "the wait went on";
}

// The message box at its float position with the icon word and the body.
TEST_F(ScriptCmdWindowTest, MessageBoxTakesItsFloatPositionAndIcon)
{
    run_script(script_call(83, "300.5 200.25 7 \"You got it.\"") + "call FUNCID_YIELD\n");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->message_box, 1u);
    EXPECT_EQ(dialog()->icon, 7);
    EXPECT_EQ(dialog()->position.x, 300.5f);
    EXPECT_EQ(dialog()->position.y, 200.25f);
    EXPECT_STREQ(dialog()->items[0].label, "You got it.");
    EXPECT_EQ(awaited(), dialog());
}

// Open, add, cancel entry, last choice and layout: the title replaces "\p", the box is centred on
// the screen and shown, stamped with the frame's time.
TEST_F(ScriptCmdWindowTest, ADialogBuiltRowByRow)
{
    std::strcpy(g_last_dialog_label, "s_no");
    run_script(script_call(84) + script_call(85, "\"Yes\" \"s_yes\"") + script_call(85, "\"No\" \"s_no\"") +
               script_call(85, "-1 \"s_never\"") + script_call(224, "\"s_no\"") + script_call(218) +
               script_call(86, "\"Well?\"") + "call FUNCID_YIELD\n");
    GoWndDialog* built = dialog();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->count, 3) << "an entry without a text is not added";
    EXPECT_EQ(built->cancel_item, 2);
    EXPECT_EQ(built->cursor, 2);
    EXPECT_STREQ(built->items[0].label, "Well?");
    EXPECT_EQ(built->position.x, 320.0f);
    EXPECT_EQ(built->position.y, (480.0f - built->box_size.y) / 2.0f);
    EXPECT_EQ(built->active, 1);
    EXPECT_EQ(built->show_time, k_now_ms);

    run_script(script_call(84) + script_call(86, "-1") + "call FUNCID_YIELD\n");
    EXPECT_STREQ(dialog(1)->items[0].label, "\\p") << "no title keeps \\p";
}

TEST_F(ScriptCmdWindowTest, LastLabelIsSetAndCut)
{
    run_script(script_call(219, "\"s_choice\""));
    EXPECT_STREQ(g_last_dialog_label, "s_choice");
    run_script(script_call(219, "-1"));
    EXPECT_STREQ(g_last_dialog_label, "s_choice");
    run_script(script_call(219, "\"" + std::string(100, 'x') + "\""));
    EXPECT_EQ(std::strlen(g_last_dialog_label), DIALOG_SCRIPT_LABEL_SIZE - 1);
}

// With both dialogs taken nothing is awaited and no lock is taken; the dialog rows do nothing and
// the wait waits for a click as without a window.
TEST_F(ScriptCmdWindowTest, AFullDialogPoolOpensNothing)
{
    GoWndDialog* first = obj_create<GoWndDialog>(g_pool_wnddialog);
    GoWndDialog* second = obj_create<GoWndDialog>(g_pool_wnddialog);
    ASSERT_NE(second, nullptr);
    load_script(script_call(82, "0 0 \"T\" \"A\" \"s_yes\"") + script_call(85, "\"B\" \"s_no\"") +
                script_call(224, "\"s_no\"") + script_call(218) + script_call(86, "\"T\"") + script_call(98));
    EXPECT_TRUE(run_ticks(3).waits);
    EXPECT_EQ(awaited(), nullptr);
    EXPECT_EQ(m_script->event_lock, EVENT_LOCK_NONE);
    EXPECT_EQ(g_pool_wnddialog.count, 2);
    for (GoWndDialog* d : {first, second}) {
        EXPECT_EQ(d->count, 1);
        EXPECT_EQ(d->active, 0);
    }
    EXPECT_TRUE(run_with(pointer_at(0, 0, INPUT_CLICK)).ended);
}

// ---- Waits -----------------------------------------------------------------------------------------

// Without a window, a press of decide or click goes on with the decide sound, none with local 15
// at -99; a held key alone does not.
TEST_F(ScriptCmdWindowTest, WaitWithoutAWindowTakesAPress)
{
    load_script(script_call(98));
    EXPECT_TRUE(run_with(keys(INPUT_DECIDE), 3).waits);
    EXPECT_TRUE(run_with(keys(INPUT_CLICK, INPUT_CLICK)).ended);
    EXPECT_EQ(decide_sounds(), 1);

    std::int32_t args[16] = {};
    args[15] = -99;
    load_script(script_call(98), args);
    EXPECT_TRUE(run_with(keys(INPUT_DECIDE, INPUT_DECIDE)).ended);
    EXPECT_EQ(decide_sounds(), 0);
}

// Any other kind of awaited object does not hold the wait.
TEST_F(ScriptCmdWindowTest, WaitOnAnotherClassGoesOn)
{
    GoActor& actor = add_actor({.key = 300});
    load_script(script_call(98));
    m_script->awaited_window = ObjHandle<GoBase>(&actor);
    EXPECT_TRUE(run_ticks(1).ended);
}

// 99 waits while the message window is fully shown (and with none awaited), not for a dialog;
// 100 waits while any message window or dialog exists.
TEST_F(ScriptCmdWindowTest, WaitWindowOpenAndWaitNoWindows)
{
    load_script(script_call(99));
    EXPECT_TRUE(run_ticks(2).waits);

    load_script(script_call(81, "0 -1 -1 \"Hi\"") + script_call(99));
    EXPECT_TRUE(run_ticks(1).ended) << "fading in";
    obj_destroy_all();

    load_script(script_call(81, "0 -1 -1 \"Hi\"") + script_call(97, "20") + script_call(99));
    EXPECT_TRUE(run_ticks(25).waits) << "shown";
    text_window()->close_request = 1;
    EXPECT_TRUE(run_ticks(10).ended) << "fading out";
    obj_destroy_all();

    load_script(script_call(84) + script_call(99));
    EXPECT_TRUE(run_ticks(1).ended);

    load_script(script_call(100));
    EXPECT_TRUE(run_ticks(2).waits) << "the dialog of the last script";
    obj_destroy_all();
    load_script(script_call(100));
    EXPECT_TRUE(run_ticks(1).ended);
}

// ---- Menus ------------------------------------------------------------------------------------------

// The shop of the kind, the camp menu, and the save screen with the place its save will show; a
// save row without a place opens nothing.
TEST_F(ScriptCmdWindowTest, MenuRowsOpenTheShopTheCampMenuAndTheSaveScreen)
{
    close_menus();
    std::strcpy(g_save_location, "Before");
    run_script(script_call(89, "-1"));
    EXPECT_EQ(g_pool_wndmain2.count, 0);
    EXPECT_STREQ(g_save_location, "Before");

    close_menus();
    run_script(script_call(87, "2"));
    ASSERT_EQ(g_pool_wndshop2.count, 1);
    EXPECT_EQ(static_cast<GoWndShop2*>(g_pool_wndshop2.active[0])->kind, 2);
    EXPECT_NE(g_menu_open & MENU_OPEN_SHOP, 0u);
    close_menus();

    run_script(script_call(88));
    ASSERT_EQ(g_pool_wndmain2.count, 1);
    EXPECT_EQ(static_cast<GoWndMain2*>(g_pool_wndmain2.active[0])->mode, MAIN2_MODE_CAMP);
    EXPECT_NE(g_menu_open & MENU_OPEN_CAMP, 0u);
    close_menus();

    const std::string place(SAVE_LOCATION_SIZE + 10, 'p');
    run_script(script_call(89, "\"" + place + "\""));
    ASSERT_EQ(g_pool_wndmain2.count, 1);
    EXPECT_EQ(static_cast<GoWndMain2*>(g_pool_wndmain2.active[0])->mode, MAIN2_MODE_SAVE);
    EXPECT_EQ(std::string(g_save_location), place.substr(0, SAVE_LOCATION_SIZE - 1));
    close_menus();
}

} // namespace
