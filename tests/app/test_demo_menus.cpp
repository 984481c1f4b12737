// The demo played through its menus with the platform's devices: the save point's save screen
// writes a slot, and the camp menu's "Load" brings it back; by the keyboard, the mouse and a pad.
#include "app/app_window.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "game/g_settings.h"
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
#include "platform/impl/window_seams.h"

#include "lib/save_writer.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float k_above_the_pad = 1.0f; // a placement looks down from here for the ground
constexpr std::int32_t k_saved_level = 23;
constexpr std::int32_t k_later_level = 5;
constexpr LONG k_full_throw = 1024;
constexpr int k_pad_decide = 0, k_pad_cancel = 1, k_pad_menu = 9; // the default assignments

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
};

class DemoMenus : public SceneRoadPass {
public:
    void wheel(float notches)
    {
        seam_host_mouse_wheel(g_hwnd, notches);
        run_pass(k_tick); // the pass takes the window's messages
        settle();
    }
    // A pad there from the start, as the game finds one at start-up.
    void attach_pad()
    {
        m_pad = dinput_seam_attach_pad({});
        input_create_devices(INPUT_DEVICE_GAME_CONTROLLER, g_hwnd, {DISCL_FOREGROUND, g_input_force_table});
        ASSERT_NE(g_input_controller, nullptr);
        ASSERT_EQ(g_input_game_pad, 1);
        queue_pad(0, 0, -1);
    }
    void queue_pad(LONG x, LONG y, int button) const
    {
        DIJOYSTATE state{};
        state.lX = x;
        state.lY = y;
        for (DWORD& pov : state.rgdwPOV)
            pov = 0xFFFFFFFF;
        if (button >= 0) state.rgbButtons[button] = 0x80;
        dinput_seam_queue_pad(m_pad, state);
    }
    void queue_pad_button(int button) const
    {
        queue_pad(0, 0, button);
        queue_pad(0, 0, -1);
    }
    void pad_button(int button)
    {
        queue_pad_button(button);
        settle();
    }
    void pad_step(LONG x, LONG y)
    {
        queue_pad(x, y, -1);
        queue_pad(0, 0, -1);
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
        for (int frame = 0; frame < 60 && g_play_state.game_flags[GF_ON_SAVE_POINT] == 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(g_play_state.game_flags[GF_ON_SAVE_POINT], 1);
    }
    void step_off_save_point()
    {
        actor_set_position(m_save_point + D3DXVECTOR3(3.0f, 0.0f, 0.0f), *g_player, 0.0f);
        for (int frame = 0; frame < 60 && g_play_state.game_flags[GF_ON_SAVE_POINT] != 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(g_play_state.game_flags[GF_ON_SAVE_POINT], 0);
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
        if (after == AfterSaving::step_off) ASSERT_NO_FATAL_FAILURE(step_off_save_point());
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
        EXPECT_EQ(g_play_state.game_flags[GF_ON_SAVE_POINT], 1) << "the loaded room's point counts the visit";
        hands.decide_on_the_save_point();
        ASSERT_NE(menu(), nullptr) << "a new press on the point";
        EXPECT_EQ(menu()->mode, MAIN2_MODE_SAVE);
    }

    D3DXVECTOR3 m_save_point{};
    int m_pad = -1;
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

private:
    static constexpr std::int32_t k_wheel_row1_y = 166, k_wheel_row2_y = 210; // 44 row + 122
    DemoMenus& m_run;
};

// Steps of the stick, its decide, cancel and menu buttons.
class PadHands : public Hands {
public:
    explicit PadHands(DemoMenus& run) : m_run(run) {}
    void decide_on_the_save_point() override { m_run.pad_button(k_pad_decide); }
    void save_in_the_second_slot() override
    {
        m_run.pad_step(0, k_full_throw);
        m_run.pad_button(k_pad_decide);
    }
    void leave_the_save_screen() override { m_run.pad_button(k_pad_cancel); }
    void open_the_camp_menu() override { m_run.pad_button(k_pad_menu); }
    void choose_load() override
    {
        m_run.pad_step(k_full_throw, 0);
        m_run.pad_step(k_full_throw, 0);
        m_run.pad_button(k_pad_decide);
    }
    void choose_the_slot_under_the_cursor() override { m_run.pad_button(k_pad_decide); }
    void move_to_yes() override { m_run.pad_step(-k_full_throw, 0); }
    void queue_decide() override { m_run.queue_pad_button(k_pad_decide); }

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

} // namespace
