/*
 * Reads a whole text as one number, front to back: optional blanks, one sign, a hexadecimal
 * prefix, then digits to the end. Anything else, even a trailing blank, gives nullopt.
 */
#include "base/number_text.h"

#include "base/hex.h"

namespace pw {

namespace {

constexpr long long kLargestHex = 0xFFFFFFFFLL;
constexpr long long kLargestPositive = 2147483647LL;
// A magnitude, one above the positive limit, so that "-2147483648" still fits.
constexpr long long kLargestNegative = 2147483648LL;

// Removes a hexadecimal prefix; true when there was one.
bool takeHexPrefix(std::string_view& text, bool cHexPrefixes) {
  if (text.empty()) return false;
  if (text.front() == '$' || (cHexPrefixes && (text.front() == 'x' || text.front() == 'X'))) {
    text.remove_prefix(1);
    return true;
  }
  if (cHexPrefixes && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::int32_t> readSigned32(std::string_view text, NumberSyntax syntax) {
  if (syntax.leadingBlanks) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const int base = takeHexPrefix(text, syntax.cHexPrefixes) ? 16 : 10;
  // No digits followed: "", "-" or "$" alone.
  if (text.empty()) return std::nullopt;
  const long long limit = base == 16 ? kLargestHex : (negative ? kLargestNegative : kLargestPositive);
  long long value = 0;
  for (char c : text) {
    const int d = hexDigitValue(c);
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
    // Checking after each digit keeps value below 2^36, so a long text cannot overflow it.
    if (value > limit) return std::nullopt;
  }
  if (negative) value = -value;
  // The mask keeps the low 32 bits, so "-$FFFFFFFF" gives 1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & kLargestHex));
}

}  // namespace pw
