/*
 * Chooses and applies the Direct3D 8 render state for each subset of a model mesh, then draws the
 * subset at once or hands it to the render queue to be drawn later. model_set_material_state is
 * the common path. It binds the mesh's streams, builds a SubsetState from the material and the
 * draw flags, and lets the skinned or rigid selectors pick a shader slot from tables indexed by
 * the active point-light count, before setting textures, the material word, the texture factor,
 * the shader and the model constant. model_draw_mesh and model_queue_mesh walk a mesh's subsets,
 * and queued items come back through model_draw_queued and model_draw_triangles. The per-model
 * flags c2_set and stream_pair_set persist across these calls, and model_draw_end must follow a
 * model's draws to zero the model constant and clear the stream pair.
 */
#include "scenegraph/model.h"

#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Scene-wide inputs the selectors read for every model: the bump and gloss textures, the effect
// time that drives water, and the wind constant.
ModelSceneState g_model_scene;

namespace {

// The second colour operation ADD that puts the gloss texture over the base.
constexpr MaterialFlags SECOND_TEXTURE_BITS = 0x50000000;
// Material word given to a subset that has no material; set_plain_state pairs it with a white
// texture factor and no texture.
constexpr MaterialFlags PLAIN_WORD = 0x3D00;
constexpr D3DCOLOR WHITE = 0xFFFFFFFF;
constexpr int ROW_DECALS = 10; // subsets of one model keep their order there

using ShaderRow = int[5]; // by the active point-light count

// Skinned rows: without and with the stream pair.
constexpr ShaderRow SKIN_SPHERE[2] = {{118, 122, 126, 126, 126}, {178, 182, 186, 186, 186}};
// In these skinned rows each entry is the slot for one bone per vertex, and select_skinned adds
// bones_per_vertex - 1; indices 2 to 4 of every skinned row hold the same slot.
constexpr ShaderRow SKIN_SPHERE_STEALTH[2] = {{130, 134, 138, 138, 138}, {190, 194, 198, 198, 198}};
constexpr ShaderRow SKIN_STEALTH[2] = {{142, 146, 150, 150, 150}, {202, 206, 210, 210, 210}};
constexpr ShaderRow SKIN_BASE[2] = {{106, 110, 114, 114, 114}, {166, 170, 174, 174, 174}};

// Vertex-format code 26.
constexpr ShaderRow C26_SHADOW = {26, 36, 37, 38, 39};
constexpr ShaderRow C26_SPHERE = {40, 41, 42, 43, 44};
constexpr ShaderRow C26_COVER = {27, 28, 29, 30, 31};
// Index 0 of this row and of C26_SHADOW is the format code itself; the additive case in
// select_water_wind_code uses C26_BASE[0] whatever the light count.
constexpr ShaderRow C26_BASE = {26, 32, 33, 34, 35};
constexpr ShaderRow WATER_SPHERE = {54, 55, 56, 57, 58};
constexpr ShaderRow WATER_SHADOW = {45, 50, 51, 52, 53};
// WATER_BASE[0] is also taken, whatever the light count, when the water material does not write
// depth.
constexpr ShaderRow WATER_BASE = {45, 46, 47, 48, 49};
constexpr ShaderRow WIND_SHADOW = {59, 69, 70, 71, 72};
constexpr ShaderRow WIND_COVER = {60, 61, 62, 63, 64};
constexpr ShaderRow WIND_BASE = {59, 65, 66, 67, 68};

// Vertex-format code 73.
constexpr ShaderRow C73_SHADOW = {73, 83, 84, 85, 86};
constexpr ShaderRow C73_SPHERE = {87, 88, 89, 90, 91};
constexpr ShaderRow C73_SPHERE_STEALTH = {92, 93, 94, 95, 96};
constexpr ShaderRow C73_STEALTH = {97, 98, 99, 100, 101};
// The additive lit case uses CODE_LIT, which equals this row's first entry.
constexpr ShaderRow C73_BASE = {73, 79, 80, 81, 82};

// Mesh format codes that have their own rule sets; any other format is used directly as the shader
// slot.
constexpr std::uint32_t CODE_WATER_WIND = 26;
constexpr std::uint32_t CODE_LIT = 73;

// What the shader rules decide for one subset.
struct SubsetState {
    // Material bits, with MODEL_MAT_PLAIN and MODEL_MAT_SPHERE also set when the draw flags force
    // them.
    std::uint32_t bits;
    // Material word being built; apply_word sends it only once all rules have run.
    MaterialFlags word;
    // Material colour; its RGB becomes the opaque texture factor unless alpha makes the subset
    // translucent.
    D3DCOLOR color;
    // Texture per material slot; set_textures binds them to stages by the word's combine field.
    IDirect3DBaseTexture8* textures[MODEL_TEXTURES];
    // Shader slot; 0 makes apply_shader fall back to the vertex buffer's FVF.
    int slot;
};

int lights()
{
    // Clamped into 0..RENDERER_POINT_LIGHTS, the index that pick uses into a ShaderRow.
    return std::clamp(g_active_point_lights, 0, RENDERER_POINT_LIGHTS);
}

int pick(const ShaderRow& row)
{
    // With 3 lights, pick(C73_BASE) gives 81.
    return row[lights()];
}

void set_constant(DWORD reg, const void* data, DWORD count = 1)
{
    // count is in four-float constant registers, so a 4x3 palette matrix takes count 3.
    g_d3d_device->SetVertexShaderConstant(reg, data, count);
}

void cover_setup(SubsetState& s)
{
    const FrameEffects& fx = g_frame_effects;
    // Merges the frame's cover bits into the word under a fixed mask and also sets bit 0x2; the
    // cover texture then takes texture slot 2.
    s.word = (s.word & 0xFFF3FFFA) | fx.cover_model_bits | 0x2;
    s.textures[2] = fx.cover_texture;
    // Scroll, mode and w go up as one register.
    const float cover[4] = {fx.cover_scroll[0], fx.cover_scroll[1], fx.cover_mode, fx.cover_w};
    set_constant(VSC_COVER, cover);
}

bool cover_on()
{
    // Cover counts as active whenever the frame's cover mode is non-zero.
    return g_frame_effects.cover_mode != 0.0f;
}

IDirect3DBaseTexture8* prepass_texture()
{
    return g_renderer_surfaces.prepass_texture;
}

void select_skinned(const Model& model, const ModelMesh& mesh, std::uint32_t draw_flags, SubsetState& s)
{
    // Offset into consecutive slots per bone count: 1 bone adds 0, 3 bones add 2.
    int w = static_cast<int>(mesh.bones_per_vertex) - 1;
    // Picks the second row of each table, the shaders that read streams 1 and 2 as set_streams
    // binds them.
    int pair = model.stream_pair_set ? 1 : 0;
    // Rule order matters: plain wins over bump, bump over sphere, sphere over stealth, and a
    // stealth draw never takes the bump path.
    if (s.bits & MODEL_MAT_PLAIN) {
        // Plain and bump slots ignore the light count.
        s.slot = (pair ? 162 : 102) + w;
        s.word = (s.word & ~0x300u) | 0x8000;
    } else if ((draw_flags & MODEL_DRAW_BUMP) && !(draw_flags & MODEL_DRAW_STEALTH)) {
        bool sphere = s.bits & MODEL_MAT_SPHERE;
        s.slot = (pair ? (sphere ? 218 : 214) : (sphere ? 158 : 154)) + w;
        // A material's own third texture wins over the scene bump texture.
        if (!s.textures[2]) s.textures[2] = g_model_scene.bump_texture;
        // Keeps the material's alpha byte and replaces its RGB with the packed ambient colour.
        s.color = (s.color & 0xFF000000) | g_ambient_packed;
        s.word = (s.word & ~0x3u) | 0x4;
        if (sphere) {
            // Sphere under bump adds the second-texture colour operation and puts the gloss
            // texture in slot 1.
            s.word = (s.word & ~0x2u) | SECOND_TEXTURE_BITS | 0x5;
            s.textures[1] = g_model_scene.gloss_texture;
        }
    } else if (s.bits & MODEL_MAT_SPHERE) {
        bool stealth = draw_flags & MODEL_DRAW_STEALTH;
        // Example: 3 bones, stream pair set, 2 lights and stealth give SKIN_SPHERE_STEALTH[1][2] =
        // 198, plus 2 = 200.
        s.slot = pick(stealth ? SKIN_SPHERE_STEALTH[pair] : SKIN_SPHERE[pair]) + w;
        // Stealth replaces the base texture with the prepass render.
        if (stealth) s.textures[0] = prepass_texture();
        s.textures[1] = g_model_scene.gloss_texture;
    } else if (draw_flags & MODEL_DRAW_STEALTH) {
        s.slot = pick(SKIN_STEALTH[pair]) + w;
        s.textures[0] = prepass_texture();
    } else {
        s.slot = pick(SKIN_BASE[pair]) + w;
    }
}

void select_water_wind_code(const Model& model, SubsetState& s)
{
    const RendererSettings& settings = g_device_settings.settings;
    bool shadow = g_frame_effects.shadow_lighting;
    // Water and wind shaders need their settings; without them such a material falls through to
    // the generic code-26 rules below.
    if ((s.bits & MODEL_MAT_WATER) && settings.water_vs) {
        s.slot = (s.bits & MODEL_MAT_SPHERE) ? pick(WATER_SPHERE)
                 : shadow                    ? pick(WATER_SHADOW)
                 : (s.word & MAT_Z_WRITE)    ? pick(WATER_BASE)
                                             : WATER_BASE[0];
        // Example: effect_time 20 and extra {3, 4} upload {1.0, 3.0, 3.0, 0}.
        const float water[4] = {g_model_scene.effect_time * 0.05f, model.extra[0], model.extra[1] * 0.75f,
                                0.0f};
        set_constant(MODEL_VSC_WATER_WIND, water);
    } else if ((s.bits & MODEL_MAT_WIND) && settings.wind_vs) {
        s.slot = shadow ? pick(WIND_SHADOW) : cover_on() ? pick(WIND_COVER) : pick(WIND_BASE);
        set_constant(MODEL_VSC_WATER_WIND, &g_model_scene.wind);
    } else if (shadow) {
        s.slot = pick(C26_SHADOW);
    } else if (s.bits & MODEL_MAT_SPHERE) {
        s.slot = pick(C26_SPHERE);
        s.textures[1] = g_model_scene.gloss_texture;
    } else if (s.word & MAT_ADDITIVE) {
        // Additive materials use the unlit first entry whatever the light count.
        s.slot = C26_BASE[0];
    } else if (cover_on()) {
        s.slot = pick(C26_COVER);
        // Cover rewrites the word and texture slot 2 besides choosing this row.
        cover_setup(s);
    } else {
        s.slot = pick(C26_BASE);
    }
}

void select_lit_code(std::uint32_t draw_flags, SubsetState& s)
{
    bool stealth = draw_flags & MODEL_DRAW_STEALTH;
    // Plain wins over every other rule, stealth included.
    if (s.bits & MODEL_MAT_PLAIN) {
        s.slot = SHADER_SLOT_B_NDT1;
    } else if (g_frame_effects.shadow_lighting && !(s.word & MAT_ADDITIVE)) {
        s.slot = pick(C73_SHADOW);
    } else if (s.bits & MODEL_MAT_SPHERE) {
        s.slot = pick(stealth ? C73_SPHERE_STEALTH : C73_SPHERE);
        s.textures[1] = g_model_scene.gloss_texture;
        if (stealth) s.textures[0] = prepass_texture();
    } else if (stealth) {
        s.slot = pick(C73_STEALTH);
        s.textures[0] = prepass_texture();
    } else if (!(s.word & MAT_ADDITIVE)) {
        s.slot = pick(C73_BASE);
        // Cover is applied only in this non-plain, non-sphere, non-stealth, non-additive case.
        if (cover_on()) cover_setup(s);
    } else {
        s.slot = CODE_LIT;
    }
}

void select_rigid(const Model& model, const ModelMesh& mesh, std::uint32_t draw_flags, SubsetState& s)
{
    // Plain rigid subsets lose fog before any selector runs.
    if (s.bits & MODEL_MAT_PLAIN) s.word &= ~MAT_FOG;
    // Only formats 26 and 73 have rule sets; any other format is its own slot, so a format of 0
    // draws with the FVF.
    if (mesh.format == CODE_WATER_WIND)
        select_water_wind_code(model, s);
    else if (mesh.format == CODE_LIT)
        select_lit_code(draw_flags, s);
    else
        s.slot = static_cast<int>(mesh.format);
}

void set_streams(const Model& model, const ModelMesh& mesh)
{
    const MeshVertexBuffer& vb = mesh.vertex_buffers[0];
    // Stream 0 goes through the cached setter; the skinned streams below are set directly each
    // time.
    d3d_set_stream_source_cached(0, vb.buffer, vb.stride);
    g_d3d_device->SetIndices(mesh.index_buffers[0].buffer, 0);
    // Rigid meshes use only stream 0.
    if (!mesh.skinned()) return;
    auto stream = [&](UINT index, std::size_t buffer) {
        // A buffer index past the mesh's buffers leaves that stream as it was.
        if (buffer < mesh.vertex_buffers.size())
            g_d3d_device->SetStreamSource(index, mesh.vertex_buffers[buffer].buffer,
                                          mesh.vertex_buffers[buffer].stride);
    };
    if (model.stream_pair_set) {
        // Buffer 0 belongs to stream 0, so stream_pair values are shifted by one: a pair of {0, 2}
        // binds buffers 1 and 3.
        stream(1, std::size_t{model.stream_pair[0]} + 1);
        stream(2, std::size_t{model.stream_pair[1]} + 1);
    } else {
        stream(1, 1);
    }
}

// A slot of 0 (a format the table has no shader for) draws with the buffer's own FVF.
void apply_shader(const ModelMesh& mesh, int slot)
{
    d3d_set_vertex_shader_cached(slot > 0 ? shader_handle(slot) : mesh.vertex_buffers[0].fvf);
}

void apply_word(MaterialFlags word)
{
    // Only changes state when the word differs from g_current_material.
    if (word != g_current_material) renderer_set_material_state(word);
}

void set_textures(const SubsetState& s)
{
    IDirect3DBaseTexture8* const* t = s.textures;
    // The combine value maps texture slots to stages: 4 puts slot 2 on stage 0 and the base on
    // stage 1, and 5 adds slot 1, the gloss, on stage 2.
    switch (s.word & MAT_COMBINE_MASK) {
    case 1:
    case 3:
    case 6:
        d3d_set_texture_cached(0, t[0]);
        break;
    case 2:
        d3d_set_texture_cached(0, t[0]);
        d3d_set_texture_cached(1, t[1]);
        break;
    case 4:
        d3d_set_texture_cached(0, t[2]);
        d3d_set_texture_cached(1, t[0]);
        break;
    case 5:
        d3d_set_texture_cached(0, t[2]);
        d3d_set_texture_cached(1, t[0]);
        d3d_set_texture_cached(2, t[1]);
        break;
    // Other values bind nothing, leaving earlier textures on the stages.
    default:
        break;
    }
}

void set_model_constant(Model& model, const ModelMaterial& material)
{
    // UV animation values go to VSC_MODEL, and c2_set records that they need clearing.
    if (material.bits & MODEL_MAT_UV_ANIM) {
        set_constant(VSC_MODEL, material.values);
        model.c2_set = true;
    } else if (model.c2_set) {
        const float zero[4] = {};
        set_constant(VSC_MODEL, zero);
        model.c2_set = false;
    }
}

void set_plain_state(Model& model, const ModelMesh& mesh)
{
    // Subsets without a material draw untextured.
    d3d_set_texture_cached(0, nullptr);
    int slot;
    // Skinned plain slots add bones_per_vertex to a base chosen by the stream pair; rigid ones go
    // by the vertex buffer's FVF.
    if (mesh.skinned())
        slot = (model.stream_pair_set ? SHADER_SLOT_ST_BASE : SHADER_SLOT_S_BASE) +
               static_cast<int>(mesh.bones_per_vertex);
    else if (mesh.vertex_buffers[0].fvf == 0x152)
        slot = SHADER_SLOT_B_NDT1;
    else if (mesh.vertex_buffers[0].fvf == 0x1C2)
        slot = SHADER_SLOT_B_DST1;
    else
        slot = SHADER_SLOT_B_DT1;
    apply_word(PLAIN_WORD);
    d3d_set_render_state_cached(D3DRS_TEXTUREFACTOR, WHITE);
    apply_shader(mesh, slot);
}

bool drawable(const ModelMesh& mesh)
{
    // Needs a first vertex buffer and a first index buffer, since the rest of the code reads index
    // 0 of both.
    return !mesh.vertex_buffers.empty() && !mesh.index_buffers.empty() && mesh.vertex_buffers[0].buffer &&
           mesh.index_buffers[0].buffer;
}

// Palettes beyond the constant file cannot be uploaded: such a mesh is not drawn.
bool palette_fits(const ModelMesh& mesh)
{
    // Each bone takes three registers; the 64-bit sum cannot wrap however large palette_size is.
    return MODEL_VSC_PALETTE + 3 * std::uint64_t{mesh.palette_size} <= VSC_REGISTER_COUNT;
}

const ModelMaterial* material_of(const Model& model, const MeshSubset& subset)
{
    // Null when the model has no materials, which sends the subset down the plain path.
    return model.materials.empty() ? nullptr : &model.materials[subset.material];
}

// 0 for a hidden material; a subset of a model without materials draws at the model's alpha.
float subset_alpha(const Model& model, const ModelMesh& mesh, const ModelMaterial* material)
{
    if (material && (material->bits & MODEL_MAT_HIDDEN)) return 0.0f;
    // Example: fade 0.5, alpha_factor 1 and material alpha 0.8 give 0.4; a result of exactly 1
    // keeps the subset opaque.
    return model.fade * mesh.alpha_factor * (material ? material->alpha : 1.0f);
}

void draw_subset(const MeshSubset& subset)
{
    // The start is counted in indices, three per triangle.
    g_d3d_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, subset.lowest_vertex, subset.vertex_count,
                                       3 * subset.first_triangle, subset.triangle_count);
}

