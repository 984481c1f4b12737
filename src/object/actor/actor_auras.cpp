/*
 * Starts and stops the hero's aura effects in two sets, ailment and power-up, each a table of
 * effect ids with one handle slot per entry. aura_set bundles a set's effect table, its play-state
 * bit word and the hero's handle array. detach and attach walk every slot and act only where the
 * slot's bit is set, while player_aura_start and player_aura_stop act on one slot. A separate
 * helper attaches a following effect to any actor.
 */
#include "object/actor/actor_local.h"

#include "game/g_play_state.h"
#include "gfx/go_effect.h"

namespace {

using AuraSlots = ObjHandle<GoEffect>[ACTOR_AURA_SLOTS];

// Slot i is lit while this bit is set in the set's play-state word.
constexpr std::uint32_t k_slot_bits[ACTOR_AURA_SLOTS] = {0x01, 0x08, 0x10, 0x20};
// The aura effect of each slot; 0: the slot has no aura.
constexpr std::int32_t k_ailment_auras[ACTOR_AURA_SLOTS] = {137, 140, 138, 139};
// Slot 0 of the power-up set has no aura, so start skips it.
constexpr std::int32_t k_powerup_auras[ACTOR_AURA_SLOTS] = {0, 265, 266, 267};

struct AuraSet {
    const std::int32_t (&effects)[ACTOR_AURA_SLOTS];
    std::uint32_t bits; // of the play state
    AuraSlots& slots;
};

AuraSet aura_set(PlayerAuraSet set, GoActor& hero)
{
    if (set == PLAYER_AURAS_AILMENT) return {k_ailment_auras, g_play_state.ailment_bits, hero.ailment_auras};
    return {k_powerup_auras, g_play_state.powerup_bits, hero.powerup_auras};
}

void stop(AuraSet set, int slot)
{
    // A live effect is asked to stop, and the handle is cleared so a later start can begin the
    // aura again.
    if (GoEffect* aura = set.slots[slot].get()) aura->stop_request = 1;
    set.slots[slot] = {};
}

// An aura follows the hero's position, in the water's effect row while the hero is submerged.
void start(AuraSet set, int slot, const GoActor& hero)
{
    // Slots with no aura and slots already holding a handle are skipped, so starting twice makes
    // no second effect.
    if (set.effects[slot] == 0 || set.slots[slot]) return;
    const std::uint8_t row = eft_row_for(hero.submerged);
    set.slots[slot] = ObjHandle<GoEffect>(eft_start_attached(set.effects[slot], hero.world, row));
}

void detach(PlayerAuraSet which)
{
    if (!g_player) return;
    const AuraSet set = aura_set(which, *g_player);
    for (int i = 0; i < ACTOR_AURA_SLOTS; ++i)
        if (set.bits & k_slot_bits[i]) stop(set, i);
}

void attach(PlayerAuraSet which)
{
    if (!g_player) return;
    const AuraSet set = aura_set(which, *g_player);
    for (int i = 0; i < ACTOR_AURA_SLOTS; ++i)
        if (set.bits & k_slot_bits[i]) start(set, i, *g_player);
}

} // namespace

void player_ailment_auras_detach()
{
    detach(PLAYER_AURAS_AILMENT);
}

void player_ailment_auras_attach()
{
    attach(PLAYER_AURAS_AILMENT);
}

void player_powerup_auras_detach()
{
    detach(PLAYER_AURAS_POWERUP);
}

void player_powerup_auras_attach()
{
    attach(PLAYER_AURAS_POWERUP);
}

void player_aura_start(PlayerAuraSet set, int slot)
{
    if (g_player) start(aura_set(set, *g_player), slot, *g_player);
}

void player_aura_stop(PlayerAuraSet set, int slot)
{
    if (g_player) stop(aura_set(set, *g_player), slot);
}

GoEffect* actor_attach_effect(GoActor& actor, std::int32_t id, const D3DXVECTOR3& offset)
{
    const D3DXVECTOR3 unit(1.0f, 1.0f, 1.0f);
    GoEffect* effect = eft_spawn(id, actor_position(actor) + offset, D3DXVECTOR3(), unit, actor.submerged,
                                 COMBAT_SIDE_PLAYER, nullptr, 0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
    // If the spawn fails, nothing is attached and null is returned. Otherwise the effect keeps the
    // offset from the actor's position.
    if (effect) eft_attach(&offset, nullptr, *effect, &actor.world, nullptr, EFFECT_FOLLOW_PARENT_POSITION);
    return effect;
}
