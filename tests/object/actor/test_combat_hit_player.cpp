// Enemy attacks on the hero and the companions, on the hero of the world fixture: the hero's
// defences, the reactions by the weight of the hit, the ailments passed on, the revive ring, the
// knockback, the hurt timer and the red numbers; and the enemy side of the application.
#include "object/actor/hero_fixture.h"

#include "game/g_game_flags.h"
#include "gfx/go_locus_sword.h"
#include "lowlv/input/input_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t ATTACK_ID = 0x01000077;
constexpr float ENEMY_ATK = 100.0f;
constexpr std::int32_t ENEMY_CAST = 14;
constexpr std::int32_t ALLY_CAST = 87;
// The hero's DEF that makes the enemy's hit heavy enough to knock down (about 100 of 150 HP),
// to stagger (about 55) or only to hurt (about 11).
constexpr float DEF_KNOCK_DOWN = 0.0f;
constexpr float DEF_STAGGER = 50.0f;
constexpr float DEF_HURT = 100.0f;

// What the generator will give a hit that starts after `skip` draws: the hit's own draw, the damage
// its rounding makes, and the draw of the first ailment bit that follows.
struct Foreseen {
    std::uint32_t draw;
    std::int32_t damage;
    std::uint32_t ailment_draw;
};

class CombatHitPlayer : public HeroTest {
protected:
    void SetUp() override
    {
        HeroTest::SetUp();
        if (HasFatalFailure()) return;
        m_enemy = &add_actor({.key = 301,
                              .cast = ENEMY_CAST,
                              .position = {1.0f, 0.0f, 0.0f},
                              .spawn_type = ACTOR_SPAWN_ENEMY});
        m_enemy->status.atk = ENEMY_ATK;
        arm(*m_enemy, 0, 0);
        g_play_state.status.def = DEF_HURT;
        g_input_last_force = -1;
    }

    static void arm(GoBase& attacker, std::uint8_t strength, std::uint8_t ailments)
    {
        combat_init_attack(attacker, 1, COMBAT_SIDE_ENEMY, 30, 0.0f, 1.0f, 0.5f, ATTACK_ID, strength,
                           ailments, ATTACK_ELEMENT_NONE);
    }

    // Seeds the generator, skips `skip` draws and foresees the hit's draws; the generator is left
    // where the hit will start.
    Foreseen foresee(std::uint32_t skip, GoBase& attacker)
    {
        math_rand_seed();
        math_rand_discard(skip);
        Foreseen next{};
        next.draw = math_rand_u32();
        next.damage = combat_damage_to_player(attacker, 0.0f);
        next.ailment_draw = math_rand_u32();
        math_rand_seed();
        math_rand_discard(skip);
        return next;
    }

    HitResult hit_from(float angle) const
    {
        HitResult result{};
        result.angle = angle;
        result.first = &m_enemy->attack.shape;
        result.second = &m_hero->hit_shape;
        return result;
    }
    // One hit of the enemy on the hero, coming along +x.
    void hit(GoBase& attacker) { EXPECT_TRUE(combat_hit_player_side(attacker, *m_hero, hit_from(0.0f))); }

    static PopupShown red(std::int32_t number) { return {std::to_string(number), 0xFF0000}; }
    static PopupShown said(const char* text) { return {text, 0xFFAA00}; }

    void pose(std::int32_t action) { m_hero->script.RequestAction(action, false); }

    GoActor* m_enemy = nullptr;
};

} // namespace

// ---- The hero's defences --------------------------------------------------------------------------

// Two mirror charges cancel the next two hits with "MIRROR", 16 ticks and sound 101; the third
// hit lands. Every hit shows its red number and sets the hurt timer.
TEST_F(CombatHitPlayer, MirrorChargesCancelTwoHits)
{
    g_play_state.mirror_charges = 2;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        set_hp(HERO_TEST_HP);
        control().hurt_timer = 0;
        take_sounds();
        hit(*m_enemy);
        EXPECT_EQ(g_play_state.status.hp, HERO_TEST_HP);
        EXPECT_EQ(m_hero->invulnerability_ticks, 16);
        EXPECT_EQ(control().hurt_timer, 120);
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{101});
        EXPECT_EQ(m_hero->colour_blend_a.to[0], 255.0f);
    }
    EXPECT_EQ(g_play_state.mirror_charges, 0);
    EXPECT_EQ(popups(), (std::vector<PopupShown>{said("MIRROR"), red(0), said("MIRROR"), red(0)}));
    const Foreseen next = foresee(0, *m_enemy);
    hit(*m_enemy);
    EXPECT_EQ(g_play_state.status.hp, HERO_TEST_HP - static_cast<float>(next.damage));
    EXPECT_EQ(popups().back(), red(next.damage));
}

