// The enemy family's own header: the helpers every think is written with, and each family
// file's thinks, hooks and kind words under the file's heading. Only the family includes it.
#pragma once

#include "object/enemy/enemy.h"

#include <cstdint>

// ---- The shared helpers (enemy_update.cpp) ------------------------------------------------------
// The view test of the idle enemies: within the radius of the camera's eye, or inside its cone
// widened by the radius's angle at that distance. A camera without a view direction sees all.
bool actor_is_in_view(const D3DXVECTOR3& position, float radius);
// The defeat of a whole tick: the defeat sequence, then the animation script's step.
void enemy_defeat_step(GoActor& actor);

// AI state 0 of every think: the AI block reset, then the kind's row's movement block (and, when
// the row copies hover, its hover block) copied into it; a value that is not finite becomes 0.
void enemy_ai_start(GoActor& actor);

// One draw of the generator, 0-32767; every call takes a new draw.
std::int32_t enemy_value();
// A chance of n in 1000.
bool enemy_per_mille(std::int32_t n);
// base + a draw % span ticks.
std::int32_t enemy_duration(std::int32_t base, std::int32_t span);

// The target actor while it lives, else the hero, else null.
const GoActor* enemy_target(const GoActor& actor);
// The distance the awareness step measured to the target; infinite without a target.
float enemy_distance(const GoActor& actor);
// The facing is within `limit` radians of the heading of the target vector.
bool enemy_facing_within(const GoActor& actor, float limit);
// The cooldown has run out and the actor stands on the ground.
bool enemy_ready(const GoActor& actor);

void enemy_set_move(GoActor& actor, std::int32_t command, std::int32_t ticks);
// The attack's action requested, the stop command for `ticks` and a cooldown of `ticks` + a draw
// % `cooldown_span`; a request refused for its priority still sets both.
void enemy_start_attack(GoActor& actor, std::int32_t action, std::int32_t ticks, std::int32_t cooldown_span);
// Leaves the ground at the vertical speed, lifted by it at once.
void enemy_hop(GoActor& actor, float speed);
// Keeps the actor out of the exits' regions: inside one, it keeps its new x, else its new z, else
// goes back to the kept point; then the kept point is the position.
void enemy_keep_out(GoActor& actor, D3DXVECTOR3& kept);

// ---- The melee walkers (enemy_walkers.cpp) -------------------------------------------------------
struct Kind05Words {
    float elapsed; // time since the last think, summed over the steps
    std::uint32_t stuck_count;
    float last_x;
    float last_z;
    std::uint32_t detour_count; // thinks left of the detour
    D3DXVECTOR3 kept_point;     // of the exit keep-out
};
struct Kind10Words {
    float base_hover_height;
    float base_turn_rate;
    float base_speed;
};

void actor_kind03_think(GoActor& actor);
void actor_kind05_think(GoActor& actor);
void actor_kind05_before_steps(GoActor& actor);
void actor_kind10_think(GoActor& actor);
void actor_kind18_think(GoActor& actor);
void actor_kind21_think(GoActor& actor);
