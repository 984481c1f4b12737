// The boss classes as types, each with its pool, in the table's order: for code that must name a
// class's type to make it (a stand-in made in the class's pool). The table checks that it lists
// the same pools in the same order, so a class is added here with its row.
#pragma once

#include "object/boss/go_boss1_local.h"
#include "object/boss/go_boss2_local.h"
#include "object/boss/go_boss3_local.h"
#include "object/boss/go_boss4_local.h"
#include "object/boss/go_boss5_local.h"
#include "object/boss/go_boss7_local.h"
#include "object/boss/go_boss8_local.h"

#include <array>
#include <cstddef>

template <typename Boss, MemPool<Boss>& Pool> struct BossType {
    using Class = Boss;
    static constexpr MemPool<Boss>& pool = Pool;
};

template <typename... Types> struct BossTypeList {
    static constexpr std::size_t size = sizeof...(Types);
    static constexpr std::array<const MemPoolDesc*, size> pools = {&Types::pool...};
    // Calls visit(BossType{}) for each class, in order.
    template <typename Visit> static void each(Visit&& visit) { (visit(Types{}), ...); }
};

using BossTypes = BossTypeList<BossType<GoBoss1, g_pool_boss1>, BossType<GoBoss2, g_pool_boss2>,
                               BossType<GoBoss3, g_pool_boss3>, BossType<GoBoss4, g_pool_boss4>,
                               BossType<GoBoss5, g_pool_boss5>, BossType<GoBoss7, g_pool_boss7>,
                               BossType<GoBoss8, g_pool_boss8>>;
