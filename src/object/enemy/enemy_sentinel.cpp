// The guarded sentinel, kind 84: it opens the battle and stands all but unhurt while other enemies
// live; left alone it calls three escorts down from above, and once they fall too it lowers its
// guard and cycles five shot patterns for ever.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_sound.h"
#include "lowlv/audio/audio_params.h"
#include "object/xx/go_xx.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace {

struct Kind84Words {
    std::int32_t stage;
    std::int32_t pattern;
    std::uint32_t pattern_counter;
    std::uint8_t alternate; // the ring throwers' second motion
    D3DXVECTOR3 kept_point; // of the exit keep-out
    float last_shown_hp;
};

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_degree = k_pi / 180.0f;

// The stages: waiting for the field to clear, the escorts out, the patterns.
constexpr std::int32_t k_waiting = 14, k_escorts_out = 999, k_fighting = 9999;
constexpr float k_guarded_def = 999.0f, k_open_def = 300.0f;
constexpr float k_speed_factor = 0.75f, k_turn_factor = 1.25f;
constexpr std::int32_t k_alone = 1; // the live enemies when it is the last

// The escorts, by their kinds, fall from 20 up onto their points.
struct Escort {
    std::int32_t kind;
    D3DXVECTOR3 point;
};
const Escort k_escorts[] = {{74, {-6.8f, 20.0f, 6.5f}}, {73, {6.8f, 20.0f, 6.5f}}, {78, {0.0f, 20.0f, 8.5f}}};
constexpr float k_escort_atk_loss = 30.0f;

// ---- The shots -------------------------------------------------------------------------------------

constexpr float k_homing_turn = 0.02617994f;
const D3DXVECTOR3 k_south{0.0f, 0.0f, -1.0f};

ShotSpawn shot_of(GoActor& actor, std::int32_t motion, std::int32_t body)
{
    ShotSpawn shot = enemy_shot(actor, motion, body);
    shot.effect_speed = 1.0f;
    return shot;
}

// The unit vector to the hero; along the facing when the hero stands on its position, where the
// vector has no direction.
D3DXVECTOR3 toward_hero(const GoActor& actor)
{
    Vec3 unit;
    if (vec3_normalize(unit, vec3_from_d3dx(actor_position(*g_player) - actor_position(actor))) > 0.0f)
        return vec3_to_d3dx(unit);
    return {std::cos(actor.facing), 0.0f, std::sin(actor.facing)};
}

// Homing shells from above its head, their homing ending sooner on harder settings.
constexpr float k_volley_homing_end[] = {240.0f, 230.0f, 220.0f};
constexpr std::int32_t k_volley_sound = 116;

bool fire_volley(GoActor& actor, const Kind84Words&)
{
    ShotSpawn shot = shot_of(actor, 2, 109);
    shot.pos += D3DXVECTOR3(0.0f, 1.875f, -2.5f);
    shot.dir = k_south;
    shot.speed = 0.004f;
    shot.accel = 0.0008f;
    shot.effect_speed = 1.1f;
    shot.trail_effect_id = 39;
    shot.trail_period = 1;
    shot.homing_period = 1;
    shot.turn_rate = k_homing_turn;
    shot.motion_c = k_volley_homing_end[scene_difficulty_index()];
    goxx_spawn_shot(shot);
    sound_play(k_volley_sound, AUDIO_VOLUME_MAX);
    return true;
}

// A ring thrower where it stands, only with the hero close.
constexpr float k_thrower_within = 7.5f;
constexpr std::int32_t k_thrower_sound = 221;

bool fire_thrower(GoActor& actor, const Kind84Words& words)
{
    if (!(enemy_distance(actor) <= k_thrower_within)) return false;
    ShotSpawn shot = shot_of(actor, words.alternate ? 39 : 38, 246);
    shot.dir = k_south;
    goxx_spawn_shot(shot);
    enemy_sound_at(actor, k_thrower_sound);
    return true;
}

// A fast homing shot at the hero that leaves dust as it flies.
constexpr std::int32_t k_aimed_sound = 125;

bool fire_aimed(GoActor& actor, const Kind84Words&)
{
    if (g_player == nullptr) return false;
    ShotSpawn shot = shot_of(actor, 2, 91);
    shot.dir = toward_hero(actor);
    shot.speed = 0.4f;
    shot.accel = -0.0003f;
    shot.homing_period = 1;
    shot.turn_rate = k_homing_turn;
    shot.motion_c = 10.0f;
    shot.motion_d = 1.0f;
    goxx_spawn_shot(shot);
    enemy_sound_at(actor, k_aimed_sound);
    return true;
}

// A pod toward the hero turned up to 20 degrees aside and pitched down: two draws.
constexpr std::int32_t k_pod_sound = 145;

bool fire_pod(GoActor& actor, const Kind84Words&)
{
    if (g_player == nullptr) return false;
    const float aside = static_cast<float>(enemy_value() % 40 - 20) * k_degree;
    D3DXVECTOR3 way = enemy_turned(toward_hero(actor), aside);
    way.y = -static_cast<float>(enemy_value() % 100 + 40) / 100.0f;
    Vec3 unit;
    vec3_normalize(unit, vec3_from_d3dx(way));
    ShotSpawn shot = shot_of(actor, 9, 133);
    shot.dir = vec3_to_d3dx(unit);
    shot.speed = 0.1f;
    shot.accel = -0.00001f;
    shot.drop = 0.003f;
    shot.effect_speed = 8.0f;
    shot.homing_period = 1;
    shot.turn_rate = 0.01048f;
    shot.motion_a = shot.motion_b = -1.0f;
    goxx_spawn_shot(shot);
    enemy_sound_at(actor, k_pod_sound);
    return true;
}

