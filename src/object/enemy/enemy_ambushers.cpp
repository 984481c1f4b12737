// The ceiling clingers and sky ambushers: kinds that fight from above. Kind 4 walks the floor and
// now and then climbs to a ceiling overhead to strike down from it; kind 11 waits unseen high
// under the open sky and falls on the hero passing below.
#include "object/enemy/enemy_local.h"

#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"

#include <array>
#include <cstddef>

namespace {

// ---- Kind 4 ---------------------------------------------------------------------------------------

struct Kind04Words {
    D3DXVECTOR3 kept_point; // of the exit keep-out
    float ceiling_height;
    // The flee mark while on the floor, the strikes made while on the ceiling: one word.
    std::uint32_t flee_mark;
};

constexpr std::uint32_t k_fleeing = 0x800;
constexpr float k_flee_distance = 5.0f;
constexpr std::int32_t k_climb_ticks = 30;
constexpr std::int32_t k_cling_pose_ticks = 15; // the cling pose shows for the climb's last ticks
constexpr std::int32_t k_cling_action = 300;
constexpr std::int32_t k_probe_period = 15; // ticks between the floor's ceiling watches
constexpr float k_below_limit = 0.5f;       // the target lies less than this above it

// The ceiling overhead, within 10 units; its height when there is one.
bool ceiling_over(const GoActor& actor, float& height)
{
    HitSegment record;
    if (!enemy_segment_hit(actor_position(actor), D3DXVECTOR3(0.0f, 10.0f, 0.0f), record)) return false;
    height = record.hit_point.y;
    return true;
}

// The height it clings at: lower under the ceiling the further it stands along z.
float cling_height(const GoActor& actor, float ceiling)
{
    return ceiling - 0.5f - 0.125f * (actor.world._43 + 2.825f);
}

bool ceiling_watch_due(const GoActor& actor)
{
    return actor.ai.tick_counter % k_probe_period == 0;
}

void go_up(GoActor& actor, Kind04Words& words, float ceiling)
{
    actor.ai.state = KIND04_CLIMBING;
    actor.ai.target_mode = ACTOR_AIM_TARGET;
    enemy_set_move(actor, ACTOR_CMD_STOP, k_climb_ticks);
    actor.flying = 1;
    actor_ai_stop(actor, 1);
    words.ceiling_height = ceiling;
}

// A ceiling watch of the floor: due, then by chance, then the probe.
bool climb_if_ceiling(GoActor& actor, Kind04Words& words)
{
    float ceiling = 0.0f;
    if (!ceiling_watch_due(actor) || !enemy_per_mille(40) || !ceiling_over(actor, ceiling)) return false;
    go_up(actor, words, ceiling);
    return true;
}

void back_to_floor(GoActor& actor, Kind04Words& words)
{
    actor.ai.state = ACTOR_AI_ALERT;
    actor.ai.target_mode = ACTOR_AIM_TARGET;
    enemy_set_move(actor, ACTOR_CMD_WALK, enemy_duration(10, 10));
    actor.flying = 0;
    words.flee_mark = 0;
}

void kind04_choose_move(GoActor& actor, Kind04Words& words)
{
    ActorAi& ai = actor.ai;
    if (words.flee_mark == k_fleeing && enemy_per_mille(100)) {
        // The turn-about at the end of a flight.
        ai.target_mode = ACTOR_AIM_AWAY;
        enemy_set_move(actor, ACTOR_CMD_STOP, 60);
        actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
        words.flee_mark = 0;
    } else if (climb_if_ceiling(actor, words)) {
        words.flee_mark = 0;
    } else if (enemy_distance(actor) < k_flee_distance) {
        ai.target_mode = ACTOR_AIM_AWAY;
        words.flee_mark = k_fleeing;
        enemy_set_move(actor, ACTOR_CMD_RUN, enemy_duration(30, 60));
    } else if (enemy_per_mille(70)) {
        enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(30, 45));
    } else {
        ai.target_mode = ACTOR_AIM_TARGET;
        enemy_set_move(actor, ACTOR_CMD_WALK, enemy_duration(10, 10));
    }
}

void kind04_fight(GoActor& actor, Kind04Words& words)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) kind04_choose_move(actor, words);
    enemy_give_up(actor);
}

