/*
 * Checks how models pick vertex shaders and material state, draw at once through the device, and
 * route their subsets into render-queue rows, plus the 2-D quad builder and the ease curve. The
 * ModelDrawTest fixture parses QMO images from the qmo_writer helpers into models held in
 * m_models. It poses each one with identity matrices, so nodes have a world matrix before any draw
 * or queue call. Queue cases read item headers straight from the g_rq_rows buffers, and draw cases
 * read the device seam's records through draws() and state(). TearDown frees every model still
 * held and resets the scene and point-light globals the cases change.
 */
#include "scenegraph/model.h"

#include "lib/qmo_writer.h"
#include "queued_items.h"
#include "renderer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Parse flags that keep vertex and index copies and triangle centres. In the routing table a
// MODEL_MAT_SORT subset splits into per-triangle mesh items only when the copies are kept, and the
// depth-sort check reads the centres.
constexpr std::uint32_t ALL_COPIES = MODEL_LOAD_KEEP_VERTICES | MODEL_LOAD_KEEP_INDICES | MODEL_LOAD_CENTRES;

// Identity matrix, passed as both matrices to model_apply_animation wherever a case needs no
// transform.
D3DXMATRIX identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

class ModelDrawTest : public RendererTest {
protected:
    // Frees the models before the base fixture tears down the device. It clears g_model_scene and
    // g_active_point_lights because cases set these globals and later tests would otherwise
    // inherit them.
    void TearDown() override
    {
        for (Model& model : m_models)
            model_free(model);
        g_model_scene = {};
        g_active_point_lights = 0;
        RendererTest::TearDown();
    }

    // Each parsed model is posed at once with identity matrices, because drawing and queueing read
    // node world matrices. The returned reference points into m_models and stays valid only while
    // the vector does not grow past its reserved 16. Loops that build many models therefore pop
    // each one off again.
    Model& parse(const QmoImage& image, std::uint32_t flags = ALL_COPIES)
    {
        Model& model = m_models.emplace_back();
        EXPECT_EQ(model_parse(model, qmo_bytes(image), 0, flags), S_OK);
        model_apply_animation(model, 1, 0, 0.0f, 0.0f, identity(), identity());
        return model;
    }

    // A box whose one material has these bits and word, its first buffer of this FVF.
    Model& box(std::uint32_t bits, std::uint32_t word = 0, float alpha = 1.0f,
               std::uint32_t fvf = QMO_FVF_BOX, std::uint32_t flags = ALL_COPIES)
    {
        // Overrides the stock box's material and first vertex format. The colour 0x00123456 is
        // distinctive, so a case can spot it in the texture factor.
        QmoImage image = qmo_box();
        image.materials[0].bits = bits;
        image.materials[0].word = word;
        image.materials[0].alpha = alpha;
        image.materials[0].color = 0x00123456;
        image.meshes[0].vertex_buffers[0].format = fvf;
        return parse(image, flags);
    }

    // Two-bone skinned model with its material bits overridden. Its mesh binds a second vertex
    // buffer on stream 1, as the skinned shader case checks.
    Model& skinned(std::uint32_t bits = 0)
    {
        QmoImage image = qmo_two_bone_skinned();
        image.materials[0].bits = bits;
        return parse(image);
    }

    // Bytes used so far in one queue row.
    static std::uint32_t row_bytes(int row) { return g_rq_rows[row].used; }
    // Reads the header at the start of a row's buffer, which is meaningful only once the row holds
    // at least one item.
    static RenderQueueItem& first_item(int row)
    {
        return *reinterpret_cast<RenderQueueItem*>(g_rq_rows[row].buffer.get());
    }
    // Sum of used bytes over every row, so zero means nothing was queued anywhere.
    static std::size_t queued_bytes()
    {
        std::size_t total = 0;
        for (const RenderQueueRow& row : g_rq_rows)
            total += row.used;
        return total;
    }

    // Owns the parsed models. Queued items keep pointers to their subsets, so a model is freed
    // only in TearDown or once its case is done with it.
    std::vector<Model> m_models;

