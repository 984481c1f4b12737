#include "lib/demo_halls.h"

#include "lib/demo_game_data.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* k_long_hall_path = "s_12\\s_1201\\";
constexpr const char* k_canopy_hall_path = "s_12\\s_1202\\";
constexpr const char* k_windy_hall_path = "s_12\\s_1203\\";
constexpr const char* k_nest_hall_path = "s_12\\s_1204\\";
constexpr const char* k_turret_hall_path = "s_12\\s_1205\\";
constexpr const char* k_strikers_hall_path = "s_12\\s_1206\\";
constexpr const char* k_powder_hall_path = "s_12\\s_1207\\";
constexpr const char* k_duel_hall_path = "s_12\\s_1208\\";
constexpr const char* k_guard_court_path = "s_12\\s_1209\\";
constexpr const char* k_echo_hall_path = "s_12\\s_1211\\";
constexpr const char* k_bandit_hall_path = "s_12\\s_1212\\";
constexpr const char* k_duel_yard_path = "s_12\\s_1213\\";
constexpr const char* k_brute_hall_path = "s_12\\s_1214\\";
constexpr const char* k_sky_arena_path = "s_12\\s_1215\\";
constexpr const char* k_sealed_court_path = "s_12\\s_1216\\";
constexpr const char* k_mirror_ring_path = "s_12\\s_1217\\";
constexpr const char* k_burrow_pit_path = "s_12\\s_1218\\";
constexpr const char* k_stamp_hall_path = "s_12\\s_1219\\";
constexpr const char* k_bulwark_hall_path = "s_12\\s_1220\\";
constexpr const char* k_duel_court_path = "s_12\\s_1221\\";
constexpr const char* k_high_court_path = "s_12\\s_1222\\";
constexpr const char* k_champions_lane_path = "s_12\\s_1223\\";
constexpr const char* k_sentinel_hall_path = "s_12\\s_1224\\";
constexpr const char* k_second_room_path = "s_10\\s_1010\\";

// The stone step stands beside the jumper and beside the flame hopper; the canopy hangs over the clinger,
// which stands near z = 6, where it clings about 1.6 below the slab.
constexpr MapVec k_jumper_position{-6.0f, 0.0f, 9.0f};
constexpr MapVec k_clinger_position{0.0f, 0.0f, 6.0f};
constexpr MapVec k_beside_jumper{k_jumper_position[0] - 2.5f, 0.0f, k_jumper_position[2]};
constexpr DemoHallProp k_long_hall_props[] = {{DEMO_STEP_MODEL, "step", k_beside_jumper}};
constexpr DemoHallProp k_canopy_hall_props[] = {{DEMO_CANOPY_MODEL, "canopy", k_clinger_position}};
constexpr DemoHallProp k_windy_hall_props[] = {{DEMO_STEP_MODEL, "step", k_beside_jumper}};
// The step hopper and the leaping brawler stand either side of a high stone step, whose top is
// above the hopper's own level, so that a hero on it draws the hopper up; the bouncer walks east,
// first toward the block in its way.
constexpr MapVec k_hopper_position{-6.5f, 0.0f, 9.0f};
constexpr MapVec k_brawler_position{0.0f, 0.0f, 9.0f};
constexpr MapVec k_bouncer_position{6.0f, 0.0f, 9.0f};
constexpr DemoHallProp k_strikers_hall_props[] = {{DEMO_HIGH_STEP_MODEL, "step", {-3.25f, 0.0f, 9.0f}}};
constexpr DemoHallProp k_powder_hall_props[] = {{DEMO_BLOCK_MODEL, "block", {9.0f, 0.0f, 9.0f}}};
// The Nest Hall is roofed low: its nester would climb to 7.0 over the floor and its keeper up to
// 9.0, out of a leap's reach and over the top of the view from a hero on the floor; under the roof
// they fly no higher than about 3.1, where a blade swung at a leap's top still strikes them.
constexpr float k_nest_hall_roof = 3.5f;
constexpr DemoHallProp k_duel_hall_props[] = {{DEMO_STEP_MODEL, "step", k_beside_jumper}};
// The stone gate in a hall's east doorway: it closes the last hall's for good, and seals every other
// hall's until the hall is won, the hero told so before it.
constexpr MapVec k_east_seal{12.0f, 0.0f, 0.0f};
constexpr MapVec k_before_east_seal{10.5f, 0.5f, 0.0f};
constexpr DemoHallProp k_closed_east_props[] = {{DEMO_STONEGATE_MODEL, "gate", k_east_seal}};
// The Guard Court is the hall model twice its size, standing east of the origin so that the six
// posts its guards keep lie inside it.
constexpr DemoHallPlace k_guard_court_place{{12.0f, 0.0f, 0.0f}, 2.0f};
// The Duel Yard is the hall model a quarter larger, standing where the champion's fight is held: its
// walls at x 32.1 and 62.1 stand clear round the walls the champion keeps.
constexpr DemoHallPlace k_duel_yard_place{{DEMO_CHAMPION_SPOT[0], 0.0f, -0.3125f}, 1.25f};
// The Sky Arena is the hall model half as large again about the arena's centre, whose walls stand
// clear round the x range the trio keeps (24.5 to 53.0); the Mirror Ring is the hall model about
// the centre of the mirror mage's ring.
constexpr DemoHallPlace k_sky_arena_place{DEMO_SKY_ARENA_CENTRE, 1.5f};
constexpr DemoHallPlace k_mirror_ring_place{DEMO_MIRROR_RING_CENTRE, 1.0f};

// Each enemy stands 6 or more from the next and 9 or more from each arrival.
constexpr DemoHallPlacement k_long_hall_enemies[] = {
    {7, {0.0f, 0.0f, -3.0f}}, {9, k_jumper_position},    {16, {0.0f, 0.0f, 3.0f}},
    {8, {0.0f, 0.0f, -9.0f}}, {12, {6.0f, 0.0f, -9.0f}}, {20, {0.0f, 0.0f, 9.0f}},
};
constexpr DemoHallPlacement k_canopy_hall_enemies[] = {
    {4, k_clinger_position},  {11, {6.0f, 0.0f, -6.0f}},  {14, {0.0f, 0.0f, -6.0f}},
    {23, {6.0f, 0.0f, 6.0f}}, {24, {-6.0f, 0.0f, -9.0f}}, {54, {0.0f, 0.0f, 0.0f}},
};
// The flyers and shooters; the hopper by the step.
constexpr DemoHallPlacement k_windy_hall_enemies[] = {
    {13, {0.0f, 0.0f, -3.0f}}, {15, k_jumper_position},  {19, {0.0f, 0.0f, 3.0f}},
    {22, {0.0f, 0.0f, -9.0f}}, {6, {6.0f, 0.0f, -9.0f}}, {17, {0.0f, 0.0f, 9.0f}},
};
// The layers and hoverers.
constexpr DemoHallPlacement k_nest_hall_enemies[] = {
    {25, {0.0f, 0.0f, -3.0f}}, {26, k_jumper_position},   {27, {0.0f, 0.0f, 3.0f}},
    {31, {0.0f, 0.0f, -9.0f}}, {33, {6.0f, 0.0f, -9.0f}}, {55, {0.0f, 0.0f, 9.0f}},
};

