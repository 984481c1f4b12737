/*
 * Tests what goxx_spawn_shot sets up before a shot's first update, and the update that ends a
 * shot. The cases cover the hit chain of the ground-bound motions, the choice of homing target,
 * the body effect's variant, colour and render row, the glowing shot's point light, the world
 * orientation, and death with the body effect. The fixture registers a lasting emitter for each
 * effect id used here and adds a hero plus an enemy owner of ATK 30. Its helpers build spawn
 * values, fire, place enemies, boss parts or a sight-only wall, and fill the shot pool. Every test
 * reads the shot's state back through area<ShotParams>(). TearDown destroys every object, frees
 * the effect list and zeroes the per-role live counts, so no test inherits another's shots.
 */
#include "doubles/boss_doubles.h"
#include "doubles/world_fixture.h"
#include "game/g_game_flags.h"
#include "gfx/effect_fixture.h"
#include "gfx/eft_new.h"
#include "lib/packed_writer.h"
#include "lib/qco_writer.h"
#include "object/boss/go_boss.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Effect ids given to the shots. SetUp gives each of these a lasting emitter, but not k_no_effect,
// so only that one fails to make a body.
constexpr std::int32_t k_homing = 20;
constexpr std::int32_t k_glowing = 21;
constexpr std::int32_t k_pod = 133;
constexpr std::int32_t k_strong_pod = 349;
constexpr std::int32_t k_hard_ball = 325;
constexpr std::int32_t k_plain = 5;
constexpr std::int32_t k_no_effect = 400; // outside the list: never made
// One path serves both as the placed mesh's model_path and as the world model file that carries
// the wall's collision names.
constexpr const char* k_wall_model = "data\\map\\world\\sight.qmo";

// Tests keep references to shots, chains and lights after they die, and they check this flag on
// them rather than testing for null.
bool dead(const GoBase& object)
{
    return (object.flags & GO_FLAG_DEAD) != 0;
}

