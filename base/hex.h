#pragma once
// Hexadecimal numbers as this program writes and reads them: capital digits,
// "$" in front where a C64 programmer expects it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pw {

// The value in capital hexadecimal digits, at least minDigits of them ("0A").
[[nodiscard]] std::string hexDigits(std::uint64_t value, int minDigits);

// "$" and the value in capital hexadecimal, at least minDigits digits; a
// negative value shows its 8-digit two's complement (as a 32-bit setting does).
[[nodiscard]] std::string dollarHex(long long value, int minDigits);

// "$0A": a byte, its low 8 bits.
[[nodiscard]] std::string byteText(unsigned value);

// "$0801": an address, at least 4 digits ("$10052" once it passes $FFFF).
[[nodiscard]] std::string addressText(long long address);

// The value of one to eight hexadecimal digits (either case) and nothing else;
// nullopt for an empty text, another character or more than eight digits.
[[nodiscard]] std::optional<std::uint32_t> parseHexDigits(std::string_view digits);

// The value of a hexadecimal digit, -1 for any other character.
[[nodiscard]] int hexDigitValue(char c);

}  // namespace pw
