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

constexpr float k_pi = std::numbers::pi_v<float>;

constexpr std::int32_t k_idle = 0;
constexpr std::int32_t k_fist_right = 4;
constexpr std::int32_t k_fist_left = 5;
constexpr std::int32_t k_claw = 6;
constexpr std::int32_t k_claw_wide = 7;
constexpr std::int32_t k_strike_near = 8;
constexpr std::int32_t k_strike_middle = 9;
constexpr std::int32_t k_strike_far = 10;
constexpr std::int32_t k_reach = 11;
constexpr std::int32_t k_breath = 12;
constexpr std::int32_t k_right_stagger = 13;
constexpr std::int32_t k_right_stagger_last = 15;
constexpr std::int32_t k_eruption = 16;
constexpr std::int32_t k_recovery = 17;
constexpr std::int32_t k_defeat = 18;
constexpr std::int32_t k_wait = 19;
constexpr std::int32_t k_left_stagger = 20;
constexpr std::int32_t k_left_stagger_last = 22;
constexpr std::int32_t k_grab = 23;

constexpr const char* k_eyes_node = "f_0015";
constexpr float k_no_distance = 999.0f;
constexpr float k_reach_distance = 6.0f;

// The staggers: a sac's request, the range it plays and the mark it leaves.
struct Stagger {
    std::int32_t request;
    std::int32_t range;
    std::int32_t started;
};
constexpr Stagger k_staggers[] = {{.request = 1, .range = k_right_stagger, .started = -1},
                                  {.request = 2, .range = k_left_stagger, .started = -2}};
constexpr std::int32_t k_stagger_threshold[] = {0, 1, 2};
constexpr std::int32_t k_stagger_cooldown = 10;

// The flinch cuts idle and the wind-ups of the breath and the slams short.
struct Window {
    std::int32_t state;
    std::int32_t before; // the frame it must not have reached; 0: any
};
constexpr Window k_flinch_windows[] = {
    {.state = k_idle, .before = 0},        {.state = k_breath, .before = 385},
    {.state = k_fist_right, .before = 93}, {.state = k_fist_left, .before = 124},
    {.state = k_claw, .before = 180},      {.state = k_claw_wide, .before = 226}};

// The slams turn the body toward the hero through their wind-ups.
struct AimWindow {
    std::int32_t state;
    std::int32_t first, last;
};
constexpr AimWindow k_aim_windows[] = {{.state = k_claw, .first = 145, .last = 160},
                                       {.state = k_claw_wide, .first = 191, .last = 206},
                                       {.state = k_fist_right, .first = 80, .last = 98},
                                       {.state = k_fist_left, .first = 111, .last = 129}};
constexpr float k_aim_limit = k_pi / 4.0f;
constexpr float k_turn_speed = 0.02f;
constexpr float k_move_stop = 50.0f;

// A stagger chain's next range.
struct Follow {
    std::int32_t from, next;
};
constexpr Follow k_stagger_chain[] = {
    {.from = 13, .next = 14}, {.from = 14, .next = 15}, {.from = 20, .next = 21}, {.from = 21, .next = 22}};

// The arena's bands of the hero's x between z 20 and 36, tested in order: R1-R4.
struct Region {
    float x0, x1;
};
constexpr float k_region_z0 = 20.0f;
constexpr float k_region_z1 = 36.0f;
constexpr Region k_regions[] = {{.x0 = 10.0f, .x1 = 24.0f},
                                {.x0 = 44.0f, .x1 = 52.0f},
                                {.x0 = 10.0f, .x1 = 34.0f},
                                {.x0 = 34.0f, .x1 = 52.0f}};

// The defeat.
constexpr std::int32_t k_defeat_start = 0;
constexpr std::int32_t k_defeat_first_tick = 2;
constexpr std::int32_t k_defeat_end = 70;
constexpr std::int32_t k_defeat_shake = 240;
constexpr float k_defeat_afterimage = 0.8f;
constexpr float k_defeat_afterimage_rate = -0.002f;

bool chance(std::int32_t percent)
{
    return math_rand_mod(100) < percent;
}

bool staggering(std::int32_t state)
{
    return (state >= k_right_stagger && state <= k_right_stagger_last) ||
           (state >= k_left_stagger && state <= k_left_stagger_last);
}

