/*
 * Builds GoBoss5's titan in full and shadow detail plus two rubble-ring wall pieces, turning each
 * BossModelDesc into a model image with boss_model_image. The titan's points, markers, ranges and
 * motions are the same in both variants; only the boxes differ, so either model answers to the
 * same indices and node names. The fifth file reuses GoBoss4's leg model unchanged.
 */
#include "lib/demo_boss5.h"

#include "lib/boss_model_writer.h"
#include "lib/demo_boss4.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr std::uint32_t k_grey_violet = 0xFF6C6078;
constexpr std::uint32_t k_dark = 0xFF484052;
constexpr std::uint32_t k_horn = 0xFFD8D0C0;
constexpr std::uint32_t k_core_red = 0xFFFF3020;
constexpr std::uint32_t k_rubble = 0xFF807870;
constexpr std::size_t k_core_material = 1;

// Ranges 0-6 and 8 all replay frames 0-59, and ranges 14-19 overlap their neighbours by a few
// frames (429-433, 460-462, 491-493, 522-524, 553-555). Range 20 (830-889) lies after ranges 21
// and 22 on the timeline. Speed is 1.0 on every range except 7, 10, 11 and 13.
std::vector<QmoRange> titan_ranges()
{
    struct Span {
        std::uint32_t first, last;
        float speed;
    };
    static constexpr Span k_spans[] = {
        {0, 59, 1.0f},      {0, 59, 1.0f},      {0, 59, 1.0f},      {0, 59, 1.0f},      {0, 59, 1.0f},
        {0, 59, 1.0f},      {0, 59, 1.0f},      {100, 164, 0.5f},   {0, 59, 1.0f},      {165, 179, 1.0f},
        {180, 229, 0.5f},   {230, 279, 0.25f},  {280, 329, 1.0f},   {330, 374, 0.4f},   {375, 433, 1.0f},
        {429, 462, 1.0f},   {460, 493, 1.0f},   {491, 524, 1.0f},   {522, 555, 1.0f},   {553, 589, 1.0f},
        {830, 889, 1.0f},   {590, 679, 1.0f},   {680, 829, 1.0f}};
    std::vector<QmoRange> ranges;
    for (const Span& span : k_spans)
        ranges.push_back(
            {.start = span.first, .length = span.last - span.first + 1, .next = -1, .speed = span.speed});
    return ranges;
}

// 0-68 over the body, 69-79 the core: its centre first after 69, the rest round it within 1.2.
std::vector<BossModelPoint> titan_points()
{
    std::vector<BossModelPoint> points;
    // Seven rows of 10, 10, 6, 14, 10, 10 and 9 fill indices 0-68, and their order fixes the
    // indices the header lists.
    boss_point_row(points, 10, 1.2f, {-1.6f, 0.4f, 0.0f}, {0.0f, 0.45f, 0.0f});    // 0-9 the left leg
    boss_point_row(points, 10, 1.2f, {1.6f, 0.4f, 0.0f}, {0.0f, 0.45f, 0.0f});     // 10-19 the right leg
    boss_point_row(points, 6, 2.0f, {-2.0f, 4.6f, 0.3f}, {0.8f, 0.0f, 0.0f});      // 20-25 the hips
    boss_point_row(points, 14, 1.8f, {0.0f, 4.6f, 0.5f}, {0.0f, 0.2f, 0.0f});      // 26-39 the torso
    boss_point_row(points, 10, 0.9f, {-3.0f, 7.0f, 0.0f}, {-0.1f, -0.4f, -0.15f}); // 40-49 the left arm
    boss_point_row(points, 10, 0.9f, {3.0f, 7.0f, 0.0f}, {0.1f, -0.4f, -0.15f});   // 50-59 the right arm
    boss_point_row(points, 9, 0.8f, {0.0f, 7.8f, -0.4f}, {0.0f, 0.15f, -0.05f});   // 60-68 the head
    // Point 69 sits in front of the core, then point 70 at DEMO_BOSS5_CORE, the largest of the
    // core group at radius 1.0.
    points.push_back({"", 0.6f, {0.0f, 2.2f, -1.0f}});
    points.push_back({"", 1.0f, {DEMO_BOSS5_CORE[0], DEMO_BOSS5_CORE[1], DEMO_BOSS5_CORE[2]}});
    // Nine points 40 degrees apart (pi / 4.5) close a ring of radius 1.2 in the plane z = -2.2
    // round the core centre (0, 2.2). For example, i = 0 gives (1.2, 2.2, -2.2) and i = 2 gives
    // about (0.21, 3.38, -2.2).
    for (int i = 0; i < 9; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.5f;
        points.push_back({"", 0.5f, {1.2f * std::cos(a), 2.2f + 1.2f * std::sin(a), -2.2f}});
    }
    for (std::uint32_t i = 0; i < points.size(); ++i)
        points[i].node = boss_point_name(i);
    return points;
}

