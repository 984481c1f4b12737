/*
 * Exercises the DirectInput 8 layer against its test seams, checking return codes and the states
 * devices report. The fixture resets the seam, hides host pads, opens an active window and creates
 * one IDirectInput8A. Each test then attaches described or virtual pads, queues scripted input,
 * sends host events or injects failures before it creates, configures and acquires devices. The
 * helpers gather enumeration results through callbacks and build property headers and sine effects
 * as the engine would. Devices made through the fixture are released in TearDown before the input
 * object and before the seam is reset again.
 */
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"
#include "platform/impl/test_seams.h"
#include "window_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;

namespace {

// SDL's hat bits.
constexpr int k_hat_centred = 0;
constexpr int k_hat_up = 1;
// Combined bits read back as one POV angle in hundredths of a degree: up|right (3) comes back as
// 4500 in the virtual joystick test.
constexpr int k_hat_right = 2;

// Header fields go in DIPROPHEADER order (size, header size, object, how). With DIPH_DEVICE the
// object must stay 0, and a nonzero one is refused in PropertiesCheckTheirTargets.
DIPROPDWORD property_dword(DWORD value, DWORD how = DIPH_DEVICE, DWORD object = 0)
{
    return {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), object, how}, value};
}

// Same header as property_dword, followed by the range's minimum and maximum. A minimum equal to
// the maximum is refused as an empty range.
DIPROPRANGE property_range(LONG min, LONG max, DWORD how = DIPH_DEVICE, DWORD object = 0)
{
    return {{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), object, how}, min, max};
}

// Collects a copy of each instance EnumDevices reports. A stop_after of 0 never equals a size
// reached after a push, so everything is listed; with 1 the callback returns DIENUM_STOP after the
// first device and the list has one entry. The list is returned even when EnumDevices fails,
// alongside the failed expectation.
std::vector<DIDEVICEINSTANCEA> enumerate(IDirectInput8A* input, DWORD type, DWORD flags, int stop_after = 0)
{
    struct Context {
        std::vector<DIDEVICEINSTANCEA> seen;
        int stop_after;
    } context{{}, stop_after};
    HRESULT hr = input->EnumDevices(
        type,
        [](const DIDEVICEINSTANCEA* instance, void* data) -> BOOL {
            auto* context = static_cast<Context*>(data);
            context->seen.push_back(*instance);
            return int(context->seen.size()) == context->stop_after ? DIENUM_STOP : DIENUM_CONTINUE;
        },
        &context, flags);
    EXPECT_EQ(hr, DI_OK);
    return context.seen;
}

std::vector<DIDEVICEOBJECTINSTANCEA> objects_of(IDirectInputDevice8A* device, DWORD flags)
{
    // Every object matching the type flags is copied; the callback never stops early.
    std::vector<DIDEVICEOBJECTINSTANCEA> seen;
    EXPECT_EQ(device->EnumObjects(
                  [](const DIDEVICEOBJECTINSTANCEA* object, void* data) -> BOOL {
                      static_cast<std::vector<DIDEVICEOBJECTINSTANCEA>*>(data)->push_back(*object);
                      return DIENUM_CONTINUE;
                  },
                  &seen, flags),
              DI_OK);
    return seen;
}

// A sine effect as the engine prepares them: offsets of X and Y, cartesian, a DIPERIODIC.
struct SineEffect {
    DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
    LONG directions[2] = {0, 0};
    // Magnitude, offset, phase, then a 50000 microsecond period, which the seam reports back as
    // period_us.
    DIPERIODIC periodic{10000, 0, 0, 50000};
    DIEFFECT effect{};

    // The defaults are full magnitude, a 0.4 second duration and nominal gain. The load test
    // passes 8000 at gain 5000 to see the gain halve the magnitude.
    SineEffect(DWORD magnitude = 10000, DWORD duration = 400000, DWORD gain = DI_FFNOMINALMAX)
    {
        periodic.dwMagnitude = magnitude;
        effect.dwSize = sizeof(DIEFFECT);
        effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
        effect.dwDuration = duration;
        effect.dwGain = gain;
        effect.dwTriggerButton = DIEB_NOTRIGGER;
        effect.cAxes = 2;
        effect.rgdwAxes = axes;
        effect.rglDirection = directions;
        effect.cbTypeSpecificParams = sizeof(DIPERIODIC);
        effect.lpvTypeSpecificParams = &periodic;
    }
    SineEffect(const SineEffect&) = delete;
};

// Each test gets a fresh active window, a seam with no pads but the ones it attaches, and one
// IDirectInput8A. Devices made through device() are released for it.
class DinputTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Clearing the seam before anything is created keeps pads, queued input and injected
        // failures of a previous test out. Hiding host pads makes enumeration count only the pads
        // the test attaches.
        dinput_seam_reset();
        dinput_seam_show_host_pads(false);
        m_window = create();
        // Messages are drained so that the window's activation is processed before the assertion
        // and the foreground checks rely on it.
        drain();
        ASSERT_EQ(GetActiveWindow(), m_window);
        ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(&m_input), nullptr),
                  DI_OK);
    }

    void TearDown() override
    {
        // Devices are released before the IDirectInput8A that created them and before the seam
        // reset. Effects created by tests are released by the tests themselves.
        for (IDirectInputDevice8A* device : m_devices)
            device->Release();
        if (m_input) m_input->Release();
        dinput_seam_reset();
        seam_log_enable(false);
        seam_log_clear();
        WindowTest::TearDown();
    }

    IDirectInputDevice8A* device(const GUID& instance)
    {
        IDirectInputDevice8A* made = nullptr;
        // A failed creation is recorded as a test failure but only returns null, so callers that
        // go on must check the result.
        EXPECT_EQ(m_input->CreateDevice(instance, &made, nullptr), DI_OK);
        if (made) m_devices.push_back(made);
        return made;
    }

    // A device with its data format and level, acquired.
    IDirectInputDevice8A* acquired(const GUID& instance, const DIDATAFORMAT& format,
                                   DWORD level = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)
    {
        IDirectInputDevice8A* made = device(instance);
        if (!made) return nullptr;
        // Each step is an expectation rather than an assertion, so a failure here still returns
        // the device and the test's later reads show the consequence.
        EXPECT_EQ(made->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(made->SetCooperativeLevel(m_window, level), DI_OK);
        EXPECT_EQ(made->Acquire(), DI_OK);
        return made;
    }

    GUID pad_guid(DWORD flags = DIEDFL_ATTACHEDONLY, std::size_t index = 0)
    {
        // pads.size() is checked before indexing. With too few pads an empty GUID comes back, and
        // the expectation above reports the shortfall.
        auto pads = enumerate(m_input, DI8DEVCLASS_GAMECTRL, flags);
        EXPECT_GT(pads.size(), index);
        return pads.size() > index ? pads[index].guidInstance : GUID{};
    }

    HWND m_window = nullptr;
    IDirectInput8A* m_input = nullptr;
    std::vector<IDirectInputDevice8A*> m_devices;
};

} // namespace

