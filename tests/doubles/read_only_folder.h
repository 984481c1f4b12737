// A folder that the calling thread may read but not write while it lives (mode 0500). The owner's
// bits do not bind a thread that may override them (root's), so that thread sets the override
// aside too, and takes it back at the end.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : m_folder(std::move(folder))
    {
        m_holds = chmod(m_folder.c_str(), 0500) == 0 && set_overrides(false);
    }
    ~ReadOnlyFolder()
    {
        set_overrides(true);
        chmod(m_folder.c_str(), 0700);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether the folder is closed to the thread's writes.
    bool Holds() const { return m_holds; }

private:
    static constexpr std::uint32_t k_overrides = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;

    // The thread's own effective capabilities, within what it is permitted; no other thread's.
    static bool set_overrides(bool on)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0) return false;
        data[0].effective =
            on ? data[0].effective | (data[0].permitted & k_overrides) : data[0].effective & ~k_overrides;
        return syscall(SYS_capset, &header, data) == 0;
    }

    std::filesystem::path m_folder;
    bool m_holds = false;
};
