/*
 * Drives the fourth boss's think step through table-driven cases: each test builds a fighting
 * boss, sets its HP, difficulty, legs, hero position and queued world draws, ends a state or
 * raises a request, runs think once and checks the chosen state and the fields it leaves behind.
 * The fixture's helpers chain as fighting, then hero_at or legs, then choice, which marks a state
 * ended, queues the draws and reads body.state. Within a test the boss, the hero global and the
 * play state carry over from case to case, so each case first resets every field its choice reads
 * or its checks compare.
 */
#include "core/maths.h"
#include "doubles/boss4_bench.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss4_local.h"
#include "object/obj_manager.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

// Float pi, so the yaw expectations compare against float results of the same precision.
constexpr float k_pi = std::numbers::pi_v<float>;

class GoBoss4ThinkTest : public GoBoss4Test {
protected:
    // One tick is run after make so every case starts from a boss that has already thought once.
    GoBoss4& fighting()
    {
        GoBoss4& boss = make();
        run(1);
        return boss;
    }
    // The hero standing at the point, the world stepped a little so that it is there.
    void hero_at(const D3DXVECTOR3& at)
    {
        hero_pose({.position = at});
        // Only a hundredth of a tick, so the boss moves as little as possible while the hero's
        // pose is applied.
        run_fraction(0.01f);
    }
    // `n` legs on the floor, in rows over its middle.
    static void legs(GoBoss4& boss, int n)
    {
        // Kill and sweep first so that CountLegs afterwards sees only the n legs spawned here, not
        // those of an earlier case.
        boss.KillLegs();
        obj_sweep_dead();
        // Rows of 40 spaced 0.6 apart from x 22.5, each row 0.6 further in z from 19.0; 101 legs
        // make rows of 40, 40 and 21 at z 19.0, 19.6 and 20.2.
        for (int i = 0; i < n; ++i)
            boss.SpawnMapObject(0, 22.5f + 0.6f * static_cast<float>(i % 40), 10.0f,
                                19.0f + 0.6f * static_cast<float>(i / 40), 1.0f, 1);
        ASSERT_EQ(boss.CountLegs(), n);
    }
    // The state the think chooses after `from` ended, with the draws arranged.
    static std::int32_t choice(GoBoss4& boss, std::int32_t from, const std::vector<Draw>& draws)
    {
        // The draws are queued after the state is marked ended and just before think, which takes
        // them in the listed order, one per random test it makes.
        ended(boss, from);
        arrange_draws(draws);
        think(boss);
        return boss.body.state;
    }
};

// Paired draws for each odds level: the win entry passes a test of that many in 100 and the lose
// entry fails it, so a case fixes every random branch think takes.
const EnemyWorldDraw k_win20{100, 0, 20};
const EnemyWorldDraw k_lose20{100, 20, 100};
const EnemyWorldDraw k_win10{100, 0, 10};
const EnemyWorldDraw k_lose10{100, 10, 100};
const EnemyWorldDraw k_win40{100, 0, 40};
const EnemyWorldDraw k_lose40{100, 40, 100};
const EnemyWorldDraw k_win50{100, 0, 50};
const EnemyWorldDraw k_lose50{100, 50, 100};
const EnemyWorldDraw k_win60{100, 0, 60};
const EnemyWorldDraw k_lose60{100, 60, 100};

