/*
 * Tests the region system: boxes in the world that choose the camera, the fog and scene exits from
 * the position of the focus actor each tick. The RegionTest fixture clears the globals these
 * updates read, then allocates and resets the region tables as a scene change would, and frees
 * them after each test. Each test adds regions through the add functions, moves the focus actor
 * between lanes of boxes laid out along x, and runs an update function a counted number of ticks.
 * It then checks the state the updates leave in g_region_camera, g_region_fog, g_fade,
 * g_play_state and the renderer and listener globals. The first camera record added becomes region
 * 0, and the fog table starts with its default region 0 already claimed.
 */
#include "core/timer.h"
#include "game/g_fade.h"
#include "game/g_gameover.h"
#include "game/g_region.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_tick.h"
#include "lowlv/audio/audio_dsound.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/boss/go_boss5_local.h"
#include "object/object_fixture.h"
#include "scenegraph/renderer_camera.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Headings are in radians; the tests turn boxes and clamps a quarter turn with k_pi / 2.
constexpr float k_pi = std::numbers::pi_v<float>;
// The eye pitch the default camera is expected to report; the orbit test builds its expected eye
// position from it.
constexpr float k_default_pitch = 0.6457718f;

// A fresh scene: pools, region tables reset as a scene change leaves them, no player, no fade.
class RegionTest : public ObjectTest {
protected:
    // The tables are allocated before they are reset, and every global a region update reads is
    // cleared first, so no test sees state left by another.
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Value-initialised so no scene id, requested scene, shake or darkness carries over
        // between tests.
        g_play_state = {};
        g_fade = {};
        // A nonzero count in any of these locks can hold exits shut, so each one starts at zero.
        for (std::int32_t& count : g_event_lock_count)
            count = 0;
        g_player = g_camera_focus = nullptr;
        g_no_fall = 0;
        g_game_over = 0;
        // One frame per tick, which the tick counts in the blend tests are written against (50
        // ticks at rate 0.02 finish a blend).
        g_frame_step = 1.0f;
        // Not a drawn frame, so the camera update leaves the renderer and the listener alone
        // unless a test sets this.
        g_draw_frame = 0;
        g_play_effect = 0;
        // With the point-light shader off, a dark scene does not darken the fog colour.
        g_device_settings.settings.point_light_vs = 0;
        g_castinfo.clear();
        renderer_reset_transforms();
        regions_alloc();
        regions_reset_for_scene();
    }
    // g_player and g_camera_focus point into the actor pool, so they are cleared here rather than
    // left pointing at destroyed actors.
    void TearDown() override
    {
        ObjectTest::TearDown();
        regions_free();
        g_castinfo.clear();
        g_player = g_camera_focus = nullptr;
        g_no_fall = 0;
    }

    // An actor in play (no flag set) at the point; the camera follows its position.
    static GoActor& actor_at(float x, float y, float z)
    {
        // Flags are cleared because a freshly spawned object may carry GO_FLAG_NEW, which the pit
        // test shows keeps an actor out of a region's reach.
        GoActor& actor = *spawn(g_pool_actor);
        actor.flags = 0;
        move(actor, x, y, z);
        return actor;
    }
    // Writes the translation row of the world matrix, which is where the region lookups read the
    // position; camera_height is kept equal to y so the camera's height matches the placed point.
    static void move(GoActor& actor, float x, float y, float z)
    {
        actor.world._41 = x;
        actor.world._42 = y;
        actor.world._43 = z;
        actor.camera_height = y;
    }
    // The same actor becomes player and camera focus, so camera, fog and entry updates all look it
    // up.
    static GoActor& focus_at(float x, float y, float z)
    {
        GoActor& actor = actor_at(x, y, z);
        g_player = g_camera_focus = &actor;
        return actor;
    }
};

// Boxes 10 wide along x, centred on x = 10 k + 5; two units high, 20 deep.
Vec3 lane_centre(int k)
{
    // Lane k spans x from 10 k to 10 k + 10: an actor at x = 5 is in lane 0, at x = 15 in lane 1
    // and at x = 50 in lane 4.
    return {10.0f * static_cast<float>(k) + 5.0f, 0.0f, 0.0f};
}
// Half extents around a lane centre: 5 each way in x, 1 in y and 10 in z.
constexpr Vec3 k_lane_min{-5.0f, -1.0f, -10.0f};
constexpr Vec3 k_lane_max{5.0f, 1.0f, 10.0f};

void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

} // namespace

