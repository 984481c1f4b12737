/*
 * Loads the game's data tables and the scene list from data files into globals and answers lookups
 * on them. Each table file starts with a header whose record size must equal the record type's
 * size and whose count must fit the remaining bytes; float fields are then clamped to finite
 * ranges, so later code never meets NaN or infinities from the files. The scene list has its own
 * version header, and each entry's text is rewritten to "path: title". scn_data_load_tables and
 * scn_data_load_scene_list must run before the lookups, which raise on a bad index, and
 * scn_data_free empties every global.
 */
#include "game/g_scn_data.h"

#include "core/errors.h"
#include "core/text.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_status_block.h"
#include "scenegraph/data_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <span>

std::vector<CastInfo> g_castinfo;
std::vector<EnemyInfo> g_enemyinfo;
std::array<InvInfo, SCN_ITEM_CAPACITY> g_invinfo;
GameInfo g_gameinfo;
std::vector<EexInfo> g_eexinfo;
std::vector<SceneEntry> g_scene_list;

namespace {

// The first two words are not read; a record size different from the record type's size raises
// ERR_UNMATCHED_VERSION.
struct TableHeader {
    std::uint32_t unchecked[2];
    std::uint32_t record_size;
    std::uint32_t count;
};
static_assert(sizeof(TableHeader) == 16);

// The version must be 0, and count entries must follow.
struct SceneListHeader {
    std::uint32_t version;
    std::uint32_t count;
};
static_assert(sizeof(SceneListHeader) == 8);

// `count` records from the reader, or a throw naming `name` when the data holds fewer.
template <typename Record>
std::vector<Record> read_records(ByteReader& reader, std::uint32_t count, const char* name)
{
    // The check comes before the vector is sized, so a huge count in a short file raises instead
    // of allocating that many records.
    if (!reader.Has(count, sizeof(Record))) err_raise_code(ERR_BROKEN_DATA, name, ERR_HERE);
    std::vector<Record> records(count);
    reader.Read(records.data(), records.size() * sizeof(Record));
    return records;
}

template <typename Record> std::vector<Record> load_table(const char* path)
{
    DataFile file;
    HRESULT result = file.Load(path);
    // The load's own failure code is what gets raised.
    if (FAILED(result)) err_raise_code(result, path, ERR_HERE);
    ByteReader reader(file.Bytes());
    TableHeader header;
    if (!reader.Read(header)) err_raise_code(ERR_BROKEN_DATA, path, ERR_HERE);
    if (header.record_size != sizeof(Record)) err_raise_code(ERR_UNMATCHED_VERSION, path, ERR_HERE);
    return read_records<Record>(reader, header.count, path);
}

void load_items()
{
    std::vector<InvInfo> items = load_table<InvInfo>(SCN_INVINFO_PATH);
    // More items than the fixed array holds raise ERR_OVERFLOW; fewer leave the remaining slots
    // zeroed by the reset below.
    if (items.size() > g_invinfo.size()) err_raise_code(ERR_OVERFLOW, SCN_INVINFO_PATH, ERR_HERE);
    g_invinfo = {};
    std::copy(items.begin(), items.end(), g_invinfo.begin());
}

void load_game_data()
{
    std::vector<GameInfo> records = load_table<GameInfo>(SCN_GAMEINFO_PATH);
    // An empty game-data table raises, and only the first record is used.
    if (records.empty()) err_raise_code(ERR_UNSUPPORTED_FORMAT, SCN_GAMEINFO_PATH, ERR_HERE);
    g_gameinfo = records.front();
}

// The first single-byte `c` from `text` on (never a trail byte), or null.
const char* find_single_byte(const char* text, char c)
{
    // After a lead byte the next byte is skipped, so a trail byte equal to c is never returned; a
    // lead byte just before the terminator ends the scan.
    for (; *text; ++text) {
        if (*text == c) return text;
        if (sys_is_lead_byte(*text) && !*++text) break;
    }
    return nullptr;
}

void build_display_name(SceneEntry& scene)
{
    // Backslashes become slashes and the title is appended: path "s_10\s_1010\" with title
    // "Forest" becomes "s_10/s_1010/: Forest", cut to fit the text field. The path was checked for
    // a terminator before this call.
    char path[SCENE_PATH_SIZE];
    std::memcpy(path, scene.path, sizeof path);
    for (const char* p = find_single_byte(path, '\\'); p; p = find_single_byte(p + 1, '\\'))
        path[p - path] = '/';
    // The title may fill its field with no terminator, so its length is bounded by the field and
    // printed with %.*s.
    const int title_length = static_cast<int>(strnlen(scene.text, sizeof scene.text));
    char joined[SCENE_PATH_SIZE + 2 + SCENE_TEXT_SIZE];
    std::snprintf(joined, sizeof joined, "%s: %.*s", path, title_length, scene.text);
    // Cleared so every byte after the new text is zero.
    std::memset(scene.text, 0, sizeof scene.text);
    sys_copy_string(scene.text, joined, sizeof scene.text);
}

// The record at `index`, or a throw naming the table's file.
template <typename Table>
const typename Table::value_type& checked_record(const Table& table, int index, const char* name)
{
    // A negative index or one past the end raises ERR_OVERFLOW naming the table's file.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        err_raise_code(ERR_OVERFLOW, name, ERR_HERE);
    return table[static_cast<std::size_t>(index)];
}

// What Hard and Nightmare add to an eex type.
struct EexDifficulty {
    float hard_hp_factor;
    float nightmare_hp_factor;
    float attack_bonus;
    float defence_bonus;
};

// Types 0, 4 and 6 have their own values; every other type gets the default.
const EexDifficulty& eex_difficulty(int type)
{
    static constexpr EexDifficulty k_type0 = {1.5f, 2.0f, 5.0f, 0.0f};
    static constexpr EexDifficulty k_type4 = {1.25f, 1.5f, 3.0f, -1.0f};
    static constexpr EexDifficulty k_type6 = {1.25f, 1.5f, 5.0f, 0.0f};
    static constexpr EexDifficulty k_other = {1.25f, 1.5f, 0.0f, 0.0f};
    switch (type) {
    case 0:
        return k_type0;
    case 4:
        return k_type4;
    case 6:
        return k_type6;
    default:
        return k_other;
    }
}

// The enemies' experience reward at `level` (on the line from level 1 to the last level), weighed
// by 2^((scale - 50) / 20).
float eex_experience(float scale, std::int32_t level)
{
    const LevelCurve& curve = g_gameinfo.enemy_exp;
    // In float: a level read from the file may be the lowest integer, where `level - 1` overflows.
    const float t = (static_cast<float>(level) - 1.0f) / static_cast<float>(PLAY_LEVEL_MAX - 1);
    // The reward runs in a straight line from curve.first at level 1 to curve.last at
    // PLAY_LEVEL_MAX.
    const float reward = curve.first + (curve.last - curve.first) * t;
    // A scale of 50 weighs the reward by 1 and a scale of 70 by 2, so level 1 with curve.first 10
    // and scale 70 gives 20, floored to a whole number.
    return std::floor(std::pow(2.0f, (scale - 50.0f) / 20.0f) * reward);
}

// The file's value may lie beyond what an integer holds, where a plain conversion is undefined.
std::int32_t whole_gold(float value)
{
    // NaN gives 0, values at or past ±2^31 give the int limits, and the rest truncate toward zero,
    // so 12.9 becomes 12.
    if (std::isnan(value)) return 0;
    constexpr float k_limit = 2147483648.0f; // 2^31
    if (value >= k_limit) return std::numeric_limits<std::int32_t>::max();
    if (value < -k_limit) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Clamps a contiguous array of floats in place.
void make_finite(std::span<float> values, float limit = SCN_VALUE_LIMIT)
{
    for (float& value : values)
        value = scn_data_finite(value, limit);
}

// Clamps scattered fields in place through their addresses.
void make_finite(std::initializer_list<float*> values, float limit = SCN_VALUE_LIMIT)
{
    for (float* value : values)
        *value = scn_data_finite(*value, limit);
}

} // namespace

// NaN becomes 0; infinities and large values clamp to ±limit.
float scn_data_finite(float value, float limit)
{
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, -limit, limit);
}

