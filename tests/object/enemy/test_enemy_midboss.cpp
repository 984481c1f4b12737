// The mid-boss machine on the bench, each table over both its rows (the arena mid-boss, kind 63,
// and the mirror sorcerer, kind 71): the gate, the start, the attacks of a cycle, the touch, the
// cycle's end, the open pause, the fades, the strike and the walls; then the sorcerer's own: its
// split onto the ring with its images, the images' life, its final ring of shots and the effect at
// the hero after it. A think is called by itself where a case rests on its inputs; whole ticks run
// where the case is the images in the world.
#include "doubles/enemy_world.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t k_aura = 104, k_burst = 300;
constexpr std::int32_t k_aura_sound = 232, k_burst_sound = 231;
constexpr std::uint32_t k_fight_flags = 0x2000040;
// Its attacks and strikes hold for a while; the final cast is one action.
constexpr const char* k_midboss_script = "action 8 3\ncall FUNCID_WAIT 60\n"
                                         "action 300 3\ncall FUNCID_WAIT 60\n"
                                         "action 301 3\ncall FUNCID_WAIT 60\n"
                                         "action 302 3\ncall FUNCID_WAIT 60\n"
                                         "action 303 3\ncall FUNCID_WAIT 60\n";

// What the two rows differ in, as the tests see it.
struct Row {
    const char* name;
    std::int32_t kind;
    D3DXVECTOR3 at; // where it is made, inside its walls
    float fixed_above, pause_above;
    std::int32_t full_timer, full_cooldown; // of an attack at full HP
    std::uint32_t hits;                     // that end the pause and the strike
    std::int32_t strike_end[3];             // the strike counter that ends it, by difficulty
    bool strike_burst;
};
const Row k_rows[] = {
    {"the arena mid-boss", 63, {0.0f, 0.0f, 4.0f}, 0.75f, 0.5f, 150, 182, 3, {221, 181, 161}, false},
    {"the mirror sorcerer", 71, {0.0f, 0.0f, 68.0f}, 0.9f, 0.9f, 170, 202, 6, {191, 191, 191}, true},
};

class EnemyMidbossTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_midboss_script);
        for (std::int32_t id : {k_aura, k_burst, 182, 183})
            lasting_effect(id);
        play_flag(GF_SEALED_FOES_OPEN) = 1;
    }
    // Started by its first think, its HP at the fraction of 1000, the hero 5 ahead.
    GoActor& midboss(const Row& row, float fraction = 1.0f)
    {
        GoActor& made = add_enemy(row.kind, row.at);
        think(made);
        EXPECT_EQ(made.ai.state, ACTOR_AI_ALERT);
        made.status.max_hp = 1000.0f;
        made.status.hp = 1000.0f * fraction;
        made.on_ground = 1;
        target_at(made, 5.0f);
        return made;
    }
    static MidbossWords& words(GoActor& made) { return made.ai.words<MidbossWords>(); }
    static std::int32_t step(GoActor& made) { return words(made).step; }
    static bool hittable(const GoActor& made) { return (made.hit_shape.class_bits & HIT_ACTIVE) != 0; }
    // Thinks until the step changes, at most `most`; the alphas written on the way.
    static std::vector<float> think_through_step(GoActor& made, int most = 400)
    {
        std::vector<float> alphas;
        const std::int32_t from = step(made);
        for (int i = 0; i < most && step(made) == from; ++i) {
            think(made);
            alphas.push_back(made.alpha);
        }
        return alphas;
    }
};

// Kind 63 is a person while flag 96 is 0; kind 71 likewise unless it is an image, which never is.
TEST_F(EnemyMidbossTest, ItStaysAPersonUntilTheSealedFightsOpen)
{
    GoActor& sorcerer = add_enemy(71, k_rows[1].at);
    GoActor* image = actor_spawn_child(sorcerer, enemy_world_cast(71), {2.0f, 0.0f, 0.0f}, 0, 0);
    ASSERT_NE(image, nullptr);
    GoActor& court = add_enemy(63, k_rows[0].at);
    for (const std::int32_t open : {0, 1}) {
        play_flag(GF_SEALED_FOES_OPEN) = open;
        EXPECT_EQ(enemy_kind(63).npc_gate(court), open == 0);
        EXPECT_EQ(enemy_kind(71).npc_gate(sorcerer), open == 0);
        EXPECT_FALSE(enemy_kind(71).npc_gate(*image)) << open;
    }
}

