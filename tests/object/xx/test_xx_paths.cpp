// The event scripts' invisible helpers: paths the hero rides, wakes along a line and a shore, and
// the weapon trail that stays with its actor.
#include "core/maths.h"
#include "doubles/world_fixture.h"
#include "game/g_rules.h"
#include "gfx/g_ripple.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/go_script.h"
#include "object/obj_manager.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::uint32_t k_walks = 0x40000;
constexpr int k_jump_switch = 1;
constexpr float k_foot = 0.6f;
constexpr float k_heading_step = 2.0f * k_pi / 256.0f; // the wakes' direction table

// The demo's ladder: from the floor in front of the ledge up its north face.
const D3DXVECTOR3 k_entry(10.0f, 0.0f, -3.5f);
const D3DXVECTOR3 k_start(10.0f, 0.0f, -3.6f);
const D3DXVECTOR3 k_end(10.0f, 2.0f, -4.4f);
constexpr float k_compass = 180.0f;

class XxPathTest : public ScriptWorldTest {
protected:
    void TearDown() override
    {
        input_current_record() = {};
        g_camera_heading = 0.0f;
        std::fill(std::begin(g_event_lock_count), std::end(g_event_lock_count), 0);
        obj_destroy_all();
        ScriptWorldTest::TearDown();
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }

    static GoXx& make()
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        return *object;
    }

    static GoXx& ladder()
    {
        GoXx& object = make();
        goxx_init_mover(object, MoverParams{k_entry, k_start, k_end, k_compass, k_compass});
        return object;
    }

    // The hero standing on the ground at the feet.
    static GoActor& hero_at(const D3DXVECTOR3& feet)
    {
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        EXPECT_NE(actor, nullptr);
        actor->foot_offset = k_foot;
        actor->ground_height = feet.y;
        actor->on_ground = 1;
        actor->script.switches[k_jump_switch] = 1;
        matrix_set_position(actor->world, feet + D3DXVECTOR3(0.0f, k_foot, 0.0f));
        g_player = actor;
        return *actor;
    }

    // The stick held toward the world heading, seen from the camera's heading; `off` turns it.
    static void push(float off = 0.0f)
    {
        InputRecord& input = input_current_record();
        input.direction = INPUT_DIR_UP;
        input.magnitude = 1.0f;
        input.angle = scene_angle_from_compass(static_cast<std::int32_t>(k_compass)) + off + g_camera_heading;
    }
    static void release() { input_current_record() = {}; }

    static void tick(GoXx& object, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            g_whole_tick = 1;
            object.flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);
            object.Update();
        }
    }

    static float progress(GoXx& object) { return object.area<Mover>().progress; }
    static D3DXVECTOR3 at(const GoActor& actor) { return matrix_position(actor.world); }
};

D3DXVECTOR3 lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t)
{
    return a + (b - a) * t;
}

void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

std::vector<Ripple> wakes()
{
    std::vector<Ripple> found;
    for (std::int32_t i = 0; i < g_pool_ripple.count; ++i) {
        const auto& ripple = *static_cast<const Ripple*>(g_pool_ripple.active[i]);
        if (ripple.kind == RIPPLE_WAKE) found.push_back(ripple);
    }
    return found;
}

// The heading a wake was given, back from its direction.
float wake_heading(const Ripple& wake)
{
    return math_atan2f(wake.direction_z, wake.direction_x) - k_pi / 2.0f;
}

} // namespace

// ---- Mover ------------------------------------------------------------------------------------------

