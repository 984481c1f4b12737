// The render queue's full frame (4,441 draws, or 1,432 with row 11 holding quads) drawn through
// the OpenGL backend, each iteration paired with a floor on the same context: the frame's own
// draws replayed as minimal draws, on the same vertex and index buffers with the same primitive
// types, ranges and base vertices, through one program that reads only the position and one
// vertex array, changing nothing else between draws. Times are the main thread's processor
// time: the rasteriser's own threads (a software driver's) do the pixel work, which is the
// scene's, not the backend's. Both end in glFinish, so no work spills into the next
// measurement. The counter x_floor is the frame's time as a multiple of the floor's.
// A second floor replays the same draws through the programs the frame used, switching only the
// program: a software driver runs vertex programs on the calling thread, so x_program_floor
// shows what is left once the frame's own vertex work is counted on both sides. The fair floor
// adds to that second floor the frame's queue and device work on the same device with its backend
// set aside (queue_ms): "fair floor ratio" is the frame's time over the two together.
// The real-layout floor replays, through the same context, the very calls the backend sent for one
// frame (its programs, attribute layouts, index ranges, base vertices, states and uniforms), kept
// once as the backend submitted them: "real-layout ratio" is the frame's time over that floor and
// the queue's work together, the cost of our side beyond the driver's own for the same calls.
// The unsent frame is the frame with every pass the backend recorded dropped unsent: less the
// queue's work, "backend_own_ms" is what our side of the backend costs a frame (its state work and
// recording), the driver's work aside.
// Each frame ends its scene, which submits the backend's command list, and begins the next.
#include "common/bench_engine.h"
#include "common/bench_queue_frame.h"
#include "lowlv/d3d/d3d_core.h"
#include "platform/impl/d3d8_gl.h"
#include "platform/impl/d3d8_internal.h"
#include "platform/impl/d3d8_seams.h"
#include "platform/impl/d3d8_state.h"
#include "scenegraph/renderer.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

constexpr UINT k_width = 640, k_height = 480;

// The few entry points the floor calls, loaded for the current context.
struct FloorGl {
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
    PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
    PFNGLDRAWELEMENTSBASEVERTEXPROC DrawElementsBaseVertex;
    void(APIENTRY* DrawArrays)(GLenum, GLint, GLsizei);
    void(APIENTRY* GetIntegerv)(GLenum, GLint*);
    void(APIENTRY* Finish)();

    bool load()
    {
        const auto get = [](auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(SDL_GL_GetProcAddress(name));
            return entry != nullptr;
        };
        return get(CreateShader, "glCreateShader") && get(ShaderSource, "glShaderSource") &&
               get(CompileShader, "glCompileShader") && get(CreateProgram, "glCreateProgram") &&
               get(AttachShader, "glAttachShader") && get(LinkProgram, "glLinkProgram") &&
               get(DeleteShader, "glDeleteShader") && get(DeleteProgram, "glDeleteProgram") &&
               get(UseProgram, "glUseProgram") && get(GenVertexArrays, "glGenVertexArrays") &&
               get(DeleteVertexArrays, "glDeleteVertexArrays") && get(BindVertexArray, "glBindVertexArray") &&
               get(BindBuffer, "glBindBuffer") && get(EnableVertexAttribArray, "glEnableVertexAttribArray") &&
               get(VertexAttribPointer, "glVertexAttribPointer") &&
               get(DrawElementsBaseVertex, "glDrawElementsBaseVertex") && get(DrawArrays, "glDrawArrays") &&
               get(GetIntegerv, "glGetIntegerv") && get(Finish, "glFinish");
    }
};

// One of the frame's draws as the floor replays it.
struct FloorDraw {
    GLuint vertices;
    GLsizei stride;
    std::size_t vertex_offset; // where the stream's first byte lies in its buffer
    GLuint indices;            // 0 for a draw without indices
    GLenum index_type;
    GLenum mode;
    GLsizei count;     // vertices or indices read
    std::size_t first; // the first index's byte offset in its buffer, or the first vertex
    GLint base_vertex;
    GLuint program; // the one the frame drew with
};

// The floor's program and vertex array, and the draws it replays; the backend's bindings are
// put back after each run, so its own record of them stays true.
class Floor {
public:
    bool make()
    {
        if (!m_gl.load()) return false;
        m_program = m_gl.CreateProgram();
        attach(GL_VERTEX_SHADER, "#version 330\nlayout(location = 0) in vec3 p;\n"
                                 "void main() { gl_Position = vec4(p.xy * 0.01, 0.0, 1.0); }\n");
        attach(GL_FRAGMENT_SHADER, "#version 330\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n");
        m_gl.LinkProgram(m_program);
        m_gl.GenVertexArrays(1, &m_vao);
        return true;
    }
    void free()
    {
        if (!m_program) return;
        m_gl.DeleteProgram(m_program);
        m_gl.DeleteVertexArrays(1, &m_vao);
    }

