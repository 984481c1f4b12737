// The hero's ailments, power-ups, revive accessory and boost gauge, on the hero of the world
// fixture: timers, auras, sounds, the burning floor, and the action classes and powerless test the
// control reads.
#include "object/actor/hero_fixture.h"

#include "game/g_game_flags.h"
#include "object/actor/actor_local.h"
#include "object/go_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t WEAK = 0x20;
constexpr std::uint32_t ALL_AILMENTS =
    PLAYER_AILMENT_POISON | PLAYER_AILMENT_HEAVY | PLAYER_AILMENT_CONFUSED | WEAK;

class PlayerStatus : public HeroTest {
protected:
    static void wear(std::uint32_t bits) { g_play_state.equip_bonus.accessory_bits = bits; }
    static void run_status(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            player_status_update();
    }
    static void run_powerups(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            player_powerup_tick(false);
    }
    // Stands the hero on the burning floor, on the ground.
    void stand_on_fire()
    {
        m_hero->standing_surface = ACTOR_SURFACE_LIQUID;
        m_hero->on_ground = 1;
        m_hero->invulnerability_ticks = 0;
    }
};

} // namespace

// ---- Ailments -------------------------------------------------------------------------------------

// Each bit takes its timer, aura and sound unless a worn bit prevents it: 0x40 prevents all four,
// 0x04, 0x20, 0x10 and 0x08 one each.
TEST_F(PlayerStatus, InflictionSetsTimerAuraAndSoundUnlessPrevented)
{
    const struct {
        std::uint32_t bit;
        std::int32_t slot;
        std::int32_t ticks;
        std::int32_t aura;
        std::int32_t sound;
        std::uint32_t preventing;
    } cases[] = {
        {PLAYER_AILMENT_POISON, 0, 2400, 137, 97, 0x04},
        {PLAYER_AILMENT_HEAVY, 1, 300, 140, 98, 0x20},
        {PLAYER_AILMENT_CONFUSED, 2, 600, 138, 99, 0x10},
        {WEAK, 3, 9999, 139, 100, 0x08},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        for (std::uint32_t worn : {c.preventing, 0x40u, 0x01u | 0x02u | 0x80u}) {
            g_play_state.ailment_bits = 0;
            g_play_state.ailment_ticks[c.slot] = 0;
            player_ailment_auras_detach();
            wear(worn);
            take_sounds();
            const std::size_t auras = effects(c.aura).size();
            player_apply_ailments(c.bit);
            const bool prevented = worn == c.preventing || worn == 0x40u;
            EXPECT_EQ(g_play_state.ailment_bits, prevented ? 0u : c.bit) << "worn " << worn;
            EXPECT_EQ(g_play_state.ailment_ticks[c.slot], prevented ? 0 : c.ticks);
            EXPECT_EQ(effects(c.aura).size(), auras + (prevented ? 0 : 1));
            EXPECT_EQ(take_sounds(),
                      prevented ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{c.sound});
            if (!prevented) {
                EXPECT_EQ(m_hero->ailment_auras[c.slot].get(), effects(c.aura).back());
            }
        }
    }
}

// A second infliction restarts the timer; the running aura stays the only one and nothing sounds.
TEST_F(PlayerStatus, SecondInflictionRestartsTheTimerOnly)
{
    player_apply_ailments(PLAYER_AILMENT_POISON | PLAYER_AILMENT_CONFUSED);
    EXPECT_EQ(take_sounds(), (std::vector<std::int32_t>{97, 99}));
    run_status(100);
    EXPECT_EQ(g_play_state.ailment_ticks[0], 2300);
    player_apply_ailments(PLAYER_AILMENT_POISON);
    EXPECT_EQ(g_play_state.ailment_ticks[0], 2400);
    EXPECT_EQ(g_play_state.ailment_ticks[2], 500);
    EXPECT_EQ(effects(137).size(), 1u);
    EXPECT_TRUE(take_sounds().empty());
}

