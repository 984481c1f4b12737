// Multi-purpose objects over the physics world (floor at 0, the wall at x -6 over z 0..8, the pool
// round (5, -1.5) with its surface at 1), the chosen effects lasting so that each one made can be
// counted, and the hero at (-3, 0, -6) unless placed elsewhere; the tests step the objects themselves.
#pragma once

#include "doubles/boss_doubles.h"
#include "doubles/physics_world.h"
#include "gfx/effect_fixture.h"
#include "gfx/eft_new.h"
#include "gfx/g_ripple.h"
#include "lowlv/input/input_state.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cstdint>
#include <span>

class XxWorldTest : public PhysicsWorldTest {
protected:
    void SetUpWorld(std::span<const std::int32_t> lasting_effects,
                    const D3DXVECTOR3& hero_at = {-3.0f, 0.0f, -6.0f})
    {
        PhysicsWorldTest::SetUp();
        g_effect_list.assign(EFFECT_ID_COUNT, {});
        EftEmitter lasting;
        lasting.state.life = 100000;
        for (std::int32_t id : lasting_effects)
            eft_fixture_put(id, eft_fixture_single(lasting));
        m_hero = &physics_actor(ACTOR_CAST_HERO, hero_at, true);
        input_current_record() = {};
        math_rand_seed();
        g_paused = 0;
        g_draw_frame = 0;
    }
    void TearDown() override
    {
        obj_destroy_all();
        eft_free_list();
        g_boss_log.clear();
        PhysicsWorldTest::TearDown();
        std::ranges::fill(g_goxx_live_count, 0);
    }

    static std::int32_t ripples(RippleKind kind)
    {
        std::int32_t count = 0;
        for (std::int32_t i = 0; i < g_pool_ripple.count; ++i)
            count += static_cast<const Ripple*>(g_pool_ripple.active[i])->kind == kind;
        return count;
    }

    GoActor* m_hero = nullptr;
};
