#include "object/enemy/enemy.h"

#include "game/g_scn_data.h"
#include "lib/demo_enemies.h"
#include "object/actor/go_actor.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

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

// Kind, cast and table row agree: the cast a kind's actors take, in the game and in the demo's
// writer, is the one whose set-up reads the kind's own row of the enemy table (kind - 3); the
// sentinel's (kind 84) is a person's and reads none.
TEST(EnemyTable, EachKindsCastReadsTheKindsOwnRow)
{
    const std::vector<EnemyInfo> kept = g_enemyinfo;
    g_enemyinfo.assign(static_cast<std::size_t>(ACTOR_KIND_COUNT), EnemyInfo{});
    constexpr std::int32_t k_sentinel_kind = 84;
    for (std::int32_t kind = ACTOR_KIND_ENEMY_FIRST; kind < ACTOR_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        const std::int32_t cast = enemy_cast_of(kind);
        EXPECT_EQ(demo_cast_of(kind), cast);
        const EnemyInfo* row = actor_enemy_row(cast);
        if (kind == k_sentinel_kind) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row - g_enemyinfo.data(), kind - ACTOR_KIND_ENEMY_FIRST);
    }
    g_enemyinfo = kept;
}

// The game's own rows (never rows a test installed) against the kinds' designs: every kind 3-84
// thinks, copies its row (kind - 3 unless it shares one), takes the hover block unless it copies
// the movement block only, and carries exactly the update steps of its own. A step a kind needs
// that no row carries, or a hook on the wrong kind, fails here.
TEST(EnemyTable, GameRowsMatchEveryKindsDesign)
{
    using Kinds = std::initializer_list<std::int32_t>;
    const auto among = [](Kinds kinds, std::int32_t kind) {
        return std::ranges::find(kinds, kind) != kinds.end();
    };
    const Kinds move_block_only = {4, 5, 9, 11, 12, 15, 45, 53, 56, 69, 72, 77};
    const Kinds npc_gates = {63, 69, 71, 72};
    const Kinds before_steps = {5, 60, 61, 62};
    const Kinds defeats = {13, 24, 27, 42, 43, 44, 60, 61, 62, 70};
    const Kinds after_steps = {25, 37, 46, 60, 61, 62, 63, 67, 69, 70, 71, 76, 83};
    const struct {
        std::int32_t kind;
        std::int16_t row;
    } shared_rows[] = {{45, 2}, {56, 6}, {84, 75}};

    const std::span<const EnemyKind, ACTOR_KIND_COUNT> rows = enemy_kinds();
    for (std::int32_t kind = 0; kind < ACTOR_KIND_COUNT; ++kind) {
        const EnemyKind& row = rows[static_cast<std::size_t>(kind)];
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        if (kind < ACTOR_KIND_ENEMY_FIRST) {
            EXPECT_EQ(row.think, nullptr);
            EXPECT_EQ(row.enemy_row, -1);
            EXPECT_FALSE(row.npc_gate || row.before_steps || row.defeat || row.after_steps);
            continue;
        }
        std::int16_t copied = static_cast<std::int16_t>(kind - ACTOR_KIND_ENEMY_FIRST);
        for (const auto& shared : shared_rows)
            if (shared.kind == kind) copied = shared.row;
        EXPECT_NE(row.think, nullptr);
        EXPECT_EQ(row.enemy_row, copied);
        EXPECT_EQ(row.copies_hover, !among(move_block_only, kind));
        EXPECT_EQ(row.npc_gate != nullptr, among(npc_gates, kind));
        EXPECT_EQ(row.before_steps != nullptr, among(before_steps, kind));
        EXPECT_EQ(row.defeat != nullptr, among(defeats, kind));
        EXPECT_EQ(row.after_steps != nullptr, among(after_steps, kind));
    }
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
