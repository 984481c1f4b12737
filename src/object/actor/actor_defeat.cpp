// An actor's defeat: the burst, the drops and rewards, the kill statistics, the fade and the
// removal; the companions' fall to the game over and the mid-boss casts' end of their battle.
#include "object/actor/actor_local.h"

#include "core/maths.h"
#include "game/g_achievements.h"
#include "game/g_game_flags.h"
#include "game/g_gameover.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Used only to turn the burst's facing a quarter turn from the target vector in
// actor_defeat_drops.
constexpr float k_pi = std::numbers::pi_v<float>;

// actor_defeat_row maps casts to g_enemyinfo rows. If early = cast - ACTOR_CAST_ENEMY_FIRST is
// below 84, early is the row; otherwise the row is cast - 96, so rows jump back from the cast's
// own offset.
constexpr std::int32_t k_late_rows_offset = 96;
constexpr std::int32_t k_early_rows = 84;
// Past k_last_fade_counter, so the fade call after the one that sets it removes the actor.
constexpr std::int32_t k_removal_counter = 256;
constexpr std::int32_t k_last_fade_counter = 255;
// Plain fade from defeat_counter 1: the first fade gives 255 - 6*2 = 243. Counter 43 gives -3,
// which is clamped to 0 and sets the counter to 256, so the next tick kills.
constexpr std::int32_t k_fade_per_tick = 6;
constexpr float k_root_fade_divisor = 1.25f;
// If both bits are set, the root fade wins, because fade checks it first. With the root fade,
// counter 256 still gives 255 - 14 = 241, so the actor is removed almost fully shown.
constexpr std::uint32_t k_cast_slow_fade = 0x8000000;
constexpr std::uint32_t k_cast_root_fade = 0x40000000;
constexpr std::int32_t k_companion_down_ticks = 100;
constexpr std::int32_t k_post_defeat_ticks = 1200;
constexpr std::int32_t k_defeat_sound = 72;

constexpr std::int32_t k_hit_effect = 151;
constexpr std::int32_t k_defeat_effect = 154;
constexpr float k_flash = 1.65f;
constexpr float k_burst_speed = 0.05f;
constexpr float k_burst_damping = 0.02f;
constexpr std::int32_t k_blood_marks = 3;
constexpr std::int32_t k_blood_spread = 24;
constexpr float k_blood_size_min = 1.3f;
constexpr float k_blood_size_max = 1.8f;
constexpr float k_blood_radius = 0.65f;
constexpr D3DCOLOR k_plain_blood = 0x40101010;
constexpr D3DCOLOR k_pale_blood = 0x50F0F0F0;
constexpr std::uint32_t k_opaque = 0xFF000000;

constexpr float k_drop_bonus_luck = 2.5f;
constexpr std::uint32_t k_extra_no_drops = 0x1;
constexpr std::int32_t k_combo_share_cap = 99;

struct RareExtra {
    std::uint32_t divisor;
    std::int32_t odd_item;
    std::int32_t even_item;
};
// Each entry is rolled separately on every rewarded defeat, so up to three pickups can be thrown.
constexpr RareExtra k_rare_extras[] = {{1200, 34, 35}, {2000, 36, 37}, {1600, 38, 39}};

std::uint32_t draw_percent_roll(std::uint32_t divisor)
{
    // Keeps the top 15 bits of the random word (0..32767) and takes them modulo divisor, so the
    // result is 0..divisor-1.
    return (math_rand_u32() >> 17) % divisor;
}

bool has_rewards_ring()
{
    return (g_play_state.equip_bonus.accessory_bits & PLAYER_EQUIP_REWARDS_RING) != 0;
}

bool no_blood_decals(const GoActor& actor)
{
    return g_bloody_effect_level < 2 && cast_traits(actor.cast).blood == CAST_BLOOD_NO_DECALS_BELOW_2;
}

