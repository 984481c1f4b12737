// The segmented burrower on the bench, kinds 64 (the head), 65 and 66 (its segments): the reset that
// makes the chain, the chain with its weak point moving toward the head, the burrow, surfacing and
// roam of the head, its travel and dive, the rage's touch and camera, its shots, the gauge's sum and
// the segments' own think. A think is called by itself where a case rests on its inputs; whole
// ticks run where the case is the creature in the world.
#include "doubles/enemy_world.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t k_head = 64, k_body = 65, k_tail = 66;
constexpr std::int32_t k_body_cast = 76, k_tail_cast = 77;
constexpr std::int32_t k_touch_effect = 142, k_breach_effect = 141, k_puff_effect = 140;
constexpr std::int32_t k_breach_sound = 248, k_burrow_sound = 249, k_bolt_sound = 264, k_rage_sound = 337;
const D3DXVECTOR3 k_points[] = {
    {-44.0f, 0.0f, -12.0f}, {-28.0f, 0.0f, -12.0f}, {-36.0f, 0.0f, -20.0f},
    {-44.0f, 0.0f, -28.0f}, {-28.0f, 0.0f, -28.0f},
};
// The head rises first at point 3.
const D3DXVECTOR3 k_first_point = k_points[3];
constexpr float k_pi = std::numbers::pi_v<float>;

std::int32_t phase()
{
    return play_flag(GF_BURROW_PHASE);
}

class EnemySegmentedTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        enemy_world_record(k_body_cast, k_body);
        enemy_world_record(k_tail_cast, k_tail);
        for (std::int32_t id : {k_touch_effect, k_breach_effect, k_puff_effect, 251, 367})
            lasting_effect(id);
        play_flag(GF_DIFFICULTY) = 0;
    }
    // A head made in the pit and reset by its first think.
    GoActor& head(const D3DXVECTOR3& at = {-30.0f, 0.0f, -14.0f})
    {
        GoActor& made = add_enemy(k_head, at);
        think(made);
        return made;
    }
    static Kind64Words& words(GoActor& made) { return made.ai.words<Kind64Words>(); }
    static SegmentWords& segment_words(GoActor& segment) { return segment.ai.words<SegmentWords>(); }
    // The chain as the table holds it, head first.
    static std::vector<GoActor*> chain()
    {
        std::vector<GoActor*> found;
        for (std::int32_t i = 0; i < g_burrower_count; ++i)
            found.push_back(g_burrower_segments[static_cast<std::size_t>(i)].get());
        return found;
    }
    // The slot of the segment carrying the flag; -1 none.
    static std::int32_t weak_slot()
    {
        const std::vector<GoActor*> segments = chain();
        for (std::size_t i = 0; i < segments.size(); ++i)
            if (segments[i] && segment_words(*segments[i]).vulnerable) return static_cast<std::int32_t>(i);
        return -1;
    }
    // The HP a swing of the hero takes off the target, its attack 50.
    float swing(GoActor& target)
    {
        static std::uint32_t attack_id = 900000;
        hero().status.atk = 50.0f;
        combat_init_attack(hero(), 1, COMBAT_SIDE_PLAYER, 30, 0.0f, 1.0f, 0.5f, ++attack_id, 0, 0,
                           ATTACK_ELEMENT_NONE);
        const float before = target.status.hp;
        HitResult result{};
        combat_hit_enemy(target, hero(), result);
        return before - target.status.hp;
    }
    // Its position, previous position and body at the point, as the think places them.
    static void place_head(GoActor& made, const D3DXVECTOR3& at)
    {
        made.world._41 = at.x;
        made.world._42 = at.y;
        made.world._43 = at.z;
        made.previous_position = at;
        made.hit_shape.centre = at;
    }
    // A calm head roaming in the pit: surfaced, its walk running, the hero `distance` ahead.
    GoActor& roaming(float distance)
    {
        GoActor& made = head();
        words(made).step = BURROWER_ROAM;
        enemy_set_move(made, ACTOR_CMD_RUN_TO, 50);
        made.on_ground = 1;
        target_at(made, distance);
        return made;
    }
};

