#include "core/maths.h"
#include "doubles/boss5_bench.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss5_local.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();

class GoBoss5AttacksTest : public GoBoss5Test {
protected:
    void SetUp() override
    {
        GoBoss5Test::SetUp();
        for (std::int32_t effect : {73, 74, 76, 78, 79, 80, 81, 82, 83, 232, 236, 238, 275})
            lasting_effect(effect);
    }
    // The pattern's tick at t on a whole tick in think mode, the counters after it.
    static void at_tick(GoBoss5& boss, std::int32_t pattern, std::uint32_t t)
    {
        boss.pattern = pattern;
        boss.state_tick = t;
        model_instance_update(boss.body.instance, boss.world, boss.rotation);
        g_whole_tick = 1;
        boss5_end_of_tick(boss);
        g_whole_tick = 0;
    }
};

class GoBoss5SmallAttacksTest : public GoBoss5AttacksTest {
protected:
    int arena() const override { return BOSS5_SMALL_ARENA; }
};

void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// The point the shot's homing reads back from its last value.
D3DXVECTOR3 unpacked(float motion_d)
{
    const auto bits = std::bit_cast<std::uint32_t>(motion_d);
    const auto byte = [bits](int n) { return static_cast<float>((bits >> (8 * n)) & 0xFF) - 128.0f; };
    return {byte(2), byte(1), byte(0)};
}

} // namespace

// Each axis + 128, cut toward zero, its low 8 bits: x in bits 16-23, y 8-15, z 0-7; a point
// outside -128..127 wraps, NaN packs as 0.
TEST(GoBoss5PackTarget, PacksEachAxisIntoItsByte)
{
    const struct {
        D3DXVECTOR3 point;
        std::uint32_t packed;
    } cases[] = {{{0.0f, 0.0f, 0.0f}, 0x808080},    {{-1.0f, -0.5f, 0.5f}, 0x7F7F80},
                 {{127.9f, 0.0f, 0.0f}, 0xFF8080},  {{200.0f, 0.0f, 0.0f}, 0x488080},
                 {{0.0f, -300.0f, 0.0f}, 0x805480}, {{0.0f, 0.0f, k_nan}, 0x808000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z);
        EXPECT_EQ(boss5_pack_target(c.point), c.packed);
        // Carried bit for bit, even where the float would read as a denormal.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(std::bit_cast<float>(boss5_pack_target(c.point))), c.packed);
    }
}

// The rage's fireballs: four from the mouth at t 100, each steering toward the packed point short
// of the hero, the direction drawn before the target.
TEST_F(GoBoss5AttacksTest, TheRageShotsHomeOnThePackedPoint)
{
    GoBoss5& boss = make();
    boss.phase = BOSS5_PHASE_SECOND;
    hero_to({10.0f, 0.0f, -10.0f});
    at_tick(boss, 5, 100);
    const std::vector<EnemyWorldShot> shots = boss_shots(boss);
    ASSERT_EQ(shots.size(), 4u);
    for (const EnemyWorldShot& shot : shots) {
        const ShotParams& p = *shot.params;
        EXPECT_EQ(p.effect_id, 275);
        EXPECT_EQ(p.motion, 2);
        EXPECT_FLOAT_EQ(p.speed, 1.3f);
        EXPECT_EQ(p.effect_time, 5.0f);
        EXPECT_EQ(p.effect_speed, 1.0f);
        EXPECT_EQ(p.trail_effect_id, 73);
        EXPECT_EQ(p.trail_period, 2);
        EXPECT_EQ(p.homing_period, 2);
        EXPECT_FLOAT_EQ(p.turn_rate, 0.4189f);
        EXPECT_EQ(p.motion_a, 1.0f);
        EXPECT_EQ(p.motion_c, 140.0f);
        const D3DXVECTOR3 target = unpacked(p.motion_d);
        EXPECT_EQ(target.x, 8.0f);
        EXPECT_EQ(target.z, -8.0f);
        EXPECT_GE(target.y, 3.0f);
        EXPECT_LE(target.y, 5.0f);
    }
}

