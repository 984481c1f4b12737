#include "core/errors.h"
#include "core/maths.h"
#include "doubles/boss5_bench.h"
#include "doubles/boss_classes_scope.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_rules.h"
#include "lib/demo_boss5.h"
#include "lowlv/audio/audio_fixture.h"
#include "object/actor/go_actor.h"
#include "object/boss/boss_command.h"
#include "object/boss/go_boss5_local.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_other_sword = 3;

void expect_near(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The faded-out sound groups the audio thread was asked for, in order.
std::vector<std::int32_t> faded_sounds()
{
    std::vector<std::int32_t> ids;
    for (const AudioCommand& command : posted_commands())
        if (command.type == AUDIO_CMD_GROUP_FADE_OUT) ids.push_back(static_cast<std::int32_t>(command.target));
    return ids;
}

// Every map mesh but the boss's own switched off while it lives, so that a world query meets only
// what the boss made.
class OnlyTheBossMeshes {
public:
    explicit OnlyTheBossMeshes(const GoBoss5& boss)
    {
        for (std::int32_t i = 0; i < g_pool_mesh.count; ++i) {
            auto* mesh = static_cast<GoMesh*>(g_pool_mesh.active[i]);
            const bool own =
                std::any_of(std::begin(boss.objects), std::end(boss.objects),
                            [mesh](const ObjHandle<GoMesh>& slot) { return slot.get() == mesh; });
            if (own || !mesh->enabled) continue;
            mesh->enabled = 0;
            m_off.push_back(mesh);
        }
    }
    ~OnlyTheBossMeshes()
    {
        for (GoMesh* mesh : m_off)
            mesh->enabled = 1;
    }
    OnlyTheBossMeshes(const OnlyTheBossMeshes&) = delete;
    OnlyTheBossMeshes& operator=(const OnlyTheBossMeshes&) = delete;

private:
    std::vector<GoMesh*> m_off;
};

class GoBoss5FewPointsTest : public GoBoss5Test {
protected:
    BossModelVariant variant() const override { return BossModelVariant::few_points; }
};

} // namespace

// ---- Init -------------------------------------------------------------------------------------------
// Normal and every other setting + 9 ATK and + 8 DEF; Easy (on Normal) + 7 and + 4 after its cut of
// min(retries - 10, 50) from the eleventh retry, none in a time attack.
TEST_F(GoBoss5Test, TheStatusFollowsEasyAndTheRetries)
{
    const BossEasyCut cases[] = {{0, 0, 0, 0, 9.0f, 8.0f},   {0, 0, 0, 70, 9.0f, 8.0f},
                                 {0, 1, 0, 10, 7.0f, 4.0f},  {0, 1, 0, 11, 6.0f, 3.0f},
                                 {0, 1, 0, 70, -43.0f, -46.0f}, {0, 1, 1, 70, 7.0f, 4.0f}};
    expect_easy_cuts(cases, []() -> GoBoss& {
        GoBoss5& boss = make();
        EXPECT_EQ(boss.small_arena, 0);
        return boss;
    });
}

TEST_F(GoBoss5SmallArenaTest, TheSmallArenaAddsThirtyToTheAttack)
{
    const BossEasyCut cases[] = {{0, 0, 0, 0, 39.0f, 8.0f}, {0, 1, 0, 11, 36.0f, 3.0f}};
    expect_easy_cuts(cases, []() -> GoBoss& {
        GoBoss5& boss = make();
        EXPECT_EQ(boss.small_arena, 1);
        return boss;
    });
}

// Shape 70, the core, is 2.1 wide; the weak point on it opens to the Star Blade alone.
TEST_F(GoBoss5Test, InitWidensTheCoreAndShieldsTheWeakPointFromAnyOtherSword)
{
    const struct {
        std::int32_t weapon;
        std::array<float, 4> resist;
        float factor;
        bool def_999;
    } cases[] = {{ITEM_STAR_BLADE, {0.2f, 0.3f, 0.3f, 0.0f}, 1.0f, false},
                 {k_other_sword, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weapon);
        play_flag(GF_WEAPON) = c.weapon;
        GoBoss5& boss = make();
        ASSERT_EQ(boss.body.shapes.count, DEMO_BOSS5_POINTS);
        EXPECT_FLOAT_EQ(boss.body.shapes.at(70)->radius, 2.1f);
        EXPECT_FLOAT_EQ(boss.body.shapes.at(71)->radius, boss.models[0]->points[71].radius);
        GoXx* part = boss.part_slots[0].get();
        ASSERT_NE(part, nullptr);
        const HitChain& chain = part->area<HitChain>();
        EXPECT_EQ(chain.owner_kind, 4);
        EXPECT_EQ(chain.node_count, 11u);
        EXPECT_EQ(chain.notify, 1);
        EXPECT_EQ(part->status.def, c.def_999 ? 999.0f : boss.status.def);
        EXPECT_FLOAT_EQ(part->attack.attack_factor, c.factor);
        for (std::size_t e = 0; e < 4; ++e)
            EXPECT_FLOAT_EQ(part->status.resist[e], c.resist[e]) << e;
        for (std::size_t slot = 1; slot < 4; ++slot)
            EXPECT_EQ(boss.part_slots[slot].get(), nullptr);
        EXPECT_EQ(boss.next_state, BOSS5_NONE);
        EXPECT_EQ(boss.next_pattern, BOSS5_NONE);
        EXPECT_EQ(boss.legs_active, 1);
        EXPECT_EQ(boss.effect_scale, 1.0f);
        EXPECT_EQ(boss.phase, BOSS5_PHASE_NOT_BEGUN);
        EXPECT_EQ(boss.body.state, 0);
        remove_boss(boss);
    }
}

