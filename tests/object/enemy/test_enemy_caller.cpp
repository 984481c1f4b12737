// The hazard caller on the bench: the start of its spell, the spell's falling hazards (their timing,
// their points clear of a roof, the one drop on the hero) and the spell outliving the caller. A think
// or the spell's hook is called by itself where a case rests on its inputs; whole ticks run where the
// case is the caller in the world.
#include "doubles/enemy_world.h"

#include "core/maths.h"
#include "game/g_tick.h"
#include "gfx/go_effect.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr std::int32_t k_caller = 76;
constexpr std::int32_t k_hazard = 247;
constexpr std::int32_t k_spell_effect = 162;
constexpr std::int32_t k_spell_sound = 279;
// Its spell's action: the mark, then a stand through the spell.
constexpr const char* k_caller_script = "action 7 3\ncall FUNCID_MARK 1\ncall FUNCID_WAIT 300\n";
// Under the roof's middle every point nearer than 6 is under the roof, every one beyond 8.5 clear.
const D3DXVECTOR3 k_under_roof{-14.0f, 0.0f, -14.0f};

// A hazard seen to start: the tick of the spell's watch and where.
struct Drop {
    int tick;
    D3DXVECTOR3 at;
};

float flat_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

class EnemyCallerTest : public EnemyWorldTest {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_script(k_caller_script);
        lasting_effect(k_hazard);
        lasting_effect(k_spell_effect);
    }

    // A caller whose spell opens at its next think, its next start far off and the target beyond
    // its reach; the first drop tick by the arranged draws (none: the generator's own).
    GoActor& spelling_caller(const D3DXVECTOR3& at, std::optional<std::int32_t> first_drop)
    {
        GoActor& made = fighter(k_caller, at);
        made.ai.cooldown = 10000;
        made.script.SetAction(ACTOR_ACTION_ATTACK);
        run(); // its script reaches the mark
        EXPECT_EQ(made.script.mark, 1);
        target_at(made, 12.0f);
        if (first_drop == 120)
            rand_arrange([](std::span<const std::int32_t> d) { return d[0] % 240 >= 120; }, 1);
        else if (first_drop)
            rand_arrange(
                [&](std::span<const std::int32_t> d) {
                    return d[0] % 240 < 120 && d[1] % 240 == *first_drop;
                },
                2);
        return made;
    }
    // Whole ticks, the hazards that started in each: a shot not seen on the tick before, or one
    // younger than the shot seen there in its place.
    std::vector<Drop> watch(
        int ticks, const std::function<void()>& each_tick = [] {})
    {
        std::vector<Drop> seen;
        std::vector<std::pair<const GoXx*, std::uint32_t>> before;
        for (int tick = 1; tick <= ticks; ++tick) {
            run();
            std::vector<std::pair<const GoXx*, std::uint32_t>> now;
            for (const EnemyWorldShot& shot : shots()) {
                if (shot.params->effect_id != k_hazard) continue;
                now.emplace_back(shot.object, shot.params->ticks);
                const auto known =
                    std::ranges::find_if(before, [&](const auto& b) { return b.first == shot.object; });
                if (known == before.end() || known->second > shot.params->ticks)
                    seen.push_back({tick, shot.params->pos});
            }
            before = std::move(now);
            each_tick();
        }
        return seen;
    }
    static std::int32_t live_callers()
    {
        std::int32_t count = 0;
        for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
            const auto* actor = static_cast<const GoActor*>(g_pool_actor.active[i]);
            count += actor->kind == k_caller && !(actor->flags & GO_FLAG_DEAD);
        }
        return count;
    }
};

