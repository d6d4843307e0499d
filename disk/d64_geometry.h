#pragma once
// The geometry of a 35-track 1541 disk and of its D64 image, shared by the
// disk builder, the emulated drive's disk surface and the template tool.
// Header only and free of every other part of the system (the standard
// library only), so any target may include it without linking anything.
//
// The 1541 records at four bit rates, outer tracks fastest: tracks 1-17
// (speed zone 3) carry 21 sectors, 18-24 (zone 2) 19, 25-30 (zone 1) 18 and
// 31-35 (zone 0) 17, 683 sectors in all. A D64 image holds them in track
// order, 256 bytes each, with no error bytes (174848 bytes); an image with
// one error byte per sector appended is 175531 bytes.
#include <cstddef>

namespace pw {

inline constexpr int kTrackCount = 35;
inline constexpr int kSectorSize = 256;
inline constexpr int kSectorCount = 683;
inline constexpr int kMaxSectorsPerTrack = 21;
inline constexpr std::size_t kDiskImageSize = static_cast<std::size_t>(kSectorCount) * kSectorSize;
inline constexpr std::size_t kDiskImageWithErrorsSize = kDiskImageSize + kSectorCount;

// Track 18 holds the BAM and header (sector 0) and the directory (from sector 1).
inline constexpr int kDirectoryTrack = 18;
inline constexpr int kBamSector = 0;
inline constexpr int kFirstDirectorySector = 1;

// Speed zone of track 1..35: 3 (outer, 21 sectors) down to 0 (inner, 17
// sectors), the value of the drive's density bits for that track; -1 for any
// other track number.
[[nodiscard]] constexpr int speedZone(int track) {
  if (track < 1 || track > kTrackCount) return -1;
  if (track <= 17) return 3;
  if (track <= 24) return 2;
  if (track <= 30) return 1;
  return 0;
}

// Sectors on track 1..35; 0 for any other track number.
[[nodiscard]] constexpr int sectorsPerTrack(int track) {
  switch (speedZone(track)) {
    case 3: return 21;
    case 2: return 19;
    case 1: return 18;
    case 0: return 17;
    default: return 0;
  }
}

// Index of sector 0 of a track among the image's sectors (track 36 gives 683).
[[nodiscard]] constexpr int firstSectorIndex(int track) {
  int sectors = 0;
  for (int t = 1; t < track && t <= kTrackCount; ++t) sectors += sectorsPerTrack(t);
  return sectors;
}

// Index of track/sector among the image's sectors; the caller keeps the
// sector inside the track.
[[nodiscard]] constexpr int sectorIndex(int track, int sector) { return firstSectorIndex(track) + sector; }

// Byte offset of sector 0 of a track (track 36 gives the image size).
[[nodiscard]] constexpr int trackOffset(int track) { return firstSectorIndex(track) * kSectorSize; }

// Byte offset of track/sector in the image; the caller keeps the sector
// inside the track.
[[nodiscard]] constexpr int sectorOffset(int track, int sector) { return sectorIndex(track, sector) * kSectorSize; }

[[nodiscard]] constexpr bool isValidSector(int track, int sector) {
  return sector >= 0 && sector < sectorsPerTrack(track);
}

static_assert(firstSectorIndex(kTrackCount + 1) == kSectorCount);
static_assert(trackOffset(kTrackCount + 1) == static_cast<int>(kDiskImageSize));

}  // namespace pw
