// The demo's effects, all placed in the demo room by its ".sef" file: a torch whose endless
// flame sends up sparks and casts a warm light spot on the floor, a fountain whose sparks attack
// for the enemies' side, fall, hit the floor and splash there, a slowly turning ring with a
// band that scrolls through its texture frames, and a spinning crystal drawn from an animated
// effect mesh. The effect ids keep clear of every id the game starts by number.
#pragma once

#include "lib/archive_writer.h"
#include "lib/dds_writer.h"
#include "lib/effect_writer.h"
#include "lib/map_writer.h"
#include "lib/qmo_writer.h"

#include <cstdint>
#include <vector>

inline constexpr std::int32_t DEMO_EFFECT_TORCH = 200;
inline constexpr std::int32_t DEMO_EFFECT_FOUNTAIN = 201;
inline constexpr std::int32_t DEMO_EFFECT_SPLASH = 202; // where a fountain spark hits
inline constexpr std::int32_t DEMO_EFFECT_RING = 287;
inline constexpr std::int32_t DEMO_EFFECT_CRYSTAL = 289;
// The effects the game starts by number where actors meet water: the splashes of the hero and of
// the others as they go in or out, and the ripple on the hero's matrix while it wades.
inline constexpr std::int32_t DEMO_EFFECT_SPLASH_HERO = 156;
inline constexpr std::int32_t DEMO_EFFECT_SPLASH_OTHER = 166;
inline constexpr std::int32_t DEMO_EFFECT_HERO_RIPPLE = 161;
inline constexpr std::int32_t DEMO_WATER_EFFECTS[] = {DEMO_EFFECT_SPLASH_HERO, DEMO_EFFECT_SPLASH_OTHER,
                                                      DEMO_EFFECT_HERO_RIPPLE};
// The effects the game starts by number about the hero: a glow for its magic's charge levels and
// their sparkles, a ring for the full boost gauge and the boost, and a wave on the floor where a
// plunge lands.
inline constexpr std::int32_t DEMO_HERO_GLOW_EFFECTS[] = {28, 29, 30, 5, 6, 7, 221, 222, 223, 257, 258, 259};
inline constexpr std::int32_t DEMO_HERO_RING_EFFECTS[] = {353, 387};
inline constexpr std::int32_t DEMO_PLUNGE_WAVE_EFFECTS[] = {12, 9};
// The fights' effects the game starts by number: a small spark for an enemy's surprise, a blow
// and a pick-up taken, and a ring about the hero for a power-up, its ailments' auras and the boost.
inline constexpr std::int32_t DEMO_SPARK_EFFECTS[] = {37, 151, 164};
inline constexpr std::int32_t DEMO_HERO_AURA_EFFECTS[] = {100, 137, 138, 139, 140, 265, 266, 267};
// The hero's casts start one of these by their magic type: sparks thrown out all round, each an
// attack of the caster's side.
inline constexpr std::int32_t DEMO_CAST_EFFECTS[] = {240, 241, 242};
// The hero's cast bolts: a glowing core of 90 ticks whose sparks strike for the caster's side
// (20 the homing bolt, 21 the bouncing one with its light), the small burst where they end (2 and
// 4), and the fire wave's flame puff.
inline constexpr std::int32_t DEMO_BOLT_EFFECTS[] = {20, 21};
inline constexpr std::int32_t DEMO_BURST_EFFECTS[] = {2, 4};
inline constexpr std::int32_t DEMO_EFFECT_FLAME_PUFF = 293;
// The second room's stone turret's volley: the bouncing ball, the floor wave and the pod. Each
// ends after its life, ending its shot with it, and none attacks: the volley hurts no one.
inline constexpr std::int32_t DEMO_EFFECT_TURRET_BALL = 206;
inline constexpr std::int32_t DEMO_EFFECT_TURRET_WAVE = 294;
inline constexpr std::int32_t DEMO_EFFECT_TURRET_POD = 296;
// The enemies' effects the game starts by number: the shimmer a fading enemy wears, and the
// burrower's spit, whose small sparks strike for the enemies' side.
inline constexpr std::int32_t DEMO_EFFECT_VANISH = 304;
inline constexpr std::int32_t DEMO_EFFECT_SPIT = 190;
// The ring a dive bomber's slam leaves on the floor.
inline constexpr std::int32_t DEMO_EFFECT_SLAM_RING = 313;
// What the enemies' and the bosses' shots both start by number: a spark trail's small puff, a
// landing's shock that strikes, and cores that strike while they live, each living at least as long
// as its shot flies (a shot's core, a larger orb slow enough to reach the hero, a pod, a thrown
// body and a sub-shot's core).
inline constexpr std::int32_t DEMO_EFFECT_TRAIL_PUFF = 39;
inline constexpr std::int32_t DEMO_EFFECT_LANDING_SHOCK = 83;
inline constexpr std::int32_t DEMO_EFFECT_SHOT_CORE = 91;
inline constexpr std::int32_t DEMO_EFFECT_STRIKING_ORB = 109;
inline constexpr std::int32_t DEMO_EFFECT_STRIKING_POD = 133;
inline constexpr std::int32_t DEMO_EFFECT_THROWN_BODY = 246;
inline constexpr std::int32_t DEMO_EFFECT_SUB_SHOT_CORE = 398;
inline constexpr std::int32_t DEMO_SHARED_SHOT_EFFECTS[] = {
    DEMO_EFFECT_TRAIL_PUFF,   DEMO_EFFECT_LANDING_SHOCK, DEMO_EFFECT_SHOT_CORE,    DEMO_EFFECT_STRIKING_ORB,
    DEMO_EFFECT_STRIKING_POD, DEMO_EFFECT_THROWN_BODY,   DEMO_EFFECT_SUB_SHOT_CORE};
