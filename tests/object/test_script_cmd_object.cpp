/*
 * Tests that numbered script rows create the expected effect objects in the xx pool, each carrying
 * the record its words describe. A fixture sets up a two-scene list and a map with a "Floor" slab
 * and a "Gate" box. Each case first calls start_case to rebuild that world, then runs script text
 * built by call. It then inspects the created objects through objects_of, only and drops,
 * comparing fields and the per-subtype live counts. Table-driven tests put each row in a RowCase,
 * whose optional before hook runs after the reset and before the script.
 */
#include "doubles/script_harness.h"

#include "game/g_scene_map.h"
#include "game/g_settings.h"
#include "lib/qco_writer.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/xx/xx_local.h"
#include "scenegraph/resrc_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace {

// Used as the bound of the half-open heading range and to express expected radian angles.
constexpr float k_pi = std::numbers::pi_v<float>;
// Indices into the scene list given in SetUp: entry 0 is the plain scene, entry 1 the dim shore.
constexpr std::int32_t k_plain_scene = 0;
constexpr std::int32_t k_dim_shore_scene = 1;
constexpr std::int32_t k_player_key = 13;
// Must match where SetUp places the "Gate" mesh, since rows that name "Gate" are checked against
// this point.
const D3DXVECTOR3 k_gate_at(1.0f, 2.0f, 3.0f);

// One table-driven case: a trace name, the script text, and the check that runs after it. The
// before hook defaults to doing nothing. It runs after the world reset, so it can change state
// such as the scene id without being undone.
struct RowCase {
    const char* name;
    std::string body;
    std::function<void()> check;
    std::function<void()> before = [] {};
};

std::string call(std::int32_t id, const std::string& words = {})
{
    // The trailing newline lets several rows be concatenated into one script, as the floor-shadow
    // refcount test does.
    return script_call(id, words) + "\n";
}

// Scans every object in the xx pool and keeps those whose role equals the subtype. The cast is
// only valid because this pool holds GoXx objects.
std::vector<GoXx*> objects_of(GoXxSubtype subtype)
{
    std::vector<GoXx*> found;
    for (GoBase* object : pool_objects(g_pool_xx))
        if (object->role == subtype) found.push_back(static_cast<GoXx*>(object));
    return found;
}

// The record of the one object of the subtype the row made; a zero record when there is none.
template <typename Record> const Record& only(GoXxSubtype subtype)
{
    const std::vector<GoXx*> found = objects_of(subtype);
    EXPECT_EQ(found.size(), 1u) << subtype;
    // A static zero record gives a valid reference to return when nothing was found. In that case
    // the size expectation has already failed, and the caller's field checks compare against zeros
    // instead of reading a dangling object.
    static const Record none{};
    return found.empty() ? none : found.front()->area<Record>();
}

