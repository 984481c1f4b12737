// The demo's map room: a floor, four walls with a doorway in the north wall (the second room's
// model has one in its east wall too, to the halls), a ramp along the
// south wall up to a ledge in the south-east corner, a bucket, a save point, a pillar and a
// platform on the floor, and
// the demo's effects (demo_effects.h). Both map scenes stand in this room, each under a sky and a fog of its
// own, and each one's doorway leads to the other. The title shows the same room, read loose from the data
// folder.
//
// Units: the room spans x and z from -12 to 12; y is up; the compass facing 0 looks along +z.
#pragma once

#include "lib/archive_writer.h"
#include "lib/demo_road.h"
#include "lib/map_writer.h"
#include "lib/qco_writer.h"
#include "lib/qmo_writer.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* DEMO_ROOM_MODEL = "data\\map\\s_11\\s_1112\\room.qmo";
inline constexpr const char* DEMO_ROOM_COLLISION = "room.qco"; // sets A and C, beside the model
inline constexpr const char* DEMO_BUCKET_MODEL = "data\\map\\mapobj\\bucket_00\\bucket_00.qmo";
inline constexpr const char* DEMO_PILLAR_MODEL = "data\\map\\mapobj\\pillar_00\\pillar_00.qmo";
inline constexpr const char* DEMO_PLATFORM_MODEL = "data\\map\\mapobj\\platform_00\\platform_00.qmo";
inline constexpr const char* DEMO_TITLE_MAP = "data\\map\\s_00\\s_0000\\s_0000.qmo";
inline constexpr const char* DEMO_SHADOW_IMAGE = "data\\image\\shadow0.dds";
inline constexpr const char* DEMO_HERO_CAST_NAME = "CAST_BRAM";

