// The effects stand in for a busy scene's: neutral curves on every kind of emitter the effect
// module draws, so that a frame costs what the pools' sizes make it cost.
#include "common/bench_fill.h"

#include "common/bench_actor_world.h"
#include "common/bench_room.h"

#include "core/errors.h"
#include "core/maths.h"
#include "game/g_image_table.h"
#include "gfx/ani_dat.h"
#include "gfx/eft_new.h"
#include "gfx/go_effect.h"
#include "gfx/go_particle.h"
#include "lib/demo_writer.h"
#include "lib/effect_writer.h"
#include "lib/map_writer.h"
#include "lib/qmo_writer.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"
#include "scenegraph/resrc_mgr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <utility>

namespace {

// The shots' bodies: endless, the homing magic's one picking its target at the shot's set-up.
enum BenchEffect {
    TORCH = 1,
    RING = 2,
    MESH = 3,
    DARK_SPOT = 4,
    FILLER = 5,
    SHOT_BODY = 6,
    HOMING_MAGIC = 20
};
// Effects of each kind (the effect pool holds 256), each starting four particles spread about
// it; the fillers start sixteen.
constexpr int k_torches = 32; // each torch keeps about two sparks alive
constexpr int k_ring_count = 32;
constexpr int k_meshes = 16;
constexpr int k_dark_spots = 16;
constexpr std::uint8_t k_per_effect = 4;
constexpr std::uint8_t k_fillers_per_effect = 16;
constexpr float k_spread = 3.0f;

// Neutral curves: speed, scale and turns at their middle (factor 1, no turn), opaque white,
// with a slow spin about z.
std::array<EftCurve, EFT_CURVES> plain_curves()
{
    std::array<EftCurve, EFT_CURVES> curves;
    curves.fill(eft_constant(0.5f));
    for (int c = EFFECT_CURVE_ALPHA; c < EFFECT_CURVE_TURN; ++c)
        curves[static_cast<std::size_t>(c)] = eft_constant(1.0f);
    curves[EFFECT_CURVE_ALPHA] = eft_ramp(1.0f, 0.25f);
    curves[EFFECT_CURVE_SPIN + 2] = eft_constant(0.55f);
    return curves;
}

EftEmitter emitter(std::uint16_t flags, std::int32_t life)
{
    EftEmitter made;
    made.state.life = life;
    made.def.flags = static_cast<std::uint16_t>(EFFECT_DEF_KEYFRAMED | flags);
    made.def.curves = plain_curves();
    made.def.frames = {EftFrame{0, 0.0f, 0.0f, 1.0f, 1.0f}};
    made.def.ring_material = 0x46C1;
    made.def.count = k_per_effect;
    made.def.offset_max = k_spread;
    return made;
}

// Endless, and tested against the view with a sphere of the radius.
EftEmitter culled(std::uint16_t flags, std::int32_t life, float radius)
{
    EftEmitter made = emitter(static_cast<std::uint16_t>(EFFECT_DEF_CULLED_ENDLESS | flags), life);
    made.def.cull_mode = 1;
    made.def.cull_radius = radius;
    return made;
}

// Endless for a life of 0, else burnt out when its particles are, after that many ticks.
EftEmitter shot_body(std::int32_t life = 0)
{
    EftEmitter body =
        life == 0 ? culled(EFFECT_DEF_CAMERA_FACING, 20, 0.5f) : emitter(EFFECT_DEF_CAMERA_FACING, life);
    body.def.count = 2;
    body.def.offset_max = 0.1f;
    return body;
}

void put_effects()
{
    EftEmitter torch = culled(EFFECT_DEF_CAMERA_FACING, 40, 1.0f);
    torch.def.light_size = 1.5f;
    torch.def.light_colour = 0x80FFA040;
    torch.def.children = {1};
    EftEmitter spark = emitter(0, 16);
    spark.def.count = 1;
    spark.def.offset_max = 0.0f;
    spark.state.velocity = {0.0f, 0.1f, 0.0f};
    spark.def.trigger = 3;
    spark.def.child_period = 8;
    spark.def.gravity = 0.002f;
    spark.def.kick_chance = 64;
    spark.def.kick_mask = 3;
    spark.def.kick_min = {-0.1f, -0.1f, -0.1f};
    spark.def.kick_max = {0.1f, 0.1f, 0.1f};

    EftEmitter ring = culled(EFFECT_DEF_RING, 60, 2.0f);
    ring.def.ring_segments = 24;
    ring.def.ring_lower_radius = 1.0f;
    ring.def.ring_upper_radius = 1.5f;
    ring.def.ring_height = 0.5f;

    EftEmitter mesh = culled(EFFECT_DEF_MESH, 50, 2.0f);
    mesh.def.scroll_speed = {0.01f, 0.0f};

    EftEmitter dark = culled(EFFECT_DEF_NO_DRAW, 30, 1.0f);
    dark.def.light_size = 1.0f;
    dark.def.light_colour = 0xFF000000;
    dark.def.light_mode = 1;

    EftEmitter filler = emitter(0, 6);
    filler.def.count = k_fillers_per_effect;
    filler.state.velocity = {0.0f, 0.05f, 0.0f};

    const EftEmitter body = shot_body();
    const std::pair<int, EftFile> files[] = {
        {TORCH, {{{0, 0}}, {torch, spark}}}, {RING, {{{0, 0}}, {ring}}},     {MESH, {{{0, 0}}, {mesh}}},
        {DARK_SPOT, {{{0, 0}}, {dark}}},     {FILLER, {{{0, 0}}, {filler}}}, {SHOT_BODY, {{{0, 0}}, {body}}},
        {HOMING_MAGIC, {{{0, 0}}, {body}}},
    };
    g_effect_list.assign(EFFECT_ID_COUNT, {});
    for (const auto& [id, file] : files)
        eft_parse_ef2(g_effect_list[static_cast<std::size_t>(id)], eft_ef2_bytes(file));
}

GoEffect* spawn(BenchEffect id, float x, float y, float z)
{
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f), one(1.0f, 1.0f, 1.0f);
    return eft_spawn(id, D3DXVECTOR3(x, y, z), zero, one, 0, 0, nullptr, 0.0f, 1.0f, 0xFF, 0, 0xFF);
}

