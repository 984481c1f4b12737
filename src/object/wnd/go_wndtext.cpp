#include "object/wnd/go_wndtext.h"

#include "core/errors.h"
#include "core/text.h"
#include "core/timer.h"
#include "game/g_game.h"
#include "game/g_game_flags.h"
#include "game/g_image_table.h"
#include "game/g_overlay.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/g_tf.h"
#include "game/g_tick.h"
#include "gfx/menu_sprite.h"
#include "lowlv/input/input_poll.h"
#include "lowlv/input/input_state.h"
#include "object/obj_pools.h"
#include "object/wnd/wnd_local.h"
#include "scenegraph/renderer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* k_source = "go_wndtext";
constexpr unsigned k_line_surface = 74;
constexpr unsigned k_line_face = 270;
constexpr const char* k_face_error = "GoWndText::OnCreate(2)";

constexpr std::int32_t k_surface_width = 512;
constexpr std::int32_t k_surface_height = 112;

// The name line is drawn smaller in its own colour and does not count for the reveal, so the
// message always begins on the second line.
constexpr const char* k_name_line_start = "<nocount><scale:.8><y:-4><color:0xfff0e0c0>";
constexpr const char* k_name_line_end = "<count>\n<y:8><scale:1.0><y:0><color:0xffffffff>";

constexpr std::int32_t k_one_character = 0x10000;
constexpr float k_text_fade_step = 0.05f;
constexpr std::uint32_t k_decide_keys = INPUT_DECIDE | INPUT_CLICK;

constexpr std::int32_t k_sound_decide = 0;
constexpr std::int32_t k_sound_typewriter = 12;
constexpr std::int32_t k_sound_level = 1024;

constexpr std::uint32_t k_draw_layer = 0x08000000;
constexpr int k_image_skin = 8;               // facewin0: the frame and the page cursor
constexpr MaterialFlags k_material = 0x20041; // textured, blended, clamped at the edges
constexpr D3DCOLOR k_alpha_mask = 0xFF000000;
constexpr D3DCOLOR k_white = 0xFFFFFFFF;

// The frame: a left cap, the skin's one middle column stretched, a right cap.
constexpr float k_frame_x[4] = {-0.5f, 95.5f, 479.5f, 639.5f};
constexpr float k_frame_u[4] = {0.0f, 0.375f, 0.375f, 1.0f};
constexpr float k_frame_top = 339.5f;
constexpr float k_frame_bottom = 479.5f;
constexpr float k_frame_v = 0.625f;

constexpr float k_face_left = 15.5f;
constexpr float k_face_top = 326.5f;
constexpr float k_face_size = 144.0f;
constexpr float k_face_uv0 = 0.21875f;
constexpr float k_face_uv1 = 0.78125f;

constexpr float k_text_x_with_face = 163.5f;
constexpr float k_text_x = 51.5f;
constexpr float k_text_y = 355.5f;
const D3DXVECTOR2 k_text_scale(1.0f, 1.0f); // also the shadow's offset

constexpr float k_page_cursor_x = 569.5f;
constexpr float k_page_cursor_y = 439.5f;
constexpr float k_page_cursor_w = 23.0f;
constexpr float k_page_cursor_h = 21.0f;
constexpr float k_page_cursor_u0 = 0.875f;
constexpr float k_page_cursor_u1 = 0.96484375f;
constexpr float k_page_cursor_v0 = 0.65625f;
constexpr float k_page_cursor_v1 = 0.73828125f;
constexpr std::int32_t k_page_cursor_fade_in = 12; // alpha gained a tick
constexpr std::int32_t k_page_cursor_pulse = 6;

// ---- Escapes ----------------------------------------------------------------------------------------
// The bytes of the character at `p`: 2 for a lead byte and its trail, 0 for a lead byte that the
// terminator follows (it ends the text), else 1.
std::size_t character_size(const char* p)
{
    if (!sys_is_lead_byte(*p)) return 1;
    return p[1] != '\0' ? 2 : 0;
}

// The half-width characters 0xA1-0xDF are single bytes of the game's encoding.
bool is_single_byte_character(unsigned char c)
{
    return c < 0x80 || (c >= 0xA1 && c <= 0xDF);
}

// The expansion's output: whole characters while they leave room for the terminator; the first
// that does not fit ends the output.
struct ExpandedText {
    char* text;
    std::size_t size;
    std::size_t length = 0;
    bool full = false;