// Its start: class 0x88 with mask 0x2f, the cast flags 0x1180000, alert at once, the aura (effect
// 104 on its matrix at scale 1.25) with sound 232, its gauge; the sorcerer's home at (0, 0, 68), the
// court's where it was placed, its footsteps silent; the gauge follows its HP. With the effect pool full the
// aura word is null, and a cycle's end that stops it does nothing.
TEST_F(EnemyMidbossTest, ItStartsGuardedInItsAuraAndShowsItsGauge)
{
    for (const Row& row : k_rows) {
        SCOPED_TRACE(row.name);
        GoActor& made = add_enemy(row.kind, row.at);
        made.footstep_sounds = 1;
        const D3DXVECTOR3 placed = made.home_point;
        take_sounds();
        think(made);
        EXPECT_EQ(made.ai.state, ACTOR_AI_ALERT);
        EXPECT_EQ(made.hit_shape.class_bits, 0x88u);
        EXPECT_EQ(made.hit_shape.target_mask, 0x2fu);
        EXPECT_EQ(made.cast_flags, 0x1180000u);
        EXPECT_EQ(made.footstep_sounds, row.kind == 63 ? 0 : 1);
        const D3DXVECTOR3 home = row.kind == 71 ? D3DXVECTOR3(0.0f, 0.0f, 68.0f) : placed;
        EXPECT_EQ(made.home_point, home);
        GoEffect* aura = words(made).aura.get();
        ASSERT_NE(aura, nullptr);
        EXPECT_EQ(aura->effect_id, k_aura);
        EXPECT_EQ(aura->parent_matrix, &made.world);
        EXPECT_NEAR(scale_of(*aura), 1.25f, 1e-3f);
        EXPECT_EQ(made.ai.surprise_mark, 1);
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_NE(std::ranges::find(sounds, k_aura_sound), sounds.end());
        EXPECT_EQ(gauge().owner, made.object_id);
        EXPECT_FLOAT_EQ(gauge().target, made.status.hp);
        made.status.hp -= 7.0f;
        think(made);
        EXPECT_FLOAT_EQ(gauge().target, made.status.hp) << "the gauge follows each change";
        clear_actors();
    }

    while (g_pool_effect.count < g_pool_effect.capacity)
        ASSERT_NE(obj_create<GoEffect>(g_pool_effect), nullptr);
    GoActor& made = add_enemy(63, k_rows[0].at);
    think(made);
    EXPECT_EQ(words(made).aura.get(), nullptr);
    words(made).attack_count = 3;
    made.ai.move_command = ACTOR_CMD_NONE;
    think(made);
    EXPECT_EQ(step(made), MIDBOSS_OPEN_PAUSE) << "the cycle ends without an aura to stop";
}

// A cycle's three attacks: in the order 8, 300, 301 while f is above the row's fraction, drawn
// (value % 3) below it; the command timer and cooldown long only at full HP, 50 and 70 after any
// damage; the third always 40, its cooldown 72 at full HP and 60 otherwise.
TEST_F(EnemyMidbossTest, ACycleHasThreeAttacksTimedByItsHp)
{
    for (const Row& row : k_rows) {
        SCOPED_TRACE(row.name);
        const struct {
            float fraction;
            bool in_order;
        } cases[] = {{1.0f, true}, {row.fixed_above + 0.01f, true}, {row.fixed_above - 0.01f, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.fraction);
            GoActor& made = midboss(row, c.fraction);
            const bool full = c.fraction >= 1.0f;
            constexpr std::int32_t order[] = {ACTOR_ACTION_ATTACK2, 300, 301};
            for (std::int32_t i = 0; i < 3; ++i) {
                made.ai.cooldown = 0;
                made.script.ClearActionState();
                made.script.SetAction(ACTOR_ACTION_STAND);
                const std::int32_t drawn = (i + 1) % 3; // out of the fixed order
                arrange_draws({{1000, 0, 100}, {3, drawn, drawn + 1}});
                think(made);
                EXPECT_EQ(action(made), order[c.in_order ? i : drawn]) << i;
                EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP);
                if (i < 2) {
                    EXPECT_EQ(made.ai.command_timer, full ? row.full_timer : 50);
                    EXPECT_EQ(made.ai.cooldown, full ? row.full_cooldown : 70);
                } else {
                    EXPECT_EQ(made.ai.command_timer, 40);
                    EXPECT_EQ(made.ai.cooldown, full ? 72 : 60);
                }
            }
            clear_actors();
        }
    }
}

