/*
 * Tests the xx makers: object ids drawn from a running serial, item drops thrown from a shuffled
 * id list, shots, script attacks and the ribbon attack's heading. The fixture reseeds the shared
 * random generator in both SetUp and TearDown, so every test starts from the same sequence. Many
 * tests first replay the maker's draws with draw_drop and shuffled, reseed, call the maker, and
 * compare field by field; this only works while the helpers draw in exactly the maker's order. The
 * fixture also restores the blood setting and zeroes the per-role live counts.
 */
#include "core/maths.h"
#include "game/g_settings.h"
#include "object/object_fixture.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numbers>
#include <vector>

namespace {

// Used only as the ±pi heading range in the short and long drop cases.
constexpr float k_pi = std::numbers::pi_v<float>;

class XxMakers : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Reseeding here makes the first draw of every test identical, which the replaying tests
        // depend on.
        math_rand_seed();
        // Tests change this global to pick drop lifetimes, so it is saved here and put back in
        // TearDown.
        m_bloody = g_bloody_effect_level;
    }
    void TearDown() override
    {
        // Restored and reseeded before the base teardown, so later tests see neither this test's
        // blood level nor its generator state.
        g_bloody_effect_level = m_bloody;
        math_rand_seed();
        ObjectTest::TearDown();
        // Objects made here without a maker (a bare slot, a subtype set by hand) were never
        // counted but are counted off when deleted; with the pools gone none lives.
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }

    // Leaves room for `free` more objects in the pool.
    static void FillPoolLeaving(std::int32_t free)
    {
        // Creates objects until exactly `free` slots remain; with capacity 64 and an empty pool, a
        // `free` of 3 makes 61 objects. If creation fails first, the fatal assertion returns from
        // this helper only, and the test carries on with a pool that is not full.
        while (g_pool_xx.capacity - g_pool_xx.count > free)
            ASSERT_NE(obj_create<GoXx>(g_pool_xx), nullptr);
    }

    // Holds the blood level saved in SetUp.
    std::uint8_t m_bloody = 0;
};

// What the spawner and the drop's set-up draw for one drop, in their order, replayed on the same
// generator.
struct DrawnDrop {
    float extra_life;
    float heading;
    float speed;
    float vertical;
    std::uint32_t word; // the spin's sign in the top bit

    // The top bit of the drawn word chooses the sign: a word of 0x80000000 or more gives -speed,
    // any lower word gives +speed.
    float spin(float speed) const { return word >> 31 ? -speed : speed; }
};

// The draws must stay in this order: life, heading, speed, vertical, then the spin word. Adding,
// dropping or reordering one shifts every later value out of step with the spawner.
DrawnDrop draw_drop(const DropThrow& how)
{
    DrawnDrop drawn{};
    // The spread is inclusive: a spread of 4 takes the value mod 5, giving 0 to 4. A spread of 0
    // takes it mod 1, which always gives 0 but still uses up one draw.
    drawn.extra_life = static_cast<float>(math_rand_u32() % static_cast<std::uint32_t>(how.life_spread + 1));
    drawn.heading = math_rand_range(how.heading_min, how.heading_max);
    drawn.speed = math_rand_range(how.speed_min, how.speed_max);
    drawn.vertical = math_rand_range(how.vertical_min, how.vertical_max);
    drawn.word = math_rand_u32();
    return drawn;
}

// Takes one draw per element and swaps a random slot with the front, so a four-item list uses four
// draws. An empty list uses none, and the modulo by zero is never reached.
std::vector<std::int32_t> shuffled(std::vector<std::int32_t> list)
{
    for (std::size_t round = 0; round < list.size(); ++round)
        std::swap(list[math_rand_u32() % list.size()], list.front());
    return list;
}

// Each field has its own value so that every check below can be traced back to one field of the
// throw.
DropThrow sample_throw()
{
    return {.texture_base = DROP_TEXTURES_DEBRIS,
            .delay_step = 3,
            .life_spread = 4,
            .flags = DROP_NO_EXPIRY,
            .size = 1.25f,
            .spin = 0.3f,
            .speed_min = 0.02f,
            .speed_max = 0.09f,
            .vertical_min = 0.04f,
            .vertical_max = 0.08f,
            .heading_min = -1.0f,
            .heading_max = 2.0f,
            .decal_colour = 0xFF112233};
}

} // namespace