void upload_palette(const ModelMesh& mesh, const MeshSubset& subset)
{
    for (std::uint32_t i = 0; i < mesh.palette_size; ++i) {
        // Negative or null bones are skipped, leaving their registers as an earlier upload set
        // them.
        std::int32_t bone = subset.palette[i];
        if (bone < 0 || !mesh.bones[static_cast<std::size_t>(bone)]) continue;
        const ModelNode& node = *mesh.bones[static_cast<std::size_t>(bone)];
        // Bone matrices include the view, so skinned vertices come out in view space and skinned
        // meshes set no world constants.
        D3DXMATRIX m = node.inverse_bind * node.pose.world * g_camera_state.view;
        // Transposed so that the first three rows, uploaded as three registers, hold the first
        // three columns of the matrix.
        D3DXMatrixTranspose(&m, &m);
        set_constant(MODEL_VSC_PALETTE + 3 * i, &m, 3);
    }
}

bool culled(const ModelMesh& mesh, const D3DXMATRIX& world, std::uint32_t draw_flags)
{
    // Culling only happens with MODEL_DRAW_CULL.
    if (!(draw_flags & MODEL_DRAW_CULL)) return false;
    D3DXVECTOR3 centre;
    // The bounding sphere's centre is moved to world space; its radius is used as stored.
    D3DXVec3TransformCoord(&centre, &mesh.centre, &world);
    return !gfx_sphere_in_view(centre, mesh.radius);
}

