// GoBoss4's models: the sea-beast rising out of its arena's floor and its coarser shadow model.
#pragma once

#include "lib/demo_bosses.h"

#include <cstdint>
#include <vector>

// The beast, its origin at its base, facing -z: 62 hit points (0 behind and above the base, 1 the
// base, 2-9 the head, 10-23 the upper arms, 24-29 the fists, 30-43 the trunk and neck, 44-52 and
// 53-61 the right and left flank sacs); its base "f_0004", the neck "f_0008", the head's pivot
// "f_0012", between the eyes "f_0015", the snout's tip "f_0017", the left palm "f_0037", the claw
// "f_0120", the knuckles "f_0133" (left) and "f_0148" (right); ranges 0-23, range 12 beginning
// with range 11's frames.
constexpr std::uint32_t DEMO_BOSS4_POINTS = 62;

// Model 0 and 1 as the class loads them, then its leg.
std::vector<DemoModelFile> demo_boss4_model_files();

// The leg the beast raises out of its arena's floor ("data\map\mapobj\orm_ashi\orm_ashi.qmo"): a
// dark-violet column tapering from 0.3 wide at its foot, at the origin, to its top DEMO_BOSS4_LEG_HEIGHT
// above, of one material, with collision set A a level square of half 0.1 at its foot (the leg
// blocks by its hit cylinder).
constexpr float DEMO_BOSS4_LEG_HEIGHT = 1.1f;
DemoModelFile demo_boss4_leg_model_file();
