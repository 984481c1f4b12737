/*
 * Runs the configuration program's on-screen character: a skinned popup window that sits on the
 * screen's bottom edge, a balloon beside it for text, and a settings window it opens and closes.
 * SkinImage decodes a PNG resource into a DIB selected into a memory DC, then subclasses a window
 * to draw that DC on WM_PAINT (or to push it as a layered image with per-pixel alpha) and to move
 * the window on a left drag. WndMain owns the skin, the blink frames, the balloon and the option
 * window, and shell_window_proc reaches it through g_cfg_main. Menu choices and the balloon's
 * close both arrive as WM_COMMAND, so they share one path through OnCommand. A timer drives the
 * eye blink, which copies frames into the skin's pixels, and it also opens the settings once after
 * start-up.
 */
#include "config/wnd_main.h"

#include "config/app_config.h"
#include "config/app_entry.h"
#include "config/cfg_handover.h"
#include "config/cfg_resource.h"
#include "config/png_file.h"
#include "config/wnd_option.h"
#include "core/handover.h"
#include "core/maths.h"
#include "core/text.h"
#include "platform/gdi_font.h"
#include "platform/win_dialog.h"
#include "platform/win_kernel.h"
#include "platform/win_menu.h"
#include "platform/win_resource.h"
#include "platform/win_thread.h"
#include "platform/win_user.h"

#include <algorithm>
#include <cstring>

const char* const g_cfg_greetings[7] = {
    "Kro Configuration\nGraphics: Alter graphics settings.\nInput Assignments: Key config.\nInput "
    "Settings: Pad and stick.\nSound: BGM and SFX settings.",
    "You beat [Easy], Bram!\nA fine start for a hero.\nI found this red skirt for the\noccasion. "
    "Does it suit me?",
    "[Normal] is cleared, Bram!\nThe whole village is talking\nabout you. I dressed up in\nwhite to "
    "celebrate.",
    "You beat [Hard], Bram...\nI prayed for you every night.\nSo I put on the habit to keep\nit up. Be "
    "careful "
    "out there.",
    "[Nightmare] cleared?! Bram,\nyou are unbelievable.\nI borrowed your outfit to\nsee how it feels to be "
    "you!",
    "The [Nightmare] boss rush,\ndone! Every boss in a row,\nBram! Let me serve you tea,\nyou have earned "
    "it.",
    "[Inferno], Bram. Inferno!\nNobody will believe it.\nEven Oswinde would bow.\nSo I dressed as her, of "
    "course.",
};

namespace {

constexpr const char* k_skin_property = "skin";
// Pixel position of the blink frames' top-left corner inside the skin.
constexpr int k_blink_x = 122;
constexpr int k_blink_y = 90;
// Number of timer ticks after start-up before the settings open by themselves when g_cfg_auto_open
// is set.
constexpr int k_ticks_to_settings = 5;

HINSTANCE instance()
{
    return g_cfg_instance;
}

// The skin resource as pixels B, G, R, A.
HRESULT decode_resource(Image32& image, WORD id)
{
    return png_decode_image(image, MAKEINTRESOURCEA(id));
}

// Gives -1 for any command that is not an outfit's menu item.
int outfit_of_command(UINT command)
{
    for (int k = 0; k < CFG_OUTFITS; ++k)
        if (g_cfg_outfits[k].command == command) return k;
    return -1;
}

bool outfit_unlocked(int outfit)
{
    // Outfit 0 is always available. Outfit k reads flag k - 1, so the flags array starts at outfit
    // 1.
    return outfit == 0 || g_cfg_settings.outfit_unlocked[outfit - 1] != 0;
}

RECT window_rect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

} // namespace

// ---- SkinImage ------------------------------------------------------------------------------

SkinImage::~SkinImage()
{
    // Detach runs first so the window gets its own procedure back before the DC and bitmap it
    // draws from are freed.
    Detach();
    Release();
}

