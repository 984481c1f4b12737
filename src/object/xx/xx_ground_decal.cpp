/*
 * Lays decals on the map's ground by cutting the ground triangles under a square into a vertex
 * block owned by each decal object. Spawners for blood pools, footprints, single spots and marks
 * fill DecalParams and hand them to the decal init. Init drops a probe to find the ground point
 * and normal, builds a world-to-square matrix, and gathers nearby triangles through a
 * collision-query callback. It kills the object when it finds no ground or no triangle, and
 * release frees the block. Pools and spots first try a water splash: over water they make sprite
 * particles and no decal.
 */
#include "core/maths.h"
#include "game/g_decal.h"
#include "game/g_hit.h"
#include "game/g_image_table.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::uint8_t k_bloody_level = 2;
constexpr std::uint32_t k_pool_kinds = 3; // blood pool batches 0-2
constexpr float k_pool_lifetime = 250.0f;
constexpr float k_bloody_pool_extra = 120.0f;
constexpr float k_decal_lift = 0.25f;
constexpr std::uint8_t k_pool_delay_step = 2;
constexpr std::uint32_t k_light_colour_bits = 0xF0F0F0; // a darker pool leaves no footprints
constexpr std::int32_t k_splash_delay_step = 2;
constexpr std::uint32_t k_footprint_first_kind = 5; // the left foot's batch; the right's follows
constexpr float k_footprint_lifetime = 250.0f;
constexpr std::uint32_t k_spot_first_kind = 1; // a bounce spot lies in batch 1 or 2
constexpr std::int32_t k_spot_lifetime_spread = 36;
constexpr float k_spot_lifetime_scale = 0.75f;
constexpr float k_spot_splash_radius = 0.2f;
constexpr std::uint32_t k_mark_kind = 9;
constexpr D3DCOLOR k_mark_colour = 0xFFFF7F3F;

constexpr std::int32_t k_water_mode_on = 1;
constexpr float k_splash_probe_rise = 20.05f;
constexpr float k_splash_probe_depth = 510.0f;
constexpr float k_splash_below_surface = 0.35f;
constexpr MaterialFlags k_splash_material = 0x4641;
constexpr std::uint32_t k_splash_row = 9;
constexpr float k_splash_lifetime = 254.0f;

// The cut: the ground query starts above the centre, and keeps the triangles whose height lies
// within the window round a point a little above the centre.
constexpr float k_cut_rise = 1.5f;
// Kept triangles have a centroid between 1.25 below and 2.75 above the centre's height (lift 0.75,
// window ± 2).
constexpr float k_cut_window = 2.0f;
constexpr float k_cut_window_lift = 0.75f;
constexpr float k_corner_intensity = 0.8745098f;
constexpr float k_half_diagonal = 0.70710677f;

// What the ground query's callback needs for one decal.
struct DecalCut {
    GroundDecal* decal;
    float height;                 // of the centre
    // A null mesh_world lets world_point skip the transform.
    const D3DXMATRIX* mesh_world; // null for a mesh at the identity
};

// Scaled to the size, turned by the heading about the ground's normal (pointing down) and moved
// so that the square's centre lies on the centre; inverted, so the square becomes 0..1.
D3DXMATRIX world_to_decal(const D3DXVECTOR3& centre, const D3DXVECTOR3& normal, float heading, float size)
{
    // D3DX multiplies row vectors, so scale*turn*move scales first, then turns, then moves. The
    // square's middle (0.5, 0, 0.5), once turned and scaled, lies size × 0.7071 along heading +
    // π/4, so subtracting that offset puts the middle on the centre. With heading 0 and size 2 the
    // corner sits 1 back in x and 1 back in z.
    D3DXMATRIX scale, turn, move;
    D3DXMatrixScaling(&scale, size, size, size);
    const D3DXVECTOR3 axis = -normal;
    D3DXMatrixRotationAxis(&turn, &axis, heading);
    const float diagonal = heading + k_pi / 4.0f;
    const D3DXVECTOR3 corner =
        centre - D3DXVECTOR3(std::cos(diagonal), 0.0f, std::sin(diagonal)) * (size * k_half_diagonal);
    D3DXMatrixTranslation(&move, corner.x, corner.y, corner.z);
    D3DXMATRIX to_world = scale * turn * move;
    D3DXMATRIX inverse;
    // The inverse maps world points into square space, where the decal covers x and z in 0..1.
    D3DXMatrixInverse(&inverse, nullptr, &to_world);
    return inverse;
}

