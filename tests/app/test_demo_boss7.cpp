// GoBoss7 on the running game: "Morthane"'s arena and the last arena through the boss hall's gates
// in the story, and Morthane's time-attack stage played from the title with the keys: the masked
// giant faded in and its opening, its hands' attacks, the core struck in the glowing hover and the
// withdrawal past two thirds, the onslaught that drains the hero's magic, a flame pass, the hands
// brought low opening the final phase, the ball struck back into the core, and the fall that ends
// the stage. Each stage case starts at the battle's beginning and sets the think's fields it needs
// directly rather than playing up to them.
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_settings.h"
#include "game/g_ta.h"
#include "lib/demo_bosses.h"
#include "object/boss/go_boss.h"
#include "object/boss/go_boss7_local.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wndzzz.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include "demo_bosses_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_morthane_row = 15;
constexpr int k_boss7_topic = 12;
constexpr float k_sword_line = 11.3f; // the hero's farthest z, where the giant holds it
constexpr float k_one_blow_hp = 1.0f;
constexpr std::int32_t k_fall_sound = 224;
constexpr std::int32_t k_flame = 239, k_wisp = 347, k_ball = 349, k_defeat_burst = 390;
constexpr std::int32_t k_volley_bolt = 241, k_ground_strike = 326;

// The live shots of the body effect.
std::vector<const ShotParams*> shots_of(std::int32_t effect)
{
    std::vector<const ShotParams*> found;
    for (GoXx* object : live_objects(g_pool_xx))
        if (object->role == GOXX_SHOT && object->area<ShotParams>().effect_id == effect)
            found.push_back(&object->area<ShotParams>());
    return found;
}

std::size_t emitters()
{
    const std::vector<GoXx*> objects = live_objects(g_pool_xx);
    return static_cast<std::size_t>(
        std::count_if(objects.begin(), objects.end(), [](const GoXx* o) { return o->role == GOXX_EMITTER; }));
}

std::size_t live_effects(std::int32_t id)
{
    const std::vector<GoEffect*> effects = live_objects(g_pool_effect);
    return static_cast<std::size_t>(std::count_if(effects.begin(), effects.end(),
                                                  [id](const GoEffect* e) { return e->effect_id == id; }));
}

// GoBoss7 in one of its arenas: through the hall's gate, the Star Blade worn, the giant made at its
// home, faded in and its battle begun.
class DemoGiant : public DemoBosses {
protected:
    GoBoss7* enter_giant_arena(int arena_scene)
    {
        walk_to_arena(arena_scene);
        if (HasFatalFailure()) return nullptr;
        auto* boss = static_cast<GoBoss7*>(boss_first_live_of(GO_CLASS_BOSS7));
        for (int frame = 0; frame < 120 && !boss; ++frame)
            boss = static_cast<GoBoss7*>(boss_after_frame(GO_CLASS_BOSS7));
        EXPECT_EQ(play_flag(GF_WEAPON), ITEM_STAR_BLADE) << "the Star Blade worn";
        if (!boss) return nullptr;
        const MapVec& home = demo_boss_gate(DEMO_BOSS7_ARENA_SCENE).start;
        EXPECT_EQ(boss->home, D3DXVECTOR3(home[0], home[1], home[2]));
        const float first_alpha = boss->alpha;
        EXPECT_TRUE(
            run_unharmed_until([] { return play_flag(GF_BATTLE) == 1; }, DEMO_BOSS7_FADE_IN_TICKS + 60))
            << "the battle begins";
        EXPECT_LT(first_alpha, 0.5f);
        EXPECT_EQ(boss->alpha, 1.0f) << "faded in";
        EXPECT_EQ(boss->control.mode, 0) << "thinking";
        return boss;
    }
    // Its HP and maximum lowered to what one blow takes, so that the blow's tick finds it below 1
    // before its first phase's two-thirds rule would withdraw it.
    static void lower_giant_hp(GoBoss7& boss) { boss.status.hp = boss.status.max_hp = k_one_blow_hp; }
    // The giant's core, where its part stands now.
    static D3DXVECTOR3 core(const GoBoss7& boss)
    {
        const GoXx* part = boss.part_slots[BOSS7_CORE_PART].get();
        return part ? matrix_position(part->world) : matrix_position(boss.world);
    }
    // Swings at the core from the line where the think holds the hero until `done` holds after
    // one, at most `swings`; whether it came to hold.
    bool strike_core_until(const GoBoss7& boss, const std::function<bool()>& done, int swings)
    {
        for (int swing = 0; swing < swings && !done(); ++swing) {
            actor_set_position({core(boss).x, 0.5f, k_sword_line}, hero(), k_north);
            tap(k_key_z);
        }
        return done();
    }
    // Swings at the core until the defeat has begun (its HP below 1); whether it did.
    bool strike_giant_core_down(GoBoss7& boss, int swings)
    {
        return strike_core_until(
            boss, [&] { return boss.status.hp < 1.0f; }, swings);
    }
    // Its defeat begun: the defeat range, its burst, the battle's hands kept.
    void expect_giant_felled(const GoBoss7& boss)
    {
        EXPECT_TRUE(run_unharmed_until([&] { return boss.body.state == BOSS7_BODY_DEFEAT; }, 30))
            << "it sags";
        EXPECT_TRUE(effect_shows(k_defeat_burst) ||
                    run_unharmed_until([] { return effect_shows(k_defeat_burst); }, 10))
            << "its burst";
    }
};

