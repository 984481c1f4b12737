// The behaviour toolkit every enemy kind is built from: the AI block's states, sight and the
// chase through corners, steering and ground probes, hover control, jumps, melee attacks and the
// awareness step that runs after every think. The target is the target actor or else the hero;
// without either the target steps are skipped.
#include "object/actor/actor_local.h"

#include "core/maths.h"
#include "game/g_hit.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "gfx/ani_ops.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// count_down leaves a counter at this value untouched, so a timer set to -1 holds until something
// else writes it.
constexpr std::int32_t k_hold = -1; // a cooldown, timer or move command that holds
// Bounds handed to actor_defeat_drops when actor_ai_awareness sees a hit burst event.
constexpr float k_hit_burst_scale_min = 1.5f;
constexpr float k_hit_burst_scale_max = 2.0f;
constexpr std::int32_t k_hit_burst_sound = 72;

// Half size of the default wander box round ai_home, used when the actor's wander box has zero x
// and z corners, and of the waypoints set by actor_ai_reset.
constexpr float k_wander_reach = 3.0f;
// Within this horizontal distance of the wander target, wander_turn ends the walking leg.
constexpr float k_wander_arrival = 1.0f;
// On walking legs, wander_turn re-aims only on ticks whose low three timer bits are 0, so every 8
// ticks.
constexpr std::int32_t k_wander_aim_mask = 7;
// A new leg lasts 90 plus the top 7 bits of a random u32, so 90 to 217 ticks.
constexpr std::int32_t k_wander_base_ticks = 90;
constexpr int k_wander_random_shift = 25;
// Checked only by actor_walk_forward when it measures by distance.
constexpr float k_close_distance = 0.75f; // nearer to the target than this, a walker stands

// Both step probes start this far behind the actor; the low one reaches 1.0 ahead and the raised
// one 1.5.
constexpr float k_step_probe_back = 0.1f;
constexpr float k_step_probe_low = 1.0f;
constexpr float k_step_probe_high = 1.5f;
// actor_ledge_ahead looks this far ahead, starts the same height up, then casts k_ledge_depth
// straight down.
constexpr float k_ledge_ahead_walking = 1.0f;
constexpr float k_ledge_ahead_standing = 1.5f;
constexpr float k_ledge_depth = 7.5f;
// With a state counter of 0, 16 or 32 the probes run; with 17 they do not.
constexpr std::int32_t k_probe_mask = 15; // the probes run while these bits of the state counter are 0
// The all-round close sight check runs only when the low five bits of the state counter are 0.
constexpr std::int32_t k_close_sight_mask = 31;
// The hover ceiling test reaches this share of the body radius plus one rise step above the actor.
constexpr float k_ceiling_reach = 1.05f; // of the body radius

// The most corners actor_ai_track_target remembers; losing sight with all of them in use ends the
// chase.
constexpr std::int32_t k_corner_points = 4;
// A corner this near the actor's feet counts as reached and is dropped.
constexpr float k_corner_reached = 1.25f;

// Active ticks of an attack from actor_start_attack, so combat_apply_attack tests it on two calls.
constexpr std::int32_t k_attack_ticks = 2;

// Squared, so forward sight reaches 10 units; the half angle is a quarter of pi, making a 90
// degree cone.
constexpr float k_sight_range_sq = 100.0f;
constexpr float k_sight_half_angle = 0.7853982f;
// The close check reaches 8 units with a half angle of pi.
constexpr float k_close_range_sq = 64.0f;
// The allowed vertical gap is this base plus half the hover height, so a hover height of 4 gives
// 12.
constexpr float k_sight_height_base = 10.0f;
constexpr float k_sight_height_hover = 0.5f;
constexpr std::uint8_t k_bloody_fights_on = 1; // above this, a downed target is still noticed

