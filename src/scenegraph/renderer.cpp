/*
 * Builds and drives the frame's drawing state: start-up allocates the render-queue rows and the
 * world-space triangle batches and lays out the full-screen quad and distortion-grid templates
 * from the back-buffer size; device creation then makes the dynamic and static buffers, depth
 * surfaces and render-target textures, and release drops them before a reset. Each frame,
 * renderer_reset_frame_state empties the batches and rows, renderer_begin_frame picks and clears
 * the target, and renderer_draw_frame walks the queue rows, inserting the triangle batches and the
 * screen passes at their fixed rows. The screen passes read the screen texture that the frame may
 * have been drawn into and composite it onto the back buffer. The 2-D helpers scale coordinates
 * from the 640x480 virtual screen using the scale computed from the present parameters.
 */
#include "scenegraph/renderer.h"

#include "core/errors.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/d3d_shader.h"
#include "lowlv/d3d/renderer_frame.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

TriangleBatch g_tri_batches[TRI_BATCH_COUNT];
RendererHook g_renderer_before_batches = nullptr;
RendererHook g_renderer_after_batches = nullptr;
ScreenVertex g_screen_quads[2][4];
GridDistortion g_grid_distortion;
ScreenScale g_screen_scale;
ScreenSize g_screen_size;
TextureSize g_screen_texture_size;
RendererSurfaces g_renderer_surfaces;
// Each frame's drawing starts on the back buffer; renderer_select_target records every change here
// so renderer_restore_target can return to it.
RenderTargetId g_render_target = RT_BACK_BUFFER;

