// The only file that includes Dear ImGui: one ImGui context per drawn top-level window over one
// shared font atlas, one frame of a window on the stand-in's own GL context, the input handed
// over into ImGui's IO, and how each class is drawn. ImGui only draws the controls' state and
// turns the user's clicks into the controls' own messages; the state lives in the window model.
#include "platform/impl/gdi_font_internal.h"
#include "platform/impl/sjis.h"
#include "platform/impl/win_window_sdl.h"
#include "platform/impl/window_internal.h"
#include "platform/ui/ui_internal.h"
#include "platform/win_dialog.h"
#include "platform/win_kernel.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <sstream>
#include <utility>

// One control's box, built by draw_controls for each visible control and handed to its class's
// draw function.
struct UiControlDraw {
    HWND control;
    ImVec2 min; // in the top-level window's client area
    ImVec2 max;
};

// The state of one drawn top-level window. Each instance is created by ui_imgui_create and freed
// by ui_imgui_destroy.
struct UiImgui {
    ImGuiContext* context = nullptr;
    bool backend = false; // the OpenGL backend has started in this context
    // The first font texture the backend made in this context. It is put back into the shared
    // atlas on each frame.
    ImTextureID font_texture = nullptr;
    // The GL texture that holds the client surface. draw_surface creates it on first use, and
    // ui_imgui_destroy deletes it.
    unsigned surface_texture = 0;
    int surface_width = 0;
    int surface_height = 0;
    // timeGetTime of the previous frame, from which the next frame's DeltaTime is taken.
    DWORD last_time = 0;
};

namespace {

constexpr unsigned k_texture_2d = 0x0DE1;
constexpr unsigned k_texture_min_filter = 0x2801;
constexpr unsigned k_texture_mag_filter = 0x2800;
constexpr unsigned k_texture_swizzle_a = 0x8E45;
constexpr int k_nearest = 0x2600;
constexpr int k_one = 1;
constexpr int k_rgba8 = 0x8058;
constexpr unsigned k_bgra = 0x80E1;
constexpr unsigned k_unsigned_byte = 0x1401;
constexpr unsigned k_unpack_alignment = 0x0CF5;
constexpr unsigned k_pack_alignment = 0x0D05;
constexpr unsigned k_color_buffer_bit = 0x4000;

// The few GL calls the frames make themselves; the backend loads its own.
struct GlCalls {
    void (*gen_textures)(int, unsigned*);
    void (*delete_textures)(int, const unsigned*);
    void (*bind_texture)(unsigned, unsigned);
    void (*tex_parameteri)(unsigned, unsigned, int);
    void (*tex_image_2d)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
    void (*pixel_storei)(unsigned, int);
    void (*viewport)(int, int, int, int);
    void (*clear_color)(float, float, float, float);
    void (*clear)(unsigned);
    void (*read_pixels)(int, int, int, int, unsigned, unsigned, void*);
};

template <class F> void load(F& function, const char* name)
{
    // A name that cannot be resolved leaves the pointer null.
    function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

const GlCalls* gl_calls()
{
    // The functions are looked up once, on the first call, and the result is cached even if some
    // are missing. The first call comes from make_current after the context has been made current.
    static GlCalls calls = [] {
        GlCalls loaded{};
        load(loaded.gen_textures, "glGenTextures");
        load(loaded.delete_textures, "glDeleteTextures");
        load(loaded.bind_texture, "glBindTexture");
        load(loaded.tex_parameteri, "glTexParameteri");
        load(loaded.tex_image_2d, "glTexImage2D");
        load(loaded.pixel_storei, "glPixelStorei");
        load(loaded.viewport, "glViewport");
        load(loaded.clear_color, "glClearColor");
        load(loaded.clear, "glClear");
        load(loaded.read_pixels, "glReadPixels");
        return loaded;
    }();
    // Any missing function makes every call return null.
    bool complete = calls.gen_textures && calls.delete_textures && calls.bind_texture &&
                    calls.tex_parameteri && calls.tex_image_2d && calls.pixel_storei && calls.viewport &&
                    calls.clear_color && calls.clear && calls.read_pixels;
    return complete ? &calls : nullptr;
}

// What the user did to the controls in the frame being drawn. It runs once the frame has ended:
// a control's handler may open a modal loop (a message box, a dialog) whose frames, of this
// window too, must not start inside this one.
thread_local std::vector<std::function<void()>>* t_frame_actions = nullptr;

void after_frame(std::function<void()> action)
{
    // Valid only while ui_imgui_frame is running, since that is where t_frame_actions points at a
    // list.
    t_frame_actions->push_back(std::move(action));
}

// One GL context for every window the stand-in draws, made with the first of them.
SDL_GLContext g_gl_context = nullptr;

// Makes the stand-in's context current with the window; the caller restores the previous one.
bool make_current(SDL_Window* host)
{
    // No frame can be drawn without a host window created for OpenGL, without GL video, or when
    // called off the video thread.
    if (!host || !video_has_gl() || !video_thread_is_current() ||
        !(SDL_GetWindowFlags(host) & SDL_WINDOW_OPENGL))
        return false;
    // The context is created against whichever host reaches this first, and every later window
    // reuses it.
    if (!g_gl_context) g_gl_context = SDL_GL_CreateContext(host);
    return g_gl_context && SDL_GL_MakeCurrent(host, g_gl_context) == 0 && gl_calls();
}

class CurrentGl {
public:
    // Records whichever window and context were current when it was built. The destructor puts
    // them back.
    CurrentGl() : m_window(SDL_GL_GetCurrentWindow()), m_context(SDL_GL_GetCurrentContext()) {}
    ~CurrentGl()
    {
        // If no context was current before, the shared one is released rather than left current.
        if (m_context)
            SDL_GL_MakeCurrent(m_window, m_context);
        else if (g_gl_context && SDL_GL_GetCurrentContext() == g_gl_context)
            SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    CurrentGl(const CurrentGl&) = delete;
    CurrentGl& operator=(const CurrentGl&) = delete;

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
};

// ImGui's built-in font (its 7 x 13 cell is the dialog unit) with the Japanese-capable font of
// the GDI stand-in merged in, built once for the whole process.
ImFontAtlas& shared_atlas()
{
    // The atlas is allocated once and never freed. Every ImGui context is created over it, so all
    // windows share one set of glyphs.
    static ImFontAtlas* atlas = [] {
        auto* built = IM_NEW(ImFontAtlas)();
        built->AddFontDefault();
        std::string japanese = font_japanese_file();
        // Without a Japanese font file, only the built-in font is used.
        if (!japanese.empty()) {
            ImFontConfig merge;
            merge.MergeMode = true;
            // Merge mode adds the Japanese glyphs at the same 13-pixel size into the built-in font
            // rather than making a second font.
            built->AddFontFromFileTTF(japanese.c_str(), 13.0f, &merge, built->GetGlyphRangesJapanese());
        }
        built->Build();
        return built;
    }();
    return *atlas;
}

void map_keys(ImGuiIO& io)
{
    // Each ImGui key is mapped to its Windows virtual-key code. These codes are the same values
    // hand_over uses as KeysDown indices.
    const std::pair<ImGuiKey_, int> keys[] = {
        {ImGuiKey_Tab, VK_TAB},
        {ImGuiKey_LeftArrow, VK_LEFT},
        {ImGuiKey_RightArrow, VK_RIGHT},
        {ImGuiKey_UpArrow, VK_UP},
        {ImGuiKey_DownArrow, VK_DOWN},
        {ImGuiKey_PageUp, VK_PRIOR},
        {ImGuiKey_PageDown, VK_NEXT},
        {ImGuiKey_Home, VK_HOME},
        {ImGuiKey_End, VK_END},
        {ImGuiKey_Insert, VK_INSERT},
        {ImGuiKey_Delete, VK_DELETE},
        {ImGuiKey_Backspace, VK_BACK},
        {ImGuiKey_Space, VK_SPACE},
        {ImGuiKey_Enter, VK_RETURN},
        {ImGuiKey_Escape, VK_ESCAPE},
        {ImGuiKey_A, 'A'},
        {ImGuiKey_C, 'C'},
        {ImGuiKey_V, 'V'},
        {ImGuiKey_X, 'X'},
        {ImGuiKey_Y, 'Y'},
        {ImGuiKey_Z, 'Z'},
    };
    for (auto [key, virtual_key] : keys)
        io.KeyMap[key] = virtual_key;
}

ImVec2 point_of(LPARAM lparam)
{
    // Each 16-bit half is sign-extended, so points left of or above the client area come out
    // negative. An lparam of 0x0005FFFE gives (-2, 5).
    return {static_cast<float>(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lparam)))),
            static_cast<float>(static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lparam))))};
}

