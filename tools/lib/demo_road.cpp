#include "lib/demo_road.h"

#include "game/g_game_flags.h"
#include "lib/demo_bosses.h"
#include "lib/demo_game_data.h"
#include "lib/demo_halls.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// What the first gold buys: the merchant's heavier sword, shield and armour. A stage without a hero
// of its own is met by a new game's.
constexpr DemoHero bought(std::int32_t level)
{
    return {.level = level,
            .weapon = DEMO_MERCHANT_SWORD,
            .weapon_level = 2,
            .shield = DEMO_MERCHANT_SHIELD,
            .armour = DEMO_MERCHANT_ARMOUR};
}
// From the Guard Court on, with the Wind Ring it drops by its west doorway worn: it keeps the
// court's risen foes down.
constexpr DemoHero ringed(std::int32_t level)
{
    DemoHero hero = bought(level);
    hero.ring = DEMO_WIND_RING_ITEM;
    return hero;
}

constexpr DemoRoadFoe k_first_room[] = {{3, 1}, {10, 1}};
constexpr DemoRoadFoe k_second_room[] = {{5, 1}, {18, 2}, {21, 1}};
constexpr DemoRoadFoe k_long_hall[] = {{7, 2}, {9, 2}, {16, 2}, {8, 2}, {12, 2}, {20, 2}};
constexpr DemoRoadFoe k_canopy_hall[] = {{4, 3}, {11, 3}, {14, 3}, {23, 3}, {24, 3}, {54, 3}};
constexpr DemoRoadFoe k_windy_hall[] = {{13, 4}, {15, 4}, {19, 4}, {22, 4}, {6, 4}, {17, 4}};
constexpr DemoRoadFoe k_nest_hall[] = {{25, 3}, {26, 3}, {27, 3}, {31, 3}, {33, 3}, {55, 3}};
// The timed turret strikes on its clock and no blow reaches it: the hall is won round it.
constexpr int k_turret_hall_timers = 1;
constexpr DemoRoadFoe k_turret_hall[] = {{28, 4}, {40, 4}, {53, 4}, {57, 4}, {29, 4}, {49, 4}, {58, 4}};
constexpr DemoRoadFoe k_strikers_hall[] = {{30, 5}, {38, 5}, {39, 5}, {41, 5}, {45, 5}, {46, 5}};
constexpr DemoRoadFoe k_powder_hall[] = {{47, 6}, {50, 6}, {52, 6}, {32, 6}, {34, 6}, {48, 6}};
constexpr DemoRoadFoe k_duel_hall[] = {{35, 7}, {59, 7}, {37, 7}, {42, 7}, {36, 7}, {56, 7}};
constexpr DemoRoadFoe k_guard_court[] = {{51, 8}, {43, 8}, {44, 8}};
constexpr DemoRoadFoe k_echo_hall[] = {{73, 9}, {81, 9}, {74, 9}, {77, 9}, {72, 9}};
constexpr DemoRoadFoe k_bandit_hall[] = {{75, 10}, {76, 10}, {79, 10}, {82, 10}, {80, 10}};
// The arenas' and the mid-bosses' foes keep their rows' first levels: their HP scales and their
// ways make the fight.
constexpr DemoRoadFoe k_duel_yard[] = {{83, 2}};
constexpr DemoRoadFoe k_brute_hall[] = {{78, 2}};
constexpr DemoRoadFoe k_sky_arena[] = {{60, 2}, {61, 2}, {62, 2}};
constexpr DemoRoadFoe k_sealed_court[] = {{63, 2}};
constexpr DemoRoadFoe k_mirror_ring[] = {{71, 2}};
constexpr DemoRoadFoe k_burrow_pit[] = {{64, 2}, {65, 2}, {66, 2}};
constexpr DemoRoadFoe k_stamp_hall[] = {{67, 2}};
constexpr DemoRoadFoe k_bulwark_hall[] = {{68, 2}};
// The duellist's two fights take their levels from its think; the lane champion's row keeps its
// own, its HP scale making the fight.
constexpr DemoRoadFoe k_duel_court[] = {{69, 13}};
constexpr DemoRoadFoe k_champions_lane[] = {{70, 2}};
// The sentinel's set-up gives it the step hopper's level.
constexpr DemoRoadFoe k_sentinel_hall[] = {{84, 5}};