// The legs stand unseen at the origin as hit cylinders without their collision sets; the wall
// pieces wait far away, invisible, until the defeat.
TEST_F(GoBoss5Test, InitPlacesTheLegCylindersAndTheWallPieces)
{
    GoBoss5& boss = make({3.0f, 0.0f, 4.0f});
    const D3DXVECTOR3 origin, rest(1000.0f, -1000.0f, 1000.0f);
    const struct {
        std::size_t slot;
        const char* path;
        D3DXVECTOR3 at;
        float scale, radius, half;
        std::array<float, 4> resist;
        float hp, alpha, target, rate;
    } rows[] = {
        {BOSS5_LEG_0, BOSS4_LEG_MODEL, origin, 0.0f, 6.0f, 7.0f, {0, 1, 1, 0}, 1.0f, 0.01f, 1.0f, 1.0f / 30.0f},
        {BOSS5_LEG_3, BOSS4_LEG_MODEL, origin, 0.0f, 6.0f, 7.0f, {1, 0, 0, 1}, 1.0f, 0.01f, 1.0f, 1.0f / 30.0f},
        {BOSS5_WALL_1, DEMO_BOSS5_WALL_MODELS[0], rest, 1.0f, 0.0f, 0.0f, {1, 1, 1, 1}, 0.0f, 0.0f, 0.0f, 1.0f / 90.0f},
        {BOSS5_WALL_2, DEMO_BOSS5_WALL_MODELS[1], rest, 1.0f, 0.0f, 0.0f, {1, 1, 1, 1}, 0.0f, 0.0f, 0.0f, 1.0f / 90.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slot);
        ASSERT_NE(boss.objects[row.slot].get(), nullptr);
        const GoMesh& mesh = object(boss, row.slot);
        EXPECT_STREQ(mesh.model_path, row.path);
        EXPECT_EQ(matrix_position(mesh.world), row.at);
        EXPECT_EQ(mesh.world._11, row.scale);
        EXPECT_EQ(mesh.world._22, row.scale);
        EXPECT_EQ(mesh.world._33, row.scale);
        EXPECT_EQ(mesh.hit_shape.cylinder, 1);
        EXPECT_EQ(mesh.hit_shape.radius, row.radius);
        EXPECT_EQ(mesh.hit_shape.half_height, row.half);
        EXPECT_EQ(mesh.hit_shape.class_bits, 0xA0u);
        EXPECT_EQ(mesh.hit_shape.target_mask, 0x29u);
        for (std::size_t e = 0; e < 4; ++e)
            EXPECT_EQ(mesh.status.resist[e], row.resist[e]) << e;
        EXPECT_EQ(mesh.status.hp, row.hp);
        EXPECT_EQ(mesh.status.max_hp, 1.0f);
        EXPECT_EQ(mesh.status.atk, 1.0f);
        EXPECT_EQ(mesh.status.def, 0.0f);
        EXPECT_EQ(mesh.status.no_minimum, 0);
        EXPECT_EQ(mesh.alpha, row.alpha);
        EXPECT_EQ(mesh.alpha_target, row.target);
        EXPECT_FLOAT_EQ(mesh.alpha_rate, row.rate);
        EXPECT_EQ(mesh.spin_speeds, D3DXVECTOR3());
        EXPECT_EQ(mesh.has_collision_a + mesh.has_collision_b + mesh.has_collision_c, 0);
    }
    for (std::size_t slot = 4; slot < 8; ++slot)
        EXPECT_EQ(boss.objects[slot].get(), nullptr);
}

// The legs, scaled to nothing at the origin, are there for their hit cylinders alone: with their
// collision sets off neither a ground probe nor a sphere swept through the origin meets them. The
// probe works in a mesh's own space, which for a leg is its last inverse from before its scaling:
// with set A left on (the leg model has one) the probe meets a leg's foot.
TEST_F(GoBoss5Test, TheLegsCollisionSetsAreOffSoNoWorldQueryMeetsThem)
{
    GoBoss5& boss = make({3.0f, 0.0f, 4.0f});
    const OnlyTheBossMeshes only_the_boss(boss);
    const auto probe_meets = [] {
        HitSegment probe;
        hit_segment_init_simple({0.0f, 2.0f, 0.0f}, {0.0f, -2.0f, 0.0f}, probe);
        return hit_segment_meshes_a(probe) ? static_cast<const GoMesh*>(g_pool_mesh.active[probe.mesh_index])
                                           : nullptr;
    };
    EXPECT_EQ(probe_meets(), nullptr);
    HitSphere sweep;
    hit_sphere_init({-0.3f, 0.3f, 0.0f}, {0.3f, 0.3f, 0.0f}, 0.5f, sweep);
    EXPECT_TRUE(hit_sphere_meshes_a(sweep)) << "the sphere's move left as it was";

    for (const std::size_t slot : {BOSS5_LEG_0, BOSS5_LEG_3})
        object(boss, slot).has_collision_a = 1;
    const GoMesh* met = probe_meets();
    EXPECT_TRUE(met == &object(boss, BOSS5_LEG_0) || met == &object(boss, BOSS5_LEG_3)) << "set A left on";
    for (const std::size_t slot : {BOSS5_LEG_0, BOSS5_LEG_3})
        object(boss, slot).has_collision_a = 0;
}