TEST_F(DinputTest, CreateChecksVersionInterfaceAndAggregation)
{
    // A non-null outer pointer asks for aggregation. &outer also serves as a non-null starting
    // value that each failing call must overwrite with null.
    int outer = 0;
    struct Case {
        DWORD version;
        const GUID* iid;
        void* outer;
        HRESULT expected;
    } cases[] = {
        {0x0700, &IID_IDirectInput8A, nullptr, DIERR_OLDDIRECTINPUTVERSION},
        {0x0900, &IID_IDirectInput8A, nullptr, DIERR_BETADIRECTINPUTVERSION},
        {0x0800, &GUID_SysMouse, nullptr, DIERR_NOINTERFACE},
        {0x0800, &IID_IDirectInput8A, &outer, DIERR_NOAGGREGATION},
    };
    for (const Case& c : cases) {
        void* object = &outer;
        EXPECT_EQ(DirectInput8Create(nullptr, c.version, *c.iid, &object, c.outer), c.expected) << c.version;
        EXPECT_EQ(object, nullptr);
    }
    // The injected failure hits only the next DirectInput8Create, and the call after it succeeds.
    // That object never enters the fixture, so it is released here.
    dinput_seam_fail("DirectInput8Create", DIERR_OUTOFMEMORY);
    void* object = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &object, nullptr), DIERR_OUTOFMEMORY);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &object, nullptr), DI_OK);
    static_cast<IDirectInput8A*>(object)->Release();
}