// The reset: nine segments of casts 76 (eight) and 77, each with the head for parent and DEF 998
// but slot 7, which carries the head's own DEF and the flag; the head at DEF 999, every body buried
// at point 3 at y -10, the burrow step, the max HP the sum, the table the head's, alert.
TEST_F(EnemySegmentedTest, ItsResetMakesTheChainBuriedAtPointThree)
{
    GoActor& made = add_enemy(k_head, {-30.0f, 0.0f, -14.0f});
    const float own_def = made.status.def;
    ASSERT_LT(own_def, 998.0f);
    think(made);
    EXPECT_EQ(made.ai.state, ACTOR_AI_ALERT);
    EXPECT_EQ(g_burrower_head.get(), &made);
    EXPECT_EQ(made.hit_shape.class_bits, 0x88u);
    EXPECT_EQ(made.hit_shape.target_mask, 0x27u);
    EXPECT_EQ(made.status.def, 999.0f);
    EXPECT_EQ(words(made).step, BURROWER_BURROW);
    const std::vector<GoActor*> segments = chain();
    ASSERT_EQ(segments.size(), 9u);
    float sum = ENEMY_WORLD_HP;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(segments[i], nullptr);
        GoActor& segment = *segments[i];
        EXPECT_EQ(segment.cast, i < 8 ? k_body_cast : k_tail_cast);
        EXPECT_EQ(segment.ai.parent.get(), &made);
        EXPECT_EQ(segment.status.def, i == 7 ? own_def : 998.0f);
        EXPECT_EQ(segment_words(segment).vulnerable, i == 7 ? 1 : 0);
        EXPECT_GT(segment.status.max_hp, 0.0f);
        EXPECT_EQ(position(segment), D3DXVECTOR3(k_first_point.x, -10.0f, k_first_point.z));
        sum += segment.status.max_hp;
    }
    EXPECT_EQ(position(made), D3DXVECTOR3(k_first_point.x, -10.0f, k_first_point.z));
    EXPECT_FLOAT_EQ(made.status.max_hp, sum);
}

// A full actor pool leaves a short chain: the last segment made carries the saved DEF and the flag,
// and felling the four in turn opens the head to the hero's swings.
TEST_F(EnemySegmentedTest, AShortChainCanStillBeFelled)
{
    GoActor& made = add_enemy(k_head, {-30.0f, 0.0f, -14.0f});
    const float own_def = made.status.def;
    fill_actors(g_pool_actor.capacity - 4);
    think(made);
    ASSERT_EQ(chain().size(), 4u);
    EXPECT_EQ(weak_slot(), 3);
    EXPECT_EQ(chain()[3]->status.def, own_def);
    EXPECT_EQ(swing(made), 0.0f);
    for (std::int32_t left = 4; left > 0; --left) {
        SCOPED_TRACE(left);
        ASSERT_EQ(weak_slot(), left - 1);
        chain()[static_cast<std::size_t>(left - 1)]->status.hp = 0.0f;
        think(made);
        EXPECT_EQ(g_burrower_count, left - 1);
    }
    EXPECT_EQ(made.status.def, own_def);
    EXPECT_GT(swing(made), 0.0f);
}

// The chain as the weak segment falls: the flag and the saved DEF move one slot toward the head and
// the tail closes up behind, down to slot 0; the tail alone then takes the saved DEF, and with it
// down the head does.
TEST_F(EnemySegmentedTest, TheWeakPointMovesTowardTheHeadAsEachFalls)
{
    GoActor& made = head();
    const float saved = words(made).saved_def;
    GoActor* tail = chain()[8];
    for (std::int32_t weak = 7; weak >= 0; --weak) {
        SCOPED_TRACE(weak);
        ASSERT_EQ(weak_slot(), weak);
        GoActor* falling = chain()[static_cast<std::size_t>(weak)];
        EXPECT_GT(swing(*falling), 1.0f);
        falling->status.hp = 0.0f;
        think(made);
        const std::vector<GoActor*> left = chain();
        ASSERT_EQ(left.size(), static_cast<std::size_t>(weak + 1));
        EXPECT_EQ(left.back(), tail);
        if (weak == 0) break;
        EXPECT_EQ(weak_slot(), weak - 1);
        EXPECT_EQ(left[static_cast<std::size_t>(weak - 1)]->status.def, saved);
        EXPECT_EQ(made.status.def, 999.0f);
    }
    ASSERT_EQ(chain(), std::vector<GoActor*>{tail});
    EXPECT_EQ(tail->status.def, saved);
    EXPECT_GT(swing(*tail), 1.0f);
    tail->status.hp = 0.0f;
    think(made);
    EXPECT_TRUE(chain().empty());
    EXPECT_EQ(made.status.def, saved);
    EXPECT_GT(swing(made), 1.0f);
}