namespace {

// The round shadows' batch (3) holds a crowded room: every actor's shadow projects onto the
// ground and the props about it, nearly 200 triangles each for 80 actors among clumps of props.
constexpr std::uint32_t ROUND_SHADOW_VERTICES = 49152;
// Vertex counts per batch, indexed by batch number; create_batches divides each by 3 for the
// triangle capacity, so batch 0 holds 1024 triangles.
constexpr std::uint32_t BATCH_VERTEX_CAPACITIES[TRI_BATCH_COUNT] = {
    3072, 4096, 8192, ROUND_SHADOW_VERTICES, 4096, 2048, 2048, 2048, 2048, 4096, 4096};
constexpr int TRI_BATCH_ROUND_SHADOWS = 3;
constexpr int TRI_BATCH_SHADOW_DECALS = 4;
constexpr int TRI_BATCH_DECALS = 10;

// The second colour operation ADD, which model drawing uses for the cover texture.
constexpr std::uint32_t COVER_MODEL_BITS = 0x50000000;

constexpr D3DCOLOR OPAQUE_WHITE = 0xFFFFFFFF;
constexpr D3DCOLOR ZOOM_CENTRE_COLOR = 0x0FFFFFFF;
constexpr MaterialFlags MATERIAL_SCREEN_COPY = 0x1;
constexpr MaterialFlags MATERIAL_SCREEN_BLEND = 0x1041;
constexpr MaterialFlags MATERIAL_ZOOM = 0x5041;

// Layer k's four corners walked round the quad, with the degenerate joins to the next layer.
constexpr std::uint16_t ZOOM_FAN_INDICES[] = {0, 1, 2,  4,  3,  1, 0, 5,  6,  8,  7,  5,
                                              0, 9, 10, 12, 11, 9, 0, 13, 14, 16, 15, 13};
// A fan of 4n triangles reads 4n + 2 indices, so the list covers five layers of the eight the
// game may ask for.
constexpr UINT ZOOM_LAYERS_MAX = (std::size(ZOOM_FAN_INDICES) - 2) / 4;

// Copied whole into g_grid_distortion.phases by build_grid, one entry per grid vertex in the
// strip's order for each of the two tables.
constexpr std::int32_t GRID_PHASES[2][GRID_VERTEX_COUNT] = {
    {0,   120, 60,  360, 240, 180, 120, 60,  360, 240, 180, 0,   0,   180, 240, 360, 60,  120,
     180, 240, 360, 60,  120, 0,   0,   120, 60,  360, 240, 180, 120, 60,  360, 240, 180, 0},
    {360, 240, 180, 0,   120, 60,  360, 240, 180, 0, 120, 60, 60,  120, 0,   180, 240, 360,
     60,  120, 0,   180, 240, 360, 360, 240, 180, 0, 120, 60, 360, 240, 180, 0,   120, 60},
};

// Each text is the step passed to check; raise_device_failure appends the HRESULT's own text after
// it.
constexpr const char* TEXT_VERTEX_BUFFER = "Failed to create vertex buffer.\r\nVRAM may be insufficient.";
constexpr const char* TEXT_INDEX_BUFFER = "Failed to create index buffer.\r\nVRAM may be insufficient.";
constexpr const char* TEXT_BACK_BUFFER = "Failed to get backbuffer.";
constexpr const char* TEXT_DEPTH_BUFFER = "Failed to get Z buffer.";
constexpr const char* TEXT_DEPTH_TARGET =
    "Failed to create Z buffer rendering target.\r\nVRAM may be insufficient.";
constexpr const char* TEXT_RENDER_TEXTURE =
    "Failed to create render target texture.\r\nVRAM may be insufficient.";

// ---- Start-up ------------------------------------------------------------------------------------
bool create_batches()
{
    for (int i = 0; i < TRI_BATCH_COUNT; ++i) {
        TriangleBatch& batch = g_tri_batches[i];
        // Assigning an empty batch frees any array left from an earlier start-up before allocating
        // again.
        batch = {};
        batch.vertices.reset(new (std::nothrow) BatchVertex[BATCH_VERTEX_CAPACITIES[i]]);
        // An allocation failure stops here; the batches already allocated stay until
        // renderer_shutdown frees them.
        if (!batch.vertices) return false;
        batch.capacity = BATCH_VERTEX_CAPACITIES[i] / 3;
        batch.material = TRI_BATCH_GROUND_MATERIAL;
    }
    for (int shadows : {TRI_BATCH_ROUND_SHADOWS, TRI_BATCH_SHADOW_DECALS, TRI_BATCH_DECALS})
        g_tri_batches[shadows].material = TRI_BATCH_DECAL_MATERIAL;
    // Only the first unlit batch gets the additive bit on top of the ground material.
    g_tri_batches[TRI_BATCH_UNLIT].material |= MAT_ADDITIVE;
    return true;
}

ScreenVertex screen_vertex(float x, float y, float u, float v)
{
    return {x, y, 0.0f, 1.0f, OPAQUE_WHITE, u, v};
}

void build_screen_quads()
{
    // The -0.5 offsets put texel centres on pixel centres for pre-transformed vertices. The u and
    // v limits are the share of the power-of-two texture the screen covers: 800x600 in a 1024x1024
    // texture gives u 0.78125 and v 0.5859375.
    float w = static_cast<float>(g_screen_size.width), h = static_cast<float>(g_screen_size.height);
    float u = w / static_cast<float>(g_screen_texture_size.width);
    float v = h / static_cast<float>(g_screen_texture_size.height);
    const ScreenVertex quad[4] = {
        screen_vertex(-0.5f, -0.5f, 0.0f, 0.0f), screen_vertex(-0.5f, h - 0.5f, 0.0f, v),
        screen_vertex(w - 0.5f, -0.5f, u, 0.0f), screen_vertex(w - 0.5f, h - 0.5f, u, v)};
    // Both template copies start identical; the zoom pass reads copy SCREEN_QUAD_ZOOM as its
    // source corners.
    for (ScreenVertex(&copy)[4] : g_screen_quads)
        std::copy(std::begin(quad), std::end(quad), copy);
}

// Three columns of five rows in one strip: down the first column, up the second, down the
// third. The nudged first vertices of the second and third columns keep the joins from
// collapsing onto the previous column's last edge.
void build_grid()
{
    float w = static_cast<float>(g_screen_size.width), h = static_cast<float>(g_screen_size.height);
    // Six rows of vertices bound five rows of cells; at 640 wide a column is 639.5 * 0.33334,
    // about 213.17 pixels, so column 3 lands near w - 0.5.
    float column = (w - 0.5f) * 0.33334f, row = (h - 0.5f) * 0.2f;
    float du = 0.33334f * w / static_cast<float>(g_screen_texture_size.width);
    float dv = 0.2f * h / static_cast<float>(g_screen_texture_size.height);
    ScreenVertex* out = g_grid_distortion.vertices;
    auto put = [&](int c, int r, float y) {
        float x = c == 0 ? -0.5f : static_cast<float>(c) * column;
        *out++ = screen_vertex(x, y, static_cast<float>(c) * du, static_cast<float>(r) * dv);
    };
    // Three passes of 12 vertices each fill all 36 vertices, and a strip of 36 vertices gives the
    // 34 triangles drawn by draw_grid.
    for (int r = 0; r <= 5; ++r) {
        float y = r == 0 ? -0.5f : static_cast<float>(r) * row;
        put(0, r, y);
        put(1, r, y);
    }
    for (int r = 5; r >= 0; --r) {
        float y = static_cast<float>(r) * row;
        put(1, r, r == 5 ? y - 0.01f : y);
        put(2, r, y);
    }
    for (int r = 0; r <= 5; ++r) {
        float y = static_cast<float>(r) * row;
        put(2, r, r == 0 ? 0.01f : y);
        put(3, r, y);
    }
    // The rest copy keeps the undistorted positions that the game tick displaces from each frame.
    std::copy(std::begin(g_grid_distortion.vertices), std::end(g_grid_distortion.vertices),
              g_grid_distortion.rest);
    std::memcpy(g_grid_distortion.phases, GRID_PHASES, sizeof GRID_PHASES);
}

// ---- Device objects -----------------------------------------------------------------------------
[[noreturn]] void raise_device_failure(const char* step, HRESULT result)
{
    char text[ERR_DETAIL_SIZE];
    // snprintf returns the untruncated length, so used is clamped to the buffer end and a negative
    // result counts as zero before the HRESULT text is appended.
    int length = std::snprintf(text, sizeof text, "%s", step);
    std::size_t used = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), sizeof text - 1);
    err_hresult_text(result, nullptr, text + used, sizeof text - used);
    // Never returns; every failing check ends the device-object creation here.
    err_raise(text, "renderer", RENDERER_LINE_DEVICE_OBJECTS);
}

