// The demo's sprites and sounds: the hero's script set 12 with its walk, run, stand, jump and
// defeat actions, the image archives that scene entry preloads (6-17) drawn as simple figures
// in eight directions, and the two sound tables with the effects they name.
#pragma once

#include "lib/archive_writer.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int DEMO_HERO_SCRIPT_SET = 12;
inline constexpr int DEMO_HERO_IMAGES = 13;
// The ticks of the hero's swing before the next may start: in the air, how often the air combo's
// swings can lift him. The swing then follows through for its end ticks, and all the while keeps
// him from jumping.
inline constexpr int DEMO_HERO_SWING_TICKS = 8;
inline constexpr int DEMO_HERO_SWING_END_TICKS = 8;
// The jump's take-off frames: the ticks from a jump's press, on the floor or in the air, to its
// take-off.
inline constexpr int DEMO_HERO_TAKE_OFF_TICKS = 3;
inline constexpr int DEMO_FIRST_PRELOADED_IMAGES = 6;
inline constexpr int DEMO_LAST_PRELOADED_IMAGES = 17;
// The people's script set (the hero's actions) and figure, among the preloaded archives.
inline constexpr int DEMO_VILLAGER_SCRIPT_SET = 26;
inline constexpr int DEMO_VILLAGER_IMAGES = 6;
// The enemies' script sets and figures are their kinds' (demo_enemies.h).

// Each figure is told apart by its colours and its mark: the hero's hair, the villagers' hats,
// the enemies' horns, round ears, wings, a shell on the back, a crest or a tail.
enum class FigureMark : std::uint8_t { hair, hat, horns, ears, wings, shell, crest, tail, blade, eye };
struct DemoFigure {
    int archive;        // the image archive it is drawn into
    std::uint32_t body; // ARGB of the tunic, or the hide
    std::uint32_t skin; // ARGB of the head
    FigureMark mark;
};
// The stone turret's script set and its figure, a block of stone with a barrel, among the
// preloaded archives.
inline constexpr int DEMO_TURRET_SCRIPT_SET = 25;
inline constexpr int DEMO_TURRET_IMAGES = 16;
inline constexpr int DEMO_LEVEL_UP_SOUND = 5;
// The first map's show script rings a bell at the raised platform and then sounds a chord.
inline constexpr int DEMO_SHOW_POINT_SOUND = 8;
inline constexpr int DEMO_SHOW_SOUND = 9;
// The first of the four footstep sounds of the floor (surface 1), the ramp (6), the ledge (8) and
// of wading, whose first is also the splash.
inline constexpr int DEMO_FOOTSTEP_FLOOR = 44;
inline constexpr int DEMO_FOOTSTEP_RAMP = 32;
inline constexpr int DEMO_FOOTSTEP_LEDGE = 40;
inline constexpr int DEMO_FOOTSTEP_WADING = 48;
// The menus' map opening.
inline constexpr int DEMO_MENU_MAP_SOUND = 106;
// An enemy's surprise, and the toad's hop.
inline constexpr int DEMO_SURPRISE_SOUND = 110;
inline constexpr int DEMO_HOP_SOUND = 344;
// A fading enemy's shimmer.
inline constexpr int DEMO_VANISH_SOUND = 339;
// The dive bomber's slam, a hatching egg and the flung fall's cry; the last is the last of the
// demo's effect sounds.
inline constexpr int DEMO_SLAM_SOUND = 333;
inline constexpr int DEMO_HATCH_SOUND = 362;
inline constexpr int DEMO_FLUNG_CRY_SOUND = 397;
// The fuse bomb's blast.
inline constexpr int DEMO_BLAST_SOUND = 291;
// The champion's landing ring, the caller's spell and a blink leaper's blink.
inline constexpr int DEMO_RING_SOUND = 245;
inline constexpr int DEMO_SPELL_SOUND = 279;
inline constexpr int DEMO_BLINK_SOUND = 377;
// The mid-boss's vanish and its aura, and the brute's landing.
inline constexpr int DEMO_VANISH_BURST_SOUND = 231;
inline constexpr int DEMO_AURA_SOUND = 232;
inline constexpr int DEMO_BRUTE_LANDING_SOUND = 277;
// The mid-bosses' calls: the burrower's surfacing, its burrow and its rage, the brute's eruptions
// and the guardian's barrage.
inline constexpr int DEMO_SURFACING_SOUND = 248;
inline constexpr int DEMO_BURROW_SOUND = 249;
inline constexpr int DEMO_RAGE_SOUND = 337;
inline constexpr int DEMO_ERUPTION_SOUND = 267;
inline constexpr int DEMO_BARRAGE_SOUND = 282;
// The lane champion's calls: its summons' hum, its dive's landing and its flight's bounces.
inline constexpr int DEMO_SUMMON_SOUND = 288;
inline constexpr int DEMO_DIVE_LANDING_SOUND = 396;
inline constexpr int DEMO_BOUNCE_SOUND = 402;

