// The action readers on the bench: kind 74's answers to what the hero does, its leap in and the
// steering of it, the range it keeps, its parry and the DEF and move factor it keeps across an
// idle; kind 83's battle, rage and gauge, the ring it throws as it lands, its yard's walls and its
// lunge. A think is called by itself where a case rests on its inputs; whole ticks run where the
// case is the reader in the world.
#include "doubles/enemy_world.h"
#include "doubles/play_flags_scope.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_hero_busy = ACTOR_ACTION_HEAVY_HURT; // neither a swing, a cast nor open
constexpr std::int32_t k_hop_back = 300;
constexpr std::int32_t k_rage_aura = 267;

using Draws = std::function<bool(std::span<const std::int32_t>)>;

bool below(std::int32_t value, std::int32_t n)
{
    return value % 1000 < n;
}

class EnemyReaderTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(ENEMY_WORLD_DUEL_SCRIPT);
        for (std::int32_t id : {11, 38, k_rage_aura})
            lasting_effect(id);
    }
    PlayFlagsScope m_flags;
    static EnemyDuelWords& duel_of(GoActor& reader) { return reader.ai.words<EnemyDuelWords>(); }
    // The hero as the thinks read it; no step runs in between.
    void hero_does(std::int32_t hero_action, float move_scale = 1.0f)
    {
        hero().script.current_action = hero_action;
        hero().script.move_scale = move_scale;
        hero().on_ground = 1;
        hero().vertical_speed = 0.0f;
    }
    // A reader of the kind in the phase (seen last think too), its cooldown run out, standing, the
    // hero along its facing (+x) at the flat distance and the rise, doing nothing it answers.
    GoActor& reader_in(std::int32_t kind, std::int32_t phase, float distance, float rise = 0.0f,
                       const D3DXVECTOR3& at = {0.0f, 0.0f, 10.0f})
    {
        GoActor& reader = fighter(kind, at);
        target_ahead(reader, distance, 0.0f, rise);
        duel_of(reader).phase = duel_of(reader).previous_phase = phase;
        duel_of(reader).phase_ticks = 5;
        reader.ai.cooldown = 0;
        reader.script.SetAction(ACTOR_ACTION_STAND);
        reader.push_velocity = reader.bump_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        hero_does(k_hero_busy);
        return reader;
    }
    // The draws arranged; the first `count` of the values they give returned.
    static std::vector<std::int32_t> arranged(const Draws& wanted, int count)
    {
        rand_arrange(wanted, count);
        std::vector<std::int32_t> values;
        for (int i = 0; i < count + 2; ++i)
            values.push_back(static_cast<std::int32_t>(math_rand_u32() >> 17));
        rand_arrange(wanted, count);
        return values;
    }
};

// ---- Kind 74 ------------------------------------------------------------------------------------------