void scn_data_make_finite(EexInfo& row)
{
    make_finite({&row.max_hp, &row.attack, &row.defence, &row.fourth});
    // After clamping, max HP is at least 1, so a NaN in the file ends as 1.
    row.max_hp = std::max(row.max_hp, 1.0f);
    make_finite({&row.exp_scale}, SCN_SCALE_LIMIT);
}

void scn_data_make_finite(CastInfo& row)
{
    make_finite({&row.hit_radius, &row.body_radius, &row.foot_height, &row.shadow_size, &row.view_radius,
                 &row.hover_height, &row.walk_speed, &row.second_speed, &row.jump_speed, &row.hit_height,
                 &row.hit_half_height});
}

void scn_data_make_finite(EnemyInfo& row)
{
    make_finite({&row.fourth_per_level, &row.fourth_base});
    make_finite(row.resistances);
    make_finite(row.drop_chances);
    const auto finite = [](float value) { return scn_data_finite(value); };
    // The move and hover groups go through scn_data_map_floats, with every float clamped to the
    // value limit.
    row.move = scn_data_map_floats(row.move, finite);
    row.hover = scn_data_map_floats(row.hover, finite);
    make_finite({&row.hp_scale, &row.attack_scale, &row.defence_scale, &row.gold_scale, &row.exp_scale},
                SCN_SCALE_LIMIT);
}

