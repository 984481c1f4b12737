/*
 * Tests for the script operations that act on an actor through an AniCall, which bundles the
 * script, an owner that may be null and a list of argument words. Each test spawns actors into
 * fresh pools and encodes arguments with f for float bit patterns and n for integers. It runs one
 * op, then checks the actor's fields, the global play state, the GoXx objects left in g_pool_xx or
 * the audio commands posted. AniOps resets the globals around every test, AniOpsSpawnXx and
 * AniOpsDrops add an owner or an enemy-info table, and AniOpsSound starts audio with an effect
 * table and creates the pools itself. Where an op draws random numbers, a test reseeds, predicts
 * the draws, then reseeds again, so the op sees the same sequence.
 */
#include "gfx/ani_ops.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/sound_fixture.h"
#include "lib/sound_table_writer.h"
#include "lib/wav_writer.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/object_fixture.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

using Op = void (*)(AniCall&);

// Reinterprets the float's bits as a word, so an op that reads the word as a float gets the exact
// value back; f(0.5f) is not the same word as n(0).
ScriptWord f(float value)
{
    return std::bit_cast<ScriptWord>(value);
}

// Converts by value, not by bits, so n(500) read as a float would not be 500; ops that want
// integers read these words.
ScriptWord n(std::int32_t value)
{
    return static_cast<ScriptWord>(value);
}

// General form that takes any owner pointer, including null, with a script that need not belong to
// it; the op runs at once, while the words vector is still alive.
void run(Op op, GoActor* owner, AniScript& script, const std::vector<ScriptWord>& words)
{
    AniCall call{script, owner, words};
    op(call);
}

// Convenience form for the usual case: a real owner running its own script.
void run(Op op, GoActor& owner, std::initializer_list<ScriptWord> words)
{
    run(op, &owner, owner.script, std::vector<ScriptWord>(words));
}

// Offset of distance along a heading in the x–z plane, lifted by height; a heading of 0 points
// along +x, so at_heading(0, 2, 0.5) is (2, 0.5, 0).
D3DXVECTOR3 at_heading(float heading, float distance, float height)
{
    return {std::cos(heading) * distance, height, std::sin(heading) * distance};
}

// Compares per axis within 1e-6, because the op and the test compute the same trigonometry
// separately and may differ in the last bits.
void expect_near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

// Spawns from g_pool_actor without a null check and writes the position into the translation row
// (_41, _42, _43) of the world matrix, which is where the ops read it.
GoActor& make_actor(std::int32_t cast, const D3DXVECTOR3& at)
{
    GoActor& actor = *spawn(g_pool_actor);
    actor.cast = cast;
    actor.world._41 = at.x;
    actor.world._42 = at.y;
    actor.world._43 = at.z;
    return actor;
}

// Actors on fresh pools, with a clean play state, camera and generator.
class AniOps : public ObjectTest {
protected:
    // Resets after the base set-up so the pools exist before any global that points into them is
    // cleared.
    void SetUp() override
    {
        ObjectTest::SetUp();
        Reset();
    }
    // Resets before the base tear-down so no global still points at a pooled actor when the pools
    // go away.
    void TearDown() override
    {
        Reset();
        ObjectTest::TearDown();
    }

    // math_rand_seed returns the generator to its start, so every test sees the same draws from
    // its first call.
    static void Reset()
    {
        g_play_state = {};
        g_player = nullptr;
        g_camera_heading = 0.0f;
        g_enemyinfo.clear();
        math_rand_seed();
    }

    static GoActor& Actor(std::int32_t cast, const D3DXVECTOR3& at = {}) { return make_actor(cast, at); }

    // Scans the live objects of g_pool_xx and keeps those whose role matches, so tests find what
    // an op spawned without knowing its slot.
    static std::vector<GoXx*> ObjectsOf(GoXxSubtype subtype)
    {
        std::vector<GoXx*> found;
        for (GoBase* object : pool_objects(g_pool_xx))
            if (object->role == subtype) found.push_back(static_cast<GoXx*>(object));
        return found;
    }

    // Creates objects until exactly free slots remain; FillPoolLeaving(0) leaves the pool full. A
    // failed creation aborts only this helper, and the test then carries on.
    static void FillPoolLeaving(std::int32_t free)
    {
        while (g_pool_xx.capacity - g_pool_xx.count > free)
            ASSERT_NE(obj_create<GoXx>(g_pool_xx), nullptr);
    }
};

} // namespace

// ---- The owner's attack -----------------------------------------------------------------------------

