// The skirmishers: walkers that fight as the melee walkers do, each with a larger trait of its own.
// Kind 7 splits off copies of itself when struck hard, kind 9 jumps gaps, ledges, steps and the
// hero's bolts, kind 16 backs away from a close hero, answers its casts with a swing and knocks its
// homing bolts out of the air.
#include "object/enemy/enemy_local.h"

#include "game/g_hit.h"

#include <algorithm>

namespace {

// ---- Kind 7 ---------------------------------------------------------------------------------------

struct Kind07Words {
    float stored_hp;           // at its start: what it has lost since
    std::uint32_t split_latch; // a struck reaction has had its chance to split
};

constexpr EnemyWalk k_kind07_walk = {
    .stand_chance = 250, .stand_beyond = 3.5f, .stand_base = 20, .stand_span = 60};
constexpr EnemyMelee k_kind07_attack = {.reach = 4.0f, .chance = 100, .ticks = 60, .cooldown_span = 60};
// The marks of its hurt action: struck, then recovered.
constexpr std::int32_t k_mark_struck = 9;
constexpr std::int32_t k_mark_recovered = 10;
constexpr std::int32_t k_split_actor_limit = 24;
constexpr std::int32_t k_split_chance = 100;
constexpr float k_split_loss = 10.0f;        // since its start, for a struck split
constexpr float k_split_standing_hp = 20.0f; // at least, for a split while it stands
constexpr float k_split_cost = 20.0f;        // at least, off the parent
constexpr float k_standing_hp = 1.1f;        // what a split leaves of one that would fall below 1

void kind07_start(GoActor& actor)
{
    actor.ai.words<Kind07Words>().stored_hp = actor.status.hp;
}

void kind07_fight(GoActor& actor)
{
    enemy_choose_walk(actor, k_kind07_walk);
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind07_attack);
}

// A split never fells either half.
float not_felled(float hp)
{
    return hp < 1.0f ? k_standing_hp : hp;
}

bool kind07_splits(const GoActor& actor, const Kind07Words& words, bool struck)
{
    if (!enemy_per_mille(k_split_chance) || enemy_live_actors() >= k_split_actor_limit) return false;
    const float hp = actor.status.hp;
    return (struck && words.stored_hp - hp >= k_split_loss) ||
           (actor.ai.move_command == ACTOR_CMD_STOP && hp >= k_split_standing_hp);
}

// A copy of itself on its spot, half its HP; it pays at least 20 for it.
void kind07_split(GoActor& actor)
{
    float& hp = actor.status.hp;
    if (GoActor* child = actor_spawn_child(actor, enemy_cast_of(7), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                                           actor.status.level, 1)) {
        child->hit_shape.class_bits = actor.hit_shape.class_bits;
        child->hit_shape.target_mask = actor.hit_shape.target_mask;
        child->status.hp = not_felled(hp * 0.5f);
    }
    hp = not_felled(hp - std::max(k_split_cost, hp * 0.5f));
}

// Struck (its hurt action's mark), or standing still once its cooldown has run out, it may split;
// once per struck reaction, until the recovered mark.
void kind07_split_test(GoActor& actor)
{
    Kind07Words& words = actor.ai.words<Kind07Words>();
    ActorAi& ai = actor.ai;
    const std::int32_t mark = actor.script.mark;
    const bool struck = mark == k_mark_struck;
    const bool standing_ready =
        ai.state == ACTOR_AI_ALERT && ai.move_command == ACTOR_CMD_STOP && ai.cooldown == 0;
    if ((struck || standing_ready) && words.split_latch == 0) {
        if (struck) words.split_latch = 1;
        // One chance per stand.
        if (ai.move_command == ACTOR_CMD_STOP) ai.cooldown = ai.command_timer;
        if (kind07_splits(actor, words, struck)) kind07_split(actor);
    } else if (mark == k_mark_recovered) {
        words.split_latch = 0;
    }
}

// ---- Kind 9 ---------------------------------------------------------------------------------------

struct Kind09Words {
    float move_factor;
    float kept_facing; // the heading of its jump, held through the air
    float base_turn_rate;
    D3DXVECTOR3 kept_point; // of the exit keep-out
};

constexpr EnemyWalk k_kind09_walk = {.base = 20, .span = 20, .stand_beyond = 4.0f};
constexpr EnemyMelee k_kind09_attack = {.reach = 3.35f, .chance = 90, .ticks = 65, .cooldown_span = 25};
constexpr std::int32_t k_sight_ticks = 600;
constexpr float k_lost_distance = 16.0f; // past the giving up
constexpr float k_dodge_within = 7.0f;
constexpr float k_take_off_speed = 0.3f;
constexpr float k_take_off_push = 0.15f;
constexpr std::int32_t k_mark_crouch = 0;
constexpr std::int32_t k_mark_take_off = 1;

void kind09_start(GoActor& actor)
{
    Kind09Words& words = actor.ai.words<Kind09Words>();
    words.move_factor = actor.ai.move_params.move_factor;
    words.kept_facing = actor.facing;
    words.base_turn_rate = actor.ai.move_params.turn_rate;
    words.kept_point = actor_position(actor);
}

// Now and then it looks at its target through the map: behind a wall the target is lost.
void kind09_look(GoActor& actor)
{
    if (actor.ai.tick_counter % k_sight_ticks != 0) return;
    HitSegment sight;
    if (enemy_segment_hit(actor_position(actor), actor.ai.target_vector, sight))
        actor.ai.target_distance = k_lost_distance;
}

