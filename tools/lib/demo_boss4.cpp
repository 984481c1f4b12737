#include "lib/demo_boss4.h"

#include "lib/boss_model_writer.h"

#include <array>
#include <string>

namespace {

constexpr std::uint32_t k_violet = 0xFF6A3C9A;
constexpr std::uint32_t k_dark_violet = 0xFF4A2870;
constexpr std::uint32_t k_amber = 0xFFFFB030;
constexpr std::size_t k_sac_material = 1;

// The left palm rests before the body at (-3, 0.2, -5), 0.2 over the floor, on a pivot whose turn
// in the grab's swing sweeps it along the floor through the beast's origin at the swing's middle
// (frame 808): the pivot lies as far from the origin as from the palm's rest, and the sweep turns
// it twice the angle between the two.
constexpr const char* k_palm_pivot = "palm";
constexpr std::array<float, 3> k_palm_pivot_at = {3.5f, 0.2f, -5.5f};
constexpr std::array<float, 3> k_palm_from_pivot = {-6.5f, 0.0f, 0.5f};
constexpr float k_palm_sweep_degrees = -106.26f;

std::vector<QmoRange> beast_ranges()
{
    struct Span {
        std::uint32_t first, last;
    };
    static constexpr Span k_spans[] = {
        {0, 29},    {30, 31},   {32, 59},   {60, 61},   {62, 110},  {111, 140}, {141, 185}, {186, 227},
        {228, 275}, {276, 326}, {327, 379}, {381, 414}, {381, 499}, {500, 520}, {521, 540}, {541, 560},
        {561, 596}, {600, 640}, {641, 700}, {701, 720}, {731, 750}, {751, 770}, {771, 785}, {786, 830}};
    std::vector<QmoRange> ranges;
    for (const Span& span : k_spans)
        ranges.push_back({.start = span.first, .length = span.last - span.first + 1, .next = QMO_RANGE_HOLD});
    return ranges;
}

// A sac: nine points in a 3 x 3 patch on the flank, 0.5 to 2.9 above the floor.
void add_sac(std::vector<BossModelPoint>& points, float x)
{
    for (int row = 0; row < 3; ++row)
        boss_point_row(points, 3, 0.5f, {x, 0.5f + 1.2f * static_cast<float>(row), -0.8f},
                       {0.0f, 0.0f, 0.8f});
}

std::vector<BossModelPoint> beast_points()
{
    std::vector<BossModelPoint> points = {{"", 1.8f, {0.0f, 3.5f, 2.5f}}, {"", 1.5f, {0.0f, 0.5f, 0.0f}}};
    boss_point_row(points, 8, 0.6f, {-0.7f, 1.7f, -4.6f},
                   {0.2f, 0.0f, -0.2f}); // 2-9 the head, within a sword's reach
    boss_point_row(points, 7, 0.6f, {3.0f, 7.0f, -0.5f}, {0.1f, -0.6f, -0.5f}); // 10-16 the right arm
    boss_point_row(points, 7, 0.6f, {-3.0f, 7.0f, -0.5f}, {-0.1f, -0.6f, -0.5f});
    boss_point_row(points, 3, 0.8f, {3.6f, 1.2f, -4.0f}, {0.2f, 0.0f, 0.0f}); // 24-26 the right fist
    boss_point_row(points, 3, 0.8f, {-3.6f, 1.2f, -4.0f}, {-0.2f, 0.0f, 0.0f});
    boss_point_row(points, 10, 1.5f, {0.0f, 1.5f, 0.5f}, {0.0f, 0.8f, 0.0f});   // 30-39 the trunk
    boss_point_row(points, 4, 0.7f, {0.0f, 8.5f, -1.5f}, {0.0f, -1.2f, -0.8f}); // 40-43 the neck
    add_sac(points, 2.4f);
    add_sac(points, -2.4f);
    for (std::uint32_t i = 0; i < points.size(); ++i)
        points[i].node = boss_point_name(i);
    return points;
}

BossModelDesc beast(bool low)
{
    BossModelDesc desc;
    desc.materials = {{.colour = k_violet}, {.colour = k_amber, .additive = true}};
    desc.boxes = {{"trunk", {0.0f, 4.5f, 0.5f}, {2.0f, 4.5f, 1.8f}, k_violet},
                  {k_palm_pivot, k_palm_pivot_at, {0.01f, 0.01f, 0.01f}, k_violet},
                  {"neck", {0.0f, 6.0f, -2.5f}, {0.6f, 2.5f, 0.6f}, k_dark_violet},
                  {"head", {0.0f, 2.0f, -5.0f}, {0.8f, 0.7f, 1.2f}, k_violet}};
    if (!low) {
        desc.boxes.push_back({"arm_r", {3.3f, 4.0f, -2.0f}, {0.6f, 3.0f, 0.6f}, k_dark_violet});
        desc.boxes.push_back({"arm_l", {-3.3f, 4.0f, -2.0f}, {0.6f, 3.0f, 0.6f}, k_dark_violet});
        desc.boxes.push_back({"sac_r", {2.4f, 1.7f, 0.0f}, {0.4f, 1.2f, 1.0f}, 0xFFFFFFFF, k_sac_material});
        desc.boxes.push_back({"sac_l", {-2.4f, 1.7f, 0.0f}, {0.4f, 1.2f, 1.0f}, 0xFFFFFFFF, k_sac_material});
    }
    desc.points = beast_points();
    desc.markers = {{.node = "f_0004", .offset = {0.0f, 0.5f, 0.0f}},
                    {.node = "f_0008", .offset = {0.0f, 8.5f, -1.5f}},
                    {.node = "f_0012", .offset = {0.0f, 3.5f, -4.5f}},
                    {.node = "f_0015", .offset = {0.0f, 2.5f, -5.5f}},
                    {.node = "f_0017", .offset = {0.0f, 2.0f, -6.5f}},
                    {.node = "f_0037", .parent = k_palm_pivot, .offset = k_palm_from_pivot},
                    {.node = "f_0120", .offset = {4.2f, 0.5f, -5.0f}},
                    {.node = "f_0133", .offset = {-3.8f, 0.6f, -4.5f}},
                    {.node = "f_0148", .offset = {3.8f, 0.6f, -4.5f}}};
    desc.ranges = beast_ranges();
    // The fists swing in across the body; the head turns aside to reach, and the roar, which
    // begins with the reach's frames, turns it back over its own; the swing sweeps the palm.
    desc.motions = {
        {.range = 23, .node = k_palm_pivot, .degrees = k_palm_sweep_degrees},
        {.range = 4, .node = "trunk", .degrees = 15.0f},
        {.range = 5, .node = "trunk", .degrees = -15.0f},
        {.range = 11, .node = "head", .degrees = 20.0f},
        {.range = 12, .node = "head", .degrees = -20.0f, .frames = std::array<std::uint32_t, 2>{415, 499}}};
    return desc;
}

constexpr const char* k_leg_model = "data\\map\\mapobj\\orm_ashi\\orm_ashi.qmo";
constexpr float k_leg_foot_half = 0.1f;

// Three stacked boxes narrowing upward.
BossModelDesc leg()
{
    BossModelDesc desc;
    desc.materials = {{.colour = k_dark_violet}};
    desc.boxes = {{"foot", {0.0f, 0.2f, 0.0f}, {0.15f, 0.2f, 0.15f}, k_dark_violet},
                  {"shank", {0.0f, 0.6f, 0.0f}, {0.11f, 0.2f, 0.11f}, k_dark_violet},
                  {"tip", {0.0f, 0.95f, 0.0f}, {0.06f, DEMO_BOSS4_LEG_HEIGHT - 0.95f, 0.06f}, k_dark_violet}};
    return desc;
}

} // namespace

std::vector<DemoModelFile> demo_boss4_model_files()
{
    return {{"data\\enemy\\boss4\\boss4.qmo", boss_model_image(beast(false))},
            {"data\\enemy\\boss4\\l\\boss4_l.qmo", boss_model_image(beast(true))},
            demo_boss4_leg_model_file()};
}

DemoModelFile demo_boss4_leg_model_file()
{
    DemoModelFile file{k_leg_model, boss_model_image(leg())};
    qmo_set_collision_names(file.image, "orm_ashi_a");
    const float h = k_leg_foot_half;
    file.collision_a = qco_quad({-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h});
    return file;
}