// "Morthane"'s arena from the hall's seventh gate: the giant faded in at its home; struck down on its
// core by the Star Blade from where its think holds the hero, it sags, writes its story and topic
// and the hero is sent back; won, the arena sends the hero back at once.
TEST_F(DemoGiant, MorthaneFallsToTheStarBladeOnItsCoreAndTheArenaIsWonOnce)
{
    GoBoss7* boss = enter_giant_arena(DEMO_BOSS7_ARENA_SCENE);
    ASSERT_NE(boss, nullptr) << "the arena's script makes the giant";
    EXPECT_EQ(boss->status.max_hp, 3000.0f) << "from its status row";
    EXPECT_EQ(boss->second_arena, 0);
    EXPECT_EQ(boss->phase, BOSS7_PHASE_FIRST);

    lower_giant_hp(*boss);
    // The in-process game runs with effects off; here the fall is heard.
    ASSERT_FALSE(sound_played(k_fall_sound));
    g_play_effect = 1;
    ASSERT_TRUE(strike_giant_core_down(*boss, 30)) << "its core takes the sword, HP " << boss->status.hp;
    ASSERT_NO_FATAL_FAILURE(expect_giant_felled(*boss));
    ASSERT_TRUE(run_unharmed_until(
        [] { return play_flag(demo_boss_gate(DEMO_BOSS7_ARENA_SCENE).story_flag) != 0; }, 60))
        << "its defeat writes its story";
    EXPECT_TRUE(sound_played(k_fall_sound));
    g_play_effect = 0;
    EXPECT_EQ(g_play_state.topics[k_boss7_topic].known, 1);
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, DEMO_BOSS7_WON_TICKS + 200)) << "back to the hall";
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());

    ASSERT_NO_FATAL_FAILURE(expect_sent_back_from_a_won_arena(DEMO_BOSS7_ARENA_SCENE, GO_CLASS_BOSS7));
}

// The last arena from the hall's eighth gate before Morthane is won: the giant in its second-arena
// form (its hands out of reach), struck down on its core; then the Shade is made beside it, and
// once its scene is over the hero is sent back.
TEST_F(DemoGiant, TheLastArenaFightsMorthaneInItsSecondFormThenHandsOverToTheShade)
{
    GoBoss7* boss = enter_giant_arena(DEMO_BOSS8_ARENA_SCENE);
    ASSERT_NE(boss, nullptr) << "the arena's script makes the giant first";
    EXPECT_EQ(boss->second_arena, 1);
    EXPECT_EQ(boss_first_live_of(GO_CLASS_BOSS8), nullptr);
    for (const BossBody& hand : boss->sides) {
        ASSERT_GT(hand.shapes.count, 0u);
        for (std::uint32_t i = 0; i < hand.shapes.count; ++i)
            EXPECT_EQ(hand.shapes.at(i)->centre.x, 99999.0f) << "its hands parked out of reach";
    }

    lower_giant_hp(*boss);
    ASSERT_TRUE(strike_giant_core_down(*boss, 30)) << "its core takes the sword, HP " << boss->status.hp;
    ASSERT_NO_FATAL_FAILURE(expect_giant_felled(*boss));
    ASSERT_TRUE(run_unharmed_until(
        [] { return play_flag(demo_boss_gate(DEMO_BOSS7_ARENA_SCENE).story_flag) != 0; }, 60));
    GoBoss* shade = nullptr;
    ASSERT_TRUE(run_unharmed_until([&] { return (shade = boss_first_live_of(GO_CLASS_BOSS8)) != nullptr; },
                                   DEMO_BOSS7_WON_TICKS + 60))
        << "the Shade is made";
    EXPECT_EQ(boss_first_live_of(GO_CLASS_BOSS7), boss) << "beside the fallen giant";
    EXPECT_NEAR(shade->world._43, demo_boss_gate(DEMO_BOSS8_ARENA_SCENE).start[2], 1e-4f);
    ASSERT_TRUE(run_until_scene(DEMO_BOSS_HALL_SCENE, 1200)) << "its scene over, back to the hall";
    ASSERT_NO_FATAL_FAILURE(expect_back_in_the_hall());
}