void check(HRESULT result, const char* step)
{
    if (FAILED(result)) raise_device_failure(step, result);
}

// A failed call leaves no stale pointer for the release.
template <typename Object> void check_created(HRESULT result, Object*& object, const char* step)
{
    // release() later skips a null pointer, so the failed slot is never released.
    if (FAILED(result)) object = nullptr;
    check(result, step);
}

using IndexPattern = std::uint16_t (*)(UINT i);

void create_static_index_buffer(RendererIndexBuffer which, IndexPattern pattern)
{
    DynamicBuffer& buffer = g_renderer_ibs[which];
    UINT capacity = g_renderer_ib_capacities[which];
    // Created as static (false) and filled once with pattern(i) for every index of its capacity.
    check(renderer_create_index_buffer(buffer, capacity, false), TEXT_INDEX_BUFFER);
    BYTE* data = nullptr;
    check(buffer.indices->Lock(0, 0, &data, 0), TEXT_INDEX_BUFFER);
    auto* indices = reinterpret_cast<std::uint16_t*>(data);
    for (UINT i = 0; i < capacity; ++i)
        indices[i] = pattern(i);
    buffer.indices->Unlock();
}

void create_index_buffers()
{
    // The mesh index buffer is created dynamic and left unfilled here.
    check(renderer_create_index_buffer(g_renderer_ibs[RIB_MESH], g_renderer_ib_capacities[RIB_MESH], true),
          TEXT_INDEX_BUFFER);
    create_static_index_buffer(RIB_SEQUENTIAL, [](UINT i) { return static_cast<std::uint16_t>(i); });
    create_static_index_buffer(RIB_QUADS, [](UINT i) {
        constexpr UINT corners[6] = {0, 1, 2, 2, 1, 3};
        // Two triangles per quad sharing the 1-2 edge: indices 6 to 11 read vertices 4, 5, 6, 6,
        // 5, 7.
        return static_cast<std::uint16_t>(i / 6 * 4 + corners[i % 6]);
    });
    create_static_index_buffer(RIB_ZOOM_FAN, [](UINT i) {
        // Entries past the fan list are padded with 0; draw_zoom never reads past 4 *
        // ZOOM_LAYERS_MAX + 2 indices.
        return i < std::size(ZOOM_FAN_INDICES) ? ZOOM_FAN_INDICES[i] : std::uint16_t{0};
    });
}

void create_render_texture(TextureSize size, D3DFORMAT format, IDirect3DTexture8*& texture,
                           IDirect3DSurface8*& surface)
{
    // One mip level in the default pool, which is why these are released before each device reset
    // along with the other device objects.
    check_created(g_d3d_device->CreateTexture(size.width, size.height, 1, D3DUSAGE_RENDERTARGET, format,
                                              D3DPOOL_DEFAULT, &texture),
                  texture, TEXT_RENDER_TEXTURE);
    // The surface holds its own reference, so the texture and its surface are released separately.
    check_created(texture->GetSurfaceLevel(0, &surface), surface, TEXT_RENDER_TEXTURE);
}