// A hit or a surprise shows on the ceiling as one of these actions, and ends its hold.
bool struck_off(const GoActor& actor)
{
    const std::int32_t action = actor.script.current_action;
    return action == ACTOR_ACTION_SURPRISE || action == ACTOR_ACTION_DEFEAT || action == ACTOR_ACTION_HURT;
}

bool holds_on(const GoActor& actor)
{
    return enemy_action_playing(actor, k_cling_action) || enemy_action_playing(actor, ACTOR_ACTION_ATTACK2);
}

// Up toward the cling height in equal parts of the climb's ticks left.
void climb(GoActor& actor, Kind04Words& words)
{
    if (!ceiling_over(actor, words.ceiling_height)) {
        back_to_floor(actor, words);
    } else if (const std::int32_t timer = actor.ai.command_timer; timer > 0) {
        if (timer < k_cling_pose_ticks && !enemy_action_playing(actor, k_cling_action) && !struck_off(actor))
            actor.script.SetAction(k_cling_action);
        actor.world._42 +=
            (cling_height(actor, words.ceiling_height) - actor.world._42) / static_cast<float>(timer);
    } else {
        actor.ai.state = KIND04_CLINGING;
    }
    if (struck_off(actor)) back_to_floor(actor, words);
}

bool target_below(const GoActor& actor)
{
    return actor.ai.target_vector.y < k_below_limit;
}

// A strike at a target below; else it may leave, the likelier the more strikes it made.
void cling_turn_over(GoActor& actor, Kind04Words& words)
{
    if (target_below(actor) && enemy_per_mille(150)) {
        ++words.flee_mark; // counting the strikes on the ceiling
        actor.ai.state = KIND04_STRIKING;
        actor.ai.command_timer = enemy_duration(60, 75);
        actor.script.RequestAction(ACTOR_ACTION_ATTACK2, false);
        return;
    }
    const std::int32_t a = enemy_value();
    const std::int32_t b = enemy_value();
    const auto strikes = static_cast<std::int32_t>(words.flee_mark);
    if (a % 1000 < b % ((strikes + 1) * 50) + 20 && strikes != 0)
        back_to_floor(actor, words);
    else
        actor.ai.command_timer = enemy_duration(10, 10);
}

void cling(GoActor& actor, Kind04Words& words)
{
    if (ceiling_over(actor, words.ceiling_height))
        actor.world._42 = cling_height(actor, words.ceiling_height);
    if (target_below(actor)) actor_turn_toward(actor.ai.target_vector, actor, actor.ai.move_params.turn_rate);
    if (actor.ai.command_timer == 0) cling_turn_over(actor, words);
    if (!holds_on(actor)) back_to_floor(actor, words);
}

void strike(GoActor& actor, Kind04Words& words)
{
    if (enemy_action_playing(actor, ACTOR_ACTION_STAND)) actor.script.RequestAction(k_cling_action, false);
    if (actor.ai.command_timer == 0) actor.ai.state = KIND04_CLINGING;
    if (actor.ai.state_counter % k_probe_period == 0) ceiling_over(actor, words.ceiling_height);
    actor.world._42 = cling_height(actor, words.ceiling_height);
    if (!holds_on(actor)) back_to_floor(actor, words);
}

// ---- Kind 11 --------------------------------------------------------------------------------------

struct Kind11Words {
    D3DXVECTOR3 hiding_point;
    std::uint32_t drop_started;
};

constexpr float k_sky_probe = 9.0f; // open sky: nothing this far overhead
constexpr float k_hiding_height = 8.0f;
constexpr float k_fade_in_step = 0.05f;
constexpr float k_drop_below = -2.0f;            // the target lies this far below it, or more
constexpr float k_drop_reach_sq = 6.25f * 6.25f; // horizontally
constexpr EnemyWalk k_kind11_walk = {.stand_chance = 50, .stand_beyond = 6.25f};
constexpr EnemyMelee k_kind11_attack = {
    .reach = 5.25f, .chance = 55, .ticks = 80, .cooldown_extra = 30, .cooldown_span = 60};

// Easy slows it most; else the difficulty sets its pace.
float kind11_pace()
{
    constexpr float k_easy_pace = 0.8f;
    constexpr std::array<float, 3> k_paces = {0.9f, 0.95f, 1.0f};
    if (play_flag(GF_EASY) != 0) return k_easy_pace;
    return k_paces[static_cast<std::size_t>(scene_difficulty_index())];
}