// With no mesh to be had the slots stay empty and every step that reads them skips them.
TEST_F(GoBoss5Test, AFullMeshPoolLeavesTheSlotsEmpty)
{
    std::vector<GoMesh*> fill;
    while (GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh))
        fill.push_back(mesh);
    play_flag(GF_WEAPON) = ITEM_STAR_BLADE;
    GoBoss5& boss = make();
    for (const ObjHandle<GoMesh>& slot : boss.objects)
        EXPECT_EQ(slot.get(), nullptr);
    run(5);
    EXPECT_EQ(boss.legs_active, 1) << "no leg to break";
    for (GoMesh* mesh : fill)
        go_kill(*mesh);
    obj_sweep_dead();
}

// A wall piece's model that cannot be loaded is fatal; nothing of the boss stays.
TEST_F(GoBoss5Test, AMissingWallModelIsFatalAndLeavesNothingBehind)
{
    const std::int32_t meshes = g_pool_mesh.count;
    add_file({std::string(DEMO_BOSS5_WALL_MODELS[1]) + ".z", {}});
    mount();
    try {
        make_boss({});
        ADD_FAILURE() << "the boss was made";
    } catch (const RuntimeError& error) {
        const std::string text = error.text;
        EXPECT_NE(text.find("g_brek02_end"), std::string::npos) << text;
    }
    EXPECT_EQ(g_pool_boss5.count, 0);
    obj_sweep_dead();
    EXPECT_EQ(g_pool_mesh.count, meshes) << "the legs and the first wall piece went with the boss";
}

// A body of 10 points has no core: the weak point's shapes keep their places and nothing breaks.
TEST_F(GoBoss5FewPointsTest, AModelWithoutTheCoreLeavesTheWeakPointWhereItIs)
{
    GoBoss5& boss = make();
    ASSERT_EQ(boss.body.shapes.count, 10u);
    GoXx* part = boss.part_slots[0].get();
    ASSERT_NE(part, nullptr);
    const D3DXVECTOR3 before = part->hit_shape.centre;
    run(3);
    EXPECT_EQ(part->hit_shape.centre, before);
    EXPECT_EQ(boss.phase, BOSS5_PHASE_FIRST) << "the fight runs on";
}

// ---- The camera -------------------------------------------------------------------------------------
// The boss at the origin, the hero d away along -z: the look-at point (its zoom 0) is the aim over
// the boss, the eye point below the hero; the phase sets distance, pitch and view angle.
TEST_F(GoBoss5Test, TheCameraFollowsTheDistanceByPhase)
{
    const struct {
        std::uint8_t phase;
        float d, distance, pitch, view;
    } cases[] = {
        {BOSS5_PHASE_FIRST, 0.0f, 27.0f, 14.0f, 35.0f},     {BOSS5_PHASE_FIRST, 13.0f, 28.3f, 21.8f, 35.0f},
        {BOSS5_PHASE_FIRST, 40.0f, 31.0f, 38.0f, 35.0f},    {BOSS5_PHASE_SECOND, 0.0f, 25.0f, 15.0f, 35.0f},
        {BOSS5_PHASE_SECOND, 13.0f, 25.0f, 20.2f, 38.9f},   {BOSS5_PHASE_SECOND, 40.0f, 25.0f, 31.0f, 47.0f},
        {BOSS5_PHASE_NOT_BEGUN, 13.0f, 28.3f, 21.8f, 35.0f}};
    GoBoss5& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        boss.phase = c.phase;
        boss.cam_zoom = 0;
        hero_to({0.0f, 0.0f, -c.d});
        hooks().every_call(boss);
        const BossCamera& camera = boss.camera;
        EXPECT_FLOAT_EQ(camera.distance, c.distance);
        EXPECT_NEAR(camera.pitch, c.pitch * MATH_DEGREE, 1e-5f);
        EXPECT_NEAR(camera.view_angle, c.view * MATH_DEGREE, 1e-5f);
        expect_near(D3DXVECTOR3(camera.eye), {0.0f, -c.d / 30.0f, -c.d});
        expect_near(D3DXVECTOR3(camera.target), {0.0f, (40.0f - c.d) / 10.0f, 0.0f});
    }
}

