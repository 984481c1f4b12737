// The OpenGL backend's command list: recording swaps the pass's entry points of g_gl for ones
// that append to the list; submitting swaps them back and replays the list through them.
#include "platform/impl/d3d8_gl_commands.h"

#include "platform/impl/d3d8_gl_api.h"

#include <algorithm>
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
// Calls that read the caller's memory, with the type that records them.
#define D3D8_GL_RECORDED_WITH_BYTES(X)                                                                       \
    X(glUniform4fv, RecordedUniform4fv)                                                                      \
    X(glBufferSubData, RecordedBufferSubData)

// Packs a value of at most eight bytes into one word with memcpy; the word is zeroed first, so a
// 4-byte GLint or GLfloat leaves the word's other four bytes zero rather than undefined.
template <class T> Word to_word(T value)
{
    static_assert(sizeof(T) <= sizeof(Word) && std::is_trivially_copyable_v<T>);
    Word word = 0;
    std::memcpy(&word, &value, sizeof value);
    return word;
}

// Reverses to_word by copying the first sizeof(T) bytes back out; T must be the same type the word
// was written with, or the bits are reinterpreted.
template <class T> T from_word(Word word)
{
    T value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The pass being recorded. Its words grow and are never shrunk, so appending a call is writing
// its words after the last, with no allocation once a frame's worth has been reached.
struct Recording {
    // Storage that only ever grows; `used` is how many leading words hold the pass, and `calls`
    // counts recorded calls, not words.
    std::vector<Word> words;
    std::size_t used = 0;
    std::size_t calls = 0;

    // Hands out `count` fresh words after the last used one, growing to at least double or to used
    // + count + 4096 words (an empty list asked for 3 grows to 4099). The pointer is invalid after
    // the next growing extend, so each caller fills its words before extending again.
    Word* extend(std::size_t count)
    {
        if (used + count > words.size()) words.resize(std::max(2 * words.size(), used + count + 4096));
        Word* at = words.data() + used;
        used += count;
        return at;
    }
    // Resets the counts but keeps the words allocated, so the next pass reuses the same storage.
    void clear() { used = calls = 0; }
};

// `recording` is true while g_gl's recorded entries point at the record functions; `keeping` makes
// submit also copy each pass into `kept`; `dropping` makes submit discard the pass instead of
// sending it.
struct CommandList {
    Recording commands;
    bool recording = false;
    bool keeping = false;
    bool dropping = false;
    GlCommands kept;
    // Filled by d3d8_gl_record just before each entry is swapped, and copied back into g_gl by
    // stop_recording.
    D3D8GlApi direct; // the driver's entry points that recording replaced
};
// One global list, so there is only ever one pass being recorded at a time.
CommandList g_list;

// Writes the words in argument order with a comma fold and counts one call; callers put the replay
// function first, so each call starts with the pointer that knows its length.
template <class... Words> void append(Words... words)
{
    Word* at = g_list.commands.extend(sizeof...(Words));
    ((*at++ = words), ...);
    ++g_list.commands.calls;
}

// Left undefined so that only plain function-pointer types match the specialisation below; the
// entry must have a void-returning C signature.
template <auto Member, class Fn> struct Recorded;
// `record` has exactly the GL entry's parameters so it can be stored in g_gl's member in its
// place; it lays the call out as [replay, arg0, ..., argN-1].
template <auto Member, class... Args> struct Recorded<Member, void (*)(Args...)> {
    static void record(Args... args) { append(to_word(&replay), to_word(args)...); }
    // Receives the words after the replay pointer and returns past its arguments: glViewport takes
    // 4 arguments, so it occupies 5 words and replay returns at + 4, the next call's replay word.
    static const Word* replay(const Word* at)
    {
        send(at, std::index_sequence_for<Args...>{});
        return at + sizeof...(Args);
    }
    // Expands at[0]..at[N-1], converting each back to its parameter type; the call goes through
    // g_gl, which holds the driver's entry again because stop_recording runs before any replay.
    template <std::size_t... I> static void send(const Word* at, std::index_sequence<I...>)
    {
        (g_gl.*Member)(from_word<Args>(at[I])...);
    }
};

// Calls that read memory the caller owns: its bytes are copied after the call's arguments.
std::size_t words_for(std::size_t bytes)
{
    // Rounds a byte count up to whole words: 20 bytes takes 3 words (24 bytes), and 0 bytes takes
    // none.
    return (bytes + sizeof(Word) - 1) / sizeof(Word);
}

// Does not count a call, so the bytes belong to the call appended just before them and are skipped
// over by that call's replay.
void append_bytes(const void* bytes, std::size_t size)
{
    std::memcpy(g_list.commands.extend(words_for(size)), bytes, size);
}

// Vectors of uniforms: the values follow the call.
struct RecordedUniform4fv {
    // A negative count is treated as zero, so nothing is copied; a count of 3 takes 48 bytes,
    // which is 6 words.
    static std::size_t bytes(GLsizei count)
    {
        return 4 * sizeof(GLfloat) * std::size_t(count > 0 ? count : 0);
    }
    // Lays out [replay, location, count, values...] so the values are taken from the caller's
    // array now, not when the list is sent.
    static void record(GLint location, GLsizei count, const GLfloat* values)
    {
        append(to_word(&replay), to_word(location), to_word(count));
        append_bytes(values, bytes(count));
    }
    // The value pointer points into the recorded words, so replay reads the copy made at recording
    // time; with count 3 the values fill 6 words and replay returns at + 8.
    static const Word* replay(const Word* at)
    {
        const auto count = from_word<GLsizei>(at[1]);
        g_gl.glUniform4fv(from_word<GLint>(at[0]), count, reinterpret_cast<const GLfloat*>(at + 2));
        return at + 2 + words_for(bytes(count));
    }
};

// A write into a buffer follows the draws recorded before it, which read what it replaces, and
// precedes those after it.
struct RecordedBufferSubData {
    // Lays out [replay, target, offset, size, bytes...], copying the caller's data at record time.
    static void record(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
    {
        append(to_word(&replay), to_word(target), to_word(offset), to_word(size));
        append_bytes(data, std::size_t(size));
    }
    // The data pointer is at + 3 in the list itself; a 10-byte write rounds to 2 words, so replay
    // returns at + 5.
    static const Word* replay(const Word* at)
    {
        const auto size = from_word<GLsizeiptr>(at[2]);
        g_gl.glBufferSubData(from_word<GLenum>(at[0]), from_word<GLintptr>(at[1]), size, at + 3);
        return at + 3 + words_for(std::size_t(size));
    }
};

} // namespace

namespace {

// Each call begins with its replay pointer, which consumes the call's words and returns where the
// next call starts, so the walk needs no separate lengths; `end` must fall exactly on a call
// boundary.
void send_words(const Word* at, const Word* end)
{
    while (at < end)
        at = from_word<Replay>(*at)(at + 1);
}

} // namespace

// Replays through g_gl's current entries, so if this runs while recording, the calls are appended
// to the pass being recorded rather than sent to the driver.
void d3d8_gl_send(const GlCommands& commands)
{
    send_words(commands.words.data(), commands.words.data() + commands.words.size());
}

namespace {

// Puts every swapped entry of both lists back from `direct`; the restore macro takes variadic
// arguments so it fits both the one-name and the name-plus-type lists.
void stop_recording()
{
#define D3D8_GL_RESTORE(name, ...) g_gl.name = g_list.direct.name;
    D3D8_GL_RECORDED(D3D8_GL_RESTORE)
    D3D8_GL_RECORDED_WITH_BYTES(D3D8_GL_RESTORE)
#undef D3D8_GL_RESTORE
    g_list.recording = false;
}

} // namespace

// Returns early when already recording; swapping a second time would overwrite `direct` with the
// record functions and lose the driver's entries.
void d3d8_gl_record()
{
    if (g_list.recording) return;
// Saves the driver's entry, then points the member at the Recorded specialisation built from the
// global GL function's type.
#define D3D8_GL_SWAP(name)                                                                                   \
    g_list.direct.name = g_gl.name;                                                                          \
    g_gl.name = &Recorded<&D3D8GlApi::name, decltype(&::name)>::record;
    D3D8_GL_RECORDED(D3D8_GL_SWAP)
#undef D3D8_GL_SWAP
#define D3D8_GL_SWAP_WITH_BYTES(name, recorded)                                                              \
    g_list.direct.name = g_gl.name;                                                                          \
    g_gl.name = &recorded::record;
    D3D8_GL_RECORDED_WITH_BYTES(D3D8_GL_SWAP_WITH_BYTES)
#undef D3D8_GL_SWAP_WITH_BYTES
    g_list.recording = true;
}

bool d3d8_gl_recording()
{
    return g_list.recording;
}

// The entries are restored before the walk so each replayed call reaches the driver; if they were
// still swapped, replay would append to the very list being walked and could reallocate it. With
// `dropping` set, the pass is discarded as d3d8_gl_drop does.
void d3d8_gl_submit()
{
    if (!g_list.recording) return;
    if (g_list.dropping) return d3d8_gl_drop();
    stop_recording();
    const Word* first = g_list.commands.words.data();
    send_words(first, first + g_list.commands.used);
    if (g_list.keeping) {
        // Appends rather than replaces, so `kept` holds every pass submitted since keeping was
        // turned on, back to back, and can be resent whole with d3d8_gl_send.
        g_list.kept.words.insert(g_list.kept.words.end(), first, first + g_list.commands.used);
        g_list.kept.calls += g_list.commands.calls;
    }
    g_list.commands.clear();
}

// Restores the driver's entries and discards the pass without sending any of it.
void d3d8_gl_drop()
{
    if (!g_list.recording) return;
    stop_recording();
    g_list.commands.clear();
}

void d3d8_gl_seam_keep_submitted(bool on)
{
    // Turning keeping on empties the kept list; turning it off leaves the kept list readable.
    if (on) g_list.kept = {};
    g_list.keeping = on;
}

void d3d8_gl_seam_drop_submitted(bool on)
{
    g_list.dropping = on;
}

// Returns the same object later submits append to, so the reference sees passes submitted after it
// was taken.
const GlCommands& d3d8_gl_seam_submitted()
{
    return g_list.kept;
}
