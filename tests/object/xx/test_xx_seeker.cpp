// Seeker ribbons over the collision world: whom a chain step sends them to, the boss's tally,
// their flight into walls and actors, the drain and the split, the strike on the player through
// the boss's attack, and their draw.
#include "doubles/boss_doubles.h"
#include "doubles/physics_world.h"
#include "game/g_game_flags.h"
#include "gfx/effect_fixture.h"
#include "gfx/eft_new.h"
#include "lib/packed_writer.h"
#include "lib/script_assembler.h"
#include "object/boss/go_boss.h"
#include "object/boss/go_boss3_local.h"
#include "object/xx/xx_local.h"
#include "scenegraph/queued_items.h"

#include "xx_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_strike_effect = 209;
constexpr std::int32_t k_enemy_cast = 20;

bool dead(const GoBase& object)
{
    return (object.flags & GO_FLAG_DEAD) != 0;
}

// The live ribbons in the order they were made.
std::vector<GoXx*> seekers()
{
    std::vector<GoXx*> found;
    goxx_for_each_live(GOXX_SEEKER_RIBBON, [&](GoXx& object) {
        if (!dead(object)) found.push_back(&object);
    });
    std::ranges::sort(found, {}, &GoXx::object_id);
    return found;
}

SeekerRibbon& ribbon(GoXx& object)
{
    return object.area<SeekerRibbon>();
}

// Whole ticks of the ribbons' own update.
void fly(int ticks)
{
    g_whole_tick = 1;
    for (int i = 0; i < ticks; ++i)
        for (GoXx* object : seekers())
            object->Update();
}

// The hero at (0, 0, -6) on the physics world's floor (the wall at x -6 over z 0..8), a seeking
// boss (the logging double) at (0, 1, 0), the seekers' strike effect lasting.
class SeekerTest : public XxWorldTest {
protected:
    void SetUp() override
    {
        SetUpWorld(std::span(&k_strike_effect, 1), {0.0f, 0.0f, -6.0f});
        m_boss = static_cast<GoBoss3*>(boss_make_logging(GO_CLASS_BOSS3));
        matrix_set_position(m_boss->world, {0.0f, 1.0f, 0.0f});
    }

    static GoActor& enemy(const D3DXVECTOR3& at, float hp = 100.0f)
    {
        GoActor& actor = physics_actor(k_enemy_cast, at);
        actor.status.max_hp = 100.0f;
        actor.status.hp = hp;
        return actor;
    }

    // A ribbon made as the chain makes it, from the point toward the actor.
    GoXx& seeker_toward(GoActor& target, const D3DXVECTOR3& from)
    {
        const std::size_t before = seekers().size();
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        EXPECT_NE(object, nullptr);
        SeekerParams params{};
        params.points = 48;
        params.segments = 1;
        params.colour = 0xFF3377FF;
        params.lifetime = 150.0f;
        params.width = 0.5f;
        params.speed = 0.18f;
        params.position = from;
        params.target = ObjHandle<GoActor>(&target);
        params.mode = 1;
        goxx_init_seeker_ribbon(*object, params);
        EXPECT_EQ(seekers().size(), before + 1);
        return *object;
    }

    GoBoss3* m_boss = nullptr;
};

// ---- Whom the chain sends them to ------------------------------------------------------------------

// Two candidates at most besides the player, so that every draw is the second candidate's (the
// nearest is never drawn): the rows set what decides between it and the player.
struct ChainCase {
    const char* what;
    bool from_actor;                 // the chain leaves an actor at (0, 0, 2), else the boss
    std::vector<D3DXVECTOR3> actors; // enemies besides the source
    std::int32_t live_enemies;
    std::int32_t tally;
    std::int32_t count;
    std::vector<int> targets; // actor indexes, -1 the player, in the order made
    std::int32_t tally_after;
};

