#include "core/maths.h"
#include "doubles/boss7_bench.h"
#include "game/g_region.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss7_local.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The hero gone for a case, and back after it.
class NoHero {
public:
    NoHero() : m_saved(std::exchange(g_player, nullptr)) {}
    ~NoHero() { g_player = m_saved; }
    NoHero(const NoHero&) = delete;
    NoHero& operator=(const NoHero&) = delete;

private:
    GoActor* m_saved;
};

class GoBoss7ThinkTest : public GoBoss7Test {
protected:
    void SetUp() override
    {
        GoBoss7Test::SetUp();
        for (std::int32_t effect : {BOSS7_EFFECT_CREST_GLOW, 239})
            lasting_effect(effect);
    }
    // The boss in phase 0's hover with every body at rest and its movers stopped at its points.
    static GoBoss7& hovering(std::uint8_t difficulty = 0)
    {
        play_flag(GF_DIFFICULTY) = difficulty;
        GoBoss7& boss = make(true);
        boss.SetPartAnimation(9, 0, 0);
        boss.MoveMainBodyTo(4, 0.1f);
        boss.main_mover.stop_radius = 0.0f;
        return boss;
    }
    // Phase 1 at the sub-state, the movers stopped.
    static GoBoss7& in_phase1(std::uint32_t sub_state, std::uint8_t difficulty = 0)
    {
        GoBoss7& boss = hovering(difficulty);
        boss.phase = BOSS7_PHASE_SECOND;
        boss.sub_state = sub_state;
        boss.main_mover_index = 3;
        boss.SetPartAnimation(2, 0, 0);
        return boss;
    }
    static void hit(GoBoss7& boss) { boss.hit_flags = BOSS7_PART_HIT; }
};

} // namespace

// ---- Helpers ----------------------------------------------------------------------------------------
// d = the hero's x - the boss's x: strictly between 3.5 and 7 → 6, from 7 → 8, mirrored 7 and 9,
// else 10.
TEST_F(GoBoss7ThinkTest, TheAimedStrikeFollowsTheHerosOffset)
{
    const std::pair<float, std::int32_t> cases[] = {
        {-7.0f, BOSS7_HANDS_STRIKE_FAR_LEFT}, {-5.0f, BOSS7_HANDS_STRIKE_NEAR_LEFT},
        {-3.5f, BOSS7_HANDS_STRIKE_MIDDLE},   {0.0f, BOSS7_HANDS_STRIKE_MIDDLE},
        {3.5f, BOSS7_HANDS_STRIKE_MIDDLE},    {5.0f, BOSS7_HANDS_STRIKE_NEAR_RIGHT},
        {7.0f, BOSS7_HANDS_STRIKE_FAR_RIGHT}, {12.0f, BOSS7_HANDS_STRIKE_FAR_RIGHT}};
    GoBoss7& boss = make();
    for (const auto& [d, range] : cases) {
        hero_to(BOSS7_BENCH_HOME + D3DXVECTOR3(d, 0.0f, -6.0f));
        EXPECT_EQ(boss.PickAimAnimation(), range) << d;
    }
    const NoHero gone;
    EXPECT_EQ(boss.PickAimAnimation(), BOSS7_HANDS_STRIKE_MIDDLE);
}

// The target faces the hero (mode 0) or -z (mode 1); the turn speed is the gap times
// (0.01 + 0.01 x difficulty) times the factor, unchanged when the body faces its target already.
TEST_F(GoBoss7ThinkTest, TheAimsTurnByTheGapTheDifficultyAndTheFactor)
{
    const struct {
        std::int32_t mode;
        std::uint8_t difficulty;
        float yaw;
        D3DXVECTOR3 hero;
        float factor, target, speed;
    } cases[] = {
        {1, 0, 1.0f, {}, 10.0f, 0.0f, 0.1f},
        {1, 2, -0.5f, {}, 8.0f, 0.0f, 0.12f},
        {0, 0, 0.0f, {10.0f, 0.0f, 14.0f}, 15.0f, -k_pi / 2.0f, k_pi / 2.0f * 0.15f},
        {0, 1, 0.0f, {0.0f, 0.0f, 4.0f}, 15.0f, 0.0f, 7.0f}, // faces it: the speed stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.difficulty));
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoBoss7& boss = make();
        hero_to(c.hero);
        for (BossControl* control : {&boss.control, &boss.body_controls[0]})
            control->turn_speed = 7.0f;
        boss.yaw = boss.side_yaw = c.yaw;
        boss.AimMainBody(c.mode, c.factor);
        boss.AimSideFrame(c.mode, c.factor);
        for (const BossControl* control : {&boss.control, &boss.body_controls[0]}) {
            EXPECT_NEAR(control->yaw_target, c.target, 1e-5f);
            EXPECT_NEAR(control->turn_speed, c.speed, 1e-5f);
        }
        remove_boss(boss);
    }
}

