/*
 * Builds GoBoss7's giant and its two separate hands, each in full and shadow detail, as model
 * images from BossModelDesc values. The giant is a fixed body with 92 hit points and 17 ranges.
 * Each hand places every box, point and marker relative to a rest position mirrored by side, and
 * only the striker hand gets the motions that carry it forward to the strike. Full and shadow
 * variants differ only in boxes, so their hit points, markers, ranges and motions line up.
 */
#include "lib/demo_boss7.h"

#include "lib/boss_model_writer.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr std::uint32_t k_dark_iron = 0xFF2A2630;
constexpr std::uint32_t k_violet_glow = 0xFF9040FF;
constexpr std::uint32_t k_gauntlet = 0xFF3C3446;
constexpr std::size_t k_glow_material = 1;

// Both ends are inclusive and the range holds at its last frame, so held(60, 89) covers 30 frames.
QmoRange held(std::uint32_t first, std::uint32_t last)
{
    return {.start = first, .length = last - first + 1, .next = QMO_RANGE_HOLD};
}

// Takes a by value and returns the element-wise sum, leaving the caller's array unchanged.
std::array<float, 3> plus(std::array<float, 3> a, const std::array<float, 3>& b)
{
    for (std::size_t i = 0; i < 3; ++i)
        a[i] += b[i];
    return a;
}

// Every point on a node of its own named by its index.
void name_points(std::vector<BossModelPoint>& points)
{
    for (std::uint32_t i = 0; i < points.size(); ++i)
        points[i].node = boss_point_name(i);
}

// Ranges 0-16 in their order; 9 lies before 8 on the timeline.
std::vector<QmoRange> giant_ranges()
{
    // Together the ranges cover frames 0-749 without a gap.
    return {held(0, 59),    held(60, 89),   held(90, 189),  held(190, 229), held(230, 249), held(250, 289),
            held(290, 309), held(310, 339), held(380, 439), held(340, 379), held(440, 499), held(500, 599),
            held(600, 639), held(640, 669), held(670, 699), held(700, 719), held(720, 749)};
}

// Each part's run on one piece of the figure, in the points' order.
std::vector<BossModelPoint> giant_points()
{
    std::vector<BossModelPoint> points;
    // A row of 1 with an empty step places a single point. The counts below sum to 92, indices
    // 0-91.
    boss_point_row(points, 1, 0.8f, {0.0f, 9.0f, -0.4f}, {});                      // 0 the crown
    boss_point_row(points, 6, 0.5f, {-0.7f, 8.5f, -0.6f}, {-0.3f, 0.15f, 0.0f});   // 1-6 the left horn
    boss_point_row(points, 6, 0.5f, {0.7f, 8.5f, -0.6f}, {0.3f, 0.15f, 0.0f});     // 7-12 the right horn
    boss_point_row(points, 9, 1.4f, {-1.6f, 2.4f, -0.2f}, {0.4f, 0.4f, 0.0f});     // 13-21 the torso
    boss_point_row(points, 1, 0.5f, {0.0f, 7.6f, -1.3f}, {});                      // 22 the brow gem
    boss_point_row(points, 1, 1.5f, {0.0f, 4.0f, -0.4f}, {});                      // 23 the torso's heart
    boss_point_row(points, 9, 0.6f, {-1.2f, 6.4f, -1.2f}, {0.3f, 0.2f, 0.0f});     // 24-32 the mask plates
    boss_point_row(points, 6, 0.8f, {-1.0f, 0.4f, 0.0f}, {0.4f, 0.1f, 0.0f});      // 33-38 the keel
    boss_point_row(points, 4, 1.0f, {-1.2f, 3.0f, -0.8f}, {0.8f, 0.0f, 0.0f});     // 39-42 the ribs
    boss_point_row(points, 6, 0.5f, {-0.75f, 6.2f, -1.4f}, {0.3f, 0.0f, 0.0f});    // 43-48 the jaw
    boss_point_row(points, 9, 0.9f, {-2.0f, 5.0f, -0.6f}, {-0.15f, -0.2f, -0.3f}); // 49-57 the left arm
    boss_point_row(points, 10, 0.8f, {-2.0f, 4.0f, -2.0f},
                   {-0.27f, -0.18f, -0.28f});                                       // 58-67 the left forearm
    boss_point_row(points, 10, 0.8f, {2.0f, 4.0f, -2.0f}, {0.27f, -0.18f, -0.28f}); // 68-77 the right forearm
    boss_point_row(points, 3, 0.6f, {-4.7f, 2.2f, -4.8f}, {0.3f, 0.0f, 0.0f});      // 78-80 the left tip
    boss_point_row(points, 3, 0.6f, {4.7f, 2.2f, -4.8f}, {-0.3f, 0.0f, 0.0f});      // 81-83 the right tip
    boss_point_row(points, 1, 0.7f, {0.0f, 5.0f, 1.0f}, {});                        // 84 the back
    boss_point_row(points, 6, 0.9f, {2.0f, 5.0f, -0.6f}, {0.15f, -0.2f, -0.3f});    // 85-90 the right arm
    // Appended last, the core is index 91 only while the rows above add up to 91 points.
    boss_point_row(points, 1, 1.2f, {DEMO_BOSS7_CORE[0], DEMO_BOSS7_CORE[1], DEMO_BOSS7_CORE[2]}, {}); // 91
    name_points(points);
    return points;
}

