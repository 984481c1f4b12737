/*
 * Steps the effects that the play state keeps and hands each result to the renderer: the per-frame
 * effect record, the fire blur's grid, the model scene's constants and a point light. Afterimage,
 * zoom blur, fire blur and flash strengths change by rate times frame step, and a strength of
 * exactly zero means the effect is off. Shake and countdown advance only on whole ticks. The wind,
 * lamp, cloud and scene-light steps are called on their own, and the flash and darkness are drawn
 * through HUD layers queued here.
 */
#include "game/g_screen_fx.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_fade.h"
#include "game/g_overlay.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "scenegraph/model.h"
#include "scenegraph/renderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr std::uint32_t k_zoom_layers = 4;
constexpr float k_zoom_step = 0.02f;

// The fire blur's grid points sway by these amplitudes (pixels), one row of the strip after
// another; the vertical sway is a quarter wider.
constexpr float k_grid_amplitudes[12] = {7.0f, 7.0f, 5.25f, 5.25f, 4.0f, 4.0f,
                                         4.0f, 4.0f, 5.25f, 5.25f, 7.0f, 7.0f};
// Vertical sway is 1.25 times the row's amplitude, so the outer rows reach 7 x 1.25 = 8.75 pixels.
constexpr float k_grid_vertical_factor = 1.25f;
// At 1 degree a move the horizontal sway repeats every 360 moves; at 6 degrees the vertical one
// repeats every 60.
constexpr std::int32_t k_grid_x_phase_step = 1; // degrees a move
constexpr std::int32_t k_grid_y_phase_step = 6;

constexpr float k_wind_phase_rate = 0.011f;
// Turns a phase in radians into a table index at 256 steps a turn: a phase of pi gives about 128.
constexpr float k_wind_table_steps = 40.743664f;   // 256 table steps a turn
constexpr float k_wind_to_renderer = 0.024543693f; // pi / 128

constexpr std::uint32_t k_white = 0x00FFFFFF;
constexpr std::uint32_t k_alpha_mask = 0xFF000000;

// The point-light slot that the lamp writes on every call while the shader is on.
constexpr int k_lamp_light = 3;
constexpr float k_lamp_phase_rate = 0.055f;
constexpr float k_lamp_fade_rate = 0.05f;

// Adds rate x step to a running effect's strength; false when the effect is off.
bool advance_strength(float& strength, float rate)
{
    // An effect resting at exactly 0 never advances, even with a positive rate, so starting one
    // needs a non-zero strength.
    if (strength == 0.0f) return false;
    strength += rate * g_frame_step;
    return true;
}

void step_afterimage(PlayState& ps)
{
    if (!advance_strength(ps.afterimage_alpha, ps.afterimage_rate)) return;
    // Clamping to 0 from below leaves the strength at exactly zero, which turns the afterimage off
    // from the next step on.
    ps.afterimage_alpha = std::clamp(ps.afterimage_alpha, 0.0f, 1.0f);
    g_frame_effects.afterimage_alpha = ps.afterimage_alpha;
}

void step_zoom_blur(PlayState& ps)
{
    if (!advance_strength(ps.zoom_blur_alpha, ps.zoom_blur_rate)) return;
    FrameEffects& fx = g_frame_effects;
    // Reaching zero stops the blur for good and puts the renderer's zoom back to no layers,
    // centred on the screen.
    if (ps.zoom_blur_alpha <= 0.0f) {
        ps.zoom_blur_alpha = 0.0f;
        fx.zoom_alpha = 0.0f;
        fx.zoom_layers = 0;
        fx.zoom_step = 0.0f;
        fx.zoom_centre = D3DXVECTOR2(static_cast<float>(g_screen_size.half_width),
                                     static_cast<float>(g_screen_size.half_height));
        return;
    }
    ps.zoom_blur_alpha = std::min(ps.zoom_blur_alpha, 1.0f);
    fx.zoom_alpha = ps.zoom_blur_alpha;
    fx.zoom_layers = k_zoom_layers;
    fx.zoom_step = k_zoom_step;
    // Only set here, never cleared in this file.
    fx.screen_texture_mode = true;
}

