// One object of every subtype, each made as the game makes it, living through ten seconds of
// drawn frames in a small room and then a world clear.
#include "doubles/physics_world.h"
#include "game/g_image_table.h"
#include "lib/aia_writer.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <vector>

namespace {

// Where the hero stands: the room's centre, 0.6 above the floor quad that build() lays at height
// 0.
const D3DXVECTOR3 k_hero_at(0.0f, 0.6f, 0.0f);
// Mesh number given to the mesh ghost's maker. The fixture stores the box model at
// g_effect_meshes[k_ghost_mesh - 1], so number 1 is looked up in slot 0 of that table.
constexpr std::uint32_t k_ghost_mesh = 1;

using Maker = std::function<void(GoXx&, GoActor&)>;

// The test runs each entry's make on a fresh object from g_pool_xx. It then expects
// g_goxx_live_count[subtype] to have risen by exactly one, and expects a live object of that
// subtype to reach its update during the ticks.
struct SubtypeMaker {
    GoXxSubtype subtype;
    Maker make;
};

// Shared by the sprite particle and burst particle makers. Its lifetime of 300 is half the 600
// ticks the test runs. The two std::fill calls give every alpha key 1.0 and every scale key 0.5,
// whatever length the arrays have.
SpriteParticleParams puff()
{
    SpriteParticleParams params{};
    params.row = 11;
    params.colour = 0xFFFFFFFF;
    params.position = {1.0f, 1.0f, 1.0f};
    params.velocity = {0.0f, 0.01f, 0.0f};
    params.lifetime = 300.0f;
    params.phase1_end = 10.0f;
    params.phase2_end = 200.0f;
    std::fill(std::begin(params.alpha_keys), std::end(params.alpha_keys), 1.0f);
    std::fill(std::begin(params.scale_keys), std::end(params.scale_keys), 0.5f);
    return params;
}

// The hero's image archive: one plain frame in each of 8 directions, for the sprites drawn in
// its pose.
ArchiveSource hero_images(std::int32_t archive_number)
{
    // Eight frames are appended, one per direction, each of 16 white pixels, which fills the 4 by
    // 4 canvas set below.
    AiaEntry entry{0, 8, 1, {}};
    for (int d = 0; d < 8; ++d) {
        AiaFrame frame;
        frame.pixels.assign(16, 0xFFFFFFFF);
        frame.height = 1.0f;
        entry.frames.push_back(frame);
    }
    AiaArchive archive;
    archive.canvas_width = archive.canvas_height = 4;
    archive.entries = {entry};
    // The path is derived from the archive number, so the test passes hero.script.image_archive
    // and the file is registered under the number the hero's script names.
    return {aia_archive_path(archive_number), aia_packed(archive)};
}

// Every maker of the family with values a room would give it; the three subtypes no code makes
// (21, 27 and 33) are set up by hand as their records allow.
std::vector<SubtypeMaker> makers()
{
    // Point 3 units above the floor. The falling blob and mesh ghost makers capture it by value so
    // that both start there, and the blob also stores it as its previous position.
    const D3DXVECTOR3 up(0.0f, 3.0f, 0.0f);
    // Makers that take the hero store an ObjHandle built from its address, so the hero has to
    // exist before makers() runs and has to stay alive while their objects tick.
    return {
        {GOXX_SPRITE_PARTICLE, [](GoXx& o, GoActor&) { goxx_init_sprite_particle(puff(), o); }},
        {GOXX_ITEM_DROP,
         [](GoXx& o, GoActor&) {
             goxx_init_item_drop(o, {.texture = DROP_TEXTURES_PICKUP,
                                     .material = DROP_MATERIAL,
                                     .colour = DROP_COLOUR,
                                     .item_id = 0,
                                     .flags = DROP_GROUND_C | DROP_PICKUP,
                                     .position = {2.0f, 1.0f, 2.0f},
                                     .speed = 0.02f,
                                     .vertical_speed = 0.05f,
                                     .size = 0.9f,
                                     .lifetime = 900.0f});
         }},
        {GOXX_SEEKER_RIBBON,
         [](GoXx& o, GoActor& hero) {
             // Targets the hero through an ObjHandle. The hero is added in the test body before
             // any maker runs.
             goxx_init_seeker_ribbon(o, {.texture = nullptr,
                                         .material = 0x144C1,
                                         .points = 48,
                                         .segments = 1,
                                         .colour = 0xFF3377FF,
                                         .lifetime = 150.0f,
                                         .width = 0.5f,
                                         .speed = 0.18f,
                                         .position = {-3.0f, 1.0f, 3.0f},
                                         .target = ObjHandle<GoActor>(&hero),
                                         .mode = 1});
         }},
        {GOXX_STREAK_SPARK,
         [](GoXx& o, GoActor&) {
             // This maker and several below take the parameters first and the object second.
             // Velocity is null, so the heading and the two speeds are the only motion given.
             goxx_init_streak_spark({.texture = nullptr,
                                     .material = STREAK_MATERIAL,
                                     .colour = 0xFFFFFFFF,
                                     .start_delay = 0,
                                     .position = {2.0f, 2.0f, 0.0f},
                                     .velocity = nullptr,
                                     .heading = 0.5f,
                                     .horizontal_speed = 0.05f,
                                     .vertical_speed = 0.1f,
                                     .width = 0.05f,
                                     .lifetime = 50.0f},
                                    o);
         }},
        {GOXX_GROUND_DECAL,
         [](GoXx& o, GoActor&) {
             // Point (1, 1, 2) lies above the floor quad that build() spreads from -20 to 20 at
             // height 0.
             goxx_init_ground_decal({.kind = 1,
                                     .material = GROUND_DECAL_MATERIAL,
                                     .colour = 0xFF600A00,
                                     .start_delay = 0,
                                     .no_expiry = 0,
                                     .slime = 0,
                                     .marks_player = 1,
                                     .point = {1.0f, 1.0f, 2.0f},
                                     .heading = 0.0f,
                                     .size = 1.0f,
                                     .lifetime = 400.0f},
                                    o);
         }},
        {GOXX_LENS_FLARE,
         [](GoXx& o, GoActor&) {
             // Set by position, so each value lands in LensFlareParams' fields in declaration
             // order. Reordering fields of matching types in that struct would move these values
             // with no compile error.
             goxx_init_lens_flare(o, {{0.0f, 6.0f, 5.0f}, {0.01f, 0.0f, 0.0f}, {}, 400, 1});
         }},
        {GOXX_ANIM_SPRITE,
         [](GoXx& o, GoActor& hero) { goxx_init_anim_sprite(o, goxx_anim_sprite_params_of(hero)); }},
        {GOXX_NODE_SPRITE,
         [](GoXx& o, GoActor& hero) {
             // Names the 'platform' mesh that build() places, so build() must have run before this
             // maker is called.
             NodeSpriteParams params{
                 .sprite = goxx_anim_sprite_params_of(hero), .mesh_name = "platform", .node_name = "box"};
             goxx_init_node_sprite(o, params);
         }},
        {GOXX_PICTURE,
         [](GoXx& o, GoActor&) {
             goxx_init_picture({100.0f, 100.0f, "v200"}, o);
         }},
        {GOXX_GLOW_SPRITE,
         [](GoXx& o, GoActor&) {
             goxx_init_glow_sprite(o, {{1.0f, 1.5f, 3.0f}, 1});
         }},
        {GOXX_SCRIPT_ATTACK_WAVE,
         [](GoXx& o, GoActor& hero) {
             goxx_init_script_attack_wave(o, {.position = {-2.0f, 0.75f, 2.0f},
                                              .speed = 0.05f,
                                              .heading = 0.0f,
                                              .effect_time = 1.0f,
                                              .unread_6 = 0.0f,
                                              .size = 1.0f,
                                              .source = ObjHandle<GoActor>(&hero),
                                              .puff_value = 1,
                                              .puff_count = 20,
                                              .puff_effect_id = 340,
                                              .puff_period = 6});
         }},
        {GOXX_SCRIPT_ATTACK_RIBBONS,
         [](GoXx& o, GoActor& hero) {
             // Value-initialised, so every field not set below is zero. Only position, source,
             // ribbon count and start delay are given, and the source is wrapped as
             // ObjHandle<GoBase> rather than the GoActor handles used elsewhere.
             RibbonAttackParams strike{};
             strike.position = {4.0f, 1.0f, 4.0f};
             strike.source = ObjHandle<GoBase>(&hero);
             strike.ribbon_count = 3;
             strike.start_delay = 10;
             goxx_init_script_attack_ribbons(o, strike);
         }},
        {GOXX_SCRIPT_ATTACK_ATTACHED,
         [](GoXx& o, GoActor& hero) { goxx_init_script_attack_attached(o, {ObjHandle<GoActor>(&hero)}); }},
        {GOXX_RIBBON_SEGMENT,
         [](GoXx& o, GoActor&) {
             // The segment runs from (-1, 1, -1) to (-4, 1.5, -3) and narrows from width 0.25 to
             // 0.05 over 12 points, with branch_count 2 and branch_point_count 5.
             goxx_init_ribbon_segment({.start = {-1.0f, 1.0f, -1.0f},
                                       .end = {-4.0f, 1.5f, -3.0f},
                                       .start_width = 0.25f,
                                       .end_width = 0.05f,
                                       .point_count = 12,
                                       .life = 400,
                                       .branch_count = 2,
                                       .width_scale = 0.75f,
                                       .branch_point_count = 5,
                                       .held = 0,
                                       .water = 0,
                                       .texture = nullptr},
                                      o);
         }},
        {GOXX_PICTURE_OVERLAY,
         [](GoXx& o, GoActor&) {
             // The path uses backslashes, in the same form as the other data paths in these tests.
             goxx_init_picture_overlay({"data\\image\\v201.dds", 0, 1}, o);
         }},
        {GOXX_EMITTER,
         [](GoXx& o, GoActor&) {
             goxx_init_emitter({.position = {0.0f, 3.0f, 4.0f},
                                .heading = 1.0f,
                                .speed = 0.05f,
                                .vertical_speed = -0.01f,
                                .spin = 0.0f,
                                .spin_rate = 0.1f,
                                .radius = 0.3f,
                                .attack_id = 7},
                               o);
         }},
        {GOXX_HIT_CHAIN,
         [](GoXx& o, GoActor&) {
             goxx_init_hit_chain(
                 {.owner_kind = 0, .part_index = 0, .radius = 1.0f, .notify = 0, .node_count = 3}, o);
             // Written after the maker has set the subtype and the area, so the maker's own setup
             // of the area cannot overwrite it.
             o.area<HitChain>().attack_switch = 1;
         }},
        {GOXX_SHOT,
         [](GoXx& o, GoActor&) {
             // Value-initialised like the ribbon attack. The shot starts at (0, 1, 0) facing +x
             // with speed 0.1.
             ShotParams shot{};
             shot.motion = 2;
             shot.effect_id = 340;
             shot.pos = {0.0f, 1.0f, 0.0f};
             shot.dir = {1.0f, 0.0f, 0.0f};
             shot.speed = 0.1f;
             goxx_init_shot(o, shot);
         }},
        {GOXX_SAVE_POINT,
         [](GoXx& o, GoActor&) {
             goxx_init_save_point(o, {3.0f, 0.0f, 3.0f});
         }},
        {GOXX_BURST_PARTICLE, [](GoXx& o, GoActor&) { goxx_init_burst_particle(o, puff()); }},
        {GOXX_POINT_LIGHT,
         [](GoXx& o, GoActor&) {
             // Value-initialised, so the only non-zero fields are index 1 of colour and range, the
             // three attenuation terms and both phase lengths; the other indices stay 0.
             LightParams light{};
             light.colour[1][0] = light.colour[1][1] = light.colour[1][2] = 1.0f;
             light.range[1] = 5.0f;
             light.attenuation[0] = light.attenuation[1] = light.attenuation[2] = 1.0f;
             light.phase_ticks[0] = light.phase_ticks[1] = 30;
             light.loop = 1;
             goxx_init_point_light(o, light);
         }},
        {GOXX_NODE_TRAIL,
         [](GoXx& o, GoActor& hero) {
             // Made by hand. The live-count check after this maker passes only if goxx_set_subtype
             // alone counts the object, because nothing else in this maker touches the count.
             goxx_set_subtype(o, GOXX_NODE_TRAIL);
             o.area<NodeTrail>().actor = ObjHandle<GoActor>(&hero);
         }},
        {GOXX_MOVER,
         [](GoXx& o, GoActor&) {
             goxx_init_mover(o,
                             {{0.0f, 0.0f, 0.1f}, {0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, -1.0f}, 180.0f, 180.0f});
         }},
        {GOXX_RIPPLE_FIELD, [](GoXx& o, GoActor&) { goxx_init_ripple_field(o); }},
        {GOXX_RIPPLE_LINE,
         [](GoXx& o, GoActor&) {
             goxx_init_ripple_line(o, {{-2.0f, 0.1f, 0.0f, 1.0f}, {2.0f, 0.1f, 0.0f, 1.5f}, 4, 5, 10});
         }},
        {GOXX_FLOOR_SHADOW, [](GoXx& o, GoActor&) { goxx_init_floor_shadow(o, "platform"); }},
        {GOXX_MIRROR_FLOOR, [](GoXx& o, GoActor&) { goxx_init_mirror_floor(o); }},
        {GOXX_FALLING_BLOB,
         [up](GoXx& o, GoActor&) {
             goxx_set_subtype(o, GOXX_FALLING_BLOB);
             // The matrix position and the blob's previous position are both set to the same
             // point.
             matrix_set_position(o.world, up);
             o.area<FallingBlob>().previous = up;
         }},
        {GOXX_SCRIPT_EFFECT,
         [](GoXx& o, GoActor&) {
             goxx_init_script_effect(o, {{}, 10, 300, 1});
         }},
        {GOXX_SCRIPT_FOG, [](GoXx& o, GoActor&) { goxx_init_script_weather(o, GOXX_SCRIPT_FOG, {}, 300); }},
        {GOXX_SCRIPT_CLOUD,
         [](GoXx& o, GoActor&) { goxx_init_script_weather(o, GOXX_SCRIPT_CLOUD, {}, 300); }},
        {GOXX_SCRIPT_FLAKES,
         [](GoXx& o, GoActor&) { goxx_init_script_weather(o, GOXX_SCRIPT_FLAKES, {}, 300); }},
        {GOXX_SCRIPT_MOTES,
         [](GoXx& o, GoActor&) { goxx_init_script_weather(o, GOXX_SCRIPT_MOTES, {}, 300); }},
        {GOXX_ACTOR_LIGHT,
         [](GoXx& o, GoActor& hero) {
             // Made by hand like the node trail: the subtype setter counts it, and the area holds
             // a handle to the hero.
             goxx_set_subtype(o, GOXX_ACTOR_LIGHT);
             o.area<ActorLight>().actor = ObjHandle<GoActor>(&hero);
         }},
        {GOXX_MESH_GHOST,
         [up](GoXx& o, GoActor&) {
             // world and rotation are locals whose addresses go into the parameters. The maker
             // must take what it needs from them during the call, because they are gone once the
             // lambda returns.
             D3DXMATRIX world, rotation;
             D3DXMatrixIdentity(&rotation);
             D3DXMatrixTranslation(&world, up.x, up.y, up.z);
             goxx_init_mesh_ghost(o, {&world, &rotation, k_ghost_mesh, 120});
         }},
        {GOXX_AIR_TRAIL, [](GoXx& o, GoActor& hero) { goxx_init_air_trail(o, hero); }},
        {GOXX_ICE_FLOOR,
         [](GoXx& o, GoActor&) {
             goxx_init_ice_floor(o, {{4.0f, 0.0f, -4.0f}, 1});
         }},
        {GOXX_EVENT_TASK,
         [](GoXx& o, GoActor&) {
             goxx_init_event_task(o, 11, {1.0f, 0.0f, 1.0f});
         }},
    };
}

// Adds the camera, the scene list, the eex table and the mesh ghost's box model on top of
// ScriptWorldTest. TearDown undoes them, and it frees the model only after its table slot has been
// cleared.
class XxEverySubtypeTest : public ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        // The camera sits at (0, 5, -10), above and behind the room's centre, aimed at (0, 1, 0).
        // renderer_update_camera follows the set so that the new position takes effect.
        renderer_set_camera({0.0f, 5.0f, -10.0f}, {0.0f, 1.0f, 0.0f});
        renderer_update_camera();
        // A list of one scene, with index 0 selected.
        const SceneListRecord scenes[] = {{.path = "s_10\\s_1000\\"}};
        set_scenes(scenes, 0);
        // The striking event task takes its status from eex row 9.
        g_eexinfo.assign(10, EexInfo{});
        // A fatal assertion in SetUp skips the test body when the box model fails to parse.
        ASSERT_EQ(model_parse(m_ghost_model, qmo_bytes(qmo_box(0.5f)), 0, 0), S_OK);
        g_effect_meshes[k_ghost_mesh - 1] = &m_ghost_model;
    }
    void TearDown() override
    {
        // Dropped before the objects are destroyed, so the global is not left naming the player
        // after obj_destroy_all.
        g_player = nullptr;
        obj_destroy_all();
        // The slot is cleared before model_free, so the table never points at a freed model.
        g_effect_meshes[k_ghost_mesh - 1] = nullptr;
        g_eexinfo.clear();
        model_free(m_ghost_model);
        ScriptWorldTest::TearDown();
        // Reset last, after the base teardown, so the next test's counts start at zero whatever
        // the teardown left behind.
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }

    // A floor, a platform and a mirror mesh hung above it; the floor shadow's model.
    void build()
    {
        // The first file is the floor shadow's model, a 1.25 box; the map object's model files are
        // appended after it.
        std::vector<ArchiveSource> files{world_model_file(FLOOR_SHADOW_MODEL, qmo_box(1.25f))};
        for (ArchiveSource& file : map_object_model_files("data\\map\\mapobj\\orm_ashi\\orm_ashi.qmo", 1.0f))
            files.push_back(std::move(file));
        // One 2 by 2 quad at height 100, shared by the platform and the mirror, each placed at its
        // own position.
        const auto high = qco_quad({-1, 100, -1}, {-1, 100, 1}, {1, 100, 1}, {1, 100, -1});
        const PhysicsMesh meshes[] = {
            {.name = "Floor",
             .triangles = qco_quad({-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}, 4)},
            {.name = "platform", .triangles = high, .position = {3.0f, 0.5f, 0.0f}},
            {.name = "kagami0", .triangles = high, .position = {-3.0f, 1.5f, 0.0f}},
        };
        std::vector<MapObjectDesc> records;
        // Each mesh yields one record, with files passed in by reference. Both vectors are moved
        // into place_meshes only after every record is made.
        for (const PhysicsMesh& mesh : meshes)
            records.push_back(physics_mesh_record(mesh, files));
        place_meshes(std::move(records), std::move(files));
    }

    // A frame of one whole tick as the main loop runs it: the tick, the drawing, the sweep.
    static void frame()
    {
        // Sets the globals that a whole tick of step 1 reads, then runs the tick, draws, and
        // sweeps the dead. The test's pool walk before the next frame therefore sees only the
        // objects still in the pool.
        g_tick_index = 1;
        g_whole_tick = 1;
        g_frame_step = 1.0f;
        game_run_tick();
        renderer_draw_frame();
        obj_sweep_dead();
        g_d3d_device->EndScene();
    }

    // Owned by the fixture: parsed in SetUp, referenced from g_effect_meshes while the test runs,
    // and freed in TearDown.
    Model m_ghost_model{};
};

} // namespace

