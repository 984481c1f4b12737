/*
 * Sets up the enemy bench: an arena of collision triangles placed as a map mesh, assembled action
 * scripts for enemies and the hero, a tone sound, level curves and the hero's play state, and a
 * scripted hero made the player. Tests spawn enemies through enemy_world_record and
 * actor_spawn_by_cast. The hero is driven by a fixed pose, a per-tick path or the live player
 * update, and the world advances through run, run_while or run_fraction. rand_arrange searches for
 * a skip count that makes the next random draws take wanted values. Observers read pools, play
 * state, HUD and camera globals, skipping dead objects; the file-scope hero script and per-kind
 * script sets are reset in TearDown.
 */
#include "doubles/enemy_world.h"

#include "core/maths.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_region.h"
#include "game/g_tick.h"
#include "game/sound_fixture.h"
#include "gfx/effect_fixture.h"
#include "gfx/eft_new.h"
#include "lib/demo_enemies.h"
#include "lib/wav_writer.h"
#include "lowlv/audio/audio_fixture.h"
#include "object/actor/actor_local.h"
#include "object/enemy/enemy_local.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr const char* k_arena_scene = "s_10\\s_1000\\";
constexpr const char* k_exit_scene = "s_10\\s_1010\\";
constexpr const char* k_sound_file = "data\\wave\\effect\\other.wav";
// Each enemy's key is this plus the actor pool count right after its spawn.
constexpr std::int32_t k_first_enemy_key = 400;

// The movement block every bench row starts with.
constexpr EnemyMoveParams k_move_block{.turn_rate = 0.15f,
                                       .move_factor = 0.05f,
                                       .walk_speed = 1.0f,
                                       .run_speed = 1.6f,
                                       .trim_up = 0.01f,
                                       .trim_down = 0.01f};

void append(std::vector<QcoTriangle>& to, const std::vector<QcoTriangle>& triangles)
{
    to.insert(to.end(), triangles.begin(), triangles.end());
}

// A box standing on the floor round the centre: its top and four sides, facing out.
std::vector<QcoTriangle> box(const D3DXVECTOR3& centre, float half_x, float half_z, float height)
{
    // The bottom is left out because it lies on the floor at y 0; height is the top's y and is not
    // added to centre.y.
    const float x0 = centre.x - half_x, x1 = centre.x + half_x;
    const float z0 = centre.z - half_z, z1 = centre.z + half_z;
    const float y = height;
    // The top face comes first, then the sides at x1, x0, z1 and z0.
    std::vector<QcoTriangle> faces = qco_quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
    append(faces, qco_quad({x1, 0.0f, z0}, {x1, y, z0}, {x1, y, z1}, {x1, 0.0f, z1}));
    append(faces, qco_quad({x0, 0.0f, z1}, {x0, y, z1}, {x0, y, z0}, {x0, 0.0f, z0}));
    append(faces, qco_quad({x1, 0.0f, z1}, {x1, y, z1}, {x0, y, z1}, {x0, 0.0f, z1}));
    append(faces, qco_quad({x0, 0.0f, z0}, {x0, y, z0}, {x1, y, z0}, {x1, 0.0f, z0}));
    return faces;
}

// The live multi-purpose objects of the subtype in pool order.
std::vector<GoXx*> live_xx(GoXxSubtype subtype)
{
    std::vector<GoXx*> found;
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
        // Walks the active list in pool order and skips dead objects.
        auto* object = static_cast<GoXx*>(g_pool_xx.active[i]);
        if (!(object->flags & GO_FLAG_DEAD) && object->role == subtype) found.push_back(object);
    }
    return found;
}

std::vector<QcoTriangle> floor_strip(const EnemyArenaStrip& s, float y = 0.0f)
{
    std::vector<QcoTriangle> strip =
        qco_quad({s.x0, y, s.z0}, {s.x0, y, s.z1}, {s.x1, y, s.z1}, {s.x1, y, s.z0});
    // Strips are marked as floor surface, unlike the boxes and walls.
    qco_set_surface(strip, PHYSICS_FLOOR_SURFACE);
    return strip;
}

