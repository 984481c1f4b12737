/*
 * Covers the render queue: fixed-size rows that rq_alloc fills with typed items, the serial and
 * depth helpers that make sort keys, rq_sort's descending order with wrap-around comparisons, and
 * renderer_draw_frame walking the rows into callbacks and device draws. RenderQueueRows works on
 * the game row layout without a device. The draw cases record each callback's row, keys, bound
 * render target and draw count so far in g_calls. They also build quads whose vertex x names them,
 * so draw records can be traced back to quads. reference_sort spells out the
 * partition-and-insertion order that rq_sort is checked against.
 */
#include "renderer_fixture.h"

#include "scenegraph/renderer_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// ---- Rows without a device --------------------------------------------------------------------
class RenderQueueRows : public ::testing::Test {
protected:
    // Every case relies on the capacities of the RQ_GAME_ROWS layout; the rows are freed after
    // each test.
    void SetUp() override { ASSERT_TRUE(rq_create_rows(RQ_GAME_ROWS)); }
    void TearDown() override { rq_free_rows(); }
};

// How many items of one kind fit into an empty row.
int fill(int row, RqItemType type, std::uint32_t size)
{
    // Allocates until rq_alloc refuses. On a cleared row, the count is how many items of that size
    // the row holds.
    int count = 0;
    while (rq_alloc(row, type, size))
        ++count;
    return count;
}

TEST_F(RenderQueueRows, HoldTheItemsTheirCapacityCountsInTheGameLayout)
{
    // Row, item type and size to fill with, and how many items fit.
    struct Case {
        int row;
        RqItemType type;
        std::uint32_t size;
        int fits;
    };
    // Row 11 holds 245760 bytes, as the mesh case shows: 245760 / 52 gives 4726 meshes and 245760
    // / 36 gives 6826 callbacks, with the remainders unused. Row 12 takes 32 items of 40 bytes,
    // and some rows take one item of a kind or none.
    const Case cases[] = {
        {0, RQ_TYPE_MODEL_NODE, RQ_SIZE_MODEL_NODE, 1},
        {0, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK, 0},
        {3, RQ_TYPE_MODEL_NODE, RQ_SIZE_MODEL_NODE, 1},
        {7, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK, 0},
        {4, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK, 1},
        {5, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK, 455},
        {9, RQ_TYPE_QUAD, RQ_SIZE_QUAD, 731},
        {11, RQ_TYPE_MESH, RQ_SIZE_MESH, 4726},
        {11, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK, 6826},
        {13, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK, 142},
        {12, RQ_TYPE_MODEL_NODE, 40, 32},
    };
    for (const Case& c : cases) {
        // Clears the rows between cases so each fill starts from an empty row.
        rq_clear_rows();
        EXPECT_EQ(fill(c.row, c.type, c.size), c.fits) << "row " << c.row << " type " << int(c.type);
    }
}

// Fills the row with model nodes of chosen sizes until exactly `room` bytes are left.
void leave_room(int row, std::uint32_t room)
{
    // Uses model-node items because their size can be chosen. Free bytes are counted unsigned, so
    // room must not exceed what is free.
    auto left = [row] { return g_rq_rows[row].capacity - g_rq_rows[row].used; };
    // Takes 255-byte items while 255 plus one minimal item would still remain above room, so the
    // tail is never left smaller than a model node.
    while (left() - room >= 255 + RQ_SIZE_MODEL_NODE)
        ASSERT_NE(rq_alloc(row, RQ_TYPE_MODEL_NODE, 255), nullptr);
    std::uint32_t rest = left() - room;
    // A remainder over 255 is split into a sized item plus a last item of RQ_SIZE_MODEL_NODE
    // bytes; a smaller remainder goes into one item.
    if (rest > 255) {
        ASSERT_NE(rq_alloc(row, RQ_TYPE_MODEL_NODE, rest - RQ_SIZE_MODEL_NODE), nullptr);
        rest = RQ_SIZE_MODEL_NODE;
    }
    if (rest > 0) {
        ASSERT_NE(rq_alloc(row, RQ_TYPE_MODEL_NODE, rest), nullptr);
    }
    // ASSERT in a void helper ends only the helper; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(left(), room);
}

TEST_F(RenderQueueRows, TakeAnItemOnlyWhenItsWholeSizeIsLeft)
{
    // With exactly 36 bytes free, a 36-byte callback fits and fills the row to capacity.
    leave_room(8, 36);
    EXPECT_NE(rq_alloc(8, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK), nullptr) << "exactly 36 left";
    EXPECT_EQ(g_rq_rows[8].used, g_rq_rows[8].capacity);

    rq_clear_rows();
    // With 32 free the callback is refused and nothing is taken. A model node still fits, so
    // RQ_SIZE_MODEL_NODE is at most 32.
    leave_room(8, 32);
    EXPECT_EQ(rq_alloc(8, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK), nullptr) << "32 left";
    EXPECT_EQ(g_rq_rows[8].used, g_rq_rows[8].capacity - 32) << "a refused item takes nothing";
    EXPECT_NE(rq_alloc(8, RQ_TYPE_MODEL_NODE, RQ_SIZE_MODEL_NODE), nullptr);
}

