// The Graphics page over scripted machines: the adapter enumeration's lists and the values they
// store, the presets, the windowed rules, the capabilities' rules, every switch, the notes, the
// frame-rate floor, gamma and blood, an empty enumeration and the diagnostic tool.
#include "platform/win_kernel.h"
#include "platform/win_user.h"

#include "settings_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Texts = std::vector<std::string>;

// A hardware type offering 8x anisotropy, 2, 4 and 8 samples full screen but only 2 in a window,
// and a reference type without trilinear filtering, dot-3, shaders, hardware T&L or gamma.
D3D8AdapterProfile graphics_adapter(const char* name)
{
    D3D8AdapterProfile adapter = standard_adapter(name);
    adapter.hal->caps.MaxAnisotropy = 8;
    // Three sample counts full screen against one in a window, so switching to a window shortens
    // the samples list.
    adapter.hal->multisample_fullscreen = {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                           D3DMULTISAMPLE_8_SAMPLES};
    adapter.hal->multisample_windowed = {D3DMULTISAMPLE_2_SAMPLES};
    // REF copies the HAL profile and then loses only the capability bits below, so every
    // difference the page shows between the two comes from them.
    D3D8DeviceTypeProfile ref = *adapter.hal;
    ref.caps.DeviceType = D3DDEVTYPE_REF;
    ref.caps.TextureFilterCaps &= ~DWORD(D3DPTFILTERCAPS_MIPFLINEAR);
    ref.caps.TextureOpCaps &= ~DWORD(D3DTEXOPCAPS_DOTPRODUCT3);
    ref.caps.DevCaps &= ~DWORD(D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    ref.caps.VertexShaderVersion = 0;
    ref.caps.Caps2 &= ~DWORD(D3DCAPS2_FULLSCREENGAMMA);
    adapter.ref = ref;
    return adapter;
}

// Only 16-bit modes and no full-screen gamma.
D3D8AdapterProfile plain_adapter()
{
    D3D8AdapterProfile adapter = scripted_adapter(
        {display_mode(640, 480, 60, D3DFMT_R5G6B5), display_mode(800, 600, 60, D3DFMT_R5G6B5)}, "Plain GPU");
    // The desktop mode is 16-bit as well, like both listed modes.
    adapter.desktop = display_mode(1024, 768, 60, D3DFMT_R5G6B5);
    // Without full-screen gamma the gamma box stays disabled even full screen.
    adapter.hal->caps.Caps2 &= ~DWORD(D3DCAPS2_FULLSCREENGAMMA);
    return adapter;
}

class GraphicsPage : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        // Two adapters, so the adapter list and the identifier stored with a choice can be
        // checked.
        d3d8_seam_set_machine(machine_of({graphics_adapter("First GPU"), graphics_adapter("Second GPU")}));
    }
    // The dialog over a "kro_win.ini" with these lines after its version.
    void Open(std::initializer_list<std::string_view> lines = {})
    {
        WriteGameIni(lines);
        OpenSettings();
        m_page = Page(CFG_PAGE_GRAPHICS);
        ASSERT_NE(m_page, nullptr);
    }
    HWND m_page = nullptr;
};