// A stage's win raises the hero to the next stage's level (demo_road_win_level); its foes pay him
// most of the way there as he fights. Each stage's experience scale is set so that the foes pay at
// most nine tenths of that step even to a player who keeps a combo of 99 through it, and half as much
// to one who lets it lapse before each killing blow. The bands are what he holds on arriving, within
// his level: a raised hero holds the level's threshold; after a stage whose win raises nothing (the
// Starting Room, the Sky Arena, the Duel Court, the Sentinel Hall) what its fight paid comes
// on top. Gold is the Forest Road's gifts less the merchant's gear, and the foes' coins picked up or
// left.
//
// A save point in both rooms, in every third hall or so from the second on, in the last hall, and
// in the boss hall before the first boss: no stage lies more than three past a save point.
constexpr DemoRoadStage k_road[] = {
    {.name = "Forest Road",
     .scene_id = DEMO_FIRST_MAP_SCENE,
     .foes = k_first_room,
     .seconds = 30,
     .save_point = true,
     .exp_scale = 40.0f,
     .exp = {0, 0},
     .gold = {0, 0}},
    {.name = "Starting Room",
     .scene_id = DEMO_SECOND_MAP_SCENE,
     .foes = k_second_room,
     .hero = {.level = 2},
     .seconds = 60,
     .save_point = true,
     .exp_scale = 15.0f,
     .exp = {10, 10},
     .gold = {1281, 1337}},
    {.name = "Long Hall",
     .scene_id = DEMO_LONG_HALL_SCENE,
     .foes = k_long_hall,
     .hero = {.level = 2},
     .exp_scale = -8.0f,
     .exp = {25, 39},
     .gold = {1301, 1366}},
    {.name = "Canopy Hall",
     .scene_id = DEMO_CANOPY_HALL_SCENE,
     .foes = k_canopy_hall,
     .hero = bought(3),
     .save_point = true,
     .exp_scale = 3.5f,
     .exp = {104, 104},
     .gold = {1324, 1397}},
    {.name = "Windy Hall",
     .scene_id = DEMO_WINDY_HALL_SCENE,
     .foes = k_windy_hall,
     .hero = bought(4),
     .exp_scale = 2.5f,
     .exp = {283, 283},
     .gold = {1348, 1427}},
    {.name = "Nest Hall",
     .scene_id = DEMO_NEST_HALL_SCENE,
     .foes = k_nest_hall,
     .hero = bought(5),
     .exp_scale = 24.5f,
     .exp = {547, 547},
     .gold = {1372, 1458}},
    {.name = "Turret Hall",
     .scene_id = DEMO_TURRET_HALL_SCENE,
     .foes = k_turret_hall,
     .hero = bought(6),
     .standing = k_turret_hall_timers,
     .save_point = true,
     .exp_scale = 20.0f,
     .exp = {895, 895},
     .gold = {1395, 1489}},
    {.name = "Strikers' Hall",
     .scene_id = DEMO_STRIKERS_HALL_SCENE,
     .foes = k_strikers_hall,
     .hero = bought(7),
     .exp_scale = 16.5f,
     .exp = {1328, 1328},
     .gold = {1419, 1519}},
    // The divers the struck bombs and carapace leave pay by the Nest Hall's scale, at this hall's
    // level: most of what the hall pays is theirs, so its own kinds' scale is low.
    {.name = "Powder Hall",
     .scene_id = DEMO_POWDER_HALL_SCENE,
     .foes = k_powder_hall,
     .hero = bought(8),
     .exp_scale = -9.5f,
     .exp = {1846, 1846},
     .gold = {1442, 1550}},
    {.name = "Duel Hall",
     .scene_id = DEMO_DUEL_HALL_SCENE,
     .foes = k_duel_hall,
     .hero = bought(9),
     .save_point = true,
     .exp_scale = 13.5f,
     .exp = {2448, 2448},
     .gold = {1470, 1586}},
    {.name = "Guard Court",
     .scene_id = DEMO_GUARD_COURT_SCENE,
     .foes = k_guard_court,
     .hero = ringed(10),
     .exp_scale = 43.5f,
     .exp = {3134, 3134},
     .gold = {1493, 1616}},
    {.name = "Echo Hall",
     .scene_id = DEMO_ECHO_HALL_SCENE,
     .foes = k_echo_hall,
     .hero = ringed(11),
     .exp_scale = 23.0f,
     .exp = {3905, 3905},
     .gold = {1524, 1657}},
    {.name = "Bandit Hall",
     .scene_id = DEMO_BANDIT_HALL_SCENE,
     .foes = k_bandit_hall,
     .hero = ringed(12),
     .save_point = true,
     .exp_scale = 37.5f,
     .exp = {4761, 4761},
     .gold = {1540, 1677}},
    {.name = "Duel Yard",
     .scene_id = DEMO_DUEL_YARD_SCENE,
     .foes = k_duel_yard,
     .hero = ringed(14),
     .cue = DEMO_CUE_CHAMPION,
     .exp_scale = 141.5f,
     .exp = {6726, 6726},
     .gold = {1560, 1703}},
    {.name = "Brute Hall",
     .scene_id = DEMO_BRUTE_HALL_SCENE,
     .foes = k_brute_hall,
     .hero = ringed(15),
     .exp_scale = 125.0f,
     .exp = {7836, 7836},
     .gold = {1564, 1708}},
    // The trio pays nothing (their cast's rule), so the Sealed Court is met with the Sky Arena's hero.
    {.name = "Sky Arena",
     .scene_id = DEMO_SKY_ARENA_SCENE,
     .foes = k_sky_arena,
     .hero = ringed(16),
     .seconds = 120,
     .cue = DEMO_CUE_TRIO,
     .save_point = true,
     .exp = {9030, 9030},
     .gold = {1571, 1718}},
    {.name = "Sealed Court",
     .scene_id = DEMO_SEALED_COURT_SCENE,
     .foes = k_sealed_court,
     .hero = ringed(16),
     .seconds = 120,
     .cue = DEMO_CUE_WARDEN,
     .exp_scale = 169.5f,
     .exp = {9030, 9030},
     .gold = {1571, 1718}},
    {.name = "Mirror Ring",
     .scene_id = DEMO_MIRROR_RING_SCENE,
     .foes = k_mirror_ring,
     .hero = ringed(18),
     .seconds = 120,
     .cue = DEMO_CUE_MIRROR,
     .exp_scale = 155.0f,
     .exp = {11672, 11672},
     .gold = {1571, 1718}},
    {.name = "Burrow Pit",
     .scene_id = DEMO_BURROW_PIT_SCENE,
     .foes = k_burrow_pit,
     .hero = ringed(19),
     .seconds = 120,
     .cue = DEMO_CUE_BURROWER,
     .exp_scale = 158.0f,
     .exp = {13120, 13120},
     .gold = {1571, 1718}},
    {.name = "Stamp Hall",
     .scene_id = DEMO_STAMP_HALL_SCENE,
     .foes = k_stamp_hall,
     .hero = ringed(20),
     .seconds = 20,
     .cue = DEMO_CUE_BRUTE,
     .save_point = true,
     .exp_scale = 161.0f,
     .exp = {14652, 14652},
     .gold = {1571, 1718}},
    {.name = "Bulwark Hall",
     .scene_id = DEMO_BULWARK_HALL_SCENE,
     .foes = k_bulwark_hall,
     .hero = ringed(21),
     .seconds = 45,
     .cue = DEMO_CUE_BASTION,
     .exp_scale = 224.0f,
     .exp = {16269, 16269},
     .gold = {1571, 1718}},
    {.name = "Duel Court",
     .scene_id = DEMO_DUEL_COURT_SCENE,
     .foes = k_duel_court,
     .hero = ringed(28),
     .seconds = 120,
     .cue = DEMO_CUE_DUELLIST,
     // The duellist's row pays both its fights: a low scale, for the second, at level 42, pays the
     // hero of 28 short of the lane's level, which the High Court's win raises him to.
     .exp_scale = 5.0f,
     .exp = {29956, 29956},
     .gold = {1571, 1718}},
    // The duellist's second fight is at level 42 and wants the hero of 28; its first, at 13, pays
    // him little, so the Bulwark Hall's win raises him to 28 and he meets both courts at it.
    {.name = "High Court",
     .scene_id = DEMO_HIGH_COURT_SCENE,
     .hero = ringed(28),
     .seconds = 60,
     .cue = DEMO_CUE_DUELLIST,
     .save_point = true,
     .exp = {29997, 30038},
     .gold = {1571, 1718}},
    {.name = "Champion's Lane",
     .scene_id = DEMO_CHAMPIONS_LANE_SCENE,
     .foes = k_champions_lane,
     .hero = ringed(29),
     .seconds = 150,
     .cue = DEMO_CUE_LANE,
     .exp_scale = 184.5f,
     .exp = {32249, 32249},
     .gold = {1571, 1718}},
    {.name = "Sentinel Hall",
     .scene_id = DEMO_SENTINEL_HALL_SCENE,
     .foes = k_sentinel_hall,
     .hero = ringed(30),
     .cue = DEMO_CUE_SENTINEL,
     .save_point = true,
     .exp = {34627, 34627},
     .gold = {1571, 1718}},
    // The bosses, in the order of the boss hall's gates; each boss's defeat marks its arena won.
    {.name = "Statue Arena",
     .scene_id = DEMO_BOSS1_ARENA_SCENE,
     .hero = ringed(30),
     .seconds = 45,
     .won_flag = demo_boss_gate(DEMO_BOSS1_ARENA_SCENE).story_flag,
     .cue = DEMO_CUE_STATUE,
     .save_point = true,
     .exp_scale = 125.0f,
     .exp = {35231, 35817},
     .gold = {1595, 1743}},
    {.name = "Bridge Arena",
     .scene_id = DEMO_BOSS2_ARENA_SCENE,
     .hero = ringed(36),
     .won_flag = demo_boss_gate(DEMO_BOSS2_ARENA_SCENE).story_flag,
     .cue = DEMO_CUE_BRIDGE,
     .exp_scale = 94.0f,
     .exp = {50672, 50672},
     .gold = {2183, 2355}},
    {.name = "Colossus Arena",
     .scene_id = DEMO_BOSS3_ARENA_SCENE,
     .hero = ringed(38),
     .seconds = 60,
     .won_flag = demo_boss_gate(DEMO_BOSS3_ARENA_SCENE).story_flag,
     .cue = DEMO_CUE_COLOSSUS,
     .exp_scale = 114.5f,
     .exp = {56697, 56697},
     .gold = {2967, 3171}},
    {.name = "Beast Arena",
     .scene_id = DEMO_BOSS4_ARENA_SCENE,
     .hero = ringed(42),
     .seconds = 45,
     .won_flag = demo_boss_gate(DEMO_BOSS4_ARENA_SCENE).story_flag,
     .cue = DEMO_CUE_BEAST,
     .exp_scale = 149.0f,
     .exp = {69762, 69762},
     .gold = {3849, 4089}},
    {.name = "Titan Ring",
     .scene_id = DEMO_BOSS5_ARENA_SCENE,
     .hero = ringed(54),
     .won_flag = GF_BOSS5_DEFEATED,
     .cue = DEMO_CUE_TITAN,
     .exp_scale = 126.5f,
     .exp = {117076, 117076},
     .gold = {4829, 5109}},
    // The masked giant's second form, then the Shade's scene, which marks the road won as it sends
    // the hero back.
    {.name = "Last Arena",
     .scene_id = DEMO_BOSS8_ARENA_SCENE,
     .hero = ringed(60),
     .cue = DEMO_CUE_GIANT,
     .exp = {145299, 145299},
     .gold = {6299, 6639}},
};