void expect_vec(const D3DXVECTOR3& got, const D3DXVECTOR3& want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

// Half-open range: lo is accepted and hi is not. This matches how the random ranges below are
// checked.
bool within(float value, float lo, float hi)
{
    return value >= lo && value < hi;
}

// What every drop of a run shares: the texture base, flags, size, spin and the ranges it was
// thrown with.
struct Thrown {
    std::int32_t texture_base;
    std::uint8_t flags;
    float size;
    float spin;
    float speed_min, speed_max;
    float vertical_min, vertical_max;
};

// Checks the fields a row fixes exactly, then the random ones only against their ranges. For
// example, the texture is the run's base plus the item id, so item 31 of a pick-up run expects
// DROP_TEXTURES_PICKUP + 31.
void expect_thrown(const DropParams& drop, const Thrown& how)
{
    EXPECT_EQ(drop.texture, how.texture_base + drop.item_id);
    EXPECT_EQ(drop.flags, how.flags);
    EXPECT_EQ(drop.material, DROP_MATERIAL);
    EXPECT_EQ(drop.colour, DROP_COLOUR);
    EXPECT_EQ(drop.decal_colour, 0u);
    EXPECT_FLOAT_EQ(drop.size, how.size);
    EXPECT_FLOAT_EQ(drop.spin_speed, how.spin);
    EXPECT_TRUE(within(drop.speed, how.speed_min, how.speed_max)) << drop.speed;
    EXPECT_TRUE(within(drop.vertical_speed, how.vertical_min, how.vertical_max)) << drop.vertical_speed;
    EXPECT_TRUE(within(drop.heading, -k_pi, k_pi)) << drop.heading;
}

// Collects copies of the drop records, in pool order. The debris case relies on this order
// matching creation order for its start delays.
std::vector<DropParams> drops()
{
    std::vector<DropParams> found;
    for (GoXx* object : objects_of(GOXX_ITEM_DROP))
        found.push_back(object->area<DropParams>());
    return found;
}

// The floor's top as collision set A, which shadows and decals fall on: the map's box has none.
void give_floor_ground()
{
    GoMesh* floor = scene_find_mesh("Floor");
    ASSERT_NE(floor, nullptr);
    // The quad lies at local y 0.5. The floor mesh sits at y -0.5 with a y scale of 1, so that
    // height lands at world y 0, which is the slab's top.
    const std::vector<std::uint8_t> bytes = qco_bytes(qco_image(
        qco_quad({-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f})));
    ASSERT_EQ(coll_model_parse(floor->collision_a, bytes), S_OK);
    // Without this flag, the parsed model would not count as ground, and the hazard pools would
    // find no floor.
    floor->has_collision_a = 1;
}

// The scene's map: "Floor", a wide slab whose top is at y 0, and "Gate", a small box above it. The
// floor shadow's model lies in the archive.
class ScriptCmdObjectTest : public ScriptHarnessTest {
protected:
    void SetUp() override
    {
        ScriptHarnessTest::SetUp();
        // The level is saved here and restored in TearDown, because start_case forces it to 0 and
        // the global would otherwise leak into other tests.
        m_bloody = g_bloody_effect_level;
        const SceneListRecord scenes[] = {{.path = "s_10\\s_1000\\"}, {.path = "S_05\\s_0551\\"}};
        set_scenes(scenes, k_plain_scene);
        std::vector<ArchiveSource> models =
            map_object_model_files("data\\map\\mapobj\\ice_floor\\ice_floor.qmo", 1.0f);
        // The floor shadow model is registered as a small box so that row 257 has a model to load.
        // The refcount test also reads its cache entry.
        models.push_back(world_model_file(FLOOR_SHADOW_MODEL, qmo_box(0.25f)));
        place_meshes({{.position = {0.0f, -0.5f, 0.0f}, .scale = {20.0f, 1.0f, 20.0f}, .name = "Floor"},
                      {.position = {k_gate_at.x, k_gate_at.y, k_gate_at.z}, .name = "Gate"}},
                     std::move(models));
    }
    void TearDown() override
    {
        g_bloody_effect_level = m_bloody;
        ScriptHarnessTest::TearDown();
    }

    // The meshes as the map loads them, no actor, the plain scene current.
    static void start_case()
    {
        // Every object from the previous case is destroyed first, so that counts and pool scans
        // see only what the new script makes.
        obj_destroy_all();
        g_player = g_camera_focus = nullptr;
        g_play_state = {};
        g_play_state.scene_id = k_plain_scene;
        g_bloody_effect_level = 0;
        // The random source is reseeded before each case, ahead of any row that draws lifetimes,
        // speeds or offsets.
        math_rand_seed();
        // Loads the placed meshes into the scene, so that rows naming "Gate" or "Floor" can find
        // them.
        scene_load_objects(WORLD_MAP_STEM);
    }

    void run_cases(std::span<const RowCase> cases)
    {
        for (const RowCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The reset comes before the before hook, so a hook such as setting the dim shore's
            // scene id takes effect for the script that follows.
            start_case();
            c.before();
            // ended confirms the script ran to its end, rather than stopping part way, before the
            // check reads the results.
            EXPECT_TRUE(run_script(c.body).ended);
            c.check();
        }
    }

    std::uint8_t m_bloody = 0;
};

} // namespace