// An enemy kind's actions (demo_enemies.h): the shared ones and its own, without the images line.
struct DemoEnemyKind;
std::string demo_enemy_actions(const DemoEnemyKind& enemy);
// The calls the enemies' and the bosses' shots both play by number.
inline constexpr int DEMO_SHARED_SHOT_SOUNDS[] = {116, 125, 145, 221, 264};
// GoBoss1's own: its defeat, its shots, its ribbons and its heavy shot's call.
inline constexpr int DEMO_BOSS1_SOUNDS[] = {113, 114, 115, 117, 118, 119, 120, 292};
// GoBoss2's own: its far throw, a rock's landing, a struck tile, its pick-up, its landings' quake,
// its stamp's blow and hum and its throw.
inline constexpr int DEMO_BOSS2_SOUNDS[] = {123, 124, 126, 127, 140, 193, 229, 239, 247};
// GoBoss3's own, but for 140 and 145, which its row shares with the winged giant and the shots:
// among them the creature's summon (138), the seekers' call (139), the quake and wake (449, 150) and
// the colossus's defeat sparks (151).
inline constexpr int DEMO_BOSS3_SOUNDS[] = {86,  128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138,
                                            139, 141, 142, 143, 144, 146, 147, 148, 150, 151, 152, 449};

// GoBoss4's own, but for 125, 134, 292 and 113, which its row shares: the snout's strike (154), the
// roar (156), a fist's and a claw's landing (157, 167), the reach (158), a crumbling leg (159), a
// swept leg (160), the emergence and its end (161, 162), the catch (163), a platform's blow (164),
// the recovery (166), the roar's beats (328) and an eruption (349).
inline constexpr int DEMO_BOSS4_SOUNDS[] = {154, 156, 157, 158, 159, 160, 161,
                                            162, 163, 164, 166, 167, 328, 349};

// GoBoss5's own, but for 193, which its defeat shares with the winged giant: the spreads' call
// (170), the charge's (171), the sky call's (172), the lightning's beat (173), the homing fireballs'
// (174), the leap's landing (176), the charge's end and the leap's rise (177), the slams (178), the
// fan (180), the legs breaking (185), the roar (186), the grab's pull (187), a storm's and a
// spread's bolt (188), a lightning strike (189), the sweep (190), the rage's gathering (191), the
// stomp and the last slam (192), the final burst (194), the collapse (195) and the hold (196).
inline constexpr int DEMO_BOSS5_SOUNDS[] = {170, 171, 172, 173, 174, 175, 176, 177, 178, 180, 185,
                                            186, 187, 188, 189, 190, 191, 192, 194, 195, 196};

// GoBoss7's own, the 28 of its row but for 221, which the ring throwers share: its hands' and its
// body's calls, among them the opening (210), the onslaught (216), the grab (222, 223) and the
// defeat (224).
inline constexpr int DEMO_BOSS7_SOUNDS[] = {200, 201, 202, 203, 204, 205, 206, 207, 208,
                                            209, 210, 211, 212, 213, 214, 215, 216, 217,
                                            218, 219, 220, 222, 223, 224, 225, 226, 227};

// The script set, the image archives, the effect table and its WAV files, as the archive holds them.
std::vector<ArchiveSource> demo_sprite_files();
std::vector<ArchiveSource> demo_sound_files();
// "release\music\bgmdef.txt": the demo's music table (demo_scenes.h), the ids its scenes play.
std::string demo_music_table();

// The demo room's event scripts: "data\map\demo\fade.xso" takes a lock, fades to a dusk colour,
// waits for game flag 200 and fades back; "data\map\demo\flag.xso" sets the flag after a while.
inline constexpr int DEMO_EVENT_FLAG = 200;
std::vector<ArchiveSource> demo_event_files();
