// The fuse bombs and transforming walkers: kinds that end their life by leaving another creature in
// their place. Kind 32 lights a fuse near its target, flashes, runs at it and explodes, setting
// off the nearest bomb beside it; struck, it sheds its shell into a kind-34 walker. Kind 34 hardens
// while it strikes and, struck, turns into the diver of kind 33. The casts' animation scripts start
// the transformations; the thinks play them out.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_sound.h"
#include "object/obj_pools.h"

#include <limits>

namespace {

// A transformation: while its action plays, mark 1 shows the change and mark 2 makes the
// newcomer of the cast at the offset, in its own arrival (action 8), and removes the actor.
struct Transformation {
    std::int32_t action;
    std::int32_t cast;
    D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
};

constexpr std::int32_t k_change_effect = 304;
constexpr std::int32_t k_newcomer_action = ACTOR_ACTION_ATTACK2;

const Transformation k_shell_shed = {.action = ACTOR_ACTION_ATTACK2, .cast = enemy_cast_of(34)};
const Transformation k_diver_turn = {.action = 300, .cast = enemy_cast_of(33), .offset = {0.0f, -1.0f, 0.0f}};

void make_newcomer(GoActor& actor, const Transformation& change)
{
    actor_kill(actor);
    // Keep state 0: the newcomer waits in AI state 4 for its arrival to end.
    GoActor* newcomer = actor_spawn_child(actor, change.cast, change.offset, actor.status.level, 0);
    if (newcomer == nullptr) return;
    newcomer->facing = actor.facing;
    newcomer->script.RequestAction(k_newcomer_action, false);
}

// True while the transformation plays: then the think does nothing else.
bool transforming(GoActor& actor, const Transformation& change)
{
    if (!enemy_action_playing(actor, change.action)) return false;
    std::int32_t& mark = actor.script.mark;
    if (mark == 1) {
        enemy_start_effect(actor, k_change_effect, {.power_b = 0.0f, .in_water = 0});
        mark = 3;
    }
    if (mark == 2) {
        mark = 4;
        make_newcomer(actor, change);
    }
    return true;
}

// ---- Kind 32 --------------------------------------------------------------------------------------

constexpr std::uint32_t k_kind32_flags = 0x31C802;
constexpr float k_fuse_reach = 5.0f;         // flat, to the target
constexpr std::uint32_t k_fuse_out_far = 30; // out of reach this long, an early fuse goes out
constexpr std::uint32_t k_fuse_stand = 120;  // beyond it the fuse can no longer go out, and it stands
constexpr std::uint32_t k_fuse_blast = 180;
constexpr std::uint32_t k_fuse_flash_every = 60;
constexpr std::int32_t k_fuse_light_chance = 60; // per mille a think, within reach
constexpr EnemyWalk k_kind32_walk = {.command = ACTOR_CMD_RUN,
                                     .base = 30,
                                     .span = 90,
                                     .stand_chance = 80,
                                     .stand_beyond = 0.0f,
                                     .stand_base = 30,
                                     .stand_span = 90};
constexpr std::int32_t k_blast_effect = 136;
constexpr std::int32_t k_blast_sound = 291;
constexpr float k_chain_reach_sq = 14.0625f; // 3.75 squared
constexpr std::int32_t k_hurt_stop = 15;

void fuse_flash(GoActor& actor)
{
    const Vec3 orange{196.0f, 98.0f, 0.0f};
    actor_set_color_blend_a(actor, orange, orange, 0.075f, 0);
}

// The fuse burns on out of reach too; out of reach long enough before it stands, it goes out.
void kind32_burn(Kind32Words& words, bool within_reach)
{
    if (within_reach) {
        if (words.fuse != 0) ++words.fuse;
        words.far_count = 0;
        return;
    }
    if (words.fuse == 0) return;
    ++words.far_count;
    ++words.fuse;
    if (words.fuse <= k_fuse_stand && words.far_count >= k_fuse_out_far) words.fuse = words.far_count = 0;
}

// A fuse, like its own, may only burn a like bomb: one of its cast and kind, living, not itself.
bool chain_candidate(const GoActor& bomb, const GoActor& other)
{
    return &other != &bomb && (other.flags & GO_FLAG_DEAD) == 0 && other.cast == bomb.cast &&
           other.kind == bomb.kind && other.status.hp >= 1.0f;
}

// The nearest like bomb within reach, the later in the pool on a tie; null when none.
GoActor* kind32_nearest_bomb(const GoActor& bomb)
{
    GoActor* nearest = nullptr;
    float nearest_sq = std::numeric_limits<float>::infinity();
    const D3DXVECTOR3 at = actor_position(bomb);
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto& other = *static_cast<GoActor*>(g_pool_actor.active[i]);
        if (!chain_candidate(bomb, other)) continue;
        const D3DXVECTOR3 apart = actor_position(other) - at;
        const float apart_sq = D3DXVec3Dot(&apart, &apart);
        if (apart_sq < k_chain_reach_sq && apart_sq <= nearest_sq) {
            nearest = &other;
            nearest_sq = apart_sq;
        }
    }
    return nearest;
}