TEST_F(RenderQueueRows, AllocWritesTheHeaderAndZeroesTheRest)
{
    // Asks for 40 bytes, four more than the callback record. The header records the requested 40.
    auto* item = reinterpret_cast<RqCallbackItem*>(rq_alloc(13, RQ_TYPE_CALLBACK, 40));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->header.size, 40);
    EXPECT_EQ(item->header.type, RQ_TYPE_CALLBACK);
    EXPECT_EQ(item->header.reserved, 0);
    EXPECT_EQ(item->header.draw_flags, 0);
    EXPECT_EQ(item->callback, nullptr);
    // Zeros sized to cover the extra field plus the four trailing bytes.
    const std::uint8_t zeros[4 + sizeof item->extra] = {};
    EXPECT_EQ(std::memcmp(item->extra, zeros, sizeof item->extra), 0);
    // The four bytes past the record are the caller's too.
    EXPECT_EQ(std::memcmp(item + 1, zeros, 4), 0);
    EXPECT_EQ(g_rq_rows[13].used, 40u);
}

TEST_F(RenderQueueRows, AllocRefusesWhatIsNoItem)
{
    struct Case {
        int row;
        int type;
        std::uint32_t size;
    };
    // Rows -1 and 14 lie outside rows 0 to 13. Sizes 0, 11 and 35 are below a callback's 36, 27 is
    // too small for a quad, and 51 is one short of a mesh's 52. 256 and 292 are past 255, and type
    // 4 is no known type.
    const Case cases[] = {
        {-1, RQ_TYPE_CALLBACK, 36},  {14, RQ_TYPE_CALLBACK, 36},
        {13, RQ_TYPE_CALLBACK, 0},   {13, RQ_TYPE_CALLBACK, 11},
        {13, RQ_TYPE_CALLBACK, 35},  {13, RQ_TYPE_QUAD, 27},
        {13, RQ_TYPE_MESH, 51},      {13, RQ_TYPE_CALLBACK, 256},
        {13, RQ_TYPE_CALLBACK, 292}, {13, 4, 36},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rq_alloc(c.row, static_cast<RqItemType>(c.type), c.size), nullptr)
            << "row " << c.row << " type " << c.type << " size " << c.size;
    // None of the refused requests took any bytes of row 13.
    EXPECT_EQ(g_rq_rows[13].used, 0u);
}

TEST_F(RenderQueueRows, MeshRequestsShrinkToWhatFitsInRow11)
{
    // A request for 5000 meshes shrinks to the 4726 that fit, and the granted count is written
    // back through the reference.
    std::uint32_t all = 5000;
    RqMeshItem* items = rq_alloc_meshes(all);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(all, 245760u / 52u);
    EXPECT_EQ(g_rq_rows[RQ_ROW_MESHES].used, all * 52);

    rq_clear_rows();
    // Takes 36-byte callbacks until fewer than 36 + 3 * 52 = 192 bytes are left. The last one
    // leaves between 156 and 191, room for exactly three meshes.
    while (g_rq_rows[RQ_ROW_MESHES].capacity - g_rq_rows[RQ_ROW_MESHES].used >= 36 + 3 * 52)
        ASSERT_NE(rq_alloc(RQ_ROW_MESHES, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK), nullptr);
    std::uint32_t count = 5;
    items = rq_alloc_meshes(count);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(count, 3u);
    // Each granted mesh gets its own header of RQ_SIZE_MESH and RQ_TYPE_MESH.
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(items[i].header.size, RQ_SIZE_MESH);
        EXPECT_EQ(items[i].header.type, RQ_TYPE_MESH);
    }

    // Takes single meshes until none fits. The failing call sets count to 0, and a request for
    // zero is refused.
    count = 1;
    while (rq_alloc_meshes(count))
        count = 1;
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rq_alloc_meshes(count), nullptr);
}

TEST(RenderQueueKeys, SerialTakesTheLow24BitsAndAdvances)
{
    // rq_next_serial returns the low 24 bits of a global counter and then advances it; from
    // RQ_SERIAL_START the first two serials are 273 and 274.
    g_rq_serial = RQ_SERIAL_START;
    EXPECT_EQ(rq_next_serial(), 273u);
    EXPECT_EQ(rq_next_serial(), 274u);
    // 0x1FFFFFF returns 0xFFFFFF; the next value, 0x2000000, has low 24 bits of 0.
    g_rq_serial = 0x1FFFFFF;
    EXPECT_EQ(rq_next_serial(), 0xFFFFFFu);
    EXPECT_EQ(rq_next_serial(), 0u);
    // Restored so later tests see the starting serial.
    g_rq_serial = RQ_SERIAL_START;
}