    void Put(const char* character, std::size_t bytes)
    {
        if (full || length + bytes >= size) {
            full = true;
            return;
        }
        std::memcpy(text + length, character, bytes);
        length += bytes;
    }
    void Put(char c) { Put(&c, 1); }
    void PutText(const char* source)
    {
        for (std::size_t bytes; *source != '\0' && (bytes = character_size(source)) != 0; source += bytes)
            Put(source, bytes);
    }
};

// "\x0"-"\x4" (or "\f"): the initial of the first name, the first name, the family name, the full
// name, the separator. Another character after the letter gives the letter and is read as text.
const char* expand_name(const char* letter, ExpandedText& out)
{
    static const char* const k_names[] = {g_player_given_name, g_player_family_name, g_player_full_name,
                                          g_name_separator};
    const char which = letter[1];
    if (which == '0') {
        const std::size_t bytes = character_size(g_player_given_name);
        if (g_player_given_name[0] != '\0' && bytes != 0) out.Put(g_player_given_name, bytes);
    } else if (which >= '1' && which <= '4') {
        out.PutText(k_names[which - '1']);
    } else {
        out.Put(*letter);
        return letter + 1;
    }
    return letter + 2;
}

struct EscapeText {
    char letter;
    const char* text;
};

// The escapes that stand for a fixed text or one of the hero's names.
const EscapeText k_escape_texts[] = {
    {'r', "\r"},  {'n', "\n"}, {'t', " "}, {'a', g_player_given_name}, {'c', g_player_family_name},
    {'\\', "\\"},
};

// What follows a backslash; returns where ordinary text goes on. A backslash before any other
// character leaves that character to be read as text, so "\\" gives one backslash; a backslash
// at the end gives nothing.
const char* expand_escape(const char* after, ExpandedText& out)
{
    if (*after == 'x' || *after == 'f') return expand_name(after, out);
    for (const EscapeText& escape : k_escape_texts) {
        if (escape.letter != *after) continue;
        out.PutText(escape.text);
        return after + 1;
    }
    return after;
}

// The first character always stays.
void strip_trailing_breaks(char* text)
{
    std::size_t length = std::strlen(text);
    while (length > 1 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        text[--length] = '\0';
}

} // namespace

HRESULT wnd_expand_text_escapes(char* text, std::size_t size)
{
    if (size == 0) return S_OK;
    char source[WND_PAGE_SIZE];
    sys_copy_string(source, text, std::min(size, sizeof source));
    ExpandedText out{text, size};
    HRESULT result = S_OK;
    const char* p = source;
    while (*p != '\0' && !out.full) {
        if (*p == '\\') {
            p = expand_escape(p + 1, out);
            continue;
        }
        const std::size_t bytes = character_size(p);
        if (bytes == 0) break;
        if (bytes == 1 && !is_single_byte_character(static_cast<unsigned char>(*p))) {
            result = ERR_BROKEN_DATA;
            break;
        }
        out.Put(p, bytes);
        p += bytes;
    }
    text[out.length] = '\0';
    strip_trailing_breaks(text);
    return result;
}

void wnd_draw_page_cursor(D3DCOLOR color, std::int32_t ticks, float x, float y)
{
    const std::int64_t fade = std::int64_t{ticks} * k_page_cursor_fade_in;
    if (fade < 255) color = (color & ~k_alpha_mask) | static_cast<D3DCOLOR>(fade) << 24;
    auto pulse = static_cast<std::uint32_t>(std::int64_t{ticks} * k_page_cursor_pulse % 512);
    if (pulse > 255) pulse = 512 - pulse;
    SpriteRect cursor;
    cursor.x = x + 0.5f; // the rectangle's corner is drawn half a pixel up and left
    cursor.y = y + 0.5f;
    cursor.w = k_page_cursor_w;
    cursor.h = k_page_cursor_h;
    cursor.u0 = k_page_cursor_u0;
    cursor.u1 = k_page_cursor_u1;
    cursor.v0 = k_page_cursor_v0;
    cursor.v1 = k_page_cursor_v1;
    cursor.color = color;
    cursor.second_color = k_alpha_mask | (pulse / 3) << 16 | (pulse / 3) << 8 | pulse / 16;
    cursor.texture = g_texture_handles[k_image_skin];
    cursor.material = k_material;
    sprite_rect_draw(cursor);
}

