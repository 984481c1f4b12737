#include "game/g_hit.h"

#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "scenegraph/coll_sweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

bool g_hit_broad_phase = true;

namespace {

enum class HitSet { A, B, C }; // also the index of the set's bounds

// Of the box's largest coordinate: the mesh-space tests see the query through a matrix, a few
// units in the last place away from where the world box sees it.
constexpr float k_bounds_margin = 1.0e-4f;

D3DXVECTOR3 transform_point(const D3DXVECTOR3& point, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &point, &matrix);
    return out;
}

Vec3 transform_point(const Vec3& point, const D3DXMATRIX& matrix)
{
    return vec3_from_d3dx(transform_point(vec3_to_d3dx(point), matrix));
}

GoMesh& mesh_at(std::int32_t index)
{
    return *static_cast<GoMesh*>(g_pool_mesh.active[index]);
}

const CollisionModel& set_model(const GoMesh& mesh, HitSet set)
{
    return mesh_collision_set(mesh, static_cast<int>(set));
}

// How far a world length can stretch in the mesh's space (an upper bound: the Frobenius norm of
// the inverse's 3 x 3 part).
float mesh_space_stretch(const D3DXMATRIX& inverse)
{
    float sum = 0.0f;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            sum += inverse(row, column) * inverse(row, column);
    return std::sqrt(sum);
}

bool affine_with_inverse(const D3DXMATRIX& matrix)
{
    D3DXMATRIX inverse;
    return matrix._14 == 0.0f && matrix._24 == 0.0f && matrix._34 == 0.0f && matrix._44 == 1.0f &&
           D3DXMatrixInverse(&inverse, nullptr, &matrix);
}

// The root box through the matrix, boxed: centre' = M centre, half'_k = sum_i half_i |M_ik|. A
// sweep's radius grows the mesh-space boxes by radius x stretch, which reaches sum_i |M_ik| as far
// along world axis k.
void renew_set_bounds(const GoMesh& mesh, const CollisionNode* root, MeshSetBounds& bounds)
{
    bounds.has_root = root != nullptr;
    if (root) bounds.root = root->box;
    bounds.usable = bounds.has_root && affine_with_inverse(mesh.combined);
    if (!bounds.usable) return;
    const Box3& box = root->box;
    const D3DXVECTOR3 centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                             (box.min.z + box.max.z) * 0.5f);
    const float half[3] = {(box.max.x - box.min.x) * 0.5f, (box.max.y - box.min.y) * 0.5f,
                           (box.max.z - box.min.z) * 0.5f};
    const D3DXMATRIX& m = mesh.combined;
    const float stretch = mesh.identity ? 1.0f : mesh_space_stretch(mesh.combined_inverse);
    float extent[3];
    float reach[3];
    for (int k = 0; k < 3; ++k) {
        extent[k] = 0.0f;
        reach[k] = 0.0f;
        for (int i = 0; i < 3; ++i) {
            extent[k] += half[i] * std::fabs(m(i, k));
            reach[k] += std::fabs(m(i, k));
        }
        reach[k] *= stretch;
    }
    D3DXVECTOR3 middle;
    D3DXVec3TransformCoord(&middle, &centre, &m);
    const float size = std::max(
        {std::fabs(middle.x) + extent[0], std::fabs(middle.y) + extent[1], std::fabs(middle.z) + extent[2]});
    const float margin = k_bounds_margin * (1.0f + size);
    bounds.world = {
        {middle.x - extent[0] - margin, middle.y - extent[1] - margin, middle.z - extent[2] - margin},
        {middle.x + extent[0] + margin, middle.y + extent[1] + margin, middle.z + extent[2] + margin}};
    bounds.reach = {reach[0], reach[1], reach[2]};
}

// Null when the mesh lacks the set or has collision off.
const CollisionModel* mesh_set(const GoMesh& mesh, HitSet set)
{
    return mesh.enabled && mesh_collision_present(mesh, static_cast<int>(set)) ? &set_model(mesh, set)
                                                                               : nullptr;
}

bool same_box(const Box3& a, const Box3& b)
{
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
           a.max.y == b.max.y && a.max.z == b.max.z;
}

// Sets loaded or replaced after the mesh was placed bring their own root box.
MeshSetBounds& current_bounds(GoMesh& mesh, HitSet set)
{
    MeshSetBounds& bounds = mesh.collision_bounds[static_cast<int>(set)];
    const CollisionNode* root = set_model(mesh, set).tree.root;
    if (bounds.has_root != (root != nullptr) || (root && !same_box(bounds.root, root->box)))
        renew_set_bounds(mesh, root, bounds);
    return bounds;
}

bool apart(float query_min, float query_max, float box_min, float box_max, float grow)
{
    return query_min - grow > box_max || query_max + grow < box_min;
}

