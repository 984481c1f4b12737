/*
 * Runs a sword trail: a swept ribbon that follows an actor's blade along one segment of a shared
 * trail curve and also acts as that blade's attack. actor_spawn_sword_trail turns an animation
 * request's value into a curve and segment, takes a pool slot and calls Attach, which holds the
 * owner through its ref_count and chains three hit spheres. Each Update advances the frame time
 * and ends the trail when the owner is gone, the segment is done or its fade runs out. It then
 * places the spheres along the turned blade and, on whole ticks, attacks, cuts walls and sprays
 * bursts. Drawing is deferred: queued render items call Draw back with the trail.
 */
#include "gfx/go_locus_sword.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_gameover.h"
#include "game/g_hit.h"
#include "game/g_image_table.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "gfx/ani_ops.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer_queue.h"

#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_value_base = 256;
constexpr std::int32_t k_own_curve_value_base = 300;
constexpr std::int32_t k_own_curve = 1;
constexpr int k_image_locus0 = 16;
constexpr int k_image_locus1 = 17;
constexpr int k_image_locus_sp0 = 22;
constexpr int k_image_hmlzr1 = 23;
constexpr int k_image_burst = IMAGE_TABLE_EFFECT_FIRST + 5;
constexpr std::int32_t k_special_values[] = {269, 270}; // the hero's special swings
constexpr std::uint32_t k_element_none = ATTACK_ELEMENT_NONE;

// Where the spheres lie along the blade, in attack radii short of the tip.
constexpr float k_near_radii = 2.5f;
constexpr float k_tip_radii = 0.2f;
constexpr float k_spark_near_radii = -2.05f;
constexpr float k_spark_tip_radii = 0.0f;

constexpr float k_spark_width = 0.11f;
constexpr float k_spark_cone = 0.2617994f;
constexpr float k_spark_speed_min = 0.04f;
constexpr float k_spark_speed_max = 0.155f;
constexpr float k_push_heading = 2.2619467f;
constexpr float k_push = 0.09f;

constexpr std::uint32_t k_strength_powerup = 0x1;
constexpr std::int32_t k_arena_burst_level = 1; // GF_ARENA_SETUP above this: cast 80 bursts
constexpr float k_burst_reaction_end = 500.0f;
constexpr float k_burst_pull = 0.22f; // of the blade, back from the tip
constexpr int k_burst_particles = 4;
constexpr MaterialFlags k_burst_material = 0x46C1;
constexpr D3DCOLOR k_burst_colour = 0xFFFFFFFF;
constexpr int k_row_in_water = 9;

constexpr float k_camera_pull = 0.25f;
constexpr std::int32_t k_second_set_loaded = 1;
constexpr float k_second_set_fade = 0.72f;

D3DXVECTOR3 vec(const D3DVECTOR& v)
{
    return {v.x, v.y, v.z};
}

const TrailCurve& curve_of(const GoLocusSword& trail)
{
    return g_sword_trail_curves[trail.curve];
}

// The frame of the curve that the frame time lies in, or -1 for a curve without frames.
int frame_index(const TrailCurve& curve, float frame_time)
{
    if (curve.frames.empty()) return -1;
    const int last = static_cast<int>(curve.frames.size()) - 1;
    // A frame time of zero, below zero or NaN stays on the first frame, and from the last frame on
    // it stays on the last. On a five-frame curve, 2.7 gives frame 2 and 4.7 gives frame 4.
    if (!(frame_time > 0.0f)) return 0;
    return frame_time >= static_cast<float>(last) ? last : static_cast<int>(frame_time);
}

// A curve without frames (index -1) has speed 0, so its frame time never moves.
float frame_speed(const TrailCurve& curve, int index)
{
    return index < 0 ? 0.0f : curve.frames[static_cast<std::size_t>(index)].speed;
}

