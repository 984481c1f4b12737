#include "core/maths.h"
#include "doubles/boss7_attacks_bench.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss7_local.h"
#include "object/xx/xx_local.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr std::string_view k_flame_nodes[] = {"f_0046", "f_0048", "f_0050", "f_0059", "f_0061", "f_0063"};

class GoBoss7EventsTest : public GoBoss7AttacksTest {
protected:
    // Every flame effect and node of the boss in its current state.
    static std::vector<GoXx*> emitters()
    {
        std::vector<GoXx*> found;
        goxx_for_each_live(GOXX_EMITTER, [&](GoXx& object) {
            if (!(object.flags & GO_FLAG_DEAD)) found.push_back(&object);
        });
        return found;
    }
    // The live shots of the boss of the body effect.
    static std::vector<EnemyWorldShot> shots_of(const GoBoss& boss, std::int32_t effect)
    {
        std::vector<EnemyWorldShot> found;
        for (const EnemyWorldShot& shot : boss_shots(boss))
            if (shot.params->effect_id == effect) found.push_back(shot);
        return found;
    }
};

class GoBoss7EventsNoNodesTest : public GoBoss7EventsTest {
protected:
    BossModelVariant variant() const override { return BossModelVariant::no_nodes; }
};

// ---- The once-a-start rows -------------------------------------------------------------------------------

// What one row spawns on the frame's whole tick, by difficulty.
struct RowCase {
    std::int32_t body, range, frame, difficulty;
    std::int32_t shot_effect; // -1 none
    std::size_t shots;
    float speed, accel, power, knockback, motion_a, motion_b, motion_c;
    std::int32_t effect; // -1 none
    std::size_t effects;
    float effect_power;
    std::uint8_t strength;
    std::int32_t sound; // -1 none
    std::int32_t shake; // ticks, 0 none
};

const RowCase k_rows[] = {
    // The volleys: T1 scales the speeds, the difficulty the homing window; the left hand's frames.
    {1, 1, 57, 0, 241, 1, 0.18f, 0.0126f, 0.0f, 1.0f, 0.0f, 5.0f, 19.0f, -1, 0, 0.0f, 0, 200, 6},
    {2, 1, 46, 2, 241, 1, 0.2f, 0.014f, 0.0f, 1.0f, 0.0f, 3.0f, 21.0f, -1, 0, 0.0f, 0, 200, 6},
    {2, 1, 57, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0.0f, 0, -1, 0},
    // The throw: its glow, then the heavy bolt of power T2; the left hand throws nothing.
    {1, 2, 144, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 242, 1, 0.0f, 0, 201, 0},
    {1, 2, 210, 1, 325, 1, 0.2f, 0.05f, 10.0f, 3.0f, 0.0f, 0.0f, 15.0f, -1, 0, 0.0f, 0, 217, 0},
    {2, 2, 210, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0.0f, 0, -1, 0},
    // A strike's ground hit of power T5, on every range of 5-10; none from the left hand.
    {1, 5, 348, 2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 326, 1, 8.0f, 0, 208, 20},
    {1, 10, 448, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 326, 1, 2.0f, 0, 208, 20},
    {2, 5, 348, 2, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0.0f, 0, -1, 0},
    // The double slam: sparks on five knuckles and trails on six; the left hand's is silent.
    {1, 12, 506, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 397, 6, 10.0f, 2, 209, 60},
    {2, 12, 506, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 245, 5, 10.0f, 2, -1, 60},
    // The fingertips' glows, then two ice bolts.
    {2, 16, 639, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 330, 2, 0.0f, 1, -1, 0},
    {1, 16, 659, 0, 336, 2, 0.5f, 0.05f, 5.0f, 1.5f, 0.0f, 3.0f, 6.0f, -1, 0, 0.0f, 0, 203, 0},
    // The wrist charge of power T3.
    {1, 17, 695, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 331, 1, 4.0f, 2, 212, 0},
    // The wisps, the left hand's slower and homing on its own palm.
    {1, 23, 960, 0, 347, 1, 0.05f, 0.01f, 0.0f, 0.0f, 1.0f, 30.0f, 9999.0f, -1, 0, 0.0f, 0, -1, 0},
    {2, 23, 963, 0, 347, 1, 0.03f, 0.005f, 0.0f, 0.0f, 2.0f, 30.0f, 9999.0f, -1, 0, 0.0f, 0, -1, 0},
    {2, 23, 960, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0.0f, 0, -1, 0},
    // The pounding of power T4, the left hand's frames.
    {1, 25, 1048, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 350, 1, 4.0f, 1, 214, 0},
    {2, 25, 1042, 2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 350, 1, 5.0f, 1, 214, 0},
    // Body 0's slam: the core burst and the shock ring, both of power T6.
    {0, 5, 265, 2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 346, 1, 24.0f, 2, 215, 20},
    {0, 5, 276, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 230, 1, 12.0f, 2, -1, 0},
    {0, 10, 470, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 339, 6, 0.0f, 2, -1, 0},
};

