/*
 * Draws a pulsing, camera-facing glow at a fixed point and fades it out when it leaves the view or
 * something blocks the line to the camera. Each whole tick advances the glow's cycle counter and
 * updates its hidden flag. Each unpaused frame moves the intensity toward 0 or 1 according to that
 * flag. Each drawn frame rebuilds the four vertices from the pulse phase and the intensity, then
 * queues them with the object's world matrix. The quad and the matrix both live in the object, so
 * the queued item points into it.
 */
#include "core/timer.h"
#include "game/g_image_table.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <cmath>

namespace {

// Drawn size is base_size plus pulse times the phase, all scaled by intensity; alpha scales the
// vertex alpha.
struct GlowVariant {
    int texture; // of the game image table
    float base_size;
    float pulse;
    std::uint32_t cycle; // ticks
    float alpha;
    D3DCOLOR rgb;
};

constexpr GlowVariant k_variants[2] = {
    {IMAGE_TABLE_EFFECT_FIRST + 3, 1.25f, 0.125f, 90, 1.0f, 0xFFFFFF},
    {IMAGE_TABLE_EFFECT_FIRST + 114, 0.85f, 0.09f, 112, 0.75f, 0xFFFFA0},
};

constexpr float k_toward_centre = 0.04f;
// Occlusion is tested only on counter values that are multiples of this.
constexpr std::uint32_t k_occlusion_period = 4;
constexpr float k_eye_pull = 0.75f; // toward the camera, so the glow is not cut by the wall it lights
constexpr float k_fade_out = 0.065f;
constexpr float k_fade_in = 0.15f;
constexpr float k_turn_per_distance = 2.0f * 0.024543693f;

const GlowVariant& variant_of(const GlowSprite& glow)
{
    return k_variants[glow.params.variant];
}

// Moves a point k_eye_pull units along the line to the camera, or onto the camera itself when it
// is that close: a point 10 units away ends up 9.25 away.
D3DXVECTOR3 pulled_toward_eye(const D3DXVECTOR3& point)
{
    D3DXVECTOR3 to_eye = g_camera_state.eye - point;
    const float length = D3DXVec3Length(&to_eye);
    if (length <= k_eye_pull) return g_camera_state.eye;
    return point + to_eye * (k_eye_pull / length);
}

// Seen when the projection, nudged toward the screen's centre, falls inside the viewport.
bool in_view(const D3DXVECTOR3& point)
{
    D3DXVECTOR2 pixel;
    if (!goxx_screen_point(point, pixel)) return false;
    const D3DVIEWPORT8& viewport = g_camera_state.viewport;
    const auto width = static_cast<float>(viewport.Width), height = static_cast<float>(viewport.Height);
    // The nudge is 4% of the way to the centre: on a 640-wide viewport a projection at x = 650
    // becomes 636.8 and still counts as seen.
    const float x = std::lerp(pixel.x, width * 0.5f, k_toward_centre);
    const float y = std::lerp(pixel.y, height * 0.5f, k_toward_centre);
    return x >= 0.0f && x < width && y >= 0.0f && y < height;
}

// Leaving the view hides the glow at once, on any tick, while the costlier occlusion test runs
// only every fourth counter value, so the flag can lag that test by a few ticks.
void whole_tick(GlowSprite& glow)
{
    glow.counter = (glow.counter + 1) % variant_of(glow).cycle;
    const D3DXVECTOR3& point = glow.params.position;
    if (!in_view(point))
        glow.hidden = 1;
    else if (glow.counter % k_occlusion_period == 0)
        glow.hidden = goxx_hidden_from_eye(pulled_toward_eye(point)) ? 1 : 0;
}

// 0 at the cycle's start, 1 halfway, back to 0 at its end.
float pulse_phase(const GlowSprite& glow)
{
    // With a 90-tick cycle half is 45: counter 45 gives 1, and counter 60 gives w = 1.33 and so
    // 0.67.
    const float half = static_cast<float>(variant_of(glow).cycle) * 0.5f;
    const float w = static_cast<float>(glow.counter) / half;
    return w > 1.0f ? 2.0f - w : w;
}

void build_quad(GlowSprite& glow, float size, float angle)
{
    const GlowVariant& variant = variant_of(glow);
    // Alpha follows intensity: variant 1 at full intensity gives 0.75 × 255, truncated to 191.
    const auto alpha = static_cast<D3DCOLOR>(variant.alpha * glow.intensity * 255.0f);
    const D3DCOLOR colour = alpha << 24 | variant.rgb;
    const float c = std::cos(angle) * size, s = std::sin(angle) * size;
    // Corners (-1, 1), (-1, -1), (1, 1), (1, -1) turned by the angle.
    const float corners[4][2] = {{-c - s, -s + c}, {-c + s, -s - c}, {c - s, s + c}, {c + s, s - c}};
    const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
        glow.quad[i] = {corners[i][0], corners[i][1], 0.0f, colour, 0, uv[i][0], uv[i][1]};
}

void queue_glow(GoXx& object, GlowSprite& glow)
{
    const D3DXVECTOR3& point = glow.params.position;
    const D3DXVECTOR3 to_eye = point - g_camera_state.eye;
    const float distance = D3DXVec3Length(&to_eye);
    // Variant 0 at the pulse peak and full intensity gives 0.125 + 1.25 = 1.375; the quad also
    // shrinks as it fades.
    const float size =
        (variant_of(glow).pulse * pulse_phase(glow) + variant_of(glow).base_size) * glow.intensity;
    // The quad's roll grows with distance from the camera, so it turns as the camera moves.
    build_quad(glow, size, distance * k_turn_per_distance);
    // The camera's heading rotation keeps the quad facing the camera.
    object.world = g_camera_state.heading_rotation;
    matrix_set_position(object.world, pulled_toward_eye(point));

    auto* item = reinterpret_cast<RqQuadItem*>(rq_alloc(GLOW_SPRITE_ROW, RQ_TYPE_QUAD, RQ_SIZE_QUAD));
    if (!item) return;
    item->header.key0 = rq_next_serial();
    // key0 keeps submission order and key1 sorts by squared distance; the item keeps pointers to
    // object.world and glow.quad, so both must stay valid until the queue is drawn.
    item->header.key1 = rq_depth_key(distance * distance);
    item->material = GLOW_SPRITE_MATERIAL;
    item->world = &object.world;
    item->texture = g_texture_handles[variant_of(glow).texture];
    item->vertices = glow.quad;
}

} // namespace