// The blast sets the nearest like bomb's fuse near its end; a fuse already nearer stays.
void kind32_chain(const GoActor& bomb)
{
    GoActor* next = kind32_nearest_bomb(bomb);
    if (next == nullptr) return;
    const auto n = static_cast<std::uint32_t>(enemy_duration(150, 30));
    Kind32Words& words = next->ai.words<Kind32Words>();
    if (words.fuse >= n) return;
    words.fuse = n;
    words.far_count = 0;
    fuse_flash(*next);
}

void kind32_explode(GoActor& actor)
{
    actor_kill(actor);
    enemy_start_effect(actor, k_blast_effect, {.scale = 1.5f, .power_a = 10.0f, .in_water = 0});
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_blast_sound, at.x, at.y, at.z);
    kind32_chain(actor);
}

void kind32_calm(GoActor& actor)
{
    Kind32Words& words = actor.ai.words<Kind32Words>();
    words.fuse = words.far_count = 0;
    actor.cast_flags |= k_kind32_flags;
}

void kind32_fight(GoActor& actor, Kind32Words& words)
{
    const bool within_reach = enemy_flat_distance(actor) < k_fuse_reach;
    enemy_value(); // a draw the fuse has always taken and never used
    kind32_burn(words, within_reach);
    if (words.fuse != 0 && words.fuse % k_fuse_flash_every == 0) fuse_flash(actor);
    if (words.fuse > k_fuse_stand) enemy_set_move(actor, ACTOR_CMD_STOP_TURN, enemy_duration(30, 90));
    if (words.fuse == k_fuse_blast) kind32_explode(actor);
    enemy_choose_walk(actor, k_kind32_walk);
    if (words.fuse == 0 && within_reach && enemy_per_mille(k_fuse_light_chance)) {
        words.fuse = 1;
        fuse_flash(actor);
    }
    enemy_give_up(actor);
}

// ---- Kind 34 --------------------------------------------------------------------------------------

struct Kind34Words {
    float saved_def;
    std::uint32_t def_saved; // the saved DEF has been taken
    D3DXVECTOR3 kept_point;  // of the exit keep-out
};

constexpr EnemyWalk k_kind34_walk = {.command = ACTOR_CMD_RUN_TO,
                                     .base = 90,
                                     .span = 0,
                                     .stand_chance = 50,
                                     .stand_beyond = 5.0f,
                                     .stand_base = 30,
                                     .stand_span = 30};
constexpr EnemyMelee k_kind34_attack = {
    .reach = 6.0f, .chance = 100, .ticks = 135, .ticks_span = 30, .cooldown_extra = 0, .cooldown_span = 60};
constexpr float k_kind34_hardened = 1.1f; // x its DEF at the mark of its attack
constexpr float k_kind34_swing_turn = 3.0f;

// Its own DEF and place, taken on its first think: at its start, or on arrival for a walker
// another made (whose words begin at zero, with no DEF of its own to restore).
void kind34_take(GoActor& actor)
{
    Kind34Words& words = actor.ai.words<Kind34Words>();
    if (words.def_saved != 0) return;
    words.saved_def = actor.status.def;
    words.def_saved = 1;
    words.kept_point = actor_position(actor);
}

void kind34_fight(GoActor& actor)
{
    enemy_choose_walk(actor, k_kind34_walk);
    if (!enemy_give_up(actor)) enemy_melee_attack(actor, k_kind34_attack);
}

// A newcomer waits for its arrival to end, then starts afresh.
void kind34_arrive(GoActor& actor)
{
    if (!enemy_action_playing(actor, k_newcomer_action)) actor.ai.state = ACTOR_AI_INIT;
}

// Hardened at the mark of its attack, turning to its target as it swings.
void kind34_after_states(GoActor& actor, const Kind34Words& words)
{
    actor.status.def = words.saved_def;
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) return;
    if (actor.on_ground != 0) enemy_turn_to_target(actor, k_kind34_swing_turn);
    if (actor.script.mark == 1) actor.status.def = k_kind34_hardened * words.saved_def;
}

} // namespace

void actor_kind32_think(GoActor& actor)
{
    Kind32Words& words = actor.ai.words<Kind32Words>();
    if (actor.stun != 0 || transforming(actor, k_shell_shed)) return;
    const bool idle = actor.ai.state == ACTOR_AI_IDLE;
    const bool alert = !enemy_start_or_idle(actor);
    if (idle) kind32_calm(actor);
    if (alert) kind32_fight(actor, words);
    if (enemy_action_playing(actor, ACTOR_ACTION_HURT))
        enemy_set_move(actor, ACTOR_CMD_STOP_TURN, k_hurt_stop);
}

void actor_kind34_think(GoActor& actor)
{
    Kind34Words& words = actor.ai.words<Kind34Words>();
    if (actor.ai.state == ACTOR_AI_CHILD) kind34_take(actor);
    if (actor.ai.state != ACTOR_AI_INIT) enemy_keep_out(actor, words.kept_point);
    if (actor.stun != 0 || transforming(actor, k_diver_turn)) return;
    if (actor.ai.state == ACTOR_AI_CHILD)
        kind34_arrive(actor);
    else if (!enemy_start_or_idle(actor, kind34_take))
        kind34_fight(actor);
    kind34_after_states(actor, words);
}
