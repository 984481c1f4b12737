#include "lib/demo_bosses.h"

#include "game/g_game_flags.h"
#include "game/g_rules.h"
#include "lib/boss_model_writer.h"
#include "lib/demo_boss3.h"
#include "lib/demo_boss4.h"
#include "lib/demo_boss5.h"
#include "lib/demo_boss7.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lib/packed_writer.h"

#include <algorithm>
#include <iterator>
#include <numbers>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr std::uint32_t k_violet = 0xFF402060;
constexpr float k_point_step = 0.3f; // the points rise through the figure's height
constexpr float k_point_foot = 0.3f;

std::vector<QmoRange> boss8_ranges()
{
    std::vector<QmoRange> ranges;
    for (std::uint32_t r = 0; r < 3; ++r)
        ranges.push_back(
            {.start = r * DEMO_BOSS8_RANGE_LENGTH, .length = DEMO_BOSS8_RANGE_LENGTH, .next = -1});
    return ranges;
}

// The figure: legs, a robe, shoulders and a head; `low` keeps only the robe and the head.
BossModelDesc boss8_desc(bool low)
{
    BossModelDesc desc;
    desc.boxes.push_back({"robe", {0.0f, 1.5f, 0.0f}, {0.6f, 1.5f, 0.4f}, k_violet});
    desc.boxes.push_back({"head", {0.0f, 3.6f, 0.0f}, {0.3f, 0.4f, 0.3f}, k_violet});
    if (!low) {
        desc.boxes.push_back({"arm_l", {-0.9f, 2.4f, 0.0f}, {0.25f, 0.7f, 0.25f}, k_violet});
        desc.boxes.push_back({"arm_r", {0.9f, 2.4f, 0.0f}, {0.25f, 0.7f, 0.25f}, k_violet});
        for (std::uint32_t i = 0; i < DEMO_BOSS8_POINTS; ++i) {
            desc.points.push_back(
                {.node = boss_point_name(i),
                 .radius = 0.5f,
                 .offset = {0.0f, k_point_foot + k_point_step * static_cast<float>(i), 0.0f}});
        }
        desc.motions.push_back({.range = 1, .node = "arm_l", .degrees = 45.0f});
        desc.motions.push_back({.range = 2, .node = "arm_r", .degrees = -45.0f});
    }
    desc.ranges = boss8_ranges();
    return desc;
}

// "Brisanne": a bronze giant of boxes 4.5 high from its feet, its head on "f_0008".
constexpr std::uint32_t k_bronze = 0xFFB0783C;
constexpr std::uint32_t k_stone = 0xFF8C8C8C;
constexpr std::uint32_t k_boss1_arm_points = 14;
constexpr float k_boss1_arm_x = 1.2f;

std::vector<QmoRange> boss1_ranges()
{
    static constexpr std::uint32_t k_starts[] = {0, 20, 40, 70, 100, 130, 145, 155, 165, 185, 190, 215, 240};
    return boss_held_ranges(k_starts);
}

// Points 0-3 and 5 the hips and chest, 6-19 and 20-33 down the left and right arms, 34-37 and 38-41
// up the legs, all but the last within 1.2 of the feet. Point 4 carries the one part that the
// hero's plain sword hurts (the others shrug its element off), so it sits low on her front,
// between the legs, where a swing from the ground reaches it.
std::vector<BossModelPoint> boss1_points()
{
    std::vector<BossModelPoint> points = {{"", 0.6f, {0.0f, 2.0f, 0.0f}},   {"", 0.7f, {0.0f, 2.5f, 0.0f}},
                                          {"", 0.9f, {0.0f, 3.0f, 0.0f}},   {"", 0.8f, {0.0f, 3.5f, 0.0f}},
                                          {"", 0.5f, {0.0f, 1.1f, -0.35f}}, {"", 0.6f, {0.0f, 3.0f, 0.4f}}};
    for (const float side : {-k_boss1_arm_x, k_boss1_arm_x})
        for (std::uint32_t i = 0; i < k_boss1_arm_points; ++i)
            points.push_back({"", 0.4f, {side, 3.8f - 0.12f * static_cast<float>(i), 0.0f}});
    for (const float side : {-0.4f, 0.4f})
        for (const float height : {0.3f, 0.6f, 0.9f, 1.2f})
            points.push_back({"", 0.45f, {side, height, 0.0f}});
    points.back().offset[1] = 1.6f;
    for (std::uint32_t i = 0; i < points.size(); ++i)
        points[i].node = boss_point_name(i);
    return points;
}

// The drawn figure, its stone form in grey, or the coarser low model that casts its shadow.
BossModelDesc boss1_desc(std::uint32_t colour, bool low)
{
    BossModelDesc desc;
    desc.boxes.push_back({"f_0008", {0.0f, 4.1f, 0.0f}, {0.35f, 0.4f, 0.35f}, colour});
    desc.boxes.push_back({"arm_l", {-k_boss1_arm_x, 3.0f, 0.0f}, {0.3f, 0.8f, 0.3f}, colour});
    desc.boxes.push_back({"arm_r", {k_boss1_arm_x, 3.0f, 0.0f}, {0.3f, 0.8f, 0.3f}, colour});
    if (low) {
        desc.boxes.push_back({"trunk", {0.0f, 1.85f, 0.0f}, {0.8f, 1.85f, 0.5f}, colour});
    } else {
        desc.boxes.push_back({"hips", {0.0f, 2.0f, 0.0f}, {0.6f, 0.3f, 0.4f}, colour});
        desc.boxes.push_back({"chest", {0.0f, 3.0f, 0.0f}, {0.8f, 0.7f, 0.5f}, colour});
        desc.boxes.push_back({"leg_l", {-0.4f, 0.9f, 0.0f}, {0.3f, 0.9f, 0.3f}, colour});
        desc.boxes.push_back({"leg_r", {0.4f, 0.9f, 0.0f}, {0.3f, 0.9f, 0.3f}, colour});
        desc.points = boss1_points();
        desc.motions = {{.range = 3, .node = "arm_r", .degrees = 60.0f},
                        {.range = 4, .node = "arm_l", .degrees = -60.0f},
                        {.range = 8, .node = "arm_l", .degrees = 90.0f},
                        {.range = 10, .node = "chest", .degrees = 20.0f},
                        {.range = 11, .node = "arm_r", .degrees = 90.0f}};
    }
    desc.ranges = boss1_ranges();
    return desc;
}

// The hall in an arena's look, its doorway leading back to the first room.
DemoRoomStyle hall_style()
{
    DemoRoomStyle style = demo_room_arena_style(DEMO_BOSS_HALL_PATH);
    style.destination = "s_11\\s_1112\\";
    return style;
}

// The look of the arena a gate leads to.
DemoRoomStyle arena_style(const DemoBossGate& arena)
{
    DemoRoomStyle style = demo_room_arena_style(arena.arena_path);
    if (arena.look) {
        style.sky_top = arena.look->sky_top;
        style.sky_horizon = arena.look->sky_horizon;
        style.fog_colour = arena.look->fog_colour;
    }
    style.arrival = arena.arrival;
    style.arrival_compass = arena.compass;
    style.lift = arena.lift;
    return style;
}

// Vestrel's arenas: the wide one and the small one raised.
const DemoBossGate& boss5_arena(bool small)
{
    return demo_boss_gate(small ? DEMO_BOSS5_SMALL_ARENA_SCENE : DEMO_BOSS5_ARENA_SCENE);
}

// Morthane's arenas: its own and the last one, the Shade's after it.
const DemoBossGate& boss7_arena(bool last)
{
    return demo_boss_gate(last ? DEMO_BOSS8_ARENA_SCENE : DEMO_BOSS7_ARENA_SCENE);
}