std::vector<QcoTriangle> arena_triangles()
{
    constexpr float h = ENEMY_ARENA_HALF;
    // The floor square of half size h round the origin, marked as floor; the obstacles, walls,
    // ceiling and extra floors are appended after it.
    std::vector<QcoTriangle> arena = physics_level(0.0f, 0.0f, 0.0f, h);
    qco_set_surface(arena, PHYSICS_FLOOR_SURFACE);
    append(arena, box(ENEMY_ARENA_STEP, ENEMY_ARENA_OBSTACLE_HALF, ENEMY_ARENA_OBSTACLE_HALF,
                      ENEMY_ARENA_STEP_HEIGHT));
    append(arena, box(ENEMY_ARENA_BLOCK, ENEMY_ARENA_OBSTACLE_HALF, ENEMY_ARENA_OBSTACLE_HALF,
                      ENEMY_ARENA_BLOCK_HEIGHT));
    // A wall of no depth: two faces back to back.
    constexpr float w = ENEMY_ARENA_WALL_HALF;
    constexpr float z = ENEMY_ARENA_WALL_Z;
    constexpr float top = ENEMY_ARENA_WALL_HEIGHT;
    // The same quad wound both ways, so the zero-depth wall has a face toward each side.
    append(arena, qco_quad({w, 0.0f, z}, {w, top, z}, {-w, top, z}, {-w, 0.0f, z}));
    append(arena, qco_quad({-w, 0.0f, z}, {-w, top, z}, {w, top, z}, {w, 0.0f, z}));
    constexpr float cx = ENEMY_ARENA_CEILING_HALF_X;
    constexpr float cy = ENEMY_ARENA_CEILING;
    const float z0 = ENEMY_ARENA_CEILING_Z[0], z1 = ENEMY_ARENA_CEILING_Z[1];
    // A flat ceiling at height cy between the two z bounds, with no floor surface.
    append(arena, qco_quad({-cx, cy, z0}, {cx, cy, z0}, {cx, cy, z1}, {-cx, cy, z1}));
    constexpr float fx0 = ENEMY_ARENA_FAR_FLOOR, fx1 = ENEMY_ARENA_FAR_FLOOR_END;
    constexpr float fz = ENEMY_ARENA_FAR_FLOOR_HALF_Z;
    std::vector<QcoTriangle> far =
        qco_quad({fx0, 0.0f, -fz}, {fx0, 0.0f, fz}, {fx1, 0.0f, fz}, {fx1, 0.0f, -fz});
    // Only this far floor and the strips get the floor surface; boxes, walls, ceiling, slope and
    // roof keep their default surface.
    qco_set_surface(far, PHYSICS_FLOOR_SURFACE);
    append(arena, far);
    append(arena,
           box(ENEMY_ARENA_LEDGE, ENEMY_ARENA_LEDGE_HALF, ENEMY_ARENA_LEDGE_HALF, ENEMY_ARENA_LEDGE_HEIGHT));
    constexpr float tx = ENEMY_ARENA_TALL_WALL_X;
    constexpr float tz = ENEMY_ARENA_TALL_WALL_HALF;
    constexpr float ty = ENEMY_ARENA_TALL_WALL_HEIGHT;
    // Like the first wall: two opposite windings of one quad at x = tx.
    append(arena, qco_quad({tx, 0.0f, -tz}, {tx, ty, -tz}, {tx, ty, tz}, {tx, 0.0f, tz}));
    append(arena, qco_quad({tx, 0.0f, tz}, {tx, ty, tz}, {tx, ty, -tz}, {tx, 0.0f, -tz}));
    const float sx0 = ENEMY_ARENA_STEEP.x - 0.5f * ENEMY_ARENA_STEEP_RUN;
    const float sx1 = ENEMY_ARENA_STEEP.x + 0.5f * ENEMY_ARENA_STEEP_RUN;
    const float sz0 = ENEMY_ARENA_STEEP.z - ENEMY_ARENA_STEEP_HALF_Z;
    const float sz1 = ENEMY_ARENA_STEEP.z + ENEMY_ARENA_STEEP_HALF_Z;
    constexpr float sy = ENEMY_ARENA_STEEP_HEIGHT;
    // A slope rising from y 0 at sx0 to sy at sx1, with only its top face made.
    append(arena, qco_quad({sx0, 0.0f, sz0}, {sx0, 0.0f, sz1}, {sx1, sy, sz1}, {sx1, sy, sz0}));
    for (const EnemyArenaStrip& s : ENEMY_ARENA_POST_FLOORS)
        append(arena, floor_strip(s));
    append(arena, floor_strip(ENEMY_ARENA_EAST_FLOOR));
    append(arena, floor_strip(ENEMY_ARENA_NORTH_FLOOR));
    append(arena, floor_strip(ENEMY_ARENA_EAST_STRIP));
    append(arena, floor_strip(ENEMY_ARENA_COURT_FLOOR));
    for (const EnemyArenaStrip& s : ENEMY_ARENA_LANE)
        append(arena, floor_strip(s));
    const EnemyArenaStrip& r = ENEMY_ARENA_ROOF_AREA;
    constexpr float ry = ENEMY_ARENA_ROOF;
    append(arena, qco_quad({r.x0, ry, r.z0}, {r.x1, ry, r.z0}, {r.x1, ry, r.z1}, {r.x0, ry, r.z1}));
    // The pit's floor strip lies at its own lower height, not at y 0.
    append(arena, floor_strip(ENEMY_ARENA_PIT, ENEMY_ARENA_PIT_FLOOR));
    return arena;
}

std::string repeating(std::int32_t action, int priority, const char* before = "")
{
    // Runs `before` once, then waits 9 ticks in an endless loop, so the action never ends on its
    // own.
    return "action " + std::to_string(action) + " " + std::to_string(priority) + "\n" + before +
           "loop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n";
}

