// The demo's enemies, one row per kind: its cast, names and topic, figure, level stats, drops,
// movement and hover blocks and the actions of its own. The cast table, the enemy table,
// the script sets and the figures are all written from these rows.
#pragma once

#include "lib/demo_sprites.h"
#include "lib/table_writer.h"

#include <array>
#include <cstdint>
#include <span>

// The game's rule for the cast of a kind's actors.
constexpr int demo_cast_of(int kind)
{
    return kind >= 84 ? 123 : kind >= 73 ? kind + 93 : kind + 11;
}

inline constexpr float DEMO_BAT_HOVER = 1.4f; // how high the bat (kind 10) flies over the floor

// How most kinds walk: a brisk turn, walking at the base speed and running at 1.6 times it.
inline constexpr EnemyMoveRecord DEMO_WALKER_MOVE{.turn_rate = 0.12f,
                                                  .move_factor = 0.045f,
                                                  .walk_speed = 1.0f,
                                                  .run_speed = 1.6f,
                                                  .trim_up = 0.01f,
                                                  .trim_down = 0.01f};

// A first flinch that strikes back instead: a round blow about the body, of this reach, its attack
// raised by `attack` (lowered, below 0), that throws the hero `push` times as far as a blow does and
// that no swing of his breaks off. Each blow of his makes a foe flinch, so that a hero who keeps
// swinging could fell it unhurt: this one strikes him once.
struct DemoRiposte {
    float reach = 0.0f; // none: it flinches at every blow
    float attack = 0.0f;
    float push = 1.0f;
};

// A kind's row. What a row leaves out is a kind of the halls': level 2, the halls' scales and
// drops, on foot at the walkers' pace, script set and images 30 + kind, the shared enemy actions.
struct DemoEnemyKind {
    int kind;
    const char* name; // the cast record's, "CAST_SLIME"
    // The name its record shows (the data browser's and the messages'); none: its cast name after
    // "CAST_".
    const char* display_name = nullptr;
    const char* topic; // the data browser's text
    float size;        // of its hit and body shapes and its shadow
    std::uint32_t body, skin;
    FigureMark mark;
    std::int32_t level = 2;
    float hp_scale = 30.0f, attack_scale = 62.0f, exp_scale = 30.0f, defence_scale = 50.0f;
    std::array<std::int32_t, 3> drops = {78, 30, 24};
    EnemyMoveRecord move = DEMO_WALKER_MOVE; // the movement block of its enemy row
    // The hover block of its enemy row; its height is also its cast's, how high it flies over the
    // floor: 0 on foot.
    EnemyHoverRecord hover{};
    int script_set = 30 + kind;
    int images = 30 + kind;
    // Its own actions, in place of the shared enemy actions of the same ids.
    const char* actions = "";
    DemoRiposte riposte{};
    float foot_height = 0.0f; // of its cast: how far its body's sphere stands clear of the floor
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
