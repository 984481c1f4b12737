// The hero's update, the entry of kind 0 in the kind table: its control or its death, the shared
// actor steps, its own attack, its landings and the scene's bounds.
#include "object/actor/actor_local.h"

#include "game/g_achievements.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "object/actor/player_hud.h"

#include <algorithm>
#include <cmath>

namespace {

// Ticks of defeat_counter after the fall at which the game-over screen opens.
constexpr std::int32_t k_game_over_tick = 100;
constexpr std::int32_t k_plunge_class = 2;
constexpr std::int32_t k_plunge_wave = 12;
constexpr std::int32_t k_plunge_wave_double_jump = 9;
constexpr float k_plunge_wave_ahead = 0.6f;
constexpr float k_plunge_wave_height = 0.2f;
constexpr float k_plunge_wave_scale = 0.75f;
constexpr std::int32_t k_landing_double_jump_delay = 6;

// The killing blow does not count: the battle ends and the hero stands up with 1 HP.
void stand_up_undying(GoActor& actor)
{
    // The no-death flag also ends any battle and unseals sealed foes.
    play_flag(GF_BATTLE) = play_flag(GF_SEALED_FOES_OPEN) = 0;
    // Both copies of the hit points are set, so the next status update keeps the hero standing.
    actor.status.hp = g_play_state.status.hp = 1.0f;
    player_sync_hud_gauges();
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
    play_update_status();
    actor.move_speed_x = actor.move_speed_z = 0.0f;
}

void fall(GoActor& actor)
{
    achv_count_faq();
    // A count of 1 marks the fall as done, so later death ticks only count up.
    actor.defeat_counter = 1;
    actor.control_input = ActorControlInput{};
    player_control_state(actor).requested_magic = PLAYER_NO_MAGIC_REQUEST;
    actor.move_speed_x = actor.move_speed_z = 0.0f;
    // Clearing HIT_ACTIVE takes the fallen hero out of hit checks.
    actor.hit_shape.class_bits &= ~HIT_ACTIVE;
}

void make_plunge_wave(GoActor& actor, const PlayerControl& control)
{
    const std::int32_t id = control.double_jump != 0 ? k_plunge_wave_double_jump : k_plunge_wave;
    const D3DXVECTOR3 at = actor_position(actor);
    // The wave appears 0.6 ahead along the attack facing, 0.2 above the ground height.
    const D3DXVECTOR3 point(at.x + k_plunge_wave_ahead * std::cos(actor.attack_facing),
                            actor.ground_height + k_plunge_wave_height,
                            at.z + k_plunge_wave_ahead * std::sin(actor.attack_facing));
    const D3DXVECTOR3 scale(k_plunge_wave_scale, k_plunge_wave_scale, k_plunge_wave_scale);
    eft_spawn(id, point, D3DXVECTOR3(0.0f, 0.0f, 0.0f), scale, actor.submerged, COMBAT_SIDE_PLAYER,
              &actor.status, 0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
}

void land(GoActor& actor)
{
    actor.event_bits = 0;
    if (!actor.wading && !actor.submerged) actor_play_footstep(0, actor);
    actor.script.locals[PLAYER_LOCAL_JUMPED] = actor.script.locals[PLAYER_LOCAL_DASH_JUMP] = 0;
    PlayerControl& control = player_control_state(actor);
    // A finishing plunge makes a wave instead of toggling the stepped bit.
    if (control.finisher && player_action_class(actor.script.current_action) == k_plunge_class)
        make_plunge_wave(actor, control);
    else
        actor.walk_flags ^= ACTOR_WALK_STEPPED;
    control.finisher = 0;
    control.air_combo = 0;
    control.double_jump = 0;
    control.double_jump_delay = k_landing_double_jump_delay;
    // Resetting this counter makes the next burn on liquid hurt on its first tick.
    control.floor_counter = 0;
}

// Bounds read the wrong way round still give one defined place: the maximum wins.
float hold_between(float value, float low, float high)
{
    // For example, a value of 4 with a low of 5 and a high of 3 gives min(5, 3) = 3.
    return std::min(std::max(value, low), high);
}

void hold_in_scene_bounds(GoActor& actor)
{
    if (!play_flag(GF_SCENE_BOUNDS)) return;
    // The world position and the hit shape's centre are written together so that they stay in
    // step.
    actor.world._41 = actor.hit_shape.centre.x =
        hold_between(actor.world._41, g_play_state.area_min_x, g_play_state.area_max_x);
    actor.world._43 = actor.hit_shape.centre.z =
        hold_between(actor.world._43, g_play_state.area_min_z, g_play_state.area_max_z);
}

void whole_tick(GoActor& actor)
{
    // A living hero reads the pad; a downed one runs the death update in its place.
    if (actor.status.hp >= 1.0f)
        player_read_pad(actor);
    else
        player_death_update(actor);
    actor_physics_step(actor);
    actor_resolve_body_collisions(actor);
    const D3DXVECTOR3 at = actor_position(actor);
    combat_apply_attack(&at, COMBAT_SIDE_PLAYER, actor, actor.attack_facing);
    actor_environment_step(actor);
}

} // namespace

void player_death_update(GoActor& actor)
{
    if (play_flag(GF_NO_DEATH)) {
        stand_up_undying(actor);
        return;
    }
    if (actor.defeat_counter == 0) {
        fall(actor);
    } else if (actor.defeat_counter < k_game_over_tick && ++actor.defeat_counter == k_game_over_tick) {
        gameover_open();
    }
    // The script steps on every death tick, including the tick of the fall.
    actor.script.Step(&actor);
}

void player_update(GoActor& actor)
{
    // While paused, the hero does not move, but the region step and drawing still run.
    if (!g_paused) {
        if (g_whole_tick)
            whole_tick(actor);
        else
            actor_physics_step(actor);
        // Landing is handled after physics, which sets the landed event.
        if (actor.event_bits & ACTOR_EVENT_LANDED) land(actor);
        hold_in_scene_bounds(actor);
    }
    actor_region_step(actor);
    if (g_draw_frame) actor_draw(actor);
}
