// GoBoss5's animation states: the events each range fires at its frames, once per pass, also while
// a script plays it; the five slams of the hold; and the three ranges of its defeat.
#include "object/boss/go_boss5_local.h"

#include "core/maths.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_volume = 1024;
constexpr float k_small_arena_floor = 2.0f;

// The roar.
constexpr std::int32_t k_ring = 276;
constexpr std::int32_t k_vortex = 282;
constexpr std::int32_t k_roar_burst = 234;
constexpr float k_roar_push = 0.9f;
constexpr float k_vortex_scale_step = 0.09f;
constexpr float k_vortex_scale_full = 7.0f;
constexpr float k_vortex_depth = -15.0f;
constexpr float k_roar_pull = 0.05f;
constexpr float k_arena_reach = 20.0f;

// The defeat.
constexpr std::int32_t k_defeat_sound = 193;
constexpr std::int32_t k_collapse = 21;
constexpr std::int32_t k_lying = 22;
constexpr std::uint32_t k_script_collapse_tick = 279;
constexpr float k_pull_base = 0.024f;
constexpr float k_pull_per_difficulty = 0.002f;
constexpr std::uint32_t k_ring_start = 50;
constexpr std::uint32_t k_ring_end = 120;
constexpr float k_ring_speed = 0.3f;
constexpr std::uint32_t k_rewards_tick = 120;
constexpr std::uint32_t k_end_tick = 150;

// The event at the frame for the stage: true once, the stage moved on.
bool event_at(GoBoss5& boss, std::int32_t frame, std::int32_t at, std::uint32_t stage)
{
    // Stages climb one at a time, so a range's events fire in their listed order, each once per
    // pass, even when the animation holds or repeats a frame. An event whose frame is never
    // reached holds back every later event of that range. Setting stage back to 0 arms them all
    // again.
    if (frame != at || boss.stage != stage) return false;
    ++boss.stage;
    return true;
}

// Gives the boss's x and z at the height passed in. Callers use it to place effects under or at
// the boss's feet.
D3DXVECTOR3 boss_at(const GoBoss5& boss, float y)
{
    const D3DXVECTOR3 at = boss5_position(boss);
    return {at.x, y, at.z};
}

// The unit vector from the boss to the hero; none without a hero.
std::optional<D3DXVECTOR3> toward_hero(const GoBoss5& boss, bool flat)
{
    if (!g_player) return std::nullopt;
    D3DXVECTOR3 to = matrix_position(g_player->world) - boss5_position(boss);
    // Clearing y before normalising keeps a flat vector horizontal, so a hero standing above or
    // below the boss does not tilt it.
    if (flat) to.y = 0.0f;
    D3DXVec3Normalize(&to, &to);
    return to;
}

float no_turn()
{
    return 0.0f;
}

float half_turn()
{
    return k_pi;
}

// The sweep's arc turns one way or the other, drawn once it is made.
float sweep_turn()
{
    // A draw whose remainder by 3 is 0 gives 1.2, about one draw in three. Every other draw gives
    // -1.0.
    return math_rand_mod(32768) % 3 == 0 ? 1.2f : -1.0f;
}

void idle(GoBoss5& boss, std::int32_t)
{
    // Ranges 0 to 6 only turn the boss toward the hero, at rate 2.
    boss.FacePlayer(2.0f);
}

void place_scaled(GoEffect* effect, const D3DXVECTOR3& at, float scale)
{
    // Applies a uniform scale, no rotation and the given position. A handle whose effect is gone
    // yields null and is skipped.
    if (effect) eft_set_transform(*effect, {scale, scale, scale}, {}, at);
}

void roar_cry(GoBoss5& boss)
{
    // In the small arena the ground ring sits at 2.2 instead of 0.2.
    const float floor = boss.small_arena ? k_small_arena_floor : 0.0f;
    boss.effects[BOSS5_GROUND] =
        ObjHandle<GoEffect>(boss5_spawn(boss, k_ring, {0.0f, floor + 0.2f, 0.0f}, 0.0f, 1.0f));
    // The second phase opens the vortex. The first phase instead drops legs 0 and 3 to y = 0,
    // rebuilds their world matrices, gives each 1 HP and marks the legs active.
    if (boss.phase == BOSS5_PHASE_SECOND) {
        boss.effects[BOSS5_VORTEX] = ObjHandle<GoEffect>(boss5_spawn(boss, k_vortex, {}, 0.0f, 1.0f));
    } else {
        for (const std::size_t slot : {BOSS5_LEG_0, BOSS5_LEG_3})
            if (GoMesh* leg = boss5_object(boss, slot)) {
                const D3DXVECTOR3 at = matrix_position(leg->world);
                matrix_set_position(leg->world, {at.x, 0.0f, at.z});
                leg->UpdateWorldMatrix();
                leg->status.hp = 1.0f;
            }
        boss.legs_active = 1;
    }
    sound_play(186, k_volume);
    boss5_spawn(boss, k_roar_burst, boss5_position(boss), 0.0f, 3.0f);
    boss.tick = 1;
    // The push is the flat hero-ward unit vector scaled by 0.9. With no hero, push keeps its old
    // value.
    if (const auto unit = toward_hero(boss, true)) boss.push = *unit * k_roar_push;
}