// It starts its spell within 10 at 90 in 1000 and within 0.75 without the chance, whatever its
// facing: action 7, a stop of 300 and the next start 420-479 ticks on.
TEST_F(EnemyCallerTest, ItStartsItsSpellEvery420To479Ticks)
{
    enum Roll { BELOW, ABOVE, NONE };
    const struct {
        const char* name;
        float distance;
        float facing_off;
        Roll roll;
        bool starts;
    } cases[] = {
        {"within reach, the chance passing", 9.9f, 0.0f, BELOW, true},
        {"within reach, facing away", 9.9f, 3.0f, BELOW, true},
        {"within reach, the chance failing", 9.9f, 0.0f, ABOVE, false},
        {"close, the chance failing", 0.7f, 0.0f, ABOVE, true},
        {"beyond the reach", 10.1f, 0.0f, NONE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = fighter(k_caller);
        made.ai.cooldown = 0;
        target_at(made, c.distance, c.facing_off);
        std::vector<std::int32_t> v;
        rand_arrange(
            [&](std::span<const std::int32_t> d) {
                v.assign(d.begin(), d.end());
                return c.roll == NONE || (d[0] % 1000 < 90) == (c.roll == BELOW);
            },
            2);
        think(made);
        EXPECT_EQ(action(made) == ACTOR_ACTION_ATTACK, c.starts);
        if (c.starts) {
            EXPECT_EQ(made.ai.command_timer, 300);
            EXPECT_EQ(made.ai.cooldown, 420 + (c.distance < ENEMY_CLOSE_REACH ? v[0] : v[1]) % 60);
        }
        clear_actors();
    }
}

// At the mark the spell opens: the mark becomes 2, effect 162 follows the caller 2.5 above it and
// sound 279 plays; the first hazard falls on the tick the draws chose (at once for a draw of 0, at
// tick 120 when the first draw is 120 or more), the next ones 10-29 ticks apart until the spell's
// 300 ticks end, each 15 above a point 2.5-9 round the caller.
TEST_F(EnemyCallerTest, TheSpellDropsHazardsRoundTheCallerFor300Ticks)
{
    for (const std::int32_t first : {0, 37, 120}) {
        SCOPED_TRACE(first);
        const D3DXVECTOR3 home(0.0f, 0.0f, 10.0f);
        GoActor& made = spelling_caller(home, first);
        // Beyond its reach, so that no spell of its own follows, within sight.
        hero_pose({.position = home + D3DXVECTOR3(0.0f, 0.0f, 12.0f), .action = ACTOR_ACTION_WALK});
        const std::size_t effects_before = effects_of(k_spell_effect).size();
        take_sounds();
        think(made);
        EXPECT_EQ(made.script.mark, 2);
        ASSERT_EQ(effects_of(k_spell_effect).size(), effects_before + 1);
        const GoEffect& effect = *effects_of(k_spell_effect).back();
        EXPECT_EQ(effect.parent_matrix, &made.world);
        const std::vector<std::int32_t> sounds = take_sounds();
        EXPECT_NE(std::ranges::find(sounds, k_spell_sound), sounds.end());

        const D3DXVECTOR3 at = position(made);
        const std::vector<Drop> drops = watch(400);
        ASSERT_FALSE(drops.empty());
        EXPECT_EQ(drops.front().tick, std::max(first, 1));
        EXPECT_NEAR(effect.world._42, at.y + 2.5f, 1e-3f);
        for (std::size_t i = 1; i < drops.size(); ++i) {
            EXPECT_GE(drops[i].tick - drops[i - 1].tick, 10);
            EXPECT_LE(drops[i].tick - drops[i - 1].tick, 29);
        }
        EXPECT_LE(drops.back().tick, 300);
        int aimed = 0;
        for (const Drop& drop : drops) {
            if (flat_distance(drop.at, position(hero())) < 1e-4f) {
                ++aimed;
                continue;
            }
            EXPECT_NEAR(drop.at.y, at.y + 15.0f, 0.5f); // falling since it started
            EXPECT_GE(flat_distance(drop.at, at), 2.5f - 1e-4f);
            EXPECT_LE(flat_distance(drop.at, at), 9.0f + 1e-4f);
        }
        EXPECT_EQ(aimed, 1) << "one drop on the hero a spell";
        clear_actors_and_objects();
    }
}

// A point is taken when its probe down finds nothing, or nothing within 7.5 of it (the floor 15
// below); a point under the roof 3 below it is drawn again, and after five such points the fifth
// stands. Each hazard is a shot (2, 247) falling straight down at 0.25.
TEST_F(EnemyCallerTest, AHazardFallsOnlyWhereNoRoofHangsLow)
{
    enum Try { UNDER, CLEAR };
    const struct {
        const char* name;
        D3DXVECTOR3 home;
        std::vector<Try> tries;
        std::size_t taken;
    } cases[] = {
        {"on open floor", {0.0f, 0.0f, 10.0f}, {CLEAR}, 0},
        {"under the roof, then clear of it", k_under_roof, {UNDER, CLEAR}, 1},
        {"five times under the roof", k_under_roof, {UNDER, UNDER, UNDER, UNDER, UNDER}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& made = spelling_caller(c.home, 120);
        think(made);
        ASSERT_EQ(g_whole_tick, 1);
        for (int tick = 1; tick < 120; ++tick)
            actor_kind76_after_steps(made);
        ASSERT_TRUE(shots().empty());
        // The drop's draws: its gap, the hero's chance (missed), then an angle and a radius a try;
        // the top six bits of a radius draw set its 64th of the span: near is under the roof.
        const auto wanted = [&](std::span<const std::int32_t> d) {
            if (d[1] % 300 < 120) return false;
            for (std::size_t i = 0; i < c.tries.size(); ++i) {
                const std::int32_t part = d[3 + 2 * i] & 63;
                if (c.tries[i] == UNDER ? part > 33 : part < 60) return false;
            }
            return true;
        };
        const int count = static_cast<int>(2 + 2 * c.tries.size());
        rand_arrange(wanted, count);
        math_rand_mod(32768);
        math_rand_mod(300);
        std::vector<D3DXVECTOR3> points;
        for (std::size_t i = 0; i < c.tries.size(); ++i) {
            const float a = static_cast<float>(math_rand_mod(720)) * std::numbers::pi_v<float> / 360.0f;
            const float r = math_rand_range(2.5f, 9.0f);
            points.push_back(position(made) + D3DXVECTOR3(r * std::cos(a), 15.0f, r * std::sin(a)));
        }
        rand_arrange(wanted, count);
        actor_kind76_after_steps(made);
        const std::vector<EnemyWorldShot> made_shots = shots();
        ASSERT_EQ(made_shots.size(), 1u);
        const ShotParams& shot = *made_shots[0].params;
        const D3DXVECTOR3 expected = points[c.taken];
        EXPECT_NEAR(shot.pos.x, expected.x, 1e-4f);
        EXPECT_NEAR(shot.pos.y, expected.y, 1e-4f);
        EXPECT_NEAR(shot.pos.z, expected.z, 1e-4f);
        EXPECT_EQ(shot.motion, 2);
        EXPECT_EQ(shot.effect_id, k_hazard);
        EXPECT_EQ(shot.dir, D3DXVECTOR3(0.0f, -1.0f, 0.0f));
        EXPECT_EQ(shot.speed, 0.25f);
        EXPECT_EQ(shot.accel, 0.0f);
        EXPECT_EQ(shot.effect_speed, 1.0f);
        EXPECT_EQ(shot.homing_period, 0);
        clear_actors_and_objects();
    }
}

// Defeated in the middle of its spell, the caster lies held (its defeat counter at most 253) while
// the hazards go on falling, and is removed once the spell has ended.
TEST_F(EnemyCallerTest, TheSpellOutlivesItsCaller)
{
    GoActor& made = spelling_caller({0.0f, 0.0f, 10.0f}, 0);
    think(made);
    run(50);
    made.status.hp = 0.0f;
    std::int32_t most = 0;
    const std::vector<Drop> drops = watch(249, [&] { most = std::max(most, made.defeat_counter); });
    EXPECT_GT(made.defeat_counter, 0);
    EXPECT_LE(most, 253);
    EXPECT_GE(drops.size(), 5u);
    EXPECT_EQ(live_callers(), 1);
    run(30);
    EXPECT_EQ(live_callers(), 0);
}

} // namespace
