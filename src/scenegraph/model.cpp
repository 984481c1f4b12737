/*
 * Builds a Model from a byte image and loads it as a resource. model_parse checks the header, then
 * parse_body reads ranges, materials, nodes, meshes (with their vertex and index buffers), tracks
 * and points in that fixed stream order, each section sized by header counts. Every read is
 * bounds-checked; a failed check throws ParseFailure, which model_parse catches, frees the
 * half-built model and returns as the result code. Names become pointers by linear search over
 * nodes and meshes already read, and tree links and animation ranges are validated last.
 * model_load_file then binds each material's textures, and model_free releases textures and
 * buffers and resets the Model in place.
 */
#include "scenegraph/model.h"

#include "core/bytes.h"
#include "core/errors.h"
#include "core/vfs.h"
#include "lowlv/d3d/d3d_core.h"
#include "scenegraph/data_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// On-disk layout of one node, read whole and copied field by field into ModelNode. The five names
// are fixed-width and need no terminator, since they are only ever measured with strnlen.
struct NodeImage {
    char names[5][MODEL_NAME_SIZE]; // self, first child, next sibling, parent, mesh
    std::uint8_t unread0[8];
    float local[16];
    float inverse_bind[16];
    float default_translation[3];
    float scale[3];
    float translation[3];
    float rotation[4];
    std::uint8_t unread1[12];
};
static_assert(sizeof(NodeImage) == 240);

// Fixed head of each mesh; its counts size the bone names, subsets with palettes, and the vertex
// and index buffer sections that follow, in that order.
struct MeshHeaderImage {
    float centre[3];
    float radius;
    float kept[6];
    std::uint8_t unread[24];
    std::uint32_t subset_count;
    std::uint32_t vertex_buffer_count;
    std::uint32_t index_buffer_count;
    std::uint32_t palette_size;
    std::uint32_t bones_per_vertex;
    std::uint32_t bone_count;
    char name[MODEL_NAME_SIZE];
};
static_assert(sizeof(MeshHeaderImage) == 96);

// Each subset record is followed in the stream by palette_size 32-bit palette entries of its own.
struct SubsetImage {
    std::uint32_t material;
    std::uint32_t first_triangle;
    std::uint32_t triangle_count;
    std::uint32_t lowest_vertex;
    std::uint32_t vertex_count;
    std::uint32_t palette_slot;
    std::uint8_t unread[8];
};
static_assert(sizeof(SubsetImage) == 32);

// A mesh's descriptors of one kind come as a single array before any buffer data; then, for each
// descriptor with a nonzero count, count * element_size bytes follow.
struct BufferDescImage {
    std::uint32_t buffer_slot;
    std::uint32_t count;
    std::uint32_t format; // FVF of a vertex buffer, index format of an index buffer
    std::uint32_t element_size;
    std::uint32_t unread0;
    std::uint32_t copy_slot;
    std::uint32_t centres_slot; // index buffers only
    std::uint32_t unread1;
};
static_assert(sizeof(BufferDescImage) == 32);

// Only one key layout per track is read: matrices when matrix_count is nonzero, else srt keys,
// else separate scale, rotation and translation arrays.
struct TrackImage {
    char node_name[MODEL_NAME_SIZE];
    std::uint32_t srt_count;
    std::uint32_t scale_count;
    std::uint32_t rotation_count;
    std::uint32_t translation_count;
    std::uint32_t matrix_count;
};
static_assert(sizeof(TrackImage) == 28);

struct PointImage {
    char node_name[MODEL_NAME_SIZE];
    std::uint32_t values[4];
    float weight;
    float radius;
    std::uint32_t value;
    std::uint8_t unread[16];
};
static_assert(sizeof(PointImage) == 52);

// Used to average the three vertex positions of a triangle into its centre.
constexpr float THIRD = 1.0f / 3.0f;

// Thrown inside the parser only; model_parse turns it into the result code.
struct ParseFailure {
    HRESULT result;
};

// Any failed condition abandons the whole parse with ERR_UNSUPPORTED_FORMAT.
void check(bool condition)
{
    if (!condition) throw ParseFailure{ERR_UNSUPPORTED_FORMAT};
}

template <typename T> void read(ByteReader& reader, T& out)
{
    check(reader.Read(out));
}

