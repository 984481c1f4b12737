/*
 * Draws decals into a shared triangle batch. decal_project probes down from the decal's position,
 * and decal_triangle_cb copies each nearby collision triangle that falls inside the decal's
 * square, with UVs and fade-based colour. When the projection fails, decal_draw falls back to
 * decal_draw_quad, a flat two-triangle quad at ground height. An optional DecalKept records the
 * emitted corners and which meshes took part, so a projection that has not changed can be replayed
 * and recoloured without probing again.
 */
#include "game/g_decal.h"

#include "core/maths.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "scenegraph/renderer.h"

#include <algorithm>
#include <cmath>

namespace {

// The fade lost per unit of height above the ground, one value per decal kind. For example, kind 0
// at 2.5 above the ground gives 1 - 0.4 = 0.6.
constexpr float FADE_SCALE[DECAL_KIND_COUNT] = {0.16f, 0.058181818f, 0.058181818f, 0.16f};
constexpr int KIND_NARROW = 2;
constexpr float NARROW_BELOW = -0.75f;
constexpr float NARROW_ABOVE = 0.75f;
constexpr float WIDE_BELOW = -3.5f;
constexpr float WIDE_ABOVE = 7.0f;
constexpr float QUAD_MIN_FADE = 0.25f;
// Below this |n x z| the ground normal gives the quad no direction of its own.
constexpr float QUAD_AXIS_EPSILON = 1.0e-6f;

// What the projection's callback needs for one mesh.
struct DecalProjection {
    TriangleBatch* batch;
    // Decremented for each emitted triangle, so the batch never receives more than it has room
    // for.
    std::uint32_t budget;    // free triangles left
    const D3DXMATRIX* world; // null for meshes at the identity
    // Kept as a number, not a pointer, because the callback recomputes the height relative to each
    // mesh.
    float position_y;
    float ground;
    int kind;
    float fade;
    float strength;
    std::uint32_t rgb;
    float uv_scale;
    float u_offset;
    float v_offset;
    // Null while a kept projection is being replayed, so replaying never appends to it.
    DecalKept* kept; // keeps what is emitted, when given
};

bool valid(int batch, int kind)
{
    return batch >= 0 && batch < TRI_BATCH_COUNT && kind >= 0 && kind < DECAL_KIND_COUNT;
}

// The top byte of packed, scaled to the range 0 to 1.
float strength_of(std::uint32_t packed)
{
    return static_cast<float>(packed >> 24) / 255.0f;
}

float fade_of(const D3DXVECTOR3& position, float ground, int kind, float lowest)
{
    return std::clamp(1.0f - (position.y - ground) * FADE_SCALE[kind], lowest, 1.0f);
}

// floor(b x 256) within 0..255.
std::uint32_t colour_byte(float b)
{
    // Zero, negative and NaN all give 0. For example, 0.5 gives 128, and 1.0 gives 256, capped at
    // 255.
    if (!(b > 0.0f)) return 0;
    return static_cast<std::uint32_t>(std::min(std::floor(b * 256.0f), 255.0f));
}

// Grey batches get opaque grey with the byte in each colour channel; other batches use the byte as
// alpha over the decal's colour.
D3DCOLOR batch_colour(const TriangleBatch& batch, std::uint32_t byte, std::uint32_t rgb)
{
    if (batch.material & DECAL_GREY_BATCH) return 0xFF000000u + byte * 0x010101u;
    return byte << 24 | rgb;
}

// Does no capacity check, so callers must already hold room for the triangles they add.
BatchVertex* append_triangles(TriangleBatch& batch, std::uint32_t triangles)
{
    BatchVertex* vertices = &batch.vertices[static_cast<std::size_t>(batch.count) * 3];
    batch.count += triangles;
    return vertices;
}

// All three below 0 or all three above 1.
bool outside_unit(float a, float b, float c)
{
    // A triangle is rejected only when all three coordinates lie on the same side of the decal's
    // square; one that straddles an edge is kept.
    return (a < 0.0f && b < 0.0f && c < 0.0f) || (a > 1.0f && b > 1.0f && c > 1.0f);
}

// Values above 1 are mirrored back down, so 1.25 gives 0.75.
float brightness(const DecalProjection& projection, float faded)
{
    const float b = faded * projection.strength;
    return b > 1.0f ? 2.0f - b : b;
}

BatchVertex coloured(const DecalProjection& projection, const DecalKeptCorner& corner)
{
    const std::uint32_t byte = colour_byte(brightness(projection, corner.faded));
    return {corner.x, corner.y, corner.z, batch_colour(*projection.batch, byte, projection.rgb),
            corner.u, corner.v};
}

// Corners come in mesh space and are moved to world space when the mesh has a transform. The kept
// corner stores world position, UV and its own fade, and only colour is computed again on replay.
void emit_triangle(DecalProjection& projection, const CollisionTriangle& triangle, const float (&u)[3],
                   const float (&v)[3])
{
    const Vec3* corners[3] = {&triangle.a, &triangle.b, &triangle.c};
    BatchVertex* out = append_triangles(*projection.batch, 1);
    for (int i = 0; i < 3; ++i) {
        D3DXVECTOR3 corner{corners[i]->x, corners[i]->y, corners[i]->z};
        if (projection.world) D3DXVec3TransformCoord(&corner, &corner, projection.world);
        const DecalKeptCorner kept{corner.x, corner.y, corner.z,
                                   u[i],     v[i],     projection.fade - (projection.ground - corner.y)};
        out[i] = coloured(projection, kept);
        if (projection.kept) projection.kept->corners.push_back(kept);
    }
}

// The kept projection is what projecting now would give: the same decal, the same meshes where
// they were, each reachable one on or off as it was.
bool kept_current(const DecalKept& kept, const D3DXVECTOR3& position, int batch, float size, float ground,
                  int kind)
{
    // Any change in the decal's inputs, or in the set of hit meshes, invalidates the kept
    // projection.
    if (!kept.valid || kept.position != position || kept.batch != batch || kept.size != size ||
        kept.ground != ground || kept.kind != kind || kept.meshes_generation != hit_meshes_generation())
        return false;
    return std::ranges::all_of(kept.reached, [](const std::pair<std::int32_t, bool>& reached) {
        const GoMesh& mesh = *static_cast<GoMesh*>(g_pool_mesh.active[reached.first]);
        return (mesh.enabled && mesh.has_collision_a) == reached.second;
    });
}

// Replays only as many triangles as the batch can take now, recolouring each with the current
// strength and colour.
void emit_kept(DecalProjection& projection, const DecalKept& kept)
{
    const std::size_t triangles = std::min<std::size_t>(kept.corners.size() / 3, projection.budget);
    BatchVertex* out = append_triangles(*projection.batch, static_cast<std::uint32_t>(triangles));
    for (std::size_t i = 0; i < triangles * 3; ++i)
        out[i] = coloured(projection, kept.corners[i]);
}

// Marked invalid until the new projection finishes; decal_project sets valid once it knows the
// batch did not cut the projection short.
void start_keeping(DecalKept& kept, const D3DXVECTOR3& position, int batch, float size, float ground,
                   int kind)
{
    kept.valid = false;
    kept.position = position;
    kept.batch = batch;
    kept.size = size;
    kept.ground = ground;
    kept.kind = kind;
    kept.meshes_generation = hit_meshes_generation();
    kept.reached.clear();
    kept.corners.clear();
}

// Builds four corners of a square of half-size s around p at height h, tilted to lie across the
// normal. When the normal points straight up, or a is too short to give a direction, the square is
// axis-aligned: with p at (0, 0) and s = 1, its corners are (-1, h, 1), (1, h, 1), (-1, h, -1) and
// (1, h, -1).
void quad_corners(D3DXVECTOR3 (&q)[4], const D3DXVECTOR3& normal, const D3DXVECTOR3& p, float s, float h)
{
    const Vec3 n{normal.x, normal.y, normal.z};
    Vec3 a{n.y, -n.x, 0.0f}; // n x (0, 0, 1)
    const bool exact_up = normal.x == 0.0f && normal.y == 1.0f && normal.z == 0.0f;
    if (exact_up || vec3_length(a) < QUAD_AXIS_EPSILON) {
        q[0] = {p.x - s, h, p.z + s};
        q[1] = {p.x + s, h, p.z + s};
        q[2] = {p.x - s, h, p.z - s};
        q[3] = {p.x + s, h, p.z - s};
        return;
    }
    // b = n × a lies in the plane across n, at right angles to a; both are then normalised and
    // scaled to the half-size.
    Vec3 b{n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x}; // n x a
    vec3_normalize(a, a);
    vec3_normalize(b, b);
    a = {a.x * s, a.y * s, a.z * s};
    b = {b.x * s, b.y * s, b.z * s};
    q[0] = {p.x + a.x, h + a.y - b.y, p.z - b.z};
    q[1] = {p.x + a.x, h + a.y + b.y, p.z + b.z};
    q[2] = {p.x - a.x, h - a.y - b.y, p.z - b.z};
    q[3] = {p.x - a.x, h - a.y + b.y, p.z + b.z};
}

} // namespace

