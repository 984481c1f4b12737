// The mid-boss machine and the arena mid-boss, kind 63. A mid-boss guards every blow and hurts by
// touch inside its aura while it attacks; after every third attack it either stands open to the
// hero's blows for a while or fades out, reappears elsewhere and strikes; then it fades out and
// comes back in at its home. Kind 63 is a person until the story opens its fight; its split is a
// jump to one of six points round where it stands, and it fights inside the court's walls.
#include "object/enemy/enemy_local.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scene.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// start assigns this set whole, right after enemy_ai_start, so any cast flag the reset left is
// dropped; the fight flags are not in it and only fight ORs them in.
constexpr std::uint32_t k_start_flags =
    ACTOR_CAST_ALWAYS_ACTIVE | ACTOR_CAST_IGNORES_LEDGES | ACTOR_CAST_UNTARGETABLE;
// Set while it fights, and flipped off as a cycle ends: no push moves it.
constexpr std::uint32_t k_fight_flags = ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_NEUTRAL;
constexpr std::uint32_t k_hit_targets = 0x2f;
constexpr std::int32_t k_idle_stands_turning = 2;

constexpr float k_attack_within = 50.0f;
// Passed to enemy_per_mille on each tick that every other attack condition in fight holds.
constexpr std::int32_t k_attack_chance = 100;
constexpr std::int32_t k_cycle_attacks = 3;
// Above row.fixed_order_above, start_attack takes these in order by attack_count (ATTACK2, then
// 300, then 301); at or below it, it draws one with enemy_value() % 3.
constexpr std::int32_t k_attacks[k_cycle_attacks] = {ACTOR_ACTION_ATTACK2, 300, 301};
// Normal attack timing: timer = factor × whole + 50, cooldown = timer + 12 × whole + 20. For kind
// 63 (factor 100) at full HP: timer 150, cooldown 182; below full: timer 50, cooldown 70.
constexpr std::int32_t k_timer_base = 50, k_cooldown_extra = 20, k_cooldown_per_whole = 12;
// The third attack of a cycle overrides both: command_timer 40, cooldown 12 × (whole + 5), that is
// 72 at full HP and 60 below.
constexpr std::int32_t k_last_timer = 40, k_last_cooldown_base = 5; // the cooldown 12 (F + 5)
constexpr std::int32_t k_pause_ticks = 180;
// The strike step requests its attack on the tenth tick it has counted.
constexpr std::int32_t k_strike_at = 10;
constexpr std::int32_t k_strike_coin_action = 302;

// The touch while it stands fully seen: strength 2, hold 1, bonus 10, factor 3, radius 1, orbit 0.1.
void touch(GoActor& actor)
{
    // Called from fight only while alpha is exactly 1.0, so no touch damage comes during any fade.
    actor_start_attack(actor, 2, 1.0f, 10.0f, 3.0f, 1.0f, 0.0f, 0.1f, 0.0f);
}

constexpr std::int32_t k_aura_effect = 104, k_aura_sound = 232;
constexpr float k_aura_scale = 1.25f;
constexpr std::int32_t k_burst_effect = 300, k_burst_sound = 231;

// The fades: step 2 from 255 down by 3 a tick, step 3 up by 3, steps 4 and 5 by 6.
constexpr std::int32_t k_slow_fade = 3, k_quick_fade = 6, k_opaque = 255;

float hp_fraction(const GoActor& actor)
{
    // A max_hp of zero or less gives 0, which counts as the lowest health in every threshold test
    // below.
    return actor.status.max_hp > 0.0f ? actor.status.hp / actor.status.max_hp : 0.0f;
}

// 1 only at full HP.
std::int32_t whole_hp(float fraction)
{
    return fraction >= 1.0f ? 1 : 0;
}

D3DXVECTOR3 aura_rotation(const GoActor& actor)
{
    return {0.0f, -k_pi / 2.0f - actor.attack_facing, 0.0f};
}

