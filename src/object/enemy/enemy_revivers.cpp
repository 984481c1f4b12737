// The reviving enemies: unless the hero wears the ring that makes their defeat final, they lie as
// a corpse for ten seconds and rise again, set up afresh from their cast record. Kind 43 walks,
// leaps aside from the hero's blows on the harder difficulties, lunges and hops up steps; kind 44
// is a wraith in a mist that fades while it rests, can be hit only while half seen and fires a fan
// of four shots.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "gfx/go_effect.h"
#include "gfx/go_particle.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cstddef>
#include <numbers>

namespace {

// The state a revival leaves the risen enemy in, until its countdown sends it idle.
constexpr std::int32_t k_risen = ACTOR_AI_CHILD;
constexpr std::int32_t k_rise_action = 10;
constexpr std::int32_t k_risen_thinks = 60;

// The defeat counter is held just short of the removal while the corpse waits.
constexpr std::int32_t k_counter_end = 255;
constexpr std::int32_t k_counter_held = 254;
// The corpse rises on its 600th defeated tick.
constexpr std::int32_t k_corpse_ticks = 600;

// ---- Kind words -------------------------------------------------------------------------------------

// Both kinds' words begin with the revival's own, so the one defeat hook reads either.
struct RevivalWords {
    std::int32_t stays_down; // 1: this defeat is final
    std::int32_t countdown;  // of the risen state
};
using Kind43Words = RevivalWords;
struct Kind44Words : RevivalWords {
    float visibility;
    ObjHandle<GoEffect> aura;
};

// ---- Kind 44's aura ------------------------------------------------------------------------------------

constexpr std::int32_t k_aura_effect = 178;
constexpr float k_aura_start = -2.0f;
constexpr float k_aura_scale = 1.7f;
const D3DXVECTOR3 k_aura_offset{0.0f, -0.5f, 0.0f};

// The mist rides with the wraith's position only, so it does not tilt or turn with the body; the
// first one is made larger than the one a risen wraith gets.
void start_aura(GoActor& actor, bool scaled)
{
    GoEffect* aura = enemy_start_effect(actor, k_aura_effect, {.power_a = k_aura_start});
    Kind44Words& words = actor.ai.words<Kind44Words>();
    words.aura = ObjHandle<GoEffect>(aura);
    if (aura == nullptr) return;
    const D3DXVECTOR3 scale(k_aura_scale, k_aura_scale, k_aura_scale);
    eft_attach(&k_aura_offset, nullptr, *aura, &actor.world, scaled ? &scale : nullptr,
               EFFECT_FOLLOW_PARENT_POSITION);
}

// The mist and every particle it still has stop at once; an aura the pool already ended is left
// alone.
void end_aura(GoActor& actor)
{
    Kind44Words& words = actor.ai.words<Kind44Words>();
    GoEffect* aura = words.aura.get();
    words.aura = {};
    if (aura == nullptr) return;
    aura->stop_request = 1;
    const std::int32_t count = g_pool_particle.count;
    for (std::int32_t i = 0; i < count; ++i) {
        auto& particle = *static_cast<GoParticle*>(g_pool_particle.active[i]);
        if (!(particle.flags & GO_FLAG_DEAD) && particle.effect.get() == aura) eft_particle_stop(particle);
    }
}

// ---- The revival --------------------------------------------------------------------------------------

constexpr float k_wraith_rise = 0.03f; // of the visibility while the wraith's corpse waits

// What sets one kind's corpse apart: the first tick's own step and how it shows while it waits.
struct RevivalRow {
    void (*first_tick)(GoActor& actor); // null: none
    void (*held)(GoActor& actor);
};

void kind43_held(GoActor& actor)
{
    actor.alpha = 1.0f;
}

void kind44_held(GoActor& actor)
{
    Kind44Words& words = actor.ai.words<Kind44Words>();
    words.visibility = std::min(1.0f, words.visibility + k_wraith_rise);
    actor.alpha = words.visibility;
}

constexpr RevivalRow k_kind43_revival = {.first_tick = nullptr, .held = kind43_held};
constexpr RevivalRow k_kind44_revival = {.first_tick = end_aura, .held = kind44_held};

bool ring_worn()
{
    return (g_play_state.equip_bonus.accessory_bits & PLAYER_EQUIP_REWARDS_RING) != 0;
}

// The set-up counts a new actor in its cast's live count and among the live enemies; the risen
// enemy is the same one that never left play, so both counts are put back.
void set_up_again(GoActor& actor, std::int32_t cast)
{
    std::int32_t& cast_live = g_castinfo.at(static_cast<std::size_t>(cast)).live_count;
    std::int32_t& live_enemies = play_flag(GF_LIVE_ENEMIES);
    const std::int32_t cast_live_before = cast_live;
    const std::int32_t live_enemies_before = live_enemies;
    actor_setup_from_cast(actor, scene_alloc_actor_key(cast), scn_data_cast(cast));
    cast_live = cast_live_before;
    live_enemies = live_enemies_before;
}

void revive(GoActor& actor)
{
    const float facing = actor.facing;
    const std::int32_t cast = actor.cast;
    set_up_again(actor, cast);
    play_apply_level_stats(cast - ACTOR_CAST_ENEMY_FIRST, actor, 0);
    actor.alpha = 1.0f;
    actor.home_point = actor_position(actor);
    actor_respawn_reset(actor, true);
    enemy_ai_start(actor);
    actor.ai.state = k_risen;
    actor.script.RequestAction(k_rise_action, false);
    enemy_set_hittable(actor, false);
    actor.stun = 0;
    actor.facing = actor.attack_facing = facing;
}

void revival_defeat(GoActor& actor, const RevivalRow& row)
{
    RevivalWords& words = actor.ai.words<RevivalWords>();
    if (actor.defeat_counter == 0) {
        if (row.first_tick) row.first_tick(actor);
        if (ring_worn()) words.stays_down = 1;
    }
    if (words.stays_down == 0 && actor.defeat_counter >= k_counter_end) actor.defeat_counter = k_counter_held;
    enemy_defeat_step(actor);
    if (words.stays_down != 0) return;
    row.held(actor);
    std::int32_t& timer = actor.ai.post_defeat_timer;
    timer = std::min(timer, k_corpse_ticks);
    if (timer-- == 1) revive(actor);
}

// The risen state: not hittable while it rises, idle once its countdown runs out.
void risen(GoActor& actor, void (*on_first)(GoActor& actor))
{
    RevivalWords& words = actor.ai.words<RevivalWords>();
    enemy_set_hittable(actor, !enemy_action_playing(actor, k_rise_action));
    if (words.countdown == 0) {
        words.countdown = k_risen_thinks;
        if (on_first) on_first(actor);
    }
    if (--words.countdown == 0) actor_ai_set_idle(actor);
}

// ---- Kind 43 --------------------------------------------------------------------------------------------

constexpr EnemyWalk k_kind43_walk = {
    .base = 30, .span = 0, .stand_chance = 150, .stand_beyond = 7.0f, .stand_base = 15, .stand_span = 45};
constexpr EnemyMelee k_kind43_attack = {
    .reach = 6.0f, .chance = 90, .ticks = 60, .cooldown_extra = 30, .cooldown_span = 45};

// The side leap answers the hero's blows (whatever its control starts but the dash run) on every
// fifth tick counter, at a chance that grows with the cube of the difficulty: never on Normal.
constexpr float k_leap_within = 5.5f;
constexpr std::int32_t k_leap_chance_step = 75; // per mille, times the difficulty cubed
constexpr std::int32_t k_leap_ticks_period = 5;
constexpr std::int32_t k_leap_ticks = 15;
constexpr float k_leap_push = 0.55f;
constexpr float k_leap_turn = 0.2f;       // radians either way
constexpr float k_leap_room = 10.0f;      // the clear way it needs, in pushes
constexpr float k_leap_rise = 0.17f;

constexpr float k_lunge_beyond = 4.0f;
constexpr float k_lunge_push = 0.15f;
constexpr float k_lunge_rise = 0.12f;
constexpr std::int32_t k_lunge_frame = 2;

// Higher steps ask for a higher hop.
struct StepHop {
    float extra, speed;
};
constexpr float k_step_height = 0.35f;
constexpr StepHop k_kind43_steps[] = {{2.0f, 0.2f}, {4.0f, 0.32f}, {8.0f, 0.44f}};

bool hero_swinging()
{
    const std::int32_t action = enemy_hero_action();
    return player_action_from_control(action) && action != PLAYER_ACTION_DASH_RUN;
}

void kind43_side_leap(GoActor& actor)
{
    ActorAi& ai = actor.ai;
    if (ai.move_command == ACTOR_CMD_STOP_TURN || enemy_distance(actor) >= k_leap_within) return;
    const std::int32_t d = scene_difficulty_index();
    if (!enemy_per_mille(k_leap_chance_step * d * d * d) || !hero_swinging() ||
        ai.tick_counter % k_leap_ticks_period != 0)
        return;
    enemy_set_move(actor, ACTOR_CMD_STOP_TURN, k_leap_ticks);
    ai.cooldown = k_leap_ticks;
    const D3DXVECTOR3 aside = enemy_turned(k_leap_push * enemy_flat_unit(-ai.target_vector),
                                           math_rand_range(-k_leap_turn, k_leap_turn));
    HitSegment record;
    if (enemy_segment_hit(actor_position(actor) + D3DXVECTOR3(0.0f, 1.0f, 0.0f), k_leap_room * aside, record))
        return;
    actor.push_velocity += aside;
    actor_jump(actor, k_leap_rise);
}

void kind43_fight(GoActor& actor)
{
    actor.cast_flags |= ACTOR_CAST_IGNORES_LEDGES;
    enemy_choose_walk(actor, k_kind43_walk);
    kind43_side_leap(actor);
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind43_attack);
}

