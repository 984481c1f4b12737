/*
 * Defines the global actor pointers, the actor's construction and teardown, and small helpers: the
 * camera's follow point, the world position, the colour-blend starts, and clamped adders for the
 * player's hp, gold and second currency. The destructor clears every global pointer that names the
 * dying actor and releases effects bound to its world matrix. The hp and gold adders write the
 * play state first and mirror the result into g_player only when one exists.
 */
#include "object/actor/actor_local.h"

#include "game/g_play_state.h"
#include "gfx/go_effect.h"

#include <algorithm>

namespace {

constexpr std::int64_t k_gold_max = 999999;
constexpr std::int64_t k_dusca_max = 9999;

} // namespace

GoActor* g_player = nullptr;
GoActor* g_camera_focus = nullptr;
GoActor* g_ally_actors[ACTOR_ALLY_COUNT] = {};

// Each actor takes a fresh object id of the actor class.
GoActor::GoActor() : GoBase(go_next_object_id(GO_CLASS_ACTOR), GO_CLASS_ACTOR) {}

// A world clear deletes the player with everything else; nothing may point at it afterwards.
GoActor::~GoActor()
{
    script.ReleaseTextures();
    if (g_player == this) g_player = nullptr;
    if (g_camera_focus == this) g_camera_focus = nullptr;
    for (GoActor*& ally : g_ally_actors)
        if (ally == this) ally = nullptr;
    // An effect still running on the actor (an aura, a fan) would read this slot's next tenant.
    eft_release_matrix(&world);
}

void actor_camera_target(const GoActor& actor, D3DXVECTOR3& out)
{
    constexpr float k_max_drop = 5.0f;
    const float x = actor.world._41;
    const float y = actor.world._42;
    const float z = actor.world._43;
    const float level = actor.camera_height + actor.foot_offset;
    float height = level;
    // Example: camera height 2 and foot offset 1 give a level of 3. At y = 10 the actor is 7
    // above, so the height becomes 5. At y = 1 the level is 2 above, more than the offset of 1, so
    // the height becomes 2.
    if (y - level > k_max_drop)
        height = y - k_max_drop;
    else if (level - y > actor.foot_offset)
        height = y + actor.foot_offset;
    out = D3DXVECTOR3(x, height, z);
}

D3DXVECTOR3 actor_position(const GoActor& actor)
{
    return {actor.world._41, actor.world._42, actor.world._43};
}

namespace {

// q is the destination and p the start. Progress restarts at 0, so a new blend replaces one
// already running.
void start_blend(ActorColourBlend& blend, const Vec3& q, const Vec3& p, float rate, std::int32_t hold)
{
    blend.from[0] = p.x;
    blend.from[1] = p.y;
    blend.from[2] = p.z;
    blend.to[0] = q.x;
    blend.to[1] = q.y;
    blend.to[2] = q.z;
    blend.progress = 0.0f;
    blend.rate = rate;
    blend.repeats = hold;
}

} // namespace

void actor_set_color_blend_a(GoActor& actor, const Vec3& q, const Vec3& p, float rate, std::int32_t hold)
{
    start_blend(actor.colour_blend_a, q, p, rate, hold);
}

void actor_set_color_blend_b(GoActor& actor, const Vec3& q, const Vec3& p, float rate, std::int32_t hold)
{
    start_blend(actor.colour_blend_b, q, p, rate, hold);
}

bool player_add_hp(float delta)
{
    PlayState& ps = g_play_state;
    // A loss marks the flag even when hp is already 0 and does not change.
    if (delta < 0.0f) play_flag(GF_DAMAGE_TAKEN) = 1;
    const float before = ps.status.hp;
    // Example: max 100 and hp 95 plus 10 give 100.
    ps.status.hp = std::max(std::min(before + delta, ps.status.max_hp), 0.0f);
    // An unchanged value returns false without touching g_player.
    if (ps.status.hp == before) return false;
    if (g_player != nullptr) g_player->status.hp = ps.status.hp;
    return true;
}

bool player_add_gold(std::int32_t delta)
{
    PlayState& ps = g_play_state;
    const std::int32_t before = ps.status.gold;
    // In 64 bits: a script's delta may be anything, and a sum past the range must not wrap.
    ps.status.gold =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{before} + delta, 0, k_gold_max));
    if (ps.status.gold == before) return false;
    if (g_player != nullptr) g_player->status.gold = ps.status.gold;
    return true;
}

bool player_add_dusca(std::int32_t delta)
{
    std::int32_t& dusca = play_flag(GF_DUSCA);
    const std::int32_t before = dusca;
    dusca = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{before} + delta, 0, k_dusca_max));
    // The currency lives only in the game flag, so there is no actor field to mirror.
    return dusca != before;
}
