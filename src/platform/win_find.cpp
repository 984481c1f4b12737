// Folder listings: the whole folder is read and sorted when the search starts, so the order
// does not depend on the host's directory order and every run sees the same one.
#include "platform/impl/host_path.h"
#include "platform/impl/mbcs.h"
#include "platform/impl/win_file_time.h"
#include "platform/impl/win_handles.h"
#include "platform/win_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A search handle's state: every matching entry of the folder, listed and sorted once by
// FindFirstFileA, and next, the index of the entry FindNextFileA hands out on its next call.
class FindObject : public HandleObject {
public:
    std::vector<WIN32_FIND_DATAA> entries;
    // Set to 1 by FindFirstFileA, since that call already returns entry 0; once it reaches
    // entries.size() each further FindNextFileA fails with ERROR_NO_MORE_FILES.
    std::size_t next = 0;
};

// '*' any run of characters, '?' one, ASCII letters in either case; a double-byte character
// counts as one.
bool pattern_matches(std::string_view pattern, std::string_view name)
{
    if (pattern.empty()) return name.empty();
    // A star tries every split of the name, from taking nothing up to taking all of it, so "*"
    // matches the empty name and "a*" matches "a".
    if (pattern.front() == '*') {
        for (std::size_t at = 0;; ++at) {
            if (pattern_matches(pattern.substr(1), name.substr(at))) return true;
            if (at == name.size()) return false;
        }
    }
    if (name.empty()) return false;
    // The width of the name's next character is 2 only for a lead byte with a byte after it, so
    // '?' takes a whole double-byte character; a lead byte at the very end counts as 1.
    std::size_t width =
        mbcs_is_lead_byte(static_cast<unsigned char>(name.front())) && name.size() > 1 ? 2 : 1;
    if (pattern.front() == '?') return pattern_matches(pattern.substr(1), name.substr(width));
    // Compares the same number of bytes from the pattern when it has them. For example, pattern
    // "A" against name "ab" compares the folded one-byte prefixes, which match, and then ""
    // against "b" fails.
    std::size_t pattern_width = std::min(width, pattern.size());
    if (mbcs_fold_case(pattern.substr(0, pattern_width)) != mbcs_fold_case(name.substr(0, width)))
        return false;
    return pattern_matches(pattern.substr(pattern_width), name.substr(width));
}

// The entry's record; false when the host name cannot be spelled in the program's code page.
bool make_entry(const std::string& folder, const char* host_name, WIN32_FIND_DATAA& out)
{
    std::optional<std::string> name = host_path_to_windows(host_name);
    // A name too long for cFileName with its terminator is skipped rather than cut short.
    if (!name || name->size() >= sizeof out.cFileName) return false;
    out = WIN32_FIND_DATAA{};
    std::memcpy(out.cFileName, name->c_str(), name->size() + 1);
    std::string path = folder + "/" + host_name;
    struct stat link {};
    struct stat target {};
    // lstat tells whether the entry is itself a link; stat then describes the link's target.
    if (lstat(path.c_str(), &link) != 0) return false;
    bool is_link = S_ISLNK(link.st_mode);
    // A link whose target is gone is listed as the link itself.
    if (!is_link || stat(path.c_str(), &target) != 0) target = link;
    // Directories get the directory bit and regular files none; sockets, pipes and other kinds get
    // the device bit. A link also gets the reparse-point bit.
    out.dwFileAttributes = S_ISDIR(target.st_mode)   ? FILE_ATTRIBUTE_DIRECTORY
                           : S_ISREG(target.st_mode) ? 0
                                                     : FILE_ATTRIBUTE_DEVICE;
    if (is_link) out.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    // A regular file with no other bit is reported with FILE_ATTRIBUTE_NORMAL alone.
    if (out.dwFileAttributes == 0) out.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Split into two 32-bit halves: a size of 0x140000000 bytes gives nFileSizeHigh 1 and
    // nFileSizeLow 0x40000000. Directories report 0.
    auto size = S_ISDIR(target.st_mode) ? std::uint64_t{0} : static_cast<std::uint64_t>(target.st_size);
    out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(size);
    out.ftLastWriteTime = file_time_of(target.st_mtim);
    out.ftLastAccessTime = file_time_of(target.st_atim);
    // The creation time repeats the last write time.
    out.ftCreationTime = out.ftLastWriteTime;
    return true;
}

