/*
 * Exercises the fourth boss on the GoBoss4Test bench through its creation, its per-update hooks,
 * its damage routing, its draw and its shadow. Most tests build the boss with make(), often step
 * it once with run(1), then write its fields directly and call a single hook through hooks() or
 * hook(). The results are then read back from the boss's fields, the taken sound ids, the live
 * effects of an id and the queued batch vertices. Several globals (the play-effect switch, the
 * frame's pre-pass flag, the render-shadow option, the play state's afterimage) are shared with
 * the code under test and are set by the tests themselves.
 */
#include "core/errors.h"
#include "core/maths.h"
#include "doubles/boss4_bench.h"
#include "doubles/boss_classes_scope.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_settings.h"
#include "gfx/g_gfx.h"
#include "lib/demo_boss4.h"
#include "lowlv/audio/audio_mgr.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss4_local.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/d3d8_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>

namespace {

// A float pi, so that the expected angles are computed in the same float precision as the boss's
// own angles.
constexpr float k_pi = std::numbers::pi_v<float>;

// Counts how often one sound id occurs in a list of taken sounds, so a test can require a sound
// exactly once rather than merely present.
std::size_t count(const std::vector<std::int32_t>& sounds, std::int32_t id)
{
    // std::count returns a signed difference, so it is cast here to compare against unsigned
    // literals such as 1u.
    return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), id));
}

// The same bench, built on the model variant without the named nodes, for the tests of the
// fallbacks that run when a node lookup finds nothing.
class GoBoss4NoNodesTest : public GoBoss4Test {
protected:
    // Overrides the fixture's variant choice, so that make() in this suite builds the node-less
    // model.
    BossModelVariant variant() const override { return BossModelVariant::no_nodes; }
};

// ---- Init ---------------------------------------------------------------------------------------------
// DEF - 5 always; on Normal with Easy outside a time attack from ten retries 5 - retries (at
// least -50) on both; Easy - 20 ATK and - 5 DEF; Nightmare + 5 ATK.
TEST_F(GoBoss4Test, TheStatusFollowsTheDifficultyEasyAndTheRetries)
{
    // Fields are difficulty, Easy, time attack, retries, then the expected ATK and DEF changes.
    // For example, Normal with Easy and 10 retries gives 5 - 10 = -5 on both. Adding Easy's -20
    // ATK and -5 DEF plus the fixed -5 DEF gives -25 and -15. At 60 retries the cut is 5 - 60 =
    // -55, which the floor raises to -50, giving -70 and -60. Nine retries, a time attack or Hard
    // skip the retry cut.
    const BossEasyCut cases[] = {{0, 0, 0, 60, 0.0f, -5.0f},    {0, 1, 0, 9, -20.0f, -10.0f},
                                 {0, 1, 0, 10, -25.0f, -15.0f}, {0, 1, 0, 60, -70.0f, -60.0f},
                                 {0, 1, 1, 60, -20.0f, -10.0f}, {1, 1, 0, 60, -20.0f, -10.0f},
                                 {2, 0, 0, 0, 5.0f, -5.0f}};
    // Each case's boss comes from this lambda, which also checks that the boss takes its
    // difficulty from the GF_DIFFICULTY play flag.
    expect_easy_cuts(cases, []() -> GoBoss& {
        GoBoss4& boss = make();
        EXPECT_EQ(boss.difficulty, play_flag(GF_DIFFICULTY));
        return boss;
    });
}

TEST_F(GoBoss4Test, InitMakesNinePartsOnItsShapesAndWaitsForItsBurstUnderTheFloor)
{
    // One row per part slot: hit-chain owner kind, node count, notify flag, and whether the part's
    // DEF is 999 instead of the boss's. Slot 1 (the head) and slots 7 and 8 (the sacs) are the
    // only ones that notify nothing and share the boss's DEF.
    const BossPartMade made[] = {{3, 2, 1, true},  {3, 8, 0, false}, {3, 7, 1, true},
                                 {3, 7, 1, true},  {3, 3, 1, true},  {3, 3, 1, true},
                                 {3, 14, 1, true}, {3, 9, 0, false}, {3, 9, 0, false}};
    // The resistance row shared by the five armoured slots 2 to 6.
    const std::array<float, 4> armour = {99.0f, 999.0f, 0.0f, 0.0f};
    // Per-slot resistances. Slot 0 and the head differ only in the first element, and the two sacs
    // are the only slots with a low third element.
    const std::array<float, 4> resist[] = {
        {99.1f, 999.0f, 0.0f, 0.0f},    {0.9f, 999.0f, 0.0f, 0.0f},    armour, armour, armour, armour, armour,
        {999.0f, 999.0f, 0.9f, 999.0f}, {999.0f, 999.0f, 0.9f, 999.0f}};
    // Both Easy settings are built; the only difference expected between them is the head's first
    // resistance.
    for (const std::uint8_t easy : {0, 1}) {
        SCOPED_TRACE(easy);
        play_flag(GF_EASY) = easy;
        GoBoss4& boss = make();
        // The body's hit shapes must match the bench's point count before the nine parts are read.
        ASSERT_EQ(boss.body.shapes.count, DEMO_BOSS4_POINTS);
        for (std::size_t i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            GoXx* part = boss.part_slots[i].get();
            ASSERT_NE(part, nullptr);
            const HitChain& chain = part->area<HitChain>();
            EXPECT_EQ(chain.owner_kind, made[i].owner_kind);
            EXPECT_EQ(chain.node_count, made[i].nodes);
            EXPECT_EQ(chain.notify, made[i].notify);
            // Parts flagged def_999 are made near-immune; the rest share the boss's DEF, so Easy's
            // DEF cut reaches them too.
            EXPECT_EQ(part->status.def, made[i].def_999 ? 999.0f : boss.status.def);
            // Every part gets the same maximum HP whatever the Easy flag.
            EXPECT_EQ(part->status.max_hp, 10.0f * BOSS_WORLD_HP);
            std::array<float, 4> r = resist[i];
            // On Easy the head's first resistance drops from 0.9 to 0.
            if (easy && i == 1) r = {0.0f, 999.0f, 0.0f, 0.0f};
            for (std::size_t e = 0; e < 4; ++e)
                EXPECT_FLOAT_EQ(part->status.resist[e], r[e]) << e;
        }
        EXPECT_EQ(boss.part_slots[1].get()->status.def, boss.status.def);
        // A new boss is buried: a burst is pending, the rise reset is requested and the rise
        // stands at 0.
        EXPECT_EQ(boss.burst_pending, 1);
        EXPECT_EQ(boss.rise_reset, 1);
        EXPECT_EQ(boss.rise, 0.0f);
        // Neck and head start on their rest angles with targets equal to them, so nothing turns
        // until a target changes.
        EXPECT_FLOAT_EQ(boss.neck_angle, -k_pi / 2.0f);
        EXPECT_FLOAT_EQ(boss.neck_target, -k_pi / 2.0f);
        EXPECT_FLOAT_EQ(boss.head_angle, -2.1991148f);
        EXPECT_FLOAT_EQ(boss.head_target, -2.1991148f);
        EXPECT_EQ(boss.CountLegs(), 0);
        // Removed so the next Easy pass builds a fresh boss rather than a second one beside it.
        remove_boss(boss);
    }
}

