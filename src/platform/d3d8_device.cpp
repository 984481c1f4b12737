// The device of the Direct3D 8 stand-in: its state, resource creation, scenes, clears, draws,
// presents, the lost-device cycle and resets.
#include "platform/impl/d3d8_internal.h"
#include "platform/impl/win_window_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Gives the raw bits of a float, the form in which float render states such as fog end and point
// size are kept in their DWORD slots.
DWORD float_bits(float value)
{
    return std::bit_cast<DWORD>(value);
}

UINT max_levels(UINT width, UINT height)
{
    // Counts one level for the full size and one more for each halving of the larger side down to
    // 1: for 256 by 64 the loop runs eight times, giving 9 levels.
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}

UINT index_bytes(const IDirect3DIndexBuffer8& buffer)
{
    // The index size in bytes comes from the buffer's format: 4 for 32-bit indices, 2 for anything
    // else.
    return d3d8_buffer_desc(buffer).Format == D3DFMT_INDEX32 ? 4 : 2;
}

UINT stencil_bits(D3DFORMAT format)
{
    // Bits of stencil in each depth-format texel. Formats not named here have none, and Clear
    // refuses a stencil clear on them.
    switch (format) {
    case D3DFMT_D15S1:
        return 1;
    case D3DFMT_D24S8:
        return 8;
    case D3DFMT_D24X4S4:
        return 4;
    default:
        return 0;
    }
}

// What a clear does to each depth-buffer texel: the bits it keeps and the bits it sets (depth in
// the high bits, stencil in the low bits, as the formats are laid out). Worked out once a clear.
struct DepthClear {
    // All ones, so a clear with neither depth nor stencil flags leaves every texel as it was.
    std::uint64_t keep = ~std::uint64_t{0};
    std::uint64_t set = 0;
};

DepthClear depth_clear(D3DFORMAT format, DWORD flags, float z, DWORD stencil)
{
    // Depth sits in the bits above the stencil. For a 4-byte D24S8 texel d_bits is 24 and d_shift
    // is 8. A format not named here takes the whole texel as depth, with a shift of 0.
    UINT bytes = d3d8_format_bytes(format);
    UINT s_bits = stencil_bits(format);
    UINT d_bits = format == D3DFMT_D24X8 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4
                      ? 24
                      : (format == D3DFMT_D15S1 ? 15 : bytes * 8);
    UINT d_shift = bytes * 8 - d_bits;
    DepthClear clear;
    if (flags & D3DCLEAR_ZBUFFER) {
        // z is scaled to the largest depth value and rounded. With 24 bits, max is 0xFFFFFF, so z
        // = 0.5 gives 8388607.5, which rounds to 0x800000 and is placed in the top 24 bits.
        std::uint64_t max = (std::uint64_t{1} << d_bits) - 1;
        std::uint64_t depth = static_cast<std::uint64_t>(std::lround(double(z) * double(max)));
        clear.keep &= ~(max << d_shift);
        clear.set |= depth << d_shift;
    }
    // The stencil value is cut to the format's bits, so a stencil of 0x1F3 on D24S8 sets 0xF3 in
    // the low byte. A format with no stencil bits skips this and leaves keep and set untouched.
    if ((flags & D3DCLEAR_STENCIL) && s_bits) {
        std::uint64_t mask = (std::uint64_t{1} << s_bits) - 1;
        clear.keep &= ~mask;
        clear.set |= stencil & mask;
    }
    return clear;
}

template <class Word> void apply_depth_clear(std::uint8_t* texel, const DepthClear& clear)
{
    // Reads and writes go through memcpy because the texel pointer need not be aligned for Word.
    Word value;
    std::memcpy(&value, texel, sizeof value);
    value = static_cast<Word>((value & clear.keep) | clear.set);
    std::memcpy(texel, &value, sizeof value);
}

// Each texel of the area (clipped to the surface) keeps what the clear leaves of it. A row is
// copied out, changed as words and copied back: the surface's rows need not be word-aligned, and
// a copy per texel made every frame's clear of a depth buffer with stencil the device's costliest
// work.
template <class Word> void write_depth_rows(IDirect3DSurface8& surface, RECT area, const DepthClear& clear)
{
    const D3DSURFACE_DESC& desc = d3d8_surface_desc(surface);
    // Only the right and bottom edges are clipped here; clear_in_memory has already intersected
    // the area with the viewport.
    const LONG right = std::min(area.right, LONG(desc.Width));
    const LONG bottom = std::min(area.bottom, LONG(desc.Height));
    if (area.left >= right) return;
    // One row's worth of words is reused for every row, so the buffer is allocated once per area.
    std::vector<Word> words(std::size_t(right - area.left));
    const std::size_t bytes = words.size() * sizeof(Word);
    for (LONG y = area.top; y < bottom; ++y) {
        // The start of row y at the area's left edge. Rows are stepped by the surface's pitch, not
        // by the area's width.
        std::uint8_t* span = d3d8_surface_bits(surface) + std::size_t(y) * d3d8_surface_pitch(surface) +
                             std::size_t(area.left) * sizeof(Word);
        std::memcpy(words.data(), span, bytes);
        Word* word = words.data();
        // Keeps the bits the clear leaves and ors in the new depth and stencil bits, the same rule
        // apply_depth_clear uses for one texel.
        for (Word* end = word + words.size(); word != end; ++word)
            *word = static_cast<Word>((*word & clear.keep) | clear.set);
        std::memcpy(span, words.data(), bytes);
    }
}

void write_depth_texels(IDirect3DSurface8& surface, RECT area, const DepthClear& clear)
{
    // Two-byte depth formats are changed as 16-bit words and every other format as 32-bit words.
    if (d3d8_format_bytes(d3d8_surface_desc(surface).Format) == 2)
        write_depth_rows<std::uint16_t>(surface, area, clear);
    else
        write_depth_rows<std::uint32_t>(surface, area, clear);
}

// Repeats the first pixel of a run over the whole run, by doubling copies.
void repeat_first_pixel(std::uint8_t* run, std::size_t pixels, std::size_t bytes)
{
    // Each pass copies the part already filled onto the stretch after it, so the filled length
    // doubles and source and destination never overlap. For 5 pixels the passes copy 1, 2 and then
    // 1 pixel.
    for (std::size_t done = 1; done < pixels;) {
        std::size_t n = std::min(done, pixels - done);
        std::memcpy(run + done * bytes, run, n * bytes);
        done += n;
    }
}