std::string attack(std::int32_t action)
{
    // Wind-up wait, push, attack, mark 1, then a wait for the rest. The whole action therefore
    // lasts ENEMY_WORLD_ATTACK_TICKS, assuming the calls between the waits take no ticks.
    return "action " + std::to_string(action) + " 3\ncall FUNCID_WAIT " +
           std::to_string(ENEMY_WORLD_ATTACK_WIND_UP) +
           "\ncall FUNCID_PUSH 0.05\n"
           // cylinder, radius, orbit radius, orbit angle, height, half height, active ticks, hold,
           // ends on hit, strength, ailments, bonus, factor
           "call FUNCID_ATTACK 0 0.6 0.75 0.0 0.4 0.0 6 " +
           std::to_string(ENEMY_WORLD_ATTACK_HOLD) + " 0 1 0 0.0 1.0\ncall FUNCID_MARK 1\ncall FUNCID_WAIT " +
           std::to_string(ENEMY_WORLD_ATTACK_TICKS - ENEMY_WORLD_ATTACK_WIND_UP) + "\n";
}

std::string hero_script()
{
    // The hero gets actions 0, 1, 2, 4, 5, 9 and 11, each endless at priority 1 with a move scale
    // of 1.
    std::string text = "images " + std::to_string(ACTOR_TEST_IMAGES) + "\n";
    for (std::int32_t id : {0, 1, 2, 4, 5, 9, 11})
        text += repeating(id, 1, "call FUNCID_MOVE_SCALE 1.0\n");
    return text;
}

// The script set each kind's cast records bind: the bench's unless a test took the demo's.
std::array<std::int32_t, ACTOR_KIND_COUNT> g_kind_script_sets = [] {
    // Every kind starts bound to the bench's set; TearDown fills the array with it again.
    std::array<std::int32_t, ACTOR_KIND_COUNT> sets{};
    sets.fill(ENEMY_WORLD_SCRIPT_SET);
    return sets;
}();
// The demo binds one kind to the bench hero's set number; that kind's set is mounted here instead.
constexpr std::int32_t k_free_script_set = 26;

// A cast of the people's range (the sentinel's) is an enemy by its set-up row alone, which counts
// it once in GF_LIVE_ENEMIES; the enemies' spawn type would count it twice.
std::int32_t spawn_type_of(std::int32_t cast)
{
    // Example: any cast between ACTOR_CAST_ALLY_FIRST and ACTOR_CAST_ALLY_LAST gets spawn type 0,
    // every other cast gets ACTOR_SPAWN_ENEMY.
    const bool people = cast >= ACTOR_CAST_ALLY_FIRST && cast <= ACTOR_CAST_ALLY_LAST;
    return people ? 0 : ACTOR_SPAWN_ENEMY;
}

// What the scripted hero follows: one hero at a time.
struct HeroScript {
    std::function<HeroPose(std::int32_t tick)> path; // null: the pose stands
    HeroPose pose{};
    bool live = false;
    std::int32_t ticks = 0; // whole ticks seen
};
// Cleared in both SetUp and TearDown, so no hero script carries over between tests.
HeroScript g_hero_script;

} // namespace

std::string enemy_world_script(const std::string& extra)
{
    // The base actions by id. Each one is dropped when extra defines an action of the same id, so
    // extra replaces it rather than adding a duplicate.
    const std::pair<std::int32_t, std::string> base[] = {
        {0, repeating(0, 1, "call FUNCID_MOVE_SCALE 1.0\n")},
        {1, repeating(1, 1, "call FUNCID_MOVE_SCALE 1.0\n")},
        {2, repeating(2, 0, "call FUNCID_MOVE_SCALE 1.0\n")},
        {3, "action 3 2\ncall FUNCID_MARK 2\ncall FUNCID_WAIT 5\ncall FUNCID_MARK 3\ncall FUNCID_WAIT 30\n"},
        {4, "action 4 5\ncall FUNCID_WAIT 20\n"},
        {5, repeating(5, 9)},
        {7, attack(7)},
        {8, attack(8)},
        {315, "action 315 4\ncall FUNCID_WAIT 30\n"},
    };
    // The leading newline lets an action on extra's first line be found. The trailing space in the
    // search keeps id 3 from matching "action 315".
    const std::string lines = "\n" + extra;
    std::string text = "images " + std::to_string(ACTOR_TEST_IMAGES) + "\n";
    for (const auto& [id, action] : base)
        if (lines.find("\naction " + std::to_string(id) + " ") == std::string::npos) text += action;
    // extra is appended after all kept base actions.
    return text + extra;
}

std::int32_t enemy_world_cast(std::int32_t kind)
{
    return enemy_cast_of(kind);
}

std::array<EnemyKind, ACTOR_KIND_COUNT> enemy_world_game_rows()
{
    std::array<EnemyKind, ACTOR_KIND_COUNT> rows{};
    std::ranges::copy(enemy_kinds(), rows.begin());
    return rows;
}

void enemy_world_record(std::int32_t cast, std::int32_t kind, std::int32_t spawn_type)
{
    // at throws for a cast past the records.
    CastInfo& record = g_castinfo.at(static_cast<std::size_t>(cast));
    record.cast_number = cast; // the set-up's per-cast rules read it
    record.behaviour_kind = kind;
    record.spawn_type = spawn_type;
    // The set bound to the kind, which use_demo_scripts may have changed.
    record.script_set = g_kind_script_sets.at(static_cast<std::size_t>(kind));
    // The hit points are truncated to an integer.
    record.hit_points = static_cast<std::int32_t>(ENEMY_WORLD_HP);
}

