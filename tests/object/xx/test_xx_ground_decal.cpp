#include "core/maths.h"
#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "game/g_tick.h"
#include "game/test_hit_fixture.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::uint32_t k_batch_capacity = 64; // triangles
constexpr std::uint8_t k_full_alpha = 223;     // 0.8745 of 256, the centre's intensity
constexpr std::uint8_t k_half_alpha = 111;
constexpr D3DCOLOR k_unmarked = 0x123456;

std::vector<QcoTriangle> tiled_floor(float y, float h, int cells)
{
    return qco_quad({-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h}, cells);
}

// Ground decals on the world fixture, with small decal batches of their own and a frame's step
// chosen by each case.
class GroundDecalTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        math_rand_seed();
        m_bloody = g_bloody_effect_level;
        g_bloody_effect_level = 0;
        g_play_state = {};
        g_play_state.footprint_colour = k_unmarked;
        std::swap_ranges(std::begin(g_tri_batches), std::end(g_tri_batches), std::begin(m_saved_batches));
        for (TriangleBatch& batch : g_tri_batches) {
            batch = {};
            batch.vertices.reset(new BatchVertex[3 * k_batch_capacity]);
            batch.capacity = k_batch_capacity;
        }
    }
    void TearDown() override
    {
        g_player = nullptr;
        WorldTest::TearDown();
        std::swap_ranges(std::begin(g_tri_batches), std::end(g_tri_batches), std::begin(m_saved_batches));
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
        g_bloody_effect_level = m_bloody;
        g_play_state = {};
        g_paused = 0;
        step(false, false, 1.0f);
        math_rand_seed();
    }

    static DecalParams pool_at(const D3DXVECTOR3& point)
    {
        DecalParams params{};
        params.kind = 0;
        params.material = GROUND_DECAL_MATERIAL;
        params.colour = 0xFF550A00;
        params.point = point;
        params.heading = 0.3f;
        params.size = 2.0f;
        params.lifetime = 100.0f;
        return params;
    }

    static GoXx& make(const DecalParams& params)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        goxx_init_ground_decal(params, *object);
        return *object;
    }

    static bool dead(const GoBase& object) { return (object.flags & GO_FLAG_DEAD) != 0; }
    static std::uint8_t alpha_of(const BatchVertex& vertex) { return vertex.diffuse >> 24; }

    // The player standing on the ground at the point.
    static GoActor& player_at(const D3DXVECTOR3& feet)
    {
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        EXPECT_NE(actor, nullptr);
        matrix_set_position(actor->world, feet);
        actor->ground_height = feet.y;
        actor->on_ground = 1;
        g_player = actor;
        return *actor;
    }

    std::uint8_t m_bloody = 0;
    TriangleBatch m_saved_batches[TRI_BATCH_COUNT]{};
};

} // namespace

// ---- Fading in and out ----------------------------------------------------------------------------

// A pool on a flat floor, 100 ticks of life, drawn once after a step that brings it to the age:
// nothing while it waits, fading in over 6 ticks and out over the last 50, full to the end without
// expiry, and gone at its lifetime.
TEST_F(GroundDecalTest, AlphaOverItsLife)
{
    const struct {
        const char* name;
        std::uint8_t start_delay;
        std::uint8_t no_expiry;
        float age;
        bool drawn;
        std::uint8_t alpha;
    } cases[] = {
        {"waiting", 2, 0, 1.0f, false, 0},
        {"born", 0, 0, 0.0f, true, 0},
        {"half faded in", 0, 0, 3.0f, true, k_half_alpha},
        {"faded in", 0, 0, 6.0f, true, k_full_alpha},
        {"before its last 50 ticks", 0, 0, 50.0f, true, k_full_alpha},
        {"half faded out", 0, 0, 75.0f, true, k_half_alpha},
        {"without expiry near its lifetime", 0, 1, 99.0f, true, k_full_alpha},
        {"without expiry past its lifetime", 0, 1, 150.0f, true, k_full_alpha},
        {"at its lifetime", 0, 0, 100.0f, false, 0},
    };
    add_mesh(floor_at(0.0f), "A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecalParams params = pool_at({0.0f, 1.0f, 0.0f});
        params.start_delay = c.start_delay;
        params.no_expiry = c.no_expiry;
        GoXx& object = make(params);
        ASSERT_FALSE(dead(object));
        g_tri_batches[0].count = 0;
        step(true, true, c.age);
        object.Update();
        const GroundDecal& decal = object.area<GroundDecal>();
        if (!c.drawn) {
            EXPECT_EQ(g_tri_batches[0].count, 0u);
            EXPECT_EQ(dead(object), c.start_delay == 0);
            EXPECT_EQ(decal.params.start_delay, c.start_delay == 0 ? 0 : c.start_delay - 1);
            continue;
        }
        ASSERT_FALSE(dead(object));
        ASSERT_EQ(g_tri_batches[0].count, decal.triangle_count);
        for (std::uint32_t i = 0; i < 3 * decal.triangle_count; ++i) {
            EXPECT_EQ(alpha_of(g_tri_batches[0].vertices[i]), c.alpha);
            EXPECT_EQ(g_tri_batches[0].vertices[i].diffuse & 0xFFFFFF, 0x550A00u);
        }
        go_kill(object);
    }
}

