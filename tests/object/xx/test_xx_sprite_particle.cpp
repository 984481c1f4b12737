/*
 * Tests the sprite particle object of the xx pool: how initialisation fills it, how its alpha and
 * scale keys move through three phases, how its quad is built and queued for drawing, and how the
 * item sparkle and burst spawners fill it. Each test creates objects through the fixture's make or
 * a spawner, then drives them with step and Update. The step flags decide whether that Update
 * counts as a whole tick or only moves the object. SetUp and TearDown create and free the render
 * rows, and clear the live counts and pause flag, so the tests stay independent.
 */
#include "core/timer.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/object_fixture.h"
#include "object/xx/xx_local.h"
#include "scenegraph/queued_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

// Phases ending at 5 and 14 of a 20-tick life; alpha keys of the burst, scale keys 1 to 4.
SpriteParticleParams recipe()
{
    SpriteParticleParams p{};
    // The texture pointer is never dereferenced here; its integer value comes back as the render
    // queue's key0, which is how QueuesInItsRowKeyedByTexture identifies it.
    p.texture = reinterpret_cast<IDirect3DTexture8*>(std::uintptr_t{0x5150});
    p.material = 0x46C1;
    p.row = 11;
    p.colour = 0xFF204060;
    p.lifetime = 20.0f;
    p.phase1_end = 5.0f;
    p.phase2_end = 14.0f;
    // Alpha keys are given as fractions; initialisation stores them times 255, so 0.5 becomes
    // 127.5.
    const float alpha[4] = {0.5f, 1.0f, 0.5f, 0.0f};
    const float scale[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    std::copy(std::begin(alpha), std::end(alpha), p.alpha_keys);
    std::copy(std::begin(scale), std::end(scale), p.scale_keys);
    return p;
}

class SpriteParticleTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The render rows must exist before any Update, because a drawable particle queues a
        // callback item into its row.
        ASSERT_TRUE(rq_create_rows(RQ_GAME_ROWS));
        // Leaves a whole tick active, so plain Update calls in later tests age particles by one
        // each.
        step(true, false);
    }
    void TearDown() override
    {
        ObjectTest::TearDown();
        rq_free_rows();
        // Live counts are plain globals indexed by role; without this reset, counts from one test
        // would leak into the next.
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
        g_paused = 0;
        step(false, false);
    }

    // Objects stay owned by g_pool_xx and are released by the fixture's teardown or
    // obj_destroy_all. The reference is valid only while the pool keeps that object.
    static GoXx& make(const SpriteParticleParams& params)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        // Uses EXPECT rather than ASSERT, because ASSERT cannot return from a function with a
        // non-void result; a null object would still be dereferenced on the next line.
        EXPECT_NE(object, nullptr);
        goxx_init_sprite_particle(params, *object);
        return *object;
    }
};

} // namespace

