// The turrets and shooters: kinds that fight from where they stand or from short hops, mostly with
// shots. Kind 28 fires a pair from its left and right and crouches while it reloads, kind 40 hops
// about its target and looses a volley of homing arrows, kind 53 strikes on a clock whatever is
// near, kind 57 looks one way only and fires at whoever comes within its range.
#include "object/enemy/enemy_local.h"

#include "game/g_scene.h"
#include "object/xx/go_xx.h"

#include <cmath>

namespace {

// ---- Kind 28 --------------------------------------------------------------------------------------

struct Kind28Words {
    std::int32_t shot_step; // 0 none fired, 1 the left one, 2 both
    float saved_hit_height;
    float saved_half_height;
};

constexpr EnemyMelee k_kind28_attack = {
    .reach = 8.0f, .chance = 50, .ticks = 281, .cooldown_extra = 30, .cooldown_span = 90};
constexpr float k_kind28_side = 0.25f;
constexpr float k_kind28_crouch_drop = 0.65f;

void kind28_start(GoActor& actor)
{
    Kind28Words& words = actor.ai.words<Kind28Words>();
    words.saved_hit_height = actor.hit_shape_height;
    words.saved_half_height = actor.hit_shape.half_height;
    actor.cast_flags |= ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_NEUTRAL;
}

// A bolt along the facing from the side: +1 the left, -1 the right.
void kind28_fire(GoActor& actor, float side)
{
    const float f = actor.facing;
    ShotSpawn shot{};
    shot.owner = ObjHandle<GoBase>(&actor);
    shot.motion = 8;
    shot.effect_id = 168;
    shot.pos = actor_position(actor) + side * k_kind28_side * D3DXVECTOR3(-std::sin(f), 0.0f, std::cos(f));
    shot.dir = D3DXVECTOR3(std::cos(f), 0.0f, std::sin(f));
    shot.speed = 0.225f;
    shot.effect_speed = 1.35f;
    shot.motion_a = 12.0f;
    shot.motion_b = 8.0f;
    shot.motion_c = -0.0016f;
    goxx_spawn_shot(shot);
}

// The left shot at mark 1 (or 2), the right one once the mark is 2: two per attack, whatever
// marks the animation skips.
void kind28_volley(GoActor& actor, Kind28Words& words)
{
    const std::int32_t mark = actor.script.mark;
    if (mark != 1 && mark != 2) {
        words.shot_step = 0;
        return;
    }
    if (words.shot_step == 0) {
        kind28_fire(actor, 1.0f);
        words.shot_step = 1;
    }
    if (mark == 2 && words.shot_step == 1) {
        kind28_fire(actor, -1.0f);
        words.shot_step = 2;
    }
}

void kind28_fight(GoActor& actor, Kind28Words& words)
{
    const bool attacking = enemy_action_playing(actor, ACTOR_ACTION_ATTACK);
    if (attacking) kind28_volley(actor, words);
    actor.ai.move_command = attacking ? ACTOR_CMD_STOP_TURN : ACTOR_CMD_STOP;
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind28_attack);
}

// From the second shot until the reload ends (mark 3 stands up between) it crouches: a lower,
// smaller body that nothing surprises.
void kind28_crouch(GoActor& actor, const Kind28Words& words)
{
    const std::int32_t mark = actor.script.mark;
    const bool crouched = enemy_action_playing(actor, ACTOR_ACTION_ATTACK) && mark >= 2 && mark != 3;
    if (crouched) {
        actor.cast_flags |= ACTOR_CAST_UNTARGETABLE;
        actor.hit_shape_height = words.saved_hit_height - k_kind28_crouch_drop;
        actor.hit_shape.half_height = words.saved_half_height / 4.0f;
    } else {
        actor.cast_flags &= ~ACTOR_CAST_UNTARGETABLE;
        actor.hit_shape_height = words.saved_hit_height;
        actor.hit_shape.half_height = words.saved_half_height;
    }
}

// ---- Kind 40 --------------------------------------------------------------------------------------

