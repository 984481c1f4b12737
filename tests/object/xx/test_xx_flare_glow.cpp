/*
 * Checks the lens flare and glow sprite subtypes against a camera at z -10 aimed at the origin.
 * LightSpriteTest makes each object from g_pool_xx through the game's own maker. It drives the
 * object one Update at a time with tick(), which sets the draw and step globals and then puts them
 * back, and it reads the results straight from the object's area. The flare's geometry comes from
 * the draw records that draw_flare logs, and a glow's quad comes from its render-queue row. Tests
 * that need occlusion call build_wall() before making their objects, which puts a collision quad
 * between the eye and the origin.
 */
#include "doubles/world_fixture.h"
#include "game/g_image_table.h"
#include "lib/packed_writer.h"
#include "lib/qco_writer.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

const D3DXVECTOR3 k_eye(0.0f, 0.0f, -10.0f);
const D3DXVECTOR3 k_ahead(0.0f, 0.0f, 0.0f); // behind the wall, in the middle of the screen
const D3DXVECTOR3 k_wall_at(0.0f, 0.0f, -5.0f);
// At z -7, between the eye and the wall, so nothing blocks the line from the eye.
const D3DXVECTOR3 k_before_wall(0.0f, 0.0f, -7.0f);
// At z -20, behind the eye, so it projects off the screen.
const D3DXVECTOR3 k_behind_eye(0.0f, 0.0f, -20.0f);
constexpr const char* k_wall_model = "data\\map\\world\\wall.qmo";

// Flares and glows before the camera; tests that build it have a wall (a collision quad 4 units
// wide) halfway to the origin.
class LightSpriteTest : public ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        // Render-queue rows start empty, so the glow tests read only their own items.
        rq_clear_rows();
        renderer_set_camera(k_eye, k_ahead);
        renderer_update_camera();
    }
    void TearDown() override
    {
        obj_destroy_all();
        ScriptWorldTest::TearDown();
        // Counts are reset after the base teardown, so each test starts from zero;
        // GlowsMadeInSequence relies on this to see a count of 5.
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }

    void build_wall()
    {
        const SceneListRecord scenes[] = {{.path = "s_10\\s_1000\\"}};
        set_scenes(scenes, 0);
        QmoImage wall = qmo_box();
        // The collision name wall_a matches the stem of the .z file added next. The face spans -2
        // to 2 in x and y at local z 0, which is the 4-unit square, and it is placed at k_wall_at.
        qmo_set_collision_names(wall, "wall_a");
        const std::vector<QcoTriangle> face = qco_quad({-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0});
        add_file({"data\\map\\world\\wall_a.z", packed_build(qco_bytes(qco_image(face)))});
        place_meshes({{.model_path = k_wall_model,
                       .position = {k_wall_at.x, k_wall_at.y, k_wall_at.z},
                       .name = "Wall"}},
                     {world_model_file(k_wall_model, wall)});
    }

    // The defaults give a flare living 1000 ticks with occlusion testing on. Tests that build no
    // wall pass occlusion 0.
    static GoXx& flare(const D3DXVECTOR3& at, std::uint32_t lifetime = 1000, std::uint8_t occlusion = 1,
                       GoBase* followed = nullptr)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        LensFlareParams params{};
        params.start = at;
        // A null followed gives an empty handle; the follow test shows that the light then stays
        // on the flare's own position.
        params.followed = ObjHandle<GoBase>(followed);
        params.lifetime = lifetime;
        params.occlusion_test = occlusion;
        goxx_init_lens_flare(*object, params);
        return *object;
    }

    static GoXx& glow(const D3DXVECTOR3& at, std::uint32_t variant = 0)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        goxx_init_glow_sprite(*object, GlowSpriteParams{at, variant});
        return *object;
    }

    static void tick(GoXx& object, bool draw = false, float length = 1.0f)
    {
        // Drives one object's Update without the world tick. The draw flag and the step are put
        // back to 0 and 1.0 afterwards, so a later call starts from the defaults.
        g_whole_tick = 1;
        g_draw_frame = draw ? 1 : 0;
        g_frame_step = length;
        object.flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);
        object.Update();
        g_draw_frame = 0;
        g_frame_step = 1.0f;
    }

    // The flare's draw alone, inside a scene.
    static std::vector<D3D8DrawRecord> draw_flare(GoXx& object)
    {
        // The log is switched off and on again before the draw; the single-draw checks rely on
        // this to see only this draw's records.
        d3d8_seam_log_draws(false);
        d3d8_seam_log_draws(true);
        EXPECT_EQ(g_d3d_device->BeginScene(), D3D_OK);
        goxx_draw_lens_flare(nullptr, &object);
        g_d3d_device->EndScene();
        return d3d8_seam_draws();
    }

    static LensFlare& state(GoXx& object) { return object.area<LensFlare>(); }
    static GlowSprite& glow_state(GoXx& object) { return object.area<GlowSprite>(); }
};