void play_sound(const GoActor& actor, std::int32_t id)
{
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(id, at.x, at.y, at.z);
}

void stop_aura(MidbossWords& words)
{
    // The effect is asked to stop only if the handle still resolves; clearing the handle makes a
    // second call do nothing.
    if (GoEffect* aura = words.aura.get()) aura->stop_request = 1;
    words.aura = {};
}

void toggle_hittable(GoActor& actor)
{
    // XOR, so each call relies on HIT_ACTIVE being set beforehand: fight and fade_in_split set it
    // before any step that toggles it off.
    actor.hit_shape.class_bits ^= HIT_ACTIVE;
}

bool damaged_this_tick(const GoActor& actor)
{
    // The burst bit marks a blow that landed this tick; open_pause and strike count one hit per
    // tick it is set.
    return (actor.event_bits & ACTOR_EVENT_HIT_BURST) != 0;
}

void hold_still(GoActor& actor, std::int32_t command, std::int32_t mode)
{
    actor.ai.target_mode = mode;
    enemy_set_move(actor, command, 1);
}

void start(GoActor& actor, const MidbossRow& row)
{
    play_apply_level_stats(row.stats_type, actor, 0);
    // Assigned whole, so HIT_ACTIVE starts set; fight reasserts it each tick.
    actor.hit_shape.class_bits = HIT_ENEMY | HIT_ACTIVE;
    actor.hit_shape.target_mask = k_hit_targets;
    if (row.footsteps_off) actor.footstep_sounds = 0;
    enemy_ai_start(actor);
    // After the reset, which lets every actor wander.
    actor.cast_flags = k_start_flags;
    // Kind 63 has no home in its row, so its home_point stays as enemy_ai_start leaves it.
    if (row.home) actor.home_point = *row.home;
    actor.ai.idle_mode = k_idle_stands_turning;
    actor_midboss_effect104(actor);
    // The steps run only in the alert state, so it goes straight to fighting and skips idling.
    actor_ai_set_alert(actor);
}

// ---- Step 0: the fight ------------------------------------------------------------------------------

void end_cycle(GoActor& actor, const MidbossRow& row, MidbossWords& words)
{
    // Zeroing the count here is what lets fight start a new cycle after the fade back in.
    words.attack_count = 0;
    actor.cast_flags ^= k_fight_flags;
    actor.attack.active_ticks = 0;
    stop_aura(words);
    const float f = hp_fraction(actor);
    // Kind 63 (0.5): above half HP it stands open for 180 ticks; at half or below it fades out and
    // splits.
    if (f > row.pause_above) {
        words.pause_countdown = k_pause_ticks;
        words.step = MIDBOSS_OPEN_PAUSE;
        return;
    }
    toggle_hittable(actor);
    words.step = MIDBOSS_FADE_OUT_TO_SPLIT;
    // Runs at most once per fight because final_phase latches; rows with a null final_cast never
    // enter the final phase.
    if (row.final_cast != nullptr && f <= row.final_at && !words.final_phase) {
        words.final_phase = 1;
        row.final_cast(actor);
    }
}

void start_attack(GoActor& actor, const MidbossRow& row, MidbossWords& words)
{
    const float f = hp_fraction(actor);
    const std::uint32_t choice = f > row.fixed_order_above
                                     ? words.attack_count
                                     : static_cast<std::uint32_t>(enemy_value() % k_cycle_attacks);
    actor.script.RequestAction(k_attacks[choice % k_cycle_attacks], false);
    const std::int32_t whole = whole_hp(f);
    // In the final phase both factor and base come from the row; otherwise only the factor does,
    // on top of 50.
    const std::int32_t timer = words.final_phase ? row.final_timer_factor * whole + row.final_timer_base
                                                 : row.timer_factor * whole + k_timer_base;
    enemy_set_move(actor, ACTOR_CMD_STOP, timer);
    actor.ai.cooldown = timer + k_cooldown_per_whole * whole + k_cooldown_extra;
    // The effect is aimed at the hero's position and is started only at difficulty index 2.
    if (words.final_phase && scene_difficulty_index() == 2 && g_player != nullptr)
        enemy_start_effect(actor, row.final_effect, {.point = actor_position(*g_player)});
    // The count is raised after this attack's timing is set, so the third attack replaces the
    // timer and cooldown set just above.
    if (++words.attack_count >= k_cycle_attacks) {
        actor.ai.command_timer = k_last_timer;
        actor.ai.cooldown = k_cooldown_per_whole * (whole + k_last_cooldown_base);
    }
}

