// The demo played through its menus with the platform's devices: the save point's save screen
// writes a slot, and the camp menu's "Load" brings it back; by the keyboard, the mouse and a pad.
#include "app/app_window.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "game/g_settings.h"
#include "gfx/go_popup.h"
#include "lowlv/audio/audio_params.h"
#include "lowlv/input/input_device.h"
#include "lowlv/input/input_poll.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/object_fixture.h"
#include "object/wnd/go_wndmain2.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "lib/save_writer.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float k_above_the_pad = 1.0f; // a placement looks down from here for the ground
constexpr std::int32_t k_saved_level = 23;
constexpr std::int32_t k_later_level = 5;

// A place on the camp menu: the steps that bring the cursor there from where the road left it,
// and the point of the 640 x 480 screen where the pointer chooses it.
struct MenuSpot {
    int steps_x, steps_y;
    std::int32_t x, y;
};
// The bar opens on the command chosen last, Equip at first.
constexpr MenuSpot k_equip_command{0, 0, 128, 16};     // the bar's first icon, (80, 0) 96 x 32
constexpr MenuSpot k_items_after_equip{1, 0, 224, 16}; // (176, 0)
constexpr MenuSpot k_items_again{0, 0, 224, 16};
constexpr MenuSpot k_options_after_items{2, 0, 416, 16}; // (368, 0)
constexpr MenuSpot k_second_sword{1, 0, 342, 74};        // cell 1's frame, (325, 57) 34 x 34
constexpr MenuSpot k_life_fruit{0, 1, 329, 110};         // the items' cell 4, (312, 93) 34 x 34
constexpr MenuSpot k_wing_of_return{1, -1, 377, 70};     // cell 1, (360, 53)
// "Yes" of the use window, which stands 6 left of and 18 above the item cursor.
constexpr MenuSpot k_yes_on_life_fruit{0, 0, 391, 100};    // (359, 92) 64 x 16
constexpr MenuSpot k_yes_on_wing{0, 0, 439, 60};           // (407, 52)
constexpr MenuSpot k_second_region{1, 0, 296, 252};        // its label, (201, 237) 191 x 31
constexpr MenuSpot k_warp_point_2{0, 0, 244, 284};         // its label, (212, 272) 64 x 24
constexpr MenuSpot k_music_row{0, 0, 176, 76};             // the label left of its track, (112, 60)
constexpr MenuSpot k_return_to_title_row{0, -2, 320, 376}; // (192, 360) 256 x 32
constexpr MenuSpot k_box_yes{-1, 0, 280, 264};             // the box opens on "no"; (248, 256) 64 x 16
constexpr std::int32_t k_music_track_x = 240, k_slider_row_y = 76;
constexpr int k_slider_ticks = 20;
constexpr std::int32_t k_drag_step = 6;

// What a player does at each step of the story, with one device. Each step ends with the menu
// settled, except the last press, whose frame the story looks at.
class Hands {
public:
    virtual ~Hands() = default;
    virtual void decide_on_the_save_point() = 0;
    virtual void save_in_the_second_slot() = 0; // the save screen opens on the first
    virtual void leave_the_save_screen() = 0;
    virtual void open_the_camp_menu() = 0;
    virtual void choose_load() = 0; // the bar starts on its first command
    virtual void choose_the_slot_under_the_cursor() = 0;
    virtual void move_to_yes() = 0; // the load's question starts on "no"
    virtual void queue_decide() = 0;
    // The camp menu's road: brings the cursor to the spot and decides there; backs out one page;
    // lowers the open slider for a while.
    virtual void choose(const MenuSpot& spot) = 0;
    virtual void cancel() = 0;
    virtual void lower_the_slider() = 0;
};

class DemoMenus : public SceneRoadPass {
public:
    DemoMenus() = default;
    explicit DemoMenus(const std::string& game_ini) : SceneRoadPass(game_ini) {}