    // std::vector may move models; reserve so the queue's pointers stay valid within a test.
    void SetUp() override
    {
        RendererTest::SetUp();
        m_models.reserve(16);
    }
};

// Device handle of the vertex shader in a slot, so an expected slot can be compared with
// state().vertex_shader.
DWORD shader_of(int slot)
{
    return shader_handle(slot);
}

} // namespace

// ---- Shader selection ---------------------------------------------------------------------------

TEST_F(ModelDrawTest, RigidShaderFollowsFormatMaterialAndLighting)
{
    // One row of inputs: vertex format, material bits and word, draw flags, point-light count,
    // shadow lighting, cover mode, the water and wind shader settings, and the expected slot.
    struct Case {
        std::uint32_t fvf, bits, word, draw_flags;
        int lights;
        bool shadow, cover, water_vs, wind_vs;
        int slot;
    };
    // Reading across the rows: MODEL_MAT_PLAIN or MODEL_DRAW_PLAIN gives slot 2 whatever the
    // lights. An additive word ignores lights and shadow, so 0x1D2 with three lights stays on slot
    // 26, as with none. A water material with water_vs off picks slot 32, the same as an ordinary
    // 0x1D2 box with one light.
    const Case cases[] = {
        {0x152, 0, 0, 0, 0, false, false, false, false, 73},
        {0x152, 0, 0, 0, 2, false, false, false, false, 80},
        {0x152, MODEL_MAT_PLAIN, 0, 0, 2, false, false, false, false, 2},
        {0x152, 0, 0, MODEL_DRAW_PLAIN, 0, false, false, false, false, 2},
        {0x152, 0, 0, 0, 1, true, false, false, false, 83},
        {0x152, MODEL_MAT_SPHERE, 0, 0, 0, false, false, false, false, 87},
        {0x152, 0, 0, MODEL_DRAW_SPHERE | MODEL_DRAW_STEALTH, 1, false, false, false, false, 93},
        {0x152, 0, 0, MODEL_DRAW_STEALTH, 3, false, false, false, false, 100},
        {0x152, 0, MAT_ADDITIVE, 0, 0, true, false, false, false, 73},
        {0x152, 0, 0, 0, 4, false, true, false, false, 82},
        {0x1D2, 0, 0, 0, 0, false, false, false, false, 26},
        {0x1D2, 0, 0, 0, 1, false, false, false, false, 32},
        {0x1D2, 0, 0, 0, 2, true, false, false, false, 37},
        {0x1D2, MODEL_MAT_SPHERE, 0, 0, 3, false, false, false, false, 43},
        {0x1D2, 0, MAT_ADDITIVE, 0, 3, false, false, false, false, 26},
        {0x1D2, 0, 0, 0, 1, false, true, false, false, 28},
        {0x1D2, MODEL_MAT_WATER, 0, 0, 1, false, false, false, false, 32},
        {0x1D2, MODEL_MAT_WATER, 0, 0, 1, false, false, true, false, 45},
        {0x1D2, MODEL_MAT_WATER, MAT_Z_WRITE, 0, 1, false, false, true, false, 46},
        {0x1D2, MODEL_MAT_WATER, 0, 0, 1, true, false, true, false, 50},
        {0x1D2, MODEL_MAT_WATER | MODEL_MAT_SPHERE, 0, 0, 4, false, false, true, false, 58},
        {0x1D2, MODEL_MAT_WIND, 0, 0, 1, false, false, false, true, 65},
        {0x1D2, MODEL_MAT_WIND, 0, 0, 1, true, false, false, true, 69},
        {0x1D2, MODEL_MAT_WIND, 0, 0, 1, false, true, false, true, 61},
        {0x142, 0, 0, 0, 2, false, false, false, false, 17},
        {0x1C2, MODEL_MAT_SPHERE, 0, 0, 2, false, false, false, false, 3},
    };
    // Each case builds a fresh box so nothing from an earlier case carries over. It sets the
    // global lighting and effect inputs, then compares the bound vertex shader.
    for (const Case& c : cases) {
        Model& model = box(c.bits, c.word, 1.0f, c.fvf);
        g_active_point_lights = c.lights;
        g_frame_effects.shadow_lighting = c.shadow;
        // Cover mode is a float in the frame effects; the cases use 1.0 for on and 0.0 for off.
        g_frame_effects.cover_mode = c.cover ? 1.0f : 0.0f;
        g_device_settings.settings.water_vs = c.water_vs;
        g_device_settings.settings.wind_vs = c.wind_vs;
        model_set_material_state(model, model.meshes[0], &model.materials[0], c.draw_flags, 1.0f);
        EXPECT_EQ(state().vertex_shader, shader_of(c.slot))
            << std::hex << "fvf " << c.fvf << " bits " << c.bits << " word " << c.word << " flags "
            << c.draw_flags << std::dec << " lights " << c.lights << " expected " << c.slot;
        // Freeing and popping keeps m_models inside its reservation across all 26 cases and stops
        // TearDown from freeing the model a second time.
        model_free(model);
        m_models.pop_back();
    }
}

