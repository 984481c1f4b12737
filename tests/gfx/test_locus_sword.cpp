/*
 * Tests the sword-trail object GoLocusSword and its spawn call actor_spawn_sword_trail under the
 * TrailTest fixture. Each test starts a trail for the fixture's owner m_owner, drives it with
 * Update and set_steps, then inspects its fields, the object pools, the GoXx effects it spawns and
 * the render queue. Globals such as texture handles, camera heading, play state and pools are
 * shared, so tests that set texture handles clear them again at the end. The helpers compare
 * vectors, convert D3DVECTOR, and count the updates until a trail dies.
 */
#include "core/errors.h"
#include "locus_sword_fixture.h"
#include "object/xx/xx_local.h"
#include "scenegraph/queued_items.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

namespace {

using ::testing::HasSubstr;

constexpr float k_pi = std::numbers::pi_v<float>;

// Compares each component on its own; the default 1e-4 absorbs the float error of the rotations
// traced below.
void expect_near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Lets D3DVECTOR fields such as sphere centres use D3DXVECTOR3 arithmetic and expect_near.
D3DXVECTOR3 vec(const D3DVECTOR& v)
{
    return {v.x, v.y, v.z};
}

// Counts from 1 and checks after each Update, so a trail killed by its first update returns 1.
// Returns -1 if it is still alive after limit updates.
int updates_until_dead(GoLocusSword& trail, int limit = 100)
{
    for (int n = 1; n <= limit; ++n) {
        trail.Update();
        if (trail.flags & GO_FLAG_DEAD) return n;
    }
    return -1;
}

} // namespace

// Every one of the SWORD_TRAIL_CURVES loaded curves must carry the fixture's frame and segment
// counts.
TEST_F(TrailTest, LoadsTheSixCurves)
{
    for (int n = 0; n < SWORD_TRAIL_CURVES; ++n) {
        EXPECT_EQ(g_sword_trail_curves[n].header.frame_count, TRAIL_TEST_FRAMES) << n;
        EXPECT_EQ(g_sword_trail_curves[n].segments.size(), TRAIL_TEST_SEGMENTS) << n;
    }
}

// With one curve file gone, gfx_load_sword_trails must throw, and the error text must hold the
// missing path and both markers checked below.
TEST_F(TrailTest, AMissingCurveEndsTheStartWithItsTextAndPath)
{
    std::vector<ArchiveSource> files = trail_test_files();
    // Only the sword3 entry is dropped, so the other curves still mount.
    std::erase_if(files, [](const ArchiveSource& file) { return file.path == "data\\effect\\sword3.sl2"; });
    mount(files);
    try {
        gfx_load_sword_trails();
        // Getting here means nothing was thrown, which fails the test.
        FAIL() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_THAT(error.text, HasSubstr("data\\effect\\sword3.sl2"));
        EXPECT_THAT(error.text, HasSubstr("g_gfx(36)"));
        EXPECT_THAT(error.text, HasSubstr("80ff0009h"));
    }
}

// The script value chooses curve, segment and texture by the owner's cast.
TEST_F(TrailTest, CastAndValueChooseCurveSegmentAndTexture)
{
    // Inputs are the owner's cast and the script value; outputs are the expected curve, first
    // frame and texture entry.
    struct Case {
        std::int32_t cast, value, curve, first_frame;
        int image;
    };
    // Distinct non-null fake handles let the texture check tell entries 16, 17 and 22 apart.
    for (int entry : {16, 17, 22})
        g_texture_handles[entry] =
            reinterpret_cast<IDirect3DTexture8*>(static_cast<std::uintptr_t>(0x1000 + entry));
    // Value 256 is segment 0 and starts at frame 0. Adding TRAIL_SEGMENT_SHORT starts at frame 3.
    // Cast 80 with 300 plus short picks curve 1 and entry 17. For cast 13, values 269 and 270 pick
    // entry 22 while 268 stays on 16.
    const Case cases[] = {
        {20, 256, 0, 0, 16},
        {20, 256 + TRAIL_SEGMENT_SHORT, 0, 3, 16},
        {80, 300 + TRAIL_SEGMENT_SHORT, 1, 3, 17},
        {13, 269, 0, 0, 22},
        {13, 270, 0, 0, 22},
        {13, 268, 0, 0, 16},
    };
    for (const Case& c : cases) {
        m_owner->cast = c.cast;
        GoLocusSword* trail = start(c.value);
        ASSERT_NE(trail, nullptr) << c.cast << " " << c.value;
        EXPECT_EQ(trail->curve, c.curve) << c.cast << " " << c.value;
        EXPECT_EQ(trail->frame_time, static_cast<float>(c.first_frame)) << c.value;
        EXPECT_EQ(trail->texture, g_texture_handles[c.image]) << c.cast << " " << c.value;
        EXPECT_EQ(trail->reaction_id, 7u);
        // Each case's trail is killed before the next case starts another.
        go_kill(*trail);
    }
    // The fake handles are cleared so no later test sees them.
    for (int entry : {16, 17, 22})
        g_texture_handles[entry] = nullptr;
}

