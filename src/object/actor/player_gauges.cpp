// The hero's gauges: the magic charge, and the per-step upkeep of the boost income, MP and HP
// regeneration, the combo timer, the reverb of the hero's surroundings and the clear bonus.
#include "object/actor/actor_local.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "lowlv/audio/audio_dsound.h"
#include "object/actor/player_hud.h"
#include "object/go_script.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// Thresholds are indexed by the current charge level. Level 0 rises once the charge passes the
// first entry plus one, and level 1 rises once it passes the second. With the normal table that
// means above 301, then above 3001.
constexpr float k_normal_thresholds[] = {300.0f, 3000.0f};
constexpr float k_quick_thresholds[] = {1.0f, 3000.0f};
// The charge level stays within 0 to 2, so only indices 0 and 1 of the threshold tables are ever
// read.
constexpr std::int32_t k_top_charge_level = 2;
constexpr std::int32_t k_level_one_effects[] = {28, 29, 30};
constexpr std::int32_t k_level_two_effects[] = {5, 7, 6};
constexpr std::int32_t k_sparkles[] = {221, 222, 223};
constexpr std::int32_t k_top_sparkles[] = {259, 258, 257};
const D3DXVECTOR3 k_level_one_offset(0.0f, 0.0f, -0.5f);
const D3DXVECTOR3 k_level_two_offset(0.0f, -1.0f, 0.0f);
constexpr float k_sparkle_from = 300.0f;
constexpr long k_sparkle_every = 8;
constexpr std::int32_t k_top_sparkle_ticks = 30;

constexpr float k_flash_rate = 0.075f;
constexpr Vec3 k_black{0.0f, 0.0f, 0.0f};
constexpr Vec3 k_white{255.0f, 255.0f, 255.0f};
constexpr std::int32_t k_ding = 19;
constexpr std::int32_t k_ding_volume = 1024;

constexpr float k_boost_hurt_income = 50.0f;
constexpr float k_boost_income = 1.0f;
constexpr std::int32_t k_mp_regeneration[] = {2, 4, 6, 8};
constexpr std::int32_t k_mp_regeneration_extra = 5;
constexpr std::int32_t k_mp_trail_fall_extra = 8;

constexpr std::uint32_t k_equip_hp_regeneration = 0x400;
constexpr std::int32_t k_hp_regeneration_wait = 300;
constexpr std::int32_t k_hp_regeneration_every = 24;
constexpr float k_hp_regeneration_share = 1.0f / 60.0f;

constexpr std::int32_t k_reverb_submerged = 22;
constexpr std::int32_t k_reverb_dazed_event = 25;
constexpr std::uint32_t k_ailments_dazing = 0x10 | 0x20;

constexpr std::uint8_t k_clear_flag_all = 3;
constexpr std::int32_t k_level_cap = 60;
constexpr std::int32_t k_bonus_gold = 10000;
constexpr std::int32_t k_bonus_dusca = 1000;
constexpr std::int32_t k_bonus_task = 12;

// `level` must be 0 or 1. `raise_charge_level` returns early at the top level before calling this.
float charge_threshold(bool quick, std::int32_t level)
{
    return (quick ? k_quick_thresholds : k_normal_thresholds)[level];
}

