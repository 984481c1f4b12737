// The segmented burrower, kinds 64 (the head), 65 (a body segment) and 66 (the tail). The head makes
// its nine segments and places them every pass, each easing toward the one in front, so that the
// body trails it. Only the weak segment takes real damage; as it falls the chain closes up and the
// weak point moves one segment toward the head, and with no segment left the head can be hurt. The
// head roams, breathes a bolt or a homing stream, charges, travels to one of five points, dives,
// burrows and bursts out in a rage, burning by touch with its segments while the camera holds on
// the pit.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_scene.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

// Shared by every pass of the head. Slots from 0 up to g_burrower_count hold the chain from the
// head backward, and slots past the count are kept empty.
std::array<ObjHandle<GoActor>, BURROWER_SEGMENTS> g_burrower_segments;
std::int32_t g_burrower_count = 0;
// The head whose make_chain last claimed the table. chain_of and walk_chain give any other head no
// chain.
ObjHandle<GoActor> g_burrower_head;

namespace {

constexpr std::int32_t k_head_kind = 64, k_body_kind = 65, k_tail_kind = 66;

// random_point picks one of these five by a draw modulo 5. Only x and z matter, since burial and
// surfacing set the height themselves.
const D3DXVECTOR3 k_emergence_points[] = {
    {-44.0f, 0.0f, -12.0f}, {-28.0f, 0.0f, -12.0f}, {-36.0f, 0.0f, -20.0f},
    {-44.0f, 0.0f, -28.0f}, {-28.0f, 0.0f, -28.0f},
};
// The first burial, from reset, is always at (-44, 0, -28).
constexpr std::size_t k_first_point = 3;
constexpr float k_floor_y = -3.6f;
// Both dive and burrow clamp the sinking head at this height.
constexpr float k_buried_y = -10.0f;

// By difficulty: the speed scale, the charge's bias (per mille added to 400) and the touch's bonus.
constexpr float k_speed_scale[] = {0.7f, 0.85f, 1.0f};
// Indexed by the difficulty index 0 to 2. For example, on index 0 calm_roam charges at 400 + 200 =
// 600 per mille.
constexpr std::int32_t k_charge_bias[] = {200, 100, 0};
constexpr float k_touch_bonus[] = {3.0f, 10.0f, 20.0f};

constexpr std::uint32_t k_hit_class = 0x88;
constexpr std::uint32_t k_hit_targets = 0x27;
constexpr float k_shielded_def = 999.0f;
// Body segments start at 998. Only the weak segment, and the last one left, carry the head's saved
// DEF.
constexpr float k_segment_def = 998.0f;
// Below 1 HP a segment counts as fallen and walk_chain closes the chain over it.
constexpr float k_fallen_hp = 1.0f;
constexpr float k_spent_hp = 2.0f; // a segment without the flag below it is shielded fully
// The eighth of the nine segments starts as the weak one.
constexpr std::size_t k_weak_slot = 7;

// Calm and raging values of the roam, times the speed scale.
constexpr float k_follow[] = {0.195f, 0.275f};
// Each of these pairs is indexed by raging(): 0 calm, 1 raging.
constexpr float k_move_factor[] = {0.12f, 0.13f};
constexpr float k_turn_rate[] = {0.09f, 0.11f};
constexpr float k_hover_height[] = {4.0f, 1.25f};
constexpr float k_climb_speed[] = {0.05f, 0.1f};
constexpr float k_follow_dive = 0.15f;
constexpr float k_follow_surfacing = 0.22f;
constexpr float k_follow_bolt = 0.175f;
// The starting vertical speed for the dive, the burrow and the surfacing, which dive and surface
// then grow by a factor each tick.
constexpr float k_first_speed = 0.1f;

constexpr std::int32_t k_breach_sound = 248, k_burrow_sound = 249, k_bolt_sound = 264, k_rage_sound = 337;
constexpr std::int32_t k_touch_effect = 142, k_breach_effect = 141, k_puff_effect = 140;
constexpr std::int32_t k_rage_effect_period = 40, k_segment_effect_period = 21;
constexpr std::int32_t k_forced_region = 3, k_usual_region = 0;
constexpr float k_camera_rate = 0.01f;

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_mouth_reach = 0.6f;
constexpr float k_mouth_drop = 0.725f;

std::int32_t difficulty()
{
    return scene_difficulty_index();
}

float speed_scale()
{
    return k_speed_scale[static_cast<std::size_t>(difficulty())];
}

// Returns an index into the calm/raging tables, not just a flag.
std::size_t raging(const Kind64Words& words)
{
    return words.rage_timer != 0 ? 1 : 0;
}

// Consumes one enemy_value draw, so calling it changes the draws that follow.
bool coin_zero()
{
    return (enemy_value() & 1) == 0;
}

void play_at(const D3DXVECTOR3& at, std::int32_t id)
{
    sound_play_at(id, at.x, at.y, at.z);
}

// The table belongs to the head whose reset took it last; any other head runs without a chain.
std::span<ObjHandle<GoActor>> chain_of(const GoActor& head)
{
    // Returns an empty span for a head that does not own the table, so every loop over the chain
    // then does nothing.
    if (g_burrower_head.get() != &head) return {};
    return std::span(g_burrower_segments).first(static_cast<std::size_t>(g_burrower_count));
}

// Its position, previous position and body at the point.
void place(GoActor& actor, const D3DXVECTOR3& at)
{
    // Writes the translation row of the world matrix and sets the previous position and hit centre
    // to match, so the body is moved rather than left behind.
    actor.world._41 = at.x;
    actor.world._42 = at.y;
    actor.world._43 = at.z;
    actor.previous_position = at;
    actor.hit_shape.centre = at + D3DXVECTOR3(0.0f, actor.hit_shape_height, 0.0f);
}

void place_xz(GoActor& actor, const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 at = actor_position(actor);
    place(actor, {point.x, at.y, point.z});
}

void set_y(GoActor& actor, float y)
{
    const D3DXVECTOR3 at = actor_position(actor);
    place(actor, {at.x, y, at.z});
}

// The head and its chain buried under the point, which it remembers.
void bury_at(GoActor& head, Kind64Words& words, const D3DXVECTOR3& point)
{
    // The head and every segment share one buried point, so the chain stacks up underground and
    // spreads out again only as follow eases it after surfacing.
    const D3DXVECTOR3 buried(point.x, k_buried_y, point.z);
    place(head, buried);
    for (const ObjHandle<GoActor>& slot : chain_of(head))
        if (GoActor* segment = slot.get()) place(*segment, buried);
    words.emergence_point = point;
}

const D3DXVECTOR3& random_point()
{
    return k_emergence_points[static_cast<std::size_t>(enemy_value() % std::size(k_emergence_points))];
}

// Every change of the phase makes the head's and the segments' scripts pick it up.
void set_phase(GoActor& head, std::int32_t phase)
{
    // The phase lives in a game flag, not in the head's words, so every segment's script reads the
    // same value once the walk action is requested.
    play_flag(GF_BURROW_PHASE) = phase;
    head.script.RequestAction(ACTOR_ACTION_WALK, false);
    for (const ObjHandle<GoActor>& slot : chain_of(head))
        if (GoActor* segment = slot.get()) segment->script.RequestAction(ACTOR_ACTION_WALK, false);
}

// The burning touch of the rage.
void touch(GoActor& actor)
{
    // The bonus grows with difficulty: 3, 10 and 20.
    const float bonus = k_touch_bonus[static_cast<std::size_t>(difficulty())];
    actor_start_attack(actor, 2, 1.0f, bonus, 2.5f, 0.5f, 0.0f, 0.1f, 0.0f);
}

// Sparks hung under the body on its matrix.
void sparks(GoActor& actor)
{
    enemy_start_effect(actor, k_touch_effect, {.attach = true, .offset = {0.0f, -0.75f, 0.0f}});
}

D3DXVECTOR3 mouth(const GoActor& actor, float drop)
{
    // A point 0.6 ahead along the attack facing and dropped by `drop`. The bolt and stream use
    // 0.725 and the big shot uses 0.
    const float a = actor.attack_facing;
    return actor_position(actor) +
           D3DXVECTOR3(k_mouth_reach * std::cos(a), -drop, k_mouth_reach * std::sin(a));
}

D3DXVECTOR3 along_facing(const GoActor& actor)
{
    return {std::cos(actor.attack_facing), 0.0f, std::sin(actor.attack_facing)};
}

D3DXVECTOR3 toward_target(const GoActor& actor)
{
    Vec3 unit;
    // The full 3D direction to the target, so shots aimed with it can climb or dip.
    vec3_normalize(unit, vec3_from_d3dx(actor.ai.target_vector));
    return vec3_to_d3dx(unit);
}

// ---- The breach of the floor ------------------------------------------------------------------------

// The head crosses the breach plane under the floor going down by its vertical speed.
bool breaches(const GoActor& head, float speed)
{
    // Casts from the head straight down by `speed`. It counts as a breach only when a mesh is hit
    // whose normal opposes that motion. For example, with speed 0.1 an upward floor (normal.y 1)
    // gives 1 × -0.1 < 0. surface() uses the same downward test, so it fires once the rising head
    // is just above the floor.
    HitSegment record;
    hit_segment_query_init(actor_position(head), {0.0f, -speed, 0.0f}, record);
    return hit_segment_meshes_b(record) && record.triangle.normal.y * -speed < 0.0f;
}

// Sand thrown up round the head on the floor, carrying its status.
void sand_ring(GoActor& head)
{
    const D3DXVECTOR3 at = actor_position(head);
    // The power is 4, 6 or 8 by difficulty.
    enemy_start_effect(head, k_breach_effect,
                       {.point = D3DXVECTOR3(at.x, k_floor_y, at.z),
                        .power_a = static_cast<float>(2 * difficulty() + 4),
                        .in_water = 1});
}

// The shadow goes as it sinks through the floor and comes back as it rises, each with a jolt.
void set_shadowless(GoActor& head, bool shadowless)
{
    // Toggles only on a real change, so the shake comes once per crossing and not on every tick.
    if (((head.cast_flags & ACTOR_CAST_NO_SHADOW) != 0) == shadowless) return;
    head.cast_flags ^= ACTOR_CAST_NO_SHADOW;
    camera_set_shake(60, 0.1f, 0.1f, 0.0f);
}

// An effect without a status block, which enemy_start_effect does not start.
void plain_effect(std::int32_t id, const D3DXVECTOR3& at, float scale, bool in_water)
{
    // Scale is applied equally on all three axes.
    eft_spawn(id, at, {0.0f, 0.0f, 0.0f}, {scale, scale, scale}, in_water ? 1 : 0, COMBAT_SIDE_ENEMY, nullptr,
              0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
}

// ---- The steps ---------------------------------------------------------------------------------------

// The walk's speeds for calm or rage: the follow factor, move factor and turn rate.
void walk_speeds(GoActor& actor, Kind64Words& words)
{
    // For example, calm on difficulty 2 (scale 1) gives follow 0.195, a move factor of 0.12 plus a
    // draw in [-0.01, 0.005], and turn 0.09. On difficulty 0 the follow is 0.7 × 0.195 = 0.1365.
    const float s = speed_scale();
    const std::size_t r = raging(words);
    words.follow_factor = s * k_follow[r];
    actor.ai.move_params.move_factor = s * k_move_factor[r] + math_rand_range(-0.01f, 0.005f);
    actor.ai.move_params.turn_rate = s * k_turn_rate[r];
}

// The roam's: the walk's, the hover height and the climb speeds.
void roam_speeds(GoActor& actor, Kind64Words& words)
{
    walk_speeds(actor, words);
    const float s = speed_scale();
    const std::size_t r = raging(words);
    EnemyHoverParams& hover = actor.ai.hover_params;
    hover.hover_height = k_hover_height[r];
    // Rise and sink share one speed: 0.05 calm or 0.1 raging, times the scale.
    hover.rise_speed = hover.sink_speed = s * k_climb_speed[r];
}

// Called when no move command is left. The speeds are refreshed only in the normal phase, so
// surfacing keeps its own.
void choose_roam(GoActor& actor, Kind64Words& words)
{
    ActorAi& ai = actor.ai;
    ai.target_mode = ACTOR_AIM_TARGET;
    if (play_flag(GF_BURROW_PHASE) == BURROW_PHASE_NORMAL) roam_speeds(actor, words);
    ai.move_command = ACTOR_CMD_RUN_TO;
    // Raging, half the roams run long (enemy_duration(120, 120)). The rest are short runs, 20% of
    // them aimed away, and 30 in 50 of them copy their timer into turn_delay when none is pending.
    if (raging(words) && coin_zero()) {
        ai.command_timer = enemy_duration(120, 120);
        return;
    }
    if (enemy_value() % 100 < 20) ai.target_mode = ACTOR_AIM_AWAY;
    ai.command_timer = enemy_duration(4, 26);
    if (enemy_value() % 50 < 30 && ai.turn_delay == 0) ai.turn_delay = ai.command_timer;
}

void start_charge(GoActor& actor, Kind64Words& words)
{
    words.step = BURROWER_CHARGE;
    actor.ai.hover_params.hover_height = 1.85f;
    words.step_ticks = 0;
}

// The attack's action with its move for `ticks` and the cooldown, counted; back to the roam.
void begin_attack(GoActor& actor, Kind64Words& words, std::int32_t action, std::int32_t command,
                  std::int32_t ticks, std::int32_t cooldown)
{
    // Every attack returns the step to the roam at once. The attack's move, its cooldown and the
    // action keep it busy in the meantime.
    actor.script.RequestAction(action, false);
    enemy_set_move(actor, command, ticks);
    actor.ai.cooldown = cooldown;
    ++words.attack_count;
    words.step_ticks = 0;
    words.step = BURROWER_ROAM;
}

// The speeds are tiny, so the shot nearly hangs at the mouth. The chain's follow factor is cut to
// 0.175 of itself, so the body lags behind the breath until speeds are next set.
void breathe_bolt(GoActor& actor, Kind64Words& words)
{
    play_at(actor_position(actor), k_bolt_sound);
    goxx_spawn_shot({.owner = ObjHandle<GoBase>(&actor),
                     .motion = 2,
                     .effect_id = 367,
                     .pos = mouth(actor, k_mouth_drop),
                     .dir = toward_target(actor),
                     .speed = 0.00000001f,
                     .accel = 0.000000001f,
                     .drop = 0.0000000001f});
    words.follow_factor *= k_follow_bolt;
    begin_attack(actor, words, ACTOR_ACTION_ATTACK2, ACTOR_CMD_STOP, 50, 100);
}

void rage_roam(GoActor& actor, Kind64Words& words)
{
    if (actor.ai.tick_counter % 2 == 0) play_at(actor_position(actor), k_rage_sound);
    // The turn rate is jittered on a coin, except on ticks where the rage timer is a multiple of
    // 60.
    if (words.rage_timer % 60 != 0 && coin_zero())
        actor.ai.move_params.turn_rate = 0.06f + math_rand_range(-0.01f, 0.03f);
    const std::int32_t hero = enemy_hero_action();
    // Only a downed or defeated hero changes the course. On difficulty 0 the head turns away;
    // otherwise it leaves for a point, and choose_point ends the rage.
    if (hero != ACTOR_ACTION_DOWN && hero != ACTOR_ACTION_DEFEAT) return;
    if (difficulty() == 0)
        actor.ai.target_mode = ACTOR_AIM_AWAY;
    else
        words.step = BURROWER_CHOOSE_POINT;
}

void calm_roam(GoActor& actor, Kind64Words& words)
{
    ActorAi& ai = actor.ai;
    // After three attacks it travels to a new point, but only once the last cooldown is over.
    if (words.attack_count >= 3 && ai.cooldown == 0) {
        words.attack_count = 0;
        words.step = BURROWER_CHOOSE_POINT;
        return;
    }
    // From here on, an attack needs the hero within 10, no attack playing, no cooldown, and a 4%
    // chance this tick.
    if (enemy_distance(actor) >= 10.0f || enemy_action_playing(actor, ACTOR_ACTION_ATTACK) ||
        ai.cooldown != 0 || !enemy_per_mille(40))
        return;
    const std::int32_t d = difficulty();
    if (enemy_per_mille(400 + k_charge_bias[static_cast<std::size_t>(d)])) {
        start_charge(actor, words);
        return;
    }
    // The bolt needs the head to face the target within the limit: π/2 on difficulty 0 and a wider
    // 2.73 radians otherwise. Outside that it charges instead.
    const float facing_limit = d == 0 ? k_pi / 2.0f : 2.7318199f;
    if (enemy_facing_within(actor, facing_limit))
        breathe_bolt(actor, words);
    else
        start_charge(actor, words);
}

void roam(GoActor& actor, Kind64Words& words)
{
    // choose_roam runs first, so a fresh command and speeds are in place before rage or calm logic
    // adjusts them.
    if (actor.ai.move_command == ACTOR_CMD_NONE) choose_roam(actor, words);
    if (raging(words))
        rage_roam(actor, words);
    else
        calm_roam(actor, words);
}

// Sinks by a speed that grows 2.5% per tick (0.1, 0.1025, about 0.105), never below the buried
// height.
void dive(GoActor& actor, Kind64Words& words)
{
    enemy_set_move(actor, ACTOR_CMD_STOP, 1);
    set_y(actor, std::max(actor_position(actor).y - words.vertical_speed, k_buried_y));
    words.vertical_speed *= 1.025f;
    // BREACH_NONE is set only by travel, so the sand, sound and loss of shadow happen once per
    // dive.
    if (words.breach == BURROWER_BREACH_NONE && breaches(actor, words.vertical_speed)) {
        play_at(actor_position(actor), k_breach_sound);
        words.breach = BURROWER_BREACH_DOWN;
        sand_ring(actor);
        set_shadowless(actor, true);
    }
    switch (words.step_ticks) {
    case 0:
        words.follow_factor = k_follow_dive;
        set_phase(actor, BURROW_PHASE_UNDER);
        break;
    case 10:
        set_phase(actor, BURROW_PHASE_SINKING);
        break;
    case 20:
        set_phase(actor, BURROW_PHASE_SUNK);
        break;
    // At tick 140 the head jumps underground to a random point, which burrow later surfaces at.
    case 140:
        words.step_ticks = 0;
        words.vertical_speed = k_first_speed;
        bury_at(actor, words, random_point());
        words.step = BURROWER_BURROW;
        break;
    default:
        break;
    }
    ++words.step_ticks;
}

// A puff of sand near the point on the floor: its scale the same draw on every axis.
void puff(const D3DXVECTOR3& at)
{
    const float x = at.x + math_rand_range(-0.5f, 0.5f);
    const float z = at.z + math_rand_range(-0.5f, 0.5f);
    // One draw makes the scale, used on every axis.
    const float scale = 0.6f + math_rand_range(-0.75f, 0.45f);
    plain_effect(k_puff_effect, {x, k_floor_y, z}, scale, true);
}

void burrow(GoActor& actor, Kind64Words& words)
{
    enemy_set_move(actor, ACTOR_CMD_STOP_TURN, 1);
    // Stands turning and keeps sinking to the buried height while it moves through the ground.
    set_y(actor, std::max(actor_position(actor).y - words.vertical_speed, k_buried_y));
    const D3DXVECTOR3 at = actor_position(actor);
    // About one tick in six gives a small shake and a sand puff at the floor above the head.
    if (enemy_value() % 6 == 0) {
        camera_set_shake(6, 0.075f, 0.075f, 0.075f);
        puff(at);
    }
    if (words.step_ticks == 1) play_at({at.x, k_floor_y, at.z}, k_burrow_sound);
    // After 180 ticks it is moved under the emergence point, the rage timer starts at
    // enemy_duration(200, 300), and the camera is forced to region 3. The rage therefore always
    // begins with surfacing.
    if (words.step_ticks == 180) {
        words.step_ticks = 0;
        place_xz(actor, words.emergence_point);
        words.follow_factor = k_follow_surfacing;
        words.step = BURROWER_SURFACE;
        words.rage_timer = static_cast<std::uint32_t>(enemy_duration(200, 300));
        region_camera_force(k_forced_region, k_camera_rate);
    }
    ++words.step_ticks;
}

void surface(GoActor& actor, Kind64Words& words)
{
    if (words.step_ticks == 30) {
        play_at(actor_position(actor), k_breach_sound);
        sand_ring(actor);
        set_shadowless(actor, false);
    }
    // For 70 ticks the head is held over the point with a stop command, then it may run. The
    // command timer is reset to 1 every tick so the command lasts only that tick.
    if (words.step_ticks < 70) {
        actor.ai.move_command = ACTOR_CMD_STOP;
        place_xz(actor, words.emergence_point);
    } else {
        actor.ai.move_command = ACTOR_CMD_RUN_TO;
    }
    actor.ai.command_timer = 1;
    set_y(actor, actor_position(actor).y + words.vertical_speed);
    words.vertical_speed *= 1.0001f;
    // Only a head that breached going down can breach going up, and only once.
    if (words.breach == BURROWER_BREACH_DOWN && breaches(actor, words.vertical_speed)) {
        words.breach = BURROWER_BREACH_UP;
        plain_effect(k_breach_effect, actor_position(actor), 1.0f, false);
    }
    switch (words.step_ticks) {
    case 1:
        set_phase(actor, BURROW_PHASE_RISING);
        break;
    case 70:
        set_phase(actor, BURROW_PHASE_RISING_HIGH);
        break;
    case 78:
        set_phase(actor, BURROW_PHASE_UNDER);
        break;
    // At tick 94 it is back in the normal phase with a fresh cooldown before the first attack.
    case 94:
        set_phase(actor, BURROW_PHASE_NORMAL);
        words.vertical_speed = k_first_speed;
        words.step_ticks = 0;
        words.follow_factor = k_follow_surfacing;
        words.step = BURROWER_ROAM;
        actor.ai.cooldown = enemy_duration(60, 120);
        break;
    default:
        break;
    }
    ++words.step_ticks;
}

// For 59 ticks it turns at 0.7777 of the roam's rate to line up. On the 60th the rate drops to
// 0.5555 and the 60-tick walk-to attack starts, followed by a 120-tick cooldown.
void charge(GoActor& actor, Kind64Words& words)
{
    ++words.step_ticks;
    const float turn = speed_scale() * k_turn_rate[raging(words)];
    actor.ai.move_params.turn_rate = turn * 0.7777f;
    if (words.step_ticks != 60) return;
    actor.ai.move_params.turn_rate = turn * 0.5555f;
    begin_attack(actor, words, ACTOR_ACTION_ATTACK, ACTOR_CMD_WALK_TO, 60, 120);
}

void travel(GoActor& actor, Kind64Words& words)
{
    const D3DXVECTOR3 at = actor_position(actor);
    const float dx = at.x - actor.ai.set_point.x, dz = at.z - actor.ai.set_point.z;
    const float reach = 1.0f + words.extra_reach;
    // Arrival is a horizontal distance within 1 plus the extra reach. After 601 ticks short of it,
    // the reach widens by 0.005 per tick, so 200 ticks later it is 2.0. A blocked head still
    // arrives this way.
    if (dx * dx + dz * dz > reach * reach) {
        ++words.stuck_count;
        actor.ai.target_mode = ACTOR_AIM_SET_POINT;
        enemy_set_move(actor, ACTOR_CMD_RUN_TO, 1);
        if (words.stuck_count >= 601) words.extra_reach += 0.005f;
        return;
    }
    // The extra reach and the stuck count reset here, so each journey starts fresh.
    words.extra_reach = 0.0f;
    words.stuck_count = 0;
    words.step = BURROWER_DIVE;
    words.vertical_speed = k_first_speed;
    words.step_ticks = 0;
    words.breach = BURROWER_BREACH_NONE;
    walk_speeds(actor, words);
}

// Ending the rage here sets the timer to zero directly. count_down_rage then skips it, so its
// cooldown and camera reset do not run.
void choose_point(GoActor& actor, Kind64Words& words)
{
    actor.ai.set_point = random_point();
    words.rage_timer = 0;
    set_phase(actor, BURROW_PHASE_NORMAL);
    // The calm roam's speeds, quickened for the way there.
    roam_speeds(actor, words);
    words.follow_factor *= 1.4f;
    actor.ai.move_params.move_factor *= 1.5f;
    actor.ai.move_params.turn_rate *= 3.0f;
    words.step = BURROWER_TRAVEL;
    // Travel runs in the same tick, so a point already within reach starts the dive at once.
    travel(actor, words);
}

void run_step(GoActor& actor, Kind64Words& words)
{
    switch (words.step) {
    case BURROWER_ROAM:
        roam(actor, words);
        break;
    case BURROWER_DIVE:
        dive(actor, words);
        break;
    case BURROWER_BURROW:
        burrow(actor, words);
        break;
    case BURROWER_SURFACE:
        surface(actor, words);
        break;
    case BURROWER_CHARGE:
        charge(actor, words);
        break;
    case BURROWER_CHOOSE_POINT:
        choose_point(actor, words);
        break;
    case BURROWER_TRAVEL:
        travel(actor, words);
        break;
    default:
        break;
    }
}

// ---- The reset ---------------------------------------------------------------------------------------

// The nine segments behind the head, as many as the pool allows; the saved DEF and the flag on
// slot 7, or on the last one made when the pool ran short before it.
void make_chain(GoActor& head, Kind64Words& words)
{
    // Clears the old chain and claims the table for this head.
    g_burrower_segments = {};
    g_burrower_count = 0;
    g_burrower_head = ObjHandle<GoActor>(&head);
    for (std::size_t slot = 0; slot < BURROWER_SEGMENTS; ++slot) {
        // The last slot makes the tail; every other slot makes a body segment.
        const std::int32_t kind = slot + 1 < BURROWER_SEGMENTS ? k_body_kind : k_tail_kind;
        GoActor* segment = actor_spawn_child(head, enemy_cast_of(kind), {0.0f, 0.0f, 0.0f}, 0, 1);
        // Stopping at the first failed spawn keeps the made segments contiguous from slot 0.
        if (segment == nullptr) break;
        segment->status.def = k_segment_def;
        g_burrower_segments[slot] = ObjHandle<GoActor>(segment);
        ++g_burrower_count;
    }
    words.saved_def = head.status.def;
    // The head stays shielded while any segment remains; after_chain gives back the saved DEF.
    head.status.def = k_shielded_def;
    if (g_burrower_count == 0) return;
    // The weak slot is 7, or the last one made if fewer exist. For example, a pool giving five
    // segments puts the weak point on slot 4.
    const std::size_t weak = std::min(k_weak_slot, static_cast<std::size_t>(g_burrower_count - 1));
    GoActor& carrier = *g_burrower_segments[weak].get();
    carrier.status.def = words.saved_def;
    carrier.ai.words<SegmentWords>().vulnerable = 1;
}

// Alert at once whatever the alert lock says.
void alert_now(GoActor& actor)
{
    // The lock is cleared for the call and then restored, so later alerts still respect it.
    const std::int32_t lock = std::exchange(actor.ai.alert_lock, 0);
    actor_ai_set_alert(actor);
    actor.ai.alert_lock = lock;
}

void reset(GoActor& actor, Kind64Words& words)
{
    enemy_ai_start(actor);
    actor.hit_shape.class_bits = k_hit_class;
    actor.hit_shape.target_mask = k_hit_targets;
    // Uses the rage state the words hold at reset.
    words.follow_factor = speed_scale() * k_follow[raging(words)];
    make_chain(actor, words);
    words.vertical_speed = k_first_speed;
    words.step_ticks = 0;
    bury_at(actor, words, k_emergence_points[k_first_point]);
    words.step = BURROWER_BURROW;
    // The head's max HP becomes its own plus every segment's, to match chain_hp for the gauge.
    for (const ObjHandle<GoActor>& slot : chain_of(actor))
        actor.status.max_hp += slot.get()->status.max_hp;
    if (!actor.ai.target_actor) alert_now(actor);
}

// ---- The chain, the shots and the gauge ----------------------------------------------------------------

// The weak segment keeps the saved DEF; any other nearly spent is shielded fully.
void shield(GoActor& segment, const Kind64Words& words)
{
    // Only the weak segment gets the saved DEF back each pass. Others at 2 HP or less are raised
    // to 999, and the rest keep what they have.
    if (segment.ai.words<SegmentWords>().vulnerable != 0) {
        segment.status.def = words.saved_def;
    } else if (segment.status.hp < k_spent_hp) {
        segment.status.def = k_shielded_def;
    }
}

// The slot leaves the chain and the ones behind move up; a fallen weak segment hands its DEF and
// its flag to the one in front. A segment already gone hands on nothing.
void close_up(std::size_t slot, GoActor* fallen)
{
    // The weak point passes to the segment in front, toward the head. A fallen slot 0 has no
    // segment in front to take it.
    if (fallen != nullptr && slot >= 1 && fallen->ai.words<SegmentWords>().vulnerable != 0)
        if (GoActor* front = g_burrower_segments[slot - 1].get()) {
            front->status.def = fallen->status.def;
            front->ai.words<SegmentWords>().vulnerable = 1;
        }
    // Shifts the handles behind forward by one. For example, with nine segments and slot 3
    // falling, slots 4 to 8 move to 3 to 7, the count becomes 8, and slot 8 is emptied.
    std::move(g_burrower_segments.begin() + static_cast<std::ptrdiff_t>(slot) + 1,
              g_burrower_segments.begin() + g_burrower_count,
              g_burrower_segments.begin() + static_cast<std::ptrdiff_t>(slot));
    --g_burrower_count;
    g_burrower_segments[static_cast<std::size_t>(g_burrower_count)] = {};
}

void follow(GoActor& segment, const GoActor& front, float factor)
{
    const D3DXVECTOR3 at = actor_position(segment);
    const D3DXVECTOR3 ahead = actor_position(front);
    // Moves the segment that fraction of the gap each pass. At 0.195, a segment 1 unit behind
    // closes 0.195 of it.
    place(segment, at + factor * (ahead - at));
    segment.attack_facing = enemy_heading_to(segment, ahead);
}

void walk_chain(GoActor& head, const Kind64Words& words)
{
    if (g_burrower_head.get() != &head) return;
    for (std::size_t slot = 0; slot < static_cast<std::size_t>(g_burrower_count); ++slot) {
        GoActor* segment = g_burrower_segments[slot].get();
        if (segment != nullptr) shield(*segment, words);
        if (segment == nullptr || segment->status.hp < k_fallen_hp) {
            close_up(slot, segment);
            // The same slot is re-read, so the segment that moved up is placed in this pass too
            // and no slot is skipped.
            segment = g_burrower_segments[slot].get();
        }
        if (segment == nullptr) continue;
        // Slot 0 follows the head and each other slot follows the one in front, already moved this
        // pass. The whole body therefore trails within a single tick.
        const GoActor* front = slot == 0 ? &head : g_burrower_segments[slot - 1].get();
        if (front != nullptr) follow(*segment, *front, words.follow_factor);
    }
}

void trail_shot(GoActor& actor)
{
    goxx_spawn_shot({.owner = ObjHandle<GoBase>(&actor),
                     .motion = 0,
                     .effect_id = k_touch_effect,
                     .pos = mouth(actor, k_mouth_drop),
                     .dir = along_facing(actor),
                     .speed = 0.0f,
                     .accel = -0.001f,
                     .drop = 0.00001f,
                     .effect_time = 1.0f,
                     .effect_speed = 1.0f});
}

// With no segment left the head can be hurt, and raging it trails shots; the last segment alone
// takes the saved DEF.
void after_chain(GoActor& head, const Kind64Words& words)
{
    // After walk_chain has closed up, so the count here is this tick's.
    const std::span<ObjHandle<GoActor>> chain = chain_of(head);
    if (chain.empty()) {
        head.status.def = words.saved_def;
        // A raging head with no chain trails a shot every third tick.
        if (raging(words) && head.ai.tick_counter % 3 == 0) trail_shot(head);
    } else if (chain.size() == 1) {
        if (GoActor* last = chain[0].get()) last->status.def = words.saved_def;
    }
}

float chain_hp(const GoActor& head)
{
    // The gauge shows the head plus the living chain, against the summed max HP set in reset.
    float sum = head.status.hp;
    for (const ObjHandle<GoActor>& slot : chain_of(head))
        if (const GoActor* segment = slot.get()) sum += segment->status.hp;
    return sum;
}

void attack_shots(GoActor& actor)
{
    const float d = static_cast<float>(difficulty());
    const std::int32_t timer = actor.ai.command_timer;
    // During the charge attack, once its command timer is under 50, a homing stream shot leaves
    // the mouth every third tick. Its effect time is 1, 3 or 5 by difficulty.
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && timer < 50 && actor.ai.tick_counter % 3 == 0) {
        camera_set_shake(4, 0.055f, 0.055f, 0.055f);
        goxx_spawn_shot({.owner = ObjHandle<GoBase>(&actor),
                         .motion = 2,
                         .effect_id = k_touch_effect,
                         .pos = mouth(actor, k_mouth_drop),
                         .dir = along_facing(actor),
                         .speed = 0.2f,
                         .accel = 0.00225f,
                         .drop = 0.00002f,
                         .effect_time = 2.0f * d + 1.0f,
                         .effect_speed = 1.0f,
                         .homing_period = 1,
                         .turn_rate = 0.05235988f});
    }
    // The breath fires its big homing shot once, on the tick its command timer reads 26.
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK2) && timer == 26) {
        camera_set_shake(20, 0.2f, 0.2f, 0.0f);
        goxx_spawn_shot({.owner = ObjHandle<GoBase>(&actor),
                         .motion = 2,
                         .effect_id = 251,
                         .pos = mouth(actor, 0.0f),
                         .dir = toward_target(actor),
                         .speed = 0.02f,
                         .accel = 0.005f,
                         .drop = 0.000035f,
                         .effect_time = 2.0f * d + 2.0f,
                         .effect_speed = 1.0f,
                         .homing_period = 1,
                         .turn_rate = 0.021816615f,
                         .motion_b = 10.0f,
                         .motion_c = 40.0f});
    }
}

