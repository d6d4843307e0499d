#pragma once
// Developer aid: prints a block table given as 664 track bytes and 664 sector
// bytes as Pascal-style source lines, with each block's image offset.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pw {

// One line per block n = 1..664:
//   "tabtrack[n] := T ;  tabtsec[n] := S ;  taboffs[n] := O ;  // $OOOOOO"
// with O the byte offset of T/S in the image (decimal, then six hex digits).
// Missing bytes (shorter inputs) count as 0. A track outside 1..35 has no
// place in the image; its offset is printed as 0.
[[nodiscard]] std::vector<std::string> createDataLines(std::span<const std::uint8_t> tracks,
                                                       std::span<const std::uint8_t> sectors);

}  // namespace pw