std::optional<D3DXVECTOR3> hero_position()
{
    if (!g_player) return std::nullopt;
    return matrix_position(g_player->world);
}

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
    if (boss.models[0]) model_save_prev_pose(*boss.models[0]);
    if (boss.body.instance.model && !boss.models[0]->ranges.empty())
        model_anim_play(boss.body.instance, static_cast<std::uint32_t>(range), true, 0,
                        MODEL_END_OFFSET_NONE);
    boss.body.state = range;
    boss.event_count = 0;
}

void staggers(GoBoss4& boss)
{
    for (const Stagger& stagger : k_staggers) {
        if (boss.stagger_request != stagger.request) continue;
        const std::int32_t state = boss.body.state;
        if ((state >= k_breath && state <= k_eruption) ||
            (state >= k_left_stagger && state <= k_left_stagger_last) || boss.stagger_cooldown != 0)
            continue;
        ++boss.stagger_count;
        const std::size_t level = static_cast<std::size_t>(std::clamp(boss.difficulty, 0, 2));
        if (boss.stagger_count > k_stagger_threshold[level]) {
            interrupt(boss, stagger.range);
            boss4_stop_head_effect(boss);
            boss.stagger_count = 0;
            boss.stagger_request = stagger.started;
        } else {
            boss.stagger_cooldown = k_stagger_cooldown;
        }
    }
    if (boss.stagger_request == 1 || boss.stagger_request == 2) boss.stagger_request = 0;
}

bool flinch_window(std::int32_t state, std::int32_t frame)
{
    return std::any_of(std::begin(k_flinch_windows), std::end(k_flinch_windows), [&](const Window& w) {
        return w.state == state && (w.before == 0 || frame < w.before);
    });
}

void flinch(GoBoss4& boss, float distance)
{
    if (!boss.flinch_request || distance >= k_reach_distance ||
        !flinch_window(boss.body.state, boss_frame_of(boss.body)))
        return;
    interrupt(boss, k_reach);
    boss4_stop_head_effect(boss);
    boss.flinch_request = 0;
}

void aim(GoBoss4& boss)
{
    const std::int32_t state = boss.body.state;
    if (state == k_grab) return;
    const std::int32_t frame = boss_frame_of(boss.body);
    const bool winding_up =
        std::any_of(std::begin(k_aim_windows), std::end(k_aim_windows), [&](const AimWindow& w) {
            return w.state == state && frame >= w.first && frame <= w.last;
        });
    BossControl& control = boss.control;
    control.yaw_target = 0.0f;
    if (const auto hero = hero_position(); winding_up && hero) {
        const D3DXVECTOR3 at = boss4_position(boss);
        const float heading = math_wrap_angle(-k_pi / 2.0f - math_atan2f(hero->z - at.z, hero->x - at.x));
        control.yaw_target = std::clamp(heading, -k_aim_limit, k_aim_limit);
    }
    if (control.yaw_target != boss.yaw) control.turn_speed = k_turn_speed;
    control.move_stop_radius = k_move_stop;
}

// ---- The choice -------------------------------------------------------------------------------------

bool rage_eligible(const GoBoss4& boss)
{
    const float hp = boss.status.hp;
    const float max = boss.status.max_hp;
    return (hp < max / 2.0f && boss.difficulty >= 1) || (hp < max / 4.0f && boss.difficulty == 0);
}

void rage_draw_a(GoBoss4& boss)
{
    boss.rage = rage_eligible(boss) && chance(50) ? 1 : 0;
}

