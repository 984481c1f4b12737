#include "menu_fixture.h"

#include "core/sys.h"

#include "game/g_fade.h"
#include "game/g_game.h"
#include "game/g_scene.h"
#include "lowlv/audio/audio_mgr.h"
#include "lowlv/audio/audio_params.h"
#include "lowlv/d3d/d3d_core.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr std::int32_t k_effects_page = 13;

// The options list of the camp menu, with the switches and the volumes as the test sets them.
class MenuOptions : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        m_saved = {g_pad_analog, g_dash_control, g_atk_btn_magic, g_always_dash_ok};
        m_saved_gamma = g_device_settings.settings.gamma;
        g_pad_analog = g_atk_btn_magic = 0;
        g_dash_control = g_always_dash_ok = 1;
    }
    void TearDown() override
    {
        g_pad_analog = m_saved[0];
        g_dash_control = m_saved[1];
        g_atk_btn_magic = m_saved[2];
        g_always_dash_ok = m_saved[3];
        g_input_pad_analog = 0;
        g_device_settings.settings.gamma = m_saved_gamma;
        MenuTest::TearDown();
    }
    GoWndMain2& open_options()
    {
        GoWndMain2& window = open_on_command(MENU_CMD_OPTIONS);
        EXPECT_EQ(window.page, 11);
        sounds();
        return window;
    }
    // The list's row, chosen by steps from the top.
    void choose_row(std::int32_t row)
    {
        for (std::int32_t i = 0; i < row; ++i)
            step_y(1);
        press(INPUT_DECIDE);
    }
    void hold_direction(std::uint32_t direction, std::uint32_t held = 0)
    {
        InputRecord record{};
        record.direction = direction;
        record.held = held;
        tick(record);
    }

    std::array<std::uint8_t, 4> m_saved{};
    float m_saved_gamma = 1.0f;
};

// The brightness slider's line: 0.5 at 0, 1.0 at 512, 2.0 at 1024, and back from the setting,
// held at 0.5 below and at 1024 above 2.
TEST_F(MenuOptions, TheBrightnessSliderMapsToGamma)
{
    const struct {
        std::int32_t value;
        float gamma;
    } to_gamma[] = {{0, 0.5f}, {256, 0.75f}, {512, 1.0f}, {768, 1.5f}, {1024, 2.0f}};
    for (const auto& c : to_gamma)
        EXPECT_FLOAT_EQ(menu_options_gamma(c.value), c.gamma) << c.value;
    const struct {
        float gamma;
        std::int32_t value;
    } from_gamma[] = {{0.3f, 0}, {1.0f, 512}, {1.5f, 768}, {2.5f, 1024}};
    for (const auto& c : from_gamma)
        EXPECT_EQ(menu_options_slider_value(c.gamma), c.value) << c.gamma;
}

// Holding right raises the effect volume by 8 a tick up to 1024, applied at once; the mouse's
// direction held holds it still; cancel goes back to the list.
TEST_F(MenuOptions, HoldingADirectionMovesTheSliderAndAppliesIt)
{
    GoWndMain2& window = open_options();
    choose_row(1);
    EXPECT_EQ(window.page, k_effects_page);
    settle();
    const std::int32_t start = menu_options_slider(k_effects_page);
    hold_direction(INPUT_DIR_RIGHT);
    EXPECT_EQ(menu_options_slider(k_effects_page), std::min(start + 8, 1024));
    EXPECT_EQ(audio_effect_volume(), menu_options_slider(k_effects_page));
    hold_direction(INPUT_DIR_RIGHT, INPUT_MOUSE_DIR);
    EXPECT_EQ(menu_options_slider(k_effects_page), std::min(start + 8, 1024));
    for (int i = 0; i < 140; ++i)
        hold_direction(INPUT_DIR_RIGHT);
    EXPECT_EQ(menu_options_slider(k_effects_page), 1024);
    EXPECT_EQ(audio_effect_volume(), 1024);
    press(INPUT_CANCEL);
    EXPECT_EQ(window.page, 11);
    settle();
}

// With the music streams the music slider sets the master volume as it moves.
TEST_F(MenuOptions, TheMusicSliderSetsTheMasterVolume)
{
    ASSERT_NE(audio_stream(0), nullptr) << "the menu fixture runs with music streams";
    open_options();
    choose_row(0);
    settle();
    const std::int32_t start = menu_options_slider(12);
    hold_direction(start > 0 ? INPUT_DIR_LEFT : INPUT_DIR_RIGHT);
    EXPECT_NE(menu_options_slider(12), start);
    EXPECT_EQ(audio_bgm_volume(), menu_options_slider(12));
}

// The mouse takes the knob and drags it: the value follows the pointer along the 118 texels of
// track, clamped at both ends, and applies at once; once the button is up the knob stays.
TEST_F(MenuOptions, DraggingTheKnobSetsTheValue)
{
    audio_set_effect_volume(512);
    open_options();
    choose_row(1);
    settle();
    constexpr std::int32_t k_track_x = 240, k_row_y = 94, k_knob_x = k_track_x + 59; // 512 x 118 / 1024
    const auto pointer = [](std::int32_t x, std::uint32_t held, std::uint32_t pressed) {
        InputRecord record{};
        record.cursor_x = x + MENU_POINTER_OFFSET;
        record.cursor_y = k_row_y + 16 + MENU_POINTER_OFFSET;
        record.held = held;
        record.pressed = pressed;
        g_pointer_moved = g_pointer_in_use = 1;
        return record;
    };
    tick(pointer(k_knob_x + 5, INPUT_CLICK, INPUT_CLICK)); // 5 into the knob
    const struct {
        std::int32_t x;
        std::int32_t value;
    } drags[] = {{k_knob_x + 5 - 30, (59 - 30) * 1024 / 118},
                 {k_knob_x + 5 + 20, (59 + 20) * 1024 / 118},
                 {k_track_x - 80, 0},
                 {k_track_x + 300, 1024}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.x);
        tick(pointer(drag.x, INPUT_CLICK, 0));
        EXPECT_EQ(menu_options_slider(k_effects_page), drag.value);
        EXPECT_EQ(audio_effect_volume(), drag.value);
    }
    tick(pointer(k_track_x + 300, 0, 0));
    tick(pointer(k_track_x, 0, 0));
    EXPECT_EQ(menu_options_slider(k_effects_page), 1024) << "released";
}

