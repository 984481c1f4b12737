#include "lib/demo_scenes.h"

#include "lib/demo_bosses.h"
#include "lib/demo_effects.h"
#include "lib/demo_game_data.h"
#include "lib/demo_halls.h"
#include "lib/demo_room.h"
#include "lib/demo_time_attack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// The ring and show scripts run beside the tour. The elder stands by the doorway, ready to talk
// when the hero does, as do the merchant and the smith in the middle of the room, and a villager (key 302) on
// the platform, which the show raises and lowers. Two villagers patrol past the bucket, one along x and one
// along z, so that their paths cross beside it. The camera tours the box over the ramp and comes back; then
// the map waits for its flag, which stands for the hero walking on, and clears it as it goes on, so that
// coming back through the doorway does not send one on again.
constexpr const char* k_first_map_cast = R"(call FUNCID_SCRIPT_START "ring"
call FUNCID_SCRIPT_START "show"
call FUNCID_ACTOR_CREATE 88 0 -3.0 0.0 7.0 90.0
call FUNCID_ACTOR_CREATE 2 302 6.0 0.2 5.0 90.0
call FUNCID_ACTOR_CREATE 2 303 -7.0 0.0 10.5 90.0
call FUNCID_ACTOR_CREATE 3 304 -4.5 0.0 7.5 0.0
call FUNCID_ACTOR_PATROL 303 -7.0 10.5 -1.0 10.5 1.0
call FUNCID_ACTOR_PATROL 304 -4.5 7.5 -4.5 11.5 1.0
call FUNCID_ACTOR_SET_TALK 88 "talk"
call FUNCID_ACTOR_CREATE 89 306 2.5 0.0 0.5 90.0
call FUNCID_ACTOR_CREATE 90 307 2.5 0.0 -1.5 90.0
call FUNCID_ACTOR_SET_TALK 306 "shop"
call FUNCID_ACTOR_SET_TALK 307 "smith"
)";
static_assert(DEMO_MERCHANT_CAST == 89 && DEMO_SMITH_CAST == 90);
constexpr const char* k_first_map_tour = R"(call FUNCID_CAMERA_FORCE_REGION 1 30
call FUNCID_WAIT_TICKS 60
call FUNCID_CAMERA_FREE_REGION 30
call FUNCID_WAIT_FLAG flag:202 1
call FUNCID_FLAG_SETINT flag:202 0
call FUNCID_SCENE_CHANGE "s_10\s_1010\"
)";

// The hero's abilities, given as the first map starts: the dash, the double jump, weapon level 2
// and the three bracelets at level 1.
constexpr const char* k_hero_abilities = R"(call FUNCID_FLAG_SETINT flag:GF_DASH 1
call FUNCID_FLAG_SETINT flag:GF_DOUBLE_JUMP 1
call FUNCID_FLAG_SETINT flag:GF_WEAPON_LEVEL 2
call FUNCID_FLAG_SETINT flag:72 1
call FUNCID_FLAG_SETINT flag:73 1
call FUNCID_FLAG_SETINT flag:74 1
call FUNCID_FLAG_SETINT flag:GF_MAGIC_LEVEL_0 1
call FUNCID_FLAG_SETINT flag:GF_MAGIC_LEVEL_1 1
call FUNCID_FLAG_SETINT flag:GF_MAGIC_LEVEL_2 1
)";