TEST_F(SeekerTest, TheChainSendsRibbonsToDrawnActorsAndEndsWithThePlayer)
{
    const ChainCase cases[] = {
        {"the player alone", false, {}, 5, 0, 3, {-1}, 0},
        {"the boss's ribbon to the far side of the player",
         false,
         {{0.0f, 0.0f, -9.0f}},
         5,
         0,
         2,
         {0, -1},
         1},
        {"a far actor: twenty redraws, then the player", false, {{0.0f, 0.0f, 50.0f}}, 5, 0, 1, {-1}, 0},
        {"from an actor, the roll under t sends it to the player",
         true,
         {{0.0f, 0.0f, -9.0f}},
         0,
         10,
         2,
         {-1},
         10},
        {"from an actor, t below every roll", true, {{0.0f, 0.0f, -9.0f}}, 30, 0, 2, {0, -1}, 1},
        {"from an actor, its last ribbon goes to the player", true, {{0.0f, 0.0f, -9.0f}}, 30, 0, 1, {-1}, 0},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GoActor*> actors;
        for (const D3DXVECTOR3& at : c.actors)
            actors.push_back(&enemy(at));
        GoActor* source = c.from_actor ? &enemy({0.0f, 0.0f, 2.0f}) : nullptr;
        play_flag(GF_LIVE_ENEMIES) = c.live_enemies;
        m_boss->seeker_tally = c.tally;

        const GoBase* from = source ? static_cast<const GoBase*>(source) : m_boss;
        goxx_spawn_seekers(c.count, from, {});
        const std::vector<GoXx*> made = seekers();
        ASSERT_EQ(made.size(), c.targets.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            const GoActor* want = c.targets[i] < 0 ? m_hero : actors[c.targets[i]];
            EXPECT_EQ(ribbon(*made[i]).params.target.get(), want) << "ribbon " << i;
            EXPECT_EQ(ribbon(*made[i]).params.position, matrix_position(from->world)) << "from the source";
        }
        EXPECT_EQ(m_boss->seeker_tally, c.tally_after);
        for (GoXx* object : made)
            go_kill(*object);
        for (GoActor* actor : actors)
            go_kill(*actor);
        if (source) go_kill(*source);
        obj_sweep_dead();
    }
}