void roar(GoBoss5& boss, std::int32_t f)
{
    // Rage is cleared on every frame of range 7, so a roar always ends with rage at 0.
    boss.rage = 0;
    if (event_at(boss, f, 113, 0)) boss5_flash(0.5f);
    if (event_at(boss, f, 115, 1)) roar_cry(boss);
    // From frame 115 on, each call adds 0.09 to effect_scale until it reaches 7; starting from 0
    // that takes 78 calls. Both the ring and the vortex are moved 15 below the boss and share that
    // scale.
    if (f >= 115 && boss.phase == BOSS5_PHASE_SECOND && boss.effect_scale < k_vortex_scale_full) {
        boss.effect_scale += k_vortex_scale_step;
        const D3DXVECTOR3 under = boss_at(boss, k_vortex_depth);
        place_scaled(boss5_effect(boss, BOSS5_GROUND, k_ring), under, boss.effect_scale);
        place_scaled(boss5_effect(boss, BOSS5_VORTEX, k_vortex), under, boss.effect_scale);
    }
    // On frames 115 to 130, outside the small arena, a hero within 20 units of the world origin is
    // drawn toward the boss by 0.05 on each frame. The g_player check makes the toward_hero result
    // present.
    if (f >= 115 && f <= 130 && g_player && !boss.small_arena) {
        const D3DXVECTOR3 hero = matrix_position(g_player->world);
        if (D3DXVec3Length(&hero) < k_arena_reach)
            g_player->push_velocity += *toward_hero(boss, false) * k_roar_pull;
    }
    // Once the second-phase vortex is full after frame 130, the ring stops and the counters reset.
    // The boss then blends into range 9 under the idle pattern. In the first phase the range runs
    // to its end and Think picks what follows.
    if (f > 130 && boss.phase == BOSS5_PHASE_SECOND && boss.effect_scale >= k_vortex_scale_full) {
        boss5_stop_effect(boss, BOSS5_GROUND);
        boss.stage = boss.wait_loops = boss.state_tick = 0;
        boss.pattern = BOSS5_PATTERN_IDLE;
        boss5_start(boss, 9, true);
        boss.anim_frozen = 0;
    }
}

void fade_in(GoBoss5& boss, std::int32_t f)
{
    if (event_at(boss, f, 172, 0)) {
        // At frame 172 alpha starts rising toward 1, by 0.03 per step.
        boss.control.alpha_rate = 0.03f;
        boss.control.alpha_target = 1.0f;
    }
    boss.FacePlayer(5.0f);
}

void wind_up(GoBoss5& boss, std::int32_t f)
{
    // The sweep's handle is kept in BOSS5_SWEEP so that boss5_start_defeat can stop it. A failed
    // spawn leaves the slot as it was.
    if (event_at(boss, f, 185, 0)) {
        sound_play(190, k_volume);
        if (GoEffect* sweep = boss5_effect_on_node(boss, 231, "f_0000", 5.0f, 1.0f, sweep_turn))
            boss.effects[BOSS5_SWEEP] = ObjHandle<GoEffect>(sweep);
    }
    boss.FacePlayer(1.0f);
}

void sky_call(GoBoss5& boss, std::int32_t f)
{
    // The boss tracks the hero quickly until frame 243. It then holds its heading for the two hand
    // spawns, each placed 1 above its node. A missing node is skipped.
    if (f < 243) boss.FacePlayer(10.0f);
    if (event_at(boss, f, 243, 0))
        for (const char* hand : {"f_0028", "f_0067"})
            if (const auto at = boss5_node(boss, hand))
                boss5_spawn(boss, 233, *at + D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f);
    if (event_at(boss, f, 259, 1)) sound_play(172, k_volume);
}

