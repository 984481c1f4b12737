// The environment step of every actor, once a whole tick after physics and push-out: water,
// footsteps, footprints, the fade, timed pushes, dust and the short timers; and the hit pause.
#include "object/actor/actor_local.h"

#include "core/maths.h"
#include "game/g_fade.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "gfx/g_ripple.h"
#include "gfx/go_effect.h"
#include "gfx/go_locus_sword.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// These are water_mode values. 0 clears both water states, 1 probes the surface, and any other
// value makes every actor submerged and not wading.
constexpr std::int32_t k_water_off = 0;
constexpr std::int32_t k_water_surfaces = 1;
// These are bits of cast_flags. They turn off ripples, shorten the bubble timer and skip the water
// probe altogether.
constexpr std::uint32_t k_cast_no_ripples = 0x400;
constexpr std::uint32_t k_cast_short_bubbles = 0x800;
constexpr std::uint32_t k_cast_no_water_probe = 0x8000;

constexpr float k_probe_below_feet = 0.25f;
constexpr float k_probe_length = 50.0f;
// Depth is measured from the probe start, 0.25 below the feet. An actor is submerged past 1.1 and
// wading strictly between 0.35 and 2.0, so a depth from 1.1 to 2.0 sets both.
constexpr float k_submerged_depth = 1.1f;
constexpr float k_wading_min = 0.35f;
constexpr float k_wading_max = 2.0f;
constexpr float k_rise_cap = 0.1f;
constexpr std::uint8_t k_bubble_ticks = 90;
constexpr std::uint8_t k_bubble_ticks_short = 25;
constexpr std::uint8_t k_splash_ticks = 15;
constexpr float k_above_water = 0.3f; // splashes and ripples sit this far over the surface
constexpr std::int32_t k_splash_hero = 156;
constexpr std::int32_t k_splash_other = 166;
constexpr std::int32_t k_splash_hero_liquid = 262;
constexpr std::int32_t k_splash_other_liquid = 263;
constexpr std::int32_t k_splash_sound = 48;
constexpr float k_splash_fade_limit = 0.8f; // a darker screen makes no splash sound
constexpr std::uint8_t k_wet_footprints = 45;
constexpr std::uint32_t k_wet_colour = 0x101820;
constexpr std::uint32_t k_wet_colour_liquid = 0x804010;
// Only actors whose hit class has one of these bits get wet footprints after a splash.
constexpr std::uint32_t k_leaves_footprints = HIT_PLAYER_BODY | HIT_NEUTRAL;

constexpr std::uint8_t k_breath_ticks = 125;
constexpr std::uint8_t k_breath_short = 30; // bubbles while the breath runs out
constexpr std::uint8_t k_bubble_fast_above = 15;
constexpr float k_bubble_depth = 1.6f;
constexpr float k_bubble_ahead = 0.25f;
constexpr std::int32_t k_bubble_effect = 67;
constexpr std::int32_t k_bubble_effect_liquid = 260;

constexpr std::uint8_t k_ripple_ticks = 25;
// This is the flat distance per tick above which an actor in water counts as moving. It is
// compared with previous_position, saved right after last tick's water step.
constexpr float k_moved = 0.025f;
constexpr std::int32_t k_cast_no_ripple_effect = 18;
constexpr std::int32_t k_ripple_effect = 161;
constexpr std::int32_t k_ripple_effect_liquid = 261;
constexpr float k_ring_size = 1.5f;
constexpr float k_ring_scatter = 0.3f;
constexpr float k_wake_size = 2.0f;

// These two casts also make footstep sounds in actions of their own beyond walk and run.
constexpr std::int32_t k_cast_thief = 80;
constexpr std::int32_t k_cast_dancer = 130;

// On these two surfaces a print is made even when footprint_count is 0, in a fixed colour that
// ignores the count.
constexpr std::uint8_t k_surface_keeps_prints_a = 8;
constexpr std::uint8_t k_surface_keeps_prints_b = 13;
constexpr std::uint32_t k_print_colour_a = 0x40404000;
constexpr std::uint32_t k_print_colour_b = 0x40808080;
constexpr std::uint32_t k_slippery_print_colour = 0x40FF00;
constexpr std::uint8_t k_print_ticks_hero = 8;
constexpr std::uint8_t k_print_ticks = 10;
constexpr std::uint32_t k_rgb = 0xFFFFFF;

