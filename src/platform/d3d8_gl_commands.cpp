// The OpenGL backend's command list: recording swaps the pass's entry points of g_gl for ones
// that append to the list; submitting swaps them back and replays the list through them.
#include "platform/impl/d3d8_gl_commands.h"

#include "platform/impl/d3d8_gl_api.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace {

using Word = std::uint64_t;
// A recorded call's replay: sends the call whose arguments start at `at`, returns the next call.
using Replay = const Word* (*)(const Word* at);

// Calls a pass makes whose arguments are all values (offsets into bound buffers included).
#define D3D8_GL_RECORDED(X)                                                                                  \
    X(glEnable)                                                                                              \
    X(glDisable)                                                                                             \
    X(glViewport)                                                                                            \
    X(glDepthRange)                                                                                          \
    X(glScissor)                                                                                             \
    X(glClearColor)                                                                                          \
    X(glClearDepth)                                                                                          \
    X(glClearStencil)                                                                                        \
    X(glClear)                                                                                               \
    X(glColorMask)                                                                                           \
    X(glDepthMask)                                                                                           \
    X(glDepthFunc)                                                                                           \
    X(glStencilMask)                                                                                         \
    X(glStencilFunc)                                                                                         \
    X(glStencilOp)                                                                                           \
    X(glBlendFunc)                                                                                           \
    X(glBlendEquation)                                                                                       \
    X(glFrontFace)                                                                                           \
    X(glPolygonMode)                                                                                         \
    X(glBindTexture)                                                                                         \
    X(glActiveTexture)                                                                                       \
    X(glBindSampler)                                                                                         \
    X(glBindFramebuffer)                                                                                     \
    X(glFramebufferTexture2D)                                                                                \
    X(glFramebufferRenderbuffer)                                                                             \
    X(glBindBuffer)                                                                                          \
    X(glEnableVertexAttribArray)                                                                             \
    X(glDisableVertexAttribArray)                                                                            \
    X(glVertexAttribPointer)                                                                                 \
    X(glDrawArrays)                                                                                          \
    X(glDrawElementsBaseVertex)                                                                              \
    X(glUseProgram)                                                                                          \
    X(glUniform1i)                                                                                           \
    X(glUniform1f)                                                                                           \
    X(glUniform4f)

template <class T> Word to_word(T value)
{
    static_assert(sizeof(T) <= sizeof(Word) && std::is_trivially_copyable_v<T>);
    Word word = 0;
    std::memcpy(&word, &value, sizeof value);
    return word;
}

template <class T> T from_word(Word word)
{
    T value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

struct CommandList {
    GlCommands commands;
    bool recording = false;
    bool keeping = false;
    bool dropping = false;
    GlCommands kept;
    D3D8GlApi direct; // the driver's entry points that recording replaced
};
CommandList g_list;

template <class... Words> void append(Words... words)
{
    g_list.commands.words.insert(g_list.commands.words.end(), {words...});
    ++g_list.commands.calls;
}

template <auto Member, class Fn> struct Recorded;
template <auto Member, class... Args> struct Recorded<Member, void (*)(Args...)> {
    static void record(Args... args) { append(to_word(&replay), to_word(args)...); }
    static const Word* replay(const Word* at)
    {
        send(at, std::index_sequence_for<Args...>{});
        return at + sizeof...(Args);
    }
    template <std::size_t... I> static void send(const Word* at, std::index_sequence<I...>)
    {
        (g_gl.*Member)(from_word<Args>(at[I])...);
    }
};

// Vectors of uniforms: the values follow the call, two floats a word.
struct RecordedUniform4fv {
    static void record(GLint location, GLsizei count, const GLfloat* values)
    {
        append(to_word(&replay), to_word(location), to_word(count));
        const std::size_t floats = 4 * std::size_t(count > 0 ? count : 0);
        std::vector<Word>& words = g_list.commands.words;
        const std::size_t at = words.size();
        words.resize(at + (floats + 1) / 2);
        std::memcpy(words.data() + at, values, floats * sizeof(GLfloat));
    }
    static const Word* replay(const Word* at)
    {
        const auto count = from_word<GLsizei>(at[1]);
        g_gl.glUniform4fv(from_word<GLint>(at[0]), count, reinterpret_cast<const GLfloat*>(at + 2));
        return at + 2 + (4 * std::size_t(count > 0 ? count : 0) + 1) / 2;
    }
};

} // namespace

void d3d8_gl_send(const GlCommands& commands)
{
    const Word* at = commands.words.data();
    const Word* end = at + commands.words.size();
    while (at < end)
        at = from_word<Replay>(*at)(at + 1);
}

namespace {

void stop_recording()
{
#define D3D8_GL_RESTORE(name) g_gl.name = g_list.direct.name;
    D3D8_GL_RECORDED(D3D8_GL_RESTORE)
#undef D3D8_GL_RESTORE
    g_gl.glUniform4fv = g_list.direct.glUniform4fv;
    g_list.recording = false;
}

} // namespace

void d3d8_gl_record()
{
    if (g_list.recording) return;
#define D3D8_GL_SWAP(name)                                                                                   \
    g_list.direct.name = g_gl.name;                                                                          \
    g_gl.name = &Recorded<&D3D8GlApi::name, decltype(&::name)>::record;
    D3D8_GL_RECORDED(D3D8_GL_SWAP)
#undef D3D8_GL_SWAP
    g_list.direct.glUniform4fv = g_gl.glUniform4fv;
    g_gl.glUniform4fv = &RecordedUniform4fv::record;
    g_list.recording = true;
}

bool d3d8_gl_recording()
{
    return g_list.recording;
}

void d3d8_gl_submit()
{
    if (!g_list.recording) return;
    if (g_list.dropping) return d3d8_gl_drop();
    stop_recording();
    d3d8_gl_send(g_list.commands);
    if (g_list.keeping) {
        g_list.kept.words.insert(g_list.kept.words.end(), g_list.commands.words.begin(),
                                 g_list.commands.words.end());
        g_list.kept.calls += g_list.commands.calls;
    }
    g_list.commands.words.clear();
    g_list.commands.calls = 0;
}

void d3d8_gl_drop()
{
    if (!g_list.recording) return;
    stop_recording();
    g_list.commands.words.clear();
    g_list.commands.calls = 0;
}

void d3d8_gl_seam_keep_submitted(bool on)
{
    if (on) g_list.kept = {};
    g_list.keeping = on;
}

void d3d8_gl_seam_drop_submitted(bool on)
{
    g_list.dropping = on;
}

const GlCommands& d3d8_gl_seam_submitted()
{
    return g_list.kept;
}
