#include "loader/relocate.h"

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

std::size_t disableTwoMhz(std::vector<std::uint8_t>& installerImage) {
  const auto offsets = twoMhzSwitchOffsets(installerImage);
  for (std::size_t i : offsets) {
    installerImage[i + 3] = kTwoMhzPatched[0];
    installerImage[i + 4] = kTwoMhzPatched[1];
  }
  return offsets.size();
}

}  // namespace pw
