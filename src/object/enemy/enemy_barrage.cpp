// The barrage guardian: a large guarding enemy fought as a boss. Its guard is always up; four
// damaging hits bring a counter. It strikes, throws meteors, sweeps a line of eruptions round
// itself, fires homing side shots and a cone of embers, and its animation script signals bursts of
// embers through locals 8-10. After six attacks or a fifth of its HP lost it steps back and walks
// home before it attacks again.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_degree = k_pi / 180.0f;

struct Kind68Words {
    std::uint32_t hit_counter;  // damaging hits since the last counter
    std::uint32_t attack_count; // attacks since the last step back
    std::int32_t return_flag;   // it walks home
    std::int32_t damage_taken;  // HP lost since the last step back, whole points
    float last_hp;              // also the gauge's last shown
    float sweep_angle;
    std::uint32_t sweep_tick;
    float saved_turn_rate; // after the difficulty's scale
};

// By difficulty.
constexpr std::array<float, 3> k_turn_scale = {0.9f, 0.95f, 1.0f};
constexpr std::array<float, 3> k_walk_scale = {0.8f, 0.9f, 1.0f};
constexpr std::array<float, 3> k_strike_turn = {0.28f, 0.29f, 0.30f};

// Hits pass through it until this AI tick.
constexpr std::int32_t k_hittable_from = 9;

constexpr std::int32_t k_action_sweep = 300;
constexpr std::int32_t k_action_side_shots = 301;
constexpr std::int32_t k_action_step_back = 302;
constexpr std::int32_t k_action_cone = 304;

// The counter: beyond three damaging hits.
constexpr std::uint32_t k_counter_after = 3;
constexpr std::int32_t k_counter_ticks = 132;
constexpr std::int32_t k_cooldown_span = 25;

// Its facing is tested only for the strike (a limit above pi for the others).
constexpr float k_any_facing = 4.0f;
constexpr float k_strike_below = 0.9f; // of its max HP
constexpr EnemyMelee k_strike = {.reach = 25.0f,
                                 .chance = 30,
                                 .ticks = 136,
                                 .cooldown_span = k_cooldown_span,
                                 .facing_limit = ENEMY_FACING_45,
                                 .close = 0.0f,
                                 .command = ACTOR_CMD_STOP};
constexpr EnemyMelee barrage(float reach, std::int32_t chance, std::int32_t ticks, std::int32_t action)
{
    return {.reach = reach,
            .chance = chance,
            .ticks = ticks,
            .cooldown_span = k_cooldown_span,
            .facing_limit = k_any_facing,
            .close = 0.0f,
            .action = action};
}
constexpr EnemyMelee k_meteors = barrage(15.0f, 35, 110, ACTOR_ACTION_ATTACK2);
constexpr EnemyMelee k_side_shots = barrage(15.0f, 38, 146, k_action_side_shots);
constexpr EnemyMelee k_sweep = barrage(12.0f, 30, 270, k_action_sweep);
constexpr EnemyMelee k_cone = barrage(5.0f, 80, 132, k_action_cone);

// The step back and the walk home.
constexpr std::uint32_t k_attacks_per_cycle = 6;
constexpr float k_loss_per_cycle = 0.2f; // of its max HP
constexpr std::int32_t k_step_back_chance = 200;
constexpr std::int32_t k_step_back_ticks = 100;
constexpr float k_home_reach_sq = 0.0625f;
constexpr float k_home_turn = 4.0f;

// The embers of the bursts: shot (3, 370) from behind and below it, down and away.
constexpr std::int32_t k_ember_motion = 3, k_ember_body = 370;
constexpr float k_ember_back = 2.25f, k_ember_below = 1.7f;
constexpr float k_ember_drop = 0.023333333f;
constexpr float k_ember_motion_a = 360.0f;
constexpr std::int32_t k_tilt_base = 45, k_tilt_span = 16; // degrees toward straight up
struct EmberBurst {
    std::int32_t spread, spread_span; // the two heading draws: value % span - spread, degrees
    std::int32_t count_base;          // + 2 d shots
    std::int32_t speed_base, speed_span;
    std::int32_t shake_ticks = 0; // 0: none
    float shake = 0.0f;
};
constexpr EmberBurst k_small_burst = {.spread = 180,
                                      .spread_span = 360,
                                      .count_base = 6,
                                      .speed_base = 6,
                                      .speed_span = 24,
                                      .shake_ticks = 22,
                                      .shake = 0.2f};
