/*
 * Drives input_poll with scripted keyboard, mouse and pad states and checks the record it builds.
 * That record holds direction bits, heading, magnitude and stored stick, held and freshly pressed
 * action bits, menu-cursor steps, double clicks, cursor position and wheel. InputPollTest attaches
 * a pad and creates all three devices before each test, so every poll reads keys, mouse and pad.
 * Pressed bits, direction order and step counts depend on the poll before. Most cases therefore
 * begin with an empty poll so nothing held by the previous case carries over. The dead-zone and
 * polar helpers and the settings step are tested directly at the end.
 */
#include "input_fixture.h"
#include "lowlv/d3d/d3d_settings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

class InputPollTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        attach_pad();
        create_devices();
    }

    // A window whose client area has this size, made the mouse's screen.
    HWND screen_of_size(int width, int height)
    {
        // Windows are cached by width so each size is made once, and width 640 reuses the
        // fixture's window.
        HWND& window = m_screens[width];
        if (!window) {
            constexpr DWORD k_style = 0x10CB0000;
            RECT rect{0, 0, width, height};
            // AdjustWindowRect grows the wanted client size into the outer size that create takes.
            AdjustWindowRect(&rect, k_style & ~WS_VISIBLE, FALSE);
            window = width == 640 ? m_window
                                  : create(k_style, 40, 30, rect.right - rect.left, rect.bottom - rect.top);
            drain();
        }
        // Every call, cached or not, makes this window the mouse's screen again.
        use_screen(window, width, height);
        return window;
    }

    std::map<int, HWND> m_screens;
};

// Equal as headings: pi and -pi are one direction.
::testing::AssertionResult same_heading(float actual, float expected)
{
    // std::remainder folds the difference into [-π, π], so π against -π leaves about 0 and passes.
    float difference = std::remainder(actual - expected, 2 * k_pi);
    if (std::fabs(difference) < 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not the heading " << expected;
}

} // namespace

TEST_F(InputPollTest, LaterPressedOfTwoOppositeDirectionsWins)
{
    struct Step {
        std::vector<BYTE> keys;
        std::uint32_t direction;
    };
    // Direction is a bit set, up 8, down 1, left 2, right 4, so a diagonal is a sum such as
    // up-left 10. Of opposite directions the later pressed wins, and pressed in one poll, up beats
    // down and left beats right. In the last sequence Numpad3 and Numpad9 come together, but up
    // was already held from Numpad7 while down is new, so down wins: down plus right is 5.
    const std::vector<std::vector<Step>> sequences = {
        {{{DIK_UP}, 8}, {{DIK_UP, DIK_DOWN}, 1}, {{DIK_UP}, 8}},
        {{{DIK_UP, DIK_DOWN}, 8}},
        {{{DIK_DOWN}, 1}, {{DIK_DOWN, DIK_UP}, 8}, {{DIK_DOWN}, 1}},
        {{{DIK_LEFT}, 2}, {{DIK_LEFT, DIK_RIGHT}, 4}, {{DIK_RIGHT}, 4}, {{DIK_LEFT, DIK_RIGHT}, 2}},
        {{{DIK_LEFT, DIK_RIGHT}, 2}},
        {{{DIK_NUMPAD8, DIK_NUMPAD2}, 8}, {{DIK_NUMPAD2}, 1}},
        {{{DIK_NUMPAD7}, 10}, {{DIK_NUMPAD7, DIK_RIGHT}, 12}, {{DIK_NUMPAD3, DIK_NUMPAD9}, 5}},
    };
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        // The empty poll clears what the previous sequence held.
        poll();
        for (std::size_t i = 0; i < sequences[s].size(); ++i) {
            const Step& step = sequences[s][i];
            const InputRecord& record = poll(PollInput().keys(step.keys));
            EXPECT_EQ(record.direction, step.direction) << "sequence " << s << " step " << i;
            EXPECT_EQ(record.magnitude, 1.0f);
        }
    }
}

TEST_F(InputPollTest, DigitalDirectionsGiveTheirHeading)
{
    // Headings follow atan2 with up positive: right 0, up π/2, down −π/2, and the diagonals
    // between them.
    const struct {
        std::vector<BYTE> keys;
        float angle;
    } cases[] = {
        {{DIK_RIGHT}, 0},
        {{DIK_UP}, k_pi / 2},
        {{DIK_LEFT}, k_pi},
        {{DIK_DOWN}, -k_pi / 2},
        {{DIK_NUMPAD9}, k_pi / 4},
        {{DIK_NUMPAD7}, 3 * k_pi / 4},
        {{DIK_NUMPAD1}, -3 * k_pi / 4},
        {{DIK_NUMPAD3}, -k_pi / 4},
    };
    for (const auto& c : cases) {
        poll();
        EXPECT_TRUE(same_heading(poll(PollInput().keys(c.keys)).angle, c.angle)) << int(c.keys[0]);
    }
    // With nothing pressed, direction, angle and magnitude all return to zero.
    const InputRecord& idle = poll();
    EXPECT_EQ(idle.direction, 0u);
    EXPECT_EQ(idle.angle, 0.0f);
    EXPECT_EQ(idle.magnitude, 0.0f);
}