// Shots fired from the origin along -z in a world whose body effects last; the owner is an enemy
// of ATK 30 at the origin unless a test fires from the hero.
class ShotSetupTest : public ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        // Every entry is first reset to empty, so an id that is not put below (such as
        // k_no_effect) has no emitter and its body effect cannot be made.
        g_effect_list.assign(EFFECT_ID_COUNT, {});
        EftEmitter lasting;
        // A life of 1000 keeps each body effect alive through every update the tests run. A shot
        // then dies of its body ending only where a test zeroes live_particles.
        lasting.state.life = 1000;
        for (std::int32_t id : {k_homing, k_glowing, k_pod, k_strong_pod, k_hard_ball, k_plain})
            eft_fixture_put(id, eft_fixture_single(lasting));
        // The hero is the player actor that player-shot cases fire from. At z 20 it sits behind
        // the shots' -z path, so it does not compete as a homing candidate in front.
        m_hero = &add_actor({.key = 300, .cast = ACTOR_CAST_HERO, .position = {0, 0, 20}, .player = true});
        m_owner = &add_actor({.key = 301, .cast = 20});
        // These bits make the owner a hittable enemy. ATK 30 comes back as the motion 9 chain's
        // ATK and as the enemy shot's body effect ATK.
        m_owner->hit_shape.class_bits = HIT_ACTIVE | HIT_ENEMY;
        m_owner->status.atk = 30.0f;
        // A held direction left in the input record turns homing off (see
        // AHeldDirectionFliesStraight...), so each test starts with the record cleared.
        input_current_record() = {};
    }
    void TearDown() override
    {
        // Objects are destroyed before the effect list is freed and before the base world is torn
        // down. Destroying a homing shot is also what releases its target record.
        obj_destroy_all();
        eft_free_list();
        input_current_record() = {};
        g_boss_log.clear();
        ScriptWorldTest::TearDown();
        // The live counts are zeroed last so that the next test's count checks, such as
        // g_goxx_live_count[GOXX_SHOT] == 0, start from nothing.
        std::ranges::fill(g_goxx_live_count, 0);
    }

    // With no owner given, the shot is the enemy owner's. homing_period 3 and turn_rate 0.2 are
    // the values the homing test expects to survive when a target is found. Together with motion_c
    // 40, they are the values it expects zeroed when none is.
    ShotSpawn values(std::int32_t motion, std::int32_t effect, GoBase* owner = nullptr) const
    {
        ShotSpawn spawn{};
        spawn.owner = ObjHandle<GoBase>(owner != nullptr ? owner : m_owner);
        spawn.motion = motion;
        spawn.effect_id = effect;
        spawn.pos = {0.0f, 1.0f, 0.0f};
        spawn.dir = {0.0f, 0.0f, -1.0f};
        // These reach the body effect as power_a 2.0 and power_b 1.5, as the enemy-shot case
        // checks.
        spawn.effect_time = 2.0f;
        spawn.effect_speed = 1.5f;
        spawn.homing_period = 3;
        spawn.turn_rate = 0.2f;
        spawn.motion_c = 40.0f;
        return spawn;
    }

    // The shot returned may already be dead, for example when its chain or body could not be made,
    // so callers check dead() themselves.
    static GoXx& fire(const ShotSpawn& spawn)
    {
        GoXx* shot = goxx_spawn_shot(spawn);
        EXPECT_NE(shot, nullptr);
        return *shot;
    }

    // This yields null when no body effect was made for the shot.
    static GoEffect* body(GoXx& shot) { return shot.area<ShotParams>().body_effect.get(); }

    // An enemy ready to be aimed at: listed, hittable and alive.
    GoActor& enemy(std::int32_t key, const D3DXVECTOR3& at)
    {
        GoActor& actor = add_actor({.key = key, .cast = 20, .position = at});
        // Clearing the flags drops GO_FLAG_NEW, which the target choice skips. HP 10 keeps the
        // actor above the fallen case the homing table builds with 0.5.
        actor.flags = 0;
        actor.hit_shape.class_bits = HIT_ACTIVE | HIT_ENEMY;
        actor.status.hp = 10.0f;
        return actor;
    }

    // A part of a boss of the class, in its slot.
    static GoXx& boss_part(std::uint8_t class_code, std::size_t slot, const D3DXVECTOR3& at,
                           float def = 10.0f)
    {
        // Only one boss is made per class, so a second part of the same class goes into another
        // slot of that same boss.
        if (boss_first_live_of(class_code) == nullptr) boss_make_logging(class_code);
        GoXx* part = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(part, nullptr);
        // A one-node chain of radius 1. Its DEF is set below, and DEF 999 is the case the homing
        // table shows is never chosen.
        goxx_init_hit_chain({.owner_kind = 0, .part_index = 0, .radius = 1.0f, .notify = 0, .node_count = 1},
                            *part);
        matrix_set_position(part->world, at);
        part->status.def = def;
        // The handle stored in the boss's part slot ties the part to the boss. The wall case uses
        // slot 34 of BOSS7 to show that a boss part is chosen through the wall.
        boss_first_live_of(class_code)->Parts()[slot] = ObjHandle<GoXx>(part);
        return *part;
    }

    // A wall of line-of-sight collision only, across the -z axis 5 units out.
    void build_wall()
    {
        const SceneListRecord scenes[] = {{.path = "s_10\\s_1000\\"}};
        set_scenes(scenes, 0);
        QmoImage wall = qmo_box();
        // Only the third collision name is given, so the box carries a sight collision alone. Its
        // mesh is the "sight_c.z" file added next.
        qmo_set_collision_names(wall, "", "", "sight_c");
        // A 6 by 6 quad in its local z = 0 plane. Placed at (0, 1, -5), it spans x from -3 to 3
        // across the line from the shots' origin to targets at z -7 and -9.
        const std::vector<QcoTriangle> face = qco_quad({-3, -3, 0}, {-3, 3, 0}, {3, 3, 0}, {3, -3, 0});
        add_file({"data\\map\\world\\sight_c.z", packed_build(qco_bytes(qco_image(face)))});
        place_meshes({{.model_path = k_wall_model, .position = {0.0f, 1.0f, -5.0f}, .name = "Sight"}},
                     {world_model_file(k_wall_model, wall)});
    }

    static void fill_pool_leaving(std::int32_t free)
    {
        // Objects are made until exactly `free` slots remain. fill_pool_leaving(1) lets the shot
        // itself take the last slot, leaving none for its chain or light.
        while (g_pool_xx.capacity - g_pool_xx.count > free)
            ASSERT_NE(obj_create<GoXx>(g_pool_xx), nullptr);
    }

    // Both are set in SetUp. m_owner is the default owner that values() puts in the spawn.
    GoActor* m_hero = nullptr;
    GoActor* m_owner = nullptr;
};

