// The one update of the enemy kinds over their rows, the view test that lets idle enemies out of
// sight rest, and the copy of a kind's row's movement and hover blocks that starts its AI.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "lowlv/d3d/renderer_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr float k_view_cull_radius = 5.0f;

std::span<const EnemyKind, ACTOR_KIND_COUNT> g_enemy_rows = enemy_kinds();

// Only an idle enemy rests out of view: an alert one fights on wherever the camera looks.
bool culled(const GoActor& actor)
{
    return actor.ai.state <= ACTOR_AI_IDLE && actor.out_of_view != 0 &&
           (actor.cast_flags & ACTOR_CAST_ALWAYS_ACTIVE) == 0 &&
           !actor_is_in_view(actor_position(actor), k_view_cull_radius);
}

void whole_tick(GoActor& actor, const EnemyKind& row)
{
    if (actor.status.hp < 1.0f) {
        (row.defeat ? row.defeat : enemy_defeat_step)(actor);
    } else if (play_flag(GF_AI_FROZEN) != 0 || culled(actor)) {
        actor_update_passive(actor);
    } else {
        row.think(actor);
        actor_ai_awareness(actor);
        actor_apply_walk_mode(actor);
    }
    // A frozen or defeated enemy still falls, is pushed and lands an attack already armed.
    actor_physics_step(actor);
    actor_resolve_body_collisions(actor);
    const D3DXVECTOR3 at = actor_position(actor);
    combat_apply_attack(&at, COMBAT_SIDE_ENEMY, actor, actor.attack_facing);
    actor_environment_step(actor);
}

// A damaged table must not put NaN into steering, positions or the world queries.
float finite_or_zero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

void enemy_install_kinds(std::span<const EnemyKind, ACTOR_KIND_COUNT> rows)
{
    g_enemy_rows = rows;
}

const EnemyKind& enemy_kind(std::int32_t kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return g_enemy_rows[index < g_enemy_rows.size() ? index : 0];
}

void enemy_update(GoActor& actor)
{
    const EnemyKind& row = enemy_kind(actor.kind);
    if (row.think == nullptr || (row.npc_gate != nullptr && row.npc_gate(actor))) {
        actor_kind01_update(actor);
        return;
    }
    if (!g_ai_paused) {
        if (row.before_steps) row.before_steps(actor);
        if (g_whole_tick)
            whole_tick(actor, row);
        else
            actor_physics_step(actor);
        if (row.after_steps) row.after_steps(actor);
    }
    actor_region_step(actor);
    if (g_draw_frame) actor_draw(actor);
}

void enemy_defeat_step(GoActor& actor)
{
    actor_defeat_update(actor);
    actor.script.Step(&actor);
}

bool actor_is_in_view(const D3DXVECTOR3& position, float radius)
{
    const D3DXVECTOR3 d = position - g_camera_state.eye;
    const float l2 = D3DXVec3Dot(&d, &d);
    if (l2 <= radius * radius) return true;
    const D3DXVECTOR3 v = g_camera_state.target - g_camera_state.eye;
    const float v_length = D3DXVec3Length(&v);
    if (v_length == 0.0f) return true;
    const float l = math_sqrt_fast(l2);
    // Rounding can carry the cosine of a point on the axis past 1, where acos has no answer.
    const float cosine = std::clamp(D3DXVec3Dot(&d, &v) / (v_length * l), -1.0f, 1.0f);
    return g_camera_state.second_angle - std::acos(cosine) + std::atan(radius / l) >= 0.0f;
}

void enemy_ai_start(GoActor& actor)
{
    actor_ai_reset(actor);
    enemy_copy_blocks(actor);
}

void enemy_copy_blocks(GoActor& actor)
{
    const EnemyKind& row = enemy_kind(actor.kind);
    const EnemyInfo& info = scn_data_enemy(row.enemy_row);
    actor.ai.move_params = scn_data_map_floats(info.move, finite_or_zero);
    if (row.copies_hover) enemy_copy_hover(actor);
}

void enemy_copy_hover(GoActor& actor)
{
    const EnemyInfo& info = scn_data_enemy(enemy_kind(actor.kind).enemy_row);
    actor.ai.hover_params = scn_data_map_floats(info.hover, finite_or_zero);
}
