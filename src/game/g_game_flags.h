// The fixed meanings of the game flags: entries of PlayState::game_flags, which the event and
// animation scripts also address by number. An entry gets its name here when code first uses it.
#pragma once

constexpr int GAME_FLAG_COUNT = 512;

// Every named entry once, as FLAG(name, index): the constants below are made from it, and the
// script assembler under tools/ expands it into the names a script may use, so that a name added
// here reaches both.
#define GAME_FLAG_LIST(FLAG)                                                                                 \
    /* Entries GF_ITEM_COUNT + item id, for items 0-89: an item's stock (-1 never owned, 0 not held, */      \
    /* n held). The scripts read and write these entries as their variables. */                              \
    FLAG(GF_ITEM_COUNT, 0)                                                                                   \
    FLAG(GF_BOOST_SLOW_DRAIN, 65) /* 1: the boost gauge drains at 80 a tick, not 100 */                      \
    FLAG(GF_DROP_BONUS, 66)       /* 1: drops are drawn with 2.5 more luck */                                \
    FLAG(GF_EXITS_OFF, 95)        /* a script switched the exit regions off */                               \
    FLAG(GF_SEALED_FOES_OPEN, 96) /* the story opened the mid-boss fights */                                 \
    FLAG(GF_AI_FROZEN, 97)        /* enemy AI frozen */                                                      \
    FLAG(GF_LIVE_ENEMIES, 98)     /* living enemy actors, 0 at scene entry */                                \
    FLAG(GF_NO_DEATH, 99)         /* the hero cannot die: it stands up at 1 HP */                            \
    /* Script variables the game gives no meaning of its own but clears: 101 and 131-146 at every */         \
    /* scene entry, 290 at every scene transition. */                                                        \
    FLAG(GF_ENTRY_SCRATCH, 101)                                                                              \
    FLAG(GF_CLEAR_COUNT, 102) /* game clears, taken at a new game */                                         \
    FLAG(GF_WARP_POINT, 103)  /* the return-table index */                                                   \
    FLAG(GF_BOOST_RUNNING, 107)                                                                              \
    FLAG(GF_EASY, 109)                                                                                       \
    FLAG(GF_DIFFICULTY, 110)   /* 0 Normal, 1 Hard, 2 Nightmare */                                           \
    FLAG(GF_ALLY_ENGAGED, 111) /* a companion follows the hero, not idling */                                \
    FLAG(GF_LOCKED_FIGHT, 113) /* scripts hold a fight: its enemies stay alert */                            \
    /* Purchases of the items whose shop price doubles with each: items 61, 60, 63 and 23. */                \
    FLAG(GF_BOUGHT_ITEM61, 114)                                                                              \
    FLAG(GF_BOUGHT_ITEM60, 115)                                                                              \
    FLAG(GF_EQUIP_SET, 116)    /* the complete matching equipment set, also the hero's look */               \
    FLAG(GF_WEAPON, 117)       /* item id of the weapon worn, -1 none */                                     \
    FLAG(GF_ARMOUR, 118)       /* items 12-17, -1 none */                                                    \
    FLAG(GF_SHIELD, 119)       /* items 6-11, -1 none */                                                     \
    FLAG(GF_RING_SLOTS, 120)   /* ring slots in use */                                                       \
    FLAG(GF_ITEM_SLOTS, 121)   /* entries of the item list in use */                                         \
    FLAG(GF_BATTLE, 122)       /* a boss battle is running */                                                \
    FLAG(GF_ARENA_SETUP, 123)  /* chooses the values of the type-66 enemy */                                 \
    FLAG(GF_BURROW_PHASE, 124) /* the segmented burrower's phase, which its scripts show */                  \
    FLAG(GF_TRIO_COUNTER, 125) /* the three-member group's pattern and counts, in decimal digits */          \
    FLAG(GF_ENTRY_VALUE, 126)  /* the arrival record's entry value at scene entry */                         \
    FLAG(GF_POWERLESS, 127)    /* the hero fights without its powers and looks it */                         \
    FLAG(GF_DUSCA, 128)        /* the second currency, 0-9999 */                                             \
    FLAG(GF_DOUBLE_JUMP, 129)                                                                                \
    FLAG(GF_WEAPON_LEVEL, 130) /* 0-3 */                                                                     \
    FLAG(GF_ENTRY_SCRATCH_FIRST, 131)                                                                        \
    FLAG(GF_ENTRY_SCRATCH_LAST, 146)                                                                         \
    FLAG(GF_DASH, 147)                                                                                       \
    FLAG(GF_MAGIC_LEVEL_0, 148) /* 148-150: the levels of the three magic types */                           \
    FLAG(GF_MAGIC_LEVEL_1, 149)                                                                              \
    FLAG(GF_MAGIC_LEVEL_2, 150)                                                                              \
    FLAG(GF_HUD_SHOWN, 151)                                                                                  \
    FLAG(GF_EVENT_RUNNING, 152)                                                                              \
    FLAG(GF_BOUGHT_ITEM63, 153)                                                                              \
    FLAG(GF_BOUGHT_ITEM23, 154)                                                                              \
    FLAG(GF_SKY_HIDDEN, 155)       /* a script hides the map's sky */                                        \
    FLAG(GF_SCENE_BOUNDS, 156)     /* the scene's bounds hold the player */                                  \
    FLAG(GF_ON_SAVE_POINT, 157)    /* the player stands on a save point; its arrival has sounded */          \
    FLAG(GF_ACTOR_SOUND_PULL, 158) /* 0-10: sounds pulled toward the hero */                                 \
    FLAG(GF_TIME_ATTACK, 159)      /* 0 off, 1 running, 2 stage finished */                                  \
    FLAG(GF_TA_CLOCK_STARTED, 160) /* set on the first tick of a time-attack battle */                       \
    FLAG(GF_TA_STAGE, 161)         /* the stage chosen on the title, at least 1 */                           \
    FLAG(GF_RETRY_COUNT, 162)                                                                                \
    FLAG(GF_MESSAGE_HIDING, 164)   /* the player may hide the message window with cancel */                  \
    FLAG(GF_CLEAR_BONUS_USED, 165) /* a bonus key (F2 to F5) was used */                                     \
    FLAG(GF_PLAY_FRAMES, 166)      /* play time in ticks */                                                  \
    FLAG(GF_HITS_LANDED, 167)                                                                                \
    FLAG(GF_INFERNO, 168)                                                                                    \
    FLAG(GF_QUICK_SAVE_OK, 169) /* the quick save is allowed in this scene */                                \
    FLAG(GF_VERY_EASY, 170)                                                                                  \
    FLAG(GF_BOSS1_FLESH, 186) /* the statue giant's script sets it once its stone form is gone */            \
    /* The bosses' story defeats, each written by its class's row. */                                        \
    FLAG(GF_BOSS1_DEFEATED, 187)                                                                             \
    FLAG(GF_BOSS2_DEFEATED, 197)                                                                             \
    FLAG(GF_BOSS3_DEFEATED, 201)                                                                             \
    FLAG(GF_BOSS4_DEFEATED, 208)                                                                             \
    FLAG(GF_BOSS5_DEFEATED, 228) /* the titan's story defeat */                                              \
    FLAG(GF_BOSS7_DEFEATED, 234) /* GoBoss7's story defeat */                                                \
    FLAG(GF_STATUES_PLACED, 235) /* statues 52, 53, ... placed in turn */                                    \
    FLAG(GF_CHASE_END, 262)      /* the scripted chase is over */                                            \
    /* Entries GF_ALLY_FOLLOWS + i, 276-278: companion g_ally_actors[i] follows the hero and is drawn */     \
    /* with its HP gauge. */                                                                                 \
    FLAG(GF_ALLY_FOLLOWS, 276)                                                                               \
    FLAG(GF_TRANSITION_SCRATCH, 290)                                                                         \
    FLAG(GF_NO_DROPS, 462) /* defeated enemies leave no item drops */                                        \
    FLAG(GF_ENRAGED, 463)  /* the arena champion is enraged */                                               \
    FLAG(GF_SHOWOFF_COUNT, 464)                                                                              \
    FLAG(GF_BOSS_DEATHS, 465) /* the failure counter kept across a retry */                                  \
    FLAG(GF_DAMAGE_TAKEN, 466)                                                                               \
    FLAG(GF_SHOWOFF_START, 467) /* the play time in ms that opened the one-second window */

#define GAME_FLAG_CONSTANT(name, index) constexpr int name = index;
GAME_FLAG_LIST(GAME_FLAG_CONSTANT)
#undef GAME_FLAG_CONSTANT

// The end of the item stock entries: a bound, not an entry of its own.
constexpr int GF_ITEM_COUNT_END = 90;
