/*
 * Binds three event-script commands to effect spawning: one at a point with a yaw from a degree
 * argument, one that slides from a start point toward an end point over a number of steps, and one
 * placed beside an actor or carried on its matrix. All of them spawn through eft_spawn with no
 * status, power or element. The scene commands use the enemy side, and the actor command takes the
 * side that the actor's cast belongs to.
 */
#include "object/go_script_cmd_effect.h"

#include "core/maths.h"
#include "game/g_scene.h"
#include "gfx/go_effect.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>

namespace {

constexpr float k_quarter_turn = std::numbers::pi_v<float> / 2.0f;
constexpr std::int32_t k_effect_side_none = COMBAT_SIDE_ENEMY; // an effect of the scene itself
constexpr std::int32_t k_effects_by_position[] = {99, 255};    // they follow the actor's position only

D3DXVECTOR3 uniform(float scale)
{
    return {scale, scale, scale};
}

// A scene's effect: no status, power, strength or element.
GoEffect* spawn_scene_effect(std::int32_t id, const D3DXVECTOR3& at, float yaw, float scale)
{
    return eft_spawn(id, at, {0.0f, yaw, 0.0f}, uniform(scale), 0, k_effect_side_none, nullptr, 0.0f, 1.0f, 0,
                     0, ATTACK_ELEMENT_NONE);
}

ScriptFlow cmd_effect_line(ScriptCall& call)
{
    const D3DXVECTOR3 start = call.point(3);
    GoEffect* effect = spawn_scene_effect(call.arg(0), start, 0.0f, call.arg_float(1));
    const auto steps = static_cast<std::uint32_t>(call.arg(2));
    // Arguments: id 0, scale 1, step count 2, start 3-5 and end 6-8. Motion is set only for more
    // than one step, e.g. 4 steps gives 0.25 per step; the unsigned cast turns a negative count
    // into a very large one.
    if (effect && steps > 1) eft_set_motion(*effect, start, call.point(6), 1.0f / static_cast<float>(steps));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_effect_at(ScriptCall& call)
{
    // The yaw is a negative quarter turn minus the argument times MATH_DEGREE, so an argument of 0
    // gives -pi/2.
    const float yaw = -k_quarter_turn - call.arg_float(5) * MATH_DEGREE;
    spawn_scene_effect(call.arg(0), call.point(1), yaw, call.arg_float(4));
    return SCRIPT_NEXT;
}

std::int32_t effect_side(const GoActor& actor)
{
    // The hero and the ally cast range take the player side; every other cast takes the enemy
    // side.
    const bool ally = actor.cast >= ACTOR_CAST_ALLY_FIRST && actor.cast <= ACTOR_CAST_ALLY_LAST;
    return actor.cast == ACTOR_CAST_HERO || ally ? COMBAT_SIDE_PLAYER : COMBAT_SIDE_ENEMY;
}

// Attach mode 0 places the effect beside the actor; the others start it at the origin and carry it
// on the actor's matrix.
ScriptFlow cmd_effect_on_actor(ScriptCall& call)
{
    GoActor* actor = scene_find_actor(call.arg(1));
    if (!actor) return SCRIPT_NEXT;
    const std::int32_t id = call.arg(0);
    const float distance = call.arg_float(2);
    const float angle = call.arg_float(3) * MATH_DEGREE;
    const float height = call.arg_float(4);
    const D3DXVECTOR3 scale = uniform(call.arg_float(5));
    std::int32_t mode = call.arg(6);
    // Ids in k_effects_by_position override the mode the script asked for.
    if (std::ranges::find(k_effects_by_position, id) != std::end(k_effects_by_position))
        mode = EFFECT_FOLLOW_PARENT_POSITION;

    D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 rotation(0.0f, 0.0f, 0.0f);
    if (mode == 0) {
        // E.g. distance 2 with a heading of 0 places the effect 2 units along +x from the actor,
        // raised by the height.
        const float heading = angle + actor->facing;
        at = actor_position(*actor) +
             D3DXVECTOR3(distance * std::cos(heading), height, distance * std::sin(heading));
        rotation.y = angle - (actor->facing + k_quarter_turn);
    }
    GoEffect* effect = eft_spawn(id, at, rotation, scale, actor->submerged, effect_side(*actor), nullptr,
                                 0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
    if (!effect) return SCRIPT_NEXT;
    effect->owner = ObjHandle<GoBase>(actor);
    // Mode 0 ends here, placed but not attached; other modes attach with the offset and turn in
    // the actor's frame and follow actor->world.
    if (mode == 0) return SCRIPT_NEXT;
    const D3DXVECTOR3 offset(0.0f, height, -distance);
    const D3DXVECTOR3 turn(0.0f, angle, 0.0f);
    eft_attach(&offset, &turn, *effect, &actor->world, &scale, eft_follow_mode(mode));
    return SCRIPT_NEXT;
}

constexpr ScriptCommandRow k_rows[] = {
    {135, &cmd_effect_line},
    {136, &cmd_effect_at},
    {137, &cmd_effect_on_actor},
};

} // namespace

std::span<const ScriptCommandRow> script_cmd_effect_commands()
{
    return k_rows;
}
