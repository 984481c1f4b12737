#include "core/timer.h"
#include "doubles/physics_world.h"
#include "game/g_pointer.h"
#include "game/g_region.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_state.h"
#include "object/actor/actor_local.h"
#include "object/enemy/enemy.h"
#include "object/object_fixture.h"
#include "scenegraph/renderer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_foot_offset = 0.5f;
constexpr std::int32_t k_person = 100; // a cast without a row of the per-cast table

// Real actors, not the logging stand-ins, on a renderer whose camera looks from 10 units before
// the origin straight at it, with the three region tables made.
class ActorUpdateTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_EQ(obj_create_pools(), S_OK);
        region_cameras_alloc();
        region_camera_reset_all();
        region_entries_alloc();
        region_fogs_alloc();
        look_at_origin();
        reset_state();
    }
    void TearDown() override
    {
        obj_destroy_all();
        obj_destroy_pools();
        region_cameras_free();
        region_entries_free();
        region_fogs_free();
        reset_state();
        RendererTest::TearDown();
    }

    static void reset_state()
    {
        g_player = g_camera_focus = nullptr;
        g_draw_frame = g_whole_tick = g_paused = 0;
        g_input_ring = {};
        hud_pointer_init();
    }

    static void look_at_origin()
    {
        renderer_set_camera(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        renderer_update_camera();
    }

    // An actor whose feet are at the point.
    static GoActor& actor_standing_at(const D3DXVECTOR3& feet)
    {
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        EXPECT_NE(actor, nullptr);
        actor->flags = 0;
        actor->foot_offset = k_foot_offset;
        actor->world._41 = feet.x;
        actor->world._42 = feet.y + k_foot_offset;
        actor->world._43 = feet.z;
        return *actor;
    }

    static void step(GoActor& actor, bool draw, bool whole)
    {
        g_draw_frame = draw;
        g_whole_tick = whole;
        actor.Update();
    }

    // One pointer step with the cursor here and the mouse-direction button held.
    static void move_pointer(std::int32_t x, std::int32_t y)
    {
        InputRecord& record = input_current_record();
        record = {};
        record.cursor_x = x;
        record.cursor_y = y;
        record.held = INPUT_MOUSE_DIR;
        g_whole_tick = 1;
        g_frame_step = 1.0f;
        hud_update_mouse_cursor();
    }
};

class ActorKindFallTest : public PhysicsWorldTest {};

} // namespace

// The player's place on the 640x480 screen, on drawn frames only: its feet, or the ground under
// them while that lies no more than 2.75 below; the hover bob's lift moves it not. The middle of
// the screen for feet at the origin, whatever the size of the back buffer.
TEST_F(ActorUpdateTest, ThePlayersDrawnFramesAnchorThePointer)
{
    const struct {
        UINT width, height;
    } sizes[] = {{640, 480}, {1280, 960}};
    const struct {
        const char* name;
        float feet;
        float ground;
        float anchored; // the height that goes onto the screen
    } cases[] = {
        {"on its ground", 1.0f, 1.0f, 1.0f},
        {"the ground 1.0 below", 1.0f, 0.0f, 0.0f},
        {"the ground 2.75 below", 1.0f, -1.75f, -1.75f},
        {"the ground 3.0 below", 1.0f, -2.0f, 1.0f},
        {"the ground above the feet", 1.0f, 1.5f, 1.0f},
    };
    std::vector<std::vector<D3DXVECTOR2>> anchors;
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        start(size.width, size.height);
        look_at_origin();
        GoActor& player = actor_standing_at(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        g_player = &player;
        g_mouse_pointer.anchor_x = g_mouse_pointer.anchor_y = -7.0f;

        step(player, false, true);
        EXPECT_EQ(g_mouse_pointer.anchor_x, -7.0f) << "not a drawn frame";
        step(player, true, false);
        EXPECT_NEAR(g_mouse_pointer.anchor_x, 320.0f, 1e-3f);
        EXPECT_NEAR(g_mouse_pointer.anchor_y, 240.0f, 1e-3f);
        player.draw_height_offset = 1.0f;
        step(player, true, false);
        EXPECT_NEAR(g_mouse_pointer.anchor_y, 240.0f, 1e-3f) << "the bob's lift";
        player.draw_height_offset = 0.0f;

        anchors.emplace_back();
        g_paused = 1; // no physics to move the player onto its ground
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A player standing at the anchored height gives the expected point.
            player.world._41 = 2.0f;
            player.world._42 = c.anchored + k_foot_offset;
            player.ground_height = c.anchored;
            step(player, true, false);
            const D3DXVECTOR2 expected(g_mouse_pointer.anchor_x, g_mouse_pointer.anchor_y);
            EXPECT_GT(expected.x, 321.0f);
            player.world._42 = c.feet + k_foot_offset;
            player.ground_height = c.ground;
            step(player, true, false);
            EXPECT_NEAR(g_mouse_pointer.anchor_x, expected.x, 1e-3f);
            EXPECT_NEAR(g_mouse_pointer.anchor_y, expected.y, 1e-3f);
            anchors.back().push_back(expected);
        }
        g_paused = 0;

        // Another actor's draw leaves the anchor be.
        const float before = g_mouse_pointer.anchor_x;
        GoActor& other = actor_standing_at(D3DXVECTOR3(-3.0f, 0.0f, 0.0f));
        step(other, true, true);
        EXPECT_EQ(g_mouse_pointer.anchor_x, before);
        obj_destroy_all();
    }
    EXPECT_LT(anchors[0][0].y, anchors[0][1].y) << "the feet above the ground lie higher on the screen";
    for (std::size_t i = 0; i < anchors[0].size(); ++i) {
        EXPECT_NEAR(anchors[0][i].x, anchors[1][i].x, 1e-3f) << cases[i].name;
        EXPECT_NEAR(anchors[0][i].y, anchors[1][i].y, 1e-3f) << cases[i].name;
    }
}