// The frame time runs at the current frame's speed; past the next frame the rest of the step
// runs at that frame's speed. The hold stands the frame time, counting down on whole ticks.
void advance(GoLocusSword& trail)
{
    const TrailCurve& curve = curve_of(trail);
    const int index = frame_index(curve, trail.frame_time);
    const float s = frame_speed(curve, index) * g_frame_step;
    if (trail.hold != 0) {
        if (g_whole_tick) --trail.hold;
        return;
    }
    trail.frame_time += s;
    const int next = index + 1;
    const auto n = static_cast<float>(next);
    // Nothing is rescaled on a frameless curve, past the last frame, when the step does not cross
    // the next frame, or at a zero or negative step, which would otherwise divide by s.
    if (index < 0 || next >= static_cast<int>(curve.frames.size()) || trail.frame_time <= n || s <= 0.0f)
        return;
    // The overshoot past frame n is rescaled from the old speed to the next frame's. At step 1 and
    // speed 1, 2.5 becomes 3.5; if frame 3 runs at 0.5, the 0.5 past 3 shrinks to 0.25, giving
    // 3.25. Only one boundary is handled per step.
    trail.frame_time = n + frame_speed(curve, next) * g_frame_step * (trail.frame_time - n) / s;
}

bool ended(GoLocusSword& trail)
{
    // Only a non-zero fade rate, which Update sets once the owner's hp drops below 1, fades the
    // trail: fade counts down from 1 by that rate per step and the trail ends at zero. This call
    // changes fade, so it must run once a step.
    if (trail.frame_time >= trail.end_frame) return true;
    if (trail.fade_rate == 0.0f) return false;
    trail.fade -= trail.fade_rate * g_frame_step;
    return trail.fade <= 0.0f;
}

D3DXMATRIX blade_turn(const GoLocusSword& trail, const GoActor& owner)
{
    D3DXMATRIX turn;
    // The owner's facing, a quarter turn and the camera heading make one Y rotation applied after
    // the trail's own scaling matrix. Update uses the result both for the world matrix and to turn
    // the sampled blade point into b.
    D3DXMatrixRotationY(&turn, -owner.facing - k_pi / 2.0f - g_camera_heading);
    return trail.rotation * turn;
}

// The three spheres along the blade vector b from the owner's feet: 2.5 radii short of the tip,
// 0.2 short of it, and halfway between. A blade of no length leaves them where they were.
void place_spheres(GoLocusSword& trail, const GoActor& owner, const D3DXVECTOR3& b)
{
    const float length_sq = D3DXVec3LengthSq(&b);
    if (!(length_sq > 0.0f)) return;
    // k is the attack radius over the blade's length, so b * (1 - r * k) lies r radii short of the
    // tip. With a blade 10 long and radius 1, the near sphere sits 7.5 along it and the tip sphere
    // 9.8.
    const float k = trail.attack.shape.radius * math_rcp_sqrt(length_sq);
    D3DXVECTOR3 origin = actor_position(owner);
    origin.y -= owner.foot_offset;
    // In spark mode the near sphere lies 2.05 radii beyond the tip, and the tip sphere lies on the
    // tip itself.
    const float near_radii = trail.spark_mode ? k_spark_near_radii : k_near_radii;
    const float tip_radii = trail.spark_mode ? k_spark_tip_radii : k_tip_radii;
    const D3DXVECTOR3 near_centre = origin + b * (1.0f - near_radii * k);
    const D3DXVECTOR3 tip = origin + b * (1.0f - tip_radii * k);
    // The attack's own shape takes the near point and heads the chain Attach built, with
    // hit_shapes[1] last; Update reads the tip back from it.
    trail.attack.shape.centre = near_centre;
    trail.hit_shapes[0].centre = (near_centre + tip) * 0.5f;
    trail.hit_shapes[1].centre = tip;
}

float heading_gap(float a, float b)
{
    return std::fabs(math_angle_diff(a, b));
}