// The reader is asked for the bytes before the vector is resized, so a huge count from a short
// file fails instead of allocating.
template <typename T> void read_array(ByteReader& reader, std::vector<T>& out, std::uint32_t count)
{
    check(reader.Has(count, sizeof(T)));
    out.resize(count);
    if (count > 0) reader.Read(out.data(), std::size_t{count} * sizeof(T));
}

// The stored length runs to the first NUL or the full width, so a stored "arm" followed by NULs
// equals "arm" but not "ar" or "arm2".
bool name_equals(const char (&stored)[MODEL_NAME_SIZE], std::string_view name)
{
    std::size_t length = strnlen(stored, MODEL_NAME_SIZE);
    return name.size() == length && std::memcmp(stored, name.data(), length) == 0;
}

std::string_view name_of(const char (&stored)[MODEL_NAME_SIZE])
{
    return {stored, strnlen(stored, MODEL_NAME_SIZE)};
}

// Null for an empty name or one no node has.
ModelNode* resolve_node(Model& model, const char (&name)[MODEL_NAME_SIZE])
{
    return name[0] ? model_find_node(model, name_of(name)) : nullptr;
}

// Copies the 16 floats in stored order into the matrix.
D3DXMATRIX matrix_of(const float (&m)[16])
{
    D3DXMATRIX out;
    std::memcpy(&out, m, sizeof m);
    return out;
}

D3DXVECTOR3 vec3_of(const float (&v)[3])
{
    return {v[0], v[1], v[2]};
}

// Pointer links start null; link_nodes fills them once every node and mesh exists, since names can
// refer to records read later. Previous pose values are set equal to the current ones.
void read_node(ByteReader& reader, ModelNode& node)
{
    NodeImage image;
    read(reader, image);
    std::memcpy(node.name, image.names[0], MODEL_NAME_SIZE);
    std::memcpy(node.child_name, image.names[1], MODEL_NAME_SIZE);
    std::memcpy(node.sibling_name, image.names[2], MODEL_NAME_SIZE);
    std::memcpy(node.parent_name, image.names[3], MODEL_NAME_SIZE);
    std::memcpy(node.mesh_name, image.names[4], MODEL_NAME_SIZE);
    ModelPose& pose = node.pose;
    D3DXMatrixIdentity(&pose.world);
    pose.local = matrix_of(image.local);
    node.inverse_bind = matrix_of(image.inverse_bind);
    node.default_translation = vec3_of(image.default_translation);
    pose.scale = pose.prev_scale = vec3_of(image.scale);
    pose.translation = pose.prev_translation = vec3_of(image.translation);
    pose.rotation = pose.prev_rotation =
        D3DXQUATERNION(image.rotation[0], image.rotation[1], image.rotation[2], image.rotation[3]);
    D3DXQuaternionIdentity(&node.extra_rotation);
    node.extra_weight = 0.0f;
    node.child = node.sibling = node.parent = nullptr;
    node.mesh = nullptr;
}

// Write-only usage is added only when the load flag asks for it; software vertex processing also
// adds its usage flag and, through buffer_pool, the system-memory pool.
DWORD buffer_usage(const Model& model)
{
    DWORD usage = (model.load_flags & MODEL_LOAD_WRITE_ONLY) ? D3DUSAGE_WRITEONLY : 0;
    if (g_vp_software) usage |= D3DUSAGE_SOFTWAREPROCESSING;
    return usage;
}

D3DPOOL buffer_pool()
{
    return g_vp_software ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED;
}

// Locks the whole buffer and copies the bytes in; a failed lock leaves the buffer as made.
template <typename Buffer> void fill_buffer(Buffer* buffer, std::span<const std::uint8_t> bytes)
{
    BYTE* out = nullptr;
    if (FAILED(buffer->Lock(0, static_cast<UINT>(bytes.size()), &out, 0)) || !out) return;
    std::memcpy(out, bytes.data(), bytes.size());
    buffer->Unlock();
}

