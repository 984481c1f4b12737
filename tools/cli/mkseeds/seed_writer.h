// What the seed writers of mkseeds share: the writer of FOLDER/<target>/<name> and small byte
// helpers. Each group of targets writes its seeds in a function of its own.
#pragma once

#include "lib/archive_writer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class SeedWriter {
public:
    explicit SeedWriter(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    void Add(const std::string& target, const std::string& name, std::span<const std::uint8_t> bytes)
    {
        if (!tools_write_file(m_folder / target / name, bytes)) {
            std::fprintf(stderr, "mkseeds: cannot write %s/%s\n", target.c_str(), name.c_str());
            m_failed = true;
        }
    }
    void Add(const std::string& target, const std::string& name, const std::string& text)
    {
        Add(target, name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    bool Failed() const { return m_failed; }

private:
    std::filesystem::path m_folder;
    bool m_failed = false;
};

inline Bytes text_bytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The seeds of the targets that run in the fuzz room (seeds_world.cpp).
void write_world_seeds(SeedWriter& seeds);
// The seeds of the targets of the user's and the platform's data (seeds_user.cpp).
void write_user_seeds(SeedWriter& seeds);
// The seeds of the settings program's readers (seeds_config.cpp).
void write_config_seeds(SeedWriter& seeds);
