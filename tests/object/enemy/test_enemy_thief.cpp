// The thief on the bench: its three attacks, the grab that knocks the hero down and scatters part of
// its gold and dusca as coins, the flight after two thefts and the stuck watch that blocks it. A
// think is called by itself where a case rests on its inputs; whole ticks run where the case is the
// thief in the world.
#include "doubles/enemy_world.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr std::int32_t k_thief = 80;
constexpr std::int32_t k_grab = ACTOR_ACTION_ATTACK2;
constexpr std::int32_t k_leap = 300;
// Its leap: the rise at mark 1, the fall at mark 2, the landing at mark 3, each wait longer than
// the jump, so that only the thief's timing brings the next mark early.
constexpr const char* k_thief_script =
    "action 300 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 100\ncall FUNCID_MARK 2\n"
    "call FUNCID_WAIT 100\ncall FUNCID_MARK 3\ncall FUNCID_WAIT 10\n";
// The coins' worth in the item table, so that picking them up gives the gold back.
constexpr std::pair<std::int32_t, std::int32_t> k_gold_items[] = {{78, 1},  {79, 5},   {80, 10},
                                                                  {81, 50}, {82, 100}, {83, 500}};

class EnemyThiefTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_thief_script);
        m_items = g_invinfo;
        for (const auto& [item, worth] : k_gold_items)
            g_invinfo[static_cast<std::size_t>(item)].value = worth;
    }
    void TearDown() override
    {
        g_invinfo = m_items;
        EnemyWorldTest::TearDown();
    }

    // A thief on the ground with the hero standing at the offset from it, its cooldown holding
    // back its own attacks.
    GoActor& thief_with_hero_at(const D3DXVECTOR3& offset)
    {
        GoActor& made = fighter(k_thief);
        made.ai.cooldown = 1000;
        hero_pose({.position = position(made) + offset, .action = ACTOR_ACTION_WALK});
        run();
        hero().push_velocity = {0.0f, 0.0f, 0.0f};
        return made;
    }
    // The grab at its mark.
    static void grab_mark(GoActor& made)
    {
        made.script.SetAction(k_grab);
        made.script.mark = 1;
    }
    static void purse(std::int32_t gold, std::int32_t dusca)
    {
        g_play_state.status.gold = gold;
        play_flag(GF_DUSCA) = dusca;
    }
    static std::int32_t gold() { return g_play_state.status.gold; }
    static std::int32_t dusca() { return play_flag(GF_DUSCA); }
    static std::vector<std::int32_t> coin_items()
    {
        std::vector<std::int32_t> items;
        for (const EnemyWorldDrop& drop : drops())
            items.push_back(drop.item);
        return items;
    }
    static std::int32_t gold_worth(const std::vector<std::int32_t>& items)
    {
        std::int32_t sum = 0;
        for (std::int32_t item : items)
            for (const auto& [coin, worth] : k_gold_items)
                if (coin == item) sum += worth;
        return sum;
    }
    // A thief that has made `thefts` grabs, alert and facing the hero at the distance again.
    GoActor& thief_after(std::int32_t thefts)
    {
        GoActor& made = thief_with_hero_at({0.5f, 0.0f, 0.0f});
        for (std::int32_t i = 0; i < thefts; ++i) {
            hero().invulnerability_ticks = 0;
            hero().script.current_action = ACTOR_ACTION_WALK;
            grab_mark(made);
            think(made);
            EXPECT_EQ(made.script.mark, 2);
        }
        made.script.SetAction(ACTOR_ACTION_STAND);
        return made;
    }

private:
    std::array<InvInfo, SCN_ITEM_CAPACITY> m_items{};
};