inline constexpr float DEMO_ROOM_HALF = 12.0f;
inline constexpr float DEMO_DOOR_HALF_WIDTH = 1.5f; // a doorway's mouth either side of its middle
// The height the halls' model is made to; each hall stretches it to its own (demo_halls.h).
inline constexpr float DEMO_WALL_HEIGHT = 3.0f;
// The rooms' walls, those of the boss hall and of the arenas made from the room: above the top of
// the hero's jump and jump in the air, with the air combo's swings lifting him between them, from
// the highest floor in a room, the top of the ledge's gate, which would carry him over a lower wall
// to stand beyond it, over no floor and with no way back in.
inline constexpr float DEMO_ROOM_WALL_HEIGHT = 11.25f;
inline constexpr float DEMO_LEDGE_HEIGHT = 2.0f;
// Where the hero arrives in either room, facing the doorway: a little above the floor, which its
// placement finds below it.
inline constexpr MapVec DEMO_ARRIVAL{0.0f, 0.5f, 7.0f};
inline constexpr std::int32_t DEMO_ARRIVAL_COMPASS = 0;
// Where the hero arrives by either room's north doorway: beside it and facing into the room. The
// rooms' camera looks north, so Up, held on from the walk out of the other room, takes the hero
// into the wall beside the doorway and not back out through it.
inline constexpr MapVec DEMO_NORTH_DOOR_ARRIVAL{-4.0f, 0.5f, 9.0f};
inline constexpr std::int32_t DEMO_NORTH_DOOR_COMPASS = 180;
inline constexpr MapVec DEMO_BUCKET_POSITION{-3.0f, 0.0f, 9.0f};
// The save point's origin lies under the floor, so that a hero standing on its pad is at the
// height above it that its visit rule takes for standing there: the demo hero's position is only
// just above its feet.
inline constexpr float DEMO_SAVE_SINK = 0.8f;
inline constexpr MapVec DEMO_SAVE_POSITION{3.0f, -DEMO_SAVE_SINK, 9.0f};
// The pillar the show script spins and the platform it raises by DEMO_PLATFORM_RISE and lowers.
inline constexpr MapVec DEMO_PILLAR_POSITION{-6.0f, 0.0f, 6.0f};
inline constexpr MapVec DEMO_PLATFORM_POSITION{6.0f, 0.0f, 5.0f};
inline constexpr float DEMO_PLATFORM_RISE = 1.5f;
inline constexpr float DEMO_PLATFORM_TOP = 0.2f; // its top above its position
// Where the show lays its dark-red pools once the platform is back: on the floor behind the
// hero's arrival, clear of every prop.
inline constexpr MapVec DEMO_HAZARD_POSITION{1.5f, 0.5f, 4.0f};
// The key of the villager who rides the platform.
inline constexpr std::int32_t DEMO_RIDER_KEY = 302;
// The keys of the two villagers whose patrols cross beside the bucket: along x, and along z.
inline constexpr std::int32_t DEMO_PATROL_KEYS[] = {303, 304};
// The second room's shallow pool: a square of water DEMO_POOL_DEPTH over the floor, west of the
// arrival, clear of the props and the ramp; a villager's patrol crosses it.
inline constexpr const char* DEMO_POOL_MODEL = "data\\map\\mapobj\\pool_00\\pool_00.qmo";
inline constexpr MapVec DEMO_POOL_CENTRE{-6.0f, 0.0f, 0.0f};
inline constexpr float DEMO_POOL_HALF = 2.0f; // half the square's side
inline constexpr float DEMO_POOL_DEPTH = 0.45f;
inline constexpr std::int32_t DEMO_WADER_CAST = 4;
inline constexpr std::int32_t DEMO_WADER_KEY = 305;
// The first room's ladder up the ledge's north face: the hero standing at its entry and pushing
// toward the ledge (compass 180) is carried from its start to its end, on the ledge.
inline constexpr MapVec DEMO_LADDER_ENTRY{10.0f, 0.0f, -3.5f};
inline constexpr MapVec DEMO_LADDER_START{10.0f, 0.0f, -3.6f};
inline constexpr MapVec DEMO_LADDER_END{10.0f, DEMO_LEDGE_HEIGHT, -4.4f};
inline constexpr float DEMO_LADDER_COMPASS = 180.0f;
// The floor shadow's model: a dark see-through square under the platform's place, modelled where
// it lies.
inline constexpr const char* DEMO_FLOOR_SHADOW_MODEL = "data\\map\\mapobj\\10_yukakage\\10_yukakage.qmo";
// The second room's mirror mesh: the bucket hung beside the pool, which the mirror floor under it
// shows from below. It hangs just over the floor: the picture fades out over the first unit below
// the height where the mesh was found, so a floor further down would show nothing.
inline constexpr const char* DEMO_MIRROR_NAME = "kagami0";
inline constexpr MapVec DEMO_MIRROR_POSITION{DEMO_POOL_CENTRE[0], 0.25f, DEMO_POOL_CENTRE[2] + 3.5f};
// The second room's stone turret stands west of the pool and fires along +x across it, in a lane
// clear of the mirror and of the enemies.
inline constexpr MapVec DEMO_TURRET_POSITION{DEMO_POOL_CENTRE[0] - 3.5f, 0.0f, DEMO_POOL_CENTRE[2]};
inline constexpr std::int32_t DEMO_TURRET_KEY = 308;