constexpr EmberBurst k_large_burst = {.spread = 180,
                                      .spread_span = 360,
                                      .count_base = 24,
                                      .speed_base = 8,
                                      .speed_span = 26,
                                      .shake_ticks = 28,
                                      .shake = 0.225f};
constexpr EmberBurst k_cone_burst = {
    .spread = 70, .spread_span = 140, .count_base = 24, .speed_base = 6, .speed_span = 24};
// The script's signals in the order served.
struct BurstSignal {
    std::int32_t local;
    const EmberBurst* burst;
};
constexpr BurstSignal k_signals[] = {{8, &k_small_burst}, {9, &k_small_burst}, {10, &k_large_burst}};
constexpr std::int32_t k_cone_at = 102; // of the command timer

// The strike's slam at its command timer: a shake and the zoom blur.
constexpr std::int32_t k_slam_at = 120;
constexpr std::int32_t k_slam_shake_ticks = 40;
constexpr float k_slam_shake = 0.05f;
constexpr float k_slam_blur = 0.5f, k_slam_blur_rate = -0.01f;

// The meteors: 3 d + 12 from high above, falling straight down.
constexpr std::int32_t k_meteors_at = 30;
constexpr std::int32_t k_meteor_sound = 282;
constexpr std::int32_t k_meteor_motion = 32, k_meteor_body = 44;
constexpr float k_meteor_height = 30.0f;
constexpr float k_meteor_speed = 0.3f;
constexpr float k_meteor_accel = 0.01f; // on Normal; harder, one draw for the volley
constexpr float k_meteor_accel_hi = 0.05f;

// The sweep: a line of standing eruptions every sixth tick from its tick 90, 20 degrees further
// round each time, at the hero's distance.
constexpr std::uint32_t k_sweep_from = 90, k_sweep_every = 6;
constexpr float k_sweep_step = 0.34906584f;
constexpr float k_sweep_last = -5.934119f;
constexpr std::int32_t k_eruption_motion = 0, k_eruption_body = 35;
constexpr float k_eruption_height = 0.5f, k_eruption_spacing = 1.5f;
constexpr float k_eruption_time = 5.0f;
constexpr std::int32_t k_sweep_shake_ticks = 46;
constexpr float k_sweep_shake = 0.05f;

// The side shots: a homing pair at each of their command timers by difficulty.
constexpr std::int32_t k_side_motion = 31, k_side_body = 46;
struct SideVolley {
    std::int32_t at; // of the command timer
    std::int32_t from_difficulty;
    float speed, accel, motion_c;
};
constexpr SideVolley k_side_volleys[] = {
    {.at = 76, .from_difficulty = 0, .speed = 0.015f, .accel = 0.001f, .motion_c = 290.0f},
    {.at = 56, .from_difficulty = 1, .speed = 0.02f, .accel = 0.001f, .motion_c = 195.0f},
    {.at = 36, .from_difficulty = 2, .speed = 0.0225f, .accel = 0.0025f, .motion_c = 110.0f}};
constexpr float k_side_out = 1.5f, k_side_up = 1.25f;
constexpr float k_side_from_angle = 100.0f * k_degree, k_side_aim_angle = 90.0f * k_degree;
constexpr float k_side_right_accel = 0.75f; // of the first, side +1
constexpr std::int32_t k_side_homing_period = 2;
constexpr float k_side_turn = 0.13962634f;
constexpr float k_side_motion_b = 60.0f;
constexpr float k_side_time = 5.0f;
constexpr std::int32_t k_side_shake_ticks = 20;
constexpr float k_side_shake = 0.1f;

std::size_t difficulty()
{
    return static_cast<std::size_t>(scene_difficulty_index());
}

std::int32_t count_of(std::int32_t base, std::int32_t per_difficulty)
{
    return base + per_difficulty * scene_difficulty_index();
}

