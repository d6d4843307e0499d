// Commodore GCR: each 4-bit nybble is written to the disk as a 5-bit code, so four bytes
// become five. The codes never hold more than two 0-bits in a row, and never more than
// eight 1-bits in a row across code boundaries, so a run of ten 1-bits can only be a SYNC.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace pw::emu {

// The 5-bit code of each nybble 0-F.
inline constexpr std::array<uint8_t, 16> kGcrCodes = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F,
                                                      0x16, 0x17, 0x09, 0x19, 0x1A, 0x1B,
                                                      0x0D, 0x1D, 0x1E, 0x15};

// Encodes four bytes into five GCR bytes.
void gcrEncode4(std::span<const uint8_t, 4> in, std::span<uint8_t, 5> out);

// Encodes in (a multiple of 4 bytes) into out (5/4 of that); false when the sizes disagree.
[[nodiscard]] bool gcrEncode(std::span<const uint8_t> in, std::span<uint8_t> out);

// The nybble of a 5-bit code, or nothing for the 16 codes that stand for none.
[[nodiscard]] std::optional<uint8_t> gcrNybble(uint8_t code);

// Decodes five GCR bytes into four; false if any code is invalid.
[[nodiscard]] bool gcrDecode5(std::span<const uint8_t, 5> in, std::span<uint8_t, 4> out);

}  // namespace pw::emu