constexpr std::uint32_t k_cast_fights_downed = 0x2000;
// With this cast bit the actor gives up when it is over 12.5 from home and over 4 from its target.
constexpr std::uint32_t k_cast_gives_up_far = 0x800000;
constexpr std::uint32_t k_cast_never_loses = 0x200000;
constexpr float k_give_up_home = 12.5f;
constexpr float k_give_up_target = 4.0f;
// After giving up, actor_ai_set_alert refuses for this many thinks, since advance_counters takes
// one off per think.
constexpr std::int32_t k_give_up_lock = 20;
// A blocked way home divides the lock, so 20 becomes 5.
constexpr std::int32_t k_blocked_home_lock_divisor = 4;

// maybe_surprise rolls 0 to 99 and surprises when the roll is at most this, 31 chances in 100; the
// second trigger raises this to 61.
constexpr std::uint32_t k_surprise_threshold = 30;
constexpr std::uint32_t k_surprise_threshold_strong = 60;
constexpr std::int32_t k_surprise_effect = 0;
constexpr float k_surprise_effect_scale = 0.8f;
constexpr std::int32_t k_surprise_mark_effect = 37;
// The surprise's command timer; stand_surprised ends the surprise when it reaches 0.
constexpr std::int32_t k_surprise_ticks = 99;
constexpr std::int32_t k_surprise_sound = 110;

// Values of ai.idle_mode read by actor_ai_idle; any other value only hovers.
constexpr std::int32_t k_idle_wander = 0;
constexpr std::int32_t k_idle_stand = 1;
constexpr std::int32_t k_idle_stand_delayed = 2;

const GoActor* target_of(const GoActor& actor)
{
    // The target actor when its handle is live, otherwise the hero, which may itself be null.
    if (const GoActor* target = actor.ai.target_actor.get()) return target;
    return g_player;
}

void end_attack(GoActor& actor)
{
    // With no active ticks left, combat_apply_attack returns at once, so the attack is over.
    actor.attack.active_ticks = 0;
}

void halt(GoActor& actor)
{
    actor.ai.walk_mode = 0;
    actor.walk_speed = 0.0f;
    D3DXVECTOR3 velocity = go_velocity(actor);
    // Only the horizontal velocity is zeroed; the vertical part is kept, so a fall or jump goes
    // on.
    velocity.x = velocity.z = 0.0f;
    go_set_velocity(actor, velocity);
}

// True when the segment meets nothing of set C.
bool clear_between(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    HitSegment segment;
    hit_segment_init_simple(from, to, segment);
    return !hit_segment_blocked_c(segment);
}

D3DXVECTOR3 ahead(float facing, float distance)
{
    // x takes the cosine and z the sine, so facing 0 and distance 1.5 give (1.5, 0, 0); y is
    // always 0.
    return {std::cos(facing) * distance, 0.0f, std::sin(facing) * distance};
}

float sight_height(const GoActor& actor)
{
    return actor.ai.hover_params.hover_height * k_sight_height_hover + k_sight_height_base;
}

// A downed target is fought on only by casts that do so, or when blood runs high.
bool target_counts(const GoActor& actor, const GoActor& target)
{
    return (actor.cast_flags & k_cast_fights_downed) || g_bloody_effect_level > k_bloody_fights_on ||
           target.status.hp >= 1.0f;
}

void drop_oldest_corner(ActorAi& ai)
{
    // Needs at least one corner. With three, [1] and [2] move down to [0] and [1] and the count
    // becomes 2.
    std::copy(ai.remembered_points + 1, ai.remembered_points + ai.remembered_count, ai.remembered_points);
    --ai.remembered_count;
}

void new_wander_target(GoActor& actor)
{
    // The box is relative to ai_home and only its x and z are used; y stays at ai_home's height.
    D3DXVECTOR3 low = actor.wander_box[0];
    D3DXVECTOR3 high = actor.wander_box[1];
    if (low.x == 0.0f && low.z == 0.0f && high.x == 0.0f && high.z == 0.0f) {
        low = D3DXVECTOR3(-k_wander_reach, 0.0f, -k_wander_reach);
        high = D3DXVECTOR3(k_wander_reach, 0.0f, k_wander_reach);
    }
    const float x = math_rand_range(low.x, high.x);
    const float z = math_rand_range(low.z, high.z);
    actor.wander_target = actor.ai.ai_home + D3DXVECTOR3(x, 0.0f, z);
}