TEST_F(GraphicsPage, ListsTheAdaptersDeviceTypesAndModesAndStoresTheChoice)
{
    // Full screen, so the samples list is the full-screen one.
    Open({"[renderer]", "Windowed=0"});
    EXPECT_EQ(ComboTexts(m_page, CFG_GFX_ADAPTER), (Texts{"First GPU", "Second GPU"}));
    EXPECT_EQ(ComboTexts(m_page, CFG_GFX_DEVICE), (Texts{"HAL", "REF"}));
    EXPECT_EQ(ComboTexts(m_page, CFG_GFX_RESOLUTION), (Texts{"640 x 480", "800 x 600", "1024 x 768"}));
    EXPECT_EQ(ComboTexts(m_page, CFG_GFX_FILTER), (Texts{"Point", "Bilinear", "Trilinear"}));

    Choose(m_page, CFG_GFX_ADAPTER, 1);
    EXPECT_EQ(g_cfg_settings.renderer.adapter, 1u);
    // The chosen adapter's device identifier is stored along with its index.
    EXPECT_EQ(std::memcmp(&g_cfg_settings.renderer.device_identifier,
                          &g_cfg_settings.enumeration.adapters[1].identifier.DeviceIdentifier, sizeof(GUID)),
              0)
        << "the game keeps the settings only on the adapter they name";
    Choose(m_page, CFG_GFX_RESOLUTION, 0);
    EXPECT_EQ(g_cfg_settings.renderer.back_buffer_width, 640u);
    EXPECT_EQ(g_cfg_settings.renderer.back_buffer_height, 480u);
    // Refresh rates belong to the chosen mode; "Default" stores 0.
    EXPECT_EQ(ComboTexts(m_page, CFG_GFX_REFRESH), (Texts{"Default", "60 Hz", "75 Hz"}));
    Choose(m_page, CFG_GFX_REFRESH, 2);
    EXPECT_EQ(g_cfg_settings.renderer.refresh_rate, 75u);
    Choose(m_page, CFG_GFX_REFRESH, 0);
    EXPECT_EQ(g_cfg_settings.renderer.refresh_rate, 0u);
    EXPECT_EQ(ComboTexts(m_page, CFG_GFX_SAMPLES), (Texts{"None", "2 samples", "4 samples", "8 samples"}));
    Choose(m_page, CFG_GFX_SAMPLES, 2);
    // The stored value is the sample count, 4 for the third entry, not the list index.
    EXPECT_EQ(g_cfg_settings.renderer.multisample_type, 4u);
    Choose(m_page, CFG_GFX_RESOLUTION, 2);
    EXPECT_EQ(g_cfg_settings.renderer.back_buffer_width, 1024u);
    EXPECT_EQ(Selected(m_page, CFG_GFX_RESOLUTION), 2);
    EXPECT_TRUE(ApplyEnabled());

    // The reference type: no trilinear filtering, dot-3 or shader hardware.
    g_cfg_settings.dp3_bump = 1;
    Choose(m_page, CFG_GFX_DEVICE, 1);
    EXPECT_EQ(g_cfg_settings.renderer.device_type, 1);
    EXPECT_EQ(ComboTexts(m_page, CFG_GFX_FILTER), (Texts{"Point", "Bilinear"}));
    // The trilinear choice falls back to bilinear, stored as 1.
    EXPECT_EQ(g_cfg_settings.renderer.texture_filter, 1u) << "Trilinear is not offered";
    EXPECT_FALSE(Enabled(m_page, CFG_GFX_HARDWARE_VS));
    EXPECT_FALSE(Checked(m_page, CFG_GFX_HARDWARE_VS));
    EXPECT_FALSE(Enabled(m_page, CFG_GFX_BUMP));
    EXPECT_EQ(g_cfg_settings.dp3_bump, 0);
    Choose(m_page, CFG_GFX_DEVICE, 0);
    EXPECT_TRUE(Enabled(m_page, CFG_GFX_HARDWARE_VS));
    EXPECT_TRUE(Enabled(m_page, CFG_GFX_BUMP));
}

TEST_F(GraphicsPage, ShorterListsOfANewModeAreNeverReadPastTheirEnd)
{
    Open({"[renderer]", "Windowed=0"});
    Choose(m_page, CFG_GFX_RESOLUTION, 0);
    Choose(m_page, CFG_GFX_REFRESH, 2);
    Choose(m_page, CFG_GFX_SAMPLES, 3);
    ASSERT_EQ(g_cfg_settings.renderer.refresh_rate, 75u);
    ASSERT_EQ(g_cfg_settings.renderer.multisample_type, 8u);

    // The stored 75 Hz and 8 samples lie beyond the shorter lists; each drops to the new list's
    // last entry, 60 Hz at index 1 and then 2 samples at index 1.
    Choose(m_page, CFG_GFX_RESOLUTION, 1); // 800 x 600 has one rate
    EXPECT_EQ(g_cfg_settings.renderer.refresh_rate, 60u);
    EXPECT_EQ(Selected(m_page, CFG_GFX_REFRESH), 1);
    Click(m_page, CFG_GFX_FULL_SCREEN); // a window offers 2 samples only
    EXPECT_EQ(g_cfg_settings.renderer.windowed, 1);
    EXPECT_EQ(ComboTexts(m_page, CFG_GFX_SAMPLES), (Texts{"None", "2 samples"}));
    EXPECT_EQ(g_cfg_settings.renderer.multisample_type, 2u);
    EXPECT_EQ(Selected(m_page, CFG_GFX_SAMPLES), 1);
}