// Any other segment barely feels the hero's swings, and once nearly spent it takes none at all.
TEST_F(EnemySegmentedTest, ASegmentWithoutTheFlagIsShielded)
{
    GoActor& made = head();
    GoActor& other = *chain()[2];
    EXPECT_LE(swing(other), 1.0f);
    other.status.hp = 1.5f;
    think(made);
    EXPECT_EQ(other.status.def, 999.0f);
    EXPECT_EQ(swing(other), 0.0f);
    EXPECT_EQ(g_burrower_count, 9);
}

// Segments removed from outside (a script's kill, swept) close up without reading them; the flag
// stays where it was.
TEST_F(EnemySegmentedTest, ASegmentRemovedFromOutsideClosesUp)
{
    GoActor& made = head();
    const std::vector<GoActor*> before = chain();
    actor_kill(*before[1]);
    actor_kill(*before[4]);
    obj_sweep_dead();
    think(made);
    const std::vector<GoActor*> after = chain();
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[3], before[5]);
    EXPECT_EQ(after[6], before[8]);
    EXPECT_EQ(weak_slot(), 5);
}

// Each segment eases toward the one in front by the follow factor (0.195 x 0.7 on Normal), its
// attack facing toward it.
TEST_F(EnemySegmentedTest, SegmentsEaseTowardTheOneInFront)
{
    GoActor& made = head();
    words(made).step = BURROWER_ROAM;
    enemy_set_move(made, ACTOR_CMD_RUN_TO, 50);
    made.ai.cooldown = 100;
    const std::vector<GoActor*> segments = chain();
    GoActor& first = *segments[0];
    GoActor& second = *segments[1];
    made.world._41 += 4.0f; // the head 4 ahead along x
    second.world._43 += 2.0f;
    const D3DXVECTOR3 first_was = position(first);
    const D3DXVECTOR3 second_was = position(second);
    think(made);
    EXPECT_NEAR(position(first).x - first_was.x, 4.0f * 0.1365f, 1e-4f);
    EXPECT_NEAR(first.attack_facing, 0.0f, 1e-4f);
    EXPECT_EQ(first.previous_position, position(first));
    const D3DXVECTOR3 gap = position(first) - second_was;
    EXPECT_NEAR(position(second).x - second_was.x, 0.1365f * gap.x, 1e-4f);
    EXPECT_NEAR(position(second).z - second_was.z, 0.1365f * gap.z, 1e-4f);
    EXPECT_NEAR(second.attack_facing, std::atan2(gap.z, gap.x), 1e-3f);
}

// The gauge shows the head's HP and every segment's over the head's max HP, for the head.
TEST_F(EnemySegmentedTest, TheGaugeShowsTheWholeCreature)
{
    GoActor& made = head();
    chain()[7]->status.hp -= 30.0f;
    made.status.hp = 60.0f;
    think(made);
    float sum = made.status.hp;
    for (GoActor* segment : chain())
        sum += segment->status.hp;
    const EnemyWorldGauge shown = gauge();
    EXPECT_EQ(shown.owner, made.object_id);
    EXPECT_FLOAT_EQ(shown.target, sum);
    EXPECT_FLOAT_EQ(shown.max, made.status.max_hp);
}