TEST_F(ModelDrawTest, SkinnedShaderFollowsBonesFlagsAndTheStreamPair)
{
    // Inputs: material bits, draw flags, light count, whether a stream pair is already set on the
    // model, and the expected slot.
    struct Case {
        std::uint32_t bits, draw_flags;
        int lights;
        bool pair;
        int slot;
    };
    // Two bones per vertex: + 1.
    const Case cases[] = {
        {0, 0, 0, false, 107},
        {0, 0, 2, false, 115},
        {0, 0, 1, true, 171},
        {MODEL_MAT_PLAIN, 0, 2, false, 103},
        {MODEL_MAT_PLAIN, 0, 2, true, 163},
        {0, MODEL_DRAW_BUMP, 1, false, 155},
        {MODEL_MAT_SPHERE, MODEL_DRAW_BUMP, 1, true, 219},
        {MODEL_MAT_SPHERE, 0, 1, false, 123},
        {MODEL_MAT_SPHERE, MODEL_DRAW_STEALTH | MODEL_DRAW_BUMP, 0, false, 131},
        {0, MODEL_DRAW_STEALTH, 4, true, 211},
    };
    for (const Case& c : cases) {
        Model& model = skinned(c.bits);
        g_active_point_lights = c.lights;
        // Forces the stream-pair flag with zeroed handles. Either way, stream 1 must end up
        // holding the mesh's second vertex buffer.
        model.stream_pair_set = c.pair;
        model.stream_pair[0] = 0;
        model.stream_pair[1] = 0;
        model_set_material_state(model, model.meshes[0], &model.materials[0], c.draw_flags, 1.0f);
        EXPECT_EQ(state().vertex_shader, shader_of(c.slot)) << c.bits << " " << c.draw_flags << " " << c.slot;
        EXPECT_EQ(state().streams[1].buffer, model.meshes[0].vertex_buffers[1].buffer);
        // model_draw_end clears stream_pair_set, so it runs before the model is freed and popped
        // as in the rigid table.
        model_draw_end(model);
        EXPECT_FALSE(model.stream_pair_set);
        model_free(model);
        m_models.pop_back();
    }
}