// With the anchor in place the pointer turns toward the player: a pointer straight above the
// player's feet faces a quarter turn, on a back buffer twice the screen's size too.
TEST_F(ActorUpdateTest, ThePointerTurnsTowardTheAnchoredPlayer)
{
    start(1280, 960);
    look_at_origin();
    GoActor& player = actor_standing_at(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    g_player = &player;
    step(player, true, true);

    move_pointer(320, 140);
    EXPECT_NEAR(g_mouse_pointer.anchor_angle, k_pi / 2.0f, 1e-5f);
    move_pointer(420, 240);
    EXPECT_NEAR(g_mouse_pointer.anchor_angle, 0.0f, 1e-5f);

    // Drawn, the arrow's quad is turned by the angle less the eighth turn the image has.
    move_pointer(320, 140);
    rq_draw_row(13, false);
    ASSERT_FALSE(draws().empty());
    const std::vector<ScreenVertex> quad = drawn_screen_vertices(draws().back(), 4);
    const float c = std::cos(k_pi / 4.0f), s = std::sin(k_pi / 4.0f);
    const float corners[4][2] = {{-15.0f, -15.0f}, {8.0f, -15.0f}, {-15.0f, 8.0f}, {8.0f, 8.0f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const float dx = corners[i][0], dy = corners[i][1];
        EXPECT_NEAR(quad[static_cast<std::size_t>(i)].x, (319.5f + dx * c + dy * s) * 2.0f, 1e-3f);
        EXPECT_NEAR(quad[static_cast<std::size_t>(i)].y, (139.5f - dx * s + dy * c) * 2.0f, 1e-3f);
    }
}

// The regions follow the camera focus while the world runs: the camera on every step, exits and
// pits (and the fog) on whole ticks only. A paused world or another actor moves none of them.
TEST_F(ActorUpdateTest, TheCameraFocusDrivesTheRegions)
{
    const struct {
        const char* name;
        bool focus;
        bool paused;
        bool whole;
        bool camera;
        bool pit;
    } cases[] = {
        {"focus, whole tick", true, false, true, true, true},
        {"focus, part of a tick", true, false, false, true, false},
        {"focus, paused", true, true, true, false, false},
        {"another actor", false, false, true, false, false},
    };
    const D3DXVECTOR3 nowhere(-99.0f, -99.0f, -99.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        region_entries_reset_all();
        RegionEntry pit;
        region_entry_build(pit, {true, 0, "", "", {0.0f, 0.0f, 0.0f}, 0.0f, 0, 0});
        ASSERT_TRUE(region_entry_add(pit, {-1, -1, -1}, {1, 1, 1}, {20, 0, 0}, 0.0f));
        GoActor& fallen = actor_standing_at(D3DXVECTOR3(20.0f, -0.5f, 0.0f));
        GoActor& actor = actor_standing_at(D3DXVECTOR3(5.0f, 1.0f, 7.0f));
        actor.camera_height = 1.5f;
        g_camera_focus = c.focus ? &actor : nullptr;
        g_paused = c.paused;
        g_region_camera.focus_point = nowhere;

        step(actor, false, c.whole);

        D3DXVECTOR3 followed;
        actor_camera_target(actor, followed);
        EXPECT_EQ(g_region_camera.focus_point, c.camera ? followed : nowhere);
        EXPECT_EQ((fallen.flags & GO_FLAG_DEAD) != 0, c.pit);
        obj_destroy_all();
    }
}

// Every kind but the inert one advances its colour blends, drives the regions as the camera's
// focus and anchors the pointer as the player; the people's road, which the enemy kinds take until
// they think, and the hero's death also step a dying actor's script on whole ticks. The inert kind
// does nothing at all.
TEST_F(ActorUpdateTest, EachKindRunsItsOwnRoad)
{
    const struct {
        std::int32_t kind;
        bool runs;
        bool steps_dying_script;
    } cases[] = {
        {ACTOR_KIND_PLAYER, true, true},
        {ACTOR_KIND_DEFAULT, true, true},
        {ACTOR_KIND_INERT, false, false},
        {ACTOR_KIND_ENEMY_FIRST, true, true},
        {84, true, true},
        {ACTOR_KIND_COUNT, false, false}, // written past the table by hand: read as inert
    };
    start(640, 480);
    look_at_origin();
    g_frame_step = 1.0f;
    const D3DXVECTOR3 nowhere(-99.0f, -99.0f, -99.0f);
    constexpr std::int32_t k_wait = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        GoActor& actor = actor_standing_at(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
        actor.kind = c.kind;
        actor.status.hp = 0.0f;
        actor.script.wait = k_wait;
        actor_set_color_blend_a(actor, Vec3{1.0f, 1.0f, 1.0f}, Vec3{}, 0.25f, 1);
        g_player = g_camera_focus = &actor;
        g_mouse_pointer.anchor_x = -7.0f;
        g_region_camera.focus_point = nowhere;

        step(actor, true, true);

        EXPECT_EQ(actor.colour_blend_a.progress, c.runs ? 0.25f : 0.0f);
        EXPECT_EQ(g_mouse_pointer.anchor_x != -7.0f, c.runs);
        EXPECT_EQ(!(g_region_camera.focus_point == nowhere), c.runs);
        EXPECT_EQ(actor.script.wait, c.steps_dying_script ? k_wait - 1 : k_wait);
        EXPECT_EQ(matrix_position(actor.world), D3DXVECTOR3(1.0f, k_foot_offset, 0.0f));
        obj_destroy_all();
    }
}

// The table holds one entry per kind: the hero's, the people's, the inert kind's and the enemy
// kinds' one update.
TEST_F(ActorUpdateTest, TheKindTableHasOneEntryPerKind)
{
    ASSERT_EQ(g_actor_kind_update_table.size(), 85u);
    EXPECT_EQ(g_actor_kind_update_table[0], &player_update);
    EXPECT_EQ(g_actor_kind_update_table[1], &actor_kind01_update);
    EXPECT_EQ(g_actor_kind_update_table[2], &actor_kind02_update);
    for (std::size_t kind = 3; kind < g_actor_kind_update_table.size(); ++kind)
        EXPECT_EQ(g_actor_kind_update_table[kind], &enemy_update) << kind;
}

// Dropped 5 above the physics world's floor, every kind that runs falls through its own update and
// lands on the floor; the inert kind hangs where it was put and draws nothing, not even as the
// player.
TEST_F(ActorKindFallTest, EveryKindButTheInertOneFallsAndLands)
{
    const struct {
        std::int32_t kind;
        bool runs;
    } cases[] = {
        {ACTOR_KIND_PLAYER, true},
        {ACTOR_KIND_DEFAULT, true},
        {ACTOR_KIND_INERT, false},
        {ACTOR_KIND_ENEMY_FIRST, true},
        {84, true},
    };
    constexpr float k_drop = 5.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        GoActor& actor = physics_actor(k_person, {1.0f, 0.0f, -2.0f});
        actor.kind = c.kind;
        actor.world._42 += k_drop;
        actor.on_ground = 0;
        const D3DXVECTOR3 dropped = matrix_position(actor.world);
        g_player = &actor;
        g_mouse_pointer.anchor_x = -7.0f;
        g_whole_tick = g_draw_frame = 1;
        g_frame_step = 1.0f;

        // The hero's update takes its own landing bit in the same step: it has landed once it stands.
        bool landed = false;
        for (int tick = 0; tick < 120; ++tick) {
            actor.Update();
            landed = landed || (actor.event_bits & ACTOR_EVENT_LANDED) != 0 ||
                     (c.kind == ACTOR_KIND_PLAYER && actor.on_ground != 0);
        }

        EXPECT_EQ(landed, c.runs);
        EXPECT_EQ(actor.on_ground != 0, c.runs);
        EXPECT_EQ(g_mouse_pointer.anchor_x != -7.0f, c.runs);
        if (c.runs)
            EXPECT_NEAR(actor.world._42 - actor.foot_offset, 0.0f, 1e-3f);
        else
            EXPECT_EQ(matrix_position(actor.world), dropped);
        obj_destroy_all();
    }
    hud_pointer_init();
}
