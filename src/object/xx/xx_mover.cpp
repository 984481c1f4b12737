#include "core/maths.h"
#include "core/timer.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "gfx/g_ripple.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/go_script.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_mover_speed = 0.05f; // units a tick along the path
constexpr const char* k_dim_shore_scene = "s_05\\s_0551\\";
constexpr std::uint16_t k_shore_tint = 160;
constexpr std::uint16_t k_dim_shore_tint = 96;

// The compass conversion takes whole degrees: truncated, saturating, NaN as 0.
float compass_radians(float degrees)
{
    return scene_angle_from_compass(math_float_to_int(degrees));
}

// ---- Mover ---------------------------------------------------------------------------------------

constexpr std::uint32_t k_cast_walks = 0x40000; // the control walks the hero
constexpr int k_switch_jump = 1;                // the animation script lets the hero jump
constexpr float k_push_cone = k_pi / 4.0f;
constexpr float k_mount_height = 0.2f;
constexpr float k_mount_radius_sq = 0.0625f;
constexpr float k_mount_progress = 0.01f;
constexpr float k_blend_progress =
    0.1f; // below it the hero is drawn onto the path; pushed back there, let go

struct Stick {
    bool pushed;
    bool away; // more than the cone off the required direction
};

Stick read_stick(const Mover& mover)
{
    const InputRecord& input = input_current_record();
    const float heading = input.angle - g_camera_heading;
    return {input.direction != 0, std::fabs(math_angle_diff(heading, mover.params.direction)) > k_push_cone};
}

void release_rider(Mover& mover, GoActor& player)
{
    mover.progress = 0.0f;
    player.cast_flags &= ~k_cast_walks;
    player_set_held(player, false);
}

// The hero on the path at the progress; below the blend the path's start is pulled toward where
// the hero stood, so the mount does not jump.
void place_rider(const Mover& mover, GoActor& player)
{
    const D3DXVECTOR3 feet(player.world._41, player.ground_height, player.world._43);
    D3DXVECTOR3 base = mover.params.start;
    if (mover.progress < k_blend_progress)
        base = feet + (mover.params.start - feet) * (mover.progress * (1.0f / k_blend_progress));
    const D3DXVECTOR3 at = base + (mover.params.end - base) * mover.progress;
    player.ground_height = at.y;
    matrix_set_position(player.world, {at.x, at.y + player.foot_offset, at.z});
    player_set_held(player, true);
    player.on_ground = 1;
    player.facing = player.attack_facing = mover.params.facing;
    player.move_speed_x = player.vertical_speed = player.move_speed_z = 0.0f;
}

void ride(Mover& mover, GoActor& player, Stick stick)
{
    player.cast_flags |= k_cast_walks;
    player.script.switches[k_switch_jump] = 0;
    const float step = mover.progress_step * g_frame_step;
    if (stick.pushed && stick.away) {
        mover.progress -= step;
        if (mover.progress <= k_blend_progress) return release_rider(mover, player);
    } else if (stick.pushed) {
        // Held at the end, a rider pushing on would hang there for as long as he pushes, and could
        // only leave by climbing back down: a ladder's top leads onto its ledge. So pushing on at
        // the end lets him step off where he stands, as pushing away does near the start.
        if (mover.progress >= 1.0f) return release_rider(mover, player);
        mover.progress = std::min(mover.progress + step, 1.0f);
    }
    place_rider(mover, player);
}

bool at_entry(const Mover& mover, const GoActor& player)
{
    const D3DXVECTOR3& entry = mover.params.entry;
    const float dx = player.world._41 - entry.x;
    const float dz = player.world._43 - entry.z;
    return std::fabs(player.ground_height - entry.y) <= k_mount_height &&
           dx * dx + dz * dz < k_mount_radius_sq;
}

// ---- Ripples --------------------------------------------------------------------------------------

// A point of the shore line; its segment runs to the next point.
struct ShorePoint {
    float x, z;
    std::uint8_t kind; // 1: the wakes lie at the line; others are lifted with the wave
};

// The three ends the map's shore is known by, and the points between the second and the last
// evenly on the line between them.
constexpr std::array<ShorePoint, RIPPLE_FIELD_POINTS> k_shore = [] {
    std::array<ShorePoint, RIPPLE_FIELD_POINTS> shore{};
    constexpr ShorePoint first{-41.0f, 0.1f, 1}, last{29.0f, -13.3f, 1};
    shore[0] = {-42.0f, -0.2f, 1};
    for (int i = 1; i < RIPPLE_FIELD_POINTS; ++i) {
        const float t = static_cast<float>(i - 1) / static_cast<float>(RIPPLE_FIELD_POINTS - 2);
        shore[static_cast<std::size_t>(i)] = {first.x + (last.x - first.x) * t,
                                              first.z + (last.z - first.z) * t, 1};
    }
    return shore;
}();