// The turrets and the touch bodies; the cannon stands by the north wall, looking south.
constexpr DemoHallPlacement k_turret_hall_enemies[] = {
    {28, {0.0f, 0.0f, -3.0f}},  {40, {6.0f, 0.0f, -9.0f}}, {53, {-6.0f, 0.0f, -9.0f}},
    {57, {-3.0f, 0.0f, 10.5f}}, {29, {0.0f, 0.0f, -9.0f}}, {49, {0.0f, 0.0f, 3.0f}},
    {58, {6.0f, 0.0f, 9.0f}},
};
constexpr DemoHallPlacement k_strikers_hall_enemies[] = {
    {30, k_hopper_position},   {38, {0.0f, 0.0f, -3.0f}}, {39, {0.0f, 0.0f, -9.0f}},
    {41, {6.0f, 0.0f, -9.0f}}, {45, k_brawler_position},  {46, {6.0f, 0.0f, 9.0f}},
};
// The two bombs stand close, so that one's blast sets off the other.
constexpr DemoHallPlacement k_powder_hall_enemies[] = {
    {47, {0.0f, 0.0f, -3.0f}}, {50, {6.0f, 0.0f, -9.0f}}, {52, {0.0f, 0.0f, -9.0f}},
    {32, {0.0f, 0.0f, 3.0f}},  {32, {0.0f, 0.0f, 5.5f}},  {34, {-6.0f, 0.0f, -9.0f}},
    {48, k_bouncer_position},
};

// The duelists; the gap jumper's stone step is beside its place.
constexpr DemoHallPlacement k_duel_hall_enemies[] = {
    {35, {0.0f, 0.0f, -3.0f}}, {59, {0.0f, 0.0f, 3.0f}}, {37, {0.0f, 0.0f, -9.0f}},
    {42, {6.0f, 0.0f, -9.0f}}, {36, {0.0f, 0.0f, 9.0f}}, {56, k_jumper_position},
};
// In the court's own points (a unit here is two in the world): the six guards in a line west of their
// posts, in the order they rank, each placed so that its straight walk to its post passes clear of the
// posts the others hold; the two reviving enemies beyond the posts' ring.
constexpr DemoHallPlacement k_guard_court_enemies[] = {
    {51, {-4.0f, 0.0f, 4.5f}},  {51, {-4.0f, 0.0f, -4.5f}}, {51, {-4.0f, 0.0f, -7.5f}},
    {51, {-4.0f, 0.0f, -1.5f}}, {51, {-4.0f, 0.0f, 1.5f}},  {51, {-4.0f, 0.0f, 7.5f}},
    {43, {2.0f, 0.0f, -8.0f}},  {44, {2.0f, 0.0f, 8.0f}},
};

// The blink leapers, the action reader and the pouncing striker; the companion waits by the west
// doorway until the hero asks it along.
constexpr DemoHallPlacement k_echo_hall_enemies[] = {
    {73, {0.0f, 0.0f, -3.0f}},
    {81, {6.0f, 0.0f, -9.0f}},
    {74, {-6.0f, 0.0f, -9.0f}},
    {77, {0.0f, 0.0f, 9.0f}},
};
constexpr MapVec k_beside_west_doorway{-8.0f, 0.0f, 3.0f};
constexpr DemoHallPerson k_echo_hall_people[] = {
    {.cast = DEMO_COMPANION_CAST, .key = DEMO_COMPANION_KEY, .spot = k_beside_west_doorway, .talk = "join"},
};
// Asked, the companion answers and follows: its flag makes it the second ally.
constexpr const char* k_join_script = R"(action 0
call FUNCID_ACTOR_POPUP 330 0x00C0FFC0 "I will come with you."
call FUNCID_FLAG_SETINT flag:277 1
)";
static_assert(DEMO_COMPANION_KEY == 330 && DEMO_COMPANION_FOLLOWS_FLAG == 277);
constexpr DemoHallScript k_echo_hall_scripts[] = {{"join", k_join_script}};

// The swooper, the caller, the two standing strikers and the thief.
constexpr DemoHallPlacement k_bandit_hall_enemies[] = {
    {75, {0.0f, 0.0f, -3.0f}}, {76, {6.0f, 0.0f, -9.0f}}, {79, {-6.0f, 0.0f, -9.0f}},
    {82, {0.0f, 0.0f, 9.0f}},  {80, {6.0f, 0.0f, 9.0f}},
};

// Each arena's herald stands by its west doorway and offers its fight (its talk, "challenge").
constexpr std::int32_t k_herald_cast = 2;
constexpr DemoHallPerson herald(std::int32_t key)
{
    return {.cast = k_herald_cast, .key = key, .spot = k_beside_west_doorway, .talk = "challenge"};
}
constexpr DemoHallPerson k_duel_yard_people[] = {herald(DEMO_HERALD_KEY)};
constexpr DemoHallPerson k_sky_arena_people[] = {herald(DEMO_SKY_HERALD_KEY)};
constexpr DemoHallPerson k_sealed_court_people[] = {herald(DEMO_COURT_HERALD_KEY)};
constexpr DemoHallPerson k_mirror_ring_people[] = {herald(DEMO_MIRROR_HERALD_KEY)};

// The fights, in the game's flags: the battle and the exits off hold the hero in; a fight of made
// foes ends when no enemy lives, a sealed foe's when its defeat clears the battle, the fight opened
// by the sealed foes' flag. The champion is made where it fights; the trio at their gathering
// points, facing the arena's centre, and their shared gauge, which no defeat of theirs takes down,
// is taken off the HUD (event task 9).
constexpr DemoHallFight k_champion_fight{
    .flag = DEMO_CHAMPION_CHALLENGE_FLAG,
    .herald_key = DEMO_HERALD_KEY,
    .line = "A champion awaits. Face him?",
    .opening = "call FUNCID_ACTOR_CREATE 176 332 47.095 0.0 0.0 270.0\n",
    .ending = "call FUNCID_WAIT_FLAG flag:GF_LIVE_ENEMIES 0\ncall FUNCID_FLAG_SETINT flag:GF_BATTLE 0\n"};
