/*
 * Tests the Direct3D 8 core against scripted machines: adapter enumeration, the choice and
 * clamping of renderer settings, defaults drawn from device caps, the mode description text, and
 * device start-up, gamma, clearing and reset. The enumerate and choose helpers set a machine,
 * create an IDirect3D8 on it, run one call and release it, then return the result with the record
 * or device settings that call filled. Settings tests edit one RendererSettings per case and check
 * what d3d_choose_mode made of it. D3DDeviceTest writes an archive holding a vertex-shader object
 * for every shader name and starts the file system on it, so D3D::Initialize can load them, and it
 * puts the engine globals back after each test.
 */
#include "lowlv/d3d/d3d_core.h"

#include "core/errors.h"
#include "core/sys.h"
#include "core/vfs.h"
#include "lowlv/d3d/d3d_shader.h"
#include "platform/impl/d3d8_state.h"
#include "platform/win_window.h"

#include "d3d8_machines.h"
#include "lib/archive_writer.h"
#include "lib/vso_writer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- Helpers -------------------------------------------------------------------------------------
struct Enumerated {
    HRESULT result;
    // Owned here so the record outlives the IDirect3D8 released inside enumerate.
    std::unique_ptr<AdapterEnumeration> record;
};

Enumerated enumerate(const D3D8Machine& machine, std::uint32_t min_depth = 16, std::uint32_t min_stencil = 0)
{
    // The machine is set before the IDirect3D8 is created, so the object describes this machine.
    d3d8_seam_set_machine(machine);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    auto record = std::make_unique<AdapterEnumeration>();
    // Depth formats are accepted only with at least these depth and stencil bits.
    record->min_depth_bits = min_depth;
    record->min_stencil_bits = min_stencil;
    HRESULT result = d3d_enumerate_adapters(*d3d, *record);
    d3d->Release();
    return {result, std::move(record)};
}

struct Chosen {
    HRESULT result;
    DeviceSettings device;
};

Chosen choose(const D3D8Machine& machine, const RendererSettings& settings)
{
    d3d8_seam_set_machine(machine);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    // The choice starts from an empty record that requires 16 depth bits.
    auto record = std::make_unique<AdapterEnumeration>();
    record->min_depth_bits = 16;
    // Zero-initialised. The requested settings go into the device first because d3d_choose_mode
    // reads them there and rewrites them with what it chose.
    Chosen chosen{};
    chosen.device.settings = settings;
    chosen.result = d3d_choose_mode(*d3d, *record, chosen.device);
    d3d->Release();
    return chosen;
}

RendererSettings chosen_settings(std::uint32_t width, std::uint32_t height)
{
    // Asks for device type 0 at the given back-buffer size; all other fields keep
    // RendererSettings' defaults.
    RendererSettings s;
    s.window = fake_window();
    s.device_type = 0;
    s.back_buffer_width = width;
    s.back_buffer_height = height;
    return s;
}

D3D8DeviceTypeProfile windowless(D3D8DeviceTypeProfile profile)
{
    // Works on a copy: only the windowed-rendering caps bit is cleared and the rest of the profile
    // is kept.
    profile.caps.Caps2 &= ~D3DCAPS2_CANRENDERWINDOWED;
    return profile;
}

const DisplayModeInfo& mode_of(const AdapterEnumeration& e, std::uint32_t adapter, std::uint32_t type,
                               std::uint32_t mode)
{
    // No bounds checks: the indices must exist in the record.
    return e.adapters[adapter].device_types[type].modes[mode];
}

} // namespace

// ---- Enumeration ---------------------------------------------------------------------------------
class AdapterEnumerationTest : public D3D8SeamTest {};