// A box on the xz plane (the grid's cells and the boxes placed in them).
struct FlatBox {
    float min_x = FLT_MAX, min_z = FLT_MAX, max_x = -FLT_MAX, max_z = -FLT_MAX;

    void add(const FlatBox& other)
    {
        min_x = std::min(min_x, other.min_x);
        min_z = std::min(min_z, other.min_z);
        max_x = std::max(max_x, other.max_x);
        max_z = std::max(max_z, other.max_z);
    }
    bool empty() const { return min_x > max_x; }
    bool finite() const
    {
        return std::isfinite(min_x) && std::isfinite(min_z) && std::isfinite(max_x) && std::isfinite(max_z);
    }
};

// The broad phase's index of the map meshes: every mesh's set bounds in the pool's list order,
// and a grid over the xz plane of the meshes whose boxes reach each cell, so that a query reads
// a few cells instead of every mesh. It is made again once the pool's list, a collision model or
// a mesh's matrix changed; the pool's change count tells the first without reading the list.
struct MeshGrid {
    static constexpr int k_most_cells = 64; // along each axis

    std::uint64_t pool_changes = 0; // the pool's change count when it was made
    std::uint64_t model_generation = 0;
    std::uint64_t bounds_generation = 0;
    std::vector<std::array<MeshSetBounds, 3>> bounds;
    std::vector<std::int32_t> always;     // meshes whose bounds give no box: every query tests them
    float reach_x = 0.0f, reach_z = 0.0f; // the largest reach of any mesh, along each axis
    FlatBox area;                         // the cells' extent
    int side = 0;                         // cells along each axis
    float cell_x = 1.0f, cell_z = 1.0f;
    std::vector<std::vector<std::int32_t>> cells;
    std::vector<std::int32_t> found;  // the last query's meshes
    std::vector<std::uint64_t> marks; // one bit a mesh: what a query found, in list order
};
MeshGrid g_mesh_grid;
std::uint64_t g_bounds_generation = 1;

bool grid_current(const MeshGrid& grid)
{
    return grid.model_generation == coll_model_generation() &&
           grid.bounds_generation == g_bounds_generation && grid.pool_changes == g_pool_mesh.changes;
}

// The union of the set boxes of a mesh, their reach added to the grid's; false when a set gives
// no box.
bool mesh_box(const std::array<MeshSetBounds, 3>& sets, FlatBox& box, MeshGrid& grid)
{
    for (const MeshSetBounds& set : sets) {
        if (!set.has_root) continue;
        const FlatBox world{set.world.min.x, set.world.min.z, set.world.max.x, set.world.max.z};
        if (!set.usable || !world.finite()) return false;
        box.add(world);
        grid.reach_x = std::max(grid.reach_x, set.reach.x);
        grid.reach_z = std::max(grid.reach_z, set.reach.z);
    }
    return true;
}

// The cell of a coordinate; those outside the grid go to its edge cells.
int grid_cell(float value, float origin, float size, int count)
{
    const float at = (value - origin) / size;
    if (!(at >= 0.0f)) return 0;
    return at >= static_cast<float>(count) ? count - 1 : static_cast<int>(at);
}

// Every cell the box touches, row by row.
template <typename Visit> void for_each_cell(MeshGrid& grid, const FlatBox& box, Visit visit)
{
    const int x0 = grid_cell(box.min_x, grid.area.min_x, grid.cell_x, grid.side);
    const int x1 = grid_cell(box.max_x, grid.area.min_x, grid.cell_x, grid.side);
    const int z0 = grid_cell(box.min_z, grid.area.min_z, grid.cell_z, grid.side);
    const int z1 = grid_cell(box.max_z, grid.area.min_z, grid.cell_z, grid.side);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            visit(grid.cells[static_cast<std::size_t>(z * grid.side + x)]);
}

float cell_size(float extent, int side)
{
    return extent > 0.0f && std::isfinite(extent) ? extent / static_cast<float>(side) : 1.0f;
}

void grid_place(MeshGrid& grid, const std::vector<FlatBox>& boxes, const std::vector<std::int32_t>& placed)
{
    grid.area = {};
    for (std::int32_t i : placed)
        grid.area.add(boxes[i]);
    grid.side = std::clamp(static_cast<int>(std::sqrt(static_cast<float>(placed.size()))) + 1, 1,
                           MeshGrid::k_most_cells);
    grid.cell_x = cell_size(grid.area.max_x - grid.area.min_x, grid.side);
    grid.cell_z = cell_size(grid.area.max_z - grid.area.min_z, grid.side);
    grid.cells.assign(static_cast<std::size_t>(grid.side * grid.side), {});
    for (std::int32_t i : placed)
        for_each_cell(grid, boxes[i], [i](std::vector<std::int32_t>& cell) { cell.push_back(i); });
}

