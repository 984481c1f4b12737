// The registry of the enemy kinds: one row per kind, indexed by kind.
#include "object/enemy/enemy.h"

#include <array>
#include <cstddef>

namespace {

// The think of kind k copies row k - 3, except where kinds share a row.
struct SharedRow {
    std::int32_t kind;
    std::int16_t row;
};
constexpr SharedRow k_shared_rows[] = {{45, 2}, {56, 6}, {84, 75}};

constexpr auto k_enemy_kinds = [] {
    std::array<EnemyKind, ACTOR_KIND_COUNT> kinds{};
    for (std::int32_t kind = 0; kind < ACTOR_KIND_COUNT; ++kind)
        kinds[static_cast<std::size_t>(kind)].enemy_row =
            static_cast<std::int16_t>(kind < ACTOR_KIND_ENEMY_FIRST ? -1 : kind - ACTOR_KIND_ENEMY_FIRST);
    for (const SharedRow& shared : k_shared_rows)
        kinds[static_cast<std::size_t>(shared.kind)].enemy_row = shared.row;
    return kinds;
}();

} // namespace

std::span<const EnemyKind, ACTOR_KIND_COUNT> enemy_kinds()
{
    return k_enemy_kinds;
}

const EnemyKind& enemy_kind(std::int32_t kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return k_enemy_kinds[index < k_enemy_kinds.size() ? index : 0];
}
