// Split and load-address change on arbitrary bytes: the parts of every split
// point put back together give the source again, and a load-address change
// touches only the first two bytes.
#include <cstdint>
#include <vector>

#include "programs/load_address.h"
#include "programs/split.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pw::fuzz::Reader in({data, size});
  const long long point = static_cast<long long>(in.word()) - 8;  // a few points below 3 too
  const unsigned address = in.word();
  const auto source = in.rest();
  const auto n = static_cast<long long>(source.size());

  const pw::SplitParts parts = pw::splitBytes(source, point);
  const bool valid = pw::canSplit(n) && point >= pw::kMinSplitPoint && point <= pw::maxSplitPoint(n);
  if (!valid) {
    if (!parts.first.empty() || !parts.second.empty()) pw::fuzz::fail("parts of a point that does not exist");
  } else {
    if (static_cast<long long>(parts.first.size()) != point) pw::fuzz::fail("first part size");
    if (static_cast<long long>(parts.second.size()) != n - point + 2) pw::fuzz::fail("second part size");
    std::vector<std::uint8_t> joined(parts.first.begin(), parts.first.end());
    joined.insert(joined.end(), parts.second.begin() + 2, parts.second.end());
    if (joined != std::vector<std::uint8_t>(source.begin(), source.end())) pw::fuzz::fail("parts do not rejoin");
    const unsigned load = source[0] | (source[1] << 8u);
    const unsigned second = parts.second[0] | (parts.second[1] << 8u);
    if (second != ((load + static_cast<unsigned>(point) - 2) & 0xFFFFu)) pw::fuzz::fail("second load address");
    const pw::SplitView view = pw::splitView(load, n, point);
    if (view.first.bytes + view.second.bytes != n + 2) pw::fuzz::fail("split view sizes");
  }
  (void)pw::initialSplitPoint(n);

  const std::vector<std::uint8_t> changed = pw::withLoadAddress(source, address);
  if (changed.size() != source.size()) pw::fuzz::fail("load-address change altered the length");
  for (std::size_t i = 2; i < changed.size(); ++i) {
    if (changed[i] != source[i]) pw::fuzz::fail("load-address change touched the data");
  }
  if (!changed.empty() && changed[0] != (address & 0xFF)) pw::fuzz::fail("low byte");
  if (changed.size() > 1 && changed[1] != ((address >> 8) & 0xFF)) pw::fuzz::fail("high byte");
  return 0;
}