void wander_turn(GoActor& actor)
{
    const D3DXVECTOR3 to = actor.wander_target - actor_position(actor);
    if (to.x * to.x + to.z * to.z < k_wander_arrival * k_wander_arrival)
        actor.wander_timer = 0;
    else
        actor.facing = math_atan2f(to.z, to.x);
}

// A change of state checks the way home; a blocked one makes here the new home.
void check_way_home(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    // Only the first think after a state change tests the way home.
    if (ai.state == ai.previous_state) return;
    const D3DXVECTOR3 at = actor_position(actor);
    HitSegment segment;
    // The segment runs from the actor through the home point and as far again beyond it.
    hit_segment_init_simple(at, at + 2.0f * (actor.home_point - at), segment);
    if (!hit_segment_meshes_a(segment)) {
        ai.ai_home = actor.home_point;
    } else {
        // Both homes become the current position, and the alert lock is cut short.
        actor.home_point = ai.ai_home = at;
        ai.alert_lock /= k_blocked_home_lock_divisor;
    }
    ai.previous_state = ai.state;
}

void watch(GoActor& actor, const GoActor& target)
{
    const ActorAi& ai = actor.ai;
    const float height = sight_height(actor);
    // Any one of three ways notices the target: the forward cone on probe ticks, being hit, or the
    // close check on its rarer ticks. actor_ai_set_alert may still refuse while the alert lock
    // runs.
    const bool sees = ((ai.state_counter & k_probe_mask) == 0 &&
                       actor_can_see(target, actor, k_sight_range_sq, k_sight_half_angle, height)) ||
                      (actor.event_bits & ACTOR_EVENT_WAS_HIT) ||
                      ((ai.state_counter & k_close_sight_mask) == 0 &&
                       actor_can_see(target, actor, k_close_range_sq, std::numbers::pi_v<float>, height));
    if (sees) actor_ai_set_alert(actor);
}

void surprise(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    const D3DXVECTOR3 at = actor_position(actor);
    const D3DXVECTOR3 yaw(0.0f, -std::numbers::pi_v<float> / 2.0f - actor.attack_facing, 0.0f);
    const D3DXVECTOR3 scale(k_surprise_effect_scale, k_surprise_effect_scale, k_surprise_effect_scale);
    eft_spawn(k_surprise_effect, at, yaw, scale, actor.submerged, COMBAT_SIDE_ENEMY, nullptr, 0.0f, 1.0f, 0,
              0, ATTACK_ELEMENT_NONE);
    eft_start_attached(k_surprise_mark_effect, actor.world, eft_row_for(actor.submerged));
    ai.surprise_mark = 1;
    ai.state = ACTOR_AI_SURPRISED;
    // advance_counters runs later in the same think, so this timer already reads 98 after it.
    ai.command_timer = k_surprise_ticks;
    ai.surprised = 1;
    actor.script.RequestAction(ACTOR_ACTION_SURPRISE, false);
    sound_play_at(k_surprise_sound, at.x, at.y, at.z);
}

void maybe_surprise(GoActor& actor)
{
    const std::uint32_t trigger = actor.event_bits & (ACTOR_EVENT_SURPRISE_A | ACTOR_EVENT_SURPRISE_B);
    // Untargetable casts, and thinks with neither surprise event, never roll.
    if ((actor.cast_flags & ACTOR_CAST_UNTARGETABLE) || trigger == 0) return;
    const std::uint32_t threshold =
        (trigger & ACTOR_EVENT_SURPRISE_B) ? k_surprise_threshold_strong : k_surprise_threshold;
    // The shift keeps the top 15 bits, 0 to 32767, and % 100 turns them into the 0 to 99 roll.
    if ((math_rand_u32() >> 17) % 100 <= threshold) surprise(actor);
}

