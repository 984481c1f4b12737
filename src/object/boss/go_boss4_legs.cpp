// GoBoss4's field of legs: raised out of the floor, regrowing, swept off the arena by the breath,
// crushed under the body and broken by the hero's magic.
#include "object/boss/go_boss4_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"

#include <algorithm>
#include <cmath>

namespace {

// The rectangle is open: a point exactly on an edge is outside it.
struct FloorRect {
    float x0, x1, z0, z1;
};
constexpr FloorRect k_floor[] = {{.x0 = 28.0f, .x1 = 42.2f, .z0 = 16.1f, .z1 = 42.1f},
                                 {.x0 = 25.9f, .x1 = 44.9f, .z0 = 16.6f, .z1 = 33.6f},
                                 {.x0 = 21.8f, .x1 = 48.0f, .z0 = 18.5f, .z1 = 38.5f},
                                 {.x0 = 19.2f, .x1 = 51.0f, .z0 = 23.6f, .z1 = 29.9f}};

constexpr const char* k_leg_name = "LABEL";
constexpr float k_same_place = 0.5f;
// Each scale axis is draw/20 + 3.5, times the size. For example, a draw of 39 gives 5.45.
constexpr std::int32_t k_scale_spread = 40;
constexpr float k_scale_base = 3.5f;
// The pitch and roll are each the difference of two draws, over 100, in radians.
constexpr std::int32_t k_tilt_spread = 40;
// The yaw is draw/100 radians, so a draw of 619 gives 6.19, nearly a full turn.
constexpr std::int32_t k_yaw_spread = 620;
const D3DXVECTOR3 k_leg_hit_offset(0.0f, 1.75f, 0.0f);
constexpr std::int32_t k_cylinder = 1;
constexpr float k_leg_hit_radius = 1.0f;
constexpr float k_leg_hit_half = 2.25f;
constexpr float k_leg_hp = 10.0f;
constexpr float k_leg_resist[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float k_fade_in = 0.01f;
// A leg fades in from 0.01 to full over about 30 steps, and fades out at the same rate.
constexpr float k_fade_rate = 1.0f / 30.0f;
constexpr std::int32_t k_phases = 255;

// A swept leg slides toward -z, lifts a little and tips over.
constexpr float k_slide = 0.4f;
constexpr float k_lift = 0.02f;
constexpr float k_tip = 0.05f;
// The tilt stops at -1.6 radians, so a swept leg lies nearly flat.
constexpr float k_tip_most = -1.6f;
// A swept leg strikes the hero only while it is still nearly opaque and within 1.6 of its base
// point.
constexpr float k_strike_alpha = 0.9f;
constexpr float k_strike_reach = 1.6f;
// A swept leg is removed once its world z drops below 10.
constexpr float k_off_arena_z = 10.0f;

// A standing leg may puff on a boss tick when (slot + phase) mod 12 equals boss_tick mod 12, and
// only on half of those draws.
constexpr std::uint32_t k_puff_period = 12;
constexpr std::int32_t k_puff = 229;
constexpr float k_puff_rise = 1.0f;
constexpr std::int32_t k_crumble = 70;
constexpr float k_crumble_scale = 0.7f;
constexpr std::int32_t k_sound_crumble = 159;
constexpr std::int32_t k_sound_swept = 160;
constexpr std::int32_t k_sweep_share = 5;
constexpr std::int32_t k_scripted_sweep_share = 10;
constexpr float k_crush_margin = 1.2f;

D3DXVECTOR3 base_point(const Boss4Leg& leg)
{
    return matrix_position(leg.base);
}

bool near_on_every_axis(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::fabs(a.x - b.x) < k_same_place && std::fabs(a.y - b.y) < k_same_place &&
           std::fabs(a.z - b.z) < k_same_place;
}

float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

// The base matrix is released from any effect following it, and the state is reset, so the slot
// starts clean when reused.
void remove_leg(Boss4Leg& leg)
{
    if (GoMesh* mesh = leg.mesh.get()) go_kill(*mesh);
    eft_release_matrix(&leg.base);
    leg.mesh = {};
    leg.state = BOSS4_LEG_STANDING;
}

// The mesh's cull sphere lies round the model's unscaled centre; its radius holds the scaled,
// spun or tipped leg.
float leg_cull_radius(const GoMesh& mesh, float largest_scale)
{
    // A mesh without a model gets radius 0.
    if (!mesh.model) return 0.0f;
    const ModelBounds bounds = model_bounds(*mesh.model);
    // For example, a largest scale of 5, a centre 2 from the origin and a radius of 3 give 6·2 +
    // 4·3 = 24.
    return (largest_scale + 1.0f) * D3DXVec3Length(&bounds.centre) + (largest_scale - 1.0f) * bounds.radius;
}

void shape_leg(Boss4Leg& leg, GoMesh& mesh, float size, std::uint8_t fixed)
{
    D3DXVECTOR3 scale;
    scale.x = (static_cast<float>(math_rand_mod(k_scale_spread)) / 20.0f + k_scale_base) * size;
    scale.y = (static_cast<float>(math_rand_mod(k_scale_spread)) / 20.0f + k_scale_base) * size;
    scale.z = (static_cast<float>(math_rand_mod(k_scale_spread)) / 20.0f + k_scale_base) * size;
    std::int32_t s[4];
    for (std::int32_t& value : s)
        value = math_rand_mod(k_tilt_spread);
    const std::int32_t yaw = math_rand_mod(k_yaw_spread);
    D3DXMatrixRotationYawPitchRoll(&leg.spin, static_cast<float>(yaw) / 100.0f,
                                   static_cast<float>(s[2] - s[3]) / 100.0f,
                                   static_cast<float>(s[0] - s[1]) / 100.0f);
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, scale.x, scale.y, scale.z);
    // Load's placement comes after the scaling, so base is the scaled leg at its point. The spin
    // is applied first, in the leg's own space.
    leg.base = scaling * mesh.world;
    mesh.world = leg.spin * leg.base;
    mesh.UpdateWorldMatrix();
    mesh.cull_radius = leg_cull_radius(mesh, std::max({scale.x, scale.y, scale.z}));
    mesh.SetHitShape(k_leg_hit_offset, k_cylinder, k_leg_hit_radius, k_leg_hit_half);
    StatusBlock& status = mesh.status;
    status.max_hp = status.hp = k_leg_hp;
    status.atk = status.def = 1.0f;
    std::copy(std::begin(k_leg_resist), std::end(k_leg_resist), status.resist);
    status.no_minimum = 1;
    mesh.alpha = k_fade_in;
    mesh.alpha_target = 1.0f;
    mesh.alpha_rate = k_fade_rate;
    // A random phase spreads the puffs of standing legs over the 12-tick cycle.
    leg.phase = static_cast<std::uint8_t>(math_rand_mod(k_phases));
    leg.tilt = 0.0f;
    leg.state = BOSS4_LEG_STANDING;
    leg.fixed = fixed;
}

void slide(GoBoss4& boss, Boss4Leg& leg, GoMesh& mesh)
{
    const float step = g_frame_step;
    // The slide moves base's translation itself, so the tilt and spin stay about the moving point.
    leg.base._43 -= k_slide * step;
    leg.base._42 += k_lift * step;
    leg.tilt = std::max(k_tip_most, leg.tilt - k_tip * step);
    D3DXMATRIX tilt;
    D3DXMatrixRotationYawPitchRoll(&tilt, 0.0f, leg.tilt, 0.0f);
    mesh.world = tilt * leg.spin * leg.base;
    mesh.position = base_point(leg);
    mesh.UpdateWorldMatrix();
    if (mesh.alpha >= k_strike_alpha && g_player && boss.control.mode == 0 &&
        distance(matrix_position(g_player->world), base_point(leg)) < k_strike_reach)
        boss_strike_player(boss, {});
}

void start_breaking(GoBoss4& boss, Boss4Leg& leg, GoMesh& mesh)
{
    // The fade-out target is renewed on every call, but only the first call, from standing, starts
    // the crumble and the sound.
    mesh.alpha_target = 0.0f;
    mesh.alpha_rate = k_fade_rate;
    if (leg.state != BOSS4_LEG_STANDING) return;
    leg.state = BOSS4_LEG_BREAKING;
    // base takes the current world, spin included, so the crumble effect following base sits on
    // the leg as drawn.
    leg.base = mesh.world;
    if (eft_particle_pool_has_room()) boss4_effect_on(boss, k_crumble, leg.base, 1.0f, k_crumble_scale);
    boss4_sound_at(k_sound_crumble, base_point(leg));
}

void update_leg(GoBoss4& boss, Boss4Leg& leg, GoMesh& mesh, std::size_t slot)
{
    if (leg.state == BOSS4_LEG_SWEPT) {
        slide(boss, leg, mesh);
        if (mesh.world._43 < k_off_arena_z) {
            remove_leg(leg);
            return;
        }
    } else if (leg.state == BOSS4_LEG_STANDING && boss.tick_now &&
               (slot + leg.phase) % k_puff_period == boss.boss_tick % k_puff_period) {
        if (math_rand_mod(20) < 10 && eft_particle_pool_has_room()) {
            const D3DXVECTOR3 at = base_point(leg);
            boss4_effect(boss, k_puff, D3DXVECTOR3(at.x, at.y + k_puff_rise, at.z), 3.0f);
        }
    }
    // Any leg, swept or standing, starts breaking once its HP drops below 1. It is removed when
    // its fade reaches zero.
    if (mesh.status.hp < 1.0f) start_breaking(boss, leg, mesh);
    if (mesh.alpha == 0.0f) remove_leg(leg);
}

} // namespace

