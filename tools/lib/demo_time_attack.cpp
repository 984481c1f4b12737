#include "lib/demo_time_attack.h"

#include "game/g_game_flags.h"
#include "game/g_rules.h"
#include "lib/demo_game_data.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The heroes grow with the stages, as a player's would along the road to each foe, each strong
// enough to win its fight in a minute or two; the last two bosses take the Star Blade, the one
// sword that breaks their guards.
//
// Brisanne meets the hero the road brings to her, his level and the gear a player has there, with a
// few herbs: a blow set for the road's hero, whom a stronger one would outgrow, serves the time
// attack as well. Morthane's hero has the road's level and the Star Blade his arena hands him, in
// the stage before's shield, armour and ring: in the road's own gear a run that took ten of the
// giant's blows felled him. Tormol and Quenhallo strike the road's heroes hard, and every
// blow taken stops the hero's swing: their heroes bring the Flame Brand, to fell them within the
// stage's shorter time.
constexpr DemoHero road_hero(std::int32_t level, std::int32_t weapon, std::int32_t herbs)
{
    return {.level = level,
            .weapon = weapon,
            .shield = DEMO_MERCHANT_SHIELD,
            .armour = DEMO_MERCHANT_ARMOUR,
            .ring = DEMO_WIND_RING_ITEM,
            .herbs = herbs};
}

// The last stages' heroes: the demo's best shield, armour and ring, all raised, and a sword at its
// highest level.
constexpr DemoHero best_geared_hero(std::int32_t level, std::int32_t weapon)
{
    return {.level = level,
            .weapon = weapon,
            .weapon_level = 3,
            .shield = DEMO_ITEM_MIRROR_SHIELD,
            .armour = DEMO_ITEM_PLATE_MAIL,
            .gear_level = 3,
            .ring = DEMO_ITEM_LIFE_RING,
            .herbs = 5};
}