// Each switch row flips its setting and its lamp; the dash switches forget the carried dash. The
// defaults row puts every switch and slider back.
TEST_F(MenuOptions, TheSwitchesFlipWithTheirLampsAndTheDefaultsRestore)
{
    open_options();
    const struct {
        std::int32_t row;
        std::uint8_t* setting;
        std::uint8_t after;
    } cases[] = {
        {3, &g_pad_analog, 1}, {4, &g_dash_control, 0}, {5, &g_atk_btn_magic, 1}, {6, &g_always_dash_ok, 0}};
    std::int32_t row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        g_play_state.dash_carried = 1;
        for (; row < c.row; ++row)
            step_y(1);
        press(INPUT_DECIDE);
        EXPECT_EQ(*c.setting, c.after);
        EXPECT_EQ(menu_options_lamp_on(c.row), c.after != 0);
        if (c.setting == &g_dash_control || c.setting == &g_always_dash_ok) {
            EXPECT_EQ(g_play_state.dash_carried, 0);
        }
    }
    EXPECT_EQ(g_input_pad_analog, 1);
    g_device_settings.settings.gamma = 1.7f;
    step_y(1);
    press(INPUT_DECIDE);
    EXPECT_EQ(std::vector<std::uint8_t>(
                  {g_pad_analog, g_input_pad_analog, g_dash_control, g_atk_btn_magic, g_always_dash_ok}),
              std::vector<std::uint8_t>({0, 0, 1, 0, 0}));
    for (std::int32_t page : {12, 13, 14})
        EXPECT_EQ(menu_options_slider(page), 512) << page;
    EXPECT_FLOAT_EQ(g_device_settings.settings.gamma, 1.0f);
    EXPECT_EQ(audio_effect_volume(), 512);
    EXPECT_TRUE(menu_options_lamp_on(4));
    EXPECT_FALSE(menu_options_lamp_on(3));
}

// Both boxes open on "no"; "no" returns to the list; "yes" on the return to the title fades the
// music out and the screen to the title scene, closing the menu.
TEST_F(MenuOptions, TheBoxesOpenOnNoAndYesReturnsToTheTitle)
{
    GoWndMain2& window = open_options();
    for (std::int32_t page : {15, 16})
        EXPECT_EQ(menu_options_box_cursor(page), 1) << page;
    choose_row(8);
    EXPECT_EQ(window.page, 15);
    settle();
    press(INPUT_DECIDE);
    EXPECT_EQ(window.page, 11);
    settle();
    press(INPUT_DECIDE);
    settle();
    EXPECT_EQ(menu_options_box_cursor(15), 1);
    step_x(1);
    g_fade.pending_scene = 0;
    g_bgm_playing = 1;
    const std::size_t posted = posted_commands().size();
    press(INPUT_DECIDE);
    EXPECT_EQ(g_fade.pending_scene, g_title_scene);
    EXPECT_EQ(g_fade.target, 1.0f);
    EXPECT_EQ(g_bgm_playing, 0);
    const std::vector<AudioCommand> commands = posted_commands();
    EXPECT_TRUE(std::any_of(commands.begin() + static_cast<std::ptrdiff_t>(posted), commands.end(),
                            [](const AudioCommand& command) {
                                return command.type == AUDIO_CMD_STREAM_FADE && command.param2 == 3000;
                            }))
        << "the music fades out over three seconds";
    tick_and_sweep();
    EXPECT_EQ(menu(), nullptr);
}

// "Yes" on the exit posts WM_CLOSE to the game's window and closes the menu.
TEST_F(MenuOptions, YesOnTheExitPostsCloseToTheWindow)
{
    const HWND window = test_window_create("MenuOptionsExit", DefWindowProcA, 64, 64);
    ASSERT_NE(window, nullptr);
    const HWND saved = g_window_origin.window;
    g_window_origin.window = window;
    GoWndMain2& options = open_options();
    choose_row(9);
    EXPECT_EQ(options.page, 16);
    settle();
    step_x(1);
    press(INPUT_DECIDE);
    MSG message{};
    EXPECT_TRUE(PeekMessageA(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    tick_and_sweep();
    EXPECT_EQ(menu(), nullptr);
    g_window_origin.window = saved;
    DestroyWindow(window);
    UnregisterClassA("MenuOptionsExit", GetModuleHandleA(nullptr));
}

// Cancel on the title's options closes the menu; on the camp menu's it returns to the bar.
TEST_F(MenuOptions, CancelClosesFromTheTitleAndReturnsInTheCampMenu)
{
    GoWndMain2& camp = open_options();
    press(INPUT_CANCEL);
    EXPECT_EQ(camp.page, 0);
    obj_destroy_all();
    GoWndMain2& title = open(MAIN2_MODE_TITLE_OPTIONS);
    settle();
    EXPECT_EQ(title.page, 17);
    press(INPUT_CANCEL);
    tick_and_sweep();
    EXPECT_EQ(menu(), nullptr);
}

} // namespace
