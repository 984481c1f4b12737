#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "gfx/go_effect.h"
#include "lib/demo_effects.h"
#include "lib/demo_game_data.h"
#include "lib/demo_room.h"
#include "lowlv/d3d/renderer_frame.h"
#include "lowlv/input/input_device.h"
#include "lowlv/input/input_poll.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "scenegraph/renderer.h"

#include "frame_patch.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

D3DXVECTOR3 flat(D3DXVECTOR3 v)
{
    v.y = 0.0f;
    return v;
}

float flat_length(const D3DXVECTOR3& v)
{
    const D3DXVECTOR3 f = flat(v);
    return D3DXVec3Length(&f);
}

// The cosine of the angle between two directions on the floor.
float flat_alignment(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 fa = flat(a), fb = flat(b);
    D3DXVec3Normalize(&fa, &fa);
    D3DXVec3Normalize(&fb, &fb);
    return D3DXVec3Dot(&fa, &fb);
}

// The hero in the first room, reached through the title's menus and played there by scripted
// keys, a pad's stick and buttons, and the mouse, once the camera's tour is over.
class DemoHero : public SceneRoadPass {
protected:
    void SetUp() override
    {
        SceneRoadPass::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(enter_first_map());
        D3DXVECTOR3 eye = g_camera_state.eye;
        for (int frame = 0; frame < 300; ++frame) {
            run_frame(k_tick);
            const D3DXVECTOR3 moved = g_camera_state.eye - eye;
            eye = g_camera_state.eye;
            if (frame > 90 && D3DXVec3Length(&moved) < 1e-4f && hero_free()) return;
        }
        FAIL() << "the tour did not end or the hero was not free";
    }

    static bool hero_free()
    {
        return g_player && !script_event_running() && g_fade.value == 0.0f && g_player->on_ground;
    }
    static GoActor& hero() { return *g_player; }
    static float feet() { return actor_position(hero()).y - hero().foot_offset; }
    static PlayerControl& control() { return player_control_state(*g_player); }

    // The keys held from the next poll on for `frames` frames; what the frames saw of the hero's
    // actions, each change once.
    std::vector<std::int32_t> hold(const std::vector<BYTE>& keys, int frames)
    {
        dinput_seam_queue_keys(keys);
        return run_watching(frames);
    }
    std::vector<std::int32_t> release(int frames = 1) { return hold({}, frames); }

    std::vector<std::int32_t> run_watching(int frames)
    {
        std::vector<std::int32_t> actions;
        for (int frame = 0; frame < frames; ++frame) {
            run_frame(k_tick);
            if (!g_player) break;
            const std::int32_t action = g_player->script.current_action;
            if (actions.empty() || actions.back() != action) actions.push_back(action);
        }
        return actions;
    }

    // The direction the eye looks along, on the floor.
    static D3DXVECTOR3 view_direction() { return flat(actor_position(hero()) - g_camera_state.eye); }

    // A training enemy of the first enemy row, `ahead` in front of the hero.
    static GoActor* enemy_in_front(float ahead)
    {
        const float heading = hero().attack_facing;
        const D3DXVECTOR3 at =
            actor_position(hero()) + D3DXVECTOR3(std::cos(heading) * ahead, 0.0f, std::sin(heading) * ahead);
        return actor_spawn_by_cast(DEMO_FIRST_ENEMY_CAST, at, 0, 1);
    }
};

bool holds_in_order(const std::vector<std::int32_t>& seen, const std::vector<std::int32_t>& wanted)
{
    std::size_t next = 0;
    for (std::int32_t action : seen)
        if (next < wanted.size() && action == wanted[next]) ++next;
    return next == wanted.size();
}

