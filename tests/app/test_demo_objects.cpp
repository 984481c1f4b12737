// The event scripts' objects in the demo's two rooms, on the running game: the first room's lens
// flare, glows, motes, the elder's likeness on the platform over its paling shadow and the
// ladder up the ledge; the second room's rain, pool wakes, fog bank and mirror floor.
#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_scene_map.h"
#include "gfx/g_gfx.h"
#include "gfx/g_ripple.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"
#include "scenegraph/queued_items.h"
#include "scenegraph/renderer.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

namespace {

GoXx* first_of(GoXxSubtype subtype)
{
    GoXx* found = nullptr;
    goxx_for_each_live(subtype, [&](GoXx& object) {
        if (!(object.flags & GO_FLAG_DEAD)) found = &object;
    });
    return found;
}

bool events_running()
{
    return std::any_of(std::begin(g_event_lock_count), std::end(g_event_lock_count),
                       [](std::int32_t count) { return count != 0; });
}

class DemoObjects : public SceneRoadPass {
protected:
    // Frames of one tick, turning an event's pages with the action key every eighth; `seen` looks
    // after each frame.
    template <typename Seen> void run_frames(int frames, Seen seen)
    {
        for (int frame = 0; frame < frames; ++frame) {
            if (frame % 8 == 7) {
                dinput_seam_queue_keys({k_key_z});
                dinput_seam_queue_keys({});
            }
            run_frame(k_tick);
            seen();
        }
    }
    void run_frames(int frames)
    {
        run_frames(frames, [] {});
    }
};

// The first room's start script dresses the room: a lens flare, a glow at the crystal and one at
// the torch, motes, the platform's floor shadow and the ladder; the show puts the elder's likeness
// on the platform, whose shadow pales as it rises and darkens again as it comes back.
TEST_F(DemoObjects, TheFirstRoomsFlareGlowsMotesLikenessAndPalingShadow)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    run_frames(10);
    EXPECT_EQ(g_goxx_live_count[GOXX_LENS_FLARE], 1);
    EXPECT_EQ(g_goxx_live_count[GOXX_GLOW_SPRITE], 2);
    EXPECT_EQ(g_goxx_live_count[GOXX_SCRIPT_MOTES], 1);
    EXPECT_EQ(g_goxx_live_count[GOXX_MOVER], 1);
    GoXx* shadow = first_of(GOXX_FLOOR_SHADOW);
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(shadow->area<FloorShadow>().model, nullptr) << "the shadow model loads";
    const auto shadow_items = queued_items<RqCallbackItem>(9, RQ_TYPE_CALLBACK);
    EXPECT_TRUE(std::any_of(shadow_items.begin(), shadow_items.end(),
                            [&](const RqCallbackItem* item) { return item->user == shadow; }));

    // Frames until the platform has been up and come back down, its pages turned as they come.
    const GoMesh* platform = scene_find_mesh("platform");
    ASSERT_NE(platform, nullptr);
    const float rest = platform->world._42;
    float palest = 1.0f, highest = rest, likeness_highest = rest;
    const auto back_down = [&] { return palest < 0.9f && shadow->area<FloorShadow>().alpha > 0.949f; };
    int frames = 0;
    for (; frames < 3000 && !back_down(); frames += 10)
        run_frames(10, [&] {
            palest = std::min(palest, shadow->area<FloorShadow>().alpha);
            highest = std::max(highest, platform->world._42);
            if (const GoXx* likeness = first_of(GOXX_NODE_SPRITE))
                likeness_highest =
                    std::max(likeness_highest, likeness->area<NodeSprite>().sprite.params.position.y);
        });
    ASSERT_TRUE(back_down()) << "after " << frames << " frames";
    // A tenth paler for every unit the platform rose above where it stood when the room began.
    EXPECT_GT(highest - rest, 1.0f);
    EXPECT_NEAR(palest, 1.0f - (highest - rest) * 0.1f, 0.005f);
    // The likeness stands on the platform's node, and rode up with it, whether or not the camera
    // saw the platform.
    const GoXx* likeness = first_of(GOXX_NODE_SPRITE);
    ASSERT_NE(likeness, nullptr);
    const D3DXVECTOR3& on = likeness->area<NodeSprite>().sprite.params.position;
    EXPECT_NEAR(likeness_highest, highest, 0.06f);
    EXPECT_NEAR(on.y, platform->world._42, 0.06f);
    EXPECT_NEAR(on.x, platform->world._41, 1e-3f);
    EXPECT_NEAR(on.z, platform->world._43, 1e-3f);
    EXPECT_GT(g_goxx_live_count[GOXX_SPRITE_PARTICLE], 0) << "the motes";
}

// The hero put at the ladder's foot and pushing toward the ledge climbs to its top, in the
// room's first second and a half, before the elder's talk holds the world.
TEST_F(DemoObjects, TheHeroClimbsTheLadderPushingTowardTheLedge)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    run_frame(k_tick);
    ASSERT_FALSE(events_running());
    const GoXx* ladder = first_of(GOXX_MOVER);
    ASSERT_NE(ladder, nullptr);
    const float toward = ladder->area<Mover>().params.direction;

    GoActor& hero = *g_player;
    hero.world._41 = DEMO_LADDER_ENTRY[0];
    hero.world._42 = DEMO_LADDER_ENTRY[1] + hero.foot_offset;
    hero.world._43 = DEMO_LADDER_ENTRY[2];
    run_frame(k_tick);
    run_frame(k_tick);
    for (int i = 0; i < 70 && ladder->area<Mover>().progress < 1.0f; ++i) {
        dinput_seam_queue_keys(keys_toward(toward));
        run_frame(k_tick);
    }
    dinput_seam_queue_keys({});
    run_frame(k_tick);
    ASSERT_FALSE(events_running());
    EXPECT_NEAR(hero.world._42, DEMO_LADDER_END[1] + hero.foot_offset, 0.05f);
    EXPECT_NEAR(hero.world._43, DEMO_LADDER_END[2], 0.05f);
}