// Each point back at its rest position, swayed by the sines of its two phases, which then move
// on. The phases stay within one turn, so they never overflow, whatever the game's length.
void move_fire_blur_grid()
{
    GridDistortion& grid = g_grid_distortion;
    for (int i = 0; i < GRID_VERTEX_COUNT; ++i) {
        const float amplitude = k_grid_amplitudes[i % std::size(k_grid_amplitudes)];
        std::int32_t& phase_x = grid.phases[0][i];
        std::int32_t& phase_y = grid.phases[1][i];
        ScreenVertex& point = grid.vertices[i];
        // Each point restarts from its rest position, so the sway never builds up from one move to
        // the next.
        point = grid.rest[i];
        // The amplitude cycles every 12 points, so points 0, 12 and 24 all sway by 7 pixels.
        point.x += std::sin(static_cast<float>(phase_x) * MATH_DEGREE) * amplitude;
        point.y += std::sin(static_cast<float>(phase_y) * MATH_DEGREE) * amplitude * k_grid_vertical_factor;
        // Wrapping keeps each phase in 0..359: 359 + 1 gives 0.
        phase_x = (phase_x + k_grid_x_phase_step) % 360;
        phase_y = (phase_y + k_grid_y_phase_step) % 360;
    }
}

void step_fire_blur(PlayState& ps)
{
    if (!g_fire_blur) return;
    FrameEffects& fx = g_frame_effects;
    // Enabled on every step while the setting is on, even at zero strength, so the grid keeps
    // moving.
    fx.grid_enable = true;
    if (advance_strength(ps.fire_blur_alpha, ps.fire_blur_rate)) {
        if (ps.fire_blur_alpha <= 0.0f) {
            ps.fire_blur_alpha = 0.0f;
            fx.grid_alpha = 0.0f;
        } else {
            fx.screen_texture_mode = true;
            ps.fire_blur_alpha = std::min(ps.fire_blur_alpha, 1.0f);
            // The grid's alpha is the script's parameter; the strength only decides whether the
            // blur is on.
            fx.grid_alpha = ps.fire_blur_param;
        }
    }
    // The grid moves once for each time the renderer drew it.
    if (g_whole_tick && fx.grid_drawn) {
        fx.grid_drawn = false;
        move_fire_blur_grid();
    }
}

// The flash's third value has no reader: it is kept with the play state as the script wrote it.
void step_flash(PlayState& ps)
{
    if (!advance_strength(ps.flash_strength, ps.flash_rate)) return;
    ps.flash_strength = std::clamp(ps.flash_strength, 0.0f, 1.0f);
}

void step_shake_and_countdown(PlayState& ps)
{
    // Counting only whole ticks makes a shake's length and the countdown independent of the frame
    // rate.
    if (!g_whole_tick) return;
    if (ps.shake_ticks != 0) {
        for (int axis = 0; axis < 3; ++axis)
            ps.shake_offset[axis] = ps.shake_amplitude[axis] * math_rand_range(-1.0f, 1.0f);
        --ps.shake_ticks;
    }
    if (ps.countdown != 0) --ps.countdown;
}

struct LampShape {
    D3DXVECTOR4 color;
    float first_range;
    float second_range;
    float forward; // ahead of the player's feet
};

// The lamp ring glows green and pulses; without it the player's own faint light reaches less far.
LampShape lamp_shape(float pulse, bool worn)
{
    // Unworn, the light is black, and its first range moves from 35.25 to 35.75 with the pulse.
    if (!worn) return {D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f), 35.5f + 0.25f * pulse, 30.0f, 0.35f};
    // With a pulse of 0 the colour is (0.02, 0.07, 0.02) and the ranges are 48 and 31.5; with a
    // pulse of 1 it is (0.05, 0.15, 0.05) and 50 and 32.
    const float red_blue = pulse * 0.03f + 0.02f;
    return {D3DXVECTOR4(red_blue, pulse * 0.08f + 0.07f, red_blue, 0.0f), 2.0f * pulse + 48.0f,
            31.5f + 0.5f * pulse, 0.9f};
}

void light_player_lamp(const GoActor& player)
{
    PlayState& ps = g_play_state;
    LampShape lamp = lamp_shape(std::sin(ps.lamp_phase), game_lamp_worn());
    // The intensity climbs toward 1 at 0.05 a step, so after a reset to 0 the lamp fades in
    // instead of snapping on.
    math_approach(ps.lamp_intensity, 1.0f, k_lamp_fade_rate * g_frame_step);
    lamp.color.x *= ps.lamp_intensity;
    lamp.color.y *= ps.lamp_intensity;
    lamp.color.z *= ps.lamp_intensity;
    const int heading = math_heading_index(player.facing);
    // The light is pushed `forward` along the player's heading, read through the angle tables.
    const D3DXVECTOR3 position(player.world._41 + math_table_cos(heading) * lamp.forward,
                               (player.world._42 + player.foot_offset) * 0.5f,
                               player.world._43 + math_table_sin(heading) * lamp.forward);
    gfx_set_point_light(k_lamp_light, position, lamp.color, lamp.first_range, lamp.second_range);
}

} // namespace