template <typename Object> void release(Object*& object)
{
    if (object) object->Release();
    // Nulling after release lets renderer_release_device_objects run again without a second
    // Release.
    object = nullptr;
}

// ---- Passes ---------------------------------------------------------------------------------------
// A batch larger than the batch buffer goes in pieces of what the buffer holds.
void draw_batch(const TriangleBatch& batch, DynamicBuffer& buffer)
{
    // Triangles written past capacity are not drawn; an empty batch sets no texture or material.
    const UINT triangles = std::min(batch.count, batch.capacity);
    if (triangles == 0) return;
    d3d_set_texture_cached(0, batch.texture);
    // The material state is only reapplied when it differs from the device's current material.
    if (batch.material != g_current_material) renderer_set_material_state(batch.material);
    // With a buffer of 3000 vertices a piece is 1000 triangles, so 2500 triangles go as 1000, 1000
    // and 500, each appended where the buffer's free space starts.
    const UINT piece_most = buffer.capacity / 3;
    for (UINT done = 0; done < triangles;) {
        const UINT piece = std::min(triangles - done, piece_most);
        UINT start = 0;
        void* out = renderer_vb_lock_append(buffer, 3 * piece, start);
        // A failed lock drops the rest of this batch for the frame.
        if (!out) return;
        std::memcpy(out, &batch.vertices[std::size_t{3} * done],
                    std::size_t{3} * piece * sizeof(BatchVertex));
        renderer_buffer_unlock(buffer);
        d3d_draw_primitive(D3DPT_TRIANGLELIST, start, piece);
        done += piece;
    }
}

// What the device holds now: the passes put these back when they are done.
DWORD current_render_state(D3DRENDERSTATETYPE state)
{
    DWORD value = 0;
    // If the query fails the value reads as 0.
    g_d3d_device->GetRenderState(state, &value);
    return value;
}

DWORD current_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    DWORD value = 0;
    g_d3d_device->GetTextureStageState(stage, type, &value);
    return value;
}

constexpr D3DTEXTURESTAGESTATETYPE PASS_FILTERS[3] = {D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER};
constexpr DWORD PASS_FILTER_VALUES[3] = {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT};

struct PassStateSave {
    DWORD multisample;
    DWORD filters[3];
};

