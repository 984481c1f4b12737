// The fuse bombs and transforming walkers on the bench: kind 32's fuse, its blast and the chain to
// the nearest like bomb, both transformations and the newcomers they leave, kind 34's hardening and
// turn in its attack. A think is called by itself where a case rests on its inputs; whole ticks run
// where the case is the enemy in the world.
#include "doubles/enemy_world.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "gfx/effect_fixture.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr std::int32_t k_walker_cast = 45;
constexpr std::int32_t k_diver_cast = 44;
constexpr std::int32_t k_diver_turn = 300;

class EnemyTransformerTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // Both transformations show the change at mark 1 and make the newcomer at mark 2.
        use_script(
            "action 8 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 5\ncall FUNCID_MARK 2\ncall FUNCID_WAIT 20\n"
            "action 300 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 5\ncall FUNCID_MARK 2\ncall FUNCID_WAIT "
            "20\n");
        enemy_world_record(k_walker_cast, 34);
        enemy_world_record(k_diver_cast, 33);
        for (std::int32_t id : {136, 304})
            lasting_effect(id);
    }
    static Kind32Words& fuse_of(GoActor& bomb) { return bomb.ai.words<Kind32Words>(); }
    static void playing(GoActor& enemy, std::int32_t id, std::int32_t mark = 0)
    {
        enemy.script.SetAction(id);
        enemy.script.mark = mark;
    }
    static bool flashed(const GoActor& enemy)
    {
        const ActorColourBlend& blend = enemy.colour_blend_a;
        return blend.rate == 0.075f && blend.to[0] == 196.0f && blend.to[1] == 98.0f && blend.to[2] == 0.0f &&
               blend.from[0] == 196.0f && blend.from[1] == 98.0f && blend.from[2] == 0.0f;
    }
    static bool dead(const GoActor& actor) { return (actor.flags & GO_FLAG_DEAD) != 0; }
    // The live actors of the cast, oldest first.
    static std::vector<GoActor*> of_cast(std::int32_t cast)
    {
        std::vector<GoActor*> found;
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
            if (!dead(*actor) && actor->cast == cast) found.push_back(actor);
        }
        return found;
    }
};

// ---- Kind 32: the fuse ------------------------------------------------------------------------------

