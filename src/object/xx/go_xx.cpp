/*
 * Mints object ids, keeps per-subtype bookkeeping and dispatch for the multi-purpose object, and
 * supplies helpers over the camera state, the render queue and the collision meshes.
 * goxx_set_subtype stores the role and raises that subtype's live count. Update and the destructor
 * then dispatch by role through g_goxx_kinds, and the destructor calls release and lowers the
 * count again. The camera helpers read g_camera_state, so their results follow whatever camera it
 * holds at the time of the call.
 */
#include "object/xx/go_xx.h"

#include "core/maths.h"
#include "game/g_hit.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"

#include <cmath>

std::uint32_t g_goxx_serial = 0;
std::int32_t g_goxx_live_count[GOXX_SUBTYPE_COUNT] = {};

namespace {

// The serial is bumped before use, so the first id carries serial 1. Only its low 24 bits reach
// the id, so ids repeat after 2^24 objects.
std::uint32_t goxx_next_id()
{
    ++g_goxx_serial;
    return static_cast<std::uint32_t>(GO_CLASS_XX) << 24 | (g_goxx_serial & 0xFFFFFF);
}

} // namespace

GoXx::GoXx() : GoBase(goxx_next_id(), GO_CLASS_XX) {}

GoXx::~GoXx()
{
    // A role outside the table was never counted, so it gets neither release nor a decrement.
    if (role >= GOXX_SUBTYPE_COUNT) return;
    if (g_goxx_kinds[role].release) g_goxx_kinds[role].release(*this);
    --g_goxx_live_count[role];
}

void GoXx::Update()
{
    if (role >= GOXX_SUBTYPE_COUNT) return;
    if (g_goxx_kinds[role].update) g_goxx_kinds[role].update(*this);
}

// The subtype indexes the count unchecked, so it must be below GOXX_SUBTYPE_COUNT.
void goxx_set_subtype(GoXx& object, GoXxSubtype subtype)
{
    object.role = subtype;
    ++g_goxx_live_count[subtype];
}

std::int32_t goxx_depth_key(const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 d = point - g_camera_state.eye;
    // Truncation goes toward zero: d = (3.7, -2.2, 0.5) becomes (3, -2, 0), giving 13.
    const float x = std::trunc(d.x), y = std::trunc(d.y), z = std::trunc(d.z);
    return rq_depth_key(x * x + y * y + z * z);
}

void goxx_scale_shader_vectors(std::array<D3DXVECTOR3, 4>& out, float factor)
{
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = g_camera_state.corners[i] * factor;
}

void goxx_queue_draw(GoXx& object, int row, std::uint32_t key0, std::int32_t key1, RqCallback draw)
{
    // A failed allocation queues nothing. Otherwise the item keeps the object's address as its
    // user.
    auto* item = reinterpret_cast<RqCallbackItem*>(rq_alloc(row, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK));
    if (!item) return;
    item->header.key0 = key0;
    item->header.key1 = key1;
    item->callback = draw;
    item->user = &object;
}

std::uint32_t goxx_texture_key(const IDirect3DTexture8* texture)
{
    // Only the pointer's low 32 bits form the key.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(texture));
}

GoMesh* goxx_first_mesh()
{
    // Only the first active mesh is looked at, and a dead one gives null rather than the next.
    if (g_pool_mesh.count == 0) return nullptr;
    auto* mesh = static_cast<GoMesh*>(g_pool_mesh.active[0]);
    return (mesh->flags & GO_FLAG_DEAD) ? nullptr : mesh;
}

D3DXVECTOR3 goxx_view_forward()
{
    const D3DXMATRIX& billboard = g_camera_state.billboard;
    return {billboard._31, billboard._32, billboard._33};
}

bool goxx_screen_point(const D3DXVECTOR3& point, D3DXVECTOR2& pixel)
{
    const D3DXMATRIX& screen = g_camera_state.screen;
    const float w = point.x * screen._14 + point.y * screen._24 + point.z * screen._34 + screen._44;
    // Written as !(w > 0) so that a NaN w is also rejected before the divide by w.
    if (!(w > 0.0f)) return false;
    D3DXVECTOR3 projected;
    D3DXVec3TransformCoord(&projected, &point, &screen);
    pixel = D3DXVECTOR2(projected.x, projected.y);
    return std::isfinite(pixel.x) && std::isfinite(pixel.y);
}

std::optional<SurfaceHit> goxx_probe(const D3DXVECTOR3& from, const D3DXVECTOR3& to, Surfaces set)
{
    HitSegment segment;
    hit_segment_init_simple(from, to, segment);
    const bool hit = set == Surfaces::solid ? hit_segment_meshes_a(segment) : hit_segment_meshes_b(segment);
    if (!hit) return std::nullopt;
    return SurfaceHit{segment.hit_point, vec3_to_d3dx(segment.triangle.normal)};
}

bool goxx_hidden_from_eye(const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 eye = g_camera_state.eye;
    const D3DXVECTOR3 between = point - eye;
    // The query takes its direction from the segment's length.
    if (D3DXVec3LengthSq(&between) == 0.0f) return false;
    HitSegment segment;
    hit_segment_init_simple(eye, point, segment);
    return hit_segment_meshes_a(segment);
}