TEST_F(TrailTest, ASegmentOutsideTheCurveMakesNone)
{
    // 255 lies below the segment range, 256 + TRAIL_TEST_SEGMENTS is one past the last segment,
    // and 100000 is far beyond; each must give nullptr.
    for (std::int32_t value : {255, 256 + static_cast<std::int32_t>(TRAIL_TEST_SEGMENTS), 100000}) {
        EXPECT_EQ(actor_spawn_sword_trail(request(value), *m_owner), nullptr) << value;
    }
    // For the ACTOR_CAST_OWN_TRAIL cast, value 299 also gives no trail.
    m_owner->cast = ACTOR_CAST_OWN_TRAIL;
    EXPECT_EQ(actor_spawn_sword_trail(request(299), *m_owner), nullptr);
    // Failed spawns leave the pool empty and take no reference on the owner.
    EXPECT_EQ(g_pool_locus_sword.count, 0);
    EXPECT_EQ(m_owner->ref_count, 0u);
}

TEST_F(TrailTest, AFullPoolMakesNone)
{
    // Fills the pool to capacity; the assert inside the loop stops it if a spawn fails early.
    while (g_pool_locus_sword.count < g_pool_locus_sword.capacity)
        ASSERT_NE(start(), nullptr);
    EXPECT_EQ(actor_spawn_sword_trail(request(256), *m_owner), nullptr);
}

// The attack: lifetime 0 holds 15 ticks and a strength of 0 lasts the lifetime; the three
// spheres are chained, on the owner's side.
TEST_F(TrailTest, AttachArmsTheChainedAttack)
{
    // The owner's attack id must be copied into the attack shape.
    m_owner->attack_id = 0x01000042;
    GoLocusSword* trail = start();
    // Attaching takes exactly one reference on the owner.
    EXPECT_EQ(m_owner->ref_count, 1u);
    const AttackDesc& attack = trail->attack;
    EXPECT_EQ(attack.shape.hold, LOCUS_SWORD_DEFAULT_LIFETIME);
    EXPECT_EQ(attack.active_ticks, LOCUS_SWORD_DEFAULT_LIFETIME);
    EXPECT_EQ(attack.shape.attack_id, 0x01000042u);
    EXPECT_EQ(attack.shape.radius, LOCUS_SWORD_RADIUS);
    EXPECT_EQ(attack.shape.class_bits, ATTACK_ENEMY_CLASS);
    EXPECT_EQ(attack.element, ATTACK_ELEMENT_NONE);
    EXPECT_FLOAT_EQ(attack.attack_bonus, 3.0f);
    EXPECT_FLOAT_EQ(attack.attack_factor, 1.5f);
    EXPECT_EQ(trail->side, static_cast<std::uint32_t>(COMBAT_SIDE_ENEMY));
    // Three spheres form the chain attack.shape, then hit_shapes[0], then hit_shapes[1], then
    // null.
    EXPECT_EQ(attack.shape.next, &trail->hit_shapes[0]);
    EXPECT_EQ(trail->hit_shapes[0].next, &trail->hit_shapes[1]);
    EXPECT_EQ(trail->hit_shapes[1].next, nullptr);

    // An explicit lifetime of 30 goes to hold and a strength of 4 goes to active_ticks; the second
    // trail takes a second owner reference.
    AniSwordTrailRequest timed = request(256);
    timed.lifetime = 30;
    timed.strength = 4;
    GoLocusSword* other = actor_spawn_sword_trail(timed, *m_owner);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->attack.shape.hold, 30);
    EXPECT_EQ(other->attack.active_ticks, 4);
    EXPECT_EQ(m_owner->ref_count, 2u);
}