void fight(GoActor& actor, const GoActor& target)
{
    ActorAi& ai = actor.ai;
    // The surprise roll comes before every check that can end the fight.
    maybe_surprise(actor);
    if (!target_counts(actor, target)) {
        // While a cooldown runs the actor stays alert but does nothing in this think.
        if (ai.cooldown == 0) {
            ai.state = ACTOR_AI_IDLE;
            ai.state_counter = 0;
        }
        return;
    }
    if ((actor.cast_flags & k_cast_gives_up_far) && ai.home_distance > k_give_up_home &&
        ai.target_distance > k_give_up_target) {
        actor_ai_set_idle(actor);
        // Set after actor_ai_set_idle, which leaves the lock alone, so the next watch cannot alert
        // the actor again at once.
        ai.alert_lock = k_give_up_lock;
        return;
    }
    // Tracking runs only on probe ticks, and casts with the never-loses bit keep chasing without
    // it.
    if (ai.target_mode == ACTOR_AIM_TARGET && (ai.state_counter & k_probe_mask) == 0 &&
        !(actor.cast_flags & k_cast_never_loses) &&
        !actor_ai_track_target(actor, target, sight_height(actor))) {
        actor_ai_set_idle(actor);
        return;
    }
    // Aim modes of 5 and above leave move_vector as it was.
    if (ai.target_mode < 5) actor_ai_target_point(actor, ai.target_mode);
    actor_turn_toward(ai.move_vector, actor, ai.move_params.turn_rate);
    if (actor.flying) actor_ai_hover(actor);
    actor_ai_apply_move(ai.move_command, actor);
}

void stand_surprised(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    const std::int32_t action = actor.script.current_action;
    // The surprise animation is kept going unless the hurt one plays.
    if (ai.surprised && action != ACTOR_ACTION_SURPRISE && action != ACTOR_ACTION_HURT)
        actor.script.RequestAction(ACTOR_ACTION_SURPRISE, false);
    if (actor.flying) actor_ai_hover(actor);
    ai.turn_delay = 1;
    halt(actor);
    // The surprise ends only when its command timer reaches 0.
    if (ai.command_timer != 0 || !ai.surprised) return;
    ai.surprised = 0;
    eft_stop_by_matrix(&actor.world);
    ai.surprise_mark = 0;
    actor.script.SetAction(ACTOR_ACTION_HURT);
    // The state is set straight to alert without actor_ai_set_alert, so any alert lock is passed
    // by.
    ai.state = ACTOR_AI_ALERT;
    ai.command_timer = ai.cooldown = 0;
    actor.stun = 0;
}

void count_down(std::int32_t& counter)
{
    // 0 and k_hold stay as they are; 3 becomes 2.
    if (counter != 0 && counter != k_hold) --counter;
}

void advance_counters(ActorAi& ai)
{
    ++ai.tick_counter;
    ++ai.second_tick_counter;
    count_down(ai.cooldown);
    // While the move command holds, the command timer is frozen and second_timer counts instead.
    if (ai.move_command == ACTOR_CMD_HOLD) {
        count_down(ai.second_timer);
    } else if (ai.command_timer == 0) {
        ai.move_command = ACTOR_CMD_NONE;
        ai.move_params.speed_trim = 0.0f;
        ai.target_mode = ACTOR_AIM_TARGET;
    } else {
        count_down(ai.command_timer);
    }
    if (ai.alert_lock != 0) --ai.alert_lock;
}

} // namespace

void actor_ai_reset(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    // Every AI field but parent and spawned is reset; those two are carried over.
    const ObjHandle<GoActor> parent = ai.parent;
    const std::uint8_t spawned = ai.spawned;
    ai = ActorAi{};
    ai.parent = parent;
    ai.spawned = spawned;
    ai.state = ACTOR_AI_IDLE;
    end_attack(actor);
    ai.ai_home = actor.home_point;
    actor.cast_flags |= ACTOR_CAST_WANDERS;
    // With toggle 1 and timer 0, the first actor_ai_wander call flips the toggle to 0, so
    // wandering starts with a standing leg.
    actor.wander_toggle = 1;
    actor.wander_timer = 0;
    actor.waypoints[0].x = actor.waypoints[0].z = -k_wander_reach;
    actor.waypoints[1].x = actor.waypoints[1].z = k_wander_reach;
    actor.turn_target_speed_factor = ai.move_params.move_factor;
}