TEST(RenderQueueKeys, DepthKeysTruncateAndSaturateAsX86Does)
{
    // The key is the squared distance times 10000, truncated toward zero: 2.5 gives 25000, and
    // 0.00019 gives 1.9, so 1. 214748.3 gives 2147483008 because the product rounds to the nearest
    // float. 463.5 squared is 214832.25, whose key would pass INT32_MAX; it, infinity and NaN all
    // give INT32_MIN, the value x86's truncating conversion returns for out-of-range input.
    const std::pair<float, std::int32_t> cases[] = {
        {0.0f, 0},
        {1.0f, 10000},
        {2.5f, 25000},
        {0.00019f, 1},
        {214748.3f, 2147483008},
        {463.5f * 463.5f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
        {-1.0f, -10000},
    };
    for (const auto& [d2, key] : cases)
        EXPECT_EQ(rq_depth_key(d2), key) << d2;
    // rq_float_to_key on its own: -2^31 is exact, 2147483520 is the largest float below 2^31, and
    // -1.9 truncates toward zero to -1.
    EXPECT_EQ(rq_float_to_key(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(rq_float_to_key(2147483520.0f), 2147483520);
    EXPECT_EQ(rq_float_to_key(-1.9f), -1);
}

// ---- Sorting -------------------------------------------------------------------------------------
std::vector<RenderQueueItem> items_of(std::initializer_list<std::pair<std::int32_t, std::uint32_t>> keys)
{
    // Builds callback-sized items from pairs given key1 first, while the item's own fields list
    // key0 first.
    std::vector<RenderQueueItem> items;
    for (const auto& [key1, key0] : keys)
        items.push_back({key0, key1, RQ_SIZE_CALLBACK, RQ_TYPE_CALLBACK, 0, 0});
    return items;
}

// Sorts pointers to the items and reads their keys back in sorted order as (key1, key0).
std::vector<std::pair<std::int32_t, std::uint32_t>> sorted_keys(std::vector<RenderQueueItem>& items,
                                                                std::uint32_t mode)
{
    std::vector<RenderQueueItem*> pointers;
    for (RenderQueueItem& item : items)
        pointers.push_back(&item);
    rq_sort(pointers, mode);
    std::vector<std::pair<std::int32_t, std::uint32_t>> keys;
    for (const RenderQueueItem* item : pointers)
        keys.emplace_back(item->key1, item->key0);
    return keys;
}

using Keys = std::vector<std::pair<std::int32_t, std::uint32_t>>; // (key1, key0)

TEST(RenderQueueSort, OrdersEachModeDescendingWithWrapAroundKeys)
{
    // RQ_SORT_KEY1 orders by key1 descending with key0 breaking ties, so 9 comes first, then key0
    // 3 before 1. RQ_SORT_KEY0 swaps the two roles.
    auto items = items_of({{5, 1}, {5, 3}, {9, 0}});
    EXPECT_EQ(sorted_keys(items, RQ_SORT_KEY1), (Keys{{9, 0}, {5, 3}, {5, 1}}));
    items = items_of({{5, 1}, {5, 3}, {9, 0}});
    EXPECT_EQ(sorted_keys(items, RQ_SORT_KEY0), (Keys{{5, 3}, {5, 1}, {9, 0}}));
    items = items_of({{1, 7}, {3, 7}, {2, 7}});
    EXPECT_EQ(sorted_keys(items, RQ_SORT_KEY0), (Keys{{3, 7}, {2, 7}, {1, 7}})) << "ties by key1";
    // 1 - 0xFFFFFFFF wraps to 2: the key just past the wrap is the larger.
    items = items_of({{0, 0xFFFFFFFF}, {0, 1}});
    EXPECT_EQ(sorted_keys(items, RQ_SORT_KEY0), (Keys{{0, 1}, {0, 0xFFFFFFFF}}));
    // INT32_MIN - 1 wraps to INT32_MAX.
    items = items_of({{1, 0}, {INT32_MIN, 0}});
    EXPECT_EQ(sorted_keys(items, RQ_SORT_KEY1), (Keys{{INT32_MIN, 0}, {1, 0}}));
}

TEST(RenderQueueSort, SmallPartsKeepEqualItemsInTheirOrder)
{
    // Eight items stay under the partition threshold, so insertion sort alone runs and keeps the
    // seven 4s in their order behind the 9.
    auto items = items_of({{4, 0}, {4, 0}, {9, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}});
    std::vector<RenderQueueItem*> pointers;
    for (RenderQueueItem& item : items)
        pointers.push_back(&item);
    rq_sort(pointers, RQ_SORT_KEY1);
    const std::vector<RenderQueueItem*> expected = {&items[2], &items[0], &items[1], &items[3],
                                                    &items[4], &items[5], &items[6], &items[7]};
    EXPECT_EQ(pointers, expected);
}

// Above 8 items the partition moves items equal to the pivot: the 9 swaps with the first item,
// which carries the first 5 past the second, and the frame draws them in that order. A long row of
// such ties keeps the same order however the sort goes about it.
TEST(RenderQueueSort, LargePartsOrderEqualItemsAsThePartitionLeavesThem)
{
    for (std::size_t size : {10u, 600u}) {
        // Every item has key1 5 except the third, which has 9, and the last, which has 1.
        std::vector<RenderQueueItem> items(size, {0, 5, RQ_SIZE_CALLBACK, RQ_TYPE_CALLBACK, 0, 0});
        items[2].key1 = 9;
        items.back().key1 = 1;
        std::vector<RenderQueueItem*> pointers;
        for (RenderQueueItem& item : items)
            pointers.push_back(&item);
        std::vector<RenderQueueItem*> expected = pointers;
        // For 10 items the pivot is item 5, key1 5. Items 0 and 1 stay as equals, and item 2 is
        // larger, so it swaps into place 0 and sends item 0 to place 2. The last item swaps with
        // itself into the smaller part.
        std::swap(expected[0], expected[2]);
        rq_sort(pointers, RQ_SORT_KEY1);
        EXPECT_EQ(pointers, expected) << size << " items";
    }
}

// The order the frame draws a row in, spelled out plainly: the middle item as pivot, three parts,
// parts of 8 or fewer by insertion.
bool reference_larger(const RenderQueueItem& a, const RenderQueueItem& b, std::uint32_t mode)
{
    const auto key0 = static_cast<std::int32_t>(a.key0 - b.key0);
    // key1 is subtracted as unsigned so the wrap is defined, then read back as signed.
    const auto key1 =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(a.key1) - static_cast<std::uint32_t>(b.key1));
    const std::int32_t first = mode == RQ_SORT_KEY0 ? key0 : key1;
    return first != 0 ? first > 0 : (mode == RQ_SORT_KEY0 ? key1 : key0) > 0;
}

// Quicksort on the middle item: [0, larger_end) collects larger items, [larger_end, i) equal ones
// and [smaller_begin, end) smaller ones. The larger part recurses, the smaller part loops, and
// equal items stay where the scan left them.
void reference_sort(std::span<RenderQueueItem*> items, std::uint32_t mode)
{
    while (items.size() > 8) {
        // The pivot is copied by value because the swaps below may move the item it came from.
        const RenderQueueItem pivot = *items[items.size() / 2];
        std::size_t larger_end = 0, i = 0, smaller_begin = items.size();
        while (i < smaller_begin) {
            if (reference_larger(*items[i], pivot, mode))
                std::swap(items[larger_end++], items[i++]);
            else if (reference_larger(pivot, *items[i], mode))
                std::swap(items[i], items[--smaller_begin]);
            else
                ++i;
        }
        reference_sort(items.first(larger_end), mode);
        items = items.subspan(smaller_begin);
    }
    // Parts of 8 or fewer get an insertion sort that moves an item back only past strictly smaller
    // ones, so equal items keep their order.
    for (std::size_t i = 1; i < items.size(); ++i)
        for (std::size_t j = i; j > 0 && reference_larger(*items[j], *items[j - 1], mode); --j)
            std::swap(items[j], items[j - 1]);
}

TEST(RenderQueueSort, LongRowsTakeTheReferenceOrder)
{
    using Keys = std::pair<std::uint32_t, std::int32_t>;
    struct Row {
        const char* name;
        // Generates an item's keys from its index; captureless lambdas convert to this pointer. In
        // this scope Keys is (key0, key1), the reverse of the outer alias.
        Keys (*keys)(std::size_t at, std::mt19937& random);
    };
    const Row rows[] = {
        {"distinct depths",
         [](std::size_t at, std::mt19937& random) {
             return Keys{static_cast<std::uint32_t>(at), static_cast<std::int32_t>(random() % 100000000)};
         }},
        {"ties in both keys, never side by side",
         [](std::size_t at, std::mt19937&) {
             // Keys at % 4 and at / 4 % 100 repeat four indices apart, never next to each other.
             return Keys{static_cast<std::uint32_t>(at % 4), static_cast<std::int32_t>(at / 4 % 100)};
         }},
        {"serials across the wrap",
         [](std::size_t at, std::mt19937& random) {
             // key0 runs from 0xFFFFFF00 up to 511 higher, so some values wrap past 0xFFFFFFFF to
             // small numbers.
             return Keys{0xFFFFFF00u + static_cast<std::uint32_t>(random() % 512),
                         static_cast<std::int32_t>(at)};
         }},
        {"depths out of range",
         [](std::size_t at, std::mt19937& random) {
             // About one depth in eight is INT32_MIN, the key out-of-range depths become.
             return Keys{static_cast<std::uint32_t>(at),
                         random() % 8 ? static_cast<std::int32_t>(random() % 1000) : INT32_MIN};
         }},
        {"keys over the whole range",
         [](std::size_t, std::mt19937& random) {
             // Keys over the whole range, where the signed-difference comparison is not
             // transitive.
             return Keys{static_cast<std::uint32_t>(random()), static_cast<std::int32_t>(random())};
         }},
    };
    // Fixed seed, so every run checks the same rows.
    std::mt19937 random(3);
    for (const Row& row : rows) {
        for (std::uint32_t mode : {RQ_SORT_KEY0, RQ_SORT_KEY1}) {
            // 1000 items force several partition rounds before insertion sort takes over.
            std::vector<RenderQueueItem> items(1000);
            for (std::size_t at = 0; at < items.size(); ++at)
                std::tie(items[at].key0, items[at].key1) = row.keys(at, random);
            std::vector<RenderQueueItem*> pointers;
            for (RenderQueueItem& item : items)
                pointers.push_back(&item);
            std::vector<RenderQueueItem*> expected = pointers;
            // Both sorts must give the same permutation, not merely the same key order.
            reference_sort(expected, mode);
            rq_sort(pointers, mode);
            EXPECT_EQ(pointers, expected) << row.name << ", mode " << mode;
        }
    }
}

// Rows of distinct keys have one order, whichever way they are sorted: by depth, with ties broken by
// the serial, and by serials that wrap around past 0xFFFFFFFF.
TEST(RenderQueueSort, LongRowsOfDistinctKeysSortDescending)
{
    std::mt19937 random(5);
    for (std::uint32_t mode : {RQ_SORT_KEY0, RQ_SORT_KEY1}) {
        std::vector<RenderQueueItem> items(1000);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto at = static_cast<std::uint32_t>(i);
            // In RQ_SORT_KEY0 mode key0 runs from 0xFFFFFE00 upward, wrapping past zero up to
            // 0x1E7, with key1 fixed. The spread is far below 2^31, so the wrapped comparison
            // orders them consistently. In RQ_SORT_KEY1 mode key1 = at / 3 ties in threes, broken
            // by key0 = at.
            items[i].key0 = mode == RQ_SORT_KEY0 ? 0xFFFFFE00u + at : at;
            items[i].key1 = mode == RQ_SORT_KEY0 ? 7 : static_cast<std::int32_t>(at / 3);
        }
        std::shuffle(items.begin(), items.end(), random);
        std::vector<RenderQueueItem*> pointers;
        for (RenderQueueItem& item : items)
            pointers.push_back(&item);
        rq_sort(pointers, mode);
        for (std::size_t i = 0; i < pointers.size(); ++i) {
            // Descending order puts index 999 - i at place i, so the wrapped keys, small as plain
            // numbers, come first in RQ_SORT_KEY0 mode.
            const std::uint32_t expected_key0 = mode == RQ_SORT_KEY0 ? 0xFFFFFE00u + 999 - i : 999 - i;
            ASSERT_EQ(pointers[i]->key0, expected_key0) << "mode " << mode << ", place " << i;
        }
    }
}

TEST(RenderQueueSort, LargeRowsMatchAReferenceOrder)
{
    std::mt19937 random(7);
    for (std::uint32_t mode : {RQ_SORT_KEY0, RQ_SORT_KEY1}) {
        std::vector<RenderQueueItem> items(RQ_MAX_ITEMS);
        for (RenderQueueItem& item : items) {
            // key0 below 64 and key1 below 10^6 never wrap. The wrap-around order then equals
            // plain descending order on 64-bit pairs, which is_sorted can check.
            item.key0 = random() % 64; // many ties
            item.key1 = static_cast<std::int32_t>(random() % 1000000);
        }
        // Copies item 0 over every even index of the first half, making runs of items equal in
        // both keys.
        for (std::size_t i = 0; i < items.size() / 2; i += 2) // and runs of items equal in both keys
            items[i] = items[0];
        std::vector<RenderQueueItem*> pointers;
        for (RenderQueueItem& item : items)
            pointers.push_back(&item);
        rq_sort(pointers, mode);
        auto key = [mode](const RenderQueueItem* item) {
            return mode == RQ_SORT_KEY0 ? std::pair<std::int64_t, std::int64_t>(item->key0, item->key1)
                                        : std::pair<std::int64_t, std::int64_t>(item->key1, item->key0);
        };
        EXPECT_TRUE(std::is_sorted(
            pointers.begin(), pointers.end(),
            [&](const RenderQueueItem* a, const RenderQueueItem* b) { return key(a) > key(b); }))
            << "mode " << mode;
        // Sorting the pointers by address and finding no equal neighbours shows that no item
        // appears twice.
        std::sort(pointers.begin(), pointers.end());
        EXPECT_EQ(std::adjacent_find(pointers.begin(), pointers.end()), pointers.end()) << "an item got lost";
    }
}

// Keys spread over the whole range order inconsistently under the wrap-around rule; the sort
// still only permutes the items.
TEST(RenderQueueSort, InconsistentKeysOnlyPermuteTheItems)
{
    std::mt19937 random(11);
    std::vector<RenderQueueItem> items(RQ_MAX_ITEMS);
    for (RenderQueueItem& item : items) {
        item.key0 = random();
        item.key1 = static_cast<std::int32_t>(random());
    }
    std::vector<RenderQueueItem*> pointers;
    for (RenderQueueItem& item : items)
        pointers.push_back(&item);
    rq_sort(pointers, RQ_SORT_KEY1);
    std::sort(pointers.begin(), pointers.end());
    EXPECT_EQ(std::adjacent_find(pointers.begin(), pointers.end()), pointers.end());
    // With no duplicates, finding the lowest and highest addresses at the array's two ends
    // confirms the sorted pointers still cover the array.
    EXPECT_EQ(pointers.front(), &items.front());
    EXPECT_EQ(pointers.back(), &items.back());
}

// ---- Drawing through the device ---------------------------------------------------------------
struct Call {
    // What one callback saw: its row, passed through user, its keys, the render target bound when
    // it ran, and how many draws the device seam had logged by then.
    int row;
    std::uint32_t key0;
    std::int32_t key1;
    IDirect3DSurface8* target;
    std::size_t draws_before;
};
// Global because callbacks receive only the item and the user pointer; cleared in
// RenderQueueDraw::SetUp.
std::vector<Call> g_calls;

void record_call(RenderQueueItem* item, void* user)
{
    g_calls.push_back({static_cast<int>(reinterpret_cast<std::intptr_t>(user)), item->key0, item->key1,
                       d3d8_device_state(*g_d3d_device).render_target, d3d8_seam_draws().size()});
}

// Records like record_call, then clears prepass_active, which ends the pre-pass after this item.
void end_prepass(RenderQueueItem* item, void* user)
{
    record_call(item, user);
    g_frame_effects.prepass_active = false;
}

// Stores the row number in user so record_call can report it; returns null when the row refuses
// the item.
RqCallbackItem* queue_callback(int row, std::uint32_t key0, std::int32_t key1,
                               RqCallback callback = record_call)
{
    auto* item = reinterpret_cast<RqCallbackItem*>(rq_alloc(row, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK));
    if (!item) return nullptr;
    item->header.key0 = key0;
    item->header.key1 = key1;
    item->callback = callback;
    item->user = reinterpret_cast<void*>(static_cast<std::intptr_t>(row));
    return item;
}

// A managed 4x4 texture, released when the test ends.
struct TestTexture {
    // Created with EXPECT because a constructor cannot return early; the destructor releases the
    // texture only if one was made.
    IDirect3DTexture8* texture = nullptr;
    TestTexture()
    {
        EXPECT_EQ(g_d3d_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
    }
    ~TestTexture()
    {
        if (texture) texture->Release();
    }
};

class RenderQueueDraw : public RendererTest {
protected:
    // g_calls is global, so each test starts it empty; the quads' world matrix is identity.
    void SetUp() override
    {
        RendererTest::SetUp();
        g_calls.clear();
        D3DXMatrixIdentity(&m_world);
    }

    // A quad of four distinct vertices whose x tells which quad it is.
    RqQuadItem* queue_quad(int row, std::uint32_t key0, std::int32_t key1, IDirect3DTexture8* texture)
    {
        auto* item = reinterpret_cast<RqQuadItem*>(rq_alloc(row, RQ_TYPE_QUAD, RQ_SIZE_QUAD));
        if (!item) return nullptr;
        // Each quad's vertices live in their own inner vector. The item keeps a pointer to that
        // data, which moving the outer vector's elements does not change.
        std::vector<QuadVertex>& v = m_vertices.emplace_back(4);
        // x is the 1-based count of quads queued so far.
        float x = static_cast<float>(m_vertices.size());
        for (int i = 0; i < 4; ++i)
            v[i] = {x, static_cast<float>(i), 0.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f};
        item->header.key0 = key0;
        item->header.key1 = key1;
        item->material = 0x0C41;
        item->world = &m_world;
        item->texture = texture;
        item->vertices = v.data();
        return item;
    }

    // The x of the first vertex a draw of the world-quad buffer used.
    static float first_quad_x(const D3D8DrawRecord& draw)
    {
        const IDirect3DVertexBuffer8* buffer = draw.state.streams[0].buffer;
        QuadVertex vertex;
        // Reads the vertex the draw starts at from the seam's copy of the buffer bytes.
        std::memcpy(&vertex, d3d8_buffer_data(*buffer) + draw.state.base_vertex * sizeof(QuadVertex),
                    sizeof vertex);
        return vertex.x;
    }

    D3DXMATRIX m_world;
    std::vector<std::vector<QuadVertex>> m_vertices;
};

TEST_F(RenderQueueDraw, RowsDrawInOrderEachSortedByItsMode)
{
    // Callbacks in rows 13, 6 and 4 are queued out of order, and the frame runs the rows in
    // ascending order. Row 6 comes out by key1 descending with key0 breaking the tie; row 13 comes
    // out by key0, putting RQ_LAYER_HUD ahead of RQ_LAYER_FPS.
    ASSERT_NE(queue_callback(13, RQ_LAYER_FPS, 0), nullptr);
    ASSERT_NE(queue_callback(13, RQ_LAYER_HUD, 0), nullptr);
    ASSERT_NE(queue_callback(6, 1, 5), nullptr);
    ASSERT_NE(queue_callback(6, 3, 5), nullptr);
    ASSERT_NE(queue_callback(6, 0, 9), nullptr);
    ASSERT_NE(queue_callback(4, 0, 0), nullptr);
    renderer_draw_frame();

    std::vector<std::tuple<int, std::uint32_t, std::int32_t>> order;
    for (const Call& call : g_calls)
        order.emplace_back(call.row, call.key0, call.key1);
    const std::vector<std::tuple<int, std::uint32_t, std::int32_t>> expected = {
        {4, 0, 0}, {6, 0, 9}, {6, 3, 5}, {6, 1, 5}, {13, RQ_LAYER_HUD, 0}, {13, RQ_LAYER_FPS, 0}};
    EXPECT_EQ(order, expected);
}

TEST_F(RenderQueueDraw, TriangleBatchesGoBetweenRows5And6AndScreenPassesBetween12And13)
{
    // One triangle in the first batch and a nonzero afterimage alpha give those passes one draw
    // each.
    BatchVertex* v = g_tri_batches[0].vertices.get();
    for (int i = 0; i < 3; ++i)
        v[i] = {static_cast<float>(i), 0.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f};
    g_tri_batches[0].count = 1;
    g_frame_effects.afterimage_alpha = 0.5f;
    queue_callback(5, 0, 0);
    queue_callback(6, 0, 0);
    queue_callback(12, 0, 0);
    queue_callback(13, 0, 0);
    renderer_draw_frame();

    ASSERT_EQ(g_calls.size(), 4u);
    // Draw counts around each callback place the batch between rows 5 and 6, nothing between 6 and
    // 12, and the afterimage between 12 and 13.
    EXPECT_EQ(g_calls[1].draws_before - g_calls[0].draws_before, 1u) << "the batch after row 5";
    EXPECT_EQ(g_calls[2].draws_before, g_calls[1].draws_before);
    EXPECT_EQ(g_calls[3].draws_before - g_calls[2].draws_before, 1u) << "the afterimage after row 12";
}

TEST_F(RenderQueueDraw, QuadsOfOneKeyDrawAsBatchesOf128WithTheFirstQuadsTexture)
{
    TestTexture first, others;
    // 130 quads share one key0 while key1 falls from 1000, so the sort keeps them in queue order.
    // Only quads 0 and 128, the first of each batch, carry the texture being checked.
    for (int i = 0; i < 130; ++i)
        ASSERT_NE(queue_quad(9, 42, 1000 - i, i == 0 || i == 128 ? first.texture : others.texture), nullptr);
    renderer_draw_frame();

    // At 128 quads per batch, 130 quads make two draws, of 128 and 2.
    ASSERT_EQ(draws().size(), 2u);
    const UINT batch_quads[] = {128, 2};
    for (std::size_t d = 0; d < 2; ++d) {
        const D3D8DrawRecord& draw = draws()[d];
        UINT quads = batch_quads[d];
        EXPECT_EQ(draw.call.type, D3DPT_TRIANGLELIST);
        EXPECT_TRUE(draw.call.indexed);
        EXPECT_EQ(draw.call.min_index, 0u);
        // Each quad is 4 vertices and 2 triangles, drawn from the world-quad buffer with a 28-byte
        // stride.
        EXPECT_EQ(draw.call.vertex_count, 4 * quads);
        EXPECT_EQ(draw.call.start, 0u);
        EXPECT_EQ(draw.call.primitive_count, 2 * quads);
        EXPECT_EQ(draw.state.textures[0], first.texture);
        EXPECT_EQ(draw.state.indices, g_renderer_ibs[RIB_QUADS].indices);
        EXPECT_EQ(draw.state.streams[0].buffer, g_renderer_vbs[RVB_WORLD_QUAD].vertices);
        EXPECT_EQ(draw.state.streams[0].stride, 28u);
        EXPECT_EQ(draw.state.render[D3DRS_TEXTUREFACTOR], 0xFFFFFFFFu);
        EXPECT_EQ(draw.state.base_vertex, 0u) << "512 vertices, then 512 + 8, restart the buffer";
    }
    // x is 1-based, so 129 is quad index 128, the first of the second batch.
    EXPECT_EQ(first_quad_x(draws()[1]), 129.0f) << "the second batch starts at quad 129";
}

// A long run of quads goes out in pieces the world-quad buffer holds, each from its own first quad.
TEST_F(RenderQueueDraw, WorldQuadsLongerThanTheBufferDrawInPieces)
{
    TestTexture texture;
    // 300 quads whose x is their 0-based index.
    std::vector<QuadVertex> quads(4 * 300);
    for (std::size_t i = 0; i < quads.size(); ++i)
        quads[i] = {static_cast<float>(i / 4), 0.0f, 0.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f};
    rq_draw_world_quads(0x0C41, m_world, texture.texture, quads);
    // Three vertices make no whole quad, so this call draws nothing.
    rq_draw_world_quads(0x0C41, m_world, texture.texture, std::span(quads).first(3));

    ASSERT_EQ(draws().size(), 3u) << "three vertices are no quad";
    // 300 = 128 + 128 + 44.
    const UINT pieces[] = {128, 128, 44};
    for (std::size_t d = 0; d < 3; ++d) {
        EXPECT_EQ(draws()[d].call.primitive_count, 2 * pieces[d]);
        EXPECT_EQ(draws()[d].state.indices, g_renderer_ibs[RIB_QUADS].indices);
        EXPECT_EQ(draws()[d].state.textures[0], texture.texture);
    }
    // Each piece fills the buffer from its start again, so the last one's vertices are left there.
    EXPECT_EQ(first_quad_x(draws()[2]), 256.0f) << "the last piece starts at quad 256";
}

TEST_F(RenderQueueDraw, AQuadBatchStopsAtAnotherKeyOrAnotherType)
{
    // Row 13 sorts by key0 descending, so the four key-9 items come before the key-8 quad.
    TestTexture a, b;
    queue_quad(13, 9, 0, a.texture);
    queue_quad(13, 9, 0, b.texture); // same key: drawn with a's texture
    queue_callback(13, 9, 0);        // same key, another type
    queue_quad(13, 9, 0, b.texture);
    queue_quad(13, 8, 0, a.texture);
    renderer_draw_frame();

    // The first two quads share one draw of 4 triangles with a's texture. The callback breaks the
    // run and runs after that draw; the third quad then draws alone with b, and the key-8 quad
    // with a.
    ASSERT_EQ(draws().size(), 3u);
    EXPECT_EQ(draws()[0].call.primitive_count, 4u);
    EXPECT_EQ(draws()[0].state.textures[0], a.texture);
    EXPECT_EQ(draws()[1].call.primitive_count, 2u);
    EXPECT_EQ(draws()[1].state.textures[0], b.texture);
    EXPECT_EQ(draws()[2].state.textures[0], a.texture);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].draws_before, 1u);
}

