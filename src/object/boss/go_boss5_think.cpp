// GoBoss5's think: the defeat's start, and at each range's end the queue, a replay or a new pair
// of state and pattern chosen by the distance to the hero, the phase and the rage.
#include "object/boss/go_boss5_local.h"

#include "core/maths.h"
#include "game/g_fade.h"
#include "game/g_play_state.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "object/actor/go_actor.h"

#include <cmath>

namespace {

// Defeat opens in range 14 and queues range 21 after it.
constexpr std::int32_t k_defeat_state = 14;
constexpr std::int32_t k_defeat_next = 21;
// The pattern of PICK_RAGE_SHOTS. Both phases refuse rage shots while this pattern is already
// running, so they never come twice in a row.
constexpr std::int32_t k_rage_pattern = 5;
constexpr std::int32_t k_sweep_effect = 231;
// These sounds are stopped, fading over k_sound_fade_ms, when the defeat starts.
constexpr std::int32_t k_defeat_stopped_sounds[] = {196, 195, 187};
constexpr std::int32_t k_sound_fade_ms = 1000;
constexpr float k_defeat_alpha_rate = 0.05f;
constexpr float k_fade_back_rate = 0.01f;
constexpr std::int32_t k_draw_span = 32768;

// The hero distance beyond which each phase uses its far picks.
constexpr float k_far_phase1 = 13.0f;
constexpr float k_far_phase2 = 20.0f;
// How far the boss may stray from the world origin before the second phase steers it back with a
// glide or a charge.
constexpr float k_arena_reach = 25.0f;
// The first phase compares hit_gap against these two bounds in the small arena.
constexpr std::uint32_t k_gap_short = 400;
constexpr std::uint32_t k_gap_long = 1400;

// One choice: the pattern and state it starts and what it queues.
struct Boss5Pick {
    std::int32_t pattern;
    std::int32_t state;
    // The defaults queue nothing and add no replays.
    std::int32_t next_pattern = BOSS5_NONE;
    std::int32_t next_state = BOSS5_NONE;
    std::uint32_t wait_loops = 0;
};

// The order of this enum must match the rows of k_boss5_picks, which it indexes.
enum Boss5PickRow : std::size_t {
    PICK_LIGHTNING,
    PICK_FAN,
    PICK_SPREAD_FAR,
    PICK_RAGE_SHOTS,
    PICK_SPREAD_NEAR,
    PICK_IDLE,
    PICK_DASH_THEN_LEAP,
    PICK_LONG_LIGHTNING,
    PICK_CHARGE,
    PICK_GLIDE,
    PICK_LEAP,
    PICK_APPROACH_FAN,
};

// Queue and wait combine like this for PICK_LIGHTNING. Range 11 plays first. State 0 follows with
// pattern 0 kept, because next_pattern is NONE. State 0 then replays once for wait_loops 1 before
// a fresh choice is made.
constexpr Boss5Pick k_boss5_picks[] = {
    {.pattern = 0,
     .state = 11,
     .next_pattern = BOSS5_NONE,
     .next_state = 0,
     .wait_loops = 1},           // PICK_LIGHTNING
    {.pattern = 1, .state = 0},  // PICK_FAN
    {.pattern = 2, .state = 10}, // PICK_SPREAD_FAR
    {.pattern = 5,
     .state = 0,
     .next_pattern = BOSS5_NONE,
     .next_state = BOSS5_NONE,
     .wait_loops = 1},                                                 // PICK_RAGE_SHOTS
    {.pattern = 3, .state = 10},                                       // PICK_SPREAD_NEAR
    {.pattern = 6, .state = 0},                                        // PICK_IDLE
    {.pattern = 14, .state = 0, .next_pattern = 12, .next_state = 13}, // PICK_DASH_THEN_LEAP
    {.pattern = 0,
     .state = 11,
     .next_pattern = BOSS5_NONE,
     .next_state = 0,
     .wait_loops = 2},                                                // PICK_LONG_LIGHTNING
    {.pattern = 11, .state = 12},                                     // PICK_CHARGE
    {.pattern = BOSS5_PATTERN_GLIDE, .state = 0},                     // PICK_GLIDE
    {.pattern = 12, .state = 13},                                     // PICK_LEAP
    {.pattern = 16, .state = 10, .next_pattern = 6, .next_state = 0}, // PICK_APPROACH_FAN
};

bool fresh_draw_even()
{
    return math_rand_mod(k_draw_span) % 2 == 0;
}

Boss5PickRow choose_first_phase(const GoBoss5& boss, std::int32_t r, float d)
{
    // Far from the hero, r % 3 picks lightning, fan or far spread. Example: r = 5 gives
    // PICK_SPREAD_FAR.
    if (d > k_far_phase1) {
        constexpr Boss5PickRow far[] = {PICK_LIGHTNING, PICK_FAN, PICK_SPREAD_FAR};
        return far[r % 3];
    }
    if (r % 2 == 0 && boss.rage != 0 && boss.pattern != k_rage_pattern) return PICK_RAGE_SHOTS;
    // In the big arena, or after a hit_gap above 1400, the near spread is used. Example: small
    // arena with a gap of 800 falls through to a fresh coin flip between rage shots and fan.
    if (!boss.small_arena || boss.hit_gap > k_gap_long) return PICK_SPREAD_NEAR;
    if (boss.hit_gap < k_gap_short) return PICK_IDLE;
    return fresh_draw_even() ? PICK_RAGE_SHOTS : PICK_FAN;
}

Boss5PickRow choose_second_phase(const GoBoss5& boss, std::int32_t r, float d)
{
    // When the current pattern equals the one given, only r % 2 is used. That drops index 2 so the
    // same follow-up is not repeated.
    const auto r2 = [&](std::int32_t pattern) { return boss.pattern == pattern ? r % 2 : r % 3; };
    if (d > k_far_phase2) {
        const std::int32_t k = r2(BOSS5_PATTERN_GLIDE);
        if (k == 1) return PICK_CHARGE;
        // Far away: k of 1 charges. k of 0 gives long lightning unless the pattern is already 0.
        // Every other case dashes and then leaps. Example: gliding with r = 4 gives k = 0 and so
        // PICK_LONG_LIGHTNING.
        return k == 0 && boss.pattern != 0 ? PICK_LONG_LIGHTNING : PICK_DASH_THEN_LEAP;
    }
    const D3DXVECTOR3 at = boss5_position(boss);
    if (D3DXVec3Length(&at) > k_arena_reach)
        return boss.pattern == BOSS5_PATTERN_GLIDE ? PICK_CHARGE : PICK_GLIDE;
    // While raging, a separate fresh draw gives rage shots about one time in three.
    if (boss.pattern != k_rage_pattern && boss.rage != 0 && math_rand_mod(k_draw_span) % 3 == 0)
        return PICK_RAGE_SHOTS;
    constexpr Boss5PickRow near[] = {PICK_LEAP, PICK_APPROACH_FAN, PICK_GLIDE};
    // Pattern 14 is the dash-then-leap's pattern; after it, the index can only be 0 or 1, so glide
    // is excluded.
    return near[r2(14)];
}

} // namespace