// The camp menu's things, given once on the first visit (flag 204 remembers it): swords 0 and 1
// held and 2 known, shield 6, armour 12 and 13 and ring 18 held and ring 19 known, each first piece
// worn with the ring in slot 0, sword 0 at level 2 and shield 6 at level 1; herbs, the wing, the
// map, the life fruit, two mirror shards and the first statue, the first herb active; warp points
// 0, 2 and 7 found.
constexpr const char* k_hero_gifts = R"(call FUNCID_FLAG_EQINT flag:204 1
SCRIPT_OP_JNE @given
call FUNCID_FLAG_SETINT flag:0 1
call FUNCID_FLAG_SETINT flag:1 1
call FUNCID_FLAG_SETINT flag:2 0
call FUNCID_FLAG_SETINT flag:6 1
call FUNCID_FLAG_SETINT flag:12 1
call FUNCID_FLAG_SETINT flag:13 1
call FUNCID_FLAG_SETINT flag:18 1
call FUNCID_FLAG_SETINT flag:19 0
call FUNCID_FLAG_SETINT flag:GF_WEAPON 0
call FUNCID_FLAG_SETINT flag:GF_SHIELD 6
call FUNCID_FLAG_SETINT flag:GF_ARMOUR 12
call FUNCID_RING_SET_AT 0 18
call FUNCID_EQUIP_LEVEL 0 2
call FUNCID_EQUIP_LEVEL 6 1
call FUNCID_FLAG_SETINT flag:40 3
call FUNCID_FLAG_SETINT flag:41 1
call FUNCID_FLAG_SETINT flag:44 1
call FUNCID_FLAG_SETINT flag:45 1
call FUNCID_FLAG_SETINT flag:63 1
call FUNCID_FLAG_SETINT flag:60 2
call FUNCID_FLAG_SETINT flag:52 1
call FUNCID_ITEM_SET 40
call FUNCID_ITEMUSE_UNLOCK 0
call FUNCID_ITEMUSE_UNLOCK 2
call FUNCID_ITEMUSE_UNLOCK 7
call FUNCID_FLAG_SETINT flag:204 1
given:
)";

// The room's show, once the camera's tour is over: a warm light from above the doorway, the
// pillar turning, the elder's likeness put on the platform, the platform rising with a bell at its
// top and sinking back, five dark-red pools on the floor that fade in and stay, a chord and a swell
// of zoom blur. The hero leaves through the doorway. A light's direction points toward the light.
constexpr const char* k_show_script_start = R"(action 0
call FUNCID_WAIT_TICKS 150
call FUNCID_LIGHT_MAIN 0xFFFF8040 0.3 1.0 0.5
call FUNCID_LIGHT_EXTRA 0xFF304060 0xFF404040 0.0 1.0 0.0
call FUNCID_MESH_SPIN "pillar" 0.0 3.0 0.0
call FUNCID_ACTOR_ATTACH_MODEL 88 "platform" "map"
call FUNCID_MESH_MOVE "platform" 6.0 1.5 5.0 0.0 0.05
call FUNCID_WAIT_MESH_STOPPED "platform"
call FUNCID_SOUND_PLAY_AT 8 6.0 1.5 5.0
call FUNCID_MESH_MOVE "platform" 6.0 0.0 5.0 0.0 0.05
call FUNCID_WAIT_MESH_STOPPED "platform"
)";
constexpr const char* k_show_script_end = R"(call FUNCID_SOUND_PLAY 9 1024
call FUNCID_SCREEN_ZOOMBLUR 0.05 0.02
call FUNCID_WAIT_TICKS 30
call FUNCID_SCREEN_ZOOMBLUR 0.65 -0.02
call FUNCID_WAIT_TICKS 40
)";

// The elder's event, when the hero talks to it: the herb's icon over the pillar while it lasts, a
// greeting over its head, two pages with its name and face, the hero's answer, a choice, a gift in
// a message box, a sketch of the road that slides up and fades, a spark of the ring's light on the
// elder and a warm light beside it; its blessing then fills the hero's magic and boost gauges, and
// the gallery gains its fourth picture.
constexpr const char* k_talk_script_head = R"(action 0
call FUNCID_MESH_DROP 24 1 "pillar"
call FUNCID_ACTOR_POPUP 88 0x00FFE080 "Traveller!"
call FUNCID_ACTOR_EMOTION 88 1 1.2
call FUNCID_MESSAGE 88 0 -1 "Welcome to the forest road.\nFew pass this way now."
call FUNCID_WAIT_WINDOW
call FUNCID_MESSAGE 88 0 -1 "Will you hear what lies ahead?"
call FUNCID_WAIT_WINDOW
call FUNCID_MESSAGE 13 -1 -1 "I will, \a listens."
call FUNCID_WAIT_WINDOW
call FUNCID_CHOICE 320 200 "Hear the elder?" "Listen" "talk_yes" "Go on" "talk_no"
call FUNCID_WAIT_WINDOW
call FUNCID_MESSAGE_BOX 320.0 200.0 5 "The elder gives you a herb."
call FUNCID_WAIT_WINDOW
call FUNCID_PICTURE_SHOW "road" 256.0 200.0
call FUNCID_PICTURE_MOVE "road" 256.0 120.0 30 0 0
)";
constexpr const char* k_talk_script_tail =
    R"(call FUNCID_LIGHT_POINT 1 -2.0 1.5 7.0 0xFFC080 0xFFA060 0xFFC080 4.0 5.0 4.0 1.0 1.0 1.0 30 30 1