class DemoGiantStage : public DemoGiant {
protected:
    // The title after one story clear, not a story's first map.
    void SetUp() override
    {
        SceneRoadPass::SetUp();
        m_saved_clears = g_game_clear_flag;
        g_game_clear_flag = 1;
    }
    void TearDown() override
    {
        g_game_clear_flag = m_saved_clears;
        g_play_effect = 0;
        SceneRoadPass::TearDown();
    }

    static GoWndZzz* arena_window()
    {
        const std::vector<GoWndZzz*> windows = live_objects(g_pool_wndzzz);
        return windows.empty() ? nullptr : windows[0];
    }
    // From the title with the keys: the time attack on Normal, the arrows down to Morthane's row
    // and the action key; the giant made and faded in until its battle begins.
    GoBoss7* enter_stage()
    {
        if (!run_until_scene(DEMO_TITLE_SCENE, 3)) return nullptr;
        choose_title_row("Time Attack");
        choose_title_row("Normal");
        if (HasFatalFailure()) return nullptr;
        settle();
        for (int step = 0; step < 40 && arena_window() && arena_window()->cursor != k_morthane_row; ++step)
            key(arena_window()->cursor < k_morthane_row ? DIK_DOWN : DIK_UP);
        if (!arena_window() || arena_window()->cursor != k_morthane_row) return nullptr;
        key(k_key_z);
        if (!run_until_scene(DEMO_BOSS7_ARENA_SCENE, 900)) return nullptr;
        auto* boss = static_cast<GoBoss7*>(boss_first_live_of(GO_CLASS_BOSS7));
        for (int frame = 0; frame < 300 && !boss; ++frame) {
            run_unharmed();
            boss = static_cast<GoBoss7*>(boss_first_live_of(GO_CLASS_BOSS7));
        }
        if (!boss) return nullptr;
        EXPECT_EQ(play_flag(GF_TIME_ATTACK), 1);
        if (!run_unharmed_until([] { return play_flag(GF_BATTLE) == 1; }, DEMO_BOSS7_FADE_IN_TICKS + 120))
            return nullptr;
        return boss;
    }
    // The giant in its glowing hover, the hands at rest, its first phase's wait for a side attack
    // kept from drawing one.
    static void hold_glowing_hover(GoBoss7& boss)
    {
        boss.SetPartAnimation(BOSS7_BODY_GLOW_HOVER, 0, 0);
        for (std::int32_t b = 1; b <= 2; ++b)
            boss.SetPartAnimation(0, 0, b);
        boss.side_attacks = 0;
    }
    // The think put at the phase and sub-state, its movers at rest, the hands shown.
    static void set_phase(GoBoss7& boss, std::uint32_t phase, std::uint32_t sub_state)
    {
        boss.phase = phase;
        boss.sub_state = sub_state;
        boss.state_timer = boss.second_timer = boss.drain = 0;
        boss.damage_since = 0.0f;
        boss.main_mover.stop_radius = boss.side_mover.stop_radius = 0.0f;
        boss.side_alpha = 1.0f;
    }
    static std::string state_of(const GoBoss7& boss)
    {
        return "phase " + std::to_string(boss.phase) + "/" + std::to_string(boss.sub_state) + ", body " +
               std::to_string(boss.body.state) + ", hands " + std::to_string(boss.sides[0].state) + "/" +
               std::to_string(boss.sides[1].state) + ", HP " + std::to_string(boss.status.hp);
    }

    std::uint8_t m_saved_clears = 0;
};

