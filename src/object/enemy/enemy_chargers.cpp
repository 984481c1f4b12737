// The chargers: kinds that rush at their target. Kind 8 rolls an attack sphere round itself and
// follows a hero who escapes it with a second attack; kind 12 winds up and charges in a straight
// line that slows; kind 20 rams along its facing, crashes into walls and is nearly unhurt while it
// rams. The charges live inside the attack actions, timed by the marks of the animation script.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_hit.h"
#include "game/g_region.h"
#include "game/g_screen_fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// The squared distance of the hero's next position from the actor; nothing without a hero.
std::optional<float> hero_next_apart_sq(const GoActor& actor)
{
    if (g_player == nullptr) return std::nullopt;
    const D3DXVECTOR3 apart = enemy_next_position(*g_player) - actor_position(actor);
    return D3DXVec3Dot(&apart, &apart);
}

// ---- Kind 8 ---------------------------------------------------------------------------------------

// Its sphere: a cylinder of radius 2.3 round itself, renewed while it lasts.
constexpr EnemyAttackRecord k_kind08_sphere = {.cylinder = 1,
                                               .radius = 2.3f,
                                               .orbit_height = 0.1f,
                                               .half_height = 0.2f,
                                               .active_ticks = 5,
                                               .hold = 30,
                                               .strength = 1,
                                               .factor = 1.7f};
constexpr std::int32_t k_kind08_rearm_ticks = 5;
constexpr float k_kind08_near = 3.25f;
constexpr float k_kind08_near_sq = k_kind08_near * k_kind08_near;

// Every direction but the exact opposite of the target's.
void kind08_start(GoActor& actor)
{
    if (enemy_facing_within(actor, k_pi)) enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 40, 30);
}

bool kind08_near(const GoActor& actor)
{
    const std::optional<float> hero_apart = hero_next_apart_sq(actor);
    return enemy_distance(actor) < k_kind08_near || (hero_apart && *hero_apart < k_kind08_near_sq);
}

// While the sphere rolls it holds the stop and its cooldown short, so the cooldown counts from the
// end of the action; a hero escaping the sphere draws the second attack.
void kind08_follow_through(GoActor& actor)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) return;
    actor.ai.command_timer = 12;
    actor.ai.cooldown = enemy_duration(12, 30);
    const std::optional<float> hero_apart = hero_next_apart_sq(actor);
    if (actor.script.mark == 1 && hero_apart && *hero_apart > k_kind08_near_sq)
        actor.script.RequestAction(ACTOR_ACTION_ATTACK2, false);
}

// It never walks up by itself: it stands and waits for the hero to come near.
void kind08_fight(GoActor& actor)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) enemy_set_move(actor, ACTOR_CMD_STOP, 60);
    const bool rolling = enemy_action_playing(actor, ACTOR_ACTION_ATTACK);
    if (enemy_give_up(actor) && !rolling) return;
    if (enemy_distance(actor) < ENEMY_CLOSE_REACH && !rolling) {
        if (!enemy_ready(actor)) return;
        kind08_start(actor);
    } else if (kind08_near(actor) && !rolling && enemy_ready(actor) && enemy_per_mille(100)) {
        kind08_start(actor);
    }
    kind08_follow_through(actor);
}

// ---- Kind 12 --------------------------------------------------------------------------------------

struct Kind12Words {
    float charge_factor; // x the base run factor; falls through the charge
    float base_run_factor;
    float base_turn_rate;
};

constexpr float k_kind12_reach = 3.5f;
constexpr float k_kind12_slowing = 0.85f; // of the charge factor, each think of the charge

// Nothing surprises it.
void kind12_start(GoActor& actor)
{
    actor.cast_flags |= ACTOR_CAST_UNTARGETABLE;
    Kind12Words& words = actor.ai.words<Kind12Words>();
    words.base_run_factor = actor.ai.move_params.run_speed;
    words.base_turn_rate = actor.ai.move_params.turn_rate;
}

void kind12_choose_walk(GoActor& actor)
{
    if (actor.ai.move_command != ACTOR_CMD_NONE) return;
    if (enemy_per_mille(100) && enemy_distance(actor) > 10.0f)
        enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(50, 50));
    else
        enemy_set_move(actor, ACTOR_CMD_RUN_TO, enemy_duration(40, 40));
}

