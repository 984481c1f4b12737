#include "lib/file_cache.h"

#include "lib/le_bytes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>

namespace {

namespace fs = std::filesystem;

constexpr char k_magic[8] = {'K', 'R', 'O', 'F', 'C', 'A', 'C', '1'};

// Where the running program keeps an entry, and the build it belongs to.
struct CacheEntry {
    fs::path folder;
    std::string name;
    std::string build;
    fs::path path() const { return folder / (name + "." + build); }
};

// The entry `name` of the running program's build: the build is the program file's size, file
// number and change time, as the running process sees it (a program relinked since it started is
// not the running one: it caches nothing).
std::optional<CacheEntry> program_entry(const std::string& name)
{
    struct stat info;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || stat("/proc/self/exe", &info) != 0) return std::nullopt;
    struct stat on_disk;
    if (stat(program.c_str(), &on_disk) != 0 || on_disk.st_ino != info.st_ino) return std::nullopt;
    const std::string build = std::to_string(info.st_size) + "-" + std::to_string(info.st_ino) + "-" +
                              std::to_string(info.st_mtim.tv_sec) + "." +
                              std::to_string(info.st_mtim.tv_nsec);
    return CacheEntry{program.parent_path() / (program.filename().string() + ".cache"), name, build};
}

// A name private to this process beside the entry, to store it under before it is renamed.
fs::path private_path(const CacheEntry& entry)
{
    return entry.path().string() + ".part" + std::to_string(getpid());
}

// The entry's lock, held while one process makes the entry: the others wait for it and read what
// it stored rather than make the entry too. The lock's file stays (removing it would let a process
// lock a new file while another still holds the old one); its name ends with the build, so that it
// goes with the build's entries. Without a lock file the entry is made unguarded.
class EntryLock {
public:
    explicit EntryLock(const CacheEntry& entry)
    {
        std::error_code error;
        fs::create_directories(entry.folder, error);
        const fs::path path = entry.folder / (".lock-" + entry.name + "." + entry.build);
        m_descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        while (m_descriptor >= 0 && flock(m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~EntryLock()
    {
        if (m_descriptor >= 0) close(m_descriptor);
    }
    EntryLock(const EntryLock&) = delete;
    EntryLock& operator=(const EntryLock&) = delete;

private:
    int m_descriptor = -1;
};

// The entries other builds of the program stored.
void remove_other_builds(const CacheEntry& entry)
{
    std::error_code error;
    for (const fs::directory_entry& held : fs::directory_iterator(entry.folder, error)) {
        const std::string held_name = held.path().filename().string();
        if (!held_name.ends_with("." + entry.build) && held_name.find(".part") == std::string::npos)
            fs::remove_all(held.path(), error);
    }
}

std::vector<std::uint8_t> sources_bytes(const std::vector<ArchiveSource>& files)
{
    std::vector<std::uint8_t> bytes(std::begin(k_magic), std::end(k_magic));
    le_put_u32(bytes, static_cast<std::uint32_t>(files.size()));
    for (const ArchiveSource& file : files) {
        le_put_u32(bytes, static_cast<std::uint32_t>(file.path.size()));
        bytes.insert(bytes.end(), file.path.begin(), file.path.end());
        le_put_u32(bytes, static_cast<std::uint32_t>(file.bytes.size()));
        bytes.insert(bytes.end(), file.bytes.begin(), file.bytes.end());
    }
    return bytes;
}

// Reads a little-endian count or size, advancing `at`; nothing past the end.
std::optional<std::uint32_t> take_u32(std::span<const std::uint8_t> bytes, std::size_t& at)
{
    if (bytes.size() - at < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    at += 4;
    return value;
}

// The files of a stored entry; nothing when it is not one in full.
std::optional<std::vector<ArchiveSource>> sources_of(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < sizeof k_magic || std::memcmp(bytes.data(), k_magic, sizeof k_magic) != 0)
        return std::nullopt;
    std::size_t at = sizeof k_magic;
    const std::optional<std::uint32_t> count = take_u32(bytes, at);
    if (!count) return std::nullopt;
    std::vector<ArchiveSource> files;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::optional<std::uint32_t> path_size = take_u32(bytes, at);
        if (!path_size || bytes.size() - at < *path_size) return std::nullopt;
        ArchiveSource file;
        file.path.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + *path_size));
        at += *path_size;
        const std::optional<std::uint32_t> size = take_u32(bytes, at);
        if (!size || bytes.size() - at < *size) return std::nullopt;
        file.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + *size));
        at += *size;
        files.push_back(std::move(file));
    }
    if (at != bytes.size()) return std::nullopt;
    return files;
}

// The file is mapped rather than read: its bytes are copied once, into the files.
std::optional<std::vector<ArchiveSource>> read_sources(const fs::path& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat info;
    void* mapped =
        fstat(descriptor, &info) == 0 && info.st_size > 0
            ? mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0)
            : MAP_FAILED;
    close(descriptor);
    if (mapped == MAP_FAILED) return std::nullopt;
    std::optional<std::vector<ArchiveSource>> files =
        sources_of({static_cast<const std::uint8_t*>(mapped), static_cast<std::size_t>(info.st_size)});
    munmap(mapped, static_cast<std::size_t>(info.st_size));
    return files;
}

// Stores what `write` writes under a private name and renames it to the entry, so no process
// sees it half written. Another process may have stored the same entry first: either serves.
void store(const CacheEntry& entry, const std::function<bool(const fs::path&)>& write)
{
    std::error_code error;
    fs::create_directories(entry.folder, error);
    const fs::path part = private_path(entry);
    fs::remove_all(part, error);
    if (!error && write(part) && std::rename(part.c_str(), entry.path().c_str()) == 0)
        remove_other_builds(entry);
    fs::remove_all(part, error);
}

} // namespace

std::vector<ArchiveSource> file_cache_sources(const std::string& name,
                                              const std::function<std::vector<ArchiveSource>()>& make)
{
    const std::optional<CacheEntry> entry = program_entry(name);
    if (!entry) return make();
    if (std::optional<std::vector<ArchiveSource>> stored = read_sources(entry->path()))
        return std::move(*stored);
    const EntryLock lock(*entry);
    if (std::optional<std::vector<ArchiveSource>> stored = read_sources(entry->path()))
        return std::move(*stored);
    std::vector<ArchiveSource> files = make();
    store(*entry, [&](const fs::path& part) { return tools_write_file(part, sources_bytes(files)); });
    return files;
}

bool file_cache_folder(const std::string& name, const std::filesystem::path& folder,
                       const std::function<bool(const std::filesystem::path&)>& write)
{
    const std::optional<CacheEntry> entry = program_entry(name);
    if (!entry) return write(folder);
    std::error_code error;
    if (!fs::is_directory(entry->path(), error)) {
        const EntryLock lock(*entry);
        if (!fs::is_directory(entry->path(), error)) store(*entry, write);
    }
    if (!fs::is_directory(entry->path(), error)) return write(folder);
    fs::copy(entry->path(), folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    return !error;
}