// Compares case-folded names first, then raw bytes, so names that differ only in case still get a
// fixed order: "ABC" sorts before "abc" because 'A' < 'a'.
bool by_name(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b)
{
    std::string folded_a = mbcs_fold_case(a.cFileName);
    std::string folded_b = mbcs_fold_case(b.cFileName);
    if (folded_a != folded_b) return folded_a < folded_b;
    return std::strcmp(a.cFileName, b.cFileName) < 0;
}

// The folder's matching entries, "." and ".." first; false (last error set) when it cannot be read.
bool list_folder(const std::string& folder, std::string_view pattern, std::vector<WIN32_FIND_DATAA>& out)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return win_fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                            : win_error_from_errno(errno));
    std::vector<WIN32_FIND_DATAA> dots;
    while (const dirent* entry = readdir(dir)) {
        // "." and ".." are kept apart so that they lead the listing however the other names sort.
        bool dot = std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0;
        WIN32_FIND_DATAA data;
        // An entry is dropped without error when its name cannot be converted, when its lstat
        // fails or when the pattern rejects it. The pattern is tested against the converted name,
        // not the host name.
        if (!make_entry(folder, entry->d_name, data) || !pattern_matches(pattern, data.cFileName)) continue;
        (dot ? dots : out).push_back(data);
    }
    closedir(dir);
    std::sort(dots.begin(), dots.end(), by_name);
    std::sort(out.begin(), out.end(), by_name);
    out.insert(out.begin(), dots.begin(), dots.end());
    return true;
}

} // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data) return win_fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::string_view path(pattern);
    std::size_t split = path.find_last_of("\\/");
    std::string_view name = split == std::string_view::npos ? path : path.substr(split + 1);
    if (name.empty()) return win_fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    // "*.*" is widened to "*" because the matcher would otherwise demand a literal dot and miss
    // names that have none.
    if (name == "*.*") name = "*";
    // With no separator the current folder is searched; a separator at 0, as in "/x*", searches
    // the root.
    std::string folder = split == std::string_view::npos ? "."
                         : split == 0                    ? "/"
                                                         : host_path_from_windows(path.substr(0, split));
    auto find = std::make_shared<FindObject>();
    if (!list_folder(folder, name, find->entries)) return INVALID_HANDLE_VALUE;
    // An empty listing fails with ERROR_FILE_NOT_FOUND, and no handle is made.
    if (find->entries.empty()) return win_fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    *data = find->entries[0];
    find->next = 1;
    // If handle_add yields a null handle, the listing is dropped and INVALID_HANDLE_VALUE is
    // returned.
    HANDLE handle = handle_add(find);
    return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data)
{
    auto object = handle_get<FindObject>(find);
    // A handle that does not yield a FindObject fails here without a new error code being set.
    if (!object) return FALSE;
    if (!data) return win_fail(ERROR_INVALID_PARAMETER);
    if (object->next >= object->entries.size()) return win_fail(ERROR_NO_MORE_FILES);
    *data = object->entries[object->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    // The type is checked first so that FindClose never closes a handle of another kind.
    if (!handle_get<FindObject>(find)) return FALSE;
    return handle_close(find) ? TRUE : FALSE;
}

FILETIME file_time_of(const struct timespec& time)
{
    // Counts 100-nanosecond ticks: seconds plus FILE_TIME_SECONDS_1601_TO_1970, times 10,000,000,
    // plus nanoseconds / 100. For example, tv_sec 0 and tv_nsec 250 add 2 ticks to the offset
    // alone.
    std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.tv_sec) + FILE_TIME_SECONDS_1601_TO_1970) * 10000000ull +
        static_cast<std::uint64_t>(time.tv_nsec) / 100;
    // FILETIME holds the low 32 bits first, then the high 32 bits.
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
