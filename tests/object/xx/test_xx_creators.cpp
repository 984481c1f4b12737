/*
 * Tests the creators of the multi-purpose object's subtypes: ground decals, water splashes, blood
 * pools, dust rings, footprints, movers and ripple lines. The world fixture supplies map meshes
 * through add_mesh and floor_at, and the mesh's set string decides what it counts as ("A" is used
 * as ground, "B" as the water surface). Most tests loop over a table of cases, and each case
 * clears the objects with obj_destroy_all first, so the live counts and the subtype walks only see
 * that case's objects. Values the creators draw at random are checked only by their ranges. The
 * fixture saves and restores the bloody effect level, turns the water mode off on both sides, and
 * zeroes the live counts once the world is torn down.
 */
#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "game/test_hit_fixture.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Used as the bound when checking that random headings fall in [-pi, pi) and when turning compass
// angles into radians.
constexpr float k_pi = std::numbers::pi_v<float>;
constexpr D3DCOLOR k_light_red = 0xFF550A00; // has bits of 0xF0F0F0: marks the player
constexpr D3DCOLOR k_dark_grey = 0x800A0A0A; // has none

// A world fixture in which each creator writes into an object taken straight from the xx pool.
class XxCreators : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The random generator is reseeded at the start and again at the end, so the random state
        // one test leaves behind does not reach the next.
        math_rand_seed();
        m_bloody = g_bloody_effect_level;
        // The level starts at 0 so blood pools take their least bloody path unless a case sets it.
        g_bloody_effect_level = 0;
        // Mode 0 keeps the creators on the dry path unless a test turns the water on.
        g_play_state.water_mode = 0;
    }
    void TearDown() override
    {
        g_bloody_effect_level = m_bloody;
        g_play_state.water_mode = 0;
        WorldTest::TearDown();
        // The counts are zeroed after the world's own teardown has deleted its objects, so no
        // count is carried into the next test.
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
        math_rand_seed();
    }

    // An object with no subtype yet; each creator under test gives it one and counts it in
    // g_goxx_live_count.
    static GoXx& make()
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        return *object;
    }

    // The flag is set as soon as an object is killed, while the object stays listed and counted
    // until the sweep deletes it.
    static bool dead(const GoXx& object) { return (object.flags & GO_FLAG_DEAD) != 0; }

    std::uint8_t m_bloody = 0;
};

// The colour's top byte 0x80 becomes the decal's alpha of 128/255, which
// GroundDecalLiesOnTheGroundOrDies checks.
DecalParams decal_at(const D3DXVECTOR3& point)
{
    DecalParams params{};
    params.kind = 1;
    params.material = GROUND_DECAL_MATERIAL;
    params.colour = 0x80112233;
    params.point = point;
    params.heading = 0.5f;
    params.size = 1.5f;
    params.lifetime = 300.0f;
    return params;
}

} // namespace