// The guard ring cancels the hits whose draw gives (draw >> 16) % 5 == 0 with "GUARD"; the others
// land in full, even in the pose that would halve them.
TEST_F(CombatHitPlayer, GuardRingCancelsOneInFiveAndSetsAsideThePoses)
{
    int guarded = 0;
    for (std::uint32_t skip = 0; skip < 25; ++skip) {
        SCOPED_TRACE(skip);
        clear_popups();
        set_hp(HERO_TEST_HP);
        pose(PLAYER_ACTION_CAST_0);
        g_play_state.equip_bonus.accessory_bits = PLAYER_EQUIP_GUARD;
        const Foreseen next = foresee(skip, *m_enemy);
        const bool guards = (next.draw >> 16) % 5 == 0;
        guarded += guards;
        hit(*m_enemy);
        EXPECT_EQ(g_play_state.status.hp, HERO_TEST_HP - (guards ? 0.0f : static_cast<float>(next.damage)));
        EXPECT_EQ(popups().back(), red(guards ? 0 : next.damage));
        if (guards) {
            EXPECT_EQ(popups().front(), said("GUARD"));
        }
    }
    EXPECT_GT(guarded, 0);
    EXPECT_LT(guarded, 25);
}

// The magic poses: the casts of type 2 guard fully for 200 MP, else cut to a quarter; those of type
// 0 halve; those of type 1 cut to three quarters. A full boost halves first.
TEST_F(CombatHitPlayer, MagicPosesAndBoostCutTheDamage)
{
    const struct {
        std::int32_t action;
        float mp;
        float factor;
        float mp_left;
        bool boost;
    } cases[] = {
        {PLAYER_ACTION_CAST_2, 150.0f, 0.25f, 150.0f, false},
        {PLAYER_ACTION_CHARGED_CAST_2, 150.0f, 0.25f, 150.0f, false},
        {PLAYER_ACTION_CAST_2, 250.0f, 0.0f, 50.0f, false},
        {PLAYER_ACTION_CHARGED_CAST_2, 200.0f, 0.0f, 0.0f, false},
        {PLAYER_ACTION_CAST_0, 3000.0f, 0.5f, 3000.0f, false},
        {PLAYER_ACTION_CHARGED_CAST_0, 0.0f, 0.5f, 0.0f, false},
        {PLAYER_ACTION_CAST_1, 3000.0f, 0.75f, 3000.0f, false},
        {PLAYER_ACTION_CHARGED_CAST_1, 0.0f, 0.75f, 0.0f, false},
        {ACTOR_ACTION_STAND, 3000.0f, 1.0f, 3000.0f, false},
        {ACTOR_ACTION_STAND, 3000.0f, 1.0f, 3000.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        SCOPED_TRACE(c.mp);
        set_hp(HERO_TEST_HP);
        pose(c.action);
        g_play_state.status.mp = m_hero->status.mp = c.mp;
        g_play_state.powerup_bits = c.boost ? PLAYER_POWERUP_BOOST : 0;
        const Foreseen next = foresee(3, *m_enemy);
        const std::int32_t before_pose = c.boost ? next.damage / 2 : next.damage;
        const auto expected = static_cast<std::int32_t>(static_cast<float>(before_pose) * c.factor);
        hit(*m_enemy);
        EXPECT_EQ(g_play_state.status.hp, HERO_TEST_HP - static_cast<float>(expected));
        EXPECT_EQ(g_play_state.status.mp, c.mp_left);
        EXPECT_EQ(m_hero->status.mp, c.mp_left);
        if (expected == 0) {
            EXPECT_EQ(m_hero->invulnerability_ticks, 16);
            const std::vector<PopupShown> shown = popups();
            ASSERT_GE(shown.size(), 2u);
            EXPECT_EQ(shown[shown.size() - 2], said("GUARD"));
        }
    }
}

// A sword trail's damaging hit starts effect 308 at the hero; a cancelled one does not.
TEST_F(CombatHitPlayer, TrailHitsStartTheirEffect)
{
    GoLocusSword* trail = spawn(g_pool_locus_sword);
    ASSERT_NE(trail, nullptr);
    trail->status.atk = ENEMY_ATK;
    arm(*trail, 0, 0);
    hit(*trail);
    EXPECT_EQ(effects(308).size(), 1u);
    g_play_state.mirror_charges = 1;
    hit(*trail);
    EXPECT_EQ(effects(308).size(), 1u);
}

// ---- Reactions --------------------------------------------------------------------------------------

// By weight: strength 2 or half the max HP knocks down (16 ticks, force 3, action 9, turned toward
// the attacker, pushed 1.3); strength 1 or a fifth staggers (12, force 1, action 11); anything
// lighter hurts (8, force 0, action 4). A hero already down is not pushed by a hit that does not
// throw it again. Every damaging hit fills the boost gauge by 100 a point.
TEST_F(CombatHitPlayer, ReactionsByTheWeightOfTheHit)
{
    const struct {
        const char* name;
        float def;
        std::uint8_t strength;
        std::int32_t start_action;
        std::int32_t action;
        std::int32_t ticks;
        std::int32_t force;
        float push;
    } cases[] = {
        {"half the max HP", DEF_KNOCK_DOWN, 0, 2, ACTOR_ACTION_DOWN, 16, 3, 1.3f},
        {"heavy attack", DEF_HURT, 2, 2, ACTOR_ACTION_DOWN, 16, 3, 1.3f},
        {"a fifth", DEF_STAGGER, 0, 2, ACTOR_ACTION_HEAVY_HURT, 12, 1, 0.1f},
        {"strong attack", DEF_HURT, 1, 2, ACTOR_ACTION_HEAVY_HURT, 12, 1, 0.1f},
        {"light", DEF_HURT, 0, 2, ACTOR_ACTION_HURT, 8, 0, 0.1f},
        {"light while down", DEF_HURT, 0, ACTOR_ACTION_DOWN, ACTOR_ACTION_HURT, 8, 0, 0.0f},
        {"down again", DEF_KNOCK_DOWN, 0, ACTOR_ACTION_DOWN, ACTOR_ACTION_DOWN, 16, 3, 1.2f},
    };
    const float angle = 0.5f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_hp(HERO_TEST_HP);
        pose(c.start_action);
        m_hero->push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_hero->facing = m_hero->attack_facing = 0.0f;
        g_play_state.status.def = c.def;
        g_play_state.boost_gauge = 0.0f;
        arm(*m_enemy, c.strength, 0);
        const Foreseen next = foresee(1, *m_enemy);
        EXPECT_TRUE(combat_hit_player_side(*m_enemy, *m_hero, hit_from(angle)));
        EXPECT_EQ(m_hero->script.current_action, c.action);
        EXPECT_EQ(m_hero->invulnerability_ticks, c.ticks);
        EXPECT_EQ(g_input_last_force, c.force);
        EXPECT_NEAR(m_hero->push_velocity.x, std::cos(angle) * c.push, 1e-3f);
        EXPECT_NEAR(m_hero->push_velocity.z, std::sin(angle) * c.push, 1e-3f);
        EXPECT_EQ(g_play_state.boost_gauge, static_cast<float>(next.damage) * 100.0f);
        EXPECT_EQ(m_hero->event_bits & (ACTOR_EVENT_WAS_HIT | ACTOR_EVENT_HIT_BURST),
                  ACTOR_EVENT_WAS_HIT | ACTOR_EVENT_HIT_BURST);
        EXPECT_EQ(play_flag(GF_DAMAGE_TAKEN), 1);
        if (c.action == ACTOR_ACTION_DOWN)
            EXPECT_FLOAT_EQ(m_hero->facing, angle + std::numbers::pi_v<float>);
        else
            EXPECT_EQ(m_hero->facing, 0.0f);
    }
}

