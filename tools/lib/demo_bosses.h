// The demo's bosses: the files each boss class loads, for the demo data, the boss test bench and
// the benchmarks; the boss hall, reached through the gate on the first room's ledge, whose gates
// lead to the bosses' arenas; and the arenas the demo fills, each with the script of its fight.
#pragma once

#include "game/g_game_flags.h"
#include "lib/archive_writer.h"
#include "lib/demo_halls.h"
#include "lib/map_writer.h"
#include "lib/qco_writer.h"
#include "lib/qmo_writer.h"
#include "lib/scene_set_writer.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct DemoModelFile {
    std::string path; // as the game names it, without the archive's ".z"
    QmoImage image;
    // A map object's collision set A, in the model's folder under the name its header gives.
    std::vector<QcoTriangle> collision_a{};
};
// The model packed at its path, a texture of each of its materials' colours beside it, and its
// collision set A where it has one.
std::vector<ArchiveSource> demo_model_archive_files(const DemoModelFile& file);

// GoBoss8, "the Shade": a dark violet figure 4 units tall with 12 hit points; ranges 0 (keys
// 0-39, holding: its think replays it), 1 (40-79) and 2 (80-119).
constexpr std::uint32_t DEMO_BOSS8_POINTS = 12;
constexpr std::uint32_t DEMO_BOSS8_RANGE_LENGTH = 40;
constexpr float DEMO_BOSS8_HP = 5000.0f; // its status row's, type 7

// GoBoss1, "Brisanne": a bronze giant 4.5 units tall from its feet, its head on "f_0008", with 42
// hit points (0-5 hips and chest, 6-33 the arms, 34-41 the legs); its stone form the same figure
// in grey, its low model coarser. Ranges 0-11 on one timeline, each holding at its end; the last
// (11, the heavy shot) ends at frame 239.
constexpr std::uint32_t DEMO_BOSS1_POINTS = 42;

// GoBoss2, "Tormol": a winged grey-green giant, its origin at its chest and its feet 3 below, with
// 39 hit points (0-30 the torso, legs and feet; 31-38 the wings); its head holds "f_0011" behind
// "f_0012" (its mouth), its eyes "f_0074" and "f_0075", its right foot "f_0000". Ranges 0-12 on
// one timeline, each holding at its end; the defeat (12) runs 370-449.
constexpr std::uint32_t DEMO_BOSS2_POINTS = 39;

// The models of a boss class code, model 0 first, then the map objects its boss makes meshes of
// (GoBoss4's legs); none for a class the demo has no boss of.
std::vector<DemoModelFile> demo_boss_model_files(std::uint8_t class_code);

// The boss hall: the room under an arena's sky, its north doorway back to the first room, and a gate
// for each arena of the game's arena table, each but the first boss's sealed until the boss before
// it on the road is won (demo_road.h). Its start script writes its scene id into
// DEMO_MAP_ENTERED_FLAG.
inline constexpr int DEMO_BOSS_HALL_SCENE = 66;
inline constexpr const char* DEMO_BOSS_HALL_PATH = "s_19\\s_1900\\";

// The fights' scripts, the part of an arena's start script after its room is loaded, each reading
// its arena's row.
struct DemoBossGate;
std::string demo_boss1_fight(const DemoBossGate& arena);
std::string demo_boss2_fight(const DemoBossGate& arena);
std::string demo_boss3_fight(const DemoBossGate& arena);
std::string demo_boss4_fight(const DemoBossGate& arena);
std::string demo_boss5_fight(const DemoBossGate& arena);
std::string demo_boss7_fight(const DemoBossGate& arena);
std::string demo_last_arena_fight(const DemoBossGate& arena);

// The hero's arrival in GoBoss7's two arenas.
inline constexpr MapVec DEMO_BOSS7_ARRIVAL{0.0f, 0.5f, 0.0f};
// The floor of GoBoss5's small arena is raised to it.
inline constexpr float DEMO_BOSS5_SMALL_FLOOR_Y = 2.0f;

