/*
 * Sets up the DirectInput keyboard, mouse and game controller, reads their state each frame, and
 * plays the controller's force-feedback sine effects. input_init_devices creates the DirectInput
 * object and then the devices the settings ask for. The global device pointers are shared by the
 * create, read, play and release functions, and a null pointer means the device is absent. A
 * device whose set-up fails is released at once, and a device that loses input is re-acquired on
 * its next read. input_release_devices undoes everything, releasing effects before the controller
 * and the DirectInput object last.
 */
#include "lowlv/input/input_device.h"

#include "lowlv/input/input_settings.h"

#include <cstring>

// Six slot settings passed to input_create_force_effects at start-up; each overrides the slot's
// duration and magnitude.
const ForceEffectParams g_input_force_table[INPUT_FORCE_EFFECTS] = {
    {5000, 200000}, {10000, 200000}, {5000, 400000}, {10000, 400000}, {5000, 1000000}, {10000, 1000000},
};
const ForceEffectParams g_input_force_defaults[INPUT_FORCE_EFFECTS] = {
    {DI_FFNOMINALMAX, 500000}, {DI_FFNOMINALMAX, 500000}, {DI_FFNOMINALMAX, 500000},
    {DI_FFNOMINALMAX, 500000}, {DI_FFNOMINALMAX, 500000}, {DI_FFNOMINALMAX, 500000},
};

IDirectInput8A* g_dinput = nullptr;
IDirectInputDevice8A* g_input_keyboard = nullptr;
IDirectInputDevice8A* g_input_mouse = nullptr;
IDirectInputDevice8A* g_input_controller = nullptr;
std::uint8_t g_input_controller_ff = 0;
DIDEVCAPS g_input_controller_caps{};
DWORD g_input_ff_axes = 0;
ForceEffectSlot g_input_force_slots[INPUT_FORCE_EFFECTS]{};
// -1 means no effect has been started, so the first input_play_force stops nothing.
std::int32_t g_input_last_force = -1;

namespace {

// Every controller axis is given the range -1024 to 1024.
constexpr LONG k_axis_range = 1024;
constexpr DWORD k_sine_period_us = 50000; // 20 Hz

template <typename T> void release(T*& object)
{
    // Nulls the pointer even when it was already null, so a second call does nothing.
    if (object) object->Release();
    object = nullptr;
}

// A device whose set-up failed is given back at once, so no poll reads a half-made device.
HRESULT give_up(IDirectInputDevice8A*& device, HRESULT result)
{
    release(device);
    return result;
}

DWORD level(bool exclusive, DWORD focus)
{
    // focus is OR-ed in unchanged after the exclusivity bit.
    return (exclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE) | focus;
}

DIPROPDWORD device_dword(DWORD value)
{
    // A device-wide DWORD property: object 0 with DIPH_DEVICE.
    return {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, value};
}

BOOL create_controller_cb(const DIDEVICEINSTANCEA* instance, void*)
{
    // Stops the enumeration at the first device that can be created; if creation fails, the next
    // attached controller is tried.
    HRESULT hr = g_dinput->CreateDevice(instance->guidInstance, &g_input_controller, nullptr);
    return SUCCEEDED(hr) ? DIENUM_STOP : DIENUM_CONTINUE;
}

BOOL axis_cb(const DIDEVICEOBJECTINSTANCEA* object, void*)
{
    // Counts the force-feedback actuators. The enumeration is filtered to axes, so each call also
    // sets that axis's range by its type id.
    if (object->dwFlags & DIDOI_FFACTUATOR) ++g_input_ff_axes;
    if (object->dwType & DIDFT_AXIS) {
        DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), object->dwType, DIPH_BYID},
                          -k_axis_range,
                          k_axis_range};
        g_input_controller->SetProperty(DIPROP_RANGE, &range.diph);
    }
    return DIENUM_CONTINUE;
}

// On a lost or unacquired device: zero, acquire, and read once more.
HRESULT read_state(IDirectInputDevice8A* device, void* data, DWORD size)
{
    HRESULT hr = device->GetDeviceState(size, data);
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
        // Zeroed first, so a failed re-acquire leaves neutral input rather than the last frame's.
        std::memset(data, 0, size);
        hr = device->Acquire();
        if (SUCCEEDED(hr)) hr = device->GetDeviceState(size, data);
    }
    return hr;
}

} // namespace

HRESULT input_dinput_create()
{
    return DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                              reinterpret_cast<void**>(&g_dinput), nullptr);
}

