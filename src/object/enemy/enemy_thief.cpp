// The thief: kind 80 strikes and leaps like other fighters, but its grab knocks the hero down and
// knocks part of its gold and dusca out of the purse as coins round its feet. After two thefts it
// runs away, unless it gets stuck: then it closes in again for a while.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Kind80Words {
    std::int32_t thefts;
    std::int32_t flee_blocked;
    std::int32_t stuck_count;
    D3DXVECTOR3 last_position;
};

constexpr std::int32_t k_action_leap = 300;
constexpr std::int32_t k_action_grab = ACTOR_ACTION_ATTACK2;
constexpr EnemyWalk k_walk = {.command = ACTOR_CMD_RUN_TO,
                              .base = 30,
                              .span = 60,
                              .stand_chance = 150,
                              .stand_beyond = 5.0f,
                              .stand_base = 30,
                              .stand_span = 60};
constexpr std::int32_t k_thefts_to_flee = 2;

// The grab: the hero within reach at the grab's mark, neither casting its magic of type 2 nor
// invulnerable.
constexpr float k_grab_reach = 1.0f;
constexpr std::int32_t k_grab_mark = 1;
constexpr std::int32_t k_grabbed_mark = 2;
constexpr std::int32_t k_warding_magic = 2;
constexpr std::int32_t k_grab_invulnerability = 16;
constexpr float k_gold_share = 0.25f, k_dusca_share = 0.125f;
constexpr std::int32_t k_gold_most = 10000, k_dusca_most = 1000;
constexpr std::int32_t k_hurt_ticks = 120;
constexpr float k_knock_push = 0.4f;
constexpr float k_charge_gained = 200.0f;
constexpr float k_coins_below = 0.5f;

// The coins a sum is scattered as, largest first; they are made smallest first.
struct Coin {
    std::int32_t value;
    std::int32_t item;
};
constexpr Coin k_gold_coins[] = {{500, 83}, {100, 82}, {50, 81}, {10, 80}, {5, 79}, {1, 78}};
constexpr Coin k_dusca_coins[] = {{25, 33}, {10, 32}, {5, 31}, {1, 30}};

// Running away: not moving while it runs for this many thinks blocks the flight, for the count's
// way down from the block's length to the end.
constexpr float k_stuck_move_sq = 2.5e-05f;
constexpr std::int32_t k_stuck_most = 4;
constexpr std::int32_t k_block_length = 120;
constexpr std::int32_t k_block_end = 5;

constexpr float k_step_height = 0.35f, k_step_extra = 2.5f;
constexpr float k_step_jump = 0.25f;

std::int32_t grab_chance(std::int32_t thefts)
{
    return thefts == 0 ? 120 : thefts == 1 ? 40 : 0;
}

bool attacking(const GoActor& actor)
{
    return enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || enemy_action_playing(actor, k_action_grab) ||
           enemy_action_playing(actor, k_action_leap);
}

// The first of its three attacks that fires: the strike close by, the leap from middle distance,
// the grab while it still dares.
void attack(GoActor& actor, const Kind80Words& words)
{
    if (attacking(actor) || !enemy_ready(actor) || !enemy_facing_within(actor, ENEMY_FACING_45)) return;
    const float distance = enemy_distance(actor);
    if (distance < 3.5f && enemy_per_mille(100)) {
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK, 45, 30);
    } else if (distance > 4.0f && distance < 6.0f && enemy_per_mille(100)) {
        enemy_start_attack(actor, k_action_leap, 150, 60);
        actor.ai.cooldown += 30;
    } else if (distance < 4.5f && enemy_per_mille(grab_chance(words.thefts))) {
        enemy_start_attack(actor, k_action_grab, 59, 0);
        actor.ai.cooldown = 119;
    }
}

void fight(GoActor& actor, const Kind80Words& words)
{
    const bool flees = words.thefts >= k_thefts_to_flee && words.flee_blocked == 0;
    actor.ai.target_mode = flees ? ACTOR_AIM_AWAY : ACTOR_AIM_TARGET;
    enemy_choose_walk(actor, k_walk);
    if (enemy_give_up(actor)) return;
    attack(actor, words);
}

bool hero_open_to_grab(const GoActor& actor, const GoActor& hero)
{
    const D3DXVECTOR3 apart = actor_position(hero) - actor_position(actor);
    return D3DXVec3Length(&apart) < k_grab_reach && hero.invulnerability_ticks == 0 &&
           !player_action_casts(hero.script.current_action, k_warding_magic);
}

