#include "lib/demo_room.h"

#include "lib/dds_writer.h"
#include "lib/demo_bosses.h"
#include "lib/demo_effects.h"
#include "lib/demo_enemies.h"
#include "lib/demo_game_data.h"
#include "lib/demo_halls.h"
#include "lib/demo_scenes.h"
#include "lib/le_bytes.h"
#include "lib/packed_writer.h"
#include "lib/sky_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>

namespace {

constexpr const char* k_room_folder = "data\\map\\s_11\\s_1112\\";
constexpr const char* k_bucket_folder = "data\\map\\mapobj\\bucket_00\\";
constexpr const char* k_save_folder = "data\\map\\mapobj\\save_00\\";
constexpr const char* k_pillar_folder = "data\\map\\mapobj\\pillar_00\\";
constexpr const char* k_platform_folder = "data\\map\\mapobj\\platform_00\\";
constexpr const char* k_step_folder = "data\\map\\mapobj\\step_00\\";
constexpr const char* k_high_step_folder = "data\\map\\mapobj\\step_01\\";
constexpr const char* k_stonegate_folder = "data\\map\\mapobj\\stonegate_00\\";
constexpr const char* k_seal_folder = "data\\map\\mapobj\\seal_00\\";
constexpr const char* k_canopy_folder = "data\\map\\mapobj\\canopy_00\\";
constexpr const char* k_block_folder = "data\\map\\mapobj\\block_00\\";
constexpr const char* k_second_room_folder = "data\\map\\s_10\\s_1010\\";
constexpr const char* k_hall_folder = "data\\map\\s_12\\s_1200\\";
constexpr const char* k_title_folder = "data\\map\\s_00\\s_0000\\";
constexpr const char* k_prop_collision = "prop.qco";
// A solid prop tests and writes depth, so that the sky, drawn after the map's meshes, stays behind it.
constexpr std::uint32_t k_solid_prop_word = 0x400 | 0x800;
constexpr const char* k_pool_folder = "data\\map\\mapobj\\pool_00\\";
constexpr const char* k_pool_collision = "pool.qco"; // sets A and B: the water is walked through
constexpr const char* k_sheet_folder = "data\\map\\mapobj\\sheet_00\\";
constexpr const char* k_sheet_collision = "sheet.qco"; // set B alone

constexpr float k_half = DEMO_ROOM_HALF;
constexpr float k_door_half_width = DEMO_DOOR_HALF_WIDTH;
constexpr float k_door_height = 2.4f;
constexpr float k_door_depth = 1.5f; // the floor reaches this far out through the doorway
constexpr float k_ramp_start_x = 2.0f;
constexpr float k_ledge_x = 8.0f;
constexpr float k_ramp_north_z = -8.0f;
constexpr float k_ledge_north_z = -4.0f;
constexpr std::uint32_t k_ledge_gate_colour = 0xFF8A8478; // the walls' stone
// The floors walked on, dark enough that the HUD's texts read over them.
constexpr std::uint32_t k_room_floor = 0xFF77684E, k_ramp = 0xFF637056, k_ledge = 0xFF5C6985;
constexpr std::uint32_t k_hall_floor = 0xFF7A7468;

// A flat face of three or four corners, facing along (b - a) x (c - a); quads are cut into
// cells x cells so that per-vertex lights show on them. Its collision carries the surface type
// and the face's colour at every corner, or the neutral colour that tints nothing.
struct Face {
    std::vector<MapVec> corners;
    std::uint32_t colour;
    int cells = 1;
    std::uint8_t surface = 0;
    bool neutral = false;
};

constexpr std::uint8_t k_floor_surface = 1;
constexpr std::uint8_t k_ramp_surface = 6;
constexpr std::uint8_t k_ledge_surface = 8;

// An ARGB colour as the collision's R5G6B5 corner colour.
std::uint16_t corner_colour(std::uint32_t argb)
{
    const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

MapVec sub(const MapVec& a, const MapVec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

MapVec lerp(const MapVec& a, const MapVec& b, float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

MapVec unit_normal(const MapVec& a, const MapVec& b, const MapVec& c)
{
    const MapVec u = sub(b, a), v = sub(c, a);
    const MapVec n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {n[0] / length, n[1] / length, n[2] / length};
}

QcoVec qco(const MapVec& v)
{
    return {v[0], v[1], v[2]};
}

// A face of the floor plan at height y from (x0, z0) to (x1, z1), facing up; the height may
// rise along x from y0 to y1.
Face ground(float x0, float z0, float x1, float z1, float y0, float y1, std::uint32_t colour, int cells)
{
    return {{{x0, y0, z0}, {x0, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}, colour, cells};
}

// An upright face from (px, pz) to (qx, qz) between the heights, facing to the right of p -> q
// seen from above with +z up the page.
Face upright(float px, float pz, float qx, float qz, float y0, float y1, std::uint32_t colour)
{
    return {{{px, y0, pz}, {px, y1, pz}, {qx, y1, qz}, {qx, y0, qz}}, colour, 2};
}

Face with_surface(Face face, std::uint8_t surface)
{
    face.surface = surface;
    return face;
}

// The floor walked on: its own surface, and no tint.
Face floor_face(Face face)
{
    face = with_surface(std::move(face), k_floor_surface);
    face.neutral = true;
    return face;
}

// A wall from p to q (x, z) between the floor and `top`, facing to the right of p -> q seen from
// above, with a doorway centred `at` from p under its lintel; the floor reaches out through the
// doorway.
std::vector<Face> doorway_wall(std::array<float, 2> p, std::array<float, 2> q, float at, float top,
                               std::uint32_t wall, std::uint32_t lintel, std::uint32_t floor)
{
    const float length = std::hypot(q[0] - p[0], q[1] - p[1]);
    const float ux = (q[0] - p[0]) / length, uz = (q[1] - p[1]) / length;
    const float d = k_door_half_width;
    const std::array<float, 2> a{p[0] + ux * (at - d), p[1] + uz * (at - d)};
    const std::array<float, 2> b{p[0] + ux * (at + d), p[1] + uz * (at + d)};
    const std::array<float, 2> out{a[0] - uz * k_door_depth + ux * 2 * d,
                                   a[1] + ux * k_door_depth + uz * 2 * d};
    return {
        floor_face(ground(std::min(a[0], out[0]), std::min(a[1], out[1]), std::max(a[0], out[0]),
                          std::max(a[1], out[1]), 0, 0, floor, 2)),
        upright(p[0], p[1], a[0], a[1], 0, top, wall),
        upright(b[0], b[1], q[0], q[1], 0, top, wall),
        upright(a[0], a[1], b[0], b[1], k_door_height, top, lintel),
    };
}

void append(std::vector<Face>& faces, const std::vector<Face>& more)
{
    faces.insert(faces.end(), more.begin(), more.end());
}

// The room, with the second room's doorway in its east wall when `east_door`.
std::vector<Face> room_faces(bool east_door)
{
    constexpr std::uint32_t floor = k_room_floor, wall = 0xFFB8B0A0, lintel = 0xFFA09888;
    constexpr std::uint32_t ramp = k_ramp, ledge = k_ledge, side = 0xFF989080;
    const float h = k_half, top = DEMO_ROOM_WALL_HEIGHT;
    std::vector<Face> faces = {floor_face(ground(-h, -h, h, h, 0, 0, floor, 24))};
    append(faces, doorway_wall({-h, h}, {h, h}, h, top, wall, lintel, floor)); // the north wall
    faces.push_back(upright(h, -h, -h, -h, 0, top, wall));                     // south
    if (east_door)
        append(faces, doorway_wall({h, h}, {h, -h}, h - DEMO_EAST_DOOR_Z, top, wall, lintel, floor));
    else
        faces.push_back(upright(h, h, h, -h, 0, top, wall));
    faces.push_back(upright(-h, -h, -h, h, 0, top, wall)); // west
    append(
        faces,
        {
            with_surface(ground(k_ramp_start_x, -h, k_ledge_x, k_ramp_north_z, 0, DEMO_LEDGE_HEIGHT, ramp, 4),
                         k_ramp_surface),
            {{{k_ramp_start_x, 0, k_ramp_north_z},
              {k_ledge_x, 0, k_ramp_north_z},
              {k_ledge_x, DEMO_LEDGE_HEIGHT, k_ramp_north_z}},
             side},
            with_surface(
                ground(k_ledge_x, -h, h, k_ledge_north_z, DEMO_LEDGE_HEIGHT, DEMO_LEDGE_HEIGHT, ledge, 4),
                k_ledge_surface),
            upright(k_ledge_x, k_ledge_north_z, k_ledge_x, k_ramp_north_z, 0, DEMO_LEDGE_HEIGHT, side),
            upright(h, k_ledge_north_z, k_ledge_x, k_ledge_north_z, 0, DEMO_LEDGE_HEIGHT, side),
        });
    return faces;
}

// The halls' floor and walls, as the room's, with doorways in the west and east walls.
std::vector<Face> hall_faces()
{
    constexpr std::uint32_t floor = k_hall_floor, wall = 0xFF9C9890, lintel = 0xFF86827A;
    const float h = k_half, top = DEMO_WALL_HEIGHT;
    std::vector<Face> faces = {floor_face(ground(-h, -h, h, h, 0, 0, floor, 24)),
                               upright(-h, h, h, h, 0, top, wall), upright(h, -h, -h, -h, 0, top, wall)};
    append(faces, doorway_wall({h, h}, {h, -h}, h, top, wall, lintel, floor));
    append(faces, doorway_wall({-h, -h}, {-h, h}, h, top, wall, lintel, floor));
    return faces;
}

std::uint32_t mix_argb(std::uint32_t from, std::uint32_t to, float t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = static_cast<float>(from >> shift & 0xFF), b = static_cast<float>(to >> shift & 0xFF);
        out |= static_cast<std::uint32_t>(a + (b - a) * t + 0.5f) << shift;
    }
    return out;
}

// A box from the floor up, its sides and top facing out; no bottom, so a probe from the
// prop's foot down meets the ground below it and not the prop. The floor is `base` above the
// prop's origin.
std::vector<Face> prop_faces(float half_x, float height, float half_z, std::uint32_t side, std::uint32_t top,
                             float base = 0.0f)
{
    const float x = half_x, z = half_z;
    const std::array<std::array<float, 2>, 4> corners = {{{-x, -z}, {x, -z}, {x, z}, {-x, z}}};
    std::vector<Face> faces = {ground(-x, -z, x, z, base + height, base + height, top, 1)};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& [px, pz] = corners[i];
        const auto& [qx, qz] = corners[(i + 1) % corners.size()];
        faces.push_back(upright(px, pz, qx, qz, base, base + height, side));
    }
    return faces;
}

std::vector<Face> bucket_faces()
{
    return prop_faces(0.35f, 0.7f, 0.35f, 0xFF8A5A2A, 0xFF3A2A1A);
}

// A square column, its turn plain to see from its two-tone sides.
std::vector<Face> pillar_faces()
{
    std::vector<Face> faces = prop_faces(0.4f, 2.4f, 0.25f, 0xFF6A8A5A, 0xFF3A5A2A);
    faces[1].colour = 0xFFD0C040;
    return faces;
}

std::vector<Face> platform_faces()
{
    return prop_faces(1.0f, DEMO_PLATFORM_TOP, 1.0f, 0xFF505A70, 0xFF9098B0);
}

std::vector<Face> step_faces(float height)
{
    return prop_faces(1.0f, height, 1.0f, 0xFF707070, 0xFFA0A098);
}

std::vector<Face> block_faces()
{
    return prop_faces(1.0f, DEMO_BLOCK_HEIGHT, 1.0f, 0xFF686460, 0xFF989490);
}

// The stone gate that closes a hall's east doorway: a slab of the wall's height across it.
std::vector<Face> stonegate_faces()
{
    return prop_faces(0.3f, DEMO_WALL_HEIGHT, k_door_half_width + 0.2f, 0xFF5A5650, 0xFF7A766E);
}

// The block that seals the ledge's gate: it fills the arch and the way out in its opening.
std::vector<Face> ledge_seal_faces()
{
    return prop_faces(DEMO_GATE_HALF_WIDTH + 0.2f, DEMO_GATE_HEIGHT, 0.8f, 0xFF5A5650, 0xFF7A766E);
}

// The gate's two posts and its lintel over the opening between them.
std::vector<Face> gate_faces(std::uint32_t colour)
{
    constexpr float post_half = 0.15f, depth_half = 0.2f, lintel = 0.3f;
    const std::uint32_t top = mix_argb(colour, 0xFFFFFFFF, 0.25f);
    std::vector<Face> faces;
    for (const float side : {-1.0f, 1.0f}) {
        for (Face face : prop_faces(post_half, DEMO_GATE_HEIGHT, depth_half, colour, top)) {
            for (MapVec& corner : face.corners)
                corner[0] += side * (DEMO_GATE_HALF_WIDTH - post_half);
            faces.push_back(std::move(face));
        }
    }
    append(faces,
           prop_faces(DEMO_GATE_HALF_WIDTH, lintel, depth_half, colour, top, DEMO_GATE_HEIGHT - lintel));
    return faces;
}

// A slab held over the floor, with an underside that a probe from below meets.
std::vector<Face> canopy_faces()
{
    constexpr float thickness = 0.3f;
    const float c = DEMO_CANOPY_HALF, y = DEMO_CANOPY_UNDERSIDE;
    std::vector<Face> faces = prop_faces(c, thickness, c, 0xFF4A6A3A, 0xFF5A8A4A, y);
    faces.push_back({{{-c, y, -c}, {c, y, -c}, {c, y, c}, {-c, y, c}}, 0xFF3A5A2A, 4});
    return faces;
}

// A low pad the hero steps onto.
std::vector<Face> save_point_faces()
{
    return prop_faces(0.8f, 0.12f, 0.8f, 0xFF6080C0, 0xFFA0E0FF, DEMO_SAVE_SINK);
}

// The pool's water: its surface, and round it a shore a unit wide sunk just under the floor, where
// the depth reads too shallow to wade, so that walking out of the pool is leaving the water.
Face water(float x0, float z0, float x1, float z1, float y)
{
    Face face = ground(x0, z0, x1, z1, y, y, 0xFF4080C0, 1);
    face.neutral = true;
    return face;
}

std::vector<Face> pool_surface_faces()
{
    const float h = DEMO_POOL_HALF;
    return {water(-h, -h, h, h, DEMO_POOL_DEPTH)};
}

std::vector<Face> pool_water_faces()
{
    constexpr float shore_depth = -0.05f;
    const float h = DEMO_POOL_HALF, s = DEMO_POOL_HALF + 1.0f;
    std::vector<Face> faces = pool_surface_faces();
    for (const Face& shore : {water(-s, -s, s, -h, shore_depth), water(-s, h, s, s, shore_depth),
                              water(-s, -h, -h, h, shore_depth), water(h, -h, s, h, shore_depth)})
        faces.push_back(shore);
    return faces;
}

// One rigid node "map" holding the mesh "map" of every face, in one white opaque material, with
// the collision files named for sets A and C.
QmoImage model_of(const std::vector<Face>& faces, const std::string& collision)
{
    QmoBuffer vertices{0, QMO_FVF_BOX, QMO_BOX_STRIDE, {}};
    std::vector<std::uint16_t> indices;
    float reach = 0.0f;
    const auto add = [&](const MapVec& p, const MapVec& n, std::uint32_t colour, float u, float v) {
        demo_put_box_vertex(vertices.data, p, n, colour, u, v);
        reach = std::max(reach, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
        return static_cast<std::uint16_t>(vertices.count++);
    };
    for (const Face& face : faces) {
        const std::vector<MapVec>& c = face.corners;
        const MapVec n = unit_normal(c[0], c[1], c[2]);
        if (c.size() == 3) {
            for (int i = 0; i < 3; ++i)
                indices.push_back(add(c[static_cast<std::size_t>(i)], n, face.colour, 0, 0));
            continue;
        }
        const int cells = face.cells;
        const auto first = static_cast<std::uint16_t>(vertices.count);
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                const float s = static_cast<float>(i) / cells, t = static_cast<float>(j) / cells;
                add(lerp(lerp(c[0], c[1], s), lerp(c[3], c[2], s), t), n, face.colour, s, t);
            }
        const auto at = [&](int i, int j) { return static_cast<std::uint16_t>(first + j * (cells + 1) + i); };
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
                for (std::uint16_t index :
                     {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                    indices.push_back(index);
    }
    QmoImage image;
    image.materials.push_back({});
    image.nodes.push_back({.name = "map", .mesh = "map"});
    QmoMesh mesh{.name = "map", .radius = reach};
    const auto triangles = static_cast<std::uint32_t>(indices.size() / 3);
    mesh.subsets.push_back({0, 0, triangles, 0, vertices.count, {}});
    mesh.vertex_buffers.push_back(std::move(vertices));
    mesh.index_buffers.push_back(qmo_index_buffer(indices));
    image.meshes.push_back(std::move(mesh));
    qmo_set_collision_names(image, collision, {}, collision);
    return image;
}

// The same faces as collision triangles, cut as the model cuts them.
std::vector<QcoTriangle> collision_of(const std::vector<Face>& faces)
{
    std::vector<QcoTriangle> triangles;
    for (const Face& face : faces) {
        const std::vector<MapVec>& c = face.corners;
        std::vector<QcoTriangle> cut;
        if (c.size() == 3)
            cut.push_back({qco(c[0]), qco(c[1]), qco(c[2])});
        else
            cut = qco_quad(qco(c[0]), qco(c[1]), qco(c[2]), qco(c[3]), face.cells);
        qco_set_surface(cut, face.surface);
        const std::uint16_t colour = face.neutral ? QCO_NEUTRAL_COLOUR : corner_colour(face.colour);
        qco_set_colours(cut, colour, colour, colour);
        triangles.insert(triangles.end(), cut.begin(), cut.end());
    }
    return triangles;
}

ArchiveSource packed(std::string path, const std::vector<std::uint8_t>& bytes)
{
    return {path + ".z", packed_build(bytes)};
}

// A prop's model of the faces and their collision beside it, in the model's folder.
void add_prop_files(const std::string& folder, const std::string& model, const std::vector<Face>& faces,
                    std::vector<ArchiveSource>& files)
{
    QmoImage image = model_of(faces, k_prop_collision);
    image.materials[0].word |= k_solid_prop_word;
    files.push_back(packed(model, qmo_bytes(image)));
    files.push_back(packed(folder + k_prop_collision, qco_bytes(qco_image(collision_of(faces)))));
}

// A prop's files in its model's own folder.
std::vector<ArchiveSource> prop_files_in_folder(const std::string& model, const std::vector<Face>& faces)
{
    std::vector<ArchiveSource> files;
    add_prop_files(model.substr(0, model.find_last_of('\\') + 1), model, faces, files);
    return files;
}

// The pool's surface drawn half see-through; its collision is water and the shadows' ground.
QmoImage pool_model()
{
    QmoImage image = model_of(pool_surface_faces(), k_pool_collision);
    image.materials[0].alpha = 0.5f;
    qmo_set_collision_names(image, k_pool_collision, k_pool_collision);
    return image;
}

std::vector<Face> breach_sheet_faces()
{
    return {ground(-k_half, -k_half, k_half, k_half, 0.0f, 0.0f, 0xFF000000, 1)};
}

// The breach sheet: see-through, its collision in set B alone.
QmoImage breach_sheet_model()
{
    QmoImage image = model_of(breach_sheet_faces(), "");
    image.materials[0].alpha = 0.0f;
    qmo_set_collision_names(image, "", k_sheet_collision);
    return image;
}

// The platform's shadow on the floor under its place: dark, half see-through, a little wider than
// the platform, without collision.
QmoImage floor_shadow_model()
{
    constexpr float half = 1.25f, lift = 0.01f;
    const float x = DEMO_PLATFORM_POSITION[0], z = DEMO_PLATFORM_POSITION[2];
    QmoImage image =
        model_of({ground(x - half, z - half, x + half, z + half, lift, lift, 0xFF101018, 1)}, "");
    image.materials[0].alpha = 0.6f;
    qmo_set_collision_names(image, "");
    return image;
}

// Face i of the box (z+, z-, x+, x-, top, bottom): the sides fade from the top colour down to
// the horizon, the top is the top colour and the bottom the horizon's.
DdsPixels sky_face(const DemoRoomStyle& style, int face)
{
    return dds_pattern(64, 64, [&](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (face == 4) return style.sky_top;
        if (face == 5) return style.sky_horizon;
        const float band = (x / 8 + y / 8) % 2 == 0 ? 0.0f : 0.06f; // a faint check shows the scroll
        return mix_argb(style.sky_top, style.sky_horizon,
                        std::min(1.0f, static_cast<float>(y) / 63.0f + band));
    });
}

std::string sky_object_path(const DemoRoomStyle& style)
{
    return "data\\map\\" + style.scene_path + "sky.sbx";
}

void add_sky(const DemoRoomStyle& style, std::vector<ArchiveSource>& files)
{
    SkyFile sky{.scale = 200.0f};
    for (int i = 0; i < SKY_TEXTURE_COUNT; ++i) {
        sky.textures[static_cast<std::size_t>(i)] = "sky_" + std::to_string(i) + ".dds";
        const DdsPixels face = sky_face(style, i);
        files.push_back({"data\\map\\" + style.scene_path + sky.textures[static_cast<std::size_t>(i)],
                         dds_build(DdsFormat::A1R5G5B5, std::span(&face, 1))});
    }
    files.push_back(sky_archive_file(sky_file_path(sky_object_path(style)), sky));
}

// A bright disc that fades to black toward its rim: the shadow batches darken the ground by the
// picture's brightness, so black is where the shadow ends.
DdsPixels shadow_image()
{
    return dds_pattern(64, 64, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float dx = (static_cast<float>(x) - 31.5f) / 32.0f,
                    dy = (static_cast<float>(y) - 31.5f) / 32.0f;
        const float fade = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        const auto level = static_cast<std::uint32_t>(std::min(1.0f, fade * 1.6f) * 255.0f);
        return level << 24 | level * 0x010101u;
    });
}

std::vector<std::uint8_t> room_collision_bytes()
{
    return qco_bytes(qco_image(collision_of(room_faces(false))));
}

// Over the ramp and the ledge, the eye higher and turned toward the east wall.
MapCameraDesc ramp_camera()
{
    MapCameraDesc camera = demo_room_camera();
    camera.eye = {.mode = 3, .orbit_yaw = 0.5f, .orbit_pitch = 0.9f, .orbit_distance = 11.0f};
    camera.centre = DEMO_RAMP_REGION_CENTRE;
    camera.corner1 = {-5.5f, -2.5f, -4.5f};
    camera.corner2 = {5.5f, 4.0f, 4.5f};
    return camera;
}

std::vector<MapCastDesc> room_enemies(const DemoRoomStyle& style)
{
    if (style.training)
        return {demo_room_enemy(3, DEMO_TRAINING_SLIME_POSITION),
                demo_room_enemy(10, DEMO_TRAINING_BAT_POSITION)};
    if (!style.stone_step) return {};
    return {demo_room_enemy(5, DEMO_WOLF_POSITION),
            demo_room_enemy(18, DEMO_GOLEM_POSITION, DEMO_GOLEM_COMPASS),
            demo_room_enemy(21, DEMO_TOAD_POSITION), demo_room_enemy(3, DEMO_TOAD_SLIME_POSITIONS[0]),
            demo_room_enemy(3, DEMO_TOAD_SLIME_POSITIONS[1])};
}

MapObjectDesc placed(const std::string& model, const MapVec& at, const std::string& name)
{
    return {.model_path = model, .position = at, .name = name};
}

// Every placement of the room raised by the style's lift: the props, the effects, the regions of
// the fog, the cameras and the exits, and the enemies; the hero stands at the arrival as given.
void lift_map(MapSet& map, float lift)
{
    const auto raise = [lift](MapVec& at) { at[1] += lift; };
    for (MapObjectDesc& object : *map.objects)
        raise(object.position);
    for (MapEffectDesc& effect : *map.effects)
        raise(effect.position);
    for (MapFogDesc& fog : *map.fog)
        raise(fog.centre);
    for (MapCameraDesc& camera : *map.cameras)
        raise(camera.centre);
    for (MapExitDesc& exit : *map.exits)
        raise(exit.centre);
    for (std::size_t i = 1; i < map.cast->size(); ++i)
        raise((*map.cast)[i].position);
}

} // namespace

MapCastDesc demo_room_enemy(int kind, const MapVec& at, std::int32_t facing)
{
    return {.cast_name = demo_enemy_kind(kind).name, .facing = facing, .position = at};
}

void demo_put_box_vertex(std::vector<std::uint8_t>& out, const MapVec& p, const MapVec& normal,
                         std::uint32_t colour, float u, float v)
{
    le_put_vec3(out, p);
    le_put_vec3(out, normal);
    le_put_u32(out, colour);
    le_put_f32(out, u);
    le_put_f32(out, v);
}

DemoRoomStyle demo_room_first_style()
{
    DemoRoomStyle style{"s_11\\s_1112\\",
                        "s_1112",
                        "s_10\\s_1010\\",
                        0xFF3060B0,
                        0xFFB0D0F0,
                        0x00A0B0C8,
                        false,
                        false,
                        false,
                        true};
    style.ledge_gate = true;
    return style;
}

DemoRoadDoor demo_room_ledge_door()
{
    const MapVec& gate = DEMO_LEDGE_GATE_POSITION;
    return {demo_road_last_hall().scene_id, {gate[0], gate[1] + 0.5f, gate[2] + 1.8f}};
}

DemoRoomStyle demo_room_second_style()
{
    DemoRoomStyle style{
        "s_10\\s_1010\\", "s_1010", "s_11\\s_1112\\", 0xFF302050, 0xFFF09050, 0x00C09070, true, true, true};
    style.east_door = true;
    return style;
}

DemoRoomStyle demo_room_arena_style(std::string_view scene_path)
{
    const std::string path(scene_path);
    const std::size_t last = path.find_last_of('\\', path.size() - 2);
    const std::string stem = path.substr(last + 1, path.size() - last - 2);
    return {path, stem, "", 0xFF402020, 0xFFD08060, 0x00806050};
}

std::vector<std::uint32_t> demo_floor_colours()
{
    std::vector<std::uint32_t> colours = {k_room_floor, k_ramp, k_ledge, k_hall_floor};
    for (const std::uint32_t colour : demo_boss_floor_colours())
        colours.push_back(colour);
    return colours;
}

QmoImage demo_room_model()
{
    return model_of(room_faces(false), DEMO_ROOM_COLLISION);
}

std::vector<QcoTriangle> demo_room_collision()
{
    return collision_of(room_faces(false));
}

MapExitDesc demo_room_doorway_exit(DemoWall wall, float along, std::string destination, const MapVec& arrival,
                                   std::int32_t facing)
{
    const float out = k_half + k_door_depth / 2, d = k_door_half_width, e = k_door_depth / 2;
    // A tagged arrival puts the hero at the exit's arrival point, not at the map's own.
    MapExitDesc exit{.arrival_tag = "door",
                     .destination = std::move(destination),
                     .arrival_position = arrival,
                     .arrival_facing = facing};
    if (wall == DemoWall::north) {
        exit.centre = {along, 1.0f, out};
        exit.corner1 = {-d, -1.0f, -e};
        exit.corner2 = {d, 2.0f, e};
    } else {
        exit.centre = {wall == DemoWall::east ? out : -out, 1.0f, along};
        exit.corner1 = {-e, -1.0f, -d};
        exit.corner2 = {e, 2.0f, d};
    }
    return exit;
}

void demo_room_add_sky(const DemoRoomStyle& style, std::vector<ArchiveSource>& files)
{
    add_sky(style, files);
}

MapObjectDesc demo_room_sky_object(const DemoRoomStyle& style)
{
    return {.model_path = sky_object_path(style), .name = "sky", .kind = 2};
}

ArchiveSource demo_room_gate_model(const std::string& path, std::uint32_t colour)
{
    return packed(path, qmo_bytes(model_of(gate_faces(colour), k_prop_collision)));
}

MapObjectDesc demo_room_gate(const std::string& model, const MapVec& at, bool along_x,
                             const std::string& name)
{
    MapObjectDesc gate = placed(model, at, name);
    if (along_x) gate.rotation = {0.0f, std::numbers::pi_v<float> / 2, 0.0f};
    return gate;
}

MapExitDesc demo_room_gate_exit(const MapVec& at, bool along_x, std::string destination,
                                const MapVec& arrival, std::int32_t facing)
{
    const float across = DEMO_GATE_HALF_WIDTH, through = 0.5f, half_height = DEMO_GATE_HEIGHT / 2;
    MapExitDesc exit{.arrival_tag = "door",
                     .centre = {at[0], at[1] + half_height, at[2]},
                     .destination = std::move(destination),
                     .arrival_position = arrival,
                     .arrival_facing = facing};
    exit.corner1 = {along_x ? -through : -across, -half_height, along_x ? -across : -through};
    exit.corner2 = {-exit.corner1[0], half_height, -exit.corner1[2]};
    return exit;
}

MapObjectDesc demo_room_prop(const std::string& model, const MapVec& at, const std::string& name)
{
    return placed(model, at, name);
}

std::vector<ArchiveSource> demo_room_prop_files(const std::string& model, std::span<const DemoPropBox> boxes)
{
    std::vector<Face> faces;
    for (const DemoPropBox& box : boxes) {
        std::vector<Face> sides = prop_faces(box.half_x, box.height, box.half_z, box.side, box.top, box.base);
        sides.front().cells = box.top_cells;
        append(faces, sides);
    }
    return prop_files_in_folder(model, faces);
}

std::vector<ArchiveSource> demo_room_disc_prop_files(const std::string& model, const DemoPropDisc& disc)
{
    std::vector<Face> faces;
    const auto rim = [&](int i) {
        const float a =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(disc.sides);
        return std::array<float, 2>{disc.radius * std::cos(a), disc.radius * std::sin(a)};
    };
    for (int i = 0; i < disc.sides; ++i) {
        const auto [px, pz] = rim(i);
        const auto [qx, qz] = rim(i + 1);
        faces.push_back(floor_face({{{0.0f, 0.0f, 0.0f}, {qx, 0.0f, qz}, {px, 0.0f, pz}}, disc.floor}));
        // Walked clockwise, the wall's face lies inward.
        faces.push_back(upright(qx, qz, px, pz, 0.0f, disc.rim_height, disc.rim));
    }
    return prop_files_in_folder(model, faces);
}

MapSet demo_room_map(const DemoRoomStyle& style)
{
    MapSet map{.scene_path = style.scene_path, .stem = style.stem};
    map.objects = std::vector<MapObjectDesc>{
        placed(style.east_door ? DEMO_SECOND_ROOM_MODEL : DEMO_ROOM_MODEL, {0, 0, 0}, "room"),
        demo_room_sky_object(style),
        placed(DEMO_BUCKET_MODEL, DEMO_BUCKET_POSITION, "bucket"),
        placed(MAP_SAVE_POINT_MODEL, DEMO_SAVE_POSITION, "save"),
        placed(DEMO_PILLAR_MODEL, DEMO_PILLAR_POSITION, "pillar"),
        placed(DEMO_PLATFORM_MODEL, DEMO_PLATFORM_POSITION, "platform"),
    };
    if (style.pool) map.objects->push_back(placed(DEMO_POOL_MODEL, DEMO_POOL_CENTRE, "pool"));
    if (style.mirror)
        map.objects->push_back(placed(DEMO_BUCKET_MODEL, DEMO_MIRROR_POSITION, DEMO_MIRROR_NAME));
    if (style.stone_step) map.objects->push_back(placed(DEMO_STEP_MODEL, DEMO_STEP_POSITION, "step"));
    if (style.ledge_gate) {
        map.objects->push_back(demo_room_gate(DEMO_LEDGE_GATE_MODEL, DEMO_LEDGE_GATE_POSITION, false, "gate"));
        map.objects->push_back(placed(DEMO_LEDGE_SEAL_MODEL, DEMO_LEDGE_GATE_POSITION, DEMO_ROAD_SEAL));
    }
    map.effects = demo_room_effects();
    map.fog = std::vector<MapFogDesc>{
        {.fog_near = 30.0f, .fog_far = 120.0f, .colour = style.fog_colour},
        {.centre = DEMO_LEDGE_FOG_CENTRE,
         .corner1 = {-2.0f, -2.0f, -4.0f},
         .corner2 = {2.0f, 4.0f, 4.0f},
         .fog_near = 2.0f,
         .fog_far = 20.0f,
         .colour = 0x00E0E0E0},
    };
    map.cameras = std::vector<MapCameraDesc>{demo_room_camera(), ramp_camera()};
    map.exits = std::vector<MapExitDesc>{};
    if (!style.destination.empty())
        map.exits->push_back(demo_room_doorway_exit(DemoWall::north, 0.0f, style.destination,
                                                    DEMO_NORTH_DOOR_ARRIVAL, DEMO_NORTH_DOOR_COMPASS));
    if (style.east_door)
        map.exits->push_back(demo_room_doorway_exit(DemoWall::east, DEMO_EAST_DOOR_Z,
                                                    demo_halls().front().path, DEMO_HALL_WEST_ARRIVAL,
                                                    DEMO_HALL_WEST_COMPASS));
    if (style.ledge_gate)
        map.exits->push_back(demo_room_gate_exit(DEMO_LEDGE_GATE_POSITION, false, DEMO_BOSS_HALL_PATH,
                                                 DEMO_ARRIVAL, DEMO_ARRIVAL_COMPASS));
    std::vector<MapCastDesc> cast = {
        {.cast_name = DEMO_HERO_CAST_NAME, .facing = style.arrival_compass, .position = style.arrival}};
    for (MapCastDesc& enemy : room_enemies(style))
        cast.push_back(std::move(enemy));
    map.cast = std::move(cast);
    map.sbe_records = 1;
    if (style.lift != 0.0f) lift_map(map, style.lift);
    return map;
}

std::string demo_room_start_script(const DemoRoomStyle& style, int map_number, std::string_view tail)
{
    std::string script = "action 0\n";
    for (const char* command :
         {"FUNCID_MAP_OBJECTS", "FUNCID_MAP_EFFECTS", "FUNCID_MAP_FOG", "FUNCID_MAP_CAMERAS",
          "FUNCID_MAP_EXITS", "FUNCID_MAP_CAST", "FUNCID_MAP_SBE"})
        script += std::string("call ") + command + " \"" + style.stem + "\"\n";
    script += "call FUNCID_SKY_LAYERS 1 6 0 0.0 0.0 0.0 0.0 0.0 0.0\n";
    script += "call FUNCID_FLAG_SETINT flag:" + std::to_string(DEMO_MAP_ENTERED_FLAG) + " " +
              std::to_string(map_number) + "\n";
    return script + std::string(tail);
}

std::vector<ArchiveSource> demo_room_files()
{
    std::vector<ArchiveSource> files;
    for (const DemoRoomStyle& style : {demo_room_first_style(), demo_room_second_style()}) {
        map_set_archive_files(demo_room_map(style), files);
        add_sky(style, files);
    }
    files.push_back(packed(DEMO_ROOM_MODEL, qmo_bytes(demo_room_model())));
    files.push_back(packed(std::string(k_room_folder) + DEMO_ROOM_COLLISION, room_collision_bytes()));
    files.push_back(
        packed(DEMO_SECOND_ROOM_MODEL, qmo_bytes(model_of(room_faces(true), DEMO_ROOM_COLLISION))));
    files.push_back(packed(std::string(k_second_room_folder) + DEMO_ROOM_COLLISION,
                           qco_bytes(qco_image(collision_of(room_faces(true))))));
    files.push_back(packed(DEMO_HALL_MODEL, qmo_bytes(model_of(hall_faces(), DEMO_HALL_COLLISION))));
    files.push_back(packed(std::string(k_hall_folder) + DEMO_HALL_COLLISION,
                           qco_bytes(qco_image(collision_of(hall_faces())))));
    files.push_back(demo_title_map_collision());
    const struct {
        const char* folder;
        const char* model;
        std::vector<Face> faces;
    } props[] = {{k_bucket_folder, DEMO_BUCKET_MODEL, bucket_faces()},
                 {k_save_folder, MAP_SAVE_POINT_MODEL, save_point_faces()},
                 {k_pillar_folder, DEMO_PILLAR_MODEL, pillar_faces()},
                 {k_platform_folder, DEMO_PLATFORM_MODEL, platform_faces()},
                 {k_step_folder, DEMO_STEP_MODEL, step_faces(DEMO_STEP_HEIGHT)},
                 {k_high_step_folder, DEMO_HIGH_STEP_MODEL, step_faces(DEMO_HIGH_STEP_HEIGHT)},
                 {k_stonegate_folder, DEMO_STONEGATE_MODEL, stonegate_faces()},
                 {k_seal_folder, DEMO_LEDGE_SEAL_MODEL, ledge_seal_faces()},
                 {k_canopy_folder, DEMO_CANOPY_MODEL, canopy_faces()},
                 {k_block_folder, DEMO_BLOCK_MODEL, block_faces()},
                 {DEMO_GATE_FOLDER, DEMO_LEDGE_GATE_MODEL, gate_faces(k_ledge_gate_colour)}};
    for (const auto& prop : props)
        add_prop_files(prop.folder, prop.model, prop.faces, files);
    files.push_back(packed(DEMO_POOL_MODEL, qmo_bytes(pool_model())));
    files.push_back(packed(DEMO_FLOOR_SHADOW_MODEL, qmo_bytes(floor_shadow_model())));
    files.push_back(packed(DEMO_BREACH_SHEET_MODEL, qmo_bytes(breach_sheet_model())));
    files.push_back(packed(std::string(k_sheet_folder) + k_sheet_collision,
                           qco_bytes(qco_image(collision_of(breach_sheet_faces())))));
    files.push_back(packed(std::string(k_pool_folder) + k_pool_collision,
                           qco_bytes(qco_image(collision_of(pool_water_faces())))));
    const DdsPixels shadow = shadow_image();
    files.push_back({DEMO_SHADOW_IMAGE, dds_build(DdsFormat::A4R4G4B4, std::span(&shadow, 1))});
    return files;
}

ArchiveSource demo_title_map_collision()
{
    return packed(std::string(k_title_folder) + DEMO_ROOM_COLLISION, room_collision_bytes());
}

bool demo_write_title_map(const std::filesystem::path& folder)
{
    return qmo_write_file(folder / "data" / "map" / "s_00" / "s_0000" / "s_0000.qmo", demo_room_model());
}