// Its sixteen sounds (the row names 134 twice) are loaded as it is made, only with "PlayEffect".
TEST_F(GoBoss4Test, ItsSixteenSoundsAreLoadedOnlyWithPlayEffect)
{
    // Sixteen ids; 134 appears once here, so the list covers each distinct sound once.
    static constexpr std::int32_t k_sounds[] = {167, 154, 156, 157, 158, 159, 160, 161,
                                                162, 163, 164, 166, 134, 328, 125, 349};
    // Saved and restored after the loop, so later tests see the switch as it was.
    const std::uint8_t saved = g_play_effect;
    for (const std::uint8_t play_effect : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(play_effect));
        g_play_effect = play_effect;
        GoBoss4& boss = make();
        for (const std::int32_t id : k_sounds) {
            // A group exists for every id either way; only its voices depend on the switch.
            const SoundGroup* group = audio_group(static_cast<std::uint32_t>(id));
            ASSERT_NE(group, nullptr) << id;
            EXPECT_EQ(group->voices != nullptr, play_effect != 0) << id;
        }
        remove_boss(boss);
    }
    g_play_effect = saved;
}

// ---- The update ---------------------------------------------------------------------------------------
// The body advances only while shown (alpha above 0.7, or fallen) and, in script mode before the
// roar, risen above 0.9.
TEST_F(GoBoss4Test, TheAdvanceWaitsForTheAlphaAndTheRise)
{
    // One update's preconditions and whether the body's animation time moves by the step.
    struct Case {
        float alpha;
        std::int32_t defeat_timer;
        std::int32_t mode;
        float rise;
        std::int32_t state;
        bool advances;
    };
    // Alpha exactly 0.7 does not count as shown; a defeat timer of 3 lets the body advance anyway.
    // In script mode the idle state needs a rise above 0.9, but the step state advances even at
    // rise 0, so the rise gate holds only in idle.
    const Case cases[] = {
        {0.71f, 0, 0, 0.0f, BOSS4_STATE_IDLE, true}, {0.7f, 0, 0, 1.0f, BOSS4_STATE_IDLE, false},
        {0.7f, 3, 0, 1.0f, BOSS4_STATE_IDLE, true},  {1.0f, 0, 1, 0.9f, BOSS4_STATE_IDLE, false},
        {1.0f, 0, 1, 0.91f, BOSS4_STATE_IDLE, true}, {1.0f, 0, 1, 0.0f, BOSS4_STATE_STEP, true}};
    GoBoss4& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + " " + std::to_string(c.mode) + " " + std::to_string(c.rise));
        boss.alpha = c.alpha;
        boss.defeat_timer = c.defeat_timer;
        boss.control.mode = c.mode;
        boss.rise = c.rise;
        // Restarts the body in the case's state, so a state left over from the previous case
        // cannot affect this one.
        boss_start_range(boss, boss.body, c.state, false);
        const float before = boss.body.instance.time;
        // A step of 0.5 must add exactly 0.5 to the instance time, or nothing at all.
        hook(hooks().advance, boss, 0.5f, false);
        EXPECT_FLOAT_EQ(boss.body.instance.time - before, c.advances ? 0.5f : 0.0f);
    }
}