// A wall within 1.0 ahead turns it straight at its target.
void probe_wall(GoActor& actor)
{
    // Probes on every tick except multiples of 10, along a unit step ahead, so it only sees a wall
    // within 1.0.
    if (actor.ai.tick_counter % 10 == 0) return;
    const D3DXVECTOR3 ahead(std::cos(actor.facing), 0.0f, std::sin(actor.facing));
    HitSegment record;
    if (!enemy_segment_hit(actor_position(actor), ahead, record)) return;
    actor.ai.target_mode = ACTOR_AIM_AT_TARGET;
    actor.ai.turn_delay = 0;
}

// An idle timer stays at zero. The tick it runs out, the head gets a 180-tick cooldown and the
// camera returns to region 0.
void count_down_rage(GoActor& actor, Kind64Words& words)
{
    if (words.rage_timer == 0 || --words.rage_timer != 0) return;
    actor.ai.cooldown = 180;
    region_camera_force(k_usual_region, k_camera_rate);
}

// ---- The segments ----------------------------------------------------------------------------------

struct SegmentRow {
    bool shielded_at_start; // the tail's DEF is 998 from its first pass
};
// Index 0 is a body segment and index 1 is the tail.
constexpr SegmentRow k_segment_rows[] = {{false}, {true}};

const Kind64Words* raging_parent(const GoActor& segment)
{
    GoActor* parent = segment.ai.parent.get();
    // A missing, non-head, dead or fallen parent counts as calm, so the segment stops burning.
    if (parent == nullptr || parent->kind != k_head_kind || (parent->flags & GO_FLAG_DEAD) != 0 ||
        parent->status.hp < k_fallen_hp)
        return nullptr;
    const Kind64Words& words = parent->ai.words<Kind64Words>();
    return words.rage_timer != 0 ? &words : nullptr;
}