void fight(GoActor& actor, const MidbossRow& row, MidbossWords& words)
{
    // Reasserted every tick of the fight step, because end_cycle and the fades turn off
    // hittability and the fight flags and the pause clears guard_byte.
    if (words.pause_countdown == 0) {
        actor.hit_shape.class_bits |= HIT_ACTIVE;
        actor.cast_flags |= k_fight_flags;
        actor.guard_byte = 1;
        if (actor.alpha == 1.0f) touch(actor);
    }
    // No move command means the last stop timer has run out: the actor keeps standing a tick at a
    // time until three attacks are done, then the cycle ends.
    if (actor.ai.move_command == ACTOR_CMD_NONE) {
        if (words.attack_count < k_cycle_attacks)
            enemy_set_move(actor, ACTOR_CMD_STOP, 1);
        else
            end_cycle(actor, row, words);
    }
    // The step test matters because end_cycle may have just left the fight step in this same tick.
    if (words.step == MIDBOSS_FIGHT && enemy_distance(actor) < k_attack_within &&
        !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && enemy_ready(actor) &&
        enemy_per_mille(k_attack_chance) && enemy_facing_within(actor, ENEMY_FACING_45))
        start_attack(actor, row, words);
}

// ---- Steps 1-6 --------------------------------------------------------------------------------------

void to_fade_out(GoActor& actor, MidbossWords& words)
{
    words.step = MIDBOSS_FADE_OUT;
    words.hits = 0;
    toggle_hittable(actor);
    actor_midboss_effect300(actor);
}

void open_pause(GoActor& actor, const MidbossRow& row, MidbossWords& words)
{
    // Renewed every tick, so the actor never moves during the pause.
    enemy_set_move(actor, ACTOR_CMD_STOP, enemy_duration(30, 30));
    if (damaged_this_tick(actor)) ++words.hits;
    // Three landed hits on kind 63 end the pause early; otherwise guard_byte stays 0 and the 180
    // ticks run down.
    if (words.hits >= row.hits_to_end) {
        words.pause_countdown = 0;
        to_fade_out(actor, words);
    } else if (words.pause_countdown != 0) {
        actor.guard_byte = 0;
        if (--words.pause_countdown == 0) to_fade_out(actor, words);
    }
}

// One tick of a fade: the alpha of the counter while it lies in 0..255, true once it has passed.
bool fade(GoActor& actor, MidbossWords& words, std::int32_t per_tick, bool out)
{
    // Slow fade out: counter 0 gives 255, counter 85 gives 0, counter 86 gives -3 and ends the
    // fade, so it takes 87 ticks. A quick fade out stops at 3/255, because counter 42 gives 3 and
    // counter 43 gives -3.
    const std::int32_t level = out ? k_opaque - per_tick * words.fade_counter : per_tick * words.fade_counter;
    if (level < 0 || level > k_opaque) {
        // Resetting the counter on the way out lets the next fade start from 0 without further
        // setup.
        words.fade_counter = 0;
        return true;
    }
    actor.alpha = static_cast<float>(level) / static_cast<float>(k_opaque);
    ++words.fade_counter;
    return false;
}

