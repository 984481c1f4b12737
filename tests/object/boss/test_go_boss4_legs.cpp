#include "core/maths.h"
#include "doubles/boss4_bench.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss4_local.h"
#include "object/obj_manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::size_t count(const std::vector<std::int32_t>& sounds, std::int32_t id)
{
    return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), id));
}

bool near(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a(r, c) - b(r, c)) > 1e-4f) return false;
    return true;
}

// Strictly inside one of the four rectangles: on an edge that no other rectangle covers is off.
TEST_F(GoBoss4Test, TheArenaFloorIsFourOpenRectangles)
{
    struct Case {
        float x, z;
        bool on;
    };
    const Case cases[] = {{30.0f, 16.1f, false}, {30.0f, 16.2f, true},  {35.0f, 42.1f, false},
                          {35.0f, 42.09f, true}, {51.0f, 25.0f, false}, {50.9f, 25.0f, true},
                          {45.0f, 38.5f, false}, {45.0f, 38.4f, true},  {25.9f, 17.0f, false},
                          {26.0f, 17.0f, true},  {19.2f, 25.0f, false}, {19.3f, 25.0f, true},
                          {35.0f, 50.0f, false}, {10.0f, 25.0f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(GoBoss4::IsOnArenaFloor(c.x, c.z), c.on) << c.x << " " << c.z;
}

// A raised leg: the leg model named "LABEL" in the lowest free slot, scaled 3.5-5.45 times its size
// and spun, its world the spin on the scaled placement, a hit cylinder, ten HP that only magic
// takes, fading in, its material's animation at its start.
TEST_F(GoBoss4Test, ALegIsAScaledSpunMeshFadingIn)
{
    GoBoss4& boss = make();
    boss.boss_tick = 7;
    EXPECT_EQ(boss.SpawnMapObject(0, 35.0f, 10.0f, 20.0f, 0.5f, 1), 1);
    ASSERT_EQ(live_legs(boss).size(), 1u);
    EXPECT_EQ(live_legs(boss)[0].slot, 0u);
    EXPECT_EQ(live_legs(boss)[0].fixed, 1);
    const Boss4Leg& leg = boss.legs[0];
    GoMesh& mesh = leg_mesh(boss, 0);
    EXPECT_STREQ(mesh.name, "LABEL");
    EXPECT_STREQ(mesh.model_path, BOSS4_LEG_MODEL);
    EXPECT_EQ(matrix_position(leg.base), D3DXVECTOR3(35.0f, 10.0f, 20.0f));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(leg.base(axis, axis), 3.5f * 0.5f) << axis;
        EXPECT_LE(leg.base(axis, axis), 5.45f * 0.5f) << axis;
    }
    EXPECT_TRUE(near(mesh.world, leg.spin * leg.base));
    EXPECT_TRUE(near(mesh.combined, mesh.rotation * mesh.world)) << "the world was taken in";
    EXPECT_EQ(leg.fixed, 1);
    EXPECT_EQ(leg.state, BOSS4_LEG_STANDING);
    EXPECT_EQ(leg.tilt, 0.0f);
    EXPECT_GT(mesh.cull_radius, 0.0f);
    EXPECT_EQ(mesh.hit_shape.cylinder, 1);
    EXPECT_EQ(mesh.hit_shape.radius, 1.0f);
    EXPECT_EQ(mesh.hit_shape.half_height, 2.25f);
    EXPECT_EQ(mesh.status.hp, 10.0f);
    EXPECT_EQ(mesh.status.max_hp, 10.0f);
    EXPECT_EQ(mesh.status.no_minimum, 1);
    EXPECT_EQ(mesh.status.resist[0], 1.0f);
    EXPECT_EQ(mesh.status.resist[1], 0.0f);
    EXPECT_EQ(mesh.status.resist[2], 0.0f);
    EXPECT_EQ(mesh.status.resist[3], 1.0f);
    EXPECT_EQ(mesh.alpha, 0.01f);
    EXPECT_EQ(mesh.alpha_target, 1.0f);
    EXPECT_FLOAT_EQ(mesh.alpha_rate, 1.0f / 30.0f);
    ASSERT_FALSE(mesh.anim_instance.materials.empty());
    EXPECT_NE(mesh.anim_instance.materials.front().bits & MODEL_MAT_UV_ANIM, 0u);
    EXPECT_EQ(boss.CountLegs(), 1);
}

// Off the floor, too near a live leg on every axis or without a slot a leg is refused; a regrow
// record is kept in every case.
TEST_F(GoBoss4Test, ALegIsRefusedOffTheFloorBesideAnotherOrWithoutASlotAndItsRegrowIsKept)
{
    GoBoss4& boss = make();
    boss.boss_tick = 5;
    EXPECT_EQ(boss.SpawnMapObject(22, 35.0f, 10.0f, 45.0f, 1.0f, 0), 0);
    EXPECT_EQ(boss.regrow[0].due, 27u);
    EXPECT_EQ(boss.regrow[0].z, 45.0f);
    raise(boss, 35.0f, 30.0f);
    EXPECT_EQ(boss.SpawnMapObject(22, 35.4f, 10.4f, 29.6f, 0.5f, 0), 0) << "within 0.5 on every axis";
    EXPECT_EQ(boss.regrow[1].due, 27u);
    EXPECT_EQ(boss.SpawnMapObject(0, 35.5f, 10.0f, 30.0f, 1.0f, 0), 1) << "0.5 apart on x";
    EXPECT_EQ(boss.regrow_next, 2u);

    // Every slot holding a mesh: none is free.
    const ObjHandle<GoMesh> first = boss.legs[0].mesh;
    for (Boss4Leg& leg : boss.legs)
        if (!leg.mesh.get()) leg.mesh = first;
    EXPECT_EQ(boss.SpawnMapObject(22, 30.0f, 10.0f, 25.0f, 1.0f, 0), 0);
    EXPECT_EQ(boss.regrow[2].due, 27u);
    for (std::size_t i = 2; i < BOSS4_LEG_SLOTS; ++i)
        boss.legs[i].mesh = {};

    // A full mesh pool.
    std::vector<GoMesh*> fillers;
    while (GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh))
        fillers.push_back(mesh);
    EXPECT_EQ(boss.SpawnMapObject(0, 30.0f, 10.0f, 25.0f, 1.0f, 0), 0);
    for (GoMesh* mesh : fillers)
        go_kill(*mesh);
    obj_sweep_dead();
    EXPECT_EQ(boss.CountLegs(), 2);
}