// On a slope the corners at the centre's height get the full intensity and those half a unit
// above or below none; the batch gets the cut corners with their u and v as the decal keeps them.
TEST_F(GroundDecalTest, SlopeCornersAwayFromTheCentreAreTransparent)
{
    // Rising 0.5 a unit along x, its corners one unit apart.
    add_mesh(
        qco_quad({-2.0f, -1.0f, -2.0f}, {-2.0f, -1.0f, 2.0f}, {2.0f, 1.0f, 2.0f}, {2.0f, 1.0f, -2.0f}, 4),
        "A");
    GoXx& object = make(pool_at({0.0f, 1.0f, 0.0f}));
    ASSERT_FALSE(dead(object));
    step(false, true, 10.0f);
    object.Update();
    const GroundDecal& decal = object.area<GroundDecal>();
    ASSERT_EQ(g_tri_batches[0].count, decal.triangle_count);
    int level = 0, sloped = 0;
    for (std::uint32_t i = 0; i < 3 * decal.triangle_count; ++i) {
        const BatchVertex& copied = g_tri_batches[0].vertices[i];
        const BatchVertex& kept = decal.mesh->vertices[i];
        EXPECT_EQ(std::make_tuple(copied.x, copied.y, copied.z, copied.u, copied.v),
                  std::make_tuple(kept.x, kept.y, kept.z, kept.u, kept.v));
        if (std::fabs(copied.y) < 1e-4f) {
            ++level;
            EXPECT_EQ(alpha_of(copied), k_full_alpha);
            EXPECT_NEAR(decal.mesh->intensity[i], 0.8745098f, 1e-6f);
        } else {
            ++sloped;
            EXPECT_EQ(alpha_of(copied), 0);
        }
    }
    EXPECT_GT(level, 0);
    EXPECT_GT(sloped, 0);
}

// ---- The batch ------------------------------------------------------------------------------------

// A batch with 2 free triangles takes 2 of the decal's; a full one kills the decal and is left as
// it was.
TEST_F(GroundDecalTest, TheBatchTakesWhatFitsAndAFullOneKills)
{
    add_mesh(tiled_floor(0.0f, 10.0f, 20), "A");
    GoXx& object = make(pool_at({0.0f, 1.0f, 0.0f}));
    ASSERT_FALSE(dead(object));
    const GroundDecal& decal = object.area<GroundDecal>();
    ASSERT_GT(decal.triangle_count, 2u);
    TriangleBatch& batch = g_tri_batches[0];
    batch.count = k_batch_capacity - 2;
    step(false, true, 10.0f);
    object.Update();
    EXPECT_FALSE(dead(object));
    EXPECT_EQ(batch.count, k_batch_capacity);
    const BatchVertex& first = batch.vertices[3 * (k_batch_capacity - 2)];
    EXPECT_EQ(std::make_tuple(first.x, first.z, first.u, first.v),
              std::make_tuple(decal.mesh->vertices[0].x, decal.mesh->vertices[0].z, decal.mesh->vertices[0].u,
                              decal.mesh->vertices[0].v));
    object.Update();
    EXPECT_TRUE(dead(object));
    EXPECT_EQ(batch.count, k_batch_capacity);
}

// ---- Marking the player ---------------------------------------------------------------------------

