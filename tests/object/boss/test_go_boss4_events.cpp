#include "core/maths.h"
#include "doubles/boss4_bench.h"
#include "game/g_game_flags.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss4_local.h"
#include "object/obj_manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::size_t count(const std::vector<std::int32_t>& sounds, std::int32_t id)
{
    return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), id));
}

class GoBoss4EventsTest : public GoBoss4Test {
protected:
    // The boss risen in script mode at its home, the hero far in front.
    GoBoss4& scripted()
    {
        GoBoss4& boss = make();
        run(1);
        boss.control.mode = 1;
        boss.rise_reset = 0;
        return boss;
    }
    // The state played from the frame before `frame`, then whole ticks until the frame `last`
    // was reached; the sounds heard on the way.
    std::vector<std::int32_t> play(GoBoss4& boss, std::int32_t state, std::int32_t frame, std::int32_t last)
    {
        boss.StartState(state);
        boss.control.anim = state;
        model_anim_set_time(boss.body.instance, static_cast<float>(frame - 1));
        take_sounds();
        run(last - frame + 1);
        return take_sounds();
    }
    static std::vector<D3DXVECTOR3> leg_points(const GoBoss4& boss)
    {
        std::vector<D3DXVECTOR3> points;
        for (const LegSeen& leg : live_legs(boss))
            points.push_back(leg.at);
        return points;
    }
    static void clear_legs(GoBoss4& boss)
    {
        boss.KillLegs();
        obj_sweep_dead();
    }
};

class GoBoss4EventsNoNodesTest : public GoBoss4EventsTest {
protected:
    BossModelVariant variant() const override { return BossModelVariant::no_nodes; }
};

class GoBoss4EventsLongTest : public GoBoss4EventsTest {
protected:
    BossModelVariant variant() const override { return BossModelVariant::long_ranges; }
};

// The one-shot rows: once per range start, flat or at their place.
TEST_F(GoBoss4EventsTest, TheRowsFireOnceEachAtTheirFrames)
{
    GoBoss4& boss = scripted();
    struct Case {
        std::int32_t state, frame, last;
        std::int32_t sound;
        std::size_t times;
        std::int32_t effect; // -1 none
    };
    const Case cases[] = {
        {BOSS4_STATE_REACH, 388, 392, 158, 1, 72},         {BOSS4_STATE_BREATH, 420, 470, 328, 4, 68},
        {BOSS4_STATE_RIGHT_STAGGER, 503, 506, 134, 1, -1}, {BOSS4_STATE_LEFT_STAGGER, 736, 740, 134, 1, -1},
        {BOSS4_STATE_ERUPTION, 564, 570, 125, 1, -1},      {BOSS4_STATE_RECOVERY, 610, 612, 166, 1, 71}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.frame));
        for (GoEffect* effect : effects_of(c.effect))
            go_kill(*effect);
        obj_sweep_dead();
        const std::vector<std::int32_t> sounds = play(boss, c.state, c.frame, c.last);
        EXPECT_EQ(count(sounds, c.sound), c.times);
        if (c.effect >= 0) {
            EXPECT_EQ(effects_of(c.effect).size(), 1u);
        }
    }
    // The reach's glow follows the palm, the recovery's ring the anchor under the snout.
    play(boss, BOSS4_STATE_REACH, 388, 388);
    ASSERT_FALSE(effects_of(72).empty());
    EXPECT_EQ(effects_of(72).back()->parent_matrix, model_find_node_matrix(*boss.models[0], "f_0037"));
    play(boss, BOSS4_STATE_RECOVERY, 610, 610);
    EXPECT_EQ(effects_of(71).back()->parent_matrix, &boss.effect_anchor);
    EXPECT_EQ(boss.effect_anchor._42, 11.0f);
    EXPECT_EQ(shake().ticks, 30);
}