// The spread: four slowing shots 6 out, 30 degrees apart, from t 84 every 4 ticks; in the small
// arena slower, more braked and higher.
TEST_F(GoBoss5AttacksTest, TheSpreadThrowsFourSlowingShots)
{
    GoBoss5& boss = make();
    for (std::uint32_t t = 80; t <= 100; ++t)
        at_tick(boss, 3, t);
    const std::vector<EnemyWorldShot> shots = boss_shots(boss);
    ASSERT_EQ(shots.size(), 4u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const ShotParams& p = *shots[i].params;
        const float a = static_cast<float>(i) * k_pi / 6.0f - 5.0f * k_pi / 6.0f - boss.yaw;
        EXPECT_EQ(p.effect_id, 74);
        EXPECT_FLOAT_EQ(p.speed, 0.78f);
        EXPECT_FLOAT_EQ(p.accel, -0.02f);
        EXPECT_EQ(p.effect_speed, 3.0f);
        EXPECT_NEAR(p.pos.x, 6.0f * std::cos(a), 1e-4f);
        EXPECT_EQ(p.pos.y, 1.5f);
        EXPECT_NEAR(p.dir.z, std::sin(a), 1e-5f);
    }
}

TEST_F(GoBoss5SmallAttacksTest, TheSmallArenasSpreadIsSlowerAndHigher)
{
    GoBoss5& boss = make({0.0f, 2.0f, 0.0f});
    at_tick(boss, 2, 84);
    const std::vector<EnemyWorldShot> shots = boss_shots(boss);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FLOAT_EQ(shots[0].params->speed, 0.38f);
    EXPECT_FLOAT_EQ(shots[0].params->accel, -0.04f);
    EXPECT_EQ(shots[0].params->pos.y, 3.5f);
}

// The floating fan: a shot on every even tick while fewer than nine flew, along the facing.
TEST_F(GoBoss5AttacksTest, TheFanFloatsNineShotsAlongTheFacing)
{
    GoBoss5& boss = make();
    for (std::uint32_t t = 0; t < 30; ++t)
        at_tick(boss, 1, t);
    const std::vector<EnemyWorldShot> shots = boss_shots(boss);
    ASSERT_EQ(shots.size(), 9u);
    const ShotParams& p = *shots[4].params;
    EXPECT_EQ(p.effect_id, 236);
    EXPECT_FLOAT_EQ(p.speed, 0.0001f);
    EXPECT_FLOAT_EQ(p.accel, 0.004f);
    EXPECT_EQ(p.homing_period, 1);
    EXPECT_FLOAT_EQ(p.turn_rate, 0.01745f);
    EXPECT_EQ(p.motion_b, 3.0f);
    EXPECT_EQ(p.motion_c, 80.0f);
    EXPECT_NEAR(p.pos.y, 5.0f + 3.0f * std::sin(k_pi / 2.0f), 1e-5f);
    EXPECT_NEAR(p.dir.z, -1.0f, 1e-5f) << "facing -z";
}