TEST(Regions, Smooth01ClampsTheEaseCurve)
{
    const struct {
        float x, want;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(math_smooth01(c.x), c.want, 1e-6f) << c.x;
}

TEST(Regions, RotatedBoxHoldsPointsTurnedIntoItsFrame)
{
    RegionFog region;
    // The corners are passed largest first; the check below shows the shape stores them ordered.
    // The box is 2 wide in x and 8 deep in z around x = 10.
    region_shape_setup(region, {10.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 4.0f}, {-1.0f, -1.0f, -4.0f}, 0.0f);
    EXPECT_EQ(region.shape.box.min.z, -4.0f); // the corners are ordered
    // At heading 0 the point is 0.5 from the centre in x and 3.5 in z, inside; the next is 3.5 out
    // in x, past the half width of 1.
    EXPECT_TRUE(region_shape_contains(region.shape, {10.5f, 0.0f, 3.5f}));
    EXPECT_FALSE(region_shape_contains(region.shape, {13.5f, 0.0f, 0.5f}));
    region.shape.heading = k_pi / 2.0f; // the long side now lies along x
    // A quarter turn swaps the axes, so the 3.5 offset now falls along the 4-unit side and the
    // other point falls outside.
    EXPECT_TRUE(region_shape_contains(region.shape, {13.5f, 0.0f, 0.5f}));
    EXPECT_FALSE(region_shape_contains(region.shape, {10.5f, 0.0f, 3.5f}));
}

// A reset scene has one unused camera record, one default fog region already in use with fog_far
// 150, no entries, no forced camera, and a pending snap for the first camera update.
TEST_F(RegionTest, SceneResetLeavesCameraRegionZeroForTheMapAndTheDefaultFogClaimed)
{
    EXPECT_EQ(g_region_cameras.count, 1);
    EXPECT_FALSE(g_region_cameras.at(0)->used);
    EXPECT_EQ(region_camera_alloc(), 0); // the first camera record becomes region 0
    EXPECT_EQ(g_region_fogs.count, 1);
    EXPECT_TRUE(g_region_fogs.at(0)->used);
    EXPECT_EQ(g_region_fogs.at(0)->fog.fog_far, 150.0f);
    EXPECT_EQ(g_region_entries.count, 0);
    EXPECT_EQ(g_region_camera.forced_index, CAMERA_FORCE_NONE);
    EXPECT_TRUE(g_region_camera.force_snap);

    // With the tables freed, allocation fails, every update returns without effect and containment
    // answers false.
    regions_free();
    EXPECT_EQ(g_region_cameras.at(0), nullptr);
    EXPECT_EQ(region_entry_alloc(), -1);
    focus_at(0.0f, 0.0f, 0.0f);
    region_camera_update(); // without tables the updates do nothing
    region_fog_update();
    region_entry_update();
    EXPECT_FALSE(region_entry_contains(0.0f, 0.0f, 0.0f));
    // Allocated again so TearDown frees the tables as it does after every other test.
    regions_alloc();
}

// ---- Camera ---------------------------------------------------------------------------------------
namespace {

// A region whose target and eye are fixed points, so the blend between two regions is plain.
CameraBlock fixed_block(const Vec3& target, const Vec3& eye, float rate)
{
    // Starting from a reset region keeps every field other than the two points, the rate and the
    // flags at its default.
    RegionCamera defaults;
    defaults.Reset();
    CameraBlock block = defaults.block;
    block.target.mode = CAMERA_POINT_FIXED;
    block.target.fixed_point = target;
    block.eye.mode = CAMERA_POINT_FIXED;
    block.eye.fixed_point = eye;
    block.blend_rate = rate;
    return block;
}

int add_camera(const CameraBlock& block, int lane)
{
    return region_camera_add(block, k_lane_min, k_lane_max, lane_centre(lane), 0.0f);
}

// The default camera as region 0 (its box is never tested).
void add_default_camera()
{
    RegionCamera defaults;
    defaults.Reset();
    ASSERT_EQ(add_camera(defaults.block, 9), 0);
}

// Region 1 on lane 0 looks at x = 0, region 2 on lane 1 at x = 100.
void add_two_fixed_cameras(float rate)
{
    add_default_camera();
    ASSERT_EQ(add_camera(fixed_block({0, 0, 0}, {0, 10, -10}, rate), 0), 1);
    ASSERT_EQ(add_camera(fixed_block({100, 0, 0}, {100, 10, -10}, rate), 1), 2);
}

void ticks(int n)
{
    for (int i = 0; i < n; ++i)
        region_camera_update();
}

} // namespace

// The target sits on the focus and the eye 34 units away at the default pitch, raised by 34·sin
// and pulled back in −z by 34·cos.
TEST_F(RegionTest, DefaultCameraOrbitsBehindAndAboveTheFocus)
{
    focus_at(5.0f, 2.0f, 7.0f);
    region_camera_update();
    const CameraValues& v = g_region_camera.values;
    expect_near(v.target, {5.0f, 2.0f, 7.0f});
    expect_near(v.eye,
                {5.0f, 2.0f + 34.0f * std::sin(k_default_pitch), 7.0f - 34.0f * std::cos(k_default_pitch)});
    EXPECT_EQ(v.view_angle, 0.31415927f);
    EXPECT_EQ(v.eye_pitch, k_default_pitch);
    // The first update consumes the snap the scene reset asked for.
    EXPECT_FALSE(g_region_camera.force_snap);
}

TEST_F(RegionTest, CameraBlendsEasedOverFiftyTicksAndResumesLinearly)
{
    add_two_fixed_cameras(0.02f);
    GoActor& actor = focus_at(15.0f, 0.0f, 0.0f);
    // force_snap is set after the reset, so entering region 2 jumps straight to its target without
    // a blend.
    region_camera_update(); // the scene's first step snaps
    EXPECT_EQ(g_region_camera.values.target.x, 100.0f);

    move(actor, 5.0f, 0.0f, 0.0f);
    ticks(10);
    // After 10 ticks at 0.02 the blend is at 0.2, eased to 0.104, so the target has moved from 100
    // to about 89.6.
    EXPECT_NEAR(g_region_camera.values.target.x, 100.0f * (1.0f - math_smooth01(0.2f)), 1e-3f);
    ticks(40);
    EXPECT_NEAR(g_region_camera.values.target.x, 0.0f, 1e-3f);
    // Fifty float additions of 0.02 stay just below 1, so the blend needs one more tick before
    // region 1 becomes previous.
    EXPECT_EQ(g_region_camera.previous, 2); // the fiftieth sum of 0.02 is just short of 1
    ticks(1);
    EXPECT_EQ(g_region_camera.values.target.x, 0.0f);
    EXPECT_EQ(g_region_camera.previous, 1);

    move(actor, 15.0f, 0.0f, 0.0f);
    // 25 ticks bring the blend to 0.5, where the ease is also 0.5: the target is half-way at 50.
    ticks(25);
    EXPECT_NEAR(g_region_camera.values.target.x, 50.0f, 1e-2f);
    // Turning back mid-blend starts from the current blended point and moves linearly: 10 ticks of
    // 0.02 take 50 down to 40.
    move(actor, 5.0f, 0.0f, 0.0f); // back half-way: on from the blended camera, not eased
    ticks(10);
    EXPECT_TRUE(g_region_camera.resume);
    EXPECT_NEAR(g_region_camera.values.target.x, 50.0f - 50.0f * 0.2f, 2e-2f);
}

// Camera and fog keep a sticky region after the focus actor has left it, until another is
// entered; a region that is not sticky gives way to region 0 at once.
TEST_F(RegionTest, StickyRegionsHoldAfterTheFocusLeaves)
{
    // The same walk runs against the camera and the fog; current is bound once to the matching
    // field so one set of checks serves both.
    for (bool fog : {false, true})
        for (bool sticky : {false, true}) {
            SCOPED_TRACE(std::string(fog ? "fog" : "camera") + (sticky ? ", sticky" : ""));
            // Each pass rebuilds the tables and destroys its actor at the end, so the passes do
            // not share regions or a focus.
            regions_reset_for_scene();
            CameraBlock block = fixed_block({0, 0, 0}, {0, 10, -10}, 1.0f);
            block.flags = sticky ? CAMERA_BLOCK_STICKY : 0;
            add_default_camera();
            ASSERT_EQ(add_camera(block, 0), 1);
            ASSERT_EQ(region_fog_add({1, 0, 0, 1, 20, 100, 1.0f}, k_lane_min, k_lane_max, lane_centre(0),
                                     0.0f, sticky),
                      1);
            // x = 50 and x = 15 both lie outside region 1, and no other region is there, so only
            // stickiness decides between region 1 and region 0.
            auto update = fog ? region_fog_update : region_camera_update;
            const std::int32_t& current = fog ? g_region_fog.current : g_region_camera.current;
            GoActor& actor = focus_at(5.0f, 0.0f, 0.0f);
            update();
            EXPECT_EQ(current, 1);
            move(actor, 50.0f, 0.0f, 0.0f);
            update();
            EXPECT_EQ(current, sticky ? 1 : 0);
            move(actor, 15.0f, 0.0f, 0.0f); // no region there either
            update();
            EXPECT_EQ(current, sticky ? 1 : 0);
            obj_destroy_all();
        }
}

// Region 3 spans x from −50 to 50 and covers both lanes; at x = 15 regions 2 and 3 both hold the
// focus and region 2 is chosen.
TEST_F(RegionTest, OverlappingCameraRegionsGiveTheLowerIndex)
{
    add_two_fixed_cameras(1.0f);
    ASSERT_EQ(region_camera_add(fixed_block({7, 7, 7}, {7, 9, 7}, 1.0f), {-50, -1, -1}, {50, 1, 1}, {0, 0, 0},
                                0.0f),
              3);
    focus_at(15.0f, 0.0f, 0.0f);
    ticks(1);
    EXPECT_EQ(g_region_camera.current, 2);
}

// With its target in keep mode, region 2 takes over at t = 1 in one tick: the target stays where
// region 1 put it while the eye goes straight to region 2's point.
TEST_F(RegionTest, KeepTargetTakesOverTheRunningTargetWithoutABlend)
{
    add_two_fixed_cameras(0.02f);
    CameraBlock& keep = g_region_cameras.at(2)->block;
    keep.target.mode = CAMERA_POINT_KEEP;
    GoActor& actor = focus_at(5.0f, 0.0f, 0.0f);
    ticks(1);
    move(actor, 15.0f, 0.0f, 0.0f);
    ticks(1);
    EXPECT_EQ(g_region_camera.t, 1.0f);
    EXPECT_EQ(g_region_camera.current, 2);
    expect_near(g_region_camera.values.target, {0.0f, 0.0f, 0.0f});
    expect_near(g_region_camera.values.eye, {100.0f, 10.0f, -10.0f});
}

// A zero blend rate is replaced by 0.015, so one tick into the switch t is 0.015.
TEST_F(RegionTest, ZeroBlendRateBecomesTheDefaultRate)
{
    add_two_fixed_cameras(0.0f);
    GoActor& actor = focus_at(5.0f, 0.0f, 0.0f);
    ticks(1);
    move(actor, 15.0f, 0.0f, 0.0f);
    ticks(1);
    EXPECT_EQ(g_region_camera.rate, 0.015f);
    EXPECT_NEAR(g_region_camera.t, 0.015f, 1e-7f);
}

TEST_F(RegionTest, ForcedCameraRegionWinsAndRateOnlyClearsItselfAfterTheBlend)
{
    add_two_fixed_cameras(0.02f);
    focus_at(5.0f, 0.0f, 0.0f);
    ticks(1);
    region_camera_force(2, 0.5f);
    ticks(1);
    EXPECT_EQ(g_region_camera.current, 2);
    EXPECT_EQ(g_region_camera.rate, 0.5f);
    ticks(1);
    EXPECT_EQ(g_region_camera.t, 1.0f);

    // The rate-only force picks the region from the focus again and blends at 0.25: four ticks
    // reach t = 1, and the force clears itself one tick after that.
    region_camera_force(CAMERA_FORCE_RATE_ONLY, 0.25f);
    ticks(1);
    EXPECT_EQ(g_region_camera.current, 1); // back to the focus actor's region at the forced rate
    EXPECT_EQ(g_region_camera.rate, 0.25f);
    EXPECT_EQ(g_region_camera.forced_index, CAMERA_FORCE_RATE_ONLY);
    ticks(3);
    EXPECT_EQ(g_region_camera.t, 1.0f);
    ticks(1);
    EXPECT_EQ(g_region_camera.forced_index, CAMERA_FORCE_NONE);
}

// Forcing index 3 is accepted even though no region 3 was added; each listed value leaves that
// force and its rate of 0.5 as they were.
TEST_F(RegionTest, ForcedIndexOutsideTheTableIsIgnored)
{
    region_camera_force(3, 0.5f);
    for (std::int32_t index : {64, -3, 1000, -100}) {
        region_camera_force(index, 0.1f);
        EXPECT_EQ(g_region_camera.forced_index, 3) << index;
        EXPECT_EQ(g_region_camera.forced_rate, 0.5f) << index;
    }
}

TEST_F(RegionTest, SnapAndRestartRunTheSwitchAgain)
{
    add_two_fixed_cameras(0.02f);
    GoActor& actor = focus_at(5.0f, 0.0f, 0.0f);
    ticks(1);
    move(actor, 15.0f, 0.0f, 0.0f);
    // The snap makes the next switch complete in one tick instead of blending at 0.02.
    region_camera_force_snap();
    ticks(1);
    EXPECT_EQ(g_region_camera.t, 1.0f);
    EXPECT_EQ(g_region_camera.values.target.x, 100.0f);

    // Restarting blends again into the region already current, so one tick gives t = 0.02 and the
    // restart flag is cleared.
    region_camera_restart();
    ticks(1);
    EXPECT_FALSE(g_region_camera.restart);
    EXPECT_NEAR(g_region_camera.t, 0.02f, 1e-7f); // a new blend into the same region
}

// While GF_BATTLE is set, region 0 is used whatever region holds the focus, and its block is
// filled from the boss camera on every tick, as the changed distance below shows.
TEST_F(RegionTest, BossBattleGivesRegionZeroTheBossCameraEveryTick)
{
    add_default_camera();
    ASSERT_EQ(add_camera(fixed_block({0, 0, 0}, {0, 10, -10}, 1.0f), 0), 1);
    GoBoss5& boss = *spawn(g_pool_boss5);
    boss.camera.target = {1.0f, 2.0f, 3.0f};
    boss.camera.distance = 20.0f;
    boss.camera.pitch = 0.5f;
    boss.camera.view_angle = 0.7f;
    play_flag(GF_BATTLE) = 1;
    focus_at(5.0f, 0.0f, 0.0f); // inside region 1, which the battle ignores
    ticks(1);
    EXPECT_EQ(g_region_camera.current, 0);
    const CameraBlock& block = g_region_cameras.at(0)->block;
    EXPECT_EQ(block.eye.orbit_distance, 20.0f);
    EXPECT_EQ(g_region_camera.values.eye_pitch, 0.5f);
    EXPECT_EQ(g_region_camera.values.view_angle, 0.7f);
    boss.camera.distance = 25.0f;
    ticks(1);
    EXPECT_EQ(block.eye.orbit_distance, 25.0f);

    // Clearing the flag returns the camera to the region that holds the focus.
    play_flag(GF_BATTLE) = 0;
    ticks(1);
    EXPECT_EQ(g_region_camera.current, 1);
}

// The clamp box is 2 by 2 by 8 around x = 10; at heading 0 a point 3 out in x comes back to 11,
// and a point 5 up comes back to y = 1.
TEST_F(RegionTest, ClampKeepsThePointInTheTurnedBox)
{
    CameraPoint desc{};
    desc.clamp = 1;
    desc.clamp_box = {{-1.0f, -1.0f, -4.0f}, {1.0f, 1.0f, 4.0f}};
    desc.clamp_centre = {10.0f, 0.0f, 0.0f};
    const struct {
        float heading;
        D3DXVECTOR3 point;
        D3DXVECTOR3 want;
    } cases[] = {
        {0.0f, {13.0f, 0.0f, 0.0f}, {11.0f, 0.0f, 0.0f}},
        {0.0f, {10.5f, 5.0f, 2.0f}, {10.5f, 1.0f, 2.0f}},
        {k_pi / 2.0f, {13.0f, 0.0f, 0.0f}, {13.0f, 0.0f, 0.0f}},
        {k_pi / 2.0f, {16.0f, 0.0f, 0.0f}, {14.0f, 0.0f, 0.0f}},
        {k_pi / 2.0f, {10.0f, 0.0f, 3.0f}, {10.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        desc.clamp_heading = c.heading;
        D3DXVECTOR3 out;
        region_camera_clamp(c.point, desc, out);
        expect_near(out, c.want, 0.15f);
    }
    // A point computed from the description is clamped the same way, so the fixed point at 13
    // comes out at 11.
    desc.mode = CAMERA_POINT_FIXED; // a computed point goes through the clamp too
    desc.fixed_point = {13.0f, 0.0f, 0.0f};
    desc.clamp_heading = 0.0f;
    D3DXVECTOR3 point;
    region_camera_point(desc, point, {});
    expect_near(point, {11.0f, 0.0f, 0.0f});
}

// With the focus at z = 10, the reference at the origin and an orbit distance of 10, the flags
// choose the side: behind the reference in −z, past the focus at z = 20, or back from the focus to
// z = 0.
TEST_F(RegionTest, OrbitRelativeToTheReferenceLine)
{
    CameraPoint desc{};
    desc.mode = CAMERA_POINT_ORBIT;
    desc.orbit_distance = 10.0f;
    g_region_camera.focus_point = {0.0f, 0.0f, 10.0f};
    const struct {
        std::int32_t flags;
        D3DXVECTOR3 want;
    } cases[] = {
        {0, {0.0f, 0.0f, -10.0f}},                     // behind the reference in -z
        {CAMERA_ORBIT_KEEP_LINE, {0.0f, 0.0f, 20.0f}}, // past the focus, on the line from the reference
        {2, {0.0f, 0.0f, 0.0f}},                       // the line reversed: back toward the reference
    };
    for (const auto& c : cases) {
        desc.orbit_flags = c.flags;
        D3DXVECTOR3 point;
        region_camera_point(desc, point, {0.0f, 0.0f, 0.0f});
        expect_near(point, c.want, 1e-3f);
    }
}

// The offset is applied along the camera's right, up and forward axes: forward 3 along −x takes
// the eye from 10 to 7, up 2 adds y, right 1 adds z, and the target moves the same way.
TEST_F(RegionTest, ApplyTurnsTheOffsetAndTheShakeIntoWorldSpace)
{
    const D3DXVECTOR3 target(0.0f, 0.0f, 0.0f), eye(10.0f, 0.0f, 0.0f), offset(1.0f, 2.0f, 3.0f);
    region_camera_apply(target, eye, 0.6f, 0.5f, offset);
    // Looking down -x: camera right is +z, up is +y, forward is -x.
    expect_near(g_camera_state.eye, {7.0f, 2.0f, 1.0f});
    expect_near(g_camera_state.target, {-3.0f, 2.0f, 1.0f});
    EXPECT_EQ(g_camera_state.fov_y, 0.6f);
    EXPECT_NEAR(g_camera_state.second_angle, 0.6f * 0.7778175f, 1e-7f);
    EXPECT_NEAR(g_camera_state.zoom, std::sin(0.5f) * 0.4f, 1e-7f);

    // The shake offset is only applied while shake_ticks is nonzero; then its third value pushes
    // eye and target another 0.5 along forward.
    g_play_state.shake_offset[2] = 0.5f; // ignored while the shake is off
    region_camera_apply(target, eye, 0.6f, 0.5f, offset);
    expect_near(g_camera_state.eye, {7.0f, 2.0f, 1.0f});
    g_play_state.shake_ticks = 3;
    region_camera_apply(target, eye, 0.6f, 0.5f, offset);
    expect_near(g_camera_state.eye, {6.5f, 2.0f, 1.0f});
    expect_near(g_camera_state.target, {-3.5f, 2.0f, 1.0f});
}

// The eye straight above or below the target, nearly above it, or on it, must still give finite
// positions, view matrix values and heading.
TEST_F(RegionTest, StraightDownViewStaysFinite)
{
    for (const D3DXVECTOR3& eye : {D3DXVECTOR3(3.0f, 30.0f, 4.0f), D3DXVECTOR3(3.0f, -30.0f, 4.0f),
                                   D3DXVECTOR3(3.00005f, 30.0f, 4.0f), D3DXVECTOR3(3.0f, 0.0f, 4.0f)}) {
        region_camera_apply({3.0f, 0.0f, 4.0f}, eye, 0.6f, 0.5f, {1.0f, 1.0f, 1.0f});
        for (float v :
             {g_camera_state.eye.x, g_camera_state.eye.z, g_camera_state.target.x, g_camera_state.target.y,
              g_camera_state.view._11, g_camera_state.view._33, g_camera_state.view._43, g_camera_heading})
            EXPECT_TRUE(std::isfinite(v)) << eye.y;
    }
}

TEST_F(RegionTest, DrawnFramesSetTheRendererAndWithEffectsTheListener)
{
    focus_at(0.0f, 0.0f, 0.0f);
    g_ds_listener_params.vPosition = {-1.0f, -1.0f, -1.0f};
    // Without a drawn frame the renderer keeps the field of view it had; a drawn frame copies the
    // camera's view angle.
    ticks(1); // not a drawn frame
    EXPECT_EQ(g_camera_state.fov_y, 0.62831855f);

    g_draw_frame = 1;
    ticks(1);
    EXPECT_EQ(g_camera_state.fov_y, 0.31415927f);
    EXPECT_EQ(g_ds_listener_params.vPosition.x, -1.0f); // "PlayEffect" off

    // With the effect on, the listener sits 0.175 of the way from the target to the eye.
    g_play_effect = 1;
    ticks(1);
    const CameraValues& v = g_region_camera.values;
    const D3DXVECTOR3 want = v.target + (v.eye - v.target) * 0.175f;
    expect_near(g_ds_listener_params.vPosition, want);
    // Looking down +z the camera heading is 0: the listener faces pi/2, along +z.
    EXPECT_NEAR(g_ds_listener_params.vOrientFront.z, 1.0f, 1e-3f);
}

TEST_F(RegionTest, ScriptCameraMovesToAPointAndBackOntoTheActor)
{
    GoActor& actor = focus_at(0.0f, 0.0f, 0.0f);
    ticks(1);
    region_camera_move_to({40.0f, 0.0f, 0.0f}, 4, 0);
    ticks(1);
    EXPECT_NEAR(region_camera_focus_in_use().x, 40.0f * math_smooth01(0.25f), 1e-4f);
    ticks(3);
    EXPECT_EQ(region_camera_focus_in_use().x, 40.0f);
    EXPECT_NEAR(g_region_camera.values.target.x, 40.0f, 1e-4f); // the follow target went there
    ticks(5);
    EXPECT_EQ(region_camera_focus_in_use().x, 40.0f); // and stays while the actor stands

    // Two linear ticks back to an actor that moves: after one tick the focus is half-way from 40
    // to 10, at 25; the second lands on the actor's new x = 12 and clears the rate.
    region_camera_move_back(2, 1); // linear
    move(actor, 10.0f, 0.0f, 0.0f);
    ticks(1);
    EXPECT_NEAR(region_camera_focus_in_use().x, 25.0f, 1e-4f); // half-way toward the moved actor
    move(actor, 12.0f, 0.0f, 0.0f);
    ticks(1);
    EXPECT_EQ(region_camera_focus_in_use().x, 12.0f);
    EXPECT_EQ(g_region_camera.focus.rate, 0.0f);
}

// A tick count of 1 or less, zero and negatives included, gives a rate of 1 and so a jump;
// otherwise the rate is 1 / n.
TEST_F(RegionTest, ScriptCameraTicksOfNoneOrOneMoveAtOnce)
{
    for (std::int32_t n : {0, 1, -5}) {
        region_camera_move_to({8.0f, 0.0f, 0.0f}, n, 0);
        EXPECT_EQ(g_region_camera.focus.rate, 1.0f) << n;
    }
    region_camera_move_to({8.0f, 0.0f, 0.0f}, 3, 0);
    EXPECT_NEAR(g_region_camera.focus.rate, 1.0f / 3.0f, 1e-7f);
}

TEST_F(RegionTest, CameraCommandsForceRegionsAndMoveTheScriptCamera)
{
    GoScript& script = *spawn(g_pool_script);
    // Finds the command row with the given id in the camera command table and runs it with the
    // given words; each row is expected to move the script on.
    auto run = [&script](std::int32_t id, std::vector<ScriptWord> words) {
        for (const ScriptCommandRow& row : region_camera_script_commands())
            if (row.id == id) {
                ScriptCall call{script, words};
                EXPECT_EQ(row.command(call), SCRIPT_NEXT);
                return;
            }
        ADD_FAILURE() << "no row " << id;
    };
    // Command 138 forces region 5 over 4 ticks, a rate of 0.25; command 139 with 0 ticks is a
    // rate-only force at rate 1.
    run(138, {5, 4});
    EXPECT_EQ(g_region_camera.forced_index, 5);
    EXPECT_EQ(g_region_camera.forced_rate, 0.25f);
    run(139, {0});
    EXPECT_EQ(g_region_camera.forced_index, CAMERA_FORCE_RATE_ONLY);
    EXPECT_EQ(g_region_camera.forced_rate, 1.0f);
    // The point travels as float bits in the words; 2 ticks give a rate of 0.5 and the last word
    // chooses the linear move.
    run(68, {std::bit_cast<ScriptWord>(3.0f), std::bit_cast<ScriptWord>(4.0f),
             std::bit_cast<ScriptWord>(5.0f), 2, 1});
    EXPECT_EQ(g_region_camera.focus.a, D3DXVECTOR3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(g_region_camera.focus.rate, 0.5f);
    EXPECT_TRUE(g_region_camera.focus.linear);
    // Moving back over 10 ticks gives a rate of 0.1, with progress starting from 0 and the move
    // eased.
    run(69, {10, 0});
    EXPECT_EQ(g_region_camera.focus.target_progress, 0.0f);
    EXPECT_NEAR(g_region_camera.focus.rate, 0.1f, 1e-7f);
    EXPECT_FALSE(g_region_camera.focus.linear);
}

// ---- Entry regions ---------------------------------------------------------------------------------
namespace {

// The arrival data are a tag, a destination path, position (1, 2, 3), facing 0.5 and entry value
// 4, which the tests below read back.
RegionEntry built_exit(std::int32_t scene, bool pit, std::int32_t kind, const char* tag = "")
{
    RegionEntry region;
    region_entry_build(region, {pit, scene, tag, "s_10\\s_1010\\", {1.0f, 2.0f, 3.0f}, 0.5f, 4, kind});
    return region;
}

bool add_exit(std::int32_t scene, int lane, bool pit = false, std::int32_t kind = 0)
{
    return region_entry_add(built_exit(scene, pit, kind), k_lane_min, k_lane_max, lane_centre(lane), 0.0f);
}

} // namespace

// A 300-character tag is cut to 79 characters.
TEST_F(RegionTest, BuildCopiesTheTextsBoundedAndWhole)
{
    const std::string long_tag(300, 'a');
    RegionEntry region = built_exit(9, true, 1, long_tag.c_str());
    EXPECT_EQ(std::strlen(region.arrival.tag), 79u);
    EXPECT_STREQ(region.destination_path, "s_10\\s_1010\\");
    EXPECT_TRUE(region.pit);
    EXPECT_EQ(region.exit_kind, 1);
    EXPECT_EQ(region.arrival.entry_value, 4);
    EXPECT_EQ(region.arrival.facing, 0.5f);

    // Here a two-byte character would straddle the 79-character limit, so it is left out whole and
    // the tag stops at 78.
    const std::string split = std::string(78, 'b') + "\x82\xA0";
    region = built_exit(9, false, 0, split.c_str());
    EXPECT_EQ(std::strlen(region.arrival.tag), 78u); // the double-byte character is not cut
}

// Every slot of the entry table is filled once, each exit in its own lane; one more add fails and
// the count stays at the table size.
TEST_F(RegionTest, ThirtyThreeExitsDoNotFit)
{
    for (int i = 0; i < REGION_ENTRY_COUNT; ++i)
        ASSERT_TRUE(add_exit(i + 1, i));
    EXPECT_FALSE(add_exit(99, 0));
    EXPECT_EQ(g_region_entries.count, REGION_ENTRY_COUNT);
}

TEST_F(RegionTest, PlayerInOverlappingExitsTakesTheLowerIndex)
{
    // Index 0 spans x from −50 to 50 and covers lane 0, so the player at x = 5 stands in both
    // exits and scene 5 wins.
    ASSERT_TRUE(
        region_entry_add(built_exit(5, false, 0, "continue"), {-50, -1, -1}, {50, 1, 1}, {0, 0, 0}, 0.0f));
    ASSERT_TRUE(add_exit(6, 0));
    focus_at(5.0f, 0.0f, 0.0f);
    g_fade.value = 0.7f;
    region_entry_update();
    EXPECT_EQ(g_fade.pending_scene, 5);
    EXPECT_EQ(g_play_state.requested_scene_id, 5);
    // Starting the exit resets the fade to 0 and aims it at 1, with the scene and arrival data
    // copied into the fade.
    EXPECT_EQ(g_fade.value, 0.0f);
    EXPECT_EQ(g_fade.target, 1.0f);
    EXPECT_STREQ(g_fade.arrival.tag, "continue");
    EXPECT_EQ(g_fade.arrival.position[2], 3.0f);

    // While a fade is under way, a further update leaves it as it stands.
    g_fade.value = 0.4f; // the exit under way keeps every other exit shut
    region_entry_update();
    EXPECT_EQ(g_fade.value, 0.4f);
}

// Exits stay shut while GF_EXITS_OFF is set, after game over, or while lock 0 or lock 1 is held; a
// count in lock 2 does not hold them.
TEST_F(RegionTest, ExitsDoNothingWhileShutOrInAnEvent)
{
    const struct {
        const char* name;
        int exits_off, game_over, lock_mode;
        bool starts;
    } cases[] = {
        {"open", 0, 0, -1, true},         {"GameFlags[95]", 1, 0, -1, false},
        {"game over", 0, 1, -1, false},   {"event lock 0", 0, 0, 0, false},
        {"event lock 1", 0, 0, 1, false}, {"counted lock 2", 0, 0, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        regions_reset_for_scene();
        g_play_state.requested_scene_id = 0;
        g_fade = {};
        for (std::int32_t& count : g_event_lock_count)
            count = 0;
        play_flag(GF_EXITS_OFF) = c.exits_off;
        g_game_over = static_cast<std::uint8_t>(c.game_over);
        if (c.lock_mode >= 0) g_event_lock_count[c.lock_mode] = 1;
        ASSERT_TRUE(add_exit(8, 0));
        focus_at(5.0f, 0.0f, 0.0f);
        region_entry_update();
        EXPECT_EQ(g_fade.pending_scene, c.starts ? 8 : 0);
        obj_destroy_all();
    }
}

// In easy mode with g_no_fall at 1, a pit sends the player back into the current scene at the home
// point instead of the exit's scene 12.
TEST_F(RegionTest, EasyNoFallPitRescuesToTheHomePointUnderALock)
{
    g_no_fall = 1;
    play_flag(GF_EASY) = 1;
    g_play_state.scene_id = 7;
    ASSERT_TRUE(add_exit(12, 0, true, 0));
    GoActor& player = focus_at(5.0f, 0.0f, 0.0f);
    player.home_point = {1.0f, 2.0f, 3.0f};
    region_entry_update();

    EXPECT_EQ(g_fade.pending_scene, 7);
    EXPECT_EQ(g_play_state.requested_scene_id, 0);
    EXPECT_EQ(g_fade.arrival.tag[0], '\0');
    EXPECT_EQ(g_play_state.saved_position[0], 1.0f);
    EXPECT_EQ(g_play_state.saved_position[2], 3.0f);
    // The pit's exit kind becomes EXIT_KIND_LOCK and g_no_fall moves to 2.
    EXPECT_EQ(g_play_state.saved_facing, -1.5707964f);
    EXPECT_EQ(g_no_fall, 2);
    EXPECT_EQ(g_region_entries.at(0)->exit_kind, EXIT_KIND_LOCK);
    EXPECT_FALSE(player.flags & GO_FLAG_DEAD); // a pit never removes the player

    // The rescue spawns a script object that holds the event lock; it is marked dead but has a
    // reference count, so a sweep keeps it and only clearing the world releases the lock.
    ASSERT_EQ(g_pool_script.count, 1);
    auto& lock = *static_cast<GoScript*>(g_pool_script.active[0]);
    EXPECT_STREQ(lock.name, "dummy");
    EXPECT_EQ(lock.ref_count, 1u);
    EXPECT_TRUE(lock.flags & GO_FLAG_DEAD);
    EXPECT_EQ(lock.hit_shape.class_bits & HIT_ACTIVE, 0u);
    EXPECT_EQ(lock.event_lock, EVENT_LOCK_EVENT);
    EXPECT_EQ(g_event_lock_count[EVENT_LOCK_EVENT], 1);
    obj_sweep_dead();
    EXPECT_EQ(g_pool_script.count, 1); // kept until the world is cleared
    obj_destroy_all();
    EXPECT_EQ(g_event_lock_count[EVENT_LOCK_EVENT], 0);
}

// With the script pool exhausted, no lock object can be made; g_no_fall still moves to 2, and the
// next update leaves the running fade alone.
TEST_F(RegionTest, NoFallRescueWithoutALockObjectStartsTheFadeOnce)
{
    while (spawn(g_pool_script)) {
    }
    g_no_fall = 1;
    play_flag(GF_EASY) = 1;
    ASSERT_TRUE(add_exit(12, 0, true, 0));
    focus_at(5.0f, 0.0f, 0.0f);
    region_entry_update();
    EXPECT_EQ(g_no_fall, 2);
    g_fade.value = 0.3f;
    region_entry_update();
    EXPECT_EQ(g_fade.value, 0.3f);
}

// Only the two settings together rescue; either alone makes the pit an ordinary exit to scene 12,
// with g_no_fall untouched.
TEST_F(RegionTest, PitsOutsideEasyNoFallAreOrdinaryExits)
{
    const struct {
        int no_fall, easy;
    } cases[] = {{1, 0}, {0, 1}};
    for (const auto& c : cases) {
        regions_reset_for_scene();
        g_play_state.requested_scene_id = 0;
        g_no_fall = static_cast<std::uint8_t>(c.no_fall);
        play_flag(GF_EASY) = c.easy;
        ASSERT_TRUE(add_exit(12, 0, true, 0));
        focus_at(5.0f, 0.0f, 0.0f);
        region_entry_update();
        EXPECT_EQ(g_fade.pending_scene, 12);
        EXPECT_EQ(g_play_state.requested_scene_id, 12);
        EXPECT_EQ(g_no_fall, c.no_fall);
        obj_destroy_all();
    }
}

// The exit sets a turn target 100 units ahead along the facing, taking the second coordinate from
// 2 to 102, and flips bit 0x20 of movement_bits so it ends set exactly when run_switch is set.
TEST_F(RegionTest, ExitWalksThePlayerOutAtItsOwnPace)
{
    for (std::uint8_t run : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(run));
        regions_reset_for_scene();
        g_play_state.requested_scene_id = 0;
        ASSERT_TRUE(add_exit(3, 0));
        GoActor& player = focus_at(5.0f, 0.0f, 2.0f);
        player.facing = k_pi / 2.0f;
        player.run_switch = run;
        player.movement_bits = run ? 0x1 : 0x21;
        region_entry_update();
        EXPECT_NEAR(player.turn_target_a_point[0], 5.0f, 1e-4f);
        EXPECT_NEAR(player.turn_target_a_point[1], 102.0f, 1e-4f);
        EXPECT_EQ(player.turn_target_a_radius_sq, 0.1225f);
        EXPECT_EQ(player.turn_target_speed_factor, 1.0f);
        EXPECT_EQ(player.movement_bits, run ? 0x21u : 0x1u);
        EXPECT_EQ(g_pool_script.count, 0);
        obj_destroy_all();
    }
}

TEST_F(RegionTest, PitRemovesOtherActorsAndItemDropsInside)
{
    g_castinfo.resize(3);
    g_castinfo[2].live_count = 2;
    play_flag(GF_LIVE_ENEMIES) = 2;
    // Clearing actors happens even with the exit shut, so no fade starts.
    play_flag(GF_EXITS_OFF) = 1; // the pit still clears with its exit shut
    ASSERT_TRUE(add_exit(12, 0, true, 0));
    GoActor& player = focus_at(5.0f, 0.0f, 0.0f);
    GoActor& enemy = actor_at(4.0f, 0.0f, 1.0f);
    enemy.cast = 2;
    enemy.hit_shape.class_bits = HIT_ENEMY | HIT_ACTIVE;
    GoActor& outside = actor_at(40.0f, 0.0f, 0.0f);
    // Inside the box but flagged GO_FLAG_NEW, this actor is left alone.
    GoActor& newborn = actor_at(4.0f, 0.0f, 0.0f);
    newborn.flags = GO_FLAG_NEW;
    GoXx& drop = *spawn(g_pool_xx);
    goxx_set_subtype(drop, GOXX_ITEM_DROP);
    drop.flags = 0;
    drop.hit_shape.class_bits = HIT_ACTIVE;
    drop.world._41 = 6.0f;
    GoXx& spark = *spawn(g_pool_xx);
    goxx_set_subtype(spark, GOXX_STREAK_SPARK);
    spark.flags = 0;
    spark.world._41 = 6.0f;

    // The enemy in the box dies with HIT_ACTIVE cleared and both live counts drop by one; the
    // player, the actor outside, the newborn and the spark are kept, while the item drop dies with
    // its class bits cleared.
    region_entry_update();
    EXPECT_EQ(player.flags, 0);
    EXPECT_EQ(enemy.flags, GO_FLAG_DEAD);
    EXPECT_EQ(enemy.hit_shape.class_bits, HIT_ENEMY);
    EXPECT_EQ(g_castinfo[2].live_count, 1);
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), 1);
    EXPECT_EQ(outside.flags, 0);
    EXPECT_EQ(newborn.flags, GO_FLAG_NEW);
    EXPECT_EQ(drop.flags, GO_FLAG_DEAD);
    EXPECT_EQ(drop.hit_shape.class_bits, 0u);
    EXPECT_EQ(spark.flags, 0);
    EXPECT_EQ(g_fade.pending_scene, 0);
}

// The effects that follow an actor the pit removes, or are drawn with its matrix, are asked to
// stop; the effects of the actors it leaves, the player among them, go on.
TEST_F(RegionTest, APitStopsTheEffectsOfTheActorsItRemoves)
{
    ASSERT_TRUE(add_exit(12, 0, true, 0));
    GoActor& player = focus_at(5.0f, 0.0f, 0.0f);
    GoActor& enemy = actor_at(4.0f, 0.0f, 1.0f);
    GoActor& outside = actor_at(40.0f, 0.0f, 0.0f);
    auto effect = [] {
        GoEffect& made = *spawn(g_pool_effect);
        made.flags = 0;
        return &made;
    };
    auto follower = [&](GoActor& actor) {
        GoEffect* made = effect();
        // This effect follows the enemy's world matrix; the trail below is only drawn with it. The
        // pit asks both to stop.
        eft_attach(nullptr, nullptr, *made, &actor.world, nullptr, EFFECT_FOLLOW_PARENT_POSITION);
        return made;
    };
    GoEffect* aura = follower(enemy);
    GoEffect* trail = effect();
    trail->draw_matrix = &enemy.world;
    GoEffect* kept_outside = follower(outside);
    GoEffect* kept_player = follower(player);

    region_entry_update();
    EXPECT_EQ(enemy.flags, GO_FLAG_DEAD);
    EXPECT_EQ(aura->stop_request, 1);
    EXPECT_EQ(trail->stop_request, 1);
    EXPECT_EQ(kept_outside->stop_request, 0);
    EXPECT_EQ(kept_player->stop_request, 0);
}

// Killing twice counts once: the cast count goes from 1 to 0 and GF_LIVE_ENEMIES stays at 0 rather
// than going below.
TEST_F(RegionTest, ActorKillCountsOnce)
{
    g_castinfo.resize(3);
    g_castinfo[1].live_count = 1;
    play_flag(GF_LIVE_ENEMIES) = 0;
    GoActor& enemy = actor_at(0.0f, 0.0f, 0.0f);
    enemy.cast = 1;
    enemy.hit_shape.class_bits = HIT_ENEMY | HIT_ACTIVE;
    actor_kill(enemy);
    actor_kill(enemy);
    EXPECT_EQ(g_castinfo[1].live_count, 0);
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), 0); // never below 0
    EXPECT_EQ(enemy.flags, GO_FLAG_DEAD);

    // A cast outside the table and a neutral class leave the enemy count at 3; HIT_ACTIVE is still
    // cleared.
    play_flag(GF_LIVE_ENEMIES) = 3;
    GoActor& person = actor_at(0.0f, 0.0f, 0.0f);
    person.cast = 500; // outside the cast table
    person.hit_shape.class_bits = HIT_NEUTRAL | HIT_ACTIVE;
    actor_kill(person);
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), 3);
    EXPECT_EQ(person.hit_shape.class_bits, HIT_NEUTRAL);
}

