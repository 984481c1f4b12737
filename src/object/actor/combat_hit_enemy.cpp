/*
 * Resolves one attack landing on an enemy actor. combat_hit_enemy computes the damage, finds the
 * attack's owner, works out the knockback angle and checks the target's guard. It then applies
 * launches and juggles, seals and magic levels, and subtracts the hit points. Last it handles the
 * defeat, the combo, sounds, sparks and the damage popup. Hits by the hero take an extra step that
 * pauses, turns and pushes the hero. Magic is looked up in combat_magic_of's two tables: plain
 * elements 0-2 and charged elements 4-6. Its damage is scaled by that magic's level flag. The
 * shared state is g_play_state's combo, experience and gold, and the play flags.
 */
#include "core/maths.h"
#include "game/g_achievements.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "gfx/go_popup.h"
#include "object/actor/actor_local.h"
#include "object/actor/player_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <optional>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_knockback_base = 0.1f;
constexpr float k_player_speed_knockback = 1.7f; // the hero's walk speed to the knockback
constexpr float k_player_recoil = 0.225f;        // of the knockback, pushing the hero back
constexpr float k_behind_reach = 65535.0f;       // the far point behind the hero, in distances
constexpr float k_guard_recoil = -2.0f;
constexpr float k_guard_flash_rate = 0.05f;
constexpr std::int32_t k_guard_effect = 48;
constexpr float k_guard_spark_width = 0.11f;
constexpr std::int32_t k_lift_effect = 1;
constexpr float k_launch_lift = 0.175f;
constexpr float k_juggle_lift = 0.15f;
constexpr float k_juggle_lift_step = 0.0125f;
constexpr float k_juggle_push = 0.875f;
constexpr std::int32_t k_dazed_timer_step = 12;
constexpr std::int32_t k_dazed_timer_max = 99;
// Indexed by scene_difficulty_index, as are each cast's guard_degrees.
constexpr float k_dazed_factors[SCENE_DIFFICULTY_COUNT] = {1.2f, 1.15f, 1.1f};
constexpr std::int32_t k_combo_max = 99;
// The first hit of a combo sets the timer to 720 ticks; each later hit adds 60, never beyond 720.
constexpr std::uint32_t k_combo_first_ticks = 720;
constexpr std::uint32_t k_combo_next_ticks = 60;
constexpr std::int32_t k_sound_guarded = 233;
constexpr std::int32_t k_sound_no_damage = 73;
constexpr std::int32_t k_sound_ribbon = 91;
constexpr std::int32_t k_boost_per_melee_hit = 300;
constexpr D3DCOLOR k_spark_colour = 0xFF7C0000;
constexpr D3DCOLOR k_opaque = 0xFF000000;
constexpr D3DCOLOR k_number_colour = 0xFFFFFFFF;
constexpr float k_battle_exp_share = 0.1f;

// The hero's action classes that the hit reads.
constexpr std::int32_t k_class_plain = 0;
// Classes from plunge through the last swing count as steady, and the hero is not pushed back on
// them.
constexpr std::int32_t k_class_plunge = 2;
constexpr std::int32_t k_class_last_swing = 4;
constexpr std::int32_t k_class_magic = 5;

constexpr float k_spark_size = 0.3f;
constexpr float k_spark_radius = 0.45f;
constexpr float k_spark_speed = 0.025f;
constexpr std::int32_t k_spark_puffs = 5;
constexpr float k_number_lift = 0.5f;
constexpr float k_number_size = 1.0f;
constexpr float k_text_lift = 0.75f;
constexpr D3DCOLOR k_text_colour = 0xFFAA00;
constexpr float k_text_size = 0.75f;

std::int32_t hero_action_class()
{
    // With no hero, the class reads as plain, so there is no plunge handling and no swing boost.
    return g_player ? player_action_class(g_player->script.current_action) : k_class_plain;
}

