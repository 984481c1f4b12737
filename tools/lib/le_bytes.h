// Little-endian appends for the writers of binary file formats.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

inline void le_put_u8(std::vector<std::uint8_t>& out, std::uint8_t value)
{
    out.push_back(value);
}

// Low byte first: 0x1234 gives 34 12.
inline void le_put_u16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void le_put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// bit_cast keeps the float's bits, so 1.0f is written 00 00 80 3F.
inline void le_put_f32(std::vector<std::uint8_t>& out, float value)
{
    le_put_u32(out, std::bit_cast<std::uint32_t>(value));
}

// The unsigned cast keeps the two's-complement bits: -1 gives FF FF FF FF.
inline void le_put_i32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    le_put_u32(out, static_cast<std::uint32_t>(value));
}

// x, y, z in order, 12 bytes.
inline void le_put_vec3(std::vector<std::uint8_t>& out, const std::array<float, 3>& value)
{
    for (float f : value)
        le_put_f32(out, f);
}

inline void le_put_zeros(std::vector<std::uint8_t>& out, std::size_t count)
{
    // resize value-initialises the new bytes to zero.
    out.resize(out.size() + count);
}

// Overwrites four bytes at the offset, for fixtures that damage a written image.
inline void le_patch_u32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    // at() throws std::out_of_range once a byte passes the end; bytes before that one are already
    // changed.
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