// Above three quarters of its HP the beast only idles, reaches and breathes, and runs its stagger
// chains back to idle.
TEST_F(GoBoss4ThinkTest, TheFirstPhaseIdlesReachesBreathesAndEndsItsStaggersInIdle)
{
    GoBoss4& boss = fighting();
    struct Case {
        std::int32_t ended;
        float hero_z;
        std::vector<Draw> draws;
        std::int32_t next;
        std::int32_t request; // after, from -1
    };
    // At z 31.1 think draws the breath's 20 before the reach's 40, so losing 20 then winning 40
    // gives the reach; at 31.0 only the reach's draw is made. Each stagger step leads to the next
    // without a draw, and only a chain's last step writes 0 to the request.
    const Case cases[] = {{BOSS4_STATE_IDLE, 31.1f, {k_win20}, BOSS4_STATE_BREATH, -1},
                          {BOSS4_STATE_IDLE, 31.1f, {k_lose20, k_win40}, BOSS4_STATE_REACH, -1},
                          {BOSS4_STATE_IDLE, 31.0f, {k_win40}, BOSS4_STATE_REACH, -1},
                          {BOSS4_STATE_IDLE, 31.0f, {k_lose40}, BOSS4_STATE_IDLE, -1},
                          {BOSS4_STATE_REACH, 20.0f, {k_lose40}, BOSS4_STATE_IDLE, -1},
                          {BOSS4_STATE_RIGHT_STAGGER, 20.0f, {}, BOSS4_STATE_RIGHT_STAGGER_MIDDLE, -1},
                          {BOSS4_STATE_RIGHT_STAGGER_MIDDLE, 20.0f, {}, BOSS4_STATE_RIGHT_STAGGER_LAST, -1},
                          {BOSS4_STATE_RIGHT_STAGGER_LAST, 20.0f, {}, BOSS4_STATE_IDLE, 0},
                          {BOSS4_STATE_LEFT_STAGGER, 20.0f, {}, BOSS4_STATE_LEFT_STAGGER_MIDDLE, -1},
                          {BOSS4_STATE_LEFT_STAGGER_MIDDLE, 20.0f, {}, BOSS4_STATE_LEFT_STAGGER_LAST, -1},
                          {BOSS4_STATE_LEFT_STAGGER_LAST, 20.0f, {}, BOSS4_STATE_IDLE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ended) + " " + std::to_string(c.hero_z) + " " + std::to_string(c.next));
        hero_at({20.0f, 10.0f, c.hero_z});
        // Put to -1 before each case so that only the chain ends, which write 0, differ from it.
        boss.stagger_request = -1;
        EXPECT_EQ(choice(boss, c.ended, c.draws), c.next);
        // The chosen state is also stored as prev_state, so both name the same state after a
        // choice.
        EXPECT_EQ(boss.body.prev_state, c.next);
        EXPECT_EQ(boss.stagger_request, c.request);
    }
}

// Below three quarters: after the breath by HP at a quarter and a third (rage draw A below a quarter
// on Normal, below half from Hard); after the eruption the recovery, or the grab with rage and a
// hero standing.
TEST_F(GoBoss4ThinkTest, TheSecondPhaseFollowsTheBreathAndTheEruptionByHpAndRage)
{
    GoBoss4& boss = fighting();
    // Placed once for all cases; the cases change only the boss and the play state.
    hero_at({35.0f, 10.0f, 12.0f});
    struct Case {
        std::int32_t ended;
        float hp_share;
        std::int32_t rage;
        float hero_hp;
        std::vector<Draw> draws;
        std::int32_t next;
        std::int32_t rage_after;
        std::int32_t difficulty; // from Hard rage draw A wants only half the HP
    };
    // At 0.24 of max HP the eruption always follows and the draw of 50 only sets the rage; at 0.3
    // on Normal one draw picks the eruption or the left fist, while on Hard and Nightmare a second
    // draw of 50 is rage draw A. At 0.34 the right fist follows without a draw.
    const Case cases[] = {
        {BOSS4_STATE_BREATH, 0.24f, 0, 100.0f, {k_win50}, BOSS4_STATE_ERUPTION, 1, 0},
        {BOSS4_STATE_BREATH, 0.24f, 0, 100.0f, {k_lose50}, BOSS4_STATE_ERUPTION, 0, 0},
        {BOSS4_STATE_BREATH, 0.3f, 0, 100.0f, {k_win50}, BOSS4_STATE_ERUPTION, 0, 0},
        {BOSS4_STATE_BREATH, 0.3f, 0, 100.0f, {k_lose50}, BOSS4_STATE_FIST_LEFT, 0, 0},
        {BOSS4_STATE_BREATH, 0.3f, 0, 100.0f, {k_win50, k_win50}, BOSS4_STATE_ERUPTION, 1, 1},
        {BOSS4_STATE_BREATH, 0.3f, 0, 100.0f, {k_win50, k_lose50}, BOSS4_STATE_ERUPTION, 0, 1},
        {BOSS4_STATE_BREATH, 0.3f, 0, 100.0f, {k_win50, k_win50}, BOSS4_STATE_ERUPTION, 1, 2},
        {BOSS4_STATE_BREATH, 0.34f, 0, 100.0f, {}, BOSS4_STATE_FIST_RIGHT, 0, 0},
        {BOSS4_STATE_ERUPTION, 0.5f, 0, 100.0f, {}, BOSS4_STATE_RECOVERY, 0, 0},
        {BOSS4_STATE_ERUPTION, 0.5f, 1, 0.0f, {}, BOSS4_STATE_RECOVERY, 1, 0},
        {BOSS4_STATE_ERUPTION, 0.5f, 1, 100.0f, {}, BOSS4_STATE_GRAB, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ended) + " " + std::to_string(c.hp_share) + " " +
                     std::to_string(c.rage) + " " + std::to_string(c.difficulty));
        // Every field the choice reads is set again, since the boss keeps what the previous case
        // left; grab_count 5 and a request of -2 are values the choice must overwrite for the
        // checks below to see it.
        boss.difficulty = c.difficulty;
        boss.status.hp = c.hp_share * boss.status.max_hp;
        boss.rage = c.rage;
        boss.grab_count = 5;
        boss.stagger_request = -2;
        // With rage set, the hero's HP decides the grab: at 0 the recovery follows and the rage
        // stays 1.
        g_play_state.status.hp = c.hero_hp;
        EXPECT_EQ(choice(boss, c.ended, c.draws), c.next);
        EXPECT_EQ(boss.rage, c.rage_after);
        if (c.next != BOSS4_STATE_GRAB && c.next != BOSS4_STATE_ERUPTION) {
            EXPECT_EQ(boss.stagger_request, 0);
        }
        // Both the recovery and the grab clear grab_count from 5; the grab also consumes the rage
        // and turns the body to a yaw of pi / 8.
        if (c.next == BOSS4_STATE_RECOVERY) {
            EXPECT_EQ(boss.grab_count, 0);
        }
        if (c.next == BOSS4_STATE_GRAB) {
            EXPECT_FLOAT_EQ(boss.yaw, k_pi / 8.0f);
            EXPECT_EQ(boss.grab_count, 0);
            EXPECT_EQ(boss.stagger_request, 0);
        }
        // Restored so that the next case starts with a standing hero again.
        g_play_state.status.hp = 100.0f;
    }
}

