/*
 * Works out the player's status from level curves, equipment and rings, and an enemy's status from
 * its type and level. play_update_status runs up to four steps in a fixed order, each chosen by a
 * bit of recompute_bits: level-ups, base values, equipment, then the copy to the player actor and
 * the HUD gauges. Each step sets the bits of the later steps, so one request in the same call runs
 * every step after it. play_level_stats builds an enemy's values from its type's row and the game
 * data's curves, then applies hand-set values, difficulty, Easy and Very Easy, in that order.
 */
#include "game/g_play_status.h"

#include "core/maths.h"
#include "game/g_achievements.h"
#include "game/g_scn_data.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "gfx/go_popup.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/actor/player_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// Level 1 maps to t = 0 and PLAY_LEVEL_MAX to t = 1, over PLAY_LEVEL_MAX - 1 steps.
constexpr float k_level_span = static_cast<float>(PLAY_LEVEL_MAX - 1);
constexpr float k_max_mp = 3000.0f;
constexpr float k_equip_max_hp = 999.0f;
constexpr float k_level_up_heal = 9999.0f;
// Hit points below 1, such as 0.5, count as down.
constexpr float k_alive_hp = 1.0f;
constexpr std::int32_t k_level_up_sound = 5;
constexpr std::int32_t k_level_up_effect = 99;
constexpr std::int32_t k_full_volume = 1024;
constexpr D3DCOLOR k_level_up_colour = 0xFF00;
constexpr float k_level_up_size = 0.65f;
constexpr float k_level_up_lift = 0.5f;

constexpr std::int32_t k_first_ring = 18;
// Indexed by item id minus 18: item 18 gives 0x100 and item 21 gives 0x400.
constexpr std::uint32_t k_ring_bits[] = {0x100, 0x2000, 0x4000, 0x400, 0x8000, 0x1000}; // items 18-23

// Types from 84 up share the rows after the first two.
constexpr std::int32_t k_shared_row_types = 84;
// Type 84 reads row 2 and type 85 reads row 3.
constexpr std::int32_t k_shared_row_offset = 82;
// The types with hand-set values and their own Easy relief.
constexpr std::int32_t k_tuned_first = 57;
constexpr std::int32_t k_tuned_last = 68;
constexpr std::int32_t k_battle_boosted_type = 48;
constexpr std::int32_t k_gold_linear_from = 31;

float curve_at(const LevelCurve& curve, float t)
{
    // Straight-line interpolation: with first 10, last 50 and t 0.25 the value is 20.
    return curve.first + (curve.last - curve.first) * t;
}

// In float: a table's level may be the lowest integer, where `level - 1` overflows.
float level_fraction(std::int32_t level)
{
    return (static_cast<float>(level) - 1.0f) / k_level_span;
}

// The experience of the first `steps` level steps: reaching level L takes L - 1 of them.
float exp_for_steps(std::int32_t steps)
{
    // Step k costs first + growth * (k - 1) / span. Two steps cost 2 * first + growth / span; zero
    // or negative steps cost 0.
    const LevelCurve& step = g_gameinfo.player_exp_step;
    const float growth = step.last - step.first;
    float sum = 0.0f;
    for (std::int32_t k = 1; k <= steps; ++k)
        sum += step.first + growth * static_cast<float>(k - 1) / k_level_span;
    return sum;
}

bool is_alive(const StatusBlock& status)
{
    return status.hp >= k_alive_hp;
}

// "Level Up" over the player; a full popup pool shows none.
void show_level_up_popup()
{
    if (!g_player) return;
    D3DXVECTOR3 at = matrix_position(g_player->world);
    at.y += k_level_up_lift;
    popup_show_at("Level Up", k_level_up_colour, k_level_up_size, at);
}

// A player already falling keeps falling; without a player nothing stops the heal.
bool player_defeated()
{
    return g_player != nullptr && g_player->script.current_action == ACTOR_ACTION_DEFEAT;
}

void celebrate_level_up()
{
    show_level_up_popup();
    if (g_player) eft_start_attached(k_level_up_effect, g_player->world, eft_row_for(g_player->submerged));
    sound_play(k_level_up_sound, k_full_volume);
}

