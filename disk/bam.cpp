#include "disk/bam.h"

#include <algorithm>

namespace pw {

void allocateBam(DiskImage& image, int track, int sector) {
  if (!isValidSector(track, sector)) return;
  auto bam = image.sector(kDirectoryTrack, kBamSector);
  const int entry = bamEntryOffset(track);
  auto& bits = bam[static_cast<std::size_t>(entry + kBamBitmapByte + sector / 8)];
  // A sector already taken (its bit clear) stays counted once: the free count
  // must keep matching the bitmap, or the drive's BLOCKS FREE and its own
  // allocation disagree with what the disk holds.
  if ((bits & sectorBitMask(sector)) == 0) return;
  bits = static_cast<std::uint8_t>(bits & ~sectorBitMask(sector));
  auto& count = bam[static_cast<std::size_t>(entry + kBamFreeCountByte)];
  count = static_cast<std::uint8_t>(count - 1);
}

bool sectorUsed(const DiskImage& image, int track, int sector) {
  if (!isValidSector(track, sector)) return false;
  const auto bam = image.sector(kDirectoryTrack, kBamSector);
  const int entry = bamEntryOffset(track);
  return (bam[static_cast<std::size_t>(entry + kBamBitmapByte + sector / 8)] & sectorBitMask(sector)) == 0;
}

void writeDiskHeader(DiskImage& image, std::string_view name, std::string_view id) {
  auto bam = image.sector(kDirectoryTrack, kBamSector);
  std::fill(bam.begin() + kHeaderPadStart, bam.begin() + kHeaderPadEnd + 1, kShiftedSpace);
  const auto nameBytes = std::min<std::size_t>(name.size(), kDiskNameLength);
  std::copy_n(name.begin(), nameBytes, bam.begin() + kDiskNameOffset);
  const auto idBytes = std::min<std::size_t>(id.size(), kDiskIdLength);
  std::copy_n(id.begin(), idBytes, bam.begin() + kDiskIdOffset);
}

}  // namespace pw
