// The standing strikers: kinds 79 and 82 hold their ground, turn slowly to the hero and strike from
// several units away; kind 82's strike raises two effects in front of it.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"

#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_turn_rate = 0.075f;
constexpr std::int32_t k_stand_ticks = 20;
constexpr std::int32_t k_raise_mark = 1;
constexpr std::int32_t k_raised_mark = 2;
constexpr std::int32_t k_raise_effect = 312;
constexpr float k_raise_power = 1.25f;
constexpr float k_raise_size_min = 0.8f, k_raise_size_max = 1.5f;
constexpr float k_raise_spread = 0.5f;

struct StandingStriker {
    EnemyMelee strike;
    bool raises_effects = false; // at mark 1 of its strike
};
enum StandingKind { K79, K82 };
constexpr StandingStriker k_standing_strikers[] = {
    {.strike = {.reach = 5.5f, .chance = 90, .ticks = 105, .cooldown_extra = 30, .cooldown_span = 30}},
    {.strike = {.reach = 7.5f, .chance = 90, .ticks = 155, .cooldown_extra = 30, .cooldown_span = 30},
     .raises_effects = true},
};

void striker_start(GoActor& actor)
{
    actor.ai.move_params.turn_rate = k_turn_rate;
    actor.cast_flags |= ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_NEUTRAL;
}

// It never walks: whenever no command runs it stands for a while.
void strike_from_its_place(GoActor& actor, const StandingStriker& row)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) enemy_set_move(actor, ACTOR_CMD_STOP, k_stand_ticks);
    if (enemy_give_up(actor)) return;
    enemy_melee_attack(actor, row.strike);
}

// Two rising effects across its front: the first square to its attack facing, the second a little
// off it, each of its own size; the draws in that order of need: the angle, then the two sizes.
void raise_effects(GoActor& actor)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || actor.script.mark != k_raise_mark) return;
    const float across = -k_pi / 2.0f - actor.attack_facing;
    const float second = math_rand_range(-k_raise_spread, k_raise_spread) + across;
    for (const float turn : {across, second})
        enemy_start_effect(actor, k_raise_effect,
                           {.rotation = {0.0f, turn, 0.0f},
                            .scale = math_rand_range(k_raise_size_min, k_raise_size_max),
                            .power_b = k_raise_power});
    actor.script.mark = k_raised_mark;
}

void standing_striker_think(GoActor& actor, const StandingStriker& row)
{
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, striker_start)) strike_from_its_place(actor, row);
    if (row.raises_effects) raise_effects(actor);
}

} // namespace

void actor_kind79_think(GoActor& actor)
{
    standing_striker_think(actor, k_standing_strikers[K79]);
}

void actor_kind82_think(GoActor& actor)
{
    standing_striker_think(actor, k_standing_strikers[K82]);
}
