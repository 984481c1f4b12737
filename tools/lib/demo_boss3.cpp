/*
 * Builds GoBoss3's two models, a stone colossus and a green creature, and turns each into a model
 * image with boss_model_image. Each is built twice, once in full and once without its detail
 * boxes. Each builder fills one BossModelDesc with materials, boxes, hit points, named markers and
 * frame ranges, and the creature also gets figure motions. Points, markers and ranges are the same
 * in both variants, so a shadow model answers to the same indices and node names as its full
 * model. demo_boss3_model_files fixes the order of the four images.
 */
#include "lib/demo_boss3.h"

#include "lib/boss_model_writer.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr std::uint32_t k_stone = 0xFF7C7088;
constexpr std::uint32_t k_dark = 0xFF3C3448;
constexpr std::uint32_t k_shell = 0xFF8040C0;
constexpr std::uint32_t k_eyes = 0xFFFFE040;
constexpr std::uint32_t k_amber = 0xFFFFA020;
constexpr std::uint32_t k_green = 0xFF30A040;
constexpr std::size_t k_shell_material = 6;
constexpr std::size_t k_eye_material = 7;
constexpr std::size_t k_plate_material = 8;
constexpr std::size_t k_knee_material = 9;
constexpr float k_turned = 180.0f; // a node's third axis along the body's facing

// Formats "f_" plus at least four zero-padded digits, so 9 gives "f_0009" and 23 gives "f_0023";
// 16 bytes hold any int with its sign and the terminator.
std::string node_name(int n)
{
    char name[16];
    std::snprintf(name, sizeof(name), "f_%04d", n);
    return name;
}

// A range that loops, or holds at its end; `last` is its last key. A loop keeps its ended flag
// after its first pass, which the states that wait out a looping range read.
QmoRange range(std::uint32_t first, std::uint32_t last, bool loop)
{
    // Both ends count, so range(0, 29, true) has length 30; last must be at least first.
    return {.start = first, .length = last - first + 1, .next = loop ? QMO_RANGE_LOOP : QMO_RANGE_HOLD};
}

// Ranges are numbered by their place in this table, not by frame: range 11 (356-379) comes after
// range 12 (326-355) on the timeline. Six of them loop (0, 4, 6, 8, 10 and 14), and frames 0-449
// are covered without a gap.
std::vector<QmoRange> colossus_ranges()
{
    struct Span {
        std::uint32_t first, last;
        bool loop;
    };
    static constexpr Span k_spans[] = {
        {0, 29, true},     {30, 89, false},   {90, 149, false},  {150, 164, false}, {165, 194, true},
        {195, 219, false}, {220, 249, true},  {250, 269, false}, {270, 289, true},  {290, 309, false},
        {310, 325, true},  {356, 379, false}, {326, 355, false}, {380, 419, false}, {420, 449, true}};
    std::vector<QmoRange> ranges;
    for (const Span& span : k_spans)
        ranges.push_back(range(span.first, span.last, span.loop));
    return ranges;
}

// The 61 points are appended in index order, which the header's index groups rely on: 0-1 the
// knees, 2 the left shin, 3 the hand, 4-15 the legs, 16-21 the hips, 22-41 the torso, 42-45 the
// head, 46-53 the left upper arm, 54-59 the forearms and 60 the right shin. Inserting a point
// anywhere earlier shifts every later index.
std::vector<BossModelPoint> colossus_points()
{
    std::vector<BossModelPoint> points = {{"", 0.7f, {-1.2f, 2.4f, -0.7f}},
                                          {"", 0.7f, {1.2f, 2.4f, -0.7f}},
                                          {"", 0.6f, {-1.2f, 1.3f, -0.6f}},
                                          {node_name(23), 0.8f, {2.5f, 2.2f, -0.3f}}};
    // Two columns of six, left then right, from 0.6 to 4.35 up in steps of 0.75.
    for (const float side : {-1.2f, 1.2f})
        for (int i = 0; i < 6; ++i)
            points.push_back({"", 0.8f, {side, 0.6f + 0.75f * static_cast<float>(i), 0.0f}});
    for (int i = 0; i < 6; ++i)
        points.push_back({"", 1.0f, {-1.5f + 0.6f * static_cast<float>(i), 5.0f, 0.0f}});
    // A 4 x 5 grid filled row by row, x from -1.5 to 1.5 and y from 5.8 to 8.2.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 4; ++column)
            points.push_back(
                {"",
                 1.2f,
                 {-1.5f + 1.0f * static_cast<float>(column), 5.8f + 0.6f * static_cast<float>(row), 0.0f}});
    for (int i = 0; i < 4; ++i)
        points.push_back({"", 1.5f, {0.0f, 9.0f + 0.2f * static_cast<float>(i), 0.0f}});
    // Down the left arm from 7.8 to 5.0 in steps of 0.4.
    for (int i = 0; i < 8; ++i)
        points.push_back({"", 0.6f, {-2.5f, 7.8f - 0.4f * static_cast<float>(i), 0.0f}});
    // Three per forearm, left first, at heights 4.5, 3.75 and 3.0, 0.2 toward -z.
    for (const float side : {-2.5f, 2.5f})
        for (int i = 0; i < 3; ++i)
            points.push_back({"", 0.6f, {side, 4.5f - 0.75f * static_cast<float>(i), -0.2f}});
    points.push_back({"", 0.6f, {1.2f, 1.3f, -0.6f}});
    // Only point 3 arrives named, so it keeps "f_0023" for the hand; every other point takes
    // boss_point_name of its index.
    for (std::uint32_t i = 0; i < points.size(); ++i)
        if (points[i].node.empty()) points[i].node = boss_point_name(i);
    return points;
}

