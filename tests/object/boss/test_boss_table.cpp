/*
 * Checks the boss family's class table through the boss pools: the walks over bosses, each class's
 * public row and its owner-kind lookup, test rows standing in for the game's while a
 * BossClassesScope lives, the class records reachable only through a live boss, each class's parts
 * and bodies, and the fatal error when a model is missing. BossTableTest spawns bosses directly
 * through the object fixture. BossMissingModelTest enters the arena of its parameter's class in
 * SetUp, and each of its cases then swaps in altered rows before making the boss.
 */
#include "core/errors.h"
#include "doubles/boss_classes_scope.h"
#include "doubles/boss_world.h"
#include "object/boss/go_boss1_local.h"
#include "object/boss/go_boss2_local.h"
#include "object/boss/go_boss3_local.h"
#include "object/boss/go_boss4_local.h"
#include "object/boss/go_boss5_local.h"
#include "object/boss/go_boss7_local.h"
#include "object/boss/go_boss8_local.h"
#include "object/object_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The class codes in the family's table order.
std::vector<std::uint8_t> table_order()
{
    // Every row goes in, maker or not, so this is the order the unfiltered walk must give once
    // every class has a boss.
    std::vector<std::uint8_t> codes;
    for (const BossClass& row : boss_game_classes())
        codes.push_back(row.info.class_code);
    return codes;
}

// One boss of every class, made newest class first so that the walk's order is the table's and
// not the making's.
class BossTableTest : public ObjectTest {
protected:
    void make_all()
    {
        // Spawning from boss8 down to boss1 makes the bosses in the opposite of the table's order,
        // so a walk that followed the making would fail the comparison.
        spawn(g_pool_boss8);
        spawn(g_pool_boss7);
        spawn(g_pool_boss5);
        spawn(g_pool_boss4);
        spawn(g_pool_boss3);
        spawn(g_pool_boss2);
        spawn(g_pool_boss1);
    }
};

// The walks passed in are captureless lambdas, which convert to this function pointer; each fills
// the vector it is given.
std::vector<std::uint8_t> codes_of(void (*walk)(std::vector<std::uint8_t>&))
{
    std::vector<std::uint8_t> codes;
    walk(codes);
    return codes;
}

TEST_F(BossTableTest, TheWalksKeepTheClassOrderAndOnlyTheLiveWalkPassesTheDead)
{
    make_all();
    // The killed boss4 stays in its pool, so the unfiltered walk below still lists it and only the
    // live walk drops it.
    kill(*pool_objects(g_pool_boss4)[0]);
    auto* second_five = spawn(g_pool_boss5);
    EXPECT_EQ(second_five, nullptr) << "a boss pool holds one";

    const std::vector<std::uint8_t> every = codes_of([](std::vector<std::uint8_t>& codes) {
        boss_for_each([&](GoBoss& boss) { codes.push_back(boss.class_code); });
    });
    // All seven classes appear, the dead boss4 included, in table order rather than spawn order.
    EXPECT_EQ(every, table_order());

    const std::vector<std::uint8_t> live = codes_of([](std::vector<std::uint8_t>& codes) {
        boss_for_each_live([&](GoBoss& boss) { codes.push_back(boss.class_code); });
    });
    EXPECT_EQ(live, (std::vector<std::uint8_t>{GO_CLASS_BOSS1, GO_CLASS_BOSS2, GO_CLASS_BOSS3, GO_CLASS_BOSS5,
                                               GO_CLASS_BOSS7, GO_CLASS_BOSS8}));
    // A class whose only boss is dead and a class that is not a boss both give null.
    EXPECT_EQ(boss_first_live_of(GO_CLASS_BOSS4), nullptr);
    EXPECT_EQ(boss_first_live_of(GO_CLASS_EFFECT), nullptr) << "not a boss class";
}