constexpr float k_timed_push = 0.02f;

constexpr std::uint8_t k_dust_ticks = 5;
constexpr std::int32_t k_dust_count = 5;
constexpr float k_dust_lift = 0.18f;
constexpr float k_dust_size = 0.35f;
constexpr float k_dust_radius = 0.32f;
constexpr float k_dust_speed = 0.012f;
constexpr D3DCOLOR k_dust_colour = 0xC0BDA684;
constexpr D3DCOLOR k_dust_colour_dark = 0xA0606060;
constexpr std::uint8_t k_surface_dark_dust = 13;

constexpr std::uint8_t k_phase_step = 4;
constexpr std::uint8_t k_tint_element = 3;

// This is the same 1.0 HP line that the kind-1 update uses for a fallen actor.
bool alive(const GoActor& actor)
{
    return actor.status.hp >= 1.0f;
}

// The timer stops at 0, so the unsigned byte never wraps round to 255.
void count_down(std::uint8_t& timer)
{
    if (timer != 0) --timer;
}

// _42 is the y of the world matrix's translation row, so this is the matrix height less the foot
// offset.
float feet(const GoActor& actor)
{
    return actor.world._42 - actor.foot_offset;
}

// The effect gets unit scale and the actor's submerged state, and may come back null.
GoEffect* effect_at(std::int32_t id, const D3DXVECTOR3& at, const D3DXVECTOR3& turn, const GoActor& actor)
{
    return eft_spawn(id, at, turn, {1.0f, 1.0f, 1.0f}, actor.submerged, 0, nullptr, 0.0f, 1.0f, 0, 0,
                     ATTACK_ELEMENT_NONE);
}

// The turn of an effect that faces along the heading.
D3DXVECTOR3 turned_to(float heading)
{
    return {0.0f, -std::numbers::pi_v<float> / 2.0f - heading, 0.0f};
}

std::int32_t by_liquid(const GoActor& actor, std::int32_t plain, std::int32_t liquid)
{
    return actor.standing_surface == ACTOR_SURFACE_LIQUID ? liquid : plain;
}

// The 15-tick splash timer is set even out of view, so another splash needs that long whatever is
// seen. Wet prints follow only for the change that leaves the actor neither wading nor submerged.
void splash(GoActor& actor)
{
    actor.splash_timer = k_splash_ticks;
    if (!actor.out_of_view) {
        const std::int32_t id = actor_is_hero(actor)
                                    ? by_liquid(actor, k_splash_hero, k_splash_hero_liquid)
                                    : by_liquid(actor, k_splash_other, k_splash_other_liquid);
        D3DXVECTOR3 at = actor_position(actor);
        at.y = actor.water_height + k_above_water;
        effect_at(id, at, turned_to(actor.attack_facing), actor);
        // No splash sound plays once the fade value reaches 0.8.
        if (g_fade.value < k_splash_fade_limit) actor_play_sound(actor, k_splash_sound);
    }
    if (actor.wading || actor.submerged || !(actor.hit_shape.class_bits & k_leaves_footprints)) return;
    actor.footprint_count = k_wet_footprints;
    // The colour is shared play state, so the last actor to splash colours every actor's prints.
    g_play_state.footprint_colour = by_liquid(actor, k_wet_colour, k_wet_colour_liquid);
}

// A bubble is due on the timer's ticks that leave 1 under the mask: every 4th while it is high,
// every 8th below.
bool bubble_tick(std::uint8_t timer)
{
    // Example: timer 17 gives mask 3 and 17 & 3 = 1, so a bubble is due. Timer 9 gives mask 7 and
    // 9 & 7 = 1, so a bubble is due. Timer 13 gives 13 & 7 = 5, so none is due.
    const std::uint8_t mask = timer > k_bubble_fast_above ? 3 : 7;
    return (timer & mask) == 1;
}