HRESULT SkinImage::Load(WORD png, void (*transform)(Image32&))
{
    // A reload frees the previous DC, bitmap and region first.
    Release();
    Image32 decoded;
    if (HRESULT hr = decode_resource(decoded, png); FAILED(hr)) return hr;
    if (transform) transform(decoded);
    BITMAPV4HEADER header{};
    header.bV4Size = sizeof header;
    header.bV4Width = decoded.width;
    // A negative height makes the DIB top-down, matching the decoded rows' order.
    header.bV4Height = -decoded.height;
    header.bV4Planes = 1;
    header.bV4BitCount = 32;
    header.bV4V4Compression = BI_BITFIELDS;
    // With these masks each 32-bit pixel is stored in memory as B, G, R, A, the order the decoded
    // image uses.
    header.bV4RedMask = 0xFF0000;
    header.bV4GreenMask = 0xFF00;
    header.bV4BlueMask = 0xFF;
    header.bV4AlphaMask = 0xFF000000;
    void* bits = nullptr;
    dib = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                           nullptr, 0);
    if (!dib) return E_FAIL;
    image.pixels = static_cast<std::uint8_t*>(bits);
    // Rows of 32-bit pixels are already DWORD-aligned, so the pitch is exactly width * 4.
    image.pitch = decoded.width * 4;
    image.width = decoded.width;
    image.height = decoded.height;
    image_blit32(image, decoded, nullptr);
    dc = CreateCompatibleDC(nullptr);
    // The DIB stays selected in the memory DC, which is the source for both BitBlt and the layered
    // update.
    previous_bitmap = dc ? SelectObject(dc, dib) : nullptr;
    // On failure, Release undoes the bitmap and DC, leaving the object empty.
    if (!previous_bitmap) {
        Release();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT SkinImage::LoadRegion(WORD id)
{
    // The region comes from a custom "REGION" resource holding RGNDATA. The current region is
    // replaced only after the new one is built.
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), "REGION");
    if (!resource) return E_FAIL;
    const void* data = LockResource(LoadResource(nullptr, resource));
    HRGN loaded =
        ExtCreateRegion(nullptr, SizeofResource(nullptr, resource), static_cast<const RGNDATA*>(data));
    if (!loaded) return E_FAIL;
    if (region) DeleteObject(region);
    region = loaded;
    return S_OK;
}

HRESULT SkinImage::Attach(HWND target)
{
    if (region) {
        // After SetWindowRgn the system owns the region, so the member is cleared and Release
        // never deletes it.
        SetWindowRgn(target, region, TRUE);
        region = nullptr;
    }
    window = target;
    // Subclassing stores the old procedure. The property lets skin_window_proc find this object
    // from the window handle.
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&skin_window_proc)));
    // When either step fails, Detach restores whatever was changed.
    if (!previous || !SetPropA(target, k_skin_property, this)) {
        Detach();
        return E_FAIL;
    }
    return S_OK;
}

void SkinImage::Detach()
{
    if (!window) return;
    // The window region is removed only for non-layered windows.
    if (!layered) SetWindowRgn(window, nullptr, FALSE);
    if (previous) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropA(window, k_skin_property);
    window = nullptr;
    previous = nullptr;
}

void SkinImage::Update()
{
    if (!window) return;
    // A non-layered window repaints through WM_PAINT in skin_window_proc.
    if (!layered) {
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    SIZE size{image.width, image.height};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // A layered window gets the whole DC at full opacity, blended by each pixel's alpha.
    g_cfg_update_layered(window, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA);
}

void SkinImage::Release()
{
    if (dc) {
        if (previous_bitmap) SelectObject(dc, previous_bitmap);
        DeleteDC(dc);
    }
    if (dib) DeleteObject(dib);
    if (region) DeleteObject(region);
    dc = nullptr;
    dib = nullptr;
    region = nullptr;
    previous_bitmap = nullptr;
    image.pixels = nullptr;
    image.width = image.height = image.pitch = 0;
}

LRESULT skin_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Without the property (after Detach), messages fall to the default procedure.
    auto* skin = static_cast<SkinImage*>(GetPropA(window, k_skin_property));
    if (!skin) return DefWindowProcA(window, message, wparam, lparam);
    // The previous procedure is read before any handling. Every message, including WM_PAINT after
    // EndPaint, is then passed on to it.
    WNDPROC previous = skin->previous;
    if (message == WM_PAINT && !skin->layered) {
        PAINTSTRUCT paint;
        HDC target = BeginPaint(window, &paint);
        BitBlt(target, 0, 0, skin->image.width, skin->image.height, skin->dc, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
    } else if (message == WM_LBUTTONDOWN && !skin->no_drag) {
        // Treating a click as a caption press lets the user drag the window by any visible pixel.
        // Skins with no_drag set skip this.
        SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, lparam);
    }
    return CallWindowProcA(previous, window, message, wparam, lparam);
}