void hand_over(ImGuiIO& io, const UiInput& input)
{
    // A button press also moves the mouse position, so the click lands where the message says it
    // happened.
    auto button = [&](int index, bool down) {
        io.MousePos = point_of(input.lparam);
        io.MouseDown[index] = down;
    };
    switch (input.message) {
    case WM_MOUSEMOVE:
        io.MousePos = point_of(input.lparam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        button(0, input.message == WM_LBUTTONDOWN);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        button(1, input.message == WM_RBUTTONDOWN);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        button(2, input.message == WM_MBUTTONDOWN);
        break;
    case WM_MOUSEWHEEL:
        // Wheel steps add up until the frame is rendered, and draw_frame_of clears them after
        // Render. A delta of 240 gives 2.0.
        io.MouseWheel += static_cast<float>(GET_WHEEL_DELTA_WPARAM(input.wparam)) / WHEEL_DELTA;
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        bool down = input.message == WM_KEYDOWN || input.message == WM_SYSKEYDOWN;
        // The virtual-key code is masked to 0 through 511 before it indexes KeysDown.
        io.KeysDown[input.wparam & 0x1FF] = down;
        // The modifier flags follow the KeysDown slots of VK_SHIFT, VK_CONTROL and VK_MENU.
        io.KeyShift = io.KeysDown[VK_SHIFT];
        io.KeyCtrl = io.KeysDown[VK_CONTROL];
        io.KeyAlt = io.KeysDown[VK_MENU];
        break;
    }
    case WM_CHAR:
        // Characters come from the input's UTF-8 text, not from wparam.
        if (!input.text.empty()) io.AddInputCharactersUTF8(input.text.c_str());
        break;
    }
}