// On a grid over the floor; every fourth torch behind the camera, where culling hides it.
void spawn_population()
{
    const auto grid = [](int i) { return static_cast<float>(i % 8) * 8.0f - 28.0f; };
    const auto row = [](int i) { return static_cast<float>(i / 8 % 8) * 8.0f - 28.0f; };
    for (int i = 0; i < k_torches; ++i)
        spawn(TORCH, grid(i), 1.0f, i % 4 == 0 ? -60.0f : row(i));
    for (int i = 0; i < k_ring_count; ++i)
        spawn(RING, grid(i) + 2.0f, 2.0f, row(i) + 2.0f);
    for (int i = 0; i < k_meshes; ++i)
        spawn(MESH, grid(i) + 4.0f, 1.5f, row(i) + 4.0f);
    for (int i = 0; i < k_dark_spots; ++i)
        spawn(DARK_SPOT, grid(i) + 6.0f, 0.5f, row(i) + 6.0f);
}

// ---- The multi-purpose objects -----------------------------------------------------------------
constexpr float k_pi = std::numbers::pi_v<float>;
constexpr std::int32_t k_dust_ring = 10;
constexpr float k_decal_drop = 2.5f; // above a place: finds the ledge, the ramp or the floor below
constexpr std::int32_t k_drop_items[] = {78, 30, 24, 34}; // gold, dusca, a herb and a power-up
constexpr float k_drop_height = 1.5f;
constexpr float k_decal_size = 1.0f;

std::int32_t free_slots()
{
    return g_pool_xx.capacity - g_pool_xx.count;
}

// Place i of the actors' grid, moved a little for every round of the grid.
D3DXVECTOR3 place(std::int32_t i, float height)
{
    const float round = static_cast<float>(i / BENCH_ROOM_PLACES) * 0.4f;
    return bench_room_place(i % BENCH_ROOM_PLACES) + D3DXVECTOR3(round, height, round);
}

constexpr std::int32_t k_weather_ticks = 1 << 30; // outlasts any run

// A new object made by the maker; false when the pool is full.
template <typename Make> bool make_one(Make make)
{
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    if (object) make(*object);
    return object != nullptr;
}

// An actor held in the air at the place, for the objects that follow one.
GoActor* airborne_actor(std::int32_t i)
{
    GoActor* actor = obj_create<GoActor>(g_pool_actor);
    if (actor == nullptr) return nullptr;
    matrix_set_position(actor->world, place(i, 3.0f));
    actor->on_ground = 0;
    return actor;
}

