// GoBoss4's fixture on the boss bench: its arena, the effects it starts kept alive, its hooks
// run alone on steps of a chosen length, and its legs observed.
#pragma once

#include "doubles/boss_world.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "object/boss/go_boss4_local.h"
#include "object/go_mesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

inline const D3DXVECTOR3 BOSS4_HOME(35.0f, 10.0f, 34.0f);
// The half size of the floor a test may lay at the home's height round it.
constexpr float BOSS4_HOME_FLOOR_HALF = 4.0f;

class GoBoss4Test : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS4, 0, variant());
        for (std::int32_t effect : {66, 68, 69, 70, 71, 72, 84, 85, 224, 225, 226, 229, 283, 284, 285})
            lasting_effect(effect);
        hero_pose({.position = {35.0f, 10.0f, 12.0f}});
    }
    virtual BossModelVariant variant() const { return BossModelVariant::demo; }

    static GoBoss4& make() { return boss_as<GoBoss4>(made_boss(BOSS4_HOME)); }
    // The arena's floor at y 10 round the home, as the demo's arena lays it: the bench's own
    // floors lie 10 lower, where the beast's shadow (its row's ground is 10) shows nothing.
    static GoMesh& floor_under_home() { return add_floor(BOSS4_HOME, BOSS4_HOME_FLOOR_HALF); }
    static const BossHooks& hooks() { return boss_class(GO_CLASS_BOSS4)->hooks; }
    // The legs' update alone on a step of the length.
    static void update_legs(GoBoss4& boss, float length = 1.0f)
    {
        g_frame_step = length;
        boss.UpdateLegs();
        g_frame_step = 1.0f;
    }
    // A live leg: its slot, its mesh, its state and fixed flag, and its base point.
    struct LegSeen {
        std::size_t slot;
        const GoMesh* mesh;
        std::int32_t state;
        std::uint8_t fixed;
        D3DXVECTOR3 at;
    };
    // The live legs, lowest slot first.
    static std::vector<LegSeen> live_legs(const GoBoss4& boss)
    {
        std::vector<LegSeen> legs;
        for (std::size_t i = 0; i < BOSS4_LEG_SLOTS; ++i) {
            const Boss4Leg& leg = boss.legs[i];
            if (const GoMesh* mesh = leg.mesh.get())
                legs.push_back({i, mesh, leg.state, leg.fixed, matrix_position(leg.base)});
        }
        return legs;
    }
    static GoMesh& leg_mesh(GoBoss4& boss, std::size_t slot) { return *boss.legs[slot].mesh.get(); }
    // The next draws arranged.
    using Draw = EnemyWorldDraw;
    // The camera south of the point and above it, looking at it.
    static void look_at(const D3DXVECTOR3& at) { view_from(at + D3DXVECTOR3(0.0f, 10.0f, -20.0f), at); }
    // The boss's pose taken at its place, as the frame's update takes it.
    static void pose(GoBoss4& boss) { model_instance_update(boss.body.instance, boss.world, boss.rotation); }
    // The think on one whole tick of step 1.
    static void think(GoBoss4& boss) { hook(hooks().think, boss); }
    // The state's range started and ended, so that the next think chooses.
    static void ended(GoBoss4& boss, std::int32_t state)
    {
        boss.StartState(state);
        boss.body.instance.state |= MODEL_STATE_ENDED;
    }
    // A leg raised at the point on the floor, its slot.
    static std::size_t raise(GoBoss4& boss, float x, float z, std::uint8_t fixed = 0)
    {
        std::size_t slot = 0;
        while (slot < BOSS4_LEG_SLOTS && boss.legs[slot].mesh.get())
            ++slot;
        EXPECT_EQ(boss.SpawnMapObject(0, x, 10.0f, z, 1.0f, fixed), 1) << x << " " << z;
        return slot;
    }
};