D3DXVECTOR3 heading_vector(float angle, float length)
{
    return {math_cosf(angle) * length, 0.0f, math_sinf(angle) * length};
}

std::int32_t scaled_damage(std::int32_t damage, float factor)
{
    return math_float_to_int(static_cast<float>(damage) * factor);
}

std::int32_t combo_count()
{
    return std::clamp(g_play_state.combo_count, 0, k_combo_max);
}

// The hero's own swing landed: the swing stands a frame, the knockback runs along the hero's
// facing, the hero turns to the target (or, plunging, the target is driven away from it) and is
// pushed back unless plunging or finishing. Returns the knockback base.
float hero_melee_hit(GoActor& hero, const GoActor& target, float& angle)
{
    if (!(target.cast_flags & ACTOR_CAST_NO_HIT_PAUSE)) actor_hit_pause(hero);
    const D3DXVECTOR3 from = actor_position(hero);
    const D3DXVECTOR3 to = actor_position(target);
    const D3DXVECTOR3 offset = to - from;
    // The far point behind the hero lies along the hero's facing. The angle from it to the target
    // therefore stays almost exactly the facing, bent only slightly by the target's sideways
    // offset.
    const D3DXVECTOR3 behind = from - heading_vector(hero.facing, k_behind_reach * D3DXVec3Length(&offset));
    angle = math_atan2f(to.z - behind.z, to.x - behind.x);
    const float toward = math_atan2f(offset.z, offset.x);
    const std::int32_t action_class = hero_action_class();
    // A plunge drives the target straight away from the hero. Any other swing turns the hero
    // toward the target, while the knockback keeps the facing-based angle.
    if (action_class == k_class_plunge)
        angle = toward;
    else
        hero.facing = toward;
    float base = hero.walk_speed * k_player_speed_knockback;
    // While running, the base is also multiplied by the hero's second speed.
    if (hero.ai.words<PlayerControl>().running) base *= hero.second_speed;
    const bool steady = action_class >= k_class_plunge && action_class <= k_class_last_swing;
    // Example: a walk_speed of 0.1 gives a base of 0.17, and the hero is pushed about 0.038 back
    // along the knockback angle.
    if (!steady) hero.push_velocity -= heading_vector(angle, base * k_player_recoil);
    return base;
}

// A guard stops a hit from inside its arc round the target's attack facing; an ordinary guard
// only light and strong attacks.
bool guards(const GoActor& target, const AttackDesc& attack, float angle)
{
    constexpr std::uint8_t k_strong = 1;
    // The target guards either through its guard_byte or by being in the guard action.
    if (!target.guard_byte && target.script.current_action != ACTOR_ACTION_GUARD) return false;
    const CastTraits& traits = cast_traits(target.cast);
    // Attacks above strength 1 pass through ordinary guards; only guard_always casts stop them.
    if (attack.strength > k_strong && !traits.guard_always) return false;
    // Example: guard_degrees of 160 gives a half-arc of 80 degrees. The hit counts as guarded when
    // the direction it came from, the angle plus π, lies within 80 degrees of the target's attack
    // facing.
    const float half_arc = traits.guard_degrees[scene_difficulty_index()] * MATH_DEGREE / 2.0f;
    return math_fabsf(math_angle_diff(target.attack_facing, angle + k_pi)) < half_arc;
}

GoEffect* effect_at(std::int32_t id, const GoActor& target, float yaw, const StatusBlock* status,
                    std::uint8_t element)
{
    // The effect is placed at the target on the player's side at unit scale, and it sinks with the
    // target when the target is submerged.
    return eft_spawn(id, actor_position(target), {0.0f, yaw, 0.0f}, {1.0f, 1.0f, 1.0f}, target.submerged,
                     COMBAT_SIDE_PLAYER, status, 0.0f, 1.0f, 0, 0, element);
}

