// The halls east of the second room, one row per hall: the Long Hall, through the second room's
// east doorway, with six of the newer enemy kinds; beyond it the Canopy Hall with six others; then
// the Windy Hall of flyers and shooters and the Nest Hall of layers and hoverers; the Turret Hall of
// turrets and touch bodies, the Strikers' Hall and the Powder Hall of bombs and walkers; the Duel
// Hall of duelists and the Guard Court, twice a hall's size, of posted guards and enemies that rise
// again; the Echo Hall, where the companion waits to follow the hero, and the Bandit Hall; last the
// Duel Yard, whose herald offers the champion's fight and whose east doorway the stone gate closes.
// All stand in the hall model (demo_room.h): the hero arrives through a west doorway facing east,
// or through an east one facing west.
#pragma once

#include "lib/archive_writer.h"
#include "lib/demo_room.h"
#include "lib/map_writer.h"
#include "lib/scene_set_writer.h"

#include <cstdint>
#include <span>

inline constexpr MapVec DEMO_HALL_WEST_ARRIVAL{-9.0f, 0.5f, 0.0f};
inline constexpr std::int32_t DEMO_HALL_WEST_COMPASS = 90;
inline constexpr MapVec DEMO_HALL_EAST_ARRIVAL{9.0f, 0.5f, 0.0f};
inline constexpr std::int32_t DEMO_HALL_EAST_COMPASS = 270;

struct DemoHallProp {
    const char* model;
    const char* name;
    MapVec at;
};

struct DemoHallPlacement {
    int kind;
    MapVec at;
};

// A person of the hall, made by its start script under its key and talking by the scene script of
// the name.
struct DemoHallPerson {
    std::int32_t cast, key;
    MapVec spot;
    const char* talk;
};

// One of the hall's named scene scripts.
struct DemoHallScript {
    const char* name;
    const char* text;
};

// Where a hall stands: its model moved to the origin and stretched along x and z by the scale (its
// walls keep their height), and with it everything the row places.
struct DemoHallPlace {
    MapVec origin{};
    float scale = 1.0f;
};

struct DemoHall {
    int scene_id;
    const char* path; // "s_12\s_1201\"
    const char* stem; // "s_1201"
    const char* title;
    // The scene each doorway leads to and where the hero arrives there, facing the compass; a hall
    // without an east destination has its east doorway closed by the stone gate.
    const char* west;
    MapVec west_arrival;
    std::int32_t west_facing;
    const char* east;
    MapVec east_arrival;
    std::int32_t east_facing;
    std::span<const DemoHallProp> props;
    std::span<const DemoHallPlacement> placements;
    // The row's points (arrivals, props, placements) are the hall model's own, before `place`.
    DemoHallPlace place{};
    bool wind_ring = false; // the first visit drops the Wind Ring beside its west arrival
    // How high its walls stand: the hall model is stretched up to it, doorways with it.
    float wall_height = DEMO_WALL_HEIGHT;
    std::span<const DemoHallPerson> people{};
    std::span<const DemoHallScript> scripts{};
    const char* start_tail = ""; // assembler text run last by its start script
};

inline constexpr int DEMO_LONG_HALL_SCENE = 10;
inline constexpr int DEMO_CANOPY_HALL_SCENE = 11;
inline constexpr int DEMO_WINDY_HALL_SCENE = 12;
inline constexpr int DEMO_NEST_HALL_SCENE = 13;
inline constexpr int DEMO_TURRET_HALL_SCENE = 14;
inline constexpr int DEMO_STRIKERS_HALL_SCENE = 15;
inline constexpr int DEMO_POWDER_HALL_SCENE = 16;
inline constexpr int DEMO_DUEL_HALL_SCENE = 17;
inline constexpr int DEMO_GUARD_COURT_SCENE = 18;
inline constexpr int DEMO_ECHO_HALL_SCENE = 20;
inline constexpr int DEMO_BANDIT_HALL_SCENE = 21;
inline constexpr int DEMO_DUEL_YARD_SCENE = 22;
// The companion's key wherever it stands: waiting in the Echo Hall, or made beside the hero's arrival
// in every hall while it follows.
inline constexpr std::int32_t DEMO_COMPANION_KEY = 330;
// The Duel Yard's herald, whose talk offers the champion's fight, the champion's key and where it
// is made, and the challenge's flag: 0 until offered, 1 offered, 2 the champion defeated.
inline constexpr std::int32_t DEMO_HERALD_KEY = 331;
inline constexpr std::int32_t DEMO_CHAMPION_KEY = 332;
inline constexpr MapVec DEMO_CHAMPION_SPOT{47.095f, 0.0f, 0.0f};
inline constexpr int DEMO_CHAMPION_CHALLENGE_FLAG = 300;
// The Wind Ring, item 22, whose ring bit keeps the court's reviving enemies down, and where the
// court drops it, in the hall model's points: beside the west arrival.
inline constexpr std::int32_t DEMO_WIND_RING_ITEM = 22;
inline constexpr MapVec DEMO_WIND_RING_DROP{DEMO_HALL_WEST_ARRIVAL[0], 0.5f,
                                            DEMO_HALL_WEST_ARRIVAL[2] + 1.5f};

// A point of the hall model where the place puts it.
constexpr MapVec demo_place_point(const DemoHallPlace& place, const MapVec& at)
{
    return {place.origin[0] + place.scale * at[0], place.origin[1] + at[1],
            place.origin[2] + place.scale * at[2]};
}
inline MapVec demo_hall_point(const DemoHall& hall, const MapVec& at)
{
    return demo_place_point(hall.place, at);
}

std::span<const DemoHall> demo_halls();
// Each enemy of a hall faces away from the hall's west arrival.
std::int32_t demo_hall_facing(const MapVec& at);
// A hall's map files; its start script loads them and writes the hall's scene id into
// DEMO_MAP_ENTERED_FLAG; its scene list entry.
MapSet demo_hall_map(const DemoHall& hall);
SceneSetScene demo_hall_scene(const DemoHall& hall);
// Every hall's map files and sky, as the archive holds them.
std::vector<ArchiveSource> demo_hall_files();