// One time in five the long charge (action 8), else the short one (action 7).
void kind12_attack(GoActor& actor)
{
    const float distance = enemy_distance(actor);
    if (distance >= k_kind12_reach || enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) return;
    if (!(enemy_per_mille(100) || distance < ENEMY_CLOSE_REACH) || !enemy_ready(actor) ||
        !enemy_facing_within(actor, ENEMY_FACING_45))
        return;
    const bool long_charge = enemy_per_mille(200);
    actor.ai.words<Kind12Words>().charge_factor = long_charge ? 9.0f : 6.0f;
    enemy_start_attack(actor, long_charge ? ACTOR_ACTION_ATTACK2 : ACTOR_ACTION_ATTACK,
                       long_charge ? 240 : 90, 90);
}

void kind12_fight(GoActor& actor)
{
    kind12_choose_walk(actor);
    if (!enemy_give_up(actor)) kind12_attack(actor);
}

// Mark 0 winds up, standing and turning to the target; mark 1 runs straight along the facing,
// slower each think, whatever the target does; any later mark recovers.
void kind12_charge(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    Kind12Words& words = ai.words<Kind12Words>();
    ai.move_params.run_speed = words.base_run_factor;
    ai.move_params.turn_rate = words.base_turn_rate;
    ai.target_mode = ACTOR_AIM_TARGET;
    const bool long_charge = enemy_action_playing(actor, ACTOR_ACTION_ATTACK2);
    if (!long_charge && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) return;
    switch (actor.script.mark) {
    case 0:
        ai.move_params.turn_rate = words.base_turn_rate * (long_charge ? 1.5f : 0.25f);
        words.charge_factor = long_charge ? 12.0f : 6.0f;
        ai.move_command = ACTOR_CMD_STOP;
        break;
    case 1:
        ai.walk_mode = 2;
        ai.move_params.run_speed = words.base_run_factor * words.charge_factor;
        ai.target_mode = ACTOR_AIM_AHEAD;
        ai.move_command = ACTOR_CMD_RUN;
        words.charge_factor *= k_kind12_slowing;
        actor_walk_forward(actor, false, false);
        break;
    default:
        ai.walk_mode = 0;
        ai.move_command = ACTOR_CMD_STOP_TURN;
        break;
    }
}

// ---- Kind 20 --------------------------------------------------------------------------------------

struct Kind20Words {
    float base_def;
    std::uint32_t crashed;  // the ram met a wall
    D3DXVECTOR3 kept_point; // of the exit keep-out
};

constexpr float k_kind20_facing = k_pi / 10.0f;
constexpr float k_kind20_reach = 12.5f;
constexpr float k_kind20_rammed_def = 999.0f;
constexpr float k_kind20_back = -0.02f; // of the wind-up and of the recoil after a crash
constexpr std::int32_t k_kind20_recover_ticks = 46;
// The hero's casts of its magic of type 2, plain and charged, find it unshielded.
constexpr std::int32_t k_kind20_breaking_magic = 2;

void kind20_start(GoActor& actor)
{
    Kind20Words& words = actor.ai.words<Kind20Words>();
    words.base_def = actor.status.def;
    words.kept_point = actor_position(actor);
}

bool kind20_charging(const GoActor& actor)
{
    return enemy_action_playing(actor, ACTOR_ACTION_ATTACK) ||
           enemy_action_playing(actor, ACTOR_ACTION_ATTACK2);
}

bool kind20_may_start(GoActor& actor)
{
    const float distance = enemy_distance(actor);
    return distance < k_kind20_reach && actor.on_ground &&
           (distance < ENEMY_CLOSE_REACH || enemy_per_mille(90)) &&
           enemy_facing_within(actor, k_kind20_facing);
}

void kind20_push(GoActor& actor, float amount)
{
    actor.bump_velocity.x += amount * std::cos(actor.facing);
    actor.bump_velocity.z += amount * std::sin(actor.facing);
}