TEST_F(SpriteParticleTest, InitCopiesTheRecord)
{
    SpriteParticleParams p = recipe();
    const float rect[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    p.texture_rect = rect;
    p.position = {1.0f, 2.0f, 3.0f};
    p.velocity = {0.1f, 0.2f, 0.3f};
    GoXx& object = make(p);
    EXPECT_EQ(object.role, GOXX_SPRITE_PARTICLE);
    EXPECT_EQ(g_goxx_live_count[GOXX_SPRITE_PARTICLE], 1);
    const SpriteParticle& particle = object.area<SpriteParticle>();
    // Only the low 24 bits of the colour are kept, so 0xFF204060 becomes 0x204060; alpha comes
    // from the keys instead.
    EXPECT_EQ(particle.rgb, 0x204060u);
    EXPECT_FLOAT_EQ(particle.alpha_keys[0], 127.5f);
    EXPECT_EQ(matrix_position(object.world), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    // Velocity is stored in the rotation matrix's fourth row, so y of 0.2 appears in _42.
    EXPECT_EQ(object.rotation._42, 0.2f);
    // The rect is read as u0, v0, u1, v1, and corners go (u0,v0), (u0,v1), (u1,v0), (u1,v1).
    const float uv[4][2] = {{0.25f, 0.5f}, {0.25f, 1.0f}, {0.75f, 0.5f}, {0.75f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(particle.quad[i].u, uv[i][0]) << i;
        EXPECT_EQ(particle.quad[i].v, uv[i][1]) << i;
    }
}

TEST_F(SpriteParticleTest, KeysFollowThePhases)
{
    struct Case {
        float age, alpha, scale;
    };
    // With the recipe's phases 0-5, 5-14 and 14-20, each case lies at a phase midpoint or end. At
    // 9.5, halfway through phase two, alpha is midway between 255 and 127.5 (191.25) and scale is
    // between 2 and 3 (2.5).
    const Case cases[] = {
        {0.0f, 127.5f, 1.0f},  {2.5f, 191.25f, 1.5f}, {5.0f, 255.0f, 2.0f},
        {9.5f, 191.25f, 2.5f}, {14.0f, 127.5f, 3.0f}, {17.0f, 63.75f, 3.5f},
    };
    GoXx& object = make(recipe());
    SpriteParticle& particle = object.area<SpriteParticle>();
    for (const Case& c : cases) {
        particle.age = c.age;
        const SpriteKeys keys = goxx_sprite_particle_keys(particle);
        EXPECT_FLOAT_EQ(keys.alpha, c.alpha) << c.age;
        EXPECT_FLOAT_EQ(keys.scale, c.scale) << c.age;
    }
}

// A record against the ordering rule still gives its keys: a phase without length is over.
TEST_F(SpriteParticleTest, APhaseOfNoLengthTakesItsEndKey)
{
    SpriteParticleParams p = recipe();
    // All phase ends equal the lifetime, so both later phases have zero length. Age 6 must give
    // the last keys (alpha 0, scale 4) and not divide by zero.
    p.phase1_end = p.phase2_end = p.lifetime = 6.0f;
    GoXx& object = make(p);
    SpriteParticle& particle = object.area<SpriteParticle>();
    particle.age = 6.0f;
    const SpriteKeys keys = goxx_sprite_particle_keys(particle);
    EXPECT_FLOAT_EQ(keys.alpha, 0.0f);
    EXPECT_FLOAT_EQ(keys.scale, 4.0f);
}

// Corners (n - c, c + n), (-c - n, n - c), (c + n, c - n), (c - n, -c - n) with c = cos x scale and
// n = sin x scale; the alpha is floored into the colour's top byte.
TEST_F(SpriteParticleTest, QuadCornersTurnWithTheAngle)
{
    for (float angle : {0.0f, k_pi / 2.0f, k_pi / 4.0f}) {
        SpriteParticleParams p = recipe();
        p.angle = angle;
        GoXx& object = make(p);
        // Alpha 200.9 is floored to 200 (0xC8) and placed above rgb 0x204060, giving 0xC8204060.
        // Scale 2 multiplies the table cosine and sine.
        goxx_sprite_quad(object, 200.9f, 2.0f);
        const SpriteParticle& particle = object.area<SpriteParticle>();
        // The expected corners use the same heading table as the code under test, so this checks
        // the corner layout, not the table's precision.
        const int step = math_heading_index(angle);
        const float c = math_table_cos(step) * 2.0f, n = math_table_sin(step) * 2.0f;
        const float corners[4][2] = {{n - c, c + n}, {-c - n, n - c}, {c + n, c - n}, {c - n, -c - n}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(particle.quad[i].x, corners[i][0]) << angle << " " << i;
            EXPECT_FLOAT_EQ(particle.quad[i].y, corners[i][1]) << angle << " " << i;
            EXPECT_EQ(particle.quad[i].diffuse, 0xC8204060u);
        }
    }
}

TEST_F(SpriteParticleTest, QueuesInItsRowKeyedByTexture)
{
    // With the eye at the origin, key1 is the truncated squared distance times 10000: 3.7, -2.2
    // and 0.5 become 3, -2 and 0, so (9 + 4 + 0) * 10000.
    g_camera_state.eye = {0.0f, 0.0f, 0.0f};
    for (std::uint32_t row : {9u, 11u}) {
        SpriteParticleParams p = recipe();
        p.row = row;
        p.position = {3.7f, -2.2f, 0.5f};
        GoXx& object = make(p);
        // A non-whole step with the second flag set; this is the update in which the particle
        // queues its draw item.
        step(false, true, 0.0f);
        object.Update();
        auto items = queued_items<RqCallbackItem>(static_cast<int>(row), RQ_TYPE_CALLBACK);
        ASSERT_EQ(items.size(), 1u) << row;
        EXPECT_EQ(items[0]->callback, &goxx_draw_sprite_particle);
        EXPECT_EQ(items[0]->header.key0, 0x5150u);
        EXPECT_EQ(items[0]->header.key1, (3 * 3 + 2 * 2) * 10000) << "whole units per axis";
    }
}

TEST_F(SpriteParticleTest, AStartDelayHoldsAndHides)
{
    SpriteParticleParams p = recipe();
    p.start_delay = 2;
    p.velocity = {1.0f, 0.0f, 0.0f};
    GoXx& object = make(p);
    const SpriteParticle& particle = object.area<SpriteParticle>();
    // A fractional step that is not a whole tick; the start delay only counts down on whole ticks.
    step(false, true, 0.5f);
    object.Update();
    g_paused = 1;
    step(true, true);
    object.Update();
    EXPECT_EQ(particle.start_delay, 2) << "neither part ticks nor paused ones count";
    g_paused = 0;
    // After SetUp's step(true, true), each unpaused Update is a whole tick. The two ticks consume
    // the delay, and while delayed the particle neither ages, moves nor queues a draw.
    object.Update();
    object.Update();
    EXPECT_EQ(particle.start_delay, 0);
    EXPECT_EQ(particle.age, 0.0f);
    EXPECT_EQ(matrix_position(object.world).x, 0.0f);
    EXPECT_TRUE(queued_items<RqCallbackItem>(11, RQ_TYPE_CALLBACK).empty());
    // The first tick after the delay ends ages the particle to 1 and queues it in row 11.
    object.Update();
    EXPECT_EQ(particle.age, 1.0f);
    EXPECT_EQ(queued_items<RqCallbackItem>(11, RQ_TYPE_CALLBACK).size(), 1u);
}

TEST_F(SpriteParticleTest, DiesAtItsLifetime)
{
    SpriteParticleParams p = recipe();
    p.lifetime = 3.0f;
    GoXx& object = make(p);
    // Each Update here is a whole tick adding one to age; the object is marked dead on the Update
    // that brings age to the lifetime of 3.
    object.Update();
    object.Update();
    EXPECT_FALSE(object.flags & GO_FLAG_DEAD);
    object.Update();
    EXPECT_TRUE(object.flags & GO_FLAG_DEAD);
}

TEST_F(SpriteParticleTest, MovesEveryStepDampsOnWholeTicks)
{
    SpriteParticleParams p = recipe();
    p.velocity = {1.0f, 0.0f, 0.0f};
    p.damping = 0.5f;
    GoXx& object = make(p);
    // A half step moves the position by half the velocity (x 0.5) but leaves the velocity undamped
    // at 1.
    step(false, false, 0.5f);
    object.Update();
    EXPECT_FLOAT_EQ(matrix_position(object.world).x, 0.5f);
    EXPECT_FLOAT_EQ(object.rotation._41, 1.0f);
    // On a whole tick, the move still uses the 0.5 fraction, and the velocity is damped once by
    // 0.5, from 1 to 0.5.
    step(true, false, 0.5f);
    object.Update();
    EXPECT_FLOAT_EQ(matrix_position(object.world).x, 1.0f);
    EXPECT_FLOAT_EQ(object.rotation._41, 0.5f);
    // While paused, neither damping nor ageing happens.
    g_paused = 1;
    object.Update();
    EXPECT_FLOAT_EQ(object.rotation._41, 0.5f);
    EXPECT_FLOAT_EQ(object.area<SpriteParticle>().age, 1.0f);
}

TEST_F(SpriteParticleTest, LiveCountReturnsAfterAWorldClear)
{
    for (int i = 0; i < 5; ++i)
        make(recipe());
    EXPECT_EQ(g_goxx_live_count[GOXX_SPRITE_PARTICLE], 5);
    // Destroying every object must also decrement the per-role live count back to zero.
    obj_destroy_all();
    EXPECT_EQ(g_goxx_live_count[GOXX_SPRITE_PARTICLE], 0);
}

// ---- Item sparkles and defeat bursts ----------------------------------------------------------

namespace {

// Stand-in handles for the entries the spawners read, so a neighbouring entry would show.
class PuffSpawnerTest : public SpriteParticleTest {
protected:
    void SetUp() override
    {
        SpriteParticleTest::SetUp();
        // Reseeding makes the spawners' random choices repeat between runs; TearDown reseeds again
        // so later tests start from the same state.
        math_rand_seed();
        for (int entry : k_entries) {
            m_saved.push_back(g_texture_handles[entry]);
            // Each entry and both neighbours get a distinct fake handle (index shifted left by 4).
            // Reading a wrong index then yields a different value, and restoring the saved ones in
            // TearDown keeps the global table intact.
            g_texture_handles[entry] = reinterpret_cast<IDirect3DTexture8*>(std::uintptr_t(entry) << 4);
        }
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < std::size(k_entries); ++i)
            g_texture_handles[k_entries[i]] = m_saved[i];
        math_rand_seed();
        SpriteParticleTest::TearDown();
    }

    // Gathers every live object of the xx pool. The tests clear the pool first, so what is found
    // is exactly what the spawner made.
    static std::vector<GoXx*> listed()
    {
        std::vector<GoXx*> found;
        for (GoBase* object : pool_objects(g_pool_xx))
            found.push_back(static_cast<GoXx*>(object));
        return found;
    }

    static constexpr int k_entries[] = {GOXX_SPARKLE_IMAGE - 1, GOXX_SPARKLE_IMAGE, GOXX_SPARKLE_IMAGE + 1,
                                        GOXX_BURST_IMAGE - 1,   GOXX_BURST_IMAGE,   GOXX_BURST_IMAGE + 1};
    std::vector<IDirect3DTexture8*> m_saved;
};

} // namespace

// One additive twinkle of image 519, 0.3 above the point, drifting along the heading; under water
// in row 9, else row 11; its colour by the item's kind.
TEST_F(PuffSpawnerTest, ItemSparkleInAndOutOfWater)
{
    const struct {
        bool in_water;
        std::int32_t item;
        std::uint32_t row;
        D3DCOLOR rgb;
    } cases[] = {
        {true, 24, 9, 0x96E164},
        {false, 30, 11, 0xDCDCFF},
        {false, 34, 11, 0x78FFFF},
        {true, 80, 9, 0xFFFF80},
    };
    // The item kind picks the colour, and in_water picks the row (9 or 11). Every other field is
    // the same for all four cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        obj_destroy_all();
        // A heading of pi/2 with speed 0.04 puts all the velocity on z, so x is zero only within
        // float error.
        goxx_spawn_item_sparkle({1.0f, 2.0f, 3.0f}, k_pi / 2.0f, 0.04f, c.in_water, c.item);
        const std::vector<GoXx*> made = listed();
        ASSERT_EQ(made.size(), 1u);
        const GoXx& object = *made[0];
        EXPECT_EQ(object.role, GOXX_SPRITE_PARTICLE);
        const SpriteParticle& particle = object.area<SpriteParticle>();
        EXPECT_EQ(particle.texture, g_texture_handles[519]);
        EXPECT_EQ(particle.material, 0x46C1u);
        EXPECT_EQ(particle.row, c.row);
        EXPECT_EQ(particle.rgb, c.rgb);
        EXPECT_EQ(particle.upright, 0);
        EXPECT_EQ(particle.lifetime, 18.0f);
        EXPECT_EQ(particle.phase1_end, 5.0f);
        EXPECT_EQ(particle.phase2_end, 12.0f);
        EXPECT_FLOAT_EQ(particle.damping, 0.001f);
        EXPECT_FLOAT_EQ(particle.camera_offset, -0.09f);
        const float alpha[4] = {127.5f, 255.0f, 127.5f, 0.0f};
        const float scale[4] = {0.18f, 0.36f, 0.27f, 0.18f};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(particle.alpha_keys[k], alpha[k]);
            EXPECT_FLOAT_EQ(particle.scale_keys[k], scale[k]);
        }
        const D3DXVECTOR3 at = matrix_position(object.world);
        EXPECT_FLOAT_EQ(at.y, 2.3f);
        const D3DXVECTOR3 velocity = go_velocity(object);
        EXPECT_NEAR(velocity.x, 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(velocity.z, 0.04f);
    }
}

// 18 puffs of image 28 fanned 30-149 degrees from the base heading (also across pi), one step ahead
// of the point, 2 ticks apart, camera-facing in row 11, each 30 ticks long.
TEST_F(PuffSpawnerTest, BurstFansEighteenPuffsOver120Degrees)
{
    // pi - 0.01 makes the fan cross the pi boundary, and -2.5 tests a negative base. The fmod
    // below folds each offset into 0 to 360 degrees before the range check.
    for (const float base : {0.0f, 1.0f, k_pi - 0.01f, -2.5f}) {
        SCOPED_TRACE(base);
        obj_destroy_all();
        const D3DXVECTOR3 point(1.0f, 0.5f, -1.0f);
        goxx_spawn_burst_particles(point, base, 0.8f, 0.05f, 0.02f);
        const std::vector<GoXx*> made = listed();
        ASSERT_EQ(made.size(), 18u);
        EXPECT_EQ(g_goxx_live_count[GOXX_BURST_PARTICLE], 18);
        float lowest = 360.0f, highest = 0.0f;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const GoXx& object = *made[i];
            EXPECT_EQ(object.role, GOXX_BURST_PARTICLE);
            const SpriteParticle& particle = object.area<SpriteParticle>();
            EXPECT_EQ(particle.texture, g_texture_handles[28]);
            EXPECT_EQ(particle.row, 11u);
            EXPECT_EQ(particle.upright, 0);
            // Puffs are staggered by spawn order: puff i waits 2 * i ticks, so the last of 18
            // starts after 34.
            EXPECT_EQ(particle.start_delay, static_cast<std::int32_t>(2 * i));
            EXPECT_EQ(particle.lifetime, 30.0f);
            EXPECT_FLOAT_EQ(particle.camera_offset, -0.8f);
            const D3DXVECTOR3 velocity = go_velocity(object);
            EXPECT_NEAR(std::hypot(velocity.x, velocity.z), 0.05f, 1e-6f);
            // Each puff starts one velocity step ahead of the point, so position minus point minus
            // velocity should be the zero vector.
            const D3DXVECTOR3 ahead = matrix_position(object.world) - point - velocity;
            EXPECT_NEAR(D3DXVec3Length(&ahead), 0.0f, 1e-6f);
            float turn = std::atan2(velocity.z, velocity.x) - base;
            // Adding 4 pi keeps the fmod argument positive for any turn above -4 pi, so the result
            // lies in [0, 2 pi) before conversion to degrees.
            turn = std::fmod(turn + 4.0f * k_pi, 2.0f * k_pi) * 180.0f / k_pi;
            lowest = std::min(lowest, turn);
            highest = std::max(highest, turn);
        }
        EXPECT_GE(lowest, 30.0f - 1e-3f);
        EXPECT_LE(highest, 149.0f + 1e-3f);
    }
}