void goxx_init_glow_sprite(GoXx& object, const GlowSpriteParams& params)
{
    goxx_set_subtype(object, GOXX_GLOW_SPRITE);
    GlowSprite& glow = object.area<GlowSprite>();
    glow.params = params;
    // Any non-zero variant becomes 1, which keeps variant_of inside the two-entry table.
    glow.params.variant = params.variant != 0 ? 1 : 0;
    // Offsetting by the live count spreads new glows' occlusion tests over different ticks.
    glow.counter = static_cast<std::uint32_t>(g_goxx_live_count[GOXX_GLOW_SPRITE]) % k_occlusion_period;
    matrix_set_position(object.world, params.position);
}

void goxx_update_glow_sprite(GoXx& object)
{
    GlowSprite& glow = object.area<GlowSprite>();
    // When paused, neither the counter nor the fade moves, but a drawn frame still queues the glow
    // as it was.
    if (!g_paused) {
        if (g_whole_tick) whole_tick(glow);
        const float step = g_frame_step;
        // The fade is per frame step: hidden loses 0.065 per step, so from 1 it reaches 0 after
        // about 16 steps; visible gains 0.15, about 7 steps to full.
        glow.intensity = glow.hidden ? std::max(glow.intensity - k_fade_out * step, 0.0f)
                                     : std::min(glow.intensity + k_fade_in * step, 1.0f);
    }
    if (g_draw_frame) queue_glow(object, glow);
}