// While it fights it is hittable, guards and bears the fight's flags; it hurts by touch only while fully
// seen.
TEST_F(EnemyMidbossTest, ItHurtsByTouchOnlyAtFullOpacity)
{
    for (const Row& row : k_rows) {
        SCOPED_TRACE(row.name);
        GoActor& made = midboss(row);
        made.ai.cooldown = 1000;
        for (const float alpha : {1.0f, 0.99f}) {
            made.alpha = alpha;
            made.attack.active_ticks = 0;
            think(made);
            EXPECT_EQ(made.attack.active_ticks != 0, alpha == 1.0f) << alpha;
        }
        EXPECT_TRUE(hittable(made));
        EXPECT_EQ(made.guard_byte, 1);
        EXPECT_EQ(made.cast_flags & k_fight_flags, k_fight_flags);
        clear_actors();
    }
}

// After the third attack's command runs out the cycle ends: its touch and fight flags off, the aura
// asked to stop; above the row's pause fraction the open pause (180 ticks, still hittable), else the
// split (unhittable); the sorcerer at 0.3 or below casts its final ring once.
TEST_F(EnemyMidbossTest, ACycleEndsInThePauseOrTheSplitByHp)
{
    const struct {
        std::size_t row;
        float fraction;
        std::int32_t step;
        bool final_cast;
    } cases[] = {
        {0, 0.6f, MIDBOSS_OPEN_PAUSE, false},        {0, 0.4f, MIDBOSS_FADE_OUT_TO_SPLIT, false},
        {1, 0.95f, MIDBOSS_OPEN_PAUSE, false},       {1, 0.5f, MIDBOSS_FADE_OUT_TO_SPLIT, false},
        {1, 0.25f, MIDBOSS_FADE_OUT_TO_SPLIT, true},
    };
    for (const auto& c : cases) {
        const Row& row = k_rows[c.row];
        SCOPED_TRACE(row.name);
        SCOPED_TRACE(c.fraction);
        GoActor& made = midboss(row, c.fraction);
        made.alpha = 1.0f;
        made.ai.cooldown = 1000;
        think(made);
        GoEffect* aura = words(made).aura.get();
        ASSERT_NE(aura, nullptr);
        words(made).attack_count = 3;
        made.ai.move_command = ACTOR_CMD_NONE;
        const std::size_t shots_before = shots().size();
        think(made);
        EXPECT_EQ(step(made), c.step);
        EXPECT_EQ(made.attack.active_ticks, 0);
        EXPECT_EQ(made.cast_flags & k_fight_flags, 0u);
        EXPECT_EQ(aura->stop_request, 1);
        EXPECT_EQ(words(made).attack_count, 0u);
        EXPECT_EQ(hittable(made), c.step == MIDBOSS_OPEN_PAUSE);
        EXPECT_EQ(words(made).pause_countdown, c.step == MIDBOSS_OPEN_PAUSE ? 180u : 0u);
        EXPECT_EQ(action(made) == 303, c.final_cast);
        EXPECT_EQ(shots().size() - shots_before, c.final_cast ? 2u : 0u) << "2 + 2d shots on Normal";
        clear_actors_and_objects();
    }
}

// The open pause drops its guard and lasts 180 ticks, or ends at once at the row's count of
// damaging ticks: then the fade out, unhittable, with the vanish burst.
TEST_F(EnemyMidbossTest, TheOpenPauseEndsAfter180TicksOrTheRowsHits)
{
    for (const Row& row : k_rows) {
        SCOPED_TRACE(row.name);
        for (const bool struck : {false, true}) {
            SCOPED_TRACE(struck);
            GoActor& made = midboss(row);
            words(made).step = MIDBOSS_OPEN_PAUSE;
            words(made).pause_countdown = 180;
            take_sounds();
            int ticks = 0;
            while (step(made) == MIDBOSS_OPEN_PAUSE && ticks < 400) {
                if (struck) made.event_bits |= ACTOR_EVENT_HIT_BURST;
                think(made);
                made.event_bits = 0;
                ++ticks;
                if (step(made) == MIDBOSS_OPEN_PAUSE) {
                    EXPECT_EQ(made.guard_byte, 0);
                }
            }
            EXPECT_EQ(ticks, struck ? static_cast<int>(row.hits) : 180);
            EXPECT_EQ(step(made), MIDBOSS_FADE_OUT);
            EXPECT_FALSE(hittable(made));
            EXPECT_EQ(words(made).hits, 0u);
            const std::vector<std::int32_t> sounds = take_sounds();
            EXPECT_NE(std::ranges::find(sounds, k_burst_sound), sounds.end());
            clear_actors();
        }
    }
}