// A fist slam: the slam at the knuckles turned within 8 degrees of the heading, then three lines
// of legs 1.9 apart growing a step a tick away from the boss; on Hard a fourth, fixed, behind.
TEST_F(GoBoss4EventsTest, AFistSlamSendsLinesOfLegs)
{
    for (const std::int32_t difficulty : {0, 1}) {
        SCOPED_TRACE(difficulty);
        for (GoEffect* effect : effects_of(225))
            go_kill(*effect);
        obj_sweep_dead();
        GoBoss4& boss = scripted();
        boss.difficulty = difficulty;
        const std::vector<std::int32_t> sounds = play(boss, 4, 93, 93);
        EXPECT_EQ(count(sounds, 157), 1u);
        EXPECT_EQ(count(sounds, 167), 1u);
        ASSERT_EQ(effects_of(225).size(), 1u);
        EXPECT_LE(std::fabs(boss.slam_heading - boss.yaw), 8.0f * 0.0174533f + 1e-5f);
        const D3DXVECTOR3 p = boss.slam_point;
        EXPECT_EQ(p, matrix_position(model_find_node(*boss.models[0], "f_0148")->pose.world));
        EXPECT_EQ(boss.CountLegs(), 0);
        run(4); // frames 94-97: steps 0-3 of each line, the lines' first legs on one spot
        const std::vector<D3DXVECTOR3> points = leg_points(boss);
        EXPECT_GE(points.size(), difficulty ? 9u : 7u);
        EXPECT_LE(points.size(), difficulty ? 13u : 10u);
        for (const D3DXVECTOR3& at : points) {
            const float d = std::hypot(at.x - p.x, at.z - p.z);
            EXPECT_LT(d, 3.0f * 1.9f + 1.0f);
        }
        std::size_t fixed = 0;
        for (const LegSeen& leg : live_legs(boss))
            fixed += leg.fixed;
        EXPECT_EQ(fixed > 0, difficulty == 1);
        remove_boss(boss);
    }
}

// A claw slam: the slam at the claw, then at G two rings of 32 round it, the inner one half size.
TEST_F(GoBoss4EventsTest, AClawSlamRingsThePointWithTwoRings)
{
    GoBoss4& boss = scripted();
    std::vector<std::int32_t> sounds = play(boss, 6, 160, 167);
    EXPECT_EQ(count(sounds, 167), 1u);
    EXPECT_EQ(count(sounds, 134), 1u);
    EXPECT_EQ(effects_of(224).size(), 1u);
    EXPECT_EQ(boss.CountLegs(), 0);
    run(1);
    const D3DXVECTOR3 p = boss.slam_point;
    std::size_t outer = 0, inner = 0;
    for (const LegSeen& leg : live_legs(boss)) {
        const D3DXVECTOR3 at = leg.at;
        const float r = std::hypot(at.x - p.x, at.z - p.z);
        const bool full_size = boss.legs[leg.slot].base._22 >= 3.5f;
        (full_size ? outer : inner) += 1;
        EXPECT_GT(r, (full_size ? 7.0f : 6.3f) - 1.3f);
        EXPECT_LT(r, (full_size ? 7.0f : 6.3f) + 1.3f);
    }
    EXPECT_GT(outer, 0u);
    EXPECT_GT(inner, 0u);
    EXPECT_LE(outer + inner, 64u);
}

// A head strike: the snout's ring of 30-40 ticks on its matrix at F, a ring of 12 legs round the
// strike's arena point at G.
TEST_F(GoBoss4EventsTest, AHeadStrikeRingsItsArenaPoint)
{
    GoBoss4& boss = scripted();
    std::vector<std::int32_t> sounds = play(boss, 9, 279, 279);
    EXPECT_EQ(count(sounds, 154), 1u);
    ASSERT_EQ(effects_of(226).size(), 1u);
    EXPECT_EQ(effects_of(226)[0]->parent_matrix, model_find_node_matrix(*boss.models[0], "f_0017"));
    sounds = play(boss, 9, 280, 299);
    EXPECT_EQ(count(sounds, 167), 0u) << "the count had been reset by the restart";
    sounds = play(boss, 9, 279, 299);
    EXPECT_EQ(count(sounds, 167), 1u);
    const std::vector<D3DXVECTOR3> points = leg_points(boss);
    EXPECT_GE(points.size(), 8u);
    EXPECT_LE(points.size(), 12u);
    for (const D3DXVECTOR3& at : points)
        EXPECT_LT(std::hypot(at.x - 34.7f, at.z - 22.7f), 2.2f + 1.3f);
}