// Mode 101 raises the ring of legs once under the burst's glow; mode 100 starts the rise, which
// ends after 134 steps of 1.0 in the roar.
TEST_F(GoBoss4Test, TheBurstAndTheEmergenceEndInTheRoar)
{
    GoBoss4& boss = make();
    // Script mode 101 sets the boss's mode to 1 after one update and raises the ring of legs.
    command({BOSS_CMD_SCRIPT_MODE, 101});
    run(1);
    EXPECT_EQ(boss.control.mode, 1);
    const std::int32_t raised = boss.CountLegs();
    // Only the part of the ring that lies on the floor is raised, hence between 10 and 30 legs.
    EXPECT_GT(raised, 10) << "the ring's far side lies off the floor";
    EXPECT_LT(raised, 30);
    for (const LegSeen& leg : live_legs(boss)) {
        const D3DXVECTOR3 at = leg.at;
        // Every raised leg stands at y 10, between radii 5 and 10 of the home with 2 of slack
        // either way.
        EXPECT_EQ(at.y, 10.0f);
        const float r = std::hypot(at.x - BOSS4_HOME.x, at.z - BOSS4_HOME.z);
        EXPECT_GT(r, 5.0f - 2.0f);
        EXPECT_LT(r, 10.0f + 2.0f);
    }
    ASSERT_NE(boss.burst_effect.get(), nullptr);
    EXPECT_EQ(effects_of(84).size(), 1u);
    // A second 101 raises no further legs and leaves the mode at 1.
    command({BOSS_CMD_SCRIPT_MODE, 101});
    run(1);
    EXPECT_EQ(boss.CountLegs(), raised) << "the burst is spent";
    EXPECT_EQ(boss.control.mode, 1);

    // Emptied here so the sound counts below cover only the emergence.
    take_sounds();
    command({BOSS_CMD_SCRIPT_MODE, 100});
    // The scripted hook reads the global frame step, set here to 1.0. It starts the rise with a
    // 120-tick shake and sound 161.
    g_frame_step = 1.0f;
    hook(hooks().scripted, boss);
    EXPECT_EQ(boss.rising, 1);
    EXPECT_EQ(boss.control.mode, 1);
    EXPECT_EQ(shake().ticks, 120);
    EXPECT_EQ(count(take_sounds(), 161), 1u);
    // 133 steps at 1.0 leave the boss still rising in idle; the 134th ends the rise.
    for (int i = 0; i < 133; ++i)
        hook(hooks().after_motion, boss, 1.0f, false);
    EXPECT_EQ(boss.rising, 1);
    EXPECT_EQ(boss.body.state, BOSS4_STATE_IDLE);
    // A raw pointer is kept because the 134th step clears the handle, and the glow's stop request
    // must still be checked after that.
    GoEffect* glow = boss.burst_effect.get();
    // The step that ends the rise also stops the glow, plays sound 162, starts effect 85, sets the
    // afterimage, and moves body, previous state and anim all to the breath.
    hook(hooks().after_motion, boss, 1.0f, false);
    EXPECT_EQ(boss.rise, 1.0f);
    EXPECT_EQ(boss.rising, 0);
    EXPECT_EQ(glow->stop_request, 1);
    EXPECT_EQ(boss.burst_effect.get(), nullptr);
    EXPECT_EQ(count(take_sounds(), 162), 1u);
    EXPECT_EQ(effects_of(85).size(), 1u);
    EXPECT_FLOAT_EQ(g_play_state.afterimage_alpha, 0.4f);
    EXPECT_FLOAT_EQ(g_play_state.afterimage_rate, -0.001f);
    EXPECT_EQ(boss.body.state, BOSS4_STATE_BREATH);
    EXPECT_EQ(boss.body.prev_state, BOSS4_STATE_BREATH);
    EXPECT_EQ(boss.control.anim, BOSS4_STATE_BREATH);
}

// Ending a rise when no burst glow was ever made still switches to the breath and starts effect
// 85, but sound 162 is not played.
TEST_F(GoBoss4Test, AnEmergenceWithoutTheGlowStillRoars)
{
    GoBoss4& boss = make();
    boss.control.mode = 1;
    boss.rising = 1;
    boss.rise = 0.999f;
    take_sounds();
    hook(hooks().after_motion, boss, 1.0f, false);
    EXPECT_EQ(count(take_sounds(), 162), 0u);
    EXPECT_EQ(boss.body.state, BOSS4_STATE_BREATH);
    EXPECT_EQ(effects_of(85).size(), 1u);
}

// Think mode, the default after make(), skips the burst: a single update stands the boss fully
// risen, clears the reset and raises no legs.
TEST_F(GoBoss4Test, ThinkModeAtOnceStandsRisenWithoutABurst)
{
    GoBoss4& boss = make();
    run(1);
    EXPECT_EQ(boss.rise, 1.0f);
    EXPECT_EQ(boss.rise_reset, 0);
    EXPECT_EQ(boss.CountLegs(), 0);
}