void scn_data_load_tables()
{
    // Each table is clamped right after it loads; a raise partway through leaves the tables loaded
    // before it replaced.
    g_castinfo = load_table<CastInfo>(SCN_CASTINFO_PATH);
    for (CastInfo& row : g_castinfo)
        scn_data_make_finite(row);
    g_enemyinfo = load_table<EnemyInfo>(SCN_ENEMYINFO_PATH);
    for (EnemyInfo& row : g_enemyinfo)
        scn_data_make_finite(row);
    load_items();
    load_game_data();
    g_eexinfo = load_table<EexInfo>(SCN_EEX_PATH);
    for (EexInfo& row : g_eexinfo)
        scn_data_make_finite(row);
}

void scn_data_load_scene_list()
{
    g_scene_list.clear();
    DataFile file;
    HRESULT result = file.Load(SCN_SCENE_LIST_PATH);
    // A missing scene list leaves the list empty without an error; any other load failure raises.
    if (result == ERR_OPEN_FILE) return;
    if (FAILED(result)) err_raise_code(result, SCN_SCENE_LIST_NAME, ERR_HERE);
    ByteReader reader(file.Bytes());
    SceneListHeader header;
    if (!reader.Read(header)) err_raise_code(ERR_BROKEN_DATA, SCN_SCENE_LIST_NAME, ERR_HERE);
    if (header.version != 0) err_raise_code(ERR_UNMATCHED_VERSION, SCN_SCENE_LIST_NAME, ERR_HERE);
    std::vector<SceneEntry> scenes = read_records<SceneEntry>(reader, header.count, SCN_SCENE_LIST_NAME);
    for (SceneEntry& scene : scenes) {
        // Every later reader formats the path as a terminated text.
        if (!std::memchr(scene.path, '\0', sizeof scene.path))
            err_raise_code(ERR_BROKEN_DATA, SCN_SCENE_LIST_NAME, ERR_HERE);
        build_display_name(scene);
    }
    // Set only after every entry has passed, so a raise partway leaves the list empty from the
    // clear above.
    g_scene_list = std::move(scenes);
}

