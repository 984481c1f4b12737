// The boss test bench: the enemy bench's arena, hero, draws and observers, with one boss of a
// class made through the boss command in its arena from models written by tools/lib, the eex rows
// its status comes from, every class's sounds heard, and observers of its draw items. Every boss
// class's tests run on it.
#pragma once

#include "doubles/boss_doubles.h"
#include "doubles/enemy_world.h"
#include "lib/demo_bosses.h"
#include "scenegraph/render_target.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <vector>

// The hit points, attack and defence every eex row of the bench gives.
constexpr float BOSS_WORLD_HP = 5000.0f;
constexpr float BOSS_WORLD_ATK = 40.0f;
constexpr float BOSS_WORLD_DEF = 30.0f;
constexpr std::size_t BOSS_WORLD_EEX_ROWS = 13;

enum class BossModelVariant {
    demo,        // the demo's models
    few_points,  // model 0 with 10 points
    no_ranges,   // model 0 without animation ranges
    no_nodes,    // every model's nodes renamed "n_<index>": none of the names a class looks for
    long_ranges, // model 0's ranges each BOSS_WORLD_LONGER frames longer, as far as its keys reach
};
// How much longer the long_ranges variant plays each range: enough for a series counted a frame a
// tick to run past a cap of 64.
constexpr std::uint32_t BOSS_WORLD_LONGER = 80;
// The class's models in the variant.
std::vector<DemoModelFile> boss_world_models(std::uint8_t class_code, BossModelVariant variant);
// The folders of the arena table, in its order, each once.
std::vector<std::string> boss_world_arena_folders();

// One argument word of a boss command: an integer, or a float's bits.
struct BossWord {
    ScriptWord bits;
    BossWord(int value) : bits(static_cast<ScriptWord>(value)) {}
    BossWord(float value) : bits(std::bit_cast<ScriptWord>(value)) {}
};

// One case of a class's Easy table: the flags before the boss is made and what its ATK and DEF
// change by from the bench's (negative: a cut).
struct BossEasyCut {
    std::uint8_t difficulty;
    std::uint8_t easy;
    std::uint8_t time_attack;
    std::uint8_t retries;
    float atk, def;
};

// What the frame makes of a part row: its hit chain's owner, nodes and notify flag, DEF 999 where
// the row asks it (else the bench's) and ten times the bench's HP.
struct BossPartMade {
    std::int32_t owner_kind;
    std::uint32_t nodes;
    std::int32_t notify;
    bool def_999;
};

class BossWorldTest : public EnemyWorldTest {
protected:
    // The bosses get their render textures ("RenderShadow" on, full size) unless a test says
    // otherwise; the options are put back after the test.
    void SetUp() override;
    void TearDown() override;

    // The scene list gains the arena folders and the current scene becomes the class's n-th
    // arena row (a handover flag before it set); the archive holds the class's models and those of
    // the meshes its boss makes (GoBoss2's bridge tiles: boxes of half size 1 with set A).
    void enter_arena(std::uint8_t class_code, int n = 0, BossModelVariant variant = BossModelVariant::demo);
    // The boss made as the scripts make it: command 0 at the point.
    static GoBoss* make_boss(const D3DXVECTOR3& at);
    // The same for a test that needs the boss: a failed set-up fails the test with its text and
    // throws on, and so does a command that made none.
    static GoBoss& made_boss(const D3DXVECTOR3& at);
    // The boss killed and swept, so that its pool's slot is free again.
    static void remove_boss(GoBoss& boss);
    // One boss command of the words, the count being theirs.
    static void command(std::initializer_list<BossWord> words);
    // A class's hook alone on a step of the length, a whole tick or not.
    static void hook(void (*run)(GoBoss&), GoBoss& boss, float length = 1.0f, bool whole = true);
    // The bench's eex row of the type, to change before the boss is made.
    static EexInfo& boss_world_eex(int type);
    // Each case's flags set, the boss made by `make`, its ATK and DEF cut by the case's amount
    // from the bench's and its HP full, and the boss removed.
    static void expect_easy_cuts(std::span<const BossEasyCut> cases, const std::function<GoBoss&()>& make);
    // The part as the frame should have made it from its row.
    static void expect_part(const GoXx& part, const BossPartMade& made);
    // A level floor of sets A and C, of half size `half` round the centre at its height, made as a
    // map mesh at run time: the bench's own floors lie at y 0, out of the reach of a shadow
    // projected under a boss standing higher.
    static GoMesh& add_floor(const D3DXVECTOR3& centre, float half);

    // The callback items of the boss in the row, which holds nothing but callbacks (queue_step).
    static std::vector<const RqCallbackItem*> boss_items(const GoBoss& boss, int row);
    // The boss's draw step alone (its update paused on a draw step, inside a scene), the rows, the
    // triangle batches and the device's draw log emptied first, so they hold what the step did only.
    static void queue_step(GoBoss& boss);

    // ---- Observers of the boss -------------------------------------------------------------------
    // The live shots whose owner is the boss, oldest first, with their records.
    static std::vector<EnemyWorldShot> boss_shots(const GoBoss& boss);
    // The live multi-purpose objects of the subtype, in its list order.
    static std::vector<GoXx*> live_of(GoXxSubtype subtype);
    // The triangles a batch holds (3 vertices each): 3 the blobs, 4 and 10 the shadow decals.
    static std::span<const BatchVertex> batch_vertices(int batch);
    // The grey bytes of the vertices lying at the height, each once: a decal's strength where it
    // fell (a step's top nearby fades otherwise).
    static std::set<std::uint32_t> grey_bytes(std::span<const BatchVertex> vertices, float at_y);
    // The render targets the logged draws went into, in order, a run of draws into one target
    // once: a shadow pass shows as its target between two back-buffer runs.
    static std::vector<const IDirect3DSurface8*> target_selections();
    // How many logged draws went into the target.
    static std::size_t draws_into(const IDirect3DSurface8* target);

    // Camera region n's record where a boss writes it: its target's mode and fixed point, the
    // offset's height, the eye's distance and the top of the target's clamp box.
    struct RegionSeen {
        std::int32_t target_mode;
        D3DXVECTOR3 fixed_point;
        float offset_y, eye_distance, clamp_top;
    };
    static RegionSeen region_seen(std::size_t region);

private:
    RenderTextureOptions m_saved_options{};
};