TEST_F(GoBoss7EventsTest, EachRowSpawnsItsValuesOnItsFrame)
{
    for (const RowCase& c : k_rows) {
        SCOPED_TRACE("body " + std::to_string(c.body) + " range " + std::to_string(c.range) + " frame " +
                     std::to_string(c.frame) + " difficulty " + std::to_string(c.difficulty));
        GoBoss7& boss = make(c.difficulty);
        clear_world(boss);
        g_play_state.shake_ticks = 0;
        stand_before(boss, c.body, c.range, c.frame);
        run(1);
        const std::vector<std::int32_t> sounds = take_sounds();
        const std::vector<EnemyWorldShot> shots = shots_of(boss, c.shot_effect);
        EXPECT_EQ(shots.size(), c.shot_effect < 0 ? 0u : c.shots);
        for (const EnemyWorldShot& shot : shots) {
            EXPECT_FLOAT_EQ(shot.params->ShotSpawn::speed, c.speed);
            EXPECT_FLOAT_EQ(shot.params->ShotSpawn::accel, c.accel);
            EXPECT_FLOAT_EQ(shot.params->effect_time, c.power);
            EXPECT_FLOAT_EQ(shot.params->effect_speed, c.knockback);
            EXPECT_FLOAT_EQ(shot.params->motion_a, c.motion_a);
            EXPECT_FLOAT_EQ(shot.params->motion_b, c.motion_b);
            EXPECT_FLOAT_EQ(shot.params->motion_c, c.motion_c);
        }
        if (c.effect >= 0) {
            const std::vector<GoEffect*> effects = effects_of(c.effect);
            EXPECT_EQ(effects.size(), c.effects);
            for (const GoEffect* effect : effects) {
                EXPECT_FLOAT_EQ(effect->power_a, c.effect_power);
                EXPECT_EQ(effect->strength, c.strength);
                EXPECT_EQ(effect->side, COMBAT_SIDE_ENEMY);
            }
        }
        if (c.sound >= 0) {
            EXPECT_EQ(count(sounds, c.sound), 1u);
        }
        if (c.shake > 0) {
            EXPECT_GE(shake().ticks, c.shake - 1);
        }
        if (c.shot_effect < 0 && c.effect < 0) {
            EXPECT_TRUE(boss_shots(boss).empty());
            EXPECT_TRUE(sounds.empty());
        }
        remove_boss(boss);
    }
}