    void hold_key(BYTE code, int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            dinput_seam_queue_keys({code});
            run_frame(k_tick);
        }
        key_up();
    }
    void key_up()
    {
        dinput_seam_queue_keys({});
        settle();
    }
    void hold_stick(LONG x, LONG y, int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            queue_pad(x, y, -1);
            run_frame(k_tick);
        }
        pad_step(0, 0);
    }
    // The left button pressed on the point and held while the pointer moves by `dx` a frame.
    void drag(std::int32_t x, std::int32_t y, std::int32_t dx, int frames)
    {
        point_at(x, y);
        DIMOUSESTATE down{};
        down.rgbButtons[0] = 0x80;
        for (int frame = 0; frame < frames; ++frame) {
            dinput_seam_queue_mouse(down);
            input_set_cursor(x + dx * frame, y);
            run_frame(k_tick);
        }
        dinput_seam_queue_mouse(DIMOUSESTATE{});
        settle();
    }
    static std::int32_t cursor_y() { return input_current_record().cursor_y; }
    static void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        write_host_file(path, std::string(bytes.begin(), bytes.end()));
    }

protected:
    // Into the first map, its opening event over and the hero free.
    void enter_free_map()
    {
        ASSERT_NO_FATAL_FAILURE(enter_first_map());
        for (int frame = 0; frame < 600 && script_event_running(); ++frame)
            run_frame(k_tick);
        ASSERT_FALSE(script_event_running());
    }
    // The hero put down on the room's save point, where it stands on the pad, until the point
    // counts the visit.
    void stand_on_save_point()
    {
        const std::vector<GoXx*> points = xx_objects_of(GOXX_SAVE_POINT);
        ASSERT_EQ(points.size(), 1u);
        ASSERT_NE(g_player, nullptr);
        m_save_point = D3DXVECTOR3(points[0]->world._41, k_above_the_pad, points[0]->world._43);
        actor_set_position(m_save_point, *g_player, 0.0f);
        for (int frame = 0; frame < 60 && play_flag(GF_ON_SAVE_POINT) == 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(play_flag(GF_ON_SAVE_POINT), 1);
    }
    void step_off_save_point()
    {
        actor_set_position(m_save_point + D3DXVECTOR3(3.0f, 0.0f, 0.0f), *g_player, 0.0f);
        for (int frame = 0; frame < 60 && play_flag(GF_ON_SAVE_POINT) != 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(play_flag(GF_ON_SAVE_POINT), 0);
    }
    static const GoWndMain2* menu()
    {
        return g_pool_wndmain2.count ? static_cast<const GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
    }
    static std::int32_t slot_level(const char* name)
    {
        SaveSummary summary;
        return save_read_header(name, summary) == 1 ? summary.level : -1;
    }

    // The whole story with one device: the save screen writes slot 1 at the save point, the hero
    // walks off (or stays) and gains levels, and the camp menu's "Load" takes the game back to
    // the slot: the room entered anew with the hero on the save point, no save screen reopened by
    // the press that loaded, and a new press on the point opening it.
    enum class AfterSaving { step_off, stay };
    void save_then_load(Hands& hands, AfterSaving after = AfterSaving::step_off)
    {
        ASSERT_NO_FATAL_FAILURE(enter_free_map());
        g_save_file_no = 0; // the slot lists open on the slot last saved or loaded
        g_play_state.status.level = k_saved_level;
        ASSERT_NO_FATAL_FAILURE(stand_on_save_point());

        hands.decide_on_the_save_point();
        ASSERT_NE(menu(), nullptr) << "the save point's script opens the save screen";
        EXPECT_EQ(menu()->mode, MAIN2_MODE_SAVE);
        hands.save_in_the_second_slot();
        EXPECT_EQ(slot_level("kro_01.nacci"), k_saved_level);
        EXPECT_EQ(g_save_file_no, 1);
        hands.leave_the_save_screen();
        ASSERT_EQ(menu(), nullptr);

        g_play_state.status.level = k_later_level;
        if (after == AfterSaving::step_off) {
            ASSERT_NO_FATAL_FAILURE(step_off_save_point());
        }
        hands.open_the_camp_menu();
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->mode, MAIN2_MODE_CAMP);
        hands.choose_load();
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->page, 6) << "Load";
        hands.choose_the_slot_under_the_cursor();
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->page, 7) << "the load's question";
        hands.move_to_yes();
        hands.queue_decide();
        run_frame(k_tick);
        EXPECT_STREQ(g_fade.arrival.tag, "load");
        settle();

        EXPECT_EQ(menu(), nullptr) << "the press that loaded opens no save screen";
        EXPECT_EQ(g_play_state.scene_id, DEMO_FIRST_MAP_SCENE);
        EXPECT_EQ(g_play_state.status.level, k_saved_level);
        EXPECT_EQ(g_save_file_no, 1);
        ASSERT_NE(g_player, nullptr);
        const D3DXVECTOR3 off = actor_position(*g_player) - m_save_point;
        EXPECT_LT(off.x * off.x + off.z * off.z, 1.0f) << "where the slot was saved";
        EXPECT_EQ(play_flag(GF_ON_SAVE_POINT), 1) << "the loaded room's point counts the visit";
        hands.decide_on_the_save_point();
        ASSERT_NE(menu(), nullptr) << "a new press on the point";
        EXPECT_EQ(menu()->mode, MAIN2_MODE_SAVE);
    }

    // The room's save point visited and a slot saved in the second row of its list; the save
    // screen left again.
    void save_at_the_save_point(Hands& hands)
    {
        ASSERT_NO_FATAL_FAILURE(stand_on_save_point());
        hands.decide_on_the_save_point();
        ASSERT_NE(menu(), nullptr) << "the save point's script opens the save screen";
        hands.save_in_the_second_slot();
        hands.leave_the_save_screen();
        ASSERT_EQ(menu(), nullptr);
    }

    // The menu's closing fade runs on; false when the menu still stands after a second.
    bool menu_closes()
    {
        for (int frame = 0; frame < 60 && menu(); ++frame)
            run_frame(k_tick);
        return menu() == nullptr;
    }
    // The menu key opens the camp menu only with no event running and no fade.
    bool walks_free()
    {
        for (int frame = 0; frame < 600 && (script_event_running() || g_fade.value != 0.0f); ++frame)
            run_frame(k_tick);
        return !script_event_running() && g_fade.value == 0.0f;
    }
    static bool popup_shows(const char* text)
    {
        for (std::int32_t i = 0; i < g_pool_popup.count; ++i)
            if (std::strcmp(static_cast<const GoPopup*>(g_pool_popup.active[i])->text, text) == 0)
                return true;
        return false;
    }

    // The camp menu's road with one device, on the demo's first-room gifts: a slot saved at the
    // save point; the second sword worn; the life fruit eaten; the wing of return to warp point 2,
    // which lies in the second room; the music turned down; the return to the title; and the slot
    // loaded from the title.
    void camp_road(Hands& hands)
    {
        ASSERT_NO_FATAL_FAILURE(enter_free_map());
        g_save_file_no = 0;
        ASSERT_NO_FATAL_FAILURE(save_at_the_save_point(hands));
        ASSERT_NO_FATAL_FAILURE(step_off_save_point());

        hands.open_the_camp_menu();
        hands.choose(k_equip_command);
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->page, 1) << "Equip";
        hands.choose(k_second_sword);
        EXPECT_EQ(play_flag(GF_WEAPON), 1) << "the HUD draws the worn sword's icon from it";
        settle(); // the worn marker's travel, which a cancel does not cut short
        hands.cancel();
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->page, 0) << "cancel leaves the grid for the bar";
        hands.cancel();
        ASSERT_TRUE(menu_closes()) << "and the bar closes the menu";

        const float max_hp = g_play_state.status.max_hp;
        hands.open_the_camp_menu();
        hands.choose(k_items_after_equip);
        hands.choose(k_life_fruit);
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->page, 3) << "the use window asks";
        hands.choose(k_yes_on_life_fruit);
        EXPECT_EQ(menu(), nullptr);
        EXPECT_GT(g_play_state.status.max_hp, max_hp);
        EXPECT_TRUE(popup_shows("MAXHP UP"));
        EXPECT_EQ(play_flag(GF_ITEM_COUNT + 63), 0);

        hands.open_the_camp_menu();
        hands.choose(k_items_again);
        hands.choose(k_wing_of_return);
        hands.choose(k_yes_on_wing);
        hands.choose(k_second_region);
        hands.choose(k_warp_point_2);
        EXPECT_EQ(play_flag(GF_WARP_POINT), 2);
        ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 300)) << "the wing's flight";
        EXPECT_EQ(menu(), nullptr);
        ASSERT_TRUE(walks_free()) << "the room's fade-in over";

        hands.open_the_camp_menu();
        hands.choose(k_options_after_items);
        hands.choose(k_music_row);
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->page, 12) << "the music slider";
        const std::int32_t volume = audio_bgm_volume();
        hands.lower_the_slider();
        EXPECT_LT(audio_bgm_volume(), volume);
        hands.cancel();
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(menu()->page, 11);
        hands.choose(k_return_to_title_row);
        EXPECT_EQ(menu() ? menu()->page : -1, 15) << "the question box";
        hands.choose(k_box_yes);
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 600));

        ASSERT_NO_FATAL_FAILURE(choose_title_row("Load Game"));
        settle();
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(g_save_file_no, 1) << "the list opens on the slot saved";
        key(k_key_z);
        key(k_key_z);
        ASSERT_TRUE(run_until_scene(DEMO_FIRST_MAP_SCENE, 300)) << "the slot's scene";
        EXPECT_EQ(play_flag(GF_ITEM_COUNT + 63), 1) << "the fruit as the slot has it";
    }

    D3DXVECTOR3 m_save_point{};
};

