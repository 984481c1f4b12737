/*
 * Tests for two kinds of objects from the xx pool. The first is a hit chain built for part 3 of a
 * boss7 owner: its shape nodes, the attack that its switch arms, and the damage it records. The
 * second is an emitter that grows, sinks, ages, queues a draw callback and fades. SetUp points the
 * camera at the origin from z -12, fixes the frame step at 1 and adds a hero with 100 HP. Before
 * each Update, step() sets the whole-tick, drawn and paused globals. TearDown destroys every
 * object before restoring the globals it changed.
 */
#include "core/timer.h"
#include "doubles/boss_doubles.h"
#include "doubles/world_fixture.h"
#include "object/boss/go_boss.h"
#include "object/boss/go_boss7_local.h"
#include "object/xx/xx_local.h"
#include "scenegraph/queued_items.h"
#include "scenegraph/renderer_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

bool dead(const GoBase& object)
{
    return (object.flags & GO_FLAG_DEAD) != 0;
}

// Chains and emitters in a world with the hero at the origin; the camera looks at the origin.
class HitChainTest : public ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        // Clearing the queue rows first means queued_items later sees only what this test's
        // objects queued.
        rq_clear_rows();
        renderer_set_camera({0.0f, 3.0f, -12.0f}, {0.0f, 3.0f, 0.0f});
        renderer_update_camera();
        m_saved_step = g_frame_step;
        // A step of 1 makes per-tick motion exact: ten updates at speed 0.1 move the emitter 1.0.
        g_frame_step = 1.0f;
        m_hero = &add_actor({.key = 300, .cast = ACTOR_CAST_HERO, .player = true});
        // Clears every flag the hero was added with, so the hit tests see it with none set.
        m_hero->flags = 0;
        // The actor and the play state both start at 100 HP, so a hit can be read from either.
        m_hero->status.hp = g_play_state.status.hp = 100.0f;
        m_hero->status.max_hp = g_play_state.status.max_hp = 100.0f;
    }
    void TearDown() override
    {
        obj_destroy_all();
        g_boss_log.clear();
        g_eexinfo.clear();
        g_frame_step = m_saved_step;
        g_paused = 0;
        g_draw_frame = 0;
        ScriptWorldTest::TearDown();
        // The xx live counters are zeroed after the base teardown, so the next test starts
        // counting from nothing.
        std::ranges::fill(g_goxx_live_count, 0);
    }

    // Uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros can only return from a
    // void function, and this one returns a reference.
    static GoXx& chain(std::uint32_t nodes, float radius = 1.5f)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        goxx_init_hit_chain({.owner_kind = HIT_CHAIN_OWNER_BOSS7,
                             .part_index = 3,
                             .radius = radius,
                             .notify = 0,
                             .node_count = nodes},
                            *object);
        return *object;
    }

    // Update reads these three globals: the whole-tick flag gates arming and ageing, the drawn
    // flag gates queuing, and paused stops both.
    static void step(bool whole, bool drawn = false, bool paused = false)
    {
        g_whole_tick = whole;
        g_draw_frame = drawn;
        g_paused = paused;
    }

    GoActor* m_hero = nullptr;
    float m_saved_step = 0.0f;
};