TEST_F(ScriptCmdObjectTest, PointLightTakesItsRecordWordForWord)
{
    start_case();
    // slot, x, y, z, three colours, ranges, attenuations, phase lengths, loop
    run_script(call(227, "2 1.0 2.0 3.0 0xFF8000 0x00FF40 0x102030 4.0 5.0 6.0 7.0 8.0 9.0 10 120 1"));
    const std::vector<GoXx*> lights = objects_of(GOXX_POINT_LIGHT);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(g_goxx_live_count[GOXX_POINT_LIGHT], 1);
    expect_vec(matrix_position(lights[0]->world), {1.0f, 2.0f, 3.0f});
    const PointLightState& state = lights[0]->area<PointLightState>();
    const LightParams& params = state.params;
    const float colours[3][3] = {{1.0f, 128.0f / 255.0f, 0.0f},
                                 {0.0f, 1.0f, 64.0f / 255.0f},
                                 {16.0f / 255.0f, 32.0f / 255.0f, 48.0f / 255.0f}};
    for (int key = 0; key < 3; ++key)
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_FLOAT_EQ(params.colour[key][channel], colours[key][channel]) << key << " " << channel;
    EXPECT_EQ(params.range[0], 4.0f);
    EXPECT_EQ(params.range[2], 6.0f);
    EXPECT_EQ(params.attenuation[0], 7.0f);
    EXPECT_EQ(params.attenuation[2], 9.0f);
    EXPECT_EQ(params.phase_ticks[0], 10);
    EXPECT_EQ(params.phase_ticks[1], 120);
    EXPECT_EQ(params.slot, 2);
    EXPECT_EQ(params.loop, 1);
    // The second phase ends at 130, which is the two phase lengths added together: 10 + 120.
    EXPECT_EQ(state.phase_end[1], 130u);
}

TEST_F(ScriptCmdObjectTest, DropRowsThrowWithTheirValues)
{
    const Thrown pickup{.texture_base = DROP_TEXTURES_PICKUP,
                        .flags = DROP_PICKUP | DROP_NO_EXPIRY | DROP_AT_REST,
                        .size = 0.9f,
                        .spin = 0.0f,
                        .speed_min = 0.01f,
                        .speed_max = 0.045f,
                        .vertical_min = 0.04f,
                        .vertical_max = 0.065f};
    // The same throw as a plain pick-up, except that DROP_GROUND_C is added to the flags.
    Thrown pickup_on_c = pickup;
    pickup_on_c.flags = DROP_GROUND_C | DROP_PICKUP | DROP_NO_EXPIRY | DROP_AT_REST;
    const Thrown shower{.texture_base = DROP_TEXTURES_DEBRIS,
                        .flags = 0,
                        .size = 1.0f,
                        .spin = 0.45f,
                        .speed_min = 0.02f,
                        .speed_max = 0.09f,
                        .vertical_min = 0.04f,
                        .vertical_max = 0.09f};
    const RowCase cases[] = {
        {"235: one pick-up resting where it is put, for good", call(235, "31 1.0 2.0 3.0"),
         [&] {
             const std::vector<DropParams> made = drops();
             ASSERT_EQ(made.size(), 1u);
             EXPECT_EQ(made[0].item_id, 31);
             expect_thrown(made[0], pickup);
             expect_vec(made[0].position, {1.0f, 2.0f, 3.0f});
             // Row 235 adds no random spread, so the lifetime is exactly 690. Row 299 may add one,
             // giving 690 or 691.
             EXPECT_EQ(made[0].lifetime, 690.0f) << "no life spread";
             EXPECT_EQ(made[0].motion, DROP_MOTION_BALLISTIC);
             EXPECT_EQ(made[0].start_delay, 0);
         }},
        {"299: the same on collision set C with a spread", call(299, "32 1.0 2.0 3.0"),
         [&] {
             const std::vector<DropParams> made = drops();
             ASSERT_EQ(made.size(), 1u);
             expect_thrown(made[0], pickup_on_c);
             EXPECT_TRUE(made[0].lifetime == 690.0f || made[0].lifetime == 691.0f) << made[0].lifetime;
         }},
        {"247: every debris piece once, 2 ticks apart", call(247, "4.0 5.0 6.0"),
         [&] {
             const std::vector<DropParams> made = drops();
             ASSERT_EQ(made.size(), 10u);
             std::vector<std::int32_t> pieces;
             for (std::size_t i = 0; i < made.size(); ++i) {
                 expect_thrown(made[i], shower);
                 // Of the pieces only 203 flutters down.
                 EXPECT_EQ(made[i].motion,
                           made[i].item_id == 203 ? DROP_MOTION_FLUTTER : DROP_MOTION_BALLISTIC);
                 // Pieces are staggered by 2 ticks in creation order: the first has delay 0, the
                 // second 2, and the tenth 18.
                 EXPECT_EQ(made[i].start_delay, static_cast<std::uint8_t>(2 * i));
                 EXPECT_TRUE(made[i].lifetime == 90.0f || made[i].lifetime == 91.0f) << made[i].lifetime;
                 expect_vec(made[i].position, {4.0f, 5.0f, 6.0f});
                 pieces.push_back(made[i].item_id);
             }
             // The pieces are compared as a sorted set, because the test fixes each piece's
             // creation order only through its delay, not through its id.
             std::ranges::sort(pieces);
             EXPECT_EQ(pieces, (std::vector<std::int32_t>{200, 201, 202, 203, 204, 275, 276, 277, 278, 279}));
         }},
        {"229 with hold: a hovering icon over the mesh that waits for the event", call(229, R"(7 1 "gATE")"),
         [] {
             const std::vector<DropParams> made = drops();
             ASSERT_EQ(made.size(), 1u);
             EXPECT_EQ(made[0].item_id, 7);
             EXPECT_EQ(made[0].texture, DROP_TEXTURES_PICKUP + 7);
             EXPECT_EQ(made[0].motion, DROP_MOTION_HOVER);
             EXPECT_EQ(made[0].flags, DROP_NO_EXPIRY | DROP_EVENT_HOLD);
             // The icon hovers 0.3 above the mesh origin and is given no speed, so it stays put.
             expect_vec(made[0].position, k_gate_at + D3DXVECTOR3(0.0f, 0.3f, 0.0f));
             EXPECT_EQ(made[0].speed, 0.0f);
             EXPECT_EQ(made[0].vertical_speed, 0.0f);
             EXPECT_FLOAT_EQ(made[0].size, 0.9f);
             EXPECT_EQ(made[0].lifetime, 210.0f);
         }},
        {"229 without hold", call(229, R"(7 0 "Gate")"),
         [] {
             ASSERT_EQ(drops().size(), 1u);
             // The second word, 0, turns off the event hold, and no other flag is set either.
             EXPECT_EQ(drops()[0].flags, 0);
         }},
        {"229 of a missing mesh makes nothing", call(229, R"(7 1 "Nowhere")"),
         [] { EXPECT_TRUE(drops().empty()); }},
        {"297: b long-lived pick-ups of the item half a unit over the mesh", call(297, R"("Gate" 30 3)"),
         [] {
             const std::vector<DropParams> made = drops();
             ASSERT_EQ(made.size(), 3u);
             for (const DropParams& drop : made) {
                 EXPECT_EQ(drop.item_id, 30);
                 EXPECT_EQ(drop.texture, DROP_TEXTURES_PICKUP + 30);
                 EXPECT_EQ(drop.flags, DROP_GROUND_C | DROP_PICKUP);
                 expect_vec(drop.position, k_gate_at + D3DXVECTOR3(0.0f, 0.5f, 0.0f));
                 EXPECT_GE(drop.lifetime, 690.0f);
             }
         }},
        {"297 without a name operand makes nothing", call(297, "-1 30 3"),
         [] { EXPECT_TRUE(drops().empty()); }},
    };
    run_cases(cases);
}