// Where the first room's start throws its pick-ups: beside the arrival, clear of the show's pools.
inline constexpr MapVec DEMO_PICKUP_POSITION{-3.0f, 0.5f, 3.0f};
// Gold, `dusca`, a herb, strength and a key.
inline constexpr std::int32_t DEMO_PICKUP_ITEMS[] = {78, 30, 24, 34, 40};
// The second room's stone step, a prop of 2 x 2 and DEMO_STEP_HEIGHT high between the wolf and
// the arrival, clear of the pool.
inline constexpr const char* DEMO_STEP_MODEL = "data\\map\\mapobj\\step_00\\step_00.qmo";
inline constexpr MapVec DEMO_STEP_POSITION{-3.0f, 0.0f, -4.5f};
inline constexpr float DEMO_STEP_HEIGHT = 0.5f;
// Where the enemies stand, facing south, out of sight of the arrival: in the first room the two
// training enemies (slime, bat) in the south-west, in the second the wolf behind the step, the
// golem by the ramp and the toad between two slimes. The golem alone faces west-north-west, toward
// the hero's way to the toad, and comes to that fight.
inline constexpr MapVec DEMO_TRAINING_SLIME_POSITION{-8.0f, 0.0f, -7.0f};
inline constexpr MapVec DEMO_TRAINING_BAT_POSITION{-4.0f, 0.0f, -8.5f};
inline constexpr MapVec DEMO_WOLF_POSITION{-6.0f, 0.0f, -6.0f};
inline constexpr MapVec DEMO_GOLEM_POSITION{6.0f, 0.0f, -5.0f};
inline constexpr MapVec DEMO_TOAD_POSITION{0.0f, 0.0f, -8.0f};
inline constexpr MapVec DEMO_TOAD_SLIME_POSITIONS[] = {{-1.5f, 0.0f, -8.0f}, {1.5f, 0.0f, -8.0f}};
inline constexpr std::int32_t DEMO_ENEMY_COMPASS = 180;
inline constexpr std::int32_t DEMO_GOLEM_COMPASS = 300;

// Camera region 1, a box over the ramp and the ledge, and the fog region over the ledge.
inline constexpr MapVec DEMO_RAMP_REGION_CENTRE{7.0f, 2.0f, -8.0f};
inline constexpr MapVec DEMO_LEDGE_FOG_CENTRE{10.0f, 2.0f, -8.0f};

// A map's placement of an enemy of the kind (demo_enemies.h) at the point, facing the compass.
MapCastDesc demo_room_enemy(int kind, const MapVec& at, std::int32_t facing = DEMO_ENEMY_COMPASS);

// The second room's own model: the room with a doorway in its east wall centred at
// z = DEMO_EAST_DOOR_Z, which leads to the first hall (demo_halls.h). Coming back, the hero arrives
// inside it facing west.
inline constexpr const char* DEMO_SECOND_ROOM_MODEL = "data\\map\\s_10\\s_1010\\room.qmo";
inline constexpr float DEMO_EAST_DOOR_Z = 4.0f;
inline constexpr MapVec DEMO_EAST_DOOR_ARRIVAL{9.0f, 0.5f, DEMO_EAST_DOOR_Z};
inline constexpr std::int32_t DEMO_EAST_DOOR_COMPASS = 270;
// The halls' model: the room's floor and walls with doorways centred at z = 0 in the west and east
// walls, its collision (sets A and C) beside it; the stone gate that closes an east doorway, and
// the canopy, a slab of 2 x DEMO_CANOPY_HALF square whose underside is DEMO_CANOPY_UNDERSIDE over
// its placement.
inline constexpr const char* DEMO_HALL_MODEL = "data\\map\\s_12\\s_1200\\hall.qmo";
inline constexpr const char* DEMO_HALL_COLLISION = "hall.qco";
inline constexpr const char* DEMO_STONEGATE_MODEL = "data\\map\\mapobj\\stonegate_00\\stonegate_00.qmo";
inline constexpr const char* DEMO_CANOPY_MODEL = "data\\map\\mapobj\\canopy_00\\canopy_00.qmo";
inline constexpr float DEMO_CANOPY_HALF = 4.0f;
inline constexpr float DEMO_CANOPY_UNDERSIDE = 4.5f;
// A stone step of 2 x DEMO_HIGH_STEP_HEIGHT x 2: a hero on it stands above an enemy's own level
// (more than 1.0 over its floor), yet within a hop.
inline constexpr const char* DEMO_HIGH_STEP_MODEL = "data\\map\\mapobj\\step_01\\step_01.qmo";
inline constexpr float DEMO_HIGH_STEP_HEIGHT = 1.2f;
// A stone block of 2 x DEMO_BLOCK_HEIGHT x 2 that a walker may climb.
inline constexpr const char* DEMO_BLOCK_MODEL = "data\\map\\mapobj\\block_00\\block_00.qmo";
inline constexpr float DEMO_BLOCK_HEIGHT = 1.0f;
// A sheet of collision set B alone, never seen, 2 x DEMO_ROOM_HALF square at its placement's height:
// laid under a hall's floor, the plane a burrowing enemy breaks through.
inline constexpr const char* DEMO_BREACH_SHEET_MODEL = "data\\map\\mapobj\\sheet_00\\sheet_00.qmo";