// The arrow key runs away from the eye; the walk key slows the run to a walk; a double flick
// dashes, faster than the run; the jump key leaves the ground and comes back down on it, and the
// attack key on the way down plunges.
TEST_F(DemoHero, TheKeyboardWalksRunsDashesAndJumps)
{
    const D3DXVECTOR3 away = view_direction();
    D3DXVECTOR3 start = actor_position(hero());
    hold({DIK_UP}, 20);
    const D3DXVECTOR3 run = actor_position(hero()) - start;
    EXPECT_GT(flat_alignment(run, away), 0.95f) << "up runs away from the eye";
    EXPECT_EQ(control().running, 1);
    release(20);
    {
        SCOPED_TRACE("the frame shows the hero where it ran");
        const D3DXVECTOR3 at = actor_position(hero());
        Patch with{"the hero", {at.x, at.y, at.z}};
        ASSERT_NO_FATAL_FAILURE(read_patch(with));
        const float alpha = hero().alpha;
        hero().alpha = hero().alpha_target = 0.0f;
        run_watching(1);
        Patch without = with;
        ASSERT_NO_FATAL_FAILURE(read_patch(without));
        hero().alpha = hero().alpha_target = alpha;
        EXPECT_GT(change_between(with, without).changed, 8);
    }

    start = actor_position(hero());
    hold({DIK_DOWN, DIK_LSHIFT}, 20);
    const D3DXVECTOR3 walk = actor_position(hero()) - start;
    EXPECT_LT(flat_alignment(walk, away), -0.95f) << "down comes back toward it";
    EXPECT_EQ(control().running, 0);
    EXPECT_LT(flat_length(walk), flat_length(run) * 0.8f) << "walking is slower than running";
    release(20);

    // Flick, let go and push again at once.
    hold({DIK_DOWN}, 2);
    release(2);
    start = actor_position(hero());
    hold({DIK_DOWN}, 20);
    EXPECT_EQ(control().dash_state, 4) << "dashing";
    EXPECT_GT(flat_length(actor_position(hero()) - start), flat_length(run) * 1.1f);
    release(30);

    const float ground = feet();
    float highest = ground;
    hold({DIK_X}, 1);
    dinput_seam_queue_keys({});
    bool left = false;
    for (int frame = 0; frame < 120 && !(left && hero().on_ground); ++frame) {
        run_frame(k_tick);
        highest = std::max(highest, feet());
        left |= !hero().on_ground;
    }
    EXPECT_TRUE(left) << "the hero took off";
    EXPECT_GT(highest, ground + 0.3f);
    EXPECT_TRUE(hero().on_ground) << "and landed";
    release(10);
    EXPECT_NEAR(feet(), ground, 0.05f);

    // Jumping again, the attack key on the way down plunges: the hero lands with its wave on the
    // floor and stands again.
    hold({DIK_X}, 1);
    dinput_seam_queue_keys({});
    constexpr std::int32_t k_falling = 2; // the jump's phase past its top
    for (int frame = 0; frame < 60 && hero().jump_phase != k_falling; ++frame)
        run_frame(k_tick);
    ASSERT_EQ(hero().jump_phase, k_falling);
    ASSERT_FALSE(hero().on_ground);
    std::vector<std::int32_t> seen = hold({DIK_Z}, 1);
    dinput_seam_queue_keys({});
    bool wave = false;
    for (int frame = 0; frame < 90; ++frame) {
        for (std::int32_t action : run_watching(1))
            if (seen.back() != action) seen.push_back(action);
        wave |= effect_shows(DEMO_PLUNGE_WAVE_EFFECTS[0]);
    }
    EXPECT_TRUE(holds_in_order(seen, {267, 2})) << testing::PrintToString(seen);
    EXPECT_TRUE(wave) << "the plunge's wave on the floor";
    EXPECT_TRUE(hero().on_ground);
}

// The screen's right of the hero, on the floor.
D3DXVECTOR3 screen_right(const D3DXVECTOR3& view)
{
    D3DXVECTOR3 right(view.z, 0.0f, -view.x);
    D3DXVec3Normalize(&right, &right);
    return right;
}