void fade_out(GoActor& actor, MidbossWords& words)
{
    // Unlike the other fades, it stops turning and aims ahead instead of at the target.
    hold_still(actor, ACTOR_CMD_STOP_TURN, ACTOR_AIM_AHEAD);
    // (85 - n) x 3 runs from 255 to 0 in steps of 3.
    if (!fade(actor, words, k_slow_fade, true)) return;
    words.step = MIDBOSS_FADE_IN_AT_HOME;
    // Moves only x and z; the actor is still invisible, so the fade in happens at home.
    enemy_midboss_place(actor, actor.home_point.x, actor.home_point.z);
    actor_midboss_effect300(actor);
}

void fade_in_at_home(GoActor& actor, MidbossWords& words)
{
    hold_still(actor, ACTOR_CMD_STOP, ACTOR_AIM_TARGET);
    if (!fade(actor, words, k_slow_fade, false)) return;
    words.step = MIDBOSS_FIGHT;
    // Set outright because the fade's last in-range alpha need not be 1, as with the quick fade
    // in, which stops at 252/255.
    actor.alpha = 1.0f;
    // Restarts the aura that end_cycle stopped.
    actor_midboss_effect104(actor);
}

void fade_out_to_split(GoActor& actor, const MidbossRow& row, MidbossWords& words)
{
    hold_still(actor, ACTOR_CMD_STOP, ACTOR_AIM_TARGET);
    if (!fade(actor, words, k_quick_fade, true)) return;
    words.step = MIDBOSS_FADE_IN_SPLIT;
    row.split(actor);
    actor_midboss_effect300(actor);
}

void fade_in_split(GoActor& actor, MidbossWords& words)
{
    hold_still(actor, ACTOR_CMD_STOP, ACTOR_AIM_TARGET);
    if (!fade(actor, words, k_quick_fade, false)) return;
    words.step = MIDBOSS_STRIKE;
    actor.alpha = 1.0f;
    // Open to blows for the whole strike step: guard_byte 0 and hittable.
    actor.hit_shape.class_bits |= HIT_ACTIVE;
    actor.guard_byte = 0;
}

void end_strike(GoActor& actor, MidbossWords& words)
{
    words.hits = 0;
    words.strike_counter = 0;
    toggle_hittable(actor);
    words.step = MIDBOSS_FADE_OUT;
}

void strike(GoActor& actor, const MidbossRow& row, MidbossWords& words)
{
    hold_still(actor, ACTOR_CMD_STOP, ACTOR_AIM_TARGET);
    if (damaged_this_tick(actor)) ++words.hits;
    if (words.hits >= row.hits_to_end) {
        words.pause_countdown = 0;
        end_strike(actor, words);
        return;
    }
    // The pre-increment means the request fires on the tenth counted tick. When enemy_value is
    // odd, a row with strike_by_coin plays action 302 instead of ATTACK.
    if (++words.strike_counter == k_strike_at) {
        const bool coin = row.strike_by_coin && (enemy_value() & 1) != 0;
        actor.script.RequestAction(coin ? k_strike_coin_action : ACTOR_ACTION_ATTACK, false);
    }
    // Indexed by difficulty; for kind 63 at index 0 the step ends on tick 221, unless three hits
    // end it sooner.
    const auto limit = row.strike_ticks[scene_difficulty_index()];
    if (static_cast<std::int32_t>(words.strike_counter) <= limit) return;
    end_strike(actor, words);
    if (row.strike_burst) actor_midboss_effect300(actor);
}

void step(GoActor& actor, const MidbossRow& row, MidbossWords& words)
{
    switch (words.step) {
    case MIDBOSS_FIGHT:
        fight(actor, row, words);
        break;
    case MIDBOSS_OPEN_PAUSE:
        open_pause(actor, row, words);
        break;
    case MIDBOSS_FADE_OUT:
        fade_out(actor, words);
        break;
    case MIDBOSS_FADE_IN_AT_HOME:
        fade_in_at_home(actor, words);
        break;
    case MIDBOSS_FADE_OUT_TO_SPLIT:
        fade_out_to_split(actor, row, words);
        break;
    case MIDBOSS_FADE_IN_SPLIT:
        fade_in_split(actor, words);
        break;
    case MIDBOSS_STRIKE:
        strike(actor, row, words);
        break;
    default:
        break;
    }
}

