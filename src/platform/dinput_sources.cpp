// What the devices read: SDL's keyboard and mouse state, SDL's joysticks and their haptics.
#include "platform/impl/dinput_internal.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

struct ScanCode {
    SDL_Scancode scancode;
    BYTE code;
};

// By position on the keyboard, as the scan codes are.
constexpr ScanCode k_scan_codes[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_F13, DIK_F13},
    {SDL_SCANCODE_F14, DIK_F14},
    {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_MUTE, DIK_MUTE},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN},
    {SDL_SCANCODE_APPLICATION, DIK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES},
    {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP},
    {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK},
    {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER},
    {SDL_SCANCODE_MAIL, DIK_MAIL},
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT},
};

// Searches k_scan_codes in order and returns the first match, or 0 for a scan code the table
// lacks; dinput_keyboard_read takes 0 to mean no byte to set, and two SDL codes sharing a code
// (backslash and non-US hash) both set that one byte.
BYTE scan_code(int sdl_scancode)
{
    for (const ScanCode& entry : k_scan_codes)
        if (entry.scancode == sdl_scancode) return entry.code;
    return 0;
}

// Wheel units per notch: a preciseY of 1.0 adds 120 to the total, and a half notch of 0.5 adds 60
// after rounding.
constexpr int k_mouse_wheel_unit = 120;

// Running totals: x and y grow by each drained relative motion, z is copied from g_wheel_total,
// and buttons hold SDL's state at the last drain.
MouseTotals g_mouse_totals;
// The wheel is seen as events only; a watch adds them up wherever SDL receives them.
std::atomic<std::int64_t> g_wheel_total{0};
// Index i in the button log and in MouseTotals::buttons stands for k_sdl_buttons[i]; any other SDL
// button is never logged or reported.
constexpr std::size_t k_mouse_buttons = 4;
constexpr Uint8 k_sdl_buttons[k_mouse_buttons] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE,
                                                  SDL_BUTTON_X1};

// SDL's state holds only where keys and buttons are now: a key pressed and released between two
// reads, or let go and pressed again, would be gone or look held throughout on a slow frame. As a
// keyboard's buffered data keeps every change, the watch logs each one, and the reads hand them
// out one change a read: every press is down at one read and up at a later one.
template <std::size_t Count> class ChangeLog {
public:
    // Called from the event watch. Pending changes alternate from `reported`, so the newest known
    // state is `reported` flipped once per odd count; a note equal to it is a duplicate and is
    // dropped. Example: reported false and pending 1 give last true, so another down is dropped
    // and an up raises pending to 2.
    void note(std::size_t index, bool down)
    {
        std::lock_guard lock(m_lock);
        Entry& entry = m_entries[index];
        const bool last = entry.pending % 2 == 0 ? entry.reported : !entry.reported;
        if (down == last) return;
        // A reader gone for good must not let the log grow: the oldest press and release go.
        if (entry.pending == k_most_pending) entry.pending -= 2;
        ++entry.pending;
    }
    // The next change not yet reported, else the state as the host holds it now.
    bool take(std::size_t index, bool down_now)
    {
        std::lock_guard lock(m_lock);
        Entry& entry = m_entries[index];
        // With nothing pending, `reported` follows the host's state now, so later notes compare
        // against what the reader last saw.
        if (entry.pending == 0) return entry.reported = down_now;
        // Each take hands out one change: from reported false with pending 2, this read gives
        // true, the next false, and later ones the live state.
        --entry.pending;
        return entry.reported = !entry.reported;
    }

private:
    // Dropping two at the cap keeps the count's parity, so the last change handed out still
    // matches the newest noted state.
    static constexpr std::uint32_t k_most_pending = 32;
    struct Entry {
        std::uint32_t pending = 0; // changes since the last read, alternating from `reported`
        bool reported = false;
    };
    // Needed because note runs on whatever thread SDL delivers events on, while take runs in the
    // readers.
    std::mutex m_lock;
    std::array<Entry, Count> m_entries{};
};
// One entry per SDL scan code; watch_input's range check keeps every index below the count.
ChangeLog<SDL_NUM_SCANCODES> g_key_changes;
ChangeLog<k_mouse_buttons> g_button_changes;
// Lets watch_host_input add the watch once, however many readers call it.
std::once_flag g_input_watch;