ImU32 color_of(COLORREF color)
{
    // A COLORREF keeps red in its low byte, so the bytes are taken in reverse and made opaque.
    // RGB(255, 128, 0) becomes red 255, green 128, blue 0, alpha 255.
    return IM_COL32(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
}

// The client surface as the frame's background: its pixels reach the screen unchanged.
void draw_surface(UiImgui& ui, const PixelView& surface)
{
    const GlCalls* gl = gl_calls();
    if (!gl->bind_texture) return;
    if (!ui.surface_texture) gl->gen_textures(1, &ui.surface_texture);
    // The whole surface is uploaded again on every frame, with nearest filtering so pixels are
    // neither blended nor blurred.
    gl->bind_texture(k_texture_2d, ui.surface_texture);
    gl->tex_parameteri(k_texture_2d, k_texture_min_filter, k_nearest);
    gl->tex_parameteri(k_texture_2d, k_texture_mag_filter, k_nearest);
    // Alpha is swizzled to one, so the surface draws opaque whatever its fourth byte holds.
    gl->tex_parameteri(k_texture_2d, k_texture_swizzle_a, k_one);
    gl->pixel_storei(k_unpack_alignment, 4);
    gl->tex_image_2d(k_texture_2d, 0, k_rgba8, surface.width, surface.height, 0, k_bgra, k_unsigned_byte,
                     surface.pixels);
    auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(ui.surface_texture));
    // The surface goes on the background draw list, so every control is drawn over it.
    ImGui::GetBackgroundDrawList()->AddImage(
        id, {0, 0}, {static_cast<float>(surface.width), static_cast<float>(surface.height)});
}

void read_back(int width, int height, WindowImage& image)
{
    const GlCalls* gl = gl_calls();
    // One 32-bit pixel per entry, which is why the pack alignment is 4.
    std::vector<std::uint32_t> rows(std::size_t(width) * height);
    gl->pixel_storei(k_pack_alignment, 4);
    gl->read_pixels(0, 0, width, height, k_bgra, k_unsigned_byte, rows.data());
    image.width = width;
    image.height = height;
    image.argb.resize(rows.size());
    // GL's rows run bottom-up.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.argb[std::size_t(y) * width + x] =
                rows[std::size_t(height - 1 - y) * width + x] | 0xFF000000u;
}

// Every visible control inside the window, through the row of its class; children after their parent.
void draw_controls(HWND parent, POINT top_origin)
{
    // Walks the tree depth-first. A hidden child is skipped together with its whole subtree. A
    // control that paints itself is not drawn, but its children still are.
    for (HWND child : window_children(parent)) {
        auto window = window_find(child);
        if (!window || !(window->style & WS_VISIBLE)) continue;
        const UiClass* row = ui_class_of(child);
        if (row && !ui_paints_itself(child)) {
            POINT origin = window_client_origin(*window);
            POINT size = window_client_size(*window);
            // Each control's box is placed relative to the top-level window's client origin, which
            // is where the ImGui window sits.
            ImVec2 min{static_cast<float>(origin.x - top_origin.x),
                       static_cast<float>(origin.y - top_origin.y)};
            UiControlDraw control{child, min, {min.x + size.x, min.y + size.y}};
            // The handle is pushed as the ID scope, so two controls using the same widget id, such
            // as "##edit", stay apart.
            ImGui::PushID(child);
            // Controls that take no input are drawn disabled, so their widgets ignore clicks.
            ImGui::BeginDisabled(!ui_takes_input(child));
            row->draw(control);
            ImGui::EndDisabled();
            ImGui::PopID();
        }
        draw_controls(child, top_origin);
    }
}

// A control's or menu's text without its access-key marks ("&&" is an ampersand).
std::string without_access_keys(const std::string& text)
{
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An '&' is dropped and the next character is kept whatever it is, so "A&&B" gives "A&B"
        // and "&File" gives "File". A trailing '&' is kept.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        label += text[i];
    }
    return label;
}

// A menu text without its access-key marks, in UTF-8.
std::string menu_label(const std::string& text)
{
    return sjis_to_utf8(without_access_keys(text));
}

void draw_menu_items(const std::vector<MenuItemShown>& items, UiMenu& menu)
{
    // Each item is scoped by its index, since two items may share a label. Submenus recurse into
    // the same function.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemShown& item = items[i];
        ImGui::PushID(static_cast<int>(i));
        std::string label = menu_label(item.text);
        if (item.separator) {
            ImGui::Separator();
        } else if (!item.popup.empty()) {
            if (ImGui::BeginMenu(label.c_str(), !item.grayed)) {
                draw_menu_items(item.popup, menu);
                ImGui::EndMenu();
            }
        } else if (ImGui::MenuItem(label.c_str(), nullptr, item.checked, !item.grayed)) {
            // A chosen item records its id and marks the menu closed. The caller reads `menu`
            // after the frame.
            menu.chosen = item.id;
            menu.closed = true;
        }
        ImGui::PopID();
    }
}

void draw_menu(UiMenu& menu)
{
    // A menu frame draws only the menu, auto-sized at the top-left, in place of the window's
    // controls.
    ImGui::SetNextWindowPos({0, 0});
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
    ImGui::Begin("##menu", nullptr, flags);
    draw_menu_items(*menu.items, menu);
    ImGui::End();
}

void draw_window(HWND top, const PixelView& surface)
{
    // One transparent, full-size ImGui window stands for the client area. NoBackground lets the
    // surface show through, and the window never rises above anything else.
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({static_cast<float>(surface.width), static_cast<float>(surface.height)});
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
    ImGui::Begin("##client", nullptr, flags);
    if (auto window = window_find(top)) draw_controls(top, window_client_origin(*window));
    ImGui::End();
}

// The lines of an edit's text: a line feed breaks the line, a carriage return is not shown.
std::vector<std::string> edit_lines(const std::string& text)
{
    // There is always at least one line. "a\r\nb\n" gives {"a", "b", ""}.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

int line_of(const std::string& text, LONG offset)
{
    auto end = text.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size()));
    return static_cast<int>(std::count(text.begin(), end, '\n'));
}