// True only when all three values lie past the same edge, so the test is loose: a triangle beside
// a corner can pass both axes without overlapping the square.
bool outside_unit(float a, float b, float c)
{
    return (a < 0.0f && b < 0.0f && c < 0.0f) || (a > 1.0f && b > 1.0f && c > 1.0f);
}

D3DXVECTOR3 world_point(const Vec3& p, const D3DXMATRIX* mesh_world)
{
    D3DXVECTOR3 out(p.x, p.y, p.z);
    if (mesh_world) D3DXVec3TransformCoord(&out, &out, mesh_world);
    return out;
}

// Full where the corner lies at the centre's height, fading out half a unit above or below.
float corner_intensity(float corner_y, float centre_y)
{
    // A corner 0.25 above the centre gives rise 0.5 and so half of k_corner_intensity; a corner
    // 0.5 or more away gives 0.
    const float rise = std::clamp((corner_y - centre_y) * 2.0f, -1.25f, 1.25f);
    return std::clamp(1.0f - std::fabs(rise), 0.0f, 1.0f) * k_corner_intensity;
}

std::uint32_t free_places(const GroundDecal& decal)
{
    // Places left in the fixed-size block; append_corners needs at least 3.
    return GROUND_DECAL_MAX_VERTICES - decal.vertex_count;
}

void append_corners(GroundDecal& decal, const D3DXVECTOR3 (&corners)[3], const D3DXVECTOR3 (&square)[3],
                    float centre_y)
{
    // The caller must have checked for 3 free places. u and v are the square-space x and z, so
    // points outside 0..1 fall past the texture's edge.
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t k = decal.vertex_count++;
        decal.mesh->vertices[k] = {corners[i].x, corners[i].y, corners[i].z, 0, square[i].x, square[i].z};
        decal.mesh->intensity[k] = corner_intensity(corners[i].y, centre_y);
    }
    ++decal.triangle_count;
}

// Each candidate triangle once: near the decal's height and touching its square.
void collect_triangles(std::span<const CollisionList> lists, void* data)
{
    DecalCut& cut = *static_cast<DecalCut*>(data);
    GroundDecal& decal = *cut.decal;
    // The query may call back more than once, and a full block skips every later list.
    if (free_places(decal) < 3) return;
    hit_for_each_listed(lists, [&](const CollisionTriangle& triangle) {
        const float reference = world_point(triangle.centroid, cut.mesh_world).y;
        // Written as a negated <= so that a NaN height also rejects the triangle.
        if (!(std::fabs(reference - (cut.height + k_cut_window_lift)) <= k_cut_window)) return true;
        const D3DXVECTOR3 corners[3] = {world_point(triangle.a, cut.mesh_world),
                                        world_point(triangle.b, cut.mesh_world),
                                        world_point(triangle.c, cut.mesh_world)};
        D3DXVECTOR3 square[3];
        for (int k = 0; k < 3; ++k)
            D3DXVec3TransformCoord(&square[k], &corners[k], &decal.to_decal);
        if (outside_unit(square[0].x, square[1].x, square[2].x)) return true;
        if (outside_unit(square[0].z, square[1].z, square[2].z)) return true;
        append_corners(decal, corners, square, cut.height);
        // Rejected triangles return true to go on; an added one returns false once another
        // triangle would not fit.
        return free_places(decal) >= 3;
    });
}

// The ground of the first map mesh round the centre, cut into the decal's vertex block.
void cut_ground(GroundDecal& decal, const D3DXVECTOR3& centre)
{
    // With no map mesh nothing is cut and the block stays as it was.
    if (g_pool_mesh.count == 0) return;
    // Only the first active mesh is cut.
    GoMesh& mesh = *static_cast<GoMesh*>(g_pool_mesh.active[0]);
    decal.to_decal = world_to_decal(centre, decal.normal, decal.params.heading, decal.params.size);
    DecalCut cut{.decal = &decal, .height = centre.y, .mesh_world = mesh.identity ? nullptr : &mesh.combined};
    HitProbe probe;
    // The probe starts 1.5 above the centre and runs 1.5 down, ending at the centre; the decal's
    // size goes in alongside the callback.
    decal_probe_init(centre + D3DXVECTOR3(0.0f, k_cut_rise, 0.0f), {0.0f, -k_cut_rise, 0.0f}, probe,
                     decal.params.size, collect_triangles, &cut);
    hit_segment_to_mesh(mesh, probe.segment);
    mesh.QueryCollision(probe);
}

