/*
 * Draws a flat animated sprite that always faces the camera, built from script state captured out
 * of an actor by goxx_anim_sprite_params_of, and a second subtype that follows a named node of a
 * scene mesh. init_sprite allocates the quad and the script, which belong to the object until
 * goxx_release_anim_sprite frees them. On each drawn frame that passes the view test, the update
 * builds the world matrix at the sprite's centre, refreshes the textures, rebuilds the quad,
 * queues it for drawing and draws a shadow decal under the feet. The node subtype first copies the
 * node's current position into the shared params and then runs the same update.
 */
#include "core/text.h"
#include "game/g_decal.h"
#include "game/g_scene_map.h"
#include "game/g_tick.h"
#include "gfx/ani_script.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/xx/xx_local.h"
#include "scenegraph/model.h"
#include "scenegraph/renderer_camera.h"

namespace {

constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr std::uint32_t k_shadow_colour = 0xFFFFFFFF;
constexpr int k_shadow_kind = 0;
constexpr int k_main_layer = 0;
constexpr float k_no_tilt = 0.0f;
constexpr float k_full_size = 1.0f;

void build_quad(const AnimSprite& sprite)
{
    // The vertices are written into the object's own quad. They are built once at init and again
    // on every drawn frame, so they stay in step with the script's current textures and facing.
    sprite.script->BuildQuad(sprite.quad->vertices, k_no_tilt, k_white, 0, k_main_layer, k_full_size);
}

// The feet-relative centre, pulled toward the eye by the frame's height so the flat sprite is not
// cut by the ground it stands on.
D3DXVECTOR3 sprite_centre(const AnimSprite& sprite)
{
    const AnimSpriteParams& p = sprite.params;
    // With position (0, 0, 0), offset 0.2 and foot_drop 1, this point is (0.2, -0.8, 0) before the
    // move along the camera direction.
    const D3DXVECTOR3 centre = p.position + D3DXVECTOR3(p.offset, p.offset - p.foot_drop, 0.0f);
    return centre + g_camera_state.direction * (sprite.script->FrameOffsetY() + p.height_offset);
}

void queue_sprite(GoXx& object, const AnimSprite& sprite, const D3DXVECTOR3& centre)
{
    // When no queue item can be allocated, the sprite is skipped for this frame only.
    auto* item = reinterpret_cast<RqQuadItem*>(rq_alloc(ANIM_SPRITE_ROW, RQ_TYPE_QUAD, RQ_SIZE_QUAD));
    if (!item) return;
    const D3DXVECTOR3 to_eye = centre - g_camera_state.eye;
    // The squared distance gives the same depth order as the distance and needs no square root.
    item->header.key1 = rq_depth_key(D3DXVec3LengthSq(&to_eye));
    item->material = ANIM_SPRITE_MATERIAL;
    // The item points at the object's matrix, so it is drawn with the matrix that the update has
    // just set.
    item->world = &object.world;
    item->texture = sprite.script->textures[0].texture;
    item->vertices = sprite.quad->vertices;
}

void cast_shadow(const AnimSpriteParams& p)
{
    const D3DXVECTOR3 feet = p.position - D3DXVECTOR3(0.0f, p.foot_drop, 0.0f);
    // A full shadow batch leaves this frame's sprite without its shadow.
    decal_draw_quad(ANIM_SPRITE_SHADOW_BATCH, D3DXVECTOR3(0.0f, 1.0f, 0.0f), k_shadow_colour, feet,
                    p.shadow_radius, p.shadow_height, k_shadow_kind);
}

// The body both subtypes share: the record, the script held at its action and the first quad.
void init_sprite(GoXx& object, const AnimSpriteParams& params)
{
    AnimSprite& sprite = object.area<AnimSprite>();
    sprite.params = params;
    // Both allocations belong to the object and are freed only in goxx_release_anim_sprite.
    sprite.quad = new AnimSpriteQuad{};
    sprite.script = new AniScript{};
    AniScript& script = *sprite.script;
    // Frame textures that cannot be made leave the sprite drawn untextured.
    script.Bind(params.script_set);
    script.ClearActionState();
    // The script stays at the action copied into the params; the update changes only its facing
    // before it refreshes the textures.
    script.SetAction(params.action);
    script.image_archive = params.image_archive;
    // This stores the captured height offset again, which sprite_centre then reads through
    // FrameOffsetY.
    script.height_offset = params.frame_value;
    build_quad(sprite);
}

} // namespace

