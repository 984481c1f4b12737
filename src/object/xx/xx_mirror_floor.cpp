#include "game/g_decal.h"
#include "game/g_scene_map.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_mesh.h"
#include "object/xx/xx_local.h"

#include <algorithm>

namespace {

// The mirror mesh: the second name only where the first is not in the map.
constexpr const char* k_mirror_names[] = {"kagami123", "kagami0"};
constexpr float k_floor_drop = 0.25f;   // the picture lies this far below the mesh
constexpr float k_view_distance = 5.0f; // the mesh is seen from this far below
constexpr float k_picture_size = 1.25f; // of the laid picture
constexpr std::uint32_t k_white = 0xFFFFFF;
constexpr int k_full_alpha = 128; // at the reference height; a unit above, half

GoMesh* mirror_mesh()
{
    for (const char* name : k_mirror_names) {
        GoMesh* mesh = scene_find_mesh(name);
        if (mesh && mesh->enabled) return mesh;
    }
    return nullptr;
}

// The mesh from below into the floor's texture, then the frame's target and camera again. The
// model's nodes are shared and posed by whichever mesh of it drew last, and the meshes draw after
// the floor: they are posed at this mesh first.
void render_mirror(const MirrorFloor& floor, GoMesh& mesh, const D3DXVECTOR3& at)
{
    if (FAILED(renderer_set_render_texture(floor.target))) return;
    mesh_pose_nodes(mesh);
    renderer_draw_model_with_view(at, floor.target.projection, mesh.anim_instance, k_view_distance);
    renderer_restore_target();
}

// The picture over the ground round the point, or a flat quad where the batch has no room.
void lay_picture(const MirrorFloor& floor, const D3DXVECTOR3& at, float rise)
{
    const int alpha = k_full_alpha - static_cast<int>(std::clamp(rise, 0.0f, 1.0f) * 64.0f);
    const std::uint32_t colour = static_cast<std::uint32_t>(alpha) << 24 | k_white;
    constexpr int batch = GFX_RENDER_TEXTURE_BATCH;
    g_tri_batches[batch].texture = floor.target.texture;
    if (decal_project(at, colour, batch, k_picture_size, floor.reference_height, 0) != E_OUTOFMEMORY) return;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    decal_draw_quad(batch, up, colour, at, k_picture_size, floor.reference_height, 0);
}

} // namespace

void goxx_init_mirror_floor(GoXx& object)
{
    goxx_set_subtype(object, GOXX_MIRROR_FLOOR);
    object.area<MirrorFloor>().reference_height = MIRROR_FLOOR_NO_HEIGHT;
    goxx_create_mirror_target(object);
}

void goxx_update_mirror_floor(GoXx& object)
{
    MirrorFloor& floor = object.area<MirrorFloor>();
    if (!g_draw_frame || floor.target.texture == nullptr) return;
    GoMesh* mesh = mirror_mesh();
    if (mesh == nullptr) return;
    const float height = mesh->world._42;
    if (floor.reference_height == MIRROR_FLOOR_NO_HEIGHT) floor.reference_height = height;
    const D3DXVECTOR3 at = matrix_position(mesh->world) - D3DXVECTOR3(0.0f, k_floor_drop, 0.0f);
    matrix_set_position(object.world, at);
    render_mirror(floor, *mesh, at);
    lay_picture(floor, at, height - floor.reference_height);
}

HRESULT goxx_create_mirror_target(GoXx& object)
{
    constexpr UINT k_size = 64;
    constexpr float k_view = 2.5f;
    constexpr float k_near = 0.01f;
    constexpr float k_far = 128.0f;
    goxx_release_mirror_floor(object);
    RenderTexture& target = object.area<MirrorFloor>().target;
    const HRESULT hr = renderer_create_render_texture(target, k_size, k_size, k_view, k_view, k_near, k_far);
    if (SUCCEEDED(hr)) g_mirror_texture = target.texture;
    return hr;
}

void goxx_release_mirror_floor(GoXx& object)
{
    RenderTexture& target = object.area<MirrorFloor>().target;
    // The mirror texture never outlives the floor that published it.
    if (target.texture && g_mirror_texture == target.texture) g_mirror_texture = nullptr;
    gfx_release_render_texture(target);
}

const RenderTexture& goxx_mirror_target(const GoXx& object)
{
    return object.area<MirrorFloor>().target;
}
