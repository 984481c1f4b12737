// GoBoss7's final phase: the return home, the wisps that drain the hero's magic, the ball the hero
// can strike back into the core, the ground traps that pull the hero in and lift it into the dark,
// the falling ring throwers; and the defeat, which sags the giant and bursts it without a fade.
#include "object/boss/go_boss7_local.h"

#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_scene.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"

namespace {

constexpr std::int32_t k_flat_volume = 1024;
constexpr std::uint32_t k_fade_black = 0x000000;

// ---- Small pieces ------------------------------------------------------------------------------------

// The region forced unless it is forced already, so a running blend is not restarted.
void hold_region(std::int32_t region, float rate)
{
    if (g_region_camera.forced_index != region) region_camera_force(region, rate);
}

bool glow_lit(const GoBoss7& boss)
{
    return static_cast<bool>(boss.shared.effect_slots[BOSS7_GLOW_SLOT]);
}

bool ball_out(const GoBoss7& boss)
{
    return static_cast<bool>(boss.shared.effect_slots[BOSS7_BALL_SLOT]);
}

// A ball in flight is called off: its body effect asked to stop (the shot halts and ends with it),
// the slot and the timer cleared. Whether it was ever struck back and which attacks follow stay.
void ball_called_off(GoBoss7& boss)
{
    if (!ball_out(boss)) return;
    boss_stop_effect(boss.shared.effect_slots[BOSS7_BALL_SLOT]);
    boss.shared.ball_state[BOSS7_BALL_TIMER] = 0;
}

float hero_hp()
{
    return g_play_state.status.hp;
}

// ---- Sub-state 0: back home ------------------------------------------------------------------------

void return_home(GoBoss7& boss)
{
    boss.AimMainBody(1, 10.0f);
    boss.AimSideFrame(1, 10.0f);
    if (boss.state_timer > 60) {
        boss.MoveMainBodyTo(0, 1.0f);
        boss.MoveSideFrameTo(3);
        boss.sub_state = BOSS7_FINAL_ATTACKS;
        boss.state_timer = 0;
        boss.drain = 0;
    }
    ++boss.state_timer;
}

// ---- Sub-state 1: the attacks ------------------------------------------------------------------------

void core_glow(GoBoss7& boss)
{
    if (boss.body.state == BOSS7_BODY_BALL_STRUCK || glow_lit(boss)) return;
    boss.shared.effect_slots[BOSS7_GLOW_SLOT] =
        ObjHandle<GoEffect>(boss7_effect_on_node(boss, boss.models[0], BOSS7_BALL_NODE, 240, 0.0f, 2, false));
}

void drain_wisps(GoBoss7& boss)
{
    ++boss.second_timer;
    if (boss.second_timer <= 30 || boss.second_timer >= 180) return;
    if (boss.second_timer == 31) {
        boss.drain = 110;
        const D3DXVECTOR3 at = boss7_position(boss);
        sound_play_at(BOSS7_SOUND_ONSLAUGHT, at.x, at.y, at.z);
    }
    if (boss.tick_count % 16 == 0)
        boss7_drain_shot(boss, boss.models[0], BOSS7_BALL_NODE, {.speed = 0.05f, .accel = 0.01f});
}

void launch_ball(GoBoss7& boss)
{
    if (boss.second_timer <= 180 || boss.body.state == BOSS7_BODY_BALL_STRUCK || ball_out(boss) || !g_player)
        return;
    const auto core = boss7_node_of(boss.models[0], BOSS7_BALL_NODE);
    if (!core) return;
    GoXx* ball = boss7_shot(boss, {.motion = 36,
                                   .effect_id = 349,
                                   .pos = *core,
                                   .dir = boss7_unit_toward(*core, actor_position(*g_player)),
                                   .speed = 0.2f,
                                   .effect_time = 10.0f,
                                   .effect_speed = 1.0f,
                                   .homing_period = 1,
                                   .turn_rate = 0.01745329f,
                                   .motion_b = 1.0f,
                                   .motion_c = 9999.0f});
    sound_play_at(215, core->x, core->y, core->z);
    if (ball) boss.shared.effect_slots[BOSS7_BALL_SLOT] = ball->area<ShotParams>().body_effect;
}

void lay_trap(GoBoss7& boss, const Boss7Difficulty& d)
{
    hold_region(1, 0.01f);
    if (boss.state_timer <= 300 + d.trap_interval || !g_player) return;
    if (math_rand_mod(100) >= 6 + d.trap_chance) return;
    const D3DXVECTOR3 hero = actor_position(*g_player);
    const D3DXVECTOR3 at(hero.x, 0.25f, hero.z);
    boss.shared.effect_slots[BOSS7_TRAP_SLOT] = ObjHandle<GoEffect>(boss7_effect(boss, 344, at, 0.0f, 0));
    boss.trap_timer = boss.state_timer = 0;
    sound_play_at(221, at.x, at.y, at.z);
}

void drop_ring_thrower(GoBoss7& boss, const Boss7Difficulty& d)
{
    hold_region(10, 0.01f);
    if (boss.trap_timer <= 200 + d.trap_interval) return;
    if (math_rand_mod(100) >= 8 + d.trap_chance) return;
    const float x = math_rand_range(-6.0f, 6.0f);
    const D3DXVECTOR3 at(x, 0.25f, 5.0f + math_rand_range(-6.0f, 6.0f));
    boss7_shot(boss,
               {.motion = 37, .effect_id = 246, .pos = at, .dir = {0.0f, 0.0f, -1.0f}, .effect_speed = 1.0f});
    boss.state_timer = boss.trap_timer = 0;
    sound_play_at(221, at.x, at.y, at.z);
}

// The traps and the ring throwers take turns, each ball struck home turning them over; on Normal
// none comes before the hero has struck the ball back once.
void ground_attacks(GoBoss7& boss, const Boss7Difficulty& d)
{
    const bool armed = scene_difficulty_index() > 0 || boss.shared.ball_state[BOSS7_BALL_RETURNED] != 0;
    if (!armed || boss.status.hp < 1.0f || hero_hp() < 1.0f) return;
    ++boss.state_timer;
    ++boss.trap_timer;
    if (boss.shared.ball_state[BOSS7_BALL_MODE] == 0)
        lay_trap(boss, d);
    else
        drop_ring_thrower(boss, d);
}

void grab(GoBoss7& boss)
{
    boss.damage_ignored = 1;
    fade_flash(FADE_WHITE, 1.0f, 0.0f, 1.0f / 30.0f);
    boss.shared.effect_slots[BOSS7_TRAP_SLOT] = {};
    boss.grab_position = actor_position(*g_player);
    region_camera_force(4, 0.05f);
    boss.sub_state = BOSS7_FINAL_HELD;
    boss.drain = boss.second_timer = 0;
    ball_called_off(boss);
}

// Inside its window the trap pulls the hero toward it; a hero standing on it is grabbed.
void trap_pull(GoBoss7& boss, const Boss7Difficulty& d)
{
    const GoEffect* trap = boss.shared.effect_slots[BOSS7_TRAP_SLOT].get();
    if (!trap) return;
    const auto t = static_cast<std::int32_t>(boss.state_timer);
    if (g_player && t > 60 + d.pull_start && t < 140 + d.pull_end) {
        GoActor& hero = *g_player;
        const D3DXVECTOR3 centre = matrix_position(trap->world);
        const D3DXVECTOR3 at = actor_position(hero);
        const D3DXVECTOR3 flat(at.x - centre.x, 0.0f, at.z - centre.z);
        const float strength =
            0.025f + 0.0025f * d.pull_factor * static_cast<float>(scene_difficulty_index());
        hero.push_velocity -= boss7_unit_toward(D3DXVECTOR3(), flat) * strength;
        if (hero.on_ground && D3DXVec3LengthSq(&flat) <= 0.2f) {
            grab(boss);
            return;
        }
    }
    if (boss.state_timer >= 140) boss.shared.effect_slots[BOSS7_TRAP_SLOT] = {};
}

void final_attacks(GoBoss7& boss)
{
    boss.AimMainBody(0, 10.0f);
    if (boss.main_mover.stop_radius != 0.0f || boss.side_mover.stop_radius != 0.0f) return;
    boss.hp_floor = 0;
    core_glow(boss);
    drain_wisps(boss);
    launch_ball(boss);
    const Boss7Difficulty& d = k_boss7_difficulty[scene_difficulty_index()];
    ground_attacks(boss, d);
    trap_pull(boss, d);
}

// ---- Sub-state 2: the grab -----------------------------------------------------------------------------

// One tick's blow of the dark on the held hero: a one-node chain of the boss's, tried once at the
// hero and gone; a fresh attack id each tick, so the hero's hit-once list does not swallow it.
void dark_pulse(GoBoss7& boss, GoActor& hero)
{
    GoXx* pulse = obj_create<GoXx>(g_pool_xx);
    if (!pulse) return;
    goxx_init_hit_chain(
        {.owner_kind = HIT_CHAIN_OWNER_SHOT, .part_index = 0, .radius = 0.5f, .notify = 1, .node_count = 1},
        *pulse);
    const D3DXVECTOR3 at = actor_position(hero);
    matrix_set_position(pulse->world, at);
    pulse->hit_shape.centre = at;
    pulse->status = boss.status;
    pulse->status.atk -= 3.0f;
    pulse->status.def = 999.0f;
    combat_init_attack(*pulse, 1, COMBAT_SIDE_ENEMY, 1, 0.0f, 1.0f, 0.5f, go_next_object_id(GO_CLASS_BOSS7),
                       0, 0, ATTACK_ELEMENT_NONE);
    combat_try_hit_player_side(hero, *pulse, true);
    go_kill(*pulse);
}

void lifted(GoBoss7& boss)
{
    region_camera_force(9, 100.0f);
    boss.grab_position.y = 100.0f;
    const D3DXVECTOR3 at = boss.grab_position;
    if (g_player) {
        player_set_held(*g_player, true);
        g_player->last_safe_position.y = 500.0f;
        g_player->script.SetAction(ACTOR_ACTION_JUMP);
    }
    boss7_effect(boss, 348, at, 0.0f, 0);
    sound_play(222, k_flat_volume);
}

void released(GoBoss7& boss)
{
    fade_flash(FADE_WHITE, 0.0f, 1.0f, 1.0f);
    region_camera_force(1, 0.1f);
    region_camera_restart();
    if (g_player) player_set_held(*g_player, false);
    boss.grab_position.y = 0.0f;
}

void grab_over(GoBoss7& boss)
{
    fade_flash(FADE_WHITE, 1.0f, 0.0f, 1.0f / 120.0f);
    boss.sub_state = BOSS7_FINAL_ATTACKS;
    boss.second_timer = boss.state_timer = 0;
    if (g_player)
        g_player->script.RequestAction(hero_hp() >= 1.0f ? ACTOR_ACTION_DOWN : ACTOR_ACTION_DEFEAT, false);
    ball_called_off(boss);
    boss.damage_ignored = 0;
}

// The held hero kept at the point as it stands, without a placement's ground snap, so that its
// fall guard stays where the lift put it.
void pin_hero(GoActor& hero, const D3DXVECTOR3& at)
{
    matrix_set_position(hero.world, at);
    hero.previous_position = at;
    hero.hit_shape.centre = at;
}

void held_in_the_dark(GoBoss7& boss)
{
    if (boss.state_timer == 150) {
        fade_flash(k_fade_black, 1.0f, 0.0f, 1.0f / 60.0f);
        boss.second_timer = 1;
    }
    ++boss.state_timer;
    if (boss.second_timer != 0) ++boss.second_timer;
    const std::uint32_t t = boss.second_timer;
    if (t == 10) lifted(boss);
    if (t == 180) region_camera_force(5, 0.006f);
    if (t == 480) {
        sound_play(223, k_flat_volume);
        boss.rise_speed = 0.0075f;
    }
    if (t >= 480 && t < 650) {
        boss.grab_position.y += boss.rise_speed;
        boss.rise_speed *= 1.03f;
    }
    if (t >= 480 && t <= 650 && g_player) dark_pulse(boss, *g_player);
    if (t == 650) released(boss);
    if (t == 670) grab_over(boss);
    if (t != 650 && g_player) pin_hero(*g_player, boss.grab_position);
}

} // namespace