// The stage from the title: the giant fades in and, its battle begun, rises and awakens with
// sound 210 into its glowing hover with the crest's glow lit.
TEST_F(DemoGiantStage, TheGiantFadesInAndItsOpeningSoundsAndLightsTheCrest)
{
    GoBoss7* boss = enter_stage();
    ASSERT_NE(boss, nullptr) << "the stage's script makes the giant and its battle begins";
    EXPECT_EQ(boss->alpha, 1.0f) << "faded in";
    EXPECT_EQ(boss->second_arena, 0);
    // The in-process game runs with effects off; here the opening is heard.
    ASSERT_FALSE(sound_played(BOSS7_SOUND_AWAKE));
    g_play_effect = 1;
    ASSERT_TRUE(run_unharmed_until([&] { return boss->body.state == BOSS7_BODY_GLOW_HOVER; }, 300))
        << state_of(*boss);
    EXPECT_TRUE(sound_played(BOSS7_SOUND_AWAKE));
    const GoEffect* crest = boss->shared.effect_slots[BOSS7_CREST_SLOT].get();
    ASSERT_NE(crest, nullptr) << "the crest's glow";
    EXPECT_EQ(crest->effect_id, BOSS7_EFFECT_CREST_GLOW);
}

// In the glowing hover the hands attack on their own: a volley's bolts, the ground strikes or the
// palms' flames.
TEST_F(DemoGiantStage, TheHandsAttackFromTheGlowingHover)
{
    GoBoss7* boss = enter_stage();
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->body.state == BOSS7_BODY_GLOW_HOVER; }, 300));
    const auto attacked = [] {
        return !shots_of(k_volley_bolt).empty() || live_effects(k_ground_strike) > 0 || emitters() > 0;
    };
    EXPECT_TRUE(run_unharmed_until(attacked, 1500)) << state_of(*boss);
}

// The Star Blade on the core in the glowing hover makes the giant recoil (14) and its hands (24);
// set just above two thirds of its HP, the next blow withdraws it: range 10, the hands at rest,
// the screen's afterimage, the HP floor and the hands' mover sent home.
TEST_F(DemoGiantStage, TheCoreStruckInTheGlowRecoilsAndPastTwoThirdsWithdraws)
{
    GoBoss7* boss = enter_stage();
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->body.state == BOSS7_BODY_GLOW_HOVER; }, 300));
    hold_glowing_hover(*boss);
    const float whole = boss->status.hp;
    ASSERT_TRUE(strike_core_until(
        *boss, [&] { return boss->body.state == BOSS7_BODY_STRUCK; }, 20))
        << state_of(*boss);
    EXPECT_LT(boss->status.hp, whole);
    EXPECT_EQ(boss->sides[0].state, BOSS7_HANDS_RECOIL);
    EXPECT_EQ(boss->sides[1].state, BOSS7_HANDS_RECOIL);
    EXPECT_EQ(boss->phase, BOSS7_PHASE_FIRST);
    const float blow = whole - boss->status.hp;

    ASSERT_TRUE(run_unharmed_until([&] { return boss->body.state == BOSS7_BODY_HOVER; }, 200))
        << state_of(*boss);
    boss->status.hp = boss->status.max_hp * 2.0f / 3.0f + blow / 2.0f;
    boss->sub_state = BOSS7_FIRST_HOVER;
    hold_glowing_hover(*boss);
    ASSERT_TRUE(strike_core_until(
        *boss, [&] { return boss->phase == BOSS7_PHASE_SECOND; }, 20))
        << state_of(*boss);
    EXPECT_EQ(boss->body.state, BOSS7_BODY_VENTS);
    EXPECT_EQ(boss->sides[0].state, BOSS7_HANDS_REST);
    EXPECT_EQ(boss->hp_floor, 1);
    // The afterimage set at 0.8, fading at 0.02 a tick over the swing's frames.
    EXPECT_FLOAT_EQ(g_play_state.afterimage_rate, -0.02f);
    EXPECT_GT(g_play_state.afterimage_alpha, 0.5f);
    EXPECT_LE(g_play_state.afterimage_alpha, 0.8f);
    EXPECT_FALSE(boss->shared.effect_slots[BOSS7_CREST_SLOT]) << "the crest's glow let go";
}