// The hero's key, which the scripts name it by.
constexpr int k_hero_key = 13;
// The start's foes are made before "road" first looks at how many stand.
constexpr int k_road_settle_ticks = 30;
// How near a sealed door the hero is told, and how often.
constexpr float k_door_radius = 2.5f, k_door_half_height = 3.0f;
constexpr int k_door_repeat_ticks = 180;

std::string flag(int number)
{
    return "flag:" + std::to_string(number);
}

std::string road_script(int scene_id, int fight_flag, const DemoRoadDoor* door)
{
    const int won_flag = demo_road_won_flag(scene_id); // throws for a scene off the road
    const int standing = demo_road_stage(scene_id)->standing;
    std::string text = "action 0\ncall FUNCID_WAIT_TICKS " + std::to_string(k_road_settle_ticks) + "\n";
    // A herald's fight is its hall's whole fight, and its ending already waits for its foes: a
    // mid-boss that stays standing at its defeat is a person again, yet still counted as an enemy.
    const int done_flag = fight_flag != 0 ? fight_flag : GF_LIVE_ENEMIES;
    const int done_value = fight_flag != 0 ? 2 : standing;
    text += "call FUNCID_WAIT_FLAG " + flag(done_flag) + " " + std::to_string(done_value) +
            "\ncall FUNCID_FLAG_SETINT " + flag(won_flag) + " 1\n" + demo_road_win_lines(scene_id);
    if (door && door->waits_for == scene_id)
        text += "call FUNCID_MESH_REMOVE \"" + door->seal + "\"\ncall FUNCID_ACTOR_POPUP " +
                std::to_string(k_hero_key) + " 0x00FFE080 \"The way on is open.\"\n";
    return text;
}

