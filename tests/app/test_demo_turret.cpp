// The second room's stone turret on the running game: its volley across the pool, a ball that
// bounces to rest, a floor wave that wakes the water and a pod the hero bats away, hurting no one.
#include "game/g_play_state.h"
#include "gfx/g_ripple.h"
#include "lib/demo_game_data.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {

constexpr std::int32_t k_ball = 3;
constexpr std::int32_t k_floor_wave = 6;
constexpr std::int32_t k_pod = 9;
constexpr std::int32_t k_ball_resting = 2;
constexpr float k_floor_wave_wake_half = 1.55f / 2.0f; // a ripple keeps half its size

// A live shot of the motion; null when there is none.
ShotParams* shot_of(std::int32_t motion)
{
    ShotParams* found = nullptr;
    goxx_for_each_live(GOXX_SHOT, [&](GoXx& object) {
        ShotParams& shot = object.area<ShotParams>();
        if (!(object.flags & GO_FLAG_DEAD) && shot.motion == motion) found = &shot;
    });
    return found;
}

bool in_pool(const D3DXVECTOR3& at)
{
    return std::fabs(at.x - DEMO_POOL_CENTRE[0]) < DEMO_POOL_HALF &&
           std::fabs(at.z - DEMO_POOL_CENTRE[2]) < DEMO_POOL_HALF;
}

// The floor wave's wakes in the pool: the size its motion gives them.
int floor_wave_wakes_in_pool()
{
    int wakes = 0;
    for (std::int32_t i = 0; i < g_pool_ripple.count; ++i) {
        const auto& ripple = *static_cast<const Ripple*>(g_pool_ripple.active[i]);
        wakes += ripple.kind == RIPPLE_WAKE && std::fabs(ripple.half_size - k_floor_wave_wake_half) < 0.01f &&
                 in_pool(ripple.position);
    }
    return wakes;
}

class DemoTurret : public SceneRoadPass {
protected:
    void SetUp() override
    {
        SceneRoadPass::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(enter_first_map());
        play_flag(DEMO_NEXT_MAP_FLAG) = 1;
        ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 600));
        // The room's own wakes across the pool would hide the wave's: its wake line goes, and the
        // rain with it.
        for (const GoXxSubtype subtype : {GOXX_RIPPLE_LINE, GOXX_SCRIPT_EFFECT})
            goxx_for_each_live(subtype, [](GoXx& object) { go_kill(object); });
    }

    void run_frames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            run_frame(k_tick);
    }

    static GoActor* turret()
    {
        for (GoActor* actor : live_objects(g_pool_actor))
            if (actor->cast == DEMO_TURRET_CAST) return actor;
        return nullptr;
    }

    static std::map<std::uint32_t, float> hit_points()
    {
        std::map<std::uint32_t, float> hp;
        for (const GoActor* actor : live_objects(g_pool_actor))
            hp[actor->object_id] = actor->status.hp;
        return hp;
    }

    // The hero put 0.7 behind the pod along its attack heading, swinging once; where the pod is
    // after the swing's first frames.
    D3DXVECTOR3 swing_at(const ShotParams& pod, D3DXVECTOR3& hero_at)
    {
        GoActor& hero = *g_player;
        const float heading = hero.attack_facing;
        hero_at = pod.pos - D3DXVECTOR3(std::cos(heading) * 0.7f, 0.0f, std::sin(heading) * 0.7f);
        actor_set_position(hero_at + D3DXVECTOR3(0.0f, 0.5f, 0.0f), hero, hero.facing);
        dinput_seam_queue_keys({DIK_Z});
        for (int frame = 0; frame < 12; ++frame) {
            run_frame(k_tick);
            dinput_seam_queue_keys({});
        }
        const ShotParams* flying = shot_of(k_pod);
        return flying ? flying->pos : pod.pos;
    }
};