// A boss's death burst: a violet flash and a puff that swell and fade at a point of its body.
inline constexpr std::int32_t DEMO_EFFECT_BOSS_BURST = 64;
// GoBoss1's effects: its two shots' glowing orbs of 150 ticks, whose light strikes for the enemies'
// side, its ribbons' hop flash and warning mark, and its defeat's bursts.
inline constexpr std::int32_t DEMO_EFFECT_BOSS1_ORB_A = 107;
inline constexpr std::int32_t DEMO_EFFECT_BOSS1_ORB_B = 108;
inline constexpr std::int32_t DEMO_EFFECT_RIBBON_FLASH = 110;
inline constexpr std::int32_t DEMO_EFFECT_RIBBON_MARK = 111;
inline constexpr std::int32_t DEMO_EFFECT_BOSS1_BURST = 280;
// GoBoss2's effects: the rocks falling beside the bridge and the rain's sheet over it, both
// striking; its thrown rocks (the held rock thrown, and the far throw's), striking while they fly;
// a rock's impact; its eyes' short glow; its stamp's shock ring, striking; the rock it holds; and
// the flash of the statue set where it fell. A rock, held or thrown, lasts until its effect is told
// to stop.
inline constexpr std::int32_t DEMO_EFFECT_FALLING_ROCKS = 59;
inline constexpr std::int32_t DEMO_EFFECT_ROCK_RAIN = 286;
inline constexpr std::int32_t DEMO_EFFECT_THROWN_ROCK = 92;
inline constexpr std::int32_t DEMO_EFFECT_FAR_ROCK = 98;
inline constexpr std::int32_t DEMO_EFFECT_ROCK_IMPACT = 93;
inline constexpr std::int32_t DEMO_EFFECT_EYE_GLOW = 94;
inline constexpr std::int32_t DEMO_EFFECT_STAMP_RING = 95;
inline constexpr std::int32_t DEMO_EFFECT_HELD_ROCK = 96;
inline constexpr std::int32_t DEMO_EFFECT_STATUE_FLASH = 274;
// GoBoss3's effects: the creature's green spatter, its shock ahead and its sweep behind (both
// striking), the colossus's call of its seekers, the creature's glow, its dive splash, the surfacing
// splash and dirt, the exit's sparks (striking, started for the hero's side, so they fell the
// guards), the statue's flash (the winged giant's), a defeat spark and the seekers' strike on an
// actor.
inline constexpr std::int32_t DEMO_EFFECT_GREEN_SPATTER = 90;
inline constexpr std::int32_t DEMO_EFFECT_SHOCK_AHEAD = 129;
inline constexpr std::int32_t DEMO_EFFECT_SWEEP_BEHIND = 130;
inline constexpr std::int32_t DEMO_EFFECT_SEEKER_CALL = 132;
inline constexpr std::int32_t DEMO_EFFECT_CREATURE_GLOW = 134;
inline constexpr std::int32_t DEMO_EFFECT_DIVE_SPLASH = 135;
inline constexpr std::int32_t DEMO_EFFECT_SURFACING_SPLASH = 210;
inline constexpr std::int32_t DEMO_EFFECT_SURFACING_DIRT = 214;
inline constexpr std::int32_t DEMO_EFFECT_EXIT_SPARKS = 215;
inline constexpr std::int32_t DEMO_EFFECT_BOSS3_STATUE_FLASH = 279;
inline constexpr std::int32_t DEMO_EFFECT_DEFEAT_SPARK = 281;
inline constexpr std::int32_t DEMO_EFFECT_SEEKER_STRIKE = 209;
// GoBoss3's colossus's attacks: the glow riding its reaching fist in the charge (striking) and the
// held arm's glow, both lasting until told to stop; the wind-up flares; a vent's muzzle flash; the
// violet bolt of its fans and sweeps and the orb's burst bolt, both of 240 ticks; the homing orb of
// 120 ticks; a storm's rock of 60 ticks (bolts, orb and rock striking); and the rocks' impact dust.
inline constexpr std::int32_t DEMO_EFFECT_CHARGE_GLOW = 86;
inline constexpr std::int32_t DEMO_EFFECT_ARM_GLOW = 217;
inline constexpr std::int32_t DEMO_EFFECT_WIND_UP_FLARES[] = {127, 128};
inline constexpr std::int32_t DEMO_EFFECT_VENT_FLASH = 131;
inline constexpr std::int32_t DEMO_EFFECT_VIOLET_BOLT = 211;
inline constexpr std::int32_t DEMO_EFFECT_BURST_BOLT = 213;
inline constexpr std::int32_t DEMO_EFFECT_HOMING_ORB = 212;
inline constexpr std::int32_t DEMO_EFFECT_STORM_ROCK = 216;
inline constexpr std::int32_t DEMO_EFFECT_ROCK_DUST = 218;
// GoBoss4's effects: its defeat's explosion burst; the breath's violet mist (120 ticks, striking); a
// cluster's dirt burst; a leg's crumble; the recovery's dust ring; the reach's palm glow (striking);
// the burst's glow, lasting until the emergence's end tells it to stop; the emergence's spray; the
// claw's, the fist's and the snout's shock rings (striking); a small violet puff; the shaft's grey
// stone slab (scenery) and its red-rimmed slab, whose particles lie on the -x side of its origin, so
// that a half-turned one lies on +x (both lasting 600 ticks, fading once told to stop); and a stone
// burst where a slab strikes.
inline constexpr std::int32_t DEMO_EFFECT_BOSS4_BURST = 66;
inline constexpr std::int32_t DEMO_EFFECT_BREATH_MIST = 68;
inline constexpr std::int32_t DEMO_EFFECT_CLUSTER_DIRT = 69;
inline constexpr std::int32_t DEMO_EFFECT_LEG_CRUMBLE = 70;
inline constexpr std::int32_t DEMO_EFFECT_DUST_RING = 71;
inline constexpr std::int32_t DEMO_EFFECT_PALM_GLOW = 72;
inline constexpr std::int32_t DEMO_EFFECT_BURST_GLOW = 84;
inline constexpr std::int32_t DEMO_EFFECT_EMERGENCE_SPRAY = 85;
inline constexpr std::int32_t DEMO_EFFECT_CLAW_RING = 224;
inline constexpr std::int32_t DEMO_EFFECT_FIST_RING = 225;
inline constexpr std::int32_t DEMO_EFFECT_SNOUT_RING = 226;
inline constexpr std::int32_t DEMO_EFFECT_VIOLET_PUFF = 229;
inline constexpr std::int32_t DEMO_EFFECT_STONE_SLAB = 283;
inline constexpr std::int32_t DEMO_EFFECT_RIMMED_SLAB = 284;
inline constexpr std::int32_t DEMO_EFFECT_STONE_BURST = 285;
// GoBoss5's effects: the fireballs' spark trail; the spreads' and the storm's slowing bolt
// (striking); the rage's red burst; a storm strike's mark; the charge's stomp ring (striking); the
// rage's gathering glow; its red aura, also the catch's burst at the hero; the grab's pulling swirl
// on the floor; the hold's flat vortex in the sky; a slam's burst (striking); the sweep's arc
// (striking); a lightning strike (striking); the sky call's flares; the roar's burst; the fan's
// floating orb (striking); the leap's trail; the charge's horn glow (striking); the defeat's burst,
// its rising pillar and its final burst (striking); the homing fireball (striking); the ring round
// its feet; the legs' blast cone toward -z (striking) and their shattering; and the wide dark
// vortex of the second phase, rising 20 from its origin, which its boss holds at scale 7 from 15
// below the floor. Those its boss holds in a slot last until they are told to stop, then fade.
inline constexpr std::int32_t DEMO_EFFECT_SPARK_TRAIL = 73;
inline constexpr std::int32_t DEMO_EFFECT_SLOWING_BOLT = 74;
inline constexpr std::int32_t DEMO_EFFECT_RED_BURST = 75;
inline constexpr std::int32_t DEMO_EFFECT_STORM_MARK = 76;
inline constexpr std::int32_t DEMO_EFFECT_STOMP_RING = 77;
inline constexpr std::int32_t DEMO_EFFECT_GATHERING_GLOW = 78;
inline constexpr std::int32_t DEMO_EFFECT_RED_AURA = 79;
inline constexpr std::int32_t DEMO_EFFECT_PULLING_SWIRL = 80;
inline constexpr std::int32_t DEMO_EFFECT_SKY_VORTEX = 81;
inline constexpr std::int32_t DEMO_EFFECT_SLAM_BURST = 82;
inline constexpr std::int32_t DEMO_EFFECT_SWEEP_ARC = 231;
inline constexpr std::int32_t DEMO_EFFECT_LIGHTNING_STRIKE = 232;
inline constexpr std::int32_t DEMO_EFFECT_SKY_FLARE = 233;
inline constexpr std::int32_t DEMO_EFFECT_ROAR_BURST = 234;
inline constexpr std::int32_t DEMO_EFFECT_FLOATING_ORB = 236;
inline constexpr std::int32_t DEMO_EFFECT_LEAP_TRAIL = 237;
inline constexpr std::int32_t DEMO_EFFECT_HORN_GLOW = 238;
inline constexpr std::int32_t DEMO_EFFECT_DEFEAT_BURST = 271;
inline constexpr std::int32_t DEMO_EFFECT_RISING_PILLAR = 272;
inline constexpr std::int32_t DEMO_EFFECT_FINAL_BURST = 273;
inline constexpr std::int32_t DEMO_EFFECT_HOMING_FIREBALL = 275;
inline constexpr std::int32_t DEMO_EFFECT_FEET_RING = 276;
inline constexpr std::int32_t DEMO_EFFECT_BLAST_CONE = 277;
inline constexpr std::int32_t DEMO_EFFECT_LEGS_SHATTER = 278;
inline constexpr std::int32_t DEMO_EFFECT_DARK_VORTEX = 282;
// GoBoss7's effects: the ice floor's melt; the hands' shock ring about the origin (striking); a
// flame torn from its arms (striking, 340 ticks); the knuckles' sparks and trails (striking); the
// heavy bolt (striking); a ground strike (striking); the fingertip glow and the wrist's charge; the
// ice bolt (striking) and its trail; the vents' glow, held; the trap's vortex (160 ticks); the crest's
// glow, held; the core's burst (striking); the draining wisp, which does not strike; the grab's
// burst; the ball (striking, 260 ticks); a ground burst (striking); the defeat's burst; and the puffs
// its shots' motions start. Those it holds until told to stop fade out then.
inline constexpr std::int32_t DEMO_EFFECT_ICE_MELT = 203;
inline constexpr std::int32_t DEMO_EFFECT_SHOCK_RING = 230;
inline constexpr std::int32_t DEMO_EFFECT_ARM_FLAME = 239;
inline constexpr std::int32_t DEMO_EFFECT_KNUCKLE_SPARKS = 245;
inline constexpr std::int32_t DEMO_EFFECT_KNUCKLE_TRAIL = 397;
inline constexpr std::int32_t DEMO_EFFECT_HEAVY_BOLT = 325;
inline constexpr std::int32_t DEMO_EFFECT_GROUND_STRIKE = 326;
inline constexpr std::int32_t DEMO_EFFECT_FINGER_GLOW = 330;
inline constexpr std::int32_t DEMO_EFFECT_WRIST_CHARGE = 331;
inline constexpr std::int32_t DEMO_EFFECT_ICE_BOLT = 336;
inline constexpr std::int32_t DEMO_EFFECT_VENT_GLOW = 339;
inline constexpr std::int32_t DEMO_EFFECT_ICE_TRAIL = 343;
inline constexpr std::int32_t DEMO_EFFECT_TRAP_VORTEX = 344;
inline constexpr std::int32_t DEMO_EFFECT_CREST_GLOW = 345;
inline constexpr std::int32_t DEMO_EFFECT_CORE_BURST = 346;
inline constexpr std::int32_t DEMO_EFFECT_VIOLET_WISP = 347;
inline constexpr std::int32_t DEMO_EFFECT_GRAB_BURST = 348;
inline constexpr std::int32_t DEMO_EFFECT_STRUCK_BALL = 349;
inline constexpr std::int32_t DEMO_EFFECT_GROUND_BURST = 350;
inline constexpr std::int32_t DEMO_EFFECT_GIANT_DEFEAT = 390;
inline constexpr std::int32_t DEMO_EFFECT_GIANT_SHOT_PUFFS[] = {243, 329, 335, 340, 342};
// The effects the shooters and the hoverers start by number: the flame aura, also the flame shots'
// body, whose sparks strike for the enemies' side; the mine layer's puff and its mine; the fountain's
// falling drop; the layer's egg, living past its hatch; the droppers' slow shot; the diver's auras
// while it dives or strikes and while it flies, and its feather puff.
// All but the puffs, the egg and the auras strike.
inline constexpr std::int32_t DEMO_EFFECT_FLAME_AURA = 170;
inline constexpr std::int32_t DEMO_EFFECT_MINE_PUFF = 196;
inline constexpr std::int32_t DEMO_EFFECT_MINE = 307;
inline constexpr std::int32_t DEMO_EFFECT_FALLING_DROP = 319;
inline constexpr std::int32_t DEMO_EFFECT_EGG = 195;
inline constexpr std::int32_t DEMO_EFFECT_DROPPED_SHOT = 199;
inline constexpr std::int32_t DEMO_EFFECT_DIVE_AURA = 207;
inline constexpr std::int32_t DEMO_EFFECT_FLIGHT_AURA = 208;
inline constexpr std::int32_t DEMO_EFFECT_FEATHER_PUFF = 305;
// The effects the turrets, the touch bodies and the strikers start by number: the twin shooter's
// and the cannon's bolt body, the archer's arrow body and its sparkle trail, the fire breather's
// cone of flame and the fuse bomb's blast. All but the trail strike.
inline constexpr std::int32_t DEMO_EFFECT_BOLT_BODY = 168;
inline constexpr std::int32_t DEMO_EFFECT_ARROW_TRAIL = 204;
inline constexpr std::int32_t DEMO_EFFECT_ARROW_BODY = 205;
inline constexpr std::int32_t DEMO_EFFECT_FLAME_CONE = 193;
inline constexpr std::int32_t DEMO_EFFECT_BLAST = 136;
// The effects the duelists and the wraith start by number: the retaliator's short fan of striking
// sparks, the wraith's pale orb that strikes as it flies and the pale mist about it, which does not.
inline constexpr std::int32_t DEMO_EFFECT_STRIKE_SPARKS = 191;
inline constexpr std::int32_t DEMO_EFFECT_PALE_ORB = 192;
inline constexpr std::int32_t DEMO_EFFECT_PALE_MIST = 178;
// The effects the later kinds start by number: the champion's ring shot, which strikes, and its
// trail; the pouncer's dust under its fall; the caller's spell glow above it and the fire its spell
// drops, which strikes; the sorcerer's striking bursts; the swooper's striking flash and the blades
// of its fan, which strike.
inline constexpr std::int32_t DEMO_EFFECT_RING_SHOT = 11;
inline constexpr std::int32_t DEMO_EFFECT_RING_TRAIL = 38;
inline constexpr std::int32_t DEMO_EFFECT_POUNCE_DUST = 87;
inline constexpr std::int32_t DEMO_EFFECT_SPELL_GLOW = 162;
inline constexpr std::int32_t DEMO_EFFECT_FALLING_FIRE = 247;
inline constexpr std::int32_t DEMO_EFFECT_SORCERER_BURST = 312;
inline constexpr std::int32_t DEMO_EFFECT_SWOOP_FLASH = 320;
inline constexpr std::int32_t DEMO_EFFECT_FAN_BLADE = 321;
// The effects of the sky trio, the sealed foes and the brute: the mid-boss's aura, which strikes
// while it lasts, and its vanish burst; the trio's blast over the arena's centre, their ring shots,
// the second's homing shots with their trail, the dive's impact and the solo's volley, all striking
// but the trail; the brute's landing dust; the mirror mage's ring shots, which strike, and the mark
// it leaves on the hero.
inline constexpr std::int32_t DEMO_EFFECT_MIDBOSS_AURA = 104;
inline constexpr std::int32_t DEMO_EFFECT_VANISH_BURST = 300;
inline constexpr std::int32_t DEMO_EFFECT_CENTRE_BLAST = 188;
inline constexpr std::int32_t DEMO_EFFECT_TRIO_RING_SHOT = 253;
inline constexpr std::int32_t DEMO_EFFECT_HOMING_SHOT = 171;
inline constexpr std::int32_t DEMO_EFFECT_HOMING_TRAIL = 40;
inline constexpr std::int32_t DEMO_EFFECT_DIVE_IMPACT = 391;
inline constexpr std::int32_t DEMO_EFFECT_SOLO_VOLLEY = 189;
inline constexpr std::int32_t DEMO_EFFECT_BRUTE_LANDING = 249;
inline constexpr std::int32_t DEMO_EFFECT_MIRROR_RING_SHOT = 183;
inline constexpr std::int32_t DEMO_EFFECT_MIRROR_MARK = 182;
// The effects of the three mid-bosses: the burrower's spark stream, striking for the enemies'
// side, the ring of sand its breach throws up, and its bolt's and heavy bolt's striking cores; the
// brute's fan core, striking, and the eruption of its rings and lines with the flash beside it, both
// striking; the guardian's bouncing ember, its meteor, the pillar of its sweep and its side shot's
// core, all striking.
inline constexpr std::int32_t DEMO_EFFECT_SPARK_STREAM = 142;
inline constexpr std::int32_t DEMO_EFFECT_SAND_RING = 141;
inline constexpr std::int32_t DEMO_EFFECT_COIL_BOLT = 367;
inline constexpr std::int32_t DEMO_EFFECT_COIL_HEAVY_BOLT = 251;
inline constexpr std::int32_t DEMO_EFFECT_FAN_CORE = 54;
inline constexpr std::int32_t DEMO_EFFECT_ERUPTION = 120;
inline constexpr std::int32_t DEMO_EFFECT_ERUPTION_FLASH = 122;
// The eruption and its flash are ids the game's own eruption task starts.
inline constexpr std::int32_t DEMO_ERUPTION_EFFECTS[] = {DEMO_EFFECT_ERUPTION, DEMO_EFFECT_ERUPTION_FLASH};
inline constexpr std::int32_t DEMO_EFFECT_BOUNCING_EMBER = 370;
inline constexpr std::int32_t DEMO_EFFECT_METEOR = 44;
inline constexpr std::int32_t DEMO_EFFECT_ERUPTION_PILLAR = 35;
inline constexpr std::int32_t DEMO_EFFECT_SIDE_SHOT = 46;
// The effects of the arena duellist and the lane champion: the duellist's fan core, striking; the
// champion's breath flame on its body (its attack is the flame aura's sparks), its landing burst
// and its flight's streak, and its runners' trail, none of which strike.
inline constexpr std::int32_t DEMO_EFFECT_FAN_SHOT = 34;
inline constexpr std::int32_t DEMO_EFFECT_BREATH_FLAME = 56;
inline constexpr std::int32_t DEMO_EFFECT_LANDING_BURST = 378;
inline constexpr std::int32_t DEMO_EFFECT_FLIGHT_STREAK = 250;
inline constexpr std::int32_t DEMO_EFFECT_RUNNER_TRAIL = 57;
// Effect texture 34, the soft puff that the dust rings and the water splashes draw.
inline constexpr std::int32_t DEMO_EFFECT_TEXTURE_DUST = 34;
inline constexpr const char* DEMO_EFFECT_DUST_NAME = "dust.dds";
// Effect texture 96, the item sparkle's twinkle.
inline constexpr std::int32_t DEMO_EFFECT_TEXTURE_TWINKLE = 96;
inline constexpr const char* DEMO_EFFECT_TWINKLE_NAME = "twinkle.dds";
// Effect texture 114, the soft warm glow the torch's glow sprite draws.
inline constexpr std::int32_t DEMO_EFFECT_TEXTURE_WARM_GLOW = 114;
inline constexpr const char* DEMO_EFFECT_WARM_GLOW_NAME = "warm_glow.dds";