// Circling with its cooldown run out it answers the hero (P its action, D the flat distance, dy
// the rise): a cast level with it struck at by a draw below 60, else squaring up; the hero beyond
// 9 squaring up; a ground swing a hop back by a draw of 300 or more, else squaring up; an overhead
// blow from above close by a throw at a draw below 800, else the low answer; from afar, above and
// close a throw at 400; an open hero (at rest, or a move scale below 0.1) struck at by 60 then a
// draw of 300 or more; a hero doing anything else nothing. Cooldowns by the draw that follows.
TEST_F(EnemyReaderTest, Kind74AnswersWhatTheHeroDoes)
{
    enum Answer { NONE, FACE, HOP, STRIKE, THROW };
    struct Case {
        const char* name;
        std::int32_t hero_action;
        float distance, rise, move_scale;
        Draws draws;
        int cooldown_draw; // the draw the cooldown takes
        Answer answer;
    };
    const auto first = [](std::int32_t n, bool is_below) {
        return Draws([=](std::span<const std::int32_t> v) { return below(v[0], n) == is_below; });
    };
    const auto two = [](std::int32_t n, bool a, std::int32_t m, bool b) {
        return Draws(
            [=](std::span<const std::int32_t> v) { return below(v[0], n) == a && below(v[1], m) == b; });
    };
    const Case cases[] = {
        {"P 270 at D 4, a draw below 60", PLAYER_ACTION_CAST_0, 4.0f, 0.0f, 1.0f, first(60, true), 1, STRIKE},
        {"P 270 at D 4, a draw of 60", PLAYER_ACTION_CAST_0, 4.0f, 0.0f, 1.0f, first(60, false), 0, FACE},
        {"P 0 at D 10", ACTOR_ACTION_WALK, 10.0f, 0.0f, 1.0f, nullptr, 0, FACE},
        {"P 256 at D 4, dy 2.5, a draw below 300", PLAYER_ACTION_SWING_FIRST, 4.0f, 2.5f, 1.0f,
         first(300, true), 0, FACE},
        {"P 256 at D 4, dy 2.5, a draw of 300", PLAYER_ACTION_SWING_FIRST, 4.0f, 2.5f, 1.0f,
         first(300, false), 2, HOP},
        {"P 267 at D 2, dy 3.5, a draw below 800", PLAYER_ACTION_PLUNGE, 2.0f, 3.5f, 1.0f, first(800, true),
         1, THROW},
        {"P 267 at D 2, dy 3.5, a draw of 800, then 300", PLAYER_ACTION_PLUNGE, 2.0f, 3.5f, 1.0f,
         two(800, false, 300, false), 3, HOP},
        {"P 267 at D 4, dy 0.5: the low answer", PLAYER_ACTION_PLUNGE, 4.0f, 0.5f, 1.0f, first(300, true), 0,
         FACE},
        {"P 5 at D 4, the move scale 1.0", ACTOR_ACTION_DEFEAT, 4.0f, 0.0f, 1.0f, first(60, true), 0, NONE},
        {"P 5 at D 2, dy 3.5, a draw below 400", ACTOR_ACTION_DEFEAT, 2.0f, 3.5f, 1.0f, first(400, true), 1,
         THROW},
        {"P 2 at D 7, then a draw of 300", ACTOR_ACTION_STAND, 7.0f, 0.0f, 1.0f, two(60, true, 300, false), 2,
         STRIKE},
        {"P 2 at D 7, then a draw below 300", ACTOR_ACTION_STAND, 7.0f, 0.0f, 1.0f, two(60, true, 300, true),
         0, FACE},
        {"P 11 at D 7, the move scale 0.05", k_hero_busy, 7.0f, 0.0f, 0.05f, two(60, true, 300, false), 2,
         STRIKE},
        {"P 11 at D 7, the move scale 1.0", k_hero_busy, 7.0f, 0.0f, 1.0f, two(60, true, 300, false), 0,
         NONE},
    };
    for (std::int32_t d : {0, 2}) {
        play_flag(GF_DIFFICULTY) = d;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", d " << d);
            GoActor& reader = reader_in(74, ENEMY_DUEL_CIRCLE, c.distance, c.rise);
            hero_does(c.hero_action, c.move_scale);
            const std::vector<std::int32_t> values =
                c.draws ? arranged(c.draws, 4) : std::vector<std::int32_t>(6);
            think(reader);
            EXPECT_EQ(duel_of(reader).phase, c.answer == FACE ? ENEMY_DUEL_FACE : ENEMY_DUEL_CIRCLE);
            const std::int32_t expected_action = c.answer == HOP      ? k_hop_back
                                                 : c.answer == STRIKE ? ACTOR_ACTION_ATTACK
                                                 : c.answer == THROW  ? ACTOR_ACTION_ATTACK2
                                                                      : ACTOR_ACTION_STAND;
            EXPECT_EQ(action(reader), expected_action);
            const std::int32_t v = values[static_cast<std::size_t>(c.cooldown_draw)];
            switch (c.answer) {
            case STRIKE:
                EXPECT_EQ(reader.ai.cooldown, 110 - 25 * d + v % 50);
                break;
            case THROW:
                EXPECT_EQ(reader.ai.cooldown, 95 - 30 * d + v % 30);
                break;
            case HOP: {
                EXPECT_EQ(reader.ai.cooldown, 55 - 15 * d + v % 30);
                EXPECT_FLOAT_EQ(reader.vertical_speed, 0.17f);
                EXPECT_NEAR(std::hypot(reader.push_velocity.x, reader.push_velocity.z), 0.6f, 1e-5f);
                const float off =
                    math_angle_diff(math_atan2f(reader.push_velocity.z, reader.push_velocity.x), k_pi);
                EXPECT_LE(std::fabs(off), 0.5f) << "straight away from the hero";
                break;
            }
            default:
                EXPECT_EQ(reader.ai.cooldown, 0);
            }
            clear_actors();
        }
    }
}

