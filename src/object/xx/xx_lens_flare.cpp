/*
 * Draws a lens flare as screen-space squares spread along the line from a light's screen point
 * through the screen centre. goxx_init_lens_flare stores the params and the light position, taken
 * from a followed object when there is one. goxx_update_lens_flare moves the flare, re-reads the
 * light, counts whole ticks up to the lifetime, runs an occlusion test every fourth tick when
 * asked, and eases fade and intensity before queuing a draw. goxx_draw_lens_flare projects the
 * light and records whether it is on screen, for the next update. It then scales every element's
 * alpha by distance from the centre and by intensity, and draws them as one triangle list.
 */
#include "core/timer.h"
#include "game/g_image_table.h"
#include "game/g_tick.h"
#include "lowlv/d3d/d3d_state.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

const LensFlareElement g_lens_flare_elements[LENS_FLARE_ELEMENT_COUNT] = {
    {0.375f, 0x80FFCF6F, -0.25f, 8.0f}, {0.0f, 0xC0FFA0C0, 0.0f, 120.0f},
    {0.125f, 0xA0F06080, 0.0f, 40.0f},  {0.25f, 0xA0E03040, 0.0f, 100.0f},
    {0.375f, 0x68F0A090, 0.27f, 11.5f}, {0.5f, 0x781030D0, 0.45f, 31.5f},
    {0.5f, 0x704060E0, 0.6f, 7.5f},     {0.5f, 0x8070A0D0, 0.75f, 15.5f},
    {0.25f, 0x60F04040, 0.85f, 4.5f},   {0.0f, 0x80F0C0F0, 1.05f, 6.5f},
    {0.375f, 0x60F0C0F0, 1.3f, 6.5f},   {0.5f, 0x60F0C0F0, 1.4f, 11.5f},
    {0.0f, 0x60706000, 1.45f, 9.5f},    {0.5f, 0x6070A0F0, 1.7f, 21.5f},
    {0.375f, 0x6080C0F0, 1.77f, 44.5f}, {0.25f, 0x68106000, 1.81f, 13.5f},
    {0.375f, 0x70E06000, 2.1f, 33.5f},  {0.125f, 0x80F06030, 2.4f, 130.5f},
    {0.25f, 0x8070A0F0, 2.8f, 19.5f},
};

namespace {

constexpr float k_fade_rate = 0.05f;
constexpr std::uint32_t k_fade_ticks = 20;
constexpr float k_intensity_rate = 0.075f;
constexpr std::uint32_t k_occlusion_period = 4;
constexpr float k_cell_width = 0.125f;
constexpr float k_axis_reach = 0.8f;
constexpr float k_reach_bias = 1.25f;
constexpr float k_diagonal = 1.4142135f;
constexpr float k_near_centre_share = 8.0f; // within width / 8 the flare stretches up to twice
constexpr int k_vertices_per_element = 6;

// Over the first ticks the flare fades in, over the last ones out.
void advance_fade(LensFlare& flare)
{
    const float step = k_fade_rate * g_frame_step;
    // At 0.05 per step the fade rises from 0 to 1 over the first 20 ticks.
    if (flare.counter <= k_fade_ticks) flare.fade = std::min(flare.fade + step, 1.0f);
    // The min stops the unsigned subtraction wrapping once the counter passes the lifetime.
    if (flare.params.lifetime - std::min(flare.params.lifetime, flare.counter) <= k_fade_ticks)
        flare.fade = std::max(flare.fade - step, 0.0f);
}

void advance_intensity(LensFlare& flare)
{
    const float step = k_intensity_rate * g_frame_step;
    const bool seen = flare.on_screen && !flare.occluded;
    // Intensity climbs toward the fade value while the light is seen and falls otherwise;
    // on_screen comes from the last draw.
    flare.intensity = std::clamp(flare.intensity + (seen ? step : -step), 0.0f, flare.fade);
}

// False when the flare has lived its lifetime.
bool whole_tick(LensFlare& flare)
{
    ++flare.counter;
    if (flare.counter >= flare.params.lifetime) return false;
    // With testing on, occlusion is rechecked on every fourth tick and held in between.
    if (flare.params.occlusion_test && flare.counter % k_occlusion_period == 0)
        flare.occluded = goxx_hidden_from_eye(flare.light) ? 1 : 0;
    return true;
}

void queue_flare(GoXx& object)
{
    // Flares sort together by their texture.
    goxx_queue_draw(object, LENS_FLARE_ROW, goxx_texture_key(g_texture_handles[LENS_FLARE_TEXTURE]), 0,
                    goxx_draw_lens_flare);
}

D3DCOLOR scaled_alpha(D3DCOLOR colour, float s)
{
    // An alpha of 0x80 at s 0.5 becomes 0x40; the colour bytes are kept.
    const auto alpha = static_cast<std::uint32_t>(static_cast<float>(colour >> 24) * s);
    return alpha << 24 | (colour & 0xFFFFFF);
}

// Two triangles of the element's square round the centre.
void write_element(ScreenVertex* out, const LensFlareElement& element, const D3DXVECTOR2& centre, float s)
{
    const D3DCOLOR colour = scaled_alpha(element.colour, s);
    const float x0 = centre.x - element.size, x1 = centre.x + element.size;
    const float y0 = centre.y - element.size, y1 = centre.y + element.size;
    const float u0 = element.u, u1 = element.u + k_cell_width;
    const ScreenVertex tl{x0, y0, 0.0f, 1.0f, colour, u0, 0.0f}, tr{x1, y0, 0.0f, 1.0f, colour, u1, 0.0f};
    const ScreenVertex bl{x0, y1, 0.0f, 1.0f, colour, u0, 1.0f}, br{x1, y1, 0.0f, 1.0f, colour, u1, 1.0f};
    // Two triangles, top-left, top-right, bottom-left and then bottom-left, top-right,
    // bottom-right, cover the square.
    out[0] = tl;
    out[1] = tr;
    out[2] = bl;
    out[3] = bl;
    out[4] = tr;
    out[5] = br;
}

} // namespace

