/*
 * Maths helpers: a Mersenne-twister generator in one global state with the random draws built on
 * it, a table-driven square root, angle wrapping and turning, and point, box, ray and sphere
 * tests. Every random draw goes through math_rand_u32, which regenerates the state's words
 * whenever its index reaches MT_N; math_rand_seed puts that state back to its seeded start. The
 * fast root reads three compile-time tables indexed by a float's exponent and top mantissa bits.
 * g_math_sqrt and g_math_rcp_sqrt start at chooser functions that replace themselves on first call
 * according to g_cpu_info.sse. Headings become 256-step table indices through math_heading_index,
 * which rotate_y and the rotated-box tests use.
 */
#include "core/maths.h"

#include "core/cpu.h"

#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <xmmintrin.h>

namespace {

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.28318531f;
constexpr float HEADING_STEPS_PER_RADIAN = 40.743664f; // 256 / 2 pi
constexpr float FIXED_STEPS_PER_RADIAN = 2607.5945f;   // 16384 / 2 pi
// Fixed angles for math_turn_toward_fixed: masking with FIXED_MASK wraps any step into 0 to 16383,
// and FIXED_HALF_TURN (8192) is half a turn.
constexpr int FIXED_TURN = 16384;
constexpr int FIXED_MASK = FIXED_TURN - 1;
constexpr int FIXED_HALF_TURN = FIXED_TURN / 2;

// MT11213B.
constexpr int MT_N = 351;
constexpr int MT_M = 175;
constexpr std::uint32_t MT_MATRIX = 0xCCAB8EE7;
constexpr std::uint32_t MT_LOWER_MASK = 0x7FFFF;
// Regeneration takes the bits above the low 19 from one word and the low 19 bits from the next.
constexpr std::uint32_t MT_UPPER_MASK = ~MT_LOWER_MASK;
constexpr std::uint32_t MT_DEFAULT_SEED = 5489;

struct MtState {
    std::uint32_t words[MT_N];
    int index; // MT_N: regenerate before the next draw
};

// Each word comes from the one before it and its own index. The index is left at MT_N, so the
// first draw after seeding regenerates the whole state.
constexpr MtState mt_seeded(std::uint32_t seed)
{
    MtState state{};
    state.words[0] = seed;
    for (int i = 1; i < MT_N; ++i) {
        std::uint32_t previous = state.words[i - 1];
        state.words[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
    state.index = MT_N;
    return state;
}

// Seeded at compile time, so the generator is ready before any other static initialiser runs.
MtState g_rand = mt_seeded(MT_DEFAULT_SEED);

// Square-root tables. Built at compile time with a Newton root in double precision.
constexpr double const_sqrt(double v)
{
    // Starts from v itself; the inputs here lie in [1, 4], where 64 steps settle well within
    // double precision.
    double root = v;
    for (int i = 0; i < 64; ++i)
        root = 0.5 * (root + v / root);
    return root;
}

constexpr std::uint32_t round_to_u32(double v)
{
    return static_cast<std::uint32_t>(v + 0.5);
}

constexpr std::array<std::uint32_t, 256> make_exponent_table()
{
    std::array<std::uint32_t, 256> table{};
    for (int e = 1; e < 255; ++e)
        table[e] = static_cast<std::uint32_t>(((e - 127) >> 1) + 127) << 23;
    table[255] = 0x7F800000;
    return table;
}

// Index bits: the exponent's lowest bit, then the top 8 mantissa bits. An even biased exponent
// means an odd unbiased one, whose root is taken of 2 * 1.m.
constexpr double bucket_root(int index, int mantissa_step)
{
    double scale = (index & 0x100) ? 1.0 : 2.0;
    return const_sqrt(scale * (1.0 + mantissa_step / 256.0));
}

constexpr double MANTISSA_ONE = 8388608.0; // 2^23

constexpr std::array<std::uint32_t, 512> make_mantissa_table()
{
    std::array<std::uint32_t, 512> table{};
    for (int i = 0; i < 512; ++i)
        table[i] = round_to_u32((bucket_root(i, i & 0xFF) - 1.0) * MANTISSA_ONE);
    return table;
}

// Four times the change across the bucket: the low 15 input bits times the slope, shifted
// right by 17, spans exactly that change.
constexpr std::array<std::uint32_t, 512> make_slope_table()
{
    std::array<std::uint32_t, 512> table{};
    for (int i = 0; i < 512; ++i) {
        double change = bucket_root(i, (i & 0xFF) + 1) - bucket_root(i, i & 0xFF);
        // The largest slope, in the first bucket of the doubled half, is about 92,600. Multiplied
        // by a 15-bit fraction of at most 32767, that stays near 3.0e9, below 2^32.
        table[i] = round_to_u32(4.0 * change * MANTISSA_ONE);
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> k_sqrt_exponent = make_exponent_table();
constexpr std::array<std::uint32_t, 512> k_sqrt_mantissa = make_mantissa_table();
constexpr std::array<std::uint32_t, 512> k_sqrt_slope = make_slope_table();

constexpr double const_cos(double x)
{
    constexpr double pi = 3.14159265358979323846;
    // The table passes angles in [0, 2 pi), so moving those above pi down one turn keeps the
    // series on [-pi, pi], where 40 terms converge.
    if (x > pi) x -= 2.0 * pi;
    double term = 1.0, sum = 1.0;
    for (int n = 1; n < 40; ++n) {
        term *= -x * x / ((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

constexpr std::array<float, 256> make_cos_table()
{
    std::array<float, 256> table{};
    for (int k = 0; k < 256; ++k)
        table[k] = static_cast<float>(const_cos(2.0 * 3.14159265358979323846 * k / 256.0));
    return table;
}

float rand_unit()
{
    // Subtracting 1 leaves [0, 1) in steps of 2^-23.
    std::uint32_t bits = (math_rand_u32() & 0x7FFFFF) | 0x3F800000; // [1, 2)
    return std::bit_cast<float>(bits) - 1.0f;
}

float wrap_pi(float a)
{
    float wrapped = math_wrap_2pi(a);
    // math_wrap_2pi gives [0, 2 pi], so this gives (-pi, pi]; an angle of exactly 2 pi comes out
    // as 0.
    return wrapped > PI ? wrapped - TWO_PI : wrapped;
}

int to_fixed_angle(float wrapped)
{
    // Adds pi and scales, so heading 0 gives step 8192 (FIXED_HALF_TURN), and pi gives 16384,
    // which the mask turns into 0.
    return static_cast<int>((static_cast<double>(wrapped) + PI) * FIXED_STEPS_PER_RADIAN) & FIXED_MASK;
}

Vec3 sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool inside_box(const Box3& box, const Vec3& p)
{
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
           p.z <= box.max.z;
}

// Turns a point about the Y axis by a table step.
Vec3 rotate_y(const Vec3& p, int step)
{
    // math_clamp_to_rotated_box passes the negated step to carry a point back.
    float c = math_table_cos(step);
    float s = math_table_sin(step);
    return {p.x * c - p.z * s, p.y, p.z * c + p.x * s};
}

} // namespace

constexpr std::array<float, 256> g_cos_table_256 = make_cos_table();

void math_rand_seed()
{
    g_rand = mt_seeded(MT_DEFAULT_SEED);
}

void math_rand_discard(std::uint32_t n)
{
    // Only n mod 1024 draws are made: n = 1030 discards 6.
    for (std::uint32_t i = n & 0x3FF; i > 0; --i)
        math_rand_u32();
}

void math_rand_regenerate()
{
    std::uint32_t* x = g_rand.words;
    for (int i = 0; i < MT_N; ++i) {
        // Words are updated in place. From i = MT_N - MT_M on, the word read at (i + MT_M) % MT_N
        // has already been regenerated in this pass, and the last word pairs with the new x[0].
        std::uint32_t y = (x[i] & MT_UPPER_MASK) | (x[(i + 1) % MT_N] & MT_LOWER_MASK);
        x[i] = x[(i + MT_M) % MT_N] ^ (y >> 1) ^ ((y & 1) ? MT_MATRIX : 0);
    }
    g_rand.index = 0;
}

std::uint32_t math_rand_u32()
{
    if (g_rand.index >= MT_N) math_rand_regenerate();
    std::uint32_t y = g_rand.words[g_rand.index++];
    // The shifts and masks scramble only the returned value; the stored word is left as it was.
    y ^= y >> 11;
    y ^= (y << 7) & 0x31B6AB00;
    y ^= (y << 15) & 0xFFE50000;
    y ^= y >> 17;
    return y;
}

std::int32_t math_rand_mod(std::int32_t n)
{
    constexpr int k_shift = 17;
    if (n <= 0) return 0;
    // Only the top 15 bits are used (0 to 32767), so n = 100000 still yields just 0 to 32767. n <=
    // 0 returns 0 without drawing.
    return static_cast<std::int32_t>((math_rand_u32() >> k_shift) % static_cast<std::uint32_t>(n));
}

float math_rand_float(float x)
{
    return rand_unit() * x;
}

float math_rand_range(float lo, float hi)
{
    // With lo < hi the result lies in [lo, hi).
    return lo + (hi - lo) * rand_unit();
}

float math_sqrt_fast(float x)
{
    std::uint32_t b = std::bit_cast<std::uint32_t>(x);
    // A set sign bit, including -0, reads as +0.
    if (b & 0x80000000u) b = 0;
    std::uint32_t i = (b >> 15) & 0x1FF;
    // Worked example, x = 4.0 (0x40800000): the exponent entry for 129 is 128 << 23, index 0x100
    // has scale 1, giving mantissa 0 and slope term 0, so the root is 0x40000000, which is 2.0.
    std::uint32_t root =
        (k_sqrt_exponent[(b >> 23) & 0xFF] | k_sqrt_mantissa[i]) + (((b & 0x7FFF) * k_sqrt_slope[i]) >> 17);
    return std::bit_cast<float>(root);
}

float vec3_length(const Vec3& v)
{
    return math_sqrt_fast(dot(v, v));
}

float vec3_normalize(Vec3& out, const Vec3& in)
{
    // The table root of 0 is not 0, so a zero vector is recognised by its squared length.
    float squared = dot(in, in);
    if (squared == 0.0f) {
        out = {0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    float length = math_sqrt_fast(squared);
    float inverse = 1.0f / length;
    out = {in.x * inverse, in.y * inverse, in.z * inverse};
    // Returns the table length, so the result is unit length only within the table's error.
    return length;
}

float math_rcp_sqrt(float x)
{
    // 0 gives 0 rather than infinity.
    return x == 0.0f ? 0.0f : 1.0f / std::sqrt(x);
}

float math_sqrt_x87(float x)
{
    return std::sqrt(x);
}

float math_rcp_sqrt_sse(float x)
{
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
}

float math_sqrt_sse(float x)
{
    // 1/rsqrt approximates the root; for 0, rsqrt gives infinity and the result is 0.
    return 1.0f / math_rcp_sqrt_sse(x);
}

// The first call through either pointer installs the chosen function, so later calls skip the
// check; g_cpu_info must be filled before that first call.
float (*g_math_sqrt)(float) = math_sqrt_choose;
float (*g_math_rcp_sqrt)(float) = math_rcp_sqrt_choose;

float math_sqrt_choose(float x)
{
    g_math_sqrt = g_cpu_info.sse ? math_sqrt_sse : math_sqrt_x87;
    return g_math_sqrt(x);
}

float math_rcp_sqrt_choose(float x)
{
    g_math_rcp_sqrt = g_cpu_info.sse ? math_rcp_sqrt_sse : math_rcp_sqrt;
    return g_math_rcp_sqrt(x);
}

// The product is truncated at double precision: in float a quarter turn would round up to
// step 64, where the game's headings land on step 63.
// Headings come from data too: a step past int's range keeps its place in the table, and a
// heading that is no number (NaN, infinite) reads as step 0.
int math_heading_index(float heading)
{
    const double step = static_cast<double>(heading) * HEADING_STEPS_PER_RADIAN;
    if (!std::isfinite(step)) return 0;
    if (std::fabs(step) >= 2147483648.0) return static_cast<int>(std::fmod(step, 256.0));
    // The cast truncates toward zero, so a negative heading gives a negative step: -0.1 gives
    // -4.07, which becomes -4.
    return static_cast<int>(step);
}

void rand_circle_vec(float& x, float& z, float r)
{
    // The top 8 bits give a step from 0 to 255.
    const auto index = static_cast<int>(math_rand_u32() >> 24);
    x = r * math_table_cos(index);
    z = r * math_table_sin(index);
}

void rand_ring_vec(float& x, float& z, float a, float b)
{
    // The radius is drawn evenly in [a, b), not evenly over the ring's area.
    rand_circle_vec(x, z, math_rand_range(a, b));
}

bool vec3_equal(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

float math_cosf(float angle)
{
    return std::cos(angle);
}

float math_sinf(float angle)
{
    return std::sin(angle);
}

float math_wrap_2pi(float a)
{
    if (a > TWO_PI) return std::fmod(a, TWO_PI);
    // -1 gives fmod -1 plus 2 pi, about 5.283.
    if (a < 0.0f) return std::fmod(a, TWO_PI) + TWO_PI;
    return a;
}

float math_wrap_angle(float x)
{
    // Result in [-pi, pi): x = 4 gives fmod(7.142, 6.283) - pi, about -2.283, which equals 4 - 2
    // pi.
    if (x >= PI) return std::fmod(x + PI, TWO_PI) - PI;
    if (x < -PI) return std::fmod(x - PI, TWO_PI) + PI;
    return x;
}

float math_angle_diff(float a, float b)
{
    // Both wrapped angles lie in [0, 2 pi], so one correction brings their difference b - a into
    // [-pi, pi].
    float diff = math_wrap_2pi(b) - math_wrap_2pi(a);
    if (diff > PI) return diff - TWO_PI;
    if (diff < -PI) return diff + TWO_PI;
    return diff;
}

float math_turn_toward(float step, float current, float target)
{
    // A step of pi or more reaches any target at once. Otherwise it steps whichever way lands
    // nearer the target, and takes the target once the distance left is no more than a step:
    // current 0, target 0.15 and step 0.1 give ahead 0.05, so the result is 0.15.
    if (step >= PI || target == current) return wrap_pi(target);
    float ahead = std::fabs(math_angle_diff(target, current + step));
    float behind = std::fabs(math_angle_diff(target, current - step));
    float turned;
    if (behind > ahead)
        turned = step < ahead ? current + step : target;
    else
        turned = step < behind ? current - step : target;
    return wrap_pi(turned);
}

float math_turn_toward_fixed(float step, float current, float target)
{
    float cur = wrap_pi(current);
    float tgt = wrap_pi(target);
    if (step == 0.0f) return cur;
    int fixed_cur = to_fixed_angle(cur);
    int fixed_tgt = to_fixed_angle(tgt);
    float turned;
    // Exactly opposite headings turn one fixed way; the drawn facing relies on it.
    if (fixed_cur == 0 && fixed_tgt == FIXED_HALF_TURN) {
        turned = cur + step;
    } else {
        // gap is how far current lies past the target. Current 0 (fixed about 8192) and target 0.5
        // (about 9495) give gap 15081, so the short way is the 1303 steps turning up; a step of
        // 0.1 (about 261 fixed) gives cur + step.
        int gap = (fixed_cur - fixed_tgt) & FIXED_MASK;
        double fixed_step = static_cast<double>(step) * FIXED_STEPS_PER_RADIAN;
        if (gap <= FIXED_TURN - gap) {
            if (gap < fixed_step) return tgt;
            turned = cur - step;
        } else {
            if (FIXED_TURN - gap < fixed_step) return tgt;
            turned = cur + step;
        }
    }
    // cur lies in (-pi, pi], so a single turn of correction is enough while step is under a full
    // turn.
    if (turned > PI) return turned - TWO_PI;
    if (turned < -PI) return turned + TWO_PI;
    return turned;
}

float math_fabsf(float x)
{
    return std::fabs(x);
}

float math_atan2f(float y, float x)
{
    return std::atan2(y, x);
}

std::int32_t math_float_to_int(float value)
{
    constexpr float k_limit = 2147483648.0f; // 2^31
    // 2^31 is exact in float: values from it up give the maximum, values below -2^31 give the
    // minimum, and -2^31 itself converts exactly.
    if (std::isnan(value)) return 0;
    if (value >= k_limit) return std::numeric_limits<std::int32_t>::max();
    if (value < -k_limit) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t math_count_up(std::int32_t& counter)
{
    // Stops at the maximum instead of wrapping to negative.
    if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
    return counter;
}

bool math_approach(float& value, float target, float step)
{
    // An overshoot lands on the target: value 0.9, target 1 and step 0.25 reach 1.15, so value
    // becomes 1 and the call returns true.
    if (value == target) return true;
    if (value < target) {
        value += step;
        if (value < target) return false;
    } else {
        value -= step;
        if (value > target) return false;
    }
    value = target;
    return true;
}

void math_box_normalize(Box3& box)
{
    if (box.min.x > box.max.x) std::swap(box.min.x, box.max.x);
    if (box.min.y > box.max.y) std::swap(box.min.y, box.max.y);
    if (box.min.z > box.max.z) std::swap(box.min.z, box.max.z);
}

bool math_box_contains_point(const Vec3& point, const Vec3& corner1, const Vec3& corner2)
{
    // The corners may come in any order; each axis is sorted before the test.
    Box3 box{corner1, corner2};
    math_box_normalize(box);
    return inside_box(box, point);
}

bool math_clamp_to_box(const Box3& box, Vec3& out, const Vec3& point)
{
    bool outside = false;
    auto clamp = [&outside](float v, float lo, float hi) {
        if (v < lo) {
            outside = true;
            return lo;
        }
        if (v > hi) {
            outside = true;
            return hi;
        }
        return v;
    };
    // Each axis is clamped on its own; outside turns true if any axis moved, and out is then the
    // nearest point of the box.
    Vec3 clamped{clamp(point.x, box.min.x, box.max.x), clamp(point.y, box.min.y, box.max.y),
                 clamp(point.z, box.min.z, box.max.z)};
    out = clamped;
    return outside;
}

bool math_point_in_rotated_box(const Vec3& point, const Box3& box, float heading)
{
    if (heading == 0.0f) return inside_box(box, point);
    // The point is turned about the Y axis through the origin into the box's frame; a zero heading
    // skips the turn.
    return inside_box(box, rotate_y(point, math_heading_index(heading)));
}

bool math_clamp_to_rotated_box(const Vec3& point, Vec3& out, const Box3& box, float heading)
{
    if (heading == 0.0f) return math_clamp_to_box(box, out, point);
    int step = math_heading_index(heading);
    Vec3 clamped;
    bool outside = math_clamp_to_box(box, clamped, rotate_y(point, step));
    // The clamped point is turned back by the opposite step, so out is in the caller's frame.
    out = rotate_y(clamped, -step);
    return outside;
}

bool math_ray_sphere(const Vec3& origin, const Vec3& direction, Vec3* out, const Vec3& centre, float radius)
{
    Vec3 to_centre = sub(centre, origin);
    float along = dot(to_centre, direction);
    float distance_sq = dot(to_centre, to_centre);
    float radius_sq = radius * radius;
    float miss_sq = distance_sq - along * along;
    // Rejects when the sphere lies behind an origin outside it, or when the line passes farther
    // than the radius from the centre (for a unit direction, miss_sq is that squared distance).
    if ((along < 0.0f && distance_sq > radius_sq) || miss_sq > radius_sq) return false;
    if (out) {
        float half_chord = math_sqrt_fast(radius_sq - miss_sq);
        // From outside it takes the near hit, from inside the exit: origin 0, direction (1,0,0),
        // centre (5,0,0) and radius 1 give t = 4, so the hit is (4,0,0).
        float t = distance_sq > radius_sq ? along - half_chord : along + half_chord;
        *out = {origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t};
    }
    return true;
}

void math_random_cone_dir(Vec3& out, const Vec3& direction, float angle)
{
    int step = math_heading_index(angle);
    float c = math_table_cos(step);
    float s = math_table_sin(step);
    // The square root of s² + (1 - c)² is the chord between two unit vectors the angle apart,
    // which equals 2 sin(angle / 2).
    float chord = math_sqrt_fast(s * s + (1.0f - c) * (1.0f - c));
    int azimuth = static_cast<int>(math_rand_u32() >> 24);
    float ca = math_table_cos(azimuth);
    float sa = math_table_sin(azimuth);
    Vec3 offset{direction.x + chord * ca, direction.y + chord * sa * sa, direction.z + chord * sa * ca};
    vec3_normalize(out, offset);
}
