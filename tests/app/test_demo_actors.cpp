#include "game/g_scene.h"
#include "game/g_scene_map.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "gfx/ani_dat.h"
#include "gfx/g_ripple.h"
#include "lib/demo_game_data.h"
#include "lib/demo_room.h"
#include "lowlv/audio/audio_sound.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "scenegraph/queued_items.h"
#include "scenegraph/renderer.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t k_floor_surface = 1;
constexpr int k_sprite_row = 11;
constexpr int k_shadow_batch = 3;
constexpr std::int32_t k_splash_sound = 48;
constexpr std::int32_t k_floor_footsteps[] = {44, 45, 46, 47};

bool bumped(const GoActor& actor)
{
    return actor.bump_velocity.x != 0.0f || actor.bump_velocity.z != 0.0f;
}

bool queued_as_sprite(const GoActor& actor)
{
    const std::vector<const RqQuadItem*> items = queued_items<RqQuadItem>(k_sprite_row, RQ_TYPE_QUAD);
    return std::any_of(items.begin(), items.end(),
                       [&](const RqQuadItem* item) { return item->world == &actor.billboard_matrix; });
}

// The first map's people on the running game: the hero and the elder stand on the room's floor,
// and the villager on the platform rides it up and back down through the show.
class DemoActors : public SceneRoadPass {
protected:
    static float feet(const GoActor& actor) { return actor.world._42 - actor.foot_offset; }

    static void expect_standing_on_the_floor(const GoActor* actor)
    {
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->on_ground, 1);
        EXPECT_NEAR(feet(*actor), 0.0f, 0.01f);
        EXPECT_EQ(actor->standing_surface, k_floor_surface);
    }
};

TEST_F(DemoActors, TheHeroAndTheElderStandAndTheVillagerRidesThePlatform)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    for (int frame = 0; frame < 60; ++frame)
        run_frame(k_tick);
    {
        SCOPED_TRACE("the hero");
        expect_standing_on_the_floor(g_player);
    }
    {
        SCOPED_TRACE("the elder");
        expect_standing_on_the_floor(scene_find_actor(DEMO_SPEAKER_CAST)); // keyed by its cast
    }

    const GoActor* rider = scene_find_actor(DEMO_RIDER_KEY);
    const GoMesh* platform = scene_find_mesh("platform");
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(platform, nullptr);
    const float low = platform->world._42;
    float highest = low;
    // The show raises the platform after the tour and lowers it again.
    int first_off = -1; // the first frame that finds the rider's feet off the platform's top
    const auto back_down = [&] {
        return highest > low + DEMO_PLATFORM_RISE / 2 && platform->world._42 <= low + 0.01f;
    };
    for (int frame = 0; frame < 1500 && !back_down(); ++frame) {
        run_frame(k_tick);
        highest = std::max(highest, platform->world._42);
        const float off = feet(*rider) - (platform->world._42 + DEMO_PLATFORM_TOP);
        if (std::fabs(off) > 0.05f && first_off < 0) first_off = frame;
    }
    EXPECT_EQ(first_off, -1);
    EXPECT_NEAR(highest, low + DEMO_PLATFORM_RISE, 0.25f) << "the platform rose";
    EXPECT_NEAR(platform->world._42, low, 0.25f) << "and came back down";
}