// The mesh's world matrix as its queued items hold it. The pose is the model's shared node, which
// the next mesh of the same model poses again before the queue draws, so the items point at a
// copy kept for the frame, made once for the mesh when its first subset is queued.
class QueuedWorld {
public:
    // Holds a reference to the pose, so it must not outlive it; model_queue_mesh keeps one per
    // mesh on its stack.
    explicit QueuedWorld(const D3DXMATRIX& pose) : m_pose(pose) {}
    // Null when the frame's copies ran out: the subset is then drawn at once.
    const D3DXMATRIX* kept()
    {
        // Once a copy is kept it is reused; a failed copy is tried again on the next call.
        if (!m_kept) m_kept = rq_keep_matrix(m_pose);
        return m_kept;
    }

private:
    const D3DXMATRIX& m_pose;
    const D3DXMATRIX* m_kept = nullptr;
};

RqModelNodeItem* queue_node_item(int row, std::int32_t key1, Model& model, ModelMesh& mesh,
                                 const ModelMaterial* material, const MeshSubset& subset, QueuedWorld& world,
                                 std::uint32_t draw_flags)
{
    const D3DXMATRIX* kept = world.kept();
    // Without a kept matrix or room in the row the result is null, and the caller draws the subset
    // itself.
    if (!kept) return nullptr;
    RenderQueueItem* header = rq_alloc(row, RQ_TYPE_MODEL_NODE, RQ_SIZE_MODEL_NODE);
    if (!header) return nullptr;
    auto* item = reinterpret_cast<RqModelNodeItem*>(header);
    // A fresh serial per item; key1 is the caller's ordering key.
    header->key0 = rq_next_serial();
    header->key1 = key1;
    // Only the low eight bits of the draw flags reach the queued draw.
    header->draw_flags = static_cast<std::uint8_t>(draw_flags);
    item->model = &model;
    item->mesh = &mesh;
    // The queue item stores non-const pointers.
    item->material = const_cast<ModelMaterial*>(material);
    item->subset = const_cast<MeshSubset*>(&subset);
    item->world = kept;
    return item;
}

