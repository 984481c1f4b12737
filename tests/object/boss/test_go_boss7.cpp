#include "core/errors.h"
#include "core/maths.h"
#include "doubles/boss7_bench.h"
#include "doubles/boss_classes_scope.h"
#include "game/g_rules.h"
#include "game/g_settings.h"
#include "gfx/g_gfx.h"
#include "lib/demo_boss7.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/actor/go_actor.h"
#include "object/boss/boss_command.h"
#include "object/boss/go_boss7_local.h"
#include "object/xx/go_xx.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

GoXx& part(GoBoss7& boss, std::size_t i)
{
    GoXx* found = boss_live_part(boss.part_slots[i]);
    EXPECT_NE(found, nullptr) << "part " << i;
    return *found;
}

} // namespace

// ---- The rows ---------------------------------------------------------------------------------------
// Body 0's runs cover its points 0-91 and each hand's runs its points 0-16, each exactly once, every
// run led by its head point and the rest ascending.
TEST(GoBoss7Parts, TheRunsCoverEveryPointOfEachBodyOnceHeadFirst)
{
    const std::size_t points[3] = {DEMO_BOSS7_POINTS, DEMO_BOSS7_HAND_POINTS, DEMO_BOSS7_HAND_POINTS};
    std::vector<std::uint32_t> seen[3];
    for (std::size_t i = 0; i < boss7_parts.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const BossPartRow& row = boss7_parts[i];
        ASSERT_FALSE(row.shapes.empty());
        EXPECT_EQ(row.body, k_boss7_parts[i].body);
        EXPECT_EQ(row.shapes[0], k_boss7_parts[i].head);
        EXPECT_TRUE(std::is_sorted(row.shapes.begin() + 1, row.shapes.end()));
        seen[row.body].insert(seen[row.body].end(), row.shapes.begin(), row.shapes.end());
    }
    for (std::size_t b = 0; b < 3; ++b) {
        std::sort(seen[b].begin(), seen[b].end());
        std::vector<std::uint32_t> all(points[b]);
        for (std::uint32_t p = 0; p < all.size(); ++p)
            all[p] = p;
        EXPECT_EQ(seen[b], all) << "body " << b;
    }
    EXPECT_EQ(boss7_parts[3].shapes.size(), 10u); // 13-21 and 23, not the gem's 22
    EXPECT_EQ(boss7_parts[4].resist, (std::array<float, 4>{1.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(boss7_parts[28].resist, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.5f}));
}

// ---- Init ---------------------------------------------------------------------------------------------
// Easy: ATK and DEF - 10 and the retries' cut on top; the cut x 100 off max HP, not below 1.
TEST_F(GoBoss7Test, EasyCutsTheStatusAndTheRetriesCutMaxHp)
{
    const BossEasyCut cases[] = {{0, 0, 0, 50, 0.0f, 0.0f},
                                 {0, 1, 0, 0, -10.0f, -10.0f},
                                 {0, 1, 0, 20, -15.0f, -15.0f},
                                 {0, 1, 0, 50, -20.0f, -20.0f},
                                 {0, 1, 1, 50, -10.0f, -10.0f}};
    expect_easy_cuts(cases, []() -> GoBoss& { return make(); });
    const struct {
        float eex_hp;
        std::uint8_t retries;
        float max_hp;
    } hp_cases[] = {
        {5000.0f, 0, 5000.0f}, {5000.0f, 20, 4500.0f}, {5000.0f, 50, 4000.0f}, {600.0f, 50, 1.0f}};
    play_flag(GF_EASY) = 1;
    play_flag(GF_TIME_ATTACK) = 0;
    for (const auto& c : hp_cases) {
        SCOPED_TRACE(c.retries);
        boss_world_eex(6).max_hp = c.eex_hp;
        play_flag(GF_RETRY_COUNT) = c.retries;
        GoBoss7& boss = make();
        EXPECT_FLOAT_EQ(boss.status.max_hp, c.max_hp);
        EXPECT_FLOAT_EQ(boss.status.hp, c.max_hp);
        remove_boss(boss);
    }
}

TEST_F(GoBoss7Test, InitBindsThreeBodiesWithTheirOwnChains)
{
    GoBoss7& boss = make();
    EXPECT_EQ(boss.second_arena, 0);
    EXPECT_FLOAT_EQ(boss.side_alpha, 1.0f);
    const std::uint32_t counts[3] = {DEMO_BOSS7_POINTS, DEMO_BOSS7_HAND_POINTS, DEMO_BOSS7_HAND_POINTS};
    for (std::int32_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const BossBody& body = *boss.bodies[b];
        EXPECT_EQ(body.instance.model, boss.models[b]);
        EXPECT_EQ(body.state, 0);
        EXPECT_EQ(body.prev_state, 0);
        ASSERT_EQ(body.shapes.count, counts[b]);
        // The chains start in their own buffers: the object's own shape heads none of them.
        EXPECT_NE(body.shapes.first, &boss.hit_shape);
        EXPECT_EQ(body.shapes.at(counts[b] - 1)->next, nullptr);
        EXPECT_EQ(body.shapes.first->class_bits, 0x88u);
        EXPECT_EQ(body.shapes.first->target_mask, 3u);
    }
    EXPECT_EQ(boss.hit_shape.next, nullptr);
    for (const BossControl& control : boss.body_controls)
        EXPECT_EQ(control.mode, 0);
}

// The folder decides the form, whatever the case of its letters.
TEST_F(GoBoss7LastArenaTest, TheLastArenaIsTheSecondArenaForm)
{
    GoBoss7& boss = make();
    EXPECT_EQ(boss.second_arena, 1);
}

// Only the Star Blade, or a time attack, lets blows through: then the gem is 100 and the hands 30
// harder.
TEST_F(GoBoss7Test, TheSwordRuleArmoursEveryPartWithoutTheStarBlade)
{
    const struct {
        std::uint8_t time_attack;
        std::int32_t weapon;
        float def_plain, def_gem, def_hand;
    } cases[] = {{0, 0, 999.0f, 999.0f, 999.0f},
                 {0, ITEM_STAR_BLADE, BOSS_WORLD_DEF, BOSS_WORLD_DEF + 100.0f, BOSS_WORLD_DEF + 30.0f},
                 {1, 0, BOSS_WORLD_DEF, BOSS_WORLD_DEF + 100.0f, BOSS_WORLD_DEF + 30.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.time_attack) + " " + std::to_string(c.weapon));
        play_flag(GF_TIME_ATTACK) = c.time_attack;
        play_flag(GF_WEAPON) = static_cast<std::uint8_t>(c.weapon);
        GoBoss7& boss = make();
        for (std::size_t i = 0; i < std::size(boss.part_slots); ++i) {
            const float want = i == BOSS7_GEM_PART                                       ? c.def_gem
                               : i >= BOSS7_FIRST_HAND_PART && i <= BOSS7_LAST_HAND_PART ? c.def_hand
                                                                                         : c.def_plain;
            EXPECT_FLOAT_EQ(part(boss, i).status.def, want) << "part " << i;
        }
        EXPECT_FLOAT_EQ(part(boss, BOSS7_CORE_PART).status.resist[3], 0.5f);
        EXPECT_FLOAT_EQ(part(boss, BOSS7_GEM_PART).status.resist[1], 0.0f);
        remove_boss(boss);
    }
}