// The rows an edit or a static control shows, in UTF-8, and the row of the caret (the last row of
// its line). With `wrap` a line wider than `width` is broken between words, as a multi-line edit
// without horizontal scrolling and a static control's text do.
struct EditRows {
    std::vector<std::string> rows;
    int caret_row = 0;
};

EditRows edit_rows(const ImFont& font, const std::string& text, int caret_line, bool wrap, float width)
{
    EditRows shown;
    std::vector<std::string> lines = edit_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line is converted to UTF-8 before it is measured and broken.
        std::string utf8 = sjis_to_utf8(lines[i]);
        const char* at = utf8.c_str();
        const char* end = at + utf8.size();
        // The do-while gives an empty line one empty row, so blank lines keep their place.
        do {
            const char* cut = wrap ? font.CalcWordWrapPositionA(1.0f, at, end, width) : end;
            if (cut == at && at < end) ++cut; // a character wider than the edit still shows
            shown.rows.emplace_back(at, cut);
            at = cut;
            // Spaces where a wrapped line breaks are not carried to the start of the next row.
            while (wrap && at < end && *at == ' ')
                ++at;
        } while (at < end);
        // The caret row is the last row of the caret's line. A caret line of -1 leaves it at 0.
        if (static_cast<int>(i) == caret_line) shown.caret_row = static_cast<int>(shown.rows.size()) - 1;
    }
    return shown;
}

void note_layout(HWND edit, const EditRows& shown, float row_width)
{
    // Records the width rows break at, plus each row's measured width in the current ImGui font,
    // for seam_edit_layout to hand out.
    EditLayout layout{row_width, shown.rows, {}};
    for (const std::string& row : shown.rows)
        layout.row_widths.push_back(ImGui::CalcTextSize(row.c_str(), row.c_str() + row.size()).x);
    ui_edit_note_layout(edit, std::move(layout));
}

// What the parent chose for a static control or a read-only edit through WM_CTLCOLORSTATIC.
struct ControlColors {
    COLORREF text;
    COLORREF background;
    bool fill; // false: what lies beneath shows through
};

ControlColors parent_colors(HWND control, HWND parent)
{
    // The parent is asked through WM_CTLCOLORSTATIC with the control's DC. Text colour and
    // background mode are read back from that DC after the parent has set them.
    HDC dc = GetDC(control);
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    GdiTextState state{};
    gdi_text_state(dc, state);
    ReleaseDC(control, dc);
    // The background is white unless the returned brush has a colour. It is filled only when the
    // mode is not TRANSPARENT and that colour could be read.
    ControlColors colors{state.text_color, RGB(255, 255, 255), false};
    colors.fill = state.background_mode != TRANSPARENT && gdi_brush_color(brush, colors.background);
    return colors;
}

std::string window_text(HWND control)
{
    auto window = window_find(control);
    if (!window) return {};
    // The title is copied under the window lock. A control with no window gives an empty string.
    std::lock_guard lock(g_window_lock);
    return window->title;
}

// A static control's text as it shows: its lines broken between words where they are wider than
// the control, as the system's static controls do.
EditRows static_rows(const ImFont& font, HWND control, float width)
{
    // A caret line of -1 leaves caret_row at 0, since static controls have no caret.
    return edit_rows(font, without_access_keys(window_text(control)), -1, true, width);
}

ImVec2 size_of(const UiControlDraw& control)
{
    return {control.max.x - control.min.x, control.max.y - control.min.y};
}

DWORD style_of(HWND control)
{
    return static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
}

// An invisible button over the whole control: true when the user clicked it.
bool clicked(const UiControlDraw& control, const char* id)
{
    ImVec2 size = size_of(control);
    ImGui::SetCursorPos(control.min);
    // A box with zero or negative width or height is never clickable.
    return size.x > 0 && size.y > 0 && ImGui::InvisibleButton(id, size);
}

void draw_frame(const UiControlDraw& control, ImU32 color)
{
    ImGui::GetWindowDrawList()->AddRect(control.min, control.max, color);
}

// Where the controls' texts sit in their boxes, as the frames draw them and seam_text_rooms
// measures them.
constexpr float k_check_box = 13.0f;     // a check box's square, its label after it
constexpr float k_check_gap = 4.0f;      // between the square and the label
constexpr float k_button_padding = 4.0f; // either side of a push button's label
constexpr float k_group_inset = 8.0f;    // a group box's title from its left edge, and room on its right

void draw_check_box(const UiControlDraw& control, const std::string& label, bool checked)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float box = k_check_box;
    // The square is centred vertically. A 20-pixel-high box puts it 3.5 pixels down, and a box
    // shorter than 13 pixels puts it at the top.
    ImVec2 at{control.min.x, control.min.y + std::max(0.0f, (size_of(control).y - box) / 2)};
    ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    list->AddRectFilled(at, {at.x + box, at.y + box}, ImGui::GetColorU32(ImGuiCol_FrameBg));
    list->AddRect(at, {at.x + box, at.y + box}, text);
    if (checked) {
        // Two 2-pixel lines inside the 13-pixel square form the check mark.
        list->AddLine({at.x + 3, at.y + 6}, {at.x + 5, at.y + 9}, text, 2.0f);
        list->AddLine({at.x + 5, at.y + 9}, {at.x + 10, at.y + 3}, text, 2.0f);
    }
    list->AddText({at.x + box + k_check_gap, at.y}, text, label.c_str());
}

