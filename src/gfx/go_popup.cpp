/*
 * Shows text popups in world space. SetText lays the text out once into centred glyph quads, and
 * popup_show_at or the creator places the popup. Each Update follows the target and counts whole
 * ticks to fade in, hold, fade out and die, with a life that grows with the glyph count, then
 * queues a camera-facing draw item. The render queue calls popup_draw_cb, whose Draw copies the
 * quads into the shared buffer with each glyph's lift and the current alpha.
 */
#include "gfx/go_popup.h"

#include "core/text.h"
#include "core/timer.h"
#include "game/g_tick.h"
#include "gfx/text_bitmap.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/d3d_state.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/obj_pools.h"
#include "scenegraph/renderer_queue.h"

#include <cmath>
#include <numbers>

namespace {

constexpr UINT k_vertices_per_glyph = 6;
constexpr float k_units_per_size = 0.02f; // world units per font unit at size 1
// The fade-out runs over the last 8 ticks of the life.
constexpr float k_fade_out_ticks = static_cast<float>(POPUP_LIFE_EXTRA - POPUP_FADE_OUT_START);

// The wave: each glyph starts its rise two steps after the one before it and stands at 1 after
// 16 steps of its own; from the triangle count + 30 on, it rises on toward 3.
constexpr float k_glyph_delay = 2.0f;
constexpr float k_first_rise_end = 16.0f;
constexpr float k_first_rise_period = 32.0f;
constexpr float k_last_rise_start = 30.0f;
constexpr float k_last_rise_period = 24.0f;

float glyph_lift(const GoPopup& popup, std::uint32_t glyph)
{
    // For glyph 3 of a 10-triangle popup, the local age is age - 6, so its last rise, rising from
    // 1 to 3 over 24 steps, begins at age 46.
    const float local_age = popup.age - k_glyph_delay * static_cast<float>(glyph);
    const float last_rise_age = local_age - static_cast<float>(popup.triangle_count) - k_last_rise_start;
    if (last_rise_age >= 0.0f)
        return 2.0f - std::cos(last_rise_age * std::numbers::pi_v<float> / k_last_rise_period);
    if (local_age < k_first_rise_end)
        return std::sin(local_age * std::numbers::pi_v<float> / k_first_rise_period);
    return 1.0f;
}

// Counts the whole tick and fades; false once the popup has died.
bool count_tick(GoPopup& popup)
{
    // The life is the triangle count + 43 ticks: five glyphs make 10 triangles, so the popup dies
    // at tick 53.
    const std::uint32_t counter = ++popup.tick_counter;
    const std::uint32_t end = popup.triangle_count + POPUP_LIFE_EXTRA;
    // "Or later": a counter pushed past the end still ends the popup.
    if (counter >= end) {
        popup.fade = 0.0f;
        go_kill(popup);
        return false;
    }
    // The fade rises as counter/14 over the first ticks and is then left alone. From the triangle
    // count + 35 on, it falls as the ticks left over 8: at tick 49 of a 53-tick life it is 0.5.
    if (counter < POPUP_FADE_IN_TICKS)
        popup.fade = static_cast<float>(counter) / static_cast<float>(POPUP_FADE_IN_TICKS);
    else if (counter >= popup.triangle_count + POPUP_FADE_OUT_START)
        popup.fade = static_cast<float>(end - counter) / k_fade_out_ticks;
    return true;
}

void follow(GoPopup& popup)
{
    const GoBase* followed = popup.target.get();
    if (!followed) return;
    // Only the translation is copied, 0.75 above the target, so the rotation that camera_face
    // writes later is kept.
    popup.world._41 = followed->world._41;
    popup.world._42 = followed->world._42 + POPUP_TARGET_LIFT;
    popup.world._43 = followed->world._43;
}

void queue_draw(GoPopup& popup)
{
    // The matrix is turned to face the camera before the item is taken, even when the queue is
    // full.
    camera_face(popup.world);
    auto* item = reinterpret_cast<RqCallbackItem*>(rq_alloc(POPUP_ROW, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK));
    if (!item) return;
    const D3DXVECTOR3 to_eye =
        g_camera_state.eye - D3DXVECTOR3(popup.world._41, popup.world._42, popup.world._43);
    item->header.key0 = POPUP_KEY0;
    // All popups share key0, so they sort among themselves by squared distance to the eye.
    item->header.key1 = rq_depth_key(D3DXVec3LengthSq(&to_eye));
    item->callback = popup_draw_cb;
    item->user = &popup;
}

} // namespace