// A second head takes the table; the first runs without a chain, its own DEF restored.
TEST_F(EnemySegmentedTest, ASecondHeadTakesTheTable)
{
    GoActor& first = head();
    const float first_def = words(first).saved_def;
    GoActor& second = head({-40.0f, 0.0f, -24.0f});
    EXPECT_EQ(g_burrower_head.get(), &second);
    for (GoActor* segment : chain())
        EXPECT_EQ(segment->ai.parent.get(), &second);
    think(first);
    EXPECT_EQ(first.status.def, first_def);
    EXPECT_EQ(second.status.def, 999.0f);
}

// The burrow and the surfacing, the head's think by itself: puffs near the point on the floor with
// their shakes, sound 249 on its first tick; at 180 the remembered point, a rage of 200-499 and the
// camera held on region 3; then flag 124 at 3, 2, 1 and 0 on the surfacing's ticks 1, 70, 78 and 94,
// each with action 0 asked of head and segments; sound 248 and the sand ring at its tick 30, the
// breach of the plane under the floor, the shadow back with a shake of 60.
TEST_F(EnemySegmentedTest, ItBurrowsAndSurfacesInARage)
{
    GoActor& made = head();
    made.cast_flags |= ACTOR_CAST_NO_SHADOW;
    words(made).breach = BURROWER_BREACH_DOWN; // as a dive leaves it
    made.ai.tick_counter = 1;
    take_sounds();
    int puffs = 0;
    for (int tick = 0; tick < 180; ++tick) {
        const std::size_t before = effects_of(k_puff_effect).size();
        think(made);
        const std::vector<GoEffect*> now = effects_of(k_puff_effect);
        if (now.size() > before) {
            ++puffs;
            const D3DXVECTOR3 at = matrix_position(now.back()->world);
            EXPECT_FLOAT_EQ(at.y, -3.6f);
            EXPECT_LE(std::fabs(at.x - k_first_point.x), 0.5f);
            EXPECT_LE(std::fabs(at.z - k_first_point.z), 0.5f);
            EXPECT_EQ(shake().ticks, 6);
        }
        if (tick == 1) {
            EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{k_burrow_sound});
        }
        EXPECT_EQ(words(made).step, BURROWER_BURROW);
    }
    EXPECT_GT(puffs, 10);
    EXPECT_FLOAT_EQ(position(made).y, -10.0f);
    think(made); // its tick 180
    EXPECT_EQ(words(made).step, BURROWER_SURFACE);
    // 200-499, counted down once in the same pass.
    EXPECT_GE(words(made).rage_timer, 199u);
    EXPECT_LT(words(made).rage_timer, 499u);
    EXPECT_EQ(forced_camera().index, 3);
    EXPECT_FLOAT_EQ(forced_camera().rate, 0.01f);
    GoActor& segment = *chain()[4];
    std::vector<std::pair<int, std::int32_t>> phases;
    for (int tick = 1; tick <= 94; ++tick) {
        made.script.current_action = segment.script.current_action = ACTOR_ACTION_STAND;
        const std::int32_t was = phase();
        think(made);
        if (phase() != was) {
            phases.emplace_back(tick, phase());
            EXPECT_EQ(action(made), ACTOR_ACTION_WALK);
            EXPECT_EQ(action(segment), ACTOR_ACTION_WALK);
        }
        if (tick == 30) {
            EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{k_breach_sound});
            ASSERT_FALSE(effects_of(k_breach_effect).empty());
            EXPECT_FLOAT_EQ(matrix_position(effects_of(k_breach_effect)[0]->world).y, -3.6f);
            EXPECT_EQ(made.cast_flags & ACTOR_CAST_NO_SHADOW, 0u);
            EXPECT_EQ(shake().ticks, 60);
        }
        if (tick < 70) {
            EXPECT_FLOAT_EQ(position(made).x, k_first_point.x);
            EXPECT_FLOAT_EQ(position(made).z, k_first_point.z);
        }
    }
    const std::vector<std::pair<int, std::int32_t>> expected = {{1, BURROW_PHASE_RISING},
                                                                {70, BURROW_PHASE_RISING_HIGH},
                                                                {78, BURROW_PHASE_UNDER},
                                                                {94, BURROW_PHASE_NORMAL}};
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(words(made).breach, BURROWER_BREACH_UP);
    EXPECT_EQ(effects_of(k_breach_effect).size(), 2u);
    EXPECT_EQ(words(made).step, BURROWER_ROAM);
    EXPECT_GE(made.ai.cooldown, 60);
    EXPECT_LT(made.ai.cooldown, 180);
}