TEST_F(SeekerTest, NoPlayerNoRibbonAndNoBossNoTally)
{
    GoBoss3& boss = *m_boss;
    g_player = nullptr;
    goxx_spawn_seekers(2, &boss, {});
    EXPECT_TRUE(seekers().empty());

    g_player = m_hero;
    enemy({0.0f, 0.0f, -9.0f});
    play_flag(GF_LIVE_ENEMIES) = 5;
    go_kill(boss);
    obj_sweep_dead();
    goxx_spawn_seekers(2, nullptr, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(seekers().size(), 2u) << "the tally reads 0 without the boss";
}

// A ribbon aimed at an actor gives its tally back when it ends, even below zero; one aimed at the
// player does not.
TEST_F(SeekerTest, ARibbonAtAnActorGivesItsTallyBackAtItsEnd)
{
    GoActor& actor = enemy({6.0f, 0.0f, 6.0f});
    m_boss->seeker_tally = 0;
    for (std::int32_t want : {-1, -2}) {
        GoXx& object = seeker_toward(actor, {0.0f, 0.5f, 0.0f});
        ribbon(object).age = 149.5f;
        fly(1);
        EXPECT_TRUE(dead(object));
        EXPECT_EQ(m_boss->seeker_tally, want);
    }
    GoXx& to_player = seeker_toward(*m_hero, {0.0f, 0.5f, 0.0f});
    ribbon(to_player).age = 149.5f;
    fly(1);
    EXPECT_TRUE(dead(to_player));
    EXPECT_EQ(m_boss->seeker_tally, -2);
}

// ---- Flight -------------------------------------------------------------------------------------

TEST_F(SeekerTest, TheColourPulsesBetweenTwoBluesOverEighteenTicks)
{
    GoXx& object = seeker_toward(*m_hero, {0.0f, 0.5f, 0.0f});
    const struct {
        float age;
        int red, green, blue;
    } cases[] = {{0.0f, 57, 114, 240}, {9.0f, 77, 149, 255}, {18.0f, 57, 114, 240}};
    for (const auto& c : cases) {
        ribbon(object).age = c.age - 1.0f;
        fly(1);
        const D3DCOLOR colour = ribbon(object).colour;
        EXPECT_EQ(colour >> 24, 0xFFu) << c.age;
        EXPECT_NEAR(static_cast<int>(colour >> 16 & 0xFF), c.red, 1) << c.age;
        EXPECT_NEAR(static_cast<int>(colour >> 8 & 0xFF), c.green, 1) << c.age;
        EXPECT_NEAR(static_cast<int>(colour & 0xFF), c.blue, 1) << c.age;
    }
}

// Toward an actor behind the wall: it stops at the wall and fades out over its last 60 ticks.
TEST_F(SeekerTest, AWallRestsTheRibbonForItsLastSixtyTicks)
{
    GoActor& behind = enemy({-7.5f, 0.0f, 4.0f});
    GoXx& object = seeker_toward(behind, {-3.0f, 0.5f, 4.0f});
    int ticks = 0;
    while (ribbon(object).params.speed != 0.0f && ticks < 100) {
        fly(1);
        ++ticks;
    }
    ASSERT_LT(ticks, 100);
    EXPECT_GT(matrix_position(object.world).x, -6.0f) << "short of the wall";
    EXPECT_GE(ribbon(object).age, 90.0f);
    const D3DXVECTOR3 rest = matrix_position(object.world);
    fly(10);
    EXPECT_EQ(matrix_position(object.world), rest);
    fly(60);
    EXPECT_TRUE(dead(object));
    EXPECT_EQ(behind.status.hp, 100.0f);
}

// The reached actor loses its difficulty's share of its maximum, falls to 0 below 1, and two
// ribbons leave it: one to the next actor, the last to the player.
TEST_F(SeekerTest, AReachedActorIsDrainedAndTwoRibbonsLeaveIt)
{
    const struct {
        std::int32_t difficulty;
        float hp, after;
    } cases[] = {{0, 100.0f, 80.0f}, {1, 100.0f, 91.667f}, {2, 100.0f, 96.0f}, {0, 10.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_LIVE_ENEMIES) = 30;
        GoActor& reached = enemy({4.0f, 0.0f, 0.0f}, c.hp);
        GoActor& next = enemy({4.0f, 0.0f, -8.0f});
        GoXx& object = seeker_toward(reached, {0.0f, 0.5f, 0.0f});
        for (int i = 0; i < 60 && !ribbon(object).struck; ++i)
            fly(1);
        ASSERT_TRUE(ribbon(object).struck);
        EXPECT_NEAR(reached.status.hp, c.after, 0.01f);
        EXPECT_GE(ribbon(object).age, 90.0f) << "it fades after the strike";
        std::vector<const GoActor*> targets;
        for (GoXx* made : seekers())
            if (made != &object) targets.push_back(ribbon(*made).params.target.get());
        EXPECT_EQ(targets, (std::vector<const GoActor*>{&next, m_hero}));
        EXPECT_EQ(g_pool_effect.count, 1) << "the strike's light";
        fly(1);
        EXPECT_NEAR(reached.status.hp, c.after, 0.01f) << "once";
        reset_world();
        m_hero = &physics_actor(ACTOR_CAST_HERO, {0.0f, 0.0f, -6.0f}, true);
        m_boss = static_cast<GoBoss3*>(boss_make_logging(GO_CLASS_BOSS3));
    }
}

// An actor drained below 1 HP falls: its script is sent to the defeated action, which a set with
// that action runs.
TEST_F(SeekerTest, AnActorDrainedBelowOneHitPointFallsToItsDefeatedAction)
{
    constexpr std::int32_t k_falling_set = 13;
    add_file({actor_test_set_path(k_falling_set),
              packed_build(
                  sasm_assemble_or_throw("images " + std::to_string(ACTOR_TEST_IMAGES) +
                                         "\naction 0 1\nloop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n"
                                         "action 5 1\nfall: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @fall\n"))});
    mount();
    play_flag(GF_LIVE_ENEMIES) = 30;
    for (float hp : {30.0f, 10.0f}) {
        SCOPED_TRACE(hp);
        GoActor& reached = add_actor({.key = 500 + g_pool_actor.count,
                                      .cast = k_enemy_cast,
                                      .position = {4.0f, 0.0f, 0.0f},
                                      .script_set = k_falling_set});
        reached.status.max_hp = 100.0f;
        reached.status.hp = hp;
        GoXx& object = seeker_toward(reached, {0.0f, 0.5f, 0.0f});
        for (int i = 0; i < 60 && !ribbon(object).struck; ++i)
            fly(1);
        ASSERT_TRUE(ribbon(object).struck);
        EXPECT_EQ(reached.script.current_action, hp > 20.0f ? 0 : 5);
        EXPECT_EQ(reached.status.hp, hp > 20.0f ? hp - 20.0f : 0.0f);
    }
}

// A ribbon flying through the player strikes it with the boss's attack, which is the boss's own
// again after the call.
TEST_F(SeekerTest, ItsTrailStrikesThePlayerWithTheBossesAttack)
{
    m_boss->status.atk = 40.0f;
    m_boss->attack.shape.class_bits = ATTACK_ENEMY_CLASS;
    m_boss->attack.shape.target_mask = ATTACK_ENEMY_TARGETS;
    m_boss->attack.shape.radius = 1.0f;
    m_boss->attack.attack_bonus = 3.0f;
    const AttackDesc kept = m_boss->attack;
    m_hero->hit_shape.class_bits |= HIT_ACTIVE | HIT_PLAYER_BODY;
    m_hero->hit_shape.centre = actor_position(*m_hero);
    m_hero->hit_shape.cylinder = 0;
    m_hero->hit_shape.radius = 0.5f;
    const float hp = g_play_state.status.hp = m_hero->status.hp = m_hero->status.max_hp = 100.0f;
    GoXx& object = seeker_toward(*m_hero, {0.0f, 0.5f, 0.0f});
    for (int i = 0; i < 60 && !ribbon(object).struck; ++i)
        fly(1);
    EXPECT_TRUE(ribbon(object).struck);
    EXPECT_LT(m_hero->status.hp, hp);
    EXPECT_EQ(std::memcmp(&m_boss->attack, &kept, sizeof kept), 0);
}

// ---- Draw ---------------------------------------------------------------------------------------

// One quad at each living point and one between it and the one drawn before, facing the camera;
// the alpha falls over the last 60 ticks.
TEST_F(SeekerTest, TheDrawLaysQuadsAtTheLivingPointsAndFadesAtTheEnd)
{
    GoXx& object = seeker_toward(*m_hero, {0.0f, 0.5f, 0.0f});
    fly(5);
    const auto draw = [&] {
        g_draw_frame = 1;
        g_whole_tick = 0;
        object.Update();
        g_draw_frame = 0;
        const auto items = queued_items<RqCallbackItem>(11, RQ_TYPE_CALLBACK);
        ASSERT_EQ(items.size(), 1u);
        items[0]->callback(nullptr, items[0]->user);
        rq_clear_rows();
    };
    ASSERT_NO_FATAL_FAILURE(draw());
    const SeekerRibbon& r = ribbon(object);
    const QuadVertex* q = r.quads;
    const D3DXVECTOR3 newest = r.points[r.newest].position;
    EXPECT_NEAR((q[0].x + q[3].x) / 2, newest.x, 1e-4f);
    EXPECT_NEAR((q[0].z + q[3].z) / 2, newest.z, 1e-4f);
    EXPECT_EQ(q[0].diffuse >> 24, 0xFFu);
    // Five living points: five quads and four between them.
    EXPECT_NE(q[4 * 8].diffuse, 0u);
    EXPECT_EQ(q[4 * 9].diffuse, 0u);

    ribbon(object).age = 119.0f;
    ASSERT_NO_FATAL_FAILURE(draw());
    EXPECT_NEAR(static_cast<int>(q[0].diffuse >> 24), 127, 1);
}

} // namespace