// Without a hero, an aim at it leaves the block's words; the aim at -z still turns.
TEST_F(GoBoss7ThinkTest, WithoutAHeroTheAimKeepsItsBlock)
{
    GoBoss7& boss = make();
    boss.yaw = 1.0f;
    boss.control.yaw_target = 0.25f;
    boss.control.turn_speed = 3.0f;
    const NoHero gone;
    boss.AimMainBody(0, 10.0f);
    EXPECT_FLOAT_EQ(boss.control.yaw_target, 0.25f);
    EXPECT_FLOAT_EQ(boss.control.turn_speed, 3.0f);
    boss.AimMainBody(1, 10.0f);
    EXPECT_FLOAT_EQ(boss.control.yaw_target, 0.0f);
    think(boss);
}

// In battle, on every step whole or not, the hero is held in the arena's box and its last safe
// place follows; out of battle it goes where it will.
TEST_F(GoBoss7ThinkTest, TheHeroIsHeldInTheArenaWhileTheBattleRuns)
{
    const struct {
        bool battle, whole;
        D3DXVECTOR3 from, to;
    } cases[] = {{true, true, {20.0f, 0.5f, 20.0f}, {8.325f, 0.5f, 11.325f}},
                 {true, false, {-20.0f, 0.5f, -5.0f}, {-8.325f, 0.5f, -1.325f}},
                 {true, true, {3.0f, 0.5f, 4.0f}, {3.0f, 0.5f, 4.0f}},
                 {false, true, {20.0f, 0.5f, 20.0f}, {20.0f, 0.5f, 20.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.battle) + " " + std::to_string(c.whole));
        GoBoss7& boss = make(c.battle);
        hero_to(c.from);
        g_player->last_safe_position = D3DXVECTOR3(0.0f, 7.0f, 0.0f);
        hook(hooks().think, boss, c.whole, c.whole ? 1.0f : 0.5f);
        expect_near(matrix_position(g_player->world), c.to);
        if (c.battle) {
            EXPECT_FLOAT_EQ(g_player->last_safe_position.x, c.to.x);
            EXPECT_FLOAT_EQ(g_player->last_safe_position.z, c.to.z);
            EXPECT_FLOAT_EQ(g_player->last_safe_position.y, 7.0f);
        }
        remove_boss(boss);
    }
}

// The points from home: 0 home, 1 and 2 the far sides, 3 withdrawn, 4 above, 5 below; index 6 is 0.
// Each forces its camera region at 0.01 but 5.
TEST_F(GoBoss7ThinkTest, TheMainMoverGoesToItsPointAndForcesItsRegion)
{
    const D3DXVECTOR3 h = BOSS7_BENCH_HOME;
    const struct {
        std::uint32_t index;
        D3DXVECTOR3 target;
        std::int32_t region;
    } cases[] = {{0, h, 1},
                 {1, {-20.0f, h.y, 4.5f}, 3},
                 {2, {20.0f, h.y, 4.5f}, 2},
                 {3, h + D3DXVECTOR3(0.0f, 0.0f, 30.0f), 0},
                 {4, h + D3DXVECTOR3(0.0f, 1.125f, 0.0f), 1},
                 {5, h + D3DXVECTOR3(0.0f, -0.4f, 0.0f), CAMERA_FORCE_NONE},
                 {6, h, 1}};
    GoBoss7& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        g_region_camera.forced_index = CAMERA_FORCE_NONE;
        boss.MoveMainBodyTo(c.index, 2.0f);
        expect_near(boss.main_mover.target, c.target);
        EXPECT_FLOAT_EQ(boss.main_mover.stop_radius, 1.5f);
        EXPECT_FLOAT_EQ(boss.main_mover.max_speed, 1.5f);
        EXPECT_FLOAT_EQ(boss.main_mover.base_speed, 0.06f);
        EXPECT_FLOAT_EQ(boss.main_mover.accel, 0.012f);
        EXPECT_EQ(g_region_camera.forced_index, c.region);
        if (c.region != CAMERA_FORCE_NONE) {
            EXPECT_FLOAT_EQ(g_region_camera.forced_rate, 0.01f);
        }
        EXPECT_EQ(boss.main_mover_index, c.index == 6 ? 0u : c.index);
    }
    boss.MoveSideFrameTo(3);
    expect_near(boss.side_mover.target, h + D3DXVECTOR3(0.0f, 0.0f, 30.0f));
    EXPECT_FLOAT_EQ(boss.side_mover.stop_radius, 0.75f);
}