// Before any exit is added nothing is contained; the turned box then answers as in the rotated-box
// test above.
TEST_F(RegionTest, EntryContainsAnswersForUsedExitsOnly)
{
    EXPECT_FALSE(region_entry_contains(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(region_entry_add(built_exit(3, false, 0), {-1, -1, -4}, {1, 1, 4}, {10, 0, 0}, k_pi / 2.0f));
    EXPECT_TRUE(region_entry_contains(13.5f, 0.0f, 0.5f));
    EXPECT_FALSE(region_entry_contains(10.5f, 0.0f, 3.5f));
    EXPECT_FALSE(region_entry_contains(5.0f, 0.0f, 0.0f));
}

// ---- Fog ------------------------------------------------------------------------------------------
namespace {

FogValues fog_of(float r, float g, float b, float rate, float fog_near = 20.0f, float fog_far = 100.0f)
{
    // The fourth value is alpha, fixed at 1; rate is last.
    return {r, g, b, 1.0f, fog_near, fog_far, rate};
}

int add_fog(const FogValues& fog, int lane, std::uint8_t sticky = 0)
{
    return region_fog_add(fog, k_lane_min, k_lane_max, lane_centre(lane), 0.0f, sticky);
}

void fog_ticks(int n)
{
    for (int i = 0; i < n; ++i)
        region_fog_update();
}

} // namespace

// At x = 50 no fog region is entered, so the default applies: opaque black, near 10, far 150.
TEST_F(RegionTest, FogBlendsEasedFromTheDefaultOverFiftyTicks)
{
    ASSERT_EQ(add_fog(fog_of(1.0f, 0.0f, 0.0f, 0.02f), 1), 1);
    GoActor& actor = focus_at(50.0f, 0.0f, 0.0f);
    fog_ticks(1);
    EXPECT_EQ(g_fog_colors[FOG_COLOR_SCENE], 0xFF000000u);
    EXPECT_EQ(g_fog_near, 10.0f);
    EXPECT_EQ(g_fog_far, 150.0f);

    move(actor, 15.0f, 0.0f, 0.0f);
    fog_ticks(10);
    // After 25 ticks r is half-way at 0.5 and near half-way from 10 to 20; 0.5·255 is truncated to
    // 0x7F.
    EXPECT_NEAR(g_region_fog.values.r, math_smooth01(0.2f), 1e-4f);
    fog_ticks(15);
    EXPECT_NEAR(g_region_fog.values.r, 0.5f, 1e-4f);
    EXPECT_NEAR(g_fog_near, 15.0f, 1e-3f);
    EXPECT_EQ(g_fog_colors[FOG_COLOR_SCENE], 0xFF7F0000u);
    fog_ticks(26);
    EXPECT_EQ(g_region_fog.values.r, 1.0f);
    EXPECT_EQ(g_fog_colors[FOG_COLOR_SCENE], 0xFFFF0000u);
    // Once the blend ends, with near 20 and far 100 the constants are −1 / 80 and 100 / 80, that
    // is −1 / (far − near) and far / (far − near).
    EXPECT_NEAR(g_fog_vs_constants[0], -1.0f / 80.0f, 1e-7f);
    EXPECT_NEAR(g_fog_vs_constants[1], 100.0f / 80.0f, 1e-6f);
}

// The blend from red to green is half-way when the blue region is entered, so the new blend starts
// from that mixed colour.
TEST_F(RegionTest, FogEnteringAThirdRegionHalfWayStartsFromTheBlend)
{
    ASSERT_EQ(add_fog(fog_of(1.0f, 0.0f, 0.0f, 0.02f), 1), 1);
    ASSERT_EQ(add_fog(fog_of(0.0f, 1.0f, 0.0f, 0.02f), 2), 2);
    ASSERT_EQ(add_fog(fog_of(0.0f, 0.0f, 1.0f, 0.02f), 3), 3);
    GoActor& actor = focus_at(15.0f, 0.0f, 0.0f);
    fog_ticks(1);
    move(actor, 25.0f, 0.0f, 0.0f);
    fog_ticks(25);
    EXPECT_NEAR(g_region_fog.values.r, 0.5f, 1e-4f);
    EXPECT_NEAR(g_region_fog.values.g, 0.5f, 1e-4f);
    move(actor, 35.0f, 0.0f, 0.0f);
    fog_ticks(1);
    EXPECT_TRUE(g_region_fog.resume);
    // Each channel then moves 0.02 of the way toward blue: r goes from 0.5 to 0.49 and b rises
    // from 0.
    EXPECT_NEAR(g_region_fog.values.r, 0.49f, 1e-4f);
    EXPECT_NEAR(g_region_fog.values.g, 0.5f + (1.0f - math_smooth01(0.02f) - 0.5f) * 0.02f, 1e-4f);
    EXPECT_NEAR(g_region_fog.values.b, math_smooth01(0.02f) * 0.02f, 1e-4f);
}

// Rates of 1 and 0.02 give a step of (1 + 0.02) / 2 = 0.51, and one tick reaches t = 0.51.
TEST_F(RegionTest, FogBlendStepIsTheMeanOfTheTwoRates)
{
    ASSERT_EQ(add_fog(fog_of(1.0f, 0.0f, 0.0f, 1.0f), 1), 1);
    ASSERT_EQ(add_fog(fog_of(0.0f, 1.0f, 0.0f, 0.02f), 2), 2);
    GoActor& actor = focus_at(15.0f, 0.0f, 0.0f);
    fog_ticks(1);
    move(actor, 25.0f, 0.0f, 0.0f);
    fog_ticks(1);
    EXPECT_NEAR(g_region_fog.step, 0.51f, 1e-6f);
    EXPECT_NEAR(g_region_fog.t, 0.51f, 1e-6f);
}

// At rate 1 the switch ends in one tick; region 1 beats the wider region 2, and r = 0.2 gives the
// byte 51, 0x33.
TEST_F(RegionTest, FogRateOneSwitchesAtOnceAndTheLowerIndexWins)
{
    ASSERT_EQ(add_fog(fog_of(0.2f, 0.0f, 0.0f, 1.0f), 1), 1);
    ASSERT_EQ(region_fog_add(fog_of(0.0f, 0.2f, 0.0f, 1.0f), {-50, -1, -1}, {50, 1, 1}, {0, 0, 0}, 0.0f, 0),
              2);
    GoActor& actor = focus_at(80.0f, 0.0f, 0.0f);
    fog_ticks(1);
    move(actor, 15.0f, 0.0f, 0.0f);
    fog_ticks(1);
    EXPECT_EQ(g_region_fog.current, 1);
    EXPECT_EQ(g_region_fog.values.r, 0.2f);
    EXPECT_EQ(g_fog_colors[FOG_COLOR_SCENE], 0xFF330000u);
}

// The colour is darkened only when both the dark scene and the point-light shader are on; the
// listed bytes are 0.65 times 255, 127.5 and 51, truncated.
TEST_F(RegionTest, DarkSceneDarkensTheFogColourWithThePointLightShader)
{
    ASSERT_EQ(add_fog(fog_of(1.0f, 0.5f, 0.2f, 1.0f), 1), 1);
    focus_at(15.0f, 0.0f, 0.0f);
    const struct {
        std::uint8_t dark, shader;
        std::uint32_t colour;
    } cases[] = {
        {0, 0, 0xFFFF7F33u},
        {1, 0, 0xFFFF7F33u},
        {0, 1, 0xFFFF7F33u},
        {1, 1, 0xFFA55221u}, // 165.75, 82.875, 33.15
    };
    for (const auto& c : cases) {
        g_play_state.dark_scene = c.dark;
        g_device_settings.settings.point_light_vs = c.shader;
        fog_ticks(1);
        EXPECT_EQ(g_fog_colors[FOG_COLOR_SCENE], c.colour) << int(c.dark) << int(c.shader);
    }
}

// With far equal to near the constants are 0 and 1, so fog never builds up and nothing is divided
// by zero.
TEST_F(RegionTest, FogWithFarEqualToNearIsNoFog)
{
    ASSERT_EQ(add_fog(fog_of(0.0f, 0.0f, 0.0f, 1.0f, 40.0f, 40.0f), 1), 1);
    focus_at(15.0f, 0.0f, 0.0f);
    fog_ticks(1);
    EXPECT_EQ(g_fog_vs_constants[0], 0.0f);
    EXPECT_EQ(g_fog_vs_constants[1], 1.0f);
    EXPECT_EQ(g_fog_near, 40.0f);
    EXPECT_EQ(g_fog_far, 40.0f);
}

// After a full reset the default region is free; the first add claims it as region 0 and places
// the new fog at index 1. Once the table is full the add returns −1.
TEST_F(RegionTest, FogAddClaimsTheDefaultRegionFirst)
{
    region_fogs_reset_all();
    EXPECT_EQ(add_fog(fog_of(0.1f, 0.0f, 0.0f, 1.0f), 1), 1);
    EXPECT_TRUE(g_region_fogs.at(0)->used);
    for (int i = 2; i < REGION_FOG_COUNT; ++i)
        EXPECT_EQ(add_fog(fog_of(0.1f, 0.0f, 0.0f, 1.0f), i), i);
    EXPECT_EQ(add_fog(fog_of(0.1f, 0.0f, 0.0f, 1.0f), 1), -1);
}

// Each channel times 255 is truncated: 0.999 gives 254, 0xFE, and 0.5 gives 127, 0x7F; alpha stays
// 0xFF.
TEST_F(RegionTest, FogColourWordTakesTruncatedBytes)
{
    region_fog_set_colour(1.0f, 0.999f, 0.5f);
    EXPECT_EQ(g_fog_colors[FOG_COLOR_SCENE], 0xFFFFFE7Fu);
    region_fog_set_colour(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(g_fog_colors[FOG_COLOR_SCENE], 0xFF000000u);
}