// The zoom rises toward 92 in the charge's start (then swings between 91 and 92) and falls
// elsewhere; it keeps that share of the old look-at point.
TEST_F(GoBoss5Test, TheCameraZoomHoldsTheLookAtPointInTheChargeStart)
{
    const struct {
        std::int32_t state;
        std::uint32_t zoom, after;
    } cases[] = {{12, 0, 1}, {12, 91, 92}, {12, 92, 91}, {0, 50, 49}, {0, 0, 0}};
    GoBoss5& boss = make();
    hero_to({0.0f, 0.0f, -10.0f});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.zoom));
        boss.body.state = c.state;
        boss.cam_zoom = c.zoom;
        boss.camera.target = {10.0f, 10.0f, 10.0f};
        hooks().every_call(boss);
        EXPECT_EQ(boss.cam_zoom, c.after);
        const float keep = static_cast<float>(c.after) / 100.0f;
        expect_near(D3DXVECTOR3(boss.camera.target),
                    D3DXVECTOR3(10.0f, 10.0f, 10.0f) * keep + D3DXVECTOR3(0.0f, 3.0f, 0.0f) * (1.0f - keep));
    }
}

// In the hold the camera looks from above the floor's middle toward the mouth, moving 5 % a call.
TEST_F(GoBoss5Test, TheHoldCameraDriftsTowardTheMouth)
{
    GoBoss5& boss = make({0.0f, 1000.0f, 0.0f});
    hero_to({0.0f, 1000.0f, 0.0f});
    boss.pattern = BOSS5_PATTERN_HOLD;
    boss.camera.target = {0.0f, 0.0f, 0.0f};
    model_instance_update(boss.body.instance, boss.world, boss.rotation);
    const D3DXVECTOR3 mouth = matrix_position(*model_find_node_matrix(*boss.models[0], "f_0006"));
    hooks().every_call(boss);
    expect_near(D3DXVECTOR3(boss.camera.eye), {0.0f, 2.0f, 0.0f});
    expect_near(D3DXVECTOR3(boss.camera.target), (mouth + D3DXVECTOR3(0.0f, 1.0f, 0.0f)) * 0.05f);
    EXPECT_EQ(boss.camera.distance, 20.0f);
    EXPECT_NEAR(boss.camera.pitch, 5.0f * MATH_DEGREE, 1e-6f);
    EXPECT_NEAR(boss.camera.view_angle, 35.0f * MATH_DEGREE, 1e-6f);
}

// The request stops once the story flag is set and keeps its values without a hero; it runs while
// the world is paused, and Init makes the first one.
TEST_F(GoBoss5Test, TheCameraRequestRunsPausedAndStopsWithTheFlagOrWithoutAHero)
{
    hero_to({0.0f, 0.0f, -15.0f});
    GoBoss5& boss = make();
    EXPECT_FLOAT_EQ(boss.camera.distance, 28.5f) << "Init's request";
    hero_to({0.0f, 0.0f, -5.0f});
    play_flag(GF_BOSS5_DEFEATED) = 1;
    hooks().every_call(boss);
    EXPECT_FLOAT_EQ(boss.camera.distance, 28.5f);
    play_flag(GF_BOSS5_DEFEATED) = 0;
    GoActor* hero = g_player;
    g_player = nullptr;
    hooks().every_call(boss);
    g_player = hero;
    EXPECT_FLOAT_EQ(boss.camera.distance, 28.5f);
    g_paused = 1;
    boss.Update();
    g_paused = 0;
    EXPECT_FLOAT_EQ(boss.camera.distance, 27.5f);
}

// ---- The frame --------------------------------------------------------------------------------------
TEST_F(GoBoss5Test, AFrozenAnimationDoesNotAdvance)
{
    GoBoss5& boss = make();
    for (const std::int32_t frozen : {0, 1}) {
        const float before = boss.body.instance.time;
        boss.anim_frozen = frozen;
        hook(hooks().advance, boss);
        EXPECT_EQ(boss.body.instance.time != before, frozen == 0) << frozen;
    }
}

// The move scales its velocity by the speed factor, ends once within the stop radius (the tick's
// step still taken) and lands on the target rather than pass it.
TEST_F(GoBoss5Test, TheMoveScalesByTheSpeedFactorAndNeverPassesItsTarget)
{
    const struct {
        const char* name;
        float velocity, target, radius, factor, at, radius_after;
    } cases[] = {{"factor 0", 0.5f, 5.0f, 1.0f, 0.0f, 0.0f, 1.0f},
                 {"scaled step", 0.5f, 5.0f, 1.0f, 0.5f, 0.25f, 1.0f},
                 {"within the radius", 0.2f, 0.5f, 1.0f, 1.0f, 0.2f, 0.0f},
                 {"onto the target", 2.0f, 1.0f, 0.1f, 1.0f, 1.0f, 0.1f},
                 {"no move", 0.5f, 5.0f, 0.0f, 1.0f, 0.0f, 0.0f}};
    GoBoss5& boss = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boss5_place(boss, {});
        boss.control.move_velocity = {0.0f, 0.0f, c.velocity};
        boss.control.move_target = {0.0f, 0.0f, c.target};
        boss.control.move_stop_radius = c.radius;
        boss.speed_factor = c.factor;
        hook(hooks().move, boss);
        EXPECT_FLOAT_EQ(boss5_position(boss).z, c.at);
        EXPECT_EQ(boss.control.move_stop_radius, c.radius_after);
    }
}