// The turret stands west of the pool and fires in turn: its ball bounces to rest on the floor, its
// floor wave wakes the pool's water as it crosses, and its pod, come to rest, flies off away from
// the hero whose swing meets it. Nobody's hit points change under the volley.
TEST_F(DemoTurret, ItsVolleyBouncesABallWakesThePoolAndLeavesAPodTheSwingBatsAway)
{
    const GoActor* stone = turret();
    ASSERT_NE(stone, nullptr);
    EXPECT_NEAR(actor_position(*stone).x, DEMO_TURRET_POSITION[0], 0.2f);
    EXPECT_NEAR(actor_position(*stone).z, DEMO_TURRET_POSITION[2], 0.2f);
    const std::map<std::uint32_t, float> hp_before = hit_points();

    bool ball_rested = false, pool_woken = false, pod_batted = false;
    for (int frame = 0; frame < 900 && !(ball_rested && pool_woken && pod_batted); ++frame) {
        run_frame(k_tick);
        if (const ShotParams* ball = shot_of(k_ball))
            ball_rested |= ball->phase == k_ball_resting && ball->pos.y < DEMO_POOL_DEPTH;
        if (shot_of(k_floor_wave) != nullptr) pool_woken |= floor_wave_wakes_in_pool() > 0;
        const ShotParams* pod = shot_of(k_pod);
        if (pod_batted || pod == nullptr || pod->speed != 0.0f) continue;
        D3DXVECTOR3 hero_at;
        const D3DXVECTOR3 resting = pod->pos;
        const D3DXVECTOR3 after = swing_at(*pod, hero_at);
        const D3DXVECTOR3 away(resting.x - hero_at.x, 0.0f, resting.z - hero_at.z);
        const D3DXVECTOR3 moved(after.x - resting.x, 0.0f, after.z - resting.z);
        EXPECT_GT(D3DXVec3Dot(&moved, &away), 0.0f) << "the pod flew toward the hero";
        EXPECT_GT(D3DXVec3Length(&moved), 0.5f) << "the pod barely moved";
        pod_batted = true;
    }
    EXPECT_TRUE(ball_rested) << "the ball never came to rest on the floor";
    EXPECT_TRUE(pool_woken) << "the floor wave left no wake in the pool";
    EXPECT_TRUE(pod_batted) << "the pod never came to rest";
    for (const GoActor* actor : live_objects(g_pool_actor)) {
        const auto before = hp_before.find(actor->object_id);
        if (before != hp_before.end()) {
            EXPECT_EQ(actor->status.hp, before->second) << "cast " << actor->cast;
        }
    }
}

// The frame read back where the ball rests, against the same view once its effect has ended; a
// patch of floor beside it shows the view held still. The wader, whose patrol crosses the ball's
// place, is sent away first.
TEST_F(DemoTurret, TheRestingBallInksTheFrameUntilItsEffectEnds)
{
    for (GoActor* actor : live_objects(g_pool_actor))
        if (actor->key == DEMO_WADER_KEY) actor_kill(*actor);
    const ShotParams* ball = nullptr;
    for (int frame = 0; frame < 200 && !(ball && ball->phase == k_ball_resting); ++frame) {
        run_frame(k_tick);
        ball = shot_of(k_ball);
    }
    ASSERT_TRUE(ball && ball->phase == k_ball_resting) << "the ball never came to rest";
    const D3DXVECTOR3 rest = ball->pos;
    // North of the ball and aside, looking south at it.
    actor_set_position(rest + D3DXVECTOR3(1.5f, 0.5f, 4.0f), *g_player, -std::numbers::pi_v<float> / 2.0f);
    run_frames(20);
    std::vector<Patch> with = {{"the resting ball", {rest.x, rest.y + 0.2f, rest.z}},
                               {"the floor beside it", {rest.x - 2.0f, rest.y, rest.z + 1.5f}}};
    for (Patch& patch : with)
        ASSERT_NO_FATAL_FAILURE(read_patch(patch));
    // The ball's effect ends, and the floor wave that follows it crosses and ends too.
    for (int frame = 0; frame < 300 && (shot_of(k_ball) || shot_of(k_floor_wave)); ++frame)
        run_frame(k_tick);
    ASSERT_EQ(shot_of(k_ball), nullptr);
    ASSERT_EQ(shot_of(k_floor_wave), nullptr);
    run_frames(2);
    std::vector<Patch> without = with;
    for (Patch& patch : without)
        ASSERT_NO_FATAL_FAILURE(read_patch(patch));
    EXPECT_GT(change_between(with[0], without[0]).changed, 8) << with[0].what;
    EXPECT_LT(change_between(with[1], without[1]).changed, 4) << with[1].what;
}

} // namespace
