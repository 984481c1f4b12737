#include "lib/demo_sprites.h"

#include "lib/aia_writer.h"
#include "lib/demo_game_data.h"
#include "lib/demo_scenes.h"
#include "lib/packed_writer.h"
#include "lib/script_assembler.h"
#include "lib/sound_table_writer.h"
#include "lib/wav_writer.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

constexpr std::uint16_t k_canvas_width = 32;
constexpr std::uint16_t k_canvas_height = 48;
constexpr std::uint32_t k_directions = 8;

// Animation keys of the figure: 0 stand (the default), 1 walk, 2 run, 3 jump and fall.
struct Animation {
    std::uint32_t key;
    std::uint32_t frames;
    float stride; // how far the legs swing
};
constexpr Animation k_animations[] = {{0, 2, 0.0f}, {1, 4, 3.0f}, {2, 4, 5.0f}, {3, 2, 2.0f}};

// Walk, run, stand, the dash run, the jump and the defeat, which stays down. Walking, running and
// standing move at their full scale: steering moves an actor, and changes its walk, only in an
// action that moves. On foot the hero may attack, jump, turn and queue a press (switches 0, 1, 3
// and 4). The jump crouches for its take-off frames up to mark 2, flies, lands at mark 3 and
// stands again; in the air it may turn and jump once more.
constexpr const char* k_hero_script = R"(images 13
action 0 1
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH01 1
call FUNCID_SWITCH3 1
call FUNCID_SWITCH4 1
loop: call FUNCID_SET_ANIM 1 0
call FUNCID_WAIT 6
call FUNCID_SET_ANIM 1 1
call FUNCID_FOOTSTEP 0
call FUNCID_WAIT 6
call FUNCID_SET_ANIM 1 2
call FUNCID_WAIT 6
call FUNCID_SET_ANIM 1 3
call FUNCID_FOOTSTEP 0
call FUNCID_WAIT 6
SCRIPT_OP_JUMP @loop
action 1 1
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH01 1
call FUNCID_SWITCH3 1
call FUNCID_SWITCH4 1
loop: call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 2 1
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 2 2
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 2 3
call FUNCID_WAIT 4
SCRIPT_OP_JUMP @loop
action 2 1
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH01 1
call FUNCID_SWITCH3 1
call FUNCID_SWITCH4 1
loop: call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 30
call FUNCID_SET_ANIM 0 1
call FUNCID_WAIT 30
SCRIPT_OP_JUMP @loop
action 266 1
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH01 1
call FUNCID_SWITCH3 1
call FUNCID_SWITCH4 1
loop: call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 2 1
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 2 2
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 2 3
call FUNCID_WAIT 3
SCRIPT_OP_JUMP @loop
action 3 2
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH3 1
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 3
call FUNCID_MARK 2
call FUNCID_SWITCH1 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 20
call FUNCID_MARK 3
call FUNCID_SWITCH1 0
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 4
call FUNCID_GOTO_ACTION 2
action 5 9
call FUNCID_SET_ANIM 3 1
call FUNCID_NO_HIT 1
call FUNCID_MARK 1
down: call FUNCID_WAIT 60
SCRIPT_OP_JUMP @down
)";

// The swings of the combos and the air, the plunge and the lunge, of the jump's priority: a sphere
// of 0.9 stands 0.8 ahead for 6 ticks; a press during the swing waits for the next one, which may
// start at the swing's end mark. The casts only strike a pose.
std::string hero_attacks()
{
    std::string text;
    for (int action = 256; action <= 274; ++action) {
        if (action == 266) continue; // the dash run
        const bool cast = action >= 268 && action <= 273;
        text += "action " + std::to_string(action) + " 2\ncall FUNCID_SWITCH4 1\ncall FUNCID_SET_ANIM 3 " +
                (cast ? "1\n" : "0\ncall FUNCID_ATTACK 0 0.9 0.8 0 0.8 0.5 6 20 0 0 0 0.0 1.0\n") +
                "call FUNCID_WAIT 8\ncall FUNCID_SWITCH2 1\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 8\n"
                "call FUNCID_GOTO_ACTION 2\n";
    }
    return text;
}

std::uint32_t body_colour(int archive)
{
    const std::uint32_t shade = static_cast<std::uint32_t>(archive * 37 % 128 + 64);
    return 0xFF000000 | shade << 16 | (255 - shade) << 8 | 0x60;
}