// ---- GoWndText --------------------------------------------------------------------------------------
GoWndText::~GoWndText()
{
    text_release_surface(surface);
    ani_texture_release(face_texture);
}

void GoWndText::CreateSurface()
{
    text_release_surface(surface);
    const HRESULT hr =
        text_create_surface(g_high_reso_text != 0, k_surface_width, surface, g_game_font, k_surface_height);
    if (FAILED(hr)) err_raise_code(hr, nullptr, k_source, k_line_surface);
}

HRESULT GoWndText::SetText(const char* text, const char* name)
{
    text_alpha = 1.0f;
    decide_armed = show_request = done = fast_reveal = 0;
    reveal_position = tick_sound_count = wait_ticks = 0;
    layout_pending = 1;
    if (!text) text = "";
    // A following page of a window already shown starts with its first character.
    if (text[0] != '\0' && alpha == 1.0f) reveal_position = k_one_character;

    std::size_t length = 0;
    for (const char* part : {k_name_line_start, name ? name : "", k_name_line_end, text})
        length += sys_copy_string(page + length, part, sizeof page - length);
    const HRESULT hr = wnd_expand_text_escapes(page, sizeof page);
    if (FAILED(hr)) {
        page[0] = '\0';
        reveal_end = 0;
        return hr;
    }
    tf_filter_text(page, sizeof page);
    TextRequest measured;
    measured.text = page;
    text_measure(surface, measured);
    reveal_end = measured.counted;
    return S_OK;
}

// ---- Update ---------------------------------------------------------------------------------------

void GoWndText::Update()
{
    if (!g_paused) {
        if (!done && !StepPage()) return;
        if (done && !close_request) {
            wait_ticks = 0;
            text_alpha = std::max(0.0f, text_alpha - k_text_fade_step * g_frame_step);
            if (g_whole_tick) input_clear_record();
        } else if (done) {
            alpha -= WND_FADE_STEP * g_frame_step;
            if (alpha <= 0.0f) {
                g_play_state.hud_hide = 0.0f;
                go_kill(*this);
                return;
            }
        }
    }
    Publish();
}

// Fades in, then reveals the page and waits at its end; input is read on whole ticks.
bool GoWndText::StepPage()
{
    if (alpha < 1.0f) {
        alpha += WND_FADE_STEP * g_frame_step;
        if (alpha < 1.0f) return true;
        alpha = 1.0f;
    }
    if (!g_whole_tick) return true;
    if (!(input_current_record().held & k_decide_keys)) decide_armed = 1;
    if (play_flag(GF_MESSAGE_HIDING) != 0 && !StepHiding()) return false;
    if ((reveal_position & ~0xFFFF) < reveal_end)
        StepReveal();
    else
        StepPageEnd();
    return true;
}

// Cancel hides and shows the window; while hidden it swallows every key, and decide or click
// shows it again.
bool GoWndText::StepHiding()
{
    const InputRecord& input = input_current_record();
    if (input.pressed & INPUT_CANCEL) {
        sound_play(k_sound_decide, k_sound_level);
        hidden ^= 1;
        if (!hidden) return true;
        input_clear_record();
        return false;
    }
    if (!hidden) return true;
    if (input.pressed & k_decide_keys) {
        sound_play(k_sound_decide, k_sound_level);
        hidden = 0;
    }
    input_clear_record();
    return false;
}

void GoWndText::StepReveal()
{
    if (++tick_sound_count >= WND_TICKS_PER_TYPEWRITER_SOUND) {
        tick_sound_count = 0;
        sound_play(k_sound_typewriter, k_sound_level);
    }
    reveal_position += fast_reveal ? WND_REVEAL_FAST_STEP : WND_REVEAL_STEP;
    if (close_request || (decide_armed && (input_current_record().held & k_decide_keys))) fast_reveal = 1;
}

// A released window ends its page at once; otherwise the player ends it while the script waits.
void GoWndText::StepPageEnd()
{
    if (show_request) ++wait_ticks;
    const bool decided = decide_armed && (input_current_record().pressed & k_decide_keys);
    if (close_request || (show_request && decided)) done = 1;
}

// The HUD fades out while the window is shown.
void GoWndText::Publish()
{
    if (hidden) return;
    g_play_state.hud_hide = alpha;
    if (g_draw_frame) hud_queue_layer(k_draw_layer, &GoWndText::Draw, this);
}

