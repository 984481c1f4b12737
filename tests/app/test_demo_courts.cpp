// The last fights' halls past the Bulwark Hall on the running game: the arena duellist in the Duel
// Court and the High Court, the lane champion in the Champion's Lane and the sentinel in the
// Sentinel Hall, each fight offered by its herald. Each run sets the state it needs (an HP) rather
// than playing up to it, so that it stays short.
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "gfx/go_effect.h"
#include "lib/demo_effects.h"
#include "lib/demo_enemies.h"
#include "lib/demo_game_data.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"

#include "demo_hall_helpers.h"
#include "demo_play_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_east = SCENE_ROAD_EAST;
constexpr float k_west = SCENE_ROAD_WEST;
constexpr float k_inside = DEMO_ROOM_HALF - 1.0f;

const HudGauge& enemy_gauge()
{
    return g_hud_gauges[HUD_GAUGE_ENEMY];
}

class DemoCourts : public DemoPlayPass {
protected:
    // The herald of the key asked until the battle holds the hero in.
    void challenge(std::int32_t herald)
    {
        ASSERT_TRUE(talk_to(*this, herald, [] { return play_flag(GF_BATTLE) == 1; }));
        dinput_seam_queue_keys({});
        EXPECT_EQ(play_flag(GF_EXITS_OFF), 1);
    }

    // The scene entered and its herald's challenge taken: the foe the challenge made under the key.
    GoActor* challenged_foe(int scene, std::int32_t herald, std::int32_t key)
    {
        enter(scene);
        if (HasFatalFailure()) return nullptr;
        challenge(herald);
        return HasFatalFailure() ? nullptr : scene_find_actor(key);
    }

    // Swings at the enemy, its HP put at `hp` before each (none above its own), until `done` holds;
    // whether it came to.
    bool strike_down(GoActor& enemy, float hp, const std::function<bool()>& done, int swings = 40)
    {
        for (int swing = 0; swing < swings; ++swing)
            if (swing_at(*this, enemy, std::min(enemy.status.hp, hp), done)) return true;
        return false;
    }

    // The hero swings at the enemy turned `turn` from the enemy's attack heading, which its guard
    // faces (0 from behind it, pi before it), its HP as it is; whether the blow landed.
    bool swing_facing(GoActor& enemy, float turn)
    {
        hero().facing = hero().attack_facing = enemy.attack_facing + turn;
        const std::int32_t hits = play_flag(GF_HITS_LANDED);
        return swing_at(*this, enemy, enemy.status.hp, [&] { return play_flag(GF_HITS_LANDED) != hits; });
    }

    // The fight over: the battle and the held exits ended, the challenge won and the casts known.
    void expect_won(int challenge_flag, std::initializer_list<std::int32_t> casts)
    {
        EXPECT_TRUE(run_unharmed_until([&] { return play_flag(challenge_flag) == 2; }, 30));
        EXPECT_EQ(play_flag(GF_BATTLE), 0);
        EXPECT_EQ(play_flag(GF_EXITS_OFF), 0);
        for (const std::int32_t cast : casts)
            EXPECT_EQ(g_play_state.topics[cast].known, 1) << "cast " << cast;
    }
};

// ---- The road -----------------------------------------------------------------------------------------

// From the Bulwark Hall, its east gate open, through the two courts and the lane into the Sentinel
// Hall and back: in by each west doorway and back by each east one, where each place puts it.
TEST_F(DemoCourts, TheHeroWalksFromTheBulwarkHallThroughTheCourtsAndTheLaneIntoTheSentinelHallAndBack)
{
    win_the_road();
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_BULWARK_HALL_SCENE));
    const RoadWalk walk = road_walk(DEMO_BULWARK_HALL_SCENE, DEMO_SENTINEL_HALL_SCENE);
    for (const int next : walk.east) {
        SCOPED_TRACE(hall_of_scene(next).title);
        ASSERT_NO_FATAL_FAILURE(
            walk_through(hall_point(g_play_state.scene_id, {k_inside, 0.5f, 0.0f}), k_east, next));
        EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), next);
        EXPECT_NEAR(hero().world._41, hall_point(next, DEMO_HALL_WEST_ARRIVAL).x, 0.5f)
            << "in by the west doorway";
        EXPECT_NEAR(hero().world._43, hall_point(next, DEMO_HALL_WEST_ARRIVAL).z, 0.5f);
    }
    for (const int back : walk.west) {
        SCOPED_TRACE(hall_of_scene(back).title);
        ASSERT_NO_FATAL_FAILURE(
            walk_through(hall_point(g_play_state.scene_id, {-k_inside, 0.5f, 0.0f}), k_west, back));
        EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), back);
        EXPECT_NEAR(hero().world._41, hall_point(back, DEMO_HALL_EAST_ARRIVAL).x, 0.5f)
            << "in by the east doorway";
    }
}