TEST_F(InputPollTest, HeldDirectionStepsAtPolls1_28_33AndEvery5)
{
    std::vector<int> steps;
    // Holding Right steps once at the first poll, again 27 polls later at 28, then every 5 polls:
    // 33, 38, 43.
    for (int count = 1; count <= 45; ++count) {
        const InputRecord& record = poll(PollInput().keys({DIK_RIGHT}));
        EXPECT_EQ(record.step_y, 0);
        if (record.step_x != 0) {
            EXPECT_EQ(record.step_x, 1);
            steps.push_back(count);
        }
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 28, 33, 38, 43}));
    EXPECT_EQ(poll().step_x, 0);
    // The empty poll ended the run, so Numpad7 steps at once on both axes, left and up.
    const InputRecord& again = poll(PollInput().keys({DIK_NUMPAD7}));
    EXPECT_EQ(again.step_x, -1) << "releasing restarts the count";
    EXPECT_EQ(again.step_y, -1);
    EXPECT_EQ(poll(PollInput().keys({DIK_NUMPAD2})).step_y, 0) << "the direction is still held";
    // After an empty poll, Numpad2 starts a new run and steps down at once.
    poll();
    EXPECT_EQ(poll(PollInput().keys({DIK_NUMPAD2})).step_y, 1);
}

TEST_F(InputPollTest, StickHasACircularDeadZoneAndEightOctants)
{
    const struct {
        LONG x, y;
        std::uint32_t direction;
        float angle, magnitude;
        LONG stored_x, stored_y;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {200, 200, 0, 0, 0, 0, 0},
        {357, 0, 0, 0, 0, 0, 0},
        {358, 0, 4, 0, 0, 358, 0},             // on the circle: kept, nothing beyond the axis zone
        {300, 300, 5, -k_pi / 4, 0, 300, 300}, // outside the circle, inside both axis zones
        {1024, 0, 4, 0, 1.0f, 1024, 0},
        {0, -1024, 8, k_pi / 2, 1.0f, 0, -1024},
        {-1024, 0, 2, k_pi, 1.0f, -1024, 0},
        {0, 1024, 1, -k_pi / 2, 1.0f, 0, 1024},
        {1024, 1024, 5, -k_pi / 4, std::numbers::sqrt2_v<float>, 1024, 1024},
        {724, -724, 12, k_pi / 4, 0.54949f, 724, -724},
        {-724, 724, 3, -3 * k_pi / 4, 0.54949f, -724, 724},
    };
    // With the fixture's settings the circle's radius is 358 units, so 357 and (200, 200), radius
    // 283, are dropped and stored as zero. (300, 300), radius 424, passes the circle. Full
    // deflection gives 1, as (1024 − 358) / 666 = 1, and (1024, 1024) gives √2. Negative y is up:
    // (0, −1024) is direction 8 at π/2.
    for (const auto& c : cases) {
        std::string what = std::to_string(c.x) + "," + std::to_string(c.y);
        // An empty poll first, so each reading stands alone.
        poll();
        const InputRecord& record = poll(PollInput().stick(c.x, c.y));
        EXPECT_EQ(record.direction, c.direction) << what;
        EXPECT_TRUE(same_heading(record.angle, c.angle)) << what;
        EXPECT_NEAR(record.magnitude, c.magnitude, 1e-4f) << what;
        EXPECT_EQ(record.stick_x, c.stored_x) << what;
        EXPECT_EQ(record.stick_y, c.stored_y) << what;
    }
}

TEST_F(InputPollTest, DigitisedStickMovesLikeAnEightWayPad)
{
    // Setting g_input_pad_analog to 1 makes any reading past the dead zone give full magnitude and
    // its octant's heading, so (−1000, −20) reads as plain left at π.
    g_input_pad_analog = 1;
    const struct {
        LONG x, y;
        std::uint32_t direction;
        float angle;
    } cases[] = {
        {724, -724, 12, k_pi / 4},
        {300, 300, 5, -k_pi / 4},
        {1024, 0, 4, 0},
        {-1000, -20, 2, k_pi},
    };
    for (const auto& c : cases) {
        poll();
        const InputRecord& record = poll(PollInput().stick(c.x, c.y));
        EXPECT_EQ(record.direction, c.direction) << c.x << "," << c.y;
        EXPECT_TRUE(same_heading(record.angle, c.angle)) << c.x << "," << c.y;
        EXPECT_EQ(record.magnitude, 1.0f) << c.x << "," << c.y;
    }
}