// A head, a body and two legs; a dark nose shows where the figure looks. Direction 0 looks right
// and the directions turn counter-clockwise.
AiaFrame figure(int archive, std::uint32_t direction, const Animation& animation, std::uint32_t frame)
{
    AiaFrame layer;
    layer.pixels.assign(std::size_t{k_canvas_width} * k_canvas_height, 0);
    const float swing =
        animation.stride * std::sin(static_cast<float>(frame) * std::numbers::pi_v<float> / 2.0f);
    const float lift = animation.key == 3 ? 4.0f : 0.0f;
    const float angle = static_cast<float>(direction) * std::numbers::pi_v<float> / 4.0f;
    const float nose_x = 16.0f + 5.0f * std::cos(angle);
    const float nose_y = 10.0f - 3.0f * std::sin(angle);
    const std::uint32_t body = body_colour(archive);
    for (int y = 0; y < k_canvas_height; ++y) {
        for (int x = 0; x < k_canvas_width; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f + lift;
            std::uint32_t colour = 0;
            if (std::hypot(fx - 16.0f, fy - 10.0f) < 6.0f) colour = 0xFFF0C8A0;
            if (std::hypot(fx - nose_x, fy - nose_y) < 1.6f) colour = 0xFF402010;
            if (fy >= 17.0f && fy < 33.0f && std::fabs(fx - 16.0f) < 6.0f) colour = body;
            if (fy >= 33.0f && fy < 46.0f &&
                (std::fabs(fx - 13.0f - swing) < 2.0f || std::fabs(fx - 19.0f + swing) < 2.0f))
                colour = 0xFF303060;
            layer.pixels[std::size_t(y) * k_canvas_width + std::size_t(x)] = colour;
        }
    }
    aia_set_hot_spot(layer, 16.0f, 46.0f);
    // The frame's height pulls the figure toward the camera by that many world units, so that it
    // does not sink into the wall behind it; half a unit clears the demo's walls.
    layer.height = 0.5f;
    return layer;
}

AiaArchive figure_archive(int archive)
{
    AiaArchive result;
    result.canvas_width = k_canvas_width;
    result.canvas_height = k_canvas_height;
    result.scale = 1.0f;
    for (const Animation& animation : k_animations) {
        AiaEntry entry;
        entry.key = animation.key;
        entry.directions = k_directions;
        entry.frames_per_direction = animation.frames;
        for (std::uint32_t direction = 0; direction < k_directions; ++direction)
            for (std::uint32_t frame = 0; frame < animation.frames; ++frame)
                entry.frames.push_back(figure(archive, direction, animation, frame));
        result.entries.push_back(std::move(entry));
    }
    return result;
}

// The elder's face: a round face with two eyes on a warm ground, the window's face entry 0.
AiaArchive face_archive()
{
    constexpr std::uint16_t k_size = 64;
    AiaArchive archive;
    archive.canvas_width = archive.canvas_height = k_size;
    AiaFrame frame;
    for (int y = 0; y < k_size; ++y)
        for (int x = 0; x < k_size; ++x) {
            const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            const bool eye = std::hypot(std::fabs(dx) - 10.0f, dy + 6.0f) < 4.0f;
            const bool face = std::hypot(dx, dy) < 26.0f;
            frame.pixels.push_back(eye ? 0xFF202020 : face ? 0xFFE0B090 : 0xFF805030);
        }
    archive.entries.push_back({.key = 0, .frames = {frame}});
    return archive;
}

std::vector<std::uint8_t> wav(std::uint32_t frames, double hz)
{
    const WavFormat mono{1, 22050, 16};
    return wav_build_pcm(mono, wav_tone(mono, frames, hz));
}

// The footsteps of the demo's floors, four variants each, and the wading steps, whose first is
// also the splash: a first id and the pitch of its first variant.
struct FootstepSet {
    int first;
    double hz;
};
constexpr FootstepSet k_footstep_sets[] = {{DEMO_FOOTSTEP_FLOOR, 180.0},
                                           {DEMO_FOOTSTEP_RAMP, 240.0},
                                           {DEMO_FOOTSTEP_LEDGE, 300.0},
                                           {DEMO_FOOTSTEP_WADING, 420.0}};
constexpr int k_footstep_variants = 4;

// Short 3-D tones, a little higher for each variant.
void add_footsteps(SoundTableWriter& table, std::vector<ArchiveSource>& files)
{
    for (const FootstepSet& set : k_footstep_sets)
        for (int variant = 0; variant < k_footstep_variants; ++variant) {
            const int id = set.first + variant;
            const std::string name = "step" + std::to_string(id);
            table.Effect({.id = static_cast<std::uint32_t>(id),
                          .name = name,
                          .is_3d = true,
                          .voices = 2,
                          .min_distance = 2,
                          .max_distance = 40});
            files.push_back(
                {"data\\wave\\effect\\" + name + ".wav", wav(1764, set.hz * (1.0 + 0.06 * variant))});
        }
}

} // namespace