// ---- WndBase --------------------------------------------------------------------------------

void WndBase::Destroy()
{
    if (hwnd) DestroyWindow(hwnd);
    hwnd = nullptr;
}

bool WndBase::PreTranslate(MSG&)
{
    // By default nothing is taken from the message loop.
    return false;
}

// ---- Helpers of the character ---------------------------------------------------------------

void menu_set_check(HMENU menu, UINT item, bool on)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    // The item's other state flags are kept. When the checkmark is already as wanted, nothing is
    // written.
    if (!GetMenuItemInfoA(menu, item, FALSE, &info)) return;
    UINT state = on ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
    if (state == info.fState) return;
    info.fState = state;
    SetMenuItemInfoA(menu, item, FALSE, &info);
}

std::uint32_t shell_random15()
{
    // Keeps the top 15 bits, giving 0 to 32767.
    return math_rand_u32() >> 17;
}

void shell_blit_blink_frame(const Image32& frame, Image32& skin)
{
    // The copy is clipped to the skin's right and bottom edges. When the blink position lies
    // beyond an edge, a negative width copies zero bytes and a negative height copies no rows.
    int width = std::min(frame.width, skin.width - k_blink_x);
    int height = std::min(frame.height, skin.height - k_blink_y);
    for (int y = 0; y < height; ++y)
        std::memcpy(skin.pixels + std::ptrdiff_t(k_blink_y + y) * skin.pitch + k_blink_x * 4,
                    frame.pixels + std::ptrdiff_t(y) * frame.pitch, std::size_t(std::max(width, 0)) * 4);
}

void image32_mirror_rows(Image32& image)
{
    // Reverses the pixel order within each row, mirroring the image left to right. skins[1] of the
    // balloon is built with it.
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.pixels + std::ptrdiff_t(y) * image.pitch);
        std::reverse(row, row + image.width);
    }
}

// Converts text for the edit control. It stops at a NUL, turns each "\n" into "\r\n", and stops
// before a piece that would pass CFG_BALLOON_TEXT_MAX bytes, so double-byte pairs are never split.
// A final line break is dropped, so "Hi\n" becomes "Hi".
std::string cfg_balloon_text(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && text[i];) {
        bool lead = sys_is_lead_byte(text[i]);
        // A lead byte without its second half is dropped rather than paired with a line end.
        if (lead && (i + 1 == text.size() || !sys_is_trail_byte(text[i + 1]))) {
            ++i;
            continue;
        }
        std::size_t length = lead ? 2 : 1;
        std::string_view piece = text[i] == '\n' ? std::string_view("\r\n") : text.substr(i, length);
        if (out.size() + piece.size() > CFG_BALLOON_TEXT_MAX) break;
        out += piece;
        i += length;
    }
    if (out.ends_with("\r\n")) out.resize(out.size() - 2);
    return out;
}

// ---- WndBalloon -----------------------------------------------------------------------------

WndBalloon::~WndBalloon()
{
    // Each skin is unhooked before the dialog is destroyed, so neither leaves its procedure on a
    // dead window.
    for (SkinImage& skin : skins)
        skin.Detach();
    Destroy();
}

