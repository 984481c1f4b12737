/*
 * Runs scripted weather objects: rain that makes ground ripples and streak particles near the
 * view, a fog bank that follows the camera's target, a single rising cloud, and a steady trickle
 * of flakes or motes. goxx_init_script_effect or goxx_init_script_weather sets the subtype and the
 * state that the matching update function later reads from the object's area. Each update hands a
 * spawning callback to run_weather, which counts whole unpaused ticks and kills the object once
 * the count reaches its duration. Particles are placed relative to g_camera_state and share the
 * setup in weather_particle. Fog, cloud and fleck spawns store their latest particle's handle in
 * the weather state, and only the fog reads it back to move its particle.
 */
#include "core/maths.h"
#include "game/g_hit.h"
#include "game/g_image_table.h"
#include "game/g_tick.h"
#include "gfx/g_ripple.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"

#include <numbers>

namespace {

constexpr float k_two_pi = 2.0f * std::numbers::pi_v<float>;
constexpr std::uint32_t k_row = 11;
constexpr MaterialFlags k_soft_material = 0x46C1;
constexpr float k_four_times[4] = {0.0f, 0.0f, 4.0f, 4.0f}; // the texture four times across

// Rain.
constexpr int k_rain_image = 41; // "rain.dds"
constexpr int k_drops_a_tick = 8;
constexpr float k_drop_spread = 12.5f;
constexpr float k_drop_height = 25.0f;
constexpr float k_drop_reach = 510.0f;
constexpr float k_drop_ripple_size = 0.5f;
constexpr float k_drop_ripple_spread = 0.75f;
constexpr float k_drop_ripple_lift = 0.3f;
constexpr std::uint32_t k_streak_every = 4;

// Fog bank.
constexpr int k_fog_image = 42; // "fog_smoke.dds"

// Flakes and motes: every sixteenth tick, one particle from the row of their subtype.
constexpr std::uint32_t k_fleck_every = 16;
// One row per fleck subtype: the image index into g_texture_handles, the material, the camera
// offset and constant scale given to each particle, and a random range per axis (x, y, z) for its
// velocity.
struct FleckKind {
    int image;
    MaterialFlags material;
    float camera_offset;
    float scale;
    RandomRange velocity[3];
};
// Indexed by the object's role minus GOXX_SCRIPT_FLAKES, so the rows must follow the subtype
// order; the first row only falls, the second rises while wandering on x and z.
constexpr FleckKind k_flecks[] = {
    {43, 0x4641, -0.01f, 0.04f, {{0.0f, 0.0f}, {-0.024f, -0.012f}, {0.0f, 0.0f}}}, // "yuki.dds"
    {25,
     0x46C1,
     -0.005625f,
     0.0225f,
     {{-0.024f, 0.024f}, {0.012f, 0.024f}, {-0.024f, 0.024f}}}, // "sparkle.dds"
};

float in_range(RandomRange range)
{
    return math_rand_range(range.min, range.max);
}

// The point the fraction of the way from the camera's eye to its target.
D3DXVECTOR3 view_point(float fraction)
{
    const D3DXVECTOR3& eye = g_camera_state.eye;
    return eye + (g_camera_state.target - eye) * fraction;
}

// Between 50 and 55 percent of the way from eye to target, redrawn on every call.
D3DXVECTOR3 near_view_centre()
{
    return view_point(math_rand_range(0.5f, 0.55f));
}

// Only the fields every weather particle shares are set; the rest stay value-initialised to zero
// until the caller fills them.
SpriteParticleParams weather_particle(int image, MaterialFlags material, D3DCOLOR colour, float camera_offset)
{
    SpriteParticleParams params{};
    params.texture = g_texture_handles[image];
    params.material = material;
    params.row = k_row;
    params.colour = colour;
    params.camera_offset = camera_offset;
    return params;
}

void set_keys(float (&keys)[4], float a, float b, float c, float d)
{
    keys[0] = a;
    keys[1] = b;
    keys[2] = c;
    keys[3] = d;
}

// Whole ticks that are not paused; the weather dies once its count reaches the duration, after
// the tick's particles are made.
template <typename Spawn>
void run_weather(GoXx& object, std::uint32_t& ticks, std::int64_t duration, Spawn spawn)
{
    if (g_paused || !g_whole_tick) return;
    // The tick still counts when goxx_first_mesh() is false, so time passes without particles.
    if (goxx_first_mesh()) spawn(ticks);
    ++ticks;
    // Example: a duration of 3 spawns on ticks 0, 1 and 2 and kills the object after the third; a
    // duration of 0 or less kills it after the first.
    if (ticks >= duration) go_kill(object);
}

// ---- Rain ------------------------------------------------------------------------------------------

// Ring ripples where a drop meets the ground; the first the full pool refuses ends them.
void rain_drop(const D3DXVECTOR3& around, std::uint32_t ripples)
{
    // Each drop starts up to 12.5 units off the given point on x and z and 25 above it, then is
    // cast straight down 510 units; a miss makes no ripples.
    const D3DXVECTOR3 from(around.x + math_rand_range(-k_drop_spread, k_drop_spread),
                           around.y + k_drop_height,
                           around.z + math_rand_range(-k_drop_spread, k_drop_spread));
    HitSegment drop;
    hit_segment_init_simple(from, from - D3DXVECTOR3(0.0f, k_drop_reach, 0.0f), drop);
    if (!hit_segment_meshes_a(drop)) return;
    for (std::uint32_t i = 0; i < ripples; ++i) {
        float dx, dz;
        // The ring offset is drawn with limits 0 and 0.75 on x and z, and each ripple sits 0.3
        // above the hit point.
        rand_ring_vec(dx, dz, 0.0f, k_drop_ripple_spread);
        const D3DXVECTOR3 at = drop.hit_point + D3DXVECTOR3(dx, k_drop_ripple_lift, dz);
        if (ripple_spawn_ring(at, k_drop_ripple_size) == nullptr) return;
    }
}

void rain_streak()
{
    // White at an alpha byte of 0x80, with no camera offset.
    SpriteParticleParams params = weather_particle(k_rain_image, k_soft_material, 0x80FFFFFF, 0.0f);
    float dx, dz;
    const D3DXVECTOR3 centre = near_view_centre();
    // The streak is offset on x and z only, with ring limits 0.25 and 5.5 round the near view
    // centre.
    rand_ring_vec(dx, dz, 0.25f, 5.5f);
    params.position = centre + D3DXVECTOR3(dx, 0.0f, dz);
    params.velocity = D3DXVECTOR3(0.001f, -0.01f, -0.001f);
    params.texture_rect = k_four_times;
    params.phase1_end = 0.0f;
    params.phase2_end = 5.0f;
    set_keys(params.alpha_keys, 0.0f, 1.0f, 0.0f, 0.0f);
    set_keys(params.scale_keys, 4.0f, 4.0f, 4.2f, 4.4f);
    // Lifetime 10 to 14: the remainder of 5 adds 0 to 4.
    params.lifetime = 10.0f + static_cast<float>(math_rand_u32() % 5);
    goxx_spawn_sprite_particle(params);
}

// ---- Fog bank, cloud, flakes and motes -------------------------------------------------------------

void start_fog(ScriptWeather& weather)
{
    SpriteParticleParams params = weather_particle(k_fog_image, k_soft_material, 0x80FFFFFF, -1.75f);
    // One random value is added to all three axes, shifting the fog along the diagonal by up to 2
    // units.
    const float u = math_rand_range(-2.0f, 2.0f);
    // The offset is kept relative to the target so follow_fog can re-add it to wherever the target
    // has moved since.
    weather.fog_offset =
        view_point(math_rand_range(0.35f, 0.45f)) - g_camera_state.target + D3DXVECTOR3(u, u, u);
    // Each axis gets its own small step, added to drift on every later tick.
    weather.drift_step = D3DXVECTOR3(math_rand_range(-0.005f, 0.005f), math_rand_range(-0.001f, 0.001f),
                                     math_rand_range(-0.0001f, 0.0001f));
    weather.drift = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const auto duration = static_cast<float>(weather.duration);
    params.position = g_camera_state.target + weather.fog_offset;
    params.texture_rect = k_four_times;
    // Phase ends and lifetime follow the weather's own duration; a duration of 300 gives phase
    // ends 100 and 200 and a lifetime of 300.
    params.phase1_end = duration / 3.0f;
    params.phase2_end = 2.0f * duration / 3.0f;
    set_keys(params.alpha_keys, 0.0f, 0.8f, 0.6f, 0.0f);
    set_keys(params.scale_keys, 7.0f, 7.0f, 7.0f, 7.0f);
    params.lifetime = duration;
    weather.particle = ObjHandle<GoXx>(goxx_spawn_sprite_particle(params));
}

// The fog stays where the camera looks, drifting slowly.
void follow_fog(ScriptWeather& weather)
{
    // Drift grows by the same step each tick, so the fog moves off its offset at a constant rate;
    // once the particle is gone there is nothing to move.
    weather.drift += weather.drift_step;
    if (GoXx* particle = weather.particle.get())
        matrix_set_position(particle->world, g_camera_state.target + weather.fog_offset + weather.drift);
}

void rising_cloud(ScriptWeather& weather)
{
    // h is 1.1 to 1.25 and serves both as the constant scale and, times -0.2, as the camera
    // offset.
    const float h = 1.0f + math_rand_range(0.1f, 0.25f);
    SpriteParticleParams params = weather_particle(GOXX_DUST_IMAGE, k_soft_material, 0x60FFFFFF, -0.2f * h);
    params.position = near_view_centre();
    params.position.x += math_rand_range(-3.0f, 3.0f);
    params.position.y += math_rand_range(-3.0f, 3.0f);
    params.position.z += math_rand_range(-2.0f, 2.0f);
    params.velocity.x = math_rand_range(0.001f, 0.003f);
    // The y speed is several times the x and z speeds, so the cloud mostly rises.
    params.velocity.y = math_rand_range(0.006f, 0.018f);
    params.velocity.z = math_rand_range(0.001f, 0.003f);
    params.angle = math_rand_float(k_two_pi);
    const auto duration = static_cast<float>(weather.duration);
    params.phase1_end = 0.2f * duration;
    params.phase2_end = 0.3f * duration;
    set_keys(params.alpha_keys, 0.0f, 1.0f, 1.0f, 0.0f);
    set_keys(params.scale_keys, h, h, h, h);
    // Lifetime runs past the weather's duration by 0 to 11.
    params.lifetime = duration + static_cast<float>(math_rand_u32() % 12);
    weather.particle = ObjHandle<GoXx>(goxx_spawn_sprite_particle(params));
}

void fleck(ScriptWeather& weather, const FleckKind& kind)
{
    SpriteParticleParams params = weather_particle(kind.image, kind.material, 0xFFFFFFFF, kind.camera_offset);
    // Centred 3 units above the near view centre, then scattered up to 6 on each axis.
    params.position = near_view_centre() + D3DXVECTOR3(0.0f, 3.0f, 0.0f);
    params.position.x += math_rand_range(-6.0f, 6.0f);
    params.position.y += math_rand_range(-6.0f, 6.0f);
    params.position.z += math_rand_range(-6.0f, 6.0f);
    params.velocity =
        D3DXVECTOR3(in_range(kind.velocity[0]), in_range(kind.velocity[1]), in_range(kind.velocity[2]));
    params.angle = math_rand_float(k_two_pi);
    const auto duration = static_cast<float>(weather.duration);
    params.phase1_end = 0.1f * duration;
    params.phase2_end = 0.4f * duration;
    set_keys(params.alpha_keys, 0.0f, 1.0f, 1.0f, 0.0f);
    set_keys(params.scale_keys, kind.scale, kind.scale, kind.scale, kind.scale);
    // Lifetime runs past the weather's duration by 0 to 2.
    params.lifetime = duration + static_cast<float>(math_rand_u32() % 3);
    weather.particle = ObjHandle<GoXx>(goxx_spawn_sprite_particle(params));
}

} // namespace