// A row fires once per range start: the frame seen again fires nothing, a restart fires it anew,
// and a frame passed between two whole ticks never fires.
TEST_F(GoBoss7EventsTest, ARowFiresOncePerStartAndNotWhenPassedBetweenTicks)
{
    GoBoss7& boss = make();
    clear_world(boss);
    stand_before(boss, 1, 17, 695);
    run(1);
    EXPECT_EQ(effects_of(331).size(), 1u);
    model_anim_set_time(boss.sides[0].instance, 694.5f);
    run(1);
    EXPECT_EQ(effects_of(331).size(), 1u);
    stand_before(boss, 1, 17, 695);
    run(1);
    EXPECT_EQ(effects_of(331).size(), 2u);

    clear_world(boss);
    stand_before(boss, 1, 17, 695);
    run_fraction(1.0f); // the range reaches 695.5 on a step that is not a whole tick
    run(1);
    EXPECT_EQ(boss_frame_of(boss.sides[0]), 696);
    EXPECT_TRUE(effects_of(331).empty());
}

// The hands' nodes are looked up in each hand's own model: the right hand's bolt leaves its own
// wrist, the left hand's slam lights its own knuckles.
TEST_F(GoBoss7EventsTest, AHandsEffectsFollowItsOwnNodes)
{
    GoBoss7& boss = make();
    clear_world(boss);
    stand_before(boss, 2, 12, 506);
    run(1);
    const std::vector<GoEffect*> sparks = effects_of(245);
    ASSERT_EQ(sparks.size(), 5u);
    EXPECT_EQ(sparks[0]->parent_matrix, model_find_node_matrix(*boss.models[2], "f_0016"));
    EXPECT_EQ(sparks[0]->follow, EFFECT_FOLLOW_PARENT_POSITION);
    const std::vector<GoEffect*> trails = effects_of(397);
    ASSERT_EQ(trails.size(), 6u);
    EXPECT_EQ(trails[0]->parent_matrix, model_find_node_matrix(*boss.models[2], "f_0015"));
    EXPECT_EQ(trails[0]->follow, EFFECT_FOLLOW_PARENT);

    clear_world(boss);
    stand_before(boss, 1, 2, 210);
    const D3DXVECTOR3 wrist = node_at(boss, 1, "f_0022");
    run(1);
    const std::vector<EnemyWorldShot> bolts = shots_of(boss, 325);
    ASSERT_EQ(bolts.size(), 1u);
    const ShotSpawn& bolt = *bolts[0].params;
    D3DXVECTOR3 want = actor_position(hero()) - bolt.pos;
    D3DXVec3Normalize(&want, &want);
    EXPECT_GT(D3DXVec3Dot(&want, &bolt.dir), 0.99f);
    const D3DXVECTOR3 off = bolt.pos - wrist;
    EXPECT_LT(D3DXVec3Length(&off), 1.0f);
}

// The ice bolts head for the hero in phase 0 and for their two fixed spots after it.
TEST_F(GoBoss7EventsTest, TheIceBoltsLeaveTheHeroAfterPhase0)
{
    struct Case {
        std::uint32_t phase;
        bool at_hero;
    };
    for (const Case c :
         {Case{BOSS7_PHASE_FIRST, true}, Case{BOSS7_PHASE_SECOND, false}, Case{BOSS7_PHASE_FINAL, false}}) {
        SCOPED_TRACE(c.phase);
        GoBoss7& boss = make();
        clear_world(boss);
        boss.phase = c.phase;
        stand_before(boss, 1, 16, 659);
        run(1);
        const std::vector<EnemyWorldShot> bolts = shots_of(boss, 336);
        ASSERT_EQ(bolts.size(), 2u);
        const D3DXVECTOR3 spots[] = {{-5.2f, 0.0f, 8.0f}, {5.2f, 0.0f, 2.1f}};
        for (std::size_t i = 0; i < 2; ++i) {
            const ShotSpawn& shot = *bolts[i].params;
            const D3DXVECTOR3 aim = c.at_hero ? actor_position(hero()) : spots[i];
            D3DXVECTOR3 want = aim - shot.pos;
            D3DXVec3Normalize(&want, &want);
            EXPECT_NEAR(D3DXVec3Dot(&want, &shot.dir), 1.0f, 1e-3f);
        }
        remove_boss(boss);
    }
}

