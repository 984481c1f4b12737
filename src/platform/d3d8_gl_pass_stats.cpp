/*
 * Measures OpenGL work grouped by a text kind that names a draw or clear by its target, vertices,
 * blending, depth and primitive. A stats object exists only when an environment variable names an
 * output path. begin opens a samples-passed query, and a fragment-shader-invocation query if the
 * driver has the extension, and notes the other threads' CPU time. end closes those queries, waits
 * for the GPU, and adds the results to a total kept per kind. The table is rewritten every
 * D3D8_GL_PASS_STATS_EVERY presents and once more on destruction.
 */
#include "platform/impl/d3d8_gl_pass_stats.h"

#include "platform/impl/d3d8_gl_api.h"
#include "platform/impl/host_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// GL_ARB_pipeline_statistics_query's count of fragment shader runs.
constexpr GLenum k_fragment_shader_invocations = 0x82F4;

// Seconds and nanoseconds folded into one count: 2 s and 500 ns give 2,000,000,500.
std::uint64_t cpu_ns(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

// The processor time of every thread of the process but the calling one: while the caller waits
// for the rasteriser, what its threads spend.
std::uint64_t others_cpu_ns()
{
    return cpu_ns(CLOCK_PROCESS_CPUTIME_ID) - cpu_ns(CLOCK_THREAD_CPUTIME_ID);
}

// The back buffer is recognised by address; any other surface is called a texture when it has a
// container, giving names such as "texture 256x256".
std::string target_name(IDirect3DDevice8& device, const IDirect3DSurface8* target)
{
    if (!target) return "no target";
    if (target == &d3d8_back_buffer(device)) return "back buffer";
    const D3DSURFACE_DESC& desc = d3d8_surface_desc(*target);
    const char* what = d3d8_surface_container(*target) ? "texture" : "surface";
    return std::string(what) + " " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height);
}

// An odd vertex_shader value is named a shader; otherwise the value is read as FVF bits, and only
// stream 0's stride is reported.
std::string vertices_name(const D3DDeviceState& state)
{
    const std::string stride = " stride " + std::to_string(state.streams[0].stride);
    if (state.vertex_shader & 1) return "shader" + stride;
    if ((state.vertex_shader & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) return "screen-space" + stride;
    return "fixed function" + stride;
}

// A DESTBLEND of ONE counts as additive whatever the source blend is; alpha blending with any
// other DESTBLEND plus alpha testing gives "blended alpha-tested".
std::string blending_name(const DWORD* rs)
{
    std::string name = !rs[D3DRS_ALPHABLENDENABLE]           ? "opaque"
                       : rs[D3DRS_DESTBLEND] == D3DBLEND_ONE ? "additive"
                                                             : "blended";
    if (rs[D3DRS_ALPHATESTENABLE]) name += " alpha-tested";
    return name;
}

std::string depth_name(const DWORD* rs)
{
    if (!rs[D3DRS_ZENABLE]) return "no depth";
    return rs[D3DRS_ZWRITEENABLE] ? "depth written" : "depth tested";
}

// Point and line lists and line strips all fall to the default name.
const char* primitive_name(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_TRIANGLESTRIP:
        return "strip";
    case D3DPT_TRIANGLEFAN:
        return "fan";
    case D3DPT_TRIANGLELIST:
        return "list";
    default:
        return "points or lines";
    }
}

} // namespace

// The result is the key of the per-kind totals, so draws giving equal strings, such as "back
// buffer | fixed function stride 32 | opaque, depth written | list", are counted together.
std::string d3d8_gl_draw_kind(IDirect3DDevice8& device, const D3DDeviceState& state, D3DPRIMITIVETYPE type)
{
    return target_name(device, state.render_target) + " | " + vertices_name(state) + " | " +
           blending_name(state.render) + ", " + depth_name(state.render) + " | " + primitive_name(type);
}

std::string d3d8_gl_clear_kind(IDirect3DDevice8& device, const D3DDeviceState& state)
{
    return target_name(device, state.render_target) + " | clear";
}

// An unset or empty variable yields no object, so no queries are created and no table is written.
std::unique_ptr<GlPassStats> GlPassStats::from_environment()
{
    const char* path = std::getenv(D3D8_GL_PASS_STATS_VARIABLE);
    if (!path || !*path) return nullptr;
    return std::make_unique<GlPassStats>(path);
}

// Needs a current GL context, since it creates the queries and reads the extension string; query 0
// counts samples and query 1 counts fragment shader runs. The extension test is a substring match.
GlPassStats::GlPassStats(std::string path) : m_path(std::move(path))
{
    g_gl.glGenQueries(2, m_queries);
    const auto* extensions = reinterpret_cast<const char*>(g_gl.glGetString(GL_EXTENSIONS));
    m_counts_shading = extensions && std::strstr(extensions, "GL_ARB_pipeline_statistics_query");
}

GlPassStats::~GlPassStats()
{
    write();
    g_gl.glDeleteQueries(2, m_queries);
}

void GlPassStats::begin(const std::string& kind)
{
    m_kind = kind;
    m_draws = 0;
    m_others_at_begin = others_cpu_ns();
    g_gl.glBeginQuery(GL_SAMPLES_PASSED, m_queries[0]);
    if (m_counts_shading) g_gl.glBeginQuery(k_fragment_shader_invocations, m_queries[1]);
}

// An empty kind means no begin is open, and exchange empties it here, so a second end does
// nothing. glFinish makes the query results available and lets the other threads' time cover all
// of the pass's work.
void GlPassStats::end()
{
    if (m_kind.empty()) return;
    g_gl.glEndQuery(GL_SAMPLES_PASSED);
    if (m_counts_shading) g_gl.glEndQuery(k_fragment_shader_invocations);
    g_gl.glFinish();
    GLuint64 samples = 0, shaded = 0;
    g_gl.glGetQueryObjectui64v(m_queries[0], GL_QUERY_RESULT, &samples);
    if (m_counts_shading) g_gl.glGetQueryObjectui64v(m_queries[1], GL_QUERY_RESULT, &shaded);
    GlPassTotals& totals = m_totals[std::exchange(m_kind, {})];
    ++totals.groups;
    totals.draws += m_draws;
    totals.samples += samples;
    totals.shaded += shaded;
    totals.rasteriser_ns += others_cpu_ns() - m_others_at_begin;
}

// The table is written when the present count reaches each multiple of D3D8_GL_PASS_STATS_EVERY.
void GlPassStats::presented()
{
    if (++m_presents % D3D8_GL_PASS_STATS_EVERY == 0) write();
}

// Written whole to a neighbour and renamed over the table, so a reader never sees half of one.
void GlPassStats::write() const
{
    const std::string partial = m_path + ".partial";
    const int fd = host_open_regular(partial, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // If the file cannot be opened, the previous table stays as it was.
    if (fd < 0) return;
    std::FILE* out = fdopen(fd, "w");
    if (!out) {
        close(fd);
        return;
    }
    using Count = unsigned long long;
    std::fprintf(out, "presents\t%llu\n", Count(m_presents));
    // Each kind gets one tab-separated line: kind, groups, draws, shaded fragments, samples, then
    // other threads' nanoseconds.
    for (const auto& [kind, totals] : m_totals)
        std::fprintf(out, "%s\t%llu\t%llu\t%llu\t%llu\t%llu\n", kind.c_str(), Count(totals.groups),
                     Count(totals.draws), Count(totals.shaded), Count(totals.samples),
                     Count(totals.rasteriser_ns));
    // A failed close skips the rename, so a short write never replaces the table.
    if (std::fclose(out) == 0) std::rename(partial.c_str(), m_path.c_str());
}
