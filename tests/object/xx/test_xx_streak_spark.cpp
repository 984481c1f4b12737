/*
 * Checks the streak spark effect on a world fixture, building sparks through
 * goxx_init_streak_spark or the two spawners and stepping each one by calling Update directly.
 * Results are read from each spark's StreakSpark area and from the velocity kept in its rotation
 * matrix. The step helper sets the three tick globals together: whether the Update is a whole
 * tick, the draw frame, and the frame length. SetUp and TearDown call math_rand_seed on both sides
 * of each case. TearDown also zeroes the live counts, so each case counts its sparks from zero.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_tick.h"
#include "game/test_hit_fixture.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

class StreakSparkTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Seeds the random source before any spark is made, so the spawners' random picks start
        // from the same seed in each case.
        math_rand_seed();
        // Cases begin on whole ticks of length 1 unless they call step again.
        step(true);
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        // Zeroed after the world's own teardown, so whatever that teardown leaves in the per-kind
        // counts, the next case starts at zero.
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
        g_paused = 0;
        // Leaves the globals at a non-whole step of length 1 with draw frame 0 once the case is
        // over.
        step(false);
        math_rand_seed();
    }

    // whole says whether the coming Update is a whole tick and length is the frame step it covers;
    // the draw frame goes back to 0 on every call.
    static void step(bool whole, float length = 1.0f)
    {
        g_whole_tick = whole;
        g_draw_frame = 0;
        g_frame_step = length;
    }

    // Makes one spark with fixed material, white colour, width 0.2 and lifetime 100, so the cases
    // vary only the place, the speed and the start delay.
    static GoXx& make(const D3DXVECTOR3& at, const D3DXVECTOR3& velocity, std::uint32_t delay = 0)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_NE(object, nullptr);
        StreakParams params{};
        params.material = STREAK_MATERIAL;
        params.colour = 0xFFFFFFFF;
        params.start_delay = delay;
        params.position = at;
        // Only the address of the caller's vector is stored, so that vector must outlive the init
        // call.
        params.velocity = &velocity;
        params.width = 0.2f;
        params.lifetime = 100.0f;
        goxx_init_streak_spark(params, *object);
        return *object;
    }

    // The spark keeps its velocity in the translation row (_41, _42, _43) of its rotation matrix;
    // this reads that row back as a vector.
    static D3DXVECTOR3 velocity(const GoXx& object)
    {
        return {object.rotation._41, object.rotation._42, object.rotation._43};
    }
};

} // namespace

// Heading 0 puts the whole horizontal speed on x: horizontal 0.3 and vertical 0.1 give a velocity
// of (0.3, 0.1, 0). The half width is half the given width, so 0.5 gives 0.25, and every history
// point starts at the spawn position.
TEST_F(StreakSparkTest, InitFromHeadingAndSpeeds)
{
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    ASSERT_NE(object, nullptr);
    StreakParams params{};
    params.heading = 0.0f;
    params.horizontal_speed = 0.3f;
    params.vertical_speed = 0.1f;
    params.position = {1.0f, 2.0f, 3.0f};
    params.width = 0.5f;
    goxx_init_streak_spark(params, *object);
    EXPECT_EQ(object->role, GOXX_STREAK_SPARK);
    EXPECT_EQ(g_goxx_live_count[GOXX_STREAK_SPARK], 1);
    // Also confirms that the heading and speed fields are used when no velocity pointer is given.
    EXPECT_EQ(velocity(*object), D3DXVECTOR3(0.3f, 0.1f, 0.0f));
    const StreakSpark& spark = object->area<StreakSpark>();
    EXPECT_FLOAT_EQ(spark.half_width, 0.25f);
    for (const D3DXVECTOR3& point : spark.history)
        EXPECT_EQ(point, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

// The two sparks of one cut fly on consecutive ticks.
TEST_F(StreakSparkTest, SparksAtFlyOnConsecutiveTicks)
{
    goxx_spawn_streak_sparks_at({0.0f, 1.0f, 0.0f}, 0.11f, {0.0f, 1.0f, 0.0f}, 0.26f, 0.04f, 0.155f);
    std::vector<GoXx*> sparks;
    // The pool holds nothing but these two sparks, in the pool's order, which is what lets the age
    // checks tell the first spark from the second.
    for (GoBase* object : pool_objects(g_pool_xx))
        sparks.push_back(static_cast<GoXx*>(object));
    ASSERT_EQ(sparks.size(), 2u);
    for (GoXx* spark : sparks)
        spark->Update();
    // After one round only the first spark has aged a full step of 1; the second holds at age 0
    // until the next round.
    EXPECT_EQ(sparks[0]->area<StreakSpark>().age, 1.0f);
    EXPECT_EQ(sparks[1]->area<StreakSpark>().age, 0.0f);
    for (GoXx* spark : sparks)
        spark->Update();
    EXPECT_EQ(sparks[1]->area<StreakSpark>().age, 1.0f);
}

// Filling the pool until one slot is free leaves room for only one of the pair; the spawner makes
// that one, so the live count is 1 and not 0.
TEST_F(StreakSparkTest, AFullPoolShortensTheRun)
{
    while (g_pool_xx.capacity - g_pool_xx.count > 1)
        ASSERT_NE(obj_create<GoXx>(g_pool_xx), nullptr);
    goxx_spawn_streak_sparks_at({0.0f, 1.0f, 0.0f}, 0.11f, {0.0f, 1.0f, 0.0f}, 0.26f, 0.04f, 0.155f);
    EXPECT_EQ(g_goxx_live_count[GOXX_STREAK_SPARK], 1);
}

// Falling from 0.5 at 0.3 a tick and gathering speed, the spark passes the floor between its third probe's
// ends: it is put back just above the floor, its fall mirrored and slowed by 0.55-0.75, its horizontal speed
// by 0.8 times that on a floor.
TEST_F(StreakSparkTest, BouncesOffAFloor)
{
    add_mesh(floor_at(0.0f), "A");
    GoXx& spark = make({0.0f, 0.5f, 0.0f}, {0.1f, -0.3f, 0.0f});
    spark.Update();
    spark.Update();
    EXPECT_LT(velocity(spark).y, 0.0f);
    spark.Update();
    const D3DXVECTOR3 v = velocity(spark);
    ASSERT_GT(v.y, 0.0f);
    // Inverts the bounce: the mirrored speed is 0.315 times the factor, less 0.0075. A factor of
    // 0.55 would leave v.y at 0.17325 - 0.0075 = 0.16575, and this line would give back 0.55.
    const float factor = (v.y + 0.0075f) / 0.315f; // the fall had reached 0.315
    EXPECT_GE(factor, 0.55f - 1e-4f);
    EXPECT_LT(factor, 0.75f + 1e-4f);
    // After the bounce the horizontal speed is 0.1 x 0.8 x factor, for example 0.044 for a factor
    // of 0.55.
    EXPECT_NEAR(v.x, 0.1f * 0.8f * factor, 1e-5f);
    const StreakSpark& record = spark.area<StreakSpark>();
    // previous.y is expected at 0.2 x 0.005 = 0.001, which puts the spark back just above the
    // floor at y 0.
    EXPECT_NEAR(record.previous.y, 0.2f * 0.005f, 1e-5f);
    // The drawn position also stays above the floor, not only the stored previous point.
    EXPECT_GT(matrix_position(spark.world).y, 0.0f);
}

// Many live sparks probe on every second (above 12) or third (above 20) whole tick only, so a
// spark crossing the floor on a tick without a probe falls through it.
TEST_F(StreakSparkTest, ProbesThinOutAmongManySparks)
{
    struct Case {
        int others;
        float height; // the floor is crossed on tick 2 from 0.25, on tick 3 from 0.5
        bool bounces;
    };
    // The rows pair a crossing tick with a probe rate. From 0.25 the floor is crossed on tick 2:
    // with no others it bounces, but with 12 others (13 live, above 12) the spark probes only
    // every second tick and misses it. From 0.5 the crossing on tick 3 is still caught at that
    // rate, but not with 20 others (21 live), when it probes only every third tick.
    const Case cases[] = {
        {0, 0.25f, true},
        {12, 0.25f, false},
        {12, 0.5f, true},
        {20, 0.5f, false},
    };
    for (const Case& c : cases) {
        add_mesh(floor_at(0.0f), "A");
        for (int i = 0; i < c.others; ++i)
            make({50.0f, 50.0f, 50.0f}, {0.0f, 0.0f, 0.0f}, 1000);
        GoXx& spark = make({0.0f, c.height, 0.0f}, {0.0f, -0.3f, 0.0f});
        for (int tick = 0; tick < 4; ++tick)
            spark.Update();
        EXPECT_EQ(velocity(spark).y > 0.0f, c.bounces) << c.others << " " << c.height;
        // Clears the pool between rows, so the next row's live count is its own.
        obj_destroy_all();
    }
}

// x moves from 0 to 0.5 on the non-whole half step, then to 1.0 and 1.5 on the two whole steps.
// The history ends as 1.0, 0.5, 0, newest first. So each whole Update records the position it
// started from, and the spawn fill stays behind those entries.
TEST_F(StreakSparkTest, HistoryTakesTheWholeTickPositions)
{
    GoXx& spark = make({0.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    step(false, 0.5f);
    // A non-whole Update moves the spark but does not touch its history.
    spark.Update();
    EXPECT_EQ(spark.area<StreakSpark>().history[0].x, 0.0f);
    step(true, 0.5f);
    spark.Update();
    spark.Update();
    const StreakSpark& record = spark.area<StreakSpark>();
    EXPECT_FLOAT_EQ(record.history[0].x, 1.0f);
    EXPECT_FLOAT_EQ(record.history[1].x, 0.5f);
    EXPECT_FLOAT_EQ(record.history[2].x, 0.0f);
}

// With its lifetime cut to 2, the first spark survives one Update and is flagged dead on the
// second. The second spark was made only to show the count. A spark flagged dead is still counted
// until it is destroyed, so the count stays 2 until obj_destroy_all brings it to 0.
TEST_F(StreakSparkTest, DiesAtItsLifetimeAndTheCountReturns)
{
    GoXx& spark = make({0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    spark.area<StreakSpark>().lifetime = 2.0f;
    make({0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    spark.Update();
    EXPECT_FALSE(spark.flags & GO_FLAG_DEAD);
    spark.Update();
    EXPECT_TRUE(spark.flags & GO_FLAG_DEAD);
    EXPECT_EQ(g_goxx_live_count[GOXX_STREAK_SPARK], 2);
    obj_destroy_all();
    EXPECT_EQ(g_goxx_live_count[GOXX_STREAK_SPARK], 0);
}

// Three sparks from one hit: the first flies on the first whole tick, the next on the second and
// the last on the third, each living 35-55 ticks with its heading and speeds within the ranges.
TEST_F(StreakSparkTest, ThreeSparksFromAHitFlyOnThreeConsecutiveTicks)
{
    const D3DXVECTOR3 point(0.0f, 3.0f, 0.0f);
    // The first argument becomes the width, and the checks below find half of it, 0.05, as the
    // half width. The pairs that follow are read as horizontal speed 0.02 to 0.06, vertical speed
    // 0.05 to 0.1 and heading 1 to 2 radians.
    goxx_spawn_streak_sparks(0.1f, point, {0.02f, 0.06f}, {0.05f, 0.1f}, {1.0f, 2.0f});
    std::vector<GoXx*> sparks;
    for (GoBase* object : pool_objects(g_pool_xx))
        sparks.push_back(static_cast<GoXx*>(object));
    ASSERT_EQ(sparks.size(), 3u);
    EXPECT_EQ(g_goxx_live_count[GOXX_STREAK_SPARK], 3);
    for (GoXx* spark : sparks) {
        const StreakSpark& state = spark->area<StreakSpark>();
        // Each lifetime is drawn within 35 to 55, whatever the arguments.
        EXPECT_TRUE(state.lifetime >= 35.0f && state.lifetime <= 55.0f) << state.lifetime;
        EXPECT_EQ(state.texture, g_texture_handles[STREAK_TEXTURE]);
        EXPECT_EQ(state.material, STREAK_MATERIAL);
        EXPECT_EQ(state.rgb, 0xFFFFFFu);
        EXPECT_FLOAT_EQ(state.half_width, 0.05f);
        const D3DXVECTOR3 v = velocity(*spark);
        const float horizontal = std::hypot(v.x, v.z);
        EXPECT_TRUE(horizontal >= 0.02f - 1e-6f && horizontal <= 0.06f + 1e-6f) << horizontal;
        EXPECT_TRUE(v.y >= 0.05f && v.y <= 0.1f) << v.y;
        // The heading is measured as atan2(z, x), matching InitFromHeadingAndSpeeds, where heading
        // 0 put the whole horizontal speed on x.
        const float heading = std::atan2(v.z, v.x);
        EXPECT_TRUE(heading >= 1.0f - 1e-5f && heading <= 2.0f + 1e-5f) << heading;
    }
    for (std::size_t tick = 0; tick < 3; ++tick) {
        for (GoXx* spark : sparks)
            spark->Update();
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // From tick i on, spark i has aged and left the hit point; the later sparks still sit
            // at the point with age 0.
            const bool flying = i <= tick;
            EXPECT_EQ(sparks[i]->area<StreakSpark>().age > 0.0f, flying);
            EXPECT_EQ(matrix_position(sparks[i]->world) != point, flying);
        }
    }
}

TEST_F(StreakSparkTest, AHitWithOneFreeSlotMakesOneSpark)
{
    while (g_pool_xx.capacity - g_pool_xx.count > 1)
        ASSERT_NE(obj_create<GoXx>(g_pool_xx), nullptr);
    // With one free slot the three-spark spawner makes one spark, and that fills the pool exactly.
    goxx_spawn_streak_sparks(0.1f, {0.0f, 1.0f, 0.0f}, {0.02f, 0.06f}, {0.05f, 0.1f}, {-3.0f, 3.0f});
    EXPECT_EQ(g_goxx_live_count[GOXX_STREAK_SPARK], 1);
    EXPECT_EQ(g_pool_xx.count, g_pool_xx.capacity);
}