D3DXVECTOR2 pixel_of(const D3DXVECTOR3& point)
{
    D3DXVECTOR2 pixel;
    // Every point passed here must project onto the screen, or this expectation fails.
    EXPECT_TRUE(goxx_screen_point(point, pixel));
    return pixel;
}

} // namespace

// ---- Lens flare -----------------------------------------------------------------------------------

TEST_F(LightSpriteTest, AFlareFadesInAndOutOverTwentyTicksAndDiesAtItsLifetime)
{
    GoXx& object = flare(k_ahead, 100, 0);
    EXPECT_EQ(object.role, GOXX_LENS_FLARE);
    EXPECT_EQ(g_goxx_live_count[GOXX_LENS_FLARE], 1);
    // The fade rises 0.05 a tick: 10 ticks give 0.5 and 20 give 1.0. From the 80th tick it falls
    // 0.05 a tick, giving 0.95 after 80, 0.45 after 90 and 0 after 99.
    const struct {
        int ticks;
        float fade;
    } checkpoints[] = {{10, 0.5f}, {20, 1.0f}, {79, 1.0f}, {80, 0.95f}, {90, 0.45f}, {99, 0.0f}};
    int ticks = 0;
    // Ticks carry on from the previous checkpoint, so each row gives a running total of ticks, not
    // ticks since the last row.
    for (const auto& c : checkpoints) {
        for (; ticks < c.ticks; ++ticks)
            tick(object);
        EXPECT_NEAR(state(object).fade, c.fade, 1e-4f) << c.ticks;
        EXPECT_EQ(object.flags & GO_FLAG_DEAD, 0);
    }
    // The 100th tick reaches the lifetime and marks the flare dead.
    tick(object);
    EXPECT_NE(object.flags & GO_FLAG_DEAD, 0);

    GoXx& none = flare(k_ahead, 0, 0);
    tick(none);
    EXPECT_NE(none.flags & GO_FLAG_DEAD, 0) << "a flare of no lifetime ends at once";
}