TEST_F(ModelDrawTest, AlphaGoesThroughTheTextureFactor)
{
    // Material word 0x1 with the fixed colour. Alpha 1.0 keeps that colour in the texture factor
    // under a full 0xFF alpha byte.
    Model& model = box(0, 0x1, 1.0f);
    model_set_material_state(model, model.meshes[0], &model.materials[0], 0, 1.0f);
    EXPECT_EQ(state().render[D3DRS_TEXTUREFACTOR], 0xFF123456u);
    // At full alpha the current material is the word with 0x820 ORed in, checked as one whole
    // value.
    EXPECT_EQ(g_current_material, 0x1u | 0x820);

    // Below full alpha the texture factor turns white with the alpha in the top byte, 0.5 giving
    // 0x80. The word becomes 0x1 with MAT_ALPHA_ARG_TFACTOR and MAT_ALPHA_BLEND.
    model_set_material_state(model, model.meshes[0], &model.materials[0], 0, 0.5f);
    EXPECT_EQ(state().render[D3DRS_TEXTUREFACTOR], 0x80FFFFFFu);
    EXPECT_EQ(g_current_material, 0x1u | MAT_ALPHA_ARG_TFACTOR | MAT_ALPHA_BLEND);

    // Alpha 1.5 clamps to 0xFF, yet the colour stays white rather than the material's 0x123456,
    // unlike the exact 1.0 case.
    model_set_material_state(model, model.meshes[0], &model.materials[0], 0, 1.5f);
    EXPECT_EQ(state().render[D3DRS_TEXTUREFACTOR], 0xFFFFFFFFu);

    // A model without materials draws plain and untextured.
    QmoImage bare = qmo_box();
    // With no materials the model is given a null material pointer, which model_set_material_state
    // must accept.
    bare.materials.clear();
    Model& plain = parse(bare);
    model_set_material_state(plain, plain.meshes[0], nullptr, 0, 1.0f);
    // A null material yields the fixed material value 0x3D00 and the SHADER_SLOT_B_NDT1 shader.
    EXPECT_EQ(g_current_material, 0x3D00u);
    EXPECT_EQ(state().vertex_shader, shader_of(SHADER_SLOT_B_NDT1));
}

TEST_F(ModelDrawTest, UvAnimationSetsC2UntilTheDrawEnds)
{
    // UV animation copies values[0] into the first component and values[3] into the last component
    // of the VSC_MODEL constant.
    Model& model = box(MODEL_MAT_UV_ANIM);
    model.materials[0].values[0] = 0.25f;
    model.materials[0].values[3] = 2.0f;
    model_set_material_state(model, model.meshes[0], &model.materials[0], 0, 1.0f);
    EXPECT_EQ(state().vs_constants[VSC_MODEL][0], 0.25f);
    EXPECT_EQ(state().vs_constants[VSC_MODEL][3], 2.0f);
    // Ending the draw zeroes that last component and clears c2_set, so the constant does not stay
    // set for later draws.
    model_draw_end(model);
    EXPECT_EQ(state().vs_constants[VSC_MODEL][3], 0.0f);
    EXPECT_FALSE(model.c2_set);
}

TEST_F(ModelDrawTest, CoverModeLoadsItsTextureAndConstant)
{
    Model& model = box(0);
    IDirect3DTexture8* cover = nullptr;
    // A real managed texture, because the cover path binds it; the case releases it itself at the
    // end.
    ASSERT_EQ(g_d3d_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cover), D3D_OK);
    g_frame_effects.cover_texture = cover;
    g_frame_effects.cover_mode = 0.75f;
    // The cover bits land in the high bits of the current material. The mask keeps those bits and
    // the low three, which must read 2.
    g_frame_effects.cover_model_bits = 0x50000000;
    model_set_material_state(model, model.meshes[0], &model.materials[0], 0, 1.0f);
    EXPECT_EQ(g_current_material & 0x50000007u, 0x50000002u);
    // The cover amount goes into the third component of the VSC_COVER constant.
    EXPECT_EQ(state().vs_constants[VSC_COVER][2], 0.75f);
    // A second call with the same inputs runs with the cover texture already bound.
    model_set_material_state(model, model.meshes[0], &model.materials[0], 0, 1.0f);
    // Unbinding stages 0 to 2 through d3d_set_texture_cached before Release leaves no cached
    // binding pointing at the freed texture.
    g_frame_effects.cover_texture = nullptr;
    d3d_set_texture_cached(0, nullptr);
    d3d_set_texture_cached(1, nullptr);
    d3d_set_texture_cached(2, nullptr);
    cover->Release();
}

// ---- Immediate drawing -----------------------------------------------------------------------