// With the serial at 0xFFFFFE, each maker call adds one before use: 0xFFFFFF gives 0x13FFFFFF.
// 0x1000000 keeps only its low 24 bits and gives 0x13000000. The serial itself keeps counting past
// 24 bits, to 0x1000001.
TEST_F(XxMakers, IdsCountTheirOwnSerialAndWrapInTheLow24Bits)
{
    g_goxx_serial = 0xFFFFFE;
    EXPECT_EQ(obj_create<GoXx>(g_pool_xx)->object_id, 0x13FFFFFFu);
    EXPECT_EQ(obj_create<GoXx>(g_pool_xx)->object_id, 0x13000000u);
    EXPECT_EQ(obj_create<GoXx>(g_pool_xx)->object_id, 0x13000001u);
    EXPECT_EQ(g_goxx_serial, 0x1000001u);
}

// The list is shuffled afresh from its own order each time it runs out; every value comes from
// the one generator in a fixed order, so a seeded run is repeatable.
TEST_F(XxMakers, ItemDropsTakeAShuffledListInTurnWithDrawnThrows)
{
    const std::vector<std::int32_t> list = {5, 18, 7, 40};
    const DropThrow how = sample_throw();
    const D3DXVECTOR3 point(1.0f, 2.0f, 3.0f);
    // Level 2, without the pick-up flag, gives a lifetime base of 105, as the lifetime test shows.
    g_bloody_effect_level = 2;

    std::vector<std::int32_t> items;
    std::vector<DrawnDrop> drawn;
    // Six drops from a list of four: the list is reshuffled before drops 0 and 4. That puts four
    // shuffle draws ahead of each of those drops' own draws.
    for (int i = 0; i < 6; ++i) {
        if (i % 4 == 0) {
            const std::vector<std::int32_t> order = shuffled(list);
            items.insert(items.end(), order.begin(), order.end());
        }
        drawn.push_back(draw_drop(how));
    }
    // Reseeding rewinds the generator, so the spawner draws exactly the values the replay above
    // predicted.
    math_rand_seed();
    goxx_spawn_item_drops(list, 6, point, how);

    const std::vector<GoXx*> drops = xx_objects_of(GOXX_ITEM_DROP);
    ASSERT_EQ(drops.size(), 6u);
    EXPECT_EQ(g_goxx_live_count[GOXX_ITEM_DROP], 6);
    // Guards the test itself: if this seed left the first shuffle in list order, the item checks
    // could not tell a shuffled list from an unshuffled one.
    EXPECT_NE(std::vector<std::int32_t>(items.begin(), items.begin() + 4), list)
        << "the seed shuffles nothing";
    for (std::size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE(i);
        const DropParams& drop = drops[i]->area<DropParams>();
        // The loop reads drops in creation order, which assumes xx_objects_of lists them that way.
        EXPECT_EQ(drop.item_id, items[i]);
        EXPECT_EQ(drop.texture, DROP_TEXTURES_DEBRIS + items[i]);
        EXPECT_EQ(drop.motion, items[i] == 18 ? DROP_MOTION_FLUTTER : DROP_MOTION_BALLISTIC);
        // Each drop waits one more delay_step than the one before: 0, 3, 6, and so on.
        EXPECT_EQ(drop.start_delay, static_cast<std::uint8_t>(3 * i));
        EXPECT_EQ(drop.lifetime, 105.0f + drawn[i].extra_life);
        EXPECT_EQ(drop.heading, drawn[i].heading);
        EXPECT_EQ(drop.speed, drawn[i].speed);
        EXPECT_EQ(drop.vertical_speed, drawn[i].vertical);
        EXPECT_EQ(drop.position, point);
        EXPECT_EQ(drop.spin_speed, 0.3f);
        // The DropParams view keeps the unsigned spin from the throw, while the ItemDrop view of
        // the same area holds it with the drawn sign.
        EXPECT_EQ(drops[i]->area<ItemDrop>().spin_speed, drawn[i].spin(0.3f));
        EXPECT_EQ(drop.size, 1.25f);
        EXPECT_EQ(drop.flags, DROP_NO_EXPIRY);
        EXPECT_EQ(drop.material, DROP_MATERIAL);
        EXPECT_EQ(drop.colour, DROP_COLOUR);
        EXPECT_EQ(drop.decal_colour, 0xFF112233u);
    }
}