// One item per triangle, keyed by the squared eye distance of its centre; false when the copies
// it needs were not kept or the row has no room.
bool queue_triangles(Model& model, ModelMesh& mesh, const ModelMaterial& material, const MeshSubset& subset,
                     QueuedWorld& world, std::uint32_t draw_flags)
{
    const MeshIndexBuffer& ib = mesh.index_buffers[0];
    // Per-triangle sorting needs 16-bit indices and the index buffer's stored triangle centres; an
    // empty subset is not queued this way.
    if (ib.element_size != 2 || ib.centres.empty() || subset.triangle_count == 0) return false;
    const D3DXMATRIX* kept = world.kept();
    if (!kept) return false;
    std::uint32_t count = subset.triangle_count;
    // One contiguous block of count items, filled below.
    RqMeshItem* items = rq_alloc_meshes(count);
    if (!items) return false;
    // All triangles of the subset share one serial, and key1 orders them by depth.
    std::uint32_t serial = rq_next_serial();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t triangle = subset.first_triangle + i;
        RqMeshItem& item = items[i];
        D3DXVECTOR3 centre;
        // Centres are transformed by the kept copy, the same matrix the draw will use.
        D3DXVec3TransformCoord(&centre, &ib.centres[triangle], kept);
        D3DXVECTOR3 to_eye = centre - g_camera_state.eye;
        item.header.key0 = serial;
        // Squared distance orders like distance without a square root.
        item.header.key1 = rq_depth_key(D3DXVec3LengthSq(&to_eye));
        item.header.draw_flags = static_cast<std::uint8_t>(draw_flags);
        item.material_word = material.word | MODEL_SORTED_WORD_BIT;
        item.model = &model;
        item.mesh = &mesh;
        item.material = const_cast<ModelMaterial*>(&material);
        item.subset = const_cast<MeshSubset*>(&subset);
        item.world = kept;
        // Takes this triangle's indices from the index buffer's kept copy, six elements of it per
        // triangle.
        std::memcpy(item.indices, ib.copy.data() + 6 * std::size_t{triangle}, sizeof item.indices);
    }
    return true;
}