TEST_F(ModelDrawTest, SkinnedPaletteGoesToThreeRegistersPerBone)
{
    QmoImage image = qmo_two_bone_skinned();
    // Palette entry -1 marks a slot to leave alone. Slot 1, three registers on, takes entry 1.
    image.meshes[0].subsets[0].palette = {-1, 1};
    Model& model = parse(image);
    // A sentinel in the first palette register shows whether slot 0 was written.
    const float sentinel[4] = {7, 7, 7, 7};
    g_d3d_device->SetVertexShaderConstant(MODEL_VSC_PALETTE, sentinel, 1);
    model_draw_node_tree(model, &model.nodes[0], 0);
    ASSERT_EQ(draws().size(), 1u);
    const auto& constants = draws()[0].state.vs_constants;
    EXPECT_EQ(constants[MODEL_VSC_PALETTE][0], 7.0f) << "slot -1 is left alone";
    // Bone2: inverse bind (up -1) x world (up 1) = identity, so the slot holds the view, transposed.
    const D3DXMATRIX& view = g_camera_state.view;
    // Each slot is a block of three registers in which register r holds column r of the matrix.
    // Comparing with view.m[c][r] therefore checks the transpose.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(constants[MODEL_VSC_PALETTE + 3 + r][c], view.m[c][r], 1e-5f);
    // The stock skinned mesh is one quad: 4 vertices and 2 triangles.
    EXPECT_EQ(draws()[0].call.primitive_count, 2u);
    EXPECT_EQ(draws()[0].call.vertex_count, 4u);
}

TEST_F(ModelDrawTest, OversizedPalettesAndCulledOrHiddenMeshesDrawNothing)
{
    QmoImage big = qmo_two_bone_skinned();
    // With 25 palette entries nothing is drawn. The second check shows that the three registers a
    // 25th slot would use lie outside what the device accepts.
    big.meshes[0].palette_size = 25;
    Model& oversized = parse(big);
    model_draw_node_tree(oversized, &oversized.nodes[0], 0);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(g_d3d_device->SetVertexShaderConstant(MODEL_VSC_PALETTE + 3 * 24, &big, 3), D3DERR_INVALIDCALL);

    Model& behind = box(0);
    D3DXMATRIX far_behind;
    // Moves the box 100 units along -z. With MODEL_DRAW_CULL it is culled; without the flag it
    // still draws once.
    D3DXMatrixTranslation(&far_behind, 0, 0, -100);
    model_apply_animation(behind, 1, 0, 0, 0, far_behind, identity());
    model_draw_node_tree(behind, &behind.nodes[0], MODEL_DRAW_CULL);
    EXPECT_TRUE(draws().empty());
    model_draw_node_tree(behind, &behind.nodes[0], 0);
    EXPECT_EQ(draws().size(), 1u);

    // A hidden material, and a late subset whose model fade is 0, neither draw nor queue. The draw
    // count stays at the one from the unculled box.
    Model& hidden = box(MODEL_MAT_HIDDEN);
    model_draw_node_tree(hidden, &hidden.nodes[0], 0);
    model_queue_node_tree(hidden, &hidden.nodes[0], 0);
    Model& faded = box(MODEL_MAT_LATE);
    faded.fade = 0.0f;
    model_draw_node_tree(faded, &faded.nodes[0], 0);
    model_queue_node_tree(faded, &faded.nodes[0], 0);
    EXPECT_EQ(draws().size(), 1u);
    EXPECT_EQ(queued_bytes(), 0u);
}

// ---- Queueing ------------------------------------------------------------------------------------

