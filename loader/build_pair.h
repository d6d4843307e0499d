#pragma once
// The two builds of one 6502 program of the loader, assembled from the same
// source one page apart (at $0900 and at $0A00). A byte in which they differ
// is the high byte of an address inside the program (or, for the resident
// loader, inside its buffer page just below it); such a byte must be exactly
// one larger in the $0A00 build. Everything else is the same in both builds:
// that is what lets the program be moved to any page by comparing them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

inline constexpr unsigned kFirstBuildPage = 0x09;   // the first build loads at $0900
inline constexpr unsigned kSecondBuildPage = 0x0A;  // the second at $0A00

struct BuildPair {
  std::vector<std::uint8_t> first;   // program file assembled at $0900, load address included
  std::vector<std::uint8_t> second;  // the same source assembled at $0A00
};

// What is wrong with a pair, in words that name the offset and the bytes;
// nullopt for a sound pair: equal lengths, at least one byte of code, load
// addresses $0900 and $0A00, and every difference exactly +1.
[[nodiscard]] std::optional<std::string> pairFault(const BuildPair& pair);

// The file offsets (load address counted) at which the two builds differ.
// Offset 1, the load address high byte, is always among them in a sound pair.
[[nodiscard]] std::vector<std::size_t> relocationPositions(const BuildPair& pair);

// The installer's drive code switches a 1570/1571 into its 2 MHz clock with
// LDA $1801 / ORA #$20; the patch turns the ORA into AND #$DF.
inline constexpr std::uint8_t kTwoMhzSequence[5] = {0xAD, 0x01, 0x18, 0x09, 0x20};
inline constexpr std::uint8_t kTwoMhzPatched[2] = {0x29, 0xDF};

// The value of NAME in a 64tass label list ("NAME = $hex" or "NAME = decimal"
// on a line of its own); nullopt when it is not there.
[[nodiscard]] std::optional<unsigned> labelValue(std::string_view labels, std::string_view name);

// File offsets at which the sequence LDA $1801 / ORA #$20 begins.
[[nodiscard]] std::vector<std::size_t> twoMhzSwitchOffsets(std::span<const std::uint8_t> image);

// What is wrong with an installer pair for the 2 MHz option: the switch must be
// in both builds exactly once, at the same offset, on bytes that relocation
// leaves alone. nullopt when it is so.
[[nodiscard]] std::optional<std::string> twoMhzSwitchFault(const BuildPair& installer);

}  // namespace pw
