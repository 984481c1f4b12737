// The settings program's face: the character window ("ClassKroConfig"), a borderless window
// shaped by her skin's alpha standing on the bottom edge of the screen, her speech balloon, the
// right-click menu with its commands, blinking and the outfits.
#pragma once

#include "core/image.h"
#include "platform/win_dialog.h"
#include "platform/win_window.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

constexpr int CFG_SKIN_HEIGHT = 600; // every outfit's; the window's bottom is the screen's
constexpr UINT_PTR CFG_TIMER = 1;
constexpr UINT CFG_TIMER_MS = 42;
constexpr int CFG_BALLOON_OFFSET_X = 230; // left or right of the character
constexpr int CFG_BALLOON_OFFSET_Y = 100;
constexpr std::size_t CFG_BALLOON_TEXT_MAX = 1000;
constexpr const char* CFG_SPEAKER = "Mirel";
constexpr const char* CFG_TITLE = "Kro Settings";

class WndOption;

// "Talk" shows these when the game gave no text, by outfit.
extern const char* const g_cfg_greetings[7];

// A PNG resource as a 32-bit DIB in a memory context, shown on a window: through
// UpdateLayeredWindow when layered, else painted into it within its region. Attaching
// subclasses the window, so painting and dragging by the body work on any window.
class SkinImage {
public:
    SkinImage() = default;
    SkinImage(const SkinImage&) = delete;
    SkinImage& operator=(const SkinImage&) = delete;
    ~SkinImage();

    // The PNG resource decoded, `transform` run on it, and copied into a new DIB selected into a
    // new memory context; `image` then points at the DIB's pixels.
    HRESULT Load(WORD png, void (*transform)(Image32&) = nullptr);
    // The "REGION" resource, set on the window by the next Attach. E_FAIL when missing or broken.
    HRESULT LoadRegion(WORD region);
    // The region set (the system owns it afterwards), the window subclassed and the property
    // "skin" set; undone on failure (E_FAIL).
    HRESULT Attach(HWND window);
    void Detach();
    void Update();
    // The context and the DIB.
    void Release();

    Image32 image; // B, G, R, A, top-down: the DIB's pixels
    HBITMAP dib = nullptr;
    bool no_drag = false;
    bool layered = false;
    HWND window = nullptr;
    WNDPROC previous = nullptr;
    HDC dc = nullptr;
    HBITMAP previous_bitmap = nullptr;
    HRGN region = nullptr; // loaded, not yet given to a window
};

class WndBase {
public:
    WndBase() = default;
    WndBase(const WndBase&) = delete;
    WndBase& operator=(const WndBase&) = delete;
    virtual ~WndBase() = default;
    virtual void Destroy();
    // True when the message was taken.
    virtual bool PreTranslate(MSG& message);

    HWND hwnd = nullptr;
};

// Where the balloon's edit lies, in the skin's pixels: inside its white body on either side of her,
// clear of the tail (the skin of her right side has it on its left).
constexpr RECT CFG_BALLOON_TEXT_BOX{33, 11, 287, 82};

// The speech balloon: a dialog with a read-only edit, shaped by its skin, on the side of the
// character that has room.
class WndBalloon : public WndBase {
public:
    ~WndBalloon() override;
    HRESULT Create(HWND owner);
    void SetText(const char* text);
    // Places the balloon beside a character window at (x, y) and sizes it (width, height).
    void Place(int x, int y, int width, int height);
    void Follow(int x, int y);
    bool PreTranslate(MSG& message) override;

    std::array<SkinImage, 2> skins; // left of the character, right of her
    int side = -1;                  // none yet, 0 left, 1 right
    std::string name;
    std::string last_text;
};

class WndMain : public WndBase {
public:
    WndMain();
    ~WndMain() override;
    HRESULT Create();
    // Loads the outfit's skin (and region) and blink frames first; only when all load is the old
    // skin replaced and "Cos" changed.
    HRESULT ChangeOutfit(int outfit);
    void Destroy() override;
    bool PreTranslate(MSG& message) override;

    LRESULT OnCommand(UINT command);
    // Deletes the settings dialog when it is open, else opens it.
    void ToggleSettings();
    void OnTimer();
    void ShowMenu(POINT client_point);
    // The game's text: kept for "Talk", shown in the balloon (opened when closed).
    void ShowGameText(const char* text);
    void OpenBalloon();

    std::unique_ptr<SkinImage> skin;
    std::unique_ptr<WndBalloon> balloon;
    std::unique_ptr<WndOption> option; // the settings dialog
    UINT_PTR timer = 0;
    HCURSOR cursor = nullptr;
    using BlinkFrames = std::array<Image32, 3>;
    std::unique_ptr<BlinkFrames> blink = std::make_unique<BlinkFrames>();
    int ticks = 0;
    int blink_countdown = 0;
};

LRESULT shell_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT skin_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR balloon_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Sets or clears the item's check mark, writing the item only when it differs.
void menu_set_check(HMENU menu, UINT item, bool on);
// 0..32767 from the engine's generator.
std::uint32_t shell_random15();
// The frame over the skin's eyes (column 122, row 90), clipped to the skin.
void shell_blit_blink_frame(const Image32& frame, Image32& skin);
void image32_mirror_rows(Image32& image);
// The balloon's text: every "\n" as "\r\n", at most CFG_BALLOON_TEXT_MAX bytes cut at a
// character boundary (never inside "\r\n"), a final "\r\n" dropped; a lead byte not followed
// by a byte that can trail it is dropped.
std::string cfg_balloon_text(std::string_view text);