// The calm roam near the hero, with arranged draws: a charge below 400 + K per mille (K 200, 100, 0
// by difficulty); else the bolt when it faces the hero (within pi/2 on Normal, 2.73 on Hard), which
// otherwise charges too.
TEST_F(EnemySegmentedTest, CalmItChargesOrBreathesABolt)
{
    struct Case {
        const char* name;
        std::int32_t difficulty;
        std::int32_t low, high; // of the charge's draw, per mille
        float facing;           // off the hero
        bool bolt;
    };
    const Case cases[] = {
        {"Normal, below 600", 0, 0, 600, 0.0f, false},
        {"Normal, 600 and facing", 0, 600, 1000, 0.0f, true},
        {"Normal, hero behind", 0, 600, 1000, 2.0f, false},
        {"Hard, below 500", 1, 0, 500, 0.0f, false},
        {"Hard, hero aside", 1, 500, 1000, 2.0f, true},
        {"Nightmare, from 400", 2, 400, 1000, 2.9f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_DIFFICULTY) = c.difficulty;
        GoActor& made = roaming(5.0f);
        made.ai.cooldown = 0;
        target_at(made, 5.0f, c.facing);
        take_sounds();
        arrange_draws({{1000, 0, 40}, {1000, c.low, c.high}});
        think(made);
        if (c.bolt) {
            EXPECT_EQ(action(made), ACTOR_ACTION_ATTACK2);
            EXPECT_EQ(made.ai.move_command, ACTOR_CMD_STOP);
            EXPECT_EQ(made.ai.command_timer, 50);
            EXPECT_EQ(made.ai.cooldown, 100);
            EXPECT_EQ(words(made).attack_count, 1u);
            ASSERT_EQ(shots().size(), 1u);
            EXPECT_EQ(shots()[0].params->effect_id, 367);
            EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{k_bolt_sound});
        } else {
            EXPECT_EQ(words(made).step, BURROWER_CHARGE);
            EXPECT_FLOAT_EQ(made.ai.hover_params.hover_height, 1.85f);
            EXPECT_TRUE(shots().empty());
        }
        clear_actors_and_objects();
    }
}

// The charge winds up for 60 thinks, then bites with action 7 on a walk of 60.
TEST_F(EnemySegmentedTest, TheChargeBitesAfterItsWindUp)
{
    GoActor& made = roaming(5.0f);
    words(made).step = BURROWER_CHARGE;
    for (int tick = 1; tick < 60; ++tick)
        think(made);
    EXPECT_FLOAT_EQ(made.ai.move_params.turn_rate, 0.7f * 0.09f * 0.7777f);
    EXPECT_EQ(words(made).step, BURROWER_CHARGE);
    think(made);
    EXPECT_EQ(words(made).step, BURROWER_ROAM);
    EXPECT_EQ(action(made), ACTOR_ACTION_ATTACK);
    EXPECT_EQ(made.ai.move_command, ACTOR_CMD_WALK_TO);
    EXPECT_EQ(made.ai.command_timer, 60);
    EXPECT_EQ(made.ai.cooldown, 120);
    EXPECT_EQ(words(made).attack_count, 1u);
}

