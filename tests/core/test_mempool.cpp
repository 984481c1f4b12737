/*
 * Tests the fixed-capacity object pool through its public fields as well as its calls. The typed
 * MemPool<T> and the run-time-sized MemPoolDesc are both set up by filling capacity, flags and
 * alignment before Create or mempool_create, then exercised with Alloc, Free, mempool_free_where
 * and Destroy. The tests pin down the active list (dense, in allocation order, null past its end
 * and before its start), the last-in-first-out reuse of freed slots, the change counter that
 * readers rely on, the randomised start of the first slot and the error behaviour when full or
 * misconfigured.
 */
#include "core/mempool.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// 48 bytes at an alignment of 16, so its slots need no padding.
struct alignas(16) Thing {
    std::uint8_t bytes[48];
};

// 20 bytes: its slots are rounded up to 32 for an alignment of 16.
struct Odd {
    std::uint8_t bytes[20];
};

// Copies the live part of the active list, entries 0 to count - 1, for comparison as a whole.
template <typename T> std::vector<void*> live(const MemPool<T>& pool)
{
    return std::vector<void*>(pool.active, pool.active + pool.count);
}

// The fields must be set before Create; a failing ASSERT here returns only from this helper, so
// the calling test then goes on with an uncreated pool.
template <typename T>
void create(MemPool<T>& pool, int capacity, std::uint32_t flags = 0, std::uint32_t alignment = 16)
{
    pool.capacity = capacity;
    pool.flags = flags;
    pool.alignment = alignment;
    ASSERT_EQ(pool.Create(), S_OK);
}

} // namespace

TEST(MemPool, CapacityOneHandsOutTheSameSlotAgainAfterFree)
{
    MemPool<Thing> pool;
    create(pool, 1);
    void* first = pool.Alloc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr);
    pool.Free(static_cast<Thing*>(first));
    EXPECT_EQ(pool.count, 0);
    EXPECT_EQ(pool.Alloc(), first);
}

TEST(MemPool, KeepsTheActiveListInCreationOrder)
{
    MemPool<Thing> pool;
    create(pool, 8);
    std::vector<Thing*> things;
    for (int i = 0; i < 5; ++i)
        things.push_back(static_cast<Thing*>(pool.Alloc()));
    // The entry just before the list reads as null, as do those at count and at capacity checked
    // below.
    EXPECT_EQ(pool.active[-1], nullptr);

    pool.Free(things[4]); // the newest: nothing moves
    EXPECT_EQ(live(pool), (std::vector<void*>{things[0], things[1], things[2], things[3]}));
    pool.Free(things[0]); // the oldest: the rest shift down
    EXPECT_EQ(live(pool), (std::vector<void*>{things[1], things[2], things[3]}));
    pool.Free(things[2]);
    EXPECT_EQ(live(pool), (std::vector<void*>{things[1], things[3]}));
    EXPECT_EQ(pool.active[pool.count], nullptr);
    EXPECT_EQ(pool.active[pool.capacity], nullptr);
    EXPECT_EQ(pool.active[-1], nullptr);

    // Freed slots come back last in, first out.
    EXPECT_EQ(pool.Alloc(), things[2]);
    EXPECT_EQ(pool.Alloc(), things[0]);
    EXPECT_EQ(pool.Alloc(), things[4]);
}

TEST(MemPool, RefusesToFreeWhatItDoesNotHold)
{
    MemPool<Thing> pool;
    create(pool, 4);
    Thing outsider;
    // Each of these frees of a pointer the pool does not hold live, whether outside, already freed
    // or null, is ignored and leaves count unchanged.
    pool.Free(&outsider); // nothing live at all
    EXPECT_EQ(pool.count, 0);

    Thing* a = static_cast<Thing*>(pool.Alloc());
    Thing* b = static_cast<Thing*>(pool.Alloc());
    pool.Free(a);
    pool.Free(a); // twice
    pool.Free(&outsider);
    pool.Free(nullptr);
    EXPECT_EQ(live(pool), std::vector<void*>{b});

    // Every slot handed out from here on is distinct from the live one and from each other.
    std::set<void*> handed{b};
    while (void* slot = pool.Alloc())
        EXPECT_TRUE(handed.insert(slot).second);
    EXPECT_EQ(handed.size(), 4u);
}

