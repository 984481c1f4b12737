#include "lib/demo_game_data.h"

#include "lib/dds_writer.h"
#include "lib/demo_bosses.h"
#include "lib/demo_effects.h"
#include "lib/demo_halls.h"
#include "lib/demo_images.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lib/demo_sprites.h"
#include "lib/demo_time_attack.h"
#include "lib/demo_trails.h"
#include "lib/hud_image_writer.h"
#include "lib/icon_writer.h"
#include "lib/menu_image_writer.h"
#include "lib/packed_writer.h"
#include "lib/table_writer.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr const char* k_font_family = "IPAPGothic";

// Behaviour kinds and spawn types of the cast records: the hero's frame and the people's kind 1;
// a friend, a neutral and an enemy.
constexpr std::int32_t k_kind_hero = 0;
constexpr std::int32_t k_kind_person = 1;
constexpr std::int32_t k_spawn_friend = 2;
constexpr std::int32_t k_spawn_neutral = 4;
constexpr std::int32_t k_spawn_enemy = 16;
// A record whose set-up row alone decides its side (the sentinel's).
constexpr std::int32_t k_spawn_set_up = 0;

// Item ids by kind, as the game's rules number them.
constexpr int k_first_shield = 6;
constexpr int k_first_armour = 12;
constexpr int k_first_ring = 18;
constexpr int k_first_magic = 72;
constexpr int k_kind_size = 6;

const std::array<const char*, k_kind_size> k_weapons = {"Short Sword", "Long Sword",  "Broad Sword",
                                                        "Rune Blade",  "Flame Brand", "Star Blade"};
const std::array<const char*, k_kind_size> k_shields = {"Wood Shield",  "Iron Shield",   "Kite Shield",
                                                        "Tower Shield", "Mirror Shield", "Star Shield"};
const std::array<const char*, k_kind_size> k_armours = {"Cloth Tunic", "Leather Vest", "Chain Mail",
                                                        "Scale Mail",  "Plate Mail",   "Star Mail"};
const std::array<const char*, k_kind_size> k_rings = {"Lamp Ring", "Ember Ring", "Frost Ring",
                                                      "Heal Ring", "Wind Ring",  "Life Ring"};
const std::array<const char*, k_kind_size> k_magic = {"Fire Tome", "Ice Tome", "Wind Tome",
                                                      "Fire Orb",  "Ice Orb",  "Wind Orb"};

// The camp menu's usable items and the statues, named after what they do; every other item of
// the tools' range is a herb.
struct NamedItem {
    int id;
    const char* name;
    const char* description;
};
constexpr NamedItem k_named_items[] = {
    {44, "Wing of Return", "Carries you back to a warp point you have found."},
    {45, "Region Map", "Shows the land and where you stand in it."},
    {46, "Swift Boots", "Lets you dash for a while."},
    {52, "Statue I", "A small stone figure, waiting for its plinth."},
    {53, "Statue II", "A figure of green stone, waiting for its plinth."},
    {54, "Statue III", "A figure of red stone, waiting for its plinth."},
    {55, "Statue IV", "A figure of white stone, waiting for its plinth."},
    {56, "Statue I (placed)", "The first figure stands on its plinth."},
    {57, "Statue II (placed)", "The second figure stands on its plinth."},
    {58, "Statue III (placed)", "The third figure stands on its plinth."},
    {59, "Statue IV (placed)", "The fourth figure stands on its plinth."},
    {60, "Mirror Shard", "Holds every foe about you still for a while."},
    {61, "Bell of Dread", "Its toll frightens the foes about you."},
    {63, "Life Fruit", "Raises your maximum HP for good."},
};

// The coins a thief knocks out of the purse, worth what they are named for, so that gathered they
// give back what it took: gold 78-83, dusca 30-33.
struct Coin {
    int id;
    const char* name;
    std::int32_t worth;
};
constexpr Coin k_coins[] = {{78, "Gold Coin", 1},   {79, "Five Gold", 5},      {80, "Ten Gold", 10},
                            {81, "Fifty Gold", 50}, {82, "Hundred Gold", 100}, {83, "Gold Bar", 500},
                            {30, "Dusca Chip", 1},  {31, "Five Dusca", 5},     {32, "Ten Dusca", 10},
                            {33, "Dusca Crown", 25}};

std::string icon_name(int item)
{
    char name[16];
    std::snprintf(name, sizeof name, "icon_%02d", item);
    return name;
}

