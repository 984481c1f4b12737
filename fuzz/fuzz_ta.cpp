// The time-attack records "record.ta" and "record.ta2" in the user folder. With bit 0 of the
// first byte clear the rest of the bytes are both files as stored; with it set they are both
// tables, cut or padded to their size, which the target writes behind a valid header and CRC
// scrambled with a seed from the first byte, so mutations reach the values. The tables are read,
// written back and read again, which must give the same tables. The arena list's lines show the
// read times, each within its line.
#include "core/maths.h"
#include "core/userdir.h"
#include "fuzz_common.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "lib/archive_writer.h"
#include "lib/ta_writer.h"
#include "object/wnd/go_wndzzz_local.h"
#include "platform/impl/host_path.h"

#include <cstring>
#include <span>
#include <vector>

namespace {

void put_user_file(const char* name, std::span<const std::uint8_t> bytes)
{
    if (!tools_write_file(host_path_from_windows(sys_user_file_path(name)), bytes)) std::abort();
}

// The file of a table made from the bytes, cut or padded with zeros to the table's size.
std::vector<std::uint8_t> valid_file(FuzzBytes bytes, std::size_t table_size, std::uint32_t seed)
{
    std::vector<std::uint8_t> table(bytes.begin(), bytes.begin() + std::min(bytes.size(), table_size));
    table.resize(table_size);
    return record_file_bytes(table, seed);
}

// Every time of the three columns, as the title's arena list lays them out.
void show_arena_list()
{
    const std::uint8_t clears = g_game_clear_flag;
    g_game_clear_flag = 3;
    LboardLines lines;
    lboard_build_lines(nullptr, 1.0f, lines);
    g_game_clear_flag = clears;
    if (lines.count < TIMEATTACK_ARENA_COUNT * 4) std::abort();
    for (const LboardLine& line : std::span(lines.lines, static_cast<std::size_t>(lines.count)))
        if (!std::memchr(line.text, 0, sizeof line.text)) std::abort();
}

template <typename Table> bool same(const Table& a, const Table& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    math_rand_seed();
    const FuzzBytes bytes(data + 1, size - 1);
    if (data[0] & 1) {
        const std::uint32_t seed = data[0] >> 1;
        put_user_file("record.ta", valid_file(bytes, sizeof(TimeAttackTable), seed));
        put_user_file("record.ta2", valid_file(bytes, sizeof(StoryTimeTable), seed));
    } else {
        put_user_file("record.ta", bytes);
        put_user_file("record.ta2", bytes);
    }
    ta_read_records();
    ta_read_records2();
    show_arena_list();
    ta_keep_time(g_ta_records.entries[ta_index(2, 15)].best_ms, 61234);
    const TimeAttackTable records = g_ta_records;
    const StoryTimeTable story = g_ta_story_times;
    ta_write_records();
    ta_write_records2();
    g_ta_records = {};
    g_ta_story_times = {};
    ta_read_records();
    ta_read_records2();
    if (!same(records, g_ta_records) || !same(story, g_ta_story_times)) std::abort();
    return 0;
}