TEST_F(ModelDrawTest, MaterialBitsRouteSubsetsToTheirRows)
{
    // Per case: material bits and word, the sort_alpha_texture setting, a pre-pass request,
    // whether parse keeps copies, and the expected row, item type and byte total.
    struct Case {
        std::uint32_t bits, word;
        bool sort_setting, prepass, copies;
        int row; // -1: drawn at once
        RqItemType type;
        std::uint32_t bytes;
    };
    // The box has 12 triangles, so a split subset fills 12 mesh items. MODEL_MAT_SORT splits only
    // with both the setting and kept copies: without copies it queues one model node, and without
    // the setting it draws at once. MODEL_MAT_SORT_ALWAYS splits even with the setting off. An
    // alpha-blend word goes to row 10, a pre-pass request sends an ordinary subset to
    // RQ_ROW_WORLD_BATCHES, and a plain subset draws at once.
    const Case cases[] = {
        {MODEL_MAT_LATE, 0, true, false, true, RQ_ROW_MESHES, RQ_TYPE_MODEL_NODE, RQ_SIZE_MODEL_NODE},
        {MODEL_MAT_SORT, 0, true, false, true, RQ_ROW_MESHES, RQ_TYPE_MESH, 12 * RQ_SIZE_MESH},
        {MODEL_MAT_SORT_ALWAYS, 0, false, false, true, RQ_ROW_MESHES, RQ_TYPE_MESH, 12 * RQ_SIZE_MESH},
        {MODEL_MAT_SORT, 0, true, false, false, RQ_ROW_MESHES, RQ_TYPE_MODEL_NODE, RQ_SIZE_MODEL_NODE},
        {MODEL_MAT_SORT, 0, false, false, true, -1, RQ_TYPE_MODEL_NODE, 0},
        {0, MAT_ALPHA_BLEND, true, false, true, 10, RQ_TYPE_MODEL_NODE, RQ_SIZE_MODEL_NODE},
        {0, 0, true, true, true, RQ_ROW_WORLD_BATCHES, RQ_TYPE_MODEL_NODE, RQ_SIZE_MODEL_NODE},
        {0, 0, true, false, true, -1, RQ_TYPE_MODEL_NODE, 0},
    };
    for (const Case& c : cases) {
        // Rows start empty for each case, because queued_bytes sums every row.
        rq_clear_rows();
        d3d8_seam_log_draws(true);
        g_device_settings.settings.sort_alpha_texture = c.sort_setting;
        g_frame_effects.prepass_request = c.prepass;
        Model& model = box(c.bits, c.word, 1.0f, QMO_FVF_BOX, c.copies ? ALL_COPIES : 0);
        // Of the draw flags 0x108, only 0x08 is stored in the item header, as checked below.
        model_queue_node_tree(model, &model.nodes[0], 0x108);
        if (c.row < 0) {
            EXPECT_EQ(queued_bytes(), 0u) << c.bits;
            EXPECT_EQ(draws().size(), 1u) << c.bits;
        } else {
            EXPECT_EQ(row_bytes(c.row), c.bytes) << c.bits << " " << c.word;
            EXPECT_EQ(queued_bytes(), c.bytes) << c.bits << " " << c.word;
            EXPECT_EQ(first_item(c.row).type, c.type);
            EXPECT_EQ(first_item(c.row).draw_flags, 0x08);
            EXPECT_TRUE(draws().empty());
        }
    }
    // The pre-pass request is global, so it is reset for later tests.
    g_frame_effects.prepass_request = false;
}