void bleed(const GoActor& actor, D3DCOLOR colour)
{
    goxx_spawn_blood_pools(k_blood_marks, colour, k_blood_spread, k_blood_size_min, k_blood_size_max,
                           actor_position(actor), k_blood_radius, false, false);
}

// A living actor marks the ground in its row's colour; without one only once it is down.
void bleed_alive(const GoActor& actor, const EnemyInfo* row)
{
    // The first check returns early for casts that only bleed when g_bloody_effect_level is 2 or
    // more. A level of 0 or a submerged actor never marks the ground.
    if (no_blood_decals(actor) || g_bloody_effect_level == 0 || actor.submerged) return;
    if (row && row->blood_colour != 0)
        bleed(actor, row->blood_colour);
    else if (actor.status.hp < 1.0f)
        bleed(actor, cast_traits(actor.cast).blood == CAST_BLOOD_PALE ? k_pale_blood : k_plain_blood);
}

GoEffect* burst_effect(std::int32_t id, const GoActor& actor, const D3DXVECTOR3& point,
                       const D3DXVECTOR3& rotation, float scale)
{
    return eft_spawn(id, point, rotation, D3DXVECTOR3(scale, scale, scale), actor.submerged,
                     COMBAT_SIDE_PLAYER, nullptr, 0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
}

bool pays_drops(const GoActor& actor)
{
    // The checks run in order: the cast's drops trait, the global no-drops flag, the rewards ring
    // for casts that need it, then the actor's own no-drops bit.
    const CastTraits& traits = cast_traits(actor.cast);
    if (!traits.drops) return false;
    if (play_flag(GF_NO_DROPS)) return false;
    if (traits.needs_ring && !has_rewards_ring()) return false;
    return !(actor.extra_flags & k_extra_no_drops);
}

float bounded_combo()
{
    return static_cast<float>(std::clamp(g_play_state.combo_count, 0, k_combo_share_cap));
}

void drop_list(const GoActor& actor, const GoActor& target, const EnemyInfo& row)
{
    // The bonus applies only while GF_DROP_BONUS is exactly 1.
    const float bonus = play_flag(GF_DROP_BONUS) == 1 ? k_drop_bonus_luck : 0.0f;
    const float luck = (target.status.luck + bonus) * 0.1f + 1.0f;
    const float stun = std::min(0.25f, static_cast<float>(std::max(actor.stun, 0)) * 0.025f);
    const float combo = std::min(0.25f, bounded_combo() * 0.01f);
    const D3DXVECTOR3 at = actor_position(actor);
    for (std::size_t i = 0; i < ENEMY_DROP_COUNT; ++i) {
        if (row.drop_items[i] == -1) continue;
        // Example: luck 5 gives 1.5. A stun of 4 adds 0.1, and a combo of 30 adds 0.3, capped to
        // 0.25. A slot chance of 10 then becomes 1.5 * 10 * 1.35 = 20.25, which passes for rolls
        // 0..20. Slots holding -1 are skipped.
        const float chance = luck * row.drop_chances[i] * (1.0f + stun + combo);
        if (static_cast<float>(draw_percent_roll(100)) < chance)
            goxx_drop_items_long(at, 1, std::span(&row.drop_items[i], 1), false, false, false);
    }
}

void rare_extras(const GoActor& actor)
{
    // No rare extras while GF_BATTLE is set.
    if (play_flag(GF_BATTLE) != 0) return;
    const std::int32_t share =
        std::min(k_combo_share_cap, std::max(actor.stun, 0) + static_cast<std::int32_t>(bounded_combo()));
    // Example: stun 5 plus combo 15 gives share 20 and k 400. Against divisor 1200 that passes one
    // roll in three, or one in a hundred by the lucky roll. A further one-in-three roll must also
    // pass.
    const std::uint32_t k = static_cast<std::uint32_t>(share * share);
    for (const RareExtra& extra : k_rare_extras) {
        const bool lucky = draw_percent_roll(100) == 0;
        if (!(k > draw_percent_roll(extra.divisor) || lucky) || draw_percent_roll(3) != 0) continue;
        // An odd roll picks odd_item and an even roll picks even_item.
        const std::int32_t item = (math_rand_u32() >> 17) % 2 ? extra.odd_item : extra.even_item;
        goxx_throw_pickup(item, actor_position(actor));
    }
}

void pay_extra_rewards(const GoActor& actor)
{
    player_add_gold(actor.ai.extra_gold);
    player_add_dusca(actor.ai.extra_dusca);
}

void defeat_burst(GoActor& actor, const GoActor& target, const EnemyInfo* row, const D3DXVECTOR3& point,
                  const D3DXVECTOR3& rotation, float scale)
{
    // The defeat effect is spawned before the hit effect. Both share the point, the rotation and
    // the scale.
    burst_effect(k_defeat_effect, actor, point, rotation, scale);
    burst_effect(k_hit_effect, actor, point, rotation, scale);
    const D3DXVECTOR3 toward = actor.ai.target_vector;
    goxx_spawn_burst_particles(point, math_atan2f(toward.z, toward.x), scale, k_burst_speed, k_burst_damping);
    if (pays_drops(actor)) {
        if (row) drop_list(actor, target, *row);
        rare_extras(actor);
    }
    // The row's blood colour has its alpha byte forced to full for the defeat marks.
    if (row && row->blood_colour != 0 && !no_blood_decals(actor) && g_bloody_effect_level != 0)
        bleed(actor, row->blood_colour | k_opaque);
    // Gold and dusca follow the same pays_drops test as the item drops, after the drops have been
    // thrown.
    if (pays_drops(actor)) pay_extra_rewards(actor);
}

// ---- The defeat's ticks --------------------------------------------------------------------------

void count_kill(const GoActor& actor)
{
    const CastTraits& traits = cast_traits(actor.cast);
    // A cast that needs the ring, defeated without it, counts only toward futility. Maids are
    // counted on top of whichever of the three applies.
    if (traits.needs_ring && !has_rewards_ring())
        achv_count_futility();
    else if (traits.kill_count == CAST_COUNT_EXTERMINATOR)
        achv_count_exterminator();
    else
        achv_count_showoff();
    if (traits.kill_count == CAST_COUNT_SHOWOFF_AND_MAIDS) achv_count_maids();
}

void first_tick(GoActor& actor)
{
    // This must come before actor_defeat_drops, because it sets defeat_counter to 1 and makes that
    // call spawn the full defeat burst instead of the living-hit burst.
    actor_begin_defeat(actor);
    // Clearing HIT_ACTIVE and the attack ticks keeps the defeated actor from being hit or landing
    // hits.
    actor.hit_shape.class_bits &= ~HIT_ACTIVE;
    actor.attack.active_ticks = 0;
    actor_defeat_drops(actor, 1.5f, 2.0f);
    actor_play_sound(actor, k_defeat_sound);
    actor.ai.post_defeat_timer = k_post_defeat_ticks;
    if (actor.ai.surprise_mark) {
        // Effects on the actor's world matrix are stopped only while a surprise mark is set.
        eft_stop_by_matrix(&actor.world);
        actor.ai.surprise_mark = 0;
    }
    count_kill(actor);
}

// The fade of a later tick; false when the actor was removed.
bool fade(GoActor& actor)
{
    if (actor.defeat_counter > k_last_fade_counter) {
        actor_kill(actor);
        return false;
    }
    // defeat_counter is already at least 1, so the first fade works from 2.
    const std::int32_t counter = ++actor.defeat_counter;
    std::int32_t alpha = k_last_fade_counter - k_fade_per_tick * counter;
    if (actor.cast_flags & k_cast_root_fade)
        alpha = k_last_fade_counter -
                static_cast<std::int32_t>(std::sqrt(static_cast<float>(counter) / k_root_fade_divisor));
    else if (actor.cast_flags & k_cast_slow_fade)
        alpha = k_last_fade_counter - counter;
    if (alpha < 0) {
        alpha = 0;
        actor.defeat_counter = k_removal_counter;
    }
    actor.alpha = static_cast<float>(alpha) / 255.0f;
    return true;
}

// A companion never fades: once down long enough the game is over and it stands up again.
void companion_down(GoActor& actor)
{
    // Overrides the fade's alpha on every tick. Resetting the counter at 100 also keeps it far
    // below removal.
    actor.alpha = 1.0f;
    if (actor.defeat_counter < k_companion_down_ticks) return;
    actor.defeat_counter = 0;
    actor.status.hp = 1.0f;
    gameover_open();
    if (GoActor* hero = g_player) {
        // Clearing the hero's turn target and the run-to-target bit stops any pending run toward a
        // point.
        hero->turn_target_a_point[0] = hero->turn_target_a_point[1] = 0.0f;
        hero->turn_target_a_radius_sq = 0.0f;
        hero->turn_target_speed_factor = 0.0f;
        hero->cast_flags &= ~ACTOR_CAST_RUNS_TO_TARGET;
    }
}

void group_gauge(GoActor& actor)
{
    float hp = 0.0f, max_hp = 0.0f;
    // The sum covers every live actor with the group-gauge style, this one included while its dead
    // flag is clear, so the enemy gauge shows the group's combined HP.
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        const auto& other = *static_cast<const GoActor*>(g_pool_actor.active[i]);
        if ((other.flags & GO_FLAG_DEAD) || cast_traits(other.cast).defeat_style != CAST_DEFEAT_GROUP_GAUGE)
            continue;
        hp += other.status.hp;
        max_hp += other.status.max_hp;
    }
    hud_gauge_set(actor.object_id, HUD_GAUGE_ENEMY, hp, max_hp);
    hud_gauge_color(HUD_GAUGE_ENEMY);
    actor.script.SetAction(ACTOR_ACTION_DEFEAT);
}