const DemoRoadStage& road_stage(int scene_id)
{
    const DemoRoadStage* row = demo_road_stage(scene_id);
    if (row == nullptr) throw std::out_of_range("scene " + std::to_string(scene_id) + " is off the road");
    return *row;
}

// The save point: standing on it (GF_ON_SAVE_POINT) and pressing decide opens the save screen, which
// names the slot after the place; a hero who stepped off before the press starts over, and one who
// saved must step off before saving again. In a hall, whose foes come at the hero wherever he
// stands, the press is a swing and no more until the hall is won (its flag `won_flag`; a foe no
// blow fells may stand on), and the next press is waited for from the next tick on: the save screen
// would stop the fight at every blow struck from the pad.
std::string save_point_script(const char* place, int won_flag)
{
    const std::string foes_hold = won_flag ? "call FUNCID_FLAG_EQINT " + flag(won_flag) +
                                                 " 1\n"
                                                 "SCRIPT_OP_JNE @open\n"
                                                 "call FUNCID_WAIT_TICKS 1\n"
                                                 "SCRIPT_OP_JUMP @start\n"
                                           : "";
    return std::string(R"(action 0
start: call FUNCID_WAIT_FLAG flag:GF_ON_SAVE_POINT 1
call FUNCID_WAIT_WINDOW
call FUNCID_FLAG_EQINT flag:GF_ON_SAVE_POINT 0
SCRIPT_OP_JNE @start
)") + foes_hold +
           "open: call FUNCID_SAVE_MENU \"" + place + R"("
call FUNCID_WAIT_FLAG flag:GF_ON_SAVE_POINT 0
SCRIPT_OP_JUMP @start
)";
}