// The hazards are five dark pools that last, scattered round the point and laid on the floor.
TEST_F(ScriptCmdObjectTest, HazardsLayFivePoolsOnTheGround)
{
    start_case();
    give_floor_ground();
    // The point is x 2, y 1, z -1. Each pool's point sits 0.25 higher, at y 1.25, and lies
    // horizontally within 1.25 of (2, -1).
    run_script(call(248, "2.0 1.0 -1.0"));
    const std::vector<GoXx*> pools = objects_of(GOXX_GROUND_DECAL);
    ASSERT_EQ(pools.size(), 5u);
    EXPECT_EQ(g_goxx_live_count[GOXX_GROUND_DECAL], 5);
    for (std::size_t i = 0; i < pools.size(); ++i) {
        SCOPED_TRACE(i);
        GoXx& pool = *pools[i];
        // A pool with no ground under it would be flagged dead. This check relies on
        // give_floor_ground having run before the script.
        EXPECT_EQ(pool.flags & GO_FLAG_DEAD, 0) << "found the floor";
        const GroundDecal& decal = pool.area<GroundDecal>();
        EXPECT_EQ(decal.params.colour, 0xFF550A00u);
        EXPECT_FLOAT_EQ(decal.alpha, 1.0f);
        EXPECT_EQ(decal.params.material, GROUND_DECAL_MATERIAL);
        EXPECT_LT(decal.params.kind, 3u);
        EXPECT_EQ(decal.params.no_expiry, 1);
        EXPECT_EQ(decal.params.slime, 0);
        EXPECT_EQ(decal.params.marks_player, 0) << "BloodyEffectLevel 0";
        // 0, 2, 4 ... apart, each waiting one whole tick less after the tick that made them.
        EXPECT_EQ(decal.params.start_delay, static_cast<std::uint8_t>(i == 0 ? 0 : 2 * i - 1));
        EXPECT_TRUE(within(decal.params.lifetime, 250.0f, 275.0f)) << decal.params.lifetime;
        EXPECT_TRUE(within(decal.params.size, 1.3f, 1.8f)) << decal.params.size;
        EXPECT_FLOAT_EQ(decal.params.point.y, 1.25f);
        // The horizontal distance from (2, -1) is measured in x and z only, with a small tolerance
        // for float rounding at the edge.
        EXPECT_LE(std::hypot(decal.params.point.x - 2.0f, decal.params.point.z + 1.0f), 1.25f + 1e-5f);
        const D3DXVECTOR3 at = matrix_position(pool.world);
        // The point is 1.25 up, but the object is dropped onto the floor's top at y 0. Its normal
        // is the floor quad's upward face.
        EXPECT_NEAR(at.y, 0.0f, 1e-4f) << "on the floor's top";
        EXPECT_FLOAT_EQ(at.x, decal.params.point.x);
        expect_vec(decal.normal, {0.0f, 1.0f, 0.0f});
    }
}

