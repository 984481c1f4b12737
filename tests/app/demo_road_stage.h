// A stage of the road as the tests that play it know it: its hall, the walk round it that shows
// every foe, the people in it, and whether its fight was one.
#pragma once

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "lib/demo_bosses.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "object/actor/go_actor.h"

#include "player_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

// The first bracelet a New Game gives, which its "1" key wears: the first spell a player casts.
inline constexpr int DEMO_ROAD_FIRST_BRACELET = 72;

// A fight that is one takes the hero below these shares of his most HP at his lowest: a boss's or
// a mid-boss's, and a hall's.
inline constexpr float DEMO_ROAD_BOSS_LOWEST_HP = 0.8f, DEMO_ROAD_HALL_LOWEST_HP = 0.95f;

// The hall a scene is, none for a room or an arena of its own.
inline const DemoHall* demo_road_hall_of(int scene_id)
{
    for (const DemoHall& hall : demo_halls())
        if (hall.scene_id == scene_id) return &hall;
    return nullptr;
}
inline const DemoHall* demo_road_hall_of(const DemoRoadStage& stage)
{
    return demo_road_hall_of(stage.scene_id);
}

// A hall walked round until every foe has shown itself, as a player walks it: its middle, its
// quarters, and along the wall on the camera's side, which the view shows only from close by; then
// back by the west doorway. In a hall's own points.
inline constexpr MapVec DEMO_ROAD_HALL_PATROL[] = {{0, 0, 0},    {6, 0, -6},  {9, 0, -10},
                                                   {-9, 0, -10}, {-6, 0, -6}, {-6, 0, 6},
                                                   {6, 0, 6},    {0, 0, 0},   {-8, 0, 0}};
inline std::vector<SeenPoint> demo_road_hall_patrol(const DemoHall& hall)
{
    std::vector<SeenPoint> points;
    for (const MapVec& at : DEMO_ROAD_HALL_PATROL) {
        const MapVec placed = demo_hall_point(hall, at);
        points.push_back({placed[0], placed[1], placed[2]});
    }
    return points;
}
// The stage's scene walked round so: a hall's round placed with the hall, another scene's the same
// round about its middle; the Forest Road's, south of its arrival, where its foes stand.
inline std::vector<SeenPoint> demo_road_patrol(int scene_id)
{
    if (scene_id == DEMO_FIRST_MAP_SCENE) return {{0, 0, 2}, {-6, 0, -5}, {0, 0, -7}, {5, 0, -5}, {0, 0, -1}};
    if (const DemoHall* hall = demo_road_hall_of(scene_id)) return demo_road_hall_patrol(*hall);
    std::vector<SeenPoint> points;
    for (const MapVec& at : DEMO_ROAD_HALL_PATROL)
        points.push_back({at[0], at[1], at[2]});
    return points;
}

// The looks of the scene's people, as a player who read the README knows them: the first room's
// merchant and smith, the Starting Room's wader and stone turret, and the people a hall stands by
// its doorways (its herald among them).
inline std::vector<std::string> demo_road_people_looks(int scene_id)
{
    std::vector<std::int32_t> keys = {DEMO_MERCHANT_KEY, DEMO_SMITH_KEY, DEMO_WADER_KEY, DEMO_TURRET_KEY};
    if (const DemoHall* hall = demo_road_hall_of(scene_id))
        for (const DemoHallPerson& person : hall->people)
            keys.push_back(person.key);
    std::vector<std::string> looks;
    for (const std::int32_t key : keys)
        if (const GoActor* person = scene_find_actor(key)) looks.push_back(player_view_look(*person));
    return looks;
}

// The stage won was a fight: its boss or mid-boss (a herald's challenge, a cue its fight opens
// with) took the hero below DEMO_ROAD_BOSS_LOWEST_HP of his most HP at his lowest
// (`lowest_share`), its hall's foes below DEMO_ROAD_HALL_LOWEST_HP.
inline void demo_road_expect_a_fight(const DemoRoadStage& stage, float lowest_share)
{
    const DemoHall* hall = demo_road_hall_of(stage);
    const bool boss = stage.won_flag != 0 || stage.cue != nullptr || (hall && hall->fight);
    const float most = boss ? DEMO_ROAD_BOSS_LOWEST_HP : DEMO_ROAD_HALL_LOWEST_HP;
    EXPECT_LT(lowest_share, most) << stage.name << " left the hero " << lowest_share * 100.0f
                                  << " % of his HP at his lowest";
}

// What the game holds of the hero and the road at a moment a retry or a load must give back: where
// he stands, his level and gold, the items he holds, the stages won, and the foes standing.
struct DemoRoadHeld {
    int scene_id = 0;
    D3DXVECTOR3 at{};
    std::int32_t level = 0, gold = 0, live_foes = 0;
    std::vector<std::int32_t> items{};
    std::vector<bool> won{};
};
inline DemoRoadHeld demo_road_held()
{
    const PlayState& state = g_play_state;
    DemoRoadHeld held{.scene_id = state.scene_id,
                      .at = actor_position(*g_player),
                      .level = state.status.level,
                      .gold = state.status.gold,
                      .live_foes = play_flag(GF_LIVE_ENEMIES),
                      .items = {std::begin(state.game_flags) + GF_ITEM_COUNT,
                                std::begin(state.game_flags) + GF_ITEM_COUNT_END}};
    for (const DemoRoadStage& stage : demo_road())
        held.won.push_back(play_flag(demo_road_won_flag(stage.scene_id)) == 1);
    return held;
}
