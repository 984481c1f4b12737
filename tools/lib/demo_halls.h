// The halls east of the second room, one row per hall: the Long Hall, through the second room's
// east doorway, with six of the newer enemy kinds; beyond it the Canopy Hall with six others; then
// the Windy Hall of flyers and shooters and the Nest Hall of layers and hoverers; the Turret Hall of
// turrets and touch bodies, the Strikers' Hall and the Powder Hall of bombs and walkers; the Duel
// Hall of duelists and the Guard Court, twice a hall's size, of posted guards and enemies that rise
// again; the Echo Hall, where the companion waits to follow the hero, and the Bandit Hall; the Duel
// Yard, whose herald offers the champion's fight; the Brute Hall of the waking brutes; then three
// arenas whose heralds offer their fights: the Sky Arena, the Sealed Court and the Mirror Ring; then
// the mid-bosses' halls, each fight offered by its herald: the Burrow Pit, sunk below the others
// over a sheet the burrower breaks through, the Stamp Hall and the Bulwark Hall; then the last
// fights, each offered by its herald: the Duel Court and the High Court, where the arena duellist
// waits as a person in its two arenas, the Champion's Lane, four times a hall's floor, and last the
// Sentinel Hall, whose east doorway the stone gate closes.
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
// A hall's walls unless its row raises them or roofs it: above the top of the hero's jump and jump
// in the air from its highest step (DEMO_HIGH_STEP_HEIGHT), with the air combo's swings lifting him
// between them, which would carry him over a lower wall to stand beyond it, over no floor and with
// no way back in. The foes that climb or leap highest stay under it too: the Powder Hall's wall
// bouncer on its highest ledge (5.0), the blink leapers hanging unseen at their leap's top (3.4 up)
// while their push carries them past their spot, and the Duel Hall's gap jumper, which outside
// would stand out of every blade's reach.
inline constexpr float DEMO_HALL_WALL_HEIGHT = 8.0f;
// Where a hall whose road row asks for a save point has it: south of the west arrival, sunk as the
// rooms' is, clear of the people by the west doorway and of the foes.
inline constexpr MapVec DEMO_HALL_SAVE_POSITION{-9.0f, -DEMO_SAVE_SINK, -3.0f};

struct DemoHallProp {
    const char* model;
    const char* name;
    MapVec at;
};