// Each boss takes its points from its own home, not from the first boss's.
TEST_F(GoBoss7ThinkTest, EachBossMovesToPointsOfItsOwnHome)
{
    for (const D3DXVECTOR3& home : {BOSS7_BENCH_HOME, D3DXVECTOR3(3.0f, 1.0f, 20.0f)}) {
        GoBoss7& boss = make(false, home);
        boss.MoveMainBodyTo(3, 1.0f);
        expect_near(boss.main_mover.target, home + D3DXVECTOR3(0.0f, 0.0f, 30.0f));
        remove_boss(boss);
    }
}

// ---- Phase 0 ------------------------------------------------------------------------------------------
// During 9 with both hands at rest: 30 in 1000 a tick, then r (0-5): 0-1 the volley, 2-4 the open
// palms, 5 or a count above 3 the pointing (the count back to 0); Normal's first choice is never a
// volley.
TEST_F(GoBoss7ThinkTest, ThePhase0SideChoiceByTheDraw)
{
    const struct {
        const char* name;
        std::uint8_t difficulty;
        std::uint32_t count;
        std::vector<EnemyWorldDraw> draws;
        std::int32_t range;
        std::uint32_t after;
    } cases[] = {
        {"no chance", 0, 1, {{1000, 30, 1000}}, 0, 1},
        {"Normal's first volley is palms", 0, 0, {{1000, 0, 30}, {6, 0, 1}}, 15, 1},
        {"Hard's first volley", 1, 0, {{1000, 0, 30}, {6, 1, 2}}, 1, 1},
        {"a later volley", 0, 2, {{1000, 0, 30}, {6, 1, 2}}, 1, 3},
        {"palms", 0, 1, {{1000, 0, 30}, {6, 4, 5}}, 15, 2},
        {"r 5 points", 2, 1, {{1000, 0, 30}, {6, 5, 6}}, 16, 0},
        {"a count of 4 points", 2, 4, {{1000, 0, 30}, {6, 2, 3}}, 16, 0},
        {"a count of 3 does not", 2, 3, {{1000, 0, 30}, {6, 2, 3}}, 15, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss7& boss = hovering(c.difficulty);
        boss.side_attacks = c.count;
        arrange_draws(c.draws);
        think(boss);
        EXPECT_EQ(boss.sides[0].state, c.range);
        EXPECT_EQ(boss.sides[1].state, c.range);
        EXPECT_EQ(boss.side_attacks, c.after);
        remove_boss(boss);
    }
}

// A hit during 9: the struck range, the hands recoil, the giant sinks to point 5 and the hands go
// home. (The hover has just sent the mover to point 4, so the branch for a giant already at 5 is
// never reached from here.)
TEST_F(GoBoss7ThinkTest, AHitDuringTheGlowingHoverStrikesTheGiant)
{
    GoBoss7& boss = hovering();
    boss.side_attacks = 2;
    boss.shared.effect_slots[BOSS7_CREST_SLOT] =
        ObjHandle<GoEffect>(boss7_effect(boss, BOSS7_EFFECT_CREST_GLOW, boss7_position(boss), 0.0f, 0));
    take_sounds();
    hit(boss);
    think(boss);
    EXPECT_EQ(boss.body.state, 14);
    EXPECT_EQ(boss.sides[0].state, 24);
    EXPECT_EQ(boss.sides[1].state, 24);
    EXPECT_EQ(boss.sub_state, BOSS7_FIRST_STRUCK);
    EXPECT_EQ(boss.main_mover_index, 5u);
    expect_near(boss.main_mover.target, BOSS7_BENCH_HOME + D3DXVECTOR3(0.0f, -0.4f, 0.0f));
    expect_near(boss.side_mover.target, BOSS7_BENCH_HOME);
    EXPECT_EQ(boss.side_attacks, 2u);
    EXPECT_NE(boss.shared.effect_slots[BOSS7_CREST_SLOT].get(), nullptr);
    EXPECT_TRUE(take_sounds().empty());
}

// Sub-state 1: a hit flinches the giant unless it plays 10 or 16; the core's element-1 resistance of 1
// opens all four; the hands rise, then volley twice before folding.
TEST_F(GoBoss7ThinkTest, AfterTheHitTheGiantFlinchesAndTheHandsVolleyTwice)
{
    GoBoss7& boss = hovering();
    boss.sub_state = BOSS7_FIRST_STRUCK;
    boss.SetPartAnimation(2, 0, 0);
    hit(boss);
    think(boss);
    EXPECT_EQ(boss.body.state, 16);
    const std::uint32_t id = boss.attack_id;
    hit(boss);
    think(boss);
    EXPECT_EQ(boss.attack_id, id) << "16 is not started again";
    GoXx* core = boss_live_part(boss.part_slots[BOSS7_CORE_PART]);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(std::count(std::begin(core->status.resist), std::end(core->status.resist), 0.0f), 4);
    EXPECT_EQ(boss.sides[0].state, 3);
    // Both aim: a chance, then the third of three is the double slam, else three aimed strikes.
    boss.SetPartAnimation(4, 0, 1);
    boss.SetPartAnimation(4, 0, 2);
    arrange_draws({{1000, 0, 30}, {3, 0, 1}});
    think(boss);
    EXPECT_EQ(boss.sides[0].state, 5);
    EXPECT_EQ(boss.repeats[0], 3u);
    EXPECT_EQ(boss.volleys[1], 1u);
    boss.SetPartAnimation(4, 0, 1);
    boss.SetPartAnimation(4, 0, 2);
    arrange_draws({{1000, 0, 30}, {3, 2, 3}});
    think(boss);
    EXPECT_EQ(boss.sides[1].state, 12);
    EXPECT_EQ(boss.volleys[0], 2u);
    boss.SetPartAnimation(4, 0, 1);
    boss.SetPartAnimation(4, 0, 2);
    think(boss);
    EXPECT_EQ(boss.sides[0].state, 13);
    EXPECT_EQ(boss.volleys[0], 0u);
    EXPECT_EQ(boss.sub_state, BOSS7_FIRST_HOVER);
}

// Below two thirds the giant withdraws into phase 1: the vents open, the hands rest and gather to
// it, the screen's afterimage, the crest glow gone, the floor on.
TEST_F(GoBoss7ThinkTest, TwoThirdsDownEntersPhase1)
{
    GoBoss7& boss = hovering();
    boss.shared.effect_slots[BOSS7_CREST_SLOT] =
        ObjHandle<GoEffect>(boss7_effect(boss, BOSS7_EFFECT_CREST_GLOW, boss7_position(boss), 0.0f, 0));
    boss.status.hp = 0.66f * boss.status.max_hp;
    think(boss);
    EXPECT_EQ(boss.phase, BOSS7_PHASE_SECOND);
    EXPECT_EQ(boss.sub_state, BOSS7_SECOND_WITHDRAW);
    EXPECT_EQ(boss.body.state, 10);
    EXPECT_EQ(boss.sides[0].state, 0);
    EXPECT_FLOAT_EQ(g_play_state.afterimage_alpha, 0.8f);
    EXPECT_FLOAT_EQ(g_play_state.afterimage_rate, -0.02f);
    EXPECT_EQ(boss.shared.effect_slots[BOSS7_CREST_SLOT].get(), nullptr);
    expect_near(boss.side_mover.target, boss7_position(boss));
    EXPECT_FLOAT_EQ(boss.side_mover.stop_radius, 0.125f);
    EXPECT_EQ(boss.hp_floor, 1);
}

// The floor is off in phase 0: one blow from full HP to 0 ends the fight.
TEST_F(GoBoss7ThinkTest, OneBlowInPhase0EndsTheFight)
{
    GoBoss7& boss = hovering();
    GoXx* core = boss_live_part(boss.part_slots[BOSS7_CORE_PART]);
    ASSERT_NE(core, nullptr);
    core->area<HitChain>().damage_taken = boss.status.max_hp;
    run(2);
    EXPECT_EQ(boss.status.hp, 0.0f);
    EXPECT_EQ(boss.body.state, 11);
}

// ---- Phase 1 ----------------------------------------------------------------------------------------
TEST_F(GoBoss7ThinkTest, Phase1WithdrawsFadesTheHandsInAndOpensThem)
{
    GoBoss7& boss = in_phase1(BOSS7_SECOND_WITHDRAW);
    boss.hp_floor = 1;
    boss.side_alpha = 0.995f;
    think(boss);
    EXPECT_FLOAT_EQ(boss.side_alpha, 1.0f);
    EXPECT_EQ(boss.state_timer, 1u);
    EXPECT_EQ(boss.sub_state, BOSS7_SECOND_WITHDRAW);
    boss.damage_since = 50.0f;
    think(boss);
    EXPECT_EQ(boss.sub_state, BOSS7_SECOND_ONSLAUGHT);
    EXPECT_EQ(boss.hp_floor, 0);
    EXPECT_EQ(boss.damage_since, 0.0f);
    expect_near(boss.side_mover.target, boss.home);
    EXPECT_FLOAT_EQ(boss.side_mover.stop_radius, 0.72f);
    EXPECT_FLOAT_EQ(boss_live_part(boss.part_slots[30])->status.resist[2], 0.9f);
}

// The onslaught starts once the hands are home, drains while it lasts and ends after 250 ticks.
TEST_F(GoBoss7ThinkTest, TheOnslaughtRunsItsTicksThenTheHandsThrow)
{
    GoBoss7& boss = in_phase1(BOSS7_SECOND_ONSLAUGHT);
    take_sounds();
    think(boss);
    EXPECT_EQ(boss.sides[0].state, 23);
    EXPECT_EQ(boss.drain, 1u);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{BOSS7_SOUND_ONSLAUGHT});
    EXPECT_EQ(shake().ticks, 400);
    boss.state_timer = 251;
    think(boss);
    EXPECT_EQ(boss.sub_state, BOSS7_SECOND_ATTACK);
    EXPECT_EQ(boss.sides[1].state, 2);
    EXPECT_EQ(boss.main_mover_index, 0u);
    EXPECT_FLOAT_EQ(boss_live_part(boss.part_slots[33])->status.resist[0], 0.0f);
}