TEST_F(InputPollTest, DigitalDirectionBeatsTheStickWhichIsStillStored)
{
    // The key decides direction, angle and magnitude, while the stick's up reading is still
    // stored.
    const InputRecord& record = poll(PollInput().keys({DIK_RIGHT}).stick(0, -1024));
    EXPECT_EQ(record.direction, 4u);
    EXPECT_EQ(record.angle, 0.0f);
    EXPECT_EQ(record.magnitude, 1.0f);
    EXPECT_EQ(record.stick_x, 0);
    EXPECT_EQ(record.stick_y, -1024);
}

TEST_F(InputPollTest, GamePadOffIgnoresStickAndButtons)
{
    // With the game pad off the stick is neither used nor stored, and pad buttons 0 and 1 set
    // nothing.
    g_input_game_pad = 0;
    const InputRecord& record = poll(PollInput().stick(1024, 0).pad({0, 1}));
    EXPECT_EQ(record.direction, 0u);
    EXPECT_EQ(record.stick_x, 0);
    EXPECT_EQ(record.held, 0u);
}

// A pad whose d-pad is a hat moves as the arrow keys do: each eighth of the turn (and a reading
// just off it) is its direction at full magnitude, and it steps a menu's cursor; centred, a low
// word of 0xFFFF or a reading past the full turn is no direction.
TEST_F(InputPollTest, TheHatIsADigitalDirection)
{
    // Readings are DirectInput's hundredths of a degree clockwise from up: 9000 is right, 13500
    // down-right (5). 8000 is nearer 9000 than 4500 and reads as right, and 35999 reads as up.
    const struct {
        DWORD pov;
        std::uint32_t direction;
        std::int32_t step_x, step_y;
    } cases[] = {
        {0, 8, 0, -1},     {4500, 12, 1, -1}, {9000, 4, 1, 0},       {13500, 5, 1, 1},
        {18000, 1, 0, 1},  {22500, 3, -1, 1}, {27000, 2, -1, 0},     {31500, 10, -1, -1},
        {35999, 8, 0, -1}, {8000, 4, 1, 0},   {0xFFFFFFFF, 0, 0, 0}, {0x0000FFFF, 0, 0, 0},
        {36000, 0, 0, 0},  {90000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        poll();
        const InputRecord& record = poll(PollInput().hat(c.pov));
        EXPECT_EQ(record.direction, c.direction) << c.pov;
        EXPECT_EQ(record.magnitude, c.direction ? 1.0f : 0.0f) << c.pov;
        EXPECT_EQ(record.step_x, c.step_x) << c.pov;
        EXPECT_EQ(record.step_y, c.step_y) << c.pov;
    }
    // The hat's headings match the keys': right 0, up π/2.
    const InputRecord& right = poll(PollInput().hat(9000));
    EXPECT_TRUE(same_heading(right.angle, 0.0f));
    EXPECT_TRUE(same_heading(poll(PollInput().hat(0)).angle, k_pi / 2));
}

// The hat is the pad's: off with the game pad setting; with it on it joins the keys' directions,
// and of the hat's up and the Down key the later pressed wins.
TEST_F(InputPollTest, TheHatFollowsTheGamePadSettingAndJoinsTheKeys)
{
    g_input_game_pad = 0;
    EXPECT_EQ(poll(PollInput().hat(9000)).direction, 0u);
    g_input_game_pad = 1;
    poll();
    // Hat right with Up joins to 12; hat up held, then Down pressed beside it, gives 1.
    EXPECT_EQ(poll(PollInput().hat(9000).keys({DIK_UP})).direction, 12u);
    poll();
    EXPECT_EQ(poll(PollInput().hat(0)).direction, 8u);
    EXPECT_EQ(poll(PollInput().hat(0).keys({DIK_DOWN})).direction, 1u);
}

TEST_F(InputPollTest, ButtonGroupsSetActionBitsWithDecideCancelAndClick)
{
    const struct Case {
        const char* what;
        std::uint8_t ok_cancel;
        KeySlot slot; // KEY_SLOT_COUNT: defaults only
        std::int32_t code;
        PollInput input;
        std::uint32_t held;
    } cases[] = {
        {"Z", 1, KEY_SLOT_COUNT, 0, PollInput().keys({DIK_Z}), INPUT_ACTION | INPUT_DECIDE},
        {"X", 1, KEY_SLOT_COUNT, 0, PollInput().keys({DIK_X}), INPUT_JUMP | INPUT_CANCEL},
        {"C", 1, KEY_SLOT_COUNT, 0, PollInput().keys({DIK_C}), INPUT_SHOT},
        {"Space", 1, KEY_SLOT_COUNT, 0, PollInput().keys({DIK_SPACE}), INPUT_MENU},
        {"Esc", 1, KEY_SLOT_COUNT, 0, PollInput().keys({DIK_ESCAPE}), INPUT_MENU},
        {"3", 1, KEY_SLOT_COUNT, 0, PollInput().keys({DIK_3}), INPUT_SWORD2},
        {"pad button 1", 1, KEY_SLOT_COUNT, 0, PollInput().pad({0}), INPUT_ACTION | INPUT_DECIDE},
        {"pad button 2", 1, KEY_SLOT_COUNT, 0, PollInput().pad({1}), INPUT_JUMP | INPUT_CANCEL},
        {"pad button 10", 1, KEY_SLOT_COUNT, 0, PollInput().pad({9}), INPUT_MENU},
        {"left, always ok/cancel", 1, KEY_SLOT_COUNT, 0, PollInput().mouse(mouse_buttons({0})),
         INPUT_CLICK | INPUT_MOUSE_DIR},
        {"right, always ok/cancel", 1, KEY_SLOT_COUNT, 0, PollInput().mouse(mouse_buttons({1})),
         INPUT_JUMP | INPUT_CANCEL},
        {"middle, always ok/cancel", 1, KEY_SLOT_COUNT, 0, PollInput().mouse(mouse_buttons({2})), INPUT_USE},
        {"left", 0, KEY_SLOT_COUNT, 0, PollInput().mouse(mouse_buttons({0})), INPUT_MOUSE_DIR},
        {"right", 0, KEY_SLOT_COUNT, 0, PollInput().mouse(mouse_buttons({1})), INPUT_JUMP | INPUT_CANCEL},
        {"left on MOUSE_ACTION", 0, MOUSE_ACTION, 256, PollInput().mouse(mouse_buttons({0})),
         INPUT_ACTION | INPUT_CLICK | INPUT_MOUSE_DIR},
        {"left on MOUSE_ACTION, always ok/cancel", 1, MOUSE_ACTION, 256,
         PollInput().mouse(mouse_buttons({0})), INPUT_ACTION | INPUT_CLICK | INPUT_MOUSE_DIR},
        {"middle on KEY_ACTION, always ok/cancel", 1, KEY_ACTION, 258, PollInput().mouse(mouse_buttons({2})),
         INPUT_ACTION | INPUT_USE},
        {"middle on KEY_ACTION", 0, KEY_ACTION, 258, PollInput().mouse(mouse_buttons({2})),
         INPUT_ACTION | INPUT_CLICK | INPUT_USE},
        {"Z on PAD_JUMP", 1, PAD_JUMP, DIK_Z, PollInput().keys({DIK_Z}),
         INPUT_ACTION | INPUT_DECIDE | INPUT_JUMP | INPUT_CANCEL},
    };
    // Each case applies its settings and polls empty first, and the double-click count is pushed
    // far back so a left click never gains INPUT_DOUBLE_CLICK. The table shows a mouse-sourced
    // action getting no DECIDE, and the middle button on KEY_ACTION getting CLICK only with the
    // ok/cancel setting off.
    for (const Case& c : cases) {
        InputSettings settings{};
        settings.mouse_buttons_ok_cancel = c.ok_cancel;
        // KEY_SLOT_COUNT keeps the default assignments; otherwise one slot takes the case's code,
        // 256 being the left mouse button and 258 the middle, as the case names show.
        if (c.slot != KEY_SLOT_COUNT) settings.keys.codes[c.slot] = c.code;
        input_apply_settings(settings);
        g_input_double_click_count = INT32_MAX;
        poll();
        const InputRecord& record = poll(c.input);
        EXPECT_EQ(record.held, c.held) << c.what;
        // After the empty poll every held bit is fresh, so pressed must equal held.
        EXPECT_EQ(record.pressed, c.held) << c.what;
    }
}

TEST_F(InputPollTest, PressedHoldsOnlyWhatWentDownSinceThePreviousPoll)
{
    EXPECT_EQ(poll(PollInput().keys({DIK_Z})).pressed, INPUT_ACTION | INPUT_DECIDE);
    const InputRecord& held = poll(PollInput().keys({DIK_Z}));
    EXPECT_EQ(held.held, INPUT_ACTION | INPUT_DECIDE);
    EXPECT_EQ(held.pressed, 0u);

    // Decide joins the pressed word only with a fresh press of the action bit.
    InputSettings settings{};
    settings.mouse_buttons_ok_cancel = 0;
    settings.keys.codes[MOUSE_ACTION] = 256;
    input_apply_settings(settings);
    poll();
    // The left button holds ACTION through code 256 a poll before Z comes, so in the joint poll
    // none of ACTION and DECIDE is fresh.
    poll(PollInput().mouse(mouse_buttons({0})));
    const InputRecord& both = poll(PollInput().keys({DIK_Z}).mouse(mouse_buttons({0})));
    EXPECT_EQ(both.held, INPUT_ACTION | INPUT_DECIDE | INPUT_CLICK | INPUT_MOUSE_DIR);
    EXPECT_EQ(both.pressed, 0u);
}

// The clear of a skipped frame keeps what is held: a key and a direction held through it are not
// pressed or stepped again by the next poll, while a key let go of meanwhile is released there and
// pressed anew after it.
TEST_F(InputPollTest, AKeyHeldThroughASkippedFramesClearIsNoNewPress)
{
    // Z and Down both newly pressed, and Down steps the cursor down at once.
    ASSERT_EQ(poll(PollInput().keys({DIK_Z, DIK_DOWN})).step_y, 1);
    input_reset_keeping_held();
    const InputRecord& through = poll(PollInput().keys({DIK_Z, DIK_DOWN}));
    EXPECT_EQ(through.held, INPUT_ACTION | INPUT_DECIDE);
    EXPECT_EQ(through.pressed, 0u);
    EXPECT_EQ(through.step_y, 0);

    // This time the keys are let go: the empty poll releases them, so the next press is fresh and
    // steps again.
    input_reset_keeping_held();
    EXPECT_EQ(poll().held, 0u);
    const InputRecord& again = poll(PollInput().keys({DIK_Z, DIK_DOWN}));
    EXPECT_EQ(again.pressed, INPUT_ACTION | INPUT_DECIDE);
    EXPECT_EQ(again.step_y, 1);
}

TEST_F(InputPollTest, DoubleClickCountsThePollsBetweenTwoPresses)
{
    const struct {
        int held_after; // polls the first press stays down after its own poll
        int released;   // polls with the button up before the second press
        bool double_click;
    } cases[] = {{0, 1, true}, {0, 12, true}, {0, 13, false}, {5, 7, true}, {5, 8, false}};
    for (const auto& c : cases) {
        // Twenty empty polls put any earlier click out of reach.
        for (int i = 0; i < 20; ++i)
            poll();
        const InputRecord& first = poll(PollInput().mouse(mouse_buttons({0})));
        EXPECT_EQ(first.pressed & INPUT_DOUBLE_CLICK, 0u);
        for (int i = 0; i < c.held_after; ++i)
            poll(PollInput().mouse(mouse_buttons({0})));
        for (int i = 0; i < c.released; ++i)
            poll();
        const InputRecord& second = poll(PollInput().mouse(mouse_buttons({0})));
        EXPECT_EQ((second.pressed & INPUT_DOUBLE_CLICK) != 0, c.double_click)
            << c.held_after << "+" << c.released;
        // The flag shows only in pressed, never in held, and the second press still sets
        // MOUSE_DIR.
        EXPECT_EQ(second.held & INPUT_DOUBLE_CLICK, 0u);
        EXPECT_TRUE(second.pressed & INPUT_MOUSE_DIR);
    }
}

TEST_F(InputPollTest, CursorMapsOntoTheVirtualScreenAtTwoWindowSizes)
{
    const struct {
        int width, height;
        int client_x, client_y;
        std::int32_t x, y;
    } cases[] = {
        {640, 480, 320, 0, 320, 0},      {640, 480, 320, 240, 320, 288}, {640, 480, 0, 0, -48, 0},
        {640, 480, 640, 480, 688, 576},  {640, 480, 100, 50, 67, 60},    {1280, 960, 640, 0, 320, 0},
        {1280, 960, 640, 480, 320, 288}, {1280, 960, 0, 0, -48, 0},      {1280, 960, 100, 50, 9, 30},
    };
    // The rows fit a virtual screen 736 wide centred on x = 320 and 576 tall: x = 320 + (client_x
    // − width/2)·736/width, y = client_y·576/height, truncated. At 1280×960, client (100, 50)
    // gives 320 − 540·0.575 = 9.5, stored as 9, and 50·0.6 = 30.
    for (const auto& c : cases) {
        HWND window = screen_of_size(c.width, c.height);
        seam_host_mouse_motion(window, c.client_x, c.client_y);
        drain();
        const InputRecord& record = poll();
        EXPECT_EQ(record.cursor_x, c.x) << c.width << ": " << c.client_x << "," << c.client_y;
        EXPECT_EQ(record.cursor_y, c.y) << c.width << ": " << c.client_x << "," << c.client_y;
    }
}

TEST_F(InputPollTest, SetCursorPutsTheSystemCursorAtTwoWindowSizes)
{
    const struct {
        int width, height;
        std::int32_t x, y;
        int client_x, client_y;
    } cases[] = {
        {640, 480, 320, 288, 320, 240}, {640, 480, 0, 0, 42, 0},         {640, 480, 100, 50, 129, 41},
        {640, 480, 640, 480, 598, 400}, {1280, 960, 320, 288, 640, 480}, {1280, 960, 100, 50, 258, 83},
        {1280, 960, 0, 0, 84, 0},
    };
    // input_set_cursor maps back the other way: virtual (320, 288) lands on the client centre at
    // either size, and virtual x 0 lands 42 client pixels from the left at 640 wide.
    for (const auto& c : cases) {
        HWND window = screen_of_size(c.width, c.height);
        // Deltas are set to 9 first, so the checks below show input_set_cursor zeroes them in both
        // device-state blocks and writes the cursor into both ring records.
        for (InputDeviceState& block : g_input_device_states)
            block.mouse.lX = block.mouse.lY = 9;
        input_set_cursor(c.x, c.y);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        POINT cursor{};
        ASSERT_TRUE(GetCursorPos(&cursor));
        EXPECT_EQ(cursor.x - origin.x, c.client_x) << c.width << ": " << c.x << "," << c.y;
        EXPECT_EQ(cursor.y - origin.y, c.client_y) << c.width << ": " << c.x << "," << c.y;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(g_input_ring.records[i].cursor_x, c.x);
            EXPECT_EQ(g_input_ring.records[i].cursor_y, c.y);
            EXPECT_EQ(g_input_device_states[i].mouse.lX, 0);
            EXPECT_EQ(g_input_device_states[i].mouse.lY, 0);
        }
        drain();
    }
}

