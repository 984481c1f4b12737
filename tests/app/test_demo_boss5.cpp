// "Vestrel"'s two arenas on the running game: the titan's camera, its legs and core under the Star
// Blade, its two phases and its defeat.
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_rules.h"
#include "gfx/g_gfx.h"
#include "lib/demo_bosses.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss5_local.h"
#include "object/go_mesh.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "platform/impl/d3d8_seams.h"

#include "demo_bosses_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <span>
#include <string>

namespace {

constexpr std::uint8_t k_boss5_class = 6;
constexpr int k_boss5_topic = 11;
constexpr std::int32_t k_titan_stagger = 14, k_titan_collapse = 21, k_titan_lying = 22;
constexpr std::int32_t k_feet_ring = 276, k_legs_shatter = 278, k_dark_vortex = 282;
constexpr float k_titan_leg_stand = 7.0f; // the hero's ground distance from the titan, within its legs' reach
constexpr float k_titan_core_stand = 1.3f; // out from its core, the hero facing it
constexpr float k_titan_hero_hp = 2000.0f;
constexpr float k_titan_break_flash = 0.85f; // what the leg break's flash keeps through one swing
// The titan's legs, while they stand in play at its feet.
bool titan_legs_in_play(const GoBoss5& boss)
{
    const GoMesh* leg = boss5_object(boss, BOSS5_LEG_0);
    return leg && leg->world._42 != BOSS5_OUT_OF_PLAY;
}

// The hero facing the point from `distance` out along the line from the titan's middle through it,
// on the floor under it.
void face_titan_at(const GoBoss5& boss, const D3DXVECTOR3& point, float distance, float floor)
{
    const D3DXVECTOR3 middle = matrix_position(boss.world);
    float dx = point.x - middle.x, dz = point.z - middle.z;
    const float length = std::hypot(dx, dz);
    if (length > 1e-3f) {
        dx /= length;
        dz /= length;
    } else {
        dz = -1.0f;
        dx = 0.0f;
    }
    const D3DXVECTOR3 at(point.x + dx * distance, floor + 0.5f, point.z + dz * distance);
    actor_set_position(at, DemoPlayPass::hero(), std::atan2(point.z - at.z, point.x - at.x));
}

// Where the titan's core stands: its weak point, or its middle while it has none.
D3DXVECTOR3 titan_core(const GoBoss5& boss)
{
    const GoXx* core = boss.part_slots[0].get();
    return matrix_position(core ? core->world : boss.world);
}

// What opens or shields the titan's core, and where the hero and the core stand, for a failure's
// message.
std::string titan_guard(const GoBoss5& boss)
{
    const D3DXVECTOR3 core = titan_core(boss), at = matrix_position(g_player->world);
    return "state " + std::to_string(boss.body.state) + ", alpha " + std::to_string(boss.alpha) + ", legs " +
           std::to_string(boss.legs_active) + ", core DEF " +
           (boss.part_slots[0].get() ? std::to_string(boss.part_slots[0].get()->status.def) : "none") +
           ", core (" + std::to_string(core.x) + ", " + std::to_string(core.y) + ", " +
           std::to_string(core.z) + "), hero (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
           std::to_string(at.z) + "), action " + std::to_string(g_player->script.current_action);
}

// GoBoss5 in one of its arenas: through the hall's gate, the Star Blade worn, the titan made on the
// floor and faded in, until its battle begins with its camera in region 0.
class DemoTitan : public DemoBosses {
protected:
    GoBoss5* enter_titan_arena(int arena_scene)
    {
        walk_to_arena(arena_scene);
        if (HasFatalFailure()) return nullptr;
        // The legs' blast fells the demo's young hero within one frame, which keeping it whole
        // between frames cannot undo: a hero of the titan's own level stands it.
        g_play_state.status.max_hp = g_player->status.max_hp = k_titan_hero_hp;
        auto* boss = static_cast<GoBoss5*>(boss_first_live_of(k_boss5_class));
        for (int frame = 0; frame < 120 && !boss; ++frame)
            boss = static_cast<GoBoss5*>(boss_after_frame(k_boss5_class));
        EXPECT_EQ(play_flag(GF_WEAPON), ITEM_STAR_BLADE) << "the Star Blade worn";
        if (!boss) return nullptr;
        const float first_alpha = boss->alpha;
        EXPECT_TRUE(
            run_unharmed_until([] { return play_flag(GF_BATTLE) == 1; }, DEMO_BOSS5_FADE_IN_TICKS + 60))
            << "the battle begins";
        EXPECT_LT(first_alpha, 0.5f);
        EXPECT_GT(boss->alpha, first_alpha) << "fading in";
        return boss;
    }
    // Swings from `distance` before the titan's legs until they break, the hero put back before each.
    void break_titan_legs(GoBoss5& boss, float floor)
    {
        bool shattered = false;
        float flash = 0.0f;
        for (int swing = 0; swing < 30 && titan_legs_in_play(boss); ++swing) {
            const D3DXVECTOR3 middle = matrix_position(boss.world);
            actor_set_position({middle.x, floor + 0.5f, middle.z - k_titan_leg_stand}, hero(), k_north);
            tap(DIK_Z);
            shattered = shattered || effect_shows(k_legs_shatter);
            flash = std::max(flash, g_play_state.flash_strength);
        }
        EXPECT_FALSE(titan_legs_in_play(boss)) << "the Star Blade breaks its legs";
        EXPECT_EQ(boss.legs_active, 0);
        EXPECT_TRUE(shattered || effect_shows(k_legs_shatter));
        // Full at the break and falling 0.01 a tick, it still stands above every other flash of the
        // titan's (0.5 at most) when the swing's frames are over.
        EXPECT_GT(flash, k_titan_break_flash) << "the screen flashed at full strength";
    }
    // Swings at the titan's core until its HP falls below `below` (below 1: until its defeat begins,
    // which holds its HP at 1); whether it did.
    bool strike_core_below(GoBoss5& boss, float below, float floor, int swings)
    {
        const auto struck = [&] { return below <= 1.0f ? boss.defeat_begun != 0 : boss.status.hp < below; };
        for (int swing = 0; swing < swings && !struck(); ++swing) {
            face_titan_at(boss, titan_core(boss), k_titan_core_stand, floor);
            tap(DIK_Z);
        }
        return struck();
    }
    // The titan held idle in its first range, its pattern replayed, so that its core stays open.
    static void hold_titan_idle(GoBoss5& boss)
    {
        boss.next_pattern = boss.next_state = BOSS5_NONE;
        boss.pattern = BOSS5_PATTERN_IDLE;
        boss.wait_loops = 100;
        boss5_start(boss, 0, false);
    }
};

// "Vestrel"'s wide arena from the hall's sixth gate: the Star Blade worn, the titan fading in and the
// battle begun with region 0 taking its camera; its roar flashes the screen and rings its feet; the
// sword breaks its legs, lowers HP on its core and opens its second phase above its vortex; a last
// blow fells it: it staggers, collapses and lies still while the screen whitens and the wall pieces
// burst where it fell, writes its story and topic, lets its gauge go and the hero is sent back.
TEST_F(DemoTitan, VestrelFallsToTheStarBladeThroughItsTwoPhasesAndTheArenaIsWonOnce)
{
    GoBoss5* boss = enter_titan_arena(DEMO_BOSS5_ARENA_SCENE);
    ASSERT_NE(boss, nullptr) << "the arena's script makes the titan";
    EXPECT_EQ(boss->status.max_hp, 4000.0f) << "from its status row";
    EXPECT_EQ(boss->small_arena, 0);
    run_unharmed(2);
    EXPECT_EQ(g_region_camera.current, 0);
    EXPECT_NEAR(g_region_cameras.at(0)->block.eye.orbit_distance, boss->camera.distance, 0.1f)
        << "its camera";

    bool flashed = false, ringed = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            flashed = flashed || g_play_state.flash_strength > 0.0f;
            ringed = ringed || effect_shows(k_feet_ring);
            return boss->phase == BOSS5_PHASE_FIRST && boss->body.state != BOSS5_STATE_ROAR;
        },
        400))
        << "the roar opens its first phase";
    EXPECT_TRUE(flashed) << "the screen flash";
    EXPECT_TRUE(ringed) << "the ring at its feet";

    ASSERT_NO_FATAL_FAILURE(break_titan_legs(*boss, 0.0f));
    hold_titan_idle(*boss);
    const float whole = boss->status.hp;
    ASSERT_TRUE(strike_core_below(*boss, whole, 0.0f, 20))
        << "its core takes the sword: " << titan_guard(*boss);
    const float blow = whole - boss->status.hp;

    boss->status.hp = boss->status.max_hp / 2.0f + blow / 2.0f;
    hold_titan_idle(*boss);
    ASSERT_TRUE(strike_core_below(*boss, boss->status.max_hp / 2.0f, 0.0f, 40))
        << "below half: " << titan_guard(*boss);
    bool roared = boss->body.state == BOSS5_STATE_ROAR;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            roared = roared || boss->body.state == BOSS5_STATE_ROAR;
            return boss5_effect(*boss, BOSS5_VORTEX, k_dark_vortex) != nullptr;
        },
        120))
        << "its vortex";
    EXPECT_EQ(boss->phase, BOSS5_PHASE_SECOND);
    EXPECT_TRUE(roared || run_until_state(*boss, BOSS5_STATE_ROAR, 30)) << "its roar again";

    boss->status.hp = std::max(1.0f, blow / 2.0f);
    hold_titan_idle(*boss);
    run_unharmed(2);
    ASSERT_TRUE(strike_core_below(*boss, 1.0f, 0.0f, 40))
        << "struck down by the sword: " << titan_guard(*boss);
    EXPECT_EQ(boss->body.state, k_titan_stagger) << "it staggers";
    ASSERT_TRUE(run_until_state(*boss, k_titan_collapse, 200)) << "it collapses";
    ASSERT_TRUE(run_until_state(*boss, k_titan_lying, 200)) << "and lies still";
    ASSERT_TRUE(run_unharmed_until([] { return play_flag(GF_BOSS5_DEFEATED) != 0; }, 300))
        << "its defeat writes its story";
    EXPECT_EQ(g_fade.target, 1.0f) << "the screen whitening";
    for (const std::size_t slot : {BOSS5_WALL_1, BOSS5_WALL_2}) {
        const GoMesh* wall = boss5_object(*boss, slot);
        ASSERT_NE(wall, nullptr);
        EXPECT_LT(demo_flat_distance(matrix_position(wall->world), matrix_position(boss->world)), 1e-3f)
            << "bursting where it fell";
    }
    EXPECT_EQ(g_play_state.topics[k_boss5_topic].known, 1);
    EXPECT_NE(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss->object_id) << "its gauge let go";
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 400)) << "back to the hall";
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS5_ARENA_SCENE, k_boss5_class));
}

