// The Brute Hall and the three arenas past the Duel Yard on the running game: the waking brute, the
// sky trio's fight from the herald's challenge to its end, the sealed court's warden and the mirror
// mage. Each run sets the state it needs (an HP, the trio's counter, the difficulty) rather than
// playing up to it, so that it stays short.
#include "doubles/play_flags_scope.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "gfx/go_effect.h"
#include "lib/demo_effects.h"
#include "lib/demo_enemies.h"
#include "lib/demo_halls.h"
#include "lib/demo_room.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"
#include "platform/dinput.h"

#include "demo_hall_helpers.h"
#include "demo_play_fixture.h"
#include "demo_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_nightmare = 2;
constexpr std::int32_t k_combo_swing = 1; // the hero's action class of its swings

const HudGauge& enemy_gauge()
{
    return g_hud_gauges[HUD_GAUGE_ENEMY];
}

// The arenas' fights: the herald's challenge, and the hero's blows that fell a foe.
class DemoArenas : public DemoPlayPass {
protected:
    PlayFlagsScope m_flags;

    // The herald of the key asked until the battle holds the hero in.
    void challenge(std::int32_t herald)
    {
        ASSERT_TRUE(talk_to(*this, herald, [] { return play_flag(GF_BATTLE) == 1; }));
        dinput_seam_queue_keys({});
    }

    // Swings at the enemy, its HP held at 1 before each, until `done` holds; whether it came to.
    bool strike_down(GoActor& enemy, const std::function<bool()>& done)
    {
        for (int swing = 0; swing < 60; ++swing)
            if (swing_at(*this, enemy, std::min(enemy.status.hp, 1.0f), done)) return true;
        return false;
    }

    // The enemy, not met before, struck down and entered in the data browser.
    void expect_felled_and_known(GoActor& enemy)
    {
        const std::int32_t cast = enemy.cast;
        EXPECT_EQ(g_play_state.topics[cast].known, 0) << "not met yet";
        ASSERT_TRUE(strike_down(enemy, [&] { return enemy.status.hp < 1.0f; })) << doing(enemy);
        EXPECT_EQ(g_play_state.topics[cast].known, 1) << "cast " << cast;
    }
};

// ---- The Brute Hall ---------------------------------------------------------------------------------

constexpr std::int32_t k_brute_leap = 3;
constexpr std::int32_t k_brute_blows[] = {ACTOR_ACTION_ATTACK, k_brute_leap, 301, 302};

bool brute_attacks(const GoActor& brute)
{
    return std::ranges::any_of(k_brute_blows, [&](std::int32_t blow) { return plays(brute, blow); });
}

// The hero `distance` off the brute toward the hall's middle.
void hold_hero_off(const GoActor& brute, float distance)
{
    const D3DXVECTOR3 at = actor_position(brute);
    const float toward = at.z > 0.0f ? -1.0f : 1.0f;
    DemoPlayPass::hold_hero_at(at.x, at.z + toward * distance);
}

