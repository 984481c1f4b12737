// The walking strikers: nine kinds that walk at their target and strike it in melee, one think over
// a table of rows. Each row holds the kind's walk and swing and the few steps of its own: the step
// hopper closes in only on the hero's level, the lunger and the crawler back off, the crawler
// judges distance by where both are heading and leaves slime, the triple striker roars and strikes
// three times before a finisher, the brawler leaps in its second swing, the fire breather breathes
// and hops back, the hunter picks the hero or a companion, the walker only hops, and the striker
// never gives up in a locked fight.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace {

using StrikerStep = void (*)(GoActor& actor);

// One kind of the family. A hook left null is a step the kind does not add.
struct StrikerRow {
    EnemyWalk walk;
    std::optional<EnemyMelee> melee; // none: the kind never starts an attack from its think
    std::uint32_t flags_set = 0, flags_cleared = 0;
    // Backing off after a walk choice, nearer than `retreat_within` (0: never); with a ledge
    // ahead a stand of `ledge_stand` ticks instead (0: the walk runs on).
    float retreat_within = 0.0f;
    std::int32_t retreat_base = 0, retreat_span = 0, ledge_stand = 0;
    float snap = 0.0f;                      // on a start, a turn at this times the turn rate (0: none)
    bool same_level = false;                // closes in and strikes from its reach only on the target's level
    bool locked_fight = false;              // a locked fight keeps it alert and holds it in the fight
    StrikerStep before = nullptr;           // every think past the stun test
    StrikerStep begin = nullptr;            // AI state 0, after the start
    StrikerStep calm = nullptr;             // AI state 1, after the idle step
    StrikerStep fight = nullptr;            // AI state 2 in place of the common fight
    float (*aim)(GoActor& actor) = nullptr; // the attack's distance; null: enemy_distance
    StrikerStep started = nullptr;          // after an attack start
    StrikerStep after = nullptr;            // every think past the stun test, last
};

// The flags of the lunger and the crawler: they keep to ledges.
constexpr std::uint32_t k_wary_flags_set = 0x1C802;
constexpr std::uint32_t k_wary_flags_cleared = ACTOR_CAST_IGNORES_LEDGES;

bool locked_fight_held()
{
    return play_flag(GF_LOCKED_FIGHT) != 0;
}

// ---- Kind 30 --------------------------------------------------------------------------------------

struct Kind30Words {
    float saved_turn_rate;
};

constexpr float k_kind30_level = 1.0f;
constexpr float k_kind30_close_in = 5.5f;

bool on_target_level(const GoActor& actor)
{
    return std::fabs(actor.ai.target_ground - actor_position(actor).y) <= k_kind30_level;
}

void kind30_before(GoActor& actor)
{
    if (g_player != nullptr && g_player->on_ground) actor.ai.target_ground = g_player->ground_height;
    const float factor = actor.ai.move_command == ACTOR_CMD_STOP ? 2.0f : 1.0f;
    actor.ai.move_params.turn_rate = actor.ai.words<Kind30Words>().saved_turn_rate * factor;
}

void kind30_begin(GoActor& actor)
{
    actor.ai.words<Kind30Words>().saved_turn_rate = actor.ai.move_params.turn_rate;
}

// On its level, near the target, it stops running and closes in by its attack.
void kind30_close_in(GoActor& actor)
{
    if (actor.ai.move_command == ACTOR_CMD_RUN && enemy_distance(actor) < k_kind30_close_in &&
        on_target_level(actor) && actor.on_ground)
        actor.ai.move_command = ACTOR_CMD_STOP;
}

// Running, it hops up a step ahead, now and then higher than the step needs.
void kind30_after(GoActor& actor)
{
    if (actor.ai.move_command != ACTOR_CMD_RUN) return;
    const float extra = enemy_per_mille(100) ? 4.5f : 2.5f;
    if (!actor_probe_step_ahead(actor, 0.35f, extra)) return;
    const float height = enemy_per_mille(300) ? 1.5f : extra;
    if (actor.on_ground) enemy_hop(actor, height > 4.0f ? 0.35f : height * 0.1f);
}

// ---- Kind 39 --------------------------------------------------------------------------------------