// ---- Shots, script attacks, seekers, sprites and ice --------------------------------------------
// The mixed flight's motions, in turn.
constexpr std::int32_t k_shot_motions[] = {3, 6, 7, 2, 21, 4, 13, 22};
constexpr std::int32_t k_homing_motion = 2;
constexpr std::int32_t k_floor_wave_motion = 6;
constexpr std::int32_t k_standing_actors = 4;
constexpr std::int32_t k_sprite_images = 20;
constexpr std::uint16_t k_sprite_canvas = 8;
constexpr const char* k_sprite_actions = "action 0 1\nstand: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @stand\n";
constexpr const char* k_platform_model = "data\\map\\mapobj\\platform\\platform.qmo";
constexpr const char* k_mirror_model = "data\\map\\mapobj\\kagami0\\kagami0.qmo";
constexpr const char* k_ice_pillar_model = "data\\map\\mapobj\\orm_ashi\\orm_ashi.qmo";
constexpr const char* k_ice_floor_model = "data\\map\\mapobj\\ice_floor\\ice_floor.qmo";
const D3DXVECTOR3 k_platform_at(0.0f, 4.0f, 8.0f);
const D3DXVECTOR3 k_mirror_at(-6.0f, 0.05f, 6.0f);

// Live actor i of the pool, taken in turn; null when there is none.
GoActor* pool_actor(std::int32_t i)
{
    const std::int32_t count = g_pool_actor.count;
    for (std::int32_t k = 0; k < count; ++k) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[(i + k) % count]);
        if (!(actor->flags & GO_FLAG_DEAD)) return actor;
    }
    return nullptr;
}

// A standing pose of the sprites' script set at the place.
AnimSpriteParams sprite_at(const D3DXVECTOR3& at)
{
    AnimSpriteParams sprite{};
    sprite.position = at;
    sprite.script_set = BENCH_SPRITE_SCRIPT_SET;
    sprite.image_archive = k_sprite_images;
    sprite.foot_drop = 0.5f;
    sprite.shadow_radius = 0.5f;
    return sprite;
}

// The ground sweep of two branching strands ahead of the actor, its swirl, its wave of puffs, a
// seeker ribbon at it and a free strand; false without an actor where one is needed.
bool spawn_actor_attack(GoXxSubtype subtype, std::int32_t i)
{
    GoActor* actor = pool_actor(i);
    const float heading = static_cast<float>(i) * 0.7f;
    switch (subtype) {
    case GOXX_SCRIPT_ATTACK_WAVE:
        return make_one([&](GoXx& o) {
            goxx_init_script_attack_wave(o, {.position = place(i, 0.75f),
                                             .speed = 0.05f,
                                             .heading = heading,
                                             .effect_time = 1.0f,
                                             .unread_6 = 0.0f,
                                             .size = 1.0f,
                                             .source = ObjHandle<GoActor>(actor),
                                             .puff_value = 1,
                                             .puff_count = 20,
                                             .puff_effect_id = FILLER,
                                             .puff_period = 6});
        });
    case GOXX_SCRIPT_ATTACK_RIBBONS:
        return make_one([&](GoXx& o) {
            RibbonAttackParams sweep{};
            sweep.position = place(i, 1.0f);
            sweep.heading = heading;
            sweep.source = ObjHandle<GoBase>(actor);
            sweep.ribbon_count = 2;
            sweep.ground = 1;
            goxx_init_script_attack_ribbons(o, sweep);
        });
    case GOXX_RIBBON_SEGMENT:
        return make_one([&](GoXx& o) {
            goxx_init_ribbon_segment({.start = place(i, 1.0f),
                                      .end = place(i, 1.5f) + D3DXVECTOR3(3.0f, 0.0f, 2.0f),
                                      .start_width = 0.25f,
                                      .end_width = 0.05f,
                                      .point_count = 12,
                                      .life = 60,
                                      .branch_count = 2,
                                      .width_scale = 0.75f,
                                      .branch_point_count = 5,
                                      .held = 0,
                                      .water = 0,
                                      .texture = nullptr},
                                     o);
        });
    case GOXX_SCRIPT_ATTACK_ATTACHED:
        return actor &&
               make_one([&](GoXx& o) { goxx_init_script_attack_attached(o, {ObjHandle<GoActor>(actor)}); });
    case GOXX_SEEKER_RIBBON:
        // At the hero where there is one, as the seeking boss's ribbons end; a drained actor falls.
        if (g_player) actor = g_player;
        return actor && make_one([&](GoXx& o) {
                   goxx_init_seeker_ribbon(o, {.texture = nullptr,
                                               .material = 0x144C1,
                                               .points = 48,
                                               .segments = 1,
                                               .colour = 0xFF3377FF,
                                               .lifetime = 150.0f,
                                               .width = 0.5f,
                                               .speed = 0.18f,
                                               .position = place(i + 7, 1.0f),
                                               .target = ObjHandle<GoActor>(actor),
                                               .mode = 1});
               });
    default:
        return false;
    }
}