// The frame shows the HP on the enemy gauge every whole tick of the fight.
TEST_F(GoBoss4ThinkTest, TheGaugeFollowsTheHitPoints)
{
    GoBoss4& boss = fighting();
    boss.status.hp = 1234.0f;
    // One whole tick copies the current HP to the gauge's target under the boss's object id.
    run(1);
    EXPECT_EQ(gauge().owner, boss.object_id);
    EXPECT_EQ(gauge().target, 1234.0f);
}

// Rule 1: many legs bring the breath (on Hard with fewer than 40 the eruption at even odds); a
// draw of 10 in 100 over 20 legs only; never after a stagger.
TEST_F(GoBoss4ThinkTest, ManyLegsBringTheBreathOrOnHardTheEruption)
{
    GoBoss4& boss = fighting();
    hero_at({35.0f, 10.0f, 12.0f});
    // 0.7 of max HP lies below three quarters, so the second phase's rules decide.
    boss.status.hp = 0.7f * boss.status.max_hp;
    struct Case {
        int legs;
        std::int32_t difficulty;
        std::int32_t ended;
        std::vector<Draw> draws;
        std::int32_t next;
    };
    // 101 legs give the breath with no draw; from 21 to 100 a draw of 10 comes first; at 20 no leg
    // draw is made and a lost 50 gives the right fist. On Hard at 39 legs a won 10 is followed by
    // a 50 that picks the eruption over the breath, while 40 legs keep the breath. A stagger
    // middle ignores the legs.
    const Case cases[] = {{101, 0, BOSS4_STATE_IDLE, {}, BOSS4_STATE_BREATH},
                          {100, 0, BOSS4_STATE_IDLE, {k_win10}, BOSS4_STATE_BREATH},
                          {100,
                           0,
                           BOSS4_STATE_IDLE,
                           {k_lose10, k_lose10},
                           BOSS4_STATE_BREATH}, // off the regions with more than 32
                          {21, 0, BOSS4_STATE_IDLE, {k_win10}, BOSS4_STATE_BREATH},
                          {21, 0, BOSS4_STATE_IDLE, {k_lose10, k_lose50}, BOSS4_STATE_FIST_RIGHT},
                          {20, 0, BOSS4_STATE_IDLE, {k_lose50}, BOSS4_STATE_FIST_RIGHT},
                          {40, 1, BOSS4_STATE_IDLE, {k_win10}, BOSS4_STATE_BREATH},
                          {39, 1, BOSS4_STATE_IDLE, {k_win10, k_win50}, BOSS4_STATE_ERUPTION},
                          {39, 1, BOSS4_STATE_IDLE, {k_win10, k_lose50}, BOSS4_STATE_BREATH},
                          {101, 0, BOSS4_STATE_RIGHT_STAGGER_MIDDLE, {}, BOSS4_STATE_RIGHT_STAGGER_LAST}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.legs) + " " + std::to_string(c.difficulty) + " " +
                     std::to_string(c.ended));
        // legs rebuilds from zero, so counts from earlier cases do not add up.
        legs(boss, c.legs);
        boss.difficulty = c.difficulty;
        EXPECT_EQ(choice(boss, c.ended, c.draws), c.next);
    }
}

