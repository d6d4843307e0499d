// The number reader of settings and options on arbitrary text, in all four
// syntaxes, and the command line's reader. A number it accepts is written back
// the way the window shows it and must read as the same value.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/hex.h"
#include "base/number_text.h"
#include "fuzz_input.h"
#include "project/legacy_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int flags = 0; flags < 4; ++flags) {
    const pw::NumberSyntax syntax{(flags & 1) != 0, (flags & 2) != 0};
    const auto n = pw::readSigned32(text, syntax);
    if (!n) continue;
    // "$" and hexadecimal digits, 8 of them for a negative value: the same number again.
    const long long shown = *n < 0 ? static_cast<long long>(static_cast<std::uint32_t>(*n)) : *n;
    const auto again = pw::readSigned32(pw::dollarHex(shown, 2));
    if (!again || *again != *n) pw::fuzz::fail("a number shown in hexadecimal reads differently");
    const auto decimal = pw::readSigned32(std::to_string(*n));
    if (!decimal || *decimal != *n) pw::fuzz::fail("a number written in decimal reads differently");
  }
  (void)pw::parseCommandLineNumber(text);
  return 0;
}
