// The mid-bosses' halls beyond the Mirror Ring on the running game: the burrower in the Burrow Pit,
// the element-shifting brute in the Stamp Hall and the barrage guardian in the Bulwark Hall, each
// fight offered by its herald and ended by its defeat. Each run sets the state it needs (an HP, a
// step) rather than playing up to it, so that it stays short.
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "gfx/g_gfx.h"
#include "lib/demo_effects.h"
#include "lib/demo_enemies.h"
#include "lib/demo_halls.h"
#include "lib/demo_room.h"
#include "object/actor/go_actor.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"
#include "platform/dinput.h"

#include "demo_hall_helpers.h"
#include "demo_play_fixture.h"
#include "demo_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

// The live objects of the subtype.
int live_of(GoXxSubtype subtype)
{
    int count = 0;
    goxx_for_each_live(subtype, [&](GoXx&) { ++count; });
    return count;
}

const HudGauge& enemy_gauge()
{
    return g_hud_gauges[HUD_GAUGE_ENEMY];
}

class DemoMidbosses : public DemoPlayPass {
protected:
    // The herald of the key asked until the battle holds the hero in; the mid-boss it makes.
    GoActor* challenge(std::int32_t herald, std::int32_t key)
    {
        EXPECT_TRUE(talk_to(*this, herald, [] { return play_flag(GF_BATTLE) == 1; }));
        dinput_seam_queue_keys({});
        EXPECT_EQ(play_flag(GF_EXITS_OFF), 1);
        return scene_find_actor(key);
    }

    // Swings at the enemy, its HP put at `hp` before each (none above its own), until `done` holds;
    // whether it came to.
    bool strike_down(GoActor& enemy, float hp, const std::function<bool()>& done)
    {
        for (int swing = 0; swing < 40; ++swing)
            if (swing_at(*this, enemy, std::min(enemy.status.hp, hp), done)) return true;
        return false;
    }

    // The hero swings at the enemy turned `turn` from the enemy's own facing (0 from behind it, pi
    // before it), its HP as it is; whether the blow landed.
    bool swing_facing(GoActor& enemy, float turn)
    {
        hero().facing = hero().attack_facing = enemy.facing + turn;
        const std::int32_t hits = play_flag(GF_HITS_LANDED);
        return swing_at(*this, enemy, enemy.status.hp, [&] { return play_flag(GF_HITS_LANDED) != hits; });
    }

    // The fight over: the battle and the held exits ended, the challenge won and the casts known.
    void expect_won(int flag, std::initializer_list<std::int32_t> casts)
    {
        EXPECT_TRUE(run_unharmed_until([&] { return play_flag(flag) == 2; }, 30));
        EXPECT_EQ(play_flag(GF_BATTLE), 0);
        EXPECT_EQ(play_flag(GF_EXITS_OFF), 0);
        for (const std::int32_t cast : casts)
            EXPECT_EQ(g_play_state.topics[cast].known, 1) << "cast " << cast;
    }
};

// ---- The Burrow Pit ---------------------------------------------------------------------------------

// The five points the burrower goes under and comes out at, round the pit's middle.
const D3DXVECTOR3 k_emergence_points[] = {
    {-44.0f, 0.0f, -12.0f}, {-28.0f, 0.0f, -12.0f}, {-36.0f, 0.0f, -20.0f},
    {-44.0f, 0.0f, -28.0f}, {-28.0f, 0.0f, -28.0f},
};

Kind64Words& head_words(GoActor& head)
{
    return head.ai.words<Kind64Words>();
}

// The segment carrying the saved DEF: its slot, or -1.
int weak_slot()
{
    for (std::int32_t slot = 0; slot < g_burrower_count; ++slot)
        if (GoActor* segment = g_burrower_segments[static_cast<std::size_t>(slot)].get();
            segment != nullptr && segment->ai.words<SegmentWords>().vulnerable != 0)
            return slot;
    return -1;
}