// One boss tick every third update at step 1.0, and by the steps' sum over fractional ones.
TEST_F(GoBoss4Test, TheBossTickCountsItsOwnSteps)
{
    GoBoss4& boss = make();
    // Cleared so the updates below only count ticks and leave the rise alone.
    boss.rise_reset = 0;
    std::vector<std::int32_t> now;
    for (int i = 0; i < 6; ++i) {
        hook(hooks().after_motion, boss, 1.0f, false);
        now.push_back(boss.tick_now);
    }
    // At step 1.0 tick_now is 1 only on the updates that end a boss tick (the 2nd and 5th), so
    // boss_tick reaches 2 after six updates.
    EXPECT_EQ(now, (std::vector<std::int32_t>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(boss.boss_tick, 2u);
    // Twelve quarter steps sum to 3.0 and yield one more tick.
    for (int i = 0; i < 12; ++i)
        hook(hooks().after_motion, boss, 0.25f, false);
    EXPECT_EQ(boss.boss_tick, 3u) << "the accumulator stood at 0 and needs a sum above 1";

    // With the accumulator primed at 1.0, a 0.5 step ends a tick. That tick counts the stagger
    // cooldown down from 1 to 0 and the defeat timer up from 199 to 200.
    boss.stagger_cooldown = 1;
    boss.defeat_timer = 199;
    boss.tick_accum = 1.0f;
    hook(hooks().after_motion, boss, 0.5f, false);
    EXPECT_EQ(boss.stagger_cooldown, 0);
    EXPECT_EQ(boss.defeat_timer, 200);
    // A second tick leaves the cooldown at 0 and the timer at its cap of 200.
    boss.tick_accum = 1.0f;
    hook(hooks().after_motion, boss, 0.5f, false);
    EXPECT_EQ(boss.stagger_cooldown, 0);
    EXPECT_EQ(boss.defeat_timer, 200) << "the defeat's clock stops at 200";
}

// Fallen, the beast whitens to 1.0; past defeat timer 80 it fades to 0 in about 143 steps and
// lets go of the gauge then.
TEST_F(GoBoss4Test, TheFallenBeastWhitensThenFadesAndReleasesTheGauge)
{
    GoBoss4& boss = make();
    run(1);
    boss.status.hp = 10.0f;
    // The enemy gauge is bound to the boss here so its release can be observed; the boss's HP is
    // then zeroed.
    hud_gauge_set(boss.object_id, HUD_GAUGE_ENEMY, boss.status.hp, boss.status.max_hp);
    boss.status.hp = 0.0f;
    boss.defeat_timer = 0;
    // 400 fallen updates with the defeat timer at 0 whiten the beast fully and leave its alpha at
    // 1.
    for (int i = 0; i < 400; ++i)
        hook(hooks().after_motion, boss, 1.0f, false);
    EXPECT_EQ(boss.c23_override, 1.0f);
    EXPECT_EQ(boss.alpha, 1.0f) << "the timer stood at 0";
    // Past 80 the beast fades: at step 1.0 alpha reaches 0 on the 143rd update, and the gauge
    // stays owned by the boss until then.
    boss.defeat_timer = 81;
    int steps = 0;
    // The 200-step cap ends the loop even if alpha never reaches 0.
    while (boss.alpha > 0.0f && steps < 200) {
        EXPECT_EQ(gauge().owner, boss.object_id);
        hook(hooks().after_motion, boss, 1.0f, false);
        ++steps;
    }
    EXPECT_EQ(steps, 143);
    EXPECT_EQ(gauge().owner, 0u);
}

// The neck and head follow the hero in idle in think mode and early in the reach (or late with HP
// above three quarters), each turning at its rate; otherwise they turn back to rest.
TEST_F(GoBoss4Test, TheNeckAndHeadFollowTheHeroInIdleAndTheReach)
{
    GoBoss4& boss = make();
    run(1);
    Model& model = *boss.models[0];
    // Neck (f_0008) and head (f_0012) positions are taken from the pose left by run(1).
    const D3DXVECTOR3 neck = matrix_position(model_find_node(model, "f_0008")->pose.world);
    const D3DXVECTOR3 head = matrix_position(model_find_node(model, "f_0012")->pose.world);
    struct Case {
        std::int32_t state;
        std::int32_t frame;
        float hp_share;
        std::int32_t mode;
        bool tracked;
    };
    // Idle tracks the hero only in think mode. In the reach, frame 396 tracks at half HP, while
    // 397 tracks only with HP above three quarters (0.76 does, 0.5 does not). The step never
    // tracks.
    const Case cases[] = {{BOSS4_STATE_IDLE, 0, 1.0f, 0, true},     {BOSS4_STATE_IDLE, 0, 1.0f, 1, false},
                          {BOSS4_STATE_REACH, 396, 0.5f, 0, true},  {BOSS4_STATE_REACH, 397, 0.5f, 0, false},
                          {BOSS4_STATE_REACH, 397, 0.76f, 0, true}, {BOSS4_STATE_STEP, 40, 1.0f, 0, false}};
    // The hero is posed and posed again every case, then read back from its world matrix after a
    // tiny run.
    const D3DXVECTOR3 hero_feet(40.0f, 16.0f, 20.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.frame) + " " + std::to_string(c.mode));
        hero_pose({.position = hero_feet});
        run_fraction(0.01f);
        const D3DXVECTOR3 hero = matrix_position(g_player->world);
        boss.control.mode = c.mode;
        boss.status.hp = boss.status.max_hp * c.hp_share;
        boss_start_range(boss, boss.body, c.state, false);
        model_anim_set_time(boss.body.instance, static_cast<float>(c.frame));
        // Angle and target are zeroed, so one 2.0 step moves the neck by 0.04 and the head by 0.08
        // toward their targets, in the sign of the target.
        boss.neck_angle = boss.neck_target = 0.0f;
        boss.head_angle = boss.head_target = 0.0f;
        hook(hooks().after_motion, boss, 2.0f, false);
        // The hero's z is capped at 1 short of the neck, so the yaw target always looks toward -z
        // of the neck.
        const float tz = std::min(hero.z, neck.z - 1.0f);
        const float neck_wanted = c.tracked ? std::atan2(tz - neck.z, hero.x - neck.x) : -k_pi / 2.0f;
        EXPECT_NEAR(boss.neck_target, neck_wanted, 1e-3f);
        EXPECT_NEAR(boss.neck_angle, neck_wanted > 0.0f ? 0.04f : -0.04f, 1e-5f);
        // The head's pitch aims at height 1 in the reach; elsewhere it aims at the hero's height,
        // capped at 3 above the head.
        const float ty =
            c.state == BOSS4_STATE_REACH ? 1.0f - head.y : std::min(hero.y, head.y + 3.0f) - head.y;
        const float head_wanted =
            c.tracked ? std::atan2(ty, std::min(hero.z, head.z - 1.0f) - head.z) : -2.1991148f;
        EXPECT_NEAR(boss.head_target, head_wanted, 1e-3f);
        EXPECT_NEAR(std::fabs(boss.head_angle), 0.08f, 1e-5f);
        // Both models receive the neck's extra rotation at weight 1, a pure roll of wrap(pi - neck
        // + pi/2). For a pure roll only z and w of the quaternion can be non-zero, so only those
        // two are compared.
        for (Model* m : {boss.models[0], boss.models[1]}) {
            const ModelNode* node = model_find_node(*m, "f_0008");
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->extra_weight, 1.0f);
            D3DXQUATERNION wanted;
            D3DXQuaternionRotationYawPitchRoll(&wanted, 0.0f, 0.0f,
                                               math_wrap_angle(k_pi - boss.neck_angle + k_pi / 2.0f));
            EXPECT_NEAR(node->extra_rotation.z, wanted.z, 1e-5f);
            EXPECT_NEAR(node->extra_rotation.w, wanted.w, 1e-5f);
        }
    }
}

