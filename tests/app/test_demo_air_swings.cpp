// How high the hero climbs in a fight, where nothing caps his rise, when a player jumps, jumps again
// in the air and swings as fast as the keys allow: the air combo's swings lift him, until he is high
// enough for a swing to give way to a fall, and the walls the floor check measures stand above the
// highest rise the game's rules allow.
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "lib/demo_game_data.h"
#include "lib/demo_sprites.h"
#include "lib/demo_time_attack.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"

#include "demo_play_fixture.h"
#include "demo_road_fixture.h"
#include "player_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// The first tick a swing pressed after the jump's press meets the hero in the air: one pressed while
// he is still on the floor starts the ground's combo, which lifts nothing and holds off his air jump.
constexpr int k_first_swing_in_the_air = 4;

// When the keys go down in one flight, in ticks from the jump's press: this many swings pressed as
// fast as the hands let the key go from the first tick in the air, then the air jump's press, and
// from the tick after it the swings pressed as fast again.
struct LeapTiming {
    int swings_before, air_jump;
};

// The hero in the first room with a foe and the fight on, as a hall's fight opening sets it: his
// rise in the air uncapped.
class DemoAirSwings : public DemoPlayPass {
protected:
    void SetUp() override
    {
        DemoPlayPass::SetUp();
        if (HasFatalFailure()) return;
        m_foe = actor_spawn_by_cast(DEMO_FIRST_ENEMY_CAST, k_far_corner, 0, 1);
        ASSERT_NE(m_foe, nullptr);
        play_flag(GF_BATTLE) = 1;
        // Only where the hero stands is read, never the pixels.
        play_unrasterised();
    }

    // The best-geared hero of the road: the last arena's level and gear, the Star Blade worn.
    void gear_the_road_hero()
    {
        const DemoHero& best = demo_time_attack_stages().back().hero;
        demo_road_wear(best, g_play_state);
        play_compute_exp_totals(best.level);
        g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
        run_unharmed(10);
    }

    // One flight from the floor by the west wall, the hero running into it all the while, away from
    // the foe and the fountain's sparks: the highest his feet climb over the floor he took off from.
    float fly(const LeapTiming& timing)
    {
        actor_set_position(k_far_corner, *m_foe, m_foe->facing);
        hold_hero_at(-10.0f, -6.0f);
        run_unharmed(30);
        const float floor = feet();
        PlayerKeys keys;
        float highest = 0.0f;
        bool left = false;
        int swings = 0;
        for (int tick = 0; tick < 600 && !(left && hero().on_ground); ++tick) {
            std::vector<PlayerKey> wanted = player_arrows_toward(std::numbers::pi_v<float>, g_camera_heading);
            const bool leap_held = tick < PLAYER_KEYS_HOLD ||
                                   (tick >= timing.air_jump && tick < timing.air_jump + PLAYER_KEYS_HOLD);
            if (leap_held) wanted.push_back(PlayerKey::leap);
            const bool swinging =
                (tick >= k_first_swing_in_the_air && swings < timing.swings_before) || tick > timing.air_jump;
            const bool was_down = keys.down(PlayerKey::swing);
            if (swinging && !was_down) wanted.push_back(PlayerKey::swing);
            keys.press(wanted);
            swings += !was_down && keys.down(PlayerKey::swing) ? 1 : 0;
            run_unharmed();
            left |= !hero().on_ground;
            highest = std::max(highest, feet() - floor);
        }
        keys.press({});
        run_unharmed(20);
        return highest;
    }

    static float feet() { return actor_position(hero()).y - hero().foot_offset; }

    // Where the foe waits at each flight's start, out of the hero's reach.
    inline static const D3DXVECTOR3 k_far_corner{9.0f, 0.5f, 9.0f};
    GoActor* m_foe = nullptr;
};

// Swinging a few times as the hero leaves the floor, or not at all, then jumping again every few
// ticks about the jump's top and on the way down and swinging again at once: no flight climbs above
// the highest rise the rules give, the best comes near it, and the swings lift the hero over what
// his two jumps alone reach, for the new game's hero and the road's best-geared one.
TEST_F(DemoAirSwings, SwingsInTheAirLiftTheHeroNoHigherThanHisHighestRise)
{
    const struct {
        const char* name;
        bool road_hero;
    } heroes[] = {{"the new game's hero", false}, {"the road's best-geared hero", true}};
    const AirPace pace = player_keys_air_pace(
        DEMO_HERO_SWING_TICKS, DEMO_HERO_SWING_TICKS + DEMO_HERO_SWING_END_TICKS, DEMO_HERO_TAKE_OFF_TICKS);
    ASSERT_EQ(hero().script.EvalDuration(), DEMO_HERO_TAKE_OFF_TICKS);
    for (const auto& who : heroes) {
        SCOPED_TRACE(who.name);
        if (who.road_hero) gear_the_road_hero();
        const float jumps = 2.0f * actor_jump_rise(hero().jump_speed);
        const float derived = actor_highest_rise(hero().jump_speed, pace);
        float played = 0.0f;
        for (const int before : {0, 2, 3, 5})
            for (const int air_jump : {20, 24, 28, 32, 36}) {
                const LeapTiming timing{.swings_before = before, .air_jump = air_jump};
                SCOPED_TRACE(testing::Message() << before << " swings, air jump at " << air_jump);
                const float highest = fly(timing);
                EXPECT_LE(highest, derived);
                std::printf("[air swings] %s: %d swings, air jump at %d: %.2f\n", who.name, before, air_jump,
                            highest);
                played = std::max(played, highest);
            }
        std::printf("[air swings] %s: highest %.2f, two jumps %.2f, derived %.2f\n", who.name, played, jumps,
                    derived);
        EXPECT_GT(played, jumps) << "the swings lift the hero";
        EXPECT_GT(played, derived - 0.5f) << "the rules allow no rise far over the played one";
    }
}

} // namespace