// With the Star Blade the sword (element 3) hurts only the core, by half, and magic (element 1)
// the gem in full; a blow that does nothing sets no hit flag.
TEST_F(GoBoss7Test, AfterInitTheSwordHurtsOnlyTheCoreAndMagicTheGem)
{
    const struct {
        std::size_t part;
        std::uint8_t element;
        float share;
    } cases[] = {{BOSS7_GEM_PART, 1, 1.0f},
                 {3, 3, 0.0f},
                 {29, 3, 0.0f},
                 {BOSS7_CORE_PART, 3, 0.5f},
                 {BOSS7_CORE_PART, 1, 0.0f}};
    play_flag(GF_WEAPON) = ITEM_STAR_BLADE;
    GoBoss7& boss = make();
    std::uint32_t attack_id = 0x01000000;
    float full = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + " " + std::to_string(c.element));
        GoXx& struck = part(boss, c.part);
        struck.status.def = 0.0f;
        const float hp = struck.status.hp;
        boss.hit_flags = 0;
        g_player->status.atk = 200.0f;
        combat_init_attack(*g_player, 1, COMBAT_SIDE_PLAYER, 30, 0.0f, 1.0f, 0.5f, ++attack_id, 0, 0,
                           c.element);
        combat_hit_object(struck, *g_player, true);
        const float taken = hp - struck.status.hp;
        if (full == 0.0f) full = taken; // the first case is the unresisted blow
        ASSERT_GT(full, 10.0f);
        EXPECT_NEAR(taken, full * c.share, 1.0f);
        EXPECT_EQ(boss.hit_flags, c.share > 0.0f ? BOSS7_PART_HIT : 0u);
    }
}