// The brute sleeps through the first run of its wake-up and strikes only once it has woken; then it
// charges the hero 8 off it with a strike that repeats within one charge, and leaps at the hero 4 off
// it to land with the screen shaking and its landing's effect. Struck down, it enters the data
// browser.
TEST_F(DemoArenas, TheBruteWakesBeforeItStrikesChargesAgainAndAgainAndLandsAShakingLeap)
{
    demo_road_be_the_hero_of(DEMO_BRUTE_HALL_SCENE);
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_BRUTE_HALL_SCENE));
    GoActor* found = first_of_cast(demo_cast_of(78));
    ASSERT_NE(found, nullptr);
    GoActor& brute = *found;

    int asleep = 0, woke_at = -1, frame = 0;
    bool struck_asleep = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            ++frame;
            hold_hero_off(brute, 8.0f);
            if (plays(brute, ACTOR_ACTION_RUN) && brute.script.mark == 0 && woke_at < 0) ++asleep;
            if (plays(brute, ACTOR_ACTION_RUN) && brute.script.mark != 0 && woke_at < 0) woke_at = frame;
            struck_asleep = struck_asleep || (woke_at < 0 && brute_attacks(brute));
            return woke_at >= 0 && brute_attacks(brute);
        },
        1200))
        << "asleep " << asleep << ", woke at " << woke_at << "; " << doing(brute);
    EXPECT_FALSE(struck_asleep) << "it struck before it woke";
    EXPECT_GE(asleep, 85) << "its wake-up's first run";

    // A repeat sets the charge's strike back to its first mark without leaving it.
    bool repeated = false;
    std::int32_t last_mark = -1;
    EXPECT_TRUE(run_unharmed_until(
        [&] {
            hold_hero_off(brute, 8.0f);
            const bool charging = plays(brute, ACTOR_ACTION_ATTACK);
            repeated = charging && last_mark == 2 && brute.script.mark == 1;
            last_mark = charging ? brute.script.mark : -1;
            return repeated;
        },
        1800))
        << doing(brute);

    bool landed = false;
    EXPECT_TRUE(run_unharmed_until(
        [&] {
            hold_hero_off(brute, 4.0f);
            landed = plays(brute, k_brute_leap) && g_play_state.shake_ticks > 0;
            return landed && !effects_of(DEMO_EFFECT_BRUTE_LANDING).empty();
        },
        2400))
        << "shaking " << landed << "; " << doing(brute);

    ASSERT_NO_FATAL_FAILURE(expect_felled_and_known(brute));
}

// ---- The Sky Arena ----------------------------------------------------------------------------------

using Trio = std::array<GoActor*, 3>;

// The trio made by the challenge, each started (alert) and linked by the lead's first choice.
Trio challenged_trio(DemoArenas& game)
{
    Trio trio{};
    for (std::size_t member = 0; member < trio.size(); ++member)
        trio[member] = scene_find_actor(DEMO_TRIO_KEYS[member]);
    if (std::ranges::any_of(trio, [](GoActor* member) { return member == nullptr; })) {
        ADD_FAILURE() << "a member was not made";
        return {};
    }
    EXPECT_TRUE(game.run_unharmed_until([] { return trio_counter().pattern != 0; }, 120))
        << "the lead never chose";
    return trio;
}

float summed_hp(const Trio& trio, float StatusBlock::*field)
{
    return std::accumulate(trio.begin(), trio.end(), 0.0f,
                           [&](float sum, const GoActor* member) { return sum + member->status.*field; });
}

// The member actions each takes its turn with: A rises and falls (300), B flies its fan (308), C
// strikes (8).
constexpr std::int32_t k_turn_actions[] = {300, 308, ACTOR_ACTION_ATTACK2};
constexpr std::int32_t k_last_turn_pattern = 3;

// The herald's challenge makes the trio, whose summed HP shows on the enemy gauge. Whenever the lead
// chooses another pattern, the run sets the counter back so that it chooses again, until it chooses
// turns: each member then takes its turn with its own action, one after another, led by the member
// the pattern names (1 A, 2 B, 3 C).
TEST_F(DemoArenas, TheSkyTriosGaugeSumsTheirHpAndTheyTakeTurns)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_SKY_ARENA_SCENE));
    EXPECT_EQ(enemy_gauge().owner, 0u);
    ASSERT_NO_FATAL_FAILURE(challenge(DEMO_SKY_HERALD_KEY));
    const Trio trio = challenged_trio(*this);
    ASSERT_NE(trio[0], nullptr);
    run_unharmed();
    EXPECT_TRUE(
        std::ranges::any_of(trio, [](const GoActor* m) { return enemy_gauge().owner == m->object_id; }));
    EXPECT_FLOAT_EQ(enemy_gauge().target, summed_hp(trio, &StatusBlock::hp));
    EXPECT_FLOAT_EQ(enemy_gauge().max, summed_hp(trio, &StatusBlock::max_hp));
    EXPECT_GT(enemy_gauge().max, trio[0]->status.max_hp) << "more than one member's";

    std::int32_t turns = 0;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            const TrioCounter counter = trio_counter();
            if (counter.pattern >= 1 && counter.pattern <= k_last_turn_pattern) {
                turns = counter.pattern;
                return true;
            }
            if (counter.pattern != 0) trio_counter_store({.high = counter.high});
            return false;
        },
        600))
        << "no turns chosen";

    std::array<int, 3> started{-1, -1, -1};
    int frame = 0;
    run_unharmed_until(
        [&] {
            ++frame;
            for (std::size_t m = 0; m < trio.size(); ++m)
                if (started[m] < 0 && plays(*trio[m], k_turn_actions[m])) started[m] = frame;
            return trio_counter().pattern != turns;
        },
        900);
    EXPECT_NE(trio_counter().pattern, turns) << "the turns never ended";
    ASSERT_TRUE(std::ranges::none_of(started, [](int at) { return at < 0; }))
        << "A " << started[0] << ", B " << started[1] << ", C " << started[2];
    const auto first = std::ranges::min_element(started);
    EXPECT_EQ(first - started.begin(), turns - 1) << "pattern " << turns << " is led by its member";
    std::array<int, 3> order = started;
    std::ranges::sort(order);
    EXPECT_GE(order[1] - order[0], 40) << "one after another";
    EXPECT_GE(order[2] - order[1], 40) << "one after another";
}