// Without the named nodes, both angles stay at rest before and after a hero is posed.
TEST_F(GoBoss4NoNodesTest, WithoutItsNodesTheNeckAndHeadKeepTheirAngles)
{
    GoBoss4& boss = make();
    run(1);
    hook(hooks().after_motion, boss, 1.0f, false);
    EXPECT_FLOAT_EQ(boss.neck_angle, -k_pi / 2.0f);
    EXPECT_FLOAT_EQ(boss.head_angle, -2.1991148f);
    hero_pose({.position = {40.0f, 10.0f, 20.0f}});
    run_fraction(0.01f);
    hook(hooks().after_motion, boss, 1.0f, false);
    EXPECT_FLOAT_EQ(boss.neck_target, -k_pi / 2.0f) << "no node, no target";
    // The shadow factor passes through unchanged because the base height cannot be read.
    EXPECT_EQ(hooks().shadow_alpha(boss, 64.0f), 64.0f) << "without f_0004 the height counts 1";
}

// Damage on the sacs asks a stagger from the right (1) or left (2) only while none is asked, never
// while waiting or swinging; a live hit on the head asks the flinch. HP falls except in the wait and the
// swing.
TEST_F(GoBoss4Test, TheSacsAskStaggersTheHeadAFlinchAndTheWaitAndSwingTakeNoHarm)
{
    GoBoss4& boss = make();
    struct Case {
        std::size_t part;
        float damage;
        std::int32_t state;
        std::int32_t request_before;
        std::int32_t request_after;
    };
    // Slot 7 asks 1 and slot 8 asks 2 when damaged in idle. Zero damage, a request already pending
    // (1 or -1), the wait state, the swing (grab) state, or any other part leave the request as it
    // was.
    const Case cases[] = {{7, 5.0f, BOSS4_STATE_IDLE, 0, 1},   {8, 5.0f, BOSS4_STATE_IDLE, 0, 2},
                          {7, 0.0f, BOSS4_STATE_IDLE, 0, 0},   {8, 5.0f, BOSS4_STATE_IDLE, 1, 1},
                          {7, 5.0f, BOSS4_STATE_IDLE, -1, -1}, {7, 5.0f, BOSS4_STATE_WAIT, 0, 0},
                          {8, 5.0f, BOSS4_STATE_GRAB, 0, 0},   {2, 5.0f, BOSS4_STATE_IDLE, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + " " + std::to_string(c.state));
        boss.body.state = c.state;
        boss.stagger_request = c.request_before;
        // part_step is called directly with the case's damage, so no hit has to be simulated.
        hooks().part_step(boss, c.part, *boss.part_slots[c.part].get(), c.damage);
        EXPECT_EQ(boss.stagger_request, c.request_after);
    }
    GoXx& head = *boss.part_slots[1].get();
    boss.flinch_request = 0;
    // The head with no hit recorded in its fourth hit slot asks nothing; once a record is placed
    // there, the same call asks the flinch.
    hooks().part_step(boss, 1, head, 0.0f);
    EXPECT_EQ(boss.flinch_request, 0);
    ASSERT_GT(head.hit_once_count, 3u);
    head.hit_once[3] = {7, 2};
    hooks().part_step(boss, 1, head, 0.0f);
    EXPECT_EQ(boss.flinch_request, 1);

    // 30 damage from 100 HP lands only in idle; the wait and the swing keep 100.
    for (const std::int32_t state : {BOSS4_STATE_IDLE, BOSS4_STATE_WAIT, BOSS4_STATE_GRAB}) {
        boss.body.state = state;
        boss.status.hp = 100.0f;
        hooks().take_damage(boss, 30.0f);
        EXPECT_EQ(boss.status.hp, state == BOSS4_STATE_IDLE ? 70.0f : 100.0f) << state;
    }
    boss.body.state = BOSS4_STATE_IDLE;
    // A remainder of 0.5 with zero damage still ends at 0, while the head keeps its own HP.
    boss.status.hp = 0.5f;
    const float head_hp = head.status.hp;
    hooks().take_damage(boss, 0.0f);
    EXPECT_EQ(boss.status.hp, 0.0f);
    EXPECT_EQ(head.status.hp, head_hp) << "the parts keep theirs";
}

