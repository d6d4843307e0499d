#include "disk/create_data.h"

#include <cstdio>

#include "disk/block_table.h"
#include "disk/disk_image.h"

namespace pw {

std::vector<std::string> createDataLines(std::span<const std::uint8_t> tracks, std::span<const std::uint8_t> sectors) {
  std::vector<std::string> lines;
  lines.reserve(kDataBlockCount);
  for (int n = 1; n <= kDataBlockCount; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    const int track = i < tracks.size() ? tracks[i] : 0;
    const int sector = i < sectors.size() ? sectors[i] : 0;
    const int offset = (track >= 1 && track <= kTrackCount) ? sectorOffset(track, sector) : 0;
    char line[160];
    std::snprintf(line, sizeof line, "tabtrack[%d] := %d ;  tabtsec[%d] := %d ;  taboffs[%d] := %d ;  // $%06X", n, track,
                  n, sector, n, offset, static_cast<unsigned>(offset));
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace pw
