// A shot's fading mesh ghost and the puffs that trail the hero's plunge.
#include "doubles/world_fixture.h"
#include "game/g_image_table.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/xx/xx_local.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/queued_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <vector>

namespace {

const D3DXVECTOR3 k_ghost_at(2.0f, 1.0f, -3.0f);
constexpr std::uint32_t k_ghost_mesh = 7; // 1-based
constexpr int k_ghost_row = 11;

class XxGhostTrailTest : public ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        rq_clear_rows();
    }
    void TearDown() override
    {
        g_player = nullptr;
        obj_destroy_all();
        for (Model*& mesh : g_effect_meshes)
            mesh = nullptr;
        for (Model& model : m_models) {
            std::fill(model.textures.begin(), model.textures.end(), nullptr);
            model_free(model);
        }
        if (m_texture) m_texture->Release();
        ScriptWorldTest::TearDown();
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }

    // A box as the effect mesh of the 1-based number, its first texture one of the test's.
    Model& effect_mesh(std::uint32_t number)
    {
        if (m_texture == nullptr) {
            EXPECT_EQ(g_d3d_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture),
                      D3D_OK);
        }
        QmoImage image = qmo_box(0.5f);
        image.materials[0].word = 1; // the first texture on stage 0
        Model& model = m_models.emplace_back();
        EXPECT_EQ(model_parse(model, qmo_bytes(image), 0, 0), S_OK);
        model.textures[0] = m_texture;
        g_effect_meshes[number - 1] = &model;
        return model;
    }

    static GoXx& make()
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        return *object;
    }

    static GoXx& ghost(std::uint32_t model, std::uint32_t lifetime)
    {
        D3DXMATRIX world, rotation;
        D3DXMatrixIdentity(&world);
        matrix_set_position(world, k_ghost_at);
        D3DXMatrixRotationY(&rotation, 0.5f);
        GoXx& object = make();
        goxx_init_mesh_ghost(object, GhostParams{&world, &rotation, model, lifetime});
        return object;
    }

    static void tick(GoXx& object, bool drawn = true)
    {
        g_whole_tick = 1;
        g_draw_frame = drawn ? 1 : 0;
        object.flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);
        object.Update();
        g_draw_frame = 0;
    }

    static std::vector<const RqCallbackItem*> ghost_items()
    {
        return queued_items<RqCallbackItem>(k_ghost_row, RQ_TYPE_CALLBACK);
    }

    IDirect3DTexture8* m_texture = nullptr;
    std::deque<Model> m_models; // g_effect_meshes points into it
};

// ---- Mesh ghost ------------------------------------------------------------------------------------

// A ghost of 30 ticks fades from 1 toward 0 a thirtieth a tick, queued in row 11 by its mesh's
// texture and its distance, and dies on its 30th tick; paused it holds its fade and still draws.
TEST_F(XxGhostTrailTest, AGhostFadesLinearlyAndDiesOnItsLastTick)
{
    effect_mesh(k_ghost_mesh);
    GoXx& object = ghost(k_ghost_mesh, 30);
    for (int t = 1; t < 30; ++t) {
        rq_clear_rows();
        tick(object);
        ASSERT_FALSE(object.flags & GO_FLAG_DEAD) << t;
        EXPECT_NEAR(object.area<MeshGhost>().alpha, 1.0f - static_cast<float>(t) / 30.0f, 1e-5f) << t;
        const auto items = ghost_items();
        ASSERT_EQ(items.size(), 1u) << t;
        EXPECT_EQ(items[0]->header.key0, goxx_texture_key(m_texture));
        EXPECT_EQ(items[0]->header.key1, goxx_depth_key(k_ghost_at));
        EXPECT_EQ(items[0]->user, &object);
        if (t == 10) {
            g_paused = 1;
            rq_clear_rows();
            tick(object);
            g_paused = 0;
            EXPECT_NEAR(object.area<MeshGhost>().alpha, 1.0f - 10.0f / 30.0f, 1e-5f);
            EXPECT_EQ(ghost_items().size(), 1u);
        }
    }
    rq_clear_rows();
    tick(object);
    EXPECT_TRUE(object.flags & GO_FLAG_DEAD);
    EXPECT_TRUE(ghost_items().empty());
}