// Reads one buffer's data, into the kept copy when the load flag asks for one, and fills the
// buffer `create` makes from it. The data is stepped over also when there is no buffer.
template <typename Buffer, typename Create>
void load_buffer(ByteReader& reader, const BufferDescImage& desc, bool keep, std::vector<std::uint8_t>& copy,
                 Buffer*& buffer, Create create)
{
    // The size is computed in 64 bits so count * element_size cannot wrap: count 0x10000 with
    // element size 0x10000 gives 2^32, which fails the UINT32_MAX check.
    std::uint64_t size = std::uint64_t{desc.count} * desc.element_size;
    check(size <= UINT32_MAX && reader.Has(1, size));
    std::vector<std::uint8_t> scratch;
    // Without the keep flag the bytes go to a scratch vector discarded after filling, so the kept
    // copy stays empty.
    std::vector<std::uint8_t>& target = keep ? copy : scratch;
    target.resize(static_cast<std::size_t>(size));
    reader.Read(target.data(), target.size());
    // With no device the data is still read, so the reader stays positioned at the next buffer's
    // data.
    if (g_d3d_device && SUCCEEDED(create(static_cast<UINT>(size), &buffer)))
        fill_buffer(buffer, std::span(target));
}

void read_vertex_buffers(ByteReader& reader, Model& model, ModelMesh& mesh, std::uint32_t count)
{
    std::vector<BufferDescImage> descs;
    read_array(reader, descs, count);
    mesh.vertex_buffers.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const BufferDescImage& desc = descs[i];
        MeshVertexBuffer& vb = mesh.vertex_buffers[i];
        // Resetting first means a zero-count buffer keeps this state with no data read for it.
        vb = {nullptr, desc.count, desc.format, desc.element_size, {}};
        // The format also selects the vertex shader when the mesh is drawn.
        check(((desc.format & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) <= D3DDP_MAXTEXCOORD);
        if (desc.count == 0) continue;
        // A positive element size is required because it becomes the stride that vertex_position
        // steps by.
        check(desc.element_size > 0);
        load_buffer(reader, desc, model.load_flags & MODEL_LOAD_KEEP_VERTICES, vb.copy, vb.buffer,
                    [&](UINT size, IDirect3DVertexBuffer8** out) {
                        return g_d3d_device->CreateVertexBuffer(size, buffer_usage(model), desc.format,
                                                                buffer_pool(), out);
                    });
    }
}

// Reads the i-th index from the kept copy as 2 or 4 bytes; a read past its end fails the parse.
std::uint32_t index_at(const MeshIndexBuffer& ib, std::uint32_t i)
{
    const std::size_t at = std::size_t{ib.element_size} * i;
    if (ib.element_size == 2) {
        std::uint16_t v = 0;
        check(bytes_get_u16(ib.copy, at, v));
        return v;
    }
    std::uint32_t v = 0;
    check(bytes_get_u32(ib.copy, at, v));
    return v;
}

D3DXVECTOR3 vertex_position(const MeshVertexBuffer& vb, std::uint32_t index)
{
    // With stride 24 and index 5 the position floats are read at byte offsets 120, 124 and 128.
    const std::size_t at = std::size_t{index} * vb.stride;
    float p[3] = {};
    for (std::size_t k = 0; k < 3; ++k)
        check(bytes_get_f32(vb.copy, at + 4 * k, p[k]));
    return vec3_of(p);
}

// One centre per triangle from the kept copies; an index past the first vertex buffer fails.
void compute_centres(const ModelMesh& mesh, MeshIndexBuffer& ib)
{
    // Centres need both kept copies, so they stay empty unless both keep flags were given; only
    // the first vertex buffer is consulted.
    if (mesh.vertex_buffers.empty() || ib.copy.empty()) return;
    const MeshVertexBuffer& vb = mesh.vertex_buffers[0];
    if (vb.copy.empty()) return;
    check(vb.stride >= 3 * sizeof(float));
    // The division truncates: 7 indices give 2 centres and the last index is ignored.
    ib.centres.resize(ib.count / 3);
    for (std::uint32_t t = 0; t < ib.centres.size(); ++t) {
        D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
        for (std::uint32_t k = 0; k < 3; ++k) {
            std::uint32_t index = index_at(ib, 3 * t + k);
            check(index < vb.count);
            sum += vertex_position(vb, index);
        }
        ib.centres[t] = sum * THIRD;
    }
}

void read_index_buffers(ByteReader& reader, Model& model, ModelMesh& mesh, std::uint32_t count)
{
    std::vector<BufferDescImage> descs;
    read_array(reader, descs, count);
    mesh.index_buffers.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const BufferDescImage& desc = descs[i];
        MeshIndexBuffer& ib = mesh.index_buffers[i];
        ib = {nullptr, desc.count, static_cast<D3DFORMAT>(desc.format), desc.element_size, {}, {}};
        if (desc.count == 0) continue;
        check(desc.element_size == 2 || desc.element_size == 4);
        load_buffer(reader, desc, model.load_flags & MODEL_LOAD_KEEP_INDICES, ib.copy, ib.buffer,
                    [&](UINT size, IDirect3DIndexBuffer8** out) {
                        return g_d3d_device->CreateIndexBuffer(size, buffer_usage(model), ib.format,
                                                               buffer_pool(), out);
                    });
        // Vertex buffers are read before index buffers in read_mesh, so the vertex copy is already
        // present here.
        if (model.load_flags & MODEL_LOAD_CENTRES) compute_centres(mesh, ib);
    }
}