TEST_F(DinputTest, EnumeratesKeyboardMouseThenControllersByClassAndFlags)
{
    // One virtual pad and two described pads. With the keyboard and mouse that makes five devices:
    // keyboard first, mouse second, then the controllers in the order they were attached.
    int virtual_pad = dinput_seam_attach_virtual_pad(2, 4, 0);
    ASSERT_GE(virtual_pad, 0);
    dinput_seam_attach_pad({"Plain Pad"});
    DinputSeamPad force_pad{"Force Pad"};
    force_pad.force_feedback = true;
    dinput_seam_attach_pad(force_pad);

    auto names = [](const std::vector<DIDEVICEINSTANCEA>& list) {
        std::vector<std::string> result;
        for (const DIDEVICEINSTANCEA& instance : list)
            result.push_back(GET_DIDEVICE_TYPE(instance.dwDevType) == DI8DEVTYPE_KEYBOARD ? "keyboard"
                             : GET_DIDEVICE_TYPE(instance.dwDevType) == DI8DEVTYPE_MOUSE
                                 ? "mouse"
                                 : instance.tszProductName);
        return result;
    };
    auto all = enumerate(m_input, DI8DEVCLASS_ALL, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_TRUE(IsEqualGUID(all[0].guidInstance, GUID_SysKeyboard));
    EXPECT_TRUE(IsEqualGUID(all[1].guidInstance, GUID_SysMouse));
    std::vector<std::string> all_names = names(all);
    // Index 2 is the virtual pad, whose name is not checked. The described pads follow it in
    // attach order.
    EXPECT_THAT(std::vector<std::string>(all_names.begin() + 3, all_names.end()),
                ElementsAre("Plain Pad", "Force Pad"));
    EXPECT_EQ(enumerate(m_input, DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY).size(), 3u);
    // DIEDFL_FORCEFEEDBACK keeps only the pad described with force feedback.
    EXPECT_THAT(names(enumerate(m_input, DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK)),
                ElementsAre("Force Pad"));
    EXPECT_THAT(names(enumerate(m_input, DI8DEVCLASS_KEYBOARD, 0)), ElementsAre("keyboard"));
    EXPECT_THAT(names(enumerate(m_input, DI8DEVCLASS_POINTER, 0)), ElementsAre("mouse"));
    // A device type passed as the class filter also matches, and all three pads are gamepads.
    EXPECT_THAT(names(enumerate(m_input, DI8DEVTYPE_GAMEPAD, 0)), ::testing::SizeIs(3));
    EXPECT_EQ(enumerate(m_input, DI8DEVCLASS_ALL, 0, 1).size(), 1u) << "DIENUM_STOP ends the enumeration";

    auto ignore = [](const DIDEVICEINSTANCEA*, void*) -> BOOL { return DIENUM_CONTINUE; };
    // The unknown flag bit 0x2, a null callback and the unknown class 0x30 are each refused with
    // DIERR_INVALIDPARAM.
    EXPECT_EQ(m_input->EnumDevices(DI8DEVCLASS_ALL, ignore, nullptr, 0x2), DIERR_INVALIDPARAM);
    EXPECT_EQ(m_input->EnumDevices(DI8DEVCLASS_ALL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(m_input->EnumDevices(0x30, ignore, nullptr, 0), DIERR_INVALIDPARAM);
}

TEST_F(DinputTest, CreateDeviceFindsOnlyAttachedDevices)
{
    // The pad is found by enumeration first, so its instance GUID can be tried again after
    // detaching.
    int pad = dinput_seam_attach_pad({});
    GUID instance = pad_guid();
    IDirectInputDevice8A* made = nullptr;
    // GUID_Sine names an effect, not a device instance, so nothing is found and made stays null.
    EXPECT_EQ(m_input->CreateDevice(GUID_Sine, &made, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(made, nullptr);
    int outer = 0;
    EXPECT_EQ(m_input->CreateDevice(GUID_SysKeyboard, &made, &outer), DIERR_NOAGGREGATION);
    // One injected failure, after which device() succeeds on the same GUID.
    dinput_seam_fail("CreateDevice", DIERR_OUTOFMEMORY);
    EXPECT_EQ(m_input->CreateDevice(instance, &made, nullptr), DIERR_OUTOFMEMORY);
    EXPECT_NE(device(instance), nullptr);
    dinput_seam_detach_pad(pad);
    // Once the pad is detached, its GUID is unknown even though it was valid a moment ago.
    EXPECT_EQ(m_input->CreateDevice(instance, &made, nullptr), DIERR_DEVICENOTREG);
}

TEST_F(DinputTest, CooperativeLevelsFollowThePlatformRules)
{
    dinput_seam_attach_pad({});
    struct Case {
        DWORD flags;
        // The expected result for the keyboard, mouse and pad under each flag set.
        HRESULT keyboard, mouse, pad;
    } cases[] = {
        {DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK, DI_OK, DI_OK},
        {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK, DI_OK, DI_OK},
        {DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED, DIERR_UNSUPPORTED, DI_OK},
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY, DI_OK, DIERR_INVALIDPARAM,
         DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY, DIERR_INVALIDPARAM, DIERR_INVALIDPARAM,
         DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM, DIERR_INVALIDPARAM,
         DIERR_INVALIDPARAM},
        {DISCL_FOREGROUND, DIERR_INVALIDPARAM, DIERR_INVALIDPARAM, DIERR_INVALIDPARAM},
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | 0x100, DIERR_INVALIDPARAM, DIERR_INVALIDPARAM,
         DIERR_INVALIDPARAM},
    };
    IDirectInputDevice8A* keyboard = device(GUID_SysKeyboard);
    IDirectInputDevice8A* mouse = device(GUID_SysMouse);
    IDirectInputDevice8A* pad = device(pad_guid());
    // The same devices take every level in turn. None is acquired yet, so a successful call never
    // blocks the next one.
    for (const Case& c : cases) {
        EXPECT_EQ(keyboard->SetCooperativeLevel(m_window, c.flags), c.keyboard) << c.flags;
        EXPECT_EQ(mouse->SetCooperativeLevel(m_window, c.flags), c.mouse) << c.flags;
        EXPECT_EQ(pad->SetCooperativeLevel(m_window, c.flags), c.pad) << c.flags;
    }
    // A null window is refused with E_HANDLE rather than DIERR_INVALIDPARAM.
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), E_HANDLE);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    // Once the device is acquired, neither the level nor the data format can change, even to
    // values equal to the current ones.
    EXPECT_EQ(keyboard->SetCooperativeLevel(m_window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_ACQUIRED);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
}

TEST_F(DinputTest, DataFormatMustMatchTheDevice)
{
    IDirectInputDevice8A* keyboard = device(GUID_SysKeyboard);
    // Acquire needs a data format first.
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
    // A copy is accepted, so the format is matched by its contents rather than by the address of
    // c_dfDIKeyboard.
    DIDATAFORMAT copy = c_dfDIKeyboard;
    EXPECT_EQ(keyboard->SetDataFormat(&copy), DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DI_OK) << "a non-exclusive background level by default";
    // A second Acquire reports DI_NOEFFECT instead of an error.
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    BYTE keys[256];
    // The size must match the format, which is 256 bytes for the keyboard, so a DIMOUSESTATE size
    // is refused.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(DIMOUSESTATE), keys), DIERR_INVALIDPARAM);
    // The keyboard is not a polled device, so Poll has nothing to do.
    EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
}

TEST_F(DinputTest, ScriptedKeyboardAndMouseReportOneStatePerRead)
{
    // Scripted input replaces the host, and each read takes the next queued state.
    dinput_seam_script_input(true);
    IDirectInputDevice8A* keyboard = acquired(GUID_SysKeyboard, c_dfDIKeyboard);
    IDirectInputDevice8A* mouse = acquired(GUID_SysMouse, c_dfDIMouse);
    dinput_seam_queue_keys({DIK_Z, DIK_UP});
    // An empty set queues a state with every key up.
    dinput_seam_queue_keys({});
    // Relative x, y and wheel, then the four button bytes.
    dinput_seam_queue_mouse({5, -3, 120, {0x80, 0, 0, 0}});
    dinput_seam_queue_mouse({1, 1, 0, {0, 0x80, 0, 0}});

    BYTE keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(keys[code], code == DIK_Z || code == DIK_UP ? 0x80 : 0) << code;
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_Z], 0);

    struct Expected {
        LONG x, y, z;
        BYTE left, right;
    } expected[] = {{5, -3, 120, 0x80, 0}, {1, 1, 0, 0, 0x80}, {0, 0, 0, 0, 0x80}};
    for (const Expected& e : expected) {
        DIMOUSESTATE state{};
        ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
        EXPECT_EQ(state.lX, e.x);
        EXPECT_EQ(state.lY, e.y);
        EXPECT_EQ(state.lZ, e.z);
        EXPECT_EQ(state.rgbButtons[0], e.left);
        EXPECT_EQ(state.rgbButtons[1], e.right);
    }

    // Absolute mode reports where the movement has added up to.
    DIPROPDWORD absolute = property_dword(DIPROPAXISMODE_ABS);
    // The axis mode cannot change while the mouse is acquired; the change takes after unacquiring.
    EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &absolute.diph), DIERR_ACQUIRED);
    mouse->Unacquire();
    EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &absolute.diph), DI_OK);
    mouse->Acquire();
    dinput_seam_queue_mouse({4, 4, 0, {}});
    DIMOUSESTATE state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    // Absolute x is the sum of all movement, 5 + 1 + 4 = 10. Likewise y is -3 + 1 + 4 = 2 and the
    // wheel is 120 + 0 + 0 = 120.
    EXPECT_EQ(state.lX, 10);
    EXPECT_EQ(state.lY, 2);
    EXPECT_EQ(state.lZ, 120);
}