// Markers in a ring round the back under the shell, the hand's name left to the hand.
void add_colossus_markers(BossModelDesc& desc)
{
    // 49 markers, 11-60 without 23. The angle 0.13 n runs from 1.43 at n = 11 to 7.8 at n = 60, a
    // little over one full turn, so the circle of radius 2.5 round x 0, z 0.8 closes on itself
    // while the height climbs evenly from 6.5 to 8.5.
    for (int n = 11; n <= 60; ++n) {
        // Skipping 23 leaves "f_0023" to hit point 3 alone.
        if (n == 23) continue;
        const float angle = 0.13f * static_cast<float>(n);
        const float height = 6.5f + 2.0f * static_cast<float>(n - 11) / 49.0f;
        desc.markers.push_back({.node = node_name(n),
                                .offset = {2.5f * std::cos(angle), height, 0.8f + 2.5f * std::sin(angle)},
                                .degrees = k_turned});
    }
    // A mirrored pair: "f_0063" at x 1.6 and "f_0066" at -1.6, both 6.5 up and 1.2 toward -z, the
    // side the eyes face.
    for (const int n : {63, 66})
        desc.markers.push_back(
            {.node = node_name(n), .offset = {n == 63 ? 1.6f : -1.6f, 6.5f, -1.2f}, .degrees = k_turned});
    // "f_0009" at x 1.4 and "f_0081" at -1.4, both 3.5 up and 1.0 toward -z.
    for (const int n : {9, 81})
        desc.markers.push_back(
            {.node = node_name(n), .offset = {n == 9 ? 1.4f : -1.4f, 3.5f, -1.0f}, .degrees = k_turned});
}

BossModelDesc colossus(bool low)
{
    BossModelDesc desc;
    // Ten materials indexed by m, so the box material indices 1-3 and the named 6-9 all resolve.
    // Materials 5 and 8 share k_dark, those not picked out get k_stone, and only the shell's
    // material is additive.
    for (std::size_t m = 0; m < 10; ++m)
        desc.materials.push_back({.colour = m == k_shell_material             ? k_shell
                                            : m == k_eye_material             ? k_eyes
                                            : m == k_knee_material            ? k_amber
                                            : m == k_plate_material || m == 5 ? k_dark
                                                                              : k_stone,
                                  .additive = m == k_shell_material});
    // The seven boxes both variants keep; where a box has six fields, the last two are a colour
    // and a material index.
    desc.boxes = {{"leg_l", {-1.2f, 2.25f, 0.0f}, {0.7f, 2.25f, 0.7f}},
                  {"leg_r", {1.2f, 2.25f, 0.0f}, {0.7f, 2.25f, 0.7f}},
                  {"hips", {0.0f, 5.0f, 0.0f}, {1.9f, 0.6f, 0.9f}, 0xFFFFFFFF, 1},
                  {"torso", {0.0f, 7.0f, 0.0f}, {2.0f, 1.5f, 1.0f}, 0xFFFFFFFF, 1},
                  {"head", {0.0f, 9.3f, 0.0f}, {0.8f, 0.7f, 0.8f}, 0xFFFFFFFF, 2},
                  {"arm_l", {-2.5f, 5.5f, 0.0f}, {0.5f, 2.5f, 0.5f}, 0xFFFFFFFF, 3},
                  {"arm_r", {2.5f, 5.0f, 0.0f}, {0.5f, 3.0f, 0.5f}, 0xFFFFFFFF, 3}};
    // The full model adds eyes, knee plates, shin plates and the back shell; the shadow model
    // leaves them out but keeps the same materials, points, markers and ranges.
    if (!low) {
        desc.boxes.push_back(
            {"eye_l", {-0.3f, 9.5f, -0.8f}, {0.15f, 0.1f, 0.05f}, 0xFFFFFFFF, k_eye_material});
        desc.boxes.push_back(
            {"eye_r", {0.3f, 9.5f, -0.8f}, {0.15f, 0.1f, 0.05f}, 0xFFFFFFFF, k_eye_material});
        desc.boxes.push_back(
            {"knee_l", {-1.2f, 2.4f, -0.75f}, {0.5f, 0.4f, 0.1f}, 0xFFFFFFFF, k_knee_material});
        desc.boxes.push_back(
            {"knee_r", {1.2f, 2.4f, -0.75f}, {0.5f, 0.4f, 0.1f}, 0xFFFFFFFF, k_knee_material});
        desc.boxes.push_back(
            {"shin_l", {-1.2f, 1.3f, -0.75f}, {0.5f, 0.5f, 0.1f}, 0xFFFFFFFF, k_plate_material});
        desc.boxes.push_back(
            {"shin_r", {1.2f, 1.3f, -0.75f}, {0.5f, 0.5f, 0.1f}, 0xFFFFFFFF, k_plate_material});
        desc.boxes.push_back({"shell", {0.0f, 7.5f, 1.3f}, {2.2f, 1.4f, 0.3f}, 0xFFFFFFFF, k_shell_material});
    }
    desc.points = colossus_points();
    add_colossus_markers(desc);
    desc.ranges = colossus_ranges();
    return desc;
}

