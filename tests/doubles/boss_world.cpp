/*
 * Builds the boss bench on top of the enemy bench. It packs a class's models, in one of several
 * altered variants, and any extra meshes into the archive, then points the scene list at the
 * class's arena and makes the boss through the boss script command. Every eex row gives the same
 * fixed stats. A test calls enter_arena before make_boss or made_boss, because make_boss finds the
 * boss by which arena folder is in scene and which handover flag is still clear. The remaining
 * members are observers of render queue items, triangle batches, logged draws and their targets,
 * shots, live objects and camera regions; queue_step and hook run one boss step under set globals
 * and reset them afterwards.
 */
#include "doubles/boss_world.h"

#include "core/errors.h"
#include "doubles/physics_world.h"
#include "game/g_game_flags.h"
#include "game/g_region.h"
#include "game/g_tick.h"
#include "lib/qco_writer.h"
#include "object/go_mesh.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"
#include "platform/impl/d3d8_seams.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_queue.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The most points the few_points variant keeps on model 0; a model that already has fewer keeps
// all of them.
constexpr std::uint32_t k_few_points = 10;

// The meshes a boss makes of its own models in its arena where its models do not hold them:
// GoBoss2's bridge tiles.
struct BossWorldMesh {
    std::uint8_t class_code;
    const char* path;
};
// enter_arena packs every row whose class code matches, so one class may list several meshes.
constexpr BossWorldMesh k_boss_meshes[] = {{GO_CLASS_BOSS2, "data\\map\\mapobj\\yuka35_00\\yuka35_00.qmo"},
                                           {GO_CLASS_BOSS2, "data\\map\\mapobj\\yuka35_01\\yuka35_01.qmo"}};
// Half size passed to map_object_model_files for each of these meshes.
constexpr float k_boss_mesh_half = 1.0f;

// Each node named by its index, and every name of a node (links, tracks, points) following it.
void rename_nodes(QmoImage& model)
{
    // Maps each old name to its index name. If two nodes share a name, the later index overwrites
    // the earlier one, so both nodes end up with the later name.
    std::map<std::string, std::string> renamed;
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        renamed[model.nodes[i].name] = "n_" + std::to_string(i);
    // A link, track or point whose name is not a node's name is left as it is.
    const auto rename = [&](std::string& name) {
        if (const auto found = renamed.find(name); found != renamed.end()) name = found->second;
    };
    for (QmoNode& node : model.nodes)
        for (std::string* name : {&node.name, &node.child, &node.sibling, &node.parent})
            rename(*name);
    for (QmoTrack& track : model.tracks)
        rename(track.node);
    for (QmoPoint& point : model.points)
        rename(point.node);
}

// Each range BOSS_WORLD_LONGER frames longer, as far as the longest track's keys reach (a range
// may not play past them).
void lengthen_ranges(QmoImage& model)
{
    // keys becomes the longest key list of any kind across all tracks, and stays 0 when there are
    // no tracks.
    std::size_t keys = 0;
    for (const QmoTrack& track : model.tracks)
        keys = std::max({keys, track.srt.size(), track.scale.size(), track.rotation.size(),
                         track.translation.size(), track.matrix.size()});
    // Example: a range starting at 10 with length 30, in a model with 100 keys, becomes min(30 +
    // 80, 100 - 10) = 90.
    for (QmoRange& range : model.ranges)
        range.length =
            std::min(range.length + BOSS_WORLD_LONGER, static_cast<std::uint32_t>(keys) - range.start);
}

} // namespace

std::vector<std::string> boss_world_arena_folders()
{
    // First-seen order, so folder i here sits at scene list index 2 + i after enter_arena's two
    // bench scenes.
    std::vector<std::string> folders;
    for (const BossArenaRow& row : boss_arena_rows())
        if (std::find(folders.begin(), folders.end(), row.folder) == folders.end())
            folders.push_back(row.folder);
    return folders;
}