BossModelDesc giant(bool low)
{
    BossModelDesc desc;
    desc.materials = {{.colour = k_dark_iron}, {.colour = k_violet_glow, .additive = true}};
    desc.boxes = {{"keel", {0.0f, 0.8f, 0.0f}, {1.2f, 0.8f, 1.0f}, k_dark_iron},
                  {"torso", {0.0f, 3.8f, 0.0f}, {1.8f, 2.2f, 1.2f}, k_dark_iron},
                  {"mask", {0.0f, 7.5f, -0.5f}, {1.2f, 1.5f, 0.9f}, k_dark_iron}};
    // The shadow model drops the arms, core and gem; the gem box sits on the brow gem point 22.
    if (!low) {
        desc.boxes.push_back({"arm_l", {-3.2f, 3.6f, -2.4f}, {0.5f, 0.5f, 2.0f}, k_dark_iron});
        desc.boxes.push_back({"arm_r", {3.2f, 3.6f, -2.4f}, {0.5f, 0.5f, 2.0f}, k_dark_iron});
        desc.boxes.push_back({"core", {0.0f, 1.2f, -2.0f}, {0.5f, 0.5f, 0.4f}, 0xFFFFFFFF, k_glow_material});
        desc.boxes.push_back({"gem", {0.0f, 7.6f, -1.3f}, {0.2f, 0.2f, 0.1f}, 0xFFFFFFFF, k_glow_material});
    }
    desc.points = giant_points();
    // "f_0050" sits on the left tip's first point (-4.7, 2.2, -4.8) and "f_0063" on the right
    // tip's. "f_0046"/"f_0048" and "f_0059"/"f_0061" step back toward the body, mirrored in x.
    desc.markers = {
        {.node = "f_0113", .offset = {DEMO_BOSS7_CORE[0], DEMO_BOSS7_CORE[1], DEMO_BOSS7_CORE[2]}},
        {.node = "f_0013", .offset = {0.0f, 4.5f, -1.2f}},
        {.node = "f_0006", .offset = {0.0f, 5.0f, -1.6f}},
        {.node = "f_0031", .offset = {0.0f, 8.6f, -1.0f}},
        {.node = "f_0046", .offset = {-2.5f, 2.6f, -4.0f}},
        {.node = "f_0048", .offset = {-3.6f, 2.4f, -4.4f}},
        {.node = "f_0050", .offset = {-4.7f, 2.2f, -4.8f}},
        {.node = "f_0059", .offset = {2.5f, 2.6f, -4.0f}},
        {.node = "f_0061", .offset = {3.6f, 2.4f, -4.4f}},
        {.node = "f_0063", .offset = {4.7f, 2.2f, -4.8f}}};
    desc.ranges = giant_ranges();
    // Only range 11 (frames 500-599) turns a box, the mask by 25 degrees.
    desc.motions = {{.range = 11, .node = "mask", .degrees = 25.0f}};
    return desc;
}

std::vector<QmoRange> hand_ranges()
{
    // Range 0 loops its 40 frames and the rest hold. Frames 270-319, 471-479, 572-599, 670-679 and
    // 758-949 fall in no range.
    std::vector<QmoRange> ranges = {{.start = 0, .length = 40, .next = QMO_RANGE_LOOP},
                                    held(40, 129),
                                    held(130, 219),
                                    held(220, 249),
                                    held(250, 269),
                                    held(320, 349),
                                    held(350, 369),
                                    held(370, 389),
                                    held(390, 409),
                                    held(410, 429),
                                    held(430, 449),
                                    held(450, 470),
                                    held(480, 539),
                                    held(540, 569),
                                    held(570, 571),
                                    held(600, 629),
                                    held(630, 669),
                                    held(680, 709),
                                    held(710, 749)};
    // Adds four two-frame ranges, 19-22: 750-751, 752-753, 754-755 and 756-757. Ranges 23-25
    // follow, 26 ranges in all.
    for (std::uint32_t start = 750; start < 758; start += 2)
        ranges.push_back(held(start, start + 1));
    ranges.push_back(held(950, 999));
    ranges.push_back(held(1000, 1029));
    ranges.push_back(held(1030, 1139));
    return ranges;
}

// Eight bytes fit "f_", four digits and the terminator, enough for the values 15-20 used here.
std::string node_name(int n)
{
    char name[8];
    std::snprintf(name, sizeof name, "f_%04d", n);
    return name;
}