// The tip cutting into a wall throws sparks off it; the first cut facing the wall pushes the
// owner back out once.
void cut_walls(GoLocusSword& trail, GoActor& owner, const D3DXVECTOR3& tip)
{
    const D3DXVECTOR3 from = actor_position(owner);
    HitSegment hit;
    // The segment runs from the owner's position to the tip; only a hit reported by
    // hit_segment_meshes_a goes on.
    hit_segment_init_simple(from, tip, hit);
    if (!hit_segment_meshes_a(hit)) return;
    const Vec3& n3 = hit.triangle.normal;
    const D3DXVECTOR3 normal(n3.x, n3.y, n3.z);
    D3DXVECTOR3 direction = tip - from;
    D3DXVec3Normalize(&direction, &direction);
    const float dot = D3DXVec3Dot(&direction, &normal);
    // A blade moving along or away from the surface (dot not below zero) throws nothing. Otherwise
    // the sparks fly along the direction mirrored in the hit normal.
    if (!(dot < 0.0f)) return;
    const D3DXVECTOR3 reflected = direction - normal * (2.0f * dot);
    goxx_spawn_streak_sparks_at(hit.hit_point, k_spark_width, reflected, k_spark_cone, k_spark_speed_min,
                                k_spark_speed_max);
    // The push happens once per trail, and only when the normal's heading is more than
    // k_push_heading radians from the owner's facing. It moves the owner 0.09 along the normal's
    // horizontal part by writing the world translation directly.
    if (trail.impact_done || heading_gap(math_atan2f(normal.z, normal.x), owner.facing) <= k_push_heading)
        return;
    owner.world._41 += k_push * normal.x;
    owner.world._43 += k_push * normal.z;
    trail.impact_done = 1;
}

bool cast80_burst(const GoActor& owner)
{
    // Owners of the own-trail cast burst only once the arena-setup play flag is above 1.
    return owner.cast == ACTOR_CAST_OWN_TRAIL && play_flag(GF_ARENA_SETUP) > k_arena_burst_level;
}

bool bursts(const GoActor& owner)
{
    // The player bursts while the strength power-up bit is set in the play state.
    const bool strong_player = &owner == g_player && (g_play_state.powerup_bits & k_strength_powerup);
    return strong_player || cast80_burst(owner);
}

SpriteParticleParams burst_particle(const GoLocusSword& trail, const GoActor& owner, const D3DXVECTOR3& p1,
                                    int k)
{
    // Own-curve bursts use the other texture and peak at half the size.
    const bool own_curve = cast80_burst(owner);
    const D3DXVECTOR3 burst = vec(trail.burst_point);
    const D3DXVECTOR3 start = vec(trail.origin);
    // Particle k of 4 lies k/4 of the way from the previous burst point to p1. Its distance from
    // the trail's origin is then stretched by 1 + 0.2 sin(k pi/4) plus a small random term. For k
    // = 2 it sits halfway, stretched by about 1.2.
    const float share = static_cast<float>(k) / k_burst_particles;
    const D3DXVECTOR3 along = burst + (p1 - burst) * share;
    const float spread = 1.0f + 0.2f * std::sin(static_cast<float>(k) * k_pi / 4.0f) + math_rand_float(0.1f);
    const D3DXVECTOR3 centre = start + (along - start) * spread;
    const float size = math_rand_float(0.25f) + 0.05f;
    // A heading of k pi/3 and a random radius up to 0.18 give an offset in the horizontal plane;
    // the same heading gives the velocity a slight outward drift.
    const int heading = math_heading_index(static_cast<float>(k) * k_pi / 3.0f);
    const float c = math_table_cos(heading);
    const float s = math_table_sin(heading);
    const float r = math_rand_range(0.0f, 0.18f);

    SpriteParticleParams params{};
    params.texture = g_texture_handles[own_curve ? k_image_hmlzr1 : k_image_burst];
    params.material = k_burst_material;
    params.row = owner.submerged ? k_row_in_water : RQ_ROW_MESHES;
    params.colour = k_burst_colour;
    // The start delay grows by 2 for each particle, so the four appear in turn.
    params.start_delay = 2 * k;
    params.position = centre + D3DXVECTOR3(c, 0.0f, s) * r;
    params.velocity = {0.005f * c, 0.02f, 0.005f * s};
    params.camera_offset = -0.25f * size;
    // The lifetime is 20, 21 or 22.
    params.lifetime = static_cast<float>(20 + (math_rand_u32() / 2) % 3);
    params.phase1_end = 5.0f;
    params.phase2_end = 14.0f;
    const float alpha_keys[4] = {0.5f, 1.0f, 0.5f, 0.0f};
    const float scale_keys[4] = {0.5f * size, (own_curve ? 2.5f : 5.0f) * size, 0.75f * size, 0.5f * size};
    for (int i = 0; i < 4; ++i) {
        params.alpha_keys[i] = alpha_keys[i];
        params.scale_keys[i] = scale_keys[i];
    }
    return params;
}