// Tries the projection first. decal_project returns success even when no triangle was hit, so the
// quad is drawn only for a failure (a bad argument or a full batch) or when quad_only is set.
HRESULT decal_draw(const D3DXVECTOR3& position, int kind, int batch, std::uint32_t packed, float size,
                   float ground, const D3DXVECTOR3& normal, bool quad_only, DecalKept* kept)
{
    if (!quad_only) {
        const HRESULT projected = decal_project(position, packed, batch, size, ground, kind, kept);
        if (SUCCEEDED(projected)) return projected;
    }
    return decal_draw_quad(batch, normal, packed, position, size, ground, kind);
}

HRESULT decal_project(const D3DXVECTOR3& position, std::uint32_t packed, int batch, float size, float ground,
                      int kind, DecalKept* kept)
{
    if (!valid(batch, kind)) return E_INVALIDARG;
    // A size of zero, a negative size or NaN draws nothing and counts as success.
    if (!(size > 0.0f)) return S_OK;
    TriangleBatch& target = g_tri_batches[batch];
    if (target.count >= target.capacity) return E_OUTOFMEMORY;

    DecalProjection projection{.batch = &target,
                               .budget = target.capacity - target.count,
                               .world = nullptr,
                               .position_y = position.y,
                               .ground = ground,
                               .kind = kind,
                               .fade = fade_of(position, ground, kind, 0.0f),
                               .strength = strength_of(packed),
                               .rgb = packed & 0xFFFFFFu,
                               .uv_scale = 0.5f / size,
                               .u_offset = 0.0f,
                               .v_offset = 0.0f,
                               .kept = nullptr};
    if (kept && kept_current(*kept, position, batch, size, ground, kind)) {
        emit_kept(projection, *kept);
        return S_OK;
    }
    if (kept) start_keeping(*kept, position, batch, size, ground, kind);
    projection.kept = kept;
    HitProbe probe;
    // The probe points straight down from the decal's position, with the decal's size as its
    // radius.
    decal_probe_init(position, {0.0f, -DECAL_PROBE_DEPTH, 0.0f}, probe, size, decal_triangle_cb, &projection);
    for (std::int32_t i = 0; i < g_pool_mesh.count && projection.budget > 0; ++i) {
        GoMesh& mesh = *static_cast<GoMesh*>(g_pool_mesh.active[i]);
        // Only meshes the probe may reach are recorded in reached, which is the set kept_current
        // later re-checks.
        if (!hit_probe_may_reach(mesh, probe)) continue;
        const bool takes_part = mesh.enabled && mesh.has_collision_a;
        if (kept) kept->reached.emplace_back(i, takes_part);
        if (!takes_part) continue;
        HitSegment& segment = probe.segment;
        hit_segment_to_mesh(mesh, segment);
        projection.world = mesh.identity ? nullptr : &mesh.combined;
        // The probe position is in mesh space after hit_segment_to_mesh, so these offsets make u
        // and v agree with the triangle corners, which are also in mesh space.
        projection.u_offset = size - segment.working.position.x;
        projection.v_offset = size - segment.working.position.z;
        // Calls decal_triangle_cb with this projection for the triangles the probe touches.
        mesh.QueryCollision(probe);
    }
    // A projection the batch cut short is not all the decal gives.
    if (kept) kept->valid = projection.budget > 0;
    return S_OK;
}