// Far from its target, the swing carries it forward once.
void kind43_lunge(GoActor& actor)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || actor.script.frame != k_lunge_frame ||
        actor.script.mark != 0 || enemy_flat_distance(actor) <= k_lunge_beyond)
        return;
    actor.push_velocity += k_lunge_push * enemy_flat_unit(actor.ai.target_vector);
    actor_jump(actor, k_lunge_rise);
    actor.script.mark = 1;
}

void kind43_step_hop(GoActor& actor)
{
    if (!actor.on_ground) return;
    for (const StepHop& step : k_kind43_steps)
        if (actor_probe_step_ahead(actor, k_step_height, step.extra)) {
            enemy_hop(actor, step.speed);
            return;
        }
}

// ---- Kind 44 --------------------------------------------------------------------------------------------

constexpr float k_faded = 0.25f;
constexpr float k_half_seen = 0.5f;
constexpr float k_appear_step = 0.04f;
constexpr float k_fade_step = 0.02f;

constexpr EnemyWalk k_kind44_walk = {
    .base = 60, .span = 0, .stand_chance = 450, .stand_beyond = 0.0f, .stand_base = 60, .stand_span = 120};
constexpr float k_kind44_facing = std::numbers::pi_v<float> / 8.0f;
constexpr EnemyMelee k_kind44_strike = {.reach = 12.5f,
                                        .chance = 100,
                                        .ticks = 45,
                                        .cooldown_extra = 90,
                                        .cooldown_span = 60,
                                        .facing_limit = k_kind44_facing,
                                        .facing_first = true};