// True when at least one level was gained.
bool run_level_ups()
{
    PlayState& ps = g_play_state;
    StatusBlock& status = ps.status;
    bool gained = false;
    // A level outside the table (a save slot can hold any) counts as the nearest one, so no
    // slot climbs through billions of levels.
    status.level = std::clamp(status.level, 1, PLAY_LEVEL_MAX);
    // A defeated player keeps its experience; the check runs again when next asked while alive.
    while (is_alive(status) && status.level < PLAY_LEVEL_MAX) {
        // The total to reach the next level; reaching level L + 1 takes L steps.
        ps.next_level_exp = exp_for_steps(status.level);
        ps.level_start_exp = exp_for_steps(status.level - 1);
        // On a break, both totals are left describing the current level, so the HUD reads the
        // right span.
        if (status.exp < ps.next_level_exp) break;
        // Sets the base step, which play_update_status runs later in this same call.
        ps.recompute_bits |= PLAY_RECOMPUTE_BASE;
        ++status.level;
        gained = true;
        achv_count_stop_now(status.level);
        celebrate_level_up();
    }
    // This also zeroes the totals when the slot was already at the top level and the loop never
    // ran.
    if (status.level >= PLAY_LEVEL_MAX) {
        ps.next_level_exp = 0.0f;
        ps.level_start_exp = 0.0f;
    }
    return gained;
}

void compute_base_values()
{
    PlayState& ps = g_play_state;
    const float t = level_fraction(ps.status.level);
    const float previous_max_hp = ps.base_max_hp;
    // The curve value is floored before the item bonus is added, so the bonus stays exact.
    ps.base_max_hp = std::floor(curve_at(g_gameinfo.player_hp, t)) + ps.max_hp_bonus;
    // Hit points follow the change in maximum. A maximum going from 100 to 120 adds 20 hit points,
    // and a lower maximum takes them away.
    ps.status.hp += ps.base_max_hp - previous_max_hp;
    ps.base_max_mp = k_max_mp;
    ps.base_atk = std::floor(curve_at(g_gameinfo.player_attack, t)) + ps.atk_bonus;
    ps.base_def = std::floor(curve_at(g_gameinfo.player_defence, t)) + ps.def_bonus;
    ps.base_fourth = ps.fourth_factor * g_gameinfo.fourth_factor + g_gameinfo.fourth_addend;
}

// Hit points and magic are held to the maxima after the equipment clamp, so a maximum cut to 999
// never leaves more hit points than it.
void apply_base_and_equipment(StatusBlock& status, const std::int32_t (&levels)[PLAY_EQUIP_LEVELS],
                              EquipBonus& bonus)
{
    const PlayState& ps = g_play_state;
    // Starts again from the base values on every call, because play_equip_bonus adds to what it
    // finds.
    status.max_hp = ps.base_max_hp;
    status.max_mp = ps.base_max_mp;
    status.atk = ps.base_atk;
    status.def = ps.base_def;
    status.luck = ps.base_fourth;
    play_equip_bonus(levels, bonus, status);
    // With a base maximum of 1200 the clamp gives 999, and 1100 hit points drop to 999.
    status.hp = std::min(status.hp, status.max_hp);
    status.mp = std::min(status.mp, status.max_mp);
}

void copy_status_to_player()
{
    // Returns with the bit still set when there is no hero, so the next update tries the copy
    // again.
    if (g_player == nullptr || g_player->cast != ACTOR_CAST_HERO) return;
    g_player->status = g_play_state.status;
    g_play_state.recompute_bits &= ~PLAY_RECOMPUTE_TO_PLAYER;
}

// The worn item's level and power, or 0 when the game flag holds no equipment id (-1 is none;
// scripts may write anything else). Counted in floats: a slot can hold any level.
float equipment_bonus(std::int32_t item, const std::int32_t (&levels)[PLAY_EQUIP_LEVELS],
                      std::int32_t level_weight)
{
    if (item < 0 || item >= PLAY_EQUIP_LEVELS) return 0.0f;
    // Weapons weigh the level twice. A weapon at level 3 with power 10 gives 2 * 3 + 10 = 16;
    // armour at the same values gives 13.
    return static_cast<float>(level_weight) * static_cast<float>(levels[item]) +
           static_cast<float>(scn_data_item(item).power);
}

std::uint32_t ring_bits(const std::int32_t (&slots)[PLAY_RING_SLOTS], std::int32_t slots_in_use)
{
    // GF_RING_SLOTS chooses how many of the three slots count. An empty slot (-1) maps to -19 and
    // is skipped.
    const std::int32_t count = std::clamp(slots_in_use, 0, PLAY_RING_SLOTS);
    std::uint32_t bits = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t ring = slots[i] - k_first_ring;
        if (ring >= 0 && ring < static_cast<std::int32_t>(std::size(k_ring_bits))) bits |= k_ring_bits[ring];
    }
    return bits;
}

float level_scale(float scale)
{
    // Scale 50 gives 1, 70 gives 2 and 30 gives 0.5.
    return std::pow(2.0f, (scale - 50.0f) / 20.0f);
}

float scaled_curve(float scale, const LevelCurve& curve, float t)
{
    return std::floor(level_scale(scale) * curve_at(curve, t));
}

