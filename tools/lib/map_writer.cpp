/*
 * Turns map record descriptions into the byte images of a scene's map files and the packed archive
 * entries that hold them. Each typed writer hands its records and a per-record put function to
 * map_image, which writes the 16-byte header and checks every record against its fixed size, so a
 * layout change that loses or adds a byte fails at once. map_set_archive_files adds a file only
 * for the lists a set holds, naming each by scene path, stem and extension. map_object_model_files
 * makes a box model and a ground square for an object's model path.
 */
#include "lib/map_writer.h"

#include "lib/le_bytes.h"
#include "lib/packed_writer.h"
#include "lib/qco_writer.h"
#include "lib/qmo_writer.h"

#include <stdexcept>

namespace {

// Waypoint slots in a cast record, used or not.
constexpr std::size_t k_waypoints = 8;

void put_text(std::vector<std::uint8_t>& out, std::string_view text, std::size_t field)
{
    // Checked before writing, so no partial field is left; "room" in a 32-byte field is 4 bytes of
    // text and 28 zeros.
    if (text.size() > field)
        throw std::invalid_argument("map text longer than its " + std::to_string(field) +
                                    "-byte field: " + std::string(text));
    out.insert(out.end(), text.begin(), text.end());
    le_put_zeros(out, field - text.size());
}

// Header then the records, each written by `put` and checked against its size.
template <typename Record, typename Put>
std::vector<std::uint8_t> map_image(const char (&magic)[4], std::size_t record_size,
                                    std::span<const Record> records, Put put)
{
    std::vector<std::uint8_t> out;
    out.insert(out.end(), magic, magic + 4);
    // Version word, always 0 here.
    le_put_u32(out, 0);
    le_put_u32(out, static_cast<std::uint32_t>(record_size));
    le_put_u32(out, static_cast<std::uint32_t>(records.size()));
    for (const Record& record : records) {
        const std::size_t start = out.size();
        put(out, record);
        // A put that writes other than record_size bytes throws, e.g. an object layout no longer
        // totalling 680.
        if (out.size() - start != record_size)
            throw std::logic_error("map record written with the wrong size");
    }
    return out;
}

// Fields in file order; the zero runs are bytes no description field sets. The parts add up to
// 680.
void put_object(std::vector<std::uint8_t>& out, const MapObjectDesc& o)
{
    put_text(out, o.model_path, 260);
    le_put_vec3(out, o.position);
    le_put_vec3(out, o.rotation);
    le_put_vec3(out, o.scale);
    put_text(out, o.name, 32);
    le_put_i32(out, o.kind);
    le_put_u32(out, o.options);
    le_put_zeros(out, 4);
    le_put_i32(out, o.hp);
    le_put_i32(out, o.attack);
    le_put_i32(out, o.defence);
    le_put_zeros(out, 8);
    le_put_f32(out, o.hit_radius);
    le_put_vec3(out, o.hit_offset);
    le_put_f32(out, o.hit_half_height);
    le_put_i32(out, o.hit_cylinder);
    le_put_i32(out, o.mesh_mode);
    le_put_zeros(out, 4);
    put_text(out, o.second_name, 32);
    put_text(out, o.third_name, 256);
}

void put_effect(std::vector<std::uint8_t>& out, const MapEffectDesc& e)
{
    le_put_i32(out, e.effect_id);
    le_put_vec3(out, e.position);
    le_put_vec3(out, e.rotation_degrees);
    // 4 + 12 + 12 = 28 bytes so far, so 64 zeros fill the 92-byte record.
    le_put_zeros(out, MAP_EFFECT_SIZE - 28);
}

void put_fog(std::vector<std::uint8_t>& out, const MapFogDesc& f)
{
    le_put_vec3(out, f.centre);
    le_put_vec3(out, f.corner1);
    le_put_vec3(out, f.corner2);
    le_put_f32(out, f.fog_near);
    le_put_f32(out, f.fog_far);
    le_put_u32(out, f.colour);
    le_put_i32(out, f.region_flag);
    // Three vectors and four words are 52 bytes, leaving 12 zeros.
    le_put_zeros(out, MAP_FOG_SIZE - 52);
}

void put_camera_point(std::vector<std::uint8_t>& out, const MapCameraPoint& p)
{
    le_put_vec3(out, p.clamp_corner1);
    le_put_vec3(out, p.clamp_corner2);
    le_put_vec3(out, p.clamp_centre);
    le_put_zeros(out, 4);
    le_put_f32(out, p.clamp_heading);
    le_put_zeros(out, 4);
    le_put_i32(out, p.clamp);
    le_put_i32(out, p.mode);
    le_put_f32(out, p.orbit_yaw);
    le_put_f32(out, p.orbit_pitch);
    le_put_f32(out, p.orbit_distance);
    le_put_i32(out, p.orbit_flags);
    le_put_zeros(out, 12);
    le_put_vec3(out, p.fixed_point);
    // 96 bytes are written above, so 372 zeros reach 468.
    le_put_zeros(out, MAP_CAMERA_POINT_SIZE - 96);
}

void put_camera_block(std::vector<std::uint8_t>& out, const MapCameraDesc& c)
{
    put_camera_point(out, c.target);
    put_camera_point(out, c.eye);
    le_put_u32(out, c.sticky ? 1u : 0u);
    le_put_vec3(out, c.offset);
    le_put_f32(out, c.view_angle);
    le_put_f32(out, c.blend_rate);
    // Two points of 468 plus 24 bytes are 960, leaving 32 zeros.
    le_put_zeros(out, MAP_CAMERA_BLOCK_SIZE - 960);
}

void put_camera(std::vector<std::uint8_t>& out, const MapCameraDesc& c)
{
    put_camera_block(out, c);
    le_put_vec3(out, c.corner1);
    le_put_vec3(out, c.corner2);
    le_put_vec3(out, c.centre);
    le_put_zeros(out, 4);
    le_put_f32(out, c.heading);
    // The 992-byte block, three vectors and two words are 1036, leaving 4.
    le_put_zeros(out, MAP_CAMERA_SIZE - 1036);
}

void put_exit(std::vector<std::uint8_t>& out, const MapExitDesc& e)
{
    put_text(out, e.arrival_tag, 260);
    le_put_vec3(out, e.centre);
    le_put_vec3(out, e.corner1);
    le_put_vec3(out, e.corner2);
    put_text(out, e.destination, 260);
    le_put_vec3(out, e.arrival_position);
    le_put_i32(out, e.arrival_facing);
    le_put_i32(out, e.box_heading);
    le_put_i32(out, e.entry_value);
    le_put_i32(out, e.pit);
    le_put_i32(out, e.exit_kind);
    // Two 260-byte texts, four vectors and five words are 588, leaving 16.
    le_put_zeros(out, MAP_EXIT_SIZE - 588);
}

void put_cast(std::vector<std::uint8_t>& out, const MapCastDesc& c)
{
    // Checked before any byte is written; the slots are fixed, so a ninth waypoint would overrun
    // the record.
    if (c.waypoints.size() > k_waypoints) throw std::invalid_argument("a cast record holds 8 waypoints");
    put_text(out, c.cast_name, 264);
    le_put_i32(out, c.facing);
    le_put_vec3(out, c.position);
    // A set waypoint_count is stored as given even when it differs from the list; otherwise the
    // list's size.
    le_put_i32(out, c.waypoint_count.value_or(static_cast<std::int32_t>(c.waypoints.size())));
    le_put_zeros(out, 4);
    for (const MapVec& point : c.waypoints)
        le_put_vec3(out, point);
    // Unused slots at 12 bytes each plus 4 more: 3 waypoints give 5 * 12 + 4 = 64 zeros, so this
    // area is always 100 bytes.
    le_put_zeros(out, (k_waypoints - c.waypoints.size()) * 12 + 4);
    le_put_f32(out, c.entry_filter);
    le_put_i32(out, c.actor_key);
    le_put_zeros(out, 276);
    // Order z min, x min, x max, z max; the unsigned cast keeps negative values' bits.
    for (std::int16_t edge : {c.wander_z_min, c.wander_x_min, c.wander_x_max, c.wander_z_max})
        le_put_u16(out, static_cast<std::uint16_t>(edge));
    le_put_i32(out, c.stand_still);
    le_put_zeros(out, 4);
}

template <typename Record>
void add_file(const MapSet& set, const char* ext, const MapRecords<Record>& records,
              std::vector<std::uint8_t> (*bytes)(std::span<const Record>),
              std::vector<ArchiveSource>& archive)
{
    // Only a set list writes a file; a set but empty list gives a header with count 0.
    if (records) archive.push_back(map_file(set.scene_path, set.stem, ext, bytes(*records)));
}

} // namespace

