#pragma once
// The allocation order of the 664 data blocks (every sector off track 18):
// track by track from 1 to 35, and inside a track in the order the sector
// interleave gives. A file takes consecutive blocks, so a loader that knows
// its first track/sector and the interleave finds every further block without
// following the sector links; the drive code works out the same order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

inline constexpr int kDataBlockCount = 664;
inline constexpr int kMaxInterleave = 21;

// The sectors of one track of `sectors` sectors in allocation order: sector 0
// first, then each next one at the last one plus the interleave (taken modulo
// the track's size), or the first unplaced sector upward from there.
[[nodiscard]] std::vector<std::uint8_t> trackOrder(int sectors, int interleave);

struct BlockEntry {
  std::uint8_t track = 0;
  std::uint8_t sector = 0;
  std::int32_t offset = 0;  // byte offset of the sector in the image
};

class BlockTable {
 public:
  explicit BlockTable(int interleave);

  // Block 1..664.
  [[nodiscard]] const BlockEntry& block(int number) const { return blocks_.at(static_cast<std::size_t>(number - 1)); }
  [[nodiscard]] int interleave() const { return interleave_; }

 private:
  int interleave_;
  std::array<BlockEntry, kDataBlockCount> blocks_{};
};

}  // namespace pw