int watch_input(void*, SDL_Event* event)
{
    switch (event->type) {
    // A flipped wheel reports reversed values, so its sign is inverted to keep the total moving
    // the same way for the same motion.
    case SDL_MOUSEWHEEL: {
        float notches =
            event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.preciseY : event->wheel.preciseY;
        // Rounding lets fractional notches count: preciseY 0.25 adds 30.
        g_wheel_total += std::lround(notches * k_mouse_wheel_unit);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int scancode = event->key.keysym.scancode;
        // Key repeats are not changes, and a scan code outside the range would index past the log.
        if (!event->key.repeat && scancode >= 0 && scancode < SDL_NUM_SCANCODES)
            g_key_changes.note(static_cast<std::size_t>(scancode), event->type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Only the four buttons in k_sdl_buttons are logged.
        for (std::size_t i = 0; i < k_mouse_buttons; ++i)
            if (event->button.button == k_sdl_buttons[i])
                g_button_changes.note(i, event->type == SDL_MOUSEBUTTONDOWN);
        break;
    default:
        break;
    }
    return 0;
}

// Changes are logged only from this call on; anything earlier is seen only as SDL's state at the
// read.
void watch_host_input()
{
    std::call_once(g_input_watch, [] { SDL_AddEventWatch(watch_input, nullptr); });
}

// Movement since the previous call joins the totals; the buttons are SDL's now.
void drain_host_mouse()
{
    watch_host_input();
    int dx = 0, dy = 0;
    // SDL gives motion since its previous relative query, so dx and dy are added to the totals,
    // not stored.
    Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
    g_mouse_totals.x += dx;
    g_mouse_totals.y += dy;
    // Assigned, not added, since g_wheel_total is already a running sum.
    g_mouse_totals.z = g_wheel_total;
    for (std::size_t i = 0; i < k_mouse_buttons; ++i)
        g_mouse_totals.buttons[i] = (buttons & SDL_BUTTON(k_sdl_buttons[i])) ? 0x80 : 0;
}

// Hundredths of a degree clockwise from up: right is 9000, left-up 31500.
DWORD pov_of_hat(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    // A centred hat, and any value not listed, reads as 0xFFFFFFFF.
    default:
        return 0xFFFFFFFF;
    }
}

// SDL's joysticks carry this in Data2 and Data3 of their instance GUID, the instance id in Data1.
constexpr WORD k_sdl_pad_mark2 = 0x5344; // "SD"
constexpr WORD k_sdl_pad_mark3 = 0x4C4A; // "LJ"

// Data1 holds the instance id, Data2 and Data3 the marks dinput_open_pad checks, and Data4 the
// first eight bytes of the product GUID.
GUID pad_instance_guid(SDL_JoystickID id, const SDL_JoystickGUID& product)
{
    GUID guid{static_cast<std::uint32_t>(id), k_sdl_pad_mark2, k_sdl_pad_mark3, {}};
    std::memcpy(guid.Data4, product.data, sizeof guid.Data4);
    return guid;
}

// Copies the 16 bytes of SDL's GUID into the GUID as they are; the static_assert keeps the two
// sizes equal.
GUID pad_product_guid(const SDL_JoystickGUID& product)
{
    GUID guid;
    static_assert(sizeof guid == sizeof product.data);
    std::memcpy(&guid, product.data, sizeof guid);
    return guid;
}

// The haptic device of a joystick when it plays sine effects, else null.
SDL_Haptic* open_sine_haptic(const DinputRuntime& runtime, SDL_Joystick* joystick)
{
    // With haptics off in the runtime, or a joystick SDL does not call haptic, no device is
    // opened.
    if (!runtime.haptics() || SDL_JoystickIsHaptic(joystick) != SDL_TRUE) return nullptr;
    SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(joystick);
    // A device without sine effects is closed here, so callers hold only sine-capable haptics.
    if (haptic && !(SDL_HapticQuery(haptic) & SDL_HAPTIC_SINE)) {
        SDL_HapticClose(haptic);
        haptic = nullptr;
    }
    return haptic;
}

// Saturates instead of wrapping: 70000 gives 65535.
Uint16 clamp_u16(std::uint64_t value)
{
    return static_cast<Uint16>(std::min<std::uint64_t>(value, 0xFFFF));
}

// Truncates to milliseconds, then saturates: 1500 us gives 1, 70 s gives 65535.
Uint16 milliseconds16(DWORD microseconds)
{
    return clamp_u16(microseconds / 1000);
}

// Clamps to plus or minus 10000, then scales to plus or minus 32767: 5000 gives 16383, -20000
// gives -32767.
Sint16 level16(LONG level)
{
    return static_cast<Sint16>(std::clamp<LONG>(level, -10000, 10000) * 32767 / 10000);
}

// PadSource over one opened SDL joystick. It owns the joystick and any haptic and closes both when
// destroyed, so copying is deleted to stop a second close.
class SdlPad final : public PadSource {
public:
    // m_runtime is declared before m_haptic, so it is set before open_sine_haptic dereferences it;
    // reordering the fields would break that.
    SdlPad(std::shared_ptr<DinputRuntime> runtime, SDL_Joystick* joystick)
        : m_runtime(std::move(runtime)), m_joystick(joystick),
          m_haptic(open_sine_haptic(*m_runtime, joystick))
    {
    }
    ~SdlPad() override
    {
        if (m_haptic) SDL_HapticClose(m_haptic);
        SDL_JoystickClose(m_joystick);
    }
    SdlPad(const SdlPad&) = delete;
    SdlPad& operator=(const SdlPad&) = delete;

    bool attached() override { return SDL_JoystickGetAttached(m_joystick) == SDL_TRUE; }
    DWORD device_type() override
    {
        return SDL_JoystickGetType(m_joystick) == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? DINPUT_GAMEPAD_TYPE
                                                                                   : DINPUT_JOYSTICK_TYPE;
    }

    // SDL_JoystickUpdate refreshes every opened joystick, not only this one.
    void poll() override { SDL_JoystickUpdate(); }

    void read(DIJOYSTATE& state, const DinputAxisSettings (&axes)[DINPUT_AXES]) override
    {
        // For an instance id where dinput_seam_virtual_read returns true, the state is refreshed
        // here rather than left to poll().
        if (dinput_seam_virtual_read(SDL_JoystickInstanceID(m_joystick))) SDL_JoystickUpdate();
        LONG* const values[DINPUT_AXES] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                                           &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
        // axis_count() is at most DINPUT_AXES, so the loop stays inside values[].
        for (int axis = 0; axis < axis_count(); ++axis)
            *values[axis] = dinput_scale_axis(SDL_JoystickGetAxis(m_joystick, axis), axes[axis]);
        // All four POV slots are written; slots past the hat count read as centred.
        for (int pov = 0; pov < 4; ++pov)
            state.rgdwPOV[pov] =
                pov < pov_count() ? pov_of_hat(SDL_JoystickGetHat(m_joystick, pov)) : 0xFFFFFFFF;
        // Only the first button_count() bytes are written; the rest keep what the caller put
        // there.
        for (int button = 0; button < button_count(); ++button)
            state.rgbButtons[button] = SDL_JoystickGetButton(m_joystick, button) ? 0x80 : 0;
    }

    // Clamping to at least 0 turns a negative SDL error result into no axes, buttons or hats.
    int axis_count() override { return std::clamp(SDL_JoystickNumAxes(m_joystick), 0, DINPUT_AXES); }
    int button_count() override { return std::clamp(SDL_JoystickNumButtons(m_joystick), 0, 32); }
    int pov_count() override { return std::clamp(SDL_JoystickNumHats(m_joystick), 0, 4); }
    bool force_feedback() override { return m_haptic != nullptr; }
    // Reports at most two force axes, and none without a haptic.
    DWORD force_axes() override { return m_haptic ? std::clamp(SDL_HapticNumAxes(m_haptic), 0, 2) : 0; }

    // Fails without a haptic or autocenter support; on means strength 100, off means 0.
    bool set_autocenter(bool on) override
    {
        if (!m_haptic || !(SDL_HapticQuery(m_haptic) & SDL_HAPTIC_AUTOCENTER)) return false;
        return SDL_HapticSetAutocenter(m_haptic, on ? 100 : 0) == 0;
    }

    // A negative id creates an effect and returns SDL's new id, negative on failure; otherwise the
    // effect is updated in place and the same id or -1 is returned.
    int effect_load(int id, const DinputPeriodic& effect) override
    {
        if (!m_haptic) return -1;
        SDL_HapticEffect sdl = to_sdl(effect);
        if (id < 0) return SDL_HapticNewEffect(m_haptic, &sdl);
        return SDL_HapticUpdateEffect(m_haptic, id, &sdl) == 0 ? id : -1;
    }
    bool effect_start(int id, DWORD iterations) override
    {
        // INFINITE maps to SDL_HAPTIC_INFINITY; other counts pass through as they are.
        return m_haptic && SDL_HapticRunEffect(
                               m_haptic, id, iterations == INFINITE ? SDL_HAPTIC_INFINITY : iterations) == 0;
    }
    bool effect_stop(int id) override { return m_haptic && SDL_HapticStopEffect(m_haptic, id) == 0; }
    void effect_unload(int id) override
    {
        if (m_haptic) SDL_HapticDestroyEffect(m_haptic, id);
    }

private:
    // Always builds a sine with a cartesian direction: microsecond times become milliseconds, and
    // levels in plus or minus 10000 become plus or minus 32767.
    static SDL_HapticEffect to_sdl(const DinputPeriodic& effect)
    {
        SDL_HapticEffect sdl{};
        SDL_HapticPeriodic& periodic = sdl.periodic;
        periodic.type = SDL_HAPTIC_SINE;
        periodic.direction.type = SDL_HAPTIC_CARTESIAN;
        periodic.direction.dir[0] = effect.direction[0];
        periodic.direction.dir[1] = effect.direction[1];
        periodic.length = effect.duration_us == INFINITE ? SDL_HAPTIC_INFINITY : effect.duration_us / 1000;
        periodic.delay = milliseconds16(effect.start_delay_us);
        // Kept at 1 ms or more, since a 500 us period truncates to 0.
        periodic.period = std::max<Uint16>(milliseconds16(effect.period_us), 1);
        periodic.magnitude = level16(LONG(effect.magnitude));
        periodic.offset = level16(effect.offset);
        // Phase is only clamped, not scaled.
        periodic.phase = clamp_u16(effect.phase);
        periodic.attack_length = milliseconds16(effect.attack_time_us);
        // Scales 0 to DI_FFNOMINALMAX onto 0 to 0xFFFF in 64 bits so the product cannot overflow:
        // 5000 of 10000 gives 32767.
        periodic.attack_level = clamp_u16(std::uint64_t{effect.attack_level} * 0xFFFF / DI_FFNOMINALMAX);
        periodic.fade_length = milliseconds16(effect.fade_time_us);
        periodic.fade_level = clamp_u16(std::uint64_t{effect.fade_level} * 0xFFFF / DI_FFNOMINALMAX);
        return sdl;
    }

    std::shared_ptr<DinputRuntime> m_runtime;
    SDL_Joystick* m_joystick;
    SDL_Haptic* m_haptic;
};

// Virtual joysticks are always listed; the others only while dinput_seam_host_pads_visible is
// true.
bool sdl_pad_listed(int index)
{
    return SDL_JoystickIsVirtual(index) == SDL_TRUE || dinput_seam_host_pads_visible();
}

// Opens the joystick only to probe for a sine haptic, then closes both; a missing name falls back
// to "Game Controller".
PadInfo sdl_pad_info(const DinputRuntime& runtime, int index)
{
    SDL_JoystickGUID product = SDL_JoystickGetDeviceGUID(index);
    const char* name = SDL_JoystickNameForIndex(index);
    bool gamepad = SDL_JoystickGetDeviceType(index) == SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    PadInfo info{pad_instance_guid(SDL_JoystickGetDeviceInstanceID(index), product),
                 pad_product_guid(product), name ? name : "Game Controller",
                 gamepad ? DINPUT_GAMEPAD_TYPE : DINPUT_JOYSTICK_TYPE, false};
    if (SDL_Joystick* joystick = SDL_JoystickOpen(index)) {
        if (SDL_Haptic* haptic = open_sine_haptic(runtime, joystick)) {
            info.force_feedback = true;
            SDL_HapticClose(haptic);
        }
        SDL_JoystickClose(joystick);
    }
    return info;
}

} // namespace