// On a save point, without a hero, and for bits that are no ailment, nothing is inflicted.
TEST_F(PlayerStatus, NoInflictionOnASavePointOrWithoutAHero)
{
    play_flag(GF_ON_SAVE_POINT) = 1;
    player_apply_ailments(ALL_AILMENTS);
    EXPECT_EQ(g_play_state.ailment_bits, 0u);
    play_flag(GF_ON_SAVE_POINT) = 0;
    player_apply_ailments(0x02 | 0x04 | 0x40 | 0x80);
    EXPECT_EQ(g_play_state.ailment_bits, 0u);
    g_player = nullptr;
    player_apply_ailments(ALL_AILMENTS);
    player_status_update();
    EXPECT_EQ(g_play_state.ailment_bits, 0u);
    EXPECT_EQ(g_pool_effect.count, 0);
}

// Timers count down to 0 and the next update ends the ailment with its aura; 0x20 never counts
// down; a timer a save left below 0 ends at once.
TEST_F(PlayerStatus, TimersRunOutAndEndTheirAilments)
{
    player_apply_ailments(PLAYER_AILMENT_HEAVY | WEAK);
    const GoEffect* heavy_aura = effects(140).front();
    run_status(300);
    EXPECT_EQ(g_play_state.ailment_ticks[1], 0);
    EXPECT_EQ(g_play_state.ailment_bits, PLAYER_AILMENT_HEAVY | WEAK);
    run_status(1);
    EXPECT_EQ(g_play_state.ailment_bits, WEAK);
    EXPECT_EQ(heavy_aura->stop_request, 1);
    EXPECT_FALSE(m_hero->ailment_auras[1]);
    EXPECT_EQ(g_play_state.ailment_ticks[3], 9999);

    g_play_state.ailment_ticks[3] = -5;
    run_status(1);
    EXPECT_EQ(g_play_state.ailment_bits, 0u);
    EXPECT_EQ(g_play_state.ailment_ticks[3], 0);
}

// With 150 max HP poison takes 1 HP every 120 ticks of its timer with a magenta number, and never
// the last point.
TEST_F(PlayerStatus, PoisonBitesEvery120TicksButNeverTheLastPoint)
{
    set_hp(3.0f);
    player_apply_ailments(PLAYER_AILMENT_POISON);
    take_sounds();
    run_status(119);
    EXPECT_EQ(g_play_state.status.hp, 3.0f);
    run_status(1);
    EXPECT_EQ(g_play_state.status.hp, 2.0f);
    EXPECT_EQ(m_hero->status.hp, 2.0f);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{97});
    EXPECT_EQ(popups(), (std::vector<PopupShown>{{"1", 0xFF00FF}}));
    run_status(240);
    EXPECT_EQ(g_play_state.status.hp, 1.0f);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{97});
    EXPECT_NE(m_hero->script.current_action, ACTOR_ACTION_DEFEAT);

    // A bigger hero loses its share: floor(600 x 0.00666667) = 4.
    g_play_state.status.max_hp = g_play_state.base_max_hp = 600.0f;
    g_gameinfo.player_hp = {600.0f, 600.0f};
    set_hp(100.0f);
    run_status(120);
    EXPECT_EQ(g_play_state.status.hp, 96.0f);
}

// Cursed equipment inflicts poison (0x01) and heaviness (0x02) while worn unless 0x40 is worn
// too; a preventing bit put on later cures at the next update.
TEST_F(PlayerStatus, CursedEquipmentInflictsAndPreventingEquipmentCures)
{
    wear(0x01 | 0x02 | 0x40);
    run_status(1);
    EXPECT_EQ(g_play_state.ailment_bits, 0u);
    wear(0x01 | 0x02);
    run_status(1);
    EXPECT_EQ(g_play_state.ailment_bits, PLAYER_AILMENT_POISON | PLAYER_AILMENT_HEAVY);
    EXPECT_EQ(effects(137).size(), 1u);
    EXPECT_EQ(effects(140).size(), 1u);
    run_status(5);
    EXPECT_EQ(effects(137).size(), 1u);

    player_apply_ailments(PLAYER_AILMENT_CONFUSED);
    wear(0x10 | 0x04);
    run_status(1);
    EXPECT_EQ(g_play_state.ailment_ticks[0], 0);
    EXPECT_EQ(g_play_state.ailment_ticks[2], 0);
    run_status(1);
    EXPECT_EQ(g_play_state.ailment_bits, PLAYER_AILMENT_HEAVY);
}

