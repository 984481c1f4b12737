// The OpenGL backend's command list. While it records, the entry points of g_gl that a pass of
// draws calls (capabilities and states, bindings, attribute layouts, uniforms, clears, draws and
// writes into buffers) append the call and its arguments, copied, to the list instead of reaching
// the driver; a submission sends them to the current context in one burst, in the order they were
// made. The entry points that create, delete, fill textures or query objects stay direct: code that
// calls them while the list holds calls that depend on it submits the list first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Recorded calls, as words: each call's replay and then its arguments.
struct GlCommands {
    std::vector<std::uint64_t> words;
    std::size_t calls = 0;
};

// From now on the recorded entry points of g_gl append to the list (nothing when it records).
void d3d8_gl_record();
bool d3d8_gl_recording();
// Sends the list to the current context and empties it; g_gl reaches the driver again.
void d3d8_gl_submit();
// Empties the list unsent (its context is gone); g_gl reaches the driver again.
void d3d8_gl_drop();

// Benchmark seam: while on, every submission's calls are also appended to a copy, which stays
// until the seam is turned on again.
void d3d8_gl_seam_keep_submitted(bool on);
const GlCommands& d3d8_gl_seam_submitted();
// Benchmark seam: while on, submissions empty the list unsent.
void d3d8_gl_seam_drop_submitted(bool on);
// Sends recorded calls (such a copy) to the current context; nothing may be recording.
void d3d8_gl_send(const GlCommands& commands);