// The titan's small ring and the masked giant's own arena are second arenas of a stage's boss: its
// defeat there is the same boss's, so their gates open with the stage's.
constexpr struct {
    int arena;
    int stage;
} k_second_arenas[] = {{DEMO_BOSS5_SMALL_ARENA_SCENE, DEMO_BOSS5_ARENA_SCENE},
                       {DEMO_BOSS7_ARENA_SCENE, DEMO_BOSS8_ARENA_SCENE}};

int road_arena(int arena_scene)
{
    for (const auto& second : k_second_arenas)
        if (second.arena == arena_scene) return second.stage;
    return arena_scene;
}

std::string door_script(const DemoRoadDoor& door)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "action 0\n"
                  "near: call FUNCID_WAIT_ACTOR_IN_CYLINDER %d %.2f %.2f %.2f %.2f %.2f\n"
                  "call FUNCID_FLAG_EQINT %s 1\n"
                  "SCRIPT_OP_JNE @open\n"
                  "call FUNCID_ACTOR_POPUP %d 0x00FFC080 \"Sealed: win the %s\"\n"
                  "call FUNCID_WAIT_TICKS %d\n"
                  "SCRIPT_OP_JUMP @near\n"
                  "open:\n",
                  k_hero_key, door.at[0], door.at[1], door.at[2], k_door_radius, k_door_half_height,
                  flag(demo_road_won_flag(door.waits_for)).c_str(), k_hero_key,
                  demo_road_stage(door.waits_for)->name, k_door_repeat_ticks);
    return text;
}

