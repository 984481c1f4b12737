#include "core/errors.h"
#include "doubles/boss_world.h"
#include "game/g_scene_map.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "lib/packed_writer.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/boss/boss_command.h"
#include "object/boss/go_boss2_local.h"
#include "object/go_mesh.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// High over the bridge's middle, out of its rocks' way.
const D3DXVECTOR3 k_home(60.0f, 8.5f, 10.0f);
constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_tiles = 32;
constexpr std::int32_t k_held_rock = 96;
constexpr std::int32_t k_far_rock = 98;    // its wave runs 13
constexpr std::int32_t k_thrown_rock = 92; // its wave runs 34 and flips the tiles
constexpr std::int32_t k_impact = 93;
constexpr std::int32_t k_impact_sound = 124;
constexpr std::int32_t k_tile_sound = 126;
constexpr std::int32_t k_statue_flash = 274;
constexpr const char* k_statue_model = "data\\map\\mapobj\\zou01\\zou01.qmo";
const D3DXVECTOR3 k_statue_at(60.0f, 0.0f, -8.0f);

class GoBoss2ArenaTest : public BossWorldTest {
protected:
    void SetUp() override
    {
        BossWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enter_arena(GO_CLASS_BOSS2);
        for (std::int32_t id : {k_impact_sound, k_tile_sound})
            add_sound(id);
        for (std::int32_t effect : {k_held_rock, k_far_rock, k_thrown_rock, k_impact, k_statue_flash})
            lasting_effect(effect);
        hero_pose({.position = {50.0f, 3.0f, 0.0f}});
    }

    // The boss in script mode, where no think of its own throws or flies.
    static GoBoss2& make()
    {
        auto& boss = boss_as<GoBoss2>(made_boss(k_home));
        command({BOSS_CMD_SCRIPT_MODE, 1});
        return boss;
    }
    static GoMesh& tile_mesh(const GoBoss2& boss, std::int32_t index)
    {
        GoMesh* mesh = boss.tiles[index].mesh.get();
        if (!mesh) throw std::runtime_error("tile " + std::to_string(index) + " has no mesh");
        return *mesh;
    }
    static float tile_x(std::int32_t index) { return 45.0f + 2.0f * static_cast<float>(index / 2); }
    static void floor_ticks(GoBoss2& boss, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            boss2_update_floor(boss);
    }
    static std::int32_t active_rocks(const GoBoss2& boss)
    {
        return static_cast<std::int32_t>(
            std::count_if(std::begin(boss.projectiles), std::end(boss.projectiles),
                          [](const Boss2Projectile& slot) { return slot.active; }));
    }
    // Every effect and particle gone, the slow rock's among them.
    static void clear_effects()
    {
        for (MemPoolDesc* pool :
             {static_cast<MemPoolDesc*>(&g_pool_particle), static_cast<MemPoolDesc*>(&g_pool_effect)})
            for (std::int32_t i = 0; i < pool->count; ++i)
                go_kill(*static_cast<GoBase*>(pool->active[i]));
        obj_sweep_dead();
    }
    // The statue the arena script moves, placed as the map places it.
    void place_statue()
    {
        place_meshes({{.model_path = k_statue_model,
                       .position = {k_statue_at.x, k_statue_at.y, k_statue_at.z},
                       .name = "zou01"}},
                     map_object_model_files(k_statue_model, 0.5f));
    }
};