constexpr EnemyMelee k_kind44_fan = {.reach = 8.0f,
                                     .chance = 100,
                                     .ticks = 90,
                                     .cooldown_extra = 120,
                                     .cooldown_span = 60,
                                     .facing_limit = k_kind44_facing,
                                     .close = 0.0f,
                                     .action = ACTOR_ACTION_ATTACK2,
                                     .facing_first = true};

// The fan: four shots 26 degrees apart, symmetric about the facing.
constexpr float k_fan_angles[] = {-0.6806784f, -0.2268928f, 0.2268928f, 0.6806784f};
constexpr std::int32_t k_fan_motion = 2;
constexpr std::int32_t k_fan_body = 192;
constexpr float k_fan_speed = 0.05f;
constexpr float k_fan_reach = 0.5f; // ahead along the attack facing, and as far down
constexpr std::int32_t k_fan_mark = 1;
constexpr std::int32_t k_fan_fired = 2;

void kind44_start(GoActor& actor)
{
    start_aura(actor, true);
    actor.ai.words<Kind44Words>().visibility = k_faded;
    actor.cast_flags &= ~ACTOR_CAST_IGNORES_LEDGES;
}

void kind44_new_aura(GoActor& actor)
{
    start_aura(actor, false);
}

// A strike near at hand whatever else plays; otherwise, with neither swing going, a strike or,
// nearer, the fan, each at its chance.
void kind44_attack(GoActor& actor)
{
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK2) && enemy_distance(actor) >= ENEMY_CLOSE_REACH) return;
    if (enemy_melee_attack(actor, k_kind44_strike) == ENEMY_MELEE_HELD) enemy_melee_attack(actor, k_kind44_fan);
}

