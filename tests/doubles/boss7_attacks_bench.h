// GoBoss7's attacks on the boss bench: the boss at its home in its first arena with the battle
// flag clear, so that its think chains nothing and a case starts the ranges and sets the fields it
// needs; the effects it starts kept alive; a body played onto a chosen frame.
#pragma once

#include "doubles/boss_world.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "gfx/go_effect.h"
#include "object/boss/go_boss7_local.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

inline const D3DXVECTOR3 BOSS7_HOME(0.0f, 0.0f, 14.0f);
inline const D3DXVECTOR3 BOSS7_HERO(0.0f, 0.0f, 5.0f);
// The effects GoBoss7 starts.
constexpr std::int32_t BOSS7_EFFECTS[] = {230, 239, 240, 241, 242, 245, 246, 325, 326, 330, 331, 336,
                                          339, 343, 344, 345, 346, 347, 348, 349, 350, 390, 397};

class GoBoss7AttacksTest : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS7, 0, variant());
        for (std::int32_t effect : BOSS7_EFFECTS)
            lasting_effect(effect);
        hero_pose({.position = BOSS7_HERO});
    }
    virtual BossModelVariant variant() const { return BossModelVariant::demo; }

    // The boss made at the difficulty, its battle flag clear.
    static GoBoss7& make(std::int32_t difficulty = 0)
    {
        play_flag(GF_DIFFICULTY) = static_cast<std::uint8_t>(difficulty);
        play_flag(GF_BATTLE) = 0;
        return boss_as<GoBoss7>(made_boss(BOSS7_HOME));
    }
    // The body starts the range and stands half a frame before `frame`, so that the next whole
    // tick's advance reaches it.
    static void stand_before(GoBoss7& boss, std::int32_t body, std::int32_t range, std::int32_t frame)
    {
        boss.SetPartAnimation(range, 0, body);
        model_anim_set_time(boss.bodies[body]->instance, static_cast<float>(frame) - 0.5f);
    }
    // Every effect, shot and emitter gone but the boss's parts, so that a case sees only what it
    // started.
    void clear_world(const GoBoss7& boss)
    {
        for (std::int32_t id : BOSS7_EFFECTS)
            for (GoEffect* effect : effects_of(id))
                go_kill(*effect);
        for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
            auto* object = static_cast<GoXx*>(g_pool_xx.active[i]);
            const auto part =
                std::find_if(std::begin(boss.part_slots), std::end(boss.part_slots),
                             [object](const ObjHandle<GoXx>& slot) { return slot.get() == object; });
            if (part == std::end(boss.part_slots)) go_kill(*object);
        }
        obj_sweep_dead();
        take_sounds();
    }
    // Where the body's named node stands now.
    static D3DXVECTOR3 node_at(const GoBoss7& boss, std::int32_t body, std::string_view name)
    {
        Model* model = boss.bodies[body]->instance.model;
        const D3DXMATRIX* matrix = model ? model_find_node_matrix(*model, name) : nullptr;
        EXPECT_NE(matrix, nullptr) << name;
        return matrix ? matrix_position(*matrix) : D3DXVECTOR3();
    }
    static std::size_t count(const std::vector<std::int32_t>& sounds, std::int32_t id)
    {
        return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), id));
    }
};
