/*
 * Moves a falling blob a little on every unpaused frame and adds gravity on whole ticks. On a
 * whole tick, when a probe from the last whole-tick position finds a mesh, the blob is put back at
 * that position, marked as landed and leaves one slime pool. A blob is killed when its linked
 * object exists but has zero flags.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_hit.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/xx/xx_local.h"

namespace {

constexpr float k_gravity = 0.0025f; // per whole tick
constexpr D3DCOLOR k_slime_colour = 0x8040FF00;
constexpr std::int32_t k_slime_lifetime_spread = 284;
constexpr float k_slime_size_min = 3.5f;
constexpr float k_slime_size_max = 4.5f;
constexpr float k_slime_radius = 0.25f;

// The probe reaches twice the last move ahead, so a fast blob cannot step through a thin floor.
bool meets_ground(const FallingBlob& blob, const D3DXVECTOR3& position)
{
    // previous is set only on whole ticks, so this move covers every frame step since the last
    // one.
    const D3DXVECTOR3 move = position - blob.previous;
    // The query takes its direction from the segment's length.
    if (D3DXVec3LengthSq(&move) == 0.0f) return false;
    HitSegment segment;
    // A move of (0, -0.1, 0) probes from previous to 0.2 below it.
    hit_segment_init_simple(blob.previous, blob.previous + move * 2.0f, segment);
    return hit_segment_meshes_c(segment);
}

} // namespace

void goxx_update_falling_blob(GoXx& object)
{
    if (g_paused) return;
    FallingBlob& blob = object.area<FallingBlob>();
    const GoBase* linked = blob.linked.get();
    // An empty link never kills the blob; only a linked object that still exists but has zero
    // flags does.
    if (linked != nullptr && linked->flags == 0) {
        go_kill(object);
        return;
    }
    // A landed blob no longer moves; only the linked check above can end it.
    if (blob.landed) return;
    D3DXVECTOR3 velocity = go_velocity(object);
    D3DXVECTOR3 position = matrix_position(object.world) + velocity * g_frame_step;
    matrix_set_position(object.world, position);
    if (!g_whole_tick) return;
    velocity.y -= k_gravity;
    go_set_velocity(object, velocity);
    if (meets_ground(blob, position)) {
        // The blob goes back to its last position before the hit, and the pool is spawned there.
        position = blob.previous;
        matrix_set_position(object.world, position);
        blob.landed = 1;
        goxx_spawn_blood_pools(1, k_slime_colour, k_slime_lifetime_spread, k_slime_size_min, k_slime_size_max,
                               position, k_slime_radius, false, true);
    }
    blob.previous = position;
}