TEST_F(TrailTest, ASegmentWhoseFirstFrameIsItsLastDiesOnTheFirstUpdate)
{
    // This segment's first frame is already its last, so the first Update kills the trail and
    // clears HIT_ACTIVE.
    GoLocusSword* trail = start(256 + TRAIL_SEGMENT_SHORT);
    EXPECT_EQ(updates_until_dead(*trail), 1);
    EXPECT_FALSE(trail->attack.shape.class_bits & HIT_ACTIVE);
}

TEST_F(TrailTest, PlaysItsSegmentToTheEnd)
{
    GoLocusSword* trail = start();
    // Frames 0 .. 39 at speed 1: the end frame is 39.
    EXPECT_EQ(updates_until_dead(*trail), 39);
}

TEST_F(TrailTest, ADyingOwnerFadesItOutInAboutSevenTicks)
{
    GoLocusSword* trail = start();
    // An hp of 0.5 counts as dying here. The next update switches fade_rate to the dying rate with
    // fade still at 1, and seven more updates finish the fade.
    m_owner->status.hp = 0.5f;
    trail->Update();
    EXPECT_EQ(trail->fade_rate, LOCUS_SWORD_DYING_FADE);
    EXPECT_EQ(trail->fade, 1.0f);
    EXPECT_EQ(updates_until_dead(*trail), 7);
}

TEST_F(TrailTest, HoldStandsTheFrameForWholeTicks)
{
    GoLocusSword* trail = start();
    // A part tick (0.5) leaves hold at 2. The next two whole ticks use up the hold with frame_time
    // still 0, and only the third whole tick moves to frame 1.
    trail->hold = 2;
    set_steps(false, false, 0.5f);
    trail->Update();
    EXPECT_EQ(trail->hold, 2);
    set_steps(true, false);
    trail->Update();
    trail->Update();
    EXPECT_EQ(trail->frame_time, 0.0f);
    trail->Update();
    EXPECT_EQ(trail->frame_time, 1.0f);
}

// The blade point (2, 0, 0) turned by -(facing) - pi/2 - camera heading from the owner's feet:
// 2.5 radii short of the tip, 0.2 short of it, and their midpoint.
TEST_F(TrailTest, SpheresLieAlongTheBlade)
{
    struct Case {
        float facing, camera_heading;
        D3DXVECTOR3 blade;
    };
    const Case cases[] = {
        {-k_pi / 2.0f, 0.0f, {2.0f, 0.0f, 0.0f}},
        {0.0f, 0.0f, {0.0f, 0.0f, 2.0f}},
        {0.0f, -k_pi / 2.0f, {2.0f, 0.0f, 0.0f}},
    };
    // With a foot offset of 0.5, the owner at (1, 3, -2) has its feet at (1, 2.5, -2).
    const D3DXVECTOR3 position(1.0f, 3.0f, -2.0f);
    m_owner->foot_offset = 0.5f;
    matrix_set_position(m_owner->world, position);
    for (const Case& c : cases) {
        m_owner->facing = c.facing;
        g_camera_heading = c.camera_heading;
        GoLocusSword* trail = start();
        trail->Update();
        const D3DXVECTOR3 feet = position - D3DXVECTOR3(0.0f, 0.5f, 0.0f);
        // k is the 0.45 radius over the blade length of 2, so k = 0.225. The near sphere sits at 1
        // - 0.5625 = 0.4375 of the blade and the tip at 0.955. For blade (2, 0, 0) that gives
        // (1.875, 2.5, -2) and (2.91, 2.5, -2).
        const float k = 0.45f / 2.0f;
        const D3DXVECTOR3 near_centre = feet + c.blade * (1.0f - 2.5f * k);
        const D3DXVECTOR3 tip = feet + c.blade * (1.0f - 0.2f * k);
        expect_near(vec(trail->attack.shape.centre), near_centre);
        expect_near(vec(trail->hit_shapes[0].centre), (near_centre + tip) * 0.5f);
        expect_near(vec(trail->hit_shapes[1].centre), tip);
        go_kill(*trail);
    }
}