// ---- The node walk ------------------------------------------------------------------------------------
// In think mode the body's further nodes crush the loose standing legs round them, also with an
// empty part slot; fixed legs and script mode are spared.
TEST_F(GoBoss4Test, TheBodyCrushesLooseLegsInThinkModeOnly)
{
    GoBoss4& boss = make();
    run(1);
    // Shape 44 is the sac whose radius sets the reach of the crush.
    const HitShape& sac = *boss.body.shapes.at(44);
    // 1.1 beyond the radius lies inside the crush reach of radius plus 1.2.
    const D3DXVECTOR3 near(sac.centre.x + sac.radius + 1.1f, 10.0f, sac.centre.z);
    struct Case {
        std::int32_t mode;
        std::uint8_t fixed;
        bool empty_slot;
        bool crushed;
    };
    for (const Case c : {Case{0, 0, false, true}, Case{1, 0, false, false}, Case{0, 1, false, false},
                         Case{0, 0, true, true}}) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.fixed) + " " +
                     std::to_string(c.empty_slot));
        // Legs are cleared and swept so that each case has a single leg, at slot 0.
        boss.KillLegs();
        obj_sweep_dead();
        // The slot's handle is kept so it can be put back after the case that empties it.
        ObjHandle<GoXx> kept = boss.part_slots[7];
        if (c.empty_slot) boss.part_slots[7] = {};
        // A leg level with the sac's centre, just within its radius and 1.2.
        boss.SpawnMapObject(0, near.x, sac.centre.y, near.z, 1.0f, c.fixed);
        ASSERT_EQ(boss.CountLegs(), 1);
        boss.control.mode = c.mode;
        hook(hooks().after_damage, boss);
        // A crushed leg has lost HP below the 1.0 it was spawned with.
        EXPECT_EQ(boss.legs[0].mesh.get()->status.hp < 1.0f, c.crushed);
        boss.part_slots[7] = kept;
        // Mode is put back to think mode before the next case.
        boss.control.mode = 0;
    }
}

// A puff of 229 at a node whose count matches the boss tick modulo 12 (counts 0, 12, 24, 36 and
// 48: shapes 0, 15, 30, 43 and 57), on updates that end a boss tick, before defeat timer 60.
TEST_F(GoBoss4Test, TheNodesPuffOnMatchingBossTicks)
{
    GoBoss4& boss = make();
    run(1);
    std::vector<D3DXVECTOR3> nodes;
    // The five shapes whose counts are multiples of 12, and so the only possible puff sites.
    for (const std::uint32_t shape : {0u, 15u, 30u, 43u, 57u})
        nodes.push_back(boss.body.shapes.at(shape)->centre);
    struct Case {
        std::int32_t tick_now;
        std::int32_t defeat_timer;
        bool puffs;
    };
    for (const Case c : {Case{1, 0, true}, Case{0, 0, false}, Case{1, 60, false}}) {
        SCOPED_TRACE(std::to_string(c.tick_now) + " " + std::to_string(c.defeat_timer));
        // Earlier puffs are killed and swept so the count below starts from zero.
        for (GoEffect* puff : effects_of(229))
            go_kill(*puff);
        obj_sweep_dead();
        boss.tick_now = c.tick_now;
        boss.defeat_timer = c.defeat_timer;
        // Boss tick 24 is 0 modulo 12, matching those five counts.
        boss.boss_tick = 24;
        // Twenty calls at five nodes give 100 chances, each taken about half the time, hence the
        // bounds of 20 and 80.
        for (int i = 0; i < 20; ++i)
            hook(hooks().after_damage, boss);
        const std::vector<GoEffect*> puffs = effects_of(229);
        // An update that ends no tick, or a defeat timer of 60, gives no puff.
        if (!c.puffs) {
            EXPECT_TRUE(puffs.empty());
            continue;
        }
        EXPECT_GT(puffs.size(), 20u) << "about half of 100";
        EXPECT_LT(puffs.size(), 80u);
        // Each puff must sit within 1e-3 of one of the five node centres.
        for (const GoEffect* puff : puffs) {
            const D3DXVECTOR3 at = matrix_position(puff->world);
            EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(),
                                    [&](const D3DXVECTOR3& n) {
                                        const D3DXVECTOR3 d = n - at;
                                        return D3DXVec3Length(&d) < 1e-3f;
                                    }))
                << at.x << " " << at.y << " " << at.z;
        }
    }
}

