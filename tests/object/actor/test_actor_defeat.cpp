// The defeat on the physics world: the fade and removal of each fade, the companions' fall to the
// game over, the mid-bosses that stay, the drop list and its withholding, the hit burst of the
// awareness step and the enemy-table row of each cast.
#include "doubles/physics_world.h"
#include "doubles/play_flags_scope.h"

#include "actor_cases.h"
#include "core/maths.h"
#include "game/g_gameover.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_tick.h"
#include "object/object_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::int32_t k_enemy_cast = 20; // row 6

class ActorDefeatTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        mount();
        g_whole_tick = 1;
        g_frame_step = 1.0f;
        g_effect_list.assign(EFFECT_ID_COUNT, {});
        math_rand_seed();
    }
    void TearDown() override
    {
        obj_destroy_all();
        eft_free_list();
        g_game_over = 0;
        PhysicsWorldTest::TearDown();
    }
    PlayFlagsScope m_flags;

    static GoActor& fallen(std::int32_t cast, std::uint32_t cast_flags = 0)
    {
        GoActor& actor = add_actor({.key = 400 + g_pool_actor.count,
                                    .cast = cast,
                                    .position = {0.0f, 0.0f, 0.0f},
                                    .spawn_type = ACTOR_SPAWN_ENEMY});
        actor.flags = 0;
        actor.cast_flags = cast_flags;
        actor.status.hp = 0.0f;
        actor.status.max_hp = 50.0f;
        return actor;
    }
    static bool removed(const GoActor& actor) { return (actor.flags & GO_FLAG_DEAD) != 0; }
    static std::size_t drops() { return xx_objects_of(GOXX_ITEM_DROP).size(); }
};

} // namespace

