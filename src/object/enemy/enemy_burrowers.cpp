// The teleporters and burrowers: kinds that hide from the hero between their attacks. Kind 14
// vanishes and reappears beside the hero; kind 23 charges along the ground and hides its body in
// the floor as its animation says; kind 24 travels under the floor, rises to bite or spit and
// sinks again.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_hit.h"
#include "gfx/go_effect.h"
#include "object/xx/go_xx.h"

#include <cmath>

namespace {

// Fades out after its attacks and comes back 0.1 above the hero's floor.
constexpr EnemyVanish k_kind14_vanish = {.ring_lo = 3.5f,
                                         .ring_hi = 5.5f,
                                         .attack_chance = 90,
                                         .blink_chance = 90,
                                         .attack_command = ACTOR_CMD_STOP,
                                         .attack_base = 110,
                                         .attack_span = 30,
                                         .faces_hero = false,
                                         .arrival_lift = 0.1f};

// ---- Kind 23 --------------------------------------------------------------------------------------

struct Kind23Words {
    float base_walk_factor;
    float base_turn_rate;
    std::uint32_t airborne_latch;
    float previous_vertical_speed;
};

// Neutral, not pushed and never surprised while its body is in the floor.
constexpr std::uint32_t k_kind23_hidden_flags =
    ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_UNTARGETABLE | ACTOR_CAST_NEUTRAL;
constexpr std::int32_t k_kind23_mark_low = 0x7;
constexpr std::int32_t k_kind23_mark_under = 2; // the low bits: its body in the floor
constexpr std::int32_t k_kind23_mark_stop = 1;  // the low bits of action 1: the run ends
constexpr std::int32_t k_kind23_mark_buried = 0x20;
constexpr std::int32_t k_kind23_mark_sinking = 0x08;
constexpr std::int32_t k_kind23_mark_rising = 0x10;
// While the hero plays this action, a body in the floor is not hidden.
constexpr float k_charge_reach = 4.5f;
constexpr std::int32_t k_charge_ticks = 90;
constexpr float k_charge_snap = 50.0f; // x the turn rate: it faces the target at once

void kind23_start(GoActor& actor)
{
    Kind23Words& words = actor.ai.words<Kind23Words>();
    words.base_walk_factor = actor.ai.move_params.walk_speed;
    words.base_turn_rate = actor.ai.move_params.turn_rate;
}

void kind23_charge(GoActor& actor, Kind23Words& words)
{
    enemy_set_move(actor, ACTOR_CMD_RUN, k_charge_ticks);
    actor.ai.cooldown = enemy_duration(k_charge_ticks, 60);
    actor.ai.target_mode = ACTOR_AIM_AHEAD;
    actor.ai.turn_delay = 0;
    actor_turn_toward(actor.ai.target_vector, actor, k_charge_snap * actor.ai.move_params.turn_rate);
    words.airborne_latch = 0;
}

// In the air each vertical speed is evened with the one before it.
void kind23_smooth_fall(GoActor& actor, Kind23Words& words)
{
    if (!actor.on_ground) {
        if (words.airborne_latch == 0) {
            words.previous_vertical_speed = actor.vertical_speed;
            words.airborne_latch = 1;
        }
        actor.vertical_speed = (actor.vertical_speed + words.previous_vertical_speed) * 0.5f;
    }
    words.previous_vertical_speed = actor.vertical_speed;
}

void kind23_fight(GoActor& actor, Kind23Words& words)
{
    ActorAi& ai = actor.ai;
    if (ai.move_command == ACTOR_CMD_NONE) {
        ai.move_command = ACTOR_CMD_STOP;
        if (enemy_distance(actor) < k_charge_reach && ai.cooldown == 0) kind23_charge(actor, words);
    } else {
        kind23_smooth_fall(actor, words);
    }
    if (enemy_action_playing(actor, ACTOR_ACTION_RUN) &&
        (actor.script.mark & k_kind23_mark_low) == k_kind23_mark_stop && actor.on_ground) {
        ai.move_command = ACTOR_CMD_STOP_TURN;
        ai.target_mode = ACTOR_AIM_TARGET;
    }
}

bool hero_sees_under()
{
    return g_player != nullptr && g_player->script.current_action == PLAYER_ACTION_PLUNGE;
}

// The shadow shrinks as the body sinks and grows as it rises, over the action's eight frames.
float kind23_shadow(const GoActor& actor)
{
    const std::int32_t mark = actor.script.mark;
    const float frame = static_cast<float>(actor.script.frame);
    if (mark & k_kind23_mark_buried) return 0.1f;
    if (mark & k_kind23_mark_sinking) return (7.0f - frame) / 7.0f * 0.9f + 0.125f;
    if (mark & k_kind23_mark_rising) return frame / 7.0f * 0.9f + 0.125f;
    return 1.0f;
}

void kind23_after_states(GoActor& actor, const Kind23Words& words)
{
    const bool under = (actor.script.mark & k_kind23_mark_low) == k_kind23_mark_under && !hero_sees_under();
    if (under || actor.alpha < 0.5f)
        actor.cast_flags |= k_kind23_hidden_flags;
    else
        actor.cast_flags &= ~k_kind23_hidden_flags;
    actor.ai.move_params.walk_speed = words.base_walk_factor;
    actor.ai.move_params.turn_rate = words.base_turn_rate;
    actor.shadow_size = kind23_shadow(actor);
}

// ---- Kind 24 --------------------------------------------------------------------------------------

enum Kind24Phase : std::uint32_t {
    k_surfaced = 0,
    k_rising = 1,
    k_attacked = 2,
    k_underground = 3,
};

struct Kind24Words {
    std::uint32_t phase;
    std::uint32_t shot_fired; // of the current attack
    std::uint32_t stuck_count;
    float last_height;
    D3DXVECTOR3 ring_offset; // of its goal from the hero
    float base_shadow_size;
    std::uint32_t child_released;
};

// Neutral and not pushed while it shows above the floor.
constexpr std::uint32_t k_kind24_flags = ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_NEUTRAL;
constexpr std::int32_t k_rise_action = 300;
constexpr std::int32_t k_peek_action = 301; // its pose at the surface; ends in the floor
constexpr std::int32_t k_sink_action = 302;
constexpr float k_kind24_ring_lo = 3.0f, k_kind24_ring_hi = 6.5f;
constexpr float k_keeps_to_pose = 7.5f; // from this far off it keeps to its pose
constexpr float k_stuck_change = 0.01f;
constexpr std::uint32_t k_stuck_thinks = 3;
constexpr float k_stuck_drop = 1.0f;
// The released child: hit by the third magic, or the other bit the release answers to.
constexpr std::uint32_t k_release_bits = (ACTOR_EVENT_MAGIC_FIRST << 2) | 0x1000;
constexpr std::int32_t k_child_kind = 27;
// The spit.
constexpr std::int32_t k_spit_motion = 2;
constexpr std::int32_t k_spit_effect = 190;
constexpr float k_spit_below = 1.0f;
constexpr float k_spit_spread = 0.57f;

void kind24_start(GoActor& actor)
{
    actor.script.RequestAction(k_peek_action, false);
    actor.script.RequestAction(k_peek_action, false);
    actor.ai.words<Kind24Words>().base_shadow_size = actor.shadow_size;
}

// It does not walk by the usual move commands: it steers itself when it travels.
void hold_still(GoActor& actor)
{
    actor.ai.move_params.run_speed = 0.0f;
    actor.ai.move_params.move_factor = 0.0f;
    actor.ai.walk_mode = 0;
}

bool plays_at_frame_zero(const GoActor& actor, std::int32_t action)
{
    return enemy_action_playing(actor, action) && actor.script.frame == 0;
}

void kind24_idle(GoActor& actor)
{
    if (!enemy_action_playing(actor, k_peek_action)) actor.script.RequestAction(k_peek_action, false);
    actor.ai.idle_mode = 2;
    actor_ai_idle(actor);
}

// A segment along the facing from just behind it, against the map.
bool blocked_ahead(const GoActor& actor, float lift, float length)
{
    const D3DXVECTOR3 ahead(std::cos(actor.facing), 0.0f, std::sin(actor.facing));
    const D3DXVECTOR3 start(actor.world._41 - 0.1f * ahead.x, actor.ground_height + 0.35f + lift,
                            actor.world._43 - 0.1f * ahead.z);
    HitSegment record;
    return enemy_segment_hit(start, length * ahead, record);
}

// Over an obstacle ahead that is clear a hop's height above.
void kind24_hop(GoActor& actor)
{
    const float height = enemy_per_mille(300) ? 4.0f : 3.0f;
    if (blocked_ahead(actor, 0.0f, 2.0f) && !blocked_ahead(actor, height, 3.0f) && actor.on_ground)
        enemy_hop(actor, 0.1f * height);
}

// Hung up in the air on an edge, it drops through.
void kind24_unstick(GoActor& actor, Kind24Words& words)
{
    if (!actor.on_ground && std::fabs(actor.world._42 - words.last_height) < k_stuck_change) {
        if (++words.stuck_count == k_stuck_thinks) {
            words.stuck_count = 0;
            actor.world._42 -= k_stuck_drop;
        }
    } else {
        words.stuck_count = 0;
    }
    words.last_height = actor.world._42;
}

void kind24_travel(GoActor& actor, Kind24Words& words)
{
    if (g_player != nullptr) actor.ai.set_point = actor_position(*g_player) + words.ring_offset;
    actor.facing = enemy_heading_to(actor, actor.ai.set_point);
    actor.ai.move_params.run_speed = 1.0f;
    actor.ai.move_params.move_factor = 0.25f;
    actor.ai.walk_mode = 2;
    actor_walk_forward(actor, false, false);
}

void new_goal(GoActor& actor, Kind24Words& words)
{
    words.ring_offset = enemy_ring_offset(actor, k_kind24_ring_lo, k_kind24_ring_hi);
    if (g_player != nullptr) actor.ai.set_point = actor_position(*g_player) + words.ring_offset;
}

// Under the floor it counts its own timer, surfaces where it stands on ground at the end and
// travels toward its goal till then.
void kind24_underground(GoActor& actor, Kind24Words& words)
{
    words.phase = k_underground;
    enemy_set_hittable(actor, false);
    actor.cast_flags &= ~k_kind24_flags;
    if (!plays_at_frame_zero(actor, k_sink_action)) actor.script.SetAction(k_sink_action);
    actor.alpha = 0.0f;
    if (actor.ai.command_timer > 0) --actor.ai.command_timer;
    if (actor.ai.command_timer == 0 && actor.on_ground) {
        actor.ai.move_command = ACTOR_CMD_NONE;
        actor.cast_flags |= k_kind24_flags;
        hold_still(actor);
        actor.script.SetAction(k_peek_action);
        actor.script.RequestAction(k_peek_action, false);
        return;
    }
    kind24_unstick(actor, words);
    kind24_travel(actor, words);
    kind24_hop(actor);
}

void back_to_pose(GoActor& actor)
{
    if (!enemy_action_playing(actor, k_peek_action) && !enemy_action_playing(actor, k_rise_action) &&
        !enemy_action_playing(actor, ACTOR_ACTION_ATTACK))
        actor.script.RequestAction(k_peek_action, false);
}

void kind24_bite(GoActor& actor, Kind24Words& words)
{
    if (enemy_give_up(actor) || !enemy_action_playing(actor, ACTOR_ACTION_STAND) || !enemy_ready(actor))
        return;
    const float distance = enemy_distance(actor);
    if ((distance < ENEMY_CLOSE_REACH || (distance < 7.0f && enemy_per_mille(120))) &&
        enemy_facing_within(actor, ENEMY_FACING_45)) {
        actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
        enemy_set_move(actor, ACTOR_CMD_STOP_TURN, 60);
        actor.ai.cooldown = enemy_duration(90, 90);
        words.shot_fired = 0;
        words.phase = k_attacked;
    }
}

void kind24_surfaced(GoActor& actor, Kind24Words& words)
{
    ActorAi& ai = actor.ai;
    if (plays_at_frame_zero(actor, k_peek_action) && words.phase != k_surfaced) {
        enemy_set_move(actor, ACTOR_CMD_HOLD, enemy_duration(60, 120));
        new_goal(actor, words);
    }
    if (ai.move_command == ACTOR_CMD_NONE) {
        enemy_set_move(actor, ACTOR_CMD_STOP, 5);
        if (words.phase == k_underground) {
            words.phase = k_surfaced;
            actor.script.RequestAction(k_peek_action, false);
        }
    }
    if (enemy_distance(actor) >= k_keeps_to_pose) {
        back_to_pose(actor);
    } else if (ai.command_timer == 0 && words.phase == k_attacked && enemy_per_mille(30)) {
        back_to_pose(actor);
    } else if (plays_at_frame_zero(actor, k_peek_action)) {
        actor.script.RequestAction(k_rise_action, false);
        words.phase = k_rising;
        if (enemy_value() % 10 == 0) ai.cooldown = (enemy_value() % 90) * 2 + 60;
    }
    kind24_bite(actor, words);
}

// Its own body effect made s times its size, carried by the shot as before.
void scale_body(GoXx* shot, float s)
{
    if (shot == nullptr || (shot->flags & GO_FLAG_DEAD)) return;
    GoEffect* body = shot->area<ShotParams>().body_effect.get();
    if (body == nullptr) return;
    const D3DXVECTOR3 scale(s, s, s);
    eft_attach(nullptr, nullptr, *body, &shot->world, &scale, EFFECT_FOLLOW_PARENT);
    body->scale = scale;
}

// Two shots from under its body, spread about its facing, each of a size of its own.
void kind24_spit(GoActor& actor)
{
    const D3DXVECTOR3 at = actor_position(actor);
    for (int i = 0; i < 2; ++i) {
        const float turn = math_rand_range(-k_spit_spread, k_spit_spread) * (static_cast<float>(i) + 0.2f);
        const float size = math_rand_range(1.0f, 2.0f);
        ShotSpawn spit{};
        spit.owner = ObjHandle<GoBase>(&actor);
        spit.motion = k_spit_motion;
        spit.effect_id = k_spit_effect;
        spit.pos = D3DXVECTOR3(at.x, at.y - k_spit_below, at.z);
        spit.dir = D3DXVECTOR3(std::cos(actor.facing + turn), 0.0f, std::sin(actor.facing + turn));
        spit.speed = 0.001f;
        spit.effect_time = 1.5f;
        spit.effect_speed = 1.1f;
        scale_body(goxx_spawn_shot(spit), size);
    }
}

void kind24_after_states(GoActor& actor, Kind24Words& words)
{
    const bool posed = enemy_action_playing(actor, k_rise_action) ||
                       enemy_action_playing(actor, k_peek_action) ||
                       enemy_action_playing(actor, k_sink_action);
    const bool shows_neutral = posed && actor.script.mark == 1;
    actor.shadow_size = posed ? static_cast<float>(actor.script.frame) * words.base_shadow_size / 7.0f
                              : words.base_shadow_size;
    actor.hit_shape.class_bits &= ~(HIT_NEUTRAL | HIT_ENEMY);
    actor.hit_shape.class_bits |= shows_neutral ? HIT_NEUTRAL : HIT_ENEMY;
    if (enemy_action_playing(actor, k_rise_action)) actor.cast_flags &= ~ACTOR_CAST_IGNORES_BUMP;
    if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && actor.script.mark == 1 && words.shot_fired == 0) {
        words.shot_fired = 1;
        kind24_spit(actor);
    }
}

} // namespace