HRESULT input_create_keyboard(HWND window, bool exclusive, DWORD focus)
{
    if (FAILED(g_dinput->CreateDevice(GUID_SysKeyboard, &g_input_keyboard, nullptr))) return E_FAIL;
    if (FAILED(g_input_keyboard->SetDataFormat(&c_dfDIKeyboard)) ||
        FAILED(g_input_keyboard->SetCooperativeLevel(window, level(exclusive, focus))))
        return give_up(g_input_keyboard, E_FAIL);
    // Without the foreground now, the first read acquires it.
    return FAILED(g_input_keyboard->Acquire()) ? E_FAIL : S_OK;
}

HRESULT input_create_mouse(HWND window, bool exclusive, DWORD focus)
{
    HRESULT hr = g_dinput->CreateDevice(GUID_SysMouse, &g_input_mouse, nullptr);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = g_input_mouse->SetCooperativeLevel(window, level(exclusive, focus))) ||
        FAILED(hr = g_input_mouse->SetDataFormat(&c_dfDIMouse)))
        return give_up(g_input_mouse, hr);
    DIPROPDWORD mode = device_dword(DIPROPAXISMODE_REL);
    hr = g_input_mouse->SetProperty(DIPROP_AXISMODE, &mode.diph);
    if (FAILED(hr)) return S_OK;
    g_input_mouse->Acquire();
    return hr;
}

HRESULT input_create_controller(HWND window, const InputDeviceSetup& setup)
{
    // Force-feedback controllers are preferred; any attached controller is tried only when none of
    // those can be created.
    g_dinput->EnumDevices(DI8DEVCLASS_GAMECTRL, create_controller_cb, nullptr,
                          DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK);
    bool force_feedback = g_input_controller != nullptr;
    if (!g_input_controller)
        g_dinput->EnumDevices(DI8DEVCLASS_GAMECTRL, create_controller_cb, nullptr, DIEDFL_ATTACHEDONLY);
    if (!g_input_controller) return E_FAIL;
    // Records whether the controller came from the force-feedback enumeration.
    g_input_controller_ff = force_feedback;
    if (FAILED(g_input_controller->SetDataFormat(&c_dfDIJoystick)) ||
        FAILED(g_input_controller->SetCooperativeLevel(window, DISCL_EXCLUSIVE | setup.focus)))
        return give_up(g_input_controller, E_FAIL);
    g_input_controller_caps.dwSize = sizeof(DIDEVCAPS);
    g_input_controller->GetCapabilities(&g_input_controller_caps);
    DIPROPDWORD autocenter = device_dword(DIPROPAUTOCENTER_OFF);
    g_input_controller->SetProperty(DIPROP_AUTOCENTER, &autocenter.diph);
    g_input_ff_axes = 0;
    g_input_controller->EnumObjects(axis_cb, nullptr, DIDFT_AXIS);
    // Capped at 2, because each effect lists only the X and Y axes and uses this count as its axis
    // count.
    if (g_input_ff_axes > 2) g_input_ff_axes = 2;
    // A controller without force feedback is acquired by its first read.
    if (g_input_controller_ff && SUCCEEDED(input_create_force_effects(setup.forces)))
        g_input_controller->Acquire();
    // Returns S_OK even when the effects are not created; the controller then acquires on its
    // first read.
    return S_OK;
}

void input_init_force_effect(ForceEffectSlot& slot)
{
    // Rebuilds the slot from scratch. The effect points into the slot's own axes, directions and
    // periodic data, so the slot must not move while the effect exists.
    slot = ForceEffectSlot{};
    slot.axes[0] = DIJOFS_X;
    slot.axes[1] = DIJOFS_Y;
    // Periodic fields in order: magnitude, offset 0, phase 0, period.
    slot.periodic = {g_input_force_defaults[0].magnitude, 0, 0, k_sine_period_us};
    DIEFFECT& effect = slot.effect;
    effect.dwSize = sizeof(DIEFFECT);
    effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    effect.dwDuration = g_input_force_defaults[0].duration_us;
    effect.dwGain = DI_FFNOMINALMAX;
    effect.dwTriggerButton = DIEB_NOTRIGGER;
    effect.cAxes = g_input_ff_axes;
    effect.rgdwAxes = slot.axes;
    effect.rglDirection = slot.directions;
    effect.cbTypeSpecificParams = sizeof(DIPERIODIC);
    effect.lpvTypeSpecificParams = &slot.periodic;
}

