/*
 * Builds and resolves attacks. combat_init_attack fills an object's AttackDesc.
 * combat_apply_attack, called once a tick for an attacker, counts down its active ticks, orbits
 * the hit sphere round a position and tests it against either the player side or the enemies, boss
 * parts and map meshes. A hit needs the two hit-shape chains to overlap and the attack id to be
 * absent from the target's hit-once list, which records it, so one attack strikes a target once
 * while its entry lasts. Helpers trace an attacker back to the actor behind it.
 */
#include "gfx/go_effect.h"
#include "gfx/go_locus_sword.h"
#include "gfx/go_particle.h"
#include "object/actor/actor_local.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"

#include <cfloat>
#include <cmath>
#include <iterator>
#include <optional>

// A negative count is left alone: counting it down would run past the smallest int.
void combat_tick_hit_once_list(GoBase& object)
{
    if (!object.hit_once) return;
    for (std::uint32_t i = 0; i < object.hit_once_count; ++i)
        if (object.hit_once[i].ticks_left > 0) --object.hit_once[i].ticks_left;
}

void combat_init_attack(GoBase& object, std::int32_t active_ticks, std::int32_t side, std::int32_t hold,
                        float attack_bonus, float attack_factor, float radius, std::uint32_t attack_id,
                        std::uint8_t strength, std::uint8_t ailments, std::uint8_t element)
{
    AttackDesc& attack = object.attack;
    const bool player_side = side == COMBAT_SIDE_PLAYER;
    // The side picks both the attack's own class and the classes it may strike.
    attack.shape.class_bits = player_side ? ATTACK_PLAYER_CLASS : ATTACK_ENEMY_CLASS;
    attack.shape.target_mask = player_side ? ATTACK_PLAYER_TARGETS : ATTACK_ENEMY_TARGETS;
    attack.shape.radius = radius;
    // The centre starts at the object's world position as a plain sphere; callers may then
    // override the orbit, which is reset here to COMBAT_ORBIT_RADIUS, angle 0 and height 0.
    attack.shape.centre = {object.world._41, object.world._42, object.world._43};
    attack.shape.half_height = 0.0f;
    attack.shape.cylinder = 0;
    attack.shape.attack_id = attack_id;
    attack.shape.hold = hold;
    attack.attack_bonus = attack_bonus;
    attack.attack_factor = attack_factor;
    attack.strength = strength;
    attack.element = element;
    attack.ailments = ailments;
    attack.orbit_angle = 0.0f;
    attack.orbit_radius = COMBAT_ORBIT_RADIUS;
    attack.orbit_height = 0.0f;
    attack.active_ticks = active_ticks;
    attack.flags = 0;
}

std::int32_t player_attack_action_index()
{
    // The hero's casts by their colour; every other action swings plainly.
    struct MagicIndex {
        std::int32_t action;
        std::int32_t index;
    };
    constexpr MagicIndex k_magic_indices[] = {
        {PLAYER_ACTION_CAST_2, 2},         {PLAYER_ACTION_CAST_1, 0},
        {PLAYER_ACTION_CAST_0, 1},         {PLAYER_ACTION_CHARGED_CAST_2, 6},
        {PLAYER_ACTION_CHARGED_CAST_1, 4}, {PLAYER_ACTION_CHARGED_CAST_0, 5}};
    // Without a hero there is no action to read, so -1 is returned.
    if (g_player == nullptr) return -1;
    for (const MagicIndex& magic : k_magic_indices)
        if (g_player->script.current_action == magic.action) return magic.index;
    return ATTACK_ELEMENT_PLAIN;
}

namespace {

// A vertical cylinder against a sphere, d running from the cylinder's centre to the sphere's.
// Past the cylinder's end the sphere reaches sideways by its cut at the end plane.
bool cylinder_meets_sphere(const HitShape& cylinder, const HitShape& sphere, float h2, float dy)
{
    const float reach = cylinder.radius + sphere.radius;
    if (h2 > reach * reach) return false;
    // g is how far the sphere's centre lies past the cylinder's end plane. With cylinder radius 1,
    // half height 2, sphere radius 1 and dy 2.6, g is 0.6 and the cut radius is 0.8, so the shapes
    // meet when h2 is at most 3.24.
    const float g = std::fabs(dy) - cylinder.half_height;
    if (g <= 0.0f) return true;
    if (g > sphere.radius) return false;
    const float side = cylinder.radius + std::sqrt(sphere.radius * sphere.radius - g * g);
    return side * side >= h2;
}

// The pair's distance when the two shapes overlap, d running from a's centre to b's.
std::optional<float> shapes_overlap(const HitShape& a, const HitShape& b, float dx, float dy, float dz)
{
    const float h2 = dx * dx + dz * dz;
    const float reach = a.radius + b.radius;
    const float r2 = reach * reach;
    // Two spheres report their squared centre distance; any pair with a cylinder reports 0.
    if (!a.cylinder && !b.cylinder) {
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 <= r2) return d2;
        return std::nullopt;
    }
    bool meets = false;
    if (a.cylinder && b.cylinder)
        meets = h2 <= r2 && std::fabs(dy) <= a.half_height + b.half_height;
    else
        meets = a.cylinder ? cylinder_meets_sphere(a, b, h2, dy) : cylinder_meets_sphere(b, a, h2, dy);
    if (meets) return 0.0f;
    return std::nullopt;
}

} // namespace