void actor_ai_set_idle(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    // Unlike actor_ai_set_alert, it ignores the alert lock and keeps move_command.
    ai.state = ACTOR_AI_IDLE;
    ai.state_counter = ai.command_timer = ai.cooldown = 0;
    end_attack(actor);
    ai.remembered_count = 0;
}

void actor_ai_set_alert(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    // A running alert lock refuses the change entirely.
    if (ai.alert_lock != 0) return;
    ai.state = ACTOR_AI_ALERT;
    ai.state_counter = ai.move_command = ai.command_timer = ai.cooldown = 0;
    end_attack(actor);
    ai.remembered_count = 0;
}

const GoActor* actor_ai_target(const GoActor& actor)
{
    return target_of(actor);
}

void actor_ai_target_point(GoActor& actor, std::int32_t mode)
{
    ActorAi& ai = actor.ai;
    const D3DXVECTOR3 at = actor_position(actor);
    // With no corner remembered, aiming at the target falls back to the straight target vector.
    if (mode == ACTOR_AIM_TARGET && ai.remembered_count == 0) mode = ACTOR_AIM_AT_TARGET;
    switch (mode) {
    case ACTOR_AIM_TARGET:
        // Heads for the oldest remembered corner.
        ai.move_vector = ai.remembered_points[0] - at;
        break;
    case ACTOR_AIM_AHEAD:
        // Only x and z are set; y keeps its last value, which actor_turn_toward ignores.
        ai.move_vector.x = std::cos(actor.facing);
        ai.move_vector.z = std::sin(actor.facing);
        break;
    case ACTOR_AIM_AT_TARGET:
        ai.move_vector = ai.target_vector;
        break;
    case ACTOR_AIM_AWAY:
        ai.move_vector = -ai.target_vector;
        break;
    case ACTOR_AIM_SET_POINT:
        ai.move_vector = ai.set_point - at;
        break;
    default:
        break;
    }
}

bool actor_can_see(const GoActor& target, const GoActor& actor, float range_sq, float half_angle,
                   float height)
{
    const D3DXVECTOR3 from = actor_position(actor);
    const D3DXVECTOR3 to = actor_position(target);
    const D3DXVECTOR3 d = to - from;
    // The tests run from the vertical gap, to the squared range, to the facing cone, and only then
    // cast a segment. With range_sq 100, a target 11 units off fails before any segment is cast.
    if (std::fabs(d.y) > height || D3DXVec3LengthSq(&d) > range_sq) return false;
    if (std::fabs(math_angle_diff(actor.facing, math_atan2f(d.z, d.x))) > half_angle) return false;
    return clear_between(from, to);
}

bool actor_ai_track_target(GoActor& actor, const GoActor& target, float height)
{
    // The slot one past the last corner keeps the target's latest seen position, and when sight
    // breaks the count grows over it, so that position becomes a corner. With count 0 and the
    // target visible, each probe writes [0]. If the target steps behind a wall, the count becomes
    // 1 and the actor heads for [0].
    ActorAi& ai = actor.ai;
    const D3DXVECTOR3 at = actor_position(actor);
    const D3DXVECTOR3 target_at = actor_position(target);
    if (std::fabs(target_at.y - at.y) > height) return false;
    D3DXVECTOR3 viewpoint = at;
    if (ai.remembered_count > 0) {
        if (clear_between(at, target_at)) {
            // Direct sight back forgets every corner.
            ai.remembered_count = 0;
            return true;
        }
        // Otherwise sight is tested from the newest corner.
        viewpoint = ai.remembered_points[ai.remembered_count - 1];
    }
    if (!clear_between(viewpoint, target_at)) {
        // Losing sight with every corner in use gives up and reports failure.
        if (ai.remembered_count == k_corner_points) {
            ai.remembered_count = 0;
            return false;
        }
        ++ai.remembered_count;
    } else if (ai.remembered_count < k_corner_points) {
        ai.remembered_points[ai.remembered_count] = target_at;
    }
    if (ai.remembered_count > 0) {
        // The reach test measures from the feet, the position lowered by the hover height.
        const D3DXVECTOR3 feet(at.x, at.y - ai.hover_params.hover_height, at.z);
        const D3DXVECTOR3 to_corner = ai.remembered_points[0] - feet;
        if (D3DXVec3LengthSq(&to_corner) < k_corner_reached * k_corner_reached) drop_oldest_corner(ai);
    }
    return true;
}