// A gate of the hall and the arena it leads to: the arena's scene and folder, its title and the cue
// its fight opens with; the gate's place and its arch's colour; where the hero arrives, facing the
// compass, the room raised by the lift, under its own sky and fog (none: the arenas' dusk); where
// its boss is set down, the game flag the boss's defeat writes in the story, and its fight.
struct DemoBossGate {
    int arena_scene;
    const char* arena_path;
    const char* name;
    const char* cue;
    MapVec at;
    std::uint32_t colour;
    MapVec arrival;
    std::int32_t compass = 0;
    float lift = 0.0f;
    std::optional<DemoHallLook> look{};
    MapVec start{};
    int story_flag = 0;
    std::string (*fight)(const DemoBossGate& arena) = nullptr;
};
// In the arena table's order: the first six by the hall's west wall, the last two by the east one.
inline constexpr DemoBossGate DEMO_BOSS_GATES[] = {
    {.arena_scene = 67,
     .arena_path = "s_20\\s_2099\\",
     .name = "Brisanne",
     .cue = DEMO_CUE_STATUE,
     .at = {-11.0f, 0.0f, 8.0f},
     .colour = 0xFFB04030,
     .arrival = {0.0f, 2.5f, -7.0f},
     .lift = 2.0f,
     .start = {0.0f, 2.0f, 5.0f},
     .story_flag = GF_BOSS1_DEFEATED,
     .fight = demo_boss1_fight},
    {.arena_scene = 130,
     .arena_path = "s_36\\s_3699\\",
     .name = "Tormol",
     .cue = DEMO_CUE_BRIDGE,
     .at = {-11.0f, 0.0f, 5.0f},
     .colour = 0xFF4060B0,
     .arrival = {42.0f, 3.5f, 0.0f},
     .compass = 90,
     .start = {60.0f, 8.5f, 10.0f},
     .story_flag = GF_BOSS2_DEFEATED,
     .fight = demo_boss2_fight},
    {.arena_scene = 83,
     .arena_path = "s_25\\s_2599\\",
     .name = "Quenhallo",
     .cue = DEMO_CUE_COLOSSUS,
     .at = {-11.0f, 0.0f, 2.0f},
     .colour = 0xFF40A050,
     .arrival = {23.9f, 0.5f, -16.0f},
     .look = DemoHallLook{0xFF281840, 0xFF8060A8, 0x00483860},
     .start = {23.9f, 0.0f, 16.0f},
     .story_flag = GF_BOSS3_DEFEATED,
     .fight = demo_boss3_fight},
    {.arena_scene = 159,
     .arena_path = "s_45\\s_4599\\",
     .name = "Ormundy",
     .cue = DEMO_CUE_BEAST,
     .at = {-11.0f, 0.0f, -1.0f},
     .colour = 0xFFC0A030,
     .arrival = {35.0f, 10.5f, 16.0f},
     .look = DemoHallLook{0xFF100820, 0xFF3C2060, 0x00201430},
     .start = {35.0f, 10.0f, 34.0f},
     .story_flag = GF_BOSS4_DEFEATED,
     .fight = demo_boss4_fight},
    {.arena_scene = 207,
     .arena_path = "s_55\\s_5699\\",
     .name = "Vestrel",
     .cue = DEMO_CUE_TITAN,
     .at = {-11.0f, 0.0f, -4.0f},
     .colour = 0xFF30A0A0,
     .arrival = {0.0f, 2.5f, -14.0f},
     .look = DemoHallLook{0xFF300C10, 0xFFA84030, 0x00602418},
     .start = {0.0f, DEMO_BOSS5_SMALL_FLOOR_Y, 0.0f},
     .story_flag = GF_BOSS5_DEFEATED,
     .fight = demo_boss5_fight},
    {.arena_scene = 226,
     .arena_path = "s_61\\s_6199\\",
     .name = "Vestrel",
     .cue = DEMO_CUE_TITAN,
     .at = {-11.0f, 0.0f, -7.0f},
     .colour = 0xFFA050B0,
     .arrival = {0.0f, 0.5f, -18.0f},
     .look = DemoHallLook{0xFF2C3034, 0xFF6C7278, 0x00505860},
     .story_flag = GF_BOSS5_DEFEATED,
     .fight = demo_boss5_fight},
    {.arena_scene = 229,
     .arena_path = "s_62\\s_6299\\",
     .name = "Morthane",
     .cue = DEMO_CUE_GIANT,
     .at = {11.0f, 0.0f, 8.0f},
     .colour = 0xFFD0D0D0,
     .arrival = DEMO_BOSS7_ARRIVAL,
     .look = DemoHallLook{0xFF1C0C34, 0xFF7040B0, 0x00342050},
     .start = {0.0f, 0.0f, 14.0f},
     .story_flag = GF_BOSS7_DEFEATED,
     .fight = demo_boss7_fight},
    {.arena_scene = 228,
     .arena_path = "s_62\\s_6298\\",
     .name = "The Shade",
     .cue = DEMO_CUE_GIANT,
     .at = {11.0f, 0.0f, 5.0f},
     .colour = 0xFF603080,
     .arrival = DEMO_BOSS7_ARRIVAL,
     .look = DemoHallLook{0xFF300808, 0xFFB03020, 0x00501810},
     .start = {0.0f, 0.0f, 4.0f},
     .fight = demo_last_arena_fight},
};
// The row of the arena at the scene.
constexpr const DemoBossGate& demo_boss_gate(int arena_scene)
{
    for (const DemoBossGate& gate : DEMO_BOSS_GATES)
        if (gate.arena_scene == arena_scene) return gate;
    throw std::logic_error("no boss arena at scene " + std::to_string(arena_scene));
}
inline constexpr int DEMO_BOSS1_ARENA_SCENE = DEMO_BOSS_GATES[0].arena_scene;
inline constexpr int DEMO_BOSS2_ARENA_SCENE = DEMO_BOSS_GATES[1].arena_scene;
inline constexpr int DEMO_BOSS3_ARENA_SCENE = DEMO_BOSS_GATES[2].arena_scene;
inline constexpr int DEMO_BOSS4_ARENA_SCENE = DEMO_BOSS_GATES[3].arena_scene;
inline constexpr int DEMO_BOSS5_SMALL_ARENA_SCENE = DEMO_BOSS_GATES[4].arena_scene;
inline constexpr int DEMO_BOSS5_ARENA_SCENE = DEMO_BOSS_GATES[5].arena_scene;
inline constexpr int DEMO_BOSS7_ARENA_SCENE = DEMO_BOSS_GATES[6].arena_scene;
inline constexpr int DEMO_BOSS8_ARENA_SCENE = DEMO_BOSS_GATES[7].arena_scene;