std::string gate_model(std::size_t slot)
{
    return std::string(DEMO_GATE_FOLDER) + "gate_0" + std::to_string(slot + 1) + ".qmo";
}

// How far inside the hall from its gate the hero is told what a sealed gate waits for.
constexpr float k_before_gate = 1.8f;

// A gate sealed until the boss before its arena's on the road is won, and the door it makes.
struct SealedGate {
    MapVec at;
    DemoRoadDoor door;
};

std::vector<SealedGate> sealed_gates()
{
    std::vector<SealedGate> sealed;
    for (std::size_t slot = 0; slot < std::size(DEMO_BOSS_GATES); ++slot) {
        const DemoBossGate& gate = DEMO_BOSS_GATES[slot];
        const std::optional<int> waits_for = demo_road_gate_waits_for(gate.arena_scene);
        if (!waits_for) continue;
        const float inward = gate.at[0] < 0.0f ? k_before_gate : -k_before_gate;
        const std::string number = "_0" + std::to_string(slot + 1);
        sealed.push_back({gate.at,
                          {.waits_for = *waits_for,
                           .at = {gate.at[0] + inward, gate.at[1] + 0.5f, gate.at[2]},
                           .seal = DEMO_ROAD_SEAL + number,
                           .script = "door" + number}});
    }
    return sealed;
}

std::vector<DemoRoadDoor> hall_doors()
{
    std::vector<DemoRoadDoor> doors;
    for (const SealedGate& gate : sealed_gates())
        doors.push_back(gate.door);
    return doors;
}

MapSet hall_map()
{
    MapSet map = demo_room_map(hall_style());
    for (std::size_t slot = 0; slot < std::size(DEMO_BOSS_GATES); ++slot) {
        const DemoBossGate& gate = DEMO_BOSS_GATES[slot];
        map.objects->push_back(
            demo_room_gate(gate_model(slot), gate.at, true, "gate_0" + std::to_string(slot + 1)));
        map.exits->push_back(demo_room_gate_exit(gate.at, true, gate.arena_path, gate.arrival, gate.compass));
    }
    for (const SealedGate& gate : sealed_gates())
        map.objects->push_back(demo_room_gate(DEMO_LEDGE_SEAL_MODEL, gate.at, true, gate.door.seal));
    return map;
}

// A boss command's call: the code and its words, as the assembler reads them.
std::string boss(const std::string& words)
{
    return "call FUNCID_BOSS " + words + "\n";
}

std::string wait_ticks(int ticks)
{
    return "call FUNCID_WAIT_TICKS " + std::to_string(ticks) + "\n";
}

std::string words_of(const MapVec& point)
{
    return std::to_string(point[0]) + " " + std::to_string(point[1]) + " " + std::to_string(point[2]);
}

std::string back_to_hall()
{
    return std::string("call FUNCID_SCENE_CHANGE \"") + DEMO_BOSS_HALL_PATH + "\"\n";
}

std::string set_battle(int value)
{
    return "call FUNCID_FLAG_SETINT flag:" + std::to_string(GF_BATTLE) + " " + std::to_string(value) + "\n";
}

// A boss's fight in its arena: in the story, an arena already won sends the hero straight back;
// else the cue is said and the fight's steps run, and once the boss's defeat has written its story flag the
// raise the win brings, the steps after the win and the road back to the hall. A time attack always fights,
// and the boss's defeat ends its stage.
std::string arena_fight(const DemoBossGate& arena, const std::string& fight, const std::string& after_win)
{
    const std::string story = "flag:" + std::to_string(arena.story_flag);
    const std::string in_story = "call FUNCID_FLAG_EQINT flag:" + std::to_string(GF_TIME_ATTACK) + " 0\n";
    return "call FUNCID_WAIT_FADE\n" + in_story + "SCRIPT_OP_JNE @story\n" + "fight: " + DEMO_ROAD_CUE_START +
           fight + in_story + "SCRIPT_OP_JNE @won\nSCRIPT_OP_JUMP @end\n" + "story: call FUNCID_FLAG_EQINT " +
           story + " 0\nSCRIPT_OP_JNE @fight\n" + wait_ticks(60) + "SCRIPT_OP_JUMP @back\n" +
           "won: call FUNCID_WAIT_FLAG " + story + " 1\n" + demo_road_win_lines(arena.arena_scene) +
           after_win + "back: " + back_to_hall() + "end: SCRIPT_OP_YIELD\n";
}

// Morthane's fight: the Star Blade given and worn before the giant is made (its sword rule reads the
// weapon then), the giant made at its arena's start, held unthinking while it fades in from nothing
// (the alpha set to 0 stands two ticks, as the Shade's), the fade's rate set back to 0, then its think
// and the battle.
std::string giant_fight()
{
    return demo_star_blade_lines() + boss("0 " + words_of(boss7_arena(false).start)) + boss("2 1") +
           boss("4 1.0 0.0") + wait_ticks(2) + boss("4 0.02 1.0") + wait_ticks(DEMO_BOSS7_FADE_IN_TICKS) +
           boss("4 0.0 1.0") + boss("2 0") + set_battle(1);
}

std::string giant_won()
{
    return wait_ticks(DEMO_BOSS7_WON_TICKS) + set_battle(0);
}

// The Shade walks from its start to the middle at this speed, stopping within 0.1.
constexpr float k_boss8_walk_speed = 0.05f;
constexpr int k_boss8_walk_ticks =
    static_cast<int>(demo_boss_gate(DEMO_BOSS8_ARENA_SCENE).start[2] / k_boss8_walk_speed) + 5;

// The alpha set to 0 stands for two ticks, so that the boss's update has applied it before the
// fade-in's rate replaces it; the fade-in's rate is set back to 0 once it is done, as the frame keeps
// pulling toward the target while a rate stands. Its opening range and its walk are waited by their
// ticks: a defeated GoBoss7 before it in the boss list would answer the boss waits.
std::string shade_scene(const DemoBossGate& arena)
{
    return boss("0 " + words_of(arena.start)) + boss("2 1") + boss("4 1.0 0.0") + wait_ticks(2) +
           boss("4 0.02 1.0") + boss("3 1 1") + wait_ticks(static_cast<int>(DEMO_BOSS8_RANGE_LENGTH) + 5) +
           boss("5 " + std::to_string(k_boss8_walk_speed) + " 0.0 0.0 0.0 0.1") +
           wait_ticks(k_boss8_walk_ticks) + boss("4 0.0 1.0") + boss("6 90.0 0.05") + wait_ticks(60) +
           boss("6 180.0 0.05") + wait_ticks(60) + boss("2 0") + wait_ticks(DEMO_BOSS8_THINK_TICKS) +
           boss("2 1") + boss("4 0.01 0.0") + wait_ticks(120) + boss("1") +
           "call FUNCID_FLAG_SETINT flag:" + std::to_string(demo_road_won_flag(arena.arena_scene)) + " 1\n" +
           back_to_hall();
}

} // namespace

// Brisanne's fight: the statue is set down, turns to flesh, plays its opening and fights.
std::string demo_boss1_fight(const DemoBossGate& arena)
{
    const std::string fight = boss("0 " + words_of(arena.start)) + boss("2 1") + boss("4 1.0 0.0") +
                              wait_ticks(2) + boss("4 0.01 1.0") + wait_ticks(DEMO_BOSS1_FADE_TICKS) +
                              boss("4 0.0 1.0") + boss("3 1 1") + "call FUNCID_WAIT_BOSS_ANIM\n" +
                              set_battle(1) + boss("2 0");
    return arena_fight(arena, fight, set_battle(0) + wait_ticks(90));
}