// Above a drain count of 109 the hero's magic goes by 2 x (5 + 2, 4 or 6) a tick by the level of
// the magic it holds (the top level as 2, none as 0), not below 0, its charge cleared, and the
// state timer runs faster.
TEST_F(GoBoss7ThinkTest, TheDrainTakesTheHerosMagicByItsLevel)
{
    constexpr std::int32_t k_no_magic = PLAY_NO_MAGIC;
    constexpr std::int32_t k_first_bracelet = 72, k_third_kind = 74;
    const struct {
        std::uint32_t drain;
        std::int32_t magic, level;
        float mp, want;
        std::uint32_t timer;
    } cases[] = {
        {109, k_first_bracelet, 2, 50.0f, 50.0f, 0}, // not yet
        {110, k_no_magic, 0, 50.0f, 36.0f, 1},       {110, k_first_bracelet, 0, 50.0f, 36.0f, 1},
        {110, k_first_bracelet, 1, 50.0f, 32.0f, 1}, {110, k_third_kind, 2, 50.0f, 28.0f, 1},
        {110, k_first_bracelet, 3, 50.0f, 28.0f, 1}, {110, k_first_bracelet, 2, 20.0f, 0.0f, 1},
        {110, k_no_magic, 0, 5.0f, 0.0f, 1},
    };
    GoBoss7& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.drain) + " magic " + std::to_string(c.magic) + " level " +
                     std::to_string(c.level));
        boss.drain = c.drain;
        boss.state_timer = 0;
        g_play_state.selected_magic = c.magic;
        for (const int level : {GF_MAGIC_LEVEL_0, GF_MAGIC_LEVEL_1, GF_MAGIC_LEVEL_2})
            play_flag(level) = 0;
        if (c.magic != k_no_magic) play_flag(GF_MAGIC_LEVEL_0 + (c.magic - k_first_bracelet) % 3) = c.level;
        g_play_state.status.mp = c.mp;
        g_play_state.magic_charge = 3.0f;
        g_play_state.charge_level = 2;
        boss.DrainMagic();
        EXPECT_FLOAT_EQ(g_play_state.status.mp, c.want);
        EXPECT_EQ(boss.state_timer, c.timer);
        EXPECT_EQ(g_play_state.charge_level, c.timer ? 0 : 2);
        EXPECT_EQ(g_play_state.magic_charge, c.timer ? 0.0f : 3.0f);
    }
}