ItemRecord item(int id)
{
    ItemRecord record;
    const int rank = id % k_kind_size;
    record.icon_name = icon_name(id);
    record.price = 100 * (rank + 1);
    if (id < k_first_shield) {
        record.name = k_weapons[rank];
        record.power = 2 * rank + 2;
    } else if (id < k_first_armour) {
        record.name = k_shields[rank];
        record.power = rank + 1;
    } else if (id < k_first_ring) {
        record.name = k_armours[rank];
        record.power = rank + 1;
    } else if (id < k_first_ring + k_kind_size) {
        record.name = k_rings[rank];
    } else if (id >= k_first_magic && id < k_first_magic + k_kind_size) {
        record.name = k_magic[rank];
    } else if (const NamedItem* named = std::ranges::find(k_named_items, id, &NamedItem::id);
               named != std::end(k_named_items)) {
        record.name = named->name;
        record.description = named->description;
    } else if (const Coin* coin = std::ranges::find(k_coins, id, &Coin::id); coin != std::end(k_coins)) {
        record.name = coin->name;
        record.value = coin->worth;
    } else {
        char name[32];
        std::snprintf(name, sizeof name, "Herb %02d", id);
        record.name = name;
        record.value = 30 + id; // what it heals
        record.price = 10 + id;
    }
    if (record.description.empty()) record.description = record.name + ", an item of the demo.";
    return record;
}

std::vector<std::uint8_t> item_table()
{
    std::vector<ItemRecord> items;
    for (int id = 0; id < DEMO_ITEM_COUNT; ++id)
        items.push_back(item(id));
    return item_table_build(items);
}

CastRecord hero_cast()
{
    CastRecord hero;
    hero.name = "CAST_BRAM";
    hero.display_name = "Bram";
    hero.hit_radius = 0.35f;
    hero.body_radius = 0.3f;
    hero.shadow_size = 0.6f;
    hero.view_radius = 8.0f;
    hero.walk_speed = 0.08f;
    hero.second_speed = 1.6f; // the run factor
    hero.jump_speed = 0.25f;
    hero.hit_height = 0.8f;
    hero.hit_half_height = 0.8f;
    hero.cast_number = DEMO_HERO_CAST;
    hero.behaviour_kind = k_kind_hero;
    hero.spawn_type = k_spawn_friend;
    hero.script_set = DEMO_HERO_SCRIPT_SET;
    return hero;
}

CastRecord person(int cast)
{
    CastRecord person;
    char name[16];
    std::snprintf(name, sizeof name, "CAST_P%02d", cast);
    person.name = name;
    person.display_name = std::string("Villager ") + std::to_string(cast);
    person.hit_radius = 0.35f;
    person.body_radius = 0.3f;
    person.foot_height = 0.3f; // the body's sphere clears the floor it stands on
    person.shadow_size = 0.6f;
    person.view_radius = 8.0f;
    person.hit_height = 0.8f;
    person.hit_half_height = 0.8f;
    person.cast_number = cast;
    person.behaviour_kind = k_kind_person;
    person.spawn_type = k_spawn_neutral;
    person.hit_points = 30;
    person.script_set = DEMO_VILLAGER_SCRIPT_SET;
    return person;
}

// The elder who speaks in the first map's event; its cast number gives its face set.
CastRecord speaker()
{
    CastRecord elder = person(DEMO_SPEAKER_CAST);
    elder.name = "CAST_ELDER";
    elder.display_name = DEMO_SPEAKER_NAME;
    return elder;
}

// The second room's stone turret: a person that never walks, on its own figure.
CastRecord turret()
{
    CastRecord turret = person(DEMO_TURRET_CAST);
    turret.name = "CAST_TURRET";
    turret.display_name = "Stone Turret";
    turret.walk_speed = 0.0f;
    turret.script_set = DEMO_TURRET_SCRIPT_SET;
    return turret;
}