// Seen, the intensity rises 0.075 a step up to the fade; a wall found on every fourth tick, or a
// light off the screen, brings it down 0.075 a step to 0. The flare moves by its velocity.
TEST_F(LightSpriteTest, AFlareBehindAWallOrOffTheScreenFadesOut)
{
    build_wall();
    GoXx& seen = flare(k_before_wall);
    GoXx& hidden = flare(k_ahead);
    GoXx& away = flare(k_behind_eye);
    for (GoXx* object : {&seen, &hidden, &away}) {
        // Each flare starts at fade 1 and intensity 0.5 with counter 100. This puts the periodic
        // wall check on the fourth of the ticks below, as the hidden flare's result shows.
        state(*object).fade = 1.0f;
        state(*object).intensity = 0.5f;
        state(*object).counter = 100;
        draw_flare(*object); // the draw finds out whether it is on the screen
    }
    EXPECT_EQ(state(seen).on_screen, 1);
    EXPECT_EQ(state(hidden).on_screen, 1);
    EXPECT_EQ(state(away).on_screen, 0);
    EXPECT_TRUE(draw_flare(away).empty());

    // seen rises four steps: 0.5 + 4 × 0.075 = 0.8. hidden rises three steps to 0.725 and then
    // falls one to 0.65. away falls four steps to 0.2.
    for (int i = 0; i < 4; ++i) {
        tick(seen);
        tick(hidden);
        tick(away);
    }
    EXPECT_EQ(state(seen).occluded, 0);
    EXPECT_EQ(state(hidden).occluded, 1);
    EXPECT_FLOAT_EQ(state(seen).intensity, 0.8f);
    EXPECT_FLOAT_EQ(state(hidden).intensity, 0.65f) << "hidden from the fourth tick on";
    EXPECT_FLOAT_EQ(state(away).intensity, 0.2f);
    // The next ten ticks carry seen past 1.0 and hidden past 0, and each stops at its limit: seen
    // at the fade of 1, hidden at 0.
    for (int i = 0; i < 10; ++i) {
        tick(seen, false, 0.5f);
        tick(hidden);
    }
    EXPECT_FLOAT_EQ(state(seen).intensity, 1.0f);
    EXPECT_FLOAT_EQ(state(hidden).intensity, 0.0f);

    // Lowering the fade under the current intensity of 1.0 pulls the intensity down to it in one
    // tick.
    state(seen).fade = 0.3f;
    tick(seen);
    EXPECT_FLOAT_EQ(state(seen).intensity, 0.3f) << "held under the fade";
}

TEST_F(LightSpriteTest, AFlareMovesByItsVelocityAndFollowsItsObjectWhileItLives)
{
    GoXx& moving = flare(k_ahead, 1000, 0);
    state(moving).params.velocity = D3DXVECTOR3(0.5f, 0.0f, 0.0f);
    // The position moves by velocity times step: 0.5 × 1 + 0.5 × 0.5 = 0.75 on x.
    tick(moving);
    tick(moving, false, 0.5f);
    EXPECT_FLOAT_EQ(state(moving).position.x, 0.75f);
    EXPECT_FLOAT_EQ(state(moving).light.x, 0.75f);

    GoXx* leader = obj_create<GoXx>(g_pool_xx);
    ASSERT_NE(leader, nullptr);
    matrix_set_position(leader->world, D3DXVECTOR3(3.0f, 2.0f, 1.0f));
    GoXx& follower = flare(k_ahead, 1000, 0, leader);
    // The light takes the leader's position when the flare is made, before any tick.
    EXPECT_FLOAT_EQ(state(follower).light.x, 3.0f);
    matrix_set_position(leader->world, D3DXVECTOR3(-3.0f, 2.0f, 1.0f));
    tick(follower);
    EXPECT_FLOAT_EQ(state(follower).light.x, -3.0f);

    // The leader is killed and swept, and the next obj_create hands back the same address. The
    // follower's handle must not take this new object for the leader.
    go_kill(*leader);
    obj_sweep_dead();
    GoXx* other = obj_create<GoXx>(g_pool_xx); // takes the freed slot
    ASSERT_EQ(other, leader);
    tick(follower);
    EXPECT_FALSE(state(follower).params.followed);
    EXPECT_EQ(state(follower).light, state(follower).position) << "the light stays on the flare";
}