TEST_F(ScriptCmdObjectTest, PathRipplesFloorsAndTasksTakeTheirRecords)
{
    const RowCase cases[] = {
        {"250: mover of the 11 words, its angles made radians",
         call(250, "1.0 2.0 3.0 0.0 0.0 0.0 0.0 4.0 0.0 90.0 0.0"),
         [] {
             const Mover& mover = only<Mover>(GOXX_MOVER);
             expect_vec(mover.params.entry, {1.0f, 2.0f, 3.0f});
             expect_vec(mover.params.start, {0.0f, 0.0f, 0.0f});
             expect_vec(mover.params.end, {0.0f, 4.0f, 0.0f});
             // Compass degrees become radians as (90 - c) * π/180. So 90 gives 0, and 0 gives π/2,
             // as checked on the next line.
             EXPECT_NEAR(mover.params.facing, 0.0f, 1e-6f) << "compass 90";
             EXPECT_NEAR(mover.params.direction, k_pi / 2.0f, 1e-6f) << "compass 0";
             EXPECT_EQ(mover.progress, 0.0f);
             // The mover starts at progress 0 and advances by this fixed step.
             EXPECT_FLOAT_EQ(mover.progress_step, 0.0125f);
             EXPECT_EQ(g_goxx_live_count[GOXX_MOVER], 1);
         }},
        {"251: ripple field with the shore tint", call(251),
         [] {
             const RippleField& field = only<RippleField>(GOXX_RIPPLE_FIELD);
             EXPECT_EQ(field.tint, 160);
             EXPECT_TRUE(std::ranges::all_of(field.countdowns, [](std::uint8_t c) { return c == 0; }));
         }},
        {"251 in the dim shore's scene", call(251),
         [] { EXPECT_EQ(only<RippleField>(GOXX_RIPPLE_FIELD).tint, 96); },
         [] { g_play_state.scene_id = k_dim_shore_scene; }},
        {"256: words 3-10 are the ends, 0-2 the slots and delays",
         call(256, "3 10 20 0.0 0.5 0.0 1.0 4.0 0.5 -4.0 2.0"),
         [] {
             const RippleLine& line = only<RippleLine>(GOXX_RIPPLE_LINE);
             EXPECT_EQ(line.params.a, D3DXVECTOR4(0.0f, 0.5f, 0.0f, 1.0f));
             EXPECT_EQ(line.params.b, D3DXVECTOR4(4.0f, 0.5f, -4.0f, 2.0f));
             EXPECT_EQ(line.params.slots, 3u);
             EXPECT_EQ(line.params.min_delay, 10u);
             EXPECT_EQ(line.params.delay_range, 20u);
             // The step from b to a is (-4, 0, 4) in x and z. Its angle, atan2(4, -4), is 0.75π.
             EXPECT_FLOAT_EQ(line.heading, 0.75f * k_pi) << "from b toward a";
         }},
        {"257: floor shadow under the named mesh", call(257, R"("Gate")"),
         [] {
             const FloorShadow& shadow = only<FloorShadow>(GOXX_FLOOR_SHADOW);
             EXPECT_NE(shadow.model, nullptr);
             // The alpha is 0.95 because the mesh was found on the drawn frame.
             EXPECT_EQ(shadow.alpha, 0.95f) << "its mesh where it was on the drawn frame";
             EXPECT_STREQ(shadow.mesh_name, "Gate");
             expect_vec(shadow.position, k_gate_at);
         }},
        {"257 of a mesh not there keeps the name, no position", call(257, R"("Later")"),
         [] {
             const FloorShadow& shadow = only<FloorShadow>(GOXX_FLOOR_SHADOW);
             EXPECT_STREQ(shadow.mesh_name, "Later");
             // The name is kept so a mesh loaded later can still be matched. Until then the
             // position stays zero.
             expect_vec(shadow.position, {0.0f, 0.0f, 0.0f});
         }},
        {"257 without a name operand makes nothing", call(257, "-1"),
         [] { EXPECT_TRUE(objects_of(GOXX_FLOOR_SHADOW).empty()); }},
        {"258: mirror floor", call(258),
         [] {
             EXPECT_EQ(objects_of(GOXX_MIRROR_FLOOR).size(), 1u);
             EXPECT_EQ(g_goxx_live_count[GOXX_MIRROR_FLOOR], 1);
         }},
        {"293: ice floor of words 0-3", call(293, "1.0 2.0 3.0 2 7 9.5"),
         [] {
             const IceFloor& ice = only<IceFloor>(GOXX_ICE_FLOOR);
             expect_vec(ice.params.position, {1.0f, 2.0f, 3.0f});
             EXPECT_EQ(ice.params.mode, ICE_FLOOR_MODE_FLOOR);
             // The mesh pointer is non-null only after the object's first update, which the script
             // run has already performed, as ticks == 1 shows.
             ASSERT_NE(ice.mesh.get(), nullptr) << "made on its first tick";
             expect_vec(ice.mesh.get()->position, {1.0f, 2.0f, 3.0f});
             EXPECT_EQ(ice.ticks, 1u);
         }},
        // A kind past the table runs nothing and waits, so the task is still there to read.
        {"298: event task of the kind, zero parameters", call(298, "17"),
         [] {
             // Kind 17 is past the task table, so the task does nothing and stays alive where it
             // can be read.
             const EventTask& task = only<EventTask>(GOXX_EVENT_TASK);
             EXPECT_EQ(task.sub_kind, 17);
             expect_vec(task.parameters, {0.0f, 0.0f, 0.0f});
             EXPECT_EQ(g_goxx_live_count[GOXX_EVENT_TASK], 1);
         }},
    };
    run_cases(cases);
}

