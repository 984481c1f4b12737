// mkseeds FOLDER
// Writes the fuzz targets' seeds: valid, small files of every format the writers know, each
// option of a format at least once, into FOLDER/<target>/. The build runs it for the fuzz
// targets; the seeds are build products.
#include "mkseeds/seed_writer.h"

#include "lib/aia_writer.h"
#include "lib/archive_writer.h"
#include "lib/dds_writer.h"
#include "lib/demo_game_data.h"
#include "lib/demo_shaders.h"
#include "lib/demo_writer.h"
#include "lib/image_writer.h"
#include "lib/ini_writer.h"
#include "lib/packed_writer.h"
#include "lib/qco_writer.h"
#include "lib/qmo_writer.h"
#include "lib/script_assembler.h"
#include "lib/sl2_writer.h"
#include "lib/sound_table_writer.h"
#include "lib/ta_writer.h"
#include "lib/table_writer.h"
#include "lib/vso_writer.h"
#include "lib/wav_writer.h"
#include "platform/d3d8.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Four sources that differ in what they test: names with backslashes, a 300-byte run of one value,
// a packed body under a ".z" name, and a name with forward slashes, mixed case and an empty body.
std::vector<ArchiveSource> archive_files()
{
    return {{"data\\misc\\a.dat", text_bytes("first file")},
            {"data\\misc\\b.dat", Bytes(300, 0x5A)},
            {"data\\model\\c.qmo.z", packed_build(text_bytes("packed"))},
            {"DATA/Sub/Dir/Long_Name.Bin", Bytes{}}};
}

// The index as the writer lays it out before scrambling.
Bytes plain_index(const ArchiveIndexImage& index)
{
    // The first 16 bytes of the stored form are kept unchanged as the header. The records and
    // names after them are rebuilt from the image's own fields.
    Bytes stored = archive_index_bytes(index);
    Bytes out(stored.begin(), stored.begin() + 16);
    // Each record is 16 bytes: hash, size, offset and name_offset, each written low byte first.
    // For example, 0x12345678 becomes 78 56 34 12.
    for (const ArchiveIndexRecord& e : index.entries)
        for (std::uint32_t word : {e.hash, e.size, e.offset, e.name_offset})
            for (int shift = 0; shift < 32; shift += 8)
                out.push_back(static_cast<std::uint8_t>(word >> shift));
    // The name bytes follow the last record, so name_offset values count into this tail.
    out.insert(out.end(), index.names.begin(), index.names.end());
    return out;
}

void write_archive_seeds(SeedWriter& seeds)
{
    const std::vector<ArchiveSource> files = archive_files();
    const ArchivePairImage pair = archive_build(files);
    // A second archive built from only the first source, so the target sees both a one-record
    // index and a four-record index.
    const ArchivePairImage one = archive_build(std::span(files).first(1));
    // The vfs_index seeds are the plain index followed by the archive's data. The vfs_raw seeds
    // are the stored index bytes alone, with no data.
    seeds.Add("vfs_index", "four_files", concat(plain_index(pair.index), pair.data));
    seeds.Add("vfs_index", "one_file", concat(plain_index(one.index), one.data));
    // An index built from a default image: the 16 header bytes from archive_index_bytes, with no
    // records and no names.
    seeds.Add("vfs_index", "empty", plain_index(ArchiveIndexImage{}));
    seeds.Add("vfs_raw", "four_files", archive_index_bytes(pair.index));
    seeds.Add("vfs_raw", "one_file", archive_index_bytes(one.index));

    seeds.Add("unpack", "text", packed_build(text_bytes("a packed text file")));
    seeds.Add("unpack", "empty", packed_build(Bytes{}));
    // Byte i is the low 8 bits of (i*i)>>7, so the data is not one repeated value. For example,
    // i=100 gives 10000>>7 = 78, and i=1000 gives 7812, whose low byte is 132.
    Bytes long_run(200000, 0);
    for (std::size_t i = 0; i < long_run.size(); ++i)
        long_run[i] = static_cast<std::uint8_t>((i * i) >> 7);
    seeds.Add("unpack", "two_chunks", packed_build(long_run));
}