// Skinned meshes take MODEL_FORMAT_SKINNED whatever their FVF; otherwise the first vertex buffer's
// FVF picks the code, with 0 for no buffer or an FVF not listed.
std::uint32_t format_code(const ModelMesh& mesh)
{
    if (mesh.skinned()) return MODEL_FORMAT_SKINNED;
    if (mesh.vertex_buffers.empty()) return 0;
    switch (mesh.vertex_buffers[0].fvf) {
    case 0x42:
        return 1;
    case 0x142:
        return 17;
    case 0x152:
        return 73;
    case 0x1C2:
        return 3;
    case 0x1D2:
        return 26;
    default:
        return 0;
    }
}

// Subset materials, palette bone indices and triangle ranges must lie inside what the model holds.
void validate_subsets(const Model& model, const ModelMesh& mesh)
{
    // Only the first index buffer bounds the subsets: a subset starting at triangle 10 with 5
    // triangles needs at least 45 indices there.
    std::uint64_t index_count = mesh.index_buffers.empty() ? 0 : mesh.index_buffers[0].count;
    for (const MeshSubset& subset : mesh.subsets) {
        // An empty material list accepts any material number.
        check(model.materials.empty() || subset.material < model.materials.size());
        if (!mesh.index_buffers.empty())
            check(3 * (std::uint64_t{subset.first_triangle} + subset.triangle_count) <= index_count);
    }
    // A palette entry of -1 passes; every other entry must index the mesh's bones.
    for (std::int32_t bone : mesh.palettes)
        check(bone == -1 || (bone >= 0 && static_cast<std::uint32_t>(bone) < mesh.bones.size()));
}

void read_mesh(ByteReader& reader, Model& model, ModelMesh& mesh)
{
    MeshHeaderImage header;
    read(reader, header);
    mesh.centre = vec3_of(header.centre);
    mesh.radius = header.radius;
    std::memcpy(mesh.kept, header.kept, sizeof mesh.kept);
    mesh.palette_size = header.palette_size;
    mesh.bones_per_vertex = header.bones_per_vertex;
    std::memcpy(mesh.name, header.name, MODEL_NAME_SIZE);
    mesh.alpha_factor = 1.0f;
    // The bones-per-vertex range is enforced only when the mesh has bones.
    if (header.bone_count > 0)
        check(header.bones_per_vertex >= 1 && header.bones_per_vertex <= MODEL_MAX_BONES_PER_VERTEX);

    // Nodes were all read before any mesh, so each bone name is searched among every node; an
    // empty or unknown name gives a null bone.
    check(reader.Has(header.bone_count, MODEL_NAME_SIZE));
    mesh.bones.resize(header.bone_count);
    for (ModelNode*& bone : mesh.bones) {
        char name[MODEL_NAME_SIZE];
        reader.Read(name, sizeof name);
        bone = resolve_node(model, name);
    }

    check(reader.Has(header.subset_count, sizeof(SubsetImage) + 4 * std::uint64_t{header.palette_size}));
    mesh.subsets.resize(header.subset_count);
    mesh.palettes.resize(std::size_t{header.subset_count} * header.palette_size);
    for (std::uint32_t i = 0; i < header.subset_count; ++i) {
        SubsetImage image;
        reader.Read(image);
        // Each subset keeps a pointer into mesh.palettes, which is sized once before this loop so
        // the pointers stay valid as long as it is not resized.
        std::int32_t* palette = mesh.palettes.data() + std::size_t{i} * header.palette_size;
        reader.Read(palette, 4 * std::size_t{header.palette_size});
        mesh.subsets[i] = {image.material,      image.first_triangle, image.triangle_count,
                           image.lowest_vertex, image.vertex_count,   palette};
    }
    // This order matches the stream and lets compute_centres use the vertex copy.
    read_vertex_buffers(reader, model, mesh, header.vertex_buffer_count);
    read_index_buffers(reader, model, mesh, header.index_buffer_count);
    // Validation runs after both buffer kinds are read because subset ranges are checked against
    // the first index buffer.
    mesh.format = format_code(mesh);
    validate_subsets(model, mesh);
}