struct Kind40Words {
    std::int32_t mark_follower; // the last mark a shot was fired for
    std::int32_t saved_command;
    std::int32_t hop_lock; // ticks during which no new hop starts
    D3DXVECTOR3 kept_point;
};

constexpr EnemyMelee k_kind40_attack = {.reach = 11.5f,
                                        .chance = 100,
                                        .ticks = 45,
                                        .cooldown_extra = 30,
                                        .cooldown_span = 30,
                                        .facing_first = true};
constexpr std::int32_t k_kind40_homing_period = 1;
constexpr float k_kind40_homing_turn = 0.1121997f;
constexpr float k_kind40_arrow_life = 31.0f;

void kind40_start(GoActor& actor)
{
    actor.cast_flags &= ~ACTOR_CAST_IGNORES_LEDGES;
    actor.ai.words<Kind40Words>().kept_point = actor_position(actor);
}

// The harder the game, the shorter its hops hold it.
EnemyLeap kind40_leap()
{
    const std::int32_t d = scene_difficulty_index();
    return {.chance = 175,
            .back_ticks = 135 - 35 * d,
            .back_cooldown = 115,
            .forward_ticks = 280 - 80 * d,
            .forward_cooldown = 75};
}

void kind40_fight(GoActor& actor, Kind40Words& words)
{
    enemy_remembered_walk(actor, words.saved_command);
    if (enemy_leap(actor, kind40_leap(), words.hop_lock) == ENEMY_LEAP_FORWARD) words.mark_follower = 0;
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind40_attack);
}

// ---- Kind 53 --------------------------------------------------------------------------------------

struct Kind53Words {
    std::int32_t tick_count;
};

constexpr std::int32_t k_kind53_period = 120;

// ---- Kind 57 --------------------------------------------------------------------------------------

constexpr float k_kind57_facing = -1.5707964f;
constexpr float k_kind57_reach = 12.0f;
constexpr std::int32_t k_kind57_ticks = 688;

void kind57_start(GoActor& actor)
{
    actor.cast_flags |= ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_NEUTRAL;
    actor.ai.move_params.turn_rate = 0.0f;
}

void kind57_fight(GoActor& actor)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) enemy_set_move(actor, ACTOR_CMD_STOP_TURN, 30);
    if (enemy_give_up(actor)) return;
    // Its cooldown span of 1 takes the one draw the attack has always made and never used.
    if (enemy_distance(actor) < k_kind57_reach && !enemy_action_playing(actor, ACTOR_ACTION_ATTACK) &&
        enemy_ready(actor))
        enemy_start_attack(actor, ACTOR_ACTION_ATTACK, k_kind57_ticks, 1);
}

} // namespace

void actor_kind28_think(GoActor& actor)
{
    Kind28Words& words = actor.ai.words<Kind28Words>();
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, kind28_start)) kind28_fight(actor, words);
    kind28_crouch(actor, words);
}

void actor_kind40_think(GoActor& actor)
{
    Kind40Words& words = actor.ai.words<Kind40Words>();
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, kind40_start)) kind40_fight(actor, words);
    enemy_arc_volley(actor, words.mark_follower, k_kind40_homing_period, k_kind40_homing_turn,
                     k_kind40_arrow_life);
    if (words.hop_lock != 0) --words.hop_lock;
}

// It notices nothing: from its start it strikes on its own clock, the first time at once.
void actor_kind53_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (actor.ai.state == ACTOR_AI_INIT) {
        enemy_ai_start(actor);
        actor.ai.state = KIND53_ON_CLOCK;
        return;
    }
    if (actor.ai.state != KIND53_ON_CLOCK) return;
    Kind53Words& words = actor.ai.words<Kind53Words>();
    if (words.tick_count % k_kind53_period == 0) actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
    ++words.tick_count;
}

void actor_kind57_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    actor.facing = k_kind57_facing;
    if (!enemy_start_or_idle(actor, kind57_start)) kind57_fight(actor);
}