void boss5_choose(GoBoss5& boss, std::int32_t r, float d)
{
    // Sets body.state without starting it; Think starts the range right after this call.
    const Boss5Pick& pick = k_boss5_picks[boss.phase == BOSS5_PHASE_SECOND ? choose_second_phase(boss, r, d)
                                                                           : choose_first_phase(boss, r, d)];
    boss.pattern = pick.pattern;
    boss.body.state = pick.state;
    boss.next_pattern = pick.next_pattern;
    boss.next_state = pick.next_state;
    boss.wait_loops = pick.wait_loops;
}

void boss5_start_defeat(GoBoss5& boss)
{
    // A held hero is let go first.
    if (boss.pattern == BOSS5_PATTERN_HOLD) boss5_release_hero(boss);
    for (const std::int32_t sound : k_defeat_stopped_sounds)
        sound_stop(sound, k_sound_fade_ms);
    boss.pattern = boss.next_pattern = BOSS5_PATTERN_IDLE;
    boss.next_state = k_defeat_next;
    boss5_stop_effect(boss, BOSS5_VORTEX);
    boss5_stop_effect(boss, BOSS5_SWEEP, k_sweep_effect);
    boss5_start(boss, k_defeat_state, true);
    boss.control.alpha_rate = k_defeat_alpha_rate;
    boss.control.alpha_target = 1.0f;
    // Raising hp back to 1 keeps Think's defeat branch from running again on the next tick.
    // defeat_begun records that the defeat has already started.
    boss.status.hp = 1.0f;
    boss.defeat_begun = 1;
    boss.body.prev_state = k_defeat_state;
    boss.anim_frozen = 0;
    boss.stage = boss.state_tick = boss.rage = 0;
    // The white fade falls back to 0 at 0.01 per step.
    fade_flash(FADE_WHITE, std::nullopt, 0.0f, k_fade_back_rate);
}

void GoBoss5::Think()
{
    // Think runs only on whole ticks.
    if (!g_whole_tick) return;
    if (status.hp < 1.0f) {
        boss5_start_defeat(*this);
    } else if (boss_range_ended(body)) {
        // A draw is made at every range end, even when the queue or a wait uses none of it.
        const std::int32_t r = math_rand_mod(k_draw_span);
        // The queue takes priority, then the wait loops, then a fresh choice. The pattern, stage
        // and state_tick change only when a queued pattern exists.
        if (next_state != BOSS5_NONE) {
            if (next_pattern != BOSS5_NONE) {
                pattern = next_pattern;
                stage = state_tick = 0;
            }
            body.state = next_state;
            next_state = next_pattern = BOSS5_NONE;
        } else if (wait_loops != 0) {
            --wait_loops;
        } else if (g_player) {
            // Every choice reads the hero's distance: without a hero the range plays again.
            stage = state_tick = 0;
            const D3DXVECTOR3 to_hero = matrix_position(g_player->world) - boss5_position(*this);
            boss5_choose(*this, r, D3DXVec3Length(&to_hero));
        }
        // Every branch restarts the current body.state without blending. When nothing changed, the
        // same range simply plays again.
        boss5_start(*this, body.state, false);
        body.prev_state = body.state;
    }
}

void boss5_think(GoBoss& boss)
{
    boss_as<GoBoss5>(boss).Think();
}