ShotSpawn shot_of(GoActor& actor, std::int32_t motion, std::int32_t body)
{
    ShotSpawn shot{};
    shot.owner = ObjHandle<GoBase>(&actor);
    shot.motion = motion;
    shot.effect_id = body;
    shot.effect_speed = 1.0f;
    return shot;
}

// ---- The guard, the counter and the start -----------------------------------------------------

void guard(GoActor& actor, Kind68Words& words)
{
    if (actor.ai.tick_counter < 10) enemy_set_hittable(actor, actor.ai.tick_counter == k_hittable_from);
    actor.guard_byte = 1;
    if ((actor.event_bits & ACTOR_EVENT_HIT_BURST) != 0) ++words.hit_counter;
    if (words.hit_counter > k_counter_after && !enemy_action_playing(actor, k_action_step_back) &&
        enemy_ready(actor)) {
        words.hit_counter = 0;
        enemy_start_attack(actor, k_action_step_back, k_counter_ticks, k_cooldown_span);
    }
}

void start(GoActor& actor, Kind68Words& words)
{
    enemy_ai_start(actor);
    EnemyMoveParams& move = actor.ai.move_params;
    move.turn_rate *= k_turn_scale[difficulty()];
    move.walk_speed *= k_walk_scale[difficulty()];
    words.saved_turn_rate = move.turn_rate;
    actor.home_point = actor_position(actor);
    actor.ai.idle_mode = 2;
    actor_ai_set_alert(actor);
}

// ---- The fight ---------------------------------------------------------------------------------

// With no command running: the walk home while it lasts, else a stand of one tick.
void stand_or_walk_home(GoActor& actor, Kind68Words& words)
{
    ActorAi& ai = actor.ai;
    if (ai.move_command != ACTOR_CMD_NONE) return;
    if (words.return_flag != 0) {
        ai.set_point = D3DXVECTOR3(actor.home_point.x, 0.0f, actor.home_point.z);
        // Measured flat: its position stands above the floor by its foot offset, so a distance in
        // three dimensions would never come within reach of a home point at height 0.
        const D3DXVECTOR3 at = actor_position(actor);
        const float dx = ai.set_point.x - at.x, dz = ai.set_point.z - at.z;
        if (dx * dx + dz * dz > k_home_reach_sq) {
            ai.target_mode = ACTOR_AIM_SET_POINT;
            enemy_set_move(actor, ACTOR_CMD_RUN_TO, 1);
            ai.move_params.turn_rate = words.saved_turn_rate * k_home_turn;
            return;
        }
        words.return_flag = 0;
        ai.move_params.turn_rate = words.saved_turn_rate;
    }
    enemy_set_move(actor, ACTOR_CMD_STOP, 1);
}

bool started(GoActor& actor, const EnemyMelee& melee, Kind68Words& words)
{
    if (enemy_melee_attack(actor, melee) != ENEMY_MELEE_STARTED) return false;
    ++words.attack_count;
    return true;
}

void step_back(GoActor& actor, Kind68Words& words)
{
    const bool due = words.attack_count >= k_attacks_per_cycle ||
                     static_cast<float>(words.damage_taken) > k_loss_per_cycle * actor.status.max_hp;
    if (!due || enemy_action_playing(actor, k_action_step_back) || !enemy_ready(actor) ||
        !enemy_per_mille(k_step_back_chance))
        return;
    words.damage_taken = 0;
    words.attack_count = 0;
    enemy_start_attack(actor, k_action_step_back, k_step_back_ticks, 0);
    enemy_set_move(actor, ACTOR_CMD_WALK_TO, k_step_back_ticks);
    words.return_flag = 1;
}

void attack(GoActor& actor, Kind68Words& words)
{
    if (actor.ai.move_command != ACTOR_CMD_STOP || words.return_flag != 0) return;
    if (actor.status.hp < k_strike_below * actor.status.max_hp && started(actor, k_strike, words)) return;
    if (started(actor, k_meteors, words) || started(actor, k_side_shots, words)) return;
    if (started(actor, k_sweep, words)) {
        words.sweep_angle = 0.0f;
        words.sweep_tick = 0;
        return;
    }
    if (started(actor, k_cone, words)) return;
    step_back(actor, words);
}