bool actor_probe_step_ahead(const GoActor& actor, float height, float extra)
{
    const D3DXVECTOR3 at = actor_position(actor);
    // True when the low probe meets something and the probe raised by extra passes, which marks an
    // obstacle low enough to climb. The height is measured above ground_height.
    const D3DXVECTOR3 start =
        D3DXVECTOR3(at.x, actor.ground_height + height, at.z) - ahead(actor.facing, k_step_probe_back);
    if (clear_between(start, start + ahead(actor.facing, k_step_probe_low))) return false;
    const D3DXVECTOR3 raised = start + D3DXVECTOR3(0.0f, extra, 0.0f);
    return clear_between(raised, raised + ahead(actor.facing, k_step_probe_high));
}

void actor_turn_toward(const D3DXVECTOR3& v, GoActor& actor, float rate)
{
    // Each pending turn delay skips one whole turn call.
    if (actor.ai.turn_delay > 0) {
        --actor.ai.turn_delay;
        return;
    }
    actor.facing = math_turn_toward(rate, actor.facing, math_atan2f(v.z, v.x));
}

void actor_ai_hover(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    // A surprised actor keeps its height.
    if (ai.surprised) return;
    const GoActor* target = target_of(actor);
    // The target's ground is remembered only while it stands on ground, so a jumping target does
    // not lift the hover base.
    if (target && target->on_ground) ai.target_ground = target->ground_height;
    const float target_ground = target ? ai.target_ground : actor.ground_height;
    const float base =
        ai.state > ACTOR_AI_IDLE ? std::max(actor.ground_height, target_ground) : actor.placement_ground;
    ai.hover_floor = base;
    const EnemyHoverParams& hover = ai.hover_params;
    const float bob = std::sin(hover.bob_phase_deg * MATH_DEGREE) * hover.bob_amplitude;
    // The bob is taken off before the height is adjusted and put back after, so it never builds
    // into the altitude.
    float y = actor.world._42 - bob;
    const float wanted = hover.hover_height + base;
    if (y < wanted) {
        const D3DXVECTOR3 from(actor.world._41, y, actor.world._43);
        const D3DXVECTOR3 up(0.0f, actor.body_radius * k_ceiling_reach + hover.rise_speed, 0.0f);
        // Rising needs a clear ceiling and stops at the wanted height, so y 2, wanted 3 and rise
        // 0.25 give 2.25.
        if (clear_between(from, from + up)) y = std::min(y + hover.rise_speed, wanted);
    } else if (y > wanted) {
        y = std::max(y - hover.sink_speed, wanted);
    }
    actor.world._42 = y + bob;
    ai.hover_params.bob_phase_deg += hover.bob_step_deg;
}

void actor_ai_wander(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    // Wander mode 1 stands still with one skipped turn.
    if (actor.wander_mode == 1) {
        ai.turn_delay = 1;
        halt(actor);
        return;
    }
    if (actor.wander_timer != 0) {
        --actor.wander_timer;
        // Only walking legs re-aim.
        if (actor.wander_toggle == 1 && (actor.wander_timer & k_wander_aim_mask) == 0) wander_turn(actor);
    }
    if (actor.wander_timer == 0) {
        actor.wander_toggle = actor.wander_toggle == 0 ? 1 : 0;
        actor.wander_timer =
            k_wander_base_ticks + static_cast<std::int32_t>(math_rand_u32() >> k_wander_random_shift);
        if (actor.wander_toggle == 1) new_wander_target(actor);
        // The control input's move flag follows the leg: 1 while walking, 0 while standing.
        actor.control_input.move_flag = actor.wander_toggle == 1 ? 1 : 0;
    }
    // Runs on every wander tick; a ledge ahead halts it.
    actor_walk_forward(actor, true, true);
}

