#include "disk/loader_info_block.h"

#include <algorithm>

#include "disk/interleave.h"

namespace pw {

bool LoaderInfoBlock::set(int file, const LoaderInfoEntry& entry) {
  if (file < 0 || file >= kLoaderInfoFiles) return false;
  const auto i = static_cast<std::size_t>(file);
  bytes_[kInfoStartTrackTable + i] = entry.track;
  bytes_[kInfoStartSectorTable + i] = entry.sector;
  bytes_[kInfoBlocksTable + i] = entry.blocks;
  bytes_[kInfoLoadLowTable + i] = static_cast<std::uint8_t>(entry.loadAddress & 0xFF);
  bytes_[kInfoLoadHighTable + i] = static_cast<std::uint8_t>(entry.loadAddress >> 8);
  return true;
}

LoaderInfoEntry LoaderInfoBlock::get(int file) const {
  if (file < 0 || file >= kLoaderInfoFiles) return {};
  const auto i = static_cast<std::size_t>(file);
  return LoaderInfoEntry{bytes_[kInfoStartTrackTable + i], bytes_[kInfoStartSectorTable + i],
                         bytes_[kInfoBlocksTable + i],
                         static_cast<std::uint16_t>(bytes_[kInfoLoadLowTable + i] | (bytes_[kInfoLoadHighTable + i] << 8))};
}

void LoaderInfoBlock::setInterleave(int interleave) {
  if (!Interleave::of(interleave)) return;
  std::copy(kInterleaveSignature.begin(), kInterleaveSignature.end(), bytes_.begin() + kInfoMarkerOffset);
  bytes_[kInfoInterleaveOffset] = static_cast<std::uint8_t>(interleave);
}

bool hasInterleaveSignature(std::span<const std::uint8_t> block) {
  return block.size() >= static_cast<std::size_t>(kLoaderInfoBlockSize) &&
         std::equal(kInterleaveSignature.begin(), kInterleaveSignature.end(), block.begin() + kInfoMarkerOffset);
}

std::optional<int> markedInterleave(std::span<const std::uint8_t> block) {
  if (!hasInterleaveSignature(block)) return std::nullopt;
  const int value = block[kInfoInterleaveOffset];
  if (!Interleave::of(value)) return std::nullopt;
  return value;
}

}  // namespace pw