// ---- The scripted hero -----------------------------------------------------------------------------

void ScriptedHero::Update()
{
    HeroScript& followed = g_hero_script;
    // A live hero runs the player's own update and ignores the pose and path entirely.
    if (followed.live) {
        player_update(*this);
        return;
    }
    // Only a whole tick counts a tick, handles the hit-once list and lowers invulnerability. A
    // fractional step only places the hero.
    if (g_whole_tick) {
        ++followed.ticks;
        combat_tick_hit_once_list(*this);
        if (invulnerability_ticks > 0) --invulnerability_ticks;
    }
    // A path is asked for the pose at the number of whole ticks seen; without a path, the last
    // pose set stands.
    if (followed.path) followed.pose = followed.path(followed.ticks);
    const HeroPose& pose = followed.pose;
    world._41 = pose.position.x;
    // The pose gives the feet's height, and the world matrix holds it raised by foot_offset.
    world._42 = pose.position.y + foot_offset;
    world._43 = pose.position.z;
    // Its body goes with it, as physics carries a live actor's.
    hit_shape.centre = actor_position(*this) + D3DXVECTOR3(0.0f, hit_shape_height, 0.0f);
    // Only x and z come from the pose; the velocity's y is kept as it was.
    D3DXVECTOR3 velocity = go_velocity(*this);
    velocity.x = pose.velocity.x;
    velocity.z = pose.velocity.z;
    go_set_velocity(*this, velocity);
    on_ground = pose.on_ground ? 1 : 0;
    // The ground height follows the pose only while it stands on ground.
    if (pose.on_ground) ground_height = pose.position.y;
    facing = attack_facing = pose.facing;
    // Each optional field applies only when set; hp is written to both the play state and the
    // actor's status.
    if (pose.action) script.current_action = *pose.action;
    if (pose.hp) g_play_state.status.hp = status.hp = *pose.hp;
    if (pose.vertical_speed) vertical_speed = *pose.vertical_speed;
    if (pose.move_scale) script.move_scale = *pose.move_scale;
}

// ---- The bench ------------------------------------------------------------------------------------