// Negative raw values divide by 32768, so -32768 maps to exactly -1. Example: raw 16384 is 0.5;
// dead zone 1000 is 0.1 and saturation 9000 is 0.9, giving (0.5-0.1)/0.8 = 0.5; with min -1000 and
// max 1000 the centre is 0 and half is 1000, so the result is 500.
LONG dinput_scale_axis(int raw, const DinputAxisSettings& axis)
{
    double value = raw < 0 ? raw / 32768.0 : raw / 32767.0;
    double magnitude = std::fabs(value);
    double dead_zone = axis.dead_zone / 10000.0;
    // Keeping saturation no lower than the dead zone means the middle branch never divides by
    // zero: when they are equal, every magnitude takes the first or the second branch.
    double saturation = std::max(axis.saturation / 10000.0, dead_zone);
    if (magnitude <= dead_zone) {
        magnitude = 0;
    } else if (magnitude >= saturation) {
        magnitude = 1;
    } else {
        magnitude = (magnitude - dead_zone) / (saturation - dead_zone);
    }
    double centre = (double(axis.min) + double(axis.max)) / 2;
    double half = (double(axis.max) - double(axis.min)) / 2;
    // copysign puts back the sign lost by fabs; magnitude 0 gives the centre.
    return static_cast<LONG>(std::lround(centre + std::copysign(magnitude, value) * half));
}

