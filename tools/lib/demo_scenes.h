// The demo's scenes and music. The game starts in "demo6\", whose window hands over to
// "title\"; the title's "Normal" start leads on to the first map "s_11\s_1112\". Both maps
// stand in the demo room (demo_room.h): their start scripts load the map files and mark the
// entry. The first map's tours the camera over the ramp and back and goes on to the second map
// "s_10\s_1010\" when a flag is set; its show script lights the room, turns the pillar, raises
// and lowers the platform, sounds and blurs, and its elder talks when the hero talks to it. Each
// room's doorway leads to the other, and the second room's east doorway to the halls (scenes 10
// and 11, demo_halls.h). Each room's save point names the slot after the room, and each
// scene of the road, once the hero stands in it, is where a game over's retry begins
// (demo_road.h). Each scene plays music of its own, and the game over's piece is there too.
#pragma once

#include "lib/scene_set_writer.h"

inline constexpr int DEMO_TITLE_SCENE = 1;
inline constexpr int DEMO_LOGO_SCENE = 7; // "demo6\"
inline constexpr int DEMO_SECOND_MAP_SCENE = 8;
inline constexpr int DEMO_FIRST_MAP_SCENE = 9;

inline constexpr std::uint32_t DEMO_MAP_MUSIC = 1;
inline constexpr std::uint32_t DEMO_TITLE_MUSIC = 2;
inline constexpr std::uint32_t DEMO_ROOM_MUSIC = 3;
inline constexpr std::uint32_t DEMO_GAMEOVER_MUSIC = 14;
inline constexpr std::uint32_t DEMO_SHOP_MUSIC = 5; // the shops' and the blacksmith's

// A map's start script sets this game flag to the map's number, 1 or 2; a hall's (demo_halls.h)
// to its scene id. Flag 201 is a boss's story flag, so the maps keep clear of it.
inline constexpr int DEMO_MAP_ENTERED_FLAG = 205;
// The first map goes on to the second once this game flag is 1.
inline constexpr int DEMO_NEXT_MAP_FLAG = 202;
// The elder's choice in the first map: 1 listened, 2 went on.
inline constexpr int DEMO_CHOICE_FLAG = 203;
// The gallery's picture the elder's talk unlocks, after the three every game starts with.
inline constexpr int DEMO_ELDER_GALLERY_PICTURE = 3;
// Set by the first talk with the merchant and with the smith: their gifts are given once. Flag 204
// is the first visit's own gifts to the hero.
inline constexpr int DEMO_MERCHANT_VISITED_FLAG = 206;
inline constexpr int DEMO_SMITH_VISITED_FLAG = 207;
// The Guard Court's first visit drops the Wind Ring and sets this flag to 1, so that it is dropped once.
inline constexpr int DEMO_RING_DROP_FLAG = 209;
// The actor keys the first map gives the merchant and the smith.
inline constexpr int DEMO_MERCHANT_KEY = 306;
inline constexpr int DEMO_SMITH_KEY = 307;

// The list's entries up to the last arena that the demo does not fill are unused placeholders in
// this folder ("unused\NNN\"); the time attack's arenas stand at the scene ids its boards know
// them by (demo_time_attack.h).
inline constexpr const char* DEMO_UNUSED_SCENE_FOLDER = "unused\\";
inline constexpr int DEMO_SCENE_COUNT = 230;

// The script a scene starts to make the play state the retry point a tick later, once the hero
// stands at its arrival: where a game over's Retry begins. A hero who arrived worn down would
// otherwise retry worn down, again and again: one who arrives by a Retry (a retry count) starts
// whole, and that becomes the retry point.
inline constexpr const char* DEMO_RETRY_POINT_SCRIPT = R"(action 0
call FUNCID_WAIT_TICKS 1
call FUNCID_FLAG_EQINT flag:GF_RETRY_COUNT 0
SCRIPT_OP_JNE @store
call FUNCID_PLAYER_HEAL
store: call FUNCID_SNAPSHOT_STORE
)";

SceneSet demo_scene_set();
