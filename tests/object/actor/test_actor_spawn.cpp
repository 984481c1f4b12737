#include "object/actor/actor_setup_fixture.h"

#include "game/g_game_flags.h"
#include "game/g_play_status.h"
#include "game/g_rules.h"
#include "thrown_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using ::testing::HasSubstr;

namespace {

constexpr std::int32_t k_enemy_cast = 20; // type and row 6
constexpr std::int32_t k_level = 7;

// Level rows that differ, so that stats from the wrong row show; the fixture's tear-down clears the
// game's data.
void distinct_level_rows()
{
    g_gameinfo.enemy_hp = {100.0f, 1000.0f};
    for (std::size_t row = 0; row < g_enemyinfo.size(); ++row)
        g_enemyinfo[row].hp_scale = static_cast<float>(row + 1);
    g_castinfo[k_enemy_cast].spawn_type = ACTOR_SPAWN_ENEMY;
    g_castinfo[k_enemy_cast].script_set = ACTOR_TEST_SCRIPT_SET;
    g_castinfo[k_enemy_cast].cast_number = k_enemy_cast;
    g_castinfo[k_enemy_cast].behaviour_kind = ACTOR_KIND_ENEMY_FIRST;
}

// The stats an actor of the cast gets at the level from the type the cast names.
float level_max_hp(std::int32_t cast, std::int32_t level)
{
    GoActor* reference = obj_create<GoActor>(g_pool_actor);
    play_apply_level_stats(cast - ACTOR_CAST_ENEMY_FIRST, *reference, level);
    const float hp = reference->status.max_hp;
    go_kill(*reference);
    obj_sweep_dead();
    return hp;
}

void expect_fatal(const std::function<void()>& action, const char* table)
{
    const std::string text = thrown_text(action);
    EXPECT_THAT(text, HasSubstr("Overflow.(80ff0004h)"));
    EXPECT_THAT(text, HasSubstr(table));
}

class ActorSpawnTest : public ActorSetupTest {
protected:
    void SetUp() override
    {
        ActorSetupTest::SetUp();
        distinct_level_rows();
    }
};

} // namespace

// A spawned actor is complete: its cast's key (the first free from 177 once taken), the compass
// facing, the level's stats from the cast's type, a 3-unit box to wander in, its AI starting afresh
// and marked as made at run time.
TEST_F(ActorSpawnTest, SpawningByCastMakesACompleteActor)
{
    const float want_hp = level_max_hp(k_enemy_cast, k_level);
    const D3DXVECTOR3 at(2.0f, 1.0f, -4.0f);
    const std::int32_t keys[] = {k_enemy_cast, ACTOR_KEY_FREE, ACTOR_KEY_FREE + 1};
    for (std::int32_t key : keys) {
        SCOPED_TRACE(key);
        GoActor* actor = actor_spawn_by_cast(k_enemy_cast, at, 180, k_level);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->key, key);
        EXPECT_EQ(actor->cast, k_enemy_cast);
        EXPECT_EQ(actor->kind, ACTOR_KIND_ENEMY_FIRST);
        EXPECT_EQ(actor->facing, scene_angle_from_compass(180));
        EXPECT_EQ(actor_position(*actor), D3DXVECTOR3(2.0f, 1.0f + actor->foot_offset, -4.0f));
        EXPECT_EQ(actor->status.level, k_level);
        EXPECT_EQ(actor->status.max_hp, want_hp);
        EXPECT_EQ(actor->wander_mode, 0);
        EXPECT_EQ(actor->wander_box[0], D3DXVECTOR3(3.0f, 0.0f, -3.0f));
        EXPECT_EQ(actor->wander_box[1], D3DXVECTOR3(-3.0f, 0.0f, 3.0f));
        EXPECT_EQ(actor->ai.state, ACTOR_AI_INIT);
        EXPECT_EQ(actor->ai.spawned, 1);
        EXPECT_EQ(actor->ai.parent.get(), nullptr);
    }
    EXPECT_EQ(g_castinfo[k_enemy_cast].live_count, 3);
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), 3);
}