// Turns off multisampling and sets linear min and mag with point mip filtering on stage 0 for the
// screen passes, and returns the device's previous values; end_screen_passes must receive that
// save so later drawing sees the old states.
PassStateSave begin_screen_passes()
{
    // Stage 1 is unbound so only the screen texture on stage 0 is sampled.
    d3d_set_texture_cached(1, nullptr);
    PassStateSave save{current_render_state(D3DRS_MULTISAMPLEANTIALIAS), {}};
    d3d_set_render_state_cached(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
    for (int i = 0; i < 3; ++i) {
        save.filters[i] = current_stage_state(0, PASS_FILTERS[i]);
        d3d_set_stage_state_cached(0, PASS_FILTERS[i], PASS_FILTER_VALUES[i]);
    }
    return save;
}

void end_screen_passes(const PassStateSave& save)
{
    d3d_set_render_state_cached(D3DRS_MULTISAMPLEANTIALIAS, save.multisample);
    for (int i = 0; i < 3; ++i)
        d3d_set_stage_state_cached(0, PASS_FILTERS[i], save.filters[i]);
}

void set_screen_pass(MaterialFlags material, DWORD texture_factor)
{
    if (material != g_current_material) renderer_set_material_state(material);
    // The texture factor carries the pass's alpha into the blend.
    d3d_set_render_state_cached(D3DRS_TEXTUREFACTOR, texture_factor);
    d3d_set_texture_cached(0, g_renderer_surfaces.screen_texture);
}

void draw_strip(DynamicBuffer& buffer, const ScreenVertex* vertices, UINT count)
{
    UINT start = 0;
    if (!renderer_vb_upload(count, buffer, vertices, start)) return;
    // A strip of count vertices draws count - 2 triangles, so count must be at least 3.
    d3d_draw_primitive(D3DPT_TRIANGLESTRIP, start, count - 2);
}

// Layer k scales the screen corners by 1 + k step about the centre; all layers fan out from one
// centre vertex.
void draw_zoom(DynamicBuffer& buffer)
{
    const FrameEffects& fx = g_frame_effects;
    set_screen_pass(MATERIAL_ZOOM, renderer_alpha_factor(fx.zoom_alpha));
    // Layers beyond what the fan index list covers are ignored.
    UINT layers = std::min(fx.zoom_layers, ZOOM_LAYERS_MAX);
    const D3DXVECTOR2& centre = fx.zoom_centre;
    ScreenVertex fan[1 + 4 * ZOOM_LAYERS_MAX];
    // The centre vertex samples the screen texture at its own position, so the texture is not
    // stretched there.
    fan[0] = {centre.x,
              centre.y,
              0.0f,
              1.0f,
              ZOOM_CENTRE_COLOR,
              centre.x / static_cast<float>(g_screen_texture_size.width),
              centre.y / static_cast<float>(g_screen_texture_size.height)};
    for (UINT k = 1; k <= layers; ++k) {
        // Corners keep the template's u and v, so each layer shows the whole screen magnified:
        // with centre (319.5, 239.5) and step 0.02, layer 3 scales by 1.06 and the top-left corner
        // moves to 319.5 - 320 * 1.06 = -19.7.
        float scale = 1.0f + static_cast<float>(k) * fx.zoom_step;
        for (UINT corner = 0; corner < 4; ++corner) {
            ScreenVertex v = g_screen_quads[SCREEN_QUAD_ZOOM][corner];
            v.x = centre.x + (v.x - centre.x) * scale;
            v.y = centre.y + (v.y - centre.y) * scale;
            fan[4 * (k - 1) + 1 + corner] = v;
        }
    }
    // Two layers give 9 vertices and 8 triangles, which read 10 fan indices.
    UINT count = 4 * layers + 1;
    UINT start = 0;
    if (!renderer_vb_upload(count, buffer, fan, start)) return;
    // The base vertex index is the upload start, so the fixed indices address this frame's
    // vertices wherever they landed in the buffer.
    g_d3d_device->SetIndices(g_renderer_ibs[RIB_ZOOM_FAN].indices, start);
    g_d3d_device->DrawIndexedPrimitive(D3DPT_TRIANGLEFAN, 0, count, 0, 4 * layers);
}

void draw_grid(DynamicBuffer& buffer)
{
    set_screen_pass(MATERIAL_SCREEN_BLEND, renderer_alpha_factor(g_frame_effects.grid_alpha));
    UINT start = 0;
    if (!renderer_vb_upload(GRID_VERTEX_COUNT, buffer, g_grid_distortion.vertices, start)) return;
    d3d_draw_primitive(D3DPT_TRIANGLESTRIP, start, GRID_TRIANGLES);
    // Only set when the grid was actually uploaded and drawn.
    g_frame_effects.grid_drawn = true;
}

} // namespace

// ---- Start-up and shutdown ------------------------------------------------------------------------
HRESULT Renderer::Initialize(std::span<const RenderQueueRowDef, RQ_ROW_COUNT> rows)
{
    // Either allocation failing reports E_OUTOFMEMORY; the rows are created before the batches.
    if (!rq_create_rows(rows) || !create_batches()) return E_OUTOFMEMORY;
    // A game started again in the same process draws none of the last one's screen passes: a
    // zoom or blur its play state no longer runs would lay a stale frame over every new one.
    g_frame_effects = {};
    // The screen scale and sizes must be set first: the viewport transform, the quads, the grid
    // and the zoom centre below all read them.
    renderer_update_screen_scale();
    renderer_update_viewport_transform();
    build_screen_quads();
    build_grid();
    // The default zoom centre is the pixel centre of the screen: (319.5, 239.5) at 640x480.
    g_frame_effects.zoom_centre = D3DXVECTOR2(static_cast<float>(g_screen_size.width) / 2.0f - 0.5f,
                                              static_cast<float>(g_screen_size.height) / 2.0f - 0.5f);
    return S_OK;
}

void renderer_shutdown()
{
    for (TriangleBatch& batch : g_tri_batches)
        batch = {};
    rq_free_rows();
}

HRESULT renderer_init_step(SysInitContext& context)
{
    // A missing row table is rejected before any allocation.
    if (!context.params.render_queue_rows) return E_INVALIDARG;
    HRESULT result = Renderer::Initialize(
        std::span<const RenderQueueRowDef, RQ_ROW_COUNT>(context.params.render_queue_rows, RQ_ROW_COUNT));
    if (FAILED(result)) return result;
    renderer_reset_transforms();
    return S_OK;
}

