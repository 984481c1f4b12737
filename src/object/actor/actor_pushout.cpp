// Body push-out: overlapping bodies turn into bump velocities, at most one contact an actor a
// tick, so the bodies drift apart over the following ticks instead of jumping.
#include "object/actor/actor_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr float k_actor_bump = 0.7f;  // of the move speed
constexpr float k_solid_bump = 1.05f; // against meshes and bosses
constexpr float k_least_bump = 0.025f;
constexpr std::int32_t k_unbumping_casts[] = {86, 107, 144};

// Whether the candidate's shape counts as the actor's contact this tick, and in which direction
// it lies. The hit-once gate lets one contact through a tick: the actor's own body is the attack.
bool contact(GoActor& actor, const HitShape& shape, float& angle)
{
    if (!(shape.class_bits & HIT_ACTIVE) || !(shape.class_bits & actor.hit_shape.target_mask)) return false;
    HitResult result{};
    if (!combat_test_hit_shapes(result, actor.hit_shape, shape)) return false;
    if (combat_hit_once_check(actor, actor.hit_shape)) return false;
    angle = result.angle;
    return true;
}

float strength(const GoActor& actor, float factor)
{
    return std::max(factor * actor.move_speed, k_least_bump);
}

bool down(const GoActor& actor)
{
    return actor.script.current_action == ACTOR_ACTION_DOWN;
}

bool active_ally(const GoActor& actor)
{
    for (int i = 0; i < ACTOR_ALLY_COUNT; ++i)
        if (g_ally_actors[i] == &actor && play_flag(GF_ALLY_FOLLOWS + i) != 0) return true;
    return false;
}

bool on_players_side(const GoActor& actor)
{
    return (actor.hit_shape.class_bits & HIT_PLAYER_BODY) || active_ally(actor);
}

void bump(GoActor& actor, const D3DXVECTOR3& by)
{
    if (!down(actor)) actor.bump_velocity += by;
}

// An ordinary actor shoves the other and is shoved back, except by the hero's side and by the
// casts its flag names; the hero's side shoves only active allies.
void bump_actors(GoActor& actor, GoActor& other, float angle)
{
    const float m = strength(actor, k_actor_bump);
    const D3DXVECTOR3 away = D3DXVECTOR3(math_cosf(angle), 0.0f, math_sinf(angle)) * m;
    actor.event_bits |= ACTOR_EVENT_BUMPED;
    other.event_bits |= ACTOR_EVENT_BUMPED;
    if (on_players_side(actor)) {
        if (active_ally(other)) bump(other, away);
        bump(actor, -away);
        return;
    }
    bump(other, away);
    if (on_players_side(other)) return;
    const bool unbumping = std::find(std::begin(k_unbumping_casts), std::end(k_unbumping_casts),
                                     other.cast) != std::end(k_unbumping_casts);
    if ((actor.cast_flags & ACTOR_CAST_IGNORES_BUMP) && unbumping) return;
    bump(actor, -away);
}

// A solid body stops the actor's push at once and bumps it away.
void bump_off_solid(GoActor& actor, float angle)
{
    const float m = strength(actor, k_solid_bump);
    const int step = math_heading_index(angle);
    actor.push_velocity.x = 0.0f;
    actor.push_velocity.z = 0.0f;
    actor.bump_velocity -= D3DXVECTOR3(math_table_cos(step), 0.0f, math_table_sin(step)) * m;
}

void solid(GoActor& actor, const HitShape& shape)
{
    float angle = 0.0f;
    if (contact(actor, shape, angle)) bump_off_solid(actor, angle);
}

void bosses(GoActor& actor)
{
    boss_visit_solid_shapes(
        [](const HitShape& shape, void* user) { solid(*static_cast<GoActor*>(user), shape); }, &actor);
}

} // namespace

void actor_resolve_body_collisions(GoActor& actor)
{
    if (!(actor.hit_shape.class_bits & HIT_ACTIVE)) return;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto& other = *static_cast<GoActor*>(g_pool_actor.active[i]);
        float angle = 0.0f;
        if (&other != &actor && contact(actor, other.hit_shape, angle)) bump_actors(actor, other, angle);
    }
    for (const GoMesh* mesh : mesh_bodies())
        solid(actor, mesh->hit_shape);
    bosses(actor);
}