TEST_F(XxMakers, DropLifetimesFollowTheKindAndTheBloodSetting)
{
    struct Case {
        std::uint8_t flags;
        std::uint8_t bloody;
        float base;
    };
    // A pick-up gets 690 whatever the blood level. Other drops get 105 at levels 2 and 3 and 90 at
    // level 1.
    const Case cases[] = {
        {DROP_PICKUP, 0, 690.0f}, {DROP_PICKUP, 2, 690.0f}, {0, 2, 105.0f}, {0, 3, 105.0f}, {0, 1, 90.0f}};
    const std::vector<std::int32_t> list = {1};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " bloody " << int(c.bloody));
        // Clearing the pool each round leaves exactly one drop to read.
        obj_destroy_all();
        g_bloody_effect_level = c.bloody;
        DropThrow how = sample_throw();
        how.flags = c.flags;
        // With a spread of 0 the drawn extra life is always 0, so the lifetime equals the base.
        how.life_spread = 0;
        goxx_spawn_item_drops(list, 1, {}, how);
        ASSERT_EQ(xx_objects_of(GOXX_ITEM_DROP).size(), 1u);
        EXPECT_EQ(xx_objects_of(GOXX_ITEM_DROP)[0]->area<DropParams>().lifetime, c.base);
    }
}

// Only debris pieces flutter: the table is searched with the texture entry, so an item whose id
// is a fluttering piece's number falls as usual.
TEST_F(XxMakers, FlutteringPiecesAreFoundByTheirTextureEntry)
{
    // 18, 88 and 19 flutter as debris pieces; 17 and 0 do not.
    const std::vector<std::int32_t> pieces = {18, 88, 17, 19, 0};
    for (std::int32_t piece : pieces) {
        obj_destroy_all();
        // The short maker takes the decal first and the count after the list; the long maker takes
        // the count before the list.
        goxx_drop_items_short(0, {}, std::vector<std::int32_t>{piece}, 1, false, false, false);
        goxx_drop_items_long({}, 1, std::vector<std::int32_t>{piece}, false, false, false);
        const std::vector<GoXx*> drops = xx_objects_of(GOXX_ITEM_DROP);
        // drops[0] is taken as the short drop and drops[1] as the long one. A long drop uses the
        // pick-up textures, so the same ids never flutter there.
        ASSERT_EQ(drops.size(), 2u);
        const bool flutters = piece == 18 || piece == 88 || piece == 19;
        EXPECT_EQ(drops[0]->area<DropParams>().motion, flutters ? DROP_MOTION_FLUTTER : DROP_MOTION_BALLISTIC)
            << piece;
        EXPECT_EQ(drops[1]->area<DropParams>().motion, DROP_MOTION_BALLISTIC) << piece;
    }
}

