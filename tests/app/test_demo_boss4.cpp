// "Ormundy"'s arena on the running game: the sea-beast's rise among its legs, its fight, its grab
// and the sky fall, and its defeat.
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "lib/demo_bosses.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss4_local.h"
#include "platform/dinput.h"

#include "demo_bosses_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint8_t k_boss4_class = 5;
constexpr int k_boss4_topic = 10;
constexpr std::int32_t k_beast_reach = 11, k_beast_breath = 12, k_beast_defeat = 18;
constexpr std::int32_t k_burst_glow = 84, k_emergence_spray = 85, k_beast_burst = 66;
constexpr std::int32_t k_leg_swept = 1;
constexpr float k_beast_hp_left = 12.0f;
constexpr float k_beast_sword_stand = 1.3f; // south of its head, the hero facing it
constexpr std::int32_t k_beast_eruption = 16, k_beast_wait = 19, k_beast_swing = 23, k_beast_recovery = 17;
constexpr std::int32_t k_stone_slab = 283, k_rimmed_slab = 284, k_slab_burst = 285, k_recovery_ring = 71;
constexpr std::int32_t k_fire_wave = 268;  // the hero's cast along the floor
constexpr std::int32_t k_leg_crumble = 70; // a breaking leg's
constexpr std::int32_t k_leg_breaking = 10;
constexpr std::int32_t k_right_stagger = 13, k_right_stagger_last = 15;
constexpr std::int32_t k_beast_left_fist = 5;
constexpr std::int32_t k_left_fist_lines_grown = 130; // of its range, six frames past the slam
constexpr std::uint32_t k_right_sac_shape = 45;
constexpr float k_wave_stand = 2.5f; // the hero's distance behind what its wave is cast at

// The beast's live legs.
std::vector<const Boss4Leg*> beast_legs(const GoBoss4& boss)
{
    std::vector<const Boss4Leg*> legs;
    for (const Boss4Leg& leg : boss.legs)
        if (leg.mesh.get()) legs.push_back(&leg);
    return legs;
}

// Where the beast's head is, between its eyes.
D3DXVECTOR3 beast_head(GoBoss4& boss)
{
    return matrix_position(model_find_node(*boss.models[0], "f_0015")->pose.world);
}

// GoBoss4 in its arena.
class DemoBeast : public DemoBosses {
protected:
    // Through the hall's fourth gate, the beast made by the arena's script, its burst, emergence and
    // roar played until it thinks (null, the test failed, when it does not).
    GoBoss4* thinking_beast()
    {
        walk_to_arena(DEMO_BOSS4_ARENA_SCENE);
        if (HasFatalFailure()) return nullptr;
        auto* boss = static_cast<GoBoss4*>(boss_first_live_of(k_boss4_class));
        for (int frame = 0; frame < 120 && !boss; ++frame)
            boss = static_cast<GoBoss4*>(boss_after_frame(k_boss4_class));
        if (!boss) return nullptr;
        EXPECT_TRUE(run_unharmed_until([&] { return boss->control.mode == 0; }, DEMO_BOSS4_BURST_TICKS + 700))
            << "think mode after the roar";
        return boss->control.mode == 0 ? boss : nullptr;
    }
};