// Writes the area's first texel with `write`, then copies it over the area; the area is clipped
// to the surface.
template <class Write> void fill_area(IDirect3DSurface8& surface, RECT area, Write write)
{
    const D3DSURFACE_DESC& desc = d3d8_surface_desc(surface);
    // Only the far edges are clipped; clear_in_memory passes areas already intersected with the
    // viewport.
    area.right = std::min(area.right, LONG(desc.Width));
    area.bottom = std::min(area.bottom, LONG(desc.Height));
    if (area.left >= area.right || area.top >= area.bottom) return;
    const std::size_t bytes = d3d8_format_bytes(desc.Format);
    const std::size_t pixels = std::size_t(area.right - area.left);
    std::uint8_t* first = d3d8_surface_bits(surface) + std::size_t(area.top) * d3d8_surface_pitch(surface) +
                          std::size_t(area.left) * bytes;
    // Only the first texel goes through the format-specific writer. Every other texel is a byte
    // copy of it, which holds because this kind of clear gives every texel of the area the same
    // bytes.
    write(first);
    repeat_first_pixel(first, pixels, bytes);
    // Each row below the first is copied whole from the finished first row, with one memcpy per
    // row.
    for (LONG y = area.top + 1; y < area.bottom; ++y)
        std::memcpy(first + std::size_t(y - area.top) * d3d8_surface_pitch(surface), first, pixels * bytes);
}

bool intersect(RECT& a, const RECT& b)
{
    // Narrows a in place to its overlap with b and reports whether anything is left. On a false
    // result the edges of a describe an empty or inverted rectangle and are of no use.
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
    return a.left < a.right && a.top < a.bottom;
}

} // namespace

UINT d3d8_fvf_stride(DWORD fvf)
{
    // The count of texture coordinate sets. More sets than the platform allows yields a stride of
    // 0, which callers treat as a format they cannot hold.
    UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > D3DDP_MAXTEXCOORD) return 0;
    UINT stride = 0;
    // Bytes of position: three floats, four when the reciprocal of w is included, and none when
    // the format has no position.
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        stride = 12;
        break;
    case D3DFVF_XYZRHW:
        stride = 16;
        break;
    case 0:
        break;
    default: // XYZ with 1 to 5 blend weights
        // XYZB1 to XYZB5 run from 6 to 14 in steps of 2, so (code - 4) / 2 is the weight count.
        // For example, XYZB2 gives 12 + 4 * 2 = 20 bytes.
        stride = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - 4) / 2);
        break;
    }
    // The normal adds three floats, the point size one float, and the diffuse and specular colours
    // one DWORD each.
    if (fvf & D3DFVF_NORMAL) stride += 12;
    if (fvf & D3DFVF_PSIZE) stride += 4;
    if (fvf & D3DFVF_DIFFUSE) stride += 4;
    if (fvf & D3DFVF_SPECULAR) stride += 4;
    for (UINT set = 0; set < sets; ++set) {
        // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        static constexpr UINT k_floats[4] = {2, 3, 4, 1};
        // For example, XYZ with DIFFUSE and one set of two floats gives 12 + 4 + 8 = 24 bytes.
        stride += 4 * k_floats[(fvf >> (16 + 2 * set)) & 3];
    }
    return stride;
}

UINT d3d8_primitive_vertices(D3DPRIMITIVETYPE type, UINT count)
{
    // Gives the vertices that count primitives read. Lists take a fixed number per primitive,
    // while strips and fans share vertices: three triangles take 5 vertices as a strip and 9 as a
    // list.
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return 2 * count;
    case D3DPT_LINESTRIP:
        return count + 1;
    case D3DPT_TRIANGLELIST:
        return 3 * count;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2;
    }
    // An unknown primitive type reads no vertices.
    return 0;
}

// ---- Life ----------------------------------------------------------------------------------------
IDirect3DDevice8::IDirect3DDevice8(IDirect3D8& d3d, UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                                   const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps)
    : m_d3d(&d3d), m_adapter(adapter), m_type(type), m_window(window), m_flags(flags), m_caps(caps),
      m_params(params), m_record(std::make_unique<D3D8DeviceRecord>()), m_state(m_record->state),
      m_counts(m_record->counts)
{
    // The device holds a reference on the object that made it for its whole life; the destructor
    // returns it last.
    d3d.AddRef();
    for (int i = 0; i < 256; ++i) {
        // Builds the identity ramp. Multiplying by 0x101 repeats the byte in both halves, so entry
        // 0 is 0 and entry 255 is 0xFFFF, which spans the full 16-bit range.
        WORD value = static_cast<WORD>(i * 0x101);
        m_state.gamma_ramp.red[i] = m_state.gamma_ramp.green[i] = m_state.gamma_ramp.blue[i] = value;
    }
}

IDirect3DDevice8::~IDirect3DDevice8()
{
    // Bindings are dropped before the implicit surfaces are deleted, so no state slot still points
    // at a deleted back buffer or depth surface.
    release_bindings();
    release_swap_chain();
    // The backend hears of each live shader before the backend itself is destroyed below.
    for (auto& shader : m_shaders)
        if (shader && m_backend) m_backend->shader_deleted(*shader);
    m_shaders.clear();
    m_backend.reset();
    m_d3d->Release();
}

ULONG IDirect3DDevice8::AddRef()
{
    return ++m_refs;
}