// The fades: out over 86 ticks from 1.0 to 0, then onto its home (its home point kept); in over 86
// back to the fight, opaque, with a new aura. The split's fades take 43 ticks each and end in the
// strike, hittable and unguarded.
TEST_F(EnemyMidbossTest, ItFadesOutToItsHomeAndBackIn)
{
    for (const Row& row : k_rows) {
        SCOPED_TRACE(row.name);
        GoActor& made = midboss(row);
        const D3DXVECTOR3 home = made.home_point;
        enemy_midboss_place(made, home.x + 3.0f, home.z - 2.0f);
        words(made).step = MIDBOSS_FADE_OUT;
        std::vector<float> alphas = think_through_step(made);
        ASSERT_EQ(alphas.size(), 87u);
        EXPECT_FLOAT_EQ(alphas.front(), 1.0f);
        EXPECT_FLOAT_EQ(alphas[85], 0.0f);
        EXPECT_EQ(step(made), MIDBOSS_FADE_IN_AT_HOME);
        EXPECT_FLOAT_EQ(position(made).x, home.x);
        EXPECT_FLOAT_EQ(position(made).z, home.z);
        EXPECT_EQ(made.home_point, home);
        const std::size_t auras = effects_of(k_aura).size();
        alphas = think_through_step(made);
        ASSERT_EQ(alphas.size(), 87u);
        EXPECT_FLOAT_EQ(alphas.front(), 0.0f);
        EXPECT_FLOAT_EQ(alphas[85], 1.0f);
        EXPECT_EQ(step(made), MIDBOSS_FIGHT);
        EXPECT_EQ(effects_of(k_aura).size(), auras + 1);

        made.hit_shape.class_bits &= ~HIT_ACTIVE;
        made.guard_byte = 1;
        words(made).step = MIDBOSS_FADE_OUT_TO_SPLIT;
        EXPECT_EQ(think_through_step(made).size(), 44u);
        EXPECT_EQ(step(made), MIDBOSS_FADE_IN_SPLIT);
        EXPECT_EQ(think_through_step(made).size(), 44u);
        EXPECT_EQ(step(made), MIDBOSS_STRIKE);
        EXPECT_FLOAT_EQ(made.alpha, 1.0f);
        EXPECT_TRUE(hittable(made));
        EXPECT_EQ(made.guard_byte, 0);
        clear_actors_and_objects();
    }
}

// The strike: at count 10 the row's action (the court's 302 or 7 by a coin, the sorcerer's 7); the
// end past the row's ticks by difficulty (the sorcerer's with the vanish burst), or at once at the
// row's damaging ticks; either way unhittable into the fade out.
TEST_F(EnemyMidbossTest, TheStrikeEndsByTimeOrHits)
{
    for (const Row& row : k_rows) {
        SCOPED_TRACE(row.name);
        for (std::int32_t d = 0; d < 3; ++d) {
            SCOPED_TRACE(d);
            play_flag(GF_DIFFICULTY) = d;
            GoActor& made = midboss(row);
            words(made).step = MIDBOSS_STRIKE;
            made.script.ClearActionState();
            made.script.SetAction(ACTOR_ACTION_STAND);
            for (int i = 0; i < 9; ++i)
                think(made);
            const bool coin = d == 1;
            arrange_draws({{2, coin ? 1 : 0, coin ? 2 : 1}});
            think(made);
            EXPECT_EQ(action(made), row.kind == 63 && coin ? 302 : ACTOR_ACTION_ATTACK);
            take_sounds();
            const int ticks = 10 + static_cast<int>(think_through_step(made).size());
            EXPECT_EQ(ticks, row.strike_end[d]);
            EXPECT_EQ(step(made), MIDBOSS_FADE_OUT);
            EXPECT_FALSE(hittable(made));
            const std::vector<std::int32_t> sounds = take_sounds();
            EXPECT_EQ(std::ranges::find(sounds, k_burst_sound) != sounds.end(), row.strike_burst);
            clear_actors_and_objects();
        }
        play_flag(GF_DIFFICULTY) = 0;
        GoActor& made = midboss(row);
        words(made).step = MIDBOSS_STRIKE;
        std::uint32_t ticks = 0;
        while (step(made) == MIDBOSS_STRIKE && ticks < 50) {
            made.event_bits |= ACTOR_EVENT_HIT_BURST;
            think(made);
            ++ticks;
        }
        EXPECT_EQ(ticks, row.hits);
        EXPECT_FALSE(hittable(made));
        clear_actors();
    }
}

