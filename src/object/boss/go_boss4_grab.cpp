// GoBoss4's grab and the sky fall: the palm sweeps the floor for the hero, carries a caught hero
// far above the arena and lets it fall back down a shaft past stone platforms, with white fades
// round the carry and the return.
#include "object/boss/go_boss4_local.h"

#include "core/maths.h"
#include "game/g_fade.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_region.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/actor/player_hud.h"

#include <algorithm>
#include <numbers>

namespace {

// Angles below are in radians.
constexpr float k_pi = std::numbers::pi_v<float>;

// The grab's phases: swinging, holding the hero, carried up, falling, the return's fade.
constexpr std::int32_t k_swinging = 0;
constexpr std::int32_t k_holding = 1;
constexpr std::int32_t k_carried = 2;
constexpr std::int32_t k_falling = 3;
// boss4_wait_ended sets this phase once the falling hero passes the fade band, and bring_back sets
// the phase back to swinging.
constexpr std::int32_t k_returning = 4;

// palm() looks this node up in model 0 and offsets it sideways by the swing's parity.
constexpr const char* k_palm_node = "f_0037";
// This is compared against a squared length, so the palm catches within about 1.58 units, since
// 1.58 squared is about 2.5.
constexpr float k_catch_reach_sq = 2.5f;
constexpr float k_first_swing_yaw = k_pi / 8.0f;
// This is 7π/8, the heading of every odd-numbered swing.
constexpr float k_second_swing_yaw = 2.7488937f;
// This is 0.45π, the heading the body holds while it carries the hero up.
constexpr float k_carry_yaw = 1.4137167f;
// The body is put here at every end of the grab.
const D3DXVECTOR3 k_home(35.0f, 10.0f, 34.0f);
const D3DXVECTOR3 k_sky(35.0f, 490.0f, 35.0f);
const D3DXVECTOR3 k_shaft_top(35.0f, 500.0f, 34.0f);
const D3DXVECTOR3 k_held_up(35.0f, 500.0f, 35.0f);
const D3DXVECTOR3 k_return(35.0f, 30.0f, 20.0f);
// A caught hero's last safe height is set up here, at the shaft.
constexpr float k_held_safe_y = 505.0f;

// These are the rates of the white fades: the catch, the carry, the fall and the return.
constexpr float k_catch_fade = 0.03f;
constexpr float k_carry_fade = 0.006f;
constexpr float k_fall_fade = 0.01f;
constexpr float k_return_fade = 0.005f;

// Camera region 1 follows the hero up the shaft and back.
constexpr int k_grab_region = 1;
constexpr float k_carry_offset_y = -6.9f;
constexpr float k_carry_distance = 22.0f;
// The camera's clamp top is raised so that it can follow the hero up to around y 500.
constexpr float k_carry_clamp_top = 700.0f;
constexpr float k_return_offset_y = 1.5f;
constexpr float k_return_distance = 18.0f;

// The fall: a level every 40 below the shaft's top, its platform striking on its side.
constexpr std::uint32_t k_wait_ticks = 100;
// A falling hero who drops below this height is put back at the shaft's top, so the fall loops
// until the return starts.
constexpr float k_lift_below = 100.0f;
// The fade to the return starts only while the hero is between 200 and 250 high.
constexpr float k_fade_band_low = 200.0f;
constexpr float k_fade_band_high = 250.0f;
constexpr float k_return_below = 150.0f;
// Level n stands at 500 - 40n and is raised once the hero is less than 80 above it. For example,
// level 2 (y 420) is raised when the hero drops below 500.
constexpr float k_level_top = 500.0f;
constexpr float k_level_step = 40.0f;
constexpr float k_level_reach = 80.0f;
constexpr float k_platform_z = 30.0f;
constexpr float k_platform_scale = 4.0f;
// A platform's top is its level's y plus 10, and it strikes a hero inside the 4 units below that
// top.
constexpr float k_platform_lift = 10.0f;
constexpr float k_platform_depth = 4.0f;
constexpr std::int32_t k_grey_slab = 283;
constexpr std::int32_t k_red_slab = 284;
constexpr std::int32_t k_slab_burst = 285;
// These levels get the grey slab and no platform record, so they never strike.
constexpr std::int32_t k_grey_levels[] = {0, 1, 7, 8, 9};
constexpr float k_west_side_below = 40.0f;
constexpr float k_east_side_above = 30.0f;
constexpr float k_shaft_z = 28.0f;
constexpr float k_shaft_x0 = 28.0f;
constexpr float k_shaft_x1 = 42.0f;
constexpr float k_spent_y = 1000.0f;

// g_player must be non-null; every caller checks it first.
D3DXVECTOR3 hero_at()
{
    return matrix_position(g_player->world);
}

// The body turned to the heading at once.
void face(GoBoss4& boss, float yaw)
{
    boss.yaw = yaw;
    boss.control.yaw_target = yaw;
    boss.control.turn_speed = 0.0f;
    // D3DXMatrixRotationY rewrites the whole matrix, so the fourth row is saved first and restored
    // after.
    const D3DXVECTOR3 velocity(boss.rotation._41, boss.rotation._42, boss.rotation._43);
    D3DXMatrixRotationY(&boss.rotation, yaw);
    boss.rotation._41 = velocity.x;
    boss.rotation._42 = velocity.y;
    boss.rotation._43 = velocity.z;
}

void go_home(GoBoss4& boss)
{
    matrix_set_position(boss.world, k_home);
    face(boss, 0.0f);
}

// With an odd grab_count the palm point sits one unit toward +x; with an even one it sits one unit
// toward -x, always 0.5 up. For example, count 0 gives node + (-1, 0.5, 0).
std::optional<D3DXVECTOR3> palm(const GoBoss4& boss)
{
    const auto at = boss4_node(boss, k_palm_node);
    if (!at) return std::nullopt;
    const float side = boss.grab_count % 2 != 0 ? 1.0f : -1.0f;
    return *at + D3DXVECTOR3(side, 0.5f, 0.0f);
}

RegionCamera* grab_camera()
{
    return g_region_cameras.at(k_grab_region);
}

// The camera follows the hero, starting from where the hero stands now.
void follow_hero(float offset_y, float distance)
{
    RegionCamera* region = grab_camera();
    if (!region || !g_player) return;
    region->block.target.mode = CAMERA_POINT_FOLLOW;
    region->block.target.fixed_point = vec3_from_d3dx(hero_at());
    region->block.offset.y = offset_y;
    region->block.eye.orbit_distance = distance;
}

// The grab phase is set to holding here, so boss4_carry_hero pins the hero to the palm on this
// same call. The camera is fixed at the catch point and the fade starts toward white.
void catch_hero(GoBoss4& boss)
{
    GoActor& hero = *g_player;
    boss.grab_phase = k_holding;
    hero.script.SetAction(ACTOR_ACTION_WALK);
    PlayerControl& control = player_control_state(hero);
    control.double_jump = 0;
    control.take_off_countdown = 0;
    hero.last_safe_position.y = k_held_safe_y;
    if (RegionCamera* region = grab_camera()) {
        region->block.target.mode = CAMERA_POINT_FIXED;
        region->block.target.fixed_point = vec3_from_d3dx(hero_at());
    }
    fade_flash(FADE_WHITE, std::nullopt, 1.0f, k_catch_fade);
    boss4_sound_at(163, boss4_position(boss));
}

// Called at the end of the swing that caught the hero. It restarts the grab state from the sky and
// sets the carried phase, which boss4_carry_hero turns into the fall on its next call.
void carry(GoBoss4& boss)
{
    matrix_set_position(boss.world, k_sky);
    boss.stagger_request = 0;
    face(boss, k_carry_yaw);
    boss.StartState(BOSS4_STATE_GRAB);
    if (g_player) actor_set_position(k_shaft_top, *g_player, 0.0f);
    StatusBlock& status = g_play_state.status;
    // Half of max MP is added, capped at max. For example, max 100 and mp 70 give min(100, 120) =
    // 100.
    status.mp = std::min(status.max_mp, status.mp + status.max_mp / 2.0f);
    g_play_state.magic_charge = 0.0f;
    g_play_state.charge_level = 0;
    player_sync_hud_gauges();
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_BASE;
    play_update_status();
    boss.grab_phase = k_carried;
    follow_hero(k_carry_offset_y, k_carry_distance);
    if (RegionCamera* region = grab_camera()) region->block.target.clamp_box.max.y = k_carry_clamp_top;
    // The fall's counters are reset, so the levels start again at the shaft's top.
    boss.fall_level = 0;
    boss.platform_count = 0;
    fade_flash(FADE_WHITE, 1.0f, 0.0f, k_carry_fade);
    region_camera_force_snap();
}

// The hero is put back on the arena and the body is put home. The boss then goes to recovery with
// the swing count left as it was.
void bring_back(GoBoss4& boss)
{
    fade_flash(FADE_WHITE, 1.0f, 0.0f, k_return_fade);
    actor_set_position(k_return, *g_player, 0.0f);
    boss.grab_phase = k_swinging;
    boss.stagger_request = 0;
    go_home(boss);
    follow_hero(k_return_offset_y, k_return_distance);
    region_camera_force_snap();
    boss.StartState(BOSS4_STATE_RECOVERY);
}

void raise_level(GoBoss4& boss)
{
    // Only this draw's parity matters: even puts the platform on the -x half, odd turns it by π
    // onto the +x half.
    const std::int32_t side = math_rand_mod(100);
    const float level_y = k_level_top - k_level_step * static_cast<float>(boss.fall_level);
    const D3DXVECTOR3 rotation(0.0f, static_cast<float>(side % 2) * k_pi, 0.0f);
    const D3DXVECTOR3 scale(k_platform_scale, k_platform_scale, k_platform_scale);
    const D3DXVECTOR3 at(35.0f, level_y, k_platform_z);
    const bool grey = std::find(std::begin(k_grey_levels), std::end(k_grey_levels), boss.fall_level) !=
                      std::end(k_grey_levels);
    GoEffect* slab = boss4_effect(boss, grey ? k_grey_slab : k_red_slab, at, 3.0f, scale, rotation);
    // Levels past the 12 records still get a slab, but it is not tracked and so never strikes.
    if (!grey && boss.platform_count < static_cast<std::int32_t>(BOSS4_PLATFORMS))
        boss.platforms[boss.platform_count++] = {ObjHandle<GoEffect>(slab), boss.fall_level,
                                                 level_y + k_platform_lift, side};
    ++boss.fall_level;
}

void strike_from(GoBoss4& boss, Boss4Platform& platform, GoEffect& slab)
{
    const D3DXVECTOR3 hero = hero_at();
    const bool on_side = platform.side % 2 == 0 ? hero.x < k_west_side_below : hero.x > k_east_side_above;
    // The hero must be less than 4 below the top and on the platform's half. For example, side 37
    // is odd, so it needs hero x > 30.
    if (!(hero.y > platform.top - k_platform_depth && hero.y < platform.top) || !on_side) return;
    boss_strike_player(boss, {});
    const D3DXVECTOR3 at(35.0f, k_level_top - k_level_step * static_cast<float>(platform.level),
                         k_platform_z);
    const D3DXVECTOR3 rotation(0.0f, static_cast<float>(platform.side % 2) * k_pi, 0.0f);
    boss4_effect(boss, k_slab_burst, at, 3.0f, {k_platform_scale, k_platform_scale, k_platform_scale},
                 rotation);
    boss4_sound_at(164, at);
    // The slab is moved far above the shaft and asked to stop.
    slab.world._42 = k_spent_y;
    slab.stop_request = 1;
    // The handle is cleared, so boss4_sky_fall skips this platform from then on and each platform
    // strikes at most once.
    platform.effect = {};
}

// The hero falls down the shaft: held at its z and between its walls.
void hold_in_shaft()
{
    GoActor& hero = *g_player;
    D3DXVECTOR3 at = hero_at();
    // The hero is pinned to the shaft's z and kept between its walls; for example, x 45 becomes
    // 42. The last safe x and z follow the same clamp.
    at.z = k_shaft_z;
    at.x = std::clamp(at.x, k_shaft_x0, k_shaft_x1);
    matrix_set_position(hero.world, at);
    hero.last_safe_position.x = at.x;
    hero.last_safe_position.z = at.z;
}

} // namespace

