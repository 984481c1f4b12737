// The boss command and the bosses' Init in the fuzz room: an event script of the input's code words
// runs in one of the boss arenas, where its boss commands make, move, turn, fade and kill the
// arena's boss from the input's model variant, for 120 whole ticks, every fourth drawn. Byte 0
// chooses the place: bits 0-2 the arena (the arena table's folders in its order), bits 3-4 the
// model variant (the demo's, few points, no ranges, no named nodes); bit 5 is spare. With bit 6 set
// the run lasts 480 whole ticks, long enough for GoBoss3's phase change to wake it (450 ticks) and
// for GoBoss7's flame pass and ball, whose coverage a shorter run loses. With bit 7 set, byte 1
// gives the boss a starting HP, byte 1 / 255 of its maximum, set once the creation command has made
// it; below 1 its first live part also takes 1 damage, so that a class whose defeat starts in its
// damage step takes that road. The rest (from byte 1, or byte 2 with bit 7) is action 0's code, as
// the event-script target takes it. A boss whose models the arena has not (a class without demo
// models) is not made, as in the game. The arena holds the models of the meshes its boss makes
// (GoBoss2's bridge tiles), and GoBoss2's and GoBoss3's the statue their commands move.
#include "doubles/boss_world.h"
#include "fuzz_world.h"
#include "game/g_scn_data.h"
#include "lib/map_writer.h"
#include "lib/packed_writer.h"
#include "object/boss/boss_local.h"

#include <optional>
#include <utility>

namespace {

constexpr int k_ticks = 120;
constexpr int k_long_ticks = 480;
constexpr std::uint8_t k_long_run_bit = 0x40;
constexpr int k_draw_every = 4;
constexpr std::uint8_t k_arena_bits = 0x07;
constexpr int k_variant_shift = 3;
constexpr std::uint8_t k_variant_bits = 0x03;
constexpr std::uint8_t k_start_hp_bit = 0x80;
constexpr float k_start_hp_steps = 255.0f;
constexpr std::size_t k_eex_rows = 13;
constexpr float k_boss_hp = 5000.0f;
constexpr BossModelVariant k_variants[] = {BossModelVariant::demo, BossModelVariant::few_points,
                                           BossModelVariant::no_ranges, BossModelVariant::no_nodes};

// The room's scenes and after them the arenas.
std::vector<SceneListRecord> arena_scenes(const std::vector<std::string>& folders)
{
    std::vector<SceneListRecord> scenes = fuzz_world_scenes();
    for (const std::string& folder : folders)
        scenes.push_back({.path = folder, .title = "arena"});
    return scenes;
}

// The models of every class whose arena the folder is, and the script.
std::vector<ArchiveSource> arena_files(const std::string& folder, BossModelVariant variant, FuzzBytes code)
{
    std::vector<ArchiveSource> files = {
        {std::string(HARNESS_SCRIPT_PATH) + ".z", packed_build(fuzz_world_code_script(code))}};
    for (const BossArenaRow& row : boss_arena_rows()) {
        if (folder != row.folder) continue;
        for (const DemoModelFile& file : boss_world_models(row.class_code, variant))
            for (ArchiveSource& packed : demo_model_archive_files(file))
                files.push_back(std::move(packed));
        for (ArchiveSource& file : demo_boss_mesh_files(row.class_code))
            files.push_back(std::move(file));
    }
    return files;
}

// The live boss of the arena's classes; null while none is made.
GoBoss* arena_boss(const std::string& folder)
{
    for (const BossArenaRow& row : boss_arena_rows())
        if (folder == row.folder)
            if (GoBoss* boss = boss_first_live_of(row.class_code)) return boss;
    return nullptr;
}

// The boss's HP set to the fraction of its maximum; below 1 its first live part takes 1 damage.
void set_start_hp(GoBoss& boss, float fraction)
{
    boss.status.hp = fraction * boss.status.max_hp;
    if (boss.status.hp >= 1.0f) return;
    for (const ObjHandle<GoXx>& slot : boss.Parts())
        if (GoXx* part = boss_live_part(slot)) {
            part->area<HitChain>().damage_taken = 1.0f;
            return;
        }
}

class BossWorld : public FuzzWorld {
    // The statue of the arena whose boss's commands move one.
    void place_statue(const std::string& folder)
    {
        const struct {
            const char* folder;
            const char* model;
            const char* name;
            MapVec at;
        } statues[] = {{demo_boss_gate(DEMO_BOSS2_ARENA_SCENE).arena_path, DEMO_BOSS2_STATUE_MODEL,
                        DEMO_BOSS2_STATUE, DEMO_BOSS2_STATUE_POSITION},
                       {demo_boss_gate(DEMO_BOSS3_ARENA_SCENE).arena_path, DEMO_BOSS3_STATUE_MODEL,
                        DEMO_BOSS3_STATUE, DEMO_BOSS3_STATUE_POSITION}};
        for (const auto& statue : statues)
            if (folder == statue.folder)
                place_meshes({{.model_path = statue.model, .position = statue.at, .name = statue.name}},
                             map_object_model_files(statue.model, 0.5f));
    }

public:
    void Run(FuzzBytes bytes)
    {
        static const std::vector<std::string> folders = boss_world_arena_folders();
        const std::size_t arena = (bytes[0] & k_arena_bits) % folders.size();
        const BossModelVariant variant = k_variants[(bytes[0] >> k_variant_shift) & k_variant_bits];
        const auto scene = static_cast<std::int32_t>(fuzz_world_scenes().size() + arena);
        std::optional<float> start_hp;
        if ((bytes[0] & k_start_hp_bit) != 0 && bytes.size() > 1)
            start_hp = static_cast<float>(bytes[1]) / k_start_hp_steps;
        Open(arena_files(folders[arena], variant, bytes.subspan(start_hp ? 2 : 1)), arena_scenes(folders),
             scene);
        place_statue(folders[arena]);
        EexInfo row{};
        row.max_hp = k_boss_hp;
        row.level = 1;
        g_eexinfo.assign(k_eex_rows, row);
        fuzz_guard([&] {
            GoScript* script = obj_create<GoScript>(g_pool_script);
            if (!script) std::abort();
            script->Load(HARNESS_SCRIPT_PATH, HARNESS_SCRIPT_NAME, {});
            Ticks((bytes[0] & k_long_run_bit) != 0 ? k_long_ticks : k_ticks, k_draw_every, [&] {
                if (!start_hp) return;
                if (GoBoss* boss = arena_boss(folders[arena])) {
                    set_start_hp(*boss, *start_hp);
                    start_hp.reset();
                }
            });
        });
        Close();
    }
};

const FuzzSetUp g_set_up{fuzz_prepare_room<BossWorld>};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz_room<BossWorld>().Run(FuzzBytes(data, size));
    return 0;
}
