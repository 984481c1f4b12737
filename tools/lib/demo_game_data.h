// The demo's game data: the five data tables, the scene set (its list and start scripts), the
// fixed images the game draws with, the window pictures, the demo room's maps, the effect data,
// the item icons, and the game's font file. Small, but every table is complete, so the game
// starts on it as on a full data set.
#pragma once

#include "lib/archive_writer.h"
#include "lib/demo_enemies.h"

#include <filesystem>
#include <optional>
#include <vector>

inline constexpr int DEMO_ITEM_COUNT = 90;
// The gear the demo's heroes wear, as the rules number the items (the Star Blade is the game's
// ITEM_STAR_BLADE, game/g_rules.h).
inline constexpr int DEMO_ITEM_SHORT_SWORD = 0, DEMO_ITEM_LONG_SWORD = 1, DEMO_ITEM_BROAD_SWORD = 2,
                     DEMO_ITEM_RUNE_BLADE = 3, DEMO_ITEM_FLAME_BRAND = 4;
inline constexpr int DEMO_ITEM_IRON_SHIELD = 7, DEMO_ITEM_KITE_SHIELD = 8, DEMO_ITEM_TOWER_SHIELD = 9,
                     DEMO_ITEM_MIRROR_SHIELD = 10;
inline constexpr int DEMO_ITEM_LEATHER_VEST = 13, DEMO_ITEM_CHAIN_MAIL = 14, DEMO_ITEM_SCALE_MAIL = 15,
                     DEMO_ITEM_PLATE_MAIL = 16;
inline constexpr int DEMO_ITEM_HEAL_RING = 21, DEMO_ITEM_LIFE_RING = 23;
// The merchant's gear, what the first gold buys: the heavier sword, shield and armour.
inline constexpr int DEMO_MERCHANT_SWORD = DEMO_ITEM_RUNE_BLADE;
inline constexpr int DEMO_MERCHANT_SHIELD = DEMO_ITEM_TOWER_SHIELD;
inline constexpr int DEMO_MERCHANT_ARMOUR = DEMO_ITEM_SCALE_MAIL;
inline constexpr int DEMO_DEBRIS_COUNT = 15; // the pieces a defeated body throws
inline constexpr int DEMO_HERO_CAST = 13;
// The enemies take their kinds' casts (demo_enemies.h): the slime (kind 3) the first of them.
inline constexpr int DEMO_FIRST_ENEMY_CAST = demo_cast_of(3);
inline constexpr int DEMO_SLIME_CAST = DEMO_FIRST_ENEMY_CAST;
inline constexpr int DEMO_WOLF_CAST = demo_cast_of(5);
inline constexpr int DEMO_BAT_CAST = demo_cast_of(10);
inline constexpr int DEMO_GOLEM_CAST = demo_cast_of(18);
inline constexpr int DEMO_TOAD_CAST = demo_cast_of(21);
// The first map's shopkeepers, people past the enemies' casts whose talks open the shop and the
// blacksmith.
inline constexpr int DEMO_MERCHANT_CAST = 89;
inline constexpr int DEMO_SMITH_CAST = 90;
// The second room's stone turret, a still person of the table with a figure of its own, which lobs
// its volley across the pool.
inline constexpr int DEMO_TURRET_CAST = 91;
// GoBoss1's record: the data browser's boss category shows its topic.
inline constexpr int DEMO_BOSS1_CAST = 7;
// GoBoss2's to GoBoss5's and GoBoss7's records, beside it.
inline constexpr int DEMO_BOSS2_CAST = 8;
inline constexpr int DEMO_BOSS3_CAST = 9;
inline constexpr int DEMO_BOSS4_CAST = 10;
inline constexpr int DEMO_BOSS5_CAST = 11;
inline constexpr int DEMO_BOSS7_CAST = 12;
// The companion, a person of the follower's figure until it is asked to follow the hero: the
// second ally (its HP bar drawn above it while it follows), whose follow flag is ally flag 277.
inline constexpr int DEMO_COMPANION_CAST = 86;
inline constexpr int DEMO_COMPANION_FOLLOWS_FLAG = 277;
// People up to the champion's cast, the last of the enemies' casts.
inline constexpr int DEMO_CAST_COUNT = demo_cast_of(83) + 1;
// The elder of the first map's event: cast 88 speaks with face set 2 (image archive 156).
inline constexpr int DEMO_SPEAKER_CAST = 88;
inline constexpr int DEMO_SPEAKER_FACE_ARCHIVE = 156;
inline constexpr const char* DEMO_SPEAKER_NAME = "Elder Maro";

// The tables, the scene list and start scripts, the images, the demo room's files, the effect
// data and the item icons, as the archive holds them.
std::vector<ArchiveSource> demo_game_files();
// The installed file of the proportional Japanese gothic font the demo copies, found through
// fontconfig by its family; nothing when it is not installed.
std::optional<std::filesystem::path> demo_game_font_file();
// Copies the proportional Japanese gothic font, found through fontconfig by its family, to
// "release\im02.dt" in the folder; false when it is not installed or cannot be copied.
bool demo_copy_game_font(const std::filesystem::path& folder);