// Where it is heading against where the hero comes from.
float kind39_heading_distance(GoActor& actor)
{
    if (g_player == nullptr) return std::numeric_limits<float>::infinity();
    const D3DXVECTOR3 apart =
        enemy_next_position(actor) - (actor_position(*g_player) - go_velocity(*g_player));
    return D3DXVec3Length(&apart);
}

void kind39_after(GoActor& actor)
{
    constexpr D3DCOLOR k_slime = 0xFF22CC44;
    if (actor.ai.tick_counter % 3 == 0)
        goxx_spawn_blood_pools(1, k_slime, 10, 0.4f, 0.8f, actor_position(actor), 0.2f, false, true);
}

// ---- Kind 41 --------------------------------------------------------------------------------------

struct Kind41Words {
    std::int32_t opened; // the roar has opened the fight
    std::int32_t phase;  // 0 the combo, 1 the finisher
    std::int32_t combo;  // strikes of the combo so far
    float saved_base_speed;
};

constexpr EnemyWalk k_kind41_walk = {
    .base = 20, .span = 20, .stand_chance = 60, .stand_beyond = 12.0f, .stand_base = 30, .stand_span = 30};
constexpr std::int32_t k_kind41_roar = 13;
constexpr std::int32_t k_kind41_roar_ticks = 48;

void kind41_begin(GoActor& actor)
{
    actor.ai.words<Kind41Words>().saved_base_speed = actor.ai.move_params.move_factor;
}

void kind41_calm(GoActor& actor)
{
    Kind41Words& words = actor.ai.words<Kind41Words>();
    words.opened = words.phase = words.combo = 0;
}

void kind41_open(GoActor& actor, Kind41Words& words)
{
    const D3DXVECTOR3& to = actor.ai.target_vector;
    actor.facing = math_atan2f(to.z, to.x);
    enemy_start_attack(actor, k_kind41_roar, k_kind41_roar_ticks, 0);
    words.opened = 1;
}

void kind41_choose_walk(GoActor& actor)
{
    if (actor.ai.move_command != ACTOR_CMD_NONE) return;
    actor.ai.target_mode = ACTOR_AIM_TARGET;
    enemy_choose_walk(actor, k_kind41_walk);
}

bool kind41_may_strike(const GoActor& actor)
{
    return !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && enemy_ready(actor);
}

// The finisher: at once within the close reach, within 3.0 at a chance (and then back to the combo).
void kind41_finisher(GoActor& actor, Kind41Words& words, float distance)
{
    kind41_choose_walk(actor);
    if (distance < ENEMY_CLOSE_REACH && kind41_may_strike(actor) &&
        enemy_facing_within(actor, ENEMY_FACING_45)) {
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK2, 60, 60);
    } else if (distance < 3.0f && kind41_may_strike(actor) && enemy_per_mille(720) &&
               enemy_facing_within(actor, ENEMY_FACING_45)) {
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK2, 60, 60);
        words.phase = 0;
    }
}

// The combo: once begun, two more strikes follow at the cooldown without a chance.
void kind41_combo(GoActor& actor, Kind41Words& words, float distance)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) {
        kind41_choose_walk(actor);
        if (words.combo != 0)
            actor.ai.move_command = ACTOR_CMD_STOP;
        else if (distance < 7.0f)
            actor.ai.target_mode = ACTOR_AIM_AWAY;
    }
    if (actor.ai.target_mode == ACTOR_AIM_AWAY)
        actor.ai.move_params.move_factor = words.saved_base_speed * 1.75f;
    if (!enemy_ready(actor) || !enemy_facing_within(actor, ENEMY_FACING_45)) return;
    if (words.combo == 0 &&
        (distance >= 9.0f || enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || !enemy_per_mille(70)))
        return;
    enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 25, 0);
    actor.ai.cooldown = 40;
    if (words.combo++ >= 2) {
        words.phase = 1;
        words.combo = 0;
    }
}

void kind41_fight(GoActor& actor)
{
    Kind41Words& words = actor.ai.words<Kind41Words>();
    actor.ai.move_params.move_factor = words.saved_base_speed;
    if (words.opened == 0) kind41_open(actor, words);
    enemy_give_up(actor); // the rest of the fight still runs this think
    const float distance = enemy_distance(actor);
    if (words.phase == 1)
        kind41_finisher(actor, words, distance);
    else
        kind41_combo(actor, words, distance);
}

// ---- Kind 45 --------------------------------------------------------------------------------------