// A positive share becomes its half and a draw of the rest.
std::int32_t share_taken(std::int32_t held, float share, std::int32_t most)
{
    const std::int32_t whole = std::min(static_cast<std::int32_t>(static_cast<float>(held) * share), most);
    if (whole <= 0) return 0;
    return whole / 2 + math_rand_mod(whole - whole / 2);
}

// The sum split greedily, the largest coin first; the smaller coins are made first.
void scatter(std::int32_t sum, std::span<const Coin> coins, const D3DXVECTOR3& at)
{
    if (coins.empty()) return;
    const Coin& coin = coins.front();
    scatter(sum % coin.value, coins.subspan(1), at);
    for (std::int32_t n = sum / coin.value; n > 0; --n)
        goxx_spawn_item_drops({&coin.item, 1}, 1, at, DROP_PICKUP_THROW);
}

// The hero thrown down away from the thief, its attack recorded so that the same swing does not
// hit it again.
void knock_down(GoActor& actor, GoActor& hero)
{
    HitShape& shape = actor.attack.shape;
    const D3DVECTOR kept = shape.centre;
    const D3DXVECTOR3 from = actor_position(actor);
    shape.centre = from;
    const float a = math_atan2f(hero.hit_shape.centre.z - from.z, hero.hit_shape.centre.x - from.x);
    combat_hit_once_check(hero, shape);
    shape.centre = kept;
    combat_knock_down(hero, a);
    hero.event_bits |= ACTOR_EVENT_HIT_BURST | ACTOR_EVENT_WAS_HIT;
    player_control_state(hero).hurt_timer = k_hurt_ticks;
    hero.push_velocity += k_knock_push * D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a));
}

void grab(GoActor& actor, Kind80Words& words)
{
    if (!enemy_action_playing(actor, k_action_grab) || actor.script.mark != k_grab_mark ||
        g_player == nullptr)
        return;
    GoActor& hero = *g_player;
    if (!hero_open_to_grab(actor, hero)) return;
    hero.invulnerability_ticks = k_grab_invulnerability;
    actor.script.mark = k_grabbed_mark;
    ++words.thefts;
    const std::int32_t gold = share_taken(g_play_state.status.gold, k_gold_share, k_gold_most);
    const std::int32_t dusca = share_taken(play_flag(GF_DUSCA), k_dusca_share, k_dusca_most);
    player_add_gold(-gold);
    player_add_dusca(-dusca);
    // Half a unit below the hero, but never under its feet: a coin started below the floor falls
    // through it and the stolen money is lost.
    const float below = std::min(k_coins_below, hero.foot_offset);
    const D3DXVECTOR3 feet = actor_position(hero) - D3DXVECTOR3(0.0f, below, 0.0f);
    scatter(gold, k_gold_coins, feet);
    scatter(dusca, k_dusca_coins, feet);
    knock_down(actor, hero);
    player_magic_charge_add(k_charge_gained, true, false);
}

// Its leap holds at the rise's mark until it falls, and at the fall's until it lands.
void time_leap(GoActor& actor)
{
    if (!enemy_action_playing(actor, k_action_leap)) return;
    AniScript& script = actor.script;
    if (script.mark == 1) {
        script.stop_mark = 2;
        if (actor.vertical_speed < 0.0f) script.RunUntilMark(&actor, 2);
    } else if (script.mark == 2) {
        script.stop_mark = 3;
        if (actor.on_ground) script.RunUntilMark(&actor, 3);
    } else {
        script.stop_mark = -1;
    }
}

// Running away and not moving, it gives up the flight for a while.
void watch_stuck(GoActor& actor, Kind80Words& words)
{
    std::int32_t& count = words.stuck_count;
    if (actor.ai.target_mode == ACTOR_AIM_AWAY) {
        const D3DXVECTOR3 moved = actor_position(actor) - words.last_position;
        if (!enemy_action_playing(actor, ACTOR_ACTION_RUN) ||
            D3DXVec3Dot(&moved, &moved) >= k_stuck_move_sq) {
            count = 0;
        } else if (++count > k_stuck_most) {
            count = k_block_length;
            words.flee_blocked = 1;
        }
    } else if (count > k_block_end && --count == k_block_end) {
        count = words.flee_blocked = 0;
    }
}

} // namespace

void actor_kind80_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind80Words& words = actor.ai.words<Kind80Words>();
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    if (!enemy_start_or_idle(actor))
        fight(actor, words);
    else if (idle)
        words.thefts = words.stuck_count = 0;
    grab(actor, words);
    time_leap(actor);
    watch_stuck(actor, words);
    words.last_position = actor_position(actor);
    if (actor_probe_step_ahead(actor, k_step_height, k_step_extra) && actor.on_ground)
        actor_jump(actor, k_step_jump);
}