// ---- Kind 63 ----------------------------------------------------------------------------------------

constexpr float k_jump_reach = 7.5f;
constexpr std::int32_t k_jump_directions = 6;

// 7.5 away from where it stands, at 30 + 60 k degrees for a draw of k.
void jump_away(GoActor& actor)
{
    // A draw of k = 2 gives 150°, shifting x by about -6.50 and z by 3.75.
    const float angle = static_cast<float>(30 + 60 * (enemy_value() % k_jump_directions)) * k_pi / 180.0f;
    const D3DXVECTOR3 at = actor_position(actor);
    enemy_midboss_place(actor, at.x + k_jump_reach * std::cos(angle), at.z + k_jump_reach * std::sin(angle));
}

const MidbossRow k_court_midboss = {
    .stats_type = 60,
    .home = std::nullopt,
    .footsteps_off = true,
    .fixed_order_above = 0.75f,
    .pause_above = 0.5f,
    .timer_factor = 100,
    .hits_to_end = 3,
    .split = jump_away,
    .strike_by_coin = true,
    .strike_ticks = {220, 180, 160},
    .strike_burst = false,
    .final_at = -1.0f,
    .final_cast = nullptr,
    .final_timer_factor = 0,
    .final_timer_base = 0,
    .final_effect = 0,
    .arena = {.x_max = 9.325f, .z_min = -3.825f},
};

} // namespace

void enemy_midboss_think(GoActor& actor, const MidbossRow& row)
{
    // A stunned actor also skips the gauge update below.
    if (actor.stun != 0) return;
    MidbossWords& words = actor.ai.words<MidbossWords>();
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        start(actor, row);
        break;
    case ACTOR_AI_IDLE:
        actor_ai_idle(actor);
        break;
    case ACTOR_AI_ALERT:
        step(actor, row, words);
        break;
    default:
        break;
    }
    // Runs in every AI state, receiving words.last_shown_hp each tick.
    enemy_show_gauge(actor, words.last_shown_hp);
}

void actor_midboss_effect104(GoActor& actor)
{
    play_sound(actor, k_aura_sound);
    // Storing the handle lets stop_aura end this effect when the cycle ends.
    actor.ai.words<MidbossWords>().aura =
        ObjHandle<GoEffect>(enemy_start_effect(actor, k_aura_effect,
                                               {.rotation = aura_rotation(actor),
                                                .scale = k_aura_scale,
                                                .attach = true,
                                                .offset = {0.0f, 0.0f, -0.1f},
                                                .base_scale = k_aura_scale}));
}

void actor_midboss_effect300(GoActor& actor)
{
    play_sound(actor, k_burst_sound);
    enemy_start_effect(
        actor, k_burst_effect,
        {.rotation = aura_rotation(actor), .attach = true, .offset = {0.0f, -1.0f, 0.0f}, .marks = false});
}

void enemy_midboss_place(GoActor& actor, float x, float z)
{
    // Only the world translation's x and z change; the previous position and hit centre are
    // shifted by the same amount so they stay in step with the new place.
    const D3DXVECTOR3 shift(x - actor.world._41, 0.0f, z - actor.world._43);
    actor.world._41 = x;
    actor.world._43 = z;
    actor.previous_position += shift;
    actor.hit_shape.centre.x += shift.x;
    actor.hit_shape.centre.z += shift.z;
}

bool actor_kind63_npc_gate(const GoActor&)
{
    // True while the flag is 0, so kind 63 stays a person until the flag is set.
    return play_flag(GF_SEALED_FOES_OPEN) == 0;
}

void actor_kind63_think(GoActor& actor)
{
    enemy_midboss_think(actor, k_court_midboss);
}

void actor_kind63_after_steps(GoActor& actor)
{
    // Runs after the move steps, so each tick ends with the actor inside the court's arena.
    enemy_hold_in_arena(actor, k_court_midboss.arena);
}