void renderer_create_device_objects()
{
    // Vertex buffers first, then index buffers, then the surfaces; a failure throws and leaves
    // what was created for renderer_release_device_objects.
    for (int i = 0; i < RVB_COUNT; ++i)
        check(renderer_create_vertex_buffer(g_renderer_vbs[i], g_renderer_vb_layouts[i]), TEXT_VERTEX_BUFFER);
    create_index_buffers();

    RendererSurfaces& s = g_renderer_surfaces;
    // GetBackBuffer and GetDepthStencilSurface add references, which the release below drops.
    check_created(g_d3d_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s.back_buffer), s.back_buffer,
                  TEXT_BACK_BUFFER);
    check_created(g_d3d_device->GetDepthStencilSurface(&s.depth_buffer), s.depth_buffer, TEXT_DEPTH_BUFFER);

    TextureSize full = g_screen_texture_size;
    // At 800x600 the full targets are 1024x1024 and the pre-pass targets 512x512, each with a
    // depth surface of the same size.
    TextureSize half = {full.width / 2, full.height / 2};
    D3DFORMAT depth_format = g_device_settings.present.AutoDepthStencilFormat;
    check_created(g_d3d_device->CreateDepthStencilSurface(full.width, full.height, depth_format,
                                                          D3DMULTISAMPLE_NONE, &s.screen_depth),
                  s.screen_depth, TEXT_DEPTH_TARGET);
    check_created(g_d3d_device->CreateDepthStencilSurface(half.width, half.height, depth_format,
                                                          D3DMULTISAMPLE_NONE, &s.prepass_depth),
                  s.prepass_depth, TEXT_DEPTH_TARGET);

    D3DSURFACE_DESC back_buffer;
    s.back_buffer->GetDesc(&back_buffer);
    // The render-target textures take the back buffer's format.
    create_render_texture(full, back_buffer.Format, s.screen_texture, s.screen_surface);
    create_render_texture(half, back_buffer.Format, s.prepass_texture, s.prepass_surface);
}

void renderer_release_device_objects()
{
    for (DynamicBuffer& buffer : g_renderer_vbs)
        renderer_release_buffer(buffer);
    for (DynamicBuffer& buffer : g_renderer_ibs)
        renderer_release_buffer(buffer);
    // Also empties the queue rows and batches and resets the frame's target and effect state.
    renderer_reset_frame_state();
    RendererSurfaces& s = g_renderer_surfaces;
    // Each surface is released before the texture it came from.
    release(s.screen_surface);
    release(s.prepass_surface);
    release(s.screen_depth);
    release(s.prepass_depth);
    release(s.back_buffer);
    release(s.depth_buffer);
    release(s.screen_texture);
    release(s.prepass_texture);
}

// ---- The frame ------------------------------------------------------------------------------------
void renderer_reset_frame_state()
{
    rq_clear_rows();
    for (TriangleBatch& batch : g_tri_batches)
        batch.count = 0;
    FrameEffects& fx = g_frame_effects;
    // The pre-pass runs this frame only if it was requested; renderer_draw_frame clears the
    // request after drawing.
    fx.prepass_active = fx.prepass_request;
    fx.cover_mode = 0.0f;
    g_rq_serial = RQ_SERIAL_START;
    g_render_target = RT_BACK_BUFFER;
    fx.shadow_lighting = false;
    fx.cover_quad_bits = 0;
    fx.cover_model_bits = COVER_MODEL_BITS;
    for (PointLight& light : fx.point_lights)
        light.params[0] = light.params[1] = 0.0f;
}

void renderer_begin_frame(DWORD clear_flags)
{
    // The target must be chosen before the clear so the clear lands on it.
    renderer_select_target(g_frame_effects.screen_texture_mode ? RT_SCREEN_TEXTURE : RT_BACK_BUFFER);
    d3d_clear_black(clear_flags);
}