// After three attacks it chooses one of the five points and travels there (target mode 4); within
// 1.0 horizontally it dives: flag 124 at 1, 4 and 5, the breach of the plane with the sand ring and
// the shadow gone, and at its tick 140 it lies buried at a new point with its chain.
TEST_F(EnemySegmentedTest, AfterThreeAttacksItTravelsAndDives)
{
    GoActor& made = roaming(20.0f);
    place_head(made, {0.0f, 1.0f, 0.0f});
    words(made).attack_count = 3;
    made.ai.cooldown = 0;
    think(made);
    think(made);
    EXPECT_EQ(words(made).step, BURROWER_TRAVEL);
    EXPECT_EQ(made.ai.target_mode, ACTOR_AIM_SET_POINT);
    EXPECT_EQ(made.ai.move_command, ACTOR_CMD_RUN_TO);
    const D3DXVECTOR3 goal = made.ai.set_point;
    EXPECT_NE(std::find(std::begin(k_points), std::end(k_points), goal), std::end(k_points));
    // Above the pit's floor, 0.9 from the point across and 5 up: near enough.
    place_head(made, {goal.x + 0.9f, 1.4f, goal.z});
    think(made);
    EXPECT_EQ(words(made).step, BURROWER_DIVE);
    take_sounds();
    std::vector<std::pair<int, std::int32_t>> phases;
    for (int tick = 0; tick <= 140; ++tick) {
        const std::int32_t was = phase();
        think(made);
        if (phase() != was || tick == 0) phases.emplace_back(tick, phase());
        if (tick < 140) {
            EXPECT_EQ(words(made).step, BURROWER_DIVE);
        }
    }
    const std::vector<std::pair<int, std::int32_t>> expected = {
        {0, BURROW_PHASE_UNDER}, {10, BURROW_PHASE_SINKING}, {20, BURROW_PHASE_SUNK}};
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(words(made).breach, BURROWER_BREACH_DOWN);
    EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{k_breach_sound});
    ASSERT_EQ(effects_of(k_breach_effect).size(), 1u);
    EXPECT_NE(made.cast_flags & ACTOR_CAST_NO_SHADOW, 0u);
    EXPECT_EQ(words(made).step, BURROWER_BURROW);
    const D3DXVECTOR3 buried = position(made);
    EXPECT_FLOAT_EQ(buried.y, -10.0f);
    EXPECT_EQ(words(made).emergence_point, D3DXVECTOR3(buried.x, 0.0f, buried.z));
    for (GoActor* segment : chain())
        EXPECT_EQ(position(*segment).y, -10.0f);
}

// Held short of its point (the think alone: it never moves), the travel's reach grows by 0.005 a
// tick from its 601st.
TEST_F(EnemySegmentedTest, AHeldTravelGrowsItsReach)
{
    GoActor& made = roaming(20.0f);
    words(made).step = BURROWER_TRAVEL;
    made.ai.set_point = k_points[0];
    for (int tick = 0; tick < 600; ++tick)
        think(made);
    EXPECT_EQ(words(made).extra_reach, 0.0f);
    for (int tick = 0; tick < 100; ++tick)
        think(made);
    EXPECT_NEAR(words(made).extra_reach, 0.5f, 1e-4f);
    EXPECT_EQ(words(made).step, BURROWER_TRAVEL);
}

// The rage: the touch every pass with the bonus of its difficulty (3, 10, 20), the sparks hung 0.75
// under it on AI ticks divisible by 40, sound 337 on even ticks; its end sets a cooldown of 180 and
// gives the camera back to region 0.
TEST_F(EnemySegmentedTest, TheRageBurnsByTouchAndEnds)
{
    const float bonus[] = {3.0f, 10.0f, 20.0f};
    for (std::int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        GoActor& made = roaming(20.0f);
        words(made).rage_timer = 3;
        made.ai.tick_counter = 80;
        take_sounds();
        const std::size_t sparks = effects_of(k_touch_effect).size();
        think(made);
        EXPECT_EQ(made.attack.attack_bonus, bonus[d]);
        EXPECT_FLOAT_EQ(made.attack.attack_factor, 2.5f);
        ASSERT_EQ(effects_of(k_touch_effect).size(), sparks + 1);
        EXPECT_EQ(effects_of(k_touch_effect).back()->parent_matrix, &made.world);
        EXPECT_EQ(made.ai.surprise_mark, 1);
        EXPECT_EQ(take_sounds(), std::vector<std::int32_t>{k_rage_sound});
        made.ai.tick_counter = 81;
        think(made);
        EXPECT_EQ(effects_of(k_touch_effect).size(), sparks + 1);
        EXPECT_TRUE(take_sounds().empty());
        made.ai.cooldown = 0;
        think(made);
        EXPECT_EQ(words(made).rage_timer, 0u);
        EXPECT_EQ(made.ai.cooldown, 180);
        EXPECT_EQ(forced_camera().index, 0);
        EXPECT_FLOAT_EQ(forced_camera().rate, 0.01f);
        clear_actors_and_objects();
    }
}