// ---- The patterns ----------------------------------------------------------------------------------

// One pattern: a step fires `shots` (none for the rest, which steps every think), stops it for the
// command ticks (or only sets the command timer) and sets the cooldown; after `steps` steps the
// next pattern follows, with its own cooldown when it names one. A fire that returns false waits.
struct Pattern {
    bool (*fires)(GoActor& actor, const Kind84Words& words) = nullptr;
    std::int32_t shots = 0;
    std::uint32_t steps = 0;
    std::int32_t command_ticks = 0;
    bool timer_only = false;
    std::int32_t cooldown = 0;
    std::int32_t next_cooldown = -1; // -1: the cooldown stays
    bool runs = false;               // toward the hero while no command runs; the others stand
    bool toggles_alternate = false;
};
constexpr Pattern k_patterns[] = {
    {.fires = fire_volley, .shots = 1, .steps = 3, .command_ticks = 45, .cooldown = 90},
    {.fires = fire_thrower,
     .shots = 1,
     .steps = 3,
     .command_ticks = 20,
     .cooldown = 40,
     .next_cooldown = 120,
     .runs = true,
     .toggles_alternate = true},
    {.fires = fire_aimed, .shots = 1, .steps = 9, .command_ticks = 8, .cooldown = 16},
    {.fires = fire_pod,
     .shots = 3,
     .steps = 11,
     .command_ticks = 8,
     .timer_only = true,
     .cooldown = 16,
     .runs = true},
    {.steps = 201}, // the rest
};
constexpr std::int32_t k_pattern_count = static_cast<std::int32_t>(std::size(k_patterns));
constexpr std::int32_t k_run_ticks = 50;

void stand_by(GoActor& actor)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) enemy_set_move(actor, ACTOR_CMD_STOP, 1);
}

// A shot needs the cooldown run out, the ground and the hero within pi/4 of its facing.
bool may_fire(const GoActor& actor)
{
    return enemy_ready(actor) && enemy_facing_within(actor, ENEMY_FACING_45);
}

bool fire(GoActor& actor, Kind84Words& words, const Pattern& row)
{
    if (row.fires == nullptr) return true;
    if (!may_fire(actor) || !row.fires(actor, words)) return false;
    for (std::int32_t i = 1; i < row.shots; ++i)
        row.fires(actor, words);
    if (row.timer_only)
        actor.ai.command_timer = row.command_ticks;
    else
        enemy_set_move(actor, ACTOR_CMD_STOP_TURN, row.command_ticks);
    actor.ai.cooldown = row.cooldown;
    return true;
}

void patterns(GoActor& actor, Kind84Words& words)
{
    const std::int32_t index = words.pattern >= 0 && words.pattern < k_pattern_count ? words.pattern : 0;
    const Pattern& row = k_patterns[index];
    if (!row.runs)
        stand_by(actor);
    else if (actor.ai.move_command == ACTOR_CMD_NONE)
        enemy_set_move(actor, ACTOR_CMD_RUN_TO, k_run_ticks);
    if (!fire(actor, words, row) || ++words.pattern_counter < row.steps) return;
    words.pattern = (index + 1) % k_pattern_count;
    words.pattern_counter = 0;
    if (row.next_cooldown >= 0) actor.ai.cooldown = row.next_cooldown;
    if (row.toggles_alternate) words.alternate ^= 1;
}

// ---- The stages ------------------------------------------------------------------------------------

// A child the full pool refuses is left out; the others come.
void call_escorts(GoActor& actor)
{
    for (const Escort& e : k_escorts) {
        GoActor* escort = actor_spawn_child(actor, enemy_cast_of(e.kind), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                                            actor.status.level, 1);
        if (escort == nullptr) continue;
        actor_set_position(e.point, *escort, actor.facing);
        escort->status.atk -= k_escort_atk_loss;
    }
}

bool alone()
{
    return play_flag(GF_LIVE_ENEMIES) == k_alone;
}

void stage_step(GoActor& actor, Kind84Words& words)
{
    switch (words.stage) {
    case k_waiting:
        if (alone()) {
            call_escorts(actor);
            words.stage = k_escorts_out;
        }
        stand_by(actor);
        break;
    case k_escorts_out:
        if (alone()) {
            words.stage = k_fighting;
            actor.status.def = k_open_def;
        }
        stand_by(actor);
        break;
    case k_fighting:
        patterns(actor, words);
        break;
    default:
        break;
    }
}

// The reset clears the kept point the keep-out has just renewed; it is the position again.
void start(GoActor& actor, Kind84Words& words)
{
    enemy_ai_start(actor);
    words.kept_point = actor_position(actor);
    actor.ai.move_params.move_factor *= k_speed_factor;
    actor.ai.move_params.turn_rate *= k_turn_factor;
    actor_ai_set_alert(actor);
    play_flag(GF_BATTLE) = 1;
    play_flag(GF_NO_DROPS) = 1;
    actor.status.def = k_guarded_def;
    words.stage = k_waiting;
    actor_ai_set_alert(actor);
}

} // namespace

void actor_kind84_think(GoActor& actor)
{
    Kind84Words& words = actor.ai.words<Kind84Words>();
    enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        start(actor, words);
        break;
    case ACTOR_AI_IDLE:
        actor_ai_set_alert(actor);
        break;
    case ACTOR_AI_ALERT:
        stage_step(actor, words);
        break;
    default:
        break;
    }
    enemy_show_gauge(actor, words.last_shown_hp);
}
