#pragma once
// Reads a file back from an image by following its sector links, the way the
// drive's own DOS does.
#include <cstdint>
#include <vector>

#include "disk/disk_image.h"

namespace pw::test {

inline std::vector<std::uint8_t> readChain(const DiskImage& image, int track, int sector, int maxBlocks = 700) {
  std::vector<std::uint8_t> out;
  for (int n = 0; n < maxBlocks && isValidSector(track, sector); ++n) {
    const auto s = image.sector(track, sector);
    if (s[0] == 0) {
      out.insert(out.end(), s.begin() + 2, s.begin() + s[1] + 1);
      return out;
    }
    out.insert(out.end(), s.begin() + 2, s.end());
    track = s[0];
    sector = s[1];
  }
  return {};  // broken chain
}

}  // namespace pw::test
