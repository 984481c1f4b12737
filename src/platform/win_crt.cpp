/*
 * Turns the host's UTF-8 arguments into the Shift-JIS argument vector the program reads, and opens
 * C streams at the program's paths. crt_set_arguments keeps the strings in g_arguments and their
 * pointers in g_argument_pointers. g_crt_argv points into both, so they must stay unchanged until
 * it is set again.
 */
#include "platform/win_crt.h"

#include "platform/impl/host_folders.h"
#include "platform/impl/host_path.h"
#include "platform/impl/sjis.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int g_crt_argc = 0;
char** g_crt_argv = nullptr;

namespace {
std::vector<std::string> g_arguments;
std::vector<char*> g_argument_pointers;
} // namespace

void crt_set_arguments(int argc, char** argv)
{
    g_arguments.clear();
    for (int i = 0; i < argc; ++i) {
        // An argument Shift-JIS cannot express keeps its bytes; the program then refuses it by name.
        std::string host = argv[i];
        g_arguments.push_back(utf8_to_sjis(host).value_or(host));
    }
    g_argument_pointers.clear();
    // Pointers are taken only after every string is stored, since growing the vector could move
    // the strings' bytes.
    for (std::string& argument : g_arguments)
        g_argument_pointers.push_back(argument.data());
    // A null entry ends the vector, as with C's argv.
    g_argument_pointers.push_back(nullptr);
    g_crt_argc = argc;
    g_crt_argv = g_argument_pointers.data();
}

errno_t fopen_s(FILE** file, const char* path, const char* mode)
{
    if (!file) return EINVAL;
    *file = nullptr;
    if (!path || !mode) return EINVAL;
    std::string_view how(mode);
    if (how.empty() || std::string_view("rwa").find(how.front()) == std::string_view::npos) return EINVAL;
    // "r+" gives O_RDWR, "w" gives O_WRONLY|O_CREAT|O_TRUNC and "a+" gives
    // O_RDWR|O_CREAT|O_APPEND.
    int flags = how.find('+') != how.npos ? O_RDWR : how.front() == 'r' ? O_RDONLY : O_WRONLY;
    if (how.front() == 'w') flags |= O_CREAT | O_TRUNC;
    if (how.front() == 'a') flags |= O_CREAT | O_APPEND;
    std::string host = host_path_from_windows(path);
    int fd = host_open_regular(host, flags | O_CLOEXEC, host_new_entry_mode(host, false));
    if (fd < 0) return errno;
    *file = fdopen(fd, mode);
    if (*file) return 0;
    // errno is saved before close can change it. The descriptor is closed because no stream took
    // it.
    int error = errno;
    close(fd);
    return error;
}