// A child stands at its parent's position plus the offset with the parent's facing and wander
// data, remembers its parent only while the parent lives, and starts in state 0 or, without
// `keep state`, in the children's state 4.
TEST_F(ActorSpawnTest, AChildStandsBesideItsParent)
{
    GoActor* parent = actor_spawn_by_cast(k_enemy_cast, D3DXVECTOR3(1.0f, 0.0f, 2.0f), 45, 0);
    ASSERT_NE(parent, nullptr);
    parent->wander_mode = 1;
    parent->wander_box[0] = D3DXVECTOR3(-5.0f, 0.0f, -1.0f);
    parent->wander_box[1] = D3DXVECTOR3(4.0f, 0.0f, 2.0f);
    const float want_hp = level_max_hp(k_enemy_cast, k_level);

    const struct {
        std::int32_t keep_state;
        std::int32_t state;
    } cases[] = {{1, ACTOR_AI_INIT}, {-3, ACTOR_AI_INIT}, {0, ACTOR_AI_CHILD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep_state);
        GoActor* child =
            actor_spawn_child(*parent, k_enemy_cast, D3DXVECTOR3(0.5f, 0.0f, -1.0f), k_level, c.keep_state);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(actor_position(*child), D3DXVECTOR3(1.5f, parent->world._42 + child->foot_offset, 1.0f));
        EXPECT_EQ(child->facing, parent->facing);
        EXPECT_EQ(child->wander_mode, 1);
        EXPECT_EQ(child->wander_box[0], parent->wander_box[0]);
        EXPECT_EQ(child->wander_box[1], parent->wander_box[1]);
        EXPECT_EQ(child->status.max_hp, want_hp);
        EXPECT_EQ(child->ai.state, c.state);
        EXPECT_EQ(child->ai.parent.get(), parent);
    }

    GoActor* child = actor_spawn_child(*parent, k_enemy_cast, D3DXVECTOR3(), 0, 1);
    ASSERT_NE(child, nullptr);
    go_kill(*parent);
    obj_sweep_dead();
    EXPECT_EQ(child->ai.parent.get(), nullptr) << "the parent was swept";
}

// A full pool makes nothing and counts nothing; a cast past the table, one without a level row and
// one whose kind is outside the kind table are fatal before a slot is taken.
TEST_F(ActorSpawnTest, NothingIsMadeWhenThePoolIsFullOrTheDataIsBad)
{
    GoActor* parent = actor_spawn_by_cast(k_enemy_cast, D3DXVECTOR3(), 0, 0);
    ASSERT_NE(parent, nullptr);
    g_castinfo[ACTOR_CAST_HERO].behaviour_kind = ACTOR_KIND_PLAYER;
    g_castinfo[30].behaviour_kind = ACTOR_KIND_COUNT;
    const std::int32_t live = g_castinfo[k_enemy_cast].live_count;
    const std::int32_t enemies = play_flag(GF_LIVE_ENEMIES);
    const struct {
        const char* name;
        std::function<void()> spawn;
        const char* table;
    } fatal[] = {
        {"cast past the table", [] { actor_spawn_by_cast(ACTOR_TEST_CASTS, D3DXVECTOR3(), 0, 0); },
         SCN_CASTINFO_PATH},
        {"child of a cast past the table", [&] { actor_spawn_child(*parent, -1, D3DXVECTOR3(), 0, 0); },
         SCN_CASTINFO_PATH},
        {"the hero has no level row", [] { actor_spawn_by_cast(ACTOR_CAST_HERO, D3DXVECTOR3(), 0, 0); },
         SCN_ENEMYINFO_PATH},
        {"kind 85", [&] { actor_spawn_child(*parent, 30, D3DXVECTOR3(), 0, 0); }, SCN_CASTINFO_PATH},
    };
    for (const auto& c : fatal) {
        SCOPED_TRACE(c.name);
        expect_fatal(c.spawn, c.table);
        EXPECT_EQ(g_pool_actor.count, 1);
    }

    while (obj_create<GoActor>(g_pool_actor) != nullptr) {
    }
    const std::int32_t full = g_pool_actor.count;
    EXPECT_EQ(actor_spawn_by_cast(k_enemy_cast, D3DXVECTOR3(), 0, 0), nullptr);
    EXPECT_EQ(actor_spawn_child(*parent, k_enemy_cast, D3DXVECTOR3(), 0, 1), nullptr);
    EXPECT_EQ(g_pool_actor.count, full);
    EXPECT_EQ(g_castinfo[k_enemy_cast].live_count, live);
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), enemies);
    EXPECT_EQ(g_castinfo[30].live_count, 0);
}

// A record's kind outside 0-84 is refused before set-up changes anything; cast 123, whose kind
// set-up forces to 84, is let through.
TEST_F(ActorSpawnTest, SetUpRefusesKindsOutsideTheTable)
{
    for (std::int32_t kind : {ACTOR_KIND_COUNT, -1}) {
        SCOPED_TRACE(kind);
        expect_fatal([&] { set_up(k_enemy_cast, ACTOR_SPAWN_ENEMY, 300, kind); }, SCN_CASTINFO_PATH);
        EXPECT_EQ(g_castinfo[k_enemy_cast].live_count, 0);
        EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), 0);
    }
    const GoActor& stand_in = set_up(123, ACTOR_SPAWN_ENEMY, 300, 99);
    EXPECT_EQ(stand_in.kind, 84);
    EXPECT_EQ(g_castinfo[123].live_count, 1);
}

// The priority of the running action comes from its record in the bound set; an action the set
// does not hold and an unbound script give 0.
TEST_F(ActorSpawnTest, TheCurrentActionsPriorityComesFromItsRecord)
{
    GoActor& bound = set_up(100, ACTOR_SPAWN_NEUTRAL);
    ASSERT_NE(bound.script.set, nullptr);
    EXPECT_EQ(actor_current_action_priority(bound.script), 1u);
    bound.script.current_action = 77;
    EXPECT_EQ(actor_current_action_priority(bound.script), 0u);
    const AniScript unbound{};
    EXPECT_EQ(actor_current_action_priority(unbound), 0u);
}