void show_guard(const GoActor& target)
{
    constexpr RandomRange k_horizontal{0.05f, 0.125f};
    constexpr RandomRange k_vertical{0.05f, 0.075f};
    constexpr RandomRange k_all_round{0.0f, 6.2831855f};
    effect_at(k_guard_effect, target, 0.0f, nullptr, ATTACK_ELEMENT_NONE);
    goxx_spawn_streak_sparks(k_guard_spark_width, actor_position(target), k_horizontal, k_vertical,
                             k_all_round);
}

// A dazed enemy struck by a melee swing is thrown up; one already up is juggled higher and
// nearer; a dazed flyer stays dazed longer. Each takes the difficulty's extra damage.
std::int32_t launch_and_juggle(GoActor& target, bool melee, std::int32_t damage)
{
    constexpr std::uint32_t k_unlaunchable = ACTOR_CAST_NEUTRAL | ACTOR_CAST_NO_LAUNCH;
    const float factor = k_dazed_factors[scene_difficulty_index()];
    // Dazed means surprised is exactly 1, while the flyer branch below accepts any non-zero value.
    const bool dazed = target.ai.surprised == 1;
    std::optional<float> lift;
    // A launch needs a melee swing other than a plunge on a dazed, grounded, unguarded and
    // unstunned target. The cast must also be neither neutral nor marked as never launched.
    if (melee && !target.flying && !target.guard_byte && target.stun == 0 &&
        !(target.cast_flags & k_unlaunchable) && hero_action_class() != k_class_plunge && dazed) {
        lift = k_launch_lift;
        target.stun = 1;
        target.on_ground = 0;
    } else if (target.stun != 0) {
        // The lift shrinks with each juggle: stun 1 gives 0.1375 and stun 2 gives 0.125, reaching
        // 0 at stun 12.
        lift = k_juggle_lift - static_cast<float>(target.stun) * k_juggle_lift_step;
        ++target.stun;
        target.push_velocity.x *= k_juggle_push;
        target.push_velocity.z *= k_juggle_push;
    } else if (target.flying && target.ai.surprised) {
        // A dazed flyer gains 12 ticks on its command timer, up to 99.
        target.ai.command_timer = std::min(target.ai.command_timer + k_dazed_timer_step, k_dazed_timer_max);
    } else {
        // No case applies: the damage comes back unscaled and no effect is shown.
        return damage;
    }
    effect_at(k_lift_effect, target, 0.0f, nullptr, ATTACK_ELEMENT_NONE);
    if (lift) {
        target.vertical_speed = *lift;
        // The target is also raised by the lift at once, so it is off the ground this frame.
        target.world._42 += *lift;
    }
    // Every case that applies takes the difficulty factor, for example 10 damage becomes about 12
    // at index 0.
    return scaled_damage(damage, factor);
}

void count_combo()
{
    PlayState& ps = g_play_state;
    // A timer from a save may hold anything: it is held to its range before it grows.
    const std::uint32_t added = ps.combo_count == 0 ? k_combo_first_ticks : k_combo_next_ticks;
    // Example: on the first hit, any timer becomes 720. Later, 300 becomes 360, and 700 is capped
    // at 720.
    ps.combo_timer = std::min(std::min(ps.combo_timer, k_combo_first_ticks) + added, k_combo_first_ticks);
    if (ps.combo_count < k_combo_max) ++ps.combo_count;
}

// The experience of the defeat, by level, ease, battle and combo.
float defeat_exp(const GoActor& target)
{
    const StatusBlock& status = target.status;
    // combat_scaled_exp already gives at least 1, so only the battle share below can lower it
    // again, and that is floored back to 1.
    float exp = combat_scaled_exp(status.exp, status.level, g_play_state.status.level);
    if (target.cast_flags & ACTOR_CAST_BATTLE_TENTH) {
        if (play_flag(GF_BATTLE)) exp *= k_battle_exp_share;
        exp = std::max(exp, 1.0f);
    }
    // Each combo step adds 1%, so a combo of 50 gives ×1.5. The combo is counted before the
    // defeat, so the killing hit counts toward its own bonus.
    return exp * (1.0f + static_cast<float>(combo_count()) * 0.01f);
}