void decal_triangle_cb(std::span<const CollisionList> lists, void* data)
{
    DecalProjection& projection = *static_cast<DecalProjection*>(data);
    if (projection.budget == 0) return;
    // The decal's height minus the mesh's vertical translation, compared against mesh-space
    // centroids.
    const float reference = projection.position_y - (projection.world ? projection.world->_42 : 0.0f);
    const bool narrow = projection.kind == KIND_NARROW;
    const float below = narrow ? NARROW_BELOW : WIDE_BELOW;
    const float above = narrow ? NARROW_ABOVE : WIDE_ABOVE;
    hit_for_each_listed(lists, [&](const CollisionTriangle& triangle) {
        const float d = reference - triangle.centroid.y;
        // A triangle is kept only when its centroid lies between above units below the decal and
        // -below units above it; the narrow kind uses 0.75 in both directions. The negated test
        // also rejects NaN.
        if (!(d >= below && d <= above)) return true;
        const float s = projection.uv_scale;
        const float u[3] = {(triangle.a.x + projection.u_offset) * s,
                            (triangle.b.x + projection.u_offset) * s,
                            (triangle.c.x + projection.u_offset) * s};
        if (outside_unit(u[0], u[1], u[2])) return true;
        const float v[3] = {(triangle.a.z + projection.v_offset) * s,
                            (triangle.b.z + projection.v_offset) * s,
                            (triangle.c.z + projection.v_offset) * s};
        if (outside_unit(v[0], v[1], v[2])) return true;
        emit_triangle(projection, triangle, u, v);
        // Returning false stops the walk once the budget runs out.
        return --projection.budget != 0;
    });
}

