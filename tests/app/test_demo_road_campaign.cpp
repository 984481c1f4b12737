// The road played as one campaign, by keys alone, as a chain of steps that share one user folder.
// The first step starts a New Game on Normal, fights the Forest Road's two foes, buys the
// merchant's sword, shield and armour with the gold he gives, puts them on in the camp menu, walks
// out through the room's doorway and saves at the Starting Room's pad. Each step after it loads
// that slot from the title's "Load Game", plays the road's next stages in their order and saves
// at the save point it reaches, through the save screen. In the first hall the hero falls twice and
// takes the game over's "Retry", which begins in the hall as he arrived, before he wins it. The player's bot
// fights every fight and, between fights, walks the stage's route (its middle, its doorways) as a player who
// read the README knows it. At each arrival the hero's level is the one the road's row names. The test reads
// the play state (whether a stage is won, where the hero stands) and writes none of it.
#include "game/g_game_flags.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "game/g_scene.h"
#include "lib/demo_bosses.h"
#include "lib/demo_game_data.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndshop2.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "demo_road_stage.h"
#include "frame_patch.h"
#include "player_bot.h"
#include "player_keys.h"
#include "player_route.h"
#include "player_view.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int k_frames_per_second = 60;
// The merchant's rows of the heavier sword, shield and armour, and their items.
constexpr std::int32_t k_gear_rows[] = {1, 3, 6};
// The camp menu's equipment page, its grid's items a row, and the save screen's question over a
// used slot.
constexpr std::int32_t k_equip_page = 1, k_items_a_row = 6, k_overwrite_page = 5;
// How near a keeper the hero stops to talk; where he stands to face the smith, clear of the
// merchant beside him.
constexpr float k_talk_reach = 1.2f;
constexpr MapVec k_west_of_smith{0.5f, 0.0f, -1.5f};
// How near a save point's middle the hero stops: well inside its reach, so that he still stands on
// it once he has come to rest.
constexpr float k_pad_middle = 1.0f;
// The longest walk between two fights, and the longest a scene takes to let the hero go.
constexpr int k_walk_frames = 40 * k_frames_per_second;
constexpr int k_free_frames = 300;
// How long the hero who swings at nothing takes at most to fall in the first hall; how many times he
// falls there and takes "Retry".
constexpr int k_fall_frames = 120 * k_frames_per_second;
constexpr std::int32_t k_retries = 2;
// The boss hall's name, as a slot saved there names its place.
constexpr const char* k_boss_hall = "Boss Hall";
// The boss hall as the chain's slot names it and loads it: off the road, its place and its scene.
constexpr DemoRoadStage k_boss_hall_slot{.name = k_boss_hall, .scene_id = DEMO_BOSS_HALL_SCENE};
// How far before a boss hall's gate the hero lines up with it; how long a won arena's scene takes
// to send him back (a boss's statue set and sunk, the Shade's scene played out).
constexpr float k_before_the_gate = 2.0f;
constexpr int k_sent_back_frames = 60 * k_frames_per_second;