// A record raises its leg on the boss tick it is due, once; a leg standing there blocks it, and a
// record overwritten by 64 later ones is never raised.
TEST_F(GoBoss4Test, ARegrowRecordRaisesItsLegWhenDue)
{
    GoBoss4& boss = make();
    boss.SpawnMapObject(22, 30.0f, 10.0f, 25.0f, 0.8f, 1);
    boss.KillLegs();
    obj_sweep_dead();
    boss.boss_tick = 21;
    update_legs(boss);
    EXPECT_EQ(boss.CountLegs(), 0);
    boss.boss_tick = 22;
    update_legs(boss);
    ASSERT_EQ(boss.CountLegs(), 1);
    EXPECT_EQ(boss.regrow[0].due, 0u);
    EXPECT_EQ(boss.legs[0].fixed, 0) << "a regrown leg is loose";
    EXPECT_EQ(matrix_position(boss.legs[0].base), D3DXVECTOR3(30.0f, 10.0f, 25.0f));
    update_legs(boss);
    EXPECT_EQ(boss.CountLegs(), 1);

    boss.SpawnMapObject(10, 30.0f, 10.0f, 25.0f, 0.8f, 0);
    boss.boss_tick = 32;
    update_legs(boss);
    EXPECT_EQ(boss.CountLegs(), 1) << "the standing leg blocks it";
    EXPECT_EQ(boss.regrow[1].due, 0u);

    boss.SpawnMapObject(10, 40.0f, 10.0f, 25.0f, 0.8f, 0);
    for (int i = 0; i < 64; ++i)
        boss.SpawnMapObject(100, 35.0f, 10.0f, 60.0f, 0.8f, 0);
    boss.boss_tick = 42;
    update_legs(boss);
    EXPECT_EQ(boss.CountLegs(), 2) << "only the leg raised at once; its record was overwritten";
}

