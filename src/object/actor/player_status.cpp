// The hero's timed states: ailments from enemy attacks, cursed equipment and burning floors;
// power-ups from items and the boost; the revive accessory; and the boost gauge's filling.
#include "object/actor/actor_local.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scene.h"
#include "game/g_sound.h"
#include "object/actor/player_hud.h"
#include "object/go_script.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// One ailment: its timer at infliction (kept in the slot of PlayState::ailment_ticks), its sound,
// and the equipment bits that prevent and cure it. The aura of the slot is actor_auras.cpp's.
struct AilmentRow {
    // The ailment's bit in PlayState::ailment_bits.
    std::uint32_t bit;
    std::int32_t ticks;
    std::int32_t sound;
    std::uint32_t prevented_by;
    // When false, the timer is never decremented, so the ailment lasts until cure_and_curse zeroes
    // its timer.
    bool counts_down;
};

// This bit is in every row's prevented_by, so one accessory carrying it prevents and cures all
// four ailments.
constexpr std::uint32_t k_prevents_all = 0x40;
constexpr std::int32_t k_poison_sound = 97;
// Indexed by aura slot: row i uses ailment_ticks[i] and aura slot i, so the order must match both.
constexpr AilmentRow k_ailments[ACTOR_AURA_SLOTS] = {
    {PLAYER_AILMENT_POISON, 2400, k_poison_sound, k_prevents_all | 0x04, true},
    {PLAYER_AILMENT_HEAVY, 300, 98, k_prevents_all | 0x20, true},
    {PLAYER_AILMENT_CONFUSED, 600, 99, k_prevents_all | 0x10, true},
    {PLAYER_AILMENT_WEAK, 9999, 100, k_prevents_all | 0x08, false}, // stays until cured
};

// Cursed equipment: a worn bit inflicts an ailment while it is not set.
struct CurseRow {
    // The bit in accessory_bits that marks the cursed item as worn.
    std::uint32_t equipment_bit;
    std::uint32_t ailment;
};
// cure_and_curse runs before the timers in each update, so a cursed ailment that wears off is
// inflicted again on the next update.
constexpr CurseRow k_curses[] = {{0x01, PLAYER_AILMENT_POISON}, {0x02, PLAYER_AILMENT_HEAVY}};

constexpr std::int32_t k_poison_interval = 120;
constexpr D3DCOLOR k_poison_colour = 0xFFFF00FF;
// Each bite is max(1, floor(max_hp * share)); for example, 300 max HP bites 2 and 100 max HP bites
// 1.
constexpr float k_poison_share = 0.00666667f;

// Counts of PlayerControl::floor_counter, so the first burning tick hurts at once, because the
// count starts at 0.
constexpr std::int32_t k_burn_interval = 10;
constexpr std::int32_t k_burn_effect_interval = 30;
// Indexed by scene_difficulty_index(); GF_EASY overrides the table with k_burn_damage_easy.
constexpr float k_burn_damage[SCENE_DIFFICULTY_COUNT] = {3.0f, 6.0f, 9.0f};
constexpr float k_burn_damage_easy = 1.0f;
constexpr std::int32_t k_burn_sound = 229;
constexpr std::int32_t k_burn_effect = 170;
constexpr float k_burn_effect_drop = 0.85f;
constexpr D3DCOLOR k_burn_colour = 0xFFA000A0;

// The power-ups with a timer, in the slots of PlayState::powerup_ticks; the aura of each slot is
// actor_auras.cpp's.
struct PowerupRow {
    std::uint32_t bit;
    // The PlayState field the power-up raises; it is reset to 0 when the timer ends.
    float PlayState::*value;
    // For example, a strength grant of 4 adds 2.0, and repeated grants stop at the cap of 5.
    float step; // per unit of the granted amount
    float cap;
};
constexpr PowerupRow k_powerups[] = {
    {PLAYER_POWERUP_STRENGTH, &PlayState::atk_bonus, 0.5f, 5.0f},
    {PLAYER_POWERUP_DEFENCE, &PlayState::def_bonus, 0.3f, 3.0f},
    {PLAYER_POWERUP_MAGIC, &PlayState::mp_factor, 0.2f, 3.0f},
};
// Every grant resets the timer to this value rather than adding to it.
constexpr std::int32_t k_powerup_ticks = 1800;
// The boost's aura slot, after the three timed power-ups in the aura table.
constexpr int k_boost_slot = 3;
constexpr std::int32_t k_boost_sound = 109;
constexpr std::int32_t k_boost_invulnerability = 60;
// Subtracted from the boost gauge on every tick; with the slow-drain flag it is 100 * 0.8 = 80.
constexpr float k_boost_drain = 100.0f;
constexpr float k_boost_slow_drain = 0.8f; // with GF_BOOST_SLOW_DRAIN