void write_ini_seeds(SeedWriter& seeds)
{
    // The demo's own files come first. The "forms" seed then covers a key before any section, hex
    // and binary-looking values, a number too big for 32 bits, and two sections whose names differ
    // only in case. It also has escapes inside a quoted string, whitespace around a key and a
    // value, a line without '=', a blank line, an empty key and a braced identifier.
    seeds.Add("ini", "kro_win", demo_game_ini());
    seeds.Add("ini", "common", demo_common_ini("release"));
    seeds.Add("ini", "forms",
              IniWriter()
                  .Comment("every form a line may take")
                  .Int("top", -5)
                  .Section("Numbers")
                  .Hex("hex", 0xBEEF)
                  .Entry("binary", "0b1011")
                  .Entry("big", "99999999999")
                  .Section("numbers")
                  .String("text", "tab\there \"quoted\" back\\slash")
                  .Entry("\tspaced  key", "  value\t\tend  ")
                  .Line("no equals sign")
                  .Blank()
                  .Entry("", "empty key")
                  .Section("Device")
                  .Entry("DeviceIdentifier", "<12345678-9ABC-DEF0-1234-56789ABCDEF0>")
                  .Text("\n"));
    seeds.Add("settings", "demo", demo_game_ini());
    // An ini that declares IniVersion 0x102 in hex, with one renderer entry.
    seeds.Add("settings", "old_version",
              IniWriter().Hex("IniVersion", 0x102).Section("renderer").Int("Windowed", 1).Text());
    seeds.Add("settings", "common", demo_common_ini("release"));
    // A common ini that sets BaseDir and nothing else.
    seeds.Add("settings", "common_without_default", IniWriter().String("BaseDir", "data\\").Text());
}

std::vector<DdsPixels> gradient_chain(std::uint32_t width, std::uint32_t height, std::uint32_t levels)
{
    // The alpha bit is always set. Red is x*37, green is y*59 and blue is x^y, each shifted into
    // its byte. For example, x=2, y=1 gives 0x80000000 | 0x4A0000 | 0x3B00 | 0x03 = 0x804A3B03.
    return dds_mip_chain(dds_pattern(width, height,
                                     [](std::uint32_t x, std::uint32_t y) {
                                         return 0x80000000u | (x * 37u) << 16 | (y * 59u) << 8 | (x ^ y);
                                     }),
                         levels);
}

void write_image_seeds(SeedWriter& seeds)
{
    // The table pairs each DDS format with the name its seeds carry.
    const struct {
        DdsFormat format;
        const char* name;
    } formats[] = {{DdsFormat::A8R8G8B8, "a8r8g8b8"}, {DdsFormat::X8R8G8B8, "x8r8g8b8"},
                   {DdsFormat::R8G8B8, "r8g8b8"},     {DdsFormat::R5G6B5, "r5g6b5"},
                   {DdsFormat::A1R5G5B5, "a1r5g5b5"}, {DdsFormat::A4R4G4B4, "a4r4g4b4"},
                   {DdsFormat::DXT1, "dxt1"},         {DdsFormat::DXT3, "dxt3"}};
    // Each format yields two seeds. One is a dds seed of an 8x4 image with 4 levels. The other is
    // a d3dx_tex seed of a 4x4 image with one level, named with a ".dds" ending.
    for (const auto& f : formats) {
        seeds.Add("dds", std::string(f.name) + "_mips", dds_build(f.format, gradient_chain(8, 4, 4)));
        seeds.Add("d3dx_tex", std::string(f.name) + ".dds", dds_build(f.format, gradient_chain(4, 4, 1)));
    }
    // Odd sides of 3 and 5 with a single level.
    seeds.Add("dds", "one_level", dds_build(DdsFormat::A8R8G8B8, gradient_chain(3, 5, 1)));
    // The top level of one 5x3 gradient feeds the BMP and both PNG seeds. The last argument of
    // image_build_png is false for the "rgb" seed and true for the "rgba" seed.
    const std::vector<DdsPixels> top = gradient_chain(5, 3, 1);
    seeds.Add("d3dx_tex", "rgb.bmp", image_build_bmp(5, 3, top[0].argb));
    seeds.Add("d3dx_tex", "rgb.png", image_build_png(5, 3, top[0].argb, false));
    seeds.Add("d3dx_tex", "rgba.png", image_build_png(5, 3, top[0].argb, true));
}

