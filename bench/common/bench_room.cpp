// The dense room lays its props out around the actors' places, as a game places its actors on
// free ground: each cell of the places' grid (2.2 x 2.8) holds a clump of two by two props 0.7
// apart in its corner on the -x and -z side. Every place is then a crossing between clumps, clear
// of the largest turned prop with a body of radius 0.45 and about 0.1 to spare; lanes 1.4 wide
// between plain boxes run along the rows, narrowed where a turned prop juts in, and between two
// clumps of a row the gap (0.8) is narrower than a body. A walker soon meets props and slides
// along them or pushes into a gap, as actors do; a body started inside a prop would spend every
// solver pass being pushed back and forth instead.
#include "common/bench_room.h"

#include "lib/demo_room.h"
#include "lib/qco_writer.h"
#include "object/obj_manager.h"
#include "object/obj_pools.h"
#include "scenegraph/coll_sweep.h"

#include <algorithm>
#include <random>

namespace {

constexpr int PLACE_COLUMNS = 10;
constexpr float PLACE_SPACING_X = 2.2f;
constexpr float PLACE_SPACING_Z = 2.8f;
constexpr float FIRST_PLACE_X = -9.1f;
constexpr float FIRST_PLACE_Z = -8.9f;
// A clump of two by two props in each cell of the places' grid, in its corner on the -x and -z
// side, its props this far either side of the corner.
constexpr float CLUMP_OFFSET = 0.35f;
constexpr int PROP_ROWS = BENCH_ROOM_PLACES / PLACE_COLUMNS * 2;
constexpr int PROP_COLUMNS = PLACE_COLUMNS * 2;
constexpr float PROP_HALF = 0.35f;
constexpr float PROP_HEIGHT = 0.7f;
constexpr float PROP_BOUND = 1.2f;

// A box standing on y = 0 around (x, z), its top and sides facing out.
std::vector<QcoTriangle> prop_box(float x, float z)
{
    const float a = x - PROP_HALF, b = x + PROP_HALF, c = z - PROP_HALF, d = z + PROP_HALF, h = PROP_HEIGHT;
    std::vector<QcoTriangle> faces;
    for (const auto& quad : {qco_quad({a, h, c}, {a, h, d}, {b, h, d}, {b, h, c}),
                             qco_quad({a, 0, c}, {a, h, c}, {b, h, c}, {b, 0, c}),
                             qco_quad({b, 0, d}, {b, h, d}, {a, h, d}, {a, 0, d}),
                             qco_quad({a, 0, d}, {a, h, d}, {a, h, c}, {a, 0, c}),
                             qco_quad({b, 0, c}, {b, h, c}, {b, h, d}, {b, 0, d})})
        faces.insert(faces.end(), quad.begin(), quad.end());
    return faces;
}

D3DXVECTOR3 prop_place(int row, int column)
{
    const auto side = [](int i) { return i % 2 ? CLUMP_OFFSET : -CLUMP_OFFSET; };
    const D3DXVECTOR3 corner = bench_room_place(row / 2 * PLACE_COLUMNS + column / 2) -
                               D3DXVECTOR3(PLACE_SPACING_X / 2, 0.0f, PLACE_SPACING_Z / 2);
    return corner + D3DXVECTOR3(side(column), 0.0f, side(row));
}

} // namespace

D3DXVECTOR3 bench_room_place(int i)
{
    return {FIRST_PLACE_X + static_cast<float>(i % PLACE_COLUMNS) * PLACE_SPACING_X, 0.0f,
            FIRST_PLACE_Z + static_cast<float>(i / PLACE_COLUMNS) * PLACE_SPACING_Z};
}

namespace {

BenchPoolSizes g_bench_pool_sizes;

// The empty pool made again at the capacity, its class's slots as the game's table sizes them.
void resize_pool(MemPoolDesc& pool, std::int32_t capacity)
{
    if (capacity <= 0 || capacity == pool.capacity) return;
    const auto rows = obj_pool_rows();
    const auto row = std::ranges::find(rows, &pool, &ObjPoolRow::pool);
    if (row == rows.end()) return;
    mempool_destroy(pool);
    pool.capacity = capacity;
    mempool_create(pool, row->object_size);
}

} // namespace

BenchPoolSizing::BenchPoolSizing(const BenchPoolSizes& sizes) : m_saved(g_bench_pool_sizes)
{
    g_bench_pool_sizes = sizes;
}

BenchPoolSizing::~BenchPoolSizing()
{
    g_bench_pool_sizes = m_saved;
}

BenchPools::BenchPools()
{
    obj_create_pools();
    resize_pool(g_pool_actor, g_bench_pool_sizes.actors);
    resize_pool(g_pool_particle, g_bench_pool_sizes.particles);
    resize_pool(g_pool_effect, g_bench_pool_sizes.effects);
    coll_alloc_work();
}