// The attack sub-state ends on the difficulty's damage or at 1,000 HP: the hands fold and sink, the
// floor returns, and the giant settles (4) or calls its flames back.
TEST_F(GoBoss7ThinkTest, TheAttackEndsByDamageOrHp)
{
    const struct {
        const char* name;
        std::uint8_t difficulty;
        float since, hp;
        std::uint32_t flames;
        bool ends;
    } cases[] = {{"Normal 299", 0, 299.0f, 3000.0f, BOSS7_FLAMES_OFF, false},
                 {"Normal 300", 0, 300.0f, 3000.0f, BOSS7_FLAMES_OFF, true},
                 {"Hard 449", 1, 449.0f, 3000.0f, BOSS7_FLAMES_OFF, false},
                 {"Hard 450", 1, 450.0f, 3000.0f, BOSS7_FLAMES_OFF, true},
                 {"Nightmare 600", 2, 600.0f, 3000.0f, BOSS7_FLAMES_OFF, true},
                 {"HP 1,000", 2, 0.0f, 1000.0f, BOSS7_FLAMES_OFF, true},
                 {"flames running", 0, 300.0f, 3000.0f, BOSS7_FLAMES_RUNNING, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss7& boss = in_phase1(BOSS7_SECOND_ATTACK, c.difficulty);
        boss.SetPartAnimation(9, 0, 0);
        boss.damage_since = c.since;
        boss.status.hp = c.hp;
        boss.flame.state = c.flames;
        arrange_draws({{1000, 30, 1000}});
        think(boss);
        EXPECT_EQ(boss.sub_state, c.ends ? BOSS7_SECOND_APPROACH : BOSS7_SECOND_ATTACK);
        EXPECT_EQ(boss.hp_floor, c.ends ? 1 : 0);
        EXPECT_EQ(boss.flame.repeat, c.ends ? 0 : 1);
        if (c.ends) {
            EXPECT_EQ(boss.sides[0].state, 18);
            EXPECT_EQ(boss.body.state, c.flames == BOSS7_FLAMES_OFF ? 4 : 9);
            EXPECT_EQ(boss.flame.state,
                      c.flames == BOSS7_FLAMES_OFF ? BOSS7_FLAMES_OFF : BOSS7_FLAMES_RETURNING);
        }
        remove_boss(boss);
    }
}

// Phase 1's side choice: r 0-5 (Normal draws 5 again as 0-4) with its camera region at 0.025.
TEST_F(GoBoss7ThinkTest, ThePhase1SideChoiceByTheDraw)
{
    const struct {
        const char* name;
        std::uint8_t difficulty;
        std::vector<EnemyWorldDraw> draws;
        std::int32_t right, left, region;
    } cases[] = {
        {"r 1 pounds", 1, {{1000, 0, 30}, {6, 1, 2}}, 25, 25, 7},
        {"r 2 wrist", 1, {{1000, 0, 30}, {6, 2, 3}}, 17, 17, 7},
        {"r 3 point", 1, {{1000, 0, 30}, {6, 3, 4}}, 16, 16, 1},
        {"r 4 palms", 1, {{1000, 0, 30}, {6, 4, 5}}, 15, 15, 1},
        {"r 5, the right volleys", 1, {{1000, 0, 30}, {6, 5, 6}, {2, 0, 1}}, 1, 15, 1},
        {"r 5, the left volleys", 1, {{1000, 0, 30}, {6, 5, 6}, {2, 1, 2}}, 15, 1, 1},
        {"Normal draws 5 again", 0, {{1000, 0, 30}, {6, 5, 6}, {5, 2, 3}}, 17, 17, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss7& boss = in_phase1(BOSS7_SECOND_ATTACK, c.difficulty);
        boss.SetPartAnimation(9, 0, 0);
        arrange_draws(c.draws);
        think(boss);
        EXPECT_EQ(boss.sides[0].state, c.right);
        EXPECT_EQ(boss.sides[1].state, c.left);
        EXPECT_EQ(g_region_camera.forced_index, c.region);
        EXPECT_FLOAT_EQ(g_region_camera.forced_rate, 0.025f);
        remove_boss(boss);
    }
}

// The slam's window W = 300 + 40 / 20 / 0: a hit flinches the giant only for 129 < t < W; at W it
// lifts; after W + 60 it rises back (7) or enters the final phase at 1,000 HP.
TEST_F(GoBoss7ThinkTest, TheSlamWindowByDifficulty)
{
    const struct {
        std::uint8_t difficulty;
        std::uint32_t before;
        bool flinch;
    } cases[] = {{0, 128, false}, {0, 129, true},  {0, 338, true}, {0, 339, false},
                 {1, 318, true},  {1, 319, false}, {2, 298, true}, {2, 299, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.before));
        GoBoss7& boss = in_phase1(BOSS7_SECOND_SLAM, c.difficulty);
        boss.state_timer = c.before;
        hit(boss);
        think(boss);
        EXPECT_EQ(boss.body.state == BOSS7_BODY_SLAM_FLINCH, c.flinch);
        const std::uint32_t window = 300 + k_boss7_difficulty[c.difficulty].slam_extra;
        EXPECT_EQ(boss.main_mover.stop_radius == 0.125f, c.before + 1 == window);
        remove_boss(boss);
    }
    GoBoss7& boss = in_phase1(BOSS7_SECOND_SLAM);
    boss.state_timer = 400;
    think(boss);
    EXPECT_EQ(boss.sub_state, BOSS7_SECOND_RISE_BACK);
    EXPECT_EQ(boss.body.state, 7);
    think(boss);
    EXPECT_EQ(boss.sub_state, BOSS7_SECOND_WITHDRAW);
    EXPECT_EQ(boss.sides[0].state, 0);
    boss.sub_state = BOSS7_SECOND_SLAM;
    boss.status.hp = 1000.0f;
    think(boss);
    EXPECT_EQ(boss.phase, BOSS7_PHASE_FINAL);
    EXPECT_EQ(boss.hp_floor, 1);
}

// After the hands have faded: above 1,000 HP the giant approaches, then dives into the slam; at
// 1,000 it enters the final phase.
TEST_F(GoBoss7ThinkTest, TheApproachLeadsToTheSlamOrTheFinalPhase)
{
    GoBoss7& boss = in_phase1(BOSS7_SECOND_APPROACH);
    boss.side_alpha = 0.005f;
    think(boss);
    EXPECT_FLOAT_EQ(boss.side_alpha, 0.0f);
    think(boss);
    EXPECT_EQ(boss.state_timer, 1u);
    EXPECT_EQ(g_region_camera.forced_index, 8);
    expect_near(boss.main_mover.target, boss7_position(boss) + D3DXVECTOR3(0.0f, 0.0f, 10.0f));
    boss.main_mover.stop_radius = 0.0f;
    think(boss);
    EXPECT_EQ(boss.sub_state, BOSS7_SECOND_SLAM);
    EXPECT_EQ(boss.body.state, 5);
    expect_near(boss.main_mover.target, boss7_position(boss) + D3DXVECTOR3(0.0f, 0.5f, -21.65f));
    remove_boss(boss);
    GoBoss7& last = in_phase1(BOSS7_SECOND_APPROACH);
    last.side_alpha = 0.0f;
    last.status.hp = 1000.0f;
    think(last);
    EXPECT_EQ(last.phase, BOSS7_PHASE_FINAL);
    EXPECT_EQ(last.sub_state, BOSS7_FINAL_RETURN);
}

// ---- The chain ----------------------------------------------------------------------------------------
// Body 0 by the range that ended: the next range and what comes with it.
TEST_F(GoBoss7ThinkTest, TheGiantsChain)
{
    const struct {
        std::int32_t ended;
        std::uint32_t loops, flames;
        std::int32_t next;
        std::uint32_t loops_after, flames_after;
    } cases[] = {{0, 0, 0, 1, 0, 0},  {1, 0, 0, 9, 0, 0},  {3, 0, 0, 12, 0, 1},  {4, 0, 0, 2, 0, 0},
                 {5, 3, 0, 6, 0, 0},  {15, 3, 0, 6, 0, 0}, {6, 4, 0, 6, 5, 0},   {6, 5, 0, 2, 0, 0},
                 {7, 0, 0, 2, 0, 0},  {13, 0, 0, 2, 0, 0}, {16, 0, 0, 2, 0, 0},  {8, 0, 0, 9, 0, 0},
                 {10, 0, 0, 2, 0, 0}, {12, 0, 0, 4, 0, 0}, {12, 0, 2, 12, 0, 2}, {14, 0, 0, 2, 0, 0},
                 {2, 0, 0, 2, 0, 0},  {9, 0, 0, 9, 0, 0},  {11, 0, 0, 11, 0, 0}};
    GoBoss7& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ended);
        boss.loops6 = c.loops;
        boss.flame.state = c.flames;
        end_range(boss, 0, c.ended);
        boss.ChainAnimations();
        EXPECT_EQ(boss.body.state, c.next);
        EXPECT_EQ(boss.body.prev_state, c.next);
        EXPECT_EQ(boss.loops6, c.loops_after);
        EXPECT_EQ(boss.flame.state, c.flames_after);
    }
}