// Kind 63's split: a jump 7.5 from where it stands at 30 + 60 k degrees, whatever the walls.
TEST_F(EnemyMidbossTest, TheCourtJumpsAwayInOneOfSixDirections)
{
    play_flag(GF_BATTLE) = 1;
    for (std::int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        GoActor& made = midboss(k_rows[0]);
        words(made).step = MIDBOSS_FADE_OUT_TO_SPLIT;
        words(made).fade_counter = 43;
        const D3DXVECTOR3 from = position(made);
        arrange_draws({{6, k, k + 1}});
        think(made);
        EXPECT_EQ(step(made), MIDBOSS_FADE_IN_SPLIT);
        const float angle = static_cast<float>(30 + 60 * k) * 3.14159265f / 180.0f;
        EXPECT_NEAR(position(made).x, from.x + 7.5f * std::cos(angle), 1e-4f);
        EXPECT_NEAR(position(made).z, from.z + 7.5f * std::sin(angle), 1e-4f);
        clear_actors_and_objects();
    }
}

// While the battle runs, each step puts the mid-boss back inside its row's walls (the court: x at
// most 9.325, z at least -3.825; the ring: z within 56.925..79.3), and the hero with it; outside a
// battle nothing holds them.
TEST_F(EnemyMidbossTest, ItsWallsHoldItAndTheHeroWhileTheBattleRuns)
{
    const struct {
        std::size_t row;
        D3DXVECTOR3 out, held;
        bool battle;
    } cases[] = {
        {0, {14.0f, 0.0f, -6.0f}, {9.325f, 0.0f, -3.825f}, true},
        {0, {14.0f, 0.0f, -6.0f}, {14.0f, 0.0f, -6.0f}, false},
        {1, {2.0f, 0.0f, 50.0f}, {2.0f, 0.0f, 56.925f}, true},
        {1, {-2.0f, 0.0f, 81.0f}, {-2.0f, 0.0f, 79.3f}, true},
    };
    for (const auto& c : cases) {
        const Row& row = k_rows[c.row];
        SCOPED_TRACE(row.name);
        SCOPED_TRACE(c.battle);
        play_flag(GF_BATTLE) = c.battle ? 1 : 0;
        GoActor& made = midboss(row);
        enemy_midboss_place(made, c.out.x, c.out.z);
        hero_pose({.position = c.out + D3DXVECTOR3(0.5f, 0.0f, 0.0f)});
        run_fraction(0.5f);
        EXPECT_FLOAT_EQ(position(made).x, c.held.x);
        EXPECT_FLOAT_EQ(position(made).z, c.held.z);
        EXPECT_FLOAT_EQ(position(hero()).z, c.held.z);
        clear_actors_and_objects();
    }
}

// ---- The mirror sorcerer's own ----------------------------------------------------------------------

D3DXVECTOR3 slot_point(std::int32_t slot)
{
    const float angle = static_cast<float>(30 + 60 * (slot % 6)) * 3.14159265f / 180.0f;
    return D3DXVECTOR3(0.0f, 0.0f, 68.0f) + 7.5f * D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle));
}

// The live images of the sorcerer.
std::vector<GoActor*> images_of(const GoActor& sorcerer)
{
    std::vector<GoActor*> found;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
        if (!(actor->flags & GO_FLAG_DEAD) && actor->ai.parent.get() == &sorcerer) found.push_back(actor);
    }
    return found;
}

bool flat_near(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z) < 1e-3f;
}