call FUNCID_WAIT_TICKS 60
call FUNCID_PICTURE_CLOSE "road"
call FUNCID_MESSAGE 88 0 -1 "Take my blessing for the road."
call FUNCID_WAIT_WINDOW
call FUNCID_WINDOW_RELEASE
call FUNCID_EVENT_TASK 2
call FUNCID_EVENT_TASK 1
call FUNCID_GALLERY_UNLOCK 3
)";

std::string talk_script()
{
    return std::string(k_talk_script_head) + "call FUNCID_EFFECT_ON_ACTOR " +
           std::to_string(DEMO_EFFECT_RING) + " 88 0.0 0.0 1.0 1.0 2\n" + k_talk_script_tail;
}

// The merchant and the smith greet the hero, give a gift on the first visit (flags 206 and 207)
// and open the shop and the blacksmith. The greeting's window is let go first: a message window
// outlives the script that opened it and would take every key once the shop has closed.
constexpr const char* k_merchant_script = R"(action 0
call FUNCID_MESSAGE 306 -1 -1 "Goods for the road, traveller."
call FUNCID_WAIT_WINDOW
call FUNCID_WINDOW_RELEASE
call FUNCID_FLAG_EQINT flag:206 1
SCRIPT_OP_JNE @open
call FUNCID_FLAG_SETINT flag:206 1
call FUNCID_GOLD_ADD 2000
open: call FUNCID_SHOP 0
)";
constexpr const char* k_smith_script = R"(action 0
call FUNCID_MESSAGE 307 -1 -1 "Bring me a blade and I will raise it."
call FUNCID_WAIT_WINDOW
call FUNCID_WINDOW_RELEASE
call FUNCID_FLAG_EQINT flag:207 1
SCRIPT_OP_JNE @open
call FUNCID_FLAG_SETINT flag:207 1
call FUNCID_GOLD_ADD 500
call FUNCID_FLAG_ADDINT flag:GF_DUSCA 20
open: call FUNCID_SHOP 4
)";

// The choice's two answers leave their mark in a flag.
constexpr const char* k_talk_yes_script = R"(action 0
call FUNCID_FLAG_SETINT flag:203 1
)";
constexpr const char* k_talk_no_script = R"(action 0
call FUNCID_FLAG_SETINT flag:203 2
)";

// The first room's dressing: a lens flare drifting across the room high above the doorway, glows
// at the crystal and the torch's flame, motes in the air for the visit, the platform's shadow on
// the floor and the ladder up the ledge.
std::string first_map_objects()
{
    char text[640];
    std::snprintf(text, sizeof text,
                  "call FUNCID_FOLLOWER -9.0 6.0 11.0 0.01 0.0 0.0 1800\n"
                  "call FUNCID_SPRITE 0 %.2f %.2f %.2f\n"
                  "call FUNCID_SPRITE 200 %.2f %.2f %.2f\n"
                  "call FUNCID_XX_PLAYER32 3600\n"
                  "call FUNCID_FLOOR_SHADOW \"platform\"\n"
                  "call FUNCID_MOVER %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.1f %.1f\n",
                  DEMO_CRYSTAL_POSITION[0], DEMO_CRYSTAL_HEIGHT, DEMO_CRYSTAL_POSITION[2],
                  DEMO_TORCH_POSITION[0], DEMO_TORCH_FLAME_HEIGHT, DEMO_TORCH_POSITION[2],
                  DEMO_LADDER_ENTRY[0], DEMO_LADDER_ENTRY[1], DEMO_LADDER_ENTRY[2], DEMO_LADDER_START[0],
                  DEMO_LADDER_START[1], DEMO_LADDER_START[2], DEMO_LADDER_END[0], DEMO_LADDER_END[1],
                  DEMO_LADDER_END[2], DEMO_LADDER_COMPASS, DEMO_LADDER_COMPASS);
    return text;
}