// The resistances the giant's chain sets on its live parts.
TEST_F(GoBoss7ThinkTest, TheChainOpensAndClosesTheCoreTheGemAndTheHands)
{
    const std::array<float, 4> none = {0, 0, 0, 0}, all = {1, 1, 1, 1}, guarded = {1, 1, 1, 0.5f};
    const struct {
        std::int32_t ended;
        std::array<float, 4> core, gem, hand;
    } cases[] = {{8, guarded, {1, 0, 1, 1}, all}, {10, none, all, none}, {14, none, {1, 0, 1, 1}, all}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ended);
        GoBoss7& boss = make();
        end_range(boss, 0, c.ended);
        boss.ChainAnimations();
        const auto resist = [&](std::size_t i) {
            const float* r = boss_live_part(boss.part_slots[i])->status.resist;
            return std::array<float, 4>{r[0], r[1], r[2], r[3]};
        };
        EXPECT_EQ(resist(BOSS7_CORE_PART), c.core);
        EXPECT_EQ(resist(BOSS7_GEM_PART), c.gem);
        for (std::size_t i = BOSS7_FIRST_HAND_PART; i <= BOSS7_LAST_HAND_PART; ++i)
            EXPECT_EQ(resist(i), c.hand) << "part " << i;
        remove_boss(boss);
    }
}

