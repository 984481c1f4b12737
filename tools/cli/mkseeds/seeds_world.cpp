// Seeds of the targets that run in the fuzz room: event scripts, map files, sky files, effect
// data, message texts and actors' cast records. The names they use are what the room holds: its scene folder
// "s_10\s_1010\", the box model of its meshes, its sky object, casts "CAST_<number>" with the
// hero's "CAST_BRAM", actor keys 300 and 301, and the demo's effects.
#include "mkseeds/seed_writer.h"

#include "lib/demo_bosses.h"
#include "lib/demo_effects.h"
#include "lib/demo_enemies.h"
#include "lib/demo_scenes.h"
#include "lib/effect_writer.h"
#include "lib/map_writer.h"
#include "lib/script_assembler.h"
#include "lib/sky_writer.h"
#include "lib/table_writer.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* k_box_model = "data\\map\\world\\box.qmo";
constexpr const char* k_sky_object = "data\\map\\s_10\\s_1010\\sky.qmo";
constexpr const char* k_save_point_model = "data\\map\\mapobj\\save_00\\save_00.qmo";

std::string seed_name(std::string name)
{
    for (char& c : name)
        if (c == '\\' || c == '/' || c == ' ') c = '_';
    return name;
}

// ---- Event scripts ------------------------------------------------------------------------------
// The form byte 0, then the script file as stored.
void add_script_file(SeedWriter& seeds, const std::string& name, const std::string& source)
{
    seeds.Add("xso", name, concat(Bytes{0}, sasm_assemble_or_throw(source)));
}

// The form byte 1, then action 0's code alone; the target adds the texts.
void add_script_code(SeedWriter& seeds, const std::string& name, const std::string& source)
{
    const ScriptAssembly assembly = sasm_assemble("action 0\n" + source);
    if (!assembly.ok()) throw std::logic_error(assembly.error);
    Bytes bytes{1};
    for (std::uint32_t word : assembly.set.actions.front().words())
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    seeds.Add("xso", name, bytes);
}

// Calls of every command id the event scripts know, four ids a script in id order, each with
// words that name a flag, the room's first actor, small counts, a float and text 0 (a scene
// path), and a tick between calls.
void write_command_seeds(SeedWriter& seeds)
{
    constexpr std::size_t k_ids_per_seed = 4;
    std::set<std::uint32_t> defined;
    for (const SasmFunctionName& function : sasm_function_names())
        if (function.id > 37 && function.id != 50) defined.insert(function.id);
    const std::vector<std::uint32_t> ids(defined.begin(), defined.end());
    for (std::size_t first = 0; first < ids.size(); first += k_ids_per_seed) {
        std::string source;
        for (std::size_t i = first; i < std::min(first + k_ids_per_seed, ids.size()); ++i)
            source +=
                "call " + std::to_string(ids[i]) + " 0 300 1 2 0.5 3 0 0 0 0\ncall FUNCID_WAIT_TICKS 1\n";
        add_script_code(seeds, "calls_from_" + std::to_string(ids[first]), source);
    }
}

void write_script_seeds(SeedWriter& seeds)
{
    write_command_seeds(seeds);
    for (const SceneSetScene& scene : demo_scene_set().scenes) {
        if (!scene.start_script.empty())
            add_script_file(seeds, "demo_" + seed_name(scene.path), scene.start_script);
        for (const SceneSetScript& script : scene.scripts)
            add_script_file(seeds, "demo_" + seed_name(scene.path + script.name), script.source);
    }
    add_script_file(seeds, "flow",
                    "action 0\n"
                    "SCRIPT_OP_SETINT 3\nloop: call FUNCID_FLAG_ADDINT flag:120 1\n"
                    "call FUNCID_REG_EQFLAG flag:120 3\nSCRIPT_OP_JNE @done\n"
                    "call FUNCID_YIELD\nSCRIPT_OP_JUMP @loop\n"
                    "done: call FUNCID_EVENT_BEGIN 1\ncall FUNCID_WAIT_TICKS 3\n"
                    "call FUNCID_EVENT_END\ncall FUNCID_SCRIPT_START \"harness\" 1 2\n"
                    "action 1\ncall FUNCID_YIELD\n");
    // Pools laid in the room, then 40 ticks of their fading in, marking and copying.
    add_script_code(seeds, "hazards", "call FUNCID_HAZARDS 0.0 1.0 0.0\ncall FUNCID_WAIT_TICKS 40\n");
    // Event tasks of every sub-kind and one past each end of the table, then their running.
    std::string tasks;
    for (int sub_kind = -1; sub_kind <= 17; ++sub_kind)
        tasks += "call FUNCID_EVENT_TASK " + std::to_string(sub_kind) + "\n";
    add_script_code(seeds, "event_tasks", tasks + "call FUNCID_WAIT_TICKS 130\n");
    // The room's first actor fires the homing and glowing magic by the plain, pod and ball motions.
    std::string shots;
    for (const char* motion : {"0", "9", "36"})
        for (const char* effect : {"20", "21"})
            shots += std::string("call FUNCID_ACTOR_SHOT 300 ") + motion + " " + effect +
                     " 0.0 1.0 0.0 0.0 0.0 -1.0 0.2 0.0 0.01 0.0 1.0 0 0 3 0.2 0.0 0.0 30.0 0.0\n";
    add_script_code(seeds, "shots", shots + "call FUNCID_WAIT_TICKS 20\n");
    // Every motion and the two outside the table, by turns homing every 0, 1 or 3 ticks, with the
    // point trail, with no first value and with huge ones; then 300 ticks of them in flight.
    std::string motions;
    const char* periods[] = {"0", "1", "3"};
    const char* firsts[] = {"0.0", "2.0", "100000000000000000000000000000000.0"};
    for (int motion = -1; motion <= 40; ++motion) {
        const std::string trail = motion % 4 == 0 ? "73 1 " : "0 0 ";
        motions += "call FUNCID_ACTOR_SHOT 300 " + std::to_string(motion) +
                   " 20 0.0 1.0 0.0 1.0 0.0 0.0 0.2 0.0 0.01 " + "0.0 1.0 " + trail +
                   periods[(motion + 1) % 3] + " 0.2 " + firsts[(motion + 1) % 3] + " 5.0 30.0 0.0\n";
    }
    add_script_code(seeds, "shot_motions", motions + "call FUNCID_WAIT_TICKS 300\n");
    // Paths, wakes, floors, weather and ice at the edges of their words, then 300 ticks of them.
    add_script_code(seeds, "world_objects",
                    "call 250 0.0 0.0 0.0 1.0 1.0 1.0 1.0 1.0 1.0 90.0 90.0\ncall 251\n"
                    "call 256 0 1 0 0.0 0.0 0.0 1.0 2.0 0.0 2.0 1.0\n"
                    "call 256 1000 0 0 0.0 0.0 0.0 1.0 2.0 0.0 2.0 1.0\n"
                    "call 256 8 4 0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0\n"
                    "call 257 \"platform\"\ncall 258\n"
                    "call 282 0\ncall 283 2147483647 0 100000\ncall 284 0\n"
                    "call 291 2147483647\ncall 292 0\n"
                    "call 293 0.0 0.0 0.0 -1\ncall 293 0.0 0.0 0.0 3\n"
                    "call FUNCID_WAIT_TICKS 300\n");
    add_script_code(seeds, "opcodes",
                    "op 3 1\nop 4 2\nop 5 3\nop 6 4\nop 7 5\nop 8 6\nop 9 7\nop 10 8\nop 11 9\nop 14 1\n"
                    "op 15 2\nop 16 3\nop 17 4\nop 18 5\nop 19 6\nop 12\nop 0\nop 1\n");
}