// The weak point opens only fully shown, outside the roar, the charge's start and the defeat, with
// the legs gone.
TEST_F(GoBoss5Test, TheWeakPointOpensOnlyWhenShownOutsideItsGuardedStatesWithoutLegs)
{
    const struct {
        float alpha;
        std::int32_t state;
        std::uint8_t legs;
        bool open;
    } cases[] = {{1.0f, 0, 0, true},    {0.99f, 0, 0, false}, {1.0f, 0, 1, false}, {1.0f, 7, 0, false},
                 {1.0f, 12, 0, false},  {1.0f, 14, 0, false}, {1.0f, 21, 0, false}, {1.0f, 22, 0, false},
                 {1.0f, 13, 0, true}};
    GoBoss5& boss = make();
    GoXx& part = *boss.part_slots[0].get();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + " " + std::to_string(c.state) + " " + std::to_string(c.legs));
        boss.alpha = c.alpha;
        boss.body.state = c.state;
        boss.legs_active = c.legs;
        hooks().part_step(boss, 0, part, 0.0f);
        EXPECT_EQ(part.status.def, c.open ? boss.status.def : 999.0f);
        EXPECT_EQ(part.area<HitChain>().notify, c.open ? 0 : 1);
    }
}

// A hit adds 110 rage only after more than 50 ticks since the last counted one.
TEST_F(GoBoss5Test, AHitEnragesOnlyAfterAGapOfMoreThanFiftyTicks)
{
    const struct {
        float damage;
        std::uint32_t gap, rage, gap_after;
    } cases[] = {{10.0f, 50, 0, 50}, {10.0f, 51, 110, 0}, {0.0f, 51, 0, 51}};
    GoBoss5& boss = make();
    GoXx& part = *boss.part_slots[0].get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        boss.rage = 0;
        boss.hit_gap = c.gap;
        hooks().part_step(boss, 0, part, c.damage);
        EXPECT_EQ(boss.rage, c.rage);
        EXPECT_EQ(boss.hit_gap, c.gap_after);
    }
}

// The weak point's damage comes off the boss; the part's own HP is left as it is.
TEST_F(GoBoss5Test, TheWeakPointsDamageComesOffTheBoss)
{
    GoBoss5& boss = make();
    boss.control.mode = 1;
    GoXx& part = *boss.part_slots[0].get();
    const float part_hp = part.status.hp;
    part.area<HitChain>().damage_taken = 120.0f;
    run();
    EXPECT_EQ(boss.status.hp, boss.status.max_hp - 120.0f);
    EXPECT_EQ(part.status.hp, part_hp);
    EXPECT_EQ(part.area<HitChain>().damage_taken, 0.0f);
}

// ---- Step 10 ----------------------------------------------------------------------------------------
TEST_F(GoBoss5Test, TheFirstTickRoarsIntoPhaseOne)
{
    GoBoss5& boss = make();
    boss.anim_frozen = 1;
    hook(hooks().after_damage, boss);
    EXPECT_EQ(boss.phase, BOSS5_PHASE_FIRST);
    EXPECT_EQ(boss.body.state, BOSS5_STATE_ROAR);
    EXPECT_EQ(boss.pattern, BOSS5_PATTERN_IDLE);
    EXPECT_EQ(boss.next_pattern, BOSS5_PATTERN_IDLE);
    EXPECT_EQ(boss.next_state, BOSS5_STATE_FADE_IN);
    EXPECT_EQ(boss.anim_frozen, 0);
}