// SDL pads come first, and only when the runtime has joysticks on; seam pads follow.
std::vector<PadInfo> dinput_pads(const DinputRuntime& runtime)
{
    std::vector<PadInfo> pads;
    if (runtime.joysticks()) {
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (sdl_pad_listed(index)) pads.push_back(sdl_pad_info(runtime, index));
    }
    for (PadInfo& pad : dinput_seam_pads())
        pads.push_back(std::move(pad));
    return pads;
}

// GUIDs without both marks go to dinput_seam_open_pad. SDL pads are found by the instance id in
// Data1 among listed pads, not by index, since that id is what pad_instance_guid stored. The new
// pad holds dinput_runtime(), not the runtime passed in.
std::shared_ptr<PadSource> dinput_open_pad(const DinputRuntime& runtime, const GUID& instance)
{
    if (instance.Data2 != k_sdl_pad_mark2 || instance.Data3 != k_sdl_pad_mark3)
        return dinput_seam_open_pad(instance);
    if (!runtime.joysticks()) return nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (!sdl_pad_listed(index) ||
            SDL_JoystickGetDeviceInstanceID(index) != SDL_JoystickID(instance.Data1))
            continue;
        if (SDL_Joystick* joystick = SDL_JoystickOpen(index))
            return std::make_shared<SdlPad>(dinput_runtime(), joystick);
    }
    return nullptr;
}