// The knock-down alone, as a landing blow calls it: what the heavy hit sets, facing the given way
// (the heavy hit's is its angle + pi), with neither the push nor the boost.
TEST_F(CombatHitPlayer, KnockDownAloneSetsTheHeavyHitsFieldsWithoutThePush)
{
    pose(2);
    m_hero->push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_play_state.boost_gauge = 0.0f;
    combat_knock_down(*m_hero, 1.25f);
    EXPECT_EQ(m_hero->script.current_action, ACTOR_ACTION_DOWN);
    EXPECT_EQ(m_hero->invulnerability_ticks, 16);
    EXPECT_EQ(g_input_last_force, 3);
    EXPECT_EQ(m_hero->facing, 1.25f);
    EXPECT_EQ(m_hero->attack_facing, 1.25f);
    EXPECT_EQ(m_hero->push_velocity.x, 0.0f);
    EXPECT_EQ(m_hero->push_velocity.z, 0.0f);
    EXPECT_EQ(g_play_state.boost_gauge, 0.0f);
}

// A hero whose animation forbids flinching gets 16 ticks and keeps its action.
TEST_F(CombatHitPlayer, NoFlinchKeepsTheAction)
{
    m_hero->script.switches[ANI_SWITCH_NO_REACTION] = 1;
    g_play_state.status.def = DEF_STAGGER;
    hit(*m_enemy);
    EXPECT_EQ(m_hero->script.current_action, 2);
    EXPECT_EQ(m_hero->invulnerability_ticks, 16);
    EXPECT_EQ(g_play_state.boost_gauge, 0.0f);
}