TEST_F(InputPollTest, LostDevicesReadAsReleasedUntilAcquiredAgain)
{
    EXPECT_EQ(poll(PollInput().keys({DIK_Z}).pad({1})).held,
              INPUT_ACTION | INPUT_DECIDE | INPUT_JUMP | INPUT_CANCEL);

    // After losing focus, keyboard, mouse and pad all read as released: the pad's second button
    // would also give CANCEL, yet CANCEL stays clear.
    seam_host_window_event(m_window, HostWindowEvent::focus_lost);
    drain();
    const InputRecord& away = poll(PollInput().keys({DIK_Z}).mouse(mouse_buttons({1})).pad({1}));
    EXPECT_EQ(away.held & (INPUT_ACTION | INPUT_CANCEL), 0u) << "the keyboard and mouse read as zero";
    // The raw block stored for the current record is zeroed as well.
    const InputDeviceState& block = g_input_device_states[g_input_ring.current];
    for (BYTE key : block.keys)
        EXPECT_EQ(key, 0);
    EXPECT_EQ(block.mouse.rgbButtons[1], 0);

    seam_host_window_event(m_window, HostWindowEvent::focus_gained);
    drain();
    const InputRecord& back = poll(PollInput().keys({DIK_Z}).pad({1}));
    EXPECT_EQ(back.held, INPUT_ACTION | INPUT_DECIDE | INPUT_JUMP | INPUT_CANCEL);
    // The poll while away read nothing, so the keys after regaining focus are fresh presses.
    EXPECT_EQ(back.pressed, back.held);

    // Lost while the window keeps the focus: acquired again and read at once.
    dinput_seam_lose_devices();
    const InputRecord& again = poll(PollInput().keys({DIK_Z}).pad({1}));
    EXPECT_EQ(again.held, INPUT_ACTION | INPUT_DECIDE | INPUT_JUMP | INPUT_CANCEL);
    // Read in the same poll that acquired them again and held throughout, so nothing is fresh.
    EXPECT_EQ(again.pressed, 0u);
}

