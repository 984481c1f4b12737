// GoBoss2's arena pieces: the bridge's tiles.
#include "object/boss/boss_local.h"

#include "object/go_mesh.h"

bool boss2_floor_broken(const GoBoss2& boss)
{
    const std::int32_t count =
        std::min<std::int32_t>(boss.tile_count, static_cast<std::int32_t>(std::size(boss.tiles)));
    for (std::int32_t i = 0; i < count; ++i) {
        const Boss2Tile& tile = boss.tiles[i];
        if (!tile.edge && (tile.angle != 0.0f || !tile.mesh.get())) return true;
    }
    return false;
}
