// Test movies beside the test program (where the game opens movies) and checks of decoded
// pictures against the writer's known pattern.
#pragma once

#include "lib/avi_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// A folder of this process's own beside the test program, removed at the end, so parallel test
// processes never share a movie.
class ProgramFolderMovies {
public:
    ProgramFolderMovies()
        : m_name("movies_" + std::to_string(getpid())),
          m_path(std::filesystem::read_symlink("/proc/self/exe").parent_path() / m_name)
    {
    }
    ~ProgramFolderMovies()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ProgramFolderMovies(const ProgramFolderMovies&) = delete;
    ProgramFolderMovies& operator=(const ProgramFolderMovies&) = delete;

    // Writes the movie and returns its name relative to the program's folder.
    std::string write(const std::string& file, const AviSpec& spec) const
    {
        EXPECT_TRUE(avi_write_file(m_path / file, spec)) << file;
        return name(file);
    }
    void write_bytes(const std::string& file, const std::vector<std::uint8_t>& bytes) const
    {
        std::filesystem::create_directories(m_path);
        FILE* out = std::fopen((m_path / file).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::string name(const std::string& file) const { return m_name + "\\" + file; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::string m_name;
    std::filesystem::path m_path;
};

// A picture in memory: top-down rows of 16-bit R5G6B5 or 32-bit B, G, R, X pixels.
struct PictureView {
    const std::uint8_t* pixels;
    std::int32_t pitch;
    std::int32_t bits;

    std::uint32_t rgb(std::uint32_t x, std::uint32_t y) const
    {
        const std::uint8_t* row = pixels + std::ptrdiff_t(y) * pitch;
        if (bits == 16) {
            std::uint16_t value;
            std::memcpy(&value, row + x * 2, 2);
            const std::uint32_t r = (value >> 11) << 3, g = ((value >> 5) & 0x3F) << 2,
                                b = (value & 0x1F) << 3;
            return r << 16 | g << 8 | b;
        }
        return std::uint32_t(row[x * 4 + 2]) << 16 | std::uint32_t(row[x * 4 + 1]) << 8 | row[x * 4];
    }
    std::uint32_t raw(std::uint32_t x, std::uint32_t y) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, pixels + std::ptrdiff_t(y) * pitch + x * (bits / 8), std::size_t(bits / 8));
        return value;
    }
};

inline bool rgb_near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// Every pixel of the width x height picture against frame `frame` of the pattern (within the
// rounding of 16-bit pixels); a lossy movie is checked at the centres of the corner cells and
// the colour bars, away from the edges its blocks blur.
inline ::testing::AssertionResult picture_shows_frame(const PictureView& view, std::uint32_t width,
                                                      std::uint32_t height, std::uint32_t frame,
                                                      bool lossy = false)
{
    auto check = [&](std::uint32_t x, std::uint32_t y) -> ::testing::AssertionResult {
        const std::uint32_t want = avi_pattern_pixel(width, frame, x, y);
        const std::uint32_t got = view.rgb(x, y);
        if (rgb_near(want, got, lossy ? 48 : 8)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "frame " << frame << " pixel (" << x << ", " << y << ") is "
                                             << std::hex << got << ", not " << want;
    };
    if (lossy) {
        for (std::uint32_t cell = 0; cell < AVI_CELLS; ++cell)
            if (auto result = check(cell * AVI_CELL + AVI_CELL / 2, AVI_CELL / 2); !result) return result;
        for (std::uint32_t bar = 0; bar < 8; ++bar)
            if (auto result = check((2 * bar + 1) * width / 16, height / 2); !result) return result;
        return ::testing::AssertionSuccess();
    }
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if (auto result = check(x, y); !result) return result;
    return ::testing::AssertionSuccess();
}

// A small movie with its first chunk's width and height fields set to the given values.
inline std::vector<std::uint8_t> avi_with_header_size(std::int32_t width, std::int32_t height)
{
    std::vector<std::uint8_t> bytes = avi_build({.width = 16, .height = 16, .frames = 2});
    auto patch = [&](const char* code, std::size_t offset, std::int32_t value) {
        const auto at = std::search(bytes.begin(), bytes.end(), code, code + 4) - bytes.begin();
        std::memcpy(&bytes[std::size_t(at) + offset], &value, 4);
    };
    patch("avih", 8 + 32, width);
    patch("avih", 8 + 36, height);
    patch("strf", 8 + 4, width);
    patch("strf", 8 + 8, height);
    return bytes;
}