constexpr DemoTimeAttackStage k_stages[] = {
    {.row = 1,
     .id = 69,
     .path = "s_20\\s_2199\\",
     .boss = "Pomrel 1",
     .foe = "the element-shifting brute",
     .hall = DEMO_STAMP_HALL_SCENE,
     .hero = {.level = 10,
              .weapon = DEMO_ITEM_LONG_SWORD,
              .weapon_level = 2,
              .shield = DEMO_ITEM_IRON_SHIELD,
              .armour = DEMO_ITEM_LEATHER_VEST,
              .gear_level = 1,
              .herbs = 3},
     .cue = DEMO_CUE_BRUTE},
    {.row = 2,
     .id = DEMO_BOSS1_ARENA_SCENE,
     .path = demo_boss_gate(DEMO_BOSS1_ARENA_SCENE).arena_path,
     .boss = "Brisanne",
     .foe = "the statue giant",
     .hero = road_hero(30, DEMO_MERCHANT_SWORD, 3),
     .cue = DEMO_CUE_STATUE},
    {.row = 3,
     .id = 108,
     .path = "s_33\\s_3399\\",
     .boss = "Oswinde 1",
     .foe = "the arena duellist in its first court",
     .hall = DEMO_DUEL_COURT_SCENE,
     .hero = {.level = 30,
              .weapon = DEMO_ITEM_BROAD_SWORD,
              .weapon_level = 2,
              .shield = DEMO_ITEM_KITE_SHIELD,
              .armour = DEMO_ITEM_CHAIN_MAIL,
              .gear_level = 1,
              .herbs = 3},
     .cue = DEMO_CUE_DUELLIST},
    {.row = 4,
     .id = 128,
     .path = "s_35\\s_3599\\",
     .boss = "Fesker",
     .foe = "the court's warden",
     .hall = DEMO_SEALED_COURT_SCENE,
     .hero = {.level = 32,
              .weapon = DEMO_ITEM_BROAD_SWORD,
              .weapon_level = 3,
              .shield = DEMO_ITEM_KITE_SHIELD,
              .armour = DEMO_ITEM_CHAIN_MAIL,
              .gear_level = 2,
              .herbs = 3},
     .cue = DEMO_CUE_WARDEN},
    {.row = 5,
     .id = DEMO_BOSS2_ARENA_SCENE,
     .path = demo_boss_gate(DEMO_BOSS2_ARENA_SCENE).arena_path,
     .boss = "Tormol",
     .foe = "the winged giant",
     .hero = {.level = 44,
              .weapon = DEMO_ITEM_FLAME_BRAND,
              .weapon_level = 3,
              .shield = DEMO_ITEM_KITE_SHIELD,
              .armour = DEMO_ITEM_CHAIN_MAIL,
              .gear_level = 2,
              .ring = DEMO_ITEM_HEAL_RING,
              .herbs = 3},
     .cue = DEMO_CUE_BRIDGE},
    {.row = 6,
     .id = DEMO_BOSS3_ARENA_SCENE,
     .path = demo_boss_gate(DEMO_BOSS3_ARENA_SCENE).arena_path,
     .boss = "Quenhallo",
     .foe = "the colossus",
     .hero = {.level = 44,
              .weapon = DEMO_ITEM_FLAME_BRAND,
              .weapon_level = 3,
              .shield = DEMO_ITEM_TOWER_SHIELD,
              .armour = DEMO_ITEM_SCALE_MAIL,
              .gear_level = 2,
              .ring = DEMO_ITEM_HEAL_RING,
              .herbs = 4},
     .cue = DEMO_CUE_COLOSSUS},
    {.row = 7,
     .id = 142,
     .path = "s_40\\s_4099\\",
     .boss = "Bexwan",
     .foe = "the segmented burrower",
     .hall = DEMO_BURROW_PIT_SCENE,
     .hero = {.level = 40,
              .weapon = DEMO_ITEM_RUNE_BLADE,
              .weapon_level = 3,
              .shield = DEMO_ITEM_TOWER_SHIELD,
              .armour = DEMO_ITEM_SCALE_MAIL,
              .gear_level = 2,
              .ring = DEMO_ITEM_HEAL_RING,
              .herbs = 4},
     .cue = DEMO_CUE_BURROWER},
    {.row = 8,
     .id = DEMO_BOSS4_ARENA_SCENE,
     .path = demo_boss_gate(DEMO_BOSS4_ARENA_SCENE).arena_path,
     .boss = "Ormundy",
     .foe = "the sea-beast",
     // Strong enough to fell the beast before its first breath ends: a beast left below a quarter of
     // its HP then may grab the hero for a sky fall longer than the stage's time.
     .hero = {.level = 48,
              .weapon = DEMO_ITEM_RUNE_BLADE,
              .weapon_level = 3,
              .shield = DEMO_ITEM_TOWER_SHIELD,
              .armour = DEMO_ITEM_SCALE_MAIL,
              .gear_level = 3,
              .ring = DEMO_ITEM_HEAL_RING,
              .herbs = 4},
     .cue = DEMO_CUE_BEAST},
    {.row = 9,
     .id = 174,
     .path = "s_50\\s_5099\\",
     .boss = "Death Wyvorn",
     .foe = "the three-member group",
     .hall = DEMO_SKY_ARENA_SCENE,
     .hero = {.level = 44,
              .weapon = DEMO_ITEM_FLAME_BRAND,
              .weapon_level = 2,
              .shield = DEMO_ITEM_MIRROR_SHIELD,
              .armour = DEMO_ITEM_PLATE_MAIL,
              .gear_level = 2,
              .ring = DEMO_ITEM_HEAL_RING,
              .herbs = 5},
     .cue = DEMO_CUE_TRIO},
    {.row = 10,
     .id = 188,
     .path = "s_50\\s_5199\\",
     .boss = "Drummet Ozz Brennakolt",
     .foe = "the guarded sentinel",
     .hall = DEMO_SENTINEL_HALL_SCENE,
     .hero = {.level = 46,
              .weapon = DEMO_ITEM_FLAME_BRAND,
              .weapon_level = 3,
              .shield = DEMO_ITEM_MIRROR_SHIELD,
              .armour = DEMO_ITEM_PLATE_MAIL,
              .gear_level = 3,
              .ring = DEMO_ITEM_HEAL_RING,
              .herbs = 5},
     .cue = DEMO_CUE_SENTINEL,
     .overview = true},
    {.row = 11,
     .id = 196,
     .path = "s_53\\s_5399\\",
     .boss = "Kelmathe",
     .foe = "the mirror sorcerer",
     .hall = DEMO_MIRROR_RING_SCENE,
     .hero = {.level = 50,
              .weapon = DEMO_ITEM_FLAME_BRAND,
              .weapon_level = 3,
              .shield = DEMO_ITEM_MIRROR_SHIELD,
              .armour = DEMO_ITEM_PLATE_MAIL,
              .gear_level = 3,
              .ring = DEMO_ITEM_HEAL_RING,
              .herbs = 5},
     .cue = DEMO_CUE_MIRROR},
    {.row = 12,
     .id = 206,
     .path = "s_55\\s_5599\\",
     .boss = "Oswinde 2",
     .foe = "the lane champion",
     .hall = DEMO_CHAMPIONS_LANE_SCENE,
     .hero = best_geared_hero(52, DEMO_ITEM_FLAME_BRAND),
     .cue = DEMO_CUE_LANE},
    {.row = 13,
     .id = 213,
     .path = "s_60\\s_6099\\",
     .boss = "Pomrel 2",
     .foe = "the barrage guardian",
     .hall = DEMO_BULWARK_HALL_SCENE,
     .hero = best_geared_hero(54, DEMO_ITEM_FLAME_BRAND),
     .cue = DEMO_CUE_BASTION},
    {.row = 14,
     .id = DEMO_BOSS5_ARENA_SCENE,
     .path = demo_boss_gate(DEMO_BOSS5_ARENA_SCENE).arena_path,
     .boss = "Vestrel",
     .foe = "the titan",
     .hero = best_geared_hero(56, ITEM_STAR_BLADE),
     .cue = DEMO_CUE_TITAN},
    {.row = 15,
     .id = DEMO_BOSS7_ARENA_SCENE,
     .path = demo_boss_gate(DEMO_BOSS7_ARENA_SCENE).arena_path,
     .boss = "Morthane",
     .foe = "the masked giant",
     .hero = best_geared_hero(60, ITEM_STAR_BLADE),
     .cue = DEMO_CUE_GIANT},
};
static_assert(std::size(k_stages) == 15);