// The hero mounts only at the entry, on its height, pushing within 45 degrees of the required way.
TEST_F(XxPathTest, TheHeroMountsOnlyAtTheEntryPushingItsWay)
{
    const struct {
        const char* name;
        D3DXVECTOR3 offset; // of the feet from the entry
        bool pushed;
        float off; // radians
        bool mounts;
    } cases[] = {
        {"on the entry, pushing toward", {0.0f, 0.0f, 0.0f}, true, 0.0f, true},
        {"0.2 off, pushing toward", {0.2f, 0.0f, 0.0f}, true, 0.0f, true},
        {"0.3 off, pushing toward", {0.3f, 0.0f, 0.0f}, true, 0.0f, false},
        {"on the entry, 40 degrees off", {0.0f, 0.0f, 0.0f}, true, 40.0f * k_pi / 180.0f, true},
        {"on the entry, 50 degrees off", {0.0f, 0.0f, 0.0f}, true, 50.0f * k_pi / 180.0f, false},
        {"on the entry, 50 degrees off the other way",
         {0.0f, 0.0f, 0.0f},
         true,
         -50.0f * k_pi / 180.0f,
         false},
        {"on the entry, not pushing", {0.0f, 0.0f, 0.0f}, false, 0.0f, false},
        {"0.15 above the entry", {0.0f, 0.15f, 0.0f}, true, 0.0f, true},
        {"0.25 above the entry", {0.0f, 0.25f, 0.0f}, true, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoXx& mover = ladder();
        GoActor& hero = hero_at(k_entry + c.offset);
        if (c.pushed)
            push(c.off);
        else
            release();
        tick(mover);
        EXPECT_EQ(progress(mover), c.mounts ? 0.01f : 0.0f);
        EXPECT_EQ((hero.cast_flags & k_walks) != 0, c.mounts);
        EXPECT_EQ(hero.script.switches[k_jump_switch], c.mounts ? 0 : 1);
        obj_destroy_all();
    }
}

// The stick is read in the world: the same world direction mounts whatever way the camera looks,
// and the stick's own angle alone does not.
TEST_F(XxPathTest, TheStickIsTurnedByTheCamerasHeading)
{
    for (const float camera : {0.0f, 1.2f}) {
        SCOPED_TRACE(camera);
        g_camera_heading = camera;
        GoXx& mover = ladder();
        hero_at(k_entry);
        push();
        tick(mover);
        EXPECT_EQ(progress(mover), 0.01f);
        obj_destroy_all();
    }
    g_camera_heading = 1.2f;
    GoXx& mover = ladder();
    hero_at(k_entry);
    push(-1.2f); // the stick at the world direction's screen angle for a camera heading of 0
    tick(mover);
    EXPECT_EQ(progress(mover), 0.0f);
}

// Pushed all the way, the ride reaches the end and holds the hero there, standing, facing the
// mover's way, without collision or speed; pushed on from there, the hero steps off where it stands.
TEST_F(XxPathTest, ARideReachesTheEndHoldsThereAndStepsOffPushedOn)
{
    GoXx& mover = ladder();
    GoActor& hero = hero_at(k_entry);
    hero.move_speed_x = hero.vertical_speed = hero.move_speed_z = 0.3f;
    push();
    for (int ticks = 0; ticks < 200 && progress(mover) < 1.0f; ++ticks)
        tick(mover);
    EXPECT_EQ(progress(mover), 1.0f);
    expect_near(at(hero), k_end + D3DXVECTOR3(0.0f, k_foot, 0.0f));
    EXPECT_FLOAT_EQ(hero.ground_height, k_end.y);
    EXPECT_TRUE(hero.cast_flags & ACTOR_CAST_NO_COLLISION);
    EXPECT_TRUE(hero.cast_flags & k_walks);
    EXPECT_EQ(hero.on_ground, 1);
    const float facing = scene_angle_from_compass(static_cast<std::int32_t>(k_compass));
    EXPECT_EQ(hero.facing, facing);
    EXPECT_EQ(hero.attack_facing, facing);
    EXPECT_EQ(hero.move_speed_x, 0.0f);
    EXPECT_EQ(hero.vertical_speed, 0.0f);
    EXPECT_EQ(hero.move_speed_z, 0.0f);

    release();
    tick(mover, 10);
    EXPECT_EQ(progress(mover), 1.0f) << "let go of, the stick leaves the hero at the end";
    push();
    const D3DXVECTOR3 walked = at(hero) + D3DXVECTOR3(0.0f, 0.0f, -0.2f);
    matrix_set_position(hero.world, walked);
    tick(mover);
    EXPECT_EQ(progress(mover), 0.0f);
    expect_near(at(hero), walked);
    EXPECT_FALSE(hero.cast_flags & (k_walks | ACTOR_CAST_NO_COLLISION));
    tick(mover, 10);
    EXPECT_EQ(progress(mover), 0.0f) << "off the end, far from the entry, the hero walks free";
}

// Half a ridden frame moves half as far: the step follows the frame's length.
TEST_F(XxPathTest, TheRideAdvancesByTheFramesStep)
{
    GoXx& mover = ladder();
    hero_at(k_entry);
    push();
    tick(mover);
    const D3DXVECTOR3 path = k_end - k_start;
    const float step = 0.05f / D3DXVec3Length(&path);
    g_frame_step = 0.5f;
    tick(mover);
    EXPECT_NEAR(progress(mover), 0.01f + 0.5f * step, 1e-6f);
    g_frame_step = 1.0f;
}

// The hero is placed along the path: past 0.1 from the path's start, below it from a start drawn
// toward where the hero stood.
TEST_F(XxPathTest, ThePlacementBlendsFromWhereTheHeroStood)
{
    GoXx& mover = ladder();
    const D3DXVECTOR3 feet = k_entry + D3DXVECTOR3(0.1f, 0.0f, 0.1f);
    GoActor& hero = hero_at(feet);
    push();
    tick(mover);
    tick(mover);
    const float p = progress(mover);
    ASSERT_LT(p, 0.1f);
    const D3DXVECTOR3 base = lerp(feet, k_start, p * 10.0f);
    const D3DXVECTOR3 on_path = lerp(base, k_end, p);
    expect_near(at(hero), on_path + D3DXVECTOR3(0.0f, k_foot, 0.0f));

    tick(mover, 10);
    const float later = progress(mover);
    ASSERT_GT(later, 0.1f);
    expect_near(at(hero), lerp(k_start, k_end, later) + D3DXVECTOR3(0.0f, k_foot, 0.0f));
}

// Pushed back, the ride runs back and lets the hero go where it stands once below 0.1; let go of,
// the stick leaves the hero hanging at its progress.
TEST_F(XxPathTest, PushingBackReleasesAndLettingGoHangs)
{
    GoXx& mover = ladder();
    GoActor& hero = hero_at(k_entry);
    push();
    tick(mover, 20);
    const float mid = progress(mover);
    ASSERT_GT(mid, 0.3f);

    release();
    const D3DXVECTOR3 hanging = at(hero);
    tick(mover, 30);
    EXPECT_EQ(progress(mover), mid);
    expect_near(at(hero), hanging);
    EXPECT_TRUE(hero.cast_flags & ACTOR_CAST_NO_COLLISION);

    push(k_pi);
    int ticks = 0;
    D3DXVECTOR3 last = at(hero);
    while (progress(mover) != 0.0f && ticks < 100) {
        last = at(hero);
        tick(mover);
        ++ticks;
    }
    ASSERT_EQ(progress(mover), 0.0f);
    expect_near(at(hero), last);
    EXPECT_FALSE(hero.cast_flags & (k_walks | ACTOR_CAST_NO_COLLISION));
}

// An event ends the ride at once and gives the hero its jump back; without a player, or paused,
// nothing happens.
TEST_F(XxPathTest, AnEventEndsTheRideAndNothingMovesWithoutAPlayerOrPaused)
{
    GoXx& mover = ladder();
    GoActor& hero = hero_at(k_entry);
    push();
    tick(mover, 5);
    ASSERT_GT(progress(mover), 0.0f);
    g_event_lock_count[EVENT_LOCK_EVENT] = 1;
    tick(mover);
    EXPECT_EQ(progress(mover), 0.0f);
    EXPECT_FALSE(hero.cast_flags & k_walks);
    EXPECT_EQ(hero.script.switches[k_jump_switch], 1);
    tick(mover, 5);
    EXPECT_EQ(progress(mover), 0.0f) << "no mount during the event";
    g_event_lock_count[EVENT_LOCK_EVENT] = 0;

    g_paused = 1;
    tick(mover);
    EXPECT_EQ(progress(mover), 0.0f);
    g_paused = 0;
    g_player = nullptr;
    tick(mover);
    EXPECT_EQ(progress(mover), 0.0f);
}

// ---- Ripple line --------------------------------------------------------------------------------------

// Each slot's first wake comes on the first tick at its point, sized between the ends' sizes and
// turned along the line; then it waits between the minimum and the minimum plus the range.
TEST_F(XxPathTest, ARippleLineWakesAtItsSlotsAndWaitsItsDelay)
{
    const struct {
        std::uint32_t min_delay, range;
    } cases[] = {{5, 3}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        GoXx& line = make();
        const RippleLineParams params{
            {0.0f, 0.5f, 0.0f, 1.0f}, {4.0f, 0.5f, 4.0f, 2.0f}, 3, c.min_delay, c.range};
        goxx_init_ripple_line(line, params);
        tick(line);
        const std::vector<Ripple> made = wakes();
        ASSERT_EQ(made.size(), 3u);
        const float heading = math_atan2f(4.0f, 4.0f) + k_pi;
        for (std::uint32_t i = 0; i < 3; ++i) {
            const float t = static_cast<float>(i + 1) / 4.0f;
            const Ripple& wake = made[i];
            expect_near(wake.position, {4.0f * t, 0.5f, 4.0f * t});
            EXPECT_NEAR(wake.half_size * 2.0f, 1.0f + t, 0.15f + 1e-5f);
            EXPECT_LE(std::fabs(math_angle_diff(wake_heading(wake), heading)), 0.2f + k_heading_step);
            EXPECT_EQ(wake.alpha_scale, 128);
            const std::uint32_t wait = line.area<RippleLine>().countdowns[i];
            EXPECT_GE(wait, c.min_delay);
            EXPECT_LE(wait, c.min_delay + std::max(c.range, 1u) - 1);
        }
        // The next wakes come when the waits run out, not before.
        const std::uint32_t first_wait = line.area<RippleLine>().countdowns[0];
        const std::size_t before = wakes().size();
        tick(line, static_cast<int>(first_wait) - 1);
        EXPECT_EQ(line.area<RippleLine>().countdowns[0], 1u);
        tick(line);
        EXPECT_GT(wakes().size(), before);
        obj_destroy_all();
    }
}

// A line of no slots, paused, or between whole ticks makes nothing.
TEST_F(XxPathTest, ARippleLineRestsPausedAndBetweenTicks)
{
    GoXx& line = make();
    goxx_init_ripple_line(line, RippleLineParams{{0, 0, 0, 1}, {1, 0, 0, 1}, 2, 1, 1});
    g_paused = 1;
    tick(line);
    g_paused = 0;
    g_whole_tick = 0;
    line.Update();
    EXPECT_TRUE(wakes().empty());
    GoXx& empty = make();
    goxx_init_ripple_line(empty, RippleLineParams{{0, 0, 0, 1}, {1, 0, 0, 1}, 0, 1, 1});
    tick(empty);
    EXPECT_TRUE(wakes().empty());
}

// ---- Ripple field ---------------------------------------------------------------------------------------

namespace {

// The map's first mesh with a wave model of its own making, whose two wave nodes stand at the
// heights.
class ShoreTest : public XxPathTest {
protected:
    void TearDown() override
    {
        for (std::int32_t i = 0; i < g_pool_mesh.count; ++i)
            static_cast<GoMesh*>(g_pool_mesh.active[i])->model = nullptr;
        XxPathTest::TearDown();
    }

    void map_with_waves(std::size_t nodes, float height_22, float height_23)
    {
        m_model = std::make_unique<Model>();
        m_model->nodes.resize(nodes);
        if (nodes > 23) {
            m_model->nodes[22].pose.world._42 = height_22;
            m_model->nodes[23].pose.world._42 = height_23;
        }
        GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
        ASSERT_NE(mesh, nullptr);
        mesh->model = m_model.get();
    }

    std::unique_ptr<Model> m_model;
};

constexpr float k_first_x = -42.0f, k_first_z = -0.2f, k_second_z = 0.1f;
constexpr float k_last_x = 29.0f, k_last_z = -13.3f;

// The wakes lying on the shore's first segment, and those at its last point.
std::size_t wakes_on_first_segment()
{
    return static_cast<std::size_t>(std::ranges::count_if(wakes(), [](const Ripple& w) {
        return w.position.x >= k_first_x && w.position.x < k_first_x + 0.25f &&
               std::fabs(w.position.z - (k_first_z + (w.position.x - k_first_x) * (k_second_z - k_first_z))) <
                   1e-4f;
    }));
}

std::size_t wakes_at_last_point()
{
    return static_cast<std::size_t>(std::ranges::count_if(
        wakes(), [](const Ripple& w) { return w.position.x == k_last_x && w.position.z == k_last_z; }));
}

} // namespace

// A wave node cresting over a shore point (its phase below 0.075) makes the point's wakes at the
// water's height in the field's tint, once until its countdown of 24 has run out; the last point
// makes one wake, at itself.
TEST_F(ShoreTest, TheWaveCrestGatesEachPointsWakes)
{
    const struct {
        const char* name;
        float height_22, height_23;
        std::size_t first_segment, last_point;
    } cases[] = {
        // First point: phase = h + 0.755 (mod 1); last point: h + 1.71.
        {"the crest over the first point", 0.25f, 0.75f, 1, 0},
        {"the crest over the last point", 0.35f, 0.85f, 0, 1},
        {"the second node at the crest over the first point", 0.75f, 0.25f, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map_with_waves(24, c.height_22, c.height_23);
        GoXx& field = make();
        goxx_init_ripple_field(field);
        tick(field);
        EXPECT_EQ(wakes_on_first_segment(), c.first_segment);
        EXPECT_EQ(wakes_at_last_point(), c.last_point);
        for (const Ripple& wake : wakes()) {
            EXPECT_EQ(wake.position.y, -1.25f);
            EXPECT_EQ(wake.alpha_scale, 160);
            EXPECT_TRUE(wake.half_size == 0.575f || wake.half_size == 0.425f) << wake.half_size;
        }
        const std::size_t made = wakes().size();
        EXPECT_GT(made, 0u);
        tick(field, 23);
        EXPECT_EQ(wakes().size(), made) << "every point that made its wakes waits 24 ticks";
        obj_destroy_all();
    }
}

// Without a map mesh, or with a model of fewer than 24 nodes, the shore is still.
TEST_F(ShoreTest, TheShoreNeedsTheWaveModel)
{
    GoXx& field = make();
    goxx_init_ripple_field(field);
    tick(field);
    EXPECT_TRUE(wakes().empty());
    map_with_waves(23, 0.0f, 0.0f);
    tick(field, 30);
    EXPECT_TRUE(wakes().empty());
    EXPECT_TRUE(
        std::ranges::all_of(field.area<RippleField>().countdowns, [](std::uint8_t c) { return c == 0; }));
}

// ---- Node trail -------------------------------------------------------------------------------------------

TEST_F(XxPathTest, ANodeTrailFollowsItsActorAndDiesWithIt)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "the actor deleted" : "the actor killed");
        GoActor& actor = hero_at({1.0f, 2.0f, 3.0f});
        GoXx& trail = make();
        goxx_set_subtype(trail, GOXX_NODE_TRAIL);
        trail.area<NodeTrail>().actor = ObjHandle<GoActor>(&actor);
        tick(trail);
        expect_near(matrix_position(trail.world), at(actor));
        matrix_set_position(actor.world, {4.0f, 5.0f, 6.0f});
        tick(trail);
        expect_near(matrix_position(trail.world), {4.0f, 5.0f, 6.0f});
        EXPECT_FALSE(trail.flags & GO_FLAG_DEAD);
        go_kill(actor);
        if (deleted) {
            g_player = nullptr;
            obj_sweep_dead();
        }
        tick(trail);
        EXPECT_TRUE(trail.flags & GO_FLAG_DEAD);
        obj_destroy_all();
    }
}
