// The script weather: rain with ripples, a fog bank, a rising cloud, flakes and motes round the
// camera for a stretch of whole ticks.
#include "doubles/physics_world.h"
#include "game/g_image_table.h"
#include "gfx/g_ripple.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The camera's eye and target are set in SetUp. from_view_point measures from points on the line
// between them, and player() puts the actor that rain falls round at k_player_at.
const D3DXVECTOR3 k_eye(0.0f, 5.0f, -10.0f);
const D3DXVECTOR3 k_target(0.0f, 1.0f, 0.0f);
const D3DXVECTOR3 k_player_at(1.0f, 0.6f, 2.0f);

class XxWeatherTest : public ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        renderer_set_camera(k_eye, k_target);
        renderer_update_camera();
        // The scene list holds one record, chosen as index 0, before any effect is made.
        const SceneListRecord scenes[] = {{.path = "s_10\\s_1000\\"}};
        set_scenes(scenes, 0);
    }
    void TearDown() override
    {
        // Cleared before the objects go, so g_player never points at an actor that obj_destroy_all
        // has removed.
        g_player = nullptr;
        obj_destroy_all();
        ScriptWorldTest::TearDown();
        // Zeroed last, after the world's teardown, so no count made during the case carries into
        // the next one.
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }

    // A floor 40 units wide at y 0, centred on x.
    void floor_at(float x)
    {
        std::vector<ArchiveSource> files;
        // The quad spans 20 either side of its position, so floor_at(100) covers x 80 to 120, well
        // away from rain falling round the player at x 1.
        const PhysicsMesh floor{.name = "Floor",
                                .triangles = qco_quad({-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}),
                                .position = {x, 0.0f, 0.0f}};
        std::vector<MapObjectDesc> records{physics_mesh_record(floor, files)};
        place_meshes(std::move(records), std::move(files));
    }

    static void player()
    {
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        ASSERT_NE(actor, nullptr);
        // Placed at k_player_at, which the ripple checks measure from.
        matrix_set_position(actor->world, k_player_at);
        g_player = actor;
    }

    // Rain goes through goxx_init_script_effect with its start delay, its duration in whole ticks
    // and the ring ripples laid by each landed drop; the first field is left empty.
    static GoXx& rain(std::uint32_t delay, std::uint32_t duration, std::uint32_t ripples)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        goxx_init_script_effect(*object, ScriptEffectParams{{}, delay, duration, ripples});
        return *object;
    }

    // The other kinds go through goxx_init_script_weather. Their duration is signed, unlike
    // rain's.
    static GoXx& weather(GoXxSubtype subtype, std::int32_t duration)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        goxx_init_script_weather(*object, subtype, {}, duration);
        return *object;
    }

    // Every tick is whole, and GO_FLAG_NEW is cleared before each Update, so the effect steps the
    // same way from its first call to its last.
    static void tick(GoXx& object, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            g_whole_tick = 1;
            object.flags &= static_cast<std::uint8_t>(~GO_FLAG_NEW);
            object.Update();
        }
    }

    static bool dead(const GoXx& object) { return (object.flags & GO_FLAG_DEAD) != 0; }
};

// Collects every live sprite particle in the order goxx_for_each_live visits them. The effects'
// streaks, banks and flecks are all counted this way.
std::vector<GoXx*> particles()
{
    std::vector<GoXx*> found;
    goxx_for_each_live(GOXX_SPRITE_PARTICLE, [&](GoXx& p) { found.push_back(&p); });
    return found;
}

// Only ripples of kind RIPPLE_RING among the pool's active entries are counted.
int rings()
{
    int count = 0;
    for (std::int32_t i = 0; i < g_pool_ripple.count; ++i)
        count += static_cast<const Ripple*>(g_pool_ripple.active[i])->kind == RIPPLE_RING;
    return count;
}

// The distance of the point, on the horizontal, from the eye-target line's point at the fraction.
float from_view_point(const D3DXVECTOR3& at, float fraction, float lift = 0.0f)
{
    // At fraction 0.5 the centre is (0, 3, -5), halfway from the eye (0, 5, -10) to the target (0,
    // 1, 0), and lift raises it. Only x and z enter the distance.
    const D3DXVECTOR3 centre = k_eye + (k_target - k_eye) * fraction + D3DXVECTOR3(0.0f, lift, 0.0f);
    return std::hypot(at.x - centre.x, at.z - centre.z);
}

} // namespace