// The public columns: the parts a homing shot scans, the chains' owner kinds, the blood and the
// hit flag.
TEST(BossTable, EachClassHasItsPublicRowAndItsOwnerKindFindsIt)
{
    struct Case {
        std::uint8_t class_code;
        std::int32_t owner_kind;
        std::size_t homing_parts;
        D3DCOLOR blood;
        float blood_height;
        std::uint32_t hit_flag;
    };
    // Owner kinds run 0 to 4, then 6 and 7, and kind 5 is checked below to find nothing. Only
    // boss7 carries a hit flag, and boss3, boss4 and boss8 have no blood colour or height.
    const Case cases[] = {
        {GO_CLASS_BOSS1, 0, 4, 0xFF300038, 2.5f, 0}, {GO_CLASS_BOSS2, 1, 2, 0xFF481C28, 0.5f, 0},
        {GO_CLASS_BOSS3, 2, 6, 0, 0.0f, 0},          {GO_CLASS_BOSS4, 3, 4, 0, 0.0f, 0},
        {GO_CLASS_BOSS5, 4, 4, 0xFF2C0038, 0.5f, 0}, {GO_CLASS_BOSS7, 6, 35, 0xFF2C0038, 0.5f, 0x2},
        {GO_CLASS_BOSS8, 7, 1, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.class_code));
        const BossInfo* info = boss_info(c.class_code);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->owner_kind, c.owner_kind);
        EXPECT_EQ(info->homing_parts, c.homing_parts);
        EXPECT_EQ(info->blood_colour, c.blood);
        EXPECT_EQ(info->blood_height, c.blood_height);
        EXPECT_EQ(info->hit_flag, c.hit_flag);
        EXPECT_EQ(boss_info_of_owner(c.owner_kind), info);
        // The row's pool carries the same class code, which ties each row to its own pool.
        EXPECT_EQ(boss_class(c.class_code)->pool.class_code, c.class_code);
    }
    EXPECT_EQ(boss_info_of_owner(5), nullptr);
    EXPECT_EQ(boss_info_of_owner(8), nullptr) << "a shot's body keeps its own rule";
    EXPECT_EQ(boss_info(GO_CLASS_ACTOR), nullptr);
}

// The classes whose fights stand have a maker; a test's rows stand in for the game's until the
// scope ends.
TEST(BossTable, ATestsRowsStandInForTheGamesWhileTheScopeLives)
{
    for (const BossClass& row : boss_game_classes())
        EXPECT_NE(row.make, nullptr) << int(row.info.class_code);
    std::vector<BossClass> rows(boss_game_classes().begin(), boss_game_classes().end());
    // Only the copy's last row (boss8) is changed, so the check after the scope shows the game's
    // row still holds -1.
    rows.back().story_flag = 99;
    {
        // While the scope lives, lookups point into the test's vector, so that vector is declared
        // before the scope and outlives it.
        const BossClassesScope scope(rows);
        EXPECT_EQ(boss_class(GO_CLASS_BOSS8), &rows.back());
        EXPECT_EQ(boss_classes().data(), rows.data());
    }
    EXPECT_EQ(boss_class(GO_CLASS_BOSS8)->story_flag, -1);
    EXPECT_EQ(boss_classes().data(), boss_game_classes().data());
}

// What the shots, floors and camera read is there only with its class's boss.
TEST_F(BossTableTest, TheClassRecordsAreReachedOnlyThroughTheirLiveBoss)
{
    // With no boss spawned, every accessor gives null or false, and setting a part animation must
    // quietly do nothing.
    EXPECT_EQ(boss7_shared(), nullptr);
    EXPECT_EQ(boss_seekers().boss, nullptr);
    EXPECT_EQ(boss_seekers().tally, nullptr);
    EXPECT_EQ(boss5_camera(), nullptr);
    EXPECT_FALSE(boss7_node(0, BOSS7_BALL_NODE));
    boss7_set_part_animation(1, 0, 0); // nothing to animate

    auto* seven = spawn(g_pool_boss7);
    auto* three = spawn(g_pool_boss3);
    auto* five = spawn(g_pool_boss5);
    EXPECT_EQ(boss7_shared(), &seven->shared);
    EXPECT_EQ(boss_seekers().boss, three);
    EXPECT_EQ(boss_seekers().tally, &three->seeker_tally);
    EXPECT_EQ(boss5_camera(), &five->camera);
    EXPECT_FALSE(boss7_node(0, BOSS7_BALL_NODE)) << "no model loaded";
    // Model 0 fails because no model was loaded; model 6 fails because the boss has no such model.
    EXPECT_FALSE(boss7_node(6, BOSS7_BALL_NODE)) << "no such model";
    // After this call, sides[1] holds state 4, and the attack shape's id follows the boss's
    // attack_id.
    boss7_set_part_animation(4, 0, 2);
    EXPECT_EQ(seven->sides[1].state, 4);
    EXPECT_EQ(seven->attack.shape.attack_id, seven->attack_id) << "the blow keys on the new state";

    kill(*seven);
    kill(*three);
    kill(*five);
    EXPECT_EQ(boss7_shared(), nullptr);
    EXPECT_EQ(boss_seekers().tally, nullptr);
    // The seeker and boss7 records go with their dead bosses, but the camera pointer stays,
    // because it reads the pool's first entry whether or not that entry is alive.
    EXPECT_EQ(boss5_camera(), &five->camera) << "the camera regions read the pool's first entry, dead or not";
}

