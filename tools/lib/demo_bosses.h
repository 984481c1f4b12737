// The demo's boss models: the files each boss class loads, for the demo data, the boss test bench
// and the benchmarks.
#pragma once

#include "lib/qmo_writer.h"

#include <cstdint>
#include <string>
#include <vector>

struct DemoModelFile {
    std::string path; // as the game names it, without the archive's ".z"
    QmoImage image;
};

// GoBoss8, "the Shade": a dark violet figure 4 units tall with 12 hit points; ranges 0 (keys
// 0-39, holding: its think replays it), 1 (40-79) and 2 (80-119).
constexpr std::uint32_t DEMO_BOSS8_POINTS = 12;
constexpr std::uint32_t DEMO_BOSS8_RANGE_LENGTH = 40;

// GoBoss1, "Brisanne": a bronze giant 4.5 units tall from its feet, its head on "f_0008", with 42
// hit points (0-5 hips and chest, 6-33 the arms, 34-41 the legs); its stone form the same figure
// in grey, its low model coarser. Ranges 0-11 on one timeline, each holding at its end; the last
// (11, the heavy shot) ends at frame 239.
constexpr std::uint32_t DEMO_BOSS1_POINTS = 42;

// The models of a boss class code, model 0 first; none for a class the demo has no boss of.
std::vector<DemoModelFile> demo_boss_model_files(std::uint8_t class_code);