// Starts the door's script, or lifts its seal at once when the stage it waits for is won.
std::string door_start(const DemoRoadDoor& door)
{
    const std::string open = door.script + "_open", done = door.script + "_done";
    return "call FUNCID_FLAG_EQINT " + flag(demo_road_won_flag(door.waits_for)) + " 1\nSCRIPT_OP_JNE @" +
           open + "\ncall FUNCID_SCRIPT_START \"" + door.script + "\"\nSCRIPT_OP_JUMP @" + done + "\n" +
           open + ": call FUNCID_MESH_REMOVE \"" + door.seal + "\"\n" + done + ":\n";
}

} // namespace

std::span<const DemoRoadStage> demo_road()
{
    return k_road;
}

const DemoRoadStage* demo_road_stage(int scene_id)
{
    const auto* row = std::ranges::find(k_road, scene_id, &DemoRoadStage::scene_id);
    return row == std::end(k_road) ? nullptr : row;
}

int demo_road_won_flag(int scene_id)
{
    const DemoRoadStage& row = road_stage(scene_id);
    return row.won_flag != 0 ? row.won_flag
                             : DEMO_ROAD_WON_FLAG + static_cast<int>(&row - std::begin(k_road));
}

MapVec demo_road_arrival(const DemoRoadStage& stage)
{
    for (const DemoHall& hall : demo_halls())
        if (hall.scene_id == stage.scene_id) return demo_hall_point(hall, DEMO_HALL_WEST_ARRIVAL);
    return demo_boss_arena_arrival(stage.scene_id).value_or(DEMO_ARRIVAL);
}

std::optional<std::int32_t> demo_road_foe_level(int kind)
{
    for (const DemoRoadStage& stage : k_road)
        for (const DemoRoadFoe& foe : stage.foes)
            if (foe.kind == kind) return foe.level;
    return std::nullopt;
}

std::optional<float> demo_road_foe_exp_scale(int kind)
{
    for (const DemoRoadStage& stage : k_road)
        for (const DemoRoadFoe& foe : stage.foes)
            if (foe.kind == kind)
                return stage.exp_scale != 0.0f ? std::optional(stage.exp_scale) : std::nullopt;
    return std::nullopt;
}

std::optional<std::int32_t> demo_road_win_level(int scene_id)
{
    const DemoRoadStage& stage = road_stage(road_arena(scene_id));
    const DemoRoadStage* next = &stage + 1;
    if (next == std::end(k_road) || next->hero.level <= stage.hero.level) return std::nullopt;
    return next->hero.level;
}