TEST_F(DinputTest, HostWheelIsCountedIn120sPerNotch)
{
    IDirectInputDevice8A* mouse = acquired(GUID_SysMouse, c_dfDIMouse);
    // Two notches and a half notch back: (2 - 0.5) × 120 = 180.
    seam_host_mouse_wheel(m_window, 2);
    seam_host_mouse_wheel(m_window, -0.5f);
    drain();
    DIMOUSESTATE state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lZ, 180);
    // Wheel movement is handed out once, so the next read has none.
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lZ, 0);
}

// A key or a button pressed and released between two reads (a quick tap on a slow frame) is
// reported down by the next read, once.
TEST_F(DinputTest, HostTapsBetweenTwoReadsAreReportedOnce)
{
    IDirectInputDevice8A* keyboard = acquired(GUID_SysKeyboard, c_dfDIKeyboard);
    IDirectInputDevice8A* mouse = acquired(GUID_SysMouse, c_dfDIMouse);
    BYTE keys[256]{};
    DIMOUSESTATE state{};
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);

    seam_host_key(m_window, 'Z', true);
    seam_host_key(m_window, 'Z', false);
    // Host button 3 is the right button, DirectInput's rgbButtons[1]. The pointer position (4, 4)
    // plays no part.
    seam_host_mouse_button(m_window, 3, true, 4, 4);
    seam_host_mouse_button(m_window, 3, false, 4, 4);
    drain();
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_Z], 0x80);
    EXPECT_EQ(keys[DIK_X], 0);
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[1], 0x80) << "the right button";
    EXPECT_EQ(state.rgbButtons[0], 0);

    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_Z], 0) << "reported once";
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[1], 0);
}

// Every change between two reads is handed out, one a read, as buffered data keeps it: a key
// tapped twice on one slow frame is down at the first read and the third; a key still down at a
// read, let go and pressed again before the next, is up at that one and down at the one after.
TEST_F(DinputTest, HostChangesBetweenTwoReadsAreReportedOneARead)
{
    IDirectInputDevice8A* keyboard = acquired(GUID_SysKeyboard, c_dfDIKeyboard);
    IDirectInputDevice8A* mouse = acquired(GUID_SysMouse, c_dfDIMouse);
    BYTE keys[256]{};
    DIMOUSESTATE state{};
    const auto read = [&] {
        EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
        return std::pair{keys[DIK_Z], state.rgbButtons[0]};
    };
    // The first read settles the state, so only the changes below count.
    read();

    // Two full taps of the key and the left button before any read. Each press and each release
    // becomes its own read.
    for (int tap = 0; tap < 2; ++tap) {
        seam_host_key(m_window, 'Z', true);
        seam_host_key(m_window, 'Z', false);
        seam_host_mouse_button(m_window, 1, true, 4, 4);
        seam_host_mouse_button(m_window, 1, false, 4, 4);
    }
    drain();
    const std::pair<BYTE, BYTE> down{0x80, 0x80}, up{0, 0};
    EXPECT_EQ(read(), down);
    EXPECT_EQ(read(), up);
    EXPECT_EQ(read(), down) << "the second tap";
    EXPECT_EQ(read(), up);
    // With the changes used up, the state stays up.
    EXPECT_EQ(read(), up);

    seam_host_key(m_window, 'Z', true);
    seam_host_mouse_button(m_window, 1, true, 4, 4);
    drain();
    EXPECT_EQ(read(), down);
    // A release and a press again between two reads. The key was down at the last read, so the
    // release shows first and the press at the read after.
    seam_host_key(m_window, 'Z', false);
    seam_host_key(m_window, 'Z', true);
    seam_host_mouse_button(m_window, 1, false, 4, 4);
    seam_host_mouse_button(m_window, 1, true, 4, 4);
    drain();
    EXPECT_EQ(read(), up) << "let go";
    EXPECT_EQ(read(), down) << "and pressed again";
}

TEST_F(DinputTest, ForegroundDevicesLoseTheirAcquisitionWithTheFocus)
{
    dinput_seam_script_input(true);
    dinput_seam_attach_pad({});
    IDirectInputDevice8A* keyboard = acquired(GUID_SysKeyboard, c_dfDIKeyboard);
    // The pad is acquired for the background, so losing focus must not touch it.
    IDirectInputDevice8A* pad = acquired(pad_guid(), c_dfDIJoystick, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
    BYTE keys[256];
    DIJOYSTATE state;

    // The focus loss goes through the host window and is processed by drain, which leaves no
    // active window.
    seam_host_window_event(m_window, HostWindowEvent::focus_lost);
    drain();
    ASSERT_EQ(GetActiveWindow(), nullptr);
    // The first read after the loss reports it and drops the acquisition, and the next read sees
    // an unacquired device. Reacquiring is refused while the window lacks the focus.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(pad->Poll(), DI_OK) << "a background device keeps reading";
    EXPECT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);

    seam_host_window_event(m_window, HostWindowEvent::focus_gained);
    drain();
    // Foreground acquisition works again once the window has the focus.
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);

    // A forced loss reaches every acquired device once.
    dinput_seam_lose_devices();
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
    EXPECT_EQ(pad->Poll(), DIERR_INPUTLOST);
    // A lost device can be acquired again straight away and then polls normally.
    EXPECT_EQ(pad->Acquire(), DI_OK);
    EXPECT_EQ(pad->Poll(), DI_OK);
}