// Rule 2: with the hero within 6 of the eyes, the fist on its side, or the same state again.
TEST_F(GoBoss4ThinkTest, AHeroByTheHeadMeetsTheFistOnItsSide)
{
    GoBoss4& boss = fighting();
    boss.status.hp = 0.7f * boss.status.max_hp;
    struct Case {
        float x;
        float d;
        std::vector<Draw> draws;
        std::int32_t next;
    };
    // By the boss's x: at 10.0 and 52.0 the claw that ended comes again, from 10.1 to 33.9 the
    // left fist, from 34.0 the right; at a distance of 6.0 the rule no longer holds and the draw
    // decides.
    const Case cases[] = {
        {10.0f, 5.9f, {}, BOSS4_STATE_CLAW},      {10.1f, 5.9f, {}, BOSS4_STATE_FIST_LEFT},
        {33.9f, 5.9f, {}, BOSS4_STATE_FIST_LEFT}, {34.0f, 5.9f, {}, BOSS4_STATE_FIST_RIGHT},
        {52.0f, 5.9f, {}, BOSS4_STATE_CLAW},      {34.0f, 6.0f, {k_lose50}, BOSS4_STATE_FIST_LEFT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.d));
        // The boss is placed and posed so that the eyes node has a world position; the hero is set
        // d in front of it along -z.
        matrix_set_position(boss.world, D3DXVECTOR3(c.x, 10.0f, 34.0f));
        pose(boss);
        const D3DXVECTOR3 eyes = matrix_position(model_find_node(*boss.models[0], "f_0015")->pose.world);
        hero_at(eyes - D3DXVECTOR3(0.0f, 0.0f, c.d));
        // hero_at steps the world, so the boss is put back at the same spot and posed again,
        // keeping the eyes where the distance was measured.
        matrix_set_position(boss.world, D3DXVECTOR3(c.x, 10.0f, 34.0f));
        pose(boss);
        EXPECT_EQ(choice(boss, BOSS4_STATE_CLAW, c.draws), c.next);
    }
}

// Rule 3 by the hero's region, the head strikes and claws only on Normal.
TEST_F(GoBoss4ThinkTest, AwayFromTheHeadTheRegionPicksTheSlam)
{
    GoBoss4& boss = fighting();
    boss.status.hp = 0.7f * boss.status.max_hp;
    struct Case {
        float x, z;
        std::int32_t difficulty;
        int legs;
        std::vector<Draw> draws;
        std::int32_t next;
    };
    // At z 21 the x picks the region: 15 the left fist, 48 the right, 25 the near strike, 31 and
    // 36 the middle, 40 the far; a lost 60 then a 50 gives a claw. On Hard and Nightmare the fist
    // follows although both draws are listed. At z 12, x 30 and 40 take a 50 for the claws, and x
    // 55 lies in no region and idles unless the legs' draws bring the breath.
    const Case cases[] = {{15.0f, 21.0f, 0, 0, {}, BOSS4_STATE_FIST_LEFT},
                          {48.0f, 21.0f, 0, 0, {}, BOSS4_STATE_FIST_RIGHT},
                          {25.0f, 21.0f, 0, 0, {k_win60}, BOSS4_STATE_STRIKE_NEAR},
                          {31.0f, 21.0f, 0, 0, {k_win60}, BOSS4_STATE_STRIKE_MIDDLE},
                          {25.0f, 21.0f, 0, 0, {k_lose60, k_win50}, BOSS4_STATE_CLAW},
                          {25.0f, 21.0f, 0, 0, {k_lose60, k_lose50}, BOSS4_STATE_FIST_LEFT},
                          {25.0f, 21.0f, 1, 0, {k_win60, k_win50}, BOSS4_STATE_FIST_LEFT},
                          {36.0f, 21.0f, 0, 0, {k_win60}, BOSS4_STATE_STRIKE_MIDDLE},
                          {40.0f, 21.0f, 0, 0, {k_win60}, BOSS4_STATE_STRIKE_FAR},
                          {40.0f, 21.0f, 0, 0, {k_lose60, k_win50}, BOSS4_STATE_CLAW_WIDE},
                          {40.0f, 21.0f, 2, 0, {k_win60, k_win50}, BOSS4_STATE_FIST_RIGHT},
                          {30.0f, 12.0f, 0, 0, {k_win50}, BOSS4_STATE_CLAW},
                          {40.0f, 12.0f, 0, 0, {k_win50}, BOSS4_STATE_CLAW_WIDE},
                          {40.0f, 12.0f, 1, 0, {k_win50}, BOSS4_STATE_FIST_RIGHT},
                          {55.0f, 12.0f, 0, 0, {}, BOSS4_STATE_IDLE},
                          {55.0f, 12.0f, 0, 33, {k_lose10, k_lose10}, BOSS4_STATE_BREATH},
                          {25.0f, 21.0f, 0, 31, {k_lose10, k_win10}, BOSS4_STATE_BREATH}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.z) + " " + std::to_string(c.difficulty));
        legs(boss, c.legs);
        boss.difficulty = c.difficulty;
        hero_at({c.x, 10.0f, c.z});
        EXPECT_EQ(choice(boss, BOSS4_STATE_IDLE, c.draws), c.next);
    }
}

