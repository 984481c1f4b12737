/*
 * Checks two combat helpers on bare actor objects: which attack index the player's current action
 * gives, and how combat_init_attack arms an actor's attack for a side. Each test sets g_player or
 * the attack's fields itself, then reads back what the helper left.
 */
#include "object/object_fixture.h"

#include <gtest/gtest.h>

namespace {

using ActorCombat = ObjectTest;

} // namespace

// Plain casts give 0 to 2 and charged casts 4 to 6, in the order of the table; every other action,
// the negated cast among them, gives 3. With no player the result is -1.
TEST_F(ActorCombat, ThePlayersActionGivesTheAttackIndex)
{
    const struct {
        std::int32_t action;
        std::int32_t index;
    } cases[] = {{PLAYER_ACTION_CAST_2, 2},
                 {PLAYER_ACTION_CAST_1, 0},
                 {PLAYER_ACTION_CAST_0, 1},
                 {PLAYER_ACTION_CHARGED_CAST_2, 6},
                 {PLAYER_ACTION_CHARGED_CAST_1, 4},
                 {PLAYER_ACTION_CHARGED_CAST_0, 5},
                 {PLAYER_ACTION_PLUNGE, 3},
                 {PLAYER_ACTION_LUNGE, 3},
                 {ACTOR_ACTION_WALK, 3},
                 {-PLAYER_ACTION_CAST_2, 3}};
    GoActor* player = spawn(g_pool_actor);
    // The index is read from g_player's current action, so the player must be set before the
    // calls.
    g_player = player;
    for (const auto& c : cases) {
        player->script.current_action = c.action;
        EXPECT_EQ(player_attack_action_index(), c.index) << "action " << c.action;
    }
    // Cleared so the next call finds no player.
    g_player = nullptr;
    EXPECT_EQ(player_attack_action_index(), -1);
}

// Every field is set but the damage minimum and the next link, which belong to the caller.
TEST_F(ActorCombat, InitAttackArmsTheAttackOfTheSide)
{
    const struct {
        std::int32_t side;
        std::uint32_t class_bits;
        std::uint32_t mask;
    } cases[] = {{COMBAT_SIDE_PLAYER, 0x82, 0x38}, {COMBAT_SIDE_ENEMY, 0x90, 0x07}, {7, 0x90, 0x07}};
    // A shape to hang on next, so the test can see the link kept.
    HitShape link{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        GoActor& object = *spawn(g_pool_actor);
        // Each field is preset away from what the call writes, so that every expectation shows a
        // real write or a kept value.
        object.world._41 = 1.0f;
        object.world._42 = 2.0f;
        object.world._43 = 3.0f;
        AttackDesc& attack = object.attack;
        attack.shape.half_height = 9.0f;
        attack.shape.cylinder = 1;
        attack.shape.next = &link;
        attack.damage_minimum = 1.0f;
        attack.orbit_angle = attack.orbit_height = 5.0f;
        attack.flags = ATTACK_ENDS_ON_HIT;

        // The arguments, in order: 14 active ticks, side, a hold of 12, bonus 1.5, factor 0.25,
        // radius 0.6, the id, strength 2, ailments 0x9, element 4.
        combat_init_attack(object, 14, c.side, 12, 1.5f, 0.25f, 0.6f, 0x01000077, 2, 0x9, 4);

        EXPECT_EQ(attack.shape.class_bits, c.class_bits);
        EXPECT_EQ(attack.shape.target_mask, c.mask);
        EXPECT_EQ(attack.shape.radius, 0.6f);
        EXPECT_EQ(D3DXVECTOR3(attack.shape.centre), D3DXVECTOR3(1, 2, 3));
        EXPECT_EQ(attack.shape.half_height, 0.0f);
        EXPECT_EQ(attack.shape.cylinder, 0);
        EXPECT_EQ(attack.shape.attack_id, 0x01000077u);
        EXPECT_EQ(attack.shape.hold, 12);
        EXPECT_EQ(attack.shape.next, &link);
        EXPECT_EQ(attack.attack_bonus, 1.5f);
        EXPECT_EQ(attack.damage_minimum, 1.0f);
        EXPECT_EQ(attack.attack_factor, 0.25f);
        EXPECT_EQ(attack.strength, 2);
        EXPECT_EQ(attack.element, 4);
        EXPECT_EQ(attack.ailments, 0x9);
        EXPECT_EQ(attack.orbit_angle, 0.0f);
        // 0.75, although no argument passes an orbit radius.
        EXPECT_EQ(attack.orbit_radius, 0.75f);
        EXPECT_EQ(attack.orbit_height, 0.0f);
        EXPECT_EQ(attack.active_ticks, 14);
        // The ends-on-hit flag set above is cleared.
        EXPECT_EQ(attack.flags, 0u);
    }
}