std::vector<DemoModelFile> boss_world_models(std::uint8_t class_code, BossModelVariant variant)
{
    std::vector<DemoModelFile> files = demo_boss_model_files(class_code);
    // A class with no demo files gets the empty list back unaltered.
    if (files.empty()) return files;
    // Every variant except no_nodes changes only the first file's image.
    QmoImage& model = files.front().image;
    switch (variant) {
    case BossModelVariant::demo:
        break;
    case BossModelVariant::few_points:
        // min keeps a model that has fewer points intact; resize would otherwise add default
        // points.
        model.points.resize(std::min<std::size_t>(model.points.size(), k_few_points));
        break;
    case BossModelVariant::no_ranges:
        // Tracks are cleared together with the ranges.
        model.ranges.clear();
        model.tracks.clear();
        break;
    case BossModelVariant::no_nodes:
        for (DemoModelFile& file : files)
            rename_nodes(file.image);
        break;
    case BossModelVariant::long_ranges:
        lengthen_ranges(model);
        break;
    }
    return files;
}

void BossWorldTest::SetUp()
{
    // The bench's options go in before the enemy set-up. TearDown restores the saved ones even
    // when the base set-up failed.
    m_saved_options = std::exchange(g_render_texture_options, RenderTextureOptions{true, false});
    EnemyWorldTest::SetUp();
    if (HasFatalFailure()) return;
    EexInfo row{};
    row.max_hp = BOSS_WORLD_HP;
    row.attack = BOSS_WORLD_ATK;
    row.defence = BOSS_WORLD_DEF;
    row.level = 1;
    // All BOSS_WORLD_EEX_ROWS rows are the same, so a boss gets the bench's stats whatever row it
    // reads; boss_world_eex lets a test change one row afterwards.
    g_eexinfo.assign(BOSS_WORLD_EEX_ROWS, row);
    // Sounds of every class are registered, not only those of the class entered.
    for (const BossClass& boss : boss_game_classes())
        for (std::int32_t id : boss.sounds)
            add_sound(id);
}

void BossWorldTest::TearDown()
{
    EnemyWorldTest::TearDown();
    // Restored after the enemy bench's tear-down, the reverse of SetUp's order.
    g_render_texture_options = m_saved_options;
}

void BossWorldTest::enter_arena(std::uint8_t class_code, int n, BossModelVariant variant)
{
    for (const DemoModelFile& file : boss_world_models(class_code, variant))
        for (ArchiveSource& packed : demo_model_archive_files(file))
            add_file(std::move(packed));
    for (const BossWorldMesh& mesh : k_boss_meshes)
        if (mesh.class_code == class_code)
            for (ArchiveSource& file : map_object_model_files(mesh.path, k_boss_mesh_half))
                add_file(std::move(file));
    // The two bench scenes come first, then each arena folder once.
    std::vector<SceneListRecord> records = {{.path = "s_10\\s_1000\\"}, {.path = "s_10\\s_1010\\"}};
    const std::vector<std::string> folders = boss_world_arena_folders();
    for (const std::string& folder : folders)
        records.push_back({.path = folder});
    const BossArenaRow* row = boss_arena_row_of(class_code, n);
    // With no such row the test fails; the model files are already added, but the scene list and
    // handover are left untouched.
    if (!row) {
        ADD_FAILURE() << "no arena " << n << " of class " << int(class_code);
        return;
    }
    // The row's folder is always found, since folders holds the folder of every row.
    const auto at = std::find(folders.begin(), folders.end(), row->folder) - folders.begin();
    set_scenes(records, static_cast<std::int32_t>(2 + at));
    boss_arena_hand_over_to(*row);
}

GoBoss* BossWorldTest::make_boss(const D3DXVECTOR3& at)
{
    // Command 0 with the point's three floats passed as word bits.
    command({BOSS_CMD_CREATE, at.x, at.y, at.z});
    // The first row whose folder is in scene and whose handover flag is negative or still clear
    // names the class; boss_of_class then gives the result.
    for (const BossArenaRow& row : boss_arena_rows()) {
        if (!scn_data_in_scene(row.folder)) continue;
        if (row.handover_flag >= 0 && play_flag(row.handover_flag) != 0) continue;
        return boss_of_class(row.class_code);
    }
    return nullptr;
}