void spray_burst(GoLocusSword& trail, const GoActor& owner, const D3DXVECTOR3& tip, const D3DXVECTOR3& b)
{
    // Every burst tick overwrites the reaction copied from the request with the burst reaction and
    // its 0 to 500 values.
    trail.reaction_id = LOCUS_SWORD_BURST_REACTION;
    trail.reaction_values[0] = 0.0f;
    trail.reaction_values[1] = k_burst_reaction_end;
    // p1 lies 22% of the blade back from the tip.
    const D3DXVECTOR3 p1 = tip - b * k_burst_pull;
    const TrailCurve& curve = curve_of(trail);
    const float speed = frame_speed(curve, frame_index(curve, trail.frame_time));
    // Particles are made only while the frame time lies between 0 and 500 times the current
    // frame's speed. A full pool stops the spray early, but the burst point still moves to p1, so
    // the next tick's spray starts where this one ended.
    if (trail.frame_time >= 0.0f && trail.frame_time <= k_burst_reaction_end * speed) {
        for (int k = 0; k < k_burst_particles; ++k) {
            GoXx* particle = obj_create<GoXx>(g_pool_xx);
            if (!particle) break;
            goxx_init_sprite_particle(burst_particle(trail, owner, p1, k), *particle);
        }
    }
    trail.burst_point = p1;
}

bool second_set_loaded()
{
    // When water_mode is 1, a mask item is added and the drawn trail is dimmed.
    return g_play_state.water_mode == k_second_set_loaded;
}

void queue_trail(GoLocusSword& trail, const GoActor& owner)
{
    // The depth key comes from a point 0.25 back along the view direction from the owner, not from
    // the blade.
    const D3DXVECTOR3 at = actor_position(owner) - goxx_view_forward() * k_camera_pull;
    const D3DXVECTOR3 to_eye = at - g_camera_state.eye;
    const std::int32_t depth = rq_depth_key(D3DXVec3LengthSq(&to_eye));
    const auto add = [&](int row, std::int32_t key1) {
        // Each item calls Draw with the trail. A full queue drops the item, so the trail is simply
        // not drawn that frame.
        auto* item = reinterpret_cast<RqCallbackItem*>(rq_alloc(row, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK));
        if (!item) return;
        item->header.key0 = rq_next_serial();
        item->header.key1 = key1;
        item->callback = GoLocusSword::Draw;
        item->user = &trail;
    };
    add(LOCUS_SWORD_ROW, depth);
    // The mask row's item sorts last because its key1 is INT_MAX.
    if (second_set_loaded()) add(LOCUS_SWORD_MASK_ROW, INT_MAX);
}

void end_trail(GoLocusSword& trail)
{
    go_kill(trail);
    // Clearing HIT_ACTIVE after the kill keeps the attack shape from hitting while the dead trail
    // waits to be swept.
    trail.attack.shape.class_bits &= ~HIT_ACTIVE;
}

} // namespace