// The breath: its mist on the anchor below the snout, the afterimage, five clusters of fixed legs
// (seven on Nightmare), the push on a hero level with the boss, the sweep until 470.
TEST_F(GoBoss4EventsTest, TheBreathRaisesClustersSweepsAndPushes)
{
    for (const std::int32_t difficulty : {0, 2}) {
        SCOPED_TRACE(difficulty);
        GoBoss4& boss = scripted();
        boss.difficulty = difficulty;
        play(boss, 12, 420, 427);
        ASSERT_NE(boss.head_effect.get(), nullptr);
        EXPECT_EQ(boss.head_effect.get()->parent_matrix, &boss.effect_anchor);
        EXPECT_FLOAT_EQ(g_play_state.afterimage_rate, -0.004f);
        EXPECT_GT(g_play_state.afterimage_alpha, 0.7f);
        EXPECT_EQ(effects_of(69).size(), difficulty == 2 ? 7u : 5u);
        // Each fixed centre holds a fixed leg within its jitter, or slid from there toward -z; a
        // cluster's legs may stand too near each other to all be raised.
        std::size_t fixed = 0;
        for (const LegSeen& leg : live_legs(boss))
            fixed += leg.fixed;
        EXPECT_LE(fixed, 15u);
        const float centres[5][2] = {
            {43.0f, 33.0f}, {27.0f, 33.0f}, {35.0f, 41.0f}, {38.0f, 41.0f}, {32.0f, 41.0f}};
        const std::vector<LegSeen> legs = live_legs(boss);
        for (const auto& centre : centres) {
            const bool raised = std::any_of(legs.begin(), legs.end(), [&](const LegSeen& leg) {
                const D3DXVECTOR3& at = leg.at;
                return leg.fixed && at.x >= centre[0] && at.x < centre[0] + 1.0f &&
                       at.z >= centre[1] - 10.0f && at.z < centre[1] + 1.0f;
            });
            EXPECT_TRUE(raised) << centre[0] << " " << centre[1];
        }
        remove_boss(boss);
        for (GoEffect* effect : effects_of(69))
            go_kill(*effect);
        obj_sweep_dead();
    }
}

TEST_F(GoBoss4EventsTest, TheBreathPushesTheHeroBackByItsDistanceAndRamp)
{
    GoBoss4& boss = scripted();
    struct Case {
        std::int32_t frame;
        float hero_z;
        float push;
    };
    const Case cases[] = {{421, 34.0f, 1.2f * 0.0245f * 0.1f},
                          {440, 34.0f, 1.2f * 0.0245f},
                          {440, 10.0f, 0.7f * 0.0245f},
                          {475, 34.0f, 1.2f * 0.0245f * 0.5f},
                          {481, 34.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        boss.StartState(BOSS4_STATE_BREATH);
        boss.control.anim = BOSS4_STATE_BREATH;
        boss.event_count = 10;
        model_anim_set_time(boss.body.instance, static_cast<float>(c.frame));
        hero_pose({.position = {20.0f, 10.0f, c.hero_z}});
        run_fraction(0.01f);
        g_player->push_velocity.z = 0.0f;
        pose(boss);
        hook(hooks().frame_events, boss);
        EXPECT_NEAR(g_player->push_velocity.z, -c.push, 1e-6f);
    }
}

// The eruption's clusters from 585, with sounds; the fixed centres by the difficulty; none with
// rage on Normal.
TEST_F(GoBoss4EventsTest, TheEruptionRaisesClustersUnlessEnragedOnNormal)
{
    struct Case {
        std::int32_t difficulty;
        std::int32_t rage;
        std::size_t clusters; // over 585-592
    };
    for (const Case c : {Case{0, 0, 8}, Case{0, 1, 0}, Case{1, 1, 8}}) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.rage));
        GoBoss4& boss = scripted();
        boss.difficulty = c.difficulty;
        boss.rage = c.rage;
        const std::vector<std::int32_t> sounds = play(boss, 16, 585, 592);
        EXPECT_EQ(effects_of(69).size(), c.clusters);
        EXPECT_EQ(count(sounds, 349), c.clusters);
        const bool fixed_at_3 = c.difficulty >= 1 && c.clusters > 0;
        if (fixed_at_3) {
            EXPECT_EQ(matrix_position(boss.cluster_anchor[3]), D3DXVECTOR3(34.0f, 10.0f, 40.0f));
        }
        remove_boss(boss);
        for (GoEffect* effect : effects_of(69))
            go_kill(*effect);
        obj_sweep_dead();
    }
}