// Every 10 ticks on floor surface 14 the hero loses 3, 6 or 9 HP by difficulty (1 on Easy) with
// sound 229 and a purple number, and every 30 ticks effect 170 starts 0.85 below it; the HP
// accessory's counter stays 0.
TEST_F(PlayerStatus, BurningFloorHurtsByDifficulty)
{
    const struct {
        std::int32_t difficulty;
        std::int32_t easy;
        float damage;
    } cases[] = {{0, 0, 3.0f}, {1, 0, 6.0f}, {2, 0, 9.0f}, {2, 1, 1.0f}, {7, 0, 9.0f}, {-3, 0, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_EASY) = c.easy;
        set_hp(HERO_TEST_HP);
        stand_on_fire();
        control().floor_counter = 0;
        control().hp_regen_counter = 50;
        const std::size_t glows = effects(170).size();
        take_sounds();
        run_status(31);
        EXPECT_EQ(g_play_state.status.hp, HERO_TEST_HP - 4.0f * c.damage);
        EXPECT_EQ(control().floor_counter, 31);
        EXPECT_EQ(control().hp_regen_counter, 0);
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>(4, 229));
        const PopupShown burn{std::to_string(static_cast<std::int32_t>(c.damage)), 0xA000A0};
        EXPECT_EQ(popups().back(), burn);
        ASSERT_EQ(effects(170).size(), glows + 2);
        EXPECT_EQ(effects(170).back()->parent_matrix, &m_hero->world);
    }
}

