// The OpenGL entry points the Direct3D 8 backend calls, loaded through SDL for the context that
// is current (no link against a GL library). Only src/platform/d3d8_gl*.cpp include this.
#pragma once

// Makes SDL_opengl.h declare every function of its extension header as a prototype. It must come
// before the include, since a definition after the header has been read changes nothing. Without
// it, functions beyond OpenGL 1.1, such as glGenQueries or glBufferStorage, have no declaration,
// and the decltype(&::name) of each pointer below fails to compile. The prototypes are read only
// for their types: every call goes through a pointer of g_gl.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

// The entry points the backend needs, as an X-macro: each X(name) is expanded by whatever macro is
// passed in, here D3D8_GL_MEMBER, which declares one pointer per name. Every entry but the last
// ends with a backslash, so adding a name means adding a line above glUniform4fv or moving that
// backslash. A name must be a function the header declares with a single signature, or taking its
// address fails. Since d3d8_gl_load fails when a function is missing, an entry point a context may
// lack is kept outside this list, as glBufferStorage is.
#define D3D8_GL_FUNCTIONS(X)                                                                                 \
    X(glGetError)                                                                                            \
    X(glGetString)                                                                                           \
    X(glGetIntegerv)                                                                                         \
    X(glFinish)                                                                                              \
    X(glGenQueries)                                                                                          \
    X(glDeleteQueries)                                                                                       \
    X(glBeginQuery)                                                                                          \
    X(glEndQuery)                                                                                            \
    X(glGetQueryObjectui64v)                                                                                 \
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
    X(glCullFace)                                                                                            \
    X(glFrontFace)                                                                                           \
    X(glPolygonMode)                                                                                         \
    X(glPixelStorei)                                                                                         \
    X(glReadPixels)                                                                                          \
    X(glClipControl)                                                                                         \
    X(glGenTextures)                                                                                         \
    X(glDeleteTextures)                                                                                      \
    X(glBindTexture)                                                                                         \
    X(glActiveTexture)                                                                                       \
    X(glTexImage2D)                                                                                          \
    X(glTexSubImage2D)                                                                                       \
    X(glCompressedTexImage2D)                                                                                \
    X(glTexParameteri)                                                                                       \
    X(glGenSamplers)                                                                                         \
    X(glDeleteSamplers)                                                                                      \
    X(glBindSampler)                                                                                         \
    X(glSamplerParameteri)                                                                                   \
    X(glSamplerParameterf)                                                                                   \
    X(glSamplerParameterfv)                                                                                  \
    X(glGenRenderbuffers)                                                                                    \
    X(glDeleteRenderbuffers)                                                                                 \
    X(glBindRenderbuffer)                                                                                    \
    X(glRenderbufferStorage)                                                                                 \
    X(glRenderbufferStorageMultisample)                                                                      \
    X(glGenFramebuffers)                                                                                     \
    X(glDeleteFramebuffers)                                                                                  \
    X(glBindFramebuffer)                                                                                     \
    X(glFramebufferTexture2D)                                                                                \
    X(glFramebufferRenderbuffer)                                                                             \
    X(glBlitFramebuffer)                                                                                     \
    X(glGenBuffers)                                                                                          \
    X(glDeleteBuffers)                                                                                       \
    X(glBindBuffer)                                                                                          \
    X(glBufferData)                                                                                          \
    X(glBufferSubData)                                                                                       \
    X(glMapBufferRange)                                                                                      \
    X(glFenceSync)                                                                                           \
    X(glClientWaitSync)                                                                                      \
    X(glDeleteSync)                                                                                          \
    X(glGenVertexArrays)                                                                                     \
    X(glDeleteVertexArrays)                                                                                  \
    X(glBindVertexArray)                                                                                     \
    X(glEnableVertexAttribArray)                                                                             \
    X(glDisableVertexAttribArray)                                                                            \
    X(glVertexAttribPointer)                                                                                 \
    X(glDrawArrays)                                                                                          \
    X(glDrawElementsBaseVertex)                                                                              \
    X(glCreateShader)                                                                                        \
    X(glDeleteShader)                                                                                        \
    X(glShaderSource)                                                                                        \
    X(glCompileShader)                                                                                       \
    X(glGetShaderiv)                                                                                         \
    X(glGetShaderInfoLog)                                                                                    \
    X(glCreateProgram)                                                                                       \
    X(glDeleteProgram)                                                                                       \
    X(glAttachShader)                                                                                        \
    X(glBindAttribLocation)                                                                                  \
    X(glLinkProgram)                                                                                         \
    X(glGetProgramiv)                                                                                        \
    X(glGetProgramInfoLog)                                                                                   \
    X(glUseProgram)                                                                                          \
    X(glGetUniformLocation)                                                                                  \
    X(glUniform1i)                                                                                           \
    X(glUniform1f)                                                                                           \
    X(glUniform4f)                                                                                           \
    X(glUniform4fv)

// Holds one pointer per entry point, each of exactly the type of its prototype. A call through
// g_gl is therefore checked against the header's signature, and any function of the same signature
// may be stored in a pointer's place. Every pointer starts null, so calling one before
// d3d8_gl_load has succeeded calls through a null pointer.
struct D3D8GlApi {
// The :: makes the operand name the global function. Unqualified, the name would be looked up in
// the class being defined, where a member of that same name is being declared, and a name that
// changes meaning inside a class body makes the program ill-formed. The decltype of the function's
// address gives a pointer type such as void (APIENTRY*)(GLenum) for glEnable, keeping the calling
// convention on platforms where APIENTRY is not empty.
#define D3D8_GL_MEMBER(name) decltype(&::name) name = nullptr;
    // Expands to one member declaration per listed name, in list order. The helper macro is then
    // undefined, so it does not reach the files that include this header, and another expansion of
    // the list can define its own X.
    D3D8_GL_FUNCTIONS(D3D8_GL_MEMBER)
#undef D3D8_GL_MEMBER
    decltype(&::glBufferStorage) glBufferStorage = nullptr; // null when the context lacks it
};

// The entry points of the current context; every backend context shares them.
extern D3D8GlApi g_gl;

// Loads g_gl for the current context. False when the context is older than OpenGL 3.3 or
// lacks clip control (Direct3D's depth range) or a function is missing. glBufferStorage stays
// null unless the context has immutable buffer storage (OpenGL 4.4 or ARB_buffer_storage).
bool d3d8_gl_load();