TEST_F(GraphicsPage, AnisotropyListFollowsTheFilter)
{
    struct Case {
        int filter;
        Texts texts;
    } cases[] = {
        {2,
         {"none", "16-tap (2 samples)", "24-tap (3 samples)", "32-tap (4 samples)", "40-tap (5 samples)",
          "48-tap (6 samples)", "56-tap (7 samples)", "64-tap (8 samples)"}},
        {1,
         {"none", "8-tap (2 samples)", "12-tap (3 samples)", "16-tap (4 samples)", "20-tap (5 samples)",
          "24-tap (6 samples)", "28-tap (7 samples)", "32-tap (8 samples)"}},
        {0, {"none"}},
    };
    Open();
    for (const Case& c : cases) {
        Choose(m_page, CFG_GFX_FILTER, c.filter);
        EXPECT_EQ(g_cfg_settings.renderer.texture_filter, std::uint32_t(c.filter));
        EXPECT_EQ(ComboTexts(m_page, CFG_GFX_ANISOTROPY), c.texts) << c.filter;
        // The last entry stores the adapter's maximum anisotropy of 8, or 0 when only "none" is
        // listed.
        Choose(m_page, CFG_GFX_ANISOTROPY, int(c.texts.size()) - 1);
        EXPECT_EQ(g_cfg_settings.renderer.anisotropy, c.texts.size() > 1 ? 8u : 0u) << c.filter;
    }
    Choose(m_page, CFG_GFX_FILTER, 2);
    Choose(m_page, CFG_GFX_ANISOTROPY, 0);
    EXPECT_EQ(g_cfg_settings.renderer.anisotropy, 0u) << "\"none\"";
}

