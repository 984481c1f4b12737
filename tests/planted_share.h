// A shared-memory object planted under a host name before the program comes, as another user of
// the machine could plant it: zeros of the given size, mode and owner. Removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

class PlantedShare {
public:
    PlantedShare(std::string host, std::size_t bytes, mode_t mode, uid_t owner = geteuid())
        : m_host(std::move(host)), m_bytes(bytes),
          m_fd(shm_open(m_host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600))
    {
        EXPECT_GE(m_fd, 0) << m_host;
        EXPECT_EQ(ftruncate(m_fd, static_cast<off_t>(bytes)), 0);
        EXPECT_EQ(fchmod(m_fd, mode), 0);
        EXPECT_EQ(fchown(m_fd, owner, static_cast<gid_t>(-1)), 0);
    }
    ~PlantedShare()
    {
        if (m_fd >= 0) close(m_fd);
        shm_unlink(m_host.c_str());
    }
    PlantedShare(const PlantedShare&) = delete;
    PlantedShare& operator=(const PlantedShare&) = delete;

    // Whether it still holds nothing but zeros.
    bool untouched() const
    {
        void* view = mmap(nullptr, m_bytes, PROT_READ, MAP_SHARED, m_fd, 0);
        if (view == MAP_FAILED) return false;
        const auto* bytes = static_cast<const std::uint8_t*>(view);
        bool zeros = std::all_of(bytes, bytes + m_bytes, [](std::uint8_t byte) { return byte == 0; });
        munmap(view, m_bytes);
        return zeros;
    }

private:
    std::string m_host;
    std::size_t m_bytes;
    int m_fd;
};