struct HallChallenge {
    const char* what;
    int scene;
    std::int32_t herald, flag;
    std::int32_t foes[2]; // the casts of its fight; 0 for none
};

constexpr HallChallenge k_hall_challenges[] = {
    {"DuelCourt", DEMO_DUEL_COURT_SCENE, DEMO_DUEL_COURT_HERALD_KEY, DEMO_DUEL_CHALLENGE_FLAG, {80, 0}},
    {"HighCourt", DEMO_HIGH_COURT_SCENE, DEMO_HIGH_COURT_HERALD_KEY, DEMO_HIGH_COURT_CHALLENGE_FLAG, {80, 0}},
    {"ChampionsLane", DEMO_CHAMPIONS_LANE_SCENE, DEMO_LANE_HERALD_KEY, DEMO_LANE_CHALLENGE_FLAG, {81, 0}},
    {"SentinelHall",
     DEMO_SENTINEL_HALL_SCENE,
     DEMO_SENTINEL_HERALD_KEY,
     DEMO_SENTINEL_CHALLENGE_FLAG,
     {123, DEMO_SLIME_CAST}},
};

class DemoCourtChallenges : public DemoCourts, public ::testing::WithParamInterface<HallChallenge> {};

// The herald's talk offers the hall's fight, and the battle holds the hero in, the exits off: the
// west doorway leads nowhere. The battle's end lets the hero go: the exits come back, the challenge
// and the road's stage are won and the west doorway leads back again.
TEST_P(DemoCourtChallenges, TheHeraldsChallengeHoldsTheHeroInUntilTheFightEnds)
{
    const HallChallenge& hall = GetParam();
    const DemoHall& row = hall_of_scene(hall.scene);
    ASSERT_NO_FATAL_FAILURE(enter(hall.scene));
    EXPECT_EQ(play_flag(hall.flag), 0);
    ASSERT_NO_FATAL_FAILURE(challenge(hall.herald));
    EXPECT_EQ(play_flag(hall.flag), 1);

    const MapVec before_west = demo_hall_point(row, {-k_inside, 0.5f, 0.0f});
    walk_at(before_west, k_west);
    EXPECT_EQ(g_play_state.scene_id, hall.scene) << "held in";
    EXPECT_EQ(g_play_state.requested_scene_id, 0);

    // The fight's end: each of its foes felled at once.
    run_unharmed(30);
    for (GoActor* actor : live_objects(g_pool_actor))
        if (std::ranges::find(hall.foes, actor->cast) != std::end(hall.foes)) actor->status.hp = 0.0f;
    ASSERT_TRUE(run_unharmed_until([&] { return play_flag(hall.flag) == 2; }, 600))
        << "the fight never ended";
    EXPECT_TRUE(run_unharmed_until([&] { return play_flag(demo_road_won_flag(hall.scene)) == 1; }, 60))
        << "the road's stage won";
    EXPECT_EQ(play_flag(GF_EXITS_OFF), 0);
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    EXPECT_EQ(play_flag(GF_NO_DROPS), 0);
    ASSERT_NO_FATAL_FAILURE(walk_through({before_west[0], before_west[1], before_west[2]}, k_west,
                                         scn_data_find_scene(row.west)->number));
}

INSTANTIATE_TEST_SUITE_P(Halls, DemoCourtChallenges, ::testing::ValuesIn(k_hall_challenges),
                         [](const ::testing::TestParamInfo<HallChallenge>& info) { return info.param.what; });

// ---- The courts -----------------------------------------------------------------------------------

constexpr std::int32_t k_duellist_cast = 80;
constexpr std::int32_t k_duellist_guard = ACTOR_ACTION_GUARD, k_first_counter = 302, k_ring_throw = 303;
constexpr std::int32_t k_vanish = 313, k_stays = 11;
constexpr float k_first_wall_z = 13.062f;
constexpr float k_second_walls_z[] = {16.225f, 33.775f};

