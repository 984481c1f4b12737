// The demo's road, one row per stage in the order a player meets them: the two rooms, the halls
// east of the second room, each won before the next opens, the ledge's gate to the boss hall once
// the last hall is won, and the bosses behind the hall's gates, each gate sealed until the boss
// before it is won, the last arena last. A row names its scene, the kinds first met there with their
// levels, the hero a player brings to it (level and gear) and whether a save point stands on the way
// in. The enemy table takes its kinds' levels from here, each hall's east doorway, the ledge's gate
// and the boss hall's gates their seals, the scenes their save points, and the road's runs their
// heroes. Every scene of the road is a retry point.
#pragma once

#include "lib/map_writer.h"
#include "lib/scene_set_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A kind first met on the stage, at its level there.
struct DemoRoadFoe {
    int kind;
    std::int32_t level;
};

// The hero a player brings to a stage of the road or of the time attack: its level, its weapon and
// that weapon's level (as the smith raises it; on the road every scene's entry brings a higher one
// down to 2), its shield and armour, each worn, at the gear's upgrade level, the ring it wears in the
// one ring slot (-1: none) and its herbs (of DEMO_STAGE_HERB, the first entry of the item list).
// Items are numbered as the game's rules number them: weapons 0-5, shields 6-11, armour 12-17, rings
// 18-23. By default a new game's hero.
struct DemoHero {
    std::int32_t level = 1;
    std::int32_t weapon = 0;
    std::int32_t weapon_level = 2;
    std::int32_t shield = 6;
    std::int32_t armour = 12;
    std::int32_t gear_level = 0;
    std::int32_t ring = -1;
    std::int32_t herbs = 0;
};
inline constexpr std::int32_t DEMO_STAGE_HERB = 40;

// What a player who has won each stage before once, in the road's order, holds on arriving: the
// least and the most.
struct DemoRoadBand {
    std::int32_t min = 0, max = 0;
};

struct DemoRoadStage {
    const char* name;
    int scene_id;
    std::span<const DemoRoadFoe> foes{};
    DemoHero hero{}; // by default a new game's
    // How long a player who fights sensibly takes to win it, in seconds.
    int seconds = 90;
    // The game flag its own fight writes when it is won (a boss's defeat); 0: the road's own.
    int won_flag = 0;
    // The foes of the stage that no blow can fell (a timed turret), which stand on once it is won.
    int standing = 0;
    // What wins a boss's or a mid-boss's fight, as its arena says it when the fight opens (none: a
    // hall's plain fight).
    const char* cue = nullptr;
    // A save point stands on the way into the stage: by a room's or a hall's arrival, or, for a
    // boss's arena, in the boss hall whose gate leads there.
    bool save_point = false;
    // The experience scale of the kinds first met there (of an arena's boss: its reward row's),
    // which pays the levels to the next stage's hero; 0: each kind's own.
    float exp_scale = 0.0f;
    DemoRoadBand exp{}, gold{};
};

// The cues of the fights whose way to win a player must be shown: each arena's line in the message
// window as its fight opens, two short lines at most. The time attack's stages name the same cue
// for the same fight.
inline constexpr const char* DEMO_CUE_STATUE = "Strike low between her legs:\nnowhere else gives way.";
inline constexpr const char* DEMO_CUE_BRIDGE =
    "It swoops low over the bridge:\nstrike its legs as it passes.";
inline constexpr const char* DEMO_CUE_COLOSSUS = "Strike its creature once it\nlands: they share one gauge.";
inline constexpr const char* DEMO_CUE_BEAST = "Strike its head, and keep\nclear of its breath.";
inline constexpr const char* DEMO_CUE_TITAN = "Break its legs with the Star\nBlade, then strike its core.";
inline constexpr const char* DEMO_CUE_GIANT = "Strike the glowing core\nbelow its chest.";
inline constexpr const char* DEMO_CUE_CHAMPION = "It keeps its distance: cast\nyour spell at it from afar.";
inline constexpr const char* DEMO_CUE_TRIO = "Three fly as one: leap to\nstrike. The gauge shows all.";
inline constexpr const char* DEMO_CUE_WARDEN = "Wait until its aura fades,\nthen strike it.";
inline constexpr const char* DEMO_CUE_MIRROR = "Strike the mage as it pauses;\nits images take no blow.";
inline constexpr const char* DEMO_CUE_BURROWER =
    "Strike the segment before its\ntail; the rest turn a blade.";