// When scripted, the seam fills the whole buffer. Otherwise each scan code reports its next logged
// change or its live state. take runs even for codes with no table entry, so their changes are
// still drained; codes past SDL's count read as up.
void dinput_keyboard_read(BYTE (&keys)[256])
{
    if (dinput_seam_scripted()) {
        dinput_seam_next_keyboard(keys);
        return;
    }
    watch_host_input();
    std::memset(keys, 0, sizeof keys);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const bool held = scancode < count && state[scancode];
        if (!g_key_changes.take(static_cast<std::size_t>(scancode), held)) continue;
        if (BYTE code = scan_code(scancode)) keys[code] = 0x80;
    }
}

// Buttons come from the change logs, so a click between two reads shows down at one read and up at
// the next; motion and wheel are the running totals.
MouseTotals dinput_mouse_read()
{
    if (dinput_seam_scripted()) return dinput_seam_mouse(true);
    drain_host_mouse();
    MouseTotals totals = g_mouse_totals;
    for (std::size_t i = 0; i < k_mouse_buttons; ++i)
        totals.buttons[i] = g_button_changes.take(i, totals.buttons[i] != 0) ? 0x80 : 0;
    return totals;
}

// Leaves the change logs untouched, so buttons are SDL's state now and the next read still sees
// every logged change.
MouseTotals dinput_mouse_peek()
{
    if (dinput_seam_scripted()) return dinput_seam_mouse(false);
    drain_host_mouse();
    return g_mouse_totals;
}