void show_and_release_gauge(const GoActor& actor)
{
    hud_gauge_set(actor.object_id, HUD_GAUGE_ENEMY, actor.status.hp, actor.status.max_hp);
    // Zeroing the owner detaches the enemy gauge after it shows the final values.
    g_hud_gauges[HUD_GAUGE_ENEMY].owner = 0;
}

void end_battle()
{
    play_flag(GF_BATTLE) = play_flag(GF_SEALED_FOES_OPEN) = 0;
}

// A mid-boss that stays: it stands facing where it looked, at 1 HP, its battle over.
void mid_boss_stays(GoActor& actor, std::int32_t action)
{
    end_battle();
    actor.ai.walk_mode = 0;
    actor.ai.move_params.turn_rate = 0.0f;
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    actor.face_mode = ACTOR_FACE_ANGLE;
    // Facing is frozen three ways, so the actor keeps the angle it had at defeat.
    actor.fixed_face_angle = actor.attack_facing = actor.facing;
    actor.status.hp = 1.0f;
    show_and_release_gauge(actor);
    actor.script.SetAction(action);
    player_powerups_clear();
}

void special_first_tick(GoActor& actor)
{
    switch (cast_traits(actor.cast).defeat_style) {
    case CAST_DEFEAT_PLAIN:
        break;
    case CAST_DEFEAT_GROUP_GAUGE:
        group_gauge(actor);
        break;
    case CAST_DEFEAT_STAYS:
        mid_boss_stays(actor, ACTOR_ACTION_DEFEAT);
        break;
    case CAST_DEFEAT_STAYS_LIT:
        // Full alpha is set before the fade's later ticks, which hold it steady through the
        // counter reset in actor_defeat_update.
        actor.alpha = 1.0f;
        mid_boss_stays(actor, ACTOR_ACTION_HEAVY_HURT);
        break;
    case CAST_DEFEAT_ENDS_BATTLE:
        end_battle();
        show_and_release_gauge(actor);
        actor.script.SetAction(ACTOR_ACTION_DEFEAT);
        player_powerups_clear();
        break;
    case CAST_DEFEAT_LINKED:
        // The defeat action and the power-up clear happen only with a linked object. The gauge is
        // released either way.
        if (actor.ai.linked_object.get()) {
            actor.script.SetAction(ACTOR_ACTION_DEFEAT);
            player_powerups_clear();
        }
        show_and_release_gauge(actor);
        break;
    case CAST_DEFEAT_GAUGE_ONLY:
        show_and_release_gauge(actor);
        break;
    }
}