// Below half of its HP the legs go, the vortex slot's grab effect stops and the roar leads to the
// charge; at half nothing changes. Once the defeat has begun neither a phase start nor the second
// phase may replace it.
TEST_F(GoBoss5Test, BelowHalfTheSecondPhaseBeginsUnlessTheDefeatHas)
{
    const struct {
        const char* name;
        std::uint8_t phase;
        float hp_share;
        std::uint8_t defeat;
        std::uint8_t phase_after;
    } cases[] = {{"at half", BOSS5_PHASE_FIRST, 0.5f, 0, BOSS5_PHASE_FIRST},
                 {"below half", BOSS5_PHASE_FIRST, 0.49f, 0, BOSS5_PHASE_SECOND},
                 {"defeat begun", BOSS5_PHASE_FIRST, 0.0f, 1, BOSS5_PHASE_FIRST},
                 {"beaten before its first tick", BOSS5_PHASE_NOT_BEGUN, 0.0f, 1, BOSS5_PHASE_NOT_BEGUN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss5& boss = make();
        boss.phase = c.phase;
        boss.rage = 300;
        boss.defeat_begun = c.defeat;
        boss.status.hp = std::max(1.0f, boss.status.max_hp * c.hp_share);
        boss5_start(boss, 14, false);
        hook(hooks().after_damage, boss);
        EXPECT_EQ(boss.phase, c.phase_after);
        const bool second = c.phase_after == BOSS5_PHASE_SECOND;
        EXPECT_EQ(boss.body.state, second ? BOSS5_STATE_ROAR : 14);
        if (second) {
            EXPECT_EQ(boss.next_pattern, BOSS5_PATTERN_CHARGE);
            EXPECT_EQ(boss.next_state, BOSS5_STATE_CHARGE);
            EXPECT_EQ(boss.legs_active, 0);
            EXPECT_EQ(boss.rage, 0u);
            EXPECT_EQ(object(boss, BOSS5_LEG_0).world._42, -1000.0f);
            EXPECT_EQ(object(boss, BOSS5_LEG_3).world._42, -1000.0f);
        }
        remove_boss(boss);
    }
}

// The vortex turns under the arena at its scale while it is still effect 282.
TEST_F(GoBoss5Test, TheVortexTurnsUnderTheArena)
{
    GoBoss5& boss = make();
    boss.phase = BOSS5_PHASE_SECOND;
    boss.effect_scale = 3.0f;
    boss.spin = 0.1f;
    GoEffect* vortex = boss5_spawn(boss, 282, {}, 0.0f, 1.0f);
    ASSERT_NE(vortex, nullptr);
    boss.effects[BOSS5_VORTEX] = ObjHandle<GoEffect>(vortex);
    hook(hooks().after_damage, boss);
    expect_near(matrix_position(vortex->world), {0.0f, -15.0f, 0.0f});
    EXPECT_FLOAT_EQ(scale_of(*vortex), 3.0f);
    EXPECT_FLOAT_EQ(boss.spin, 0.105f);
    boss.effects[BOSS5_VORTEX] = ObjHandle<GoEffect>(boss5_spawn(boss, 276, {}, 0.0f, 1.0f));
    hook(hooks().after_damage, boss);
    EXPECT_FLOAT_EQ(boss.spin, 0.105f) << "another effect in the slot";
}

// Above 400 rage in phase 1 (500 in phase 2) the boss bursts and roars (phase 1) or grabs
// (phase 2); below it the aura wears on.
TEST_F(GoBoss5Test, TheRageLimitSendsTheBossIntoItsRageMove)
{
    const struct {
        std::uint8_t phase;
        std::uint32_t rage;
        bool moved;
        std::int32_t state, pattern, next_state;
        std::uint32_t waits;
    } cases[] = {{BOSS5_PHASE_FIRST, 400, false, 0, 3, BOSS5_NONE, 2},
                 {BOSS5_PHASE_FIRST, 401, true, BOSS5_STATE_ROAR, BOSS5_PATTERN_IDLE, BOSS5_STATE_FADE_IN, 0},
                 {BOSS5_PHASE_SECOND, 500, false, 0, 3, BOSS5_NONE, 2},
                 {BOSS5_PHASE_SECOND, 501, true, BOSS5_STATE_GRAB, BOSS5_PATTERN_GRAB, BOSS5_STATE_GRAB, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.phase) + " " + std::to_string(c.rage));
        GoBoss5& boss = make();
        boss.phase = c.phase;
        boss.rage = c.rage;
        boss.tick = 1;
        boss.pattern = 3;
        boss.wait_loops = 2;
        hook(hooks().after_damage, boss);
        EXPECT_EQ(boss.body.state, c.state);
        EXPECT_EQ(boss.pattern, c.pattern);
        EXPECT_EQ(boss.next_state, c.next_state);
        EXPECT_EQ(boss.wait_loops, c.waits);
        EXPECT_EQ(boss.rage == 0, c.moved);
        EXPECT_EQ(effects_of(75).size(), c.moved ? 1u : 0u);
        next_case(boss);
    }
}

// The aura starts anew every 40 boss ticks on the mouth, at rage / 200 (at least 0.35); in phase 1
// the rage falls by one every 6 ticks.
TEST_F(GoBoss5Test, TheAuraFollowsTheMouthAtTheRagesScaleAndTheRageDecays)
{
    const struct {
        std::uint8_t phase;
        std::uint32_t tick, rage;
        std::size_t auras;
        float scale;
        std::uint32_t rage_after;
    } cases[] = {{1, 40, 100, 1, 0.5f, 100},  {1, 80, 20, 1, 0.35f, 20}, {1, 41, 100, 0, 0.0f, 100},
                 {1, 42, 100, 0, 0.0f, 99},   {2, 42, 100, 0, 0.0f, 100}, {2, 120, 300, 1, 1.5f, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.phase) + " " + std::to_string(c.tick));
        GoBoss5& boss = make();
        boss.phase = c.phase;
        boss.tick = c.tick;
        boss.rage = c.rage;
        model_instance_update(boss.body.instance, boss.world, boss.rotation);
        hook(hooks().after_damage, boss);
        const std::vector<GoEffect*> auras = effects_of(79);
        ASSERT_EQ(auras.size(), c.auras);
        EXPECT_EQ(boss.rage, c.rage_after);
        EXPECT_EQ(boss.tick, c.tick + 1);
        if (auras.empty()) {
            next_case(boss);
            continue;
        }
        EXPECT_EQ(boss5_effect(boss, BOSS5_AURA, 79), auras[0]);
        EXPECT_EQ(auras[0]->parent_matrix, model_find_node_matrix(*boss.models[0], "f_0006"));
        EXPECT_EQ(auras[0]->follow, EFFECT_FOLLOW_PARENT);
        const D3DXMATRIX& base = auras[0]->rotation;
        EXPECT_NEAR(std::hypot(base._11, base._12, base._13), c.scale, 1e-5f);
        next_case(boss);
    }
}