    // The logged draws as the floor replays them; false when one has no OpenGL buffer.
    bool record(const std::vector<D3D8DrawRecord>& log)
    {
        m_draws.clear();
        for (const D3D8DrawRecord& record : log) {
            const D3DStreamBinding& stream = record.state.streams[0];
            const auto vertices = stream.buffer ? d3d8_gl_seam_buffer(*stream.buffer) : std::nullopt;
            if (!vertices) return false;
            const auto program = d3d8_gl_seam_program(*g_d3d_device, record.state);
            if (!program) return false;
            const D3DDrawCall& call = record.call;
            FloorDraw draw{vertices->name,
                           GLsizei(stream.stride),
                           vertices->offset,
                           0,
                           GL_UNSIGNED_SHORT,
                           d3d8_gl_primitive(call.type),
                           GLsizei(d3d8_primitive_vertices(call.type, call.primitive_count)),
                           call.start,
                           GLint(record.state.base_vertex),
                           *program};
            if (call.indexed) {
                const auto indices =
                    record.state.indices ? d3d8_gl_seam_buffer(*record.state.indices) : std::nullopt;
                if (!indices) return false;
                const bool wide = d3d8_buffer_desc(*record.state.indices).Format == D3DFMT_INDEX32;
                draw.indices = indices->name;
                draw.index_type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
                draw.first = indices->offset + std::size_t{call.start} * (wide ? 4 : 2);
            }
            m_draws.push_back(draw);
        }
        return true;
    }

    // The draws through the floor's minimal program, or through the frame's own.
    void draw(bool own_programs)
    {
        GLint vao = 0, program = 0;
        m_gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        m_gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
        m_gl.UseProgram(m_program);
        m_gl.BindVertexArray(m_vao);
        m_gl.EnableVertexAttribArray(0);
        const FloorDraw* last = nullptr;
        for (const FloorDraw& draw : m_draws) {
            if (own_programs && (!last || draw.program != last->program)) m_gl.UseProgram(draw.program);
            if (!last || draw.vertices != last->vertices || draw.stride != last->stride ||
                draw.vertex_offset != last->vertex_offset) {
                m_gl.BindBuffer(GL_ARRAY_BUFFER, draw.vertices);
                m_gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, draw.stride,
                                         reinterpret_cast<const void*>(draw.vertex_offset));
            }
            if (draw.indices && (!last || draw.indices != last->indices))
                m_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indices);
            if (draw.indices)
                m_gl.DrawElementsBaseVertex(draw.mode, draw.count, draw.index_type,
                                            reinterpret_cast<const void*>(draw.first), draw.base_vertex);
            else
                m_gl.DrawArrays(draw.mode, GLint(draw.first), draw.count);
            last = &draw;
        }
        m_gl.Finish();
        m_gl.BindVertexArray(GLuint(vao));
        m_gl.UseProgram(GLuint(program));
    }
    void finish() { m_gl.Finish(); }
    std::size_t draws() const { return m_draws.size(); }

private:
    void attach(GLenum kind, const char* source)
    {
        const GLuint shader = m_gl.CreateShader(kind);
        m_gl.ShaderSource(shader, 1, &source, nullptr);
        m_gl.CompileShader(shader);
        m_gl.AttachShader(m_program, shader);
        m_gl.DeleteShader(shader);
    }

    FloorGl m_gl{};
    GLuint m_program = 0;
    GLuint m_vao = 0;
    std::vector<FloorDraw> m_draws;
};

double thread_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The main thread's processor time the work takes.
double seconds_of(auto&& work)
{
    const double start = thread_seconds();
    work();
    return thread_seconds() - start;
}

// The frame's queue and device work alone: the device without its backend checks and counts the
// draws and leaves the clears to the GPU, as the render queue's own benchmark times them.
double queue_seconds(auto&& draw_frame)
{
    d3d8_seam_set_backend_aside(*g_d3d_device, true);
    d3d8_seam_skip_memory_clears(true);
    const double seconds = seconds_of(draw_frame);
    d3d8_seam_skip_memory_clears(false);
    d3d8_seam_set_backend_aside(*g_d3d_device, false);
    return seconds;
}

// The frame with the backend's passes recorded and dropped, never sent to the driver.
double unsent_seconds(auto&& draw_frame)
{
    d3d8_gl_seam_drop_passes(*g_d3d_device, true);
    const double seconds = seconds_of(draw_frame);
    d3d8_gl_seam_drop_passes(*g_d3d_device, false);
    return seconds;
}

// Frames alone, one after the other as the game draws them: the main thread's processor time a
// frame and the process's minor page faults a frame.
void run_back_to_back(benchmark::State& state, const std::function<void()>& draw_frame)
{
    const std::uint64_t faults = bench_minor_faults();
    for (auto _ : state)
        state.SetIterationTime(seconds_of(draw_frame));
    state.counters["faults/frame"] = benchmark::Counter(static_cast<double>(bench_minor_faults() - faults),
                                                        benchmark::Counter::kAvgIterations);
}