// The rings of shots the owner throws while `going` holds, at most `frames`: the shots that came in
// each frame that brought any.
std::vector<int> rings_while(DemoPlayPass& game, const GoActor& owner, const std::function<bool()>& going,
                             int frames)
{
    Newcomers<const ShotParams> shots([&] { return shots_of(DEMO_EFFECT_TRIO_RING_SHOT, owner); });
    std::vector<int> rings;
    game.run_unharmed_until(
        [&] {
            if (const int fresh = shots.count(); fresh > 0) rings.push_back(fresh);
            return !going();
        },
        frames);
    return rings;
}

// With the choices digit at 6 the lead's next choice forces the gathering: the members gather over
// their points and blast the arena's centre (three blasts there), and the ring phase then throws a
// ring of 45 shots from above the centre every 60 ticks, five in all, before the phase ends.
TEST_F(DemoArenas, TheForcedGatheringBlastsTheCentreAndRingsTheArenaFiveTimes)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_SKY_ARENA_SCENE));
    ASSERT_NO_FATAL_FAILURE(challenge(DEMO_SKY_HERALD_KEY));
    const Trio trio = challenged_trio(*this);
    ASSERT_NE(trio[0], nullptr);
    trio_counter_store({.choices = 6});
    ASSERT_TRUE(run_unharmed_until([] { return trio_counter().pattern != 0; }, 120));
    ASSERT_EQ(trio_counter().pattern, 4) << "the gathering";

    const D3DXVECTOR3 centre(DEMO_SKY_ARENA_CENTRE[0], 18.0f, DEMO_SKY_ARENA_CENTRE[2]);
    ASSERT_TRUE(run_unharmed_until([] { return !effects_of(DEMO_EFFECT_CENTRE_BLAST).empty(); }, 900))
        << doing(*trio[0]);
    run_unharmed();
    const std::vector<GoEffect*> blasts = effects_of(DEMO_EFFECT_CENTRE_BLAST);
    EXPECT_EQ(blasts.size(), 3u) << "one a member";
    for (const GoEffect* blast : blasts) {
        const D3DXVECTOR3 off = matrix_position(blast->world) - centre;
        EXPECT_LT(D3DXVec3Length(&off), 0.01f);
    }
    EXPECT_EQ(trio_counter().phase, TRIO_PHASE_RINGS);

    const std::vector<int> rings = rings_while(
        *this, *trio[0], [] { return trio_counter().phase == TRIO_PHASE_RINGS; }, 400);
    EXPECT_EQ(rings, std::vector<int>(5, 45));
    EXPECT_NE(trio_counter().phase, TRIO_PHASE_RINGS) << "the phase ended";
}

