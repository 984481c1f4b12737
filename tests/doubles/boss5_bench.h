// GoBoss5's fixture on the boss bench: its arena (the open one unless a test asks for the small
// one), the effects it keeps alive, its hooks run alone on a whole tick, and its map objects.
#pragma once

#include "doubles/boss_world.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "object/boss/go_boss5_local.h"
#include "object/go_mesh.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <cstdint>

constexpr int BOSS5_SMALL_ARENA = 0;
constexpr int BOSS5_OPEN_ARENA = 1;

class GoBoss5Test : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS5, arena(), variant());
        for (std::int32_t effect : {75, 79, 231, 234, 276, 277, 278, 282})
            lasting_effect(effect);
        add_sound(190); // the wind-up's, which the class does not preload
        hero_pose({.position = {0.0f, 0.0f, -15.0f}});
    }
    virtual int arena() const { return BOSS5_OPEN_ARENA; }
    virtual BossModelVariant variant() const { return BossModelVariant::demo; }

    static GoBoss5& make(const D3DXVECTOR3& at = {}) { return boss_as<GoBoss5>(made_boss(at)); }
    static const BossHooks& hooks() { return boss_class(GO_CLASS_BOSS5)->hooks; }
    // The boss removed with every actor, shot and effect, so that a table's next case starts afresh.
    void next_case(GoBoss5& boss)
    {
        remove_boss(boss);
        clear_actors_and_objects();
        for (std::int32_t i = 0; i < g_pool_effect.count; ++i)
            go_kill(*static_cast<GoBase*>(g_pool_effect.active[i]));
        obj_sweep_dead();
    }
    static GoMesh& object(GoBoss5& boss, std::size_t slot) { return *boss.objects[slot].get(); }
    // The hero's position as the boss moved it.
    static D3DXVECTOR3 hero_at() { return matrix_position(g_player->world); }
    // The hero set at the point at once, as a pose would on the next step.
    void hero_to(const D3DXVECTOR3& at)
    {
        hero_pose({.position = at});
        matrix_set_position(g_player->world, at);
        g_player->push_velocity = D3DXVECTOR3();
    }
};

class GoBoss5SmallArenaTest : public GoBoss5Test {
protected:
    int arena() const override { return BOSS5_SMALL_ARENA; }
};