void actor_kind14_think(GoActor& actor)
{
    enemy_vanish_think(actor, k_kind14_vanish);
}

void actor_kind23_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind23Words& words = actor.ai.words<Kind23Words>();
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        enemy_ai_start(actor);
        kind23_start(actor);
        break;
    case ACTOR_AI_IDLE:
        actor.ai.idle_mode = 1;
        actor.cast_flags |= k_kind23_hidden_flags;
        actor_ai_idle(actor);
        break;
    case ACTOR_AI_ALERT:
        kind23_fight(actor, words);
        break;
    case ACTOR_AI_SURPRISED:
        actor.script.mark = k_kind23_mark_buried;
        break;
    default:
        break;
    }
    kind23_after_states(actor, words);
}

void actor_kind24_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    Kind24Words& words = actor.ai.words<Kind24Words>();
    enemy_set_hittable(actor, true);
    actor.alpha = 1.0f;
    actor.cast_flags |= k_kind24_flags;
    hold_still(actor);
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        enemy_ai_start(actor);
        kind24_start(actor);
        break;
    case ACTOR_AI_IDLE:
        kind24_idle(actor);
        break;
    case ACTOR_AI_ALERT:
        if (actor.ai.move_command == ACTOR_CMD_HOLD)
            kind24_underground(actor, words);
        else
            kind24_surfaced(actor, words);
        break;
    default:
        break;
    }
    kind24_after_states(actor, words);
}

void actor_kind24_defeat(GoActor& actor)
{
    enemy_defeat_step(actor);
    Kind24Words& words = actor.ai.words<Kind24Words>();
    if ((actor.event_bits & k_release_bits) == 0 || words.child_released != 0) return;
    words.child_released = 1;
    GoActor* child = actor_spawn_child(actor, enemy_cast_of(k_child_kind), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                                       actor.status.level, 1);
    if (child != nullptr) child->hit_shape.class_bits &= ~HIT_ACTIVE;
}