// The count is reset, so the first swing uses the -x palm offset and the swing limit in
// boss4_swing_ended counts from zero.
void boss4_start_grab(GoBoss4& boss)
{
    face(boss, k_first_swing_yaw);
    boss.rage = 0;
    boss.stagger_request = 0;
    boss.grab_count = 0;
    boss.StartState(BOSS4_STATE_GRAB);
}

void boss4_carry_hero(GoBoss4& boss)
{
    if (!g_player) return;
    const auto hand = palm(boss);
    // While swinging, the body keeps its own height but tracks the hero's x and z, so the palm
    // sweeps where the hero stands. A hero at 0 HP is not caught.
    if (boss.body.state == BOSS4_STATE_GRAB && boss.grab_phase == k_swinging) {
        const D3DXVECTOR3 hero = hero_at();
        matrix_set_position(boss.world, D3DXVECTOR3(hero.x, matrix_position(boss.world).y, hero.z));
        if (hand) {
            const D3DXVECTOR3 d = *hand - hero;
            if (D3DXVec3LengthSq(&d) < k_catch_reach_sq && g_play_state.status.hp > 0.0f) catch_hero(boss);
        }
    }
    // The fade is forced to full white while the hero is moved to the top, hiding the jump.
    if (boss.grab_phase == k_carried) {
        boss.grab_phase = k_falling;
        g_fade.value = 1.0f;
        actor_set_position(k_held_up, *g_player, 0.0f);
    } else if (boss.grab_phase == k_holding && hand) {
        actor_set_position(*hand, *g_player, 0.0f);
    }
}