float gold_base(std::int32_t level)
{
    // Wide enough for any table level: the highest integer's gold overflows 32 bits.
    if (level >= k_gold_linear_from) return static_cast<float>(std::int64_t{level} * 10 - 200);
    // Integer division makes steps: levels 0-14 give 4, 15-29 give 20 and 30 gives 100. From level
    // 31 the linear branch takes over, giving 110.
    return 4.0f * std::pow(5.0f, static_cast<float>(level / 15));
}

bool is_tuned_type(std::int32_t type)
{
    return type >= k_tuned_first && type <= k_tuned_last;
}

void apply_tuned_values(std::int32_t type, StatusBlock& status)
{
    // Hand-set maxima (3300, 700, 3500, 4000) replace the curve's value and are still scaled
    // afterwards by difficulty and Very Easy.
    switch (type) {
    case 57:
    case 58:
    case 59:
        status.def -= 3.0f;
        break;
    case 64:
        status.atk -= 1.0f;
        break;
    case 65:
        status.max_hp = 3300.0f;
        status.def -= 5.0f;
        break;
    case 66:
        // The arena's early setup (flag at most 1) has a small, tougher variant; later setups have
        // the large one.
        if (play_flag(GF_ARENA_SETUP) <= 1) {
            status.max_hp = 700.0f;
            status.atk += 3.0f;
            status.def += 4.0f;
        } else {
            status.max_hp = 3500.0f;
            status.def -= 5.0f;
        }
        break;
    case 68:
        status.max_hp = 4000.0f;
        status.atk -= 2.0f;
        status.def -= 5.0f;
        break;
    default:
        break;
    }
}

void apply_difficulty(std::int32_t type, StatusBlock& status)
{
    const std::int32_t difficulty = play_flag(GF_DIFFICULTY);
    // Difficulty 0 or below changes nothing, including the battle boost.
    if (difficulty < 1) return;
    if (play_flag(GF_BATTLE) != 0 && type == k_battle_boosted_type) {
        status.atk += 5.0f;
        status.def += 5.0f;
    }
    // Difficulty 1 multiplies by 1.25 and any higher value by 1.5, so a maximum of 800 becomes
    // 1000 or 1200.
    status.max_hp *= difficulty == 1 ? 1.25f : 1.5f;
}

void lower_combat_values(StatusBlock& status, float amount)
{
    status.atk -= amount;
    status.def -= amount;
}

// The tuned types grow milder the more often the player retried.
void apply_easy_tuned(std::int32_t type, StatusBlock& status)
{
    constexpr float k_weak_element = -0.5f;
    // Only types 61-64 and 66 have their own relief here. Types 57-60, 65, 67 and 68 receive only
    // the retry relief below.
    switch (type) {
    case 61:
        status.def -= 13.0f;
        status.resist[0] = k_weak_element;
        break;
    case 62:
    case 63:
        status.def -= 12.5f;
        status.resist[0] = k_weak_element;
        break;
    case 64:
        status.def -= 9.0f;
        break;
    case 66:
        if (play_flag(GF_ARENA_SETUP) >= 1) lower_combat_values(status, 5.0f);
        break;
    default:
        break;
    }
    // Time attack skips the retry relief but keeps the per-type cuts above.
    if (play_flag(GF_TIME_ATTACK) != 0) return;
    const std::int32_t retries = play_flag(GF_RETRY_COUNT);
    // With 25 retries, type 64 loses 14 defence (9 + 5) and 5 attack.
    if (retries >= 50)
        lower_combat_values(status, 10.0f);
    else if (retries >= 20)
        lower_combat_values(status, 5.0f);
}

void apply_easy(std::int32_t type, StatusBlock& status)
{
    if (play_flag(GF_EASY) == 0) return;
    // Untuned types lose 10 attack and 10 defence whatever the retry count.
    if (is_tuned_type(type))
        apply_easy_tuned(type, status);
    else
        lower_combat_values(status, 10.0f);
}

} // namespace

void play_compute_exp_totals(std::int32_t level)
{
    PlayState& ps = g_play_state;
    const std::int32_t clamped = std::clamp(level, 1, PLAY_LEVEL_MAX);
    ps.status.level = clamped;
    // Sets the experience to exactly the total for reaching this level. Level 1 asks for -1 and 0
    // steps, and both give 0.
    ps.next_level_exp = exp_for_steps(clamped - 1);
    ps.level_start_exp = exp_for_steps(clamped - 2);
    ps.status.exp = ps.next_level_exp;
    // While the player is alive, the level-up step then replaces these totals with those for the
    // next level.
    ps.recompute_bits |= PLAY_RECOMPUTE_LEVEL_UP | PLAY_RECOMPUTE_BASE;
    play_update_status();
}