// In the second room the rain's rings fill the ripple pool, the ripple line's wakes stand in the
// pool, the fog bank keeps before the camera and the mirror floor fills the render-texture batch.
TEST_F(DemoObjects, TheSecondRoomsRainWakesFogAndMirror)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    play_flag(DEMO_NEXT_MAP_FLAG) = 1;
    ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 300));
    run_frames(150);

    EXPECT_EQ(g_goxx_live_count[GOXX_SCRIPT_EFFECT], 1) << "the rain";
    int wakes_in_pool = 0, rings = 0;
    for (std::int32_t i = 0; i < g_pool_ripple.count; ++i) {
        const auto& ripple = *static_cast<const Ripple*>(g_pool_ripple.active[i]);
        wakes_in_pool += ripple.kind == RIPPLE_WAKE &&
                         std::fabs(ripple.position.x - DEMO_POOL_CENTRE[0]) < DEMO_POOL_HALF &&
                         std::fabs(ripple.position.z - DEMO_POOL_CENTRE[2]) < DEMO_POOL_HALF;
        rings += ripple.kind == RIPPLE_RING;
    }
    EXPECT_GT(wakes_in_pool, 0);
    // Eight drops a tick, a ring each where they land: the pool is near full of them.
    EXPECT_GT(rings, RIPPLE_POOL_SIZE * 3 / 4);

    GoXx* fog = first_of(GOXX_SCRIPT_FOG);
    ASSERT_NE(fog, nullptr);
    const ScriptWeather& weather = fog->area<ScriptWeather>();
    const GoXx* particle = weather.particle.get();
    ASSERT_NE(particle, nullptr);
    const D3DXVECTOR3 from_target = matrix_position(particle->world) - g_camera_state.target;
    const D3DXVECTOR3 expected = weather.fog_offset + weather.drift;
    EXPECT_NEAR(from_target.x, expected.x, 0.05f);
    EXPECT_NEAR(from_target.z, expected.z, 0.05f);

    EXPECT_EQ(g_goxx_live_count[GOXX_MIRROR_FLOOR], 1);
    EXPECT_GT(g_tri_batches[GFX_RENDER_TEXTURE_BATCH].count, 0u) << "the mirror's triangles";
}

// The frame read back where the two glows stand, at the crystal and the torch, against the next
// frame without them.
TEST_F(DemoObjects, TheGlowsInkTheFrameWhereTheyStand)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    run_frames(30);
    std::vector<GoXx*> glows;
    goxx_for_each_live(GOXX_GLOW_SPRITE, [&](GoXx& object) { glows.push_back(&object); });
    ASSERT_EQ(glows.size(), 2u);
    std::vector<Patch> with;
    for (GoXx* glow : glows) {
        const D3DXVECTOR3& at = glow->area<GlowSprite>().params.position;
        with.push_back(
            {glow->area<GlowSprite>().params.variant == 0 ? "crystal" : "torch", {at.x, at.y, at.z}});
        ASSERT_NO_FATAL_FAILURE(read_patch(with.back()));
    }
    for (GoXx* glow : glows)
        go_kill(*glow);
    run_frame(k_tick);
    for (const Patch& patch : with) {
        Patch without = patch;
        ASSERT_NO_FATAL_FAILURE(read_patch(without));
        EXPECT_GT(change_between(patch, without).changed, 8) << patch.what;
    }
}

// The frame read back on the floor under the hanging prop, against the next frame without the
// mirror floor: the prop seen from below lies there. The weather and the prop's own shadow, other
// pictures over the same floor, are taken away so that only the mirror's changes between the two.
TEST_F(DemoObjects, TheMirrorFloorShowsThePropOnTheFloorBelowIt)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    play_flag(DEMO_NEXT_MAP_FLAG) = 1;
    ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 300));
    run_frames(150);
    // The hero stands south-east of the prop, so the camera behind him looks at the floor under it.
    GoActor& hero = *g_player;
    hero.world._41 = DEMO_MIRROR_POSITION[0] + 1.5f;
    hero.world._42 = hero.foot_offset;
    hero.world._43 = DEMO_MIRROR_POSITION[2] + 2.0f;
    for (GoXxSubtype weather : {GOXX_SCRIPT_EFFECT, GOXX_SCRIPT_FOG, GOXX_SPRITE_PARTICLE})
        goxx_for_each_live(weather, [](GoXx& object) { go_kill(object); });
    GoMesh* prop = scene_find_mesh(DEMO_MIRROR_NAME);
    ASSERT_NE(prop, nullptr);
    prop->special_bits &= ~MESH_BUCKET;
    run_frames(20);
    GoXx* mirror = first_of(GOXX_MIRROR_FLOOR);
    ASSERT_NE(mirror, nullptr);
    Patch with{"mirror floor", {DEMO_MIRROR_POSITION[0], 0.0f, DEMO_MIRROR_POSITION[2]}};
    ASSERT_NO_FATAL_FAILURE(read_patch(with));

    go_kill(*mirror);
    run_frame(k_tick);
    Patch without = with;
    ASSERT_NO_FATAL_FAILURE(read_patch(without));
    EXPECT_GT(change_between(with, without).changed, 8);
}

} // namespace