// grab_count is raised before the switch, so the new value picks both the limit and the next
// heading. grab_tick stamps the start of the wait that boss4_wait_ended measures.
void boss4_swing_ended(GoBoss4& boss)
{
    ++boss.grab_count;
    boss.grab_tick = boss.boss_tick;
    switch (boss.grab_phase) {
    case k_falling:
        go_home(boss);
        boss.StartState(BOSS4_STATE_WAIT);
        return;
    case k_holding:
        carry(boss);
        return;
    case k_swinging:
    case k_returning:
        boss.stagger_request = 0;
        // Swings stop once the count passes 2·difficulty + 1. For example, difficulty 1 allows 4
        // swings and difficulty 0 allows 2.
        if (boss.grab_count > 2 * boss.difficulty + 1) {
            go_home(boss);
            boss.StartState(BOSS4_STATE_RECOVERY);
            return;
        }
        face(boss, boss.grab_count % 2 != 0 ? k_second_swing_yaw : k_first_swing_yaw);
        boss.StartState(BOSS4_STATE_GRAB);
        return;
    default:
        return;
    }
}

void boss4_wait_ended(GoBoss4& boss)
{
    // This counts the boss ticks since the last swing ended.
    const std::uint32_t waited = boss.boss_tick - boss.grab_tick;
    if (g_player && boss.grab_phase == k_falling && hero_at().y < k_lift_below)
        actor_set_position(k_shaft_top, *g_player, 0.0f);
    // The hero falls from about 500, so the fade band (250 down to 200) is passed before the
    // return height of 150. This means the return always comes on a later call than the fade.
    if (g_player && boss.grab_phase == k_falling && waited > k_wait_ticks && hero_at().y > k_fade_band_low &&
        hero_at().y < k_fade_band_high) {
        fade_flash(FADE_WHITE, std::nullopt, 1.0f, k_fall_fade);
        boss.grab_phase = k_returning;
    }
    if (g_player && boss.grab_phase == k_returning && waited > k_wait_ticks && hero_at().y < k_return_below) {
        bring_back(boss);
        return;
    }
    // The wait restarts until the return's conditions hold.
    boss.StartState(BOSS4_STATE_WAIT);
}

void boss4_sky_fall(GoBoss4& boss)
{
    if (!g_player) return;
    // At most one level is raised on each call.
    if (hero_at().y < k_level_top + k_level_reach - k_level_step * static_cast<float>(boss.fall_level))
        raise_level(boss);
    for (std::int32_t i = 0; i < boss.platform_count; ++i)
        if (GoEffect* slab = boss.platforms[i].effect.get()) strike_from(boss, boss.platforms[i], *slab);
    // The hero is held in the shaft after the strikes are checked, on every call while falling.
    hold_in_shaft();
}