// Tormol's fight: set down over its bridge, it flies its scripted think before it fights, the camera
// held on the bridge's view meanwhile. Won in the story, the statue is set where it fell, with its
// flash, and sinks to the ground.
std::string demo_boss2_fight(const DemoBossGate& arena)
{
    constexpr int k_camera_blend_ticks = 60;
    const std::string fight = "call FUNCID_CAMERA_FORCE_REGION " + std::to_string(DEMO_BOSS2_BRIDGE_REGION) +
                              " " + std::to_string(k_camera_blend_ticks) + "\n" +
                              boss("0 " + words_of(arena.start)) + boss("2 1") + boss("125") +
                              wait_ticks(DEMO_BOSS2_SCRIPTED_TICKS) + set_battle(1) + boss("2 0");
    const std::string statue = boss("127") + boss("126 0.0 0.0 0.05") + wait_ticks(DEMO_BOSS2_SINK_TICKS);
    return arena_fight(arena, fight, statue + set_battle(0));
}

// Quenhallo's fight: the colossus is made at the back, its creature bursts out of the floor under
// the hero, then the fight. Won in the story, the statue is set where the colossus fell and sinks to
// the floor.
std::string demo_boss3_fight(const DemoBossGate& arena)
{
    const std::string fight = boss("0 " + words_of(arena.start)) + boss("2 2") +
                              wait_ticks(DEMO_BOSS3_SCRIPTED_TICKS) + boss("2 0") + set_battle(1);
    const std::string statue = boss("127") + boss("126 0.0 0.05 0.05") + wait_ticks(DEMO_BOSS3_SINK_TICKS);
    return arena_fight(arena, fight, statue + set_battle(0));
}

// Ormundy's fight: the beast is made under the floor, raises its burst of legs, emerges and roars;
// then the battle.
std::string demo_boss4_fight(const DemoBossGate& arena)
{
    const std::string fight = boss("0 " + words_of(arena.start)) + boss("2 101") +
                              wait_ticks(DEMO_BOSS4_BURST_TICKS) + boss("2 100") +
                              "call FUNCID_WAIT_BOSS_ANIM\n" + boss("2 0") + set_battle(1);
    return arena_fight(arena, fight, set_battle(0) + wait_ticks(90));
}

// Vestrel's fight: the titan made in the middle of its floor, held unthinking while it fades in from
// nothing (the alpha set to 0 stands two ticks, as the Shade's), then the battle, which its think
// opens with the roar. The Star Blade is given first in either mode: no other sword breaks its legs.
std::string demo_boss5_fight(const DemoBossGate& arena)
{
    const std::string fight = boss("0 " + words_of(arena.start)) + boss("2 1") + boss("4 1.0 0.0") +
                              wait_ticks(2) + boss("4 0.02 1.0") + wait_ticks(DEMO_BOSS5_FADE_IN_TICKS) +
                              set_battle(1) + boss("2 0");
    return demo_star_blade_lines() + arena_fight(arena, fight, wait_ticks(60) + set_battle(0));
}

// Morthane's own arena: its fight, and the wait before the road back once it is won.
std::string demo_boss7_fight(const DemoBossGate& arena)
{
    return arena_fight(arena, giant_fight(), giant_won());
}

// The last arena: Morthane fought first in its second-arena form, then, and at once when it was won
// before, the Shade's scene.
std::string demo_last_arena_fight(const DemoBossGate& arena)
{
    const std::string won = "flag:" + std::to_string(boss7_arena(false).story_flag);
    return "call FUNCID_WAIT_FADE\ncall FUNCID_FLAG_EQINT " + won + " 1\nSCRIPT_OP_JNE @shade\n" +
           DEMO_ROAD_CUE_START + giant_fight() + "call FUNCID_WAIT_FLAG " + won + " 1\n" + giant_won() +
           "shade: " + shade_scene(arena);
}