// A killing hit passes no ailments: the hero falls with force 3, or the revive ring saves it.
TEST_F(CombatHitPlayer, KillingHitFallsUnlessRevived)
{
    play_flag(GF_DIFFICULTY) = 1;
    arm(*m_enemy, 0, PLAYER_AILMENT_POISON);
    for (bool ring : {false, true}) {
        SCOPED_TRACE(ring);
        pose(2);
        set_hp(5.0f);
        m_hero->event_bits = 0;
        g_input_last_force = -1;
        g_play_state.equip_bonus.accessory_bits = ring ? PLAYER_EQUIP_REVIVE : 0;
        hit(*m_enemy);
        EXPECT_EQ(g_play_state.ailment_bits, 0u);
        EXPECT_EQ(m_hero->script.current_action, ring ? 2 : ACTOR_ACTION_DEFEAT);
        EXPECT_EQ(g_play_state.status.hp, ring ? HERO_TEST_HP : 0.0f);
        EXPECT_EQ(m_hero->status.hp, g_play_state.status.hp);
        EXPECT_EQ(m_hero->event_bits & ACTOR_EVENT_DEFEATED, ring ? 0u : ACTOR_EVENT_DEFEATED);
        EXPECT_EQ(g_input_last_force, ring ? -1 : 3);
        EXPECT_EQ(m_hero->invulnerability_ticks, ring ? 16 : 0);
    }
}

// The attack's ailments pass bit by bit: always above Normal; on Normal each by its own draw,
// (draw >> 17) % 100 < 50.
TEST_F(CombatHitPlayer, AilmentsPassAlwaysAboveNormalAndByChanceOnNormal)
{
    arm(*m_enemy, 0, PLAYER_AILMENT_POISON | PLAYER_AILMENT_CONFUSED);
    play_flag(GF_DIFFICULTY) = 1;
    hit(*m_enemy);
    EXPECT_EQ(g_play_state.ailment_bits, PLAYER_AILMENT_POISON | PLAYER_AILMENT_CONFUSED);

    play_flag(GF_DIFFICULTY) = 0;
    arm(*m_enemy, 0, PLAYER_AILMENT_POISON);
    int passed = 0;
    for (std::uint32_t skip = 0; skip < 20; ++skip) {
        SCOPED_TRACE(skip);
        set_hp(HERO_TEST_HP);
        g_play_state.ailment_bits = 0;
        const Foreseen next = foresee(skip, *m_enemy);
        const bool passes = (next.ailment_draw >> 17) % 100 < 50;
        passed += passes;
        hit(*m_enemy);
        EXPECT_EQ(g_play_state.ailment_bits, passes ? PLAYER_AILMENT_POISON : 0u);
    }
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, 20);
}

// A companion takes the plain damage and flinches (action 4), or falls (5); its kind words and
// the hero's hurt timer stay, and its number is red.
TEST_F(CombatHitPlayer, CompanionsFlinchOrFall)
{
    GoActor& ally = add_actor({.key = 302,
                               .cast = ALLY_CAST,
                               .spawn_type = ACTOR_SPAWN_FRIEND,
                               .script_set = HERO_TEST_SCRIPT_SET});
    ally.script.RequestAction(2, false);
    ally.status.max_hp = ally.status.hp = 100.0f;
    ally.status.def = DEF_HURT;
    for (float hp : {100.0f, 1.0f}) {
        SCOPED_TRACE(hp);
        ally.status.hp = hp;
        EXPECT_TRUE(combat_hit_player_side(*m_enemy, ally, hit_from(0.0f)));
        EXPECT_EQ(ally.script.current_action, hp > 1.0f ? ACTOR_ACTION_HURT : ACTOR_ACTION_DEFEAT);
        EXPECT_EQ(popups().back().colour, 0xFF0000u);
    }
    EXPECT_EQ(ally.status.hp, 0.0f);
    EXPECT_EQ(ally.ai.words<PlayerControl>().hurt_timer, 0);
    EXPECT_EQ(control().hurt_timer, 0);
    EXPECT_EQ(g_play_state.status.hp, HERO_TEST_HP);
    EXPECT_EQ(g_play_state.boost_gauge, 0.0f);
}