// Used both as the offset of the item's stock flag from GF_ITEM_COUNT and as the value stored in
// ring slots.
constexpr std::uint32_t k_revive_item = 23;
constexpr std::int32_t k_revive_effect = 354;
constexpr std::int32_t k_revive_sound = 108;
constexpr std::int32_t k_revive_flashes = 10;
constexpr float k_revive_flash_rate = 0.05f;
constexpr std::int32_t k_hit_invulnerability = 16;

constexpr std::int32_t k_full_effect = 353;

// Hit points below this count as down.
constexpr float k_alive_hp = 1.0f;
constexpr Vec3 k_black{0.0f, 0.0f, 0.0f};
constexpr Vec3 k_white{255.0f, 255.0f, 255.0f};

// Dereferences g_player; every caller in this file checks it first.
void play_at_hero(std::int32_t sound)
{
    const D3DXVECTOR3 at = actor_position(*g_player);
    sound_play_at(sound, at.x, at.y, at.z);
}

// A timer from a save can hold anything: below 0 it counts as run out.
bool timer_run_out(std::int32_t& ticks)
{
    // The clamp writes back, so a negative timer from a save is also repaired in place.
    ticks = std::max(ticks, 0);
    return ticks == 0;
}

void refresh_status()
{
    player_sync_hud_gauges();
    // The recompute bits are set before play_update_status so that the update recomputes
    // everything.
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
    play_update_status();
}

void cure_and_curse()
{
    const std::uint32_t worn = g_play_state.equip_bonus.accessory_bits;
    for (int i = 0; i < ACTOR_AURA_SLOTS; ++i)
        if (worn & k_ailments[i].prevented_by) g_play_state.ailment_ticks[i] = 0;
    for (const CurseRow& curse : k_curses)
        if ((worn & curse.equipment_bit) && !(g_play_state.ailment_bits & curse.ailment))
            player_apply_ailments(curse.ailment);
}

// Poison bites every 120 ticks of its timer but never takes the last hit point.
bool poison_bite(std::int32_t ticks)
{
    // The timer has already been decremented. From 2400, bites fall at 2280, 2160 and so on down
    // to 0, which makes 20 bites in all.
    if (ticks % k_poison_interval != 0) return false;
    const StatusBlock& status = g_play_state.status;
    const float bite = std::max(1.0f, std::floor(status.max_hp * k_poison_share));
    // For example, at 2 HP with a bite of 2 the result would be 0, so the bite is skipped and
    // reports no change.
    if (status.hp - bite < k_alive_hp) return false;
    play_at_hero(k_poison_sound);
    player_add_hp(-bite);
    combat_popup_number(actor_position(*g_player), static_cast<std::int32_t>(bite), k_poison_colour);
    return true;
}

// True when the hit points changed.
bool run_ailment_timers()
{
    PlayState& ps = g_play_state;
    bool hurt = false;
    for (int i = 0; i < ACTOR_AURA_SLOTS; ++i) {
        const AilmentRow& row = k_ailments[i];
        if (!(ps.ailment_bits & row.bit)) continue;
        std::int32_t& ticks = ps.ailment_ticks[i];
        // The check comes before the decrement, so a timer that reaches 0 is cleared on the
        // following update.
        if (timer_run_out(ticks)) {
            ps.ailment_bits &= ~row.bit;
            player_aura_stop(PLAYER_AURAS_AILMENT, i);
            continue;
        }
        // The weak ailment stops here and keeps its 9999 until an accessory zeroes it.
        if (!row.counts_down) continue;
        --ticks;
        if (row.bit == PLAYER_AILMENT_POISON) hurt |= poison_bite(ticks);
    }
    return hurt;
}