// A reader that indexed the list trusts the change count alone: every step that changes the
// list moves it on, a step that changes nothing leaves it, and a re-created pool (whose slots may
// come back at the same addresses) never repeats a value.
TEST(MemPool, ItsChangeCountMovesExactlyWhenTheListChanges)
{
    MemPool<Thing> pool;
    create(pool, 2);
    std::uint64_t seen = pool.changes;
    // Reports whether the counter moved since the last call and resets the baseline, so each check
    // sees only the step just before it.
    auto changed = [&] {
        const bool moved = pool.changes != seen;
        seen = pool.changes;
        return moved;
    };
    Thing outsider;
    auto* a = static_cast<Thing*>(pool.Alloc());
    EXPECT_TRUE(changed()) << "alloc";
    void* b = pool.Alloc();
    EXPECT_TRUE(changed());
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_FALSE(changed()) << "alloc from a full pool";
    pool.Free(&outsider);
    pool.Free(nullptr);
    EXPECT_FALSE(changed()) << "free of what it does not hold";
    mempool_free_where(pool, [](void*) { return false; });
    EXPECT_FALSE(changed()) << "a sweep that releases nothing";
    mempool_free_where(pool, [b](void* object) { return object == b; });
    EXPECT_TRUE(changed()) << "a sweep that releases one";
    pool.Free(a);
    EXPECT_TRUE(changed()) << "free";
    pool.Alloc();
    changed();
    // The slot allocated just before is still live when the pool is destroyed and created again.
    pool.Destroy();
    create(pool, 2);
    EXPECT_TRUE(changed()) << "destroyed and created again";
    EXPECT_EQ(pool.count, 0);
}

// Freeing many in one pass leaves the pool as freeing them one by one in list order would: the
// same survivors in the same order, and the same slots handed out next in the same order.
TEST(MemPool, FreeingManyInOnePassMatchesFreeingThemOneByOne)
{
    // Patterns free nothing, the first or last slot, every other slot, a run with a gap, all eight
    // slots, or an adjacent pair in the middle.
    const std::vector<std::vector<int>> patterns = {
        {}, {0}, {7}, {0, 2, 4, 6}, {1, 2, 3, 6}, {0, 1, 2, 3, 4, 5, 6, 7}, {3, 4}};
    for (const std::vector<int>& freed : patterns) {
        SCOPED_TRACE(::testing::PrintToString(freed));
        MemPool<Thing> by_pass, one_by_one;
        // Capacity 10 with eight allocated, so the drain below also reaches the two slots never
        // handed out.
        create(by_pass, 10);
        create(one_by_one, 10);
        std::vector<void*> pass_slots, single_slots;
        for (int i = 0; i < 8; ++i) {
            pass_slots.push_back(by_pass.Alloc());
            single_slots.push_back(one_by_one.Alloc());
        }
        const auto index_in = [](const std::vector<void*>& slots, void* slot) {
            return static_cast<int>(std::find(slots.begin(), slots.end(), slot) - slots.begin());
        };
        std::vector<int> seen;
        // The predicate records the index of each slot it is shown; the sweep must show every live
        // slot exactly once, in list order.
        mempool_free_where(by_pass, [&](void* slot) {
            seen.push_back(index_in(pass_slots, slot));
            return std::find(freed.begin(), freed.end(), seen.back()) != freed.end();
        });
        for (int index : freed)
            one_by_one.Free(static_cast<Thing*>(single_slots[index]));
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

        std::vector<int> pass_order, single_order;
        for (void* slot : live(by_pass))
            pass_order.push_back(index_in(pass_slots, slot));
        for (void* slot : live(one_by_one))
            single_order.push_back(index_in(single_slots, slot));
        EXPECT_EQ(pass_order, single_order);
        EXPECT_EQ(by_pass.active[by_pass.count], nullptr);
        // The next slots handed out, as indices of the first eight (8 for one never handed out).
        std::vector<int> pass_next, single_next;
        while (void* slot = by_pass.Alloc())
            pass_next.push_back(index_in(pass_slots, slot));
        while (void* slot = one_by_one.Alloc())
            single_next.push_back(index_in(single_slots, slot));
        EXPECT_EQ(pass_next, single_next);
    }
}