// Nineteen squares centred along the axis from the light through the screen's centre (stretched
// up to twice near it), each its size, its cell of the strip and its alpha times the strength.
TEST_F(LightSpriteTest, TheFlaresElementsLieAlongTheAxisThroughTheCentre)
{
    // A light far from the centre, one near it at intensity 0.6, and one at the centre itself. In
    // the last case every element sits on the centre, the stretch is a full 2, and the strength is
    // min(1.25, 1) = 1.
    const struct {
        D3DXVECTOR3 light;
        float intensity;
    } cases[] = {{{-3.0f, 2.0f, 0.0f}, 1.0f}, {{-0.2f, 0.1f, 0.0f}, 0.6f}, {{0.0f, 0.0f, 0.0f}, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.light.x);
        GoXx& object = flare(c.light, 1000, 0);
        state(object).intensity = c.intensity;
        const std::vector<D3D8DrawRecord> draws = draw_flare(object);
        // A single draw of 38 triangles, two for each of the 19 squares, which is 114 vertices in
        // all.
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].call.type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draws[0].call.primitive_count, 38u);
        EXPECT_EQ(draws[0].state.textures[0], g_texture_handles[LENS_FLARE_TEXTURE]);

        const D3DXVECTOR2 light = pixel_of(c.light);
        // The vector runs from the light's pixel to the centre of a 640 by 480 screen. For the
        // distance, y is scaled by 640/480 so that both axes count in x pixels.
        const float to_x = 320.0f - light.x, to_y = 240.0f - light.y;
        const float d = std::hypot(to_x, to_y * 640.0f / 480.0f);
        // The strength falls from 1.25 at the centre as the distance grows, and it is capped at 1.
        const float s = std::min((1.25f - d / (320.0f * 1.4142135f)) * c.intensity, 1.0f);
        // The stretch is 1 at 80 pixels or more and rises toward 2 at the centre; for example, d =
        // 40 gives 1.5.
        const float m = d >= 80.0f ? 1.0f : 2.0f - d / 80.0f;
        const std::vector<ScreenVertex> vertices = drawn_screen_vertices(draws[0], 19 * 6);
        for (int i = 0; i < LENS_FLARE_ELEMENT_COUNT; ++i) {
            SCOPED_TRACE(i);
            const LensFlareElement& e = g_lens_flare_elements[i];
            // Vertex 0 of each six is the square's top-left corner and vertex 5 its bottom-right,
            // so their midpoint is the centre and their x difference is the width.
            const ScreenVertex& top_left = vertices[i * 6];
            const ScreenVertex& bottom_right = vertices[i * 6 + 5];
            EXPECT_NEAR((top_left.x + bottom_right.x) / 2, light.x + e.t * 0.8f * m * to_x, 1e-3f);
            EXPECT_NEAR((top_left.y + bottom_right.y) / 2, light.y + e.t * 0.8f * m * to_y, 1e-3f);
            EXPECT_NEAR(bottom_right.x - top_left.x, 2 * e.size, 1e-3f);
            EXPECT_EQ(top_left.u, e.u);
            // Each cell of the strip is 0.125 wide in u, eight cells across.
            EXPECT_EQ(bottom_right.u, e.u + 0.125f);
            EXPECT_EQ(top_left.color & 0xFFFFFF, e.colour & 0xFFFFFF);
            // The alpha is the element's own alpha times the strength, truncated to an integer.
            EXPECT_EQ(top_left.color >> 24,
                      static_cast<std::uint32_t>(static_cast<float>(e.colour >> 24) * s));
        }
    }
}

// ---- Glow sprite ------------------------------------------------------------------------------------

TEST_F(LightSpriteTest, GlowsMadeInSequenceStartAtDifferentPhases)
{
    std::vector<std::uint32_t> counters;
    for (int i = 0; i < 5; ++i)
        counters.push_back(glow_state(glow(k_ahead)).counter);
    // Each new glow's counter is one more than the last and wraps after 3, so the fifth glow
    // starts at 1 again.
    EXPECT_EQ(counters, (std::vector<std::uint32_t>{1, 2, 3, 0, 1}));
    EXPECT_EQ(g_goxx_live_count[GOXX_GLOW_SPRITE], 5);
}