// The point must lie inside one of the four rectangles. For example, (20, 25) is inside only the
// last one.
bool GoBoss4::IsOnArenaFloor(float x, float z)
{
    return std::any_of(std::begin(k_floor), std::end(k_floor),
                       [&](const FloorRect& r) { return x > r.x0 && x < r.x1 && z > r.z0 && z < r.z1; });
}

std::int32_t GoBoss4::SpawnMapObject(std::int32_t delay, float x, float y, float z, float size,
                                     std::uint8_t fixed)
{
    // The regrow record is written before any check, so a refused leg still regrows. The records
    // form a ring of 64 where the oldest is overwritten; for example, tick 100 and delay 30 give
    // due 130.
    if (delay > 0) {
        regrow[regrow_next] = {x, y, z, size, boss_tick + static_cast<std::uint32_t>(delay)};
        regrow_next = (regrow_next + 1) % BOSS4_REGROW_SLOTS;
    }
    if (!IsOnArenaFloor(x, z)) return 0;
    const D3DXVECTOR3 at(x, y, z);
    Boss4Leg* free_slot = nullptr;
    // The first empty slot is kept, but the loop still checks every held leg for one within 0.5 on
    // every axis.
    for (Boss4Leg& leg : legs) {
        if (!leg.mesh.get()) {
            if (!free_slot) free_slot = &leg;
            continue;
        }
        if (near_on_every_axis(base_point(leg), at)) return 0;
    }
    if (!free_slot) return 0;
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    if (!mesh) return 0;
    load_or_free(*mesh, [&] {
        mesh->Load(BOSS4_LEG_MODEL, at, D3DXVECTOR3(), D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0, 0, 0, k_leg_name,
                   nullptr, nullptr);
    });
    boss_mesh_still_material(*mesh);
    free_slot->mesh = ObjHandle<GoMesh>(mesh);
    shape_leg(*free_slot, *mesh, size, fixed);
    return 1;
}