// The draw poses the shared mesh at the ghost's matrices and draws it at the ghost's fade, then
// gives the mesh its own fade back for the effects that share it.
TEST_F(XxGhostTrailTest, AGhostDrawsTheSharedMeshAtItsPoseAndGivesItsFadeBack)
{
    Model& model = effect_mesh(k_ghost_mesh);
    model.fade = 0.9f;
    GoXx& object = ghost(k_ghost_mesh, 4);
    tick(object);
    const auto items = ghost_items();
    ASSERT_EQ(items.size(), 1u);
    d3d8_seam_log_draws(true);
    ASSERT_EQ(g_d3d_device->BeginScene(), D3D_OK);
    items[0]->callback(nullptr, items[0]->user);
    g_d3d_device->EndScene();
    const std::vector<D3D8DrawRecord> draws = d3d8_seam_draws();
    d3d8_seam_log_draws(false);
    ASSERT_FALSE(draws.empty());
    // Alpha 0.75 reaches the draw as the texture factor's alpha byte.
    EXPECT_EQ(draws.front().state.render[D3DRS_TEXTUREFACTOR] >> 24, 192u);
    EXPECT_EQ(model.fade, 0.9f);
    const D3DXVECTOR3 root_at = matrix_position(model.nodes.front().pose.world);
    EXPECT_NEAR(root_at.x, k_ghost_at.x, 1e-5f);
    EXPECT_NEAR(root_at.y, k_ghost_at.y, 1e-5f);
    EXPECT_NEAR(root_at.z, k_ghost_at.z, 1e-5f);
    EXPECT_NEAR(model.nodes.front().pose.world._13, -std::sin(0.5f), 1e-5f) << "turned by the rotation";
}

// Model numbers outside 1-200, or an empty slot, queue nothing; the ghost still lives its time.
TEST_F(XxGhostTrailTest, AGhostWithoutAMeshDrawsNothing)
{
    effect_mesh(1);
    effect_mesh(200);
    for (const std::uint32_t number : {0u, 201u, 5u}) {
        SCOPED_TRACE(number);
        GoXx& object = ghost(number, 2);
        tick(object);
        EXPECT_TRUE(ghost_items().empty());
        EXPECT_FALSE(object.flags & GO_FLAG_DEAD);
        tick(object);
        EXPECT_TRUE(object.flags & GO_FLAG_DEAD);
    }
    // A ghost of no lifetime dies before it could divide by it, paused or not.
    g_paused = 1;
    GoXx& none = ghost(1, 0);
    tick(none);
    g_paused = 0;
    EXPECT_TRUE(none.flags & GO_FLAG_DEAD);
    EXPECT_TRUE(ghost_items().empty());
}

// ---- Air trail ---------------------------------------------------------------------------------------

const D3DXVECTOR3 k_hero_at(1.0f, 3.0f, 2.0f);
constexpr float k_hero_facing = 1.0f; // radians

class XxAirTrailTest : public XxGhostTrailTest {
protected:
    static GoActor& hero()
    {
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        EXPECT_NE(actor, nullptr);
        matrix_set_position(actor->world, k_hero_at);
        actor->facing = k_hero_facing;
        actor->on_ground = 0;
        g_player = actor;
        return *actor;
    }

    static GoXx& trail(GoActor& actor)
    {
        GoXx& object = make();
        goxx_init_air_trail(object, actor);
        return object;
    }

    static std::vector<GoXx*> puffs()
    {
        std::vector<GoXx*> found;
        goxx_for_each_live(GOXX_SPRITE_PARTICLE, [&](GoXx& p) { found.push_back(&p); });
        return found;
    }
};

