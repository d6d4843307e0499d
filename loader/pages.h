#pragma once
// The start addresses offered for the two loader programs: whole pages, in two
// runs each, so that the program (its length S counts the two load-address
// bytes) ends below the run's limit. The installer runs under the BASIC ROM and
// at $C000, below the I/O area; the resident loader anywhere from $0300 (its
// buffer then takes $0200) up to the I/O area, and under the KERNAL from $E100
// (buffer at $E000).
#include <cstddef>
#include <string>
#include <vector>

namespace pw {

struct PageRun {
  unsigned first;  // first start address offered
  unsigned limit;  // a start A is offered while A + S < limit
};

inline constexpr PageRun kInstallerRuns[2] = {{0x0900, 0xA000}, {0xC000, 0xD000}};
// Under the KERNAL the loader must stop short of $FFFA: a demo that banks the
// ROM out keeps its NMI, reset and IRQ vectors there. With A + S < $FFFD the
// last byte of code, at A + S - 3, lies below $FFFA.
inline constexpr unsigned kHardwareVectors = 0xFFFA;
inline constexpr PageRun kLoaderRuns[2] = {{0x0300, 0xD000}, {0xE100, kHardwareVectors + 3}};

// The start addresses in order, for a program of `size` bytes.
[[nodiscard]] std::vector<unsigned> offeredPages(std::size_t size, const PageRun (&runs)[2]);
[[nodiscard]] std::vector<unsigned> installerPages(std::size_t installerSize);
[[nodiscard]] std::vector<unsigned> loaderPages(std::size_t loaderSize);

// The offered addresses as ranges of consecutive pages: "$0900-$9A00, $C000-$CA00".
[[nodiscard]] std::string offeredRangesText(const std::vector<unsigned>& pages);

}  // namespace pw