// The killing blow: the defeat, the owner's heal, the experience with its level-up, the bestiary
// entry and the gold.
void defeat(GoActor& target, const GoActor& owner)
{
    PlayState& ps = g_play_state;
    target.event_bits |= ACTOR_EVENT_DEFEATED;
    target.status.hp = 0.0f;
    const float heal = ps.equip_bonus.hp_per_defeat;
    // The heal goes only to an owner that is still alive and not already in its defeat action.
    if (heal != 0.0f && owner.status.hp >= 1.0f && owner.script.current_action != ACTOR_ACTION_DEFEAT) {
        player_add_hp(heal);
        player_sync_hud_gauges();
        ps.recompute_bits |= PLAY_RECOMPUTE_BASE;
    }
    const std::int32_t cast = target.cast;
    const CastTraits& traits = cast_traits(cast);
    std::int32_t gold = traits.pays_gold ? target.status.gold : 0;
    float exp = traits.gives_exp ? defeat_exp(target) : 0.0f;
    // Casts that need the ring give neither gold nor experience unless the ring is worn.
    if (traits.needs_ring && !(ps.equip_bonus.accessory_bits & PLAYER_EQUIP_REWARDS_RING)) {
        gold = 0;
        exp = 0.0f;
    }
    // The level-up recompute is requested even when the experience is 0.
    ps.status.exp += exp;
    ps.recompute_bits |= PLAY_RECOMPUTE_LEVEL_UP;
    play_update_status();
    // The bestiary entry is set only for casts inside the topic table.
    if (cast >= 0 && cast < PLAY_TOPIC_COUNT) ps.topics[cast].known = 1;
    achv_update_collections();
    if (gold != 0) player_add_gold(combat_scaled_gold(gold));
}

D3DCOLOR spark_colour(std::int32_t cast)
{
    const EnemyInfo* row = actor_enemy_row(cast);
    // A missing row or a zero blood colour falls back to the default spark colour, and a colour
    // with no alpha bits is made fully opaque.
    if (!row || row->blood_colour == 0) return k_spark_colour;
    const D3DCOLOR colour = row->blood_colour;
    return (colour & k_opaque) ? colour : colour | k_opaque;
}

// A damaging hit: its bits, the magic's effect carrying the owner's values, the boost of a swing
// and the target's flinch or fall.
void show_damage(GoActor& target, GoBase& attacker, const GoActor& owner, bool melee, bool killed)
{
    std::uint32_t bits = ACTOR_EVENT_HIT_BURST;
    const std::int32_t action_class = hero_action_class();
    // The plunge class can only come back when g_player is set, since hero_action_class returns
    // plain otherwise.
    if (action_class == k_class_plunge) {
        bits |= ACTOR_EVENT_SURPRISE_A;
        if (g_player->ai.words<PlayerControl>().double_jump != 0) bits |= ACTOR_EVENT_SURPRISE_B;
    }
    if (const CombatMagic* magic = combat_magic_of(attacker.attack.element)) {
        bits |= magic->event_bits;
        // The magic effect is turned by the target's attack facing and carries the owner's status
        // for its own values.
        effect_at(magic->effect, target, -k_pi / 2.0f - target.attack_facing, &owner.status, magic->emitter);
    }
    target.event_bits |= bits;
    combat_mark_hit_landed(attacker);
    if (melee) combat_boost_for_swing();
    // A target already in its defeat action gets the bits and the boost but no new reaction
    // request.
    if (target.script.current_action == ACTOR_ACTION_DEFEAT) return;
    if (killed)
        target.script.RequestAction(ACTOR_ACTION_DEFEAT, false);
    else if (!target.script.switches[ANI_SWITCH_NO_REACTION])
        target.script.RequestAction(ACTOR_ACTION_HURT, false);
}

} // namespace