void write_model_seeds(SeedWriter& seeds)
{
    seeds.Add("qmo", "box", qmo_bytes(qmo_box()));
    seeds.Add("qmo", "skinned", qmo_bytes(qmo_two_bone_skinned()));
    // A box built with 2.0f that also gets collision names "a" and "b" and an extra pair. The
    // extra pair is only written because has_extra is set.
    QmoImage named = qmo_box(2.0f);
    qmo_set_collision_names(named, "a", "b");
    named.has_extra = true;
    named.extra = {0.5f, 2.0f};
    seeds.Add("qmo", "named_extra", qmo_bytes(named));

    // Three collision files: a room between the corners (-4,0,-4) and (4,3,4), a ramp, and a
    // single flat quad. Each takes its own extra arguments to qco_image.
    seeds.Add("qco", "room", qco_bytes(qco_image(qco_box_room({-4, 0, -4}, {4, 3, 4}, 2))));
    seeds.Add("qco", "ramp", qco_bytes(qco_image(qco_ramp({0, 0, 0}, 6, 2, 1), 2, 2)));
    seeds.Add("qco", "flat_tree",
              qco_bytes(qco_image(qco_quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}), 0, 8)));

    seeds.Add("sl2", "swing", sl2_bytes(sl2_swing(8, 6)));
    // Built as a 5x4 swing, then given two segments, 0-2 and 2-4, and a triangle count of 1 over
    // the builder's own values.
    Sl2Image segmented = sl2_swing(5, 4);
    segmented.segments = {{0, 2, 1.5f}, {2, 4, 0.5f}};
    segmented.triangle_count = 1;
    seeds.Add("sl2", "segments", sl2_bytes(segmented));
}

void write_sound_seeds(SeedWriter& seeds)
{
    // Three WAV forms: 16-bit mono with a 440 Hz tone, 8-bit stereo of 400 bytes all at 0x80, and
    // a file that has a LIST chunk before "fmt ". The format chunk is built with 18 as its size
    // argument.
    const WavFormat mono{1, 22050, 16};
    seeds.Add("wav", "mono16", wav_build_pcm(mono, wav_tone(mono, 300, 440.0)));
    const Bytes bytes8(400, 0x80);
    seeds.Add("wav", "stereo8", wav_build_pcm(WavFormat{2, 11025, 8}, bytes8));
    const WavFormat old{1, 8000, 16};
    const WavChunk chunks[] = {{"LIST", text_bytes("info")},
                               {"fmt ", wav_format_bytes(old, 18)},
                               {"data", wav_tone(old, 64, 300.0)}};
    seeds.Add("wav", "extra_chunks", wav_build(chunks));

    // Channels and length in the first two bytes, then the comments one per line.
    seeds.Add("ogg", "loop", std::string("\1\5", 2) + "LOOPSTART=2000\nLOOPLENGTH=15000");
    // "\17" is octal, so the second byte is 15. The tag names are in lower and mixed case, and
    // there is an unrelated TITLE.
    seeds.Add("ogg", "lower_case_tags", std::string("\1\17", 2) + "loopstart=30000\nLoopLength=1\nTITLE=x");
    // The std::string(pointer, 2) form keeps the leading zero byte, which a plain C string would
    // end at. The 20-digit length is too big for 64 bits.
    seeds.Add("ogg", "length_only", std::string("\0\2", 2) + "LOOPLENGTH=99999999999999999999");
    // Only the two leading bytes, both zero, and no comments.
    seeds.Add("ogg", "no_tags", std::string("\0\0", 2));
}