HRESULT WndBalloon::Create(HWND owner)
{
    // Skin 0 is the PNG as stored and skin 1 its mirror, one for each side of the character.
    // Neither moves the window on a click.
    for (int k = 0; k < 2; ++k) {
        skins[k].no_drag = true;
        if (HRESULT hr = skins[k].Load(CFG_PNG_BALLOON, k ? &image32_mirror_rows : nullptr); FAILED(hr))
            return hr;
    }
    hwnd =
        CreateDialogParamA(instance(), MAKEINTRESOURCEA(CFG_BALLOON_DIALOG), owner, &balloon_dialog_proc, 0);
    if (!hwnd) return E_FAIL;
    // The skin is shown pixel for pixel, while dialog units grow with the display's dots per inch:
    // the edit takes the skin's text box in pixels, so its lines wrap inside the balloon.
    const RECT& box = CFG_BALLOON_TEXT_BOX;
    MoveWindow(GetDlgItem(hwnd, CFG_BALLOON_EDIT), box.left, box.top, box.right - box.left,
               box.bottom - box.top, FALSE);
    RECT owner_rect = window_rect(owner);
    // The balloon takes the skin's size. Place then picks the side and attaches the matching skin.
    Place(owner_rect.left, owner_rect.top, skins[0].image.width, skins[0].image.height);
    name = CFG_SPEAKER;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return S_OK;
}

void WndBalloon::SetText(const char* text)
{
    last_text = text;
    std::string shown = name + ": " + cfg_balloon_text(text);
    SetDlgItemTextA(hwnd, CFG_BALLOON_EDIT, shown.c_str());
    // The start and end of the selection are both the text's length, which puts the caret after
    // the last character with nothing selected.
    SendDlgItemMessageA(hwnd, CFG_BALLOON_EDIT, EM_SETSEL, shown.size(), LPARAM(shown.size()));
    SetFocus(GetDlgItem(hwnd, CFG_BALLOON_EDIT));
    // All children are redrawn now so the transparent static text repaints over the skin.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void WndBalloon::Place(int x, int y, int width, int height)
{
    // Side 1 is used when placing to the left would go past the screen's left edge, and side 0
    // when placing to the right would reach its right edge. The right-edge test decides when both
    // hold. Side -1 (nothing attached yet) takes the saved side.
    int new_side = x - CFG_BALLOON_OFFSET_X < 0 ? 1 : side;
    if (x + width + CFG_BALLOON_OFFSET_X >= g_cfg_screen_width)
        new_side = 0;
    else if (new_side == -1)
        new_side = g_cfg_settings.balloon_side;
    if (new_side != side) {
        // Switching sides moves the subclassing to the other skin and loads that side's region,
        // because Attach handed the previous region to the window.
        if (side >= 0) skins[side].Detach();
        SkinImage& skin = skins[new_side];
        if (SUCCEEDED(skin.LoadRegion(CFG_REGION_BALLOON[new_side])) && SUCCEEDED(skin.Attach(hwnd)))
            skin.Update();
        side = new_side;
    }
    int left = side == 0 ? x - CFG_BALLOON_OFFSET_X : x + CFG_BALLOON_OFFSET_X;
    MoveWindow(hwnd, left, y + CFG_BALLOON_OFFSET_Y, width, height, TRUE);
    // The side is saved so the next balloon opens on the same side.
    g_cfg_settings.balloon_side = std::uint8_t(side);
}

void WndBalloon::Follow(int x, int y)
{
    RECT rect = window_rect(hwnd);
    Place(x, y, rect.right - rect.left, rect.bottom - rect.top);
}

bool WndBalloon::PreTranslate(MSG& message)
{
    return hwnd && IsDialogMessageA(hwnd, &message);
}

// Closing the balloon posts the talk command to the main window, whose OnCommand deletes the
// balloon because one exists.
INT_PTR balloon_dialog_proc(HWND, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        if (g_cfg_main) PostMessageA(g_cfg_main->hwnd, WM_COMMAND, CFG_CMD_TALK, 0);
        return TRUE;
    case WM_CTLCOLORSTATIC:
        // Static text is drawn without its own background, and the white brush fills behind it.
        SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    default:
        return FALSE;
    }
}

// ---- WndMain --------------------------------------------------------------------------------

WndMain::WndMain() = default;

WndMain::~WndMain()
{
    Destroy();
}