// The decide key (Z), the arrows, and Esc for the camp menu and to leave a screen.
class KeyboardHands : public Hands {
public:
    explicit KeyboardHands(DemoMenus& run) : m_run(run) {}
    void decide_on_the_save_point() override { m_run.key(k_key_z); }
    void save_in_the_second_slot() override
    {
        m_run.key(DIK_DOWN);
        m_run.key(k_key_z);
    }
    void leave_the_save_screen() override { m_run.key(DIK_ESCAPE); }
    void open_the_camp_menu() override { m_run.key(DIK_ESCAPE); }
    void choose_load() override
    {
        m_run.key(DIK_RIGHT);
        m_run.key(DIK_RIGHT);
        m_run.key(k_key_z);
    }
    void choose_the_slot_under_the_cursor() override { m_run.key(k_key_z); }
    void move_to_yes() override { m_run.key(DIK_LEFT); }
    void queue_decide() override
    {
        dinput_seam_queue_keys({k_key_z});
        dinput_seam_queue_keys({});
    }
    void choose(const MenuSpot& spot) override
    {
        for (int step = 0; step < std::abs(spot.steps_x); ++step)
            m_run.key(spot.steps_x > 0 ? DIK_RIGHT : DIK_LEFT);
        for (int step = 0; step < std::abs(spot.steps_y); ++step)
            m_run.key(spot.steps_y > 0 ? DIK_DOWN : DIK_UP);
        m_run.key(k_key_z);
    }
    void cancel() override { m_run.key(DIK_X); }
    void lower_the_slider() override { m_run.hold_key(DIK_LEFT, k_slider_ticks); }

private:
    DemoMenus& m_run;
};

