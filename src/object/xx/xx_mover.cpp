#include "core/maths.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr float k_mover_speed = 0.05f; // units a tick along the path
constexpr const char* k_dim_shore_scene = "s_05\\s_0551\\";
constexpr std::uint16_t k_shore_tint = 160;
constexpr std::uint16_t k_dim_shore_tint = 96;

// The compass conversion takes whole degrees: truncated, saturating, NaN as 0.
float compass_radians(float degrees)
{
    return scene_angle_from_compass(math_float_to_int(degrees));
}

} // namespace

void goxx_init_mover(GoXx& object, const MoverParams& params)
{
    goxx_set_subtype(object, GOXX_MOVER);
    Mover& mover = object.area<Mover>();
    mover.params = params;
    mover.params.facing = compass_radians(params.facing);
    mover.params.direction = compass_radians(params.direction);
    mover.progress = 0.0f;
    const D3DXVECTOR3 path = params.end - params.start;
    const float length = D3DXVec3Length(&path);
    // A path of no length is ridden to its end in one step.
    mover.progress_step = length > 0.0f ? k_mover_speed / length : 1.0f;
}

void goxx_init_ripple_field(GoXx& object)
{
    goxx_set_subtype(object, GOXX_RIPPLE_FIELD);
    RippleField& field = object.area<RippleField>();
    std::ranges::fill(field.countdowns, std::uint8_t{0});
    field.tint = scn_data_in_scene(k_dim_shore_scene) ? k_dim_shore_tint : k_shore_tint;
}

void goxx_init_ripple_line(GoXx& object, const RippleLineParams& params)
{
    goxx_set_subtype(object, GOXX_RIPPLE_LINE);
    RippleLine& line = object.area<RippleLine>();
    line.params = params;
    // The slot count comes from script data; the countdowns live in the object.
    line.params.slots = std::min(params.slots, RIPPLE_LINE_MAX_SLOTS);
    line.heading = math_atan2f(params.b.z - params.a.z, params.b.x - params.a.x) + std::numbers::pi_v<float>;
    std::ranges::fill(line.countdowns, 0u);
}