// The two villagers of the first map patrol paths that cross: they walk and rest; set down where
// the paths cross with their bodies touching, both are bumped apart. They and the hero are drawn
// as sprites with shadows, and a villager inks the frame where it stands.
TEST_F(DemoActors, TheVillagersPatrolBumpApartWhereTheyMeetAndAreDrawnWithShadows)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    std::array<GoActor*, 2> walkers{scene_find_actor(DEMO_PATROL_KEYS[0]),
                                    scene_find_actor(DEMO_PATROL_KEYS[1])};
    ASSERT_NE(walkers[0], nullptr);
    ASSERT_NE(walkers[1], nullptr);
    const std::array<D3DXVECTOR3, 2> start{actor_position(*walkers[0]), actor_position(*walkers[1])};
    std::array<float, 2> farthest{};
    std::array<int, 2> longest_rest{}, rest{};
    std::array<D3DXVECTOR3, 2> last = start;
    bool drawn = false;
    const auto done = [&] {
        return drawn && farthest[0] > 2.0f && farthest[1] > 2.0f && longest_rest[0] > 30 &&
               longest_rest[1] > 30;
    };
    for (int frame = 0; frame < 1500 && !done(); ++frame) {
        run_frame(k_tick);
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            const D3DXVECTOR3 at = actor_position(*walkers[i]);
            farthest[i] = std::max(farthest[i], std::hypot(at.x - start[i].x, at.z - start[i].z));
            rest[i] = std::hypot(at.x - last[i].x, at.z - last[i].z) < 1e-4f ? rest[i] + 1 : 0;
            longest_rest[i] = std::max(longest_rest[i], rest[i]);
            last[i] = at;
        }
        drawn = drawn || (queued_as_sprite(*g_player) && queued_as_sprite(*walkers[0]) &&
                          queued_as_sprite(*walkers[1]) && g_tri_batches[k_shadow_batch].count >= 3);
    }
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(farthest[i], 2.0f) << "it walks";
        EXPECT_GT(longest_rest[i], 30) << "and rests";
    }
    EXPECT_TRUE(drawn) << "the hero and both villagers in the sprite row, three shadows in their batch";

    // Where the paths cross: x of the one walking along z, z of the one walking along x.
    const float cross_x = walkers[1]->waypoints[0].x, cross_z = walkers[0]->waypoints[0].z;
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        const float side = i == 0 ? -0.2f : 0.2f;
        walkers[i]->world._41 = cross_x + side;
        walkers[i]->world._43 = cross_z;
        walkers[i]->bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    run_frame(k_tick);
    EXPECT_TRUE(bumped(*walkers[0]) && bumped(*walkers[1])) << "both are bumped where they meet";
    EXPECT_LT(walkers[0]->bump_velocity.x, 0.0f) << "apart: the west one westward";
    EXPECT_GT(walkers[1]->bump_velocity.x, 0.0f) << "and the east one eastward";

    // The villager's sprite against the same frame without it.
    GoActor& villager = *walkers[0];
    for (int frame = 0; frame < 30; ++frame)
        run_frame(k_tick);
    Patch with{"villager", {villager.world._41, villager.world._42, villager.world._43}};
    read_patch(with);
    const float alpha = villager.alpha;
    villager.alpha = villager.alpha_target = 0.0f;
    run_frame(k_tick);
    Patch without = with;
    read_patch(without);
    villager.alpha = villager.alpha_target = alpha;
    EXPECT_GT(change_between(with, without).changed, 8) << "the villager inks the frame";
}

// In the second map a villager patrols through the pool: it wades, splashes and leaves ripples,
// and wet footprints on the shore after it; on the floor its steps sound.
TEST_F(DemoActors, TheWaderSplashesThroughThePoolAndLeavesWetFootprints)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    play_flag(DEMO_NEXT_MAP_FLAG) = 1;
    ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 300));
    GoActor* wader = scene_find_actor(DEMO_WADER_KEY);
    ASSERT_NE(wader, nullptr);
    // The in-process game runs with effects off; here the wader's are heard.
    g_play_effect = 1;
    const D3DXVECTOR3 east_shore(DEMO_POOL_CENTRE[0] + DEMO_POOL_HALF + 1.5f, 0.0f, DEMO_POOL_CENTRE[2]);
    bool waded = false, rippled = false, printed_after = false;
    int footprints = 0;
    for (int frame = 0; frame < 900 && footprints == 0; ++frame) {
        const bool was_wading = wader->wading != 0;
        run_frame(k_tick);
        ASSERT_EQ(g_play_state.scene_id, DEMO_SECOND_MAP_SCENE);
        // The patrol walks to random points of its box, many of them in the pool, so whether it
        // steps out within the stay hangs on every draw the room's objects take. Once it wades,
        // both corners of its box are the east shore: its next walk leaves the pool.
        if (wader->wading && !waded) wader->waypoints[0] = wader->waypoints[1] = east_shore;
        waded = waded || wader->wading;
        rippled = rippled || (wader->wading && g_pool_ripple.count > 0);
        printed_after = printed_after || (was_wading && !wader->wading && wader->footprint_count > 0);
        if (printed_after)
            for (GoXx* object : live_objects(g_pool_xx))
                footprints += object->role == GOXX_GROUND_DECAL;
    }
    EXPECT_TRUE(waded) << "it wades through the pool";
    EXPECT_TRUE(sound_played(k_splash_sound)) << "with a splash";
    EXPECT_TRUE(rippled) << "and ripples";
    EXPECT_TRUE(printed_after) << "its feet are wet when it steps out";
    EXPECT_GT(footprints, 0) << "and it leaves footprints on the shore";
    EXPECT_TRUE(std::any_of(std::begin(k_floor_footsteps), std::end(k_floor_footsteps), sound_played))
        << "its steps on the floor sound";
    g_play_effect = 0;
}