TEST_F(InputPollTest, WheelOfTheLastMessageIsTakenOnce)
{
    // The poll that reports the wheel takes it; the next reads 0.
    g_input_wheel = -240;
    EXPECT_EQ(poll().wheel, -240);
    EXPECT_EQ(poll().wheel, 0);
}

TEST_F(InputPollTest, SwappedButtonsExchangeLeftAndRight)
{
    g_input_swap_buttons = 1;
    // With the swap set, the left button reads as the right: JUMP | CANCEL.
    EXPECT_EQ(poll(PollInput().mouse(mouse_buttons({0}))).held, INPUT_JUMP | INPUT_CANCEL);
    input_refresh_swap_buttons();
    EXPECT_EQ(g_input_swap_buttons, 0) << "the host swaps a left-handed mouse itself";
}

TEST_F(InputPollTest, AssignmentsWithoutAKeyNameReadAsNothing)
{
    InputSettings settings{};
    // Codes 84, 300 and -7 have no key name, so applying settings stores INPUT_CODE_NONE, while
    // INPUT_CODE_NO_INPUT is kept as given.
    settings.keys.codes[KEY_ACTION] = 84;
    settings.keys.codes[KEY_JUMP] = 300;
    settings.keys.codes[KEY_SHOT] = -7;
    settings.keys.codes[KEY_USE] = INPUT_CODE_NO_INPUT;
    input_apply_settings(settings);
    EXPECT_EQ(g_input_keys.codes[KEY_ACTION], INPUT_CODE_NONE);
    EXPECT_EQ(g_input_keys.codes[KEY_JUMP], INPUT_CODE_NONE);
    EXPECT_EQ(g_input_keys.codes[KEY_SHOT], INPUT_CODE_NONE);
    EXPECT_EQ(g_input_keys.codes[KEY_USE], INPUT_CODE_NO_INPUT);

    // Codes put into the engine's table directly are checked by the poll as well.
    g_input_keys.codes[KEY_ACTION] = 100000;
    g_input_keys.codes[KEY_UP] = -5;
    g_input_keys.codes[PAD_ACTION] = 290;
    // Every key but Escape and the arrows, and all 32 pad buttons, are down. ACTION staying clear
    // shows that the bad codes, the one on PAD_ACTION included, match nothing, and that no other
    // slot gives ACTION.
    std::vector<BYTE> every_key;
    for (int code = 1; code < 256; ++code)
        if (code != DIK_ESCAPE && code != DIK_UP && code != DIK_DOWN && code != DIK_LEFT && code != DIK_RIGHT)
            every_key.push_back(BYTE(code));
    std::vector<int> every_button;
    for (int button = 0; button < 32; ++button)
        every_button.push_back(button);
    const InputRecord& record = poll(PollInput().keys(every_key).pad(every_button));
    EXPECT_EQ(record.held & INPUT_ACTION, 0u);
}