// An enemy of its kind's cast, script set and figure, size and flight. The data browser shows its
// topic.
CastRecord enemy_cast(const DemoEnemyKind& kind)
{
    CastRecord enemy;
    enemy.name = kind.name;
    enemy.display_name = enemy.topic_name = kind.display_name ? kind.display_name : enemy.name.substr(5);
    enemy.topic_text = kind.topic;
    enemy.hit_radius = 0.4f * kind.size;
    enemy.body_radius = 0.3f * kind.size;
    enemy.shadow_size = 0.6f * kind.size;
    enemy.view_radius = 8.0f;
    enemy.hit_height = 0.4f * kind.size;
    enemy.hit_half_height = 0.4f * kind.size;
    enemy.walk_speed = 0.05f;
    enemy.cast_number = demo_cast_of(kind.kind);
    enemy.behaviour_kind = kind.kind;
    enemy.spawn_type = kind.set_up_enemy ? k_spawn_set_up : k_spawn_enemy;
    enemy.hit_points = 20; // the level stats of its enemy row replace it
    enemy.hover_height = kind.hover.hover_height;
    enemy.foot_height = kind.foot_height;
    enemy.script_set = kind.script_set;
    return enemy;
}

// The companion: the follower's figure and kind, a neutral the hero can talk to while it waits.
CastRecord companion()
{
    CastRecord ally = enemy_cast(demo_enemy_kind(72));
    ally.name = "CAST_COMPANION";
    ally.display_name = ally.topic_name = "Companion";
    ally.topic_text = "Asked, it walks with you from hall to hall, and its wounds go with it.";
    ally.cast_number = DEMO_COMPANION_CAST;
    ally.spawn_type = k_spawn_neutral;
    return ally;
}

// A person of the first map who keeps a shop.
CastRecord shopkeeper(int cast, const char* name, const char* topic)
{
    CastRecord keeper = person(cast);
    keeper.display_name = keeper.topic_name = name;
    keeper.topic_text = topic;
    return keeper;
}

// A boss's record: the data browser's boss category shows its topic.
CastRecord boss_cast(int cast, const char* name, const char* text)
{
    CastRecord boss = person(cast);
    boss.display_name = boss.topic_name = name;
    boss.topic_text = text;
    return boss;
}

// Casts 0-12 are people (7-11 GoBoss1's to GoBoss5's records, 12 GoBoss7's), 13 the hero, the enemies at
// their kinds' casts and people between them up to the elder; the companion before it; the merchant, the
// smith and the stone turret follow it, and people up to the later kinds' casts.
std::vector<std::uint8_t> cast_table()
{
    std::vector<CastRecord> casts;
    for (int i = 0; i < DEMO_CAST_COUNT; ++i)
        casts.push_back(person(i));
    casts[DEMO_HERO_CAST] = hero_cast();
    for (const DemoEnemyKind& kind : demo_enemy_kinds())
        casts.at(static_cast<std::size_t>(demo_cast_of(kind.kind))) = enemy_cast(kind);
    casts[DEMO_SPEAKER_CAST] = speaker();
    casts[DEMO_MERCHANT_CAST] = shopkeeper(DEMO_MERCHANT_CAST, "Merchant", "Sells what the road wears out.");
    casts[DEMO_SMITH_CAST] = shopkeeper(DEMO_SMITH_CAST, "Smith", "Raises a blade for gold and dusca.");
    casts[DEMO_TURRET_CAST] = turret();
    casts[DEMO_COMPANION_CAST] = companion();
    casts[DEMO_BOSS1_CAST] =
        boss_cast(DEMO_BOSS1_CAST, "Brisanne",
                  "A bronze giant who sleeps as stone. Her head turns after whoever wakes her.");
    casts[DEMO_BOSS2_CAST] =
        boss_cast(DEMO_BOSS2_CAST, "Tormol",
                  "A winged giant of grey-green stone. It hurls rocks that set a bridge's stones leaping.");
    casts[DEMO_BOSS3_CAST] =
        boss_cast(DEMO_BOSS3_CAST, "Quenhallo",
                  "A stone colossus that waits while its green creature hunts below the floor. Its shins "
                  "open to the blade once the creature is gone.");
    casts[DEMO_BOSS4_CAST] =
        boss_cast(DEMO_BOSS4_CAST, "Ormundy",
                  "A violet sea-beast that rises among a field of legs. Fire on its flank sacs staggers it.");
    casts[DEMO_BOSS5_CAST] = boss_cast(
        DEMO_BOSS5_CAST, "Vestrel",
        "A horned titan of the round arenas whose unseen legs shield the core under its chest. Only "
        "the Star Blade breaks them.");
    casts[DEMO_BOSS7_CAST] =
        boss_cast(DEMO_BOSS7_CAST, "Morthane",
                  "A masked giant floating over the last arenas, its great hands fighting for it. Strike its "
                  "ball back into its core.");
    return cast_table_build(casts);
}