TEST_F(GoBoss7Test, BothRenderTargetsArePublishedAndNoneWithoutShadows)
{
    GoBoss7& boss = make();
    ASSERT_NE(boss.render_texture.texture, nullptr);
    ASSERT_NE(boss.side_target.texture, nullptr);
    EXPECT_EQ(g_tri_batches[GFX_RENDER_TEXTURE_BATCH].texture, boss.render_texture.texture);
    EXPECT_EQ(g_tri_batches[GFX_SECOND_RENDER_TEXTURE_BATCH].texture, boss.side_target.texture);
    // A device reset makes both again and publishes them again.
    boss.ReleaseDeviceObjects();
    EXPECT_EQ(boss.side_target.texture, nullptr);
    boss.RestoreDeviceObjects();
    ASSERT_NE(boss.side_target.texture, nullptr);
    EXPECT_EQ(g_tri_batches[GFX_SECOND_RENDER_TEXTURE_BATCH].texture, boss.side_target.texture);
    EXPECT_EQ(g_tri_batches[GFX_RENDER_TEXTURE_BATCH].texture, boss.render_texture.texture);
    remove_boss(boss);
    g_render_texture_options.render_shadow = false;
    GoBoss7& plain = make();
    EXPECT_EQ(plain.render_texture.texture, nullptr);
    EXPECT_EQ(plain.side_target.texture, nullptr);
}

// The bench holds no flame frames: every slot stays empty and nothing fails.
TEST_F(GoBoss7Test, MissingFlameFramesLeaveTheirSlotsEmpty)
{
    GoBoss7& boss = make();
    for (IDirect3DTexture8* frame : boss.shared.emitter_frames)
        EXPECT_EQ(frame, nullptr);
}

// Every create command places the boss, and with it its home and the hands' frame.
TEST_F(GoBoss7Test, EveryCreateCommandSetsHomeAndTheHandsPosition)
{
    GoBoss7& boss = make();
    expect_near(boss.home, BOSS7_BENCH_HOME);
    expect_near(boss.side_position, BOSS7_BENCH_HOME);
    command({BOSS_CMD_CREATE, 1.0f, 2.0f, 3.0f});
    expect_near(boss.home, {1.0f, 2.0f, 3.0f});
    expect_near(boss.side_position, {1.0f, 2.0f, 3.0f});
}

// ---- The update -------------------------------------------------------------------------------------
// At 0.8 or less the giant's alpha freezes all three bodies, the hands at full alpha too.
TEST_F(GoBoss7Test, TheGiantsAlphaFreezesAllThreeBodies)
{
    const struct {
        float alpha;
        bool moves;
    } cases[] = {{0.8f, false}, {0.81f, true}};
    GoBoss7& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        boss.alpha = c.alpha;
        boss.control.alpha_rate = 0.0f;
        for (std::int32_t b = 0; b < 3; ++b)
            model_anim_set_time(boss.bodies[b]->instance, 10.0f);
        run();
        for (std::int32_t b = 0; b < 3; ++b)
            EXPECT_EQ(boss.bodies[b]->instance.time != 10.0f, c.moves) << "body " << b;
    }
}

namespace {

// The think runs after body 0's advance and before the hands': what it sees of each body's time.
float g_seen_times[3];
void seeing_think(GoBoss& boss)
{
    for (std::int32_t b = 0; b < 3; ++b)
        g_seen_times[b] = boss.bodies[b]->instance.time;
    boss7_think(boss);
}

} // namespace

TEST_F(GoBoss7Test, TheThinkSeesBodyZeroAdvancedAndTheHandsNotYet)
{
    std::vector<BossClass> rows(boss_game_classes().begin(), boss_game_classes().end());
    for (BossClass& row : rows)
        if (row.info.class_code == GO_CLASS_BOSS7) row.hooks.think = seeing_think;
    const BossClassesScope scope(rows);
    GoBoss7& boss = make();
    for (std::int32_t b = 0; b < 3; ++b)
        model_anim_set_time(boss.bodies[b]->instance, 10.0f);
    run();
    EXPECT_GT(g_seen_times[0], 10.0f);
    EXPECT_FLOAT_EQ(g_seen_times[1], 10.0f);
    EXPECT_FLOAT_EQ(g_seen_times[2], 10.0f);
    EXPECT_GT(boss.sides[0].instance.time, 10.0f);
    EXPECT_GT(boss.sides[1].instance.time, 10.0f);
}