// Invulnerability, the fireproof ring on the ground, and the air spare the hero; submerged it
// burns whatever it wears. The floor counter counts on the surface all the same.
TEST_F(PlayerStatus, BurningFloorSparesTheProtectedHero)
{
    const struct {
        const char* name;
        std::int32_t invulnerable;
        std::uint8_t on_ground;
        std::uint8_t submerged;
        std::uint32_t worn;
        bool burns;
    } cases[] = {
        {"invulnerable", 8, 1, 0, 0, false},
        {"fireproof", 0, 1, 0, PLAYER_EQUIP_FIREPROOF, false},
        {"in the air", 0, 0, 0, 0, false},
        {"submerged and fireproof", 0, 0, 1, PLAYER_EQUIP_FIREPROOF, true},
        {"another floor", 0, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_hp(HERO_TEST_HP);
        stand_on_fire();
        if (std::string(c.name) == "another floor") m_hero->standing_surface = 13;
        m_hero->invulnerability_ticks = c.invulnerable;
        m_hero->on_ground = c.on_ground;
        m_hero->submerged = c.submerged;
        wear(c.worn);
        control().floor_counter = 0;
        run_status(1);
        EXPECT_EQ(g_play_state.status.hp < HERO_TEST_HP, c.burns);
        EXPECT_EQ(control().floor_counter, m_hero->standing_surface == ACTOR_SURFACE_LIQUID ? 1 : 0);
    }
}

// A hero burnt below 1 HP falls (action 5) unless the revive ring saves it.
TEST_F(PlayerStatus, BurntToDeathFallsUnlessRevived)
{
    for (bool revive : {false, true}) {
        SCOPED_TRACE(revive);
        m_hero->script.RequestAction(2, false);
        set_hp(2.0f);
        stand_on_fire();
        // The status recompute of the burn takes the ring's bit from the slots.
        g_play_state.ring_slots[0] = revive ? 23 : PLAY_SLOT_EMPTY;
        play_flag(GF_RING_SLOTS) = 1;
        control().floor_counter = 0;
        run_status(1);
        EXPECT_EQ(m_hero->script.current_action, revive ? 2 : ACTOR_ACTION_DEFEAT);
        EXPECT_EQ(g_play_state.status.hp, revive ? HERO_TEST_HP : 0.0f);
    }
}

// During an event the timers stand still.
TEST_F(PlayerStatus, EventsHoldTheTimers)
{
    player_apply_ailments(PLAYER_AILMENT_CONFUSED);
    player_powerup_grant(PLAYER_POWERUP_DEFENCE, 1.0f);
    g_event_lock_count[0] = 1;
    run_status(10);
    run_powerups(10);
    EXPECT_EQ(g_play_state.ailment_ticks[2], 600);
    EXPECT_EQ(g_play_state.powerup_ticks[1], 1800);
    player_powerup_tick(true);
    EXPECT_EQ(g_play_state.powerup_ticks[1], 1799);
}

// ---- Power-ups ------------------------------------------------------------------------------------

// Grants add by the amount up to each cap, with a timer of 1800; the magic factor starts from 1.
// Strength has no aura, defence and magic have 265 and 266; the recompute takes the bonuses in.
TEST_F(PlayerStatus, GrantsAddUpToTheirCaps)
{
    player_powerup_grant(PLAYER_POWERUP_STRENGTH, 1.0f);
    player_powerup_grant(PLAYER_POWERUP_STRENGTH, 1.0f);
    EXPECT_FLOAT_EQ(g_play_state.atk_bonus, 1.0f);
    EXPECT_FLOAT_EQ(g_play_state.base_atk, 1.0f);
    for (int i = 0; i < 8; ++i)
        player_powerup_grant(PLAYER_POWERUP_STRENGTH, 1.0f);
    EXPECT_FLOAT_EQ(g_play_state.atk_bonus, 5.0f);
    player_powerup_grant(PLAYER_POWERUP_STRENGTH, 2.0f);
    EXPECT_FLOAT_EQ(g_play_state.atk_bonus, 5.0f);
    EXPECT_EQ(g_play_state.powerup_ticks[0], 1800);
    EXPECT_FALSE(m_hero->powerup_auras[0]);

    player_powerup_grant(PLAYER_POWERUP_DEFENCE, 2.0f);
    EXPECT_FLOAT_EQ(g_play_state.def_bonus, 0.6f);
    player_powerup_grant(PLAYER_POWERUP_MAGIC, 1.0f);
    EXPECT_FLOAT_EQ(g_play_state.mp_factor, 1.2f);
    player_powerup_grant(PLAYER_POWERUP_MAGIC | PLAYER_POWERUP_DEFENCE, 20.0f);
    EXPECT_FLOAT_EQ(g_play_state.mp_factor, 3.0f);
    EXPECT_FLOAT_EQ(g_play_state.def_bonus, 3.0f);
    EXPECT_EQ(g_play_state.powerup_bits,
              PLAYER_POWERUP_STRENGTH | PLAYER_POWERUP_DEFENCE | PLAYER_POWERUP_MAGIC);
    EXPECT_EQ(effects(265).size(), 1u);
    EXPECT_EQ(effects(266).size(), 1u);
    EXPECT_EQ(m_hero->powerup_auras[1].get(), effects(265).front());
}

// A timer counts 1800 ticks; the next tick ends the power-up: bit, aura and value go.
TEST_F(PlayerStatus, PowerupsEndWhenTheirTimersRunOut)
{
    player_powerup_grant(PLAYER_POWERUP_STRENGTH | PLAYER_POWERUP_DEFENCE | PLAYER_POWERUP_MAGIC, 1.0f);
    const GoEffect* defence_aura = effects(265).front();
    run_powerups(1800);
    EXPECT_EQ(g_play_state.powerup_bits,
              PLAYER_POWERUP_STRENGTH | PLAYER_POWERUP_DEFENCE | PLAYER_POWERUP_MAGIC);
    run_powerups(1);
    EXPECT_EQ(g_play_state.powerup_bits, 0u);
    EXPECT_EQ(g_play_state.atk_bonus, 0.0f);
    EXPECT_EQ(g_play_state.def_bonus, 0.0f);
    EXPECT_EQ(g_play_state.mp_factor, 0.0f);
    EXPECT_EQ(g_play_state.base_atk, 0.0f);
    EXPECT_EQ(defence_aura->stop_request, 1);
    EXPECT_FALSE(m_hero->powerup_auras[1]);
}

// The boost starts with its aura, sound 109 and 60 invulnerability ticks; a full gauge drains in
// 300 ticks (375 with flag 65 at 1) and the next tick ends it.
TEST_F(PlayerStatus, BoostLastsUntilTheGaugeIsEmpty)
{
    for (std::int32_t slow : {0, 1}) {
        SCOPED_TRACE(slow);
        play_flag(GF_BOOST_SLOW_DRAIN) = slow;
        g_play_state.boost_gauge = PLAYER_BOOST_FULL;
        take_sounds();
        player_powerup_grant(PLAYER_POWERUP_BOOST, 1.0f);
        EXPECT_EQ(play_flag(GF_BOOST_RUNNING), 1);
        EXPECT_EQ(m_hero->invulnerability_ticks, 60);
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{109});
        const GoEffect* aura = m_hero->powerup_auras[3].get();
        ASSERT_NE(aura, nullptr);
        EXPECT_EQ(aura->effect_id, 267);
        const int ticks = slow ? 375 : 300;
        run_powerups(ticks - 1);
        EXPECT_GT(g_play_state.boost_gauge, 0.0f);
        run_powerups(1);
        EXPECT_EQ(g_play_state.boost_gauge, 0.0f);
        EXPECT_EQ(play_flag(GF_BOOST_RUNNING), 1);
        run_powerups(1);
        EXPECT_EQ(play_flag(GF_BOOST_RUNNING), 0);
        EXPECT_EQ(g_play_state.powerup_bits, 0u);
        EXPECT_EQ(aura->stop_request, 1);
        EXPECT_FALSE(m_hero->powerup_auras[3]);
    }
}