void play_update_status()
{
    PlayState& ps = g_play_state;
    std::uint32_t& bits = ps.recompute_bits;
    bool levelled_up = false;
    if (bits & PLAY_RECOMPUTE_LEVEL_UP) {
        // Clears the bit before running, so a request made during the run is not lost. The
        // level-ups may set the base bit, which the next block sees.
        bits = (bits & ~PLAY_RECOMPUTE_LEVEL_UP) | PLAY_RECOMPUTE_TO_PLAYER;
        levelled_up = run_level_ups();
    }
    if (bits & PLAY_RECOMPUTE_BASE) {
        bits = (bits & ~PLAY_RECOMPUTE_BASE) | PLAY_RECOMPUTE_EQUIP | PLAY_RECOMPUTE_TO_PLAYER;
        compute_base_values();
    }
    if (bits & PLAY_RECOMPUTE_EQUIP) {
        bits = (bits & ~PLAY_RECOMPUTE_EQUIP) | PLAY_RECOMPUTE_TO_PLAYER;
        apply_base_and_equipment(ps.status, ps.equip_levels, ps.equip_bonus);
        // The large heal comes only after the equipment clamp has set the new maximum, and only
        // for levels gained in this call.
        if (levelled_up && is_alive(ps.status) && !player_defeated()) player_add_hp(k_level_up_heal);
    }
    if (bits & PLAY_RECOMPUTE_TO_PLAYER) {
        copy_status_to_player();
        player_sync_hud_gauges();
    }
}

void play_equip_bonus(const std::int32_t (&levels)[PLAY_EQUIP_LEVELS], EquipBonus& out, StatusBlock& status)
{
    // Zeroes the output first so that no earlier value survives. third_bonus stays 0, so luck is
    // unchanged.
    out = {};
    out.unit = 1.0f;
    out.gold_rate = out.exp_rate = out.third_rate = out.charge_rate = 1.0f;
    out.atk_bonus = equipment_bonus(play_flag(GF_WEAPON), levels, 2);
    out.def_bonus =
        equipment_bonus(play_flag(GF_ARMOUR), levels, 1) + equipment_bonus(play_flag(GF_SHIELD), levels, 1);
    out.accessory_bits = ring_bits(g_play_state.ring_slots, play_flag(GF_RING_SLOTS));

    // Clamps max_hp and max_mp in place and adds the bonuses to what status holds. Callers must
    // load the base values first, or the bonuses stack.
    status.max_hp = std::min(status.max_hp, k_equip_max_hp);
    status.max_mp = std::min(status.max_mp, k_max_mp);
    status.atk += out.atk_bonus;
    status.def += out.def_bonus;
    status.luck += out.third_bonus;
}

void play_equip_stats(StatusBlock& out, const std::int32_t (&levels)[PLAY_EQUIP_LEVELS], EquipBonus& bonus)
{
    // Works on a copy, so trial levels leave the record's status unchanged; only `bonus` is
    // written.
    out = g_play_state.status;
    apply_base_and_equipment(out, levels, bonus);
}

const EnemyInfo& play_level_stats_row(std::int32_t type)
{
    return scn_data_enemy(type >= k_shared_row_types ? type - k_shared_row_offset : type);
}

void play_level_stats(std::int32_t type, std::int32_t level, StatusBlock& status)
{
    const EnemyInfo& row = play_level_stats_row(type);
    // Level 0 stands for the row's default level.
    if (level == 0) level = row.default_level;

    status.level = level;
    const float t = level_fraction(level);
    status.max_hp = scaled_curve(row.hp_scale, g_gameinfo.enemy_hp, t);
    status.atk = scaled_curve(row.attack_scale, g_gameinfo.enemy_attack, t);
    status.def = scaled_curve(row.defence_scale, g_gameinfo.enemy_defence, t);
    status.exp = scaled_curve(row.exp_scale, g_gameinfo.enemy_exp, t);
    status.luck = static_cast<float>(level) * row.fourth_per_level + row.fourth_base;
    std::copy(std::begin(row.resistances), std::end(row.resistances), status.resist);
    status.table_byte = row.status_byte;
    // The curve scale and the level-based gold are multiplied, then floored. Scale 70 at level 40
    // gives 2 * 200 = 400.
    status.gold = math_float_to_int(std::floor(level_scale(row.gold_scale) * gold_base(level)));

    apply_tuned_values(type, status);
    apply_difficulty(type, status);
    apply_easy(type, status);
    // Applied after difficulty: a maximum of 1000 at difficulty 1 becomes 1250, then 937.5.
    if (play_flag(GF_VERY_EASY) != 0) status.max_hp *= 0.75f;
    // Every enemy starts at full hit points, taken after all the adjustments.
    status.hp = status.max_hp;
}

void play_apply_level_stats(std::int32_t type, GoActor& actor, std::int32_t level)
{
    // Scripts fix an actor's values with this bit.
    if (actor.extra_flags & ACTOR_EXTRA_FIXED_VALUES) return;
    play_level_stats(type, level, actor.status);
}