ULONG IDirect3DDevice8::Release()
{
    // A count that is already zero stays at zero, and nothing is deleted twice.
    if (m_refs == 0) return 0;
    // The object is deleted when the count reaches zero, so nothing may touch it after a Release
    // that returned 0.
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT IDirect3DDevice8::create_swap_chain(const D3DPRESENT_PARAMETERS& params)
{
    D3DSURFACE_DESC desc{
        params.BackBufferFormat, D3DRTYPE_SURFACE,       D3DUSAGE_RENDERTARGET,  D3DPOOL_DEFAULT, 0,
        params.MultiSampleType,  params.BackBufferWidth, params.BackBufferHeight};
    // Implicit surfaces start with no references and are not added to the tracked resources; the
    // device deletes them itself in release_swap_chain.
    auto implicit = [this](const D3DSURFACE_DESC& surface_desc) {
        auto* surface = new IDirect3DSurface8(*this, surface_desc, nullptr, 0);
        surface->m_implicit = true;
        surface->m_refs = 0;
        return surface;
    };
    m_back_buffer = implicit(desc);
    m_back_buffer->m_lockable = params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // The front buffer takes the back buffer's size and format but has no multisampling.
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_front_buffer = implicit(desc);
    // A depth surface is made only when the parameters ask for an automatic one.
    if (params.EnableAutoDepthStencil) {
        D3DSURFACE_DESC depth{
            params.AutoDepthStencilFormat, D3DRTYPE_SURFACE,       D3DUSAGE_DEPTHSTENCIL,  D3DPOOL_DEFAULT, 0,
            params.MultiSampleType,        params.BackBufferWidth, params.BackBufferHeight};
        m_auto_depth = implicit(depth);
    }
    // The default state must be set after the surfaces exist, because it binds the new back buffer
    // and depth surface as the render target and depth stencil.
    set_default_state();
    // The window mode is applied last, and its result is what this call reports.
    return apply_window_mode(params);
}

void IDirect3DDevice8::release_swap_chain()
{
    // Deletes the implicit surfaces outright, whatever their reference counts, and nulls the
    // pointers so a second call deletes nothing. Bindings to them must be dropped first.
    for (IDirect3DSurface8** surface : {&m_back_buffer, &m_front_buffer, &m_auto_depth}) {
        delete *surface;
        *surface = nullptr;
    }
}

// Full screen covers the desktop of the window's display; the host's display mode is never
// changed, the backend scales the back buffer instead.
HRESULT IDirect3DDevice8::apply_window_mode(const D3DPRESENT_PARAMETERS& params)
{
    SDL_Window* sdl = window_sdl(m_window);
    // When no SDL window lies behind the handle there is nothing to change, and the call succeeds.
    if (!sdl) return D3D_OK;
    Uint32 wanted = params.Windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Nothing is done when the window is already in the wanted mode. A failed switch reports the
    // mode as not available.
    if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) == wanted) return D3D_OK;
    return SDL_SetWindowFullscreen(sdl, wanted) == 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

void IDirect3DDevice8::set_default_state()
{
    D3DDeviceState& s = m_state;
    // The change counter moves, so the whole new state counts as different from the old.
    ++s.pipeline_changes;
    // Every render state starts at 0, and only the states whose default is not 0 are set below.
    std::fill(std::begin(s.render), std::end(s.render), 0u);
    DWORD* rs = s.render;
    // Depth testing is on by default only when the swap chain has an automatic depth surface.
    rs[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = float_bits(1.0f);
    rs[D3DRS_FOGDENSITY] = float_bits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_SOFTWAREVERTEXPROCESSING] = (m_flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
    rs[D3DRS_POINTSIZE] = float_bits(1.0f);
    rs[D3DRS_POINTSCALE_A] = float_bits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_PATCHSEGMENTS] = float_bits(1.0f);
    // The largest point size comes from the device caps and is stored as float bits, like the
    // other float states.
    rs[D3DRS_POINTSIZE_MAX] = float_bits(m_caps.MaxPointSize);
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONORDER] = D3DORDER_CUBIC;
    rs[D3DRS_NORMALORDER] = D3DORDER_LINEAR;

    for (DWORD stage = 0; stage < D3D_MAX_TEXTURE_STAGES; ++stage) {
        DWORD* ts = s.stage[stage];
        std::fill(ts, ts + D3D_STAGE_STATE_COUNT, 0u);
        // Only stage 0 is enabled: it modulates the texture by the current colour and takes alpha
        // from the texture. Every later stage is disabled.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // By default each stage reads the texture coordinate set with its own number.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    }
    // The slots are overwritten without unbinding what they held. Reset drops the old bindings
    // through release_bindings before it comes here.
    std::fill(std::begin(s.textures), std::end(s.textures), nullptr);
    std::fill(std::begin(s.streams), std::end(s.streams), D3DStreamBinding{});
    s.indices = nullptr;
    s.base_vertex = 0;
    s.vertex_shader = 0;
    std::memset(s.vs_constants, 0, sizeof s.vs_constants);
    d3d8_note_constants_written(s, 0, D3D_VS_CONSTANT_REGISTERS);
    // The viewport covers the whole back buffer, with depth running from 0 to 1.
    s.viewport = {0, 0, m_params.BackBufferWidth, m_params.BackBufferHeight, 0.0f, 1.0f};
    s.render_target = m_back_buffer;
    // The back buffer and depth surface are bound as they enter the state, matching the unbinds in
    // release_bindings.
    m_back_buffer->bind();
    s.depth_stencil = m_auto_depth;
    if (m_auto_depth) m_auto_depth->bind();
    s.in_scene = false;
}

void IDirect3DDevice8::release_bindings()
{
    D3DDeviceState& s = m_state;
    // The slot is cleared before unbind is called, so the state never points at a resource while
    // that resource is being released.
    auto drop = [](auto*& resource) {
        auto* held = resource;
        resource = nullptr;
        if (held) held->unbind();
    };
    ++s.pipeline_changes;
    // Every texture stage, every stream, the index buffer and both surfaces are dropped, and the
    // change counter moves once for all of them.
    for (auto*& texture : s.textures)
        drop(texture);
    for (D3DStreamBinding& stream : s.streams)
        drop(stream.buffer);
    drop(s.indices);
    drop(s.render_target);
    drop(s.depth_stencil);
}

void IDirect3DDevice8::track(IDirect3DResource8& resource)
{
    // The backend, when there is one, learns of each resource as it is tracked.
    m_resources.push_back(&resource);
    if (m_backend) m_backend->resource_created(resource);
}

void IDirect3DDevice8::forget(IDirect3DResource8& resource)
{
    // Removes every entry for the resource; a resource that was never tracked is ignored.
    std::erase(m_resources, &resource);
}

std::size_t IDirect3DDevice8::default_pool_holds() const
{
    // Counts default-pool resources that still have references, plus the back buffer and automatic
    // depth surface when anything holds them. Reset refuses while this is above zero. The front
    // buffer is not counted.
    std::size_t holds =
        std::count_if(m_resources.begin(), m_resources.end(), [](const IDirect3DResource8* r) {
            return r->m_pool == D3DPOOL_DEFAULT && r->m_refs > 0;
        });
    // Implicit surfaces start with no references, so a count here means someone took a reference,
    // as GetBackBuffer does, and has not released it yet.
    if (m_back_buffer && m_back_buffer->m_refs > 0) ++holds;
    if (m_auto_depth && m_auto_depth->m_refs > 0) ++holds;
    return holds;
}