// Every motion below names desc.figure, so the creature's whole body rises, holds and sinks as one
// piece.
BossModelDesc creature(bool low)
{
    BossModelDesc desc{.figure = "figure"};
    desc.boxes = {{"body", {0.0f, 1.3f, 0.0f}, {0.5f, 0.6f, 0.9f}, k_green},
                  {"head", {0.0f, 2.2f, -0.7f}, {0.35f, 0.35f, 0.35f}, k_green}};
    if (!low) {
        desc.boxes.push_back({"claw_l", {-0.6f, 1.0f, -0.9f}, {0.15f, 0.4f, 0.15f}, k_green});
        desc.boxes.push_back({"claw_r", {0.6f, 1.0f, -0.9f}, {0.15f, 0.4f, 0.15f}, k_green});
        desc.boxes.push_back({"tail", {0.0f, 0.8f, 1.2f}, {0.2f, 0.2f, 0.6f}, k_green});
    }
    // Seven points along the centre line from the tail (0) to the head (4), then the left and
    // right claws (5, 6).
    desc.points = {{"", 0.5f, {0.0f, 0.8f, 1.2f}},  {"", 0.6f, {0.0f, 1.0f, 0.5f}},
                   {"", 0.6f, {0.0f, 1.6f, 0.0f}},  {"", 0.6f, {0.0f, 1.6f, -0.5f}},
                   {"", 0.5f, {0.0f, 2.2f, -0.8f}}, {"", 0.4f, {-0.6f, 1.0f, -0.9f}},
                   {"", 0.4f, {0.6f, 1.0f, -0.9f}}};
    for (std::uint32_t i = 0; i < desc.points.size(); ++i)
        desc.points[i].node = boss_point_name(i);
    // Markers "f_0003" to "f_0008" use x = 0.3 (n - 6) and y = 1.2 + 0.1 n, so n = 3 sits at
    // (-0.9, 1.5, 0) and n = 8 at (0.6, 2.0, 0).
    for (int n = 3; n <= 8; ++n)
        desc.markers.push_back(
            {.node = node_name(n),
             .offset = {0.3f * static_cast<float>(n - 6), 1.2f + 0.1f * static_cast<float>(n), 0.0f}});
    desc.markers.push_back({.node = node_name(9), .offset = {0.0f, 2.6f, -1.0f}});
    // Ranges 0 and 1 loop and the rest hold. Frames 129 and 166-169 belong to no range, and range
    // 6 spans 330 frames.
    desc.ranges = {range(0, 29, true),     range(30, 79, true),    range(80, 109, false),
                   range(110, 128, false), range(130, 165, false), range(170, 209, false),
                   range(210, 539, false)};
    // Underground the creature lies 2.5 below its place; its jump rises from there and its exit
    // sinks it 3.
    desc.motions = {{.range = 1, .node = desc.figure, .from = {0.0f, -2.5f, 0.0f}, .to = {0.0f, -2.5f, 0.0f}},
                    {.range = 2, .node = desc.figure, .from = {0.0f, -2.5f, 0.0f}},
                    {.range = 6, .node = desc.figure, .to = {0.0f, -3.0f, 0.0f}}};
    return desc;
}

} // namespace

// The order is full colossus, full creature, shadow colossus, shadow creature, with the paths'
// backslashes kept as written.
std::vector<DemoModelFile> demo_boss3_model_files()
{
    return {{"data\\enemy\\boss3\\boss3.qmo", boss_model_image(colossus(false))},
            {"data\\enemy\\boss3\\boss3s.qmo", boss_model_image(creature(false))},
            {"data\\enemy\\boss3\\l\\boss3_l.qmo", boss_model_image(colossus(true))},
            {"data\\enemy\\boss3\\l\\boss3s_l.qmo", boss_model_image(creature(true))}};
}
