/*
 * Drives scripted point lights and a light carried by an actor, both by filling a renderer light
 * slot on each draw frame. A point light runs a counter through two phases. Colour, range and
 * attenuation are blended from the key at the phase's index to the next key, and after the second
 * phase the light either ends or loops. The actor light ages in frame steps, follows its actor and
 * fades its attenuation in and out over a fixed life.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the light is through its current phase, 0..1; a phase of no length is over at once.
float phase_progress(const PointLightState& light)
{
    // Phase ticks {10, 20} give the second phase start 10 and end 30, so counter 16 is 6 / 20 =
    // 0.3 of the way through it.
    const std::uint32_t length = light.phase_end[light.phase] - light.phase_start[light.phase];
    if (length == 0) return 1.0f;
    return static_cast<float>(light.counter - light.phase_start[light.phase]) / static_cast<float>(length);
}

// Moves the counter on a whole tick; false when the light has ended.
bool advance(PointLightState& light)
{
    ++light.counter;
    // Both tests run on the same tick, so a first phase of no length falls straight into the
    // second, and a second phase of no length ends the light or loops it at once.
    if (light.phase == POINT_LIGHT_FIRST_PHASE && light.counter >= light.phase_end[POINT_LIGHT_FIRST_PHASE])
        light.phase = POINT_LIGHT_SECOND_PHASE;
    if (light.phase == POINT_LIGHT_SECOND_PHASE &&
        light.counter >= light.phase_end[POINT_LIGHT_SECOND_PHASE]) {
        if (!light.params.loop) return false;
        light.counter = 0;
        light.phase = POINT_LIGHT_FIRST_PHASE;
    }
    return true;
}

void light_slot(const GoXx& object, const PointLightState& light)
{
    const LightParams& keys = light.params;
    const std::uint32_t from = light.phase;
    const std::uint32_t to = from + 1;
    const float t = phase_progress(light);
    const D3DXVECTOR4 colour(std::lerp(keys.colour[from][0], keys.colour[to][0], t),
                             std::lerp(keys.colour[from][1], keys.colour[to][1], t),
                             std::lerp(keys.colour[from][2], keys.colour[to][2], t), 0.0f);
    const D3DXVECTOR3 position(object.world._41, object.world._42, object.world._43);
    // A slot outside the table's four lights nothing (script and effect data can carry one).
    gfx_set_point_light(keys.slot, position, colour, std::lerp(keys.range[from], keys.range[to], t),
                        std::lerp(keys.attenuation[from], keys.attenuation[to], t));
}

} // namespace

void goxx_init_point_light(GoXx& object, const LightParams& params)
{
    goxx_set_subtype(object, GOXX_POINT_LIGHT);
    PointLightState& light = object.area<PointLightState>();
    light = PointLightState{};
    light.params = params;
    const auto first = static_cast<std::uint32_t>(params.phase_ticks[POINT_LIGHT_FIRST_PHASE]);
    const auto second = static_cast<std::uint32_t>(params.phase_ticks[POINT_LIGHT_SECOND_PHASE]);
    // Only the bounds past the first phase's start are set here; that start keeps its value from
    // the PointLightState{} reset.
    light.phase_start[POINT_LIGHT_SECOND_PHASE] = light.phase_end[POINT_LIGHT_FIRST_PHASE] = first;
    light.phase_end[POINT_LIGHT_SECOND_PHASE] = first + second;
}

void goxx_point_light_follow_player(GoXx& object)
{
    object.area<PointLightState>().follow_player = 1;
}

GoXx* goxx_spawn_point_light(const D3DXVECTOR3& at, const LightParams& params)
{
    GoXx* light = obj_create<GoXx>(g_pool_xx);
    // When the pool is full, no light is made and the caller gets nullptr.
    if (light == nullptr) return nullptr;
    matrix_set_position(light->world, at);
    goxx_init_point_light(*light, params);
    return light;
}

void goxx_update_point_light(GoXx& object)
{
    PointLightState& light = object.area<PointLightState>();
    // No pause test: a light keeps animating under the camp menu.
    if (g_whole_tick) {
        if (light.follow_player && g_player != nullptr) {
            object.world._41 = g_player->world._41;
            object.world._42 = g_player->world._42;
            object.world._43 = g_player->world._43;
        }
        if (!advance(light)) {
            go_kill(object);
            return;
        }
    }
    // The slot is filled again on every draw frame, even while paused, from the phase and counter
    // as they stand.
    if (g_draw_frame) light_slot(object, light);
}

// ---- Actor light -----------------------------------------------------------------------------------

namespace {

constexpr float k_actor_light_life = 480.0f;
constexpr float k_fade_in_end = 50.0f;
constexpr float k_fade_in_rate = 0.02f;
constexpr float k_full_until = 150.0f;
constexpr float k_fade_out_rate = 0.004347826f;
constexpr float k_light_height = 3.0f;
constexpr int k_actor_light_slot = 1;
constexpr float k_attenuation_scale = 10.0f;

float actor_light_fade(float age)
{
    // Age 25 gives 0.5 on the way in. Age 365 gives 115 x 0.004347826 = 0.5 on the way out, and
    // past 480 the fade stays at 0.
    if (age < k_fade_in_end) return age * k_fade_in_rate;
    if (age <= k_full_until) return 1.0f;
    return std::max((k_actor_light_life - age) * k_fade_out_rate, 0.0f);
}

void carry(GoXx& object, ActorLight& light)
{
    const GoActor* actor = light.actor.get();
    if (actor == nullptr) return;
    // A dead actor is dropped, so the light stays where it last was and keeps ageing to the end of
    // its life.
    if (actor->flags & GO_FLAG_DEAD) {
        light.actor = {};
        return;
    }
    // One unit ahead along the actor's facing in x and z.
    object.world._41 = actor->world._41 + math_cosf(actor->facing);
    object.world._42 = actor->world._42 + k_light_height;
    object.world._43 = actor->world._43 + math_sinf(actor->facing);
}

} // namespace

void goxx_update_actor_light(GoXx& object)
{
    ActorLight& light = object.area<ActorLight>();
    if (!g_paused) {
        // The kill test comes before ageing, so the frame that takes age past 480 still draws once
        // at fade 0.
        if (light.age >= k_actor_light_life) {
            go_kill(object);
            return;
        }
        light.age += g_frame_step;
        carry(object, light);
    }
    // Range is passed as 0, and the fade scales only the attenuation, up to 10 at full strength.
    if (g_draw_frame)
        gfx_set_point_light(k_actor_light_slot, matrix_position(object.world),
                            D3DXVECTOR4(0.4f, 0.12f, 0.4f, 0.0f), 0.0f,
                            actor_light_fade(light.age) * k_attenuation_scale);
}