const CastInfo& scn_data_cast(int index)
{
    return checked_record(g_castinfo, index, SCN_CASTINFO_PATH);
}

const EnemyInfo& scn_data_enemy(int index)
{
    return checked_record(g_enemyinfo, index, SCN_ENEMYINFO_PATH);
}

const InvInfo& scn_data_item(int index)
{
    return checked_record(g_invinfo, index, SCN_INVINFO_PATH);
}

const SceneEntry& scn_data_scene(int index)
{
    return checked_record(g_scene_list, index, SCN_SCENE_LIST_NAME);
}

bool scn_data_in_scene(const char* folder)
{
    const std::int32_t id = g_play_state.scene_id;
    // An out-of-range scene id gives false here instead of raising, unlike scn_data_scene.
    if (id < 0 || static_cast<std::size_t>(id) >= g_scene_list.size()) return false;
    return sys_names_equal(g_scene_list[static_cast<std::size_t>(id)].path, folder);
}

void scn_data_eex_params(StatusBlock& status, int type)
{
    const EexInfo& record = checked_record(g_eexinfo, type, SCN_EEX_PATH);
    status.max_hp = record.max_hp;
    status.atk = record.attack;
    status.def = record.defence;
    status.luck = record.fourth;
    status.exp = eex_experience(record.exp_scale, record.level);
    status.gold = whole_gold(record.gold);
    status.level = record.level;

    // Difficulty 1 uses the hard HP factor and anything above it the nightmare factor: type 0 with
    // 100 HP at difficulty 2 gets 200 HP and +5 attack.
    const std::int32_t difficulty = play_flag(GF_DIFFICULTY);
    if (difficulty > 0) {
        const EexDifficulty& change = eex_difficulty(type);
        status.max_hp *= difficulty == 1 ? change.hard_hp_factor : change.nightmare_hp_factor;
        status.atk += change.attack_bonus;
        status.def += change.defence_bonus;
    }
    // The very-easy cut applies after the difficulty changes, and current HP is set to the final
    // maximum.
    if (play_flag(GF_VERY_EASY) != 0) status.max_hp *= 0.75f;
    status.hp = status.max_hp;
}

void scn_data_free()
{
    // Swapping with empty vectors gives the memory back, which clear() does not.
    std::vector<CastInfo>().swap(g_castinfo);
    std::vector<EnemyInfo>().swap(g_enemyinfo);
    // The fixed-size item array and the game data are reset to zero instead of being freed.
    g_invinfo = {};
    g_gameinfo = {};
    std::vector<EexInfo>().swap(g_eexinfo);
    std::vector<SceneEntry>().swap(g_scene_list);
}

const SceneEntry* scn_data_find_scene(const char* path)
{
    // A longer folder cannot equal a path that is terminated within its field.
    if (std::strlen(path) >= SCENE_PATH_SIZE) return nullptr;
    char folder[SCENE_PATH_SIZE + 1];
    std::strcpy(folder, path);
    // The copy is put in folder form by path_make_dir before it is compared with the list's paths.
    path_make_dir(folder, sizeof folder);
    for (const SceneEntry& scene : g_scene_list) {
        if (sys_names_equal(scene.path, folder)) return &scene;
    }
    return nullptr;
}

void scene_script_path(const char* scene_path, char* out, std::size_t size)
{
    // Keeps the last non-empty folder name: "s_10\s_1010\" leaves name at "s_1010\", which is then
    // cut at its backslash to "s_1010".
    const char* name = scene_path;
    for (const char* p = find_single_byte(scene_path, '\\'); p; p = find_single_byte(p + 1, '\\')) {
        if (p[1]) name = p + 1;
    }
    // A zero-sized buffer receives nothing.
    if (size == 0) return;
    sys_copy_string(out, name, size);
    if (const char* cut = find_single_byte(out, '\\')) out[cut - out] = '\0';
}