// A pool of size 2 marks a player within 0.55 of its centre, standing on ground within 0.05 of
// its height, on whole ticks that are not paused, before its last 50 ticks.
TEST_F(GroundDecalTest, MarkingThePlayer)
{
    const struct {
        const char* name;
        std::uint8_t slime;
        std::uint8_t marks;
        std::uint8_t no_expiry;
        float age;
        D3DXVECTOR3 feet;
        bool in_air;
        bool paused;
        std::uint8_t special;
        D3DCOLOR colour;
        std::uint16_t prints;
    } cases[] = {
        {"slime", 1, 1, 0, 10.0f, {0.2f, 0.0f, 0.2f}, false, false, 55, 0xFFFFFF, 0},
        {"a light pool", 0, 1, 0, 10.0f, {0.2f, 0.0f, 0.2f}, false, false, 0, 0x550A00, 45},
        {"a pool without the byte (dark, or little blood)",
         0,
         0,
         0,
         10.0f,
         {},
         false,
         false,
         0,
         k_unmarked,
         0},
        {"in the air", 0, 1, 0, 10.0f, {}, true, false, 0, k_unmarked, 0},
        {"0.06 above", 0, 1, 0, 10.0f, {0.0f, 0.06f, 0.0f}, false, false, 0, k_unmarked, 0},
        {"0.04 above", 0, 1, 0, 10.0f, {0.0f, 0.04f, 0.0f}, false, false, 0, 0x550A00, 45},
        {"beyond size x 0.275", 0, 1, 0, 10.0f, {0.4f, 0.0f, 0.4f}, false, false, 0, k_unmarked, 0},
        {"in its last 50 ticks", 0, 1, 0, 50.0f, {}, false, false, 0, k_unmarked, 0},
        {"without expiry, long after", 0, 1, 1, 500.0f, {}, false, false, 0, 0x550A00, 45},
        {"paused", 0, 1, 0, 10.0f, {}, false, true, 0, k_unmarked, 0},
    };
    add_mesh(floor_at(0.0f), "A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecalParams params = pool_at({0.0f, 1.0f, 0.0f});
        params.slime = c.slime;
        params.marks_player = c.marks;
        params.no_expiry = c.no_expiry;
        GoXx& object = make(params);
        ASSERT_FALSE(dead(object));
        object.area<GroundDecal>().age = c.age;
        GoActor& player = player_at(c.feet);
        player.on_ground = c.in_air ? 0 : 1;
        g_play_state.footprint_colour = k_unmarked;
        g_play_state.special_footprint_count = 0;
        g_paused = c.paused;
        step(true, false, 1.0f);
        object.Update();
        g_paused = 0;
        EXPECT_EQ(g_play_state.special_footprint_count, c.special);
        EXPECT_EQ(g_play_state.footprint_colour, c.colour);
        EXPECT_EQ(player.footprint_count, c.prints);
        go_kill(object);
        go_kill(player);
    }
}

// Marking waits for a player and for whole ticks.
TEST_F(GroundDecalTest, NoMarkingWithoutAPlayerOrBetweenTicks)
{
    add_mesh(floor_at(0.0f), "A");
    DecalParams params = pool_at({0.0f, 1.0f, 0.0f});
    params.marks_player = 1;
    GoXx& object = make(params);
    step(true, false, 1.0f);
    object.Update();
    EXPECT_EQ(g_play_state.footprint_colour, k_unmarked);
    GoActor& player = player_at({0.0f, 0.0f, 0.0f});
    step(false, true, 0.5f);
    object.Update();
    EXPECT_EQ(player.footprint_count, 0);
    step(true, false, 0.5f);
    object.Update();
    EXPECT_EQ(player.footprint_count, 45);
}

// ---- Spawners -------------------------------------------------------------------------------------