D3DFORMAT IDirect3DDevice8::adapter_format() const
{
    // In a window the device works in the desktop's format, and in full screen in the back
    // buffer's. Resource format checks are made against this format.
    return m_params.Windowed ? d3d8_adapter_profile(*m_d3d, m_adapter)->desktop.Format
                             : m_params.BackBufferFormat;
}

// ---- Lost device and reset -------------------------------------------------------------------------
HRESULT IDirect3DDevice8::TestCooperativeLevel()
{
    // A queued cooperative result, when there is one, is returned as is. Only the three states the
    // device knows are kept, so any other queued code affects this one call only.
    if (std::optional<HRESULT> next = d3d8_next_cooperative()) {
        if (*next == D3D_OK || *next == D3DERR_DEVICELOST || *next == D3DERR_DEVICENOTRESET)
            m_cooperative = *next;
        return *next;
    }
    // A lost device becomes one waiting for Reset at the next check, so an application sees lost,
    // then not reset, then OK once Reset succeeds.
    if (m_cooperative == D3DERR_DEVICELOST) m_cooperative = D3DERR_DEVICENOTRESET;
    return m_cooperative;
}

HRESULT IDirect3DDevice8::Reset(D3DPRESENT_PARAMETERS* params)
{
    // Every call is counted, refused ones included.
    ++m_counts.resets;
    if (!params) return D3DERR_INVALIDCALL;
    // Reset cannot run while the device is still lost; TestCooperativeLevel has to move it on
    // first.
    if (m_cooperative == D3DERR_DEVICELOST) return D3DERR_DEVICELOST;
    // An injected failure skips the checks and the rebuild below and goes straight to the failure
    // path.
    HRESULT hr = d3d8_injected_failure(D3D8Call::Reset);
    // The checks work on a copy, and the caller's structure receives that copy only when the reset
    // succeeds.
    D3DPRESENT_PARAMETERS checked = *params;
    // Any remaining reference on a default-pool resource, the back buffer or the automatic depth
    // surface makes the reset invalid.
    if (SUCCEEDED(hr) && default_pool_holds() > 0) hr = D3DERR_INVALIDCALL;
    // A null device window in the new parameters keeps the device's current window.
    HWND window = checked.hDeviceWindow ? checked.hDeviceWindow : m_window;
    if (SUCCEEDED(hr)) hr = d3d8_check_present_parameters(*m_d3d, m_adapter, m_type, window, checked);
    if (SUCCEEDED(hr)) {
        // Bindings go before the surfaces they point at are deleted. The swap chain and default
        // state are then rebuilt from the new parameters.
        release_bindings();
        release_swap_chain();
        m_params = checked;
        hr = create_swap_chain(checked);
    }
    // The backend is reset only after the swap chain it presents from exists again.
    if (SUCCEEDED(hr) && m_backend) hr = m_backend->reset(*this, checked);
    // A failed reset leaves the device waiting for the next one.
    if (FAILED(hr)) {
        // Any failure past the null and lost checks leaves the device needing Reset, even if it
        // worked before the call.
        m_cooperative = D3DERR_DEVICENOTRESET;
        return hr;
    }
    m_cooperative = D3D_OK;
    *params = checked;
    return D3D_OK;
}