// Debris and pick-ups differ in texture, flags, size, speeds and decal; the three switches add
// spin, no expiry and rest.
TEST_F(XxMakers, ShortAndLongDropsThrowTheirOwnWay)
{
    struct Case {
        bool is_long;
        bool spin, no_expiry, at_rest;
        std::int32_t texture;
        std::uint8_t flags;
        float size, spin_speed;
        float speed_min, speed_max, vertical_min, vertical_max;
        std::uint32_t decal;
    };
    // Short drops use texture base 48, no kind flags, size 1 and the decal they are given. Long
    // drops use base 623, ground and pick-up flags, size 0.9 and no decal. The spin switch gives
    // 0.45, and the other switches add their own flags.
    const Case cases[] = {
        {false, false, false, false, 48 + 9, 0, 1.0f, 0.0f, 0.02f, 0.09f, 0.04f, 0.09f, 0xFF804020},
        {false, true, true, true, 48 + 9, DROP_NO_EXPIRY | DROP_AT_REST, 1.0f, 0.45f, 0.02f, 0.09f, 0.04f,
         0.09f, 0xFF804020},
        {true, false, false, false, 623 + 9, DROP_GROUND_C | DROP_PICKUP, 0.9f, 0.0f, 0.01f, 0.045f, 0.04f,
         0.065f, 0},
        {true, true, true, false, 623 + 9, DROP_GROUND_C | DROP_PICKUP | DROP_NO_EXPIRY, 0.9f, 0.45f, 0.01f,
         0.045f, 0.04f, 0.065f, 0},
        {true, false, false, true, 623 + 9, DROP_GROUND_C | DROP_PICKUP | DROP_AT_REST, 0.9f, 0.0f, 0.01f,
         0.045f, 0.04f, 0.065f, 0},
    };
    const std::vector<std::int32_t> list = {9};
    const D3DXVECTOR3 point(-4.0f, 0.5f, 8.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.is_long ? "long" : "short") << " spin " << c.spin
                                        << " no expiry " << c.no_expiry << " at rest " << c.at_rest);
        obj_destroy_all();
        math_rand_seed();
        DropThrow drawn_with = sample_throw();
        // The lifetime is not checked here, but its draw (mod 2) must still be used up to keep the
        // later draws in step.
        drawn_with.life_spread = 1;
        drawn_with.speed_min = c.speed_min;
        drawn_with.speed_max = c.speed_max;
        drawn_with.vertical_min = c.vertical_min;
        drawn_with.vertical_max = c.vertical_max;
        drawn_with.heading_min = -k_pi;
        drawn_with.heading_max = k_pi;
        std::vector<DrawnDrop> drawn;
        // Three drops, each preceded by the shuffle of the one-item list, which takes one draw.
        for (int i = 0; i < 3; ++i) {
            math_rand_u32(); // the list of one is shuffled before each drop
            drawn.push_back(draw_drop(drawn_with));
        }
        math_rand_seed();
        if (c.is_long)
            goxx_drop_items_long(point, 3, list, c.spin, c.no_expiry, c.at_rest);
        else
            goxx_drop_items_short(0xFF804020, point, list, 3, c.spin, c.no_expiry, c.at_rest);

        const std::vector<GoXx*> drops = xx_objects_of(GOXX_ITEM_DROP);
        ASSERT_EQ(drops.size(), 3u);
        for (std::size_t i = 0; i < drops.size(); ++i) {
            const DropParams& drop = drops[i]->area<DropParams>();
            EXPECT_EQ(drop.texture, c.texture);
            EXPECT_EQ(drop.flags, c.flags);
            EXPECT_EQ(drop.size, c.size);
            EXPECT_EQ(drop.spin_speed, c.spin_speed);
            EXPECT_EQ(drops[i]->area<ItemDrop>().spin_speed, drawn[i].spin(c.spin_speed));
            EXPECT_EQ(drop.decal_colour, c.decal);
            // These wrappers space drops two ticks apart.
            EXPECT_EQ(drop.start_delay, static_cast<std::uint8_t>(2 * i));
            EXPECT_EQ(drop.heading, drawn[i].heading);
            EXPECT_EQ(drop.speed, drawn[i].speed);
            EXPECT_EQ(drop.vertical_speed, drawn[i].vertical);
            EXPECT_EQ(drop.position, point);
        }
    }
}

// The first allocation that fails ends the run: nothing more is drawn or counted.
TEST_F(XxMakers, AFullPoolEndsADropRun)
{
    // With three free slots and five drops asked for, the fourth creation fails and ends the run.
    FillPoolLeaving(3);
    // Taken after the fill, so any earlier counting does not affect the +3 check below.
    const std::int32_t live = g_goxx_live_count[GOXX_ITEM_DROP];
    goxx_drop_items_short(0, {}, std::vector<std::int32_t>{1, 2}, 5, false, false, false);

    EXPECT_EQ(xx_objects_of(GOXX_ITEM_DROP).size(), 3u);
    EXPECT_EQ(g_goxx_live_count[GOXX_ITEM_DROP], live + 3);
    EXPECT_EQ(g_pool_xx.count, g_pool_xx.capacity);
}

TEST_F(XxMakers, AnEmptyListOrNoCountMakesNoDrop)
{
    // An empty list with a count of 4, a count of 0 and a negative count must each create nothing.
    goxx_drop_items_short(0, {}, {}, 4, false, false, false);
    goxx_drop_items_long({}, 0, std::vector<std::int32_t>{1}, false, false, false);
    goxx_drop_items_long({}, -2, std::vector<std::int32_t>{1}, false, false, false);
    EXPECT_EQ(g_pool_xx.count, 0);
}