struct Kind45Words {
    EnemyStuck stuck;
};

void kind45_leap(GoActor& actor)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK2)) return;
    if (actor.script.mark == 1) {
        actor.ai.turn_delay = 0;
        enemy_turn_to_target(actor, 8.0f);
    } else if (actor.script.mark == 2 && actor.on_ground) {
        const float above = actor.ai.target_vector.y;
        enemy_hop(actor, above > 3.5f ? 0.4f : above > 1.5f ? 0.3f : 0.15f);
    }
}

void kind45_after(GoActor& actor)
{
    const float extra = enemy_per_mille(300) ? 4.0f : 3.0f;
    enemy_step_hop(actor, 0.35f, extra, extra * 0.1f);
    kind45_leap(actor);
    // Nothing gives it a part of a tick to scale the watch by.
    EnemyStuck& stuck = actor.ai.words<Kind45Words>().stuck;
    enemy_stuck_detour(actor, stuck, 0.0f);
    enemy_follow_detour(actor, stuck.detour_count);
}

// ---- Kind 46 --------------------------------------------------------------------------------------

constexpr std::int32_t k_kind46_breath = 193;

void kind46_after(GoActor& actor)
{
    if (actor.ai.state == ACTOR_AI_ALERT && actor.ai.cooldown == 0) {
        enemy_rechoose_walk(actor);
        enemy_back_hop(actor, 12.0f);
    }
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && actor.script.mark == 1 &&
        actor.ai.tick_counter % 6 == 0) {
        const float turn = -actor.attack_facing - std::numbers::pi_v<float> / 2.0f;
        enemy_start_effect(actor, k_kind46_breath, {.rotation = {0.0f, turn, 0.0f}});
    }
    enemy_step_hop(actor, 0.5f, 3.0f, 0.3f);
}

// ---- Kind 47 --------------------------------------------------------------------------------------

struct Kind47Words {
    std::int32_t victim; // 0 the hero (or the AI's target), 1 and 2 the companions' slots
    std::int32_t repick;
    std::int32_t repick_timer;
};

constexpr std::int32_t k_kind47_draws = 16; // of a victim; then the hero

const GoActor* kind47_victim(std::int32_t index)
{
    return index == 0 ? g_player : g_ally_actors[index];
}

void kind47_reset(GoActor& actor)
{
    Kind47Words& words = actor.ai.words<Kind47Words>();
    words.victim = 0;
    words.repick = 1;
    words.repick_timer = enemy_duration(120, 240);
}

void kind47_pick(Kind47Words& words)
{
    std::int32_t index = 0;
    for (std::int32_t draw = 0; draw < k_kind47_draws; ++draw) {
        index = enemy_value() % 3;
        if (kind47_victim(index) != nullptr) break;
        index = 0;
    }
    if (g_ally_actors[1] != nullptr && index == 0 && enemy_value() % 3 != 0) index = 1;
    if (g_ally_actors[2] != nullptr && index == 0 && enemy_value() % 3 == 0) index = 2;
    words.victim = index;
    words.repick = 0;
    words.repick_timer = enemy_duration(120, 240);
}

// The victim's distance; a companion is followed by its position.
float kind47_aim(GoActor& actor)
{
    Kind47Words& words = actor.ai.words<Kind47Words>();
    if (words.victim != 0 && kind47_victim(words.victim) == nullptr) {
        words.victim = 0; // the companion was swept
        words.repick = 1;
    }
    if (words.repick != 0) kind47_pick(words);
    if (words.victim == 0) {
        actor.ai.target_mode = ACTOR_AIM_TARGET;
        return enemy_distance(actor);
    }
    const D3DXVECTOR3 at = actor_position(*kind47_victim(words.victim));
    actor.ai.target_mode = ACTOR_AIM_SET_POINT;
    actor.ai.set_point = at;
    actor.ai.target_vector = at - actor_position(actor);
    return D3DXVec3Length(&actor.ai.target_vector);
}

void kind47_started(GoActor& actor)
{
    Kind47Words& words = actor.ai.words<Kind47Words>();
    if (words.repick_timer == 0) words.repick = 1;
}

void kind47_after(GoActor& actor)
{
    std::int32_t& timer = actor.ai.words<Kind47Words>().repick_timer;
    if (timer > 0) --timer;
}