bool sorted_by_triangle(const ModelMaterial& material)
{
    // MODEL_MAT_SORT sorts per triangle only with the sort_alpha_texture setting;
    // MODEL_MAT_SORT_ALWAYS always does.
    return (material.bits & MODEL_MAT_SORT_ALWAYS) ||
           ((material.bits & MODEL_MAT_SORT) && g_device_settings.settings.sort_alpha_texture);
}

void queue_subset(Model& model, ModelMesh& mesh, const ModelMaterial& material, const MeshSubset& subset,
                  std::int32_t remaining, QueuedWorld& world, std::uint32_t draw_flags, float alpha)
{
    // A SORT material without the setting is not sorted here and can still reach the decal row if
    // it blends.
    const bool sorted = material.bits & (MODEL_MAT_SORT | MODEL_MAT_SORT_ALWAYS);
    if (material.bits & MODEL_MAT_LATE) {
        // Late materials go to the meshes row as one item.
        if (queue_node_item(RQ_ROW_MESHES, 0, model, mesh, &material, subset, world, draw_flags)) return;
    } else if (sorted && sorted_by_triangle(material)) {
        // Without the kept indices and centres the subset goes late as a whole.
        if (queue_triangles(model, mesh, material, subset, world, draw_flags) ||
            queue_node_item(RQ_ROW_MESHES, 0, model, mesh, &material, subset, world, draw_flags))
            return;
    } else if (material.word & MAT_ALPHA_BLEND) {
        // Blended subsets go to the decal row keyed by the count of subsets still to come: with 3
        // subsets the keys are 3, 2 and 1.
        if (queue_node_item(ROW_DECALS, remaining, model, mesh, &material, subset, world, draw_flags)) return;
    }
    const FrameEffects& fx = g_frame_effects;
    // Any subset not queued above still goes to the world-batch row while a prepass or
    // screen-texture pass is active.
    if ((fx.prepass_request || fx.screen_texture_mode) &&
        queue_node_item(RQ_ROW_WORLD_BATCHES, 0, model, mesh, &material, subset, world, draw_flags))
        return;
    // Otherwise drawn at once with the light and world constants that model_queue_mesh set for the
    // mesh.
    model_set_material_state(model, mesh, &material, draw_flags, alpha);
    draw_subset(subset);
}