// GoBoss7's two arenas, of one make (its own, also the time attack's "Morthane", under a violet
// sky; the last arena under a red one): a floor at y 0 over DEMO_BOSS7_FLOOR_X by DEMO_BOSS7_FLOOR_Z
// walled DEMO_BOSS7_WALL_HEIGHT high, and camera regions
// 0-10 (DEMO_BOSS7_CAMERA_REGIONS): region 1 follows the hero over the floor; 4, 5 and 9 follow it
// closer, higher and, when it is lifted, at its height; the others are fixed views (0 the withdrawn
// boss from behind the hero, 2 and 3 from the right and left, 6 as 1, 7 low and wide on the hands,
// 8 up at the rising boss, 10 from above), each in a box below the floor that no one enters, so
// that only the boss's forcing shows them. The hero arrives at DEMO_BOSS7_ARRIVAL facing the boss.
// The script first gives the hero the Star Blade and wears it (demo_star_blade_lines: the giant's
// sword rule reads the weapon as it is made); then the giant is made at its row's start, held in
// script mode while it fades in over DEMO_BOSS7_FADE_IN_TICKS, and the battle begins. In the story
// its defeat (its row's story flag) sends the hero back to the hall 240 ticks later, and
// an arena already won does so after 60; in a time attack the defeat ends the stage.
inline constexpr float DEMO_BOSS7_FLOOR_X[2] = {-24.0f, 24.0f};
inline constexpr float DEMO_BOSS7_FLOOR_Z[2] = {-8.0f, 50.0f};
inline constexpr float DEMO_BOSS7_WALL_HEIGHT = 3.0f;
inline constexpr int DEMO_BOSS7_CAMERA_REGIONS = 11;
inline constexpr int DEMO_BOSS7_FADE_IN_TICKS = 60;
inline constexpr int DEMO_BOSS7_WON_TICKS = 240;
// The ice floor its ice bolts raise, a map object of half size DEMO_ICE_FLOOR_HALF.
inline constexpr const char* DEMO_ICE_FLOOR_MODEL = "data\\map\\mapobj\\ice_floor\\ice_floor.qmo";
inline constexpr float DEMO_ICE_FLOOR_HALF = 3.0f;

// GoBoss8 in the last arena (GoBoss7's second), which GoBoss7's defeat (Morthane's row's story flag) hands
// to it: once the giant is won, or at once when the arena is entered after, the Shade appears (set down at
// its row's start, fading in), plays range 1, walks to the middle, looks east and back, stands its
// ground for DEMO_BOSS8_THINK_TICKS (its range looping, its gauge shown), fades out, is killed, the
// road marks the last arena won and the hero is sent back to the hall. The script waits the ticks its range
// and its walk take rather than on the boss, since the defeated giant stays in its pool before it.
inline constexpr int DEMO_BOSS8_THINK_TICKS = 240;