// ---- The rocks -----------------------------------------------------------------------------------------
// The rock's effect rides the slot's matrix, which turns the model's forward (0, 0, -1) onto the
// flight and stands at the rock; a rock without velocity (a held one) is not turned.
TEST_F(GoBoss2ArenaTest, ARockTakesTheFirstFreeSlotTurnedAlongItsFlight)
{
    GoBoss2& boss = make();
    boss.projectiles[0].active = true; // a rock already in flight
    struct Case {
        const char* name;
        D3DXVECTOR3 velocity;
        D3DXVECTOR3 forward;
    };
    const Case cases[] = {{"east", {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
                          {"down and north", {0.0f, -3.0f, 3.0f}, {0.0f, -0.70710677f, 0.70710677f}},
                          {"back along its forward", {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
                          {"held", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}}};
    std::size_t slot_index = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DXVECTOR3 at(50.0f + static_cast<float>(slot_index), 6.0f, 0.0f);
        ASSERT_TRUE(boss2_spawn_projectile(boss, k_far_rock, at, c.velocity, false));
        const Boss2Projectile& slot = boss.projectiles[slot_index++];
        ASSERT_TRUE(slot.active);
        EXPECT_FALSE(slot.held);
        EXPECT_EQ(slot.effect_id, k_far_rock);
        EXPECT_EQ(slot.position, at);
        EXPECT_EQ(slot.velocity, c.velocity);
        EXPECT_EQ(matrix_position(slot.matrix), at);
        D3DXVECTOR3 forward;
        const D3DXVECTOR3 model_forward(0.0f, 0.0f, -1.0f);
        D3DXVec3TransformNormal(&forward, &model_forward, &slot.matrix);
        EXPECT_NEAR(forward.x, c.forward.x, 1e-5f);
        EXPECT_NEAR(forward.y, c.forward.y, 1e-5f);
        EXPECT_NEAR(forward.z, c.forward.z, 1e-5f);

        const GoEffect* effect = slot.effect.get();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->parent_matrix, &slot.matrix);
        EXPECT_EQ(effect->follow, EFFECT_FOLLOW_PARENT);
        EXPECT_EQ(effect->side, 1);
        EXPECT_EQ(effect->power_a, -9.0f);
        EXPECT_EQ(effect->power_b, 3.0f);
        EXPECT_EQ(effect->strength, 2);
        EXPECT_EQ(effect->status.atk, boss.status.atk);
    }
}

// No slot is taken without an effect to carry, and a full table takes no rock.
TEST_F(GoBoss2ArenaTest, NoSlotIsTakenWithoutAnEffectOrWhenAllAreInFlight)
{
    GoBoss2& boss = make();
    const D3DXVECTOR3 at(50.0f, 6.0f, 0.0f);
    EXPECT_FALSE(boss2_spawn_projectile(boss, 400, at, {}, true)) << "no effect has that id";
    EXPECT_EQ(active_rocks(boss), 0);

    for (Boss2Projectile& slot : boss.projectiles)
        slot.active = true;
    const std::size_t effects = effects_of(k_held_rock).size();
    EXPECT_FALSE(boss2_spawn_projectile(boss, k_held_rock, at, {}, true));
    EXPECT_EQ(effects_of(k_held_rock).size(), effects) << "no effect started for a rock with no slot";
}

// A rock in flight moves by 0.3 of its velocity a tick; below 2.5 it strikes: the impact's sound
// and effect there, a wave from there (the thrown rock's of mode 1), its own effect stopped and let
// go of, its slot free again. The thrown rock keeps its place in the slot's position.
TEST_F(GoBoss2ArenaTest, AThrownRockFliesThenStrikesTheBridgeWithAWave)
{
    struct Case {
        std::int32_t effect;
        std::int32_t wave_mode;
        bool in_matrix;
    };
    for (const Case& c : {Case{k_far_rock, 0, true}, Case{k_thrown_rock, 1, false}}) {
        SCOPED_TRACE(c.effect);
        GoBoss2& boss = make();
        const D3DXVECTOR3 start(52.0f, 4.1f, 1.0f);
        boss2_spawn_projectile(boss, c.effect, start, {1.0f, -1.0f, 0.0f}, false);
        Boss2Projectile& slot = boss.projectiles[0];
        GoEffect* effect = slot.effect.get();
        ASSERT_NE(effect, nullptr);
        take_sounds();

        boss2_update_projectiles(boss);
        const D3DXVECTOR3 moved(52.3f, 3.8f, 1.0f);
        const D3DXVECTOR3 held = c.in_matrix ? matrix_position(slot.matrix) : slot.position;
        const D3DXVECTOR3 kept = c.in_matrix ? slot.position : matrix_position(slot.matrix);
        EXPECT_NEAR(held.x, moved.x, 1e-5f);
        EXPECT_NEAR(held.y, moved.y, 1e-5f);
        EXPECT_EQ(kept, start) << "the other record stays where the rock started";

        int ticks = 1;
        while (slot.active && ticks < 10) {
            boss2_update_projectiles(boss);
            ++ticks;
        }
        EXPECT_EQ(ticks, 6) << "4.1 falls below 2.5 on the sixth tick";
        EXPECT_FALSE(slot.active);
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{k_impact_sound});
        const std::vector<GoEffect*> impacts = effects_of(k_impact);
        ASSERT_EQ(impacts.size(), 1u);
        const D3DXVECTOR3 struck = matrix_position(impacts[0]->world);
        EXPECT_NEAR(struck.x, 53.8f, 1e-4f);
        EXPECT_NEAR(struck.y, 2.3f, 1e-4f);
        EXPECT_EQ(impacts[0]->side, 1);
        EXPECT_EQ(impacts[0]->power_b, 3.0f);
        EXPECT_EQ(boss.wave_front, 0.1f);
        EXPECT_EQ(boss.wave_mode, c.wave_mode);
        EXPECT_EQ(boss.wave_origin, struck);
        EXPECT_EQ(effect->parent_matrix, nullptr) << "the rock's effect no longer follows the slot";
        EXPECT_TRUE(effect->stop_request);
        remove_boss(boss);
        for (GoEffect* impact : impacts)
            go_kill(*impact);
    }
}

