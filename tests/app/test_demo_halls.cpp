#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "lib/demo_effects.h"
#include "lib/demo_enemies.h"
#include "lib/demo_halls.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace {

float flat_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The halls on the running game: the hero walks through their doorways, and meets their enemies.
class DemoHalls : public SceneRoadPass {
protected:
    void SetUp() override
    {
        SceneRoadPass::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(enter_first_map());
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    }

    void wait_until_free()
    {
        for (int frame = 0; frame < 300; ++frame) {
            keep_hero_whole();
            run_frame(k_tick);
            if (frame > 30 && g_player && !script_event_running() && g_player->on_ground) return;
        }
        FAIL() << "the hero was not free";
    }

    static void keep_hero_whole()
    {
        if (g_player) g_play_state.status.hp = g_player->status.hp = g_play_state.status.max_hp;
    }

    // Enters the scene as a scene change does, and waits for the hero to be free in it.
    void enter(std::int32_t scene_id)
    {
        ASSERT_EQ(scene_request_change(scene_id, true), 0);
        ASSERT_TRUE(run_until_scene(scene_id, 300));
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    }

    // The arrow key that walks the hero closest to the facing (radians, x toward z), by the
    // camera's heading: the keys steer by the screen.
    static BYTE key_toward(float facing)
    {
        const struct {
            BYTE key;
            float screen;
        } keys[] = {{DIK_RIGHT, 0.0f},
                    {DIK_UP, std::numbers::pi_v<float> / 2},
                    {DIK_LEFT, std::numbers::pi_v<float>},
                    {DIK_DOWN, -std::numbers::pi_v<float> / 2}};
        BYTE best = DIK_UP;
        float best_off = 10.0f;
        for (const auto& key : keys) {
            const float off =
                std::fabs(std::remainder(key.screen - g_camera_heading - facing, 2 * std::numbers::pi_v<float>));
            if (off < best_off) {
                best_off = off;
                best = key.key;
            }
        }
        return best;
    }

    // The hero stood a unit inside the doorway and walked out through it, until the scene is
    // entered.
    void walk_through(float x, float z, float facing, std::int32_t scene_id)
    {
        actor_set_position(D3DXVECTOR3(x, 0.5f, z), *g_player, facing);
        run_frame(k_tick);
        const BYTE key = key_toward(facing);
        for (int frame = 0; frame < 300 && !(g_play_state.scene_id == scene_id && g_scene_pending == 0); ++frame) {
            keep_hero_whole();
            dinput_seam_queue_keys({key});
            run_frame(k_tick);
        }
        dinput_seam_queue_keys({});
        ASSERT_EQ(g_play_state.scene_id, scene_id) << "through the doorway at (" << x << ", " << z << ")";
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    }

    static GoActor* first_of_cast(std::int32_t cast)
    {
        for (GoActor* actor : live_objects(g_pool_actor))
            if (actor->cast == cast) return actor;
        return nullptr;
    }
};

constexpr float k_east = 0.0f;
constexpr float k_west = std::numbers::pi_v<float>;

TEST_F(DemoHalls, TheHeroWalksFromTheSecondRoomThroughEveryHallAndBack)
{
    g_play_state.game_flags[DEMO_NEXT_MAP_FLAG] = 1;
    ASSERT_TRUE(run_until_scene(DEMO_SECOND_MAP_SCENE, 300));
    ASSERT_NO_FATAL_FAILURE(wait_until_free());

    const float inside = DEMO_ROOM_HALF - 1.0f;
    ASSERT_NO_FATAL_FAILURE(walk_through(inside, DEMO_EAST_DOOR_Z, k_east, DEMO_LONG_HALL_SCENE));
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], DEMO_LONG_HALL_SCENE);
    EXPECT_NEAR(g_player->world._41, DEMO_HALL_WEST_ARRIVAL[0], 0.5f) << "in by the west doorway";
    for (const DemoHallPlacement& enemy : demo_halls()[0].placements)
        EXPECT_NE(first_of_cast(demo_cast_of(enemy.kind)), nullptr) << "kind " << enemy.kind;

    // On east through each hall, then back west through each.
    for (const DemoHall& hall : demo_halls().subspan(1)) {
        SCOPED_TRACE(hall.title);
        ASSERT_NO_FATAL_FAILURE(walk_through(inside, 0.0f, k_east, hall.scene_id));
        EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], hall.scene_id);
        EXPECT_NEAR(g_player->world._41, DEMO_HALL_WEST_ARRIVAL[0], 0.5f) << "in by the west doorway";
        for (const DemoHallPlacement& enemy : hall.placements)
            EXPECT_NE(first_of_cast(demo_cast_of(enemy.kind)), nullptr) << "kind " << enemy.kind;
    }
    for (std::size_t back = demo_halls().size() - 1; back-- > 0;) {
        const DemoHall& hall = demo_halls()[back];
        SCOPED_TRACE(hall.title);
        ASSERT_NO_FATAL_FAILURE(walk_through(-inside, 0.0f, k_west, hall.scene_id));
        EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], hall.scene_id);
        EXPECT_NEAR(g_player->world._41, DEMO_HALL_EAST_ARRIVAL[0], 0.5f) << "in by the east doorway";
    }

    ASSERT_NO_FATAL_FAILURE(walk_through(-inside, 0.0f, k_west, DEMO_SECOND_MAP_SCENE));
    EXPECT_EQ(g_play_state.game_flags[DEMO_MAP_ENTERED_FLAG], 2);
    EXPECT_NEAR(g_player->world._41, DEMO_EAST_DOOR_ARRIVAL[0], 0.5f) << "back inside the east doorway";
    EXPECT_NEAR(g_player->world._43, DEMO_EAST_DOOR_ARRIVAL[2], 0.5f);
}