TEST_F(InputPollTest, DirectionSlotsOnButtonsReadTheButtons)
{
    InputSettings settings{};
    // Code 256 reads the left mouse button and 263 the first pad button, so these slots give up
    // and left from buttons.
    settings.keys.codes[KEY_UP] = 256;
    settings.keys.codes[KEY_LEFT] = 263;
    input_apply_settings(settings);
    DIMOUSESTATE moving{1000, 1000, 0, {}};
    EXPECT_EQ(poll(PollInput().mouse(moving)).direction, 0u) << "mouse movement presses nothing";
    EXPECT_EQ(poll(PollInput().mouse(mouse_buttons({0}))).direction, 8u);
    EXPECT_EQ(poll(PollInput().pad({0})).direction, 2u);
    // The pad-button assignment is dropped too when the game pad is off.
    g_input_game_pad = 0;
    EXPECT_EQ(poll(PollInput().pad({0})).direction, 0u);
}

TEST_F(InputPollTest, MouseDirCode259FollowsMouseButton3)
{
    InputSettings settings{};
    settings.keys.codes[MOUSE_DIR] = INPUT_CODE_NO_INPUT;
    input_apply_settings(settings);
    // Even with MOUSE_DIR set to no input, mouse button 3 (code 259) sets MOUSE_DIR.
    EXPECT_EQ(poll(PollInput().mouse(mouse_buttons({3}))).held, INPUT_MOUSE_DIR);
    settings.keys.codes[MOUSE_DIR] = 263;
    input_apply_settings(settings);
    poll();
    EXPECT_EQ(poll(PollInput().pad({0})).held & INPUT_MOUSE_DIR, 0u) << "a controller button never counts";
}