// Pointer moves and the left button; the right button cancels; the camp menu by its key. The
// pointer's hot spot is 16 right of and below the spot it points at.
class MouseHands : public Hands {
public:
    explicit MouseHands(DemoMenus& run) : m_run(run) {}
    void decide_on_the_save_point() override { m_run.click(0); }
    void save_in_the_second_slot() override
    {
        m_run.point_at(336, 162); // row 1's bar, (88, 126) 464 x 40
        m_run.click(0);
    }
    void leave_the_save_screen() override { m_run.click(1); }
    void open_the_camp_menu() override { m_run.key(DIK_ESCAPE); }
    void choose_load() override
    {
        m_run.point_at(336, 32); // the "Load" icon, (272, 0) 96 x 32
        m_run.click(0);
    }
    // A wheel step down and one back up, each putting the pointer on the next row's bar, which
    // the row follows; the click then chooses the row it started on.
    void choose_the_slot_under_the_cursor() override
    {
        m_run.wheel(-1.0f);
        EXPECT_NEAR(m_run.cursor_y(), k_wheel_row2_y, 1);
        m_run.wheel(1.0f);
        EXPECT_NEAR(m_run.cursor_y(), k_wheel_row1_y, 1);
        m_run.click(0);
    }
    void move_to_yes() override { m_run.point_at(456, 198); } // "yes" over row 1, (412, 174) 56 x 16
    void queue_decide() override { DemoMenus::queue_click(0); }
    void choose(const MenuSpot& spot) override
    {
        m_run.point_at(spot.x + k_hot_spot, spot.y + k_hot_spot);
        m_run.click(0);
    }
    void cancel() override { m_run.click(1); }
    // The knob taken where the music's volume puts it on the track and drawn to the left.
    void lower_the_slider() override
    {
        const std::int32_t knob = k_music_track_x + audio_bgm_volume() * 118 / 1024 + 5;
        m_run.drag(knob + k_hot_spot, k_slider_row_y + k_hot_spot, -k_drag_step, k_slider_ticks);
    }

private:
    static constexpr std::int32_t k_wheel_row1_y = 166, k_wheel_row2_y = 210; // 44 row + 122
    static constexpr std::int32_t k_hot_spot = 16;
    DemoMenus& m_run;
};