// 283 keeps the script's own position in front of (b, a, c).
TEST_F(ScriptCmdObjectTest, ScriptEffectTakesTheScriptsPlace)
{
    start_case();
    GoScript& script = load_script(call(283, "600 30 2"));
    // The position must be set before run_ticks, because the effect copies the script's world
    // position when the row runs during that tick.
    matrix_set_position(script.world, {5.0f, 6.0f, 7.0f});
    run_ticks();
    const ScriptEffect& rain = only<ScriptEffect>(GOXX_SCRIPT_EFFECT);
    expect_vec(rain.params.origin, {5.0f, 6.0f, 7.0f});
    // The second word asked for a delay of 30. One tick has already passed, so 29 remain.
    EXPECT_EQ(rain.params.start_delay, 29u) << "one tick of its delay waited";
    EXPECT_EQ(rain.params.duration, 600u);
    EXPECT_EQ(rain.params.ripples, 2u);
    EXPECT_EQ(rain.ticks, 0u);
    EXPECT_EQ(g_goxx_live_count[GOXX_SCRIPT_EFFECT], 1);
}

TEST_F(ScriptCmdObjectTest, WeatherRowsStartAtThePlayer)
{
    struct WeatherCase {
        std::int32_t id;
        GoXxSubtype subtype;
    };
    const WeatherCase rows[] = {{282, GOXX_SCRIPT_FOG},
                                {284, GOXX_SCRIPT_CLOUD},
                                {291, GOXX_SCRIPT_FLAKES},
                                {292, GOXX_SCRIPT_MOTES}};
    for (const WeatherCase& row : rows) {
        for (const bool with_player : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.id << (with_player ? " with the player" : " alone"));
            start_case();
            // Where the player stands when the script runs, before the actors move in the tick.
            D3DXVECTOR3 at;
            if (with_player)
                at = matrix_position(
                    add_actor({.key = k_player_key, .position = {5.0f, 0.0f, 5.0f}, .player = true}).world);
            run_script(call(row.id, "900"));
            const ScriptWeather& weather = only<ScriptWeather>(row.subtype);
            expect_vec(weather.position, at);
            // The single word 900 is the duration.
            EXPECT_EQ(weather.duration, 900);
            EXPECT_EQ(weather.ticks, 1u) << "its first tick counted";
            EXPECT_EQ(g_goxx_live_count[row.subtype], 1);
        }
    }
}