// A random integer 0..spread; a negative spread counts as 0.
float random_extra(std::int32_t spread)
{
    // A spread of 36 takes the value modulo 37, giving 0..36.
    return static_cast<float>(math_rand_u32() % (static_cast<std::uint32_t>(std::max(spread, 0)) + 1));
}

bool bloody()
{
    return g_bloody_effect_level >= k_bloody_level;
}

DecalParams decal_params(std::uint32_t kind, D3DCOLOR colour)
{
    DecalParams params{};
    params.kind = kind;
    params.material = GROUND_DECAL_MATERIAL;
    params.colour = colour;
    return params;
}

SpriteParticleParams splash_particle(D3DCOLOR colour, float size_min, float size_max, std::int32_t spread)
{
    // The drawn size is three quarters of the random one, and the scale keys grow it from half to
    // one and a quarter of that.
    const float l = math_rand_range(size_min, size_max) * 0.75f;
    SpriteParticleParams params{};
    params.texture = g_texture_handles[GOXX_DUST_IMAGE];
    params.material = k_splash_material;
    params.row = k_splash_row;
    params.colour = colour;
    params.upright = 1;
    // Each unit of spread adds up to 4 ticks: spread 36 gives a lifetime of 254 to 398.
    params.lifetime = k_splash_lifetime + random_extra(4 * spread);
    params.phase1_end = 35.0f;
    params.phase2_end = 158.0f;
    const float alpha_keys[4] = {0.5f, 1.0f, 0.05f, 0.0f};
    const float scale_keys[4] = {0.5f * l, 0.75f * l, l, 1.25f * l};
    std::copy(std::begin(alpha_keys), std::end(alpha_keys), params.alpha_keys);
    std::copy(std::begin(scale_keys), std::end(scale_keys), params.scale_keys);
    return params;
}

} // namespace

void goxx_init_ground_decal(const DecalParams& params, GoXx& object)
{
    goxx_set_subtype(object, GOXX_GROUND_DECAL);
    HitSegment ground;
    hit_segment_query_init(params.point, {0.0f, -GROUND_DECAL_REACH, 0.0f}, ground);
    // No hit in meshes_a within GROUND_DECAL_REACH below the point counts as no ground, and the
    // object dies before any block is made.
    if (!hit_segment_meshes_a(ground)) {
        go_kill(object);
        return;
    }
    matrix_set_position(object.world, ground.hit_point);
    GroundDecal& decal = object.area<GroundDecal>();
    decal.params = params;
    // Top byte of the colour as 0..1: 0x80 gives about 0.502.
    decal.alpha = static_cast<float>(params.colour >> 24) / 255.0f;
    decal.normal = {ground.triangle.normal.x, ground.triangle.normal.y, ground.triangle.normal.z};
    // The decal owns this block and goxx_release_ground_decal frees it; cut_ground needs the block
    // and the normal set first.
    decal.mesh = new GroundDecalMesh{};
    cut_ground(decal, ground.hit_point);
    if (decal.triangle_count == 0) go_kill(object);
}

void goxx_release_ground_decal(GoXx& object)
{
    GroundDecal& decal = object.area<GroundDecal>();
    // Clearing the pointer makes a second release delete null, which does nothing.
    delete decal.mesh;
    decal.mesh = nullptr;
}

bool goxx_spawn_water_splash(std::int32_t count, D3DCOLOR colour, std::int32_t delay_step,
                             std::int32_t lifetime_spread, float size_min, float size_max,
                             const D3DXVECTOR3& point, float radius)
{
    // Returning false tells the caller to place decals instead.
    if (g_play_state.water_mode != k_water_mode_on) return false;
    const D3DXVECTOR3 top = point + D3DXVECTOR3(0.0f, k_splash_probe_rise, 0.0f);
    const D3DXVECTOR3 down(0.0f, -k_splash_probe_depth, 0.0f);
    HitSegment water;
    hit_segment_query_init(top, down, water);
    // Both probes start 20.05 above the point and reach 510 down; the hit in meshes_b is taken as
    // the surface.
    if (!hit_segment_meshes_b(water)) return false;
    HitSegment ground;
    hit_segment_query_init(top, down, ground);
    // A ground hit above the surface hit means the point stands on ground, so no splash is made.
    if (hit_segment_meshes_a(ground) && ground.hit_point.y > water.hit_point.y) return false;

    // Particles start at the point's height or 0.35 below the surface, whichever is lower: a point
    // at 12 over a surface at 10 starts at 9.65.
    const float highest = water.hit_point.y - k_splash_below_surface;
    std::int32_t delay = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        // Running out of objects ends the loop, yet the function still returns true, so no decal
        // follows.
        if (object == nullptr) break;
        SpriteParticleParams params = splash_particle(colour, size_min, size_max, lifetime_spread);
        D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
        rand_ring_vec(offset.x, offset.z, 0.0f, 2.0f * radius);
        params.position = point + offset;
        params.position.y = std::min(point.y, highest);
        params.angle = math_rand_float(2.0f * k_pi);
        params.start_delay = delay;
        // Each particle starts 4 × delay_step later: with the pools' step of 2, the delays run 0,
        // 8, 16.
        delay += 4 * delay_step;
        goxx_init_sprite_particle(params, *object);
    }
    return true;
}