void EnemyWorldTest::SetUp()
{
    ScriptWorldTest::SetUp();
    g_hero_script = {};
    if (HasFatalFailure()) return;
    const SceneListRecord scenes[] = {{.path = k_arena_scene}, {.path = k_exit_scene}};
    // The arena scene, index 0, is current; the exit scene is where place_exit leads.
    set_scenes(scenes, 0);
    const WavFormat mono{1, 22050, 16};
    // Both script sets are assembled from text, and sasm_assemble_or_throw throws on a bad script.
    add_file({actor_test_set_path(ENEMY_WORLD_SCRIPT_SET),
              packed_build(sasm_assemble_or_throw(enemy_world_script()))});
    add_file({actor_test_set_path(ENEMY_WORLD_HERO_SCRIPT_SET),
              packed_build(sasm_assemble_or_throw(hero_script()))});
    add_file({k_sound_file, wav_build_pcm(mono, wav_tone(mono, 220, 440.0))});
    std::vector<ArchiveSource> models;
    const PhysicsMesh arena{.name = "arena",
                            .triangles = arena_triangles(),
                            .set_b = floor_strip(ENEMY_ARENA_PIT, ENEMY_ARENA_PIT_BREACH)};
    std::vector<MapObjectDesc> records = {physics_mesh_record(arena, models)};
    place_meshes(std::move(records), std::move(models));
    // Started with the saved play effect, which TearDown hands back when it stops the sound
    // effects.
    sound_effects_start(m_saved_play_effect);
    for (std::int32_t id : ENEMY_WORLD_SOUNDS)
        add_sound(id);
    // One empty entry per effect id; add_bolt and lasting_effect fill entries on demand.
    g_effect_list.assign(EFFECT_ID_COUNT, {});
    region_entries_alloc();
    region_camera_reset_all(); // nothing forced
    hud_gauges_init();
    for (EnemyInfo& row : g_enemyinfo)
        row.move = k_move_block;
    // Kinds 64 to 66 take their hover heights from the table by kind - 64, so kind 64 takes entry
    // 0.
    for (std::int32_t kind = 64; kind <= 66; ++kind)
        enemy_row(kind).hover.hover_height = ENEMY_WORLD_BURROWER_HOVER[kind - 64];

    // Level curves, so that an actor whose level sets its stats (made at run time by another)
    // lives, and stronger at a higher level.
    g_gameinfo.enemy_hp = {ENEMY_WORLD_CURVE_HP[0], ENEMY_WORLD_CURVE_HP[1]};
    g_gameinfo.enemy_attack = {10.0f, 200.0f};
    g_gameinfo.enemy_defence = {10.0f, 200.0f};
    g_gameinfo.enemy_exp = {10.0f, 1000.0f};
    g_gameinfo.player_exp_step = {1000.0f, 1000.0f};
    g_gameinfo.player_hp = {ENEMY_WORLD_HERO_HP, ENEMY_WORLD_HERO_HP};
    PlayState& ps = g_play_state;
    ps.status.level = 1;
    // Hero hp, max hp and base max hp all start at ENEMY_WORLD_HERO_HP.
    ps.status.max_hp = ps.status.hp = ps.base_max_hp = ENEMY_WORLD_HERO_HP;
    ps.equip_bonus.gold_rate = ps.equip_bonus.exp_rate = 1.0f;
    ps.status.status_element = STATUS_ELEMENT_NONE;
    ps.enemy_damage_factor = 1.0f;

    m_hero = obj_create<ScriptedHero>(g_pool_actor);
    // On a null hero, ASSERT returns from SetUp and the rest of the set-up does not run.
    ASSERT_NE(m_hero, nullptr);
    actor_setup(*m_hero, ACTOR_KEY_PLAYER, ACTOR_KIND_PLAYER, ACTOR_SPAWN_FRIEND, ENEMY_WORLD_HERO_SCRIPT_SET,
                ACTOR_CAST_HERO);
    // The hero stands at the origin with its feet on the floor.
    actor_set_position(D3DXVECTOR3(0.0f, m_hero->foot_offset, 0.0f), *m_hero, 0.0f);
    actor_make_player(*m_hero);
    // Copied after actor_make_player, so the hero's status matches the play state set above.
    m_hero->status = ps.status;
    view_from(D3DXVECTOR3(0.0f, 20.0f, 20.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Each test begins the random sequence from the same seed, which rand_arrange relies on.
    math_rand_seed();
}

void EnemyWorldTest::TearDown()
{
    // Objects are destroyed before the HUD, regions and effect list they may point into are freed.
    obj_destroy_all();
    hud_gauges_release();
    region_entries_free();
    eft_free_list();
    g_gameinfo = {};
    g_hero_script = {};
    // Undoes any rebinding made by use_demo_scripts.
    g_kind_script_sets.fill(ENEMY_WORLD_SCRIPT_SET);
    sound_effects_stop(m_saved_play_effect);
    ScriptWorldTest::TearDown();
}

void EnemyWorldTest::place_exit(const D3DXVECTOR3& centre, const D3DXVECTOR3& half)
{
    MapSet map{.scene_path = k_arena_scene, .stem = WORLD_MAP_STEM};
    // One exit box centred on the point, with corners at minus and plus half, leading to the exit
    // scene.
    map.exits = std::vector<MapExitDesc>{{.centre = {centre.x, centre.y, centre.z},
                                          .corner1 = {-half.x, -half.y, -half.z},
                                          .corner2 = {half.x, half.y, half.z},
                                          .destination = k_exit_scene}};
    std::vector<ArchiveSource> files;
    map_set_archive_files(map, files);
    for (ArchiveSource& file : files)
        add_file(std::move(file));
    // The scene's exits are loaded only after mounting, so the new files are visible to the load.
    mount();
    ASSERT_EQ(scene_load_exits(WORLD_MAP_STEM), S_OK);
}

void EnemyWorldTest::use_script(const std::string& extra)
{
    // Writes the bench set's file at the same path with the extra actions, then mounts.
    add_file({actor_test_set_path(ENEMY_WORLD_SCRIPT_SET),
              packed_build(sasm_assemble_or_throw(enemy_world_script(extra)))});
    mount();
}

void EnemyWorldTest::use_demo_scripts()
{
    for (const DemoEnemyKind& row : demo_enemy_kinds()) {
        // The demo kind whose set number equals the hero's is moved to set 26, so the hero's
        // script stays in place.
        const std::int32_t set =
            row.script_set == ENEMY_WORLD_HERO_SCRIPT_SET ? k_free_script_set : row.script_set;
        add_file({actor_test_set_path(set),
                  packed_build(sasm_assemble_or_throw(enemy_world_script(row.actions)))});
        g_kind_script_sets.at(static_cast<std::size_t>(row.kind)) = set;
    }
    mount();
    // Records of every enemy kind are rewritten, binding each cast to its kind's set as chosen
    // above.
    for (std::int32_t kind = ACTOR_KIND_ENEMY_FIRST; kind < ACTOR_KIND_COUNT; ++kind) {
        const std::int32_t cast = enemy_world_cast(kind);
        enemy_world_record(cast, kind, spawn_type_of(cast));
    }
}

EnemyInfo& EnemyWorldTest::enemy_row(std::int32_t kind)
{
    // The kind's row index into g_enemyinfo, checked by at.
    return g_enemyinfo.at(static_cast<std::size_t>(enemy_kind(kind).enemy_row));
}

GoActor& EnemyWorldTest::add_actor(std::int32_t cast, std::int32_t kind, const D3DXVECTOR3& at,
                                   std::int32_t compass, std::int32_t spawn_type, std::int32_t level)
{
    enemy_world_record(cast, kind, spawn_type);
    GoActor* actor = actor_spawn_by_cast(cast, at, compass, level);
    EXPECT_NE(actor, nullptr);
    // Fixed, whatever the level curves give: the record's hit points and a fixed attack stand.
    actor->status.max_hp = actor->status.hp = ENEMY_WORLD_HP;
    actor->status.atk = ENEMY_WORLD_ATTACK;
    // Example: the third actor in the pool gets key 403.
    actor->key = k_first_enemy_key + g_pool_actor.count;
    return *actor;
}

GoActor& EnemyWorldTest::add_enemy(std::int32_t kind, const D3DXVECTOR3& at, std::int32_t compass,
                                   std::int32_t level)
{
    const std::int32_t cast = enemy_world_cast(kind);
    return add_actor(cast, kind, at, compass, spawn_type_of(cast), level);
}

GoActor& EnemyWorldTest::alert_enemy(std::int32_t kind, const D3DXVECTOR3& at, std::int32_t compass)
{
    GoActor& enemy = add_enemy(kind, at, compass);
    // One tick runs before the alert is set.
    run();
    actor_ai_set_alert(enemy);
    return enemy;
}

GoActor& EnemyWorldTest::alerted(std::int32_t kind, const D3DXVECTOR3& at, float facing)
{
    // The hero is put away from the enemy and walking, so the enemy's three ticks pass before the
    // alert is forced.
    hero_pose({.position = {15.0f, 0.0f, -15.0f}, .action = ACTOR_ACTION_WALK});
    GoActor& enemy = add_enemy(kind, at);
    run(3);
    actor_ai_set_alert(enemy);
    enemy.facing = facing;
    enemy_set_move(enemy, ACTOR_CMD_RUN_TO, 10);
    return enemy;
}

GoActor& EnemyWorldTest::fighter(std::int32_t kind, const D3DXVECTOR3& at, float facing)
{
    GoActor& enemy = alerted(kind, at, facing);
    EXPECT_TRUE(enemy.on_ground);
    return enemy;
}

GoActor& EnemyWorldTest::flyer(std::int32_t kind, const D3DXVECTOR3& at, float facing)
{
    GoActor& enemy = alerted(kind, at, facing);
    EXPECT_TRUE(enemy.flying);
    return enemy;
}

// The target lies along +x at the distance, and the facing is set to offset.
void EnemyWorldTest::target_at(GoActor& enemy, float distance, float offset)
{
    enemy.ai.target_vector = D3DXVECTOR3(distance, 0.0f, 0.0f);
    enemy.ai.target_distance = distance;
    enemy.facing = offset;
}

void EnemyWorldTest::target_ahead(GoActor& enemy, float distance, float offset, float rise)
{
    // Example: facing 0, offset 0 and distance 5 give (5, rise, 0); target_distance leaves rise
    // out.
    const float heading = enemy.facing + offset;
    enemy.ai.target_vector = D3DXVECTOR3(distance * std::cos(heading), rise, distance * std::sin(heading));
    enemy.ai.target_distance = distance;
}

void EnemyWorldTest::think(GoActor& enemy)
{
    enemy_kind(enemy.kind).think(enemy);
}

void EnemyWorldTest::hero_pose(const HeroPose& pose)
{
    // Clearing the path makes the pose stand from now on.
    g_hero_script.path = nullptr;
    g_hero_script.pose = pose;
}

void EnemyWorldTest::hero_path(std::function<HeroPose(std::int32_t tick)> path)
{
    // The pose is kept until the path is first called on the next update.
    g_hero_script.path = std::move(path);
}

void EnemyWorldTest::hero_live()
{
    g_hero_script.live = true;
}

float EnemyWorldTest::hero_hp() const
{
    return g_play_state.status.hp;
}

void EnemyWorldTest::wear_ring(bool worn)
{
    std::uint32_t& bits = g_play_state.equip_bonus.accessory_bits;
    // Sets or clears just the rewards ring bit and keeps the others.
    bits = worn ? bits | PLAYER_EQUIP_REWARDS_RING : bits & ~PLAYER_EQUIP_REWARDS_RING;
}

std::int32_t EnemyWorldTest::hero_hurt_timer() const
{
    return m_hero->ai.words<PlayerControl>().hurt_timer;
}

void EnemyWorldTest::rand_arrange(const std::function<bool(std::span<const std::int32_t>)>& wanted, int count)
{
    // Tries skips 0 to 1023. Each try reseeds, discards skip values and draws count values,
    // keeping the top 15 bits of each u32 (0 to 32767). On the first accepted try it reseeds and
    // discards the same skip, so the game's next draws are exactly those values.
    constexpr std::uint32_t k_skips = 1024;
    std::vector<std::int32_t> values(static_cast<std::size_t>(count));
    for (std::uint32_t skip = 0; skip < k_skips; ++skip) {
        math_rand_seed();
        math_rand_discard(skip);
        for (std::int32_t& value : values)
            value = static_cast<std::int32_t>(math_rand_u32() >> 17);
        if (!wanted(values)) continue;
        math_rand_seed();
        math_rand_discard(skip);
        return;
    }
    // When no skip is accepted, the generator is left as the last try left it.
    ADD_FAILURE() << "no arrangement of the draws within 1024 skips";
}

void EnemyWorldTest::arrange_draws(const std::vector<EnemyWorldDraw>& draws)
{
    rand_arrange(
        [draws](std::span<const std::int32_t> values) {
            for (std::size_t i = 0; i < draws.size(); ++i) {
                // Value i modulo its span must lie in [low, high). Example: span 4, low 1, high 3
                // accepts 5 (5 % 4 = 1) but not 7 (7 % 4 = 3).
                const std::int32_t v = values[i] % draws[i].span;
                if (v < draws[i].low || v >= draws[i].high) return false;
            }
            return true;
        },
        static_cast<int>(draws.size()));
}

std::function<bool(std::span<const std::int32_t>)> EnemyWorldTest::first_value(bool (*test)(std::int32_t))
{
    // Only values[0] is tested, so count must be at least 1.
    return [test](std::span<const std::int32_t> values) { return test(values[0]); };
}

void EnemyWorldTest::view_from(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
{
    renderer_set_camera(eye, target);
    renderer_update_camera();
}

void EnemyWorldTest::run(int ticks)
{
    // Each tick is a whole step of length 1.
    for (int i = 0; i < ticks; ++i)
        step(1, true, 1.0f);
}

int EnemyWorldTest::run_while(const std::function<bool()>& going, int most)
{
    int ticks = 0;
    // going is checked before each tick; the ticks run are returned, at most `most`, and 0 when
    // going is false at once.
    for (; ticks < most && going(); ++ticks)
        run();
    return ticks;
}

void EnemyWorldTest::run_fraction(float length)
{
    // A part step that is not a whole tick, so the hero's tick count and hit list stay as they
    // are.
    step(2, false, length);
}

void EnemyWorldTest::add_sound(std::int32_t id)
{
    // The id's entry is a copy of the other-effect sound. The count grows to cover the id, and a
    // lower id leaves it unchanged.
    g_sound_table[id] = g_sound_table[ACTOR_TEST_OTHER_EFFECT];
    g_sound_count = std::max(g_sound_count, id + 1);
}

std::vector<std::int32_t> EnemyWorldTest::take_sounds()
{
    std::vector<std::int32_t> ids;
    // Collects every play command posted so far, then drops the first m_sounds_seen. Example: 5
    // posted with 3 seen returns the last 2 and makes seen 5.
    for (const AudioCommand& command : posted_commands())
        if (command.type == AUDIO_CMD_PLAY_AT || command.type == AUDIO_CMD_PLAY)
            ids.push_back(static_cast<std::int32_t>(command.target));
    // min keeps the erase in range if fewer commands are logged than were seen.
    ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(std::min(m_sounds_seen, ids.size())));
    m_sounds_seen += ids.size();
    return ids;
}

std::vector<EnemyWorldShot> EnemyWorldTest::shots()
{
    std::vector<EnemyWorldShot> found;
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
        auto* object = static_cast<GoXx*>(g_pool_xx.active[i]);
        // Live shots in pool order, each with its parameter block.
        if (!(object->flags & GO_FLAG_DEAD) && object->role == GOXX_SHOT)
            found.push_back({object, &object->area<ShotParams>()});
    }
    return found;
}

std::vector<EnemyWorldTask> EnemyWorldTest::tasks(std::int32_t sub_kind)
{
    std::vector<EnemyWorldTask> found;
    for (GoXx* object : live_xx(GOXX_EVENT_TASK)) {
        const EventTask& task = object->area<EventTask>();
        // Only tasks of the sub kind, each with its parameters.
        if (task.sub_kind == sub_kind) found.push_back({object, task.parameters});
    }
    return found;
}

std::vector<EnemyWorldLight> EnemyWorldTest::lights()
{
    std::vector<EnemyWorldLight> found;
    for (GoXx* object : live_xx(GOXX_POINT_LIGHT))
        found.push_back({object, matrix_position(object->world), object->area<PointLightState>().params});
    return found;
}

std::vector<GoActor*> EnemyWorldTest::actors_of_cast(std::int32_t cast)
{
    std::vector<GoActor*> found;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
        if (!(actor->flags & GO_FLAG_DEAD) && actor->cast == cast) found.push_back(actor);
    }
    return found;
}