// ---- Map files ----------------------------------------------------------------------------------
// The kind's byte (the order of the script commands 40-46), then the file.
void add_map(SeedWriter& seeds, const std::string& name, std::uint8_t kind, const Bytes& image)
{
    seeds.Add("map_files", name, concat(Bytes{kind}, image));
}

MapCameraPoint camera_point(std::int32_t mode)
{
    return {.clamp_corner1 = {-2, -1, -2},
            .clamp_corner2 = {2, 1, 2},
            .clamp = mode == 0,
            .mode = mode,
            .orbit_yaw = 0.5f,
            .orbit_pitch = 0.3f,
            .orbit_distance = 8.0f,
            .orbit_flags = 1,
            .fixed_point = {1, 2, 3}};
}

void write_map_seeds(SeedWriter& seeds)
{
    const std::vector<MapObjectDesc> objects = {
        {.model_path = k_box_model, .position = {1, 0, 2}, .name = "box", .options = 0x100},
        {.model_path = k_box_model,
         .rotation = {0.1f, 0.2f, 0.3f},
         .scale = {2, 1, 2},
         .name = "target",
         .options = 0x4,
         .hp = 20,
         .attack = 3,
         .defence = 2,
         .hit_radius = 0.5f,
         .hit_half_height = 0.4f,
         .hit_cylinder = 1,
         .mesh_mode = 1,
         .second_name = "second",
         .third_name = "third"},
        {.model_path = k_sky_object, .kind = 2},
        {.model_path = k_save_point_model, .position = {-2, 0, 1}, .name = "save"},
    };
    add_map(seeds, "objects", 0, map_objects_bytes(objects));
    add_map(seeds, "effects", 1, map_effects_bytes(demo_room_effects()));
    add_map(seeds, "fog", 2,
            map_fog_bytes(std::vector<MapFogDesc>{{.region_flag = 1},
                                                  {.centre = {3, 0, 3}, .fog_near = 2, .colour = 0x00FF8040},
                                                  {.centre = {-3, 1, 0}, .fog_far = 50}}));
    MapCameraDesc fixed{.target = camera_point(0), .eye = camera_point(2), .sticky = true, .heading = 0.7f};
    add_map(seeds, "cameras", 3,
            map_cameras_bytes(std::vector<MapCameraDesc>{
                {}, fixed, {.target = camera_point(3), .eye = camera_point(1), .centre = {4, 0, 4}}}));
    add_map(seeds, "exits", 4,
            map_exits_bytes(std::vector<MapExitDesc>{{.arrival_tag = "north",
                                                      .centre = {0, 0, 10},
                                                      .destination = "s_11\\s_1112\\",
                                                      .arrival_position = {1, 0, 1},
                                                      .arrival_facing = 90,
                                                      .box_heading = 45,
                                                      .entry_value = 2,
                                                      .exit_kind = 1},
                                                     {.destination = ""},
                                                     {.destination = "s_00\\s_0000\\", .pit = 1}}));
    add_map(
        seeds, "cast", 5,
        map_cast_bytes(std::vector<MapCastDesc>{
            {.cast_name = "CAST_BRAM", .facing = 180, .position = {0, 0, 1}},
            {.cast_name = "CAST_001",
             .position = {2, 0, 2},
             .waypoints = {{2, 0, 4}, {4, 0, 4}, {4, 0, 2}},
             .actor_key = 320},
            {.cast_name = "CAST_014",
             .position = {-2, 0, 3},
             .wander_z_min = -2,
             .wander_x_min = -2,
             .wander_x_max = 2,
             .wander_z_max = 2,
             .stand_still = 1},
            {.cast_name = "CAST_002", .waypoints = {{1, 0, 1}}, .waypoint_count = 9, .entry_filter = 1.5f},
            {.cast_name = "CAST_NONE"}}));
    add_map(seeds, "sbe", 6, map_sbe_bytes(2));
    add_map(seeds, "objects_empty", 0, map_objects_bytes({}));
}

// ---- Sky files ----------------------------------------------------------------------------------
void write_sky_seeds(SeedWriter& seeds)
{
    SkyFile faces;
    faces.scale = 400.0f;
    faces.textures = {"face0.dds", "face1.dds", "face2.dds", "face3.dds", "face4.dds", "face5.dds"};
    seeds.Add("sbx", "faces", sky_bytes(faces));
    SkyFile gaps;
    gaps.unread = {'S', 'B', 'X'};
    gaps.diffuse = 0x80FF0000;
    gaps.reserved = 0xDEADBEEF;
    gaps.textures = {"", "face1.dds", "absent.dds", "..\\s_1010\\face3.dds", std::string(80, 'f'), ""};
    seeds.Add("sbx", "gaps", sky_bytes(gaps));
    SkyFile none;
    none.scale = -1.0e30f;
    seeds.Add("sbx", "no_textures", sky_bytes(none));
}