bool locus_sword_segment_valid(std::int32_t curve_index, std::int32_t segment)
{
    // A negative curve or segment is refused, as is a curve at or past SWORD_TRAIL_CURVES or a
    // segment past that curve's list.
    if (curve_index < 0 || curve_index >= SWORD_TRAIL_CURVES || segment < 0) return false;
    return static_cast<std::size_t>(segment) < g_sword_trail_curves[curve_index].segments.size();
}

bool GoLocusSword::Attach(GoActor& actor, int image_entry, std::uint32_t attack_id, float attack_bonus,
                          float attack_factor, std::int32_t from, std::int32_t to, std::int32_t strength,
                          std::int32_t lifetime, std::int32_t colour, std::int32_t curve_index,
                          std::int32_t segment)
{
    // An invalid curve or segment is refused before any state is touched, so false leaves the
    // trail as it was.
    if (!locus_sword_segment_valid(curve_index, segment)) return false;
    const TrailCurve& trail_curve = g_sword_trail_curves[curve_index];
    const TrailSegment& part = trail_curve.segments[static_cast<std::size_t>(segment)];
    curve = curve_index;
    frame_time = static_cast<float>(part.first_frame);
    // A segment with frames 3 to 10 runs its frame time from 3 until it reaches 9.
    end_frame = static_cast<float>(part.end_frame) - 1.0f;
    scale = part.scale;
    fade = 1.0f;
    texture = g_texture_handles[image_entry];
    D3DXMatrixScaling(&rotation, trail_curve.header.scale, trail_curve.header.scale,
                      trail_curve.header.scale);
    // The owner's ref_count goes up here and down in the destructor, holding the owner for as long
    // as the trail refers to it.
    ++actor.ref_count;
    owner = ObjHandle<GoActor>(&actor);
    status = actor.status;
    const D3DXVECTOR3 position = actor_position(actor);
    D3DXMatrixIdentity(&world);
    matrix_set_position(world, position);
    origin = position;
    burst_point = position;
    side = (actor.hit_shape.class_bits & HIT_ENEMY) ? COMBAT_SIDE_ENEMY : COMBAT_SIDE_PLAYER;
    // A zero lifetime takes the default, and a zero strength then takes the lifetime, so when both
    // are zero both get the default.
    if (lifetime == 0) lifetime = LOCUS_SWORD_DEFAULT_LIFETIME;
    if (strength == 0) strength = lifetime;
    // A negative colour, which non-heroes pass, gives no element.
    const auto element = colour < 0 ? k_element_none : static_cast<std::uint32_t>(colour);
    combat_init_attack(*this, strength, static_cast<std::int32_t>(side), lifetime, attack_bonus,
                       attack_factor, LOCUS_SWORD_RADIUS, attack_id, 0, 0,
                       static_cast<std::uint8_t>(element));
    // Both extra spheres start as copies of the attack shape and are chained after it, so one
    // attack tests all three; place_spheres moves them each tick.
    hit_shapes[0] = attack.shape;
    hit_shapes[1] = attack.shape;
    attack.shape.next = &hit_shapes[0];
    hit_shapes[0].next = &hit_shapes[1];
    hit_shapes[1].next = nullptr;
    attack_from = from;
    attack_to = to;
    spark_mode = 0;
    return true;
}

