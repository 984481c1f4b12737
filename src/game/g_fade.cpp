/*
 * Holds the single fade record and moves its value toward its target once a logic step; on the
 * step that finds the value already at the target, any pending scene is requested and then
 * forgotten. On drawn frames fade_update queues up to two row-13 callbacks: the grey overlay at
 * g_fade_layer + 1 when the play state's screen_grey is set, and the fade quad at g_fade_layer
 * whenever the value is not 0. Both drawing paths end in draw_quad, which appends four vertices to
 * a dynamic buffer and draws them as a two-triangle strip. Script commands 70-74 write the value,
 * target, colours, layer and rate directly.
 */
#include "game/g_fade.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game.h"
#include "game/g_gameover.h"
#include "game/g_image_table.h"
#include "game/g_overlay.h"
#include "game/g_scene.h"
#include "game/g_tick.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/d3d_state.h"
#include "scenegraph/renderer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

FadeState g_fade;
std::uint32_t g_fade_layer = FADE_LAYER_BEHIND_HUD;

namespace {

constexpr float k_reset_rate = 0.05f;
constexpr std::uint32_t k_rgb_mask = 0x00FFFFFF;
constexpr std::uint32_t k_alpha_mask = 0xFF000000;
// Hit points of 1 or more count as alive, so 0.5 HP already blocks an exit.
constexpr float k_alive_hp = 1.0f;

constexpr MaterialFlags k_fade_material = MAT_ALPHA_BLEND;

// The grey pass: stage 0 blends the screen copy halfway toward white, stage 1 takes the dot
// product with the factor's weights, which comes to about 0.30 R + 0.59 G + 0.11 B.
constexpr MaterialFlags k_grey_material = 2;
constexpr D3DCOLOR k_grey_diffuse = 0x80FFFFFF;
constexpr DWORD k_grey_weights = 0x00A6CA8D;

// Pre-transformed with two texture-coordinate sets.
struct GreyVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u0, v0;
    float u1, v1;
};
// 16 bytes of position, 8 of colours and 16 of texture coordinates; draw_quad draws nothing unless
// this equals the stride of RVB_SCREEN_TEX2.
static_assert(sizeof(GreyVertex) == 40);