void read_track(ByteReader& reader, Model& model, ModelTrack& track)
{
    TrackImage image;
    read(reader, image);
    std::memcpy(track.node_name, image.node_name, MODEL_NAME_SIZE);
    track.node = resolve_node(model, image.node_name);
    // Layout is chosen by precedence, so counts of the other layouts are ignored and their data is
    // not read.
    if (image.matrix_count > 0) {
        read_array(reader, track.matrix, image.matrix_count);
    } else if (image.srt_count > 0) {
        read_array(reader, track.srt, image.srt_count);
    } else {
        read_array(reader, track.scale, image.scale_count);
        read_array(reader, track.rotation, image.rotation_count);
        read_array(reader, track.translation, image.translation_count);
    }
}

void read_point(ByteReader& reader, Model& model, ModelPoint& point)
{
    PointImage image;
    read(reader, image);
    std::memcpy(point.node_name, image.node_name, MODEL_NAME_SIZE);
    std::memcpy(point.values, image.values, sizeof point.values);
    point.weight = image.weight;
    point.radius = image.radius;
    point.value = image.value;
    point.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Nodes already exist when points are read, so the node name resolves now.
    point.node = resolve_node(model, image.node_name);
}

ModelMesh* resolve_mesh(Model& model, const char (&name)[MODEL_NAME_SIZE])
{
    return name[0] ? model_find_mesh(model, name_of(name)) : nullptr;
}

// Callers walk first children and next siblings from any node, recursing into children: each
// node may be linked to once, no chain of links may close on itself, and no child chain may run
// deeper than that recursion allows.
void check_tree_links(const Model& model)
{
    const ModelNode* first = model.nodes.data();
    auto index_of = [first](const ModelNode* node) { return static_cast<std::size_t>(node - first); };
    // Counts incoming child and sibling links; a second link to the same node fails, as when two
    // nodes name the same next sibling.
    std::vector<std::uint8_t> linked(model.nodes.size());
    for (const ModelNode& node : model.nodes)
        for (const ModelNode* target : {node.child, node.sibling})
            if (target) check(++linked[index_of(target)] == 1);
    std::vector<bool> seen(model.nodes.size());
    std::vector<std::pair<const ModelNode*, int>> pending;
    // Walks from every unlinked node with an explicit stack: a child step adds one to the depth, a
    // sibling step keeps it. Since each node has at most one incoming link, each node is pushed at
    // most once and the walk ends.
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        if (linked[i]) continue;
        pending.push_back({&model.nodes[i], 0});
        while (!pending.empty()) {
            auto [node, depth] = pending.back();
            pending.pop_back();
            // Depth counts child steps: a root is 0, its child 1, that child's child 2.
            check(depth <= MODEL_MAX_TREE_DEPTH);
            seen[index_of(node)] = true;
            if (node->child) pending.push_back({node->child, depth + 1});
            if (node->sibling) pending.push_back({node->sibling, depth});
        }
    }
    // A node no unlinked node leads to lies on a closed chain.
    check(std::find(seen.begin(), seen.end(), false) == seen.end());
}

// Runs after every mesh is read so mesh names resolve. Parent names are resolved but not checked
// by check_tree_links.
void link_nodes(Model& model)
{
    for (ModelNode& node : model.nodes) {
        node.child = resolve_node(model, node.child_name);
        node.sibling = resolve_node(model, node.sibling_name);
        node.parent = resolve_node(model, node.parent_name);
        node.mesh = resolve_mesh(model, node.mesh_name);
    }
    check_tree_links(model);
}

// Keys of the one layout the track holds.
std::size_t key_count(const ModelTrack& track)
{
    // In the split layout the three arrays may differ in length; the longest one counts.
    return std::max({track.matrix.size(), track.srt.size(), track.scale.size(), track.rotation.size(),
                     track.translation.size()});
}