void sparkle(GoActor& hero, std::int32_t id)
{
    const D3DXVECTOR3 rotation(0.0f, -k_pi / 2.0f - hero.attack_facing, 0.0f);
    const D3DXVECTOR3 unit(1.0f, 1.0f, 1.0f);
    GoEffect* effect = eft_spawn(id, actor_position(hero), rotation, unit, hero.submerged, COMBAT_SIDE_PLAYER,
                                 &hero.status, 0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
    if (effect) eft_attach(nullptr, &rotation, *effect, &hero.world, nullptr, EFFECT_FOLLOW_PARENT_POSITION);
}

void charge_sparkles(GoActor& hero, std::int32_t type)
{
    PlayState& ps = g_play_state;
    if (ps.charge_level < k_top_charge_level) {
        // Below the top level, sparkles begin at a charge of 300 and then fire only when the
        // rounded charge is a multiple of 8. For example, 304 sparkles and 305 does not.
        if (ps.magic_charge >= k_sparkle_from && std::lround(ps.magic_charge) % k_sparkle_every == 0)
            sparkle(hero, k_sparkles[type]);
    } else if (hero.tick_counter % k_top_sparkle_ticks == 0) {
        sparkle(hero, k_top_sparkles[type]);
    }
}

void raise_charge_level(GoActor& hero, std::int32_t type, bool quick)
{
    PlayState& ps = g_play_state;
    if (ps.charge_level >= k_top_charge_level) return;
    // Example: normal mode at level 0 gives a threshold of 301, so a charge of 350 becomes level 1
    // with the charge cut back to 301. At most one level is gained per call.
    const float threshold = charge_threshold(quick, ps.charge_level) + 1.0f;
    if (ps.magic_charge <= threshold) return;
    ++ps.charge_level;
    ps.magic_charge = threshold;
    if (ps.charge_level == 1)
        player_announce(hero, k_level_one_effects[type], k_level_one_offset);
    else
        player_announce(hero, k_level_two_effects[type], k_level_two_offset);
}

void boost_income(const StatusBlock& status)
{
    // Income grows with the missing share of HP. At 25 of 100 HP it is 0.75 × 50 + 1 = 38.5. A
    // zero max HP skips the division and yields the base income of 1.
    const float hurt = status.max_hp > 0.0f ? 1.0f - status.hp / status.max_hp : 0.0f;
    player_boost_gauge_add(hurt * k_boost_hurt_income + k_boost_income);
}

// MP waits after a cast until the trail, which falls behind it, has met it again.
void mp_regeneration()
{
    PlayState& ps = g_play_state;
    StatusBlock& status = ps.status;
    const std::int32_t rate = k_mp_regeneration[player_magic_level()];
    // MP regenerates only once the trail has caught up with it, and only below max. At magic level
    // 2 the gain is 6 + 5 = 11, scaled by `mp_factor` under the magic power-up.
    if (status.mp == ps.mp_trail && status.mp < status.max_mp) {
        float gain = static_cast<float>(rate + k_mp_regeneration_extra);
        if (ps.powerup_bits & PLAYER_POWERUP_MAGIC) gain *= ps.mp_factor;
        // MP and trail are set to the same capped value, so the next step takes this branch again.
        status.mp = ps.mp_trail = std::min(status.mp + gain, status.max_mp);
        player_sync_hud_gauges();
        ps.recompute_bits |= PLAY_RECOMPUTE_BASE;
    } else if (status.mp < ps.mp_trail) {
        // After a loss the trail falls by the rate plus 8 each step (14 at magic level 2) but
        // never below MP.
        ps.mp_trail = std::max(ps.mp_trail - static_cast<float>(rate + k_mp_trail_fall_extra), status.mp);
    } else if (status.mp > ps.mp_trail) {
        // A gain from elsewhere pulls the trail straight up, so regeneration resumes on the next
        // step.
        ps.mp_trail = status.mp;
    }
}

void heal_share()
{
    player_add_hp(g_play_state.status.max_hp * k_hp_regeneration_share);
    player_sync_hud_gauges();
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_BASE;
}

void hp_regeneration(GoActor& hero)
{
    PlayState& ps = g_play_state;
    PlayerControl& control = player_control_state(hero);
    // Resting needs the regeneration accessory bit, no battle flag, a standing action and no move
    // input. Breaking any of these resets the counter.
    const bool resting = (ps.equip_bonus.accessory_bits & k_equip_hp_regeneration) &&
                         play_flag(GF_BATTLE) == 0 && hero.script.current_action == ACTOR_ACTION_STAND &&
                         !hero.control_input.move_flag;
    if (!resting) {
        control.hp_regen_counter = 0;
    } else if (++control.hp_regen_counter > k_hp_regeneration_wait &&
               control.hp_regen_counter % k_hp_regeneration_every == 0 && ps.status.hp > 1.0f) {
        heal_share();
    }
    // While powerless, a share is healed on every step regardless of resting, stopping at max HP.
    if (player_powerless() && ps.status.hp > 1.0f && ps.status.hp < ps.status.max_hp) heal_share();
}

void combo_timer()
{
    PlayState& ps = g_play_state;
    // A zero timer means no combo is running. The count is cleared only on the step the timer runs
    // out.
    if (ps.combo_timer == 0) return;
    if (--ps.combo_timer == 0) ps.combo_count = 0;
}

std::int32_t wanted_reverb(const GoActor& hero)
{
    // A script event with a dazing ailment takes priority over being submerged, which in turn
    // overrides the play state's own reverb index.
    if (script_event_running() && (g_play_state.ailment_bits & k_ailments_dazing))
        return k_reverb_dazed_event;
    if (hero.submerged) return k_reverb_submerged;
    return g_play_state.reverb_index;
}

void reverb(const GoActor& hero)
{
    if (!g_reverb) return;
    const std::int32_t wanted = wanted_reverb(hero);
    // The preset is applied only when the wanted value changes. The value is recorded even when
    // the listener has no property set, so no retry happens until it changes again.
    if (wanted == g_play_state.reverb_applied) return;
    g_play_state.reverb_applied = wanted;
    if (g_eax_listener.property_set)
        audio_eax_apply_preset(EaxPreset{static_cast<std::uint32_t>(wanted), 1.0f}, g_eax_listener);
}

void bonus_event_task()
{
    goxx_spawn_event_task(k_bonus_task, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

void serve_bonus(int key)
{
    PlayState& ps = g_play_state;
    switch (key) {
    case 0:
        if (ps.status.level < k_level_cap) play_compute_exp_totals(ps.status.level + 1);
        break;
    case 1:
        player_add_gold(k_bonus_gold);
        break;
    case 2:
        player_add_dusca(k_bonus_dusca);
        break;
    default:
        bonus_event_task();
        break;
    }
    // The used flag is set after any served key, including the event-task default.
    play_flag(GF_CLEAR_BONUS_USED) = 1;
}

// A request raised while the bonus is not open waits until it is.
void clear_bonus()
{
    // Bonuses open only with clear flag 3, the nightmare flag set and no time attack. Until then,
    // requests stay set and are served on a later step.
    if (g_game_clear_flag != k_clear_flag_all || !g_game_clear_flag_nightmare ||
        play_flag(GF_TIME_ATTACK) != 0)
        return;
    // Pending keys are served in index order, and each is cleared before it is served.
    for (int key = 0; key < PLAY_BONUS_KEYS; ++key) {
        if (!g_bonus_requests[key]) continue;
        g_bonus_requests[key] = 0;
        serve_bonus(key);
    }
}

} // namespace

void player_announce(GoActor& hero, std::int32_t effect, const D3DXVECTOR3& offset)
{
    actor_attach_effect(hero, effect, offset);
    // The hero flashes from white towards black at the flash rate while the ding plays.
    actor_set_color_blend_a(hero, k_white, k_black, k_flash_rate, 0);
    sound_play(k_ding, k_ding_volume);
}

std::int32_t player_magic_level()
{
    const std::int32_t type = player_magic_type();
    if (type == PLAYER_MAGIC_NONE) return 0;
    // The clamp keeps the result a valid index into the four regeneration rates.
    return std::clamp(play_flag(GF_MAGIC_LEVEL_0 + type), 0, 3);
}

std::int32_t player_magic_charge_add(float amount, bool scale, bool quick)
{
    PlayState& ps = g_play_state;
    // Clamping first keeps the level usable as an index even if it was set out of range elsewhere.
    ps.charge_level = std::clamp(ps.charge_level, 0, k_top_charge_level);
    const std::int32_t type = player_magic_type();
    if (player_powerless() || script_event_running() || type == PLAYER_MAGIC_NONE || !g_player)
        return ps.charge_level;
    // At level 1, a zero flag for this magic type freezes the charge and level.
    if (ps.charge_level == 1 && play_flag(GF_MAGIC_LEVEL_0 + type) == 0) return ps.charge_level;
    ps.magic_charge += scale ? amount * ps.equip_bonus.charge_rate : amount;
    // Any negative amount drops the level back to 0, and the charge is floored at 0 after it.
    if (amount < 0.0f) ps.charge_level = 0;
    ps.magic_charge = std::max(ps.magic_charge, 0.0f);
    raise_charge_level(*g_player, type, quick);
    charge_sparkles(*g_player, type);
    return ps.charge_level;
}

void player_gauges_step(GoActor& hero)
{
    // During script events the gauges, HP, MP, combo and bonuses are frozen, and only the reverb
    // keeps tracking the hero.
    if (script_event_running()) {
        reverb(hero);
        return;
    }
    boost_income(g_play_state.status);
    mp_regeneration();
    hp_regeneration(hero);
    combo_timer();
    reverb(hero);
    clear_bonus();
}
