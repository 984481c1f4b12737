// A cast record, an enemy row and a flags word: the input's first 512 bytes are the record, the
// next 264 the row and the next 4 the word, a short input zero-filled. The word's bits 0-4 set the
// game flags that open gated kinds' thinks: the sealed foes' fights, a boss battle and the three
// companions' follow flags; bits 5 and 6 the arena's layout (GF_ARENA_SETUP, 0-3), whose walls the
// arena duellist keeps. The fuzz room's tables are written with the record in the slot
// of the cast it names and the row in that cast's enemy row (row 0 for a cast without one), and
// loaded as the game loads them. The room, which gains a pool of water, then places two actors of
// the cast in it, touching, as a map's cast records place them (two burrowers' heads meet over one
// segment table, whose segments' casts are set up as theirs), spawns one by cast and a child beside
// it, and runs 120 drawn ticks: water, push-out, drawing and the rest of the actors' steps.
// Then the hero turns to the first placed actor and looks for someone to talk to. A record the
// set-up refuses ends its step with the tables' fatal error.
#include "doubles/physics_world.h"
#include "fuzz_world.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene_map.h"
#include "game/g_scn_data.h"
#include "lib/map_writer.h"
#include "lib/packed_writer.h"
#include "lib/table_writer.h"
#include "object/actor/actor_local.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr std::size_t k_cast_size = sizeof(CastInfo);
constexpr std::size_t k_row_size = sizeof(EnemyInfo);
constexpr std::size_t k_flags_size = sizeof(std::uint32_t);
constexpr std::uint32_t k_layout_shift = 5, k_layout_mask = 3;
constexpr const char* k_stem = "fuzz";
constexpr int k_ticks = 120;
constexpr std::int32_t k_level = 5;
const D3DXVECTOR3 k_spawn_at(1.0f, 0.0f, -2.0f);
const D3DXVECTOR3 k_child_offset(0.5f, 0.0f, 0.5f);
// The pool: a water surface 0.45 over the floor round the placed actors.
constexpr float k_pool_half = 2.5f;
constexpr float k_pool_depth = 0.45f;
const MapVec k_placed[] = {{0.0f, 0.0f, 1.0f}, {0.3f, 0.0f, 1.2f}};
// The casts a burrower's head makes its segments of, set up as the segment kinds, so that a placed
// head's segments think, and the second head placed takes their table over.
constexpr struct {
    std::size_t cast;
    std::int32_t kind;
} k_segment_casts[] = {{76, 65}, {77, 66}};

template <typename Record> std::vector<std::uint8_t> record_bytes(const Record& record)
{
    std::vector<std::uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

std::vector<std::uint8_t> input_part(FuzzBytes input, std::size_t from, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size, 0);
    if (input.size() > from)
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(from), std::min(size, input.size() - from),
                    bytes.begin());
    return bytes;
}

// The fuzzed record's slot: the cast number it names, folded into the table. It keeps the slot's
// name, by which the map's cast record finds it.
std::size_t put_name(std::vector<std::uint8_t>& record)
{
    CastInfo cast;
    std::memcpy(&cast, record.data(), sizeof cast);
    const std::size_t slot = static_cast<std::uint32_t>(cast.cast_number) % g_castinfo.size();
    std::memcpy(record.data() + offsetof(CastInfo, name), g_castinfo[slot].name, sizeof cast.name);
    return slot;
}

// The flags word's bits into the game flags, each 0 or 1.
void set_gate_flags(FuzzBytes input)
{
    const std::vector<std::uint8_t> word = input_part(input, k_cast_size + k_row_size, k_flags_size);
    std::uint32_t bits = 0;
    std::memcpy(&bits, word.data(), sizeof bits);
    const auto bit = [&](int i) { return static_cast<std::int32_t>((bits >> i) & 1u); };
    g_play_state.game_flags[GF_SEALED_FOES_OPEN] = bit(0);
    g_play_state.game_flags[GF_BATTLE] = bit(1);
    for (int i = 0; i < ACTOR_ALLY_COUNT; ++i)
        g_play_state.game_flags[GF_ALLY_FOLLOWS + i] = bit(2 + i);
    g_play_state.game_flags[GF_ARENA_SETUP] =
        static_cast<std::int32_t>((bits >> k_layout_shift) & k_layout_mask);
}

// A step that may end in a data error, which ends the input; the error's text, or none when the
// step ran through.
template <typename Step> std::optional<std::string> run_step(Step&& step)
{
    std::optional<std::string> failed;
    try {
        step();
    } catch (const RuntimeError& error) {
        fuzz_check_error(error);
        failed = error.text;
    }
    return failed;
}

