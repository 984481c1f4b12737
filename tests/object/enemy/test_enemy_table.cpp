#include "object/enemy/enemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

struct SomeKindWords {
    ObjHandle<GoActor> partner;
    float saved_speed;
    std::int32_t phase;
};

} // namespace

// Kind k copies the blocks of row k - 3, except the kinds that share another kind's row; the
// people's kinds have none.
TEST(EnemyTable, EachKindNamesTheRowItsThinkCopies)
{
    const struct {
        std::int32_t kind;
        std::int16_t row;
    } cases[] = {{0, -1},  {2, -1}, {3, 0},   {4, 1},   {44, 41}, {45, 2},
                 {46, 43}, {56, 6}, {57, 54}, {83, 80}, {84, 75}};
    for (const auto& c : cases)
        EXPECT_EQ(enemy_kind(c.kind).enemy_row, c.row) << c.kind;
    EXPECT_EQ(&enemy_kind(ACTOR_KIND_COUNT), &enemy_kinds()[0])
        << "a kind past the table reads the empty row";
    EXPECT_EQ(&enemy_kind(-1), &enemy_kinds()[0]);
}

// A kind's words live in the AI block, zero with the block, and stay apart from the block's own
// fields.
TEST(EnemyTable, KindWordsLiveInTheAiBlock)
{
    ActorAi ai{};
    ai.set_point = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(std::ranges::all_of(ai.kind_words, [](std::byte b) { return b == std::byte{0}; }));
    SomeKindWords& words = ai.words<SomeKindWords>();
    EXPECT_EQ(words.partner.get(), nullptr);
    words.saved_speed = 0.5f;
    words.phase = 7;
    EXPECT_EQ(ai.words<SomeKindWords>().phase, 7);
    EXPECT_EQ(ai.set_point, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}