// After the last stagger of a chain in the second phase: a fist or the breath while HP holds, else
// the eruption with rage draw B, whose toggle alternates its outcome.
TEST_F(GoBoss4ThinkTest, AStaggerChainsEndLeadsOnByHpAndRageDrawBAlternates)
{
    GoBoss4& boss = fighting();
    // (55, 12) lies in no region, as the region test shows, so no position rule takes the choice.
    hero_at({55.0f, 10.0f, 12.0f});
    struct Case {
        std::int32_t ended;
        float hp_share;
        std::int32_t difficulty;
        std::int32_t toggle;
        std::vector<Draw> draws;
        std::int32_t next;
        std::int32_t rage;
    };
    // At 0.7, and at 0.55 after the right chain, a won 50 gives the right fist and a lost one the
    // breath; the other chain ends erupt without a draw. The rage becomes 1 only with an odd
    // toggle at 0.45 on Hard or 0.2 on Normal; at 0.6 an odd toggle still leaves it 0.
    const Case cases[] = {
        {BOSS4_STATE_LEFT_STAGGER_LAST, 0.7f, 0, 0, {k_win50}, BOSS4_STATE_FIST_RIGHT, 0},
        {BOSS4_STATE_LEFT_STAGGER_LAST, 0.7f, 0, 0, {k_lose50}, BOSS4_STATE_BREATH, 0},
        {BOSS4_STATE_LEFT_STAGGER_LAST, 0.6f, 0, 1, {}, BOSS4_STATE_ERUPTION, 0},
        {BOSS4_STATE_LEFT_STAGGER_LAST, 0.6f, 1, 1, {}, BOSS4_STATE_ERUPTION, 0},
        {BOSS4_STATE_LEFT_STAGGER_LAST, 0.45f, 1, 1, {}, BOSS4_STATE_ERUPTION, 1},
        {BOSS4_STATE_LEFT_STAGGER_LAST, 0.45f, 1, 2, {}, BOSS4_STATE_ERUPTION, 0},
        {BOSS4_STATE_RIGHT_STAGGER_LAST, 0.55f, 0, 0, {k_win50}, BOSS4_STATE_FIST_RIGHT, 0},
        {BOSS4_STATE_RIGHT_STAGGER_LAST, 0.2f, 0, 3, {}, BOSS4_STATE_ERUPTION, 1},
        {BOSS4_STATE_RIGHT_STAGGER, 0.2f, 0, 0, {}, BOSS4_STATE_RIGHT_STAGGER_MIDDLE, 0},
        {BOSS4_STATE_LEFT_STAGGER_MIDDLE, 0.2f, 0, 0, {}, BOSS4_STATE_LEFT_STAGGER_LAST, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ended) + " " + std::to_string(c.hp_share) + " " +
                     std::to_string(c.toggle));
        // No legs, so the legs' rule cannot take the choice; the rest is reset because the boss is
        // shared across cases.
        legs(boss, 0);
        boss.status.hp = c.hp_share * boss.status.max_hp;
        boss.difficulty = c.difficulty;
        boss.rage_toggle = c.toggle;
        boss.rage = 0;
        boss.stagger_request = -1;
        EXPECT_EQ(choice(boss, c.ended, c.draws), c.next);
        EXPECT_EQ(boss.rage, c.rage);
        // Each eruption chosen here advances the toggle by one and any other choice leaves it, so
        // the next chain end sees the other parity.
        EXPECT_EQ(boss.rage_toggle, c.toggle + (c.next == BOSS4_STATE_ERUPTION ? 1 : 0));
        if (c.next == BOSS4_STATE_FIST_RIGHT || c.next == BOSS4_STATE_BREATH) {
            EXPECT_EQ(boss.stagger_request, 0);
        }
    }
}