static_assert(DEMO_CHAMPION_KEY == 332 && demo_cast_of(83) == 176 && DEMO_CHAMPION_SPOT[0] == 47.095f);
constexpr DemoHallFight k_trio_fight{.flag = DEMO_TRIO_CHALLENGE_FLAG,
                                     .herald_key = DEMO_SKY_HERALD_KEY,
                                     .line = "Three wings rule this sky.",
                                     .opening = "call FUNCID_ACTOR_CREATE 71 336 38.892 0.0 5.319 182.0\n"
                                                "call FUNCID_ACTOR_CREATE 72 337 32.123 0.0 -5.208 62.0\n"
                                                "call FUNCID_ACTOR_CREATE 73 338 45.183 0.0 -5.208 298.0\n",
                                     .ending = "call FUNCID_WAIT_FLAG flag:GF_LIVE_ENEMIES 0\n"
                                               "call FUNCID_FLAG_SETINT flag:GF_BATTLE 0\n"
                                               "call FUNCID_EVENT_TASK 9\n"};
static_assert(demo_cast_of(60) == 71 && demo_cast_of(61) == 72 && demo_cast_of(62) == 73);
static_assert(DEMO_TRIO_KEYS[0] == 336 && DEMO_TRIO_KEYS[1] == 337 && DEMO_TRIO_KEYS[2] == 338);
static_assert(DEMO_TRIO_GATHERING[0][0] == 38.892f && DEMO_TRIO_GATHERING[0][2] == 5.319f &&
              DEMO_TRIO_GATHERING[1][0] == 32.123f && DEMO_TRIO_GATHERING[1][2] == -5.208f &&
              DEMO_TRIO_GATHERING[2][0] == 45.183f && DEMO_TRIO_GATHERING[2][2] == -5.208f);
constexpr const char* k_sealed_opening = "call FUNCID_FLAG_SETINT flag:GF_SEALED_FOES_OPEN 1\n";
constexpr const char* k_sealed_ending = "call FUNCID_WAIT_FLAG flag:GF_BATTLE 0\n";
constexpr DemoHallFight k_court_fight{.flag = DEMO_COURT_CHALLENGE_FLAG,
                                      .herald_key = DEMO_COURT_HERALD_KEY,
                                      .line = "The warden stands sealed. Free?",
                                      .opening = k_sealed_opening,
                                      .ending = k_sealed_ending};
constexpr DemoHallFight k_mirror_fight{.flag = DEMO_MIRROR_CHALLENGE_FLAG,
                                       .herald_key = DEMO_MIRROR_HERALD_KEY,
                                       .line = "The mirror mage waits. Wake it?",
                                       .opening = k_sealed_opening,
                                       .ending = k_sealed_ending};

// The mid-bosses' fights: each is made 9 or more from the west arrival, facing away from it, on the
// herald's challenge; its defeat ends the battle. A head felled while it rages leaves the camera held
// on the pit, so the Burrow Pit's watch gives the hall's own view back once the fight is over.
constexpr DemoHallPerson k_burrow_pit_people[] = {herald(DEMO_PIT_HERALD_KEY)};
constexpr DemoHallPerson k_stamp_hall_people[] = {herald(DEMO_STAMP_HERALD_KEY)};
constexpr DemoHallPerson k_bulwark_hall_people[] = {herald(DEMO_BULWARK_HERALD_KEY)};
constexpr DemoHallFight k_pit_fight{
    .flag = DEMO_PIT_CHALLENGE_FLAG,
    .herald_key = DEMO_PIT_HERALD_KEY,
    .line = "Something coils below. Wake it?",
    .opening = "call FUNCID_ACTOR_CREATE 75 340 -36.000 -3.600 -20.000 90.0\n",
    .ending = "call FUNCID_WAIT_FLAG flag:GF_BATTLE 0\ncall FUNCID_CAMERA_FORCE_REGION 0 60\n"};
static_assert(demo_cast_of(64) == 75 && DEMO_COIL_KEY == 340 && DEMO_BURROW_PIT_ORIGIN[0] == -36.0f &&
              DEMO_BURROW_PIT_ORIGIN[1] == -3.6f && DEMO_BURROW_PIT_ORIGIN[2] == -20.0f);
constexpr DemoHallFight k_stamp_fight{.flag = DEMO_STAMP_CHALLENGE_FLAG,
                                      .herald_key = DEMO_STAMP_HERALD_KEY,
                                      .line = "The stone brute stirs. Face it?",
                                      .opening =
                                          "call FUNCID_ACTOR_CREATE 78 342 0.000 0.000 -14.000 128.0\n",
                                      .ending = k_sealed_ending};
static_assert(demo_cast_of(67) == 78 && DEMO_SHIFTSTONE_KEY == 342 && DEMO_SHIFTSTONE_SPOT[2] == -14.0f);
// The bastion stands south of the hall's middle, behind the usual view's eye: while it fights, the
// view is held from high over the hall's north, looking down at its spot.
constexpr DemoHallFight k_bulwark_fight{.flag = DEMO_BULWARK_CHALLENGE_FLAG,
                                        .herald_key = DEMO_BULWARK_HERALD_KEY,
                                        .line = "The bastion waits. Break it?",
                                        .opening =
                                            "call FUNCID_CAMERA_FORCE_REGION 1 60\n"
                                            "call FUNCID_ACTOR_CREATE 79 344 0.000 0.000 -6.000 124.0\n",
                                        .ending = "call FUNCID_WAIT_FLAG flag:GF_BATTLE 0\n"
                                                  "call FUNCID_CAMERA_FORCE_REGION 0 60\n"};
static_assert(demo_cast_of(68) == 79 && DEMO_BASTION_KEY == 344 && DEMO_BASTION_SPOT[2] == -6.0f);
constexpr DemoHallPlace k_burrow_pit_place{DEMO_BURROW_PIT_ORIGIN, 1.0f};
constexpr DemoHallPlace k_stamp_hall_place{DEMO_STAMP_HALL_ORIGIN, 1.0f};
// The breach sheet lies 0.5 under the pit's floor.
constexpr DemoHallProp k_burrow_pit_props[] = {{DEMO_BREACH_SHEET_MODEL, "breach", {0.0f, -0.5f, 0.0f}}};

// The raging burrower's view: fixed, high over the pit's middle and a little south of it.
constexpr MapCameraDesc pit_rage_camera()
{
    MapCameraDesc camera = demo_room_camera();
    camera.target = {.mode = 0, .fixed_point = {0.0f, 0.0f, 0.0f}};
    camera.eye = {.mode = 0, .fixed_point = {0.0f, DEMO_PIT_RAGE_EYE_HEIGHT, 10.0f}};
    return camera;
}
// The bastion's fight view: fixed, high over the hall's north, looking down at the bastion's spot.
constexpr MapCameraDesc bastion_camera()
{
    MapCameraDesc camera = demo_room_camera();
    camera.target = {.mode = 0, .fixed_point = {0.0f, 0.0f, DEMO_BASTION_SPOT[2] + 4.0f}};
    camera.eye = {.mode = 0, .fixed_point = {0.0f, DEMO_BASTION_EYE_HEIGHT, DEMO_ROOM_HALF - 1.0f}};
    return camera;
}
constexpr MapCameraDesc k_bulwark_hall_cameras[] = {demo_room_camera(), bastion_camera()};
constexpr MapCameraDesc k_burrow_pit_cameras[] = {demo_room_camera(), demo_room_camera(), demo_room_camera(),
                                                  pit_rage_camera()};
