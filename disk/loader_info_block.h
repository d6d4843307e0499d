#pragma once
// Sector 18/2 of a trackmo disk: five tables of 50 bytes giving the
// deterministic loader each file's start track, start sector, length in blocks
// (low eight bits) and load address, so a demo can read them at run time.
// Bytes 250-255, which the tables leave free, mark the disk's interleave:
// "PWIL=" in 250-254 and the interleave (1-21) in 255. The drive program reads
// it from there when it is present, so it never has to guess the interleave
// from the links of the first blocks.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace pw {

inline constexpr int kLoaderInfoFiles = 50;
inline constexpr int kInfoStartTrackTable = 0;
inline constexpr int kInfoStartSectorTable = 50;
inline constexpr int kInfoBlocksTable = 100;
inline constexpr int kInfoLoadLowTable = 150;
inline constexpr int kInfoLoadHighTable = 200;
inline constexpr int kLoaderInfoBlockSize = 256;
inline constexpr int kInfoMarkerOffset = 250;  // the signature, then the interleave at 255
inline constexpr int kInfoInterleaveOffset = 255;
inline constexpr std::array<std::uint8_t, 5> kInterleaveSignature = {0x50, 0x57, 0x49, 0x4C, 0x3D};  // "PWIL="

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
  // The interleave marker in bytes 250-255 (1-21; other values are not stored).
  void setInterleave(int interleave);
  [[nodiscard]] std::span<const std::uint8_t, kLoaderInfoBlockSize> bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, kLoaderInfoBlockSize> bytes_{};
};

// The interleave marked in the bytes of a sector 18/2: present when bytes
// 250-254 hold the signature and byte 255 is 1-21.
[[nodiscard]] std::optional<int> markedInterleave(std::span<const std::uint8_t> block);
// Whether bytes 250-254 hold the signature, whatever byte 255 holds.
[[nodiscard]] bool hasInterleaveSignature(std::span<const std::uint8_t> block);

}  // namespace pw