void bubbles(GoActor& actor, float depth)
{
    if (!actor.submerged || !alive(actor)) return;
    bool due = bubble_tick(actor.bubble_timer);
    // When the bubble timer gives nothing, the breath timer's last 29 ticks can also make bubbles.
    // Casts with short bubbles are left out of this.
    if (!due && actor.breath_timer < k_breath_short && !(actor.cast_flags & k_cast_short_bubbles))
        due = bubble_tick(actor.breath_timer);
    // The breath timer restarts at 125 only while the actor is alive and submerged, so underwater
    // bubbles come in bursts at the end of each 125-tick breath. At 0 nothing is due, since 0 & 7
    // is 0.
    if (actor.breath_timer == 0) actor.breath_timer = k_breath_ticks;
    // Timers still run when the actor is too shallow for bubbles. The effect spawns 0.25 ahead
    // along the attack facing at the actor's position, not at the surface.
    if (!due || depth < k_bubble_depth) return;
    const D3DXVECTOR3 ahead(math_cosf(actor.attack_facing), 0.0f, math_sinf(actor.attack_facing));
    effect_at(by_liquid(actor, k_bubble_effect, k_bubble_effect_liquid),
              actor_position(actor) + ahead * k_bubble_ahead, {0.0f, 0.0f, 0.0f}, actor);
}

// The hero's ripple rides on its matrix just before it, at the water's height.
void hero_ripple(GoActor& actor)
{
    const float sine = math_sinf(actor.attack_facing);
    // Example: a facing with sine 1 puts the ripple 0.3 ahead on the matrix's z. A facing with
    // sine 0 or below puts it 0.2 behind.
    const float ahead = sine > 0.0f ? sine * 0.5f - 0.2f : -0.2f;
    // The y cancels the matrix height, so after attaching, the ripple sits 0.3 over the water.
    const D3DXVECTOR3 offset(0.0f, actor.water_height + k_above_water - actor.world._42, ahead);
    const D3DXVECTOR3 turn(0.0f, 0.0f, 0.0f), scale(1.0f, 1.0f, 1.0f);
    GoEffect* effect =
        effect_at(by_liquid(actor, k_ripple_effect, k_ripple_effect_liquid), turn, turn, actor);
    if (effect == nullptr) return;
    eft_attach(&offset, &turn, *effect, &actor.world, &scale, EFFECT_FOLLOW_PARENT);
}

void ripples(GoActor& actor)
{
    if (!alive(actor) || !actor.wading || actor.out_of_view || (actor.cast_flags & k_cast_no_ripples)) return;
    // The hero checks every 4th water step and other actors every 8th.
    const std::uint8_t mask = actor_is_hero(actor) ? 3 : 7;
    if ((actor.water_step_counter & mask) != 0) return;
    const D3DXVECTOR3 position = actor_position(actor);
    const float dx = position.x - actor.previous_position.x;
    const float dz = position.z - actor.previous_position.z;
    const bool moved = std::sqrt(dx * dx + dz * dz) > k_moved;
    // Only the hero gets the ripple effect, at most once per 25 ticks. The timer is still set for
    // others, and cast k_cast_no_ripple_effect neither sets it nor gets the effect.
    if (moved && actor.ripple_timer == 0 && actor.cast != k_cast_no_ripple_effect) {
        actor.ripple_timer = k_ripple_ticks;
        if (actor_is_hero(actor)) hero_ripple(actor);
    }
    // A still actor gets a ring only on every 8th step, even the hero, and never a wake. A moving
    // hero gets a ring and a wake every 4th step.
    if (!moved && (actor.water_step_counter & 7) != 0) return;
    const D3DXVECTOR3 surface(position.x, actor.water_height + k_above_water, position.z);
    D3DXVECTOR3 scatter(0.0f, 0.0f, 0.0f);
    rand_ring_vec(scatter.x, scatter.z, 0.0f, k_ring_scatter);
    ripple_spawn_ring(surface + scatter, k_ring_size);
    // The wake points along the flat direction of travel since the last tick.
    if (moved) ripple_spawn_wake(surface, k_wake_size, math_atan2f(dz, dx), RIPPLE_ALPHA_UNSCALED);
}

