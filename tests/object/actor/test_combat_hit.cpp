// The enemy hit and the object hit on the rules' world: real actors with an animation set of
// their reactions, the sounds posted to the loopback device, popups, effects and particles in
// their pools. Damage is made exact by an attacker of ATK 0 whose attack's minimum is the
// damage wanted: no rounding draw is taken.
#include "doubles/boss_doubles.h"
#include "doubles/physics_world.h"
#include "game/g_settings.h"
#include "game/rules_fixture.h"
#include "gfx/ani_ops.h"
#include "gfx/go_effect.h"
#include "gfx/go_locus_sword.h"
#include "gfx/go_popup.h"
#include "object/actor/actor_local.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
// Cast of an ordinary enemy. Casts 74, 79, 80 and 82 in these tests follow their own guard and
// seal rules.
constexpr std::int32_t k_enemy_cast = 20;
constexpr std::int32_t k_companion_cast = 87;
// The reactions the hits request: 4 hurt, 5 defeat, 6 guard.
constexpr std::int32_t k_combat_set = 51;
// The sound ids the hit paths post: 73 for guarded and zero-damage hits, 91 for the ribbon, 111
// for part hits, and 233 for sealed and cast-74 guarded hits. SetUp copies one playable table
// entry into each.
constexpr std::int32_t k_combat_sounds[] = {73, 91, 111, 233};
// Popups keep only the low 24 bits of their colour, so comparisons use k_white & 0xFFFFFF.
constexpr D3DCOLOR k_white = 0xFFFFFFFF;

// One popup as read back from its pool; the defaulted equality lets whole vectors be compared in
// order.
struct Popup {
    std::string text;
    std::uint32_t colour;
    D3DXVECTOR3 at;
    bool operator==(const Popup&) const = default;
};

// A boss of the class standing at the origin with a part at `at`: a hit chain of radius 0.5
// and 100 HP in its first slot.
struct BossPart {
    GoBoss* boss;
    GoXx* part;
};

// boss_make_logging may return null, and then the part is made without a boss, as in the
// class-code-0 cases. The part's hit-once list points at the chain's own entries. Its hit shape
// and world position are both set to at, so distances to the part measure from one point.
BossPart boss_with_part(std::uint8_t class_code, std::int32_t owner_kind, const D3DXVECTOR3& at)
{
    GoBoss* boss = boss_make_logging(class_code);
    GoXx* part = obj_create<GoXx>(g_pool_xx);
    goxx_set_subtype(*part, GOXX_HIT_CHAIN);
    HitChain& chain = part->area<HitChain>();
    chain.owner_kind = owner_kind;
    part->hit_once = chain.hit_once;
    part->hit_once_count = HIT_CHAIN_HIT_ONCE_ENTRIES;
    part->hit_shape.class_bits = HIT_ENEMY | HIT_ACTIVE;
    part->hit_shape.radius = 0.5f;
    part->hit_shape.centre = at;
    matrix_set_position(part->world, at);
    part->status.hp = part->status.max_hp = 100.0f;
    if (boss) {
        matrix_set_position(boss->world, {0.0f, 0.0f, 0.0f});
        // The part goes into the boss's first slot by handle.
        boss->Parts()[0] = ObjHandle<GoXx>(part);
    }
    return {boss, part};
}

// "BloodyEffectLevel" as the test sets it, put back when the test ends.
class BloodLevelScope {
public:
    // Saves the level on construction and restores it on destruction. As a fixture member, it
    // restores after TearDown has run. Copying is deleted so the value is put back once.
    BloodLevelScope() : m_saved(g_bloody_effect_level) {}
    ~BloodLevelScope() { g_bloody_effect_level = m_saved; }
    BloodLevelScope(const BloodLevelScope&) = delete;
    BloodLevelScope& operator=(const BloodLevelScope&) = delete;

private:
    std::uint8_t m_saved;
};

class CombatHitTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // Nothing below can run on a failed base setup.
        if (HasFatalFailure()) return;
        // Action 0 loops on a wait, and actions 4 (hurt), 5 (defeat) and 6 (guard) each stop at a
        // yield. That lets a test read which reaction a hit requested.
        add_file(
            {actor_test_set_path(k_combat_set),
             packed_build(sasm_assemble_or_throw(
                 "images " + std::to_string(ACTOR_TEST_IMAGES) +
                 "\naction 0 1\nloop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\naction 4 1\nSCRIPT_OP_YIELD\n"
                 "action 5 1\nSCRIPT_OP_YIELD\naction 6 1\nSCRIPT_OP_YIELD\n"))});
        // The file is added before mount so the actors created later can load the set.
        mount();
        for (std::int32_t id : k_combat_sounds)
            g_sound_table[id] = g_sound_table[ACTOR_TEST_OTHER_EFFECT];
        // The count is raised past the highest id copied, 233, so every id in the list is in
        // range.
        g_sound_count = std::max(g_sound_count, k_combat_sounds[std::size(k_combat_sounds) - 1] + 1);
        // Blood is off by default; only tests that raise it see ground decals.
        g_bloody_effect_level = 0;
        m_hero = &add_player(100.0f, 100.0f, {0.0f, 0.0f, 0.0f});
        // An ATK of 0 lets arm fix the hero's damage exactly through the attack's minimum.
        m_hero->status.atk = 0.0f;
        g_play_state.equip_bonus.exp_rate = 1.0f;
        g_play_state.equip_bonus.gold_rate = 1.0f;
    }
    // An actor of the cast and side with the combat set, 100 HP, no defence, the player's level.
    static GoActor& actor(std::int32_t cast, std::int32_t spawn_type, const D3DXVECTOR3& at)
    {
        // Each call makes a new actor, and 400 plus the pool's count gives each actor alive its
        // own key. Status is cleared before HP is set, and the level matches the player's, so
        // experience takes no level factor.
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        EXPECT_NE(actor, nullptr);
        actor_setup(*actor, 400 + g_pool_actor.count, 1, spawn_type, k_combat_set, cast);
        actor_set_position(at, *actor, 0.0f);
        actor->status = {};
        actor->status.max_hp = actor->status.hp = 100.0f;
        actor->status.level = g_play_state.status.level;
        actor->status.status_element = STATUS_ELEMENT_NONE;
        return *actor;
    }
    static GoActor& enemy(std::int32_t cast = k_enemy_cast, const D3DXVECTOR3& at = {1.0f, 0.0f, 0.0f})
    {
        // The default spot is one unit along +x from the hero at the origin.
        return actor(cast, ACTOR_SPAWN_ENEMY, at);
    }
    // A companion of the player's side: its own owner, and not the player.
    static GoActor& companion() { return actor(k_companion_cast, ACTOR_SPAWN_FRIEND, {-1.0f, 0.0f, 0.0f}); }

    // Arms the attacker so that it deals exactly `damage` to a target without defence.
    void arm(GoBase& attacker, float damage, std::uint8_t strength = 0,
             std::uint8_t element = ATTACK_ELEMENT_NONE, float factor = 1.0f)
    {
        // With ATK 0, the raw damage is 0 with no fraction, so the minimum becomes the damage and
        // no draw is taken. Damage 0 against DEF 0 would still be lifted to 1 by the one-point
        // minimum, which is why zero-damage cases give their target DEF 999.
        attacker.status.atk = 0.0f;
        // Each arming takes a fresh attack id, so a target struck by the previous attack is not
        // held as already hit. The factor scales the knockback.
        combat_init_attack(attacker, 1, COMBAT_SIDE_PLAYER, 30, 0.0f, factor, 0.5f, ++m_attack_id, strength,
                           0, element);
        attacker.attack.damage_minimum = damage;
    }
    static bool hit(GoActor& target, GoBase& attacker, float angle = 0.0f)
    {
        // Only the angle of the result is filled in; the rest stays zero.
        HitResult result{};
        result.angle = angle;
        return combat_hit_enemy(target, attacker, result);
    }

    static std::vector<Popup> popups()
    {
        // Popups are listed in pool order, each with its world position.
        std::vector<Popup> shown;
        for (GoBase* object : pool_objects(g_pool_popup)) {
            const auto& popup = static_cast<const GoPopup&>(*object);
            shown.push_back({popup.text, popup.colour, matrix_position(popup.world)});
        }
        return shown;
    }
    static std::vector<std::string> popup_texts()
    {
        std::vector<std::string> texts;
        for (const Popup& popup : popups())
            texts.push_back(popup.text);
        return texts;
    }
    static std::vector<const GoEffect*> effects(std::int32_t id)
    {
        std::vector<const GoEffect*> found;
        for (GoBase* object : pool_objects(g_pool_effect))
            if (static_cast<const GoEffect*>(object)->effect_id == id)
                found.push_back(static_cast<GoEffect*>(object));
        return found;
    }

    BloodLevelScope m_blood_level;
    GoActor* m_hero = nullptr;
    // Incremented before each use, so the first armed attack takes the next value.
    std::uint32_t m_attack_id = 0x01000100;
};