// The onslaught: the hands raise their palms (23) with sound 216, the wisps rise from the hero
// toward the giant, and from the drain's 110th tick the hero's magic runs out; then the hands
// throw (2) and the attack sub-state follows.
TEST_F(DemoGiantStage, TheOnslaughtsWispsDrainTheHerosMagic)
{
    GoBoss7* boss = enter_stage();
    ASSERT_NE(boss, nullptr);
    run_unharmed(2);
    g_play_effect = 1;
    set_phase(*boss, BOSS7_PHASE_SECOND, BOSS7_SECOND_ONSLAUGHT);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->sides[0].state == BOSS7_HANDS_PALMS_UP; }, 10))
        << state_of(*boss);
    EXPECT_EQ(boss->sides[1].state, BOSS7_HANDS_PALMS_UP);
    EXPECT_TRUE(sound_played(BOSS7_SOUND_ONSLAUGHT));
    g_play_state.status.max_mp = std::max(g_play_state.status.max_mp, 100.0f);
    const float full = g_play_state.status.mp = g_play_state.status.max_mp;
    bool wisps = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            wisps = wisps || !shots_of(k_wisp).empty();
            return g_play_state.status.mp < full;
        },
        200))
        << state_of(*boss);
    EXPECT_GE(boss->drain, 110u);
    EXPECT_TRUE(wisps) << "the wisps rose before the drain";
    EXPECT_TRUE(run_unharmed_until([&] { return boss->sub_state == BOSS7_SECOND_ATTACK; }, 300))
        << state_of(*boss);
    EXPECT_LT(g_play_state.status.mp, full);
}

// A flame pass from the attack sub-state: the wind-up (3), then six flames 239 tear loose at the
// vents and their nodes leave the arms to sweep the arena.
TEST_F(DemoGiantStage, AFlamePassTearsSixFlamesFromTheArms)
{
    GoBoss7* boss = enter_stage();
    ASSERT_NE(boss, nullptr);
    run_unharmed(2);
    set_phase(*boss, BOSS7_PHASE_SECOND, BOSS7_SECOND_ATTACK);
    boss->SetPartAnimation(BOSS7_BODY_HOVER, 0, 0);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->flame.state != BOSS7_FLAMES_OFF; }, 400))
        << state_of(*boss);
    ASSERT_TRUE(run_unharmed_until([] { return live_effects(k_flame) == BOSS7_FLAMES; }, 300))
        << state_of(*boss);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->flame.tick > 240; }, 200)) << state_of(*boss);
    run_unharmed(30);
    std::size_t displaced = 0;
    for (std::size_t k = 0; k < BOSS7_FLAMES; ++k) {
        const D3DXVECTOR3 moved = boss->flame.current[k] - boss->flame.saved[k];
        displaced += D3DXVec3Length(&moved) > 1.0f ? 1 : 0;
    }
    EXPECT_EQ(displaced, BOSS7_FLAMES) << "every flame off its vent";
    const D3DXMATRIX* vent = model_find_node_matrix(*boss->models[0], "f_0046");
    ASSERT_NE(vent, nullptr);
    const D3DXVECTOR3 drawn_off = matrix_position(*vent) - boss->flame.current[0];
    EXPECT_LT(D3DXVec3Length(&drawn_off), 1e-3f) << "the node is drawn at its flame's point";
    EXPECT_EQ(live_effects(k_flame), BOSS7_FLAMES);
}

// The attack sub-state a few blows above 1,000 HP: the Star Blade on a hand brought low by its
// double slam takes the giant to 1,000 or below; the hands fold, sink and fade, and the giant opens
// its final phase.
TEST_F(DemoGiantStage, TheHandsBroughtLowOpenTheFinalPhase)
{
    GoBoss7* boss = enter_stage();
    ASSERT_NE(boss, nullptr);
    run_unharmed(2);
    set_phase(*boss, BOSS7_PHASE_SECOND, BOSS7_SECOND_ATTACK);
    // Open to every element, as the onslaught's end leaves them.
    boss7_set_resist(*boss, BOSS7_FIRST_HAND_PART, BOSS7_LAST_HAND_PART, {0.0f, 0.0f, 0.0f, 0.0f});
    boss->status.hp = 1001.0f;
    GoXx* palm = boss->part_slots[BOSS7_FIRST_HAND_PART].get();
    ASSERT_NE(palm, nullptr);
    for (int slam = 0; slam < 6 && boss->status.hp > 1000.0f; ++slam) {
        boss->SetPartAnimation(BOSS7_HANDS_DOUBLE_SLAM, 0, 1);
        boss->SetPartAnimation(BOSS7_HANDS_DOUBLE_SLAM, 0, 2);
        ASSERT_TRUE(run_unharmed_until([&] { return boss->sides[0].event_frame >= 506; }, 60))
            << state_of(*boss);
        for (int swing = 0; swing < 2 && boss->status.hp > 1000.0f; ++swing) {
            const D3DXVECTOR3 at = matrix_position(palm->world);
            actor_set_position({at.x, 0.5f, std::min(at.z - 1.3f, k_sword_line)}, hero(), k_north);
            tap(k_key_z);
        }
    }
    ASSERT_LE(boss->status.hp, 1000.0f) << "a hand takes the sword: " << state_of(*boss);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->phase == BOSS7_PHASE_FINAL; }, 600)) << state_of(*boss);
    EXPECT_EQ(boss->side_alpha, 0.0f) << "the hands faded";
    EXPECT_EQ(boss->hp_floor, 1);
    EXPECT_GE(boss->status.hp, 1000.0f) << "held at the floor";
}

