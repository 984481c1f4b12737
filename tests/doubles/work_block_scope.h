// Lends a test's buffer to the game as its work block while the guard lives; the block it found
// is put back when it leaves scope.
#pragma once

#include "core/sys.h"

#include <cstdint>
#include <span>

class WorkBlockScope {
public:
    explicit WorkBlockScope(std::span<std::uint8_t> buffer) : m_saved(g_work_block)
    {
        g_work_block = WorkBlock{buffer.data(), static_cast<std::uint32_t>(buffer.size()), nullptr, 0};
    }
    ~WorkBlockScope() { g_work_block = m_saved; }
    WorkBlockScope(const WorkBlockScope&) = delete;
    WorkBlockScope& operator=(const WorkBlockScope&) = delete;

private:
    WorkBlock m_saved;
};