// A sac's request staggers at once on Normal, at the second counted hit on Hard and the third on
// Nightmare; a counted hit that does not stagger waits 10 boss ticks; requests in 12-16 and 20-22
// are dropped. The stagger keeps the attack and the previous state, and stops the breath's mist.
TEST_F(GoBoss4ThinkTest, TheSacsStaggerByTheDifficultysCount)
{
    GoBoss4& boss = fighting();
    hero_at({55.0f, 10.0f, 12.0f});
    for (const std::int32_t difficulty : {0, 1, 2}) {
        SCOPED_TRACE(difficulty);
        boss.difficulty = difficulty;
        boss.stagger_count = 0;
        boss.StartState(BOSS4_STATE_IDLE);
        const std::uint32_t attack = boss.attack_id;
        // Difficulty d needs d + 1 counted hits: the first hit on Normal, the second on Hard, the
        // third on Nightmare. The cooldown is cleared before each counted hit so that the hit
        // counts.
        for (std::int32_t hit = 0; hit <= difficulty; ++hit) {
            boss.stagger_cooldown = 0;
            boss.stagger_request = 2;
            think(boss);
            // A counted hit that does not stagger clears the request and starts the 10-tick
            // cooldown; a second request thought at once is dropped, so the count stays at hit +
            // 1.
            if (hit < difficulty) {
                EXPECT_EQ(boss.body.state, BOSS4_STATE_IDLE);
                EXPECT_EQ(boss.stagger_cooldown, 10);
                EXPECT_EQ(boss.stagger_request, 0);
                boss.stagger_request = 2;
                think(boss);
                EXPECT_EQ(boss.stagger_count, hit + 1) << "within the cooldown it does not count";
            }
        }
        // Request 2 leads to the left stagger and request 1, below, to the right; the stagger sets
        // the request to -2 and the count back to 0.
        EXPECT_EQ(boss.body.state, BOSS4_STATE_LEFT_STAGGER);
        EXPECT_EQ(boss.stagger_request, -2);
        EXPECT_EQ(boss.stagger_count, 0);
        EXPECT_EQ(boss.attack_id, attack);
        EXPECT_EQ(boss.body.prev_state, BOSS4_STATE_IDLE);
    }
    for (const std::int32_t state : {BOSS4_STATE_BREATH, BOSS4_STATE_RIGHT_STAGGER_MIDDLE,
                                     BOSS4_STATE_ERUPTION, BOSS4_STATE_LEFT_STAGGER_MIDDLE}) {
        boss.StartState(state);
        boss.stagger_cooldown = 0;
        boss.stagger_request = 1;
        boss.stagger_count = 0;
        boss.difficulty = 0;
        think(boss);
        EXPECT_EQ(boss.body.state, state) << state;
        EXPECT_EQ(boss.stagger_request, 0) << state;
        EXPECT_EQ(boss.stagger_count, 0) << state;
    }
    boss.StartState(BOSS4_STATE_REACH);
    // A head effect is put on the anchor to see the stagger stop it: its stop_request is raised,
    // the handle is cleared and the anchor is moved to 999 on each axis.
    boss.head_effect = ObjHandle<GoEffect>(boss4_effect_on(boss, 68, boss.effect_anchor, 1.0f));
    GoEffect* mist = boss.head_effect.get();
    ASSERT_NE(mist, nullptr);
    boss.stagger_request = 1;
    think(boss);
    EXPECT_EQ(boss.body.state, BOSS4_STATE_RIGHT_STAGGER);
    EXPECT_EQ(mist->stop_request, 1);
    EXPECT_EQ(boss.head_effect.get(), nullptr);
    EXPECT_EQ(matrix_position(boss.effect_anchor), D3DXVECTOR3(999.0f, 999.0f, 999.0f));
}

// A flinch wants the hero within 6 of the eyes and the state in its window.
TEST_F(GoBoss4ThinkTest, TheHeadFlinchesWithinReachInItsWindows)
{
    GoBoss4& boss = fighting();
    // The eyes are read once; each case's hero_at and pose keep the body where they were read.
    const D3DXVECTOR3 eyes = matrix_position(model_find_node(*boss.models[0], "f_0015")->pose.world);
    struct Case {
        std::int32_t state;
        std::int32_t frame;
        float d;
        bool flinches;
    };
    // Each pair gives the last frame inside a state's window and the first outside: the breath to
    // 384, the right fist to 92, the left to 123, the claw to 179, the wide claw to 225; idle at 5
    // depends only on the distance, and the near strike at 230 does not flinch.
    const Case cases[] = {
        {BOSS4_STATE_IDLE, 5, 5.9f, true},          {BOSS4_STATE_IDLE, 5, 6.0f, false},
        {BOSS4_STATE_BREATH, 384, 5.9f, true},      {BOSS4_STATE_BREATH, 385, 5.9f, false},
        {BOSS4_STATE_FIST_RIGHT, 92, 5.9f, true},   {BOSS4_STATE_FIST_RIGHT, 93, 5.9f, false},
        {BOSS4_STATE_FIST_LEFT, 123, 5.9f, true},   {BOSS4_STATE_FIST_LEFT, 124, 5.9f, false},
        {BOSS4_STATE_CLAW, 179, 5.9f, true},        {BOSS4_STATE_CLAW, 180, 5.9f, false},
        {BOSS4_STATE_CLAW_WIDE, 225, 5.9f, true},   {BOSS4_STATE_CLAW_WIDE, 226, 5.9f, false},
        {BOSS4_STATE_STRIKE_NEAR, 230, 5.9f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.frame) + " " + std::to_string(c.d));
        hero_at(eyes - D3DXVECTOR3(0.0f, 0.0f, c.d));
        pose(boss);
        boss.StartState(c.state);
        // Set after StartState, which starts the state's own animation, so the state sits at the
        // case's frame.
        model_anim_set_time(boss.body.instance, static_cast<float>(c.frame));
        boss.flinch_request = 1;
        think(boss);
        // A flinch starts the reach from the current state: the request is consumed, the animation
        // range switches to the reach and prev_state keeps the state it came from.
        EXPECT_EQ(boss.body.state == BOSS4_STATE_REACH, c.flinches);
        EXPECT_EQ(boss.flinch_request, c.flinches ? 0 : 1);
        if (c.flinches) {
            EXPECT_EQ(boss.body.instance.range, static_cast<std::uint32_t>(BOSS4_STATE_REACH));
            EXPECT_EQ(boss.body.prev_state, c.state);
        }
    }
}