// Where the room places them (y is the floor). The fountain stands well away from the hero's
// arrival, as its sparks are the enemies' attacks.
inline constexpr MapVec DEMO_TORCH_POSITION{-5.5f, 0.0f, 10.0f};
inline constexpr MapVec DEMO_FOUNTAIN_POSITION{5.0f, 0.0f, 9.5f};
inline constexpr MapVec DEMO_RING_POSITION{-1.5f, 0.0f, 10.8f};
inline constexpr MapVec DEMO_CRYSTAL_POSITION{1.8f, 0.0f, 11.0f};

// Heights of the torch's flame and the crystal above their placements.
inline constexpr float DEMO_TORCH_FLAME_HEIGHT = 0.55f;
inline constexpr float DEMO_CRYSTAL_HEIGHT = 1.3f;
// The torch's light spot on the floor, ARGB.
inline constexpr std::uint32_t DEMO_TORCH_LIGHT = 0xC0FF9040;

// A soft white puff, its alpha falling away from the middle: the dust rings' and splashes' effect
// texture, and the defeat burst's image.
DdsPixels demo_puff_pixels();

// The four lists and the ".ef2" files of the five effects.
EftDataSet demo_effect_data();
// The crystal: one node turning about y and swelling through 32 keys, in one textured material.
QmoImage demo_effect_mesh();
// The packed lists and effect files, the effect textures and the effect mesh, as the archive
// holds them.
std::vector<ArchiveSource> demo_effect_files();
// The room's ".sef" records.
std::vector<MapEffectDesc> demo_room_effects();