void actor_jump(GoActor& actor, float speed)
{
    ani_jump_take_off(actor, actor.script, speed);
    actor.walk_flags |= ACTOR_WALK_STEPPED;
}

bool actor_ledge_ahead(const GoActor& actor, const D3DXVECTOR3& point)
{
    // No ledge is reported for casts that ignore ledges, flyers, actors in the air, or off probe
    // ticks.
    if ((actor.cast_flags & ACTOR_CAST_IGNORES_LEDGES) || actor.flying || !actor.on_ground ||
        (actor.ai.state_counter & k_probe_mask) != 0)
        return false;
    const float d = actor.ai.walk_mode == 0 ? k_ledge_ahead_standing : k_ledge_ahead_walking;
    const D3DXVECTOR3 start = point + ahead(actor.facing, d) + D3DXVECTOR3(0.0f, d, 0.0f);
    // A clear ray means no floor within reach, so a ledge. When standing, the ray starts 1.5 ahead
    // and 1.5 up and ends 6 below the point.
    return clear_between(start, start - D3DXVECTOR3(0.0f, k_ledge_depth, 0.0f));
}

void actor_ai_stop(GoActor& actor, std::int32_t delay)
{
    // Only the low 8 bits are kept, so 257 gives 1.
    actor.ai.turn_delay = delay & 0xFF;
    halt(actor);
}

void actor_walk_forward(GoActor& actor, bool walk, bool use_distance)
{
    ActorAi& ai = actor.ai;
    if (actor_ledge_ahead(actor, actor_position(actor))) {
        // No turn delay is left, so the actor can turn away at once.
        ai.turn_delay = 0;
        halt(actor);
        return;
    }
    EnemyMoveParams& move = ai.move_params;
    float base = move.move_factor;
    if (use_distance) {
        if (ai.target_distance < k_close_distance) base = 0.0f;
        // Walk modes are 0 stand, 1 walk and 2 run, and running needs a run request and no pending
        // turn delay. At 0.5 from the target the mode is 0 whatever was asked.
        ai.walk_mode = base == 0.0f ? 0 : (!walk && ai.turn_delay == 0 ? 2 : 1);
    } else {
        ai.walk_mode = walk ? 1 : 2;
    }
    float c = ai.walk_mode == 2 ? move.run_speed : ai.walk_mode == 1 ? move.walk_speed : 0.0f;
    const float limit = ai.speed_limit;
    // A limit of 0 means none. Otherwise speed_trim carries over between calls and is stepped by
    // trim_down or trim_up while the speed stays on the same side of the limit.
    if (limit != 0.0f) {
        if (limit < c) {
            c -= move.speed_trim;
            if (limit < c) move.speed_trim -= move.trim_down;
        } else {
            c += move.speed_trim;
            if (limit > c) move.speed_trim += move.trim_up;
        }
    }
    // The final speed is the mode speed times the move factor, along the facing; the vertical
    // velocity is kept.
    actor.walk_speed = actor.move_speed = c * base;
    D3DXVECTOR3 velocity = go_velocity(actor);
    velocity.x = actor.walk_speed * std::cos(actor.facing);
    velocity.z = actor.walk_speed * std::sin(actor.facing);
    go_set_velocity(actor, velocity);
}