// The duellist placed in the court, once the challenge has opened its fight and it has risen to it.
GoActor* opened_duellist(DemoCourts& game)
{
    GoActor* duellist = DemoPlayPass::first_of_cast(k_duellist_cast);
    if (duellist == nullptr) return nullptr;
    EXPECT_TRUE(game.run_unharmed_until([&] { return duellist->ai.state == ACTOR_AI_ALERT; }, 30))
        << doing(*duellist);
    return duellist;
}

// In the Duel Court the duellist stands as a person, whom the hero's swing does not hurt, until the
// herald's challenge lays out the first arena and opens its fight at its 700 HP. The arena's wall
// holds the hero at z 13.062. Blows from behind bring its guard up; blows on its guard bring its
// counter. Brought below half its HP it fades out and runs, firing its fan at the hero. Felled, it
// stays standing at 1 HP in its own pose with the battle over, and enters the data browser.
TEST_F(DemoCourts, TheDuelCourtsDuellistGuardsCountersVanishesFiresItsFanAndStaysStanding)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_DUEL_COURT_SCENE));
    GoActor* person = first_of_cast(k_duellist_cast);
    ASSERT_NE(person, nullptr);
    EXPECT_NEAR(person->world._41, DEMO_DUEL_COURT_DUELLIST_SPOT[0], 0.5f);
    EXPECT_NEAR(person->world._43, DEMO_DUEL_COURT_DUELLIST_SPOT[2], 0.5f);
    run_unharmed(30);
    EXPECT_EQ(person->ai.state, ACTOR_AI_INIT) << "a person";
    const float untouched = person->status.hp;
    const std::int32_t hits = play_flag(GF_HITS_LANDED);
    swing_at(*this, *person, untouched, [&] { return play_flag(GF_HITS_LANDED) != hits; });
    EXPECT_EQ(person->status.hp, untouched) << "a person is not hurt";
    run_unharmed(30); // the swing over

    ASSERT_NO_FATAL_FAILURE(challenge(DEMO_DUEL_COURT_HERALD_KEY));
    EXPECT_EQ(play_flag(GF_ARENA_SETUP), 1);
    EXPECT_EQ(play_flag(GF_SEALED_FOES_OPEN), 1);
    GoActor* found = opened_duellist(*this);
    ASSERT_NE(found, nullptr);
    GoActor& duellist = *found;
    EXPECT_EQ(duellist.status.max_hp, 700.0f) << "its first arena's HP";
    EXPECT_EQ(duellist.status.level, 13);

    hold_hero_at(duellist.world._41, k_first_wall_z + 1.5f);
    run_unharmed();
    EXPECT_NEAR(hero().world._43, k_first_wall_z, 1e-3f) << "held by the arena's wall";

    // Its guard up under blows from behind, then blows on it until it counters.
    bool guarded = false;
    for (int swing = 0; swing < 30 && !guarded; ++swing) {
        swing_facing(duellist, 0.0f);
        duellist.status.hp = duellist.status.max_hp;
        guarded = plays(duellist, k_duellist_guard);
    }
    ASSERT_TRUE(guarded) << doing(duellist);
    bool countered = false;
    for (int swing = 0; swing < 12 && !countered; ++swing) {
        hero().facing = hero().attack_facing = duellist.attack_facing + k_pi;
        const std::int32_t landed = play_flag(GF_HITS_LANDED);
        swing_at(*this, duellist, duellist.status.hp, [&] {
            countered = plays(duellist, k_first_counter);
            return countered || play_flag(GF_HITS_LANDED) != landed;
        });
    }
    EXPECT_TRUE(countered) << doing(duellist);

    // Below half its HP, the hero well away: its fade, its run and its fan at the hero.
    duellist.status.hp = 0.4f * duellist.status.max_hp;
    bool vanished = false, faded = false;
    Newcomers<const ShotParams> fan([&] { return shots_of(DEMO_EFFECT_FAN_SHOT, duellist); });
    int fired = 0;
    EXPECT_TRUE(run_unharmed_until(
        [&] {
            const D3DXVECTOR3 at = actor_position(duellist);
            hold_hero_at(at.x > DEMO_DUEL_COURT_ORIGIN[0] ? at.x - 6.0f : at.x + 6.0f, at.z);
            vanished = vanished || plays(duellist, k_vanish);
            faded = faded || duellist.alpha < 1.0f;
            fired += fan.count();
            return vanished && faded && fired > 0;
        },
        1800))
        << "vanished " << vanished << ", faded " << faded << ", fired " << fired << "; " << doing(duellist);
    EXPECT_EQ(fired, 1) << "one shot on Normal";
    EXPECT_TRUE(run_unharmed_until([&] { return duellist.alpha == 1.0f; }, 300)) << "it came back";

    const std::int32_t cast = duellist.cast;
    ASSERT_TRUE(strike_down(duellist, 1.0f, [] { return play_flag(GF_BATTLE) == 0; })) << doing(duellist);
    run_unharmed(30);
    EXPECT_EQ(count_of_cast(cast), 1) << "it stays";
    EXPECT_EQ(duellist.status.hp, 1.0f);
    EXPECT_TRUE(plays(duellist, k_stays));
    EXPECT_EQ(enemy_gauge().owner, 0u) << "released";
    EXPECT_EQ(play_flag(GF_SEALED_FOES_OPEN), 0);
    ASSERT_NO_FATAL_FAILURE(expect_won(DEMO_DUEL_CHALLENGE_FLAG, {cast}));
}