// Set-up refuses a kind outside the kind table, unless the cast is the one whose kind it forces.
bool kind_refused(const std::vector<std::uint8_t>& record)
{
    CastInfo cast;
    std::memcpy(&cast, record.data(), sizeof cast);
    return (cast.behaviour_kind < 0 || cast.behaviour_kind >= ACTOR_KIND_COUNT) && cast.cast_number != 123;
}

class CastWorld : public FuzzWorld {
public:
    void Run(FuzzBytes bytes)
    {
        Open({});
        std::vector<std::uint8_t> record = input_part(bytes, 0, k_cast_size);
        const std::size_t slot = put_name(record);
        write_tables(record, input_part(bytes, k_cast_size, k_row_size), slot);
        const char* name = g_castinfo[slot].name;
        std::vector<MapCastDesc> placed;
        for (const MapVec& at : k_placed)
            placed.push_back({.cast_name = std::string(name, strnlen(name, sizeof g_castinfo[slot].name)),
                              .position = at});
        add_file(map_file(FUZZ_WORLD_SCENE_PATH, k_stem, MAP_EXT_CAST, map_cast_bytes(placed)));
        add_pool();
        if (!run_step([] { scn_data_load_tables(); })) {
            set_gate_flags(bytes);
            Play(static_cast<std::int32_t>(slot), kind_refused(record));
        }
        Close();
    }

private:
    // A mesh whose set B is the pool's surface; its loading makes the scene's water mode 1.
    void add_pool()
    {
        const std::vector<QcoTriangle> surface = physics_level(0.0f, k_pool_depth, 1.0f, k_pool_half);
        std::vector<ArchiveSource> files;
        MapObjectDesc pool = physics_mesh_record({.name = "pool", .set_a = surface, .set_b = surface}, files);
        place_meshes({std::move(pool)}, std::move(files));
    }

    // The placed actors, a spawned one and its child, then the ticks; the first error ends it. A
    // refused kind ends the placing with the cast table's error.
    void Play(std::int32_t cast, bool refused)
    {
        const std::optional<std::string> placing = run_step([] { scene_load_cast(k_stem); });
        if (refused && (!placing || placing->find(SCN_CASTINFO_PATH) == std::string::npos)) std::abort();
        if (placing) return;
        GoActor* parent = nullptr;
        if (run_step([&] { parent = actor_spawn_by_cast(cast, k_spawn_at, 90, k_level); })) return;
        if (parent && run_step([&] { actor_spawn_child(*parent, cast, k_child_offset, k_level, 0); })) return;
        if (run_step([&] { Ticks(k_ticks); })) return;
        run_step([] { talk_to_placed(); });
    }

    static void talk_to_placed()
    {
        if (!g_player) return;
        const D3DXVECTOR3 from = actor_position(*g_player);
        g_player->attack_facing = math_atan2f(k_placed[0][2] - from.z, k_placed[0][0] - from.x);
        player_try_talk(*g_player);
    }

    // The room's own tables with the input in place, and the other tables as small valid files.
    void write_tables(const std::vector<std::uint8_t>& record, const std::vector<std::uint8_t>& row,
                      std::size_t cast)
    {
        std::vector<std::vector<std::uint8_t>> casts;
        for (const CastInfo& info : g_castinfo)
            casts.push_back(record_bytes(info));
        for (const auto& segment : k_segment_casts) {
            CastInfo info = g_castinfo.at(segment.cast);
            info.behaviour_kind = segment.kind;
            info.spawn_type = ACTOR_SPAWN_ENEMY;
            casts[segment.cast] = record_bytes(info);
        }
        casts[cast] = record;
        std::vector<std::vector<std::uint8_t>> rows;
        for (const EnemyInfo& info : g_enemyinfo)
            rows.push_back(record_bytes(info));
        const EnemyInfo* fuzzed_row = actor_enemy_row(static_cast<std::int32_t>(cast));
        rows[fuzzed_row ? static_cast<std::size_t>(fuzzed_row - g_enemyinfo.data()) : 0] = row;
        const ItemRecord items[] = {{.name = "herb"}};
        const EexRecord eex[] = {{.max_hp = 10}};
        const std::pair<const char*, std::vector<std::uint8_t>> tables[] = {
            {SCN_CASTINFO_PATH, table_build(k_cast_size, casts)},
            {SCN_ENEMYINFO_PATH, table_build(k_row_size, rows)},
            {SCN_INVINFO_PATH, item_table_build(items)},
            {SCN_GAMEINFO_PATH, game_table_build({})},
            {SCN_EEX_PATH, eex_table_build(eex)},
        };
        for (const auto& [path, table] : tables)
            add_file({path, packed_build(table)});
    }
};

const FuzzSetUp g_set_up{fuzz_prepare_room<CastWorld>};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_room<CastWorld>().Run(FuzzBytes(data, size));
    return 0;
}