void draw_push_button(const UiControlDraw& control, const std::string& label, bool default_button)
{
    ImGui::SetCursorPos(control.min);
    // The label stands in the middle of a box of any height, so a low button shows it whole.
    const float above = std::max(0.0f, (size_of(control).y - ImGui::GetFontSize()) / 2);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {k_button_padding, above});
    if (ImGui::Button(label.c_str(), size_of(control)))
        after_frame([button = control.control] { SendMessageA(button, BM_CLICK, 0, 0); });
    ImGui::PopStyleVar();
    // The default push button gets an extra outline in the text colour.
    if (default_button) draw_frame(control, ImGui::GetColorU32(ImGuiCol_Text));
}

// What lies outside the window's shape is drawn black, a run of each row at a time.
void draw_outside_shape(const WindowShape& shape, POINT origin)
{
    // Drawn on the foreground list, so it covers the controls too. Each row is split into runs of
    // equal inside-values, and only runs of zero are filled. A row 0,0,1,1,0 gives two black
    // rectangles: [0, 2) and [4, 5).
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width;) {
            const std::uint8_t* row = shape.inside.data() + std::size_t(y) * shape.width;
            int end = x;
            while (end < shape.width && row[end] == row[x])
                ++end;
            if (!row[x])
                list->AddRectFilled({float(x - origin.x), float(y - origin.y)},
                                    {float(end - origin.x), float(y + 1 - origin.y)}, IM_COL32(0, 0, 0, 255));
            x = end;
        }
}

} // namespace

// ---- Contexts and frames --------------------------------------------------------------------

UiImgui* ui_imgui_create()
{
    // The caller's current context is saved and restored, so creating a window never switches
    // contexts. The GL backend is not started here but on the first drawable frame.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    auto* ui = new UiImgui;
    ui->context = ImGui::CreateContext(&shared_atlas());
    ImGui::SetCurrentContext(ui->context);
    ImGuiIO& io = ImGui::GetIO();
    // No ini or log files are written for these contexts.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigInputTextCursorBlink = false;
    map_keys(io);
    ImGui::StyleColorsLight();
    ImGui::GetStyle().WindowPadding = {0, 0};
    ImGui::GetStyle().WindowBorderSize = 0;
    ui->last_time = timeGetTime();
    ImGui::SetCurrentContext(previous);
    return ui;
}

void ui_imgui_destroy(UiImgui* ui, SDL_Window* host)
{
    if (!ui) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ui->context);
    {
        CurrentGl keep;
        if (ui->backend && make_current(host)) {
            if (ui->surface_texture) gl_calls()->delete_textures(1, &ui->surface_texture);
            ImGui_ImplOpenGL3_Shutdown();
        }
    }
    ImGui::DestroyContext(ui->context);
    // If this context was the current one, none is left current.
    ImGui::SetCurrentContext(previous == ui->context ? nullptr : previous);
    delete ui;
}

namespace {

void draw_frame_of(UiImgui& ui, const UiFrame& frame)
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ui.context);
    CurrentGl keep;
    bool drawn = make_current(frame.host);
    // The backend is started once per context, on the first frame where GL is available.
    if (drawn && !ui.backend) ui.backend = ImGui_ImplOpenGL3_Init("#version 130");
    // Without GL the frame still runs: input is handed over and clicks become actions, but nothing
    // is rendered or swapped.
    drawn = drawn && ui.backend;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(frame.surface.width), static_cast<float>(frame.surface.height)};
    DWORD now = timeGetTime();
    // Unsigned subtraction survives timeGetTime wrapping around. DeltaTime is kept at 1 ms or
    // more.
    io.DeltaTime = std::max(0.001f, static_cast<float>(now - ui.last_time) / 1000.0f);
    ui.last_time = now;
    for (const UiInput& input : frame.input)
        hand_over(io, input);
    if (drawn) {
        // The backend uploads the shared atlas once per context and leaves its own texture in it.
        ImGui_ImplOpenGL3_NewFrame();
        // Every context's backend puts its own texture id into the shared atlas. Each context
        // keeps the first id it saw and sets it back before drawing.
        if (!ui.font_texture) ui.font_texture = io.Fonts->TexID;
        io.Fonts->SetTexID(ui.font_texture);
    }
    ImGui::NewFrame();
    if (drawn) draw_surface(ui, frame.surface);
    if (frame.menu)
        draw_menu(*frame.menu);
    else
        draw_window(frame.window, frame.surface);
    if (frame.shape) draw_outside_shape(*frame.shape, frame.shape_origin);
    ImGui::Render();
    // Cleared after Render because hand_over adds wheel steps rather than setting them.
    io.MouseWheel = 0;
    if (drawn) {
        const GlCalls* gl = gl_calls();
        gl->viewport(0, 0, frame.surface.width, frame.surface.height);
        // Clears to black before drawing. The surface image then covers the whole viewport.
        gl->clear_color(0, 0, 0, 1);
        gl->clear(k_color_buffer_bit);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        // The pixels are read before the swap, from the buffer just drawn.
        if (frame.read_back) read_back(frame.surface.width, frame.surface.height, *frame.read_back);
        SDL_GL_SwapWindow(frame.host);
    }
    ImGui::SetCurrentContext(previous);
}

} // namespace

void ui_imgui_frame(UiImgui& ui, const UiFrame& frame)
{
    // An empty surface is not drawn, and its input is not handed over.
    if (frame.surface.width <= 0 || frame.surface.height <= 0) return;
    std::vector<std::function<void()>> actions;
    // Any list already in use is saved and restored. A frame started by a nested modal loop
    // collects its own actions, and this frame's actions run only after the frame has fully ended.
    auto* outer = std::exchange(t_frame_actions, &actions);
    draw_frame_of(ui, frame);
    t_frame_actions = outer;
    // The frame may be gone with its window once an action ran: nothing of it is touched here.
    for (auto& action : actions)
        action();
}