// ---- The defeat's steps -------------------------------------------------------------------------------
TEST_F(GoBoss4Test, TheFallenBeastBurstsOnItsGatedTicksAndSoundsAtSixAndNine)
{
    GoBoss4& boss = make();
    run(1);
    boss.status.hp = 0.0f;
    struct Case {
        std::int32_t tick_now;
        std::uint32_t boss_tick;
        std::int32_t timer;
        bool bursts;
    };
    // Bursts need tick_now set, a defeat timer between 2 and 109, and a gated boss tick: 5 and 10
    // pass, 6 does not.
    const Case cases[] = {{1, 5, 2, true},  {0, 5, 2, false},   {1, 6, 2, false},
                          {1, 5, 1, false}, {1, 5, 110, false}, {1, 10, 109, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tick_now) + " " + std::to_string(c.boss_tick) + " " +
                     std::to_string(c.timer));
        // Cleared so that each case counts its bursts from zero.
        std::fill(std::begin(boss.exploded), std::end(boss.exploded), 0);
        boss.tick_now = c.tick_now;
        boss.boss_tick = c.boss_tick;
        boss.defeat_timer = c.timer;
        // Over 600 calls every shape bursts exactly once when the gates pass; the count_if below
        // confirms no shape bursts twice.
        for (int i = 0; i < 600; ++i)
            hooks().death(boss);
        const auto burst = std::count(std::begin(boss.exploded), std::end(boss.exploded), 1);
        if (c.bursts) {
            EXPECT_EQ(burst, static_cast<long>(DEMO_BOSS4_POINTS)) << "each shape once over many calls";
        } else {
            EXPECT_EQ(burst, 0);
        }
        EXPECT_EQ(std::count_if(std::begin(boss.exploded), std::end(boss.exploded),
                                [](std::uint8_t n) { return n > 1; }),
                  0);
    }
    // With tick_now 0, each death call still advances the timer by one. Timers 6 and 9 sound 292
    // and 113, in that order.
    boss.tick_now = 0;
    take_sounds();
    boss.defeat_timer = 6;
    hooks().death(boss);
    EXPECT_EQ(boss.defeat_timer, 7);
    boss.defeat_timer = 9;
    hooks().death(boss);
    EXPECT_EQ(boss.defeat_timer, 10);
    EXPECT_EQ(take_sounds(), (std::vector<std::int32_t>{292, 113}));
}

TEST_F(GoBoss4Test, ScriptModeOneAsksThePrePassAndTheDrawEndsIt)
{
    GoBoss4& boss = make();
    // Only script mode 1 asks the renderer's pre-pass; modes 0 and 100 clear the request.
    for (const std::int32_t mode : {1, 0, 100}) {
        boss.control.mode = mode;
        hooks().end_step(boss);
        EXPECT_EQ(g_play_state.prepass_request, mode == 1 ? 1 : 0) << mode;
    }
    boss.rise = 1.0f;
    boss.flash = 0.5f;
    // Drawing with the pre-pass active ends it; the flag is then reset so it does not carry into
    // other tests.
    g_frame_effects.prepass_active = true;
    boss_draw_flashed(boss, hooks().draw_models);
    EXPECT_FALSE(g_frame_effects.prepass_active);
    g_frame_effects.prepass_active = false;
}

