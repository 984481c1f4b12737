/*
 * Runs the Input Settings page: the game-pad and force-feedback switches, the dead-zone trackbar,
 * a vibration test and a live picture of the stick. Initialisation creates three pens and a timer
 * whose ticks the dialog procedure catches before the shared tab-page handling and turns into a
 * redraw; the destructor kills that timer and deletes the pens. Each switch edit writes
 * g_cfg_settings and then refreshes the page, which enables controls from the pad's presence and
 * the record.
 */
#include "config/cfg_resource.h"
#include "config/wnd_tp_pages.h"
#include "lowlv/input/input_device.h"
#include "platform/win_user.h"

namespace {

// Timer id shared by SetTimer and KillTimer.
constexpr UINT_PTR k_picture_timer = 1;
// About fifteen redraws a second.
constexpr UINT k_picture_period_ms = 67;
// Both the trackbar's range and the scale for turning the dead zone into axis units.
constexpr std::int32_t k_dead_zone_max = 10000;
constexpr std::int32_t k_dead_zone_default = 3500;
// The controller's axes run over -1024..1024; the picture maps 2560 units onto its size, so full
// deflection lies 0.4 of it from the centre.
constexpr std::int32_t k_axis_max = 1024;
constexpr std::int32_t k_picture_span = 2560;
// Half a cross arm in pixels; each stroke covers seven pixels.
constexpr int k_cross_arm = 3;
// Index into g_input_force_slots of the effect the test plays.
constexpr int k_test_effect = 5;

bool has_pad()
{
    return g_input_controller != nullptr;
}

// The stick's position with the dead zone taken out: inside it the stick is at rest.
POINT stick_position(const InputDeviceState& devices)
{
    const ConfigSettings& s = g_cfg_settings;
    // With the game pad switched off the cross stays centred.
    if (!s.game_pad) return {0, 0};
    const std::int64_t x = devices.controller.lX, y = devices.controller.lY;
    // The dead zone in axis units: 3500 gives 3500 * 1024 / 10000 = 358.
    const std::int64_t radius = std::int64_t(s.dead_zone) * k_axis_max / k_dead_zone_max;
    // Squares are compared in 64 bits; outside the circle the raw axes are returned, not rescaled.
    if (x * x + y * y < radius * radius) return {0, 0};
    return {LONG(x), LONG(y)};
}

RECT picture_rect(HWND page)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(page, CFG_INP_STICK), &rect);
    // The control's screen rectangle becomes the page's client coordinates, both corners at once.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The frame inside `rect` and a cross at `at`, moved by `offset`, in the selected pen.
void draw_frame_and_cross(HDC dc, const RECT& rect, POINT at, int offset)
{
    const int left = rect.left + offset, top = rect.top + offset;
    // Rectangle right and bottom lie outside it, so the frame is drawn one pixel in.
    const int right = rect.right - 1 + offset, bottom = rect.bottom - 1 + offset;
    MoveToEx(dc, left, top, nullptr);
    LineTo(dc, right, top);
    LineTo(dc, right, bottom);
    LineTo(dc, left, bottom);
    LineTo(dc, left, top);
    const int x = at.x + offset, y = at.y + offset;
    MoveToEx(dc, x - k_cross_arm, y, nullptr);
    // LineTo leaves out its end point, so +1 makes the stroke symmetric around the centre.
    LineTo(dc, x + k_cross_arm + 1, y);
    MoveToEx(dc, x, y - k_cross_arm, nullptr);
    LineTo(dc, x, y + k_cross_arm + 1);
}

} // namespace

WndTP_Input::~WndTP_Input()
{
    // The timer is killed only if the page got a window.
    if (hwnd) KillTimer(hwnd, k_picture_timer);
    for (HPEN pen : {black, dark, light})
        if (pen) DeleteObject(pen);
}

INT_PTR input_settings_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_TIMER) {
        auto* page = static_cast<WndTP_Input*>(tab_page_from(dialog, message, lparam));
        // Ticks without a page are left unhandled.
        if (!page) return FALSE;
        input_settings_draw_stick(*page);
        return TRUE;
    }
    return tab_page_dialog_proc<WndTP_Input, input_settings_on_init, input_settings_on_command,
                                input_settings_on_hscroll>(dialog, message, wparam, lparam);
}