// A held rock never moves nor strikes, low as it may be; the throw frees the held rocks alone,
// so pick-ups and throws never run out of slots.
TEST_F(GoBoss2ArenaTest, HeldRocksWaitForTheThrowThatFreesThem)
{
    GoBoss2& boss = make();
    const D3DXVECTOR3 low(50.0f, 1.0f, 0.0f);
    ASSERT_TRUE(boss2_spawn_projectile(boss, k_held_rock, low, {}, true));
    ASSERT_TRUE(
        boss2_spawn_projectile(boss, k_thrown_rock, {50.0f, 9.0f, 0.0f}, {0.0f, -0.01f, 0.0f}, false));
    GoEffect* held_effect = boss.projectiles[0].effect.get();
    ASSERT_NE(held_effect, nullptr);
    for (int i = 0; i < 20; ++i)
        boss2_update_projectiles(boss);
    EXPECT_TRUE(boss.projectiles[0].active);
    EXPECT_EQ(matrix_position(boss.projectiles[0].matrix), low);
    EXPECT_EQ(boss.wave_front, 0.0f);

    boss2_free_held_projectiles(boss);
    EXPECT_FALSE(boss.projectiles[0].active);
    EXPECT_TRUE(boss.projectiles[1].active) << "the rock in flight flies on";
    EXPECT_EQ(held_effect->parent_matrix, nullptr);
    EXPECT_TRUE(held_effect->stop_request);

    for (int pass = 0; pass < 200; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(boss2_spawn_projectile(boss, k_held_rock, low, {}, true));
        boss2_free_held_projectiles(boss);
        ASSERT_TRUE(
            boss2_spawn_projectile(boss, k_far_rock, {50.0f, 2.6f, 0.0f}, {0.0f, -1.0f, 0.0f}, false));
        boss2_update_projectiles(boss);
        clear_effects(); // the effect pool is smaller than the passes
    }
    EXPECT_EQ(active_rocks(boss), 1) << "only the slow rock is still in flight";
}