// A bounce spot: batch 1 or 2 at the point itself, three quarters of 250-286 ticks (+120 when
// bloody), sized in its range, never marking.
TEST_F(GroundDecalTest, BounceSpots)
{
    add_mesh(floor_at(0.0f), "A");
    for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{2}}) {
        SCOPED_TRACE(level);
        g_bloody_effect_level = level;
        const float shortest = (level >= 2 ? 370.0f : 250.0f) * 0.75f;
        bool kinds[3] = {};
        for (int i = 0; i < 24; ++i) {
            const D3DXVECTOR3 point(0.5f, 0.4f, -0.5f);
            goxx_spawn_ground_decal(point, 0xFF804020, 1.0f, 2.0f);
            const std::vector<GoXx*> spots = xx_objects_of(GOXX_GROUND_DECAL);
            ASSERT_EQ(spots.size(), 1u);
            ASSERT_FALSE(dead(*spots[0]));
            const DecalParams& spot = spots[0]->area<GroundDecal>().params;
            ASSERT_TRUE(spot.kind == 1 || spot.kind == 2) << spot.kind;
            kinds[spot.kind] = true;
            EXPECT_GE(spot.lifetime, shortest);
            EXPECT_LE(spot.lifetime, shortest + 36.0f * 0.75f);
            EXPECT_EQ(spot.point, point);
            EXPECT_TRUE(spot.heading >= -k_pi && spot.heading < k_pi);
            EXPECT_TRUE(spot.size >= 1.0f && spot.size < 2.0f);
            EXPECT_EQ(spot.marks_player, 0);
            EXPECT_EQ(spot.no_expiry, 0);
            EXPECT_EQ(spot.colour, 0xFF804020u);
            EXPECT_EQ(spot.material, GROUND_DECAL_MATERIAL);
            obj_destroy_all();
            add_mesh(floor_at(0.0f), "A");
        }
        EXPECT_TRUE(kinds[1] && kinds[2]);
    }
}

// The mark of batch 9: its colour, a quarter above the point, unturned, for the ticks given.
TEST_F(GroundDecalTest, Kind9Marks)
{
    add_mesh(floor_at(0.0f), "A");
    goxx_spawn_decal_kind9({1.0f, 0.5f, 2.0f}, 77, 1.5f);
    const std::vector<GoXx*> marks = xx_objects_of(GOXX_GROUND_DECAL);
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_FALSE(dead(*marks[0]));
    const DecalParams& mark = marks[0]->area<GroundDecal>().params;
    EXPECT_EQ(mark.kind, 9u);
    EXPECT_EQ(mark.colour, 0xFFFF7F3Fu);
    EXPECT_EQ(mark.point, D3DXVECTOR3(1.0f, 0.75f, 2.0f));
    EXPECT_EQ(mark.heading, 0.0f);
    EXPECT_EQ(mark.size, 1.5f);
    EXPECT_EQ(mark.lifetime, 77.0f);
}

// Over water a bounce spot is one splash puff of the dust image and no decal; more than 5 units
// above the ground it is nothing that lives.
TEST_F(GroundDecalTest, BounceSpotOverWaterOrHighAbove)
{
    IDirect3DTexture8* const saved = g_texture_handles[GOXX_DUST_IMAGE];
    g_texture_handles[GOXX_DUST_IMAGE] = reinterpret_cast<IDirect3DTexture8*>(std::uintptr_t{0x4570});
    g_play_state.water_mode = 1;
    add_mesh(floor_at(2.0f), "B");
    add_mesh(floor_at(0.0f), "A");
    goxx_spawn_ground_decal({0.0f, 1.0f, 0.0f}, 0xFF804020, 1.0f, 2.0f);
    EXPECT_TRUE(xx_objects_of(GOXX_GROUND_DECAL).empty());
    const std::vector<GoXx*> splashes = xx_objects_of(GOXX_SPRITE_PARTICLE);
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_EQ(splashes[0]->area<SpriteParticle>().texture, g_texture_handles[GOXX_DUST_IMAGE]);
    g_texture_handles[GOXX_DUST_IMAGE] = saved;

    obj_destroy_all();
    g_play_state.water_mode = 0;
    add_mesh(floor_at(0.0f), "A");
    goxx_spawn_ground_decal({0.0f, 5.5f, 0.0f}, 0xFF804020, 1.0f, 2.0f);
    goxx_spawn_blood_pools(2, 0xFF804020, 0, 1.0f, 2.0f, {0.0f, 5.5f, 0.0f}, 0.0f, false, false);
    for (GoXx* object : xx_objects_of(GOXX_GROUND_DECAL))
        EXPECT_TRUE(dead(*object));
}

// ---- Refused at creation --------------------------------------------------------------------------