TEST_F(HitChainTest, OneNodeKeepsItsRadiusAndMoreNodesAreAllSmallAndLinkedToTheAttack)
{
    struct Case {
        std::uint32_t asked, nodes;
        float radius;
    };
    // Asking for 0 nodes still builds one node with the given radius 1.5. Asking for 3 builds
    // three nodes of 0.5 each.
    const Case cases[] = {{1, 1, 1.5f}, {0, 1, 1.5f}, {3, 3, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        GoXx& object = chain(c.asked);
        const HitChain& record = object.area<HitChain>();
        EXPECT_EQ(object.role, GOXX_HIT_CHAIN);
        EXPECT_EQ(record.owner_kind, HIT_CHAIN_OWNER_BOSS7);
        EXPECT_EQ(record.part_index, 3);
        EXPECT_EQ(record.node_count, c.nodes);
        EXPECT_EQ(object.hit_once, record.hit_once);
        EXPECT_EQ(object.hit_once_count, 10u);
        std::uint32_t count = 0;
        // Walks the node list from the object's own hit_shape through next until null, counting
        // the nodes as it goes.
        for (const HitShape* shape = &object.hit_shape; shape != nullptr; shape = shape->next, ++count) {
            EXPECT_EQ(shape->class_bits, 0x88u);
            EXPECT_EQ(shape->target_mask, 3u);
            EXPECT_EQ(shape->radius, c.radius);
            EXPECT_EQ(shape->cylinder, 0);
        }
        EXPECT_EQ(count, c.nodes);
        // The attack's shape shares the node list from the second node on, so the attack and the
        // object's first shape are not the same node.
        EXPECT_EQ(object.attack.shape.next, object.hit_shape.next) << "the attack tests nodes 2..N";
    }
}

TEST_F(HitChainTest, TheSwitchArmsTheAttackWhichHitsThePlayerOncePerId)
{
    m_hero->hit_shape.class_bits = HIT_ACTIVE | HIT_PLAYER_BODY;
    m_hero->hit_shape.centre = {0.0f, 0.0f, 0.0f};
    m_hero->hit_shape.radius = 0.5f;
    GoXx& object = chain(3);
    object.area<HitChain>().attack_id = 0x4242;
    object.status.atk = 50.0f;
    object.area<HitChain>().attack_switch = 1;
    // A part step and then a paused whole tick both leave the attack unarmed, even though the
    // switch is already on.
    step(false);
    object.Update();
    EXPECT_EQ(object.attack.active_ticks, 0) << "between whole ticks nothing";
    step(true, false, true);
    object.Update();
    EXPECT_EQ(object.attack.active_ticks, 0) << "paused nothing";

    // Armed for two ticks, the applying spends one.
    step(true);
    object.Update();
    EXPECT_EQ(object.attack.active_ticks, 1);
    EXPECT_EQ(object.attack.shape.attack_id, 0x4242u);
    EXPECT_EQ(object.attack.shape.hold, 30);
    EXPECT_EQ(object.attack.strength, 2);
    EXPECT_EQ(object.attack.shape.radius, 0.5f);
    const float after_hit = m_hero->status.hp;
    EXPECT_LT(after_hit, 100.0f);
    // Clearing invulnerability means the unchanged HP after five more updates comes from the
    // attack-id rule and not from the hero's grace ticks.
    m_hero->invulnerability_ticks = 0;
    for (int i = 0; i < 5; ++i)
        object.Update();
    EXPECT_EQ(m_hero->status.hp, after_hit) << "the same id hits once";

    object.area<HitChain>().attack_switch = 0;
    object.Update();
    EXPECT_EQ(object.attack.active_ticks, 0);
    // The radius is overwritten with 9 so that the check after re-arming shows the switch resets
    // the shape to 0.5.
    object.attack.shape.radius = 9.0f;
    object.area<HitChain>().attack_switch = 1;
    object.Update();
    EXPECT_EQ(object.attack.active_ticks, 1);
    EXPECT_EQ(object.attack.shape.radius, 0.5f) << "re-armed afresh";
}

TEST_F(HitChainTest, TheObjectHitAddsItsDamageToTheChain)
{
    GoXx& object = chain(1);
    object.flags = 0;
    object.status.hp = object.status.max_hp = 100.0f;
    m_hero->status.atk = 40.0f;
    combat_init_attack(*m_hero, 5, COMBAT_SIDE_PLAYER, 10, 0.0f, 1.0f, 1.0f, 77, 0, 0, ATTACK_ELEMENT_NONE);
    // The hero's attack, initialised with atk 40, must land on the one-node chain before its
    // recorded damage is checked.
    ASSERT_TRUE(combat_hit_object(object, *m_hero, true));
    EXPECT_GT(object.area<HitChain>().damage_taken, 0.0f);
}

// ---- Emitters -----------------------------------------------------------------------------------------

class EmitterTest : public HitChainTest {
protected:
    // Builds an emitter heading along +x at 0.1 a tick, spinning 0.05 a tick, with radius 0.2 and
    // attack id 9.
    static GoXx& emitter(const D3DXVECTOR3& at, float vertical_speed = 0.0f)
    {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        goxx_init_emitter({.position = at,
                           .heading = 0.0f,
                           .speed = 0.1f,
                           .vertical_speed = vertical_speed,
                           .spin = 0.0f,
                           .spin_rate = 0.05f,
                           .radius = 0.2f,
                           .attack_id = 9},
                          *object);
        return *object;
    }
};

TEST_F(EmitterTest, ItGrowsWhileMoreThan50TicksAreLeftAndDies85TicksAfterCreation)
{
    GoXx& object = emitter({0.0f, 5.0f, 20.0f});
    EXPECT_EQ(object.attack.shape.cylinder, 1);
    EXPECT_EQ(object.attack.damage_minimum, 1.0f);
    EXPECT_EQ(object.attack.active_ticks, 54);
    step(true);
    // Ticks 1-33 leave more than 50 ticks of life and grow the radius; tick 34 leaves 50.
    for (int tick = 1; tick <= 84; ++tick) {
        Emitter& record = object.area<Emitter>();
        record.radius = 0.3f;
        object.Update();
        ASSERT_FALSE(dead(object)) << tick;
        // Life starts at 84 and falls by one per whole tick, so the 85th update is the one that
        // kills the emitter.
        EXPECT_EQ(record.life, 84u - static_cast<std::uint32_t>(tick));
        if (tick <= 33)
            EXPECT_FLOAT_EQ(record.radius, 0.3f + static_cast<float>(tick + 1) * 0.05f * 1.1f) << tick;
        else
            EXPECT_EQ(record.radius, 0.3f) << tick;
        EXPECT_EQ(object.attack.shape.radius, record.radius);
        EXPECT_FLOAT_EQ(object.attack.shape.half_height, record.radius * 0.5f);
    }
    EXPECT_FLOAT_EQ(object.attack.shape.centre.y, 5.0f - 0.75f);
    object.Update();
    EXPECT_TRUE(dead(object));
}

TEST_F(EmitterTest, ItStopsSinkingAt2Point5AndKeepsMovingAcross)
{
    GoXx& object = emitter({0.0f, 3.0f, 20.0f}, -0.2f);
    step(false);
    for (int i = 0; i < 10; ++i)
        object.Update();
    // Sinking at 0.2 a tick from 3 would reach 1.0 after ten ticks, but the height stops at 2.5.
    // Across, the emitter still moves 10 × 0.1 = 1.0 and spins 10 × 0.05 = 0.5.
    EXPECT_EQ(object.world._42, 2.5f);
    EXPECT_FLOAT_EQ(object.world._41, 1.0f);
    EXPECT_FLOAT_EQ(object.area<Emitter>().spin, 0.5f);
    EXPECT_EQ(object.area<Emitter>().life, 84u) << "its life runs on whole ticks only";
}

TEST_F(EmitterTest, ItIsQueuedWithTheBossFrameOfItsLifeAndFadesAtTheEnd)
{
    g_eexinfo.assign(10, EexInfo{});
    g_eexinfo[6].attack = 33.0f;
    auto& boss = static_cast<GoBoss7&>(*boss_make_logging(GO_CLASS_BOSS7));
    for (std::size_t i = 0; i < 16; ++i)
        boss.shared.emitter_frames[i] =
            reinterpret_cast<IDirect3DTexture8*>(static_cast<std::uintptr_t>(0x1000 + i));
    GoXx& object = emitter({0.0f, 3.0f, 0.0f});
    EXPECT_EQ(object.status.atk, 33.0f) << "the boss's emitters hit with eex row 6";
    struct Case {
        std::uint32_t life;
        std::uint32_t frame;
        D3DCOLOR colour;
    };
    // The frame rises as life runs down, from 1 at life 84 to 15 at life 5. The colour stays white
    // down to life 11, turns opaque black at 10, is half alpha at 5 and fully transparent at 0.
    const Case cases[] = {{84, 1, 0xFFFFFFFF},  {50, 7, 0xFFFFFFFF}, {11, 14, 0xFFFFFFFF},
                          {10, 14, 0xFF000000}, {5, 15, 0x80000000}, {0, 15, 0x00000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        rq_clear_rows();
        object.area<Emitter>().life = c.life;
        step(false, true, true); // paused: drawn all the same
        object.Update();
        const auto items = queued_items<RqCallbackItem>(11, RQ_TYPE_CALLBACK);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->callback, &goxx_draw_emitter);
        EXPECT_EQ(items[0]->header.key0, 0x1000u + c.frame);
        // Because the frames are fake pointers, the texture is cleared before the draw is called
        // directly.
        object.area<Emitter>().frame_texture = nullptr; // the frames above are no textures
        goxx_draw_emitter(nullptr, &object);
        for (const QuadVertex& corner : object.area<Emitter>().corners)
            EXPECT_EQ(corner.diffuse, c.colour);
    }
    EXPECT_EQ(object.area<Emitter>().life, 0u) << "paused: no ageing";

    rq_clear_rows();
    // At z -30 the emitter is behind a camera at z -12 that looks toward +z, so nothing is queued.
    matrix_set_position(object.world, {0.0f, 3.0f, -30.0f}); // behind the eye
    object.Update();
    EXPECT_TRUE(queued_items<RqCallbackItem>(11, RQ_TYPE_CALLBACK).empty());
}

TEST_F(EmitterTest, ItsCornersFormTheTurnedSquareOfHalfSizeThree)
{
    GoXx& object = emitter({0.0f, 3.0f, 0.0f});
    object.area<Emitter>().spin = 0.0f;
    goxx_draw_emitter(nullptr, &object);
    const QuadVertex* corners = object.area<Emitter>().corners;
    // With spin 0 the corners come in a fixed order, each at ±3 on x and y, with u and v at 0 or
    // 1.
    const float expected[4][4] = {{-3, 3, 0, 0}, {-3, -3, 0, 1}, {3, 3, 1, 0}, {3, -3, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(corners[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(corners[i].y, expected[i][1]) << i;
        EXPECT_EQ(corners[i].u, expected[i][2]) << i;
        EXPECT_EQ(corners[i].v, expected[i][3]) << i;
    }
}

} // namespace