// ---- The body of the ground-bound motions ----------------------------------------------------------------

TEST_F(ShotSetupTest, GroundBoundMotionsGetAHitChainThatBecomesTheirOwner)
{
    // motion and effect to fire, and the ATK the chain is expected to take.
    struct Case {
        std::int32_t motion, effect;
        float atk;
    };
    // Motion 9 takes the owner's ATK of 30, motion 10 is expected at 40, and motion 36 at 0. All
    // three get a chain.
    const Case cases[] = {{9, k_pod, 30.0f}, {10, k_strong_pod, 40.0f}, {36, k_plain, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        GoXx& shot = fire(values(c.motion, c.effect));
        const ShotParams& record = shot.area<ShotParams>();
        // For these motions the record's owner no longer names the enemy but the chain, which is
        // why the handle is cast to GoXx.
        auto* chain = static_cast<GoXx*>(record.owner.get());
        ASSERT_NE(chain, nullptr);
        ASSERT_EQ(chain->role, GOXX_HIT_CHAIN);
        EXPECT_EQ(chain->area<HitChain>().owner_kind, HIT_CHAIN_OWNER_SHOT);
        EXPECT_EQ(chain->area<HitChain>().notify, 1);
        EXPECT_EQ(chain->status.atk, c.atk);
        // DEF 999 is the value that the homing table shows keeps a body from being chosen as a
        // target.
        EXPECT_EQ(chain->status.def, 999.0f);
        EXPECT_EQ(chain->attack.attack_bonus, 1.0f);
        EXPECT_EQ(matrix_position(chain->world), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        // The centre's height is the spawn height 1.0 plus 0.3.
        EXPECT_FLOAT_EQ(chain->hit_shape.centre.y, 1.3f);
        EXPECT_EQ(chain->hit_shape.radius, 0.5f);
        EXPECT_EQ(record.enemy_side, 1) << "the chain is an enemy body";
        ASSERT_NE(body(shot), nullptr);
        EXPECT_EQ(body(shot)->status.atk, c.atk) << "the body effect hits with the chain's status";
    }
}

TEST_F(ShotSetupTest, AShotWithoutItsChainOrItsBodyEffectDies)
{
    // One free slot is left: the shot takes it, so the chain of motion 9 cannot be made.
    fill_pool_leaving(1);
    GoXx& no_chain = fire(values(9, k_pod));
    EXPECT_TRUE(dead(no_chain));
    // Having no chain, the shot keeps the enemy as owner and dies.
    EXPECT_EQ(no_chain.area<ShotParams>().owner.get(), m_owner);

    obj_destroy_all();
    // Motion 10 gets its chain, but k_no_effect has no emitter, so the body cannot be made. The
    // test then expects the chain released along with the shot.
    GoXx& no_body = fire(values(10, k_no_effect));
    EXPECT_TRUE(dead(no_body));
    EXPECT_FALSE(no_body.area<ShotParams>().owner) << "the chain is let go";
    std::int32_t live_chains = 0;
    // A chain counts as live only if it has not been flagged dead. None may be left standing after
    // the failed spawn.
    goxx_for_each_live(GOXX_HIT_CHAIN, [&](GoXx& chain) { live_chains += dead(chain) ? 0 : 1; });
    EXPECT_EQ(live_chains, 0);
}

// ---- The homing target ----------------------------------------------------------------------------------

class ShotHomingTest : public ShotSetupTest {
public:
    using ShotSetupTest::boss_part;
    using ShotSetupTest::build_wall;
    using ShotSetupTest::enemy;
};

// what labels the case, arrange places candidates through the fixture, and chosen_key is the
// expected actor's key, with 0 for no target and k_part for the boss part.
struct HomingCase {
    const char* what;
    std::function<void(ShotHomingTest&)> arrange;
    std::int32_t chosen_key; // 0: none
};

// The shot flies from (0, 1, 0) along -z, so "in front" means a negative z offset from there.
TEST_F(ShotHomingTest, TheNearestCandidateInFrontIsChosen)
{
    constexpr std::int32_t k_part = -1; // the chosen one is the boss part
    const HomingCase cases[] = {
        {"the nearest in front",
         [](ShotHomingTest& t) {
             // Actor 310 is 6 away. Actor 311 at (1, 1, -3) is about 3.16 away and wins. Actor 312
             // is nearer at 2 but lies behind.
             t.enemy(310, {0, 1, -6});
             t.enemy(311, {1, 1, -3});
             t.enemy(312, {0, 1, 2}); // nearer, behind
         },
         311},
        {"nothing within 90 degrees",
         [](ShotHomingTest& t) {
             // The offset (4, 0, 0.5) has a positive z, so it lies more than 90 degrees from -z,
             // and no other candidate exists.
             t.enemy(310, {4, 1, 0.5f});
         },
         0},
        {"out of view at 11.9 units",
         [](ShotHomingTest& t) {
             // Being out of view is allowed below 12 units. This pair brackets the limit at 11.9
             // (chosen) and 12 (not).
             t.enemy(310, {0, 1, -11.9f}).out_of_view = 1;
         },
         310},
        {"out of view at 12 units",
         [](ShotHomingTest& t) {
             t.enemy(310, {0, 1, -12.0f}).out_of_view = 1;
         },
         0},
        {"a tie goes to the first met",
         [](ShotHomingTest& t) {
             // Both are 5 away, from sqrt(9 + 16), so the one added first wins the tie.
             t.enemy(310, {3, 1, -4});
             t.enemy(311, {-3, 1, -4});
         },
         310},
        {"new and fallen actors are skipped",
         [](ShotHomingTest& t) {
             // A new actor and one at HP 0.5 are passed over even though they are nearer, leaving
             // 312 at 8.
             t.enemy(310, {0, 1, -2}).flags = GO_FLAG_NEW;
             t.enemy(311, {0, 1, -3}).status.hp = 0.5f;
             t.enemy(312, {0, 1, -8});
         },
         312},
        {"a body of DEF 999 is no target",
         [](ShotHomingTest&) {
             // A boss part of DEF 999 is the only candidate, so the shot gets no target.
             ShotHomingTest::boss_part(GO_CLASS_BOSS2, 0, {0, 1, -3}, 999.0f);
         },
         0},
        {"behind a wall an actor is hidden and a boss part is not",
         [](ShotHomingTest& t) {
             // The wall at z -5 blocks sight to actor 310 at z -7, but the boss part at z -9 is
             // still chosen.
             t.build_wall();
             t.enemy(310, {0, 1, -7});
             ShotHomingTest::boss_part(GO_CLASS_BOSS7, 34, {0, 1, -9});
         },
         k_part},
    };
    for (const HomingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty object set, so candidates from earlier cases do not
        // compete.
        obj_destroy_all();
        c.arrange(*this);
        GoXx& shot = fire(values(0, k_homing));
        const ShotParams& record = shot.area<ShotParams>();
        // Without a target, the homing values from values() (3, 0.2 and 40) are all expected to be
        // zeroed.
        if (c.chosen_key == 0) {
            EXPECT_EQ(record.target, nullptr);
            EXPECT_EQ(record.homing_period, 0);
            EXPECT_EQ(record.turn_rate, 0.0f);
            EXPECT_EQ(record.motion_c, 0.0f);
            continue;
        }
        ASSERT_NE(record.target, nullptr);
        // record.target is a tracking record. It holds a handle to the chosen object together with
        // that object's id and position at the moment of choosing.
        GoBase* chosen = record.target->target.get();
        ASSERT_NE(chosen, nullptr);
        if (c.chosen_key == k_part)
            EXPECT_EQ(chosen->GetClassCode(), GO_CLASS_XX);
        else
            EXPECT_EQ(chosen, scene_find_actor(c.chosen_key));
        // Both the id and the position are copied at spawn time. The motion tests show that a
        // later id mismatch ends the homing.
        EXPECT_EQ(record.target->id, chosen->object_id);
        EXPECT_EQ(record.target->position, matrix_position(chosen->world));
        EXPECT_EQ(record.homing_period, 3);
        EXPECT_EQ(record.turn_rate, 0.2f);
    }
}

TEST_F(ShotHomingTest, AHeldDirectionFliesStraightWithATargetInFront)
{
    enemy(310, {0, 1, -4});
    // Holding a direction keeps the chosen target but turns off its homing values, so the shot
    // flies straight.
    input_current_record().direction = 1;
    const ShotParams& record = fire(values(0, k_glowing)).area<ShotParams>();
    EXPECT_NE(record.target, nullptr);
    EXPECT_EQ(record.homing_period, 0);
    EXPECT_EQ(record.turn_rate, 0.0f);
    EXPECT_EQ(record.motion_c, 0.0f);
}

// ---- The body effect's values, the light and the orientation -----------------------------------------

TEST_F(ShotSetupTest, TheBodyEffectTakesTheVariantByDifficulty)
{
    struct Case {
        std::int32_t motion, effect, difficulty;
        std::uint8_t variant;
    };
    // k_hard_ball on motion 0 takes variant 2 at difficulty 0 and variant 0 at difficulty 1.
    // k_plain on motion 36 takes variant 1 at difficulty 0 and variant 2 at difficulty 2. A plain
    // shot of motion 0 stays at 0.
    const Case cases[] = {{0, k_hard_ball, 0, 2},
                          {0, k_hard_ball, 1, 0},
                          {36, k_plain, 0, 1},
                          {36, k_plain, 2, 2},
                          {0, k_plain, 0, 0}};
    for (const Case& c : cases) {
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoXx& shot = fire(values(c.motion, c.effect));
        ASSERT_NE(body(shot), nullptr);
        EXPECT_EQ(body(shot)->strength, c.variant) << c.motion << " " << c.effect << " " << c.difficulty;
    }
}

TEST_F(ShotSetupTest, APlayerShotTakesTheHerosColourAndWaterAndAnEnemyShotNeither)
{
    struct Case {
        std::int32_t action;
        std::uint8_t colour;
    };
    // Each plain and charged cast action maps to its own colour. Action 10, which is neither,
    // gives colour 3.
    const Case cases[] = {{PLAYER_ACTION_CAST_2, 2},
                          {PLAYER_ACTION_CAST_1, 0},
                          {PLAYER_ACTION_CAST_0, 1},
                          {PLAYER_ACTION_CHARGED_CAST_2, 6},
                          {PLAYER_ACTION_CHARGED_CAST_1, 4},
                          {PLAYER_ACTION_CHARGED_CAST_0, 5},
                          {10, 3}};
    // A submerged hero puts the player's shots on the in-water render row. The enemy shot below
    // keeps EFFECT_ROW regardless.
    m_hero->submerged = 1;
    for (const Case& c : cases) {
        m_hero->script.current_action = c.action;
        GoXx& shot = fire(values(0, k_plain, m_hero));
        const ShotParams& record = shot.area<ShotParams>();
        EXPECT_EQ(record.enemy_side, 0);
        EXPECT_EQ(record.aim_height, 1.0f);
        ASSERT_NE(body(shot), nullptr);
        EXPECT_EQ(body(shot)->element, c.colour) << c.action;
        EXPECT_EQ(body(shot)->render_row, EFFECT_ROW_IN_WATER);
        EXPECT_EQ(body(shot)->side, 0);
    }
    // An enemy shot takes no colour (0xFF), stands on side 1 with aim height 0, and takes the
    // owner's ATK and the spawn's effect_time and effect_speed as its powers.
    GoXx& enemy_shot = fire(values(0, k_plain));
    EXPECT_EQ(enemy_shot.area<ShotParams>().enemy_side, 1);
    EXPECT_EQ(enemy_shot.area<ShotParams>().aim_height, 0.0f);
    EXPECT_EQ(body(enemy_shot)->element, 0xFF);
    EXPECT_EQ(body(enemy_shot)->render_row, EFFECT_ROW);
    EXPECT_EQ(body(enemy_shot)->side, 1);
    EXPECT_EQ(body(enemy_shot)->status.atk, 30.0f);
    EXPECT_EQ(body(enemy_shot)->power_a, 2.0f);
    EXPECT_EQ(body(enemy_shot)->power_b, 1.5f);
}

TEST_F(ShotSetupTest, TheGlowingMagicLightsUpWhenThePoolHasRoom)
{
    // Effect 21 (glowing) is given a point light at the shot's position, with the timing, colour
    // and range values checked below.
    GoXx& shot = fire(values(0, k_glowing));
    GoXx* light = shot.area<ShotParams>().light.get();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->role, GOXX_POINT_LIGHT);
    EXPECT_EQ(matrix_position(light->world), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    const LightParams& params = light->area<PointLightState>().params;
    EXPECT_EQ(params.colour[1][0], 0.6f);
    EXPECT_EQ(params.colour[1][1], 0.1f);
    EXPECT_EQ(params.phase_ticks[0], 10);
    EXPECT_EQ(params.phase_ticks[1], 120);
    EXPECT_EQ(params.range[1], 5.0f);

    obj_destroy_all();
    // The shot takes the last slot, so no light can be made. Unlike a missing chain or body, a
    // missing light does not kill the shot.
    fill_pool_leaving(1);
    GoXx& dark = fire(values(0, k_glowing));
    EXPECT_FALSE(dark.area<ShotParams>().light);
    EXPECT_FALSE(dead(dark)) << "it flies without its light";
}

TEST_F(ShotSetupTest, TheWorldTurnsTheModelForwardOntoTheDirection)
{
    // These include +z, the exact reverse of the model's forward axis, and a pitched direction,
    // which all need the rotation to land on dir.
    const D3DXVECTOR3 directions[] = {{1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0.6f, 0.8f, 0.0f}};
    for (const D3DXVECTOR3& dir : directions) {
        ShotSpawn spawn = values(0, k_plain);
        spawn.dir = dir;
        const GoXx& shot = fire(spawn);
        D3DXVECTOR3 forward(0, 0, -1), turned;
        D3DXVec3TransformNormal(&turned, &forward, &shot.world);
        EXPECT_NEAR(turned.x, dir.x, 1e-5f);
        EXPECT_NEAR(turned.y, dir.y, 1e-5f);
        EXPECT_NEAR(turned.z, dir.z, 1e-5f);
        EXPECT_EQ(matrix_position(shot.world), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    }
}

// ---- The least update ----------------------------------------------------------------------------------

TEST_F(ShotSetupTest, AShotDiesOnceItsBodyEffectIsGoneWithItsTargetChainAndLight)
{
    // The enemy in front gives the glowing shot a target, so its death must also release that
    // target and its light.
    enemy(310, {0, 1, -4});
    GoXx& homing = fire(values(0, k_glowing));
    GoXx& pod = fire(values(9, k_pod));
    GoXx* light = homing.area<ShotParams>().light.get();
    GoBase* chain = pod.area<ShotParams>().owner.get();
    ASSERT_NE(light, nullptr);
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(homing.area<ShotParams>().target, nullptr);

    // With live particles and the game unpaused, neither shot dies.
    g_paused = 0;
    homing.Update();
    pod.Update();
    EXPECT_FALSE(dead(homing));
    EXPECT_FALSE(dead(pod));

    // Zeroing live_particles stands for the body effect ending.
    body(homing)->live_particles = 0;
    body(pod)->live_particles = 0;
    // While paused, the update does nothing, not even the death check.
    g_paused = 1;
    homing.Update();
    EXPECT_FALSE(dead(homing)) << "paused: nothing";
    g_paused = 0;
    homing.Update();
    pod.Update();
    // The death releases the target record and kills the light. For the pod it kills the chain and
    // clears the owner handle.
    EXPECT_TRUE(dead(homing));
    EXPECT_EQ(homing.area<ShotParams>().target, nullptr);
    EXPECT_TRUE(dead(*light));
    EXPECT_TRUE(dead(pod));
    EXPECT_TRUE(dead(*chain));
    EXPECT_FALSE(pod.area<ShotParams>().owner);
}

TEST_F(ShotSetupTest, AHomingShotAtAWorldClearFreesItsTarget)
{
    enemy(310, {0, 1, -4});
    ASSERT_NE(fire(values(0, k_homing)).area<ShotParams>().target, nullptr);
    obj_destroy_all(); // the sanitiser finds the target if it were left
    // The whole clear leaves no live shot behind.
    EXPECT_EQ(g_goxx_live_count[GOXX_SHOT], 0);
}

} // namespace