std::string set_flag(int flag, int value)
{
    return "call FUNCID_FLAG_SETINT flag:" + std::to_string(flag) + " " + std::to_string(value) + "\n";
}

// A piece of equipment held, worn in the slot's flag, at its upgrade level.
std::string wear(int item, int slot_flag, int level)
{
    return set_flag(item, 1) + set_flag(slot_flag, item) + "call FUNCID_EQUIP_LEVEL " + std::to_string(item) +
           " " + std::to_string(level) + "\n";
}

// Outside a time attack (a boss's arena in the story) the hero stays as the road made it. The level
// comes last, so that the hero starts with the HP its gear and level give.
std::string stage_hero_lines(const DemoHero& hero)
{
    std::string text =
        "call FUNCID_FLAG_EQINT flag:" + std::to_string(GF_TIME_ATTACK) + " 0\nSCRIPT_OP_JNE @story_hero\n";
    text += wear(hero.weapon, GF_WEAPON, hero.weapon_level) + wear(hero.shield, GF_SHIELD, hero.gear_level) +
            wear(hero.armour, GF_ARMOUR, hero.gear_level);
    if (hero.ring >= 0)
        text += set_flag(hero.ring, 1) + "call FUNCID_RING_SET_AT 0 " + std::to_string(hero.ring) + "\n";
    if (hero.herbs > 0)
        text += set_flag(DEMO_STAGE_HERB, hero.herbs) + "call FUNCID_ITEM_SET " +
                std::to_string(DEMO_STAGE_HERB) + "\n";
    text += set_flag(GF_DASH, 1) + set_flag(GF_DOUBLE_JUMP, 1);
    text += "call FUNCID_PLAYER_LEVEL " + std::to_string(hero.level) + "\n";
    return text + "call FUNCID_SCRIPT_START \"retry\"\nstory_hero:\n";
}

const DemoHall& stage_hall(const DemoTimeAttackStage& stage)
{
    const auto halls = demo_halls();
    const auto hall = std::ranges::find(halls, stage.hall, &DemoHall::scene_id);
    if (hall == halls.end() || hall->fight == nullptr)
        throw std::logic_error(std::string("no mid-boss fight for the stage ") + stage.boss);
    return *hall;
}

// An arena's walls stand above the blink leapers' drift (the sentinel's escort is one): unseen at
// their leap's top, their push carries them on toward a spot that may lie beyond a wall, and over
// a wall of a plain hall's height they would land out of every blade's reach.
constexpr float k_arena_wall_height = 6.0f;