std::vector<ArchiveSource> demo_sprite_files()
{
    char path[64];
    std::snprintf(path, sizeof path, "data\\ani\\c_%03d.aso.z", DEMO_HERO_SCRIPT_SET);
    std::vector<ArchiveSource> files = {
        {path, packed_build(sasm_assemble_or_throw(std::string(k_hero_script) + hero_attacks()))}};
    for (int archive = DEMO_FIRST_PRELOADED_IMAGES; archive <= DEMO_LAST_PRELOADED_IMAGES; ++archive)
        files.push_back({aia_archive_path(archive), aia_packed(figure_archive(archive))});
    files.push_back({aia_archive_path(DEMO_SPEAKER_FACE_ARCHIVE), aia_packed(face_archive())});
    return files;
}

// Effect 0 is the existing demo tone, preloaded; 5 the level-up chime; 6 the blacksmith's hammer;
// 7 a hum that loops; 8 a 3-D bell and 9 a chord for the show script.
std::vector<ArchiveSource> demo_sound_files()
{
    SoundTableWriter table;
    table.Comment("id name 3d loop single voices preload keep min_ms min_dist max_dist soft hard");
    table.Effect({.id = 0, .name = "demo", .voices = 1, .preload = true});
    table.Effect({.id = DEMO_LEVEL_UP_SOUND, .name = "levelup", .voices = 2});
    table.Effect({.id = 6, .name = "hammer", .voices = 1});
    table.Effect({.id = 7, .name = "hum", .loop = true, .single = true, .voices = 1});
    table.Effect({.id = DEMO_SHOW_POINT_SOUND,
                  .name = "bell",
                  .is_3d = true,
                  .voices = 1,
                  .min_distance = 2,
                  .max_distance = 40});
    table.Effect({.id = DEMO_SHOW_SOUND, .name = "chord", .voices = 1});
    std::vector<ArchiveSource> files = {
        {"data\\wave\\effect\\levelup.wav", wav(11025, 880.0)},
        {"data\\wave\\effect\\hammer.wav", wav(2205, 1760.0)},
        {"data\\wave\\effect\\hum.wav", wav(22050, 110.0)},
        {"data\\wave\\effect\\bell.wav", wav(11025, 1320.0)},
        {"data\\wave\\effect\\chord.wav", wav(11025, 523.0)},
    };
    add_footsteps(table, files);
    // The menus' sounds: cancel, refusal, cursor move, purchase, wearing a piece and opening a map,
    // each a short tone of its own.
    const struct {
        std::uint32_t id;
        const char* name;
        double hz;
    } menu_sounds[] = {{1, "menu_cancel", 330.0}, {2, "menu_refuse", 150.0},
                       {3, "menu_cursor", 990.0}, {4, "menu_buy", 660.0},
                       {15, "menu_wear", 495.0},  {DEMO_MENU_MAP_SOUND, "menu_map", 770.0}};
    for (const auto& sound : menu_sounds) {
        table.Effect({.id = sound.id, .name = sound.name, .voices = 1});
        files.push_back({std::string("data\\wave\\effect\\") + sound.name + ".wav", wav(2205, sound.hz)});
    }
    files.push_back({SOUND_TABLE_EFFECT_PATH, table.Bytes()});
    return files;
}

std::vector<ArchiveSource> demo_event_files()
{
    constexpr const char* fade = R"(action 0
call FUNCID_EVENT_BEGIN 0
call FUNCID_FADE_COLORS 0x203060 0
call FUNCID_FADE_SPEED 20
call FUNCID_FADE_TO 1.0
call FUNCID_WAIT_FADE
call FUNCID_WAIT_FLAG flag:200 1
call FUNCID_FADE_TO 0.0
call FUNCID_WAIT_FADE
call FUNCID_EVENT_END
)";
    constexpr const char* flag = R"(action 0
call FUNCID_WAIT_TICKS 45
call FUNCID_FLAG_SETINT flag:200 1
)";
    return {{"data\\map\\demo\\fade.xso.z", packed_build(sasm_assemble_or_throw(fade))},
            {"data\\map\\demo\\flag.xso.z", packed_build(sasm_assemble_or_throw(flag))}};
}

std::string demo_music_table()
{
    return scene_set_music_table(demo_scene_set());
}