void run_frames(benchmark::State& state, bool quads_in_row_11, bool floors = true)
{
    const HWND window = bench_gl_window(k_width, k_height);
    if (!window) return state.SkipWithError("no OpenGL video driver");
    const std::filesystem::path folder = bench_mount_shaders("kro_bench_glq_");
    QuadSource source{};
    BoxSource box;
    Floor floor;
    const bool started = !folder.empty() && bench_start_engine(window, k_width, k_height) &&
                         d3d8_device_backend(*g_d3d_device) && SUCCEEDED(g_d3d_device->BeginScene());
    if (started) {
        D3DXMatrixIdentity(&source.world);
        g_d3d_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &source.texture);
    }
    const auto draw_frame = [&] {
        renderer_reset_frame_state();
        bench_queue_frame(source, box, quads_in_row_11);
        renderer_draw_frame();
        g_d3d_device->EndScene();
        floor.finish();
        g_d3d_device->BeginScene();
    };
    const auto record_floor = [&] {
        draw_frame(); // builds the programs; the next frame is the one the floors replay
        d3d8_seam_log_draws(true);
        d3d8_gl_seam_keep_submitted(true);
        draw_frame();
        d3d8_gl_seam_keep_submitted(false);
        const bool recorded = floor.record(d3d8_seam_draws());
        d3d8_seam_log_draws(false);
        return recorded && d3d8_gl_seam_submitted().calls > 0;
    };
    if (!started || !box.load() || !floor.make() || !record_floor()) {
        state.SkipWithError("the device, the box or the floor could not be made");
    } else if (!floors) {
        run_back_to_back(state, draw_frame);
        g_d3d_device->EndScene();
    } else {
        const GlCommands calls = d3d8_gl_seam_submitted();
        double frame_time = 0.0, floor_time = 0.0, program_floor_time = 0.0, queue_time = 0.0;
        double real_floor_time = 0.0, unsent_time = 0.0;
        std::uint64_t draws = 0;
        for (auto _ : state) {
            const std::uint64_t before = d3d8_call_counts(*g_d3d_device).draws;
            const double frame = seconds_of(draw_frame);
            const std::uint64_t frame_draws = d3d8_call_counts(*g_d3d_device).draws - before;
            state.SetIterationTime(frame);
            frame_time += frame;
            if (frame_draws != floor.draws()) {
                state.SkipWithError("the frame's draws changed");
                break;
            }
            real_floor_time += seconds_of([&] {
                d3d8_gl_seam_send(*g_d3d_device, calls);
                floor.finish();
            });
            floor_time += seconds_of([&] { floor.draw(false); });
            program_floor_time += seconds_of([&] { floor.draw(true); });
            queue_time += queue_seconds(draw_frame);
            unsent_time += unsent_seconds(draw_frame);
            draws += frame_draws;
        }
        state.counters["draws/frame"] =
            benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
        state.counters["floor_ms"] = 1000.0 * floor_time / static_cast<double>(state.iterations());
        state.counters["x_floor"] = frame_time / floor_time;
        state.counters["program_floor_ms"] =
            1000.0 * program_floor_time / static_cast<double>(state.iterations());
        state.counters["x_program_floor"] = frame_time / program_floor_time;
        state.counters["queue_ms"] = 1000.0 * queue_time / static_cast<double>(state.iterations());
        state.counters["fair floor ratio"] = frame_time / (program_floor_time + queue_time);
        state.counters["real_layout_floor_ms"] =
            1000.0 * real_floor_time / static_cast<double>(state.iterations());
        state.counters["real-layout ratio"] = frame_time / (real_floor_time + queue_time);
        state.counters["unsent_ms"] = 1000.0 * unsent_time / static_cast<double>(state.iterations());
        state.counters["backend_own_ms"] =
            1000.0 * (unsent_time - queue_time) / static_cast<double>(state.iterations());
        state.counters["calls/frame"] = static_cast<double>(calls.calls);
        g_d3d_device->EndScene();
    }
    floor.free();
    model_free(box.model);
    if (source.texture) source.texture->Release();
    bench_stop_engine(folder);
    bench_destroy_gl_window(window);
}

void BM_GlQueueFrame(benchmark::State& state)
{
    run_frames(state, false);
}
void BM_GlQueueFrameQuadsInRow11(benchmark::State& state)
{
    run_frames(state, true);
}
void BM_GlQueueFrameBackToBack(benchmark::State& state)
{
    run_frames(state, false, false);
}

} // namespace

BENCHMARK(BM_GlQueueFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlQueueFrameQuadsInRow11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlQueueFrameBackToBack)->UseManualTime()->Unit(benchmark::kMillisecond);