// The boss's end lets go of every rock's matrix, so no effect reads the freed slots.
TEST_F(GoBoss2ArenaTest, TheBossesEndLeavesNoEffectOnItsRocks)
{
    GoBoss2& boss = make();
    boss2_spawn_projectile(boss, k_held_rock, {50.0f, 6.0f, 0.0f}, {}, true);
    boss2_spawn_projectile(boss, k_far_rock, {52.0f, 6.0f, 0.0f}, {0.0f, -0.1f, 0.0f}, false);
    std::vector<GoEffect*> carried = {boss.projectiles[0].effect.get(), boss.projectiles[1].effect.get()};
    remove_boss(boss);
    run(2);
    for (GoEffect* effect : carried) {
        if (effect->flags & GO_FLAG_DEAD) continue;
        EXPECT_EQ(effect->parent_matrix, nullptr);
        EXPECT_TRUE(effect->stop_request);
    }
}

// ---- The bridge --------------------------------------------------------------------------------------
TEST_F(GoBoss2ArenaTest, TheBridgeIsBuiltOf32TilesInTwoRows)
{
    GoBoss2& boss = make();
    ASSERT_EQ(boss.tile_count, k_tiles);
    for (std::int32_t i = 0; i < k_tiles; ++i) {
        SCOPED_TRACE(i);
        const Boss2Tile& tile = boss.tiles[i];
        const GoMesh& mesh = tile_mesh(boss, i);
        const bool edge = i < 2 || i >= k_tiles - 2;
        EXPECT_EQ(tile.edge, edge ? 1 : 0);
        EXPECT_EQ(tile.integrity, 1.0f);
        EXPECT_EQ(tile.state, 0);
        EXPECT_EQ(matrix_position(mesh.world), D3DXVECTOR3(tile_x(i), 2.5f, i % 2 ? 1.0f : -1.0f));
        EXPECT_STREQ(mesh.model_path, edge ? "data\\map\\mapobj\\yuka35_01\\yuka35_01.qmo"
                                           : "data\\map\\mapobj\\yuka35_00\\yuka35_00.qmo");
        EXPECT_STREQ(mesh.name, "LABEL");
    }
    EXPECT_FALSE(boss2_floor_broken(boss));
}

// A full mesh pool leaves a tile's entry empty, and every step over the bridge passes it by.
TEST_F(GoBoss2ArenaTest, ATileShortInTheMeshPoolLeavesItsEntryEmpty)
{
    std::vector<GoMesh*> fillers;
    while (g_pool_mesh.count < g_pool_mesh.capacity - (k_tiles - 1))
        fillers.push_back(obj_create<GoMesh>(g_pool_mesh));
    GoBoss2& boss = make();
    std::int32_t made = 0;
    for (std::int32_t i = 0; i < k_tiles; ++i)
        made += boss.tiles[i].mesh.get() ? 1 : 0;
    EXPECT_EQ(made, k_tiles - 1);
    EXPECT_FALSE(boss.tiles[k_tiles - 1].mesh.get());
    boss2_start_wave(boss, {75.0f, 2.5f, 0.0f}, 1);
    boss.status.hp = 0.0f;
    floor_ticks(boss, 60);
    for (GoMesh* filler : fillers)
        go_kill(*filler);
}

// A tile model that cannot be read ends the boss's set-up with its path; neither the boss nor a
// tile is left behind.
TEST_F(GoBoss2ArenaTest, AnUnreadableTileModelIsFatalAndLeavesNoTile)
{
    add_file({"data\\map\\mapobj\\yuka35_00\\yuka35_00.qmo.z",
              packed_build(std::vector<std::uint8_t>{1, 2, 3, 4})});
    mount();
    const std::int32_t meshes = g_pool_mesh.count;
    try {
        make_boss(k_home);
        FAIL() << "the boss was made";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::string(error.text).find("yuka35_00"), std::string::npos) << error.text;
    }
    obj_sweep_dead();
    EXPECT_EQ(g_pool_mesh.count, meshes);
    EXPECT_EQ(g_pool_boss2.count, 0);
}