// The challenge makes the head, which burrows and bursts out at its emergence point, its phase back
// to 0 and the camera held on the pit while it rages. The hero's swings on its weak segment lower the
// gauge, and on another segment take 1 at most; felling the weak one moves the weak point toward the
// head. Set to dive, it goes under at a new point and bursts out again there. Its segments felled in
// turn and the head struck down, the battle ends, the hall's own view comes back and each is known.
TEST_F(DemoMidbosses, TheBurrowerSurfacesRagesLosesItsWeakSegmentsAndFalls)
{
    demo_road_be_the_hero_of(DEMO_BURROW_PIT_SCENE);
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_BURROW_PIT_SCENE));
    GoActor* found = challenge(DEMO_PIT_HERALD_KEY, DEMO_COIL_KEY);
    ASSERT_NE(found, nullptr);
    GoActor& head = *found;
    Kind64Words& words = head_words(head);
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 3; }, 400)) << doing(head);
    EXPECT_EQ(g_burrower_count, static_cast<std::int32_t>(BURROWER_SEGMENTS));
    EXPECT_EQ(g_region_camera.forced_index, DEMO_PIT_RAGE_REGION) << "held on the pit while it rages";
    EXPECT_GT(words.rage_timer, 0u);
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 0; }, 200)) << doing(head);
    EXPECT_EQ(play_flag(GF_BURROW_PHASE), 0);

    // The weak segment's blow shows on the gauge; another's takes 1 at most.
    const int weak = weak_slot();
    ASSERT_GE(weak, 0);
    GoActor& weak_segment = *g_burrower_segments[static_cast<std::size_t>(weak)].get();
    const float shown = enemy_gauge().target;
    EXPECT_EQ(enemy_gauge().owner, head.object_id);
    ASSERT_TRUE(strike_down(weak_segment, weak_segment.status.hp, [&] {
        return weak_segment.status.hp < weak_segment.status.max_hp;
    })) << doing(weak_segment);
    run_unharmed();
    EXPECT_LT(enemy_gauge().target, shown);
    GoActor& other = *g_burrower_segments[0].get();
    const float before = other.status.hp;
    const std::int32_t hits = play_flag(GF_HITS_LANDED);
    ASSERT_TRUE(strike_down(other, before, [&] { return play_flag(GF_HITS_LANDED) != hits; }));
    EXPECT_GE(other.status.hp, before - 1.0f) << "a shielded segment";

    ASSERT_TRUE(strike_down(weak_segment, 1.5f, [&] { return weak_slot() != weak; }));
    EXPECT_EQ(weak_slot(), weak - 1) << "the weak point moves toward the head";

    // A dive, and the burst out of the emergence point it goes to under the floor.
    words.step = 1;
    words.step_ticks = 0;
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 2; }, 200)) << doing(head);
    const D3DXVECTOR3 point = words.emergence_point;
    EXPECT_NEAR(actor_position(head).y, -10.0f, 0.5f) << "buried";
    EXPECT_TRUE(std::ranges::any_of(k_emergence_points, [&](const D3DXVECTOR3& at) { return at == point; }))
        << point.x << ", " << point.z;
    // Held on the point while it rises, it roams off from there.
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 3; }, 400)) << doing(head);
    EXPECT_NEAR(demo_flat_distance(actor_position(head), point), 0.0f, 0.5f) << "out where it went down";
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 0; }, 200)) << doing(head);

    // Each segment felled in turn, then the head.
    for (int slot = weak_slot(); slot >= 0; slot = weak_slot()) {
        GoActor& segment = *g_burrower_segments[static_cast<std::size_t>(slot)].get();
        ASSERT_TRUE(strike_down(segment, 1.5f, [&] { return weak_slot() != slot; })) << "slot " << slot;
    }
    ASSERT_TRUE(strike_down(head, 1.0f, [&] { return play_flag(GF_BATTLE) == 0; })) << doing(head);
    ASSERT_NO_FATAL_FAILURE(
        expect_won(DEMO_PIT_CHALLENGE_FLAG, {demo_cast_of(64), demo_cast_of(65), demo_cast_of(66)}));
    EXPECT_EQ(g_region_camera.forced_index, 0) << "the hall's own view";
}

// ---- The Stamp Hall ---------------------------------------------------------------------------------

constexpr int k_swing_element = 3;         // the element of the hero's plain swings
constexpr std::int32_t k_swing_ticks = 30; // a swing and the wait after it