void goxx_spawn_blood_pools(std::int32_t count, D3DCOLOR colour, std::int32_t lifetime_spread, float size_min,
                            float size_max, const D3DXVECTOR3& point, float radius, bool no_expiry,
                            bool slime)
{
    if (goxx_spawn_water_splash(count, colour, k_splash_delay_step, lifetime_spread, size_min, size_max,
                                point, radius))
        return;
    std::uint8_t delay = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        if (object == nullptr) return;
        // The upper 16 bits pick one of the three pool batches.
        DecalParams pool = decal_params((math_rand_u32() >> 16) % k_pool_kinds, colour);
        pool.lifetime = k_pool_lifetime + random_extra(lifetime_spread);
        if (slime) {
            pool.kind = 0;
            pool.slime = 1;
            pool.marks_player = 1;
        } else {
            // Marking the player needs the bloody level as well as the colour test.
            pool.marks_player = (colour & k_light_colour_bits) != 0 && bloody();
            if (bloody()) pool.lifetime += k_bloody_pool_extra;
        }
        D3DXVECTOR3 offset{0.0f, k_decal_lift, 0.0f};
        rand_ring_vec(offset.x, offset.z, 0.0f, radius);
        pool.point = point + offset;
        pool.heading = math_rand_range(-k_pi, k_pi);
        pool.size = math_rand_range(size_min, size_max);
        pool.no_expiry = no_expiry;
        pool.start_delay = delay;
        // The uint8 delay wraps after 128 pools, so later pools start again near zero.
        delay = static_cast<std::uint8_t>(delay + k_pool_delay_step);
        goxx_init_ground_decal(pool, *object);
    }
}

void goxx_spawn_footprint(const D3DXVECTOR3& point, std::int32_t foot, D3DCOLOR colour, float size,
                          float heading)
{
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    if (object == nullptr) return;
    // Foot 0 gives batch 5 and foot 1 gives batch 6.
    DecalParams print = decal_params(k_footprint_first_kind + static_cast<std::uint32_t>(foot), colour);
    print.point = point + D3DXVECTOR3(0.0f, k_decal_lift, 0.0f);
    print.heading = heading + k_pi / 2.0f;
    print.size = size;
    print.lifetime = k_footprint_lifetime;
    goxx_init_ground_decal(print, *object);
}

void goxx_spawn_ground_decal(const D3DXVECTOR3& point, D3DCOLOR colour, float size_min, float size_max)
{
    if (goxx_spawn_water_splash(1, colour, 0, k_spot_lifetime_spread, size_min, size_max, point,
                                k_spot_splash_radius))
        return;
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    if (object == nullptr) return;
    // The top bit picks batch 1 or 2.
    DecalParams spot = decal_params(k_spot_first_kind + (math_rand_u32() >> 31), colour);
    float lifetime = k_pool_lifetime + random_extra(k_spot_lifetime_spread);
    if (bloody()) lifetime += k_bloody_pool_extra;
    // 250 plus 0..36, plus 120 when bloody, then × 0.75: 187.5 to 214.5, or 277.5 to 304.5.
    spot.lifetime = lifetime * k_spot_lifetime_scale;
    // Unlike pools, footprints and marks, the spot is not raised by k_decal_lift.
    spot.point = point;
    spot.heading = math_rand_range(-k_pi, k_pi);
    spot.size = math_rand_range(size_min, size_max);
    goxx_init_ground_decal(spot, *object);
}

void goxx_spawn_decal_kind9(const D3DXVECTOR3& point, std::int32_t lifetime, float size)
{
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    if (object == nullptr) return;
    DecalParams mark = decal_params(k_mark_kind, k_mark_colour);
    mark.point = point + D3DXVECTOR3(0.0f, k_decal_lift, 0.0f);
    mark.size = size;
    mark.lifetime = static_cast<float>(lifetime);
    goxx_init_ground_decal(mark, *object);
}