// The beast's draw, a flash on: nothing while it is buried, its material alpha alpha x rise, and
// with the renderer's pre-pass active nothing at all, the pre-pass ended; the flash's constant is
// cleared after every draw, that one too.
TEST_F(GoBoss4Test, TheDrawFadesByTheRiseAndEndsThePrePassClearingTheFlash)
{
    GoBoss4& boss = make();
    pose(boss);
    boss.flash = 0.5f;
    struct Case {
        const char* name;
        float rise, alpha;
        bool prepass;
        std::optional<std::uint32_t> alpha_byte; // of every draw's texture factor; empty: no draw
    };
    // The factor's alpha byte is alpha × rise × 255, rounded. For example, 0.5 gives 127.5, read
    // as 0x80, and 0.25 gives 63.75, read as 0x40. A buried beast, or the pre-pass, draws nothing.
    const Case cases[] = {
        {"risen", 1.0f, 1.0f, false, 0xFFu},
        {"half risen", 0.5f, 1.0f, false, 0x80u},
        {"half risen, half faded", 0.5f, 0.5f, false, 0x40u},
        {"buried", 0.0f, 1.0f, false, std::nullopt},
        {"the pre-pass", 1.0f, 1.0f, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boss.rise = c.rise;
        boss.alpha = c.alpha;
        g_frame_effects.prepass_active = c.prepass;
        // Draw logging captures each draw's render states, so the top byte of every draw's texture
        // factor can be collected.
        d3d8_seam_log_draws(true);
        g_d3d_device->BeginScene();
        boss_draw(nullptr, &boss);
        g_d3d_device->EndScene();
        std::set<std::uint32_t> alpha_bytes;
        for (const D3D8DrawRecord& draw : d3d8_seam_draws())
            alpha_bytes.insert(draw.state.render[D3DRS_TEXTUREFACTOR] >> 24);
        EXPECT_EQ(alpha_bytes,
                  c.alpha_byte ? std::set<std::uint32_t>{*c.alpha_byte} : std::set<std::uint32_t>{});
        // The pre-pass flag is off after every draw, including the one that drew nothing.
        EXPECT_FALSE(g_frame_effects.prepass_active);
        // All four floats of the glow constant must be zero after the draw.
        const float* glow = d3d8_device_state(*g_d3d_device).vs_constants[VSC_GLOW];
        EXPECT_EQ(std::count(glow, glow + 4, 0.0f), 4) << "the flash's constant cleared";
    }
    d3d8_seam_log_draws(false);
}

// The shadow's strength: the row's factor by the rise, the alpha and the base's height below 20.
TEST_F(GoBoss4Test, TheShadowFadesWithTheRiseTheAlphaAndTheBaseHeight)
{
    GoBoss4& boss = make();
    struct Case {
        float base_y;
        float rise;
        float alpha;
        float strength; // of a factor of 96
    };
    // The height term is (20 - y)/10, capped at 1. For example, base 12 gives 0.8, so 96 becomes
    // 76.8; base 20 or above gives 0; base 9 caps at 1. Rise 0.5 and alpha 0.5 give 96 × 0.25 =
    // 24.
    const Case cases[] = {{9.0f, 1.0f, 1.0f, 96.0f}, {12.0f, 1.0f, 1.0f, 76.8f}, {20.0f, 1.0f, 1.0f, 0.0f},
                          {25.0f, 1.0f, 1.0f, 0.0f}, {9.0f, 0.5f, 0.5f, 24.0f},  {9.0f, 0.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base_y);
        D3DXMATRIX at;
        // The model's origin sits 0.5 below the base node, so this puts the base at base_y.
        D3DXMatrixTranslation(&at, 35.0f, c.base_y - 0.5f, 34.0f);
        model_instance_update(boss.body.instance, at, boss.rotation);
        boss.rise = c.rise;
        boss.alpha = c.alpha;
        EXPECT_NEAR(hooks().shadow_alpha(boss, 96.0f), c.strength, 1e-3f);
    }
}

// With its render target the shadow lies on the arena's floor at its home at the row's 64 in think
// mode and 96 in script mode, scaled by the rise (its base on the floor, so its height counts 1):
// fully faint while the beast is buried.
TEST_F(GoBoss4Test, TheShadowDecalLiesOnTheArenaFloorAtTheModesStrength)
{
    // The floor under the home is laid before make(), and the boss must come out with a render
    // target.
    floor_under_home();
    GoBoss4& boss = make();
    ASSERT_NE(boss.render_texture.surface, nullptr);
    look_at(BOSS4_HOME);
    D3DXMATRIX base_on_floor; // "f_0004" lies 0.5 above the model's origin
    D3DXMatrixTranslation(&base_on_floor, BOSS4_HOME.x, BOSS4_HOME.y - 0.5f, BOSS4_HOME.z);
    model_instance_update(boss.body.instance, base_on_floor, boss.rotation);
    struct Case {
        std::int32_t mode;
        float rise;
        std::uint32_t grey;
    };
    // Grey is the mode's factor times the rise: 64 in think mode, 96 in script mode, half of each
    // at rise 0.5, and 0 when buried.
    const Case cases[] = {{0, 1.0f, 64}, {1, 1.0f, 96}, {0, 0.5f, 32}, {1, 0.5f, 48}, {1, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", rise " << c.rise);
        boss.control.mode = c.mode;
        boss.rise = c.rise;
        queue_step(boss);
        // Every vertex of the render-texture batch at the home's height carries the same grey.
        EXPECT_EQ(grey_bytes(batch_vertices(GFX_RENDER_TEXTURE_BATCH), BOSS4_HOME.y),
                  std::set<std::uint32_t>{c.grey});
        EXPECT_TRUE(batch_vertices(3).empty()) << "no blob beside the decal";
    }
}

// Without a render target the blob of 2.1 is projected onto the ground found below the beast, at
// 192 where that ground lies at its row's height 10; with no ground within reach nothing stands in
// for it, and on ground lower than 10 it is drawn fully faint.
TEST_F(GoBoss4Test, WithoutARenderTargetTheBlobFallsOnlyOnTheGroundBelowAtHeightTen)
{
    // Without the shadow option the boss gets no render target and falls back to the blob in batch
    // 3.
    g_render_texture_options.render_shadow = false;
    struct Case {
        const char* name;
        D3DXVECTOR3 at;
        bool floor;
        std::optional<std::uint32_t> grey; // empty: no blob
    };
    const Case cases[] = {
        {"its home with no ground within reach", BOSS4_HOME, false, std::nullopt},
        {"on the bench's floor at 0", {0.0f, 0.0f, 0.0f}, false, 0u},
        {"on the arena's floor at its home", BOSS4_HOME, true, 192u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the last case lays the arena's floor; each case builds and removes its own boss.
        if (c.floor) floor_under_home();
        GoBoss4& boss = make();
        ASSERT_EQ(boss.render_texture.surface, nullptr);
        matrix_set_position(boss.world, c.at);
        look_at(c.at);
        queue_step(boss);
        EXPECT_TRUE(batch_vertices(GFX_RENDER_TEXTURE_BATCH).empty());
        const std::span<const BatchVertex> blob = batch_vertices(3);
        if (!c.grey) {
            // With no ground in reach no substitute quad is queued.
            EXPECT_TRUE(blob.empty()) << "no quad in its place";
        } else {
            ASSERT_FALSE(blob.empty());
            EXPECT_EQ(grey_bytes(blob, c.at.y), std::set<std::uint32_t>{*c.grey});
            // Every blob vertex lies at the ground's height, so the blob is projected onto the
            // ground rather than laid flat as a quad.
            for (const BatchVertex& vertex : blob)
                EXPECT_EQ(vertex.y, c.at.y) << "projected onto the ground, not laid as a quad";
        }
        remove_boss(boss);
    }
}

} // namespace