// Number popups stand 0.5 above their point, and text popups stand 0.75 above their actor.
D3DXVECTOR3 lifted(const GoBase& object, float lift)
{
    return matrix_position(object.world) + D3DXVECTOR3(0.0f, lift, 0.0f);
}

} // namespace

// ---- The enemy hit --------------------------------------------------------------------------------

// A companion's light swing along +x against an enemy whose attack facing is turned `off` degrees
// from facing the swing.
TEST_F(CombatHitTest, AGuardStopsHitsFromInsideTheArcOfItsCast)
{
    const struct {
        const char* name;
        std::int32_t cast;
        std::int32_t difficulty;
        bool guard_byte;
        std::int32_t action;
        std::uint8_t strength;
        float off;
        bool guarded;
    } cases[] = {
        {"ordinary cast, in front", k_enemy_cast, 0, true, 0, 0, 0.0f, true},
        {"ordinary cast, 74 degrees off", k_enemy_cast, 0, true, 0, 1, 74.0f, true},
        {"ordinary cast, 76 degrees off", k_enemy_cast, 0, true, 0, 0, 76.0f, false},
        {"ordinary cast, heavy", k_enemy_cast, 0, true, 0, 2, 0.0f, false},
        {"ordinary cast in its guard action", k_enemy_cast, 0, false, 6, 0, 0.0f, true},
        {"ordinary cast not guarding", k_enemy_cast, 0, false, 0, 0, 0.0f, false},
        {"cast 74, heavy from behind", 74, 0, true, 0, 2, 170.0f, true},
        {"cast 82, heavy from behind", 82, 0, true, 0, 2, 170.0f, true},
        {"cast 79 on Normal, 113 off", 79, 0, true, 0, 2, 113.0f, true},
        {"cast 79 on Normal, 116 off", 79, 0, true, 0, 2, 116.0f, false},
        {"cast 79 on Hard, 116 off", 79, 1, true, 0, 2, 116.0f, true},
        {"cast 79 on Nightmare, 119 off", 79, 2, true, 0, 2, 119.0f, true},
        {"cast 79, a difficulty past the table", 79, 9, true, 0, 2, 119.0f, true},
        {"cast 80, 79 off", 80, 0, true, 0, 2, 79.0f, true},
        {"cast 80, 81 off", 80, 0, true, 0, 2, 81.0f, false},
    };
    // Casts 74, 80 and 82 take no damage until this flag is set, guarded or not.
    play_flag(GF_SEALED_FOES_OPEN) = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case pairs bound the arc. For an ordinary cast, 74 degrees is in and 76 out; for
        // cast 80, 79 in and 81 out. Cast 79's arc grows from between 113 and 116 on Normal to
        // past 116 on Hard and past 119 on Nightmare, and difficulty 9 acts as Nightmare. Casts 74
        // and 82 guard a heavy blow from 170 degrees.
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoActor& target = enemy(c.cast);
        // The guard byte, or the guard action 6, lets an ordinary cast guard; with neither, a hit
        // from in front lands.
        target.guard_byte = c.guard_byte;
        target.script.RequestAction(c.action, false);
        // A facing of π points the enemy back along -x at the companion, so off is how far it is
        // turned from facing the swing.
        target.attack_facing = k_pi + c.off * MATH_DEGREE;
        GoActor& source = companion();
        arm(source, 5.0f, c.strength);
        // A guarded hit still returns true and sets the was-hit bit.
        EXPECT_TRUE(hit(target, source));
        EXPECT_EQ(target.status.hp, c.guarded ? 100.0f : 95.0f);
        EXPECT_TRUE(target.event_bits & ACTOR_EVENT_WAS_HIT);
    }
}