// The wave runs out past 13 (a far rock's) or 34 (a thrown rock's, or any on the dead level 3); a
// rock that strikes while it runs starts none.
TEST_F(GoBoss2ArenaTest, AWaveRunsToItsReachAndNoSecondStartsMeanwhile)
{
    struct Case {
        std::int32_t mode;
        std::int32_t difficulty;
        float reach;
    };
    const Case cases[] = {{0, 0, 13.0f}, {0, 2, 13.0f}, {1, 0, 34.0f}, {0, 3, 34.0f}};
    GoBoss2& boss = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.difficulty));
        boss.difficulty = c.difficulty;
        boss2_start_wave(boss, {60.0f, 2.5f, 0.0f}, c.mode);
        boss2_start_wave(boss, {50.0f, 2.5f, 0.0f}, 1 - c.mode);
        EXPECT_EQ(boss.wave_origin.x, 60.0f);
        EXPECT_EQ(boss.wave_mode, c.mode);
        float furthest = 0.0f;
        while (boss.wave_front != 0.0f && furthest < 100.0f) {
            furthest = boss.wave_front;
            boss2_update_floor(boss);
        }
        EXPECT_LE(furthest, c.reach);
        EXPECT_GT(furthest, c.reach - 0.4f);
    }
}

// A far rock's wave bounces every tile it meets off the edges, and flips none; the pattern of
// the run spares one row: 1 the odd tiles (z = 1), 2 the even ones.
TEST_F(GoBoss2ArenaTest, APatternSparesOneRowFromTheWave)
{
    struct Case {
        std::int32_t pattern;
        bool even_bounce;
        bool odd_bounce;
    };
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        GoBoss2& boss = make();
        boss.pattern = c.pattern;
        boss2_start_wave(boss, {60.0f, 2.5f, 0.0f}, 0);
        take_sounds();
        std::vector<int> bounced(k_tiles, 0);
        while (boss.wave_front != 0.0f) {
            boss2_update_floor(boss);
            for (std::int32_t i = 0; i < k_tiles; ++i) {
                bounced[i] += boss.tiles[i].bounce < 0.0f ? 1 : 0;
                EXPECT_EQ(boss.tiles[i].state, 0) << i;
            }
        }
        std::int32_t struck = 0;
        for (std::int32_t i = 0; i < k_tiles; ++i) {
            const bool edge = i < 2 || i >= k_tiles - 2;
            const bool met = std::fabs(tile_x(i) - 60.0f) + 0.5f < 13.0f; // the wave's reach
            const bool expected = !edge && met && (i % 2 ? c.odd_bounce : c.even_bounce);
            EXPECT_EQ(bounced[i] > 0, expected) << i;
            struck += expected ? 1 : 0;
        }
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), k_tile_sound), struck) << "one jolt a struck tile";
        remove_boss(boss);
    }
}

// A thrown rock's wave flips the tiles away from where it struck. Below difficulty 2 a flipped tile
// waits upside down until it rests, then bounces and turns back through its angle to flat; from
// difficulty 2 on it lies down at once, upside down, and the bridge counts as broken.
TEST_F(GoBoss2ArenaTest, AThrownRocksWaveFlipsTilesThatTurnBackOrLieDownByDifficulty)
{
    struct Case {
        std::int32_t index;
        std::int32_t difficulty;
        std::vector<std::int32_t> states; // in the order the tile takes them
        float end_angle;
    };
    const Case cases[] = {{16, 0, {0, 2, 4, 3, 0}, 0.0f},
                          {14, 0, {0, 6, 8, 7, 0}, 0.0f},
                          {16, 2, {0, 2, 0}, k_pi},
                          {15, 2, {0, 6, 0}, -k_pi}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " on " + std::to_string(c.difficulty));
        GoBoss2& boss = make();
        boss.difficulty = c.difficulty;
        boss2_start_wave(boss, {60.0f, 2.5f, 0.0f}, 1);
        std::vector<std::int32_t> states = {0};
        std::vector<float> returning;
        for (int tick = 0; tick < 400; ++tick) {
            boss2_update_floor(boss);
            const Boss2Tile& tile = boss.tiles[c.index];
            if (tile.state != states.back()) states.push_back(tile.state);
            if (tile.state == 3 || tile.state == 7) returning.push_back(tile.angle);
        }
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(boss.tiles[c.index].angle, c.end_angle);
        if (c.difficulty == 0) {
            EXPECT_GT(returning.size(), 20u) << "the tile turns back over many ticks";
            EXPECT_FALSE(boss2_floor_broken(boss));
        } else {
            EXPECT_TRUE(boss2_floor_broken(boss));
        }
        remove_boss(boss);
    }
}

