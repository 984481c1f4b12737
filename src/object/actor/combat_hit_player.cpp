// An enemy attack on the hero or a companion: the hero's defences (mirror, guard ring, magic
// poses), the hit points, the ailments passed on, the reaction by the weight of the hit, sparks,
// blood and the red number.
#include "object/actor/actor_local.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "lowlv/input/input_device.h"
#include "object/actor/player_hud.h"

#include <numbers>

namespace {

// Every hit taken pushes the target along result.angle by this amount, unless the target already
// lies down. A knock-down adds k_knock_down_push on top.
constexpr float k_push = 0.1f;
constexpr float k_knock_down_push = 1.2f;
// Invulnerability ticks after a cancelled or cut hit, a knock-down, a heavy and a light hurt.
constexpr std::int32_t k_cancel_invulnerability = 16;
constexpr std::int32_t k_down_invulnerability = 16;
constexpr std::int32_t k_strong_invulnerability = 12;
constexpr std::int32_t k_light_invulnerability = 8;
constexpr std::int32_t k_cancel_sound = 101;
// Used with a from colour of black and a to colour of white, progress reaches 1 after 20 steps of
// the additive flash.
constexpr float k_flash_rate = 0.05f;
constexpr Vec3 k_black{0.0f, 0.0f, 0.0f};
constexpr Vec3 k_white{255.0f, 255.0f, 255.0f};
constexpr std::uint32_t k_guard_chance = 5; // one draw in five
constexpr std::int32_t k_trail_hit_effect = 308;
constexpr D3DCOLOR k_blood = 0xFF550A00;
constexpr D3DCOLOR k_number_colour = 0xFFFF0000;
// Written to the hero's hurt timer on every hit taken, including one cut to 0.
constexpr std::int32_t k_hurt_ticks = 120;
// A target whose hp drops below this after the subtraction counts as killed.
constexpr float k_alive_hp = 1.0f;
constexpr std::uint8_t k_strength_heavy = 2;
constexpr std::uint8_t k_strength_strong = 1;
constexpr std::int32_t k_ailment_chance = 50; // in 100, on Normal

// The force-feedback effects of the reactions.
constexpr std::int32_t k_force_light = 0;
constexpr std::int32_t k_force_strong = 1;
constexpr std::int32_t k_force_down = 3;

// A magic pose, a cast of the magic of its type, guards: type 2 fully for 200 MP, else each cuts
// the damage.
struct PoseGuard {
    std::int32_t magic_type;
    float factor;
    bool full_for_mp;
};
// pose_guard returns the first entry whose casts match the current action. Type 0 halves the
// damage, type 1 keeps three quarters, and type 2 keeps a quarter when MP is short.
constexpr PoseGuard k_pose_guards[] = {{2, 0.25f, true}, {0, 0.5f, false}, {1, 0.75f, false}};
constexpr float k_full_guard_mp = 200.0f;

// The hit comes to nothing: the hero shines, sounds and says why.
void cancel_hit(GoActor& hero, const char* text)
{
    // Every cancelled hit gives 16 ticks of invulnerability and an additive flash from black to
    // white held 0 ticks.
    hero.invulnerability_ticks = k_cancel_invulnerability;
    actor_set_color_blend_a(hero, k_white, k_black, k_flash_rate, 0);
    const D3DXVECTOR3 at = actor_position(hero);
    sound_play_at(k_cancel_sound, at.x, at.y, at.z);
    combat_popup_text(hero, text);
}

const PoseGuard* pose_guard(std::int32_t action)
{
    for (const PoseGuard& guard : k_pose_guards)
        if (player_action_casts(action, guard.magic_type)) return &guard;
    return nullptr;
}

std::int32_t guard_by_pose(GoActor& hero, std::int32_t damage)
{
    const PoseGuard* guard = pose_guard(hero.script.current_action);
    if (!guard) return damage;
    StatusBlock& status = g_play_state.status;
    // The full guard needs at least 200 MP in the play state. The hero's own mp is copied back so
    // the two stay equal.
    if (guard->full_for_mp && status.mp >= k_full_guard_mp) {
        status.mp -= k_full_guard_mp;
        hero.status.mp = status.mp;
        cancel_hit(hero, "GUARD");
        return 0;
    }
    // A cut hit also grants the cancel invulnerability, though damage still lands.
    hero.invulnerability_ticks = k_cancel_invulnerability;
    // Truncates toward zero. For example, 37 × 0.25 = 9.25 gives 9, and 3 × 0.25 gives 0, so the
    // hit deals nothing.
    return static_cast<std::int32_t>(static_cast<float>(damage) * guard->factor);
}

// The hero's own defences, in order; the guard ring that does not guard leaves no pose guard.
std::int32_t hero_defences(GoActor& hero, std::int32_t damage, std::uint32_t draw)
{
    PlayState& ps = g_play_state;
    // Integer halving happens before the other defences: 7 becomes 3.
    if (ps.powerup_bits & PLAYER_POWERUP_BOOST) damage /= 2;
    // Each hit reaching this point spends one charge, whatever its damage.
    if (ps.mirror_charges > 0) {
        --ps.mirror_charges;
        cancel_hit(hero, "MIRROR");
        return 0;
    }
    if (ps.equip_bonus.accessory_bits & PLAYER_EQUIP_GUARD) {
        // Uses bits 16 and up of the single draw taken in combat_hit_player_side; a remainder of 0
        // cancels the hit.
        if ((draw >> 16) % k_guard_chance != 0) return damage;
        cancel_hit(hero, "GUARD");
        return 0;
    }
    return guard_by_pose(hero, damage);
}

void trail_hit_effect(const GoActor& target)
{
    const D3DXVECTOR3 unit(1.0f, 1.0f, 1.0f);
    eft_spawn(k_trail_hit_effect, actor_position(target), D3DXVECTOR3(), unit, target.submerged,
              COMBAT_SIDE_ENEMY, nullptr, 0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
}

// Each bit from 0x1 up: always above Normal, half the time on Normal.
void pass_ailments(std::uint8_t ailments)
{
    const bool always = play_flag(GF_DIFFICULTY) > 0;
    // The eight bits are tested one by one, each with its own draw on Normal, so an attack
    // carrying two ailments can pass either, both or neither.
    for (std::uint32_t bit = 0x1; bit <= 0x80; bit <<= 1) {
        if (!(ailments & bit)) continue;
        if (always || static_cast<std::int32_t>((math_rand_u32() >> 17) % 100) < k_ailment_chance)
            player_apply_ailments(bit);
    }
}

// Heavier hits throw the hero down or stagger it longer; returns the extra push of a knock-down.
float hero_reaction(GoActor& hero, std::int32_t damage, std::uint8_t strength, float angle)
{
    // Every hurt reaction adds damage × 100 to the boost gauge, for example 2500 for 25 damage.
    player_boost_gauge_add(static_cast<float>(damage) * 100.0f);
    const std::int32_t max_hp = static_cast<std::int32_t>(hero.status.max_hp);
    // max_hp is truncated to a whole number, and the thresholds use integer division. With 150 max
    // hp, a hit of 75 knocks down and a hit of 30 staggers heavily, whatever the attack's
    // strength.
    if (strength == k_strength_heavy || damage >= max_hp / 2) {
        // The knock-down facing is half a circle from the hit's angle.
        combat_knock_down(hero, angle + std::numbers::pi_v<float>);
        return k_knock_down_push;
    }
    if (strength == k_strength_strong || damage >= max_hp / 5) {
        hero.invulnerability_ticks = k_strong_invulnerability;
        input_play_force(k_force_strong);
        hero.script.RequestAction(ACTOR_ACTION_HEAVY_HURT, false);
        return 0.0f;
    }
    hero.invulnerability_ticks = k_light_invulnerability;
    input_play_force(k_force_light);
    hero.script.RequestAction(ACTOR_ACTION_HURT, false);
    return 0.0f;
}

// The reaction to a damaging hit; returns the extra push.
float react(GoActor& target, std::int32_t damage, bool killed, const AttackDesc& attack, float angle)
{
    // A target already in its defeat gets neither a new action nor extra push.
    if (target.script.current_action == ACTOR_ACTION_DEFEAT) return 0.0f;
    if (killed) {
        // When player_auto_revive returns true, the defeated bit that combat_hit_player_side set a
        // moment earlier is cleared, and no defeat is requested.
        if (actor_is_hero(target) && player_auto_revive()) {
            target.event_bits &= ~ACTOR_EVENT_DEFEATED;
            return 0.0f;
        }
        input_play_force(k_force_down);
        target.script.RequestAction(ACTOR_ACTION_DEFEAT, false);
        return 0.0f;
    }
    if (target.script.switches[ANI_SWITCH_NO_REACTION]) {
        // Sets the invulnerability of g_player, whichever actor was hit.
        if (g_player) g_player->invulnerability_ticks = k_cancel_invulnerability;
        return 0.0f;
    }
    // Companions only flinch: no thresholds, force feedback or boost gauge.
    if (!actor_is_hero(target)) {
        target.script.RequestAction(ACTOR_ACTION_HURT, false);
        return 0.0f;
    }
    return hero_reaction(target, damage, attack.strength, angle);
}

void spark_and_blood(GoActor& target, float angle)
{
    combat_hit_spark(target, angle, k_blood);
    constexpr std::uint8_t k_blood_level = 2;
    // Three pools within 0.65 units, only at blood setting 2 or higher and never under water.
    if (g_bloody_effect_level >= k_blood_level && !target.submerged)
        goxx_spawn_blood_pools(3, k_blood, 24, 1.3f, 1.8f, actor_position(target), 0.65f, false, false);
    if (actor_is_hero(target)) player_sync_hud_gauges();
}

} // namespace

bool combat_try_hit_player_side(GoActor& target, GoBase& attacker, bool forced)
{
    // The invulnerability test applies to the hero alone; companions can be hit on consecutive
    // ticks.
    if (target.script.switches[ANI_SWITCH_NO_HIT]) return false;
    if (actor_is_hero(target) && target.invulnerability_ticks != 0) return false;
    HitResult result{};
    if (!combat_attack_reaches(target, attacker, forced, result)) return false;
    return combat_hit_player_side(attacker, target, result);
}

bool combat_hit_player_side(GoBase& attacker, GoActor& target, const HitResult& result)
{
    const AttackDesc& attack = attacker.attack;
    float push = target.script.current_action == ACTOR_ACTION_DOWN ? 0.0f : k_push;
    // Taken before the damage and spent only by the guard ring, so there is one draw per hit
    // taken.
    const std::uint32_t draw = math_rand_u32();
    const bool hero = actor_is_hero(target);
    std::int32_t damage =
        hero ? combat_damage_to_player(attacker, attack.attack_bonus)
             : combat_damage_to_ally(attacker, target, attack.attack_bonus, attack.damage_minimum);
    if (hero) {
        // Only the hero's damage passes through the defences; a companion takes the full amount.
        damage = hero_defences(target, damage, draw);
        if (damage > 0 && attacker.GetClassCode() == GO_CLASS_LOCUS_SWORD) trail_hit_effect(target);
    }

    // Runs even for a damage of 0, so the killed test below sees the unchanged hp.
    target.status.hp -= static_cast<float>(damage);
    const bool killed = target.status.hp < k_alive_hp;
    if (killed) {
        target.event_bits |= ACTOR_EVENT_DEFEATED;
        target.status.hp = 0.0f;
    } else {
        // Ailments pass whenever the hit does not kill, including a hit cut to 0 by a guard.
        pass_ailments(attack.ailments);
    }
    // The play state's hp is kept equal to the hero's after every hit.
    if (hero) g_play_state.status.hp = target.status.hp;

    // Every hit taken sets WAS_HIT; only a damaging one adds the burst, the reaction and the
    // blood.
    target.event_bits |= ACTOR_EVENT_WAS_HIT;
    if (damage > 0) {
        target.event_bits |= ACTOR_EVENT_HIT_BURST;
        combat_mark_hit_landed(attacker);
        // The reaction's extra push is added to the base push before it is applied below.
        push += react(target, damage, killed, attack, result.angle);
        spark_and_blood(target, result.angle);
    }

    target.push_velocity.x += math_cosf(result.angle) * push;
    target.push_velocity.z += math_sinf(result.angle) * push;
    if (hero) target.ai.words<PlayerControl>().hurt_timer = k_hurt_ticks;
    // The number pops up for every hit taken, including 0.
    combat_popup_number(actor_position(target), damage, k_number_colour);
    // Only a positive damage marks GF_DAMAGE_TAKEN.
    if (hero && damage > 0) play_flag(GF_DAMAGE_TAKEN) = 1;
    combat_finish_hit(attacker);
    return true;
}

void combat_knock_down(GoActor& hero, float facing)
{
    // The invulnerability is set before the down action is requested, so the knocked-down hero
    // cannot be hit again during those 16 ticks.
    hero.invulnerability_ticks = k_down_invulnerability;
    input_play_force(k_force_down);
    hero.facing = hero.attack_facing = facing;
    hero.script.RequestAction(ACTOR_ACTION_DOWN, false);
}