// Pick-ups thrown about beside the arrival for the hero to gather.
std::string first_map_pickups()
{
    std::string text;
    for (const std::int32_t item : DEMO_PICKUP_ITEMS) {
        char line[96];
        std::snprintf(line, sizeof line, "call FUNCID_ITEM_DROP %d %.2f %.2f %.2f\n", item,
                      DEMO_PICKUP_POSITION[0], DEMO_PICKUP_POSITION[1], DEMO_PICKUP_POSITION[2]);
        text += line;
    }
    return text;
}

std::string first_map_tail()
{
    return k_first_map_cast + first_map_objects() + first_map_pickups() + k_first_map_tour;
}

// The second room's weather and water: rain for 900 ticks after 60 with a ring where each drop
// lands, a fog bank, wakes across the pool at its surface, and the mirror floor under the hung
// bucket.
std::string second_map_objects()
{
    const float west = DEMO_POOL_CENTRE[0] - DEMO_POOL_HALF + 0.5f;
    const float east = DEMO_POOL_CENTRE[0] + DEMO_POOL_HALF - 0.5f;
    const float surface = DEMO_POOL_CENTRE[1] + DEMO_POOL_DEPTH;
    char text[384];
    std::snprintf(text, sizeof text,
                  "call FUNCID_SCRIPT_EFFECT 900 60 1\n"
                  "call FUNCID_XX_PLAYER29 600\n"
                  "call FUNCID_RIPPLE_LINE 6 20 30 %.2f %.2f %.2f 1.0 %.2f %.2f %.2f 1.5\n"
                  "call FUNCID_MIRROR_FLOOR\n",
                  west, surface, DEMO_POOL_CENTRE[2], east, surface, DEMO_POOL_CENTRE[2]);
    return text;
}

// The show with its pools laid between the platform's return and the chord.
std::string show_script()
{
    char hazards[96];
    std::snprintf(hazards, sizeof hazards, "call FUNCID_HAZARDS %.2f %.2f %.2f\n", DEMO_HAZARD_POSITION[0],
                  DEMO_HAZARD_POSITION[1], DEMO_HAZARD_POSITION[2]);
    return std::string(k_show_script_start) + hazards + k_show_script_end;
}

// The second map: a villager patrols across the pool, from the west of it to the east and back,
// and the stone turret west of the pool starts its volley. The hero goes back through the doorway.
std::string second_map_tail()
{
    const float west = DEMO_POOL_CENTRE[0] - DEMO_POOL_HALF - 1.5f;
    const float east = DEMO_POOL_CENTRE[0] + DEMO_POOL_HALF + 1.5f;
    const float z = DEMO_POOL_CENTRE[2];
    char text[768];
    std::snprintf(text, sizeof text,
                  "%s"
                  "call FUNCID_ACTOR_CREATE %d %d %.2f 0.0 %.2f 90.0\n"
                  "call FUNCID_ACTOR_PATROL %d %.2f %.2f %.2f %.2f 2.0\n"
                  "call FUNCID_ACTOR_CREATE %d %d %.2f 0.0 %.2f 90.0\n"
                  "call FUNCID_SCRIPT_START \"volley\"\n",
                  second_map_objects().c_str(), DEMO_WADER_CAST, DEMO_WADER_KEY, west, z - 1.0f,
                  DEMO_WADER_KEY, west, z - 1.0f, east, z + 1.0f, DEMO_TURRET_CAST, DEMO_TURRET_KEY,
                  DEMO_TURRET_POSITION[0], DEMO_TURRET_POSITION[2]);
    return text;
}

