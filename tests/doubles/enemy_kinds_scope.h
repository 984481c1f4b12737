// Lends the enemy kinds' rows of a test to the enemy update while the guard lives; the game's rows
// are put back when it leaves scope.
#pragma once

#include "object/enemy/enemy.h"

class EnemyKindsScope {
public:
    explicit EnemyKindsScope(std::span<const EnemyKind, ACTOR_KIND_COUNT> rows) { enemy_install_kinds(rows); }
    ~EnemyKindsScope() { enemy_install_kinds(enemy_kinds()); }
    EnemyKindsScope(const EnemyKindsScope&) = delete;
    EnemyKindsScope& operator=(const EnemyKindsScope&) = delete;
};
