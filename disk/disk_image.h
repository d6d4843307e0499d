#pragma once
// The 35-track D64 image: 683 sectors of 256 bytes in track order, no error
// bytes. Tracks 1-17 carry 21 sectors, 18-24 carry 19, 25-30 carry 18 and
// 31-35 carry 17, the zones of the 1541's recording speeds.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pw {

inline constexpr std::size_t kDiskImageSize = 174848;

inline constexpr int kTrackCount = 35;
inline constexpr int kSectorSize = 256;
inline constexpr int kSectorCount = 683;
inline constexpr int kMaxSectorsPerTrack = 21;

// Track 18 holds the BAM and header (sector 0), the directory (from sector 1)
// and the loader info block (sector 2).
inline constexpr int kDirectoryTrack = 18;
inline constexpr int kBamSector = 0;
inline constexpr int kFirstDirectorySector = 1;
inline constexpr int kLoaderInfoSector = 2;

static_assert(kSectorCount * kSectorSize == static_cast<int>(kDiskImageSize));

// Sectors on track 1..35; 0 for any other track number.
[[nodiscard]] constexpr int sectorsPerTrack(int track) {
  if (track < 1 || track > kTrackCount) return 0;
  if (track <= 17) return 21;
  if (track <= 24) return 19;
  if (track <= 30) return 18;
  return 17;
}

// Byte offset of sector 0 of a track (track 36 gives the image size).
[[nodiscard]] constexpr int trackOffset(int track) {
  int sectors = 0;
  for (int t = 1; t < track; ++t) sectors += sectorsPerTrack(t);
  return sectors * kSectorSize;
}

// Byte offset of track/sector in the image: 256 x (sectors of the earlier
// tracks + sector). The caller keeps the sector inside the track.
[[nodiscard]] constexpr int sectorOffset(int track, int sector) {
  return trackOffset(track) + sector * kSectorSize;
}

[[nodiscard]] constexpr bool isValidSector(int track, int sector) {
  return sector >= 0 && sector < sectorsPerTrack(track);
}

// The order in which directory sectors of track 18 are taken: every third
// sector, so the drive reads the next one without a full turn of the disk.
inline constexpr std::array<std::uint8_t, 18> kDirSectorOrder = {1, 4, 7,  10, 13, 16, 2, 5,  8,
                                                                 11, 14, 17, 3, 6,  9, 12, 15, 18};

// Bit of sector s within its BAM bitmap byte.
[[nodiscard]] constexpr std::uint8_t sectorBitMask(int sector) {
  return static_cast<std::uint8_t>(1u << (sector % 8));
}

class DiskImage {
 public:
  DiskImage() : bytes_(kDiskImageSize, 0) {}
  // Takes a whole image; a span of any other size leaves the image zero-filled
  // behind what it supplies.
  explicit DiskImage(std::span<const std::uint8_t> image);

  [[nodiscard]] std::span<std::uint8_t> bytes() { return bytes_; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return bytes_; }

  // The 256 bytes of one sector; the caller passes a valid track and sector.
  [[nodiscard]] std::span<std::uint8_t, kSectorSize> sector(int track, int sector);
  [[nodiscard]] std::span<const std::uint8_t, kSectorSize> sector(int track, int sector) const;

  [[nodiscard]] std::vector<std::uint8_t> release() && { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pw