// The grab at its mark takes a share of each purse (a quarter of the gold, an eighth of the dusca,
// each from half to all of it by a draw) and scatters it as coins at the hero's feet, smallest
// first; a hero casting its magic of type 2, invulnerable or out of reach is not grabbed.
TEST_F(EnemyThiefTest, TheGrabTakesAShareOfThePurseAsCoins)
{
    const struct {
        const char* name;
        std::int32_t gold, dusca;
        float apart;
        std::int32_t hero_action;
        std::int32_t invulnerable;
        std::optional<std::int32_t> gold_draw_mod5; // of a gold share of 10
        bool grabbed;
        std::int32_t least_taken, most_taken;
        std::vector<std::int32_t> coins; // when the draw is arranged
    } cases[] = {
        {"100 gold and 8 dusca", 100, 8, 0.5f, ACTOR_ACTION_WALK, 0, std::nullopt, true, 12, 24, {}},
        {"no gold", 0, 0, 0.5f, ACTOR_ACTION_WALK, 0, std::nullopt, true, 0, 0, {}},
        {"40 gold, the draw taking 9",
         40,
         0,
         0.5f,
         ACTOR_ACTION_WALK,
         0,
         4,
         true,
         9,
         9,
         {78, 78, 78, 78, 79}},
        {"a cast of magic 268", 100, 8, 0.5f, PLAYER_ACTION_CAST_2, 0, std::nullopt, false, 0, 0, {}},
        {"a cast of magic 271", 100, 8, 0.5f, PLAYER_ACTION_CHARGED_CAST_2, 0, std::nullopt, false, 0, 0, {}},
        {"invulnerable", 100, 8, 0.5f, ACTOR_ACTION_WALK, 5, std::nullopt, false, 0, 0, {}},
        {"1.1 away", 100, 8, 1.1f, ACTOR_ACTION_WALK, 0, std::nullopt, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = thief_with_hero_at({c.apart, 0.0f, 0.0f});
        purse(c.gold, c.dusca);
        hero().script.current_action = c.hero_action;
        hero().invulnerability_ticks = c.invulnerable;
        grab_mark(made);
        if (c.gold_draw_mod5)
            rand_arrange([&](std::span<const std::int32_t> d) { return d[0] % 5 == *c.gold_draw_mod5; }, 1);
        think(made);
        const std::vector<std::int32_t> coins = coin_items();
        EXPECT_EQ(made.script.mark, c.grabbed ? 2 : 1);
        EXPECT_EQ(action(hero()) == ACTOR_ACTION_DOWN, c.grabbed);
        const std::int32_t taken = c.gold - gold();
        EXPECT_GE(taken, c.least_taken);
        EXPECT_LE(taken, c.most_taken);
        EXPECT_EQ(dusca(), c.dusca) << "an eighth of 8 is 1, and half of 1 and a draw % 1 is 0";
        EXPECT_EQ(gold_worth(coins), taken);
        EXPECT_EQ(coins.size(), static_cast<std::size_t>(std::ranges::count_if(
                                    coins, [](std::int32_t item) { return item >= 78 && item <= 83; })));
        if (!c.coins.empty()) {
            EXPECT_EQ(coins, c.coins);
        }
        for (const EnemyWorldDrop& drop : drops())
            EXPECT_LT(std::fabs(drop.position.x - position(hero()).x), 0.5f);
        clear_actors_and_objects();
    }
}

// The dusca is scattered too, after the gold, from its smallest coin up.
TEST_F(EnemyThiefTest, DuscaCoinsFollowTheGoldSmallestFirst)
{
    GoActor& made = thief_with_hero_at({0.5f, 0.0f, 0.0f});
    purse(8, 480); // a gold share of 2 takes 1 or 2; a dusca share of 60 takes 30-59
    grab_mark(made);
    think(made);
    const std::int32_t gold_taken = 8 - gold();
    const std::int32_t dusca_taken = 480 - dusca();
    ASSERT_GE(dusca_taken, 30);
    ASSERT_LE(dusca_taken, 59);
    std::vector<std::int32_t> expected(static_cast<std::size_t>(gold_taken), 78);
    std::int32_t rest = dusca_taken;
    std::vector<std::int32_t> dusca_coins;
    for (const auto& [worth, item] : {std::pair{25, 33}, {10, 32}, {5, 31}, {1, 30}})
        for (; rest >= worth; rest -= worth)
            dusca_coins.insert(dusca_coins.begin(), item);
    expected.insert(expected.end(), dusca_coins.begin(), dusca_coins.end());
    EXPECT_EQ(coin_items(), expected);
}

// The grabbed hero is knocked down away from the thief: its down action, invulnerable for 16,
// hurt for 120, the hit's event bits, both facings and a push of 0.4 along the heading from the
// thief, the thief's attack in its hit-once list; the thief's attack shape stays where it was.
TEST_F(EnemyThiefTest, TheGrabKnocksTheHeroDownAwayFromTheThief)
{
    GoActor& made = thief_with_hero_at({0.3f, 0.0f, 0.4f});
    purse(0, 0);
    const D3DXVECTOR3 from = position(made);
    const D3DXVECTOR3 centre(hero().hit_shape.centre);
    const float a = std::atan2(centre.z - from.z, centre.x - from.x);
    made.attack.shape.centre = {1.0f, 2.0f, 3.0f};
    made.attack.shape.hold = ENEMY_WORLD_ATTACK_HOLD; // as the grab's script arms it
    grab_mark(made);
    think(made);
    GoActor& hero = this->hero();
    EXPECT_EQ(action(hero), ACTOR_ACTION_DOWN);
    EXPECT_EQ(hero.invulnerability_ticks, 16);
    EXPECT_EQ(hero_hurt_timer(), 120);
    EXPECT_EQ(hero.event_bits & 0x6u, 0x6u);
    EXPECT_NEAR(hero.facing, a, 1e-4f);
    EXPECT_NEAR(hero.attack_facing, a, 1e-4f);
    EXPECT_NEAR(hero.push_velocity.x, 0.4f * std::cos(a), 1e-4f);
    EXPECT_NEAR(hero.push_velocity.z, 0.4f * std::sin(a), 1e-4f);
    EXPECT_TRUE(std::ranges::any_of(hero.hit_once_entries, [&](const HitOnceEntry& entry) {
        return entry.attack_id == made.attack.shape.attack_id && entry.ticks_left == ENEMY_WORLD_ATTACK_HOLD;
    }));
    EXPECT_EQ(made.attack.shape.centre.x, 1.0f);
    EXPECT_EQ(made.attack.shape.centre.z, 3.0f);
}

// Its attacks, the first that fires: the strike within 3.5, the leap between 4.0 and 6.0, the grab
// within 4.5 at 120 in 1000 before any theft, 40 after one, never after two.
TEST_F(EnemyThiefTest, ItsAttacksAndAGrabChanceThatFallsWithEachTheft)
{
    const struct {
        const char* name;
        std::int32_t thefts;
        float distance;
        std::int32_t draw_from, draw_to; // of the first draw % 1000
        std::optional<std::int32_t> started;
        std::int32_t ticks, cooldown, cooldown_span;
    } cases[] = {
        {"the strike", 0, 3.0f, 0, 99, ACTOR_ACTION_ATTACK, 45, 45, 30},
        {"the leap", 0, 5.0f, 0, 99, k_leap, 150, 180, 60},
        {"the grab before a theft", 0, 3.7f, 0, 119, k_grab, 59, 119, 0},
        {"no grab before a theft", 0, 3.7f, 120, 999, std::nullopt, 0, 0, 0},
        {"the grab after a theft", 1, 3.7f, 0, 39, k_grab, 59, 119, 0},
        {"no grab after a theft", 1, 3.7f, 40, 119, std::nullopt, 0, 0, 0},
        {"no grab after two thefts", 2, 3.7f, 0, 39, std::nullopt, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = thief_after(c.thefts);
        made.ai.cooldown = 0;
        enemy_set_move(made, ACTOR_CMD_RUN_TO, 10);
        target_at(made, c.distance);
        std::vector<std::int32_t> v;
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                v.assign(d.begin(), d.end());
                return d[0] % 1000 >= c.draw_from && d[0] % 1000 <= c.draw_to;
            },
            2);
        think(made);
        if (!c.started) {
            EXPECT_NE(action(made), k_grab);
            EXPECT_EQ(made.ai.cooldown, 0);
        } else {
            EXPECT_EQ(action(made), *c.started);
            EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_EQ(made.ai.command_timer, c.ticks);
            EXPECT_EQ(made.ai.cooldown, c.cooldown + (c.cooldown_span ? v[1] % c.cooldown_span : 0));
        }
        clear_actors();
    }
}