void charge_start(GoBoss5& boss, std::int32_t f)
{
    if (event_at(boss, f, 283, 0)) sound_play(177, k_volume);
    // At frame 310 the move target is set 10 units past the hero along the full 3D direction, with
    // a 0.1 stop radius. speed_factor 0 and anim_frozen then hold the pose while the control
    // carries the boss. Without a hero the target is left unset, but the rest still runs.
    if (!event_at(boss, f, 310, 1)) return;
    if (const auto unit = toward_hero(boss, false)) {
        boss.control.move_velocity = *unit;
        boss.control.move_target = matrix_position(g_player->world) + *unit * 10.0f;
        boss.control.move_stop_radius = 0.1f;
    }
    boss.speed_factor = 0.0f;
    sound_play(171, k_volume);
    boss5_effect_on_node(boss, 238, "f_0008", 5.0f, 1.0f, half_turn);
    boss.anim_frozen = 1;
}

void leap(GoBoss5& boss, std::int32_t f)
{
    // The boss tracks the hero only below frame 400.
    if (f < 400) boss.FacePlayer(6.0f);
    if (event_at(boss, f, 336, 0)) boss5_effect_on_node(boss, 237, "f_0000", 0.0f, 1.0f, no_turn);
}

void stagger(GoBoss5& boss, std::int32_t f)
{
    if (event_at(boss, f, 382, 0)) boss5_flash(0.3f);
    // Below frame 417 the defeat cry repeats whenever state_tick is 5, 45, 85 and so on.
    if (f < 417 && boss.state_tick % 40 == 5) sound_play(k_defeat_sound, k_volume);
    if (event_at(boss, f, 383, 1)) boss5_spawn(boss, 271, boss_at(boss, 0.0f), boss5_heavy_power(), 3.0f);
    if (event_at(boss, f, 397, 2)) boss5_spawn(boss, 271, boss_at(boss, -1.0f), boss5_heavy_power(), 3.0f);
    // Only a script's range 14 freezes, then collapses on its own clock.
    if (boss.next_state == k_collapse) return;
    // The freeze at frame 433 is stage 3. The code below waits in stage 4 until state_tick reaches
    // 279, then starts range 21 itself, without blending and stepped one frame in. It clears the
    // queue to idle so that range 21 runs its own events.
    if (event_at(boss, f, 433, 3)) boss.anim_frozen = 1;
    if (boss.stage != 4 || boss.state_tick != k_script_collapse_tick) return;
    boss.stage = 5;
    sound_play(k_defeat_sound, k_volume);
    boss.wait_loops = boss.state_tick = 0;
    boss.anim_frozen = 0;
    boss.next_pattern = boss.pattern = BOSS5_PATTERN_IDLE;
    boss.next_state = k_collapse;
    boss5_start(boss, k_collapse, false);
    model_anim_advance(boss.body.instance, 1.0f);
}

void pull_hero(GoBoss5& boss)
{
    // The vector is subtracted, so the hero is pushed away from the boss. Example: at difficulty 2
    // the push is 0.024 + 0.004 = 0.028 per frame.
    const auto unit = toward_hero(boss, false);
    if (!unit) return;
    const float pull = k_pull_base + k_pull_per_difficulty * static_cast<float>(play_flag(GF_DIFFICULTY));
    g_player->push_velocity -= *unit * pull;
}

void collapse(GoBoss5& boss, std::int32_t f)
{
    // Sound 195 starts at tick 10. It is stopped with a 1000 fade at frame 670, which also queues
    // the lying range 22.
    if (boss.state_tick == 10) sound_play(195, k_volume);
    // Every 30 ticks below frame 660, including tick 0, a burst spawns with its y scale growing as
    // state_tick / 50. Tick 30 gives 0.6 and tick 90 gives 1.8. Each burst also shakes the camera
    // and flashes.
    if (f < 660 && boss.state_tick % 30 == 0) {
        boss5_spawn(boss, 272, boss_at(boss, 0.1f), boss5_heavy_power(), 3.0f, {},
                    {1.0f, static_cast<float>(boss.state_tick) / 50.0f, 1.0f});
        camera_set_shake(20, 0.2f, 0.0f, 0.2f);
        boss5_flash(0.3f);
    }
    if (event_at(boss, f, 670, 0)) {
        sound_stop(195, 1000);
        boss.next_pattern = BOSS5_PATTERN_IDLE;
        boss.next_state = k_lying;
    }
    pull_hero(boss);
}

