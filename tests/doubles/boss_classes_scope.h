// Lends a test's boss class rows to the boss family while the guard lives; the game's rows are put
// back when it leaves scope.
#pragma once

#include "object/boss/boss_local.h"

#include <span>

class BossClassesScope {
public:
    explicit BossClassesScope(std::span<const BossClass> rows) { boss_install_classes(rows); }
    ~BossClassesScope() { boss_install_classes(boss_game_classes()); }
    BossClassesScope(const BossClassesScope&) = delete;
    BossClassesScope& operator=(const BossClassesScope&) = delete;
};