bool stays(std::int32_t cast)
{
    const CastDefeatStyle style = cast_traits(cast).defeat_style;
    return style == CAST_DEFEAT_STAYS || style == CAST_DEFEAT_STAYS_LIT;
}

} // namespace

const EnemyInfo* actor_defeat_row(std::int32_t cast)
{
    // Casts below the enemy range, or rows past the table's end, have no row, and callers then
    // skip row-based drops and blood.
    if (cast < ACTOR_CAST_ENEMY_FIRST) return nullptr;
    const std::int32_t early = cast - ACTOR_CAST_ENEMY_FIRST;
    const std::int32_t row = early < k_early_rows ? early : cast - k_late_rows_offset;
    return row >= 0 && static_cast<std::size_t>(row) < g_enemyinfo.size()
               ? &g_enemyinfo[static_cast<std::size_t>(row)]
               : nullptr;
}

void actor_defeat_drops(GoActor& actor, float scale_min, float scale_max)
{
    const GoActor* target = actor.ai.target_actor.get();
    // If the actor has no target and no player exists, defeat_burst uses the actor itself, so its
    // own luck drives the drops.
    if (!target) target = g_player;
    actor.flash = k_flash;
    // Steps back along the view direction so the burst lies in front of the sprite.
    const D3DXVECTOR3 point = actor_position(actor) - goxx_view_forward();
    const D3DXVECTOR3 toward = actor.ai.target_vector;
    const D3DXVECTOR3 rotation(0.0f, -k_pi / 2.0f - math_atan2f(toward.z, toward.x), 0.0f);
    const float scale = math_rand_range(scale_min, scale_max);
    const EnemyInfo* row = actor_defeat_row(actor.cast);
    // A defeat counter of 0 means the actor is still alive. Only the hit burst and bleed_alive
    // run, with no drops or rewards.
    if (actor.defeat_counter == 0) {
        burst_effect(k_hit_effect, actor, point, rotation, scale);
        bleed_alive(actor, row);
        return;
    }
    defeat_burst(actor, target ? *target : actor, row, point, rotation, scale);
}

void actor_begin_defeat(GoActor& actor)
{
    actor.defeat_counter = 1;
    actor.control_input = ActorControlInput{};
    // Only horizontal motion is zeroed. The vertical velocity is kept.
    actor.move_speed_x = actor.move_speed_z = 0.0f;
    D3DXVECTOR3 velocity = go_velocity(actor);
    velocity.x = velocity.z = 0.0f;
    go_set_velocity(actor, velocity);
}

void actor_defeat_update(GoActor& actor)
{
    const bool first = actor.defeat_counter == 0;
    if (first) {
        first_tick(actor);
    } else {
        // Stop once the actor is removed, so no later step touches it.
        if (!fade(actor)) return;
        // Resetting to 2 makes each fade repeat the same step, so a staying mid-boss keeps a
        // steady alpha and is never removed.
        if (stays(actor.cast)) actor.defeat_counter = 2;
    }
    if (cast_traits(actor.cast).companion) companion_down(actor);
    // Runs after companion_down, on the first tick only.
    if (first) special_first_tick(actor);
}
