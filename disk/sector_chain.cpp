/*
 * Turns a file's bytes into linked sectors inside the disk image, taking consecutive blocks from
 * the table and updating the BAM and the owner list in the same pass.
 */
#include "disk/sector_chain.h"

#include <algorithm>

#include "disk/bam.h"

namespace pw {

BlockEntry blockOrNone(const BlockTable& table, int number) {
  if (number < 1 || number > kDataBlockCount) return {};
  return table.block(number);
}

int writeSectorChain(DiskImage& image, const BlockTable& table, int first, std::span<const std::uint8_t> file,
                     std::vector<int>& blockOwner, int owner) {
  const auto blocks = static_cast<int>(blocksForSize(static_cast<long long>(file.size())));
  int p = first;
  for (int j = 1; j <= blocks; ++j, ++p) {
    const BlockEntry& here = table.block(p);
    // The table already holds each block's place in the image.
    const auto sector = image.bytes().subspan(static_cast<std::size_t>(here.offset), kSectorSize);
    // Block p + 1 is looked up only while the file goes on, so a file ending in the table's last
    // block never asks for one beyond it.
    if (j < blocks) {
      const BlockEntry& next = table.block(p + 1);
      sector[kLinkTrackOffset] = next.track;
      sector[kLinkSectorOffset] = next.sector;
    } else {
      sector[kLinkTrackOffset] = kLastBlockLinkTrack;
      sector[kLinkSectorOffset] = static_cast<std::uint8_t>(lastBlockLinkByte(static_cast<long long>(file.size())));
    }
    const std::size_t from = static_cast<std::size_t>(j - 1) * kBlockDataBytes;
    // In a 300-byte file the second block starts at byte 254 and takes the remaining 46 bytes,
    // which makes its link byte 47.
    const std::size_t count = std::min<std::size_t>(kBlockDataBytes, file.size() - from);
    auto data = sector.subspan(kSectorDataOffset);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(from), count, data.begin());
    // Clears whatever the image held behind the file's end.
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(count), data.end(), std::uint8_t{0});
    allocateBam(image, here.track, here.sector);
    if (static_cast<std::size_t>(p) < blockOwner.size()) blockOwner[static_cast<std::size_t>(p)] = owner;
  }
  return p;
}

}  // namespace pw