// The overview: the eye high over the arena's south wall, looking at its middle, which takes in
// the whole floor.
constexpr MapCameraDesc overview_camera()
{
    MapCameraDesc camera = demo_room_camera();
    camera.target = {.mode = 0, .fixed_point = {0.0f, 0.0f, 0.0f}};
    camera.eye = {.mode = 0, .fixed_point = {0.0f, 26.0f, -DEMO_ROOM_HALF - 4.0f}};
    return camera;
}
constexpr MapCameraDesc k_overview_cameras[] = {overview_camera()};

// The hall's floor, props, foes and cameras in the arena's folder, its doorways closed by stone gates.
MapSet arena_map(const DemoTimeAttackStage& stage)
{
    const DemoRoomStyle style = demo_room_arena_style(stage.path);
    DemoHall hall = stage_hall(stage);
    hall.wall_height = std::max(hall.wall_height, k_arena_wall_height);
    if (stage.overview) hall.cameras = k_overview_cameras;
    std::vector<DemoHallProp> props(hall.props.begin(), hall.props.end());
    props.push_back({DEMO_STONEGATE_MODEL, "gate", {-DEMO_ROOM_HALF, 0.0f, 0.0f}});
    if (hall.east) props.push_back({DEMO_STONEGATE_MODEL, "gate", {DEMO_ROOM_HALF, 0.0f, 0.0f}});
    hall.path = stage.path;
    hall.stem = style.stem.c_str();
    hall.props = props;
    MapSet map = demo_hall_map(hall);
    map.exits = std::vector<MapExitDesc>{};
    // A stage is fought through; the hall's save point stays on the road.
    std::erase_if(*map.objects,
                  [](const MapObjectDesc& object) { return object.model_path == MAP_SAVE_POINT_MODEL; });
    return map;
}

// The battle held from the hero's arrival: the stage's cue, the hall's opening of the fight, then its
// wait for the fight's end, after which the stage ends.
std::string mid_boss_fight(const DemoTimeAttackStage& stage)
{
    const DemoHallFight& fight = *stage_hall(stage).fight;
    return set_flag(GF_BATTLE, 1) + DEMO_ROAD_CUE_START + fight.opening + fight.ending;
}

SceneSetScene mid_boss_scene(const DemoTimeAttackStage& stage)
{
    const DemoRoomStyle style = demo_room_arena_style(stage.path);
    return {.path = stage.path,
            .music = DEMO_ROOM_MUSIC,
            .start_script =
                demo_room_start_script(style, stage.id, stage_hero_lines(stage.hero) + mid_boss_fight(stage)),
            .title = stage.boss,
            .scripts = {{"retry", DEMO_RETRY_POINT_SCRIPT}, demo_road_cue_script(stage.cue)}};
}

// The boss's scene with the hero's lines between the room's loading and the fight.
SceneSetScene boss_scene(const DemoTimeAttackStage& stage, const std::vector<DemoBossScene>& bosses)
{
    const auto boss = std::ranges::find(bosses, stage.id, &DemoBossScene::id);
    if (boss == bosses.end())
        throw std::logic_error(std::string("no boss scene for the stage ") + stage.boss);
    SceneSetScene scene = boss->scene;
    std::string& script = scene.start_script;
    if (!script.ends_with(boss->fight))
        throw std::logic_error("a boss's start script does not end with its fight");
    script.insert(script.size() - boss->fight.size(), stage_hero_lines(stage.hero));
    return scene;
}

} // namespace

std::span<const DemoTimeAttackStage> demo_time_attack_stages()
{
    return k_stages;
}

const DemoTimeAttackStage* demo_time_attack_stage(int scene)
{
    const auto stage = std::ranges::find(k_stages, scene, &DemoTimeAttackStage::id);
    return stage == std::end(k_stages) ? nullptr : stage;
}

SceneSetScene demo_time_attack_scene(const DemoTimeAttackStage& stage,
                                     const std::vector<DemoBossScene>& bosses)
{
    return stage.hall == 0 ? boss_scene(stage, bosses) : mid_boss_scene(stage);
}

std::vector<ArchiveSource> demo_time_attack_files()
{
    std::vector<ArchiveSource> files;
    for (const DemoTimeAttackStage& stage : k_stages) {
        if (stage.hall == 0) continue;
        map_set_archive_files(arena_map(stage), files);
        demo_room_add_sky(demo_room_arena_style(stage.path), files);
    }
    return files;
}