// ---- Kind 50 --------------------------------------------------------------------------------------

void kind50_begin(GoActor& actor)
{
    constexpr std::array<float, 3> k_slower = {0.01f, 0.0025f, 0.0f};
    actor.ai.idle_mode = 1;
    float& speed = actor.ai.move_params.move_factor;
    speed = std::max(0.0f, speed - k_slower[static_cast<std::size_t>(scene_difficulty_index())]);
}

// Its animation does the harm: it only hops, up steps or now and then at random.
void kind50_after(GoActor& actor)
{
    const bool hops =
        (actor.ai.cooldown == 0 && enemy_per_mille(30)) || actor_probe_step_ahead(actor, 0.25f, 3.0f);
    if (hops && actor.on_ground) enemy_hop(actor, 0.3f);
    if (actor.ai.cooldown == 0) actor.ai.cooldown = 10;
}

// ---- The rows ---------------------------------------------------------------------------------------

// In the order of the kinds' names below.
enum StrikerKind { K30, K38, K39, K41, K45, K46, K47, K50, K52, STRIKER_KINDS };

const std::array<StrikerRow, STRIKER_KINDS> k_strikers = {{
    // Kind 30.
    {.walk = {.command = ACTOR_CMD_RUN,
              .base = 60,
              .span = 100,
              .stand_chance = 100,
              .stand_beyond = 0.0f,
              .stand_base = 120,
              .stand_span = 120},
     .melee = EnemyMelee{.reach = 5.5f, .chance = 200, .ticks = 60, .cooldown_span = 30},
     .same_level = true,
     .before = kind30_before,
     .begin = kind30_begin,
     .after = kind30_after},
    // Kind 38.
    {.walk = {.base = 30,
              .span = 0,
              .stand_chance = 350,
              .stand_beyond = 8.0f,
              .stand_base = 60,
              .stand_span = 0},
     .melee =
         EnemyMelee{.reach = 12.5f, .chance = 100, .ticks = 60, .cooldown_extra = 15, .cooldown_span = 30},
     .flags_set = k_wary_flags_set,
     .flags_cleared = k_wary_flags_cleared,
     .retreat_within = 8.0f,
     .retreat_base = 5,
     .retreat_span = 10,
     .ledge_stand = 60,
     .snap = 10.0f},
    // Kind 39.
    {.walk =
         {.base = 30, .span = 0, .stand_chance = 50, .stand_beyond = 5.0f, .stand_base = 30, .stand_span = 0},
     .melee = EnemyMelee{.reach = 4.75f,
                         .chance = 150,
                         .ticks = 50,
                         .cooldown_extra = 30,
                         .cooldown_span = 30,
                         .close = 3.25f},
     .flags_set = k_wary_flags_set,
     .flags_cleared = k_wary_flags_cleared,
     .retreat_within = 3.25f,
     .retreat_base = 5,
     .retreat_span = 5,
     .aim = kind39_heading_distance,
     .after = kind39_after},
    // Kind 41.
    {.walk = k_kind41_walk, .begin = kind41_begin, .calm = kind41_calm, .fight = kind41_fight},
    // Kind 45.
    {.walk = {.base = 20, .span = 20, .stand_beyond = 4.0f},
     .melee = EnemyMelee{.reach = 3.5f,
                         .chance = 150,
                         .ticks = 45,
                         .cooldown_span = 25,
                         .second_action = ACTOR_ACTION_ATTACK2,
                         .second_ticks = 65,
                         .second_below = 550},
     .after = kind45_after},
    // Kind 46.
    {.walk = {.stand_beyond = 9.0f},
     .melee = EnemyMelee{.reach = 6.0f, .chance = 90, .ticks = 150, .cooldown_span = 15},
     .after = kind46_after},
    // Kind 47.
    {.walk = {.base = 20,
              .span = 20,
              .stand_chance = 90,
              .stand_beyond = 5.0f,
              .stand_base = 45,
              .stand_span = 60},
     .melee = EnemyMelee{.reach = 4.0f, .chance = 90, .ticks = 80, .cooldown_span = 35},
     .begin = kind47_reset,
     .calm = kind47_reset,
     .aim = kind47_aim,
     .started = kind47_started,
     .after = kind47_after},
    // Kind 50.
    {.walk = {.base = 20, .span = 20, .stand_chance = 100, .stand_beyond = 3.0f},
     .begin = kind50_begin,
     .after = kind50_after},
    // Kind 52.
    {.walk = {.base = 20,
              .span = 20,
              .stand_chance = 90,
              .stand_beyond = 4.0f,
              .stand_base = 45,
              .stand_span = 60},
     .melee = EnemyMelee{.reach = 3.5f, .chance = 90, .ticks = 95, .cooldown_span = 35},
     .locked_fight = true},
}};

