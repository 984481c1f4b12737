// The physics step of every actor, once a logic step: colour effects, gravity with air drag,
// moving and turning floors, slippery floors, walls and ceilings by the swept sphere, the hero's
// fall guard, the floor and its tint, landing and falls.
#include "object/actor/actor_local.h"

#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "gfx/ani_dat.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_mesh.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "scenegraph/coll_sweep.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <optional>

namespace {

constexpr float k_flash_decay = 0.075f;
constexpr float k_air_drag_weight = 9.81f;
constexpr float k_fastest_fall_step = -0.65f;
constexpr float k_fastest_sink_step = -0.05f; // submerged
constexpr float k_fastest_rise_submerged = 0.1f;
constexpr float k_ground_probe_length = 510.0f;
constexpr float k_slide_force = 0.02f;
constexpr float k_slide_lift = 0.1f;
constexpr float k_carry_factor = 0.99f;
constexpr float k_floor_reach = 1.6f; // carries and gives its surface within this height
constexpr float k_x_spin_lift = 0.01f;
constexpr float k_z_spin_lift = 0.001f;
constexpr float k_ceiling_probe_factor = 1.05f;
constexpr float k_wall_nudge = 0.01f;
constexpr float k_wall_nudge_turn = 1.186824f;
constexpr float k_hero_rise_step = 0.344264f;
constexpr float k_hero_rise_above_safe = 5.2f;
constexpr std::uint8_t k_bounce_reverse_last = 2;
constexpr std::uint8_t k_bounce_end = 21;
constexpr float k_landing_margin_resting = 0.4f;
constexpr float k_landing_margin = 0.01f;
constexpr float k_terminal_speed = -0.5f;
constexpr float k_stun_fall_damping = 0.985f;
constexpr float k_fall_action_height = 3.0f;
constexpr float k_settle_rate = 0.65f;
constexpr float k_camera_height_rate = 0.15f;
constexpr float k_flyer_rise_damping = 0.1f;
constexpr std::uint32_t k_accessory_no_slide = 0x4000;
constexpr std::uint16_t k_neutral_colour = 0x8410;

constexpr std::int32_t k_move_walk = 1;
constexpr std::int32_t k_move_run = 2;
constexpr std::int32_t k_move_air = 3;
constexpr std::int32_t k_jump_phase_falling = 2;
constexpr std::int32_t k_jump_phase_landed = 3;
constexpr std::int32_t k_fall_mark = 2;
constexpr std::int32_t k_landing_mark = 3;
constexpr std::uint32_t k_fall_action_priority_max = 2;

// What one step carries from stage to stage.
struct PhysicsStep {
    float dt;
    bool was_on_ground;
    D3DXVECTOR3 start;    // the position at the start of the step
    D3DXVECTOR3 velocity; // x and z drive the step; y is the vertical speed of the step
    D3DXVECTOR3 move;
    D3DXVECTOR3 position; // where the step ends
    HitSegment floor;
    bool found_floor = false;
    bool landed = false;
};

float air_dragged(float v)
{
    return 0.5f * (v + 0.5f * k_air_drag_weight * std::fabs(v) * v);
}

float vertical_speed_of_step(const GoActor& actor)
{
    float v = actor.vertical_speed;
    if (actor.flying) return v;
    if (!actor.on_ground) v = air_dragged(v);
    float limit = k_fastest_fall_step;
    if (actor.submerged) {
        v = std::min(v, k_fastest_rise_submerged);
        limit = k_fastest_sink_step;
    }
    return std::max(v, limit);
}

void fall_guard_bounce(GoActor& actor, PhysicsStep& step)
{
    if (actor.fall_guard_counter == 0) return;
    if (g_whole_tick) ++actor.fall_guard_counter;
    if (actor.fall_guard_counter <= k_bounce_reverse_last) {
        step.velocity.x = -step.velocity.x;
        step.velocity.z = -step.velocity.z;
    } else {
        step.velocity.x = 0.0f;
        step.velocity.z = 0.0f;
    }
    if (actor.fall_guard_counter >= k_bounce_end) actor.fall_guard_counter = 0;
}

bool floor_within_reach(float y, const HitSegment& floor)
{
    return y - floor.hit_point.y <= k_floor_reach;
}

bool slides(const GoActor& actor)
{
    if (!(actor.cast_flags & ACTOR_CAST_NO_SLIDE)) return true;
    return actor.cast == ACTOR_CAST_HERO && !(g_play_state.equip_bonus.accessory_bits & k_accessory_no_slide);
}

void slide(GoActor& actor, const PhysicsStep& step)
{
    const Vec3& n = step.floor.triangle.normal;
    D3DXVECTOR3 down(n.x, -n.y, n.z);
    D3DXVec3Normalize(&down, &down);
    const D3DXVECTOR3 push(down.x, down.y + (1.0f - down.y) * k_slide_lift, down.z);
    actor.push_velocity += push * (step.dt * k_slide_force);
}

// The turn of the offset from the floor's pivot by the floor's spin of this step.
D3DXVECTOR3 spun_offset(const D3DXVECTOR3& offset, const GoMesh& floor, float dt)
{
    const D3DXVECTOR3 angles = floor.spin_speeds * (MATH_DEGREE * dt);
    D3DXMATRIX turn;
    D3DXVECTOR3 turned = offset;
    if (angles.y != 0.0f) D3DXVec3TransformNormal(&turned, &turned, D3DXMatrixRotationY(&turn, angles.y));
    if (angles.x != 0.0f) D3DXVec3TransformNormal(&turned, &turned, D3DXMatrixRotationX(&turn, angles.x));
    if (angles.z != 0.0f) D3DXVec3TransformNormal(&turned, &turned, D3DXMatrixRotationZ(&turn, angles.z));
    return turned;
}

void ride(GoActor& actor, PhysicsStep& step)
{
    const GoMesh& floor = *static_cast<GoMesh*>(g_pool_mesh.active[step.floor.mesh_index]);
    actor.carry_velocity = floor.velocity;
    actor.carry_flag = 1;
    if (floor.spin_speeds == D3DXVECTOR3(0.0f, 0.0f, 0.0f)) return;
    const D3DXVECTOR3 offset = step.start - matrix_position(floor.world);
    step.move += spun_offset(offset, floor, step.dt) - offset;
    if (floor.spin_speeds.x != 0.0f) step.move.y += k_x_spin_lift;
    if (floor.spin_speeds.z != 0.0f) step.move.y += k_z_spin_lift;
}

void floor_effects(GoActor& actor, PhysicsStep& step)
{
    if (actor.flying || !step.found_floor) return;
    if (actor.on_ground) {
        if (coll_triangle_surface(step.floor.triangle) == ACTOR_SURFACE_SLIPPERY && slides(actor))
            slide(actor, step);
        if (step.floor.mesh_index >= 0) ride(actor, step);
    }
    if (actor.carry_flag && floor_within_reach(step.start.y, step.floor))
        step.move += actor.carry_velocity * (step.dt * k_carry_factor);
}

void ceiling(GoActor& actor, const PhysicsStep& step)
{
    if ((actor.cast_flags & ACTOR_CAST_NO_CEILING_PROBE) || actor.vertical_speed <= 0.0f) return;
    HitSegment probe;
    const D3DXVECTOR3 up(0.0f, actor.body_radius * k_ceiling_probe_factor, 0.0f);
    hit_segment_init_simple(step.start, step.start + up, probe);
    if (!hit_segment_meshes_c(probe)) return;
    actor.vertical_speed = 0.0f;
    actor.previous_vertical_speed = 0.0f;
}

// A sweep never carries the body farther than its move, whatever the solver's nudges add.
D3DXVECTOR3 sweep(const GoActor& actor, const D3DXVECTOR3& from, const D3DXVECTOR3& move)
{
    const float length = D3DXVec3Length(&move);
    if (length == 0.0f) return from;
    HitSphere sphere;
    hit_sphere_init(from, from + move, actor.body_radius, sphere);
    hit_sphere_meshes_c(sphere);
    D3DXVECTOR3 moved = sphere.resolved - from;
    if (actor.keep_height) moved.y = 0.0f;
    const float moved_length = D3DXVec3Length(&moved);
    if (moved_length > length) moved *= length / moved_length;
    return from + moved;
}

D3DXVECTOR3 turned_about_y(const D3DXVECTOR3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.z * s, v.y, v.x * s + v.z * c};
}

