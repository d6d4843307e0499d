/*
 * Converts numbers to upper-case hex text and back. hexDigits produces the digits, dollarHex adds
 * the sign handling and the "$", and byteText and addressText fix the width at 2 and 4.
 */
#include "base/hex.h"

namespace pw {

namespace {

constexpr int kMaxDigits = 8;

}  // namespace

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hexDigits(std::uint64_t value, int minDigits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buf[24];  // 16 digits of 64 bits, or the padding asked for up to the buffer
  int n = 0;
  // Runs at least once, so 0 gives "0". Digits arrive lowest first and are reversed at the end.
  do {
    buf[n++] = kDigits[value & 0xFu];
    value >>= 4;
  } while (value != 0);
  // The minimum width never cuts digits and is capped at the buffer size.
  const int digits = minDigits < n ? n : (minDigits < static_cast<int>(sizeof buf) ? minDigits : static_cast<int>(sizeof buf));
  while (n < digits) buf[n++] = '0';
  std::string out(static_cast<std::size_t>(n), '0');
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = buf[n - 1 - i];
  return out;
}

// For example, 5 with two digits gives "$05" and -1 gives "$FFFFFFFF".
std::string dollarHex(long long value, int minDigits) {
  // A negative number shows as the 32-bit pattern a signed setting holds.
  const std::uint64_t shown = value < 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(value))
                                        : static_cast<std::uint64_t>(value);
  std::string out(1, '$');
  out += hexDigits(shown, minDigits);
  return out;
}

std::string byteText(unsigned value) { return dollarHex(value & 0xFFu, 2); }

std::string addressText(long long address) { return dollarHex(address, 4); }

std::optional<std::uint32_t> parseHexDigits(std::string_view digits) {
  // Eight digits fill 32 bits exactly, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > kMaxDigits) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int d = hexDigitValue(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return value;
}

}  // namespace pw