// Without the nodes the node-bound work is skipped and the rest runs: the strike shakes and lines
// the hand up with the hero, but spawns and sounds nothing.
TEST_F(GoBoss7EventsNoNodesTest, AMissingNodeSkipsOnlyItsNodeBoundWork)
{
    GoBoss7& boss = make();
    clear_world(boss);
    g_play_state.shake_ticks = 0;
    hero_pose({.position = {3.0f, 0.0f, 5.0f}});
    stand_before(boss, 1, 5, 348);
    run(1);
    EXPECT_TRUE(effects_of(326).empty());
    EXPECT_TRUE(take_sounds().empty());
    EXPECT_GE(shake().ticks, 19);
    stand_before(boss, 1, 5, 331);
    run(1);
    EXPECT_EQ(boss.side_mover.target.x, 3.0f);
    EXPECT_EQ(boss.side_mover.stop_radius, 1.25f);
    EXPECT_EQ(boss.side_mover.max_speed, 2.5f);
    EXPECT_LT(boss.extra_hold, 20u);
    stand_before(boss, 1, 23, 960);
    run(1);
    EXPECT_TRUE(boss_shots(boss).empty());
}

// ---- The rows of every whole tick ------------------------------------------------------------------------

// Body 0's frame 180 of range 2 bares the core to the sword only in phase 2, on every tick there.
TEST_F(GoBoss7EventsTest, Frame180BaresTheCoreOnlyInPhase2)
{
    for (const std::uint32_t phase : {BOSS7_PHASE_FIRST, BOSS7_PHASE_SECOND, BOSS7_PHASE_FINAL}) {
        SCOPED_TRACE(phase);
        GoBoss7& boss = make();
        GoXx& core = *boss.part_slots[BOSS7_CORE_PART].get();
        boss.phase = phase;
        core.status.resist[3] = 0.5f;
        stand_before(boss, 0, 2, 180);
        run(1);
        EXPECT_EQ(core.status.resist[3], phase == BOSS7_PHASE_FINAL ? 0.0f : 0.5f);
        core.status.resist[3] = 0.5f;
        model_anim_set_time(boss.body.instance, 179.5f);
        run(1); // the same frame again: a once-a-start row would not fire
        EXPECT_EQ(core.status.resist[3], phase == BOSS7_PHASE_FINAL ? 0.0f : 0.5f);
        remove_boss(boss);
    }
}

// Frame 435 of range 8 renews the crest's glow on every whole tick it is seen.
TEST_F(GoBoss7EventsTest, Frame435RenewsTheCrestGlowEachTick)
{
    GoBoss7& boss = make();
    clear_world(boss);
    stand_before(boss, 0, 8, 435);
    run(1);
    const GoEffect* first = boss.shared.effect_slots[BOSS7_CREST_SLOT].get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->effect_id, BOSS7_EFFECT_CREST_GLOW);
    EXPECT_EQ(first->follow, EFFECT_FOLLOW_PARENT);
    EXPECT_EQ(first->parent_matrix, model_find_node_matrix(*boss.models[0], "f_0031"));
    model_anim_set_time(boss.body.instance, 434.5f);
    run(1);
    const GoEffect* second = boss.shared.effect_slots[BOSS7_CREST_SLOT].get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->stop_request, 1);
}

// In the strikes the main body follows the hero's x on every whole tick; the left hand moves
// nothing.
TEST_F(GoBoss7EventsTest, TheStrikesKeepTheMainBodyOverTheHero)
{
    GoBoss7& boss = make();
    for (const std::int32_t range : {5, 8, 10}) {
        SCOPED_TRACE(range);
        boss.main_mover.target = BOSS7_HOME;
        hero_pose({.position = {-4.0f + static_cast<float>(range), 0.0f, 5.0f}});
        boss.SetPartAnimation(range, 0, 1);
        run(1);
        EXPECT_EQ(boss.main_mover.target.x, -4.0f + static_cast<float>(range));
        EXPECT_EQ(boss.main_mover.target.z, BOSS7_HOME.z);
    }
    boss.SetPartAnimation(11, 0, 1);
    boss.SetPartAnimation(7, 0, 2);
    boss.main_mover.target = BOSS7_HOME;
    run(1);
    EXPECT_EQ(boss.main_mover.target.x, BOSS7_HOME.x);
}