TEST_F(ModelDrawTest, DecalSubsetsKeepTheirOrderAndTrianglesSortByDepth)
{
    QmoImage image = qmo_box();
    image.materials[0].word = MAT_ALPHA_BLEND;
    // Two subsets using the alpha-blended material queue as two model-node items in row 10.
    image.meshes[0].subsets = {{0, 0, 6, 0, 8, {}}, {0, 6, 6, 0, 8, {}}};
    Model& decal = parse(image);
    model_queue_node_tree(decal, &decal.nodes[0], 0);
    auto* items = reinterpret_cast<RqModelNodeItem*>(g_rq_rows[10].buffer.get());
    // Their key1 counts down, 2 then 1, so the descending row sort keeps subset order. Each item
    // points at its own subset.
    EXPECT_EQ(items[0].header.key1, 2);
    EXPECT_EQ(items[1].header.key1, 1);
    EXPECT_EQ(items[1].subset, &decal.meshes[0].subsets[1]);

    // Word 0x5 with MODEL_MAT_SORT splits into one mesh item per triangle in RQ_ROW_MESHES.
    Model& sorted = box(MODEL_MAT_SORT, 0x5);
    model_queue_node_tree(sorted, &sorted.nodes[0], 0);
    auto* triangles = reinterpret_cast<RqMeshItem*>(g_rq_rows[RQ_ROW_MESHES].buffer.get());
    // Triangle 0 lies on the face z = -1, nearest the eye at (0, 5, -10).
    const D3DXVECTOR3& centre = sorted.meshes[0].index_buffers[0].centres[0];
    D3DXVECTOR3 to_eye = centre - g_camera_state.eye;
    // key1 is rq_depth_key of the squared distance from the triangle centre to the eye. Nearer
    // triangles get smaller keys and so draw later in descending order.
    EXPECT_EQ(triangles[0].header.key1, rq_depth_key(D3DXVec3LengthSq(&to_eye)));
    // Each triangle carries the material word with MODEL_SORTED_WORD_BIT added.
    EXPECT_EQ(triangles[0].material_word, 0x5u | MODEL_SORTED_WORD_BIT);
    // Triangle 0 begins with indices 0 and 2, and triangle 11 ends with 5, following the box's
    // index order.
    EXPECT_EQ(triangles[0].indices[0], 0);
    EXPECT_EQ(triangles[0].indices[1], 2);
    EXPECT_EQ(triangles[11].indices[2], 5);
    // All triangles of the mesh share key0, so only depth separates them.
    EXPECT_EQ(triangles[0].header.key0, triangles[11].header.key0);
}

// Two meshes of one model pose its shared nodes in turn before the queue draws: the items of
// each keep the pose it was queued at, whole subsets and sorted triangles alike.
TEST_F(ModelDrawTest, EachQueuedMeshKeepsItsOwnPose)
{
    // Two distinct translations, applied in turn to the same nodes.
    D3DXMATRIX first, second;
    D3DXMatrixTranslation(&first, 2.0f, 0.0f, 0.0f);
    D3DXMatrixTranslation(&second, -3.0f, 1.0f, 4.0f);
    for (std::uint32_t bits : {MODEL_MAT_LATE, MODEL_MAT_SORT_ALWAYS}) {
        SCOPED_TRACE(bits);
        rq_clear_rows();
        Model& model = box(bits);
        ASSERT_NE(model.nodes[0].mesh, nullptr);
        std::vector<D3DXMATRIX> posed;
        for (const D3DXMATRIX* pose : {&first, &second}) {
            model_apply_animation(model, 1, 0, 0.0f, 0.0f, *pose, identity());
            // Keeps each pose's world matrix, to compare with what the items point at after both
            // queue calls.
            posed.push_back(model.nodes[0].pose.world);
            model_queue_node_tree(model, &model.nodes[0], 0);
        }
        // The poses must differ, or matching worlds would prove nothing.
        ASSERT_FALSE(posed[0] == posed[1]);
        std::vector<const D3DXMATRIX*> worlds;
        // Model-node and mesh items of the row, in queue order. Each box queues one kind or the
        // other depending on its bits.
        for (const RqModelNodeItem* item : queued_items<RqModelNodeItem>(RQ_ROW_MESHES, RQ_TYPE_MODEL_NODE))
            worlds.push_back(item->world);
        for (const RqMeshItem* item : queued_items<RqMeshItem>(RQ_ROW_MESHES, RQ_TYPE_MESH))
            worlds.push_back(item->world);
        ASSERT_GE(worlds.size(), 2u);
        // The first half of the items was queued under the first pose and the rest under the
        // second. Each item must still read its own matrix, so no item can point at the node's
        // live pose.
        const std::size_t half = worlds.size() / 2;
        for (std::size_t i = 0; i < worlds.size(); ++i)
            EXPECT_EQ(*worlds[i], posed[i < half ? 0 : 1]) << "item " << i;
    }
}

