/*
 * Builds a key file image: magic, three little-endian words and the 34 codes. Each variant other
 * than Valid changes one thing: the third magic byte, a second word of 1, or the last byte
 * removed.
 */
#include "lib/key_file_writer.h"

#include "lib/le_bytes.h"

std::vector<std::uint8_t> key_file_build(std::span<const std::int32_t, 34> codes, KeyFileVariant variant)
{
    std::vector<std::uint8_t> out{
        'K', 'y', variant == KeyFileVariant::WrongMagic ? std::uint8_t('b') : std::uint8_t('a'), 0};
    le_put_u32(out, variant == KeyFileVariant::NonZeroSecondWord ? 1 : 0);
    le_put_u32(out, 4);
    le_put_u32(out, static_cast<std::uint32_t>(codes.size()));
    for (std::int32_t code : codes)
        le_put_u32(out, static_cast<std::uint32_t>(code));
    if (variant == KeyFileVariant::Short) out.pop_back();
    return out;
}