std::vector<GoEffect*> EnemyWorldTest::effects_of(std::int32_t id)
{
    std::vector<GoEffect*> found;
    for (std::int32_t i = 0; i < g_pool_effect.count; ++i) {
        auto* effect = static_cast<GoEffect*>(g_pool_effect.active[i]);
        if (!(effect->flags & GO_FLAG_DEAD) && effect->effect_id == id) found.push_back(effect);
    }
    return found;
}

float EnemyWorldTest::yaw_of(const GoEffect& effect)
{
    // Example: an identity rotation gives atan2(0, 1) = 0.
    return math_atan2f(-effect.world._13, effect.world._11);
}

float EnemyWorldTest::scale_of(const GoEffect& effect)
{
    // For a uniform scale s at any yaw, _11 and _13 are s·cos and s·sin of the yaw, so this gives
    // s.
    return std::hypot(effect.world._11, effect.world._13);
}

EnemyWorldShake EnemyWorldTest::shake()
{
    const PlayState& ps = g_play_state;
    return {ps.shake_ticks, {ps.shake_amplitude[0], ps.shake_amplitude[1], ps.shake_amplitude[2]}};
}

EnemyWorldGauge EnemyWorldTest::gauge()
{
    const HudGauge& shown = g_hud_gauges[HUD_GAUGE_ENEMY];
    return {shown.owner, shown.target, shown.max};
}