TEST_F(InputPollTest, ClearRecordKeepsCursorWheelStickAndAngle)
{
    g_input_wheel = 120;
    seam_host_mouse_motion(m_window, 320, 0);
    drain();
    poll(PollInput().keys({DIK_RIGHT, DIK_Z}).stick(0, -1024));
    // The clear keeps the cursor, wheel and stick from this poll, including the stick's up reading
    // though the key decided direction, and zeroes direction, magnitude, bits and steps.
    input_clear_record();
    const InputRecord& record = input_current_record();
    EXPECT_EQ(record.cursor_x, 320);
    EXPECT_EQ(record.wheel, 120);
    EXPECT_EQ(record.stick_y, -1024);
    EXPECT_EQ(record.angle, 0.0f);
    EXPECT_EQ(record.direction, 0u);
    EXPECT_EQ(record.magnitude, 0.0f);
    EXPECT_EQ(record.held, 0u);
    EXPECT_EQ(record.pressed, 0u);
    EXPECT_EQ(record.step_x, 0);
    EXPECT_EQ(record.step_y, 0);
}

TEST(InputDeadZone, IsClampedAndTruncatedToAxisUnits)
{
    const struct {
        float fraction;
        float units;
        float scale;
    } cases[] = {
        {0.35f, 358, 1.0f / 666}, {0.1f, 204, 1.0f / 820}, {0.2f, 204, 1.0f / 820},
        {1.0f, 1024, 1.0f},       {1.5f, 1024, 1.0f},      {NAN, 204, 1.0f / 820},
    };
    for (const auto& c : cases) {
        // Fractions are clamped to at most 1, and 0.1 and NaN give the same 204 units as 0.2. The
        // fraction is scaled by 1024 and truncated: 0.35 gives 358.4 → 358, and 0.2 gives 204.8 →
        // 204. The scale is 1/(1024 − units), as 1/666 for 358, and 1 when the units reach 1024.
        input_set_dead_zone(c.fraction);
        EXPECT_EQ(g_input_dead_zone, c.units) << c.fraction;
        EXPECT_EQ(g_input_dead_zone_sq, std::int32_t(c.units * c.units)) << c.fraction;
        EXPECT_FLOAT_EQ(g_input_dead_zone_scale, c.scale) << c.fraction;
    }
}