// While its cooldown runs after a strike, kind 74 holds its strike turning (command 1); the
// champion stands through its strike and its lunge alike.
TEST_F(EnemyReaderTest, HoldsItsStrikeWhileTheCooldownRuns)
{
    const struct {
        std::int32_t kind, playing, command;
    } cases[] = {{74, ACTOR_ACTION_ATTACK, ACTOR_CMD_STOP_TURN},
                 {74, k_hop_back, ACTOR_CMD_STOP},
                 {74, ACTOR_ACTION_STAND, ACTOR_CMD_STOP},
                 {83, ACTOR_ACTION_ATTACK, ACTOR_CMD_STOP},
                 {83, k_hop_back, ACTOR_CMD_STOP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", action " << c.playing);
        GoActor& reader = reader_in(c.kind, ENEMY_DUEL_CIRCLE, 5.5f);
        reader.status.hp = 5000.0f;
        reader.ai.cooldown = 40;
        reader.script.SetAction(c.playing);
        reader.script.mark = 0;
        think(reader);
        EXPECT_EQ(reader.ai.move_command, c.command);
        EXPECT_EQ(reader.ai.move_params.move_factor, 0.0f) << "circling";
        clear_actors();
    }
}

// Squaring up it passes straight on to the leap in one think, with the pass's cooldown; the leap
// asks for its action on its first tick and takes off at mark 1 on the ground (0.35 up, 0.8 along
// its facing, steered at once); after more than 10 ticks, on the ground with the leap over, it circles.
TEST_F(EnemyReaderTest, Kind74SquaresUpLeapsInAndCircles)
{
    for (std::int32_t d : {0, 1, 2}) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& reader = reader_in(74, ENEMY_DUEL_FACE, 8.0f);
        const std::vector<std::int32_t> values =
            arranged([](std::span<const std::int32_t>) { return true; }, 1);
        think(reader);
        EXPECT_EQ(duel_of(reader).phase, ENEMY_DUEL_LEAP);
        EXPECT_EQ(duel_of(reader).phase_ticks, 0u);
        EXPECT_EQ(reader.ai.cooldown, 90 - 30 * d + values[0] % 30);
        target_ahead(reader, 8.0f);
        think(reader);
        EXPECT_EQ(action(reader), ACTOR_ACTION_JUMP);
        reader.script.mark = 1;
        think(reader);
        EXPECT_FLOAT_EQ(reader.vertical_speed, 0.35f);
        // 0.8, then steered at once in the air: carried past the hero 8 away (20 x 0.8), 1/8 slower
        // and pulled 0.1 x 0.8 on toward it.
        EXPECT_NEAR(reader.push_velocity.x, 0.8f * 0.875f + 0.08f, 1e-5f);
        reader.script.SetAction(ACTOR_ACTION_STAND);
        reader.script.mark = 2;
        reader.on_ground = 1;
        while (duel_of(reader).phase_ticks < 10)
            think(reader);
        EXPECT_EQ(duel_of(reader).phase, ENEMY_DUEL_LEAP) << "10 ticks";
        think(reader);
        EXPECT_EQ(duel_of(reader).phase, ENEMY_DUEL_CIRCLE);
        clear_actors();
    }
}