static_assert(std::size(k_burrow_pit_cameras) == DEMO_PIT_RAGE_REGION + 1);

// The last fights' halls: the courts about their arenas, the lane four times a hall's floor about
// the champion's lane, the Sentinel Hall where a hall stands.
constexpr DemoHallPlace k_duel_court_place{DEMO_DUEL_COURT_ORIGIN, 1.0f};
constexpr DemoHallPlace k_high_court_place{DEMO_HIGH_COURT_ORIGIN, 1.0f};
constexpr DemoHallPlace k_champions_lane_place{DEMO_CHAMPIONS_LANE_ORIGIN, DEMO_CHAMPIONS_LANE_SCALE};
// The duellist in each court, in the court's own points.
constexpr MapVec court_point(const MapVec& origin, const MapVec& at)
{
    return {at[0] - origin[0], at[1] - origin[1], at[2] - origin[2]};
}
constexpr DemoHallPlacement k_duel_court_enemies[] = {
    {69, court_point(DEMO_DUEL_COURT_ORIGIN, DEMO_DUEL_COURT_DUELLIST_SPOT)}};
constexpr DemoHallPlacement k_high_court_enemies[] = {
    {69, court_point(DEMO_HIGH_COURT_ORIGIN, DEMO_HIGH_COURT_DUELLIST_SPOT)}};
constexpr DemoHallPerson k_duel_court_people[] = {herald(DEMO_DUEL_COURT_HERALD_KEY)};
constexpr DemoHallPerson k_high_court_people[] = {herald(DEMO_HIGH_COURT_HERALD_KEY)};
constexpr DemoHallPerson k_champions_lane_people[] = {herald(DEMO_LANE_HERALD_KEY)};
constexpr DemoHallPerson k_sentinel_hall_people[] = {herald(DEMO_SENTINEL_HERALD_KEY)};

// The last fights. In each court the challenge lays out its arena (123) before it opens the sealed
// foes (96), which turns the duellist placed there from a person into the fight; the duellist's
// defeat ends the battle. The champion is made in its lane facing along it toward the west doorway,
// and its defeat ends the battle. The sentinel and two slimes are made facing away from the west
// arrival; their fight ends once no enemy lives, and then the battle and the no-drops flag,
// which the sentinel set and its defeat leaves, are cleared.
constexpr DemoHallFight k_duel_court_fight{
    .flag = DEMO_DUEL_CHALLENGE_FLAG,
    .herald_key = DEMO_DUEL_COURT_HERALD_KEY,
    .line = "The duellist bows to none.",
    .opening =
        "call FUNCID_FLAG_SETINT flag:GF_ARENA_SETUP 1\ncall FUNCID_FLAG_SETINT flag:GF_SEALED_FOES_OPEN 1\n",
    .ending = k_sealed_ending};
// The second arena's walls hold the duellist and the hero between two z only, and the west doorway
// opens between them: a duellist that ran out through it stood beyond the doorway's floor, out of
// every blade's reach, the hero running on the spot at the floor's end. A stone slab closes that
// doorway while the fight lasts; each visit starts with it put away.
constexpr DemoHallProp k_high_court_props[] = {
    {DEMO_STONEGATE_MODEL, "westseal", {-DEMO_ROOM_HALF, 0.0f, 0.0f}}};
constexpr DemoHallFight k_high_court_fight{
    .flag = DEMO_HIGH_COURT_CHALLENGE_FLAG,
    .herald_key = DEMO_HIGH_COURT_HERALD_KEY,
    .line = "The duellist waits. Face it?",
    .opening =
        "call FUNCID_FLAG_SETINT flag:GF_ARENA_SETUP 2\ncall FUNCID_FLAG_SETINT flag:GF_SEALED_FOES_OPEN 1\n"
        "call FUNCID_MESH_ACTIVE \"westseal\" 1\n",
    .ending = "call FUNCID_WAIT_FLAG flag:GF_BATTLE 0\ncall FUNCID_MESH_ACTIVE \"westseal\" 0\n",
    .start = "call FUNCID_MESH_ACTIVE \"westseal\" 0\n"};
constexpr DemoHallFight k_lane_fight{.flag = DEMO_LANE_CHALLENGE_FLAG,
                                     .herald_key = DEMO_LANE_HERALD_KEY,
                                     .line = "The lane champion waits. Call?",
                                     .opening = "call FUNCID_ACTOR_CREATE 81 348 8.000 0.000 -16.000 270.0\n",
                                     .ending = k_sealed_ending};
static_assert(demo_cast_of(70) == 81 && DEMO_LANE_CHAMPION_KEY == 348 && DEMO_LANE_CHAMPION_SPOT[0] == 8.0f &&
              DEMO_LANE_CHAMPION_SPOT[2] == -16.0f);
constexpr DemoHallFight k_sentinel_fight{.flag = DEMO_SENTINEL_CHALLENGE_FLAG,
                                         .herald_key = DEMO_SENTINEL_HERALD_KEY,
                                         .line = "The sentinel sleeps. Wake it?",
                                         .opening =
                                             "call FUNCID_ACTOR_CREATE 123 350 0.000 0.000 -6.000 124.0\n"
                                             "call FUNCID_ACTOR_CREATE 14 351 -2.500 0.000 -8.000 141.0\n"
                                             "call FUNCID_ACTOR_CREATE 14 352 2.500 0.000 -8.000 125.0\n",
                                         .ending = "call FUNCID_WAIT_FLAG flag:GF_LIVE_ENEMIES 0\n"
                                                   "call FUNCID_FLAG_SETINT flag:GF_BATTLE 0\n"
                                                   "call FUNCID_FLAG_SETINT flag:GF_NO_DROPS 0\n"};
static_assert(demo_cast_of(84) == 123 && demo_cast_of(3) == 14 && DEMO_SENTINEL_KEY == 350 &&
              DEMO_SENTINEL_SLIME_KEYS[0] == 351 && DEMO_SENTINEL_SLIME_KEYS[1] == 352 &&
              DEMO_SENTINEL_SPOT[2] == -6.0f && DEMO_SENTINEL_SLIME_SPOTS[0][0] == -2.5f &&
              DEMO_SENTINEL_SLIME_SPOTS[1][0] == 2.5f && DEMO_SENTINEL_SLIME_SPOTS[1][2] == -8.0f);