// In the slams' wind-ups the body turns toward the hero within a quarter turn; elsewhere back to
// 0, in the swing not at all.
TEST_F(GoBoss4ThinkTest, TheSlamsAimAtTheHeroWithinAQuarterTurn)
{
    GoBoss4& boss = fighting();
    struct Case {
        std::int32_t state;
        std::int32_t frame;
        D3DXVECTOR3 hero;
        float yaw_target;
    };
    // The cases put the aim point at x 35, z 34: a hero at (37, 20) is 2 to the side and 14 in
    // front, giving -atan2(2, 14); at (45, 24), 10 and 10 give -pi / 4, mirrored to +pi / 4 at
    // (25, 24). Frame 99 of the right fist and 190 of the wide claw lie outside the wind-ups, so
    // the target returns to 0.
    const Case cases[] = {{BOSS4_STATE_CLAW, 150, {35.0f, 10.0f, 20.0f}, 0.0f},
                          {BOSS4_STATE_CLAW, 150, {45.0f, 10.0f, 24.0f}, -k_pi / 4.0f},
                          {BOSS4_STATE_CLAW, 150, {25.0f, 10.0f, 24.0f}, k_pi / 4.0f},
                          {BOSS4_STATE_CLAW, 150, {37.0f, 10.0f, 20.0f}, -std::atan2(2.0f, 14.0f)},
                          {BOSS4_STATE_FIST_RIGHT, 80, {45.0f, 10.0f, 24.0f}, -k_pi / 4.0f},
                          {BOSS4_STATE_FIST_RIGHT, 99, {45.0f, 10.0f, 24.0f}, 0.0f},
                          {BOSS4_STATE_FIST_LEFT, 129, {25.0f, 10.0f, 24.0f}, k_pi / 4.0f},
                          {BOSS4_STATE_CLAW_WIDE, 190, {25.0f, 10.0f, 24.0f}, 0.0f},
                          {BOSS4_STATE_IDLE, 10, {25.0f, 10.0f, 24.0f}, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.frame) + " " +
                     std::to_string(c.hero.x));
        hero_at(c.hero);
        boss.StartState(c.state);
        model_anim_set_time(boss.body.instance, static_cast<float>(c.frame));
        // 9 and the zeroed speed and radius are values think must overwrite, so a state that
        // leaves them shows it.
        boss.control.yaw_target = 9.0f;
        boss.control.turn_speed = 0.0f;
        boss.control.move_stop_radius = 0.0f;
        think(boss);
        EXPECT_NEAR(boss.control.yaw_target, c.yaw_target, 1e-4f);
        // The turn speed is 0.02 only while the target differs from the current yaw.
        EXPECT_EQ(boss.control.turn_speed, c.yaw_target != boss.yaw ? 0.02f : 0.0f);
        EXPECT_EQ(boss.control.move_stop_radius, 50.0f);
    }
    boss.StartState(BOSS4_STATE_GRAB);
    boss.control.yaw_target = 9.0f;
    boss.control.move_stop_radius = 0.0f;
    think(boss);
    EXPECT_EQ(boss.control.yaw_target, 9.0f) << "the swing keeps its heading";
    EXPECT_EQ(boss.control.move_stop_radius, 0.0f);

    // With no velocity the boss stays where it stands.
    boss.StartState(BOSS4_STATE_IDLE);
    const D3DXVECTOR3 at = matrix_position(boss.world);
    run(3);
    EXPECT_EQ(matrix_position(boss.world), at);
}

