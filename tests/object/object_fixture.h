// Objects of every class that log their updates and deletions, on pools made for each test.
#pragma once

#include "core/timer.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "gfx/go_emotion.h"
#include "gfx/go_locus_sword.h"
#include "gfx/go_particle.h"
#include "gfx/go_popup.h"
#include "object/actor/go_actor.h"
#include "object/boss/boss_local.h"
#include "object/go_mesh.h"
#include "object/go_script.h"
#include "object/go_skybox.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddemo.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndshop2.h"
#include "object/wnd/go_wndtext.h"
#include "object/wnd/go_wndzzz.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

enum class ObjEvent { updated, deleted };

struct ObjLogEntry {
    ObjEvent event;
    std::uint8_t class_code;
    std::uint32_t object_id;
    bool operator==(const ObjLogEntry&) const = default;
};

inline std::vector<ObjLogEntry> g_obj_log;
// Runs in every logged update once it is logged, so a test sees the world as the object saw it.
inline std::function<void(GoBase&)> g_obj_update_hook;

// The update a logged object notes.
inline void obj_log_update(GoBase& object)
{
    g_obj_log.push_back({ObjEvent::updated, object.class_code, object.object_id});
    if (g_obj_update_hook) g_obj_update_hook(object);
}

template <typename Base> class LoggedUpdate : public Base {
public:
    void Update() override { obj_log_update(*this); }
};
// A boss runs the one frame and never an update of its own: the rows of logged_boss_classes note
// its update in the frame's first step.
template <typename Base>
requires std::is_base_of_v<GoBoss, Base>
class LoggedUpdate<Base> : public Base {
};

// The game's boss rows whose first step notes the update as a logged object's, then runs the
// class's own first step.
inline std::vector<BossClass> logged_boss_classes()
{
    std::vector<BossClass> rows(boss_game_classes().begin(), boss_game_classes().end());
    for (BossClass& row : rows)
        row.hooks.every_call = [](GoBoss& boss) {
            obj_log_update(boss);
            for (const BossClass& game : boss_game_classes())
                if (game.info.class_code == boss.class_code && game.hooks.every_call) game.hooks.every_call(boss);
        };
    return rows;
}

// A class of the game with a logging update and destructor, and not a byte more, so it fits
// its class's pool slot.
template <typename Base> class Logged final : public LoggedUpdate<Base> {
public:
    ~Logged() override { g_obj_log.push_back({ObjEvent::deleted, this->class_code, this->object_id}); }
};

// An object of the pool's class from the pool; null when it is full.
template <typename T> Logged<T>* spawn(MemPool<T>& pool)
{
    static_assert(sizeof(Logged<T>) == sizeof(T));
    return obj_create<Logged<T>>(pool);
}

inline void kill(GoBase& object)
{
    go_kill(object);
}

// The objects a pool holds, in its list order.
inline std::vector<GoBase*> pool_objects(const MemPoolDesc& pool)
{
    std::vector<GoBase*> objects;
    for (std::int32_t i = 0; i < pool.count; ++i)
        objects.push_back(static_cast<GoBase*>(pool.active[i]));
    return objects;
}

// The multi-purpose objects of one subtype, dead ones too, in the pool's list order.
inline std::vector<GoXx*> xx_objects_of(GoXxSubtype subtype)
{
    std::vector<GoXx*> found;
    for (GoBase* object : pool_objects(g_pool_xx))
        if (object->role == subtype) found.push_back(static_cast<GoXx*>(object));
    return found;
}

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(obj_create_pools(), S_OK);
        g_obj_log.clear();
    }
    void TearDown() override
    {
        g_obj_update_hook = nullptr;
        obj_destroy_all();
        obj_destroy_pools();
        g_obj_log.clear();
    }

    // The kind of step the objects' next update sees: a whole tick or not, drawn or not, and its
    // length in ticks.
    static void step(bool whole, bool drawn, float length = 1.0f)
    {
        g_whole_tick = whole;
        g_draw_frame = drawn;
        g_frame_step = length;
    }
};