void GoPopup::SetText(const char* source, D3DCOLOR argb, float size)
{
    // The alpha is dropped here; Draw builds it from the fade.
    colour = argb & 0xFFFFFF;
    target = {};
    const std::size_t length = sys_copy_string(text, source, sizeof text);
    // The vertex buffer holds six vertices per copied byte, the same six per glyph the layout
    // writes.
    vertices = std::make_unique<BatchVertex[]>(k_vertices_per_glyph * length);
    D3DXVECTOR2 extent(0.0f, 0.0f);
    triangle_count =
        text_layout_quads(vertices.get(), text, 0.0f, 0.0f, argb, g_font_large, &extent, false, 1.0f);
    const float unit = size * k_units_per_size;
    for (UINT i = 0; i < triangle_count * 3; ++i) {
        BatchVertex& vertex = vertices[i];
        // Each vertex is centred on the layout's extent, flipped so the text's y grows upward, and
        // scaled: size 50 gives 1 world unit per font unit.
        vertex.x = (vertex.x - extent.x / 2.0f) * unit;
        vertex.y = (-vertex.y - extent.y / 2.0f) * unit;
        vertex.z = 0.0f;
    }
}

void GoPopup::Update()
{
    // A paused popup neither follows, ages nor fades, but it is still drawn.
    if (!g_paused) {
        follow(*this);
        // A popup that dies on this tick queues no draw.
        if (g_whole_tick && !count_tick(*this)) return;
        age += g_frame_step;
    }
    if (g_draw_frame && triangle_count > 0) queue_draw(*this);
}

void GoPopup::Draw() const
{
    const UINT count = triangle_count * 3;
    if (count == 0) return;
    // The material is set only when it differs from the current one.
    if (POPUP_MATERIAL != g_current_material) renderer_set_material_state(POPUP_MATERIAL);
    DynamicBuffer& buffer = renderer_use_vb_shader24();
    renderer_set_world_constants(world);
    d3d_set_texture_cached(0, g_font_large.texture);
    UINT start = 0;
    auto* out = static_cast<BatchVertex*>(renderer_vb_lock_append(buffer, count, start));
    if (!out) return;
    // Every vertex takes the fade's alpha over the stored RGB.
    const D3DCOLOR diffuse = (renderer_alpha_factor(fade) & 0xFF000000) | colour;
    for (UINT first = 0; first < count; first += k_vertices_per_glyph) {
        // The glyph index is the vertex index divided by six.
        const float lift = glyph_lift(*this, first / k_vertices_per_glyph);
        for (UINT i = first; i < first + k_vertices_per_glyph; ++i) {
            out[i] = vertices[i];
            out[i].y += lift;
            out[i].diffuse = diffuse;
        }
    }
    renderer_buffer_unlock(buffer);
    d3d_draw_primitive(D3DPT_TRIANGLELIST, start, triangle_count);
}

void popup_draw_cb(RenderQueueItem*, void* user)
{
    static_cast<const GoPopup*>(user)->Draw();
}

GoPopup* popup_show_at(const char* text, D3DCOLOR colour, float size, const D3DXVECTOR3& point)
{
    GoPopup* popup = obj_create<GoPopup>(g_pool_popup);
    if (!popup) return nullptr;
    popup->SetText(text, colour, size);
    // The position is written after SetText has cleared the target, so the popup stands still at
    // the point.
    matrix_set_position(popup->world, point);
    return popup;
}