// The Nest Hall's east doorway is closed: walking into it leads nowhere.
TEST_F(DemoHalls, TheStoneGateClosesTheLastHallsEastDoorway)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_NEST_HALL_SCENE));
    actor_set_position(D3DXVECTOR3(DEMO_ROOM_HALF - 1.0f, 0.5f, 0.0f), *g_player, k_east);
    run_frame(k_tick);
    const BYTE key = key_toward(k_east);
    for (int frame = 0; frame < 90; ++frame) {
        keep_hero_whole();
        dinput_seam_queue_keys({key});
        run_frame(k_tick);
    }
    dinput_seam_queue_keys({});
    EXPECT_EQ(g_play_state.scene_id, DEMO_NEST_HALL_SCENE);
    EXPECT_EQ(g_play_state.requested_scene_id, 0);
    EXPECT_LT(g_player->world._41, DEMO_ROOM_HALF) << "held by the gate";
}

// ---- Each kind in its hall ------------------------------------------------------------------------
// One row per kind: the hero is put beside the kind's enemy in its hall and the row's check runs
// the game with the hero kept whole.

// A phantom or a blinker attacks, fades out and comes back visible within 7.5 of the hero.
void fades_out_after_an_attack_and_reappears_beside_the_hero(GoActor& enemy, const std::function<void()>& tick)
{
    bool attacked = false, faded = false;
    for (int frame = 0; frame < 3000; ++frame) {
        tick();
        attacked = attacked || enemy.script.current_action == ACTOR_ACTION_ATTACK;
        faded = faded || (attacked && enemy.alpha < 0.5f);
        if (faded && enemy.alpha == 1.0f) {
            EXPECT_LE(flat_distance(actor_position(enemy), actor_position(*g_player)), 7.5f);
            return;
        }
    }
    ADD_FAILURE() << "attacked " << attacked << ", faded " << faded << ", alpha " << enemy.alpha;
}

// The hero, kept whole before each frame, is hurt during one.
bool hero_hurt()
{
    return g_player->status.hp < g_play_state.status.max_hp;
}

void runs_until(const std::function<void()>& tick, int frames, const std::function<bool()>& done,
                const char* what)
{
    for (int frame = 0; frame < frames; ++frame) {
        tick();
        if (done()) return;
    }
    ADD_FAILURE() << what << " within " << frames << " frames";
}

// A burning wanderer by touch or a pouncer's sinking strike.
void hurts_the_hero(GoActor&, const std::function<void()>& tick)
{
    runs_until(tick, 3000, hero_hurt, "the hero hurt");
}

// The hero jumps again and again, each time set five units off the hopper toward the hall's middle
// (nearer, it lunges instead); the hopper answers one jump with its own attack.
void answers_the_heros_jump(GoActor& enemy, const std::function<void()>& tick)
{
    bool answered = false;
    for (int jump = 0; jump < 60 && !answered; ++jump) {
        const D3DXVECTOR3 at = actor_position(enemy);
        const float toward_middle = std::atan2(-at.z, -at.x);
        actor_set_position(D3DXVECTOR3(at.x + 5.0f * std::cos(toward_middle), 0.5f,
                                       at.z + 5.0f * std::sin(toward_middle)),
                           *g_player, toward_middle + std::numbers::pi_v<float>);
        dinput_seam_queue_keys({DIK_X});
        tick();
        dinput_seam_queue_keys({});
        for (int frame = 0; frame < 40 && !answered; ++frame) {
            answered = g_player->script.current_action == ACTOR_ACTION_JUMP &&
                       enemy.script.current_action == ACTOR_ACTION_ATTACK;
            tick();
        }
    }
    EXPECT_TRUE(answered);
}

// A live shot with the body effect, of the owner unless null (a mine's pod lets its owner go).
bool fired(std::int32_t effect, const GoActor* owner)
{
    for (GoXx* xx : live_objects(g_pool_xx)) {
        const ShotParams& shot = xx->area<ShotParams>();
        if (xx->role == GOXX_SHOT && shot.effect_id == effect && (!owner || shot.owner.get() == owner)) return true;
    }
    return false;
}

void fires_then_hurts_the_hero(const std::function<void()>& tick, std::int32_t effect, const GoActor* owner)
{
    runs_until(tick, 3000, [&] { return fired(effect, owner); }, "a shot fired");
    runs_until(tick, 1000, hero_hurt, "the hero hurt");
}