// ---- The bursts --------------------------------------------------------------------------------

// One ember: two heading draws round the facing, tilted toward straight up by its draw and then
// reversed, so that it flies down and away; the speed drawn last.
void ember(GoActor& actor, const EmberBurst& burst, const D3DXVECTOR3& from)
{
    const float a1 = static_cast<float>(enemy_value() % burst.spread_span - burst.spread) * k_degree;
    const float a2 = static_cast<float>(enemy_value() % burst.spread_span - burst.spread) * k_degree;
    Vec3 h;
    vec3_normalize_xz({std::cos(actor.facing + a1), 0.0f, std::sin(actor.facing + a2)}, h);
    const float tilt = static_cast<float>(k_tilt_base + enemy_value() % k_tilt_span) * k_degree;
    Vec3 turned;
    vec3_turn_toward({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, turned, h, tilt);
    ShotSpawn shot = shot_of(actor, k_ember_motion, k_ember_body);
    shot.pos = from;
    shot.dir = -vec3_to_d3dx(turned);
    shot.speed = static_cast<float>(burst.speed_base + enemy_value() % burst.speed_span) / 60.0f;
    shot.drop = k_ember_drop;
    shot.motion_a = k_ember_motion_a;
    goxx_spawn_shot(shot);
}

void ember_burst(GoActor& actor, const EmberBurst& burst)
{
    if (burst.shake_ticks != 0) camera_set_shake(burst.shake_ticks, burst.shake, burst.shake, 0.0f);
    const D3DXVECTOR3 at = actor_position(actor);
    const float f = actor.attack_facing;
    const D3DXVECTOR3 from(at.x - k_ember_back * std::cos(f), at.y - k_ember_below,
                           at.z - k_ember_back * std::sin(f));
    for (std::int32_t i = count_of(burst.count_base, 2); i > 0; --i)
        ember(actor, burst, from);
}

// Each signal the script set is served once and cleared in the same pass.
void script_bursts(GoActor& actor)
{
    for (const BurstSignal& signal : k_signals) {
        std::int32_t& local = actor.script.locals[signal.local];
        if (local == 0) continue;
        local = 0;
        ember_burst(actor, *signal.burst);
    }
}

bool playing_at(const GoActor& actor, std::int32_t action, std::int32_t timer)
{
    return enemy_action_playing(actor, action) && actor.ai.command_timer == timer;
}

void strike(GoActor& actor, const Kind68Words& words)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) {
        if (words.return_flag == 0) actor.ai.move_params.turn_rate = words.saved_turn_rate;
        return;
    }
    actor.ai.move_params.turn_rate = words.saved_turn_rate * k_strike_turn[difficulty()];
    if (actor.ai.command_timer != k_slam_at) return;
    camera_set_shake(k_slam_shake_ticks, k_slam_shake, k_slam_shake, k_slam_shake);
    g_play_state.zoom_blur_alpha = k_slam_blur;
    g_play_state.zoom_blur_rate = k_slam_blur_rate;
}

void meteors(GoActor& actor)
{
    if (!playing_at(actor, ACTOR_ACTION_ATTACK2, k_meteors_at)) return;
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_meteor_sound, at.x, at.y, at.z);
    const float accel =
        difficulty() == 0 ? k_meteor_accel : math_rand_range(k_meteor_accel, k_meteor_accel_hi);
    for (std::int32_t i = count_of(12, 3); i > 0; --i) {
        ShotSpawn shot = shot_of(actor, k_meteor_motion, k_meteor_body);
        shot.pos = D3DXVECTOR3(at.x, at.y + k_meteor_height, at.z);
        shot.dir = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
        shot.speed = k_meteor_speed;
        shot.accel = accel;
        goxx_spawn_shot(shot);
    }
}