// Each kind's row (kind - 3) holds its level stats and its blocks: a level-1 hero survives about
// ten of their blows, and a few kills bring its first level-up. Every defeat leaves gold, and often
// `dusca` and a herb.
constexpr std::array<float, 3> k_drop_chances = {100.0f, 60.0f, 40.0f};

EnemyRecord enemy_row(const DemoEnemyKind& kind)
{
    EnemyRecord row;
    row.default_level = demo_road_foe_level(kind.kind).value_or(kind.level);
    row.hp_scale = kind.hp_scale;
    row.attack_scale = kind.attack_scale;
    row.defence_scale = kind.defence_scale;
    row.exp_scale = demo_road_foe_exp_scale(kind.kind).value_or(kind.exp_scale);
    row.fourth_per_level = 0.5f;
    row.fourth_base = 1.0f;
    for (std::size_t i = 0; i < kind.drops.size(); ++i) {
        row.drop_items[i] = kind.drops[i];
        row.drop_chances[i] = k_drop_chances[i];
    }
    row.blood_colour = 0xFF802020;
    row.move = kind.move;
    row.hover = kind.hover;
    return row;
}

std::vector<std::uint8_t> enemy_table()
{
    std::vector<EnemyRecord> rows(static_cast<std::size_t>(demo_enemy_row_count()));
    for (const DemoEnemyKind& kind : demo_enemy_kinds())
        if (!kind.set_up_enemy) rows.at(static_cast<std::size_t>(kind.kind - 3)) = enemy_row(kind);
    return enemy_table_build(rows);
}

// One row per type: the bosses' (0-7: GoBoss1-5, a spare, GoBoss7, GoBoss8) and those the effects
// take their status from (8-12). GoBoss1's to GoBoss5's, GoBoss7's and GoBoss8's are their own, and the
// others are a plain first step until their boss or effect comes; the eruption tasks' (9) is their own,
// a mild strike.
std::vector<std::uint8_t> eex_table()
{
    constexpr std::size_t rows_count = 13, rising = 4, boss7 = 6, boss8 = 7, eruption = 9;
    std::vector<EexRecord> rows;
    for (std::size_t i = 0; i < rows_count; ++i) {
        const int step = i < rising ? static_cast<int>(i) + 1 : 1;
        const float scale = static_cast<float>(step);
        rows.push_back({500.0f * scale, 20.0f * scale, 10.0f * scale, 1.0f, 100.0f * scale, 1.0f, 10 * step});
    }
    // GoBoss1's to GoBoss5's, each in its arena. A boss's level weighs only in its reward: each
    // stands at the level of the hero its arena is made for and pays him, by its arena's scale, the
    // levels to the next arena's. Each strikes above the defence of the hero the road brings it, so
    // that its fight takes him below four fifths of his HP, and its HP sets how long it fights him.
    // Brisanne and Vestrel strike just above it. A blow of Tormol's costs that hero a tenth of his HP,
    // one of Quenhallo's a fifteenth, over a short fight: every blow he takes stops his swing, and a
    // longer fight would outlast the time of their arenas. At a tenth, Quenhallo's six or so blows
    // left him a third of his HP. A blow of the beast's costs its hero about a ninth of
    // his HP: it lands two to five in a fight, most of them with its breath, and eight would still
    // leave him standing; its HP is what its time-attack hero fells within his stage's time.
    constexpr struct {
        int arena;
        float max_hp, attack, defence, gold;
    } bosses[] = {{DEMO_BOSS1_ARENA_SCENE, 2400.0f, 140.0f, 12.0f, 600.0f},
                  {DEMO_BOSS2_ARENA_SCENE, 1800.0f, 196.0f, 14.0f, 800.0f},
                  {DEMO_BOSS3_ARENA_SCENE, 2000.0f, 189.0f, 14.0f, 900.0f},
                  {DEMO_BOSS4_ARENA_SCENE, 3600.0f, 222.0f, 16.0f, 1000.0f},
                  {DEMO_BOSS5_ARENA_SCENE, 4000.0f, 205.0f, 18.0f, 1500.0f}};
    for (std::size_t i = 0; i < std::size(bosses); ++i) {
        const DemoRoadStage& arena = *demo_road_stage(bosses[i].arena);
        rows[i] = {bosses[i].max_hp, bosses[i].attack, bosses[i].defence, 1.0f,
                   bosses[i].gold,   arena.exp_scale,  arena.hero.level};
    }
    // Morthane strikes above the defence of the last arena's hero: a blow takes more than a ninth of
    // his HP, so that the short runs, which take two, still cost him a fifth, and a run that takes
    // eight still leaves him standing.
    rows[boss7] = {3000.0f, 301.0f, 16.0f, 1.0f, 0.0f, 1.0f, 20};
    rows[boss8].max_hp = DEMO_BOSS8_HP;
    rows[eruption] = {300.0f, 12.0f, 6.0f, 1.0f, 0.0f, 1.0f, 4};
    return eex_table_build(rows);
}

