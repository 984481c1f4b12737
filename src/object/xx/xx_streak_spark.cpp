/*
 * Spawns, moves and draws streak sparks that fly off a point, fall under gravity, bounce off mesh
 * faces and are drawn as a ribbon through their recent positions. Init stores a StreakSpark in the
 * object's area and fills its history with the start position. On each unpaused frame the update
 * ages and moves the spark and adds gravity. On whole ticks it first probes the path since the
 * last whole tick for a hit, and it pushes the position into the history. The draw callback builds
 * a camera-facing triangle strip along the history and fades it over the last 20 ticks of life.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_hit.h"
#include "game/g_image_table.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/d3d_state.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t k_rgb_mask = 0xFFFFFF;
constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr float k_gravity = 0.0075f; // per tick, per tick
// Fraction of the way to the hit point that a bounced spark is put back to, so it stays just in
// front of the face.
constexpr float k_bounce_back = 0.995f;
// Vertical speed kept after a bounce: 0.55 plus up to 0.2 at random.
constexpr float k_bounce_vertical = 0.55f;
constexpr float k_bounce_vertical_spread = 0.2f;
constexpr float k_bounce_horizontal = 0.8f;
// A face whose normal y reaches this counts as a floor.
constexpr float k_floor_normal_y = 0.5f;
constexpr std::int32_t k_thin_every_second = 12; // live sparks above which probes thin out
constexpr std::int32_t k_thin_every_third = 20;
// Ticks over which a spark fades out before its lifetime ends.
constexpr float k_fade_ticks = 20.0f;
constexpr std::uint32_t k_life_base = 35;
constexpr std::uint32_t k_life_spread = 21; // 0..20 more
// Sparks made per call of the cone spawner and of the range spawner.
constexpr int k_sparks_at = 2;
constexpr int k_sparks_from_hit = 3;

// A white spark of the sparks' texture at the point, living 35-55 ticks.
StreakParams spark_params(const D3DXVECTOR3& point, float width, int start_delay)
{
    StreakParams params{};
    params.texture = g_texture_handles[STREAK_TEXTURE];
    params.material = STREAK_MATERIAL;
    params.colour = k_white;
    // The callers pass the spark's index, so spark i waits i whole ticks.
    params.start_delay = static_cast<std::uint32_t>(start_delay);
    params.position = point;
    params.width = width;
    params.lifetime = static_cast<float>(k_life_base + math_rand_u32() % k_life_spread);
    return params;
}

std::uint32_t probe_period()
{
    // With 15 live sparks each spark probes every second whole tick; with 21, every third.
    const std::int32_t live = g_goxx_live_count[GOXX_STREAK_SPARK];
    if (live > k_thin_every_third) return 3;
    if (live > k_thin_every_second) return 2;
    return 1;
}

// Back to just short of the face, mirrored off it and slowed: less on the floor's horizontal
// when the face is a floor.
void bounce(GoXx& object, const HitSegment& hit, const D3DXVECTOR3& previous)
{
    D3DXVECTOR3 velocity = go_velocity(object);
    const Vec3& n3 = hit.triangle.normal;
    const D3DXVECTOR3 normal(n3.x, n3.y, n3.z);
    const float dot = D3DXVec3Dot(&velocity, &normal);
    // A spark already moving away from the face, or along it, is left alone.
    if (dot >= 0.0f) return;
    matrix_set_position(object.world, previous + (hit.hit_point - previous) * k_bounce_back);
    // Mirrors the velocity off the face: v - 2(v·n)n.
    velocity -= normal * (2.0f * dot);
    const float vertical = k_bounce_vertical + math_rand_float(k_bounce_vertical_spread);
    // On a floor the horizontal speed slows with the vertical too: with vertical 0.6 it keeps
    // 0.48, and off a floor it keeps 0.8.
    const float horizontal =
        normal.y >= k_floor_normal_y ? k_bounce_horizontal * vertical : k_bounce_horizontal;
    velocity.y *= vertical;
    velocity.x *= horizontal;
    velocity.z *= horizontal;
    go_set_velocity(object, velocity);
}

void whole_tick_step(GoXx& object, StreakSpark& spark)
{
    if (spark.probe_countdown > 0) {
        --spark.probe_countdown;
    } else {
        // The period less one, since this tick counts: with period 3 the spark probes on every
        // third whole tick.
        spark.probe_countdown = probe_period() - 1;
        HitSegment hit;
        // Tests only the path from the last whole tick's position to the current one; whole ticks
        // that are skipped are not tested.
        hit_segment_init_simple(spark.previous, matrix_position(object.world), hit);
        if (hit_segment_meshes_a(hit)) bounce(object, hit, spark.previous);
    }
    spark.previous = matrix_position(object.world);
    // Shifts the history one step older and drops the oldest, so index 0 holds the newest
    // whole-tick position and previous is updated whether or not a probe ran.
    std::copy_backward(spark.history, spark.history + STREAK_HISTORY - 1, spark.history + STREAK_HISTORY);
    spark.history[0] = spark.previous;
}

void queue_spark(GoXx& object, const StreakSpark& spark)
{
    goxx_queue_draw(object, RQ_ROW_MESHES, goxx_texture_key(spark.texture),
                    goxx_depth_key(matrix_position(object.world)), goxx_draw_streak_spark);
}

// The two strip vertices of history point i, or none where its segment has no length.
bool streak_edge(const StreakSpark& spark, int i, const D3DXVECTOR3& forward, D3DXVECTOR3& side)
{
    // Pairs point i with the next older point, or pairs the last point with the one before it;
    // either way the segment runs from older to newer.
    const int other = i + 1 < STREAK_HISTORY ? i + 1 : i - 1;
    D3DXVECTOR3 segment = spark.history[std::min(i, other)] - spark.history[std::max(i, other)];
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &segment, &forward);
    const float length = D3DXVec3Length(&cross);
    // A segment of zero length, as right after init when every entry is the start position, or a
    // segment seen end-on, gives no edge.
    if (length <= 0.0f) return false;
    // side is perpendicular to both the segment and the view, and half_width long.
    side = cross * (spark.half_width / length);
    return true;
}

} // namespace

void goxx_init_streak_spark(const StreakParams& params, GoXx& object)
{
    goxx_set_subtype(object, GOXX_STREAK_SPARK);
    StreakSpark& spark = object.area<StreakSpark>();
    spark.texture = params.texture;
    spark.material = params.material;
    spark.rgb = params.colour & k_rgb_mask;
    spark.start_delay = params.start_delay;
    spark.age = 0.0f;
    spark.lifetime = params.lifetime;
    spark.half_width = params.width * 0.5f;
    // 0 makes the first whole tick probe.
    spark.probe_countdown = 0;
    // With every history entry at the start position, the ribbon draws nothing until the history
    // holds distinct points.
    spark.previous = params.position;
    std::fill(std::begin(spark.history), std::end(spark.history), params.position);
    D3DXMatrixIdentity(&object.world);
    matrix_set_position(object.world, params.position);
    // A given velocity vector wins; otherwise the velocity is built from the heading and the two
    // speeds.
    if (params.velocity) {
        go_set_velocity(object, *params.velocity);
    } else {
        go_set_velocity(object, {std::cos(params.heading) * params.horizontal_speed, params.vertical_speed,
                                 std::sin(params.heading) * params.horizontal_speed});
    }
}

void goxx_spawn_streak_sparks_at(const D3DXVECTOR3& point, float width, const D3DXVECTOR3& direction,
                                 float cone, float speed_min, float speed_max)
{
    for (int i = 0; i < k_sparks_at; ++i) {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        if (!object) return;
        Vec3 turned{};
        // Each spark gets its own direction within the cone and its own speed within the range.
        math_random_cone_dir(turned, {direction.x, direction.y, direction.z}, cone);
        const D3DXVECTOR3 velocity =
            D3DXVECTOR3(turned.x, turned.y, turned.z) * math_rand_range(speed_min, speed_max);
        StreakParams params = spark_params(point, width, i);
        // Points at the local vector; init reads it within this iteration, while the vector is
        // still in scope.
        params.velocity = &velocity;
        goxx_init_streak_spark(params, *object);
    }
}

void goxx_spawn_streak_sparks(float width, const D3DXVECTOR3& point, RandomRange horizontal_speed,
                              RandomRange vertical_speed, RandomRange heading)
{
    for (int i = 0; i < k_sparks_from_hit; ++i) {
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        if (!object) return;
        StreakParams params = spark_params(point, width, i);
        // The heading and both speeds are drawn per spark from the given ranges.
        params.heading = math_rand_range(heading.min, heading.max);
        params.horizontal_speed = math_rand_range(horizontal_speed.min, horizontal_speed.max);
        params.vertical_speed = math_rand_range(vertical_speed.min, vertical_speed.max);
        goxx_init_streak_spark(params, *object);
    }
}

void goxx_update_streak_spark(GoXx& object)
{
    StreakSpark& spark = object.area<StreakSpark>();
    // Delayed sparks do not age, move, probe or draw; the delay counts whole ticks and holds while
    // paused.
    if (spark.start_delay != 0) {
        if (g_whole_tick && !g_paused) --spark.start_delay;
        return;
    }
    if (!g_paused) {
        spark.age += g_frame_step;
        if (spark.age >= spark.lifetime) {
            go_kill(object);
            return;
        }
        // Runs before this frame's move, so the probe tests the path up to the position already
        // reached.
        if (g_whole_tick) whole_tick_step(object, spark);
        D3DXVECTOR3 velocity = go_velocity(object);
        matrix_set_position(object.world, matrix_position(object.world) + velocity * g_frame_step);
        // Gravity is scaled by the frame step, while bounces happen only on probing whole ticks.
        velocity.y -= k_gravity * g_frame_step;
        go_set_velocity(object, velocity);
    }
    if (g_draw_frame) queue_spark(object, spark);
}

void goxx_draw_streak_spark(RenderQueueItem*, void* user)
{
    GoXx& object = *static_cast<GoXx*>(user);
    const StreakSpark& spark = object.area<StreakSpark>();
    const float left = spark.lifetime - spark.age;
    // Full alpha until 20 ticks remain, then it falls linearly: with 5 ticks left it is 0.25,
    // packed as byte 63.
    const float alpha = left < k_fade_ticks ? std::max(left, 0.0f) / k_fade_ticks : 1.0f;
    const D3DCOLOR colour = static_cast<std::uint32_t>(alpha * 255.0f) << 24 | spark.rgb;
    const D3DXVECTOR3 forward = goxx_view_forward();
    QuadVertex strip[2 * STREAK_HISTORY];
    UINT count = 0;
    for (int i = 0; i < STREAK_HISTORY; ++i) {
        D3DXVECTOR3 side;
        if (!streak_edge(spark, i, forward, side)) continue;
        // u runs from 0 at the newest point to 1 at the oldest; v is 0 and 1 on the two edges.
        const float u = static_cast<float>(i) / (STREAK_HISTORY - 1);
        const D3DXVECTOR3 a = spark.history[i] + side;
        const D3DXVECTOR3 b = spark.history[i] - side;
        strip[count++] = {a.x, a.y, a.z, colour, 0, u, 0.0f};
        strip[count++] = {b.x, b.y, b.z, colour, 0, u, 1.0f};
    }
    // Fewer than two kept points make no triangle.
    if (count < 4) return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The vertices are already in world space, so the world matrix is identity.
    DynamicBuffer& buffer = rq_begin_world_quads(spark.material, identity);
    d3d_set_texture_cached(0, spark.texture);
    UINT start = 0;
    if (!gfx_dynvb_write(count, buffer, strip, start)) return;
    // A strip of count vertices holds count - 2 triangles.
    d3d_draw_primitive(D3DPT_TRIANGLESTRIP, start, count - 2);
}