void kind09_fight(GoActor& actor)
{
    enemy_choose_walk(actor, k_kind09_walk);
    kind09_look(actor);
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind09_attack);
}

// Out of the way of a bolt, else up a step.
bool kind09_dodge_or_step(const GoActor& actor, bool dodge)
{
    return dodge || actor_probe_step_ahead(actor, 0.4f, 3.0f);
}

bool kind09_wants_jump(const GoActor& actor)
{
    const ActorAi& ai = actor.ai;
    const bool dodge = enemy_distance(actor) < k_dodge_within && enemy_hero_casting();
    if (ai.state != ACTOR_AI_ALERT) return kind09_dodge_or_step(actor, dodge);
    // Across a gap to ground in reach; with none in reach, the step rule.
    const EnemyGap gap = !dodge && ai.target_vector.y > -0.5f ? enemy_gap_ahead(actor) : ENEMY_GAP_NONE;
    if (gap != ENEMY_GAP_NONE) return gap == ENEMY_GAP_CLEARABLE || kind09_dodge_or_step(actor, false);
    // Up onto a ledge where its target stands.
    if (ai.target_vector.y > 2.0f && g_player != nullptr && g_player->on_ground &&
        (ai.state_counter & 0xF) == 0)
        return enemy_ledge_to_land(actor);
    return kind09_dodge_or_step(actor, dodge);
}

void kind09_jump_decision(GoActor& actor, Kind09Words& words)
{
    if (!enemy_jump_open(actor) || !kind09_wants_jump(actor)) return;
    actor.script.RequestAction(ACTOR_ACTION_JUMP, false);
    words.kept_facing = actor.facing;
}

// Crouched it turns but stays put; from the take-off on it flies straight along the kept facing.
void kind09_leap(GoActor& actor, Kind09Words& words)
{
    EnemyMoveParams& move = actor.ai.move_params;
    const std::int32_t mark = actor.script.mark;
    const bool jumping = enemy_action_playing(actor, ACTOR_ACTION_JUMP);
    if (!jumping || mark == k_mark_crouch) {
        move.move_factor = jumping ? 0.0f : words.move_factor;
        move.turn_rate = words.base_turn_rate;
        words.kept_facing = actor.facing;
        return;
    }
    move.move_factor = words.move_factor;
    move.turn_rate = 0.0f;
    actor.facing = words.kept_facing;
    if (!actor.on_ground || mark != k_mark_take_off) return;
    enemy_hop(actor, k_take_off_speed);
    actor.push_velocity += enemy_ahead(actor, k_take_off_push) - actor_position(actor);
}

// ---- Kind 16 --------------------------------------------------------------------------------------

constexpr EnemyWalk k_kind16_walk = {
    .base = 60, .span = 45, .stand_chance = 60, .stand_beyond = 4.0f, .stand_base = 30, .stand_span = 60};
constexpr EnemyMelee k_kind16_attack = {
    .reach = 5.5f, .chance = 80, .ticks = 45, .ticks_span = 30, .cooldown_span = 30};
constexpr EnemyRetreat k_kind16_retreat = {.within = 3.0f,
                                           .timer_span = 60,
                                           .cooldown_span = 90,
                                           .ends_beyond = 5.0f,
                                           .discards_draw = true,
                                           .stuck_most = 3};
constexpr float k_counter_turn = 5.0f; // x the turn rate
constexpr float k_swat_reach = 2.0f;
constexpr float k_swat_radius_sq = 4.0f;
constexpr std::int32_t k_swat_frames[] = {3, 6}; // first and last

void kind16_start(GoActor& actor)
{
    enemy_retreat_bases(actor, actor.ai.words<EnemyRetreatWords>());
}

void kind16_fight(GoActor& actor, EnemyRetreatWords& words)
{
    enemy_choose_walk(actor, k_kind16_walk);
    enemy_retreat_step(actor, k_kind16_retreat, words);
    if (enemy_give_up(actor)) return;
    enemy_melee_attack(actor, k_kind16_attack);
    // A bolt cast at it face to face is met with a swing.
    enemy_meet_cast(actor, k_kind16_attack, ENEMY_FACING_60, k_counter_turn);
}

// Mid-swing its blade knocks the hero's homing bolts out of the air just ahead of it.
void kind16_swat(const GoActor& actor)
{
    const std::int32_t frame = actor.script.frame;
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || frame < k_swat_frames[0] ||
        frame > k_swat_frames[1] || actor.ai.state_counter % 5 != 0)
        return;
    enemy_swat_bolts(enemy_ahead(actor, k_swat_reach), k_swat_radius_sq);
}

} // namespace

void actor_kind07_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, kind07_start)) kind07_fight(actor);
    kind07_split_test(actor);
}

void actor_kind09_think(GoActor& actor)
{
    Kind09Words& words = actor.ai.words<Kind09Words>();
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, kind09_start)) kind09_fight(actor);
    kind09_jump_decision(actor, words);
    kind09_leap(actor, words);
}

void actor_kind16_think(GoActor& actor)
{
    EnemyRetreatWords& words = actor.ai.words<EnemyRetreatWords>();
    words.last_kept_point = words.kept_point;
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0) {
        words.kept_point = actor_position(actor);
        return;
    }
    if (!enemy_start_or_idle(actor, kind16_start)) kind16_fight(actor, words);
    kind16_swat(actor);
    enemy_retreat_count(words);
    enemy_stuck_watch(actor, k_kind16_retreat, words);
}