// An eruption that lasts past its 64th cluster raises no more: the clusters' anchors end there.
TEST_F(GoBoss4EventsLongTest, TheEruptionStopsAtItsSixtyFourthCluster)
{
    GoBoss4& boss = scripted();
    const std::int32_t last = 585 + static_cast<std::int32_t>(BOSS4_CLUSTER_ANCHORS) + 8;
    ASSERT_GE(boss.body.instance.ranges[16].start + boss.body.instance.ranges[16].length, last + 1u);
    play(boss, 16, 585, last);
    EXPECT_EQ(effects_of(69).size(), BOSS4_CLUSTER_ANCHORS);
    EXPECT_EQ(boss.event_count, static_cast<std::int32_t>(BOSS4_CLUSTER_ANCHORS));
    EXPECT_EQ(boss_frame_of(boss.body), last);
}

// Range 2, played by a script, puffs once at the left knuckles on frame 34 and once at the right on 49.
TEST_F(GoBoss4EventsTest, TheScriptedStepsPuffAtTheKnuckles)
{
    GoBoss4& boss = scripted();
    const auto puffs_at = [&](const char* node) {
        const D3DXVECTOR3 at = matrix_position(model_find_node(*boss.models[0], node)->pose.world);
        const std::vector<GoEffect*> puffs = effects_of(229);
        return std::count_if(puffs.begin(), puffs.end(),
                             [&](const GoEffect* puff) { return matrix_position(puff->world) == at; });
    };
    play(boss, 2, 34, 48);
    EXPECT_EQ(puffs_at("f_0133"), 1);
    EXPECT_EQ(puffs_at("f_0148"), 0) << "not before 49";
    play(boss, 2, 49, 55);
    EXPECT_EQ(puffs_at("f_0148"), 1);
}

// On Nightmare the grab's swing raises a random cluster on each of frames 787-793, each with its
// two sounds; on Hard none.
TEST_F(GoBoss4EventsTest, OnNightmareTheSwingRaisesClusters)
{
    for (const std::int32_t difficulty : {2, 1}) {
        SCOPED_TRACE(difficulty);
        GoBoss4& boss = scripted();
        boss.difficulty = difficulty;
        const std::vector<std::int32_t> sounds = play(boss, 23, 787, 793);
        const std::size_t clusters = difficulty == 2 ? 7 : 0;
        EXPECT_EQ(effects_of(69).size(), clusters);
        EXPECT_EQ(count(sounds, 349), clusters);
        EXPECT_EQ(count(sounds, 167), clusters);
        EXPECT_EQ(boss.event_count, static_cast<std::int32_t>(clusters));
        for (std::size_t k = 0; k < clusters; ++k)
            EXPECT_TRUE(GoBoss4::IsOnArenaFloor(boss.cluster_anchor[k]._41, boss.cluster_anchor[k]._43)) << k;
        remove_boss(boss);
        for (GoEffect* effect : effects_of(69))
            go_kill(*effect);
        obj_sweep_dead();
    }
}