// GoBoss4's arena from the hall's fourth gate: the beast is made under the floor, where its burst
// raises a ring of legs under its glow; it emerges, fading in, and roars: its breath raises legs at
// its five fixed points, sweeps legs that slide off the floor and blows back a hero standing level
// with it. In think mode the sword swung at its head takes HP and makes it flinch. Cut to a few
// blows, it falls to the sword on its head: it whitens and bursts, writes its story and topic, lets
// its gauge go and fades as the hero is sent back. Won, the arena sends the hero back at once.
TEST_F(DemoBeast, OrmundyRisesAmongItsLegsFallsToTheSwordOnItsHeadAndTheArenaIsWonOnce)
{
    demo_road_be_the_hero_of(DEMO_BOSS4_ARENA_SCENE);
    ASSERT_NO_FATAL_FAILURE(walk_to_arena(DEMO_BOSS4_ARENA_SCENE));
    const DemoBossGate& ormundys = demo_boss_gate(DEMO_BOSS4_ARENA_SCENE);
    EXPECT_NEAR(g_player->world._41, ormundys.arrival[0], 0.5f);
    EXPECT_NEAR(g_player->world._42, DEMO_BOSS4_FLOOR_Y, 0.6f) << "on the raised floor";
    EXPECT_NEAR(g_player->world._43, ormundys.arrival[2], 0.5f);
    auto* boss = static_cast<GoBoss4*>(boss_first_live_of(k_boss4_class));
    for (int frame = 0; frame < 120 && !boss; ++frame)
        boss = static_cast<GoBoss4*>(boss_after_frame(k_boss4_class));
    ASSERT_NE(boss, nullptr) << "the arena's script makes the beast";
    EXPECT_EQ(boss->status.max_hp, 3600.0f) << "from its status row";
    EXPECT_NEAR(boss->world._41, ormundys.start[0], 1e-4f);
    EXPECT_NEAR(boss->world._43, ormundys.start[2], 1e-4f);

    // The burst: a ring of legs round its place under its glow, the beast unseen.
    run_unharmed(2);
    const std::vector<const Boss4Leg*> ring = beast_legs(*boss);
    EXPECT_GT(ring.size(), 10u);
    for (const Boss4Leg* leg : ring)
        EXPECT_LT(demo_flat_distance(matrix_position(leg->base), matrix_position(boss->world)), 12.0f);
    EXPECT_TRUE(effect_shows(k_burst_glow));
    EXPECT_EQ(boss->rise, 0.0f);

    // The emergence and the roar, a hero standing level with the beast west of it.
    bool sprayed = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            sprayed = sprayed || effect_shows(k_emergence_spray);
            return boss->body.state == k_beast_breath;
        },
        DEMO_BOSS4_BURST_TICKS + 300))
        << "it emerges and roars";
    EXPECT_EQ(boss->rise, 1.0f) << "faded in";
    EXPECT_TRUE(sprayed || effect_shows(k_emergence_spray));
    actor_set_position(matrix_position(boss->world) + D3DXVECTOR3(-4.0f, 0.5f, 0.0f), hero(), k_north);
    run_unharmed();
    const float level = g_player->world._43;
    std::size_t fixed = 0;
    bool swept = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            std::size_t now = 0;
            for (const Boss4Leg* leg : beast_legs(*boss)) {
                now += leg->fixed;
                swept = swept || leg->state == k_leg_swept;
            }
            fixed = std::max(fixed, now);
            return boss->control.mode == 0;
        },
        400))
        << "think mode after the roar";
    EXPECT_GT(fixed, 5u) << "legs at its fixed points";
    EXPECT_TRUE(swept) << "legs swept";
    EXPECT_LT(g_player->world._43, level - 0.3f) << "the hero blown back";
    EXPECT_FALSE(effect_shows(k_burst_glow)) << "the burst's glow stopped";
    run_unharmed(2);
    EXPECT_EQ(play_flag(GF_BATTLE), 1);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss->object_id) << "its gauge shows";

    // The sword swung at its head from before it takes HP, and the beast flinches.
    const float whole = boss->status.hp;
    bool flinched = false;
    for (int swing = 0; swing < 40 && !flinched; ++swing) {
        const D3DXVECTOR3 head = beast_head(*boss);
        actor_set_position({head.x, DEMO_BOSS4_FLOOR_Y + 0.5f, head.z - k_beast_sword_stand}, hero(),
                           k_north);
        tap(DIK_Z);
        flinched = boss->body.state == k_beast_reach && boss->body.prev_state != k_beast_reach;
    }
    EXPECT_LT(boss->status.hp, whole) << "its head hurt";
    EXPECT_TRUE(flinched) << "range 11 begun by the blow";

    // Cut to a few blows, it falls to the sword on its head.
    boss->status.hp = k_beast_hp_left;
    for (int swing = 0; swing < 60 && boss->status.hp >= 1.0f; ++swing) {
        const D3DXVECTOR3 head = beast_head(*boss);
        actor_set_position({head.x, DEMO_BOSS4_FLOOR_Y + 0.5f, head.z - k_beast_sword_stand}, hero(),
                           k_north);
        tap(DIK_Z);
    }
    ASSERT_LT(boss->status.hp, 1.0f) << "struck down by the sword";

    // The defeat: its range, the whitening and the bursts, the story, the gauge let go and the fade.
    bool burst = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            burst = burst || effect_shows(k_beast_burst);
            return play_flag(demo_boss_gate(DEMO_BOSS4_ARENA_SCENE).story_flag) != 0;
        },
        600))
        << "its defeat writes its story";
    EXPECT_EQ(boss->body.state, k_beast_defeat);
    EXPECT_GT(boss->c23_override, 0.0f) << "whitening";
    EXPECT_TRUE(burst) << "bursting";
    EXPECT_EQ(g_play_state.topics[k_boss4_topic].known, 1);
    EXPECT_NE(g_hud_gauges[HUD_GAUGE_ENEMY].owner, boss->object_id) << "its gauge let go";
    float faintest = boss->alpha;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            if (boss_first_live_of(k_boss4_class) == boss) faintest = std::min(faintest, boss->alpha);
            return g_play_state.scene_id == DEMO_BOSS_HALL_SCENE && g_scene_pending == 0;
        },
        400))
        << "back to the hall";
    EXPECT_LT(faintest, 0.9f) << "fading out as it goes";
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS4_ARENA_SCENE, k_boss4_class));
}