// The open palms loose a flame a tick over frames 604-624, from 614 on only on odd boss ticks;
// the spin's sign by the frame, the side of the palm by the hand, the boss's attack id.
TEST_F(GoBoss7EventsTest, TheOpenPalmsLooseFlamesOverTheirFrames)
{
    GoBoss7& boss = make();
    clear_world(boss);
    stand_before(boss, 1, 15, 603);
    run(1); // frame 603: none yet
    EXPECT_TRUE(emitters().empty());
    struct Seen {
        std::int32_t frame;
        std::size_t made;
        float spin_rate;
    };
    std::vector<Seen> seen;
    for (int tick = 0; tick < 22; ++tick) {
        const std::size_t before = emitters().size();
        const std::uint32_t counter = boss.tick_count;
        run(1);
        const std::int32_t frame = boss_frame_of(boss.sides[0]);
        const std::vector<GoXx*> now = emitters();
        const std::size_t made = now.size() - before;
        const bool due = frame >= 604 && frame <= 624 && (frame < 614 || counter % 2 == 1);
        EXPECT_EQ(made, due ? 1u : 0u) << "frame " << frame;
        if (made == 1) {
            const Emitter& record = now.front()->area<Emitter>();
            EXPECT_EQ(record.spin_rate, frame % 4 == 0 ? 0.03f : -0.03f) << "frame " << frame;
            EXPECT_EQ(record.attack_id, boss.attack_id);
            const D3DXVECTOR3 palm = node_at(boss, 1, "f_0006");
            EXPECT_NEAR(matrix_position(now.front()->world).x, palm.x + 1.1f, 0.5f);
        }
    }
    clear_world(boss);
    stand_before(boss, 2, 15, 604);
    run(1);
    const std::vector<GoXx*> left = emitters();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(matrix_position(left.front()->world).x, node_at(boss, 2, "f_0006").x - 1.1f, 0.5f);
}

// ---- The flame sequence ---------------------------------------------------------------------------------

struct VariantCase {
    std::uint32_t variant;
    float line_start; // x of point 0 at tick 1
    float shifts[6];  // of the targets at tick 240
    float pace;       // radius and speed from tick 240
};
const VariantCase k_variants[] = {
    {0, -12.5f, {16.0f, 16.0f, 16.0f, -16.0f, -16.0f, -16.0f}, 0.0625f},
    {1, -37.5f, {48.0f, 48.0f, 48.0f, 48.0f, 48.0f, 48.0f}, 0.1875f},
    {2, 12.5f, {-48.0f, -48.0f, -48.0f, -48.0f, -48.0f, -48.0f}, 0.1875f},
};

