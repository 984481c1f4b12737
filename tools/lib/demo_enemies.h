// The demo's enemies, one row per kind: its cast, names and topic, figure, flight, level stats,
// drops, movement and hover blocks and the actions of its own. The cast table, the enemy table,
// the script sets and the figures are all written from these rows.
#pragma once

#include "lib/demo_sprites.h"

#include <array>
#include <cstdint>
#include <span>

// The game's rule for the cast of a kind's actors.
constexpr int demo_cast_of(int kind)
{
    return kind >= 84 ? 123 : kind >= 73 ? kind + 93 : kind + 11;
}

inline constexpr float DEMO_BAT_HOVER = 1.4f; // how high the bat (kind 10) flies over the floor

struct DemoEnemyKind {
    int kind;
    const char* name;  // the cast record's, "CAST_SLIME"; its display and topic name follow "CAST_"
    const char* topic; // the data browser's text
    float size;        // of its hit and body shapes and its shadow
    std::uint32_t body, skin;
    FigureMark mark;
    float hover; // its height over the floor, 0 on foot
    std::int32_t level;
    float hp_scale, attack_scale, exp_scale;
    std::array<std::int32_t, 3> drops;
    std::array<float, 8> move;   // the movement block of its enemy row
    std::array<float, 6> flight; // the hover block; zero for those on foot
    int script_set;
    int images;
    // Its own actions, in place of the shared enemy actions of the same ids.
    const char* actions;
    float foot_height; // of its cast: how far its body's sphere stands clear of the floor
    // The name its record shows (the data browser's and the messages'); none: its cast name after
    // "CAST_".
    const char* display_name = nullptr;
    // A kind whose cast the game's set-up makes an enemy (the sentinel's cast 123): its record's
    // spawn type is 0, so that the set-up counts it once among the live enemies, and it has no
    // enemy row of its own (its set-up and its kind name the rows it uses).
    bool set_up_enemy = false;
};

// Every demo enemy kind, the five first met before the halls' kinds.
std::span<const DemoEnemyKind> demo_enemy_kinds();
// The row of a kind; std::out_of_range for a kind the demo has none of.
const DemoEnemyKind& demo_enemy_kind(int kind);
// The enemy table's rows: row kind - 3, up to the last demo kind with a row of its own.
int demo_enemy_row_count();
