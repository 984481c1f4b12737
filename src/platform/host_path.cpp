/*
 * Turns the programs' Windows-style paths into host paths and host paths back into Windows form,
 * and matches names against wildcard patterns. A Windows path is converted to UTF-8, its
 * backslashes become slashes, and then its components are walked from the root or the current
 * folder. A component that does not exist as spelled is replaced by an entry of its folder that
 * differs only in ASCII case. Going back, slashes become backslashes and non-ASCII text must
 * convert to Shift-JIS or the path is refused.
 */
#include "platform/impl/host_path.h"

#include "platform/impl/sjis.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

// Pure ASCII is read alike as Shift-JIS and UTF-8, so such text skips conversion.
bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Only ASCII letters fold, and bytes of 0x80 and above must match exactly.
char fold_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_nocase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return fold_ascii(x) == fold_ascii(y); });
}

bool exists(const std::string& path)
{
    struct stat info {};
    // lstat, so a dangling link still counts as an existing entry and is not replaced by a case
    // match.
    return lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` that equals `name` but for case; the lowest in byte order when several
// do, so the choice never depends on the directory's order. Empty when none does.
std::string match_in_folder(const std::string& folder, std::string_view name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (equal_nocase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    closedir(dir);
    return best;
}

} // namespace

std::string host_path_from_windows(std::string_view path)
{
    // Converted first: a Shift-JIS trail byte may equal '\', a UTF-8 byte never does.
    std::string text = is_ascii(path) ? std::string(path) : sjis_to_utf8(path);
    std::replace(text.begin(), text.end(), '\\', '/');

    // A relative path is resolved from the current folder: match_in_folder opens "." for an empty
    // folder.
    std::string result = text.starts_with('/') ? "/" : "";
    bool matching = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.find('/', start), text.size());
        std::string_view name(text.data() + start, end - start);
        start = end + 1;
        // Empty components from doubled or leading slashes are dropped, so "a//b" becomes "a/b".
        if (name.empty()) continue;
        std::string spelled = result + std::string(name);
        // Once a component has no match, its folder cannot exist, so the rest is kept as spelled.
        // For example, "Save\DATA.SAV" with entries "save" and "data.sav" gives "save/data.sav".
        if (matching && name != "." && name != ".." && !exists(spelled)) {
            std::string found = match_in_folder(result, name);
            if (found.empty())
                matching = false;
            else
                spelled = result + found;
        }
        result = spelled + "/";
    }
    // A trailing slash survives only when the input had one, and the root stays "/".
    if (!text.ends_with('/') && result.size() > 1) result.pop_back();
    return result;
}

std::optional<std::string> host_path_to_windows(std::string_view host_path)
{
    std::string text(host_path);
    std::replace(text.begin(), text.end(), '/', '\\');
    if (is_ascii(text)) return text;
    auto converted = utf8_to_sjis(text);
    if (!converted) host_path_report_refused(host_path);
    return converted;
}

void host_path_report_refused(std::string_view text)
{
    std::fprintf(stderr, "\"%.*s\" cannot be expressed in Shift-JIS and is refused.\n",
                 static_cast<int>(text.size()), text.data());
}

// '*' matches any run of bytes, including none, by trying the rest of the pattern at each
// position. '?' matches exactly one byte, and other characters match ASCII-case-insensitively. For
// example, "*.sav" matches "A.SAV" once '*' takes "A".
bool host_name_matches(std::string_view pattern, std::string_view name)
{
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '*')
        return host_name_matches(pattern.substr(1), name) ||
               (!name.empty() && host_name_matches(pattern, name.substr(1)));
    return !name.empty() &&
           (pattern.front() == '?' || fold_ascii(pattern.front()) == fold_ascii(name.front())) &&
           host_name_matches(pattern.substr(1), name.substr(1));
}
