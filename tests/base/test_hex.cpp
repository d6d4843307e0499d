/*
 * Pins the hex helpers with tables of cases for formatting and parsing, then sends values through
 * both.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/hex.h"

namespace pw {
namespace {

struct FormatCase {
  long long value;
  // The least number of digits, not a limit: 0x10052 with 4 still gives all five.
  int digits;
  const char* text;
};

// For example, -5 is shown as 2^32 - 5, which is $FFFFFFFB, whatever width was asked for.
TEST(HexText, DollarHexPadsAndShowsNegativeValuesAsTheir32BitPattern) {
  const FormatCase cases[] = {
      {10, 2, "$0A"},          {0, 2, "$00"},          {0x0801, 4, "$0801"},     {0x10052, 4, "$10052"},
      {255, 0, "$FF"},         {-1, 4, "$FFFFFFFF"},   {-5, 2, "$FFFFFFFB"},     {0x12C, 4, "$012C"},
      {0x123456789LL, 2, "$123456789"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(dollarHex(c.value, c.digits), c.text) << c.value;
  EXPECT_EQ(addressText(0xFF), "$00FF");
  EXPECT_EQ(byteText(0x1A), "$1A");
  EXPECT_EQ(byteText(0x1FF), "$FF");  // a byte's low 8 bits
  EXPECT_EQ(hexDigits(0xC000, 4), "C000");
  EXPECT_EQ(hexDigits(0, 0), "0");
}

struct ParseCase {
  const char* text;
  // nullopt marks text that must be refused, such as a prefix, a sign or a space.
  std::optional<std::uint32_t> value;
};

TEST(HexText, ParsesOneToEightDigitsAndNothingElse) {
  const ParseCase cases[] = {
      {"0", 0u},          {"c000", 0xC000u}, {"C000", 0xC000u}, {"FFFFFFFF", 0xFFFFFFFFu}, {"00000001", 1u},
      {"", std::nullopt}, {"123456789", std::nullopt},          {"$C0", std::nullopt},    {"0x10", std::nullopt},
      {"G1", std::nullopt}, {" 1", std::nullopt},               {"1 ", std::nullopt},     {"-1", std::nullopt},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(parseHexDigits(c.text), c.value) << '"' << c.text << '"';
}

TEST(HexText, FormatAndParseAgree) {
  // Width 2 pads 1 to "01", so leading zeros must not change the parsed value.
  for (const std::uint32_t v : {0u, 1u, 0x0Au, 0xFFu, 0x0801u, 0xFFFFu, 0x10000u, 0xDEADBEEFu})
    EXPECT_EQ(parseHexDigits(hexDigits(v, 2)), v);
}

}  // namespace
}  // namespace pw
