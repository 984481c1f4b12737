// GoBoss7 on the boss bench: its first arena (or the last, where it is fought in its second-arena
// form), the boss made at its home, its hooks run alone on a whole tick, and the think's fields set
// directly where a case starts in a later phase.
#pragma once

#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "object/boss/go_boss7_local.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <cstdint>

inline const D3DXVECTOR3 BOSS7_BENCH_HOME(0.0f, 0.0f, 14.0f);
constexpr int BOSS7_FIRST_ARENA = 0;
constexpr int BOSS7_LAST_ARENA = 1;

class GoBoss7Test : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS7, arena(), variant());
        hero_pose({.position = {0.0f, 0.0f, 5.0f}});
    }
    virtual int arena() const { return BOSS7_FIRST_ARENA; }
    virtual BossModelVariant variant() const { return BossModelVariant::demo; }

    // The boss made at its home with the battle flag as given.
    static GoBoss7& make(bool battle = false, const D3DXVECTOR3& at = BOSS7_BENCH_HOME)
    {
        play_flag(GF_BATTLE) = battle ? 1 : 0;
        return boss_as<GoBoss7>(made_boss(at));
    }
    static const BossHooks& hooks() { return boss_class(GO_CLASS_BOSS7)->hooks; }
    // The hook alone on a step of the length, whole or not.
    static void hook(void (*run)(GoBoss&), GoBoss7& boss, bool whole = true, float step = 1.0f)
    {
        g_frame_step = step;
        g_whole_tick = whole ? 1 : 0;
        run(boss);
        g_whole_tick = 0;
    }
    // The think alone on a whole tick.
    static void think(GoBoss7& boss) { hook(hooks().think, boss); }
    // The body's range at its end, as if it had played out.
    static void end_range(GoBoss7& boss, std::int32_t body, std::int32_t range)
    {
        boss.SetPartAnimation(range, 0, body);
        BossBody& played = *boss.bodies[body];
        model_anim_set_time(played.instance, played.instance.range_end);
        played.instance.state |= MODEL_STATE_ENDED;
    }
    // The hero set at the point at once.
    void hero_to(const D3DXVECTOR3& at)
    {
        hero_pose({.position = at});
        matrix_set_position(g_player->world, at);
    }
};

class GoBoss7LastArenaTest : public GoBoss7Test {
protected:
    int arena() const override { return BOSS7_LAST_ARENA; }
};
