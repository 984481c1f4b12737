// The object behind a file-mapping handle, shared by the mappings of files (win_file.cpp) and the
// named shared memory (win_shared_memory.cpp), which MapViewOfFile maps alike.
#pragma once

#include "platform/impl/win_handles.h"

#include <cstdint>

class MappingObject : public HandleObject {
public:
    MappingObject(int fd, std::uint64_t size, bool writable) : fd(fd), size(size), writable(writable) {}
    ~MappingObject() override;

    const int fd;
    const std::uint64_t size;
    const bool writable; // views may be mapped for writing
};

// CreateFileMappingA on INVALID_HANDLE_VALUE: memory of `size` bytes (the paging file's part on
// the platform), named or not.
HANDLE shared_memory_create(DWORD protect, std::uint64_t size, const char* name);