// The two brutes, 9 apart, each 10 from the west arrival.
constexpr DemoHallPlacement k_brute_hall_enemies[] = {{78, {0.0f, 0.0f, -4.5f}}, {78, {0.0f, 0.0f, 4.5f}}};
// Facing west, as the hero does arriving by an east doorway.
constexpr std::int32_t k_facing_west = DEMO_HALL_EAST_COMPASS;
constexpr DemoHallPlacement k_sealed_court_enemies[] = {{63, DEMO_WARDEN_SPOT, k_facing_west}};
constexpr DemoHallPlacement k_mirror_ring_enemies[] = {{71, {0.0f, 0.0f, 0.0f}}};

// The Sky Arena's one region over the whole arena, its eye far off.
constexpr MapCameraDesc sky_arena_camera()
{
    MapCameraDesc camera = demo_room_camera();
    camera.eye = {
        .mode = 3, .orbit_pitch = DEMO_SKY_ARENA_EYE_PITCH, .orbit_distance = DEMO_SKY_ARENA_EYE_DISTANCE};
    camera.view_angle = DEMO_SKY_ARENA_VIEW_ANGLE;
    return camera;
}
constexpr MapCameraDesc k_sky_arena_cameras[] = {sky_arena_camera()};
// The Mirror Ring's one region: the eye farther back and higher than a hall's, so that from the
// ring's middle every point of the ring, the near ones too, is on the screen as the mage splits.
constexpr MapCameraDesc mirror_ring_camera()
{
    MapCameraDesc camera = demo_room_camera();
    camera.eye = {.mode = 3,
                  .orbit_pitch = DEMO_MIRROR_RING_EYE_PITCH,
                  .orbit_distance = DEMO_MIRROR_RING_EYE_DISTANCE};
    return camera;
}
constexpr MapCameraDesc k_mirror_ring_cameras[] = {mirror_ring_camera()};

// The halls, each on the road; demo_halls puts them in the road's order and links their doorways.
constexpr DemoHall k_hall_rows[] = {
    {.scene_id = DEMO_LONG_HALL_SCENE,
     .path = k_long_hall_path,
     .stem = "s_1201",
     .title = "Long Hall",
     .look = {0xFF405070u, 0xFFC0C8D0u, 0x00A0A8B0u},
     .props = k_long_hall_props,
     .placements = k_long_hall_enemies},
    {.scene_id = DEMO_CANOPY_HALL_SCENE,
     .path = k_canopy_hall_path,
     .stem = "s_1202",
     .title = "Canopy Hall",
     .look = {0xFF305030u, 0xFFB0D0A0u, 0x0090B080u},
     .props = k_canopy_hall_props,
     .placements = k_canopy_hall_enemies},
    {.scene_id = DEMO_WINDY_HALL_SCENE,
     .path = k_windy_hall_path,
     .stem = "s_1203",
     .title = "Windy Hall",
     .look = {0xFF6080A0u, 0xFFD8E4F0u, 0x00B8C8D8u},
     .props = k_windy_hall_props,
     .placements = k_windy_hall_enemies},
    {.scene_id = DEMO_NEST_HALL_SCENE,
     .path = k_nest_hall_path,
     .stem = "s_1204",
     .title = "Nest Hall",
     .look = {0xFF504030u, 0xFFD0C0A0u, 0x00A89878u},
     .placements = k_nest_hall_enemies,
     .wall_height = k_nest_hall_roof,
     .roofed = true},
    {.scene_id = DEMO_TURRET_HALL_SCENE,
     .path = k_turret_hall_path,
     .stem = "s_1205",
     .title = "Turret Hall",
     .look = {0xFF303848u, 0xFFA8B0C0u, 0x00889098u},
     .placements = k_turret_hall_enemies},
    {.scene_id = DEMO_STRIKERS_HALL_SCENE,
     .path = k_strikers_hall_path,
     .stem = "s_1206",
     .title = "Strikers' Hall",
     .look = {0xFF503028u, 0xFFD0A898u, 0x00A88070u},
     .props = k_strikers_hall_props,
     .placements = k_strikers_hall_enemies},
    {.scene_id = DEMO_POWDER_HALL_SCENE,
     .path = k_powder_hall_path,
     .stem = "s_1207",
     .title = "Powder Hall",
     .look = {0xFF383030u, 0xFFC0A080u, 0x00907060u},
     .props = k_powder_hall_props,
     .placements = k_powder_hall_enemies},
    {.scene_id = DEMO_DUEL_HALL_SCENE,
     .path = k_duel_hall_path,
     .stem = "s_1208",
     .title = "Duel Hall",
     .look = {0xFF283048u, 0xFFB0B8D8u, 0x008890B0u},
     .props = k_duel_hall_props,
     .placements = k_duel_hall_enemies},
    {.scene_id = DEMO_GUARD_COURT_SCENE,
     .path = k_guard_court_path,
     .stem = "s_1209",
     .title = "Guard Court",
     .look = {0xFF3A4030u, 0xFFC8D0B0u, 0x0098A080u},
     .placements = k_guard_court_enemies,
     .place = k_guard_court_place,
     .wind_ring = true},
    {.scene_id = DEMO_ECHO_HALL_SCENE,
     .path = k_echo_hall_path,
     .stem = "s_1211",
     .title = "Echo Hall",
     .look = {0xFF2A3A50u, 0xFFB8C8E0u, 0x008898B8u},
     .placements = k_echo_hall_enemies,
     .people = k_echo_hall_people,
     .scripts = k_echo_hall_scripts},
    {.scene_id = DEMO_BANDIT_HALL_SCENE,
     .path = k_bandit_hall_path,
     .stem = "s_1212",
     .title = "Bandit Hall",
     .look = {0xFF40302Au, 0xFFD0B8A0u, 0x00A08870u},
     .placements = k_bandit_hall_enemies},
    {.scene_id = DEMO_DUEL_YARD_SCENE,
     .path = k_duel_yard_path,
     .stem = "s_1213",
     .title = "Duel Yard",
     .look = {0xFF483020u, 0xFFE0C090u, 0x00B09060u},
     .place = k_duel_yard_place,
     .people = k_duel_yard_people,
     .fight = &k_champion_fight},
    {.scene_id = DEMO_BRUTE_HALL_SCENE,
     .path = k_brute_hall_path,
     .stem = "s_1214",
     .title = "Brute Hall",
     .look = {0xFF382820u, 0xFFC8A888u, 0x00907868u},
     .placements = k_brute_hall_enemies},
    {.scene_id = DEMO_SKY_ARENA_SCENE,
     .path = k_sky_arena_path,
     .stem = "s_1215",
     .title = "Sky Arena",
     .look = {0xFF2050A0u, 0xFFD0E0F8u, 0x00A8C0E0u},
     .place = k_sky_arena_place,
     .people = k_sky_arena_people,
     .cameras = k_sky_arena_cameras,
     .fight = &k_trio_fight},
    {.scene_id = DEMO_SEALED_COURT_SCENE,
     .path = k_sealed_court_path,
     .stem = "s_1216",
     .title = "Sealed Court",
     .look = {0xFF404028u, 0xFFD0D0A0u, 0x00A0A078u},
     .placements = k_sealed_court_enemies,
     .people = k_sealed_court_people,
     .fight = &k_court_fight},
    {.scene_id = DEMO_MIRROR_RING_SCENE,
     .path = k_mirror_ring_path,
     .stem = "s_1217",
     .title = "Mirror Ring",
     .look = {0xFF302048u, 0xFFC0B0E0u, 0x009080B8u},
     .placements = k_mirror_ring_enemies,
     .place = k_mirror_ring_place,
     .people = k_mirror_ring_people,
     .cameras = k_mirror_ring_cameras,
     .fight = &k_mirror_fight},
    {.scene_id = DEMO_BURROW_PIT_SCENE,
     .path = k_burrow_pit_path,
     .stem = "s_1218",
     .title = "Burrow Pit",
     .look = {0xFF605030u, 0xFFE0D0A8u, 0x00B8A880u},
     .props = k_burrow_pit_props,
     .place = k_burrow_pit_place,
     .people = k_burrow_pit_people,
     .cameras = k_burrow_pit_cameras,
     .fight = &k_pit_fight},
    {.scene_id = DEMO_STAMP_HALL_SCENE,
     .path = k_stamp_hall_path,
     .stem = "s_1219",
     .title = "Stamp Hall",
     .look = {0xFF303830u, 0xFFB8C8B8u, 0x00889888u},
     .place = k_stamp_hall_place,
     .people = k_stamp_hall_people,
     .fight = &k_stamp_fight},
    {.scene_id = DEMO_BULWARK_HALL_SCENE,
     .path = k_bulwark_hall_path,
     .stem = "s_1220",
     .title = "Bulwark Hall",
     .look = {0xFF283850u, 0xFFA8B8D0u, 0x00788898u},
     .people = k_bulwark_hall_people,
     .cameras = k_bulwark_hall_cameras,
     .fight = &k_bulwark_fight},
    {.scene_id = DEMO_DUEL_COURT_SCENE,
     .path = k_duel_court_path,
     .stem = "s_1221",
     .title = "Duel Court",
     .look = {0xFF502830u, 0xFFD8B0B8u, 0x00A88088u},
     .placements = k_duel_court_enemies,
     .place = k_duel_court_place,
     .people = k_duel_court_people,
     .fight = &k_duel_court_fight},
    {.scene_id = DEMO_HIGH_COURT_SCENE,
     .path = k_high_court_path,
     .stem = "s_1222",
     .title = "High Court",
     .look = {0xFF482038u, 0xFFD0A8C8u, 0x00987898u},
     .props = k_high_court_props,
     .placements = k_high_court_enemies,
     .place = k_high_court_place,
     .people = k_high_court_people,
     .fight = &k_high_court_fight},
    {.scene_id = DEMO_CHAMPIONS_LANE_SCENE,
     .path = k_champions_lane_path,
     .stem = "s_1223",
     .title = "Champion's Lane",
     .look = {0xFF584018u, 0xFFE8D098u, 0x00B8A070u},
     .place = k_champions_lane_place,
     .people = k_champions_lane_people,
     .fight = &k_lane_fight},
    {.scene_id = DEMO_SENTINEL_HALL_SCENE,
     .path = k_sentinel_hall_path,
     .stem = "s_1224",
     .title = "Sentinel Hall",
     .look = {0xFF201830u, 0xFFA898C0u, 0x00706088u},
     .props = k_closed_east_props,
     .people = k_sentinel_hall_people,
     .fight = &k_sentinel_fight},
};