void set_mesh_constants(const D3DXMATRIX& world)
{
    // Both the light and the world constants follow the mesh's world matrix.
    renderer_set_light_constants(world);
    renderer_set_world_constants(world);
}

} // namespace

void model_set_material_state(Model& model, const ModelMesh& mesh, const ModelMaterial* material,
                              std::uint32_t draw_flags, float alpha)
{
    set_streams(model, mesh);
    if (!material) {
        set_plain_state(model, mesh);
        return;
    }
    // material must point into model.materials, because the index found here selects the model's
    // textures.
    const std::size_t index = static_cast<std::size_t>(material - model.materials.data());
    SubsetState s{material->bits, material->word, material->color, {}, 0};
    // Draw flags can force plain or sphere shading on any material.
    if (draw_flags & MODEL_DRAW_PLAIN) s.bits |= MODEL_MAT_PLAIN;
    if (draw_flags & MODEL_DRAW_SPHERE) s.bits |= MODEL_MAT_SPHERE;
    for (int t = 0; t < MODEL_TEXTURES; ++t)
        s.textures[t] = model.texture(index, t);
    if (mesh.skinned())
        select_skinned(model, mesh, draw_flags, s);
    else
        select_rigid(model, mesh, draw_flags, s);

    // Any alpha other than exactly 1 blends through the texture factor.
    bool translucent = alpha != 1.0f;
    D3DCOLOR factor;
    if (translucent) {
        s.word |= MAT_ALPHA_ARG_TFACTOR;
        // Alpha 0.5 gives floor(128) = 128 and a factor of 0x80FFFFFF; values of 255/256 and above
        // cap at 255.
        factor = (static_cast<D3DCOLOR>(std::min(255.0f, std::floor(alpha * 256.0f))) << 24) | 0x00FFFFFF;
    } else {
        // Opaque subsets tint with the material colour at full alpha.
        factor = s.color | 0xFF000000;
    }
    // Sorted materials count as translucent when sorting applies, even at alpha 1.
    if (s.bits & (MODEL_MAT_SORT | MODEL_MAT_SORT_ALWAYS)) {
        if ((s.bits & MODEL_MAT_SORT_ALWAYS) || g_device_settings.settings.sort_alpha_texture)
            translucent = true;
        // Skinned sorted subsets add fixed word bits, while plain rigid ones stop writing depth.
        if (mesh.skinned())
            s.word |= 0x4800;
        else if (s.bits & MODEL_MAT_PLAIN)
            s.word &= ~MAT_Z_WRITE;
    }
    // Translucent and plain subsets switch to alpha blending; the rest get fixed opaque bits.
    if (translucent || (s.bits & MODEL_MAT_PLAIN))
        s.word = (s.word & ~0x30u) | MAT_ALPHA_BLEND;
    else
        s.word = (s.word & ~0x50u) | 0x820;
    set_textures(s);
    apply_word(s.word);
    d3d_set_render_state_cached(D3DRS_TEXTUREFACTOR, factor);
    apply_shader(mesh, s.slot);
    // Runs for every subset with a material, keeping VSC_MODEL in step with c2_set.
    set_model_constant(model, *material);
}