TEST_F(GraphicsPage, PresetButtonsSetTheirFields)
{
    struct Case {
        int button;
        std::uint32_t width, filter;
        std::uint8_t low_reso_texture, mipmap, render_shadow, high_reso_text, wind;
    } cases[] = {
        {CFG_GFX_PRESET_LIGHTEST, 640, 1, 1, 0, 0, 0, 0},
        {CFG_GFX_PRESET_LIGHT, 640, 1, 0, 1, 1, 0, 0},
        {CFG_GFX_PRESET_NORMAL, 640, 2, 0, 1, 1, 1, 1},
        {CFG_GFX_PRESET_HIGH, 1024, 2, 0, 1, 1, 1, 1},
    };
    Open();
    for (const Case& c : cases) {
        // Width 1024 selects the third resolution, 640 the first; every other field is compared
        // with the case's values.
        Click(m_page, c.button);
        const ConfigSettings& s = g_cfg_settings;
        EXPECT_EQ(s.renderer.back_buffer_width, c.width) << c.button;
        EXPECT_EQ(s.renderer.texture_filter, c.filter) << c.button;
        EXPECT_EQ(s.renderer.low_reso_texture, c.low_reso_texture) << c.button;
        EXPECT_EQ(s.renderer.mipmap, c.mipmap) << c.button;
        EXPECT_EQ(s.render_shadow, c.render_shadow) << c.button;
        EXPECT_EQ(s.high_reso_text, c.high_reso_text) << c.button;
        EXPECT_EQ(s.renderer.wind_vs, c.wind) << c.button;
        EXPECT_EQ(Checked(m_page, CFG_GFX_MIPMAP), c.mipmap != 0) << c.button;
        EXPECT_EQ(Checked(m_page, CFG_GFX_WIND), c.wind != 0) << c.button;
        EXPECT_EQ(Selected(m_page, CFG_GFX_RESOLUTION), c.width == 1024 ? 2 : 0) << c.button;
    }
    EXPECT_EQ(g_cfg_settings.renderer.multisample_type, 2u) << "High-Definition: the smallest count";
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(GraphicsPage, WindowAndFullScreenRules)
{
    struct Case {
        bool plain_machine;
        int windowed;
        int desktop_bits;
        bool enabled_32bit, enabled_gamma;
        std::uint8_t back_buffer_32bit; // 2: as the ini has it
    } cases[] = {
        {false, 1, 32, false, false, 1},
        {false, 1, 16, false, false, 0},
        {false, 0, 16, true, true, 2},
        {true, 0, 32, false, false, 2},
    };
    // In a window the 32-bit box is disabled and follows the desktop, 32 bits giving 1 and 16
    // giving 0 whatever the ini says; full screen keeps the ini's value and enables both boxes
    // unless the machine lacks 32-bit modes and gamma.
    for (const Case& c : cases) {
        // The plain machine stays in place from here on; it is the last case.
        if (c.plain_machine) d3d8_seam_set_machine(machine_of({plain_adapter()}));
        seam_set_display_bits(c.desktop_bits);
        Open({"[renderer]", c.windowed ? "Windowed=1" : "Windowed=0", "GammaEnable=1",
              "BackBufferFormat32=1"});
        EXPECT_EQ(Enabled(m_page, CFG_GFX_32BIT), c.enabled_32bit) << c.windowed << c.desktop_bits;
        EXPECT_EQ(Enabled(m_page, CFG_GFX_GAMMA_ACTIVE), c.enabled_gamma) << c.windowed << c.desktop_bits;
        if (c.windowed) {
            // A window turns gamma off although the ini enables it.
            EXPECT_EQ(g_cfg_settings.renderer.gamma_enable, 0);
        }
        if (c.back_buffer_32bit != 2) {
            EXPECT_EQ(g_cfg_settings.renderer.back_buffer_32bit, c.back_buffer_32bit) << c.desktop_bits;
        }
        EXPECT_EQ(Checked(m_page, CFG_GFX_FULL_SCREEN), c.windowed == 0);
        // Closed so the next case reopens over its own ini and display depth.
        cfg_save_and_release();
    }
}

TEST_F(GraphicsPage, EveryCheckBoxFlipsItsSetting)
{
    using Field = std::uint8_t& (*)(ConfigSettings&);
    struct Case {
        int id;
        Field field;
        // Set for boxes that are checked while their field is 0: hardware vertex processing, low
        // shadow depth and full screen.
        bool inverted;
    } cases[] = {
        {CFG_GFX_GAMMA_ACTIVE, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.gamma_enable; },
         false},
        {CFG_GFX_32BIT, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.back_buffer_32bit; },
         false},
        {CFG_GFX_FPS, [](ConfigSettings& s) -> std::uint8_t& { return s.show_fps; }, false},
        {CFG_GFX_WIND, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.wind_vs; }, false},
        {CFG_GFX_WATER, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.water_vs; }, false},
        {CFG_GFX_CLOUD, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.cloud_vs; }, false},
        {CFG_GFX_POINT_LIGHT, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.point_light_vs; },
         false},
        {CFG_GFX_HEAT, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.fire_blur; }, false},
        {CFG_GFX_HARDWARE_VS, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.force_software_vp; },
         true},
        {CFG_GFX_VSYNC, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.wait_vsync; }, false},
        {CFG_GFX_SORT_ALPHA, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.sort_alpha_texture; },
         false},
        {CFG_GFX_COMPRESSED, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.compressed_texture; },
         false},
        {CFG_GFX_LOW_RES_TEXTURES,
         [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.low_reso_texture; }, false},
        {CFG_GFX_LOW_RES_SHADOW, [](ConfigSettings& s) -> std::uint8_t& { return s.low_reso_shadow; }, false},
        {CFG_GFX_LOW_SHADOW_DEPTH, [](ConfigSettings& s) -> std::uint8_t& { return s.render_shadow; }, true},
        {CFG_GFX_BUMP, [](ConfigSettings& s) -> std::uint8_t& { return s.dp3_bump; }, false},
        {CFG_GFX_HIGH_RES_TEXT, [](ConfigSettings& s) -> std::uint8_t& { return s.high_reso_text; }, false},
        {CFG_GFX_MIPMAP, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.mipmap; }, false},
        {CFG_GFX_FULL_SCREEN, [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.windowed; }, true},
    };
    Open({"[renderer]", "Windowed=0"});
    for (const Case& c : cases) {
        // Two clicks test both directions, off to on and back.
        for (int round = 0; round < 2; ++round) {
            const std::uint8_t before = c.field(g_cfg_settings);
            Click(m_page, c.id);
            EXPECT_EQ(c.field(g_cfg_settings), before ? 0 : 1) << c.id;
            EXPECT_EQ(Checked(m_page, c.id), (c.field(g_cfg_settings) != 0) != c.inverted) << c.id;
        }
    }
}

