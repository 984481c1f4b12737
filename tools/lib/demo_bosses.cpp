#include "lib/demo_bosses.h"

#include "lib/boss_model_writer.h"

#include <string>

namespace {

constexpr std::uint8_t k_boss8_class = 8;
constexpr std::uint32_t k_violet = 0xFF402060;
constexpr float k_point_step = 0.3f; // the points rise through the figure's height
constexpr float k_point_foot = 0.3f;

std::vector<QmoRange> boss8_ranges()
{
    std::vector<QmoRange> ranges;
    for (std::uint32_t r = 0; r < 3; ++r)
        ranges.push_back(
            {.start = r * DEMO_BOSS8_RANGE_LENGTH, .length = DEMO_BOSS8_RANGE_LENGTH, .next = -1});
    return ranges;
}

// The figure: legs, a robe, shoulders and a head; `low` keeps only the robe and the head.
BossModelDesc boss8_desc(bool low)
{
    BossModelDesc desc;
    desc.boxes.push_back({"robe", {0.0f, 1.5f, 0.0f}, {0.6f, 1.5f, 0.4f}, k_violet});
    desc.boxes.push_back({"head", {0.0f, 3.6f, 0.0f}, {0.3f, 0.4f, 0.3f}, k_violet});
    if (!low) {
        desc.boxes.push_back({"arm_l", {-0.9f, 2.4f, 0.0f}, {0.25f, 0.7f, 0.25f}, k_violet});
        desc.boxes.push_back({"arm_r", {0.9f, 2.4f, 0.0f}, {0.25f, 0.7f, 0.25f}, k_violet});
        for (std::uint32_t i = 0; i < DEMO_BOSS8_POINTS; ++i) {
            const std::string name = "p_" + std::to_string(i / 10) + std::to_string(i % 10);
            desc.points.push_back(
                {.node = name,
                 .radius = 0.5f,
                 .offset = {0.0f, k_point_foot + k_point_step * static_cast<float>(i), 0.0f}});
        }
        desc.motions.push_back({.range = 1, .node = "arm_l", .degrees = 45.0f});
        desc.motions.push_back({.range = 2, .node = "arm_r", .degrees = -45.0f});
    }
    desc.ranges = boss8_ranges();
    return desc;
}

} // namespace

std::vector<DemoModelFile> demo_boss_model_files(std::uint8_t class_code)
{
    if (class_code != k_boss8_class) return {};
    return {{"data\\enemy\\boss8\\boss8.qmo", boss_model_image(boss8_desc(false))},
            {"data\\enemy\\boss8\\l\\boss8_l.qmo", boss_model_image(boss8_desc(true))}};
}