namespace {

// "Tormol": a winged grey-green giant, its origin at its chest and its feet 3 below it, so that a
// low pass brings them within the hero's reach on the bridge.
constexpr std::uint32_t k_grey_green = 0xFF6E7F64;
constexpr float k_boss2_foot = -3.0f;

std::vector<QmoRange> boss2_ranges()
{
    static constexpr std::uint32_t k_starts[] = {0,   10,  30,  60,  90,  120, 150,
                                                 180, 205, 280, 295, 310, 370, 450};
    return boss_held_ranges(k_starts);
}

// Points 0-30 down the torso, the legs and the feet, 31-38 along the wings (the second hit part).
std::vector<BossModelPoint> boss2_points()
{
    std::vector<BossModelPoint> points;
    for (std::uint32_t i = 0; i < 11; ++i)
        points.push_back({"", 0.7f, {0.0f, 1.2f - 0.24f * static_cast<float>(i), 0.0f}});
    for (const float side : {-0.45f, 0.45f})
        for (std::uint32_t i = 0; i < 10; ++i)
            points.push_back({"", 0.45f, {side, -1.0f - 0.2f * static_cast<float>(i), 0.0f}});
    for (const float side : {-1.0f, 1.0f})
        for (std::uint32_t i = 0; i < 4; ++i)
            points.push_back({"", 0.6f, {side * (1.2f + 0.7f * static_cast<float>(i)), 0.5f, 0.3f}});
    for (std::uint32_t i = 0; i < points.size(); ++i)
        points[i].node = boss_point_name(i);
    return points;
}

BossModelDesc boss2_desc(bool low)
{
    BossModelDesc desc;
    desc.boxes.push_back({"torso", {0.0f, 0.0f, 0.0f}, {0.9f, 1.2f, 0.6f}, k_grey_green});
    desc.boxes.push_back({"head", {0.0f, 1.6f, -0.3f}, {0.4f, 0.4f, 0.45f}, k_grey_green});
    desc.boxes.push_back({"wing_l", {-2.3f, 0.5f, 0.3f}, {1.4f, 0.08f, 0.9f}, k_grey_green});
    desc.boxes.push_back({"wing_r", {2.3f, 0.5f, 0.3f}, {1.4f, 0.08f, 0.9f}, k_grey_green});
    if (!low) {
        desc.boxes.push_back({"f_0011", {0.0f, 1.5f, -0.3f}, {0.1f, 0.1f, 0.1f}, k_grey_green});
        desc.boxes.push_back({"f_0012", {0.0f, 1.5f, -0.8f}, {0.15f, 0.1f, 0.1f}, k_grey_green});
        desc.boxes.push_back({"f_0074", {-0.2f, 1.8f, -0.75f}, {0.06f, 0.06f, 0.05f}, 0xFFFFE060});
        desc.boxes.push_back({"f_0075", {0.2f, 1.8f, -0.75f}, {0.06f, 0.06f, 0.05f}, 0xFFFFE060});
        desc.boxes.push_back({"leg_l", {-0.45f, -1.9f, 0.0f}, {0.3f, 0.8f, 0.3f}, k_grey_green});
        desc.boxes.push_back({"leg_r", {0.45f, -1.9f, 0.0f}, {0.3f, 0.8f, 0.3f}, k_grey_green});
        desc.boxes.push_back(
            {"foot_l", {-0.45f, k_boss2_foot + 0.1f, -0.1f}, {0.3f, 0.1f, 0.45f}, k_grey_green});
        desc.boxes.push_back(
            {"f_0000", {0.45f, k_boss2_foot + 0.1f, -0.1f}, {0.3f, 0.1f, 0.45f}, k_grey_green});
        desc.points = boss2_points();
        desc.motions = {{.range = 2, .node = "head", .degrees = 15.0f},
                        {.range = 3, .node = "wing_r", .degrees = 30.0f},
                        {.range = 8, .node = "wing_l", .degrees = 25.0f},
                        {.range = 10, .node = "wing_r", .degrees = -25.0f},
                        {.range = 12, .node = "torso", .degrees = 20.0f}};
    }
    desc.ranges = boss2_ranges();
    return desc;
}

// Tormol's arena: open ground, the two abutments the bridge spans and the statue aside, under an
// arena's sky and fog, one camera over the whole arena, and no way out but the fight's.
constexpr const char* k_bridge_ground_model = "data\\map\\s_36\\s_3699\\ground.qmo";
constexpr const char* k_abutment_model = "data\\map\\mapobj\\abutment_00\\abutment_00.qmo";
// A hero who walks off an abutment's outer edge, or falls through the bridge where its tiles flip,
// is held to the bridge's band for the fight: two steps up each abutment's outer face and the stone
// deck under the tiles give him the way back by standing jumps.
constexpr const char* k_high_step_model = "data\\map\\mapobj\\abutment_01\\abutment_01.qmo";
constexpr const char* k_low_step_model = "data\\map\\mapobj\\abutment_02\\abutment_02.qmo";
constexpr const char* k_tile_model = "data\\map\\mapobj\\yuka35_00\\yuka35_00.qmo";
constexpr const char* k_edge_tile_model = "data\\map\\mapobj\\yuka35_01\\yuka35_01.qmo";
constexpr MapVec k_bridge_centre{60.0f, 0.0f, 0.0f};
constexpr float k_ground_half_x = 30.0f, k_ground_half_z = 40.0f;
constexpr float k_abutment_half = 2.0f;
constexpr float k_abutment_x[] = {42.0f, 78.0f};
constexpr float k_step_half = 0.75f, k_step_rise = 1.0f;
// Low enough that the waves running along it pass under the bridge, high enough that a standing jump
// from it reaches the abutments' tops.
constexpr float k_deck_top = 1.25f;
// The bridge's stone, and its edge's darker one, dark enough on top that the HUD's texts read over it.
constexpr std::uint32_t k_bridge_stone = 0xFF625C54, k_bridge_stone_top = 0xFF736F65;
constexpr std::uint32_t k_edge_stone = 0xFF4A4642, k_edge_stone_top = 0xFF5A5650;
constexpr std::uint32_t k_bridge_ground = 0xFF5A6A48, k_bridge_ground_top = 0xFF647250;

std::vector<ArchiveSource> bridge_arena_prop_files()
{
    // The deck stands in the ground's own model: a rock's mark is cut from the arena's first mesh
    // alone, so a deck of its own would take the marks of the rocks that fall by the bridge.
    const float deck_half = (k_abutment_x[1] - k_abutment_x[0]) / 2.0f - k_abutment_half;
    const DemoPropBox ground[] = {{.half_x = k_ground_half_x,
                                   .height = 1.0f,
                                   .half_z = k_ground_half_z,
                                   .side = k_bridge_ground,
                                   .top = k_bridge_ground_top,
                                   .base = -1.0f,
                                   .top_cells = 20},
                                  {deck_half, k_deck_top, k_abutment_half, k_edge_stone, k_edge_stone_top}};
    const DemoPropBox abutment[] = {
        {k_abutment_half, DEMO_BOSS2_ABUTMENT_TOP, k_abutment_half, k_bridge_stone, k_bridge_stone_top}};
    const DemoPropBox high_step[] = {{k_step_half, DEMO_BOSS2_ABUTMENT_TOP - k_step_rise, k_abutment_half,
                                      k_bridge_stone, k_bridge_stone_top}};
    const DemoPropBox low_step[] = {{k_step_half, DEMO_BOSS2_ABUTMENT_TOP - 2.0f * k_step_rise,
                                     k_abutment_half, k_bridge_stone, k_bridge_stone_top}};
    // A standing figure: a body on its legs and a head.
    const DemoPropBox statue[] = {{0.45f, 1.9f, 0.3f, 0xFF7C7C78, 0xFF8C8C88},
                                  {0.25f, 0.5f, 0.25f, 0xFF7C7C78, 0xFF9C9C98, 1.9f}};
    std::vector<ArchiveSource> files;
    for (const auto& [model, boxes] :
         {std::pair{k_bridge_ground_model, std::span<const DemoPropBox>(ground)},
          std::pair{k_abutment_model, std::span<const DemoPropBox>(abutment)},
          std::pair{k_high_step_model, std::span<const DemoPropBox>(high_step)},
          std::pair{k_low_step_model, std::span<const DemoPropBox>(low_step)},
          std::pair{DEMO_BOSS2_STATUE_MODEL, std::span<const DemoPropBox>(statue)}})
        for (ArchiveSource& file : demo_room_prop_files(model, boxes))
            files.push_back(std::move(file));
    return files;
}

// A region a boss or its fight forces: a unit box of its own far below the floor, which no one enters.
MapCameraDesc forced_camera(int region, const MapCameraPoint& target, const MapCameraPoint& eye)
{
    MapCameraDesc camera = demo_room_camera();
    camera.target = target;
    camera.eye = eye;
    camera.centre = {0.0f, -50.0f - 4.0f * static_cast<float>(region), 0.0f};
    camera.corner1 = {-1.0f, -1.0f, -1.0f};
    camera.corner2 = {1.0f, 1.0f, 1.0f};
    return camera;
}

MapSet demo_bridge_arena()
{
    const DemoRoomStyle style = arena_style(demo_boss_gate(DEMO_BOSS2_ARENA_SCENE));
    MapSet map{.scene_path = style.scene_path, .stem = style.stem};
    map.objects = std::vector<MapObjectDesc>{demo_room_prop(k_bridge_ground_model, k_bridge_centre, "ground"),
                                             demo_room_sky_object(style)};
    for (const float x : k_abutment_x) {
        map.objects->push_back(demo_room_prop(k_abutment_model, {x, 0.0f, 0.0f}, "abutment"));
        const float outward = x < k_bridge_centre[0] ? -1.0f : 1.0f;
        const float high_step_x = x + outward * (k_abutment_half + k_step_half);
        map.objects->push_back(demo_room_prop(k_high_step_model, {high_step_x, 0.0f, 0.0f}, "step"));
        map.objects->push_back(demo_room_prop(
            k_low_step_model, {high_step_x + outward * 2.0f * k_step_half, 0.0f, 0.0f}, "step"));
    }
    map.objects->push_back(
        demo_room_prop(DEMO_BOSS2_STATUE_MODEL, DEMO_BOSS2_STATUE_POSITION, DEMO_BOSS2_STATUE));
    map.effects = std::vector<MapEffectDesc>{};
    map.fog = std::vector<MapFogDesc>{{.fog_near = 40.0f, .fog_far = 160.0f, .colour = style.fog_colour}};
    MapCameraDesc camera = demo_room_camera();
    camera.centre = k_bridge_centre;
    camera.corner1 = {-k_ground_half_x, -4.0f, -k_ground_half_z};
    camera.corner2 = {k_ground_half_x, 20.0f, k_ground_half_z};
    map.cameras = std::vector<MapCameraDesc>{
        camera, forced_camera(DEMO_BOSS2_BRIDGE_REGION, {.mode = 0, .fixed_point = DEMO_BOSS2_BRIDGE_TARGET},
                              {.mode = 0, .fixed_point = DEMO_BOSS2_BRIDGE_EYE})};
    map.exits = std::vector<MapExitDesc>{};
    map.cast = std::vector<MapCastDesc>{
        {.cast_name = DEMO_HERO_CAST_NAME, .facing = style.arrival_compass, .position = style.arrival}};
    map.sbe_records = 1;
    return map;
}

// An arena's floor box and its two walls' boxes, of one stone: the long walls span the floor's
// width and the short walls' thickness, the short walls its depth.
struct WalledFloor {
    const char* floor_model;
    const char* long_wall_model;
    const char* short_wall_model;
    float half_x, half_z, wall_height, wall_half;
    std::uint32_t stone, stone_top;
};

std::vector<ArchiveSource> walled_floor_prop_files(const WalledFloor& walled)
{
    const float long_half = walled.half_x + 2.0f * walled.wall_half;
    const DemoPropBox floor[] = {{.half_x = walled.half_x,
                                  .height = 1.0f,
                                  .half_z = walled.half_z,
                                  .side = walled.stone,
                                  .top = walled.stone_top,
                                  .base = -1.0f,
                                  .top_cells = 20}};
    const DemoPropBox long_wall[] = {
        {long_half, walled.wall_height, walled.wall_half, walled.stone, walled.stone_top}};
    const DemoPropBox short_wall[] = {
        {walled.wall_half, walled.wall_height, walled.half_z, walled.stone, walled.stone_top}};
    std::vector<ArchiveSource> files;
    for (const auto& [model, boxes] :
         {std::pair{walled.floor_model, std::span<const DemoPropBox>(floor)},
          std::pair{walled.long_wall_model, std::span<const DemoPropBox>(long_wall)},
          std::pair{walled.short_wall_model, std::span<const DemoPropBox>(short_wall)}})
        for (ArchiveSource& file : demo_room_prop_files(model, boxes))
            files.push_back(std::move(file));
    return files;
}

// An arena of the style with its objects and camera regions: no effects, a wide fog in the style's
// colour, no way out, the hero at the style's arrival.
MapSet arena_map(const DemoRoomStyle& style, std::vector<MapObjectDesc> objects,
                 std::vector<MapCameraDesc> cameras)
{
    MapSet map{.scene_path = style.scene_path, .stem = style.stem};
    map.objects = std::move(objects);
    map.effects = std::vector<MapEffectDesc>{};
    map.fog = std::vector<MapFogDesc>{{.fog_near = 60.0f, .fog_far = 200.0f, .colour = style.fog_colour}};
    map.cameras = std::move(cameras);
    map.exits = std::vector<MapExitDesc>{};
    map.cast = std::vector<MapCastDesc>{
        {.cast_name = DEMO_HERO_CAST_NAME, .facing = style.arrival_compass, .position = style.arrival}};
    map.sbe_records = 1;
    return map;
}

// Quenhallo's arena: the stone floor walled round, the cliff behind its north wall and the kneeling
// statue, each a prop of its own model in a folder of its own (each folder holds its collision).
constexpr const char* k_boss3_floor_model = "data\\map\\s_25\\s_2599\\floor.qmo";
constexpr const char* k_boss3_long_wall_model = "data\\map\\mapobj\\wall_25a\\wall_25a.qmo";
constexpr const char* k_boss3_short_wall_model = "data\\map\\mapobj\\wall_25b\\wall_25b.qmo";
constexpr const char* k_boss3_cliff_model = "data\\map\\mapobj\\cliff_25\\cliff_25.qmo";
constexpr float k_boss3_wall_height = 2.0f, k_boss3_wall_half = 0.5f;
constexpr float k_boss3_cliff_height = 12.0f, k_boss3_cliff_half = 2.0f;
constexpr std::uint32_t k_dusk_stone = 0xFF5C5068, k_dusk_stone_top = 0xFF746884;

float boss3_floor_half_x()
{
    return (DEMO_BOSS3_FLOOR_X[1] - DEMO_BOSS3_FLOOR_X[0]) / 2.0f;
}
float boss3_floor_half_z()
{
    return (DEMO_BOSS3_FLOOR_Z[1] - DEMO_BOSS3_FLOOR_Z[0]) / 2.0f;
}
MapVec boss3_floor_centre()
{
    return {DEMO_BOSS3_FLOOR_X[0] + boss3_floor_half_x(), 0.0f, DEMO_BOSS3_FLOOR_Z[0] + boss3_floor_half_z()};
}

std::vector<ArchiveSource> boss3_arena_prop_files()
{
    const float half_x = boss3_floor_half_x() + 2.0f * k_boss3_wall_half;
    std::vector<ArchiveSource> files = walled_floor_prop_files(
        {k_boss3_floor_model, k_boss3_long_wall_model, k_boss3_short_wall_model, boss3_floor_half_x(),
         boss3_floor_half_z(), k_boss3_wall_height, k_boss3_wall_half, k_dusk_stone, k_dusk_stone_top});
    const DemoPropBox cliff[] = {{half_x, k_boss3_cliff_height, k_boss3_cliff_half, 0xFF403850, 0xFF504860}};
    // A kneeling figure: its folded legs, its body and its head.
    const DemoPropBox statue[] = {
        {0.6f, 1.0f, 0.8f, 0xFF7C7C78, 0xFF8C8C88},
        {0.45f, 1.4f, 0.3f, 0xFF7C7C78, 0xFF8C8C88, 1.0f},
        {0.3f, DEMO_BOSS3_STATUE_HEIGHT - 2.4f, 0.3f, 0xFF7C7C78, 0xFF9C9C98, 2.4f}};
    for (const auto& [model, boxes] :
         {std::pair{k_boss3_cliff_model, std::span<const DemoPropBox>(cliff)},
          std::pair{DEMO_BOSS3_STATUE_MODEL, std::span<const DemoPropBox>(statue)}})
        for (ArchiveSource& file : demo_room_prop_files(model, boxes))
            files.push_back(std::move(file));
    return files;
}

// Three regions following the hero over the floor, south to north, and the fixed wide view of the
// colossus in a box below the floor.
std::vector<MapCameraDesc> boss3_arena_cameras()
{
    std::vector<MapCameraDesc> cameras;
    const float third = boss3_floor_half_z() * 2.0f / 3.0f;
    for (int band = 0; band < 3; ++band) {
        MapCameraDesc camera = demo_room_camera();
        camera.centre = {boss3_floor_centre()[0], 0.0f,
                         DEMO_BOSS3_FLOOR_Z[0] + third * (static_cast<float>(band) + 0.5f)};
        camera.corner1 = {-boss3_floor_half_x(), -4.0f, -third / 2.0f};
        camera.corner2 = {boss3_floor_half_x(), 16.0f, third / 2.0f};
        cameras.push_back(camera);
    }
    MapCameraDesc wide = demo_room_camera();
    wide.eye = {.mode = 0, .fixed_point = DEMO_BOSS3_WIDE_EYE};
    wide.target = {.mode = 0, .fixed_point = DEMO_BOSS3_WIDE_TARGET};
    wide.centre = {boss3_floor_centre()[0], -50.0f, boss3_floor_centre()[2]};
    wide.corner1 = {-1.0f, -1.0f, -1.0f};
    wide.corner2 = {1.0f, 1.0f, 1.0f};
    cameras.push_back(wide);
    return cameras;
}

MapSet demo_boss3_arena()
{
    const DemoRoomStyle style = arena_style(demo_boss_gate(DEMO_BOSS3_ARENA_SCENE));
    const MapVec centre = boss3_floor_centre();
    const float wall_x = boss3_floor_half_x() + k_boss3_wall_half;
    const float wall_z = boss3_floor_half_z() + k_boss3_wall_half;
    MapSet map{.scene_path = style.scene_path, .stem = style.stem};
    map.objects = std::vector<MapObjectDesc>{
        demo_room_prop(k_boss3_floor_model, centre, "floor"),
        demo_room_sky_object(style),
        demo_room_prop(k_boss3_long_wall_model, {centre[0], 0.0f, centre[2] - wall_z}, "wall"),
        demo_room_prop(k_boss3_long_wall_model, {centre[0], 0.0f, centre[2] + wall_z}, "wall"),
        demo_room_prop(k_boss3_short_wall_model, {centre[0] - wall_x, 0.0f, centre[2]}, "wall"),
        demo_room_prop(k_boss3_short_wall_model, {centre[0] + wall_x, 0.0f, centre[2]}, "wall"),
        demo_room_prop(k_boss3_cliff_model,
                       {centre[0], 0.0f, centre[2] + wall_z + k_boss3_wall_half + k_boss3_cliff_half},
                       "cliff"),
        demo_room_prop(DEMO_BOSS3_STATUE_MODEL, DEMO_BOSS3_STATUE_POSITION, DEMO_BOSS3_STATUE)};
    map.effects = std::vector<MapEffectDesc>{};
    const MapVec reach{boss3_floor_half_x() + 4.0f, 20.0f, boss3_floor_half_z() + 6.0f};
    map.fog = std::vector<MapFogDesc>{{.centre = centre,
                                       .corner1 = {-reach[0], -reach[1], -reach[2]},
                                       .corner2 = reach,
                                       .fog_near = 30.0f,
                                       .fog_far = 120.0f,
                                       .colour = style.fog_colour}};
    map.cameras = boss3_arena_cameras();
    map.exits = std::vector<MapExitDesc>{};
    map.cast = std::vector<MapCastDesc>{
        {.cast_name = DEMO_HERO_CAST_NAME, .facing = style.arrival_compass, .position = style.arrival}};
    map.sbe_records = 1;
    return map;
}

// Ormundy's arena: the dark floor raised to DEMO_BOSS4_FLOOR_Y, its walls on three sides and the
// cliff on the fourth, each a prop of its own model in a folder of its own.
constexpr const char* k_boss4_floor_model = "data\\map\\s_45\\s_4599\\floor.qmo";
constexpr const char* k_boss4_long_wall_model = "data\\map\\mapobj\\wall_45a\\wall_45a.qmo";
constexpr const char* k_boss4_short_wall_model = "data\\map\\mapobj\\wall_45b\\wall_45b.qmo";
constexpr const char* k_boss4_cliff_model = "data\\map\\mapobj\\cliff_45\\cliff_45.qmo";
constexpr float k_boss4_wall_height = 3.0f, k_boss4_wall_half = 0.5f;
constexpr float k_boss4_cliff_height = 20.0f, k_boss4_cliff_half = 2.0f;
constexpr float k_boss4_shaft_top = 620.0f;
constexpr std::uint32_t k_night_stone = 0xFF2C2438, k_night_stone_top = 0xFF3C3248;

float boss4_floor_half_x()
{
    return (DEMO_BOSS4_FLOOR_X[1] - DEMO_BOSS4_FLOOR_X[0]) / 2.0f;
}
float boss4_floor_half_z()
{
    return (DEMO_BOSS4_FLOOR_Z[1] - DEMO_BOSS4_FLOOR_Z[0]) / 2.0f;
}
MapVec boss4_floor_centre()
{
    return {DEMO_BOSS4_FLOOR_X[0] + boss4_floor_half_x(), DEMO_BOSS4_FLOOR_Y,
            DEMO_BOSS4_FLOOR_Z[0] + boss4_floor_half_z()};
}

std::vector<ArchiveSource> boss4_arena_prop_files()
{
    const float half_x = boss4_floor_half_x() + 2.0f * k_boss4_wall_half;
    std::vector<ArchiveSource> files = walled_floor_prop_files(
        {k_boss4_floor_model, k_boss4_long_wall_model, k_boss4_short_wall_model, boss4_floor_half_x(),
         boss4_floor_half_z(), k_boss4_wall_height, k_boss4_wall_half, k_night_stone, k_night_stone_top});
    const DemoPropBox cliff[] = {{half_x, k_boss4_cliff_height, k_boss4_cliff_half, 0xFF201828, 0xFF302838}};
    for (ArchiveSource& file : demo_room_prop_files(k_boss4_cliff_model, cliff))
        files.push_back(std::move(file));
    return files;
}

// Region 0 the rooms' follow; the shaft's region over the whole floor and far above it, its
// target following the hero unclamped and its eye behind and above it.
std::vector<MapCameraDesc> boss4_arena_cameras()
{
    MapCameraDesc follow = demo_room_camera();
    follow.centre = boss4_floor_centre();
    MapCameraDesc shaft = demo_room_camera();
    shaft.target = {.mode = 1};
    shaft.eye.orbit_distance = 18.0f;
    shaft.offset = {0.0f, 1.5f, 0.0f};
    const MapVec half{30.0f, k_boss4_shaft_top / 2.0f, 27.5f};
    shaft.centre = {35.0f, half[1], half[2]};
    shaft.corner1 = {-half[0], -half[1], -half[2]};
    shaft.corner2 = half;
    return {follow, shaft};
}

MapSet demo_boss4_arena()
{
    const DemoRoomStyle style = arena_style(demo_boss_gate(DEMO_BOSS4_ARENA_SCENE));
    const MapVec centre = boss4_floor_centre();
    const float wall_x = boss4_floor_half_x() + k_boss4_wall_half;
    const float wall_z = boss4_floor_half_z() + k_boss4_wall_half;
    const float y = DEMO_BOSS4_FLOOR_Y;
    return arena_map(
        style,
        {demo_room_prop(k_boss4_floor_model, centre, "floor"), demo_room_sky_object(style),
         demo_room_prop(k_boss4_long_wall_model, {centre[0], y, centre[2] - wall_z}, "wall"),
         demo_room_prop(k_boss4_short_wall_model, {centre[0] - wall_x, y, centre[2]}, "wall"),
         demo_room_prop(k_boss4_short_wall_model, {centre[0] + wall_x, y, centre[2]}, "wall"),
         demo_room_prop(k_boss4_cliff_model,
                        {centre[0], y, centre[2] + boss4_floor_half_z() + k_boss4_cliff_half}, "cliff")},
        boss4_arena_cameras());
}

// Vestrel's arenas, of one make: the round floor and its rim a prop of the scene's own folder.
std::string boss5_floor_model(bool small)
{
    return std::string("data\\map\\") + boss5_arena(small).arena_path + "floor.qmo";
}

constexpr std::uint32_t k_small_disc_floor = 0xFF6A5450, k_disc_floor = 0xFF5C6064;

std::vector<ArchiveSource> boss5_arena_prop_files(bool small)
{
    constexpr int k_sides = 32;
    const DemoPropDisc disc = small ? DemoPropDisc{DEMO_BOSS5_SMALL_RADIUS, DEMO_BOSS5_RIM_HEIGHT, k_sides,
                                                   k_small_disc_floor, 0xFF58403C}
                                    : DemoPropDisc{DEMO_BOSS5_ARENA_RADIUS, DEMO_BOSS5_RIM_HEIGHT, k_sides,
                                                   k_disc_floor, 0xFF484C50};
    return demo_room_disc_prop_files(boss5_floor_model(small), disc);
}

// Region 0 over the whole floor: its target a fixed point over the middle, its eye behind the hero
// on the line from it.
MapCameraDesc boss5_arena_camera(bool small)
{
    const float floor = small ? DEMO_BOSS5_SMALL_FLOOR_Y : 0.0f;
    const float reach = (small ? DEMO_BOSS5_SMALL_RADIUS : DEMO_BOSS5_ARENA_RADIUS) + 2.0f;
    MapCameraDesc camera = demo_room_camera();
    camera.target = {.mode = 0, .fixed_point = {0.0f, floor + 4.0f, 0.0f}};
    camera.eye = {
        .mode = 3, .orbit_pitch = 0.35f, .orbit_distance = 27.0f, .orbit_flags = MAP_CAMERA_ORBIT_KEEP_LINE};
    camera.view_angle = 35.0f * std::numbers::pi_v<float> / 180.0f;
    camera.centre = {0.0f, floor, 0.0f};
    camera.corner1 = {-reach, -4.0f, -reach};
    camera.corner2 = {reach, 30.0f, reach};
    return camera;
}

MapSet demo_boss5_arena(bool small)
{
    const DemoRoomStyle style = arena_style(boss5_arena(small));
    return arena_map(style,
                     {demo_room_prop(boss5_floor_model(small),
                                     {0.0f, small ? DEMO_BOSS5_SMALL_FLOOR_Y : 0.0f, 0.0f}, "floor"),
                      demo_room_sky_object(style)},
                     {boss5_arena_camera(small)});
}

// Morthane's arenas, of one make: the floor and its walls props of a folder the two share.
constexpr const char* k_boss7_floor_model = "data\\map\\mapobj\\floor_62\\floor_62.qmo";
constexpr const char* k_boss7_long_wall_model = "data\\map\\mapobj\\wall_62a\\wall_62a.qmo";
constexpr const char* k_boss7_short_wall_model = "data\\map\\mapobj\\wall_62b\\wall_62b.qmo";
constexpr float k_boss7_wall_half = 0.5f;
constexpr std::uint32_t k_iron_stone = 0xFF2E2A36, k_iron_stone_top = 0xFF403A4C;

WalledFloor boss7_walled_floor()
{
    return {k_boss7_floor_model,
            k_boss7_long_wall_model,
            k_boss7_short_wall_model,
            (DEMO_BOSS7_FLOOR_X[1] - DEMO_BOSS7_FLOOR_X[0]) / 2.0f,
            (DEMO_BOSS7_FLOOR_Z[1] - DEMO_BOSS7_FLOOR_Z[0]) / 2.0f,
            DEMO_BOSS7_WALL_HEIGHT,
            k_boss7_wall_half,
            k_iron_stone,
            k_iron_stone_top};
}

MapVec boss7_floor_centre()
{
    const WalledFloor walled = boss7_walled_floor();
    return {DEMO_BOSS7_FLOOR_X[0] + walled.half_x, 0.0f, DEMO_BOSS7_FLOOR_Z[0] + walled.half_z};
}

MapCameraPoint boss7_fixed(const MapVec& at)
{
    return {.mode = 0, .fixed_point = at};
}

MapCameraPoint boss7_orbit(float pitch, float distance)
{
    return {.mode = 3, .orbit_pitch = pitch, .orbit_distance = distance};
}

// Region 1 follows the hero over the whole floor; the others are the views the giant forces: the
// withdrawn giant from behind the hero (0), from the right and the left (2, 3), the hero closer (4)
// and from higher (5), the follow again (6), low and wide on the hands (7), up at the rising giant
// (8), the hero at its own height when it is lifted (9) and the arena from above (10).
std::vector<MapCameraDesc> boss7_arena_cameras()
{
    const MapVec home = boss7_arena(false).start;
    const MapCameraPoint hero{.mode = 1};
    MapCameraDesc follow = demo_room_camera();
    follow.eye = boss7_orbit(0.35f, 14.0f);
    follow.centre = boss7_floor_centre();
    const WalledFloor walled = boss7_walled_floor();
    follow.corner1 = {-walled.half_x, -4.0f, -walled.half_z};
    follow.corner2 = {walled.half_x, 20.0f, walled.half_z};
    std::vector<MapCameraDesc> cameras = {
        forced_camera(0, boss7_fixed({home[0], 6.0f, home[2]}), boss7_fixed({0.0f, 5.0f, -6.0f})),
        follow,
        forced_camera(2, boss7_fixed({home[0], 4.0f, home[2]}), boss7_fixed({18.0f, 5.0f, home[2] - 4.0f})),
        forced_camera(3, boss7_fixed({home[0], 4.0f, home[2]}), boss7_fixed({-18.0f, 5.0f, home[2] - 4.0f})),
        forced_camera(4, hero, boss7_orbit(0.3f, 6.0f)),
        forced_camera(5, hero, boss7_orbit(0.9f, 16.0f)),
        forced_camera(6, hero, follow.eye),
        forced_camera(7, boss7_fixed({home[0], 3.0f, home[2] - 3.0f}), boss7_fixed({0.0f, 1.5f, -6.0f})),
        forced_camera(8, boss7_fixed({home[0], 10.0f, home[2]}), boss7_fixed({0.0f, 1.0f, 2.0f})),
        forced_camera(9, hero, boss7_orbit(0.1f, 10.0f)),
        forced_camera(10, boss7_fixed({home[0], 0.0f, home[2]}),
                      boss7_fixed({0.0f, 40.0f, home[2] - 12.0f}))};
    cameras[7].view_angle = 1.2f;
    return cameras;
}

MapSet demo_boss7_arena(bool last)
{
    const DemoRoomStyle style = arena_style(boss7_arena(last));
    const WalledFloor walled = boss7_walled_floor();
    const MapVec centre = boss7_floor_centre();
    const float wall_x = walled.half_x + walled.wall_half;
    const float wall_z = walled.half_z + walled.wall_half;
    return arena_map(style,
                     {demo_room_prop(walled.floor_model, centre, "floor"), demo_room_sky_object(style),
                      demo_room_prop(walled.long_wall_model, {centre[0], 0.0f, centre[2] - wall_z}, "wall"),
                      demo_room_prop(walled.long_wall_model, {centre[0], 0.0f, centre[2] + wall_z}, "wall"),
                      demo_room_prop(walled.short_wall_model, {centre[0] - wall_x, 0.0f, centre[2]}, "wall"),
                      demo_room_prop(walled.short_wall_model, {centre[0] + wall_x, 0.0f, centre[2]}, "wall")},
                     boss7_arena_cameras());
}

// A scene of the bosses at its id: the room of the style, its start script loading the room and
// starting the road's arrival scripts (with the save point the road may ask for), then the fight,
// which starts the script that says its cue (none for the hall).
DemoBossScene boss_scene(int id, const DemoRoomStyle& style, const std::string& fight, const char* title,
                         const char* cue = nullptr, bool save_point = false)
{
    DemoBossScene scene{
        id,
        {.path = style.scene_path,
         .music = DEMO_ROOM_MUSIC,
         .start_script = demo_room_start_script(style, id, demo_road_arrival_start(save_point) + fight),
         .title = title,
         .scripts = demo_road_arrival_scripts(title, save_point, 0)},
        fight};
    if (cue) scene.scene.scripts.push_back(demo_road_cue_script(cue));
    return scene;
}

// The hall, its sealed gates' seals lifted, or their scripts started, by its start script.
DemoBossScene hall_scene()
{
    const std::vector<DemoRoadDoor> doors = hall_doors();
    DemoBossScene hall = boss_scene(DEMO_BOSS_HALL_SCENE, hall_style(), "", "Boss Hall", nullptr,
                                    demo_road_boss_hall_save_point());
    hall.scene.start_script += demo_road_doors_start(doors);
    for (SceneSetScript& script : demo_road_door_scripts(doors))
        hall.scene.scripts.push_back(std::move(script));
    return hall;
}

} // namespace