// Each subtype's object reaches its own update through the world's tick and draws on its frames
// for 600 ticks without a fault; the world clear then leaves every subtype's live count and every
// pool as they were before.
TEST_F(XxEverySubtypeTest, OneOfEachRunsSixHundredTicksAndTheClearLeavesNothing)
{
    // Built before the makers, which name the 'platform' mesh and use the floor shadow model.
    build();
    // Taken after build() and before the hero is added, so whatever the room itself counted
    // becomes the baseline the clear is compared against.
    const std::array<std::int32_t, GOXX_SUBTYPE_COUNT> counts_before = std::to_array(g_goxx_live_count);
    GoActor& hero = add_actor({.key = 300, .position = k_hero_at, .player = true});
    // Added before mount(), so the mounted files include the hero's archive.
    add_file(hero_images(hero.script.image_archive));
    mount();
    hero.on_ground = 0; // the air trail waits for the landing

    std::set<std::uint16_t> made;
    for (const SubtypeMaker& maker : makers()) {
        SCOPED_TRACE(maker.subtype);
        // The ASSERT stops the test at the first object the pool cannot supply.
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        ASSERT_NE(object, nullptr);
        // Read per subtype just before the maker runs, so an object counted under another subtype
        // would not pass the check.
        const std::int32_t before = g_goxx_live_count[maker.subtype];
        maker.make(*object, hero);
        EXPECT_EQ(g_goxx_live_count[maker.subtype], before + 1) << "counted live by its maker";
        made.insert(maker.subtype);
    }

    // A live object in the pool when the tick walks it reaches its subtype's update, if it has one.
    std::set<std::uint16_t> reached;
    // 600 ticks of one step each: the header's ten seconds at 60 ticks a second.
    for (int t = 0; t < 600; ++t) {
        for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
            // Walked before each frame, so objects made or killed during the previous frame are
            // seen as they then stand.
            const auto& object = *static_cast<const GoXx*>(g_pool_xx.active[i]);
            const std::uint16_t role = object.role;
            // The role bound keeps the index into g_goxx_kinds in range. Dead objects and subtypes
            // with no update are never recorded, so such a subtype fails the check below.
            if (!(object.flags & GO_FLAG_DEAD) && role < GOXX_SUBTYPE_COUNT && g_goxx_kinds[role].update)
                reached.insert(role);
        }
        frame();
    }
    for (const std::uint16_t subtype : made)
        EXPECT_TRUE(reached.contains(subtype)) << "subtype " << subtype << " has an update the tick reached";

    // Destroys every object, the hero included, which is why the actor pool is among the pools
    // expected to be empty.
    obj_destroy_all();
    for (int subtype = 0; subtype < GOXX_SUBTYPE_COUNT; ++subtype)
        EXPECT_EQ(g_goxx_live_count[subtype], counts_before[static_cast<std::size_t>(subtype)])
            << "subtype " << subtype;
    for (const MemPoolDesc* pool : std::initializer_list<const MemPoolDesc*>{
             &g_pool_xx, &g_pool_effect, &g_pool_particle, &g_pool_mesh, &g_pool_actor, &g_pool_ripple})
        EXPECT_EQ(pool->count, 0);
}
