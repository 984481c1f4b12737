/*
 * Resolves a player-side attack on a target that is not an actor: a hit chain such as a boss part,
 * a mesh, or another hittable object. combat_hit_object checks the reach and finds the owning
 * actor, then computes the damage. hit_by_class turns the target's kind and the damage into an
 * ObjectHit, which decides the push, the sound, whether a number shows and whether hit points
 * drop. The damage, raised by magic_bonus where the number shows, comes off the target's hp. A
 * melee owner is pushed back and turned toward the target, and the spark, sound, white number and
 * impact particles follow.
 */
#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "object/actor/actor_local.h"

#include <iterator>

namespace {

constexpr float k_part_push = 0.14f;
// Replaces k_part_push when boss_part_struck reports that a boss class owns the struck chain.
constexpr float k_boss_part_push = 0.11f;
constexpr std::int32_t k_sound_part = 111;
constexpr std::int32_t k_sound_no_damage = 73;
constexpr std::int32_t k_spark_effect = 151;
constexpr D3DCOLOR k_number_colour = 0xFFFFFFFF;

// How the hit shows and pushes, chosen by the target's class.
struct ObjectHit {
    // Stays 0 outside hit chains, so a melee owner striking a mesh or a plain object is not pushed
    // back.
    float push = 0.0f;
    std::int32_t sound = 0; // 0: none
    bool silenced = false;
    bool number = true;  // also the magic bonus
    bool damages = true; // false: the hit goes straight to its aftermath
};

D3DXVECTOR3 position_of(const GoBase& object)
{
    return {object.world._41, object.world._42, object.world._43};
}

// On a melee hit, combat_boost_for_swing runs before anything else is decided. A damage of 0 plays
// the no-damage sound and skips the hp step, but the chain's own shows_number still decides the
// number.
ObjectHit hit_chain(const GoBase& part, const ChainHit& chain, bool melee, std::int32_t damage)
{
    if (melee) combat_boost_for_swing();
    ObjectHit hit;
    hit.number = chain.shows_number;
    hit.push = k_part_push;
    hit.sound = k_sound_part;
    hit.silenced = chain.silenced;
    if (boss_part_struck(part, chain.owner_kind, damage)) hit.push = k_boss_part_push;
    if (damage == 0) {
        hit.sound = k_sound_no_damage;
        hit.damages = false;
    }
    return hit;
}

ObjectHit hit_by_class(GoBase& target, bool melee, std::int32_t damage)
{
    // goxx_chain_take_hit has already added the damage to the chain's record when it returns a
    // value, so the owner sees the hit even when the damage is 0.
    if (const std::optional<ChainHit> chain = goxx_chain_take_hit(target, damage))
        return hit_chain(target, *chain, melee, damage);
    ObjectHit hit;
    // Only a mesh hit for 0 loses its number and plays the no-damage sound. Any other non-chain
    // object keeps the defaults: no push, no sound, the number shown and the damage applied.
    if (target.GetClassCode() == GO_CLASS_MESH && damage == 0) {
        hit.number = false;
        hit.sound = k_sound_no_damage;
        hit.damages = false;
    }
    return hit;
}

// The magic's effect at the target carrying the attacker's values; the damage grows by its level.
std::int32_t magic_bonus(const GoBase& target, const GoBase& attacker, std::int32_t damage)
{
    const CombatMagic* magic = combat_magic_of(attacker.attack.element);
    // A plain weapon or no element spawns no effect and leaves the damage unchanged.
    if (!magic) return damage;
    eft_spawn(magic->effect, position_of(target), {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0,
              COMBAT_SIDE_PLAYER, &attacker.status, 0.0f, 1.0f, 0, 0, magic->emitter);
    // Worked example: a magic of level 2 on 37 damage gives 37 × 1.2 = 44.4, floored to 44.
    return combat_magic_damage(*magic, damage);
}

// The spark stands on the target's surface toward the attack.
void spark(const GoBase& target, const GoBase& attacker)
{
    const D3DVECTOR& centre = target.hit_shape.centre;
    const D3DVECTOR& attack = attacker.attack.shape.centre;
    // Runs from the target's hit-shape centre to the attacker's attack-sphere centre and is scaled
    // to the target's radius. Example: centre (0,0,0), attack (3,0,4) and radius 2 give length 5
    // and an offset of (1.2,0,1.6) from the target's position.
    D3DXVECTOR3 toward(attack.x - centre.x, attack.y - centre.y, attack.z - centre.z);
    const float length = D3DXVec3Length(&toward);
    // With both centres equal the offset stays zero and the spark sits at the target's position,
    // avoiding a division by zero.
    if (length > 0.0f) toward *= target.hit_shape.radius / length;
    eft_spawn(k_spark_effect, position_of(target) + toward, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0,
              COMBAT_SIDE_PLAYER, nullptr, 0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
}

} // namespace

bool combat_hit_object(GoBase& target, GoBase& attacker, bool forced)
{
    HitResult result{};
    // Nothing is applied when the attack does not reach. result supplies the angle the melee push
    // uses.
    if (!combat_attack_reaches(target, attacker, forced, result)) return false;
    bool melee = false;
    GoActor* owner = combat_attack_owner(attacker, melee);
    if (!owner) return false;
    const AttackDesc& attack = attacker.attack;
    std::int32_t damage =
        combat_damage_to_enemy(attacker, target, attack.element, attack.attack_bonus, attack.damage_minimum);
    const ObjectHit hit = hit_by_class(target, melee, damage);
    if (hit.damages) {
        // The magic bonus applies only to positive damage that also shows a number, and the bonus
        // is what gets subtracted and shown.
        if (damage > 0 && hit.number) damage = magic_bonus(target, attacker, damage);
        if (damage > 0) target.status.hp -= static_cast<float>(damage);
    }
    // Any target left below 1 hp is set to 0, even one this hit did not damage.
    if (target.status.hp < 1.0f) target.status.hp = 0.0f;
    if (melee) {
        // The owner moves against result.angle by hit.push, which is 0 outside hit chains.
        owner->push_velocity.x -= math_cosf(result.angle) * hit.push;
        owner->push_velocity.z -= math_sinf(result.angle) * hit.push;
        // Only a non-mesh target turns the owner, to atan2(dz, dx) from the owner's position to
        // the target's.
        if (target.GetClassCode() != GO_CLASS_MESH)
            owner->facing =
                math_atan2f(target.world._43 - owner->world._43, target.world._41 - owner->world._41);
    }
    // Every hit taken sparks, including a zero-damage one.
    spark(target, attacker);
    const D3DXVECTOR3 at = position_of(target);
    // A sound id of 0 means none, and a silenced chain plays nothing.
    if (hit.sound != 0 && !hit.silenced) sound_play_at(hit.sound, at.x, at.y, at.z);
    if (hit.number) combat_popup_number(at, damage, k_number_colour);
    combat_particle_impact(attacker);
    return true;
}