// A blow on leg 0 breaks both legs only with the Star Blade outside the roar; every blow leaves
// both legs at 1 HP. In the small arena leg 3 answers at once with its blast, every 20 ticks.
TEST_F(GoBoss5SmallArenaTest, TheLegsBreakOnlyToTheStarBladeAndLegThreeAnswers)
{
    const struct {
        const char* name;
        std::int32_t weapon;
        std::int32_t state;
        std::size_t leg;
        std::int32_t cooldown;
        bool broken;
        std::size_t blasts;
        std::int32_t cooldown_after;
    } cases[] = {{"star blade", ITEM_STAR_BLADE, 0, BOSS5_LEG_0, 0, true, 1, 0},
                 {"in the roar", ITEM_STAR_BLADE, 7, BOSS5_LEG_0, 0, false, 1, 19},
                 {"another sword", k_other_sword, 0, BOSS5_LEG_0, 0, false, 1, 19},
                 {"leg 3 cooling", k_other_sword, 0, BOSS5_LEG_3, 5, false, 0, 4},
                 {"leg 3 answers", k_other_sword, 0, BOSS5_LEG_3, 0, false, 1, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play_flag(GF_WEAPON) = c.weapon;
        GoBoss5& boss = make({0.0f, 2.0f, 0.0f});
        boss.phase = BOSS5_PHASE_FIRST;
        boss5_start(boss, c.state, false);
        boss.leg_cooldown = c.cooldown;
        hero_to({0.0f, 2.0f, -12.0f});
        object(boss, c.leg).status.hp = 0.0f;
        hook(hooks().after_damage, boss);
        EXPECT_EQ(boss.legs_active, c.broken ? 0 : 1);
        for (const std::size_t leg : {BOSS5_LEG_0, BOSS5_LEG_3})
            EXPECT_EQ(object(boss, leg).world._42, c.broken ? -1000.0f : 0.0f) << leg;
        // Broken legs cannot answer: leg 3 keeps the small arena's 0.
        EXPECT_EQ(object(boss, BOSS5_LEG_0).status.hp, 1.0f);
        EXPECT_EQ(object(boss, BOSS5_LEG_3).status.hp, c.broken ? 0.0f : 1.0f);
        EXPECT_EQ(effects_of(277).size(), c.blasts);
        EXPECT_EQ(effects_of(278).size(), c.broken ? 1u : 0u);
        EXPECT_EQ(boss.leg_cooldown, c.cooldown_after);
        if (c.broken) {
            EXPECT_EQ(g_play_state.flash_strength, 1.0f);
            expect_near(boss.push, {0.0f, 0.0f, -0.5f});
            expect_near(g_player->push_velocity, {}); // no shove in the small arena
        }
        next_case(boss);
    }
}

// In the open arena the break shoves the hero off along the push too.
TEST_F(GoBoss5Test, BrokenLegsShoveTheHeroAway)
{
    play_flag(GF_WEAPON) = ITEM_STAR_BLADE;
    GoBoss5& boss = make();
    boss.phase = BOSS5_PHASE_FIRST;
    hero_to({0.0f, 0.0f, -25.0f});
    object(boss, BOSS5_LEG_0).status.hp = 0.0f;
    hook(hooks().after_damage, boss);
    EXPECT_EQ(boss.legs_active, 0);
    expect_near(g_player->push_velocity, {0.0f, 0.0f, -0.5f});
    const std::vector<std::int32_t> sounds = take_sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 185), sounds.end());
}

// Close by the hero is moved out, within the legs' reach shoved; further off, inside 20 of the
// origin, the push starts; with the legs gone only the closest push is left. The feet's ring comes
// every 250 ticks while the legs stand.
TEST_F(GoBoss5Test, ThePushDrivesTheHeroAwayFromTheBoss)
{
    const struct {
        const char* name;
        float z;
        std::uint8_t legs;
        std::uint32_t tick;
        float hero_z, velocity_z, push_z;
        std::size_t rings;
    } cases[] = {{"within squared 7", -2.0f, 0, 1, -2.25f, -0.2f, 0.0f, 0},
                 {"within the legs' reach", -4.0f, 1, 249, -4.0f, -0.2f, 0.0f, 1},
                 {"inside 20", -10.0f, 1, 1, -10.072f, 0.0f, -0.072f, 0},
                 {"beyond 20", -25.0f, 1, 499, -25.0f, 0.0f, 0.0f, 1},
                 {"off the ring's tick", -4.0f, 1, 250, -4.0f, -0.2f, 0.0f, 0},
                 {"no legs", -4.0f, 0, 249, -4.0f, 0.0f, 0.0f, 0}};
    play_flag(GF_DIFFICULTY) = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoBoss5& boss = make();
        boss.phase = BOSS5_PHASE_FIRST;
        boss.legs_active = c.legs;
        boss.tick = c.tick;
        hero_to({0.0f, 0.0f, c.z});
        hook(hooks().after_damage, boss);
        EXPECT_NEAR(hero_at().z, c.hero_z, 1e-5f);
        EXPECT_NEAR(g_player->push_velocity.z, c.velocity_z, 1e-6f);
        EXPECT_NEAR(boss.push.z, c.push_z, 1e-6f);
        const std::vector<GoEffect*> rings = effects_of(276);
        ASSERT_EQ(rings.size(), c.rings);
        if (!rings.empty()) {
            EXPECT_NEAR(matrix_position(rings[0]->world).y, 0.1f, 1e-6f);
        }
        next_case(boss);
    }
}