// In the air below mark 2 it steers its push v on the horizontal plane by where 40 v would carry it
// (L): homing (1/8 faster while closing, at most 0.85) when L is 6 or more from the hero or the hero
// neither swings in the air nor rises; else aside from the hero, 1/8 slower. The hero straight above
// leaves nothing to divide by: it still steers, and v stays finite.
TEST_F(EnemyReaderTest, Kind74SteersItsLeapIn)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 to, v;
        std::int32_t hero_action;
        float hero_rise; // its vertical speed in the air; 0 on the ground
        D3DXVECTOR3 expected;
    };
    const Case cases[] = {
        {"homing", {10.0f, 0.0f, 0.0f}, {0.05f, 0.3f, 0.0f}, ACTOR_ACTION_WALK, 0.0f, {0.06125f, 0.3f, 0.0f}},
        {"homing, capped",
         {60.0f, 0.0f, 0.0f},
         {0.8f, 0.0f, 0.0f},
         ACTOR_ACTION_WALK,
         0.0f,
         {0.85f, 0.0f, 0.0f}},
        {"dodging the hero rising in 262",
         {3.0f, 0.0f, 0.0f},
         {0.05f, 0.0f, 0.0f},
         PLAYER_ACTION_AIR_COMBO_FIRST,
         0.2f,
         {0.03625f, 0.0f, 0.0f}},
        {"262 with L beyond 6: homing",
         {10.0f, 0.0f, 0.0f},
         {0.05f, 0.0f, 0.0f},
         PLAYER_ACTION_AIR_COMBO_FIRST,
         0.2f,
         {0.06125f, 0.0f, 0.0f}},
        {"the hero straight above",
         {0.0f, 3.0f, 0.0f},
         {0.05f, 0.0f, 0.0f},
         ACTOR_ACTION_WALK,
         0.0f,
         {0.04375f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& reader = reader_in(74, ENEMY_DUEL_LEAP, 8.0f);
        reader.ai.target_vector = c.to;
        reader.script.SetAction(ACTOR_ACTION_JUMP);
        reader.script.mark = 0;
        reader.on_ground = 0;
        reader.push_velocity = c.v;
        hero_does(c.hero_action);
        if (c.hero_rise != 0.0f) {
            hero().on_ground = 0;
            hero().vertical_speed = c.hero_rise;
        }
        think(reader);
        EXPECT_NEAR(reader.push_velocity.x, c.expected.x, 1e-6f);
        EXPECT_FLOAT_EQ(reader.push_velocity.y, c.expected.y) << "y left as it is";
        EXPECT_NEAR(reader.push_velocity.z, c.expected.z, 1e-6f);
        clear_actors();
    }
}

// It keeps 5 to 6 from the hero by nudges of 0.03 into its bump velocity (kind 83: only outside its
// attacks, doubled enraged); with the wall 1.5 behind a near hero it squares up again.
TEST_F(EnemyReaderTest, KeepsItsRangeByNudges)
{
    struct Case {
        const char* name;
        std::int32_t kind;
        D3DXVECTOR3 at;
        float facing, distance;
        std::int32_t playing;
        bool enraged;
        float nudge; // along the facing
        std::int32_t phase;
    };
    const D3DXVECTOR3 open{0.0f, 0.0f, 10.0f};
    const D3DXVECTOR3 by_wall{0.0f, 0.0f, ENEMY_ARENA_WALL_Z + 1.5f};
    const Case cases[] = {
        {"D 4", 74, open, 0.0f, 4.0f, ACTOR_ACTION_STAND, false, -0.03f, ENEMY_DUEL_CIRCLE},
        {"D 7", 74, open, 0.0f, 7.0f, ACTOR_ACTION_STAND, false, 0.03f, ENEMY_DUEL_CIRCLE},
        {"D 5.5", 74, open, 0.0f, 5.5f, ACTOR_ACTION_STAND, false, 0.0f, ENEMY_DUEL_CIRCLE},
        {"D 4 during its strike", 74, open, 0.0f, 4.0f, ACTOR_ACTION_ATTACK, false, -0.03f,
         ENEMY_DUEL_CIRCLE},
        {"D 4, the wall 1.5 behind", 74, by_wall, k_pi / 2.0f, 4.0f, ACTOR_ACTION_STAND, false, -0.03f,
         ENEMY_DUEL_FACE},
        {"83, D 4", 83, open, 0.0f, 4.0f, ACTOR_ACTION_STAND, false, -0.03f, ENEMY_DUEL_CIRCLE},
        {"83, D 4, enraged", 83, open, 0.0f, 4.0f, ACTOR_ACTION_STAND, true, -0.06f, ENEMY_DUEL_CIRCLE},
        {"83, D 7 during its strike", 83, open, 0.0f, 7.0f, ACTOR_ACTION_ATTACK, false, 0.0f,
         ENEMY_DUEL_CIRCLE},
        {"83, D 7 during its throw", 83, open, 0.0f, 7.0f, ACTOR_ACTION_ATTACK2, false, 0.0f,
         ENEMY_DUEL_CIRCLE},
        {"83, D 7 during its lunge", 83, open, 0.0f, 7.0f, k_hop_back, false, 0.0f, ENEMY_DUEL_CIRCLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& reader = reader_in(c.kind, ENEMY_DUEL_CIRCLE, c.distance, 0.0f, c.at);
        reader.facing = c.facing;
        target_ahead(reader, c.distance);
        reader.script.SetAction(c.playing);
        reader.script.mark = 0;
        reader.status.hp = 5000.0f; // no lasting rage
        play_flag(GF_ENRAGED) = c.enraged ? 1 : 0;
        // The draws keep every answer from acting: no open hero, no strike.
        rand_arrange([](std::span<const std::int32_t> v) { return !below(v[0], 60) && !below(v[1], 60); }, 2);
        think(reader);
        const float along =
            reader.bump_velocity.x * std::cos(c.facing) + reader.bump_velocity.z * std::sin(c.facing);
        EXPECT_NEAR(along, c.nudge, 1e-6f);
        EXPECT_EQ(duel_of(reader).phase, c.phase);
        clear_actors();
    }
}

// In the world the nudges carry a circling reader out from a still hero 4 away, toward 5.
TEST_F(EnemyReaderTest, Kind74BacksOffFromANearHero)
{
    const D3DXVECTOR3 hero_at{4.0f, 0.0f, 10.0f};
    GoActor& reader = reader_in(74, ENEMY_DUEL_CIRCLE, 4.0f);
    hero_pose({.position = hero_at, .action = k_hero_busy, .move_scale = 1.0f});
    run(20);
    const D3DXVECTOR3 at = position(reader);
    EXPECT_GT(std::hypot(at.x - hero_at.x, at.z - hero_at.z), 4.3f);
}

// Its strike raised at mark 1 guards, and against the hero's casts (268, 270, 271, 273) its DEF is
// 999; any other think it has its own DEF. Kind 83 never parries.
TEST_F(EnemyReaderTest, Kind74ParriesCastsWithItsStrikeRaised)
{
    const struct {
        const char* name;
        std::int32_t kind, playing, mark, hero_action;
        bool guarded, parried;
    } cases[] = {
        {"mark 1, a cast", 74, ACTOR_ACTION_ATTACK, 1, PLAYER_ACTION_CAST_0, true, true},
        {"mark 1, a charged cast of type 2", 74, ACTOR_ACTION_ATTACK, 1, PLAYER_ACTION_CHARGED_CAST_2, true,
         true},
        {"mark 1, a swing", 74, ACTOR_ACTION_ATTACK, 1, PLAYER_ACTION_SWING_FIRST, true, false},
        {"mark 2, a cast", 74, ACTOR_ACTION_ATTACK, 2, PLAYER_ACTION_CAST_0, false, false},
        {"a throw at mark 1, a cast", 74, ACTOR_ACTION_ATTACK2, 1, PLAYER_ACTION_CAST_0, false, false},
        {"83, mark 1, a cast", 83, ACTOR_ACTION_ATTACK, 1, PLAYER_ACTION_CAST_0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& reader = reader_in(c.kind, ENEMY_DUEL_CIRCLE, 5.5f, 3.0f);
        reader.ai.cooldown = 40;
        const float def = reader.status.def;
        reader.script.SetAction(c.playing);
        reader.script.mark = c.mark;
        hero_does(c.hero_action);
        think(reader);
        EXPECT_EQ(reader.guard_byte, c.guarded ? 1 : 0);
        EXPECT_FLOAT_EQ(reader.status.def, c.parried ? 999.0f : def);
        reader.script.mark = 2;
        think(reader);
        EXPECT_FLOAT_EQ(reader.status.def, def) << "its own DEF on the next think";
        clear_actors();
    }
}

// A think that ends in a parry or in the circle leaves DEF 999 and the move factor 0; idle and
// alert again, it has its start's DEF and move factor.
TEST_F(EnemyReaderTest, Kind74KeepsItsDefAndMoveFactorAcrossAnIdle)
{
    enemy_row(74).move.move_factor = 0.05f;
    GoActor& reader = reader_in(74, ENEMY_DUEL_CIRCLE, 5.5f, 3.0f);
    const float def = reader.status.def;
    reader.ai.cooldown = 40;
    reader.script.SetAction(ACTOR_ACTION_ATTACK);
    reader.script.mark = 1;
    hero_does(PLAYER_ACTION_CAST_0);
    think(reader);
    ASSERT_FLOAT_EQ(reader.status.def, 999.0f);
    ASSERT_EQ(reader.ai.move_params.move_factor, 0.0f);
    actor_ai_set_idle(reader);
    hero_does(k_hero_busy);
    think(reader);
    actor_ai_set_alert(reader);
    duel_of(reader).phase = ENEMY_DUEL_FACE;
    think(reader);
    EXPECT_FLOAT_EQ(reader.status.def, def);
    EXPECT_FLOAT_EQ(reader.ai.move_params.move_factor, 0.05f);
}

// ---- Kind 83 ------------------------------------------------------------------------------------------

class EnemyChampionTest : public EnemyReaderTest {
protected:
    inline static const D3DXVECTOR3 k_yard_centre{47.095f, 0.0f, 0.0f};
    static bool enraged() { return play_flag(GF_ENRAGED) != 0; }
};

// Its start opens the battle, calm, with 9999 of 9999 HP on the enemy gauge under its id.
TEST_F(EnemyChampionTest, StartsTheBattleOnTheGauge)
{
    play_flag(GF_ENRAGED) = 1;
    GoActor& champion = add_enemy(83, k_yard_centre);
    run(1);
    EXPECT_EQ(play_flag(GF_BATTLE), 1);
    EXPECT_FALSE(enraged());
    EXPECT_FLOAT_EQ(champion.status.hp, 9999.0f);
    EXPECT_FLOAT_EQ(champion.status.max_hp, 9999.0f);
    EXPECT_EQ(champion.ai.idle_mode, 2);
    const EnemyWorldGauge shown = gauge();
    EXPECT_EQ(shown.owner, champion.object_id);
    EXPECT_FLOAT_EQ(shown.target, 9999.0f);
    EXPECT_FLOAT_EQ(shown.max, 9999.0f);
}

// Calm, it grows angrier each think and past 1800 enrages: DEF - 20, 900 thinks of rage, the flag,
// its aura on its matrix and a roar; the rage spent, its DEF and calm return and the aura stops.
// Below 1000 HP it enrages at once with DEF - 10, for good. A wound after its 60th AI tick adds
// the HP lost to its anger; before it, nothing.
TEST_F(EnemyChampionTest, RagesByTimeAndWounds)
{
    GoActor& champion = reader_in(83, ENEMY_DUEL_CIRCLE, 20.0f, 0.0f, k_yard_centre);
    actor_ai_set_idle(champion); // its anger runs whatever it does
    const float def = champion.status.def;
    take_sounds();
    int thinks = 0;
    while (!enraged() && thinks < 2000) {
        think(champion);
        ++thinks;
    }
    EXPECT_GE(thinks, 1795);
    EXPECT_LE(thinks, 1801);
    EXPECT_FLOAT_EQ(champion.status.def, def - 20.0f);
    ASSERT_EQ(effects_of(k_rage_aura).size(), 1u);
    GoEffect* aura = effects_of(k_rage_aura)[0];
    EXPECT_EQ(aura->parent_matrix, &champion.world);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{109});
    for (int i = 0; i < 899; ++i)
        think(champion);
    EXPECT_TRUE(enraged());
    think(champion);
    EXPECT_FALSE(enraged()) << "900 thinks of rage";
    EXPECT_FLOAT_EQ(champion.status.def, def);
    EXPECT_EQ(aura->stop_request, 1);

    // Wounds: 250 lost after the 60th AI tick, then before it.
    for (const int tick : {61, 59}) {
        SCOPED_TRACE(tick);
        champion.ai.tick_counter = tick;
        int calm = 0;
        champion.status.hp -= 250.0f;
        while (!enraged() && calm < 2000) {
            think(champion);
            ++calm;
        }
        EXPECT_NEAR(calm, tick > 60 ? 1800 - 250 : 1800, 2);
        for (int i = 0; i < 900; ++i)
            think(champion);
        ASSERT_FALSE(enraged());
    }

    champion.status.hp = 999.0f;
    think(champion);
    EXPECT_TRUE(enraged());
    EXPECT_FLOAT_EQ(champion.status.def, def - 10.0f);
    for (int i = 0; i < 2000; ++i)
        think(champion);
    EXPECT_TRUE(enraged()) << "never calm again";
}

// Landing from its leap it shakes the yard and throws a ring round itself: 10 shots 36 degrees
// apart, 16 22 degrees apart enraged, at the difficulty's speed and acceleration; the landing bit
// cleared, so a landing on a fractional step rings once; a landing outside its leap throws none.
TEST_F(EnemyChampionTest, ThrowsARingAsItLands)
{
    constexpr float speeds[] = {0.25f, 0.3f, 0.35f};
    constexpr float accels[] = {0.003f, 0.0035f, 0.004f};
    const struct {
        const char* name;
        std::int32_t difficulty;
        bool enraged, leaping, fractional;
        std::size_t shots;
        float step; // degrees
    } cases[] = {
        {"calm, Normal", 0, false, true, false, 10, 36.0f},
        {"enraged, Hard", 1, true, true, false, 16, 22.0f},
        {"calm, Nightmare, on a fractional step", 2, false, true, true, 10, 36.0f},
        {"outside its leap", 0, false, false, false, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoActor& champion = reader_in(83, ENEMY_DUEL_LEAP, 5.5f, 0.0f, k_yard_centre);
        champion.status.hp = 5000.0f;
        play_flag(GF_ENRAGED) = c.enraged ? 1 : 0;
        champion.script.SetAction(c.leaping ? ACTOR_ACTION_JUMP : ACTOR_ACTION_STAND);
        champion.event_bits |= ACTOR_EVENT_LANDED;
        const std::size_t before = shots().size();
        take_sounds();
        if (c.fractional) {
            run_fraction(0.5f);
            run_fraction(0.25f);
        } else {
            actor_kind83_after_steps(champion);
            actor_kind83_after_steps(champion);
        }
        EXPECT_EQ(champion.event_bits & ACTOR_EVENT_LANDED, 0u);
        std::vector<EnemyWorldShot> ring = shots();
        ASSERT_EQ(ring.size() - before, c.shots);
        if (c.shots == 0) {
            clear_actors();
            continue;
        }
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{245});
        const EnemyWorldShake shaken = shake();
        EXPECT_EQ(shaken.ticks, 10);
        EXPECT_FLOAT_EQ(shaken.amplitude[0], 0.2f);
        EXPECT_FLOAT_EQ(shaken.amplitude[1], 0.2f);
        EXPECT_FLOAT_EQ(shaken.amplitude[2], 0.0f);
        const auto d = static_cast<std::size_t>(c.difficulty);
        for (std::size_t k = before; k < ring.size(); ++k) {
            const ShotParams& shot = *ring[k].params;
            EXPECT_EQ(shot.motion, 1);
            EXPECT_EQ(shot.effect_id, 11);
            EXPECT_EQ(shot.trail_effect_id, 38);
            EXPECT_EQ(shot.trail_period, 9);
            EXPECT_EQ(shot.homing_period, 0);
            EXPECT_GE(shot.speed, speeds[d] - 0.002f);
            EXPECT_LE(shot.speed, speeds[d] + 0.0015f);
            EXPECT_GE(shot.accel, accels[d] - 0.002f);
            EXPECT_LE(shot.accel, accels[d] + 0.0015f);
            EXPECT_FLOAT_EQ(shot.dir.y, 0.0f);
            if (k == before) continue;
            const ShotParams& last = *ring[k - 1].params;
            const float turn = math_atan2f(shot.dir.z, shot.dir.x) - math_atan2f(last.dir.z, last.dir.x);
            EXPECT_NEAR(std::fabs(math_angle_diff(turn, 0.0f)), c.step * k_pi / 180.0f, 1e-4f);
        }
        clear_actors();
    }
}

// While the battle runs its yard's walls hold the hero and the champion in x 34.093..60.097 and z
// -5.7..5.075, on every step; after it, nothing holds them.
TEST_F(EnemyChampionTest, HoldsItselfAndTheHeroInItsYard)
{
    GoActor& champion = reader_in(83, ENEMY_DUEL_FACE, 8.0f, 0.0f, k_yard_centre);
    for (const bool battle : {true, false}) {
        SCOPED_TRACE(battle);
        play_flag(GF_BATTLE) = battle ? 1 : 0;
        champion.world._41 = 62.0f;
        champion.world._43 = -7.0f;
        hero().world._41 = 30.0f;
        hero().world._43 = 6.0f;
        actor_kind83_after_steps(champion);
        EXPECT_FLOAT_EQ(champion.world._41, battle ? 60.097f : 62.0f);
        EXPECT_FLOAT_EQ(champion.world._43, battle ? -5.7f : -7.0f);
        EXPECT_FLOAT_EQ(hero().world._41, battle ? 34.093f : 30.0f);
        EXPECT_FLOAT_EQ(hero().world._43, battle ? 5.075f : 6.0f);
    }
}

// Where kind 74 strikes, beyond 3.0 the champion lunges (action 300, cooldown 30); close by it
// strikes with a cooldown of 50; with its strike already raised, close by it only holds off.
TEST_F(EnemyChampionTest, LungesWhereKind74Strikes)
{
    const struct {
        const char* name;
        float distance;
        std::int32_t playing;
        Draws draws;
        std::int32_t action, cooldown;
    } cases[] = {
        {"a cast at D 4", 4.0f, ACTOR_ACTION_STAND,
         [](std::span<const std::int32_t> v) { return below(v[0], 60); }, k_hop_back, 30},
        {"a cast at D 2", 2.0f, ACTOR_ACTION_STAND,
         [](std::span<const std::int32_t> v) { return below(v[0], 60); }, ACTOR_ACTION_ATTACK, 50},
        {"open at D 0.5, its strike raised", 0.5f, ACTOR_ACTION_ATTACK,
         [](std::span<const std::int32_t> v) { return !below(v[1], 300); }, ACTOR_ACTION_ATTACK, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& champion = reader_in(83, ENEMY_DUEL_CIRCLE, c.distance, 0.0f, k_yard_centre);
        champion.status.hp = 5000.0f;
        champion.script.SetAction(c.playing);
        champion.script.mark = 0;
        hero_does(c.distance < 1.0f ? k_hero_busy : PLAYER_ACTION_CAST_0);
        rand_arrange(c.draws, 2);
        think(champion);
        EXPECT_EQ(action(champion), c.action);
        EXPECT_EQ(champion.ai.cooldown, c.cooldown);
        clear_actors();
    }
}

} // namespace