// ---- Effect data --------------------------------------------------------------------------------
// The file's byte (0-3 the texture, mesh and effect lists, then the ".ef2" files in the demo's
// order), then the file.
void write_effect_seeds(SeedWriter& seeds)
{
    const EftDataSet data = demo_effect_data();
    const std::vector<EftListEntry>* lists[] = {&data.textures, &data.meshes, &data.list, &data.list2};
    const char* list_names[] = {"textures", "meshes", "list", "list2"};
    for (std::uint8_t i = 0; i < 4; ++i)
        seeds.Add("effects", list_names[i], concat(Bytes{i}, eft_list_bytes(*lists[i])));
    seeds.Add("effects", "list2_named",
              concat(Bytes{3}, eft_list_bytes(eft_list_of({data.files[0].first, "", data.files[1].first}))));
    for (std::size_t i = 0; i < data.files.size(); ++i)
        seeds.Add("effects", "ef2_" + seed_name(data.files[i].first),
                  concat(Bytes{static_cast<std::uint8_t>(4 + i)}, eft_ef2_bytes(data.files[i].second)));
}

// ---- Message texts ------------------------------------------------------------------------------
// The choice byte (bits 0-2 the buffer size of the escapes alone, 0x10 a name, 0x20 a face), then
// the message.
void write_message_seeds(SeedWriter& seeds)
{
    const std::vector<std::pair<const char*, std::string>> messages = {
        {"plain", "Hello there."},
        {"lines", "First line\\nSecond line\\rThird\\tcolumn"},
        {"names", "\\a and \\c, \\x0 \\x1 \\x2 \\x3 \\x4 \\f0 \\f1 \\f2 \\f3 \\f4"},
        {"escaped", "a \\\\ b \\< c \\q"},
        {"markup", "<color:0xff80ff80>green<scale:1.5> big<y:4>low<nocount>x<count>"},
        {"double_byte", "\x83\x41\x83\x42\x82\xa0\x81\x40"
                        "end"},
        {"trailing", "text\\n\\n   \\n"},
        {"backslash_end", "abc\\"},
        {"long", std::string(700, 'w')},
    };
    std::uint8_t how = 0;
    for (const auto& [name, message] : messages) {
        seeds.Add("wnd_text", name, concat(Bytes{how}, text_bytes(message)));
        how = static_cast<std::uint8_t>(how + 0x13);
    }
}

// A cast record, an enemy row and the flags word as the actor-cast target reads them: the record's
// bytes, then the row's, each without its table's header, then the word (bit 0 the sealed foes'
// fights open, bit 1 a boss battle, bits 2-4 the companions' follow flags).
Bytes cast_seed(const CastRecord& cast, const EnemyRecord& row, std::uint32_t flags = 0)
{
    const Bytes casts = cast_table_build(std::span(&cast, 1));
    const Bytes rows = enemy_table_build(std::span(&row, 1));
    Bytes word(sizeof flags);
    for (std::size_t i = 0; i < word.size(); ++i)
        word[i] = static_cast<std::uint8_t>(flags >> (8 * i));
    return concat(concat(Bytes(casts.begin() + TABLE_HEADER_SIZE, casts.end()),
                         Bytes(rows.begin() + TABLE_HEADER_SIZE, rows.end())),
                  word);
}

struct CastSeed {
    const char* name;
    std::int32_t cast, kind, spawn_type = 16, hit_points = 60;
    float hover = 0.0f;
    std::int32_t cylinder = 0;
    float row_hover = 0.0f;
};

CastRecord cast_seed_record(const CastSeed& r)
{
    constexpr std::int32_t k_room_script_set = 12;
    return {.hit_radius = 0.4f,
            .body_radius = 0.5f,
            .foot_height = 0.425f,
            .shadow_size = 1.5f,
            .view_radius = 2.0f,
            .hover_height = r.hover,
            .walk_speed = 0.05f,
            .second_speed = 0.08f,
            .jump_speed = 0.2f,
            .hit_height = 0.6f,
            .hit_half_height = 0.3f,
            .hit_cylinder = r.cylinder,
            .cast_number = r.cast,
            .behaviour_kind = r.kind,
            .script_set = k_room_script_set,
            .spawn_type = r.spawn_type,
            .hit_points = r.hit_points};
}

EnemyRecord cast_seed_row(float row_hover)
{
    return {.move = {.turn_rate = 0.1f,
                     .move_factor = 0.05f,
                     .walk_speed = 1.0f,
                     .run_speed = 2.0f,
                     .trim_up = 0.01f,
                     .trim_down = 0.01f},
            .hover = {.hover_height = row_hover,
                      .rise_speed = 0.05f,
                      .sink_speed = 0.05f,
                      .bob_amplitude = 0.2f,
                      .bob_step_deg = 4.0f}};
}