// Struck down, two members leave the last to fight alone: wrapped in its aura it climbs high, dives
// from over the arena's centre with the screen shaking and its impact where it lands, and throws its
// rings of 90 shots. Struck down in its turn, it ends the fight: the battle and the held exits are
// over, the herald's watch takes the gauge off the HUD, each member is in the data browser and the
// west doorway leads back.
TEST_F(DemoArenas, TheLastMemberFightsAloneAndItsFallEndsTheFight)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_SKY_ARENA_SCENE));
    ASSERT_NO_FATAL_FAILURE(challenge(DEMO_SKY_HERALD_KEY));
    const Trio trio = challenged_trio(*this);
    ASSERT_NE(trio[0], nullptr);
    std::array<std::int32_t, 3> casts{};
    std::ranges::transform(trio, casts.begin(), [](const GoActor* member) { return member->cast; });
    for (GoActor* member : {trio[0], trio[1]})
        ASSERT_NO_FATAL_FAILURE(expect_felled_and_known(*member));

    GoActor& last = *trio[2];
    ASSERT_TRUE(run_unharmed_until([] { return trio_counter().pattern == 10; }, 300)) << "the solo";
    ASSERT_TRUE(run_unharmed_until([] { return !effects_of(267).empty(); }, 60)) << "its aura";
    // It climbs where it is, is put over the centre high up, and dives from there.
    float highest = 0.0f;
    bool over_centre = false;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            highest = std::max(highest, last.world._42);
            const D3DXVECTOR3 at = actor_position(last);
            over_centre =
                over_centre || (at.y > 10.0f && std::hypot(at.x - DEMO_SKY_ARENA_CENTRE[0],
                                                           at.z - DEMO_SKY_ARENA_CENTRE[2]) < 0.01f);
            return g_play_state.shake_ticks > 0;
        },
        900))
        << "highest " << highest << "; " << doing(last);
    EXPECT_GT(highest, 12.0f) << "the climb";
    EXPECT_TRUE(over_centre) << "over the arena's centre";
    EXPECT_EQ(g_play_state.shake_amplitude[0], 0.4f) << "the solo dive's shake";
    EXPECT_TRUE(run_unharmed_until([] { return !effects_of(DEMO_EFFECT_LANDING_SHOCK).empty(); }, 2))
        << "its impact";
    const std::vector<int> rings = rings_while(
        *this, last, [] { return trio_counter().pattern == 10; }, 300);
    ASSERT_GE(rings.size(), 1u);
    EXPECT_EQ(rings.front(), 90) << "three rings of 30 directions";

    ASSERT_TRUE(strike_down(last, [] { return play_flag(DEMO_TRIO_CHALLENGE_FLAG) == 2; })) << doing(last);
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    EXPECT_EQ(play_flag(GF_EXITS_OFF), 0);
    EXPECT_EQ(enemy_gauge().owner, 0u) << "off the HUD";
    for (const std::int32_t cast : casts)
        EXPECT_EQ(g_play_state.topics[cast].known, 1) << "cast " << cast;
    ASSERT_NO_FATAL_FAILURE(
        walk_through(hall_point(DEMO_SKY_ARENA_SCENE, {-(DEMO_ROOM_HALF - 1.0f), 0.5f, 0.0f}),
                     SCENE_ROAD_WEST, DEMO_BRUTE_HALL_SCENE));
}

// ---- The sealed foes --------------------------------------------------------------------------------

MidbossWords& midboss_words(GoActor& actor)
{
    return actor.ai.words<MidbossWords>();
}

// The sealed foe of the kind in its arena, its fight opened by the herald.
GoActor* opened_foe(DemoArenas& game, int kind)
{
    GoActor* foe = DemoPlayPass::first_of_cast(demo_cast_of(kind));
    if (foe == nullptr) return nullptr;
    EXPECT_EQ(play_flag(GF_SEALED_FOES_OPEN), 1);
    EXPECT_TRUE(game.run_unharmed_until([&] { return foe->ai.state == ACTOR_AI_ALERT; }, 30)) << doing(*foe);
    return foe;
}

// A swing of the hero's at the foe: whether it landed, and the foe's HP after it.
struct Blow {
    bool landed;
    float hp;
};
Blow swing_once(DemoPlayPass& game, GoActor& foe)
{
    const std::int32_t hits = play_flag(GF_HITS_LANDED);
    const bool landed = swing_at(game, foe, foe.status.hp, [&] { return play_flag(GF_HITS_LANDED) != hits; });
    game.run_unharmed(10);
    return {landed, foe.status.hp};
}