TEST_F(DinputTest, InjectedFailuresLeaveTheCallersBytesAlone)
{
    IDirectInputDevice8A* keyboard = acquired(GUID_SysKeyboard, c_dfDIKeyboard);
    // The failure is injected for the next two calls.
    dinput_seam_fail("GetDeviceState", DIERR_GENERIC, 2);
    BYTE keys[256];
    // A pattern that any write by GetDeviceState would replace. After two failed reads it is still
    // there, and the successful read overwrites it with a state of no keys down.
    std::memset(keys, 0x5A, sizeof keys);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_GENERIC);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_GENERIC);
    EXPECT_EQ(keys[0], 0x5A);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[0], 0);
}

TEST_F(DinputTest, OnlyOneDeviceHoldsAControllerExclusively)
{
    dinput_seam_attach_pad({});
    GUID instance = pad_guid();
    // The first device holds the pad exclusively.
    IDirectInputDevice8A* first = acquired(instance, c_dfDIJoystick, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    IDirectInputDevice8A* second = device(instance);
    second->SetDataFormat(&c_dfDIJoystick);
    // The second device asks for exclusive access too, in the background. The level is taken, and
    // only acquisition is refused.
    second->SetCooperativeLevel(m_window, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
    EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
    // A non-exclusive device still acquires beside the exclusive one.
    IDirectInputDevice8A* shared = acquired(instance, c_dfDIJoystick, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    EXPECT_NE(shared, nullptr);
    // Releasing the exclusive hold lets the waiting device acquire.
    first->Unacquire();
    EXPECT_EQ(second->Acquire(), DI_OK);
}

TEST_F(DinputTest, PropertiesCheckTheirTargets)
{
    DinputSeamPad description;
    // Three axes at X, Y and Z, so DIJOFS_Z names an axis and DIJOFS_RX does not.
    description.axes = 3;
    dinput_seam_attach_pad(description);
    IDirectInputDevice8A* keyboard = device(GUID_SysKeyboard);
    IDirectInputDevice8A* pad = device(pad_guid());
    // The by-offset cases name objects at offsets of c_dfDIJoystick, which is set here before
    // them.
    pad->SetDataFormat(&c_dfDIJoystick);
    // Instance 1 among the absolute axes is Y. Instance 1 among push buttons is a button, to which
    // no range applies.
    DWORD y_axis = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(1);
    DWORD button = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(1);
    struct Case {
        const char* what;
        IDirectInputDevice8A* device;
        const GUID& property;
        DIPROPRANGE range; // also read as a DIPROPDWORD header with its first value
        HRESULT expected;
    } cases[] = {
        {"range on every axis", pad, DIPROP_RANGE, property_range(-1024, 1024), DI_OK},
        {"range by offset", pad, DIPROP_RANGE, property_range(0, 10, DIPH_BYOFFSET, DIJOFS_Z), DI_OK},
        {"range by id", pad, DIPROP_RANGE, property_range(0, 10, DIPH_BYID, y_axis), DI_OK},
        {"offset of no axis", pad, DIPROP_RANGE, property_range(0, 10, DIPH_BYOFFSET, DIJOFS_RX),
         DIERR_OBJECTNOTFOUND},
        {"unaligned offset", pad, DIPROP_RANGE, property_range(0, 10, DIPH_BYOFFSET, 2),
         DIERR_OBJECTNOTFOUND},
        {"id of a button", pad, DIPROP_RANGE, property_range(0, 10, DIPH_BYID, button), DIERR_OBJECTNOTFOUND},
        {"empty range", pad, DIPROP_RANGE, property_range(5, 5), DIERR_INVALIDPARAM},
        {"device with an object", pad, DIPROP_RANGE, property_range(0, 10, DIPH_DEVICE, 4),
         DIERR_INVALIDPARAM},
        {"range of a keyboard", keyboard, DIPROP_RANGE, property_range(0, 10), DIERR_UNSUPPORTED},
    };
    // Each case passes the header inside its DIPROPRANGE, and SetProperty reads the sizes and
    // target from that header.
    for (const Case& c : cases)
        EXPECT_EQ(c.device->SetProperty(c.property, &c.range.diph), c.expected) << c.what;

    struct DwordCase {
        const char* what;
        IDirectInputDevice8A* device;
        const GUID& property;
        DIPROPDWORD value;
        HRESULT expected;
    } dword_cases[] = {
        {"dead zone", pad, DIPROP_DEADZONE, property_dword(2500), DI_OK},
        {"dead zone over 10000", pad, DIPROP_DEADZONE, property_dword(10001), DIERR_INVALIDPARAM},
        {"saturation by id", pad, DIPROP_SATURATION, property_dword(9000, DIPH_BYID, y_axis), DI_OK},
        {"buffer size", keyboard, DIPROP_BUFFERSIZE, property_dword(16), DI_OK},
        {"buffer size by id", pad, DIPROP_BUFFERSIZE, property_dword(16, DIPH_BYID, y_axis),
         DIERR_INVALIDPARAM},
        {"axis mode of a keyboard", keyboard, DIPROP_AXISMODE, property_dword(DIPROPAXISMODE_REL),
         DIERR_UNSUPPORTED},
        {"axis mode 2", pad, DIPROP_AXISMODE, property_dword(2), DIERR_INVALIDPARAM},
        {"auto-centring without force feedback", pad, DIPROP_AUTOCENTER, property_dword(0),
         DIERR_UNSUPPORTED},
        {"unknown property", pad, GUID_Sine, property_dword(0), DIERR_UNSUPPORTED},
    };
    for (const DwordCase& c : dword_cases)
        EXPECT_EQ(c.device->SetProperty(c.property, &c.value.diph), c.expected) << c.what;
    // A header size of 8 instead of sizeof(DIPROPHEADER) is refused, even for a property the pad
    // takes.
    DIPROPDWORD short_header = property_dword(0);
    short_header.diph.dwHeaderSize = 8;
    EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &short_header.diph), DIERR_INVALIDPARAM);
}

TEST_F(DinputTest, CapabilitiesAndObjectsDescribeTheController)
{
    DinputSeamPad description;
    description.force_feedback = true;
    description.povs = 1;
    description.buttons = 12;
    dinput_seam_attach_pad(description);
    IDirectInputDevice8A* pad = device(pad_guid());
    DIDEVCAPS caps{};
    // A dwSize of zero is refused, so the caller must state the structure's size first.
    EXPECT_EQ(pad->GetCapabilities(&caps), DIERR_INVALIDPARAM);
    caps.dwSize = sizeof caps;
    ASSERT_EQ(pad->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags, DIDC_ATTACHED | DIDC_POLLEDDEVICE | DIDC_FORCEFEEDBACK);
    EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_GAMEPAD);
    // The description leaves axes unset, and the pad reports two.
    EXPECT_EQ(caps.dwAxes, 2u);
    EXPECT_EQ(caps.dwButtons, 12u);
    EXPECT_EQ(caps.dwPOVs, 1u);

    auto axes = objects_of(pad, DIDFT_AXIS);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_TRUE(IsEqualGUID(axes[1].guidType, GUID_YAxis));
    EXPECT_EQ(axes[1].dwOfs, DIJOFS_Y);
    // Y is instance 1 of the axes and, on a force-feedback pad, an actuator.
    EXPECT_EQ(DIDFT_GETINSTANCE(axes[1].dwType), 1u);
    EXPECT_TRUE(axes[1].dwFlags & DIDOI_FFACTUATOR);
    EXPECT_EQ(objects_of(pad, DIDFT_BUTTON).size(), 12u);
    EXPECT_EQ(objects_of(pad, DIDFT_POV)[0].dwOfs, DIJOFS_POV(0));
    // 2 axes, 12 buttons and 1 POV make 15 objects.
    EXPECT_EQ(objects_of(pad, DIDFT_ALL).size(), 15u);
    // Both axes are actuators, so adding DIDFT_FFACTUATOR filters none out.
    EXPECT_EQ(objects_of(pad, DIDFT_AXIS | DIDFT_FFACTUATOR).size(), 2u);

    IDirectInputDevice8A* mouse = device(GUID_SysMouse);
    // caps still carries its size from the earlier call. The mouse reports x, y and wheel as its
    // three axes.
    ASSERT_EQ(mouse->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwButtons, 4u);
}

