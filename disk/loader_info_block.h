#pragma once
// Sector 18/2 of a trackmo disk: five tables of 50 bytes giving the
// deterministic loader each file's start track, start sector, length in blocks
// (low eight bits) and load address, so a demo can read them at run time.
#include <array>
#include <cstdint>
#include <span>

namespace pw {

inline constexpr int kLoaderInfoFiles = 50;
inline constexpr int kInfoStartTrackTable = 0;
inline constexpr int kInfoStartSectorTable = 50;
inline constexpr int kInfoBlocksTable = 100;
inline constexpr int kInfoLoadLowTable = 150;
inline constexpr int kInfoLoadHighTable = 200;
inline constexpr int kLoaderInfoBlockSize = 256;

struct LoaderInfoEntry {
  std::uint8_t track = 0;
  std::uint8_t sector = 0;
  std::uint8_t blocks = 0;  // length in blocks modulo 256
  std::uint16_t loadAddress = 0;
};

class LoaderInfoBlock {
 public:
  // Files from index 50 on have no place in the block and are not stored.
  // Returns whether the entry was stored.
  bool set(int file, const LoaderInfoEntry& entry);
  [[nodiscard]] LoaderInfoEntry get(int file) const;
  [[nodiscard]] std::span<const std::uint8_t, kLoaderInfoBlockSize> bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, kLoaderInfoBlockSize> bytes_{};
};

}  // namespace pw