// After a counted hit, outside the small arena, 1 + difficulty shots follow 40 ticks apart, and
// none without rage; the small arena shoots without rage after 800.
TEST_F(GoBoss5AttacksTest, ThePeriodicShotFollowsAHitByTheDifficulty)
{
    const struct {
        const char* name;
        std::int32_t difficulty;
        std::uint32_t rage;
        std::size_t shots;
    } cases[] = {{"Normal", 0, 10, 1}, {"Hard", 1, 10, 2}, {"Nightmare", 2, 10, 3}, {"no rage", 2, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoBoss5& boss = make();
        boss.rage = c.rage;
        boss.hit_gap = 0;
        for (int t = 0; t < 200; ++t)
            at_tick(boss, 6, 0);
        EXPECT_EQ(boss_shots(boss).size(), c.shots);
        next_case(boss);
    }
}

TEST_F(GoBoss5SmallAttacksTest, TheSmallArenaShootsWithoutRageAfter800)
{
    GoBoss5& boss = make({0.0f, 2.0f, 0.0f});
    boss.hit_gap = 760;
    for (int t = 0; t < 120; ++t)
        at_tick(boss, 6, 0);
    const std::vector<EnemyWorldShot> shots = boss_shots(boss);
    ASSERT_EQ(shots.size(), 2u) << "at 801 and 841";
    EXPECT_FLOAT_EQ(shots[0].params->turn_rate, 0.4189f);
    EXPECT_EQ(shots[0].params->motion_b, 0.0f);
    EXPECT_EQ(shots[0].params->motion_c, 140.0f);
}

// On Hard and Nightmare the second phase's storm strikes four times in each cycle of 401 ticks,
// never on Normal nor through the defeat or the last slam.
TEST_F(GoBoss5AttacksTest, TheStormStrikesFourTimesACycleOnTheHarderSettings)
{
    const struct {
        std::int32_t difficulty;
        std::int32_t state;
        std::size_t strikes;
    } cases[] = {{1, 0, 4}, {2, 13, 4}, {0, 0, 0}, {2, 14, 0}, {2, 19, 0}, {2, 21, 0}, {2, 22, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.state));
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoBoss5& boss = make();
        boss.phase = BOSS5_PHASE_SECOND;
        boss.body.state = c.state;
        boss.storm_tick = 400;
        take_sounds();
        for (int t = 0; t < 401; ++t)
            at_tick(boss, 6, 0);
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_EQ(static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), 188)), c.strikes);
        EXPECT_EQ(effects_of(76).empty(), c.strikes == 0);
        for (const GoEffect* strike : effects_of(76)) {
            const D3DXVECTOR3 at = matrix_position(strike->world);
            const float r = std::hypot(at.x, at.z);
            EXPECT_GE(r, 10.0f - 1e-4f);
            EXPECT_LE(r, 27.0f + 1e-4f);
        }
        next_case(boss);
    }
}

// The grab: the hero pulled in once the queue is taken, caught within 3; a hero kept beyond 3 is
// never caught and the grab gives up at the last wait.
TEST_F(GoBoss5AttacksTest, TheGrabCatchesWithinThreeOrGivesUp)
{
    GoBoss5& boss = make();
    boss.next_state = BOSS5_NONE;
    boss.wait_loops = 5;
    hero_to({0.0f, 0.0f, -5.0f});
    at_tick(boss, 17, 40);
    EXPECT_GT(g_player->push_velocity.z, 0.0f) << "pulled toward the boss";
    EXPECT_EQ(boss.pattern, 17);
    EXPECT_EQ(boss.stage, 0u);

    hero_to({0.0f, 0.0f, -2.5f});
    at_tick(boss, 17, 41);
    EXPECT_EQ(boss.stage, 1u);
    EXPECT_EQ(boss.wait_loops, 5u);
    EXPECT_EQ(boss.alpha, 0.9f);
    EXPECT_EQ(g_fade.target, 1.0f);
    EXPECT_EQ(effects_of(79).size(), 1u);
    for (std::uint32_t t = 1; t <= 10; ++t)
        at_tick(boss, 17, t);
    EXPECT_EQ(boss.pattern, 19);
    EXPECT_EQ(boss.body.state, 15);
    EXPECT_EQ(boss.wait_loops, 10u);

    GoBoss5& far_boss = boss;
    far_boss.stage = 0;
    far_boss.wait_loops = 1;
    far_boss.next_state = BOSS5_NONE;
    hero_to({0.0f, 0.0f, -8.0f});
    at_tick(far_boss, 17, 50);
    EXPECT_EQ(far_boss.pattern, 13);
    EXPECT_EQ(far_boss.body.state, 0);
    EXPECT_EQ(far_boss.next_pattern, 13);
}