// GoBoss1's arena, also the time attack's "Brisanne": the room raised by its row's lift, so
// that its floor lies at the height of the boss's shadow. The hero arrives at its south end facing
// the boss, who is set down at its row's start in stone and turns to flesh (the fade's rate stands
// DEMO_BOSS1_FADE_TICKS, a little longer than the fade, so that it ends whole), plays its opening
// and fights. In the story its defeat (its row's story flag) sends the hero back to the hall, and an arena
// already won does so at once; in a time attack the boss's defeat ends the stage.
inline constexpr int DEMO_BOSS1_FADE_TICKS = 110;

// GoBoss2's arena, also the time attack's "Tormol": open ground with two stone abutments, between
// which the boss lays its bridge of tiles when it is made, and the statue DEMO_BOSS2_STATUE standing
// aside. The hero arrives on the west abutment facing the bridge. The boss is set down at
// its row's start, flies its scripted think for DEMO_BOSS2_SCRIPTED_TICKS, then fights. In the story
// its defeat (its row's story flag) has the statue set where the boss fell, with its
// flash, and sunk to the ground over DEMO_BOSS2_SINK_TICKS before the hero is sent back, and an arena
// already won sends the hero back at once; in a time attack the boss's defeat ends the stage.
inline constexpr float DEMO_BOSS2_ABUTMENT_TOP = 3.0f; // and the bridge's, its tiles at rest
inline constexpr int DEMO_BOSS2_SCRIPTED_TICKS = 300;
inline constexpr int DEMO_BOSS2_SINK_TICKS = 150;
inline constexpr const char* DEMO_BOSS2_STATUE = "zou01";
inline constexpr const char* DEMO_BOSS2_STATUE_MODEL = "data\\map\\mapobj\\zou01\\zou01.qmo";
inline constexpr MapVec DEMO_BOSS2_STATUE_POSITION{60.0f, 0.0f, -8.0f};
// While the battle lasts the script holds the camera on the bridge's view (region
// DEMO_BOSS2_BRIDGE_REGION, in a box no one enters): from far south of the bridge's middle, the whole
// bridge and the air over it in sight, so that the boss stays in view as it passes low over it.
inline constexpr int DEMO_BOSS2_BRIDGE_REGION = 1;
inline constexpr MapVec DEMO_BOSS2_BRIDGE_EYE{60.0f, 10.0f, -32.0f};
inline constexpr MapVec DEMO_BOSS2_BRIDGE_TARGET{60.0f, 5.0f, 0.0f};

// GoBoss3's arena, also the time attack's "Quenhallo": a stone floor at y 0 walled round, a cliff
// behind its north wall, and the kneeling statue DEMO_BOSS3_STATUE in its north-east corner, under a
// violet dusk. The hero arrives at its south end facing north, toward the colossus, which is made at
// its row's start, where it waits frozen; its creature bursts out of the floor under the hero in
// the scripted jump (DEMO_BOSS3_SCRIPTED_TICKS), then the fight begins. Camera regions 0-2 follow the
// hero over the floor; region 3, in a box no one enters, is the fixed wide view of the colossus the
// phase change turns to. In the story its defeat (its row's story flag) has the statue
// set where it fell and sunk to the floor over DEMO_BOSS3_SINK_TICKS before the hero is sent back,
// and an arena already won sends the hero back at once; in a time attack the defeat ends the stage.
inline constexpr int DEMO_BOSS3_SCRIPTED_TICKS = 90;
inline constexpr int DEMO_BOSS3_SINK_TICKS = 150;
inline constexpr const char* DEMO_BOSS3_STATUE = "zou02";
inline constexpr const char* DEMO_BOSS3_STATUE_MODEL = "data\\map\\mapobj\\zou02\\zou02.qmo";
inline constexpr MapVec DEMO_BOSS3_STATUE_POSITION{39.0f, 0.0f, 18.0f};
inline constexpr float DEMO_BOSS3_STATUE_HEIGHT = 3.0f;
// The floor's extent, and the wide view's eye and target (region 3).
inline constexpr float DEMO_BOSS3_FLOOR_X[] = {5.0f, 42.0f};
inline constexpr float DEMO_BOSS3_FLOOR_Z[] = {-24.0f, 22.0f};
inline constexpr MapVec DEMO_BOSS3_WIDE_EYE{23.9f, 4.0f, -4.0f};
inline constexpr MapVec DEMO_BOSS3_WIDE_TARGET{23.9f, 6.0f, 16.0f};
inline constexpr int DEMO_BOSS3_WIDE_REGION = 3;