// The small arena pushes no one off from afar and lays its ring on its raised floor.
TEST_F(GoBoss5SmallArenaTest, TheSmallArenaNeitherPushesFromAfarNorFadesThePush)
{
    GoBoss5& boss = make({0.0f, 2.0f, 0.0f});
    boss.phase = BOSS5_PHASE_FIRST;
    boss.tick = 249;
    boss.push = {0.0f, 0.0f, 0.5f};
    hero_to({0.0f, 2.0f, -10.0f});
    hook(hooks().after_damage, boss);
    EXPECT_EQ(hero_at().z, -10.0f);
    EXPECT_EQ(boss.push.z, 0.5f);
    const std::vector<GoEffect*> rings = effects_of(276);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(matrix_position(rings[0]->world).y, 2.1f, 1e-6f);
}

// The push fades by 0.9 a tick inside 20 of the origin and by 0.1 beyond, and moves the hero
// while longer than 0.004; a script-driven boss runs this step alone.
TEST_F(GoBoss5Test, ThePushFadesAndAScriptDrivenBossOnlyFadesIt)
{
    const struct {
        float z, push, push_after, hero_z;
    } cases[] = {{-25.0f, 0.1f, 0.01f, -24.99f}, {-25.0f, 0.04f, 0.004f, -25.0f}, {-15.0f, 0.1f, 0.09f, -14.91f}};
    GoBoss5& boss = make();
    boss.control.mode = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.z) + " " + std::to_string(c.push));
        hero_to({0.0f, 0.0f, c.z});
        boss.push = {0.0f, 0.0f, c.push};
        hook(hooks().after_damage, boss);
        EXPECT_NEAR(boss.push.z, c.push_after, 1e-6f);
        EXPECT_NEAR(hero_at().z, c.hero_z, 1e-5f);
    }
    EXPECT_EQ(boss.phase, BOSS5_PHASE_NOT_BEGUN) << "no phase start";
    EXPECT_EQ(boss.tick, 0u);
}

// ---- The end ----------------------------------------------------------------------------------------
// Killed, the boss takes its map objects along and fades its three lasting sounds; an effect that
// followed its mouth is let go of.
TEST_F(GoBoss5Test, TheKillTakesTheMapObjectsAndFadesTheLastingSounds)
{
    GoBoss5& boss = make();
    std::vector<GoMesh*> meshes;
    for (const ObjHandle<GoMesh>& slot : boss.objects)
        if (GoMesh* mesh = slot.get()) meshes.push_back(mesh);
    ASSERT_EQ(meshes.size(), 4u);
    boss.phase = BOSS5_PHASE_FIRST;
    boss.rage = 100;
    boss.tick = 40;
    model_instance_update(boss.body.instance, boss.world, boss.rotation);
    hook(hooks().after_damage, boss);
    const std::vector<GoEffect*> auras = effects_of(79);
    ASSERT_EQ(auras.size(), 1u);
    const std::size_t faded = faded_sounds().size();
    command({BOSS_CMD_KILL});
    obj_sweep_dead();
    EXPECT_EQ(g_pool_boss5.count, 0);
    for (const GoMesh* mesh : meshes)
        EXPECT_TRUE(mesh->flags & GO_FLAG_DEAD);
    const std::vector<std::int32_t> sounds = faded_sounds();
    ASSERT_EQ(sounds.size(), faded + 3);
    EXPECT_EQ(std::vector<std::int32_t>(sounds.end() - 3, sounds.end()), (std::vector<std::int32_t>{196, 195, 187}));
    EXPECT_EQ(auras[0]->parent_matrix, nullptr);
}

// A boss killed while it holds the hero sets the hero down and free, spawning nothing.
TEST_F(GoBoss5Test, AKillDuringTheHoldSetsTheHeroFree)
{
    GoBoss5& boss = make({0.0f, 1000.0f, 0.0f});
    boss.pattern = 19;
    player_set_held(*g_player, true);
    const std::size_t effects = static_cast<std::size_t>(g_pool_effect.count);
    command({BOSS_CMD_KILL});
    obj_sweep_dead();
    EXPECT_FALSE(g_player->cast_flags & ACTOR_CAST_NO_COLLISION);
    EXPECT_EQ(hero_at().x, 5.0f);
    EXPECT_EQ(hero_at().z, 0.0f);
    EXPECT_EQ(static_cast<std::size_t>(g_pool_effect.count), effects);
}