BossModelDesc titan(bool low)
{
    BossModelDesc desc;
    // Material 1 is the only additive one, and only the core box picks it.
    desc.materials = {{.colour = k_grey_violet}, {.colour = k_core_red, .additive = true}};
    desc.boxes = {{"legs", {0.0f, 2.2f, 0.0f}, {2.4f, 2.2f, 1.2f}, k_dark},
                  {"torso", {0.0f, 5.8f, 0.3f}, {2.4f, 1.8f, 1.4f}, k_grey_violet},
                  {"head", {0.0f, 8.2f, -0.4f}, {0.8f, 0.8f, 0.8f}, k_grey_violet}};
    // The shadow model leaves out the arms, horn and core box.
    if (!low) {
        desc.boxes.push_back({"arm_l", {-3.2f, 5.4f, -0.6f}, {0.6f, 1.8f, 0.6f}, k_dark});
        desc.boxes.push_back({"arm_r", {3.2f, 5.4f, -0.6f}, {0.6f, 1.8f, 0.6f}, k_dark});
        desc.boxes.push_back({"horn", {0.0f, 9.2f, -0.6f}, {0.15f, 0.5f, 0.15f}, k_horn});
        desc.boxes.push_back({"core", {0.0f, 2.2f, -1.8f}, {0.7f, 0.7f, 0.4f}, 0xFFFFFFFF, k_core_material});
    }
    desc.points = titan_points();
    desc.markers = {{.node = "f_0000", .offset = {0.0f, 4.4f, 0.3f}},
                    {.node = "f_0006", .offset = {0.0f, 7.9f, -1.2f}},
                    {.node = "f_0008", .offset = {0.0f, 9.7f, -0.6f}},
                    {.node = "f_0028", .offset = {-3.4f, 3.4f, -1.5f}},
                    {.node = "f_0067", .offset = {3.4f, 3.4f, -1.5f}}};
    desc.ranges = titan_ranges();
    // Only ranges 7 and 10 turn a box: the head by 20 degrees and the torso by -30.
    desc.motions = {{.range = 7, .node = "head", .degrees = 20.0f}, {.range = 10, .node = "torso", .degrees = -30.0f}};
    return desc;
}

// A ring of rubble blocks round the origin; the burst turns them apart.
BossModelDesc wall_piece(float radius, int blocks)
{
    BossModelDesc desc;
    // Block i sits at angle 2 pi i / blocks on the circle, with half-size 0.5 so it stands from 0
    // to 1. With 8 blocks at radius 3, block 0 is at (3, 0.5, 0) and block 2 at (0, 0.5, 3). Each
    // block has its own node "b_i", so range 1 turns each one 90 degrees separately.
    for (int i = 0; i < blocks; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(blocks);
        const std::string node = "b_" + std::to_string(i);
        desc.boxes.push_back({node, {radius * std::cos(a), 0.5f, radius * std::sin(a)}, {0.5f, 0.5f, 0.5f}, k_rubble});
        desc.motions.push_back({.range = 1, .node = node, .degrees = 90.0f});
    }
    // Range 0 is the single still frame 0; range 1 covers frames 1-40 for the burst.
    desc.ranges = {{.start = 0, .length = 1, .next = -1}, {.start = 1, .length = 40, .next = -1}};
    return desc;
}

} // namespace

// The order is full titan, shadow titan, the small ring (radius 3, 8 blocks), the large ring
// (radius 5, 12 blocks), then the leg.
std::vector<DemoModelFile> demo_boss5_model_files()
{
    return {{"data\\enemy\\boss5\\boss5.qmo", boss_model_image(titan(false))},
            {"data\\enemy\\boss5\\l\\boss5_l.qmo", boss_model_image(titan(true))},
            {DEMO_BOSS5_WALL_MODELS[0], boss_model_image(wall_piece(3.0f, 8))},
            {DEMO_BOSS5_WALL_MODELS[1], boss_model_image(wall_piece(5.0f, 12))},
            demo_boss4_leg_model_file()};
}