void combat_boost_for_swing()
{
    const std::int32_t action_class = hero_action_class();
    // Every class other than plain and magic adds 300 to the boost gauge per landed hit.
    if (action_class != k_class_plain && action_class != k_class_magic)
        player_boost_gauge_add(k_boost_per_melee_hit);
}

const CombatMagic* combat_magic_of(std::uint8_t element)
{
    static constexpr CombatMagic k_elements[] = {
        {ACTOR_EVENT_MAGIC_FIRST, 24, GF_MAGIC_LEVEL_1, 0},
        {ACTOR_EVENT_MAGIC_FIRST << 1, 31, GF_MAGIC_LEVEL_0, 1},
        {ACTOR_EVENT_MAGIC_FIRST << 2, 13, GF_MAGIC_LEVEL_2, 2},
    };
    // The charged magic of each element adds its own bit.
    static constexpr CombatMagic k_charged[] = {
        {k_elements[0].event_bits | ACTOR_EVENT_CHARGED_MAGIC, 24, GF_MAGIC_LEVEL_1, 0},
        {k_elements[1].event_bits | ACTOR_EVENT_CHARGED_MAGIC, 31, GF_MAGIC_LEVEL_0, 1},
        {k_elements[2].event_bits | ACTOR_EVENT_CHARGED_MAGIC, 13, GF_MAGIC_LEVEL_2, 2},
    };
    constexpr int k_charged_first = 4;
    // Elements 0-2 are plain magic and 4-6 are charged. Element 3, 0xFF and anything from 7 up
    // have no magic.
    const int charged = element - k_charged_first;
    if (element < std::size(k_elements)) return &k_elements[element];
    if (charged >= 0 && charged < static_cast<int>(std::size(k_charged))) return &k_charged[charged];
    return nullptr;
}

std::int32_t combat_magic_damage(const CombatMagic& magic, std::int32_t damage)
{
    const float level = static_cast<float>(play_flag(magic.level_flag));
    // Each level adds 10%, then the result is floored: level 2 turns 10 damage into 12.
    return math_float_to_int(std::floor(static_cast<float>(damage) * (1.0f + level * 0.1f)));
}

void combat_hit_spark(const GoBase& target, float angle, D3DCOLOR colour)
{
    // The spark sits on the hit shape's rim, on the side the hit came from: the table cos and sin
    // of the angle's heading index are subtracted from the target's centre.
    const int step = math_heading_index(angle);
    const float radius = target.hit_shape.radius;
    const D3DXVECTOR3 point(target.world._41 - math_table_cos(step) * radius, target.world._42,
                            target.world._43 - math_table_sin(step) * radius);
    const bool in_water =
        target.GetClassCode() == GO_CLASS_ACTOR && static_cast<const GoActor&>(target).submerged;
    goxx_spawn_dust_ring(k_spark_puffs, colour, false, point, k_spark_size, k_spark_radius, k_spark_speed,
                         0.0f, in_water);
}

void combat_popup_number(const D3DXVECTOR3& point, std::int32_t number, D3DCOLOR colour)
{
    char text[16];
    // A negative number is shown as 0.
    std::snprintf(text, sizeof text, "%d", std::max(number, 0));
    popup_show_at(text, colour, k_number_size, point + D3DXVECTOR3(0.0f, k_number_lift, 0.0f));
}

void combat_popup_text(const GoBase& object, const char* text)
{
    const D3DXVECTOR3 point(object.world._41, object.world._42 + k_text_lift, object.world._43);
    popup_show_at(text, k_text_colour, k_text_size, point);
}