// An ordinary enemy fades by 6 a tick and goes on its 44th tick; the slow fade by 1 goes on the
// 257th; the square-root fade only falls to 241 and goes on the 257th as well.
TEST_F(ActorDefeatTest, EachFadeRemovesTheEnemyOnItsTick)
{
    struct Case {
        const char* name;
        std::uint32_t cast_flags;
        int removal_tick;
        float alpha_before; // on the tick before the removal
    };
    const Case cases[] = {
        {"ordinary", 0, 44, 0.0f},
        {"slow", 0x8000000, 257, 0.0f},
        {"square root", 0x40000000, 257, 241.0f / 255.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        GoActor& actor = fallen(k_enemy_cast, c.cast_flags);
        actor_defeat_update(actor);
        EXPECT_EQ(actor.defeat_counter, 1);
        EXPECT_EQ(actor.hit_shape.class_bits & HIT_ACTIVE, 0u);
        actor_defeat_update(actor);
        if (c.cast_flags == 0) {
            EXPECT_FLOAT_EQ(actor.alpha, 243.0f / 255.0f);
        }
        int tick = 2;
        while (!removed(actor) && tick < 400) {
            const float alpha = actor.alpha;
            actor_defeat_update(actor);
            ++tick;
            if (removed(actor)) {
                EXPECT_FLOAT_EQ(alpha, c.alpha_before);
            }
        }
        EXPECT_EQ(tick, c.removal_tick);
    }
}

// A companion stays opaque, opens the game over on its 43rd tick and stands up with 1 HP.
TEST_F(ActorDefeatTest, ACompanionGoesDownToTheGameOverAndStandsUp)
{
    fill_dialog_pool();
    for (const std::int32_t cast : {86, 87, 129}) {
        SCOPED_TRACE(cast);
        remove_actors();
        g_game_over = 0;
        GoActor& actor = fallen(cast);
        int opened = 0;
        for (int tick = 1; tick <= 50 && !opened; ++tick) {
            actor_defeat_update(actor);
            EXPECT_EQ(actor.alpha, 1.0f);
            if (g_game_over) opened = tick;
        }
        EXPECT_EQ(opened, 43);
        EXPECT_EQ(actor.status.hp, 1.0f);
        EXPECT_EQ(actor.defeat_counter, 0);
        EXPECT_FALSE(removed(actor));
    }
}

// The mid-bosses 74, 80 and 82 end their battle and stay at 1 HP; a defeat tick that runs again
// never removes them.
TEST_F(ActorDefeatTest, TheMidBossesEndTheirBattleAndStay)
{
    for (const std::int32_t cast : {74, 80, 82}) {
        SCOPED_TRACE(cast);
        remove_actors();
        play_flag(GF_BATTLE) = play_flag(GF_SEALED_FOES_OPEN) = 1;
        GoActor& actor = fallen(cast);
        actor_defeat_update(actor);
        EXPECT_EQ(actor.status.hp, 1.0f);
        EXPECT_EQ(play_flag(GF_BATTLE), 0);
        EXPECT_EQ(play_flag(GF_SEALED_FOES_OPEN), 0);
        EXPECT_EQ(actor.face_mode, ACTOR_FACE_ANGLE);
        for (int tick = 0; tick < 300; ++tick) {
            actor.status.hp = 0.0f;
            actor_defeat_update(actor);
        }
        EXPECT_FALSE(removed(actor));
        EXPECT_EQ(actor.defeat_counter, 2);
    }
}

// A 100 percent entry always drops and -1 is skipped, once per defeat; flag 462, the no-drop
// extra flag and casts 54/55 without the ring withhold the drops.
TEST_F(ActorDefeatTest, TheDropListPaysOnceUnlessWithheld)
{
    EnemyInfo& row = g_enemyinfo[k_enemy_cast - 14];
    std::fill(std::begin(row.drop_items), std::end(row.drop_items), -1);
    row.drop_items[0] = 78;
    row.drop_chances[0] = 100.0f;
    row.drop_items[2] = 30;
    row.drop_chances[2] = 0.0f;
    struct Case {
        const char* name;
        std::int32_t cast;
        bool no_drops_flag;
        std::uint32_t extra_flags;
        std::size_t drops;
    };
    const Case cases[] = {
        {"plain", k_enemy_cast, false, 0, 1},
        {"the no-drops game flag", k_enemy_cast, true, 0, 0},
        {"the no-drop extra flag", k_enemy_cast, false, 1, 0},
        {"cast 54 without the ring", 54, false, 0, 0},
        {"cast 72 of the group", 72, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_actors();
        play_flag(GF_BATTLE) = 1; // no rare extras
        play_flag(GF_NO_DROPS) = c.no_drops_flag ? 1 : 0;
        if (c.cast != k_enemy_cast) g_enemyinfo[c.cast - 14] = row;
        GoActor& actor = fallen(c.cast);
        actor.extra_flags = c.extra_flags;
        actor_defeat_update(actor);
        EXPECT_EQ(drops(), c.drops);
        actor_defeat_update(actor);
        actor_defeat_update(actor);
        EXPECT_EQ(drops(), c.drops) << "paid once";
    }
}

// The extra dusca is paid within 0-9999.
TEST_F(ActorDefeatTest, TheExtraDuscaStaysInItsRange)
{
    play_flag(GF_DUSCA) = 9990;
    GoActor& actor = fallen(k_enemy_cast);
    actor.ai.extra_dusca = 50;
    actor_defeat_update(actor);
    EXPECT_EQ(play_flag(GF_DUSCA), 9999);
    GoActor& other = fallen(k_enemy_cast);
    other.ai.extra_dusca = -20000;
    actor_defeat_update(other);
    EXPECT_EQ(play_flag(GF_DUSCA), 0);
}

// A living enemy marked for a hit burst bursts without dropping anything.
TEST_F(ActorDefeatTest, AHitBurstOnALivingEnemyDropsNothing)
{
    EnemyInfo& row = g_enemyinfo[k_enemy_cast - 14];
    std::fill(std::begin(row.drop_items), std::end(row.drop_items), -1);
    row.drop_items[0] = 78;
    row.drop_chances[0] = 100.0f;
    GoActor& actor = fallen(k_enemy_cast);
    actor.status.hp = 10.0f;
    actor.event_bits |= ACTOR_EVENT_HIT_BURST;
    actor_ai_awareness(actor);
    EXPECT_EQ(drops(), 0u);
    EXPECT_EQ(actor.flash, 1.65f);
}

// Casts 14-97 read row cast - 14 and later casts row cast - 96; casts below 14 and rows past the
// table have none.
TEST_F(ActorDefeatTest, TheEnemyRowOfEachCast)
{
    const struct {
        std::int32_t cast;
        std::int32_t row; // -1 none
    } cases[] = {{13, -1}, {14, 0},   {83, 69},  {86, 72},  {87, 73},
                 {95, -1}, {123, 27}, {129, 33}, {176, 80}, {180, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cast);
        const EnemyInfo* row = actor_defeat_row(c.cast);
        EXPECT_EQ(row, c.row < 0 ? nullptr : &g_enemyinfo[static_cast<std::size_t>(c.row)]);
    }
}