// GoBoss4's arena, also the time attack's "Ormundy": a dark stone floor at DEMO_BOSS4_FLOOR_Y over
// DEMO_BOSS4_FLOOR_X by DEMO_BOSS4_FLOOR_Z, walled on the west, south and east, a cliff behind its
// north edge, under a violet night sky with far fog. Camera region 0 is the default follow; region
// DEMO_BOSS4_SHAFT_REGION, a box over the floor from y 0 to 620 (the sky fall's shaft), follows the
// hero unclamped with its eye behind and above it, looking north. The hero arrives at its south end
// facing north. The script makes the beast at its row's start, raises its burst of legs, waits
// DEMO_BOSS4_BURST_TICKS, has it emerge, waits for its roar to end, then fights. In the story its
// defeat (its row's story flag) sends the hero back to the hall 90 ticks later, and an
// arena already won does so at once; in a time attack the defeat ends the stage.
inline constexpr float DEMO_BOSS4_FLOOR_Y = 10.0f;
inline constexpr float DEMO_BOSS4_FLOOR_X[] = {12.0f, 58.0f};
inline constexpr float DEMO_BOSS4_FLOOR_Z[] = {6.0f, 48.0f};
inline constexpr int DEMO_BOSS4_SHAFT_REGION = 1;
inline constexpr int DEMO_BOSS4_BURST_TICKS = 90;

// GoBoss5's two round arenas, of one make: a stone floor of 32 sides walled round its rim 3 high,
// camera region 0 over the whole of it, its target a fixed point over the middle and its eye
// orbiting behind the hero on the line from the target (in a battle the boss's look-at point,
// distance, pitch and view angle take their places). "s_61\s_6199\", also the time attack's
// "Vestrel", has a floor of radius DEMO_BOSS5_ARENA_RADIUS at y 0 under a storm-grey sky; the small
// arena "s_55\s_5699\" one of DEMO_BOSS5_SMALL_RADIUS raised to DEMO_BOSS5_SMALL_FLOOR_Y under a
// dusk-red sky. The hero arrives south of the middle facing north. The script first gives the hero
// the Star Blade and wears it (demo_star_blade_lines); then the titan is made in the middle, its
// feet on the floor, held in script mode, faded in over DEMO_BOSS5_FADE_IN_TICKS, and the battle
// begins as its think opens with the roar. In the story its defeat (game flag
// GF_BOSS5_DEFEATED) sends the hero back to the hall 60 ticks later, and an arena already won
// does so at once; in a time attack the defeat ends the stage.
inline constexpr float DEMO_BOSS5_ARENA_RADIUS = 40.0f;
inline constexpr float DEMO_BOSS5_SMALL_RADIUS = 28.0f;
// Above the top of the hero's jump and jump in the air, with the air combo's swings lifting him
// between them, which would carry him over a lower rim to stand beyond it, over no floor and with no
// way back in.
inline constexpr float DEMO_BOSS5_RIM_HEIGHT = 7.0f;
inline constexpr int DEMO_BOSS5_FADE_IN_TICKS = 60;
// The script lines that give the hero the Star Blade (item 5) and wear it, the status recomputed:
// the one sword that breaks the titans' guards.
std::string demo_star_blade_lines();

// Where a door arrival puts the hero in the boss arena of the scene, none for a scene that is no
// boss arena.
std::optional<MapVec> demo_boss_arena_arrival(int scene);

// The scenes the bosses add to the list, at their ids; an arena's fight is its start script's part
// after the room is loaded (none for the hall).
struct DemoBossScene {
    int id;
    SceneSetScene scene;
    std::string fight;
};
std::vector<DemoBossScene> demo_boss_scenes();
// The hall's and the arenas' map files and skies, their props, the gates' models and the bosses'
// models, as the archive holds them.
std::vector<ArchiveSource> demo_boss_files();
// The models a boss class makes meshes of in its arena, with their collision, as the archive holds
// them: GoBoss2's bridge tiles (slabs of 2 x 0.25 x 2 from their origin up, the edge columns' darker);
// none for another class.
std::vector<ArchiveSource> demo_boss_mesh_files(std::uint8_t class_code);
// The tops the arenas are walked on: the bridge's ground, stone and edge, the walled floors and the
// round floors, ARGB.
std::vector<std::uint32_t> demo_boss_floor_colours();