// Three presses of the attack key swing the first three swings of weapon level 2's combo with
// their trails and wound a training enemy before the hero; holding the magic key with the first
// bracelet charges it to its second level, and letting go casts it for its MP.
TEST_F(DemoHero, TheKeyboardSwingsACombosAtAnEnemyAndCastsAChargedSpell)
{
    GoActor* enemy = enemy_in_front(1.0f);
    ASSERT_NE(enemy, nullptr);
    const float enemy_hp = enemy->status.hp;
    std::vector<std::int32_t> seen;
    std::int32_t trails = 0;
    for (int swing = 0; swing < 3; ++swing) {
        for (std::int32_t action : hold({DIK_Z}, 1))
            seen.push_back(action);
        trails = std::max(trails, g_pool_locus_sword.count);
        for (std::int32_t action : release(9))
            seen.push_back(action);
    }
    for (std::int32_t action : release(60))
        seen.push_back(action);
    EXPECT_TRUE(holds_in_order(seen, {256, 259, 260})) << testing::PrintToString(seen);
    EXPECT_LT(enemy->status.hp, enemy_hp) << "the swings wound the enemy";
    EXPECT_GT(trails, 0) << "the swings leave their trails";

    g_play_state.status.mp = g_play_state.status.max_mp;
    ASSERT_GE(g_play_state.status.mp, 300.0f);
    hold({DIK_1}, 1);
    release(10);
    EXPECT_EQ(g_play_state.selected_magic, 72) << "the first bracelet";
    const float mp = g_play_state.status.mp;
    hold({DIK_C}, 125);
    EXPECT_EQ(g_play_state.charge_level, 2);
    EXPECT_TRUE(effect_shows(DEMO_HERO_GLOW_EFFECTS[3])) << "the second level's glow about the hero";
    // MP stays down after the cast until its trail has fallen to it. The cast throws out the
    // sparks of its magic type, which wound an enemy beside the hero.
    GoActor* beside = enemy_in_front(0.8f);
    ASSERT_NE(beside, nullptr);
    const float beside_hp = beside->status.hp;
    float lowest = mp;
    bool sparks = false;
    dinput_seam_queue_keys({});
    seen.clear();
    for (int frame = 0; frame < 40; ++frame) {
        for (std::int32_t action : run_watching(1))
            seen.push_back(action);
        lowest = std::min(lowest, g_play_state.status.mp);
        sparks |= effect_shows(DEMO_CAST_EFFECTS[0]);
    }
    EXPECT_TRUE(holds_in_order(seen, {273})) << testing::PrintToString(seen);
    EXPECT_EQ(lowest, mp - 300.0f) << "the cast's cost";
    EXPECT_TRUE(sparks) << "the first bracelet's sparks";
    EXPECT_LT(beside->status.hp, beside_hp) << "they wound the enemy beside the hero";
}

// A pad's stick pushed up walks away from the eye, and its first button swings.
TEST_F(DemoHero, APadsStickWalksAndItsButtonSwings)
{
    const int pad = dinput_seam_attach_pad({});
    input_create_devices(INPUT_DEVICE_GAME_CONTROLLER, g_hwnd, {DISCL_FOREGROUND, g_input_force_table});
    ASSERT_NE(g_input_controller, nullptr);
    DIJOYSTATE state{};
    std::fill(std::begin(state.rgdwPOV), std::end(state.rgdwPOV), 0xFFFFFFFF);
    const DIJOYSTATE rest = state;

    const D3DXVECTOR3 away = view_direction();
    const D3DXVECTOR3 start = actor_position(hero());
    state.lY = -1000;
    dinput_seam_queue_pad(pad, state);
    run_watching(30);
    EXPECT_GT(flat_alignment(actor_position(hero()) - start, away), 0.95f);
    EXPECT_GT(flat_length(actor_position(hero()) - start), 1.0f);
    dinput_seam_queue_pad(pad, rest);
    run_watching(30);

    state = rest;
    state.rgbButtons[0] = 0x80;
    dinput_seam_queue_pad(pad, state);
    dinput_seam_queue_pad(pad, rest);
    EXPECT_TRUE(holds_in_order(run_watching(20), {256}));
    dinput_seam_detach_pad(pad);
}

// Holding the mouse-direction button with the pointer to the hero's right on the screen walks
// the hero to its right as the eye sees it.
TEST_F(DemoHero, TheMouseDirectionButtonWalksTowardThePointer)
{
    const D3DXVECTOR3 start = actor_position(hero());
    // The pointer steers from the camera's target two units down, as the eye sees it.
    D3DXVECTOR3 steered_from;
    actor_camera_target(hero(), steered_from);
    steered_from.y -= 2.0f;
    D3DXVECTOR3 on_screen;
    D3DXVec3TransformCoord(&on_screen, &steered_from, &g_camera_state.screen);
    const auto x = static_cast<std::int32_t>(on_screen.x * 640.0f / static_cast<float>(g_screen_size.width));
    const auto y = static_cast<std::int32_t>(on_screen.y * 480.0f / static_cast<float>(g_screen_size.height));
    input_set_cursor(x + 160, y);
    run_watching(1);
    // The pointer moves with the button down: it shows and steers.
    input_set_cursor(x + 200, y);
    dinput_seam_queue_mouse(DIMOUSESTATE{0, 0, 0, {0x80, 0, 0, 0}});
    run_watching(25);
    dinput_seam_queue_mouse(DIMOUSESTATE{});
    const D3DXVECTOR3 moved = actor_position(hero()) - start;
    EXPECT_GT(flat_length(moved), 0.5f) << "the hero walked";
    EXPECT_GT(flat_alignment(moved, screen_right(view_direction())), 0.9f) << "toward the pointer";
}