// Three rays a unit long along its bump, from its middle and half a unit to either side: the first
// that meets the map is tried on the walls' set as well, where a hit is a crash that shakes the
// screen. Any hit, or the ram's time running out, ends the ram in the recovery.
void kind20_ram(GoActor& actor, Kind20Words& words)
{
    ActorAi& ai = actor.ai;
    kind20_push(actor, 0.075f * ai.move_params.run_speed);
    words.crashed = 0;
    Vec3 along;
    vec3_normalize(along, vec3_from_d3dx(actor.bump_velocity));
    const D3DXVECTOR3 delta = vec3_to_d3dx(along);
    const D3DXVECTOR3 middle = actor_position(actor) + D3DXVECTOR3(0.0f, actor.body_radius + 0.01f, 0.0f);
    // Perpendicular to the facing.
    const D3DXVECTOR3 side(-0.5f * std::sin(actor.facing), 0.0f, 0.5f * std::cos(actor.facing));
    for (const D3DXVECTOR3& start : {middle, middle + side, middle - side}) {
        HitSegment record;
        if (!enemy_segment_hit(start, delta, record)) continue;
        if (enemy_segment_hit_a(start, delta, record)) {
            words.crashed = 1;
            camera_set_shake(15, 0.1f, 0.1f, 0.0f);
        } else {
            ai.command_timer = k_kind20_recover_ticks;
        }
        break;
    }
    if (ai.command_timer <= k_kind20_recover_ticks || words.crashed != 0) {
        actor.script.RequestAction(ACTOR_ACTION_ATTACK2, false);
        ai.command_timer = k_kind20_recover_ticks;
        ai.cooldown = enemy_duration(k_kind20_recover_ticks, 20);
    }
}

// Mark 1 winds up backward, mark 2 rams, marks 3 and 4 run on ever less, or recoil after a crash.
void kind20_charge(GoActor& actor, Kind20Words& words)
{
    if (!kind20_charging(actor)) return;
    const float run = actor.ai.move_params.run_speed;
    switch (actor.script.mark) {
    case 1:
        kind20_push(actor, k_kind20_back);
        break;
    case 2:
        kind20_ram(actor, words);
        break;
    case 3:
        kind20_push(actor, words.crashed != 0 ? k_kind20_back : 0.025f * run);
        break;
    case 4:
        kind20_push(actor, words.crashed != 0 ? k_kind20_back : 0.005f * run);
        break;
    default:
        break;
    }
}

void kind20_fight(GoActor& actor, Kind20Words& words)
{
    const bool charging = kind20_charging(actor);
    if (!charging) enemy_choose_walk(actor, {});
    if (!enemy_give_up(actor) && !charging && actor.ai.cooldown == 0 && kind20_may_start(actor))
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK, enemy_duration(120, 60), 20);
    if (actor.ai.cooldown == 0) actor.ai.cooldown = 5;
    kind20_charge(actor, words);
}

bool kind20_shielded(const GoActor& actor)
{
    const std::int32_t mark = actor.script.mark;
    const bool ramming = (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && mark == 2) ||
                         (enemy_action_playing(actor, ACTOR_ACTION_ATTACK2) && mark < 4);
    const bool broken =
        g_player != nullptr && player_action_casts(g_player->script.current_action, k_kind20_breaking_magic);
    return actor.ai.state == ACTOR_AI_ALERT && ramming && !broken;
}

void kind20_after_states(GoActor& actor, const Kind20Words& words)
{
    const D3DXVECTOR3 at = actor_position(actor);
    if (region_entry_contains(at.x, at.y, at.z) ||
        (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && actor.ai.state != ACTOR_AI_ALERT)) {
        actor.script.RequestAction(ACTOR_ACTION_ATTACK2, false);
        actor.ai.command_timer = 0;
    }
    actor.status.def = kind20_shielded(actor) ? k_kind20_rammed_def : words.base_def;
    if (actor.ai.state != ACTOR_AI_SURPRISED && enemy_action_playing(actor, ACTOR_ACTION_SURPRISE))
        actor.script.SetAction(ACTOR_ACTION_STAND);
    enemy_step_hop(actor, 0.25f, 2.5f, 0.25f);
}

} // namespace

void actor_kind08_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && actor.script.mark == 1 &&
        actor.ai.tick_counter % k_kind08_rearm_ticks == 0)
        enemy_arm_record(actor, k_kind08_sphere);
    if (!enemy_start_or_idle(actor)) kind08_fight(actor);
}

void actor_kind12_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    actor.script.switches[ANI_SWITCH_NO_REACTION] = 1;
    if (!enemy_start_or_idle(actor, kind12_start)) kind12_fight(actor);
    kind12_charge(actor);
}

void actor_kind20_think(GoActor& actor)
{
    Kind20Words& words = actor.ai.words<Kind20Words>();
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (actor.ai.state == ACTOR_AI_SURPRISED) actor.ai.cooldown = 0;
    if (!enemy_start_or_idle(actor, kind20_start)) kind20_fight(actor, words);
    kind20_after_states(actor, words);
}
