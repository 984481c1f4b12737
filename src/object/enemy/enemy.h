// The enemy family: the behaviour kinds 3-84, rows of one table over one update.
#pragma once

#include "object/actor/go_actor.h"

#include <cstdint>
#include <span>

// One kind's row: its think, the copy its think makes in AI state 0 and the places where a kind
// adds steps of its own to the shared update (null: the plain update).
struct EnemyKind {
    ActorUpdateFn think;    // null (only in rows a test installs): the people's update
    std::int16_t enemy_row; // the enemy-table row whose blocks the think copies; -1 none
    bool copies_hover;      // the copy takes the hover block too
    // First: while it holds, the actor runs the people's update and nothing else.
    bool (*npc_gate)(const GoActor& actor);
    // Every step while the AI runs, before the whole-tick test; tests the whole tick itself where
    // it acts on whole ticks.
    ActorUpdateFn before_steps;
    // In place of the defeated branch of a whole tick; may call the shared one.
    ActorUpdateFn defeat;
    // After the shared steps of every step while the AI runs; tests the whole tick itself where it
    // acts on whole ticks.
    ActorUpdateFn after_steps;
};

// The game's rows, indexed by kind; kinds below 3 have empty rows.
std::span<const EnemyKind, ACTOR_KIND_COUNT> enemy_kinds();
// Puts rows in place of the game's (tests hand in rows of their own); the rows must outlive their
// use. The game's rows are in place from the start.
void enemy_install_kinds(std::span<const EnemyKind, ACTOR_KIND_COUNT> rows);
// The row of a kind in the installed rows; a kind outside the table reads the empty row of kind 0.
const EnemyKind& enemy_kind(std::int32_t kind);
// The one update of the enemy kinds, their entry in the kind table.
void enemy_update(GoActor& actor);
