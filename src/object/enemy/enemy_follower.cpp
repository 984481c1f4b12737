// The companion follower: kind 72 walks with the hero once the story lets it. Each ally cast is a
// person until its follow flag is set; from then on it keeps close to the hero, never attacks, and
// keeps its hit points in the play state, so that they go with it from scene to scene.
#include "object/enemy/enemy_local.h"

#include "game/g_game_flags.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

// The enemy-table row of cast 83, the kind's own cast, whose stats every follower takes at the
// row's own level.
constexpr std::int32_t k_stats_row = 69;
constexpr std::uint32_t k_follower_targets = 0x3f;
constexpr std::int32_t k_idle_stands_turning = 2;
constexpr float k_stand_within = 1.2f;
constexpr float k_walk_within = 1.5f;

// What an ally slot of g_ally_actors fights with and how fast it walks beside its level's values.
struct AllySlot {
    float atk, def;
    float speed_factor;
};
constexpr AllySlot k_ally_slots[ACTOR_ALLY_COUNT] = {{.atk = 150.0f, .def = 120.0f, .speed_factor = 1.0f},
                                                     {.atk = 80.0f, .def = 60.0f, .speed_factor = 0.8f},
                                                     {.atk = 60.0f, .def = 60.0f, .speed_factor = 0.9f}};

std::optional<AllySlot> ally_slot(const GoActor& actor)
{
    const auto found = std::ranges::find(g_ally_actors, &actor);
    if (found == std::end(g_ally_actors)) return std::nullopt;
    return k_ally_slots[found - std::begin(g_ally_actors)];
}

void set_engaged(bool engaged)
{
    play_flag(GF_ALLY_ENGAGED) = engaged ? 1 : 0;
}

// A follower set up as an enemy was counted among the live enemies, and a kill counts only actors
// of the enemy class down: it leaves the count as it leaves the class.
void leave_the_enemies(GoActor& actor)
{
    std::int32_t& live_enemies = play_flag(GF_LIVE_ENEMIES);
    if ((actor.hit_shape.class_bits & HIT_ENEMY) && live_enemies > 0) --live_enemies;
    actor.hit_shape.class_bits = HIT_NEUTRAL | HIT_ACTIVE;
    actor.hit_shape.target_mask = k_follower_targets;
}

// The shared hit points, when they are a follower's at all: a damaged save may hold NaN, and an
// ally of larger max HP may have left more than this one holds. Else it starts whole and stores it.
void take_companion_hp(GoActor& actor)
{
    float& stored = g_play_state.companion_hp;
    StatusBlock& status = actor.status;
    if (std::isfinite(stored) && stored >= 1.0f && stored <= status.max_hp)
        status.hp = stored;
    else
        stored = status.hp = status.max_hp;
}

void follower_start(GoActor& actor)
{
    play_apply_level_stats(k_stats_row, actor, 0);
    const std::optional<AllySlot> slot = ally_slot(actor);
    if (slot) {
        actor.status.atk = slot->atk;
        actor.status.def = slot->def;
        actor.ai.move_params.move_factor *= slot->speed_factor;
    }
    leave_the_enemies(actor);
    actor.cast_flags = ACTOR_CAST_NO_LAUNCH | ACTOR_CAST_WANDERS;
    take_companion_hp(actor);
    actor.ai.idle_mode = k_idle_stands_turning;
    actor_ai_set_alert(actor);
    set_engaged(true);
}

// A step at a time: it stands beside the hero, walks when a little behind and runs when farther.
void follow(GoActor& actor)
{
    const float distance = enemy_distance(actor);
    if (actor.ai.move_command == ACTOR_CMD_NONE) {
        const std::int32_t command = distance < k_stand_within  ? ACTOR_CMD_STOP
                                     : distance < k_walk_within ? ACTOR_CMD_WALK_TO
                                                                : ACTOR_CMD_RUN_TO;
        enemy_set_move(actor, command, 1);
        set_engaged(true);
    }
    if (enemy_give_up(actor)) set_engaged(false);
}

void keep_with_hero(GoActor& actor)
{
    const GoActor* target = actor.ai.target_actor.get();
    if (g_player != nullptr || (target != nullptr && target->status.hp < 1.0f))
        actor.ai.target_actor = ObjHandle<GoActor>(g_player);
    g_play_state.companion_hp = actor.status.hp;
}

} // namespace

bool actor_kind72_npc_gate(const GoActor& actor)
{
    const auto cast = std::ranges::find(ACTOR_ALLY_CASTS, actor.cast);
    if (cast == std::end(ACTOR_ALLY_CASTS)) return false;
    return play_flag(GF_ALLY_FOLLOWS + (cast - std::begin(ACTOR_ALLY_CASTS))) == 0;
}

void actor_kind72_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (g_game_over != 0) {
        enemy_stand_still(actor);
        return;
    }
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    if (!enemy_start_or_idle(actor, follower_start))
        follow(actor);
    else if (idle)
        set_engaged(false);
    keep_with_hero(actor);
}