HRESULT WndMain::Create()
{
    const CfgOutfit& outfit = g_cfg_outfits[g_cfg_settings.cos];
    skin = std::make_unique<SkinImage>();
    // The layered path is used only when the layered-update function is available.
    skin->layered = g_cfg_update_layered != nullptr;
    if (HRESULT hr = skin->Load(outfit.skin); FAILED(hr)) return hr;
    cursor = LoadCursorA(instance(), MAKEINTRESOURCEA(CFG_CURSOR));
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    // The class has no background brush, because the skin paints the whole window.
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = &shell_window_proc;
    window_class.hInstance = instance();
    window_class.hIcon = LoadIconA(instance(), MAKEINTRESOURCEA(CFG_ICON));
    window_class.hIconSm = window_class.hIcon;
    window_class.hCursor = cursor;
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    window_class.lpszClassName = CFG_WINDOW_CLASS;
    if (!RegisterClassExA(&window_class)) return E_FAIL;
    const int width = skin->image.width;
    int x = g_cfg_settings.shell_pos_x;
    // The unsigned cast also catches a negative saved x. For example, with a screen 1920 wide and
    // a skin 400 wide, x becomes (1920 - 400) / 4 = 380.
    if (static_cast<unsigned>(x) > static_cast<unsigned>(g_cfg_screen_width))
        x = (g_cfg_screen_width - width) / 4;
    DWORD ex_style =
        (skin->layered ? WS_EX_LAYERED : 0) | (g_cfg_settings.shell_top_most ? WS_EX_TOPMOST : 0);
    // The window's bottom lies on the screen's bottom edge.
    hwnd = CreateWindowExA(ex_style, CFG_WINDOW_CLASS, CFG_TITLE, WS_POPUP | WS_SYSMENU, x,
                           g_cfg_screen_height - CFG_SKIN_HEIGHT, width, CFG_SKIN_HEIGHT, nullptr, nullptr,
                           instance(), nullptr);
    if (!hwnd) return E_FAIL;
    // A non-layered window is shaped by the outfit's region, and a layered window by its alpha.
    if (!skin->layered) skin->LoadRegion(outfit.region);
    if (HRESULT hr = skin->Attach(hwnd); FAILED(hr)) return hr;
    skin->Update();
    ShowWindow(hwnd, SW_SHOW);
    // Any failure in decoding the three blink frames fails the whole creation.
    for (int k = 0; k < 3; ++k)
        if (FAILED(decode_resource((*blink)[k], CFG_PNG_BLINK[k]))) return E_FAIL;
    timer = SetTimer(hwnd, CFG_TIMER, CFG_TIMER_MS, nullptr);
    // The thread runs below normal priority unless the settings are to open by themselves.
    if (!g_cfg_auto_open) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    return S_OK;
}

HRESULT WndMain::ChangeOutfit(int outfit)
{
    // The new skin and frames are fully built before the live window is touched, so a failed load
    // leaves the current outfit on screen.
    auto fresh = std::make_unique<SkinImage>();
    fresh->layered = skin->layered;
    auto frames = std::make_unique<BlinkFrames>();
    HRESULT hr = fresh->Load(g_cfg_outfits[outfit].skin);
    if (SUCCEEDED(hr) && !fresh->layered) hr = fresh->LoadRegion(g_cfg_outfits[outfit].region);
    for (int k = 0; k < 3 && SUCCEEDED(hr); ++k)
        hr = decode_resource((*frames)[k], CFG_PNG_BLINK[k]);
    if (FAILED(hr)) return hr;
    skin->Detach();
    // Detach has removed the old region, so the old skin reloads its outfit's region before it is
    // attached again.
    if (HRESULT attached = fresh->Attach(hwnd); FAILED(attached)) {
        skin->LoadRegion(g_cfg_outfits[g_cfg_settings.cos].region);
        skin->Attach(hwnd);
        return attached;
    }
    skin = std::move(fresh);
    blink = std::move(frames);
    g_cfg_settings.cos = outfit;
    skin->Update();
    ShowWindow(hwnd, SW_SHOW);
    return S_OK;
}

