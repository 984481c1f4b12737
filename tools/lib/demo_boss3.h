// GoBoss3's models: the stone colossus and the green creature, each with its coarser shadow model.
#pragma once

#include "lib/demo_bosses.h"

#include <cstdint>
#include <vector>

// The colossus: 61 hit points, 0-3 and 60 on its knees, shins and right hand, 4-53 over its legs,
// hips, torso, head and left upper arm, 54-59 on its forearms; materials 6 (its back shell), 7
// (its eyes) and 9 (its knee plates) glow; ranges 0-14; "f_0011" behind its back, its hand on
// "f_0023", vents "f_0063", "f_0066", "f_0009" and "f_0081".
constexpr std::uint32_t DEMO_BOSS3_POINTS = 61;
// The creature: 7 hit points (4 its head), nodes "f_0003"-"f_0009" ("f_0009" the head's tip, 2.6 above
// its feet), ranges 0-6: 1 (underground) holds it 2.5 below its place, 2 (the jump) raises it from
// there to its place, 6 (the exit) sinks it 3.
constexpr std::uint32_t DEMO_BOSS3_SECOND_POINTS = 7;

// Model 0 to 3 as the class loads them.
std::vector<DemoModelFile> demo_boss3_model_files();