void model_draw_end(Model& model)
{
    // Clears VSC_MODEL only if a subset of this model set it.
    if (model.c2_set) {
        const float zero[4] = {};
        set_constant(VSC_MODEL, zero);
        model.c2_set = false;
    }
    // The stream pair holds for one draw of the model and has to be set again before the next one.
    model.stream_pair_set = false;
}

void model_draw_mesh(Model& model, ModelMesh& mesh, const D3DXMATRIX& world, std::uint32_t draw_flags)
{
    // A mesh without buffers, with a palette too large for the constants, or outside the view
    // draws nothing.
    if (!drawable(mesh) || !palette_fits(mesh) || culled(mesh, world, draw_flags)) return;
    // Rigid meshes take world-based light and world constants; skinned meshes take identity light
    // constants under bump and world-based ones otherwise.
    if (!mesh.skinned())
        set_mesh_constants(world);
    else if (draw_flags & MODEL_DRAW_BUMP)
        renderer_set_light_constants_identity();
    else
        renderer_set_light_constants(world);
    for (const MeshSubset& subset : mesh.subsets) {
        const ModelMaterial* material = material_of(model, subset);
        float alpha = subset_alpha(model, mesh, material);
        // Hidden subsets and zero fade skip both the palette upload and the draw.
        if (alpha == 0.0f) continue;
        // Uploaded per subset, because each subset maps its own bones into the registers.
        if (mesh.skinned()) upload_palette(mesh, subset);
        model_set_material_state(model, mesh, material, draw_flags, alpha);
        draw_subset(subset);
    }
}

void model_queue_mesh(Model& model, ModelMesh& mesh, const D3DXMATRIX& world, std::uint32_t draw_flags)
{
    // Skinned meshes are never queued: they draw at once.
    if (mesh.skinned()) {
        model_draw_mesh(model, mesh, world, draw_flags);
        return;
    }
    // Material-less rigid meshes are not drawn on this path.
    if (model.materials.empty() || !drawable(mesh)) return;
    // Set once for the mesh, for the subsets that queue_subset draws at once.
    set_mesh_constants(world);
    QueuedWorld queued(world);
    // Counts down from the subset total and becomes each blended subset's decal-row key.
    auto remaining = static_cast<std::int32_t>(mesh.subsets.size());
    for (const MeshSubset& subset : mesh.subsets) {
        const ModelMaterial& material = model.materials[subset.material];
        float alpha = subset_alpha(model, mesh, &material);
        if (alpha != 0.0f) queue_subset(model, mesh, material, subset, remaining, queued, draw_flags, alpha);
        --remaining;
    }
    // Ends the model's state after each mesh, its stream pair included.
    model_draw_end(model);
}