TEST(MemPool, ThrowsWhenFullOnlyWhenAsked)
{
    MemPool<Thing> quiet;
    create(quiet, 2);
    quiet.Alloc();
    quiet.Alloc();
    EXPECT_EQ(quiet.Alloc(), nullptr);

    MemPool<Thing> loud;
    create(loud, 3, MEMPOOL_THROW_WHEN_FULL);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(loud.Alloc(), nullptr);
    try {
        loud.Alloc();
        FAIL() << "no error when full";
    } catch (const RuntimeError& error) {
        // Checks only the prefix of the text: rfind from position 0 returns 0 exactly when the
        // text starts with it.
        EXPECT_EQ(std::string(error.text).rfind("E_OUTOFMEMORY(8007000eh)\r\n->capa:3\nmempool(", 0), 0u)
            << error.text;
    }
}

TEST(MemPool, StartsTheFirstSlotAtARandomWholeStride)
{
    std::set<std::ptrdiff_t> starts;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // Seeding twice with the same value lets the test draw the number that Create then draws:
        // if (rand() >> 12) & 7 is 3, the first slot starts 96 bytes into the block.
        std::srand(seed);
        const std::ptrdiff_t expected = ((std::rand() >> 12) & 7) * 32;
        std::srand(seed);
        MemPool<Odd> pool;
        create(pool, 3);
        const std::ptrdiff_t start = pool.first - static_cast<std::uint8_t*>(pool.block);
        EXPECT_EQ(start, expected) << seed;
        starts.insert(start);
        for (int i = 0; i < 3; ++i) {
            auto address = reinterpret_cast<std::uintptr_t>(pool.Alloc());
            EXPECT_EQ(address % 16, 0u);
            // Slots follow one another at the 32-byte stride from the first, each on a 16-byte
            // boundary.
            EXPECT_EQ(address - reinterpret_cast<std::uintptr_t>(pool.first), i * 32u);
        }
    }
    // Over 40 seeds the start must vary at least once, so it is not fixed.
    EXPECT_GT(starts.size(), 1u);
}

TEST(MemPool, DestroyIsIdempotentAndAnEmptyPoolGivesNothing)
{
    // A default pool has alignment 16, and Alloc and Destroy on it are harmless without Create.
    MemPool<Thing> never_created;
    EXPECT_EQ(never_created.alignment, 16u);
    EXPECT_EQ(never_created.Alloc(), nullptr);
    never_created.Destroy();

    MemPool<Thing> pool;
    create(pool, 2);
    pool.Alloc();
    pool.Destroy();
    EXPECT_EQ(pool.block, nullptr);
    EXPECT_EQ(pool.slots, nullptr);
    EXPECT_EQ(pool.active, nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr);
    // A second Destroy after the pointers are null does nothing.
    pool.Destroy();
}

TEST(MemPool, TheGenericFormTakesTheSizeAtRunTime)
{
    MemPoolDesc pool;
    pool.capacity = 4;
    pool.alignment = 8;
    ASSERT_EQ(mempool_create(pool, 36), S_OK);
    auto* a = static_cast<std::uint8_t*>(mempool_alloc(pool));
    auto* b = static_cast<std::uint8_t*>(mempool_alloc(pool));
    // Thirty-six bytes rounded up to the alignment of 8 give a stride of 40.
    EXPECT_EQ(b - a, 40);
    mempool_free(pool, a);
    EXPECT_EQ(mempool_alloc(pool), a);
}

TEST(MemPool, RejectsAnAlignmentThatIsNoPowerOfTwo)
{
    MemPoolDesc pool;
    pool.capacity = 4;
    pool.alignment = 12;
    // Twelve is not a power of two, so creation fails and the pool stays unusable: Alloc returns
    // null.
    EXPECT_EQ(mempool_create(pool, 16), E_INVALIDARG);
    EXPECT_EQ(mempool_alloc(pool), nullptr);
}
