// GoBoss4's think: the staggers and the flinch that cut a state short, the choice of the next state
// when a range ends, the aim of the slams, the gauge and the defeat.
#include "object/boss/go_boss4_local.h"

#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_screen_fx.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <numbers>
#include <optional>

namespace {

// Shared by aim and the defeat-free choice helpers; the heading formula -pi/2 - atan2(dz, dx)
// gives 0 when the hero lies straight toward -z of the boss.
constexpr float k_pi = std::numbers::pi_v<float>;

// The model node that head_distance measures from; its name is passed to boss4_node unchanged.
constexpr const char* k_eyes_node = "f_0015";
// Returned when the node or the hero is missing, and far above k_reach_distance, so neither the
// flinch nor the near-hero fists in second_phase_attack can fire then.
constexpr float k_no_distance = 999.0f;
// Hero-to-eyes distance below which the flinch may cut in and second_phase_attack answers with a
// fist chosen by the hero's x.
constexpr float k_reach_distance = 6.0f;

// The staggers: a sac's request, the range it plays and the mark it leaves.
struct Stagger {
    // Matched against boss.stagger_request; a sac writes 1 or 2 there.
    std::int32_t request;
    std::int32_t range;
    // Written back once the stagger starts; being negative, it never matches a request again and
    // survives the reset to 0 at the end of staggers, and it lasts until settled clears it.
    std::int32_t started;
};
constexpr Stagger k_staggers[] = {{.request = 1, .range = BOSS4_STATE_RIGHT_STAGGER, .started = -1},
                                  {.request = 2, .range = BOSS4_STATE_LEFT_STAGGER, .started = -2}};
// Indexed by difficulty clamped to 0..2; stagger_count must exceed the entry, so at difficulty 0
// the first accepted request staggers, and at 2 only the third does.
constexpr std::int32_t k_stagger_threshold[] = {0, 1, 2};
// Set after an accepted request that does not yet stagger; while it is nonzero, staggers ignores
// every request.
constexpr std::int32_t k_stagger_cooldown = 10;

// The flinch cuts idle and the wind-ups of the breath and the slams short.
struct Window {
    std::int32_t state;
    // For example BREATH can be flinched only while its frame is below 385, and IDLE at any frame.
    std::int32_t before; // the frame it must not have reached; 0: any
};
constexpr Window k_flinch_windows[] = {
    {.state = BOSS4_STATE_IDLE, .before = 0},        {.state = BOSS4_STATE_BREATH, .before = 385},
    {.state = BOSS4_STATE_FIST_RIGHT, .before = 93}, {.state = BOSS4_STATE_FIST_LEFT, .before = 124},
    {.state = BOSS4_STATE_CLAW, .before = 180},      {.state = BOSS4_STATE_CLAW_WIDE, .before = 226}};

// The slams turn the body toward the hero through their wind-ups.
struct AimWindow {
    std::int32_t state;
    // Both ends inclusive; aim turns toward the hero only while the frame lies inside them.
    std::int32_t first, last;
};
constexpr AimWindow k_aim_windows[] = {{.state = BOSS4_STATE_CLAW, .first = 145, .last = 160},
                                       {.state = BOSS4_STATE_CLAW_WIDE, .first = 191, .last = 206},
                                       {.state = BOSS4_STATE_FIST_RIGHT, .first = 80, .last = 98},
                                       {.state = BOSS4_STATE_FIST_LEFT, .first = 111, .last = 129}};
// The aimed heading is clamped to plus or minus 45 degrees around yaw 0.
constexpr float k_aim_limit = k_pi / 4.0f;
constexpr float k_turn_speed = 0.02f;
// Written to move_stop_radius on every aim call.
constexpr float k_move_stop = 50.0f;

// A stagger chain's next range.
struct Follow {
    std::int32_t from, next;
};
// Right and left chains each run STAGGER, MIDDLE, LAST; LAST has no entry, so chain_next returns
// nothing for it and the choice functions settle what follows.
constexpr Follow k_stagger_chain[] = {
    {.from = BOSS4_STATE_RIGHT_STAGGER, .next = BOSS4_STATE_RIGHT_STAGGER_MIDDLE},
    {.from = BOSS4_STATE_RIGHT_STAGGER_MIDDLE, .next = BOSS4_STATE_RIGHT_STAGGER_LAST},
    {.from = BOSS4_STATE_LEFT_STAGGER, .next = BOSS4_STATE_LEFT_STAGGER_MIDDLE},
    {.from = BOSS4_STATE_LEFT_STAGGER_MIDDLE, .next = BOSS4_STATE_LEFT_STAGGER_LAST}};

// The arena's bands of the hero's x between z 20 and 36, tested in order: R1-R4.
struct Region {
    float x0, x1;
};
constexpr float k_region_z0 = 20.0f;
constexpr float k_region_z1 = 36.0f;
// R3 contains R1 and R4 contains R2, so first match wins: x 20 falls in R1, x 28 in R3 (24 to 34),
// x 40 in R4, x 48 in R2; x exactly 34 matches none because every test is strict.
constexpr Region k_regions[] = {{.x0 = 10.0f, .x1 = 24.0f},
                                {.x0 = 44.0f, .x1 = 52.0f},
                                {.x0 = 10.0f, .x1 = 34.0f},
                                {.x0 = 34.0f, .x1 = 52.0f}};

// The defeat.
constexpr std::int32_t k_defeat_start = 0;
// defeat runs its set-up only while defeat_timer reads k_defeat_start, then writes this value so
// the set-up is not repeated.
constexpr std::int32_t k_defeat_first_tick = 2;
// When defeat_timer reads this value, defeat calls boss_end_battle.
constexpr std::int32_t k_defeat_end = 70;
constexpr std::int32_t k_defeat_shake = 240;
constexpr float k_defeat_afterimage = 0.8f;
constexpr float k_defeat_afterimage_rate = -0.002f;

// Compares one draw of math_rand_mod(100) against percent, so chance(50) is true when the draw is
// below 50; each call consumes a draw.
bool chance(std::int32_t percent)
{
    return math_rand_mod(100) < percent;
}

// Depends on each stagger chain's states being consecutive from STAGGER to STAGGER_LAST in the
// state numbering.
bool staggering(std::int32_t state)
{
    return (state >= BOSS4_STATE_RIGHT_STAGGER && state <= BOSS4_STATE_RIGHT_STAGGER_LAST) ||
           (state >= BOSS4_STATE_LEFT_STAGGER && state <= BOSS4_STATE_LEFT_STAGGER_LAST);
}

std::optional<D3DXVECTOR3> hero_position()
{
    if (!g_player) return std::nullopt;
    return matrix_position(g_player->world);
}

// Straight-line distance from the hero to the eyes node, or k_no_distance when either is missing.
float head_distance(const GoBoss4& boss)
{
    const auto eyes = boss4_node(boss, k_eyes_node);
    const auto hero = hero_position();
    if (!eyes || !hero) return k_no_distance;
    const D3DXVECTOR3 d = *hero - *eyes;
    return D3DXVec3Length(&d);
}

// A range played over the pose without renewing the attack or the events' place.
void interrupt(GoBoss4& boss, std::int32_t range)
{
    // The pose is saved first so that model_anim_play, called with blending on, starts from it.
    if (boss.models[0]) model_save_prev_pose(*boss.models[0]);
    if (boss.body.instance.model && !boss.models[0]->ranges.empty())
        model_anim_play(boss.body.instance, static_cast<std::uint32_t>(range), true, 0,
                        MODEL_END_OFFSET_NONE);
    boss.body.state = range;
    // Zeroed so the new range's events are counted from its start.
    boss.event_count = 0;
}

// Each table entry whose request matches is handled; a request is ignored while the state is from
// BREATH to ERUPTION, inside the left stagger chain, or while stagger_cooldown is nonzero.
void staggers(GoBoss4& boss)
{
    for (const Stagger& stagger : k_staggers) {
        if (boss.stagger_request != stagger.request) continue;
        const std::int32_t state = boss.body.state;
        if ((state >= BOSS4_STATE_BREATH && state <= BOSS4_STATE_ERUPTION) ||
            (state >= BOSS4_STATE_LEFT_STAGGER && state <= BOSS4_STATE_LEFT_STAGGER_LAST) ||
            boss.stagger_cooldown != 0)
            continue;
        ++boss.stagger_count;
        // The clamp keeps the threshold index inside the three-entry table for any difficulty.
        const std::size_t level = static_cast<std::size_t>(std::clamp(boss.difficulty, 0, 2));
        if (boss.stagger_count > k_stagger_threshold[level]) {
            interrupt(boss, stagger.range);
            boss4_stop_head_effect(boss);
            boss.stagger_count = 0;
            // The started mark replaces the request, so the line after the loop leaves it in
            // place.
            boss.stagger_request = stagger.started;
        } else {
            boss.stagger_cooldown = k_stagger_cooldown;
        }
    }
    // Unserved requests are dropped, so a request counts only on the tick it is seen.
    if (boss.stagger_request == 1 || boss.stagger_request == 2) boss.stagger_request = 0;
}

bool flinch_window(std::int32_t state, std::int32_t frame)
{
    return std::any_of(std::begin(k_flinch_windows), std::end(k_flinch_windows), [&](const Window& w) {
        return w.state == state && (w.before == 0 || frame < w.before);
    });
}

// Plays REACH only when a flinch is requested, the hero is within reach of the eyes and the state
// and frame lie in a flinch window; the request is cleared only on success, otherwise whole_tick
// clears it when the range ends.
void flinch(GoBoss4& boss, float distance)
{
    if (!boss.flinch_request || distance >= k_reach_distance ||
        !flinch_window(boss.body.state, boss_frame_of(boss.body)))
        return;
    interrupt(boss, BOSS4_STATE_REACH);
    boss4_stop_head_effect(boss);
    boss.flinch_request = 0;
}

void aim(GoBoss4& boss)
{
    const std::int32_t state = boss.body.state;
    // GRAB leaves the turn control as it is.
    if (state == BOSS4_STATE_GRAB) return;
    const std::int32_t frame = boss_frame_of(boss.body);
    const bool winding_up =
        std::any_of(std::begin(k_aim_windows), std::end(k_aim_windows), [&](const AimWindow& w) {
            return w.state == state && frame >= w.first && frame <= w.last;
        });
    BossControl& control = boss.control;
    // Reset on every call, so outside the wind-up windows the body turns back to yaw 0.
    control.yaw_target = 0.0f;
    if (const auto hero = hero_position(); winding_up && hero) {
        const D3DXVECTOR3 at = boss4_position(boss);
        // Example: hero at dx 1, dz -1 gives atan2 -pi/4 and heading -pi/4, inside the limit; a
        // hero straight toward +z gives a heading of plus or minus pi, clamped to the limit.
        const float heading = math_wrap_angle(-k_pi / 2.0f - math_atan2f(hero->z - at.z, hero->x - at.x));
        control.yaw_target = std::clamp(heading, -k_aim_limit, k_aim_limit);
    }
    // turn_speed is written only when there is a gap to close.
    if (control.yaw_target != boss.yaw) control.turn_speed = k_turn_speed;
    control.move_stop_radius = k_move_stop;
}

// ---- The choice -------------------------------------------------------------------------------------

bool rage_eligible(const GoBoss4& boss)
{
    const float hp = boss.status.hp;
    const float max = boss.status.max_hp;
    // Example with max_hp 1000: hp 400 is eligible on difficulty 1 or above but not on difficulty
    // 0, which needs hp below 250.
    return (hp < max / 2.0f && boss.difficulty >= 1) || (hp < max / 4.0f && boss.difficulty == 0);
}

void rage_draw_a(GoBoss4& boss)
{
    // A fifty-fifty draw taken only when eligible, since && skips chance otherwise.
    boss.rage = rage_eligible(boss) && chance(50) ? 1 : 0;
}

void rage_draw_b(GoBoss4& boss)
{
    // Alternates: rage is granted on calls where the counter is odd, and the counter advances on
    // every call, eligible or not.
    boss.rage = rage_eligible(boss) && (boss.rage_toggle % 2) != 0 ? 1 : 0;
    ++boss.rage_toggle;
}

std::optional<std::int32_t> chain_next(std::int32_t state)
{
    for (const Follow& follow : k_stagger_chain)
        if (follow.from == state) return follow.next;
    return std::nullopt;
}

// A settled choice: the stagger's request is dropped with it.
std::int32_t settled(GoBoss4& boss, std::int32_t state)
{
    boss.stagger_request = 0;
    return state;
}

// Used while HP is above three quarters: a running stagger chain continues, its last range settles
// into IDLE, then a hero beyond z 31 brings BREATH on a 20 percent draw, and otherwise REACH on 40
// percent or IDLE.
std::int32_t first_phase(GoBoss4& boss)
{
    const std::int32_t ended = boss.body.state;
    if (const auto next = chain_next(ended)) return *next;
    if (ended == BOSS4_STATE_RIGHT_STAGGER_LAST || ended == BOSS4_STATE_LEFT_STAGGER_LAST)
        return settled(boss, BOSS4_STATE_IDLE);
    const auto hero = hero_position();
    if (hero && hero->z > 31.0f && chance(20)) return BOSS4_STATE_BREATH;
    return chance(40) ? BOSS4_STATE_REACH : BOSS4_STATE_IDLE;
}

// A fifty-fifty that only Normal may win.
bool normal_chance(const GoBoss4& boss, std::int32_t percent)
{
    return chance(percent) && boss.difficulty == 0;
}

// On difficulty 1 or above normal_chance never wins, so region 2 always gives FIST_LEFT and region
// 3 FIST_RIGHT. Example on Normal in region 2 after a won 60 percent draw: x 28 gives STRIKE_NEAR,
// x 32 STRIKE_MIDDLE.
std::int32_t by_region(GoBoss4& boss, std::int32_t legs)
{
    const auto hero = hero_position();
    std::optional<std::size_t> region;
    if (hero && hero->z > k_region_z0 && hero->z < k_region_z1)
        for (std::size_t i = 0; i < std::size(k_regions) && !region; ++i)
            if (hero->x > k_regions[i].x0 && hero->x < k_regions[i].x1) region = i;
    const float x = hero ? hero->x : 0.0f;
    // No hero, or a hero outside the z band or every region, maps to the out-of-range index and
    // reaches the fallbacks below.
    switch (region.value_or(std::size(k_regions))) {
    case 0:
        return BOSS4_STATE_FIST_LEFT;
    case 1:
        return BOSS4_STATE_FIST_RIGHT;
    case 2:
        if (normal_chance(boss, 60)) return x <= 30.0f ? BOSS4_STATE_STRIKE_NEAR : BOSS4_STATE_STRIKE_MIDDLE;
        return normal_chance(boss, 50) ? BOSS4_STATE_CLAW : BOSS4_STATE_FIST_LEFT;
    case 3:
        if (normal_chance(boss, 60)) return x < 38.0f ? BOSS4_STATE_STRIKE_MIDDLE : BOSS4_STATE_STRIKE_FAR;
        return normal_chance(boss, 50) ? BOSS4_STATE_CLAW_WIDE : BOSS4_STATE_FIST_RIGHT;
    default:
        break;
    }
    // legs is the CountLegs value passed by second_phase_attack.
    if (legs > 32) return BOSS4_STATE_BREATH;
    // x 34 satisfies both bands, and the first test takes it.
    if (hero && x > 10.0f && x < 35.0f)
        return normal_chance(boss, 50) ? BOSS4_STATE_CLAW : BOSS4_STATE_FIST_LEFT;
    if (hero && x > 34.0f && x < 52.0f)
        return normal_chance(boss, 50) ? BOSS4_STATE_CLAW_WIDE : BOSS4_STATE_FIST_RIGHT;
    return BOSS4_STATE_IDLE;
}

// After the last range of a stagger chain: while HP stands at or above the share, a slam or the
// breath; below it, the eruption with rage draw B.
std::int32_t after_stagger(GoBoss4& boss, float share)
{
    if (boss.status.hp >= share * boss.status.max_hp)
        return settled(boss, chance(50) ? BOSS4_STATE_FIST_RIGHT : BOSS4_STATE_BREATH);
    rage_draw_b(boss);
    return BOSS4_STATE_ERUPTION;
}

std::int32_t second_phase_attack(GoBoss4& boss, float distance)
{
    const std::int32_t ended = boss.body.state;
    const std::int32_t legs = boss.CountLegs();
    const bool stagger = staggering(ended);
    // The tests run in order and their sequence matters: a high leg count overrides the near-hero
    // fists, and every branch up to the chain checks is skipped just after a stagger range.
    if ((legs > 100 || (legs > 20 && chance(10))) && !stagger) {
        if (boss.difficulty >= 1 && legs < 40 && chance(50)) return BOSS4_STATE_ERUPTION;
        return BOSS4_STATE_BREATH;
    }
    if (distance < k_reach_distance && legs <= 100 && !stagger) {
        // distance below reach implies head_distance found the hero, so the zero fallback is not
        // reached through this branch.
        const float x = hero_position().value_or(D3DXVECTOR3()).x;
        if (x > 10.0f && x < 34.0f) return BOSS4_STATE_FIST_LEFT;
        if (x > 33.0f && x < 52.0f) return BOSS4_STATE_FIST_RIGHT;
        // When the hero's x lies in neither band, the range that just ended is played again.
        return ended;
    }
    if (ended == BOSS4_STATE_LEFT_STAGGER_LAST) return after_stagger(boss, 2.0f / 3.0f);
    if (ended == BOSS4_STATE_RIGHT_STAGGER_LAST) return after_stagger(boss, 0.5f);
    if (const auto next = chain_next(ended)) return *next;
    if (legs > 100) return BOSS4_STATE_BREATH;
    if (legs > 30 && chance(10)) return BOSS4_STATE_BREATH;
    return by_region(boss, legs);
}

// The next state, or none where the grab's rules start it themselves.
std::optional<std::int32_t> choose(GoBoss4& boss, float distance)
{
    const StatusBlock& status = boss.status;
    // Above three quarters HP the ended state is ignored and first_phase decides.
    if (status.hp > 0.75f * status.max_hp) return first_phase(boss);
    switch (boss.body.state) {
    case BOSS4_STATE_BREATH:
        // Below a quarter ERUPTION always follows the breath, below a third on a fifty-fifty, each
        // time with rage draw A.
        if (status.hp < status.max_hp / 4.0f || (status.hp < status.max_hp / 3.0f && chance(50))) {
            rage_draw_a(boss);
            return BOSS4_STATE_ERUPTION;
        }
        return settled(boss,
                       status.hp < status.max_hp / 3.0f ? BOSS4_STATE_FIST_LEFT : BOSS4_STATE_FIST_RIGHT);
    case BOSS4_STATE_ERUPTION:
        // A grab needs rage and a living hero; otherwise grab_count is reset and RECOVERY follows.
        if (boss.rage == 0 || g_play_state.status.hp < 1.0f) {
            boss.grab_count = 0;
            return settled(boss, BOSS4_STATE_RECOVERY);
        }
        boss4_start_grab(boss);
        return std::nullopt;
    case BOSS4_STATE_WAIT:
        boss4_wait_ended(boss);
        return std::nullopt;
    case BOSS4_STATE_GRAB:
        boss4_swing_ended(boss);
        return std::nullopt;
    default:
        return second_phase_attack(boss, distance);
    }
}

// The end test comes before the start test, so the battle ends at tick 70 even though the set-up
// is skipped then; the set-up sets the shake, a fading afterimage and the rewards, plays DEFEAT
// blended and marks prev_state.
void defeat(GoBoss4& boss)
{
    if (boss.defeat_timer == k_defeat_end) boss_end_battle(boss);
    if (boss.defeat_timer != k_defeat_start) return;
    camera_set_shake(k_defeat_shake, 0.0f, 0.4f, 0.0f);
    g_play_state.afterimage_alpha = k_defeat_afterimage;
    g_play_state.afterimage_rate = k_defeat_afterimage_rate;
    combat_grant_rewards(boss.status);
    boss.defeat_timer = k_defeat_first_tick;
    if (boss.models[0]) model_save_prev_pose(*boss.models[0]);
    boss_start_range(boss, boss.body, BOSS4_STATE_DEFEAT, true);
    boss.event_count = 0;
    boss.body.prev_state = BOSS4_STATE_DEFEAT;
}

// staggers runs before flinch, and stagger ranges lie in no flinch window, so a stagger started
// this tick cannot also flinch. The choice measures the distance again because an interrupt may
// have moved the model.
void whole_tick(GoBoss4& boss)
{
    if (boss.status.hp < 1.0f) {
        defeat(boss);
        return;
    }
    staggers(boss);
    flinch(boss, head_distance(boss));
    if (!boss_range_ended(boss.body)) {
        aim(boss);
        return;
    }
    // A flinch request left over when the range ends is dropped rather than cutting into the next
    // state.
    boss.flinch_request = 0;
    if (const auto next = choose(boss, head_distance(boss))) boss.StartState(*next);
}

} // namespace

// With no head effect nothing happens and the anchor stays put; otherwise the effect is asked to
// stop, the anchor is moved far out to (999, 999, 999) and the handle is dropped.
void boss4_stop_head_effect(GoBoss4& boss)
{
    GoEffect* effect = boss.head_effect.get();
    if (!effect) return;
    effect->stop_request = 1;
    matrix_set_position(boss.effect_anchor, D3DXVECTOR3(999.0f, 999.0f, 999.0f));
    boss.head_effect = {};
}

void GoBoss4::Think()
{
    // The decision logic runs only on ticks flagged by g_whole_tick, while the sky fall runs on
    // every call during grab phases 3 and 4.
    if (g_whole_tick) whole_tick(*this);
    if (grab_phase == 3 || grab_phase == 4) boss4_sky_fall(*this);
}

void boss4_think(GoBoss& boss)
{
    // Casts the generic boss with boss_as and forwards the call to GoBoss4::Think.
    boss_as<GoBoss4>(boss).Think();
}
