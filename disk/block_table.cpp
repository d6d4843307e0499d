#include "disk/block_table.h"

#include "disk/disk_image.h"
#include "files/display_text.h"

namespace pw {

namespace {

constexpr long long kLargestHexSetting = 0xFFFFFFFFLL;
constexpr int kInterleaveTextDigits = 2;  // the field reads "$0A"

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> parseSettingNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Decimal must stay inside the signed range (2^31 only with a minus sign);
  // hexadecimal may use all 32 bits and is taken as their two's complement, so
  // "$FFFFFFFB", the way a negative value is written back, reads as -5 again.
  const long long limit = base == 16 ? kLargestHexSetting : (negative ? 2147483648LL : 2147483647LL);
  long long value = 0;
  for (char c : text) {
    const int d = hexDigit(c);
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
    if (value > limit) return std::nullopt;
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & kLargestHexSetting));
}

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