// The gate: an arch of two posts and a lintel, 2 wide and 2.4 high, whose opening holds an exit
// region; the first room's stands on its ledge in stone and leads to the boss hall (demo_bosses.h),
// whose own gates are each of their own colour. Each colour is a model of its own in the gate folder,
// beside the one collision they share.
inline constexpr const char* DEMO_GATE_FOLDER = "data\\map\\mapobj\\gate_00\\";
inline constexpr const char* DEMO_LEDGE_GATE_MODEL = "data\\map\\mapobj\\gate_00\\gate_00.qmo";
inline constexpr MapVec DEMO_LEDGE_GATE_POSITION{10.0f, DEMO_LEDGE_HEIGHT, -11.0f};
inline constexpr float DEMO_GATE_HALF_WIDTH = 1.0f;
inline constexpr float DEMO_GATE_HEIGHT = 2.4f;
// The stone block that seals the ledge's gate until the road's last hall is won (demo_road.h), and
// the sealed door that says so.
inline constexpr const char* DEMO_LEDGE_SEAL_MODEL = "data\\map\\mapobj\\seal_00\\seal_00.qmo";
DemoRoadDoor demo_room_ledge_door();

// One room's look: its scene folder, the stem its start script names and its sky's colours.
struct DemoRoomStyle {
    std::string scene_path;             // "s_11\s_1112\"
    std::string stem;                   // "s_1112"
    std::string destination;            // the scene its doorway leads to
    std::uint32_t sky_top, sky_horizon; // ARGB
    std::uint32_t fog_colour;           // 0x00RRGGBB
    bool pool = false;                  // the room has the shallow pool
    bool mirror = false;                // the room has the mirror mesh and its floor
    bool stone_step = false;            // the room has the stone step and the second room's enemies
    bool training = false;              // the room has the training slime and bat
    bool east_door = false;             // the room has its own model, with a doorway east to the halls
    bool ledge_gate = false;            // the room has the gate on its ledge, to the boss hall
    MapVec arrival = DEMO_ARRIVAL;      // where the hero is placed, and where a gate's exit leads
    std::int32_t arrival_compass = DEMO_ARRIVAL_COMPASS;
    float lift = 0.0f; // every placement of the map files raised by it; the arrival is given as it stands
};
DemoRoomStyle demo_room_first_style();
DemoRoomStyle demo_room_second_style();
// A time-attack arena in the scene folder of the path ("s_20\s_2099\"): the room without a
// doorway, under a dusk sky.
DemoRoomStyle demo_room_arena_style(std::string_view scene_path);

// The colour of every floor the demo's scenes are walked on, as the writers draw it: the rooms'
// floor, ramp and ledge, the halls' floor, and the arenas' grounds, floors and bridge
// (demo_boss_floor_colours), ARGB. The HUD's texts are drawn over them.
std::vector<std::uint32_t> demo_floor_colours();

// The walls a doorway may stand in.
enum class DemoWall : std::uint8_t { north, east, west };
// The exit region just outside a doorway centred `along` its wall (x for the north wall, z for
// the others), leading to the scene's arrival.
MapExitDesc demo_room_doorway_exit(DemoWall wall, float along, std::string destination, const MapVec& arrival,
                                   std::int32_t facing);