// Every kind counts its whole ticks and dies at its duration, made particles or not; rain waits
// out its start delay first. A duration of 0 dies on the first tick.
TEST_F(XxWeatherTest, EachKindDiesAtItsDurationWithOrWithoutAMap)
{
    // Each row gives a kind, a start delay (used by rain only) and a duration. The rows with
    // duration 0 check the death on the first tick.
    const struct {
        GoXxSubtype subtype;
        std::uint32_t delay;
        std::int32_t duration;
    } cases[] = {
        {GOXX_SCRIPT_EFFECT, 0, 5}, {GOXX_SCRIPT_EFFECT, 3, 5}, {GOXX_SCRIPT_FOG, 0, 5},
        {GOXX_SCRIPT_CLOUD, 0, 5},  {GOXX_SCRIPT_FLAKES, 0, 5}, {GOXX_SCRIPT_MOTES, 0, 5},
        {GOXX_SCRIPT_MOTES, 0, 0},  {GOXX_SCRIPT_FOG, 0, 0},
    };
    for (const bool map : {false, true}) {
        if (map) floor_at(0.0f);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "subtype " << c.subtype << " delay " << c.delay << " duration "
                                            << c.duration << (map ? " on the map" : " without a map"));
            GoXx& effect = c.subtype == GOXX_SCRIPT_EFFECT
                               ? rain(c.delay, static_cast<std::uint32_t>(c.duration), 1)
                               : weather(c.subtype, c.duration);
            // Lives is the delay plus the duration, with at least one tick. Delay 3 and duration 5
            // give 8, so 7 ticks keep the effect alive and the 8th kills it; duration 0 gives 1,
            // so it dies on the first tick.
            const int lives = static_cast<int>(c.delay) + std::max(c.duration, 1);
            tick(effect, lives - 1);
            EXPECT_FALSE(dead(effect));
            // Paused ticks still call Update, but they must not count toward the lifetime.
            g_paused = 1;
            tick(effect, 3);
            g_paused = 0;
            EXPECT_FALSE(dead(effect)) << "paused ticks do not count";
            tick(effect);
            EXPECT_TRUE(dead(effect));
            // Without a map no particle is made at all; on the map each kind has made at least one
            // by the time it dies.
            EXPECT_EQ(particles().empty(), !map);
            obj_destroy_all();
            // obj_destroy_all also removed the map's objects, so they are loaded again before the
            // next row.
            if (map) scene_load_objects(WORLD_MAP_STEM);
        }
    }
}

// Rain's eight drops a tick fall round the player; each that meets the ground lays its ring
// ripples there; a streak comes every fourth tick, the texture four times across it.
TEST_F(XxWeatherTest, RainRipplesWhereItsDropsLandAndDrawsStreaks)
{
    floor_at(0.0f);
    player();
    GoXx& effect = rain(0, 100, 2);
    tick(effect);
    // Eight drops with two rings each give 16 rings on the first tick.
    EXPECT_EQ(rings(), 16);
    for (std::int32_t i = 0; i < g_pool_ripple.count; ++i) {
        const Ripple& ring = *static_cast<const Ripple*>(g_pool_ripple.active[i]);
        // Rings lie at y 0.3, above the floor at 0, and within 12.5 of the player on x and z, with
        // 0.75 to spare.
        EXPECT_NEAR(ring.position.y, 0.3f, 1e-4f);
        EXPECT_LE(std::fabs(ring.position.x - k_player_at.x), 12.5f + 0.75f);
        EXPECT_LE(std::fabs(ring.position.z - k_player_at.z), 12.5f + 0.75f);
        EXPECT_EQ(ring.half_size, 0.25f);
    }
    ASSERT_EQ(particles().size(), 1u);
    // The streak made on tick 1 is alone through ticks 2 to 4, and the second comes on tick 5, one
    // every fourth tick.
    tick(effect, 3);
    EXPECT_EQ(particles().size(), 1u);
    tick(effect);
    EXPECT_EQ(particles().size(), 2u);

    const SpriteParticle& streak = particles().back()->area<SpriteParticle>();
    EXPECT_EQ(streak.texture, g_texture_handles[41]);
    EXPECT_EQ(streak.material, 0x46C1u);
    EXPECT_EQ(streak.row, 11u);
    EXPECT_GE(streak.lifetime, 10.0f);
    EXPECT_LE(streak.lifetime, 14.0f);
    float u_max = 0.0f, v_max = 0.0f;
    for (const QuadVertex& vertex : streak.quad) {
        u_max = std::max(u_max, vertex.u);
        v_max = std::max(v_max, vertex.v);
    }
    // u and v both reach 4, so the texture repeats four times across the quad.
    EXPECT_EQ(u_max, 4.0f);
    EXPECT_EQ(v_max, 4.0f);
    const D3DXVECTOR3 at = matrix_position(particles().back()->world);
    // The streak lies within 5.5, with 0.6 to spare, of the view line on the horizontal, measured
    // at fraction 0.5 or 0.55, whichever is nearer.
    const float spread = std::min(from_view_point(at, 0.5f), from_view_point(at, 0.55f));
    EXPECT_LT(spread, 5.5f + 0.6f);
}