class EnemySorcererTest : public EnemyMidbossTest {
protected:
    // At the end of its fade out to the split, the drawn slot arranged.
    GoActor& splitting(float fraction, std::int32_t slot)
    {
        GoActor& made = midboss(k_rows[1], fraction);
        words(made).step = MIDBOSS_FADE_OUT_TO_SPLIT;
        words(made).fade_counter = 43;
        arrange_draws({{6, slot, slot + 1}});
        return made;
    }
};

// The split puts the sorcerer on the drawn slot and its images on the free slots after it in turn:
// one, and one more below each of 0.8, 0.7, 0.6 and 0.5 of its HP; each an enemy that no blow finds
// (class 0x08, mask 0), in AI state 4 with the sorcerer as its parent, counted among the live
// enemies. With the actor pool nearly full the images it has no room for are left out.
TEST_F(EnemySorcererTest, ItSplitsOntoTheRingWithItsImages)
{
    const struct {
        float fraction;
        std::int32_t slot;
        std::size_t images;
        std::int32_t room; // free actors left in the pool; -1 all
    } cases[] = {{0.85f, 2, 1, -1}, {0.75f, 5, 2, -1}, {0.45f, 0, 5, -1}, {0.45f, 3, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        SCOPED_TRACE(c.room);
        GoActor& made = splitting(c.fraction, c.slot);
        if (c.room >= 0) fill_actors(g_pool_actor.capacity - c.room);
        const std::int32_t live = play_flag(GF_LIVE_ENEMIES);
        take_sounds();
        think(made);
        EXPECT_EQ(step(made), MIDBOSS_FADE_IN_SPLIT);
        EXPECT_TRUE(flat_near(position(made), slot_point(c.slot)));
        const std::vector<GoActor*> images = images_of(made);
        ASSERT_EQ(images.size(), c.images);
        for (std::size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(
                flat_near(position(*images[i]), slot_point(c.slot + 1 + static_cast<std::int32_t>(i))));
            EXPECT_EQ(images[i]->hit_shape.class_bits, HIT_ENEMY);
            EXPECT_EQ(images[i]->hit_shape.target_mask, 0u);
            EXPECT_EQ(images[i]->ai.state, ACTOR_AI_CHILD);
        }
        EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), live + static_cast<std::int32_t>(c.images));
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_NE(std::ranges::find(sounds, k_burst_sound), sounds.end());
        clear_actors_and_objects();
    }
}

// An image sets up, fades in over 43 ticks, strikes with action 302 at its tenth tick after, ends
// its strike at its 191st and fades out at 8 a tick, then is removed, the live enemies back as they were;
// below Nightmare it shows a steady blue cast, on Nightmare none.
TEST_F(EnemySorcererTest, AnImageFadesInStrikesAndFadesAway)
{
    for (const std::int32_t d : {0, 2}) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = splitting(0.85f, 1);
        const std::int32_t live = play_flag(GF_LIVE_ENEMIES);
        think(made);
        ASSERT_EQ(images_of(made).size(), 1u);
        const ObjHandle<GoActor> image(images_of(made).front());
        // The sorcerer strikes on; its image is watched.
        int opaque_at = -1, struck_at = -1, fading_at = -1, gone_at = -1;
        bool tinted = false;
        for (int tick = 1; tick <= 400 && gone_at < 0; ++tick) {
            run();
            GoActor* seen = image.get();
            if (seen == nullptr || (seen->flags & GO_FLAG_DEAD)) {
                gone_at = tick;
                break;
            }
            tinted = tinted || seen->colour_blend_a.to[2] == 144.0f;
            if (opaque_at < 0 && seen->alpha == 1.0f) opaque_at = tick;
            if (struck_at < 0 && action(*seen) == 302) struck_at = tick;
            if (fading_at < 0 && opaque_at > 0 && seen->alpha < 1.0f) fading_at = tick;
            EXPECT_FALSE(seen->hit_shape.class_bits & HIT_ACTIVE);
        }
        EXPECT_EQ(opaque_at, 45) << "its set-up, then 43 ticks of fade";
        EXPECT_EQ(struck_at, opaque_at + 10);
        EXPECT_EQ(fading_at, opaque_at + 192) << "its 191st strike tick ends the strike";
        EXPECT_NEAR(gone_at - fading_at, 32, 1);
        EXPECT_EQ(tinted, d < 2);
        EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), live);
        clear_actors_and_objects();
    }
}