// Steps of the stick, its decide, cancel and menu buttons.
class PadHands : public Hands {
public:
    explicit PadHands(DemoMenus& run) : m_run(run) {}
    void decide_on_the_save_point() override { m_run.pad_button(SCENE_ROAD_PAD_DECIDE); }
    void save_in_the_second_slot() override
    {
        m_run.pad_step(0, SCENE_ROAD_FULL_THROW);
        m_run.pad_button(SCENE_ROAD_PAD_DECIDE);
    }
    void leave_the_save_screen() override { m_run.pad_button(SCENE_ROAD_PAD_CANCEL); }
    void open_the_camp_menu() override { m_run.pad_button(SCENE_ROAD_PAD_MENU); }
    void choose_load() override
    {
        m_run.pad_step(SCENE_ROAD_FULL_THROW, 0);
        m_run.pad_step(SCENE_ROAD_FULL_THROW, 0);
        m_run.pad_button(SCENE_ROAD_PAD_DECIDE);
    }
    void choose_the_slot_under_the_cursor() override { m_run.pad_button(SCENE_ROAD_PAD_DECIDE); }
    void move_to_yes() override { m_run.pad_step(-SCENE_ROAD_FULL_THROW, 0); }
    void queue_decide() override { m_run.queue_pad_button(SCENE_ROAD_PAD_DECIDE); }
    void choose(const MenuSpot& spot) override
    {
        for (int step = 0; step < std::abs(spot.steps_x); ++step)
            m_run.pad_step(spot.steps_x > 0 ? SCENE_ROAD_FULL_THROW : -SCENE_ROAD_FULL_THROW, 0);
        for (int step = 0; step < std::abs(spot.steps_y); ++step)
            m_run.pad_step(0, spot.steps_y > 0 ? SCENE_ROAD_FULL_THROW : -SCENE_ROAD_FULL_THROW);
        m_run.pad_button(SCENE_ROAD_PAD_DECIDE);
    }
    void cancel() override { m_run.pad_button(SCENE_ROAD_PAD_CANCEL); }
    void lower_the_slider() override { m_run.hold_stick(-SCENE_ROAD_FULL_THROW, 0, k_slider_ticks); }

private:
    DemoMenus& m_run;
};

TEST_F(DemoMenus, TheKeyboardSavesAtTheSavePointAndLoadsFromTheCampMenu)
{
    KeyboardHands hands(*this);
    save_then_load(hands);
}

// Loading without leaving the point after saving, while the room's save-point script still waits
// for the hero to step off.
TEST_F(DemoMenus, TheKeyboardLoadsFromTheCampMenuOnTheSavePoint)
{
    KeyboardHands hands(*this);
    save_then_load(hands, AfterSaving::stay);
}