// The first level steps are short, so the demo levels up within its first fights.
std::vector<std::uint8_t> game_table()
{
    GameRecord game;
    game.start_level = 1;
    game.fourth_factor = 1.0f;
    // Normal's divisor for a foe below the hero is mild: the road's mid-bosses stand at their first
    // levels and must still pay the hero who has outgrown them; a low foe's own small reward is what
    // keeps going back to grind from paying.
    game.exp_divisor_base = 1.05f;
    game.exp_bonus_base = 1.5f;
    game.enemy_hp = {20.0f, 3000.0f};
    game.enemy_attack = {5.0f, 250.0f};
    game.enemy_defence = {2.0f, 200.0f};
    game.enemy_exp = {4.0f, 2000.0f};
    game.player_hp = {60.0f, 999.0f};
    game.player_attack = {8.0f, 300.0f};
    game.player_defence = {4.0f, 250.0f};
    game.player_exp_step = {10.0f, 5000.0f};
    return game_table_build(game);
}

// An arrow pointing up and left, white with a dark rim, inside its 32 x 32 image.
DdsPixels cursor_image()
{
    return dds_pattern(32, 32, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const std::uint32_t sum = x + y;
        if (x >= 22 || y >= 22 || sum >= 26) return 0;
        return x == 0 || y == 0 || sum >= 24 ? 0xFF202020 : 0xFFFFFFFF;
    });
}

// Clear in the middle, darkening toward the rim: the hero's light in a dark scene.
DdsPixels light_image()
{
    return dds_pattern(128, 128, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float dx = (static_cast<float>(x) - 63.5f) / 64.0f;
        const float dy = (static_cast<float>(y) - 63.5f) / 64.0f;
        const float dark = std::fmin(1.0f, std::sqrt(dx * dx + dy * dy) * 1.25f);
        return static_cast<std::uint32_t>(dark * 255.0f) << 24;
    });
}

DdsPixels icon_image(std::uint32_t argb)
{
    return dds_pattern(32, 32, [argb](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const bool rim = x < 2 || y < 2 || x > 29 || y > 29;
        return rim ? 0xFF000000 : argb;
    });
}

void add_packed(std::vector<ArchiveSource>& files, const char* path, const std::vector<std::uint8_t>& table)
{
    files.push_back({path, packed_build(table)});
}

// An icon for every item, coloured by its kind, so every pick-up and menu entry shows its own.
std::uint32_t icon_colour(int item)
{
    const struct {
        int first;
        std::uint32_t colour;
    } kinds[] = {
        {0, 0xFFC0C0D0}, // weapons
        {k_first_shield, 0xFF8060A0},
        {k_first_armour, 0xFF60A060},
        {k_first_ring, 0xFFF0D040},
        {24, 0xFF60D060}, // restoratives
        {30, 0xFFD0B0E0}, // dusca
        {34, 0xFFFF6060}, // power-ups
        {40, 0xFF70B0B0}, // other usable items
        {k_first_magic, 0xFFE04020},
        {78, 0xFFFFE040}, // gold
    };
    std::uint32_t colour = kinds[0].colour;
    for (const auto& kind : kinds)
        if (item >= kind.first) colour = kind.colour;
    return colour;
}

void add_icons(std::vector<ArchiveSource>& files)
{
    std::vector<std::pair<std::string, std::uint32_t>> icons = {
        {"dusca", 0xFFE0C000},
        {"jewel_00", 0xFF40A0F0},
        {"jewel_01", 0xFFF04080},
        {"jewel_02", 0xFF40F080},
    };
    for (int id = 0; id < DEMO_ITEM_COUNT; ++id)
        icons.emplace_back(icon_name(id), icon_colour(id));
    for (const auto& [name, colour] : icons)
        for (ArchiveSource& file : item_icon_files(name, icon_image(colour)))
            files.push_back(std::move(file));
}