GoBoss& BossWorldTest::made_boss(const D3DXVECTOR3& at)
{
    GoBoss* boss = nullptr;
    // A RuntimeError raised while making the boss is recorded as a failure with its text and then
    // rethrown, so the test stops here.
    try {
        boss = make_boss(at);
    } catch (const RuntimeError& e) {
        ADD_FAILURE() << e.text;
        throw;
    }
    if (!boss) throw std::runtime_error("no boss was made");
    return *boss;
}

void BossWorldTest::remove_boss(GoBoss& boss)
{
    // Killing only marks the boss; the sweep frees its pool slot, so the next make finds room.
    go_kill(boss);
    obj_sweep_dead();
}

void BossWorldTest::command(std::initializer_list<BossWord> words)
{
    // The words' bits in order; the count passed is the number of words.
    std::vector<ScriptWord> bits;
    for (const BossWord& word : words)
        bits.push_back(word.bits);
    boss_script_command(static_cast<std::uint32_t>(bits.size()), bits);
}

EexInfo& BossWorldTest::boss_world_eex(int type)
{
    // at throws for a type past the rows.
    return g_eexinfo.at(static_cast<std::size_t>(type));
}

void BossWorldTest::expect_easy_cuts(std::span<const BossEasyCut> cases, const std::function<GoBoss&()>& make)
{
    // Each case sets four play flags, makes a fresh boss, checks it and removes it, so every case
    // starts with a free pool slot.
    for (const BossEasyCut& c : cases) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.easy) + " " +
                     std::to_string(c.time_attack) + " " + std::to_string(c.retries));
        play_flag(GF_DIFFICULTY) = c.difficulty;
        play_flag(GF_EASY) = c.easy;
        play_flag(GF_TIME_ATTACK) = c.time_attack;
        play_flag(GF_RETRY_COUNT) = c.retries;
        GoBoss& boss = make();
        // Example: a case with atk -10 expects 40 - 10 = 30.
        EXPECT_FLOAT_EQ(boss.status.atk, BOSS_WORLD_ATK + c.atk);
        EXPECT_FLOAT_EQ(boss.status.def, BOSS_WORLD_DEF + c.def);
        EXPECT_EQ(boss.status.hp, boss.status.max_hp);
        remove_boss(boss);
    }
}

void BossWorldTest::expect_part(const GoXx& part, const BossPartMade& made)
{
    const HitChain& chain = part.area<HitChain>();
    EXPECT_EQ(chain.owner_kind, made.owner_kind);
    EXPECT_EQ(chain.node_count, made.nodes);
    EXPECT_EQ(chain.notify, made.notify);
    EXPECT_EQ(part.status.def, made.def_999 ? 999.0f : BOSS_WORLD_DEF);
    // Parts get ten times the eex HP: 50000 with the bench's 5000.
    EXPECT_EQ(part.status.max_hp, 10.0f * BOSS_WORLD_HP);
}

GoMesh& BossWorldTest::add_floor(const D3DXVECTOR3& centre, float half)
{
    // Both collision sets A and C are parsed from the same bytes of one level square, lifted to
    // the centre's height.
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    if (!mesh) throw std::runtime_error("no mesh for the floor");
    std::vector<QcoTriangle> level = physics_level(centre.x, centre.y, centre.z, half);
    qco_set_surface(level, PHYSICS_FLOOR_SURFACE);
    const std::vector<std::uint8_t> bytes = qco_bytes(qco_image(level));
    EXPECT_EQ(coll_model_parse(mesh->collision_a, bytes), S_OK);
    EXPECT_EQ(coll_model_parse(mesh->collision_c, bytes), S_OK);
    mesh->has_collision_a = mesh->has_collision_c = 1;
    mesh->enabled = 1;
    mesh->UpdateWorldMatrix();
    return *mesh;
}

std::vector<const RqCallbackItem*> BossWorldTest::boss_items(const GoBoss& boss, int row)
{
    std::vector<const RqCallbackItem*> items;
    const RenderQueueRow& queue = g_rq_rows[row];
    // count is how many callback-sized entries the used bytes hold. Each item is then read at an
    // even share of buffer_used, which lands on item boundaries only when the row holds callbacks
    // alone. With count 0 the loop never runs, so the division is never reached.
    const std::size_t count = queue.used / RQ_SIZE_CALLBACK;
    for (std::size_t i = 0; i < count; ++i) {
        const auto* item =
            reinterpret_cast<const RqCallbackItem*>(queue.buffer.get() + i * (queue.buffer_used / count));
        if (item->header.type == RQ_TYPE_CALLBACK && item->user == &boss) items.push_back(item);
    }
    return items;
}