// The final phase's ball: struck back by the hero's swings each time it comes, returned by the
// giant until the exchanges reach ten, the next strike carries it home: the core struck (13), the
// mode flipped and the ball counted as returned.
TEST_F(DemoGiantStage, TheBallStruckBackByTheSwordStrikesTheCore)
{
    GoBoss7* boss = enter_stage();
    ASSERT_NE(boss, nullptr);
    run_unharmed(2);
    set_phase(*boss, BOSS7_PHASE_FINAL, BOSS7_FINAL_ATTACKS);
    boss->hp_floor = 1;
    boss->second_timer = 180;
    const D3DXVECTOR3 stand(0.0f, 0.5f, 6.0f);
    int swings = 0;
    bool swung = false;
    for (int frame = 0; frame < 3000 && boss->body.state != BOSS7_BODY_BALL_STRUCK; ++frame) {
        actor_set_position(stand, hero(), k_north);
        const std::vector<const ShotParams*> balls = shots_of(k_ball);
        const bool coming = !balls.empty() && balls[0]->motion_d == 0.0f;
        const D3DXVECTOR3 gap = coming ? balls[0]->pos - stand : D3DXVECTOR3(99.0f, 0.0f, 0.0f);
        if (coming && !swung && D3DXVec3Length(&gap) < 4.0f) {
            dinput_seam_queue_keys({k_key_z});
            run_unharmed();
            dinput_seam_queue_keys({});
            swung = true;
            ++swings;
            continue;
        }
        swung = swung && coming;
        run_unharmed();
    }
    ASSERT_EQ(boss->body.state, BOSS7_BODY_BALL_STRUCK) << swings << " swings, " << state_of(*boss);
    EXPECT_GE(swings, 6) << "the sixth strike carries the tenth exchange home";
    EXPECT_EQ(boss->shared.ball_state[BOSS7_BALL_RETURNED], 1u);
    EXPECT_EQ(boss->shared.ball_state[BOSS7_BALL_MODE], 1u);
}

// Struck down on its core in its first phase (its HP lowered to one blow's), the giant ends the
// battle on its first defeat tick, sags (11) with its burst 390, and 181 ticks later the stage ends
// with its time recorded on Morthane's row.
TEST_F(DemoGiantStage, StruckDownTheGiantEndsTheStageWithItsRecord)
{
    GoBoss7* boss = enter_stage();
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(run_unharmed_until([&] { return boss->body.state == BOSS7_BODY_GLOW_HOVER; }, 300));
    lower_giant_hp(*boss);
    const auto battle = [] { return play_flag(GF_BATTLE) != 0; };
    for (int swing = 0; swing < 20 && battle(); ++swing) {
        actor_set_position({core(*boss).x, 0.5f, k_sword_line}, hero(), k_north);
        dinput_seam_queue_keys({k_key_z});
        run_unharmed();
        dinput_seam_queue_keys({});
        for (int frame = 0; frame < 10 && battle(); ++frame)
            run_unharmed();
    }
    ASSERT_FALSE(battle()) << "struck down by the sword: " << state_of(*boss);
    EXPECT_LT(boss->status.hp, 1.0f);
    bool sagged = false, burst = false;
    int ticks = 0;
    for (; g_fade.pending_scene != DEMO_TITLE_SCENE && ticks < 400; ++ticks) {
        run_unharmed();
        sagged = sagged || boss->body.state == BOSS7_BODY_DEFEAT;
        burst = burst || live_effects(k_defeat_burst) > 0;
    }
    EXPECT_TRUE(sagged);
    EXPECT_TRUE(burst);
    EXPECT_EQ(play_flag(demo_boss_gate(DEMO_BOSS7_ARENA_SCENE).story_flag), 0) << "no story in a time attack";
    EXPECT_EQ(ticks, 181) << "the stage ends 181 ticks after the battle";
    ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 600));
    const TimeAttackEntry& record = g_ta_records.entries[ta_index(0, k_morthane_row)];
    EXPECT_EQ(record.new_record, 1);
    EXPECT_GT(record.best_ms, 0u);
}

} // namespace