TEST_F(PlayerStatus, ClearZeroesGaugeTimersAndMirrors)
{
    player_powerup_grant(PLAYER_POWERUP_STRENGTH | PLAYER_POWERUP_DEFENCE | PLAYER_POWERUP_MAGIC, 1.0f);
    g_play_state.boost_gauge = 1234.0f;
    g_play_state.mirror_charges = 2;
    g_play_state.combo_count = 7;
    player_powerups_clear();
    EXPECT_EQ(g_play_state.boost_gauge, 0.0f);
    EXPECT_EQ(g_play_state.mirror_charges, 0);
    for (std::int32_t ticks : g_play_state.powerup_ticks)
        EXPECT_EQ(ticks, 0);
    EXPECT_EQ(g_play_state.combo_count, 7);
    // The bits end at the next tick, with their values.
    run_powerups(1);
    EXPECT_EQ(g_play_state.powerup_bits, 0u);
    EXPECT_EQ(g_play_state.atk_bonus, 0.0f);
}

// Detaching at an event stops the auras of the set bits; attaching makes them again.
TEST_F(PlayerStatus, AurasComeBackAfterDetachAndAttach)
{
    player_apply_ailments(PLAYER_AILMENT_POISON);
    player_powerup_grant(PLAYER_POWERUP_DEFENCE, 1.0f);
    const GoEffect* poison = effects(137).front();
    const GoEffect* defence = effects(265).front();
    player_ailment_auras_detach();
    player_powerup_auras_detach();
    EXPECT_EQ(poison->stop_request, 1);
    EXPECT_EQ(defence->stop_request, 1);
    player_ailment_auras_attach();
    player_powerup_auras_attach();
    ASSERT_NE(m_hero->ailment_auras[0].get(), nullptr);
    EXPECT_NE(m_hero->ailment_auras[0].get(), poison);
    EXPECT_EQ(m_hero->ailment_auras[0].get()->effect_id, 137);
    EXPECT_EQ(m_hero->powerup_auras[1].get()->effect_id, 265);
}