// ---- The enemy side of the application ------------------------------------------------------------

// An enemy attack tests the hero and then the companions, and nobody else: their red numbers
// stand in that order. A hero with invulnerability ticks and a companion whose animation forbids
// hits are passed by, and each target is hit once per attack id.
TEST_F(CombatHitPlayer, EnemyAttacksReachTheHeroAndTheCompanions)
{
    GoActor& second = add_actor({.key = 302,
                                 .cast = 86,
                                 .position = {0.4f, 0.0f, 0.0f},
                                 .spawn_type = ACTOR_SPAWN_FRIEND,
                                 .script_set = HERO_TEST_SCRIPT_SET});
    GoActor& first = add_actor({.key = 303,
                                .cast = 87,
                                .position = {0.2f, 0.0f, 0.0f},
                                .spawn_type = ACTOR_SPAWN_FRIEND,
                                .script_set = HERO_TEST_SCRIPT_SET});
    GoActor& neutral = add_actor(
        {.key = 304, .cast = 100, .position = {0.6f, 0.0f, 0.0f}, .spawn_type = ACTOR_SPAWN_NEUTRAL});
    GoActor& other_enemy = add_actor(
        {.key = 305, .cast = ENEMY_CAST, .position = {-0.2f, 0.0f, 0.0f}, .spawn_type = ACTOR_SPAWN_ENEMY});
    g_ally_actors[0] = &first;
    g_ally_actors[2] = &second;
    for (GoActor* actor : {&first, &second, &neutral, &other_enemy}) {
        actor->status.max_hp = actor->status.hp = 100.0f;
        actor->status.def = DEF_HURT;
    }
    m_enemy->attack.shape.centre = {0.2f, 0.6f, 0.0f};
    m_enemy->attack.active_ticks = -1;
    EXPECT_TRUE(combat_apply_attack(nullptr, COMBAT_SIDE_ENEMY, *m_enemy, 0.0f));
    std::vector<float> number_x;
    for (std::int32_t i = 0; i < g_pool_popup.count; ++i)
        number_x.push_back(static_cast<const GoPopup*>(g_pool_popup.active[i])->world._41);
    EXPECT_EQ(number_x, (std::vector<float>{0.0f, 0.2f, 0.4f}));
    EXPECT_LT(g_play_state.status.hp, HERO_TEST_HP);
    EXPECT_EQ(neutral.status.hp, 100.0f);
    EXPECT_EQ(other_enemy.status.hp, 100.0f);

    // Once per id: the same attack again hits nobody.
    const float hero_hp = g_play_state.status.hp;
    const float first_hp = first.status.hp;
    m_hero->invulnerability_ticks = 0;
    EXPECT_FALSE(combat_apply_attack(nullptr, COMBAT_SIDE_ENEMY, *m_enemy, 0.0f));
    EXPECT_EQ(g_play_state.status.hp, hero_hp);

    // A new id: the invulnerable hero and the companion whose animation forbids hits are passed by.
    m_enemy->attack.shape.attack_id = ATTACK_ID + 1;
    m_hero->invulnerability_ticks = 3;
    first.script.switches[ANI_SWITCH_NO_HIT] = 1;
    const float second_hp = second.status.hp;
    EXPECT_TRUE(combat_apply_attack(nullptr, COMBAT_SIDE_ENEMY, *m_enemy, 0.0f));
    EXPECT_EQ(g_play_state.status.hp, hero_hp);
    EXPECT_EQ(first.status.hp, first_hp);
    EXPECT_LT(second.status.hp, second_hp);
    g_ally_actors[0] = g_ally_actors[2] = nullptr;
}

// Forced, the hit lands without the overlap test; the hero's invulnerability still holds.
TEST_F(CombatHitPlayer, ForcedHitsSkipTheOverlap)
{
    m_hero->hit_shape.centre = {50.0f, 0.0f, 50.0f};
    EXPECT_FALSE(combat_try_hit_player_side(*m_hero, *m_enemy, false));
    EXPECT_TRUE(combat_try_hit_player_side(*m_hero, *m_enemy, true));
    EXPECT_LT(g_play_state.status.hp, HERO_TEST_HP);
    m_enemy->attack.shape.attack_id = ATTACK_ID + 1;
    m_hero->invulnerability_ticks = 1;
    EXPECT_FALSE(combat_try_hit_player_side(*m_hero, *m_enemy, true));
}