TEST_F(AdapterEnumerationTest, MergesSizesAndKeepsTheFirst19RatesAscending)
{
    // 25 rates with a repeated 60 and a 0. The first 19 distinct nonzero rates in list order, 85
    // through 62, are kept and sorted; 63 to 66 come later and are dropped.
    const UINT rates[] = {85, 60, 60, 0,   100, 75, 72, 70, 56, 120, 144, 50, 30,
                          47, 48, 90, 110, 119, 59, 61, 62, 63, 64,  65,  66};
    D3D8AdapterProfile adapter =
        scripted_adapter({display_mode(640, 480, 60, D3DFMT_R5G6B5), display_mode(640, 480, 60)});
    for (UINT rate : rates)
        adapter.modes.push_back(display_mode(800, 600, rate));
    Enumerated e = enumerate(machine_of({adapter}));
    ASSERT_EQ(e.result, S_OK);
    // Adapter 0's first device type is the HAL.
    const DeviceTypeInfo& hal = e.record->adapters[0].device_types[0];
    ASSERT_EQ(hal.mode_count, 2u);
    // Sorted by the first format seen, descending: R5G6B5 (23) before X8R8G8B8 (22).
    const DisplayModeInfo& small = hal.modes[0];
    EXPECT_EQ(small.width, 640u);
    EXPECT_EQ(small.display_32bit, 1); // also listed in 32 bits
    // The 640x480 mode is the default.
    EXPECT_EQ(hal.default_mode, 0u);
    const DisplayModeInfo& large = hal.modes[1];
    std::vector<std::uint32_t> kept(large.refresh_rates, large.refresh_rates + large.refresh_count);
    EXPECT_EQ(kept, (std::vector<std::uint32_t>{30, 47, 48, 50, 56, 59, 60, 61, 62, 70, 72, 75, 85, 90, 100,
                                                110, 119, 120, 144}));
    EXPECT_STREQ(hal.name, "HAL");
    EXPECT_EQ(large.behaviour_flags, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
    EXPECT_EQ(large.depth_format, D3DFMT_D16);
    EXPECT_EQ(large.depth_d24s8, 1);
    // multisample_windowed is indexed by sample count: 4 samples are supported, 3 are not.
    EXPECT_EQ(large.multisample_windowed[4], 1);
    EXPECT_EQ(large.multisample_windowed[3], 0);
    EXPECT_EQ(large.tex_dxt3, 1);
}

TEST_F(AdapterEnumerationTest, WithoutA640x480ModeTheFirstSortedModeIsTheDefault)
{
    Enumerated e =
        enumerate(machine_of({scripted_adapter({display_mode(1024, 768, 60), display_mode(800, 600, 60)})}));
    // 800x600 is listed second yet sorts first, so it becomes mode 0 and the current mode.
    EXPECT_EQ(e.record->current_mode, 0u);
    EXPECT_EQ(mode_of(*e.record, 0, 0, 0).width, 800u);
}

TEST_F(AdapterEnumerationTest, AThirdDisplayFormatGetsItsOwnResults)
{
    D3D8AdapterProfile adapter =
        scripted_adapter({display_mode(640, 480, 60, D3DFMT_X1R5G5B5),
                          display_mode(800, 600, 60, D3DFMT_R5G6B5), display_mode(1024, 768, 60)});
    // 800x600 in R5G6B5 is dropped since the device lacks that format, leaving two modes.
    adapter.hal->display_formats = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5}; // no 16-bit 565 on this device
    Enumerated e = enumerate(machine_of({adapter}));
    const DeviceTypeInfo& hal = e.record->adapters[0].device_types[0];
    ASSERT_EQ(hal.mode_count, 2u);
    EXPECT_EQ(hal.modes[0].width, 640u); // X1R5G5B5 (24) sorts first
    EXPECT_EQ(hal.modes[0].depth_format, D3DFMT_D16);
    EXPECT_EQ(hal.modes[0].behaviour_flags, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
    EXPECT_EQ(hal.modes[1].width, 1024u);
}

// Depth formats are tried in the device's order and the first with enough depth and stencil bits
// wins: D24X8 at 16/0, D24S8 once one stencil bit is required, and none when 24 bits are asked of
// a D16-only device.
TEST_F(AdapterEnumerationTest, DepthFormatIsTheFirstThatFitsTheMinimumBits)
{
    D3D8AdapterProfile adapter = standard_adapter();
    adapter.hal->depth_formats = {D3DFMT_D24X8, D3DFMT_D24S8};
    EXPECT_EQ(mode_of(*enumerate(machine_of({adapter})).record, 0, 0, 0).depth_format, D3DFMT_D24X8);
    EXPECT_EQ(mode_of(*enumerate(machine_of({adapter}), 16, 1).record, 0, 0, 0).depth_format, D3DFMT_D24S8);
    adapter.hal->depth_formats = {D3DFMT_D16};
    EXPECT_EQ(mode_of(*enumerate(machine_of({adapter}), 24, 0).record, 0, 0, 0).depth_format, D3DFMT_UNKNOWN);
    EXPECT_EQ(mode_of(*enumerate(machine_of({adapter}), 24, 0).record, 0, 0, 0).depth_d24s8, 0);
}

TEST_F(AdapterEnumerationTest, DefaultChoiceTellsWhyNoHalWasTaken)
{
    D3D8AdapterProfile ref_only = standard_adapter();
    // The REF takes the HAL's profile, then the HAL is removed.
    ref_only.ref = ref_only.hal;
    ref_only.hal.reset();

    D3D8AdapterProfile hal_windowless = standard_adapter();
    hal_windowless.ref = hal_windowless.hal;
    hal_windowless.hal = windowless(*hal_windowless.hal);

    // The HAL works in the desktop's 555 format, but the adapter lists no mode in it.
    D3D8AdapterProfile hal_modeless = standard_adapter();
    hal_modeless.desktop.Format = D3DFMT_X1R5G5B5;
    hal_modeless.ref = hal_modeless.hal;
    // The REF also gets the desktop's 555 format, so it can render in it.
    hal_modeless.ref->display_formats.push_back(D3DFMT_X1R5G5B5);
    hal_modeless.hal->display_formats = {D3DFMT_X1R5G5B5};

    // The HAL renders in a window, but only in 16 bits while the desktop has 32.
    D3D8AdapterProfile hal_other_format = standard_adapter();
    hal_other_format.ref = hal_other_format.hal;
    hal_other_format.hal->display_formats = {D3DFMT_R5G6B5};

    D3D8AdapterProfile hal_current_no_modes = standard_adapter();
    hal_current_no_modes.modes = {display_mode(640, 480, 60, D3DFMT_R5G6B5)};
    hal_current_no_modes.ref = hal_current_no_modes.hal;
    // The only listed mode is 565 while the HAL is given only X8R8G8B8, so this adapter has no
    // mode the HAL can use; the standard second adapter does.
    hal_current_no_modes.hal->display_formats = {D3DFMT_X8R8G8B8};

    D3D8AdapterProfile no_window = standard_adapter();
    no_window.hal = windowless(*no_window.hal);

    struct Case {
        const char* name;
        D3D8Machine machine;
        HRESULT result;
        std::uint32_t adapter;
        D3DDEVTYPE type;
    } cases[] = {
        {"a windowed HAL", machine_of({standard_adapter()}), S_OK, 0, D3DDEVTYPE_HAL},
        {"no HAL at all", machine_of({ref_only}), D3D_ENUM_REF_NO_HAL, 0, D3DDEVTYPE_REF},
        {"HAL without modes", machine_of({hal_modeless}), D3D_ENUM_REF_HAL_NO_MODE, 0, D3DDEVTYPE_REF},
        {"HAL not windowed", machine_of({hal_windowless}), D3D_ENUM_REF_HAL_NOT_WINDOWED, 0, D3DDEVTYPE_REF},
        {"HAL windowed in another format", machine_of({hal_other_format}), D3D_ENUM_REF_HAL_OTHER_FORMAT, 0,
         D3DDEVTYPE_REF},
        {"HAL windowed in the desktop format elsewhere",
         machine_of({hal_current_no_modes, standard_adapter()}), D3D_ENUM_REF_HAL_CURRENT_FORMAT, 0,
         D3DDEVTYPE_REF},
        {"nothing renders in a window", machine_of({no_window}), D3D_ENUM_NO_WINDOWED, 0, D3DDEVTYPE_HAL},
    };
    // Each case reports why the HAL was passed over and which adapter and device type became
    // current; a windowless HAL with no REF stays the current type with D3D_ENUM_NO_WINDOWED.
    for (const Case& c : cases) {
        Enumerated e = enumerate(c.machine);
        EXPECT_EQ(e.result, c.result) << c.name;
        EXPECT_EQ(e.record->current_adapter, c.adapter) << c.name;
        const AdapterInfo& adapter = e.record->adapters[e.record->current_adapter];
        EXPECT_EQ(adapter.device_types[e.record->current_device_type].type, c.type) << c.name;
    }
    // A machine with no adapters gives no adapter entries and the no-adapter code.
    Enumerated empty = enumerate(D3D8Machine{});
    EXPECT_EQ(empty.result, D3D_ENUM_NO_ADAPTER);
    EXPECT_EQ(empty.record->adapter_count, 0u);
}

TEST_F(AdapterEnumerationTest, AnAdapterWithoutUsableFormatsGivesItsSlotAway)
{
    D3D8AdapterProfile unusable = standard_adapter("First");
    unusable.hal->display_formats.clear();
    Enumerated e = enumerate(machine_of({unusable, standard_adapter("Second")}));
    // The adapter without formats is left out, so Second takes slot 0 while keeping its ordinal 1,
    // and the result is still S_OK.
    ASSERT_EQ(e.record->adapter_count, 1u);
    EXPECT_STREQ(e.record->adapters[0].identifier.Description, "Second");
    EXPECT_EQ(e.record->adapters[0].ordinal, 1u);
    EXPECT_EQ(e.result, S_OK);
}

// ---- Settings resolution -------------------------------------------------------------------------
class ModeChoiceTest : public D3D8SeamTest {};

TEST_F(ModeChoiceTest, SettingsAreCheckedClampedOrDefaulted)
{
    D3D8AdapterProfile standard = standard_adapter();
    D3D8AdapterProfile no_800 = scripted_adapter({display_mode(640, 480, 60), display_mode(1024, 768, 60)});
    GUID standard_id = standard.identifier.DeviceIdentifier;

    struct Case {
        const char* name;
        D3D8AdapterProfile adapter;
        std::function<void(RendererSettings&)> set;
        std::function<void(const DeviceSettings&)> check;
    };
    // Each case starts from an 800x600 request on device type 0 and changes only what it names.
    std::vector<Case> cases = {
        {"Device -1 takes the defaults", standard,
         [](RendererSettings& s) {
             // Device type -1 replaces every setting with the adapter's defaults, overriding the
             // 1024x768, 60 Hz, 4-sample and software values given here.
             s.device_type = -1;
             s.back_buffer_width = 1024, s.back_buffer_height = 768;
             s.refresh_rate = 60;
             s.multisample_type = 4;
             s.force_software_vp = 1;
         },
         [&](const DeviceSettings& d) {
             const RendererSettings& s = d.settings;
             EXPECT_EQ(s.device_type, 0);
             EXPECT_EQ(s.adapter, 0u);
             EXPECT_EQ(s.back_buffer_width, 640u);
             EXPECT_EQ(s.back_buffer_height, 480u);
             EXPECT_EQ(s.refresh_rate, 0u);
             EXPECT_EQ(s.multisample_type, 0u);
             EXPECT_EQ(s.wait_vsync, 1);
             EXPECT_EQ(s.force_software_vp, 0);
             EXPECT_EQ(s.sort_alpha_texture, 1);
             EXPECT_EQ(s.mipmap, 1);
             EXPECT_EQ(s.gamma, 1.0f);
             EXPECT_EQ(std::memcmp(&s.device_identifier, &standard_id, sizeof(GUID)), 0);
             EXPECT_EQ(s.back_buffer_32bit, 1);
             EXPECT_EQ(s.texture_filter, 2u);
             EXPECT_EQ(s.anisotropy, 4u); // the device's 16, at most 4
             EXPECT_EQ(s.compressed_texture, 1);
             EXPECT_EQ(s.gamma_enable, 0); // it renders in a window
             EXPECT_EQ(s.water_vs + s.wind_vs + s.cloud_vs + s.point_light_vs, 4);
             EXPECT_EQ(d.present.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_ONE);
             EXPECT_EQ(d.present.BackBufferFormat, D3DFMT_X8R8G8B8);
             EXPECT_EQ(d.present.AutoDepthStencilFormat, D3DFMT_D24S8);
             EXPECT_EQ(d.present.MultiSampleType, D3DMULTISAMPLE_NONE);
             EXPECT_EQ(s.behaviour_flags, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
         }},
        {"adapter 5 on a one-adapter machine is adapter 0", standard,
         [](RendererSettings& s) { s.adapter = 5; },
         [](const DeviceSettings& d) {
             // An adapter index past the count falls back to 0, while the requested 800x600 mode
             // is kept.
             EXPECT_EQ(d.settings.adapter, 0u);
             EXPECT_EQ(d.present.BackBufferWidth, 800u); // the mode is kept
         }},
        {"a device type past the count is clamped", standard, [](RendererSettings& s) { s.device_type = 3; },
         [](const DeviceSettings& d) { EXPECT_EQ(d.settings.device_type, 0); }},
        {"another adapter's identifier takes the defaults", standard,
         [](RendererSettings& s) {
             // A nonzero identifier that matches no adapter discards the request and takes the
             // defaults, including the adapter's own identifier.
             s.device_identifier = GUID{1, 2, 3, {4}};
         },
         [&](const DeviceSettings& d) {
             EXPECT_EQ(d.present.BackBufferWidth, 640u);
             EXPECT_EQ(std::memcmp(&d.settings.device_identifier, &standard_id, sizeof(GUID)), 0);
         }},
        {"a zero identifier keeps the settings", standard, [](RendererSettings&) {},
         [](const DeviceSettings& d) {
             EXPECT_EQ(d.present.BackBufferWidth, 800u);
             // wait_vsync stays 0 rather than the 1 the defaults give, showing the request was
             // kept as it was.
             EXPECT_EQ(d.settings.wait_vsync, 0);
         }},
        {"a missing 800x600 takes the defaults, windowed too", no_800,
         [](RendererSettings& s) { s.windowed = 1; },
         [](const DeviceSettings& d) {
             // A missing mode resets the size to 640x480 but keeps the windowed request; in a
             // window the back buffer takes the desktop's format and the interval stays at
             // default.
             EXPECT_EQ(d.settings.windowed, 1);
             EXPECT_TRUE(d.present.Windowed);
             EXPECT_EQ(d.present.BackBufferWidth, 640u);
             EXPECT_EQ(d.present.BackBufferHeight, 480u);
             EXPECT_EQ(d.present.BackBufferFormat, D3DFMT_X8R8G8B8); // the desktop's format
             EXPECT_EQ(d.present.AutoDepthStencilFormat, D3DFMT_D24S8);
             EXPECT_EQ(d.present.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
         }},
        {"refresh 75 on a 60-only mode becomes 0", standard, [](RendererSettings& s) { s.refresh_rate = 75; },
         [](const DeviceSettings& d) {
             // 75 Hz is not among 800x600's rates, so the refresh falls back to 0 for the
             // adapter's default.
             EXPECT_EQ(d.settings.refresh_rate, 0u);
             EXPECT_EQ(d.present.FullScreen_RefreshRateInHz, 0u);
         }},
        {"a listed refresh rate is kept", standard,
         [](RendererSettings& s) {
             s.back_buffer_width = 640, s.back_buffer_height = 480;
             // 640x480 lists 75 Hz, so that rate is passed on.
             s.refresh_rate = 75;
         },
         [](const DeviceSettings& d) { EXPECT_EQ(d.present.FullScreen_RefreshRateInHz, 75u); }},
        {"full screen in 16 bits", standard, [](RendererSettings& s) { s.wait_vsync = 0; },
         [](const DeviceSettings& d) {
             // back_buffer_32bit is unset, so full screen uses 565 with a D16 depth buffer, and
             // without vsync it presents immediately.
             EXPECT_EQ(d.present.BackBufferFormat, D3DFMT_R5G6B5);
             EXPECT_EQ(d.present.AutoDepthStencilFormat, D3DFMT_D16);
             EXPECT_EQ(d.present.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
             EXPECT_EQ(d.present.BackBufferCount, 1u);
             EXPECT_EQ(d.present.SwapEffect, D3DSWAPEFFECT_DISCARD);
             EXPECT_TRUE(d.present.EnableAutoDepthStencil);
         }},
        {"samples the mode offers are used", standard, [](RendererSettings& s) { s.multisample_type = 4; },
         [](const DeviceSettings& d) { EXPECT_EQ(d.present.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES); }},
        {"samples it lacks leave none", standard, [](RendererSettings& s) { s.multisample_type = 3; },
         [](const DeviceSettings& d) { EXPECT_EQ(d.present.MultiSampleType, D3DMULTISAMPLE_NONE); }},
        {"anisotropy 0 becomes 1, filter 7 becomes 2, triple buffering two buffers", standard,
         [](RendererSettings& s) {
             s.anisotropy = 0;
             s.texture_filter = 7;
             s.triple_buffer = 1;
         },
         [](const DeviceSettings& d) {
             EXPECT_EQ(d.settings.anisotropy, 1u);
             EXPECT_EQ(d.settings.texture_filter, 2u);
             EXPECT_EQ(d.present.BackBufferCount, 2u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererSettings settings = chosen_settings(800, 600);
        c.set(settings);
        Chosen chosen = choose(machine_of({c.adapter}), settings);
        ASSERT_EQ(chosen.result, S_OK);
        // In every case the presentation window is the requested one.
        EXPECT_EQ(chosen.device.present.hDeviceWindow, fake_window());
        c.check(chosen.device);
    }
}

TEST_F(ModeChoiceTest, OldDriverFlagMarksTheOneDriverLine)
{
    // Packs the four parts of a driver version into 16-bit fields, most significant first, as
    // DriverVersion holds them.
    auto version = [](std::int64_t product, std::int64_t v, std::int64_t sub, std::int64_t build) {
        return product << 48 | v << 32 | sub << 16 | build;
    };
    // Only the first vendor's 6.13.10.2831 is marked old; build 2832, subversion 14 or the other
    // vendor are not.
    struct Case {
        DWORD vendor;
        std::int64_t version;
        std::uint8_t old;
    } cases[] = {
        {0x10DE, version(6, 13, 10, 2831), 1},
        {0x10DE, version(6, 13, 10, 2832), 0},
        {0x10DE, version(6, 14, 10, 100), 0},
        {0x1002, version(6, 13, 10, 100), 0},
    };
    for (const Case& c : cases) {
        D3D8AdapterProfile adapter = standard_adapter();
        adapter.identifier.VendorId = c.vendor;
        adapter.identifier.DriverVersion = c.version;
        RendererSettings settings = chosen_settings(800, 600);
        settings.old_driver = 1; // cleared before it is judged
        EXPECT_EQ(choose(machine_of({adapter}), settings).device.settings.old_driver, c.old) << c.version;
    }
}

TEST_F(ModeChoiceTest, ClampSelectionKeepsEachIndexInsideItsList)
{
    D3D8AdapterProfile two_types = standard_adapter("Second");
    two_types.ref = d3d8_hardware_profile();
    Enumerated e = enumerate(machine_of({standard_adapter(), two_types}));
    ASSERT_EQ(e.record->adapter_count, 2u);
    const std::uint32_t modes = e.record->adapters[1].device_types[1].mode_count;
    struct Case {
        std::uint32_t adapter;
        std::int32_t type;
        std::uint32_t mode;
        std::uint32_t adapter_after;
        std::int32_t type_after;
        std::uint32_t mode_after;
    };
    // Indices in range stay. Indices that are too large clamp to the last adapter, type or mode. A
    // type of -1 becomes 0 while an all-ones adapter clamps to the last. A type past the first
    // adapter's single type drops to 0.
    const Case cases[] = {
        {0, 0, 1, 0, 0, 1},           {1, 1, modes - 1, 1, 1, modes - 1},
        {7, 9, 999, 1, 1, modes - 1}, {0xFFFFFFFF, -1, 0, 1, 0, 0}, // negative values from a file
        {0, 1, 0, 0, 0, 0},                                         // the first adapter has one type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.adapter << " " << c.type << " " << c.mode);
        std::uint32_t adapter = c.adapter;
        std::int32_t type = c.type;
        std::uint32_t mode = c.mode;
        d3d_clamp_selection(adapter, type, *e.record, mode);
        EXPECT_EQ(adapter, c.adapter_after);
        EXPECT_EQ(type, c.type_after);
        EXPECT_EQ(mode, c.mode_after);
    }
    std::uint32_t adapter = 3;
    std::int32_t type = -4;
    std::uint32_t mode = 8;
    d3d_clamp_selection(adapter, type, *std::make_unique<AdapterEnumeration>(), mode);
    EXPECT_EQ(adapter, 3u) << "nothing to clamp against";
    EXPECT_EQ(type, -4);
}

TEST_F(ModeChoiceTest, NothingToChooseFailsWithTheNoAdapterCode)
{
    EXPECT_EQ(choose(D3D8Machine{}, chosen_settings(640, 480)).result, D3D_ENUM_NO_ADAPTER);
}

TEST_F(ModeChoiceTest, DefaultsFollowTheDeviceTypesCaps)
{
    D3D8AdapterProfile adapter = standard_adapter();
    D3D8DeviceTypeProfile& hal = *adapter.hal;
    // A windowless HAL with vertex shader 1.0, no linear mip filtering, anisotropy 2, only
    // A8R8G8B8 and DXT1 textures and no windowed multisampling.
    hal = windowless(hal);
    hal.caps.VertexShaderVersion = D3DVS_VERSION(1, 0);
    hal.caps.TextureFilterCaps &= ~D3DPTFILTERCAPS_MIPFLINEAR;
    hal.caps.MaxAnisotropy = 2;
    hal.texture_formats = {D3DFMT_A8R8G8B8, D3DFMT_DXT1};
    hal.multisample_windowed.clear();
    Enumerated e = enumerate(machine_of({adapter}));
    RendererSettings s;
    s.window = fake_window();
    s.windowed = 1;
    // Defaults keep window and windowed as given and fill the rest from caps: filter 1 without
    // linear mip filtering, anisotropy at the device's 2, no vertex-shader effects at version 1.0,
    // and no compressed textures with DXT1 alone.
    d3d_default_settings(*e.record, s);
    EXPECT_EQ(s.window, fake_window());
    EXPECT_EQ(s.windowed, 1);
    EXPECT_EQ(s.texture_filter, 1u);
    EXPECT_EQ(s.anisotropy, 2u);
    EXPECT_EQ(s.compressed_texture, 0);
    EXPECT_EQ(s.gamma_enable, 1); // no window rendering, full-screen gamma
    EXPECT_EQ(s.water_vs + s.wind_vs + s.cloud_vs + s.point_light_vs, 0);
    EXPECT_EQ(s.caps_multisampling, 1); // the full-screen table counts for a windowless type
    EXPECT_EQ(s.caps_a8r8g8b8_textures, 1);
    EXPECT_EQ(s.caps_x8r8g8b8_textures, 0);
    EXPECT_EQ(s.caps_environment_bump, 0); // no V8U8 textures
    EXPECT_EQ(s.caps_dot_product_bump, 1);
    EXPECT_EQ(s.caps_blend_operations, 1);
}

// ---- Mode text -----------------------------------------------------------------------------------
TEST(D3DModeString, NamesSizeFormatsSamplesAndFlagsInOrder)
{
    // The text is the size, the bit count with its format, the depth format, the sample count if
    // any, then the flags and DX8.1; a format the table lacks prints other and drops the depth
    // text.
    struct Case {
        UINT width, height;
        D3DFORMAT format, depth;
        D3DMULTISAMPLE_TYPE samples;
        DWORD flags;
        const char* text;
    } cases[] = {
        {640, 480, D3DFMT_X8R8G8B8, D3DFMT_D16, D3DMULTISAMPLE_4_SAMPLES,
         D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
         "640x480x32(X888)(D16)(4 samples) HWVP(pure) DX8.1"},
        {800, 600, D3DFMT_R5G6B5, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
         D3DCREATE_PUREDEVICE | D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE |
             D3DCREATE_MULTITHREADED,
         "800x600x16(565)(D24S8) MultiThreaded Fpu_Preserve SWVP(pure) DX8.1"},
        {1024, 768, D3DFMT_X1R5G5B5, D3DFMT_D15S1, D3DMULTISAMPLE_NONE, D3DCREATE_MIXED_VERTEXPROCESSING,
         "1024x768x16(555)(D15S1) MixedVP DX8.1"},
        {320, 200, D3DFMT_A8R8G8B8, D3DFMT_D24X4S4, D3DMULTISAMPLE_2_SAMPLES, 0,
         "320x200x32(8888)(D24X4S4)(2 samples) DX8.1"},
        {1, 2, D3DFMT_R8G8B8, D3DFMT_D32, D3DMULTISAMPLE_NONE, 0, "1x2x24(888)(D32) DX8.1"},
        {3, 4, D3DFMT_A1R5G5B5, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, "3x4xother DX8.1"},
        {5, 6, D3DFMT_X8R8G8B8, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, "5x6x32(X888)(D24X8) DX8.1"},
    };
    // d3d_mode_string reads the global device settings, so they are saved, filled for each case
    // and restored.
    DeviceSettings saved = g_device_settings;
    for (const Case& c : cases) {
        g_device_settings.present.BackBufferWidth = c.width;
        g_device_settings.present.BackBufferHeight = c.height;
        g_device_settings.present.BackBufferFormat = c.format;
        g_device_settings.present.AutoDepthStencilFormat = c.depth;
        g_device_settings.present.MultiSampleType = c.samples;
        g_device_settings.settings.behaviour_flags = c.flags;
        char text[D3D_MODE_TEXT_SIZE];
        d3d_mode_string(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    g_device_settings = saved;
}

// ---- The device ----------------------------------------------------------------------------------
namespace {

// The archive with every vertex-shader object the table names, so the device's start-up loads
// them all, and the engine globals put back after each test.
class D3DDeviceTest : public D3D8SeamTest {
protected:
    void SetUp() override
    {
        D3D8SeamTest::SetUp();
        std::set<std::string> names;
        std::vector<ArchiveSource> files;
        // One minimal program serves every slot; the set writes each shader name once, since slots
        // can share a name.
        std::vector<std::uint8_t> program = vso_bytes(vso_minimal_program());
        for (int slot = 1; slot <= SHADER_COUNT; ++slot)
            if (names.insert(shader_name(slot)).second)
                files.push_back({std::string("data\\vs_dx8\\") + shader_name(slot) + ".vso", program});
        // The archive is written as the data pair in the temporary folder, and the file system
        // starts at that folder with a trailing backslash.
        ASSERT_TRUE(archive_write_pair(m_folder.path(), "data", archive_build(files)));
        ASSERT_EQ(vfs::Startup((m_folder.windows() + "\\").c_str()), S_OK);
        d3d8_seam_set_machine(machine_of({standard_adapter()}));
        // The window origin is saved here and put back in TearDown, since reset tests move it.
        m_saved_origin = g_window_origin;
    }
    void TearDown() override
    {
        // The device shuts down before the file system closes, and the globals return to their
        // defaults for the next test.
        D3D::Shutdown();
        vfs_close_all();
        g_device_settings = DeviceSettings{};
        g_tex_x8r8g8b8_ok = g_tex_a8r8g8b8_ok = false;
        g_window_origin = m_saved_origin;
        D3D8SeamTest::TearDown();
    }

    static RendererSettings windowed_settings(HWND window = fake_window())
    {
        RendererSettings s = chosen_settings(640, 480);
        s.window = window;
        s.windowed = 1;
        return s;
    }

    TempFolder m_folder;
    WindowOrigin m_saved_origin;
};

int count_software_shaders()
{
    int count = 0;
    for (int slot = 1; slot <= SHADER_COUNT; ++slot) {
        // Slots without a shader give null and are skipped; only shaders created for software
        // processing count.
        const D3DVertexShader* shader = d3d8_vertex_shader(*g_d3d_device, shader_handle(slot));
        if (shader && shader->usage == D3DUSAGE_SOFTWAREPROCESSING) ++count;
    }
    return count;
}

} // namespace

TEST_F(D3DDeviceTest, InitializeCreatesTheDeviceWithStatesShadersFogAndGamma)
{
    RendererSettings s = windowed_settings();
    s.gamma_enable = 1;
    s.gamma = 2.0f;
    ASSERT_EQ(D3D::Initialize(s), S_OK);
    ASSERT_NE(g_d3d_device, nullptr);
    EXPECT_TRUE(g_requested_windowed);
    // A standard adapter with vertex shader 1.1 gets hardware, pure processing, and nothing falls
    // back to software.
    EXPECT_EQ(d3d8_behavior_flags(*g_d3d_device), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
    EXPECT_FALSE(g_vp_software);
    EXPECT_FALSE(g_vs_software);
    EXPECT_TRUE(g_tex_x8r8g8b8_ok);
    EXPECT_TRUE(g_tex_a8r8g8b8_ok);
    EXPECT_EQ(g_device_caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
    EXPECT_EQ(g_fog_near, 5.0f);
    EXPECT_EQ(g_fog_far, 300.0f);
    // Fog near 5 and far 300 give the linear factor (far - z) / (far - near), written as z *
    // -1/295 + 300/295.
    EXPECT_FLOAT_EQ(g_fog_vs_constants[0], -1.0f / 295.0f);
    EXPECT_FLOAT_EQ(g_fog_vs_constants[1], 300.0f / 295.0f);
    EXPECT_EQ(d3d8_vertex_shader_count(*g_d3d_device), std::size_t(SHADER_COUNT));
    EXPECT_EQ(count_software_shaders(), 0);
    EXPECT_EQ(d3d8_present_parameters(*g_d3d_device).BackBufferFormat, D3DFMT_X8R8G8B8);
    // The renderer's defaults reached the device.
    EXPECT_EQ(d3d8_device_state(*g_d3d_device).render[D3DRS_LIGHTING], DWORD(FALSE));
    const D3DGAMMARAMP& ramp = d3d8_device_state(*g_d3d_device).gamma_ramp;
    // Gamma 2 raises i/255 to the power 1/2: entry 64 is sqrt(64/255) * 65535, truncated.
    EXPECT_EQ(ramp.green[64], WORD(std::pow(64 * 0.003921569f, 0.5f) * 65535.0f));
    // The standard adapter cannot calibrate, so the ramp is set without calibration.
    EXPECT_EQ(d3d8_device_state(*g_d3d_device).gamma_flags, D3DSGR_NO_CALIBRATION);
}

TEST_F(D3DDeviceTest, SoftwareProcessingIsForcedBySettingOrMissingHardware)
{
    RendererSettings s = windowed_settings();
    s.force_software_vp = 1;
    ASSERT_EQ(D3D::Initialize(s), S_OK);
    EXPECT_EQ(d3d8_behavior_flags(*g_d3d_device), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    EXPECT_TRUE(g_vp_software);
    EXPECT_TRUE(g_vs_software);
    // Forcing software processing creates every shader for software processing.
    EXPECT_EQ(count_software_shaders(), SHADER_COUNT);
    D3D::Shutdown();

    D3D8AdapterProfile vs10 = standard_adapter();
    // Hardware vertex shader 1.0 also forces software processing.
    vs10.hal->caps.VertexShaderVersion = D3DVS_VERSION(1, 0);
    d3d8_seam_set_machine(machine_of({vs10}));
    ASSERT_EQ(D3D::Initialize(windowed_settings()), S_OK);
    EXPECT_EQ(d3d8_behavior_flags(*g_d3d_device), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    EXPECT_EQ(count_software_shaders(), SHADER_COUNT);
}

TEST_F(D3DDeviceTest, MultithreadedOnlyWhenForcedSinceTheRegistryHasNoDebugRuntime)
{
    ASSERT_EQ(D3D::Initialize(windowed_settings()), S_OK);
    // Without the force flag the device is not multithreaded.
    EXPECT_FALSE(d3d8_behavior_flags(*g_d3d_device) & D3DCREATE_MULTITHREADED);
    // Shut down before the second Initialize so a new device is created.
    D3D::Shutdown();
    RendererSettings s = windowed_settings();
    s.force_multithreaded = 1;
    ASSERT_EQ(D3D::Initialize(s), S_OK);
    EXPECT_TRUE(d3d8_behavior_flags(*g_d3d_device) & D3DCREATE_MULTITHREADED);
    char text[D3D_MODE_TEXT_SIZE];
    d3d_mode_string(text, sizeof text);
    EXPECT_STREQ(text, "640x480x32(X888)(D24S8) MultiThreaded HWVP(pure) DX8.1");
}

TEST_F(D3DDeviceTest, InitializeFailsWithoutCreatingADeviceWhenNothingCanBeChosen)
{
    d3d8_seam_set_machine(D3D8Machine{});
    // With no adapter, Initialize returns the enumeration's code and creates no device.
    EXPECT_EQ(D3D::Initialize(windowed_settings()), D3D_ENUM_NO_ADAPTER);
    EXPECT_EQ(g_d3d_device, nullptr);
    D3D::Shutdown();
    // A failing Direct3DCreate8 gives ERR_D3D_CREATE and leaves g_d3d null.
    d3d8_seam_fail(D3D8Call::Create, E_FAIL);
    EXPECT_EQ(D3D::Initialize(windowed_settings()), ERR_D3D_CREATE);
    EXPECT_EQ(g_d3d, nullptr);
}

TEST_F(D3DDeviceTest, FailedCreateDeviceThrowsWithTheModeDescription)
{
    d3d8_seam_fail(D3D8Call::CreateDevice, D3DERR_NOTAVAILABLE);
    std::string text;
    try {
        D3D::Initialize(windowed_settings());
    } catch (const RuntimeError& error) {
        text = error.text;
    }
    char expected[ERR_DETAIL_SIZE];
    // The expected message is built by the same HRESULT formatter, with the mode description
    // appended to the fixed text.
    err_hresult_text(D3DERR_NOTAVAILABLE,
                     "Failed to create D3D device.\r\nYour hardware may not\r\nmeet the requirements.\r\n"
                     "640x480x32(X888)(D24S8) HWVP(pure) DX8.1",
                     expected, sizeof expected);
    EXPECT_EQ(text, std::string(expected) + "\nd3d_core(394)\n");
    EXPECT_EQ(g_d3d_device, nullptr);
}

TEST_F(D3DDeviceTest, GammaRampFollowsTheClampedValue)
{
    D3D8AdapterProfile calibrating = standard_adapter();
    calibrating.hal->caps.Caps2 |= D3DCAPS2_CANCALIBRATEGAMMA;
    d3d8_seam_set_machine(machine_of({calibrating}));
    ASSERT_EQ(D3D::Initialize(windowed_settings()), S_OK);
    RendererSettings& s = g_device_settings.settings;
    auto ramp_for = [&](float gamma, bool apply) {
        s.gamma = gamma;
        d3d_set_gamma(apply);
        return d3d8_device_state(*g_d3d_device).gamma_ramp;
    };
    s.gamma_enable = 0;
    // With GammaEnable 0 no ramp is sent at all, so the call count does not change.
    std::uint64_t calls = d3d8_call_counts(*g_d3d_device).gamma_ramps;
    ramp_for(2.0f, true);
    EXPECT_EQ(d3d8_call_counts(*g_d3d_device).gamma_ramps, calls); // nothing without GammaEnable

    s.gamma_enable = 1;
    // Not applying sends the identity ramp i * 257, which maps 255 to 65535; a calibrating device
    // gets D3DSGR_CALIBRATE.
    D3DGAMMARAMP identity = ramp_for(3.0f, false);
    for (int i : {0, 1, 128, 255})
        EXPECT_EQ(identity.red[i], WORD(i * 257)) << i;
    EXPECT_EQ(d3d8_device_state(*g_d3d_device).gamma_flags, D3DSGR_CALIBRATE);
    D3DGAMMARAMP two = ramp_for(2.0f, true);
    for (int i : {0, 1, 100, 254, 255})
        EXPECT_EQ(two.blue[i], WORD(std::pow(i * 0.003921569f, 0.5f) * 65535.0f)) << i;
    // Gamma is clamped to 0.25 through 5: 0.1 gives the 0.25 ramp, 9 gives the 5 ramp, and the two
    // ends differ.
    D3DGAMMARAMP low = ramp_for(0.1f, true), quarter = ramp_for(0.25f, true);
    D3DGAMMARAMP high = ramp_for(9.0f, true), five = ramp_for(5.0f, true);
    EXPECT_EQ(std::memcmp(&low, &quarter, sizeof low), 0);
    EXPECT_EQ(std::memcmp(&high, &five, sizeof high), 0);
    EXPECT_NE(std::memcmp(&quarter, &five, sizeof five), 0);
}

TEST_F(D3DDeviceTest, ClearBlackReportsALostDeviceAndClearsOtherwise)
{
    ASSERT_EQ(D3D::Initialize(windowed_settings()), S_OK);
    std::uint64_t clears = d3d8_call_counts(*g_d3d_device).clears;
    // The device reports lost once, then usable.
    d3d8_seam_script_cooperative({D3DERR_DEVICELOST, D3D_OK});
    // While the device is lost, clear_black returns the lost code without calling Clear.
    EXPECT_EQ(d3d_clear_black(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), D3DERR_DEVICELOST);
    EXPECT_EQ(d3d8_call_counts(*g_d3d_device).clears, clears);
    EXPECT_EQ(d3d_clear_black(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), D3D_OK);
    EXPECT_EQ(d3d8_call_counts(*g_d3d_device).clears, clears + 1);
    DWORD pixel;
    std::memcpy(&pixel, d3d8_surface_bits(d3d8_back_buffer(*g_d3d_device)), 4);
    // The cleared pixel reads 0xFF000000: black, with the top byte set.
    EXPECT_EQ(pixel, 0xFF000000u);
}

TEST_F(D3DDeviceTest, FailedResetStaysPendingUntilARetrySucceeds)
{
    ASSERT_EQ(D3D::Initialize(windowed_settings()), S_OK);
    // The reset takes its windowed or full-screen mode from g_requested_windowed.
    g_requested_windowed = true;
    d3d8_seam_fail(D3D8Call::Reset, D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(d3d_reset_device(), D3DERR_DRIVERINTERNALERROR);
    EXPECT_TRUE(g_d3d_reset_pending);
    EXPECT_EQ(d3d8_vertex_shader_count(*g_d3d_device), 0u); // deleted before the reset, not restored
    // The device stays in the not-reset state and the reset stays pending.
    EXPECT_EQ(g_d3d_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    EXPECT_EQ(d3d_reset_device(), S_OK);
    EXPECT_FALSE(g_d3d_reset_pending);
    // A successful retry recreates all shaders and clears the pending flag.
    EXPECT_EQ(d3d8_vertex_shader_count(*g_d3d_device), std::size_t(SHADER_COUNT));
    EXPECT_EQ(g_d3d_device->TestCooperativeLevel(), D3D_OK);

    // A machine that offers nothing any more fails the reset before the device is touched.
    IDirect3D8* working = g_d3d;
    // An IDirect3D8 over an empty machine replaces g_d3d; the working one is put back afterwards.
    d3d8_seam_set_machine(D3D8Machine{});
    g_d3d = Direct3DCreate8(D3D_SDK_VERSION);
    std::uint64_t resets = d3d8_call_counts(*g_d3d_device).resets;
    EXPECT_EQ(d3d_reset_device(), E_FAIL);
    EXPECT_TRUE(g_d3d_reset_pending);
    // Mode choice fails first, so the device's reset count does not change.
    EXPECT_EQ(d3d8_call_counts(*g_d3d_device).resets, resets);
    g_d3d->Release();
    g_d3d = working;
}

TEST_F(D3DDeviceTest, ResetRestylesAndPlacesTheWindow)
{
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.lpszClassName = "D3DCoreTestWindow";
    ASSERT_NE(RegisterClassExA(&window_class), 0);
    // The window starts with style 0x10CB0000 at 660x520.
    HWND window = CreateWindowExA(0, "D3DCoreTestWindow", "device", 0x10CB0000, 10, 10, 660, 520, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(D3D::Initialize(windowed_settings(window)), S_OK);

    // A remembered position of 900,700 lies outside the 640x480 back buffer; coming back to a
    // window pulls it to 639,479.
    g_window_origin.remembered_x = 900;
    g_window_origin.remembered_y = 700;
    // Full screen gives the window style 0x90000000 and the back buffer's 640x480 size.
    g_requested_windowed = false;
    ASSERT_EQ(d3d_reset_device(), S_OK);
    EXPECT_FALSE(d3d8_present_parameters(*g_d3d_device).Windowed);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), 0x90000000u);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 640);
    EXPECT_EQ(rect.bottom - rect.top, 480);

    g_requested_windowed = true;
    // Going back to a window restores the original style.
    ASSERT_EQ(d3d_reset_device(), S_OK);
    EXPECT_TRUE(d3d8_present_parameters(*g_d3d_device).Windowed);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), 0x10CB0000u);
    // Back from full screen the position is pulled onto the back buffer's area.
    EXPECT_EQ(g_window_origin.remembered_x, 639);
    EXPECT_EQ(g_window_origin.remembered_y, 479);
    RECT expected{0, 0, 640, 480};
    // AdjustWindowRect turns the 640x480 client area into the framed window size, so the window's
    // corner is the remembered 639,479 plus the frame offset.
    AdjustWindowRect(&expected, 0x10CB0000, FALSE);
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, expected.left + 639);
    EXPECT_EQ(rect.top, expected.top + 479);
    EXPECT_EQ(rect.right - rect.left, expected.right - expected.left);
    EXPECT_EQ(d3d8_vertex_shader_count(*g_d3d_device), std::size_t(SHADER_COUNT));

    D3D::Shutdown();
    DestroyWindow(window);
    UnregisterClassA("D3DCoreTestWindow", nullptr);
}