// Shots, the actors' attacks, and the objects that load files: free sprites, sprites riding the
// platform's node, ice pillars and floors.
bool spawn_attack_or_loaded(GoXxSubtype subtype, std::int32_t i)
{
    switch (subtype) {
    case GOXX_SHOT:
        return goxx_spawn_shot(bench_shot_spawn(i)) != nullptr;
    case GOXX_ANIM_SPRITE:
        return make_one([&](GoXx& o) { goxx_init_anim_sprite(o, sprite_at(place(i, 0.0f))); });
    case GOXX_NODE_SPRITE:
        return make_one([&](GoXx& o) {
            goxx_init_node_sprite(
                o, {.sprite = sprite_at(k_platform_at), .mesh_name = "platform", .node_name = "box"});
        });
    case GOXX_ICE_FLOOR:
        return make_one([&](GoXx& o) {
            goxx_init_ice_floor(o, {place(i, 0.0f), i % 2 == 0 ? ICE_FLOOR_MODE_FLOOR : 1u});
        });
    default:
        return spawn_actor_attack(subtype, i);
    }
}

// Each row's objects up to its count while the pool has room; how many the rows still lack.
std::int32_t top_up(std::span<const BenchGoxxRow> rows, std::int32_t& next)
{
    std::int32_t lacking = 0;
    for (const BenchGoxxRow& row : rows) {
        while (g_goxx_live_count[row.subtype] < row.count && free_slots() > 0)
            if (!bench_goxx_spawn(row.subtype, next++)) break;
        lacking += std::max(0, row.count - g_goxx_live_count[row.subtype]);
    }
    return lacking;
}

// Up to `count` slots taken from the objects of the roles, in their order.
constexpr std::int32_t k_spawn_slack = 16; // what spawners make beside their own: strands, lights
constexpr GoXxSubtype k_filling[] = {GOXX_SPRITE_PARTICLE};
// Beyond the filling sprite particles, the bursts' particles and the sparks, which die young and
// which the next fill renews.
constexpr GoXxSubtype k_expendable[] = {GOXX_SPRITE_PARTICLE, GOXX_BURST_PARTICLE, GOXX_STREAK_SPARK};
void make_room(std::int32_t count, std::span<const GoXxSubtype> roles = k_filling)
{
    for (const GoXxSubtype role : roles) {
        for (std::int32_t i = 0; i < g_pool_xx.count && count > 0; ++i) {
            auto& object = *static_cast<GoXx*>(g_pool_xx.active[i]);
            if (object.role != role || (object.flags & GO_FLAG_DEAD)) continue;
            go_kill(object);
            --count;
        }
    }
    obj_sweep_dead();
}

// A named map mesh of the model, loaded as the scene's map loads it; false when the pool is full.
bool load_named_mesh(const char* path, const char* name, const D3DXVECTOR3& at)
{
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    if (mesh) mesh->Load(path, at, {}, {1.0f, 1.0f, 1.0f}, 0, 0, 0, name, nullptr, nullptr);
    return mesh != nullptr;
}