// Each sweep ends within its move of where it starts: the move's and both nudges' sweeps stay
// within this many move lengths of the step's start, and share what one gathering finds there.
constexpr float k_walls_reach = 1.0f + 2.0f * k_wall_nudge + 0.01f;

void walls(const GoActor& actor, PhysicsStep& step)
{
    const float length = D3DXVec3Length(&step.move);
    if (length > 0.0f) hit_sweep_area_begin_c(step.start, length * k_walls_reach, actor.body_radius);
    step.position = sweep(actor, step.start, step.move);
    const D3DXVECTOR3 nudge = step.move * k_wall_nudge;
    step.position = sweep(actor, step.position, turned_about_y(nudge, k_wall_nudge_turn));
    step.position = sweep(actor, step.position, turned_about_y(nudge, -k_wall_nudge_turn));
    hit_sweep_area_end();
}

void hero_rise_limits(const GoActor& actor, PhysicsStep& step)
{
    if (actor.cast != ACTOR_CAST_HERO || step.was_on_ground || play_flag(GF_BATTLE)) return;
    step.position.y = std::min(step.position.y, step.start.y + k_hero_rise_step);
    step.position.y = std::min(step.position.y, actor.last_safe_position.y + k_hero_rise_above_safe);
}

void fall_guard(GoActor& actor, PhysicsStep& step)
{
    if (!(actor.cast_flags & ACTOR_CAST_FALL_GUARD) || script_event_running()) {
        actor.fall_guard_counter = 0;
        return;
    }
    if (step.found_floor) return;
    const D3DXVECTOR3& safe = actor.last_safe_position;
    step.position.x = safe.x;
    step.position.z = safe.z;
    if (step.was_on_ground || actor.fall_guard_counter != 0) return;
    if (step.start.x != safe.x || step.start.z != safe.z) return;
    step.velocity.x = -step.velocity.x;
    step.velocity.z = -step.velocity.z;
    actor.fall_guard_counter = 1;
    step.position = safe;
}

