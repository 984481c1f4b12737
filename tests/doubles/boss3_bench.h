// GoBoss3's fixture on the boss bench: its hooks, and its think alone on a whole tick of the
// battle.
#pragma once

#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/boss/go_boss3_local.h"

class GoBoss3Bench : public BossWorldTest {
protected:
    static const BossHooks& hooks() { return boss_class(GO_CLASS_BOSS3)->hooks; }
    // The think on a whole tick of one step, the battle running.
    static void think(GoBoss3& boss)
    {
        play_flag(GF_BATTLE) = 1;
        boss.tick_step = 1.0f;
        hook(hooks().think, boss);
    }
};