// A swept leg slides toward -z, lifts, tips over to -1.6, its mesh following; it strikes a hero
// within 1.6 once per state in think mode while faded in, and leaves once below z 10.
TEST_F(GoBoss4Test, ASweptLegSlidesTipsStrikesOnceAndLeavesTheArena)
{
    GoBoss4& boss = make();
    run(1);
    boss.StartState(BOSS4_STATE_IDLE); // the blow is keyed on the state's attack
    const std::size_t slot = raise(boss, 35.0f, 20.0f);
    Boss4Leg& leg = boss.legs[slot];
    GoMesh& mesh = leg_mesh(boss, slot);
    mesh.alpha = 1.0f;
    leg.state = BOSS4_LEG_SWEPT;
    const D3DXMATRIX base = leg.base;
    update_legs(boss, 0.5f);
    EXPECT_FLOAT_EQ(leg.base._43, base._43 - 0.2f);
    EXPECT_FLOAT_EQ(leg.base._42, base._42 + 0.01f);
    EXPECT_FLOAT_EQ(leg.tilt, -0.025f);
    D3DXMATRIX tilt;
    D3DXMatrixRotationYawPitchRoll(&tilt, 0.0f, leg.tilt, 0.0f);
    EXPECT_TRUE(near(mesh.world, tilt * leg.spin * leg.base));
    EXPECT_EQ(mesh.position, matrix_position(leg.base));
    EXPECT_TRUE(near(mesh.combined, mesh.rotation * mesh.world));

    // The hero beside the leg, behind it from the boss, placed while the boss is scripted.
    boss.control.mode = 1;
    hero_pose({.position = matrix_position(leg.base) + D3DXVECTOR3(0.0f, 0.0f, -1.0f), .hp = 500.0f});
    run_fraction(0.01f);
    hero().invulnerability_ticks = 0;
    hero().script.switches[ANI_SWITCH_NO_HIT] = 0;
    const float hp = hero_hp();
    for (const std::int32_t mode : {1, 0}) {
        boss.control.mode = mode;
        update_legs(boss, 0.01f);
        EXPECT_EQ(hero_hp() < hp, mode == 0) << mode;
    }
    const float struck = hero_hp();
    update_legs(boss, 0.01f);
    EXPECT_EQ(hero_hp(), struck) << "one blow per state";

    int steps = 0;
    while (boss.CountLegs() == 1 && steps < 100) {
        update_legs(boss);
        ++steps;
    }
    EXPECT_EQ(leg.mesh.get(), nullptr);
    EXPECT_EQ(leg.state, BOSS4_LEG_STANDING);
    EXPECT_GT(steps, 10);
    EXPECT_LT(steps, 30);
}

// A swept leg tips no further than 1.6; standing or tipped, the scaled and spun leg lies inside
// the cull sphere its mesh tests (round the model's unscaled centre).
TEST_F(GoBoss4Test, ASweptLegTipsNoFurtherThan1Point6InsideItsCullSphere)
{
    GoBoss4& boss = make();
    const std::size_t slot = raise(boss, 35.0f, 42.0f);
    const auto inside_cull_sphere = [&] {
        const GoMesh& mesh = leg_mesh(boss, slot);
        const ModelBounds bounds = model_bounds(*mesh.model);
        D3DXVECTOR3 drawn_centre;
        D3DXVec3TransformCoord(&drawn_centre, &bounds.centre, &mesh.world);
        float largest = 0.0f;
        for (int row = 0; row < 3; ++row)
            largest = std::max(largest,
                               std::hypot(mesh.world.m[row][0], mesh.world.m[row][1], mesh.world.m[row][2]));
        const D3DXVECTOR3 cull_centre = matrix_position(mesh.world) + bounds.centre;
        const D3DXVECTOR3 apart = drawn_centre - cull_centre;
        return D3DXVec3Length(&apart) + largest * bounds.radius <= bounds.radius + mesh.cull_radius + 1e-3f;
    };
    EXPECT_TRUE(inside_cull_sphere()) << "standing";
    boss.legs[slot].state = BOSS4_LEG_SWEPT;
    for (int i = 0; i < 40; ++i)
        update_legs(boss);
    EXPECT_FLOAT_EQ(boss.legs[slot].tilt, -1.6f);
    EXPECT_TRUE(inside_cull_sphere()) << "tipped";
}