void GoLocusSword::Update()
{
    // A frozen world neither advances, ends nor draws the trail.
    if (g_world_frozen) return;
    GoActor* actor = owner.get();
    advance(*this);
    // A trail whose owner is gone has nothing left to follow.
    if (!actor || ended(*this)) {
        end_trail(*this);
        return;
    }
    // A dying owner makes the trail fade out instead of ending at once.
    if (actor->status.hp < 1.0f) fade_rate = LOCUS_SWORD_DYING_FADE;

    Vec3 sampled{};
    renderer_trail_sample(sampled, curve_of(*this), frame_time, scale);
    blade_point = {sampled.x, sampled.y, sampled.z};
    const D3DXMATRIX turn = blade_turn(*this, *actor);
    // World, which Draw uses, puts the turned trail into the owner's billboard matrix. b is the
    // same sampled point turned without translation, measured from the owner's feet.
    world = turn * actor->billboard_matrix;
    D3DXVECTOR3 b;
    const D3DXVECTOR3 point = vec(blade_point);
    D3DXVec3TransformNormal(&b, &point, &turn);
    place_spheres(*this, *actor, b);
    const D3DXVECTOR3 tip = vec(hit_shapes[1].centre);

    // Attacks, wall cuts and bursts run once per whole tick, not on partial steps.
    if (g_whole_tick) {
        combat_apply_attack(nullptr, static_cast<std::int32_t>(side), *this, 0.0f);
        const auto frame = static_cast<std::int32_t>(frame_time);
        // Walls are cut only on whole frames from attack_from up to, but not including, attack_to.
        if (frame >= attack_from && frame < attack_to) cut_walls(*this, *actor, tip);
        if (bursts(*actor)) spray_burst(*this, *actor, tip, b);
    }
    // A hidden owner hides the trail, but the trail goes on attacking.
    if (g_draw_frame && !actor->hidden) queue_trail(*this, *actor);
}

void GoLocusSword::Draw(RenderQueueItem*, void* user)
{
    GoLocusSword& trail = *static_cast<GoLocusSword*>(user);
    renderer_set_world_constants(trail.world);
    // The fade is cut to 72% when the second set is loaded.
    const float fade = second_set_loaded() ? trail.fade * k_second_set_fade : trail.fade;
    renderer_trail_draw(trail.frame_time, trail.texture, fade, trail.scale,
                        g_sword_trail_curves[trail.curve]);
}

GoLocusSword::~GoLocusSword()
{
    // Gives back the ref_count that Attach took, if the handle still resolves to the owner.
    if (GoActor* actor = owner.get()) --actor->ref_count;
}

GoLocusSword* actor_spawn_sword_trail(const AniSwordTrailRequest& request, GoActor& owner)
{
    // By default the value counts segments of curve 0 from 256, so value 260 is segment 4.
    // Own-trail owners count segments of curve 1 from 300. The hero's swings 269 and 270 take the
    // special image.
    std::int32_t curve = 0;
    std::int32_t segment = request.value - k_value_base;
    int image = k_image_locus0;
    if (owner.cast == ACTOR_CAST_HERO &&
        (request.value == k_special_values[0] || request.value == k_special_values[1]))
        image = k_image_locus_sp0;
    if (owner.cast == ACTOR_CAST_OWN_TRAIL) {
        curve = k_own_curve;
        segment = request.value - k_own_curve_value_base;
        image = k_image_locus1;
    }
    // The check comes before a pool slot is taken, so an invalid value uses no slot and Attach
    // cannot refuse.
    if (!locus_sword_segment_valid(curve, segment)) return nullptr;
    GoLocusSword* trail = obj_create<GoLocusSword>(g_pool_locus_sword);
    if (!trail) return nullptr;
    // Only the hero's trail gets an element, taken from its current attack action.
    const std::int32_t colour = owner.cast == ACTOR_CAST_HERO ? player_attack_action_index() : -1;
    trail->Attach(owner, image, owner.attack_id, request.attack_values[0], request.attack_values[1],
                  request.attack_from, request.attack_to, request.strength, request.lifetime, colour, curve,
                  segment);
    // The request's reaction is copied after Attach; bursts later overwrite it.
    trail->reaction_id = request.reaction_id;
    trail->reaction_values[0] = request.reaction_values[0];
    trail->reaction_values[1] = request.reaction_values[1];
    return trail;
}