EnemyWorldForcedCamera EnemyWorldTest::forced_camera()
{
    return {g_region_camera.forced_index, g_region_camera.forced_rate};
}

EnemyWorldZoomBlur EnemyWorldTest::zoom_blur()
{
    return {g_play_state.zoom_blur_alpha, g_play_state.zoom_blur_rate};
}

std::vector<EnemyWorldDrop> EnemyWorldTest::drops()
{
    std::vector<EnemyWorldDrop> found;
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
        auto* object = static_cast<GoXx*>(g_pool_xx.active[i]);
        if (!(object->flags & GO_FLAG_DEAD) && object->role == GOXX_ITEM_DROP)
            found.push_back({object->area<ItemDrop>().params.item_id, matrix_position(object->world)});
    }
    return found;
}

std::int32_t EnemyWorldTest::decals()
{
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
        const auto* object = static_cast<const GoXx*>(g_pool_xx.active[i]);
        // Adds 1 for each live ground decal.
        count += !(object->flags & GO_FLAG_DEAD) && object->role == GOXX_GROUND_DECAL;
    }
    return count;
}

GoActor& EnemyWorldTest::add_companion(std::int32_t slot, const D3DXVECTOR3& at)
{
    GoActor& companion = add_actor(ACTOR_ALLY_CASTS[slot], ACTOR_KIND_DEFAULT, at, 0, ACTOR_SPAWN_FRIEND);
    // Checks that the companion took the ally slot it was made for.
    EXPECT_EQ(g_ally_actors[slot], &companion);
    return companion;
}