// In the High Court the challenge lays out the second arena: the duellist fights at its 3,500 HP
// between the walls at z 16.225 and 33.775, and at its ring's throw (action 303) eight shots fly
// from it in one frame.
TEST_F(DemoCourts, TheHighCourtsDuellistThrowsItsRingOfEightAtItsThrow)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_HIGH_COURT_SCENE));
    ASSERT_NO_FATAL_FAILURE(challenge(DEMO_HIGH_COURT_HERALD_KEY));
    EXPECT_EQ(play_flag(GF_ARENA_SETUP), 2);
    GoActor* found = opened_duellist(*this);
    ASSERT_NE(found, nullptr);
    GoActor& duellist = *found;
    EXPECT_EQ(duellist.status.max_hp, 3500.0f) << "its second arena's HP";

    for (const float z : {k_second_walls_z[0] - 1.5f, k_second_walls_z[1] + 1.5f}) {
        hold_hero_at(duellist.world._41, z);
        run_unharmed();
        EXPECT_NEAR(hero().world._43, z < 25.0f ? k_second_walls_z[0] : k_second_walls_z[1], 1e-3f);
    }

    Newcomers<const ShotParams> ring([&] { return shots_of(DEMO_EFFECT_RING_SHOT, duellist); });
    int thrown = 0;
    bool throwing = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            const D3DXVECTOR3 at = actor_position(duellist);
            hold_hero_at(at.x - 4.5f, at.z);
            throwing = plays(duellist, k_ring_throw);
            thrown = ring.count();
            return thrown > 0;
        },
        2400))
        << doing(duellist);
    EXPECT_TRUE(throwing);
    EXPECT_EQ(thrown, 8);
}

// The second arena's walls hold the fight between two z only, the west doorway between them: while
// the fight lasts a slab closes that doorway, so that neither the hero nor the duellist leaves the
// hall's floor through it, where no blade would reach the other.
TEST_F(DemoCourts, TheHighCourtsWestDoorwayIsClosedWhileItsFightLasts)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_HIGH_COURT_SCENE));
    const DemoHall& row = hall_of_scene(DEMO_HIGH_COURT_SCENE);
    const MapVec wall = demo_hall_point(row, {-DEMO_ROOM_HALF, 0.0f, 0.0f});
    ASSERT_NO_FATAL_FAILURE(challenge(DEMO_HIGH_COURT_HERALD_KEY));
    walk_at(demo_hall_point(row, {-k_inside, 0.5f, 0.0f}), k_west);
    EXPECT_GT(hero().world._41, wall[0]) << "held inside the west wall";
}

// ---- The Champion's Lane -------------------------------------------------------------------------

constexpr std::int32_t k_champion_cast = 81, k_champion_kind = 70;
constexpr std::int32_t k_breath = ACTOR_ACTION_ATTACK2;
constexpr float k_lane_z = -8.0f, k_runner_start_x = 23.5f;

// The champion's runners: actors of its kind in its runners' AI state.
std::vector<GoActor*> runners()
{
    std::vector<GoActor*> found = live_objects(g_pool_actor);
    std::erase_if(
        found, [](const GoActor* a) { return a->kind != k_champion_kind || a->ai.state != ACTOR_AI_CHILD; });
    return found;
}