void renderer_select_target(RenderTargetId target)
{
    const RendererSurfaces& s = g_renderer_surfaces;
    // Recorded before the switch, so even the pre-pass target becomes the remembered target until
    // renderer_draw_prepass puts the old one back.
    g_render_target = target;
    switch (target) {
    case RT_BACK_BUFFER:
        g_d3d_device->SetRenderTarget(s.back_buffer, s.depth_buffer);
        g_d3d_device->SetViewport(&g_camera_state.viewport);
        break;
    case RT_SCREEN_TEXTURE: {
        // The frame covers the texture's top-left back-buffer-sized corner.
        const D3DVIEWPORT8 viewport = {
            0,    0,   static_cast<DWORD>(g_screen_size.width), static_cast<DWORD>(g_screen_size.height),
            0.0f, 1.0f};
        g_d3d_device->SetRenderTarget(s.screen_surface, s.screen_depth);
        g_d3d_device->SetViewport(&viewport);
        break;
    }
    // The pre-pass sets no viewport of its own here.
    case RT_PREPASS:
        g_d3d_device->SetRenderTarget(s.prepass_surface, s.prepass_depth);
        break;
    }
}

void renderer_restore_target()
{
    renderer_select_target(g_render_target);
}

void renderer_draw_frame()
{
    // Read before any row is drawn, so the copy follows the mode set when the frame began.
    bool frame_in_screen_texture = g_frame_effects.screen_texture_mode;
    if (g_frame_effects.prepass_active) renderer_draw_prepass();
    for (int row = 0; row < RQ_ROW_COUNT; ++row) {
        rq_draw_row(row, false);
        // The batches are drawn right after the world batches row and the screen passes right
        // after their row; rows after that draw over the composited frame.
        if (row == RQ_ROW_WORLD_BATCHES) renderer_draw_triangle_batches();
        if (row == RQ_ROW_SCREEN_PASSES) renderer_draw_screen_passes(frame_in_screen_texture);
    }
    g_frame_effects.screen_texture_mode = false;
    g_frame_effects.prepass_request = false;
}

void renderer_draw_prepass()
{
    RenderTargetId frame_target = g_render_target;
    renderer_select_target(RT_PREPASS);
    // Only depth is cleared; the pre-pass colour keeps what was last drawn there.
    g_d3d_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // With a multisample setting of 1 the material states leave multisampling off.
    std::uint32_t& multisample = g_device_settings.settings.multisample_type;
    std::uint32_t saved_multisample = multisample;
    // The device setting is forced for the pre-pass rows and restored afterwards, whatever the
    // rows do.
    multisample = 1;
    // prepass_active is rechecked every row, so an item that clears it ends the pre-pass at once.
    for (int row = 0; row <= RQ_ROW_PREPASS_LAST && g_frame_effects.prepass_active; ++row) {
        rq_draw_row(row, true);
        if (row == RQ_ROW_WORLD_BATCHES && g_frame_effects.prepass_active) renderer_draw_triangle_batches();
    }
    multisample = saved_multisample;
    // The remembered target was overwritten by selecting RT_PREPASS, so it is put back before
    // reselecting it.
    g_render_target = frame_target;
    renderer_restore_target();
}

void renderer_draw_triangle_batches()
{
    if (g_renderer_before_batches) g_renderer_before_batches();
    // Batches below TRI_BATCH_UNLIT use the lit batch shader; the switch happens once at that
    // batch.
    renderer_select_batch_shader(true);
    DynamicBuffer& buffer = g_renderer_vbs[RVB_BATCH];
    // All batches share the batch vertex buffer as stream 0, appending into it piece by piece.
    d3d_set_stream_source_cached(0, buffer.vertices, buffer.stride);
    for (int i = 0; i < TRI_BATCH_COUNT; ++i) {
        if (i == TRI_BATCH_UNLIT) renderer_select_batch_shader(false);
        draw_batch(g_tri_batches[i], buffer);
    }
    // The after hook runs even when every batch was empty.
    if (g_renderer_after_batches) g_renderer_after_batches();
}

void renderer_draw_screen_passes(bool frame_in_screen_texture)
{
    PassStateSave save = begin_screen_passes();
    DynamicBuffer& buffer = renderer_use_vb_rhw_tex();
    const FrameEffects& fx = g_frame_effects;
    if (frame_in_screen_texture) {
        // Switching to the back buffer first makes every later pass and row draw onto it, sampling
        // the screen texture the frame was drawn into.
        renderer_select_target(RT_BACK_BUFFER);
        set_screen_pass(MATERIAL_SCREEN_COPY, OPAQUE_WHITE);
        draw_strip(buffer, g_screen_quads[SCREEN_QUAD_COPY], 4);
    }
    // The afterimage blends the screen texture over the frame at the given alpha; without
    // screen-texture mode it samples whatever the texture last received.
    if (fx.afterimage_alpha != 0.0f) {
        set_screen_pass(MATERIAL_SCREEN_BLEND, renderer_alpha_factor(fx.afterimage_alpha));
        draw_strip(buffer, g_screen_quads[SCREEN_QUAD_COPY], 4);
    }
    if (fx.zoom_alpha != 0.0f && fx.zoom_layers != 0) draw_zoom(buffer);
    if (fx.grid_enable && fx.grid_alpha != 0.0f) draw_grid(buffer);
    end_screen_passes(save);
}