std::optional<MapVec> demo_boss_arena_arrival(int scene)
{
    const auto gate = std::ranges::find(DEMO_BOSS_GATES, scene, &DemoBossGate::arena_scene);
    if (gate == std::end(DEMO_BOSS_GATES)) return std::nullopt;
    return gate->arrival;
}

// The hall first, then the arenas by their ids.
std::vector<DemoBossScene> demo_boss_scenes()
{
    std::vector<DemoBossScene> arenas;
    for (const DemoBossGate& gate : DEMO_BOSS_GATES)
        arenas.push_back(
            boss_scene(gate.arena_scene, arena_style(gate), gate.fight(gate), gate.name, gate.cue));
    std::ranges::sort(arenas, {}, &DemoBossScene::id);
    std::vector<DemoBossScene> scenes = {hall_scene()};
    std::ranges::move(arenas, std::back_inserter(scenes));
    return scenes;
}

namespace {

std::vector<DemoModelFile> boss1_model_files()
{
    return {{"data\\enemy\\boss1\\boss1.qmo", boss_model_image(boss1_desc(k_bronze, false))},
            {"data\\enemy\\boss1\\l\\boss1_l.qmo", boss_model_image(boss1_desc(k_bronze, true))},
            {"data\\enemy\\boss1\\s\\boss1_s.qmo", boss_model_image(boss1_desc(k_stone, false))}};
}

std::vector<DemoModelFile> boss2_model_files()
{
    return {{"data\\enemy\\boss2\\boss2.qmo", boss_model_image(boss2_desc(false))},
            {"data\\enemy\\boss2\\l\\boss2_l.qmo", boss_model_image(boss2_desc(true))}};
}

std::vector<DemoModelFile> boss8_model_files()
{
    return {{"data\\enemy\\boss8\\boss8.qmo", boss_model_image(boss8_desc(false))},
            {"data\\enemy\\boss8\\l\\boss8_l.qmo", boss_model_image(boss8_desc(true))}};
}

// GoBoss2's bridge tiles.
std::vector<ArchiveSource> bridge_tile_files()
{
    constexpr float half = 1.0f, thickness = 0.25f;
    const DemoPropBox tile[] = {{half, thickness, half, k_bridge_stone, k_bridge_stone_top}};
    const DemoPropBox edge[] = {{half, thickness, half, k_edge_stone, k_edge_stone_top}};
    std::vector<ArchiveSource> files = demo_room_prop_files(k_tile_model, tile);
    for (ArchiveSource& file : demo_room_prop_files(k_edge_tile_model, edge))
        files.push_back(std::move(file));
    return files;
}

// A boss class the demo has: its code, its models as the class loads them, and the models it makes
// meshes of in its arena.
struct BossClass {
    std::uint8_t code;
    std::vector<DemoModelFile> (*models)();
    std::vector<ArchiveSource> (*meshes)() = nullptr;
};
constexpr BossClass k_boss_classes[] = {
    {.code = 2, .models = boss1_model_files},
    {.code = 3, .models = boss2_model_files, .meshes = bridge_tile_files},
    {.code = 4, .models = demo_boss3_model_files},
    {.code = 5, .models = demo_boss4_model_files},
    {.code = 6, .models = demo_boss5_model_files},
    {.code = 7, .models = demo_boss7_model_files},
    {.code = 8, .models = boss8_model_files},
};

const BossClass* boss_class(std::uint8_t code)
{
    const auto found = std::ranges::find(k_boss_classes, code, &BossClass::code);
    return found == std::end(k_boss_classes) ? nullptr : found;
}

} // namespace