bool burns(const GoActor& hero)
{
    // Invulnerability frames, such as those after a boost or revive, stop burning entirely.
    if (hero.standing_surface != ACTOR_SURFACE_LIQUID || hero.invulnerability_ticks != 0) return false;
    const bool fireproof = (g_play_state.equip_bonus.accessory_bits & PLAYER_EQUIP_FIREPROOF) != 0;
    // Fireproofing protects only while the hero is on the ground; being submerged burns
    // regardless.
    return (hero.on_ground && !fireproof) || hero.submerged;
}

float burn_damage()
{
    if (play_flag(GF_EASY) != 0) return k_burn_damage_easy;
    return k_burn_damage[scene_difficulty_index()];
}

// True when the hit points changed.
bool burning_floor(GoActor& hero)
{
    PlayerControl& control = hero.ai.words<PlayerControl>();
    if (hero.standing_surface != ACTOR_SURFACE_LIQUID) return false;
    // The counter advances on every tick spent on liquid, even when the hero is not burning, and
    // land() resets it to 0.
    const std::int32_t count = control.floor_counter++;
    if (!burns(hero)) return false;
    control.hp_regen_counter = 0;
    bool hurt = false;
    if (count % k_burn_interval == 0) {
        const float damage = burn_damage();
        play_at_hero(k_burn_sound);
        // The burn reports a change only through player_add_hp's result.
        hurt = player_add_hp(-damage);
        combat_popup_number(actor_position(hero), static_cast<std::int32_t>(damage), k_burn_colour);
    }
    // With intervals of 10 and 30, the effect appears on every third burn.
    if (count % k_burn_effect_interval == 0)
        actor_attach_effect(hero, k_burn_effect, D3DXVECTOR3(0.0f, -k_burn_effect_drop, 0.0f));
    return hurt;
}

void grant_timed(const PowerupRow& row, int slot, float amount)
{
    PlayState& ps = g_play_state;
    float& value = ps.*row.value;
    // The magic factor multiplies, so a first grant starts from 1.
    if (row.bit == PLAYER_POWERUP_MAGIC && value == 0.0f) value = 1.0f;
    // For example, a defence grant of 5 adds 1.5 and is held at 3.
    value = std::min(value + row.step * amount, row.cap);
    ps.powerup_ticks[slot] = k_powerup_ticks;
}

void start_boost(GoActor& hero)
{
    // While this flag is set, player_boost_gauge_add refuses to fill the gauge.
    play_flag(GF_BOOST_RUNNING) = 1;
    hero.invulnerability_ticks = k_boost_invulnerability;
    play_at_hero(k_boost_sound);
}

// True when a timed power-up ended.
bool run_powerup_timers()
{
    PlayState& ps = g_play_state;
    bool ended = false;
    for (int i = 0; i < static_cast<int>(std::size(k_powerups)); ++i) {
        const PowerupRow& row = k_powerups[i];
        if (!(ps.powerup_bits & row.bit)) continue;
        // A fresh 1800 timer is decremented to 0 over 1800 calls, and the power-up ends on the
        // call after that.
        if (!timer_run_out(ps.powerup_ticks[i])) {
            --ps.powerup_ticks[i];
            continue;
        }
        ps.powerup_bits &= ~row.bit;
        player_aura_stop(PLAYER_AURAS_POWERUP, i);
        // The stat bonus disappears with the timer.
        ps.*row.value = 0.0f;
        ended = true;
    }
    return ended;
}

