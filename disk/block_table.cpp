#include "disk/block_table.h"

#include "disk/disk_image.h"

namespace pw {

std::vector<std::uint8_t> trackOrder(int sectors, int interleave) {
  std::vector<std::uint8_t> order;
  if (sectors <= 0) return order;
  order.reserve(static_cast<std::size_t>(sectors));
  std::array<bool, kMaxSectorsPerTrack + 1> placed{};
  int current = 0;
  placed[0] = true;
  order.push_back(0);
  while (static_cast<int>(order.size()) < sectors) {
    int candidate = ((current + interleave) % sectors + sectors) % sectors;
    while (placed[static_cast<std::size_t>(candidate)]) candidate = (candidate + 1) % sectors;
    placed[static_cast<std::size_t>(candidate)] = true;
    order.push_back(static_cast<std::uint8_t>(candidate));
    current = candidate;
  }
  return order;
}

BlockTable::BlockTable(int interleave) : interleave_(interleave) {
  std::size_t n = 0;
  for (int track = 1; track <= kTrackCount; ++track) {
    if (track == kDirectoryTrack) continue;
    for (std::uint8_t sector : trackOrder(sectorsPerTrack(track), interleave)) {
      blocks_[n++] = BlockEntry{static_cast<std::uint8_t>(track), sector, sectorOffset(track, sector)};
    }
  }
}

}  // namespace pw