// At 0.3 of its HP or below a split cycle ends once in action 303 and 2 + 2d shots (29, 183): shot i
// from 3 round it at its attack facing + 30 i degrees, 0.65 up, flying at 0.3 away from the hero
// (straight out along the ring for a hero on its start point); no ring at the next cycle.
TEST_F(EnemySorcererTest, ItCastsItsRingOfShotsOnceNearItsEnd)
{
    for (std::int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = midboss(k_rows[1], 0.25f);
        made.attack_facing = 0.5f;
        const D3DXVECTOR3 at = position(made);
        const float a1 = 0.5f + 30.0f * 3.14159265f / 180.0f;
        const D3DXVECTOR3 first(at.x + 3.0f * std::cos(a1), at.y + 0.65f, at.z + 3.0f * std::sin(a1));
        hero_pose({.position = first - D3DXVECTOR3(0.0f, hero().foot_offset, 0.0f)});
        run_fraction(0.0f);
        words(made).attack_count = 3;
        made.ai.move_command = ACTOR_CMD_NONE;
        made.ai.cooldown = 1000;
        think(made);
        EXPECT_EQ(action(made), 303);
        const std::vector<EnemyWorldShot> ring = shots();
        ASSERT_EQ(ring.size(), static_cast<std::size_t>(2 + 2 * d));
        for (std::size_t i = 0; i < ring.size(); ++i) {
            SCOPED_TRACE(i);
            const ShotParams& shot = *ring[i].params;
            const float a = 0.5f + 30.0f * static_cast<float>(i + 1) * 3.14159265f / 180.0f;
            const D3DXVECTOR3 from(at.x + 3.0f * std::cos(a), at.y + 0.65f, at.z + 3.0f * std::sin(a));
            EXPECT_NEAR(shot.pos.x, from.x, 1e-3f);
            EXPECT_NEAR(shot.pos.y, from.y, 1e-3f);
            EXPECT_NEAR(shot.pos.z, from.z, 1e-3f);
            EXPECT_EQ(shot.motion, 29);
            EXPECT_EQ(shot.effect_id, 183);
            EXPECT_FLOAT_EQ(shot.speed, 0.3f);
            EXPECT_FLOAT_EQ(shot.effect_time, 10.0f);
            D3DXVECTOR3 away = from - position(hero());
            if (i == 0) away = D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a));
            const float length = D3DXVec3Length(&away);
            EXPECT_NEAR(shot.dir.x, away.x / length, 1e-3f);
            EXPECT_NEAR(shot.dir.y, away.y / length, 1e-3f);
            EXPECT_NEAR(shot.dir.z, away.z / length, 1e-3f);
        }
        clear_actors_and_objects();
        GoActor& again = midboss(k_rows[1], 0.25f);
        words(again).final_phase = 1;
        words(again).attack_count = 3;
        again.ai.move_command = ACTOR_CMD_NONE;
        again.ai.cooldown = 1000;
        think(again);
        EXPECT_EQ(step(again), MIDBOSS_FADE_OUT_TO_SPLIT);
        EXPECT_TRUE(shots().empty()) << "once a fight";
        clear_actors_and_objects();
    }
}

// After its final cast its attacks take 360 t + 150 ticks (150 and a cooldown of 170 below full HP),
// and on Nightmare each starts effect 182 at the hero.
TEST_F(EnemySorcererTest, AfterItsFinalCastItsAttacksAreSlowAndOnNightmareStrikeAtTheHero)
{
    for (const std::int32_t d : {0, 2}) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        const D3DXVECTOR3 hero_at(3.0f, 0.0f, 66.0f);
        hero_pose({.position = hero_at});
        run_fraction(0.0f);
        GoActor& made = midboss(k_rows[1], 0.25f);
        words(made).final_phase = 1;
        made.ai.cooldown = 0;
        const std::size_t before = effects_of(182).size();
        arrange_draws({{1000, 0, 100}});
        think(made);
        EXPECT_EQ(made.ai.command_timer, 150);
        EXPECT_EQ(made.ai.cooldown, 170);
        ASSERT_EQ(effects_of(182).size(), before + (d == 2 ? 1u : 0u));
        if (d == 2) {
            EXPECT_TRUE(flat_near(matrix_position(effects_of(182).back()->world), hero_at));
        }
        clear_actors_and_objects();
    }
}

} // namespace