BenchPools::~BenchPools()
{
    obj_destroy_all();
    obj_destroy_pools();
}

void bench_kill_all(std::initializer_list<const MemPoolDesc*> pools)
{
    for (const MemPoolDesc* pool : pools)
        for (std::int32_t i = 0; i < pool->count; ++i)
            go_kill(*static_cast<GoBase*>(pool->active[i]));
    // What a killed object held (a shot its body effect) goes in the second pass, once let go of.
    obj_sweep_dead();
    obj_sweep_dead();
}

BenchRoom::BenchRoom(bool props, std::string_view sets, bool room) : m_sets(sets)
{
    m_bounds.meshes.resize(1);
    m_bounds.meshes[0].radius = PROP_BOUND;
    if (room) add_room_copy(D3DXVECTOR3(0, 0, 0), 1.0f);

    std::mt19937 random(19);
    if (props) {
        const std::vector<std::uint8_t> centred = qco_bytes(qco_image(prop_box(0.0f, 0.0f)));
        std::uniform_real_distribution<float> turn(0.0f, 6.2831853f), size(0.8f, 1.5f);
        for (int row = 0; row < PROP_ROWS; ++row) {
            for (int column = 0; column < PROP_COLUMNS; ++column) {
                const D3DXVECTOR3 at = prop_place(row, column);
                if ((row + column) % 2 == 0)
                    add_mesh(qco_bytes(qco_image(prop_box(at.x, at.z))), at, 0.0f, 1.0f);
                else
                    add_mesh(centred, at, turn(random), size(random));
                m_props.push_back(at);
            }
        }
    }

    std::uniform_real_distribution<float> inside(-11.5f, 11.5f), height(0.2f, 2.5f), step(-0.3f, 0.3f);
    for (std::size_t i = 0; i < BENCH_ROOM_SAMPLES; ++i) {
        m_points.push_back({inside(random), height(random), inside(random)});
        m_steps.push_back({step(random), step(random) - 0.1f, step(random)});
    }
}

BenchRoom::~BenchRoom()
{
    for (std::int32_t i = 0; i < g_pool_mesh.count; ++i) {
        GoMesh& mesh = *static_cast<GoMesh*>(g_pool_mesh.active[i]);
        if (mesh.model == &m_bounds) mesh.model = nullptr;
    }
}

GoMesh* BenchRoom::add_room_copy(const D3DXVECTOR3& at, float scale)
{
    GoMesh* room = add_mesh(qco_bytes(qco_image(demo_room_collision())), at, 0.0f, scale);
    if (!room) return nullptr;
    room->model = nullptr;
    // The room is built about its middle: moved to the point at its own scale too, where add_mesh
    // takes the geometry for one built in place and leaves it at the origin.
    D3DXMatrixTranslation(&room->world, at.x, at.y, at.z);
    room->UpdateWorldMatrix();
    return room;
}

GoMesh* BenchRoom::add_mesh(const std::vector<std::uint8_t>& collision, const D3DXVECTOR3& at, float yaw,
                            float scale)
{
    return place_mesh(collision, m_sets, at, yaw, scale);
}

GoMesh* BenchRoom::add_pool(const D3DXVECTOR3& centre, float half)
{
    const float a = centre.x - half, b = centre.x + half, c = centre.z - half, d = centre.z + half,
                h = centre.y;
    const std::vector<QcoTriangle> surface = qco_quad({a, h, c}, {a, h, d}, {b, h, d}, {b, h, c});
    GoMesh* pool = place_mesh(qco_bytes(qco_image(surface)), "B", D3DXVECTOR3(0, 0, 0), 0.0f, 1.0f);
    if (pool) pool->model = nullptr;
    return pool;
}

GoMesh* BenchRoom::place_mesh(const std::vector<std::uint8_t>& collision, std::string_view sets,
                              const D3DXVECTOR3& at, float yaw, float scale)
{
    GoMesh* mesh = obj_create<GoMesh>(g_pool_mesh);
    if (!mesh) return nullptr;
    for (char set : sets) {
        coll_model_parse(mesh_collision_set(*mesh, set - 'A'), collision);
        mesh_collision_present(*mesh, set - 'A') = 1;
    }
    mesh->enabled = 1;
    mesh->model = &m_bounds;
    // A mesh the game's tick walks poses its model's nodes, which have none here.
    model_instance_init(mesh->anim_instance, m_bounds, 0);
    mesh->position = at;
    if (yaw != 0.0f || scale != 1.0f) {
        D3DXMATRIX scaling;
        D3DXMATRIX spin;
        D3DXMatrixScaling(&scaling, scale, scale, scale);
        D3DXMatrixRotationY(&spin, yaw);
        mesh->rotation = scaling * spin;
        D3DXMatrixTranslation(&mesh->world, at.x, at.y, at.z);
    }
    mesh->UpdateWorldMatrix();
    return mesh;
}
