// The wall bouncer: a kind that pays no one attention. It walks straight on without pause, hurts
// whoever touches it, climbs the ledges in its way, slides along the walls it meets aslant and
// turns off by a random angle from a wall met head-on, a knock or a stand-still. It never enters
// the map's exits.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_region.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float k_low_step = 2.7f;  // the climbable height on odd tick counters
constexpr float k_high_step = 4.5f; // and on even ones
constexpr float k_ray_lift = 0.5f;  // the low rays' height over the floor
constexpr float k_ray_back = 0.1f;  // the climb's rays start this far behind it
constexpr float k_headroom = 0.4f;  // over the step's height
constexpr float k_wall_climb_rise = 0.36f;
constexpr std::int32_t k_wall_test_every = 10;
constexpr float k_wall_most_y = 0.25f;   // a normal's |y| below it is a wall's
constexpr float k_wall_head_on = -0.85f; // the facing against the wall's normal below it: head-on
constexpr float k_wall_ray_side = 0.5f;
constexpr std::uint32_t k_blocked_turn = 3;
constexpr std::uint32_t k_knocked = 4;
constexpr float k_knock_sq = 0.01f;
constexpr float k_still_sq = 0.001f;

D3DXVECTOR3 ahead(const GoActor& actor)
{
    return {std::cos(actor.facing), 0.0f, std::sin(actor.facing)};
}

float step_height(const GoActor& actor)
{
    return actor.ai.tick_counter % 2 != 0 ? k_low_step : k_high_step;
}

bool ray_hits(const D3DXVECTOR3& start, const D3DXVECTOR3& delta)
{
    HitSegment record;
    return enemy_segment_hit(start, delta, record);
}

// Blocked low `reach` x its facing ahead, clear `height` higher, and room above it to rise that
// far: a step it can climb.
bool climbable(const GoActor& actor, float reach, float height)
{
    const D3DXVECTOR3 f = ahead(actor);
    const D3DXVECTOR3 at = actor_position(actor);
    const D3DXVECTOR3 foot(at.x - k_ray_back * f.x, actor.ground_height, at.z - k_ray_back * f.z);
    const D3DXVECTOR3 low = foot + D3DXVECTOR3(0.0f, k_ray_lift, 0.0f);
    return ray_hits(low, reach * f) && !ray_hits(low + D3DXVECTOR3(0.0f, height, 0.0f), 4.0f * f) &&
           !ray_hits(foot, D3DXVECTOR3(0.0f, height + k_headroom, 0.0f));
}

// Off by 5 to 65 degrees, to its turn sign's side.
void turn_off(const GoActor& actor, Kind48Words& words)
{
    const float side = words.turn_sign == 1 ? -1.0f : 1.0f;
    const float r = math_rand_range(-15.0f, 45.0f);
    words.wander_heading = actor.facing + side * (r + 20.0f) * std::numbers::pi_v<float> / 180.0f;
}

void climb_ledge(GoActor& actor)
{
    const float h = step_height(actor);
    if (actor.on_ground == 0 || !climbable(actor, 2.0f, h)) return;
    enemy_hop(actor, 0.1f * h * (h > 2.8f ? 0.8f : 1.0f));
}

// The normal of the first wall one of three rays ahead meets, from its middle and half a unit to
// either side; none: false.
bool wall_ahead(const GoActor& actor, D3DXVECTOR3& normal)
{
    const D3DXVECTOR3 f = ahead(actor);
    const D3DXVECTOR3 middle = actor_position(actor) + D3DXVECTOR3(0.0f, k_ray_lift, 0.0f);
    const D3DXVECTOR3 side(-k_wall_ray_side * f.z, 0.0f, k_wall_ray_side * f.x);
    for (const D3DXVECTOR3& start : {middle, middle + side, middle - side}) {
        HitSegment record;
        if (!enemy_segment_hit(start, 2.0f * f, record)) continue;
        const Vec3& n = record.triangle.normal;
        if (std::fabs(n.y) >= k_wall_most_y) continue;
        normal = D3DXVECTOR3(n.x, n.y, n.z);
        return true;
    }
    return false;
}

// Every tenth tick on the ground: a wall ahead is climbed when it can be, else turned off from
// head-on or followed along the way it slides.
void meet_wall(GoActor& actor, Kind48Words& words)
{
    if (actor.ai.tick_counter % k_wall_test_every != 0 || actor.on_ground == 0) return;
    D3DXVECTOR3 normal;
    if (!wall_ahead(actor, normal)) return;
    const D3DXVECTOR3 f = ahead(actor);
    const float d = D3DXVec3Dot(&normal, &f);
    if (climbable(actor, 4.0f, step_height(actor))) enemy_hop(actor, k_wall_climb_rise);
    if (actor.on_ground == 0) return;
    const D3DXVECTOR3 at = actor_position(actor);
    if (d < k_wall_head_on)
        turn_off(actor, words);
    else
        words.wander_heading = math_atan2f(at.z - words.last_position.z, at.x - words.last_position.x);
}

void kind48_start(GoActor& actor, Kind48Words& words)
{
    enemy_ai_start(actor);
    words.turn_sign = enemy_value() & 1;
    actor.cast_flags |= ACTOR_CAST_UNTARGETABLE;
    words.last_position = actor_position(actor);
    words.blocked = 0;
    if (play_flag(GF_VERY_EASY) == 0) return;
    for (int element = 0; element < 4; ++element)
        actor.status.resist[element] = 0.0f;
}

void kind48_walk(GoActor& actor, Kind48Words& words)
{
    ActorAi& ai = actor.ai;
    ai.move_command = ACTOR_CMD_RUN_TO;
    ai.target_mode = ACTOR_AIM_AHEAD;
    if (ai.command_timer == 0) {
        ai.command_timer = enemy_duration(120, 300);
        words.turn_sign = enemy_value() & 1;
    }
    climb_ledge(actor);
    meet_wall(actor, words);
    const float w = words.wander_heading;
    actor_turn_toward(D3DXVECTOR3(std::cos(w), 0.0f, std::sin(w)), actor, ai.move_params.turn_rate);
}

// Never inside an exit; knocked about or standing still, it turns off.
void kind48_watch(GoActor& actor, Kind48Words& words)
{
    D3DXVECTOR3 at = actor_position(actor);
    if (region_entry_contains(at.x, at.y, at.z)) {
        at = words.last_position;
        actor.world._41 = at.x;
        actor.world._42 = at.y;
        actor.world._43 = at.z;
    }
    const D3DXVECTOR3& bump = actor.bump_velocity;
    const D3DXVECTOR3 moved = words.last_position - bump - at;
    if (D3DXVec3Dot(&bump, &bump) > k_knock_sq)
        words.blocked += k_knocked;
    else if (moved.x * moved.x + moved.z * moved.z < k_still_sq)
        ++words.blocked;
    else
        words.blocked = 0;
    if (words.blocked >= k_blocked_turn) {
        turn_off(actor, words);
        words.blocked = 0;
    }
    words.last_position = at;
}

} // namespace

void actor_kind48_think(GoActor& actor)
{
    Kind48Words& words = actor.ai.words<Kind48Words>();
    if (actor.stun != 0) return;
    actor_start_attack(actor, 2, 20.0f, 0.0f, 1.0f, 0.75f, 0.0f, 0.0f, 0.0f);
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        kind48_start(actor, words);
        break;
    case ACTOR_AI_IDLE:
        actor_ai_set_alert(actor);
        kind48_walk(actor, words);
        break;
    case ACTOR_AI_ALERT:
        kind48_walk(actor, words);
        break;
    default:
        break;
    }
    kind48_watch(actor, words);
}