// True when the boost ended.
bool drain_boost()
{
    PlayState& ps = g_play_state;
    if (!(ps.powerup_bits & PLAYER_POWERUP_BOOST)) return false;
    // For example, a gauge of 250 drains to 150, 50 and then 0, and the boost ends on the
    // following tick.
    if (ps.boost_gauge > 0.0f) {
        const float drain =
            play_flag(GF_BOOST_SLOW_DRAIN) == 1 ? k_boost_drain * k_boost_slow_drain : k_boost_drain;
        ps.boost_gauge = std::max(ps.boost_gauge - drain, 0.0f);
        return false;
    }
    ps.powerup_bits &= ~PLAYER_POWERUP_BOOST;
    ps.boost_gauge = 0.0f;
    player_aura_stop(PLAYER_AURAS_POWERUP, k_boost_slot);
    // Clearing the running flag lets the gauge fill again.
    play_flag(GF_BOOST_RUNNING) = 0;
    return true;
}

void empty_revive_slots()
{
    // The clamp keeps a bad slot count from reaching past ring_slots.
    const std::int32_t used = std::clamp(play_flag(GF_RING_SLOTS), 0, PLAY_RING_SLOTS);
    for (std::int32_t i = 0; i < used; ++i)
        if (g_play_state.ring_slots[i] == static_cast<std::int32_t>(k_revive_item))
            g_play_state.ring_slots[i] = PLAY_SLOT_EMPTY;
}

} // namespace

// Returns the class of the first inclusive range that holds the action, or 0 when no range does.
std::int32_t player_action_class(std::int32_t action)
{
    struct ClassRange {
        std::int32_t first;
        std::int32_t last;
        std::int32_t action_class;
    };
    constexpr ClassRange k_classes[] = {
        {PLAYER_ACTION_SWING_FIRST, PLAYER_ACTION_SWING_LAST, 1},
        {PLAYER_ACTION_AIR_SWING, PLAYER_ACTION_AIR_SWING, 3},
        {PLAYER_ACTION_DASH_RUN, PLAYER_ACTION_DASH_RUN, 4},
        {PLAYER_ACTION_PLUNGE, PLAYER_ACTION_PLUNGE, 2},
        {PLAYER_ACTION_CAST_2, PLAYER_ACTION_CHARGED_CAST_0, 5},
        {PLAYER_ACTION_LUNGE, PLAYER_ACTION_LUNGE, 4},
        {PLAYER_ACTION_SCRIPT_PLUNGE, PLAYER_ACTION_SCRIPT_PLUNGE, 2},
        {PLAYER_ACTION_SCRIPT_SWING, PLAYER_ACTION_SCRIPT_SWING, 1},
        {PLAYER_ACTION_SCRIPT_AIR_SWING, PLAYER_ACTION_SCRIPT_AIR_SWING, 3},
    };
    for (const ClassRange& range : k_classes)
        if (action >= range.first && action <= range.last) return range.action_class;
    return 0;
}

bool player_powerless()
{
    constexpr std::int32_t k_no_weapon = -1;
    // The hero is powerless when the flag is set or when no weapon is equipped.
    return play_flag(GF_POWERLESS) != 0 || play_flag(GF_WEAPON) == k_no_weapon;
}

void player_apply_ailments(std::uint32_t bits)
{
    PlayState& ps = g_play_state;
    // No ailment lands on a save point or without a hero.
    if (play_flag(GF_ON_SAVE_POINT) != 0 || !g_player) return;
    const std::uint32_t worn = ps.equip_bonus.accessory_bits;
    for (int i = 0; i < ACTOR_AURA_SLOTS; ++i) {
        const AilmentRow& row = k_ailments[i];
        if (!(bits & row.bit) || (worn & row.prevented_by)) continue;
        // The timer is reset even when the hero is already afflicted, so a repeat infliction
        // refreshes the full duration.
        ps.ailment_ticks[i] = row.ticks;
        // The aura and the sound start only for a new ailment whose aura is not already showing.
        if (!(ps.ailment_bits & row.bit) && !g_player->ailment_auras[i]) {
            player_aura_start(PLAYER_AURAS_AILMENT, i);
            play_at_hero(row.sound);
        }
        ps.ailment_bits |= row.bit;
    }
}