// After two thefts it runs away (target mode 3); an idle forgets the thefts, and it closes in again.
TEST_F(EnemyThiefTest, AfterTwoTheftsItRunsAwayUntilItIdles)
{
    for (std::int32_t thefts : {0, 1, 2}) {
        SCOPED_TRACE(thefts);
        GoActor& made = thief_after(thefts);
        target_at(made, 8.0f);
        think(made);
        EXPECT_EQ(made.ai.target_mode, thefts == 2 ? ACTOR_AIM_AWAY : ACTOR_AIM_TARGET);
        clear_actors();
    }
    GoActor& made = thief_after(2);
    actor_ai_set_idle(made);
    think(made);
    actor_ai_set_alert(made);
    target_at(made, 8.0f);
    think(made);
    EXPECT_EQ(made.ai.target_mode, ACTOR_AIM_TARGET);
}

// Running away (action 1) without moving for 5 thinks blocks the flight: it closes in for 115
// thinks, then runs away again. Moving, or not running, it is never blocked.
TEST_F(EnemyThiefTest, StuckWhileRunningAwayItClosesInForAWhile)
{
    const struct {
        const char* name;
        std::int32_t action;
        float step; // moved along x before each think
        bool blocked;
    } cases[] = {
        {"stuck running", ACTOR_ACTION_RUN, 0.0f, true},
        {"creeping by 0.004", ACTOR_ACTION_RUN, 0.004f, true},
        {"moving by 0.006", ACTOR_ACTION_RUN, 0.006f, false},
        {"standing", ACTOR_ACTION_STAND, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = thief_after(2);
        target_at(made, 8.0f);
        made.script.SetAction(c.action);
        std::vector<std::int32_t> modes;
        for (int i = 0; i < 122; ++i) {
            made.world._41 += c.step;
            think(made);
            modes.push_back(made.ai.target_mode);
        }
        if (!c.blocked) {
            EXPECT_EQ(std::ranges::count(modes, ACTOR_AIM_AWAY), 122);
        } else {
            EXPECT_EQ(std::ranges::count(modes.begin(), modes.begin() + 5, ACTOR_AIM_AWAY), 5);
            EXPECT_EQ(std::ranges::count(modes.begin() + 5, modes.begin() + 120, ACTOR_AIM_TARGET), 115);
            EXPECT_EQ(modes[120], ACTOR_AIM_AWAY);
        }
        clear_actors();
    }
}

// Its leap runs on to mark 2 as soon as it falls and to mark 3 as soon as it lands.
TEST_F(EnemyThiefTest, TheLeapRunsToItsMarksAsItFallsAndLands)
{
    GoActor& made = fighter(k_thief);
    made.ai.cooldown = 1000;
    made.script.SetAction(k_leap);
    run();
    ASSERT_EQ(made.script.mark, 1);
    actor_jump(made, 0.3f);
    const int rising = run_while([&] { return made.vertical_speed >= 0.0f; }, 90);
    EXPECT_LT(rising, 90);
    EXPECT_EQ(made.script.mark, 1);
    run();
    EXPECT_EQ(made.script.mark, 2) << "run on as it falls";
    const int falling = run_while([&] { return !made.on_ground; }, 90);
    EXPECT_LT(rising + falling, 90);
    EXPECT_EQ(made.script.mark, 2);
    run();
    EXPECT_EQ(made.script.mark, 3) << "run on as it lands";
    run();
    EXPECT_EQ(made.script.stop_mark, -1);
}

// The coins are ordinary pick-ups: the hero standing among them collects the stolen gold again,
// also a hero whose position stands less than half a unit above its feet: its coins start at its
// feet, not under the floor.
TEST_F(EnemyThiefTest, TheHeroCollectsTheStolenGoldAgain)
{
    for (const float feet : {hero().foot_offset, 0.075f}) {
        SCOPED_TRACE(feet);
        hero().foot_offset = feet;
        GoActor& made = thief_with_hero_at({0.5f, 0.0f, 0.0f});
        purse(1000, 0);
        grab_mark(made);
        think(made);
        ASSERT_LT(gold(), 1000);
        ASSERT_FALSE(drops().empty());
        const float floor = hero().world._42 - feet;
        for (const EnemyWorldDrop& drop : drops())
            EXPECT_GE(drop.position.y, floor - 1e-4f) << "under the floor";
        made.script.SetAction(ACTOR_ACTION_STAND);
        run_while([&] { return !drops().empty(); }, 600);
        EXPECT_TRUE(drops().empty());
        EXPECT_EQ(gold(), 1000);
        clear_actors_and_objects();
    }
}

} // namespace
