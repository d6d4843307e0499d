#include "loader/build_pair.h"

#include <algorithm>

#include "base/hex.h"

namespace pw {

std::optional<std::string> pairFault(const BuildPair& pair) {
  if (pair.first.size() != pair.second.size())
    return "the builds differ in length: " + std::to_string(pair.first.size()) + " bytes at $0900, " +
           std::to_string(pair.second.size()) + " bytes at $0A00";
  if (pair.first.size() < 3) return "the builds hold no code (" + std::to_string(pair.first.size()) + " bytes)";
  if (pair.first[0] != 0x00 || pair.first[1] != kFirstBuildPage)
    return "the first build does not load at $0900 (load address bytes " + byteText(pair.first[0]) + " " +
           byteText(pair.first[1]) + ")";
  if (pair.second[0] != 0x00 || pair.second[1] != kSecondBuildPage)
    return "the second build does not load at $0A00 (load address bytes " + byteText(pair.second[0]) + " " +
           byteText(pair.second[1]) + ")";
  for (std::size_t i = 2; i < pair.first.size(); ++i) {
    const unsigned a = pair.first[i];
    const unsigned b = pair.second[i];
    if (a != b && b != a + 1)
      return "offset " + std::to_string(i) + " holds " + byteText(a) + " at $0900 and " + byteText(b) +
             " at $0A00; a page-dependent byte must be exactly one larger in the $0A00 build";
  }
  return std::nullopt;
}

std::vector<std::size_t> relocationPositions(const BuildPair& pair) {
  std::vector<std::size_t> positions;
  const std::size_t n = std::min(pair.first.size(), pair.second.size());
  for (std::size_t i = 0; i < n; ++i)
    if (pair.first[i] != pair.second[i]) positions.push_back(i);
  return positions;
}

std::optional<unsigned> labelValue(std::string_view labels, std::string_view name) {
  std::size_t start = 0;
  while (start < labels.size()) {
    std::size_t end = labels.find('\n', start);
    if (end == std::string_view::npos) end = labels.size();
    std::string_view line = labels.substr(start, end - start);
    start = end + 1;
    if (!line.starts_with(name)) continue;
    line.remove_prefix(name.size());
    const std::size_t eq = line.find_first_not_of(" \t");
    if (eq == std::string_view::npos || line[eq] != '=') continue;
    line.remove_prefix(eq + 1);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    const bool hex = !line.empty() && line.front() == '$';
    if (hex) line.remove_prefix(1);
    unsigned value = 0;
    std::size_t digits = 0;
    for (const char c : line) {
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) break;
      value = value * (hex ? 16u : 10u) + static_cast<unsigned>(d);
      ++digits;
    }
    if (digits > 0) return value;
  }
  return std::nullopt;
}

std::vector<std::size_t> twoMhzSwitchOffsets(std::span<const std::uint8_t> image) {
  std::vector<std::size_t> offsets;
  const std::span<const std::uint8_t> seq(kTwoMhzSequence);
  for (std::size_t i = 0; i + seq.size() <= image.size(); ++i)
    if (std::equal(seq.begin(), seq.end(), image.begin() + static_cast<std::ptrdiff_t>(i))) offsets.push_back(i);
  return offsets;
}

std::optional<std::string> twoMhzSwitchFault(const BuildPair& installer) {
  const auto first = twoMhzSwitchOffsets(installer.first);
  const auto second = twoMhzSwitchOffsets(installer.second);
  if (first.size() != 1)
    return "the $0900 installer holds LDA $1801 / ORA #$20 " + std::to_string(first.size()) +
           " times; the 2 MHz option needs it exactly once";
  // The same sequence at the same offset of both builds lies on bytes that
  // relocation leaves alone, so it is there at every page.
  if (second != first) return "the $0A00 installer does not hold LDA $1801 / ORA #$20 once at the same offset";
  return std::nullopt;
}

}  // namespace pw