void grid_make(MeshGrid& grid)
{
    grid.pool_changes = g_pool_mesh.changes;
    grid.model_generation = coll_model_generation();
    grid.bounds_generation = g_bounds_generation;
    const std::size_t count = static_cast<std::size_t>(g_pool_mesh.count);
    grid.bounds.resize(count);
    grid.marks.assign((count + 63) / 64, 0);
    grid.always.clear();
    grid.reach_x = grid.reach_z = 0.0f;
    std::vector<FlatBox> boxes(count);
    std::vector<std::int32_t> placed;
    for (std::int32_t i = 0; i < g_pool_mesh.count; ++i) {
        for (HitSet set : {HitSet::A, HitSet::B, HitSet::C})
            grid.bounds[i][static_cast<int>(set)] = current_bounds(mesh_at(i), set);
        if (!mesh_box(grid.bounds[i], boxes[i], grid))
            grid.always.push_back(i);
        else if (!boxes[i].empty())
            placed.push_back(i);
    }
    grid_place(grid, boxes, placed);
}

// Every mesh, in list order, while the broad phase is off or a query's box is not finite.
const std::vector<std::int32_t>& every_mesh(MeshGrid& grid)
{
    grid.found.clear();
    for (std::int32_t i = 0; i < g_pool_mesh.count; ++i)
        grid.found.push_back(i);
    return grid.found;
}

// The meshes found in more than one cell once, in list order: a bit a mesh, read back word by
// word, costs less than sorting what a long segment gathers.
const std::vector<std::int32_t>& found_once(MeshGrid& grid, int cells)
{
    if (cells <= 1 && grid.always.empty()) return grid.found;
    for (std::int32_t i : grid.found)
        grid.marks[static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
    grid.found.clear();
    for (std::size_t word = 0; word < grid.marks.size(); ++word) {
        for (std::uint64_t bits = grid.marks[word]; bits != 0; bits &= bits - 1)
            grid.found.push_back(
                static_cast<std::int32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        grid.marks[word] = 0;
    }
    return grid.found;
}

// The meshes, in list order, whose boxes the query's box grown by radius x reach may touch:
// every mesh while the broad phase is off or the box is not finite.
const std::vector<std::int32_t>& broad_candidates(const Box3& query, float radius)
{
    MeshGrid& grid = g_mesh_grid;
    if (g_hit_broad_phase && !grid_current(grid)) grid_make(grid);
    const FlatBox wide{query.min.x - radius * grid.reach_x, query.min.z - radius * grid.reach_z,
                       query.max.x + radius * grid.reach_x, query.max.z + radius * grid.reach_z};
    if (!g_hit_broad_phase || !wide.finite() || grid.cells.empty()) return every_mesh(grid);
    grid.found.assign(grid.always.begin(), grid.always.end());
    int cells = 0;
    for_each_cell(grid, wide, [&](const std::vector<std::int32_t>& cell) {
        grid.found.insert(grid.found.end(), cell.begin(), cell.end());
        ++cells;
    });
    return found_once(grid, cells);
}

// Of a cell's width: rows and columns are widened by this much, so that rounding where the
// segment crosses a cell's edge never leaves out the cell beyond it.
constexpr float k_cell_slack = 1.0e-3f;

// The meshes, in list order, of the cells the segment's track on the xz plane crosses: each row
// of cells it passes reads only the columns of the part of the segment over that row, so a long
// diagonal line of sight reads a band of cells instead of every cell of its box.
const std::vector<std::int32_t>& segment_candidates(const D3DXVECTOR3& start, const D3DXVECTOR3& end)
{
    MeshGrid& grid = g_mesh_grid;
    if (g_hit_broad_phase && !grid_current(grid)) grid_make(grid);
    const FlatBox box{std::min(start.x, end.x), std::min(start.z, end.z), std::max(start.x, end.x),
                      std::max(start.z, end.z)};
    if (!g_hit_broad_phase || !box.finite() || grid.cells.empty()) return every_mesh(grid);
    grid.found.assign(grid.always.begin(), grid.always.end());
    const float slack_x = k_cell_slack * grid.cell_x, slack_z = k_cell_slack * grid.cell_z;
    const int z0 = grid_cell(box.min_z - slack_z, grid.area.min_z, grid.cell_z, grid.side);
    const int z1 = grid_cell(box.max_z + slack_z, grid.area.min_z, grid.cell_z, grid.side);
    const float dx = end.x - start.x, dz = end.z - start.z;
    int cells = 0;
    for (int z = z0; z <= z1; ++z) {
        float left = box.min_x, right = box.max_x;
        if (z0 != z1 && dz != 0.0f) {
            // The row's band of z; the edge rows also hold what lies beyond the grid.
            const float band_min =
                z == 0 ? -FLT_MAX : grid.area.min_z + (static_cast<float>(z) - k_cell_slack) * grid.cell_z;
            const float band_max =
                z == grid.side - 1
                    ? FLT_MAX
                    : grid.area.min_z + (static_cast<float>(z + 1) + k_cell_slack) * grid.cell_z;
            const float t0 = std::clamp((band_min - start.z) / dz, 0.0f, 1.0f);
            const float t1 = std::clamp((band_max - start.z) / dz, 0.0f, 1.0f);
            const float x0 = start.x + dx * t0, x1 = start.x + dx * t1;
            left = std::min(x0, x1);
            right = std::max(x0, x1);
        }
        const int first = grid_cell(left - slack_x, grid.area.min_x, grid.cell_x, grid.side);
        const int last = grid_cell(right + slack_x, grid.area.min_x, grid.cell_x, grid.side);
        for (int x = first; x <= last; ++x) {
            const std::vector<std::int32_t>& cell = grid.cells[static_cast<std::size_t>(z * grid.side + x)];
            grid.found.insert(grid.found.end(), cell.begin(), cell.end());
            ++cells;
        }
    }
    return found_once(grid, cells);
}

// False when the query's box (grown by radius x reach) misses the set's world box: then the
// mesh-space search would gather nothing.
bool reachable(std::int32_t index, HitSet set, const Box3& query, float radius)
{
    if (!g_hit_broad_phase) return true;
    const MeshSetBounds& bounds = g_mesh_grid.bounds[index][static_cast<int>(set)];
    if (!bounds.has_root) return false;
    if (!bounds.usable) return true;
    const Box3& world = bounds.world;
    const Vec3& reach = bounds.reach;
    return !apart(query.min.x, query.max.x, world.min.x, world.max.x, radius * reach.x) &&
           !apart(query.min.y, query.max.y, world.min.y, world.max.y, radius * reach.y) &&
           !apart(query.min.z, query.max.z, world.min.z, world.max.z, radius * reach.z);
}

// False when the segment misses the set's world box (the slab test): then the mesh-space search
// would find no triangle.
bool segment_reaches(std::int32_t index, HitSet set, const D3DXVECTOR3& start, const D3DXVECTOR3& end)
{
    if (!g_hit_broad_phase) return true;
    const MeshSetBounds& bounds = g_mesh_grid.bounds[index][static_cast<int>(set)];
    if (!bounds.has_root) return false;
    if (!bounds.usable) return true;
    const float from[3] = {start.x, start.y, start.z};
    const float delta[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    const float low[3] = {bounds.world.min.x, bounds.world.min.y, bounds.world.min.z};
    const float high[3] = {bounds.world.max.x, bounds.world.max.y, bounds.world.max.z};
    float enter = 0.0f, leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (delta[axis] == 0.0f) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) return false;
            continue;
        }
        const float a = (low[axis] - from[axis]) / delta[axis];
        const float b = (high[axis] - from[axis]) / delta[axis];
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
        if (enter > leave) return false;
    }
    return true;
}