// A downed hero in the rage: the head backs off on Normal, dives anew on Hard and Nightmare.
TEST_F(EnemySegmentedTest, ADownedHeroEndsTheRageOnHarderSettings)
{
    for (std::int32_t d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        play_flag(GF_DIFFICULTY) = d;
        hero_pose({.position = {-30.0f, -3.6f, -10.0f}, .action = ACTOR_ACTION_DOWN});
        run();
        GoActor& made = roaming(5.0f);
        place_head(made, {0.0f, 1.0f, 0.0f}); // far from every point
        words(made).rage_timer = 100;
        made.ai.target_mode = ACTOR_AIM_TARGET;
        think(made);
        EXPECT_EQ(made.ai.target_mode == ACTOR_AIM_AWAY, d == 0);
        think(made);
        EXPECT_EQ(words(made).step == BURROWER_TRAVEL, d != 0);
        clear_actors_and_objects();
    }
}

// The segments burn by touch only while their head rages; the head's shots: the stream every third
// tick while action 7's timer is below 50, the heavy bolt at action 8's timer 26, and raging with no
// segment left the trailing shots along its attack facing, at the origin too.
TEST_F(EnemySegmentedTest, ItsShotsAndTheSegmentsTouch)
{
    GoActor& made = roaming(5.0f);
    GoActor& segment = *chain()[3];
    segment.ai.tick_counter = 1;
    think(segment);
    EXPECT_EQ(segment.attack.active_ticks, 0);
    words(made).rage_timer = 100;
    think(segment);
    EXPECT_NE(segment.attack.active_ticks, 0);
    EXPECT_EQ(segment.attack.attack_bonus, 3.0f);

    words(made).rage_timer = 0;
    made.ai.cooldown = 100;
    made.script.current_action = ACTOR_ACTION_ATTACK;
    made.ai.command_timer = 49;
    made.ai.tick_counter = 3;
    think(made);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0].params->effect_id, k_touch_effect);
    EXPECT_EQ(shots()[0].params->homing_period, 1);
    EXPECT_EQ(shake().ticks, 4);
    made.ai.tick_counter = 4;
    think(made);
    EXPECT_EQ(shots().size(), 1u);
    made.script.current_action = ACTOR_ACTION_ATTACK2;
    made.ai.command_timer = 26;
    think(made);
    ASSERT_EQ(shots().size(), 2u);
    EXPECT_EQ(shots()[1].params->effect_id, 251);
    EXPECT_EQ(shake().ticks, 20);
    clear_actors_and_objects();

    GoActor& alone = roaming(5.0f);
    for (GoActor* s : chain())
        s->status.hp = 0.0f;
    words(alone).rage_timer = 100;
    place_head(alone, {0.0f, 0.0f, 0.0f});
    alone.attack_facing = 0.5f;
    alone.ai.tick_counter = 1;
    for (int pass = 0; pass < 4; ++pass)
        think(alone); // the chain closes up behind each fallen one
    ASSERT_TRUE(chain().empty());
    EXPECT_TRUE(shots().empty());
    alone.ai.tick_counter = 6;
    think(alone);
    ASSERT_EQ(shots().size(), 1u);
    const ShotParams& trail = *shots()[0].params;
    EXPECT_EQ(trail.motion, 0);
    EXPECT_NEAR(trail.dir.x, std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(trail.dir.z, std::sin(0.5f), 1e-5f);
    EXPECT_EQ(trail.dir.y, 0.0f);
}