void kind44_fight(GoActor& actor)
{
    enemy_choose_walk(actor, k_kind44_walk);
    if (!enemy_give_up(actor)) kind44_attack(actor);
}

void kind44_fan(GoActor& actor)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK2) || actor.script.mark != k_fan_mark) return;
    const float af = actor.attack_facing;
    const D3DXVECTOR3 from = actor_position(actor) +
                             D3DXVECTOR3(k_fan_reach * math_cosf(af), -k_fan_reach, k_fan_reach * math_sinf(af));
    for (const float angle : k_fan_angles) {
        const float heading = actor.facing + angle;
        ShotSpawn shot{};
        shot.owner = ObjHandle<GoBase>(&actor);
        shot.motion = k_fan_motion;
        shot.effect_id = k_fan_body;
        shot.pos = from;
        shot.dir = D3DXVECTOR3(math_cosf(heading), 0.0f, math_sinf(heading));
        shot.speed = k_fan_speed;
        shot.effect_speed = 1.0f;
        goxx_spawn_shot(shot);
    }
    actor.script.mark = k_fan_fired;
}

// Acting (or risen) it comes into sight; at rest it fades, and outside the risen state it can be
// hit only while at least half seen.
void kind44_visibility(GoActor& actor)
{
    Kind44Words& words = actor.ai.words<Kind44Words>();
    const bool resting =
        enemy_action_playing(actor, ACTOR_ACTION_WALK) || enemy_action_playing(actor, ACTOR_ACTION_RUN);
    if (!resting || actor.ai.state == k_risen)
        words.visibility = std::min(1.0f, words.visibility + k_appear_step);
    else if (words.visibility > k_faded)
        words.visibility = std::max(k_faded, words.visibility - k_fade_step);
    actor.alpha = words.visibility;
    if (actor.ai.state != k_risen) enemy_set_hittable(actor, words.visibility >= k_half_seen);
}

void kind44_risen(GoActor& actor)
{
    actor.ai.words<Kind44Words>().visibility = 1.0f;
    risen(actor, kind44_new_aura);
    actor.cast_flags &= ~ACTOR_CAST_IGNORES_LEDGES;
}

} // namespace

void actor_kind43_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (actor.ai.state == ACTOR_AI_IDLE) actor.cast_flags &= ~ACTOR_CAST_IGNORES_LEDGES;
    if (actor.ai.state == k_risen)
        risen(actor, nullptr);
    else if (!enemy_start_or_idle(actor))
        kind43_fight(actor);
    kind43_lunge(actor);
    kind43_step_hop(actor);
}

void actor_kind43_defeat(GoActor& actor)
{
    revival_defeat(actor, k_kind43_revival);
}

void actor_kind44_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (actor.ai.state == k_risen)
        kind44_risen(actor);
    else if (!enemy_start_or_idle(actor, kind44_start))
        kind44_fight(actor);
    kind44_fan(actor);
    kind44_visibility(actor);
}

void actor_kind44_defeat(GoActor& actor)
{
    revival_defeat(actor, k_kind44_revival);
}