bool lives(const GoActor* actor, std::uint32_t id)
{
    const std::vector<GoActor*> live = live_objects(g_pool_actor);
    return std::ranges::find(live, actor) != live.end() && actor->object_id == id;
}

// The herald's challenge makes the champion in its lane, which keeps its z at -8 or below. With the
// hero near it breathes along x, its sparks and flames on it. Badly hurt, with the hero off along
// the lane, it summons runners: each comes in at an end of the lane, fading in, runs across it and
// fades out at its other end; the gauge shows the champion's HP, never a runner's. Felled while they
// run, it takes the runners with it, ends the battle and enters the data browser.
TEST_F(DemoCourts, TheChampionKeepsToItsLaneBreathesSummonsRunnersAndTakesThemWithIt)
{
    GoActor* found = challenged_foe(DEMO_CHAMPIONS_LANE_SCENE, DEMO_LANE_HERALD_KEY, DEMO_LANE_CHAMPION_KEY);
    ASSERT_NE(found, nullptr);
    GoActor& champion = *found;
    EXPECT_EQ(champion.cast, k_champion_cast);
    EXPECT_NEAR(champion.world._41, DEMO_LANE_CHAMPION_SPOT[0], 0.5f);
    float highest_z = -1000.0f;
    const auto near_along_x = [&](float distance) {
        const D3DXVECTOR3 at = actor_position(champion);
        highest_z = std::max(highest_z, at.z);
        hold_hero_at(at.x > 0.0f ? at.x - distance : at.x + distance, at.z);
    };

    // Its breath, begun facing along the lane.
    Newcomers<GoEffect> sparks([] { return effects_of(DEMO_EFFECT_FLAME_AURA); });
    int sparked = 0;
    float breath_facing = 1.0f;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            near_along_x(3.0f);
            if (!plays(champion, k_breath)) return false;
            if (breath_facing == 1.0f) breath_facing = std::sin(champion.facing);
            sparked += sparks.count();
            return !effects_of(DEMO_EFFECT_BREATH_FLAME).empty();
        },
        2400))
        << doing(champion);
    EXPECT_LT(std::fabs(breath_facing), 0.2f) << "along x";
    EXPECT_GT(sparked, 0) << "its breath's sparks";

    // Badly hurt, the hero off along the lane: its summons' runners.
    champion.status.hp = 0.4f * champion.status.max_hp;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            near_along_x(5.5f);
            return !runners().empty();
        },
        3600))
        << doing(champion);
    // One of them, faded in, runs on across the lane, and put short of its far end it fades out there
    // and is gone.
    GoActor* first = runners().front();
    const std::uint32_t id = first->object_id;
    EXPECT_NEAR(std::fabs(first->world._41), k_runner_start_x, 0.5f) << "at an end of the lane";
    EXPECT_LT(first->alpha, 0.1f) << "fading in";
    EXPECT_NE(first->cast, k_champion_cast);
    const float toward = first->world._41 > 0.0f ? -1.0f : 1.0f;
    bool gauge_held = true;
    const auto keep_away = [&] {
        near_along_x(5.5f);
        gauge_held = gauge_held && enemy_gauge().owner == champion.object_id;
    };
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            keep_away();
            return first->alpha == 1.0f;
        },
        60));
    const float faded_in_x = first->world._41;
    run_unharmed_until(
        [&] {
            keep_away();
            return false;
        },
        60);
    EXPECT_GT(toward * (first->world._41 - faded_in_x), 2.0f) << "across the lane";
    actor_set_position(D3DXVECTOR3(toward * (k_runner_start_x - 4.0f), first->world._42, first->world._43),
                       *first, first->facing);
    float faded = 1.0f;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            keep_away();
            if (!lives(first, id)) return true;
            faded = std::min(faded, first->alpha);
            return false;
        },
        240))
        << "the runner never left";
    EXPECT_LT(faded, 0.5f) << "faded out at its end";
    EXPECT_TRUE(gauge_held) << "the gauge is the champion's";
    EXPECT_LE(highest_z, k_lane_z + 1e-3f) << "its lane";

    ASSERT_FALSE(runners().empty()) << "runners still running";
    ASSERT_TRUE(strike_down(champion, 1.0f, [] { return play_flag(GF_BATTLE) == 0; })) << doing(champion);
    run_unharmed(2);
    EXPECT_TRUE(runners().empty()) << "taken with it";
    ASSERT_NO_FATAL_FAILURE(expect_won(DEMO_LANE_CHALLENGE_FLAG, {k_champion_cast}));
}