TEST_F(GoBoss7EventsTest, TheFlamePassRunsItsTimelinePerVariant)
{
    for (const VariantCase& c : k_variants) {
        SCOPED_TRACE(c.variant);
        GoBoss7& boss = make();
        clear_world(boss);
        Boss7Flames& f = boss.flame;
        run(1); // the nodes posed
        D3DXVECTOR3 nodes[6];
        for (std::size_t k = 0; k < 6; ++k)
            nodes[k] = node_at(boss, 0, k_flame_nodes[k]);
        f.variant = c.variant;
        f.state = BOSS7_FLAMES_STARTING;
        run(1); // tick 1: the line
        EXPECT_EQ(f.state, BOSS7_FLAMES_RUNNING);
        EXPECT_EQ(f.speed, 0.25f);
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(f.target[k].x, c.line_start + 5.0f * static_cast<float>(k));
            EXPECT_EQ(f.target[k].y, 1.0f);
            EXPECT_NEAR(f.target[k].z, nodes[k].z, 0.3f);
            EXPECT_EQ(f.radius[k] == 0.0f || f.radius[k] == 0.25f, true);
        }
        f.tick = 159;
        run(1); // tick 160: the six flames on their nodes, one flat sound
        const std::vector<GoEffect*> flames = effects_of(239);
        ASSERT_EQ(flames.size(), 6u);
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(flames[k]->parent_matrix, model_find_node_matrix(*boss.models[0], k_flame_nodes[k]));
            EXPECT_EQ(flames[k]->follow, EFFECT_FOLLOW_PARENT_POSITION);
            EXPECT_EQ(flames[k]->strength, 2);
        }
        EXPECT_EQ(count(take_sounds(), 213), 1u);
        D3DXVECTOR3 line[6];
        std::copy(std::begin(f.target), std::end(f.target), std::begin(line));
        f.tick = 239;
        run(1); // tick 240: the jump to the line and the sweep's targets
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_NEAR(f.current[k].x, line[k].x, c.pace + 1e-4f);
            EXPECT_EQ(f.target[k].x, line[k].x + c.shifts[k]);
        }
        EXPECT_EQ(f.speed, c.pace);
        f.tick = 499;
        run(1); // tick 500: the flames stop
        for (const GoEffect* flame : flames)
            EXPECT_EQ(flame->stop_request, 1);
        D3DXVECTOR3 saved[6];
        f.tick = 549;
        run(1); // tick 550 without the repeat: the points fly back
        std::copy(std::begin(f.saved), std::end(f.saved), std::begin(saved));
        EXPECT_EQ(f.state, BOSS7_FLAMES_RETURNING);
        EXPECT_EQ(f.speed, 0.6f);
        EXPECT_EQ(f.keep, 0);
        f.tick = 619;
        run(1); // tick 620: the reset, the next pattern waiting
        EXPECT_EQ(f.state, BOSS7_FLAMES_OFF);
        EXPECT_EQ(f.tick, 0u);
        EXPECT_EQ(f.variant, (c.variant + 1) % 3);
        EXPECT_EQ(f.speed, 0.0f);
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(f.radius[k], 0.0f);
            EXPECT_EQ(f.target[k], D3DXVECTOR3());
        }
        remove_boss(boss);
    }
}

// A repeated pass goes straight on to the next pattern from where the points are, its nodes held
// all the way.
TEST_F(GoBoss7EventsTest, ARepeatedPassStartsTheNextPatternFromThePoints)
{
    GoBoss7& boss = make();
    Boss7Flames& f = boss.flame;
    f.state = BOSS7_FLAMES_STARTING;
    run(1);
    f.repeat = 1;
    f.tick = 549;
    run(1);
    EXPECT_EQ(f.state, BOSS7_FLAMES_RUNNING);
    EXPECT_EQ(f.variant, 1u);
    EXPECT_EQ(f.tick, 0u);
    EXPECT_EQ(f.keep, 1);
    const D3DXVECTOR3 from[] = {f.current[0], f.current[5]};
    run(1); // tick 1 of the new pass lines up from the current points
    EXPECT_EQ(f.target[0].x, -37.5f);
    EXPECT_NEAR(f.target[0].z, from[0].z, 1e-4f);
    EXPECT_NEAR(f.target[5].z, from[1].z, 1e-4f);
    EXPECT_EQ(node_at(boss, 0, k_flame_nodes[0]), f.current[0]);
}