void model_draw_node_tree(Model& model, ModelNode* node, std::uint32_t draw_flags)
{
    if (!node) return;
    // Depth first: the node's own mesh, then each child subtree in sibling order.
    if (node->mesh) model_draw_mesh(model, *node->mesh, node->pose.world, draw_flags);
    for (ModelNode* child = node->child; child; child = child->sibling)
        model_draw_node_tree(model, child, draw_flags);
}

void model_queue_node_tree(Model& model, ModelNode* node, std::uint32_t draw_flags)
{
    if (!node) return;
    if (node->mesh) model_queue_mesh(model, *node->mesh, node->pose.world, draw_flags);
    for (ModelNode* child = node->child; child; child = child->sibling)
        model_queue_node_tree(model, child, draw_flags);
}

void model_draw_queued(const RqModelNodeItem& item)
{
    // Constants come from the frame's kept world copy rather than the node, which may have been
    // posed again since.
    set_mesh_constants(*item.world);
    // Alpha is the material's own; a null material draws plain at 1.
    model_set_material_state(*item.model, *item.mesh, item.material, item.header.draw_flags,
                             item.material ? item.material->alpha : 1.0f);
    draw_subset(*item.subset);
    model_draw_end(*item.model);
}

void model_draw_triangles(std::span<RenderQueueItem* const> run)
{
    // All state comes from the first item of the run; the others add only their indices.
    const auto& first = reinterpret_cast<const RqMeshItem&>(*run[0]);
    set_mesh_constants(*first.world);
    model_set_material_state(*first.model, *first.mesh, first.material, first.header.draw_flags,
                             first.material->alpha);
    // The queue cuts its runs at RQ_MESH_BATCH_MAX, so the run's indices always fit here.
    std::uint16_t indices[3 * RQ_MESH_BATCH_MAX];
    // At most RQ_MESH_BATCH_MAX triangles are drawn, so the copy stays within the stack array.
    const std::size_t triangles = std::min<std::size_t>(run.size(), RQ_MESH_BATCH_MAX);
    std::uint16_t* out = indices;
    for (RenderQueueItem* item : run.first(triangles))
        out = std::copy_n(reinterpret_cast<const RqMeshItem*>(item)->indices, 3, out);
    DynamicBuffer& buffer = g_renderer_ibs[RIB_MESH];
    UINT start = 0;
    // An upload failure returns before drawing; on success start is the first index in the dynamic
    // buffer.
    if (!renderer_ib_upload(static_cast<UINT>(3 * triangles), buffer, indices, start)) return;
    g_d3d_device->SetIndices(buffer.indices, 0);
    // Minimum vertex 0 and the whole vertex buffer, because the gathered indices can address any
    // vertex of the mesh.
    g_d3d_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, first.mesh->vertex_buffers[0].count, start,
                                       static_cast<UINT>(triangles));
    model_draw_end(*first.model);
}

void renderer_quad_2d(const QuadRect& uv, const QuadRect& screen, D3DCOLOR color, ScreenVertex out[4])
{
    // With stretching each edge is scaled: x 10, width 20 and sx 2 give edges 20 and 60.
    float x0 = screen.x, y0 = screen.y;
    float x1 = screen.x + screen.width, y1 = screen.y + screen.height;
    if (g_screen_scale.stretched) {
        x0 *= g_screen_scale.sx;
        x1 *= g_screen_scale.sx;
        y0 *= g_screen_scale.sy;
        y1 *= g_screen_scale.sy;
    }
    float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
    // Corners go top-left, top-right, bottom-left, bottom-right with z 0 and rhw 1, the order of a
    // two-triangle strip.
    out[0] = {x0, y0, 0.0f, 1.0f, color, u0, v0};
    out[1] = {x1, y0, 0.0f, 1.0f, color, u1, v0};
    out[2] = {x0, y1, 0.0f, 1.0f, color, u0, v1};
    out[3] = {x1, y1, 0.0f, 1.0f, color, u1, v1};
}

float math_ease(float x)
{
    // Clamped outside 0..1, which also keeps 1/x and 1/(1-x) finite.
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    float c = 1.0f / (1.0f - x);
    float d = 1.0f / x;
    // Algebraically the c and d terms cancel to 3x² − 2x³: 0.5 gives 0.5 and 0.25 gives 0.15625.
    return x * x * x * (c - 2.0f + d) + x * x * (3.0f - 2.0f * c - d) + x * c;
}