// One puff a whole tick, 0.5 ahead of the airborne hero and 0.85 below it, scattered less than
// 0.13 and drifting out from there as it rises; its size, keys and life from one draw of s.
TEST_F(XxAirTrailTest, OnePuffAWholeTickAheadOfAndBelowTheHero)
{
    GoActor& actor = hero();
    GoXx& object = trail(actor);
    const D3DXVECTOR3 base = k_hero_at +
                             D3DXVECTOR3(std::cos(k_hero_facing), 0.0f, std::sin(k_hero_facing)) * 0.5f -
                             D3DXVECTOR3(0.0f, 0.85f, 0.0f);
    for (int t = 0; t < 40; ++t)
        tick(object);
    g_whole_tick = 0;
    object.Update();
    g_paused = 1;
    tick(object);
    g_paused = 0;
    const std::vector<GoXx*> made = puffs();
    ASSERT_EQ(made.size(), 40u) << "whole ticks only, none paused";
    for (const GoXx* puff : made) {
        const SpriteParticle& p = puff->area<SpriteParticle>();
        EXPECT_EQ(p.texture, g_texture_handles[428]);
        EXPECT_EQ(p.material, 0x46C1u);
        EXPECT_EQ(p.row, 11u);
        EXPECT_EQ(p.rgb, 0xFFFFFFu);
        const float s = p.scale_keys[0] / 0.5f;
        EXPECT_GE(s, 0.05f);
        EXPECT_LT(s, 0.3f);
        const float expected_scale[4] = {0.5f * s, 5.0f * s, 0.75f * s, 0.5f * s};
        const float expected_alpha[4] = {0.5f * 255, 255, 0.5f * 255, 0};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(p.scale_keys[k], expected_scale[k], 1e-5f);
            EXPECT_NEAR(p.alpha_keys[k], expected_alpha[k], 1e-3f);
        }
        EXPECT_NEAR(p.camera_offset, -0.25f * s, 1e-6f);
        EXPECT_EQ(p.phase1_end, 5.0f);
        EXPECT_EQ(p.phase2_end, 14.0f);
        EXPECT_GE(p.lifetime, 20.0f);
        EXPECT_LE(p.lifetime, 22.0f);
        EXPECT_EQ(p.start_delay, 0);

        const D3DXVECTOR3 offset = matrix_position(puff->world) - base;
        EXPECT_NEAR(offset.y, 0.0f, 1e-5f);
        const float scatter = std::hypot(offset.x, offset.z);
        EXPECT_LT(scatter, 0.13f);
        const D3DXVECTOR3 velocity = go_velocity(*puff);
        EXPECT_NEAR(velocity.y, 0.02f, 1e-6f);
        EXPECT_NEAR(std::hypot(velocity.x, velocity.z), 0.005f, 1e-5f);
        if (scatter > 0.01f) { // the drift points the way the puff was scattered
            EXPECT_GT(velocity.x * offset.x + velocity.z * offset.z, 0.0f);
        }
    }
}

// In water the puffs go to the under-water row.
TEST_F(XxAirTrailTest, PuffsInWaterGoToRow9)
{
    GoActor& actor = hero();
    actor.submerged = 1;
    GoXx& object = trail(actor);
    tick(object);
    ASSERT_EQ(puffs().size(), 1u);
    EXPECT_EQ(puffs()[0]->area<SpriteParticle>().row, 9u);
}

// The trail dies, making nothing more, once the hero lands, dies or is gone.
TEST_F(XxAirTrailTest, TheTrailEndsWithTheFlight)
{
    const struct {
        const char* name;
        void (*end)(GoActor&);
    } cases[] = {
        {"landed", [](GoActor& a) { a.on_ground = 1; }},
        {"killed", [](GoActor& a) { go_kill(a); }},
        {"deleted",
         [](GoActor& a) {
             go_kill(a);
             g_player = nullptr;
             obj_sweep_dead();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& actor = hero();
        GoXx& object = trail(actor);
        tick(object);
        ASSERT_EQ(puffs().size(), 1u);
        c.end(actor);
        tick(object);
        EXPECT_TRUE(object.flags & GO_FLAG_DEAD);
        EXPECT_EQ(puffs().size(), 1u);
        g_player = nullptr;
        obj_destroy_all();
    }
}

} // namespace