void BossWorldTest::queue_step(GoBoss& boss)
{
    // Rows and batch counts are emptied and draw logging is turned on, so everything after this
    // point belongs to this step alone.
    rq_clear_rows();
    for (TriangleBatch& batch : g_tri_batches)
        batch.count = 0;
    d3d8_seam_log_draws(true);
    const std::uint8_t saved_draw = g_draw_frame;
    const std::uint8_t saved_paused = g_paused;
    // A draw frame while paused, so Update runs the draw side without advancing the boss.
    g_draw_frame = 1;
    g_paused = 1;
    g_d3d_device->BeginScene(); // the shadow pass draws at once, as inside the frame's scene
    boss.Update();
    g_d3d_device->EndScene();
    // Both globals are put back to their saved values.
    g_draw_frame = saved_draw;
    g_paused = saved_paused;
}

std::vector<EnemyWorldShot> BossWorldTest::boss_shots(const GoBoss& boss)
{
    std::vector<EnemyWorldShot> found = shots();
    // Keeps only this boss's shots, in the order shots() gave them.
    std::erase_if(found, [&boss](const EnemyWorldShot& shot) { return shot.params->owner.get() != &boss; });
    return found;
}

void BossWorldTest::hook(void (*run)(GoBoss&), GoBoss& boss, float length, bool whole)
{
    // After the hook, the globals go back to a whole-tick-off, length 1 state, not to whatever
    // they held before.
    g_frame_step = length;
    g_whole_tick = whole;
    run(boss);
    g_whole_tick = 0;
    g_frame_step = 1.0f;
}

std::vector<GoXx*> BossWorldTest::live_of(GoXxSubtype subtype)
{
    std::vector<GoXx*> found;
    goxx_for_each_live(subtype, [&](GoXx& object) {
        // Dead objects that the list still walks are skipped.
        if (!(object.flags & GO_FLAG_DEAD)) found.push_back(&object);
    });
    return found;
}

std::span<const BatchVertex> BossWorldTest::batch_vertices(int batch)
{
    const TriangleBatch& held = g_tri_batches[batch];
    // count is a count of triangles, 3 vertices each.
    return {held.vertices.get(), static_cast<std::size_t>(held.count) * 3};
}

std::set<std::uint32_t> BossWorldTest::grey_bytes(std::span<const BatchVertex> vertices, float at_y)
{
    std::set<std::uint32_t> bytes;
    // The height compare is exact. Only the low byte of the diffuse colour is kept, and the set
    // keeps each value once.
    for (const BatchVertex& vertex : vertices)
        if (vertex.y == at_y) bytes.insert(vertex.diffuse & 0xFFu);
    return bytes;
}

std::vector<const IDirect3DSurface8*> BossWorldTest::target_selections()
{
    std::vector<const IDirect3DSurface8*> targets;
    // A new entry starts only when the target differs from the last one, so targets A A B A give A
    // B A.
    for (const D3D8DrawRecord& draw : d3d8_seam_draws())
        if (targets.empty() || targets.back() != draw.state.render_target)
            targets.push_back(draw.state.render_target);
    return targets;
}

std::size_t BossWorldTest::draws_into(const IDirect3DSurface8* target)
{
    const std::vector<D3D8DrawRecord>& draws = d3d8_seam_draws();
    return static_cast<std::size_t>(
        std::count_if(draws.begin(), draws.end(),
                      [target](const D3D8DrawRecord& draw) { return draw.state.render_target == target; }));
}

BossWorldTest::RegionSeen BossWorldTest::region_seen(std::size_t region)
{
    // at throws for a region past the table.
    const CameraBlock& block = g_region_cameras.at(region)->block;
    const Vec3& point = block.target.fixed_point;
    return {.target_mode = block.target.mode,
            .fixed_point = {point.x, point.y, point.z},
            .offset_y = block.offset.y,
            .eye_distance = block.eye.orbit_distance,
            .clamp_top = block.target.clamp_box.max.y};
}
