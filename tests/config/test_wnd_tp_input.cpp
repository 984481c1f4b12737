// The Input Settings page: the switches of the game pad and its force feedback, the dead zone,
// the vibration test, and the live stick picture read back from the presented pixels.
#include "lowlv/input/input_device.h"

#include "gl_device_fixture.h"
#include "settings_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test writes a game ini with `Open`, opens the settings dialog and takes the input page,
// then checks control states, the `g_cfg_settings` record and the pad seam against the attached
// fake pad. The picture tests must call `Open` first: `Picture` selects the tab, asks the page's
// timer to draw and reads the presented pixels back, and `PictureInside` and `CrossCentre` locate
// the stick picture in those pixels. `k_rgb` masks off the top byte, so pixel comparisons look at
// colour only.
constexpr std::uint32_t k_rgb = 0xFFFFFF;

class InputPage : public SettingsDialogTest {
protected:
    // Writes the ini before opening, because the dialog reads its settings when it opens; `m_page`
    // stays valid until the dialog is released.
    void Open(std::initializer_list<std::string_view> lines)
    {
        WriteGameIni(lines);
        OpenSettings();
        m_page = Page(CFG_PAGE_INPUT);
        ASSERT_NE(m_page, nullptr);
    }
    // The picture drawn by the page's timer after the dialog was painted, as the user sees it.
    WindowImage Picture()
    {
        ChooseTab(CFG_PAGE_INPUT);
        // Watching must start before `Presented`, so that the frame the timer draws is the one
        // read back below.
        seam_watch_window(Dialog(), true);
        Presented(Dialog());
        // Timer id 1 makes the page draw the stick picture; the pump lets that drawing reach the
        // presented pixels before they are read.
        SendMessageA(m_page, WM_TIMER, 1, 0);
        cfg_pump_pending();
        WindowImage image;
        seam_window_pixels(Dialog(), image);
        return image;
    }
    // The picture's inside: the frame control's rectangle less the drawn outline.
    RECT PictureInside() const
    {
        RECT rect = ClientRectIn(Dialog(), GetDlgItem(m_page, CFG_INP_STICK));
        // Insets each side by one pixel, e.g. a control at (10, 20)-(110, 120) gives (11,
        // 21)-(109, 119).
        return {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    }
    static std::uint32_t At(const WindowImage& image, LONG x, LONG y)
    {
        // Row-major index, y * width + x; x and y must lie inside the image.
        return image.argb[std::size_t(y) * image.width + x] & k_rgb;
    }
    // The middle of the pixels of `color` strictly inside the outline of `inside`.
    static POINT CrossCentre(const WindowImage& image, const RECT& inside, std::uint32_t color)
    {
        // Minimums start past the far edge and maximums at -1, so the first matching pixel sets
        // all four; with no match, max - min stays negative and both expectations fail.
        LONG min_x = inside.right, max_x = -1, min_y = inside.bottom, max_y = -1;
        // Starts one pixel further in on each side, so the outline at the edges of `inside` is
        // never counted.
        for (LONG y = inside.top + 1; y < inside.bottom - 1; ++y)
            for (LONG x = inside.left + 1; x < inside.right - 1; ++x)
                if (At(image, x, y) == color) {
                    min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                    min_y = std::min(min_y, y), max_y = std::max(max_y, y);
                }
        // Seven pixels across span six steps, e.g. columns 100 to 106.
        EXPECT_EQ(max_x - min_x, 6) << "a cross of seven pixels";
        EXPECT_EQ(max_y - min_y, 6);
        // The midpoint of the span, e.g. (100 + 106) / 2 = 103.
        return {(min_x + max_x) / 2, (min_y + max_y) / 2};
    }

    HWND m_page = nullptr;
};

TEST_F(InputPage, SwitchesFollowThePadAndItsForceFeedback)
{
    struct Case {
        const char* name;
        bool pad, force_feedback_pad;
        const char* game_pad;
        bool pad_switch, force_switch, test_button;
        std::uint8_t force_feedback_after;
    } cases[] = {
        {"no pad", false, false, "1", false, false, false, 1},
        {"plain pad", true, false, "1", true, false, true, 1},
        {"force-feedback pad", true, true, "1", true, true, true, 1},
        {"pad switched off", true, true, "0", true, false, true, 0},
    };
    for (const Case& c : cases) {
        // Resetting the seam first keeps a pad attached by an earlier case out of this one.
        dinput_seam_reset();
        if (c.pad) dinput_seam_attach_pad({.force_feedback = c.force_feedback_pad});
        Open({"[input]", std::string("GamePad=") + c.game_pad, "ForceFeedback=1"});
        EXPECT_EQ(Enabled(m_page, CFG_INP_GAME_PAD), c.pad_switch) << c.name;
        EXPECT_EQ(Enabled(m_page, CFG_INP_FORCE_FEEDBACK), c.force_switch) << c.name;
        EXPECT_EQ(Enabled(m_page, CFG_INP_VIBRATION_TEST), c.test_button) << c.name;
        EXPECT_EQ(g_cfg_settings.force_feedback, c.force_feedback_after) << c.name;
        EXPECT_EQ(Checked(m_page, CFG_INP_FORCE_FEEDBACK), c.force_feedback_after != 0) << c.name;
        EXPECT_FALSE(ApplyEnabled()) << c.name << ": opening is no edit";
        // Releases the dialog so the next case's `Open` starts fresh.
        cfg_save_and_release();
    }
}

TEST_F(InputPage, SwitchesResetAndTrackbarEditTheRecord)
{
    dinput_seam_attach_pad({.force_feedback = true});
    Open({"[input]", "GamePad=1", "ForceFeedback=1", "DeadZone=0.1"});
    // The trackbar holds the ini value scaled by 10000, so DeadZone=0.1 reads 1000 and the reset
    // value of 3500 stands for 0.35.
    EXPECT_EQ(SendDlgItemMessageA(m_page, CFG_INP_THRESHOLD, TBM_GETPOS, 0, 0), 1000);

    Click(m_page, CFG_INP_FORCE_FEEDBACK);
    EXPECT_EQ(g_cfg_settings.force_feedback, 0);
    EXPECT_TRUE(ApplyEnabled());
    // Turning force feedback back on before switching the pad off shows that the pad switch alone
    // clears it below.
    Click(m_page, CFG_INP_FORCE_FEEDBACK);
    Click(m_page, CFG_INP_GAME_PAD);
    EXPECT_EQ(g_cfg_settings.game_pad, 0);
    EXPECT_EQ(g_cfg_settings.force_feedback, 0) << "no force feedback without the pad";
    EXPECT_FALSE(Checked(m_page, CFG_INP_FORCE_FEEDBACK));
    EXPECT_FALSE(Enabled(m_page, CFG_INP_FORCE_FEEDBACK));

    // The trackbar position goes into `dead_zone` unscaled.
    Slide(m_page, CFG_INP_THRESHOLD, 7200);
    EXPECT_EQ(g_cfg_settings.dead_zone, 7200);
    Click(m_page, CFG_INP_RESET);
    EXPECT_EQ(g_cfg_settings.dead_zone, 3500);
    EXPECT_EQ(SendDlgItemMessageA(m_page, CFG_INP_THRESHOLD, TBM_GETPOS, 0, 0), 3500);
    Click(Dialog(), CFG_OPTION_APPLY);
    // Apply writes the record to the ini, so the pad switched off above is stored as "0".
    EXPECT_EQ(GameIniValue("input", "GamePad"), "0");
}

TEST_F(InputPage, VibrationTestStartsTheSixthEffectOnceWhenForceFeedbackIsOn)
{
    struct Case {
        const char* force_feedback;
        int starts;
    } cases[] = {{"1", 1}, {"0", 0}};
    for (const Case& c : cases) {
        dinput_seam_reset();
        // The returned pad index is what `dinput_seam_pad_effects` takes below.
        int pad = dinput_seam_attach_pad({.force_feedback = true});
        Open({"[input]", "GamePad=1", std::string("ForceFeedback=") + c.force_feedback});
        Click(m_page, CFG_INP_VIBRATION_TEST);
        // The pad lists an effect once it was first started.
        auto effects = dinput_seam_pad_effects(pad);
        ASSERT_EQ(effects.size(), std::size_t(c.starts)) << c.force_feedback;
        if (c.starts) {
            EXPECT_EQ(effects[0].starts, 1);
            EXPECT_EQ(effects[0].iterations, 1u);
            // Index 5 of `g_input_force_defaults` is the sixth effect named by the test.
            EXPECT_EQ(effects[0].duration_us, g_input_force_defaults[5].duration_us);
        }
        EXPECT_FALSE(ApplyEnabled()) << "a test is no edit";
        cfg_save_and_release();
    }
}

TEST_F(InputPage, WithoutAPadThePictureIsGreyWithAnEngravedCross)
{
    if (!gl_test_video()) GTEST_SKIP() << "the video driver draws nothing";
    Open({"[input]", "GamePad=1"});
    WindowImage image = Picture();
    ASSERT_GT(image.width, 0);
    const RECT inside = PictureInside();
    // Integer halves of the inside, e.g. a width of 101 puts the centre 50 pixels in.
    const POINT centre{inside.left + (inside.right - inside.left) / 2,
                       inside.top + (inside.bottom - inside.top) / 2};
    // Five pixels in from the left and up from the bottom is background, away from the cross and
    // the outline.
    EXPECT_EQ(At(image, inside.left + 5, inside.bottom - 5), 0xC0C0C0u) << "light grey";
    EXPECT_EQ(At(image, centre.x, centre.y), 0x606060u) << "the dark cross in place";
    // The dark cross with a light copy one pixel down and right gives the engraved look; the
    // corner checks below show the same dark-top-left, light-bottom-right rule for the outline.
    EXPECT_EQ(At(image, centre.x + 1, centre.y + 1), 0xF0F0F0u) << "its light copy moved by (+1, +1)";
    EXPECT_EQ(At(image, inside.left, inside.top), 0x606060u) << "the outline";
    EXPECT_EQ(At(image, inside.right, inside.bottom), 0xF0F0F0u);
}

TEST_F(InputPage, StickIsDrawnWhereItsDeflectionPutsItOutsideTheDeadZone)
{
    if (!gl_test_video()) GTEST_SKIP() << "the video driver draws nothing";
    int pad = dinput_seam_attach_pad({});
    // With full deflection at 1024, DeadZone=0.35 gives the radius of 358 named below (0.35 * 1024
    // = 358.4).
    Open({"[input]", "GamePad=1", "DeadZone=0.35"});
    const RECT inside = PictureInside();
    const LONG width = inside.right - inside.left, height = inside.bottom - inside.top;
    const POINT centre{inside.left + width / 2, inside.top + height / 2};
    struct Case {
        LONG x, y;
        POINT expected;
    } cases[] = {
        {250, 250, centre}, // inside the radius of 358
        {300, 300, {centre.x + 300 * width / 2560, centre.y + 300 * height / 2560}},
        {1024, -1024, {centre.x + 1024 * width / 2560, centre.y - 1024 * height / 2560}},
    };
    for (const Case& c : cases) {
        DIJOYSTATE state{};
        state.lX = c.x, state.lY = c.y;
        // The queued state is what the pad reports when `Picture`'s timer tick reads it.
        dinput_seam_queue_pad(pad, state);
        WindowImage image = Picture();
        ASSERT_GT(image.width, 0);
        EXPECT_EQ(At(image, inside.left + 5, inside.bottom - 5), k_rgb) << "white with a pad";
        // Colour 0 is the black cross drawn over the white background.
        POINT at = CrossCentre(image, inside, 0);
        EXPECT_EQ(at.x, c.expected.x) << c.x;
        EXPECT_EQ(at.y, c.expected.y) << c.y;
    }
    const LONG full_x = cases[2].expected.x - centre.x;
    // 1024 / 2560 is 0.4; the tolerance absorbs the integer division in the expected positions.
    EXPECT_NEAR(double(full_x) / width, 0.4, 0.01) << "full deflection at 0.4 of the width";
}

} // namespace