// The stone turret's volley along +x across the pool, one shot every 150 ticks in turn: a ball
// that bounces to rest, a wave skimming the floor that wakes the water, and a pod that never
// hatches, which the hero's swing bats away. Their effects carry no attack.
std::string volley_script()
{
    struct VolleyShot {
        int motion, effect;
        float height, rise, speed, drop, motion_a, motion_b;
    };
    constexpr VolleyShot shots[] = {
        {3, DEMO_EFFECT_TURRET_BALL, 1.3f, 0.6f, 0.15f, 0.01f, 0.0f, 0.0f},
        {6, DEMO_EFFECT_TURRET_WAVE, 0.2f, 0.0f, 0.08f, 0.0f, 0.2f, 0.0f},
        {9, DEMO_EFFECT_TURRET_POD, 1.3f, 0.6f, 0.12f, 0.01f, 0.0f, -1.0f},
    };
    std::string text = "action 0\nloop: ";
    for (const VolleyShot& shot : shots) {
        const float forward = std::sqrt(1.0f - shot.rise * shot.rise);
        char line[256];
        std::snprintf(
            line, sizeof line,
            "call FUNCID_ACTOR_SHOT %d %d %d %.2f %.2f %.2f %.2f %.2f 0.0 %.2f 0.0 %.3f 0.0 1.0 0 0 0 "
            "0.0 %.2f %.2f 0.0 0.0\ncall FUNCID_WAIT_TICKS 150\n",
            DEMO_TURRET_KEY, shot.motion, shot.effect, DEMO_TURRET_POSITION[0] + 0.6f, shot.height,
            DEMO_TURRET_POSITION[2], forward, shot.rise, shot.speed, shot.drop, shot.motion_a, shot.motion_b);
        text += line;
    }
    return text + "SCRIPT_OP_JUMP @loop\n";
}

// A few seconds after arriving, the hero finds the jade ring and learns of the first person of
// the people's topics.
constexpr const char* k_ring_script = R"(action 0
call FUNCID_WAIT_TICKS 180
call FUNCID_EVENT "JadeRing"
call FUNCID_TOPIC_KNOWN 86
)";

constexpr const char* k_first_map_title = "Forest Road";
constexpr const char* k_second_map_title = "Starting Room";

constexpr const char* k_nowhere_script = R"(action 0
SCRIPT_OP_YIELD
)";

// The wing of return's flight: warp point 0 lies in the first room, 2 and 7 in the second.
constexpr const char* k_warp_script = R"(action 0
call FUNCID_FLAG_EQINT flag:GF_WARP_POINT 0
SCRIPT_OP_JNE @first
call FUNCID_SCENE_CHANGE "s_10\s_1010\"
SCRIPT_OP_JUMP @done
first: call FUNCID_SCENE_CHANGE "s_11\s_1112\"
done: SCRIPT_OP_YIELD
)";

// A charm refused where the hero is powerless.
constexpr const char* k_refusal_script = R"(action 0
call FUNCID_MESSAGE 13 -1 -1 "It has no power here."
call FUNCID_WAIT_WINDOW
)";
// A scene the demo does not have, at the next id.
void add_placeholder(SceneSet& set)
{
    char path[16];
    std::snprintf(path, sizeof path, "%s%03zu\\", DEMO_UNUSED_SCENE_FOLDER, set.scenes.size());
    set.scenes.push_back({.path = path, .title = "Unused"});
}

// The list grows to the last arena: the arenas at their ids, placeholders between.
// The bosses' scenes (demo_bosses.h) take their placeholders' places; a boss's own arena is its
// stage's.
void add_arenas(SceneSet& set)
{
    const std::vector<DemoBossScene> bosses = demo_boss_scenes();
    std::vector<DemoTimeAttackStage> stages(demo_time_attack_stages().begin(),
                                            demo_time_attack_stages().end());
    std::ranges::sort(stages, {}, &DemoTimeAttackStage::id);
    const auto add_boss_scene = [&] {
        const auto boss = std::ranges::find(bosses, static_cast<int>(set.scenes.size()), &DemoBossScene::id);
        if (boss == bosses.end()) return false;
        set.scenes.push_back(boss->scene);
        return true;
    };
    for (const DemoTimeAttackStage& stage : stages) {
        while (static_cast<int>(set.scenes.size()) < stage.id) {
            if (add_boss_scene()) continue;
            add_placeholder(set);
        }
        set.scenes.push_back(demo_time_attack_scene(stage, bosses));
    }
    if (set.scenes.size() != static_cast<std::size_t>(DEMO_SCENE_COUNT))
        throw std::logic_error("the last arena is not the list's last scene");
}