TEST_F(AniOps, AttackArmsTheOwnersAttackForItsSide)
{
    // One row per kind of owner, holding the side-dependent values the attack should take;
    // everything else is the same for all rows.
    struct Case {
        const char* what;
        std::int32_t cast;
        bool is_player;
        std::int32_t ends_on_hit_word;
        std::uint32_t class_bits;
        std::uint32_t mask;
        std::uint8_t element;
        std::uint32_t flags;
    };
    // The rows show three rules. The player's hero in action 270 gets element 1 with the ally
    // bits. Cast 100 gets the ally bits but no element. Casts 20 and 166 get the enemy bits, and
    // cast 166 ends on hit only because its eighth word, 7, is non-zero, while the enemy's 0
    // clears the flags.
    const Case cases[] = {
        {"the hero in its magic action 270", ACTOR_CAST_HERO, true, 1, 0x82, 0x38, 1, ATTACK_ENDS_ON_HIT},
        {"an ally of cast 100", 100, false, 1, 0x82, 0x38, 0xFF, ATTACK_ENDS_ON_HIT},
        {"an enemy", 20, false, 0, 0x90, 0x07, 0xFF, 0},
        {"cast 166, just past the allies", 166, false, 7, 0x90, 0x07, 0xFF, ATTACK_ENDS_ON_HIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& owner = Actor(c.cast, {1.0f, 2.0f, 3.0f});
        g_player = c.is_player ? &owner : nullptr;
        owner.script.current_action = 270;
        owner.attack_id = 0x01000042;
        owner.attack.damage_minimum = 1.0f;
        // These preset values show that the op replaces flags outright (0x100 is gone afterwards)
        // but keeps damage_minimum as it was.
        owner.attack.flags = 0x100;
        // Word order: cylinder, radius, orbit radius, orbit angle in degrees, orbit height, half
        // height, active ticks, hold, ends-on-hit, strength, ailments, attack bonus, attack
        // factor.
        run(ani_op_set_attack, owner,
            {n(1), f(0.6f), f(1.25f), f(90.0f), f(0.5f), f(0.8f), n(12), n(9), n(c.ends_on_hit_word), n(2),
             n(5), f(1.5f), f(2.5f)});

        const AttackDesc& attack = owner.attack;
        EXPECT_EQ(attack.shape.class_bits, c.class_bits);
        EXPECT_EQ(attack.shape.target_mask, c.mask);
        EXPECT_EQ(attack.shape.radius, 0.6f);
        // The shape's centre is taken from the owner's world position (1, 2, 3); the orbit values
        // are stored apart for later use.
        EXPECT_EQ(D3DXVECTOR3(attack.shape.centre), D3DXVECTOR3(1, 2, 3));
        EXPECT_EQ(attack.shape.half_height, 0.8f);
        EXPECT_EQ(attack.shape.cylinder, 1);
        EXPECT_EQ(attack.shape.attack_id, 0x01000042u);
        EXPECT_EQ(attack.shape.hold, 9);
        EXPECT_EQ(attack.shape.next, nullptr);
        EXPECT_EQ(attack.attack_bonus, 1.5f);
        EXPECT_EQ(attack.damage_minimum, 1.0f);
        EXPECT_EQ(attack.attack_factor, 2.5f);
        EXPECT_EQ(attack.strength, 2);
        EXPECT_EQ(attack.element, c.element);
        EXPECT_EQ(attack.ailments, 5);
        EXPECT_EQ(attack.orbit_angle, 90.0f * MATH_DEGREE);
        EXPECT_EQ(attack.orbit_radius, 1.25f);
        EXPECT_EQ(attack.orbit_height, 0.5f);
        EXPECT_EQ(attack.active_ticks, 12);
        EXPECT_EQ(attack.flags, c.flags);
    }
}

// The hero's element comes from the player's action, so a hero that is not the player has none.
TEST_F(AniOps, AHeroWithoutAPlayerAttacksWithoutElement)
{
    GoActor& hero = Actor(ACTOR_CAST_HERO);
    hero.script.current_action = PLAYER_ACTION_CAST_1;
    // Only two words are given; the test checks just the side bits and the element.
    run(ani_op_set_attack, hero, {n(0), f(0.5f)});
    EXPECT_EQ(hero.attack.element, ATTACK_ELEMENT_NONE);
    EXPECT_EQ(hero.attack.shape.class_bits, 0x82u);
}

// ---- Motion -----------------------------------------------------------------------------------------

TEST_F(AniOps, JumpTakesOffOnlyFromTheGround)
{
    struct Case {
        const char* what;
        std::uint8_t on_ground;
        float asked;
        float speed; // 0: no jump
    };
    // The -0.0 row works because -0.0 compares equal to 0.0, so it also falls back to the cast's
    // jump_speed of 0.3.
    const Case cases[] = {
        {"0 takes the cast's speed", 1, 0.0f, 0.3f},
        {"-0 counts as 0", 1, -0.0f, 0.3f},
        {"a given speed", 1, 0.45f, 0.45f},
        {"in the air nothing happens", 0, 0.45f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& owner = Actor(20, {0.0f, 1.0f, 0.0f});
        owner.on_ground = c.on_ground;
        owner.jump_speed = 0.3f;
        owner.vertical_speed = -0.02f;
        // In every row the vertical speed starts at -0.02; only a jump overwrites it, so the
        // in-air row keeps -0.02.
        run(ani_op_jump, owner, {f(c.asked)});

        const bool jumped = c.speed != 0.0f;
        EXPECT_EQ(owner.vertical_speed, jumped ? c.speed : -0.02f);
        EXPECT_EQ(owner.jump_start_speed, c.speed);
        // A jump lifts y by its own speed at once: 1.0 + 0.3 for the default row. In the air,
        // speed 0 leaves y at 1.0.
        EXPECT_EQ(owner.world._42, 1.0f + c.speed);
        // on_ground ends at 0 in all rows: the jump clears it and the in-air row started at 0.
        EXPECT_EQ(owner.on_ground, 0);
        EXPECT_EQ(owner.script.switches[ANI_SWITCH_JUMPED], jumped ? 1 : 0);
    }
}

// Every facing is a world heading, the player's too: the camera's turn moves no push.
TEST_F(AniOps, PushDrivesAlongTheFacing)
{
    // A non-zero camera heading shows that neither the player's push nor another actor's push is
    // turned by the camera.
    g_camera_heading = 0.5f;
    for (bool is_player : {true, false}) {
        SCOPED_TRACE(is_player ? "the player" : "another actor");
        GoActor& owner = Actor(is_player ? ACTOR_CAST_HERO : 90);
        g_player = is_player ? &owner : nullptr;
        owner.facing = 1.25f;
        owner.push_velocity = {9.0f, 0.7f, 9.0f};
        run(ani_op_push, owner, {f(0.2f)});

        // x and z are replaced by the facing direction times the word, and the previous 9.0 is not
        // kept; y keeps its 0.7.
        EXPECT_EQ(owner.push_velocity, D3DXVECTOR3(std::cos(1.25f) * 0.2f, 0.7f, std::sin(1.25f) * 0.2f));
    }
}

TEST_F(AniOps, BoostGrowsByFourFifthsWhileItsPowerUpRuns)
{
    struct Case {
        std::uint32_t powerups;
        float gauge;
        float added;
        float result;
    };
    // With bit 0x20 set, four fifths of the word is added and the total is capped at 30000. For
    // example, 29990 + 80 caps to 30000, 100 + 40 gives 140 and 29999 - 8 gives 29991. Bits 0x1F
    // and 0 lack 0x20, so the gauge is unchanged.
    const Case cases[] = {
        {0x20, 29990.0f, 100.0f, 30000.0f}, {0x20, 29900.0f, 125.0f, 30000.0f},
        {0x21, 100.0f, 50.0f, 140.0f},      {0x20, 29999.0f, -10.0f, 29991.0f},
        {0x1F, 500.0f, 100.0f, 500.0f},     {0, 29990.0f, 100.0f, 29990.0f},
    };
    GoActor& owner = Actor(ACTOR_CAST_HERO);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << c.powerups << " gauge " << c.gauge << " + " << c.added);
        g_play_state.powerup_bits = c.powerups;
        g_play_state.boost_gauge = c.gauge;
        // The same hero runs every row; the op changes only g_play_state, so no actor state
        // carries over between rows.
        run(ani_op_boost_add, owner, {f(c.added)});
        EXPECT_EQ(g_play_state.boost_gauge, c.result);
    }
}

// ---- Presentation and the owner's state ----------------------------------------------------------------