// The shadow holds its model while it lives and gives it back when deleted.
TEST_F(ScriptCmdObjectTest, FloorShadowGivesItsModelBack)
{
    start_case();
    run_script(call(257, R"("Gate")") + call(257, R"("Floor")"));
    // Loads the shadow model and reads its record's refcount. One is subtracted for this lambda's
    // own load, which it releases before returning, so calling it leaves the count unchanged. It
    // returns -1 if no record is found.
    const auto refcount = [] {
        const ResourceHandle handle =
            ResrcMgr::Load(FLOOR_SHADOW_MODEL, ResrcLoadParams{}, RESRC_POOL_MODEL, RESRC_KEEP_CACHED);
        const ResourceRecord* record = ResrcMgr::Get(handle);
        const std::int32_t count = record ? record->refcount - 1 : -1;
        ResrcMgr::Release(RESRC_POOL_MODEL, record ? record->object : nullptr);
        return count;
    };
    const std::int32_t held = refcount(); // the cache's own reference among them
    obj_destroy_all();
    // Two shadows were made, one under "Gate" and one under "Floor". Destroying them must give
    // back exactly two references, with the cache's own reference left in place.
    EXPECT_EQ(refcount(), held - 2);
    EXPECT_EQ(g_goxx_live_count[GOXX_FLOOR_SHADOW], 0);
}

// With every object of the pool in use no row makes anything, and no count moves.
TEST_F(ScriptCmdObjectTest, AFullPoolMakesNothing)
{
    const std::string rows[] = {
        call(227, "0 1.0 2.0 3.0 0xFFFFFF 0xFFFFFF 0 4.0 5.0 6.0 7.0 8.0 9.0 10 120 0"),
        call(235, "31 1.0 2.0 3.0"),
        call(299, "31 1.0 2.0 3.0"),
        call(247, "1.0 2.0 3.0"),
        call(229, R"(7 1 "Gate")"),
        call(297, R"("Gate" 30 3)"),
        call(248, "0.0 1.0 0.0"),
        call(250, "1.0 2.0 3.0 0.0 0.0 0.0 0.0 4.0 0.0 90.0 0.0"),
        call(251),
        call(256, "3 10 20 0.0 0.5 0.0 1.0 4.0 0.5 -4.0 2.0"),
        call(257, R"("Gate")"),
        call(258),
        call(283, "600 30 2"),
        call(293, "1.0 2.0 3.0 2 0 0.0"),
        call(298, "11"),
        call(282, "900"),
        call(284, "900"),
        call(291, "900"),
        call(292, "900"),
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        start_case();
        // Creates objects until obj_create returns null, so the pool is at capacity before the row
        // runs.
        while (GoXx* filler = obj_create<GoXx>(g_pool_xx))
            filler->role = GOXX_SUBTYPE_COUNT; // counted by no subtype, updated by none
        // The live counts are snapshotted before the run, so the check afterwards can show that
        // the failed creation changed none of them.
        std::array<std::int32_t, GOXX_SUBTYPE_COUNT> before{};
        std::copy(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), before.begin());
        EXPECT_TRUE(run_script(row).ended);
        // The pool must still be exactly full. A row that freed or replaced a filler would change
        // this count.
        EXPECT_EQ(g_pool_xx.count, g_pool_xx.capacity);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(g_goxx_live_count)));
    }
}