void rage_draw_b(GoBoss4& boss)
{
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

std::int32_t first_phase(GoBoss4& boss)
{
    const std::int32_t ended = boss.body.state;
    if (const auto next = chain_next(ended)) return *next;
    if (ended == k_right_stagger_last || ended == k_left_stagger_last) return settled(boss, k_idle);
    const auto hero = hero_position();
    if (hero && hero->z > 31.0f && chance(20)) return k_breath;
    return chance(40) ? k_reach : k_idle;
}

// A fifty-fifty that only Normal may win.
bool normal_chance(const GoBoss4& boss, std::int32_t percent)
{
    return chance(percent) && boss.difficulty == 0;
}

std::int32_t by_region(GoBoss4& boss, std::int32_t legs)
{
    const auto hero = hero_position();
    std::optional<std::size_t> region;
    if (hero && hero->z > k_region_z0 && hero->z < k_region_z1)
        for (std::size_t i = 0; i < std::size(k_regions) && !region; ++i)
            if (hero->x > k_regions[i].x0 && hero->x < k_regions[i].x1) region = i;
    const float x = hero ? hero->x : 0.0f;
    switch (region.value_or(std::size(k_regions))) {
    case 0:
        return k_fist_left;
    case 1:
        return k_fist_right;
    case 2:
        if (normal_chance(boss, 60)) return x <= 30.0f ? k_strike_near : k_strike_middle;
        return normal_chance(boss, 50) ? k_claw : k_fist_left;
    case 3:
        if (normal_chance(boss, 60)) return x < 38.0f ? k_strike_middle : k_strike_far;
        return normal_chance(boss, 50) ? k_claw_wide : k_fist_right;
    default:
        break;
    }
    if (legs > 32) return k_breath;
    if (hero && x > 10.0f && x < 35.0f) return normal_chance(boss, 50) ? k_claw : k_fist_left;
    if (hero && x > 34.0f && x < 52.0f) return normal_chance(boss, 50) ? k_claw_wide : k_fist_right;
    return k_idle;
}

// After the last range of a stagger chain: while HP stands at or above the share, a slam or the
// breath; below it, the eruption with rage draw B.
std::int32_t after_stagger(GoBoss4& boss, float share)
{
    if (boss.status.hp >= share * boss.status.max_hp)
        return settled(boss, chance(50) ? k_fist_right : k_breath);
    rage_draw_b(boss);
    return k_eruption;
}

std::int32_t second_phase_attack(GoBoss4& boss, float distance)
{
    const std::int32_t ended = boss.body.state;
    const std::int32_t legs = boss.CountLegs();
    const bool stagger = staggering(ended);
    if ((legs > 100 || (legs > 20 && chance(10))) && !stagger) {
        if (boss.difficulty >= 1 && legs < 40 && chance(50)) return k_eruption;
        return k_breath;
    }
    if (distance < k_reach_distance && legs <= 100 && !stagger) {
        const float x = hero_position().value_or(D3DXVECTOR3()).x;
        if (x > 10.0f && x < 34.0f) return k_fist_left;
        if (x > 33.0f && x < 52.0f) return k_fist_right;
        return ended;
    }
    if (ended == k_left_stagger_last) return after_stagger(boss, 2.0f / 3.0f);
    if (ended == k_right_stagger_last) return after_stagger(boss, 0.5f);
    if (const auto next = chain_next(ended)) return *next;
    if (legs > 100) return k_breath;
    if (legs > 30 && chance(10)) return k_breath;
    return by_region(boss, legs);
}

// The next state, or none where the grab's rules start it themselves.
std::optional<std::int32_t> choose(GoBoss4& boss, float distance)
{
    const StatusBlock& status = boss.status;
    if (status.hp > 0.75f * status.max_hp) return first_phase(boss);
    switch (boss.body.state) {
    case k_breath:
        if (status.hp < status.max_hp / 4.0f || (status.hp < status.max_hp / 3.0f && chance(50))) {
            rage_draw_a(boss);
            return k_eruption;
        }
        return settled(boss, status.hp < status.max_hp / 3.0f ? k_fist_left : k_fist_right);
    case k_eruption:
        if (boss.rage == 0 || g_play_state.status.hp < 1.0f) {
            boss.grab_count = 0;
            return settled(boss, k_recovery);
        }
        boss4_start_grab(boss);
        return std::nullopt;
    case k_wait:
        boss4_wait_ended(boss);
        return std::nullopt;
    case k_grab:
        boss4_swing_ended(boss);
        return std::nullopt;
    default:
        return second_phase_attack(boss, distance);
    }
}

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
    boss_start_range(boss, boss.body, k_defeat, true);
    boss.event_count = 0;
    boss.body.prev_state = k_defeat;
}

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
    boss.flinch_request = 0;
    if (const auto next = choose(boss, head_distance(boss))) boss.StartState(*next);
}

} // namespace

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
    if (g_whole_tick) whole_tick(*this);
    if (grab_phase == 3 || grab_phase == 4) boss4_sky_fall(*this);
}

void boss4_think(GoBoss& boss)
{
    boss_as<GoBoss4>(boss).Think();
}
