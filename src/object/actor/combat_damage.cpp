/*
 * Turns attack and defence values into whole damage numbers for hits on enemies, on the player and
 * on allies, and scales experience and gold for defeats. Each damage path starts from base_damage,
 * applies its own resistance, floors or minimum, and then rounds the fraction up at random with
 * round_by_chance. Difficulty, ease, weakness and equipment rates are read from the play flags and
 * g_play_state at each call. combat_grant_rewards adds the scaled rewards to the play state and
 * asks for a status update.
 */
#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "object/actor/actor_local.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr float k_weak_penalty = 5.0f;
constexpr float k_no_minimum_def = 999.0f;  // from here up an object takes no one-point minimum
constexpr std::uint8_t k_charged_first = 4; // elements 4-7 resist as 0-3
constexpr int k_resist_count = 4;
constexpr float k_player_least_damage = 0.5f;
constexpr std::int32_t k_level_bonus_cap = 3;
constexpr float k_level_divisors_hard[] = {1.75f, 2.0f}; // Hard and Nightmare; Normal's is data

// Example: atk 20, def 10, bonus 0 gives 20^0.66 ≈ 7.22, times 20.2, divided by 22.92, which is
// about 6.36. A negative atk counts as 0 only in the power term.
float base_damage(float atk, float def, float bonus)
{
    return std::pow(std::max(atk, 0.0f), 0.66f) * (atk - def * 0.98f + 10.0f + bonus) / 22.92f;
}

// The fraction rounds up by chance: one draw, taken only when there is a fraction.
float round_by_chance(float raw)
{
    float whole = std::floor(raw);
    const float fraction = raw - whole;
    if (fraction == 0.0f) return whole;
    // k is the fraction in whole hundredths, truncated, so 6.36 gives k of about 36.
    const std::int32_t k = static_cast<std::int32_t>(fraction * 100.0f);
    // q spreads the top 15 bits of the draw over 0..100, so a fraction of k hundredths rounds up
    // about k times in 101.
    const std::int32_t q = static_cast<std::int32_t>(math_rand_u32() >> 17) * 100 / 32767;
    if (k > q) whole += 1.0f;
    return whole;
}

bool hero_weakened()
{
    return (g_play_state.ailment_bits & PLAYER_AILMENT_WEAK) != 0;
}

// The resistance slot of an element, or -1 for none (0xFF, or a value past the charged ones).
int resist_slot(std::uint8_t element)
{
    // Element 5 maps to slot 1 and element 2 stays at 2. A value of 0xFF becomes 251 and element 8
    // becomes 4; both fall outside the four slots.
    const int slot = element >= k_charged_first ? element - k_charged_first : element;
    return slot < k_resist_count ? slot : -1;
}

// Above Normal every enemy hit is scaled by the scene's factor and gains a point.
float difficulty_terms(float damage)
{
    // The extra point is added after scaling, so above Normal even a hit that rounds to 0 still
    // costs a point.
    if (play_flag(GF_DIFFICULTY) > 0) return damage * g_play_state.enemy_damage_factor + 1.0f;
    return damage;
}

float defeat_multiplier(float easy)
{
    // Very Easy wins over Easy: the multiplier is 2 whatever the easy argument is.
    if (play_flag(GF_VERY_EASY) != 0) return 2.0f;
    if (play_flag(GF_EASY) != 0) return easy;
    return 1.0f;
}

} // namespace

std::int32_t combat_damage_to_enemy(const GoBase& attacker, const GoBase& target, std::uint8_t element,
                                    float attack_bonus, float damage_minimum)
{
    float atk = attacker.status.atk;
    // Weakness is read from the hero's ailments even when the attacker is not the hero, and attack
    // never drops below 0.
    if (hero_weakened()) atk = std::max(atk - k_weak_penalty, 0.0f);
    float raw = std::max(base_damage(atk, target.status.def, attack_bonus), 0.0f);
    const int slot = resist_slot(element);
    const float resistance = slot >= 0 ? target.status.resist[slot] : 0.0f;
    raw *= 1.0f - resistance;
    const bool no_minimum = target.status.no_minimum != 0;
    // The minimum is applied after resistance, unless the target opts out with no_minimum.
    if (raw < damage_minimum && !no_minimum) raw = damage_minimum;
    const float damage = round_by_chance(raw);
    // A hit that rounds below one still deals one point, unless the target's defence is 999 or
    // more, it fully resists the element, or it has no_minimum.
    if (damage < 1.0f && target.status.def < k_no_minimum_def && resistance < 1.0f && !no_minimum) return 1;
    return math_float_to_int(damage);
}