// Where a doorway leads: the scene, where the hero arrives there and the compass he faces.
struct HallLink {
    const char* to;
    MapVec arrival;
    std::int32_t facing;
};
// The first hall's west doorway leads back to the Starting Room, the hero arriving at its east
// doorway.
constexpr HallLink k_first_hall_west{
    .to = k_second_room_path, .arrival = DEMO_EAST_DOOR_ARRIVAL, .facing = DEMO_EAST_DOOR_COMPASS};

// The hall's doorway the hero arrives at, as the hall is placed, facing the compass.
constexpr HallLink link_to(const DemoHall& hall, const MapVec& doorway, std::int32_t facing)
{
    return {hall.path, demo_place_point(hall.place, doorway), facing};
}

// The hall rows in the road's order; std::logic_error for a row the road does not pass.
std::vector<DemoHall> halls_in_road_order()
{
    std::vector<DemoHall> halls;
    for (const DemoRoadStage& stage : demo_road()) {
        const DemoHall* row = std::ranges::find(k_hall_rows, stage.scene_id, &DemoHall::scene_id);
        if (row != std::end(k_hall_rows)) halls.push_back(*row);
    }
    if (halls.size() != std::size(k_hall_rows)) throw std::logic_error("a hall stands off the road");
    return halls;
}

// Each hall's west doorway leads to the hall before it, the hero arriving by that hall's east
// doorway facing west; its east doorway to the hall after it, arriving by its west doorway facing
// east. The last hall's east doorway leads nowhere.
std::vector<DemoHall> linked(std::vector<DemoHall> halls)
{
    for (std::size_t i = 0; i < halls.size(); ++i) {
        DemoHall& hall = halls[i];
        const HallLink west = i == 0 ? k_first_hall_west
                                     : link_to(halls[i - 1], DEMO_HALL_EAST_ARRIVAL, DEMO_HALL_EAST_COMPASS);
        hall.west = west.to;
        hall.west_arrival = west.arrival;
        hall.west_facing = west.facing;
        if (i + 1 == halls.size()) continue;
        const HallLink east = link_to(halls[i + 1], DEMO_HALL_WEST_ARRIVAL, DEMO_HALL_WEST_COMPASS);
        hall.east = east.to;
        hall.east_arrival = east.arrival;
        hall.east_facing = east.facing;
    }
    return halls;
}

DemoRoomStyle hall_style(const DemoHall& hall)
{
    return {hall.path, hall.stem, "", hall.look.sky_top, hall.look.sky_horizon, hall.look.fog_colour};
}

} // namespace

std::span<const DemoHall> demo_halls()
{
    static const std::vector<DemoHall> halls = linked(halls_in_road_order());
    return halls;
}

