#include "core/text.h"
#include "game/g_scene_map.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/go_mesh.h"
#include "object/xx/xx_local.h"
#include "scenegraph/resrc_mgr.h"

namespace {

constexpr float k_shadow_start_alpha = 1.0f;

// The shadow model, shared through the resource manager; a handle of another pool is no model.
Model* load_shadow_model()
{
    const ResourceHandle handle =
        ResrcMgr::Load(FLOOR_SHADOW_MODEL, ResrcLoadParams{}, RESRC_POOL_MODEL, RESRC_KEEP_CACHED);
    if (resrc_handle_pool(handle) != RESRC_POOL_MODEL) return nullptr;
    const ResourceRecord* record = ResrcMgr::Get(handle);
    return record ? static_cast<Model*>(record->object) : nullptr;
}

} // namespace

void goxx_init_floor_shadow(GoXx& object, const char* mesh_name)
{
    goxx_set_subtype(object, GOXX_FLOOR_SHADOW);
    FloorShadow& shadow = object.area<FloorShadow>();
    shadow.model = load_shadow_model();
    shadow.alpha = k_shadow_start_alpha;
    sys_copy_string(shadow.mesh_name, mesh_name, sizeof shadow.mesh_name);
    // Found by the whole name: a cut one could name another mesh.
    if (const GoMesh* mesh = scene_find_mesh(mesh_name)) shadow.position = matrix_position(mesh->world);
}

void goxx_release_floor_shadow(GoXx& object)
{
    FloorShadow& shadow = object.area<FloorShadow>();
    if (shadow.model == nullptr) return;
    ResrcMgr::Release(RESRC_POOL_MODEL, shadow.model);
    shadow.model = nullptr;
}

void goxx_init_ice_floor(GoXx& object, const IceFloorParams& params)
{
    goxx_set_subtype(object, GOXX_ICE_FLOOR);
    object.area<IceFloor>() = IceFloor{.params = params, .mesh = {}, .effect_once = 0, .ticks = 0};
}