// ---- How each class is drawn ----------------------------------------------------------------

void ui_imgui_draw_dialog(UiControlDraw&)
{
    // A child dialog is its part of the surface; its controls are drawn as controls of their own.
}

// Draws the text's visible rows over a white box, or over the parent's colours when the edit is
// read-only. A click moves focus here after the frame.
void ui_imgui_draw_edit(UiControlDraw& control)
{
    auto window = window_find(control.control);
    if (!window) return;
    std::string text;
    {
        std::lock_guard lock(g_window_lock);
        // The text is copied under the window lock, and then drawn without holding it.
        text = window->title;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    ControlColors colors{RGB(0, 0, 0), RGB(255, 255, 255), true};
    // The parent chooses a read-only edit's colours, as it does a static control's.
    if (window->style & ES_READONLY) colors = parent_colors(control.control, window->parent);
    if (colors.fill) list->AddRectFilled(control.min, control.max, color_of(colors.background));
    COLORREF text_color = colors.text;

    ImGui::SetCursorPos(control.min);
    ImVec2 size{control.max.x - control.min.x, control.max.y - control.min.y};
    // A click on a disabled edit does nothing. Otherwise focus moves here after the frame.
    if (size.x > 0 && size.y > 0 && ImGui::InvisibleButton("##edit", size) && !(window->style & WS_DISABLED))
        after_frame([edit = control.control] { SetFocus(edit); });

    const bool multiline = window->style & ES_MULTILINE;
    // Only a multi-line edit without ES_AUTOHSCROLL breaks its lines between words.
    const bool wrap = multiline && !(window->style & ES_AUTOHSCROLL);
    // Rows break one pixel short of each side, and the width never drops below 1.
    const float row_width = std::max(1.0f, size.x - 2);
    EditRows shown = edit_rows(*ImGui::GetFont(), text, line_of(text, ui_edit_selection(control.control).y),
                               wrap, row_width);
    // The layout is recorded on every draw, so seam_edit_layout reports what was last shown.
    note_layout(control.control, shown, row_width);
    float line_height = ImGui::GetTextLineHeight();
    // A 40-pixel-high box with a 13-pixel line shows 3 rows, and at least 1 always shows.
    int visible = std::max(1, static_cast<int>(size.y / line_height));
    // A multi-line edit scrolls so the caret row is the last one visible. With the caret on row 5
    // and 3 rows visible, rows 3 to 5 show. A single-line edit always starts at row 0.
    int first = multiline ? std::max(0, shown.caret_row - visible + 1) : 0;
    list->PushClipRect(control.min, control.max, true);
    for (int i = first; i < static_cast<int>(shown.rows.size()) && i < first + visible; ++i)
        list->AddText({control.min.x + 1, control.min.y + (i - first) * line_height}, color_of(text_color),
                      shown.rows[std::size_t(i)].c_str());
    list->PopClipRect();
}

void ui_imgui_draw_button(UiControlDraw& control)
{
    std::string label = menu_label(window_text(control.control));
    DWORD type = style_of(control.control) & BS_TYPEMASK;
    switch (type) {
    case BS_GROUPBOX: {
        ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
        // The border starts halfway down the title line. A patch of window colour behind the title
        // hides the border where the title crosses it.
        float middle = control.min.y + ImGui::GetTextLineHeight() / 2;
        ImGui::GetWindowDrawList()->AddRect({control.min.x, middle}, control.max,
                                            ImGui::GetColorU32(ImGuiCol_Border));
        ImVec2 title{control.min.x + k_group_inset, control.min.y};
        ImVec2 title_size = ImGui::CalcTextSize(label.c_str());
        ImGui::GetWindowDrawList()->AddRectFilled({title.x - 2, title.y},
                                                  {title.x + title_size.x + 2, title.y + title_size.y},
                                                  ImGui::GetColorU32(ImGuiCol_WindowBg));
        ImGui::GetWindowDrawList()->AddText(title, color, label.c_str());
        break;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        // The box shows checked only for BST_CHECKED. The click goes to the button as BM_CLICK
        // after the frame.
        draw_check_box(control, label, SendMessageA(control.control, BM_GETCHECK, 0, 0) == BST_CHECKED);
        if (clicked(control, "##check"))
            after_frame([button = control.control] { SendMessageA(button, BM_CLICK, 0, 0); });
        break;
    default:
        // The "##button" suffix gives every push button an id even with an empty label. The handle
        // pushed by draw_controls keeps equal labels apart.
        draw_push_button(control, label.empty() ? std::string("##button") : label + "##button",
                         type == BS_DEFPUSHBUTTON);
        break;
    }
}

void ui_imgui_draw_static(UiControlDraw& control)
{
    auto window = window_find(control.control);
    if (!window) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    DWORD type = window->style & SS_TYPEMASK;
    const std::pair<DWORD, COLORREF> frames[] = {{SS_BLACKFRAME, RGB(0, 0, 0)},
                                                 {SS_GRAYFRAME, RGB(128, 128, 128)},
                                                 {SS_WHITEFRAME, RGB(255, 255, 255)},
                                                 {SS_ETCHEDFRAME, RGB(160, 160, 160)}};
    // The four frame styles draw just their rectangle, with no text and no click.
    for (auto [frame, color] : frames)
        if (type == frame) {
            draw_frame(control, color_of(color));
            return;
        }
    ControlColors colors = parent_colors(control.control, window->parent);
    if (colors.fill) list->AddRectFilled(control.min, control.max, color_of(colors.background));
    const float width = size_of(control).x, line = ImGui::GetTextLineHeight();
    const EditRows shown = static_rows(*ImGui::GetFont(), control.control, width);
    ImU32 color = ImGui::GetColorU32(color_of(colors.text));
    list->PushClipRect(control.min, control.max, true);
    for (std::size_t i = 0; i < shown.rows.size(); ++i) {
        const std::string& row = shown.rows[i];
        const float row_width = ImGui::CalcTextSize(row.c_str(), row.c_str() + row.size()).x;
        float x = control.min.x;
        // SS_CENTER centres each row on its own. SS_RIGHT right-aligns each row but never starts
        // it left of the box.
        if (type == SS_CENTER) x += std::max(0.0f, (width - row_width) / 2);
        if (type == SS_RIGHT) x = std::max(control.min.x, control.max.x - row_width);
        list->AddText({x, control.min.y + line * static_cast<float>(i)}, color, row.c_str(),
                      row.c_str() + row.size());
    }
    list->PopClipRect();
    // Any text static reports a click, after the frame, through ui_static_clicked.
    if (clicked(control, "##static")) after_frame([link = control.control] { ui_static_clicked(link); });
}

void ui_imgui_draw_combo(UiControlDraw& control)
{
    UiComboState state = ui_combo_state(control.control);
    // A selection below zero shows an empty current text.
    std::string current = state.selected >= 0 ? sjis_to_utf8(state.texts[std::size_t(state.selected)]) : "";
    ImGui::SetCursorPos(control.min);
    ImGui::SetNextItemWidth(size_of(control).x);
    // While the list is closed, BeginCombo returns false and nothing more is drawn.
    if (!ImGui::BeginCombo("##combo", current.c_str())) return;
    for (std::size_t i = 0; i < state.texts.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        bool selected = static_cast<int>(i) == state.selected;
        if (ImGui::Selectable(sjis_to_utf8(state.texts[i]).c_str(), selected))
            after_frame([combo = control.control, i] { ui_combo_choose(combo, static_cast<int>(i)); });
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

void ui_imgui_draw_trackbar(UiControlDraw& control)
{
    UiTrackbarState state = ui_trackbar_state(control.control);
    ImVec2 size = size_of(control);
    float slider_height = std::min(size.y, ImGui::GetFrameHeight());
    ImGui::SetCursorPos(control.min);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, (slider_height - ImGui::GetFontSize()) / 2});
    int position = state.position;
    ImGui::SetNextItemWidth(size.x);
    // A drag is reported only when the position actually changed.
    if (ImGui::SliderInt("##trackbar", &position, state.minimum, state.maximum, "",
                         ImGuiSliderFlags_AlwaysClamp) &&
        position != state.position)
        after_frame([bar = control.control, position] { ui_trackbar_drag(bar, position); });
    // Releasing the slider is reported separately, after the frame.
    if (ImGui::IsItemDeactivated()) after_frame([bar = control.control] { ui_trackbar_release(bar); });
    ImGui::PopStyleVar();
    // Tic marks need a positive range, since it is the divisor. With a range of 0 to 10 and a
    // 100-pixel width, tic 5 sits 50 pixels in.
    if (state.maximum <= state.minimum) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
    for (int tic : state.tics) {
        float x = control.min.x + size.x * static_cast<float>(tic - state.minimum) /
                                      static_cast<float>(state.maximum - state.minimum);
        list->AddLine({x, control.min.y + slider_height}, {x, control.min.y + slider_height + 3}, color);
    }
}

void ui_imgui_draw_tab(UiControlDraw& control)
{
    UiTabState state = ui_tab_state(control.control);
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImU32 border = ImGui::GetColorU32(ImGuiCol_Border);
    float row = static_cast<float>(UI_TAB_ROW_HEIGHT);
    list->AddRect({control.min.x, control.min.y + row}, control.max, border);
    float x = control.min.x;
    for (std::size_t i = 0; i < state.titles.size(); ++i) {
        std::string title = menu_label(state.titles[i]);
        // Each tab is its title's width plus 6 pixels on either side.
        float width = ImGui::CalcTextSize(title.c_str()).x + 12;
        bool current = static_cast<int>(i) == state.current;
        // The current tab stands 2 pixels taller and reaches 1 pixel into the panel, so its fill
        // covers the panel's top border.
        ImVec2 min{x, control.min.y + (current ? 0 : 2)};
        ImVec2 max{x + width, control.min.y + row + (current ? 1 : 0)};
        list->AddRectFilled(min, max, ImGui::GetColorU32(current ? ImGuiCol_WindowBg : ImGuiCol_FrameBg));
        list->AddRect(min, max, border);
        list->AddText({x + 6, min.y + (row - ImGui::GetFontSize()) / 2}, ImGui::GetColorU32(ImGuiCol_Text),
                      title.c_str());
        ImGui::SetCursorPos(min);
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::InvisibleButton("##tab", {width, max.y - min.y}))
            after_frame([tab = control.control, i] { ui_tab_choose(tab, static_cast<int>(i)); });
        ImGui::PopID();
        x += width;
    }
}

void ui_imgui_draw_listview(UiControlDraw& control)
{
    UiListViewState state = ui_listview_state(control.control);
    if (state.columns.empty()) return;
    // Columns keep their widths; a list wider than the control scrolls, as a report view does.
    ImGuiTableFlags flags = ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersOuter |
                            ImGuiTableFlags_RowBg;
    if (state.ex_style & LVS_EX_GRIDLINES) flags |= ImGuiTableFlags_BordersInner;
    ImGui::SetCursorPos(control.min);
    // BeginTable returns false when the table is not shown. The freeze keeps the header row in
    // view while the rows scroll.
    if (!ImGui::BeginTable("##list", static_cast<int>(state.columns.size()), flags, size_of(control))) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    for (const UiListColumn& column : state.columns)
        ImGui::TableSetupColumn(sjis_to_utf8(column.title).c_str(), ImGuiTableColumnFlags_WidthFixed,
                                static_cast<float>(column.width));
    ImGui::TableHeadersRow();
    for (const auto& row : state.rows) {
        ImGui::TableNextRow();
        for (std::size_t column = 0; column < state.columns.size(); ++column) {
            ImGui::TableSetColumnIndex(static_cast<int>(column));
            // A row with fewer cells than there are columns shows empty cells.
            ImGui::TextUnformatted(column < row.size() ? sjis_to_utf8(row[column]).c_str() : "");
        }
    }
    ImGui::EndTable();
}

// ---- The room the texts take ----------------------------------------------------------------

namespace {

const ImFont& window_font()
{
    // The first font in the shared atlas is the built-in one, with the Japanese glyphs merged into
    // it.
    return *shared_atlas().Fonts[0];
}

float utf8_width(const std::string& text)
{
    const ImFont& font = window_font();
    // Measured at the font's own size on a single line, with no wrapping.
    return font.CalcTextSizeA(font.FontSize, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size()).x;
}

int whole(float pixels)
{
    // Rounds up, so 12.1 pixels needs 13.
    return static_cast<int>(std::ceil(pixels));
}

TextRoom room_of(HWND control, std::string text, float needed_width, float needed_height)
{
    auto window = window_find(control);
    const POINT size = window ? window_client_size(*window) : POINT{0, 0};
    // Pairs the room the text needs with the control's client size. Without a window, the size is
    // 0 by 0.
    return {std::move(text), whole(needed_width), whole(needed_height), size.x, size.y};
}

} // namespace

int ui_text_width(const std::string& text)
{
    // Takes Shift-JIS text and measures it as drawn, in UTF-8.
    return whole(utf8_width(sjis_to_utf8(text)));
}

std::vector<TextRoom> ui_imgui_button_rooms(HWND button)
{
    const std::string text = window_text(button);
    // A button without text needs no room.
    if (text.empty()) return {};
    // The measurements use the same constants the drawing functions use, so the needed room
    // matches what is drawn.
    const float width = utf8_width(menu_label(text)), height = window_font().FontSize;
    switch (style_of(button) & BS_TYPEMASK) {
    case BS_GROUPBOX:
        return {room_of(button, text, width + 2 * k_group_inset, height)};
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        // A check box needs its square, the gap and the label across. Its height is at least the
        // square's 13 pixels.
        return {room_of(button, text, k_check_box + k_check_gap + width, std::max(height, k_check_box))};
    default:
        return {room_of(button, text, width + 2 * k_button_padding, height)};
    }
}

std::vector<TextRoom> ui_imgui_static_rooms(HWND control)
{
    const std::string text = window_text(control);
    const DWORD type = style_of(control) & SS_TYPEMASK;
    // Only the three text styles are measured. A frame style, or an empty text, needs no room.
    if (text.empty() || (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT)) return {};
    auto window = window_find(control);
    const float box_width = window ? static_cast<float>(window_client_size(*window).x) : 0.0f;
    const EditRows shown = static_rows(window_font(), control, box_width);
    // A word wider than the control is broken inside; it needs its own width.
    float widest = 0.0f;
    std::istringstream words(menu_label(text));
    for (std::string word; words >> word;)
        widest = std::max(widest, utf8_width(word));
    for (const std::string& row : shown.rows)
        widest = std::max(widest, utf8_width(row));
    // The height needed is one font height for each row that the text breaks into at the control's
    // present width.
    return {room_of(control, text, widest, window_font().FontSize * static_cast<float>(shown.rows.size()))};
}

std::vector<TextRoom> ui_imgui_listview_rooms(HWND list)
{
    const UiListViewState state = ui_listview_state(list);
    std::vector<TextRoom> rooms;
    // Each column needs the widest of its title and its cells. The height needed and the height
    // given are both one font height.
    for (std::size_t column = 0; column < state.columns.size(); ++column) {
        float widest = utf8_width(sjis_to_utf8(state.columns[column].title));
        for (const auto& row : state.rows)
            if (column < row.size()) widest = std::max(widest, utf8_width(sjis_to_utf8(row[column])));
        const int height = whole(window_font().FontSize);
        rooms.push_back(
            {state.columns[column].title, whole(widest), height, state.columns[column].width, height});
    }
    return rooms;
}

// ---- Seams ----------------------------------------------------------------------------------

std::vector<TextRoom> seam_text_rooms(HWND window)
{
    // The window's own rooms come first, then those of each child's subtree, depth-first.
    std::vector<TextRoom> rooms;
    if (const UiClass* row = ui_class_of(window); row && row->rooms) rooms = row->rooms(window);
    for (HWND child : window_children(window)) {
        std::vector<TextRoom> inside = seam_text_rooms(child);
        rooms.insert(rooms.end(), inside.begin(), inside.end());
    }
    return rooms;
}

void* seam_gl_current_context()
{
    // Hands out whichever GL context is current as an opaque pointer.
    return SDL_GL_GetCurrentContext();
}