// The grab in Ormundy's arena: below a quarter of its HP, enraged through its eruption, the beast
// swings its palm along the floor and catches the hero standing before it (the screen whitening),
// carries it up the shaft with its MP raised and waits at home while the hero falls past the
// platforms, one striking it; the first fade comes on the way down, and near the floor the hero is
// set back on the arena, where the beast recovers.
TEST_F(DemoBeast, OrmundysGrabCarriesTheHeroUpTheShaftAndItsFallBringsItBack)
{
    GoBoss4* boss = thinking_beast();
    ASSERT_NE(boss, nullptr);

    // Enraged in its eruption below a quarter of its HP, it ends the range in its grab.
    boss->status.hp = boss->status.max_hp / 5.0f;
    actor_set_position({35.0f, DEMO_BOSS4_FLOOR_Y + 0.5f, 26.0f}, hero(), k_north);
    boss->StartState(k_beast_eruption);
    boss->control.anim = k_beast_eruption;
    boss->rage = 1;
    ASSERT_TRUE(run_until_state(*boss, k_beast_swing, 200)) << "the grab's swing";
    g_play_state.status.mp = 0.0f;
    ASSERT_TRUE(run_unharmed_until([&] { return boss->grab_phase == 1; }, 120))
        << "the palm catches the hero";
    EXPECT_EQ(g_fade.target, 1.0f) << "the screen whitening";

    // The carry up the shaft, the MP raised, the beast home waiting.
    ASSERT_TRUE(run_unharmed_until([&] { return boss->grab_phase == 3; }, 200)) << "carried up";
    EXPECT_NEAR(g_player->world._41, 35.0f, 0.5f);
    EXPECT_GT(g_player->world._42, 490.0f);
    EXPECT_GT(g_play_state.status.mp, 0.0f) << "its MP raised";
    ASSERT_TRUE(run_until_state(*boss, k_beast_wait, 200)) << "the beast waits at home";
    EXPECT_NEAR(boss->world._41, 35.0f, 1e-3f);
    EXPECT_NEAR(boss->world._42, 10.0f, 1e-3f);
    EXPECT_NEAR(boss->world._43, 34.0f, 1e-3f);

    // The fall past the platforms, held in the shaft at x 35, one of them striking; the first fade
    // on the way down, the return near the floor and the recovery.
    bool slabs = false, struck = false;
    float whitened_at = 0.0f;
    const float hp = g_play_state.status.hp;
    for (int frame = 0; frame < 3000 && boss->grab_phase != 0; ++frame) {
        run_frame(k_tick);
        slabs = slabs || (effect_shows(k_stone_slab) && effect_shows(k_rimmed_slab));
        struck = struck || effect_shows(k_slab_burst);
        if (boss->grab_phase == 4 && whitened_at == 0.0f) {
            whitened_at = g_player->world._42;
            EXPECT_NEAR(g_player->world._43, 28.0f, 0.1f) << "held in the shaft";
        }
    }
    ASSERT_EQ(boss->grab_phase, 0) << "set back on the arena";
    EXPECT_TRUE(slabs) << "platforms on the way down";
    EXPECT_TRUE(struck) << "a platform struck";
    EXPECT_LT(g_play_state.status.hp, hp);
    EXPECT_GT(whitened_at, 200.0f);
    EXPECT_LT(whitened_at, 250.0f) << "the first fade";
    EXPECT_NEAR(g_player->world._41, 35.0f, 0.5f);
    EXPECT_NEAR(g_player->world._43, 20.0f, 0.5f);
    EXPECT_EQ(boss->body.state, k_beast_recovery);
    EXPECT_TRUE(run_unharmed_until([] { return effect_shows(k_recovery_ring); }, 120)) << "its recovery";
}