// The script's block 1 fades and turns the hands; blocks 1 and 2 play their ranges in script mode,
// each after its hand's advance.
TEST_F(GoBoss7Test, TheHandsFollowTheirOwnBlocks)
{
    GoBoss7& boss = make();
    boss.control.mode = 1;
    boss.body_controls[0] = {
        .anim = 3, .alpha_rate = 1.0f, .alpha_target = 0.25f, .yaw_target = 0.5f, .turn_speed = 0.1f};
    boss.body_controls[1].anim = 4;
    run();
    EXPECT_FLOAT_EQ(boss.side_alpha, 0.25f);
    EXPECT_NEAR(boss.side_yaw, 0.1f, 1e-5f);
    EXPECT_EQ(boss.sides[0].state, 3);
    EXPECT_EQ(boss.sides[1].state, 4);
    // Each hand advances before its block starts the range, so the range waits at its first frame.
    EXPECT_FLOAT_EQ(boss.sides[0].instance.time, boss.sides[0].instance.range_start);
    EXPECT_FLOAT_EQ(boss.sides[1].instance.time, boss.sides[1].instance.range_start);
    EXPECT_FLOAT_EQ(boss.alpha, 1.0f); // block 0's rate is 0
}

// The mover speeds up by its acceleration to its maximum and stops once a step began within its
// radius; on its target it does not move.
TEST(GoBoss7Mover, SpeedsUpAndStopsWhenAStepBeginsWithinItsRadius)
{
    const struct {
        const char* name;
        D3DXVECTOR3 from;
        BossMover mover;
        D3DXVECTOR3 to;
        float extra;
        bool stopped;
    } cases[] = {
        {"accelerates", {0, 0, 0}, {{10, 0, 0}, 1.0f, 0.1f, 0.5f, 0.05f, 0.0f}, {0.15f, 0, 0}, 0.05f, false},
        {"at its maximum", {0, 0, 0}, {{10, 0, 0}, 1.0f, 0.1f, 0.5f, 0.05f, 0.4f}, {0.5f, 0, 0}, 0.4f, false},
        {"within: the last step",
         {0.5f, 0, 0},
         {{1, 0, 0}, 1.0f, 0.2f, 0.5f, 0.0f, 0.0f},
         {0.7f, 0, 0},
         0,
         true},
        {"steps past without stopping",
         {0, 0, 0},
         {{1.2f, 0, 0}, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f},
         {0.5f, 0, 0},
         0,
         false},
        {"on its target", {1, 2, 3}, {{1, 2, 3}, 0.5f, 0.2f, 0.5f, 0.0f, 0.0f}, {1, 2, 3}, 0, true},
        {"stopped", {0, 0, 0}, {{5, 0, 0}, 0.0f, 0.2f, 0.5f, 0.0f, 0.0f}, {0, 0, 0}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BossMover mover = c.mover;
        D3DXVECTOR3 at = c.from;
        boss7_mover_step(mover, at, 1.0f);
        expect_near(at, c.to);
        EXPECT_FLOAT_EQ(mover.extra_speed, c.extra);
        EXPECT_EQ(mover.stop_radius == 0.0f, c.stopped);
    }
}

// The parts' damage reaches HP as one sum unless ignored; the floor raises HP below 1,000 back to
// it while the phase is below 3.
TEST_F(GoBoss7Test, DamageAndTheHpFloor)
{
    const struct {
        const char* name;
        std::uint32_t phase;
        std::uint8_t floor, ignored;
        float hp, damage, want_hp, want_since;
    } cases[] = {
        {"floor off: to 0", BOSS7_PHASE_FIRST, 0, 0, 1200.0f, 1500.0f, 0.0f, 1500.0f},
        {"below 1 is 0", BOSS7_PHASE_FIRST, 0, 0, 100.0f, 99.5f, 0.0f, 99.5f},
        {"floor: held at 1,000", BOSS7_PHASE_SECOND, 1, 0, 1200.0f, 700.0f, 1000.0f, 700.0f},
        {"floor: 0 raised", BOSS7_PHASE_SECOND, 1, 0, 0.0f, 0.0f, 1000.0f, 0.0f},
        {"floor: 500 raised", BOSS7_PHASE_FINAL, 1, 0, 500.0f, 0.0f, 1000.0f, 0.0f},
        {"floor: phase 3 not", BOSS7_PHASE_FINAL + 1, 1, 0, 500.0f, 0.0f, 500.0f, 0.0f},
        {"ignored", BOSS7_PHASE_SECOND, 0, 1, 1200.0f, 700.0f, 1200.0f, 0.0f},
    };
    GoBoss7& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boss.phase = c.phase;
        boss.hp_floor = c.floor;
        boss.damage_ignored = c.ignored;
        boss.status.hp = c.hp;
        boss.damage_since = 0.0f;
        hooks().take_damage(boss, c.damage);
        hook(hooks().after_damage, boss);
        EXPECT_FLOAT_EQ(boss.status.hp, c.want_hp);
        EXPECT_FLOAT_EQ(boss.damage_since, c.want_since);
    }
}