void goxx_init_script_effect(GoXx& object, const ScriptEffectParams& params)
{
    goxx_set_subtype(object, GOXX_SCRIPT_EFFECT);
    // The whole area is replaced, so the tick count restarts at zero and start_delay comes from
    // params.
    object.area<ScriptEffect>() = ScriptEffect{.params = params, .ticks = 0};
}

void goxx_init_script_weather(GoXx& object, GoXxSubtype subtype, const D3DXVECTOR3& position,
                              std::int32_t duration)
{
    // duration later bounds run_weather's tick count and scales the particles' phases and
    // lifetimes.
    goxx_set_subtype(object, subtype);
    ScriptWeather& weather = object.area<ScriptWeather>();
    weather.position = position;
    weather.duration = duration;
}

void goxx_update_script_effect28(GoXx& object)
{
    ScriptEffect& rain = object.area<ScriptEffect>();
    // The delay counts down on the same whole unpaused ticks that run_weather counts: a
    // start_delay of 2 skips two ticks and rain starts on the third.
    if (g_paused || !g_whole_tick) return;
    if (rain.params.start_delay > 0) {
        --rain.params.start_delay;
        return;
    }
    run_weather(object, rain.ticks, rain.params.duration, [&](std::uint32_t tick) {
        // Drops fall round the player; without one only the streaks show.
        if (g_player) {
            const D3DXVECTOR3 around = matrix_position(g_player->world);
            // Eight drops per tick, each with the configured ripple count per hit.
            for (int i = 0; i < k_drops_a_tick; ++i)
                rain_drop(around, rain.params.ripples);
        }
        // Streaks come on ticks 0, 4, 8 and so on of the rain's own count.
        if (tick % k_streak_every == 0) rain_streak();
    });
}