// The small arena from the hall's fifth gate: the titan on the raised floor, the hero arriving out
// of its push's reach, the Star Blade breaking its legs and a blow landing on its core.
TEST_F(DemoTitan, TheSmallArenasTitanStandsOnItsRaisedFloorAndItsCoreTakesTheSword)
{
    GoBoss5* boss = enter_titan_arena(DEMO_BOSS5_SMALL_ARENA_SCENE);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->small_arena, 1);
    EXPECT_NEAR(boss->world._42, DEMO_BOSS5_SMALL_FLOOR_Y, 1e-4f) << "on the raised floor";
    const D3DXVECTOR3 arrived = matrix_position(g_player->world);
    EXPECT_NEAR(arrived.y, DEMO_BOSS5_SMALL_FLOOR_Y, 0.6f);
    run_unharmed(30);
    EXPECT_LT(demo_flat_distance(matrix_position(g_player->world), arrived), 0.1f)
        << "no push at the arrival";
    // Its shadow lies on the raised floor under it, at the row's 144 by its full alpha.
    ASSERT_NE(boss->render_texture.surface, nullptr);
    BossDraw::queue_step(*boss);
    d3d8_seam_log_draws(false);
    const std::span<const BatchVertex> shadow = BossDraw::batch_vertices(GFX_RENDER_TEXTURE_BATCH);
    EXPECT_FALSE(shadow.empty()) << "its shadow on the floor";
    EXPECT_EQ(BossDraw::grey_bytes(shadow, DEMO_BOSS5_SMALL_FLOOR_Y), std::set<std::uint32_t>{144});
    EXPECT_TRUE(std::all_of(shadow.begin(), shadow.end(), [](const BatchVertex& vertex) {
        return vertex.y == DEMO_BOSS5_SMALL_FLOOR_Y;
    })) << "at the floor's height 2";
    ASSERT_TRUE(run_unharmed_until(
        [&] { return boss->phase == BOSS5_PHASE_FIRST && boss->body.state != BOSS5_STATE_ROAR; }, 400));

    ASSERT_NO_FATAL_FAILURE(break_titan_legs(*boss, DEMO_BOSS5_SMALL_FLOOR_Y));
    hold_titan_idle(*boss);
    const float whole = boss->status.hp;
    EXPECT_TRUE(strike_core_below(*boss, whole, DEMO_BOSS5_SMALL_FLOOR_Y, 20))
        << "its core takes the sword: " << titan_guard(*boss);
}

} // namespace
