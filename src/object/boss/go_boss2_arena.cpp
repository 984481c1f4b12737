// GoBoss2's arena pieces: its projectiles, the bridge's tiles and their waves, and the statue
// commands.
#include "object/boss/boss_local.h"

#include "object/boss/boss_command.h"

bool boss2_spawn_projectile(GoBoss2&, std::int32_t, const D3DXVECTOR3&, const D3DXVECTOR3&, bool)
{
    return false;
}

void boss2_update_projectiles(GoBoss2&) {}

void boss2_free_held_projectiles(GoBoss2&) {}

void boss2_release_projectiles(GoBoss2&) {}

void boss2_start_wave(GoBoss2&, const D3DXVECTOR3&, std::int32_t) {}

bool boss2_build_floor(GoBoss2&)
{
    return true;
}

void boss2_update_floor(GoBoss2&) {}

void boss2_script_command(GoBoss& boss, std::uint32_t count, std::span<const ScriptWord> words)
{
    boss_control_command(boss, count, boss.control, words);
}