void game_step_screen_effects()
{
    PlayState& ps = g_play_state;
    step_afterimage(ps);
    step_zoom_blur(ps);
    step_fire_blur(ps);
    step_flash(ps);
    step_shake_and_countdown(ps);
    // The request is copied on every step, so dropping it stops this step from setting the screen
    // texture mode.
    ps.screen_texture = ps.screen_texture_request;
    if (ps.screen_texture) g_frame_effects.screen_texture_mode = true;
    ps.effect_time += g_frame_step;
    // The model scene gets the accumulated time on every step, for its shaders.
    g_model_scene.effect_time = ps.effect_time;
}

void game_queue_screen_flash()
{
    // Queued only while the flash shows; the callback reads the strength at draw time.
    if (g_play_state.flash_strength > 0.0f) hud_queue_layer(RQ_LAYER_FLASH, game_draw_screen_flash_cb, nullptr);
}

void game_draw_screen_flash_cb(RenderQueueItem*, void*)
{
    // Keeps only the alpha byte of the factor and ORs it with white to form the ARGB colour.
    const std::uint32_t alpha = renderer_alpha_factor(g_play_state.flash_strength) & k_alpha_mask;
    fade_draw_flat(k_white | alpha, 0);
}

void camera_set_shake(std::int32_t ticks, float amplitude_x, float amplitude_y, float amplitude_z)
{
    PlayState& ps = g_play_state;
    // Replaces any running shake; the old offsets stay until the next whole tick draws new ones.
    ps.shake_ticks = ticks;
    ps.shake_amplitude[0] = amplitude_x;
    ps.shake_amplitude[1] = amplitude_y;
    ps.shake_amplitude[2] = amplitude_z;
}

void game_step_wind()
{
    PlayState& ps = g_play_state;
    // Paused or still, the phase and offset freeze, but the sway below is still written, so the
    // renderer keeps the last value.
    if (ps.wind_on && !g_paused) {
        ps.wind_phase += k_wind_phase_rate * g_frame_step;
        const int k = static_cast<int>(std::lrint(ps.wind_phase * k_wind_table_steps));
        // Each cosine lies within plus or minus 1, so the factor stays between 0.1 and 0.9 and the
        // offset only grows.
        ps.wind_offset += g_frame_step * ((math_table_cos(3 * k) + math_table_cos(k)) * 0.2f + 0.5f);
    }
    // Every lane holds the sway, whichever one a wind shader reads.
    const float sway = ps.wind_offset * k_wind_to_renderer;
    g_model_scene.wind = D3DXVECTOR4(sway, sway, sway, sway);
}

void game_step_lamp()
{
    PlayState& ps = g_play_state;
    ps.lamp_phase += k_lamp_phase_rate * g_frame_step;
    const bool shader = g_device_settings.settings.point_light_vs != 0;
    g_frame_effects.shadow_lighting = shader;
    if (!shader)
        ps.lamp_intensity = 0.0f;
    else if (g_player)
        light_player_lamp(*g_player);
    // Only the shader's lamp light lifts the darkness.
    if (!shader || !g_player || !game_lamp_worn())
        hud_queue_layer(RQ_LAYER_DARKNESS, game_draw_screen_effect_cb, nullptr);
}

void game_step_clouds()
{
    PlayState& ps = g_play_state;
    // Both the scene's scroll switch and the cloud shader setting are needed; otherwise nothing is
    // written.
    if (!ps.sky_scroll_on || !g_device_settings.settings.cloud_vs) return;
    FrameEffects& fx = g_frame_effects;
    for (int axis = 0; axis < 2; ++axis) {
        if (!g_paused) ps.sky_scroll[axis] += g_frame_step * ps.sky_scroll_speed[axis];
        fx.cover_scroll[axis] = ps.sky_scroll[axis];
    }
    // The switch's value is passed on as a float.
    fx.cover_mode = static_cast<float>(ps.sky_scroll_on);
}

void game_apply_scene_light()
{
    g_scene_lighting = play_scene_lighting();
    D3DXVECTOR4& direction = g_scene_lighting.light_direction;
    D3DXVECTOR3 unit(direction.x, direction.y, direction.z);
    D3DXVec3Normalize(&unit, &unit);
    // Only x, y and z are normalised; w is kept as the scene gave it.
    direction = D3DXVECTOR4(unit.x, unit.y, unit.z, direction.w);
}