// A demo kind's seeds are named after it: "wolf", "splitter".
std::string kind_seed_name(const DemoEnemyKind& kind)
{
    std::string name = std::string(kind.name).substr(5);
    std::ranges::transform(name, name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// A cast's seeds: on its own row, then on movement and hover blocks no table should hold: infinite,
// not a number, huge.
void add_row_seeds(SeedWriter& seeds, const std::string& name, const CastRecord& cast, const EnemyRecord& own,
                   std::uint32_t flags)
{
    constexpr float k_inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float value;
    } hostile[] = {{"inf", k_inf},
                   {"minus_inf", -k_inf},
                   {"nan", std::numeric_limits<float>::quiet_NaN()},
                   {"huge", 3.0e38f}};
    seeds.Add("actor_cast", name, cast_seed(cast, own, flags));
    for (const auto& h : hostile) {
        const float v = h.value;
        const EnemyRecord row{.move = {v, v, v, v, v, v, v, v}, .hover = {v, v, v, v, v, v}};
        seeds.Add("actor_cast", name + "_" + h.name, cast_seed(cast, row, flags));
    }
}

void write_actor_cast_seeds(SeedWriter& seeds)
{
    const CastSeed records[] = {
        {.name = "hero", .cast = 13, .kind = 0, .spawn_type = 2, .hit_points = 30},
        {.name = "neutral", .cast = 100, .kind = 1, .spawn_type = 4, .hit_points = 30},
        {.name = "inert", .cast = 101, .kind = 2, .spawn_type = 4, .hit_points = 30},
        {.name = "enemy", .cast = 20, .kind = 3},
        {.name = "flyer", .cast = 15, .kind = 3, .hit_points = 40, .hover = 1.5f, .row_hover = 1.0f},
        {.name = "cylinder", .cast = 21, .kind = 3, .hit_points = 50, .cylinder = 1},
        {.name = "kind_84_at_cast_83", .cast = 83, .kind = 84, .hit_points = 80},
        {.name = "kind_99", .cast = 30, .kind = 99},
        {.name = "stand_in_kind_99", .cast = 123, .kind = 99},
    };
    for (const CastSeed& r : records)
        seeds.Add("actor_cast", r.name, cast_seed(cast_seed_record(r), cast_seed_row(r.row_hover)));

    // Every demo enemy kind at its cast by the kind rule, on its own row and on movement and hover
    // blocks no table should hold: infinite, not a number, huge. A cast its set-up makes an enemy
    // (the sentinel's) has the demo's spawn type 0, and beside it the enemies' 16, which counts it
    // twice: no escort ever comes, and nothing breaks.
    const auto kind_seeds = [&](const DemoEnemyKind& kind, const std::string& name, std::int32_t spawn_type,
                                std::uint32_t flags) {
        const CastRecord cast = cast_seed_record({.name = name.c_str(),
                                                  .cast = demo_cast_of(kind.kind),
                                                  .kind = kind.kind,
                                                  .spawn_type = spawn_type,
                                                  .hover = kind.hover.hover_height,
                                                  .row_hover = kind.hover.hover_height});
        EnemyRecord own;
        own.move = kind.move;
        own.hover = kind.hover;
        add_row_seeds(seeds, name, cast, own, flags);
    };
    for (const DemoEnemyKind& kind : demo_enemy_kinds()) {
        kind_seeds(kind, kind_seed_name(kind), kind.set_up_enemy ? 0 : 16, 0);
        if (kind.set_up_enemy) kind_seeds(kind, kind_seed_name(kind) + "_counted_twice", 16, 0);
    }
    // The companion follower at each ally cast with its follow flag set, and the later kinds at
    // their casts by the kind rule, on a plain row and the hostile ones. The flags word's bits: the
    // sealed foes open, the battle, then the follow flags.
    constexpr std::uint32_t k_sealed_open_bit = 1u << 0, k_battle_bit = 1u << 1;
    constexpr std::int32_t k_ally_casts[] = {87, 86, 129};
    constexpr std::uint32_t k_first_follow_bit = 2;
    for (std::uint32_t slot = 0; slot < std::size(k_ally_casts); ++slot) {
        const std::int32_t cast = k_ally_casts[slot];
        const std::string name = "ally_" + std::to_string(cast);
        add_row_seeds(seeds, name,
                      cast_seed_record({.name = name.c_str(), .cast = cast, .kind = 72, .spawn_type = 4}),
                      cast_seed_row(0.0f), 1u << (k_first_follow_bit + slot));
    }
    for (const std::int32_t kind : {73, 74, 75, 76, 77, 79, 80, 81, 82, 83}) {
        const std::string name = "kind_" + std::to_string(kind);
        add_row_seeds(seeds, name,
                      cast_seed_record({.name = name.c_str(), .cast = demo_cast_of(kind), .kind = kind}),
                      cast_seed_row(0.0f), 0);
    }
    // The waking brute; the mid-bosses with their sealed fights open in a boss battle.
    add_row_seeds(seeds, "kind_78",
                  cast_seed_record({.name = "kind_78", .cast = demo_cast_of(78), .kind = 78}),
                  cast_seed_row(0.0f), 0);
    for (const std::int32_t kind : {63, 71}) {
        const std::string name = "kind_" + std::to_string(kind);
        add_row_seeds(seeds, name,
                      cast_seed_record({.name = name.c_str(), .cast = demo_cast_of(kind), .kind = kind}),
                      cast_seed_row(0.0f), k_sealed_open_bit | k_battle_bit);
    }
    // The arena duellist with its fight open in each layout of the arena flag (bits 5 and 6): the
    // first arena's walls, the second's, and two that hold nothing.
    constexpr std::uint32_t k_first_layout_bit = 5;
    const DemoEnemyKind& duellist = demo_enemy_kind(69);
    for (std::uint32_t layout = 0; layout < 4; ++layout)
        kind_seeds(duellist, kind_seed_name(duellist) + "_layout_" + std::to_string(layout), 16,
                   k_sealed_open_bit | k_battle_bit | layout << k_first_layout_bit);
    // The three-member group at its casts, flying, in the boss battle its fight runs in.
    for (const std::int32_t kind : {60, 61, 62}) {
        const std::string name = "group_" + std::to_string(kind);
        add_row_seeds(seeds, name,
                      cast_seed_record({.name = name.c_str(),
                                        .cast = demo_cast_of(kind),
                                        .kind = kind,
                                        .hover = 3.0f,
                                        .row_hover = 3.0f}),
                      cast_seed_row(3.0f), k_battle_bit);
    }
    seeds.Add("actor_cast", "short", Bytes{20, 0, 0});
}

// ---- Animation scripts with an owner -----------------------------------------------------------
// An action of the set the room's placed enemy animates with: its calls, then a wait it holds.
std::string owned_action(int id, const std::string& calls)
{
    const std::string hold = "hold" + std::to_string(id);
    return "action " + std::to_string(id) + "\n" + calls + hold + ": call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @" +
           hold + "\n";
}

void add_owned_script(SeedWriter& seeds, const std::string& name, const std::string& actions)
{
    seeds.Add("aso_actor", name, sasm_assemble_or_throw("images 20\n" + actions));
}

// The actions without the one of the id: from its line to the next action's.
std::string without_action(const std::string& actions, int id)
{
    const std::size_t first = actions.find("action " + std::to_string(id) + " ");
    if (first == std::string::npos) return actions;
    const std::size_t next = actions.find("\naction ", first);
    return actions.substr(0, first) + (next == std::string::npos ? "" : actions.substr(next + 1));
}

// Each demo enemy kind's actions, the shared ones and its own, as its script set holds them; and
// the reviving walker's without its rise (10), so that a rise plays what stands in for it.
void write_kind_script_seeds(SeedWriter& seeds)
{
    for (const DemoEnemyKind& kind : demo_enemy_kinds())
        add_owned_script(seeds, "kind_" + kind_seed_name(kind), demo_enemy_actions(kind));
    constexpr int k_reviving_walker = 43, k_rise = 10;
    const DemoEnemyKind& reviver = demo_enemy_kind(k_reviving_walker);
    add_owned_script(seeds, "kind_" + kind_seed_name(reviver) + "_no_rise",
                     without_action(demo_enemy_actions(reviver), k_rise));
}

// The attack objects of FUNCID_SPAWN_XX: the kinds 0-4, the wave with endless, zero, huge and
// not-a-number words (0x7FC00000), the ribbons in target and ground mode with counts 0, 1 and 21
// and an endless start delay, and the hero's casts whose wave and swirl light up. The
// script's call carries no single flag: that is the boss's word.
void write_owned_script_seeds(SeedWriter& seeds)
{
    // The words: kind, effect time (the ribbons' bonus), unread, size (their count), puff count
    // (their ground flag), puff effect (their start delay), speed, puff period.
    const std::string wave = "call FUNCID_SPAWN_XX 1 ";
    const std::string ribbon = "call FUNCID_SPAWN_XX 2 ";
    const std::string swirl = "call FUNCID_SPAWN_XX 3\n";
    const std::string puff = " " + std::to_string(DEMO_EFFECT_FLAME_PUFF) + " ";
    add_owned_script(seeds, "spawn_xx_kinds",
                     owned_action(0, "call FUNCID_SPAWN_XX 0\n" + wave + "1.0 0.0 1.0 3" + puff + "0.15 4\n" +
                                         ribbon + "-2.0 0.0 1 1 0\n" + swirl +
                                         "call FUNCID_SPAWN_XX 4 1 2 3\n"));
    std::string ribbons;
    for (const char* ground : {"0", "1"})
        for (const char* count : {"0", "1", "21"})
            ribbons += ribbon + "1.5 0.0 " + count + " " + ground + " 2\n";
    add_owned_script(seeds, "spawn_xx_ribbons", owned_action(0, ribbons));
    add_owned_script(seeds, "spawn_xx_edges",
                     owned_action(0, wave + "1.0 0.0 1.0 -1" + puff + "0.15 -1\n" + wave +
                                         "0x7FC00000 0.0 3.0e38 2" + puff + "0x7FC00000 0\n" + wave +
                                         "1.0 0.0 1.0 2 -1 1.0e30 1\n" + ribbon + "0x7FC00000 0.0 -1 0 -1\n" +
                                         ribbon + "3.0e38 0.0 0x7FFFFFFF 1 0\n" +
                                         "call FUNCID_SPAWN_XX -1\ncall FUNCID_SPAWN_XX 5\n"));
    add_owned_script(seeds, "spawn_xx_lit",
                     owned_action(0, "") +
                         owned_action(PLAYER_ACTION_CAST_2, wave + "1.0 0.0 1.0 6" + puff + "0.15 5\n") +
                         owned_action(PLAYER_ACTION_CAST_1, swirl) +
                         owned_action(PLAYER_ACTION_CHARGED_CAST_2, ribbon + "0.0 0.0 1 1 0\n") +
                         owned_action(PLAYER_ACTION_CHARGED_CAST_1, swirl + swirl));
}

// ---- Bosses --------------------------------------------------------------------------------------
// Byte 0 picks the arena (the arena table's folders in its order: GoBoss1's is the first, GoBoss2's
// the second, GoBoss3's the third, GoBoss4's the fourth, GoBoss5's the fifth and sixth, GoBoss7's the
// seventh and, until game flag 234, the eighth, GoBoss8's the eighth after it) and the model variant (bits
// 3-4: 0 the demo's, 1 few points, 3 no named nodes); bit 6 makes the run 480 ticks long; with bit 7 byte 1
// is the boss's starting HP in 255ths of its maximum; the rest is action 0's code words.
constexpr std::uint8_t k_boss1_arena = 0;
constexpr std::uint8_t k_boss2_arena = 1;
constexpr std::uint8_t k_boss3_arena = 2;
constexpr std::uint8_t k_boss4_arena = 3;
constexpr std::uint8_t k_boss5_small_arena = 4;
constexpr std::uint8_t k_boss5_arena = 5;
constexpr std::uint8_t k_boss7_arena = 6;
constexpr std::uint8_t k_boss8_arena = 7;
constexpr std::uint8_t k_few_points = 1 << 3, k_no_ranges = 2 << 3, k_no_nodes = 3 << 3;
constexpr std::uint8_t k_long_run = 1 << 6;
constexpr std::uint8_t k_start_hp = 1 << 7;
// The flag GoBoss7's defeat sets, which hands the last arena to GoBoss8, then the boss made.
constexpr const char* k_boss8_made =
    "call FUNCID_FLAG_SETINT flag:GF_BOSS7_DEFEATED 1\ncall FUNCID_BOSS 0 0.0 0.0 4.0\n";
// GoBoss2 made west of its bridge's middle, from where its think throws from afar.
constexpr const char* k_boss2_made = "call FUNCID_BOSS 0 50.0 8.5 0.0\n";
// GoBoss3 made at the back of its arena; then its battle, its think running for the rest of the run.
constexpr const char* k_boss3_made = "call FUNCID_BOSS 0 23.9 0.0 16.0\n";
constexpr const char* k_boss3_battle =
    "call FUNCID_FLAG_SETINT flag:GF_BATTLE 1\ncall FUNCID_WAIT_TICKS 200\n";
// A float word's bits as an integer operand: NaN, infinity.
constexpr const char* k_odd_floats[] = {"2143289344", "2139095040", "1000000000000000000000000000000.0"};

// With a starting HP, `place` has bit 7 set and the HP byte follows it.
void add_boss_code(SeedWriter& seeds, const std::string& name, std::uint8_t place, const std::string& source,
                   std::optional<std::uint8_t> start_hp = std::nullopt)
{
    const ScriptAssembly assembly = sasm_assemble("action 0\n" + source);
    if (!assembly.ok()) throw std::logic_error(assembly.error);
    Bytes bytes{place};
    if (start_hp) {
        bytes[0] |= k_start_hp;
        bytes.push_back(*start_hp);
    }
    for (std::uint32_t word : assembly.set.actions.front().words())
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    seeds.Add("boss", name, bytes);
}

// The code called with every count from 0 to `most`, its words 1.5, 2.5 ..., a tick between calls.
std::string boss_code_calls(int code, int most)
{
    std::string source;
    for (int count = 0; count <= most; ++count) {
        source += "call FUNCID_BOSS";
        if (count > 0) source += " " + std::to_string(code);
        for (int word = 1; word < count; ++word)
            source += " " + std::to_string(word) + ".5";
        source += "\ncall FUNCID_WAIT_TICKS 1\n";
    }
    return source;
}

// GoBoss3's: its statue's codes with every count from 0 to 4 and by odd floats; the scripted jump
// with and without a hero; turns by NaN and a move, then its think; its models' odd variants in
// battle; its starting HP at half (the phase change on its first whole tick) and at 0 (its
// defeat at once); and at half on the long run, on the demo's and the odd models, past the phase
// change into the colossus's attacks.
void write_boss3_seeds(SeedWriter& seeds)
{
    for (const int code : {126, 127})
        add_boss_code(seeds, "colossus_code_" + std::to_string(code), k_boss3_arena,
                      k_boss3_made + boss_code_calls(code, 4));
    for (const char* odd : k_odd_floats) {
        const std::string v = odd;
        add_boss_code(seeds, "colossus_statue_" + std::string(odd).substr(0, 10), k_boss3_arena,
                      std::string(k_boss3_made) + "call FUNCID_BOSS 127\ncall FUNCID_BOSS 126 " + v + " " +
                          v + " " + v + "\ncall FUNCID_WAIT_TICKS 30\ncall FUNCID_BOSS 126 0.0 " + v + " " +
                          v + "\ncall FUNCID_WAIT_TICKS 30\n");
    }
    const std::string jump = "call FUNCID_BOSS 2 2\ncall FUNCID_WAIT_TICKS 90\ncall FUNCID_BOSS 2 0\n";
    add_boss_code(seeds, "colossus_jump", k_boss3_arena, k_boss3_made + jump + k_boss3_battle);
    add_boss_code(seeds, "colossus_jump_no_hero", k_boss3_arena,
                  std::string("call FUNCID_ACTOR_KILL 13\ncall FUNCID_WAIT_TICKS 2\n") + k_boss3_made + jump +
                      k_boss3_battle);
    add_boss_code(
        seeds, "colossus_turns", k_boss3_arena,
        std::string(k_boss3_made) + "call FUNCID_BOSS 2 1\ncall FUNCID_BOSS 6 2143289344 2143289344\n" +
            "call FUNCID_BOSS 5 0.05 2143289344 0.0 2143289344 0.1\ncall FUNCID_WAIT_TICKS 30\n" +
            "call FUNCID_BOSS 5 0.05 30.0 0.0 0.0 0.1\ncall FUNCID_WAIT_TICKS 30\ncall FUNCID_BOSS 2 0\n" +
            k_boss3_battle);
    for (const std::uint8_t variant : {k_few_points, k_no_nodes})
        add_boss_code(seeds, "colossus_battle_" + std::to_string(variant >> 3),
                      static_cast<std::uint8_t>(k_boss3_arena | variant),
                      k_boss3_made + jump + k_boss3_battle);
    for (const std::uint8_t hp : {std::uint8_t{127}, std::uint8_t{0}})
        add_boss_code(seeds, "colossus_hp_" + std::to_string(hp), k_boss3_arena,
                      std::string(k_boss3_made) + k_boss3_battle, hp);
    for (const std::uint8_t variant : {std::uint8_t{0}, k_few_points, k_no_nodes})
        add_boss_code(seeds, "colossus_long_" + std::to_string(variant >> 3),
                      static_cast<std::uint8_t>(k_boss3_arena | variant | k_long_run),
                      std::string(k_boss3_made) + k_boss3_battle, std::uint8_t{127});
}

// GoBoss4's: its script modes in the demo's order, twice over, and alone; its ranges played by
// command, one past the last; its fade, move and turn by odd floats; and its starting HP at high,
// half, low and none, each on the long run (bit 6), on the demo's models and the poor variants (its
// leg model stays in each).
void write_boss4_seeds(SeedWriter& seeds)
{
    const std::string made = "call FUNCID_BOSS 0 35.0 10.0 34.0\n";
    const auto mode = [](int m, int ticks) {
        return "call FUNCID_BOSS 2 " + std::to_string(m) + "\ncall FUNCID_WAIT_TICKS " +
               std::to_string(ticks) + "\n";
    };
    const std::string battle = "call FUNCID_FLAG_SETINT flag:GF_BATTLE 1\ncall FUNCID_WAIT_TICKS 200\n";
    const std::string modes = mode(101, 90) + mode(100, 150) + mode(0, 1) + battle;
    add_boss_code(seeds, "beast_modes", k_boss4_arena, made + modes);
    add_boss_code(seeds, "beast_burst_twice", k_boss4_arena,
                  made + mode(101, 2) + mode(101, 30) + mode(0, 1));
    add_boss_code(seeds, "beast_emerges_alone", k_boss4_arena, made + mode(100, 200));
    add_boss_code(seeds, "beast_thinks_alone", k_boss4_arena, made + mode(0, 1) + battle);
    for (const int range : {2, 12, 16, 23, 40})
        add_boss_code(seeds, "beast_range_" + std::to_string(range), k_boss4_arena,
                      made + mode(1, 1) + "call FUNCID_BOSS 3 " + std::to_string(range) +
                          " 1\ncall FUNCID_WAIT_TICKS 120\n" + mode(0, 1) + battle);
    for (const char* odd : k_odd_floats) {
        const std::string v = odd;
        add_boss_code(seeds, "beast_odd_" + std::string(odd).substr(0, 10), k_boss4_arena,
                      made + "call FUNCID_BOSS 2 1\ncall FUNCID_BOSS 4 " + v + " " + v +
                          "\ncall FUNCID_BOSS 5 " + v + " " + v + " 0.0 " + v + " " + v +
                          "\ncall FUNCID_BOSS 6 " + v + " " + v + "\ncall FUNCID_WAIT_TICKS 60\n" +
                          mode(0, 1) + battle);
    }
    for (const std::uint8_t hp : {std::uint8_t{200}, std::uint8_t{127}, std::uint8_t{30}, std::uint8_t{0}})
        add_boss_code(seeds, "beast_hp_" + std::to_string(hp),
                      static_cast<std::uint8_t>(k_boss4_arena | k_long_run), made + mode(0, 1) + battle, hp);
    for (const std::uint8_t variant : {k_few_points, k_no_ranges, k_no_nodes})
        add_boss_code(seeds, "beast_variant_" + std::to_string(variant >> 3),
                      static_cast<std::uint8_t>(k_boss4_arena | variant), made + modes);
}

// GoBoss5's, in each of its two arenas: made on its floor with the Star Blade worn on Nightmare, its
// think from the first tick; at starting HP half (the second phase on its second tick) and none (the
// defeat at once); on the long run, through both phases' patterns and the hold; in script mode
// playing the stagger (its freeze) and the first slam with nobody held; its move, turn and fade by
// odd floats; and on the poor model variants.
void write_boss5_seeds(SeedWriter& seeds)
{
    const std::string armed =
        "call FUNCID_FLAG_SETINT flag:GF_WEAPON 5\ncall FUNCID_FLAG_SETINT flag:GF_DIFFICULTY 2\n";
    const std::string battle = "call FUNCID_FLAG_SETINT flag:GF_BATTLE 1\ncall FUNCID_WAIT_TICKS 200\n";
    for (const std::uint8_t arena : {k_boss5_small_arena, k_boss5_arena}) {
        const std::string name = arena == k_boss5_arena ? "titan_" : "titan_small_";
        const std::string made = armed + (arena == k_boss5_arena ? "call FUNCID_BOSS 0 0.0 0.0 0.0\n"
                                                                 : "call FUNCID_BOSS 0 0.0 2.0 0.0\n");
        add_boss_code(seeds, name + "thinks", arena, made + battle);
        for (const std::uint8_t hp : {std::uint8_t{127}, std::uint8_t{0}})
            add_boss_code(seeds, name + "hp_" + std::to_string(hp), arena, made + battle, hp);
        add_boss_code(seeds, name + "long", static_cast<std::uint8_t>(arena | k_long_run), made + battle);
        add_boss_code(seeds, name + "long_half", static_cast<std::uint8_t>(arena | k_long_run), made + battle,
                      std::uint8_t{127});
        for (const int range : {14, 15})
            add_boss_code(seeds, name + "range_" + std::to_string(range), arena,
                          made + "call FUNCID_BOSS 2 1\ncall FUNCID_BOSS 3 " + std::to_string(range) +
                              " 1\ncall FUNCID_WAIT_TICKS 120\n");
        for (const char* odd : k_odd_floats) {
            const std::string v = odd;
            add_boss_code(seeds, name + "odd_" + std::string(odd).substr(0, 10), arena,
                          made + "call FUNCID_BOSS 2 1\ncall FUNCID_BOSS 5 " + v + " " + v + " 0.0 " + v +
                              " " + v + "\ncall FUNCID_BOSS 6 " + v + " " + v + "\ncall FUNCID_BOSS 4 " + v +
                              " " + v + "\ncall FUNCID_WAIT_TICKS 60\ncall FUNCID_BOSS 2 0\n" + battle);
        }
        for (const std::uint8_t variant : {k_few_points, k_no_nodes})
            add_boss_code(seeds, name + "variant_" + std::to_string(variant >> 3),
                          static_cast<std::uint8_t>(arena | variant), made + battle);
    }
}

// GoBoss7's, in its own arena and in the last one before its flag (its second-arena form): made at
// its home with the Star Blade worn, its think in battle from the first tick; at starting HP 169
// (its first think withdraws it), 60 (withdrawn under its floor, raised to 1,000, so that its final
// phase follows) and none (the defeat at once); on the long run from both, through a flame pass and
// to the ball; in script mode with its body's range and alpha set on the boss's own block (the hands
// keep theirs); and on the poor model variants.
void write_boss7_seeds(SeedWriter& seeds)
{
    const std::string made = "call FUNCID_FLAG_SETINT flag:GF_WEAPON 5\ncall FUNCID_BOSS 0 0.0 0.0 14.0\n";
    const std::string battle = "call FUNCID_FLAG_SETINT flag:GF_BATTLE 1\ncall FUNCID_WAIT_TICKS 200\n";
    for (const std::uint8_t arena : {k_boss7_arena, k_boss8_arena}) {
        const std::string name = arena == k_boss7_arena ? "giant_" : "giant_last_";
        add_boss_code(seeds, name + "thinks", arena, made + battle);
        for (const std::uint8_t hp : {std::uint8_t{169}, std::uint8_t{60}, std::uint8_t{0}})
            add_boss_code(seeds, name + "hp_" + std::to_string(hp), arena, made + battle, hp);
        for (const std::uint8_t hp : {std::uint8_t{169}, std::uint8_t{60}})
            add_boss_code(seeds, name + "long_" + std::to_string(hp),
                          static_cast<std::uint8_t>(arena | k_long_run), made + battle, hp);
        for (const int range : {5, 11, 13})
            add_boss_code(seeds, name + "range_" + std::to_string(range), arena,
                          made + "call FUNCID_BOSS 2 1\ncall FUNCID_BOSS 3 " + std::to_string(range) +
                              " 1\ncall FUNCID_BOSS 4 0.05 0.2\ncall FUNCID_WAIT_TICKS 120\n"
                              "call FUNCID_BOSS 4 0.0 1.0\ncall FUNCID_BOSS 2 0\n" +
                              battle);
        for (const std::uint8_t variant : {k_few_points, k_no_nodes, k_no_ranges})
            add_boss_code(seeds, name + "variant_" + std::to_string(variant >> 3),
                          static_cast<std::uint8_t>(arena | variant), made + battle);
    }
}

void write_boss_seeds(SeedWriter& seeds)
{
    // Each arena's demo fight, in its arena, also on the two odd model variants; GoBoss1's in the
    // story and in a time attack, whose script fights on another road.
    const struct {
        int scene;
        std::uint8_t arena;
        const char* prefix;
        const char* road;
    } fights[] = {
        {DEMO_BOSS1_ARENA_SCENE, k_boss1_arena, "", ""},
        {DEMO_BOSS1_ARENA_SCENE, k_boss1_arena, "call FUNCID_FLAG_SETINT flag:GF_TIME_ATTACK 1\n", "_ta"},
        {DEMO_BOSS2_ARENA_SCENE, k_boss2_arena, "", ""},
        {DEMO_BOSS2_ARENA_SCENE, k_boss2_arena, "call FUNCID_FLAG_SETINT flag:GF_TIME_ATTACK 1\n", "_ta"},
        {DEMO_BOSS3_ARENA_SCENE, k_boss3_arena, "", ""},
        {DEMO_BOSS3_ARENA_SCENE, k_boss3_arena, "call FUNCID_FLAG_SETINT flag:GF_TIME_ATTACK 1\n", "_ta"},
        {DEMO_BOSS4_ARENA_SCENE, k_boss4_arena, "", ""},
        {DEMO_BOSS4_ARENA_SCENE, k_boss4_arena, "call FUNCID_FLAG_SETINT flag:GF_TIME_ATTACK 1\n", "_ta"},
        {DEMO_BOSS5_SMALL_ARENA_SCENE, k_boss5_small_arena, "", ""},
        {DEMO_BOSS5_ARENA_SCENE, k_boss5_arena, "", ""},
        {DEMO_BOSS5_ARENA_SCENE, k_boss5_arena, "call FUNCID_FLAG_SETINT flag:GF_TIME_ATTACK 1\n", "_ta"},
        {DEMO_BOSS7_ARENA_SCENE, k_boss7_arena, "", ""},
        {DEMO_BOSS7_ARENA_SCENE, k_boss7_arena, "call FUNCID_FLAG_SETINT flag:GF_TIME_ATTACK 1\n", "_ta"},
        {DEMO_BOSS8_ARENA_SCENE, k_boss8_arena, "", ""},
        {DEMO_BOSS8_ARENA_SCENE, k_boss8_arena, "call FUNCID_FLAG_SETINT flag:GF_BOSS7_DEFEATED 1\n",
         "_won"}};
    for (const DemoBossScene& scene : demo_boss_scenes())
        for (const auto& fight : fights) {
            if (scene.id != fight.scene) continue;
            for (const std::uint8_t variant : {std::uint8_t{0}, k_few_points, k_no_nodes})
                add_boss_code(seeds,
                              "demo_" + seed_name(scene.scene.path) + fight.road + "_" +
                                  std::to_string(variant >> 3),
                              static_cast<std::uint8_t>(fight.arena | variant), fight.prefix + scene.fight);
        }
    // Every code with every count from 0 to 6, on a boss made first, a tick between calls.
    for (const int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 125, 126, 127, 200})
        add_boss_code(seeds, "code_" + std::to_string(code), k_boss8_arena,
                      k_boss8_made + boss_code_calls(code, 6));
    // GoBoss2's own codes with every count from 0 to 4 over its bridge; its think in battle for the
    // whole run, long enough for a thrown rock's wave.
    for (const int code : {125, 126, 127})
        add_boss_code(seeds, "bridge_code_" + std::to_string(code), k_boss2_arena,
                      k_boss2_made + boss_code_calls(code, 4));
    add_boss_code(seeds, "bridge_think", k_boss2_arena,
                  std::string(k_boss2_made) +
                      "call FUNCID_FLAG_SETINT flag:GF_BATTLE 1\ncall FUNCID_WAIT_TICKS 200\n");
    // Moves, turns and fades by NaN, infinite and huge floats, then ticks of them; GoBoss2's statue
    // moved and placed by them.
    for (const char* odd : k_odd_floats) {
        const std::string v = odd;
        add_boss_code(seeds, "bridge_statue_" + std::string(odd).substr(0, 10), k_boss2_arena,
                      std::string(k_boss2_made) + "call FUNCID_BOSS 2 1\ncall FUNCID_BOSS 126 " + v + " " +
                          v + " " + v +
                          "\ncall FUNCID_WAIT_TICKS 30\ncall FUNCID_BOSS 127\ncall FUNCID_BOSS 126 " + v +
                          " 0.0 0.05\ncall FUNCID_WAIT_TICKS 60\n");
    }
    write_boss3_seeds(seeds);
    write_boss4_seeds(seeds);
    write_boss5_seeds(seeds);
    write_boss7_seeds(seeds);
    // Moves, turns and fades by NaN, infinite and huge floats, then ticks of them.
    for (const char* odd : k_odd_floats) {
        const std::string v = odd;
        add_boss_code(seeds, "odd_" + std::string(odd).substr(0, 10), k_boss8_arena,
                      std::string(k_boss8_made) + "call FUNCID_BOSS 2 1\ncall FUNCID_BOSS 5 " + v + " " + v +
                          " 0.0 " + v + " " + v + "\ncall FUNCID_BOSS 6 " + v + " " + v +
                          "\ncall FUNCID_BOSS 4 " + v + " " + v + "\ncall FUNCID_WAIT_TICKS 60\n");
    }
}

} // namespace

void write_world_seeds(SeedWriter& seeds)
{
    write_actor_cast_seeds(seeds);
    write_script_seeds(seeds);
    write_map_seeds(seeds);
    write_sky_seeds(seeds);
    write_effect_seeds(seeds);
    write_message_seeds(seeds);
    write_owned_script_seeds(seeds);
    write_kind_script_seeds(seeds);
    write_boss_seeds(seeds);
}
