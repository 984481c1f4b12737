// The fixed meanings of the game flags: entries of PlayState::game_flags, which the event and
// animation scripts also address by number. An entry gets its name here when code first uses it.
#pragma once

constexpr int GAME_FLAG_COUNT = 512;

// Entries GF_ITEM_COUNT + item id, for items 0-89: an item's stock (-1 never owned, 0 not held,
// n held). The scripts read and write these entries as their variables.
constexpr int GF_ITEM_COUNT = 0;
constexpr int GF_ITEM_COUNT_END = 90;

constexpr int GF_BOOST_SLOW_DRAIN = 65; // 1: the boost gauge drains at 80 a tick, not 100
constexpr int GF_EXITS_OFF = 95;        // a script switched the exit regions off
constexpr int GF_SEALED_FOES_OPEN = 96; // the story opened the mid-boss fights
constexpr int GF_AI_FROZEN = 97;        // enemy AI frozen
constexpr int GF_LIVE_ENEMIES = 98;     // living enemy actors, 0 at scene entry
constexpr int GF_NO_DEATH = 99;         // the hero cannot die: it stands up at 1 HP
// Script variables the game gives no meaning of its own but clears: 101 and 131-146 at every
// scene entry, 290 at every scene transition.
constexpr int GF_ENTRY_SCRATCH = 101;
constexpr int GF_CLEAR_COUNT = 102; // game clears, taken at a new game
constexpr int GF_WARP_POINT = 103;  // the return-table index
constexpr int GF_BOOST_RUNNING = 107;
constexpr int GF_EASY = 109;
constexpr int GF_DIFFICULTY = 110;   // 0 Normal, 1 Hard, 2 Nightmare
constexpr int GF_ALLY_ENGAGED = 111; // a companion follows the hero, not idling
constexpr int GF_LOCKED_FIGHT = 113; // scripts hold a fight: its enemies stay alert
// Purchases of the items whose shop price doubles with each: items 61, 60, 63 and 23.
constexpr int GF_BOUGHT_ITEM61 = 114;
constexpr int GF_BOUGHT_ITEM60 = 115;
constexpr int GF_EQUIP_SET = 116;    // the complete matching equipment set, also the hero's look
constexpr int GF_WEAPON = 117;       // item id of the weapon worn, -1 none
constexpr int GF_ARMOUR = 118;       // items 12-17, -1 none
constexpr int GF_SHIELD = 119;       // items 6-11, -1 none
constexpr int GF_RING_SLOTS = 120;   // ring slots in use
constexpr int GF_ITEM_SLOTS = 121;   // entries of the item list in use
constexpr int GF_BATTLE = 122;       // a boss battle is running
constexpr int GF_ARENA_SETUP = 123;  // chooses the values of the type-66 enemy
constexpr int GF_BURROW_PHASE = 124; // the segmented burrower's phase, which its scripts show
constexpr int GF_TRIO_COUNTER = 125; // the three-member group's pattern and counts, in decimal digits
constexpr int GF_ENTRY_VALUE = 126;  // the arrival record's entry value at scene entry
constexpr int GF_POWERLESS = 127;    // the hero fights without its powers and looks it
constexpr int GF_DUSCA = 128;        // the second currency, 0-9999
constexpr int GF_DOUBLE_JUMP = 129;
constexpr int GF_WEAPON_LEVEL = 130; // 0-3
constexpr int GF_ENTRY_SCRATCH_FIRST = 131;
constexpr int GF_ENTRY_SCRATCH_LAST = 146;
constexpr int GF_DASH = 147;
constexpr int GF_MAGIC_LEVEL_0 = 148; // 148-150: the levels of the three magic types
constexpr int GF_MAGIC_LEVEL_1 = 149;
constexpr int GF_MAGIC_LEVEL_2 = 150;
constexpr int GF_HUD_SHOWN = 151;
constexpr int GF_EVENT_RUNNING = 152;
constexpr int GF_BOUGHT_ITEM63 = 153;
constexpr int GF_BOUGHT_ITEM23 = 154;
constexpr int GF_SKY_HIDDEN = 155;       // a script hides the map's sky
constexpr int GF_SCENE_BOUNDS = 156;     // the scene's bounds hold the player
constexpr int GF_ON_SAVE_POINT = 157;    // the player stands on a save point; its arrival has sounded
constexpr int GF_ACTOR_SOUND_PULL = 158; // 0-10: sounds pulled toward the hero
constexpr int GF_TIME_ATTACK = 159;      // 0 off, 1 running, 2 stage finished
constexpr int GF_TA_CLOCK_STARTED = 160; // set on the first tick of a time-attack battle
constexpr int GF_TA_STAGE = 161;         // the stage chosen on the title, at least 1
constexpr int GF_RETRY_COUNT = 162;
constexpr int GF_MESSAGE_HIDING = 164;   // the player may hide the message window with cancel
constexpr int GF_CLEAR_BONUS_USED = 165; // a bonus key (F2 to F5) was used
constexpr int GF_PLAY_FRAMES = 166;      // play time in ticks
constexpr int GF_HITS_LANDED = 167;
constexpr int GF_INFERNO = 168;
constexpr int GF_QUICK_SAVE_OK = 169; // the quick save is allowed in this scene
constexpr int GF_VERY_EASY = 170;
constexpr int GF_BOSS1_FLESH = 186;    // the statue giant's script sets it once its stone form is gone
// The bosses' story defeats, each written by its class's row.
constexpr int GF_BOSS1_DEFEATED = 187;
constexpr int GF_BOSS2_DEFEATED = 197;
constexpr int GF_BOSS3_DEFEATED = 201;
constexpr int GF_BOSS4_DEFEATED = 208;
constexpr int GF_BOSS5_DEFEATED = 228; // the titan's story defeat
constexpr int GF_BOSS7_DEFEATED = 234; // GoBoss7's story defeat
constexpr int GF_STATUES_PLACED = 235; // statues 52, 53, ... placed in turn
// Entries GF_ALLY_FOLLOWS + i, 276-278: companion g_ally_actors[i] follows the hero and is drawn
// with its HP gauge.
constexpr int GF_CHASE_END = 262; // the scripted chase is over
constexpr int GF_ALLY_FOLLOWS = 276;
constexpr int GF_TRANSITION_SCRATCH = 290;
// Defeated enemies leave no item drops.
constexpr int GF_NO_DROPS = 462;
constexpr int GF_ENRAGED = 463; // the arena champion is enraged
constexpr int GF_SHOWOFF_COUNT = 464;
constexpr int GF_BOSS_DEATHS = 465; // the failure counter kept across a retry
constexpr int GF_DAMAGE_TAKEN = 466;
constexpr int GF_SHOWOFF_START = 467; // the play time in ms that opened the one-second window