std::vector<std::uint8_t> map_objects_bytes(std::span<const MapObjectDesc> records)
{
    // The literal's terminating NUL is the magic's fourth byte, which is why the parameter is a
    // char array of 4.
    return map_image("SOB", MAP_OBJECT_SIZE, records, put_object);
}

std::vector<std::uint8_t> map_effects_bytes(std::span<const MapEffectDesc> records)
{
    return map_image("SEF", MAP_EFFECT_SIZE, records, put_effect);
}

std::vector<std::uint8_t> map_fog_bytes(std::span<const MapFogDesc> records)
{
    return map_image("SFO", MAP_FOG_SIZE, records, put_fog);
}

std::vector<std::uint8_t> map_cameras_bytes(std::span<const MapCameraDesc> records)
{
    return map_image("SCM", MAP_CAMERA_SIZE, records, put_camera);
}

std::vector<std::uint8_t> map_exits_bytes(std::span<const MapExitDesc> records)
{
    return map_image("SEN", MAP_EXIT_SIZE, records, put_exit);
}

std::vector<std::uint8_t> map_cast_bytes(std::span<const MapCastDesc> records)
{
    return map_image("SCT", MAP_CAST_SIZE, records, put_cast);
}

std::vector<std::uint8_t> map_sbe_bytes(std::size_t count)
{
    std::vector<std::uint8_t> out;
    // Written here rather than through map_image, as the records are only zeros: count 2 gives 16
    // + 864 bytes.
    const char magic[4] = "SBZ";
    out.insert(out.end(), magic, magic + 4);
    le_put_u32(out, 0);
    le_put_u32(out, static_cast<std::uint32_t>(MAP_SBE_SIZE));
    le_put_u32(out, static_cast<std::uint32_t>(count));
    le_put_zeros(out, count * MAP_SBE_SIZE);
    return out;
}