// Drops that miss the ground, rain of no ripples per drop and rain without a player lay no
// ripples, but still draw their streaks; a full ripple pool ends a drop's ripples.
TEST_F(XxWeatherTest, RainWithoutGroundRipplesOrPlayerDrawsStreaksOnly)
{
    const struct {
        const char* name;
        float floor_x;
        bool with_player;
        std::uint32_t ripples;
        int rings;
    } cases[] = {
        {"the ground far away", 100.0f, true, 1, 0},
        {"no ripples per drop", 0.0f, true, 0, 0},
        {"no player", 0.0f, false, 1, 0},
        {"more ripples than the pool holds", 0.0f, true, 100000, RIPPLE_POOL_SIZE},
    };
    // Five ticks give two streaks, on ticks 1 and 5, in every row, so only the ring count varies.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_at(c.floor_x);
        if (c.with_player) player();
        GoXx& effect = rain(0, 100, c.ripples);
        // With 100000 ripples per drop the rings fill the pool, and the count stops at
        // RIPPLE_POOL_SIZE.
        tick(effect, 5);
        EXPECT_EQ(rings(), c.rings);
        EXPECT_EQ(particles().size(), 2u);
        // Cleared before the objects go, so a row without a player does not inherit the last row's
        // actor.
        g_player = nullptr;
        obj_destroy_all();
    }
}

// Rain waits out its start delay before its first drops and streak.
TEST_F(XxWeatherTest, RainWaitsOutItsDelay)
{
    floor_at(0.0f);
    player();
    GoXx& effect = rain(3, 100, 1);
    // The three ticks of delay lay nothing. The fourth brings the first eight drops, one ring
    // each, and the first streak.
    tick(effect, 3);
    EXPECT_EQ(rings(), 0);
    EXPECT_TRUE(particles().empty());
    tick(effect);
    EXPECT_EQ(rings(), 8);
    EXPECT_EQ(particles().size(), 1u);
}

// The fog bank's one particle stays before the camera: moving the camera's target moves it by the
// same amount, plus the tick's drift.
TEST_F(XxWeatherTest, TheFogBankFollowsTheCamera)
{
    floor_at(0.0f);
    // The particle's lifetime matches the 600 given to the bank, with its phases ending at 200 and
    // 400.
    GoXx& fog = weather(GOXX_SCRIPT_FOG, 600);
    tick(fog);
    ASSERT_EQ(particles().size(), 1u);
    GoXx& particle = *particles().front();
    const SpriteParticle& record = particle.area<SpriteParticle>();
    EXPECT_EQ(record.texture, g_texture_handles[42]);
    EXPECT_EQ(record.lifetime, 600.0f);
    EXPECT_EQ(record.phase1_end, 200.0f);
    EXPECT_EQ(record.phase2_end, 400.0f);
    EXPECT_EQ(record.scale_keys[0], 7.0f);
    const D3DXVECTOR3 first = matrix_position(particle.world);

    const D3DXVECTOR3 shift(1.0f, 0.5f, -2.0f);
    // Only the target moves. The particle must move by the same shift plus the bank's drift_step
    // for the tick.
    g_camera_state.target = k_target + shift;
    tick(fog);
    const ScriptWeather& bank = fog.area<ScriptWeather>();
    // What is left after taking off the shift must be the bank's own drift.
    const D3DXVECTOR3 moved = matrix_position(particle.world) - first - shift;
    EXPECT_NEAR(moved.x, bank.drift_step.x, 1e-5f);
    EXPECT_NEAR(moved.y, bank.drift_step.y, 1e-5f);
    EXPECT_NEAR(moved.z, bank.drift_step.z, 1e-5f);
    EXPECT_EQ(particles().size(), 1u) << "one particle for the bank";

    // A particle gone from under it is placed no more.
    go_kill(particle);
    // Once the swept particle is gone, the bank places nothing, and it makes no new particle
    // either.
    obj_sweep_dead();
    tick(fog);
    EXPECT_TRUE(particles().empty());
}

