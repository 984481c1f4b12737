// The cast table: the casts combat and the defeat treat apart, and the default row of every
// other cast.
#include "object/actor/actor_local.h"

#include <gtest/gtest.h>

namespace {

TEST(CastTraits, ACastInNoRowReadsTheDefaultRow)
{
    // Each cast in this list, from negative numbers to far past the table's end, must read the
    // same default values: guards of 150 degrees at indices 0 and 2, gold and experience paid,
    // drops made, no ring needed, not a companion, and the plain defeat, blood and kill-count
    // styles.
    for (std::int32_t cast : {-1, 0, 13, 14, 53, 56, 70, 83, 85, 88, 122, 128, 175, 177, 100000}) {
        SCOPED_TRACE(cast);
        const CastTraits& traits = cast_traits(cast);
        EXPECT_EQ(traits.guard_degrees[0], 150.0f);
        EXPECT_EQ(traits.guard_degrees[2], 150.0f);
        EXPECT_FALSE(traits.guard_always);
        EXPECT_FALSE(traits.sealed);
        EXPECT_TRUE(traits.pays_gold);
        EXPECT_TRUE(traits.gives_exp);
        EXPECT_FALSE(traits.needs_ring);
        EXPECT_TRUE(traits.drops);
        EXPECT_FALSE(traits.companion);
        EXPECT_EQ(traits.defeat_style, CAST_DEFEAT_PLAIN);
        EXPECT_EQ(traits.blood, CAST_BLOOD_PLAIN);
        EXPECT_EQ(traits.kill_count, CAST_COUNT_SHOWOFF);
    }
}

// The edges of the ranges: each row holds its first and last cast and nothing beside them.
TEST(CastTraits, RangesHoldTheirEnds)
{
    // Each case pairs a cast with the traits it must read. The row stands alone (71 to 82 here),
    // while 70 and 83 on either side read the default row. 86, 87 and 129 read as companions that
    // pay and give experience but drop nothing.
    const struct {
        std::int32_t cast;
        bool pays_gold, gives_exp, drops, companion;
        CastDefeatStyle style;
    } cases[] = {
        {70, true, true, true, false, CAST_DEFEAT_PLAIN},
        {71, false, false, false, false, CAST_DEFEAT_GROUP_GAUGE},
        {73, false, false, false, false, CAST_DEFEAT_GROUP_GAUGE},
        {76, false, false, false, false, CAST_DEFEAT_PLAIN},
        {77, false, false, false, false, CAST_DEFEAT_PLAIN},
        {82, false, true, false, false, CAST_DEFEAT_STAYS},
        {83, true, true, true, false, CAST_DEFEAT_PLAIN},
        {86, true, true, false, true, CAST_DEFEAT_PLAIN},
        {87, true, true, false, true, CAST_DEFEAT_PLAIN},
        {129, true, true, false, true, CAST_DEFEAT_PLAIN},
    };
    // Only gold, experience, drops, companion and defeat style are compared for these casts, so
    // guard degrees and the other fields are left untested here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cast);
        const CastTraits& traits = cast_traits(c.cast);
        EXPECT_EQ(traits.pays_gold, c.pays_gold);
        EXPECT_EQ(traits.gives_exp, c.gives_exp);
        EXPECT_EQ(traits.drops, c.drops);
        EXPECT_EQ(traits.companion, c.companion);
        EXPECT_EQ(traits.defeat_style, c.style);
    }
}

} // namespace
