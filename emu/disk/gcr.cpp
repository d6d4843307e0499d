#include "emu/disk/gcr.h"

namespace pw::emu {

void gcrEncode4(std::span<const uint8_t, 4> in, std::span<uint8_t, 5> out) {
  uint64_t bits = 0;
  for (uint8_t byte : in) {
    bits = (bits << 5) | kGcrCodes[byte >> 4];
    bits = (bits << 5) | kGcrCodes[byte & 0x0F];
  }
  for (int i = 4; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = static_cast<uint8_t>(bits & 0xFF);
    bits >>= 8;
  }
}

bool gcrEncode(std::span<const uint8_t> in, std::span<uint8_t> out) {
  if (in.size() % 4 != 0 || out.size() != in.size() / 4 * 5) return false;
  for (std::size_t i = 0, o = 0; i < in.size(); i += 4, o += 5)
    gcrEncode4(in.subspan(i).first<4>(), out.subspan(o).first<5>());
  return true;
}

std::optional<uint8_t> gcrNybble(uint8_t code) {
  for (uint8_t n = 0; n < 16; ++n)
    if (kGcrCodes[n] == code) return n;
  return std::nullopt;
}

bool gcrDecode5(std::span<const uint8_t, 5> in, std::span<uint8_t, 4> out) {
  uint64_t bits = 0;
  for (uint8_t byte : in) bits = (bits << 8) | byte;
  for (int i = 0; i < 4; ++i) {
    const auto hi = gcrNybble(static_cast<uint8_t>((bits >> (35 - 10 * i)) & 0x1F));
    const auto lo = gcrNybble(static_cast<uint8_t>((bits >> (30 - 10 * i)) & 0x1F));
    if (!hi || !lo) return false;
    out[static_cast<std::size_t>(i)] = static_cast<uint8_t>((*hi << 4) | *lo);
  }
  return true;
}

}  // namespace pw::emu