// The objects that shots and the hero leave behind and the standing ones no script row of the mix
// makes: ghosts of the effect mesh, puff trails and weapon trails on airborne actors, point
// lights, pictures, an overlay, a save point and falling blobs.
bool spawn_left_behind(GoXxSubtype subtype, std::int32_t i)
{
    switch (subtype) {
    case GOXX_MESH_GHOST:
        return make_one([&](GoXx& o) {
            D3DXMATRIX world, rotation;
            D3DXMatrixIdentity(&rotation);
            const D3DXVECTOR3 at = place(i, 1.5f);
            D3DXMatrixTranslation(&world, at.x, at.y, at.z);
            goxx_init_mesh_ghost(o, {&world, &rotation, 1, 30});
        });
    case GOXX_AIR_TRAIL:
    case GOXX_NODE_TRAIL: {
        GoActor* actor = airborne_actor(i);
        return actor && make_one([&](GoXx& o) {
                   if (subtype == GOXX_AIR_TRAIL) return goxx_init_air_trail(o, *actor);
                   goxx_set_subtype(o, GOXX_NODE_TRAIL);
                   o.area<NodeTrail>().actor = ObjHandle<GoActor>(actor);
               });
    }
    case GOXX_POINT_LIGHT:
        return make_one([&](GoXx& o) {
            LightParams light{};
            light.colour[1][0] = light.colour[1][1] = light.colour[1][2] = 1.0f;
            light.range[1] = light.range[2] = 5.0f;
            light.attenuation[0] = light.attenuation[1] = light.attenuation[2] = 1.0f;
            light.phase_ticks[0] = light.phase_ticks[1] = 60;
            light.slot = i % 4;
            light.loop = 1;
            matrix_set_position(o.world, place(i, 2.0f));
            goxx_init_point_light(o, light);
        });
    case GOXX_PICTURE:
        return make_one([&](GoXx& o) {
            goxx_init_picture({100.0f + 40.0f * static_cast<float>(i % 8), 100.0f, "v200"}, o);
        });
    case GOXX_PICTURE_OVERLAY:
        return make_one([](GoXx& o) { goxx_init_picture_overlay({"data\\image\\v201.dds", 1, 1}, o); });
    case GOXX_SAVE_POINT:
        return make_one([&](GoXx& o) { goxx_init_save_point(o, place(i, 0.0f)); });
    case GOXX_FALLING_BLOB:
        return make_one([&](GoXx& o) {
            goxx_set_subtype(o, GOXX_FALLING_BLOB);
            matrix_set_position(o.world, place(i, 6.0f));
            o.area<FallingBlob>().previous = place(i, 6.0f);
        });
    default:
        return spawn_attack_or_loaded(subtype, i);
    }
}

// The event scripts' objects: weather round the camera, paths without a rider, wakes along a
// line and the shore, flares drifting over the room and glows at the actors' places.
bool spawn_scripted(GoXxSubtype subtype, std::int32_t i)
{
    switch (subtype) {
    case GOXX_SCRIPT_EFFECT:
        return make_one([](GoXx& o) { goxx_init_script_effect(o, {{}, 0, k_weather_ticks, 1}); });
    case GOXX_SCRIPT_FOG:
    case GOXX_SCRIPT_CLOUD:
    case GOXX_SCRIPT_FLAKES:
    case GOXX_SCRIPT_MOTES:
        return make_one([&](GoXx& o) { goxx_init_script_weather(o, subtype, {}, k_weather_ticks); });
    case GOXX_MOVER:
        return make_one([&](GoXx& o) {
            const D3DXVECTOR3 at = place(i, 0.0f);
            goxx_init_mover(o, {at, at, at + D3DXVECTOR3(0.0f, 2.0f, -1.0f), 180.0f, 180.0f});
        });
    case GOXX_RIPPLE_LINE:
        return make_one([&](GoXx& o) {
            const D3DXVECTOR3 a = place(i, 0.1f), b = place(i + 1, 0.1f);
            goxx_init_ripple_line(o, {{a.x, a.y, a.z, 1.0f}, {b.x, b.y, b.z, 1.5f}, 8, 10, 20});
        });
    case GOXX_RIPPLE_FIELD:
        return make_one([](GoXx& o) { goxx_init_ripple_field(o); });
    case GOXX_FLOOR_SHADOW:
        return make_one([](GoXx& o) { goxx_init_floor_shadow(o, "platform"); });
    case GOXX_MIRROR_FLOOR:
        return make_one([](GoXx& o) { goxx_init_mirror_floor(o); });
    case GOXX_LENS_FLARE:
        return make_one([&](GoXx& o) {
            goxx_init_lens_flare(o, {place(i, 6.0f), {0.01f, 0.0f, 0.0f}, {}, 1u << 30, 1});
        });
    case GOXX_GLOW_SPRITE:
        return make_one([&](GoXx& o) {
            goxx_init_glow_sprite(o, {place(i, 1.5f), static_cast<std::uint32_t>(i % 2)});
        });
    default:
        return spawn_left_behind(subtype, i);
    }
}

} // namespace