// A range lies within the keys of the longest track, so that the animation's frame numbers are
// keys that exist; a range of length 0 plays one key.
void check_ranges(const Model& model)
{
    // With a longest track of 30 keys, start 25 and length 5 passes (30 <= 30) while length 6
    // fails; length 0 counts as 1, so start 29 still passes.
    std::uint64_t keys = 0;
    for (const ModelTrack& track : model.tracks)
        keys = std::max<std::uint64_t>(keys, key_count(track));
    for (const ModelRange& range : model.ranges) {
        check(std::uint64_t{range.start} + std::max(range.length, 1u) <= keys);
        // The next value must be one of the two special values or the index of an existing range.
        check(range.next == MODEL_RANGE_HOLD || range.next == MODEL_RANGE_LOOP ||
              (range.next >= 0 && static_cast<std::size_t>(range.next) < model.ranges.size()));
    }
}

void parse_body(Model& model, ByteReader& reader)
{
    const ModelHeader& header = model.header;
    read_array(reader, model.ranges, header.range_count);
    read_array(reader, model.materials, header.material_count);
    // One null texture slot per material and slot index; model_bind_textures fills them later.
    model.textures.assign(model.materials.size() * MODEL_TEXTURES, nullptr);

    check(reader.Has(header.node_count, sizeof(NodeImage)));
    model.nodes.resize(header.node_count);
    for (ModelNode& node : model.nodes)
        read_node(reader, node);

    check(reader.Has(header.mesh_count, sizeof(MeshHeaderImage)));
    model.meshes.resize(header.mesh_count);
    for (ModelMesh& mesh : model.meshes)
        read_mesh(reader, model, mesh);

    check(reader.Has(header.track_count, sizeof(TrackImage)));
    model.tracks.resize(header.track_count);
    for (ModelTrack& track : model.tracks)
        read_track(reader, model, track);

    check(reader.Has(header.point_count, sizeof(PointImage)));
    model.points.resize(header.point_count);
    for (ModelPoint& point : model.points)
        read_point(reader, model, point);

    // The lowest header flag bit marks one extra record read at the end of the stream.
    if (header.flags & 1) read(reader, model.extra);
    // Ranges are checked against tracks, and linking needs every mesh, so both run after all
    // sections are read.
    check_ranges(model);
    link_nodes(model);
    model.fade = 1.0f;
}

// Nulling the pointer makes a second release of the same field do nothing.
template <typename Buffer> void release(Buffer*& buffer)
{
    if (buffer) buffer->Release();
    buffer = nullptr;
}

// The folder of a path, up to and including its last separator.
std::string_view folder_of(std::string_view path)
{
    // Both separators count: "a/b\\c.x" gives "a/b\\", and a bare file name gives an empty folder.
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

} // namespace

HRESULT model_parse(Model& model, std::span<const std::uint8_t> data, std::uint8_t keep_mode,
                    std::uint32_t load_flags)
{
    // Freeing first means a reused Model gives back its previous buffers and textures before
    // anything new is made.
    model_free(model);
    model.keep_mode = keep_mode;
    model.load_flags = load_flags;
    ByteReader reader(data);
    if (!reader.Read(model.header)) return ERR_UNSUPPORTED_FORMAT;
    // The comparison covers four bytes, including the literal's terminating NUL. A short header, a
    // wrong magic and a wrong version each return a different code.
    if (std::memcmp(model.header.magic, "QMO", 4) != 0) return ERR_UNKNOWN_FORMAT;
    if (model.header.version != QMO_VERSION) return ERR_UNMATCHED_VERSION;
    try {
        parse_body(model, reader);
    } catch (const ParseFailure& failure) {
        // Buffers already created for the partial model are released here.
        model_free(model);
        return failure.result;
    }
    return S_OK;
}

void model_bind_textures(Model& model, std::size_t material, std::string_view folder)
{
    // The material index is not checked; callers pass one below materials.size().
    const ModelMaterial& record = model.materials[material];
    for (int slot = 0; slot < MODEL_TEXTURES; ++slot) {
        const char* stored = record.texture_names[slot];
        std::string_view name(stored, strnlen(stored, sizeof record.texture_names[slot]));
        if (name.empty()) continue;
        // A name not starting with '.' loses everything up to its last backslash, so
        // "x\\y\\wood.dds" becomes "wood.dds" and is then looked up in the model's folder.
        if (name.front() != '.') {
            std::size_t backslash = name.find_last_of('\\');
            if (backslash != std::string_view::npos) name.remove_prefix(backslash + 1);
        }
        std::string path(folder);
        path += name;
        const ResrcLoadParams params{.texture = {0, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED}};
        ResourceHandle handle = ResrcMgr::Load(path.c_str(), params, RESRC_POOL_TEXTURE, model.keep_mode);
        // A zero handle or one with any bit under RESRC_HANDLE_POOL_MASK leaves the slot null.
        if (handle == 0 || (handle & RESRC_HANDLE_POOL_MASK) != 0) continue;
        if (const ResourceRecord* texture = ResrcMgr::Get(handle))
            model.textures[material * MODEL_TEXTURES + static_cast<std::size_t>(slot)] = texture->texture();
    }
}