// ---- Draw -------------------------------------------------------------------------------------------

void GoWndText::Draw(RenderQueueItem*, void* user)
{
    GoWndText& window = *static_cast<GoWndText*>(user);
    const D3DCOLOR color = renderer_alpha_factor(window.alpha);
    window.DrawFrame(color);
    if (window.wait_ticks != 0 && g_pool_wnddialog.count == 0)
        wnd_draw_page_cursor(color, window.wait_ticks, k_page_cursor_x, k_page_cursor_y);
    if (window.face_set != -1) window.DrawFace(color);
    if (window.reveal_position != 0) window.DrawText();
}

// One strip of six triangles: the two caps and the stretched middle.
void GoWndText::DrawFrame(D3DCOLOR color) const
{
    ScreenVertex strip[2 * std::size(k_frame_x)];
    for (std::size_t i = 0; i < std::size(k_frame_x); ++i) {
        strip[2 * i] = {k_frame_x[i], k_frame_top, 0.0f, 1.0f, color, k_frame_u[i], 0.0f};
        strip[2 * i + 1] = {k_frame_x[i], k_frame_bottom, 0.0f, 1.0f, color, k_frame_u[i], k_frame_v};
    }
    renderer_scale_2d(strip, sizeof(ScreenVertex), std::size(strip));
    if (k_material != g_current_material) renderer_set_material_state(k_material);
    d3d_set_texture_cached(0, g_texture_handles[k_image_skin]);
    DynamicBuffer& buffer = renderer_use_vb_rhw_tex();
    UINT start = 0;
    if (!renderer_vb_upload(std::size(strip), buffer, strip, start)) return;
    d3d_draw_primitive(D3DPT_TRIANGLESTRIP, start, std::size(strip) - 2);
}

// The face texture is made once, at the size of the first face's archive; a frame is decoded only
// when the face changes.
void GoWndText::DrawFace(D3DCOLOR color)
{
    const AniImageSet& images = ani_dat_get_images(face_set + WND_FACE_ARCHIVE_FIRST);
    if (face_set != loaded_face_set) {
        loaded_face_set = face_set;
        loaded_face_index = -1;
        if (!face_texture.texture) {
            const AniImageHeader& header = *images.header;
            const HRESULT hr = ani_texture_create(face_texture, header.canvas_width, header.canvas_height,
                                                  header.scale, ani_texture_format());
            if (FAILED(hr)) err_raise_code(hr, k_face_error, k_source, k_line_face);
        }
    }
    if (face_index != loaded_face_index) {
        loaded_face_index = face_index;
        const AniFrame& frame =
            images.frames[ani_dat_frame_index(images, static_cast<std::uint32_t>(face_index), 0, 0)];
        ani_texture_upload_frame(face_texture, ani_dat_palette(images, frame.palette),
                                 ani_dat_frame_rle(images, frame), frame);
    }
    const float right = k_face_left + k_face_size, bottom = k_face_top + k_face_size;
    ScreenVertex quad[4] = {
        {k_face_left, k_face_top, 0.0f, 1.0f, color, k_face_uv0, k_face_uv0},
        {right, k_face_top, 0.0f, 1.0f, color, k_face_uv1, k_face_uv0},
        {k_face_left, bottom, 0.0f, 1.0f, color, k_face_uv0, k_face_uv1},
        {right, bottom, 0.0f, 1.0f, color, k_face_uv1, k_face_uv1},
    };
    renderer_scale_2d(quad, sizeof(ScreenVertex), std::size(quad));
    d3d_set_render_state_cached(D3DRS_SPECULARENABLE, FALSE);
    hud_draw_screen_quad(quad, face_texture.texture, k_material);
    d3d_set_render_state_cached(D3DRS_SPECULARENABLE, TRUE);
}

void GoWndText::DrawText()
{
    TextRequest request;
    request.text = page;
    request.visible = reveal_position;
    request.color = k_white;
    request.clear = layout_pending;
    text_render(surface, request);
    layout_pending = 0;
    const D3DCOLOR color = renderer_alpha_factor(alpha * text_alpha);
    const float x = face_set != -1 ? k_text_x_with_face : k_text_x;
    text_draw(D3DXVECTOR2(x, k_text_y),
              D3DXVECTOR2(static_cast<float>(request.width), static_cast<float>(request.height)),
              k_text_scale, surface, color & k_alpha_mask, color);
}
