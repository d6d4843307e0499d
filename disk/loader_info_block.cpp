#include "disk/loader_info_block.h"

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

}  // namespace pw