void goxx_init_anim_sprite(GoXx& object, const AnimSpriteParams& params)
{
    goxx_set_subtype(object, GOXX_ANIM_SPRITE);
    init_sprite(object, params);
}

void goxx_update_anim_sprite(GoXx& object)
{
    if (!g_draw_frame) return;
    const AnimSprite& sprite = object.area<AnimSprite>();
    const D3DXVECTOR3 centre = sprite_centre(sprite);
    // A sprite out of view gets no new world matrix, no quad, no queue item and no shadow for this
    // frame.
    if (!gfx_sphere_in_view(centre, ANIM_SPRITE_VIEW_RADIUS)) return;
    // The camera's heading rotation turns the quad toward the camera. Only the translation row is
    // then replaced with the centre.
    object.world = g_camera_state.heading_rotation;
    object.world._41 = centre.x;
    object.world._42 = centre.y;
    object.world._43 = centre.z;
    AniScript& script = *sprite.script;
    script.SetFacing(sprite.params.facing);
    script.UpdateTextures();
    build_quad(sprite);
    queue_sprite(object, sprite, centre);
    cast_shadow(sprite.params);
}

void goxx_release_anim_sprite(GoXx& object)
{
    AnimSprite& sprite = object.area<AnimSprite>();
    // The textures are released before the script is deleted. Because both pointers are set to
    // null afterwards, a second release only deletes null.
    if (sprite.script) sprite.script->ReleaseTextures();
    delete sprite.script;
    delete sprite.quad;
    sprite.script = nullptr;
    sprite.quad = nullptr;
}

// The params are a copy of the actor's values at this moment, so the sprite does not change when
// the actor does.
AnimSpriteParams goxx_anim_sprite_params_of(const GoActor& actor)
{
    AnimSpriteParams params{};
    params.position = actor_position(actor);
    params.facing = actor.facing;
    params.script_set = actor.script_set;
    params.image_archive = actor.script.image_archive;
    params.action = actor.script.current_action;
    params.frame_value = actor.script.height_offset;
    params.foot_drop = actor.foot_offset;
    params.shadow_height = actor.ground_height;
    params.shadow_radius = actor.shadow_size;
    return params;
}

void goxx_init_node_sprite(GoXx& object, const NodeSpriteParams& params)
{
    goxx_set_subtype(object, GOXX_NODE_SPRITE);
    NodeSprite& sprite = object.area<NodeSprite>();
    // Each copy is limited to the size of the field it goes into.
    sys_copy_string(sprite.mesh_name, params.mesh_name, sizeof sprite.mesh_name);
    sys_copy_string(sprite.node_name, params.node_name, sizeof sprite.node_name);
    AnimSpriteParams start = params.sprite;
    GoMesh* mesh = scene_find_mesh(sprite.mesh_name);
    if (mesh && mesh->model) sprite.node = model_find_node_matrix(*mesh->model, sprite.node_name);
    // The mesh handle is kept, and the sprite starts at the node, only when the node was found;
    // otherwise the sprite starts at the position given in the params.
    if (sprite.node) {
        sprite.mesh = ObjHandle<GoMesh>(mesh);
        start.position = matrix_position(*sprite.node);
    }
    init_sprite(object, start);
}

void goxx_update_node_sprite(GoXx& object)
{
    if (!g_draw_frame) return;
    NodeSprite& sprite = object.area<NodeSprite>();
    // A removed mesh leaves the sprite where the node last stood.
    if (GoMesh* mesh = sprite.mesh.get()) {
        // The nodes are posed before the node matrix is read, so the position taken is this
        // frame's.
        mesh_pose_nodes(*mesh);
        sprite.sprite.params.position = matrix_position(*sprite.node);
    }
    goxx_update_anim_sprite(object);
}