void WndMain::Destroy()
{
    // The timer is stopped before the skin and frames that OnTimer draws with are freed.
    if (timer) KillTimer(hwnd, timer);
    timer = 0;
    balloon.reset();
    option.reset();
    // The skin's destructor restores the window's own procedure before DestroyWindow runs.
    skin.reset();
    if (hwnd) ShowWindow(hwnd, SW_HIDE);
    WndBase::Destroy();
    // The class is unregistered only after its window is gone.
    UnregisterClassA(CFG_WINDOW_CLASS, instance());
}

bool WndMain::PreTranslate(MSG& message)
{
    // While the option window exists, only it gets dialog keyboard handling.
    if (option) return option->PreTranslate(message);
    return balloon && balloon->PreTranslate(message);
}

void WndMain::ToggleSettings()
{
    if (option) {
        option.reset();
        return;
    }
    option = std::make_unique<WndOption>();
    option->Create(hwnd);
    // When creation leaves no window, the object is dropped, so option being non-null means a live
    // window.
    if (!option->hwnd) option.reset();
}

void WndMain::OpenBalloon()
{
    balloon = std::make_unique<WndBalloon>();
    if (FAILED(balloon->Create(hwnd))) {
        balloon.reset();
        return;
    }
    // The latest game text wins. Otherwise the greeting indexed by the current outfit is shown.
    balloon->SetText(g_cfg_balloon_text.empty() ? g_cfg_greetings[g_cfg_settings.cos]
                                                : g_cfg_balloon_text.c_str());
}

void WndMain::ShowGameText(const char* text)
{
    // The text is stored so a balloon opened later shows it. Without a balloon, the posted talk
    // command opens one.
    g_cfg_balloon_text = text;
    SetForegroundWindow(hwnd);
    BringWindowToTop(hwnd);
    if (balloon)
        balloon->SetText(text);
    else
        PostMessageA(hwnd, WM_COMMAND, CFG_CMD_TALK, 0);
}

LRESULT WndMain::OnCommand(UINT command)
{
    switch (command) {
    case CFG_CMD_EXIT:
        // Settings the user wanted saved that could not be written keep the program open.
        if (option && option->dirty &&
            MessageBoxA(option->hwnd, "Save updated data?", CFG_TITLE, MB_YESNO | MB_ICONINFORMATION) ==
                IDYES &&
            !option->Apply())
            return 0;
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case CFG_CMD_SETTINGS:
        ToggleSettings();
        return 0;
    case CFG_CMD_TALK:
        if (balloon)
            balloon.reset();
        else
            OpenBalloon();
        return 0;
    case CFG_CMD_TOPMOST:
        g_cfg_settings.shell_top_most = !g_cfg_settings.shell_top_most;
        SetWindowPos(hwnd, g_cfg_settings.shell_top_most ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE);
        return 0;
    default:
        break;
    }
    int outfit = outfit_of_command(command);
    if (outfit < 0 || !outfit_unlocked(outfit)) return 0;
    // The balloon is closed before the skin changes. Nothing happens for an unknown or locked
    // outfit.
    balloon.reset();
    ChangeOutfit(outfit);
    return 0;
}

void WndMain::OnTimer()
{
    // Counts ticks up to 5 and stops there, so the settings open only once, on the fifth tick.
    if (ticks < k_ticks_to_settings && ++ticks == k_ticks_to_settings && g_cfg_auto_open)
        PostMessageA(hwnd, WM_COMMAND, CFG_CMD_SETTINGS, 0);
    // While the program is inactive and not top-most, the blink stops where it is.
    if (!g_cfg_active && !g_cfg_settings.shell_top_most) return;
    if (blink_countdown != 0) {
        static constexpr int k_frame_at[4] = {0, 1, 2, 1}; // by the countdown's new value
        // The last four ticks of a countdown show frames 1, 2, 1 and then 0. For example,
        // countdown 4 decrements to 3, and k_frame_at[3] is 1.
        if (--blink_countdown < 4) {
            shell_blit_blink_frame((*blink)[k_frame_at[blink_countdown]], skin->image);
            skin->Update();
        }
    }
    // The next blink starts 40 to 239 ticks later, set on the same tick that showed frame 0.
    if (blink_countdown == 0) blink_countdown = int(shell_random15() % 200 + 40);
}