// Scripts, animation scripts and enemy rows name the ids: one without an image in its block of the
// image table makes no drop and takes no slot, and the run goes on with the next.
TEST_F(XxMakers, IdsWithoutAnImageMakeNoDrop)
{
    // The long run makes drops only for 89 and 0, and the short run only for 374; the single drops
    // of 90 and -1 make none.
    goxx_drop_items_long({}, 4, std::vector<std::int32_t>{-1, 90, 89, 0}, false, false, false);
    goxx_drop_items_short(0, {}, std::vector<std::int32_t>{375, -5, 374}, 3, false, false, false);
    goxx_drop_item_at(90, true, {});
    goxx_drop_item_at(-1, false, {});
    std::vector<std::int32_t> made;
    std::vector<std::uint8_t> delays;
    for (GoXx* drop : xx_objects_of(GOXX_ITEM_DROP)) {
        made.push_back(drop->area<DropParams>().item_id);
        delays.push_back(drop->area<DropParams>().start_delay);
    }
    std::ranges::sort(made);
    EXPECT_EQ(made, (std::vector<std::int32_t>{0, 89, 374}));
    EXPECT_EQ(g_pool_xx.count, 3);
    std::ranges::sort(delays);
    // Sorted delays of 0, 0 and 2 show that a skipped id does not advance the delay. Whatever the
    // shuffled order, the long run's two drops get 0 and 2, and the short run's one drop gets 0.
    EXPECT_EQ(delays, (std::vector<std::uint8_t>{0, 0, 2}));
}

TEST_F(XxMakers, AShotKeepsItsValuesWithAZeroedState)
{
    // The owner is itself an xx object, so the pool holds two objects after the shot is spawned.
    GoXx* owner = obj_create<GoXx>(g_pool_xx);
    ShotSpawn values{};
    values.owner = ObjHandle<GoBase>(owner);
    values.motion = 3;
    values.effect_id = 7; // neither homing nor glowing: the set-up keeps the steering values
    values.pos = {1, 2, 3};
    values.dir = {0, 0, -1};
    values.speed = 0.25f;
    values.accel = -0.01f;
    values.drop = 0.005f;
    values.effect_time = 4.0f;
    values.effect_speed = 1.5f;
    values.trail_effect_id = 73;
    values.trail_period = 6;
    values.homing_period = 2;
    values.turn_rate = 0.1f;
    values.motion_a = 1.0f;
    values.motion_b = 2.0f;
    values.motion_c = 3.0f;
    values.motion_d = 4.0f;

    GoXx* shot = goxx_spawn_shot(values);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->role, GOXX_SHOT);
    EXPECT_EQ(g_goxx_live_count[GOXX_SHOT], 1);
    const ShotParams& record = shot->area<ShotParams>();
    EXPECT_EQ(record.owner.get(), owner);
    EXPECT_EQ(record.motion, 3);
    EXPECT_EQ(record.effect_id, 7);
    EXPECT_EQ(record.pos, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(record.dir, D3DXVECTOR3(0, 0, -1));
    EXPECT_EQ(record.speed, 0.25f);
    EXPECT_EQ(record.accel, -0.01f);
    EXPECT_EQ(record.drop, 0.005f);
    EXPECT_EQ(record.effect_time, 4.0f);
    EXPECT_EQ(record.effect_speed, 1.5f);
    EXPECT_EQ(record.trail_effect_id, 73);
    EXPECT_EQ(record.trail_period, 6);
    EXPECT_EQ(record.homing_period, 2);
    EXPECT_EQ(record.turn_rate, 0.1f);
    EXPECT_EQ(record.motion_a, 1.0f);
    EXPECT_EQ(record.motion_b, 2.0f);
    EXPECT_EQ(record.motion_c, 3.0f);
    EXPECT_EQ(record.motion_d, 4.0f);
    // From here on the fields are not in ShotSpawn and come from the zeroed area and the set-up:
    // zero counters, the body effect on, the flying phase, no target and no light.
    EXPECT_EQ(record.counter8, 0);
    EXPECT_EQ(record.hit_count, 0);
    EXPECT_EQ(record.ticks, 0u);
    EXPECT_TRUE(record.body_effect) << "the set-up starts the body effect";
    EXPECT_EQ(record.phase, SHOT_BALL_FLYING);
    EXPECT_EQ(record.enemy_side, 0);
    EXPECT_EQ(record.target, nullptr);
    // 2.0 is values.pos.y.
    EXPECT_EQ(record.aim_height, 2.0f) << "a player-side shot aims at its spawn height";
    EXPECT_EQ(record.impact_done, 0);
    EXPECT_FALSE(record.light);
}