void GoBoss4::UpdateLegs()
{
    for (Boss4Regrow& record : regrow) {
        // A record fires only on the exact tick it is due. It is cleared first, and the respawn
        // passes delay 0, so no new record is written.
        if (record.due == 0 || record.due != boss_tick) continue;
        record.due = 0;
        SpawnMapObject(0, record.x, record.y, record.z, record.size, 0);
    }
    // The slot index is passed in so that it can offset the puff cycle.
    for (std::size_t i = 0; i < BOSS4_LEG_SLOTS; ++i)
        if (GoMesh* mesh = legs[i].mesh.get()) update_leg(*this, legs[i], *mesh, i);
}

void GoBoss4::SweepLegs()
{
    for (Boss4Leg& leg : legs) {
        if (!leg.mesh.get() || leg.state != BOSS4_LEG_STANDING) continue;
        // The second draw is made only when the first fails. In think mode this gives 5%;
        // otherwise it gives 5% + 95%·10% = 14.5%.
        const bool swept = math_rand_mod(100) < k_sweep_share ||
                           (math_rand_mod(100) < k_scripted_sweep_share && control.mode != 0);
        if (!swept) continue;
        boss4_sound_at(k_sound_swept, base_point(leg));
        leg.state = BOSS4_LEG_SWEPT;
    }
}

void GoBoss4::BreakLegsNear(const D3DXVECTOR3& at, float radius)
{
    if (control.mode != 0) return;
    for (Boss4Leg& leg : legs) {
        GoMesh* mesh = leg.mesh.get();
        if (!mesh || leg.state != BOSS4_LEG_STANDING || leg.fixed) continue;
        // HP is set to 0 here, and the next UpdateLegs starts the break and its fade.
        if (distance(base_point(leg), at) < radius + k_crush_margin) mesh->status.hp = 0.0f;
    }
}

std::int32_t GoBoss4::CountLegs() const
{
    // Every held mesh is counted, including swept and breaking legs.
    return static_cast<std::int32_t>(
        std::count_if(std::begin(legs), std::end(legs), [](const Boss4Leg& leg) { return leg.mesh.get(); }));
}

void GoBoss4::KillLegs()
{
    // This kills every held mesh and clears its handle, but leaves the state and base of each leg
    // as they are.
    for (Boss4Leg& leg : legs)
        if (GoMesh* mesh = leg.mesh.get()) {
            go_kill(*mesh);
            leg.mesh = {};
        }
}