TEST_F(AniOps, ColourBlendsRunFromPToQ)
{
    // Both ops take the same word layout: target colour in words 0–2, start colour in words 3–5,
    // then rate and repeat count.
    for (Op op : {ani_op_color_a, ani_op_color_b}) {
        const bool a = op == ani_op_color_a;
        SCOPED_TRACE(a ? "blend A" : "blend B");
        GoActor& owner = Actor(20);
        // Both blends start mid-way at 0.7, so the test can see that only the chosen blend has its
        // progress reset to 0 and the other keeps its 0.7.
        owner.colour_blend_a.progress = owner.colour_blend_b.progress = 0.7f;
        run(op, owner, {f(0.1f), f(0.2f), f(0.3f), f(0.4f), f(0.5f), f(0.6f), f(0.05f), n(3)});

        const ActorColourBlend& blend = a ? owner.colour_blend_a : owner.colour_blend_b;
        const ActorColourBlend& other = a ? owner.colour_blend_b : owner.colour_blend_a;
        EXPECT_EQ(blend.from[0], 0.4f);
        EXPECT_EQ(blend.from[1], 0.5f);
        EXPECT_EQ(blend.from[2], 0.6f);
        EXPECT_EQ(blend.to[0], 0.1f);
        EXPECT_EQ(blend.to[1], 0.2f);
        EXPECT_EQ(blend.to[2], 0.3f);
        EXPECT_EQ(blend.progress, 0.0f);
        EXPECT_EQ(blend.rate, 0.05f);
        EXPECT_EQ(blend.repeats, 3);
        EXPECT_EQ(other.progress, 0.7f);
        EXPECT_EQ(other.rate, 0.0f);
    }
}

TEST_F(AniOps, LandingAndTheRegistersReadTheOwner)
{
    for (std::uint8_t on_ground : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "on ground " << int(on_ground));
        GoActor& owner = Actor(20);
        owner.on_ground = on_ground;
        owner.event_bits = 0x20;
        // ai_byte is made to differ per row (200 or 201), so the register copy is told apart from
        // a constant.
        owner.ai_byte = static_cast<std::uint8_t>(200 + on_ground);
        // The register starts at -5, so the ops' writes are seen as writes rather than values that
        // happened to match.
        owner.script.reg = -5;
        run(ani_op_land_event, owner, {});
        // land_event sets bit 0x01 on top of the existing 0x20 only when the owner is on the
        // ground.
        EXPECT_EQ(owner.event_bits, on_ground ? 0x21u : 0x20u);
        run(ani_op_reg_on_ground, owner, {});
        EXPECT_EQ(owner.script.reg, on_ground);
        run(ani_op_reg_ai_byte, owner, {});
        EXPECT_EQ(owner.script.reg, 200 + on_ground);
    }
}

TEST_F(AniOps, EveryOwnerFunctionLeavesAMissingOwnerAlone)
{
    // Every op in the list reads an owner; each is run with a null owner and the same script to
    // show that none of them writes anything.
    const Op ops[] = {ani_op_color_b,         ani_op_color_a,     ani_op_jump,          ani_op_push,
                      ani_op_spawn_xx,        ani_op_land_event,  ani_op_reg_on_ground, ani_op_boost_add,
                      ani_op_set_attack,      ani_op_sword_trail, ani_op_effect,        ani_op_drop_items,
                      ani_op_drop_items_long, ani_op_sound,       ani_op_footstep,      ani_op_spawn_shot,
                      ani_op_reg_ai_byte};
    // With bit 0x20 set, boost_add would change the gauge if it ran with a null owner, so the zero
    // gauge below proves it did nothing.
    g_play_state.powerup_bits = 0x20;
    // One word list, long enough to cover the counts these checks rely on, is shared by every op.
    const std::vector<ScriptWord> words = {n(1), f(1.0f), n(1), n(1), n(1), n(1), n(1), n(1), n(1), n(1)};
    AniScript script{};
    script.reg = 77;
    for (Op op : ops)
        run(op, nullptr, script, words);
    EXPECT_EQ(script.reg, 77);
    EXPECT_EQ(script.switches[ANI_SWITCH_JUMPED], 0);
    EXPECT_EQ(g_play_state.boost_gauge, 0.0f);
    EXPECT_EQ(g_pool_xx.count, 0);
}

// ---- Effects and sword trails ----------------------------------------------------------------------------

