/*
 * Loads the music and sound-effect tables from text into fixed global arrays, and loads and plays
 * effects by id through the audio manager. Both tables pass through one tokenizer that cuts the
 * text into lines of columns; per-line adders then check the limits and fill records. An effect
 * record holds its bare WAV name until its first load, which turns the name into an archive path
 * and sets LOADED or FAILED; both flags last until the table is cleared. Every play call goes
 * through sound_ready, so the effects switch, the bounds check and the load-on-demand apply to
 * each of them.
 */
#include "game/g_sound.h"

#include "core/errors.h"
#include "core/file.h"
#include "core/vfs.h"
#include "game/g_scene.h"
#include "game/g_settings.h"
#include "lowlv/audio/audio_dsound.h"
#include "lowlv/audio/audio_mgr.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

BgmEntry g_bgm_table[SOUND_BGM_CAPACITY];
std::int32_t g_bgm_count = 0;
SoundGroupDef g_sound_table[SOUND_EFFECT_CAPACITY];
std::int32_t g_sound_count = 0;

namespace {

constexpr std::string_view k_delimiters = " \t\r:/.,-";
constexpr std::size_t k_effect_columns = 13;

using SoundTableLine = std::vector<std::string_view>;

// The text up to its first NUL, cut into lines of columns. A line feed is no delimiter: a token
// that begins with one ends the line, as does a token beginning with ';' (a comment to the line
// feed), while a token that merely holds a line feed stays one column.
std::vector<SoundTableLine> sound_table_lines(const std::vector<std::uint8_t>& bytes)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text = text.substr(0, text.find('\0'));
    // Starts with one open line so the first tokens have somewhere to go; lines that end up empty
    // are skipped by the adders.
    std::vector<SoundTableLine> lines(1);
    std::size_t position = 0;
    while ((position = text.find_first_not_of(k_delimiters, position)) != std::string_view::npos) {
        if (text[position] == '\n' || text[position] == ';') {
            std::size_t line_end = text.find('\n', position);
            // A ';' or LF token with no line feed after it ends the whole scan, so a trailing
            // comment is dropped.
            if (line_end == std::string_view::npos) break;
            lines.emplace_back();
            position = line_end + 1;
            continue;
        }
        // find_first_of gives npos for a final token; the min turns that into the text's end.
        std::size_t end = std::min(text.find_first_of(k_delimiters, position), text.size());
        lines.back().push_back(text.substr(position, end - position));
        position = end;
    }
    return lines;
}