TEST_F(PuffSpawnerTest, BurstStopsWhenThePoolIsFull)
{
    // Fills the pool until exactly 17 slots are free, one fewer than a burst needs.
    while (g_pool_xx.capacity - g_pool_xx.count > 17)
        ASSERT_NE(obj_create<GoXx>(g_pool_xx), nullptr);
    // The spawner must stop quietly when creation fails, leaving 17 puffs and a full pool instead
    // of failing or overrunning.
    goxx_spawn_burst_particles({0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, 0.05f, 0.0f);
    EXPECT_EQ(g_goxx_live_count[GOXX_BURST_PARTICLE], 17);
    EXPECT_EQ(g_pool_xx.count, g_pool_xx.capacity);
}

// The burst's puff: half-seen and half-size at birth, full at 5, fading to half at 18, gone at 30;
// its update through the dispatch queues it in row 11 with the sprite particles' draw.
TEST_F(PuffSpawnerTest, BurstKeysOverItsLifeAndItsRow)
{
    goxx_spawn_burst_particles({0.0f, 0.0f, 0.0f}, 0.0f, 2.0f, 0.05f, 0.0f);
    GoXx& object = *listed()[0];
    SpriteParticle& particle = object.area<SpriteParticle>();
    const struct {
        float age, alpha, scale;
    } cases[] = {
        {0.0f, 127.5f, 1.0f},  {2.5f, 191.25f, 1.5f},  {5.0f, 255.0f, 2.0f},
        {18.0f, 127.5f, 1.5f}, {24.0f, 63.75f, 1.25f}, {30.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        particle.age = c.age;
        const SpriteKeys keys = goxx_sprite_particle_keys(particle);
        EXPECT_FLOAT_EQ(keys.alpha, c.alpha);
        EXPECT_FLOAT_EQ(keys.scale, c.scale);
    }
    // Resetting the age keeps it below the lifetime, so the following Update queues the puff and
    // does not kill it.
    particle.age = 0.0f;
    step(false, true, 0.0f);
    object.Update();
    const auto items = queued_items<RqCallbackItem>(11, RQ_TYPE_CALLBACK);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->callback, &goxx_draw_sprite_particle);
    // key0 carries the handle the SetUp wrote for GOXX_BURST_IMAGE, proving the puff read that
    // exact table entry.
    EXPECT_EQ(items[0]->header.key0, static_cast<std::uint32_t>(GOXX_BURST_IMAGE) << 4);
}