TEST_F(GraphicsPage, LowerShadowResolutionNeedsShadows)
{
    Open({"[renderer]", "RenderShadow=1"});
    EXPECT_TRUE(Enabled(m_page, CFG_GFX_LOW_RES_SHADOW));
    // This box is checked while render_shadow is 0; turning shadows off disables the lower shadow
    // resolution box, and turning them back on enables it.
    Click(m_page, CFG_GFX_LOW_SHADOW_DEPTH);
    EXPECT_EQ(g_cfg_settings.render_shadow, 0);
    EXPECT_FALSE(Enabled(m_page, CFG_GFX_LOW_RES_SHADOW));
    Click(m_page, CFG_GFX_LOW_SHADOW_DEPTH);
    EXPECT_TRUE(Enabled(m_page, CFG_GFX_LOW_RES_SHADOW));
}

TEST_F(GraphicsPage, NotesSayWhatTheDeviceLacks)
{
    const std::string no_shader = "Cannot find Hardware Vertex Shader (v1.1). Speed is not optimized.\r\n";
    const std::string old_driver = "Driver update recommended.\r\n";
    Open();
    // The HAL type lacks nothing, so the notes show only the general override text.
    EXPECT_EQ(Text(m_page, CFG_GFX_NOTES), "Anti-alias and filter settings are being overridden\nby current "
                                           "screen properties and/or video card settings.");
    Choose(m_page, CFG_GFX_DEVICE, 1);
    EXPECT_EQ(Text(m_page, CFG_GFX_NOTES), no_shader);
    // Set directly, so choosing REF again is what rewrites the notes with both lines.
    g_cfg_settings.renderer.old_driver = 1;
    Choose(m_page, CFG_GFX_DEVICE, 1);
    EXPECT_EQ(Text(m_page, CFG_GFX_NOTES), no_shader + old_driver);
    Choose(m_page, CFG_GFX_DEVICE, 0);
    EXPECT_EQ(Text(m_page, CFG_GFX_NOTES), old_driver);
}

// A stored floor and the frame-rate list index it should select.
struct FrameRateFloorCase {
    std::int32_t floor;
    int shown;
};

// Each case opens the whole program, so each is a test of its own.
class GraphicsPageFloor : public GraphicsPage, public testing::WithParamInterface<FrameRateFloorCase> {};

TEST_P(GraphicsPageFloor, FrameRateFloorShowsTheFirstChoiceItReaches)
{
    const FrameRateFloorCase& c = GetParam();
    Open({"[kernel]", "ClampInternalFrameRateMin=" + std::to_string(c.floor)});
    EXPECT_EQ(ComboTexts(m_page, CFG_GFX_FRAME_RATE), (Texts{"12", "10", "5", "None"}));
    // The first choice whose value the floor reaches is selected: 11 shows 10, while 1 and 0 both
    // show None.
    EXPECT_EQ(Selected(m_page, CFG_GFX_FRAME_RATE), c.shown) << c.floor;
}

INSTANTIATE_TEST_SUITE_P(Floors, GraphicsPageFloor,
                         testing::Values(FrameRateFloorCase{12, 0}, FrameRateFloorCase{11, 1},
                                         FrameRateFloorCase{5, 2}, FrameRateFloorCase{1, 3},
                                         FrameRateFloorCase{0, 3}),
                         [](const testing::TestParamInfo<FrameRateFloorCase>& info) {
                             // Names each instance after its floor, such as floor_11.
                             return "floor_" + std::to_string(info.param.floor);
                         });

TEST_F(GraphicsPage, FrameRateChoicesStoreTheirFloor)
{
    Open();
    // Index 3, None, stores 1; the other choices store their own number.
    for (auto [choice, value] : {std::pair{1, 10}, std::pair{3, 1}, std::pair{0, 12}}) {
        Choose(m_page, CFG_GFX_FRAME_RATE, choice);
        EXPECT_EQ(g_cfg_settings.frame_rate_min, value);
    }
}

TEST_F(GraphicsPage, GammaTrackbarStepsAndNormal)
{
    Open();
    // Trackbar position 8 stores 5000 and position 16 stores 10000.
    Slide(m_page, CFG_GFX_GAMMA, 8);
    EXPECT_EQ(g_cfg_settings.gamma_slider, 5000u);
    Slide(m_page, CFG_GFX_GAMMA, 16);
    EXPECT_EQ(g_cfg_settings.gamma_slider, 10000u);
    EXPECT_TRUE(ApplyEnabled());
    // Normal stores 5000 and moves the thumb back to position 8.
    Click(m_page, CFG_GFX_GAMMA_NORMAL);
    EXPECT_EQ(g_cfg_settings.gamma_slider, 5000u);
    EXPECT_EQ(SendDlgItemMessageA(m_page, CFG_GFX_GAMMA, TBM_GETPOS, 0, 0), 8);
}