void segment_think(GoActor& actor, const SegmentRow& row)
{
    if (actor.stun != 0) return;
    // While the head rages, each segment burns by touch and sparks on a coin every 21st tick.
    if (raging_parent(actor) != nullptr) {
        touch(actor);
        if (actor.ai.tick_counter % k_segment_effect_period == 0 && coin_zero()) sparks(actor);
    }
    SegmentWords& words = actor.ai.words<SegmentWords>();
    // The rest is a one-time setup on the first pass, marked by step 1.
    if (words.step != 0) return;
    enemy_copy_blocks(actor);
    actor.hit_shape.class_bits = k_hit_class;
    actor.hit_shape.target_mask = k_hit_targets;
    if (row.shielded_at_start) actor.status.def = k_segment_def;
    words.step = 1;
}

} // namespace

void actor_kind64_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind64Words& words = actor.ai.words<Kind64Words>();
    // The touch and sparks run before the state logic, so they hold in every step of the rage.
    if (raging(words)) {
        touch(actor);
        if (actor.ai.tick_counter % k_rage_effect_period == 0) sparks(actor);
    }
    // Only init, idle and alert states act. In any other state the chain, gauge and shots still
    // update below.
    if (actor.ai.state == ACTOR_AI_INIT)
        reset(actor, words);
    else if (actor.ai.state == ACTOR_AI_IDLE || actor.ai.state == ACTOR_AI_ALERT)
        run_step(actor, words);
    // The chain is walked after the step, so segments follow the head's new position this tick.
    walk_chain(actor, words);
    after_chain(actor, words);
    enemy_show_gauge(actor, words.last_shown_hp, chain_hp(actor), actor.status.max_hp);
    attack_shots(actor);
    probe_wall(actor);
    // The rage is counted last, so this tick's touch and shots already used the old value.
    count_down_rage(actor, words);
}

void actor_kind65_think(GoActor& actor)
{
    segment_think(actor, k_segment_rows[0]);
}

void actor_kind66_think(GoActor& actor)
{
    segment_think(actor, k_segment_rows[1]);
}