void goxx_update_script_effect29(GoXx& object)
{
    ScriptWeather& weather = object.area<ScriptWeather>();
    run_weather(object, weather.ticks, weather.duration, [&](std::uint32_t tick) {
        // The fog is made once on the first counted tick and is only moved after that.
        if (tick == 0)
            start_fog(weather);
        else
            follow_fog(weather);
    });
}

void goxx_update_script_effect30(GoXx& object)
{
    ScriptWeather& weather = object.area<ScriptWeather>();
    run_weather(object, weather.ticks, weather.duration, [&](std::uint32_t tick) {
        // One cloud on the first counted tick; later ticks only count toward the duration.
        if (tick == 0) rising_cloud(weather);
    });
}

void goxx_update_script_flecks(GoXx& object)
{
    ScriptWeather& weather = object.area<ScriptWeather>();
    // The role must be GOXX_SCRIPT_FLAKES or the subtype after it, or the index leaves k_flecks.
    const FleckKind& kind = k_flecks[object.role - GOXX_SCRIPT_FLAKES];
    run_weather(object, weather.ticks, weather.duration, [&](std::uint32_t tick) {
        // Ticks 0, 16, 32 and so on each add one particle.
        if (tick % k_fleck_every == 0) fleck(weather, kind);
    });
}