void place_at(GoActor& actor, const D3DXVECTOR3& point)
{
    actor.world._41 = point.x;
    actor.world._42 = point.y;
    actor.world._43 = point.z;
}

// Under a roof it is a walker from the start; under the open sky it hides high up, unseen.
void kind11_start(GoActor& actor, Kind11Words& words)
{
    enemy_ai_start(actor);
    actor.ai.move_params.move_factor *= kind11_pace();
    HitSegment record;
    if (enemy_segment_hit(actor_position(actor), D3DXVECTOR3(0.0f, k_sky_probe, 0.0f), record)) return;
    words.hiding_point = actor_position(actor) + D3DXVECTOR3(0.0f, k_hiding_height, 0.0f);
    place_at(actor, words.hiding_point);
    actor.alpha = 0.0f;
    actor.ai.state = ACTOR_AI_ALERT;
    actor.ai.move_command = ACTOR_CMD_HOLD;
    words.drop_started = 0;
    actor.flying = 1;
}

bool hero_passes_below(const GoActor& actor)
{
    const D3DXVECTOR3& to = actor.ai.target_vector;
    return to.y < k_drop_below && to.x * to.x + to.z * to.z < k_drop_reach_sq;
}

void wait_hidden(GoActor& actor, Kind11Words& words)
{
    actor.flying = 1;
    actor.ai.hover_params.rise_speed = actor.ai.hover_params.sink_speed = 0.0f;
    if (hero_passes_below(actor)) words.drop_started = 1;
    place_at(actor, words.hiding_point);
    actor.vertical_speed = 0.0f;
    const D3DXVECTOR3 velocity = go_velocity(actor);
    go_set_velocity(actor, D3DXVECTOR3(0.0f, velocity.y, 0.0f));
}

// Falls, fading in; once whole it fights in the open.
void drop(GoActor& actor, Kind11Words& words)
{
    actor.flying = 0;
    if (actor.alpha < 1.0f) actor.alpha += k_fade_in_step;
    if (actor.alpha < 1.0f) return;
    actor.alpha = 1.0f;
    words.drop_started = 0;
    actor.ai.move_command = ACTOR_CMD_NONE;
    actor.ai.cooldown = enemy_duration(30, 60);
}

void kind11_fight(GoActor& actor)
{
    enemy_choose_walk(actor, k_kind11_walk);
    if (enemy_give_up(actor)) return;
    enemy_melee_attack(actor, k_kind11_attack);
    if (actor.ai.cooldown == 0) actor.ai.cooldown = enemy_value() % 10;
}

} // namespace

void actor_kind04_think(GoActor& actor)
{
    Kind04Words& words = actor.ai.words<Kind04Words>();
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        enemy_ai_start(actor);
        words.kept_point = actor_position(actor);
        break;
    case ACTOR_AI_IDLE:
        actor_ai_idle(actor);
        climb_if_ceiling(actor, words);
        break;
    case ACTOR_AI_ALERT:
        kind04_fight(actor, words);
        break;
    case ACTOR_AI_SURPRISED:
        actor.flying = 0;
        break;
    case KIND04_CLIMBING:
        climb(actor, words);
        break;
    case KIND04_CLINGING:
        cling(actor, words);
        break;
    case KIND04_STRIKING:
        strike(actor, words);
        break;
    default:
        break;
    }
}

void actor_kind11_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind11Words& words = actor.ai.words<Kind11Words>();
    const bool hidden = actor.ai.move_command == ACTOR_CMD_HOLD;
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        kind11_start(actor, words);
        break;
    case ACTOR_AI_IDLE:
        actor_ai_idle(actor);
        break;
    case ACTOR_AI_ALERT:
        if (!hidden)
            kind11_fight(actor);
        else if (words.drop_started == 0)
            wait_hidden(actor, words);
        else
            drop(actor, words);
        break;
    case ACTOR_AI_SURPRISED:
        if (hidden) {
            actor.alpha = 1.0f;
            words.drop_started = 0;
            actor.ai.cooldown = enemy_duration(30, 60);
        }
        break;
    default:
        break;
    }
}