// A float outside a byte's range has no defined conversion: the tint saturates first.
std::int8_t tint_byte(float value)
{
    return static_cast<std::int8_t>(std::clamp(std::trunc(value), -128.0f, 127.0f));
}

// The channels of an R5G6B5 colour, each in -128..127 around the neutral colour.
D3DXVECTOR3 tint_of(std::uint16_t c)
{
    return {float(((c >> 8) & 0xF8) - 128), float(((c >> 3) & 0xFC) - 128), float((c & 0x1F) * 8 - 128)};
}

// The corner colours of the set-A floor below, interpolated at the point; no floor, no tint.
void read_floor_tint(GoActor& actor, const D3DXVECTOR3& at)
{
    std::fill(std::begin(actor.floor_tint), std::end(actor.floor_tint), std::int8_t{0});
    HitSegment probe;
    hit_segment_init_simple(at, at - D3DXVECTOR3(0.0f, k_ground_probe_length, 0.0f), probe);
    if (!hit_segment_meshes_a(probe)) return;
    const CollisionTriangle& triangle = probe.triangle;
    const std::uint16_t colours[3] = {coll_triangle_colour(triangle, 0), coll_triangle_colour(triangle, 1),
                                      coll_triangle_colour(triangle, 2)};
    if (std::all_of(std::begin(colours), std::end(colours),
                    [](std::uint16_t c) { return c == k_neutral_colour; }))
        return;
    float t = 0.0f, u = 0.0f, v = 0.0f;
    if (!math_vertical_ray_triangle(vec3_from_d3dx(at), triangle.a, triangle.b, triangle.c, t, u, v)) return;
    const D3DXVECTOR3 c0 = tint_of(colours[0]);
    const D3DXVECTOR3 tint = c0 + (tint_of(colours[1]) - c0) * u + (tint_of(colours[2]) - c0) * v;
    actor.floor_tint[0] = tint_byte(tint.x);
    actor.floor_tint[1] = tint_byte(tint.y);
    actor.floor_tint[2] = tint_byte(tint.z);
}

void store(GoActor& actor, const PhysicsStep& step)
{
    go_set_velocity(actor, step.velocity);
    matrix_set_position(actor.world, step.position);
    if (!step.found_floor) return;
    actor.on_ground = 1;
    actor.last_safe_position = step.position;
    const HitSegment& floor = step.floor;
    actor.probe_surface = coll_triangle_surface(floor.triangle);
    if (!(step.position.y > floor.hit_point.y)) return;
    actor.ground_height = floor.hit_point.y;
    if (floor_within_reach(step.position.y, floor)) actor.standing_surface = actor.probe_surface;
    actor.floor_normal = vec3_to_d3dx(floor.triangle.normal);
    read_floor_tint(actor, step.position);
}

