// The demo game played in process from the first room, once the camera's tour is over and the
// hero is free: the rooms, the halls and their enemies as a player meets them.
#pragma once

#include "game/g_play_state.h"
#include "lib/demo_road.h"
#include "lib/demo_scenes.h"
#include "lib/map_writer.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "platform/dinput.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

inline float demo_flat_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

class DemoPlayPass : public SceneRoadPass {
public:
    static GoActor& hero() { return *g_player; }

    static GoActor* first_of_cast(std::int32_t cast)
    {
        for (GoActor* actor : live_objects(g_pool_actor))
            if (actor->cast == cast) return actor;
        return nullptr;
    }
    static int count_of_cast(std::int32_t cast)
    {
        int count = 0;
        for (GoActor* actor : live_objects(g_pool_actor))
            count += actor->cast == cast ? 1 : 0;
        return count;
    }

    // Every stage of the road won, as a player who has been along it holds them: each door the road
    // seals opens at its scene's next entry.
    static void win_the_road()
    {
        for (const DemoRoadStage& stage : demo_road())
            play_flag(demo_road_won_flag(stage.scene_id)) = 1;
    }

    // The hero put at the point on the floor, facing as it did.
    static void hold_hero_at(float x, float z)
    {
        actor_set_position(D3DXVECTOR3(x, 0.5f, z), hero(), hero().facing);
    }

    // The hero put `distance` behind the enemy along its own attack heading, so that the enemy
    // stands straight ahead of its swing.
    static void face_from(const GoActor& enemy, float distance)
    {
        const float heading = hero().attack_facing;
        const D3DXVECTOR3 at = actor_position(enemy) -
                               D3DXVECTOR3(std::cos(heading) * distance, 0.0f, std::sin(heading) * distance);
        actor_set_position(at + D3DXVECTOR3(0.0f, 0.5f, 0.0f), hero(), hero().facing);
    }

    // Frames run with the hero kept at full HP: a hero hurt in a frame shows it after the frame.
    void run_unharmed(int frames = 1)
    {
        for (int frame = 0; frame < frames; ++frame) {
            keep_hero_whole();
            run_frame(k_tick);
        }
    }
    // Unharmed frames until `done` holds after one, at most `frames`; whether it came to hold.
    bool run_unharmed_until(const std::function<bool()>& done, int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            run_unharmed();
            if (done()) return true;
        }
        return false;
    }

    // The hero, stood a unit before a doorway, walks toward it for 90 frames.
    void walk_at(const MapVec& before, float facing)
    {
        actor_set_position(D3DXVECTOR3(before[0], before[1], before[2]), hero(), facing);
        run_unharmed();
        const BYTE key = key_toward(facing);
        for (int frame = 0; frame < 90; ++frame) {
            dinput_seam_queue_keys({key});
            run_unharmed();
        }
        dinput_seam_queue_keys({});
    }

    void enter_second_map()
    {
        play_flag(DEMO_NEXT_MAP_FLAG) = 1;
        ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 300));
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    }

protected:
    using SceneRoadPass::SceneRoadPass;

    void SetUp() override
    {
        SceneRoadPass::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(enter_first_map());
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    }
};
