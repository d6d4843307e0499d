#include "loader/relocate.h"

#include <algorithm>

#include "base/hex.h"

namespace pw {

Relocated relocateToPage(const BuildPair& pair, unsigned start) {
  Relocated r;
  if (auto fault = pairFault(pair)) {
    r.error = "the loader builds do not form a pair: " + *fault;
    return r;
  }
  const std::string where = dollarHex(start, 4);
  if (start > 0xFF00u || (start & 0xFFu) != 0) {
    r.error = where + " is not the start of a page";
    return r;
  }
  // The $0A00 build's byte moved by (page - $0A); the positions come from the
  // comparison itself, so a moved byte of $00 stays what it is.
  const int distance = static_cast<int>(start >> 8) - static_cast<int>(kSecondBuildPage);
  std::vector<std::uint8_t> image = pair.first;
  for (std::size_t i : relocationPositions(pair)) {
    const int moved = static_cast<int>(pair.second[i]) + distance;
    if (moved < 0 || moved > 0xFF) {
      r.error = "at " + std::string(where) + " the byte at offset " + std::to_string(i) +
                " would wrap round the address space";
      return r;
    }
    image[i] = static_cast<std::uint8_t>(moved);
  }
  r.image = std::move(image);
  return r;
}

std::size_t disableTwoMhzAt(std::vector<std::uint8_t>& installerImage, std::size_t offset) {
  const std::span<const std::uint8_t> seq(kTwoMhzSequence);
  if (offset > installerImage.size() || installerImage.size() - offset < seq.size() ||
      !std::equal(seq.begin(), seq.end(), installerImage.begin() + static_cast<std::ptrdiff_t>(offset)))
    return 0;
  installerImage[offset + 3] = kTwoMhzPatched[0];
  installerImage[offset + 4] = kTwoMhzPatched[1];
  return 1;
}

std::size_t disableTwoMhz(std::vector<std::uint8_t>& installerImage) {
  std::size_t patched = 0;
  for (std::size_t i : twoMhzSwitchOffsets(installerImage)) patched += disableTwoMhzAt(installerImage, i);
  return patched;
}

}  // namespace pw