TEST_F(ModelDrawTest, TheQueueDrawsModelItemsUnfadedAndTrianglesInOneCall)
{
    // Material alpha 0.5 and model fade 0.5.
    Model& late = box(MODEL_MAT_LATE, 0, 0.5f);
    late.fade = 0.5f;
    model_queue_node_tree(late, &late.nodes[0], 0);
    Model& sorted = box(MODEL_MAT_SORT);
    model_queue_node_tree(sorted, &sorted.nodes[0], 0);
    ASSERT_TRUE(draws().empty());
    // Other passes draw too, so the model draws are picked out as indexed calls on either box's
    // vertex buffer.
    renderer_draw_frame();
    std::vector<D3D8DrawRecord> model_draws;
    for (const D3D8DrawRecord& draw : draws())
        if (draw.call.indexed && draw.state.streams[0].buffer == late.meshes[0].vertex_buffers[0].buffer)
            model_draws.push_back(draw);
        else if (draw.call.indexed &&
                 draw.state.streams[0].buffer == sorted.meshes[0].vertex_buffers[0].buffer)
            model_draws.push_back(draw);
    ASSERT_EQ(model_draws.size(), 2u);
    // The whole-subset draw is the one with 12 triangles from the model's own index buffer. The
    // split draw uses the renderer's RIB_MESH index buffer.
    std::size_t late_draw = model_draws[0].call.primitive_count == 12 &&
                                    model_draws[0].state.indices == late.meshes[0].index_buffers[0].buffer
                                ? 0
                                : 1;
    // The material's own alpha 0.5, not 0.25.
    EXPECT_EQ(model_draws[late_draw].state.render[D3DRS_TEXTUREFACTOR], 0x80FFFFFFu);
    const D3D8DrawRecord& triangles = model_draws[1 - late_draw];
    // All 12 split triangles go out in one call.
    EXPECT_EQ(triangles.call.primitive_count, 12u);
    EXPECT_EQ(triangles.state.indices, g_renderer_ibs[RIB_MESH].indices);
}

// ---- 2-D quads and the ease curve -----------------------------------------------------------------

TEST_F(ModelDrawTest, Quad2dIsAStripScaledWithTheBackBuffer)
{
    ScreenVertex v[4];
    // UV rectangle (0, 0, 1, 0.5) and screen rectangle x 10, y 20, width 100, height 50. v[1] is
    // the right edge at 10 + 100, v[2] the bottom at 20 + 50, and v[3] the far corner, carrying u
    // 1 and v 0.5.
    renderer_quad_2d({0, 0, 1, 0.5f}, {10, 20, 100, 50}, 0x80FF0000, v);
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[1].x, 110.0f);
    EXPECT_EQ(v[2].y, 70.0f);
    EXPECT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(v[3].v, 0.5f);
    EXPECT_EQ(v[2].rhw, 1.0f);
    EXPECT_EQ(v[1].color, 0x80FF0000u);
    // With a 1280 by 960 back buffer the same rectangle doubles: the far corner lands at (220,
    // 140), twice (110, 70).
    start(1280, 960);
    renderer_quad_2d({0, 0, 1, 1}, {10, 20, 100, 50}, 0, v);
    EXPECT_EQ(v[3].x, 220.0f);
    EXPECT_EQ(v[3].y, 140.0f);
}

TEST(MathEase, IsSmoothstepInsideAndClampedOutside)
{
    // Inside (0, 1) the curve is 3x^2 - 2x^3; for example, 0.25 gives 0.1875 - 0.03125 = 0.15625.
    for (float x : {0.1f, 0.25f, 0.5f, 0.9f})
        EXPECT_NEAR(math_ease(x), 3 * x * x - 2 * x * x * x, 1e-5f) << x;
    // Inputs at or beyond the ends clamp: -1 and 0 give 0, and 1 and 2 give 1.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {-1.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}})
        EXPECT_EQ(math_ease(x), y) << x;
}