void drops_shots_that_hurt_the_hero(GoActor& enemy, const std::function<void()>& tick)
{
    fires_then_hurts_the_hero(tick, DEMO_EFFECT_DROPPED_SHOT, &enemy);
}

// Only the mine layer lays mines in its hall.
void lays_mines_that_hurt_the_hero(GoActor&, const std::function<void()>& tick)
{
    fires_then_hurts_the_hero(tick, DEMO_EFFECT_MINE, nullptr);
}

// Its drops (319) fall round it.
void sprays_drops_round_it(GoActor& enemy, const std::function<void()>& tick)
{
    runs_until(tick, 3000, [&] { return fired(DEMO_EFFECT_FALLING_DROP, &enemy); }, "a drop sprayed");
}

// An egg hatches a young one of cast 37 or 42, which goes for the hero.
void hatches_a_young_one_that_fights(GoActor&, const std::function<void()>& tick)
{
    const auto young = [](bool alert) {
        std::int32_t count = 0;
        for (GoActor* actor : live_objects(g_pool_actor))
            count += (actor->cast == 37 || actor->cast == 42) && (!alert || actor->ai.state == ACTOR_AI_ALERT);
        return count;
    };
    const std::int32_t before = young(false);
    runs_until(
        tick, 4000, [&] { return young(false) > before && young(true) > 0; }, "a young one hatched and alert");
}

// Started afresh (as a burrower's released child starts), it cannot be hit for its first second,
// and then can.
void cannot_be_hit_at_first_then_can(GoActor& enemy, const std::function<void()>& tick)
{
    enemy.ai.state = ACTOR_AI_INIT;
    tick();
    EXPECT_EQ(enemy.hit_shape.class_bits & HIT_ACTIVE, 0u) << "untouchable at first";
    runs_until(
        tick, 120, [&enemy] { return (enemy.hit_shape.class_bits & HIT_ACTIVE) != 0; }, "hittable again");
}

// On Hard it dives (action 300) onto the hero.
void dives_on_hard(GoActor& enemy, const std::function<void()>& tick)
{
    g_play_state.game_flags[GF_DIFFICULTY] = 1;
    runs_until(
        tick, 3000, [&enemy] { return enemy.script.current_action == 300; }, "a dive");
    g_play_state.game_flags[GF_DIFFICULTY] = 0;
}

struct HallBehaviour {
    const char* what;
    int kind;
    void (*check)(GoActor& enemy, const std::function<void()>& tick); // `tick` runs one frame
};

const HallBehaviour k_hall_behaviours[] = {
    {"PhantomFadesOutAndReappearsBesideTheHero", 14, fades_out_after_an_attack_and_reappears_beside_the_hero},
    {"BlinkerFadesOutAndReappearsBesideTheHero", 54, fades_out_after_an_attack_and_reappears_beside_the_hero},
    // The flyers and shooters.
    {"FlameWandererBurnsTheHeroByTouch", 13, hurts_the_hero},
    {"HopperAnswersTheHerosJump", 15, answers_the_heros_jump},
    {"MineLayersMinesHurtTheHero", 19, lays_mines_that_hurt_the_hero},
    {"FountainSpraysDropsRoundIt", 22, sprays_drops_round_it},
    // The layers and hoverers.
    {"LayersEggHatchesAYoungOneThatFights", 25, hatches_a_young_one_that_fights},
    {"DroppersShotsFallOnTheHeroBelow", 26, drops_shots_that_hurt_the_hero},
    {"KeeperCannotBeHitAtFirstThenCan", 27, cannot_be_hit_at_first_then_can},
    {"HangingDroppersShotsFallOnTheHeroBelow", 31, drops_shots_that_hurt_the_hero},
    {"DiverDivesOnHard", 33, dives_on_hard},
    {"PouncerSinksOntoTheHero", 55, hurts_the_hero},
};

class DemoHallKinds : public DemoHalls, public ::testing::WithParamInterface<HallBehaviour> {
public:
    void run_kept_whole()
    {
        keep_hero_whole();
        run_frame(k_tick);
    }
};

int hall_of(int kind)
{
    for (const DemoHall& hall : demo_halls())
        for (const DemoHallPlacement& enemy : hall.placements)
            if (enemy.kind == kind) return hall.scene_id;
    return 0;
}

TEST_P(DemoHallKinds, BehavesInItsHall)
{
    const HallBehaviour& behaviour = GetParam();
    const int scene = hall_of(behaviour.kind);
    ASSERT_NE(scene, 0) << "kind " << behaviour.kind << " stands in no hall";
    ASSERT_NO_FATAL_FAILURE(enter(scene));
    GoActor* enemy = first_of_cast(demo_cast_of(behaviour.kind));
    ASSERT_NE(enemy, nullptr);
    const D3DXVECTOR3 at = actor_position(*enemy);
    actor_set_position(D3DXVECTOR3(at.x - 2.0f, 0.5f, at.z), *g_player, 0.0f);
    behaviour.check(*enemy, [this] { run_kept_whole(); });
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoHallKinds, ::testing::ValuesIn(k_hall_behaviours),
                         [](const ::testing::TestParamInfo<HallBehaviour>& info) { return info.param.what; });

} // namespace