// The water surface straight above the feet, by collision set B; its depth over the probe's
// start, or nothing without water.
bool probe_water(GoActor& actor, float& depth)
{
    const D3DXVECTOR3 position = actor_position(actor);
    // Starting below the feet lets a surface at foot level still be found. Example: feet at 10
    // give a start of 9.75, and a hit at 11 gives depth 1.25, which is both submerged and wading.
    const D3DXVECTOR3 start(position.x, feet(actor) - k_probe_below_feet, position.z);
    HitSegment probe;
    hit_segment_query_init(start, {0.0f, k_probe_length, 0.0f}, probe);
    if (!hit_segment_meshes_b(probe)) return false;
    actor.water_height = probe.hit_point.y;
    depth = actor.water_height - start.y;
    return true;
}

void water_surfaces(GoActor& actor)
{
    // The four timers count down before the probe, so they run out of the water too. They do not
    // run in other water modes or for casts that skip the probe.
    for (std::uint8_t* timer :
         {&actor.splash_timer, &actor.ripple_timer, &actor.bubble_timer, &actor.breath_timer})
        count_down(*timer);
    float depth = 0.0f;
    if (!probe_water(actor, depth)) {
        // Losing the surface clears the states without a splash.
        actor.wading = actor.submerged = actor.water_step_counter = 0;
        return;
    }
    const bool was_wading = actor.wading != 0, was_submerged = actor.submerged != 0;
    actor.submerged = depth > k_submerged_depth;
    // Crossing the submerged line either way caps the upward speed, current and previous, at 0.1.
    // It also restarts the bubble timer at 90, or 25 for short-bubble casts.
    if ((actor.submerged != 0) != was_submerged) {
        if (actor.vertical_speed > k_rise_cap)
            actor.vertical_speed = actor.previous_vertical_speed = k_rise_cap;
        actor.bubble_timer =
            (actor.cast_flags & k_cast_short_bubbles) ? k_bubble_ticks_short : k_bubble_ticks;
    }
    actor.wading = depth > k_wading_min && depth < k_wading_max;
    const bool changed = (actor.wading != 0) != was_wading || (actor.submerged != 0) != was_submerged;
    // Any change of either state splashes, unless the last splash was under 15 ticks ago.
    if (changed && actor.splash_timer == 0) splash(actor);
    bubbles(actor, depth);
    // The counter counts ticks spent in water, and the ripple cadence reads its low bits.
    actor.water_step_counter = (actor.wading || actor.submerged) ? actor.water_step_counter + 1 : 0;
    ripples(actor);
}

void water(GoActor& actor)
{
    switch (g_play_state.water_mode) {
    case k_water_off:
        actor.wading = actor.submerged = 0;
        break;
    case k_water_surfaces:
        if (!(actor.cast_flags & k_cast_no_water_probe)) water_surfaces(actor);
        break;
    default:
        actor.submerged = 1;
        actor.wading = 0;
        break;
    }
}

bool steps_in(const GoActor& actor, std::initializer_list<std::int32_t> actions)
{
    return std::find(actions.begin(), actions.end(), actor.script.current_action) != actions.end();
}

// The actions whose steps sound: walking and running, and a few casts' own.
bool stepping(const GoActor& actor)
{
    // Action ids 266 to 268 and 300 are used as raw numbers.
    if (actor_is_hero(actor))
        return steps_in(actor, {ACTOR_ACTION_WALK, ACTOR_ACTION_RUN, PLAYER_ACTION_DASH_RUN});
    if (actor.cast == k_cast_thief)
        return steps_in(actor, {ACTOR_ACTION_WALK, ACTOR_ACTION_RUN, 266, 267, 268});
    if (actor.cast == k_cast_dancer) return steps_in(actor, {ACTOR_ACTION_WALK, ACTOR_ACTION_RUN, 300});
    return steps_in(actor, {ACTOR_ACTION_WALK, ACTOR_ACTION_RUN});
}