std::vector<ArchiveSource> demo_boss_files()
{
    std::vector<ArchiveSource> files;
    map_set_archive_files(hall_map(), files);
    demo_room_add_sky(hall_style(), files);
    const DemoRoomStyle boss1_style = arena_style(demo_boss_gate(DEMO_BOSS1_ARENA_SCENE));
    map_set_archive_files(demo_room_map(boss1_style), files);
    demo_room_add_sky(boss1_style, files);
    map_set_archive_files(demo_bridge_arena(), files);
    demo_room_add_sky(arena_style(demo_boss_gate(DEMO_BOSS2_ARENA_SCENE)), files);
    for (ArchiveSource& file : bridge_arena_prop_files())
        files.push_back(std::move(file));
    map_set_archive_files(demo_boss3_arena(), files);
    demo_room_add_sky(arena_style(demo_boss_gate(DEMO_BOSS3_ARENA_SCENE)), files);
    for (ArchiveSource& file : boss3_arena_prop_files())
        files.push_back(std::move(file));
    map_set_archive_files(demo_boss4_arena(), files);
    demo_room_add_sky(arena_style(demo_boss_gate(DEMO_BOSS4_ARENA_SCENE)), files);
    for (ArchiveSource& file : boss4_arena_prop_files())
        files.push_back(std::move(file));
    for (const bool small : {true, false}) {
        map_set_archive_files(demo_boss5_arena(small), files);
        demo_room_add_sky(arena_style(boss5_arena(small)), files);
        for (ArchiveSource& file : boss5_arena_prop_files(small))
            files.push_back(std::move(file));
    }
    for (const bool last : {false, true}) {
        map_set_archive_files(demo_boss7_arena(last), files);
        demo_room_add_sky(arena_style(boss7_arena(last)), files);
    }
    for (ArchiveSource& file : walled_floor_prop_files(boss7_walled_floor()))
        files.push_back(std::move(file));
    for (ArchiveSource& file : map_object_model_files(DEMO_ICE_FLOOR_MODEL, DEMO_ICE_FLOOR_HALF))
        files.push_back(std::move(file));
    for (std::size_t slot = 0; slot < std::size(DEMO_BOSS_GATES); ++slot)
        files.push_back(demo_room_gate_model(gate_model(slot), DEMO_BOSS_GATES[slot].colour));
    // A model two classes share (GoBoss4's leg, GoBoss5's unseen legs) is packed once.
    std::set<std::string> models;
    for (const BossClass& boss : k_boss_classes) {
        for (const DemoModelFile& file : boss.models()) {
            if (!models.insert(file.path).second) continue;
            for (ArchiveSource& packed : demo_model_archive_files(file))
                files.push_back(std::move(packed));
        }
        for (ArchiveSource& file : demo_boss_mesh_files(boss.code))
            files.push_back(std::move(file));
    }
    return files;
}