// ---- The Sentinel Hall ---------------------------------------------------------------------------

constexpr std::int32_t k_sentinel_cast = 123;
constexpr std::int32_t k_escort_casts[] = {167, 166, 171};
constexpr float k_guarded_def = 999.0f, k_open_def = 300.0f;

// The herald's challenge makes the sentinel and two slimes, all three counted once among the live
// enemies; the battle holds and nothing drops. While the slimes stand the hero's swing does the
// sentinel no harm. The slimes felled, its three escorts fall from above beside it, its children;
// they felled too, its guard drops to 300 and its volley flies. Its HP lowered, the hero's swings
// bring it down, after which the hall's watch ends the battle, lets drops fall again and opens the
// exits; every foe of the fight has entered the data browser.
TEST_F(DemoCourts, TheSentinelWaitsOnTheSlimesCallsItsEscortsOpensItsGuardAndFalls)
{
    GoActor* found = challenged_foe(DEMO_SENTINEL_HALL_SCENE, DEMO_SENTINEL_HERALD_KEY, DEMO_SENTINEL_KEY);
    ASSERT_NE(found, nullptr);
    GoActor& sentinel = *found;
    EXPECT_EQ(sentinel.cast, k_sentinel_cast);
    EXPECT_EQ(sentinel.kind, 84);
    run_unharmed(30);
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), 3) << "the sentinel and the slimes, each once";
    EXPECT_EQ(play_flag(GF_NO_DROPS), 1);
    EXPECT_EQ(sentinel.status.def, k_guarded_def);
    const float whole = sentinel.status.hp;
    ASSERT_TRUE(swing_facing(sentinel, k_pi));
    EXPECT_EQ(sentinel.status.hp, whole) << "unhurt while the slimes stand";

    for (const std::int32_t key : DEMO_SENTINEL_SLIME_KEYS) {
        GoActor* slime = scene_find_actor(key);
        ASSERT_NE(slime, nullptr) << "key " << key;
        ASSERT_TRUE(strike_down(*slime, 1.0f, [&] { return slime->status.hp < 1.0f; })) << doing(*slime);
    }
    std::vector<GoActor*> escorts;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            escorts.clear();
            for (const std::int32_t cast : k_escort_casts)
                if (GoActor* escort = first_of_cast(cast)) escorts.push_back(escort);
            return escorts.size() == std::size(k_escort_casts);
        },
        60))
        << "its escorts never came; " << doing(sentinel);
    for (const GoActor* escort : escorts) {
        EXPECT_GT(escort->world._42, 5.0f) << "from above, cast " << escort->cast;
        EXPECT_EQ(escort->ai.parent.get(), &sentinel);
    }
    ASSERT_TRUE(run_unharmed_until(
        [&] { return std::ranges::all_of(escorts, [](const GoActor* e) { return e->world._42 < 1.0f; }); },
        240))
        << "they came down to the floor";
    for (GoActor* escort : escorts)
        ASSERT_TRUE(strike_down(*escort, 1.0f, [&] { return escort->status.hp < 1.0f; })) << doing(*escort);

    ASSERT_TRUE(run_unharmed_until([&] { return sentinel.status.def == k_open_def; }, 120))
        << doing(sentinel);
    EXPECT_TRUE(run_unharmed_until(
        [&] {
            const D3DXVECTOR3 at = actor_position(sentinel);
            hold_hero_at(at.x, at.z - 5.0f);
            return !shots_of(DEMO_EFFECT_STRIKING_ORB, sentinel).empty();
        },
        600))
        << "its volley; " << doing(sentinel);

    ASSERT_TRUE(strike_down(sentinel, 1.0f, [] { return play_flag(DEMO_SENTINEL_CHALLENGE_FLAG) == 2; }))
        << doing(sentinel);
    EXPECT_EQ(play_flag(GF_NO_DROPS), 0);
    ASSERT_NO_FATAL_FAILURE(
        expect_won(DEMO_SENTINEL_CHALLENGE_FLAG, {k_sentinel_cast, DEMO_SLIME_CAST, k_escort_casts[0],
                                                  k_escort_casts[1], k_escort_casts[2]}));
}

} // namespace
