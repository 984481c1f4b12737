// The time attack's fifteen stages, one row each in the order of the title's arena list (row 1 the
// first stage of the boss rush, row 15 its last): the arena's scene, the foe fought there and the
// hero the arena's start script sets up for the fight. Six stages fight a boss in the boss's own
// arena (demo_bosses.h). The nine others fight a mid-boss of the halls (demo_halls.h) in an arena of
// their own, laid out as the hall that holds that fight, without its herald, its doorways closed by
// stone gates: the fight opens as the hero arrives and ends when the foe falls, which ends the stage.
//
// In a time attack every arena's start script first sets up the stage's hero: its level, the
// weapon, shield and armour it holds and wears at their upgrade levels, its ring and its herbs, the
// dash and the double jump; then, a tick later, once the hero stands in the arena, the play state
// becomes the retry point, so that a game over's Retry restarts the stage with that hero.
#pragma once

#include "lib/archive_writer.h"
#include "lib/demo_bosses.h"
#include "lib/demo_road.h"
#include "lib/scene_set_writer.h"

#include <span>
#include <string>
#include <vector>

struct DemoTimeAttackStage {
    int row;          // the arena list's row, the stage's index on its boards
    int id;           // its scene
    const char* path; // "s_20\s_2199\"
    const char* boss; // the name its board and the arena list give it
    const char* foe;  // what it fights
    int hall = 0;     // the scene of the hall whose fight and floor it copies; 0 for a boss's own arena
    DemoHero hero;
    const char* cue; // what wins the fight, as the arena says it when the fight opens (demo_road.h)
    // The arena is seen whole from high over its south, so that foes that range over all of it
    // stay on the screen wherever the hero stands; else the hall's own view.
    bool overview = false;
};

// The stages in the arena list's order.
std::span<const DemoTimeAttackStage> demo_time_attack_stages();
// The stage fought in the scene; nullptr for a scene that is no stage.
const DemoTimeAttackStage* demo_time_attack_stage(int scene);
// The stage's scene list entry. A boss's stage is the boss's scene (from `bosses`) with the stage's
// hero set up before its fight.
SceneSetScene demo_time_attack_scene(const DemoTimeAttackStage& stage,
                                     const std::vector<DemoBossScene>& bosses);
// The mid-boss arenas' map files and skies, as the archive holds them.
std::vector<ArchiveSource> demo_time_attack_files();