// Leading blanks and a sign accepted, stops at the first non-digit; no digits give 0.
std::int32_t sound_column_int(std::string_view column)
{
    // The view is copied into a std::string because strtoll needs a NUL-terminated string;
    // out-of-range values clamp, so "99999999999" gives INT_MAX.
    long long value = std::strtoll(std::string(column).c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Stops at the first character that cannot continue the number; none gives 0.
float sound_column_float(std::string_view column)
{
    return static_cast<float>(std::strtod(std::string(column).c_str(), nullptr));
}

void sound_copy_name(char* out, std::size_t size, std::string_view name)
{
    // The name must be shorter than size so a terminator remains, and both callers check its
    // length first.
    std::memset(out, 0, size);
    std::memcpy(out, name.data(), name.size());
}

// Flag columns are true when their integer is not 0.
void sound_set_flag(std::uint32_t& flags, std::uint32_t flag, std::string_view text)
{
    flags = sound_column_int(text) != 0 ? flags | flag : flags & ~flag;
}

void sound_set_effect_column(SoundGroupDef& def, std::size_t column, std::string_view text)
{
    switch (column) {
    case 1:
        sound_copy_name(def.wav_path, sizeof def.wav_path, text);
        break;
    case 2:
        // This column replaces the whole buffer_flags value rather than setting one bit.
        def.buffer_flags = sound_column_int(text) != 0 ? SOUND_BUFFER_3D : SOUND_BUFFER_PLAIN;
        break;
    case 3:
        sound_set_flag(def.flags, SOUND_GROUP_LOOP, text);
        break;
    case 4:
        sound_set_flag(def.flags, SOUND_GROUP_SINGLE, text);
        break;
    case 5:
        def.voice_count = static_cast<std::uint32_t>(sound_column_int(text));
        break;
    case 6:
        sound_set_flag(def.flags, SOUND_GROUP_PRELOAD, text);
        break;
    case 7:
        sound_set_flag(def.flags, SOUND_GROUP_KEEP, text);
        break;
    case 8:
        def.min_play_ms = static_cast<std::uint32_t>(sound_column_int(text));
        break;
    case 9:
        def.min_distance = sound_column_float(text);
        break;
    case 10:
        def.max_distance = sound_column_float(text);
        break;
    case 11:
        sound_set_flag(def.flags, SOUND_GROUP_SOFTWARE, text);
        break;
    case 12:
        sound_set_flag(def.flags, SOUND_GROUP_TRY_HARDWARE, text);
        break;
    default:
        break;
    }
}

void sound_add_bgm_line(const SoundTableLine& columns)
{
    // Lines with fewer than two columns, including empty and comment lines, are skipped; once 40
    // entries are held, every later line is dropped.
    if (columns.size() < 2 || g_bgm_count == SOUND_BGM_CAPACITY) return;
    // A 16-character name leaves no room for the terminator.
    if (columns[1].size() >= SOUND_BGM_NAME_SIZE) return;
    BgmEntry& entry = g_bgm_table[g_bgm_count++];
    entry.id = static_cast<std::uint32_t>(sound_column_int(columns[0]));
    sound_copy_name(entry.name, sizeof entry.name, columns[1]);
}

void sound_add_effect_line(const SoundTableLine& columns)
{
    if (columns.empty()) return;
    std::int32_t id = sound_column_int(columns[0]);
    // An id outside 0..511, including text that does not parse to a number and so gives 0 only
    // when it has no digits, skips the line.
    if (id < 0 || id >= SOUND_EFFECT_CAPACITY) return;
    if (columns.size() > 1 && columns[1].size() > SOUND_WAV_NAME_MAX) return;
    SoundGroupDef& def = g_sound_table[id];
    def.index = static_cast<std::uint32_t>(id);
    // With lines for ids 3 and 10 only, the count becomes 11 and ids 0-2 and 4-9 stay zeroed.
    g_sound_count = std::max(g_sound_count, id + 1);
    // Columns past 12 are ignored, and columns a line lacks keep what an earlier line with the
    // same id wrote.
    for (std::size_t column = 1; column < std::min(columns.size(), k_effect_columns); ++column)
        sound_set_effect_column(def, column, columns[column]);
}

void sound_clear_bgm_table()
{
    std::fill(std::begin(g_bgm_table), std::end(g_bgm_table), BgmEntry{});
    g_bgm_count = 0;
}

void sound_clear_effect_table()
{
    // Zeroing also drops LOADED and FAILED, so a reloaded table loads its effects afresh.
    std::fill(std::begin(g_sound_table), std::end(g_sound_table), SoundGroupDef{});
    g_sound_count = 0;
}

// True when the effect is loaded, or effects are on and it loads now.
bool sound_ready(std::int32_t id)
{
    if (id < 0 || id >= g_sound_count) return false;
    if (g_sound_table[id].flags & SOUND_GROUP_LOADED) return true;
    // With effects off, an effect that is not loaded yet is not loaded here.
    return g_play_effect && SUCCEEDED(sound_load_effect(id));
}

bool sound_loops(std::int32_t id)
{
    // Has no bounds check, so callers use it only after sound_ready succeeds.
    return (g_sound_table[id].flags & SOUND_GROUP_LOOP) != 0;
}

} // namespace

void sound_load_bgm_table()
{
    std::vector<std::uint8_t> bytes;
    HRESULT result = file_read_whole(SOUND_BGM_TABLE_PATH, bytes);
    if (FAILED(result)) err_raise_code(result, SOUND_BGM_TABLE_PATH, ERR_HERE);
    // Runs after the read has succeeded, so the table then holds only this file's lines.
    sound_clear_bgm_table();
    for (const SoundTableLine& columns : sound_table_lines(bytes))
        sound_add_bgm_line(columns);
}

void sound_load_effect_table()
{
    std::vector<std::uint8_t> bytes;
    HRESULT result = vfs_read_entry(SOUND_EFFECT_TABLE_PATH, bytes);
    if (FAILED(result)) err_raise_code(result, SOUND_EFFECT_TABLE_PATH, ERR_HERE);
    sound_clear_effect_table();
    for (const SoundTableLine& columns : sound_table_lines(bytes))
        sound_add_effect_line(columns);
}

void sound_free_tables()
{
    sound_clear_bgm_table();
    sound_clear_effect_table();
}

HRESULT sound_load_effect(std::int32_t id)
{
    if (id < 0 || id >= g_sound_count) return E_FAIL;
    SoundGroupDef& def = g_sound_table[id];
    // A failure is not retried until the table is cleared.
    if (def.flags & SOUND_GROUP_FAILED) return E_FAIL;
    // The name becomes the path only once.
    if (def.flags & SOUND_GROUP_LOADED) return S_OK;
    // The name is copied out first because snprintf must not read from the buffer it writes; "hit"
    // becomes "data\wave\effect\hit.wav".
    char name[sizeof def.wav_path];
    std::memcpy(name, def.wav_path, sizeof name);
    std::snprintf(def.wav_path, sizeof def.wav_path, "data\\wave\\effect\\%.*s.wav",
                  static_cast<int>(SOUND_WAV_NAME_MAX), name);
    // Reverb is taken as it stands at load time; later changes do not affect effects that are
    // already loaded.
    if (g_reverb) def.flags |= SOUND_GROUP_EAX;
    // Ids at or above the manager's group count have no group and never play.
    SoundGroup* group = audio_group(static_cast<std::uint32_t>(id));
    if (!group) {
        def.flags |= SOUND_GROUP_FAILED;
        return E_FAIL;
    }
    HRESULT result = audio_group_load(*group, g_ds, def);
    if (FAILED(result)) {
        def.flags |= SOUND_GROUP_FAILED;
        return result;
    }
    // LOADED is set only after the group load succeeds, so a failed load leaves just FAILED.
    def.flags |= SOUND_GROUP_LOADED;
    return S_OK;
}

void sound_preload()
{
    if (!g_ds) {
        g_play_effect = 0;
        return;
    }
    if (!g_play_effect) return;
    for (std::int32_t id = 0; id < g_sound_count; ++id) {
        // The FX capability is cleared on every record, not just the preloaded ones, so later
        // on-demand loads lack it too.
        g_sound_table[id].buffer_flags &= ~DSBCAPS_CTRLFX;
        // The result is not needed here, because a failure stays recorded in the record's FAILED
        // flag.
        if (g_sound_table[id].flags & SOUND_GROUP_PRELOAD) sound_load_effect(id);
    }
}

void sound_reload_effect(std::int32_t id)
{
    sound_ready(id);
}

void sound_play(std::int32_t id, std::int32_t volume)
{
    if (!sound_ready(id)) return;
    audio_play_effect(static_cast<std::uint32_t>(id), sound_loops(id), volume);
}

void sound_play_at(std::int32_t id, float x, float y, float z)
{
    if (!sound_ready(id)) return;
    audio_play_effect_at(D3DVECTOR{x, y, z}, static_cast<std::uint32_t>(id), sound_loops(id));
}

void sound_play_from_actor(std::int32_t id, std::int32_t actor_key, float /*angle_offset*/)
{
    if (!sound_ready(id)) return;
    // The effect is readied before the actor lookup, so it may load even when no actor has the
    // key.
    GoActor* actor = scene_find_actor(actor_key);
    if (!actor) return;
    if (g_sound_table[id].buffer_flags & DSBCAPS_CTRL3D)
        actor_play_sound(*actor, id);
    else
        sound_play(id, AUDIO_VOLUME_MAX);
}

void sound_stop(std::int32_t id, std::int32_t time_ms)
{
    // Nothing is checked or loaded here; the id goes straight to the manager as a group index.
    if (g_play_effect) audio_fade_group(static_cast<std::uint32_t>(id), time_ms);
}
