// Loading the OpenGL entry points of the Direct3D 8 backend.
#include "platform/impl/d3d8_gl_api.h"

#include <SDL.h>

#include <cstdio>

// Function table filled by d3d8_gl_load; its entries are meaningful only after that call.
D3D8GlApi g_gl;

namespace {

bool version_at_least(int major, int minor)
{
    const char* text = reinterpret_cast<const char*>(g_gl.glGetString(GL_VERSION));
    int have_major = 0, have_minor = 0;
    // A missing or unparsable version string counts as too old; for example "4.6.0" parses to 4
    // and 6, which satisfies a 4.5 request.
    if (!text || std::sscanf(text, "%d.%d", &have_major, &have_minor) != 2) return false;
    return have_major > major || (have_major == major && have_minor >= minor);
}

} // namespace

bool d3d8_gl_load()
{
    bool complete = true;
#define D3D8_GL_LOAD(name)                                                                                   \
    g_gl.name = reinterpret_cast<decltype(g_gl.name)>(SDL_GL_GetProcAddress(#name));                         \
    complete = complete && g_gl.name != nullptr;
    // Every listed entry point is looked up even after one fails, but a single null result keeps
    // complete false.
    D3D8_GL_FUNCTIONS(D3D8_GL_LOAD)
#undef D3D8_GL_LOAD
    if (!complete || !version_at_least(3, 3)) return false;
    // Optional: left null unless GL 4.4 or the extension is present, so callers must test it.
    g_gl.glBufferStorage =
        version_at_least(4, 4) || SDL_GL_ExtensionSupported("GL_ARB_buffer_storage")
            ? reinterpret_cast<decltype(g_gl.glBufferStorage)>(SDL_GL_GetProcAddress("glBufferStorage"))
            : nullptr;
    // Clip control is required; without it loading fails even though the table is filled.
    return version_at_least(4, 5) || SDL_GL_ExtensionSupported("GL_ARB_clip_control");
}