void boss7_final_phase(GoBoss7& boss)
{
    // The drain's step of the state timer belongs to phase 1's onslaught: here the timer paces
    // the traps and the grab alone.
    const std::uint32_t timer = boss.state_timer;
    boss.DrainMagic();
    boss.state_timer = timer;
    switch (boss.sub_state) {
    case BOSS7_FINAL_RETURN:
        return_home(boss);
        break;
    case BOSS7_FINAL_ATTACKS:
        final_attacks(boss);
        break;
    case BOSS7_FINAL_HELD:
        held_in_the_dark(boss);
        break;
    default:
        break;
    }
}

void boss7_defeat(GoBoss7& boss)
{
    boss.AimMainBody(1, 10.0f);
    const std::int32_t story_flag = boss_class(boss.class_code)->story_flag;
    if (play_flag(GF_TIME_ATTACK) != 0 || play_flag(story_flag) == 0) boss_end_battle(boss);
    play_flag(GF_TA_CLOCK_STARTED) = 0;
    if (boss.body.state != BOSS7_BODY_DEFEAT) {
        boss.SetPartAnimation(BOSS7_BODY_DEFEAT, 1, 0);
        boss.StartSides(BOSS7_HANDS_SINK);
        hold_region(1, 0.05f);
        for (ObjHandle<GoEffect>& flame : boss.flame.flames)
            boss_stop_effect(flame);
    }
    if (boss_range_ended(boss.body)) {
        boss.defeat_fading = 1;
        boss.shared.state_bits |= BOSS7_ICE_RELEASE;
    }
    if (boss.defeat_ticks == 0) boss7_effect(boss, 390, boss7_position(boss), 0.0f, 0);
    if (boss.defeat_ticks >= 180) boss_release_gauge(boss);
    ++boss.defeat_ticks;
}

void boss7_defeat_extras(GoBoss&)
{
    sound_play(224, k_flat_volume);
    player_powerups_clear();
}