// The hold keeps the hero held at the sky point every tick; after the last slam the hero is set
// down, free, and the boss on its floor gliding on.
TEST_F(GoBoss5AttacksTest, TheHoldKeepsTheHeroUpUntilTheRelease)
{
    GoBoss5& boss = make({0.0f, 1000.0f, 0.0f});
    boss5_start(boss, 15, false);
    at_tick(boss, 19, 5);
    EXPECT_TRUE(g_player->cast_flags & ACTOR_CAST_NO_COLLISION);
    EXPECT_EQ(hero_at().x, 0.0f);
    EXPECT_GT(hero_at().y, 999.0f);
    EXPECT_EQ(action(*g_player), 3);
    boss5_start(boss, 19, false);
    at_tick(boss, 19, 10);
    EXPECT_FALSE(g_player->cast_flags & ACTOR_CAST_NO_COLLISION);
    EXPECT_EQ(hero_at().x, 5.0f);
    EXPECT_EQ(boss5_position(boss), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(boss.pattern, 13);
    EXPECT_EQ(boss.body.state, 0);
    EXPECT_EQ(effects_of(82).size(), 1u);
}

TEST_F(GoBoss5SmallAttacksTest, TheReleaseSetsTheBossOnTheRaisedFloor)
{
    GoBoss5& boss = make({0.0f, 1000.0f, 0.0f});
    boss5_start(boss, 19, false);
    at_tick(boss, 19, 10);
    EXPECT_EQ(boss5_position(boss), D3DXVECTOR3(0.0f, 2.0f, 0.0f));
}

// The charge runs straight, faster up to 0.7; beyond 28 of the middle after t 140 it brakes, turns
// and runs again, four times, then queues the dash.
TEST_F(GoBoss5AttacksTest, TheChargeRunsTurnsAndEndsInTheDash)
{
    GoBoss5& boss = make();
    boss5_start(boss, 12, false);
    model_anim_set_time(boss.body.instance, 310.0f);
    at_tick(boss, 11, 100);
    EXPECT_FLOAT_EQ(boss.speed_factor, 0.02f);
    EXPECT_EQ(boss.control.move_stop_radius, 0.1f);
    boss5_place(boss, {0.0f, 0.0f, -29.0f});
    boss.speed_factor = 0.12f;
    boss.stage = 4;
    at_tick(boss, 11, 150);
    EXPECT_EQ(boss.speed_factor, 0.0f);
    EXPECT_EQ(boss.next_pattern, 14);
    EXPECT_EQ(boss.next_state, 0);
    boss.stage = 1;
    boss.next_pattern = BOSS5_NONE;
    boss.speed_factor = 0.12f;
    at_tick(boss, 11, 150);
    EXPECT_EQ(boss.stage, 2u);
    EXPECT_EQ(boss.state_tick, 81u) << "restarted at 80";
}

// The leap lands at t 104: the shake, the shock 9 ahead of the boss, then a freeze of 20 ticks.
TEST_F(GoBoss5AttacksTest, TheLeapLandsAheadAndFreezes)
{
    GoBoss5& boss = make();
    hero_to({0.0f, 0.0f, -3.0f});
    at_tick(boss, 12, 104);
    EXPECT_EQ(shake().ticks, 12);
    EXPECT_EQ(shake().amplitude[1], 1.7f);
    const std::vector<GoEffect*> shocks = effects_of(83);
    ASSERT_EQ(shocks.size(), 1u);
    expect_near(matrix_position(shocks[0]->world), {0.0f, 0.5f, -9.0f});
    at_tick(boss, 12, 105);
    EXPECT_EQ(boss.anim_frozen, 1);
    at_tick(boss, 12, 125);
    EXPECT_EQ(boss.anim_frozen, 0);
}

// The glide aims 30 short of the hero, or, past 35 from the middle, 20 to one side; it fades out
// and comes back at t 50.
TEST_F(GoBoss5AttacksTest, TheGlideAimsShortOfTheHeroOrAside)
{
    GoBoss5& boss = make();
    hero_to({0.0f, 0.0f, -40.0f});
    at_tick(boss, 13, 0);
    EXPECT_NEAR(boss.control.move_target.z, -10.0f, 1e-4f);
    EXPECT_EQ(boss.control.alpha_target, 0.0f);
    at_tick(boss, 13, 50);
    EXPECT_EQ(boss.control.alpha_target, 1.0f);

    hero_to({0.0f, 0.0f, 70.0f});
    at_tick(boss, 13, 0);
    const D3DXVECTOR3 goal(boss.control.move_target);
    EXPECT_NEAR(std::hypot(goal.x, goal.z), 20.0f, 1e-3f) << "replaced by a point 20 from the boss";
}

// The lightning: after t 150, every 30 ticks, a strike within 16 of the hero with its call, nine in
// all; after t 200 at t % 30 == 5 its beat, also once the strikes are done.
TEST_F(GoBoss5AttacksTest, TheLightningStrikesNineTimesRoundTheHeroThenBeats)
{
    GoBoss5& boss = make();
    hero_to({0.0f, 0.0f, -15.0f});
    take_sounds();
    std::vector<std::uint32_t> calls, beats;
    for (std::uint32_t t = 0; t <= 480; ++t) {
        at_tick(boss, 0, t);
        for (const std::int32_t sound : take_sounds()) {
            if (sound == 189) calls.push_back(t);
            if (sound == 173) beats.push_back(t);
        }
    }
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{180, 210, 240, 270, 300, 330, 360, 390, 420}));
    const std::vector<GoEffect*> strikes = effects_of(232);
    ASSERT_EQ(strikes.size(), 9u);
    for (const GoEffect* strike : strikes) {
        const D3DXVECTOR3 at = matrix_position(strike->world);
        EXPECT_LE(std::hypot(at.x, at.z + 15.0f), 16.0f + 1e-3f);
        EXPECT_EQ(at.y, 0.0f);
    }
    ASSERT_FALSE(beats.empty());
    EXPECT_EQ(beats.front(), 215u);
    EXPECT_EQ(beats.back(), 455u);
    EXPECT_EQ(beats.size(), 9u) << "every 30 ticks, on past the ninth strike";
}