TEST_F(DemoMenus, TheMouseSavesAtTheSavePointAndLoadsFromTheCampMenu)
{
    MouseHands hands(*this);
    save_then_load(hands);
}

TEST_F(DemoMenus, APadSavesAtTheSavePointAndLoadsFromTheCampMenu)
{
    ASSERT_NO_FATAL_FAILURE(attach_pad());
    PadHands hands(*this);
    save_then_load(hands);
}

// With music playing, so that the music slider has a master volume to set.
class DemoCampRoad : public DemoMenus {
protected:
    DemoCampRoad() : DemoMenus(game_ini_with_sound(true, false)) {}
};

TEST_F(DemoCampRoad, TheKeyboardTakesIt)
{
    KeyboardHands hands(*this);
    camp_road(hands);
}

TEST_F(DemoCampRoad, APadTakesIt)
{
    ASSERT_NO_FATAL_FAILURE(attach_pad());
    PadHands hands(*this);
    camp_road(hands);
}

TEST_F(DemoCampRoad, TheMouseTakesIt)
{
    MouseHands hands(*this);
    camp_road(hands);
}

// The title's "Options" opens the list on its own page, which cancel closes.
TEST_F(DemoMenus, TheTitlesOptionsOpenTheListAndCancelClosesIt)
{
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
    ASSERT_NO_FATAL_FAILURE(choose_title_row("Options"));
    settle();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->mode, MAIN2_MODE_TITLE_OPTIONS);
    EXPECT_EQ(menu()->page, 17);
    key(DIK_X);
    EXPECT_EQ(menu(), nullptr);
}

// From the title, "Load Game" opens the slot list over the title, which builds no menu until
// cancel has closed the list; chosen again, the first slot (seeded as the demo's player gets it)
// loads after its question, which starts on "yes", and the game enters the slot's scene.
TEST_F(DemoMenus, TheTitlesLoadGameLoadsTheSeededSlot)
{
    const SaveSlotDescription seeded{.level = 12, .hp = 96.0f, .max_hp = 120.0f, .gold = 4500, .scene_id = 9};
    write_bytes(m_game.user().user_folder() / "kro_00.nacci",
                save_slot_bytes(save_play_state_image(seeded), {.location = "Forest Road"}));
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
    g_save_file_no = 0;

    ASSERT_NO_FATAL_FAILURE(choose_title_row("Load Game"));
    settle();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->mode, MAIN2_MODE_TITLE_LOAD);
    EXPECT_EQ(menu()->page, 8);
    EXPECT_EQ(g_pool_wnddialog.count, 0) << "no title menu over the list";
    key(DIK_X);
    EXPECT_EQ(menu(), nullptr) << "cancel closes the list";

    ASSERT_NO_FATAL_FAILURE(choose_title_row("Load Game"));
    settle();
    key(k_key_z);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->page, 9) << "the title's load question";
    key(k_key_z);
    ASSERT_TRUE(run_until_scene(9, 300));
    EXPECT_EQ(g_play_state.status.level, 12);
    EXPECT_EQ(g_play_state.status.gold, 4500);
    EXPECT_EQ(menu(), nullptr);
}

// Each room's save point names the slot after its own room: the first room's save goes into slot
// 1, the second room's, whose list opens on that slot, into slot 2.
TEST_F(DemoMenus, EachRoomsSavePointNamesTheSlotAfterItsRoom)
{
    KeyboardHands hands(*this);
    ASSERT_NO_FATAL_FAILURE(enter_free_map());
    g_save_file_no = 0;
    ASSERT_NO_FATAL_FAILURE(save_at_the_save_point(hands));
    play_flag(DEMO_NEXT_MAP_FLAG) = 1;
    ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 300));
    ASSERT_TRUE(walks_free());
    ASSERT_NO_FATAL_FAILURE(save_at_the_save_point(hands));

    SaveSummary summary;
    ASSERT_EQ(save_read_header("kro_01.nacci", summary), 1);
    EXPECT_STREQ(summary.location, "Forest Road");
    ASSERT_EQ(save_read_header("kro_02.nacci", summary), 1);
    EXPECT_STREQ(summary.location, "Starting Room");
}

} // namespace
