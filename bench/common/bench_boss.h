// A boss in its fight for the frame benchmarks: each class with demo models made in its arena, as
// the arena's script makes it (the boss command's create), in think mode with the battle flag set.
#pragma once

#include "lib/archive_writer.h"
#include "object/boss/go_boss.h"

#include <cstdint>
#include <vector>

// The classes with demo models.
inline constexpr std::int64_t BENCH_BOSS_CLASSES[] = {GO_CLASS_BOSS1, GO_CLASS_BOSS2, GO_CLASS_BOSS3,
                                                      GO_CLASS_BOSS4, GO_CLASS_BOSS5, GO_CLASS_BOSS7,
                                                      GO_CLASS_BOSS8};
// GoBoss5 is measured in its wide arena (its second), where its push reaches.
inline constexpr std::int64_t BENCH_TITAN_CLASS = GO_CLASS_BOSS5;
inline constexpr int BENCH_TITAN_ARENA = 1;
inline const D3DXVECTOR3 BENCH_BOSS_PLACE(0.0f, 0.0f, 4.0f);

// The class's models and a scene list whose scene 1 is the class's arena.
std::vector<ArchiveSource> bench_boss_files(std::uint8_t class_code);
// In the class's arena, as the story has handed it over by then (the scene list of the files above
// mounted).
void bench_enter_boss_arena(std::uint8_t class_code);
// The boss, made by the boss command's create at its place with HP it never loses in a run; null
// when it could not be made.
GoBoss* bench_make_boss(std::uint8_t class_code);