TEST_F(TrailTest, ABladeOfNoLengthLeavesTheSpheresInPlace)
{
    matrix_set_position(m_owner->world, D3DXVECTOR3(4.0f, 1.0f, 2.0f));
    GoLocusSword* trail = obj_create<GoLocusSword>(g_pool_locus_sword);
    ASSERT_NE(trail, nullptr);
    // Attaches directly with TRAIL_ZERO_BLADE_CURVE, so the blade has no length from the start.
    ASSERT_TRUE(trail->Attach(*m_owner, 16, 1, 0, 0, 0, 40, 0, 0, -1, TRAIL_ZERO_BLADE_CURVE, 0));
    // The owner then moves away, yet the spheres stay where they were at attach time and the trail
    // stays alive.
    matrix_set_position(m_owner->world, D3DXVECTOR3(9.0f, 9.0f, 9.0f));
    trail->Update();
    expect_near(vec(trail->attack.shape.centre), {4.0f, 1.0f, 2.0f});
    expect_near(vec(trail->hit_shapes[1].centre), {4.0f, 1.0f, 2.0f});
    EXPECT_FALSE(trail->flags & GO_FLAG_DEAD);
}

// The blade along +x cuts a wall at x = 1.5 facing -x: two sparks in the cone round the
// reflected direction, and one push of the owner away from the wall it faces.
TEST_F(TrailTest, AWallCutThrowsTwoSparksAndPushesOnce)
{
    add_mesh(wall_x(1.5f), "A");
    g_camera_heading = -k_pi / 2.0f; // facing 0 swings the blade along +x
    GoLocusSword* trail = start();
    trail->Update();

    const std::vector<GoXx*> sparks = objects_of(GOXX_STREAK_SPARK);
    ASSERT_EQ(sparks.size(), 2u);
    EXPECT_EQ(g_goxx_live_count[GOXX_STREAK_SPARK], 2);
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        const StreakSpark& spark = sparks[i]->area<StreakSpark>();
        // The two sparks are staggered by start_delay 0 and 1.
        EXPECT_EQ(spark.start_delay, i);
        EXPECT_GE(spark.lifetime, 35.0f);
        EXPECT_LE(spark.lifetime, 55.0f);
        EXPECT_FLOAT_EQ(spark.half_width, 0.055f);
        EXPECT_EQ(spark.material, STREAK_MATERIAL);
        // Both sparks start at the cut point on the wall.
        expect_near(matrix_position(sparks[i]->world), {1.5f, 0.0f, 0.0f});
        const D3DXVECTOR3 v = velocity(*sparks[i]);
        const float speed = D3DXVec3Length(&v);
        EXPECT_GE(speed, 0.04f);
        EXPECT_LT(speed, 0.155f);
        // The direction's -x share must reach the cosine of the cone's half-angle, less 1e-3
        // slack.
        EXPECT_GT(-v.x / speed, std::cos(0.2617994f) - 1e-3f) << "within the cone round -x";
    }
    // The owner at the origin is pushed 0.09 along -x, away from the wall.
    expect_near(matrix_position(m_owner->world), {-0.09f, 0.0f, 0.0f});
    EXPECT_EQ(trail->impact_done, 1u);

    // The second cut throws two more sparks, four in all, but the owner does not move again
    // because impact_done is already set.
    trail->Update();
    EXPECT_EQ(objects_of(GOXX_STREAK_SPARK).size(), 4u);
    expect_near(matrix_position(m_owner->world), {-0.09f, 0.0f, 0.0f});
}