// The dash aims 3 short of the hero and fades out, back at t 50 from nothing; its speed rises toward
// a fifth of the hero's distance and 0.2, and falls by a tenth within 5 of its goal or 3 of the hero.
TEST_F(GoBoss5AttacksTest, TheDashAimsThreeShortAndBrakesNearItsGoalOrTheHero)
{
    GoBoss5& boss = make();
    hero_to({0.0f, 0.0f, -15.0f});
    at_tick(boss, 14, 0);
    expect_near(D3DXVECTOR3(boss.control.move_target), {0.0f, 0.0f, -12.0f});
    EXPECT_EQ(boss.control.alpha_target, 0.0f);
    EXPECT_FLOAT_EQ(boss.speed_factor, 0.028f) << "0.02, then its first rise";

    const struct {
        const char* name;
        D3DXVECTOR3 boss, goal;
        float speed, after;
    } cases[] = {{"far from both", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -12.0f}, 0.1f, 0.108f},
                 {"at its top speed", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -12.0f}, 3.2f, 3.2f},
                 {"within 5 of its goal", {0.0f, 0.0f, -8.0f}, {0.0f, 0.0f, -12.0f}, 0.5f, 0.45f},
                 {"within 3 of the hero", {0.0f, 0.0f, -13.0f}, {0.0f, 0.0f, 20.0f}, 0.5f, 0.45f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boss5_place(boss, c.boss);
        boss.control.move_target = c.goal;
        boss.speed_factor = c.speed;
        at_tick(boss, 14, 1);
        EXPECT_FLOAT_EQ(boss.speed_factor, c.after);
    }
    boss.alpha = 0.5f;
    at_tick(boss, 14, 50);
    EXPECT_EQ(boss.alpha, 0.0f);
    EXPECT_EQ(boss.control.alpha_target, 1.0f);
}