TEST_F(RenderQueueDraw, AFailedQuadLockSkipsOnlyThatBatch)
{
    TestTexture texture;
    queue_quad(13, 2, 0, texture.texture);
    queue_quad(13, 1, 0, texture.texture);
    // Only the first lock fails. The key0 2 quad, drawn first, loses its batch, while quad 2, with
    // key0 1, still draws.
    d3d8_seam_fail(D3D8Call::Lock, D3DERR_INVALIDCALL);
    renderer_draw_frame();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(first_quad_x(draws()[0]), 2.0f);
    // The quad buffer is left unlocked after the failed lock.
    EXPECT_FALSE(g_renderer_vbs[RVB_WORLD_QUAD].locked);
}

TEST_F(RenderQueueDraw, OnlyTheFirst4096ItemsOfARowAreDrawn)
{
    // 5000 callbacks in row 11, with key1 rising with i.
    for (int i = 0; i < 5000; ++i)
        ASSERT_NE(queue_callback(11, 0, i), nullptr);
    renderer_draw_frame();
    ASSERT_EQ(g_calls.size(), RQ_MAX_ITEMS);
    std::int32_t highest = 0;
    for (const Call& call : g_calls)
        highest = std::max(highest, call.key1);
    // Only the first 4096 queued, keys 0 to 4095, are drawn; sorted by key1 descending, the first
    // call has 4095.
    EXPECT_EQ(highest, 4095) << "the first items in walking order";
    EXPECT_EQ(g_calls.front().key1, 4095) << "sorted by depth";
}

