#include "platform/movie_libraries.h"

#include "platform/impl/mmstream_seams.h"

#include <dlfcn.h>

#include <atomic>
#include <optional>

namespace {

std::atomic<bool> g_hidden{false};

struct LibraryHandles {
    void* avutil;
    void* swresample;
    void* swscale;
    void* avcodec;
    void* avformat;
};

// The shared object of the major version whose headers the program was built with (another major
// version has another ABI). It stays loaded for the life of the process: the calls point into it.
#define MOVIE_LIBRARY_OPEN(library, major)                                                                   \
    dlopen("lib" #library ".so." AV_STRINGIFY(major), RTLD_NOW | RTLD_LOCAL)

std::optional<LibraryHandles> open_libraries()
{
    const LibraryHandles handles{
        .avutil = MOVIE_LIBRARY_OPEN(avutil, LIBAVUTIL_VERSION_MAJOR),
        .swresample = MOVIE_LIBRARY_OPEN(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
        .swscale = MOVIE_LIBRARY_OPEN(swscale, LIBSWSCALE_VERSION_MAJOR),
        .avcodec = MOVIE_LIBRARY_OPEN(avcodec, LIBAVCODEC_VERSION_MAJOR),
        .avformat = MOVIE_LIBRARY_OPEN(avformat, LIBAVFORMAT_VERSION_MAJOR),
    };
    if (!handles.avutil || !handles.swresample || !handles.swscale || !handles.avcodec || !handles.avformat)
        return std::nullopt;
    return handles;
}
#undef MOVIE_LIBRARY_OPEN

std::optional<MovieLibraries> load_libraries()
{
    const std::optional<LibraryHandles> handles = open_libraries();
    if (!handles) return std::nullopt;
    MovieLibraries calls{};
    bool complete = true;
#define MOVIE_LIBRARY_LOAD(library, call)                                                                    \
    calls.call = reinterpret_cast<decltype(calls.call)>(dlsym(handles->library, #call));                     \
    complete = complete && calls.call;
    MOVIE_LIBRARY_CALLS(MOVIE_LIBRARY_LOAD)
#undef MOVIE_LIBRARY_LOAD
    if (!complete) return std::nullopt;
    return calls;
}

} // namespace

const MovieLibraries* movie_libraries()
{
    if (g_hidden) return nullptr;
    static const std::optional<MovieLibraries> loaded = load_libraries();
    return loaded ? &*loaded : nullptr;
}

void mmstream_seam_hide_libraries(bool hidden)
{
    g_hidden = hidden;
}