// The chain's user folder: KRO_TEST_CHAIN_FOLDER where ctest names it, else one below the
// program's home. The chain's first step clears it.
std::filesystem::path chain_data_home()
{
    const char* named = std::getenv("KRO_TEST_CHAIN_FOLDER");
    const std::filesystem::path folder =
        named ? std::filesystem::path(named)
              : std::filesystem::path(std::getenv("HOME")) / "DemoRoadCampaign";
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (unit.current_test_suite()->GetTestInfo(0) == unit.current_test_info())
        std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

SeenPoint seen_point(const MapVec& at)
{
    return {at[0], at[1], at[2]};
}

SeenPoint seen_point(const D3DXVECTOR3& at)
{
    return {at.x, at.y, at.z};
}

void expect_within(std::int32_t held, const DemoRoadBand& band, const char* stage, const char* what)
{
    EXPECT_TRUE(held >= band.min && held <= band.max)
        << stage << ": " << what << " " << held << " outside its row's band " << band.min << ".." << band.max;
}

// The points of a room or a hall (in the hall model's points, placed with the hall).
std::vector<SeenPoint> scene_points(int scene_id, std::initializer_list<MapVec> points)
{
    const DemoHall* hall = demo_road_hall_of(scene_id);
    std::vector<SeenPoint> placed;
    for (const MapVec& at : points)
        placed.push_back(seen_point(hall ? demo_hall_point(*hall, at) : at));
    return placed;
}

// The doorway that leads out of a hall while it is not won: its west one (its stone gate closes the
// east one until then).
std::vector<PlayerDoorway> hall_doorways(int scene_id)
{
    const DemoHall* hall = demo_road_hall_of(scene_id);
    if (!hall) return {};
    return {{.mouth = seen_point(demo_hall_point(*hall, {-DEMO_ROOM_HALF, 0, 0})),
             .inside = seen_point(demo_hall_point(*hall, {0, 0, 0})),
             .half_width = DEMO_DOOR_HALF_WIDTH * hall->place.scale}};
}

bool won(const DemoRoadStage& stage)
{
    return play_flag(demo_road_won_flag(stage.scene_id)) == 1;
}

bool entered(int scene_id)
{
    return g_play_state.scene_id == scene_id && g_scene_pending == 0;
}

const GoWndMain2* camp_menu()
{
    return g_pool_wndmain2.count ? static_cast<const GoWndMain2*>(g_pool_wndmain2.active[0]) : nullptr;
}

const DemoRoadStage& stage_of(int scene_id)
{
    return *demo_road_stage(scene_id);
}

// The stages each step of the chain wins, first to last, by the step's name, in the chain's order:
// each step after the first loads the slot the one before saved, at the pad of the hall it ended
// in, or of the boss hall.
struct CampaignStep {
    const char* test;
    int first, last;
};
constexpr CampaignStep k_steps[] = {
    {.test = "ANewGameWinsTheForestRoadAndBuysItsGear",
     .first = DEMO_FIRST_MAP_SCENE,
     .last = DEMO_FIRST_MAP_SCENE},
    {.test = "TheStartingRoomToTheCanopyHall",
     .first = DEMO_SECOND_MAP_SCENE,
     .last = DEMO_CANOPY_HALL_SCENE},
    {.test = "TheWindyHallToTheTurretHall", .first = DEMO_WINDY_HALL_SCENE, .last = DEMO_TURRET_HALL_SCENE},
    {.test = "TheStrikersHallToTheDuelHall", .first = DEMO_STRIKERS_HALL_SCENE, .last = DEMO_DUEL_HALL_SCENE},
    {.test = "TheGuardCourtToTheBanditHall", .first = DEMO_GUARD_COURT_SCENE, .last = DEMO_BANDIT_HALL_SCENE},
    {.test = "TheDuelYardToTheSkyArena", .first = DEMO_DUEL_YARD_SCENE, .last = DEMO_SKY_ARENA_SCENE},
    {.test = "TheSealedCourtToTheStampHall", .first = DEMO_SEALED_COURT_SCENE, .last = DEMO_STAMP_HALL_SCENE},
    {.test = "TheBulwarkHallToTheHighCourt", .first = DEMO_BULWARK_HALL_SCENE, .last = DEMO_HIGH_COURT_SCENE},
    {.test = "TheChampionsLaneToTheSentinelHall",
     .first = DEMO_CHAMPIONS_LANE_SCENE,
     .last = DEMO_SENTINEL_HALL_SCENE},
    {.test = "TheStatueArenaAndTheBridgeArena",
     .first = DEMO_BOSS1_ARENA_SCENE,
     .last = DEMO_BOSS2_ARENA_SCENE},
    {.test = "TheColossusArenaAndTheBeastArena",
     .first = DEMO_BOSS3_ARENA_SCENE,
     .last = DEMO_BOSS4_ARENA_SCENE},
    {.test = "TheTitanRingToTheShade", .first = DEMO_BOSS5_ARENA_SCENE, .last = DEMO_BOSS8_ARENA_SCENE},
};

// The running step's row; std::out_of_range for a step without one.
const CampaignStep& this_step()
{
    const std::string_view test = testing::UnitTest::GetInstance()->current_test_info()->name();
    const auto* row = std::ranges::find(k_steps, test, &CampaignStep::test);
    if (row == std::end(k_steps))
        throw std::out_of_range("no row of the chain's steps for " + std::string(test));
    return *row;
}

class DemoRoadCampaign : public SceneRoadPass {
protected:
    DemoRoadCampaign() : SceneRoadPass(game_ini_with_sound(false, false), chain_data_home())
    {
        pick_stream();
    }

    void SetUp() override
    {
        SceneRoadPass::SetUp();
        if (!HasFatalFailure()) play_unrasterised();
    }

    // One frame of play, the hero's lowest HP noted; false once he has fallen.
    bool play_frame()
    {
        run_frame(k_tick);
        if (g_player) m_lowest_hp = std::min(m_lowest_hp, g_play_state.status.hp);
        return !g_game_over && g_player && g_play_state.status.hp >= 1.0f;
    }

    // Frames until the hero stands free on the floor, no event running: what a scene's start set
    // in motion has settled.
    void wait_until_free_to_play()
    {
        for (int frame = 0; frame < k_free_frames; ++frame) {
            run_frame(k_tick);
            if (frame > 60 && g_player && g_player->on_ground && !script_event_running()) return;
        }
        FAIL() << "the hero was not free in scene " << g_play_state.scene_id;
    }

    // The hero walks the way by the arrows, as the screen shows him, until `there` holds after a
    // frame.
    void walk(std::vector<SeenPoint> way, const std::function<bool()>& there, const char* where)
    {
        PlayerRoute route(std::move(way), false);
        PlayerView view;
        PlayerKeys keys;
        for (int frame = 0; frame < k_walk_frames; ++frame) {
            view.look();
            const SeenFrame& seen = view.seen();
            keys.press(seen.hero ? route.keys(seen, *seen.hero) : std::vector<PlayerKey>{});
            ASSERT_TRUE(play_frame()) << "the hero fell on the way to " << where;
            if (there()) {
                dinput_seam_queue_keys({});
                return;
            }
        }
        const D3DXVECTOR3 hero = actor_position(*g_player);
        FAIL() << "the hero did not reach " << where << "; he stands at (" << hero.x << ", " << hero.z << ")";
    }
    // Walked out of the scene by the way, the next scene entered and the hero free there.
    void walk_out(std::vector<SeenPoint> way, int scene_id)
    {
        ASSERT_NO_FATAL_FAILURE(walk(
            std::move(way), [scene_id] { return entered(scene_id); }, "the doorway"));
        ASSERT_NO_FATAL_FAILURE(wait_until_free_to_play());
    }

    // On arriving at the stage the hero is the one its row names: its level, and experience and
    // gold within its bands.
    void arrive(const DemoRoadStage& stage)
    {
        ASSERT_EQ(g_play_state.scene_id, stage.scene_id) << stage.name;
        m_arrival = g_play_state.status;
        EXPECT_EQ(m_arrival.level, stage.hero.level) << stage.name << ": the level its row names";
        expect_within(static_cast<std::int32_t>(m_arrival.exp), stage.exp, stage.name, "experience");
        expect_within(m_arrival.gold, stage.gold, stage.name, "gold");
    }

    // The player's bot fights the stage, walking round it between fights, until it is won within
    // its time.
    void win(const DemoRoadStage& stage, std::vector<SeenPoint> patrol)
    {
        const bool patrols = !patrol.empty();
        PlayerRoute route(std::move(patrol), true);
        PlayerBotRules rules{.cue = stage.cue,
                             .people = demo_road_people_looks(stage.scene_id),
                             .doorways = hall_doorways(stage.scene_id)};
        // Without a patrol (a boss's arena) the bot looks about for its foe, as a player does.
        if (patrols)
            rules.wander = [&route](const SeenFrame& frame, const SeenFigure& hero) {
                return route.keys(frame, hero);
            };
        PlayerBot bot(std::move(rules));
        const int limit = stage.seconds * k_frames_per_second;
        m_lowest_hp = g_play_state.status.hp;
        int frames = 0;
        for (; frames < limit && !won(stage); ++frames) {
            bot.play();
            ASSERT_TRUE(play_frame()) << stage.name << ": the hero fell after " << frames << " frames";
            // A hall is won where it stands: its west doorway leads back to a won stage.
            if (patrols) {
                ASSERT_EQ(g_play_state.scene_id, stage.scene_id)
                    << stage.name << ": the hero walked out of it by a doorway after " << frames << " frames";
            }
        }
        dinput_seam_queue_keys({});
        ASSERT_TRUE(won(stage)) << stage.name << ": time up, " << play_flag(GF_LIVE_ENEMIES)
                                << " foes standing:" << standing_foes();
        EXPECT_TRUE(!stage.cue || bot.cues().read()) << stage.name << " says its cue";
        std::printf("[campaign] %s: arrived at level %d, %d exp, %d gold; won in %d of %d frames, lowest HP "
                    "%.0f of %.0f (%.0f %%)\n",
                    stage.name, m_arrival.level, static_cast<int>(m_arrival.exp), m_arrival.gold, frames,
                    limit, m_lowest_hp, m_arrival.max_hp, 100.0f * m_lowest_hp / m_arrival.max_hp);
        demo_road_expect_a_fight(stage, m_lowest_hp / m_arrival.max_hp);
    }
    // The foes a stage's time ran out on, shown or not: what they are and where they stand.
    static std::string standing_foes()
    {
        std::string standing;
        for (const GoActor* actor : live_objects(g_pool_actor))
            if (actor_enemy_row(actor->cast) && actor->status.hp >= 1.0f) {
                const D3DXVECTOR3 at = actor_position(*actor);
                standing += " cast " + std::to_string(actor->cast) + " at (" + std::to_string(at.x) + ", " +
                            std::to_string(at.y) + ", " + std::to_string(at.z) + "), " +
                            std::to_string(actor->status.hp) + " HP;";
            }
        return standing;
    }

    // A stage of the road arrived at and won.
    void arrive_and_win(const DemoRoadStage& stage)
    {
        ASSERT_NO_FATAL_FAILURE(arrive(stage));
        ASSERT_NO_FATAL_FAILURE(take_the_wind_ring(stage));
        ASSERT_NO_FATAL_FAILURE(accept_the_challenge(stage));
        ASSERT_NO_FATAL_FAILURE(win(stage, demo_road_patrol(stage.scene_id)));
    }
    // The hero walks into the nearest foe on the screen, swinging at none (round the hall while he
    // sees none), until he falls.
    void fall_in(const DemoRoadStage& stage)
    {
        const std::vector<std::string> people = demo_road_people_looks(stage.scene_id);
        PlayerRoute round(demo_road_patrol(stage.scene_id), true);
        PlayerView view;
        PlayerKeys keys;
        for (int frame = 0; frame < k_fall_frames && !g_game_over; ++frame) {
            view.look();
            const SeenFrame& seen = view.seen();
            keys.press(seen.hero ? keys_into_the_nearest_foe(seen, *seen.hero, people, round)
                                 : std::vector<PlayerKey>{});
            run_frame(k_tick);
        }
        dinput_seam_queue_keys({});
        ASSERT_EQ(g_game_over, 1) << stage.name << ": the hero fell";
    }
    static std::vector<PlayerKey> keys_into_the_nearest_foe(const SeenFrame& seen, const SeenFigure& hero,
                                                            const std::vector<std::string>& people,
                                                            PlayerRoute& round)
    {
        const SeenFigure* nearest = nullptr;
        for (const SeenFigure& figure : seen.figures)
            if (std::ranges::find(people, figure.look) == people.end() &&
                (!nearest || seen_flat_distance(figure.place, hero.place) <
                                 seen_flat_distance(nearest->place, hero.place)))
                nearest = &figure;
        if (!nearest) return round.keys(seen, hero);
        return PlayerRoute({nearest->place}, false).keys(seen, hero);
    }
    // In the hall just entered, the hero falls and takes the game over's "Retry", k_retries times:
    // each retry begins where he arrived, the hall's foes back, every stage before it still won and
    // its own not, what he held kept and he whole.
    void fall_and_retry(const DemoRoadStage& stage)
    {
        const DemoRoadHeld arrival = demo_road_held();
        for (std::int32_t retries = 1; retries <= k_retries; ++retries) {
            SCOPED_TRACE(retries);
            ASSERT_NO_FATAL_FAILURE(fall_in(stage));
            ASSERT_NO_FATAL_FAILURE(choose_title_row("Retry"));
            for (int frame = 0; frame < 600 && g_game_over; ++frame)
                run_frame(k_tick);
            ASSERT_TRUE(entered(stage.scene_id)) << "the retry enters the hall fallen in";
            ASSERT_NO_FATAL_FAILURE(wait_until_free_to_play());
            EXPECT_EQ(play_flag(GF_RETRY_COUNT), retries);
            const DemoRoadHeld now = demo_road_held();
            EXPECT_EQ(now.won, arrival.won) << "the stages won before it still won, its own not";
            EXPECT_EQ(now.live_foes, arrival.live_foes) << "the foes back";
            EXPECT_EQ(now.items, arrival.items) << "what the hero held kept";
            EXPECT_EQ(now.gold, arrival.gold);
            EXPECT_EQ(now.level, arrival.level);
            EXPECT_EQ(g_play_state.status.hp, g_play_state.status.max_hp) << "the hero whole";
            EXPECT_LT(std::hypot(now.at.x - arrival.at.x, now.at.z - arrival.at.z), 1.0f)
                << "where the hero arrived";
        }
    }

    // A won hall left by its east doorway into the next stage of the road.
    void leave_by_the_east(const DemoRoadStage& stage)
    {
        const DemoRoadStage& next = (&stage)[1];
        ASSERT_NO_FATAL_FAILURE(
            walk_out(scene_points(stage.scene_id, {{10.5f, 0, 0}, {14, 0, 0}}), next.scene_id));
    }

    // From the hall the chain's slot was saved in, won, the stage before the step's first: out by
    // its east doorway, and the step's stages won.
    void play_the_step()
    {
        const CampaignStep& step = this_step();
        const DemoRoadStage& first = stage_of(step.first);
        const DemoRoadStage& saved = (&first)[-1];
        ASSERT_NO_FATAL_FAILURE(load_the_chains_slot(saved));
        ASSERT_NO_FATAL_FAILURE(leave_by_the_east(saved));
        ASSERT_NO_FATAL_FAILURE(play_on_to(first, stage_of(step.last)));
    }
    // Each stage from `first` on won and left by its east doorway in the road's order, up to
    // `last`, whose hall has a save point: won and saved at.
    void play_on_to(const DemoRoadStage& first, const DemoRoadStage& last)
    {
        for (const DemoRoadStage* stage = &first; stage != &last; ++stage) {
            ASSERT_NO_FATAL_FAILURE(arrive_and_win(*stage));
            ASSERT_NO_FATAL_FAILURE(leave_by_the_east(*stage));
        }
        ASSERT_NO_FATAL_FAILURE(arrive_and_win(last));
        ASSERT_NO_FATAL_FAILURE(save_in_the_hall(last));
    }

    // Out of a hall by its west doorway, into the stage before it on the road.
    void leave_by_the_west(const DemoRoadStage& stage)
    {
        const DemoRoadStage& before = (&stage)[-1];
        ASSERT_NO_FATAL_FAILURE(
            walk_out(scene_points(stage.scene_id, {{-10.5f, 0, 0}, {-14, 0, 0}}), before.scene_id));
    }

    // From the hall the chain's slot was saved in, west through every hall before it to the
    // Starting Room, through the rooms' doorway to the Forest Road, up its ladder, along its ledge
    // and through the ledge's gate into the boss hall, where the hero saves at the pad.
    void walk_back_to_the_boss_hall(int from)
    {
        const DemoRoadStage& saved = stage_of(from);
        ASSERT_NO_FATAL_FAILURE(load_the_chains_slot(saved));
        ASSERT_NO_FATAL_FAILURE(walk_back_from(saved));
    }
    void walk_back_from(const DemoRoadStage& saved)
    {
        for (const DemoRoadStage* stage = &saved; stage->scene_id != DEMO_SECOND_MAP_SCENE; --stage)
            ASSERT_NO_FATAL_FAILURE(leave_by_the_west(*stage));
        ASSERT_NO_FATAL_FAILURE(
            walk_out(round_the_bucket({{0, 0, DEMO_ROOM_HALF - 1.5f}, {0, 0, DEMO_ROOM_HALF + 2}}),
                     DEMO_FIRST_MAP_SCENE));
        ASSERT_NO_FATAL_FAILURE(walk_out(round_the_bucket({{DEMO_LADDER_ENTRY[0], 0, 0},
                                                           DEMO_LADDER_ENTRY,
                                                           {DEMO_LADDER_END[0], DEMO_LEDGE_HEIGHT, -6},
                                                           DEMO_LEDGE_GATE_POSITION,
                                                           {DEMO_LEDGE_GATE_POSITION[0], DEMO_LEDGE_HEIGHT,
                                                            DEMO_LEDGE_GATE_POSITION[2] - 3}}),
                                         DEMO_BOSS_HALL_SCENE));
        ASSERT_NO_FATAL_FAILURE(save_in_the_boss_hall());
    }
    // A room's way from its north doorway's arrival, a step into the room round the bucket beside
    // it first.
    static std::vector<SeenPoint> round_the_bucket(std::initializer_list<MapVec> way)
    {
        std::vector<SeenPoint> points =
            scene_points(0, {{DEMO_NORTH_DOOR_ARRIVAL[0], 0, DEMO_BUCKET_POSITION[2] - 2},
                             {DEMO_BUCKET_POSITION[0] + 3, 0, DEMO_BUCKET_POSITION[2] - 2}});
        const std::vector<SeenPoint> rest = scene_points(0, way);
        points.insert(points.end(), rest.begin(), rest.end());
        return points;
    }

    // Along the way well onto the pad, decide, the first slot, "yes" where it asks to write over
    // it: the save screen writes the slot, named after the place.
    void save_at_the_pad(const char* place, std::vector<SeenPoint> way)
    {
        const SeenPoint pad = way.back();
        const auto on_the_pad = [pad] {
            const D3DXVECTOR3 hero = actor_position(*g_player);
            return play_flag(GF_ON_SAVE_POINT) == 1 &&
                   std::hypot(hero.x - pad.x, hero.z - pad.z) <= k_pad_middle;
        };
        ASSERT_NO_FATAL_FAILURE(walk(std::move(way), on_the_pad, "the save point"));
        settle();
        key(k_key_z);
        ASSERT_NE(camp_menu(), nullptr) << "the pad opens the save screen";
        ASSERT_EQ(camp_menu()->mode, MAIN2_MODE_SAVE);
        key(k_key_z); // the slot the list opens on, the first
        if (camp_menu() && camp_menu()->page == k_overwrite_page) {
            key(DIK_LEFT);
            key(k_key_z);
        }
        SaveSummary summary;
        ASSERT_EQ(save_read_header("kro_00.nacci", summary), 1) << "the first slot written";
        EXPECT_STREQ(summary.location, place);
        key(DIK_ESCAPE);
        ASSERT_EQ(camp_menu(), nullptr);
    }
    void save_in_the_hall(const DemoRoadStage& stage)
    {
        ASSERT_TRUE(stage.save_point) << stage.name;
        ASSERT_NO_FATAL_FAILURE(save_at_the_pad(
            stage.name,
            {seen_point(demo_hall_point(*demo_road_hall_of(stage.scene_id), DEMO_HALL_SAVE_POSITION))}));
    }

    // The title's "Load Game", the slot the list opens on and its question's "yes": the chain's
    // slot, in the stage it was saved in.
    void load_the_chains_slot(const DemoRoadStage& stage)
    {
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
        ASSERT_NO_FATAL_FAILURE(choose_title_row("Load Game"));
        settle();
        key(k_key_z);
        key(k_key_z);
        ASSERT_TRUE(run_until_scene(stage.scene_id, 600)) << "the slot's " << stage.name;
        ASSERT_NO_FATAL_FAILURE(wait_until_free_to_play());
    }

    // Someone walked up to (round by the way) and faced, decide pressed until `answered` holds: a
    // keeper's greeting gives way to his shop, a herald's offer is taken.
    void talk_until(std::int32_t person_key, std::vector<SeenPoint> way,
                    const std::function<bool()>& answered, const char* what)
    {
        const GoActor* person = scene_find_actor(person_key);
        ASSERT_NE(person, nullptr) << what;
        const D3DXVECTOR3 at = actor_position(*person);
        const auto near = [at] {
            const D3DXVECTOR3 hero = actor_position(*g_player);
            return std::hypot(hero.x - at.x, hero.z - at.z) <= k_talk_reach;
        };
        way.push_back(seen_point(at));
        ASSERT_NO_FATAL_FAILURE(walk(std::move(way), near, what));
        for (int press = 0; press < 30 && !answered(); ++press)
            key(k_key_z);
        ASSERT_TRUE(answered()) << what;
    }
    void talk_until_the_shop_opens(std::int32_t keeper_key, std::vector<SeenPoint> way)
    {
        ASSERT_NO_FATAL_FAILURE(talk_until(
            keeper_key, std::move(way), [] { return g_pool_wndshop2.count == 1; }, "the keeper's shop"));
    }
    // Where the hall drops the Wind Ring as it is first entered, the ring picked up from beside the
    // arrival and worn.
    void take_the_wind_ring(const DemoRoadStage& stage)
    {
        const DemoHall* hall = demo_road_hall_of(stage.scene_id);
        if (!hall || !hall->wind_ring) return;
        const auto held = [] { return play_flag(DEMO_WIND_RING_ITEM) == 1; };
        ASSERT_NO_FATAL_FAILURE(
            walk({seen_point(demo_hall_point(*hall, DEMO_WIND_RING_DROP))}, held, "the Wind Ring"));
        ASSERT_NO_FATAL_FAILURE(wear({DEMO_WIND_RING_ITEM}));
    }
    // Where the stage's hall has a fight its herald offers, the herald's offer taken.
    void accept_the_challenge(const DemoRoadStage& stage)
    {
        const DemoHall* hall = demo_road_hall_of(stage.scene_id);
        if (!hall || !hall->fight) return;
        const int offered = hall->fight->flag;
        ASSERT_NO_FATAL_FAILURE(talk_until(
            hall->fight->herald_key, {}, [offered] { return play_flag(offered) != 0; },
            "the herald's offer"));
    }
    void leave_the_shop()
    {
        key(DIK_X);
        for (int frame = 0; frame < 60 && g_pool_wndshop2.count != 0; ++frame)
            run_frame(k_tick);
        ASSERT_EQ(g_pool_wndshop2.count, 0);
    }

    // The merchant's sword, shield and armour bought with the gold he gives; the smith, faced
    // from the west, gives his.
    void buy_the_merchants_gear()
    {
        ASSERT_NO_FATAL_FAILURE(talk_until_the_shop_opens(DEMO_MERCHANT_KEY, {}));
        for (const std::int32_t row : k_gear_rows) {
            for (int step = 0; step < 8 && menu_cursors().shop_row < row; ++step)
                key(DIK_DOWN);
            key(k_key_z);
            key(k_key_z);
        }
        for (const std::int32_t item : {DEMO_MERCHANT_SWORD, DEMO_MERCHANT_SHIELD, DEMO_MERCHANT_ARMOUR})
            EXPECT_EQ(play_flag(item), 1) << "item " << item << " bought";
        ASSERT_NO_FATAL_FAILURE(leave_the_shop());
        ASSERT_NO_FATAL_FAILURE(
            talk_until_the_shop_opens(DEMO_SMITH_KEY, scene_points(0, {k_west_of_smith})));
        ASSERT_NO_FATAL_FAILURE(leave_the_shop());
    }

    // The camp menu's Equip page, each piece chosen once the cursor stands on it (down the rows of
    // its kind, then along its row) and once the glow of the one before has faded and the grid
    // takes keys again; then the menu closed.
    void wear(std::initializer_list<std::int32_t> items)
    {
        key(DIK_ESCAPE);
        ASSERT_NE(camp_menu(), nullptr) << "the camp menu";
        key(k_key_z); // Equip, where the bar opens
        ASSERT_EQ(camp_menu()->page, k_equip_page);
        for (const std::int32_t item : items) {
            for (int step = 0; step < 8 && menu_cursors().equip_item / k_items_a_row != item / k_items_a_row;
                 ++step)
                key(menu_cursors().equip_item / k_items_a_row < item / k_items_a_row ? DIK_DOWN : DIK_UP);
            for (int step = 0; step < k_items_a_row && menu_cursors().equip_item != item; ++step)
                key(DIK_RIGHT);
            ASSERT_EQ(menu_cursors().equip_item, item) << "the cursor on item " << item;
            key(k_key_z);
            for (int frame = 0; frame < 120 && !worn(item); ++frame)
                run_frame(k_tick);
            EXPECT_TRUE(worn(item)) << "item " << item << " worn";
            for (int frame = 0; frame < 60; ++frame)
                run_frame(k_tick);
        }
        // Cancel back to the bar, and from there out of the menu once the bar takes keys again.
        for (int press = 0; press < 6 && camp_menu(); ++press)
            key(DIK_X);
        ASSERT_EQ(camp_menu(), nullptr) << "the camp menu closed";
    }
    static bool worn(std::int32_t item)
    {
        const PlayState& state = g_play_state;
        return play_flag(GF_WEAPON) == item || play_flag(GF_SHIELD) == item || play_flag(GF_ARMOUR) == item ||
               state.ring_slots[0] == item;
    }

    // The bosses' arenas, behind the boss hall's gates: from the hall the chain's slot was saved
    // in, each arena of the step, first to last in the road's order, entered through its gate,
    // which the boss before it opened, its boss fought and won, and the hero sent back to the hall.
    void win_the_arenas()
    {
        const CampaignStep& step = this_step();
        const DemoRoadStage& last = stage_of(step.last);
        ASSERT_NO_FATAL_FAILURE(load_the_chains_slot(k_boss_hall_slot));
        for (const DemoRoadStage* arena = &stage_of(step.first); arena <= &last; ++arena) {
            ASSERT_NO_FATAL_FAILURE(through_the_gate(*arena));
            ASSERT_NO_FATAL_FAILURE(arrive(*arena));
            ASSERT_NO_FATAL_FAILURE(win(*arena, {}));
            ASSERT_NO_FATAL_FAILURE(sent_back_to_the_boss_hall(*arena));
        }
    }
    // From where the hero stands in the hall, before the arena's gate and through it, into the
    // arena.
    void through_the_gate(const DemoRoadStage& arena)
    {
        const DemoBossGate& gate =
            *std::ranges::find(DEMO_BOSS_GATES, arena.scene_id, &DemoBossGate::arena_scene);
        const float inward = gate.at[0] < 0.0f ? k_before_the_gate : -k_before_the_gate;
        ASSERT_NO_FATAL_FAILURE(walk(
            scene_points(0, {{gate.at[0] + inward, 0, gate.at[2]}, {gate.at[0] - inward, 0, gate.at[2]}}),
            [&arena] { return entered(arena.scene_id); }, arena.name));
    }
    // A won arena's scene played out, the hero back in the hall and free there.
    void sent_back_to_the_boss_hall(const DemoRoadStage& arena)
    {
        for (int frame = 0; frame < k_sent_back_frames && !entered(DEMO_BOSS_HALL_SCENE); ++frame)
            ASSERT_TRUE(play_frame()) << arena.name << ": the hero fell after its win";
        ASSERT_TRUE(entered(DEMO_BOSS_HALL_SCENE)) << arena.name << " sends the hero back to the hall";
        ASSERT_NO_FATAL_FAILURE(wait_until_free_to_play());
    }
    void save_in_the_boss_hall()
    {
        ASSERT_NO_FATAL_FAILURE(save_at_the_pad(k_boss_hall, scene_points(0, {DEMO_SAVE_POSITION})));
    }

    StatusBlock m_arrival{};
    float m_lowest_hp = 0.0f;
};

// New Game, Normal: the Forest Road's foes fought first, then the merchant's gear bought, the
// smith's gift taken and the gear put on; out through the doorway, and saved at the Starting
// Room's pad.
TEST_F(DemoRoadCampaign, ANewGameWinsTheForestRoadAndBuysItsGear)
{
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
    ASSERT_NO_FATAL_FAILURE(choose_title_row("New Game"));
    ASSERT_NO_FATAL_FAILURE(choose_title_row("Normal"));
    const DemoRoadStage& forest = stage_of(this_step().first);
    ASSERT_TRUE(run_until_scene(forest.scene_id, 300));
    ASSERT_NO_FATAL_FAILURE(wait_until_free_to_play());
    ASSERT_NO_FATAL_FAILURE(arrive(forest));
    ASSERT_NO_FATAL_FAILURE(win(forest, demo_road_patrol(forest.scene_id)));
    ASSERT_NO_FATAL_FAILURE(buy_the_merchants_gear());
    ASSERT_NO_FATAL_FAILURE(wear({DEMO_MERCHANT_SWORD, DEMO_MERCHANT_SHIELD, DEMO_MERCHANT_ARMOUR}));
    // The bracelet the game gave put on by its key, so that the spell key casts once a line asks.
    key(DIK_1);
    EXPECT_EQ(g_play_state.selected_magic, DEMO_ROAD_FIRST_BRACELET) << "the first bracelet worn";
    // Saved on arriving at the stage after the Forest Road.
    const DemoRoadStage& starting = (&stage_of(this_step().last))[1];
    ASSERT_NO_FATAL_FAILURE(walk_out(
        scene_points(0, {{0, 0, DEMO_ROOM_HALF - 1.5f}, {0, 0, DEMO_ROOM_HALF + 2}}), starting.scene_id));
    ASSERT_NO_FATAL_FAILURE(arrive(starting));
    // Round the bucket beside the arrival to the pad.
    ASSERT_NO_FATAL_FAILURE(save_at_the_pad(starting.name, round_the_bucket({DEMO_SAVE_POSITION})));
}

// The Starting Room's foes, its east doorway and the Long Hall, where the hero falls twice and
// takes "Retry" before he wins it, to the Canopy Hall, won and saved at its pad.
TEST_F(DemoRoadCampaign, TheStartingRoomToTheCanopyHall)
{
    const CampaignStep& step = this_step();
    const DemoRoadStage& starting = stage_of(step.first);
    const DemoRoadStage& first_hall = (&starting)[1];
    ASSERT_NO_FATAL_FAILURE(load_the_chains_slot(starting));
    ASSERT_NO_FATAL_FAILURE(arrive_and_win(starting));
    ASSERT_NO_FATAL_FAILURE(walk_out(scene_points(0, {{DEMO_ROOM_HALF - 2.5f, 0, DEMO_EAST_DOOR_Z},
                                                      {DEMO_ROOM_HALF + 2, 0, DEMO_EAST_DOOR_Z}}),
                                     first_hall.scene_id));
    ASSERT_NO_FATAL_FAILURE(fall_and_retry(first_hall));
    ASSERT_NO_FATAL_FAILURE(play_on_to(first_hall, stage_of(step.last)));
}

TEST_F(DemoRoadCampaign, TheWindyHallToTheTurretHall)
{
    play_the_step();
}

TEST_F(DemoRoadCampaign, TheStrikersHallToTheDuelHall)
{
    play_the_step();
}

TEST_F(DemoRoadCampaign, TheGuardCourtToTheBanditHall)
{
    play_the_step();
}

TEST_F(DemoRoadCampaign, TheDuelYardToTheSkyArena)
{
    play_the_step();
}

TEST_F(DemoRoadCampaign, TheSealedCourtToTheStampHall)
{
    play_the_step();
}

TEST_F(DemoRoadCampaign, TheBulwarkHallToTheHighCourt)
{
    play_the_step();
}

TEST_F(DemoRoadCampaign, TheChampionsLaneToTheSentinelHall)
{
    play_the_step();
}

// Back west from the Sentinel Hall through the halls and the rooms, up the Forest Road's ladder and
// through its ledge's gate into the boss hall, saved at its pad.
TEST_F(DemoRoadCampaign, TheWayBackToTheBossHall)
{
    walk_back_to_the_boss_hall(DEMO_SENTINEL_HALL_SCENE);
}

// Through the boss hall's first gate, Brisanne fought and won; back in the hall, through the
// second gate, open now, Tormol over its bridge; back in the hall again, saved at its pad.
TEST_F(DemoRoadCampaign, TheStatueArenaAndTheBridgeArena)
{
    ASSERT_NO_FATAL_FAILURE(win_the_arenas());
    ASSERT_NO_FATAL_FAILURE(save_in_the_boss_hall());
}

// Quenhallo and its creature, then Ormundy; saved at the hall's pad.
TEST_F(DemoRoadCampaign, TheColossusArenaAndTheBeastArena)
{
    ASSERT_NO_FATAL_FAILURE(win_the_arenas());
    ASSERT_NO_FATAL_FAILURE(save_in_the_boss_hall());
}

// Vestrel in its ring, then Morthane in the last arena, where the Shade's scene ends the story: the
// road is won from New Game, and the hero stands in the hall again.
TEST_F(DemoRoadCampaign, TheTitanRingToTheShade)
{
    ASSERT_NO_FATAL_FAILURE(win_the_arenas());
}

// The chain's steps, outside the chain: each a step of the suite, in the chain's order, together
// they win every stage of the road once, in the road's order, each step from the stage after the
// one before ended.
TEST(DemoRoadCampaignSteps, WinEveryStageOfTheRoadInItsOrder)
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::vector<std::string> chain;
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite)
        if (std::string_view(unit.GetTestSuite(suite)->name()) == "DemoRoadCampaign")
            for (int test = 0; test < unit.GetTestSuite(suite)->total_test_count(); ++test)
                chain.emplace_back(unit.GetTestSuite(suite)->GetTestInfo(test)->name());
    const std::span<const DemoRoadStage> road = demo_road();
    const DemoRoadStage* next = road.data();
    auto after = chain.begin();
    for (const CampaignStep& step : k_steps) {
        after = std::find(after, chain.end(), step.test);
        ASSERT_NE(after, chain.end()) << step.test << ": a step of the chain, after the step before";
        ++after;
        const DemoRoadStage* first = demo_road_stage(step.first);
        const DemoRoadStage* last = demo_road_stage(step.last);
        ASSERT_TRUE(first && last) << step.test << ": its stages are the road's";
        ASSERT_EQ(first, next) << step.test << " starts at " << first->name << ", not at the stage after the "
                               << "step before: " << (next < road.data() + road.size() ? next->name : "none");
        ASSERT_LE(first, last) << step.test;
        next = last + 1;
    }
    EXPECT_EQ(next, road.data() + road.size()) << "no step wins the road's stages from " << next->name;
}

} // namespace