std::int32_t combat_damage_to_player(const GoBase& attacker, float attack_bonus)
{
    const float atk = attacker.status.atk;
    float def = g_play_state.status.def;
    if (hero_weakened()) def -= k_weak_penalty;
    float raw = base_damage(atk, def, attack_bonus);
    // Each floor pulls raw halfway toward its share of atk. Example: atk 100 and raw 1 meet the
    // 3.0 floor and become 2; at 2 the 1.5 floor no longer applies.
    for (const float share : {0.03f, 0.015f}) {
        const float floor = share * atk;
        if (raw < floor) raw = (raw + floor) / 2.0f;
    }
    const bool element_state = g_player && g_player->status.status_element != STATUS_ELEMENT_NONE;
    if (element_state || raw < k_player_least_damage) raw = k_player_least_damage;
    float damage = difficulty_terms(round_by_chance(raw));
    // The Easy halving and the Inferno multiplier are applied after the difficulty terms, and both
    // apply if both flags are set.
    if (play_flag(GF_EASY) != 0) damage *= 0.5f;
    if (play_flag(GF_INFERNO) != 0) damage *= 1.5f;
    return math_float_to_int(damage);
}

std::int32_t combat_damage_to_ally(const GoBase& attacker, const GoBase& target, float attack_bonus,
                                   float damage_minimum)
{
    const float raw = std::max(base_damage(attacker.status.atk, target.status.def, attack_bonus), 0.0f);
    return math_float_to_int(difficulty_terms(round_by_chance(std::max(raw, damage_minimum))));
}

float combat_level_factor(float experience, std::int32_t player_level, std::int32_t enemy_level)
{
    // The difference is taken in 64 bits, so extreme levels cannot overflow it.
    const std::int64_t levels = std::int64_t{enemy_level} - player_level;
    float factor = experience;
    if (levels < 0) {
        const std::int32_t difficulty = scene_difficulty_index();
        // Difficulty 0 takes its divisor from game data, and indices 1 and 2 use 1.75 and 2.0.
        // Example: two levels below on Hard divides by 1.75², which is about 3.06.
        const float base =
            difficulty == 0 ? g_gameinfo.exp_divisor_base : k_level_divisors_hard[difficulty - 1];
        factor = experience / std::pow(base, static_cast<float>(-levels));
    } else if (levels > 0) {
        // The bonus counts at most three levels above the player.
        const auto above = static_cast<float>(std::min<std::int64_t>(levels, k_level_bonus_cap));
        factor = experience * std::pow(g_gameinfo.exp_bonus_base, above);
    }
    // If the power gives an infinite or NaN factor, for instance from a zero divisor base, the
    // experience is returned unscaled.
    return std::isfinite(factor) ? factor : experience;
}

float combat_scaled_exp(float experience, std::int32_t enemy_level, std::int32_t player_level)
{
    const float scaled = g_play_state.equip_bonus.exp_rate *
                         combat_level_factor(experience, player_level, enemy_level) * defeat_multiplier(1.1f);
    // Every defeat that reaches this point grants at least 1 experience after flooring.
    return static_cast<float>(std::max(math_float_to_int(std::floor(scaled)), 1));
}

std::int32_t combat_scaled_gold(std::int32_t gold)
{
    const float scaled =
        static_cast<float>(gold) * g_play_state.equip_bonus.gold_rate * defeat_multiplier(1.2f);
    // Gold is floored with no minimum, so a small amount at a low rate can come to 0.
    return math_float_to_int(std::floor(scaled));
}

void combat_grant_rewards(const StatusBlock& status)
{
    PlayState& ps = g_play_state;
    // Time attack grants neither experience nor gold.
    if (play_flag(GF_TIME_ATTACK) != 0) return;
    if (status.exp != 0.0f) {
        ps.status.exp += combat_scaled_exp(status.exp, status.level, ps.status.level);
        ps.recompute_bits |= PLAY_RECOMPUTE_LEVEL_UP;
        play_update_status();
    }
    if (status.gold != 0) player_add_gold(combat_scaled_gold(status.gold));
}