struct StageSetting {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};
// Applied in table order; disabling stage 2 ends the cascade after the dot product of stage 1.
constexpr StageSetting k_grey_stages[] = {
    {0, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},          {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR},          {1, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3},
    {1, D3DTSS_COLORARG1, D3DTA_CURRENT},          {1, D3DTSS_COLORARG2, D3DTA_TFACTOR},
    {1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},        {1, D3DTSS_ALPHAARG1, D3DTA_CURRENT},
    {2, D3DTSS_COLOROP, D3DTOP_DISABLE},           {2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};
// The highest stage the table writes, used both to save and to restore.
constexpr DWORD k_grey_last_stage = 2;

// A fade in front of everything but the frame counter, or behind the HUD.
constexpr std::uint32_t k_layer_keys[2] = {FADE_LAYER_BEHIND_HUD, FADE_LAYER_FRONT};

// An exit is allowed when the hero is alive and the game is not over, or when the world is frozen.
bool may_leave_scene()
{
    const bool alive = g_play_state.status.hp >= k_alive_hp && !g_game_over;
    return alive || g_world_frozen;
}

// A refused or dropped exit is forgotten all the same.
void request_pending_scene(FadeState& fade)
{
    // The arrival record reaches the play state only when the request returns S_OK; pending_scene
    // is cleared on every path, so a blocked exit is not tried again on the next step.
    if (may_leave_scene() && scene_request_change(fade.pending_scene, true) == S_OK)
        g_play_state.arrival = fade.arrival;
    fade.pending_scene = 0;
}

// Four vertices as two triangles; a failed lock skips the draw.
template <typename Vertex> void draw_quad(DynamicBuffer& buffer, const Vertex (&quad)[4])
{
    // The buffer's stride must match the vertex type; for example, a 24-byte FadeVertex is never
    // written into a buffer laid out for 40-byte vertices.
    if (buffer.stride != sizeof(Vertex)) return;
    UINT start = 0;
    // start receives the index of the first appended vertex, which the strip draw begins from.
    void* data = renderer_vb_lock_append(buffer, std::size(quad), start);
    if (!data) return;
    std::memcpy(data, quad, sizeof quad);
    renderer_buffer_unlock(buffer);
    d3d_draw_primitive(D3DPT_TRIANGLESTRIP, start, 2);
}

void build_grey_quad(GreyVertex (&quad)[4])
{
    // Positions come from the screen-copy quad, and both coordinate sets take the same u and v, so
    // the screen texture and the white texture are sampled at matching places.
    const ScreenVertex(&copy)[4] = g_screen_quads[SCREEN_QUAD_COPY];
    for (std::size_t i = 0; i < std::size(quad); ++i) {
        const ScreenVertex& from = copy[i];
        quad[i] = {from.x, from.y, from.z, from.rhw, k_grey_diffuse, 0, from.u, from.v, from.u, from.v};
    }
}

void draw_grey_pass()
{
    // Saved before any change so that draws after the overlay see their own stage states again.
    StageStateSave saved;
    renderer_save_stage_states(k_grey_last_stage, saved);
    if (k_grey_material != g_current_material) renderer_set_material_state(k_grey_material);
    d3d_set_texture_cached(0, g_renderer_surfaces.screen_texture);
    d3d_set_texture_cached(1, g_texture_handles[IMAGE_TABLE_WHITE]);
    d3d_set_render_state_cached(D3DRS_TEXTUREFACTOR, k_grey_weights);
    for (const StageSetting& setting : k_grey_stages)
        d3d_set_stage_state_cached(setting.stage, setting.type, setting.value);

    DynamicBuffer& buffer = g_renderer_vbs[RVB_SCREEN_TEX2];
    d3d_set_vertex_shader_cached(g_renderer_vb_layouts[RVB_SCREEN_TEX2].fvf);
    d3d_set_stream_source_cached(0, buffer.vertices, g_renderer_vb_layouts[RVB_SCREEN_TEX2].stride);
    GreyVertex quad[4];
    build_grey_quad(quad);
    draw_quad(buffer, quad);
    renderer_restore_stage_states(k_grey_last_stage, saved);
}

// ---- Commands -------------------------------------------------------------------------------
ScriptFlow fade_set(ScriptCall& call)
{
    g_fade.value = std::clamp(call.arg_float(0), 0.0f, 1.0f);
    return SCRIPT_NEXT;
}

ScriptFlow fade_to(ScriptCall& call)
{
    g_fade.target = std::clamp(call.arg_float(0), 0.0f, 1.0f);
    return SCRIPT_NEXT;
}

ScriptFlow fade_colors(ScriptCall& call)
{
    fade_set_colors(static_cast<std::uint32_t>(call.arg(0)), static_cast<std::uint32_t>(call.arg(1)));
    return SCRIPT_NEXT;
}

ScriptFlow fade_layer(ScriptCall& call)
{
    g_fade_layer = k_layer_keys[call.arg(0) != 0];
    return SCRIPT_NEXT;
}

// n 0 gives an endless rate, which reaches the target on the next step.
ScriptFlow fade_speed(ScriptCall& call)
{
    const std::uint32_t n = static_cast<std::uint32_t>(call.arg(0));
    // For example, n 4 gives 0.25 a step.
    g_fade.rate = n == 0 ? std::numeric_limits<float>::infinity() : 1.0f / static_cast<float>(n);
    return SCRIPT_NEXT;
}

constexpr ScriptCommandRow k_commands[] = {
    {70, fade_set}, {71, fade_to}, {72, fade_colors}, {73, fade_layer}, {74, fade_speed},
};

} // namespace

