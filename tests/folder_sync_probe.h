// Watches the folder syncs that make renames last, while it lives: each sync is kept as the folder,
// whether the system took it, and what one file of that folder held at that moment.
#pragma once

#include "platform/impl/test_seams.h"

#include "temp_folder.h"

#include <filesystem>
#include <string>
#include <vector>

class FolderSyncProbe {
public:
    explicit FolderSyncProbe(std::filesystem::path file) : m_file(std::move(file))
    {
        seam_on_folder_sync(
            [this](const std::string& folder, bool synced) { m_syncs.push_back(line(folder, synced)); });
    }
    ~FolderSyncProbe() { seam_on_folder_sync(nullptr); }
    FolderSyncProbe(const FolderSyncProbe&) = delete;
    FolderSyncProbe& operator=(const FolderSyncProbe&) = delete;

    const std::vector<std::string>& Syncs() const { return m_syncs; }
    // The one sync a write of the file leaves: its folder's, taken once the file held what it
    // holds now.
    std::vector<std::string> AfterTheWrite() const { return {line(m_file.parent_path().string(), true)}; }

private:
    std::string line(const std::string& folder, bool synced) const
    {
        return folder + (synced ? " synced, " : " not synced, ") + m_file.filename().string() + " holding " +
               (std::filesystem::exists(m_file) ? "\"" + read_host_file(m_file) + "\"" : "nothing");
    }

    std::filesystem::path m_file;
    std::vector<std::string> m_syncs;
};