// A figure's first standing frame, looking right, as the game decodes it: where it is inked and
// the colour it wears most.
struct StandingFigure {
    std::vector<bool> inked;
    std::uint32_t main_colour = 0;
};

StandingFigure standing_figure(std::int32_t archive)
{
    const AniImageSet& images = ani_dat_get_images(archive);
    AniFrameTexture texture{};
    StandingFigure figure;
    EXPECT_EQ(ani_texture_format(), D3DFMT_A8R8G8B8) << "32-bit texels are read";
    if (ani_texture_create(texture, images.header->canvas_width, images.header->canvas_height,
                           images.header->scale, D3DFMT_A8R8G8B8) != S_OK)
        return figure;
    const AniFrame& frame = images.frames[ani_dat_frame_index(images, 0, 0, 0)];
    EXPECT_EQ(ani_texture_upload_frame(texture, ani_dat_palette(images, frame.palette),
                                       ani_dat_frame_rle(images, frame), frame),
              S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < texture.height; ++y)
        for (int x = 0; x < texture.width; ++x) {
            std::uint32_t texel = 0;
            std::memcpy(&texel, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4,
                        sizeof texel);
            figure.inked.push_back((texel >> 24) != 0);
            if (texel >> 24) ++counts[texel & 0xFFFFFF];
        }
    texture.texture->UnlockRect(0);
    ani_texture_release(texture);
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most != counts.end()) figure.main_colour = most->first;
    return figure;
}

// The first room's hero, villagers and training enemies are told apart at a glance: each wears a
// figure of its own, whose colour and outline differ from every other's.
TEST_F(DemoActors, TheHeroTheVillagersAndTheEnemiesWearFiguresOfTheirOwn)
{
    ASSERT_NO_FATAL_FAILURE(enter_first_map());
    run_frame(k_tick);
    const auto of_cast = [](std::int32_t cast) -> const GoActor* {
        for (const GoActor* actor : live_objects(g_pool_actor))
            if (actor->cast == cast) return actor;
        return nullptr;
    };
    const struct {
        const char* who;
        const GoActor* actor;
    } figures[] = {{"the hero", g_player},
                   {"a villager", scene_find_actor(DEMO_RIDER_KEY)},
                   {"the slime", of_cast(DEMO_SLIME_CAST)},
                   {"the bat", of_cast(DEMO_BAT_CAST)}};
    std::vector<StandingFigure> seen;
    for (const auto& figure : figures) {
        ASSERT_NE(figure.actor, nullptr) << figure.who;
        seen.push_back(standing_figure(figure.actor->script.image_archive));
        ASSERT_FALSE(seen.back().inked.empty()) << figure.who;
    }
    for (std::size_t a = 0; a < seen.size(); ++a)
        for (std::size_t b = a + 1; b < seen.size(); ++b) {
            SCOPED_TRACE(std::string(figures[a].who) + " and " + figures[b].who);
            EXPECT_NE(seen[a].main_colour, seen[b].main_colour);
            ASSERT_EQ(seen[a].inked.size(), seen[b].inked.size());
            int outline = 0;
            for (std::size_t i = 0; i < seen[a].inked.size(); ++i)
                outline += seen[a].inked[i] != seen[b].inked[i];
            EXPECT_GT(outline, 20) << "the outlines differ";
        }
    const GoActor* elder = scene_find_actor(DEMO_SPEAKER_CAST);
    ASSERT_NE(elder, nullptr);
    EXPECT_EQ(elder->script.image_archive, figures[1].actor->script.image_archive)
        << "the elder is a villager too";
}

} // namespace