// Emits two triangles covering the quad with one colour for all corners. It needs two free
// triangles in the batch and returns E_OUTOFMEMORY otherwise.
HRESULT decal_draw_quad(int batch, const D3DXVECTOR3& normal, std::uint32_t packed,
                        const D3DXVECTOR3& position, float size, float ground, int kind)
{
    if (!valid(batch, kind)) return E_INVALIDARG;
    if (!(size > 0.0f)) return S_OK;
    TriangleBatch& target = g_tri_batches[batch];
    if (target.count + 2 > target.capacity) return E_OUTOFMEMORY;

    // The fade is floored at QUAD_MIN_FADE, so a high decal still shows a faint quad.
    const float fade = fade_of(position, ground, kind, QUAD_MIN_FADE);
    D3DXVECTOR3 q[4];
    quad_corners(q, normal, position, size, ground + DECAL_QUAD_LIFT);
    const float strength = strength_of(packed);
    const float a = strength * fade;
    // The coloured form takes the strength a second time.
    const std::uint32_t byte = colour_byte((target.material & DECAL_GREY_BATCH) ? a : strength * a);
    const D3DCOLOR colour = batch_colour(target, byte, packed & 0xFFFFFFu);
    const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    // Triangles 0-1-2 and 3-2-1 share the edge from 1 to 2 and together cover the square.
    constexpr int ORDER[6] = {0, 1, 2, 3, 2, 1};
    BatchVertex* out = append_triangles(target, 2);
    for (int i = 0; i < 6; ++i) {
        const int k = ORDER[i];
        out[i] = {q[k].x, q[k].y, q[k].z, colour, uv[k][0], uv[k][1]};
    }
    return S_OK;
}

void decal_probe_init(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, HitProbe& probe, float radius,
                      HitProbeCallback callback, void* data)
{
    // Resetting first clears anything left in probe from an earlier use.
    probe = HitProbe{};
    hit_segment_query_init(start, direction, probe.segment);
    probe.radius = radius;
    probe.callback = callback;
    probe.callback_data = data;
}