// ---- Revive -----------------------------------------------------------------------------------------

// The revive ring brings the hero back at full HP with 16 ticks, a flash of ten repeats, effect 354
// and sound 108; its slots empty, its stock falls by one (not below 0), and it works once.
TEST_F(PlayerStatus, ReviveUsesUpTheAccessory)
{
    constexpr std::int32_t revive_item = 23;
    g_play_state.ring_slots[0] = revive_item;
    g_play_state.ring_slots[1] = 20;
    g_play_state.ring_slots[2] = revive_item; // beyond the slots in use
    play_flag(GF_RING_SLOTS) = 2;
    play_flag(GF_ITEM_COUNT + revive_item) = 1;
    wear(PLAYER_EQUIP_REVIVE);
    set_hp(0.0f);
    take_sounds();
    ASSERT_TRUE(player_auto_revive());
    EXPECT_EQ(g_play_state.status.hp, HERO_TEST_HP);
    EXPECT_EQ(m_hero->status.hp, HERO_TEST_HP);
    EXPECT_EQ(m_hero->invulnerability_ticks, 16);
    EXPECT_EQ(m_hero->colour_blend_a.repeats, 10);
    EXPECT_FLOAT_EQ(m_hero->colour_blend_a.rate, 0.05f);
    EXPECT_EQ(m_hero->colour_blend_a.to[0], 255.0f);
    EXPECT_EQ(effects(354).size(), 1u);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{108});
    EXPECT_EQ(g_play_state.ring_slots[0], PLAY_SLOT_EMPTY);
    EXPECT_EQ(g_play_state.ring_slots[1], 20);
    EXPECT_EQ(g_play_state.ring_slots[2], revive_item);
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + revive_item), 0);
    EXPECT_TRUE(g_play_state.recompute_bits & PLAY_RECOMPUTE_BASE);
    EXPECT_FALSE(player_auto_revive());

    wear(PLAYER_EQUIP_REVIVE);
    ASSERT_TRUE(player_auto_revive());
    EXPECT_EQ(play_flag(GF_ITEM_COUNT + revive_item), 0);
    g_player = nullptr;
    wear(PLAYER_EQUIP_REVIVE);
    EXPECT_FALSE(player_auto_revive());
}

// ---- The boost gauge --------------------------------------------------------------------------------

// The gauge stops at exactly 30000: the hero flashes once, effect 353 follows it half a unit
// behind, and sound 19 plays.
TEST_F(PlayerStatus, BoostGaugeStopsAtFull)
{
    g_play_state.boost_gauge = 29000.0f;
    take_sounds();
    player_boost_gauge_add(600.0f);
    EXPECT_EQ(g_play_state.boost_gauge, 29600.0f);
    EXPECT_TRUE(take_sounds().empty());
    player_boost_gauge_add(600.0f);
    EXPECT_EQ(g_play_state.boost_gauge, PLAYER_BOOST_FULL);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{19});
    ASSERT_EQ(effects(353).size(), 1u);
    EXPECT_EQ(effects(353).front()->parent_matrix, &m_hero->world);
    EXPECT_FLOAT_EQ(m_hero->colour_blend_a.rate, 0.075f);
    EXPECT_EQ(m_hero->colour_blend_a.repeats, 0);
    player_boost_gauge_add(600.0f);
    EXPECT_EQ(g_play_state.boost_gauge, PLAYER_BOOST_FULL);
    EXPECT_EQ(effects(353).size(), 1u);
    EXPECT_TRUE(take_sounds().empty());
}