TEST_F(TrailTest, NoSparksOutsideTheAttackWindowOrOnPartTicks)
{
    add_mesh(wall_x(1.5f), "A");
    g_camera_heading = -k_pi / 2.0f;
    AniSwordTrailRequest late = request(256);
    // The attack window 5..6 puts the first tick outside it, and the second tick is only a part
    // tick; neither throws sparks or pushes.
    late.attack_from = 5;
    late.attack_to = 6;
    GoLocusSword* trail = actor_spawn_sword_trail(late, *m_owner);
    ASSERT_NE(trail, nullptr);
    trail->Update();
    set_steps(false, false, 1.0f);
    trail->Update();
    EXPECT_TRUE(objects_of(GOXX_STREAK_SPARK).empty());
    expect_near(matrix_position(m_owner->world), {0.0f, 0.0f, 0.0f});
}

// The strong player's swing sprays four particles along the blade, one every other tick.
TEST_F(TrailTest, TheStrengthPowerUpSpraysABurst)
{
    struct Case {
        std::int32_t cast;
        bool submerged;
        int image;
        float peak; // the second scale key over the size
        std::uint32_t row;
    };
    g_texture_handles[428] = reinterpret_cast<IDirect3DTexture8*>(std::uintptr_t{0x428});
    g_texture_handles[23] = reinterpret_cast<IDirect3DTexture8*>(std::uintptr_t{0x23});
    // Cast 13 is the player with entry 428, peak 5 and row 11, or row 9 when submerged. Cast 80
    // uses entry 23 and peak 2.5.
    const Case cases[] = {{13, false, 428, 5.0f, 11}, {13, true, 428, 5.0f, 9}, {80, false, 23, 2.5f, 11}};
    for (const Case& c : cases) {
        m_owner->cast = c.cast;
        m_owner->submerged = c.submerged;
        g_player = c.cast == 13 ? m_owner : nullptr;
        // This power-up bit together with arena flag 2 makes the swing burst; see
        // NoBurstWithoutThePowerUp.
        g_play_state.powerup_bits = 0x1;
        play_flag(GF_ARENA_SETUP) = 2;
        GoLocusSword* trail = start(c.cast == 80 ? 300 : 256);
        // Seeding before the update lets the loop below replay the same random sequence after
        // reseeding.
        math_rand_seed();
        trail->Update();
        EXPECT_EQ(trail->reaction_id, LOCUS_SWORD_BURST_REACTION);
        EXPECT_EQ(trail->reaction_values[0], 0.0f);
        EXPECT_EQ(trail->reaction_values[1], 500.0f);
        // Facing 0 points the blade along +z. The tip sphere sits at 0.955 of it and the burst
        // point 0.22 further back, at (0, 0, 1.47).
        const D3DXVECTOR3 b(0.0f, 0.0f, 2.0f); // facing 0
        const D3DXVECTOR3 tip = b * (1.0f - 0.2f * 0.225f);
        expect_near(vec(trail->burst_point), tip - b * 0.22f);

        const std::vector<GoXx*> particles = objects_of(GOXX_SPRITE_PARTICLE);
        ASSERT_EQ(particles.size(), 4u);
        math_rand_seed();
        for (std::size_t k = 0; k < particles.size(); ++k) {
            // The generator replayed: the spread, the size, the distance from the centre, the life.
            const float share = static_cast<float>(k) / 4.0f;
            // The random calls must stay in the code's order: spread, then size, radius and life.
            const float spread =
                1.0f + 0.2f * std::sin(static_cast<float>(k) * k_pi / 4.0f) + math_rand_float(0.1f);
            const float drawn_size = math_rand_float(0.25f) + 0.05f;
            const float r = math_rand_range(0.0f, 0.18f);
            const float life = static_cast<float>(20 + (math_rand_u32() / 2) % 3);
            // Each particle sits on a circle of radius r around its centre, at heading k*pi/3
            // taken from the lookup table.
            const int step = math_heading_index(static_cast<float>(k) * k_pi / 3.0f);
            // A share of k/4 places the four centres at 0, 1/4, 1/2 and 3/4 of the way to the
            // burst point, each scaled by its spread.
            const D3DXVECTOR3 centre = (tip - b * 0.22f) * share * spread;
            expect_near(matrix_position(particles[k]->world),
                        centre + D3DXVECTOR3(math_table_cos(step), 0.0f, math_table_sin(step)) * r, 1e-5f);
            const SpriteParticle& p = particles[k]->area<SpriteParticle>();
            EXPECT_FLOAT_EQ(p.scale_keys[0], 0.5f * drawn_size);
            EXPECT_EQ(p.lifetime, life);
            // A start_delay of 2k releases one particle every other tick.
            EXPECT_EQ(p.start_delay, static_cast<std::int32_t>(2 * k));
            EXPECT_EQ(p.texture, g_texture_handles[c.image]);
            EXPECT_EQ(p.material, 0x46C1u);
            EXPECT_EQ(p.row, c.row);
            EXPECT_EQ(p.rgb, 0xFFFFFFu);
            EXPECT_GE(p.lifetime, 20.0f);
            EXPECT_LE(p.lifetime, 22.0f);
            EXPECT_EQ(p.phase1_end, 5.0f);
            EXPECT_EQ(p.phase2_end, 14.0f);
            EXPECT_FLOAT_EQ(p.alpha_keys[0], 127.5f);
            EXPECT_FLOAT_EQ(p.alpha_keys[1], 255.0f);
            EXPECT_FLOAT_EQ(p.alpha_keys[3], 0.0f);
            const float size = p.scale_keys[0] / 0.5f;
            EXPECT_GE(size, 0.05f);
            EXPECT_LT(size, 0.3f);
            EXPECT_NEAR(p.scale_keys[1], c.peak * size, 1e-5f);
            EXPECT_NEAR(p.camera_offset, -0.25f * size, 1e-5f);
            const D3DXVECTOR3 v = velocity(*particles[k]);
            EXPECT_FLOAT_EQ(v.y, 0.02f);
            EXPECT_NEAR(std::hypot(v.x, v.z), 0.005f, 1e-6f);
        }
        // Clears every object and respawns an owner with identity matrices and full hp, so each
        // case starts fresh.
        obj_destroy_all();
        m_owner = spawn(g_pool_actor);
        ASSERT_NE(m_owner, nullptr);
        D3DXMatrixIdentity(&m_owner->world);
        D3DXMatrixIdentity(&m_owner->billboard_matrix);
        m_owner->status.hp = 100.0f;
    }
    g_texture_handles[428] = g_texture_handles[23] = nullptr;
}