// The brute, met by the hero the road brings to its hall and struck for a fifth of its HP, stamps: its
// tint moves to the next element, a light flashes over the hall and eruption tasks rise; its fan of
// shots flies at a hero beyond its strike. Struck down while weak to the hero's swings, it ends the
// battle and is known.
TEST_F(DemoMidbosses, TheBruteStampsTintsLightsAndEruptsThrowsItsFanAndFalls)
{
    demo_road_be_the_hero_of(DEMO_STAMP_HALL_SCENE);
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_STAMP_HALL_SCENE));
    GoActor* found = challenge(DEMO_STAMP_HERALD_KEY, DEMO_SHIFTSTONE_KEY);
    ASSERT_NE(found, nullptr);
    GoActor& brute = *found;
    run_unharmed(30);
    const std::uint8_t element = brute.status.status_element;

    bool stamped = false, lit = false, erupted = false;
    brute.status.hp -= 0.21f * brute.status.max_hp;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            stamped = stamped || plays(brute, 300);
            lit = lit || live_of(GOXX_POINT_LIGHT) > 0;
            erupted = erupted || live_of(GOXX_EVENT_TASK) > 0;
            return stamped && lit && erupted;
        },
        600))
        << "stamped " << stamped << ", lit " << lit << ", erupted " << erupted << "; " << doing(brute);
    EXPECT_NE(brute.status.status_element, element) << "its weakness moved on";

    ASSERT_TRUE(run_unharmed_until(
        [&] {
            const D3DXVECTOR3 at = actor_position(brute);
            hold_hero_at(at.x - 6.0f, at.z + 2.0f);
            return !shots_of(DEMO_EFFECT_FAN_CORE, brute).empty();
        },
        2400))
        << doing(brute);

    // Stamped, it shrugs off every element but its weakness, and its loss stamps it on: the hero's
    // plain swings land while its weakness is theirs, as its stamps bring it round. Its strikes at
    // the close hero pass it by, so that none breaks off a swing.
    for (int swing = 0; swing < 20 && play_flag(GF_BATTLE) != 0; ++swing) {
        gfx_set_tint_channel(brute.status, k_swing_element);
        hero().invulnerability_ticks = k_swing_ticks;
        swing_at(*this, brute, 1.0f, [] { return play_flag(GF_BATTLE) == 0; });
    }
    ASSERT_EQ(play_flag(GF_BATTLE), 0)
        << "HP " << brute.status.hp << ", element " << int(brute.status.status_element) << ", resist "
        << brute.status.resist[0] << "; " << doing(brute);
    ASSERT_NO_FATAL_FAILURE(expect_won(DEMO_STAMP_CHALLENGE_FLAG, {demo_cast_of(67)}));
}

// ---- The Bulwark Hall -------------------------------------------------------------------------------

// The guardian, met by the hero the road brings to its hall, takes a swing from before it as nothing
// and one from behind as damage; its bursts and its meteors fall. Struck down from behind, it ends the battle
// and is known.
TEST_F(DemoMidbosses, TheGuardianGuardsItsFrontRainsBurstsAndMeteorsAndFalls)
{
    demo_road_be_the_hero_of(DEMO_BULWARK_HALL_SCENE);
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_BULWARK_HALL_SCENE));
    GoActor* found = challenge(DEMO_BULWARK_HERALD_KEY, DEMO_BASTION_KEY);
    ASSERT_NE(found, nullptr);
    GoActor& guardian = *found;
    put_messages_away(); // its cue
    run_unharmed(30);

    const float whole = guardian.status.hp;
    ASSERT_TRUE(swing_facing(guardian, std::numbers::pi_v<float>));
    EXPECT_EQ(guardian.status.hp, whole) << "a frontal swing meets its guard";
    run_unharmed(20);
    ASSERT_TRUE(swing_facing(guardian, 0.0f));
    EXPECT_LT(guardian.status.hp, whole) << "a swing from behind hurts";

    bool burst = false, meteors = false;
    EXPECT_TRUE(run_unharmed_until(
        [&] {
            const D3DXVECTOR3 at = actor_position(guardian);
            hold_hero_at(at.x - 8.0f, at.z);
            burst = burst || !shots_of(DEMO_EFFECT_BOUNCING_EMBER, guardian).empty();
            meteors = meteors || !shots_of(DEMO_EFFECT_METEOR, guardian).empty();
            return burst && meteors;
        },
        3000))
        << "bursts " << burst << ", meteors " << meteors << "; " << doing(guardian);

    guardian.status.hp = 1.0f;
    for (int swing = 0; swing < 20 && play_flag(GF_BATTLE) != 0; ++swing)
        swing_facing(guardian, 0.0f);
    ASSERT_EQ(play_flag(GF_BATTLE), 0) << doing(guardian);
    ASSERT_NO_FATAL_FAILURE(expect_won(DEMO_BULWARK_CHALLENGE_FLAG, {demo_cast_of(68)}));
}

} // namespace