// Within 5.0 (flat) an unlit fuse lights at 60 in 1000, after the one draw it never uses, and
// flashes; a lit one counts, flashing on multiples of 60; above 120 the bomb stands; out of reach
// for 30 ticks a fuse of 120 or less goes out, a longer one burns on.
TEST_F(EnemyTransformerTest, Kind32FuseLightsBurnsAndGoesOutOnlyEarly)
{
    struct Case {
        const char* what;
        float h;
        Kind32Words before;
        std::optional<bool> light_chance; // the lighting's draw, after the unused one, below 60 in 1000
        Kind32Words after;
        bool flash, stands;
    };
    const Case cases[] = {
        {"lit at 4.9", 4.9f, {0, 0}, true, {1, 0}, true, false},
        {"not lit at 60 or more", 4.9f, {0, 0}, false, {0, 0}, false, false},
        {"not lit beyond 5.0", 5.1f, {0, 0}, true, {0, 0}, false, false},
        {"counting", 3.0f, {10, 7}, std::nullopt, {11, 0}, false, false},
        {"flash at 60", 3.0f, {59, 0}, std::nullopt, {60, 0}, true, false},
        {"flash at 120", 3.0f, {119, 0}, std::nullopt, {120, 0}, true, false},
        {"standing above 120", 3.0f, {120, 0}, std::nullopt, {121, 0}, false, true},
        {"counting out of reach", 8.0f, {40, 3}, std::nullopt, {41, 4}, false, false},
        {"out after 30 far ticks at 100", 8.0f, {99, 29}, std::nullopt, {0, 0}, false, false},
        {"not out at 121", 8.0f, {120, 29}, std::nullopt, {121, 30}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& bomb = fighter(32);
        target_at(bomb, c.h);
        fuse_of(bomb) = c.before;
        bomb.colour_blend_a = {};
        if (c.light_chance) {
            const bool lights = *c.light_chance;
            rand_arrange([lights](std::span<const std::int32_t> v) { return (v[1] % 1000 < 60) == lights; },
                         2);
        }
        think(bomb);
        EXPECT_EQ(fuse_of(bomb).fuse, c.after.fuse);
        EXPECT_EQ(fuse_of(bomb).far_count, c.after.far_count);
        EXPECT_EQ(flashed(bomb), c.flash);
        if (c.stands) {
            EXPECT_EQ(bomb.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_GE(bomb.ai.command_timer, 30);
            EXPECT_LT(bomb.ai.command_timer, 120);
        } else {
            EXPECT_EQ(bomb.ai.move_command, ACTOR_CMD_RUN_TO) << "the walk runs on";
        }
        go_kill(bomb);
    }
}

// At 180 it explodes, though the hero has left: the bomb leaves play (one live enemy fewer), the
// blast (effect 136, scale 1.5, power 10.0, with its status) and sound 291 at its place.
TEST_F(EnemyTransformerTest, Kind32ExplodesAtOneHundredAndEightyWhereverTheHero)
{
    GoActor& bomb = fighter(32);
    target_at(bomb, 14.0f);
    fuse_of(bomb) = {179, 20};
    std::int32_t& live = play_flag(GF_LIVE_ENEMIES);
    live = 5;
    take_sounds();
    think(bomb);
    EXPECT_TRUE(dead(bomb));
    EXPECT_EQ(live, 4);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{291});
    const std::vector<GoEffect*> blasts = effects_of(136);
    ASSERT_EQ(blasts.size(), 1u);
    const GoEffect& blast = *blasts.front();
    EXPECT_FLOAT_EQ(blast.world._11, 1.5f) << "scaled 1.5, unturned";
    EXPECT_FLOAT_EQ(blast.world._22, 1.5f);
    EXPECT_FLOAT_EQ(blast.world._33, 1.5f);
    EXPECT_EQ(blast.power_a, 10.0f);
    EXPECT_EQ(blast.world._41, position(bomb).x);
    EXPECT_EQ(blast.world._43, position(bomb).z);
    EXPECT_EQ(bomb.ai.move_command, ACTOR_CMD_STOP_TURN) << "it stands to its end";

    think(bomb);
    EXPECT_EQ(effects_of(136).size(), 1u) << "one blast";
}

// In the world the blast's sparks strike the hero beside the bomb.
TEST_F(EnemyTransformerTest, Kind32BlastHurtsTheHeroBesideIt)
{
    EftEmitter spark;
    spark.def.flags = EFFECT_DEF_LINEAR;
    for (int curve = 0; curve < EFT_CURVES; ++curve)
        spark.def.curves[curve] = eft_constant(curve >= EFFECT_CURVE_ALPHA && curve <= 7 ? 1.0f : 0.5f);
    spark.def.attacking = 1;
    spark.def.attack_active = -1;
    spark.def.attack_radius = 2.0f;
    spark.state.life = 20;
    eft_fixture_put(136, eft_fixture_single(spark));
    hero_pose({.position = {1.5f, 0.0f, 10.0f}});
    GoActor& bomb = add_enemy(32, {0.0f, 0.0f, 10.0f});
    run(3);
    actor_ai_set_alert(bomb);
    fuse_of(bomb) = {175, 0};
    const float hp = hero_hp();
    run_while([&] { return !dead(bomb); }, 10);
    ASSERT_TRUE(dead(bomb));
    run(5);
    EXPECT_LT(hero_hp(), hp);
}

// The blast sets off the nearest live bomb within 3.75 (the later in the pool on a tie): its fuse
// becomes 150 + a draw % 30 unless it is already that far on; the others are left alone, and so
// are a bomb below 1.0 HP, a dead one and an actor of the bomb's cast running another kind.
TEST_F(EnemyTransformerTest, Kind32BlastSetsOffOnlyTheNearestLikeBomb)
{
    struct Neighbour {
        float x; // the bomb stands at 0
        float hp = 100.0f;
        std::uint32_t fuse = 0;
        bool dead = false;
        bool other_kind = false;
    };
    struct Case {
        const char* what;
        std::vector<Neighbour> neighbours;
        std::optional<std::size_t> chained; // the neighbour set off
    };
    const Case cases[] = {
        {"the nearer of two", {{3.0f}, {2.0f}}, 1},
        {"on a tie, the later in the pool", {{2.0f}, {-2.0f}}, 1},
        {"beyond 3.75", {{3.8f}}, std::nullopt},
        {"one below 1.0 HP passed over", {{1.0f, 0.5f}, {3.0f}}, 1},
        {"a dead one passed over", {{1.0f, 100.0f, 0, true}, {3.0f}}, 1},
        {"another kind of the cast untouched", {{1.0f, 100.0f, 0, false, true}}, std::nullopt},
        {"a fuse at 150 raised", {{2.0f, 100.0f, 150}}, 0},
        {"a fuse already at 175 kept", {{2.0f, 100.0f, 175}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& bomb = fighter(32, {0.0f, 0.0f, 10.0f});
        std::vector<GoActor*> others;
        for (const Neighbour& n : c.neighbours) {
            GoActor& other = add_enemy(32, {n.x, 0.0f, 10.0f});
            other.status.hp = n.hp;
            fuse_of(other) = {n.fuse, 9};
            if (n.other_kind) other.kind = 29;
            if (n.dead) go_kill(other);
            other.colour_blend_a = {};
            others.push_back(&other);
        }
        target_at(bomb, 3.0f);
        fuse_of(bomb) = {179, 0};
        // The unused draw, the stand's timer, then the chained fuse's: 160.
        rand_arrange([](std::span<const std::int32_t> v) { return v[2] % 30 == 10; }, 3);
        think(bomb);
        ASSERT_TRUE(dead(bomb));
        for (std::size_t i = 0; i < others.size(); ++i) {
            SCOPED_TRACE(i);
            const bool chained = c.chained == i;
            const Kind32Words& words = fuse_of(*others[i]);
            EXPECT_EQ(words.fuse, chained ? 160u : c.neighbours[i].fuse);
            EXPECT_EQ(words.far_count, chained ? 0u : 9u);
            EXPECT_EQ(flashed(*others[i]), chained);
        }
        clear_actors();
    }
}

// In the world, a bomb set off by its neighbour's blast follows it within 30 ticks.
TEST_F(EnemyTransformerTest, Kind32ANeighbourFollowsWithinThirtyTicks)
{
    hero_pose({.position = {2.0f, 0.0f, 10.0f}});
    GoActor& first = add_enemy(32, {0.0f, 0.0f, 10.0f});
    GoActor& second = add_enemy(32, {0.0f, 0.0f, 12.5f});
    run(3);
    actor_ai_set_alert(first);
    actor_ai_set_alert(second);
    fuse_of(first) = {170, 0};
    const int to_blast = run_while([&] { return !dead(first); }, 20);
    EXPECT_EQ(to_blast, 10);
    const int to_follow = run_while([&] { return !dead(second); }, 40);
    EXPECT_GE(to_follow, 1);
    EXPECT_LE(to_follow, 30);
    EXPECT_EQ(effects_of(136).size(), 2u);
}

// Going idle puts the fuse out; a hurt bomb stands 15 ticks.
TEST_F(EnemyTransformerTest, Kind32IdlePutsItsFuseOutAndAHurtBombStands)
{
    GoActor& bomb = fighter(32);
    fuse_of(bomb) = {50, 3};
    actor_ai_set_idle(bomb);
    think(bomb);
    EXPECT_EQ(fuse_of(bomb).fuse, 0u);
    EXPECT_EQ(fuse_of(bomb).far_count, 0u);
    EXPECT_EQ(bomb.cast_flags & 0x31C802u, 0x31C802u);

    actor_ai_set_alert(bomb);
    target_at(bomb, 8.0f);
    playing(bomb, ACTOR_ACTION_HURT);
    think(bomb);
    EXPECT_EQ(bomb.ai.move_command, ACTOR_CMD_STOP_TURN);
    EXPECT_EQ(bomb.ai.command_timer, 15);
}

// ---- The transformations -----------------------------------------------------------------------------

// Mark 1 shows the change (effect 304) and becomes 3; mark 2 becomes 4, removes the actor and
// leaves the newcomer at its place (the diver a unit lower), of its level, facing its way, in AI
// state 4 and arriving in action 8. With the actor pool full it still leaves play, making nothing.
TEST_F(EnemyTransformerTest, ATransformationLeavesTheNewcomerInItsPlace)
{
    struct Case {
        std::int32_t kind, action, cast;
        float drop;
        bool pool_full;
    };
    const Case cases[] = {
        {32, ACTOR_ACTION_ATTACK2, k_walker_cast, 0.0f, false},
        {34, k_diver_turn, k_diver_cast, 1.0f, false},
        {32, ACTOR_ACTION_ATTACK2, k_walker_cast, 0.0f, true},
        {34, k_diver_turn, k_diver_cast, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.pool_full ? ", pool full" : ""));
        GoActor& enemy = fighter(c.kind, {0.0f, 0.0f, 10.0f}, 0.7f);
        enemy.status.level = 3;
        target_at(enemy, 2.0f, 0.7f);
        const std::size_t shown = effects_of(304).size();
        playing(enemy, c.action, 1);
        think(enemy);
        EXPECT_EQ(effects_of(304).size(), shown + 1);
        EXPECT_EQ(enemy.script.mark, 3);
        think(enemy);
        EXPECT_EQ(effects_of(304).size(), shown + 1) << "once";
        EXPECT_FALSE(dead(enemy));

        if (c.pool_full) fill_actors(g_pool_actor.capacity);
        enemy.script.mark = 2;
        think(enemy);
        EXPECT_EQ(enemy.script.mark, 4);
        EXPECT_TRUE(dead(enemy));
        const std::vector<GoActor*> made = of_cast(c.cast);
        ASSERT_EQ(made.size(), c.pool_full ? 0u : 1u);
        if (!c.pool_full) {
            const GoActor& newcomer = *made.front();
            EXPECT_EQ(newcomer.ai.state, ACTOR_AI_CHILD);
            EXPECT_EQ(action(newcomer), ACTOR_ACTION_ATTACK2);
            EXPECT_EQ(newcomer.facing, 0.7f);
            EXPECT_EQ(newcomer.status.level, 3);
            EXPECT_NEAR(position(newcomer).x, position(enemy).x, 1e-5f);
            // Made with its feet where the actor's body stood.
            EXPECT_NEAR(position(newcomer).y, position(enemy).y - c.drop + newcomer.foot_offset, 1e-5f);
            EXPECT_NEAR(position(newcomer).z, position(enemy).z, 1e-5f);
        }
        clear_actors();
    }
}

// A walker shed by a bomb waits out its arrival, then fights with its cast's DEF: its words begin
// at zero, and the DEF it restores every think is taken from its status on arrival, never the 0.
TEST_F(EnemyTransformerTest, AWalkerShedByABombKeepsItsCastsDef)
{
    hero_pose({.position = {3.0f, 0.0f, 10.0f}});
    GoActor& bomb = add_enemy(32, {0.0f, 0.0f, 10.0f});
    run(3);
    playing(bomb, ACTOR_ACTION_ATTACK2);
    run_while([&] { return !dead(bomb); }, 20);
    ASSERT_TRUE(dead(bomb));
    const std::vector<GoActor*> made = of_cast(k_walker_cast);
    ASSERT_EQ(made.size(), 1u);
    GoActor& walker = *made.front();
    const float cast_def = walker.status.def;
    ASSERT_GT(cast_def, 0.0f);
    run();
    EXPECT_EQ(walker.ai.state, ACTOR_AI_CHILD) << "its arrival plays";
    EXPECT_EQ(walker.status.def, cast_def);
    run_while([&] { return walker.ai.state == ACTOR_AI_CHILD; }, 60);
    for (int tick = 0; tick < 60; ++tick) {
        run();
        const float def = walker.status.def;
        ASSERT_TRUE(def == cast_def || def == 1.1f * cast_def) << def << " at " << tick;
    }
    EXPECT_EQ(walker.ai.state, ACTOR_AI_ALERT);
}

// ---- Kind 34 ------------------------------------------------------------------------------------------

// Its DEF is 1.1 x its own only at mark 1 of its attack, and its own again on any other think.
TEST_F(EnemyTransformerTest, Kind34HardensOnlyAtTheMarkOfItsAttack)
{
    const struct {
        std::int32_t action, mark;
        float factor;
    } cases[] = {{ACTOR_ACTION_ATTACK, 1, 1.1f},
                 {ACTOR_ACTION_ATTACK, 0, 1.0f},
                 {ACTOR_ACTION_ATTACK, 2, 1.0f},
                 {ACTOR_ACTION_WALK, 1, 1.0f},
                 {ACTOR_ACTION_ATTACK, 1, 1.1f}};
    GoActor& walker = fighter(34);
    const float own = walker.status.def;
    ASSERT_GT(own, 0.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << ", mark " << c.mark);
        target_at(walker, 10.0f);
        playing(walker, c.action, c.mark);
        think(walker);
        EXPECT_FLOAT_EQ(walker.status.def, c.factor * own);
    }
}

// Swinging on the ground it turns to its target at 3 x its turn rate; in the air, or outside its
// attack, the think turns it not at all.
TEST_F(EnemyTransformerTest, Kind34TurnsThriceAsFastToItsTargetAsItSwings)
{
    const struct {
        const char* what;
        std::int32_t action;
        bool on_ground;
        float turn;
    } cases[] = {{"swinging", ACTOR_ACTION_ATTACK, true, 3.0f * 0.15f},
                 {"swinging in the air", ACTOR_ACTION_ATTACK, false, 0.0f},
                 {"walking", ACTOR_ACTION_WALK, true, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& walker = fighter(34);
        target_at(walker, 10.0f, 1.0f);
        walker.ai.turn_delay = 0;
        walker.ai.cooldown = 50;
        walker.on_ground = c.on_ground ? 1 : 0;
        playing(walker, c.action, 2);
        think(walker);
        EXPECT_NEAR(walker.facing, 1.0f - c.turn, 1e-5f);
        go_kill(walker);
    }
}

// Its attack: within 6.0 at 100 in 1000, facing within pi/4, action 7 with the stop of 135-164 and
// a cooldown of the stop + 0-59; beyond 15 it gives up.
TEST_F(EnemyTransformerTest, Kind34StrikesWithinSixAndGivesUpBeyondFifteen)
{
    const struct {
        const char* what;
        float distance;
        bool chance; // the draw below 100 in 1000
        bool strikes, idle;
    } cases[] = {{"within 6.0 at the chance", 5.9f, true, true, false},
                 {"within 6.0 without it", 5.9f, false, false, false},
                 {"at 6.0", 6.0f, true, false, false},
                 {"close, without the chance", 0.7f, false, true, false},
                 {"beyond 15.0", 15.1f, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GoActor& walker = fighter(34);
        target_at(walker, c.distance);
        walker.ai.cooldown = 0;
        const bool chance = c.chance;
        rand_arrange([chance](std::span<const std::int32_t> v) { return (v[0] % 1000 < 100) == chance; }, 1);
        think(walker);
        EXPECT_EQ(action(walker) == ACTOR_ACTION_ATTACK, c.strikes);
        EXPECT_EQ(walker.ai.state == ACTOR_AI_IDLE, c.idle);
        if (c.strikes) {
            EXPECT_EQ(walker.ai.move_command, ACTOR_CMD_STOP_TURN);
            EXPECT_GE(walker.ai.command_timer, 135);
            EXPECT_LT(walker.ai.command_timer, 165);
            EXPECT_GE(walker.ai.cooldown, walker.ai.command_timer);
            EXPECT_LT(walker.ai.cooldown, walker.ai.command_timer + 60);
        }
        go_kill(walker);
    }
}

} // namespace