void WndMain::ShowMenu(POINT point)
{
    HMENU menu = LoadMenuA(instance(), MAKEINTRESOURCEA(CFG_MENU));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu, 0);
    menu_set_check(popup, CFG_CMD_SETTINGS, option != nullptr);
    menu_set_check(popup, CFG_CMD_TALK, balloon != nullptr);
    menu_set_check(popup, CFG_CMD_TOPMOST, g_cfg_settings.shell_top_most != 0);
    menu_set_check(popup, g_cfg_outfits[0].command, g_cfg_settings.cos == 0);
    for (int k = 1; k < CFG_OUTFITS; ++k) {
        // Locked outfits are removed from this copy of the menu. Unlocked ones are checked only
        // when they are the current outfit.
        if (outfit_unlocked(k))
            menu_set_check(popup, g_cfg_outfits[k].command, g_cfg_settings.cos == k);
        else
            DeleteMenu(popup, g_cfg_outfits[k].command, MF_BYCOMMAND);
    }
    ClientToScreen(hwnd, &point);
    // TrackPopupMenu returns when the menu closes, so it is safe to destroy the menu right after.
    // The choice arrives as WM_COMMAND.
    TrackPopupMenu(popup, TPM_LEFTBUTTON, point.x, point.y, 0, hwnd, nullptr);
    DestroyMenu(menu);
}

// ---- The character's window procedure -------------------------------------------------------

LRESULT shell_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The window's end arrives while its object is being deleted.
    if (message == WM_DESTROY) {
        // Ending the message loop here is what ends the program.
        PostQuitMessage(0);
        return 0;
    }
    WndMain* main = g_cfg_main.get();
    if (!main) return DefWindowProcA(window, message, wparam, lparam);
    switch (message) {
    case WM_CLOSE:
        // Deleting the object runs Destroy, which destroys the window.
        g_cfg_main.reset();
        return 0;
    case WM_ACTIVATEAPP:
        // The active flag gates the blink in OnTimer.
        g_cfg_active = (wparam & 1) != 0;
        return 0;
    case WM_SETCURSOR:
        SetCursor(main->cursor);
        return 1;
    case WM_DISPLAYCHANGE:
        // Rereads the screen size that window placement and WM_MOVING use.
        cfg_read_screen_metrics();
        return 0;
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProcA(window, message, wparam, lparam);
        // The client area reports as caption so a left drag moves the window. While the right
        // button is down it stays client, so WM_RBUTTONDOWN reaches the menu.
        return hit == HTCLIENT && !(GetAsyncKeyState(VK_RBUTTON) & 0x8000) ? HTCAPTION : hit;
    }
    case WM_COMMAND:
        return main->OnCommand(LOWORD(wparam));
    case WM_TIMER:
        if (wparam == CFG_TIMER) main->OnTimer();
        return 0;
    case WM_RBUTTONDOWN:
        // The coordinates are signed 16-bit client positions, taken from lparam.
        main->ShowMenu({short(LOWORD(std::uintptr_t(lparam))), short(HIWORD(std::uintptr_t(lparam)))});
        return 0;
    case WM_MOUSEWHEEL:
        // Wheel input is swallowed.
        return 1;
    case WM_MOVING: {
        auto* rect = reinterpret_cast<RECT*>(lparam);
        // The window is held to the bottom edge, so only its horizontal position changes and is
        // saved. The balloon follows it.
        rect->bottom = g_cfg_screen_height;
        rect->top = g_cfg_screen_height - CFG_SKIN_HEIGHT;
        g_cfg_settings.shell_pos_x = rect->left;
        if (main->balloon) main->balloon->Follow(rect->left, rect->top);
        return 1;
    }
    case CFG_MSG_TEXT:
        return cfg_on_game_text(*main, wparam);
    case CFG_MSG_SCREENSHOT:
        cfg_save_shared_screenshot();
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}