TEST_F(RenderQueueDraw, APrepassCallbackEndsThePrepassButNotTheMainPass)
{
    // Starts a frame that asks for a pre-pass, with multisampling set to 4.
    g_frame_effects.prepass_request = true;
    renderer_reset_frame_state();
    renderer_begin_frame(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    g_device_settings.settings.multisample_type = 4;
    // Rows 5, 6, 8 and 13, with end_prepass first in row 6.
    queue_callback(5, 0, 0);
    queue_callback(6, 0, 0, end_prepass);
    queue_callback(6, 0, 0); // same row, after the one that ends the pre-pass
    queue_callback(8, 0, 0);
    queue_callback(13, 0, 0);
    renderer_draw_frame();

    std::vector<std::pair<int, IDirect3DSurface8*>> seen;
    for (const Call& call : g_calls)
        seen.emplace_back(call.row, call.target);
    IDirect3DSurface8* prepass = g_renderer_surfaces.prepass_surface;
    IDirect3DSurface8* back = g_renderer_surfaces.back_buffer;
    // The pre-pass draws into its own surface until end_prepass clears prepass_active, so the
    // second row-6 callback does not run there. The main pass then runs every row again into the
    // back buffer, end_prepass included.
    const std::vector<std::pair<int, IDirect3DSurface8*>> expected = {
        {5, prepass}, {6, prepass}, {5, back}, {6, back}, {6, back}, {8, back}, {13, back}};
    EXPECT_EQ(seen, expected);
    // Afterwards the back buffer is bound, the multisample setting is back at 4, and the request
    // is cleared.
    EXPECT_EQ(state().render_target, back);
    EXPECT_EQ(g_render_target, RT_BACK_BUFFER);
    EXPECT_EQ(g_device_settings.settings.multisample_type, 4u);
    EXPECT_FALSE(g_frame_effects.prepass_request) << "the game asks again for the next frame";
}

TEST_F(RenderQueueDraw, ThePrepassDrawsIntoItsTargetWithMultisamplingOff)
{
    g_frame_effects.prepass_request = true;
    renderer_reset_frame_state();
    // Multisampling is set and allowed by the caps, which the pre-pass must still turn off.
    g_device_settings.settings.multisample_type = 4;
    g_device_settings.settings.caps_multisampling = 1;
    TestTexture texture;
    queue_quad(1, 0, 0, texture.texture)->material = 0x0C01; // opaque: multisampled when allowed
    renderer_draw_frame();

    // Two draws of the one quad: first the pre-pass, into its own surface and depth buffer with
    // antialiasing off, then the main pass, into the back buffer.
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].state.render_target, g_renderer_surfaces.prepass_surface);
    EXPECT_EQ(draws()[0].state.depth_stencil, g_renderer_surfaces.prepass_depth);
    EXPECT_EQ(draws()[0].state.render[D3DRS_MULTISAMPLEANTIALIAS], FALSE);
    EXPECT_EQ(draws()[1].state.render_target, g_renderer_surfaces.back_buffer);
}

} // namespace