// A guarded hit deals 0 and shows it, still knocks the target back by the attack's factor, plays
// its cast's sound, flashes the target yellow with effect 48 and streak sparks, counts no combo,
// and throws a light melee attacker back by twice the knockback.
TEST_F(CombatHitTest, AGuardedHitShowsZeroAndThrowsALightAttackerBack)
{
    const struct {
        const char* name;
        std::int32_t cast;
        std::uint8_t strength;
        std::int32_t sound;
        float recoil;
    } cases[] = {
        {"light, ordinary cast", k_enemy_cast, 0, 73, -0.2f},
        {"strong, ordinary cast", k_enemy_cast, 1, 73, 0.0f},
        {"cast 74 always guards", 74, 0, 233, -0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty pools, so the popups, effects and sparks come from this hit
        // only. The hero stands at z 10, off the line of the swing.
        obj_destroy_all();
        m_hero = &add_player(100.0f, 100.0f, {0.0f, 0.0f, 10.0f});
        GoActor& target = enemy(c.cast);
        target.guard_byte = 1;
        target.attack_facing = k_pi;
        GoActor& source = companion();
        // Factor 2 doubles the target's knockback, from 0.1 to 0.2.
        arm(source, 5.0f, c.strength, ATTACK_ELEMENT_NONE, 2.0f);
        // A combo of 3 that stays at 3 shows the guarded hit counted nothing.
        g_play_state.combo_count = 3;
        const std::size_t sounds = sounds_played().size();
        EXPECT_TRUE(hit(target, source));
        EXPECT_EQ(target.status.hp, 100.0f);
        EXPECT_EQ(popups(), (std::vector<Popup>{{"0", k_white & 0xFFFFFF, lifted(target, 0.5f)}}));
        EXPECT_EQ(sounds_since(sounds), std::vector<std::int32_t>{c.sound});
        EXPECT_NEAR(target.push_velocity.x, 0.2f, 1e-6f) << "0.1 x the factor 2";
        // Strength 0 gives a recoil of -0.2 along x, and strength 1 gives none.
        EXPECT_NEAR(source.push_velocity.x, c.recoil, 1e-6f);
        EXPECT_EQ(g_play_state.combo_count, 3);
        EXPECT_EQ(target.colour_blend_a.to[1], 255.0f);
        EXPECT_EQ(target.colour_blend_a.to[2], 0.0f);
        EXPECT_EQ(target.colour_blend_a.rate, 0.05f);
        EXPECT_EQ(effects(48).size(), 1u);
        EXPECT_FALSE(xx_objects_of(GOXX_STREAK_SPARK).empty());
        EXPECT_TRUE(source.event_bits & ACTOR_EVENT_GUARDED);
        EXPECT_FALSE(target.event_bits & ACTOR_EVENT_HIT_BURST);
    }
}

// The hero's swings on a dazed enemy standing on the ground: the first throws it up, the next
// two juggle it lower each time, each hit taking the difficulty's extra damage.
TEST_F(CombatHitTest, ADazedEnemyIsLaunchedThenJuggled)
{
    const struct {
        const char* name;
        std::int32_t difficulty;
        std::int32_t damage; // of a swing of 10
    } cases[] = {{"Normal", 0, 12}, {"Hard", 1, 11}, {"Nightmare", 2, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On Normal, a swing of 10 takes 12; on Hard and Nightmare, 11. Three swings take 36 or
        // 33.
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoActor& target = enemy();
        target.ai.surprised = 1;
        target.on_ground = 1;
        // Each hit sets the vertical speed and lifts the actor by that amount at once: 0.175, then
        // 0.1375, then 0.125, while stun counts 1, 2, 3.
        const float lifts[] = {0.175f, 0.1375f, 0.125f};
        for (int i = 0; i < 3; ++i) {
            const float height = target.world._42;
            arm(*m_hero, 10.0f);
            EXPECT_TRUE(hit(target, *m_hero));
            EXPECT_EQ(target.stun, i + 1);
            EXPECT_FLOAT_EQ(target.vertical_speed, lifts[i]);
            EXPECT_FLOAT_EQ(target.world._42, height + lifts[i]);
        }
        EXPECT_EQ(target.on_ground, 0);
        EXPECT_EQ(target.status.hp, 100.0f - 3.0f * static_cast<float>(c.damage));
        // One effect 1 appears per hit.
        EXPECT_EQ(effects(1).size(), 3u);
        obj_destroy_all();
        // obj_destroy_all removes the hero too, so it is added back for the next case.
        m_hero = &add_player(100.0f, 100.0f, {0.0f, 0.0f, 0.0f});
    }
}

// A launch or juggle shows as 12 damage instead of 10, together with a rise in the stun count.
TEST_F(CombatHitTest, OnlyADazedEnemyOnItsFeetStruckInMeleeIsLaunched)
{
    const struct {
        const char* name;
        bool melee;
        std::uint8_t surprised;
        bool flying;
        std::uint32_t cast_flags;
        std::int32_t hero_action;
        std::int32_t stun;
        std::int32_t command_timer;
        float hp;
        std::int32_t stun_after;
        std::int32_t command_timer_after;
    } cases[] = {
        {"launch", true, 1, false, 0, 0, 0, 0, 88, 1, 0},
        {"not dazed", true, 0, false, 0, 0, 0, 0, 90, 0, 0},
        {"not in melee", false, 1, false, 0, 0, 0, 0, 90, 0, 0},
        {"cast flag 0x100", true, 1, false, ACTOR_CAST_NO_LAUNCH, 0, 0, 0, 90, 0, 0},
        {"cast flag 0x40", true, 1, false, ACTOR_CAST_NEUTRAL, 0, 0, 0, 90, 0, 0},
        {"the hero plunging", true, 1, false, 0, PLAYER_ACTION_PLUNGE, 0, 0, 90, 0, 0},
        {"already up: juggled whatever hits it", false, 0, false, 0, 0, 2, 0, 88, 3, 0},
        {"a dazed flyer stays dazed longer", true, 1, true, 0, 0, 0, 50, 88, 0, 62},
        {"up to 99", false, 1, true, 0, 0, 0, 95, 88, 0, 99},
        {"a flyer not dazed", true, 0, true, 0, 0, 0, 50, 90, 0, 50},
    };
    // Each of these leaves 90 HP and no stun: no daze, a ribbon attacker, the flag
    // ACTOR_CAST_NO_LAUNCH or ACTOR_CAST_NEUTRAL, or a plunging hero. A target already at stun 2
    // goes to 3 even from a ribbon. A dazed flyer is not stunned but takes 12 and adds 12 to its
    // command timer (50 to 62, capped at 99), also from a ribbon.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& target = enemy();
        target.ai.surprised = c.surprised;
        target.flying = c.flying;
        target.cast_flags |= c.cast_flags;
        target.stun = c.stun;
        target.ai.command_timer = c.command_timer;
        // The hero's action is set even when a ribbon strikes; the plunge case needs it with a
        // melee hit.
        m_hero->script.current_action = c.hero_action;
        GoBase* source = m_hero;
        GoXx* ribbon = nullptr;
        if (!c.melee) {
            // A bare GoXx stands for an attacker other than the hero's own body.
            ribbon = obj_create<GoXx>(g_pool_xx);
            source = ribbon;
        }
        arm(*source, 10.0f);
        EXPECT_TRUE(hit(target, *source));
        EXPECT_EQ(target.status.hp, c.hp);
        EXPECT_EQ(target.stun, c.stun_after);
        EXPECT_EQ(target.ai.command_timer, c.command_timer_after);
        // Killing the target and the ribbon keeps the pools from filling across cases.
        kill(target);
        if (ribbon) kill(*ribbon);
    }
}

TEST_F(CombatHitTest, SealedCastsTakeNoDamageUntilTheirFightsOpen)
{
    // Each sealed cast is struck closed, then open. Closed, the hit returns true and posts 233 but
    // leaves 100 HP; open, it deals 5.
    for (const std::int32_t cast : {74, 80, 82}) {
        SCOPED_TRACE(cast);
        for (const std::int32_t open : {0, 1}) {
            play_flag(GF_SEALED_FOES_OPEN) = open;
            GoActor& target = enemy(cast);
            GoActor& source = companion();
            arm(source, 5.0f);
            const std::size_t sounds = sounds_played().size();
            EXPECT_TRUE(hit(target, source));
            EXPECT_EQ(target.status.hp, open ? 95.0f : 100.0f);
            if (!open) {
                EXPECT_EQ(sounds_since(sounds), std::vector<std::int32_t>{233});
            }
        }
    }
}

// The magic's bits and effect by the element, and its bonus by the level of its kind of magic.
TEST_F(CombatHitTest, MagicHitsTakeTheirLevelsBonusAndShowTheirElement)
{
    const struct {
        const char* name;
        std::uint8_t element;
        int level_flag;
        std::int32_t level;
        std::uint32_t bits;
        std::int32_t effect;
        std::int32_t damage;
    } cases[] = {
        {"element 1 at level 3: x 1.3, rounded down", 1, GF_MAGIC_LEVEL_0, 3, 0x100, 31, 19},
        {"element 0 reads the second level", 0, GF_MAGIC_LEVEL_1, 2, 0x80, 24, 18},
        {"element 2 reads the third", 2, GF_MAGIC_LEVEL_2, 0, 0x200, 13, 15},
        {"charged element 5 adds its bit", 5, GF_MAGIC_LEVEL_0, 1, 0x500, 31, 16},
        {"the plain weapon", ATTACK_ELEMENT_PLAIN, GF_MAGIC_LEVEL_0, 3, 0, 0, 15},
        {"no element", ATTACK_ELEMENT_NONE, GF_MAGIC_LEVEL_0, 3, 0, 0, 15},
    };
    // Damage is 15 times one plus a tenth per level, rounded down: level 3 gives 19.5 and so 19,
    // level 2 gives 18, level 1 gives 16.5 and so 16, and level 0 gives 15. Element 1 reads the
    // first level flag, element 0 the second and element 2 the third; element 5 reads like element
    // 1 and adds 0x400 to 0x100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        // The hero stands at z 10, off the swing's line.
        m_hero = &add_player(100.0f, 100.0f, {0.0f, 0.0f, 10.0f});
        for (const int flag : {GF_MAGIC_LEVEL_0, GF_MAGIC_LEVEL_1, GF_MAGIC_LEVEL_2})
            play_flag(flag) = flag == c.level_flag ? c.level : 0;
        GoActor& target = enemy();
        GoActor& source = companion();
        arm(source, 15.0f, 0, c.element);
        EXPECT_TRUE(hit(target, source));
        EXPECT_EQ(target.status.hp, 100.0f - static_cast<float>(c.damage));
        EXPECT_EQ(popup_texts(), std::vector<std::string>{std::to_string(c.damage)});
        // Mask 0x780 covers element bits 0x80 to 0x400; the plain weapon and no element set none
        // and make no effect.
        EXPECT_EQ(target.event_bits & 0x780u, c.bits);
        if (c.effect == 0) continue;
        ASSERT_EQ(effects(c.effect).size(), 1u);
        // The effect stores the element's low two bits, so element 5 shows as 1.
        EXPECT_EQ(effects(c.effect)[0]->element, c.element & 3);
    }
}

