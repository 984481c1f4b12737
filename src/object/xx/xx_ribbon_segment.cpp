/*
 * Makes strands of ribbon from a line of points and draws each neighbouring pair as a
 * camera-facing quad. Init clamps the point count, allocates the points, and lays them from start
 * to end with jitter on the inner ones. It then smooths them and copies the water and held flags
 * into each point; release frees them. Each unpaused frame moves the points by their drift and
 * scrolls the texture. On whole ticks an unheld strand loses life, and a strand with branches left
 * spawns a short child strand. Wet and dry pairs draw in separate queued passes.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float k_two_pi = 6.2831853f;
constexpr float k_drift_speed = 0.01f;
constexpr float k_jitter = 0.35f;
constexpr std::int32_t k_branch_ticks = 3;
constexpr std::int32_t k_branch_life = 20;
constexpr float k_texture_scroll = 0.015f;
constexpr std::int32_t k_fading_life = 12; // below this the strand fades
constexpr std::int32_t k_fade_step = 21;
constexpr MaterialFlags k_ribbon_material = 0x46C1;
constexpr int k_wet_row = 6;
constexpr int k_dry_row = 11;
constexpr D3DCOLOR k_dry_rgb = 0xFFFFFF;
constexpr D3DCOLOR k_wet_rgb = 0x7F7F7F;
constexpr float k_water_reach_up = 10.0f;
constexpr float k_water_reach_down = 0.25f;

D3DXVECTOR3 random_unit()
{
    D3DXVECTOR3 v(math_rand_range(-1.0f, 1.0f), math_rand_range(-1.0f, 1.0f), math_rand_range(-1.0f, 1.0f));
    const float length = D3DXVec3Length(&v);
    return length > 0.0f ? v / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void lay_points(RibbonSegment& segment, const RibbonSegmentParams& params)
{
    const std::uint32_t last = segment.point_count - 1;
    for (std::uint32_t i = 0; i <= last; ++i) {
        RibbonPoint& point = segment.points[i];
        // The clamp in init keeps last at least 1, so t runs from 0 to 1 without a division by 0.
        const float t = static_cast<float>(i) / static_cast<float>(last);
        point.width = std::lerp(params.start_width, params.end_width, t);
        point.position = params.start + (params.end - params.start) * t;
        if (i == 0 || i == last) continue;
        point.position += random_unit() * k_jitter;
        // Only inner points get a drift here. Each call turns drift_angle on, so neighbouring
        // points drift in different directions.
        goxx_ribbon_random_drift(point, segment);
    }
    segment.points[0].position = params.start;
    segment.points[last].position = params.end;
}

// Each inner point pulled toward its neighbours, all read from the points as laid.
void smooth_points(RibbonSegment& segment)
{
    // Read from the copy, so each point uses its neighbours as they were before smoothing.
    // Neighbours at 0 and 10 with the point at 20 give (0 x 2 + 20 + 10 x 2) x 0.2 = 8. The ends
    // are not moved.
    RibbonPoint laid[RIBBON_SEGMENT_MAX_POINTS];
    std::copy_n(segment.points, segment.point_count, laid);
    for (std::uint32_t i = 1; i + 1 < segment.point_count; ++i)
        segment.points[i].position =
            (laid[i - 1].position * 2.0f + laid[i].position + laid[i + 1].position * 2.0f) * 0.2f;
}

void grow_branch(const RibbonSegment& segment)
{
    // With 12 points, reach is 8, so the branch starts somewhere from point 1 to point 8, never
    // further along.
    const std::uint32_t reach = std::max<std::uint32_t>(2 * segment.point_count / 3, 1);
    const std::uint32_t draw = math_rand_u32() % reach;
    const RibbonPoint& from =
        segment.points[std::min(draw + segment.point_count / 8, segment.point_count - 1)];
    // A hidden point, such as one on a held strand before any points are pushed, grows no branch
    // but still uses one up.
    if (from.hidden) return;
    GoXx* child = obj_create<GoXx>(g_pool_xx);
    if (child == nullptr) return;
    // The branch reaches 2 to just under 3.5 times width_scale, further the later its start point
    // was drawn.
    const float radius =
        (1.5f * static_cast<float>(draw) / static_cast<float>(reach) + 2.0f) * segment.width_scale;
    float x = 0.0f, z = 0.0f;
    rand_circle_vec(x, z, radius);
    RibbonSegmentParams params{};
    params.start = from.position;
    params.end = from.position + D3DXVECTOR3(x, 0.0f, z);
    params.start_width = 0.125f;
    params.end_width = 0.025f;
    params.point_count = segment.branch_point_count;
    params.life = k_branch_life;
    params.texture = segment.texture;
    params.water = from.water;
    goxx_init_ribbon_segment(params, *child);
}

// False once the strand has lived out its life.
bool segment_tick(RibbonSegment& segment)
{
    // A held strand never ages. An unheld strand of life 20 dies on its 21st whole tick, when life
    // drops to -1.
    if (!segment.held && --segment.life < 0) return false;
    // The countdown starts at 3 and is reset to 3 after each branch, so a branch grows on every
    // third whole tick until branch_count is spent.
    if (segment.branch_count == 0 || --segment.branch_countdown != 0) return true;
    --segment.branch_count;
    segment.branch_countdown = k_branch_ticks;
    grow_branch(segment);
    return true;
}

bool any_wet(const RibbonSegment& segment)
{
    return std::any_of(segment.points, segment.points + segment.point_count,
                       [](const RibbonPoint& point) { return point.water != 0; });
}

// One camera-facing quad a pair of neighbouring points, the far edge a tenth of the pair beyond
// its second point so that the quads overlap.
void pair_quad(QuadVertex* out, const RibbonPoint& a, const RibbonPoint& b, const D3DXVECTOR3& forward,
               D3DCOLOR colour, float u)
{
    const D3DXVECTOR3 d = a.position - b.position;
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &d, &forward);
    const float length_sq = D3DXVec3LengthSq(&side);
    // A pair lying along the view, or two points at one place, gives a zero side and so a quad of
    // no width.
    side = length_sq > 0.0f ? side / math_sqrt_fast(length_sq) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 end = b.position - d * 0.1f;
    const D3DXVECTOR3 corners[4] = {a.position + side * a.width, a.position - side * a.width,
                                    end + side * b.width, end - side * b.width};
    // u steps by one per pair, so the texture repeats once along each quad; v is 0 on the plus
    // side and 1 on the minus side.
    const float us[4] = {u, u, u + 1.0f, u + 1.0f};
    for (int k = 0; k < 4; ++k)
        out[k] = {corners[k].x, corners[k].y, corners[k].z, colour, 0, us[k], static_cast<float>(k & 1)};
}

void draw_pairs(GoXx& object, bool wet)
{
    const RibbonSegment& segment = object.area<RibbonSegment>();
    // Full alpha until life falls below 12, then life x 21: life 11 gives 231 and life 5 gives
    // 105.
    const std::int32_t alpha =
        segment.life >= k_fading_life ? 255 : std::clamp(segment.life * k_fade_step, 0, 255);
    const D3DCOLOR colour = static_cast<D3DCOLOR>(alpha) << 24 | (wet ? k_wet_rgb : k_dry_rgb);
    const D3DXVECTOR3 forward = goxx_view_forward();
    QuadVertex quads[4 * (RIBBON_SEGMENT_MAX_POINTS - 1)];
    std::size_t count = 0;
    for (std::uint32_t i = 0; i + 1 < segment.point_count; ++i) {
        const RibbonPoint& point = segment.points[i];
        // A pair belongs to the pass of its first point, and is skipped when that point is hidden.
        if (point.hidden || (point.water != 0) != wet) continue;
        pair_quad(quads + 4 * count++, point, segment.points[i + 1], forward, colour, segment.texture_offset);
    }
    if (count == 0) return;
    gfx_set_common_vs_constants();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    rq_draw_world_quads(k_ribbon_material, identity, segment.texture, {quads, 4 * count});
}

} // namespace

void goxx_init_ribbon_segment(const RibbonSegmentParams& params, GoXx& object)
{
    goxx_set_subtype(object, GOXX_RIBBON_SEGMENT);
    RibbonSegment& segment = object.area<RibbonSegment>();
    segment = RibbonSegment{};
    segment.point_count = std::clamp<std::uint32_t>(params.point_count, 2, RIBBON_SEGMENT_MAX_POINTS);
    segment.points = new RibbonPoint[segment.point_count]{};
    segment.life = params.life;
    segment.branch_count = params.branch_count;
    segment.branch_countdown = k_branch_ticks;
    segment.branch_point_count = params.branch_point_count;
    segment.width_scale = params.width_scale;
    segment.texture = params.texture;
    segment.held = params.held;
    segment.drift_angle = math_rand_float(k_two_pi);
    segment.drift_turn = 1.0f;
    matrix_set_position(object.world, params.start);
    lay_points(segment, params);
    smooth_points(segment);
    for (std::uint32_t i = 0; i < segment.point_count; ++i) {
        segment.points[i].water = params.water;
        segment.points[i].hidden = params.held;
    }
}

void goxx_update_ribbon_segment(GoXx& object)
{
    RibbonSegment& segment = object.area<RibbonSegment>();
    if (!g_paused) {
        if (g_whole_tick && !segment_tick(segment)) {
            go_kill(object);
            return;
        }
        for (std::uint32_t i = 0; i < segment.point_count; ++i)
            segment.points[i].position += segment.points[i].drift * g_frame_step;
        segment.texture_offset -= k_texture_scroll * g_frame_step;
        matrix_set_position(object.world, segment.points[0].position);
    }
    if (!g_draw_frame) return;
    const std::int32_t depth = goxx_depth_key(matrix_position(object.world));
    // The wet pass is queued only when some point is wet. The dry pass is always queued, and draws
    // nothing when no pair qualifies.
    if (any_wet(segment))
        goxx_queue_draw(object, k_wet_row, rq_next_serial(), depth, goxx_draw_ribbon_segment_wet);
    goxx_queue_draw(object, k_dry_row, goxx_texture_key(segment.texture), depth, goxx_draw_ribbon_segment);
}

void goxx_release_ribbon_segment(GoXx& object)
{
    RibbonSegment& segment = object.area<RibbonSegment>();
    delete[] segment.points;
    segment.points = nullptr;
}

void goxx_draw_ribbon_segment(RenderQueueItem*, void* object)
{
    draw_pairs(*static_cast<GoXx*>(object), false);
}

void goxx_draw_ribbon_segment_wet(RenderQueueItem*, void* object)
{
    draw_pairs(*static_cast<GoXx*>(object), true);
}

void goxx_ribbon_random_drift(RibbonPoint& point, RibbonSegment& segment)
{
    point.drift = {std::cos(segment.drift_angle) * k_drift_speed, 0.0f,
                   std::sin(segment.drift_angle) * k_drift_speed};
    // The next call's direction turns by 0.45 to 1.35 radians times drift_turn.
    segment.drift_angle += (math_rand_float(1.0f) * 0.9f + 0.45f) * segment.drift_turn;
}

bool goxx_ground_below(const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 top(point.x, point.y + k_water_reach_up, point.z);
    const D3DXVECTOR3 bottom(point.x, point.y - k_water_reach_down, point.z);
    // True when a probe from 10 units above the point to 0.25 below meets a water surface.
    return goxx_probe(top, bottom, Surfaces::water).has_value();
}

void goxx_trail_push_point(RibbonSegment& segment, const D3DXVECTOR3& position, std::uint8_t water)
{
    // Copied from the tail toward the head, so each point reads its neighbour before that
    // neighbour is overwritten, and the last point's old values are dropped. Widths stay with
    // their index, so the taper does not move with the points.
    for (std::uint32_t i = segment.point_count - 1; i > 0; --i) {
        RibbonPoint& to = segment.points[i];
        const RibbonPoint& from = segment.points[i - 1];
        to.position = from.position;
        to.drift = from.drift;
        to.hidden = from.hidden;
        to.water = from.water;
    }
    RibbonPoint& head = segment.points[0];
    head.position = position;
    goxx_ribbon_random_drift(head, segment);
    head.hidden = 0;
    head.water = water;
}