bool finite_point(const D3DXVECTOR3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A runaway speed (a damaged table's huge movement values) would carry the actor past every finite
// point, or a sweep's squared lengths past every finite number, and the step's arithmetic on to NaN:
// such a step leaves it where it stood, at rest.
void hold_runaway(PhysicsStep& step)
{
    if (finite_point(step.start + step.move) && std::isfinite(D3DXVec3LengthSq(&step.move))) return;
    step.move = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    step.velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void move_freely(GoActor& actor, PhysicsStep& step)
{
    step.position = step.start + step.move;
    step.position.y = std::max(step.position.y, actor.ground_height);
    go_set_velocity(actor, step.velocity);
    matrix_set_position(actor.world, step.position);
}

void collide(GoActor& actor, PhysicsStep& step)
{
    hit_segment_init_simple(step.start, step.start - D3DXVECTOR3(0.0f, k_ground_probe_length, 0.0f),
                            step.floor);
    step.found_floor = hit_segment_meshes_c(step.floor);
    floor_effects(actor, step);
    ceiling(actor, step);
    walls(actor, step);
    hero_rise_limits(actor, step);
    fall_guard(actor, step);
    store(actor, step);
}

void land(GoActor& actor, PhysicsStep& step)
{
    actor.fall_guard_counter = 0;
    actor.on_ground = 1;
    if (actor.status.hp >= 1.0f) actor.stun = 0;
    AniScript& script = actor.script;
    if (script.current_action == ACTOR_ACTION_JUMP && actor.jump_phase >= 1) {
        if (actor.move_mode == k_move_walk) {
            script.RequestAction(ACTOR_ACTION_WALK, false);
        } else if (actor.move_mode == k_move_run) {
            script.RequestAction(ACTOR_ACTION_RUN, false);
            script.Step(&actor);
        } else {
            actor.jump_phase = k_jump_phase_landed;
            script.stop_mark = -1;
            script.RunUntilMark(&actor, k_landing_mark);
        }
    }
    step.landed = true;
    actor.carry_flag = 0;
}

void start_fall(GoActor& actor, float feet)
{
    AniScript& script = actor.script;
    if (actor_current_action_priority(script) > k_fall_action_priority_max) return;
    if (script.current_action == ACTOR_ACTION_JUMP || feet - actor.ground_height <= k_fall_action_height)
        return;
    if (script.switches[ANI_SWITCH_JUMPED] || !script.RequestAction(ACTOR_ACTION_JUMP, false)) return;
    actor.move_mode = k_move_air;
    actor.jump_phase = k_jump_phase_falling;
    script.follow_up = ACTOR_ACTION_JUMP;
    script.RunUntilMark(&actor, k_fall_mark);
    script.stop_mark = k_landing_mark;
}

void gravity_and_landing(GoActor& actor, PhysicsStep& step)
{
    float y = actor.world._42;
    const float feet = y - actor.foot_offset;
    const bool resting = !actor.submerged && actor.vertical_speed <= 0.0f;
    const float margin = resting ? k_landing_margin_resting : k_landing_margin;
    actor.vertical_speed -= (actor.submerged ? ACTOR_GRAVITY_SUBMERGED : ACTOR_GRAVITY) * step.dt;
    if (actor.vertical_speed < k_terminal_speed) {
        actor.vertical_speed = k_terminal_speed;
        actor.previous_vertical_speed = k_terminal_speed;
    }
    if (actor.stun != 0 && actor.vertical_speed < 0.0f) actor.vertical_speed *= k_stun_fall_damping;
    if (feet < actor.ground_height + margin) {
        if (!step.was_on_ground) land(actor, step);
        actor.vertical_speed = 0.0f;
        actor.camera_height_goal = actor.ground_height + actor.foot_offset;
        y += (actor.camera_height_goal - y) * step.dt * k_settle_rate;
        actor.world._42 = y;
        return;
    }
    actor.on_ground = 0;
    start_fall(actor, feet);
}

// A body in the air as the physics step moves it, a whole step at a time.
struct AirBody {
    float feet = 0.0f; // over the floor it left
    float speed = 0.0f, previous = 0.0f;

    // The take-off lifts the feet by its speed at once.
    void take_off(float take_off_speed)
    {
        speed = previous = take_off_speed;
        feet += take_off_speed;
    }
    // The feet move by the mean of the last speed and the dragged one; then gravity slows the body.
    // Gives the move.
    float step()
    {
        const float rise = (previous + std::max(air_dragged(speed), k_fastest_fall_step)) * 0.5f;
        feet += rise;
        previous = speed;
        speed = std::max(speed - ACTOR_GRAVITY, k_terminal_speed);
        return rise;
    }
};

// The hands on the swing key and the air combo's swings they start, each as soon as the pace lets
// it. A press once the key has been let go and the window holds room for it: during a running swing
// it asks for the combo's next swing, which starts the tick after the running one lets it or gives
// way; else it starts the combo anew at once.
class SwingHands {
public:
    explicit SwingHands(const AirPace& pace) : m_pace(pace) {}

    // From the tick on the hands press as fast as they can.
    void start(std::int32_t tick)
    {
        m_pressing = true;
        m_from = tick;
    }
    void stop() { m_pressing = false; }
    // What the swing that starts at the tick adds to the hero's vertical speed; 0 when none starts.
    float lift(std::int32_t tick)
    {
        if (m_running && tick > m_last_swing + m_pace.length) m_running = false;
        press(tick);
        if (m_request == Request::none ||
            (m_request == Request::next && m_running && tick <= m_last_swing + m_pace.gap))
            return 0.0f;
        if (m_request == Request::anew) m_step = 0;
        m_request = Request::none;
        m_running = true;
        m_last_swing = tick;
        ++m_swings;
        return PLAYER_AIR_COMBO_RISE[m_step++ % std::size(PLAYER_AIR_COMBO_RISE)];
    }
    // The running swing gives way to a fall.
    void give_way() { m_running = false; }
    std::int32_t swings() const { return m_swings; }
    // No swing runs or waits: the hero may jump.
    bool idle() const { return m_request == Request::none && !m_running; }

private:
    enum class Request { none, next, anew };
    static constexpr std::int32_t k_never = -1'000'000;

    void press(std::int32_t tick)
    {
        while (!m_presses.empty() && tick - m_presses.front() >= m_pace.window)
            m_presses.pop_front();
        if (!m_pressing || m_request != Request::none || tick < m_from ||
            tick < m_last_press + m_pace.repeat || std::ssize(m_presses) >= m_pace.presses)
            return;
        m_presses.push_back(tick);
        m_last_press = tick;
        m_request = m_running ? Request::next : Request::anew;
    }

    AirPace m_pace;
    std::deque<std::int32_t> m_presses;
    std::int32_t m_last_press = k_never, m_last_swing = k_never, m_from = 0, m_swings = 0;
    std::size_t m_step = 0;
    Request m_request = Request::none;
    bool m_pressing = false, m_running = false;
};

// One flight of the hero's: how many swings he starts before his air jump and the first's tick;
// the air jump pressed at the tick, or once his swings and his speed let him; his swings again this
// many ticks after its press.
struct FlightPlan {
    std::int32_t swings_before, first_swing, air_jump, swings_after;
};

struct FlightTop {
    float top;
    std::int32_t air_jump; // the tick the air jump was pressed
};

// The fastest the hero may rise as he presses his air jump: his jump lets him once he falls, and
// the stand or the fall a swing ends in as soon as his speed lets him.
float air_jump_at_most(std::int32_t swings_before)
{
    return swings_before > 0 ? PLAYER_AIR_JUMP_AT_MOST : PLAYER_FALLING_AT_MOST;
}

// The top of the planned flight, until the hero is back down at the floor he left. None when the
// plan cannot be flown: the air combo begun once he no longer rises, or no air jump before he lands.
std::optional<FlightTop> flight_top(float take_off_speed, const AirPace& pace, const FlightPlan& plan)
{
    AirBody body;
    body.take_off(take_off_speed);
    float top = body.feet;
    SwingHands hands(pace);
    if (plan.swings_before > 0) hands.start(plan.first_swing);
    std::optional<std::int32_t> air_jump;
    for (std::int32_t tick = 1;; ++tick) {
        if (!air_jump && hands.swings() == plan.swings_before) {
            hands.stop();
            if (tick >= plan.air_jump && hands.idle() && body.speed <= air_jump_at_most(plan.swings_before)) {
                air_jump = tick;
                hands.start(tick + plan.swings_after);
            }
        }
        const float lift = hands.lift(tick);
        if (lift > 0.0f && !air_jump && hands.swings() == 1 && body.speed <= 0.0f) return std::nullopt;
        body.speed += lift;
        if (air_jump && tick == *air_jump + pace.take_off) body.take_off(take_off_speed);
        const float feet = body.feet;
        body.step();
        top = std::max(top, body.feet);
        if (std::min(feet, body.feet) > k_fall_action_height) hands.give_way();
        if (body.feet < 0.0f) return air_jump ? std::optional(FlightTop{top, *air_jump}) : std::nullopt;
    }
}

// The ticks a jump taken off at the speed rises: the air combo begins only then.
std::int32_t rising_ticks(float take_off_speed)
{
    AirBody body;
    body.take_off(take_off_speed);
    std::int32_t ticks = 0;
    for (; body.speed > 0.0f; ++ticks)
        body.step();
    return ticks;
}

// The top of the highest flight with this many swings before the air jump, over when the first of
// them, the air jump and the swings after it come: from the tick after its press, as one pressed
// with it gives way to the jump. None when no such flight can be flown.
std::optional<float> highest_flight_top(float take_off_speed, const AirPace& pace, std::int32_t before)
{
    std::optional<float> highest;
    const std::int32_t last_first = before == 0 ? 1 : rising_ticks(take_off_speed);
    for (std::int32_t first = 1; first <= last_first; ++first)
        for (std::int32_t after = 1; after <= pace.gap + 1; ++after) {
            std::int32_t air_jump = 1;
            while (const std::optional<FlightTop> flight = flight_top(take_off_speed, pace,
                                                                      {.swings_before = before,
                                                                       .first_swing = first,
                                                                       .air_jump = air_jump,
                                                                       .swings_after = after})) {
                highest = std::max(highest.value_or(0.0f), flight->top);
                air_jump = flight->air_jump + 1;
            }
        }
    return highest;
}

} // namespace

std::uint32_t actor_current_action_priority(const AniScript& script)
{
    const AniAction* action = script.set ? ani_find_action(*script.set, script.current_action) : nullptr;
    return action ? action->priority : 0;
}

float actor_jump_rise(float take_off_speed)
{
    AirBody body;
    body.take_off(take_off_speed);
    float top = body.feet;
    while (body.step() > 0.0f)
        top = body.feet;
    return top;
}

float actor_highest_rise(float take_off_speed, const AirPace& pace)
{
    float highest = 0.0f;
    for (std::int32_t before = 0;
         const std::optional<float> top = highest_flight_top(take_off_speed, pace, before); ++before)
        highest = std::max(highest, *top);
    return highest;
}

void actor_physics_step(GoActor& actor)
{
    PhysicsStep step{};
    step.dt = g_frame_step;
    step.was_on_ground = actor.on_ground != 0;
    step.start = matrix_position(actor.world);
    step.velocity = go_velocity(actor);

    actor_color_blend_step(actor, step.dt, g_whole_tick != 0);
    if (actor.flash != 0.0f) actor.flash = std::max(actor.flash - step.dt * k_flash_decay, 0.0f);
    step.velocity.y = vertical_speed_of_step(actor);
    fall_guard_bounce(actor, step);
    step.move = D3DXVECTOR3(step.dt * step.velocity.x,
                            (actor.previous_vertical_speed + step.velocity.y) * step.dt * 0.5f,
                            step.dt * step.velocity.z);
    actor.previous_vertical_speed = actor.vertical_speed;
    hold_runaway(step);

    if (actor.cast_flags & ACTOR_CAST_NO_COLLISION)
        move_freely(actor, step);
    else
        collide(actor, step);
    actor.hit_shape.centre = step.position + D3DXVECTOR3(0.0f, actor.hit_shape_height, 0.0f);

    if (actor.flying) {
        if (actor.vertical_speed > 0.0f)
            actor.vertical_speed -= actor.vertical_speed * k_flyer_rise_damping * step.dt;
    } else {
        gravity_and_landing(actor, step);
        actor.camera_height +=
            (actor.camera_height_goal - actor.camera_height) * step.dt * k_camera_height_rate;
    }

    if (g_whole_tick) actor.event_bits = 0;
    if (step.landed) actor.event_bits |= ACTOR_EVENT_LANDED;
}