BenchEffects::BenchEffects()
{
    put_effects();
    g_d3d_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture);
    g_texture_handles[IMAGE_TABLE_EFFECT_FIRST] = m_texture;
    model_parse(m_mesh, qmo_bytes(qmo_box(0.5f)), 0, 0);
    g_effect_meshes[0] = &m_mesh;
}

BenchEffects::~BenchEffects()
{
    eft_free_list();
    g_effect_meshes[0] = nullptr;
    model_free(m_mesh);
    g_texture_handles[IMAGE_TABLE_EFFECT_FIRST] = nullptr;
    if (m_texture) m_texture->Release();
}

void BenchEffects::populate()
{
    spawn_population();
}

void BenchEffects::add_shot_body(std::int32_t id, std::int32_t life)
{
    eft_parse_ef2(g_effect_list[static_cast<std::size_t>(id)], eft_ef2_bytes({{{0, 0}}, {shot_body(life)}}));
}

void BenchEffects::fill()
{
    while (eft_particle_pool_has_room() &&
           spawn(FILLER, static_cast<float>(m_spawned % 32) * 2.0f - 31.0f, 1.0f,
                 static_cast<float>(m_spawned / 32 % 32) * 2.0f - 31.0f))
        ++m_spawned;
}

bool bench_goxx_spawn(GoXxSubtype subtype, std::int32_t i)
{
    switch (subtype) {
    case GOXX_BURST_PARTICLE:
        goxx_spawn_burst_particles(place(i, 1.0f), static_cast<float>(i), 0.8f, 0.05f, 0.02f);
        return true;
    case GOXX_STREAK_SPARK:
        goxx_spawn_streak_sparks(0.05f, place(i, 1.5f), {0.02f, 0.06f}, {0.05f, 0.1f}, {-k_pi, k_pi});
        return true;
    case GOXX_GROUND_DECAL:
        goxx_spawn_blood_pools(1, 0xFF600A00, 0, k_decal_size, k_decal_size, place(i, k_decal_drop), 0.0f,
                               true, false);
        return true;
    case GOXX_EMITTER:
        return make_one([&](GoXx& object) {
            goxx_init_emitter({.position = place(i, 3.0f),
                               .heading = static_cast<float>(i),
                               .speed = 0.05f,
                               .vertical_speed = -0.01f,
                               .spin = 0.0f,
                               .spin_rate = 0.1f,
                               .radius = 0.3f,
                               .attack_id = static_cast<std::uint32_t>(i)},
                              object);
        });
    case GOXX_HIT_CHAIN:
        return make_one([&](GoXx& object) {
            goxx_init_hit_chain(
                {.owner_kind = 0, .part_index = i, .radius = 1.0f, .notify = 0, .node_count = 3}, object);
            matrix_set_position(object.world, place(i, 1.0f));
            object.area<HitChain>().attack_switch = 1;
        });
    case GOXX_ACTOR_LIGHT:
        return make_one([&](GoXx& object) { goxx_set_subtype(object, GOXX_ACTOR_LIGHT); });
    case GOXX_EVENT_TASK:
        return make_one([&](GoXx& object) { goxx_init_event_task(object, 11, place(i, 0.0f)); });
    case GOXX_ITEM_DROP:
        // Pick-ups that never expire: every second one thrown to bounce, the others lying at rest.
        goxx_drop_items_long(place(i, k_drop_height), 1, k_drop_items, false, true, i % 2 != 0);
        return true;
    default:
        return spawn_scripted(subtype, i);
    }
}

std::vector<ArchiveSource> bench_goxx_files()
{
    std::vector<ArchiveSource> files = demo_shader_files(shader_file_names());
    const auto add = [&](std::vector<ArchiveSource> more) {
        for (ArchiveSource& file : more)
            files.push_back(std::move(file));
    };
    add(map_object_model_files(k_platform_model, 1.0f));
    add(map_object_model_files(k_mirror_model, 2.0f));
    add(map_object_model_files(k_ice_pillar_model, 0.5f));
    add(map_object_model_files(k_ice_floor_model, 3.0f));
    add(map_object_model_files(FLOOR_SHADOW_MODEL, 1.25f));
    add(bench_script_set_files(BENCH_SPRITE_SCRIPT_SET, k_sprite_images, k_sprite_canvas, k_sprite_actions));
    return files;
}