// A random centre is drawn a point at a time until one lies on the floor; after the last of its
// draws off the floor that point is kept, and no draw is taken after it.
TEST_F(GoBoss4EventsTest, ARandomCentreIsRedrawnUntilOnTheFloorAndKeepsItsLastDraw)
{
    constexpr std::size_t k_most = BOSS4_CENTRE_DRAWS;
    // The first point off the floor, so that the floor's case redraws.
    const auto arranged = [] {
        rand_arrange(
            [](std::span<const std::int32_t> v) {
                return !GoBoss4::IsOnArenaFloor(15.0f + static_cast<float>(v[0] % 40),
                                                15.0f + static_cast<float>(v[1] % 40));
            },
            2);
    };
    arranged();
    std::vector<std::uint32_t> draws(2 * k_most + 1);
    for (std::uint32_t& draw : draws)
        draw = math_rand_u32();
    const auto centre = [&](std::size_t point) {
        return D3DXVECTOR3(15.0f + static_cast<float>((draws[2 * point] >> 17) % 40), 10.0f,
                           15.0f + static_cast<float>((draws[2 * point + 1] >> 17) % 40));
    };
    std::size_t on_floor = 0;
    while (on_floor < k_most && !GoBoss4::IsOnArenaFloor(centre(on_floor).x, centre(on_floor).z))
        ++on_floor;
    ASSERT_GT(on_floor, 0u);
    ASSERT_LT(on_floor, k_most);
    struct Case {
        const char* name;
        bool (*floor)(float, float);
        std::size_t point; // the point kept, counted in draws of two
    };
    const Case cases[] = {{"the arena's floor", GoBoss4::IsOnArenaFloor, on_floor},
                          {"no floor", [](float, float) { return false; }, k_most - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arranged();
        const D3DXVECTOR3 at = GoBoss4::RandomCentre(c.floor);
        EXPECT_EQ(at, centre(c.point));
        EXPECT_EQ(math_rand_u32(), draws[2 * c.point + 2]) << "the draw after the centre's";
    }
}

// A cluster whose burst cannot start raises nothing and sounds nothing, and still counts.
TEST_F(GoBoss4EventsTest, AClusterWithoutItsBurstRaisesNothingButCounts)
{
    GoBoss4& boss = scripted();
    std::vector<GoEffect*> fillers;
    while (GoEffect* effect = boss4_effect(boss, 229, D3DXVECTOR3(0.0f, -50.0f, 0.0f), 1.0f))
        fillers.push_back(effect);
    boss.StartState(BOSS4_STATE_ERUPTION);
    model_anim_set_time(boss.body.instance, 585.0f);
    pose(boss);
    take_sounds();
    hook(hooks().frame_events, boss);
    EXPECT_EQ(boss.event_count, 1);
    EXPECT_EQ(boss.CountLegs(), 0);
    EXPECT_EQ(count(take_sounds(), 349), 0u);
    for (GoEffect* effect : fillers)
        go_kill(*effect);
    obj_sweep_dead();
}

// Without the named nodes the slams, the reach, the strikes and the breath's mist do nothing, and
// the events after them in their states do not fire.
TEST_F(GoBoss4EventsNoNodesTest, WithoutItsNodesTheNodeEventsFireNothing)
{
    GoBoss4& boss = scripted();
    struct Case {
        std::int32_t state, frame, last;
    };
    for (const Case c : {Case{BOSS4_STATE_FIST_RIGHT, 93, 100}, Case{BOSS4_STATE_CLAW, 160, 170},
                         Case{BOSS4_STATE_STRIKE_NEAR, 228, 250}, Case{BOSS4_STATE_REACH, 388, 389}}) {
        SCOPED_TRACE(c.state);
        const std::vector<std::int32_t> sounds = play(boss, c.state, c.frame, c.last);
        EXPECT_TRUE(sounds.empty());
        EXPECT_EQ(boss.CountLegs(), 0);
        EXPECT_EQ(boss.event_count, 0);
    }
    play(boss, 12, 420, 424);
    EXPECT_EQ(boss.head_effect.get(), nullptr);
    EXPECT_EQ(effects_of(69).size(), 5u) << "the clusters read no node";
}

} // namespace
