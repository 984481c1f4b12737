/*
 * Lays out the game's data tables and scene list as byte images. Each record type has a *_bytes
 * function that fills a zeroed buffer of its fixed size at fixed offsets. Texts go in through
 * put_field, which throws when a text is too long, and numbers go in as little-endian 32-bit words
 * through put_values and its wrappers. build_from passes a span of records through one of these
 * functions, and table_build adds the 16-byte header and fits each image to the record size.
 * scene_list_build instead appends its header and records directly with the le_bytes helpers.
 */
#include "lib/table_writer.h"

#include "lib/le_bytes.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace {

// Copies the text without a terminator; the zeros that follow come from the buffer, which is
// zero-filled in advance.
void put_field(std::vector<std::uint8_t>& out, std::size_t offset, std::size_t size, const std::string& text)
{
    // A text may fill its field; a longer one would be read back cut, and a cast name so cut names
    // another cast.
    if (text.size() > size)
        throw std::invalid_argument("table text longer than its " + std::to_string(size) +
                                    "-byte field: " + text);
    std::copy(text.begin(), text.end(), out.begin() + offset);
}

// Writes little-endian 32-bit values one after another from `offset`.
template <typename Value>
void put_values(std::vector<std::uint8_t>& out, std::size_t offset, std::span<const Value> values)
{
    // Limits the template to 4-byte types: float, int32 and uint32.
    static_assert(sizeof(Value) == 4);
    for (Value value : values) {
        std::uint32_t bits;
        // memcpy takes the float's bit pattern unchanged, so 1.0f is written as 00 00 80 3F.
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i)
            out[offset++] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

void put_floats(std::vector<std::uint8_t>& out, std::size_t offset, std::initializer_list<float> values)
{
    put_values<float>(out, offset, values);
}

void put_ints(std::vector<std::uint8_t>& out, std::size_t offset, std::initializer_list<std::int32_t> values)
{
    put_values<std::int32_t>(out, offset, values);
}

// Each curve takes 8 bytes, first value then last, so three curves from offset 32 fill bytes 32 to
// 55.
void put_curves(std::vector<std::uint8_t>& out, std::size_t offset,
                std::initializer_list<LevelCurveValues> curves)
{
    for (const LevelCurveValues& curve : curves) {
        put_floats(out, offset, {curve.first, curve.last});
        offset += 8;
    }
}

// The floats fill bytes 48 to 91 and the ints 92 to 119. topic_name takes 120 to 375 and
// topic_text 376 to 511, ending exactly at the 512-byte record.
std::vector<std::uint8_t> cast_bytes(const CastRecord& r)
{
    std::vector<std::uint8_t> out(512, 0);
    put_field(out, 0, 16, r.name);
    put_field(out, 16, 32, r.display_name);
    put_floats(out, 48,
               {r.hit_radius, r.body_radius, r.foot_height, r.shadow_size, r.view_radius, r.hover_height,
                r.walk_speed, r.second_speed, r.jump_speed, r.hit_height, r.hit_half_height});
    put_ints(out, 92,
             {r.hit_cylinder, r.cast_number, r.behaviour_kind, r.script_set, r.spawn_type, r.live_count,
              r.hit_points});
    put_field(out, 120, 256, r.topic_name);
    put_field(out, 376, 136, r.topic_text);
    return out;
}

std::vector<std::uint8_t> enemy_bytes(const EnemyRecord& r)
{
    std::vector<std::uint8_t> out(264, 0);
    put_floats(out, 32, {r.fourth_per_level, r.fourth_base});
    put_values<float>(out, 60, r.resistances);
    // A single byte at 79, after the resistances at 60 to 75; bytes 76 to 78 stay zero.
    out[79] = r.status_byte;
    put_values<std::int32_t>(out, 80, r.drop_items);
    put_values<float>(out, 112, r.drop_chances);
    const EnemyMoveRecord& m = r.move;
    put_floats(out, 144,
               {m.turn_rate, m.move_factor, m.walk_speed, m.run_speed, m.speed_trim, m.unused, m.trim_up,
                m.trim_down});
    const EnemyHoverRecord& h = r.hover;
    put_floats(
        out, 176,
        {h.hover_height, h.rise_speed, h.sink_speed, h.bob_amplitude, h.bob_step_deg, h.bob_phase_deg});
    put_floats(out, 200, {r.hp_scale, r.attack_scale, r.defence_scale});
    put_floats(out, 216, {r.gold_scale, r.exp_scale});
    // blood_colour goes through a one-element uint32 span because put_ints takes only int32.
    put_values<std::uint32_t>(out, 224, std::span<const std::uint32_t>(&r.blood_colour, 1));
    put_ints(out, 232, {r.default_level});
    return out;
}

std::vector<std::uint8_t> item_bytes(const ItemRecord& r)
{
    std::vector<std::uint8_t> out(184, 0);
    put_field(out, 0, 32, r.name);
    put_ints(out, 32, {r.price, r.value, r.power});
    put_field(out, 52, 24, r.icon_name);
    put_field(out, 76, 108, r.description);
    return out;
}

std::vector<std::uint8_t> game_bytes(const GameRecord& r)
{
    std::vector<std::uint8_t> out(336, 0);
    // The level is stored as one byte; a negative value becomes its two's-complement byte, so -1
    // is stored as 0xFF.
    out[0] = static_cast<std::uint8_t>(r.start_level);
    put_floats(out, 12, {r.fourth_factor});
    put_floats(out, 20, {r.fourth_addend, r.exp_divisor_base, r.exp_bonus_base});
    // The enemy curves take bytes 32 to 55 and enemy_exp takes 64 to 71. The player curves follow
    // from 80, and bytes 56 to 63 stay zero.
    put_curves(out, 32, {r.enemy_hp, r.enemy_attack, r.enemy_defence});
    put_curves(out, 64, {r.enemy_exp});
    put_curves(out, 80, {r.player_hp, r.player_attack, r.player_defence});
    put_curves(out, 112, {r.player_exp_step});
    return out;
}

std::vector<std::uint8_t> eex_bytes(const EexRecord& r)
{
    std::vector<std::uint8_t> out(64, 0);
    put_floats(out, 0, {r.max_hp, r.attack, r.defence, r.fourth, r.gold, r.exp_scale});
    put_ints(out, 24, {r.level});
    return out;
}

// Each caller passes the same record_size as its *_bytes buffer, so table_build neither cuts nor
// pads these images.
template <typename Record>
std::vector<std::uint8_t> build_from(std::uint32_t record_size, std::span<const Record> records,
                                     std::vector<std::uint8_t> (*bytes)(const Record&))
{
    std::vector<std::vector<std::uint8_t>> images;
    for (const Record& record : records)
        images.push_back(bytes(record));
    return table_build(record_size, images);
}

} // namespace

