// Boss models built from boxes: one mesh "body" on the root holding every box, a rigid node per
// box at its offset, each hit point on a node (a box's, or a node of its own where no box
// carries it), animation ranges and, per range, node turns and shifts keyed over the range. The
// root and the boxes have tracks spanning the whole timeline, so every range lies within the keys
// the model loader checks; a point's own node holds still without one.
#pragma once

#include "lib/qmo_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A box, its node a child of the root at its offset.
struct BossModelBox {
    std::string node{}; // at most 8 characters
    std::array<float, 3> offset{};
    std::array<float, 3> half{0.5f, 0.5f, 0.5f};
    std::uint32_t colour = 0xFFFFFFFF;
    std::size_t material = 0; // of the desc's materials, when it has any
};

// A material of the boxes: its colour, and whether it adds its light to what lies behind.
struct BossModelMaterial {
    std::uint32_t colour = 0xFFFFFFFF;
    bool additive = false;
};

// A named node without box or point: a place the game looks up, under its parent at its offset,
// turned about y by `degrees`.
struct BossModelMarker {
    std::string node{};
    std::string parent = "root";
    std::array<float, 3> offset{};
    float degrees = 0.0f;
};

// A hit point: the loader turns each into a body shape. `offset` places its own node when no box
// has the name (from the root).
struct BossModelPoint {
    std::string node{};
    float radius = 0.5f;
    std::array<float, 3> offset{};
};

// A node turned about y by `degrees` at its span's last key, from 0 at its first, and shifted from
// its place by `from` at the first key to `to` at the last. The span is the range's keys, or
// `frames` (first and last key) where ranges overlap and a motion keys only part of one.
struct BossModelMotion {
    std::size_t range = 0;
    std::string node{};
    float degrees = 0.0f;
    std::array<float, 3> from{};
    std::array<float, 3> to{};
    std::optional<std::array<std::uint32_t, 2>> frames{};
};

// Without materials each colour of the boxes is a material of its own. The instance's matrix replaces the
// root's pose, so a model whose whole figure moves by its keys names a `figure` node: it hangs under the root
// at its place and carries the mesh and every box, point and marker the root would.
struct BossModelDesc {
    std::string figure{};
    std::vector<BossModelBox> boxes{};
    std::vector<BossModelMaterial> materials{};
    std::vector<BossModelMarker> markers{};
    std::vector<BossModelPoint> points{};
    std::vector<QmoRange> ranges{};
    std::vector<BossModelMotion> motions{};
};

// The model's root node is "root"; the mesh's sphere bounds every box. Two motions keying one frame
// of one node are refused (std::invalid_argument).
QmoImage boss_model_image(const BossModelDesc& desc);

// A material's texture: its name in the model's folder and its DDS bytes.
struct BossModelTexture {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
// Gives each material of the image a texture of its colour, named "<stem>_<material>.dds", drawn
// modulated by the lit colour; returns the textures to pack beside the model.
std::vector<BossModelTexture> boss_model_textures(QmoImage& image, const std::string& stem);

// The node of hit point i: "p_00", "p_01" ...
std::string boss_point_name(std::uint32_t i);
// Adds a row of points of the radius on their own nodes: the first at `from`, each next one a
// `step` further.
void boss_point_row(std::vector<BossModelPoint>& points, int count, float radius, std::array<float, 3> from,
                    std::array<float, 3> step);
// Ranges on one timeline, each from its start to the next one's and holding at its end: the
// think starts the next. The last start closes the timeline.
std::vector<QmoRange> boss_held_ranges(std::span<const std::uint32_t> starts);
