// The hero's search for someone or something to talk to: the people and talkable map objects
// in front of it, nearest first, the first whose talk script starts.
#include "object/actor/actor_local.h"

#include "game/g_achievements.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_mesh.h"
#include "object/go_script.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float k_probe_ahead = 0.5f;
constexpr float k_reach_beyond_radius = 1.5f;
constexpr float k_half_angle = 1.2217305f; // 70 degrees either side of the facing
constexpr float k_mesh_below = 1.0f;       // a talkable object stands this far below the hero
constexpr float k_mesh_height_slack = 0.25f;

bool can_talk_now()
{
    return !script_event_running() && g_pool_wndtext.count == 0 && g_pool_wnddialog.count == 0;
}

bool talkable(const GoActor& actor, const GoActor& player)
{
    return &actor != &player && actor.flags == 0 && (actor.hit_shape.class_bits & HIT_NEUTRAL) &&
           actor.status.hp >= 1.0f;
}

bool talkable(const GoMesh& mesh, const GoActor& player)
{
    return mesh.flags == 0 && mesh.talk_script[0] != '\0' && mesh.kind == MESH_KIND_OBJECT &&
           std::fabs(mesh.world._42 - (player.world._42 - k_mesh_below)) <= k_mesh_height_slack;
}

// The candidate when it stands within its reach of the probe point and in front of the hero.
void consider(std::vector<TalkCandidate>& out, const TalkCandidate& candidate, const D3DXVECTOR3& at,
              float radius, const GoActor& player, const D3DXVECTOR3& probe)
{
    const D3DXVECTOR3 d = at - probe;
    const float distance_sq = D3DXVec3LengthSq(&d);
    const float reach = radius + k_reach_beyond_radius;
    if (distance_sq >= reach * reach) return;
    const float heading = math_atan2f(at.z - player.world._43, at.x - player.world._41);
    if (std::fabs(math_angle_diff(player.attack_facing, heading)) > k_half_angle) return;
    TalkCandidate kept = candidate;
    kept.distance_sq = distance_sq;
    out.push_back(kept);
}

std::vector<TalkCandidate> gather(const GoActor& player)
{
    const D3DXVECTOR3 probe =
        actor_position(player) + D3DXVECTOR3(std::cos(player.attack_facing) * k_probe_ahead, 0.0f,
                                             std::sin(player.attack_facing) * k_probe_ahead);
    std::vector<TalkCandidate> candidates;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
        if (talkable(*actor, player))
            consider(candidates, {0.0f, actor, nullptr}, actor_position(*actor), actor->hit_shape.radius,
                     player, probe);
    }
    for (std::int32_t i = 0; i < g_pool_mesh.count; ++i) {
        auto* mesh = static_cast<GoMesh*>(g_pool_mesh.active[i]);
        if (talkable(*mesh, player))
            consider(candidates, {0.0f, nullptr, mesh}, matrix_position(mesh->world), mesh->hit_shape.radius,
                     player, probe);
    }
    return candidates;
}

void clear_push(GoActor& actor)
{
    actor.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    actor.timed_push_counter = 0;
}

// Every start that succeeds is a first run, so the topic of the one talked to becomes known.
void talked_to(GoActor& actor)
{
    clear_push(actor);
    if (actor.cast >= 0 && actor.cast < PLAY_TOPIC_COUNT) g_play_state.topics[actor.cast].known = 1;
    achv_update_collections();
}

} // namespace

bool player_talk_sort_compare(const TalkCandidate& a, const TalkCandidate& b)
{
    return a.distance_sq < b.distance_sq;
}

bool player_try_talk(GoActor& player)
{
    if (!can_talk_now()) return false;
    std::vector<TalkCandidate> candidates = gather(player);
    std::sort(candidates.begin(), candidates.end(), player_talk_sort_compare);
    if (candidates.empty()) return false;
    // Only the nearest is tried: a talk file that is missing fails its start, and a failed start
    // ends the search.
    const TalkCandidate& nearest = candidates.front();
    const char* name = nearest.actor ? nearest.actor->talk_script : nearest.mesh->talk_script;
    if (!StartScript(name, true, 0, nullptr, false)) return false;
    if (nearest.actor) talked_to(*nearest.actor);
    player.ai.state = 0;
    player.ai.surprised = 0;
    player.ai.surprise_mark = 0;
    clear_push(player);
    return true;
}