// A decal that would index past the batches, has no inverse matrix or would cut NaN coordinates
// dies at once, holding nothing and touching no batch.
TEST_F(GroundDecalTest, UnsoundDecalsDieAtCreation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::uint32_t kind;
        float size;
        float heading;
        D3DXVECTOR3 point;
    } cases[] = {
        {"kind 11", 11, 2.0f, 0.0f, {0.0f, 1.0f, 0.0f}},
        {"size 0", 0, 0.0f, 0.0f, {0.0f, 1.0f, 0.0f}},
        {"a negative size", 0, -1.0f, 0.0f, {0.0f, 1.0f, 0.0f}},
        {"a NaN heading", 0, 2.0f, nan, {0.0f, 1.0f, 0.0f}},
        {"an endless size", 0, infinity, 0.0f, {0.0f, 1.0f, 0.0f}},
        {"a NaN point", 0, 2.0f, 0.0f, {nan, 1.0f, 0.0f}},
    };
    add_mesh(floor_at(0.0f), "A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecalParams params = pool_at(c.point);
        params.kind = c.kind;
        params.size = c.size;
        params.heading = c.heading;
        GoXx& object = make(params);
        EXPECT_TRUE(dead(object));
        EXPECT_EQ(object.area<GroundDecal>().mesh, nullptr);
        EXPECT_EQ(g_goxx_live_count[GOXX_GROUND_DECAL], 1);
        step(true, true, 1.0f);
        object.Update();
        for (const TriangleBatch& batch : g_tri_batches)
            EXPECT_EQ(batch.count, 0u);
        obj_destroy_all();
        add_mesh(floor_at(0.0f), "A");
    }
}

// ---- The falling blob -----------------------------------------------------------------------------

class FallingBlobTest : public GroundDecalTest {
protected:
    static GoXx& blob_at(const D3DXVECTOR3& position)
    {
        GoXx& object = *obj_create<GoXx>(g_pool_xx);
        goxx_set_subtype(object, GOXX_FALLING_BLOB);
        D3DXMatrixIdentity(&object.world);
        matrix_set_position(object.world, position);
        go_set_velocity(object, {0.0f, 0.0f, 0.0f});
        object.area<FallingBlob>().previous = position;
        return object;
    }
};

// It falls 0.0025 a tick faster each whole tick, lands on a set-C floor at its position of the
// tick before, lays one slime pool there and then waits.
TEST_F(FallingBlobTest, FallsLandsOnSetCAndLaysOneSlimePool)
{
    add_mesh(floor_at(0.0f), "AC");
    GoXx& blob = blob_at({0.0f, 1.0f, 0.0f});
    step(true, false, 1.0f);
    for (int tick = 1; tick <= 3; ++tick) {
        blob.Update();
        EXPECT_NEAR(go_velocity(blob).y, -0.0025f * static_cast<float>(tick), 1e-6f);
    }
    const auto& state = blob.area<FallingBlob>();
    int ticks = 3;
    while (!state.landed && ticks < 200) {
        blob.Update();
        ++ticks;
    }
    ASSERT_TRUE(state.landed);
    const D3DXVECTOR3 landed_at = matrix_position(blob.world);
    EXPECT_GT(landed_at.y, 0.0f);
    EXPECT_EQ(state.previous, landed_at);
    std::vector<GoXx*> pools = xx_objects_of(GOXX_GROUND_DECAL);
    ASSERT_EQ(pools.size(), 1u);
    const DecalParams& pool = pools[0]->area<GroundDecal>().params;
    EXPECT_EQ(pool.slime, 1);
    EXPECT_EQ(pool.colour, 0x8040FF00u);
    EXPECT_TRUE(pool.size >= 3.5f && pool.size < 4.5f);
    for (int tick = 0; tick < 10; ++tick)
        blob.Update();
    EXPECT_EQ(matrix_position(blob.world), landed_at);
    EXPECT_EQ(xx_objects_of(GOXX_GROUND_DECAL).size(), 1u);
    EXPECT_FALSE(dead(blob));
}