// The live leg standing nearest the point on the floor (none: null).
const Boss4Leg* leg_at(const GoBoss4& boss, float x, float z)
{
    const Boss4Leg* nearest = nullptr;
    float best = 0.5f;
    for (const Boss4Leg* leg : beast_legs(boss)) {
        const float distance = demo_flat_distance(matrix_position(leg->base), {x, 0.0f, z});
        if (distance < best) {
            best = distance;
            nearest = leg;
        }
    }
    return nearest;
}

// Below three quarters of its HP in think mode: a leg raised before the hero stays whole under the
// sword and breaks under the fire wave cast along the floor (its crumble showing); a fist slam
// raises legs by the hero; the wave cast at the beast's right sac staggers it through 13 to 15.
TEST_F(DemoBeast, OrmundysLegsBreakUnderTheFireWaveNotTheSwordItsSlamRaisesLegsAndItsSacStaggersIt)
{
    GoBoss4* boss = thinking_beast();
    ASSERT_NE(boss, nullptr);
    boss->status.hp = boss->status.max_hp * 0.7f;

    // The legs: the beast held in its idle by a script's hand meanwhile, so that neither a slam nor
    // its body reaches them.
    boss->control.mode = 1;
    boss->control.anim = BOSS4_STATE_IDLE;
    const float floor = DEMO_BOSS4_FLOOR_Y;
    ASSERT_EQ(boss->SpawnMapObject(0, 30.0f, floor, 22.0f, 1.0f, 0), 1);
    ASSERT_EQ(boss->SpawnMapObject(0, 40.0f, floor, 22.0f, 1.0f, 0), 1);
    run_unharmed(40); // faded in
    const Boss4Leg* struck = leg_at(*boss, 30.0f, 22.0f);
    ASSERT_NE(struck, nullptr);
    for (int swing = 0; swing < 3; ++swing) {
        actor_set_position({30.0f, floor + 0.5f, 22.0f - k_beast_sword_stand}, hero(), k_north);
        tap(DIK_Z);
    }
    ASSERT_EQ(leg_at(*boss, 30.0f, 22.0f), struck) << "the sword leaves it standing";
    EXPECT_EQ(struck->state, BOSS4_LEG_STANDING);
    EXPECT_EQ(struck->mesh.get()->status.hp, struck->mesh.get()->status.max_hp);
    std::fill(std::begin(struck->mesh.get()->status.resist), std::end(struck->mesh.get()->status.resist),
              0.0f);
    actor_set_position({30.0f, floor + 0.5f, 22.0f - k_beast_sword_stand}, hero(), k_north);
    tap(DIK_Z);
    EXPECT_LT(struck->mesh.get()->status.hp, struck->mesh.get()->status.max_hp)
        << "the same swing reaches a leg without its guard against the sword";

    const Boss4Leg* burnt = leg_at(*boss, 40.0f, 22.0f);
    ASSERT_NE(burnt, nullptr);
    // A wave's puffs hurt by the draw, so one wave may leave the leg standing: cast again, as a
    // player would, up to three times.
    bool crumbled = false, broken = false;
    for (int wave = 0; wave < 3 && !broken; ++wave) {
        actor_set_position({40.0f, floor + 0.5f, 22.0f - k_wave_stand}, hero(), k_north);
        hero().script.RequestAction(k_fire_wave, false);
        broken = run_unharmed_until(
            [&] {
                crumbled = crumbled || effect_shows(k_leg_crumble);
                return leg_at(*boss, 40.0f, 22.0f) != burnt || burnt->state == k_leg_breaking;
            },
            80);
    }
    EXPECT_TRUE(broken) << "the fire wave breaks it";
    EXPECT_TRUE(crumbled || run_unharmed_until([] { return effect_shows(k_leg_crumble); }, 10))
        << "crumbling";

    // A fist slam, the beast thinking again: its lines of legs grow away from it toward a hero
    // standing 4 out along them.
    boss->control.mode = 0;
    actor_set_position({35.0f, floor + 0.5f, 22.0f}, hero(), k_north);
    std::vector<D3DXVECTOR3> before;
    for (const Boss4Leg* leg : beast_legs(*boss))
        before.push_back(matrix_position(leg->base));
    boss->StartState(k_beast_left_fist);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->event_count > 0; }, 60)) << "the fist comes down";
    const float theta = boss->slam_heading;
    const D3DXVECTOR3 near_hero(boss->slam_point.x - 4.0f * std::sin(theta), floor + 0.5f,
                                boss->slam_point.z - 4.0f * std::cos(theta));
    actor_set_position(near_hero, hero(), k_north);
    ASSERT_TRUE(run_unharmed_until([&] { return boss_frame_of(boss->body) >= k_left_fist_lines_grown; }, 60))
        << "its lines grown";
    float nearest = 99.0f;
    for (const Boss4Leg* leg : beast_legs(*boss))
        if (std::find(before.begin(), before.end(), matrix_position(leg->base)) == before.end())
            nearest = std::min(nearest, demo_flat_distance(matrix_position(leg->base), near_hero));
    EXPECT_LT(nearest, 1.5f) << "a line of legs raised by the hero";

    // The right sac: the beast in its idle, the wave cast at the sac from before it.
    boss->StartState(BOSS4_STATE_IDLE);
    run_unharmed(2);
    const D3DXVECTOR3 sac = boss->body.shapes.at(k_right_sac_shape)->centre;
    const D3DXVECTOR3 middle = matrix_position(boss->world);
    D3DXVECTOR3 out(sac.x - middle.x, 0.0f, sac.z - middle.z);
    D3DXVec3Normalize(&out, &out);
    const D3DXVECTOR3 stand(sac.x + out.x * k_wave_stand, floor + 0.5f, sac.z + out.z * k_wave_stand);
    actor_set_position(stand, hero(), std::atan2(sac.z - stand.z, sac.x - stand.x));
    hero().script.RequestAction(k_fire_wave, false);
    EXPECT_TRUE(run_until_state(*boss, k_right_stagger, 80))
        << "staggered through its right sac, state " << boss->body.state << ", sac (" << sac.x << ", "
        << sac.y << ", " << sac.z << ")";
    EXPECT_TRUE(run_until_state(*boss, k_right_stagger_last, 120)) << "through its three ranges";
}

} // namespace
