#include "disk/disk_image.h"

#include <algorithm>
#include <cassert>

namespace pw {

DiskImage::DiskImage(std::span<const std::uint8_t> image) : bytes_(kDiskImageSize, 0) {
  std::copy_n(image.begin(), std::min(image.size(), bytes_.size()), bytes_.begin());
}

std::span<std::uint8_t, kSectorSize> DiskImage::sector(int track, int sector) {
  assert(isValidSector(track, sector));
  return std::span<std::uint8_t, kSectorSize>(bytes_.data() + sectorOffset(track, sector), kSectorSize);
}

std::span<const std::uint8_t, kSectorSize> DiskImage::sector(int track, int sector) const {
  assert(isValidSector(track, sector));
  return std::span<const std::uint8_t, kSectorSize>(bytes_.data() + sectorOffset(track, sector), kSectorSize);
}

}  // namespace pw