void input_settings_on_init(WndTP_Input& page)
{
    page.black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    page.dark = CreatePen(PS_SOLID, 1, RGB(0x60, 0x60, 0x60));
    page.light = CreatePen(PS_SOLID, 1, RGB(0xF0, 0xF0, 0xF0));
    // Ticks start here, and each one redraws the picture.
    SetTimer(page.hwnd, k_picture_timer, k_picture_period_ms, nullptr);
    page.threshold = GetDlgItem(page.hwnd, CFG_INP_THRESHOLD);
    SendMessageA(page.threshold, TBM_SETTIC, 0, 0);
    input_settings_refresh(page, false);
}

void input_settings_refresh(WndTP_Input& page, bool mark)
{
    if (mark) tab_page_mark_changed(page);
    ConfigSettings& s = g_cfg_settings;
    const bool pad = has_pad();
    // The picture needs a controller and the switch on; force feedback needs a controller with
    // force feedback as well.
    const bool picture = pad && s.game_pad;
    dlg_enable_control(CFG_INP_STICK, page.hwnd, picture);
    dlg_enable_control(CFG_INP_GAME_PAD, page.hwnd, pad);
    dlg_enable_control(CFG_INP_FORCE_FEEDBACK, page.hwnd, picture && g_input_controller_ff);
    page.SetCheck(CFG_INP_GAME_PAD, s.game_pad != 0);
    // Turning the game pad off clears force feedback in the record too.
    if (!s.game_pad) s.force_feedback = 0;
    page.SetCheck(CFG_INP_FORCE_FEEDBACK, s.force_feedback != 0);
    SendMessageA(page.threshold, TBM_SETRANGE, TRUE, MAKELPARAM(0, k_dead_zone_max));
    SendMessageA(page.threshold, TBM_SETPOS, TRUE, LPARAM(s.dead_zone));
    dlg_enable_control(CFG_INP_VIBRATION_TEST, page.hwnd, pad);
}

void input_settings_on_command(WndTP_Input& page, WORD code, int id)
{
    if (code != BN_CLICKED) return;
    ConfigSettings& s = g_cfg_settings;
    switch (id) {
    case CFG_INP_GAME_PAD:
        s.game_pad = !s.game_pad;
        dlg_invalidate_control(CFG_INP_FORCE_FEEDBACK, page.hwnd);
        break;
    case CFG_INP_FORCE_FEEDBACK:
        s.force_feedback = !s.force_feedback;
        break;
    case CFG_INP_RESET:
        s.dead_zone = k_dead_zone_default;
        break;
    case CFG_INP_VIBRATION_TEST:
        if (has_pad() && g_input_controller_ff && s.game_pad && s.force_feedback)
            input_settings_vibration_test();
        // The test changes no setting, so the page is neither refreshed nor marked.
        return;
    default:
        return;
    }
    input_settings_refresh(page, true);
}

void input_settings_on_hscroll(WndTP_Input& page, HWND bar)
{
    if (bar != page.threshold) return;
    g_cfg_settings.dead_zone = std::int32_t(SendMessageA(bar, TBM_GETPOS, 0, 0));
    tab_page_mark_changed(page);
}

void input_settings_draw_stick(WndTP_Input& page)
{
    input_read_devices(page.devices);
    RECT rect = picture_rect(page.hwnd);
    InvalidateRect(page.hwnd, &rect, FALSE);
    rect = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    const bool pad = has_pad();
    HDC dc = GetDC(page.hwnd);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(pad ? WHITE_BRUSH : LTGRAY_BRUSH)));
    const POINT stick = stick_position(page.devices);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Centre plus the stick scaled by size/2560: full deflection 1024 on a 256-pixel picture moves
    // 102 pixels.
    const POINT at{rect.left + width / 2 + stick.x * width / k_picture_span,
                   rect.top + height / 2 + stick.y * height / k_picture_span};
    // Without a controller the light pen draws one pixel down-right first and the dark pen draws
    // over it, for an engraved look; the old pen is restored before the DC is released.
    HPEN previous = SelectObject(dc, pad ? page.black : page.light);
    if (!pad) {
        draw_frame_and_cross(dc, rect, at, 1);
        SelectObject(dc, page.dark);
    }
    draw_frame_and_cross(dc, rect, at, 0);
    SelectObject(dc, previous);
    ReleaseDC(page.hwnd, dc);
}

void input_settings_vibration_test()
{
    // One iteration, no flags; nothing happens when the slot holds no effect.
    if (IDirectInputEffect* effect = g_input_force_slots[k_test_effect].interface) effect->Start(1, 0);
}
