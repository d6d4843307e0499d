#pragma once
// The 35-track D64 image: 683 sectors of 256 bytes in track order, no error
// bytes (the geometry is in d64_geometry.h).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "disk/d64_geometry.h"

namespace pw {

// Sector 2 of track 18 holds the loader info block.
inline constexpr int kLoaderInfoSector = 2;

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