TEST(InputStickToPolar, GivesTheOctantOfEachHeading)
{
    const struct {
        float a, b;
        std::uint32_t direction;
    } cases[] = {
        {1, 0, 4},  {1, -1, 12}, {0, -1, 8}, {-1, -1, 10},   {-1, 0, 2},
        {-1, 1, 3}, {0, 1, 1},   {1, 1, 5},  {1, -0.41f, 4}, {1, -0.42f, 12},
    };
    // Octant borders lie 22.5° from each axis, tan 22.5° ≈ 0.414, so (1, −0.41) is still right (4)
    // and (1, −0.42) is up-right (12). With both scales 1 the magnitude is the length of (a, b),
    // though a and b arrive times 1024.
    for (const auto& c : cases) {
        float angle = 0, magnitude = 0;
        std::uint32_t direction = 0;
        input_stick_to_polar(angle, magnitude, direction, c.a * 1024, c.b * 1024, 1, 1);
        EXPECT_EQ(direction, c.direction) << c.a << "," << c.b;
        EXPECT_FLOAT_EQ(angle, std::atan2(-c.b, c.a));
        EXPECT_FLOAT_EQ(magnitude, std::hypot(c.a, c.b));
    }
}

TEST_F(InputTest, SettingsStepTakesTheBackBufferAsTheMousesScreen)
{
    RendererSettings renderer{};
    renderer.back_buffer_width = 800;
    renderer.back_buffer_height = 600;
    InputSettings settings{};
    settings.double_click_polls = 7;
    settings.dead_zone = 0.5f;
    EngineParams params{};
    params.window = m_window;
    params.windowed = 1;
    params.renderer_settings = &renderer;
    params.input_settings = &settings;
    // The origin is emptied but marked windowed, so the step takes the back-buffer size and centre
    // from the renderer settings: 800×600 gives centre (400, 300).
    g_window_origin = WindowOrigin{};
    g_window_origin.windowed = true;
    SysInitContext context{params, SUBSYS_INPUT_SETTINGS, 0};
    EXPECT_EQ(input_init_settings(context), S_OK);
    EXPECT_EQ(g_window_origin.back_buffer_width, 800);
    EXPECT_EQ(g_window_origin.back_buffer_height, 600);
    EXPECT_EQ(g_window_origin.centre_x, 400);
    EXPECT_EQ(g_window_origin.centre_y, 300);
    EXPECT_EQ(g_input_double_click_limit, 7);
    // A dead zone of 0.5 becomes 0.5·1024 = 512 units.
    EXPECT_EQ(g_input_dead_zone, 512.0f);
}