void player_status_update()
{
    // During script events the timers freeze and nothing burns.
    if (script_event_running() || !g_player) return;
    GoActor& hero = *g_player;
    cure_and_curse();
    const bool poisoned = run_ailment_timers();
    const bool burnt = burning_floor(hero);
    // The status is refreshed only when hit points changed.
    if (!poisoned && !burnt) return;
    refresh_status();
    // Dropping below 1 HP uses up the revive accessory if it is worn; otherwise the hero is
    // defeated.
    if (g_play_state.status.hp < k_alive_hp && !player_auto_revive())
        hero.script.RequestAction(ACTOR_ACTION_DEFEAT, false);
}

void player_powerup_grant(std::uint32_t bits, float amount)
{
    if (!g_player) return;
    PlayState& ps = g_play_state;
    for (int i = 0; i < static_cast<int>(std::size(k_powerups)); ++i) {
        // The amount scales every timed power-up in bits alike.
        if (!(bits & k_powerups[i].bit)) continue;
        grant_timed(k_powerups[i], i, amount);
        if (!(ps.powerup_bits & k_powerups[i].bit)) player_aura_start(PLAYER_AURAS_POWERUP, i);
        ps.powerup_bits |= k_powerups[i].bit;
    }
    // The boost takes no amount; each grant restarts its invulnerability and sound even while it
    // is already running.
    if (bits & PLAYER_POWERUP_BOOST) {
        if (!(ps.powerup_bits & PLAYER_POWERUP_BOOST)) player_aura_start(PLAYER_AURAS_POWERUP, k_boost_slot);
        ps.powerup_bits |= PLAYER_POWERUP_BOOST;
        start_boost(*g_player);
    }
    refresh_status();
}

void player_powerup_tick(bool forced)
{
    if ((script_event_running() && !forced) || !g_player) return;
    const bool timed_ended = run_powerup_timers();
    const bool boost_ended = drain_boost();
    if (timed_ended || boost_ended) refresh_status();
}

// Zeroed timers run out on the next run_powerup_timers call, which then ends every active timed
// power-up and zeroes its value.
void player_powerups_clear()
{
    PlayState& ps = g_play_state;
    ps.boost_gauge = 0.0f;
    std::fill(std::begin(ps.powerup_ticks), std::end(ps.powerup_ticks), 0);
    ps.mirror_charges = 0;
}

bool player_auto_revive()
{
    PlayState& ps = g_play_state;
    // The revive accessory bit is spent, so it works once per wearing.
    if (!g_player || !(ps.equip_bonus.accessory_bits & PLAYER_EQUIP_REVIVE)) return false;
    GoActor& hero = *g_player;
    actor_set_color_blend_a(hero, k_white, k_black, k_revive_flash_rate, k_revive_flashes);
    ps.equip_bonus.accessory_bits &= ~PLAYER_EQUIP_REVIVE;
    std::int32_t& stock = play_flag(GF_ITEM_COUNT + k_revive_item);
    // The stock never goes below 0.
    stock = std::max(stock - 1, 0);
    actor_attach_effect(hero, k_revive_effect, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    hero.invulnerability_ticks = k_hit_invulnerability;
    // Every copy of the revive item leaves the ring slots, not just one.
    empty_revive_slots();
    player_add_hp(ps.status.max_hp);
    player_sync_hud_gauges();
    // The base stats are recomputed because an accessory bit was removed.
    ps.recompute_bits |= PLAY_RECOMPUTE_BASE;
    play_at_hero(k_revive_sound);
    return true;
}

void player_boost_gauge_add(float amount)
{
    float& gauge = g_play_state.boost_gauge;
    // The gauge does not fill while the hero is powerless, during a script event or while a boost
    // runs.
    if (player_powerless() || script_event_running() || play_flag(GF_BOOST_RUNNING) != 0) return;
    if (!g_player || gauge >= PLAYER_BOOST_FULL) return;
    gauge += amount;
    if (gauge < PLAYER_BOOST_FULL) return;
    // Overflow is clamped, and the full effect plays once, since later calls stop at the check
    // above.
    gauge = PLAYER_BOOST_FULL;
    player_announce(*g_player, k_full_effect, D3DXVECTOR3(0.0f, 0.0f, -0.5f));
}