// The cloud rises once; flakes and motes come every sixteenth tick with the values of their row.
TEST_F(XxWeatherTest, TheCloudOnceFlakesAndMotesEverySixteenthTick)
{
    floor_at(0.0f);
    // Forty ticks still yield one particle, because the cloud rises only once.
    GoXx& cloud = weather(GOXX_SCRIPT_CLOUD, 100);
    tick(cloud, 40);
    ASSERT_EQ(particles().size(), 1u);
    const SpriteParticle& puff = particles().front()->area<SpriteParticle>();
    EXPECT_EQ(puff.texture, g_texture_handles[GOXX_DUST_IMAGE]);
    EXPECT_GE(puff.lifetime, 100.0f);
    EXPECT_LE(puff.lifetime, 111.0f);
    // The puff rises at 0.006 to 0.018 a tick, and its lifetime falls within 100 to 111.
    const D3DXVECTOR3 rise = go_velocity(*particles().front());
    EXPECT_GE(rise.y, 0.006f);
    EXPECT_LT(rise.y, 0.018f);
    obj_destroy_all();
    scene_load_objects(WORLD_MAP_STEM);

    // Each row gives a kind, its image index and material, the camera offset and scale of its
    // particles, its vertical speed range, and whether it moves sideways.
    const struct {
        GoXxSubtype subtype;
        int image;
        MaterialFlags material;
        float camera_offset, scale;
        float vy_min, vy_max;
        bool drifts; // sideways
    } cases[] = {
        {GOXX_SCRIPT_FLAKES, 43, 0x4641, -0.01f, 0.04f, -0.024f, -0.012f, false},
        {GOXX_SCRIPT_MOTES, 25, 0x46C1, -0.005625f, 0.0225f, 0.012f, 0.024f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype);
        GoXx& effect = weather(c.subtype, 1000);
        // Thirty-three ticks cover ticks 0, 16 and 32, so three flecks are made.
        tick(effect, 33);
        const std::vector<GoXx*> made = particles();
        ASSERT_EQ(made.size(), 3u) << "ticks 0, 16 and 32";
        for (GoXx* p : made) {
            const SpriteParticle& fleck = p->area<SpriteParticle>();
            EXPECT_EQ(fleck.texture, g_texture_handles[c.image]);
            EXPECT_EQ(fleck.material, c.material);
            EXPECT_EQ(fleck.camera_offset, c.camera_offset);
            EXPECT_EQ(fleck.scale_keys[1], c.scale);
            EXPECT_EQ(fleck.phase1_end, 100.0f);
            EXPECT_EQ(fleck.phase2_end, 400.0f);
            EXPECT_GE(fleck.lifetime, 1000.0f);
            EXPECT_LE(fleck.lifetime, 1002.0f);
            const D3DXVECTOR3 v = go_velocity(*p);
            EXPECT_GE(v.y, c.vy_min);
            EXPECT_LT(v.y, c.vy_max);
            // Flakes fall straight, with velocity y from -0.024 to -0.012 and no x or z; motes
            // rise at 0.012 to 0.024 and drift sideways.
            EXPECT_EQ(v.x == 0.0f && v.z == 0.0f, !c.drifts);
            const D3DXVECTOR3 at = matrix_position(p->world);
            // The view line at fraction 0.525 is at y 5 - 4 x 0.525 = 2.9. With 3 added that gives
            // 5.9, and each fleck lies within 6.25 of it.
            EXPECT_LT(std::fabs(at.y - (k_eye.y + (k_target.y - k_eye.y) * 0.525f + 3.0f)), 6.0f + 0.25f);
        }
        obj_destroy_all();
        // The map's objects are loaded again, since obj_destroy_all removed them along with the
        // flecks.
        scene_load_objects(WORLD_MAP_STEM);
    }
}