// Set A alone does not stop it; while paused it stands still.
TEST_F(FallingBlobTest, OnlySetCStopsItAndPauseHoldsIt)
{
    add_mesh(floor_at(0.0f), "A");
    GoXx& blob = blob_at({0.0f, 0.2f, 0.0f});
    go_set_velocity(blob, {0.0f, -0.1f, 0.0f});
    g_paused = 1;
    step(true, true, 1.0f);
    blob.Update();
    EXPECT_EQ(matrix_position(blob.world).y, 0.2f);
    g_paused = 0;
    for (int tick = 0; tick < 10; ++tick)
        blob.Update();
    EXPECT_FALSE(blob.area<FallingBlob>().landed);
    EXPECT_LT(matrix_position(blob.world).y, 0.0f);
}

// A linked object whose flag byte is 0 ends the blob; one with a flag set, or one gone, does not.
TEST_F(FallingBlobTest, ALinkedObjectWithFlagByte0EndsIt)
{
    const struct {
        const char* name;
        std::uint8_t flags;
        bool deleted;
        bool ends;
    } cases[] = {
        {"flag byte 0", 0, false, true},
        {"still new", GO_FLAG_NEW, false, false},
        {"gone", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoXx& linked = *obj_create<GoXx>(g_pool_xx);
        GoXx& blob = blob_at({0.0f, 5.0f, 0.0f});
        blob.area<FallingBlob>().linked = ObjHandle<GoBase>(&linked);
        linked.flags = c.flags;
        if (c.deleted) {
            go_kill(linked);
            obj_sweep_dead();
        }
        step(true, false, 1.0f);
        blob.Update();
        EXPECT_EQ(dead(blob), c.ends);
        obj_destroy_all();
    }
}

// ---- The family's rows together -------------------------------------------------------------------

// With the pool full every spawner makes nothing and no live count moves; a world clear takes
// every count back to where it stood, bursts, decals and blobs among the objects.
TEST_F(GroundDecalTest, FullPoolAndWorldClearKeepTheLiveCounts)
{
    add_mesh(floor_at(0.0f), "AC");
    const auto spawn_all = [] {
        const D3DXVECTOR3 point(0.0f, 1.0f, 0.0f);
        goxx_spawn_item_sparkle(point, 0.0f, 0.01f, false, 30);
        goxx_spawn_burst_particles(point, 0.0f, 1.0f, 0.05f, 0.0f);
        goxx_spawn_streak_sparks(0.1f, point, {0.02f, 0.06f}, {0.05f, 0.1f}, {-3.0f, 3.0f});
        goxx_spawn_ground_decal(point, 0xFF804020, 1.0f, 2.0f);
        goxx_spawn_decal_kind9(point, 100, 1.0f);
        goxx_spawn_blood_pools(3, 0xFF804020, 24, 1.0f, 2.0f, point, 0.5f, false, false);
    };
    std::int32_t before[GOXX_SUBTYPE_COUNT];
    std::copy(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), before);
    spawn_all();
    GoXx& blob = *obj_create<GoXx>(g_pool_xx);
    goxx_set_subtype(blob, GOXX_FALLING_BLOB);
    EXPECT_EQ(g_goxx_live_count[GOXX_BURST_PARTICLE], before[GOXX_BURST_PARTICLE] + 18);
    EXPECT_EQ(g_goxx_live_count[GOXX_GROUND_DECAL], before[GOXX_GROUND_DECAL] + 5);
    EXPECT_EQ(g_goxx_live_count[GOXX_FALLING_BLOB], before[GOXX_FALLING_BLOB] + 1);
    obj_destroy_all();
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(g_goxx_live_count)));

    add_mesh(floor_at(0.0f), "AC");
    while (obj_create<GoXx>(g_pool_xx) != nullptr) {
    }
    spawn_all();
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(g_goxx_live_count)));
    EXPECT_EQ(g_pool_xx.count, g_pool_xx.capacity);
}

// A killed decal stays listed until the sweep deletes it with its triangles.
TEST_F(GroundDecalTest, AKilledDecalWaitsForTheSweep)
{
    add_mesh(floor_at(0.0f), "A");
    GoXx& object = make(pool_at({0.0f, 1.0f, 0.0f}));
    go_kill(object);
    EXPECT_EQ(xx_objects_of(GOXX_GROUND_DECAL).size(), 1u);
    obj_sweep_dead();
    EXPECT_TRUE(xx_objects_of(GOXX_GROUND_DECAL).empty());
    EXPECT_EQ(g_goxx_live_count[GOXX_GROUND_DECAL], 0);
}
