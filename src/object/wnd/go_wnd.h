// The windows' functions that the framework calls: the end of a time-attack stage and its
// records.
#pragma once

// The game tick calls it once the stage's boss has fallen and 180 more ticks have passed, with
// GF_TIME_ATTACK back at 1. Unless the player fell during the fight, it records the stage's time.
// A single arena then returns to the title; a boss rush goes on to its next arena with the hero
// reset, and after its last one records the whole run and returns (on Nightmare it goes on to
// the ending scene "s_test0" instead).
void timeattack_stage_end();
// The music fades out over 3 s, the screen fades black toward the title, the records are written.
void timeattack_return_to_title();
// The stage clock as milliseconds under the entry of the difficulty and the stage, and on the
// stage board; nothing for a clock of 0.
void timeattack_record_stage_time();
// The total clock as milliseconds under the difficulty's boss-rush entry, and on the boss-rush
// board; nothing for a clock of 0.
void timeattack_record_boss_rush();
// Every time-attack record loses its new-record mark: a new run begins.
void timeattack_clear_new_flags();