void fade_reset()
{
    // Zeroing the whole record first leaves the colours black, pending_scene 0 and each vertex's z
    // at 0.
    g_fade = {};
    g_fade.value = 1.0f;
    g_fade.target = 0.0f;
    g_fade.rate = k_reset_rate;
    for (FadeVertex& vertex : g_fade.quad)
        vertex.rhw = 1.0f;
    g_fade_layer = FADE_LAYER_BEHIND_HUD;
    fade_init_geometry();
}

void fade_init_geometry()
{
    // The half-pixel offset lines pixel centres up under pre-transformed vertices; a 640x480 back
    // buffer gives x from -0.5 to 639.5 and y from -0.5 to 479.5, with corners in strip order.
    const float right = static_cast<float>(g_device_settings.present.BackBufferWidth) - 0.5f;
    const float bottom = static_cast<float>(g_device_settings.present.BackBufferHeight) - 0.5f;
    constexpr float left = -0.5f, top = -0.5f;
    const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    for (std::size_t i = 0; i < std::size(g_fade.quad); ++i) {
        g_fade.quad[i].x = corners[i][0];
        g_fade.quad[i].y = corners[i][1];
    }
}

void fade_draw_flat(std::uint32_t diffuse, std::uint32_t specular)
{
    // The shared quad is recoloured on every call, so the fade and the overlay tint can both draw
    // through it.
    for (FadeVertex& vertex : g_fade.quad) {
        vertex.diffuse = diffuse;
        vertex.specular = specular;
    }
    if (k_fade_material != g_current_material) renderer_set_material_state(k_fade_material);
    // With no texture bound, the vertex colours alone give the colour.
    d3d_set_texture_cached(0, nullptr);
    draw_quad(renderer_use_vb_rhw_color(), g_fade.quad);
}

void fade_set_colors(std::uint32_t color, std::uint32_t second_color)
{
    // The top byte is dropped here; fade_draw_cb adds the alpha from the value at draw time.
    g_fade.color = color & k_rgb_mask;
    g_fade.second_color = second_color & k_rgb_mask;
}

void fade_flash(std::uint32_t color, std::optional<float> from, float to, float rate)
{
    fade_set_colors(color, 0);
    if (from) g_fade.value = *from;
    g_fade.target = to;
    g_fade.rate = rate;
}

void fade_to_title()
{
    fade_set_colors(0, 0);
    g_fade.target = 1.0f;
    // The exit happens in fade_update, once the value has reached 1.
    g_fade.pending_scene = g_title_scene;
    g_fade.arrival = {};
}

void fade_update()
{
    FadeState& fade = g_fade;
    // The request comes one step after arrival: if the value reaches 1 on step N, step N sees it
    // still moving and step N+1 requests the scene.
    if (fade.value != fade.target)
        math_approach(fade.value, fade.target, fade.rate * g_frame_step);
    else if (fade.pending_scene != 0)
        request_pending_scene(fade);
    // The value still moves on frames that are not drawn; only the queuing is skipped.
    if (!g_draw_frame) return;
    if (g_play_state.screen_grey) hud_queue_layer(g_fade_layer + 1, fade_draw_overlay_cb, &fade);
    if (fade.value != 0.0f) hud_queue_layer(g_fade_layer, fade_draw_cb, &fade);
}

// The alpha byte is the value's: floor(value x 256), held to 0-255; a NaN value gives 0.
void fade_draw_cb(RenderQueueItem*, void* user)
{
    FadeState& fade = *static_cast<FadeState*>(user);
    // Only the alpha byte is kept, so the RGB parts of color and second_color pass through
    // untouched.
    const std::uint32_t alpha = renderer_alpha_factor(fade.value) & k_alpha_mask;
    fade_draw_flat(fade.color | alpha, fade.second_color | alpha);
}

// The picture goes grey, then the play state's tint word covers it.
void fade_draw_overlay_cb(RenderQueueItem*, void*)
{
    draw_grey_pass();
    // The tint word is drawn as given, its top byte serving as alpha.
    fade_draw_flat(g_play_state.screen_tint, 0);
}

bool script_fade_done()
{
    return g_fade.value == g_fade.target;
}

std::span<const ScriptCommandRow> fade_script_commands()
{
    return k_commands;
}