TEST_F(PlayerStatus, BoostGaugeGainsNothingWhileBarred)
{
    const struct {
        const char* name;
        std::int32_t boosting;
        std::int32_t event;
        std::int32_t powerless;
        std::int32_t weapon;
        bool hero;
    } cases[] = {
        {"boosting", 1, 0, 0, 0, true},   {"event", 0, 1, 0, 0, true},    {"powerless", 0, 0, 1, 0, true},
        {"no weapon", 0, 0, 0, -1, true}, {"no hero", 0, 0, 0, 0, false}, {"free", 0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_play_state.boost_gauge = 100.0f;
        play_flag(GF_BOOST_RUNNING) = c.boosting;
        g_event_lock_count[1] = c.event;
        play_flag(GF_POWERLESS) = c.powerless;
        play_flag(GF_WEAPON) = c.weapon;
        g_player = c.hero ? m_hero : nullptr;
        player_boost_gauge_add(50.0f);
        EXPECT_EQ(g_play_state.boost_gauge, std::string(c.name) == "free" ? 150.0f : 100.0f);
    }
}

// ---- Action classes ---------------------------------------------------------------------------------

TEST(PlayerActions, ClassOfEachAction)
{
    const struct {
        std::int32_t first;
        std::int32_t last;
        std::int32_t action_class;
    } rows[] = {
        {-5, PLAYER_ACTION_FIRST - 1, 0},
        {PLAYER_ACTION_SWING_FIRST, PLAYER_ACTION_SWING_LAST, 1},
        {PLAYER_ACTION_AIR_SWING, PLAYER_ACTION_AIR_SWING, 3},
        {PLAYER_ACTION_DASH_RUN, PLAYER_ACTION_DASH_RUN, 4},
        {PLAYER_ACTION_PLUNGE, PLAYER_ACTION_PLUNGE, 2},
        {PLAYER_ACTION_CAST_2, PLAYER_ACTION_CHARGED_CAST_0, 5},
        {PLAYER_ACTION_LUNGE, PLAYER_ACTION_LUNGE, 4},
        {PLAYER_ACTION_LAST + 1, PLAYER_ACTION_SCRIPT_PLUNGE - 1, 0},
        {PLAYER_ACTION_SCRIPT_PLUNGE, PLAYER_ACTION_SCRIPT_PLUNGE, 2},
        {PLAYER_ACTION_SCRIPT_PLUNGE + 1, PLAYER_ACTION_SCRIPT_SWING - 1, 0},
        {PLAYER_ACTION_SCRIPT_SWING, PLAYER_ACTION_SCRIPT_SWING, 1},
        {PLAYER_ACTION_SCRIPT_SWING + 1, PLAYER_ACTION_SCRIPT_AIR_SWING - 1, 0},
        {PLAYER_ACTION_SCRIPT_AIR_SWING, PLAYER_ACTION_SCRIPT_AIR_SWING, 3},
        {PLAYER_ACTION_SCRIPT_AIR_SWING + 1, 400, 0},
    };
    for (const auto& row : rows)
        for (std::int32_t action = row.first; action <= row.last; ++action)
            EXPECT_EQ(player_action_class(action), row.action_class) << action;
}

TEST(PlayerActions, PowerlessWithTheFlagOrWithoutAWeapon)
{
    const struct {
        std::int32_t powerless;
        std::int32_t weapon;
        bool expected;
    } cases[] = {{0, 0, false}, {0, 3, false}, {1, 0, true}, {-1, 2, true}, {0, -1, true}, {0, -2, false}};
    for (const auto& c : cases) {
        play_flag(GF_POWERLESS) = c.powerless;
        play_flag(GF_WEAPON) = c.weapon;
        EXPECT_EQ(player_powerless(), c.expected) << c.powerless << " " << c.weapon;
    }
    g_play_state = {};
}