// The approach steps toward 5 short of the hero, at 0.007 times the length from the boss to the
// unit step (0.6 at most) until t 80; then its call and four homing slowing shots from 10 round it,
// a quarter turn apart.
TEST_F(GoBoss5AttacksTest, TheApproachClosesInThenFansFourHomingShots)
{
    GoBoss5& boss = make();
    hero_to({0.0f, 0.0f, -15.0f});
    at_tick(boss, 16, 10);
    EXPECT_FLOAT_EQ(boss.speed_factor, 0.007f);
    expect_near(D3DXVECTOR3(boss.control.move_velocity), {0.0f, 0.0f, -1.0f});
    boss5_place(boss, {200.0f, 0.0f, 0.0f});
    at_tick(boss, 16, 11);
    EXPECT_FLOAT_EQ(boss.speed_factor, 0.6f) << "held to its most far from the middle";

    boss5_place(boss, {});
    take_sounds();
    for (std::uint32_t t = 12; t <= 120; ++t)
        at_tick(boss, 16, t);
    const std::vector<std::int32_t> sounds = take_sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 170), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 188), 4);
    const std::vector<EnemyWorldShot> shots = boss_shots(boss);
    ASSERT_EQ(shots.size(), 4u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        const ShotParams& p = *shots[i].params;
        const float a = static_cast<float>(i) * k_pi / 4.0f - k_pi - boss.yaw;
        EXPECT_EQ(p.effect_id, 74);
        EXPECT_FLOAT_EQ(p.speed, 0.4f);
        EXPECT_FLOAT_EQ(p.accel, -0.01f);
        EXPECT_EQ(p.effect_time, 5.0f);
        EXPECT_EQ(p.effect_speed, 3.0f);
        EXPECT_EQ(p.homing_period, 1);
        EXPECT_FLOAT_EQ(p.turn_rate, 0.0349f);
        EXPECT_EQ(p.motion_a, 1.0f);
        EXPECT_NEAR(p.pos.x, 10.0f * std::cos(a), 1e-4f);
        EXPECT_NEAR(p.pos.z, 10.0f * std::sin(a), 1e-4f);
    }
}

// The running charge stamps a ring every 10 ticks within 25 of the middle, and shakes and flashes
// the screen while the hero is within a squared 150 and no shake runs; slower, it does neither.
TEST_F(GoBoss5AttacksTest, TheRunningChargeStampsAndShakesNearTheHero)
{
    lasting_effect(77);
    const struct {
        const char* name;
        D3DXVECTOR3 hero;
        float speed;
        std::int32_t shaking;
        std::uint32_t t;
        bool shakes, stamps;
    } cases[] = {{"near, on the tenth tick", {0.0f, 0.0f, -10.0f}, 0.65f, 0, 100, true, true},
                 {"far", {0.0f, 0.0f, -20.0f}, 0.65f, 0, 100, false, true},
                 {"near, a shake running", {0.0f, 0.0f, -10.0f}, 0.65f, 5, 101, false, false},
                 {"not yet running fast", {0.0f, 0.0f, -10.0f}, 0.5f, 0, 100, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss5& boss = make();
        boss5_start(boss, 12, false);
        model_anim_set_time(boss.body.instance, 310.0f);
        hero_to(c.hero);
        boss.speed_factor = c.speed;
        g_play_state.shake_ticks = c.shaking;
        g_play_state.flash_strength = 0.0f;
        take_sounds();
        at_tick(boss, 11, c.t);
        EXPECT_EQ(shake().ticks, c.shakes ? 20 : c.shaking);
        EXPECT_EQ(g_play_state.flash_strength, c.shakes ? 0.5f : 0.0f);
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 192), c.stamps ? 1 : 0);
        const std::vector<GoEffect*> rings = effects_of(77);
        ASSERT_EQ(rings.size(), c.stamps ? 1u : 0u);
        if (c.stamps) {
            EXPECT_EQ(matrix_position(rings[0]->world).y, 1.1f);
            EXPECT_FLOAT_EQ(scale_of(*rings[0]), 3.0f);
        }
        next_case(boss);
    }
}

// The leap's landing strikes a hero standing below 1, never one above it.
TEST_F(GoBoss5AttacksTest, TheLeapsLandingStrikesOnlyAHeroBelowOne)
{
    for (const float height : {0.0f, 2.0f}) {
        SCOPED_TRACE(height);
        GoBoss5& boss = make();
        hero_to({0.0f, height, -3.0f});
        g_play_state.status.hp = g_player->status.hp = 100.0f;
        const std::int32_t before = action(*g_player);
        at_tick(boss, 12, 104);
        const bool struck = hero_hp() < 100.0f || action(*g_player) != before;
        EXPECT_EQ(struck, height < 1.0f);
        next_case(boss);
    }
}