constexpr std::size_t k_wave_nodes[] = {22, 23};
constexpr float k_wave_gate = 0.075f;
constexpr std::uint8_t k_shore_countdown = 24;
constexpr float k_shore_wake_height = -1.25f;
constexpr std::uint16_t k_line_tint = 128;

// The first listed map mesh while it lives, when its model has the wave nodes.
const Model* wave_model()
{
    const GoMesh* mesh = goxx_first_mesh();
    if (mesh == nullptr || mesh->model == nullptr) return nullptr;
    return mesh->model->nodes.size() > k_wave_nodes[1] ? mesh->model : nullptr;
}

// The phase of the first wave node that is at its crest over the point; none below 0.
float wave_phase(const Model& model, const ShorePoint& point)
{
    for (const std::size_t node : k_wave_nodes) {
        const float c = model.nodes[node].pose.world._42 + 0.525f - point.z * 0.1f - point.x * 0.005f;
        const float phase = c - std::floor(c);
        if (phase < k_wave_gate) return phase;
    }
    return -1.0f;
}

void shore_wakes(std::size_t index, float phase, std::uint16_t tint)
{
    const ShorePoint& point = k_shore[index];
    const bool last = index + 1 == k_shore.size();
    const ShorePoint& from = last ? k_shore[index - 1] : point;
    const ShorePoint& to = last ? point : k_shore[index + 1];
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float lift = point.kind == 1 ? 0.0f : (1.0f - phase * 10.0f) * 1.5f - 0.5f;
    float heading = math_atan2f(dz, dx) + k_pi / 2.0f;
    if (math_rand_u32() >> 31) heading += k_pi;
    const auto wake_at = [&](float fraction, float size) {
        const D3DXVECTOR3 at(point.x + dx * fraction, k_shore_wake_height, point.z + dz * fraction - lift);
        ripple_spawn_wake(at, size, heading, tint);
    };
    wake_at(last ? 0.0f : math_rand_range(0.0f, 0.25f), 1.15f);
    if (!last) wake_at(math_rand_range(0.25f, 1.0f), 0.85f);
}

// A countdown above 0 drops on the tick; one that is then 0 is due.
template <typename Count> bool count_down(Count& countdown)
{
    if (countdown > 0) --countdown;
    return countdown == 0;
}

} // namespace

void goxx_update_mover(GoXx& object)
{
    if (g_paused || g_player == nullptr) return;
    Mover& mover = object.area<Mover>();
    GoActor& player = *g_player;
    if (script_event_running()) {
        player.cast_flags &= ~k_cast_walks;
        player.script.switches[k_switch_jump] = 1;
        mover.progress = 0.0f;
        return;
    }
    const Stick stick = read_stick(mover);
    if (mover.progress != 0.0f) return ride(mover, player, stick);
    if (stick.pushed && !stick.away && at_entry(mover, player)) {
        mover.progress = k_mount_progress;
        player.cast_flags |= k_cast_walks;
        player.script.switches[k_switch_jump] = 0;
    }
}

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

void goxx_update_ripple_field(GoXx& object)
{
    if (g_paused || !g_whole_tick) return;
    const Model* model = wave_model();
    if (model == nullptr) return;
    RippleField& field = object.area<RippleField>();
    for (std::size_t i = 0; i < k_shore.size(); ++i) {
        if (!count_down(field.countdowns[i])) continue;
        const float phase = wave_phase(*model, k_shore[i]);
        if (phase < 0.0f) continue;
        shore_wakes(i, phase, field.tint);
        field.countdowns[i] = k_shore_countdown;
    }
}

void goxx_update_ripple_line(GoXx& object)
{
    if (g_paused || !g_whole_tick) return;
    RippleLine& line = object.area<RippleLine>();
    const RippleLineParams& params = line.params;
    const float slots = static_cast<float>(params.slots + 1);
    for (std::uint32_t i = 1; i <= params.slots; ++i) {
        std::uint32_t& countdown = line.countdowns[i - 1];
        if (!count_down(countdown)) continue;
        countdown = params.min_delay + (params.delay_range ? math_rand_u32() % params.delay_range : 0);
        const float t = static_cast<float>(i) / slots;
        const auto along = [&](float a, float b) { return a + (b - a) * t; };
        const D3DXVECTOR3 at(along(params.a.x, params.b.x), along(params.a.y, params.b.y),
                             along(params.a.z, params.b.z));
        const float size = along(params.a.w, params.b.w) + math_rand_range(-0.15f, 0.15f);
        const float heading = line.heading + math_rand_range(-0.2f, 0.2f);
        ripple_spawn_wake(at, size, heading, k_line_tint);
    }
}

void goxx_update_node_trail(GoXx& object)
{
    const GoActor* actor = object.area<NodeTrail>().actor.get();
    if (actor == nullptr || (actor->flags & GO_FLAG_DEAD)) {
        go_kill(object);
        return;
    }
    matrix_set_position(object.world, matrix_position(actor->world));
}