// The motion: a point stops once a step starts within its radius of the target (the test is made
// before the move), a node follows its point while running, and in the return an arrived point
// lets its node go back to the arm.
TEST_F(GoBoss7EventsTest, ThePointsMoveAndHoldTheirNodes)
{
    GoBoss7& boss = make();
    Boss7Flames& f = boss.flame;
    f.state = BOSS7_FLAMES_RUNNING;
    f.tick = 10;
    f.speed = 0.25f;
    const D3DXVECTOR3 start(0.0f, 1.0f, 6.0f);
    for (std::size_t k = 0; k < 6; ++k) {
        f.current[k] = start;
        f.target[k] = start;
        f.radius[k] = 0.0f;
    }
    struct Case {
        std::size_t k;
        float distance; // along +x, before the step
        bool arrives;
    };
    const Case cases[] = {{0, 0.3f, false}, {1, 0.25f, true}, {2, 0.1f, true}};
    for (const Case& c : cases) {
        f.target[c.k] = start + D3DXVECTOR3(c.distance, 0.0f, 0.0f);
        f.radius[c.k] = 0.25f;
    }
    run(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_NEAR(f.current[c.k].x, 0.25f, 1e-5f); // a full step, past a near target too
        EXPECT_EQ(f.radius[c.k] == 0.0f, c.arrives);
        EXPECT_EQ(node_at(boss, 0, k_flame_nodes[c.k]), f.current[c.k]);
    }
    EXPECT_EQ(f.current[3], start); // no radius: it stays
    EXPECT_EQ(node_at(boss, 0, k_flame_nodes[3]), start);

    f.state = BOSS7_FLAMES_RETURNING;
    f.target[4] = start + D3DXVECTOR3(0.0f, 0.0f, 5.0f);
    f.radius[4] = 0.25f;
    run(1);
    EXPECT_NE(node_at(boss, 0, k_flame_nodes[1]), f.current[1]); // arrived: the arm has it again
    EXPECT_EQ(node_at(boss, 0, k_flame_nodes[1]), f.saved[1]);
    EXPECT_EQ(node_at(boss, 0, k_flame_nodes[4]), f.current[4]); // still on its way
}

// The think's recall: the flames stop and the points fly back at once, whatever the tick.
TEST_F(GoBoss7EventsTest, TheRecallSendsThePointsBackAtOnce)
{
    GoBoss7& boss = make();
    Boss7Flames& f = boss.flame;
    f.state = BOSS7_FLAMES_STARTING;
    run(1);
    f.tick = 159;
    run(1);
    const std::vector<GoEffect*> flames = effects_of(239);
    ASSERT_EQ(flames.size(), 6u);
    f.repeat = 1;
    boss7_recall_flames(boss);
    EXPECT_EQ(f.state, BOSS7_FLAMES_RETURNING);
    EXPECT_EQ(f.tick, 551u);
    EXPECT_EQ(f.repeat, 0);
    EXPECT_EQ(f.speed, 0.6f);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(f.target[k], f.saved[k]);
        EXPECT_EQ(f.radius[k], 0.6f);
        EXPECT_EQ(flames[k]->stop_request, 1);
    }
    f.tick = 619;
    run(1);
    EXPECT_EQ(f.state, BOSS7_FLAMES_OFF);
}

// Struck down mid-pass, the boss's timeline stops while its points fly on to their targets.
TEST_F(GoBoss7EventsTest, AFallenBosssPointsMoveOnWithoutTheTimeline)
{
    GoBoss7& boss = make();
    boss.control.mode = 1; // no think, so no defeat steps
    Boss7Flames& f = boss.flame;
    f.state = BOSS7_FLAMES_RUNNING;
    f.tick = 100;
    f.speed = 0.25f;
    f.current[0] = {0.0f, 1.0f, 6.0f};
    f.target[0] = {5.0f, 1.0f, 6.0f};
    f.radius[0] = 0.25f;
    boss.status.hp = 0.0f;
    run(2);
    EXPECT_EQ(f.tick, 100u);
    EXPECT_NEAR(f.current[0].x, 0.5f, 1e-5f);
}

} // namespace