HRESULT model_load_file(Model& model, const char* path, std::uint8_t keep_mode, std::uint32_t load_flags)
{
    HRESULT result;
    {
        DataFile file;
        result = file.Load(path);
        if (FAILED(result)) return result;
        result = model_parse(model, file.Bytes(), keep_mode, load_flags);
        // The work block goes back before the textures, which may need it for their own unpacking.
    }
    // Textures are bound only after a successful parse.
    if (FAILED(result)) return result;
    std::string_view folder = folder_of(path);
    for (std::size_t i = 0; i < model.materials.size(); ++i)
        model_bind_textures(model, i, folder);
    return result;
}

HRESULT model_load_resource(ResourceRecord& record, const ResrcLoadParams& params)
{
    auto model = std::make_unique<Model>();
    // A packed variant named with ".z" appended is preferred whenever the file system finds it.
    std::string packed = record.name + ".z";
    const std::string& path = vfs_find(packed.c_str()) ? packed : record.name;
    HRESULT result = model_load_file(*model, path.c_str(), record.keep_mode, params.model_flags);
    // model_parse may already have freed the model; calling model_free again is harmless because
    // it leaves an empty Model.
    if (FAILED(result)) {
        model_free(*model);
        return result;
    }
    // The record takes ownership of the model; model_destroy_resource frees and deletes it.
    record.object = model.release();
    return result;
}

void model_destroy_resource(ResourceRecord& record)
{
    // A record without a model object is left as it is.
    auto* model = static_cast<Model*>(record.object);
    if (!model) return;
    model_free(*model);
    delete model;
    record.object = nullptr;
}

void model_register_loader()
{
    resrc_set_loader(RESRC_POOL_MODEL, {model_load_resource, model_destroy_resource});
}

// Textures go back through the resource manager that loaded them, and buffers are released, before
// the Model is destroyed and rebuilt empty, which also clears its flags and keep mode. Pointers
// into it, such as subset palettes and bones, become invalid.
void model_free(Model& model)
{
    for (IDirect3DTexture8* texture : model.textures)
        if (texture) ResrcMgr::Release(RESRC_POOL_TEXTURE, texture);
    for (ModelMesh& mesh : model.meshes) {
        for (MeshVertexBuffer& vb : mesh.vertex_buffers)
            release(vb.buffer);
        for (MeshIndexBuffer& ib : mesh.index_buffers)
            release(ib.buffer);
    }
    model.~Model();
    new (&model) Model{};
}

// Linear search; with duplicate names the first node wins, and link_nodes relies on it for every
// name.
ModelNode* model_find_node(Model& model, std::string_view name)
{
    auto it = std::find_if(model.nodes.begin(), model.nodes.end(),
                           [&](const ModelNode& node) { return name_equals(node.name, name); });
    return it == model.nodes.end() ? nullptr : &*it;
}

ModelMesh* model_find_mesh(Model& model, std::string_view name)
{
    auto it = std::find_if(model.meshes.begin(), model.meshes.end(),
                           [&](const ModelMesh& mesh) { return name_equals(mesh.name, name); });
    return it == model.meshes.end() ? nullptr : &*it;
}

// The world matrix is the identity set by read_node until other code updates the pose.
const D3DXMATRIX* model_find_node_matrix(Model& model, std::string_view name)
{
    const ModelNode* node = model_find_node(model, name);
    return node ? &node->pose.world : nullptr;
}

// Bounds come from the first mesh alone; a model with no meshes gives a zero sphere.
ModelBounds model_bounds(const Model& model)
{
    if (model.meshes.empty()) return {D3DXVECTOR3(), 0.0f};
    return {model.meshes[0].centre, model.meshes[0].radius};
}

// ORs the flag into every material's word, leaving its other bits as they are.
void model_set_material_flag(Model& model)
{
    for (ModelMaterial& material : model.materials)
        material.word |= MODEL_MATERIAL_FLAG;
}
