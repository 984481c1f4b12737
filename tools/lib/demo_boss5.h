// GoBoss5's models: the horned titan of the round arena, its coarser shadow model, and the two
// wall pieces it bursts at its feet when it falls.
#pragma once

#include "lib/demo_bosses.h"

#include <cstdint>
#include <vector>

// The titan, 9 tall, its origin at its feet, facing -z: 80 hit points (0-68 over the legs, hips,
// torso, arms and head; 69-79 the glowing core under its chest, 70 its centre at
// DEMO_BOSS5_CORE); its hands "f_0028" (left) and "f_0067" (right), its mouth "f_0006", its
// horn's tip "f_0008" and the root of its spine "f_0000"; ranges 0-22 on one timeline, each
// holding at its end, the slower ones (7, 10, 11, 13) at the speeds their attacks need.
constexpr std::uint32_t DEMO_BOSS5_POINTS = 80;
inline constexpr float DEMO_BOSS5_CORE[3] = {0.0f, 2.2f, -2.2f};
// The wall pieces: rings of rubble round their origin, range 0 still, range 1 the burst.
inline constexpr const char* DEMO_BOSS5_WALL_MODELS[2] = {"data\\map\\mapobj\\g_brek01_end\\g_brek01_end.qmo",
                                                          "data\\map\\mapobj\\g_brek02_end\\g_brek02_end.qmo"};

// Model 0 and 1 as the class loads them, the two wall pieces, and the leg model it shares with
// GoBoss4, its unseen legs.
std::vector<DemoModelFile> demo_boss5_model_files();