// The half-size grows from the base by the pulse to halfway through the cycle and back, times the
// intensity; the quad turns with the eye distance; colour and alpha by variant.
TEST_F(LightSpriteTest, AGlowPulsesThroughItsCycle)
{
    const struct {
        std::uint32_t variant;
        std::uint32_t counter;
        float intensity;
        float half_size;
        D3DCOLOR colour;
        int texture;
    } cases[] = {
        {0, 89, 1.0f, 1.25f + 0.125f * (2.0f - 89.0f / 45.0f), 0xFFFFFFFF, 426},
        {0, 44, 1.0f, 1.25f + 0.125f * (44.0f / 45.0f), 0xFFFFFFFF, 426},
        {0, 21, 0.5f, (1.25f + 0.125f * (21.0f / 45.0f)) * 0.5f, 0x7FFFFFFF, 426},
        {1, 111, 1.0f, 0.85f + 0.09f * (2.0f - 111.0f / 56.0f), 0xBFFFFFA0, 537},
        {1, 55, 1.0f, 0.85f + 0.09f * (55.0f / 56.0f), 0xBFFFFFA0, 537},
    };
    // Stand-ins that tell each variant's entry from its neighbours.
    IDirect3DTexture8* const saved[2] = {g_texture_handles[426], g_texture_handles[537]};
    // Distinct handle values let the check tell entry 426 from entry 537. The saved handles are
    // put back after the loop.
    g_texture_handles[426] = reinterpret_cast<IDirect3DTexture8*>(std::uintptr_t{0x4260});
    g_texture_handles[537] = reinterpret_cast<IDirect3DTexture8*>(std::uintptr_t{0x5370});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        GoXx& object = glow(k_before_wall, c.variant);
        glow_state(object).counter = c.counter;
        glow_state(object).intensity = c.intensity;
        g_paused = 1; // drawn as it stands
        rq_clear_rows();
        tick(object, true);
        // Cleared straight after the draw, so the next case's set-up runs unpaused.
        g_paused = 0;
        // Exactly one quad item in the glow's row, from this object alone.
        ASSERT_EQ(g_rq_rows[GLOW_SPRITE_ROW].buffer_used, sizeof(RqQuadItem));
        const auto& item = *reinterpret_cast<const RqQuadItem*>(g_rq_rows[GLOW_SPRITE_ROW].buffer.get());
        EXPECT_EQ(item.material, GLOW_SPRITE_MATERIAL);
        EXPECT_EQ(item.texture, g_texture_handles[c.texture]);
        EXPECT_EQ(item.world, &object.world);
        const float pull = 0.75f;
        // -7 - 0.75 = -7.75, which pulls the quad toward the eye at -10.
        EXPECT_FLOAT_EQ(object.world._43, k_before_wall.z - pull);
        const QuadVertex* quad = item.vertices;
        const float angle = 3.0f * 2.0f * 0.024543693f;
        // The first corner is (-1, 1) turned by the angle.
        EXPECT_NEAR(quad[0].x, (-std::cos(angle) - std::sin(angle)) * c.half_size, 1e-5f);
        EXPECT_NEAR(quad[0].y, (-std::sin(angle) + std::cos(angle)) * c.half_size, 1e-5f);
        EXPECT_EQ(quad[0].diffuse, c.colour);
    }
    g_texture_handles[426] = saved[0];
    g_texture_handles[537] = saved[1];
}

// In view and unhidden the glow comes up 0.15 a step; a wall found on a fourth tick, or the point
// out of the view, takes it down 0.065 a step.
TEST_F(LightSpriteTest, AGlowHiddenFromTheCameraFadesOut)
{
    build_wall();
    GoXx& seen = glow(k_before_wall); // counter 1
    GoXx& hidden = glow(k_ahead);     // counter 2
    GoXx& away = glow(k_behind_eye);  // counter 3
    // seen rises 0.15 on each tick, reaching 0.3. hidden rises once to 0.15 and is then found
    // behind the wall on its fourth counted tick, falling 0.065 to 0.085. away stays at 0.
    for (int i = 0; i < 2; ++i) {
        tick(seen);
        tick(hidden);
        tick(away);
    }
    EXPECT_FLOAT_EQ(glow_state(seen).intensity, 0.3f);
    EXPECT_FLOAT_EQ(glow_state(hidden).intensity, 0.085f) << "found hidden on its fourth tick";
    EXPECT_FLOAT_EQ(glow_state(away).intensity, 0.0f);
    // A step of 2 takes hidden below 0, where it stops.
    tick(hidden, false, 2.0f);
    EXPECT_FLOAT_EQ(glow_state(hidden).intensity, 0.0f);
    // Ten more rises of 0.15 would reach 1.8; the intensity stops at 1.
    for (int i = 0; i < 10; ++i)
        tick(seen);
    EXPECT_FLOAT_EQ(glow_state(seen).intensity, 1.0f);
}