TEST_F(XxMakers, AFullPoolFiresNoShot)
{
    FillPoolLeaving(0);
    // A default ShotSpawn is enough, since the pool is full before any of its values could matter.
    EXPECT_EQ(goxx_spawn_shot({}), nullptr);
    EXPECT_EQ(g_goxx_live_count[GOXX_SHOT], 0);
}

// Each script attack is its record and its subtype; the rest of the area stays zero, so a
// ribbon attack has no target until its set-up chooses them.
TEST_F(XxMakers, ScriptAttacksHoldTheirRecords)
{
    // The objects are created bare. Each initialiser sets the role, and the live counts below show
    // that the initialiser also counts the object.
    GoXx& wave = *obj_create<GoXx>(g_pool_xx);
    GoXx& ribbons = *obj_create<GoXx>(g_pool_xx);
    GoXx& attached = *obj_create<GoXx>(g_pool_xx);
    WaveParams wave_record{};
    wave_record.puff_count = 7;
    RibbonAttackParams ribbon_record{};
    ribbon_record.attack_id = 0x01000009;
    ribbon_record.heading = 0.5f;
    goxx_init_script_attack_wave(wave, wave_record);
    goxx_init_script_attack_ribbons(ribbons, ribbon_record);
    // The attached attack holds a handle to a newly spawned actor, checked against the actor
    // pool's only member.
    goxx_init_script_attack_attached(attached, {ObjHandle<GoActor>(spawn(g_pool_actor))});

    EXPECT_EQ(wave.role, GOXX_SCRIPT_ATTACK_WAVE);
    EXPECT_EQ(ribbons.role, GOXX_SCRIPT_ATTACK_RIBBONS);
    EXPECT_EQ(attached.role, GOXX_SCRIPT_ATTACK_ATTACHED);
    EXPECT_EQ(g_goxx_live_count[GOXX_SCRIPT_ATTACK_WAVE], 1);
    EXPECT_EQ(g_goxx_live_count[GOXX_SCRIPT_ATTACK_RIBBONS], 1);
    EXPECT_EQ(g_goxx_live_count[GOXX_SCRIPT_ATTACK_ATTACHED], 1);
    EXPECT_EQ(wave.area<WaveParams>().puff_count, 7u);
    const RibbonAttack& state = ribbons.area<RibbonAttack>();
    EXPECT_EQ(state.params.attack_id, 0x01000009u);
    // The zeroed area gives an empty target list.
    EXPECT_EQ(state.target_count, 0u);
    EXPECT_EQ(state.targets, nullptr);
    EXPECT_EQ(attached.area<AttachedAttackParams>().actor.get(), pool_objects(g_pool_actor)[0]);
}

TEST_F(XxMakers, TheRibbonHeadingPointsAtTheCurrentTarget)
{
    RibbonTarget targets[2] = {};
    targets[0].point = {10.0f, 0.0f, 5.0f};
    targets[1].point = {1.0f, 7.0f, 3.0f};
    struct Case {
        const char* what;
        std::int32_t ground;
        std::uint32_t count;
        std::uint32_t index;
        bool with_list;
        float heading;
    };
    // With the object at x 1 and z 2, the first target gives math_atan2f(3, 9) and the second
    // math_atan2f(1, 0). In ground mode, with every target used, or with no list, the heading
    // stays at the record's 0.75.
    const Case cases[] = {
        {"the first target", 0, 2, 0, true, math_atan2f(5.0f - 2.0f, 10.0f - 1.0f)},
        {"the second target", 0, 2, 1, true, math_atan2f(3.0f - 2.0f, 1.0f - 1.0f)},
        {"ground mode keeps its own heading", 1, 2, 0, true, 0.75f},
        {"every target used", 0, 2, 2, true, 0.75f},
        {"no targets", 0, 0, 0, false, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case makes a new object without clearing the pool.
        GoXx& object = *obj_create<GoXx>(g_pool_xx);
        RibbonAttackParams record{};
        record.heading = 0.75f;
        record.ground = c.ground;
        goxx_init_script_attack_ribbons(object, record);
        // Only x and z are set; the heading is taken from dz and dx, in that order.
        object.world._41 = 1.0f;
        object.world._43 = 2.0f;
        RibbonAttack& state = object.area<RibbonAttack>();
        state.target_count = c.count;
        state.target_index = c.index;
        state.targets = c.with_list ? targets : nullptr;
        EXPECT_EQ(actor_heading_to_waypoint(object), c.heading);
        state.targets = nullptr; // the list is the test's, not the attack's to free
    }
}