TEST_F(DinputTest, VirtualJoystickAxesAreScaledToTheRequestedRange)
{
    int virtual_pad = dinput_seam_attach_virtual_pad(6, 12, 1);
    ASSERT_GE(virtual_pad, 0);
    IDirectInputDevice8A* pad = device(pad_guid());
    ASSERT_EQ(pad->SetDataFormat(&c_dfDIJoystick), DI_OK);
    for (const DIDEVICEOBJECTINSTANCEA& axis : objects_of(pad, DIDFT_AXIS)) {
        // Every axis is set to -1024..1024, each addressed by its own type id.
        DIPROPRANGE range = property_range(-1024, 1024, DIPH_BYID, axis.dwType);
        ASSERT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    }
    // Half the throw of Rz becomes dead zone.
    DIPROPDWORD dead_zone = property_dword(5000, DIPH_BYOFFSET, DIJOFS_RZ);
    ASSERT_EQ(pad->SetProperty(DIPROP_DEADZONE, &dead_zone.diph), DI_OK);
    ASSERT_EQ(pad->SetCooperativeLevel(m_window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(pad->Acquire(), DI_OK);

    // Six axis values, three button values and one hat value. The second state centres everything
    // and is taken by the second Poll.
    dinput_seam_queue_virtual_pad(
        virtual_pad, {{32767, -32768, 16384, 0, 8192, -24576}, {1, 0, 1}, {k_hat_up | k_hat_right}});
    dinput_seam_queue_virtual_pad(virtual_pad, {{0, 0, 0, 0, 0, 0}, {0, 0, 0}, {k_hat_centred}});
    ASSERT_EQ(pad->Poll(), DI_OK);
    DIJOYSTATE state{};
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    // Full-scale raw values map to the ends of the range: 32767 to 1024 and -32768 to -1024. 16384
    // is half the throw and gives 512, and 8192 is a quarter and gives 256.
    EXPECT_EQ(state.lX, 1024);
    EXPECT_EQ(state.lY, -1024);
    EXPECT_EQ(state.lZ, 512);
    EXPECT_EQ(state.lRx, 0);
    EXPECT_EQ(state.lRy, 256);
    // -24576 is three quarters of the throw. With half of it dead, (0.75 - 0.5) / 0.5 leaves half
    // of the remaining range, hence -512.
    EXPECT_EQ(state.lRz, -512) << "half the throw beyond a dead zone of half the throw";
    // Up and right together is 45 degrees, 4500 in hundredths. The second POV has no hat and reads
    // centred, 0xFFFFFFFF.
    EXPECT_EQ(state.rgdwPOV[0], 4500u);
    EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(state.rgbButtons[2], 0x80);

    ASSERT_EQ(pad->Poll(), DI_OK);
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(state.rgbButtons[0], 0);
}

TEST_F(DinputTest, UnpluggedJoystickReportsTheLossThenRefusesAcquisition)
{
    int virtual_pad = dinput_seam_attach_virtual_pad(2, 2, 0);
    ASSERT_GE(virtual_pad, 0);
    IDirectInputDevice8A* pad = acquired(pad_guid(), c_dfDIJoystick, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    // The pad is detached while acquired. The next poll reports the loss, and acquisition is then
    // refused as unplugged rather than lost.
    dinput_seam_detach_virtual_pad(virtual_pad);
    EXPECT_EQ(pad->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(pad->Acquire(), DIERR_UNPLUGGED);
    EXPECT_TRUE(enumerate(m_input, DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY).empty());
}

TEST_F(DinputTest, SineEffectsLoadOnceTheControllerIsExclusivelyAcquired)
{
    DinputSeamPad description;
    description.force_feedback = true;
    int pad_id = dinput_seam_attach_pad(description);
    IDirectInputDevice8A* pad = device(pad_guid());
    pad->SetDataFormat(&c_dfDIJoystick);
    pad->SetCooperativeLevel(m_window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    SineEffect sine(8000, 400000, 5000);
    IDirectInputEffect* effect = nullptr;
    // The pad is not acquired yet, so the effect is created but not downloaded, and the pad holds
    // nothing.
    ASSERT_EQ(pad->CreateEffect(GUID_Sine, &sine.effect, &effect, nullptr), DI_DOWNLOADSKIPPED);
    EXPECT_TRUE(dinput_seam_pad_effects(pad_id).empty());
    EXPECT_EQ(effect->Start(1, 0), DIERR_NOTEXCLUSIVEACQUIRED);

    ASSERT_EQ(pad->Acquire(), DI_OK);
    // Starting after exclusive acquisition downloads the effect. 8000 at gain 5000 of 10000 comes
    // out as 4000, and the iteration count passes through as given.
    ASSERT_EQ(effect->Start(2, 0), DI_OK);
    auto effects = dinput_seam_pad_effects(pad_id);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].magnitude, 4000u) << "the gain applies to the magnitude";
    EXPECT_EQ(effects[0].duration_us, 400000u);
    EXPECT_EQ(effects[0].period_us, 50000u);
    EXPECT_TRUE(effects[0].playing);
    EXPECT_EQ(effects[0].iterations, 2u);
    EXPECT_EQ(effect->Stop(), DI_OK);
    EXPECT_FALSE(dinput_seam_pad_effects(pad_id)[0].playing);

    IDirectInputEffect* second = nullptr;
    ASSERT_EQ(pad->CreateEffect(GUID_Sine, &sine.effect, &second, nullptr), DI_OK)
        << "acquired: loaded at once";
    ASSERT_EQ(second->Start(1, 0), DI_OK);
    // DIES_SOLO starts the first effect and stops the second.
    ASSERT_EQ(effect->Start(1, DIES_SOLO), DI_OK);
    effects = dinput_seam_pad_effects(pad_id);
    EXPECT_TRUE(effects[0].playing);
    EXPECT_FALSE(effects[1].playing) << "a solo start stops the others";

    pad->Unacquire();
    EXPECT_FALSE(dinput_seam_pad_effects(pad_id)[0].playing) << "unacquiring stops and unloads the effects";
    // The fixture does not track effects, so they are released here, before TearDown releases the
    // pad.
    second->Release();
    effect->Release();
}

TEST_F(DinputTest, CreateEffectChecksTheDeviceTypeAndParameters)
{
    DinputSeamPad force;
    force.force_feedback = true;
    force.axes = 3;
    dinput_seam_attach_pad(force);
    dinput_seam_attach_pad({});
    // The force-feedback pad is found through the filter, and the plain pad is the second
    // controller listed.
    IDirectInputDevice8A* pad = device(pad_guid(DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK));
    IDirectInputDevice8A* plain = device(pad_guid(DIEDFL_ATTACHEDONLY, 1));
    IDirectInputEffect* effect = nullptr;
    SineEffect good;
    // A pad without force feedback takes no effects, and a GUID that names no effect is not found.
    EXPECT_EQ(plain->CreateEffect(GUID_Sine, &good.effect, &effect, nullptr), DIERR_UNSUPPORTED);
    EXPECT_EQ(pad->CreateEffect(GUID_SysMouse, &good.effect, &effect, nullptr), DIERR_DEVICENOTREG);

    struct Case {
        const char* what;
        void (*spoil)(SineEffect&);
    } cases[] = {
        {"size", [](SineEffect& s) { s.effect.dwSize = 56; }},
        {"no object flag", [](SineEffect& s) { s.effect.dwFlags = DIEFF_CARTESIAN; }},
        {"two coordinate systems", [](SineEffect& s) { s.effect.dwFlags |= DIEFF_POLAR; }},
        {"three axes", [](SineEffect& s) { s.effect.cAxes = 3; }},
        {"no actuator", [](SineEffect& s) { s.axes[1] = DIJOFS_Z; }},
        {"no axes", [](SineEffect& s) { s.effect.rgdwAxes = nullptr; }},
        {"parameter size", [](SineEffect& s) { s.effect.cbTypeSpecificParams = 12; }},
        {"magnitude", [](SineEffect& s) { s.periodic.dwMagnitude = 10001; }},
        {"gain", [](SineEffect& s) { s.effect.dwGain = 10001; }},
    };
    // Each case starts from a good SineEffect and spoils one field, so that field alone causes the
    // refusal. A refused call must leave the effect pointer null.
    for (const Case& c : cases) {
        SineEffect sine;
        c.spoil(sine);
        EXPECT_EQ(pad->CreateEffect(GUID_Sine, &sine.effect, &effect, nullptr), DIERR_INVALIDPARAM) << c.what;
        EXPECT_EQ(effect, nullptr);
    }
    // Null parameters create an empty effect that cannot be downloaded. Starting it once the pad
    // is exclusively acquired reports an incomplete effect.
    ASSERT_EQ(pad->CreateEffect(GUID_Sine, nullptr, &effect, nullptr), DI_DOWNLOADSKIPPED);
    pad->SetDataFormat(&c_dfDIJoystick);
    pad->SetCooperativeLevel(m_window, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
    pad->Acquire();
    EXPECT_EQ(effect->Start(1, 0), DIERR_INCOMPLETEEFFECT);
    effect->Release();
}

TEST_F(DinputTest, EffectStartsAndStopsAreLoggedByCreationOrder)
{
    DinputSeamPad description;
    description.force_feedback = true;
    dinput_seam_attach_pad(description);
    IDirectInputDevice8A* pad = device(pad_guid());
    pad->SetDataFormat(&c_dfDIJoystick);
    pad->SetCooperativeLevel(m_window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    SineEffect sine;
    IDirectInputEffect* effects[2] = {};
    for (IDirectInputEffect*& effect : effects)
        pad->CreateEffect(GUID_Sine, &sine.effect, &effect, nullptr);
    pad->Acquire();
    // The log is switched on after creation and acquisition, so only the start and stop below are
    // recorded. Each entry names the effect by its creation index.
    seam_log_enable(true);
    effects[1]->Start(1, 0);
    effects[1]->Stop();
    EXPECT_THAT(seam_log(), ElementsAre("IDirectInputEffect::Start 1", "IDirectInputEffect::Stop 1"));
    for (IDirectInputEffect* effect : effects)
        effect->Release();
}

TEST_F(DinputTest, ScriptDrivesKeyboardMouseAndAVirtualJoystickPerPoll)
{
    std::string error;
    // An unknown token fails the load, and the error quotes the line with its number.
    EXPECT_FALSE(dinput_seam_load_script("poll keys=1 nonsense\n", error));
    EXPECT_EQ(error, "input script line 1: poll keys=1 nonsense");
    // The seam is reset after the failed load, and host pads are hidden again, as SetUp does after
    // its own reset.
    dinput_seam_reset();
    dinput_seam_show_host_pads(false);
    // One pad line and two polls. The first poll holds keys 44 and 200 (DIK_Z and DIK_UP), mouse
    // motion 3, -2 with button 0, a full-scale stick, pad button 1 and hat 4. The bare second poll
    // releases everything.
    ASSERT_TRUE(
        dinput_seam_load_script("# two polls\n"
                                "pad 2 4 1\n"
                                "poll keys=44,200 mouse=3,-2 buttons=0 stick=32767,-32768 pad=1 hat=4\n"
                                "poll\n",
                                error))
        << error;
    IDirectInputDevice8A* keyboard = acquired(GUID_SysKeyboard, c_dfDIKeyboard);
    IDirectInputDevice8A* mouse = acquired(GUID_SysMouse, c_dfDIMouse);
    IDirectInputDevice8A* pad = acquired(pad_guid(), c_dfDIJoystick, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    // DIPH_DEVICE sets every axis of the pad to -1024..1024.
    DIPROPRANGE range = property_range(-1024, 1024);
    pad->SetProperty(DIPROP_RANGE, &range.diph);

    BYTE keys[256];
    DIMOUSESTATE buttons{};
    DIJOYSTATE state{};
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    ASSERT_EQ(mouse->GetDeviceState(sizeof buttons, &buttons), DI_OK);
    ASSERT_EQ(pad->Poll(), DI_OK);
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(keys[DIK_Z], 0x80);
    EXPECT_EQ(keys[DIK_UP], 0x80);
    EXPECT_EQ(buttons.lX, 3);
    EXPECT_EQ(buttons.lY, -2);
    EXPECT_EQ(buttons.rgbButtons[0], 0x80);
    EXPECT_EQ(state.lX, 1024);
    EXPECT_EQ(state.lY, -1024);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // Hat 4 is down, 180 degrees.
    EXPECT_EQ(state.rgdwPOV[0], 18000u);

    // At the second poll, keys, buttons and stick are all back at rest.
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    ASSERT_EQ(mouse->GetDeviceState(sizeof buttons, &buttons), DI_OK);
    ASSERT_EQ(pad->Poll(), DI_OK);
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(keys[DIK_Z], 0);
    EXPECT_EQ(buttons.rgbButtons[0], 0);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.rgbButtons[1], 0);
}

TEST_F(DinputTest, CursorPositionFollowsTheMouseAndSetCursorPos)
{
    POINT origin{0, 0};
    // Host motion is given in client coordinates, so the expected screen point is the client
    // origin plus the offset.
    ClientToScreen(m_window, &origin);
    seam_host_mouse_motion(m_window, 30, 40);
    drain();
    POINT point{};
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, origin.x + 30);
    EXPECT_EQ(point.y, origin.y + 40);

    // SetCursorPos takes effect at once, and draining the messages it causes leaves the position
    // where it was set.
    ASSERT_TRUE(SetCursorPos(origin.x + 100, origin.y + 200));
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, origin.x + 100) << "at once, before the move arrives as a message";
    EXPECT_EQ(point.y, origin.y + 200);
    drain();
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, origin.x + 100);
    EXPECT_EQ(point.y, origin.y + 200);
    // A null point is refused.
    EXPECT_FALSE(GetCursorPos(nullptr));
}