Box3 box_of(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
            {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
}

// Each mesh with the set that the segment can reach, in the pool's order, with the segment in the
// mesh's space and the leaves it crosses in the work list, until the visitor returns true.
template <typename Visit> void for_each_segment_mesh(HitSet set, HitSegment& record, Visit visit)
{
    const D3DXVECTOR3 start = record.world_start;
    const D3DXVECTOR3 end = record.world_end;
    for (std::int32_t i : segment_candidates(start, end)) {
        GoMesh& mesh = mesh_at(i);
        const CollisionModel* model = mesh_set(mesh, set);
        if (!model || !segment_reaches(i, set, start, end)) continue;
        hit_segment_to_mesh(mesh, record);
        g_coll_work_list.clear();
        coll_query_segment(model->tree.root, record.working);
        if (visit(i, mesh)) return;
    }
}

bool hit_segment_meshes(HitSet set, HitSegment& record)
{
    float best = FLT_MAX;
    for_each_segment_mesh(set, record, [&](std::int32_t i, const GoMesh& mesh) {
        Vec3 point{};
        float distance = FLT_MAX;
        CollisionTriangle* triangle = nullptr;
        coll_segment_nearest_hit(point, distance, triangle, record.working);
        if (!triangle) return false;
        // Compared in world space, so a scaled mesh cannot beat a nearer hit elsewhere.
        const D3DXVECTOR3 world_point =
            mesh.identity ? vec3_to_d3dx(point) : transform_point(vec3_to_d3dx(point), mesh.combined);
        const D3DXVECTOR3 offset = world_point - record.world_start;
        const float world_distance = D3DXVec3Length(&offset);
        if (!(world_distance < best)) return false;
        best = world_distance;
        record.hit_point = vec3_to_d3dx(point);
        record.hit_triangle = triangle;
        record.mesh_index = i;
        if (mesh.identity) {
            record.triangle = *triangle;
        } else {
            coll_segment_result_to_world(record, mesh.combined);
        }
        record.distance = world_distance;
        return false;
    });
    return best < FLT_MAX;
}

// A sweep that ends within rounding of its goal did not change the move: the solver's trip
// through unit-sphere space costs a few units in the last place.
bool reached(const SweepRecord& sweep, const Vec3& position)
{
    const Vec3& start = sweep.position;
    const Vec3 goal{start.x + sweep.motion.x, start.y + sweep.motion.y, start.z + sweep.motion.z};
    const float magnitude = std::max({std::fabs(start.x), std::fabs(start.y), std::fabs(start.z),
                                      std::fabs(goal.x), std::fabs(goal.y), std::fabs(goal.z)});
    const float tolerance = 1.0e-6f * (1.0f + magnitude);
    return std::fabs(position.x - goal.x) <= tolerance && std::fabs(position.y - goal.y) <= tolerance &&
           std::fabs(position.z - goal.z) <= tolerance;
}

bool culled(const GoMesh& mesh, const D3DXVECTOR3& centre, float radius)
{
    const float bound = mesh_bounding_radius(mesh);
    if (bound == 0.0f) return false;
    const D3DXVECTOR3 offset = centre - mesh.position;
    return (bound * bound + radius * radius) * 1.5f < D3DXVec3LengthSq(&offset);
}

struct CopyRange {
    std::uint32_t first;
    std::uint32_t count;
};

// A moved mesh's set in world space, kept between queries while the mesh stays where it is: each
// triangle is brought to the world the first time a query lists it after the mesh (or its model)
// last changed, so the sweeps of every actor near a moved prop share the work.
struct WorldSet {
    const CollisionModel* model = nullptr;
    std::uint64_t model_generation = 0;
    D3DXMATRIX matrix{};
    std::uint32_t epoch = 0; // of the mesh's current place; a copy made in another is stale
    std::vector<CollisionTriangle> copies;
    std::vector<std::uint32_t> made; // the epoch of each copy
};
// Three a mesh (sets A, B and C), by its place in the pool's list.
std::vector<WorldSet> g_world_sets;

WorldSet& current_world_set(std::int32_t index, HitSet set, const GoMesh& mesh, const CollisionModel& model)
{
    const std::size_t slot = static_cast<std::size_t>(index) * 3 + static_cast<std::size_t>(set);
    if (g_world_sets.size() <= slot) g_world_sets.resize(slot + 1);
    WorldSet& world = g_world_sets[slot];
    if (world.model == &model && world.model_generation == coll_model_generation() &&
        std::memcmp(&world.matrix, &mesh.combined, sizeof(D3DXMATRIX)) == 0)
        return world;
    world.model = &model;
    world.model_generation = coll_model_generation();
    world.matrix = mesh.combined;
    ++world.epoch;
    coll_sweep_triangles_changed();
    world.copies.resize(model.triangles.size());
    world.made.resize(model.triangles.size());
    return world;
}

// The listed triangle of the set's model, in world space.
CollisionTriangle& world_copy(WorldSet& world, const CollisionTriangle& triangle)
{
    const auto at = static_cast<std::size_t>(&triangle - world.model->triangles.data());
    CollisionTriangle& copy = world.copies[at];
    if (world.made[at] == world.epoch) return copy;
    world.made[at] = world.epoch;
    copy = triangle;
    copy.a = transform_point(triangle.a, world.matrix);
    copy.b = transform_point(triangle.b, world.matrix);
    copy.c = transform_point(triangle.c, world.matrix);
    coll_triangle_plane(copy);
    coll_triangle_centroid(copy);
    return copy;
}

// The triangles every mesh offers one sphere query, all in world space: the lists of meshes at
// the identity as they are, the moved meshes' world copies (each triangle once).
struct SphereCandidates {
    std::vector<CollisionList> lists;
    std::vector<CollisionTriangle*> pointers;
    std::vector<CopyRange> copy_ranges; // made into lists once every pointer is in
};
SphereCandidates g_sphere_candidates;

void list_world_copies(WorldSet& world, SphereCandidates& candidates)
{
    const auto first = static_cast<std::uint32_t>(candidates.pointers.size());
    hit_for_each_listed(g_coll_work_list, [&](const CollisionTriangle& triangle) {
        candidates.pointers.push_back(&world_copy(world, triangle));
        return true;
    });
    const auto count = static_cast<std::uint32_t>(candidates.pointers.size()) - first;
    if (count > 0) candidates.copy_ranges.push_back({first, count});
}

// The leaves of one mesh that any sweep of the area may list, as the mesh's query would walk them.
struct AreaMesh {
    std::int32_t index;
    std::uint32_t first; // in the area's leaves
    std::uint32_t count;
};

// What the sweeps of one body within a physics step may touch, gathered once: for each mesh the
// leaves a sweep of the radius from and to anywhere within reach of the centre (on each axis) can
// list. A sweep within the area tests those leaves alone, exactly as its own walk of the tree
// would; any other sweep walks the trees itself.
struct SweepArea {
    bool active = false;
    HitSet set = HitSet::C;
    D3DXVECTOR3 centre{};
    float reach = 0.0f;
    float radius = 0.0f;
    std::vector<AreaMesh> meshes;
    std::vector<const CollisionNode*> leaves;
};
SweepArea g_sweep_area;

// Of the area's radius and of its centre's largest coordinate, for the rounding of the leaves'
// tests through a matrix.
constexpr float k_area_slack = 1.0e-3f;

float largest_coordinate(const Vec3& v)
{
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// A sweep's ends within reach of the point in world space lie within this of it in the mesh's space.
float area_radius_in_mesh(const SweepArea& area, const Vec3& centre, float stretch)
{
    const float radius = (area.radius + std::sqrt(3.0f) * area.reach) * stretch;
    return radius * (1.0f + k_area_slack) + k_area_slack * (1.0f + largest_coordinate(centre));
}

// False when a mesh's tree cannot be read through its leaves alone: then no area is kept.
bool gather_area_mesh(SweepArea& area, std::int32_t index, const GoMesh& mesh, const CollisionModel& model)
{
    if (!model.nested || (!mesh.identity && !affine_with_inverse(mesh.combined))) return false;
    const float stretch = mesh.identity ? 1.0f : mesh_space_stretch(mesh.combined_inverse);
    const Vec3 centre =
        vec3_from_d3dx(mesh.identity ? area.centre : transform_point(area.centre, mesh.combined_inverse));
    SweepRecord around{};
    coll_sweep_set(around, centre, {0.0f, 0.0f, 0.0f});
    const auto first = static_cast<std::uint32_t>(area.leaves.size());
    coll_query_swept_leaves(model.tree.root, around, area_radius_in_mesh(area, centre, stretch), area.leaves);
    const auto count = static_cast<std::uint32_t>(area.leaves.size()) - first;
    if (count > 0) area.meshes.push_back({index, first, count});
    return true;
}

void gather_area(SweepArea& area)
{
    const D3DXVECTOR3 reach(area.reach, area.reach, area.reach);
    const Box3 query = box_of(area.centre - reach, area.centre + reach);
    for (std::int32_t i : broad_candidates(query, area.radius)) {
        const GoMesh& mesh = mesh_at(i);
        const CollisionModel* model = mesh_set(mesh, area.set);
        if (!model || !reachable(i, area.set, query, area.radius)) continue;
        if (!gather_area_mesh(area, i, mesh, *model)) {
            area.active = false;
            return;
        }
    }
}

bool finite_point(const D3DXVECTOR3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool within_area(const SweepArea& area, const D3DXVECTOR3& point)
{
    return std::fabs(point.x - area.centre.x) <= area.reach &&
           std::fabs(point.y - area.centre.y) <= area.reach &&
           std::fabs(point.z - area.centre.z) <= area.reach;
}

bool area_covers(const SweepArea& area, HitSet set, const HitSphere& record)
{
    return area.active && g_hit_broad_phase && area.set == set && area.radius == record.radii.x &&
           within_area(area, record.centre) && within_area(area, record.target);
}

using AreaLeaves = std::span<const CollisionNode* const>;

// Lists into g_coll_work_list the mesh's leaves the sweep reaches: from the area's leaves when
// given, or by the walk of its tree.
void list_mesh_leaves(const CollisionModel& model, const SweepRecord& sweep, float radius,
                      const AreaLeaves* area_leaves)
{
    g_coll_work_list.clear();
    if (area_leaves)
        coll_list_swept(*area_leaves, sweep, radius);
    else
        coll_query_swept(model.tree.root, sweep, radius);
}

// One mesh's share of a sweep's candidates: a mesh at the identity lists its leaves as they are,
// a moved one its triangles' world copies.
void gather_mesh_candidates(HitSet set, std::int32_t i, const CollisionModel& model, HitSphere& record,
                            const AreaLeaves* area_leaves)
{
    SphereCandidates& candidates = g_sphere_candidates;
    GoMesh& mesh = mesh_at(i);
    const float radius = record.radii.x;
    if (mesh.identity) {
        coll_sphere_set_world(record.target, record.centre, record);
        list_mesh_leaves(model, record.working, radius, area_leaves);
        candidates.lists.insert(candidates.lists.end(), g_coll_work_list.begin(), g_coll_work_list.end());
    } else {
        coll_sphere_to_mesh_space(record.centre, record, record.target, mesh.combined_inverse);
        list_mesh_leaves(model, record.working, radius * mesh_space_stretch(mesh.combined_inverse),
                         area_leaves);
        list_world_copies(current_world_set(i, set, mesh, model), candidates);
    }
}

// Gathers into g_coll_work_list what the sphere moving from the centre to the target may touch.
void gather_sphere_candidates(HitSet set, HitSphere& record)
{
    SphereCandidates& candidates = g_sphere_candidates;
    candidates.lists.clear();
    candidates.pointers.clear();
    candidates.copy_ranges.clear();
    const float radius = record.radii.x;
    const SweepArea& area = g_sweep_area;
    if (area_covers(area, set, record)) {
        for (const AreaMesh& gathered : area.meshes) {
            const std::int32_t i = gathered.index;
            const CollisionModel* model = mesh_set(mesh_at(i), set);
            if (!model || (i > 0 && culled(mesh_at(i), record.centre, radius))) continue;
            const AreaLeaves leaves(area.leaves.data() + gathered.first, gathered.count);
            gather_mesh_candidates(set, i, *model, record, &leaves);
        }
    } else {
        const Box3 query = box_of(record.centre, record.target);
        for (std::int32_t i : broad_candidates(query, radius)) {
            GoMesh& mesh = mesh_at(i);
            const CollisionModel* model = mesh_set(mesh, set);
            if (!model || (i > 0 && culled(mesh, record.centre, radius)) || !reachable(i, set, query, radius))
                continue;
            gather_mesh_candidates(set, i, *model, record, nullptr);
        }
    }
    for (const CopyRange& range : candidates.copy_ranges)
        candidates.lists.push_back({candidates.pointers.data() + range.first, range.count});
    g_coll_work_list.assign(candidates.lists.begin(), candidates.lists.end());
}

// One sweep in world space through the triangles of every mesh at once, so a corner made by two
// meshes holds the sphere as a corner of one mesh does.
bool hit_sphere_meshes(HitSet set, HitSphere& record)
{
    gather_sphere_candidates(set, record);
    coll_sphere_set_world(record.target, record.centre, record);
    record.resolved = record.target;
    if (!g_coll_work_list.empty()) {
        Vec3 position{};
        Vec3 motion{};
        coll_sweep_ellipsoid(position, motion, record.working, vec3_from_d3dx(record.radii));
        if (!reached(record.working, position)) record.resolved = vec3_to_d3dx(position);
    }
    record.correction = record.resolved - record.target;
    return record.correction == D3DXVECTOR3(0, 0, 0);
}

} // namespace

void hit_segment_query_init(const D3DXVECTOR3& start, const D3DXVECTOR3& delta, HitSegment& record)
{
    hit_segment_init_simple(start, start + delta, record);
}

void hit_segment_init_simple(const D3DXVECTOR3& start, const D3DXVECTOR3& end, HitSegment& record)
{
    record = HitSegment{};
    coll_record_set_world(end, start, record);
    record.world_start = start;
    record.world_end = end;
    record.hit_point = start;
}

void hit_sphere_init(const D3DXVECTOR3& centre, const D3DXVECTOR3& target, float radius, HitSphere& record)
{
    record = HitSphere{};
    coll_sphere_set_world(target, centre, record);
    record.radii = {radius, radius, radius};
    record.centre = centre;
    record.target = target;
    record.resolved = target;
}

bool hit_segment_meshes_a(HitSegment& record)
{
    return hit_segment_meshes(HitSet::A, record);
}

bool hit_segment_meshes_b(HitSegment& record)
{
    return hit_segment_meshes(HitSet::B, record);
}

bool hit_segment_meshes_c(HitSegment& record)
{
    return hit_segment_meshes(HitSet::C, record);
}

bool hit_segment_blocked_c(HitSegment& record)
{
    bool blocked = false;
    for_each_segment_mesh(HitSet::C, record, [&](std::int32_t, const GoMesh&) {
        blocked = coll_segment_any_hit(record.working);
        return blocked;
    });
    return blocked;
}

bool hit_sphere_meshes_a(HitSphere& record)
{
    return hit_sphere_meshes(HitSet::A, record);
}

bool hit_sphere_meshes_c(HitSphere& record)
{
    return hit_sphere_meshes(HitSet::C, record);
}

void hit_sweep_area_begin_c(const D3DXVECTOR3& centre, float reach, float radius)
{
    SweepArea& area = g_sweep_area;
    area.meshes.clear();
    area.leaves.clear();
    area.set = HitSet::C;
    area.centre = centre;
    area.reach = reach;
    area.radius = radius;
    area.active = g_hit_broad_phase && std::isfinite(reach) && std::isfinite(radius) && finite_point(centre);
    if (area.active) gather_area(area);
}

void hit_sweep_area_end()
{
    g_sweep_area.active = false;
}

bool hit_probe_may_reach(GoMesh& mesh, const HitProbe& probe)
{
    if (!g_hit_broad_phase) return true;
    const MeshSetBounds& bounds = current_bounds(mesh, HitSet::A);
    if (!bounds.has_root) return false;
    if (!bounds.usable) return true;
    // The probe grows the mesh-space boxes by its radius, three radii below: along world axis k
    // that reaches as far as three radii times sum_i |M_ik|.
    const D3DXMATRIX& m = mesh.combined;
    const Box3 query = box_of(probe.segment.world_start, probe.segment.world_end);
    const Box3& world = bounds.world;
    auto grow = [&](int k) {
        return 3.0f * probe.radius * (std::fabs(m(0, k)) + std::fabs(m(1, k)) + std::fabs(m(2, k)));
    };
    return !apart(query.min.x, query.max.x, world.min.x, world.max.x, grow(0)) &&
           !apart(query.min.y, query.max.y, world.min.y, world.max.y, grow(1)) &&
           !apart(query.min.z, query.max.z, world.min.z, world.max.z, grow(2));
}

std::uint64_t hit_meshes_generation()
{
    // Each count only grows: their sum changes whenever one of them does.
    return g_bounds_generation + coll_model_generation() + g_pool_mesh.changes;
}

void hit_mesh_bounds_renew(GoMesh& mesh)
{
    ++g_bounds_generation;
    for (HitSet set : {HitSet::A, HitSet::B, HitSet::C})
        renew_set_bounds(mesh, set_model(mesh, set).tree.root, mesh.collision_bounds[static_cast<int>(set)]);
}

void hit_segment_to_mesh(const GoMesh& mesh, HitSegment& segment)
{
    if (mesh.identity)
        coll_record_set_world(segment.world_end, segment.world_start, segment);
    else
        coll_record_to_mesh_space(segment.world_start, segment, segment.world_end, mesh.combined_inverse);
}

void coll_record_to_mesh_space(const D3DXVECTOR3& world_start, HitSegment& record,
                               const D3DXVECTOR3& world_end, const D3DXMATRIX& inverse)
{
    coll_record_set_world(transform_point(world_end, inverse), transform_point(world_start, inverse), record);
}

void coll_record_set_world(const D3DXVECTOR3& world_end, const D3DXVECTOR3& world_start, HitSegment& record)
{
    coll_sweep_set(record.working, vec3_from_d3dx(world_start), vec3_from_d3dx(world_end - world_start));
}

void coll_sphere_to_mesh_space(const D3DXVECTOR3& centre, HitSphere& record, const D3DXVECTOR3& target,
                               const D3DXMATRIX& inverse)
{
    coll_sphere_set_world(transform_point(target, inverse), transform_point(centre, inverse), record);
}

void coll_sphere_set_world(const D3DXVECTOR3& target, const D3DXVECTOR3& centre, HitSphere& record)
{
    coll_sweep_set(record.working, vec3_from_d3dx(centre), vec3_from_d3dx(target - centre));
}

void coll_sphere_result_to_world(HitSphere& record, const D3DXMATRIX& world)
{
    const D3DXVECTOR3 resolved = transform_point(record.resolved, world);
    record.correction = transform_point(record.resolved + record.correction, world) - resolved;
    record.resolved = resolved;
}

void coll_segment_result_to_world(HitSegment& record, const D3DXMATRIX& world)
{
    CollisionTriangle& triangle = record.triangle;
    triangle = *record.hit_triangle;
    triangle.a = transform_point(triangle.a, world);
    triangle.b = transform_point(triangle.b, world);
    triangle.c = transform_point(triangle.c, world);
    record.hit_point = transform_point(record.hit_point, world);
    coll_triangle_plane(triangle);
    coll_triangle_centroid(triangle);
}

void coll_triangle_plane(CollisionTriangle& triangle)
{
    const D3DXVECTOR3 a = vec3_to_d3dx(triangle.a);
    const D3DXVECTOR3 b = vec3_to_d3dx(triangle.b);
    const D3DXVECTOR3 c = vec3_to_d3dx(triangle.c);
    const D3DXVECTOR3 ab = a - b;
    const D3DXVECTOR3 bc = b - c;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &ab, &bc);
    const float length = D3DXVec3Length(&normal);
    normal = length == 0.0f ? D3DXVECTOR3(0, 1, 0) : normal / length;
    triangle.normal = vec3_from_d3dx(normal);
    triangle.cross_length = length;
    triangle.d = -D3DXVec3Dot(&normal, &c);
}

void coll_triangle_centroid(CollisionTriangle& triangle)
{
    const float third = 0.33333334f;
    triangle.centroid = {(triangle.a.x + triangle.b.x + triangle.c.x) * third,
                         (triangle.a.y + triangle.b.y + triangle.c.y) * third,
                         (triangle.a.z + triangle.b.z + triangle.c.z) * third};
}