void burst_walls(GoBoss5& boss)
{
    D3DXMATRIX turn;
    // Both walls take the boss's yaw less a quarter turn and are moved to the boss. Each plays
    // animation 1 once and fades from 1 to 0 at 1/90 per step, so about 90 steps.
    D3DXMatrixRotationY(&turn, boss.yaw - k_pi / 2.0f);
    for (const std::size_t slot : {BOSS5_WALL_1, BOSS5_WALL_2}) {
        GoMesh* wall = boss5_object(boss, slot);
        if (!wall) continue;
        wall->rotation = turn;
        matrix_set_position(wall->world, boss5_position(boss));
        wall->UpdateWorldMatrix();
        model_anim_play(wall->anim_instance, 1, false, 0, 30);
        wall->alpha = 1.0f;
        wall->alpha_target = 0.0f;
        wall->alpha_rate = 1.0f / 90.0f;
    }
}

void shock_ring(GoBoss5& boss)
{
    // The ring only hurts while state_tick is strictly between 50 and 120.
    if (!g_player || boss.state_tick <= k_ring_start || boss.state_tick >= k_ring_end) return;
    const D3DXVECTOR3 to = matrix_position(g_player->world) - boss5_position(boss);
    // The ring's radius is (state_tick - 50) * 0.3. At tick 70 it is 6, so a hero closer than 6 is
    // struck. The strike repeats on every tick the hero stays inside.
    if (D3DXVec3Length(&to) >= static_cast<float>(boss.state_tick - k_ring_start) * k_ring_speed) return;
    boss_strike_player(boss, {.raise = 40.0f, .factor = 20.0f, .strength = 2});
    if (g_play_state.status.hp < 1.0f) fade_flash(FADE_WHITE, std::nullopt, 0.0f, 0.01f);
}

void lying(GoBoss5& boss, std::int32_t)
{
    // Pinning next_state to 22 makes the range replay, so state_tick keeps counting up to the end
    // tick.
    boss.next_state = k_lying;
    switch (boss.state_tick) {
    case 20:
        boss5_spawn(boss, 273, boss_at(boss, 0.0f), boss5_heavy_power(), 3.0f);
        boss5_flash(0.5f);
        break;
    case 50:
        fade_flash(FADE_WHITE, std::nullopt, 1.0f, 0.01f);
        break;
    case 57:
        sound_play(194, k_volume);
        break;
    case 70:
        burst_walls(boss);
        boss.control.alpha_target = boss.alpha = 0.0f;
        camera_set_shake(20, 0.9f, 0.0f, 0.9f);
        boss5_flash(0.5f);
        break;
    default:
        break;
    }
    shock_ring(boss);
    // A hero below 1 HP stops the rewards and the battle's end from being reached on their ticks.
    if (g_play_state.status.hp < 1.0f) return;
    if (boss.state_tick == k_rewards_tick) {
        combat_grant_rewards(boss.status);
        boss_release_gauge(boss);
    }
    if (boss.state_tick == k_end_tick) boss_end_battle(boss);
}

// The slams of the hold: the fade-in frame F, the slam yaw, the alpha at F, the alpha at the end
// and the state the queue leads on to.
struct Slam {
    // The slam's range number, matched against body.state.
    std::int32_t state;
    // The frame at which the fade-in fires; the blow lands at frame + 15 and the slam ends at
    // frame + 25.
    std::int32_t frame;
    // The yaw given to the blow's spawn.
    float yaw;
    float alpha_at_frame;
    float alpha_at_end;
    // The range queued after this slam; the last row has BOSS5_NONE.
    std::int32_t next;
};
// The rows' frames are 31 apart. Only the first row fades from 1 to 0 across its slam; the others
// go from 0 to 1.
constexpr Slam k_slams[] = {
    {.state = 15,
     .frame = 434,
     .yaw = -k_pi / 4.0f,
     .alpha_at_frame = 1.0f,
     .alpha_at_end = 0.0f,
     .next = 16},
    {.state = 16, .frame = 465, .yaw = 0.0f, .alpha_at_frame = 0.0f, .alpha_at_end = 1.0f, .next = 17},
    {.state = 17, .frame = 496, .yaw = k_pi / 2.0f, .alpha_at_frame = 0.0f, .alpha_at_end = 1.0f, .next = 18},
    {.state = 18,
     .frame = 527,
     .yaw = 3.0f * k_pi / 4.0f,
     .alpha_at_frame = 0.0f,
     .alpha_at_end = 1.0f,
     .next = 19},
    {.state = 19,
     .frame = 558,
     .yaw = k_pi / 4.0f,
     .alpha_at_frame = 0.0f,
     .alpha_at_end = 1.0f,
     .next = BOSS5_NONE}};
constexpr std::int32_t k_last_slam = 19;

