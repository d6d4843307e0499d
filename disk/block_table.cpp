#include "disk/block_table.h"

#include "disk/disk_image.h"
#include "base/hex.h"
#include "base/number_text.h"

namespace pw {

namespace {

constexpr int kInterleaveTextDigits = 2;  // the field reads "$0A"

}  // namespace

std::optional<std::int32_t> parseSettingNumber(std::string_view text) { return readSigned32(text); }

InterleaveReading readInterleave(std::string_view text) {
  const auto number = parseSettingNumber(text);
  int value = number ? *number : kDefaultInterleaveOnUnreadable;
  // A value outside 0..21 would step off the track; it is laid out as 1.
  if (value > kMaxInterleave || value < 0) value = kInterleaveReplacement;
  return {value, dollarHex(value, kInterleaveTextDigits)};
}

std::vector<std::uint8_t> trackOrder(int sectors, int interleave) {
  std::vector<std::uint8_t> order;
  if (sectors <= 0) return order;
  order.reserve(static_cast<std::size_t>(sectors));
  std::array<bool, kMaxSectorsPerTrack + 1> placed{};
  int current = 0;
  placed[0] = true;
  order.push_back(0);
  while (static_cast<int>(order.size()) < sectors) {
    int candidate = ((current + interleave) % sectors + sectors) % sectors;
    while (placed[static_cast<std::size_t>(candidate)]) candidate = (candidate + 1) % sectors;
    placed[static_cast<std::size_t>(candidate)] = true;
    order.push_back(static_cast<std::uint8_t>(candidate));
    current = candidate;
  }
  return order;
}

BlockTable::BlockTable(int interleave) : interleave_(interleave) {
  std::size_t n = 0;
  for (int track = 1; track <= kTrackCount; ++track) {
    if (track == kDirectoryTrack) continue;
    for (std::uint8_t sector : trackOrder(sectorsPerTrack(track), interleave)) {
      blocks_[n++] = BlockEntry{static_cast<std::uint8_t>(track), sector, sectorOffset(track, sector)};
    }
  }
}

BlockLayout createD64Offsets(std::string_view interleaveText) {
  InterleaveReading reading = readInterleave(interleaveText);
  BlockTable table(reading.value);
  return {std::move(reading), table};
}

}  // namespace pw
