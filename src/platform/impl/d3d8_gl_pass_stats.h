// What each kind of pass costs the rasteriser, for finding the frame's dearest passes on a
// software rasteriser whose compiled shaders carry no symbols. With D3D8_GL_PASS_STATS naming a
// file, the backend ends a group of draws whenever the kind of draw changes (its target, vertex
// input, blending, depth use and primitive), waits for the group to be rasterised, and charges
// the processor time the process spent beyond the drawing thread's own to the group's kind,
// with the fragments it shaded and the samples that passed its tests. Every
// D3D8_GL_PASS_STATS_EVERY presents the file is written again with the totals since the start:
// a reader takes the difference of two. Grouping and waiting slow the frame: the figures name
// passes, they do not time the frame.
#pragma once

#include "platform/impl/d3d8_state.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

constexpr const char* D3D8_GL_PASS_STATS_VARIABLE = "D3D8_GL_PASS_STATS";
constexpr std::uint64_t D3D8_GL_PASS_STATS_EVERY = 60;

// The kind of a draw, as the table names it: "target | vertices | blending depth | primitive".
std::string d3d8_gl_draw_kind(IDirect3DDevice8& device, const D3DDeviceState& state, D3DPRIMITIVETYPE type);
// The kind of a clear of the state's target.
std::string d3d8_gl_clear_kind(IDirect3DDevice8& device, const D3DDeviceState& state);

struct GlPassTotals {
    std::uint64_t groups = 0;
    std::uint64_t draws = 0;
    // Fragments the rasteriser ran the fragment program for (0 where the context does not count
    // them), and the samples of them that passed the depth and alpha tests.
    std::uint64_t shaded = 0;
    std::uint64_t samples = 0;
    std::uint64_t rasteriser_ns = 0;
};

class GlPassStats {
public:
    // Null unless D3D8_GL_PASS_STATS names a file.
    static std::unique_ptr<GlPassStats> from_environment();
    // Made and ended with the backend's context current.
    explicit GlPassStats(std::string path);
    ~GlPassStats();

    // The kind of the group under way, "" between groups.
    const std::string& kind() const { return m_kind; }
    // Starts a group of this kind, the context current and nothing of the pass left unsent.
    void begin(const std::string& kind);
    // Ends the group under way once the context has it all: waits for it to be rasterised.
    void end();
    void count_draw() { ++m_draws; }
    // After a present; writes the table now and then.
    void presented();

private:
    void write() const;

    std::string m_path;
    std::map<std::string, GlPassTotals> m_totals;
    std::string m_kind;
    std::uint64_t m_draws = 0;
    std::uint64_t m_others_at_begin = 0;
    std::uint64_t m_presents = 0;
    unsigned m_queries[2] = {};    // samples passed, fragments shaded
    bool m_counts_shading = false; // the context counts fragment program runs
};