// A hit on a part during a tick reaches HP at the next whole tick; the hit flag lasts the tick.
TEST_F(GoBoss7Test, PartDamageLandsOnTheWholeTickAndTheHitFlagEndsWithIt)
{
    GoBoss7& boss = make();
    const float hp = boss.status.hp;
    part(boss, BOSS7_CORE_PART).area<HitChain>().damage_taken = 40.0f;
    boss.hit_flags = BOSS7_PART_HIT;
    run_fraction(0.5f);
    EXPECT_FLOAT_EQ(boss.status.hp, hp);
    EXPECT_EQ(boss.hit_flags, BOSS7_PART_HIT);
    const std::uint32_t ticks = boss.tick_count;
    run();
    EXPECT_FLOAT_EQ(boss.status.hp, hp - 40.0f);
    EXPECT_FLOAT_EQ(boss.damage_since, 40.0f);
    EXPECT_EQ(boss.hit_flags, 0u);
    EXPECT_EQ(boss.tick_count, ticks + 1);
}

// In the last arena the hands' spheres, and so their parts, lie far out of reach.
TEST_F(GoBoss7LastArenaTest, TheHandsArePutOutOfReach)
{
    GoBoss7& boss = make();
    run();
    for (const BossBody& side : boss.sides)
        for (std::uint32_t i = 0; i < side.shapes.count; ++i)
            expect_near(side.shapes.at(i)->centre, {99999.0f, 99999.0f, 99999.0f});
    for (std::size_t i = BOSS7_FIRST_HAND_PART; i <= BOSS7_LAST_HAND_PART; ++i)
        EXPECT_FLOAT_EQ(matrix_position(part(boss, i).world).x, 99999.0f) << "part " << i;
    EXPECT_LT(matrix_position(part(boss, 0).world).x, 100.0f);
}

// On the demo's models the hero is pushed out of each body's chain where its range places it:
// away from the sphere it stands in, its own push stopped.
TEST_F(GoBoss7Test, TheHeroIsPushedOutOfEachBodysChain)
{
    GoBoss7& boss = make();
    run(1);
    for (std::uint8_t b = 0; b < 3; ++b) {
        SCOPED_TRACE("body " + std::to_string(b));
        const BossShapes& chain = boss.bodies[b]->shapes;
        ASSERT_GT(chain.count, 0u);
        const D3DXVECTOR3 sphere = chain.at(chain.count - 1)->centre;
        hero().hit_shape.centre = sphere + D3DXVECTOR3(0.3f, 0.0f, 0.0f);
        hero().bump_velocity = D3DXVECTOR3();
        hero().push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.1f);
        combat_tick_hit_once_list(hero());
        actor_resolve_body_collisions(hero());
        EXPECT_GT(hero().bump_velocity.x, std::fabs(hero().bump_velocity.z)) << "away from the sphere";
        EXPECT_EQ(hero().push_velocity.z, 0.0f);
    }
}

// The push-out is handed each body's chain once, by its head: it walks the chain itself.
TEST_F(GoBoss7Test, ThePushOutIsHandedEachBodysChainOnceByItsHead)
{
    GoBoss7& boss = make();
    run(1);
    std::vector<const HitShape*> visited;
    boss.VisitSolidShapes(
        [](const HitShape& shape, void* user) {
            static_cast<std::vector<const HitShape*>*>(user)->push_back(&shape);
        },
        &visited);
    const std::vector<const HitShape*> heads = {boss.bodies[0]->shapes.first, boss.bodies[1]->shapes.first,
                                                boss.bodies[2]->shapes.first};
    EXPECT_EQ(visited, heads);
}

// The hero set beside every sphere of the three chains, just inside, at and just outside its
// reach, is bumped exactly where one of the spheres alone meets it: away from the first sphere
// met in body and chain order.
TEST_F(GoBoss7Test, AHeroBesideAnySphereIsBumpedAsByThatSphereAlone)
{
    GoBoss7& boss = make();
    run(1);
    const float reaches[] = {0.5f, 0.99f, 1.01f, 1.5f};
    const float m = 0.025f; // the least bump: the hero stands still
    int bumped = 0;
    int missed = 0;
    for (std::uint8_t b = 0; b < 3; ++b) {
        const BossShapes& chain = boss.bodies[b]->shapes;
        for (std::uint32_t i = 0; i < chain.count; ++i)
            for (const float reach : reaches) {
                SCOPED_TRACE("body " + std::to_string(b) + " sphere " + std::to_string(i) + " reach " +
                             std::to_string(reach));
                const HitShape& sphere = *chain.at(i);
                const float apart = reach * (sphere.radius + hero().hit_shape.radius);
                hero().hit_shape.centre =
                    D3DXVECTOR3(sphere.centre) + D3DXVECTOR3(apart * 0.6f, 0.0f, apart * 0.8f);
                hero().move_speed = 0.0f;
                hero().bump_velocity = D3DXVECTOR3();
                combat_tick_hit_once_list(hero());
                actor_resolve_body_collisions(hero());

                std::optional<float> angle;
                for (std::uint8_t c = 0; c < 3 && !angle; ++c) {
                    const BossShapes& other = boss.bodies[c]->shapes;
                    for (std::uint32_t j = 0; j < other.count && !angle; ++j) {
                        HitShape alone = *other.at(j);
                        alone.next = nullptr;
                        HitResult result{};
                        if (combat_test_hit_shapes(result, hero().hit_shape, alone)) angle = result.angle;
                    }
                }
                if (!angle) {
                    ++missed;
                    EXPECT_EQ(hero().bump_velocity, D3DXVECTOR3());
                    continue;
                }
                ++bumped;
                const int step = math_heading_index(*angle);
                expect_near(hero().bump_velocity,
                            {-math_table_cos(step) * m, 0.0f, -math_table_sin(step) * m});
            }
    }
    EXPECT_GT(bumped, 0);
    EXPECT_GT(missed, 0);
}