// An enemy of the hall: its kind where it stands, facing away from the hall's west arrival unless
// the row gives its compass.
struct DemoHallPlacement {
    int kind;
    MapVec at;
    std::int32_t facing = -1;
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

// A fight a herald of the hall offers. Its start script sets the flag to 0 and starts "watch";
// the herald's talk ("challenge") speaks its line and sets the flag to 1 while it is 0. "watch"
// waits for it, holds the hero in (the battle and the exits off), opens the fight, waits for its
// end, then lets the hero go and sets the flag to 2 (a later talk only speaks).
struct DemoHallFight {
    std::int32_t flag;
    std::int32_t herald_key;
    const char* line;       // what the herald says
    const char* opening;    // assembler text that opens the fight
    const char* ending;     // assembler text that waits for the fight to end
    const char* start = ""; // assembler text each visit starts with, before any fight is offered
};

// Where a hall stands: its model moved to the origin and stretched along x and z by the scale (its
// walls keep their height), and with it everything the row places.
struct DemoHallPlace {
    MapVec origin{};
    float scale = 1.0f;
};

// A hall's own sky (its top and horizon, ARGB) and fog (0x00RRGGBB).
struct DemoHallLook {
    std::uint32_t sky_top, sky_horizon, fog_colour;
};

struct DemoHall {
    int scene_id;
    const char* path; // "s_12\s_1201\"
    const char* stem; // "s_1201"
    const char* title;
    DemoHallLook look;
    // The scene each doorway leads to and where the hero arrives there, facing the compass, made
    // from the road's order of the halls: the west doorway leads to the hall before (the first
    // hall's to the Starting Room), the east one to the hall after, the hero arriving at its near
    // doorway as that hall is placed, facing into it. The last hall has no east destination: the
    // stone gate closes its east doorway.
    const char* west = nullptr;
    MapVec west_arrival{};
    std::int32_t west_facing = 0;
    const char* east = nullptr;
    MapVec east_arrival{};
    std::int32_t east_facing = 0;
    std::span<const DemoHallProp> props{};
    std::span<const DemoHallPlacement> placements{};
    // The row's points (arrivals, props, placements) are the hall model's own, before `place`.
    DemoHallPlace place{};
    bool wind_ring = false; // the first visit drops the Wind Ring beside its west arrival
    // How high its walls stand: the hall model is stretched up to it, doorways with it.
    float wall_height = DEMO_HALL_WALL_HEIGHT;
    // A roof of canopy slabs laid over the whole hall, their undersides on the walls' top: what
    // flies in the hall climbs no higher than its underside lets it.
    bool roofed = false;
    std::span<const DemoHallPerson> people{};
    std::span<const DemoHallScript> scripts{};
    // Its camera regions in the hall model's points, placed with it; none: the hall's one region.
    std::span<const MapCameraDesc> cameras{};
    const DemoHallFight* fight = nullptr;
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
inline constexpr int DEMO_BRUTE_HALL_SCENE = 23;
inline constexpr int DEMO_SKY_ARENA_SCENE = 24;
inline constexpr int DEMO_SEALED_COURT_SCENE = 25;
inline constexpr int DEMO_MIRROR_RING_SCENE = 26;
inline constexpr int DEMO_BURROW_PIT_SCENE = 27;
inline constexpr int DEMO_STAMP_HALL_SCENE = 28;
inline constexpr int DEMO_BULWARK_HALL_SCENE = 29;
inline constexpr int DEMO_DUEL_COURT_SCENE = 30;
inline constexpr int DEMO_HIGH_COURT_SCENE = 31;
inline constexpr int DEMO_CHAMPIONS_LANE_SCENE = 32;
inline constexpr int DEMO_SENTINEL_HALL_SCENE = 33;
// The companion's key wherever it stands: waiting in the Echo Hall, or made beside the hero's arrival
// in every hall while it follows.
inline constexpr std::int32_t DEMO_COMPANION_KEY = 330;
// The Duel Yard's herald, whose talk offers the champion's fight, the champion's key and where it
// is made, and the challenge's flag: 0 until offered, 1 offered, 2 the champion defeated.
inline constexpr std::int32_t DEMO_HERALD_KEY = 331;
inline constexpr std::int32_t DEMO_CHAMPION_KEY = 332;
inline constexpr MapVec DEMO_CHAMPION_SPOT{47.095f, 0.0f, 0.0f};
inline constexpr int DEMO_CHAMPION_CHALLENGE_FLAG = 300;
// The arenas' heralds and their challenges' flags, as the Duel Yard's: the Sky Arena's, whose
// challenge makes the three of the sky trio under their keys at their gathering points round the
// arena's centre; the Sealed Court's, whose challenge opens its warden's fight; the Mirror Ring's,
// whose challenge opens the mirror mage's, on the ring about its centre.
inline constexpr std::int32_t DEMO_SKY_HERALD_KEY = 333;
inline constexpr std::int32_t DEMO_COURT_HERALD_KEY = 334;
inline constexpr std::int32_t DEMO_MIRROR_HERALD_KEY = 335;
inline constexpr int DEMO_TRIO_CHALLENGE_FLAG = 301;
inline constexpr int DEMO_COURT_CHALLENGE_FLAG = 302;
inline constexpr int DEMO_MIRROR_CHALLENGE_FLAG = 303;
inline constexpr std::int32_t DEMO_TRIO_KEYS[] = {336, 337, 338};
inline constexpr MapVec DEMO_TRIO_GATHERING[] = {
    {38.892f, 0.0f, 5.319f}, {32.123f, 0.0f, -5.208f}, {45.183f, 0.0f, -5.208f}};
inline constexpr MapVec DEMO_SKY_ARENA_CENTRE{38.663f, 0.0f, -1.755f};
inline constexpr MapVec DEMO_MIRROR_RING_CENTRE{0.0f, 0.0f, 68.0f};
// The Mirror Ring's view: its eye this far from the hero and this steeply above him.
inline constexpr float DEMO_MIRROR_RING_EYE_DISTANCE = 16.0f;
inline constexpr float DEMO_MIRROR_RING_EYE_PITCH = 0.6f;
// The mid-bosses' halls, each with its herald, the key its challenge makes its mid-boss under and
// its challenge's flag, as the arenas': the burrower's head (kind 64) in the Burrow Pit, the
// element-shifting brute (67) in the Stamp Hall and the barrage guardian (68) in the Bulwark Hall.
// Where each is made, in the world's points: the head at the pit's middle (it goes to its
// emergence point at its first think), the brute and the guardian (at its home).
inline constexpr std::int32_t DEMO_PIT_HERALD_KEY = 339;
inline constexpr std::int32_t DEMO_COIL_KEY = 340;
inline constexpr std::int32_t DEMO_STAMP_HERALD_KEY = 341;
inline constexpr std::int32_t DEMO_SHIFTSTONE_KEY = 342;
inline constexpr std::int32_t DEMO_BULWARK_HERALD_KEY = 343;
inline constexpr std::int32_t DEMO_BASTION_KEY = 344;
inline constexpr int DEMO_PIT_CHALLENGE_FLAG = 304;
inline constexpr int DEMO_STAMP_CHALLENGE_FLAG = 305;
inline constexpr int DEMO_BULWARK_CHALLENGE_FLAG = 306;
inline constexpr MapVec DEMO_BURROW_PIT_ORIGIN{-36.0f, -3.6f, -20.0f};
inline constexpr MapVec DEMO_STAMP_HALL_ORIGIN{0.0f, 0.0f, -7.0f};
inline constexpr MapVec DEMO_SHIFTSTONE_SPOT{0.0f, 0.0f, -14.0f};
inline constexpr MapVec DEMO_BASTION_SPOT{0.0f, 0.0f, -6.0f};
// How high the eye of the bastion's fight view stands over the hall's north.
inline constexpr float DEMO_BASTION_EYE_HEIGHT = 20.0f;
// The last fights' halls, each with its herald and its challenge's flag, as the arenas': the arena
// duellist (kind 69, cast 80) placed in each court, a person until the challenge opens its fight in
// the court's arena (GF_ARENA_SETUP 1 in the Duel Court, 2 in the High Court); the lane champion
// (70, cast 81) made in the Champion's Lane under its key; the sentinel (84, cast 123) and two slimes
// made in the Sentinel Hall under theirs. The halls' origins and where each is placed or made, in
// the world's points: the courts' walls of the duellist (x >= 30.675 and z <= 13.062 in the first,
// z 16.225..33.775 in the second) and the champion's lane (z -8, runners from x 23.5, flights
// turning at x 22.5) lie inside the halls' walls.
inline constexpr std::int32_t DEMO_DUEL_COURT_HERALD_KEY = 345;
inline constexpr std::int32_t DEMO_HIGH_COURT_HERALD_KEY = 346;
inline constexpr std::int32_t DEMO_LANE_HERALD_KEY = 347;
inline constexpr std::int32_t DEMO_LANE_CHAMPION_KEY = 348;
inline constexpr std::int32_t DEMO_SENTINEL_HERALD_KEY = 349;
inline constexpr std::int32_t DEMO_SENTINEL_KEY = 350;
inline constexpr std::int32_t DEMO_SENTINEL_SLIME_KEYS[] = {351, 352};
inline constexpr int DEMO_DUEL_CHALLENGE_FLAG = 307;
inline constexpr int DEMO_HIGH_COURT_CHALLENGE_FLAG = 308;
inline constexpr int DEMO_LANE_CHALLENGE_FLAG = 309;
inline constexpr int DEMO_SENTINEL_CHALLENGE_FLAG = 310;
inline constexpr MapVec DEMO_DUEL_COURT_ORIGIN{43.0f, 0.0f, 3.0f};
inline constexpr MapVec DEMO_HIGH_COURT_ORIGIN{0.0f, 0.0f, 25.0f};
inline constexpr MapVec DEMO_CHAMPIONS_LANE_ORIGIN{0.0f, 0.0f, -33.0f};
inline constexpr float DEMO_CHAMPIONS_LANE_SCALE = 2.25f;
inline constexpr MapVec DEMO_DUEL_COURT_DUELLIST_SPOT{46.0f, 0.0f, -3.0f};
inline constexpr MapVec DEMO_HIGH_COURT_DUELLIST_SPOT{3.0f, 0.0f, 20.0f};
inline constexpr MapVec DEMO_LANE_CHAMPION_SPOT{8.0f, 0.0f, -16.0f};
inline constexpr MapVec DEMO_SENTINEL_SPOT{0.0f, 0.0f, -6.0f};
inline constexpr MapVec DEMO_SENTINEL_SLIME_SPOTS[] = {{-2.5f, 0.0f, -8.0f}, {2.5f, 0.0f, -8.0f}};
// The Burrow Pit's regions: 0 the hall's usual view, 1 and 2 copies of it, and the fixed high view
// over the pit's middle that the raging burrower forces.
inline constexpr int DEMO_PIT_RAGE_REGION = 3;
inline constexpr float DEMO_PIT_RAGE_EYE_HEIGHT = 16.0f;
// The warden stands in the Sealed Court's own points, facing west.
inline constexpr MapVec DEMO_WARDEN_SPOT{0.0f, 0.0f, 4.0f};
// The Sky Arena's region: the eye far off and high, so that a member of the trio 15 above the
// arena's centre stays on the screen while the hero stands at a gathering point.
inline constexpr float DEMO_SKY_ARENA_VIEW_ANGLE = 0.8f;
inline constexpr float DEMO_SKY_ARENA_EYE_DISTANCE = 44.0f;
inline constexpr float DEMO_SKY_ARENA_EYE_PITCH = 0.55f;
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

// The halls in the road's order, their doorways linked; std::logic_error for a hall off the road.
std::span<const DemoHall> demo_halls();
// Each enemy of a hall faces away from the hall's west arrival.
std::int32_t demo_hall_facing(const MapVec& at);
// The slabs of a roofed hall's roof, each a map object of its own; 0 for a hall with no roof.
int demo_hall_roof_slabs(const DemoHall& hall);
// A hall's map files; its start script loads them and writes the hall's scene id into
// DEMO_MAP_ENTERED_FLAG; its scene list entry.
MapSet demo_hall_map(const DemoHall& hall);
SceneSetScene demo_hall_scene(const DemoHall& hall);
// Every hall's map files and sky, as the archive holds them.
std::vector<ArchiveSource> demo_hall_files();