// The rooms' orbiting camera over the whole floor.
constexpr MapCameraDesc demo_room_camera()
{
    MapCameraDesc camera;
    camera.eye = {.mode = 3, .orbit_pitch = 0.3f, .orbit_distance = 9.0f};
    camera.view_angle = 0.9f;
    camera.blend_rate = 0.05f;
    camera.corner1 = {-DEMO_ROOM_HALF, -4.0f, -DEMO_ROOM_HALF};
    camera.corner2 = {DEMO_ROOM_HALF, 8.0f, DEMO_ROOM_HALF};
    return camera;
}
// A style's sky box: its object record, and its faces and file as the archive holds them.
MapObjectDesc demo_room_sky_object(const DemoRoomStyle& style);
void demo_room_add_sky(const DemoRoomStyle& style, std::vector<ArchiveSource>& files);
// A gate's model in the colour, under the path (in DEMO_GATE_FOLDER).
ArchiveSource demo_room_gate_model(const std::string& path, std::uint32_t colour);
// A gate placed at the point under the name; `along_x` turns it to be walked through along x (a
// gate by the west or east wall), else along z.
MapObjectDesc demo_room_gate(const std::string& model, const MapVec& at, bool along_x,
                             const std::string& name);
// The exit region in the opening of a gate at the point, leading to the scene's arrival.
MapExitDesc demo_room_gate_exit(const MapVec& at, bool along_x, std::string destination,
                                const MapVec& arrival, std::int32_t facing);
// A prop placed at the point under the name.
MapObjectDesc demo_room_prop(const std::string& model, const MapVec& at, const std::string& name);
// One box of a prop: `half_x` by `half_z` across, from `base` to `base + height` over the prop's
// origin, its sides and its top facing out, the top cut into `top_cells` squares a side so that
// per-vertex lights show on a wide one; no bottom, as the props' boxes.
struct DemoPropBox {
    float half_x, height, half_z;
    std::uint32_t side, top; // ARGB
    float base = 0.0f;
    int top_cells = 1;
};
// A prop's model of the boxes and its collision (sets A and C, "prop.qco" in the model's folder), as
// the archive holds them.
std::vector<ArchiveSource> demo_room_prop_files(const std::string& model, std::span<const DemoPropBox> boxes);
// A round prop: a floor of `sides` sides and the radius, its top at the prop's origin, and a wall
// round its rim from the floor up `rim_height`, facing in.
struct DemoPropDisc {
    float radius, rim_height;
    int sides;
    std::uint32_t floor, rim; // ARGB
};
// The round prop's model and its collision (sets A and C, as a box prop's), as the archive holds them.
std::vector<ArchiveSource> demo_room_disc_prop_files(const std::string& model, const DemoPropDisc& disc);

// One vertex of the box layout (QMO_FVF_BOX): position, normal, diffuse, u, v.
void demo_put_box_vertex(std::vector<std::uint8_t>& out, const MapVec& p, const MapVec& normal,
                         std::uint32_t colour, float u, float v);

// The room's model, naming its collision file for sets A and C, and the collision triangles.
QmoImage demo_room_model();
std::vector<QcoTriangle> demo_room_collision();

// The seven map files of a room, for its scene folder; its effects are the demo's (demo_effects.h).
// A room whose style leads nowhere has no exit.
MapSet demo_room_map(const DemoRoomStyle& style);
// The start script of a room: loads its seven files, shows the six faces of its sky box, marks
// the map's entry in game flag 201 with `map_number`, then `tail` (assembler text).
std::string demo_room_start_script(const DemoRoomStyle& style, int map_number, std::string_view tail);

// Both rooms' map files, the shared model and the second room's with their collision, the halls'
// model with its, the props with theirs, the skies with their faces, the ground shadow's image and
// the title map's collision, as the archive holds them.
std::vector<ArchiveSource> demo_room_files();
// The title map, a loose file under the data folder ("data/map/s_00/s_0000/s_0000.qmo"), which
// the title loads from disk; false when it cannot be written. Its collision comes from the
// archive, as `demo_title_map_collision` gives it.
bool demo_write_title_map(const std::filesystem::path& folder);
ArchiveSource demo_title_map_collision();
