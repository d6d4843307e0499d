#pragma once
// Numbers typed into settings or given on the command line: signed 32-bit, decimal, or
// hexadecimal after a leading "$". Decimal must fit the signed range; hexadecimal may use
// all 32 bits and is read as their two's complement, so "$FFFFFFFB" (the way a negative
// value is written back) reads as -5 again.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pw {

struct NumberSyntax {
  bool leadingBlanks = false;  // blanks before the number are skipped
  bool cHexPrefixes = false;   // "x" and "0x" also start a hexadecimal number
};

[[nodiscard]] std::optional<std::int32_t> readSigned32(std::string_view text, NumberSyntax syntax = {});

}  // namespace pw