// The bursts run over the three chains with one flag per index: an index bursts on one body only.
TEST_F(GoBoss7Test, TheBurstsShareTheirFlagsOverTheThreeChains)
{
    GoBoss7& boss = make();
    boss.status.hp = 0.0f;
    boss.defeat_fading = 1;
    std::fill(std::begin(boss.exploded), std::end(boss.exploded), std::uint8_t{0});
    for (int i = 0; i < 400; ++i)
        hook(hooks().death, boss);
    for (std::size_t i = 0; i < std::size(boss.exploded); ++i)
        EXPECT_LE(boss.exploded[i], i < 36 ? 1 : 0) << "index " << i;
    EXPECT_GT(std::count(std::begin(boss.exploded), std::end(boss.exploded), 1), 30);
}

// ---- Drawing ------------------------------------------------------------------------------------------
// Each item by its own alpha: opaque in row 6, faded in row 11; none while its alpha is 0; both in
// row 11 while the pre-pass is asked for.
TEST_F(GoBoss7Test, TheGiantAndTheHandsQueueByTheirOwnAlphas)
{
    const struct {
        float alpha, side_alpha;
        std::uint8_t prepass;
        std::size_t opaque, faded;
    } cases[] = {{1.0f, 1.0f, 0, 2, 0},
                 {1.0f, 0.5f, 0, 1, 1},
                 {0.5f, 0.0f, 0, 0, 1},
                 {0.0f, 1.0f, 0, 1, 0},
                 {1.0f, 1.0f, 1, 0, 2}};
    GoBoss7& boss = make();
    view_from({0.0f, 5.0f, -10.0f}, BOSS7_BENCH_HOME);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + " " + std::to_string(c.side_alpha) + " pre-pass " +
                     std::to_string(c.prepass));
        boss.alpha = c.alpha;
        boss.side_alpha = c.side_alpha;
        g_play_state.prepass_request = c.prepass;
        queue_step(boss);
        EXPECT_EQ(boss_items(boss, 6).size(), c.opaque);
        EXPECT_EQ(boss_items(boss, 11).size(), c.faded);
    }
    g_play_state.prepass_request = 0;
}

// The giant's shadow model goes into the first target, the hands' two into the second.
TEST_F(GoBoss7Test, EachTargetReceivesItsBodiesShadows)
{
    GoBoss7& boss = make();
    view_from({0.0f, 5.0f, -10.0f}, BOSS7_BENCH_HOME);
    queue_step(boss);
    const auto targets = target_selections();
    EXPECT_NE(std::find(targets.begin(), targets.end(), boss.render_texture.surface), targets.end());
    EXPECT_NE(std::find(targets.begin(), targets.end(), boss.side_target.surface), targets.end());
    EXPECT_GT(draws_into(boss.render_texture.surface), 0u);
    EXPECT_GT(draws_into(boss.side_target.surface), draws_into(boss.render_texture.surface));
    EXPECT_FALSE(batch_vertices(GFX_RENDER_TEXTURE_BATCH).empty());
    EXPECT_FALSE(batch_vertices(GFX_SECOND_RENDER_TEXTURE_BATCH).empty());
}

// The hands' item draws both hands; in the last arena nothing, while the giant is drawn in both.
TEST_F(GoBoss7Test, TheHandsAreDrawnOnlyInTheFirstArena)
{
    GoBoss7& boss = make();
    d3d8_seam_log_draws(true);
    g_d3d_device->BeginScene();
    const std::size_t before = d3d8_seam_draws().size();
    boss7_draw_sides(nullptr, &boss);
    EXPECT_GE(d3d8_seam_draws().size(), before + 2);
    boss.second_arena = 1;
    const std::size_t hands_hidden = d3d8_seam_draws().size();
    boss7_draw_sides(nullptr, &boss);
    EXPECT_EQ(d3d8_seam_draws().size(), hands_hidden);
    boss_draw(nullptr, &boss);
    EXPECT_GT(d3d8_seam_draws().size(), hands_hidden);
    g_d3d_device->EndScene();
}

