#pragma once
// Laying one program file onto the disk as a standard sector chain along the
// block table, and taking a listed file's bytes and facts for it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "disk/block_table.h"
#include "disk/disk_image.h"
#include "programs/file_facts.h"

namespace pw {

inline constexpr int kLinkTrackOffset = 0;
inline constexpr int kLinkSectorOffset = 1;
inline constexpr int kSectorDataOffset = 2;
inline constexpr long long kLargestFittingFile = static_cast<long long>(kDataBlockCount) * kBlockDataBytes;  // 168656

// A file's last sector links to track 0; its sector byte is the index of the
// last used byte of the sector, 255 when all 254 data bytes are used.
inline constexpr std::uint8_t kLastBlockLinkTrack = 0;
[[nodiscard]] constexpr int lastBlockLinkByte(long long bytes) {
  const long long rest = bytes % kBlockDataBytes;
  return rest == 0 ? kSectorSize - 1 : kSectorDataOffset + static_cast<int>(rest) - 1;
}

// Block `number`, or an all-zero entry past block 664 (where a file that
// takes no blocks begins on a full disk).
[[nodiscard]] BlockEntry blockOrNone(const BlockTable& table, int number);

// Writes the file into blocks first .. first + blocks - 1: each sector links
// to the next block of the table, the last one holds 0 and the last-byte index;
// bytes past the file's end are 0. Every sector is marked in the BAM and its
// owner recorded (blockOwner has an entry per block number). The caller has
// checked that the blocks exist. Returns the next free block number.
int writeSectorChain(DiskImage& image, const BlockTable& table, int first, std::span<const std::uint8_t> file,
                     std::vector<int>& blockOwner, int owner);

}  // namespace pw