DWORD renderer_alpha_factor(float alpha)
{
    // 0.5 gives floor(128) = 128, so 0x80FFFFFF; 0.999 gives 255; zero, negative and NaN alphas
    // give 0x00FFFFFF.
    if (alpha >= 1.0f) return 0xFFFFFFFF;
    DWORD byte = alpha > 0.0f ? static_cast<DWORD>(std::floor(alpha * 256.0f)) : 0;
    return byte << 24 | 0xFFFFFF;
}

void renderer_set_identity_world_constants(const D3DXMATRIX& view_proj_t, const D3DXMATRIX& proj_t)
{
    // Each matrix takes four constant registers; the world registers are only written in cover
    // mode.
    if (g_frame_effects.cover_mode != 0.0f) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        g_d3d_device->SetVertexShaderConstant(VSC_WORLD, &identity, 4);
    }
    g_d3d_device->SetVertexShaderConstant(VSC_WORLD_VIEW, &g_camera_state.view_t, 4);
    g_d3d_device->SetVertexShaderConstant(VSC_WORLD_VIEW_PROJ, &view_proj_t, 4);
    g_d3d_device->SetVertexShaderConstant(VSC_PROJECTION, &proj_t, 4);
}

// ---- 2-D and lighting -----------------------------------------------------------------------------
void renderer_update_screen_scale()
{
    const D3DPRESENT_PARAMETERS& present = g_device_settings.present;
    UINT width = present.BackBufferWidth, height = present.BackBufferHeight;
    float w = static_cast<float>(width), h = static_cast<float>(height);
    // At 800x600: sx and sy 1.25, inverses 0.8, stretched; half size 400x300.
    g_screen_scale = {w / 640.0f, h / 480.0f, 640.0f / w, 480.0f / h, !(width == 640 && height == 480)};
    g_screen_size = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                     static_cast<std::int32_t>(width / 2), static_cast<std::int32_t>(height / 2)};
    // bit_ceil rounds each side up to a power of two, so 800x600 becomes 1024x1024.
    g_screen_texture_size = {std::bit_ceil(width), std::bit_ceil(height)};
}

void renderer_scale_point_2d(D3DXVECTOR2& point)
{
    if (!g_screen_scale.stretched) return;
    // Keeps points on the half-pixel grid: x 10 at sx 1.25 gives floor(13.125) - 0.5 = 12.5.
    point.x = std::floor((point.x + 0.5f) * g_screen_scale.sx) - 0.5f;
    point.y = std::floor((point.y + 0.5f) * g_screen_scale.sy) - 0.5f;
}

void renderer_scale_2d(void* vertices, std::size_t stride, std::size_t count)
{
    if (!g_screen_scale.stretched) return;
    auto* bytes = static_cast<std::byte*>(vertices);
    for (std::size_t i = 0; i < count; ++i, bytes += stride) {
        float xy[2];
        // memcpy reads and writes the leading x and y at any stride and alignment; the rest of
        // each vertex is untouched.
        std::memcpy(xy, bytes, sizeof xy);
        xy[0] *= g_screen_scale.sx;
        xy[1] *= g_screen_scale.sy;
        std::memcpy(bytes, xy, sizeof xy);
    }
}

void renderer_reset_light_defaults()
{
    g_scene_lighting = g_scene_lighting_defaults;
}

void renderer_color_from_argb(std::uint32_t argb, float out[4])
{
    constexpr float scale = 1.0f / 255.0f;
    // 0x80FF4000 gives r 1.0, g 64/255 (about 0.251), b 0 and a 128/255 (about 0.502).
    out[0] = static_cast<float>((argb >> 16) & 0xFF) * scale;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) * scale;
    out[2] = static_cast<float>(argb & 0xFF) * scale;
    out[3] = static_cast<float>(argb >> 24) * scale;
}