bool combat_test_hit_shapes(HitResult& result, const HitShape& first, const HitShape& second)
{
    // FLT_MAX stays as the distance when no pair overlaps.
    result.distance = FLT_MAX;
    result.first = &first;
    result.second = &second;
    // Every shape of one chain is tried against every shape of the other through next, stopping at
    // the first overlap. first and second keep pointing at the chain heads, not at the pair that
    // met.
    for (const HitShape* a = &first; a; a = a->next)
        for (const HitShape* b = &second; b; b = b->next) {
            const float dx = b->centre.x - a->centre.x;
            const float dy = b->centre.y - a->centre.y;
            const float dz = b->centre.z - a->centre.z;
            const std::optional<float> distance = shapes_overlap(*a, *b, dx, dy, dz);
            if (!distance) continue;
            result.distance = *distance;
            result.angle = std::atan2(dz, dx);
            return true;
        }
    return false;
}

// An entry is live while its ticks left is non-zero; a negative count stays live as well.
bool combat_hit_once_check(GoBase& target, const HitShape& attack)
{
    // A target without a list has no memory, so every reaching attack counts.
    if (!target.hit_once) return false;
    HitOnceEntry* free_entry = nullptr;
    for (std::uint32_t i = 0; i < target.hit_once_count; ++i) {
        HitOnceEntry& entry = target.hit_once[i];
        if (entry.ticks_left == 0) {
            if (!free_entry) free_entry = &entry;
        } else if (entry.attack_id == attack.attack_id) {
            // This id already struck within its hold, so the hit is refused.
            return true;
        }
    }
    // The id is recorded with the attack's hold as its ticks. If every entry is live, nothing is
    // recorded and the hit still counts.
    if (free_entry) *free_entry = {attack.attack_id, attack.hold};
    return false;
}

namespace {

// The sphere turns with the facing round the position; the table index i - 64 reads the sine.
void place_attack(AttackDesc& attack, const D3DXVECTOR3& position, float facing)
{
    const int step = math_heading_index(attack.orbit_angle + facing);
    attack.shape.centre.x = math_table_cos(step) * attack.orbit_radius + position.x;
    attack.shape.centre.z = math_table_sin(step) * attack.orbit_radius + position.z;
    // The height is added straight to the position and does not turn with the facing.
    attack.shape.centre.y = attack.orbit_height + position.y;
}

// The player, then the companions; an enemy attack's mask chooses nothing here.
bool hit_player_side(GoBase& attacker)
{
    GoActor* const candidates[] = {g_player, g_ally_actors[0], g_ally_actors[1], g_ally_actors[2]};
    static_assert(std::size(candidates) == 1 + ACTOR_ALLY_COUNT);
    bool hit = false;
    for (GoActor* target : candidates)
        if (target) hit |= combat_try_hit_player_side(*target, attacker, false);
    return hit;
}

// Every actor of the pool, in pool order, whose body class is in the attack's target mask.
bool hit_enemies(GoBase& attacker)
{
    const std::uint32_t mask = attacker.attack.shape.target_mask;
    bool hit = false;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto& target = *static_cast<GoActor*>(g_pool_actor.active[i]);
        // The attacker never strikes itself.
        if (&target != &attacker && (target.hit_shape.class_bits & mask))
            hit |= combat_try_hit_enemy(target, attacker);
    }
    return hit;
}

bool hit_boss_parts(GoBase& attacker)
{
    struct Swing {
        GoBase& attacker;
        bool hit = false;
    } swing{attacker};
    // The lambda has no captures, so the attacker and the running result travel through the user
    // pointer.
    boss_visit_parts(
        [](GoBase& part, void* user) {
            auto& swing = *static_cast<Swing*>(user);
            swing.hit |= combat_hit_object(part, swing.attacker, false);
        },
        &swing);
    return swing.hit;
}