// The declaration's token count in one byte, its tokens without the end token, then the code.
Bytes shader_seed(std::span<const std::uint32_t> declaration, std::span<const std::uint32_t> code)
{
    // The count is stored in one byte. Tokens are written low byte first, four bytes each, so the
    // rigid declaration's 5 tokens take 20 bytes after the count.
    Bytes out{static_cast<std::uint8_t>(declaration.size())};
    for (std::uint32_t token : declaration)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(token >> shift));
    // The shader program's bytes follow the declaration directly, with no separator.
    const Bytes program = vso_bytes(code);
    out.insert(out.end(), program.begin(), program.end());
    return out;
}

void write_shader_seeds(SeedWriter& seeds)
{
    // One stream with position, normal, color and texture coordinate in registers 0, 3, 5 and 7.
    const std::uint32_t rigid[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(3, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                   D3DVSD_REG(7, D3DVSDT_FLOAT2)};
    // Two streams, a 4-byte unsigned register, a skip of one word and a constant. D3DVSD_CONST(4,
    // 1) takes the next four words as one vector's values. The declaration is 12 tokens in all.
    const std::uint32_t skinned[] = {D3DVSD_STREAM(0),
                                     D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                     D3DVSD_REG(1, D3DVSDT_FLOAT2),
                                     D3DVSD_REG(2, D3DVSDT_UBYTE4),
                                     D3DVSD_SKIP(1),
                                     D3DVSD_STREAM(1),
                                     D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                     D3DVSD_CONST(4, 1),
                                     0,
                                     0x3F800000,
                                     0,
                                     0};
    // The demo shader programs are looked up by name. The last seed passes an empty declaration,
    // so its first byte is 0.
    seeds.Add("vso", "minimal", shader_seed(rigid, vso_minimal_program()));
    seeds.Add("vso", "rigid_lit", shader_seed(rigid, demo_shader_program("b_ndt1_l2")));
    seeds.Add("vso", "skinned", shader_seed(skinned, demo_shader_program("s__base_2w")));
    seeds.Add("vso", "water", shader_seed(rigid, demo_shader_program("b_dt1_water")));
    seeds.Add("vso", "no_declaration", shader_seed({}, demo_shader_program("b_d")));
}

// The surface choice in the first byte (bit 0 scaled, bit 1 cleared, the rest the glyphs
// revealed), then the text.
void write_text_seeds(SeedWriter& seeds)
{
    // Choice bytes by example: 0xFF sets every bit; 0x40 leaves bits 0 and 1 clear; 0x23 and 0x81
    // set bit 0; 0x0C sets only higher bits. The texts mix bytes above 0x7F, tags in several
    // number forms, tags differing only in case, and unclosed or malformed tags.
    const struct {
        const char* name;
        char choice;
        const char* text;
    } markup[] = {
        {"plain", '\xFF', "Hello\n\x82\xa0\x82\xa2 world"},
        {"pen", '\x40', "<x:10><y:0x20>A<stpos>B<x:0b101>C<ldpos>D"},
        {"color_scale_rot", '\xFE', "<color:0xFF00FF00>g<color><scale:3>s<scale:98304>t<rot:45>r"},
        {"code_font", '\x23', "<code:0x41><code:0x889F><font:1>small<font:0>big<font:7>"},
        {"ruby", '\x81', "\x88\x9f<ruby:0,-4>\x82\xa0\x82\xa2<endruby>x<ruby:-3,2>unended"},
        {"count", '\x0C', "<nocount>skip<count>seen<NoCount><COUNT>\n\nend"},
        {"odd_brackets", '\x33', "a<<b<c c>d<x:>e<y:1,2,3>f<x:1.5><unknown:1>g<"},
    };
    // Each seed is the one choice byte followed by the text.
    for (const auto& [name, choice, text] : markup)
        seeds.Add("text_markup", name, std::string(1, choice) + text);
}

// Odd first byte: the bytes are the font file; even: a resource file an earlier start left.
void write_font_seeds(SeedWriter& seeds)
{
    // The leading zero byte makes the first byte even, so these are read as a resource file. It is
    // added with std::string(1, '\0') because a literal starting with a zero byte would be empty
    // as a C string.
    const std::string magic = std::string(1, '\0') + "KRO-FONT-RESOURCE 1\nhidden ";
    seeds.Add("font_resource", "resource_missing_font", magic + "0\nfile nothere.dt\n");
    // 12 bytes: the zero byte, the ten letters of "plain text" and a newline.
    seeds.Add("font_resource", "not_a_resource", std::string("\0plain text\n", 12));
    // The first byte is 1, which is odd, so these nine bytes are taken as the font file itself.
    seeds.Add("font_resource", "font_not_a_font", std::string("\1\0\1\0\0\0\x0C\0\x80", 9));
    // This seed is only written when demo_game_font_file returns a path. Its slashes are turned
    // into backslashes before it goes into the resource text.
    if (std::optional<std::filesystem::path> font = demo_game_font_file()) {
        std::string path = font->string();
        std::replace(path.begin(), path.end(), '/', '\\');
        seeds.Add("font_resource", "resource_naming_installed_font", magic + "1\nfile " + path + "\n");
    }
}

// The first byte chooses the file: castinfo, enemyinfo, invinfo, gameinfo, eex, scene list.
void write_table_seeds(SeedWriter& seeds)
{
    // Each table seed is the file-choosing byte followed by the built table.
    const auto add = [&](const char* name, std::uint8_t file, const Bytes& bytes) {
        seeds.Add("tables", name, concat(Bytes{file}, bytes));
    };
    const CastRecord casts[] = {
        {.name = "CAST_BRAM", .display_name = "Bram", .hit_radius = 0.5f, .hit_points = 30},
        {.name = "CAST_ROOK_FILLED"}}; // the name fills its field: no terminator
    add("casts", 0, cast_table_build(casts));
    // The data browser's texts filling their fields with no terminator, with the font's escape
    // and bytes above 0x7F.
    const CastRecord topics[] = {{.name = "CAST_SLIME",
                                  .topic_name = std::string(256, 'N'),
                                  .topic_text = std::string(131, 't') + "#\x81\xFF##"},
                                 {.name = "CAST_BAT", .topic_name = "Bat", .topic_text = ""}};
    add("casts_topics", 0, cast_table_build(topics));
    EnemyRecord enemy;
    // Eight drop items, including -1 entries and 300, but only two drop chances.
    enemy.drop_items = {1, 2, -1, -1, -1, -1, -1, 300};
    enemy.drop_chances = {0.5f, 1.0f};
    add("enemies", 1, enemy_table_build(std::span(&enemy, 1)));
    const ItemRecord items[] = {{.name = "herb", .price = 5, .icon_name = "herb", .description = "heals"},
                                {.name = "sword", .power = 9}};
    add("items", 2, item_table_build(items));
    GameRecord game;
    game.enemy_exp = {10, 9000};
    add("game", 3, game_table_build(game));
    // The second record pushes the limits: a max_hp of 2e9, a negative gold value and level 99.
    const EexRecord eex[] = {{.max_hp = 10}, {.max_hp = 2e9f, .gold = -5, .exp_scale = 90, .level = 99}};
    add("eex", 4, eex_table_build(eex));
    // The paths test a trailing backslash against none, and a 48-character title. The third path
    // holds a two-byte sequence whose second byte is 0x5C, the value of a backslash.
    const SceneListRecord scenes[] = {
        {.path = "s_10\\s_1010\\", .title = "first", .reverb = 3, .music = 1, .map_x = 5, .map_y = 9},
        {.path = "s_10\\s_1020", .title = std::string(48, 'T'), .info_text = "info"},
        {.path = "s_20\\\x95\x5c\\", .title = "\x82\xa0"}};
    add("scene_list", 5, scene_list_build(scenes));
    // The same scenes are built again, this time with 1 as the extra argument.
    add("scene_list_version", 5, scene_list_build(scenes, 1));
}

// Bit 0 of the first byte set: the rest is the tables, put behind a valid header by the target.
void write_ta_seeds(SeedWriter& seeds)
{
    // Times are written into entries 0 and 47 of an otherwise empty table.
    Bytes times = record_time_table();
    record_put_time(times, 0, 754321, 1);
    record_put_time(times, 47, 61234, 0);
    // The first bytes 0 and 2 both leave bit 0 clear, so the target reads the rest as a stored
    // file. The two seeds use the keys 0 and 0x1234.
    seeds.Add("ta", "stored_plain", concat(Bytes{0}, record_file_bytes(times, 0)));
    seeds.Add("ta", "stored_scrambled", concat(Bytes{2}, record_file_bytes(times, 0x1234)));
    // Only the first three pairs are given. Aggregate initialization leaves the rest of the
    // 2*RECORD_STORY_ENTRY_COUNT words at zero.
    const std::uint32_t story[2 * RECORD_STORY_ENTRY_COUNT] = {100, 7, 0, 0, 99999, 1};
    seeds.Add("ta", "stored_story", concat(Bytes{0}, record_file_bytes(record_story_table(story), 77)));
    // 0x0B has bit 0 set, so the raw times table follows with no file around it.
    seeds.Add("ta", "tables", concat(Bytes{0x0B}, times));
}

// The delimiter count in the first byte, the delimiters, then the dictionary.
void write_tf_seeds(SeedWriter& seeds)
{
    // Count 2, then a space and a tab as delimiters. The text mixes CRLF and LF endings, a '#'
    // line, and a line of only spaces.
    seeds.Add("tf", "blank_and_tab",
              std::string("\2 \t") + "\x82\xa0\x82\xa2 \x88\x9f\r\n\x82\xa0\tx\n"
                                     "#\x82\xa4 comment\n\x82\xa6\n  \n");
    // Count 1 with a comma. The text has an empty field between two commas and a 120-character
    // field.
    seeds.Add("tf", "comma",
              std::string("\1,") + "\x95\x5c,\x82\xa0\x82\xa0\x82\xa0,,tail\n" + std::string(120, 'k') +
                  ",long\n");
    seeds.Add("tf", "no_delimiters", std::string("\0") + "\x82\xa0 x\n");
}

void write_aia_seeds(SeedWriter& seeds)
{
    // Six pixels, matching the archive's 3x2 size: transparent, opaque and half-alpha values.
    AiaFrame frame;
    frame.pixels = {0, 0xFF102030, 0x80405060, 0, 0xFF102030, 0xFF708090};
    AiaArchive archive{3, 2, 1.0f, false, {}};
    archive.entries.push_back(AiaEntry{0, 2, 1, {frame, frame}});
    seeds.Add("aia", "two_directions", aia_bytes(aia_build(archive)));

    // A copy of the frame that carries a second layer with its own six run_alpha values.
    AiaFrame layered = frame;
    layered.second = frame;
    layered.second->run_alpha = {0, 9, 200, 0, 255, 1};
    // Unlike the first archive, this one is built with 0.5f and true, and holds two entries of
    // different shapes.
    AiaArchive paired{3, 2, 0.5f, true, {}};
    paired.entries.push_back(AiaEntry{4, 1, 2, {layered, frame}});
    paired.entries.push_back(AiaEntry{0, 1, 1, {frame}});
    seeds.Add("aia", "paired_layers", aia_bytes(aia_build(paired)));
}

void write_sound_table_seeds(SeedWriter& seeds)
{
    // Three music rows, one with an extra "loops" field and one whose name is exactly 16
    // characters.
    seeds.Add("sound_tables", "music",
              SoundTableWriter()
                  .Comment("music")
                  .Music({1, "title"})
                  .Music({2, "field_theme", "loops"})
                  .Music({3, "name_of_sixteen_"})
                  .Bytes());
    // An effect row with every spatial and loading option set.
    EffectRow spatial{.id = 7,
                      .name = "swing",
                      .is_3d = true,
                      .loop = true,
                      .voices = 3,
                      .preload = true,
                      .min_distance = 2,
                      .max_distance = 50,
                      .try_hardware = true};
    // Effect ids run from 0 through 511 to 512. One name is 58 characters long, and the last line
    // is written raw rather than through Effect.
    seeds.Add("sound_tables", "effects",
              SoundTableWriter()
                  .Effect({.id = 0, .name = "click", .single = true, .keep = true})
                  .Effect(spatial)
                  .Effect({.id = 511, .name = std::string(58, 'w'), .software = true})
                  .Effect({.id = 512, .name = "past_the_table"})
                  .Line("9 dotted.name 0 0")
                  .Bytes());
}

// Script sets on image archive 20, which the target provides.
void write_aso_seeds(SeedWriter& seeds)
{
    // Each script names image archive 20. They cover yields, several actions, animation calls,
    // labels with jumps, and switching image archives.
    const struct {
        const char* name;
        const char* text;
    } scripts[] = {
        {"yield", "images 20\naction 2\n SCRIPT_OP_YIELD\n"},
        {"actions",
         "images 20\naction 0\n SCRIPT_OP_YIELD\naction 2 3\n call FUNCID_WAIT 2\n SCRIPT_OP_YIELD\n"
         "action 3\n call FUNCID_WAIT 2\n op 20\n"},
        {"anim", "images 20\naction 2\n call FUNCID_SET_ANIM 0 1\n call FUNCID_DIR_OFFSET 2\n"
                 " call FUNCID_OFFSET_Y 1.5\n SCRIPT_OP_YIELD\n"},
        {"loop", "images 20\naction 2\n SCRIPT_OP_SETINT 30\nloop: SCRIPT_OP_SUBINT 1\n SCRIPT_OP_JGT @loop\n"
                 "loop2: call FUNCID_LOCAL_ADDINT 8 1\n call FUNCID_WAIT 1\n SCRIPT_OP_JUMP @loop2\n"},
        {"images", "images 20\naction 2\n call FUNCID_SET_IMAGES 252\n call FUNCID_SET_IMAGES 20\n"},
    };
    // sasm_assemble_or_throw throws on any script that does not assemble. main does not catch it,
    // so the program ends through std::terminate.
    for (const auto& [name, text] : scripts)
        seeds.Add("aso", name, sasm_assemble_or_throw(text));
}

} // namespace

int main(int argc, char** argv)
{
    // Any other argument count gets the usage text and exit status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkseeds FOLDER\n");
        return 2;
    }
    // Every write function adds its seeds into this one writer, which is rooted at the folder
    // given on the command line.
    SeedWriter seeds(argv[1]);
    write_archive_seeds(seeds);
    write_ini_seeds(seeds);
    write_image_seeds(seeds);
    write_model_seeds(seeds);
    write_sound_seeds(seeds);
    write_shader_seeds(seeds);
    write_text_seeds(seeds);
    write_font_seeds(seeds);
    write_table_seeds(seeds);
    write_ta_seeds(seeds);
    write_tf_seeds(seeds);
    write_aia_seeds(seeds);
    write_sound_table_seeds(seeds);
    write_aso_seeds(seeds);
    write_world_seeds(seeds);
    write_user_seeds(seeds);
    write_config_seeds(seeds);
    // Each write function runs even after an earlier one has had trouble. The exit status is 1
    // only when the writer reports a failure once all of them are done.
    return seeds.Failed() ? 1 : 0;
}
