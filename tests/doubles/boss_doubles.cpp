/*
 * Wraps each game boss class so its control block is logged to g_boss_log whenever it changes.
 * boss_logging_classes copies the game rows, swapping in a logging maker and an every_call hook;
 * boss_make_logging builds one boss directly. A logging maker is found by matching a row's pool to
 * a type's pool. boss_log_of filters the log by class and event.
 */
#include "doubles/boss_doubles.h"

#include "object/boss/boss_classes_local.h"
#include "object/obj_pools.h"

#include <cstring>

namespace {

bool same_block(const BossControl& a, const BossControl& b)
{
    // Compares raw bytes, padding included, so blocks equal field by field can still differ.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The block the object last logged: at its Init or at an update that found a change.
const BossControl* last_logged(std::uint32_t object_id)
{
    // Walks newest first, so the object's latest entry of any event wins.
    for (auto entry = g_boss_log.rbegin(); entry != g_boss_log.rend(); ++entry)
        if (entry->object_id == object_id) return &entry->control;
    return nullptr;
}

template <typename Type> GoBoss* make_logging()
{
    using Boss = typename Type::Class;
    // The logging wrapper must add no data, staying the size of the class it wraps.
    static_assert(sizeof(LoggingBoss<Boss>) == sizeof(Boss));
    LoggingBoss<Boss>* boss = obj_create<LoggingBoss<Boss>>(Type::pool);
    if (boss) boss->Init();
    return boss;
}

using BossMake = GoBoss* (*)();

// The maker of the class whose game row holds the code, its type found by the row's pool.
BossMake logging_create(std::uint8_t class_code)
{
    BossMake make = nullptr;
    for (const BossClass& row : boss_game_classes())
        BossTypes::each([&]<typename Type>(Type) {
            // The maker stays null when no row holds the code.
            if (row.info.class_code == class_code && row.pool.pool == &Type::pool) make = &make_logging<Type>;
        });
    return make;
}

} // namespace

void boss_log_control(const GoBoss& boss)
{
    const BossControl* logged = last_logged(boss.object_id);
    // Logs when the object has no earlier entry or its block changed since then.
    if (!logged || !same_block(*logged, boss.control))
        g_boss_log.push_back({BossEvent::control, boss.class_code, boss.object_id, boss.control});
}

std::vector<BossClass> boss_logging_classes()
{
    std::vector<BossClass> rows(boss_game_classes().begin(), boss_game_classes().end());
    for (BossClass& row : rows) {
        row.make = logging_create(row.info.class_code);
        row.hooks.every_call = [](GoBoss& boss) { boss_log_control(boss); };
    }
    return rows;
}

GoBoss* boss_make_logging(std::uint8_t class_code)
{
    const BossMake create = logging_create(class_code);
    // Null for a code that no game row holds.
    return create ? create() : nullptr;
}

std::vector<BossLogEntry> boss_log_of(std::uint8_t class_code, BossEvent event)
{
    std::vector<BossLogEntry> entries;
    for (const BossLogEntry& entry : g_boss_log)
        if (entry.class_code == class_code && entry.event == event) entries.push_back(entry);
    return entries;
}
