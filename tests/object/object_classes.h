// Every pooled object class with its pool, capacity and code, in the pools' creation order.
#pragma once

#include "object/boss/boss_classes_local.h"
#include "object_fixture.h"

// One row for each pooled class: its display name, the pool's descriptor, how many objects the
// pool holds, the class code its objects carry, and a function that spawns one logged object from
// that pool.
struct ObjClassRow {
    const char* name;
    MemPoolDesc* pool;
    std::int32_t capacity;
    std::uint8_t class_code;
    GoBase* (*spawn)();
};

// The spawn lambda must convert to a plain function pointer, so it cannot capture; it reaches the
// pool through this instantiation's static. The static is set by the first call for each T, so a
// later call with another pool of the same T still spawns from the first pool.
template <typename T>
ObjClassRow obj_class_row(const char* name, MemPool<T>& pool, std::int32_t capacity, std::uint8_t class_code)
{
    // Each class has one pool, so the pool is found again from the type.
    static MemPool<T>* s_pool = &pool;
    return {name, &pool, capacity, class_code, []() -> GoBase* { return spawn(*s_pool); }};
}

// The boss classes from their family's list, each in a pool of one.
inline std::vector<ObjClassRow> obj_boss_classes()
{
    // Each boss row is matched against the type list by pool address, and its source text becomes
    // the row's name. A row whose pool matches no listed type adds nothing, so the result follows
    // the order of boss_game_classes.
    std::vector<ObjClassRow> rows;
    for (const BossClass& row : boss_game_classes())
        BossTypes::each([&]<typename Type>(Type) {
            if (row.pool.pool == &Type::pool)
                rows.push_back(obj_class_row(row.source, Type::pool, 1, row.info.class_code));
        });
    return rows;
}

inline const std::vector<ObjClassRow>& obj_classes()
{
    // Built once, on the first call. The class codes are not in ascending order (GoWndText, code
    // 22, comes after GoWndShop2, code 24), so code order must not be assumed.
    static const std::vector<ObjClassRow> rows = [] {
        std::vector<ObjClassRow> all = {
            obj_class_row("GoActor", g_pool_actor, 80, 1),
            obj_class_row("GoSkyBox", g_pool_skybox, 2, 18),
        };
        const std::vector<ObjClassRow> after_bosses = {
            obj_class_row("GoEffect", g_pool_effect, 256, 9),
            obj_class_row("GoEmotion", g_pool_emotion, 32, 10),
            obj_class_row("GoLocusSword", g_pool_locus_sword, 8, 11),
            obj_class_row("GoMesh", g_pool_mesh, 512, 13),
            obj_class_row("GoParticle", g_pool_particle, 2048, 14),
            obj_class_row("GoPopup", g_pool_popup, 32, 15),
            obj_class_row("GoScript", g_pool_script, 256, 16),
            obj_class_row("GoXx", g_pool_xx, 512, 19),
            obj_class_row("GoWndDemo", g_pool_wnddemo, 1, 20),
            obj_class_row("GoWndDialog", g_pool_wnddialog, 2, 21),
            obj_class_row("GoWndMain2", g_pool_wndmain2, 1, 23),
            obj_class_row("GoWndShop2", g_pool_wndshop2, 1, 24),
            obj_class_row("GoWndText", g_pool_wndtext, 1, 22),
            obj_class_row("GoWndZzz", g_pool_wndzzz, 1, 25),
        };
        // The bosses go between GoSkyBox and GoEffect; that placement follows the order in which
        // the pools are created.
        const std::vector<ObjClassRow> bosses = obj_boss_classes();
        all.insert(all.end(), bosses.begin(), bosses.end());
        all.insert(all.end(), after_bosses.begin(), after_bosses.end());
        return all;
    }();
    return rows;
}