inline constexpr const char* DEMO_CUE_BRUTE = "Strike it unlit or glowing\nwhite: stamps shift its glow.";
inline constexpr const char* DEMO_CUE_BASTION = "Its shield faces you: go round\nand strike it from behind.";
inline constexpr const char* DEMO_CUE_DUELLIST = "Hurt, it vanishes and comes\nback: keep at it.";
inline constexpr const char* DEMO_CUE_LANE = "It fights along its lane:\nstrike as it lands.";
inline constexpr const char* DEMO_CUE_SENTINEL =
    "Shielded while others stand:\nfell them, then the sentinel.";

// The game flag that marks a stage won without a flag of its own: one per stage from
// DEMO_ROAD_WON_FLAG, in the road's order.
inline constexpr int DEMO_ROAD_WON_FLAG = 320;

std::span<const DemoRoadStage> demo_road();
// The stage of the scene, none for a scene off the road.
const DemoRoadStage* demo_road_stage(int scene_id);
// The flag that marks the scene's stage won; std::out_of_range for a scene off the road.
int demo_road_won_flag(int scene_id);
// Where the hero stands on arriving in the stage's scene: a hall's west doorway, a boss arena's
// gate, a room's arrival.
MapVec demo_road_arrival(const DemoRoadStage& stage);
// The level of a kind where the road first meets it, none for a kind it never names.
std::optional<std::int32_t> demo_road_foe_level(int kind);
// The experience scale of a kind where the road first meets it, none where that stage keeps the
// kinds' own.
std::optional<float> demo_road_foe_exp_scale(int kind);
// The level a stage's win raises the hero to: the next stage's hero's, where it is above this one's.
// A combo long kept pays up to twice what a fight pays, so the foes alone would bring players to
// the next stage levels apart; their pay stays under the step to the next stage's level however long
// the combo, and the win raises the hero the rest of the way, so the raise never takes away what he
// earned. None for a stage whose win raises nothing.
std::optional<std::int32_t> demo_road_win_level(int scene_id);
// The script lines of that raise, said as the game says a level-up; none when the stage raises
// nothing. A boss's second arena is its stage's.
std::string demo_road_win_lines(int scene_id);
// The stage a sealed door waits for: the ledge's gate opens once the road's last hall is won.
const DemoRoadStage& demo_road_last_hall();
// The stage whose win opens the boss hall's gate to the arena: the boss before the arena's on the
// road; none for the first boss's gate, which the ledge's gate opens onto.
std::optional<int> demo_road_gate_waits_for(int arena_scene);

// Every scene of the road becomes the retry point as the hero arrives in it ("retry"), and where a
// save point stands, "savept" opens the save screen on it, naming the slot after `place`; with a
// `won_flag` (a hall's) it opens only once the hall is won (0: at once). The start script's line
// that starts them, and the scripts.
std::string demo_road_arrival_start(bool save_point);
std::vector<SceneSetScript> demo_road_arrival_scripts(const char* place, bool save_point, int won_flag);
// Whether the boss hall has a save point: an arena's row asks for it.
bool demo_road_boss_hall_save_point();

// A sealed door: the stone slab across it (named `seal`) while the stage it waits for is not won,
// and what the hero is told standing before it (by the scene's script `script`).
inline constexpr const char* DEMO_ROAD_SEAL = "seal";
struct DemoRoadDoor {
    int waits_for; // the scene of the stage
    MapVec at;     // before the door, where the hero is told
    std::string seal = DEMO_ROAD_SEAL;
    std::string script = "door";
};
// The scripts of a stage's scene: its arrival's, as above; "road" marks the stage won once the fight its
// herald offers is over (its flag at 2) when there is one, else once every foe of the scene but its standing
// ones has fallen, and lifts the seal of a door that waits for it; "door" tells a hero before the scene's
// sealed door what it waits for. The start script's tail starts them, or lifts the seal at once when its
// stage is won.
std::vector<SceneSetScript> demo_road_scripts(int scene_id, int fight_flag, const DemoRoadDoor* door);
std::string demo_road_start(int scene_id, const DemoRoadDoor* door);
// The same for a scene off the road with several sealed doors (the boss hall's gates): a "door"
// script of each, started, or its seal lifted at once when its stage is won.
std::vector<SceneSetScript> demo_road_door_scripts(std::span<const DemoRoadDoor> doors);
std::string demo_road_doors_start(std::span<const DemoRoadDoor> doors);

// The script "cue" says the cue in the message window over the fight, which goes on meanwhile, until
// the player dismisses it: the script's counted lock keeps the window from stopping the hero.
SceneSetScript demo_road_cue_script(const char* cue);
// The line of a fight's opening that starts it.
inline constexpr const char* DEMO_ROAD_CUE_START = "call FUNCID_SCRIPT_START \"cue\"\n";