TEST_F(GraphicsPage, BloodIsACheckBoxUntilALevelIsSet)
{
    // At level 0 only the check box shows; checking it sets level 1.
    Open({"[game]", "BloodyEffectLevel=0"});
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(m_page, CFG_GFX_BLOOD_CHECK)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_page, CFG_GFX_BLOOD)));
    Click(m_page, CFG_GFX_BLOOD_CHECK);
    EXPECT_EQ(g_cfg_settings.bloody_effect_level, 1);
    cfg_save_and_release();

    // A level of 2 shows the slider with its label and maximum instead; the slider position is the
    // level.
    Open({"[game]", "BloodyEffectLevel=2"});
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_page, CFG_GFX_BLOOD_CHECK)));
    for (int id : {CFG_GFX_BLOOD, CFG_GFX_BLOOD_LABEL, CFG_GFX_BLOOD_MAX})
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(m_page, id))) << id;
    EXPECT_EQ(SendDlgItemMessageA(m_page, CFG_GFX_BLOOD, TBM_GETPOS, 0, 0), 2);
    Slide(m_page, CFG_GFX_BLOOD, 0);
    EXPECT_EQ(g_cfg_settings.bloody_effect_level, 0);
}

TEST_F(GraphicsPage, WithoutAdaptersTheListsStayEmptyAndTheSwitchesWork)
{
    // Direct3D creation fails, so the adapter enumeration is empty.
    d3d8_seam_fail(D3D8Call::Create, E_FAIL);
    Open();
    for (int id : {CFG_GFX_ADAPTER, CFG_GFX_DEVICE, CFG_GFX_RESOLUTION, CFG_GFX_REFRESH, CFG_GFX_SAMPLES,
                   CFG_GFX_FILTER, CFG_GFX_ANISOTROPY})
        EXPECT_TRUE(ComboTexts(m_page, id).empty()) << id;
    const std::uint8_t fps = g_cfg_settings.show_fps;
    Click(m_page, CFG_GFX_FPS);
    EXPECT_NE(g_cfg_settings.show_fps, fps);
    EXPECT_EQ(Checked(m_page, CFG_GFX_FPS), g_cfg_settings.show_fps != 0);
    Click(m_page, CFG_GFX_PRESET_HIGH); // nothing to derive, nothing to break
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(GraphicsPage, DiagnosticToolThatCannotStartIsSaid)
{
    Open();
    // Cleared so only the boxes this click raises are counted.
    seam_message_boxes_clear();
    // The diagnostic tool is opened from the system folder, owned by the character window.
    Click(m_page, CFG_GFX_DXDIAG);
    auto calls = seam_shell_executes();
    ASSERT_EQ(calls.size(), 1u);
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, sizeof folder);
    EXPECT_EQ(calls[0].file, std::string(folder) + "\\DXDIAG.EXE");
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].show, SW_SHOWDEFAULT);
    EXPECT_EQ(calls[0].owner, Character());
    auto boxes = seam_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "DXDIAG.EXE could not be started.");
    EXPECT_EQ(boxes[0].caption, "Kro Settings");

    seam_message_boxes_clear();
    // ShellExecute results above 32 mean success, so 42 counts as started and no box appears.
    seam_shell_execute_answer(42);
    Click(m_page, CFG_GFX_DXDIAG);
    EXPECT_TRUE(seam_message_boxes().empty()) << "started";
}

TEST_F(GraphicsPage, UsersClicksReachThePage)
{
    Open();
    const std::uint8_t fps = g_cfg_settings.show_fps;
    // Clicks delivered through the controls' own windows must reach the page's handlers just as
    // Click does.
    UserClick(GetDlgItem(m_page, CFG_GFX_FPS));
    EXPECT_NE(g_cfg_settings.show_fps, fps);
    EXPECT_TRUE(ApplyEnabled());
    UserClick(GetDlgItem(m_page, CFG_GFX_PRESET_LIGHTEST));
    EXPECT_EQ(g_cfg_settings.renderer.low_reso_texture, 1);
    UserClick(GetDlgItem(m_page, CFG_GFX_GAMMA), -2); // the trackbar's right end
    EXPECT_EQ(g_cfg_settings.gamma_slider, 10000u);
}

} // namespace