// The pieces a defeated body throws, in the 16-bit format the image table loads them with.
void add_debris(std::vector<ArchiveSource>& files)
{
    for (int piece = 0; piece < DEMO_DEBRIS_COUNT; ++piece) {
        const auto shade = static_cast<std::uint32_t>(0x60 + 0x08 * piece);
        const DdsPixels pixels =
            dds_pattern(16, 16, [shade](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
                const bool corner = (x < 3 || x > 12) && (y < 3 || y > 12);
                return corner ? 0 : 0xFF000000 | shade << 16 | (shade / 2) << 8 | shade / 3;
            });
        char path[64];
        std::snprintf(path, sizeof path, "data\\image\\debris\\debris%03d.dds", piece);
        files.push_back({path, dds_build(DdsFormat::A1R5G5B5, std::span(&pixels, 1))});
    }
}

// A configuration of its own, destroyed after the lookup, so the process keeps no font data.
std::optional<std::filesystem::path> font_file_of_family(const char* family)
{
    std::optional<std::filesystem::path> file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    FcChar8* path = nullptr;
    if (fonts && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

} // namespace

std::vector<ArchiveSource> demo_game_files()
{
    std::vector<ArchiveSource> files;
    add_packed(files, "data\\misc\\castinfo.dat.z", cast_table());
    add_packed(files, "data\\misc\\enemyinfo.dat.z", enemy_table());
    add_packed(files, "data\\misc\\invinfo.dat.z", item_table());
    add_packed(files, "data\\misc\\gameinfo.dat.z", game_table());
    add_packed(files, "data\\misc\\eex.dat.z", eex_table());
    for (ArchiveSource& file : scene_set_archive_files(demo_scene_set()))
        files.push_back(std::move(file));
    const DdsPixels cursor = cursor_image();
    const DdsPixels light = light_image();
    files.push_back({"data\\image\\cursor.dds", dds_build(DdsFormat::A1R5G5B5, std::span(&cursor, 1))});
    files.push_back({"data\\image\\light0.dds", dds_build(DdsFormat::A4R4G4B4, std::span(&light, 1))});
    for (ArchiveSource& file : demo_window_images())
        files.push_back(std::move(file));
    for (ArchiveSource& file : demo_room_files())
        files.push_back(std::move(file));
    for (ArchiveSource& file : demo_hall_files())
        files.push_back(std::move(file));
    for (ArchiveSource& file : demo_boss_files())
        files.push_back(std::move(file));
    for (ArchiveSource& file : demo_time_attack_files())
        files.push_back(std::move(file));
    files.push_back(demo_ripple_image());
    files.push_back(demo_gauge_bar_image());
    for (ArchiveSource& file : demo_footprint_images())
        files.push_back(std::move(file));
    for (ArchiveSource& file : demo_decal_images())
        files.push_back(std::move(file));
    for (ArchiveSource& file : demo_flame_images())
        files.push_back(std::move(file));
    for (ArchiveSource& file : hud_image_files())
        files.push_back(std::move(file));
    const std::vector<ArchiveSource>& camp_images = menu_camp_image_files();
    files.insert(files.end(), camp_images.begin(), camp_images.end());
    for (ArchiveSource& file : menu_item_picture_files())
        files.push_back(std::move(file));
    for (ArchiveSource& file : menu_topic_picture_files())
        files.push_back(std::move(file));
    for (ArchiveSource& file : menu_shop_image_files())
        files.push_back(std::move(file));
    for (ArchiveSource& file : demo_trail_files())
        files.push_back(std::move(file));
    for (ArchiveSource& file : demo_effect_files())
        files.push_back(std::move(file));
    add_icons(files);
    add_debris(files);
    return files;
}

std::optional<std::filesystem::path> demo_game_font_file()
{
    return font_file_of_family(k_font_family);
}

bool demo_copy_game_font(const std::filesystem::path& folder)
{
    const std::optional<std::filesystem::path> font = demo_game_font_file();
    if (!font) {
        std::fprintf(stderr, "demo: the font family %s is not installed\n", k_font_family);
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder / "release", error);
    std::filesystem::copy_file(*font, folder / "release" / "im02.dt",
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}