// The magic casts throw their attacks: the homing bolt turns onto a training enemy beside the
// hero's aim and its sparks wound it; the fire wave lays its flame puffs and scorch marks.
TEST_F(DemoHero, TheCastsThrowAHomingBoltAtAnEnemyAndAFireWaveAlongTheFloor)
{
    GoActor* enemy = enemy_in_front(5.0f);
    ASSERT_NE(enemy, nullptr);
    const float enemy_hp = enemy->status.hp;
    hero().script.RequestAction(270, false);
    bool flew = false;
    for (int frame = 0; frame < 120 && enemy->status.hp >= enemy_hp; ++frame) {
        run_frame(k_tick);
        flew = flew || g_goxx_live_count[GOXX_SHOT] > 0;
    }
    EXPECT_TRUE(flew) << "a shot flew";
    EXPECT_LT(enemy->status.hp, enemy_hp) << "its sparks wound the enemy";

    release(60);
    const std::int32_t marks = g_goxx_live_count[GOXX_GROUND_DECAL];
    hero().script.RequestAction(268, false);
    bool puffed = false;
    for (int frame = 0; frame < 40; ++frame) {
        run_frame(k_tick);
        puffed = puffed || effect_shows(DEMO_EFFECT_FLAME_PUFF);
    }
    EXPECT_TRUE(puffed);
    EXPECT_GT(g_goxx_live_count[GOXX_GROUND_DECAL], marks) << "scorch marks";
}

// Set at 1 HP among the fountain's sparks the hero falls to them, and the game over opens 100
// ticks after the blow.
TEST_F(DemoHero, AtOneHpTheFountainsSparksFellTheHeroAndTheGameOverFollows)
{
    const D3DXVECTOR3 fountain(DEMO_FOUNTAIN_POSITION[0], DEMO_FOUNTAIN_POSITION[1] + 0.5f,
                               DEMO_FOUNTAIN_POSITION[2]);
    actor_set_position(fountain, hero(), hero().facing);
    g_play_state.status.hp = hero().status.hp = 1.0f;
    int frame = 0;
    for (; frame < 900 && hero().status.hp >= 1.0f; ++frame)
        run_frame(k_tick);
    ASSERT_LT(hero().status.hp, 1.0f) << "no spark struck the hero";
    int ticks = 0;
    for (; ticks < 200 && !g_game_over; ++ticks)
        run_frame(k_tick);
    EXPECT_EQ(g_game_over, 1);
    EXPECT_EQ(ticks, 100);
}

// A fallen hero's "Retry", the game over's first choice, enters the room again where the hero
// arrived in it, whole, and counts the retry; the title is not shown.
TEST_F(DemoHero, RetryAfterTheGameOverReturnsToTheRoom)
{
    actor_set_position(D3DXVECTOR3(2.0f, 0.5f, 2.0f), hero(), hero().facing); // away from the arrival
    ASSERT_NO_FATAL_FAILURE(fall_and_retry());
    EXPECT_EQ(g_play_state.scene_id, DEMO_FIRST_MAP_SCENE);
    EXPECT_EQ(g_pool_wnddemo.count, 0) << "no title";
    ASSERT_NE(g_player, nullptr);
    EXPECT_EQ(hero().status.hp, hero().status.max_hp);
    EXPECT_LT(flat_length(actor_position(hero()) - D3DXVECTOR3(DEMO_ARRIVAL[0], 0.0f, DEMO_ARRIVAL[2])), 0.5f)
        << "where the hero arrived";
    EXPECT_EQ(play_flag(GF_RETRY_COUNT), 1);
}

} // namespace
