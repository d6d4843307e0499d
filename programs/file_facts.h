#pragma once
// Facts of one C64 program file: two load-address bytes (low first) and data.
#include <cstdint>

namespace pw {

// Data bytes in one disk sector behind its two link bytes.
inline constexpr int kBlockDataBytes = 254;

struct FileFacts {
  long long bytes = 0;          // whole file, the two address bytes included
  long long blocks = 0;         // bytes div 254, plus 1 for a partial last block
  unsigned loadAddress = 0;     // byte 0 + 256 * byte 1
  long long endAddress = 0;     // loadAddress + bytes - 2, not reduced to 16 bits
  int lastBlockBytes = 0;       // bytes mod 254, 254 when that is 0
};

[[nodiscard]] constexpr long long blocksForSize(long long bytes) {
  return bytes / kBlockDataBytes + (bytes % kBlockDataBytes != 0 ? 1 : 0);
}

[[nodiscard]] constexpr FileFacts factsFor(long long bytes, unsigned loadAddress) {
  FileFacts f;
  f.bytes = bytes;
  f.blocks = blocksForSize(bytes);
  f.loadAddress = loadAddress & 0xFFFFu;
  f.endAddress = static_cast<long long>(f.loadAddress) + bytes - 2;
  const int rest = static_cast<int>(bytes % kBlockDataBytes);
  f.lastBlockBytes = rest == 0 ? kBlockDataBytes : rest;
  return f;
}

}  // namespace pw