// ---- The common think -------------------------------------------------------------------------------

// AI states 0 and 1 with the row's own steps; true unless the actor is alert.
bool striker_start_or_idle(GoActor& actor, const StrikerRow& row)
{
    const std::int32_t state = actor.ai.state;
    if (state == ACTOR_AI_ALERT) return false;
    const bool waiting = enemy_start_or_idle(actor);
    if (state == ACTOR_AI_INIT) {
        actor.cast_flags = (actor.cast_flags & ~row.flags_cleared) | row.flags_set;
        if (row.begin) row.begin(actor);
    } else if (state == ACTOR_AI_IDLE && row.calm) {
        row.calm(actor);
    }
    if (row.locked_fight) enemy_locked_fight(actor);
    return waiting;
}

// Backing off from a target too near, unless a ledge lies ahead.
void striker_retreat(GoActor& actor, const StrikerRow& row)
{
    if (actor.ai.move_command == ACTOR_CMD_STOP || enemy_distance(actor) >= row.retreat_within) return;
    if (actor_ledge_ahead(actor, actor_position(actor))) {
        if (row.ledge_stand != 0) enemy_set_move(actor, ACTOR_CMD_STOP, row.ledge_stand);
        return;
    }
    actor.ai.target_mode = ACTOR_AIM_AWAY;
    enemy_set_move(actor, ACTOR_CMD_RUN, enemy_duration(row.retreat_base, row.retreat_span));
}

void striker_attack(GoActor& actor, const StrikerRow& row, const EnemyMelee& row_melee, float distance)
{
    EnemyMelee melee = row_melee;
    if (row.same_level && !on_target_level(actor)) melee.reach = melee.close;
    if (enemy_melee_attack(actor, melee, distance) != ENEMY_MELEE_STARTED) return;
    if (row.snap != 0.0f) enemy_turn_to_target(actor, row.snap);
    if (row.started) row.started(actor);
}

void striker_fight(GoActor& actor, const StrikerRow& row)
{
    const float distance = row.aim ? row.aim(actor) : enemy_distance(actor);
    if (enemy_choose_walk(actor, row.walk) && row.retreat_within > 0.0f) striker_retreat(actor, row);
    if (row.same_level) kind30_close_in(actor);
    if (!(row.locked_fight && locked_fight_held()) && enemy_give_up(actor)) return;
    if (row.melee) striker_attack(actor, row, *row.melee, distance);
}

void striker_think(GoActor& actor, StrikerKind kind)
{
    const StrikerRow& row = k_strikers[kind];
    if (actor.stun != 0) return;
    if (row.before) row.before(actor);
    if (!striker_start_or_idle(actor, row)) {
        if (row.fight)
            row.fight(actor);
        else
            striker_fight(actor, row);
    }
    if (row.after) row.after(actor);
}

} // namespace

void actor_kind30_think(GoActor& actor)
{
    striker_think(actor, K30);
}

void actor_kind38_think(GoActor& actor)
{
    striker_think(actor, K38);
}

void actor_kind39_think(GoActor& actor)
{
    striker_think(actor, K39);
}

void actor_kind41_think(GoActor& actor)
{
    striker_think(actor, K41);
}

void actor_kind45_think(GoActor& actor)
{
    striker_think(actor, K45);
}

void actor_kind46_think(GoActor& actor)
{
    striker_think(actor, K46);
}

void actor_kind46_after_steps(GoActor& actor)
{
    if (play_flag(GF_BATTLE) != 0) enemy_clamp_z(actor, -2.75f, std::numeric_limits<float>::infinity());
}

void actor_kind47_think(GoActor& actor)
{
    striker_think(actor, K47);
}

void actor_kind50_think(GoActor& actor)
{
    striker_think(actor, K50);
}

void actor_kind52_think(GoActor& actor)
{
    striker_think(actor, K52);
}