// In the runs' stamp (phase 9, state 8) the idle tiles within reach of the boss's x, measured
// on the bridge's row z = 1, jump and flip toward the run's side; no other phase or state stamps.
TEST_F(GoBoss2ArenaTest, TheRunsStampFlipsTheTilesUnderTheBoss)
{
    struct Case {
        std::int32_t phase;
        std::int32_t state;
        std::int32_t side;
        std::int32_t tile_state; // of the tiles in reach; 0 none stamped
    };
    const Case cases[] = {{9, 8, 0, 2}, {9, 8, 1, 6}, {5, 8, 0, 0}, {9, 7, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.phase) + " " + std::to_string(c.state) + " " + std::to_string(c.side));
        GoBoss2& boss = make();
        matrix_set_position(boss.world, {60.5f, 6.0f, 1.0f});
        boss.phase = c.phase;
        boss.body.state = c.state;
        boss.side = c.side;
        boss2_update_floor(boss);
        for (std::int32_t i = 0; i < k_tiles; ++i) {
            const bool reached = c.tile_state != 0 && std::fabs(tile_x(i) - 60.5f) < std::sqrt(14.0f);
            EXPECT_EQ(boss.tiles[i].state, reached ? c.tile_state : 0) << i;
            EXPECT_EQ(boss.tiles[i].bounce < 0.0f, reached) << i;
        }
        remove_boss(boss);
    }
}

