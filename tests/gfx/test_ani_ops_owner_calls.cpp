// The owner functions that start objects of their own: a sword trail (id 26) and an effect (id 27).
#include "gfx/ani_ops.h"
#include "gfx/effect_fixture.h"
#include "gfx/locus_sword_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr std::int32_t k_effect = 150;

ScriptWord f(float value)
{
    return std::bit_cast<ScriptWord>(value);
}

ScriptWord n(std::int32_t value)
{
    return static_cast<ScriptWord>(value);
}

// The trail world with an effect list holding one lasting effect; the owner stands at (1, 2, 3)
// with its attack facing 0.3.
class AniOwnerCallsTest : public TrailTest {
protected:
    void SetUp() override
    {
        TrailTest::SetUp();
        if (HasFatalFailure()) return;
        g_effect_list.assign(EFFECT_ID_COUNT, {});
        EftEmitter emitter;
        emitter.state.life = 100;
        eft_fixture_put(k_effect, eft_fixture_single(emitter));
        matrix_set_position(m_owner->world, {1.0f, 2.0f, 3.0f});
        m_owner->attack_facing = 0.3f;
    }
    void TearDown() override
    {
        TrailTest::TearDown();
        eft_free_list();
    }

    void run(void (*op)(AniCall&), const std::vector<ScriptWord>& words)
    {
        AniCall call{m_owner->script, m_owner, words};
        op(call);
    }

    static GoEffect& only_effect()
    {
        const std::vector<GoBase*> effects = pool_objects(g_pool_effect);
        EXPECT_EQ(effects.size(), 1u);
        return static_cast<GoEffect&>(*effects.at(0));
    }

    // distance 2, angle 45, height 0.5, scale 1.5, the attach mode, strength 2, ailments 3,
    // powers 1.25 and 0.5.
    static std::vector<ScriptWord> effect_words(std::int32_t mode)
    {
        return {n(k_effect), f(2.0f), f(45.0f), f(0.5f), f(1.5f), n(mode), n(2), n(3), f(1.25f), f(0.5f)};
    }
};

void expect_vec(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(AniOwnerCallsTest, SwordTrailStartsOnTheOwner)
{
    run(ani_op_sword_trail, {n(256), n(7), n(1), n(2), n(0), n(40), f(3.0f), f(1.5f), n(0), n(0)});
    const std::vector<GoBase*> trails = pool_objects(g_pool_locus_sword);
    ASSERT_EQ(trails.size(), 1u);
    const auto& trail = static_cast<const GoLocusSword&>(*trails[0]);
    EXPECT_EQ(trail.owner.get(), m_owner);
    EXPECT_EQ(trail.reaction_id, 7u);
    EXPECT_EQ(trail.reaction_values[1], 2.0f);

    // A segment its curve does not have starts nothing.
    run(ani_op_sword_trail, {n(256 + static_cast<std::int32_t>(TRAIL_TEST_SEGMENTS)), n(7)});
    EXPECT_EQ(g_pool_locus_sword.count, 1);
}

TEST_F(AniOwnerCallsTest, EffectModeZeroStandsBesideTheOwner)
{
    run(ani_op_effect, effect_words(0));
    GoEffect& effect = only_effect();
    const float heading = 45.0f * MATH_DEGREE + 0.3f;
    expect_vec(matrix_position(effect.world),
               {1.0f + 2.0f * std::cos(heading), 2.5f, 3.0f + 2.0f * std::sin(heading)});
    EXPECT_FLOAT_EQ(std::sqrt(effect.world._11 * effect.world._11 + effect.world._13 * effect.world._13),
                    1.5f);
    EXPECT_EQ(effect.parent_matrix, nullptr);
    EXPECT_EQ(effect.follow, EFFECT_FOLLOW_NONE);
    EXPECT_EQ(effect.side, COMBAT_SIDE_ENEMY);
    EXPECT_EQ(effect.power_a, 1.25f);
    EXPECT_EQ(effect.power_b, 0.5f);
    EXPECT_EQ(effect.strength, 2);
    EXPECT_EQ(effect.ailment_mask, 3);
}

TEST_F(AniOwnerCallsTest, EffectModeOneRidesOnTheOwnersMatrix)
{
    run(ani_op_effect, effect_words(1));
    GoEffect& effect = only_effect();
    EXPECT_EQ(effect.parent_matrix, &m_owner->world);
    EXPECT_EQ(effect.follow, EFFECT_FOLLOW_PARENT);
    // The offset (0, 0.5, -2) turned by 45 degrees and scaled by 1.5, then carried to the owner
    // at (1, 2, 3), unturned.
    const float side = 1.5f * 2.0f * std::sin(std::numbers::pi_v<float> / 4.0f);
    expect_vec(matrix_position(effect.rotation), {-side, 0.75f, -side});
    expect_vec(matrix_position(effect.world), {1.0f - side, 2.75f, 3.0f - side});
}

// An attach word past the follow modes attaches the effect without following anything.
TEST_F(AniOwnerCallsTest, EffectWithAnUnknownAttachWordFollowsNothing)
{
    run(ani_op_effect, effect_words(9));
    EXPECT_EQ(only_effect().follow, EFFECT_FOLLOW_NONE);
    EXPECT_EQ(only_effect().parent_matrix, &m_owner->world);
}

// A full particle pool starts no effect.
TEST_F(AniOwnerCallsTest, EffectWithoutRoomStartsNothing)
{
    while (obj_create<GoParticle>(g_pool_particle)) {
    }
    run(ani_op_effect, effect_words(1));
    EXPECT_EQ(g_pool_effect.count, 0);
}

} // namespace
