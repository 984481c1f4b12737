// The hero's arrival in a scene, and finding the scene's actors and cast records.
#include "core/errors.h"
#include "core/text.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_pointer.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* k_hero_cast = "CAST_BRAM";
// A stick turned further than this from the arrival facing is held against it: 4 pi / 7.
constexpr float k_stick_hold_angle = 1.7951958f;

bool stick_against(float facing)
{
    const InputRecord& input = input_current_record();
    return input.direction != 0 && std::fabs(math_angle_diff(facing, input.angle)) > k_stick_hold_angle;
}

// A place or facing that is no number (from a save slot, an exit or a script) is read as the
// origin or as facing 0: an actor there would carry it into every matrix and grid cell it touches.
D3DXVECTOR3 finite_place(const D3DXVECTOR3& at)
{
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) ? at
                                                                             : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// A tag alone would take the record's place even when it names none: a time attack's start and a
// slot written without a saved place carry (0, 0, 0), which in a raised arena lies under its floor
// and strands the hero there. A tagged record at exactly the origin is read as naming no place, and
// the hero comes where the scene puts him, on its floor, facing its way. An arrival meant for
// exactly the origin is read the same way: the scene's own place stands in for it.
bool names_a_place(const ArrivalRecord& arrival)
{
    return arrival.tag[0] != '\0' &&
           (arrival.position[0] != 0.0f || arrival.position[1] != 0.0f || arrival.position[2] != 0.0f);
}

} // namespace

void scene_create_player(const D3DXVECTOR3& position, float facing)
{
    const CastInfo* cast = scene_find_cast(k_hero_cast);
    if (!cast) err_raise_code(ERR_OBJECT_NOT_FOUND, k_hero_cast, ERR_HERE);
    GoActor* actor = obj_create<GoActor>(g_pool_actor);
    if (!actor) return;
    const std::int32_t key = scene_alloc_actor_key(ACTOR_KEY_PLAYER);
    actor_setup_from_cast(*actor, key, *cast);

    const ArrivalRecord& arrival = g_play_state.arrival;
    D3DXVECTOR3 at = position;
    if (names_a_place(arrival)) {
        at = D3DXVECTOR3(arrival.position[0], arrival.position[1], arrival.position[2]);
        facing = arrival.facing;
    }
    at = finite_place(at);
    if (!std::isfinite(facing)) facing = 0.0f;
    actor_set_position(at, *actor, facing);
    hud_place_pointer_on_circle(facing);
    if (stick_against(facing)) actor->stick_hold = 1;

    g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
    actor_make_player(*actor);
}

GoActor* scene_find_actor(std::int32_t key)
{
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
        if (!(actor->flags & GO_FLAG_DEAD) && actor->key == key) return actor;
    }
    return nullptr;
}

std::int32_t scene_alloc_actor_key(std::int32_t wanted)
{
    if (wanted != 0 && !scene_find_actor(wanted)) return wanted;
    std::int32_t key = ACTOR_KEY_FREE;
    while (scene_find_actor(key))
        ++key;
    return key;
}

const CastInfo* scene_find_cast(const char* name)
{
    // A name that fills its field carries no terminator: what follows it is the next field.
    const std::string_view wanted(name);
    for (const CastInfo& cast : g_castinfo)
        if (std::string_view(cast.name, strnlen(cast.name, sizeof cast.name)) == wanted) return &cast;
    return nullptr;
}