// The defeat: on its first tick the shake, the afterimage, the rewards and range 18; at timer 70
// the battle ends once: a time attack's whether the hero is down or not, the story's only with the
// hero standing.
TEST_F(GoBoss4ThinkTest, TheDefeatStartsOnceAndEndsTheBattleAtSeventy)
{
    struct Case {
        std::uint8_t time_attack;
        float hero_hp;
    };
    // Every mix of time attack and a standing or downed hero; each case builds its own boss after
    // the flags are set and removes it at the end.
    for (const Case c : {Case{0, 100.0f}, Case{1, 100.0f}, Case{0, 0.0f}, Case{1, 0.0f}}) {
        const std::uint8_t time_attack = c.time_attack;
        SCOPED_TRACE(std::to_string(time_attack) + " " + std::to_string(c.hero_hp));
        // The defeat writes these flags and topic 10, and the play state is shared across cases,
        // so each case clears them first.
        play_flag(GF_TIME_ATTACK) = time_attack;
        play_flag(GF_BATTLE) = 1;
        play_flag(GF_BOSS4_DEFEATED) = 0;
        g_play_state.topics[10].known = 0;
        GoBoss4& boss = fighting();
        boss.status.hp = 0.0f;
        const std::uint32_t attack = boss.attack_id;
        think(boss);
        EXPECT_EQ(shake().ticks, 240);
        EXPECT_FLOAT_EQ(g_play_state.afterimage_alpha, 0.8f);
        EXPECT_FLOAT_EQ(g_play_state.afterimage_rate, -0.002f);
        EXPECT_EQ(boss.defeat_timer, 2);
        EXPECT_EQ(boss.body.state, BOSS4_STATE_DEFEAT);
        EXPECT_EQ(boss.body.prev_state, BOSS4_STATE_DEFEAT);
        EXPECT_NE(boss.attack_id, attack);
        const std::uint32_t defeat_attack = boss.attack_id;
        // A second think in the defeat must not start it again: the attack id and the timer stay
        // as the first one left them.
        think(boss);
        EXPECT_EQ(boss.attack_id, defeat_attack);
        EXPECT_EQ(boss.defeat_timer, 2) << "started once";
        EXPECT_EQ(boss.body.state, BOSS4_STATE_DEFEAT);
        const std::uint32_t first_tick = boss.boss_tick;
        int updates = 0;
        // Only after_motion and death are driven, one update a pass; the cap of 400 ends the loop
        // even if the timer never reaches 70.
        while (boss.defeat_timer < 70 && updates < 400) {
            hook(hooks().after_motion, boss, 1.0f, false);
            hooks().death(boss);
            ++updates;
        }
        EXPECT_EQ(boss.boss_tick - first_tick, 66u) << "6 to 7 and 9 to 10 skip two";
        // The hero's HP is set just before the think that reaches 70, where the battle's end reads
        // it.
        g_play_state.status.hp = c.hero_hp;
        think(boss);
        if (time_attack) {
            EXPECT_EQ(play_flag(GF_BATTLE), 0);
            EXPECT_EQ(play_flag(GF_BOSS4_DEFEATED), 0);
        } else {
            // At least 1 HP counts as a standing hero.
            const bool won = c.hero_hp >= 1.0f;
            EXPECT_EQ(play_flag(GF_BOSS4_DEFEATED), won ? 1 : 0);
            EXPECT_EQ(g_play_state.topics[10].known, won ? 1 : 0);
            EXPECT_EQ(boss.defeat_done, won ? 1 : 0);
        }
        remove_boss(boss);
    }
}

// Without a hero: the eyes are 999 away, the slams aim straight, the choice finds no region.
TEST_F(GoBoss4ThinkTest, WithoutAHeroTheThinkAimsStraightAndChoosesBlind)
{
    GoBoss4& boss = fighting();
    boss.status.hp = 0.7f * boss.status.max_hp;
    // std::exchange keeps the hero to put back at the end while think runs with g_player null.
    GoActor* const hero = std::exchange(g_player, nullptr);
    boss.StartState(BOSS4_STATE_CLAW);
    model_anim_set_time(boss.body.instance, 150.0f);
    boss.flinch_request = 1;
    think(boss);
    EXPECT_EQ(boss.body.state, BOSS4_STATE_CLAW) << "no flinch";
    EXPECT_EQ(boss.control.yaw_target, 0.0f);
    // With no draws listed and no hero the choice stays in idle.
    EXPECT_EQ(choice(boss, BOSS4_STATE_IDLE, {}), BOSS4_STATE_IDLE);
    g_player = hero;
}

} // namespace
