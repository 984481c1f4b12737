/*
 * Spawns, moves and draws camera-facing sprite particles: dust rings, item sparkles and bursts.
 * Each maker fills a SpriteParticleParams record and hands it to an init routine. The init routine
 * stores the record in the object's SpriteParticle area, scales the alpha keys by the colour's
 * alpha byte and looks up the rotation. Each frame the update counts down any start delay, ages
 * and moves the particle, and queues goxx_draw_sprite_particle. The draw routine interpolates
 * alpha and scale over three phases of the particle's life and draws one textured quad. Particles
 * come from g_pool_xx, and the ring and burst makers stop early when obj_create gives no object.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_rules.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/d3d_state.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Texture rectangle as u0, v0, u1, v1, used when a maker gives no texture_rect.
constexpr float k_whole_texture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr std::uint32_t k_rgb_mask = 0xFFFFFF;
constexpr float k_alpha_byte_max = 255.0f;

constexpr float k_two_pi = 2.0f * std::numbers::pi_v<float>;
constexpr float k_quarter_turn = std::numbers::pi_v<float> / 2.0f;
constexpr MaterialFlags k_dust_material = 0x4641;
constexpr MaterialFlags k_dust_material_additive = 0x46C1;
// Draw rows: the in-water row and the row used otherwise; burst particles always take the world
// row.
constexpr std::uint32_t k_row_in_water = 9;
constexpr std::uint32_t k_row_world = 11;
// Ticks a dust puff lives; each puff adds 0 or 1 at random.
constexpr float k_dust_lifetime = 24.0f;
// Whole ticks between the starts of successive particles of one ring or burst: particle i waits 2
// * i ticks.
constexpr std::int32_t k_puff_delay_step = 2;
constexpr float k_dust_inner = 0.25f; // of the radius: no puff starts nearer the point

constexpr MaterialFlags k_sparkle_material = 0x46C1;
constexpr float k_sparkle_rise = 0.3f;
constexpr float k_sparkle_size = 0.36f;
constexpr float k_sparkle_lifetime = 18.0f;

constexpr int k_burst_count = 18;
constexpr MaterialFlags k_burst_material = 0x46C1;
constexpr D3DCOLOR k_burst_colour = 0xFFFFFFFF;
constexpr float k_burst_lifetime = 30.0f;
constexpr std::uint32_t k_burst_fan = 120; // degrees, starting 30 from the base heading
constexpr std::int32_t k_burst_fan_compass = 60;

// The puff's curve of the dust rings, sparkles and bursts: half-seen, full, half, gone; growing
// to the size, then shrinking back.
void set_puff_keys(float (&alpha_keys)[4], float (&scale_keys)[4], float size)
{
    // Alpha keys are fractions here; fill_sprite_particle multiplies them by the colour's alpha
    // byte. With size 2 the scale keys are 1, 2, 1.5, 1.
    const float alpha[4] = {0.5f, 1.0f, 0.5f, 0.0f};
    const float scale[4] = {0.5f * size, size, 0.75f * size, 0.5f * size};
    std::copy(std::begin(alpha), std::end(alpha), alpha_keys);
    std::copy(std::begin(scale), std::end(scale), scale_keys);
}

// The record every puff of a ring shares; position, velocity, angle, lifetime and delay are
// each puff's own.
SpriteParticleParams dust_params(D3DCOLOR colour, bool additive, float size, float damping, bool row9)
{
    SpriteParticleParams params{};
    params.texture = g_texture_handles[GOXX_DUST_IMAGE];
    params.material = additive ? k_dust_material_additive : k_dust_material;
    params.row = row9 ? k_row_in_water : k_row_world;
    params.colour = colour;
    // Negative, so the drawn centre moves against the view's forward vector by a quarter of the
    // size.
    params.camera_offset = -0.25f * size;
    // Phase 0 runs to 5 ticks, phase 1 to 18 and phase 2 to the lifetime; each phase lerps between
    // two adjacent keys.
    params.phase1_end = 5.0f;
    params.phase2_end = 18.0f;
    set_puff_keys(params.alpha_keys, params.scale_keys, size);
    params.damping = damping;
    return params;
}

// Strip order: vertex 0 (u0, v0), 1 (u0, v1), 2 (u1, v0), 3 (u1, v1).
void set_quad_uvs(QuadVertex (&quad)[4], const float* rect)
{
    // rect holds u0, v0, u1, v1 at indices 0 to 3.
    quad[0].u = quad[1].u = rect[0];
    quad[2].u = quad[3].u = rect[2];
    quad[0].v = quad[2].v = rect[1];
    quad[1].v = quad[3].v = rect[3];
}

// A phase that has no length is already over: it shows its end key.
float phase_fraction(float age, float start, float end)
{
    const float length = end - start;
    // At age 10 in a phase from 5 to 18 this gives 5 / 13, about 0.38.
    return length > 0.0f ? (age - start) / length : 1.0f;
}

void queue_particle(GoXx& object, const SpriteParticle& particle)
{
    // Sorted by draw row, texture and the depth of the particle's current position.
    goxx_queue_draw(object, static_cast<int>(particle.row), goxx_texture_key(particle.texture),
                    goxx_depth_key(matrix_position(object.world)), goxx_draw_sprite_particle);
}

// The record both particle subtypes share, after their maker has written the subtype.
void fill_sprite_particle(const SpriteParticleParams& params, GoXx& object)
{
    SpriteParticle& particle = object.area<SpriteParticle>();
    particle.texture = params.texture;
    particle.material = params.material;
    particle.row = params.row;
    // Only the RGB is kept: the alpha byte goes into the alpha keys below, and the drawn alpha is
    // rebuilt each frame from them.
    particle.rgb = params.colour & k_rgb_mask;
    particle.start_delay = params.start_delay;
    particle.upright = params.upright;
    particle.age = 0.0f;
    particle.damping = params.damping;
    particle.camera_offset = params.camera_offset;
    // The angle is snapped to a table step, so the stored cos and sin are table values for that
    // step.
    const int step = math_heading_index(params.angle);
    particle.cos_angle = math_table_cos(step);
    particle.sin_angle = math_table_sin(step);
    particle.lifetime = params.lifetime;
    particle.phase1_end = params.phase1_end;
    particle.phase2_end = params.phase2_end;
    // With a colour alpha of 0x80 (128), a key of 0.5 becomes 64, a byte value that
    // goxx_sprite_quad later floors and clamps.
    const float alpha_byte = static_cast<float>(params.colour >> 24);
    for (int k = 0; k < 4; ++k) {
        particle.alpha_keys[k] = params.alpha_keys[k] * alpha_byte;
        particle.scale_keys[k] = params.scale_keys[k];
    }
    set_quad_uvs(particle.quad, params.texture_rect ? params.texture_rect : k_whole_texture);
    // The world matrix carries only the position; drawing builds its rotation from the camera
    // instead.
    D3DXMatrixIdentity(&object.world);
    matrix_set_position(object.world, params.position);
    go_set_velocity(object, params.velocity);
}

D3DCOLOR sparkle_colour(std::int32_t item_id)
{
    // Item ids 24-29, 30-33 and 34-39 each have their own colour; any other id takes the last one.
    if (item_id >= 24 && item_id <= 29) return 0xFF96E164;
    if (item_id >= 30 && item_id <= 33) return 0xFFDCDCFF;
    if (item_id >= 34 && item_id <= 39) return 0xFF78FFFF;
    return 0xFFFFFF80;
}

} // namespace

void goxx_init_sprite_particle(const SpriteParticleParams& params, GoXx& object)
{
    goxx_set_subtype(object, GOXX_SPRITE_PARTICLE);
    fill_sprite_particle(params, object);
}

void goxx_init_burst_particle(GoXx& object, const SpriteParticleParams& params)
{
    goxx_set_subtype(object, GOXX_BURST_PARTICLE);
    // Copy, since params is const: bursts always use the world row and the full billboard,
    // whatever the caller set.
    SpriteParticleParams burst = params;
    burst.row = k_row_world;
    burst.upright = 0;
    fill_sprite_particle(burst, object);
}

void goxx_update_sprite_particle(GoXx& object)
{
    SpriteParticle& particle = object.area<SpriteParticle>();
    // While delayed, the particle neither ages, moves nor draws. The delay counts whole ticks, not
    // frames, and holds while paused.
    if (particle.start_delay != 0) {
        if (g_whole_tick && !g_paused) --particle.start_delay;
        return;
    }
    if (!g_paused) {
        // Age and position advance by g_frame_step on each unpaused frame; reaching the lifetime
        // kills the object before it moves or draws again.
        particle.age += g_frame_step;
        if (particle.age >= particle.lifetime) {
            go_kill(object);
            return;
        }
        const D3DXVECTOR3 velocity = go_velocity(object);
        matrix_set_position(object.world, matrix_position(object.world) + velocity * g_frame_step);
        // Damping applies once per whole tick, not per frame: damping 0.1 leaves 90% of the speed
        // after each tick.
        if (g_whole_tick && particle.damping != 0.0f)
            go_set_velocity(object, velocity * (1.0f - particle.damping));
    }
    // Still queued while paused, so a frozen particle stays visible.
    if (g_draw_frame) queue_particle(object, particle);
}

GoXx* goxx_spawn_sprite_particle(const SpriteParticleParams& params)
{
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    // Returns null, with nothing set up, when obj_create gives no object.
    if (object) goxx_init_sprite_particle(params, *object);
    return object;
}

SpriteKeys goxx_sprite_particle_keys(const SpriteParticle& particle)
{
    const float age = particle.age;
    // Phase 2 by default, covering phase2_end to the lifetime; the two earlier phases replace it
    // by age.
    int phase = 2;
    float t = phase_fraction(age, particle.phase2_end, particle.lifetime);
    if (age < particle.phase1_end) {
        phase = 0;
        t = phase_fraction(age, 0.0f, particle.phase1_end);
    } else if (age < particle.phase2_end) {
        phase = 1;
        t = phase_fraction(age, particle.phase1_end, particle.phase2_end);
    }
    // Each phase lerps from key phase to key phase + 1. A dust puff aged 10 is in phase 1 with t
    // about 0.38, so alpha is about 0.81 of the alpha byte and scale about 0.90 of the size.
    const auto lerp = [&](const float(&keys)[4]) {
        return keys[phase] + (keys[phase + 1] - keys[phase]) * t;
    };
    return {lerp(particle.alpha_keys), lerp(particle.scale_keys)};
}

void goxx_sprite_quad(GoXx& object, float alpha, float scale)
{
    SpriteParticle& particle = object.area<SpriteParticle>();
    // Floors and clamps to 0..255 before packing the alpha above the stored RGB.
    const auto alpha_byte = static_cast<std::uint32_t>(std::clamp(std::floor(alpha), 0.0f, k_alpha_byte_max));
    const D3DCOLOR colour = alpha_byte << 24 | particle.rgb;
    // The rotation and the size are folded into the two values that goxx_turned_quad builds the
    // corners from.
    goxx_turned_quad(particle.quad, particle.cos_angle * scale, particle.sin_angle * scale, colour);
}

void goxx_turned_quad(QuadVertex (&quad)[4], float c, float n, D3DCOLOR colour)
{
    // Corners of a square of half-side scale, turned by the angle. With angle 0 (c = scale, n = 0)
    // they are (-c, c), (-c, -c), (c, c), (c, -c), matching the strip order of the UVs.
    const float corners[4][2] = {{n - c, c + n}, {-c - n, n - c}, {c + n, c - n}, {c - n, -c - n}};
    for (int i = 0; i < 4; ++i) {
        QuadVertex& vertex = quad[i];
        vertex.x = corners[i][0];
        vertex.y = corners[i][1];
        vertex.z = 0.0f;
        vertex.diffuse = colour;
    }
}

void goxx_draw_sprite_particle(RenderQueueItem*, void* user)
{
    GoXx& object = *static_cast<GoXx*>(user);
    const SpriteParticle& particle = object.area<SpriteParticle>();
    const SpriteKeys keys = goxx_sprite_particle_keys(particle);
    goxx_sprite_quad(object, keys.alpha, keys.scale);
    // Each maker here gives a negative camera_offset, so the centre moves against
    // goxx_view_forward().
    const D3DXVECTOR3 centre = matrix_position(object.world) + goxx_view_forward() * particle.camera_offset;
    // Upright particles turn only with the camera heading; the others use the full billboard. The
    // quad's local z is 0, so it lies in that matrix's plane.
    D3DXMATRIX world = particle.upright ? g_camera_state.heading_rotation : g_camera_state.billboard;
    matrix_set_position(world, centre);
    DynamicBuffer& buffer = rq_begin_world_quads(particle.material, world);
    d3d_set_texture_cached(0, particle.texture);
    UINT start = 0;
    // If the dynamic buffer write fails, the particle is skipped for this frame.
    if (!gfx_dynvb_write(4, buffer, particle.quad, start)) return;
    d3d_draw_primitive(D3DPT_TRIANGLESTRIP, start, 2);
}

void goxx_spawn_dust_ring(std::int32_t count, D3DCOLOR colour, bool additive, const D3DXVECTOR3& point,
                          float size, float radius, float speed, float damping, bool row9)
{
    // One record serves the whole ring; the loop overwrites only the per-puff fields.
    SpriteParticleParams params = dust_params(colour, additive, size, damping, row9);
    for (std::int32_t i = 0; i < count; ++i) {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        // When no object is free the ring ends early, and the puffs already made stay.
        if (object == nullptr) return;
        // Random heading over a full turn, shifted back by a quarter turn; the direction lies flat
        // in x and z, and the puff moves outward along it.
        const float heading = math_rand_float(k_two_pi) - k_quarter_turn;
        const D3DXVECTOR3 direction(math_cosf(heading), 0.0f, math_sinf(heading));
        // Distance starts at a quarter of the radius: with radius 4 the puff starts from 1 to 4
        // away.
        const float distance = radius * k_dust_inner + math_rand_float(radius * (1.0f - k_dust_inner));
        params.position = point + direction * distance;
        params.velocity = direction * speed;
        params.angle = math_rand_float(k_two_pi);
        // The top bit of a random word adds 0 or 1, so lifetimes are 24 or 25 ticks.
        params.lifetime = k_dust_lifetime + static_cast<float>(math_rand_u32() >> 31);
        params.start_delay = i * k_puff_delay_step;
        goxx_init_sprite_particle(params, *object);
    }
}

void goxx_spawn_item_sparkle(const D3DXVECTOR3& point, float heading, float speed, bool in_water,
                             std::int32_t item_id)
{
    SpriteParticleParams params{};
    params.texture = g_texture_handles[GOXX_SPARKLE_IMAGE];
    params.material = k_sparkle_material;
    params.row = in_water ? k_row_in_water : k_row_world;
    params.colour = sparkle_colour(item_id);
    // Starts 0.3 above the point and drifts along the heading in x and z with very light damping.
    params.position = point + D3DXVECTOR3(0.0f, k_sparkle_rise, 0.0f);
    params.velocity = D3DXVECTOR3(std::cos(heading) * speed, 0.0f, std::sin(heading) * speed);
    params.angle = math_rand_float(k_two_pi);
    params.damping = 0.001f;
    params.camera_offset = -0.09f;
    params.lifetime = k_sparkle_lifetime;
    params.phase1_end = 5.0f;
    // Shorter full phase than dust: phase 1 ends at 12, leaving 6 ticks of fading.
    params.phase2_end = 12.0f;
    set_puff_keys(params.alpha_keys, params.scale_keys, k_sparkle_size);
    // The returned object is not kept; with no free object there is simply no sparkle.
    goxx_spawn_sprite_particle(params);
}

void goxx_spawn_burst_particles(const D3DXVECTOR3& point, float heading, float size, float speed,
                                float damping)
{
    SpriteParticleParams params{};
    params.texture = g_texture_handles[GOXX_BURST_IMAGE];
    params.material = k_burst_material;
    params.colour = k_burst_colour;
    params.damping = damping;
    // The drawn centre moves against the view's forward vector by the full size.
    params.camera_offset = -size;
    params.lifetime = k_burst_lifetime;
    params.phase1_end = 5.0f;
    params.phase2_end = 18.0f;
    set_puff_keys(params.alpha_keys, params.scale_keys, size);
    for (int i = 0; i < k_burst_count; ++i) {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        if (object == nullptr) return;
        // Bits 17 and up of a random word, reduced to 0..119, place the particle in the fan:
        // compass offset 60 - r ranges from -59 to 60.
        const auto r = static_cast<std::int32_t>((math_rand_u32() >> 17) % k_burst_fan);
        const float turned = heading + scene_angle_from_compass(k_burst_fan_compass - r);
        params.velocity = D3DXVECTOR3(std::cos(turned), 0.0f, std::sin(turned)) * speed;
        // Each particle starts one velocity step out from the point, along its own direction.
        params.position = point + params.velocity;
        params.start_delay = i * k_puff_delay_step;
        goxx_init_burst_particle(*object, params);
    }
}