std::int32_t demo_hall_facing(const MapVec& at)
{
    const float dx = at[0] - DEMO_HALL_WEST_ARRIVAL[0], dz = at[2] - DEMO_HALL_WEST_ARRIVAL[2];
    const float degrees = std::atan2(dz, dx) * 180.0f / std::numbers::pi_v<float>;
    return (static_cast<std::int32_t>(std::lround(90.0f - degrees)) + 360) % 360;
}

namespace {

// A box's extent about its centre as the place stretches it.
MapVec placed_extent(const DemoHallPlace& place, const MapVec& extent)
{
    return {place.scale * extent[0], extent[1], place.scale * extent[2]};
}

MapObjectDesc placed_prop(const DemoHallPlace& place, const std::string& model, const MapVec& at,
                          const std::string& name)
{
    MapObjectDesc prop = demo_room_prop(model, demo_place_point(place, at), name);
    prop.scale = {place.scale, 1.0f, place.scale};
    return prop;
}

// The hall's model, and a stone gate across its doorway, stand as high as the hall's walls: a gate
// of a plain wall's height in a raised doorway lets a foe that drifts at a leap's top pass over it
// and out of every blade's reach.
MapObjectDesc walls_high(const DemoHall& hall, MapObjectDesc object)
{
    object.scale[1] = hall.wall_height / DEMO_WALL_HEIGHT;
    return object;
}

// A doorway's way out stands as high as the hall's walls, as the doorway does: a foe that drifts at
// a leap's top through a raised doorway over a lower box is kept out of none of it, and lands on the
// far side, where no blade reaches it but through the doorway, out of the hall.
MapExitDesc placed_exit(const DemoHall& hall, MapExitDesc exit)
{
    exit.corner2[1] = hall.wall_height - exit.centre[1];
    exit.centre = demo_place_point(hall.place, exit.centre);
    exit.corner1 = placed_extent(hall.place, exit.corner1);
    exit.corner2 = placed_extent(hall.place, exit.corner2);
    return exit;
}

void place_camera_point(const DemoHallPlace& place, MapCameraPoint& point)
{
    point.clamp_corner1 = placed_extent(place, point.clamp_corner1);
    point.clamp_corner2 = placed_extent(place, point.clamp_corner2);
    point.clamp_centre = demo_place_point(place, point.clamp_centre);
    point.fixed_point = demo_place_point(place, point.fixed_point);
}

MapCameraDesc placed_camera(const DemoHallPlace& place, MapCameraDesc camera)
{
    camera.centre = demo_place_point(place, camera.centre);
    camera.corner1 = placed_extent(place, camera.corner1);
    camera.corner2 = placed_extent(place, camera.corner2);
    place_camera_point(place, camera.target);
    place_camera_point(place, camera.eye);
    return camera;
}

// The roof's slabs side by side across the hall's floor, their undersides on the walls' top. Each
// is a little wider than the step between them: a flyer that rose into the seam of two slabs laid
// edge to edge slipped up through it and hovered over the roof, out of every reach, for good.
void add_roof(const DemoHall& hall, std::vector<MapObjectDesc>& objects)
{
    constexpr float side = 2.0f * DEMO_CANOPY_HALF;
    constexpr float overlap = 1.05f;
    const float lift = hall.wall_height - DEMO_CANOPY_UNDERSIDE;
    int slab = 0;
    for (float x = side / 2.0f - DEMO_ROOM_HALF; x < DEMO_ROOM_HALF; x += side)
        for (float z = side / 2.0f - DEMO_ROOM_HALF; z < DEMO_ROOM_HALF; z += side) {
            MapObjectDesc roof =
                placed_prop(hall.place, DEMO_CANOPY_MODEL, {x, lift, z}, "roof" + std::to_string(slab++));
            roof.scale[0] *= overlap;
            roof.scale[2] *= overlap;
            objects.push_back(roof);
        }
}

// Dropped once, on the first visit.
std::string wind_ring_drop(const DemoHall& hall)
{
    const MapVec at = demo_hall_point(hall, DEMO_WIND_RING_DROP);
    char text[256];
    std::snprintf(text, sizeof text,
                  "call FUNCID_FLAG_EQINT flag:%d 1\n"
                  "SCRIPT_OP_JNE @dropped\n"
                  "call FUNCID_ITEM_DROP %d %.2f %.2f %.2f\n"
                  "call FUNCID_FLAG_SETINT flag:%d 1\n"
                  "dropped:\n",
                  DEMO_RING_DROP_FLAG, DEMO_WIND_RING_ITEM, at[0], at[1], at[2], DEMO_RING_DROP_FLAG);
    return text;
}

// An actor of the cast made under the key at a point of the hall, facing the compass.
std::string create_actor(const DemoHall& hall, std::int32_t cast, std::int32_t key, const MapVec& spot,
                         std::int32_t facing)
{
    const MapVec at = demo_hall_point(hall, spot);
    char line[128];
    std::snprintf(line, sizeof line, "call FUNCID_ACTOR_CREATE %d %d %.3f 0.0 %.3f %d.0\n", cast, key, at[0],
                  at[2], facing);
    return line;
}

// The hall's people, each with its talk.
std::string people(const DemoHall& hall)
{
    std::string text;
    for (const DemoHallPerson& person : hall.people) {
        text += create_actor(hall, person.cast, person.key, person.spot, DEMO_HALL_WEST_COMPASS);
        text += "call FUNCID_ACTOR_SET_TALK " + std::to_string(person.key) + " \"" + person.talk + "\"\n";
    }
    return text;
}

// While it follows, the companion stands up beside the doorway the hero came in by: the east one
// when the hero comes from the scene it leads to. A hall where it waits has made it already under
// its key; making it again moves that one.
std::string companion(const DemoHall& hall)
{
    const auto beside = [](const MapVec& arrival) { return MapVec{arrival[0], 0.0f, arrival[2] - 1.5f}; };
    std::string text = "call FUNCID_FLAG_EQINT flag:" + std::to_string(DEMO_COMPANION_FOLLOWS_FLAG) +
                       " 0\nSCRIPT_OP_JNE @alone\n";
    if (hall.east)
        text += std::string("call FUNCID_REG_PREV_SCENE \"") + hall.east + "\"\nSCRIPT_OP_JNE @from_east\n";
    text += create_actor(hall, DEMO_COMPANION_CAST, DEMO_COMPANION_KEY, beside(DEMO_HALL_WEST_ARRIVAL),
                         DEMO_HALL_WEST_COMPASS);
    if (hall.east)
        text += "SCRIPT_OP_JUMP @alone\nfrom_east: " +
                create_actor(hall, DEMO_COMPANION_CAST, DEMO_COMPANION_KEY, beside(DEMO_HALL_EAST_ARRIVAL),
                             DEMO_HALL_EAST_COMPASS);
    return text + "alone:\n";
}

// The herald speaks its line, and offers the fight while none was offered.
std::string challenge_script(const DemoHallFight& fight)
{
    const std::string flag = "flag:" + std::to_string(fight.flag);
    return "action 0\ncall FUNCID_ACTOR_POPUP " + std::to_string(fight.herald_key) + " 0x00FFE080 \"" +
           fight.line + "\"\ncall FUNCID_FLAG_EQINT " + flag +
           " 0\nSCRIPT_OP_JNE @offer\nSCRIPT_OP_JUMP @done\noffer: call FUNCID_FLAG_SETINT " + flag +
           " 1\ndone: SCRIPT_OP_YIELD\n";
}

// Once offered, the hero is held in while the fight lasts (the battle and the exits off),
// and told its stage's cue as it opens.
std::string watch_script(const DemoHallFight& fight, const char* cue)
{
    const std::string flag = "flag:" + std::to_string(fight.flag);
    return "action 0\ncall FUNCID_WAIT_FLAG " + flag +
           " 1\ncall FUNCID_FLAG_SETINT flag:GF_BATTLE 1\ncall FUNCID_FLAG_SETINT flag:GF_EXITS_OFF 1\n" +
           (cue ? DEMO_ROAD_CUE_START : "") + fight.opening + fight.ending +
           "call FUNCID_FLAG_SETINT flag:GF_EXITS_OFF 0\ncall FUNCID_FLAG_SETINT " + flag + " 2\n";
}

std::optional<DemoRoadDoor> east_door(const DemoHall& hall)
{
    if (!hall.east) return std::nullopt;
    return DemoRoadDoor{hall.scene_id, demo_hall_point(hall, k_before_east_seal)};
}

const DemoRoadDoor* door_or_null(const std::optional<DemoRoadDoor>& door)
{
    return door ? &*door : nullptr;
}

// Each visit starts with no fight offered and the watch waiting for one.
std::string fight_start(const DemoHall& hall)
{
    if (hall.fight == nullptr) return "";
    return hall.fight->start + ("call FUNCID_FLAG_SETINT flag:" + std::to_string(hall.fight->flag) +
                                " 0\ncall FUNCID_SCRIPT_START \"watch\"\n");
}

} // namespace