std::string demo_star_blade_lines()
{
    const std::string blade = std::to_string(ITEM_STAR_BLADE);
    return "call FUNCID_FLAG_SETINT flag:" + std::to_string(GF_ITEM_COUNT + ITEM_STAR_BLADE) + " 1\n" +
           "call FUNCID_FLAG_SETINT flag:" + std::to_string(GF_WEAPON) + " " + blade + "\n" +
           "call FUNCID_EQUIP_LEVEL " + blade + " 0\n";
}

std::vector<std::uint32_t> demo_boss_floor_colours()
{
    return {k_bridge_ground_top, k_bridge_stone_top, k_edge_stone_top,   k_dusk_stone_top,
            k_night_stone_top,   k_iron_stone_top,   k_small_disc_floor, k_disc_floor};
}

std::vector<ArchiveSource> demo_model_archive_files(const DemoModelFile& file)
{
    const std::size_t folder_end = file.path.find_last_of('\\') + 1;
    const std::string folder = file.path.substr(0, folder_end);
    const std::string stem = file.path.substr(folder_end, file.path.find_last_of('.') - folder_end);
    QmoImage image = file.image;
    const std::vector<BossModelTexture> textures = boss_model_textures(image, stem);
    std::vector<ArchiveSource> files = {{file.path + ".z", packed_build(qmo_bytes(image))}};
    for (const BossModelTexture& texture : textures)
        files.push_back({folder + texture.name, texture.bytes});
    if (file.collision_a.empty()) return files;
    files.push_back({folder + file.image.collision_names[0] + ".z",
                     packed_build(qco_bytes(qco_image(file.collision_a)))});
    return files;
}

std::vector<DemoModelFile> demo_boss_model_files(std::uint8_t class_code)
{
    const BossClass* boss = boss_class(class_code);
    return boss ? boss->models() : std::vector<DemoModelFile>{};
}

std::vector<ArchiveSource> demo_boss_mesh_files(std::uint8_t class_code)
{
    const BossClass* boss = boss_class(class_code);
    return boss && boss->meshes ? boss->meshes() : std::vector<ArchiveSource>{};
}