std::string demo_road_win_lines(int scene_id)
{
    constexpr int k_level_up_sound = 5;
    const std::optional<std::int32_t> level = demo_road_win_level(scene_id);
    if (!level) return {};
    return "call FUNCID_PLAYER_LEVEL " + std::to_string(*level) + "\ncall FUNCID_ACTOR_POPUP " +
           std::to_string(k_hero_key) + " 0x0000FF00 \"Level Up\"\ncall FUNCID_SOUND_PLAY " +
           std::to_string(k_level_up_sound) + " 1024\n";
}

const DemoRoadStage& demo_road_last_hall()
{
    return *demo_road_stage(demo_halls().back().scene_id);
}

std::optional<int> demo_road_gate_waits_for(int arena_scene)
{
    const DemoRoadStage* row = demo_road_stage(road_arena(arena_scene));
    if (row == nullptr) throw std::out_of_range("scene " + std::to_string(arena_scene) + " is off the road");
    const DemoRoadStage& before = row[-1];
    if (&before == &demo_road_last_hall()) return std::nullopt;
    return before.scene_id;
}

std::string demo_road_arrival_start(bool save_point)
{
    std::string text = "call FUNCID_SCRIPT_START \"retry\"\n";
    if (save_point) text += "call FUNCID_SCRIPT_START \"savept\"\n";
    return text;
}

std::vector<SceneSetScript> demo_road_arrival_scripts(const char* place, bool save_point, int won_flag)
{
    std::vector<SceneSetScript> scripts = {{"retry", DEMO_RETRY_POINT_SCRIPT}};
    if (save_point) scripts.push_back({"savept", save_point_script(place, won_flag)});
    return scripts;
}

bool demo_road_boss_hall_save_point()
{
    const DemoRoadStage* last_hall = &demo_road_last_hall();
    return std::any_of(last_hall + 1, std::end(k_road),
                       [](const DemoRoadStage& arena) { return arena.save_point; });
}

std::vector<SceneSetScript> demo_road_scripts(int scene_id, int fight_flag, const DemoRoadDoor* door)
{
    const DemoRoadStage& stage = road_stage(scene_id);
    const bool room = scene_id == DEMO_FIRST_MAP_SCENE || scene_id == DEMO_SECOND_MAP_SCENE;
    std::vector<SceneSetScript> scripts =
        demo_road_arrival_scripts(stage.name, stage.save_point, room ? 0 : demo_road_won_flag(scene_id));
    scripts.push_back({"road", road_script(scene_id, fight_flag, door)});
    if (door) scripts.push_back({door->script, door_script(*door)});
    return scripts;
}

std::string demo_road_start(int scene_id, const DemoRoadDoor* door)
{
    std::string text = demo_road_arrival_start(road_stage(scene_id).save_point) + "call FUNCID_FLAG_EQINT " +
                       flag(demo_road_won_flag(scene_id)) +
                       " 1\nSCRIPT_OP_JNE @road_won\ncall FUNCID_SCRIPT_START \"road\"\nroad_won:\n";
    if (door) text += door_start(*door);
    return text;
}

std::vector<SceneSetScript> demo_road_door_scripts(std::span<const DemoRoadDoor> doors)
{
    std::vector<SceneSetScript> scripts;
    for (const DemoRoadDoor& door : doors)
        scripts.push_back({door.script, door_script(door)});
    return scripts;
}

SceneSetScript demo_road_cue_script(const char* cue)
{
    constexpr int k_counted_lock = 2;
    std::string line;
    for (const char* c = cue; *c; ++c)
        line += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return {"cue", "action 0\ncall FUNCID_EVENT_BEGIN " + std::to_string(k_counted_lock) +
                       "\ncall FUNCID_MESSAGE 0 -1 -1 \"" + line +
                       "\"\ncall FUNCID_WAIT_WINDOW\ncall FUNCID_WINDOW_RELEASE\n"};
}

std::string demo_road_doors_start(std::span<const DemoRoadDoor> doors)
{
    std::string text;
    for (const DemoRoadDoor& door : doors)
        text += door_start(door);
    return text;
}