void actor_start_attack(GoActor& actor, std::uint8_t strength, float hold, float bonus, float factor,
                        float radius, float height, float orbit_radius, float orbit_angle)
{
    // A fresh actor object id marks the attack. It is an enemy-side sphere for two active ticks,
    // with hold truncated to whole ticks, and then the orbit defaults from combat_init_attack are
    // replaced.
    actor.attack_id = go_next_object_id(GO_CLASS_ACTOR);
    combat_init_attack(actor, k_attack_ticks, COMBAT_SIDE_ENEMY, static_cast<std::int32_t>(hold), bonus,
                       factor, radius, actor.attack_id, strength, 0, ATTACK_ELEMENT_NONE);
    actor.attack.orbit_height = height;
    actor.attack.orbit_radius = orbit_radius;
    actor.attack.orbit_angle = orbit_angle;
}

void actor_apply_walk_mode(GoActor& actor)
{
    ActorControlInput& input = actor.control_input;
    // Walking holds INPUT_WALK and moves, running moves without it, and standing does neither;
    // pressed bits are always cleared before the motion step reads them.
    input.pressed = 0;
    input.held = actor.ai.walk_mode == 1 ? INPUT_WALK : 0;
    input.move_flag = actor.ai.walk_mode == 1 || actor.ai.walk_mode == 2 ? 1 : 0;
    actor_motion_step(actor);
}

void actor_ai_idle(GoActor& actor)
{
    const std::int32_t mode = actor.ai.idle_mode;
    // Flyers hover before any idle behaviour.
    if (actor.flying) actor_ai_hover(actor);
    if (mode == k_idle_wander) {
        actor_ai_wander(actor);
    } else if (mode == k_idle_stand || mode == k_idle_stand_delayed) {
        // The delayed stand skips the next turn call.
        actor.ai.turn_delay = mode == k_idle_stand ? 0 : 1;
        halt(actor);
    }
}

void actor_ai_apply_move(std::int32_t command, GoActor& actor)
{
    // Unlisted commands leave the movement as it stands.
    switch (command) {
    case ACTOR_CMD_STOP_TURN:
        actor_ai_stop(actor, 1);
        break;
    case ACTOR_CMD_STOP:
        actor_ai_stop(actor, 0);
        break;
    case ACTOR_CMD_WALK_TO:
        actor_walk_forward(actor, true, true);
        break;
    case ACTOR_CMD_WALK:
        actor_walk_forward(actor, true, false);
        break;
    case ACTOR_CMD_RUN_TO:
        actor_walk_forward(actor, false, true);
        break;
    case ACTOR_CMD_RUN:
        actor_walk_forward(actor, false, false);
        break;
    default:
        break;
    }
}

void actor_ai_awareness(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    // The hit burst is handled even when the actor is stunned.
    if (actor.event_bits & ACTOR_EVENT_HIT_BURST) {
        actor_defeat_drops(actor, k_hit_burst_scale_min, k_hit_burst_scale_max);
        actor_play_sound(actor, k_hit_burst_sound);
    }
    // A stunned actor stops here, so no state runs and no counter advances.
    if (actor.stun != 0) return;
    const GoActor* target = target_of(actor);
    const D3DXVECTOR3 at = actor_position(actor);
    // Without a target, the target vector and distance keep their last values.
    if (target) {
        ai.target_vector = actor_position(*target) - at;
        ai.target_distance = D3DXVec3Length(&ai.target_vector);
    }
    const D3DXVECTOR3 from_home = at - actor.home_point;
    // The home distance is measured before check_way_home may move the home point.
    ai.home_distance = D3DXVec3Length(&from_home);
    check_way_home(actor);

    if (ai.state == ACTOR_AI_IDLE) {
        // Unlike target_counts, the idle watch ignores the cast bit for fighting downed targets.
        if (target && (g_bloody_effect_level > k_bloody_fights_on || target->status.hp >= 1.0f))
            watch(actor, *target);
    } else if (ai.state == ACTOR_AI_ALERT) {
        // A holding move command skips the fight.
        if (target && ai.move_command != ACTOR_CMD_HOLD) fight(actor, *target);
    } else if (ai.state == ACTOR_AI_SURPRISED) {
        stand_surprised(actor);
    }
    // Counters advance last, so a timer set in this think is already one lower after it.
    advance_counters(ai);
}