void footsteps(GoActor& actor)
{
    // The step only counts down the repeat counter and never reloads it. A sound plays only on a
    // tick when it is already at 0.
    if (!actor.footstep_sounds) return;
    count_down(actor.footstep_repeat_counter);
    if (actor.footstep_repeat_counter != 0) return;
    // A standing actor resets its variation counter instead of stepping.
    if (!actor.control_input.move_flag)
        actor.variation_counter = 0;
    else if (stepping(actor))
        actor_play_footstep(actor.surface_override, actor);
}

// The count fades the print; a slippery floor's count runs twice as long at the same strength.
D3DCOLOR footprint_colour(const GoActor& actor)
{
    if (actor.standing_surface == k_surface_keeps_prints_a) return k_print_colour_a;
    if (actor.standing_surface == k_surface_keeps_prints_b) return k_print_colour_b;
    const std::uint32_t count = actor.footprint_count;
    // Example: count 45 off a slippery floor gives (45 + 4) × 4 = 196. A slippery count of 90
    // gives 90 × 124 / 110 + 4 = 105 in integer arithmetic. Count 60 gives 256 and is clamped to
    // 255.
    const std::uint32_t alpha =
        actor.standing_surface == ACTOR_SURFACE_SLIPPERY ? count * 124 / 110 + 4 : (count + 4) * 4;
    return std::min(alpha, 255u) << 24 | (g_play_state.footprint_colour & k_rgb);
}

// False when the actor is in the air, which leaves the slippery floor's state as it is.
bool footprints(GoActor& actor)
{
    const std::uint8_t surface = actor.standing_surface;
    if (actor.footprint_count == 0 && surface != k_surface_keeps_prints_a &&
        surface != k_surface_keeps_prints_b)
        return true;
    // The count falls every tick, while the spacing timer runs too, so prints fade with time
    // rather than with steps.
    if (actor.footprint_count != 0) --actor.footprint_count;
    // After a print, the timer skips 8 ticks for the hero and 10 for others, so prints are at
    // least 9 or 11 ticks apart.
    if (actor.footprint_timer != 0) {
        --actor.footprint_timer;
        return true;
    }
    if (actor.flying) return true;
    if (!actor.on_ground) return false;
    // Standing actors and enemies leave no prints but still report true.
    if (!actor.control_input.move_flag || (actor.cast_flags & ACTOR_CAST_ENEMY)) return true;
    // Sides alternate with each print made.
    actor.footprint_side = actor.footprint_side == 0 ? 1 : 0;
    actor.footprint_timer = actor_is_hero(actor) ? k_print_ticks_hero : k_print_ticks;
    D3DXVECTOR3 at = actor_position(actor);
    at.y -= actor.foot_offset;
    goxx_spawn_footprint(at, actor.footprint_side, footprint_colour(actor), 1.0f, actor.facing);
    return true;
}

void slippery_floor(GoActor& actor)
{
    const std::uint8_t slippery = g_play_state.slippery_floor;
    // The floor state is shared play state. While it is set, every stepping actor has its surface
    // forced to slippery and its count refilled to twice the value each tick, so the count never
    // runs out there.
    if (slippery == 0) return;
    actor.standing_surface = ACTOR_SURFACE_SLIPPERY;
    actor.footprint_count = static_cast<std::uint16_t>(2 * slippery);
    g_play_state.footprint_colour = k_slippery_print_colour;
}

// The slippery state ends with the first step on a floor that is not slippery itself.
void leave_slippery_floor(GoActor& actor, std::uint8_t floor_surface)
{
    // floor_surface is the surface read before slippery_floor overwrote it. The first grounded
    // actor on another floor ends the state for every actor.
    if (g_play_state.slippery_floor == 0 || !actor.on_ground || floor_surface == ACTOR_SURFACE_SLIPPERY)
        return;
    g_play_state.slippery_floor = 0;
    actor.footprint_count = 0;
    actor.slide_timer = 0;
}