namespace {

// The vertex shaders of the draws the call makes, in order; the sphere-mapping bit 0x100 selects
// other shaders for the giant's and the hands' meshes.
template <class Draw> std::vector<DWORD> shaders_of(Draw draw)
{
    const std::size_t before = d3d8_seam_draws().size();
    draw();
    std::vector<DWORD> shaders;
    for (std::size_t i = before; i < d3d8_seam_draws().size(); ++i)
        shaders.push_back(d3d8_seam_draws()[i].state.vertex_shader);
    return shaders;
}

std::array<float, 4> c23_of(const D3DDeviceState& state)
{
    const auto& value = state.vs_constants[VSC_GLOW];
    return {value[0], value[1], value[2], value[3]};
}

} // namespace

// The giant and the hands are drawn with the row's flags by the bump setting, 0x300 or 0x100;
// in the last arena the giant without the sphere bit, 0x200 or 0 (the hands are not drawn there).
TEST_F(GoBoss7Test, TheDrawFlagsByTheBumpSettingAndTheArena)
{
    const struct {
        std::uint8_t bump, second_arena;
        std::uint32_t flags, other;
    } cases[] = {{1, 0, 0x300, 0x200}, {0, 0, 0x100, 0}, {1, 1, 0x200, 0x300}, {0, 1, 0, 0x100}};
    GoBoss7& boss = make();
    d3d8_seam_log_draws(true);
    g_d3d_device->BeginScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bump) + " arena " + std::to_string(c.second_arena));
        g_dp3_bump = c.bump;
        boss.second_arena = c.second_arena;
        const auto giant = [&](std::uint32_t flags) {
            return shaders_of([&] { boss_draw_model(*boss.models[0], 1.0f, flags); });
        };
        const std::vector<DWORD> drawn = shaders_of([&] { boss_draw(nullptr, &boss); });
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn, giant(c.flags));
        EXPECT_NE(drawn, giant(c.other)) << "the sphere bit shows in the shaders";
        const std::vector<DWORD> hands = shaders_of([&] { boss7_draw_sides(nullptr, &boss); });
        if (c.second_arena) {
            EXPECT_TRUE(hands.empty());
            continue;
        }
        const auto both_hands = [&](std::uint32_t flags) {
            return shaders_of([&] {
                boss_draw_model(*boss.models[1], 1.0f, flags);
                boss_draw_model(*boss.models[2], 1.0f, flags);
            });
        };
        EXPECT_EQ(hands, both_hands(c.flags));
        EXPECT_NE(hands, both_hands(c.other));
    }
    g_d3d_device->EndScene();
    g_dp3_bump = 0;
}

// Both items draw under constant 23 set from the flash and clear it after: a hit's 1.65 gives the
// full glow colour (an intensity above 1 loses 0.65); without a flash they leave it as it was.
TEST_F(GoBoss7Test, BothItemsDrawUnderTheFlashAndClearItAfter)
{
    constexpr float k_hit_flash = 1.65f, k_before = 7.0f;
    const std::array<float, 4> flashed = {0.20980392f, 0.10784314f, 0.037254903f, 0.5f};
    const std::array<float, 4> untouched = {k_before, k_before, k_before, k_before};
    GoBoss7& boss = make();
    d3d8_seam_log_draws(true);
    g_d3d_device->BeginScene();
    const struct {
        const char* name;
        void (*draw)(RenderQueueItem*, void*);
    } items[] = {{"the giant", boss_draw}, {"the hands", boss7_draw_sides}};
    for (const auto& item : items) {
        for (const float flash : {k_hit_flash, 0.0f}) {
            SCOPED_TRACE(std::string(item.name) + " flash " + std::to_string(flash));
            renderer_set_vs_constant23_uniform(k_before);
            boss.flash = flash;
            const std::size_t before = d3d8_seam_draws().size();
            item.draw(nullptr, &boss);
            ASSERT_GT(d3d8_seam_draws().size(), before);
            for (std::size_t i = before; i < d3d8_seam_draws().size(); ++i)
                for (std::size_t k = 0; k < 4; ++k)
                    EXPECT_FLOAT_EQ(c23_of(d3d8_seam_draws()[i].state)[k], flash ? flashed[k] : untouched[k]);
            const std::array<float, 4> after = c23_of(d3d8_device_state(*g_d3d_device));
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(after[k], flash ? 0.0f : untouched[k]) << k;
        }
    }
    g_d3d_device->EndScene();
}