// A head removed from outside (a script's kill, swept) while raging leaves its segments cold, and
// nothing is read from it.
TEST_F(EnemySegmentedTest, SegmentsOfAGoneHeadBurnNoMore)
{
    GoActor& made = roaming(20.0f);
    GoActor& segment = *chain()[0];
    words(made).rage_timer = 100;
    segment.ai.tick_counter = 1;
    think(segment);
    ASSERT_NE(segment.attack.active_ticks, 0);
    segment.attack.active_ticks = 0;
    actor_kill(made);
    obj_sweep_dead();
    think(segment);
    EXPECT_EQ(segment.attack.active_ticks, 0);
    EXPECT_EQ(g_burrower_head.get(), nullptr);
}

// The wall probe: a wall within 1.0 ahead on an AI tick not divisible by 10 aims it at its target.
TEST_F(EnemySegmentedTest, AWallAheadTurnsItAtItsTarget)
{
    GoActor& made = roaming(20.0f);
    place_head(made, {0.0f, 1.0f, ENEMY_ARENA_WALL_Z + 0.6f});
    made.facing = -k_pi / 2.0f;
    for (const std::int32_t tick : {10, 11}) {
        made.ai.target_mode = ACTOR_AIM_TARGET;
        made.ai.turn_delay = 5;
        made.ai.tick_counter = tick;
        think(made);
        EXPECT_EQ(made.ai.target_mode, tick == 10 ? ACTOR_AIM_TARGET : ACTOR_AIM_AT_TARGET) << tick;
        EXPECT_EQ(made.ai.turn_delay, tick == 10 ? 5 : 0) << tick;
    }
}

// A segment's first pass copies its row's blocks (62 or 63) and keeps AI state 0; the tail's DEF
// is 998 from then on.
TEST_F(EnemySegmentedTest, ASegmentsFirstPassCopiesItsRow)
{
    enemy_row(k_body).move.turn_rate = 0.3f;
    enemy_row(k_tail).move.turn_rate = 0.4f;
    GoActor& made = head();
    for (const std::size_t slot : {std::size_t{2}, std::size_t{8}}) {
        GoActor& segment = *chain()[slot];
        segment.status.def = 5.0f;
        think(segment);
        EXPECT_EQ(segment.ai.state, ACTOR_AI_INIT);
        EXPECT_FLOAT_EQ(segment.ai.move_params.turn_rate, slot == 8 ? 0.4f : 0.3f);
        EXPECT_FLOAT_EQ(segment.ai.hover_params.hover_height, 1.0f);
        EXPECT_EQ(segment.status.def, slot == 8 ? 998.0f : 5.0f);
        EXPECT_EQ(segment_words(segment).step, 1);
    }
    EXPECT_EQ(g_burrower_head.get(), &made);
}

// In the world: the head made in the pit surfaces at point 3 in a rage, its chain trailing
// it, and the camera held on region 3.
TEST_F(EnemySegmentedTest, InThePitItSurfacesWithItsChain)
{
    hero_pose({.position = {-30.0f, -3.6f, -14.0f}});
    GoActor& made = add_enemy(k_head, {-30.0f, 0.0f, -14.0f});
    run(200);
    EXPECT_EQ(words(made).step, BURROWER_SURFACE);
    EXPECT_EQ(forced_camera().index, 3);
    run(100);
    EXPECT_EQ(words(made).step, BURROWER_ROAM);
    EXPECT_EQ(phase(), BURROW_PHASE_NORMAL);
    EXPECT_GT(position(made).y, -3.6f);
    EXPECT_EQ(g_burrower_count, 9);
}

// With the demo's own actions, whose pose must set the move scale that its walk needs, the head
// leaves the point it rose at once it roams: without it the head hung over that point for good.
TEST_F(EnemySegmentedTest, WithTheDemosActionsItRoamsAwayFromItsPoint)
{
    use_demo_scripts();
    hero_pose({.position = {-36.0f, -3.6f, -20.0f}});
    GoActor& made = add_enemy(k_head, {-30.0f, 0.0f, -14.0f});
    run(400);
    ASSERT_EQ(words(made).step, BURROWER_ROAM);
    const D3DXVECTOR3 at = position(made);
    EXPECT_GT(std::hypot(at.x - k_first_point.x, at.z - k_first_point.z), 2.0f);
}

} // namespace