void fade(GoActor& actor)
{
    // Example: alpha 0.9 at rate 0.25 toward 1.0 reaches 1.15, is clamped to 1.0, and the rate
    // stops.
    if (actor.alpha_rate == 0.0f) return;
    actor.alpha += actor.alpha_rate;
    const bool arrived =
        actor.alpha_rate > 0.0f ? actor.alpha >= actor.alpha_target : actor.alpha <= actor.alpha_target;
    if (!arrived) return;
    actor.alpha = actor.alpha_target;
    actor.alpha_rate = 0.0f;
}

void timed_push(GoActor& actor)
{
    if (actor.timed_push_counter == 0) return;
    --actor.timed_push_counter;
    // Each remaining tick adds 0.02 along the facing, so a counter of 10 adds 0.2 in all.
    actor.push_velocity += D3DXVECTOR3(math_cosf(actor.facing), 0.0f, math_sinf(actor.facing)) * k_timed_push;
}

void dust(GoActor& actor)
{
    // After a ring the timer waits 5 ticks, so rings come at most every 6th tick. A step flagged
    // during the wait stays set and is used once the wait ends.
    if (actor.dust_timer != 0) {
        --actor.dust_timer;
        return;
    }
    if (!(actor.walk_flags & ACTOR_WALK_STEPPED)) return;
    actor.walk_flags &= ~ACTOR_WALK_STEPPED;
    // In water the step is used up without dust.
    if (actor.wading || actor.submerged) return;
    actor.dust_timer = k_dust_ticks;
    D3DXVECTOR3 at = actor_position(actor);
    at.y = actor.ground_height + k_dust_lift;
    const bool dark = actor.standing_surface == k_surface_dark_dust;
    goxx_spawn_dust_ring(k_dust_count, dark ? k_dust_colour_dark : k_dust_colour, dark, at, k_dust_size,
                         k_dust_radius, k_dust_speed, 0.0f, false);
}

void timers(GoActor& actor)
{
    if (actor.countdown != 0) --actor.countdown;
    // The tint phase advances only while a status element is set. The pulse phase and tick counter
    // advance every tick.
    if (actor.status.status_element != STATUS_ELEMENT_NONE) actor.tint_phase += k_phase_step;
    actor.pulse_phase += k_phase_step;
    ++actor.tick_counter;
    // While the tint timer runs, the status element is forced to k_tint_element and every resist
    // to 1. On the tick it reaches 0, the element, the resists and the tint phase are cleared. A
    // timer of 1 clears them on this tick.
    if (actor.tint_timer <= 0) return;
    --actor.tint_timer;
    const bool running = actor.tint_timer > 0;
    actor.status.status_element = running ? k_tint_element : STATUS_ELEMENT_NONE;
    std::fill(std::begin(actor.status.resist), std::end(actor.status.resist), running ? 1.0f : 0.0f);
    if (!running) actor.tint_phase = 0;
}

} // namespace

void actor_environment_step(GoActor& actor)
{
    // The hit-once list ticks first, before anything else this step.
    combat_tick_hit_once_list(actor);
    // Water runs before previous_position is saved, so the ripples compare with last tick's
    // position.
    water(actor);
    actor.previous_position = actor_position(actor);
    footsteps(actor);
    // The surface is read before slippery_floor can overwrite it, so leaving the slippery state
    // sees the real floor.
    const std::uint8_t floor_surface = actor.standing_surface;
    slippery_floor(actor);
    // footprints returns false only for an actor off the ground, which could not leave the
    // slippery state anyway.
    if (footprints(actor)) leave_slippery_floor(actor, floor_surface);
    fade(actor);
    timed_push(actor);
    dust(actor);
    timers(actor);
}

void actor_hit_pause(GoActor& actor)
{
    // A zero counter stays zero. A running attack and the script wait each gain one tick.
    if (actor.attack.active_ticks != 0) ++actor.attack.active_ticks;
    ++actor.script.wait;
    // Only the first trail in pool order that this actor owns holds one more tick, and the loop
    // stops there.
    for (std::int32_t i = 0; i < g_pool_locus_sword.count; ++i) {
        auto& trail = *static_cast<GoLocusSword*>(g_pool_locus_sword.active[i]);
        if (trail.owner.get() != &actor) continue;
        ++trail.hold;
        return;
    }
}