// The map meshes with an active body whose class is in the attack's target mask.
bool hit_meshes(GoBase& attacker)
{
    const std::uint32_t mask = attacker.attack.shape.target_mask;
    bool hit = false;
    for (GoMesh* target : mesh_bodies()) {
        const std::uint32_t body = target->hit_shape.class_bits;
        if ((body & HIT_ACTIVE) && (body & mask)) hit |= combat_hit_object(*target, attacker, false);
    }
    return hit;
}

// The actor that stands behind an attacker: itself, a trail's owner, a particle's effect's owner.
GoActor* actor_behind(GoBase& attacker)
{
    switch (attacker.GetClassCode()) {
    case GO_CLASS_ACTOR:
        return static_cast<GoActor*>(&attacker);
    case GO_CLASS_LOCUS_SWORD:
        return static_cast<GoLocusSword&>(attacker).owner.get();
    case GO_CLASS_PARTICLE: {
        const GoEffect* effect = static_cast<GoParticle&>(attacker).effect.get();
        GoBase* owner = effect ? effect->owner.get() : nullptr;
        // A particle whose effect has no owner, or whose owner is not an actor, gives null.
        return owner && owner->GetClassCode() == GO_CLASS_ACTOR ? static_cast<GoActor*>(owner) : nullptr;
    }
    default:
        return nullptr;
    }
}

} // namespace

bool combat_attack_reaches(GoBase& target, GoBase& attacker, bool forced, HitResult& result)
{
    if (&target == &attacker) return false;
    // Inactive bodies and targets below 1 hp are never struck.
    if (!(target.hit_shape.class_bits & HIT_ACTIVE) || target.status.hp < 1.0f) return false;
    const HitShape& attack = attacker.attack.shape;
    // A forced hit skips the shape test and records the squared centre distance and the angle from
    // the attack to the target.
    if (forced) {
        const float dx = target.hit_shape.centre.x - attack.centre.x;
        const float dy = target.hit_shape.centre.y - attack.centre.y;
        const float dz = target.hit_shape.centre.z - attack.centre.z;
        result = {dx * dx + dy * dy + dz * dz, std::atan2(dz, dx), &attack, &target.hit_shape};
    } else if (!combat_test_hit_shapes(result, attack, target.hit_shape)) {
        return false;
    }
    // The hit-once check runs last because it records the id, so only attacks that really reach
    // use an entry.
    return !combat_hit_once_check(target, attack);
}

bool combat_try_hit_enemy(GoActor& target, GoBase& attacker)
{
    HitResult result{};
    return combat_attack_reaches(target, attacker, false, result) &&
           combat_hit_enemy(target, attacker, result);
}

void combat_mark_hit_landed(GoBase& attacker)
{
    if (GoActor* actor = actor_behind(attacker)) actor->event_bits |= ACTOR_EVENT_HIT_LANDED;
}

GoActor* combat_attack_owner(GoBase& attacker, bool& melee)
{
    const std::uint8_t code = attacker.GetClassCode();
    // Actors and sword trails count as melee and are traced back to their actor; any other
    // attacker is credited to the hero.
    melee = code == GO_CLASS_ACTOR || code == GO_CLASS_LOCUS_SWORD;
    return melee ? actor_behind(attacker) : g_player;
}

void combat_particle_impact(GoBase& attacker)
{
    if (attacker.GetClassCode() == GO_CLASS_PARTICLE) static_cast<GoParticle&>(attacker).Impact(false);
}

void combat_finish_hit(GoBase& attacker)
{
    // An attack that ends on hit has its ticks zeroed, so the next combat_apply_attack returns
    // false at once.
    if (attacker.attack.flags & ATTACK_ENDS_ON_HIT) attacker.attack.active_ticks = 0;
    combat_particle_impact(attacker);
}

bool combat_apply_attack(const D3DXVECTOR3* position, std::int32_t side, GoBase& attacker, float facing)
{
    AttackDesc& attack = attacker.attack;
    // An attack with 0 active ticks is spent, and nothing is tested.
    if (attack.active_ticks == 0) return false;
    // Any negative count is endless: counting it down would run past the smallest int.
    if (attack.active_ticks > 0) --attack.active_ticks;
    // With no position given, the shape stays where it was last placed.
    if (position) place_attack(attack, *position, facing);
    // Enemy-side attacks test only the player side. With 2 active ticks, the first call leaves 1
    // and tests, the second leaves 0 and tests, and the third returns false.
    if (side != COMBAT_SIDE_PLAYER) return hit_player_side(attacker);
    const bool enemies_hit = hit_enemies(attacker);
    const bool parts_hit = hit_boss_parts(attacker);
    const bool meshes_hit = hit_meshes(attacker);
    // All three groups were tested before this line, so one attack can strike enemies, boss parts
    // and meshes in the same tick.
    return enemies_hit || parts_hit || meshes_hit;
}