void eruption_line(GoActor& actor, float angle)
{
    const D3DXVECTOR3 at = actor_position(actor);
    const D3DXVECTOR3 to_hero = actor_position(*g_player) - at;
    const float g = D3DXVec3Length(&to_hero);
    const float b = actor.attack_facing + angle;
    const std::int32_t count = count_of(3, 1);
    for (std::int32_t v = 0; v < count; ++v) {
        const float r = g - k_eruption_spacing + k_eruption_spacing * static_cast<float>(v);
        ShotSpawn shot = shot_of(actor, k_eruption_motion, k_eruption_body);
        shot.pos = D3DXVECTOR3(at.x + r * std::cos(b), k_eruption_height, at.z + r * std::sin(b));
        D3DXVec3Normalize(&shot.dir, &shot.pos);
        shot.effect_time = k_eruption_time;
        goxx_spawn_shot(shot);
    }
    camera_set_shake(k_sweep_shake_ticks, k_sweep_shake, k_sweep_shake, 0.0f);
}

void sweep(GoActor& actor, Kind68Words& words)
{
    if (!enemy_action_playing(actor, k_action_sweep)) return;
    const std::uint32_t tick = ++words.sweep_tick;
    if (tick < k_sweep_from || tick % k_sweep_every != 0 || words.sweep_angle < k_sweep_last ||
        g_player == nullptr)
        return;
    words.sweep_angle -= k_sweep_step;
    eruption_line(actor, words.sweep_angle);
}

void side_shots(GoActor& actor)
{
    if (!enemy_action_playing(actor, k_action_side_shots)) return;
    const auto volley = std::ranges::find(k_side_volleys, actor.ai.command_timer, &SideVolley::at);
    if (volley == std::end(k_side_volleys) || scene_difficulty_index() < volley->from_difficulty) return;
    const D3DXVECTOR3 at = actor_position(actor);
    const float f = actor.attack_facing;
    for (const float s : {1.0f, -1.0f}) {
        const float v = f - k_side_from_angle * s, w = f - k_side_aim_angle * s;
        ShotSpawn shot = shot_of(actor, k_side_motion, k_side_body);
        shot.pos =
            D3DXVECTOR3(at.x + k_side_out * std::cos(v), at.y + k_side_up, at.z + k_side_out * std::sin(v));
        const D3DXVECTOR3 aim(std::cos(w), 1.0f, std::sin(w));
        D3DXVec3Normalize(&shot.dir, &aim);
        shot.speed = volley->speed;
        shot.accel = volley->accel * (s > 0.0f ? k_side_right_accel : 1.0f);
        shot.effect_time = k_side_time;
        shot.homing_period = k_side_homing_period;
        shot.turn_rate = k_side_turn;
        shot.motion_b = k_side_motion_b;
        shot.motion_c = volley->motion_c;
        goxx_spawn_shot(shot);
    }
    camera_set_shake(k_side_shake_ticks, k_side_shake, k_side_shake, 0.0f);
}

void cone(GoActor& actor)
{
    if (playing_at(actor, k_action_cone, k_cone_at)) ember_burst(actor, k_cone_burst);
}

// The loss since the last pass in whole points, held within the word's range.
void take_damage(GoActor& actor, Kind68Words& words)
{
    const double sum =
        static_cast<double>(words.damage_taken) + std::trunc(enemy_gauge_loss(actor, words.last_hp));
    if (std::isnan(sum)) return;
    words.damage_taken = static_cast<std::int32_t>(
        std::clamp(sum, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

} // namespace

void actor_kind68_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind68Words& words = actor.ai.words<Kind68Words>();
    guard(actor, words);
    if (actor.ai.state == ACTOR_AI_INIT) {
        start(actor, words);
    } else if (actor.ai.state == ACTOR_AI_IDLE) {
        actor_ai_idle(actor);
    } else if (actor.ai.state == ACTOR_AI_ALERT) {
        stand_or_walk_home(actor, words);
        attack(actor, words);
    }
    script_bursts(actor);
    strike(actor, words);
    meteors(actor);
    sweep(actor, words);
    side_shots(actor);
    cone(actor);
    take_damage(actor, words);
}

void actor_kind68_set_sweep(GoActor& actor, std::uint32_t tick)
{
    Kind68Words& words = actor.ai.words<Kind68Words>();
    words.sweep_angle = 0.0f;
    words.sweep_tick = tick;
}
