// Writer of the settings program's key files (".ky"): "Kya\0", 0, 4, 34 and the 34 input codes
// in slot order, little-endian, 152 bytes; and the broken forms a reader must refuse.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

enum class KeyFileVariant {
    Valid,
    WrongMagic,
    NonZeroSecondWord,
    Short, // the last byte missing
};

std::vector<std::uint8_t> key_file_build(std::span<const std::int32_t, 34> codes,
                                         KeyFileVariant variant = KeyFileVariant::Valid);
