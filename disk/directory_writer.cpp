#include "disk/directory_writer.h"

#include <algorithm>

#include "base/ascii.h"
#include "disk/bam.h"
#include "disk/directory_layout.h"

namespace pw {

int directorySectorFor(int index) { return kDirSectorOrder.at(static_cast<std::size_t>(index / kDirEntriesPerSector)); }

namespace {

// The 32 bytes of entry `index`, its sector linked in first when it opens one.
std::span<std::uint8_t> entrySlot(DiskImage& image, int index) {
  const int slot = index % kDirEntriesPerSector;
  const int sectorNumber = directorySectorFor(index);
  auto dir = image.sector(kDirectoryTrack, sectorNumber);
  if (slot == 0 && index > 0) {
    auto previous = image.sector(kDirectoryTrack, directorySectorFor(index - 1));
    previous[kDirLinkTrackOffset] = static_cast<std::uint8_t>(kDirectoryTrack);
    previous[kDirLinkSectorOffset] = static_cast<std::uint8_t>(sectorNumber);
    dir[kDirLinkTrackOffset] = kLastSectorLinkTrack;
    dir[kDirLinkSectorOffset] = kLastDirSectorLinkSector;
    allocateBam(image, kDirectoryTrack, sectorNumber);
  }
  auto entry = dir.subspan(static_cast<std::size_t>(slot * kDirEntrySize), kDirEntrySize);
  std::fill(entry.begin() + kDirEntryTypeOffset, entry.end(), std::uint8_t{0});
  return entry;
}

}  // namespace

void writeDirectoryArt(DiskImage& image, int index, std::span<const std::uint8_t> line) {
  auto entry = entrySlot(image, index);
  entry[kDirEntryTypeOffset] = kFileTypeClosedDel;
  auto nameField = entry.subspan(kDirEntryNameOffset, kDirEntryNameLength);
  std::fill(nameField.begin(), nameField.end(), kShiftedSpace);
  std::copy_n(line.begin(), std::min<std::size_t>(line.size(), kDirEntryNameLength), nameField.begin());
}

void writeDirectoryEntry(DiskImage& image, int index, std::string_view name, const BlockEntry& start, int blocks) {
  auto entry = entrySlot(image, index);
  entry[kDirEntryTypeOffset] = kFileTypeClosedPrg;
  entry[kDirEntryTrackOffset] = start.track;
  entry[kDirEntrySectorOffset] = start.sector;
  auto nameField = entry.subspan(kDirEntryNameOffset, kDirEntryNameLength);
  std::fill(nameField.begin(), nameField.end(), kShiftedSpace);
  const std::string upper = upperCaseAscii(name.substr(0, std::min<std::size_t>(name.size(), kDirEntryNameLength)));
  std::copy(upper.begin(), upper.end(), nameField.begin());
  entry[kDirEntryBlocksLowOffset] = static_cast<std::uint8_t>(blocks & 0xFF);
  entry[kDirEntryBlocksHighOffset] = static_cast<std::uint8_t>((blocks >> 8) & 0xFF);
}

}  // namespace pw