TEST_F(TrailTest, NoBurstWithoutThePowerUp)
{
    // Without the power-up bit there is no burst and the reaction id stays 7. Cast 80 with arena
    // flag 1 still makes none.
    m_owner->cast = 13;
    g_player = m_owner;
    GoLocusSword* trail = start();
    trail->Update();
    EXPECT_TRUE(objects_of(GOXX_SPRITE_PARTICLE).empty());
    EXPECT_EQ(trail->reaction_id, 7u);
    m_owner->cast = 80;
    play_flag(GF_ARENA_SETUP) = 1;
    trail->Update();
    EXPECT_TRUE(objects_of(GOXX_SPRITE_PARTICLE).empty());
}

TEST_F(TrailTest, AFullPoolEndsTheBurst)
{
    m_owner->cast = 13;
    g_player = m_owner;
    g_play_state.powerup_bits = 0x1;
    GoLocusSword* trail = start();
    // Fills the effect pool until two slots remain. The burst then makes only two particles, but
    // its point still advances.
    while (g_pool_xx.capacity - g_pool_xx.count > 2)
        ASSERT_NE(obj_create<GoXx>(g_pool_xx), nullptr);
    trail->Update();
    EXPECT_EQ(g_goxx_live_count[GOXX_SPRITE_PARTICLE], 2);
    EXPECT_EQ(g_pool_xx.count, g_pool_xx.capacity);
    EXPECT_NE(vec(trail->burst_point), D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << "the burst point moves on";
}

// Row 11 by depth; while the second collision set is loaded also row 10, last.
TEST_F(TrailTest, QueuesRowElevenAndRowTen)
{
    // The eye at z = -10 looks along +z, giving the trail a depth key of rq_depth_key(9.75
    // squared).
    g_camera_state.eye = D3DXVECTOR3(0.0f, 0.0f, -10.0f);
    g_camera_state.billboard._33 = 1.0f; // looking along +z
    GoLocusSword* trail = start();
    set_steps(true, true);
    trail->Update();
    auto row11 = queued_items<RqCallbackItem>(LOCUS_SWORD_ROW, RQ_TYPE_CALLBACK);
    ASSERT_EQ(row11.size(), 1u);
    EXPECT_EQ(row11[0]->callback, &GoLocusSword::Draw);
    EXPECT_EQ(row11[0]->user, trail);
    EXPECT_EQ(row11[0]->header.key1, rq_depth_key(9.75f * 9.75f));
    EXPECT_TRUE(queued_items<RqCallbackItem>(LOCUS_SWORD_MASK_ROW, RQ_TYPE_CALLBACK).empty());

    // Water mode 1 queues one row-10 item with key INT_MAX, which sorts it last. Row 11 now holds
    // the items from both updates.
    g_play_state.water_mode = 1;
    trail->Update();
    auto row10 = queued_items<RqCallbackItem>(LOCUS_SWORD_MASK_ROW, RQ_TYPE_CALLBACK);
    ASSERT_EQ(row10.size(), 1u);
    EXPECT_EQ(row10[0]->header.key1, INT_MAX);
    EXPECT_EQ(queued_items<RqCallbackItem>(LOCUS_SWORD_ROW, RQ_TYPE_CALLBACK).size(), 2u);

    // A hidden owner queues nothing more.
    m_owner->hidden = 1;
    trail->Update();
    EXPECT_EQ(queued_items<RqCallbackItem>(LOCUS_SWORD_ROW, RQ_TYPE_CALLBACK).size(), 2u);
}

TEST_F(TrailTest, AFrozenWorldStopsItTheCampMenuDoesNot)
{
    GoLocusSword* trail = start();
    // A frozen world holds frame_time at 0, while g_paused does not stop it from advancing.
    g_world_frozen = 1;
    trail->Update();
    EXPECT_EQ(trail->frame_time, 0.0f);
    g_world_frozen = 0;
    g_paused = 1;
    trail->Update();
    EXPECT_EQ(trail->frame_time, 1.0f);
}

// The owner is kept from the sweep while the trail lives; a world clear deletes the actors
// first and the trail's deletion leaves the freed owner alone.
TEST_F(TrailTest, TheOwnerOutlivesTheTrailAndAWorldClearRunsClean)
{
    GoLocusSword* trail = start();
    // The trail's reference keeps the killed owner through the sweep. After the trail is swept,
    // the following sweep frees the owner.
    go_kill(*m_owner);
    obj_sweep_dead();
    EXPECT_EQ(g_pool_actor.count, 1);
    EXPECT_EQ(m_owner->ref_count, 1u);
    trail->Update();
    go_kill(*trail);
    obj_sweep_dead();
    EXPECT_EQ(g_pool_locus_sword.count, 0);
    obj_sweep_dead();
    EXPECT_EQ(g_pool_actor.count, 0);

    m_owner = spawn(g_pool_actor);
    ASSERT_NE(m_owner, nullptr);
    start();
    // Destroying everything with a live trail empties both pools.
    obj_destroy_all();
    EXPECT_EQ(g_pool_locus_sword.count, 0);
    EXPECT_EQ(g_pool_actor.count, 0);
}

// Should the owner be deleted under a live trail after all, the trail ends at its next update and
// its deletion leaves the freed slot alone.
TEST_F(TrailTest, AnOwnerGoneEndsTheTrail)
{
    GoLocusSword* trail = start();
    go_kill(*m_owner);
    // Forcing the count to 0 lets the sweep free the owner under the live trail. The trail's next
    // update kills it and clears HIT_ACTIVE.
    m_owner->ref_count = 0;
    obj_sweep_dead();
    ASSERT_EQ(g_pool_actor.count, 0);
    trail->Update();
    EXPECT_TRUE(trail->flags & GO_FLAG_DEAD);
    EXPECT_FALSE(trail->attack.shape.class_bits & HIT_ACTIVE);
    obj_sweep_dead();
    EXPECT_EQ(g_pool_locus_sword.count, 0);
}