// The hand on its `figure` node, everything placed round its rest; `side` is -1 for the right
// hand, +1 for the left.
BossModelDesc hand(float side, bool striker, bool low)
{
    // The x of the rest is multiplied by -side, so the right hand (side -1) keeps
    // DEMO_BOSS7_HAND_REST's x and the left hand flips its sign; height and depth are shared.
    const std::array<float, 3> rest = {DEMO_BOSS7_HAND_REST[0] * -side, DEMO_BOSS7_HAND_REST[1],
                                       DEMO_BOSS7_HAND_REST[2]};
    BossModelDesc desc;
    desc.figure = "hand";
    // The stump sits 1.6 behind the palm (+z) and the fingers 1.4 ahead; the shadow model drops
    // only the fingers.
    desc.boxes = {{"palm", rest, {0.9f, 0.3f, 0.9f}, k_gauntlet},
                  {"stump", plus(rest, {0.0f, 0.0f, 1.6f}), {0.6f, 0.5f, 0.8f}, k_gauntlet}};
    if (!low)
        desc.boxes.push_back({"fingers", plus(rest, {0.0f, 0.0f, -1.4f}), {0.9f, 0.2f, 0.6f}, k_gauntlet});
    // 17 points: 0-4 palm, 5-9 back, 10-15 fingers and 16 gem, each named by its index below.
    boss_point_row(desc.points, 5, 0.9f, plus(rest, {-0.8f, -0.1f, 0.4f}), {0.4f, 0.0f, 0.0f});  // 0-4 palm
    boss_point_row(desc.points, 5, 0.7f, plus(rest, {-0.8f, 0.2f, -0.4f}), {0.4f, 0.0f, 0.0f});  // 5-9 back
    boss_point_row(desc.points, 6, 0.4f, plus(rest, {-0.75f, 0.0f, -1.6f}), {0.3f, 0.0f, 0.0f}); // 10-15
    boss_point_row(desc.points, 1, 0.5f, plus(rest, {0.0f, 0.3f, 1.0f}), {});                    // 16 gem
    name_points(desc.points);
    // These markers are parented to the "hand" node, the node the motions below move. "f_0010" and
    // "f_0014" swap sides with side, and "f_0022" sits on the gem point.
    desc.markers = {{.node = "f_0006", .parent = "hand", .offset = plus(rest, {0.0f, -0.3f, 0.0f})},
                    {.node = "f_0010", .parent = "hand", .offset = plus(rest, {0.75f * side, 0.0f, -1.9f})},
                    {.node = "f_0014", .parent = "hand", .offset = plus(rest, {-0.75f * side, 0.0f, -1.9f})},
                    {.node = "f_0022", .parent = "hand", .offset = plus(rest, {0.0f, 0.3f, 1.0f})}};
    // Six knuckles at x = 0.3 (k - 17), from -0.6 to 0.9, each 0.2 up and 0.9 ahead of the rest; k
    // = 17 lies on the palm's centre line.
    for (int k = 15; k <= 20; ++k)
        desc.markers.push_back({.node = node_name(k),
                                .parent = "hand",
                                .offset = plus(rest, {0.3f * static_cast<float>(k - 17), 0.2f, -0.9f})});
    desc.ranges = hand_ranges();
    // The middle knuckle ("f_0016", 0.9 ahead of the palm) on the centre line 8 ahead, 0.3 up.
    const std::array<float, 3> strike = {-rest[0], 0.3f - 0.2f - rest[1], -8.0f + 0.9f - rest[2]};
    // Only the right hand strikes: range 5 carries it to strike, and ranges 6-10 start and end
    // there, so it stays out through them.
    if (striker) {
        desc.motions.push_back({.range = 5, .node = "hand", .to = strike});
        for (std::size_t range = 6; range <= 10; ++range)
            desc.motions.push_back({.range = range, .node = "hand", .from = strike, .to = strike});
    }
    // For both hands, over frames 480-506 of range 12 (480-539), the hand drops by the rest's
    // height, bringing the palm's centre down to y 0.
    desc.motions.push_back(
        {.range = 12, .node = "hand", .to = {0.0f, -rest[1], 0.0f}, .frames = {{480, 506}}});
    return desc;
}

} // namespace

// The order is full giant, right hand, left hand, then the three shadow models in the same order.
std::vector<DemoModelFile> demo_boss7_model_files()
{
    return {{"data\\enemy\\boss7\\boss7.qmo", boss_model_image(giant(false))},
            {"data\\enemy\\boss7\\boss7r.qmo", boss_model_image(hand(-1.0f, true, false))},
            {"data\\enemy\\boss7\\boss7l.qmo", boss_model_image(hand(1.0f, false, false))},
            {"data\\enemy\\boss7\\l\\boss7_l.qmo", boss_model_image(giant(true))},
            {"data\\enemy\\boss7\\l\\boss7r_l.qmo", boss_model_image(hand(-1.0f, true, true))},
            {"data\\enemy\\boss7\\l\\boss7l_l.qmo", boss_model_image(hand(1.0f, false, true))}};
}