// The crest glow is renewed when the awakening ends; the opening plays 210.
TEST_F(GoBoss7ThinkTest, TheAwakeningLightsTheCrest)
{
    GoBoss7& boss = make();
    take_sounds();
    end_range(boss, 0, 0);
    boss.ChainAnimations();
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{BOSS7_SOUND_AWAKE});
    EXPECT_EQ(g_region_camera.forced_index, 1);
    end_range(boss, 0, 1);
    boss.ChainAnimations();
    GoEffect* glow = boss.shared.effect_slots[BOSS7_CREST_SLOT].get();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(effects_of(BOSS7_EFFECT_CREST_GLOW).size(), 1u);
    end_range(boss, 0, 1);
    boss.ChainAnimations();
    EXPECT_EQ(glow->stop_request, 1);
}

// The hands by the range that ended: the aims hold as 14 for 40 + the extra hold, then the next
// strike by the hero's offset or the return (11); 18 is held with its frames free again.
TEST_F(GoBoss7ThinkTest, TheHandsChain)
{
    const struct {
        const char* name;
        std::int32_t ended;
        std::uint32_t holds, extra, repeats;
        std::int32_t next;
        std::uint32_t holds_after, repeats_after;
    } cases[] = {
        {"rise", 3, 0, 0, 0, 4, 0, 0},
        {"aim", 4, 0, 0, 0, 4, 0, 0},
        {"return", 11, 0, 0, 0, 4, 0, 0},
        {"double slam", 12, 0, 0, 0, 4, 0, 0},
        {"strike held", 6, 0, 0, 2, 14, 1, 2},
        {"hold 38 of 40", 14, 38, 0, 2, 14, 39, 2},
        {"hold 39 of 40", 14, 39, 0, 2, 10, 0, 1},
        {"hold 39 of 45", 14, 39, 5, 2, 14, 40, 2},
        {"no strikes left", 14, 39, 0, 0, 11, 0, 0},
        {"palms up", 23, 0, 0, 0, 0, 0, 0},
        {"recoil", 24, 0, 0, 0, 0, 0, 0},
        {"volley", 1, 0, 0, 0, 0, 0, 0},
    };
    GoBoss7& boss = make();
    hero_to(boss7_position(boss) + D3DXVECTOR3(0.0f, 0.0f, -6.0f));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < 2; ++i) {
            boss.holds[i] = c.holds;
            boss.repeats[i] = c.repeats;
            end_range(boss, static_cast<std::int32_t>(i) + 1, c.ended);
        }
        boss.extra_hold = c.extra;
        boss.ChainAnimations();
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(boss.sides[i].state, c.next);
            EXPECT_EQ(boss.holds[i], c.holds_after);
            EXPECT_EQ(boss.repeats[i], c.repeats_after);
        }
    }
    end_range(boss, 1, 18);
    boss.sides[0].event_frame = 730;
    const std::uint32_t id = boss.attack_id;
    boss.ChainAnimations();
    EXPECT_EQ(boss.sides[0].state, 18);
    EXPECT_EQ(boss.sides[0].event_frame, 0);
    EXPECT_EQ(boss.attack_id, id);
}