// Each class's parts are its own slots, and the bodies its constructor points.
TEST_F(BossTableTest, PartsAndBodiesArePointedByEachClass)
{
    make_all();
    struct Case {
        std::uint8_t class_code;
        std::size_t parts;
        std::uint8_t bodies;
    };
    // The part counts match the homing parts of the public rows above (boss7: 35). Only boss3 and
    // boss7 have more than one body.
    const Case cases[] = {{GO_CLASS_BOSS1, 6, 1}, {GO_CLASS_BOSS2, 2, 1}, {GO_CLASS_BOSS3, 6, 2},
                          {GO_CLASS_BOSS4, 9, 1}, {GO_CLASS_BOSS5, 4, 1}, {GO_CLASS_BOSS7, 35, 3},
                          {GO_CLASS_BOSS8, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.class_code));
        GoBoss* boss = boss_first_live_of(c.class_code);
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->Parts().size(), c.parts);
        EXPECT_EQ(boss->body_count, c.bodies);
        EXPECT_EQ(boss->bodies[0], &boss->body);
        for (std::uint8_t b = 0; b < c.bodies; ++b)
            EXPECT_NE(boss->bodies[b], nullptr);
    }
    // Boss7's extra bodies are its two sides, and boss3's is its second body; bodies[0] is each
    // class's own body.
    auto& seven = boss_as<GoBoss7>(*boss_first_live_of(GO_CLASS_BOSS7));
    EXPECT_EQ(seven.bodies[1], &seven.sides[0]);
    EXPECT_EQ(seven.bodies[2], &seven.sides[1]);
    auto& three = boss_as<GoBoss3>(*boss_first_live_of(GO_CLASS_BOSS3));
    EXPECT_EQ(three.bodies[1], &three.second);
}

// ---- A missing model -----------------------------------------------------------------------------------
struct MissingModelCase {
    std::string name;
    std::uint8_t class_code;
    std::string place; // the row's source and line, as the error names them
};

// One case for every class of the family's table, named after its class ("go_boss3": GoBoss3).
std::vector<MissingModelCase> missing_model_cases()
{
    std::vector<MissingModelCase> cases;
    for (const BossClass& row : boss_game_classes()) {
        const std::string source = row.source;
        // The digits after the last non-digit name the class: "go_boss3" gives "3", so the test is
        // named "GoBoss3" and its place is "go_boss3(" plus the row's line plus ")".
        cases.push_back({.name = "GoBoss" + source.substr(source.find_last_not_of("0123456789") + 1),
                         .class_code = row.info.class_code,
                         .place = source + "(" + std::to_string(row.line) + ")"});
    }
    return cases;
}

class BossMissingModelTest : public BossWorldTest, public ::testing::WithParamInterface<MissingModelCase> {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        // If the base fixture failed fatally, the arena is not entered.
        if (HasFatalFailure()) return;
        enter_arena(GetParam().class_code);
    }
};

// Any one of the class's models that cannot be loaded is fatal with the row's place and the
// model's path, and gives the pool's slot back.
TEST_P(BossMissingModelTest, IsFatalWithItsPlaceAndPath)
{
    const MissingModelCase& c = GetParam();
    const std::span<const char* const> game_paths = boss_class(c.class_code)->model_paths;
    ASSERT_FALSE(game_paths.empty());
    for (std::size_t missing = 0; missing < game_paths.size(); ++missing) {
        SCOPED_TRACE(missing);
        std::vector<const char*> paths(game_paths.begin(), game_paths.end());
        // Exactly one path is replaced in each pass, so every model of the class is tested as the
        // only missing one.
        paths[missing] = "data\\enemy\\gone.qmo";
        std::vector<BossClass> rows(boss_game_classes().begin(), boss_game_classes().end());
        // Only this class's row gets the altered paths; the other rows stay copies of the game's.
        for (BossClass& row : rows)
            if (row.info.class_code == c.class_code) row.model_paths = paths;
        // The scope ends with each pass, so the next pass starts again from the game's rows.
        const BossClassesScope scope(rows);
        try {
            // A RuntimeError is expected. If the make returns, the case fails, and any other
            // exception escapes and fails the test.
            make_boss({});
            ADD_FAILURE() << "the boss was made";
        } catch (const RuntimeError& error) {
            const std::string text = error.text;
            EXPECT_NE(text.find("gone.qmo"), std::string::npos) << text;
            EXPECT_NE(text.find(c.place), std::string::npos) << text;
        }
        // A count of 0 shows that the failed make gave its pool slot back.
        EXPECT_EQ(boss_class(c.class_code)->pool.pool->count, 0);
    }
}

// Each instance is named after its class, for example
// EveryClass/BossMissingModelTest.IsFatalWithItsPlaceAndPath/GoBoss3.
INSTANTIATE_TEST_SUITE_P(EveryClass, BossMissingModelTest, ::testing::ValuesIn(missing_model_cases()),
                         [](const ::testing::TestParamInfo<MissingModelCase>& info) {
                             return info.param.name;
                         });

} // namespace
