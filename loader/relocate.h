#pragma once
// Moving a loader program to another page by comparing its two builds: every
// byte at a relocation position is moved by the distance between the chosen
// page and the page of the build; every other byte is the $0900 build's.
#include <cstdint>
#include <string>
#include <vector>

#include "loader/build_pair.h"

namespace pw {

struct Relocated {
  std::vector<std::uint8_t> image;  // the program file that loads and runs at the chosen start
  std::string error;                // set (and image empty) when the program cannot go there
  [[nodiscard]] bool ok() const { return error.empty(); }
};

// The program of `pair` moved to `start`, a multiple of $0100. Refused when
// the pair is not sound, the start is not a page start, or a moved byte would
// leave $00..$FF (a high byte that would wrap round the address space).
[[nodiscard]] Relocated relocateToPage(const BuildPair& pair, unsigned start);

// Patches every LDA $1801 / ORA #$20 of an installer image into
// LDA $1801 / AND #$DF, so the drive code leaves a 1570/1571 at 1 MHz.
// Returns how many were patched.
std::size_t disableTwoMhz(std::vector<std::uint8_t>& installerImage);
// The same for the one switch at `offset` (the installer's TWOMHZ_OFFSET label):
// 1 when the sequence was there and is patched, else 0 and nothing changes.
std::size_t disableTwoMhzAt(std::vector<std::uint8_t>& installerImage, std::size_t offset);

}  // namespace pw