// A standing leg losing its HP crumbles (effect 70 on its base at 0.7, sound 159) and fades; a
// swept one only fades; at fade 0 the slot empties and the crumble lets go of its base.
TEST_F(GoBoss4Test, ABrokenLegCrumblesFadesAndLeaves)
{
    GoBoss4& boss = make();
    const std::size_t standing = raise(boss, 35.0f, 20.0f);
    const std::size_t swept = raise(boss, 35.0f, 40.0f);
    boss.legs[swept].state = BOSS4_LEG_SWEPT;
    leg_mesh(boss, standing).status.hp = 0.0f;
    leg_mesh(boss, swept).status.hp = 0.5f;
    take_sounds();
    update_legs(boss, 0.01f);
    EXPECT_EQ(boss.legs[standing].state, BOSS4_LEG_BREAKING);
    EXPECT_EQ(boss.legs[swept].state, BOSS4_LEG_SWEPT);
    for (const std::size_t slot : {standing, swept}) {
        EXPECT_EQ(leg_mesh(boss, slot).alpha_target, 0.0f) << slot;
        EXPECT_FLOAT_EQ(leg_mesh(boss, slot).alpha_rate, 1.0f / 30.0f) << slot;
    }
    EXPECT_EQ(count(take_sounds(), 159), 1u);
    const std::vector<GoEffect*> crumbles = effects_of(70);
    ASSERT_EQ(crumbles.size(), 1u);
    EXPECT_EQ(crumbles[0]->parent_matrix, &boss.legs[standing].base);
    EXPECT_TRUE(near(boss.legs[standing].base, leg_mesh(boss, standing).world));

    leg_mesh(boss, standing).alpha = 0.0f;
    update_legs(boss, 0.01f);
    EXPECT_EQ(boss.legs[standing].mesh.get(), nullptr);
    EXPECT_EQ(crumbles[0]->parent_matrix, nullptr);
    EXPECT_EQ(count(take_sounds(), 159), 0u) << "a breaking leg crumbles once";
}

// Each standing leg is swept at 5 in 100, and in script mode a second draw of 10 in 100 sweeps it
// too: near 5 % and 14.5 %.
TEST_F(GoBoss4Test, TheSweepTakesItsSharesOfTheStandingLegs)
{
    GoBoss4& boss = make();
    const std::size_t slot = raise(boss, 35.0f, 20.0f);
    struct Case {
        std::int32_t mode;
        int low, high; // of 2,000
    };
    for (const Case c : {Case{0, 60, 140}, Case{1, 230, 350}}) {
        SCOPED_TRACE(c.mode);
        boss.control.mode = c.mode;
        take_sounds();
        int swept = 0;
        for (int i = 0; i < 2000; ++i) {
            boss.SweepLegs();
            if (boss.legs[slot].state == BOSS4_LEG_SWEPT) ++swept;
            boss.legs[slot].state = BOSS4_LEG_STANDING;
        }
        EXPECT_GT(swept, c.low);
        EXPECT_LT(swept, c.high);
        if (c.mode == 0) {
            EXPECT_GT(count(take_sounds(), 160), 0u);
        }
    }
    boss.legs[slot].state = BOSS4_LEG_BREAKING;
    boss.control.mode = 1;
    for (int i = 0; i < 200; ++i)
        boss.SweepLegs();
    EXPECT_EQ(boss.legs[slot].state, BOSS4_LEG_BREAKING) << "only standing legs are swept";
}

// The boss's end kills its legs and lets go of every effect on its matrices; legs the world clear
// swept first are passed over.
TEST_F(GoBoss4Test, TheBossTakesItsLegsWithItAndPassesOverLegsAlreadyGone)
{
    for (const bool swept_first : {false, true}) {
        SCOPED_TRACE(swept_first);
        GoBoss4& boss = make();
        std::vector<GoMesh*> meshes;
        for (const float x : {30.0f, 35.0f, 40.0f})
            meshes.push_back(&leg_mesh(boss, raise(boss, x, 25.0f)));
        GoEffect* on_anchor = boss4_effect_on(boss, 71, boss.effect_anchor, 1.0f);
        ASSERT_NE(on_anchor, nullptr);
        if (swept_first) {
            for (GoMesh* mesh : meshes)
                go_kill(*mesh);
            obj_sweep_dead();
        }
        const std::int32_t before = g_pool_mesh.count;
        remove_boss(boss);
        obj_sweep_dead();
        EXPECT_EQ(g_pool_mesh.count, before - (swept_first ? 0 : 3));
        EXPECT_EQ(on_anchor->parent_matrix, nullptr);
        EXPECT_EQ(on_anchor->stop_request, 1);
    }
}

} // namespace