TEST_F(AniOps, EffectsArePlacedBesideTheOwnerOrAttachedToIt)
{
    // Word order: effect id, distance, angle in degrees, height, scale, attach mode (0 places the
    // effect in the world), strength, ailments, and two power values.
    const std::vector<ScriptWord> placed = {n(150), f(2.0f), f(45.0f), f(0.5f),  f(1.5f),
                                            n(0),   n(2),    n(3),     f(1.25f), f(0.5f)};
    GoActor& hero = Actor(ACTOR_CAST_HERO, {1.0f, 2.0f, 3.0f});
    g_player = &hero;
    hero.script.current_action = PLAYER_ACTION_CHARGED_CAST_1;
    hero.attack_facing = 0.3f;
    hero.facing = 1.1f;
    hero.submerged = 1;
    // Builds the request without spawning anything. The placement uses attack_facing (0.3), not
    // facing (1.1): the position is the owner plus 2 along 45° + 0.3 at height 0.5.
    AniEffectRequest request = ani_effect_request({hero.script, &hero, placed}, hero);

    const float angle = 45.0f * MATH_DEGREE;
    EXPECT_EQ(request.effect_id, 150);
    EXPECT_EQ(request.position, D3DXVECTOR3(1, 2, 3) + at_heading(angle + 0.3f, 2.0f, 0.5f));
    // The yaw is the word's angle minus attack_facing and a fixed offset; pitch and roll stay 0.
    EXPECT_EQ(request.rotation, D3DXVECTOR3(0.0f, angle - (0.3f + 1.5707964f), 0.0f));
    EXPECT_EQ(request.scale, D3DXVECTOR3(1.5f, 1.5f, 1.5f));
    // in_water copies the owner's submerged flag; the element 4 comes from the player's
    // charged-cast action.
    EXPECT_EQ(request.in_water, 1);
    EXPECT_EQ(request.side, COMBAT_SIDE_PLAYER);
    EXPECT_EQ(request.status, &hero.status);
    EXPECT_EQ(request.power_a, 1.25f);
    EXPECT_EQ(request.power_b, 0.5f);
    EXPECT_EQ(request.strength, 2);
    EXPECT_EQ(request.ailments, 3);
    EXPECT_EQ(request.element, 4);
    EXPECT_EQ(request.attach_mode, 0);
    EXPECT_EQ(request.attach_offset, D3DXVECTOR3());
    EXPECT_EQ(request.attach_rotation, D3DXVECTOR3());

    std::vector<ScriptWord> attached = placed;
    // Only the attach mode changes, to 2. With it the world position and rotation stay zero, and
    // the same words become a local offset (0, height, -distance) = (0, 0.5, -2) and a yaw of the
    // angle alone.
    attached[5] = n(2);
    GoActor& enemy = Actor(30, {1.0f, 2.0f, 3.0f});
    request = ani_effect_request({enemy.script, &enemy, attached}, enemy);
    EXPECT_EQ(request.position, D3DXVECTOR3());
    EXPECT_EQ(request.rotation, D3DXVECTOR3());
    EXPECT_EQ(request.scale, D3DXVECTOR3(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(request.attach_mode, 2);
    EXPECT_EQ(request.attach_offset, D3DXVECTOR3(0.0f, 0.5f, -2.0f));
    EXPECT_EQ(request.attach_rotation, D3DXVECTOR3(0.0f, angle, 0.0f));
    EXPECT_EQ(request.side, COMBAT_SIDE_ENEMY);
    EXPECT_EQ(request.element, ATTACK_ELEMENT_NONE);
    EXPECT_EQ(request.in_water, 0);
}

TEST_F(AniOps, ASwordTrailRequestTakesTheWordsInOrder)
{
    // Word order: value, reaction id, two reaction values, attack range from and to, two float
    // attack values, strength, lifetime.
    const std::vector<ScriptWord> words = {n(302), n(142),  n(-1),    n(500), n(3),
                                           n(9),   f(1.5f), f(0.25f), n(2),   n(20)};
    GoActor& owner = Actor(80);
    const AniSwordTrailRequest request = ani_sword_trail_request({owner.script, &owner, words});
    EXPECT_EQ(request.value, 302);
    EXPECT_EQ(request.reaction_id, 142u);
    // The reaction values are read as unsigned integers and converted to float. n(-1) is read as
    // 4294967295, whose nearest float is 4294967296; n(500) gives 500.0.
    EXPECT_EQ(request.reaction_values[0], 4294967296.0f);
    EXPECT_EQ(request.reaction_values[1], 500.0f);
    EXPECT_EQ(request.attack_from, 3);
    EXPECT_EQ(request.attack_to, 9);
    EXPECT_EQ(request.attack_values[0], 1.5f);
    EXPECT_EQ(request.attack_values[1], 0.25f);
    EXPECT_EQ(request.strength, 2);
    EXPECT_EQ(request.lifetime, 20);
}

// ---- Shots
// -------------------------------------------------------------------------------------------------

TEST_F(AniOps, ShotsFlyAlongTheirDirectionOrTheirHeading)
{
    struct Case {
        const char* what;
        std::int32_t motion;
        std::int32_t effect;
        std::int32_t difficulty;
        D3DXVECTOR3 given;
        // Expected direction after the op normalises it; jitter marks the rows where a random
        // amount is added to the acceleration.
        D3DXVECTOR3 dir; // before normalising
        bool jitter;
    };
    const float attack_facing = 0.2f;
    // The spawn heading is the angle word (30°) plus attack_facing. The owner's facing of 2.5
    // plays no part.
    const float heading = 30.0f * MATH_DEGREE + attack_facing;
    const D3DXVECTOR3 along_heading(std::cos(heading), 0.0f, std::sin(heading));
    const D3DXVECTOR3 along_facing(std::cos(attack_facing), 0.0f, std::sin(attack_facing));
    // The given direction (0, 3, 4) normalises to (0, 0.6, 0.8). A zero direction falls back to
    // the heading, and motion 27 ignores the given direction for the attack facing. Body effect 11
    // gets jitter only above difficulty 0.
    const Case cases[] = {
        // Body effect 19 is no homing magic, so the set-up keeps the steering values.
        {"a given direction", 3, 19, 0, {0, 3, 4}, {0, 0.6f, 0.8f}, false},
        {"no direction: the heading", 3, 19, 0, {}, along_heading, false},
        {"motion 27 along the attack facing", 27, 19, 0, {0, 3, 4}, along_facing, false},
        {"body effect 11 above Normal", 3, 11, 1, {}, along_heading, true},
        {"body effect 11 on Normal", 3, 11, 0, {}, along_heading, false},
        {"another effect above Normal", 3, 12, 2, {}, along_heading, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the pools between rows, so the single shot found belongs to this row.
        obj_destroy_all();
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoActor& owner = Actor(20, {1.0f, 2.0f, 3.0f});
        owner.attack_facing = attack_facing;
        owner.facing = 2.5f;
        math_rand_seed();
        const float jitter = c.jitter ? math_rand_range(0.0f, 0.03f) : 0.0f;
        const std::uint32_t next_draw = math_rand_u32();
        math_rand_seed();
        // Word order: motion, effect, distance, height, angle in degrees, direction xyz, speed,
        // acceleration, drop, effect time, effect speed, trail effect, trail period, homing
        // period, turn rate in degrees, motion values a–d.
        run(ani_op_spawn_shot, owner,
            {n(c.motion),  n(c.effect), f(1.5f),  f(0.25f),  f(30.0f), f(c.given.x), f(c.given.y),
             f(c.given.z), f(0.3f),     f(0.01f), f(0.004f), f(2.0f),  f(1.25f),     n(73),
             n(6),         n(4),        f(90.0f), f(1.0f),   f(2.0f),  f(3.0f),      f(4.0f)});

        const std::vector<GoXx*> shots = ObjectsOf(GOXX_SHOT);
        ASSERT_EQ(shots.size(), 1u);
        const ShotParams& shot = shots[0]->area<ShotParams>();
        EXPECT_EQ(shot.owner.get(), &owner);
        EXPECT_EQ(shot.motion, c.motion);
        EXPECT_EQ(shot.effect_id, c.effect);
        expect_near(shot.pos, D3DXVECTOR3(1, 2, 3) + at_heading(heading, 1.5f, 0.25f));
        expect_near(shot.dir, c.dir);
        EXPECT_EQ(shot.speed, 0.3f);
        // Jitter comes from math_rand_range(0, 0.03) and is added to the acceleration word 0.01;
        // the other rows get exactly 0.01.
        EXPECT_EQ(shot.accel, 0.01f + jitter);
        EXPECT_EQ(shot.drop, 0.004f);
        EXPECT_EQ(shot.effect_time, 2.0f);
        EXPECT_EQ(shot.effect_speed, 1.25f);
        EXPECT_EQ(shot.trail_effect_id, 73);
        EXPECT_EQ(shot.trail_period, 6);
        EXPECT_EQ(shot.homing_period, 4);
        EXPECT_EQ(shot.turn_rate, 90.0f * MATH_DEGREE);
        EXPECT_EQ(shot.motion_a, 1.0f);
        EXPECT_EQ(shot.motion_b, 2.0f);
        EXPECT_EQ(shot.motion_c, 3.0f);
        EXPECT_EQ(shot.motion_d, 4.0f);
        EXPECT_EQ(shot.ticks, 0u);
        EXPECT_EQ(shot.target, nullptr);
        EXPECT_EQ(math_rand_u32(), next_draw) << "one draw for the jitter, none otherwise";
    }
}

TEST_F(AniOps, AShotFromAFullPoolIsNotFired)
{
    GoActor& owner = Actor(20);
    FillPoolLeaving(0);
    // With no free slot the op fires nothing and returns without failing, even with only two words
    // given.
    run(ani_op_spawn_shot, owner, {n(3), n(20)});
    EXPECT_TRUE(ObjectsOf(GOXX_SHOT).empty());
}

// ---- Multi-purpose attack objects ----------------------------------------------------------------------

class AniOpsSpawnXx : public AniOps {
protected:
    void SetUp() override
    {
        AniOps::SetUp();
        // A turned camera, so the wave tests can show that headings are world headings.
        g_camera_heading = 0.2f;
        m_owner = &Actor(20, {1.0f, 2.0f, 3.0f});
        m_owner->facing = 0.5f;
    }

    // The id the next attack or actor would take; taking it moves the counter on.
    static std::uint32_t TakeNextId() { return go_next_object_id(GO_CLASS_ACTOR); }

    // Fresh owner for each test, made in SetUp after the pools are reset; tests that clear the
    // pools make a new one.
    GoActor* m_owner = nullptr;
};

TEST_F(AniOpsSpawnXx, AWaveTakesItsRecordWordForWord)
{
    // Taking an id here means the op's own draw must be before + 1, which the puff value and the
    // attack id are checked against.
    const std::uint32_t before = TakeNextId();
    // Kind 1 makes a wave. Word order after the kind: effect time, unread_6, size, puff count,
    // puff effect, speed, puff period.
    run(ani_op_spawn_xx, *m_owner, {n(1), f(4.0f), f(5.0f), f(1.5f), n(6), n(88), f(0.3f), n(4)});

    const std::vector<GoXx*> waves = ObjectsOf(GOXX_SCRIPT_ATTACK_WAVE);
    ASSERT_EQ(waves.size(), 1u);
    const WaveParams& wave = waves[0]->area<WaveParams>();
    EXPECT_EQ(wave.position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(wave.speed, 0.3f);
    EXPECT_EQ(wave.heading, 0.5f) << "a world heading, whatever the camera's";
    EXPECT_EQ(wave.effect_time, 4.0f);
    EXPECT_EQ(wave.unread_6, 5.0f);
    EXPECT_EQ(wave.size, 1.5f);
    EXPECT_EQ(wave.source.get(), m_owner);
    EXPECT_EQ(static_cast<std::uint32_t>(wave.puff_value), before + 1);
    EXPECT_EQ(wave.puff_count, 6u);
    EXPECT_EQ(wave.puff_effect_id, 88);
    EXPECT_EQ(wave.puff_period, 4u);
    // Spawning the wave leaves the owner's facing untouched.
    EXPECT_EQ(m_owner->facing, 0.5f);
}

// The wave runs in the world: the hero's and an enemy's of the same facing run alike under a
// turned camera.
TEST_F(AniOpsSpawnXx, AWaveRunsAlongItsOwnersFacingForTheHeroAsForAnEnemy)
{
    for (bool is_player : {true, false}) {
        SCOPED_TRACE(is_player ? "the hero" : "an enemy");
        obj_destroy_all();
        GoActor& owner = Actor(is_player ? ACTOR_CAST_HERO : 20);
        g_player = is_player ? &owner : nullptr;
        owner.facing = 1.25f;
        run(ani_op_spawn_xx, owner, {n(1), f(4.0f), f(5.0f), f(1.5f), n(6), n(88), f(0.3f), n(4)});
        const std::vector<GoXx*> waves = ObjectsOf(GOXX_SCRIPT_ATTACK_WAVE);
        ASSERT_EQ(waves.size(), 1u);
        EXPECT_EQ(waves[0]->area<WaveParams>().heading, 1.25f);
    }
    // Clears the player pointer so it does not point at a pooled actor after the test.
    g_player = nullptr;
}

TEST_F(AniOpsSpawnXx, RibbonsTakeTheirRecordWordForWord)
{
    for (std::int32_t ground : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "ground " << ground);
        obj_destroy_all();
        m_owner = &Actor(20, {1.0f, 2.0f, 3.0f});
        m_owner->facing = 0.5f;
        const std::uint32_t before = TakeNextId();
        // Kind 2 makes ribbons. Word order after the kind: attack bonus, unread_6, ribbon count,
        // ground flag, start delay.
        run(ani_op_spawn_xx, *m_owner, {n(2), f(-2.0f), f(7.0f), n(5), n(ground), n(12)});

        const std::vector<GoXx*> ribbons = ObjectsOf(GOXX_SCRIPT_ATTACK_RIBBONS);
        ASSERT_EQ(ribbons.size(), 1u);
        const RibbonAttack& state = ribbons[0]->area<RibbonAttack>();
        const RibbonAttackParams& record = state.params;
        // With ground set, the ribbons start 1.5 ahead along the owner's facing; without it they
        // start at the owner.
        EXPECT_EQ(record.position, D3DXVECTOR3(1, 2, 3) + at_heading(0.5f, ground ? 1.5f : 0.0f, 0.0f));
        // 0.45 is not taken from any word; the op writes it as a fixed value.
        EXPECT_EQ(record.unread_3, 0.45f);
        EXPECT_EQ(record.heading, 0.5f);
        EXPECT_EQ(record.attack_bonus, -2.0f);
        EXPECT_EQ(record.unread_6, 7.0f);
        EXPECT_EQ(record.source.get(), m_owner);
        EXPECT_EQ(record.attack_id, before + 1);
        EXPECT_EQ(record.ribbon_count, 5);
        EXPECT_EQ(record.single, 0);
        EXPECT_EQ(record.ground, ground);
        EXPECT_EQ(record.start_delay, 12u);
        EXPECT_EQ(record.lane, 0);
        // No target is chosen before the attack's own set-up, so the owner keeps its facing.
        EXPECT_EQ(state.target_count, 0u);
        EXPECT_EQ(m_owner->facing, 0.5f);
    }
}

TEST_F(AniOpsSpawnXx, AnAttachedObjectHoldsItsOwner)
{
    const std::uint32_t before = TakeNextId();
    // Kind 3 takes no further words; the object keeps a handle to its owner.
    run(ani_op_spawn_xx, *m_owner, {n(3)});

    const std::vector<GoXx*> attached = ObjectsOf(GOXX_SCRIPT_ATTACK_ATTACHED);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0]->area<AttachedAttackParams>().actor.get(), m_owner);
    // before + 2 counts two draws: the op's attack id and this second TakeNextId.
    EXPECT_EQ(TakeNextId(), before + 2) << "the attack id is drawn for every kind";
}

// Neither a full pool nor an unknown kind takes an attack id.
TEST_F(AniOpsSpawnXx, AFullPoolOrAnUnknownKindMakesNothing)
{
    // Kinds 0, 4 and -1 are outside 1–3. Nothing is spawned, and the next take being before + 1
    // proves the op drew no id.
    for (std::int32_t kind : {0, 4, -1}) {
        const std::uint32_t before = TakeNextId();
        run(ani_op_spawn_xx, *m_owner, {n(kind)});
        EXPECT_EQ(g_pool_xx.count, 0) << kind;
        EXPECT_EQ(TakeNextId(), before + 1) << kind;
    }
    // With the pool full, even the valid kinds spawn nothing and draw no id.
    FillPoolLeaving(0);
    for (std::int32_t kind : {1, 2, 3}) {
        const std::uint32_t before = TakeNextId();
        run(ani_op_spawn_xx, *m_owner, {n(kind)});
        EXPECT_EQ(TakeNextId(), before + 1) << kind;
    }
    EXPECT_TRUE(ObjectsOf(GOXX_SCRIPT_ATTACK_WAVE).empty());
    EXPECT_TRUE(ObjectsOf(GOXX_SCRIPT_ATTACK_RIBBONS).empty());
    EXPECT_TRUE(ObjectsOf(GOXX_SCRIPT_ATTACK_ATTACHED).empty());
}

// ---- Item drops ----------------------------------------------------------------------------------------

class AniOpsDrops : public AniOps {
protected:
    void SetUp() override
    {
        AniOps::SetUp();
        // Rows 0-80 cover the enemy casts 14-83 (rows 0-69) and 166-176 (rows 70-80).
        g_enemyinfo.assign(81, EnemyInfo{});
        for (std::size_t row = 0; row < g_enemyinfo.size(); ++row)
            g_enemyinfo[row].blood_colour = 0x00100000 | static_cast<std::uint32_t>(row);
        // Cast 30's row has colour 0, which checks that a zero colour stays zero.
        g_enemyinfo[30 - 14].blood_colour = 0;
        // Cast 83's row is given a different top byte, which the expected value shows being
        // replaced.
        g_enemyinfo[83 - 14].blood_colour = 0x7F203040;
    }

    // Drops a list of {11, 12} twice from an actor of the cast; the drops made.
    std::vector<GoXx*> Drop(std::int32_t cast, Op op = ani_op_drop_items)
    {
        obj_destroy_all();
        GoActor& owner = Actor(cast, {4.0f, 5.0f, 6.0f});
        // The item list starts at the eighth word; the 99s and the leading words are fixed for
        // every drop here.
        run(op, owner, {n(2), n(1), n(0), n(3), n(99), n(99), n(99), n(11), n(12)});
        return ObjectsOf(GOXX_ITEM_DROP);
    }
};

TEST_F(AniOpsDrops, DebrisTakesTheEnemysBloodColour)
{
    struct Case {
        std::int32_t cast;
        std::uint32_t colour;
    };
    // A table colour keeps its low 24 bits and gets 0xFF in the top byte: cast 14 gives row 0 and
    // 0xFF100000, cast 166 gives row 70. A zero colour (cast 30) stays 0, and casts outside 14–83
    // and 166–176 get the fixed 0xFF550A00.
    const Case cases[] = {
        {14, 0xFF100000},       {83, 0xFF203040},  {166, 0xFF100000 | 70},
        {176, 0xFF100000 | 80}, {30, 0},           {ACTOR_CAST_HERO, 0xFF550A00},
        {100, 0xFF550A00},      {177, 0xFF550A00}, {1, 0xFF550A00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cast " << c.cast);
        const std::vector<GoXx*> drops = Drop(c.cast);
        ASSERT_EQ(drops.size(), 2u);
        for (GoXx* drop : drops) {
            const DropParams& params = drop->area<DropParams>();
            EXPECT_EQ(params.decal_colour, c.colour);
            // The texture index is the debris base plus the item id, so each drop's texture
            // follows its own item.
            EXPECT_EQ(params.texture, DROP_TEXTURES_DEBRIS + params.item_id);
            EXPECT_EQ(params.position, D3DXVECTOR3(4, 5, 6));
            EXPECT_EQ(params.spin_speed, 0.45f);
            EXPECT_EQ(params.flags, DROP_AT_REST);
        }
        // The two drops take different ids from the list {11, 12}, in either order.
        EXPECT_NE(drops[0]->area<DropParams>().item_id, drops[1]->area<DropParams>().item_id);
        for (GoXx* drop : drops)
            EXPECT_TRUE(drop->area<DropParams>().item_id == 11 || drop->area<DropParams>().item_id == 12);
    }
}

TEST_F(AniOpsDrops, TwoCastsDropOnlyWithTheirRing)
{
    for (std::int32_t cast : {54, 55}) {
        SCOPED_TRACE(cast);
        // Every accessory bit except 0x8000 still drops nothing for these casts; only bit 0x8000
        // lets them drop.
        g_play_state.equip_bonus.accessory_bits = ~0x8000u;
        EXPECT_TRUE(Drop(cast).empty());
        g_play_state.equip_bonus.accessory_bits = 0x8000;
        EXPECT_EQ(Drop(cast).size(), 2u);
        g_play_state.equip_bonus.accessory_bits = 0;
        EXPECT_EQ(Drop(cast, ani_op_drop_items_long).size(), 2u) << "the long drops know no such rule";
    }
}

TEST_F(AniOpsDrops, LongDropsArePickUpsAtTheOwner)
{
    const std::vector<GoXx*> drops = Drop(20, ani_op_drop_items_long);
    ASSERT_EQ(drops.size(), 2u);
    for (GoXx* drop : drops) {
        const DropParams& params = drop->area<DropParams>();
        EXPECT_EQ(params.texture, DROP_TEXTURES_PICKUP + params.item_id);
        // Long drops are pick-ups resting on the ground with no decal colour, whatever the cast.
        EXPECT_EQ(params.flags, DROP_GROUND_C | DROP_PICKUP | DROP_AT_REST);
        EXPECT_EQ(params.decal_colour, 0u);
        EXPECT_EQ(params.spin_speed, 0.45f);
        EXPECT_EQ(params.position, D3DXVECTOR3(4, 5, 6));
    }
}

// The list is what follows the seventh word: none at all drops nothing.
TEST_F(AniOpsDrops, WithoutAListNothingDrops)
{
    GoActor& owner = Actor(20);
    for (Op op : {ani_op_drop_items, ani_op_drop_items_long}) {
        // Seven words end just before the list, and one word holds only the first; neither form
        // drops anything.
        run(op, owner, {n(5), n(1), n(0), n(0), n(9), n(9), n(9)});
        run(op, owner, {n(5)});
    }
    EXPECT_EQ(g_pool_xx.count, 0);
}

// ---- Sounds
// ------------------------------------------------------------------------------------------------

namespace {

// Mono 16-bit at 22050 Hz; the 2205-sample tone below therefore lasts a tenth of a second.
const WavFormat k_mono{1, 22050, 16};

// The audio manager on its loopback device with an effect table of 3-D "tap" effects (ids 3 and
// the footsteps used here) and two flat ones, 4 (looping) and 5; and the object pools.
class AniOpsSound : public SoundTableTest {
protected:
    void SetUp() override
    {
        SoundTableTest::SetUp();
        // Registers a fake Vorbis decoder before Start, so starting the audio manager does not
        // depend on the real library.
        fake_ogg::register_vorbisfile();
        AudioParams params = Params();
        // 80 sound groups bound the effect ids; the flat-sound test shows that ids from 80 up post
        // nothing.
        params.sound_groups = 80;
        Start(params);
        SoundTableWriter table;
        for (std::uint32_t id : {3, 24, 28, 44, 45, 46, 47, 48, 49, 64})
            table.Effect({.id = id, .name = "tap", .is_3d = true});
        table.Effect({.id = 4, .name = "hum", .loop = true}).Effect({.id = 5, .name = "beep"});
        const std::vector<std::uint8_t> wav = wav_build_pcm(k_mono, wav_tone(k_mono, 2205, 440.0));
        // All three names load the same tone; the effects differ only by their table entries (3-D,
        // looping or plain).
        LoadEffects(table, {{"data\\wave\\effect\\tap.wav", wav},
                            {"data\\wave\\effect\\hum.wav", wav},
                            {"data\\wave\\effect\\beep.wav", wav}});
        // This fixture does not derive from ObjectTest, so it creates the pools itself and
        // destroys them in TearDown.
        ASSERT_EQ(obj_create_pools(), S_OK);
        g_play_state = {};
        g_player = nullptr;
        math_rand_seed();
    }
    void TearDown() override
    {
        // Objects are destroyed before their pools, and both before the audio tear-down.
        obj_destroy_all();
        obj_destroy_pools();
        g_play_state = {};
        math_rand_seed();
        SoundTableTest::TearDown();
    }

    static GoActor& Actor(std::int32_t cast, const D3DXVECTOR3& at = {}) { return make_actor(cast, at); }

    // True when the effect's group in g_sound_table carries the SOUND_GROUP_LOADED flag.
    static bool Loaded(std::int32_t id) { return (g_sound_table[id].flags & SOUND_GROUP_LOADED) != 0; }
};

} // namespace

// A positional effect is pulled toward the player by a tenth of the way per step of the flag,
// which is kept within 0-10; a muted actor or one out of view makes no sound and leaves the flag.
TEST_F(AniOpsSound, PositionalSoundsPlayAtTheOwnerPulledTowardThePlayer)
{
    struct Case {
        const char* what;
        std::int32_t pull;
        bool with_player;
        bool muted;
        bool out_of_view;
        std::int32_t pull_after;
        float x; // where it plays; NAN: not at all
    };
    // The owner is at x = 2 and the player at x = 12. A pull of 3 gives 2 + 0.3 × 10 = 5. A pull
    // of 25 is written back as 10 and plays at 12, and -4 becomes 0 and plays at 2.
    const Case cases[] = {
        {"no pull", 0, true, false, false, 0, 2.0f},
        {"three tenths of the way", 3, true, false, false, 3, 5.0f},
        {"a pull past 10 is cut to 10", 25, true, false, false, 10, 12.0f},
        {"a negative pull is cut to 0", -4, true, false, false, 0, 2.0f},
        {"no player, nothing to pull toward", 5, false, false, false, 5, 2.0f},
        {"muted", 25, true, true, false, 25, NAN},
        {"out of view", 25, true, false, true, 25, NAN},
    };
    GoActor& player = Actor(ACTOR_CAST_HERO, {12.0f, 1.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& owner = Actor(20, {2.0f, 1.0f, 0.0f});
        owner.mute = c.muted;
        owner.out_of_view = c.out_of_view;
        g_player = c.with_player ? &player : nullptr;
        play_flag(GF_ACTOR_SOUND_PULL) = c.pull;
        const std::size_t before = posted_commands().size();
        // Effect 3 is a 3-D effect, so the op posts a positional play command.
        run(ani_op_sound, owner, {n(3), n(99)});

        EXPECT_EQ(play_flag(GF_ACTOR_SOUND_PULL), c.pull_after);
        const std::vector<AudioCommand> posted = posted_commands();
        if (std::isnan(c.x)) {
            EXPECT_EQ(posted.size(), before);
            continue;
        }
        ASSERT_EQ(posted.size(), before + 1);
        const AudioCommand& command = posted.back();
        EXPECT_EQ(command.type, AUDIO_CMD_PLAY_AT);
        EXPECT_EQ(command.target, 3u);
        EXPECT_EQ(command.param1, 0);
        EXPECT_FLOAT_EQ(command.position[0], c.x);
        EXPECT_EQ(command.position[1], 1.0f);
        EXPECT_EQ(command.position[2], 0.0f);
    }
}

// A flat effect plays at full volume when loaded, or when effects are on and it loads now.
TEST_F(AniOpsSound, FlatSoundsPlayWhenLoadedOrLoadable)
{
    GoActor& owner = Actor(20);
    // Loads effect 4 beforehand, so it counts as loaded even with effects switched off.
    ASSERT_EQ(sound_load_effect(4), S_OK);
    g_play_effect = 0;
    run(ani_op_sound, owner, {n(4)});
    run(ani_op_sound, owner, {n(5)});
    EXPECT_FALSE(Loaded(5)) << "effects are off";
    // Negative ids and ids of 80 or more, the group count, post nothing.
    for (std::int32_t id : {-1, 80, 300, 512})
        run(ani_op_sound, owner, {n(id)});
    std::vector<AudioCommand> posted = posted_commands();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, AUDIO_CMD_PLAY);
    EXPECT_EQ(posted[0].target, 4u);
    EXPECT_EQ(posted[0].param1, 1) << "it loops";
    // The volume word 1024 is the full volume given to every flat play in this test.
    EXPECT_EQ(posted[0].param2, 1024);

    g_play_effect = 1;
    // With effects on, effect 5 is loaded on demand and then played, so a second command appears.
    run(ani_op_sound, owner, {n(5)});
    EXPECT_TRUE(Loaded(5));
    posted = posted_commands();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].type, AUDIO_CMD_PLAY);
    EXPECT_EQ(posted[1].target, 5u);
    EXPECT_EQ(posted[1].param1, 0);
    EXPECT_EQ(posted[1].param2, 1024);
}