// ---- Presentation ------------------------------------------------------------------------------
HRESULT IDirect3DDevice8::Present(const RECT* source, const RECT* dest, HWND override_window,
                                  const RGNDATA* dirty)
{
    // Partial presents exist for the copy swap effects only; the stand-in offers whole frames.
    if (source || dest || dirty || (override_window && override_window != m_window))
        return D3DERR_INVALIDCALL;
    // An injected failure is returned before the lost check, so it wins even on a lost device.
    HRESULT hr = d3d8_injected_failure(D3D8Call::Present);
    if (FAILED(hr)) return hr;
    // Both the not-reset and lost states are reported here as lost.
    if (m_cooperative != D3D_OK) return D3DERR_DEVICELOST;
    // Only presents that go on to show a frame are counted.
    ++m_counts.presents;
    d3d8_seam_note_present(m_window);
    if (m_backend) return m_backend->present(m_state);
    // Without a backend, the back buffer's bytes are copied whole into the front buffer. The two
    // share size and format and differ only in multisampling.
    std::memcpy(d3d8_surface_bits(*m_front_buffer), d3d8_surface_bits(*m_back_buffer),
                d3d8_surface_desc(*m_back_buffer).Size);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    // Only mono buffers are accepted, and the index must be below the parameters' buffer count.
    if (!surface || type != D3DBACKBUFFER_TYPE_MONO || index >= m_params.BackBufferCount)
        return D3DERR_INVALIDCALL;
    // With a discarding swap chain the buffers behind the first are never seen apart: one
    // surface serves every index.
    m_back_buffer->AddRef();
    *surface = m_back_buffer;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDepthStencilSurface(IDirect3DSurface8** surface)
{
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = m_state.depth_stencil;
    // With no depth surface bound, the out pointer is left null and the result is not found.
    // Otherwise the caller gets a reference it must release.
    if (!*surface) return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetRenderTarget(IDirect3DSurface8** surface)
{
    if (!surface) return D3DERR_INVALIDCALL;
    // The caller receives a reference to the current target and must release it.
    m_state.render_target->AddRef();
    *surface = m_state.render_target;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth_stencil)
{
    // A null target keeps the current one, while a null depth surface leaves depth unbound.
    IDirect3DSurface8* new_target = target ? target : m_state.render_target;
    const D3DSURFACE_DESC& desc = d3d8_surface_desc(*new_target);
    if (!(desc.Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    // A depth surface must have depth usage and be at least as large as the target in both
    // dimensions; a larger one is allowed.
    if (depth_stencil && (!(d3d8_surface_desc(*depth_stencil).Usage & D3DUSAGE_DEPTHSTENCIL) ||
                          d3d8_surface_desc(*depth_stencil).Width < desc.Width ||
                          d3d8_surface_desc(*depth_stencil).Height < desc.Height))
        return D3DERR_INVALIDCALL;
    ++m_counts.render_targets;
    // New surfaces are bound before the old ones are unbound, so setting the current target again
    // never leaves it with no binding in between.
    new_target->bind();
    if (depth_stencil) depth_stencil->bind();
    IDirect3DSurface8* old_target = m_state.render_target;
    IDirect3DSurface8* old_depth = m_state.depth_stencil;
    ++m_state.pipeline_changes;
    m_state.render_target = new_target;
    m_state.depth_stencil = depth_stencil;
    // The viewport is reset to cover the whole target, even when the target has not changed.
    m_state.viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    if (old_target) old_target->unbind();
    if (old_depth) old_depth->unbind();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetFrontBuffer(IDirect3DSurface8* dest)
{
    // The copy is of the whole desktop, in full screen as in a window: the host's desktop keeps
    // its mode while the device shows full screen, the frame stretched over all of it.
    D3DDISPLAYMODE mode;
    m_d3d->GetAdapterDisplayMode(m_adapter, &mode);
    // The destination must be unlocked, in A8R8G8B8, and exactly the size of the adapter's current
    // display mode.
    if (!dest || d3d8_lock_record(*dest).locked()) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& desc = d3d8_surface_desc(*dest);
    if (desc.Format != D3DFMT_A8R8G8B8 || desc.Width != mode.Width || desc.Height != mode.Height)
        return D3DERR_INVALIDCALL;
    // The backend, when there is one, reads back into the front buffer before it is sampled.
    if (m_backend) m_backend->read_back(*m_front_buffer);

    const D3DSURFACE_DESC& front = d3d8_surface_desc(*m_front_buffer);
    POINT origin{0, 0};
    // In a window the frame sits at the client area's screen position; in full screen it is
    // stretched over the whole destination.
    if (m_params.Windowed) ClientToScreen(m_window, &origin);
    RECT area{origin.x, origin.y, origin.x + LONG(front.Width), origin.y + LONG(front.Height)};
    if (!m_params.Windowed) area = {0, 0, LONG(desc.Width), LONG(desc.Height)};
    const LONG area_width = area.right - area.left, area_height = area.bottom - area.top;
    for (UINT y = 0; y < desc.Height; ++y) {
        std::uint8_t* row = d3d8_surface_bits(*dest) + std::size_t(y) * d3d8_surface_pitch(*dest);
        for (UINT x = 0; x < desc.Width; ++x) {
            // Desktop pixels outside the frame come out opaque black.
            DWORD pixel = 0xFF000000;
            if (LONG(x) >= area.left && LONG(x) < area.right && LONG(y) >= area.top &&
                LONG(y) < area.bottom) {
                // The presentation samples the frame at each desktop pixel's centre, nearest.
                const auto source_x =
                    std::size_t((2 * std::int64_t(x - area.left) + 1) * front.Width / (2 * area_width));
                // The mapping for x and y is the same. For a 640-wide frame over 1280 desktop
                // pixels, x = 0 and x = 1 both read source 0 (1 * 640 / 2560 and 3 * 640 / 2560),
                // and x = 2 reads source 1.
                const auto source_y =
                    std::size_t((2 * std::int64_t(y - area.top) + 1) * front.Height / (2 * area_height));
                pixel = d3d8_read_argb(front.Format, d3d8_surface_bits(*m_front_buffer) +
                                                         source_y * d3d8_surface_pitch(*m_front_buffer) +
                                                         source_x * d3d8_format_bytes(front.Format));
            }
            // Alpha is forced to opaque, whatever the front buffer's format yields.
            d3d8_write_argb(D3DFMT_A8R8G8B8, row + std::size_t(x) * 4, pixel | 0xFF000000);
        }
    }
    return D3D_OK;
}

void IDirect3DDevice8::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp)
{
    // A null ramp is ignored, and its flags are not stored either.
    if (!ramp) return;
    ++m_counts.gamma_ramps;
    m_state.gamma_ramp = *ramp;
    m_state.gamma_flags = flags;
    // The backend, when there is one, hears of every new ramp. Without a backend the ramp is only
    // kept for GetGammaRamp.
    if (m_backend) m_backend->gamma_changed(*ramp, flags);
}

void IDirect3DDevice8::GetGammaRamp(D3DGAMMARAMP* ramp) const
{
    if (ramp) *ramp = m_state.gamma_ramp;
}

BOOL IDirect3DDevice8::ShowCursor(BOOL show)
{
    // Returns the previous setting; any nonzero argument is stored as TRUE.
    BOOL was_shown = m_state.cursor_shown;
    m_state.cursor_shown = show ? TRUE : FALSE;
    return was_shown;
}

HRESULT IDirect3DDevice8::GetDeviceCaps(D3DCAPS8* caps) const
{
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDisplayMode(D3DDISPLAYMODE* mode) const
{
    if (!mode) return D3DERR_INVALIDCALL;
    // In a window the adapter's mode is reported. In full screen the back buffer's size, rate and
    // format are reported, since the host's display mode is left alone.
    if (m_params.Windowed) return m_d3d->GetAdapterDisplayMode(m_adapter, mode);
    *mode = {m_params.BackBufferWidth, m_params.BackBufferHeight, m_params.FullScreen_RefreshRateInHz,
             m_params.BackBufferFormat};
    return D3D_OK;
}

// ---- Resource creation -------------------------------------------------------------------------
IDirect3DSurface8* IDirect3DDevice8::new_surface(const D3DSURFACE_DESC& desc, bool lockable)
{
    // Unlike implicit surfaces, these surfaces hold a reference on the device and are tracked, so
    // default-pool ones count toward the holds that block Reset.
    auto* surface = new IDirect3DSurface8(*this, desc, nullptr, 0);
    surface->m_lockable = lockable;
    AddRef();
    track(*surface);
    return surface;
}

HRESULT IDirect3DDevice8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture8** texture)
{
    // The out pointer is nulled once it is known to be valid, so every later failure leaves it
    // null.
    if (!texture || width == 0 || height == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Only render-target and dynamic usage are accepted. Render targets must live in the default
    // pool, and dynamic textures must stay out of the managed pool.
    if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    if (width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
    if (FAILED(m_d3d->CheckDeviceFormat(m_adapter, m_type, adapter_format(), usage & D3DUSAGE_RENDERTARGET,
                                        D3DRTYPE_TEXTURE, format)))
        return D3DERR_INVALIDCALL;
    // A level count of 0 asks for the full chain down to 1 by 1, and asking for more than that
    // fails. A 256 by 64 texture has at most 9 levels.
    UINT most = max_levels(width, height);
    if (levels == 0) levels = most;
    if (levels > most) return D3DERR_INVALIDCALL;
    // The injected failure comes after validation, so invalid calls still report invalid when a
    // failure is queued.
    HRESULT hr = d3d8_injected_failure(D3D8Call::CreateTexture);
    if (FAILED(hr)) return hr;
    auto* created = new IDirect3DTexture8(*this, width, height, levels, usage, format, pool);
    // Each created resource holds a reference on the device.
    AddRef();
    track(*created);
    *texture = created;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer8** buffer)
{
    if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    // A format must describe a vertex the platform can hold, and the buffer at least one of them.
    UINT stride = d3d8_fvf_stride(fvf);
    // A format of 0 declares no vertex layout and accepts any nonzero length. Otherwise the buffer
    // must hold at least one whole vertex, for example 24 bytes for XYZ, diffuse and one two-float
    // set.
    if (fvf && (stride == 0 || length < stride)) return D3DERR_INVALIDCALL;
    HRESULT hr = d3d8_injected_failure(D3D8Call::CreateVertexBuffer);
    if (FAILED(hr)) return hr;
    auto* created = new IDirect3DVertexBuffer8(
        *this, {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf});
    AddRef();
    track(*created);
    *buffer = created;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer8** buffer)
{
    if (!buffer || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    // The buffer must hold at least one index of its format.
    if (length < d3d8_format_bytes(format)) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    HRESULT hr = d3d8_injected_failure(D3D8Call::CreateIndexBuffer);
    if (FAILED(hr)) return hr;
    auto* created = new IDirect3DIndexBuffer8(*this, {format, D3DRTYPE_INDEXBUFFER, usage, pool, length});
    AddRef();
    track(*created);
    *buffer = created;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE samples, BOOL lockable,
                                             IDirect3DSurface8** surface)
{
    if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // A multisampled render target cannot be lockable.
    if (lockable && samples != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    // The format is checked against the adapter format, and the multisample type against the
    // windowed flag of the current parameters.
    if (FAILED(m_d3d->CheckDeviceFormat(m_adapter, m_type, adapter_format(), D3DUSAGE_RENDERTARGET,
                                        D3DRTYPE_SURFACE, format)) ||
        FAILED(m_d3d->CheckDeviceMultiSampleType(m_adapter, m_type, format, m_params.Windowed, samples)))
        return D3DERR_INVALIDCALL;
    HRESULT hr = d3d8_injected_failure(D3D8Call::CreateRenderTarget);
    if (FAILED(hr)) return hr;
    *surface = new_surface(
        {format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, 0, samples, width, height},
        lockable);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                    D3DMULTISAMPLE_TYPE samples, IDirect3DSurface8** surface)
{
    if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (FAILED(m_d3d->CheckDeviceFormat(m_adapter, m_type, adapter_format(), D3DUSAGE_DEPTHSTENCIL,
                                        D3DRTYPE_SURFACE, format)) ||
        FAILED(m_d3d->CheckDeviceMultiSampleType(m_adapter, m_type, format, m_params.Windowed, samples)))
        return D3DERR_INVALIDCALL;
    HRESULT hr = d3d8_injected_failure(D3D8Call::CreateDepthStencilSurface);
    if (FAILED(hr)) return hr;
    *surface = new_surface(
        {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, 0, samples, width, height}, false);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                             IDirect3DSurface8** surface)
{
    if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Image surfaces take any format whose size the platform knows, compressed ones included,
    // except depth and index formats. They live in system memory and are always lockable.
    bool known = d3d8_format_bytes(format) > 0 || d3d8_format_is_compressed(format);
    if (!known || d3d8_format_is_depth(format) || format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32)
        return D3DERR_INVALIDCALL;
    HRESULT hr = d3d8_injected_failure(D3D8Call::CreateImageSurface);
    if (FAILED(hr)) return hr;
    *surface = new_surface(
        {format, D3DRTYPE_SURFACE, 0, D3DPOOL_SYSTEMMEM, 0, D3DMULTISAMPLE_NONE, width, height}, true);
    return D3D_OK;
}

// ---- Scenes and clears -------------------------------------------------------------------------
HRESULT IDirect3DDevice8::BeginScene()
{
    // Scenes do not nest: a second BeginScene before EndScene fails, and so does EndScene outside
    // a scene.
    if (m_state.in_scene) return D3DERR_INVALIDCALL;
    m_state.in_scene = true;
    ++m_counts.scenes;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::EndScene()
{
    if (!m_state.in_scene) return D3DERR_INVALIDCALL;
    m_state.in_scene = false;
    // The backend hears of the end of each scene.
    if (m_backend) m_backend->end_scene();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                DWORD stencil)
{
    // rects may be null only when count is 0, which clears the whole viewport. At least one known
    // flag must be set, and no unknown ones.
    if ((count > 0 && !rects) || flags == 0 ||
        (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    // The test is written as a negation so that a NaN depth fails too.
    if (!(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
    IDirect3DSurface8* depth = m_state.depth_stencil;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) return D3DERR_INVALIDCALL;
    // depth is non-null here, because a stencil flag with no depth surface has already failed on
    // the line above.
    if ((flags & D3DCLEAR_STENCIL) && stencil_bits(d3d8_surface_desc(*depth).Format) == 0)
        return D3DERR_INVALIDCALL;
    ++m_counts.clears;
    // The clear goes to the backend when there is one; otherwise it goes to the surfaces in memory
    // unless memory clears are switched off. Either way it is counted and succeeds.
    if (m_backend)
        m_backend->clear(m_state, count, rects, flags, color, z, stencil);
    else if (!d3d8_memory_clears_skipped())
        clear_in_memory(count, rects, flags, color, z, stencil);
    return D3D_OK;
}

void IDirect3DDevice8::clear_in_memory(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                                       float z, DWORD stencil)
{
    const D3DVIEWPORT8& vp = m_state.viewport;
    // The viewport as a rectangle; every clear area is clipped to it.
    RECT viewport{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    std::vector<RECT> areas;
    if (count == 0) areas.push_back(viewport);
    for (DWORD i = 0; i < count; ++i)
        areas.push_back({rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});

    IDirect3DSurface8* target = m_state.render_target;
    IDirect3DSurface8* depth = m_state.depth_stencil;
    const D3DFORMAT target_format = d3d8_surface_desc(*target).Format;
    // Each rectangle is clipped on its own. Rectangles outside the viewport are skipped, and
    // overlapping ones are simply cleared twice.
    for (RECT area : areas) {
        if (!intersect(area, viewport)) continue;
        if (flags & D3DCLEAR_TARGET)
            fill_area(*target, area,
                      [&](std::uint8_t* texel) { d3d8_write_argb(target_format, texel, color); });
        if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && depth) {
            const D3DFORMAT depth_format = d3d8_surface_desc(*depth).Format;
            // A clear of only the depth or only the stencil keeps the other part of each texel,
            // so it cannot copy one texel over the area.
            bool whole =
                (flags & D3DCLEAR_ZBUFFER) && (!stencil_bits(depth_format) || (flags & D3DCLEAR_STENCIL));
            // For D24S8 with a Z-only clear, whole is false and each texel keeps its own stencil
            // byte. For a format without stencil, or a clear of Z and stencil together, whole is
            // true and one finished texel is copied over the area.
            const DepthClear clear = depth_clear(depth_format, flags, z, stencil);
            if (whole)
                fill_area(*depth, area, [&](std::uint8_t* texel) {
                    // The first texel also keeps its own leftover bits, such as the unused low
                    // byte of D24X8, and the copy spreads those bits over the area.
                    if (d3d8_format_bytes(depth_format) == 2)
                        apply_depth_clear<std::uint16_t>(texel, clear);
                    else
                        apply_depth_clear<std::uint32_t>(texel, clear);
                });
            else
                write_depth_texels(*depth, area, clear);
        }
    }
}

// ---- States ------------------------------------------------------------------------------------
HRESULT IDirect3DDevice8::SetViewport(const D3DVIEWPORT8* viewport)
{
    if (!viewport) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& target = d3d8_surface_desc(*m_state.render_target);
    // The sums are taken in 64 bits so a large X plus Width cannot wrap past the check. The
    // viewport must lie inside the render target.
    if (std::uint64_t(viewport->X) + viewport->Width > target.Width ||
        std::uint64_t(viewport->Y) + viewport->Height > target.Height)
        return D3DERR_INVALIDCALL;
    // The change counter moves only when the new viewport differs from the old.
    if (std::memcmp(&m_state.viewport, viewport, sizeof *viewport) != 0) ++m_state.pipeline_changes;
    m_state.viewport = *viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetViewport(D3DVIEWPORT8* viewport) const
{
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = m_state.viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Out-of-range states are refused. Every accepted call is counted, but only a new value counts
    // as a pipeline change.
    if (state >= D3D_RENDER_STATE_COUNT) return D3DERR_INVALIDCALL;
    ++m_counts.render_states;
    if (m_state.render[state] != value) ++m_state.pipeline_changes;
    m_state.render[state] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const
{
    if (state >= D3D_RENDER_STATE_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = m_state.render[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    if (stage >= D3D_MAX_TEXTURE_STAGES) return D3DERR_INVALIDCALL;
    ++m_counts.textures;
    // The new texture is bound before the old one is unbound, so a texture set again at the same
    // stage stays bound throughout.
    if (texture) texture->bind();
    IDirect3DBaseTexture8* old = m_state.textures[stage];
    if (old != texture) ++m_state.pipeline_changes;
    m_state.textures[stage] = texture;
    if (old) old->unbind();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    // State 0 is not a stage state and is refused, as is any state at or past the count.
    if (stage >= D3D_MAX_TEXTURE_STAGES || state == 0 || state >= D3D_STAGE_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    ++m_counts.stage_states;
    if (m_state.stage[stage][state] != value) ++m_state.pipeline_changes;
    m_state.stage[stage][state] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state,
                                               DWORD* value) const
{
    if (stage >= D3D_MAX_TEXTURE_STAGES || state == 0 || state >= D3D_STAGE_STATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = m_state.stage[stage][state];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    // The stride is checked against the caps. A stride of 0 is accepted here, but a draw that
    // reads this stream then fails. Stream changes do not move the pipeline change counter.
    if (stream >= D3D_MAX_STREAMS || stride > m_caps.MaxStreamStride) return D3DERR_INVALIDCALL;
    ++m_counts.stream_sources;
    if (buffer) buffer->bind();
    IDirect3DVertexBuffer8* old = m_state.streams[stream].buffer;
    m_state.streams[stream] = {buffer, stride};
    if (old) old->unbind();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetIndices(IDirect3DIndexBuffer8* buffer, UINT base_vertex)
{
    // Any buffer is accepted, null included. base_vertex is added to the start of the vertex range
    // of indexed draws.
    ++m_counts.indices;
    if (buffer) buffer->bind();
    IDirect3DIndexBuffer8* old = m_state.indices;
    m_state.indices = buffer;
    m_state.base_vertex = base_vertex;
    if (old) old->unbind();
    return D3D_OK;
}

// ---- Draws -------------------------------------------------------------------------------------
HRESULT IDirect3DDevice8::check_draw(const D3DDrawCall& call) const
{
    // Draws outside a scene, or of an unknown primitive type, are refused.
    if (!m_state.in_scene || call.type < D3DPT_POINTLIST || call.type > D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDCALL;
    DWORD shader = m_state.vertex_shader;
    // With no vertex shader or format selected, there is nothing to read vertices with.
    if (shader == 0) return D3DERR_INVALIDCALL;
    std::uint32_t streams = 1; // bit n: stream n is read
    // A declared shader reads exactly the streams its elements name; a format handle reads stream
    // 0 only.
    if (const D3DVertexShader* declared = d3d8_vertex_shader(*this, shader)) {
        streams = 0;
        for (const D3DVertexElement& element : declared->elements)
            streams |= 1u << element.stream;
    }
    UINT vertices = d3d8_primitive_vertices(call.type, call.primitive_count);
    // Indexed draws read vertex_count vertices starting at base_vertex + min_index. Plain draws
    // read from start as many vertices as the primitives use: a list of 2 triangles from vertex 10
    // reads vertices 10 to 15, so a 24-byte stride needs 16 * 24 = 384 bytes.
    std::uint64_t first = call.indexed ? std::uint64_t(m_state.base_vertex) + call.min_index : call.start;
    std::uint64_t end = call.indexed ? first + call.vertex_count : first + vertices;
    for (DWORD stream = 0; stream < D3D_MAX_STREAMS; ++stream) {
        if (!(streams >> stream & 1)) continue;
        const D3DStreamBinding& binding = m_state.streams[stream];
        if (!binding.buffer || binding.stride == 0) return D3DERR_INVALIDCALL;
        // The products are taken in 64 bits, so large counts cannot wrap past the size check.
        if (end * binding.stride > d3d8_buffer_desc(*binding.buffer).Size) return D3DERR_INVALIDCALL;
    }
    if (call.indexed) {
        if (!m_state.indices) return D3DERR_INVALIDCALL;
        // Indices are read from start for as many as the primitives take. For example, 100 listed
        // triangles from index 30 with 16-bit indices need (30 + 300) * 2 = 660 bytes.
        std::uint64_t index_end = (std::uint64_t(call.start) + vertices) * index_bytes(*m_state.indices);
        if (index_end > d3d8_buffer_desc(*m_state.indices).Size) return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

void IDirect3DDevice8::record_draw(const D3DDrawCall& call)
{
    // Each recorded draw is counted, logged with the state it used, and handed to the backend when
    // there is one.
    ++m_counts.draws;
    d3d8_log_draw(call, m_state);
    if (m_backend) m_backend->draw(m_state, call);
}

HRESULT IDirect3DDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count)
{
    D3DDrawCall call{type, false, start_vertex, primitive_count, 0, 0};
    HRESULT hr = check_draw(call);
    if (FAILED(hr)) return hr;
    // A draw of zero primitives is still validated, but nothing is recorded.
    if (primitive_count > 0) record_draw(call);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT min_index, UINT vertex_count,
                                               UINT start_index, UINT primitive_count)
{
    D3DDrawCall call{type, true, start_index, primitive_count, min_index, vertex_count};
    HRESULT hr = check_draw(call);
    if (FAILED(hr)) return hr;
    if (primitive_count > 0) record_draw(call);
    return D3D_OK;
}

// ---- Vertex shaders ----------------------------------------------------------------------------
HRESULT IDirect3DDevice8::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                             DWORD usage, std::size_t function_size)
{
    // Usage may carry only the software-processing flag.
    if (!declaration || !handle || (usage & ~D3DUSAGE_SOFTWAREPROCESSING)) return D3DERR_INVALIDCALL;
    HRESULT hr = d3d8_injected_failure(D3D8Call::CreateVertexShader);
    if (FAILED(hr)) return hr;
    auto shader = std::make_unique<D3DVertexShader>();
    shader->usage = usage;
    hr = d3d8_parse_declaration(declaration, *shader);
    // function_size is in bytes and is passed on as a count of DWORDs.
    if (SUCCEEDED(hr) && function) hr = d3d8_check_shader_function(function, function_size / 4, *shader);
    if (FAILED(hr)) return hr;
    // Hardware runs only the versions its caps name; software processing runs them all.
    bool software = (m_flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) || (usage & D3DUSAGE_SOFTWAREPROCESSING);
    // The first DWORD of the function is compared with the vertex shader version in the caps.
    // Software processing, whether set for the device or for this shader, skips the check.
    if (function && !software && shader->function[0] > m_caps.VertexShaderVersion) return D3DERR_INVALIDCALL;

    // The first empty slot is reused, or a new slot is appended. Handles are slot * 2 + 1, so slot
    // 2 gives handle 5, and the odd low bit is what marks a handle as a shader rather than a
    // format.
    auto free_slot = std::find(m_shaders.begin(), m_shaders.end(), nullptr);
    std::size_t slot = free_slot - m_shaders.begin();
    if (free_slot == m_shaders.end()) m_shaders.emplace_back();
    shader->handle = static_cast<DWORD>(slot << 1 | 1);
    // The backend learns of the shader after its handle is set and before it is stored.
    if (m_backend) m_backend->shader_created(*shader);
    *handle = shader->handle;
    m_shaders[slot] = std::move(shader);
    return D3D_OK;
}

const D3DVertexShader* d3d8_vertex_shader(const IDirect3DDevice8& device, DWORD handle)
{
    // Even handles and slots past the end give null, as does a deleted slot, whose pointer was
    // reset.
    std::size_t slot = handle >> 1;
    if (!(handle & 1) || slot >= device.m_shaders.size()) return nullptr;
    return device.m_shaders[slot].get();
}

std::size_t d3d8_vertex_shader_count(const IDirect3DDevice8& device)
{
    // Counts live shaders only; deleted slots stay in the vector as nulls.
    return std::count_if(device.m_shaders.begin(), device.m_shaders.end(),
                         [](const auto& shader) { return shader != nullptr; });
}

HRESULT IDirect3DDevice8::SetVertexShader(DWORD handle)
{
    // An odd handle must name a live shader, and an even nonzero handle must be a format with a
    // nonzero stride. A handle of 0 clears the selection, after which draws fail.
    const D3DVertexShader* shader = (handle & 1) ? d3d8_vertex_shader(*this, handle) : nullptr;
    if ((handle & 1) && !shader) return D3DERR_INVALIDCALL;
    if (!(handle & 1) && handle && d3d8_fvf_stride(handle) == 0) return D3DERR_INVALIDCALL;
    ++m_counts.vertex_shaders;
    // Setting the same handle again reloads its declared constants but does not count as a
    // pipeline change.
    if (m_state.vertex_shader != handle) ++m_state.pipeline_changes;
    m_state.vertex_shader = handle;
    // Constants a declaration carries are loaded into the registers when its shader is selected;
    // later SetVertexShaderConstant calls may overwrite them.
    if (shader)
        for (const auto& [index, values] : shader->declared_constants) {
            // Each declared constant fills one whole register.
            std::memcpy(m_state.vs_constants[index], values.data(), sizeof m_state.vs_constants[index]);
            d3d8_note_constants_written(m_state, index, 1);
        }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DeleteVertexShader(DWORD handle)
{
    const D3DVertexShader* shader = d3d8_vertex_shader(*this, handle);
    if (!shader) return D3DERR_INVALIDCALL;
    // The backend hears of the deletion first. Deleting the selected shader also clears the
    // selection.
    if (m_backend) m_backend->shader_deleted(*shader);
    if (m_state.vertex_shader == handle) {
        m_state.vertex_shader = 0;
        ++m_state.pipeline_changes;
    }
    // The slot becomes free for the next CreateVertexShader, which can hand out the same handle
    // again.
    m_shaders[handle >> 1].reset();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetVertexShaderConstant(DWORD first_register, const void* data, DWORD count)
{
    // count is checked by subtraction, so first_register + count cannot overflow. A count of 0
    // copies nothing but is still counted.
    if (!data || first_register >= D3D_VS_CONSTANT_REGISTERS ||
        count > D3D_VS_CONSTANT_REGISTERS - first_register)
        return D3DERR_INVALIDCALL;
    ++m_counts.vs_constants;
    // data must hold count whole registers.
    std::memcpy(m_state.vs_constants[first_register], data,
                std::size_t(count) * sizeof m_state.vs_constants[0]);
    d3d8_note_constants_written(m_state, first_register, count);
    return D3D_OK;
}