namespace {

// The square a projected decal was laid as, read back from its vertices' texture coordinates:
// u = (x - centre x + half side) / (2 x half side), and so for v along z.
struct DecalSquare {
    float half_side = 0.0f;
    float x = 0.0f, z = 0.0f;
};

std::optional<DecalSquare> decal_square(std::span<const BatchVertex> vertices)
{
    for (std::size_t t = 0; t + 2 < vertices.size(); t += 3)
        for (std::size_t i = t; i < t + 2; ++i)
            for (std::size_t j = i + 1; j < t + 3; ++j) {
                const BatchVertex& a = vertices[i];
                const BatchVertex& b = vertices[j];
                if (a.x == b.x || a.z == b.z) continue;
                const float half = (a.x - b.x) / (2.0f * (a.u - b.u));
                return DecalSquare{half, a.x + half - 2.0f * half * a.u, a.z + half - 2.0f * half * a.v};
            }
    return std::nullopt;
}

} // namespace

// The giant's shadow lies in batch 4 as a square of half side 18 under it at 88 x its alpha; the
// hands' in batch 10 under their frame 1.5 behind it, 0.1 above the floor (so 0.9 of 88 x their
// alpha on it). Without targets neither is laid, and no blob stands in.
TEST_F(GoBoss7Test, TheShadowDecalsLieUnderTheGiantAndBehindTheHands)
{
    GoBoss7& boss = make();
    view_from({0.0f, 5.0f, -10.0f}, BOSS7_BENCH_HOME);
    boss.alpha = 0.5f;
    boss.side_alpha = 0.25f;
    boss.side_position = {2.0f, 0.0f, 12.0f};
    queue_step(boss);
    const struct {
        int batch;
        float x, z;
        std::uint32_t grey;
    } decals[] = {{GFX_RENDER_TEXTURE_BATCH, BOSS7_BENCH_HOME.x, BOSS7_BENCH_HOME.z, 44},
                  {GFX_SECOND_RENDER_TEXTURE_BATCH, 2.0f, 13.5f, 19}};
    for (const auto& decal : decals) {
        SCOPED_TRACE(decal.batch);
        const std::optional<DecalSquare> square = decal_square(batch_vertices(decal.batch));
        ASSERT_TRUE(square.has_value());
        EXPECT_NEAR(square->half_side, 18.0f, 1e-3f);
        EXPECT_NEAR(square->x, decal.x, 1e-3f);
        EXPECT_NEAR(square->z, decal.z, 1e-3f);
        EXPECT_EQ(grey_bytes(batch_vertices(decal.batch), 0.0f), std::set<std::uint32_t>{decal.grey});
    }
    EXPECT_TRUE(batch_vertices(3).empty()) << "no blob";
    remove_boss(boss);

    g_render_texture_options.render_shadow = false;
    GoBoss7& plain = make();
    view_from({0.0f, 5.0f, -10.0f}, BOSS7_BENCH_HOME);
    queue_step(plain);
    EXPECT_FALSE(boss_items(plain, 6).empty()) << "in view";
    EXPECT_TRUE(batch_vertices(GFX_RENDER_TEXTURE_BATCH).empty());
    EXPECT_TRUE(batch_vertices(GFX_SECOND_RENDER_TEXTURE_BATCH).empty());
    EXPECT_TRUE(batch_vertices(3).empty()) << "no blob in their place";
}

TEST_F(GoBoss7Test, NothingIsQueuedOutOfView)
{
    GoBoss7& boss = make();
    view_from({0.0f, 5.0f, 40.0f}, {0.0f, 5.0f, 80.0f});
    queue_step(boss);
    EXPECT_TRUE(boss_items(boss, 6).empty());
    EXPECT_TRUE(boss_items(boss, 11).empty());
    EXPECT_TRUE(batch_vertices(GFX_SECOND_RENDER_TEXTURE_BATCH).empty());
}

// The kill and the sweeps leave no part of the boss behind: the boss's end kills its parts, the
// next sweep frees them.
TEST_F(GoBoss7Test, TheKillLeavesNoPartBehind)
{
    GoBoss7& boss = make();
    std::vector<GoXx*> parts;
    for (const ObjHandle<GoXx>& slot : boss.part_slots)
        parts.push_back(slot.get());
    command({BOSS_CMD_KILL});
    obj_sweep_dead();
    obj_sweep_dead();
    EXPECT_EQ(g_pool_boss7.count, 0);
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i)
        EXPECT_EQ(std::find(parts.begin(), parts.end(), static_cast<GoXx*>(g_pool_xx.active[i])),
                  parts.end());
}
