#include "lib/boss_model_writer.h"
#include "lib/demo_boss4.h"
#include "scenegraph/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Two boxes and two ranges, the second beginning with the first's frames 0-9 and running on to 19.
BossModelDesc overlapping()
{
    BossModelDesc desc;
    desc.boxes = {{"arm", {1.0f, 1.0f, 0.0f}}, {"head", {0.0f, 2.0f, 0.0f}}};
    desc.ranges = {{.start = 0, .length = 10, .next = -1}, {.start = 0, .length = 20, .next = -1}};
    return desc;
}

// The node's turn about y at the key, in degrees, as its track holds it.
float degrees_at(const QmoImage& image, const std::string& node, std::size_t key)
{
    const auto track = std::find_if(image.tracks.begin(), image.tracks.end(),
                                    [&](const QmoTrack& t) { return t.node == node; });
    EXPECT_NE(track, image.tracks.end()) << node;
    if (track == image.tracks.end()) return 0.0f;
    return 2.0f * std::asin(track->srt.at(key).rotation[1]) / 0.017453292f;
}

bool parses(const QmoImage& image)
{
    Model model{};
    const HRESULT result = model_parse(model, qmo_bytes(image), 0, 0);
    model_free(model);
    return result == S_OK;
}

// A motion may key part of a range that shares frames with another: the first range's turn, then
// the second range's own frames turning on from 0 to their end.
TEST(BossModelWriter, AMotionKeysAFrameSpanWithinOverlappingRanges)
{
    BossModelDesc desc = overlapping();
    desc.motions = {
        {.range = 0, .node = "arm", .degrees = 45.0f},
        {.range = 1, .node = "arm", .degrees = -90.0f, .frames = std::array<std::uint32_t, 2>{10, 19}}};
    const QmoImage image = boss_model_image(desc);
    EXPECT_TRUE(parses(image));
    EXPECT_NEAR(degrees_at(image, "arm", 0), 0.0f, 1e-3f);
    EXPECT_NEAR(degrees_at(image, "arm", 9), 45.0f, 1e-3f);
    EXPECT_NEAR(degrees_at(image, "arm", 10), 0.0f, 1e-3f);
    EXPECT_NEAR(degrees_at(image, "arm", 19), -90.0f, 1e-3f);
    EXPECT_NEAR(degrees_at(image, "head", 9), 0.0f, 1e-3f) << "a node without motion holds still";
}

// Two motions that key one frame of one node are refused; apart in frames or on another node they
// stand together.
TEST(BossModelWriter, TwoMotionsKeyingOneFrameOfOneNodeAreRefused)
{
    using Frames = std::array<std::uint32_t, 2>;
    const struct {
        const char* what;
        BossModelMotion second;
        bool refused;
    } cases[] = {
        {"the whole overlapping range", {.range = 1, .node = "arm", .degrees = 10.0f}, true},
        {"its last frame", {.range = 1, .node = "arm", .degrees = 10.0f, .frames = Frames{9, 19}}, true},
        {"the frames after it",
         {.range = 1, .node = "arm", .degrees = 10.0f, .frames = Frames{10, 19}},
         false},
        {"another node", {.range = 1, .node = "head", .degrees = 10.0f}, false},
        {"a span ending before it starts", {.range = 1, .node = "head", .frames = Frames{12, 11}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BossModelDesc desc = overlapping();
        desc.motions = {{.range = 0, .node = "arm", .degrees = 45.0f}, c.second};
        if (c.refused)
            EXPECT_THROW(boss_model_image(desc), std::invalid_argument);
        else
            EXPECT_NO_THROW(boss_model_image(desc));
    }
}

// A motion naming its range writes what a span over the range's own frames writes, so the models
// written by range keep their bytes.
TEST(BossModelWriter, ARangesMotionIsTheSpanOfItsFrames)
{
    BossModelDesc by_range = overlapping();
    by_range.ranges.push_back({.start = 20, .length = 1, .next = -1});
    by_range.motions = {{.range = 1, .node = "arm", .degrees = 30.0f},
                        {.range = 2, .node = "head", .degrees = 5.0f}};
    BossModelDesc by_span = by_range;
    by_span.motions[0].frames = std::array<std::uint32_t, 2>{0, 19};
    by_span.motions[1].frames = std::array<std::uint32_t, 2>{20, 20};
    EXPECT_EQ(qmo_bytes(boss_model_image(by_range)), qmo_bytes(boss_model_image(by_span)));
}

// Without materials of its own, each box colour becomes a material drawing its boxes, and each
// material gets a texture of its colour named after the model, drawn through texture 0.
TEST(BossModelWriter, EachBoxColourIsAMaterialTexturedInItsColour)
{
    constexpr std::uint32_t k_bronze = 0xFFB0783C, k_stone = 0xFF808078;
    constexpr std::size_t k_dds_pixels = 128; // after the magic and the header
    BossModelDesc desc = overlapping();
    desc.boxes[0].colour = k_bronze;
    desc.boxes[1].colour = k_stone;
    desc.boxes.push_back({"leg", {0.0f, 0.5f, 0.0f}, {0.2f, 0.5f, 0.2f}, k_bronze});
    QmoImage image = boss_model_image(desc);
    ASSERT_EQ(image.materials.size(), 2u);
    EXPECT_EQ(image.materials[0].color, k_bronze);
    EXPECT_EQ(image.materials[1].color, k_stone);
    const std::vector<QmoSubset>& subsets = image.meshes.at(0).subsets;
    ASSERT_EQ(subsets.size(), 2u);
    EXPECT_EQ(subsets[0].triangle_count, 24u) << "both bronze boxes";
    EXPECT_EQ(subsets[1].triangle_count, 12u);

    const std::vector<BossModelTexture> textures = boss_model_textures(image, "boss9");
    ASSERT_EQ(textures.size(), 2u);
    for (std::size_t m = 0; m < textures.size(); ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(textures[m].name, "boss9_" + std::to_string(m) + ".dds");
        EXPECT_EQ(image.materials[m].textures[0], textures[m].name);
        EXPECT_EQ(image.materials[m].word & 0x7u, 1u) << "texture 0 drawn";
        ASSERT_GT(textures[m].bytes.size(), k_dds_pixels + 3);
        const std::uint8_t* texel = textures[m].bytes.data() + k_dds_pixels;
        EXPECT_EQ(texel[0] | texel[1] << 8 | texel[2] << 16 | static_cast<std::uint32_t>(texel[3]) << 24,
                  image.materials[m].color);
    }
    EXPECT_TRUE(parses(image));
}

// The beast's roar begins with its reach's frames: both ranges and their motions parse.
TEST(BossModelWriter, TheBeastsOverlappingRangesParse)
{
    for (const DemoModelFile& file : demo_boss4_model_files()) {
        SCOPED_TRACE(file.path);
        EXPECT_TRUE(parses(file.image));
    }
}

} // namespace
