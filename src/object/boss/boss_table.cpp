// The one list of the boss classes, and the pools they live in.
#include "object/boss/boss_local.h"

#include <array>

MemPool<GoBoss1> g_pool_boss1;
MemPool<GoBoss2> g_pool_boss2;
MemPool<GoBoss3> g_pool_boss3;
MemPool<GoBoss4> g_pool_boss4;
MemPool<GoBoss5> g_pool_boss5;
MemPool<GoBoss7> g_pool_boss7;
MemPool<GoBoss8> g_pool_boss8;

namespace {

constexpr std::uint32_t k_boss7_part_hit = 0x2;

// In the class order every walk over the bosses keeps.
constexpr BossClass k_boss_classes[] = {
    {{GO_CLASS_BOSS1, 0, 4, 0xFF300038, 2.5f, 0}, obj_pool_row(g_pool_boss1, 1, GO_CLASS_BOSS1)},
    {{GO_CLASS_BOSS2, 1, 2, 0xFF481C28, 0.5f, 0}, obj_pool_row(g_pool_boss2, 1, GO_CLASS_BOSS2)},
    {{GO_CLASS_BOSS3, 2, 6, 0, 0.0f, 0}, obj_pool_row(g_pool_boss3, 1, GO_CLASS_BOSS3)},
    {{GO_CLASS_BOSS4, 3, 4, 0, 0.0f, 0}, obj_pool_row(g_pool_boss4, 1, GO_CLASS_BOSS4)},
    {{GO_CLASS_BOSS5, 4, 4, 0xFF2C0038, 0.5f, 0}, obj_pool_row(g_pool_boss5, 1, GO_CLASS_BOSS5)},
    {{GO_CLASS_BOSS7, 6, 35, 0xFF2C0038, 0.5f, k_boss7_part_hit},
     obj_pool_row(g_pool_boss7, 1, GO_CLASS_BOSS7)},
    {{GO_CLASS_BOSS8, 7, 1, 0, 0.0f, 0}, obj_pool_row(g_pool_boss8, 1, GO_CLASS_BOSS8)},
};
constexpr std::size_t k_class_count = std::size(k_boss_classes);

constexpr std::array<ObjPoolRow, k_class_count> k_pool_rows = [] {
    std::array<ObjPoolRow, k_class_count> rows{};
    for (std::size_t i = 0; i < k_class_count; ++i)
        rows[i] = k_boss_classes[i].pool;
    return rows;
}();

constexpr std::array<MemPoolDesc*, k_class_count> k_pools = [] {
    std::array<MemPoolDesc*, k_class_count> pools{};
    for (std::size_t i = 0; i < k_class_count; ++i)
        pools[i] = k_boss_classes[i].pool.pool;
    return pools;
}();

} // namespace

const BossClass* boss_class(std::uint8_t class_code)
{
    for (const BossClass& row : k_boss_classes)
        if (row.info.class_code == class_code) return &row;
    return nullptr;
}

std::span<const BossClass> boss_classes()
{
    return k_boss_classes;
}

std::span<MemPoolDesc* const> boss_pools()
{
    return k_pools;
}

std::span<const ObjPoolRow> boss_pool_rows()
{
    return k_pool_rows;
}