std::vector<std::uint8_t> map_camera_block(const MapCameraDesc& camera)
{
    std::vector<std::uint8_t> out;
    // The same bytes as the first 992 of a camera record.
    put_camera_block(out, camera);
    return out;
}

std::string map_file_path(std::string_view scene_path, std::string_view stem, std::string_view ext)
{
    // Parts are joined as given, so scene_path needs its trailing backslash: "s_11\s_1112\",
    // "s_1112" and ".sob" give "data\map\s_11\s_1112\s_1112.sob.z".
    return "data\\map\\" + std::string(scene_path) + std::string(stem) + std::string(ext) + ".z";
}

ArchiveSource map_file(std::string_view scene_path, std::string_view stem, std::string_view ext,
                       std::span<const std::uint8_t> image)
{
    return {map_file_path(scene_path, stem, ext), packed_build(image)};
}

void map_set_archive_files(const MapSet& set, std::vector<ArchiveSource>& archive)
{
    add_file(set, MAP_EXT_OBJECTS, set.objects, map_objects_bytes, archive);
    add_file(set, MAP_EXT_EFFECTS, set.effects, map_effects_bytes, archive);
    add_file(set, MAP_EXT_FOG, set.fog, map_fog_bytes, archive);
    add_file(set, MAP_EXT_CAMERAS, set.cameras, map_cameras_bytes, archive);
    add_file(set, MAP_EXT_EXITS, set.exits, map_exits_bytes, archive);
    add_file(set, MAP_EXT_CAST, set.cast, map_cast_bytes, archive);
    // The .sbe file needs only a count, so it is added outside add_file, after the six lists.
    if (set.sbe_records)
        archive.push_back(map_file(set.scene_path, set.stem, MAP_EXT_SBE, map_sbe_bytes(*set.sbe_records)));
}

std::vector<ArchiveSource> map_object_model_files(const std::string& path, float half)
{
    // With no backslash find_last_of gives npos, and npos + 1 wraps to 0, so the name starts at
    // the beginning.
    const std::size_t name_at = path.find_last_of('\\') + 1;
    // The stem between the last backslash and the last dot, plus "_a": "data\map\obj\crate.qmo"
    // gives "crate_a".
    const std::string set_a = path.substr(name_at, path.rfind('.') - name_at) + "_a";
    QmoImage model = qmo_box(half);
    qmo_set_collision_names(model, set_a);
    // A level square at height 0 from -half to half in x and z, corners taken in order around it.
    const auto ground = qco_quad({-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half});
    // For "data\map\obj\crate.qmo" the files are "data\map\obj\crate.qmo.z" and
    // "data\map\obj\crate_a.z".
    return {{path + ".z", packed_build(qmo_bytes(model))},
            {path.substr(0, name_at) + set_a + ".z", packed_build(qco_bytes(qco_image(ground)))}};
}