// The warden, met by the hero the road brings to its court (its aura would fell a new one), a person
// until the herald opens its fight, guards the hero's blows while its aura burns the hero who
// touches it; after its three attacks at full HP it stands open, and the hero's
// blows land. At half its HP it vanishes at its cycle's end, comes back within its walls and strikes.
// Felled, it stays standing at 1 HP, its gauge released and the battle over, and enters the data
// browser.
TEST_F(DemoArenas, TheWardenGuardsBurnsOpensVanishesStrikesAndStaysStanding)
{
    demo_road_be_the_hero_of(DEMO_SEALED_COURT_SCENE);
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_SEALED_COURT_SCENE));
    GoActor* person = first_of_cast(demo_cast_of(63));
    ASSERT_NE(person, nullptr);
    run_unharmed(30);
    EXPECT_EQ(person->ai.state, ACTOR_AI_INIT) << "a person";
    EXPECT_EQ(enemy_gauge().owner, 0u);
    ASSERT_NO_FATAL_FAILURE(challenge(DEMO_COURT_HERALD_KEY));
    GoActor* found = opened_foe(*this, 63);
    ASSERT_NE(found, nullptr);
    GoActor& warden = *found;
    MidbossWords& words = midboss_words(warden);
    const float whole = warden.status.max_hp;
    run_unharmed();
    EXPECT_EQ(enemy_gauge().owner, warden.object_id);

    EXPECT_TRUE(run_unharmed_until(
        [&] {
            hold_hero_at(warden.world._41 - 0.5f, warden.world._43);
            return hero_hurt();
        },
        60))
        << "its aura never burnt the hero";
    EXPECT_EQ(warden.alpha, 1.0f);
    int guarded = 0;
    for (int swing = 0; swing < 6 && words.step == 0; ++swing) {
        const Blow blow = swing_once(*this, warden);
        guarded += blow.landed && warden.guard_byte != 0;
        EXPECT_EQ(blow.hp, whole) << "a blow met its guard";
    }
    EXPECT_GT(guarded, 0) << "no blow landed on its guard";

    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 1; }, 1800)) << doing(warden);
    EXPECT_EQ(words.attack_count, 0u);
    EXPECT_EQ(warden.status.hp, whole) << "three attacks at full HP";
    run_unharmed(5);
    const Blow open = swing_once(*this, warden);
    EXPECT_TRUE(open.landed);
    EXPECT_LT(open.hp, whole) << "open, it takes the blow";

    warden.status.hp = 0.5f * whole;
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 4; }, 2400))
        << "it never vanished; step " << words.step << ", attack " << words.attack_count << ", HP "
        << warden.status.hp << " of " << whole << "; " << doing(warden);
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 6; }, 120));
    EXPECT_EQ(warden.alpha, 1.0f);
    EXPECT_LE(warden.world._41, 9.325f + 1e-3f);
    EXPECT_GE(warden.world._43, -3.825f - 1e-3f);
    EXPECT_TRUE(
        run_unharmed_until([&] { return plays(warden, ACTOR_ACTION_ATTACK) || plays(warden, 302); }, 30))
        << "its strike; " << doing(warden);

    const std::int32_t cast = warden.cast;
    ASSERT_TRUE(strike_down(warden, [] { return play_flag(DEMO_COURT_CHALLENGE_FLAG) == 2; }))
        << doing(warden);
    run_unharmed(60);
    EXPECT_EQ(count_of_cast(cast), 1) << "it stays";
    EXPECT_EQ(warden.status.hp, 1.0f);
    EXPECT_EQ(enemy_gauge().owner, 0u) << "released";
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    EXPECT_EQ(play_flag(GF_SEALED_FOES_OPEN), 0);
    EXPECT_EQ(g_play_state.topics[cast].known, 1);
}