// The halls follow the maps at their ids, placeholders between.
void add_halls(SceneSet& set)
{
    for (const DemoHall& hall : demo_halls()) {
        while (set.scenes.size() < static_cast<std::size_t>(hall.scene_id))
            add_placeholder(set);
        if (set.scenes.size() != static_cast<std::size_t>(hall.scene_id))
            throw std::logic_error("the hall " + std::string(hall.title) + " is not at its scene id");
        set.scenes.push_back(demo_hall_scene(hall));
    }
}

// A room's scripts with the road's beside them.
std::vector<SceneSetScript> with_road(int scene_id, const DemoRoadDoor* door,
                                      std::vector<SceneSetScript> scripts)
{
    for (SceneSetScript& script : demo_road_scripts(scene_id, 0, door))
        scripts.push_back(std::move(script));
    return scripts;
}

} // namespace

// Scene 0 stands for "no scene": a request for id 0 means none. Only a scene step with nothing
// requested enters it, and its script then ends at once.
SceneSet demo_scene_set()
{
    const DemoRoadDoor ledge_door = demo_room_ledge_door();
    SceneSet set;
    set.scenes = {
        {.path = "s_00\\s_0000\\",
         .start_script = k_nowhere_script,
         .title = "Nowhere",
         .scripts = {{"s_hane", k_warp_script}, {"s_NotUseItem", k_refusal_script}}},
        {.path = "title\\", .music = DEMO_TITLE_MUSIC, .title = "Title"},
        {.path = "demo1\\", .title = "Demo 1"},
        {.path = "demo2\\", .title = "Demo 2"},
        {.path = "demo3\\", .title = "Demo 3"},
        {.path = "demo4\\", .title = "Demo 4"},
        {.path = "demo5\\", .title = "Demo 5"},
        {.path = "demo6\\", .title = "Logo"},
        {.path = "s_10\\s_1010\\",
         .music = DEMO_ROOM_MUSIC,
         .reverb = 1,
         .start_script =
             demo_room_start_script(demo_room_second_style(), 2,
                                    second_map_tail() + demo_road_start(DEMO_SECOND_MAP_SCENE, nullptr)),
         .title = k_second_map_title,
         .info_text = "The room where the journey begins.",
         .map_x = 120,
         .map_y = 96,
         .scripts = with_road(DEMO_SECOND_MAP_SCENE, nullptr, {{"volley", volley_script()}})},
        {.path = "s_11\\s_1112\\",
         .music = DEMO_MAP_MUSIC,
         .start_script = demo_room_start_script(demo_room_first_style(), 1,
                                                std::string(k_hero_abilities) + k_hero_gifts +
                                                    demo_road_start(DEMO_FIRST_MAP_SCENE, &ledge_door) +
                                                    first_map_tail()),
         .title = k_first_map_title,
         .map_x = 360,
         .map_y = 250,
         .scripts = with_road(DEMO_FIRST_MAP_SCENE, &ledge_door,
                              {{"ring", k_ring_script},
                               {"show", show_script()},
                               {"talk", talk_script()},
                               {"talk_yes", k_talk_yes_script},
                               {"talk_no", k_talk_no_script},
                               {"shop", k_merchant_script},
                               {"smith", k_smith_script}})},
    };
    set.music = {
        {DEMO_MAP_MUSIC, "demo", 220.0},  {DEMO_TITLE_MUSIC, "title", 330.0},
        {DEMO_ROOM_MUSIC, "room", 262.0}, {DEMO_GAMEOVER_MUSIC, "gameover", 147.0},
        {DEMO_SHOP_MUSIC, "shop", 392.0},
    };
    add_halls(set);
    add_arenas(set);
    return set;
}