// The surface picks the sound and the variation counter its variant; the action picks the wait
// until the next step.
TEST_F(AniOpsSound, FootstepsSoundByTheSurface)
{
    struct Case {
        const char* what;
        std::int32_t cast;
        std::int32_t action;
        std::uint8_t standing;
        std::uint8_t wading;
        std::int32_t word;
        std::uint8_t variation;
        std::int32_t sound; // 0: none
        std::uint8_t repeat;
        std::uint32_t extra; // the surface's random extra
    };
    // Stone (surface 1) plays 44 plus the variation masked to 0–3, so variation 7 gives 47. A walk
    // (action 1) then waits 13 and action 0 waits 20, while silence waits 10. Word 5 overrides the
    // surface with 24; words 20 and -3 are silent. Wading on 14 plays 64, elsewhere 49. The hero
    // in 266 waits 6 and cast 80 in 267 waits 13.
    const Case cases[] = {
        {"stone, first variant, walking", 20, 1, 1, 0, 0, 0, 44, 13, 0},
        {"stone, third variant", 20, 0, 1, 0, 0, 2, 46, 20, 0},
        {"stone, the variant wraps in the mask", 20, 1, 1, 0, 0, 7, 47, 13, 0},
        {"a silent surface only waits", 20, 0, 0, 0, 0, 4, 0, 10, 0},
        {"the word overrides the surface", 20, 1, 1, 0, 5, 0, 24, 13, 0},
        {"a word past the surfaces is silent", 20, 1, 1, 0, 20, 0, 0, 10, 0},
        {"a negative word is silent", 20, 1, 1, 0, -3, 0, 0, 10, 0},
        {"wading in the second liquid", 20, 1, 14, 1, 5, 0, 64, 13, 0},
        {"wading anywhere else", 20, 0, 2, 1, 5, 1, 49, 20, 2},
        {"a surface with a random extra", 20, 1, 2, 0, 0, 0, 28, 13, 1},
        {"the hero dashing steps twice as fast", ACTOR_CAST_HERO, 266, 1, 0, 0, 0, 44, 6, 0},
        {"cast 80's second walk", ACTOR_CAST_OWN_TRAIL, 267, 1, 0, 0, 0, 44, 13, 0},
        {"another cast in action 267", 21, 267, 1, 0, 0, 0, 44, 20, 0},
        {"another cast in action 266", 21, 266, 1, 0, 0, 0, 44, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& owner = Actor(c.cast, {1.0f, 0.0f, 1.0f});
        owner.on_ground = 1;
        owner.script.current_action = c.action;
        owner.standing_surface = c.standing;
        owner.wading = c.wading;
        owner.variation_counter = c.variation;
        math_rand_seed();
        // The random extra is the top six bits of one draw modulo the surface's extra. With extra
        // 1 it is always 0, but the draw still happens.
        const std::uint8_t extra = c.extra ? static_cast<std::uint8_t>((math_rand_u32() >> 26) % c.extra) : 0;
        const std::uint32_t next_draw = math_rand_u32();
        math_rand_seed();
        const std::size_t before = posted_commands().size();
        run(ani_op_footstep, owner, {n(c.word)});

        const std::vector<AudioCommand> posted = posted_commands();
        // The wait is set even when nothing sounds, so a silent surface still paces the next step.
        EXPECT_EQ(owner.footstep_repeat_counter, c.repeat + extra);
        EXPECT_EQ(math_rand_u32(), next_draw) << "a draw only for a surface with a random extra";
        if (c.sound == 0) {
            EXPECT_EQ(posted.size(), before);
            // The variation counter advances only when a sound plays, so a silent step leaves the
            // next variant unchanged.
            EXPECT_EQ(owner.variation_counter, c.variation);
            continue;
        }
        ASSERT_EQ(posted.size(), before + 1);
        EXPECT_EQ(posted.back().type, AUDIO_CMD_PLAY_AT);
        EXPECT_EQ(posted.back().target, static_cast<std::uint32_t>(c.sound));
        EXPECT_EQ(owner.variation_counter, c.variation + 1);
    }
}

TEST_F(AniOpsSound, NoFootstepsOffTheGroundOrUnderWater)
{
    struct Case {
        const char* what;
        // Each row blocks the footstep by one cause while the ground and surface would otherwise
        // let it sound.
        std::uint8_t on_ground, flying, submerged, out_of_view;
    };
    const Case cases[] = {
        {"in the air", 0, 0, 0, 0},
        {"flying", 1, 1, 0, 0},
        {"submerged", 1, 0, 1, 0},
        {"out of view", 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& owner = Actor(20);
        owner.standing_surface = 1;
        owner.on_ground = c.on_ground;
        owner.flying = c.flying;
        owner.submerged = c.submerged;
        owner.out_of_view = c.out_of_view;
        owner.footstep_repeat_counter = 3;
        run(ani_op_footstep, owner, {n(0)});
        // A blocked step leaves the wait at its old 3; it neither plays nor resets the pacing.
        EXPECT_EQ(owner.footstep_repeat_counter, 3);
        EXPECT_EQ(owner.variation_counter, 0);
    }
    // Checked once after all rows, since no row may post a command.
    EXPECT_TRUE(posted_commands().empty());
}