bool combat_hit_enemy(GoActor& target, GoBase& attacker, const HitResult& result)
{
    // A target with the no-hit switch takes nothing, and the caller gets false.
    if (target.script.switches[ANI_SWITCH_NO_HIT]) return false;
    const AttackDesc& attack = attacker.attack;
    // The damage, with its random draw, is worked out before the owner check. A hit with no owner
    // therefore uses a draw but changes nothing.
    std::int32_t damage =
        combat_damage_to_enemy(attacker, target, attack.element, attack.attack_bonus, attack.damage_minimum);
    bool melee = false;
    GoActor* owner = combat_attack_owner(attacker, melee);
    if (!owner) return false;

    // A script attack's ribbons knock their target toward their waypoint.
    const std::optional<float> ribbon_heading = goxx_ribbon_heading(attacker);
    float angle = result.angle;
    float base = k_knockback_base;
    if (owner->cast == ACTOR_CAST_HERO) {
        if (melee) base = hero_melee_hit(*owner, target, angle);
        if (ribbon_heading) angle = *ribbon_heading;
        // Hits landed count every hero hit, guarded ones included.
        math_count_up(play_flag(GF_HITS_LANDED));
    }
    const D3DXVECTOR3 knockback = heading_vector(angle, base);

    D3DXVECTOR3 recoil(0.0f, 0.0f, 0.0f);
    // A guard zeroes the damage. Only strength-0 attacks build the recoil, twice the knockback in
    // the opposite direction, and it is applied to the owner only for melee.
    if (guards(target, attack, angle)) {
        damage = 0;
        if (attack.strength == 0) recoil = knockback * k_guard_recoil;
        actor_set_color_blend_a(target, {255.0f, 255.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, k_guard_flash_rate, 1);
        show_guard(target);
        if (attacker.GetClassCode() == GO_CLASS_ACTOR)
            static_cast<GoActor&>(attacker).event_bits |= ACTOR_EVENT_GUARDED;
    }
    // The knockback reaches the target even through a guard, scaled by the attack factor.
    target.push_velocity += knockback * attack.attack_factor;
    // Launch and juggle run after the guard, so a guarded hit can still be launched, though its 0
    // damage stays 0.
    damage = launch_and_juggle(target, melee, damage);
    if (melee) owner->push_velocity += recoil;
    // Sealed casts take no damage until the sealed-foes flag is set.
    if (cast_traits(target.cast).sealed && play_flag(GF_SEALED_FOES_OPEN) == 0) damage = 0;
    const CombatMagic* magic = combat_magic_of(attack.element);
    // Magic levels scale the damage after the difficulty factor, and only when some damage is
    // left.
    if (damage > 0 && magic) damage = combat_magic_damage(*magic, damage);

    target.status.hp -= static_cast<float>(damage);
    // Only damaging hits by the hero add to the combo, and this happens before the defeat so that
    // defeat_exp sees it.
    if (damage > 0 && owner->cast == ACTOR_CAST_HERO) count_combo();
    // Anything below 1 hit point counts as killed, so a target left at 0.5 is defeated.
    const bool killed = target.status.hp < 1.0f;
    if (killed) defeat(target, *owner);

    target.event_bits |= ACTOR_EVENT_WAS_HIT;
    const D3DXVECTOR3 at = actor_position(target);
    if (damage <= 0) {
        // Undamaged guard_always casts play the guarded sound; every other undamaged target plays
        // the no-damage sound.
        sound_play_at(cast_traits(target.cast).guard_always ? k_sound_guarded : k_sound_no_damage, at.x, at.y,
                      at.z);
    } else {
        show_damage(target, attacker, *owner, melee, killed);
        combat_hit_spark(target, angle, spark_colour(target.cast));
        if (ribbon_heading) sound_play_at(k_sound_ribbon, at.x, at.y, at.z);
    }
    // The popup appears on every hit, showing 0 for guarded or sealed ones.
    combat_popup_number(at, damage, k_number_colour);
    combat_finish_hit(attacker);
    return true;
}