// On Nightmare the mirror mage at 0.45 of its HP vanishes at its cycle's end and comes back on its
// ring among five images, one on each other slot, which the hero's swings pass through. Below 0.3 it
// casts its ring of shots at its next cycle's end, once; its later attacks mark the hero. Felled, it
// stays at 1 HP and enters the data browser.
TEST_F(DemoArenas, TheMirrorMageReturnsAmongFiveImagesAndCastsItsRingOnce)
{
    demo_road_be_the_hero_of(DEMO_MIRROR_RING_SCENE);
    play_flag(GF_DIFFICULTY) = k_nightmare;
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_MIRROR_RING_SCENE));
    ASSERT_NO_FATAL_FAILURE(challenge(DEMO_MIRROR_HERALD_KEY));
    GoActor* found = opened_foe(*this, 71);
    ASSERT_NE(found, nullptr);
    GoActor& mage = *found;
    MidbossWords& words = midboss_words(mage);
    const std::int32_t cast = mage.cast;
    const D3DXVECTOR3 home(DEMO_MIRROR_RING_CENTRE[0], 0.0f, DEMO_MIRROR_RING_CENTRE[2]);
    hold_hero_at(home.x - 3.0f, home.z);

    mage.status.hp = 0.45f * mage.status.max_hp;
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 5; }, 2400)) << doing(mage);
    std::vector<GoActor*> images;
    for (GoActor* actor : live_objects(g_pool_actor))
        if (actor->cast == cast && actor != &mage) images.push_back(actor);
    ASSERT_EQ(images.size(), 5u);
    std::vector<int> slots;
    for (const GoActor* on_ring : live_objects(g_pool_actor)) {
        if (on_ring->cast != cast) continue;
        const D3DXVECTOR3 off = actor_position(*on_ring) - home;
        EXPECT_NEAR(std::hypot(off.x, off.z), 7.5f, 0.05f) << "on the ring";
        const float degrees = std::atan2(off.z, off.x) * 180.0f / std::numbers::pi_v<float>;
        slots.push_back(static_cast<int>(std::lround((degrees - 30.0f) / 60.0f + 6.0f)) % 6);
    }
    std::ranges::sort(slots);
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "one to a slot";

    GoActor& image = *images.front();
    ASSERT_TRUE(run_unharmed_until([&] { return image.alpha == 1.0f; }, 120));
    const std::int32_t hits = play_flag(GF_HITS_LANDED);
    const float image_hp = image.status.hp;
    int swung = 0;
    for (int swing = 0; swing < 3; ++swing)
        swung += swing_at(*this, image, image_hp,
                          [] { return player_action_class(hero().script.current_action) == k_combo_swing; });
    EXPECT_GT(swung, 0) << "the hero never swung";
    EXPECT_EQ(play_flag(GF_HITS_LANDED), hits) << "the swings passed through";
    EXPECT_EQ(image.status.hp, image_hp);

    mage.status.hp = 0.25f * mage.status.max_hp;
    int rung = 0;
    Newcomers<const ShotParams> ring([&] { return shots_of(DEMO_EFFECT_MIRROR_RING_SHOT, mage); });
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            rung += ring.count();
            return words.final_phase != 0;
        },
        3000))
        << doing(mage);
    rung += ring.count();
    EXPECT_TRUE(plays(mage, 303)) << "its cast";
    EXPECT_EQ(rung, 2 + 2 * k_nightmare) << "its ring";
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 0; }, 1200)) << doing(mage);
    EXPECT_TRUE(run_unharmed_until(
        [&] {
            rung += ring.count();
            return !effects_of(DEMO_EFFECT_MIRROR_MARK).empty();
        },
        1200))
        << "no mark at the hero; " << doing(mage);
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            rung += ring.count();
            return words.step == 4;
        },
        2400))
        << doing(mage);
    EXPECT_EQ(rung, 2 + 2 * k_nightmare) << "once";

    // Open to blows in its strike.
    ASSERT_TRUE(run_unharmed_until([&] { return words.step == 6; }, 120)) << doing(mage);
    ASSERT_TRUE(strike_down(mage, [] { return play_flag(DEMO_MIRROR_CHALLENGE_FLAG) == 2; })) << doing(mage);
    EXPECT_EQ(mage.status.hp, 1.0f) << "it stays";
    EXPECT_EQ(g_play_state.topics[cast].known, 1);
}

} // namespace
