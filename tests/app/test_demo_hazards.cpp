#include "game/g_play_state.h"
#include "game/g_settings.h"
#include "lib/demo_room.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The first map's show lays its dark-red pools once the platform is back: on the running game,
// with the first ini's blood level.
class DemoHazards : public SceneRoadPass {
protected:
    // The decals standing within the pools' reach of the show's point.
    static std::vector<GoXx*> pools()
    {
        std::vector<GoXx*> found;
        goxx_for_each_live(GOXX_GROUND_DECAL, [&](GoXx& decal) {
            const D3DXVECTOR3 at = matrix_position(decal.world);
            if ((decal.flags & GO_FLAG_DEAD) == 0 &&
                std::hypot(at.x - DEMO_HAZARD_POSITION[0], at.z - DEMO_HAZARD_POSITION[2]) < 2.0f)
                found.push_back(&decal);
        });
        return found;
    }

    static std::uint32_t pool_batch_triangles()
    {
        return g_tri_batches[0].count + g_tri_batches[1].count + g_tri_batches[2].count;
    }
};

TEST_F(DemoHazards, TheShowLaysFivePoolsThatDrawAndMarkTheHero)
{
    ASSERT_EQ(g_bloody_effect_level, 2) << "from the run's ini";
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    // Frames until the show's call.
    const MapVec floor_point{DEMO_HAZARD_POSITION[0], 0.0f, DEMO_HAZARD_POSITION[2]};
    Patch before{"the floor before the pools", floor_point};
    int frame = 0;
    for (; frame < 3000 && pools().empty(); ++frame) {
        // A read-back is slow; the floor there is still between two reads.
        if (frame % 4 == 0) {
            ASSERT_NO_FATAL_FAILURE(read_patch(before));
        }
        run_frame(k_tick);
    }
    ASSERT_EQ(pools().size(), 5u) << "after " << frame << " frames";

    // Every drawn frame copies the pools into the pool batches while they fade in and stay; the
    // show's zoom blur passes meanwhile.
    for (int i = 0; i < 90; ++i) {
        run_frame(k_tick);
        ASSERT_GT(pool_batch_triangles(), 0u) << i;
    }
    ASSERT_EQ(pools().size(), 5u) << "they stay";
    Patch after{"the pools", floor_point};
    ASSERT_NO_FATAL_FAILURE(read_patch(after));
    const PatchChange change = change_between(after, before);
    EXPECT_GT(change.changed, 8) << "the pools show on the floor";
    EXPECT_LT(change.blue_gain, 0) << "darker, not bluer";

    // The hero put in a pool steps into it.
    GoXx& pool = *pools()[0];
    const D3DXVECTOR3 at = matrix_position(pool.world);
    g_player->world._41 = at.x;
    g_player->world._43 = at.z;
    run_frame(k_tick);
    run_frame(k_tick);
    EXPECT_EQ(g_play_state.footprint_colour, 0x550A00u);
    EXPECT_EQ(g_player->footprint_count, 45);
}

} // namespace