// A tile tilted past 0.5 strikes the hero standing on the ground within 1.4 of it; one timer
// spaces the blows 70 ticks apart.
TEST_F(GoBoss2ArenaTest, ATiltedTileStrikesAGroundedHeroNearItOncePerWindow)
{
    struct Case {
        const char* name;
        float angle;
        D3DXVECTOR3 hero;
        bool on_ground;
        bool struck;
    };
    const float x = tile_x(10);
    const Case cases[] = {
        {"beside it", 1.0f, {x + 0.5f, 3.0f, -1.0f}, true, true},
        {"flat enough", 0.5f, {x + 0.5f, 3.0f, -1.0f}, true, false},
        {"in the air", 1.0f, {x + 0.5f, 3.0f, -1.0f}, false, false},
        {"too far", -1.0f, {x + 1.5f, 3.0f, -1.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss2& boss = make();
        hero_pose({.position = c.hero, .on_ground = c.on_ground});
        run(1);
        boss.tiles[10].angle = c.angle;
        boss.tile_hit_timer = 10.0f;
        const float hp = hero_hp();
        run(1);
        EXPECT_EQ(hero_hp() < hp, c.struck);
        EXPECT_EQ(boss.tile_hit_timer < 1.0f, c.struck) << boss.tile_hit_timer;
        remove_boss(boss);
    }

    GoBoss2& boss = make();
    hero_pose({.position = {x, 3.0f, -1.0f}});
    run(1);
    boss.tiles[10].angle = 1.0f;
    std::vector<int> blows;
    float hp = hero_hp();
    for (int tick = 0; tick < 150; ++tick) {
        hero().invulnerability_ticks = 0; // only the tiles' timer spaces the blows
        run(1);
        if (hero_hp() < hp) blows.push_back(tick);
        hp = hero_hp();
    }
    ASSERT_EQ(blows.size(), 2u);
    EXPECT_GE(blows[1] - blows[0], 70);
}

// Once the boss has fallen every tile jumps once, fades over about 50 ticks and is gone.
TEST_F(GoBoss2ArenaTest, AtTheBossesFallTheBridgeCollapsesTileByTile)
{
    GoBoss2& boss = make();
    std::vector<GoMesh*> meshes;
    for (std::int32_t i = 0; i < k_tiles; ++i)
        meshes.push_back(&tile_mesh(boss, i));
    boss2_update_floor(boss); // the tiles settle on the bridge
    boss.status.hp = 0.0f;
    std::vector<int> jumps(k_tiles, 0);
    std::vector<float> bounce(k_tiles, 0.0f);
    int ticks = 0;
    const auto standing = [&] {
        return std::count_if(std::begin(boss.tiles), std::end(boss.tiles),
                             [](const Boss2Tile& tile) { return tile.mesh.get() != nullptr; });
    };
    for (; ticks < 100 && standing() > 0; ++ticks) {
        boss2_update_floor(boss);
        for (std::int32_t i = 0; i < k_tiles; ++i) {
            const float now = boss.tiles[i].bounce;
            if (now < 0.0f && bounce[i] >= 0.0f) ++jumps[i];
            bounce[i] = now;
        }
        if (ticks == 20) {
            for (std::int32_t i = 0; i < k_tiles; ++i)
                EXPECT_NEAR(meshes[i]->alpha, 0.95f - 0.02f * 21.0f, 1e-4f) << i;
        }
    }
    EXPECT_GE(ticks, 47);
    EXPECT_LE(ticks, 49);
    for (std::int32_t i = 0; i < k_tiles; ++i) {
        EXPECT_EQ(jumps[i], 1) << i;
        EXPECT_TRUE(meshes[i]->flags & GO_FLAG_DEAD) << i;
    }
}

// The family's helper: the mesh's first material copy runs its texture animation from 0.
TEST_F(GoBoss2ArenaTest, TheMeshsFirstMaterialRunsItsTextureAnimationFromTheStart)
{
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    ASSERT_NE(mesh, nullptr);
    boss_mesh_still_material(*mesh);
    EXPECT_TRUE(mesh->anim_instance.materials.empty()) << "a mesh without a copy is left alone";

    ModelMaterial material{};
    material.bits = MODEL_MAT_SORT;
    material.values[0] = 0.7f;
    material.values[1] = 0.3f;
    material.channels[0].base = 0.4f;
    material.channels[1].base = 0.2f;
    mesh->anim_instance.materials = {material, material};
    boss_mesh_still_material(*mesh);
    const ModelMaterial& first = mesh->anim_instance.materials[0];
    EXPECT_EQ(first.bits, MODEL_MAT_SORT | MODEL_MAT_UV_ANIM);
    EXPECT_EQ(first.values[0], 0.0f);
    EXPECT_EQ(first.channels[0].base, 0.0f);
    EXPECT_EQ(first.values[1], 0.3f);
    EXPECT_EQ(first.channels[1].base, 0.2f);
    EXPECT_EQ(mesh->anim_instance.materials[1].bits, MODEL_MAT_SORT) << "only the first";
    go_kill(*mesh);
}

// ---- The script commands -----------------------------------------------------------------------------
TEST_F(GoBoss2ArenaTest, Command125TurnsTheScriptedThinkOn)
{
    GoBoss2& boss = make();
    EXPECT_EQ(boss.mode2, 0);
    command({BOSS_CMD_MODE2});
    EXPECT_EQ(boss.mode2, 1);
    command({BOSS_CMD_SCRIPT_MODE, 0});
    EXPECT_EQ(boss.control.mode, 0) << "the other codes reach the control block";
}

// The statue sinks toward the boss's x and z at the height the command gives, with the larger of
// its two values as threshold and the second as speed; words past the count read 0.
TEST_F(GoBoss2ArenaTest, Command126MovesTheStatueUnderTheBoss)
{
    place_statue();
    GoBoss2& boss = make();
    GoMesh* statue = scene_find_mesh("zou01");
    ASSERT_NE(statue, nullptr);
    struct Case {
        std::uint32_t count;
        float height;
        float threshold;
        float speed;
    };
    const Case cases[] = {{4, 0.0f, 0.05f, 0.05f}, {3, 1.5f, 0.0f, 0.0f}, {2, 1.5f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<ScriptWord> words = {BossWord(BOSS_CMD_STATUE_MOVE).bits, BossWord(c.height).bits,
                                               BossWord(0.0f).bits, BossWord(0.05f).bits};
        boss_script_command(c.count, words);
        EXPECT_EQ(statue->move_target, D3DXVECTOR3(k_home.x, c.count > 1 ? c.height : 0.0f, k_home.z));
        EXPECT_EQ(statue->arrival_distance, c.threshold);
        EXPECT_EQ(statue->move_speed, c.speed);
    }
    command({BOSS_CMD_STATUE_MOVE, 1.0f, 0.0f, 0.05f});
    matrix_set_position(boss.world, {70.0f, 8.0f, 0.0f});
    EXPECT_EQ(statue->move_target, D3DXVECTOR3(k_home.x, 1.0f, k_home.z))
        << "the boss's place at the command";
}

// Words no float holds (NaN, the infinities, a huge value) give the statue a place and a pace it
// can keep: NaN reads 0, the rest stop at the table values' limit, and the statue moves on sound.
TEST_F(GoBoss2ArenaTest, Command126WithWordsPastTheFloatsRangeKeepsTheStatueSound)
{
    place_statue();
    make();
    GoMesh* statue = scene_find_mesh("zou01");
    ASSERT_NE(statue, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float word, read;
    };
    const Case cases[] = {
        {nan, 0.0f}, {inf, SCN_VALUE_LIMIT}, {-inf, -SCN_VALUE_LIMIT}, {1.0e30f, SCN_VALUE_LIMIT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        command({BOSS_CMD_STATUE_MOVE, c.word, c.word, c.word});
        EXPECT_EQ(statue->move_target, D3DXVECTOR3(k_home.x, c.read, k_home.z));
        EXPECT_EQ(statue->move_speed, c.read);
        run(3);
        const D3DXVECTOR3 at = matrix_position(statue->world);
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    }
}

// The statue stands where the boss is, in the flash of effect 274.
TEST_F(GoBoss2ArenaTest, Command127PlacesTheStatueAtTheBossInAFlash)
{
    place_statue();
    GoBoss2& boss = make();
    GoMesh* statue = scene_find_mesh("zou01");
    ASSERT_NE(statue, nullptr);
    command({BOSS_CMD_STATUE_PLACE});
    EXPECT_EQ(matrix_position(statue->world), k_home);
    EXPECT_EQ(matrix_position(statue->combined), k_home) << "its world matrix renewed";
    const std::vector<GoEffect*> flashes = effects_of(k_statue_flash);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(matrix_position(flashes[0]->world), k_home);
    EXPECT_EQ(flashes[0]->side, 0);
    EXPECT_EQ(flashes[0]->status.atk, boss.status.atk);
}

TEST_F(GoBoss2ArenaTest, WithoutTheStatueItsCommandsDoNothing)
{
    GoBoss2& boss = make();
    const BossControl before = boss.control;
    command({BOSS_CMD_STATUE_MOVE, 1.0f, 0.0f, 0.05f});
    command({BOSS_CMD_STATUE_PLACE});
    EXPECT_TRUE(effects_of(k_statue_flash).empty());
    EXPECT_EQ(boss.control.mode, before.mode);
    EXPECT_EQ(boss.control.move_stop_radius, before.move_stop_radius);
}

} // namespace