// The decal looks for ground up to 5 units below its point; without any it dies at once but is
// counted until the sweep deletes it.
TEST_F(XxCreators, GroundDecalLiesOnTheGroundOrDies)
{
    struct Case {
        const char* name;
        // Set strings given to add_mesh; only the "A" case is ground for the decal.
        const char* ground_sets; // of the floor at y 0; null: no floor
        float height;            // of the point
        bool alive;
    };
    // With the floor at y 0, a point at 4.9 is 4.9 above it and within the 5-unit reach, while 5.5
    // is past it.
    const Case cases[] = {
        {"on the floor below", "A", 1.0f, true},
        {"just within reach", "A", 4.9f, true},
        {"out of reach", "A", 5.5f, false},
        {"the floor is only what actors stand on", "BC", 1.0f, false},
        {"no map at all", nullptr, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing between cases is what lets the count check below expect exactly 1.
        obj_destroy_all();
        if (c.ground_sets) add_mesh(floor_at(0.0f), c.ground_sets);
        GoXx& object = make();
        const DecalParams params = decal_at({2.0f, c.height, -1.0f});
        goxx_init_ground_decal(params, object);
        EXPECT_EQ(object.role, GOXX_GROUND_DECAL);
        EXPECT_EQ(g_goxx_live_count[GOXX_GROUND_DECAL], 1);
        // A decal that found no ground is already dead here, even though the count above still
        // includes it.
        EXPECT_EQ(dead(object), !c.alive);
        if (!c.alive) continue;
        const GroundDecal& decal = object.area<GroundDecal>();
        // The point (2, 1, -1) is dropped straight down onto the floor at y 0.
        EXPECT_EQ(matrix_position(object.world), D3DXVECTOR3(2.0f, 0.0f, -1.0f));
        EXPECT_EQ(decal.normal, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        EXPECT_FLOAT_EQ(decal.alpha, 128.0f / 255.0f);
        EXPECT_EQ(decal.params.point, params.point);
        EXPECT_EQ(decal.params.heading, params.heading);
        EXPECT_EQ(decal.params.lifetime, params.lifetime);
        EXPECT_EQ(decal.age, 0.0f);
    }
}

// Under water (mode 1, the surface at y 2 above the ground at y 0) a splash of particles stays
// below the surface; anywhere else there is no splash.
TEST_F(XxCreators, WaterSplashOnlyUnderWater)
{
    struct Case {
        const char* name;
        std::int32_t water_mode;
        // NaN means no water mesh is added; std::isnan picks that case out below.
        float water_y; // NAN: no water
        float ground_y;
        bool splash;
    };
    const Case cases[] = {
        {"under water", 1, 2.0f, 0.0f, true},
        {"water mode off", 0, 2.0f, 0.0f, false},
        {"no water", 1, NAN, 0.0f, false},
        {"ground above the water", 1, 2.0f, 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        g_play_state.water_mode = c.water_mode;
        // The water surface is a "B" mesh at water_y and the ground an "A" mesh at ground_y.
        if (!std::isnan(c.water_y)) add_mesh(floor_at(c.water_y), "B");
        add_mesh(floor_at(c.ground_y), "A");
        const bool splash =
            goxx_spawn_water_splash(3, 0x80FFFFFF, 2, 5, 1.0f, 2.0f, {1.0f, 4.0f, 1.0f}, 0.5f);
        EXPECT_EQ(splash, c.splash);
        const std::vector<GoXx*> particles = xx_objects_of(GOXX_SPRITE_PARTICLE);
        ASSERT_EQ(particles.size(), c.splash ? 3u : 0u);
        for (std::size_t i = 0; i < particles.size(); ++i) {
            const SpriteParticle& particle = particles[i]->area<SpriteParticle>();
            const D3DXVECTOR3 at = matrix_position(particles[i]->world);
            // The height comes from the surface, not from the point: 2 - 0.35, whatever the
            // point's y of 4.
            EXPECT_FLOAT_EQ(at.y, 2.0f - 0.35f) << "never above the surface";
            EXPECT_LE(std::hypot(at.x - 1.0f, at.z - 1.0f), 1.0f + 1e-5f) << "within twice the radius";
            // Start delays step by 8 per particle in the order the walk returns them: 0, 8 and 16.
            EXPECT_EQ(particle.start_delay, static_cast<std::int32_t>(8 * i));
            EXPECT_GE(particle.lifetime, 254.0f);
            EXPECT_LE(particle.lifetime, 274.0f);
            EXPECT_EQ(particle.row, 9u);
            EXPECT_EQ(particle.upright, 1);
            // Key 2 is the random base scale l; keys 0 and 3 are fixed fractions of it, so l = 1
            // gives 0.5 and 1.25.
            const float l = particle.scale_keys[2];
            EXPECT_TRUE(l >= 0.75f && l < 1.5f) << l;
            EXPECT_FLOAT_EQ(particle.scale_keys[0], 0.5f * l);
            EXPECT_FLOAT_EQ(particle.scale_keys[3], 1.25f * l);
            EXPECT_FLOAT_EQ(particle.alpha_keys[1], 128.0f) << "the colour's alpha scales the keys";
        }
    }
}

TEST_F(XxCreators, BloodPoolsByKindOfPool)
{
    // marks_player is the expected flag; min_lifetime is the low end of a range 24 wide, matching
    // the 24 passed to the creator.
    struct Case {
        const char* name;
        D3DCOLOR colour;
        bool slime;
        std::uint8_t bloody;
        std::uint8_t marks_player;
        float min_lifetime;
    };
    // The light red has bits of 0xF0F0F0, so it marks the player only when bloody; the dark grey
    // never does; slime marks whatever the colour, and its lifetime keeps the 250 floor even when
    // bloody.
    const Case cases[] = {
        {"light pool, little blood", k_light_red, false, 0, 0, 250.0f},
        {"light pool, bloody: marks and lasts longer", k_light_red, false, 2, 1, 370.0f},
        {"dark pool, bloody: no footprints", k_dark_grey, false, 2, 0, 370.0f},
        {"slime marks, never longer", k_dark_grey, true, 2, 1, 250.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        add_mesh(floor_at(0.0f), "A");
        g_bloody_effect_level = c.bloody;
        // Three pools from the point (0, 0.5, 0) above the floor at y 0, with lifetimes spread
        // over 24 ticks.
        goxx_spawn_blood_pools(3, c.colour, 24, 1.0f, 2.0f, {0.0f, 0.5f, 0.0f}, 1.0f, false, c.slime);
        const std::vector<GoXx*> pools = xx_objects_of(GOXX_GROUND_DECAL);
        ASSERT_EQ(pools.size(), 3u);
        for (std::size_t i = 0; i < pools.size(); ++i) {
            ASSERT_FALSE(dead(*pools[i]));
            const DecalParams& pool = pools[i]->area<GroundDecal>().params;
            EXPECT_EQ(pool.marks_player, c.marks_player);
            EXPECT_EQ(pool.slime, c.slime ? 1 : 0);
            if (c.slime) {
                // Slime pools are kind 0 whatever else they carry.
                EXPECT_EQ(pool.kind, 0u);
            }
            EXPECT_GE(pool.lifetime, c.min_lifetime);
            EXPECT_LE(pool.lifetime, c.min_lifetime + 24.0f);
            EXPECT_EQ(pool.no_expiry, 0);
            // Pools start 2 ticks apart in walk order: 0, 2 and 4.
            EXPECT_EQ(pool.start_delay, static_cast<std::uint8_t>(2 * i));
            EXPECT_TRUE(pool.heading >= -k_pi && pool.heading < k_pi);
        }
    }
}

TEST_F(XxCreators, BloodPoolsOverWaterSplashInstead)
{
    // With the water on and a surface at y 2 over the ground at y 0, the pools become splash
    // particles and no decal is made.
    g_play_state.water_mode = 1;
    add_mesh(floor_at(2.0f), "B");
    add_mesh(floor_at(0.0f), "A");
    goxx_spawn_blood_pools(3, k_light_red, 24, 1.0f, 2.0f, {0.0f, 1.0f, 0.0f}, 1.0f, false, false);
    EXPECT_TRUE(xx_objects_of(GOXX_GROUND_DECAL).empty());
    EXPECT_EQ(xx_objects_of(GOXX_SPRITE_PARTICLE).size(), 3u);
}

TEST_F(XxCreators, BloodPoolsStopWhenThePoolIsFull)
{
    add_mesh(floor_at(0.0f), "A");
    // Fills the pool until only 2 slots are free. GOXX_SUBTYPE_COUNT is one past the last subtype,
    // so the subtype walks never find these fillers.
    while (g_pool_xx.capacity - g_pool_xx.count > 2)
        obj_create<GoXx>(g_pool_xx)->role = GOXX_SUBTYPE_COUNT;
    // Five pools are asked for; only the 2 free slots can take one.
    goxx_spawn_blood_pools(5, k_light_red, 24, 1.0f, 2.0f, {0.0f, 1.0f, 0.0f}, 1.0f, true, false);
    EXPECT_EQ(xx_objects_of(GOXX_GROUND_DECAL).size(), 2u);
    EXPECT_EQ(g_goxx_live_count[GOXX_GROUND_DECAL], 2);
    // The fillers' roles go back to 0 before the fixture deletes them, and the counts are then
    // zeroed.
    for (GoBase* object : pool_objects(g_pool_xx))
        if (object->role == GOXX_SUBTYPE_COUNT) object->role = 0;
    std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
}

// The dust ring's puffs: its one record, each puff thrown outward from its place on the ring
// (a quarter to the whole radius out, at the point's height), 2 ticks after the one before. The
// water splash draws the same puff texture.
TEST_F(XxCreators, DustRingRecordsAndTheSplashShareThePuffTexture)
{
    // The handle is only compared with the particles' texture field and is never drawn; the saved
    // handle goes back at the end.
    auto* const puff = reinterpret_cast<IDirect3DTexture8*>(std::uintptr_t{0x1000});
    IDirect3DTexture8* const saved = g_texture_handles[GOXX_DUST_IMAGE];
    g_texture_handles[GOXX_DUST_IMAGE] = puff;
    // Each flag pair sets the material and the render row the puffs must carry.
    struct Case {
        bool additive, row9;
        MaterialFlags material;
        std::uint32_t row;
    };
    for (const Case& c : {Case{true, true, 0x46C1, 9}, Case{false, false, 0x4641, 11}}) {
        SCOPED_TRACE(c.row);
        obj_destroy_all();
        const D3DXVECTOR3 point(1.0f, 2.0f, 3.0f);
        // Ten puffs with colour 0x80112233 around the point, thrown outward at speed 0.02 and with
        // damping 0.05 (the values the velocity and damping checks expect).
        goxx_spawn_dust_ring(10, 0x80112233, c.additive, point, 0.4f, 1.0f, 0.02f, 0.05f, c.row9);
        const std::vector<GoXx*> puffs = xx_objects_of(GOXX_SPRITE_PARTICLE);
        ASSERT_EQ(puffs.size(), 10u);
        for (std::size_t i = 0; i < puffs.size(); ++i) {
            const SpriteParticle& p = puffs[i]->area<SpriteParticle>();
            EXPECT_EQ(p.texture, puff);
            EXPECT_EQ(p.material, c.material);
            EXPECT_EQ(p.row, c.row);
            // The colour loses its alpha byte in rgb; the alpha shows up only in the keys.
            EXPECT_EQ(p.rgb, 0x112233u);
            EXPECT_EQ(p.upright, 0);
            EXPECT_FLOAT_EQ(p.camera_offset, -0.1f);
            EXPECT_EQ(p.phase1_end, 5.0f);
            EXPECT_EQ(p.phase2_end, 18.0f);
            // The lifetime varies by a single tick: either 24 or 25.
            EXPECT_TRUE(p.lifetime == 24.0f || p.lifetime == 25.0f) << p.lifetime;
            EXPECT_EQ(p.start_delay, static_cast<std::int32_t>(2 * i));
            EXPECT_EQ(p.damping, 0.05f);
            // With the colour's alpha of 0x80, the alpha keys peak at 128.
            const float alpha_keys[4] = {64.0f, 128.0f, 64.0f, 0.0f};
            const float scale_keys[4] = {0.2f, 0.4f, 0.3f, 0.2f};
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(p.alpha_keys[k], alpha_keys[k]);
                EXPECT_FLOAT_EQ(p.scale_keys[k], scale_keys[k]);
            }
            const D3DXVECTOR3 out = matrix_position(puffs[i]->world) - point;
            const float distance = std::hypot(out.x, out.z);
            // The offset's y is 0, so each puff starts level with the point.
            EXPECT_EQ(out.y, 0.0f);
            EXPECT_TRUE(distance >= 0.25f - 1e-5f && distance < 1.0f + 1e-5f) << distance;
            const D3DXVECTOR3 velocity = go_velocity(*puffs[i]);
            // The velocity is the unit outward direction times 0.02. For example, an offset of
            // (0.5, 0, 0) has distance 0.5 and gives velocity.x = 0.02.
            EXPECT_NEAR(velocity.x, out.x / distance * 0.02f, 1e-6f);
            EXPECT_NEAR(velocity.z, out.z / distance * 0.02f, 1e-6f);
        }
    }
    obj_destroy_all();
    // The same water layout as in WaterSplashOnlyUnderWater, so the splash is made and reads the
    // puff texture from the same handle slot.
    g_play_state.water_mode = 1;
    add_mesh(floor_at(2.0f), "B");
    add_mesh(floor_at(0.0f), "A");
    ASSERT_TRUE(goxx_spawn_water_splash(1, 0x80FFFFFF, 2, 5, 1.0f, 2.0f, {1.0f, 1.0f, 1.0f}, 0.5f));
    EXPECT_EQ(xx_objects_of(GOXX_SPRITE_PARTICLE)[0]->area<SpriteParticle>().texture, puff);
    g_texture_handles[GOXX_DUST_IMAGE] = saved;
}

// A footprint is a ground decal of the foot's batch, a quarter above the point, turned a quarter
// from the heading, for 250 ticks; without a free object there is none.
TEST_F(XxCreators, FootprintRecords)
{
    add_mesh(floor_at(0.0f), "A");
    for (const std::int32_t foot : {0, 1}) {
        SCOPED_TRACE(foot);
        // Objects are not cleared between feet, so after foot 1 the walk finds 2 prints and the
        // newest is checked.
        goxx_spawn_footprint({2.0f, 0.1f, -1.0f}, foot, 0x80AABBCC, 1.2f, 0.3f);
        const std::vector<GoXx*> prints = xx_objects_of(GOXX_GROUND_DECAL);
        ASSERT_EQ(prints.size(), static_cast<std::size_t>(foot + 1));
        const GoXx& print = *prints.back();
        ASSERT_FALSE(dead(print));
        const DecalParams& params = print.area<GroundDecal>().params;
        // Foot 0 gives kind 5 and foot 1 gives kind 6.
        EXPECT_EQ(params.kind, 5u + static_cast<std::uint32_t>(foot));
        EXPECT_EQ(params.material, GROUND_DECAL_MATERIAL);
        EXPECT_EQ(params.colour, 0x80AABBCCu);
        // The y of 0.1 is raised by a quarter to 0.35; x and z are kept.
        EXPECT_EQ(params.point, D3DXVECTOR3(2.0f, 0.35f, -1.0f));
        EXPECT_FLOAT_EQ(params.heading, 0.3f + k_pi / 2.0f);
        EXPECT_EQ(params.size, 1.2f);
        EXPECT_EQ(params.lifetime, 250.0f);
        EXPECT_EQ(params.marks_player, 0);
        EXPECT_EQ(params.start_delay, 0);
    }
    // Fills every slot, so the next footprint has no free object and the print count stays at 2.
    while (g_pool_xx.count < g_pool_xx.capacity)
        obj_create<GoXx>(g_pool_xx)->role = GOXX_SUBTYPE_COUNT;
    goxx_spawn_footprint({2.0f, 0.1f, -1.0f}, 0, 0x80AABBCC, 1.2f, 0.3f);
    EXPECT_EQ(xx_objects_of(GOXX_GROUND_DECAL).size(), 2u);
}

// A path of no length is ridden in one step instead of dividing by zero; angles from script data
// that are not whole degrees are truncated, a NaN taken as 0 and the huge held at the range's end.
TEST_F(XxCreators, MoverWithOddScriptValues)
{
    GoXx& object = make();
    MoverParams params{};
    // Start and end are the same point, so the path has no length and the step is set to 1.
    params.start = params.end = {1.0f, 2.0f, 3.0f};
    params.facing = std::numeric_limits<float>::quiet_NaN();
    // 90.75 is truncated to 90. Comparing the two checks, compass degrees map to pi/2 minus the
    // angle in radians: compass 0 gives pi/2 and compass 90 gives 0.
    params.direction = 90.75f;
    goxx_init_mover(object, params);
    const Mover& mover = object.area<Mover>();
    EXPECT_EQ(mover.progress_step, 1.0f);
    EXPECT_NEAR(mover.params.facing, k_pi / 2.0f, 1e-6f) << "compass 0";
    EXPECT_NEAR(mover.params.direction, 0.0f, 1e-6f) << "compass 90";

    GoXx& huge = make();
    // Values of this size are held at the end of the range, so both results stay finite.
    params.facing = 3e9f;
    params.direction = -3e9f;
    goxx_init_mover(huge, params);
    EXPECT_TRUE(std::isfinite(huge.area<Mover>().params.facing));
    EXPECT_TRUE(std::isfinite(huge.area<Mover>().params.direction));
    EXPECT_EQ(g_goxx_live_count[GOXX_MOVER], 2);
}

// The line's countdowns live in the object, so a slot count from script data is held to them.
TEST_F(XxCreators, RippleLineHoldsItsSlotsToTheObject)
{
    // Zero, an ordinary count, the maximum, one past it and the largest uint32; each one is
    // clamped with std::min to RIPPLE_LINE_MAX_SLOTS.
    for (const std::uint32_t slots :
         {0u, 5u, RIPPLE_LINE_MAX_SLOTS, RIPPLE_LINE_MAX_SLOTS + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE(slots);
        GoXx& object = make();
        RippleLineParams params{};
        params.a = {0.0f, 0.0f, 0.0f, 1.0f};
        // b lies 2 units along -x from a, so the expected heading is 0 (cos 1, sin 0).
        params.b = {-2.0f, 0.0f, 0.0f, 1.0f};
        params.slots = slots;
        goxx_init_ripple_line(object, params);
        const RippleLine& line = object.area<RippleLine>();
        EXPECT_EQ(line.params.slots, std::min(slots, RIPPLE_LINE_MAX_SLOTS));
        EXPECT_NEAR(std::cos(line.heading), 1.0f, 1e-6f) << "b lies behind a: the wakes head along +x";
        EXPECT_NEAR(std::sin(line.heading), 0.0f, 1e-6f);
    }
}

namespace {

// A floor of half side h at height y cut into cells x cells squares, facing up.
std::vector<QcoTriangle> tiled_floor(float y, float h, int cells)
{
    // The floor is a cells x cells grid over the square from -h to h, so with h 10 and 8 cells
    // each tile is 2.5 units wide.
    return qco_quad({-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h}, cells);
}

// Puts b's triangles after a's, so the two become one mesh and the decal's cut sees them together.
std::vector<QcoTriangle> joined(std::vector<QcoTriangle> a, const std::vector<QcoTriangle>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// The decal keeps the ground triangles of the first map mesh under its square: those touching
// the square, near its height, up to 45; corners away from its height are transparent.
TEST_F(XxCreators, GroundDecalCutsTheTrianglesUnderItsSquare)
{
    struct Case {
        const char* name;
        std::vector<QcoTriangle> ground;
        float size;
        std::uint32_t min_triangles, max_triangles;
        // A kept triangle counts as raised when its first corner lies above y 0.5; only the plates
        // are that high.
        std::uint32_t raised; // triangles kept above the centre's height
    };
    // The point at y 1 sits above the floor at 0 and below each plate, so its ray hits the floor.
    // A plate at 2.7 is kept and one at 2.9 is not. Forty cells make tiles 0.5 wide, and a size-4
    // square over them reaches the 45-triangle limit.
    const Case cases[] = {
        {"a tiled floor: only the tiles under the square", tiled_floor(0.0f, 10.0f, 8), 1.5f, 2, 8, 0},
        {"a plate 2.7 above is within the window",
         joined(tiled_floor(0.0f, 10.0f, 1), tiled_floor(2.7f, 1.0f, 1)), 1.5f, 4, 4, 2},
        {"a plate 2.9 above is not", joined(tiled_floor(0.0f, 10.0f, 1), tiled_floor(2.9f, 1.0f, 1)), 1.5f, 2,
         2, 0},
        {"a finely tiled floor fills the block", tiled_floor(0.0f, 10.0f, 40), 4.0f, 45, 45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        add_mesh(c.ground, "A");
        GoXx& object = make();
        DecalParams params = decal_at({0.3f, 1.0f, 0.2f});
        params.size = c.size;
        goxx_init_ground_decal(params, object);
        ASSERT_FALSE(dead(object));
        const GroundDecal& decal = object.area<GroundDecal>();
        ASSERT_NE(decal.mesh, nullptr);
        EXPECT_GE(decal.triangle_count, c.min_triangles);
        EXPECT_LE(decal.triangle_count, c.max_triangles);
        // Kept triangles share no corners, so there are always 3 vertices per triangle.
        EXPECT_EQ(decal.vertex_count, 3 * decal.triangle_count);
        std::uint32_t raised = 0;
        for (std::uint32_t t = 0; t < decal.triangle_count; ++t) {
            const BatchVertex* corner = &decal.mesh->vertices[3 * t];
            const float* intensity = &decal.mesh->intensity[3 * t];
            const bool above = corner[0].y > 0.5f;
            raised += above ? 1 : 0;
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(intensity[k], above ? 0.0f : 0.8745098f);
            // No kept triangle lies wholly to one side of the square.
            const auto one_side = [&](float BatchVertex::*axis) {
                return std::ranges::all_of(corner, corner + 3,
                                           [&](const BatchVertex& v) { return v.*axis < 0.0f; }) ||
                       std::ranges::all_of(corner, corner + 3,
                                           [&](const BatchVertex& v) { return v.*axis > 1.0f; });
            };
            EXPECT_FALSE(one_side(&BatchVertex::u));
            EXPECT_FALSE(one_side(&BatchVertex::v));
        }
        EXPECT_EQ(raised, c.raised);
    }
}

// The square maps to 0..1: its centre is the hit point whatever the heading.
TEST_F(XxCreators, GroundDecalSquareIsCentredOnTheHit)
{
    add_mesh(floor_at(0.0f), "A");
    for (const float heading : {0.0f, 0.7f, -2.5f}) {
        SCOPED_TRACE(heading);
        GoXx& object = make();
        DecalParams params = decal_at({1.0f, 1.0f, -2.0f});
        params.heading = heading;
        params.size = 2.0f;
        goxx_init_ground_decal(params, object);
        const GroundDecal& decal = object.area<GroundDecal>();
        D3DXVECTOR3 centre;
        const D3DXVECTOR3 hit(1.0f, 0.0f, -2.0f);
        // to_decal maps world points into the square's coordinates. The hit at (1, 0, -2) must
        // land on the centre (0.5, 0.5) for every heading.
        D3DXVec3TransformCoord(&centre, &hit, &decal.to_decal);
        EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
        EXPECT_NEAR(centre.z, 0.5f, 1e-5f);
        // One unit along the ground is half the square's side.
        D3DXVECTOR3 edge;
        const D3DXVECTOR3 aside = hit + D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        D3DXVec3TransformCoord(&edge, &aside, &decal.to_decal);
        // One unit along the ground moves half a side from the centre, so a size of 2 is the
        // square's whole side. The distance is taken with hypot, so it holds for every heading.
        EXPECT_NEAR(std::hypot(edge.x - 0.5f, edge.z - 0.5f), 0.5f, 1e-5f);
    }
}

// The ray finds ground on any mesh, the cut only on the first: without triangles there it dies.
TEST_F(XxCreators, GroundDecalWithoutTrianglesOnTheFirstMeshDies)
{
    // The first mesh is a small plate far away at (50, 0, 50). The ray finds the second mesh under
    // the point, but the cut takes triangles only from the first, so nothing is kept.
    add_mesh(tiled_floor(0.0f, 1.0f, 1), "A", {.position = {50.0f, 0.0f, 50.0f}});
    add_mesh(floor_at(0.0f), "A");
    GoXx& object = make();
    goxx_init_ground_decal(decal_at({0.0f, 1.0f, 0.0f}), object);
    EXPECT_TRUE(dead(object));
    EXPECT_EQ(object.area<GroundDecal>().triangle_count, 0u);
}