void goxx_init_lens_flare(GoXx& object, const LensFlareParams& params)
{
    goxx_set_subtype(object, GOXX_LENS_FLARE);
    LensFlare& flare = object.area<LensFlare>();
    flare.params = params;
    flare.position = params.start;
    const GoBase* followed = params.followed.get();
    // Without a followed object the light sits at the flare's own start.
    flare.light = followed ? matrix_position(followed->world) : params.start;
    matrix_set_position(object.world, flare.position);
}

void goxx_update_lens_flare(GoXx& object)
{
    LensFlare& flare = object.area<LensFlare>();
    if (!g_paused) {
        flare.position += flare.params.velocity * g_frame_step;
        matrix_set_position(object.world, flare.position);
        const GoBase* followed = flare.params.followed.get();
        // Once the followed object is gone the handle is cleared, and the light tracks the flare's
        // position.
        if (!followed) flare.params.followed = {};
        flare.light = followed ? matrix_position(followed->world) : flare.position;
        if (g_whole_tick && !whole_tick(flare)) {
            go_kill(object);
            return;
        }
        advance_fade(flare);
        advance_intensity(flare);
    }
    if (g_draw_frame) queue_flare(object);
}

void goxx_draw_lens_flare(RenderQueueItem*, void* object)
{
    LensFlare& flare = static_cast<GoXx*>(object)->area<LensFlare>();
    const D3DVIEWPORT8& viewport = g_camera_state.viewport;
    const auto width = static_cast<float>(viewport.Width), height = static_cast<float>(viewport.Height);
    D3DXVECTOR2 light;
    const bool in_front = goxx_screen_point(flare.light, light);
    // Stored before the early return, so a light behind the eye counts as off screen.
    flare.on_screen = in_front && light.x >= 0.0f && light.x < width && light.y >= 0.0f && light.y < height;
    if (!in_front || width <= 0.0f || height <= 0.0f) return;

    const float centre_x = width * 0.5f, centre_y = height * 0.5f;
    const float to_x = centre_x - light.x, to_y = centre_y - light.y;
    // Height is stretched by the aspect ratio; on a 640 by 480 view a light at the corner gives d
    // of about 452.5, equal to centre_x times root 2, so s is 0.25 times the intensity.
    const float squashed_y = to_y * width / height;
    const float d = std::sqrt(to_x * to_x + squashed_y * squashed_y);
    const float s = std::min((k_reach_bias - d / (centre_x * k_diagonal)) * flare.intensity, 1.0f);
    if (s <= 0.0f) return;
    // Near the centre the flare spreads wider: on a 640-wide view d of 40 is half of 80, giving a
    // stretch of 1.5.
    const float near_centre = width / k_near_centre_share;
    const float stretch = d >= near_centre ? 1.0f : 2.0f - d / near_centre;

    ScreenVertex vertices[LENS_FLARE_ELEMENT_COUNT * k_vertices_per_element];
    for (int i = 0; i < LENS_FLARE_ELEMENT_COUNT; ++i) {
        const LensFlareElement& element = g_lens_flare_elements[i];
        // An along value of 0 lies on the light and 1 on the screen centre, so with no stretch a t
        // of 1.25 lands on the centre.
        const float along = element.t * k_axis_reach * stretch;
        write_element(vertices + i * k_vertices_per_element, element,
                      D3DXVECTOR2(light.x + to_x * along, light.y + to_y * along), s);
    }
    // The material is set only when it differs from the current one.
    if (LENS_FLARE_MATERIAL != g_current_material) renderer_set_material_state(LENS_FLARE_MATERIAL);
    d3d_set_texture_cached(0, g_texture_handles[LENS_FLARE_TEXTURE]);
    DynamicBuffer& buffer = renderer_use_vb_rhw_tex();
    UINT start = 0;
    if (!renderer_vb_upload(std::size(vertices), buffer, vertices, start)) return;
    d3d_draw_primitive(D3DPT_TRIANGLELIST, start, LENS_FLARE_ELEMENT_COUNT * 2);
}