void slam_blow(GoBoss5& boss, const Slam& slam)
{
    sound_play(178, k_volume);
    if (slam.state == k_last_slam) sound_play(192, k_volume);
    // The blow is spawned 1000 units up, turned by the row's yaw.
    boss5_spawn(boss, 82, {0.0f, 1000.0f, 0.0f}, boss5_heavy_power(), 3.0f, {0.0f, slam.yaw, 0.0f});
    if (g_player) {
        // The heavy-hurt action is only set while the hero has at least 1 HP. The strike and the
        // facing of pi/2 apply either way.
        if (g_play_state.status.hp >= 1.0f) g_player->script.SetAction(ACTOR_ACTION_HEAVY_HURT);
        boss_strike_player(boss, {.factor = 20.0f, .strength = 1});
        g_player->facing = k_pi / 2.0f;
    }
    camera_set_shake(20, 0.5f, 0.0f, 0.5f);
    boss5_flash(0.5f);
    // The last slam fades the screen to full white at 0.05 per step. The other slams flash full
    // white and fade back over 30 steps.
    if (slam.state == k_last_slam)
        fade_flash(FADE_WHITE, std::nullopt, 1.0f, 0.05f);
    else
        fade_flash(FADE_WHITE, 1.0f, 0.0f, 1.0f / 30.0f);
}

void slam_end(GoBoss5& boss, const Slam& slam)
{
    boss.control.alpha_rate = 0.1f;
    // Clearing stage lets the next row's three events fire when its range starts.
    if (slam.state != k_last_slam) {
        boss.stage = 0;
        boss.alpha = slam.alpha_at_end;
        boss.control.alpha_target = 0.0f;
        boss.next_state = slam.next;
        return;
    }
    // After the last slam, stage 3 matches none of the slam events. The boss freezes, fully
    // opaque, under pattern 19. It then waits 10 extra passes, with state_tick reset.
    boss.stage = 3;
    boss.anim_frozen = 1;
    boss.control.alpha_target = boss.alpha = 1.0f;
    boss.pattern = boss.next_pattern = 19;
    boss.wait_loops = 10;
    boss.state_tick = 0;
}

void slam(GoBoss5& boss, std::int32_t f)
{
    // Only states 15 to 19 reach slam, and each has a row, so the lookup always finds one.
    const Slam& slam = *std::find_if(std::begin(k_slams), std::end(k_slams),
                                     [&](const Slam& row) { return row.state == boss.body.state; });
    if (event_at(boss, f, slam.frame, 0)) {
        boss.control.alpha_rate = 0.1f;
        boss.control.alpha_target = 0.9f;
        boss.alpha = slam.alpha_at_frame;
        // Jumping to frame + 10 shortens the wait. Example for range 16: the fade-in fires at 465
        // and the time jumps to 475. The blow then lands at 480 and the slam ends at 490.
        model_anim_set_time(boss.body.instance, static_cast<float>(slam.frame + 10));
    }
    if (event_at(boss, f, slam.frame + 15, 1)) slam_blow(boss, slam);
    if (event_at(boss, f, slam.frame + 25, 2)) slam_end(boss, slam);
}

// Both bounds of a row are inclusive.
struct StateRow {
    std::int32_t first, last;
    void (*step)(GoBoss5& boss, std::int32_t frame);
};
// States 8, 20 and anything above 22 match no row, so they fire no events.
constexpr StateRow k_boss5_states[] = {
    {.first = 0, .last = 6, .step = idle},       {.first = 7, .last = 7, .step = roar},
    {.first = 9, .last = 9, .step = fade_in},    {.first = 10, .last = 10, .step = wind_up},
    {.first = 11, .last = 11, .step = sky_call}, {.first = 12, .last = 12, .step = charge_start},
    {.first = 13, .last = 13, .step = leap},     {.first = 14, .last = 14, .step = stagger},
    {.first = 15, .last = 19, .step = slam},     {.first = 21, .last = 21, .step = collapse},
    {.first = 22, .last = 22, .step = lying},
};

} // namespace

void boss5_frame_events(GoBoss& boss)
{
    GoBoss5& self = boss_as<GoBoss5>(boss);
    boss5_state_events(self);
    // End-of-tick work runs only when control.mode is 0. The state events above run in every mode.
    if (self.control.mode == 0) boss5_end_of_tick(self);
}

void boss5_state_events(GoBoss5& boss)
{
    const std::int32_t state = boss.body.state;
    const std::int32_t frame = boss_frame_of(boss.body);
    // The first row whose range holds the state runs, and the search stops there.
    for (const StateRow& row : k_boss5_states)
        if (state >= row.first && state <= row.last) {
            row.step(boss, frame);
            return;
        }
}