int demo_hall_roof_slabs(const DemoHall& hall)
{
    std::vector<MapObjectDesc> roof;
    if (hall.roofed) add_roof(hall, roof);
    return static_cast<int>(roof.size());
}

MapSet demo_hall_map(const DemoHall& hall)
{
    const DemoRoomStyle style = hall_style(hall);
    const DemoHallPlace& place = hall.place;
    MapSet map{.scene_path = hall.path, .stem = hall.stem};
    std::vector<MapObjectDesc> objects = {
        walls_high(hall, placed_prop(place, DEMO_HALL_MODEL, {0, 0, 0}, "hall")),
        demo_room_sky_object(style)};
    for (const DemoHallProp& prop : hall.props) {
        MapObjectDesc object = placed_prop(place, prop.model, prop.at, prop.name);
        objects.push_back(std::string_view(prop.model) == DEMO_STONEGATE_MODEL ? walls_high(hall, object)
                                                                               : object);
    }
    if (hall.roofed) add_roof(hall, objects);
    if (hall.east)
        objects.push_back(
            walls_high(hall, placed_prop(place, DEMO_STONEGATE_MODEL, k_east_seal, DEMO_ROAD_SEAL)));
    // The pad keeps its own size in a hall set larger: the hero walks up against its rim, which
    // must lie within the game's reach of its middle, where he stands on it.
    if (demo_road_stage(hall.scene_id)->save_point)
        objects.push_back(
            demo_room_prop(MAP_SAVE_POINT_MODEL, demo_place_point(place, DEMO_HALL_SAVE_POSITION), "save"));
    map.objects = std::move(objects);
    map.effects = std::vector<MapEffectDesc>{};
    map.fog = std::vector<MapFogDesc>{{.fog_near = 30.0f, .fog_far = 120.0f, .colour = style.fog_colour}};
    std::vector<MapCameraDesc> cameras;
    for (const MapCameraDesc& camera : hall.cameras)
        cameras.push_back(placed_camera(place, camera));
    if (cameras.empty()) cameras.push_back(placed_camera(place, demo_room_camera()));
    map.cameras = std::move(cameras);
    std::vector<MapExitDesc> exits = {placed_exit(
        hall, demo_room_doorway_exit(DemoWall::west, 0.0f, hall.west, hall.west_arrival, hall.west_facing))};
    if (hall.east)
        exits.push_back(placed_exit(hall, demo_room_doorway_exit(DemoWall::east, 0.0f, hall.east,
                                                                 hall.east_arrival, hall.east_facing)));
    map.exits = std::move(exits);
    std::vector<MapCastDesc> cast = {{.cast_name = DEMO_HERO_CAST_NAME,
                                      .facing = DEMO_HALL_WEST_COMPASS,
                                      .position = demo_place_point(place, DEMO_HALL_WEST_ARRIVAL)}};
    for (const DemoHallPlacement& enemy : hall.placements)
        cast.push_back(demo_room_enemy(enemy.kind, demo_place_point(place, enemy.at),
                                       enemy.facing < 0 ? demo_hall_facing(enemy.at) : enemy.facing));
    map.cast = std::move(cast);
    map.sbe_records = 1;
    return map;
}

SceneSetScene demo_hall_scene(const DemoHall& hall)
{
    std::vector<SceneSetScript> scripts;
    for (const DemoHallScript& script : hall.scripts)
        scripts.push_back({script.name, script.text});
    if (hall.fight) {
        const char* cue = demo_road_stage(hall.scene_id)->cue;
        scripts.push_back({"challenge", challenge_script(*hall.fight)});
        scripts.push_back({"watch", watch_script(*hall.fight, cue)});
        if (cue) scripts.push_back(demo_road_cue_script(cue));
    }
    const std::optional<DemoRoadDoor> door = east_door(hall);
    for (SceneSetScript& script :
         demo_road_scripts(hall.scene_id, hall.fight ? hall.fight->flag : 0, door_or_null(door)))
        scripts.push_back(std::move(script));
    return {.path = hall.path,
            .music = DEMO_ROOM_MUSIC,
            .start_script = demo_room_start_script(hall_style(hall), hall.scene_id,
                                                   (hall.wind_ring ? wind_ring_drop(hall) : "") +
                                                       people(hall) + companion(hall) + fight_start(hall) +
                                                       demo_road_start(hall.scene_id, door_or_null(door))),
            .title = hall.title,
            .scripts = std::move(scripts)};
}

std::vector<ArchiveSource> demo_hall_files()
{
    std::vector<ArchiveSource> files;
    for (const DemoHall& hall : demo_halls()) {
        map_set_archive_files(demo_hall_map(hall), files);
        demo_room_add_sky(hall_style(hall), files);
    }
    return files;
}