TEST_F(CombatHitTest, TheHerosDamagingHitsCountTheCombo)
{
    const struct {
        const char* name;
        bool by_hero;
        float damage;
        std::int32_t count;
        std::uint32_t timer;
        std::int32_t count_after;
        std::uint32_t timer_after;
    } cases[] = {
        {"the first hit", true, 5, 0, 0, 1, 720},
        {"a later hit adds 60", true, 5, 5, 100, 6, 160},
        {"up to 720", true, 5, 5, 700, 6, 720},
        {"the count stops at 99", true, 5, 99, 300, 99, 360},
        {"a timer past its range", true, 5, 5, 0xFFFFFFF0u, 6, 720},
        {"a companion's hit counts none", false, 5, 5, 100, 5, 100},
        {"no damage counts none", true, 0, 5, 100, 5, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first damaging hit from 0 sets the timer to 720. Later hits add 60, up to 720, and
        // the count stops at 99. A timer of 0xFFFFFFF0 also ends at 720. A companion's hit, or a
        // hit of 0, changes neither.
        g_play_state.combo_count = c.count;
        g_play_state.combo_timer = c.timer;
        GoActor& target = enemy(k_enemy_cast, {1.0f, 0.0f, 0.0f});
        // DEF 999 is needed for 0 damage; at DEF 0 the one-point minimum would make the hit deal
        // 1.
        target.status.def = c.damage == 0 ? 999.0f : 0.0f;
        GoActor& source = c.by_hero ? *m_hero : companion();
        arm(source, c.damage);
        EXPECT_TRUE(hit(target, source));
        EXPECT_EQ(g_play_state.combo_count, c.count_after);
        EXPECT_EQ(g_play_state.combo_timer, c.timer_after);
        kill(target);
    }
}

// A companion's killing blow on an enemy of the player's level with 100 experience and 10 gold:
// the rewards go to the player by the cast's rules.
TEST_F(CombatHitTest, AKillingBlowPaysByTheCastsRules)
{
    const struct {
        const char* name;
        std::int32_t cast;
        std::uint32_t cast_flags;
        bool battle;
        std::int32_t combo;
        std::uint32_t rings;
        float exp;
        float expected_exp;
        std::int32_t expected_gold;
    } cases[] = {
        {"plain", k_enemy_cast, 0, false, 0, 0, 100, 100, 10},
        {"a combo of 50 gives 1.5 times", k_enemy_cast, 0, false, 50, 0, 100, 150, 10},
        {"a negative combo counts as 0", k_enemy_cast, 0, false, -50, 0, 100, 100, 10},
        {"a tenth in a boss battle", k_enemy_cast, ACTOR_CAST_BATTLE_TENTH, true, 0, 0, 100, 10, 10},
        {"the whole outside battles", k_enemy_cast, ACTOR_CAST_BATTLE_TENTH, false, 0, 0, 100, 100, 10},
        {"a tenth is at least 1", k_enemy_cast, ACTOR_CAST_BATTLE_TENTH, true, 0, 0, 5, 1, 10},
        {"cast 54 without the ring", 54, 0, false, 0, 0, 100, 0, 0},
        {"cast 55 with the ring", 55, 0, false, 0, 0x8000, 100, 100, 10},
        {"cast 62 gives no experience", 62, 0, false, 0, 0, 100, 0, 10},
        {"cast 75 gives no gold", 75, 0, false, 0, 0, 100, 100, 0},
        {"cast 76 gives neither", 76, 0, false, 0, 0, 100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayState& ps = g_play_state;
        // Rewards pile up in g_play_state across cases, so each case is checked by the difference
        // it made.
        play_flag(GF_BATTLE) = c.battle;
        // A combo of 50 multiplies experience by 1.5, and a negative combo by 1. A companion's hit
        // leaves the count as set.
        ps.combo_count = c.combo;
        // Casts 54 and 55 pay only with accessory bit 0x8000. Cast 62 pays no experience, 75 no
        // gold and 76 neither.
        ps.equip_bonus.accessory_bits = c.rings;
        // The defeat marks the cast's topic known, so it is cleared first for the final check to
        // mean something.
        ps.topics[c.cast].known = 0;
        const float exp_before = ps.status.exp;
        const std::int32_t gold_before = ps.status.gold;
        GoActor& target = enemy(c.cast);
        // ACTOR_CAST_BATTLE_TENTH cuts experience to a tenth only while GF_BATTLE is set, and a
        // tenth of 5 is raised to 1.
        target.cast_flags |= c.cast_flags;
        // HP 3 under a hit of 5 ends at exactly 0.
        target.status.hp = 3.0f;
        target.status.exp = c.exp;
        target.status.gold = 10;
        GoActor& source = companion();
        arm(source, 5.0f);
        EXPECT_TRUE(hit(target, source));
        EXPECT_EQ(target.status.hp, 0.0f);
        EXPECT_TRUE(target.event_bits & ACTOR_EVENT_DEFEATED);
        EXPECT_EQ(target.script.current_action, ACTOR_ACTION_DEFEAT);
        EXPECT_FLOAT_EQ(ps.status.exp - exp_before, c.expected_exp);
        EXPECT_EQ(ps.status.gold - gold_before, c.expected_gold);
        EXPECT_EQ(ps.topics[c.cast].known, 1);
        kill(target);
        kill(source);
    }
}

TEST_F(CombatHitTest, EveryDefeatHealsTheOwnerByTheEquipmentsShare)
{
    const struct {
        const char* name;
        float share;
        float owner_hp;
        std::int32_t owner_action;
        float hp_after;
    } cases[] = {
        {"healed", 5, 50, 0, 55},
        {"no share", 0, 50, 0, 50},
        {"a falling owner", 5, 50, ACTOR_ACTION_DEFEAT, 50},
        {"an owner below 1", 5, 0.5f, 0, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hero strikes here, so the hero is the owner healed: 50 becomes 55 with a share of 5,
        // in both the play state and the actor. An owner in the defeat action, or below 1 HP, is
        // not healed.
        set_player_hp(c.owner_hp);
        g_play_state.equip_bonus.hp_per_defeat = c.share;
        m_hero->script.current_action = c.owner_action;
        GoActor& target = enemy();
        target.status.hp = 1.0f;
        arm(*m_hero, 5.0f);
        EXPECT_TRUE(hit(target, *m_hero));
        EXPECT_EQ(g_play_state.status.hp, c.hp_after);
        EXPECT_EQ(m_hero->status.hp, c.hp_after);
        kill(target);
    }
}

TEST_F(CombatHitTest, TheTargetFlinchesOrFallsUnlessItWillNot)
{
    const struct {
        const char* name;
        float hp;
        bool no_reaction;
        std::int32_t action;
        std::int32_t action_after;
    } cases[] = {
        {"hurt", 100, false, 0, 4},
        {"no flinch", 100, true, 0, 0},
        {"killed", 5, false, 0, 5},
        {"killed without flinching still falls", 5, true, 0, 5},
        {"already falling", 100, false, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& target = enemy();
        target.status.hp = c.hp;
        target.script.RequestAction(c.action, false);
        // The no-reaction switch stops the hurt action 4, but a kill still requests defeat 5, and
        // a target already at 5 stays there.
        target.script.switches[ANI_SWITCH_NO_REACTION] = c.no_reaction;
        GoActor& source = companion();
        arm(source, 5.0f);
        EXPECT_TRUE(hit(target, source));
        EXPECT_EQ(target.script.current_action, c.action_after);
        // The attacker gets the landed bit in every case.
        EXPECT_TRUE(source.event_bits & ACTOR_EVENT_HIT_LANDED);
        kill(target);
        kill(source);
    }
}

// Five puffs on the surface toward the attacker, in the colour of the cast's enemy row (made
// opaque when the row leaves its alpha 0), else dark red.
TEST_F(CombatHitTest, TheSparkTakesTheColourOfTheEnemyRow)
{
    const struct {
        const char* name;
        std::int32_t cast;
        std::uint32_t row_colour;
        std::uint32_t rgb;
        std::uint8_t alpha;
    } cases[] = {
        {"the row's colour, made opaque", 30, 0x00123456, 0x123456, 0xFF},
        {"the row's own alpha", 30, 0x80654321, 0x654321, 0x80},
        {"no colour in the row", 30, 0, 0x7C0000, 0xFF},
        {"a late enemy cast", 170, 0x00ABCDEF, 0xABCDEF, 0xFF},
        {"a cast outside the table", 100, 0x00ABCDEF, 0x7C0000, 0xFF},
    };
    float opaque_strongest = 0.0f; // of the first case's puffs
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        m_hero = &add_player(100.0f);
        // Every row gets the case's colour, so whichever row the cast reads holds it.
        for (EnemyInfo& row : g_enemyinfo)
            row.blood_colour = c.row_colour;
        // The target sits two units out with radius 0.5, facing the companion at x -1. Its surface
        // toward the attacker is at x 1.5, and the puffs must lie within 0.45 of that point.
        GoActor& target = enemy(c.cast, {2.0f, 0.0f, 0.0f});
        target.hit_shape.radius = 0.5f;
        GoActor& source = companion();
        arm(source, 5.0f);
        EXPECT_TRUE(hit(target, source, 0.0f));
        const std::vector<GoXx*> puffs = xx_objects_of(GOXX_SPRITE_PARTICLE);
        ASSERT_EQ(puffs.size(), 5u);
        for (GoXx* puff : puffs) {
            const SpriteParticle& particle = puff->area<SpriteParticle>();
            // Casts 30 and 170 read a row; cast 100 reads none and falls back to 0x7C0000.
            EXPECT_EQ(particle.rgb & 0xFFFFFF, c.rgb);
            EXPECT_LE(std::hypot(puff->world._41 - 1.5f, puff->world._43), 0.45f + 1e-4f)
                << "round the surface";
            const float strongest =
                *std::max_element(std::begin(particle.alpha_keys), std::end(particle.alpha_keys));
            // The first case has alpha 0xFF, so its strongest key sets the scale; the 0x80 case
            // must then peak at about half of it.
            if (opaque_strongest == 0.0f) opaque_strongest = strongest;
            EXPECT_NEAR(strongest, opaque_strongest * static_cast<float>(c.alpha) / 255.0f, 1e-3f);
        }
    }
}

// The hero's own swing: it stands a frame, drives the target along the hero's facing and turns
// the hero toward the target, pushing it back; plunging drives the target away from the hero,
// and in the swings of classes 2 to 4 the hero is not pushed.
TEST_F(CombatHitTest, TheHerosSwingTurnsItAndPushesItBack)
{
    const struct {
        const char* name;
        std::int32_t action;
        bool running;
        std::uint32_t target_flags;
        bool turned;
        float push; // of the hero, along -x
        float knockback_angle;
        bool paused;
    } cases[] = {
        {"a plain swing", 0, false, 0, true, 0.17f * 0.225f, 0.0f, true},
        {"running", 0, true, 0, true, 0.34f * 0.225f, 0.0f, true},
        {"a combo swing", PLAYER_ACTION_SWING_FIRST, false, 0, true, 0.17f * 0.225f, 0.0f, true},
        {"plunging", PLAYER_ACTION_PLUNGE, false, 0, false, 0.0f, k_pi / 4.0f, true},
        {"an air swing", PLAYER_ACTION_AIR_SWING, false, 0, true, 0.0f, 0.0f, true},
        {"a dash run", PLAYER_ACTION_DASH_RUN, false, 0, true, 0.0f, 0.0f, true},
        {"a target that holds no swing", 0, false, ACTOR_CAST_NO_HIT_PAUSE, true, 0.17f * 0.225f, 0.0f,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        m_hero = &add_player(100.0f, 100.0f, {0.0f, 0.0f, 0.0f});
        // The hero is at the origin facing 0. The target at (2, 0, 2) lies at π/4, the facing a
        // turned hero ends with.
        m_hero->facing = 0.0f;
        m_hero->walk_speed = 0.1f;
        m_hero->second_speed = 2.0f;
        m_hero->script.current_action = c.action;
        m_hero->ai.words<PlayerControl>().running = c.running;
        GoActor& target = enemy(k_enemy_cast, {2.0f, 0.0f, 2.0f});
        target.cast_flags |= c.target_flags;
        arm(*m_hero, 5.0f);
        const std::int32_t wait = m_hero->script.wait;
        const std::int32_t landed = play_flag(GF_HITS_LANDED);
        EXPECT_TRUE(hit(target, *m_hero, 1.0f));
        EXPECT_FLOAT_EQ(m_hero->facing, c.turned ? k_pi / 4.0f : 0.0f);
        // The hero's push is 0.225 of the knockback base along -x: 0.17 x 0.225 = 0.03825 standing
        // and 0.0765 running. The plunge, air swing and dash run push it not at all.
        EXPECT_NEAR(m_hero->push_velocity.x, -c.push, 1e-5f);
        EXPECT_NEAR(m_hero->push_velocity.z, 0.0f, 1e-5f);
        // The base is 0.17, or 0.34 while running. The target is driven along the hero's facing of
        // 0 from before the turn, except by the plunge, which drives it along π/4, away from the
        // hero.
        const float base = c.running ? 0.34f : 0.17f;
        EXPECT_NEAR(target.push_velocity.x, std::cos(c.knockback_angle) * base, 1e-5f);
        EXPECT_NEAR(target.push_velocity.z, std::sin(c.knockback_angle) * base, 1e-5f);
        // Unless the target has ACTOR_CAST_NO_HIT_PAUSE, the hit adds one to the hero's script
        // wait.
        EXPECT_EQ(m_hero->script.wait, wait + (c.paused ? 1 : 0));
        EXPECT_EQ(play_flag(GF_HITS_LANDED), landed + 1);
    }
}

// The count of the hero's hits stops at its largest value, as a slot may hold it.
TEST_F(CombatHitTest, TheHerosHitCountStaysAtItsLargest)
{
    play_flag(GF_HITS_LANDED) = INT32_MAX;
    arm(*m_hero, 5.0f);
    EXPECT_TRUE(hit(enemy(), *m_hero, 1.0f));
    EXPECT_EQ(play_flag(GF_HITS_LANDED), INT32_MAX);
}

// The hero's plunge marks the target for its surprise, more strongly after a double jump.
TEST_F(CombatHitTest, APlungeMarksTheTarget)
{
    for (const std::int32_t double_jump : {0, 1}) {
        // The action is set on each pass. A double jump adds the B bit beside A.
        m_hero->script.current_action = PLAYER_ACTION_PLUNGE;
        m_hero->ai.words<PlayerControl>().double_jump = double_jump;
        GoActor& target = enemy();
        arm(*m_hero, 5.0f);
        EXPECT_TRUE(hit(target, *m_hero));
        EXPECT_TRUE(target.event_bits & ACTOR_EVENT_SURPRISE_A);
        EXPECT_EQ((target.event_bits & ACTOR_EVENT_SURPRISE_B) != 0, double_jump != 0);
        kill(target);
    }
}

TEST_F(CombatHitTest, AnActorThatCannotBeHitOrAnAttackWithoutOwnerTakesNothing)
{
    GoActor& target = enemy();
    // The no-hit switch makes the hit return false.
    target.script.switches[ANI_SWITCH_NO_HIT] = 1;
    GoActor& source = companion();
    arm(source, 5.0f);
    EXPECT_FALSE(hit(target, source));
    target.script.switches[ANI_SWITCH_NO_HIT] = 0;
    GoXx& shot = *obj_create<GoXx>(g_pool_xx);
    arm(shot, 5.0f);
    // Without g_player, a player-side shot has no owner and the hit is refused, leaving HP, event
    // bits and popups untouched.
    g_player = nullptr;
    EXPECT_FALSE(hit(target, shot)) << "a shot without the player has no owner";
    EXPECT_EQ(target.status.hp, 100.0f);
    EXPECT_EQ(target.event_bits, 0u);
    EXPECT_TRUE(popups().empty());
}

// A ribbon of the hero's script attack drives its target along its own heading and sounds.
TEST_F(CombatHitTest, ARibbonStrikesAlongItsOwnHeading)
{
    GoActor& target = enemy();
    GoXx& ribbon = *obj_create<GoXx>(g_pool_xx);
    goxx_set_subtype(ribbon, GOXX_SCRIPT_ATTACK_RIBBONS);
    RibbonAttack& record = ribbon.area<RibbonAttack>();
    // A heading of 1 radian gives a knockback of 0.1 along it, (cos 1, sin 1) x 0.1, whatever the
    // hit angle of 0.
    record.params.heading = 1.0f;
    record.params.ground = 1;
    arm(ribbon, 5.0f);
    const std::size_t sounds = sounds_played().size();
    EXPECT_TRUE(hit(target, ribbon, 0.0f));
    EXPECT_NEAR(target.push_velocity.x, std::cos(1.0f) * 0.1f, 1e-6f);
    EXPECT_NEAR(target.push_velocity.z, std::sin(1.0f) * 0.1f, 1e-6f);
    EXPECT_EQ(sounds_since(sounds), std::vector<std::int32_t>{91});
    // The ribbon's hit counts toward the combo as the hero's.
    EXPECT_EQ(g_play_state.combo_count, 1) << "the hero's hit";
}

TEST_F(CombatHitTest, PopupsStandOverThePointInTheirColour)
{
    const D3DXVECTOR3 at(1.0f, 2.0f, 3.0f);
    // Number popups stand 0.5 over the point and keep only the RGB of their colour, and -3 shows
    // as "0". The text popup stands 0.75 over the hero in 0xFFAA00.
    combat_popup_number(at, 42, 0xFFFF0000);
    combat_popup_number(at, -3, k_white);
    combat_popup_text(*m_hero, "MIRROR");
    EXPECT_EQ(popups(), (std::vector<Popup>{{"42", 0xFF0000, {1.0f, 2.5f, 3.0f}},
                                            {"0", 0xFFFFFF, {1.0f, 2.5f, 3.0f}},
                                            {"MIRROR", 0xFFAA00, lifted(*m_hero, 0.75f)}}));
    const std::int32_t capacity = g_pool_popup.capacity;
    // Capping the capacity at the current count fills the pool. It is restored at once, so later
    // code sees the real pool.
    g_pool_popup.capacity = g_pool_popup.count;
    combat_popup_number(at, 1, k_white);
    g_pool_popup.capacity = capacity;
    EXPECT_EQ(popups().size(), 3u) << "a full pool shows nothing";
}

// ---- The object hit --------------------------------------------------------------------------------

// The hero's swing of 5 on a part of each owner kind: a boss that exists flashes and bleeds by its
// row, the hero is pushed back by 0.11 (0.14 for a part of no boss) and turns to it.
TEST_F(CombatHitTest, APartsHitReachesItsBossByTheOwnerKind)
{
    struct Case {
        const char* name;
        std::uint8_t class_code;
        std::int32_t owner_kind;
        std::uint32_t blood;
        float blood_height;
        float push;
        bool sounds;
    };
    // The hero at (-2, 0, 0) strikes a part at (2, 1, 0) of radius 0.5. With the attack's centre
    // at x 1.6, spark effect 151 lands on the surface at x 1.5. Bosses 1, 2, 5 and 7 spill 5
    // decals; bosses 3, 4 and 8 spill none. The shot's body, kind 8, posts no sound.
    const Case cases[] = {
        {"boss 1", GO_CLASS_BOSS1, 0, 0xFF300038, 2.5f, 0.11f, true},
        {"boss 2", GO_CLASS_BOSS2, 1, 0xFF481C28, 0.5f, 0.11f, true},
        {"boss 3", GO_CLASS_BOSS3, 2, 0, 0.0f, 0.11f, true},
        {"boss 4", GO_CLASS_BOSS4, 3, 0, 0.0f, 0.11f, true},
        {"boss 5", GO_CLASS_BOSS5, 4, 0xFF2C0038, 0.5f, 0.11f, true},
        {"boss 7", GO_CLASS_BOSS7, 6, 0xFF2C0038, 0.5f, 0.11f, true},
        {"boss 8", GO_CLASS_BOSS8, 7, 0, 0.0f, 0.11f, true},
        {"a shot's body", 0, 8, 0, 0.0f, 0.14f, false},
        {"kind 5 names no boss", 0, 5, 0, 0.0f, 0.14f, true},
    };
    // At the highest blood level, bleeding depends only on the boss's row.
    g_bloody_effect_level = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        // The facing of 2 must end at 0, toward the part on +x.
        m_hero = &add_player(100.0f, 100.0f, {-2.0f, 0.0f, 0.0f});
        m_hero->facing = 2.0f;
        const BossPart made = boss_with_part(c.class_code, c.owner_kind, {2.0f, 1.0f, 0.0f});
        arm(*m_hero, 5.0f);
        m_hero->attack.shape.centre = {1.6f, 1.0f, 0.0f};
        const std::size_t sounds = sounds_played().size();
        EXPECT_TRUE(combat_hit_object(*made.part, *m_hero, false));
        EXPECT_EQ(made.part->status.hp, 95.0f);
        EXPECT_EQ(made.part->area<HitChain>().damage_taken, 5.0f);
        EXPECT_EQ(popup_texts(), std::vector<std::string>{"5"});
        EXPECT_EQ(sounds_since(sounds),
                  c.sounds ? std::vector<std::int32_t>{111} : std::vector<std::int32_t>{});
        EXPECT_NEAR(m_hero->push_velocity.x, -c.push, 1e-6f);
        EXPECT_FLOAT_EQ(m_hero->facing, 0.0f) << "turned toward the part";
        if (made.boss) {
            // A boss takes a flash of 1.65 from the damaging hit.
            EXPECT_EQ(made.boss->flash, 1.65f);
        }
        if (c.class_code == GO_CLASS_BOSS7) {
            // Boss 7's hit flag is set with the value 0x2.
            EXPECT_EQ(made.boss->hit_flags & boss_info(GO_CLASS_BOSS7)->hit_flag, 0x2u);
        }
        EXPECT_EQ(xx_objects_of(GOXX_GROUND_DECAL).size(), c.blood ? 5u : 0u);
        const std::vector<const GoEffect*> sparks = effects(151);
        ASSERT_EQ(sparks.size(), 1u);
        EXPECT_NEAR(sparks[0]->world._41, 1.5f, 1e-6f) << "on the surface toward the attack";
    }
}

TEST_F(CombatHitTest, APartBleedsOnlyFromADamagingHitAtTheHighestBloodLevel)
{
    const struct {
        const char* name;
        std::uint8_t level;
        float damage;
        bool boss;
        std::size_t pools;
    } cases[] = {
        {"level 2", 2, 5, true, 5},
        {"level 1", 1, 5, true, 0},
        {"no damage", 2, 0, true, 0},
        {"no boss alive", 2, 5, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        m_hero = &add_player(100.0f, 100.0f, {-2.0f, 0.0f, 0.0f});
        g_bloody_effect_level = c.level;
        const BossPart made = boss_with_part(GO_CLASS_BOSS1, 0, {2.0f, 1.0f, 0.0f});
        // Without a live boss, the hit draws neither blood nor a flash.
        if (!c.boss) kill(*made.boss);
        made.part->status.def = c.damage == 0 ? 999.0f : 0.0f;
        arm(*m_hero, c.damage);
        EXPECT_TRUE(combat_hit_object(*made.part, *m_hero, true));
        EXPECT_EQ(xx_objects_of(GOXX_GROUND_DECAL).size(), c.pools);
        EXPECT_EQ(made.boss->flash, c.boss && c.damage > 0 ? 1.65f : 0.0f);
    }
}

// Notify: the chain takes the damage but no magic bonus, and shows no number.
TEST_F(CombatHitTest, ANotifyingChainShowsNoNumberAndTakesNoBonus)
{
    play_flag(GF_MAGIC_LEVEL_0) = 3;
    // Magic level 3 for element 1 adds 30%, turning 10 into 13.
    const BossPart made = boss_with_part(GO_CLASS_BOSS3, 2, {1.0f, 0.0f, 0.0f});
    // With notify set, the chain takes the plain 10 and records it, but shows no popup and no
    // effect 31.
    made.part->area<HitChain>().notify = 1;
    arm(*m_hero, 10.0f, 0, 1);
    EXPECT_TRUE(combat_hit_object(*made.part, *m_hero, true));
    EXPECT_EQ(made.part->status.hp, 90.0f);
    EXPECT_EQ(made.part->area<HitChain>().damage_taken, 10.0f);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(effects(31).empty());

    made.part->area<HitChain>().notify = 0;
    // Re-arming gives a new id, so the chain is struck again.
    arm(*m_hero, 10.0f, 0, 1);
    EXPECT_TRUE(combat_hit_object(*made.part, *m_hero, true));
    // Without notify, HP falls by 13, from 90 to 77, while damage_taken grows by only 10.
    EXPECT_EQ(made.part->status.hp, 77.0f) << "13 with the bonus";
    EXPECT_EQ(made.part->area<HitChain>().damage_taken, 20.0f) << "taken before the bonus";
    EXPECT_EQ(effects(31).size(), 1u);
}

// A part below 1 HP is never hit again, and a hit never leaves it between 0 and 1.
TEST_F(CombatHitTest, APartIsNeverLeftBetweenZeroAndOne)
{
    const BossPart made = boss_with_part(GO_CLASS_BOSS4, 3, {1.0f, 0.0f, 0.0f});
    // 5.5 minus 5 leaves 0.5, which is taken to 0.
    made.part->status.hp = 5.5f;
    arm(*m_hero, 5.0f);
    EXPECT_TRUE(combat_hit_object(*made.part, *m_hero, true));
    EXPECT_EQ(made.part->status.hp, 0.0f);
    arm(*m_hero, 5.0f);
    // A second hit on a part at 0 is refused, and damage_taken stays at 5.
    EXPECT_FALSE(combat_hit_object(*made.part, *m_hero, true));
    EXPECT_EQ(made.part->area<HitChain>().damage_taken, 5.0f);
}

// A mesh: pushed by nothing, the hero not turned; a hit of no damage shows no number and knocks.
TEST_F(CombatHitTest, AMeshHitPushesNothingAndShowsNoZero)
{
    const struct {
        const char* name;
        float damage;
        std::vector<std::string> texts;
        std::vector<std::int32_t> sounds;
        float hp;
    } cases[] = {
        {"damage", 5, {"5"}, {}, 95},
        {"no damage", 0, {}, {73}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj_destroy_all();
        m_hero = &add_player(100.0f, 100.0f, {0.0f, 0.0f, 0.0f});
        m_hero->facing = 2.0f;
        // A bare mesh with an object hit shape 0.8 units along +x from the hero at the origin.
        GoMesh& mesh = *obj_create<GoMesh>(g_pool_mesh);
        mesh.hit_shape.class_bits = HIT_OBJECT | HIT_ACTIVE;
        mesh.hit_shape.radius = 0.5f;
        mesh.hit_shape.centre = {0.8f, 0.0f, 0.0f};
        mesh.status.hp = 100.0f;
        // DEF 999 gives 0 in the zero case, with no one-point minimum.
        mesh.status.def = c.damage == 0 ? 999.0f : 0.0f;
        arm(*m_hero, c.damage);
        const std::size_t sounds = sounds_played().size();
        EXPECT_TRUE(combat_hit_object(mesh, *m_hero, false));
        EXPECT_EQ(mesh.status.hp, c.hp);
        EXPECT_EQ(popup_texts(), c.texts);
        // Only the zero-damage hit posts 73.
        EXPECT_EQ(sounds_since(sounds), c.sounds);
        EXPECT_EQ(m_hero->push_velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(m_hero->facing, 2.0f);
    }
}

// A zero-damage hit on a part knocks and still shows its 0.
TEST_F(CombatHitTest, AZeroDamagePartHitKnocksAndShowsZero)
{
    const BossPart made = boss_with_part(GO_CLASS_BOSS1, 0, {1.0f, 0.0f, 0.0f});
    made.part->status.def = 999.0f;
    arm(*m_hero, 0.0f);
    const std::size_t sounds = sounds_played().size();
    EXPECT_TRUE(combat_hit_object(*made.part, *m_hero, true));
    // A zero-damage hit on a part posts 73 and shows "0", but does not flash the boss.
    EXPECT_EQ(sounds_since(sounds), std::vector<std::int32_t>{73});
    EXPECT_EQ(popup_texts(), std::vector<std::string>{"0"});
    EXPECT_EQ(made.boss->flash, 0.0f);
}

// ---- Blood on the ground ---------------------------------------------------------------------------

namespace {

// The physics world under real ticks: its floor holds the actors up and catches the pools a part's
// hit spills.
class CombatWorldTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // The highest blood level, so a part's hit spills pools.
        g_bloody_effect_level = 2;
        m_hero = &add_actor({.key = ACTOR_KEY_PLAYER,
                             .cast = ACTOR_CAST_HERO,
                             .position = {-2.0f, 0.0f, 0.0f},
                             .player = true,
                             .spawn_type = ACTOR_SPAWN_FRIEND});
        m_hero->status.atk = 0.0f;
        // Armed directly over ATK 0 with a minimum of 5, so each hit deals exactly 5.
        combat_init_attack(*m_hero, 1, COMBAT_SIDE_PLAYER, 30, 0.0f, 1.0f, 0.5f, 0x01000200, 0, 0,
                           ATTACK_ELEMENT_NONE);
        m_hero->attack.damage_minimum = 5.0f;
    }
    // The points of the pools, of the colour.
    static std::vector<D3DXVECTOR3> pools(D3DCOLOR colour)
    {
        std::vector<D3DXVECTOR3> points;
        for (GoBase* object : pool_objects(g_pool_xx)) {
            // Dead decals, and those of other colours, are skipped, so pools left by earlier cases
            // are not counted.
            if (object->role != GOXX_GROUND_DECAL || (object->flags & GO_FLAG_DEAD)) continue;
            const DecalParams& params = static_cast<GoXx*>(object)->area<GroundDecal>().params;
            if (params.colour == colour) points.push_back(params.point);
        }
        return points;
    }

    BloodLevelScope m_blood_level;
    GoActor* m_hero = nullptr;
};

} // namespace

// Five pools in the boss's blood round the point half a unit from the part toward the boss, at
// the height of its row (clear of the world's low ceiling, which would catch them).
TEST_F(CombatWorldTest, APartBleedsTowardItsBossAtTheHeightOfItsRow)
{
    const struct {
        const char* name;
        std::uint8_t class_code;
        std::int32_t owner_kind;
        D3DCOLOR colour;
        float height;
    } cases[] = {
        {"boss 1", GO_CLASS_BOSS1, 0, 0xFF300038, 2.5f},
        {"boss 2", GO_CLASS_BOSS2, 1, 0xFF481C28, 0.5f},
        {"boss 7", GO_CLASS_BOSS7, 6, 0xFF2C0038, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one world without clearing it; each boss's colour differs, so pools()
        // counts only this case's five.
        const BossPart made = boss_with_part(c.class_code, c.owner_kind, {0.0f, 1.0f, 0.0f});
        // The boss moves to x -3 after creation. The part at (0, 1, 0) steps half a unit toward
        // it, to x -0.5, and every pool must lie within 2.8 of that point and within 0.5 of the
        // row's height.
        matrix_set_position(made.boss->world, {-3.0f, 0.0f, 0.0f});
        ASSERT_TRUE(combat_hit_object(*made.part, *m_hero, true));
        const std::vector<D3DXVECTOR3> points = pools(c.colour);
        EXPECT_EQ(points.size(), 5u);
        for (const D3DXVECTOR3& point : points) {
            EXPECT_LE(std::hypot(point.x + 0.5f, point.z), 2.8f + 1e-4f);
            EXPECT_NEAR(point.y, c.height, 0.5f);
        }
    }
}

// A part on the boss's own spot bleeds round itself: no step toward the boss, no NaN.
TEST_F(CombatWorldTest, APartOnTheBosssSpotBleedsWhereItIs)
{
    // Part and boss share x and z, so there is no horizontal direction to step along; the pools
    // gather around (-1, -1) in the plane.
    const BossPart made = boss_with_part(GO_CLASS_BOSS2, 1, {-1.0f, 1.0f, -1.0f});
    matrix_set_position(made.boss->world, {-1.0f, 3.0f, -1.0f});
    ASSERT_TRUE(combat_hit_object(*made.part, *m_hero, true));
    const std::vector<D3DXVECTOR3> points = pools(0xFF481C28);
    EXPECT_EQ(points.size(), 5u);
    for (const D3DXVECTOR3& point : points)
        EXPECT_LE(std::hypot(point.x + 1.0f, point.z + 1.0f), 2.8f + 1e-4f);
}

namespace {

ScriptWord word(std::int32_t value)
{
    // Integer arguments are converted by value.
    return static_cast<ScriptWord>(value);
}
ScriptWord word(float value)
{
    // Float arguments keep their bit pattern in the word.
    return std::bit_cast<ScriptWord>(value);
}

} // namespace

// The road of one attack: the hero's swing, armed as its animation arms it and applied every tick,
// hits the two enemies in its reach once for its id, never the hero, a companion, a neutral
// actor or an enemy out of reach; a sword trail of the same swing finds them held; the next swing
// hits them again.
TEST_F(CombatWorldTest, TheHerosSwingHitsTheEnemiesInReachOncePerSwing)
{
    // The hero is at (-2, 0, 0). near, beside, friend_near and neutral are each one unit from it,
    // and far is four units along +x; only near and beside are expected to be hit.
    GoActor& near = add_actor(
        {.key = 301, .cast = k_enemy_cast, .position = {-1.0f, 0.0f, 0.0f}, .spawn_type = ACTOR_SPAWN_ENEMY});
    GoActor& beside = add_actor(
        {.key = 302, .cast = k_enemy_cast, .position = {-2.0f, 0.0f, 1.0f}, .spawn_type = ACTOR_SPAWN_ENEMY});
    GoActor& far = add_actor(
        {.key = 303, .cast = k_enemy_cast, .position = {2.0f, 0.0f, 0.0f}, .spawn_type = ACTOR_SPAWN_ENEMY});
    GoActor& friend_near = add_actor({.key = 304,
                                      .cast = k_companion_cast,
                                      .position = {-2.0f, 0.0f, -1.0f},
                                      .spawn_type = ACTOR_SPAWN_FRIEND});
    GoActor& neutral = add_actor(
        {.key = 305, .cast = 100, .position = {-3.0f, 0.0f, 0.0f}, .spawn_type = ACTOR_SPAWN_NEUTRAL});
    // HP and defence are reset on all six, in the order hp() reports them.
    GoActor* const everyone[] = {m_hero, &near, &beside, &far, &friend_near, &neutral};
    for (GoActor* actor : everyone) {
        actor->status.hp = actor->status.max_hp = 100.0f;
        actor->status.def = 0.0f;
    }
    const D3DXVECTOR3 start = actor_position(*m_hero);
    const auto swing = [&](std::uint32_t id) {
        // The id is set before the animation op arms the attack; the trail later reuses the first
        // swing's id.
        m_hero->attack_id = id;
        // Thirteen raw words for ani_op_set_attack; float values go through the float overload.
        const ScriptWord args[] = {word(0),    word(1.5f), word(0.0f), word(0.0f), word(0.0f),
                                   word(0.0f), word(-1),   word(30),   word(0),    word(0),
                                   word(0),    word(0.0f), word(1.0f)};
        AniCall call{m_hero->script, m_hero, args};
        ani_op_set_attack(call);
    };
    const auto tick = [&] {
        const D3DXVECTOR3 at = actor_position(*m_hero);
        // Each tick applies the swing from the hero's current position and attack facing, then
        // advances the world.
        combat_apply_attack(&at, COMBAT_SIDE_PLAYER, *m_hero, m_hero->attack_facing);
        step();
    };
    const auto hp = [&] {
        std::vector<float> left;
        for (const GoActor* actor : everyone)
            left.push_back(actor->status.hp);
        return left;
    };

    swing(0x01000301);
    for (int i = 0; i < 3; ++i)
        tick();
    // Three ticks hit near and beside once each, taking each to 95 and leaving two popups.
    EXPECT_EQ(hp(), (std::vector<float>{100, 95, 95, 100, 100, 100}));
    EXPECT_EQ(pool_objects(g_pool_popup).size(), 2u);

    GoLocusSword& trail = *obj_create<GoLocusSword>(g_pool_locus_sword);
    // The trail takes the hero as owner through a handle, with the hero's reference count raised
    // to match. It copies the hero's status and arms the first swing's id.
    trail.owner = ObjHandle<GoActor>(m_hero);
    ++m_hero->ref_count;
    trail.status = m_hero->status;
    combat_init_attack(trail, 1, COMBAT_SIDE_PLAYER, 30, 0.0f, 1.0f, 1.5f, 0x01000301, 0, 0,
                       ATTACK_ELEMENT_PLAIN);
    trail.attack.damage_minimum = 5.0f;
    EXPECT_FALSE(combat_apply_attack(&start, COMBAT_SIDE_PLAYER, trail, 0.0f)) << "the swing's id is held";

    // A new id ends the hold: one application hits again and sets the landed bit, and after the
    // step near and beside stand at 90.
    swing(0x01000302);
    const D3DXVECTOR3 at = actor_position(*m_hero);
    EXPECT_TRUE(combat_apply_attack(&at, COMBAT_SIDE_PLAYER, *m_hero, m_hero->attack_facing));
    EXPECT_TRUE(m_hero->event_bits & ACTOR_EVENT_HIT_LANDED);
    step();
    EXPECT_EQ(hp(), (std::vector<float>{100, 90, 90, 100, 100, 100}));
}

// A landed swing of the hero feeds its boost gauge, on an enemy or a part; standing, casting or
// striking from afar feeds nothing.
TEST_F(CombatHitTest, TheHerosSwingsFeedTheBoostGauge)
{
    const struct {
        const char* name;
        std::int32_t action;
        bool melee;
        float gained; // per hit
    } cases[] = {
        {"a combo swing", PLAYER_ACTION_SWING_FIRST, true, 300},
        {"standing", 0, true, 0},
        {"casting", PLAYER_ACTION_CAST_2, true, 0},
        {"a ribbon of the hero's", PLAYER_ACTION_SWING_FIRST, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The gauge is reset for each case, since it lives in the shared play state.
        g_play_state.boost_gauge = 0.0f;
        m_hero->script.current_action = c.action;
        GoBase* source = m_hero;
        if (!c.melee) {
            GoXx& ribbon = *obj_create<GoXx>(g_pool_xx);
            goxx_set_subtype(ribbon, GOXX_SCRIPT_ATTACK_RIBBONS);
            ribbon.area<RibbonAttack>().params.ground = 1;
            source = &ribbon;
        }
        GoActor& target = enemy();
        arm(*source, 5.0f);
        EXPECT_TRUE(hit(target, *source));
        // Each case lands once on an enemy and once on a boss-8 part, so a feeding swing adds 300
        // twice, for 600.
        const BossPart made = boss_with_part(GO_CLASS_BOSS8, 7, {1.0f, 0.0f, 0.0f});
        arm(*source, 5.0f);
        EXPECT_TRUE(combat_hit_object(*made.part, *source, true));
        EXPECT_EQ(g_play_state.boost_gauge, 2.0f * c.gained);
        kill(target);
        kill(*made.part);
        if (made.boss) kill(*made.boss);
        // Killing the target, part and boss, then sweeping the dead, clears the pools for the next
        // case.
        obj_sweep_dead();
    }
}