BenchGoxxScene::BenchGoxxScene() : m_saved_block(g_work_block), m_saved_options(g_render_texture_options)
{
    g_render_texture_options.render_shadow = true;
    // The packed files unpack in the work block.
    g_work_block = WorkBlock{m_block.data(), static_cast<std::uint32_t>(m_block.size()), nullptr, 0};
    if (ResrcMgr::Initialize(RESRC_RESERVE[0], RESRC_RESERVE[1]) != S_OK) {
        m_error = "no resource manager";
        return;
    }
    model_register_loader();
    try {
        if (!load_named_mesh(k_platform_model, "platform", k_platform_at) ||
            !load_named_mesh(k_mirror_model, "kagami0", k_mirror_at))
            m_error = "the mesh pool is full";
    } catch (const RuntimeError& error) {
        m_error = error.text;
        return;
    }
    for (std::int32_t i = 0; i < k_standing_actors; ++i) {
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        if (actor == nullptr) break;
        matrix_set_position(actor->world, place(i, 0.0f));
    }
}

BenchGoxxScene::~BenchGoxxScene()
{
    // What holds a model or a frame texture goes while the resource manager and the device stand.
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i)
        go_kill(*static_cast<GoBase*>(g_pool_xx.active[i]));
    for (std::int32_t i = 0; i < g_pool_mesh.count; ++i) {
        auto& mesh = *static_cast<GoMesh*>(g_pool_mesh.active[i]);
        if (mesh.model_path[0] != '\0') go_kill(mesh);
    }
    obj_sweep_dead();
    ResrcMgr::Shutdown();
    resrc_set_loader(RESRC_POOL_MODEL, {nullptr, nullptr});
    ani_dat_release_script_sets();
    ani_dat_release_all_images();
    g_render_texture_options = m_saved_options;
    g_work_block = m_saved_block;
}

ShotSpawn bench_shot_spawn(std::int32_t i)
{
    const std::int32_t motion = k_shot_motions[static_cast<std::size_t>(i) % std::size(k_shot_motions)];
    const float heading = static_cast<float>(i) * 0.7f;
    ShotSpawn shot{};
    shot.motion = motion;
    shot.effect_id = motion == k_homing_motion ? HOMING_MAGIC : SHOT_BODY;
    shot.pos = place(i, 1.0f);
    shot.dir = {std::cos(heading), 0.0f, std::sin(heading)};
    shot.speed = 0.12f;
    shot.homing_period = 2;
    shot.turn_rate = 0.14f; // 8 degrees
    shot.motion_b = 4.0f;   // the homing window's start and end
    shot.motion_c = 90.0f;
    if (motion == k_floor_wave_motion) shot.motion_a = 0.2f; // over the floor
    if (motion == 3 || motion == 22) {
        shot.dir = {std::cos(heading) * 0.6f, 0.8f, std::sin(heading) * 0.6f};
        shot.drop = 0.008f; // the ballistic fall a tick
    }
    return shot;
}

void bench_goxx_fill(std::span<const BenchGoxxRow> rows)
{
    std::int32_t next = 0;
    // The rows before the filling particles: what the rows still lack once the pool is full is
    // taken from those, and given last row first, so that a row whose objects die young does not
    // starve behind the rows before it whose spawners make several objects at a time.
    if (const std::int32_t lacking = top_up(rows, next); lacking > 0) {
        make_room(lacking + k_spawn_slack);
        const std::vector<BenchGoxxRow> last_first(rows.rbegin(), rows.rend());
        top_up(last_first, next);
    }
    while (free_slots() > 0) {
        goxx_spawn_dust_ring(std::min(free_slots(), k_dust_ring), 0xFFC0B090, false, place(next++, 0.0f),
                             0.5f, 0.6f, 0.01f, 0.05f, false);
    }
}

void bench_goxx_make_room(std::int32_t slots)
{
    make_room(slots, k_expendable);
}

void bench_walk(const MemPoolDesc& pool)
{
    const std::int32_t count = pool.count;
    for (std::int32_t i = 0; i < count; ++i) {
        auto& object = *static_cast<GoBase*>(pool.active[i]);
        object.flags &= ~GO_FLAG_NEW;
        if (object.flags == 0) object.Update();
    }
}

void bench_walk_subtype(GoXxSubtype subtype)
{
    const std::int32_t count = g_pool_xx.count;
    for (std::int32_t i = 0; i < count; ++i) {
        auto& object = *static_cast<GoBase*>(g_pool_xx.active[i]);
        if (object.role != subtype) continue;
        object.flags &= ~GO_FLAG_NEW;
        if (object.flags == 0) object.Update();
    }
}
