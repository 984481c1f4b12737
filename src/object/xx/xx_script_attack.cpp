/*
 * Three scripted attack objects: a wave that travels along a heading near the floor, leaving
 * scorch decals and periodic damaging puffs; a ribbon attack that either sweeps the ground ahead
 * for a fixed number of ticks or hops between marked target points trailing held ribbon segments;
 * and an object that follows an actor and stirs ripples. Each init sets the subtype, resets the
 * per-type record in object.area and places the object. Each update runs its tick function on
 * whole ticks and kills the object when that returns false, and on draw frames moves or sets its
 * light. The ribbon attack owns a heap target array and reference-counted segments, which
 * goxx_release_script_attack_ribbons gives back.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "gfx/g_ripple.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr float k_pi = 3.14159265f;
const D3DXVECTOR3 k_up{0.0f, 1.0f, 0.0f};
const D3DXVECTOR3 k_no_turn{0.0f, 0.0f, 0.0f};
constexpr std::uint8_t k_no_colour = 0xFF;
constexpr float k_alive_hp = 1.0f;
constexpr std::uint16_t k_wake_tint = 256;

// Both ends and the middle of a light that flares up over its first phase and fades over its second.
LightParams flare_light(float red, float green, float blue, std::int32_t rise, std::int32_t fall)
{
    // Range and attenuation follow the same zero, one, zero shape as the colour.
    return {.colour = {{0.0f, 0.0f, 0.0f}, {red, green, blue}, {0.0f, 0.0f, 0.0f}},
            .range = {0.0f, 1.0f, 0.0f},
            .attenuation = {0.0f, 1.0f, 0.0f},
            .phase_ticks = {rise, fall},
            .slot = 0,
            .loop = 0};
}

// A light made with the object stays on it while both live; a light that ended is left alone.
void carry_light(const GoXx& object, const ObjHandle<GoXx>& light)
{
    // Only the position is copied, so the light keeps its own orientation.
    if (GoXx* held = light.get()) matrix_set_position(held->world, matrix_position(object.world));
}

bool acting(const GoActor* actor, std::int32_t action)
{
    // A null actor counts as not acting, so callers need no separate null test.
    return actor != nullptr && actor->script.current_action == action;
}

// ---- The wave ---------------------------------------------------------------------------------------
constexpr float k_wave_sink = 0.75f;
// The floor probe runs from 1.1 above the wave to 1.5 below it.
constexpr float k_wave_probe_up = 1.1f;
constexpr float k_wave_probe_length = 2.6f;
constexpr float k_wave_fall = -0.75f;
// The water probe runs from 11.1 above the wave to 0.5 below it.
constexpr float k_water_probe_up = 11.1f;
constexpr float k_water_probe_down = 0.5f;
constexpr float k_water_fall = -0.125f;
constexpr std::int32_t k_water_ticks = 2; // taken off more a tick over water
constexpr float k_under_water = 1.0f;     // this deep the puffs start in water mode
constexpr float k_ripple_lift = 0.3f;
constexpr D3DCOLOR k_scorch_colour = 0xA0403010;
constexpr float k_scorch_life = 180.0f;

// Surface height of water found over the wave, and whether it lies more than k_under_water above
// the wave.
struct WaveWater {
    float surface;
    bool deep;
};

void wave_scorch(const WaveAttack& wave, const D3DXVECTOR3& floor)
{
    // With the pool full no decal is made and the wave goes on unchanged.
    GoXx* decal = obj_create<GoXx>(g_pool_xx);
    if (decal == nullptr) return;
    DecalParams params{};
    params.kind = math_rand_u32() % 3;
    params.material = GROUND_DECAL_MATERIAL;
    params.colour = k_scorch_colour;
    // Lifted 0.25 off the floor, with a random kind of 0 to 2 and a random heading.
    params.point = floor + k_up * 0.25f;
    params.heading = math_rand_range(-k_pi, k_pi);
    params.size = 1.5f * wave.params.size;
    params.lifetime = k_scorch_life;
    goxx_init_ground_decal(params, *decal);
}

void wave_puff(GoXx& object, const WaveAttack& wave, const std::optional<WaveWater>& water)
{
    const WaveParams& p = wave.params;
    const D3DXVECTOR3 at = matrix_position(object.world);
    // Ripples go on the water surface, not at the wave's own height.
    if (water) {
        const D3DXVECTOR3 surface(at.x, water->surface + k_ripple_lift, at.z);
        ripple_spawn_ring(surface, 0.66667f * p.size);
        ripple_spawn_wake(surface, 1.75f * p.size, p.heading, k_wake_tint);
    }
    GoActor* source = p.source.get();
    // A null source also counts as the enemy side.
    const bool enemy_side = source != g_player;
    GoEffect* puff = eft_spawn(p.puff_effect_id, at, {0.0f, -k_pi / 2.0f - p.heading, 0.0f},
                               {p.size, p.size, p.size}, water && water->deep, enemy_side, &object.status,
                               object.attack.attack_bonus, object.attack.attack_factor, 0, 0, 1);
    if (puff == nullptr) return;
    puff->owner = ObjHandle<GoBase>(source);
    puff->value = static_cast<std::uint32_t>(p.puff_value);
}

// False when the wave has run out.
bool wave_tick(GoXx& object, WaveAttack& wave)
{
    // Decrementing first means a wave with ticks_left 1 ends on its first whole tick.
    if (--wave.ticks_left <= 0) return false;
    const D3DXVECTOR3 at = matrix_position(object.world);
    const D3DXVECTOR3 probe_top = at + k_up * k_wave_probe_up;
    const std::optional<SurfaceHit> floor =
        goxx_probe(probe_top, probe_top - k_up * k_wave_probe_length, Surfaces::solid);
    // Without a floor hit the wave keeps falling at the full rate.
    wave.vertical_speed = k_wave_fall;
    if (floor) {
        wave.floor_height = floor->point.y;
        // A floor above the wave lifts it there and stops the fall; below, the fall speed is the
        // gap, capped at 0.75. Example: a gap of 0.3 gives -0.3, a gap of 1.2 gives -0.75.
        if (floor->point.y > at.y) {
            object.world._42 = floor->point.y;
            wave.vertical_speed = 0.0f;
        } else {
            wave.vertical_speed = std::max(floor->point.y - at.y, k_wave_fall);
        }
    }
    std::optional<WaveWater> water;
    if (const auto hit =
            goxx_probe(at + k_up * k_water_probe_up, at - k_up * k_water_probe_down, Surfaces::water)) {
        water = WaveWater{hit->point.y, hit->point.y - at.y > k_under_water};
        // Over water each tick costs three ticks of life in all, and the fall slows to at most
        // 0.125.
        wave.ticks_left -= k_water_ticks;
        wave.vertical_speed = std::max(wave.vertical_speed, k_water_fall);
    }
    // Scorches come on ticks where the countdown is odd, before it is decremented.
    if ((wave.puff_countdown & 1) && floor) wave_scorch(wave, floor->point);
    // A countdown of 0 stops all puffs; otherwise a puff comes when it reaches 0, and the init
    // value 1 makes the first puff come at once.
    if (wave.puff_countdown == 0 || --wave.puff_countdown != 0) return true;
    wave.puff_countdown = static_cast<std::int32_t>(std::min<std::uint32_t>(
        wave.params.puff_period, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    wave_puff(object, wave, water);
    const D3DXVECTOR3 here = matrix_position(object.world);
    // Solid ground on the line from the last puff to here, at sink depth, ends the wave so it
    // cannot pass through a wall between puffs.
    if (goxx_probe(wave.last_puff + k_up * k_wave_sink, here + k_up * k_wave_sink, Surfaces::solid))
        return false;
    wave.last_puff = here;
    return true;
}

// ---- The ribbon attack ------------------------------------------------------------------------------
constexpr std::uint32_t k_most_ribbons = 20;
// Indexed by params.lane clamped to 0 to 4.
constexpr float k_lanes[] = {0.0f, 3.0f, -3.0f, 6.0f, -6.0f};
constexpr float k_lane_height = 0.1f;
constexpr std::int32_t k_warning_effect = 111;
constexpr std::int32_t k_hop_effect = 110;
constexpr float k_hop_scales[] = {0.8f, 0.9f, 1.0f};
constexpr float k_reach_sq = 0.7225f; // 0.85 units
// Each whole tick moves the strike 0.85 toward its target, the same distance as the reach, so it
// arrives once within that reach.
constexpr float k_step = 0.85f;
constexpr std::int32_t k_hold_at_target = 5;
constexpr float k_ground_reach = 6.0f;
constexpr float k_ground_bonus = -2.0f;
constexpr std::int32_t k_ground_ticks = 19;
constexpr std::int32_t k_ground_hold = 12;
constexpr float k_strike_reach = 12.0f;
constexpr std::int32_t k_released_life = 12;
constexpr std::int32_t k_spark_ticks = 3;
constexpr std::uint32_t k_spark_chance = 15000; // of 32768
constexpr std::uint32_t k_enemy_body = HIT_ENEMY | HIT_ACTIVE;
constexpr float k_enemy_margin = 0.4f;
constexpr float k_hit_reach_sq = 25.0f;
const D3DXVECTOR4 k_ribbon_light(0.0f, 0.35f, 0.85f, 0.0f);

float difficulty_pick(const float (&values)[3])
{
    // Difficulty flags outside 0 to 2 use the nearest end of the table.
    return values[std::clamp<std::int32_t>(play_flag(GF_DIFFICULTY), 0, 2)];
}

GoXx* make_segment(const RibbonSegmentParams& params)
{
    GoXx* segment = obj_create<GoXx>(g_pool_xx);
    // Returns null with the pool full; the sweep ignores that, the strike skips the slot.
    if (segment != nullptr) goxx_init_ribbon_segment(params, *segment);
    return segment;
}

RibbonSegmentParams strand(const D3DXVECTOR3& start, const D3DXVECTOR3& end)
{
    RibbonSegmentParams params{};
    params.start = start;
    params.end = end;
    // Common strand defaults: 30 ticks of life and the ribbon texture; callers set widths and
    // point counts.
    params.life = 30;
    params.texture = g_texture_handles[RIBBON_TEXTURE];
    return params;
}

void sweep_setup(GoXx& object, RibbonAttack& ribbons)
{
    const D3DXVECTOR3 at = matrix_position(object.world);
    // The sweep has no targets at all, so it ends only by its tick count.
    ribbons.target_count = 0;
    ribbons.water = goxx_ground_below(at);
    for (int i = 0; i < 2; ++i) {
        const D3DXVECTOR3 jitter(math_rand_range(-0.5f, 0.5f), math_rand_range(-0.2f, 0.2f),
                                 math_rand_range(-0.5f, 0.5f));
        const D3DXVECTOR3 ahead(ribbons.cos_heading * k_ground_reach, 0.0f,
                                ribbons.sin_heading * k_ground_reach);
        RibbonSegmentParams params = strand(at, at + ahead + jitter);
        params.start_width = 0.25f;
        params.end_width = 0.05f;
        params.point_count = 12;
        // One or two branches, chosen by the low random bit.
        params.branch_count = 1 + static_cast<std::int32_t>(math_rand_u32() & 1);
        params.width_scale = 0.75f;
        params.branch_point_count = 5;
        params.water = ribbons.water;
        make_segment(params);
    }
    // These strands are not held, so they fade on their own life.
    object.attack.attack_bonus = k_ground_bonus;
    object.attack.shape.hold = k_ground_hold;
    ribbons.ground_ticks = k_ground_ticks;
}

// The player's lane, marked where the strike will fall.
bool choose_lane(RibbonAttack& ribbons)
{
    // Without a player strike_setup drops every target.
    if (g_player == nullptr) return false;
    const std::size_t lane = static_cast<std::size_t>(std::clamp<std::int32_t>(ribbons.params.lane, 0, 4));
    const float x = k_lanes[lane] + math_rand_range(-0.5f, 0.5f);
    const float z = g_player->world._43 + math_rand_range(-0.25f, 0.25f);
    const RibbonTarget candidate{.object = ObjHandle<GoBase>(g_player),
                                 .point = {x, k_lane_height, z},
                                 .id = g_player->object_id,
                                 .use_counter = 0,
                                 .done = 0};
    eft_spawn(k_warning_effect, candidate.point, k_no_turn, {1.0f, 1.0f, 1.0f}, 0, 1, &g_player->status, 0.0f,
              0.0f, 3, 0, k_no_colour);
    // A single strike keeps one target; otherwise all target_count slots get the same candidate,
    // which first_use scatters later.
    if (ribbons.params.single && ribbons.target_count > 1) ribbons.target_count = 1;
    // Freed by goxx_release_script_attack_ribbons.
    ribbons.targets = new RibbonTarget[ribbons.target_count];
    std::fill_n(ribbons.targets, ribbons.target_count, candidate);
    return true;
}

void strike_setup(GoXx& object, RibbonAttack& ribbons)
{
    if (!choose_lane(ribbons)) ribbons.target_count = 0;
    const D3DXVECTOR3 at = matrix_position(object.world);
    for (ObjHandle<GoXx>& held : ribbons.segments) {
        // The top eight random bits pick a table direction for each held strand.
        const int step = static_cast<int>(math_rand_u32() >> 24);
        const D3DXVECTOR3 away(math_table_cos(step) * k_strike_reach, 1.0f,
                               math_table_sin(step) * k_strike_reach);
        RibbonSegmentParams params = strand(at, at + away);
        params.start_width = 0.75f;
        params.end_width = 0.15f;
        params.point_count = 25;
        params.width_scale = 1.0f;
        params.branch_point_count = 7;
        params.held = 1;
        GoXx* segment = make_segment(params);
        if (segment == nullptr) continue;
        // The extra reference keeps the segment alive while held; let_go_segments gives it back.
        ++segment->ref_count;
        held = ObjHandle<GoXx>(segment);
    }
}

void let_go_segments(RibbonAttack& ribbons)
{
    for (ObjHandle<GoXx>& held : ribbons.segments) {
        // Each segment gets 12 ticks to fade; handles are cleared, so a second call touches no
        // segment.
        if (GoXx* segment = held.get()) {
            RibbonSegment& strand_record = segment->area<RibbonSegment>();
            strand_record.held = 0;
            strand_record.life = k_released_life;
            --segment->ref_count;
        }
        held = {};
    }
}

// False once the sweep is over.
bool sweep_tick(GoXx& object, RibbonAttack& ribbons)
{
    // Enemies are hit on each of the 19 ground ticks; a count already at 0 ends the sweep at once.
    if (ribbons.ground_ticks != 0) {
        --ribbons.ground_ticks;
        goxx_ribbon_hit_enemy(object);
    }
    return ribbons.ground_ticks != 0;
}

// The targets that died or whose slot holds another object drop out; the ones on moving meshes
// ride along. With none left the strike ends where it stands.
void check_targets(RibbonAttack& ribbons)
{
    bool any_live = false;
    for (std::uint32_t i = 0; i < ribbons.target_count; ++i) {
        RibbonTarget& target = ribbons.targets[i];
        GoBase* held = target.object.get();
        // A slot refilled by another object shows a different id.
        if (held != nullptr && (held->object_id != target.id || held->status.hp < k_alive_hp)) {
            target.object = {};
            held = nullptr;
        }
        if (held != nullptr && held->class_code == GO_CLASS_MESH) {
            const auto& mesh = static_cast<const GoMesh&>(*held);
            if (mesh.moved) target.point += mesh.move_delta;
        }
        // use_counter set to 5 on arrival counts down here, so the strike lingers after its last
        // target.
        if (target.use_counter > 0) --target.use_counter;
        any_live = any_live || held != nullptr;
    }
    // With no live target the list is cut to the current index. Example: 5 targets, index 2, all
    // dead gives count 2, and the strike ends once target 1's counter reaches 0.
    if (!any_live) ribbons.target_count = std::min(ribbons.target_count, ribbons.target_index);
}

void first_use(RibbonAttack& ribbons)
{
    RibbonTarget& target = ribbons.targets[ribbons.target_index];
    if (target.done) return;
    target.done = 1;
    // The first target keeps its lane point; each later one moves to within 1.5 of the previous
    // point, between 0.5 below and 1.0 above it.
    if (ribbons.target_index == 0) return;
    const D3DXVECTOR3& previous = ribbons.targets[ribbons.target_index - 1].point;
    float x = 0.0f, z = 0.0f;
    rand_circle_vec(x, z, 1.5f);
    target.point = previous + D3DXVECTOR3(x, math_rand_range(-0.5f, 1.0f), z);
}

void lead_strands(const GoXx& object, RibbonAttack& ribbons)
{
    const D3DXVECTOR3 at = matrix_position(object.world);
    ribbons.water = goxx_ground_below(at);
    for (const ObjHandle<GoXx>& held : ribbons.segments) {
        if (GoXx* segment = held.get()) {
            const D3DXVECTOR3 jitter(math_rand_range(-0.25f, 0.25f), math_rand_range(-0.25f, 0.25f),
                                     math_rand_range(-0.25f, 0.25f));
            // Each held strand gains a trail point near the strike's current position.
            goxx_trail_push_point(segment->area<RibbonSegment>(), at + jitter, ribbons.water);
        }
    }
    if (ribbons.spark_countdown > 0) --ribbons.spark_countdown;
    // When the countdown is out, a random draw below k_spark_chance gives every strand one branch
    // and waits three ticks.
    if (ribbons.spark_countdown > 0 || (math_rand_u32() >> 17) >= k_spark_chance) return;
    ribbons.spark_countdown = k_spark_ticks;
    for (const ObjHandle<GoXx>& held : ribbons.segments)
        if (GoXx* segment = held.get()) segment->area<RibbonSegment>().branch_count = 1;
}

void hop_flash(const D3DXVECTOR3& at)
{
    const GoBase* boss = boss_live_of_class(GO_CLASS_BOSS1);
    if (boss == nullptr) return;
    // Difficulty 0, 1, 2 give scales of 1.2, 1.35 and 1.5.
    const float scale = 1.5f * difficulty_pick(k_hop_scales);
    eft_spawn(k_hop_effect, at, k_no_turn, {scale, scale, scale}, 0, 1, &boss->status, 10.0f, 1.5f, 2, 0,
              k_no_colour);
}

void advance_on_target(GoXx& object, RibbonAttack& ribbons)
{
    RibbonTarget& target = ribbons.targets[ribbons.target_index];
    const D3DXVECTOR3 at = matrix_position(object.world);
    const D3DXVECTOR3 to_point = target.point - at;
    if (D3DXVec3LengthSq(&to_point) > k_reach_sq) {
        D3DXVECTOR3 step;
        D3DXVec3Normalize(&step, &to_point);
        matrix_set_position(object.world, at + step * k_step);
        return;
    }
    // Only targets with an object flash, and only while a boss of that class lives.
    if (target.object) hop_flash(at);
    target.use_counter = k_hold_at_target;
    D3DXVECTOR3 landing = target.point;
    const std::uint32_t next = ribbons.target_index + 1;
    // Consecutive targets on the same object land up to 1.0625 apart, so repeated hits do not
    // stack on one spot.
    if (next < ribbons.target_count && ribbons.targets[next].object.get() == target.object.get()) {
        float x = 0.0f, z = 0.0f;
        rand_circle_vec(x, z, 1.0625f);
        landing += D3DXVECTOR3(x, 0.0f, z);
    }
    matrix_set_position(object.world, landing);
    ribbons.target_index = next;
}

// False once every target is used up and the last one let go.
bool strike_tick(GoXx& object, RibbonAttack& ribbons)
{
    const std::uint32_t count = ribbons.target_count;
    // Ends once past the last target and its hold has run out, or at once with no targets.
    if (ribbons.target_index >= count && (count == 0 || ribbons.targets[count - 1].use_counter == 0)) {
        let_go_segments(ribbons);
        return false;
    }
    check_targets(ribbons);
    // check_targets may shrink the count below the index, so each step rechecks it.
    if (ribbons.target_index < ribbons.target_count) first_use(ribbons);
    lead_strands(object, ribbons);
    if (ribbons.target_index < ribbons.target_count) advance_on_target(object, ribbons);
    return true;
}

// ---- The attached object ----------------------------------------------------------------------------
constexpr std::uint32_t k_short_life = 37;
constexpr std::uint32_t k_long_life = 110;
constexpr float k_short_probe = 2.25f;
constexpr float k_long_probe = 10.0f;
constexpr std::uint32_t k_follow_from = 7;
constexpr std::uint32_t k_ripple_ticks = 7; // 8 ticks a round: 7 .. 0

void stir_water(const AttachedAttack& attached, const GoActor& actor)
{
    if (!actor.submerged) return;
    const D3DXVECTOR3 at = matrix_position(actor.world);
    const D3DXVECTOR3 top = at + k_up * attached.probe_height;
    const std::optional<SurfaceHit> surface = goxx_probe(top, at, Surfaces::water);
    // Only an actor more than 1 unit under the surface makes ripples.
    if (!surface || surface->point.y - at.y <= k_under_water) return;
    float x = 0.0f, z = 0.0f;
    rand_ring_vec(x, z, 0.0f, 0.6f);
    const D3DXVECTOR3 point(at.x + x, surface->point.y + k_ripple_lift, at.z + z);
    ripple_spawn_ring(point, 2.5f);
    ripple_spawn_wake(point, 3.25f, math_rand_range(-k_pi, k_pi), k_wake_tint);
}

// False once its time is over.
bool attached_tick(GoXx& object, AttachedAttack& attached)
{
    // The check comes before the increment, so a lifetime of 37 gives 38 ticks before the kill.
    if (attached.ticks > attached.lifetime) return false;
    ++attached.ticks;
    GoActor* actor = attached.params.actor.get();
    if (actor == nullptr) return true;
    // The object stays where init placed it for the first six ticks, then follows the actor.
    if (attached.ticks >= k_follow_from) matrix_set_position(object.world, matrix_position(actor->world));
    if (attached.ripple_countdown != 0) {
        --attached.ripple_countdown;
        return true;
    }
    // Resetting to 7 stirs the water once every eight ticks.
    attached.ripple_countdown = k_ripple_ticks;
    stir_water(attached, *actor);
    return true;
}

} // namespace

// ---- The wave ---------------------------------------------------------------------------------------
void goxx_init_script_attack_wave(GoXx& object, const WaveParams& params)
{
    goxx_set_subtype(object, GOXX_SCRIPT_ATTACK_WAVE);
    WaveAttack& wave = object.area<WaveAttack>();
    wave = WaveAttack{};
    wave.params = params;
    wave.cos_heading = std::cos(params.heading);
    wave.sin_heading = std::sin(params.heading);
    // Computed in 64 bits and clamped to int32. Example: 4 puffs every 10 ticks give 41 ticks.
    const std::uint64_t ticks = std::uint64_t{params.puff_count} * std::uint64_t{params.puff_period} + 1;
    wave.ticks_left = static_cast<std::int32_t>(
        std::min<std::uint64_t>(ticks, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
    wave.puff_countdown = 1;
    object.attack.attack_bonus = params.effect_time;
    GoActor* source = params.source.get();
    if (source != nullptr) object.status = source->status;
    // The wave starts half a puff period of travel ahead, sunk below the given position. Example:
    // period 10, speed 0.2 gives a lead of 1.0.
    const float lead = static_cast<float>(params.puff_period / 2) * params.speed;
    const D3DXVECTOR3 start =
        params.position + D3DXVECTOR3(wave.cos_heading * lead, -k_wave_sink, wave.sin_heading * lead);
    matrix_set_position(object.world, start);
    wave.last_puff = start;
    // Only a source casting with PLAYER_ACTION_CAST_2 gets a light, rising for 3 ticks and fading
    // over the rest of the wave.
    if (!acting(source, PLAYER_ACTION_CAST_2)) return;
    const LightParams light = flare_light(1.0f, 0.1f, 0.0f, 3, std::max(wave.ticks_left - 3, 0));
    wave.light = ObjHandle<GoXx>(goxx_spawn_point_light(start, light));
}

void goxx_update_script_attack_wave(GoXx& object)
{
    if (g_paused) return;
    WaveAttack& wave = object.area<WaveAttack>();
    if (g_whole_tick && !wave_tick(object, wave)) {
        go_kill(object);
        return;
    }
    // Movement runs every unpaused frame scaled by g_frame_step, while probing and puffs run only
    // on whole ticks.
    const float run = wave.params.speed * g_frame_step;
    object.world._41 += wave.cos_heading * run;
    object.world._42 += wave.vertical_speed * run;
    object.world._43 += wave.sin_heading * run;
    if (g_draw_frame) carry_light(object, wave.light);
}

// ---- The ribbon attack ------------------------------------------------------------------------------
bool goxx_init_script_attack_ribbons(GoXx& object, const RibbonAttackParams& params)
{
    goxx_set_subtype(object, GOXX_SCRIPT_ATTACK_RIBBONS);
    RibbonAttack& ribbons = object.area<RibbonAttack>();
    ribbons = RibbonAttack{};
    ribbons.params = params;
    matrix_set_position(object.world, params.position);
    // The ribbon count is clamped to 1 to 20 before setup reads it as the target count.
    ribbons.target_count =
        static_cast<std::uint32_t>(std::clamp<std::int32_t>(params.ribbon_count, 1, k_most_ribbons));
    ribbons.start_delay = params.start_delay;
    object.attack.attack_bonus = params.attack_bonus;
    object.attack.element = 0;
    object.attack.shape.attack_id = params.attack_id;
    if (GoBase* source = params.source.get()) object.status = source->status;
    ribbons.ground = params.ground & 1;
    ribbons.heading = params.heading;
    ribbons.cos_heading = std::cos(params.heading);
    ribbons.sin_heading = std::sin(params.heading);
    if (ribbons.ground)
        sweep_setup(object, ribbons);
    else
        strike_setup(object, ribbons);
    // Reports whether any target remains; the sweep always leaves none.
    return ribbons.target_count != 0;
}

void goxx_update_script_attack_ribbons(GoXx& object)
{
    RibbonAttack& ribbons = object.area<RibbonAttack>();
    if (g_whole_tick && !g_paused) {
        // The start delay counts whole ticks before the first sweep or strike tick.
        if (ribbons.start_delay != 0) {
            --ribbons.start_delay;
        } else if (!(ribbons.ground ? sweep_tick(object, ribbons) : strike_tick(object, ribbons))) {
            go_kill(object);
            return;
        }
    }
    // The light is set on every draw frame, paused or not.
    if (g_draw_frame) gfx_set_point_light(0, matrix_position(object.world), k_ribbon_light, 1.0f, 1.0f);
}

void goxx_release_script_attack_ribbons(GoXx& object)
{
    RibbonAttack& ribbons = object.area<RibbonAttack>();
    delete[] ribbons.targets;
    ribbons.targets = nullptr;
    let_go_segments(ribbons);
}

void goxx_ribbon_hit_enemy(GoXx& object)
{
    const RibbonAttack& ribbons = object.area<RibbonAttack>();
    const Vec3 origin = vec3_from_d3dx(matrix_position(object.world));
    // The ray runs from the object along its stored heading in the horizontal plane.
    const Vec3 ahead{ribbons.cos_heading, 0.0f, ribbons.sin_heading};
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto& actor = *static_cast<GoActor*>(g_pool_actor.active[i]);
        // Only living actors that are not dead-flagged and carry both the enemy and active hit
        // bits are tested.
        if ((actor.flags & GO_FLAG_DEAD) || (actor.hit_shape.class_bits & k_enemy_body) != k_enemy_body ||
            actor.status.hp < k_alive_hp)
            continue;
        const Vec3 centre = vec3_from_d3dx(actor.hit_shape.centre);
        Vec3 hit{};
        // The sphere is widened by 0.4 to make the hit easier.
        if (!math_ray_sphere(origin, ahead, &hit, centre, actor.hit_shape.radius + k_enemy_margin)) continue;
        const float distance_sq = goxx_distance_sq(vec3_to_d3dx(origin), vec3_to_d3dx(hit));
        // Hits farther than 5 units along the ray, or already counted by combat_hit_once_check,
        // are skipped.
        if (distance_sq >= k_hit_reach_sq || combat_hit_once_check(actor, object.attack.shape)) continue;
        const HitResult result{distance_sq, ribbons.heading, &object.attack.shape, &actor.hit_shape};
        combat_hit_enemy(actor, object, result);
    }
}

float actor_heading_to_waypoint(const GoXx& object)
{
    const RibbonAttack& ribbons = object.area<RibbonAttack>();
    const bool has_target = ribbons.targets != nullptr && ribbons.target_index < ribbons.target_count;
    // Sweeps and strikes with no current target report the heading they were given.
    if (ribbons.ground || !has_target) return ribbons.params.heading;
    const D3DXVECTOR3& point = ribbons.targets[ribbons.target_index].point;
    // Otherwise the heading points at the current target in the horizontal plane.
    return math_atan2f(point.z - object.world._43, point.x - object.world._41);
}

std::optional<float> goxx_ribbon_heading(const GoBase& attacker)
{
    // Anything other than a ribbon attack gives no heading.
    if (attacker.GetClassCode() != GO_CLASS_XX || attacker.role != GOXX_SCRIPT_ATTACK_RIBBONS)
        return std::nullopt;
    return actor_heading_to_waypoint(static_cast<const GoXx&>(attacker));
}

// ---- The attached object ----------------------------------------------------------------------------
void goxx_init_script_attack_attached(GoXx& object, const AttachedAttackParams& params)
{
    goxx_set_subtype(object, GOXX_SCRIPT_ATTACK_ATTACHED);
    AttachedAttack& attached = object.area<AttachedAttack>();
    attached = AttachedAttack{};
    attached.params = params;
    // Defaults of 37 ticks and a short probe, raised when the actor casts with
    // PLAYER_ACTION_CAST_1.
    attached.probe_height = k_short_probe;
    attached.lifetime = k_short_life;
    const GoActor* actor = params.actor.get();
    if (actor != nullptr) matrix_set_position(object.world, matrix_position(actor->world));
    if (!acting(actor, PLAYER_ACTION_CAST_1)) return;
    attached.lifetime = k_long_life;
    attached.probe_height = k_long_probe;
    attached.light = ObjHandle<GoXx>(
        goxx_spawn_point_light(matrix_position(object.world), flare_light(0.0f, 0.5f, 0.75f, 25, 40)));
}

void goxx_update_script_attack_attached(GoXx& object)
{
    if (g_paused) return;
    AttachedAttack& attached = object.area<AttachedAttack>();
    if (g_whole_tick && !attached_tick(object, attached)) {
        go_kill(object);
        return;
    }
    if (g_draw_frame) carry_light(object, attached.light);
}