// Each record gets a zero-filled slot of record_size bytes, so a short image is padded and a long
// one cut; with size 64, a 70-byte image keeps its first 64 bytes.
std::vector<std::uint8_t> table_build(std::uint32_t record_size,
                                      std::span<const std::vector<std::uint8_t>> records)
{
    std::vector<std::uint8_t> out;
    le_put_u32(out, 0x12345678);
    le_put_u32(out, 0x9ABCDEF0);
    le_put_u32(out, record_size);
    le_put_u32(out, static_cast<std::uint32_t>(records.size()));
    for (const std::vector<std::uint8_t>& record : records) {
        std::size_t start = out.size();
        out.resize(start + record_size, 0);
        std::copy_n(record.begin(), std::min<std::size_t>(record_size, record.size()), out.begin() + start);
    }
    return out;
}

std::vector<std::uint8_t> cast_table_build(std::span<const CastRecord> records)
{
    return build_from(512, records, cast_bytes);
}

std::vector<std::uint8_t> enemy_table_build(std::span<const EnemyRecord> records)
{
    return build_from(264, records, enemy_bytes);
}

std::vector<std::uint8_t> item_table_build(std::span<const ItemRecord> records)
{
    return build_from(184, records, item_bytes);
}

std::vector<std::uint8_t> game_table_build(const GameRecord& record)
{
    return build_from(336, std::span<const GameRecord>(&record, 1), game_bytes);
}

std::vector<std::uint8_t> eex_table_build(std::span<const EexRecord> records)
{
    return build_from(64, records, eex_bytes);
}

std::vector<std::uint8_t> scene_list_build(std::span<const SceneListRecord> records, std::uint32_t version)
{
    std::vector<std::uint8_t> out;
    le_put_u32(out, version);
    le_put_u32(out, static_cast<std::uint32_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::size_t start = out.size();
        const SceneListRecord& record = records[i];
        le_put_u16(out, static_cast<std::uint16_t>(i));
        le_put_u8(out, record.reverb);
        le_put_u8(out, record.music);
        // The zeros complete the 232-byte record before the texts and the map word are written
        // into it; put_field needs those bytes to exist already.
        le_put_zeros(out, SCENE_RECORD_SIZE - 4);
        put_field(out, start + SCENE_RECORD_PATH_OFFSET, SCENE_RECORD_PATH_SIZE, record.path);
        put_field(out, start + SCENE_RECORD_TITLE_OFFSET, SCENE_RECORD_TITLE_SIZE, record.title);
        // The info text takes bytes 132 to 225, right after the title at 84 to 131.
        put_field(out, start + 132, 94, record.info_text);
        // map_x goes in the low 16 bits and map_y in the high bits, so x 3 and y 2 give 0x00020003
        // at 226 to 229; bytes 230 and 231 stay zero.
        le_patch_u32(out, start + 226, record.map_x | std::uint32_t(record.map_y) << 16);
    }
    return out;
}
