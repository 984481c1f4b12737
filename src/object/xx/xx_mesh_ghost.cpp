// The mesh ghost (subtype 34): a fading copy of an effect mesh held at one pose, the afterimage a
// shot leaves behind.
#include "core/timer.h"
#include "game/g_image_table.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/xx/xx_local.h"
#include "scenegraph/model.h"

#include <cmath>

namespace {

constexpr int k_row = 11;

Model* ghost_model(const MeshGhost& ghost)
{
    if (ghost.model < 1 || ghost.model > EFFECT_MESH_TABLE_SIZE) return nullptr;
    Model* model = g_effect_meshes[ghost.model - 1];
    return model && !model->nodes.empty() ? model : nullptr;
}

const IDirect3DTexture8* first_texture(const Model& model)
{
    return model.textures.empty() ? nullptr : model.textures.front();
}

} // namespace

void goxx_init_mesh_ghost(GoXx& object, const GhostParams& params)
{
    goxx_set_subtype(object, GOXX_MESH_GHOST);
    MeshGhost& ghost = object.area<MeshGhost>();
    ghost.world = *params.world;
    ghost.rotation = *params.rotation;
    ghost.model = params.model;
    ghost.lifetime = params.lifetime;
    ghost.age = 0.0f;
    ghost.alpha = 1.0f;
}

void goxx_update_mesh_ghost(GoXx& object)
{
    MeshGhost& ghost = object.area<MeshGhost>();
    if (!g_paused) ghost.age += g_frame_step;
    // Tested paused too, so that a ghost of no lifetime never draws.
    if (std::trunc(ghost.age) >= static_cast<float>(ghost.lifetime)) {
        go_kill(object);
        return;
    }
    if (!g_draw_frame) return;
    const Model* model = ghost_model(ghost);
    if (model == nullptr) return;
    ghost.alpha = 1.0f - ghost.age / static_cast<float>(ghost.lifetime);
    goxx_queue_draw(object, k_row, goxx_texture_key(first_texture(*model)),
                    goxx_depth_key(matrix_position(ghost.world)), goxx_draw_mesh_ghost);
}

void goxx_draw_mesh_ghost(RenderQueueItem*, void* user)
{
    const MeshGhost& ghost = static_cast<GoXx*>(user)->area<MeshGhost>();
    Model* model = ghost_model(ghost);
    if (model == nullptr) return;
    model_apply_animation(*model, 1, 0, 0.0f, 0.0f, ghost.world, ghost.rotation);
    // The effect meshes are shared with the effects' own draws.
    const float fade = model->fade;
    model->fade = ghost.alpha;
    model_draw_node_tree(*model, &model->nodes.front(), 0);
    model_draw_end(*model);
    model->fade = fade;
}