void EnemyWorldTest::fill_actors(std::int32_t count)
{
    // Inert actors are added until the pool holds count, each at z = -2·half, outside the arena
    // square. A failed create makes ASSERT return, which ends the loop.
    while (g_pool_actor.count < count) {
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        ASSERT_NE(actor, nullptr);
        actor->kind = ACTOR_KIND_INERT;
        actor->world._43 = -2.0f * ENEMY_ARENA_HALF;
    }
}

void EnemyWorldTest::clear_actors()
{
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
        // The hero is kept; the rest are killed and then swept.
        if (actor != m_hero) go_kill(*actor);
    }
    obj_sweep_dead();
}

void EnemyWorldTest::clear_actors_and_objects()
{
    // Every multi-purpose object is marked dead before clear_actors sweeps.
    for (std::int32_t i = 0; i < g_pool_xx.count; ++i)
        go_kill(*static_cast<GoXx*>(g_pool_xx.active[i]));
    clear_actors();
}

void EnemyWorldTest::lasting_effect(std::int32_t id)
{
    EftEmitter lasting;
    // A long life, so the effect outlasts a test's ticks.
    lasting.state.life = 1000;
    eft_fixture_put(id, {{{0, 0}}, {lasting}});
}

GoParticle& EnemyWorldTest::add_bolt(const D3DXVECTOR3& at, std::int32_t effect_id, bool attacks)
{
    EffectListEntry& entry = g_effect_list.at(static_cast<std::size_t>(effect_id));
    // Emitter 0 attacks, emitter 1 does not; put once, since live particles point into the entry.
    if (entry.defs.empty()) {
        EftEmitter emitter;
        emitter.def.flags = EFFECT_DEF_LINEAR;
        for (int curve = 0; curve < EFT_CURVES; ++curve)
            emitter.def.curves[curve] = eft_constant(curve >= EFFECT_CURVE_ALPHA && curve <= 7 ? 1.0f : 0.5f);
        // Copied before the attack fields are set, so the harmless emitter differs from emitter 0
        // only in them.
        EftEmitter harmless = emitter;
        emitter.def.attacking = 1;
        emitter.def.attack_active = -1;
        eft_fixture_put(effect_id, {{{0, 0}}, {emitter, harmless}});
    }
    GoEffect* effect = obj_create<GoEffect>(g_pool_effect);
    EXPECT_NE(effect, nullptr);
    effect->effect_id = static_cast<std::uint16_t>(effect_id);
    effect->scale = {1.0f, 1.0f, 1.0f};
    D3DXMatrixTranslation(&effect->world, at.x, at.y, at.z);
    effect->draw_matrix = &effect->world;
    const std::size_t emitter = attacks ? 0 : 1;
    GoParticle* particle =
        eft_particle_create(*effect, entry.states.at(emitter), entry.defs.at(emitter), 0, nullptr);
    EXPECT_NE(particle, nullptr);
    // The effect's live count is raised for the particle made directly above.
    ++effect->live_particles;
    particle->flags = 0; // past its first tick
    return *particle;
}
