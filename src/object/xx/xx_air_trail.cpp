// The air trail (subtype 35): made by the hero's plunge under the strength power-up.
#include "core/maths.h"
#include "game/g_image_table.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int k_image = 428; // the demo's "burst.dds"
constexpr MaterialFlags k_material = 0x46C1;
constexpr std::uint32_t k_row = 11;
constexpr std::uint32_t k_row_in_water = 9;
constexpr float k_ahead = 0.5f;
constexpr float k_below = 0.85f;
constexpr float k_scatter = 0.13f;
constexpr float k_drift_speed = 0.005f;
constexpr float k_rise_speed = 0.02f;

// A puff of random size under the actor and a little ahead of it, drifting out and up.
SpriteParticleParams trail_puff(const GoActor& actor)
{
    // One draw of s sets the sizes of the whole puff: each scale key and the camera offset are
    // multiples of it, so the four size keys always keep the same proportions to each other.
    const float s = math_rand_float(0.25f) + 0.05f;
    SpriteParticleParams params{};
    params.texture = g_texture_handles[k_image];
    params.material = k_material;
    params.row = actor.submerged ? k_row_in_water : k_row;
    params.colour = 0xFFFFFFFF;
    params.camera_offset = -0.25f * s;
    params.phase1_end = 5.0f;
    params.phase2_end = 14.0f;
    const float alpha_keys[4] = {0.5f, 1.0f, 0.5f, 0.0f};
    // With s = 0.1 the size keys are 0.05, 0.5, 0.075 and 0.05: the puff swells to ten times its
    // start and then shrinks back, while the alpha keys peak at full and end at zero.
    const float scale_keys[4] = {0.5f * s, 5.0f * s, 0.75f * s, 0.5f * s};
    std::copy(std::begin(alpha_keys), std::end(alpha_keys), params.alpha_keys);
    std::copy(std::begin(scale_keys), std::end(scale_keys), params.scale_keys);
    // The unit vector of the actor's facing in the ground plane: a facing of 0 gives (1, 0, 0), so
    // the puff's base lies 0.5 along +x and 0.85 below the actor.
    const D3DXVECTOR3 ahead(math_cosf(actor.facing), 0.0f, math_sinf(actor.facing));
    const D3DXVECTOR3 base =
        matrix_position(actor.world) + ahead * k_ahead - D3DXVECTOR3(0.0f, k_below, 0.0f);
    D3DXVECTOR3 direction;
    rand_circle_vec(direction.x, direction.z, 1.0f);
    params.position = base + direction * math_rand_float(k_scatter);
    // The same random direction both spreads the start point and pushes the drift, so a puff that
    // starts off to one side keeps moving that way while it rises.
    params.velocity = direction * k_drift_speed + D3DXVECTOR3(0.0f, k_rise_speed, 0.0f);
    // The lifetime is 20, 21 or 22.
    params.lifetime = static_cast<float>(20 + math_rand_u32() % 3);
    return params;
}

} // namespace

// The trail keeps only a handle to the hero, so each update can find out whether the hero still
// exists before it reads the hero's state.
void goxx_init_air_trail(GoXx& object, GoActor& hero)
{
    goxx_set_subtype(object, GOXX_AIR_TRAIL);
    object.area<AirTrail>() = AirTrail{ObjHandle<GoActor>(&hero)};
}

void goxx_spawn_air_trail(GoActor& hero)
{
    // When the pool is full, no trail is made and the call does nothing else.
    if (GoXx* trail = obj_create<GoXx>(g_pool_xx)) goxx_init_air_trail(*trail, hero);
}

void goxx_update_air_trail(GoXx& object)
{
    // Because of this gate, one puff is made for each whole tick that is not paused.
    if (g_paused || !g_whole_tick) return;
    const GoActor* hero = object.area<AirTrail>().hero.get();
    // The trail ends itself when the hero's handle is empty, the hero is dead or the hero stands
    // on the ground.
    if (hero == nullptr || (hero->flags & GO_FLAG_DEAD) || hero->on_ground) {
        go_kill(object);
        return;
    }
    goxx_spawn_sprite_particle(trail_puff(*hero));
}