HRESULT input_create_force_effects(const ForceEffectParams (&forces)[INPUT_FORCE_EFFECTS])
{
    HRESULT hr = S_OK;
    for (int i = 0; i < INPUT_FORCE_EFFECTS; ++i) {
        ForceEffectSlot& slot = g_input_force_slots[i];
        input_init_force_effect(slot);
        // The caller's row for this slot then replaces the default duration and magnitude.
        slot.effect.dwDuration = forces[i].duration_us;
        slot.periodic.dwMagnitude = forces[i].magnitude;
        hr = g_input_controller->CreateEffect(GUID_Sine, &slot.effect, &slot.interface, nullptr);
    }
    return hr;
}

HRESULT input_create_devices(std::uint32_t flags, HWND window, const InputDeviceSetup& setup)
{
    // Without a DirectInput object nothing is created. Existing devices are kept, and a device
    // whose creation fails stays null while the result is still S_OK.
    if (!g_dinput) return S_OK;
    if ((flags & INPUT_DEVICE_MOUSE) && !g_input_mouse)
        input_create_mouse(window, flags & INPUT_DEVICE_MOUSE_EXCLUSIVE, setup.focus);
    if ((flags & INPUT_DEVICE_GAME_CONTROLLER) && !g_input_controller) input_create_controller(window, setup);
    if ((flags & INPUT_DEVICE_KEYBOARD) && !g_input_keyboard)
        input_create_keyboard(window, flags & INPUT_DEVICE_KEYBOARD_EXCLUSIVE, setup.focus);
    return S_OK;
}

HRESULT input_read_keyboard(InputDeviceState& block)
{
    return read_state(g_input_keyboard, block.keys, sizeof block.keys);
}

HRESULT input_read_mouse(InputDeviceState& block)
{
    return read_state(g_input_mouse, &block.mouse, sizeof block.mouse);
}

HRESULT input_read_controller(InputDeviceState& block)
{
    HRESULT hr = g_input_controller->Poll();
    // A lost controller is re-acquired and polled again before its state is read; other poll
    // results fall through to read_state.
    if (hr == DIERR_INPUTLOST) {
        if (FAILED(hr = g_input_controller->Acquire()) || FAILED(hr = g_input_controller->Poll())) return hr;
    }
    return read_state(g_input_controller, &block.controller, sizeof block.controller);
}

void input_read_devices(InputDeviceState& block)
{
    // Absent devices are skipped, and read results are not checked, so after a failed read that
    // part of the block holds whatever read_state left.
    if (g_input_controller) input_read_controller(block);
    if (g_input_keyboard) input_read_keyboard(block);
    if (g_input_mouse) input_read_mouse(block);
}

void input_play_force(std::int32_t n)
{
    auto effect = [](std::int32_t index) -> IDirectInputEffect* {
        return index >= 0 && index < INPUT_FORCE_EFFECTS ? g_input_force_slots[index].interface : nullptr;
    };
    // The previous effect is stopped even when the new one is the same or cannot start.
    if (IDirectInputEffect* running = effect(g_input_last_force)) running->Stop();
    // Plays once (a Start count of 1) only while the game-pad and force-feedback settings allow
    // it; an index outside the slot table starts nothing.
    if (g_input_game_pad && g_input_force_feedback)
        if (IDirectInputEffect* next = effect(n)) next->Start(1, 0);
    // Recorded even when nothing started, so the next call stops this index if it has an effect.
    g_input_last_force = n;
}

void input_release_devices()
{
    if (g_input_controller) {
        // Unacquired first; its effects are then released in reverse order of creation, before the
        // controller itself.
        g_input_controller->Unacquire();
        for (int i = INPUT_FORCE_EFFECTS - 1; i >= 0; --i)
            release(g_input_force_slots[i].interface);
        release(g_input_controller);
    }
    for (IDirectInputDevice8A** device : {&g_input_mouse, &g_input_keyboard}) {
        if (*device) (*device)->Unacquire();
        release(*device);
    }
    release(g_dinput);
}

HRESULT input_init_devices(SysInitContext& context)
{
    HRESULT hr = input_dinput_create();
    if (FAILED(hr)) return hr;
    const EngineParams& params = context.params;
    // Without input settings no device is created, though the DirectInput object stays.
    std::uint32_t flags = params.input_settings ? params.input_settings->devices : 0;
    // Uses a foreground cooperative level and the standard force table.
    input_create_devices(flags, params.window, {DISCL_FOREGROUND, g_input_force_table});
    return S_OK;
}
